// Generation descriptor of the BREK05-1st kernel build.
#include "generation.h"
#include "generations/brek05-1st/page_core.h"
#include "ssl_build.h"
#include "tova/libinet/http/tova_http_stream.h"
#include "generations/brek05-1st/memory/tova_memory_lean.h"
#include "generations/shared/charset_hooks_export.h"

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
    .fSSLBuild = &gBrek051SSLBuild,
    .fHTTPStreamRules = tova2::http::kHTTPRules_Brek051,
    .fMemoryManager = &gBrek051_Memory,
    .fGuessCommaStop = true,
    .fJPEGHeaderProbe = true,
    .fJPEGScaleRoundUp = true,
    .fPDFViewerOlder = true,
    .fFlashGlueOlder = true,
};
