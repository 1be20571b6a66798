// Generation descriptor of the oldest generation kernel build.
#include "generation.h"
#include "generations/brek05-1st/page_core.h"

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
};
