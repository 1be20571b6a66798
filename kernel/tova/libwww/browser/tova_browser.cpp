// Browser core: the browser record, its windows, commands and preferences.
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_modes.h"
#include "tova/libwww/depot/tova_page_save_multi.h"
#include "tova/libwww/browser/tova_browser_mimebuiltin.h"
#include "tova/libwww/depot/tova_page_save.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_historymove.h"
#include "tova/libwww/browser/tova_browser_hooks.h"
#include "tova/libwww/browser/tova_browser_script.h"
#include "tova/libwww/browser/tova_browser_inclusion.h"
#include "tova/libwww/browser/tova_browser_renovate.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_progress.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_fonts.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_viewer.h"

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libinet/http/tova_http_cookie.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"

#include <cstring>

namespace {

// The load command's request moves within the document shown (its maker
// asked the pane).
constexpr uint32_t kRequest_SameDocumentAsked = 0x2u;
// Allocation category of the core browser's own records.
constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;
// Given back to clear a window when memory runs short, made again with its next page.
constexpr int32_t kReserveBlockSize = 7168;


}  // namespace

TBrowserWindow* TBrowserWindow_New(TBrowserWindowClass* klass, TBrowser* browser, void* hostWindow, void* frame,
                                   void* pane, const TBrowserWindow* parent, int32_t device)
{
    if (!browser || !browser->fInitialized || !klass)
        return nullptr;
    const int32_t viewer = klass == &browser->fViewerWindowClass ? 1 : 0;
    // The browser holds as many panes as it may: the host hears so.
    if (browser->fPaneCount + 1 > browser->fPaneClass.fMaxPanes) {
        (void)TBrowser_PostErrorNotice(browser, 0, nullptr, 3, 0, 3);
        return nullptr;
    }
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    auto* window = static_cast<TBrowserWindow*>(tova_std_memory_zeroalloc(klass->fWindowSize));
    if (!window)
        return nullptr;
    window->fClass = klass;
    window->fMaxPageSize = klass->fMaxPageSize;
    window->fBrowser = browser;
    window->fHostWindowObject = hostWindow;
    window->fFrame = frame;
    window->fPane = pane;
    window->fViewer = viewer;
    window->fDisplayDevice = device;
    window->fAutoSetFocus = 1;
    window->fRootPane.fWindow = window;
    window->fBrowsingMode = browser->fBrowsingMode;
    TBrowserPane_TakeWindowBrowsingMode(&window->fRootPane);
    window->fRootPane.fWantedViewWidth = window->fRootPane.fWantedViewHeight = -1;
    // Each step that fails takes down what the steps before it made.
    const TBrowserWindowToolkitProcs* toolkit = browser->fWindowToolkitProcs;
    int32_t made = 0;
    if (TBrowserPane_CountRoot(window)) {  // else no memory for the root pane's records
        made = 1;
        // The toolkit's context and the root pane's two plates, while a toolkit runs.
        if (!toolkit || toolkit->fNewWindow(window, frame, pane, device, &window->fPL, &window->fRootPane.fPlate,
                                            &window->fRootPane.fFramePlate)) {
            made = 2;
            window->fTreeItem = TBrowser_NewLocalParamHolder(browser);
            if (window->fTreeItem)
                made = TOpaqueList_Initialize(&window->fDebugURLList) ? 4 : 3;
            if (made == 4 &&
                TBrowserHistory_Initialize(&window->fHistory, klass->fHistoryClass, browser, window))
                made = 5;
        }
    }
    if (made < 5) {
        if (made >= 4)
            TList_Finalize(&window->fDebugURLList);
        if (made >= 3)
            TBrowser_DeleteLocalParamHolder(browser, window->fTreeItem);
        if (made >= 2 && toolkit)
            toolkit->fDeleteWindow(window, window->fPL, window->fRootPane.fPlate, window->fRootPane.fFramePlate);
        if (made >= 1)
            TBrowserPane_UncountRoot(window);
        tova_std_memory_free(window);
        return nullptr;
    }
    TBrowserWindow_ResetProgress(&window->fProgress);
    TBrowserWindow_InitSettings(window, parent);
    if (TBrowser_PrefInteger(browser, kBrowserPref_WindowFlagOption))
        window->fWindowFlags |= 0x4;
    if (viewer)
        window->fWindowFlags |= 0x8;
    TBrowserWindow_LinkIntoRing(window);
    window->fWindowFlags |= kBrowserWindow_Made;
    if (klass->fInitProc && !klass->fInitProc(window, klass, browser, hostWindow, frame, pane, parent, device)) {
        TBrowser_WindowDelete(browser, window);
        return nullptr;
    }
    return window;
}

// ---- Panes and contents ------------------------------------------------------------

TContent* TBrowser_PaneContent(TBrowser* browser, TBrowserPane* pane)
{
    (void)browser;
    if (pane == nullptr)
        return nullptr;
    if (pane->fHasContent)
        return &pane->fContent;
    // Else the loaded document's content: what its inclusions are requested from,
    // so that a file: page may include its own file: sheets.
    return pane->fPageContent;
}

void TBrowserPane_SetContentType(TBrowserPane* pane, int32_t type)
{
    pane->fContent.fRequestedType = type;
    pane->fHasContent = 1;
}

void TBrowser_PaneResetAnimation(TBrowser* browser, TBrowserPane* pane)
{
    if (!pane)
        return;
    TBrowserPane_RestartAnimations(pane);
    if (browser)
        TBrowser_WakeUpApplication(browser);
}

void TBrowser_PaneScrollBy(TBrowser* browser, TBrowserPane* pane, int32_t dx, int32_t dy)
{
    if (!pane)
        return;
    // A step of any size stops at the end it goes towards rather than
    // wrapping round to the other; the scroll to the place holds it within
    // the page.
    TBrowser_PaneScrollTo(browser, pane, editorsteps::Clamp(int64_t{pane->fScrollX} + dx),
                          editorsteps::Clamp(int64_t{pane->fScrollY} + dy));
}

namespace {

constexpr int32_t kNewWindow_ForWriting = 8;

}  // namespace

TBrowserPane* TBrowserPane_NewWindow(TBrowserPane* pane, const char* name, TString url, int32_t kind)
{
    if (!pane || !pane->fWindow)
        return nullptr;
    TBrowser* browser = pane->fWindow->fBrowser;
    if (!browser->fNewWindowProc)
        return nullptr;
    // The name is the window's own: the caller's text may go once this
    // returns. It is copied first, so that short of memory no window is
    // made rather than one a target name can no longer reach.
    const TFixedString copy = name && *name ? FixedString_NewCS(name) : tova_handle_nil;
    if (name && *name && !copy)
        return nullptr;
    // The URL's text is pinned only while the host looks at it.
    const char* text = url ? static_cast<const char*>(tova_std_vhandle_lock(url)) : nullptr;
    TBrowserPane* root =
        browser->fNewWindowProc(browser->fNewWindowData, pane, text, text ? TString_Length(url) : 0);
    if (text)
        tova_std_vhandle_unlock(url);
    if (!root) {
        if (copy)
            (void)TFixedString_Delete(copy);
        return nullptr;
    }
    root->fOpener = pane;
    if (root->fNameStr)
        (void)TFixedString_Delete(root->fNameStr);
    root->fNameStr = copy;
    // A window opened to be written into starts with the empty page, as a new frame does.
    if (kind == kNewWindow_ForWriting && TBrowserPane_LoadBlank(root, tova_handle_nil, 0x140000u))
        root->fNextFlag |= TOVA_PANE_NEXT_BLANK_FOR_NEW;
    return root;
}

// ---- Windows ------------------------------------------------------------------------

TBrowserWindow* TBrowser_WindowNewWithInherit(TBrowser* browser, void* hostWindow, void* frame, void* pane,
                                              TBrowserWindow* inheritFrom)
{
    TBrowserWindow* window = browser ? TBrowserWindow_New(&browser->fBrowserWindowClass, browser, hostWindow, frame,
                                                          pane, inheritFrom, TOVA_AWS_DEVICE_DISPLAY)
                                     : nullptr;
    if (window && inheritFrom)
        window->fVPMode = inheritFrom->fVPMode;
    return window;
}

TBrowserWindow* TBrowser_WindowNew(TBrowser* browser, void* hostWindow, void* frame, void* pane)
{
    // A window the host has nowhere to show is not made.
    if (!hostWindow || !frame || !pane)
        return nullptr;
    return browser ? TBrowserWindow_New(&browser->fBrowserWindowClass, browser, hostWindow, frame, pane, nullptr,
                                        TOVA_AWS_DEVICE_DISPLAY)
                   : nullptr;
}

TBrowserWindow* TBrowser_NewViewerWindow(TBrowser* browser, void* hostWindow, void* frame, void* pane)
{
    if (!hostWindow || !frame || !pane)
        return nullptr;
    return browser ? TBrowserWindow_New(&browser->fViewerWindowClass, browser, hostWindow, frame, pane, nullptr,
                                        TOVA_AWS_DEVICE_DISPLAY)
                   : nullptr;
}

void TBrowserWindow_Tidy(TBrowserWindow* window)
{
    TBrowser* const browser = window->fBrowser;
    TBrowserWindow_UnlinkFromRing(window);
    // Commands of the window die with it: nobody could answer them.
    TBrowser_CancelWindowCommands(browser, window);
    if (window->fClass && window->fClass->fTidyProc)
        window->fClass->fTidyProc(window);
    TBrowserPane_UncountRoot(window);
    TBrowserPane_Tidy(&window->fRootPane);
    TBrowserHistory_Finalize(&window->fHistory);
    if (TList_Length(&window->fDebugURLList) != 0)
        tovaDebugAssertFailPeer("TOpaqueList_Length(&self->fDebugURLList) == 0", __FILE__, __LINE__, nullptr, nullptr);
    TList_Finalize(&window->fDebugURLList);
    TPageDepot_ForgetFocusState(&window->fRootPane);
    // The host's pane outlives the window: it must not reach the root pane.
    TBrowserPane_DetachHostPane(&window->fRootPane);
    TBrowser_DeleteLocalParamHolder(browser, window->fTreeItem);
    window->fTreeItem = tova_pix_nil;
    for (TFixedString& text : window->fScriptStatus) {
        if (text)
            (void)TFixedString_Delete(text);
        text = tova_handle_nil;
    }
}

void TBrowserWindow_Delete(TBrowserWindow* window)
{
    if (!window)
        return;
    TBrowser* const browser = window->fBrowser;
    // The root pane's plates and the context are noted before its tidy forgets them.
    TPL* const context = window->fPL;
    const tova_handle panePlate = window->fRootPane.fPlate, framePlate = window->fRootPane.fFramePlate;
    TBrowserWindow_Tidy(window);
    // The plates and the context go once nothing of the window's panes is drawn any more.
    if (const TBrowserWindowToolkitProcs* toolkit = browser ? browser->fWindowToolkitProcs : nullptr; toolkit && context)
        toolkit->fDeleteWindow(window, context, panePlate, framePlate);
    tova_std_memory_free(window);
}

void TBrowser_WindowDelete(TBrowser* browser, TBrowserWindow* window)
{
    if (!browser || !window)
        return;
    // Nothing of the window loads, makes its page or runs its scripts on.
    TBrowserPane_StopTree(&window->fRootPane, TOVA_PANE_STOP | TOVA_PANE_STOP_SCRIPTS | TOVA_PANE_ABORT);
    TBrowserWindow_Delete(window);
}

void TBrowser_WindowSetProgressiveDisplayMode(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    (void)browser;
    if (!window)
        return;
    if (on)
        window->fWindowFlags &= ~kBrowserWindow_NoProgressiveDisplay;
    else
        window->fWindowFlags |= kBrowserWindow_NoProgressiveDisplay;
}

void TBrowser_WindowSetModeBits(TBrowser* browser, TBrowserWindow* window, uint32_t bits)
{
    if (!window)
        return;
    constexpr uint32_t kLowModeBits = 0x7;
    window->fModeBits = bits & kLowModeBits;
    if (browser)
        TBrowser_WakeUpApplication(browser);
}

void TBrowser_WindowSetAutoSetFocus(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    if (!window)
        return;
    window->fAutoSetFocus = on;
    if (on)
        window->fSettings.fStyleFlags |= 0x8000u;
    else
        window->fSettings.fStyleFlags &= ~0x8000u;
    if (browser)
        TBrowser_WakeUpApplication(browser);
}

TBrowserPane* TBrowser_WindowRootPane(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    return window ? &window->fRootPane : nullptr;
}

namespace {

// A window's location: the URL made absolute in the URL charset and handed
// to the root pane as a content request. A new location becomes the
// window's next history entry only once its page arrives, so a URL that is
// refused, or a page that never comes, leaves the history as it was, its
// forward entries too; the page it would leave hears of it at once.
// A followed link brings its anchor: a link of a scheme that no channel
// loads (mail, phone) still goes to the host, which handles it itself, and
// is no step of the history.
int32_t RequestWindowLocation(TBrowser* browser, TBrowserWindow* window, const char* url, TContent* origin,
                              uint32_t flags, int32_t charset, tova_pix entry = tova_pix_nil,
                              bool newLocation = false, const TRequestOrigin* anchor = nullptr,
                              TURLString linkReferer = tova_handle_nil)
{
    int32_t urlCharset = -1;
    charset = TBrowser_LocationCharSets(browser, charset, &urlCharset);
    TURLString absolute = tova_handle_nil;
    int32_t madeCharset = -1;
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        if (URLString_MakeI18NAbsoluteURL(tova_handle_nil, url, int32_t(std::strlen(url)), charset, urlCharset,
                                          &browser->fURLSchemeInfo, &absolute, &madeCharset) != TOVA_E_OK)
            absolute = tova_handle_nil;
    }
    if (!absolute)
        return 0;
    TContentRequest request;
    // A page a form sent by POST is asked for by POST again: the network asks
    // the user before it sends the form a second time.
    TPostData* post = nullptr;
    // A step sends the referer its page was first asked with; a link, the
    // page it is on.
    TURLString referer = tova_handle_nil;
    if (THistoryEntryPin record{&window->fHistory, entry}) {
        post = record->fPostData;
        if (record->fReferer && !(referer = FixedString_NewCS(record->fReferer))) {
            (void)TFixedString_Delete(absolute);
            return 0;
        }
    }
    const int32_t made = TContentRequest_InitWithURL(&request, &browser->fContentClass, flags,
                                                     post ? TOVA_CONTENT_METHOD_POST : TOVA_CONTENT_METHOD_GET,
                                                     referer ? referer : linkReferer, absolute, urlCharset,
                                                     origin);
    if (referer)
        (void)TFixedString_Delete(referer);
    if (made == TOVA_E_OK && post && !TContentRequest_AttachPostData(&request, post)) {
        TContentRequest_Tidy(&request);
        (void)TFixedString_Delete(absolute);
        return 0;
    }
    int32_t result = 0;
    if (made == TOVA_E_OK && request.fScheme != -1 && entry) {
        // A step of the history goes to its entry once the host let it load.
        TBrowserPane_SetupContentRequest(&window->fRootPane, &request);
        result = TBrowser_PostLoadRequest(browser, &window->fRootPane, nullptr, &request, nullptr, entry, nullptr);
    } else if (made == TOVA_E_OK && (request.fScheme != -1 || anchor)) {
        // The window answers the new location's URL from now on; one refused
        // leaves the URL it answered before.
        TBrowserHistory* history = &window->fHistory;
        const bool asked = newLocation && request.fScheme != -1;
        char* shown = asked ? history->fShownURL : nullptr;
        if (asked) {
            TBrowserHistory_PanePreLoad(history, &window->fRootPane, &request);
            history->fShownURL = nullptr;
            (void)iTBrowserHistory_SetAskedURL(history, &request);
        }
        browser->fLoadIsHistoryStep = newLocation;
        result = TBrowserPane_RequestLocation(&window->fRootPane, nullptr, &request, nullptr, anchor) == 0 ? 1 : 0;
        browser->fLoadIsHistoryStep = tova_false;
        if (asked && !result) {
            char* refused = history->fShownURL;
            history->fShownURL = shown;
            shown = refused;
        }
        if (shown)
            tova_std_memory_free(shown);
    } else if (made == TOVA_E_INVAL || (made == TOVA_E_OK && request.fScheme == -1)) {
        (void)TBrowser_PostErrorNotice(browser, 1, &window->fRootPane, 5, absolute.fId, 0);
    }
    if (made == TOVA_E_OK)
        TContentRequest_Tidy(&request);
    (void)TFixedString_Delete(absolute);
    return result;
}

// The window's current history entry, loaded again (reload), or the entry a
// step back or forward goes to, as a history load that shows it where it was.
// The window stays on its current entry until the target's page arrives.
// 1 when the entry's load was asked for.
int32_t LoadHistoryEntry(TBrowser* browser, TBrowserWindow* window, bool step, tova_pix target = tova_pix_nil,
                         uint32_t flags = TOVA_CONTENT_BY_LOCATION | TOVA_CONTENT_BY_HISTORY_FORWARD)
{
    TBrowserHistory* history = &window->fHistory;
    // As for a new location (TBrowser_WindowSetLocationX), before the entry is
    // read. The page a step leaves keeps its entry: the clear's marks would
    // have the page it goes to take its place.
    if (const tova_pix left = history->fCurrentEntry) {
        uint32_t marks = 0;
        if (THistoryEntryPin record{history, left})
            marks = record->fNodeFlags;
        if (TBrowser_ClearForNextLoad(browser, window) && target && target != left &&
            left == history->fCurrentEntry)
            if (THistoryEntryPin record{history, left})
                record->fNodeFlags = marks;
    }
    const tova_pix entry = target ? target : history->fCurrentEntry;
    // The entry's texts are its own blocks: they hold while the record moves.
    const char* url = nullptr;
    TMultiContentReviver* reviver = nullptr;
    const char* contentURL = nullptr;
    if (THistoryEntryPin record{history, entry}) {
        url = iTBrowserHistory_EntryURL(record.Get());
        reviver = record->fReviver;
        contentURL = record->fContentURL;
    }
    if (!url)
        return 0;
    if (!step)
        return RequestWindowLocation(browser, window, url, nullptr, TOVA_CONTENT_BY_LOCATION, -1) ? 1 : 0;
    history->fPendingEntry = entry;
    // A blank page needs no request: it is shown at once, as the history load it is.
    if (std::strcmp(url, "about:blank") == 0) {
        TBrowserPane* root = &window->fRootPane;
        if (!TBrowserPane_LoadBlank(root, tova_handle_nil, flags & 0xFFF000u)) {
            history->fPendingEntry = tova_pix_nil;
            return 0;
        }
        root->fHistoryEntry = entry;
        TBrowser_WakeUpApplication(browser);
        return 1;
    }
    // A page a multi-content served opens there again, without the network.
    if (reviver && contentURL) {
        TContentRequest request;
        bool opened = TContentRequest_InitWithRelativeURL(
                          &request, &browser->fContentClass, flags, TOVA_CONTENT_METHOD_GET, tova_handle_nil, tova_handle_nil, contentURL,
                          int32_t(std::strlen(contentURL)), int32_t(TOVA_CHARSET_UTF_8), nullptr) == TOVA_E_OK;
        if (opened) {
            TBrowserPane_SetupContentRequest(&window->fRootPane, &request);
            opened = iTBrowserHistory_OpenRevived(history, reviver, &request, &window->fRootPane, entry, nullptr);
            TContentRequest_Tidy(&request);
        }
        if (opened)
            return 1;
    } else if (RequestWindowLocation(browser, window, url, nullptr, flags, -1, entry)) {
        return 1;
    }
    if (history->fPendingEntry == entry)
        history->fPendingEntry = tova_pix_nil;
    return 0;
}

// A page the tank gave out on gives its memory back at the next load,
// before anything of the new location is made: a tank still full of the
// page would refuse the location's own records, and no page would ever load
// again. The page freed may be the very content the request comes from, so
// the request takes its origin from a copy made first (none when even that
// finds no memory).
// The page the request comes from (a followed link's) is its referer.
int32_t ClearThenRequest(TBrowser* browser, TBrowserWindow* window, const char* url, TContent* origin,
                         uint32_t flags, int32_t charset, const TRequestOrigin* anchor)
{
    TContent* kept = origin ? TContent_Clone(origin) : nullptr;
    (void)TBrowser_ClearForNextLoad(browser, window);
    const TURLString referer = kept ? TContent_URL(kept) : tova_handle_nil;
    const int32_t made =
        RequestWindowLocation(browser, window, url, kept, flags, charset, tova_pix_nil, true, anchor, referer);
    TContent_Delete(kept);
    return made;
}

}  // namespace

int32_t TBrowser_WindowSetLocationX(TBrowser* browser, TBrowserWindow* window, const char* url, TContent* origin,
                                    uint32_t flags, int32_t charset)
{
    if (!browser || !window || !url)
        return 0;
    return ClearThenRequest(browser, window, url, origin, flags, charset, nullptr);
}

int32_t TBrowser_WindowFollowLink(TBrowser* browser, TBrowserWindow* window, const char* url, TContent* origin,
                                  const TRequestOrigin* anchor)
{
    if (!browser || !window || !url)
        return 0;
    return ClearThenRequest(browser, window, url, origin, 0, -1, anchor);
}

void TBrowser_WindowAbort(TBrowser* browser, TBrowserWindow* window)
{
    if (!browser || !window)
        return;
    // Loads still waiting for the host's answer go too; the stop reaches the
    // frames' contents and pages as well as the root's.
    TBrowser_CancelPaneLoadsOfCode(browser, &window->fRootPane, TOVA_BROWSER_CMD_LOAD);
    TBrowserPane_StopTree(&window->fRootPane, TOVA_PANE_ABORT);
    TBrowser_WakeUpApplication(browser);
}

void TBrowser_SetAccessKeyActivates(TBrowser* browser, tova_bool focus_only)
{
    if (browser)
        browser->fAccessKeyActivates = focus_only ? tova_true : tova_false;
}

void TBrowser_SetPointerReporting(TBrowser* browser, tova_bool report)
{
    if (browser)
        browser->fPointerUnreported = report ? tova_false : tova_true;
}

int32_t TBrowser_SetHomePageURL(TBrowser* browser, const char* url, int32_t length)
{
    if (!browser)
        return 0;
    const TFixedString kept = url && length > 0 ? FixedString_NewSS(url, length) : tova_handle_nil;
    if (url && length > 0 && !kept)
        return TOVA_E_NOMEM;
    if (browser->fHomePageURL)
        (void)TFixedString_Delete(browser->fHomePageURL);
    browser->fHomePageURL = kept;
    return 0;
}

void TBrowser_SetMaxPageSize(TBrowser* browser, int32_t bytes)
{
    if (!browser)
        return;
    TBrowserWindowClass* klass = &browser->fBrowserWindowClass;
    klass->fMaxPageSize = bytes < 0 ? -1 : bytes;
    for (TBrowserWindow* window = browser->fWindows; window; window = window->fBrowserNext)
        if (window->fClass == klass)
            window->fMaxPageSize = klass->fMaxPageSize;
}

int32_t TBrowser_WindowReload(TBrowser* browser, TBrowserWindow* window, int32_t mode)
{
    if (browser && browser->fWindowReloadByFlag)
        mode = mode ? 1 : 2;
    if (!browser || !window || mode < 0 || mode > 2)
        return 0;
    // The reloaded page gives the focus back to the target at the same place.
    TPageDepot_SaveFocusIndex(TBrowserWindow_FocusedPane(window));
    return TBrowser_PaneReload(browser, &window->fRootPane, mode);
}

int32_t TBrowser_WindowLoadHistoryEntry(TBrowser* browser, TBrowserWindow* window)
{
    return browser && window ? LoadHistoryEntry(browser, window, true) : 0;
}

void TBrowser_WindowHistoryBackForw(TBrowser* browser, TBrowserWindow* window, int32_t steps)
{
    iTBrowser_WindowHistoryGo(browser, window, steps, nullptr, 0);
}

namespace {

// The steps of the window whose pages are still on their way are given up:
// their loads stop, queued or started. False when there were none.
bool DropPendingSteps(TBrowser* browser, TBrowserWindow* window)
{
    bool dropped = false;
    TBrowserPane_EachDown(&window->fRootPane, [&](TBrowserPane* pane) {
        bool queued = false;
        for (int32_t i = 0; TBrowserCommandItem* item = TBrowserCommandQueue_ItemAt(&browser->fCommandQueue, i); ++i) {
            TBrowserCommand peeked{};
            queued = queued || (TBrowser_CommandPeek(browser, item, &peeked) && peeked.fType == TOVA_BROWSER_CMD_LOAD &&
                                peeked.fPane == pane && peeked.u.fLoad.fHistoryStep);
        }
        if (queued)
            TBrowser_CancelPaneLoadsOfCode(browser, pane, TOVA_BROWSER_CMD_LOAD);
        const bool started = pane->fHistoryStepContent && pane->fHistoryStepContent == pane->fNextContent;
        if (started)
            TBrowserPane_AbortNextContent(pane, 0);
        dropped = dropped || queued || started;
    });
    return dropped;
}

}  // namespace

void iTBrowser_WindowHistoryGo(TBrowser* browser, TBrowserWindow* window, int32_t steps,
                               const TBrowserHistoryPaneEntry* list, int32_t count)
{
    if (!browser || !window)
        return;
    TBrowserHistory* history = &window->fHistory;
    // A page asked for as a new step is the newest step already to the user:
    // a step back first gives it up, and the window stays on the page it shows.
    if (steps < 0 && DropPendingSteps(browser, window) && ++steps == 0)
        return;
    // A step whose page is on its way (or the page of a history read back)
    // is the one asked for: a second step would count from the page still
    // shown, and the first one's page, cut off, would leave the window
    // showing a page its history is not on.
    if (history->fPendingEntry) {
        tovaDebugPrintfPeer("History transition is already running\n");
        return;
    }
    const tova_pix to = TBrowserHistory_EntryFromCurrent(history, steps);
    if (!to || to == history->fCurrentEntry)
        return;
    // A step between two states of the frameset page shown now (a frame
    // followed a link) loads only the frames that differ.
    const bool samePage = TBrowserHistory_IsFramesStep(window, to);
    const uint32_t direction = steps < 0 ? TOVA_CONTENT_BY_HISTORY_BACK : TOVA_CONTENT_BY_HISTORY_FORWARD;
    // A step without a move list asks as a listed one does: with the
    // history's own request flags, so that a kept copy serves the page.
    const uint32_t flags =
        (history->fClass ? history->fClass->fRequestFlags : 0u) | TOVA_CONTENT_BY_LOCATION | direction;
    TBrowserHistory_RecordCurrent(history);
    if (samePage) {
        const int32_t requested = iTBrowserHistory_IssueRequests(history, to, flags, nullptr, list, count);
        if (requested == 0) {
            // Every frame shows what the target recorded: it is current at once.
            (void)TBrowserHistory_MoveTo(history, history->fCurrentIndex + steps);
            return;
        }
        if (requested > 0)
            return;
    }
    (void)LoadHistoryEntry(browser, window, true, to,
                           iTBrowserHistory_MoveFlagsFor(list, count, &window->fRootPane, flags));
}

int32_t TBrowser_WindowFrameLocation(TBrowser* browser, TBrowserWindow* window, TBrowserPane* frame,
                                     TFixedString url, TContent* origin)
{
    if (!browser || !window || !frame || !url || frame == &window->fRootPane)
        return 0;
    // The page the frame's link is on is its referer; the host's own
    // location comes from no page.
    const TURLString referer = origin ? TContent_URL(origin) : tova_handle_nil;
    TContentRequest request;
    if (TContentRequest_InitWithURL(&request, &browser->fContentClass, 0, TOVA_CONTENT_METHOD_GET, referer, url,
                                    int32_t(TOVA_CHARSET_UTF_8), origin) != TOVA_E_OK)
        return 0;
    const int32_t result =
        TBrowser_WindowFrameRequest(browser, window, frame, frame->fPage.fParent, &request, nullptr);
    TContentRequest_Tidy(&request);
    return result;
}

int32_t TBrowser_WindowFrameRequest(TBrowser* browser, TBrowserWindow* window, TBrowserPane* frame,
                                    TBrowserPane* requester, TContentRequest* request, const TRequestOrigin* origin)
{
    if (!browser || !window || !frame || !request || frame == &window->fRootPane)
        return 0;
    return TBrowser_FrameStepRequest(browser, window, frame, requester, request, origin) == 0 ? 1 : 0;
}

int32_t TBrowser_FrameStepRequest(TBrowser* browser, TBrowserWindow* window, TBrowserPane* frame,
                                  TBrowserPane* requester, TContentRequest* request, const TRequestOrigin* origin)
{
    // The frameset page gets a step of its own, so that back shows the
    // frames as they were before this one followed the link; the page the
    // frame leaves hears of it first (a move within its document takes the
    // step's place). A link that goes nowhere leaves the frame's marks.
    uint32_t marks = 0;
    const bool marked = TBrowserHistory_PaneNodeFlags(&window->fHistory, frame, &marks);
    TBrowserHistory_PanePreLoad(&window->fHistory, frame, request);
    browser->fLoadIsHistoryStep = tova_true;
    const int32_t err = TBrowserPane_RequestLocation(frame, requester, request, nullptr, origin);
    browser->fLoadIsHistoryStep = tova_false;
    if (err != 0 && marked) {
        (void)TBrowserHistory_SetPaneNodeFlags(&window->fHistory, frame, ~0u, tova_false);
        (void)TBrowserHistory_SetPaneNodeFlags(&window->fHistory, frame, marks, tova_true);
    }
    return err;
}

int32_t TBrowser_WindowHistoryEntry(TBrowser* browser, TBrowserWindow* window, int32_t offset, const char** url,
                                    const char** title)
{
    (void)browser;
    if (!window || window->fHistory.fCurrentIndex < 0)
        return 0;
    const tova_pix pix = TBrowserHistory_EntryFromCurrent(&window->fHistory, offset);
    const THistoryEntryPin entry{&window->fHistory, pix};
    if (!entry)
        return 0;
    if (url && !(*url = iTBrowserHistory_EntryURL(entry.Get())))
        return 0;
    if (title) {
        // The shown page's step takes its title when the page is left; until
        // then the title is the one the page has now, as the step will keep.
        const char* text = entry->fTitle;
        if (pix == window->fHistory.fCurrentEntry && window->fRootPane.fTitle)
            text = window->fRootPane.fTitle;
        *title = text ? text : "";
    }
    return 1;
}

int32_t TBrowser_WindowHistoryEntryTitleCharSet(TBrowser* browser, TBrowserWindow* window, int32_t offset)
{
    (void)browser;
    if (!window || window->fHistory.fCurrentIndex < 0)
        return -1;
    const tova_pix pix = TBrowserHistory_EntryFromCurrent(&window->fHistory, offset);
    const THistoryEntryPin entry{&window->fHistory, pix};
    if (!entry)
        return -1;
    // The same choice of title as TBrowser_WindowHistoryEntry makes.
    if (pix == window->fHistory.fCurrentEntry && window->fRootPane.fTitle)
        return window->fRootPane.fTitleCharSet;
    return entry->fTitle ? entry->fTitleCharSet : -1;
}

const char* TBrowser_WindowRootPaneTitle(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    return window && window->fRootPane.fTitle ? window->fRootPane.fTitle : "";
}

const char* TBrowser_WindowRootPaneURL(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    return window ? iTBrowserHistory_ShownURL(&window->fHistory) : "";
}

namespace {

// Steps every pane of the window; a pane whose next content is due switches to it.
int32_t PaneTreeProgress(TBrowserWindow* window)
{
    int32_t least = 2147483647;
    TBrowserPane_EachDown(&window->fRootPane, [&least](TBrowserPane* pane) {
        int32_t wait = 2147483647;
        if (TBrowserPane_Progress(pane, &wait) == 2 && TBrowserPane_SwitchContent(pane) == 0)
            wait = 0;
        least = wait < least ? wait : least;
    });
    return least;
}

}  // namespace

int32_t TBrowser_WindowProgress(TBrowser* browser, TBrowserWindow* window)
{
    if (!browser || !window)
        return 2147483647;
    if (window->fDocumentProgress > 0 && window->fMayProgress && !window->fMayProgress(window))
        return 0;
    const int32_t wait = PaneTreeProgress(window);
    // The class watches the figures: notices for the host, the page-size limit.
    if (window->fClass && window->fClass->fProgressUpdateProc)
        (void)window->fClass->fProgressUpdateProc(window);
    return wait;
}

void TBrowser_MakeReserveBlock(TBrowser* browser)
{
    if (!browser || browser->fReserveBlock || !browser->fInitialized)
        return;
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    browser->fReserveBlock = tova_std_handle_alloc(kReserveBlockSize);
}

int32_t TBrowser_WindowClear(TBrowser* browser, TBrowserWindow* window)
{
    if (!browser || !window || !browser->fReserveBlock)
        return 0;
    tova_std_handle_free(browser->fReserveBlock);
    browser->fReserveBlock = tova_handle_nil;
    TBrowserPane* root = &window->fRootPane;
    TContent* content = root->fPageContent;
    if (!content || !TContent_URL(content))
        return 0;
    // The page that goes keeps its title and place in the history.
    TBrowserHistory_RecordCurrent(&window->fHistory);
    if (!TBrowserPane_LoadBlank(root, TContent_URL(content), content->fFlag & 0xFDF000u))
        return 0;
    if (root->fPage.fFlags & TOVA_PANE_STARTED) {
        // The page's frames go with its memory; their history nodes say so.
        (void)TBrowserHistory_SetPaneNodeFlags(&window->fHistory, root, kBrowserHistoryNode_Cleared, tova_true);
        TBrowserPane_ResetTree(root, kBrowserPaneClose_Clear);
        root->fNextFlag |= TOVA_PANE_NEXT_BLANK_FOR_NEW;
    }
    root->fNextFlag |= 0x4000u;
    root->fPage.fFlags |= TOVA_PANE_UNLOAD_DONE;
    // Steps until the window rests, but never more than a bounded number.
    constexpr int32_t kMostSteps = 64;
    for (int32_t step = 0; step < kMostSteps && TBrowser_WindowProgress(browser, window) == 0; ++step) {
    }
    return 1;
}

void TBrowser_RecoverMemoryAtNextLoad(TBrowser* browser)
{
    if (browser)
        browser->fClearAtNextLoad = 1;
}

int32_t TBrowser_ClearForNextLoad(TBrowser* browser, TBrowserWindow* window)
{
    if (!browser || !window || !browser->fClearAtNextLoad)
        return 0;
    browser->fClearAtNextLoad = 0;
    if (TBrowser_WindowClear(browser, window))
        return 1;
    // The reserve went with an earlier shortage: the page alone goes.
    TBrowserPane* root = &window->fRootPane;
    if (!(root->fPage.fFlags & TOVA_PANE_STARTED) || !root->fPageContent)
        return 0;
    TBrowserHistory_RecordCurrent(&window->fHistory);
    (void)TBrowserHistory_SetPaneNodeFlags(&window->fHistory, root, kBrowserHistoryNode_Cleared, tova_true);
    TBrowserPane_ResetTree(root, kBrowserPaneClose_Clear);
    return 1;
}

int32_t TBrowser_NumOfProgressingWindows(TBrowser* browser)
{
    int32_t count = 0;
    for (TBrowserWindow* w = browser ? browser->fWindows : nullptr; w; w = w->fBrowserNext)
        count += w->fDocumentProgress > 0 ? 1 : 0;
    return count;
}

// ---- Frames --------------------------------------------------------------------------

int32_t TBrowser_WindowSelectPane(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane)
{
    if (!window || !TBrowserWindow_SelectPane(window, pane))
        return 0;
    if (browser)
        TBrowser_WakeUpApplication(browser);
    return 1;
}

TBrowserPane* TBrowser_WindowSelectedPane(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    return window ? window->fSelectedPane : nullptr;
}

// ---- Focus ---------------------------------------------------------------------------

void TBrowser_FocusMoveInfo(TBrowser* browser, TBrowserPane* pane, TFocusMoveInfo* info, int32_t direction,
                            int32_t reserved)
{
    (void)browser;
    (void)direction;
    (void)reserved;
    TBrowserPane* focused = pane ? TBrowserWindow_FocusedPane(pane->fWindow) : nullptr;
    if (!focused)
        focused = pane;
    // In pointer mode the target under the pointer holds the focus.
    const TPageFocusState* state = TPageDepot_KeptFocusState(focused);
    info->fTarget = !state ? nullptr : TBrowserPane_IsPointerMode(focused) ? state->fPointer : state->fFocused;
    info->fPane = focused;
    // The page is as tall as it was laid out (0 until then).
    info->fPageHeight = focused ? focused->fScrollExtentY : 0;
}

// ---- Replies ---------------------------------------------------------------------------

namespace {

// A frame shown alone whose page sends a frame outside it to a page (its
// link, form or script) gives the window back to the frameset: the page
// asked for would otherwise arrive where the user cannot see it.
void ShowFramesetForFrameSentOn(TBrowserPane* pane, const TBrowserPane* requester)
{
    TBrowserWindow* window = pane->fWindow;
    TBrowserPane* selected = window ? window->fSelectedPane : nullptr;
    if (selected && requester && TBrowserPane_IsInside(requester, selected) && !TBrowserPane_IsInside(pane, selected) &&
        !TBrowserPane_IsInside(selected, pane))
        (void)TBrowser_WindowSelectPane(TBrowserPane_Browser(pane), window, nullptr);
}

// The load the host allowed or refused. Whatever came of it, the frameset
// hears that a frame's load that took nothing is over.
int32_t AnswerLoad(TBrowserCommand* command, const TBrowserReply& reply)
{
    TBrowserPane* pane = command->fPane;
    if (!pane)
        return 1;
    int32_t result = 1;
    tova_bool taken = tova_false;
    TContentRequest* request = &command->u.fLoad.fRequest;
    const tova_bool carried = command->u.fLoad.fCarried;
    // A page's new document is a step of the window's history once it
    // arrives: the page it replaces hears of it before the request starts
    // (a move within the page changes what the page shows). A load that
    // takes nothing leaves the entry's marks as they were.
    TBrowserHistory* history = &pane->fWindow->fHistory;
    const tova_pix left = history->fCurrentEntry;
    uint32_t leftMarks = 0;
    if (THistoryEntryPin record{history, left})
        leftMarks = record->fNodeFlags;
    const bool answered = reply.fAnswer != 0 && carried;
    const bool ownStep = answered && !(TContentRequest_By(request) & (TOVA_CONTENT_BY_HISTORY | TOVA_CONTENT_BY_MULTICONTENT_ROOT));
    const bool root = pane == &pane->fWindow->fRootPane;
    const bool pageStep = ownStep && command->fRequester && root;
    if (pageStep)
        TBrowserHistory_PanePreLoad(&pane->fWindow->fHistory, pane, request);
    // A form a frame sends is a step of the frameset page too: back shows
    // the frame as it was before the form went. The window's own locations
    // (and a frame's) were marked steps when they were asked for.
    const bool frameStep = ownStep && command->fRequester && !root && (request->fFlag & TOVA_CONTENT_FLAG_FORM);
    if (frameStep)
        (void)TBrowserHistory_RecordCurrent(&pane->fWindow->fHistory);
    const bool step = pageStep || frameStep || (answered && command->u.fLoad.fHistoryStep);
    const TContent* before = pane->fNextContent;
    const bool sameDocument = (request->fFlag & kRequest_SameDocumentAsked) != 0;
    const int32_t started = answered ? TBrowserPane_StartRequest(pane, request, &command->fOrigin,
                                                                 command->u.fLoad.fHistoryEntry, &taken)
                                     : TOVA_E_INVAL;
    if (started == TOVA_E_NOMEM)
        result = 0;
    const bool made = started == TOVA_E_OK && taken;
    if (made)
        ShowFramesetForFrameSentOn(pane, command->fRequester);
    if (made && step) {
        if (root)
            (void)iTBrowserHistory_SetAskedURL(&pane->fWindow->fHistory, request);
        if (pane->fNextContent && !(sameDocument && pane->fNextContent == before))
            pane->fHistoryStepContent = pane->fNextContent;
        else if (!root)
            // The frame moved within its document: that move is its page's arrival.
            (void)TBrowserWindow_AddFrameStep(pane->fWindow, pane);
    }
    if (!made && pageStep && left && left == history->fCurrentEntry)
        if (THistoryEntryPin record{history, left})
            record->fNodeFlags = leftMarks;
    // A history load that was turned down or went nowhere is through with its entry.
    const tova_pix target = command->u.fLoad.fHistoryEntry;
    if (!taken && target && history->fPendingEntry == target)
        history->fPendingEntry = tova_pix_nil;
    if (!taken)
        TBrowserPane_NotifyFrameDone(pane);
    // The page asked of the window will not come (refused, or no channel
    // serves its URL): the window is still on the page it shows.
    if (!taken && root)
        iTBrowserHistory_ForgetAskedURLOf(history, request);
    // The maker's count of the window's document progress is taken down in every case.
    TBrowserWindow_CountDocumentProgress(pane->fWindow, -1, pane, nullptr, 0);
    return result;
}

// The host let a cookie in: into the jar that asked (the browser's own when
// the command names none).
int32_t AnswerCookie(TBrowser* browser, const TBrowserCommand* command, const TBrowserReply& reply)
{
    const TString text = command->u.fNotice.fTexts[0];
    if (reply.fAnswer == 0 || !command->fURL || !text)
        return 1;
    auto* jar = static_cast<THTTPCookieStore*>(command->u.fNotice.fRecord);
    if (!jar && browser->fHTTPChannel)
        jar = &browser->fHTTPChannel->fStreamClass.fCookieStore;
    if (!jar)
        return 1;
    const TURLStringText url(command->fURL);
    const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(text));
    const int32_t stored = THTTPCookieStore_SetCookie(jar, url.Text(), url.Length(), bytes, TString_Length(text));
    tova_std_vhandle_unlock(text);
    return stored == TOVA_E_NOMEM ? 0 : 1;
}

// The host's word on whether the pane's scripts may run; a later word
// replaces an earlier one, so the depot never reads both.
void AnswerScriptPermission(const TBrowserCommand* command, const TBrowserReply& reply)
{
    TPageDepot* depot = command->fPane ? TBrowserPane_PageDepot(command->fPane) : nullptr;
    if (!depot)
        return;
    const uint32_t word = reply.fAnswer != 0 ? TOVA_DEPOT_SCRIPTS_ALLOWED : TOVA_DEPOT_SCRIPTS_REFUSED;
    depot->fScriptPermission =
        (depot->fScriptPermission & ~uint32_t(TOVA_DEPOT_SCRIPTS_ALLOWED | TOVA_DEPOT_SCRIPTS_REFUSED)) | word;
}

// The host let the window close: its pages' unload handlers run first, and
// the close-now command follows when they are through (at once when there are none).
int32_t AnswerCloseWindow(TBrowser* browser, const TBrowserCommand* command, const TBrowserReply& reply)
{
    TBrowserWindow* window = command->fWindow;
    if (reply.fAnswer == 0 || !window)
        return 1;
    const TPageUnloadEvent closing{TOVA_PAGEEVENT_UNLOAD_BY_CLOSEWINDOW, window, command->u.fCloseWindow.fValue,
                                   nullptr, nullptr, 0};
    if (TBrowserPane_FireUnload(&window->fRootPane, &closing) != 0)
        return 1;
    return TBrowser_PostCloseNow(browser, window);
}

}  // namespace

int32_t TBrowser_ReplyToCommand(TBrowser* browser, TBrowserCommand* command, const TBrowserAnswer* answer)
{
    if (!browser || !command || TBrowserCommand_IsTidied(command))
        return 0;
    browser->fLastReplyCode = command->fType;
    browser->fLastAnswer = answer ? *answer : TBrowserAnswer{};
    // A late answer to a command whose requester went away does nothing.
    if (command->fFlags & kBrowserCommand_Cancelled) {
        TBrowserCommand_Tidy(command);
        return 1;
    }
    const TBrowserAnswer reply = browser->fLastAnswer;
    int32_t result = 1;
    switch (command->fType) {
    case TOVA_BROWSER_CMD_LOAD:
        result = AnswerLoad(command, reply);
        break;
    case TOVA_BROWSER_CMD_INCLUSION:
        result = TBrowser_AnswerInclusionRequest(browser, command, &reply);
        break;
    case TOVA_BROWSER_CMD_HISTORYMOVE:
        result = TBrowser_AnswerHistoryMove(browser, command, &reply);
        break;
    case TOVA_BROWSER_CMD_ALERT:
    case TOVA_BROWSER_CMD_CONFIRM:
    case TOVA_BROWSER_CMD_PROMPT:
    case TOVA_BROWSER_CMD_XMLHTTPREQUEST:
        result = TBrowser_AnswerScriptCommand(browser, command, &reply);
        break;
    case TOVA_BROWSER_CMD_CONNECTDIALOG:
    case TOVA_BROWSER_CMD_REDIRECTDIALOG:
    case TOVA_BROWSER_CMD_POSTDIALOG:
    case TOVA_BROWSER_CMD_AUTHDIALOG:
        result = TBrowser_AnswerChannelDialog(browser, command, &reply);
        break;
    case TOVA_BROWSER_CMD_SERVERCERTDIALOG:
    case TOVA_BROWSER_CMD_CLIENTCERTDIALOG:
        TBrowser_AnswerSecureDialog(command, &reply);
        break;
    case TOVA_BROWSER_CMD_RENOVATE: {
        const TBrowserRenovateParam param{command->u.fRenovate.fWords[0], command->u.fRenovate.fWords[1],
                                          {command->u.fRenovate.fWords[2], command->u.fRenovate.fWords[3]}};
        TBrowserPane_Renovate(command->fPane, &param);
        break;
    }
    case TOVA_BROWSER_CMD_OPENWINDOW:
        result = TBrowser_AnswerOpenWindow(browser, command, &reply);
        break;
    case TOVA_BROWSER_CMD_COOKIEDIALOG:
        result = AnswerCookie(browser, command, reply);
        break;
    case TOVA_BROWSER_CMD_SCRIPTDIALOG:
        AnswerScriptPermission(command, reply);
        break;
    case TOVA_BROWSER_CMD_PLUGINREQUEST:
        result = TBrowser_AnswerPluginRequest(browser, command, &reply);
        break;
    case TOVA_BROWSER_CMD_CLOSEWINDOW:
        result = AnswerCloseWindow(browser, command, reply);
        break;
    case TOVA_BROWSER_CMD_VIRUSDETECTED:
        TBrowser_AnswerVirusDetected(command, &reply);
        break;
    case TOVA_BROWSER_CMD_HELPERPROGRESS:
    case TOVA_BROWSER_CMD_STREAMSTATE:
    case TOVA_BROWSER_CMD_SECURESTATE:
    case TOVA_BROWSER_CMD_PROGRESSINFO:
    case TOVA_BROWSER_CMD_SETLOCATION:
    case 35:
    case 37:
    case 38:
    default:
        if ((command->fFlags & (kBrowserCommand_User | kBrowserCommand_UserReply)) && command->u.fUser.fReply) {
            TBrowserReply copy = reply;
            result = command->u.fUser.fReply(browser, command, &copy);
        }
        break;
    }
    TBrowserCommand_Tidy(command);
    TBrowser_WakeUpApplication(browser);
    return result;
}

// ---- Timers ----------------------------------------------------------------------------

tova_bool TBrowserTimerImpl_Initialize(TBrowserTimerImpl* timer, TBrowserSetTimerProc set,
                                       TBrowserKillTimerProc kill, void* data)
{
    if (!set || !kill)
        return tova_false;
    timer->fSet = set;
    timer->fKill = kill;
    timer->fData = data;
    return tova_true;
}

void TBrowserTimerImpl_Finalize(TBrowserTimerImpl* timer)
{
    (void)timer;
}

// ---- The browser ---------------------------------------------------------------------

namespace {

constexpr char kExpiredPage[] = "<html><body>Content is expired.</body></html>";

// A memory shortage: the memory cache gives an entry back when the
// preference lets it (never while an image is drawn in its middle setting),
// else the pages' pictures out of view give back their decoded frames, and
// the allocation is tried again; else the host is told, from the queue's
// reserves. The reserve's worth goes back only through the
// window-clearing path.
constexpr int32_t kPref_MemoryCachePurge = 18;
constexpr int32_t kPref_KeepDecodedImages = 136;

// The pictures of every started page give back the decoded frames of those
// not shown; true when one did.
bool ReleasePageImages(TBrowser* browser)
{
    bool released = false;
    for (TBrowserWindow* w = browser->fWindows; w && !released; w = w->fBrowserNext) {
        TBrowserPane_EachDown(&w->fRootPane, [&](TBrowserPane* pane) {
            TPageDepot* depot = TBrowserPane_PageDepot(pane);
            if (!released && depot && (depot->fFlag & TOVA_DEPOT_STARTED) && depot->fPane == pane)
                released = TPageDepot_ReleaseImages(depot, nullptr, tova_false) != 0;
        });
    }
    return released;
}

tova_bool MemoryShortage(void* argument, int32_t requested)
{
    auto* browser = static_cast<TBrowser*>(argument);
    const int32_t purge = browser->fPrefs[kPref_MemoryCachePurge];
    if (browser->fHTTPChannel && (purge == 2 || (purge == 1 && browser->fImageUseGuard != 1)) &&
        THTTPL1Cache_PurgeOne(&browser->fHTTPChannel->fCache.fL1))
        return tova_true;
    // The guard is held while a picture is decoded or drawn: its frames stay.
    if (browser->fPrefs[kPref_KeepDecodedImages] == 0 && browser->fImageUseGuard != 1 && ReleasePageImages(browser))
        return tova_true;
    (void)TBrowser_PostErrorNotice(browser, 0, nullptr, browser->fImageUseGuard == 1 ? 1 : 0, 0, requested);
    return tova_false;
}

}  // namespace

// How far creation came: each step's number once it is made, so that the
// teardown undoes exactly what exists.
enum : int32_t {
    kBuilt_Items = 1,
    kBuilt_MIME,
    kBuilt_Schemes,
    kBuilt_SSL,
    kBuilt_Content,
    kBuilt_Channels,
    kBuilt_Pages,
    kBuilt_Queue,
    kBuilt_Reserve,
    kBuilt_NewHandler,
};

namespace {

// A page's meta Set-Cookie, into the store the browser's http requests read.
int32_t MetaSetCookie(void* store, const char* url, int32_t url_length, const char* text, int32_t length)
{
    const int32_t answer =
        HTTPStream_SetCookieSS(static_cast<HTTPStreamClass*>(store), url, url_length, text, length);
    return answer == TOVA_E_NOMEM ? TOVA_E_NOMEM : 0;
}

// A connection of the pool is ready, or one of its entries may go on
// without a socket event (a connection freed, a pipelined turn passed): the
// browser's loop runs its next step at once instead of sleeping on.
int32_t StreamWakeUp(void* browser)
{
    TBrowser_WakeUpHost(static_cast<TBrowser*>(browser));
    return 0;
}

// The HTTP channel class of the browser's pages, in its own block.
bool NewHTTPChannel(TBrowser* browser)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPCHANNEL);
    auto* http = static_cast<THTTPChannelClass*>(tova_std_memory_zeroalloc(int32_t(sizeof(THTTPChannelClass))));
    if (!http)
        return false;
    if (!HTTPChannel_Initialize(http, &browser->fMIMEInfo, &browser->fURLSchemeInfo)) {
        tova_std_memory_free(http);
        return false;
    }
    http->fContentClass = &browser->fContentClass;
    http->fStreamClass.fPool.fSSLClass = &browser->fSSL;
    // Installed always; the class flags say whether the channel asks them.
    HTTPChannel_SetRedirectDialogProc(http, TBrowser_RedirectDialogProc, browser);
    HTTPChannel_SetAuthDialogProc(http, TBrowser_AuthDialogProc, browser);
    HTTPChannel_SetCloseHook(http, TBrowser_ChannelCloseHook, browser);
    HTTPStream_SetNotifyStateProc(&http->fStreamClass, TBrowser_StreamStateHook, browser);
    HTTPStream_SetStreamEndProc(&http->fStreamClass, TBrowser_StreamEndHook, browser);
    (void)HTTPStream_SetWakeUpCallback(&http->fStreamClass, StreamWakeUp, browser);
    browser->fHTTPChannel = http;
    browser->fMetaCookieProc = MetaSetCookie;
    browser->fMetaCookieStore = &http->fStreamClass;
    return true;
}

void DeleteHTTPChannel(TBrowser* browser)
{
    if (!browser->fHTTPChannel)
        return;
    browser->fMetaCookieProc = nullptr;
    browser->fMetaCookieStore = nullptr;
    HTTPChannel_Finalize(browser->fHTTPChannel);
    tova_std_memory_free(browser->fHTTPChannel);
    browser->fHTTPChannel = nullptr;
}

void Teardown(TBrowser* browser)
{
    const int32_t built = browser->fBuilt;
    if (built >= kBuilt_NewHandler)
        (void)tova_std_memory_clear_new_handler(MemoryShortage, browser);
    if (browser->fReserveBlock)
        tova_std_handle_free(browser->fReserveBlock);
    browser->fReserveBlock = tova_handle_nil;
    if (browser->fExpiredPage)
        (void)TFixedString_Delete(browser->fExpiredPage);
    browser->fExpiredPage = tova_handle_nil;
    (void)TBrowser_SetHomePageURL(browser, nullptr, 0);
    TBrowser_FinalizeMIMEHandlerTable(browser);
    THelperApp_Finalize(&browser->fHelperApp);
    TBrowser_HelperAppForgetCommands(browser);
    while (browser->fWindows)
        TBrowser_WindowDelete(browser, browser->fWindows);
    BrowserWindowClass_Finalize(&browser->fBrowserWindowClass);
    ViewerWindowClass_Finalize(&browser->fViewerWindowClass);
    BrowserVisitClass_Finalize(&browser->fVisitClass);
    BrowserHistoryClass_Finalize(&browser->fHistoryClass);
    if (built >= kBuilt_Queue)
        TBrowserCommandQueue_Finalize(&browser->fCommandQueue);
    // The panes went with their windows, and with them the contexts that
    // the engine's objects served.
    (void)TPageScriptEngineClass_Reset(&browser->fScriptEngineClass);
    TPageDepotClass_UnregisterEngine(TBrowser_PageDepotClass(browser));
    TPageScriptEngineClass_Finalize(&browser->fScriptEngineClass);
    TNSPlugin_Finalize(&browser->fPlugins);
    TBrowser_FinalizePageClasses(browser);
    TBrowser_ReleaseDisplayFonts(browser);
    TBrowser_SetAWSInterfaceX(browser, 0, static_cast<void* const*>(nullptr));
    if (built >= kBuilt_Channels) {
        MIMEMPContentClass_Finalize(&browser->fMIMEMPContentClass);
        PageSaveMultiContentClass_Finalize(&browser->fPageSaveContentClass);
        ViewerContentClass_Finalize(&browser->fViewerContentClass);
        AboutChannel_Finalize(&browser->fAboutChannel);
        FilepChannel_Finalize(&browser->fFileChannel);
        DeleteHTTPChannel(browser);
        TBrowser_RemoveListenerProcs();
    }
    if (built >= kBuilt_Content)
        TContentClass_Finalize(&browser->fContentClass);
    if (built >= kBuilt_SSL)
        SSL_Finalize(&browser->fSSL);
    TCertList_Clear(&browser->fCertDB);
    if (built >= kBuilt_Schemes)
        URLSchemeInfo_Finalize(&browser->fURLSchemeInfo);
    if (built >= kBuilt_MIME)
        MIMEInfo_Finalize(&browser->fMIMEInfo);
    if (built >= kBuilt_Items)
        TBrowser_FinalizeItems(browser);
    TBrowser_ReleasePrefValues(browser);
    browser->fBuilt = 0;
    browser->fInitialized = 0;
}

// Creation stops at the first failing step; what it made is taken down
// again, so a failed start leaves no memory and no new-handler behind that
// would name a record about to go.
tova_bool Fail(TBrowser* browser)
{
    Teardown(browser);
    return tova_false;
}

}  // namespace

tova_bool TBrowser_StandardInitialize(TBrowser* browser)
{
    std::memset(static_cast<void*>(browser), 0, sizeof(*browser));
    TBrowserPaneClass_Initialize(&browser->fPaneClass, browser, browser->fPanePool, nullptr, nullptr, nullptr, nullptr);
    BrowserVisitClass_Initialize(&browser->fVisitClass);
    BrowserHistoryClass_Initialize(&browser->fHistoryClass);
    (void)BrowserWindowClass_Initialize(&browser->fBrowserWindowClass, int32_t(sizeof(TBrowserWindow)),
                                        &browser->fHistoryClass, &browser->fVisitClass);
    (void)ViewerWindowClass_Initialize(&browser->fViewerWindowClass, &browser->fPaneClass, &browser->fHistoryClass,
                                       nullptr);
    if (!TBrowser_InitItems(browser))
        return Fail(browser);
    browser->fBuilt = kBuilt_Items;
    browser->fLanguageSet = 1;
    browser->fMarqueeSpeedFast = TOVA_MARQUEE_SPEED_FAST;
    browser->fMarqueeSpeedNormal = TOVA_MARQUEE_SPEED_NORMAL;
    browser->fMarqueeSpeedSlow = TOVA_MARQUEE_SPEED_SLOW;
    if (!MIMEInfo_Initialize(&browser->fMIMEInfo, TBrowser_ItemTree(browser)))
        return Fail(browser);
    browser->fBuilt = kBuilt_MIME;
    if (!URLSchemeInfo_Initialize(&browser->fURLSchemeInfo, nullptr))
        return Fail(browser);
    browser->fBuilt = kBuilt_Schemes;
    TCertList_Initialize(&browser->fCertDB);
    // The secure connections verify against the system's trust store and
    // the roots the glue registers.
    if (!SSL_Initialize(&browser->fSSL, tovaGetTickCountPeer()))
        return Fail(browser);
    browser->fBuilt = kBuilt_SSL;
    if (!TContentClass_Initialize(&browser->fContentClass, nullptr, browser, &browser->fMIMEInfo,
                                  &browser->fURLSchemeInfo))
        return Fail(browser);
    browser->fBuilt = kBuilt_Content;
    if (!NewHTTPChannel(browser))
        return Fail(browser);
    if (!FilepChannel_Initialize(&browser->fFileChannel, &browser->fMIMEInfo, &browser->fURLSchemeInfo)) {
        DeleteHTTPChannel(browser);
        return Fail(browser);
    }
    if (!AboutChannel_Initialize(&browser->fAboutChannel, &browser->fMIMEInfo, &browser->fURLSchemeInfo)) {
        FilepChannel_Finalize(&browser->fFileChannel);
        DeleteHTTPChannel(browser);
        return Fail(browser);
    }
    MultiContentChannelClass_Initialize(&browser->fMultiContentChannel, &browser->fMIMEInfo, &browser->fURLSchemeInfo);
    MIMEMPContentClass_Initialize(&browser->fMIMEMPContentClass, &browser->fContentClass, TBrowser_ItemTree(browser),
                                  &browser->fMultiContentChannel);
    TBrowser_InstallListenerProcs();
    browser->fBuilt = kBuilt_Channels;
    TPageSaveProcs_Initialize(&browser->fPageSaveProcs, TBrowser_ItemTree(browser), &browser->fURLSchemeInfo,
                              &browser->fMIMEInfo);
    PageSaveMultiContentClass_Initialize(&browser->fPageSaveContentClass, &browser->fContentClass,
                                         TBrowser_ItemTree(browser), &browser->fMultiContentChannel);
    // The infos its saved pages read by data id keep their aliases in the browser's tree.
    browser->fPageSaveContentClass.fProcs = &browser->fPageSaveProcs;
    ViewerContentClass_Initialize(&browser->fViewerContentClass, &browser->fContentClass, TBrowser_ItemTree(browser),
                                  &browser->fMultiContentChannel);
    if (!TBrowser_InitPageClasses(browser))
        return Fail(browser);
    browser->fBuilt = kBuilt_Pages;
    (void)TNSPlugin_Initialize(&browser->fPlugins, browser);
    if (!THelperApp_Initialize(&browser->fHelperApp, browser) || !TBrowser_InitMIMEHandlerTable(browser))
        return Fail(browser);
    TPageDepot_InitScriptHost(&browser->fScriptHost, browser);
    TPageScriptEngineClass_Install(&browser->fScriptEngineClass, browser);
    if (!browser->fItemReleaseListeners)
        browser->fItemReleaseListeners = &browser->fScriptEngineClass.fItemRelease;
    (void)TPageDepotClass_RegisterEngine(TBrowser_PageDepotClass(browser), &browser->fScriptEngineClass,
                                         &browser->fPlugins);
    if (browser->fPageClasses)
        browser->fPageClasses->fPageMaker.fBindProc = TDOMBindClass_BindElement;
    browser->fInitialized = 1;
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        browser->fExpiredPage = FixedString_NewCS(kExpiredPage);
    }
    if (!browser->fExpiredPage || !TBrowserCommandQueue_Initialize(&browser->fCommandQueue, browser))
        return Fail(browser);
    browser->fBuilt = kBuilt_Queue;
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        browser->fReserveBlock = tova_std_handle_alloc(kReserveBlockSize);
    }
    if (!browser->fReserveBlock)
        return Fail(browser);
    browser->fBuilt = kBuilt_Reserve;
    TBrowser_ApplyDefaultPrefs(browser);
    if (!tova_std_memory_set_new_handler(MemoryShortage, browser))
        return Fail(browser);
    browser->fBuilt = kBuilt_NewHandler;
    return tova_true;
}

void TBrowser_StandardFinalize(TBrowser* browser) { Teardown(browser); }

TBrowserChannel* TBrowser_HTTPChannel(TBrowser* browser)
{
    return browser && browser->fHTTPChannel ? &browser->fHTTPChannel->fBase : nullptr;
}

TBrowserChannel* TBrowser_AboutChannel(TBrowser* browser) { return browser ? &browser->fAboutChannel.fBase : nullptr; }

TBrowserChannel* TBrowser_SecondChannel(TBrowser* browser)
{
    return browser ? &browser->fFileChannel.fBase : nullptr;
}

int32_t TBrowser_RegisterChannel(TBrowser* browser, int32_t id, TBrowserChannel* channel)
{
    if (!browser || id == -1 || !channel)
        return 0;
    return TContentClass_RegisterChannel(&browser->fContentClass, id, channel) ? 1 : 0;
}

void TBrowser_UnregisterChannel(TBrowser* browser, int32_t id)
{
    if (browser)
        TContentClass_UnregisterChannel(&browser->fContentClass, id);
}

void TBrowser_SetContentSizeLimit(TBrowser* browser, int32_t mime, int32_t limit)
{
    if (browser)
        (void)TContentClass_SetSizeLimit(&browser->fContentClass, mime, limit);
}

void TBrowser_SetContentStoreLimit(TBrowser* browser, int32_t bytes)
{
    if (browser)
        TContentClass_SetStoreLimit(&browser->fContentClass, bytes);
}

int32_t TBrowser_SetImageUseGuard(TBrowser* browser, int32_t value)
{
    if (!browser)
        return 0;
    const int32_t previous = browser->fImageUseGuard;
    browser->fImageUseGuard = value;
    return previous;
}


void TBrowser_SocketReady(TBrowser* browser, int32_t socket)
{
    if (!browser || !browser->fHTTPChannel)
        return;
    HTTPStreamClass* streams = &browser->fHTTPChannel->fStreamClass;
    if (THTTPStreamPool_OwnsSocket(&streams->fPool, socket))
        (void)HTTPStream_WakeUpByTCP(streams, socket);
}

TSSLClass* TBrowser_SSLClass(TBrowser* browser)
{
    return &browser->fSSL;
}

void TBrowser_SetCharFallbackProc(TBrowser* browser, TBrowserCharFallbackProc proc)
{
    browser->fCharFallback = proc;
}

void TBrowser_SetNewWindowProc(TBrowser* browser, TBrowserNewWindowProc proc, void* data)
{
    browser->fNewWindowProc = proc;
    browser->fNewWindowData = data;
}

tova_bool TBrowser_ExtSSL_StandardInitialize(TBrowser* browser, TSSLClass* ssl)
{
    if (!TBrowser_StandardInitialize(browser))
        return tova_false;
    if (ssl && browser->fHTTPChannel) {
        HTTPStreamClass* streams = &browser->fHTTPChannel->fStreamClass;
        streams->fPool.fSSLClass = ssl;
        // Ended secure connections of the given class, too, reach the pool's end procedure.
        HTTPStream_SetStreamEndProc(streams, TBrowser_StreamEndHook, browser);
    }
    return tova_true;
}

void TBrowser_ExtSSL_StandardFinalize(TBrowser* browser)
{
    // The given class outlives the browser: it must not call back into it.
    TSSLClass* ssl = browser && browser->fHTTPChannel ? browser->fHTTPChannel->fStreamClass.fPool.fSSLClass : nullptr;
    if (ssl && ssl != &browser->fSSL) {
        SSL_SetServerCertConfirmProc(ssl, nullptr, nullptr);
        SSL_SetClientCertSelectProc(ssl, nullptr, nullptr);
        SSL_SetPrivateKeyEncryptProc(ssl, nullptr, nullptr);
        SSL_SetNotifyProc(ssl, nullptr, nullptr);
    }
    TBrowser_StandardFinalize(browser);
}

int32_t TBrowser_RegisterTCPInterface(TBrowser* browser, const THTTPTCPStreamClass* procs)
{
    return browser && browser->fHTTPChannel ? HTTPStream_RegisterTCPInterface(&browser->fHTTPChannel->fStreamClass, procs)
                                            : 0;
}

int32_t TBrowser_RegisterSSLInterface(TBrowser* browser, const THTTPTCPStreamClass* procs)
{
    return browser && browser->fHTTPChannel ? HTTPStream_RegisterSSLInterface(&browser->fHTTPChannel->fStreamClass, procs)
                                            : 0;
}

int32_t TBrowser_SP_Initialize() { return 1; }
void TBrowser_SP_Finalize() {}

void TBrowser_SetNativePixelMapType(TBrowser* browser, int32_t kind, int32_t type)
{
    if (!browser)
        return;
    // The two 32-bit types are kept for the page classes made later; the
    // image module takes any type its decoders write.
    if (kind == TOVA_WWWPIXMAP_RGB32 || kind == TOVA_WWWPIXMAP_ARGB32)
        browser->fPixelMapTypes[kind] = type;
    // The page images are converted by the depot class's image module: without
    // its entry they keep the module's 16-bit defaults, which a display of
    // another depth cannot show.
    if (TPageDepotClass* depots = TBrowser_PageDepotClass(browser))
        WWWImage_SetNativePixelMapType(&depots->fImageModule, kind, type);
}


int32_t TBrowser_OpenCertDB(TBrowser* browser, TCertList** list)
{
    if (!list)
        return -1;
    *list = &browser->fCertDB;
    return 0;
}

void TBrowser_CloseCertDB(TBrowser* browser, TCertList* list)
{
    (void)browser;
    (void)list;
}

int32_t TBrowser_Progress(TBrowser* browser)
{
    int32_t busy = 0;
    for (TBrowserWindow* w = browser->fWindows; w; w = w->fBrowserNext) {
        if (TBrowser_WindowProgress(browser, w) != 2147483647)
            busy = 1;
    }
    return busy || TBrowser_CommandNum(browser) > 0 ? 1 : 0;
}

