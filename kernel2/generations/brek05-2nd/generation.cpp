// Generation descriptor of the BREK05-2nd kernel build.
#include "generation.h"

const TKernelGeneration gKernel_Generation = {
    .fVersionId = 163,
    .fName = "BREK05-2nd",
    .fFileTitle = "nexasim_0502",
};
