// Browsing modes: how a window's pages are parsed and shown on handsets that
// offer compact modes besides the full browser's (mode 0).
#pragma once

#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/netdoc/tova_html_parser.h"

enum : int32_t {
    TOVA_BROWSING_MODE_FULL = 0,     // the HTML parser, as the full browser shows pages
    TOVA_BROWSING_MODE_COMPACT = 1,  // the compact parser, images as text
    TOVA_BROWSING_MODE_AUTO = 2,     // compact, and a change may be offered once the page is in
    TOVA_BROWSING_MODE_IMAGES = 3,   // compact, images kept
    TOVA_BROWSING_MODE_COUNT = 4,
};

// A pane's state toward a change of its mode.
enum : int32_t {
    TOVA_BROWSING_STATE_NONE = 0,
    TOVA_BROWSING_STATE_AUTO = 1,       // mode 2 was chosen for the page
    TOVA_BROWSING_STATE_POSSIBLE = 2,   // a change is possible
    TOVA_BROWSING_STATE_OFFERED = 3,    // the host was told it may change
    TOVA_BROWSING_STATE_REQUESTED = 4,  // the host asked for a change
};

// The window flag (fWindowFlags) while a requested change waits to be applied.
inline constexpr uint32_t TOVA_BRWIN_FLAG_CHANGE_BROWSING_MODE = 0x40u;

// The mode; a mode outside 0 to 3 is an assertion and changes nothing (the
// mode the browser had is answered).
int32_t TBrowser_SetBrowsingMode(TBrowser* browser, int32_t mode);
// The window's mode and that of every pane of it that shows a page (frame
// sets are only containers); a mode outside 0 to 3 is an assertion.
void TBrowser_WindowSetBrowsingMode(TBrowser* browser, TBrowserWindow* window, int32_t mode);
// Asks the panes the host was offered a change for to reload in the mode.
void TBrowser_WindowChangeBrowsingMode(TBrowser* browser, TBrowserWindow* window, int32_t mode);
// A new pane takes its window's mode.
void TBrowserPane_TakeWindowBrowsingMode(TBrowserPane* pane);

// The parser class of HTML contents in builds with browsing modes: its start
// picks, by the mode the pane's page gets, the HTML parser or the compact one.
struct TBrowsingModeParserClass;
using TSelectBrowsingModeProc = int32_t (*)(const TBrowsingModeParserClass* cls, TBrowserPane* pane,
                                            TContent* content);
using TCheckChangeBrowsingModeProc = tova_bool (*)(const TBrowsingModeParserClass* cls, TBrowserPane* pane);
struct TBrowsingModeParserClass {
    THTMLParserClass fBase;  // first: the network document starts it as an HTML parser class
    const THTMLParserClass* fHTMLParser;
    const THTMLParserClass* fCompactParser;
    TSelectBrowsingModeProc fSelectBrowsingModeProc;
    TCheckChangeBrowsingModeProc fCheckChangeBrowsingModeProc;
};
void BrowsingModeParser_Initialize(TBrowsingModeParserClass* cls, const THTMLParserClass* html,
                                   const THTMLParserClass* compact);
// A pane's page starts: the select procedure gives its mode, which the pane
// takes as its mode and decided mode; the mode.
int32_t BrowsingModes_StartPage(const TBrowsingModeParserClass* cls, TBrowserPane* pane, TContent* content);
// The select procedure of the handsets: the mode a pane's new page gets.
int32_t BrowsingModes_SelectMode(const TBrowsingModeParserClass* cls, TBrowserPane* pane, TContent* content);
