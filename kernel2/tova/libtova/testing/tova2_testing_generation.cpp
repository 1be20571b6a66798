// The generation a second-line test program runs as when it links no
// build's own descriptor: the master's, every field 0. A program that links
// a build's generation.cpp takes that one instead; a test takes an older
// build's path with TKernelGenerationStandIn.
#include "common/kernel_generation.h"

__attribute__((weak)) extern const TKernelGeneration gKernel_Generation = {
    .fVersionId = 163,
    .fName = "BREK05-2nd",
    .fFileTitle = "nexasim_0502",
};
