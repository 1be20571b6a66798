// Browser core: what the host asks of a window's history and of its panes'
// addresses: history entries as copies the caller owns, the root pane's URL
// and title, a pane's state URL and whether a URL is being fetched already.
//
// Every copy handed out is the caller's to release (TFixedString_Delete for
// URLs, tova_std_vhandle_free for strings). A missing window, pane or out
// gives the empty answer and changes nothing.
#pragma once

#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser.h"

// The text as a new string in the target set. A text whose set is unknown,
// the same, or has no route to the target is copied as it stands, since a
// conversion without a route would leave nothing of it. None without memory.
TString TBrowser_NewConvertedString(const char* text, int32_t length, int32_t source, int32_t target);

// ---- History entries --------------------------------------------------------------------
// `steps` counts from the current entry (negative: back). The entry's URL
// with its fragment; 1, or 0 (out cleared) without such an entry or memory.
int32_t TBrowser_WindowHistoryEntryURL(TBrowser* browser, TBrowserWindow* window, int32_t steps, int32_t a,
                                       int32_t b, TURLString* out);
// The entry's title (empty when the page had none); 1, or 0 (out cleared).
int32_t TBrowser_WindowHistoryEntryTitle(TBrowser* browser, TBrowserWindow* window, int32_t steps, int32_t charset,
                                         TString* out);
// No outs: whether the entry exists. Only a title out: the title and its
// character set. Else the URL (and the title when asked). 0 and every out
// cleared on failure.
int32_t TBrowser_WindowHistoryEntryInfo(TBrowser* browser, TBrowserWindow* window, int32_t steps,
                                        TURLString* outURL, TString* outTitle, int32_t* outCharset);
// Drops the entries behind the current one (a non-zero) and those ahead of
// it (b non-zero); the current entry stays, since the window shows it.
void TBrowser_WindowHistoryClear(TBrowser* browser, TBrowserWindow* window, int32_t a, int32_t b);

// ---- Pane and root-pane addresses ---------------------------------------------------------
// The pane's content URL (a new reference) and its character set; none
// (charset -1) without a content.
TURLString TBrowser_PaneMakeI18NURL(TBrowser* browser, TBrowserPane* pane, int32_t* outCharset);
TURLString TBrowser_WindowMakeRootPaneI18NURL(TBrowser* browser, TBrowserWindow* window, int32_t* outCharset);
// The same URL in the default set of its character set's language set: a
// URL in another set of that language set comes converted (unconverted when
// the conversion fails); none without a content.
TURLString TBrowser_PaneMakeURL(TBrowser* browser, TBrowserPane* pane);
TURLString TBrowser_WindowMakeRootPaneURL(TBrowser* browser, TBrowserWindow* window);
// A new string copy of the root pane's title, none without one.
TString TBrowser_WindowMakeRootPaneTitle(TBrowser* browser, TBrowserWindow* window);

// Replaces the pane's state URL by a copy of the text (none for no text) and
// keeps the value in its state word: -1 without a pane or with a negative
// length, -6 without memory (the old URL kept), else 0.
int32_t TBrowser_PaneSetStateURL(TBrowser* browser, TBrowserPane* pane, int32_t value, const char* text,
                                 int32_t length);

// Who already fetches a URL: the pane showing it (kind 0) or a helper
// application's stream (kind 1).
struct TBrowserURLRequester {
    int32_t fKind;
    TBrowserPane* fPane;
    tova_pix fStream;  // the helper stream, nil for none
};
// 1 when the URL is the pane's content URL or a helper stream's; 0 otherwise
// (out cleared).
int32_t TBrowser_IsURLAlreadyRequestedX(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane,
                                        TURLString url, TBrowserURLRequester* out);
