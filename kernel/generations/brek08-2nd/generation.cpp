// Generation descriptor of the BREK08-2nd kernel build.
#include "generation.h"
#include "generations/shared/ssl_liveness_export.h"
#include "script/tjs_engine.h"
#include "tova/libwww/dom/tova_dom0_module.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

const TKernelGeneration gKernel_Generation = {
    .fVersionId = 171,
    .fName = "BREK08-2nd",
    .fFileTitle = "nexasim_0802",
    .fScriptFlags = TOVA_DOM_CLASS_NO_SCROLL_OFFSETS | TOVA_DOM_CLASS_FIVE_NAVIGATOR_TEXTS | TOVA_DOM_CLASS_NO_CRYPTO |
                    TOVA_DOM_CLASS_OLDER_STYLES | TOVA_DOM_CLASS_SHORT_TABLES | TOVA_DOM_CLASS_OLDER_EVENTS |
                    TOVA_DOM_CLASS_NO_STYLE_CLASSES | TOVA_DOM_CLASS_OLDER_NAMES | TOVA_DOM_CLASS_OLDER_METHODS,
    .fDownloadNotices = kDownloadNotices_NoStreaming,
    .fPluginHostFlags = TOVA_NSPLUGIN_HOST_EVENTS_KEPT | TOVA_NSPLUGIN_HOST_TIMED_ONLY,
    .fMailFilterShiftJISRefs = true,
    .fMimeInstanceNoLineLength = true,
    .fURLStringsOlder = true,
    .fNetworkOlder = true,
    .fInputFormatBytes = true,
    .fCertNamesOlder = true,
    .fXMLRulesOlder = true,
    .fWindowReloadByFlag = true,
    .fLayoutOlderBoxes = TOVA_EDITORCLASS_BOXES_BLOCKS | TOVA_EDITORCLASS_BOXES_TABLES | TOVA_EDITORCLASS_BOXES_APPEND |
                         TOVA_EDITORCLASS_BOXES_DRAW,
    .fOperatorPackageBrek2 = true,
    .fStyleValuesOlder = true,
    .fElementStylesPixels = true,
    .fPaneLayoutPageArea = true,
    // Lines keep the master's centring values: this build's page maker
    // still gives <center> and align=center those, not plain center.
    .fLayoutLineRules = TOVA_EDITOR_OLDER_MARKER_GAP | TOVA_EDITOR_OLDER_SPAN_AUTO | TOVA_EDITOR_OLDER_BAND_CENTRED |
                        TOVA_EDITOR_OLDER_REPLACED_MINMAX | TOVA_EDITOR_OLDER_NO_FIXED_TABLES |
                        TOVA_EDITOR_OLDER_MEASURE_TRAILING | TOVA_EDITOR_OLDER_MEASURE_BLOCK_NOWRAP,
    .fScriptEngineFlags = kTJSClass_OlderTexts | kTJSClass_OlderBuiltins,
    .fFramesOlder = true,
    .fCellImagesOlder = true,
    .fHTMLTreeOlder = true,
    .fWriteDelayFromFirst = true,
    .fLayoutInputOlder = true,
    .fPageMutationOlder = true,
    // Its direct key and pointer path (fHostInputDirect) stays off until
    // that path's focus moves, overlay and scroll marks are built: without
    // them the arrows would move no focus on these handsets.
    .fVisitStoreOlder = true,
    .fBrowserCoreOlder = true,
};
