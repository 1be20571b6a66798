// Generation descriptor of the BREK05-1st kernel build.
#include "generation.h"

const TKernelGeneration gKernel_Generation = {
    .fVersionId = 162,
    .fName = "BREK05-1st",
    .fFileTitle = "nexasim_0501",
    .fPageDepotOlder = true,
    .fOperatorPackageOlder = true,
};
