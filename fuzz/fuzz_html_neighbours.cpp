// The pane's page machinery in its least form for the HTML parser's fuzz
// target: the parser is driven through the network document alone, so no
// pane ever starts a page and the browser makes no page classes.
#include "tova/libwww/browser/tova_browser_page.h"

#include <cstring>

#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libwww/browser/tova_depot_style.h"
#include "tova/libwww/layout/tova_editor_draw.h"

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

// Nor does it load over http: the browser's HTTP channel class stands as the
// content layer's default channel.
tova_bool HTTPChannel_Initialize(THTTPChannelClass* klass, const TMIMEInfo* mime, const URLSchemeInfo* schemes)
{
    memset(static_cast<void*>(klass), 0, sizeof(*klass));
    TContentChannelClass_Initialize(&klass->fBase, mime, schemes);
    return tova_true;
}
void HTTPChannel_Finalize(THTTPChannelClass* klass) { TContentChannelClass_Finalize(&klass->fBase); }

// A page that is never made is never drawn, and its style sheets register
// nowhere.
int32_t TPageEditor_Draw(TPageEditor*, const TRect*) { return 0; }
void TPageStyleSheets_BindDepot(TPageStyleSheets* sheets, TPageDepot*) { sheets->fRegistrar = TPageStyleRegistrar{}; }
int32_t TPageDepot_LanguageSetCharset(int32_t language_set) { return CharSet_LangSetArchetype(language_set); }
void TPageEditor_DrawRect(TPageEditor*, void*, const TRect*) {}
void TPageLayout_Paint(TPageLayout*, void*, const TRect*) {}
