// Generation descriptor of the BREK09-1st kernel build.
#include "generation.h"

const TKernelGeneration gKernel_Generation = {
    .fVersionId = 172,
    .fName = "BREK09-1st",
    .fFileTitle = "nexasim_0901",
};
