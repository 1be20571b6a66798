// Generation descriptor of the BREK06-2nd kernel build.
#include "generation.h"
#include "generations/shared/ssl_liveness_export.h"
#include "kernel/generations/brek06-2nd/viruscheck/virus_factory.h"

const TKernelGeneration gKernel_Generation = {
    .fVersionId = 164,
    .fName = "BREK06-2nd",
    .fFileTitle = "nexasim_0602",
    .fImagePlaceholder = KERNEL_PLACEHOLDER_FIXED,
    // Its animation inclusion check takes the BREK08-1st build's completeness rule.
    .fContentCompleteRule = kContentComplete_ImagesOnly,
    .fStyleReadByTable = true,
    .fReloadAsNewRequest = true,
    .fScriptTextEndsAtNul = true,
    .fTargetDropKeepsOrders = true,
    .fBrowsingModes = true,
    .fVirusCheck = &gZynVirusCheck,
    .fMailOlderSession = true,
};
