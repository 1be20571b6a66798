// Generation descriptor of the BREK08-1st kernel build.
#include "generation.h"
#include "generations/shared/ssl_liveness_export.h"

const TKernelGeneration gKernel_Generation = {
    .fVersionId = 170,
    .fName = "BREK08-1st",
    .fFileTitle = "nexasim_0801",
};
