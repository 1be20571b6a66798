// Generation descriptor of the oldest generation kernel build.
#include "generation.h"
#include "generations/brek05-1st/page_core.h"
#include "generations/brek05-1st/memory/tova_memory_lean.h"
#include "generations/shared/charset_hooks_export.h"

// The page model, browser core and layout are the BREK05-1st build's.
const TKernelGeneration gKernel_Generation = {
    .fVersionId = 161,
    .fName = "oldest generation",
    .fFileTitle = "nexasim_0401",
    .fPaneArrivalRule = kPaneArrival_Oldest,
    .fPaneParamLists = true,
    .fContentsOldest = true,
    .fPaneLimitOnly32 = true,
    .fFrameSetOneSize = true,
    .fPageSizeOldest = true,
    .fParserKeepsContent = true,
    .fPackageOldest = true,
    .fDepotOldest = true,
    .fAddressListOldest = true,
    .fTargetsStayInWindow = true,
    .fHostLayerOldest = true,
    .fCookieDomainsOldest = true,
    .fMailLinksOldest = true,
    .fCertActionViewer = true,
    .fBrowserCoreRules = kBrek051BrowserCoreRules,
    .fHTMLParserFlags = kBrek051HTMLParserFlags,
    .fPageMakerFlags = kBrek051PageMakerFlags,
    .fStyleSheetFlags = kBrek051StyleSheetFlags,
    .fEditorRules = kBrek051EditorRules,
    // The BREK05-1st build's memory manager, character-set guess and JPEG
    // size probe; its JPEG scale keeps the master's rule.
    .fMemoryManager = &gBrek051_Memory,
    .fGuessCommaStop = true,
    .fJPEGHeaderProbe = true,
    .fFlashGlueOldest = true,
};
