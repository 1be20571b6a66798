// Null browser: windows on a display device that shows nothing, so that pages
// load, lay out and run their scripts without a screen, and the auto-crawler
// that drives such a window by itself and collects the links of its pages.
#pragma once

#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_aws.h"

inline constexpr int32_t TOVA_AWS_DEVICE_NULL = 2;

// The null device's interfaces, shared by the browser's null windows.
struct TBrowserNullDisplay {
    int32_t fRefCount;
    // The device's interfaces as installed: the null defaults under the host records' words.
    TAWSInterface fDisplay;
    TAWSEmbedInterface fEmbed;
    // What the null device hands the browser as its host records.
    TAWSInterface fHostDisplay;
    TAWSEmbedInterface fHostEmbed;
};

// A window on the null device; none when the display or the window cannot be made.
TBrowserWindow* TBrowser_NewNullWindow(TBrowser* browser);
// Stops the window's loads, deletes it and lets the null display go with the last such window.
void TBrowser_DeleteNullWindow(TBrowser* browser, TBrowserWindow* window);
// Made on the first call, counted on the others; false without memory.
tova_bool iTBrowser_RetainNullDisplay(TBrowser* browser);
void TBrowser_ReleaseNullDisplay(TBrowser* browser);

// The answers of a browser that has no user to ask: dialogs refused, closing
// and moves declined, no window named; a connection with nothing to confirm
// goes ahead, and a login prompt for a realm whose kept login the cache may
// give by itself gets that login. Every command is answered. Unlike a
// handset, a server certificate that needs the user's word is refused too:
// nobody looked at it. 0.
int32_t TBrowser_NullAnswerCommand(TBrowserCommandHandler* handler, TBrowserCommand* command,
                                   TBrowserAnswer* answer);
// The answer alone, on a reply holding the code's defaults.
void iTBrowser_NullAnswer(const TBrowserCommand* command, TBrowserAnswer* answer);

struct TWWWAutoCrawler {
    TBrowser* fBrowser;
    TBrowserWindow* fWindow;
    tova_bool fChanged;  // the root pane got new content
    tova_bool fDone;     // the window's document is done
    int32_t fSleep;      // the wait the last step returned
    uint32_t fSavedRequestBy;  // the browser's default requested-by (cache mode) value, given back at the end
    TBrowserCommandHandler* fHandler;  // the handler in use
    TBrowserCommandHandler fOwnHandler;
    int32_t (*fProgressProc)(TWWWAutoCrawler* crawler);  // none: the crawler's own step
    tova_bool fCollectLinks;
    // The links collected over all loads, each once (one reference each), without their fragments.
    TFixedString* fURLs;
    int32_t fURLCount;
    int32_t fURLCapacity;
    // Twice the capacity of slots, each 0 or a list index + 1, placed by the
    // URL's handle: a page of n links is checked in n steps, not n * n.
    int32_t* fURLSlots;
};

// A requested-by value other than 0, 0x100 and 0x800 becomes the browser's
// default (the cache mode of its requests) while the crawler lives.
tova_bool TWWWAutoCrawler_Initialize(TWWWAutoCrawler* crawler, TBrowser* browser, uint32_t requested_by);
void TWWWAutoCrawler_Finalize(TWWWAutoCrawler* crawler);
// None selects the crawler's own handler.
void TWWWAutoCrawler_SetCommandHandler(TWWWAutoCrawler* crawler, TBrowserCommandHandler* handler);
// Starts a load of the URL (a negative length measures the text) with the
// method, referer, charset (-1 the browser's language set's), POST data and
// request flags. An unknown scheme, or no window, is TOVA_E_GENERIC.
int32_t TWWWAutoCrawler_SetLocationX(TWWWAutoCrawler* crawler, int32_t method, const char* url, int32_t length,
                                     TFixedString referer, int32_t charset, struct TPostData* post, uint32_t flags);
// One step: TOVA_E_WOULDBLOCK while the document loads; TOVA_E_OK once it is
// done and its links are collected; TOVA_E_GENERIC when it ended without a
// new page.
int32_t TWWWAutoCrawler_Progress(TWWWAutoCrawler* crawler);
TBrowserWindow* TWWWAutoCrawler_BrowserWindow(const TWWWAutoCrawler* crawler);

// Steps a content with no window to a user-less end: the null answers for
// the commands queued meanwhile. TOVA_E_OK complete, TOVA_E_WOULDBLOCK to be
// called again at once, TOVA_E_IOSLEEP after *out_wait ms.
int32_t TBrowser_DownloadProgress(TBrowser* browser, struct TContent* content, int32_t* out_wait);
