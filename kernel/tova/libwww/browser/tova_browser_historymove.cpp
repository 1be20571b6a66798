// Browser core: history moves the host confirms, and the frames a history step keeps.
#include "tova/libwww/browser/tova_browser_historymove.h"

#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_formvalues.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_target.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_save_multi.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;
// The move's own flags carry the content class options (0x4000000, 0x2000000) to use.
constexpr uint32_t kBy_ClassOptionsGiven = 0x20000000u;

// The pane's place under the root pane: the child index at each depth, the
// root's child first; false for the root itself or a pane nested deeper than
// a window's panes can be.
bool PathOf(const TBrowserPane* pane, int32_t (&path)[kBrowserHistory_MaxDepth], int32_t* depth)
{
    int32_t n = 0;
    int32_t reversed[kBrowserHistory_MaxDepth];
    for (const TBrowserPane* at = pane; at && at->fPage.fParent; at = at->fPage.fParent) {
        if (n == kBrowserHistory_MaxDepth)
            return false;
        int32_t index = 0;
        for (const TBrowserPane* c = at->fPage.fParent->fFirstChild; c && c != at; c = c->fNextSibling)
            ++index;
        reversed[n++] = index;
    }
    for (int32_t i = 0; i < n; ++i)
        path[i] = reversed[n - 1 - i];
    *depth = n;
    return n > 0;
}

char* CopyURLText(TFixedString url)
{
    TURLStringText text(url);
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    auto* copy = static_cast<char*>(tova_std_memory_alloc(text.Length() + 1));
    if (copy) {
        std::memcpy(copy, text.Text(), size_t(text.Length()));
        copy[text.Length()] = 0;
    }
    return copy;
}

void CopyText(const char* text, int32_t charset, char (&to)[kBrowserCommand_TextCapacity])
{
    TBrowserCommand_CopyShownText(text, text ? int32_t(std::strlen(text)) : 0, charset, to);
}

void ClearMoveMark(TBrowserCommand* command)
{
    if (command->fWindow)
        command->fWindow->fHistory.fFlag &= ~kBrowserHistory_MoveRunning;
}

void ReleaseEntries(TBrowser* browser, TBrowserHistoryPaneEntry* entries, int32_t count)
{
    for (int32_t i = 0; entries && i < count; ++i)
        TBrowser_ReleaseCacheEntry(browser, entries[i].fCacheEntry);
}

}  // namespace

const void* TBrowser_AcquireCacheEntry(TBrowser* browser, TFixedString url, int32_t method, TPostData* post,
                                       int32_t requestID)
{
    const TBrowserMemoryCache* cache = browser ? browser->fMemoryCache : nullptr;
    return cache && cache->fAcquire && url ? cache->fAcquire(cache->fData, url, method, post, requestID) : nullptr;
}

void TBrowser_ReleaseCacheEntry(TBrowser* browser, const void* entry)
{
    const TBrowserMemoryCache* cache = browser ? browser->fMemoryCache : nullptr;
    if (entry && cache && cache->fRelease)
        cache->fRelease(cache->fData, entry);
}

tova_pix TBrowserHistory_CanBackForw(TBrowserWindow* window, int32_t n)
{
    if (!window || (window->fHistory.fFlag & kBrowserHistory_BusyMask) || window->fHistory.fCurrentIndex < 0)
        return tova_pix_nil;
    return TBrowserHistory_EntryFromCurrent(&window->fHistory, n);
}

tova_bool TBrowserHistory_BackForw(TBrowserHistory* history, int32_t n, uint32_t options,
                                   const TRequestOrigin* origin)
{
    TBrowserWindow* window = history ? history->fWindow : nullptr;
    if (!window || n == 0 || !TBrowserHistory_CanBackForw(window, n))
        return tova_false;
    if ((history->fFlag & kBrowserHistory_MoveRunning) || history->fPendingEntry) {
        tovaDebugPrintfPeer("History transition is already running\n");
        return tova_false;
    }
    (void)TBrowserHistory_RecordCurrent(history);
    iTBrowserHistory_Changed(history, 1);
    // The post sets the running mark once the command is queued.
    return TBrowser_PostHistoryMove(history->fBrowser, window, n, options, origin) ? tova_true : tova_false;
}

namespace {

bool ShowsRecorded(const TContent* content, const char* url);

// The frames of the window's frameset page whose page in the entry is not
// the one they show or are loading, each handed to `visit`; the frames
// under a frame visited come with its page.
template <typename Visit>
void EachChangedFrame(const TBrowserHistory* history, const TBrowserHistoryEntry* entry, TBrowserPane* first,
                      Visit& visit)
{
    for (TBrowserPane* pane = first; pane; pane = pane->fNextSibling) {
        const THistoryNodePin node{history, iTBrowserHistory_FindPaneNode(history, entry, pane)};
        if (node && node->fURL && !ShowsRecorded(pane->fNextContent, node->fURL) &&
            !ShowsRecorded(pane->fPageContent, node->fURL)) {
            if (!(pane->fPage.fFlags & TOVA_PANE_WAITING_REUSE))
                visit(pane, static_cast<const THistoryPaneNode*>(node.Get()));
            continue;
        }
        EachChangedFrame(history, entry, pane->fFirstChild, visit);
    }
}

}  // namespace

tova_bool TBrowserHistory_IsFramesStep(const TBrowserWindow* window, tova_pix target)
{
    const tova_pix current = window ? window->fHistory.fCurrentEntry : tova_pix_nil;
    if (!current || !target || current == target)
        return tova_false;
    const bool frameset = (window->fRootPane.fPage.fFlags & TOVA_PANE_FRAMESET_MADE) != 0;
    if (!frameset && !window->fRootPane.fFirstChild)
        return tova_false;
    const TBrowserHistory* history = &window->fHistory;
    const THistoryEntryPin a{history, current};
    const THistoryEntryPin b{history, target};
    if (!iTBrowserHistory_SameEntryURL(a.Get(), b.Get()))
        return tova_false;
    if (frameset)
        return tova_true;
    // A page with inline frames under one address is another state of the
    // page shown only when every step on the way is one of its frames: none
    // a form sent, a saved page served or another page came between.
    const bool back = iTBrowserHistory_Distance(history, current, target) < 0;
    for (tova_pix at = current;; at = back ? iTBrowserHistory_PrevEntry(history, at)
                                           : iTBrowserHistory_NextEntry(history, at)) {
        const THistoryEntryPin step{history, at};
        if (!step || !iTBrowserHistory_SameEntryURL(a.Get(), step.Get()) || step->fPostData || step->fReviver)
            return tova_false;
        if (at == target)
            return tova_true;
    }
}

int32_t TBrowserHistory_CollectMoveRequests(TBrowserWindow* window, int32_t n, uint32_t options,
                                            TBrowserHistoryPaneEntry* list)
{
    TOVA_ASSERT_MSG(n != 0, "in_n != 0");
    const tova_pix target = n != 0 ? TBrowserHistory_CanBackForw(window, n) : tova_pix_nil;
    if (!target)
        return 0;
    TBrowserHistory* history = &window->fHistory;
    const TBrowserHistoryClass* klass = history->fClass;
    uint32_t flags = (klass ? klass->fRequestFlags : 0u) | (n < 0 ? TOVA_CONTENT_BY_HISTORY_BACK : TOVA_CONTENT_BY_HISTORY_FORWARD);
    flags |= (options & 0x1u) ? uint32_t(TOVA_CONTENT_BY_LOCATION) : 0u;
    flags |= (options & 0x2u) ? 0x40000u : 0u;
    uint32_t targetMarks = 0;
    if (const THistoryEntryPin record{history, target})
        targetMarks = record->fNodeFlags;
    if (targetMarks & kBrowserHistoryNode_Reload)
        flags = (flags & ~uint32_t(TOVA_CONTENT_CACHEMODE_MASK)) | TOVA_CONTENT_CACHEMODE_BYPASS;
    int32_t count = 0;
    auto add = [&](TBrowserPane* pane, const char* url, int32_t method, TPostData* post, int32_t requestID) {
        if (list) {
            list[count].fPane = pane;
            list[count].fRequestFlags = flags;
            const TFixedString fixed = FixedString_NewCS(url);
            list[count].fCacheEntry =
                fixed ? TBrowser_AcquireCacheEntry(window->fBrowser, fixed, method, post, requestID) : nullptr;
            if (fixed)
                (void)TFixedString_Delete(fixed);
        }
        ++count;
    };
    // Another step of the frameset page shown now loads only its frames that
    // differ: the target holds the whole tree while they are looked at.
    if (TBrowserHistory_IsFramesStep(window, target)) {
        auto frame = [&](TBrowserPane* pane, const THistoryPaneNode* node) {
            const int32_t method = node->fMethod > 0 ? node->fMethod : int32_t(TOVA_CONTENT_METHOD_GET);
            add(pane, node->fURL, method, node->fPostData, node->fRequestID > 0 ? node->fRequestID : 0);
        };
        (void)iTBrowserHistory_Move(history, n, tova_false);
        {
            const THistoryEntryPin record{history, target};
            EachChangedFrame(history, record.Get(), window->fRootPane.fFirstChild, frame);
        }
        (void)iTBrowserHistory_Move(history, -n, tova_false);
        return count;
    }
    // Any other step is the root pane's document: its frames come with it.
    if (!(window->fRootPane.fPage.fFlags & TOVA_PANE_WAITING_REUSE)) {
        const THistoryEntryPin record{history, target};
        add(&window->fRootPane, iTBrowserHistory_EntryURL(record.Get()), TOVA_CONTENT_METHOD_GET, nullptr, 0);
    }
    return count;
}

int32_t TBrowserHistory_Go(TBrowserWindow* window, int32_t n, int32_t count, const TBrowserHistoryPaneEntry* list,
                           const TRequestOrigin* origin, int32_t answer)
{
    if (!window)
        return 0;
    TBrowserHistory* history = &window->fHistory;
    history->fFlag &= ~kBrowserHistory_MoveRunning;
    TOVA_ASSERT_MSG(history->fCurrentEntry, "self->fCurrentEntry != tova_pix_nil");
    if (!history->fCurrentEntry)
        return 0;
    if (answer == 0)
        return 1;
    if (history->fClass && history->fClass->fGoProc)
        return history->fClass->fGoProc(history, n, count, list, origin);
    return iTBrowserHistory_GoDefault(history, n, count, list, origin);
}

int32_t iTBrowserHistory_GoDefault(TBrowserHistory* history, int32_t n, int32_t count,
                                   const TBrowserHistoryPaneEntry* list, const TRequestOrigin* origin)
{
    (void)origin;
    TBrowserWindow* window = history->fWindow;
    TOVA_ASSERT_MSG(count >= 0, "in_requests >= 0");
    if (!TBrowserHistory_CanBackForw(window, n)) {
        TOVA_ASSERT_MSG(false, "tova_false");
        return 0;
    }
    // The root pane's load brings the page with its frames; frames that
    // differ load alone (the window's own step works out which).
    if (list && count > 0) {
        // The window stays on its entry until the target's page arrives.
        iTBrowser_WindowHistoryGo(window->fBrowser, window, n, list, count);
    } else {
        // Nothing to load: the target is current at once.
        (void)TBrowserHistory_RecordCurrent(history);
        (void)TBrowserHistory_MoveTo(history, history->fCurrentIndex + n);
    }
    iTBrowserHistory_Changed(history, 1);
    return 1;
}

namespace {

// What a node keeps of its page (not the local parameters, which go back to the browser).
void FreeNodeContent(THistoryPaneNode* node)
{
    iTBrowserHistory_DeleteFormValues(node->fForms);
    char* const texts[] = {node->fURL, node->fFragment, node->fReferer};
    for (char* text : texts)
        if (text)
            tova_std_memory_free(text);
    if (node->fPostData)
        TPostData_Delete(node->fPostData);
    TMultiContentReviver_Delete(node->fReviver);
    node->fURL = node->fFragment = node->fReferer = nullptr;
    node->fPostData = nullptr;
    node->fReviver = nullptr;
    node->fForms = nullptr;
}

}  // namespace

void iTHistoryPaneNode_DeleteTree(TBrowserHistory* history, tova_pix pix)
{
    while (pix) {
        tova_pix next = tova_pix_nil;
        if (const THistoryNodePin node{history, pix}) {
            next = node->fNextSibling;
            iTHistoryPaneNode_DeleteTree(history, node->fFirstSubPane);
            FreeNodeContent(node.Get());
            if (node->fName)
                tova_std_memory_free(node->fName);
        }
        TVarBag_DeleteItem(&history->fVarBag, pix);
        pix = next;
    }
}

void iTBrowserHistory_ReleaseFrameParams(TBrowserHistory* history, tova_pix pix)
{
    while (pix) {
        const THistoryNodePin node{history, pix};
        if (node->fLocalParams && history->fBrowser)
            TBrowser_DeleteLocalParamHolder(history->fBrowser, node->fLocalParams);
        node->fLocalParams = tova_pix_nil;
        iTBrowserHistory_ReleaseFrameParams(history, node->fFirstSubPane);
        pix = node->fNextSibling;
    }
}

void TBrowserHistory_ReleaseFrames(TBrowserHistory* history, TBrowserHistoryEntry* entry)
{
    iTHistoryPaneNode_DeleteTree(history, entry->fRootNode);
    entry->fRootNode = tova_pix_nil;
}

namespace {

// Where the pane's page is and which of its targets has the focus.
void RecordView(TBrowserPane* pane, int32_t* out_x, int32_t* out_y, tova_bool* out_has, int32_t* out_focus)
{
    // A page not started (cleared, or still loading) leaves what was recorded before.
    if (!(pane->fPage.fFlags & TOVA_PANE_STARTED))
        return;
    if (const TPageLayout* layout = TBrowserPane_PageLayout(pane)) {
        *out_x = layout->fScrollX;
        *out_y = layout->fScrollY;
        *out_has = tova_true;
    }
    if (TPageDepot* depot = TBrowserPane_PageDepot(pane))
        *out_focus = TPageDepot_FocusTargetIndex(depot);
}

// The fragment the frame's page was shown at, kept without its mark (the
// URL module's texts may carry it); a copy that cannot be made leaves none.
void RecordFragment(TString fragment, int32_t charset, THistoryPaneNode* node)
{
    const char* text = fragment ? static_cast<const char*>(tova_std_vhandle_lock(fragment)) : nullptr;
    int32_t length = text ? TString_Length(fragment) : 0;
    if (text && length > 0 && text[0] == '#') {
        ++text;
        --length;
    }
    if (text && length > 0) {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        if ((node->fFragment = static_cast<char*>(tova_std_memory_alloc(length + 1)))) {
            std::memcpy(node->fFragment, text, size_t(length));
            node->fFragment[length] = '\0';
            node->fFragmentCharSet = charset;
        }
    }
    if (fragment)
        tova_std_vhandle_unlock(fragment);
}

// What a frame's content was asked with: a page asked for again in the
// history goes the way it came (its method, flags, referer and request).
void RecordContent(const TContent* content, THistoryPaneNode* node)
{
    const TContentSpec* spec = TContent_Spec(content);
    node->fURLCharSet = TContent_URLCharSet(content);
    node->fMethod = spec ? spec->fMethod : TOVA_CONTENT_METHOD_GET;
    node->fRequestID = spec ? spec->fRequestID : -1;
    node->fByFlags = content->fRequestFlag & 0xFFF000u;
    node->fReferer = content->fReferer ? CopyURLText(content->fReferer) : nullptr;
    RecordFragment(TContent_Fragment(content), TContent_FragmentCharSet(content), node);
    // A frame a form filled by POST sends the same body again when the step comes back.
    if (spec && spec->fMethod == TOVA_CONTENT_METHOD_POST && spec->fPostData)
        node->fPostData = TPostData_Ref(spec->fPostData);
}

// What a node recorded of a page the pane no longer shows goes: the node
// records the page it shows now.
void ResetContent(TBrowser* browser, THistoryPaneNode* node)
{
    FreeNodeContent(node);
    if (node->fLocalParams && browser)
        TBrowser_DeleteLocalParamHolder(browser, node->fLocalParams);
    node->fLocalParams = tova_pix_nil;
    node->fURLCharSet = node->fFragmentCharSet = node->fRequestID = node->fFocus = -1;
    node->fMethod = 0;
    node->fByFlags = 0;
    node->fScrollX = node->fScrollY = 0;
    node->fHasPosition = tova_false;
    node->fNodeFlags = 0;
}

// The nodes of the panes from `first` on and below them, recorded into the
// nodes already in the slot (new ones made where none is); the nodes past
// the last pane stand for frames gone and go. False once a node could not
// be made (what was made stays).
// The node whose sibling link is the slot being filled, pinned until the
// next one takes its place.
class HeldNode {
public:
    explicit HeldNode(TBrowserHistory* history) : fBag(&history->fVarBag) {}
    ~HeldNode() { Hold(tova_pix_nil); }
    HeldNode(const HeldNode&) = delete;
    HeldNode& operator=(const HeldNode&) = delete;
    THistoryPaneNode* Hold(tova_pix pix)
    {
        THistoryPaneNode* node = pix ? reinterpret_cast<THistoryPaneNode*>(iTBrowserHistory_LockRecord(fBag, pix)) : nullptr;
        if (fPix)
            TVarBag_UnlockItem(fBag, fPix);
        fPix = node ? pix : tova_pix_nil;
        return node;
    }

private:
    TVarBag* fBag;
    tova_pix fPix = tova_pix_nil;
};

// `slot` lies in a record the caller keeps pinned.
bool iTBrowserHistory_RecordPaneTree(TBrowserHistory* history, TBrowserPane* first, tova_pix* slot, int32_t depth)
{
    HeldNode held{history};
    for (TBrowserPane* pane = first; pane; pane = pane->fNextSibling) {
        TOVA_ASSERT_MSG(depth < kBrowserHistory_MaxDepth, "depth < max_depth");
        if (depth >= kBrowserHistory_MaxDepth)
            return false;
        if (!*slot && !(*slot = iTHistoryPaneNode_New(history)))
            return false;
        THistoryPaneNode* node = held.Hold(*slot);
        if (!node)
            return false;
        slot = &node->fNextSibling;
        node->fBase = (node->fBase & ~kHistoryPaneNode_Frameset) | kHistoryNode_Pane | kHistoryNode_Bound;
        if (pane->fPage.fFlags & (TOVA_PANE_FRAMESET | TOVA_PANE_FRAMESET_NEST | 0x20u))
            node->fBase |= kHistoryPaneNode_Frameset;
        node->fFrameMargins[0] = pane->fFrameMargins[0];
        node->fFrameMargins[1] = pane->fFrameMargins[1];
        node->fScrolling = pane->fFrameScrolling;
        node->fPane = pane;
        // A name recorded before stays when the pane has none (or its copy cannot be made).
        if (char* name = pane->fNameStr ? CopyURLText(pane->fNameStr) : nullptr) {
            if (node->fName)
                tova_std_memory_free(node->fName);
            node->fName = name;
        }
        if (const TContent* content = pane->fPageContent; content && TContent_URL(content)) {
            if (node->fURL && !ShowsRecorded(content, node->fURL))
                ResetContent(history->fBrowser, node);
            // A URL that cannot be kept leaves the frame to its frameset's
            // own source when the page is shown again.
            if (!node->fURL && (node->fURL = CopyURLText(TContent_URL(content))))
                RecordContent(content, node);
            if (!iTBrowserHistory_RecordReviver(history, TContent_MultiContent(content), &node->fReviver,
                                                &node->fNodeFlags))
                return false;
            RecordView(pane, &node->fScrollX, &node->fScrollY, &node->fHasPosition, &node->fFocus);
            // The frame's page gets its local parameters back with its step (a
            // copy that cannot be made leaves those kept before).
            if ((pane->fPage.fFlags & TOVA_PANE_STARTED) && pane->fLocalParams && history->fBrowser) {
                if (const tova_pix saved = TBrowserPane_CopyLocalParams(pane, pane->fLocalParams, tova_false)) {
                    if (node->fLocalParams)
                        TBrowser_DeleteLocalParamHolder(history->fBrowser, node->fLocalParams);
                    node->fLocalParams = saved;
                }
            }
        }
        if (!iTBrowserHistory_RecordPaneTree(history, pane->fFirstChild, &node->fFirstSubPane, depth + 1))
            return false;
    }
    if (const tova_pix gone = *slot) {
        *slot = tova_pix_nil;
        iTBrowserHistory_DropNodes(history, gone);
    }
    return true;
}

bool ShowsRecorded(const TContent* content, const char* url)
{
    const TURLString shown = content ? TContent_URL(content) : tova_handle_nil;
    return shown && TFixedString_IsEqualSS(shown, url, int32_t(std::strlen(url)));
}

// Asks each pane from `first` on whose recorded page in the entry differs
// from the one it shows for the recorded one; the panes under a pane asked
// come with its page and are left alone. False once a request failed.
bool RequestChangedPanes(TBrowserHistory* history, tova_pix entry, TBrowserPane* first,
                         uint32_t requestFlags, const TRequestOrigin* origin, const TBrowserHistoryPaneEntry* list,
                         int32_t count, int32_t* inout_requested)
{
    TBrowserWindow* window = history->fWindow;
    for (TBrowserPane* pane = first; pane; pane = pane->fNextSibling) {
        tova_pix found = tova_pix_nil;
        if (const THistoryEntryPin record{history, entry})
            found = iTBrowserHistory_FindPaneNode(history, record.Get(), pane);
        const THistoryNodePin node{history, found};
        if (!node || !node->fURL) {
            if (!RequestChangedPanes(history, entry, pane->fFirstChild, requestFlags, origin, list, count, inout_requested))
                return false;
            continue;
        }
        // A load still on its way to the frame would replace the page the step shows.
        TBrowser_CancelPaneLoadsOfCode(window->fBrowser, pane, TOVA_BROWSER_CMD_LOAD);
        if (pane->fNextContent && !ShowsRecorded(pane->fNextContent, node->fURL))
            TBrowserPane_AbortNextContent(pane, 0);
        if (ShowsRecorded(pane->fNextContent ? pane->fNextContent : pane->fPageContent, node->fURL)) {
            if (!RequestChangedPanes(history, entry, pane->fFirstChild, requestFlags, origin, list, count, inout_requested))
                return false;
            continue;
        }
        if (!iTBrowserHistory_RequestPaneNode(history, node.Pix(), pane,
                                              iTBrowserHistory_MoveFlagsFor(list, count, pane, requestFlags),
                                              kHistoryRequest_PostLoad | kHistoryRequest_KeepClassOptions, origin,
                                              entry))
            return false;
        ++*inout_requested;
    }
    return true;
}

}  // namespace

void TBrowserHistory_RecordFrames(TBrowserWindow* window, TBrowserHistoryEntry* entry)
{
    TOVA_ASSERT_MSG(entry->fCurrent, "current_entry->fCurrent");
    TBrowserHistory* history = &window->fHistory;
    const bool made = !entry->fRootNode && (entry->fRootNode = iTHistoryPaneNode_New(history));
    if (const THistoryNodePin root{history, entry->fRootNode}) {
        if (made)
            root->fBase |= kHistoryNode_RootPane;
        root->fPane = &window->fRootPane;
        (void)iTBrowserHistory_RecordPaneTree(history, window->fRootPane.fFirstChild, &root->fFirstSubPane, 1);
    }
    RecordView(&window->fRootPane, &entry->fPosX, &entry->fPosY, &entry->fHasPosition, &entry->fFocus);
    const TContent* content = window->fRootPane.fPageContent;
    if (const TContentSpec* spec = content ? TContent_Spec(content) : nullptr)
        entry->fRequestID = spec->fRequestID;
    // A step asks for the root page from where it was first asked, as it
    // does for a frame's; the first page recorded for the entry keeps it.
    if (content && content->fReferer && !entry->fReferer)
        entry->fReferer = CopyURLText(content->fReferer);
    // The page a multi-content served is opened there again by its own URL
    // (a part's place, not the location the window was sent to).
    TMultiContent* multi = content ? TContent_MultiContent(content) : nullptr;
    if (!multi || !TContent_URL(content) ||
        !iTBrowserHistory_RecordReviver(&window->fHistory, multi, &entry->fReviver, &entry->fNodeFlags) ||
        !entry->fReviver) {
        TMultiContentReviver_Delete(entry->fReviver);
        entry->fReviver = nullptr;
        return;
    }
    if (char* url = CopyURLText(TContent_URL(content))) {
        if (entry->fContentURL)
            tova_std_memory_free(entry->fContentURL);
        entry->fContentURL = url;
    }
}

tova_pix iTBrowserHistory_ShownPaneNode(const TBrowserHistory* history, const TBrowserHistoryEntry* entry,
                                        const TBrowserPane* pane)
{
    const THistoryNodePin node{history, iTBrowserHistory_FindPaneNode(history, entry, pane)};
    return node && node->fURL && ShowsRecorded(pane->fPageContent, node->fURL) ? node.Pix() : tova_pix_nil;
}

tova_pix iTBrowserHistory_FindPaneNode(const TBrowserHistory* history, const TBrowserHistoryEntry* entry,
                                       const TBrowserPane* pane)
{
    int32_t path[kBrowserHistory_MaxDepth] = {};
    int32_t depth = 0;
    if (!entry || !pane || !PathOf(pane, path, &depth))
        return tova_pix_nil;
    tova_pix node = iTBrowserHistory_Frames(history, entry);
    for (int32_t level = 0; node && level < depth; ++level) {
        for (int32_t i = 0; node && i < path[level]; ++i) {
            const THistoryNodePin at{history, node};
            node = at->fNextSibling;
        }
        if (node && level + 1 < depth) {
            const THistoryNodePin at{history, node};
            node = at->fFirstSubPane;
        }
    }
    return node;
}

void TBrowserHistory_PaneArrived(TBrowserHistory* history, TBrowserPane* pane)
{
    if (!history || !pane || !history->fCurrentEntry)
        return;
    const THistoryEntryPin entry{history, history->fCurrentEntry};
    int32_t focus = entry->fFocus;
    if (history->fWindow && pane == &history->fWindow->fRootPane && entry->fLocalParams)
        (void)TBrowserPane_RestoreLocalParams(pane, entry->fLocalParams);
    if (history->fWindow && pane != &history->fWindow->fRootPane) {
        const THistoryNodePin node{history, iTBrowserHistory_FindPaneNode(history, entry.Get(), pane)};
        if (!node || !node->fURL || !ShowsRecorded(pane->fPageContent, node->fURL))
            return;
        node->fPane = pane;
        node->fBase |= kHistoryNode_Bound;
        // The frame is named and framed as it was when the window left it; a
        // name that cannot be copied leaves the one its frameset gave.
        if (node->fName)
            (void)TBrowserPane_SetName(pane, node->fName);
        if (node->fLocalParams)
            (void)TBrowserPane_RestoreLocalParams(pane, node->fLocalParams);
        pane->fFrameMargins[0] = node->fFrameMargins[0];
        pane->fFrameMargins[1] = node->fFrameMargins[1];
        pane->fFrameScrolling = node->fScrolling;
        pane->fPendingScroll = node->fHasPosition;
        pane->fPendingScrollX = node->fScrollX;
        pane->fPendingScrollY = node->fScrollY;
        focus = node->fFocus;
    }
    // The page's targets are taken once it is made; the focus goes back to
    // the one at the recorded place then.
    if (focus >= 0)
        if (TPageFocusState* state = TPageDepot_FocusState(pane))
            state->fSavedIndex = focus;
}

void TBrowserHistory_BindSubPanes(TBrowserWindow* window, TBrowserPane* pane)
{
    TOVA_ASSERT(!window || !pane || window->fHistory.fCurrentEntry);
    if (!window || !pane || !window->fHistory.fCurrentEntry || (pane->fPage.fFlags & TOVA_PANE_FRAMESET_NEST))
        return;
    TBrowserHistory* history = &window->fHistory;
    const THistoryEntryPin entry{history, history->fCurrentEntry};
    const THistoryNodePin node{history, pane == &window->fRootPane
                                            ? tova_pix_nil
                                            : iTBrowserHistory_FindPaneNode(history, entry.Get(), pane)};
    if (pane != &window->fRootPane && !node)
        return;
    // The restored document's frames take the nodes in their order; the lists end together or not at all.
    tova_pix sub = node ? node->fFirstSubPane : iTBrowserHistory_Frames(history, entry.Get());
    for (TBrowserPane* frame = pane->fFirstChild; frame && sub; frame = frame->fNextSibling) {
        const THistoryNodePin at{history, sub};
        at->fPane = frame;
        sub = at->fNextSibling;
    }
}

void TBrowserHistory_UnbindPane(TBrowserHistory* history, TBrowserPane* pane)
{
    tova_pix found = tova_pix_nil;
    if (history && pane)
        if (const THistoryEntryPin entry{history, history->fCurrentEntry})
            found = iTBrowserHistory_FindPaneNode(history, entry.Get(), pane);
    if (const THistoryNodePin node{history, found}) {
        node->fBase &= ~kHistoryNode_Bound;
        node->fPane = nullptr;
        iTBrowserHistory_MarkTree(history, node->fFirstSubPane, tova_true, tova_false);
    }
    if (history)
        iTBrowserHistory_Changed(history, 0);
}

tova_bool iTBrowserHistory_OpenRevived(TBrowserHistory* history, TMultiContentReviver* reviver,
                                       TContentRequest* request, TBrowserPane* pane, tova_pix entry,
                                       const TRequestOrigin* origin)
{
    TMultiContent* multi = iTBrowserHistory_ReviveMultiContent(history, reviver);
    if (!multi)
        return tova_false;
    TContent* content = nullptr;
    const bool opened = TMultiContent_OpenContent(multi, request, tova_pix_nil, &content) == TOVA_E_OK && content;
    TMultiContent_Delete(multi);
    if (!opened)
        return tova_false;
    TBrowserPane_SetContent(pane, content);
    TRequestOrigin_Copy(&pane->fNextOrigin, origin);
    pane->fHistoryEntry = entry;
    TBrowser_WakeUpApplication(history->fBrowser);
    return tova_true;
}

tova_bool iTBrowserHistory_RequestPaneNode(TBrowserHistory* history, tova_pix nodePix, TBrowserPane* pane,
                                           uint32_t requestFlags, uint32_t modeBits, const TRequestOrigin* origin,
                                           tova_pix entry)
{
    TBrowserWindow* window = history ? history->fWindow : nullptr;
    if (!window || !pane || !nodePix)
        return tova_false;
    // The node stays pinned while its page is asked for: the request's texts are read from it.
    const THistoryNodePin node{history, nodePix};
    if (!node || !node->fURL)
        return tova_false;
    if (std::strcmp(node->fURL, "about:blank") == 0) {
        if (!TBrowserPane_LoadBlank(pane, tova_handle_nil, requestFlags & 0xFFF000u))
            return tova_false;
        TRequestOrigin_Copy(&pane->fOrigin, origin);
        pane->fHistoryEntry = entry;
        return tova_true;
    }
    // The page is asked for the way it came: by its method, from its
    // referer, a form's body sent again.
    const int32_t method = node->fMethod > 0 ? node->fMethod : int32_t(TOVA_CONTENT_METHOD_GET);
    TURLString referer = tova_handle_nil;
    if (node->fReferer) {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        if (!(referer = FixedString_NewCS(node->fReferer)))
            return tova_false;
    }
    TContentRequest request;
    const int32_t made = TContentRequest_InitWithRelativeURL(
        &request, &window->fBrowser->fContentClass, requestFlags, method, referer, tova_handle_nil, node->fURL,
        int32_t(std::strlen(node->fURL)), node->fURLCharSet >= 0 ? node->fURLCharSet : int32_t(TOVA_CHARSET_UTF_8),
        nullptr);
    if (referer)
        (void)TFixedString_Delete(referer);
    if (made != TOVA_E_OK)
        return tova_false;
    // The frame's page comes back at the fragment it was shown at.
    if (node->fFragment && !request.fFragment &&
        !TContentRequest_SetFragment(&request, node->fFragment, int32_t(std::strlen(node->fFragment)),
                                     node->fFragmentCharSet >= 0 ? node->fFragmentCharSet : request.fURLCharSet)) {
        TContentRequest_Tidy(&request);
        return tova_false;
    }
    if (method == TOVA_CONTENT_METHOD_POST && node->fPostData &&
        !TContentRequest_AttachPostData(&request, node->fPostData)) {
        TContentRequest_Tidy(&request);
        return tova_false;
    }
    TBrowserPane_SetupContentRequest(pane, &request);
    // Whatever the pane and its frames still load gives way to the recorded page.
    TBrowserPane_StopTree(pane, window->fDocumentReadingCount > 0 ? TOVA_PANE_STOP_WHILE_READING | TOVA_PANE_ABORT
                                                                    : uint32_t(TOVA_PANE_ABORT));
    // The class options the move was asked with hold, whatever the content class says.
    if ((modeBits & kHistoryRequest_KeepClassOptions) && (requestFlags & kBy_ClassOptionsGiven)) {
        constexpr uint32_t options = TOVA_CONTENT_FLAG_CLASSOPT1 | TOVA_CONTENT_FLAG_CLASSOPT2;
        request.fFlag = (request.fFlag & ~options) | (requestFlags & options);
    }
    int32_t result = 0;
    if (node->fReviver) {
        result = iTBrowserHistory_OpenRevived(history, node->fReviver, &request, pane, entry, origin) ? 0 : -1;
    } else if ((modeBits & kHistoryRequest_PostLoad) && entry) {
        // The load goes to the entry once the host let it: the window moves there when it arrives.
        result = TBrowser_PostLoadRequest(window->fBrowser, pane, pane->fPage.fParent, &request, nullptr, entry,
                                          origin)
                     ? 0
                     : TOVA_E_NOMEM;
    } else {
        result = TBrowserPane_RequestLocation(pane, pane->fPage.fParent, &request, nullptr, origin);
    }
    TContentRequest_Tidy(&request);
    return result == 0 ? tova_true : tova_false;
}

tova_bool iTBrowserHistory_RequestSubtree(TBrowserHistory* history, tova_pix node, TBrowserPane* pane,
                                          uint32_t requestFlags, const TRequestOrigin* origin, int32_t* out_issued)
{
    *out_issued = 0;
    bool recorded = false;
    if (const THistoryNodePin at{history, node})
        recorded = at->fURL != nullptr;
    if (!recorded)
        return tova_true;
    // The frames under the node come with its page's document.
    if (!iTBrowserHistory_RequestPaneNode(history, node, pane, requestFlags, 0, origin, tova_pix_nil))
        return tova_false;
    *out_issued = 1;
    return tova_true;
}

int32_t TBrowserHistory_RequestFramePane(TBrowserWindow* window, TBrowserPane* frame, uint32_t requestFlags,
                                         const TRequestOrigin* origin)
{
    TOVA_ASSERT_MSG(!window || window->fHistory.fCurrentEntry, "self->fCurrentEntry != tova_pix_nil");
    if (!window || !frame || !window->fHistory.fCurrentEntry)
        return window && frame ? -1 : -5;
    tova_pix node = tova_pix_nil;
    if (const THistoryEntryPin entry{&window->fHistory, window->fHistory.fCurrentEntry})
        node = iTBrowserHistory_FindPaneNode(&window->fHistory, entry.Get(), frame);
    if (!node)
        return -5;
    int32_t issued = 0;
    if (!iTBrowserHistory_RequestSubtree(&window->fHistory, node, frame, requestFlags, origin, &issued))
        return -1;
    return issued > 0 ? 0 : -5;
}

uint32_t iTBrowserHistory_MoveFlagsFor(const TBrowserHistoryPaneEntry* list, int32_t count, const TBrowserPane* pane,
                                       uint32_t fallback)
{
    for (int32_t i = 0; list && i < count; ++i)
        if (list[i].fPane == pane)
            return list[i].fRequestFlags;
    return fallback;
}

int32_t iTBrowserHistory_IssueRequests(TBrowserHistory* history, tova_pix entry, uint32_t requestFlags,
                                       const TRequestOrigin* origin, const TBrowserHistoryPaneEntry* list,
                                       int32_t count)
{
    TBrowserWindow* window = history ? history->fWindow : nullptr;
    const int32_t steps = window && entry ? iTBrowserHistory_Distance(history, history->fCurrentEntry, entry) : 0;
    if (steps == 0)
        return -1;
    // The target holds the whole tree while its panes are asked; the pages
    // they leave are recorded into the entry left (the pre-load hook moves back).
    (void)iTBrowserHistory_Move(history, steps, tova_false);
    int32_t requested = 0;
    bool made = false;
    if (const THistoryEntryPin record{history, entry})
        made = iTBrowserHistory_Frames(history, record.Get()) != tova_pix_nil;
    history->fPendingEntry = entry;
    history->fPendingSteps = steps;
    if (made)
        made = RequestChangedPanes(history, entry, window->fRootPane.fFirstChild, requestFlags, origin, list, count,
                                   &requested);
    history->fPendingSteps = 0;
    (void)iTBrowserHistory_Move(history, -steps, tova_false);
    // Nothing asked, or a request that failed: the old entry stays current and no arrival moves it.
    if (!made || requested == 0)
        history->fPendingEntry = tova_pix_nil;
    return made ? requested : -1;
}

int32_t TBrowser_PostHistoryMove(TBrowser* browser, TBrowserWindow* window, int32_t step, uint32_t options,
                                 const TRequestOrigin* origin)
{
    if (!browser || !window || step == 0)
        return 0;
    TBrowserCommand command;
    TBrowserCommand_Initialize(&command);
    command.fType = TOVA_BROWSER_CMD_HISTORYMOVE;
    command.fCancelProc = ClearMoveMark;
    command.fWindow = window;
    command.u.fHistoryMove.fStep = step;
    command.u.fHistoryMove.fOptions = options;
    command.u.fHistoryMove.fCurrent = window->fHistory.fCurrentEntry;
    TRequestOrigin_Copy(&command.fOrigin, origin);
    const int32_t count = TBrowserHistory_CollectMoveRequests(window, step, options, nullptr);
    if (count > 0) {
        {
            TovaMemoryFromScope from(kMemoryFrom_Browser);
            command.u.fHistoryMove.fEntries = static_cast<TBrowserHistoryPaneEntry*>(
                tova_std_memory_zeroalloc(int32_t(sizeof(TBrowserHistoryPaneEntry)) * count));
        }
        if (!command.u.fHistoryMove.fEntries) {
            TBrowserCommand_Tidy(&command);
            return 0;
        }
        command.u.fHistoryMove.fCount = count;
        // The history may have changed its mind between the two questions: such a move is not asked about.
        if (TBrowserHistory_CollectMoveRequests(window, step, options, command.u.fHistoryMove.fEntries) != count) {
            TBrowserCommand_Tidy(&command);
            return 0;
        }
    }
    const THistoryEntryPin target{&window->fHistory, TBrowserHistory_CanBackForw(window, step)};
    const THistoryEntryPin current{&window->fHistory, command.u.fHistoryMove.fCurrent};
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        const char* currentURL = iTBrowserHistory_EntryURL(current.Get());
        const char* targetURL = iTBrowserHistory_EntryURL(target.Get());
        if (target && currentURL && targetURL)
            command.fURL = FixedString_NewCS(currentURL);
        if (command.fURL)
            command.fURL2 = FixedString_NewCS(targetURL);
    }
    if (!command.fURL2) {
        TBrowserCommand_Tidy(&command);
        return 0;
    }
    CopyText(iTBrowserHistory_EntryURL(target.Get()), TOVA_CHARSET_UTF_8, command.fMessage);
    CopyText(target->fTitle, target->fTitleCharSet >= 0 ? target->fTitleCharSet : TOVA_CHARSET_UTF_8, command.fDefault);
    // The target's cached content goes with the move only when one of its loads reads it.
    const void* cached = TBrowser_AcquireCacheEntry(browser, command.fURL2, TOVA_CONTENT_METHOD_GET, nullptr, 0);
    for (int32_t i = 0; cached && i < command.u.fHistoryMove.fCount; ++i)
        if (command.u.fHistoryMove.fEntries[i].fCacheEntry == cached)
            command.u.fHistoryMove.fTargetCacheEntry = cached;
    TBrowser_ReleaseCacheEntry(browser, cached);
    if (!TBrowser_PostCommand(browser, &command)) {
        TBrowserCommand_Tidy(&command);
        return 0;
    }
    window->fHistory.fFlag |= kBrowserHistory_MoveRunning;
    return 1;
}

namespace {

// Whether the window still shows the entry the move was asked from. The host
// answers later; a page opened meanwhile is a new current entry, and an entry
// made again in the same place would not have the asked URL.
bool StillOnAskedEntry(const TBrowserCommand* command)
{
    const TBrowserHistory* history = &command->fWindow->fHistory;
    const THistoryEntryPin current{history, history->fCurrentEntry == command->u.fHistoryMove.fCurrent
                                                ? history->fCurrentEntry
                                                : tova_pix_nil};
    const char* url = iTBrowserHistory_EntryURL(current.Get());
    if (!url || !command->fURL)
        return false;
    return TFixedString_IsEqualSS(command->fURL, url, int32_t(std::strlen(url)));
}

}  // namespace

int32_t TBrowser_AnswerHistoryMove(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply)
{
    (void)browser;
    int32_t answer = reply->fAnswer;
    if (answer != 0 && command->fWindow && !StillOnAskedEntry(command)) {
        tovaDebugPrintfPeer("History move dropped: the window left the page it was asked from.\n");
        answer = 0;
    }
    return TBrowserHistory_Go(command->fWindow, command->u.fHistoryMove.fStep, command->u.fHistoryMove.fCount,
                              command->u.fHistoryMove.fEntries, &command->fOrigin, answer);
}

tova_bool TBrowserCommand_HistoryMoveHasPane(const TBrowserCommand* command, const TBrowserPane* pane)
{
    for (int32_t i = 0; i < command->u.fHistoryMove.fCount; ++i)
        if (command->u.fHistoryMove.fEntries[i].fPane == pane)
            return tova_true;
    return tova_false;
}

void TBrowserCommand_DropHistoryMovePane(TBrowserCommand* command, const TBrowserPane* pane)
{
    auto& move = command->u.fHistoryMove;
    TBrowser* browser = command->fWindow ? command->fWindow->fBrowser : nullptr;
    for (int32_t i = 0; i < move.fCount;) {
        if (move.fEntries[i].fPane != pane) {
            ++i;
            continue;
        }
        // The target's entry is one of the loads' entries: it goes with its load.
        if (move.fTargetCacheEntry == move.fEntries[i].fCacheEntry)
            move.fTargetCacheEntry = nullptr;
        TBrowser_ReleaseCacheEntry(browser, move.fEntries[i].fCacheEntry);
        for (int32_t j = i + 1; j < move.fCount; ++j)
            move.fEntries[j - 1] = move.fEntries[j];
        --move.fCount;
    }
}

void TBrowserCommand_TidyHistoryMove(TBrowserCommand* command)
{
    TBrowser* browser = command->fWindow ? command->fWindow->fBrowser : nullptr;
    ReleaseEntries(browser, command->u.fHistoryMove.fEntries, command->u.fHistoryMove.fCount);
    if (command->u.fHistoryMove.fEntries)
        tova_std_memory_free(command->u.fHistoryMove.fEntries);
    command->u.fHistoryMove.fEntries = nullptr;
    command->u.fHistoryMove.fCount = 0;
    command->u.fHistoryMove.fTargetCacheEntry = nullptr;
}
