// The pane's page machinery in its least form for the HTML parser's fuzz
// target: the parser is driven through the network document alone, so no
// pane ever starts a page and the browser makes no page classes.
#include "tova/libwww/browser/tova_browser_page.h"

tova_bool TBrowser_InitPageClasses(TBrowser*) { return tova_true; }
void TBrowser_FinalizePageClasses(TBrowser*) {}
TPageDepotClass* TBrowser_PageDepotClass(TBrowser*) { return nullptr; }
int32_t TBrowserPane_StartPage(TBrowserPane*) { return 0; }
uint32_t TBrowserPane_StepPage(TBrowserPane*, int32_t* outWait)
{
    *outWait = 0;
    return 1;
}
void TBrowserPane_EndPage(TBrowserPane*) {}
TBrowserPageParts* TBrowserPane_PageParts(const TBrowserPane*) { return nullptr; }
void TPageEditor_FinishPage(TPageEditor*) {}
