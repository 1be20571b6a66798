// Session history: the window's entries, their order and the class's limit.
#include "tova/libwww/browser/tova_browser_history.h"

#include <cstring>
#include <initializer_list>

#include "tova/libwww/browser/tova_browser.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_formvalues.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_page_save_multi.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

constexpr uint32_t kMemoryFrom_History = TOVA_MEMFROM_TBROWSERHISTORY;

bool IsOff(const TBrowserHistory* history)
{
    return history->fClass && history->fClass->fMaxEntries <= 0;
}

int32_t Limit(const TBrowserHistory* history)
{
    const int32_t max = history->fClass ? history->fClass->fMaxEntries : 1;
    return max < 1 ? 1 : max;
}

char* CopyText(const char* text) { return tova_std_memory_copy_text(text, kMemoryFrom_History); }

// The entry itself with what it owns; whoever pointed at it is its caller's care.
void FreeEntryRecord(TBrowserHistory* history, tova_pix pix)
{
    {
        const THistoryEntryPin entry{history, pix};
        if (!entry)
            return;
        if (entry->fLocalParams && history->fBrowser)
            TBrowser_DeleteLocalParamHolder(history->fBrowser, entry->fLocalParams);
        entry->fLocalParams = tova_pix_nil;
        iTBrowserHistory_ReleaseFrameParams(history, entry->fRootNode);
        iTBrowserHistory_ReleaseEntryData(history, entry.Get());
    }
    TVarBag_DeleteItem(&history->fVarBag, pix);
}

// An entry the history drops: loads still on their way to it go nowhere
// now, and nothing keeps pointing at it.
void FreeEntry(TBrowserHistory* history, tova_pix entry)
{
    TBrowserWindow* window = history->fWindow;
    TBrowser_CommandCancelByHistoryEntry(history->fBrowser, window, entry);
    if (window) {
        TBrowserPane_EachDown(&window->fRootPane, [entry](TBrowserPane* pane) {
            if (pane->fHistoryEntry == entry)
                pane->fHistoryEntry = tova_pix_nil;
        });
    }
    if (history->fPendingEntry == entry)
        history->fPendingEntry = tova_pix_nil;
    // An embedder's deletion takes the entry over; the pointers at it are
    // gone already, and so are the parameters the history kept for it.
    if (history->fClass && history->fClass->fDeleteEntryProc) {
        if (const THistoryEntryPin record{history, entry}) {
            if (record->fLocalParams && history->fBrowser)
                TBrowser_DeleteLocalParamHolder(history->fBrowser, record->fLocalParams);
            record->fLocalParams = tova_pix_nil;
            iTBrowserHistory_ReleaseFrameParams(history, record->fRootNode);
        }
        (void)history->fClass->fDeleteEntryProc(history, entry);
        return;
    }
    FreeEntryRecord(history, entry);
}

void Unlink(TBrowserHistory* history, tova_pix pix)
{
    tova_pix prev = tova_pix_nil, next = tova_pix_nil;
    if (const THistoryEntryPin entry{history, pix}) {
        prev = entry->fPrev;
        next = entry->fNext;
    }
    if (const THistoryEntryPin older{history, prev})
        older->fNext = next;
    else
        history->fHeadEntry = next;
    if (const THistoryEntryPin newer{history, next})
        newer->fPrev = prev;
    --history->fLength;
}

// The current entry's place from the oldest, after entries went.
void Reindex(TBrowserHistory* history)
{
    int32_t index = 0;
    history->fCurrentIndex = -1;
    for (tova_pix e = history->fHeadEntry; e; e = iTBrowserHistory_NextEntry(history, e), ++index)
        if (e == history->fCurrentEntry)
            history->fCurrentIndex = index;
}

bool IsMarked(const TBrowserHistory* history, tova_pix pix)
{
    const THistoryEntryPin entry{history, pix};
    return entry && entry->fMarked;
}

// An entry whose tree is grafted on a node of a marked entry's tree would be
// left without the part it builds on: it is marked too.
void MarkGrafted(TBrowserHistory* history)
{
    for (bool changed = true; changed;) {
        changed = false;
        for (tova_pix x = history->fHeadEntry; x; x = iTBrowserHistory_NextEntry(history, x)) {
            const THistoryEntryPin entry{history, x};
            if (entry->fMarked || x == history->fCurrentEntry || !entry->fDiffPaneNode)
                continue;
            for (tova_pix y = history->fHeadEntry; y && !entry->fMarked; y = iTBrowserHistory_NextEntry(history, y)) {
                if (y == x)
                    continue;
                const THistoryEntryPin other{history, y};
                if (other->fMarked && iTBrowserHistory_TreeHolds(history, other->fRootNode, entry->fDiffPaneNode))
                    entry->fMarked = changed = true;
            }
        }
    }
}

void FreeEntry(TBrowserHistory* history, tova_pix entry);

// Deletes the marked entries with those grafted on them; the current entry is never among them.
void DeleteMarked(TBrowserHistory* history)
{
    MarkGrafted(history);
    for (tova_pix entry = history->fHeadEntry; entry;) {
        const tova_pix next = iTBrowserHistory_NextEntry(history, entry);
        const bool marked = IsMarked(history, entry);
        TOVA_ASSERT(!marked || entry != history->fCurrentEntry);
        if (marked && entry != history->fCurrentEntry) {
            Unlink(history, entry);
            FreeEntry(history, entry);
        }
        entry = next;
    }
    Reindex(history);
}

// The not-to-keep mark of the part of the tree an entry left behind holds:
// the root pane's (which the entry keeps itself), or the frame's.
uint32_t DiffRootMarks(const TBrowserHistory* history, const TBrowserHistoryEntry* entry)
{
    const THistoryNodePin root{history, entry->fRootNode};
    return !root || (root->fBase & kHistoryNode_RootPane) ? entry->fNodeFlags : root->fNodeFlags;
}

void iTBrowserHistory_DeleteOldest(TBrowserHistory* history)
{
    const tova_pix oldest = history->fHeadEntry;
    Unlink(history, oldest);
    --history->fCurrentIndex;
    FreeEntry(history, oldest);
}

// The newest entries go, never the current one, until at most `length`
// are left; the end is found once, so that a long history read back is cut
// in one pass.
void DropNewestUntil(TBrowserHistory* history, int32_t length)
{
    tova_pix newest = history->fCurrentEntry;
    while (const tova_pix next = iTBrowserHistory_NextEntry(history, newest))
        newest = next;
    while (history->fLength > length && newest && newest != history->fCurrentEntry) {
        const tova_pix prev = iTBrowserHistory_PrevEntry(history, newest);
        Unlink(history, newest);
        FreeEntry(history, newest);
        newest = prev;
    }
}

void DropForward(TBrowserHistory* history) { DropNewestUntil(history, 0); }

// The oldest entries go until the class's limit holds, but the entry before
// the current one stays while newer ones follow it (back must still lead
// somewhere), and the current one always stays.
void TrimAfterRecord(TBrowserHistory* history)
{
    const int32_t limit = Limit(history);
    while (history->fLength > limit) {
        const tova_pix current = history->fCurrentEntry;
        if (!current || history->fHeadEntry == current ||
            (iTBrowserHistory_NextEntry(history, current) &&
             history->fHeadEntry == iTBrowserHistory_PrevEntry(history, current)))
            break;
        iTBrowserHistory_DeleteOldest(history);
    }
}

}  // namespace

void TBrowser_CommandCancelByHistoryEntry(TBrowser* browser, TBrowserWindow* window, tova_pix entry)
{
    if (!browser || !window || !entry)
        return;
    TBrowserCommandMatcher matcher{9, reinterpret_cast<uintptr_t>(window), 0, uintptr_t(entry)};
    TBrowser_CommandCancel(browser, &matcher);
}

void iTBrowserHistory_ReleaseEntryData(TBrowserHistory* history, TBrowserHistoryEntry* entry)
{
    TBrowserHistory_ReleaseFrames(history, entry);
    iTBrowserHistory_DeleteFormValues(entry->fForms);
    if (entry->fPostData)
        TPostData_Delete(entry->fPostData);
    TMultiContentReviver_Delete(entry->fReviver);
    entry->fReviver = nullptr;
    if (entry->fContentURL)
        tova_std_memory_free(entry->fContentURL);
    entry->fContentURL = nullptr;
    // A unit read in part and given up has no URL yet.
    for (char* text : {entry->fURL, entry->fFragment, entry->fJoinedURL, entry->fTitle, entry->fReferer})
        if (text)
            tova_std_memory_free(text);
    entry->fForms = nullptr;
    entry->fPostData = nullptr;
    entry->fURL = entry->fFragment = entry->fJoinedURL = entry->fTitle = entry->fReferer = nullptr;
}

void iTBrowserHistory_SplitURL(const char* url, int32_t* out_length, const char** out_fragment,
                               int32_t* out_fragment_length)
{
    const int32_t length = url ? int32_t(std::strlen(url)) : 0;
    const char* hash = url ? std::strchr(url, '#') : nullptr;
    if (hash && hash[1] != '\0') {
        *out_length = int32_t(hash - url);
        *out_fragment = hash + 1;
        *out_fragment_length = length - *out_length - 1;
    } else {
        *out_length = length;
        *out_fragment = nullptr;
        *out_fragment_length = 0;
    }
}

const char* iTBrowserHistory_EntryURL(const TBrowserHistoryEntry* entry)
{
    if (!entry || !entry->fURL)
        return nullptr;
    if (!entry->fFragment)
        return entry->fURL;
    if (!entry->fJoinedURL) {
        const size_t length = std::strlen(entry->fURL), fragment = std::strlen(entry->fFragment);
        TovaMemoryFromScope from(kMemoryFrom_History);
        char* joined = static_cast<char*>(tova_std_memory_alloc(int32_t(length + 1 + fragment + 1)));
        if (!joined)
            return nullptr;
        std::memcpy(joined, entry->fURL, length);
        joined[length] = '#';
        std::memcpy(joined + length + 1, entry->fFragment, fragment + 1);
        entry->fJoinedURL = joined;
    }
    return entry->fJoinedURL;
}

tova_bool iTBrowserHistory_EntryURLIs(const TBrowserHistoryEntry* entry, const char* text, int32_t length)
{
    if (!entry || !entry->fURL || !text)
        return tova_false;
    const size_t url = std::strlen(entry->fURL);
    if (size_t(length) < url || std::memcmp(text, entry->fURL, url) != 0)
        return tova_false;
    if (!entry->fFragment)
        return size_t(length) == url ? tova_true : tova_false;
    const size_t fragment = std::strlen(entry->fFragment);
    return size_t(length) == url + 1 + fragment && text[url] == '#' &&
                   std::memcmp(text + url + 1, entry->fFragment, fragment) == 0
               ? tova_true
               : tova_false;
}

tova_bool iTBrowserHistory_SameEntryURL(const TBrowserHistoryEntry* a, const TBrowserHistoryEntry* b)
{
    if (!a || !b || !a->fURL || !b->fURL || std::strcmp(a->fURL, b->fURL) != 0)
        return tova_false;
    if (!a->fFragment || !b->fFragment)
        return !a->fFragment && !b->fFragment ? tova_true : tova_false;
    return std::strcmp(a->fFragment, b->fFragment) == 0 ? tova_true : tova_false;
}

void iTBrowserHistory_DeleteEntry(TBrowserHistory* history, tova_pix entry)
{
    // The current entry holds the whole tree: a neighbour takes it over first.
    if (history->fCurrentEntry == entry) {
        const tova_pix next = iTBrowserHistory_NextEntry(history, entry);
        if (next || iTBrowserHistory_PrevEntry(history, entry))
            (void)iTBrowserHistory_Move(history, next ? 1 : -1, tova_false);
    }
    if (history->fCurrentEntry == entry) {
        Unlink(history, entry);
        history->fCurrentEntry = tova_pix_nil;
        history->fCurrentIndex = -1;
        FreeEntry(history, entry);
        return;
    }
    if (const THistoryEntryPin record{history, entry})
        record->fMarked = tova_true;
    DeleteMarked(history);
}

void iTBrowserHistory_FreeEntryItem(TBrowserHistory* history, tova_pix entry)
{
    if (!entry)
        return;
    if (const THistoryEntryPin record{history, entry})
        iTBrowserHistory_ReleaseEntryData(history, record.Get());
    TVarBag_DeleteItem(&history->fVarBag, entry);
}

tova_bool iTBrowserHistory_EntryPosition(const TBrowserHistory* history, tova_pix entry, int32_t* out_x,
                                         int32_t* out_y)
{
    const THistoryEntryPin record{history, entry};
    if (!record || !record->fHasPosition)
        return tova_false;
    *out_x = record->fPosX;
    *out_y = record->fPosY;
    return tova_true;
}

tova_pix iTBrowserHistory_NextEntry(const TBrowserHistory* history, tova_pix entry)
{
    const THistoryEntryPin record{history, entry};
    return record ? record->fNext : tova_pix_nil;
}

tova_pix iTBrowserHistory_PrevEntry(const TBrowserHistory* history, tova_pix entry)
{
    const THistoryEntryPin record{history, entry};
    return record ? record->fPrev : tova_pix_nil;
}

void BrowserHistoryClass_Initialize(TBrowserHistoryClass* klass, TBrowserHistoryChangedProc changed)
{
    *klass = TBrowserHistoryClass{};
    klass->fMaxEntries = 10;
    klass->fTextBudget = -1;
    klass->fRequestFlags = TOVA_CONTENT_CACHEMODE_PREFERCACHE;
    klass->fMaxMultiContents = 2;
    klass->fChangedProc = changed;
}

void BrowserHistoryClass_SetChangedProc(TBrowserHistoryClass* klass, TBrowserHistoryChangedProc changed)
{
    if (klass)
        klass->fChangedProc = changed;
}

void BrowserHistoryClass_Finalize(TBrowserHistoryClass* klass) { (void)klass; }

void iTBrowserHistory_Changed(TBrowserHistory* history, int32_t busy)
{
    if (history && history->fClass && history->fClass->fChangedProc)
        history->fClass->fChangedProc(history, busy);
}

tova_bool TBrowserHistory_Initialize(TBrowserHistory* history, TBrowserHistoryClass* klass, TBrowser* browser,
                                     TBrowserWindow* window)
{
    *history = TBrowserHistory{};
    history->fClass = klass;
    history->fBrowser = browser;
    history->fWindow = window;
    history->fCurrentIndex = -1;
    TovaMemoryFromScope from(kMemoryFrom_History);
    return TVarBag_InitializeX(&history->fVarBag, 0);
}

void TBrowserHistory_Finalize(TBrowserHistory* history)
{
    TBrowserHistory_ReleaseKeptMultiContents(history);
    while (const tova_pix entry = history->fHeadEntry) {
        history->fHeadEntry = iTBrowserHistory_NextEntry(history, entry);
        // The window is ending: no command or pane is left to point at it.
        FreeEntryRecord(history, entry);
    }
    history->fCurrentEntry = history->fPendingEntry = tova_pix_nil;
    history->fLength = 0;
    history->fCurrentIndex = -1;
    if (history->fShownURL)
        tova_std_memory_free(history->fShownURL);
    history->fShownURL = nullptr;
    TVarBag_Finalize(&history->fVarBag);
}

void TBrowserHistory_DeleteAll(TBrowserHistory* history)
{
    while (history->fHeadEntry)
        iTBrowserHistory_DeleteEntry(history, history->fHeadEntry);
    TOVA_ASSERT_MSG(history->fLength == 0 && !history->fCurrentEntry, "self->fLength == 0");
}

int32_t iTBrowserHistory_Distance(const TBrowserHistory* history, tova_pix from, tova_pix to)
{
    int32_t fromIndex = -1, toIndex = -1, index = 0;
    for (tova_pix e = history->fHeadEntry; e; e = iTBrowserHistory_NextEntry(history, e), ++index) {
        fromIndex = e == from ? index : fromIndex;
        toIndex = e == to ? index : toIndex;
    }
    return fromIndex < 0 || toIndex < 0 ? 0 : toIndex - fromIndex;
}

void iTBrowserHistory_PurgeMarked(TBrowserHistory* history, tova_pix left)
{
    if (!left || left == history->fCurrentEntry)
        return;
    bool found = false;
    for (tova_pix e = history->fHeadEntry; e && !found; e = iTBrowserHistory_NextEntry(history, e))
        found = e == left;
    if (!found)
        return;
    {
        const THistoryEntryPin entry{history, left};
        const bool drop = (history->fFlag & kBrowserHistory_DropCurrentWhenLeft) ||
                          (DiffRootMarks(history, entry.Get()) & kBrowserHistoryNode_NotToKeep);
        history->fFlag &= ~kBrowserHistory_DropCurrentWhenLeft;
        if (!drop)
            return;
        entry->fMarked = tova_true;
    }
    DeleteMarked(history);
}

tova_pix iTBrowserHistory_NewRecord(TBrowserHistory* history, int32_t size)
{
    // The bag's items lie on 4-byte boundaries: the record may start 4 bytes in.
    return TVarBag_NewZeroItem(&history->fVarBag, size + kHistoryRecordAlign - 4);
}

tova_pix iTHistoryPaneNode_New(TBrowserHistory* history)
{
    tova_pix pix = tova_pix_nil;
    {
        TovaMemoryFromScope from(kMemoryFrom_History);
        pix = iTBrowserHistory_NewRecord(history, int32_t(sizeof(THistoryPaneNode)));
    }
    if (const THistoryNodePin node{history, pix}) {
        node->fBase = kHistoryNode_Pane | kHistoryNode_Bound;
        node->fURLCharSet = node->fFragmentCharSet = -1;
        node->fRequestID = -1;
        node->fFocus = -1;
    }
    return pix;
}

tova_pix iTBrowserHistory_NewEntry(TBrowserHistory* history)
{
    tova_pix pix = tova_pix_nil;
    {
        TovaMemoryFromScope from(kMemoryFrom_History);
        pix = iTBrowserHistory_NewRecord(history, int32_t(sizeof(TBrowserHistoryEntry)));
    }
    if (!pix)
        return tova_pix_nil;
    const tova_pix root = iTHistoryPaneNode_New(history);
    if (!root) {
        TVarBag_DeleteItem(&history->fVarBag, pix);
        return tova_pix_nil;
    }
    if (const THistoryNodePin node{history, root})
        node->fBase |= kHistoryNode_RootPane;
    const THistoryEntryPin entry{history, pix};
    entry->fRootNode = root;
    entry->fFocus = -1;
    entry->fRequestID = -1;
    entry->fTitleCharSet = -1;
    return pix;
}

tova_pix iTBrowserHistory_Frames(const TBrowserHistory* history, const TBrowserHistoryEntry* entry)
{
    const THistoryNodePin root{history, entry ? entry->fRootNode : tova_pix_nil};
    return root ? root->fFirstSubPane : tova_pix_nil;
}

tova_bool iTBrowserHistory_TreeHolds(const TBrowserHistory* history, tova_pix root, tova_pix node)
{
    if (!root || !node)
        return tova_false;
    if (root == node)
        return tova_true;
    const THistoryNodePin at{history, root};
    for (tova_pix sub = at ? at->fFirstSubPane : tova_pix_nil; sub;) {
        if (iTBrowserHistory_TreeHolds(history, sub, node))
            return tova_true;
        const THistoryNodePin pinned{history, sub};
        sub = pinned->fNextSibling;
    }
    return tova_false;
}

void iTBrowserHistory_DropNodes(TBrowserHistory* history, tova_pix first)
{
    bool marked = false;
    for (tova_pix e = history->fHeadEntry; e; e = iTBrowserHistory_NextEntry(history, e)) {
        const THistoryEntryPin entry{history, e};
        for (tova_pix node = first; node && e != history->fCurrentEntry && !entry->fMarked;) {
            if (iTBrowserHistory_TreeHolds(history, node, entry->fDiffPaneNode))
                marked = (entry->fMarked = tova_true) != 0;
            const THistoryNodePin at{history, node};
            node = at->fNextSibling;
        }
    }
    if (marked)
        DeleteMarked(history);
    iTBrowserHistory_ReleaseFrameParams(history, first);
    iTHistoryPaneNode_DeleteTree(history, first);
}

void iTBrowserHistory_MarkTree(TBrowserHistory* history, tova_pix pix, tova_bool unbind, tova_bool wipe)
{
    while (pix) {
        const THistoryNodePin node{history, pix};
        if (unbind) {
            node->fBase &= ~kHistoryNode_Bound;
            node->fPane = nullptr;
        } else {
            node->fBase |= kHistoryNode_Bound;
        }
        if (wipe)
            iTBrowserHistory_WipeNodePasswords(node.Get());
        iTBrowserHistory_MarkTree(history, node->fFirstSubPane, unbind, wipe);
        pix = node->fNextSibling;
    }
}

void iTBrowserHistory_SwapDiff(TBrowserHistory* history, tova_pix currentPix, tova_pix neighbourPix, tova_bool wipe)
{
    const THistoryEntryPin current{history, currentPix};
    const THistoryEntryPin neighbour{history, neighbourPix};
    TOVA_ASSERT_MSG(current && neighbour, "prev_pix");
    if (!current || !neighbour)
        return;
    const THistoryNodePin g{history, neighbour->fDiffPaneNode};
    const THistoryNodePin d{history, neighbour->fRootNode};
    TOVA_ASSERT_MSG(g && d, "prev_pix");
    if (!g || !d)
        return;
    // The graft node keeps its place among its siblings (and its pane) and
    // takes the neighbour's part; the neighbour's root takes what was there.
    const tova_pix gNext = g->fNextSibling;
    const tova_pix dNext = d->fNextSibling;
    d->fPane = g->fPane;
    const THistoryPaneNode held = *g;
    *g = *d;
    *d = held;
    g->fNextSibling = gNext;
    d->fNextSibling = dNext;
    neighbour->fDiffPaneNode = current->fDiffPaneNode;
    current->fDiffPaneNode = g.Pix();
    neighbour->fRootNode = current->fRootNode;
    current->fRootNode = d.Pix();
    current->fCurrent = tova_false;
    neighbour->fCurrent = tova_true;
    iTBrowserHistory_MarkTree(history, d.Pix(), tova_true, wipe);
    // The root pane's page values are the entry's own.
    if (wipe)
        iTBrowserHistory_WipeRootPasswords(current.Get());
}

void iTBrowserHistory_ForgetAskedURL(TBrowserHistory* history)
{
    if (history->fShownURL)
        tova_std_memory_free(history->fShownURL);
    history->fShownURL = nullptr;
}

tova_pix iTBrowserHistory_Move(TBrowserHistory* history, int32_t n, tova_bool wipe)
{
    if (n != 0)
        iTBrowserHistory_ForgetAskedURL(history);
    tova_pix at = history->fCurrentEntry;
    for (tova_pix next; at && n > 0 && (next = iTBrowserHistory_NextEntry(history, at)); --n, ++history->fCurrentIndex) {
        iTBrowserHistory_SwapDiff(history, at, next, wipe);
        at = next;
    }
    for (tova_pix prev; at && n < 0 && (prev = iTBrowserHistory_PrevEntry(history, at)); ++n, --history->fCurrentIndex) {
        iTBrowserHistory_SwapDiff(history, at, prev, wipe);
        at = prev;
    }
    history->fCurrentEntry = at;
    return at;
}

tova_pix TBrowserHistory_EntryAt(const TBrowserHistory* history, int32_t index)
{
    if (index < 0 || index >= history->fLength)
        return tova_pix_nil;
    tova_pix entry = history->fHeadEntry;
    while (entry && index-- > 0)
        entry = iTBrowserHistory_NextEntry(history, entry);
    return entry;
}

tova_pix TBrowserHistory_EntryFromCurrent(const TBrowserHistory* history, int32_t offset)
{
    const int64_t index = int64_t(history->fCurrentIndex) + offset;
    return index < 0 || index >= history->fLength ? tova_pix_nil : TBrowserHistory_EntryAt(history, int32_t(index));
}

tova_bool TBrowserHistory_MoveTo(TBrowserHistory* history, int32_t index)
{
    const tova_pix entry = TBrowserHistory_EntryAt(history, index);
    if (!entry)
        return tova_false;
    const tova_pix left = history->fCurrentEntry;
    (void)iTBrowserHistory_Move(history, index - history->fCurrentIndex, tova_true);
    if (left != entry)
        iTBrowserHistory_PurgeMarked(history, left);
    return tova_true;
}

tova_bool TBrowserHistory_RecordCurrent(TBrowserHistory* history)
{
    const THistoryEntryPin pinned{history, history->fCurrentEntry};
    TBrowserHistoryEntry* entry = pinned.Get();
    if (!entry || !history->fWindow)
        return tova_false;
    TBrowserPane* root = &history->fWindow->fRootPane;
    TBrowserHistory_RecordFrames(history->fWindow, entry);
    // The page's local parameters come back with it (a copy that cannot be
    // made leaves the ones saved before).
    if ((root->fPage.fFlags & TOVA_PANE_STARTED) && root->fLocalParams && history->fBrowser) {
        if (const tova_pix saved = TBrowserPane_CopyLocalParams(root, root->fLocalParams, tova_false)) {
            if (entry->fLocalParams)
                TBrowser_DeleteLocalParamHolder(history->fBrowser, entry->fLocalParams);
            entry->fLocalParams = saved;
        }
    }
    // Each frame's values go into the node just recorded for it.
    TBrowserPane_EachDown(root, [&](TBrowserPane* pane) { iTBrowserHistory_CaptureFormValues(history, pane, entry); });
    // A title that cannot be copied leaves the one the entry had.
    if (root->fTitle) {
        if (char* title = CopyText(root->fTitle)) {
            if (entry->fTitle)
                tova_std_memory_free(entry->fTitle);
            entry->fTitle = title;
            entry->fTitleCharSet = root->fTitleCharSet;
        }
    }
    return tova_true;
}

tova_bool TBrowserHistory_RecordCurrentWithoutForms(TBrowserHistory* history)
{
    if (!TBrowserHistory_RecordCurrent(history))
        return tova_false;
    const THistoryEntryPin entry{history, history->fCurrentEntry};
    iTBrowserHistory_DeleteFormValues(entry->fForms);
    entry->fForms = nullptr;
    // The frames' nodes were just made again; their values go with the root's.
    struct Drop {
        static void Tree(TBrowserHistory* history, tova_pix pix)
        {
            while (pix) {
                const THistoryNodePin node{history, pix};
                iTBrowserHistory_DeleteFormValues(node->fForms);
                node->fForms = nullptr;
                Tree(history, node->fFirstSubPane);
                pix = node->fNextSibling;
            }
        }
    };
    Drop::Tree(history, iTBrowserHistory_Frames(history, entry.Get()));
    return tova_true;
}

namespace {

// The marks of the pane's node in the current entry: the root pane's the
// entry keeps itself. The record stays pinned while the marks are read or set.
class PaneMarks {
public:
    PaneMarks(TBrowserHistory* history, const TBrowserPane* pane)
        : fEntry(history, history && history->fWindow && pane ? history->fCurrentEntry : tova_pix_nil),
          fNode(history, fEntry && pane != &history->fWindow->fRootPane
                             ? iTBrowserHistory_FindPaneNode(history, fEntry.Get(), pane)
                             : tova_pix_nil),
          fMarks(!fEntry ? nullptr : fNode ? &fNode->fNodeFlags
                                   : pane == &history->fWindow->fRootPane ? &fEntry->fNodeFlags
                                                                          : nullptr)
    {
    }
    uint32_t* Get() const { return fMarks; }

private:
    const THistoryEntryPin fEntry;
    const THistoryNodePin fNode;
    uint32_t* const fMarks;
};

}  // namespace

tova_bool TBrowserHistory_SetPaneNodeFlags(TBrowserHistory* history, const TBrowserPane* pane, uint32_t flags,
                                           tova_bool on)
{
    const PaneMarks pinned{history, pane};
    uint32_t* marks = pinned.Get();
    if (!marks)
        return tova_false;
    *marks = on ? *marks | flags : *marks & ~flags;
    return tova_true;
}

tova_bool TBrowserHistory_PaneNodeFlags(TBrowserHistory* history, const TBrowserPane* pane, uint32_t* out_flags)
{
    const PaneMarks pinned{history, pane};
    const uint32_t* marks = pinned.Get();
    *out_flags = marks ? *marks : 0;
    return marks ? tova_true : tova_false;
}

void TBrowserHistory_Clear(TBrowserHistory* history, tova_bool older, tova_bool newer)
{
    if (history->fCurrentEntry) {
        if (newer)
            DropForward(history);
        while (older && history->fHeadEntry != history->fCurrentEntry)
            iTBrowserHistory_DeleteOldest(history);
    }
    iTBrowserHistory_Changed(history, 0);
}

tova_bool TBrowserHistory_EntryInfo(TBrowserHistory* history, int32_t n, TFixedString* out_url, int32_t* out_url_charset,
                                    TFixedString* out_fragment, int32_t* out_fragment_charset, TString* out_title,
                                    int32_t* out_doc_charset)
{
    const tova_pix pix = history ? TBrowserHistory_EntryFromCurrent(history, n) : tova_pix_nil;
    if (!pix)
        return tova_false;
    if (pix == history->fCurrentEntry)
        (void)TBrowserHistory_RecordCurrent(history);
    const THistoryEntryPin entry{history, pix};
    if (!entry->fURL)
        return tova_false;
    // An empty fragment stays with the entry's URL: it is handed out as one.
    int32_t length = int32_t(std::strlen(entry->fURL));
    const char* fragmentText = entry->fFragment;
    if (!fragmentText && length > 0 && entry->fURL[length - 1] == '#') {
        --length;
        fragmentText = "";
    }
    TFixedString url = tova_handle_nil, fragment = tova_handle_nil;
    TString title = tova_vhandle_nil;
    bool made = true;
    {
        TovaMemoryFromScope from(kMemoryFrom_History);
        if (out_url)
            made = (url = FixedString_NewSS(entry->fURL, length)) != tova_handle_nil;
        if (made && out_fragment && fragmentText)
            made = (fragment = FixedString_NewCS(fragmentText)) != tova_handle_nil;
        if (made && out_title && entry->fTitle)
            made = (title = String_NewCS(entry->fTitle)) != tova_vhandle_nil;
    }
    if (!made) {
        if (url)
            (void)TFixedString_Delete(url);
        if (fragment)
            (void)TFixedString_Delete(fragment);
        return tova_false;
    }
    if (out_url)
        *out_url = url;
    if (out_url_charset)
        *out_url_charset = -1;  // the entry keeps the URL's text only
    if (out_fragment)
        *out_fragment = fragment;
    if (out_fragment_charset)
        *out_fragment_charset = -1;
    if (out_title)
        *out_title = title;
    if (out_doc_charset)
        *out_doc_charset = entry->fTitle ? entry->fTitleCharSet : -1;
    return tova_true;
}

void TBrowserHistory_DropMultiContent(TBrowserHistory* history, int32_t dataID)
{
    if (!history || dataID == 0)
        return;
    TMultiContentReviver* key = PageSaveReviver_New(history->fBrowser, dataID);
    if (!key)
        return;
    TBrowserWindow* window = history->fWindow;
    bool marked = false;
    for (tova_pix pix = history->fHeadEntry; pix; pix = iTBrowserHistory_NextEntry(history, pix)) {
        const THistoryEntryPin entry{history, pix};
        const bool current = pix == history->fCurrentEntry;
        // The current entry's page is the one the window shows, recorded or not.
        const bool shows = current && window ? TBrowser_WindowSavedPageDataID(history->fBrowser, window) == dataID
                                             : TMultiContentReviver_Equals(entry->fReviver, key) != 0;
        if (shows && current)
            history->fFlag |= kBrowserHistory_DropCurrentWhenLeft;
        else if (shows)
            marked = (entry->fMarked = tova_true) != 0;
    }
    // The entries grafted on one that goes go with it.
    if (marked)
        DeleteMarked(history);
    TMultiContentReviver_Delete(key);
}

void TBrowserHistory_TrimToMax(TBrowserHistory* history)
{
    const int32_t limit = Limit(history);
    while (history->fLength > limit && history->fHeadEntry != history->fCurrentEntry)
        iTBrowserHistory_DeleteOldest(history);
    if (history->fLength > limit)
        DropNewestUntil(history, limit);
}

// ---- What the window asks of its history --------------------------------------------------------

tova_bool TBrowserWindow_PushHistory(TBrowserWindow* window, char* url)
{
    return TBrowserWindow_PushHistoryForPane(window, &window->fRootPane, url);
}

tova_bool iTBrowserHistory_AddEntryForPane(TBrowserHistory* history, TBrowserPane* pane, char* url,
                                           tova_bool keepForward)
{
    // The step's text is the URL with its fragment; the entry keeps them apart.
    int32_t length = 0, fragmentLength = 0;
    const char* fragment = nullptr;
    iTBrowserHistory_SplitURL(url, &length, &fragment, &fragmentLength);
    (void)fragmentLength;
    char* fragmentCopy = fragment ? CopyText(fragment) : nullptr;
    const tova_pix pix = fragment && !fragmentCopy ? tova_pix_nil : iTBrowserHistory_NewEntry(history);
    if (!pix) {
        if (fragmentCopy)
            tova_std_memory_free(fragmentCopy);
        tova_std_memory_free(url);
        return tova_false;
    }
    if (fragment)
        url[length] = '\0';
    {
        const THistoryEntryPin entry{history, pix};
        entry->fFragment = fragmentCopy;
        entry->fURL = url;
    }
    iTBrowserHistory_ForgetAskedURL(history);
    if (!keepForward)
        DropForward(history);
    const tova_pix left = history->fCurrentEntry;
    TOVA_ASSERT_MSG(left || (history->fLength == 0 && !history->fHeadEntry),
                    "self->fLength == 0 && self->fHeadEntry == tova_pix_nil");
    const tova_pix next = iTBrowserHistory_NextEntry(history, left);
    {
        const THistoryEntryPin entry{history, pix};
        entry->fPrev = left;
        entry->fNext = next;
    }
    if (const THistoryEntryPin newer{history, next})
        newer->fPrev = pix;
    if (const THistoryEntryPin older{history, left})
        older->fNext = pix;
    else
        history->fHeadEntry = pix;
    ++history->fLength;
    ++history->fCurrentIndex;
    history->fCurrentEntry = pix;
    if (!left) {
        const THistoryEntryPin entry{history, pix};
        entry->fCurrent = tova_true;
    } else {
        // The pane's node in the tree left (the root's for the root pane, or a
        // frame never recorded) is where the two steps differ.
        {
            const THistoryEntryPin older{history, left};
            const bool frame = history->fWindow && pane && pane != &history->fWindow->fRootPane;
            tova_pix g = frame ? iTBrowserHistory_FindPaneNode(history, older.Get(), pane) : tova_pix_nil;
            if (!g)
                g = older->fRootNode;
            const THistoryEntryPin entry{history, pix};
            const THistoryNodePin graft{history, g};
            const THistoryNodePin root{history, entry->fRootNode};
            root->fBase = (root->fBase & ~kHistoryNode_RootPane) | (graft->fBase & kHistoryNode_RootPane);
            entry->fDiffPaneNode = g;
        }
        iTBrowserHistory_SwapDiff(history, left, pix, tova_true);
    }
    iTBrowserHistory_PurgeMarked(history, left);
    TrimAfterRecord(history);
    iTBrowserHistory_Changed(history, 0);
    return tova_true;
}

namespace {

// A step for the pane's new page (`url` taken over). `leaving` when the
// pane still shows the page the step leaves, which is recorded first;
// `keepForward` when the page leaves the steps ahead whatever its node says.
// The body a form sent by POST (`post`, one more reference) goes with the
// step the history makes, never into an entry it did not make for the page.
tova_bool RecordStep(TBrowserWindow* window, TBrowserPane* pane, char* url, bool leaving, bool keepForward,
                     TPostData* post = nullptr)
{
    TBrowserHistory* history = &window->fHistory;
    // Switched off, the history keeps no step, and drops the ones it had
    // before; the window still answers which page it shows.
    if (IsOff(history)) {
        if (pane == &window->fRootPane) {
            if (history->fShownURL)
                tova_std_memory_free(history->fShownURL);
            history->fShownURL = url;
        } else {
            tova_std_memory_free(url);
        }
        if (history->fHeadEntry)
            TBrowserHistory_DeleteAll(history);
        iTBrowserHistory_Changed(history, 0);
        return tova_true;
    }
    if (history->fClass && history->fClass->fRecordProc) {
        tova_std_memory_free(url);
        return history->fClass->fRecordProc(history, pane);
    }
    if (leaving)
        (void)TBrowserHistory_RecordCurrent(history);
    // A pane whose page was marked to keep the steps ahead (the page that
    // takes a same-document or a cleared page's place) leaves them; the mark
    // is read once.
    {
        const PaneMarks pinned{history, pane};
        uint32_t* marks = pinned.Get();
        keepForward = keepForward || (marks && (*marks & kBrowserHistoryNode_KeepForward));
        if (marks)
            *marks &= ~kBrowserHistoryNode_KeepForward;
    }
    if (!iTBrowserHistory_AddEntryForPane(history, pane, url, keepForward ? tova_true : tova_false))
        return tova_false;
    if (const THistoryEntryPin current{history, history->fCurrentEntry}; post && current)
        current->fPostData = TPostData_Ref(post);
    // A step made as its page arrives holds the pane tree as it stands from
    // the start: its frames' pages, the arriving page's request and what it
    // was served by. One made while the pane still shows the page it leaves
    // would take that page's state: it is recorded when it is left.
    if (!leaving)
        (void)TBrowserHistory_RecordCurrent(history);
    return tova_true;
}

// The URL with its fragment, as an entry keeps it (fixed memory); none without memory.
char* StepText(TURLString address, TString fragmentText)
{
    TURLStringText url(address);
    const char* fragment =
        fragmentText ? static_cast<const char*>(tova_std_vhandle_lock(fragmentText)) : nullptr;
    const int32_t fragmentLength = fragment ? TString_Length(fragmentText) : 0;
    // The URL module keeps a fragment with its mark; one without gets it here.
    const int32_t mark = fragment && (fragmentLength == 0 || fragment[0] != '#') ? 1 : 0;
    const int32_t length = url.Length() + mark + fragmentLength;
    char* text = nullptr;
    {
        TovaMemoryFromScope from(kMemoryFrom_History);
        text = static_cast<char*>(tova_std_memory_alloc(length + 1));
    }
    if (text) {
        std::memcpy(text, url.Text(), size_t(url.Length()));
        if (mark)
            text[url.Length()] = '#';
        if (fragmentLength)
            std::memcpy(text + url.Length() + mark, fragment, size_t(fragmentLength));
        text[length] = 0;
    }
    if (fragment)
        tova_std_vhandle_unlock(fragmentText);
    return text;
}

// A new step of the root pane's page `text` (taken over). A load of the page
// already current (a reload, a refresh) is no step of its own; a form sent
// to the page's own address is, and so is a saved page (`saved`) read back
// under the address of the live one. The entry stays itself: the marks of a
// same-document load have nothing to replace. A page a form sent by POST
// keeps what was sent (`post`, one more reference).
tova_bool AddRootStep(TBrowserWindow* window, char* text, bool form, TPostData* post, bool leaving, bool saved)
{
    TBrowserHistory* history = &window->fHistory;
    if (const THistoryEntryPin current{history, history->fCurrentEntry};
        !form && !saved && current && iTBrowserHistory_EntryURLIs(current.Get(), text, int32_t(std::strlen(text)))) {
        current->fNodeFlags &= ~kBrowserHistoryNode_Cleared;
        tova_std_memory_free(text);
        return tova_true;
    }
    return RecordStep(window, &window->fRootPane, text, leaving, saved, post);
}

tova_bool AddFrameStep(TBrowserWindow* window, TBrowserPane* frame, bool leaving)
{
    if (!window || !window->fHistory.fCurrentEntry)
        return tova_true;
    char* copy = nullptr;
    if (const THistoryEntryPin current{&window->fHistory, window->fHistory.fCurrentEntry}) {
        const char* url = iTBrowserHistory_EntryURL(current.Get());
        copy = url ? CopyText(url) : nullptr;
    }
    return copy && RecordStep(window, frame, copy, leaving, false) ? tova_true : tova_false;
}

}  // namespace

tova_bool iTBrowserHistory_SetAskedURL(TBrowserHistory* history, const TContentRequest* request)
{
    char* text = request && request->fURL ? StepText(request->fURL, request->fFragment) : nullptr;
    if (!text)
        return tova_false;
    iTBrowserHistory_ForgetAskedURL(history);
    history->fShownURL = text;
    return tova_true;
}

void iTBrowserHistory_ForgetAskedURLOf(TBrowserHistory* history, const TContentRequest* request)
{
    if (!history->fShownURL || !request || !request->fURL)
        return;
    // Without memory for the comparison the asked URL stays: a later page
    // or step replaces it as before.
    char* text = StepText(request->fURL, request->fFragment);
    if (!text)
        return;
    if (std::strcmp(text, history->fShownURL) == 0)
        iTBrowserHistory_ForgetAskedURL(history);
    tova_std_memory_free(text);
}

const char* iTBrowserHistory_ShownURL(const TBrowserHistory* history)
{
    if (history->fShownURL)
        return history->fShownURL;
    const THistoryEntryPin current{history, history->fCurrentEntry};
    const char* url = iTBrowserHistory_EntryURL(current.Get());
    return url ? url : "";
}

tova_bool TBrowserWindow_PushHistoryForPane(TBrowserWindow* window, TBrowserPane* pane, char* url)
{
    return RecordStep(window, pane, url, true, false);
}

tova_bool TBrowserWindow_AddHistoryEntry(TBrowserWindow* window, const TContentRequest* request, TPostData* post)
{
    if (!window || !request || !request->fURL)
        return tova_false;
    char* text = StepText(request->fURL, request->fFragment);
    if (!text)
        return tova_false;
    if (!post)
        post = TContentRequest_PostData(request);
    if (TContentRequest_Method(request) != TOVA_CONTENT_METHOD_POST)
        post = nullptr;
    return AddRootStep(window, text, (request->fFlag & TOVA_CONTENT_FLAG_FORM) != 0, post, true, false);
}

tova_bool TBrowserWindow_AddFrameStep(TBrowserWindow* window, TBrowserPane* frame)
{
    return AddFrameStep(window, frame, true);
}

tova_bool TBrowserHistory_AddPaneContent(TBrowserHistory* history, TBrowserPane* pane)
{
    TBrowserWindow* window = history ? history->fWindow : nullptr;
    TContent* content = pane ? pane->fPageContent : nullptr;
    if (!window || !content || (window->fWindowFlags & TOVA_WINDOW_FLAG_VIEWER))
        return tova_false;
    if (history->fPendingEntry && history->fPendingEntry == history->fCurrentEntry) {
        TOVA_ASSERT_MSG(false, "tova_false");
        return tova_false;
    }
    const uint32_t by = TContent_By(content);
    TOVA_ASSERT_MSG(!(by & TOVA_CONTENT_BY_INCLUSION), "(flag & TOVA_CONTENT_BY_INCLUSION) == TOVA_FLAG_NONE");
    // A page a move brings back, or one a multi-content makes again, is a step already.
    if (by & (TOVA_CONTENT_BY_INCLUSION | TOVA_CONTENT_BY_HISTORY | TOVA_CONTENT_BY_MULTICONTENT_ROOT))
        return tova_false;
    const bool form = (content->fRequestFlag & TOVA_CONTENT_FLAG_FORM) != 0;
    // The page left was recorded before it went.
    if (pane != &window->fRootPane)
        return AddFrameStep(window, pane, false);
    if (!TContent_URL(content))
        return tova_false;
    char* text = StepText(TContent_URL(content), TContent_Fragment(content));
    if (!text)
        return tova_false;
    const TContentSpec* spec = TContent_Spec(content);
    TPostData* post = spec && spec->fMethod == TOVA_CONTENT_METHOD_POST ? spec->fPostData : nullptr;
    // A saved page opened leaves the steps ahead where they are: the page
    // itself is not kept once the window leaves it.
    const bool saved = TContent_IsMultiContentType(content, TOVA_MULTICONTENT_SAVEDPAGE) != 0;
    return AddRootStep(window, text, form, post, false, saved);
}

void TBrowserWindow_GoToHistoryEntry(TBrowserWindow* window, tova_pix entry)
{
    TBrowserHistory* history = &window->fHistory;
    if (history->fPendingEntry == entry)
        history->fPendingEntry = tova_pix_nil;
    // The page a move left stays current until the first of the target's contents arrives.
    const tova_pix left = history->fCurrentEntry;
    const int32_t distance = iTBrowserHistory_Distance(history, left, entry);
    if (distance == 0)
        return;
    (void)iTBrowserHistory_Move(history, distance, tova_true);
    iTBrowserHistory_PurgeMarked(history, left);
}

void TBrowserPane_ForgetHistoryLoad(TBrowserPane* pane)
{
    TBrowserWindow* window = pane->fWindow;
    if (window && pane->fHistoryEntry && window->fHistory.fPendingEntry == pane->fHistoryEntry)
        window->fHistory.fPendingEntry = tova_pix_nil;
    pane->fHistoryEntry = tova_pix_nil;
}

const char* TBrowserWindow_HistoryURL(const TBrowserWindow* window, int32_t index)
{
    if (!window)
        return nullptr;
    // The text is the entry's own block: it holds once the record is let go.
    const THistoryEntryPin entry{&window->fHistory, TBrowserHistory_EntryAt(&window->fHistory, index)};
    return iTBrowserHistory_EntryURL(entry.Get());
}
