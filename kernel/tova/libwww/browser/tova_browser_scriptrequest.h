// Pending script requests: a script the document object model asks to run in
// a pane whose page is still being made waits as a local parameter of the
// browser (id 20001) until the page maker has made the page.
//
// The request is the document object model's; the browser keeps one at a
// time (a later one replaces it), whichever pane it is for.
#pragma once

#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_app.h"

inline constexpr uintptr_t TOVA_LOCALPARAM_PENDING_SCRIPT = 20001;

struct TBrowserPendingScript {
    TBrowserLocalParamHead fHead;
    TBrowserPane* fPane;  // read back only by this side
    TFixedString fText;
    int32_t fValue;
    TRequestOrigin fOrigin;
};

// Leaves the script for the pane; false without memory (nothing is left then).
tova_bool TBrowser_SetPendingScript(TBrowser* browser, TBrowserPane* pane, const char* text, int32_t length,
                                    int32_t value, const TRequestOrigin* origin);
// The pane's waiting request into `out` (its text still owned by the
// parameter); false when none waits for the pane.
tova_bool TBrowser_PendingScript(TBrowser* browser, const TBrowserPane* pane, TBrowserPendingScript* out);
// The pane's waiting request removed, its text released.
void TBrowser_DropPendingScript(TBrowser* browser, const TBrowserPane* pane);
