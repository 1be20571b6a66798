// Generation descriptor of the BREK05-1st kernel build.
#include "generation.h"
#include "generations/brek05-1st/page_core.h"

const TKernelGeneration gKernel_Generation = {
    .fVersionId = 162,
    .fName = "BREK05-1st",
    .fFileTitle = "nexasim_0501",
    .fMimeReaderOlder = true,
    .fHostGlueOlder = true,
    .fBrowserCoreRules = kBrek051BrowserCoreRules,
    .fHTMLParserFlags = kBrek051HTMLParserFlags,
    .fPageMakerFlags = kBrek051PageMakerFlags,
    .fStyleSheetFlags = kBrek051StyleSheetFlags,
    .fEditorRules = kBrek051EditorRules,
    .fPageDepotOlder = true,
    .fOperatorPackageOlder = true,
};
