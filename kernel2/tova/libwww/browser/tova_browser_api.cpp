/*
 * Gives the host its calls into the browser: opening, loading, aborting and closing windows,
 * sending input, moving focus, and changing settings, selection, images, forms and history. A
 * typical call checks its window or pane, acts on that pane, on the window's root pane or on the
 * panes found by a walk down from the root, and ends by returning what TBrowser_CallWakeUp gives.
 * Input is first turned into a TAWSEvent by small builders, then goes through ToPage, ToInput or
 * ToPlugin to one pane's page layout, or through the window's focus dispatch when no pane is
 * named. Display switches change the window's shared settings and then have its panes apply them.
 * Strings made here for the host are new ones that the host must release.
 */
#include "tova/libwww/browser/tova_browser_api.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_charset_transcode.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_inet_header.h"
#include "tova/libtova/util/tova_mimeinfo.h"
#include "tova/libtova/util/tova_www_neighbours.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_main.h"
#include "tova/libwww/browser/tova_browser_neighbours.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_selection.h"
#include "tova/libwww/browser/tova_page_depot_focus.h"

#include <initializer_list>

namespace tova2 {

namespace {

constexpr uint32_t kStopEverything = 0xE0000;  // loading, scripts and plug-ins
// The two reload sets differ in one bit, 0x400: 0x80C00 is 0x80800 | 0x400. TBrowser_WindowReload
// takes this one for a nonzero mode.
constexpr uint32_t kReloadValidate = 0x80800;
constexpr uint32_t kReloadFull = 0x80C00;
// Tested in the flags that came with a content; a pane whose content carries it is passed over by
// TBrowser_WindowReload.
constexpr uint32_t kContentUnreloadable = 0x400000;
// Marks a root pane whose page TBrowser_WindowClear has replaced with an empty one.
constexpr uint32_t kPaneCleared = 0x800;

// Null stands both for no window and for a window without a root pane. A caller that gets a pane
// back may therefore use the window without testing it again.
TBrowserPane* RootOf(TBrowserWindow* window) { return window ? window->fRootPane : nullptr; }

// The settings reach the panes as their next layout reads them.
int32_t SettingsChanged(TBrowser* browser, TBrowserWindow* window)
{
    (void)TPaneWalk_FindDown(window->fRootPane, [](TBrowserPane* pane) {
        // The predicate returns false for every pane, so the walk never stops early at a match and
        // its result can be dropped.
        TBrowserPane_ApplySettings(pane);
        TBrowserPane_Resize(pane);
        return false;
    });
    return TBrowser_CallWakeUp(browser);
}

// A flag of a settings word set when `set` holds, else cleared.
int32_t SwitchFlag(TBrowser* browser, TBrowserWindow* window, tova_bool word_b, uint32_t flag, tova_bool set)
{
    // The root pane is tested before the flag is touched, because SettingsChanged walks from it
    // unchecked. A return of 0 here means the settings are as they were.
    if (!window || !window->fRootPane)
        return 0;
    uint32_t& word = word_b ? window->fSettings.fFlagB : window->fSettings.fFlagA;
    // Only the bits of flag change. With a word of 0x5 and a flag of 0x4, setting leaves 0x5 and
    // clearing gives 0x1.
    word = set ? word | flag : word & ~flag;
    return SettingsChanged(browser, window);
}

}  // namespace

// ---- Window life cycle -------------------------------------------------------------------

TBrowserWindow* TBrowser_WindowNewWithInherit(TBrowser* browser, void* a, TDisplayHandle b, TDisplayHandle c,
                                              TBrowserWindow* inherit)
{
    // The window classes must be ready first, since the new window is built on the class record
    // stored in the browser.
    if (!browser || !a || !b || !c || !browser->fWindowClassesReady)
        return nullptr;
    TBrowserWindow* window = TBrowserWindow_New(&browser->fWindowClass, browser, a, b, c, inherit, 0);
    if (window) {
        // The new window goes to the head of the ring's list, so fFirst is the one opened last. A
        // window that could not be made is never linked.
        window->fNext = browser->fWindows.fFirst;
        browser->fWindows.fFirst = window;
    }
    return window;
}

TBrowserWindow* TBrowser_WindowNew(TBrowser* browser, void* a, TDisplayHandle b, TDisplayHandle c)
{
    return TBrowser_WindowNewWithInherit(browser, a, b, c, nullptr);
}

void TBrowser_WindowDelete(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    if (!window)
        return;
    // Activity in the panes is stopped while the window and its pane tree still exist; after the
    // delete below there would be nothing left to stop it through.
    if (window->fRootPane)
        TBrowserPane_StopAll(window->fRootPane, kStopEverything);
    TBrowserWindow_Delete(window);
}

// Does not delete the window itself: it posts a close request that carries the value, and returns
// whether posting worked.
tova_bool TBrowser_WindowDeleteWithEvent(TBrowser* browser, TBrowserWindow* window, int32_t value)
{
    TOVA_ASSERT_MSG(window && window->fAWSWindow, "in_window && in_window->fAWSWindow");
    // Repeats the asserted condition, so that a bad window still gets a plain 0 where the
    // assertion does not stop the program.
    if (!window || !window->fAWSWindow)
        return 0;
    return TBrowser_PostCloseWindow(browser, window, 0, value, nullptr, nullptr);
}

int32_t TBrowser_WindowResize(TBrowser* browser, TBrowserWindow* window)
{
    TBrowserPane* root = RootOf(window);
    if (!root)
        return 0;
    TBrowserPane_Resize(root);
    return TBrowser_CallWakeUp(browser);
}

tova_bool TBrowser_WindowClear(TBrowser* browser, TBrowserWindow* window)
{
    TBrowserPane* root = RootOf(window);
    // A refused reserve ends the call before the history or the page has been touched.
    if (!root || !TBrowser_ReleaseReserve(browser))
        return 0;
    TContent* content = root->fContent;
    // The empty page is shown under the URL of the present document, so a root pane without
    // content, or with content that has no URL, cannot be cleared.
    if (!content || !TContent_URL(content))
        return 0;
    (void)TBrowserHistory_UpdateCurrent(&window->fHistory);
    // The history's current entry is updated just before this, while the pane still holds the old
    // document; afterwards the document's state could no longer be taken from the pane.
    if (!TBrowserPane_ShowEmptyPage(root, TContent_URL(content), TContent_By(content)))
        return 0;
    root->fPaneFlag |= kPaneCleared;
    // Runs the window's progress in place until it returns something other than 0. The call blocks
    // for that long, and progress must reach such a result for it to return.
    while (TBrowser_WindowProgress(browser, window) == 0) {
    }
    return 1;
}

void TBrowser_WindowSetProgressiveDisplayMode(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    (void)browser;
    if (!window)
        return;
    // The mode is kept twice: as the given value, and as a window flag of opposite sense. Both
    // must change together, or readers of one would disagree with readers of the other.
    window->fProgressiveDisplayMode = on;
    if (on)
        window->fWindowFlag &= ~TOVA_BRWIN_FLAG_NO_PROGRESSIVE;
    else
        window->fWindowFlag |= TOVA_BRWIN_FLAG_NO_PROGRESSIVE;
}

uint32_t TBrowser_WindowSetQueryRequestInclMask(TBrowser* browser, TBrowserWindow* window, uint32_t mask)
{
    (void)browser;
    // Unlike the display switches, the mask is stored without having the panes apply settings or
    // lay out again. The mask is returned even when there is no window to store it in.
    if (window)
        window->fSettings.fQueryMask = mask;
    return mask;
}

void TBrowser_DeleteAllWindows(TBrowser* browser)
{
    // Reads fFirst afresh on every round instead of keeping a next pointer across a delete.
    // Nothing here unlinks a window, so the loop ends only because deleting one takes it off its
    // ring. The viewer windows go after the ordinary ones.
    for (TBrowserWindowRing* ring : {&browser->fWindows, &browser->fViewerWindows})
        while (ring->fFirst)
            TBrowser_WindowDelete(browser, ring->fFirst);
}

// ---- Location and loading ----------------------------------------------------------------

int32_t TBrowser_MakeLocationRequest(TBrowser* browser, const char* url, int32_t length, int32_t charset,
                                     uint32_t flags, TContentRequest* out_request)
{
    // A charset of -1 asks for the default of the browser's language set.
    if (charset == -1)
        charset = CharSet_LangSetDefault(browser->fLangSet);
    const int32_t url_charset =
        CharSetInfo_GetLangSet(charset) == TOVA_I18N_LANGSET_UNIVERSAL ? int32_t(TOVA_CHARSET_UTF_8) : charset;
    *out_request = TContentRequest{};
    // A Unicode document's URL text comes as bytes of a C string and goes out
    // in UTF-8: it is read in the set it goes out in, not the document's own
    // (wide) one.
    TURLString location = tova_handle_nil;
    const int32_t made = URLString_MakeEscapedAbsoluteURL(tova_handle_nil, url, length, url_charset, url_charset,
                                                          &browser->fSchemes, &location);
    // A text that makes no URL with a scheme is no location to load.
    if (made == TOVA_E_INVAL)
        return TOVA_E_GENERIC;
    // Every failure other than an invalid URL is reported as lack of memory. Callers rely on the
    // split: TBrowser_WindowSetLocationX posts a notice for TOVA_E_GENERIC and stays quiet for
    // TOVA_E_NOMEM.
    if (made != TOVA_E_OK)
        return TOVA_E_NOMEM;
    const int32_t setup = TContentRequest_Setup(out_request, &browser->fContentHub, flags, TOVA_CONTENT_METHOD_GET,
                                                tova_handle_nil, location, url_charset, nullptr);
    // Released before the setup's result is looked at, so the success and failure paths both let
    // go of the local handle.
    TFixedString_Delete(location);
    if (setup != TOVA_E_OK) {
        // A failed request is cleared here, so a caller has to clear only after TOVA_E_OK.
        TContentRequest_Clear(out_request);
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

// Loads a location into the window's root pane. A bad location is reported to the host in two
// ways: as escaped text when no URL could be made from it, and as the request's own URL when the
// URL exists but its scheme has no id.
tova_bool TBrowser_WindowSetLocationX(TBrowser* browser, TBrowserWindow* window, const char* url,
                                      TBrowserPane* referrer, uint32_t flags, int32_t charset)
{
    TBrowserPane* root = RootOf(window);
    if (!root || !url)
        return 0;
    TContentRequest request;
    const int32_t length = tova_strlen(url);
    const int32_t made = TBrowser_MakeLocationRequest(browser, url, length, charset, flags, &request);
    if (made == TOVA_E_GENERIC) {
        // A text that names no scheme is a bad location: the notice names it escaped.
        if (charset == -1)
            charset = CharSet_LangSetDefault(browser->fLangSet);
        // The first pass, with no buffer, only measures; the second writes into a buffer one byte
        // larger than that measure and returns the length the string is made from.
        const int32_t room = tova_url_format_escape_ss(nullptr, url, length, charset);
        // If nothing is measured or the allocation fails, the name stays nil and the notice is
        // still posted, only without the text.
        char* escaped = room > 0 ? static_cast<char*>(tova_std_memory_alloc(room + 1)) : nullptr;
        const TFixedString named = escaped ? FixedString_NewSS(escaped, tova_url_format_escape_ss(escaped, url, length,
                                                                                                  charset))
                                           : tova_handle_nil;
        if (escaped)
            tova_std_memory_free(escaped);
        (void)TBrowser_PostLoadError(browser, 1, TOVA_BROWSER_ERR_BAD_LOCATION, window, nullptr, named, 0);
        if (named)
            TFixedString_Delete(named);
        return 0;
    }
    // Running out of memory ends the call with 0 and posts no notice from here.
    if (made != TOVA_E_OK)
        return 0;
    tova_bool result = 0;
    // The URL was well formed, but its scheme has no id in the browser, so there is nothing to
    // load it with.
    if (TContentRequest_SchemeId(&request) == -1)
        (void)TBrowser_PostLoadError(browser, 1, TOVA_BROWSER_ERR_BAD_LOCATION, window, nullptr, request.fURL, 0);
    else
        result = TBrowserPane_LoadRequest(root, referrer, &request);
    // Comes after both branches, because the notice reads request.fURL and the load reads the
    // whole request.
    TContentRequest_Clear(&request);
    return result;
}

// Reloads the documents of the window pane by pane, walking down from the root. The result is 1
// only if no attempted load failed; panes that are passed over do not count against it. An
// ordinary failure lets the walk go on, while lack of memory ends it.
tova_bool TBrowser_WindowReload(TBrowser* browser, TBrowserWindow* window, int32_t mode)
{
    (void)browser;
    TBrowserPane* root = RootOf(window);
    if (!root)
        return 0;
    tova_bool all = 1;
    tova_bool out_of_memory = 0;
    TPaneWalk walk;
    TBrowserPane* pane;
    int32_t direction;
    TPaneWalk_Begin(&walk, root, TOVA_DOWN);
    do {
        TPaneWalk_Step(&walk, &pane, &direction);
        // The walk passes a pane again on the way back up, and only the downward visit counts, so
        // no pane is reloaded twice. A continue in this loop goes to the test at its foot, so the
        // end of the walk is still noticed.
        if (direction != TOVA_DOWN)
            continue;
        // An inline frame's root is left out together with everything below it.
        if (pane->fPaneFlag & TOVA_PANE_IFRAMEROOT) {
            TPaneWalk_SkipChildren(&walk);
            continue;
        }
        // A frameset pane is not reloaded itself. Its abort mark is taken off and the walk goes on
        // into its frames, which are handled as panes of their own.
        if (pane->fPaneFlag & TOVA_PANE_FRAMESETS) {
            pane->fPaneFlag &= ~TOVA_PANE_ABORT;
            continue;
        }
        TContent* content = pane->fContent;
        // Passing over an empty or unreloadable pane leaves the result at 1.
        if (!content || (TContent_ByFlags(content) & kContentUnreloadable))
            continue;
        TContentRequest request{};
        const int32_t made = TContentRequest_InitByContent(&request, mode ? kReloadValidate : kReloadFull, content);
        if (made == TOVA_E_NOMEM) {
            out_of_memory = 1;
            break;
        }
        // This pane could not be given a request; the others are still tried, but the call will
        // return 0.
        if (made != TOVA_E_OK) {
            all = 0;
            continue;
        }
        // The reload is sent with no referrer pane.
        if (!TBrowserPane_LoadRequest(pane, nullptr, &request))
            all = 0;
        TContentRequest_Clear(&request);
    } while (!TPaneWalk_IsBack(&walk, root, TOVA_UP));
    // Lack of memory overrides the running result. Loads started for panes earlier in the walk are
    // not taken back.
    return out_of_memory ? 0 : all;
}

int32_t TBrowser_WindowAbort(TBrowser* browser, TBrowserWindow* window)
{
    if (!browser || !window)
        return 0;
    // Counted even when the window has no root pane to stop.
    ++window->fAborts;
    // Passes only the abort flag, where TBrowser_WindowDelete passes kStopEverything.
    if (window->fRootPane)
        TBrowserPane_StopAll(window->fRootPane, TOVA_PANE_ABORT);
    return TBrowser_CallWakeUp(browser);
}

int32_t TBrowser_WindowAbortScript(TBrowser* browser, TBrowserWindow* window)
{
    TBrowserPane* root = RootOf(window);
    if (!root)
        return 0;
    (void)TBrowserPane_AbortScriptX(root, 0);
    return TBrowser_CallWakeUp(browser);
}

// Tells whether the pane already stands at the given URL. The two words of out are written only on
// a match; on 0 they keep what the caller had in them.
tova_bool TBrowser_IsURLAlreadyRequestedX(TBrowser* browser, int32_t check, TBrowserPane* pane, const char* url,
                                          intptr_t out[2])
{
    (void)browser;
    if (!check || !pane || !url)
        return 0;
    const TContent* content = pane->fContent;
    const TFixedString content_url = content ? TContent_URL(content) : tova_handle_nil;
    // The content's URL decides when there is one; otherwise the pane's own C string is compared,
    // and with neither of them the answer is no.
    const tova_bool same = content_url ? TFixedString_EqualsSS(content_url, url, tova_strlen(url))
                           : pane->fContentURL ? tova_ss_equal_cs(pane->fContentURL, tova_strlen(pane->fContentURL), url)
                                               : 0;
    if (!same)
        return 0;
    out[0] = 0;
    // The matching pane goes back as an integer in the second word; the first is 0.
    out[1] = reinterpret_cast<intptr_t>(pane);
    return 1;
}

// ---- URLs, titles, sources, contents -----------------------------------------------------

TFixedString TBrowser_PaneMakeI18NURL(TBrowser* browser, TBrowserPane* pane, int32_t* out_charset)
{
    (void)browser;
    if (!pane || !pane->fContent || !TContent_URL(pane->fContent))
        return tova_handle_nil;
    // The charset is written only when a URL is returned. TBrowser_PaneMakeURL therefore starts
    // its variable at -1 to recognise the case where none was given.
    if (out_charset)
        *out_charset = TContent_FragmentCharSetID(pane->fContent);
    // A new fixed string, which the caller deletes; the content keeps its own.
    return FixedString_NewFS(TContent_URL(pane->fContent));
}

// Gives the pane's URL in the default charset of the language set its own charset belongs to. When
// no conversion is needed or possible, the unconverted URL is returned, so nil means only that the
// pane has no URL.
TFixedString TBrowser_PaneMakeURL(TBrowser* browser, TBrowserPane* pane)
{
    int32_t charset = -1;
    const TFixedString url = TBrowser_PaneMakeI18NURL(browser, pane, &charset);
    if (!url || charset < 0)
        return url;
    const int32_t archetype = CharSet_LangSetDefault(CharSetInfo_GetLangSet(charset));
    // Either the language set has no default charset, or the URL is already in it.
    if (archetype < 0 || archetype == charset)
        return url;
    const int32_t length = TFixedString_Length(url);
    // The text is read straight from the locked block, so the lock must last through both
    // conversion passes.
    const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(url));
    TFixedString converted = tova_handle_nil;
    int32_t consumed = length;
    // The first pass has no buffer and returns the size needed; a negative result means the text
    // cannot be converted.
    const int32_t needed = CharSet_TranscodeSS(nullptr, block->fText, &consumed, archetype, charset);
    if (needed >= 0) {
        // The extra byte also keeps the request above zero when the converted text is empty.
        if (auto* buffer = static_cast<char*>(tova_std_memory_alloc(needed + 1))) {
            // The count is passed by address and may have been changed by the measuring pass, so
            // it is set to the full length again before the text is really converted.
            consumed = length;
            const int32_t written = CharSet_TranscodeSS(buffer, block->fText, &consumed, archetype, charset);
            if (written >= 0)
                converted = FixedString_NewSS(buffer, written);
            tova_std_memory_free(buffer);
        }
    }
    // Reached on every path after the lock, and before the old string may be deleted below.
    tova_std_handle_unlock(url);
    // Without the converted copy the URL stands as it was given.
    if (!converted)
        return url;
    (void)TFixedString_Delete(url);
    return converted;
}

TFixedString TBrowser_WindowMakeRootPaneI18NURL(TBrowser* browser, TBrowserWindow* window, int32_t* out_charset)
{
    // A window without a root pane passes null on, which comes back as nil.
    return TBrowser_PaneMakeI18NURL(browser, RootOf(window), out_charset);
}

TFixedString TBrowser_WindowMakeRootPaneURL(TBrowser* browser, TBrowserWindow* window)
{
    return TBrowser_PaneMakeURL(browser, RootOf(window));
}

// Returns a copy that the caller must free with tova_std_memory_free. Null means there is no root
// pane, no title or no memory.
char* TBrowser_WindowMakeRootPaneTitle(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    TBrowserPane* root = RootOf(window);
    if (!root || !root->fTitle)
        return nullptr;
    const int32_t length = tova_strlen(root->fTitle);
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    // Copies the terminator too: a title of 3 characters takes 4 bytes.
    if (copy)
        tova_mem_copy(copy, root->fTitle, length + 1);
    return copy;
}

// Copies out the source text of a pane's document. A call with a null buffer gives the length; a
// second call with a buffer of at least that size gets the bytes, with no terminator added. The
// result is -1 when there is no source to give, and 0 for an empty one.
int32_t TBrowser_WindowGetPaneSource(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane, char* buffer)
{
    if (!window)
        return -1;
    // Without a pane the root pane is meant. The window is required even when a pane is given.
    if (!pane)
        pane = window->fRootPane;
    const TContent* content = pane ? pane->fContent : nullptr;
    // The source is given only once the content has fully arrived, is of a text type and has a
    // body.
    if (!content || !TContent_CheckDone(content) || !MIMEInfo_IDIsText(&browser->fMIMEInfo, TContent_ContentType(content)) || !TContent_Content(content))
        return -1;
    const char* bytes = nullptr;
    int32_t length = 0;
    (void)TContentCoreSpec_LockBody(content->fSpec->fCore, &bytes, &length);
    if (buffer && length > 0)
        tova_mem_copy(buffer, bytes, length);
    // The bytes point into the locked body, so the unlock has to follow the copy.
    TContentCoreSpec_UnlockBody(content->fSpec->fCore);
    return length;
}

TContent* TBrowser_PaneContent(TBrowser* browser, TBrowserPane* pane)
{
    (void)browser;
    return pane ? pane->fContent : nullptr;
}

// Differs from TBrowser_PaneInternalCharset only in the flag passed on, 0 here and 1 there. Both
// return -1 without a pane.
int32_t TBrowser_PaneOriginalCharset(TBrowser* browser, TBrowserPane* pane)
{
    (void)browser;
    return pane ? TBrowserPane_DocCharSet(pane, 0) : -1;
}

int32_t TBrowser_PaneInternalCharset(TBrowser* browser, TBrowserPane* pane)
{
    (void)browser;
    return pane ? TBrowserPane_DocCharSet(pane, 1) : -1;
}

// The list returned is the content's own and not a copy, so it must not be freed by the caller or
// used after the content has gone.
const TCertList* TBrowser_PaneCertList(TBrowser* browser, TBrowserPane* pane)
{
    (void)browser;
    return pane && pane->fContent ? pane->fContent->fSpec->fCore->fCertList : nullptr;
}

tova_bool TBrowser_IsPaneDocSecure(TBrowser* browser, TBrowserPane* pane)
{
    // The answer says only that the content came with a certificate list; nothing in the list is
    // examined here.
    return TBrowser_PaneCertList(browser, pane) ? 1 : 0;
}

tova_bool TBrowser_IsRootDocSecure(TBrowser* browser, TBrowserWindow* window)
{
    return TBrowser_IsPaneDocSecure(browser, RootOf(window));
}

// ---- Layout, scrolling, animations -------------------------------------------------------

int32_t TBrowser_PaneResize(TBrowser* browser, TBrowserPane* pane)
{
    if (!pane)
        return 0;
    TBrowserPane_Resize(pane);
    return TBrowser_CallWakeUp(browser);
}

int32_t TBrowser_PaneScrollTo(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y)
{
    if (!pane)
        return 0;
    TBrowserPane_ScrollTo(pane, x, y);
    return TBrowser_CallWakeUp(browser);
}

int32_t TBrowser_PaneScrollBy(TBrowser* browser, TBrowserPane* pane, int32_t dx, int32_t dy)
{
    if (!pane)
        return 0;
    TBrowserPane_ScrollBy(pane, dx, dy);
    return TBrowser_CallWakeUp(browser);
}

int32_t TBrowser_PaneResetAnimation(TBrowser* browser, TBrowserPane* pane)
{
    if (!pane)
        return 0;
    TPageLayout_ResetAnimation(&pane->fPageLayout);
    return TBrowser_CallWakeUp(browser);
}

// ---- Key input ---------------------------------------------------------------------------

namespace {

// Sends a key to whatever holds the focus in the window. The event names no pane, which is what
// sets this path apart from ToPage.
int32_t SendWindowKey(TBrowser* browser, TBrowserWindow* window, int32_t kind, int32_t key, int32_t character,
                      uint32_t modifiers)
{
    if (!window)
        return 0;
    TAWSEvent event;
    (void)TAWSEvent_InitKeyEvent(&event, kind, key, character, modifiers);
    TBrowserWindow_DispatchKeyToFocus(window, &event);
    return TBrowser_CallWakeUp(browser);
}

}  // namespace

int32_t TBrowser_WindowNotifyKeyPress(TBrowser* browser, TBrowserWindow* window, int32_t key, int32_t character,
                                      uint32_t modifiers)
{
    return SendWindowKey(browser, window, TAWS_EVENT_KEY_PRESS, key, character, modifiers);
}

int32_t TBrowser_WindowNotifyKeyRelease(TBrowser* browser, TBrowserWindow* window, int32_t key, int32_t character,
                                        uint32_t modifiers)
{
    return SendWindowKey(browser, window, TAWS_EVENT_KEY_RELEASE, key, character, modifiers);
}

// Plays a full press and release of the action key. The press carries the action character and the
// release carries none; the value returned is that of the release.
int32_t TBrowser_WindowNotifyKeyAction(TBrowser* browser, TBrowserWindow* window)
{
    if (!window)
        return 0;
    (void)SendWindowKey(browser, window, TAWS_EVENT_KEY_PRESS, TAWS_KEY_ACTION, TAWS_CHAR_ACTION, 0);
    return SendWindowKey(browser, window, TAWS_EVENT_KEY_RELEASE, TAWS_KEY_ACTION, TAWS_CHAR_NONE, 0);
}

// ---- Mouse, form input and plug-in events ----------------------------------------------

namespace {

// Three bits, 0x10, 0x08 and 0x04; a pane with any of them set is left out when conversion
// parameters change.
constexpr uint32_t kPaneNotShowable = 0x1C;

TAWSEvent Event(int32_t kind)
{
    TAWSEvent event{};
    event.fKind = kind;
    // Zero would read as button 0 and option 0, both of which are real values elsewhere here, so
    // the fields for no button and no option are set explicitly.
    event.fButton = TAWS_BUTTON_NONE;
    event.fOption = -1;
    return event;
}

// Takes the button before the modifiers, while TAWSEvent_InitMouseEvent takes them the other way
// round. Both are integers, so a swap would compile without complaint.
TAWSEvent Mouse(int32_t kind, int32_t x, int32_t y, int32_t button, uint32_t modifiers)
{
    TAWSEvent event;
    (void)TAWSEvent_InitMouseEvent(&event, kind, x, y, modifiers, button);
    return event;
}

TAWSEvent Key(int32_t kind, int32_t key, int32_t character, uint32_t modifiers)
{
    TAWSEvent event;
    (void)TAWSEvent_InitKeyEvent(&event, kind, key, character, modifiers);
    return event;
}

// The event is a copy, so filling in the pane does not touch the caller's. The pane must not be
// null; callers test it first.
int32_t ToPage(TBrowser* browser, TBrowserPane* pane, TAWSEvent event)
{
    event.fPane = pane;
    TPageLayout_HandleEvent(&pane->fPageLayout, &event);
    return TBrowser_CallWakeUp(browser);
}

// The plug-in counterpart of ToPage: the object goes to the layout beside the event rather than
// inside it. A missing pane drops the event silently.
void ToPlugin(TBrowser* browser, TBrowserPane* pane, void* object, TAWSEvent event)
{
    if (!pane)
        return;
    event.fPane = pane;
    TPageLayout_HandlePluginEvent(&pane->fPageLayout, object, &event);
    (void)TBrowser_CallWakeUp(browser);
}

// A form-input event: the input in word 12, with its option or group.
int32_t ToInput(TBrowser* browser, TBrowserPane* pane, void* input, TAWSEvent event, int32_t option, void* group)
{
    // The calls for inputs, options and option groups come through here, so their thin wrappers
    // need no null tests of their own.
    if (!pane || !input)
        return 0;
    event.fInput = input;
    event.fOption = option;
    event.fGroup = group;
    return ToPage(browser, pane, event);
}

}  // namespace

void TBrowser_PaneNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, uint32_t modifiers)
{
    if (pane)
        (void)ToPage(browser, pane, Mouse(TAWS_EVENT_MOUSE_MOVE, x, y, TAWS_BUTTON_NONE, modifiers));
}

void TBrowser_PaneNotifyMouseDrag(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, uint32_t modifiers)
{
    // A drag is sent as a mouse move with the drag modifier added to the caller's; the button
    // field stays at none.
    if (pane)
        (void)ToPage(browser, pane, Mouse(TAWS_EVENT_MOUSE_MOVE, x, y, TAWS_BUTTON_NONE, modifiers | TAWS_MODIFIER_DRAG));
}

void TBrowser_PaneNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t button,
                                  uint32_t modifiers)
{
    if (pane)
        (void)ToPage(browser, pane, Mouse(TAWS_EVENT_MOUSE_DOWN, x, y, button, modifiers));
}

void TBrowser_PaneNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t button,
                                uint32_t modifiers)
{
    if (pane)
        (void)ToPage(browser, pane, Mouse(TAWS_EVENT_MOUSE_UP, x, y, button, modifiers));
}

// The common sender behind the key calls for inputs, options and option groups. An option of -1
// with a null group addresses the input itself, an option of 0 or more names one of its options,
// and a group pointer names an option group.
int32_t TBrowser_SendPageInputKey(TBrowser* browser, TBrowserPane* pane, void* input, int32_t kind, int32_t key,
                                  int32_t character, uint32_t modifiers, int32_t option, void* group)
{
    return ToInput(browser, pane, input, Key(kind, key, character, modifiers), option, group);
}

int32_t TBrowser_SendPageInputMouse(TBrowser* browser, TBrowserPane* pane, void* input, int32_t kind, int32_t x,
                                    int32_t y, int32_t button, uint32_t modifiers, int32_t option, void* group)
{
    return ToInput(browser, pane, input, Mouse(kind, x, y, button, modifiers), option, group);
}

// Activates an input by playing a click on it: button 0 goes down and then up at 0,0, with no
// modifiers.
int32_t TBrowser_PageInputNotifyAction(TBrowser* browser, TBrowserPane* pane, void* input)
{
    if (!pane || !input)
        return 0;
    (void)TBrowser_SendPageInputMouse(browser, pane, input, TAWS_EVENT_MOUSE_DOWN, 0, 0, 0, 0, -1, nullptr);
    return TBrowser_SendPageInputMouse(browser, pane, input, TAWS_EVENT_MOUSE_UP, 0, 0, 0, 0, -1, nullptr);
}

// The same key sequence as TBrowser_WindowNotifyKeyAction, but aimed at one input instead of the
// window's focus.
int32_t TBrowser_PageInputNotifyKeyAction(TBrowser* browser, TBrowserPane* pane, void* input)
{
    if (!pane || !input)
        return 0;
    (void)TBrowser_SendPageInputKey(browser, pane, input, TAWS_EVENT_KEY_PRESS, TAWS_KEY_ACTION, TAWS_CHAR_ACTION, 0,
                                    -1, nullptr);
    return TBrowser_SendPageInputKey(browser, pane, input, TAWS_EVENT_KEY_RELEASE, TAWS_KEY_ACTION, TAWS_CHAR_NONE, 0,
                                     -1, nullptr);
}

int32_t TBrowser_PageInputNotifyKeyPress(TBrowser* browser, TBrowserPane* pane, void* input, int32_t key,
                                         int32_t character, uint32_t modifiers)
{
    return TBrowser_SendPageInputKey(browser, pane, input, TAWS_EVENT_KEY_PRESS, key, character, modifiers, -1,
                                     nullptr);
}

int32_t TBrowser_PageInputNotifyKeyRelease(TBrowser* browser, TBrowserPane* pane, void* input, int32_t key,
                                           int32_t character, uint32_t modifiers)
{
    return TBrowser_SendPageInputKey(browser, pane, input, TAWS_EVENT_KEY_RELEASE, key, character, modifiers, -1,
                                     nullptr);
}

int32_t TBrowser_PageInputNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, void* input, int32_t x, int32_t y,
                                          int32_t button, uint32_t modifiers)
{
    return TBrowser_SendPageInputMouse(browser, pane, input, TAWS_EVENT_MOUSE_DOWN, x, y, button, modifiers, -1,
                                       nullptr);
}

int32_t TBrowser_PageInputNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, void* input, int32_t x, int32_t y,
                                        int32_t button, uint32_t modifiers)
{
    return TBrowser_SendPageInputMouse(browser, pane, input, TAWS_EVENT_MOUSE_UP, x, y, button, modifiers, -1,
                                       nullptr);
}

int32_t TBrowser_PageInputNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, void* input, int32_t x, int32_t y,
                                          uint32_t modifiers)
{
    return TBrowser_SendPageInputMouse(browser, pane, input, TAWS_EVENT_MOUSE_MOVE, x, y, TAWS_BUTTON_NONE, modifiers,
                                       -1, nullptr);
}

// A pick carries no position, key or option, so it starts from the blank event instead of a mouse
// or key one.
int32_t TBrowser_PageInputNotifyPick(TBrowser* browser, TBrowserPane* pane, void* input)
{
    return ToInput(browser, pane, input, Event(TAWS_EVENT_PICK), -1, nullptr);
}

// The option calls name one option of the input by its index and leave the group null.
int32_t TBrowser_OptionNotifyKeyPress(TBrowser* browser, TBrowserPane* pane, void* input, int32_t option, int32_t key,
                                      int32_t character, uint32_t modifiers)
{
    return TBrowser_SendPageInputKey(browser, pane, input, TAWS_EVENT_KEY_PRESS, key, character, modifiers, option,
                                     nullptr);
}

int32_t TBrowser_OptionNotifyKeyRelease(TBrowser* browser, TBrowserPane* pane, void* input, int32_t option,
                                        int32_t key, int32_t character, uint32_t modifiers)
{
    return TBrowser_SendPageInputKey(browser, pane, input, TAWS_EVENT_KEY_RELEASE, key, character, modifiers, option,
                                     nullptr);
}

int32_t TBrowser_OptionNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, void* input, int32_t option, int32_t x,
                                       int32_t y, int32_t button, uint32_t modifiers)
{
    return TBrowser_SendPageInputMouse(browser, pane, input, TAWS_EVENT_MOUSE_DOWN, x, y, button, modifiers, option,
                                       nullptr);
}

int32_t TBrowser_OptionNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, void* input, int32_t option, int32_t x,
                                     int32_t y, int32_t button, uint32_t modifiers)
{
    return TBrowser_SendPageInputMouse(browser, pane, input, TAWS_EVENT_MOUSE_UP, x, y, button, modifiers, option,
                                       nullptr);
}

int32_t TBrowser_OptionNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, void* input, int32_t option, int32_t x,
                                       int32_t y, uint32_t modifiers)
{
    return TBrowser_SendPageInputMouse(browser, pane, input, TAWS_EVENT_MOUSE_MOVE, x, y, TAWS_BUTTON_NONE, modifiers,
                                       option, nullptr);
}

// The option group calls pass the group's pointer and keep the option at -1.
int32_t TBrowser_OptGroupNotifyKeyPress(TBrowser* browser, TBrowserPane* pane, void* input, void* group, int32_t key,
                                        int32_t character, uint32_t modifiers)
{
    return TBrowser_SendPageInputKey(browser, pane, input, TAWS_EVENT_KEY_PRESS, key, character, modifiers, -1, group);
}

int32_t TBrowser_OptGroupNotifyKeyRelease(TBrowser* browser, TBrowserPane* pane, void* input, void* group,
                                          int32_t key, int32_t character, uint32_t modifiers)
{
    return TBrowser_SendPageInputKey(browser, pane, input, TAWS_EVENT_KEY_RELEASE, key, character, modifiers, -1,
                                     group);
}

int32_t TBrowser_OptGroupNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, void* input, void* group, int32_t x,
                                         int32_t y, int32_t button, uint32_t modifiers)
{
    return TBrowser_SendPageInputMouse(browser, pane, input, TAWS_EVENT_MOUSE_DOWN, x, y, button, modifiers, -1,
                                       group);
}

int32_t TBrowser_OptGroupNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, void* input, void* group, int32_t x,
                                       int32_t y, int32_t button, uint32_t modifiers)
{
    return TBrowser_SendPageInputMouse(browser, pane, input, TAWS_EVENT_MOUSE_UP, x, y, button, modifiers, -1, group);
}

int32_t TBrowser_OptGroupNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, void* input, void* group, int32_t x,
                                         int32_t y, uint32_t modifiers)
{
    return TBrowser_SendPageInputMouse(browser, pane, input, TAWS_EVENT_MOUSE_MOVE, x, y, TAWS_BUTTON_NONE, modifiers,
                                       -1, group);
}

// A click at 0,0 on the plug-in object, the counterpart of TBrowser_PageInputNotifyAction.
void TBrowser_EmbedNotifyAction(TBrowser* browser, TBrowserPane* pane, void* object)
{
    ToPlugin(browser, pane, object, Mouse(TAWS_EVENT_MOUSE_DOWN, 0, 0, 0, 0));
    ToPlugin(browser, pane, object, Mouse(TAWS_EVENT_MOUSE_UP, 0, 0, 0, 0));
}

void TBrowser_EmbedNotifyPaint(TBrowser* browser, TBrowserPane* pane, void* object, const TRect* rect, intptr_t value)
{
    TAWSEvent event = Event(TAWS_EVENT_PAINT);
    // Without a rectangle the event keeps the all-zero one it was built with.
    if (rect)
        event.fRect = *rect;
    event.fValue = value;
    ToPlugin(browser, pane, object, event);
}

void TBrowser_EmbedNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, void* object, int32_t x, int32_t y,
                                   int32_t button, uint32_t modifiers)
{
    ToPlugin(browser, pane, object, Mouse(TAWS_EVENT_MOUSE_DOWN, x, y, button, modifiers));
}

void TBrowser_EmbedNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, void* object, int32_t x, int32_t y,
                                 int32_t button, uint32_t modifiers)
{
    ToPlugin(browser, pane, object, Mouse(TAWS_EVENT_MOUSE_UP, x, y, button, modifiers));
}

void TBrowser_EmbedNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, void* object, int32_t x, int32_t y,
                                   uint32_t modifiers)
{
    ToPlugin(browser, pane, object, Mouse(TAWS_EVENT_MOUSE_MOVE, x, y, TAWS_BUTTON_NONE, modifiers));
}

void TBrowser_EmbedNotifyKeyPress(TBrowser* browser, TBrowserPane* pane, void* object, int32_t key, int32_t character,
                                  uint32_t modifiers)
{
    ToPlugin(browser, pane, object, Key(TAWS_EVENT_KEY_PRESS, key, character, modifiers));
}

void TBrowser_EmbedNotifyKeyRelease(TBrowser* browser, TBrowserPane* pane, void* object, int32_t key,
                                    int32_t character, uint32_t modifiers)
{
    ToPlugin(browser, pane, object, Key(TAWS_EVENT_KEY_RELEASE, key, character, modifiers));
}

int32_t TBrowser_WindowNotifyAccessKey(TBrowser* browser, TBrowserWindow* window, int32_t key)
{
    if (!window)
        return 0;
    // The key is remembered even when no pane has the focus and nothing can be activated.
    window->fLastAccessKey = key;
    if (!window->fFocusedPane)
        return 0;
    const int32_t result = TPageLayout_ActivateAccessKey(&window->fFocusedPane->fPageLayout, key);
    // The browser may be null in this call; the access key is handled all the same, only without a
    // wake-up.
    if (browser)
        (void)TBrowser_CallWakeUp(browser);
    // Returns what the page made of the key, not the result of the wake-up.
    return result;
}

// Takes an action event from the host and sends it to an input, a pane or the window's focus,
// depending on its kind and on which of pane and input it names. The event is copied into the
// window before it is routed.
void TBrowser_NotifyActionEvent(TBrowser* browser, TBrowserWindow* window, const TBrowserActionEvent* event)
{
    TOVA_ASSERT_MSG(window != nullptr, "in_window");
    if (!window || !event)
        return;
    window->fLastAction = *event;
    TBrowserPane* pane = event->fPane;
    // The input travels as an integer and is widened to a pointer, so an id of 0 becomes null and
    // means that no input is named.
    void* input = reinterpret_cast<void*>(intptr_t(event->fInputId));
    // Falls back on the focused pane, which may be missing too, so the target can still be null.
    TBrowserPane* target = pane ? pane : window->fFocusedPane;
    switch (event->fKind) {
    case TAWS_EVENT_KEY_ACTION:
        // The action key reaches an input only if both the input and a pane for it are known;
        // otherwise it goes to the focus of the event's own window.
        if (input && target)
            (void)TBrowser_PageInputNotifyKeyAction(browser, target, input);
        else
            (void)TBrowser_WindowNotifyKeyAction(browser, pane ? pane->fWindow : window);
        break;
    // No test is needed here, as the call below refuses a null target or input itself.
    case TAWS_EVENT_ACTION:
        (void)TBrowser_PageInputNotifyAction(browser, target, input);
        break;
    default: {
        // The event has one key value, which serves as both key and character; the modifiers are
        // left at 0.
        TAWSEvent forwarded = Key(event->fKind, event->fKey, event->fKey, 0);
        // Looks at the event's own pane and not at the target: without one the key follows the
        // focus, rather than going straight to the focused pane's page.
        if (pane)
            (void)ToPage(browser, pane, forwarded);
        else
            TBrowserWindow_DispatchKeyToFocus(window, &forwarded);
        break;
    }
    }
    // Covers the dispatch to the focus, which has no wake-up after it above; on the other routes
    // this is a further one.
    if (browser)
        (void)TBrowser_CallWakeUp(browser);
}

// ---- Focus -------------------------------------------------------------------------------

int32_t TBrowser_SetFocus(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane, int32_t target, int32_t dx,
                          int32_t dy)
{
    if (!window || !pane)
        return 0;
    (void)TBrowserWindow_MoveFocusTo(window, pane, target, dx, dy, 0);
    return TBrowser_CallWakeUp(browser);
}

// Like TBrowser_SetFocus, but with no offsets and with the flag that scrolls the target into view.
int32_t TBrowser_SetFocusAndScrollIn(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane, int32_t target)
{
    if (!window || !pane)
        return 0;
    (void)TBrowserWindow_MoveFocusTo(window, pane, target, 0, 0, TOVA_MOVEFOCUS_SCROLL_IN);
    return TBrowser_CallWakeUp(browser);
}

tova_bool TBrowser_FocusMoveInfo(TBrowser* browser, TBrowserWindow* window, TFocusMoveInfo* out_info, int32_t dx,
                                 int32_t dy)
{
    (void)browser;
    if (!out_info)
        return 0;
    TBrowserWindow_FillFocusMoveInfo(window, out_info, 0, dx, dy);
    // The filling reports nothing itself; a pane in the record is the sign that something was
    // found.
    return out_info->fPane != nullptr;
}

// The move from the pane's focused target.
tova_bool TBrowser_FocusMoveInfoByTarget(TBrowser* browser, TBrowserWindow* window, TFocusMoveInfo* out_info,
                                         TBrowserPane* pane, int32_t dx, int32_t dy)
{
    (void)browser;
    if (!out_info)
        return 0;
    *out_info = TFocusMoveInfo{};
    // The record has been cleared before this test, so a refusal leaves it empty and not stale.
    // The pane must be the focused one, because its focused target is where the move starts.
    if (!window || !pane || window->fFocusedPane != pane)
        return 0;
    TBrowserWindow_FillFocusMoveInfo(window, out_info, pane->fFocusedEventTarget, dx, dy);
    // Returns 1 whatever the record now holds, whereas TBrowser_FocusMoveInfo judges by the pane
    // in it.
    return 1;
}

namespace {

// Indexes into the browser's preference values. Of this one only bit 0 counts; the next one counts
// as on when it is not 0. Both must be on for first targets to be offered.
constexpr int32_t kPrefFocusCandidates = 126;  // bit 0
constexpr int32_t kPrefFocusCandidatesOn = 43;

}  // namespace

// Without a target to start from, the page's first targets in the two
// document-order directions become the record's neighbours of those chains.
tova_bool TBrowser_FocusMoveInfoByLastFocusedTarget(TBrowser* browser, TBrowserWindow* window,
                                                    TFocusMoveInfo* out_info, int32_t dx, int32_t dy)
{
    if (!out_info)
        return 0;
    *out_info = TFocusMoveInfo{};
    TBrowserPane* pane = window ? window->fFocusedPane : nullptr;
    if (!pane)
        return 0;
    // The present target wins; if there is none, the last one that had the focus is the start.
    // With 0 now and 7 before, the move starts from 7.
    const int32_t target = pane->fFocusedEventTarget ? pane->fFocusedEventTarget : pane->fLastFocusedEventTarget;
    if (target) {
        TBrowserWindow_FillFocusMoveInfo(window, out_info, target, dx, dy);
        return 1;
    }
    TPageLayout* page = &pane->fPageLayout;
    // In image select mode no first targets are offered, whatever the preferences say.
    if (!(browser->fPref.fValue[kPrefFocusCandidates] & 0x1) || !browser->fPref.fValue[kPrefFocusCandidatesOn] ||
        (page->fState & TPAGELAYOUT_STATE_IMAGE_SELECT))
        return 0;
    // Set before the search, so the record names the pane even when no target is found and the
    // call returns false. The result tells, not this field.
    out_info->fPane = pane;
    const TRect area{0, 0, pane->fDisplay.fVisibleWidth, pane->fDisplay.fVisibleHeight};
    bool found = false;
    // Chains 2 and 3 are the two document-order directions, and the number is also the index into
    // the record's arrays. Entries 0 and 1 stay cleared.
    for (int32_t chain = 2; chain < 4; ++chain) {
        tova_bool in_view = tova_false;
        TRect rect{};
        const tova_pix first =
            TPageDepot_NextTargetFrom(&pane->fPageDepot, tova_pix_nil, chain, dx, dy, &area, &in_view, &rect);
        // A target without width or height has no area to move to, so it does not count as found.
        if (first && rect.fWidth > 0 && rect.fHeight > 0) {
            out_info->fNeighbours[chain] = int32_t(first);
            out_info->fNeighbourInView[chain] = in_view;
            out_info->fNeighbourRects[chain] = rect;
            found = true;
        }
    }
    return found;
}

// ---- Text selection ----------------------------------------------------------------------

namespace {

// Selection calls work on the pane that holds the selection, which is recorded apart from the
// focused pane. Null means that no pane has one.
TPageLayout* SelectionLayout(TBrowserWindow* window)
{
    return window && window->fSelectionPane ? &window->fSelectionPane->fPageLayout : nullptr;
}

}  // namespace

int32_t TBrowser_WindowSelectAllText(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    TPageLayout* layout = SelectionLayout(window);
    return layout ? TPageLayout_SelectAll(layout, 1) : 0;
}

int32_t TBrowser_WindowSelectTextByRect(TBrowser* browser, TBrowserWindow* window, const TRect* rect, int32_t value)
{
    (void)browser;
    (void)value;
    // The value the host passes is not used; the selection call gets a fixed 1.
    TPageLayout* layout = SelectionLayout(window);
    return layout && rect ? TPageLayout_SelectByRect(layout, rect, 1) : 0;
}

tova_bool TBrowser_WindowIsTextSelected(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    const TPageLayout* layout = SelectionLayout(window);
    // A negative start means no selection, and equal ends mean an empty one. A start of 5 with an
    // end of 5 gives false; 5 and 9 gives true, and so does 9 and 5.
    return layout && layout->fSelStart >= 0 && layout->fSelStart != layout->fSelEnd;
}

int32_t TBrowser_WindowClearTextSelection(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    TPageLayout* layout = SelectionLayout(window);
    return layout ? TPageLayout_ClearSelection(layout, tova_bool(1)) : 0;
}

// ---- Documents shown again ---------------------------------------------------------------

int32_t TBrowser_WindowChangeCurrentI18NConvParam(TBrowser* browser, TBrowserWindow* window, int32_t charset,
                                                  int32_t value)
{
    TBrowserPane* root = RootOf(window);
    if (!root)
        return 0;
    (void)TBrowserHistory_UpdateCurrent(&window->fHistory);
    (void)TPaneWalk_FindDown(root, [charset, value](TBrowserPane* pane) {
        // The history entry has been updated before this walk, while the panes still had their old
        // parameters. A pane that is skipped does not end the walk.
        if (!(pane->fPaneFlag & kPaneNotShowable))
            TBrowserPane_ChangeConvParam(pane, charset, value);
        return false;
    });
    return TBrowser_CallWakeUp(browser);
}

int32_t TBrowser_WindowRenovate(TBrowser* browser, TBrowserWindow* window, int32_t value1, int32_t value2)
{
    (void)value2;
    TBrowserPane* root = RootOf(window);
    if (!root)
        return 0;
    // With no content in the root, neither the history nor any pane is touched, but the wake-up
    // still takes place and gives the result.
    if (root->fContent) {
        (void)TBrowserHistory_UpdateCurrent(&window->fHistory);
        (void)TPaneWalk_FindDown(root, [value1](TBrowserPane* pane) {
            if (pane->fContent)
                TBrowserPane_Renovate(pane, value1);
            return false;
        });
    }
    return TBrowser_CallWakeUp(browser);
}

// ---- Painting, images and forms ---------------------------------------------------------

void TBrowser_PanePaint(TBrowser* browser, TBrowserPane* pane, void* context, const TRect* rect)
{
    (void)browser;
    // Draws at once into the given context, and only if pane, context and rectangle are all there.
    if (pane && context && rect)
        TPageLayout_Draw(&pane->fPageLayout, context, rect);
}

int32_t TBrowser_PaneImages(TBrowser* browser, TBrowserPane* pane)
{
    (void)browser;
    return pane ? TPageDepot_LoadedImageCount(&pane->fPageLayout) : 0;
}

// Returns the mode's state bit as it stands after the call, so a nonzero result means on. A pane
// that has not started gives 0.
int32_t TBrowser_PaneSetImageSelectMode(TBrowser* browser, TBrowserPane* pane, tova_bool on)
{
    (void)browser;
    if (!pane || !TBrowserPane_IsStarted(pane))
        return 0;
    uint32_t& state = pane->fPageLayout.fState;
    // Both sides are reduced to true or false, so any nonzero value of on counts as on. If the
    // mode is already as wanted, the focused target is left alone.
    if (((state & TPAGELAYOUT_STATE_IMAGE_SELECT) != 0) == (on != 0))
        return int32_t(state & TPAGELAYOUT_STATE_IMAGE_SELECT);
    pane->fFocusedEventTarget = 0;  // the window's focus leaves the page's targets
    // Toggling is right only because the test above has shown that the present state differs from
    // the wanted one.
    state ^= TPAGELAYOUT_STATE_IMAGE_SELECT;
    return int32_t(state & TPAGELAYOUT_STATE_IMAGE_SELECT);
}

namespace {

// Images load into a depot that has started.
constexpr uint32_t kDepotLoadsImages = TOVA_DEPOT_STARTED;

// The image may be null when the search for it found nothing; the load is then left out, but the
// wake-up still happens.
int32_t LoadImage(TBrowser* browser, TBrowserPane* pane, const void* image, intptr_t value)
{
    if (image)
        TPageDepot_LoadImage(&pane->fPageLayout, image, value);
    return TBrowser_CallWakeUp(browser);
}

}  // namespace

int32_t TBrowser_PaneLoadImage(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, intptr_t value)
{
    if (!pane || !(pane->fPageDepot.fFlag & kDepotLoadsImages))
        return 0;
    const void* image = TPageLayout_ImageItemAt(&pane->fPageLayout, x, y);
    // A point with no image on it stands for the page's background image, which may be missing as
    // well.
    if (!image)
        image = TPageLayout_BackgroundImage(&pane->fPageLayout);
    return LoadImage(browser, pane, image, value);
}

int32_t TBrowser_PaneLoadSelectedImage(TBrowser* browser, TBrowserPane* pane, intptr_t value)
{
    if (!pane || !(pane->fPageDepot.fFlag & kDepotLoadsImages))
        return 0;
    // Starts as null so that a page with nothing selected passes no image on. The kind of the item
    // is not looked at here, unlike in TBrowser_PaneSelectedImageData.
    const void* image = nullptr;
    (void)TPageLayout_SelectedItem(&pane->fPageLayout, &image);
    return LoadImage(browser, pane, image, value);
}

const void* TBrowser_PaneSelectedImageData(TBrowser* browser, TBrowserPane* pane)
{
    (void)browser;
    if (!pane || !(pane->fPageLayout.fState & TPAGELAYOUT_STATE_IMAGE_SELECT))
        return nullptr;
    const void* image = nullptr;
    const int32_t kind = TPageLayout_SelectedItem(&pane->fPageLayout, &image);
    // Only items of kind 0 or 1 are handed out as image data; any other selected item gives null.
    return kind == 0 || kind == 1 ? image : nullptr;
}

int32_t TBrowser_WindowDeleteDispensableImage(TBrowser* browser, TBrowserWindow* window, int32_t limit)
{
    TBrowserPane* root = RootOf(window);
    if (!root)
        return 0;
    // Forcing applies when the window so far had the TBROWSER_IMAGE_KEEP_NONE limit and now gets a
    // different negative one. A new limit of 5 never forces.
    const tova_bool force =
        window->fImageKeepLimit == TBROWSER_IMAGE_KEEP_NONE && limit < 0 && limit != TBROWSER_IMAGE_KEEP_NONE;
    // Stored only after the old limit has been read for the test above; the other order would make
    // that test always false.
    window->fImageKeepLimit = limit;
    (void)TPaneWalk_FindDown(root, [limit, force](TBrowserPane* pane) {
        // Frameset panes and panes without content have no page images to drop, but the walk goes
        // on below them.
        if (pane->fContent && !(pane->fPaneFlag & TOVA_PANE_FRAMESETS))
            TPageDepot_DeleteDispensableImage(&pane->fPageLayout, limit, force);
        return false;
    });
    return TBrowser_CallWakeUp(browser);
}

int32_t TBrowser_PaneResetForm(TBrowser* browser, TBrowserPane* pane)
{
    if (!pane || !pane->fPageLayout.fHasDocument)
        return 0;
    TPageEditor_ResetForms(&pane->fPageLayout);
    return TBrowser_CallWakeUp(browser);
}

tova_bool TBrowser_WindowIsFormChanged(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    TBrowserPane* root = RootOf(window);
    if (!root)
        return 0;
    // Text still being edited in the focused input is committed first; otherwise a change not yet
    // taken over into the form would be missed.
    if (window->fFocusedPane)
        TPageEditor_CommitEditedInput(&window->fFocusedPane->fPageLayout);
    // The walk stops at the first pane with a changed form, and finding any pane at all is the
    // answer.
    return TPaneWalk_FindDown(root, [](TBrowserPane* pane) {
               return pane->fPageLayout.fHasDocument && !(pane->fPaneFlag & TOVA_PANE_FRAMESETS) &&
                      TPageEditor_IsFormChanged(&pane->fPageLayout);
           }) != nullptr;
}

// ---- History -----------------------------------------------------------------------------

int32_t TBrowser_WindowHistoryBackForw(TBrowser* browser, TBrowserWindow* window, int32_t steps)
{
    if (!window)
        return 0;
    // A move that the history refuses returns 0 without a wake-up.
    if (!TBrowserHistory_BackForw(&window->fHistory, steps, 1, 0, 0))
        return 0;
    return TBrowser_CallWakeUp(browser);
}

tova_bool TBrowser_WindowHistoryCanBackForw(TBrowser* browser, TBrowserWindow* window, int32_t steps,
                                            TFixedString* out_url, TFixedString* out_title, int32_t* out_value)
{
    (void)browser;
    if (!window)
        return 0;
    // When neither string is wanted, a plain test is enough. Note that out_value is not written on
    // this path.
    if (!out_url && !out_title)
        return TBrowserHistory_CanBackForw(&window->fHistory, steps) != tova_pix_nil;
    TFixedString url = tova_handle_nil;
    TString text = tova_vhandle_nil;
    int32_t value = -1;
    if (!TBrowserHistory_EntryInfo(&window->fHistory, steps, &url, &text, &value))
        return 0;
    // The history keeps titles as strings; the callers take fixed strings.
    const TFixedString title = text && out_title ? FixedString_NewTS(text) : tova_handle_nil;
    // The entry's title string belongs to this call and is freed here, whether or not a fixed
    // string was made from it.
    if (text)
        tova_std_vhandle_free(text);
    // The URL handle either passes to the caller, who must then delete it, or is deleted here.
    if (out_url)
        *out_url = url;
    else if (url)
        (void)TFixedString_Delete(url);
    // May be nil although the call succeeds: an entry can have no title.
    if (out_title)
        *out_title = title;
    if (out_value)
        *out_value = value;
    return 1;
}

int32_t TBrowser_WindowHistoryClear(TBrowser* browser, TBrowserWindow* window, tova_bool back, tova_bool forw)
{
    (void)browser;
    if (!window)
        return 0;
    return TBrowserHistory_Clear(&window->fHistory, back, forw);
}

// ---- Display switches --------------------------------------------------------------------

int32_t TBrowser_WindowSetFitIntoPane(TBrowser* browser, TBrowserWindow* window, tova_bool on)
{
    // This flag has the same sense as the argument, so it is passed on as it is.
    return SwitchFlag(browser, window, 0, TOVA_SETTINGS_FIT, on);
}
int32_t TBrowser_WindowSetDisplayTable(TBrowser* browser, TBrowserWindow* window, tova_bool on)
{
    // Flags that switch something off take the opposite of the argument: turning tables on clears
    // TOVA_SETTINGS_NO_TABLES.
    return SwitchFlag(browser, window, 0, TOVA_SETTINGS_NO_TABLES, !on);
}
int32_t TBrowser_WindowSetEnableEmbed(TBrowser* browser, TBrowserWindow* window, tova_bool on)
{
    return SwitchFlag(browser, window, 0, TOVA_SETTINGS_NO_EMBEDS, !on);
}
int32_t TBrowser_WindowSetWordWrap(TBrowser* browser, TBrowserWindow* window, tova_bool on)
{
    return SwitchFlag(browser, window, 0, TOVA_SETTINGS_NO_WRAP, !on);
}
int32_t TBrowser_WindowSetKinsoku(TBrowser* browser, TBrowserWindow* window, tova_bool on)
{
    // Kinsoku is the Japanese line-breaking rule about which characters may not begin or end a
    // line.
    return SwitchFlag(browser, window, 0, TOVA_SETTINGS_NO_KINSOKU, !on);
}
int32_t TBrowser_WindowSetSendCookie(TBrowser* browser, TBrowserWindow* window, tova_bool on)
{
    return SwitchFlag(browser, window, 0, TOVA_SETTINGS_SEND_COOKIES, on);
}
int32_t TBrowser_WindowSetSendReferer(TBrowser* browser, TBrowserWindow* window, tova_bool on)
{
    return SwitchFlag(browser, window, 0, TOVA_SETTINGS_SEND_REFERER, on);
}
int32_t TBrowser_WindowSetDisplayImage(TBrowser* browser, TBrowserWindow* window, tova_bool on)
{
    // The image and focus switches live in the second settings word, hence the 1; passing 0 would
    // change an unrelated bit of the first.
    return SwitchFlag(browser, window, 1, TOVA_SETTINGS_NO_IMAGES, !on);
}
int32_t TBrowser_WindowSetImageRectAlt(TBrowser* browser, TBrowserWindow* window, tova_bool on)
{
    return SwitchFlag(browser, window, 1, TOVA_SETTINGS_NO_ALT_RECT, !on);
}
int32_t TBrowser_WindowSetAnimateImage(TBrowser* browser, TBrowserWindow* window, tova_bool on)
{
    return SwitchFlag(browser, window, 1, TOVA_SETTINGS_NO_ANIMATION, !on);
}
int32_t TBrowser_WindowSetAutoSetFocus(TBrowser* browser, TBrowserWindow* window, tova_bool on)
{
    return SwitchFlag(browser, window, 1, TOVA_SETTINGS_AUTO_FOCUS, on);
}

int32_t TBrowser_WindowSetCSSDisables(TBrowser* browser, TBrowserWindow* window, uint32_t bits)
{
    if (!window || !window->fRootPane)
        return 0;
    // The style bits are replaced as a group: bits missing from the argument are cleared, and bits
    // of the argument outside the group are ignored.
    window->fSettings.fFlagB = (window->fSettings.fFlagB & ~TOVA_SETTINGS_STYLE_OFF) | (bits & TOVA_SETTINGS_STYLE_OFF);
    return SettingsChanged(browser, window);
}

int32_t TBrowser_WindowSetScriptDisables(TBrowser* browser, TBrowserWindow* window, uint32_t bits)
{
    if (!window || !window->fRootPane)
        return 0;
    window->fSettings.fFlagB = (window->fSettings.fFlagB & ~TOVA_SETTINGS_SCRIPT_OFF) | bits;
    return SettingsChanged(browser, window);
}

int32_t TBrowser_WindowSetTableLayout(TBrowser* browser, TBrowserWindow* window, int32_t mode)
{
    if (!window || !window->fRootPane)
        return 0;
    window->fSettings.fTableLayout = mode;
    return SettingsChanged(browser, window);
}

int32_t TBrowser_WindowSetAutoLoadImageBound(TBrowser* browser, TBrowserWindow* window, int32_t bound)
{
    if (!window || !window->fRootPane)
        return 0;
    // The bound is stored as given, with no range check here, before the panes apply the settings.
    window->fSettings.fImageLoadBound = bound;
    return SettingsChanged(browser, window);
}

void TBrowser_WindowProgressInfo(TBrowser* browser, TBrowserWindow* window, TBrowserProgressInfo* out_info)
{
    (void)browser;
    // The record starts out as complete, so a missing window, or a class without a sum procedure,
    // reads as finished loading. The record itself must be given.
    TBrowserProgressInfo_SetComplete(out_info);
    if (window && window->fClass && window->fClass->fProgressSum)
        window->fClass->fProgressSum(window, out_info);
}

}  // namespace tova2
