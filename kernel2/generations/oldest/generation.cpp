// Generation descriptor of the oldest generation kernel build.
#include "generation.h"
#include "generations/brek05-1st/memory/tova_memory_lean.h"
#include "generations/shared/charset_hooks_export.h"

const TKernelGeneration gKernel_Generation = {
    .fVersionId = 161,
    .fName = "oldest generation",
    .fFileTitle = "nexasim_0401",
    // The BREK05-1st build's memory manager, character-set guess and JPEG
    // size probe; its JPEG scale keeps the master's rule.
    .fMemoryManager = &gBrek051_Memory,
    .fGuessCommaStop = true,
    .fJPEGHeaderProbe = true,
};
