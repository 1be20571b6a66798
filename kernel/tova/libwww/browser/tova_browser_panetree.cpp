// Browser pane: records, limits, the tree walk, the empty document and the content switch.
#include "tova/libwww/browser/tova_browser_panetree.h"

#include <climits>
#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_contentloadcore.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_formvalues.h"
#include "tova/libwww/browser/tova_browser_mimebuiltin.h"
#include "tova/libwww/browser/tova_browser_modes.h"
#include "tova/libwww/browser/tova_browser_multipart.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_loadevent.h"
#include "tova/libwww/browser/tova_helperapp.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;
constexpr char kBlankText[] = "<html></html>";

void Assert(bool condition, const char* text, int line)
{
    if (!condition)
        tovaDebugAssertFailPeer(text, __FILE__, line, nullptr, nullptr);
}

uint32_t& Flags(TBrowserPane* pane) { return pane->fPage.fFlags; }

TBrowserPane* TakeRecord(TBrowser* browser)
{
    TBrowserPaneClass* paneClass = &browser->fPaneClass;
    for (int32_t i = 0; paneClass->fPool && i < kBrowserPaneClass_PoolSize; ++i) {
        TBrowserPane& record = paneClass->fPool[i];
        if (record.fPage.fFlags & TOVA_PANE_FREE) {
            std::memset(static_cast<void*>(&record), 0, sizeof(record));
            record.fPoolRecord = tova_true;
            return &record;
        }
    }
    if (paneClass->fAlloc) {
        TBrowserPane* pane = paneClass->fAlloc(browser, int32_t(sizeof(TBrowserPane)));
        if (pane)
            std::memset(static_cast<void*>(pane), 0, sizeof(*pane));
        return pane;
    }
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    return static_cast<TBrowserPane*>(tova_std_memory_zeroalloc(sizeof(TBrowserPane)));
}

void GiveBack(TBrowser* browser, TBrowserPane* pane)
{
    Assert(!(pane->fPage.fFlags & TOVA_PANE_FREE), "!(self->fPaneFlag & TOVA_PANE_FREE)", __LINE__);
    if (pane->fPoolRecord) {
        std::memset(static_cast<void*>(pane), 0, sizeof(*pane));
        Flags(pane) = TOVA_PANE_FREE;
        return;
    }
    if (browser->fPaneClass.fFree) {
        browser->fPaneClass.fFree(browser, pane);
        return;
    }
    tova_std_memory_free(pane);
}

// What every pane starts with: the window's settings through the class's
// filter, the class's image value and no automatic reload.
void SetUpRecord(TBrowserPane* pane, TBrowserWindow* window)
{
    const TBrowserPaneClass& paneClass = window->fBrowser->fPaneClass;
    pane->fSettings = window->fSettings;
    if (paneClass.fDefaultSettings)
        paneClass.fDefaultSettings(pane);
    pane->fImageValue = paneClass.fDefaultImageValue;
    pane->fReloadMode = 0;
    pane->fReloadDelay = -1;
    pane->fReloadStart = uint32_t(-1);
    pane->fReloadState = 0;
    pane->fRefreshTick = -1;
}

void AppendChild(TBrowserPane* parent, TBrowserPane* child)
{
    TBrowserPane** link = &parent->fFirstChild;
    while (*link)
        link = &(*link)->fNextSibling;
    *link = child;
    child->fPage.fParent = parent;
    child->fDepth = parent->fDepth + 1;
}

}  // namespace

TBrowserPane* TBrowserPane_FrameHolder(TBrowserPane* pane)
{
    TBrowserPane* holder = pane ? pane->fPage.fParent : nullptr;
    // A frame's record is in the depot of the frameset page that holds it,
    // above the panes of any framesets nested in that one (which have no
    // page of their own); an inline frame's in its parent's.
    if (holder && !(Flags(pane) & TOVA_PANE_IFRAMEROOT)) {
        while (holder && (Flags(holder) & TOVA_PANE_FRAMESET_NEST))
            holder = holder->fPage.fParent;
        Assert(!holder || (Flags(holder) & TOVA_PANE_FRAMESET), "parent_pane->fPaneFlag & TOVA_PANE_FRAMESET",
               __LINE__);
    }
    return holder;
}

void TBrowserPane_NotifyFrameDone(TBrowserPane* pane)
{
    if (!pane || !pane->fFramePix)
        return;
    // The frame's own load normally marked it already, through its element
    // there (tova_depot_loadevent.h); a page without a layout sends none.
    TBrowserPane* holder = TBrowserPane_FrameHolder(pane);
    TPageDepot* depot = holder ? TBrowserPane_PageDepot(holder) : nullptr;
    if (depot && TPageDepot_FrameDone(depot, pane))
        (void)TPageDepot_SendLoadEvent(depot);
}

void TBrowserPane_AbortNextContent(TBrowserPane* pane, int32_t mode)
{
    if (!pane->fNextContent)
        return;
    // The window stays on its page, so it answers that page's URL again, not
    // the one asked for (its host would show, reload and bookmark that one).
    const bool stays = mode == TOVA_PANE_ABORTNEXT_UNSHOWN || mode == TOVA_PANE_ABORTNEXT_EMPTYANSWER ||
                       mode == TOVA_PANE_ABORTNEXT_HANDEDOVER;
    if (stays && pane->fWindow && pane == &pane->fWindow->fRootPane)
        iTBrowserHistory_ForgetAskedURL(&pane->fWindow->fHistory);
    // A class that aborts next contents its own way does all of it.
    if (TBrowser* browser = TBrowserPane_Browser(pane); browser && browser->fPaneClass.fAbortNext) {
        browser->fPaneClass.fAbortNext(pane, mode);
        return;
    }
    TBrowserPane_ReportSecurity(pane, tova_true, tova_true);
    TBrowserWindow_CountDocumentProgress(pane->fWindow, -1, pane, nullptr, 0);
    if (mode != TOVA_PANE_ABORTNEXT_HANDEDOVER)
        TContent_Abort(pane->fNextContent);
    TContent_Delete(pane->fNextContent);
    pane->fNextContent = nullptr;
    pane->fHistoryStepContent = nullptr;
    pane->fNextDocument = 0;
    pane->fNextContentSecure = 0;
    TRequestOrigin_Clear(&pane->fNextOrigin);
    pane->fNextListener = nullptr;
    TBrowserPane_ForgetHistoryLoad(pane);
    // What was given for the content that will not come goes with it.
    if (pane->fNextLocalParams)
        TBrowser_RemoveLocalParams(TBrowserPane_Browser(pane), pane->fNextLocalParams);
    // A frame whose load ended without a page is through as far as its frameset is concerned.
    if (mode != 1)
        TBrowserPane_NotifyFrameDone(pane);
}

namespace {

void DropNextContent(TBrowserPane* pane) { TBrowserPane_AbortNextContent(pane, 1); }

}  // namespace

void TBrowserPane_SetContent(TBrowserPane* pane, TContent* content)
{
    DropNextContent(pane);
    pane->fNextContent = content;
    pane->fNextDocument = 0;
    pane->fNextFlag = Flags(pane) & 0x38000010u;
    pane->fNextContentSecure = 0;
    TRequestOrigin_Clear(&pane->fNextOrigin);
    if (content) {
        TBrowserWindow_CountDocumentProgress(pane->fWindow, 1, pane, nullptr, 0);
        (void)TBrowser_PostContentChanged(TBrowserPane_Browser(pane), pane, 0);
    }
    TBrowserPane_ReportSecurity(pane, tova_true, tova_false);
}

void TBrowserPane_ReplaceNextContent(TBrowserPane* pane, TContent* content, tova_bool abortOld)
{
    TContent* old = pane->fNextContent;
    if (!old || !content) {
        TBrowserPane_SetContent(pane, content);
        return;
    }
    // The load goes on under another content: nothing of the pane is reset.
    TBrowserWindow_CountDocumentProgress(pane->fWindow, 1, pane, nullptr, 0);
    TBrowserWindow_CountDocumentProgress(pane->fWindow, -1, pane, nullptr, 0);
    if (abortOld)
        TContent_Abort(old);
    TContent_Delete(old);
    // The content in its place brings the step the old one would have.
    if (pane->fHistoryStepContent == old)
        pane->fHistoryStepContent = content;
    pane->fNextContent = content;
    pane->fNextDocument = 0;
    pane->fNextContentSecure = 0;
    TBrowserPane_ReportSecurity(pane, tova_true, tova_false);
}

void TBrowserPane_AbortContent(TBrowserPane* pane)
{
    TContent* content = pane->fPageContent;
    if (!content)
        return;
    TBrowserPane_ReportSecurity(pane, tova_false, tova_true);
    if (!(Flags(pane) & TOVA_PANE_CONTENT_COUNTED)) {
        Flags(pane) |= TOVA_PANE_CONTENT_COUNTED;
        TBrowserWindow_CountDocumentProgress(pane->fWindow, -1, pane, content, 0);
    }
    TContent_Abort(content);
}

uint32_t TBrowserPane_DocRequestBy(const TBrowserPane* pane)
{
    return pane && pane->fPageContent ? TContent_By(pane->fPageContent) : 0u;
}

namespace {

// The next content made from a text on the spot.
int32_t LoadNextString(TBrowserPane* pane, TFixedString url, int32_t mime, const char* text, uint32_t flags)
{
    Flags(pane) |= TOVA_PANE_ABORT;
    TContent* content = nullptr;
    if (Content_NewForWriting(nullptr, url, mime, -1, flags, &content) != TOVA_E_OK || !content)
        return 0;
    if (text && !TContent_WriteData(content, text, int32_t(std::strlen(text)))) {
        TContent_Delete(content);
        return 0;
    }
    TBrowserPane_SetContent(pane, content);
    return 1;
}

// The class may keep a multi-part content for the pane to show as it is.
bool ShowsMultiContentItself(TBrowserPane* pane, TContent* content)
{
    TBrowser* browser = TBrowserPane_Browser(pane);
    return browser && browser->fPaneClass.fMultiContent && browser->fPaneClass.fMultiContent(pane, content);
}

bool ListensForUnload(TBrowserPane* pane)
{
    return (Flags(pane) & TOVA_PANE_STARTED) && !(Flags(pane) & (TOVA_PANE_UNLOAD_FIRED | TOVA_PANE_UNLOAD_DONE)) &&
           (pane->fUnloadListeners > 0 || TPageDepot_HearsUnload(TBrowserPane_PageDepot(pane)));
}

}  // namespace

// ---- Records and limits ------------------------------------------------------------------------------

int32_t TBrowser_PaneCount(const TBrowser* browser) { return browser ? browser->fPaneCount : 0; }

tova_bool TBrowserPane_CanMake(const TBrowserPane* pane, int32_t n)
{
    const TBrowserWindow* window = pane ? pane->fWindow : nullptr;
    const TBrowser* browser = window ? window->fBrowser : nullptr;
    if (!browser)
        return tova_false;
    return browser->fPaneCount + n <= browser->fPaneClass.fMaxPanes && window->fPaneCount + n <= window->fMaxPanes &&
                   pane->fDepth + 1 <= window->fMaxPaneDepth
               ? tova_true
               : tova_false;
}

tova_bool TBrowserPane_CountRoot(TBrowserWindow* window)
{
    TBrowser* browser = window->fBrowser;
    if (browser->fPaneCount + 1 > browser->fPaneClass.fMaxPanes)
        return tova_false;
    window->fMaxPanes = kBrowserPane_Max;
    window->fMaxPaneDepth = kBrowserPane_Max;
    window->fRootPane.fDepth = 1;
    window->fRootPane.fPage.fFlags |= TOVA_PANE_NETDOCCHAIN_DONE | TOVA_PANE_PAGEMAKER_DONE;
    SetUpRecord(&window->fRootPane, window);
    if (!TBrowserPane_MakeLocalParamRoots(&window->fRootPane))
        return tova_false;
    ++browser->fPaneCount;
    ++window->fPaneCount;
    return tova_true;
}

void TBrowserPane_UncountRoot(TBrowserWindow* window)
{
    TBrowserPane_RemoveChildren(&window->fRootPane);
    DropNextContent(&window->fRootPane);
    TBrowserPane_RemoveLocalParamRoots(&window->fRootPane);
    --window->fBrowser->fPaneCount;
    --window->fPaneCount;
}

TBrowserPane* TBrowserPane_New(TBrowserWindow* window, TBrowserPane* parent, tova_handle displayPane)
{
    TBrowser* browser = window ? window->fBrowser : nullptr;
    if (!browser || window->fPaneCount >= window->fMaxPanes || browser->fPaneCount >= browser->fPaneClass.fMaxPanes)
        return nullptr;
    TBrowserPane* pane = TakeRecord(browser);
    if (!pane)
        return nullptr;
    pane->fWindow = window;
    if (!TBrowserPane_MakeLocalParamRoots(pane)) {
        GiveBack(browser, pane);
        return nullptr;
    }
    ++browser->fPaneCount;
    ++window->fPaneCount;
    SetUpRecord(pane, window);
    TBrowserPane_TakeWindowBrowsingMode(pane);
    pane->fPlate = displayPane;
    Flags(pane) = TOVA_PANE_NETDOCCHAIN_DONE | TOVA_PANE_PAGEMAKER_DONE;
    pane->fWantedViewWidth = pane->fWantedViewHeight = -1;
    pane->fDepth = 1;
    if (parent) {
        if (Flags(parent) & TOVA_PANE_SCRIPTS_ABORTED)
            Flags(pane) |= TOVA_PANE_SCRIPTS_ABORTED;
        // A frame inside markup that may run no scripts runs none either.
        pane->fScriptsOff = parent->fScriptsOff;
        pane->fDepth = parent->fDepth + 1;
    }
    return pane;
}

void TBrowserPane_Free(TBrowserPane* pane)
{
    TBrowserWindow* window = pane->fWindow;
    TBrowser_CancelPaneCommands(TBrowserPane_Browser(pane), pane, 0);
    DropNextContent(pane);
    TBrowserPane_Tidy(pane);
    // The record goes back to the pool: a later pane in it must not find this one's focus.
    TPageDepot_ForgetFocusState(pane);
    TBrowserPane_RemoveLocalParamRoots(pane);
    if (pane->fSourceURL)
        (void)TFixedString_Delete(pane->fSourceURL);
    pane->fSourceURL = tova_handle_nil;
    TBrowserPane_SetBaseString(pane, tova_handle_nil);
    TBrowserPane_SetAltString(pane, tova_handle_nil);
    TBrowserPane_Unselect(pane, tova_true);
    TBrowserPane_ForgetInWindow(pane);
    // The window's root pane shows in the window's own display pane, which the window ends.
    const TBrowserDisplayPaneHooks* hooks = window->fBrowser ? window->fBrowser->fPaneClass.fDisplayPanes : nullptr;
    if (void* host = TBrowserPane_HostPane(pane); !hooks && pane != &window->fRootPane && !pane->fPlate.fId && host) {
        if (Flags(pane) & TOVA_PANE_IFRAMEROOT)
            TBrowserPane_AWSDestroyInlineFramePane(pane, nullptr);
        else
            TBrowserPane_AWSDestroyPane(pane, nullptr);
        // The host pane is gone with that: there is nothing left to detach.
        TBrowserPane_ForgetHostPane(pane, host);
    }
    TBrowserPane_DetachHostPane(pane);
    if (hooks && hooks->fDelete && pane->fPlate.fId && pane != &window->fRootPane)
        hooks->fDelete(hooks->fData, pane, pane->fPlate,
                       (Flags(pane) & TOVA_PANE_IFRAMEROOT) ? tova_true : tova_false);
    pane->fPlate = tova_handle_nil;
    pane->fChildIndex = 0;
    --window->fBrowser->fPaneCount;
    --window->fPaneCount;
    if (window->fFocusedPane == pane)
        window->fFocusedPane = nullptr;
    if (window->fSelectedPane == pane)
        window->fSelectedPane = nullptr;
    GiveBack(window->fBrowser, pane);
}

namespace {

int32_t NewFramePane(TBrowserPane* pane, tova_bool noElement, bool inlineFrame, TBrowserPane** outChild);

}  // namespace

int32_t TBrowserPane_NewFrame(TBrowserPane* pane, tova_bool noElement, TBrowserPane** outChild)
{
    return NewFramePane(pane, noElement, false, outChild);
}

int32_t TBrowserPane_NewInlineFramePane(TBrowserPane* pane, TBrowserPane** outChild)
{
    return NewFramePane(pane, tova_true, true, outChild);
}

namespace {

int32_t NewFramePane(TBrowserPane* pane, tova_bool noElement, bool inlineFrame, TBrowserPane** outChild)
{
    *outChild = nullptr;
    TBrowser* browser = TBrowserPane_Browser(pane);
    if (!TBrowserPane_CanMake(pane, 1)) {
        (void)TBrowser_PostErrorNotice(browser, 2, pane, 3, 0, 1);
        return -1;
    }
    const tova_pix element = noElement ? tova_pix_nil : pane->fFrameElementPix;
    const TBrowserDisplayPaneHooks* hooks = browser ? browser->fPaneClass.fDisplayPanes : nullptr;
    tova_handle displayPane = tova_handle_nil;
    if (hooks && hooks->fMakeFrame && !hooks->fMakeFrame(hooks->fData, pane, element, &displayPane)) {
        (void)TBrowser_PostErrorNotice(browser, 2, pane, 2, 0, 1);
        return -1;
    }
    TBrowserPane* child = TBrowserPane_New(pane->fWindow, pane, displayPane);
    if (!child) {
        if (hooks && hooks->fDrop && displayPane.fId)
            hooks->fDrop(hooks->fData, pane->fWindow, displayPane);
        (void)TBrowser_PostErrorNotice(browser, 2, pane, 2, 0, 1);
        return -6;
    }
    Flags(child) |= TOVA_PANE_NEWFRAME;
    // Without a front end of its own the frame shows in a pane of the host's
    // display: a frameset's frame beside the frameset's pane, where the
    // frameset's layout places it, an inline frame inside its page's pane.
    if (!hooks) {
        int32_t word = 0;
        void* holder = nullptr;
        void* host = nullptr;
        const int32_t made = inlineFrame ? TBrowserPane_AWSCreateInlineFramePane(pane, &holder, &host)
                                         : TBrowserPane_AWSCreatePane(pane, nullptr, &word, &host);
        if (made && host)
            TBrowserPane_AttachHostPane(browser, child, host);
    }
    // Whoever made its display pane, the frame stands in its page as an inline one.
    if (inlineFrame) {
        Flags(child) |= TOVA_PANE_IFRAMEROOT;
        Flags(pane) |= TOVA_PANE_HAS_IFRAMES;
    }
    if (element) {
        Flags(child) |= uint32_t(TOVA_PANE_HAS_FRAME_ELEMENT);
        child->fNextFlag |= uint32_t(TOVA_PANE_HAS_FRAME_ELEMENT);
        child->fFrameElementPix = element;
    }
    AppendChild(pane, child);
    *outChild = child;
    return 0;
}

}  // namespace

void TBrowserPane_RemoveChildren(TBrowserPane* pane)
{
    while (TBrowserPane* child = pane->fFirstChild) {
        TBrowserPane_RemoveChildren(child);
        TBrowserPane_Unlink(child, kBrowserPaneUnlink_FromParent);
        TBrowserPane_Free(child);
    }
}

// ---- The tree walk -----------------------------------------------------------------------------------

void TPaneTreeVisit_Initialize(TPaneTreeVisit* visit, TBrowserPane* pane, int32_t direction)
{
    visit->fPane = pane;
    visit->fDirection = int16_t(direction);
    visit->fVisited = 0;
}

tova_bool TPaneTreeVisit_IsDone(const TPaneTreeVisit* visit, const TBrowserPane* pane, int32_t direction)
{
    return visit->fVisited && visit->fPane == pane && visit->fDirection == direction ? tova_true : tova_false;
}

int32_t TPaneTreeVisit_Next(TPaneTreeVisit* visit, TBrowserPane** outPane, int32_t* outDirection, tova_bool skip)
{
    auto waiting = [skip](const TBrowserPane* p) {
        return skip && (p->fPage.fFlags & TOVA_PANE_WAITING_REUSE) != 0;
    };
    int32_t result = 0;
    if (!visit->fVisited) {
        visit->fVisited = 1;
    } else if (visit->fDirection == 1) {
        TBrowserPane* child = visit->fPane->fFirstChild;
        while (child && waiting(child))
            child = child->fNextSibling;
        if (child) {
            visit->fPane = child;
            result = 1;
        } else {
            visit->fDirection = 0;
        }
    } else {
        TBrowserPane* sibling = visit->fPane->fNextSibling;
        while (sibling && waiting(sibling))
            sibling = sibling->fNextSibling;
        if (sibling) {
            visit->fPane = sibling;
            visit->fDirection = 1;
        } else {
            visit->fPane = visit->fPane->fPage.fParent;
            result = -1;
        }
    }
    *outPane = visit->fPane;
    *outDirection = visit->fDirection;
    return result;
}

void TPaneTreeVisit_Current(const TPaneTreeVisit* visit, TBrowserPane** outPane, int32_t* outDirection)
{
    *outPane = visit->fPane;
    *outDirection = visit->fDirection;
}

void TPaneTreeVisit_SkipChildren(TPaneTreeVisit* visit)
{
    Assert(visit->fDirection == 1 && visit->fVisited, "self->fDirection == TOVA_DOWN && self->fVisited", __LINE__);
    // The next step then stands on the same pane on its way up.
    visit->fDirection = 0;
    visit->fVisited = 0;
}

// ---- Contents and the switch --------------------------------------------------------------------------

TContent* TBrowserPane_NextContent(const TBrowserPane* pane) { return pane ? pane->fNextContent : nullptr; }

int32_t TBrowserPane_LoadBlank(TBrowserPane* pane, TFixedString url, uint32_t requestFlags)
{
    TFixedString made = tova_handle_nil;
    if (!url) {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        made = FixedString_NewCS("about:blank");
        if (!made)
            return 0;
    }
    const int32_t result = LoadNextString(pane, url ? url : made, TOVA_MIMEID_TEXT_HTML, kBlankText, requestFlags);
    if (result)
        TContent_EndWrite(pane->fNextContent);
    if (made)
        (void)TFixedString_Delete(made);
    return result;
}

namespace {

// A form's answer that the history asks for again and the cache no longer
// holds (or whose sent data went) is shown as the browser's own page saying
// so, not as an empty one; the page is not cached as the answer.
void WriteExpiredPage(TBrowserPane* pane)
{
    TContent* next = pane->fNextContent;
    const int32_t error = TContent_ErrorCode(next);
    if (error != TOVA_E_HTTP_CACHE_NONE && error != TOVA_E_HTTP_CACHE_EXPIRE)
        return;
    TBrowser* browser = TBrowserPane_Browser(pane);
    TContentSpec* spec = TContent_ContentSpec(next);
    if (!browser || !browser->fExpiredPage || !spec || !(next->fRequestFlag & TOVA_CONTENT_BY_HISTORY) ||
        TContent_CurrentLength(next) > 0)
        return;
    const TURLStringText page(browser->fExpiredPage);
    if (!TContentSpec_IsWriteOpen(spec)) {
        // Nothing came: the page is the whole of the content.
        spec->fCoreSpec->fContentLength = -1;
        TContentSpec_BeginWrite(spec, page.Length());
    }
    // A write that finds no memory leaves the content failed with -6.
    if (TContent_WriteData(next, page.Text(), page.Length())) {
        TContent_EndWrite(next);
        TContent_SetContentType(next, TOVA_MIMEID_TEXT_HTML, tova_true);
        // The page is made from it as from any answer.
        spec->fFlag = (spec->fFlag | TOVA_CONTENTSPEC_FLAG_TYPE) & ~uint32_t(TOVA_CONTENTSPEC_FLAG_ERROR);
        spec->fErrorCode = 0;
    }
    TContentCoreSpec_SetFlag(spec->fCoreSpec, TOVA_CORESPEC_FLAG_NOCACHE, tova_true);
}

}  // namespace

int32_t TBrowserPane_CheckNext(TBrowserPane* pane)
{
    if (!pane->fNextContent) {
        TBrowserPane_ReportSecurity(pane, tova_false, tova_false);
        return 0;
    }
    // The response's header bits are the load's, shared by every content on it.
    const TContentSpec* spec = TContent_Spec(pane->fNextContent);
    constexpr uint32_t kHeaderBits = TOVA_CONTENTSPEC_FLAG_DATA | TOVA_CONTENTSPEC_FLAG_TYPE;
    if (!TContent_CheckDone(pane->fNextContent) && (!spec || (spec->fFlag & kHeaderBits) != kHeaderBits)) {
        TBrowserPane_ReportSecurity(pane, tova_true, tova_false);
        return 0;
    }
    if (TContent_CheckDone(pane->fNextContent))
        WriteExpiredPage(pane);
    // The MIME handler table decides whether the pane shows the content at all.
    if (!TBrowserPane_DispatchNextContent(pane))
        return 0;
    if ((Flags(pane) & (TOVA_PANE_UNLOAD_FIRED | TOVA_PANE_UNLOAD_DONE)) == TOVA_PANE_UNLOAD_FIRED)
        return 0;
    return 2;
}

int32_t TBrowserPane_FireUnload(TBrowserPane* pane, const TPageUnloadEvent* fired)
{
    const int32_t reason = fired->fFiredBy;
    Assert(reason >= 0 && reason <= 2, "0 <= in_reason && in_reason <= 2", __LINE__);
    int32_t count = 0;
    TBrowserPane_EachDown(pane, [&](TBrowserPane* p) { count += ListensForUnload(p) ? 1 : 0; });
    if (count == 0) {
        Flags(pane) |= TOVA_PANE_UNLOAD_DONE;
        return 0;
    }
    // Set first: a handler may be through before the next pane is told.
    pane->fUnloadPending = count;
    TBrowserPane_EachDown(pane, [&](TBrowserPane* p) {
        if (!ListensForUnload(p))
            return;
        TPageUnloadEvent event = *fired;
        event.fPane = p;
        event.fStartPane = pane;
        event.fCount = p == pane ? count : 0;
        Flags(p) |= TOVA_PANE_UNLOAD_FIRED;
        p->fUnloadStartPane = pane;
        TPageEditor_SendPageEvent(p->fParts ? &p->fParts->fLayout.fEditor : nullptr, tova_pix_nil, &event);
    });
    // The starting pane carries the fired state until every handler is through.
    Flags(pane) |= TOVA_PANE_UNLOAD_FIRED;
    pane->fUnloadReason = reason;
    return 1;
}

void TPageEditor_SendPageEvent(TPageEditor* editor, tova_pix target, const TPageUnloadEvent* event)
{
    (void)editor;
    (void)target;
    if (event && event->fPane) {
        ++event->fPane->fUnloadEvents;
        event->fPane->fUnloadValue = event->fValue;
        // The page's unload listeners hear it at its element root.
        (void)TPageDepot_SendUnloadEvent(TBrowserPane_PageDepot(event->fPane));
    }
}

void TBrowserPane_NotifyUnloadDone(TBrowserPane* pane)
{
    Flags(pane) |= TOVA_PANE_UNLOAD_DONE;
    // The page waiting for the handlers may come now: the handlers end within
    // a step that has already found nothing to switch, so the host is asked
    // for another.
    if (pane->fNextContent)
        TBrowser_WakeUpHost(TBrowserPane_Browser(pane));
    // A window whose closing waited for its pages' handlers may close now.
    const int32_t reason = pane->fUnloadReason;
    pane->fUnloadReason = 0;
    if (reason == TOVA_PAGEEVENT_UNLOAD_BY_CLOSEWINDOW && pane->fWindow && pane == &pane->fWindow->fRootPane)
        (void)TBrowser_PostCloseNow(TBrowserPane_Browser(pane), pane->fWindow);
}

int32_t TBrowserPane_UnloadDefaultAction(TBrowserPane* pane)
{
    if (!pane)
        return 1;
    TBrowserPane* start = pane->fUnloadStartPane ? pane->fUnloadStartPane : pane;
    pane->fUnloadStartPane = nullptr;
    if (start->fUnloadPending <= 0) {
        Assert(false, "Missing unload event !!", __LINE__);
        TBrowserPane_NotifyUnloadDone(start);
        return 1;
    }
    if (pane != start)
        Flags(pane) |= TOVA_PANE_UNLOAD_DONE;
    if (--start->fUnloadPending > 0)
        return pane == start ? 0 : 1;
    // The last handler is through: the content may go (or the window close).
    TBrowserPane_NotifyUnloadDone(start);
    return 1;
}

void TBrowserPane_SetUnloadListeners(TBrowserPane* pane, int32_t count) { pane->fUnloadListeners = count; }

namespace {


}  // namespace

int32_t TBrowserPane_SwitchContent(TBrowserPane* pane)
{
    if (!pane->fNextContent)
        return -1;
    // An error answer without a body shows nothing: the old page stays, its unload handlers unasked.
    if (TContent_IsError(pane->fNextContent) && TContent_ErrorCode(pane->fNextContent) == TOVA_CONTENT_E_EMPTYSTATUS) {
        TBrowser* browser = TBrowserPane_Browser(pane);
        TContent* replacement = browser && browser->fPaneClass.fReplaceEmpty
                                    ? browser->fPaneClass.fReplaceEmpty(pane, pane->fNextContent)
                                    : nullptr;
        if (!replacement) {
            TBrowserPane_AbortNextContent(pane, TOVA_PANE_ABORTNEXT_EMPTYANSWER);
            return -1;
        }
        // The replacement is dispatched as any next content, at the next step.
        TBrowserPane_ReplaceNextContent(pane, replacement, tova_true);
        return -2;
    }
    if (!(Flags(pane) & (TOVA_PANE_UNLOAD_FIRED | TOVA_PANE_UNLOAD_DONE))) {
        const TPageUnloadEvent replaced{TOVA_PAGEEVENT_UNLOAD_BY_CHANGECONTENT, nullptr, 0, nullptr, nullptr, 0};
        (void)TBrowserPane_FireUnload(pane, &replaced);
        Assert((Flags(pane) & (TOVA_PANE_UNLOAD_DONE | TOVA_PANE_UNLOAD_FIRED)) != 0,
               "self->fPaneFlag & (TOVA_PANE_UNLOAD_DONE|TOVA_PANE_UNLOAD_FIRED)", __LINE__);
    }
    const uint32_t unload = Flags(pane) & (TOVA_PANE_UNLOAD_FIRED | TOVA_PANE_UNLOAD_DONE);
    if (unload == TOVA_PANE_UNLOAD_FIRED)
        return -2;
    if (unload == (TOVA_PANE_UNLOAD_FIRED | TOVA_PANE_UNLOAD_DONE)) {
        Flags(pane) &= ~TOVA_PANE_UNLOAD_FIRED;
        return -2;
    }
    TContent* content = pane->fNextContent;
    const bool renovated = (TContent_By(content) & TOVA_CONTENT_BY_MULTICONTENT_ROOT) != 0;
    // A page asked for as a new step of the window's history is one once it
    // arrives (the page it replaces was recorded when it was asked for).
    const bool step = pane->fWindow && !pane->fHistoryEntry && content == pane->fHistoryStepContent;
    // The page it leaves is recorded as it is now, not as it was when the
    // next content was asked for.
    if (pane->fWindow)
        iTBrowserHistory_PreLoadAtSwitch(&pane->fWindow->fHistory, pane, step ? tova_true : tova_false);
    // The old page, its content, its frames and its title go; the empty
    // document made for a new window or frame replaces nothing.
    if (!(pane->fNextFlag & TOVA_PANE_NEXT_BLANK_FOR_NEW))
        TBrowserPane_ResetTree(pane, renovated ? kBrowserPaneReset_RenovateRenovated : kBrowserPaneClose_Clear);
    pane->fNextContent = nullptr;
    pane->fDocument = pane->fNextDocument;
    pane->fNextDocument = 0;
    // A content the reset did not end (the pane was not reset) gives its
    // count in the window's document progress back, and its page goes.
    if (pane->fPageContent && !(Flags(pane) & TOVA_PANE_CONTENT_COUNTED))
        TBrowserWindow_CountDocumentProgress(pane->fWindow, -1, pane, nullptr, 0);
    TBrowserPane_EndPage(pane);
    TBrowserPane_SetTitle(pane, nullptr, 0, -1);
    TBrowserPane_SetCurrentContent(pane, content);
    pane->fContentSecure = pane->fNextContentSecure;
    pane->fNextContentSecure = 0;
    pane->fOrigin = pane->fNextOrigin;
    TRequestOrigin_Clear(&pane->fNextOrigin);
    // A renovated page keeps the listener of the page it re-makes.
    if (!renovated)
        pane->fListener = pane->fNextListener;
    pane->fNextListener = nullptr;
    // Aborted scripts stay aborted for a content that asks for it, and under
    // a parent whose scripts were aborted.
    uint32_t old = Flags(pane);
    if (!(content->fFlag & 0x40000u))
        old &= ~uint32_t(TOVA_PANE_SCRIPTS_ABORTED);
    if (pane->fPage.fParent && (Flags(pane->fPage.fParent) & TOVA_PANE_SCRIPTS_ABORTED))
        old |= TOVA_PANE_SCRIPTS_ABORTED;
    const uint32_t next = pane->fNextFlag;
    Flags(pane) = (next & ~0xFF00u) | ((next | (old & TOVA_PANE_SCRIPTS_ABORTED)) & 0xFF00u) |
                  TOVA_PANE_PAGEMAKER_DONE;
    pane->fNextFlag = 0;
    // Values a renovation gave for the frames of the page before are not this page's.
    pane->fHasRenovateValues = tova_false;
    // The parameters given for the next content are now the current ones;
    // the emptied root waits for the content after it.
    const tova_pix params = pane->fLocalParams;
    pane->fLocalParams = pane->fNextLocalParams;
    pane->fNextLocalParams = params;
    // A history load shows its page where the window left it.
    const tova_pix entry = pane->fHistoryEntry;
    pane->fHistoryEntry = tova_pix_nil;
    pane->fHistoryStepContent = nullptr;
    if (entry && pane->fWindow) {
        TBrowserWindow_GoToHistoryEntry(pane->fWindow, entry);
        // Before the page makes its inputs, which take what is left.
        TBrowserHistory_DropFreshFormValues(&pane->fWindow->fHistory, pane);
    } else if (step)
        (void)TBrowserHistory_AddPaneContent(&pane->fWindow->fHistory, pane);
    (void)TBrowserPane_SyncSettings(pane);
    // A new document starts at its top: the view words of the page before
    // would otherwise be drawn back into it.
    if (!renovated)
        pane->fScrollX = pane->fScrollY = 0;
    if (!TBrowserPane_Start(pane, &pane->fOrigin)) {
        TBrowserPane_AbortContent(pane);
        return -1;
    }
    int32_t posX = 0, posY = 0;
    pane->fPendingScroll = entry && pane->fWindow &&
                                   iTBrowserHistory_EntryPosition(&pane->fWindow->fHistory, entry, &posX, &posY)
                               ? tova_true
                               : tova_false;
    if (pane->fPendingScroll) {
        pane->fPendingScrollX = posX;
        pane->fPendingScrollY = posY;
    }
    // A frame the history asked for (or the root of a step) takes the place
    // and focus its node recorded.
    if (pane->fWindow && (TContent_By(content) & TOVA_CONTENT_BY_HISTORY) && (entry || pane != &pane->fWindow->fRootPane))
        TBrowserHistory_PaneArrived(&pane->fWindow->fHistory, pane);
    TBrowser* browser = TBrowserPane_Browser(pane);
    (void)TBrowser_PostContentChanged(browser, pane, 1);
    (void)TBrowser_PostPaneNotice(browser, pane, 0);
    if (pane->fFirstChild)
        (void)TBrowser_PostPaneNotice(browser, pane, 2);
    // A window that gave its reserve back (to clear itself) has it again
    // with the page it now shows.
    if (pane->fWindow && pane == &pane->fWindow->fRootPane)
        TBrowser_MakeReserveBlock(browser);
    return 0;
}

int32_t TBrowserPane_Start(TBrowserPane* pane, const TRequestOrigin* origin)
{
    Assert(!(Flags(pane) & TOVA_PANE_STARTED), "!TBrowserPane_IsStarted(self)", __LINE__);
    if (Flags(pane) & TOVA_PANE_STARTED)
        return 0;
    // A markup content is parsed and made into a page; any other is shown
    // once it is complete.
    if (TBrowserPane_StartPage(pane) < 0)
        return 0;
    Flags(pane) &= ~(TOVA_PANE_NETDOCCHAIN_DONE | TOVA_PANE_PAGEMAKER_DONE | TOVA_PANE_STOP | TOVA_PANE_STOP_SCRIPTS |
                     TOVA_PANE_ABORT);
    if (origin && origin != &pane->fOrigin)
        TRequestOrigin_Copy(&pane->fOrigin, origin);
    TBrowserWindow_CountDocumentProgress(pane->fWindow, 1, pane, nullptr, 0);
    Flags(pane) |= TOVA_PANE_STARTED;
    TBrowserPane_CheckFragment(pane);
    return 1;
}

namespace {

int32_t ProgressStep(TBrowserPane* pane, int32_t* outWait);

}  // namespace

int32_t TBrowserPane_Progress(TBrowserPane* pane, int32_t* outWait)
{
    *outWait = INT32_MAX;
    if (Flags(pane) & TOVA_PANE_WAITING_REUSE)
        return 1;
    ++pane->fStepDepth;
    Flags(pane) |= TOVA_PANE_IN_STEP;
    // The page's step keeps its stages' longest durations itself.
    const int32_t result = ProgressStep(pane, outWait);
    const bool reload = result != 2 && TBrowserPane_CheckAutoReload(pane, outWait);
    --pane->fStepDepth;
    Flags(pane) &= ~TOVA_PANE_IN_STEP;
    if (reload)
        TBrowser_PaneReload(TBrowserPane_Browser(pane), pane, pane->fReloadMode);
    return result;
}

namespace {

int32_t ProgressStep(TBrowserPane* pane, int32_t* outWait)
{
    if (TBrowserPane_CheckNext(pane) == 2) {
        *outWait = 0;
        return 2;
    }
    TContent* content = pane->fPageContent;
    // A complete content is counted out once, with its error when it failed.
    if ((Flags(pane) & TOVA_PANE_STARTED) && content && !(Flags(pane) & TOVA_PANE_CONTENT_COUNTED) &&
        TContent_CheckDone(content)) {
        Flags(pane) |= TOVA_PANE_CONTENT_COUNTED;
        TBrowserWindow_CountDocumentProgress(pane->fWindow, -1, pane, content, 0);
    }
    if ((Flags(pane) & TOVA_PANE_STARTED) && pane->fParts) {
        const uint32_t done = TBrowserPane_StepPage(pane, outWait);
        if (done & 0x1)
            Flags(pane) |= TOVA_PANE_NETDOCCHAIN_DONE;
        if ((done & 0x3) == 0x3)
            TBrowserPane_PageDone(pane);
    } else if ((Flags(pane) & TOVA_PANE_STARTED) && content && TBrowser_IsMultipartType(TContent_ContentType(content)) &&
               !(Flags(pane) & TOVA_PANE_PAGEMAKER_DONE) && !ShowsMultiContentItself(pane, content)) {
        // A multipart content shows one of its parts: once that is the next
        // content, the multipart's own showing is over.
        const int32_t handled = pane->fNextContent ? TOVA_E_WOULDBLOCK
                                                   : TBrowser_MultipartHandler(TBrowserPane_Browser(pane), content, pane);
        if (handled != TOVA_E_WOULDBLOCK)
            (void)TBrowser_PostLoadError(TBrowserPane_Browser(pane), pane, handled, TContent_StatusCode(content),
                                         TContent_URL(content), TContent_By(content) & 0xFFF000u, 0, tova_false);
        // Until the whole document has come there is nothing to show: its
        // data, not the pane, brings the next step.
        if (handled != TOVA_E_WOULDBLOCK || pane->fNextContent) {
            Flags(pane) |= TOVA_PANE_NETDOCCHAIN_DONE;
            TBrowserPane_PageDone(pane);
            *outWait = 0;
        }
    } else if ((Flags(pane) & TOVA_PANE_STARTED) && content) {
        // A content without a page of its own is shown once it is complete;
        // its data, not the pane, brings the next step.
        if (TContent_CheckDone(content)) {
            Flags(pane) |= TOVA_PANE_NETDOCCHAIN_DONE;
            TBrowserPane_PageDone(pane);
        }
    }
    return 1;
}

}  // namespace

int32_t TBrowserPane_RemakePage(TBrowserPane* pane)
{
    TContent* content = pane->fPageContent;
    if (!(Flags(pane) & TOVA_PANE_STARTED) || !pane->fParts || !content || !TContent_CheckDone(content))
        return 0;
    TBrowserPane_EndPage(pane);
    const int32_t started = TBrowserPane_StartPage(pane);
    // The page counts in the window's progress again until it is made.
    if (Flags(pane) & TOVA_PANE_PAGEMAKER_DONE)
        TBrowserWindow_CountDocumentProgress(pane->fWindow, 1, pane, nullptr, 0);
    Flags(pane) &= ~(TOVA_PANE_NETDOCCHAIN_DONE | TOVA_PANE_PAGEMAKER_DONE);
    return started > 0 ? 1 : -1;
}

void TBrowserPane_PageDone(TBrowserPane* pane)
{
    if (Flags(pane) & TOVA_PANE_PAGEMAKER_DONE)
        return;
    if (TPageDepot* depot = TBrowserPane_PageDepot(pane))
        depot->fFlag |= TOVA_DEPOT_LOAD_STATE;
    if (pane->fRefreshTick >= 0)
        pane->fRefreshTick = -1;
    if (!pane->fTitle)
        TBrowserPane_SetTitle(pane, "", 0, -1);
    TBrowserWindow_RecordVisit(pane->fWindow, pane);
    Flags(pane) |= TOVA_PANE_PAGEMAKER_DONE;
    TBrowserWindow_CountDocumentProgress(pane->fWindow, -1, pane, nullptr, 0);
    // A delay of 0 is a reload due as soon as the page is loaded; only -1 is none.
    if (pane->fReloadDelay >= 0) {
        pane->fReloadState |= 0x2;
        pane->fReloadStart = tovaGetTickCountPeer();
    }
    pane->fReloadState |= 0x1;
    if (TBrowserPageParts* parts = pane->fParts) {
        TPageEditor_FinishPage(&parts->fLayout.fEditor);
        // A position kept for the page wins over the place its fragment names.
        if (pane->fPendingScroll) {
            pane->fPendingScroll = tova_false;
            pane->fFragmentPending = tova_false;
            // Through the pane, whose view words the drawing reads back.
            (void)TBrowserPane_ScrollTo(pane, pane->fPendingScrollX, pane->fPendingScrollY);
        } else if (pane->fFragmentPending) {
            TBrowserPane_ScrollToFragment(pane);
        }
        // The made page replaces what the host showed.
        TBrowserPane_RedrawAll(TBrowserPane_Browser(pane), pane);
    }
    // The page's load follows its pictures' (sent as the page was finished)
    // and waits for its frames; a framed page's goes on to the page holding
    // its frame.
    (void)TPageDepot_SendLoadEvent(TBrowserPane_PageDepot(pane));
    TBrowserPane_NotifyFrameDone(pane);
}

void TBrowserPane_StopTree(TBrowserPane* start, uint32_t bits)
{
    if (!start)
        return;
    TBrowserPane_EachDown(start, [bits](TBrowserPane* pane) { TBrowserPane_ApplyStop(pane, bits, tova_false); });
}
