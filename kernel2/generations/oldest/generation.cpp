// Generation descriptor of the oldest generation kernel build.
#include "generation.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_pmaker_html.h"
#include "tova/libwww/netdoc/tova_parser_html.h"

using namespace tova2;

// The page model, browser core and layout are the BREK05-1st build's.
const TKernelGeneration gKernel_Generation = {
    .fVersionId = 161,
    .fName = "oldest generation",
    .fFileTitle = "nexasim_0401",
    .fBrowserCoreRules = TOVA_BROWSER_RULE_NO_SCRIPTS | TOVA_BROWSER_RULE_NO_MODES |
                         TOVA_BROWSER_RULE_SHARED_IFRAMES | TOVA_BROWSER_RULE_STYLE_BASE_PANE,
    .fHTMLParserFlags = TOVA_HTML_CLASS_NO_SCRIPTS,
    .fPageMakerFlags = TOVA_PAGEMAKER_CLASS_NO_SCRIPTS,
    .fStyleSheetFlags = TOVA_CSS_SETTINGS_LITERAL_URL,
    .fEditorRules = TOVA_EDITOR_RULE_IMAGE_SIZE_NOW | TOVA_EDITOR_RULE_REQUEST_BITS | TOVA_EDITOR_RULE_AREA_ACTIVATION,
};
