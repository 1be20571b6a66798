// The browser without a display: display and embed interfaces that draw
// nothing and answer with fixed values, the auto crawler that drives one
// window on them by itself and gathers the links of its page, and the
// download step that takes one content to its end with nobody to ask.
#pragma once

#include "tova/libtova/coll/tova_coll_list.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_null_aws.h"
#include "tova/libwww/browser/tova_page_save_neighbours.h"

namespace tova2 {

struct TWWWAutoCrawler;
using TWWWAutoCrawlerProgressProc = int32_t (*)(TWWWAutoCrawler* crawler);

struct TWWWAutoCrawler {
    TBrowser* fBrowser;
    TBrowserWindow* fWindow;
    tova_bool fShown;  // the root pane's document has been shown
    tova_bool fDone;   // the window's document is done
    int32_t fWait;     // the last wait value, ms
    uint32_t fSavedMode;
    TBrowserCommandHandler* fHandler;  // in use
    TBrowserCommandHandler fOwnHandler;
    TWWWAutoCrawlerProgressProc fProgress;  // none: the default step
    tova_bool fCollectLinks;
    // The distinct link URLs without fragment (fixed strings, one reference
    // each), in the order found.
    TOpaqueList fLinks;
};

// Mode words 0, 0x400 and 0x1c00 keep the browser's own.
tova_bool TWWWAutoCrawler_Initialize(TWWWAutoCrawler* crawler, TBrowser* browser, uint32_t mode);
void TWWWAutoCrawler_Finalize(TWWWAutoCrawler* crawler);
// Nil restores the crawler's own handler; the handler in use.
TBrowserCommandHandler* TWWWAutoCrawler_SetCommandHandler(TWWWAutoCrawler* crawler, TBrowserCommandHandler* handler);
// Loads the URL into the window's root pane: method, URL bytes, referrer,
// charset (-1 the browser's default), POST body (method 3) and load flags.
// 0, -1 (the URL names no scheme, or there is no root pane), -6 (no memory,
// or the pane refused).
int32_t TWWWAutoCrawler_SetLocationX(TWWWAutoCrawler* crawler, int32_t method, const char* url, int32_t length,
                                     TFixedString referrer, int32_t charset, TString post, uint32_t flags);
// 0 links gathered, -1 done without the root document ever shown, -2 still loading.
int32_t TWWWAutoCrawler_Progress(TWWWAutoCrawler* crawler);
TBrowserWindow* TWWWAutoCrawler_BrowserWindow(const TWWWAutoCrawler* crawler);

// The crawler's answer to a command, on a reply holding the code's defaults.
// Nobody looks at the crawler's window, so a server certificate that needs
// a user's word is refused like every other question put to a user.
void TWWWAutoCrawler_DefaultReply(const TBrowserCommand* command, TBrowserReply* reply);
// The command answered with the default reply; 0.
int32_t TWWWAutoCrawler_HandleCommand(TBrowserCommandHandler* handler, TBrowserCommand* command,
                                      TBrowserReply* reply);

// One step of a download without display: 0 complete, -2 call again at
// once, -3 call again after *out_wait ms.
int32_t TBrowser_DownloadProgress(TBrowser* browser, TContent* content, int32_t* out_wait);

}  // namespace tova2
