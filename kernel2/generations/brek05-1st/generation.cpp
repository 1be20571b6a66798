// Generation descriptor of the BREK05-1st kernel build.
#include "generation.h"
#include "generations/brek05-1st/memory/tova_memory_lean.h"
#include "generations/shared/charset_hooks_export.h"

const TKernelGeneration gKernel_Generation = {
    .fVersionId = 162,
    .fName = "BREK05-1st",
    .fFileTitle = "nexasim_0501",
    .fMemoryManager = &gBrek051_Memory,
    .fGuessCommaStop = true,
    .fJPEGHeaderProbe = true,
    .fJPEGScaleRoundUp = true,
};
