// Generation descriptor of the BREK08-2nd kernel build.
#include "generation.h"
#include "generations/shared/ssl_liveness_export.h"
#include "tova/libwww/dom/tova_dom0_module.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

const TKernelGeneration gKernel_Generation = {
    .fVersionId = 171,
    .fName = "BREK08-2nd",
    .fFileTitle = "nexasim_0802",
    .fScriptFlags = TOVA_DOM_CLASS_NO_SCROLL_OFFSETS | TOVA_DOM_CLASS_FIVE_NAVIGATOR_TEXTS | TOVA_DOM_CLASS_NO_CRYPTO |
                    TOVA_DOM_CLASS_OLDER_STYLES,
    .fDownloadNotices = kDownloadNotices_NoStreaming,
    .fPluginHostFlags = TOVA_NSPLUGIN_HOST_EVENTS_KEPT | TOVA_NSPLUGIN_HOST_TIMED_ONLY,
    .fMailFilterShiftJISRefs = true,
    .fMimeInstanceNoLineLength = true,
    .fURLStringsOlder = true,
    .fNetworkOlder = true,
    .fInputFormatBytes = true,
    .fCertNamesOlder = true,
    .fFlashAnimationLimit = 102400,
    .fXMLRulesOlder = true,
    .fWindowReloadByFlag = true,
    .fFramesOlder = true,
    .fCellImagesOlder = true,
};
