// Generation descriptor of the oldest generation kernel build.
#include "generation.h"

const TKernelGeneration gKernel_Generation = {
    .fVersionId = 161,
    .fName = "oldest generation",
    .fFileTitle = "nexasim_0401",
};
