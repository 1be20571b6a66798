// Generation descriptor of the BREK08-2nd kernel build.
#include "generation.h"
#include "generations/shared/ssl_liveness_export.h"
#include "tova/libwww/dom/tova_dom0_module.h"

const TKernelGeneration gKernel_Generation = {
    .fVersionId = 171,
    .fName = "BREK08-2nd",
    .fFileTitle = "nexasim_0802",
    .fScriptFlags = TOVA_DOM_CLASS_NO_SCROLL_OFFSETS,
    .fURLStringsOlder = true,
    .fNetworkOlder = true,
    .fInputFormatBytes = true,
    .fCertNamesOlder = true,
};
