// Back and forward moves of a window's history: posting the move, the
// requests it would load, carrying it out, and the panes' restore.

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_history_pin.h"
#include "tova/libwww/browser/tova_browser_pane.h"

#include "kernel/generation.h"
#include "tova/libwww/browser/tova_pane_localparam.h"

namespace tova2 {

using namespace history_detail;

namespace {

template <class T>
using Pin = THistoryPin<T>;

constexpr int32_t kMoveRequestRoom = TOVA_BRWIN_MAX_PANES;  // one request a pane at most

// The collect and load walk: from the start node (its siblings not visited),
// each node that is not current, has a content node and a live pane is handed
// to the visitor; frame sets that their document recreates are not entered.
template <class Visit>
void WalkLoadable(TBrowserHistory* self, tova_pix node, tova_bool siblings, int32_t depth, Visit& visit)
{
    // The start node has depth 0, so with a maximum of 3 the depths 0, 1 and 2 are walked and a
    // deeper level is dropped.
    if (node && !(depth < MaxDepth(self))) {
        TOVA_ASSERT_MSG(depth < MaxDepth(self), "depth < max_depth");
        return;
    }
    while (node) {
        uint32_t base;
        TBrowserPane* pane;
        tova_pix child, content, next;
        {
            // The fields are copied out and the pin ends before the visitor runs, because the
            // visitor may pin the same node again, as the one in DefaultMove does.
            Pin<THistoryPaneNode> n(&self->fVarBag, node);
            base = n->fBase;
            pane = n->fPane;
            child = n->fFirstChild;
            content = n->fContentNode;
            next = n->fNextSibling;
        }
        if (!THistoryNodeBase_IsCurrent(base) && content && pane)
            visit(node, content, pane);
        // base still holds the value read before the visit, so a node that became current while it
        // was loading is judged by its former state. A node with a kind bit that was not current
        // is loaded itself, but its children are skipped.
        if (!((base & THISTORYNODE_KINDS) && !THistoryNodeBase_IsCurrent(base)))
            WalkLoadable(self, child, tova_true, depth + 1, visit);
        // Without siblings the loop ends after the start node, which keeps the walk inside that
        // one subtree.
        node = siblings ? next : tova_pix_nil;
    }
}

// The pane records the caller values as those of its pending content.
void SetCallerValues(TBrowserPane* pane, intptr_t argument0, intptr_t argument1)
{
    pane->fNextContentValues[0] = argument0;
    pane->fNextContentValues[1] = argument1;
}

tova_bool IsAboutBlank(TFixedString url)
{
    static const char kBlank[] = "about:blank";
    // The size of the array less its closing zero gives 11, the length of "about:blank".
    return url && TFixedString_EqualsSS(url, kBlank, int32_t(sizeof kBlank - 1));
}

// The request names the document and its fragment apart, as a link does, so
// that a move within one document jumps to the fragment instead of loading
// the document again. A fragment too long for a content stays in the URL.
void SplitFragment(TContentRequest* request)
{
    if (!request->fURL)
        return;
    // For "page#top" the loop stops at 4, length becomes 8 - 4 - 1 = 3, the document is "page" and
    // the fragment is "#top", with its "#" kept. Without a "#", at equals the full length and
    // nothing is split.
    const auto* b = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(request->fURL));
    int32_t at = 0;
    while (at < b->fLength && b->fText[at] != '#')
        ++at;
    const int32_t length = b->fLength - at - 1;
    TFixedString document = tova_handle_nil;
    TString fragment = tova_vhandle_nil;
    if (at < b->fLength && length < TOVA_CONTENT_FRAGMENT_MAX) {
        fragment = String_NewSS(b->fText + at, length + 1);
        // The document is made only once the fragment exists, so a nil document stands for every
        // case in which the request must keep its whole URL.
        document = fragment ? FixedString_NewSS(b->fText, at) : tova_handle_nil;
    }
    tova_std_handle_unlock(request->fURL);
    if (!document) {
        // Without memory the whole URL is loaded.
        if (fragment)
            tova_std_vhandle_free(fragment);
        return;
    }
    // The old URL is given up only now that both parts exist, and after its block has been
    // unlocked.
    TFixedString_Delete(request->fURL);
    request->fURL = document;
    if (request->fFragment)
        tova_std_vhandle_free(request->fFragment);
    request->fFragment = fragment;
}

// Loads one content node into its pane; load mode 2 for a move, 1 for a new sub-pane.
tova_bool LoadNode(TBrowserHistory* self, int32_t mode, tova_pix content, TBrowserPane* pane, uint32_t load_flags,
                   intptr_t argument0, intptr_t argument1)
{
    // Three ways lead out of here once the request is built: into a multi-content, as a posted
    // command, or straight into the pane. DefaultMove passes mode 2, TBrowserHistory_LoadSubPane 1
    // and history_detail::LoadTree 0. On failure the request is cleared and a multi-content
    // reference is given back.
    TVarBag* bag = &self->fVarBag;
    TContentRequest request{};
    TString post = tova_vhandle_nil;  // the node's body
    int32_t post_size = 0;
    TContentSnapshot* reviver;
    uint32_t node_flags;
    {
        Pin<THistoryContentNode> c(bag, content);
        reviver = c->fReviver;
        node_flags = c->fLoadFlags;
        // A blank page needs no request: the pane shows it directly, with the stored flags of the
        // node, and is tied to the current entry only after that has worked.
        if (IsAboutBlank(c->fURL)) {
            if (!TBrowserPane_ShowEmptyPage(pane, c->fURL, node_flags & TOVA_LOAD_STORED_MASK))
                return tova_false;
            SetCallerValues(pane, argument0, argument1);
            TBrowserPane_SetPendingHistoryEntry(pane, self->fCurrentEntry);
            return tova_true;
        }
        // The request takes its own reference, so SplitFragment can replace the URL without
        // touching the stored record.
        request.fURL = c->fURL ? FixedString_NewFS(c->fURL) : tova_handle_nil;
        request.fURLCharset = c->fURLCharSet;
        request.fMethod = c->fMethod;
        // The body is only borrowed from the node here. It is copied further down, once it is
        // known that this way of loading needs it, and post itself must not be freed.
        if (c->fMethod == TOVA_CONTENT_METHOD_POST && c->fPostData) {
            post = c->fPostData;
            post_size = c->fPostSize;
        }
    }
    TMultiContent* multi = nullptr;
    if (reviver) {
        // A multi-content that the history already lists is preferred to a revived one, so that
        // contents of equal snapshots end up in the same one. Either way exactly one reference is
        // held afterwards.
        for (tova_pix item = self->fMultiContents; item && !multi;) {
            Pin<THistorySnapshot> s(bag, item);
            if (TContentSnapshot_Equals(s->fReviver, reviver)) {
                multi = s->fMultiContent;
                TMultiContent_AddRef(multi);
            }
            item = s->fNext;
        }
        if (!multi)
            multi = TContentSnapshot_Revive(reviver);
        // A node that has a snapshot but no multi-content to go with it fails; it is not loaded by
        // its URL instead.
        if (!multi) {
            TContentRequest_Clear(&request);
            return tova_false;
        }
    }
    request.fFlags = load_flags;
    if (mode & 0x2)
        request.fFlags = (request.fFlags & ~0x18000000u) | (load_flags & 0x18000000u);
    TBrowserPane_PrepareRequest(pane, &request);
    tova_bool ok = tova_true;
    // Only a new sub-pane outside a multi-content, in a window without the viewer flag, goes
    // through the command queue. Its URL keeps the fragment, while the other two ways split it
    // off.
    const tova_bool posted = !multi && (mode & 0x1) && !(self->fWindow->fWindowFlag & TOVA_BRWIN_FLAG_VIEWER);
    if (!posted)
        SplitFragment(&request);
    // A posted request goes without the body.
    if (post && !posted) {
        request.fBody = String_NewTS(post);
        request.fBodyLength = post_size;
        // This failure comes before TBrowserPane_ApplyStop, so the pane's present load is not
        // aborted for a request that cannot be made.
        if (!request.fBody) {
            if (multi)
                TMultiContent_Release(multi);
            TContentRequest_Clear(&request);
            return tova_false;
        }
    }
    {
        // The stop has to come before the new content is opened, or it would abort that one as
        // well.
        TBrowserPane_ApplyStop(pane, TOVA_PANE_ABORT);
        if (multi) {
            TBrowserPane_SetPendingHistoryEntry(pane, self->fCurrentEntry);
            ok = TBrowserPane_OpenInMultiContent(pane, multi, &request);
            if (ok)
                SetCallerValues(pane, argument0, argument1);
        } else if (posted) {
            ok = TBrowser_PostLoadRequest(self->fBrowser, pane, nullptr, &request, 0, self->fCurrentEntry, nullptr,
                                          argument0, argument1);
        } else {
            // The entry is set before the open call because a jump within the document may switch
            // the pane during that call, and TBrowserHistory_PaneRestore then compares the pane's
            // entry with the one being moved to.
            TBrowserPane_SetPendingHistoryEntry(pane, self->fCurrentEntry);
            ok = TBrowserPane_OpenContentRequest(pane, &request);
        }
        // A pane that did not start loading must not go on pointing at the entry of this move.
        if (!ok)
            TBrowserPane_SetPendingHistoryEntry(pane, tova_pix_nil);
    }
    if (multi)
        TMultiContent_Release(multi);
    TContentRequest_Clear(&request);
    return ok;
}

tova_bool DefaultMove(TBrowserHistory* self, int32_t n, int32_t count, const TBrowserCmdHistoryEntry* requests,
                      intptr_t argument0, intptr_t argument1)
{
    // The target is looked up first, since n counts from the current entry and Step changes that
    // entry.
    const tova_pix target = EntryAt(self, n);
    if (!target) {
        TOVA_ASSERT_MSG(target != tova_pix_nil, "TBrowserHistory_CanBackForw(self, in_n)");
        return tova_false;
    }
    TOVA_ASSERT_MSG(count >= 0, "in_requests >= 0");
    const tova_pix origin = self->fCurrentEntry;
    // The history stands on the target during the walk, so that LoadNode ties the panes to the
    // target through fCurrentEntry. The outcome below decides whether it stays there.
    Step(self, n);
    self->fTransitionEntry = target;
    // Steps other than 0 tell TBrowserHistory_PaneRestore that the history already stands on the
    // target. With 0 and an entry set, it stands on the origin and waits for a pane to switch.
    self->fTransitionSteps = n;
    int32_t loaded = 0;
    tova_bool failed = tova_false;
    auto load = [&](tova_pix node, tova_pix content, TBrowserPane* pane) {
        // The request is found by the pane address that TBrowserHistory_BackForw put into fWord0;
        // fWord2 holds the load flags. A pane without a request is not loaded.
        int32_t i = 0;
        while (i < count && reinterpret_cast<TBrowserPane*>(requests[i].fWord0) != pane)
            ++i;
        if (!(i < count)) {
            TOVA_ASSERT_MSG(i < count, "i < arg->fRequests");
            return;
        }
        if (LoadNode(self, 2, content, pane, uint32_t(requests[i].fWord2), argument0, argument1)) {
            ++loaded;
            tova_pix params;
            {
                Pin<THistoryPaneNode> pane_node(&self->fVarBag, node);
                params = pane_node->fLocalParams;
            }
            // The kernel's generation decides where local parameters come from: the node as a
            // whole, or the single handle copied from it, which may be nil.
            if (Kernel_Generation().fPaneParamLists)
                (void)TBrowserHistory_RestoreLocalParams(self, node);
            else if (params)
                TBrowserPane_RestoreLocalParams(pane, params);
        } else
            failed = tova_true;
    };
    WalkLoadable(self, RootOf(self, target), tova_false, 0, load);
    if (!self->fTransitionEntry && self->fTransitionSteps == 0) {
        // A pane switched during the walk (a jump within its document) and
        // completed the move: the history stands on the target already.
    } else if (failed) {
        // One failed pane calls off the whole move. After Step(n) with n = -2, Step(2) puts the
        // history back on its origin.
        self->fTransitionEntry = tova_pix_nil;
        Step(self, -n);
        self->fTransitionSteps = 0;
    } else if (loaded > 0) {
        // The panes' switches complete the move.
        Step(self, -n);
        // The entry stays set while the steps go to 0, so the first pane that switches finds the
        // distance anew through DistanceTo.
        self->fTransitionSteps = 0;
    } else {
        // Nothing to load: the move is complete where it stands, so no later
        // update walks back to an origin the window has left.
        self->fTransitionEntry = tova_pix_nil;
        self->fTransitionSteps = 0;
        DeleteMarkedPrevious(self, origin);
    }
    if (self->fClass->fNotifyProc)
        self->fClass->fNotifyProc(self, 1);
    return failed ? tova_false : tova_true;
}

// Signed steps from the current entry to `entry`; 0 when it is the current one or not found.
int32_t DistanceTo(TBrowserHistory* self, tova_pix entry)
{
    // Entries behind are searched first, then those ahead, each until the list ends. An entry two
    // steps back fails at -1 and returns -2; n = 0 is not tried, so the current entry gives 0.
    for (int32_t dir = -1; dir <= 1; dir += 2)
        for (int32_t n = dir;; n += dir) {
            const tova_pix e = EntryAt(self, n);
            if (!e)
                break;
            if (e == entry)
                return n;
        }
    return 0;
}

}  // namespace

void history_detail::LoadTree(TBrowserHistory* self, tova_pix root)
{
    // The results are dropped on purpose of the walk: a pane that cannot be loaded does not keep
    // the others from loading. Mode 0 keeps the requests off the command queue.
    auto load = [&](tova_pix, tova_pix content, TBrowserPane* pane) { LoadNode(self, 0, content, pane, 0, 0, 0); };
    WalkLoadable(self, root, tova_false, 0, load);
}

tova_bool TBrowserHistory_BackForw(TBrowserHistory* self, int32_t n, uint32_t options, intptr_t argument0,
                                   intptr_t argument1)
{
    // While the history is being stored it stands on its oldest entry and not on the one the
    // window shows, so a move would start from the wrong place.
    if ((self->fFlag & (TOVA_BRHISTORY_SERIALIZING | TOVA_BRHISTORY_DESERIALIZING)) || !self->fCurrentEntry ||
        !TBrowserHistory_CanBackForw(self, n))
        return tova_false;
    // The flag covers the time until the reply arrives, and fTransitionEntry the time after it,
    // until a pane has switched. A second move in either phase would overwrite the state of the
    // first.
    if ((self->fFlag & TOVA_BRHISTORY_TRANSITION_POSTED) || self->fTransitionEntry) {
        tovaDebugPrintfPeer("History transition is already running\n");
        return tova_false;
    }
    Refresh(self, tova_false);
    if (self->fClass->fNotifyProc)
        self->fClass->fNotifyProc(self, 1);
    THistoryMoveRequest requests[kMoveRequestRoom];
    const int32_t count = TBrowserHistory_MoveRequests(self, n, options, requests, kMoveRequestRoom);
    TBrowserCmdHistoryEntry entries[kMoveRequestRoom];
    for (int32_t i = 0; i < count; ++i) {
        // The command carries only the pane and its flags. The collected request can be cleared at
        // once, because LoadNode builds a new one from the content node when the reply comes.
        entries[i] = TBrowserCmdHistoryEntry{reinterpret_cast<intptr_t>(requests[i].fPane), nullptr,
                                             intptr_t(requests[i].fLoadFlags)};
        TContentRequest_Clear(&requests[i].fRequest);
    }
    // The command carries the URL left and the URL moved to, so that the
    // host can tell when the move enters or leaves a secure page.
    TFixedString from, to;
    {
        Pin<THistoryEntry> current(&self->fVarBag, self->fCurrentEntry);
        Pin<THistoryEntry> target(&self->fVarBag, EntryAt(self, n));
        from = current->fURL;
        to = target->fURL;
    }
    // to_text points into the locked block, so the lock is held until the post call has returned.
    const auto* to_text = to ? static_cast<const TFixedStringBlock*>(tova_std_handle_lock(to)) : nullptr;
    const tova_bool posted =
        TBrowser_PostHistoryMove(self->fBrowser, self->fWindow, n, options, self, argument0, argument1, count,
                                 count > 0 ? entries : nullptr, nullptr, from, to_text ? to_text->fText : nullptr);
    if (to_text)
        tova_std_handle_unlock(to);
    if (!posted)
        return tova_false;
    // The flag is set only for a move that was really posted; after a refusal no reply would come
    // to clear it, and later moves would be turned away.
    self->fFlag |= TOVA_BRHISTORY_TRANSITION_POSTED;
    return tova_true;
}

int32_t TBrowserHistory_MoveRequests(TBrowserHistory* self, int32_t n, uint32_t options, THistoryMoveRequest* out,
                                     int32_t room)
{
    TOVA_ASSERT_MSG(n != 0, "in_n != 0");
    const tova_pix target = n ? TBrowserHistory_CanBackForw(self, n) : tova_pix_nil;
    if (!target) {
        TOVA_ASSERT_MSG(n == 0 || target != tova_pix_nil, "TBrowserHistory_CanBackForw(self, in_n)");
        return 0;
    }
    // A negative n moves back. With n = -1 and option 0x1 the flags are those of the class plus
    // TOVA_LOAD_BACK and 0x8000.
    uint32_t flags = self->fClass->fLoadFlags | (n < 0 ? TOVA_LOAD_BACK : TOVA_LOAD_FORWARD);
    if (options & 0x1)
        flags |= 0x8000;
    if (options & 0x2)
        flags |= 0x100000;
    // The history steps to the target just for the walk and steps back below, so the caller finds
    // it where it was. For n = -1 that is Step(-1), then Step(1).
    Step(self, n);
    int32_t count = 0;
    auto collect = [&](tova_pix, tova_pix content, TBrowserPane* pane) {
        // Panes beyond the caller's room are left out, though the walk runs on to its end.
        if (count >= room)
            return;
        THistoryMoveRequest& r = out[count];
        r = THistoryMoveRequest{};
        r.fPane = pane;
        r.fLoadFlags = flags;
        Pin<THistoryContentNode> c(&self->fVarBag, content);
        // Each request holds its own URL reference, so the caller has to clear every request it
        // gets.
        r.fRequest.fURL = c->fURL ? FixedString_NewFS(c->fURL) : tova_handle_nil;
        r.fRequest.fURLCharset = c->fURLCharSet;
        r.fRequest.fMethod = c->fMethod;
        r.fRequest.fFlags = flags;
        ++count;
    };
    WalkLoadable(self, RootOf(self, target), tova_false, 0, collect);
    Step(self, -n);
    return count;
}

tova_bool TBrowserHistory_MoveReply(TBrowserHistory* self, int32_t n, int32_t count,
                                    const TBrowserCmdHistoryEntry* requests, intptr_t argument0, intptr_t argument1,
                                    tova_bool confirmed)
{
    // The flag goes first, whatever the answer, since otherwise TBrowserHistory_BackForw would
    // refuse all later moves.
    self->fFlag &= ~TOVA_BRHISTORY_TRANSITION_POSTED;
    if (!self->fCurrentEntry) {
        TOVA_ASSERT_MSG(self->fCurrentEntry != tova_pix_nil, "self->fCurrentEntry != tova_pix_nil");
        return tova_false;
    }
    // A declined move counts as handled. Nothing has stepped yet, so there is nothing to undo.
    if (!confirmed)
        return tova_true;
    // A move procedure of the class replaces DefaultMove entirely and must then see to the steps
    // and loads itself.
    if (self->fClass->fMoveProc)
        return self->fClass->fMoveProc(self, n, count, requests, argument0, argument1);
    return DefaultMove(self, n, count, requests, argument0, argument1);
}

void TBrowserHistory_PaneRestore(TBrowserHistory* self, TBrowserPane* pane)
{
    TVarBag* bag = &self->fVarBag;
    // The first pane that switches with the target entry completes the move for the window. Later
    // panes find fTransitionEntry nil and go straight to restoring their own state.
    if (self->fTransitionEntry && pane->fRestoringEntry == self->fTransitionEntry) {
        // During the walk of a move with n = -2 the steps are -2, so the history first returns to
        // its origin with Step(2). After the walk they are 0 and the distance has to be searched.
        int32_t distance = self->fTransitionSteps;
        if (distance != 0)
            Step(self, -distance);
        else
            distance = DistanceTo(self, self->fTransitionEntry);
        TOVA_ASSERT(distance != 0);
        // Both fields are cleared here, which is how DefaultMove sees that the move was completed
        // during its walk.
        self->fTransitionEntry = tova_pix_nil;
        self->fTransitionSteps = 0;
        // The origin is noted before the step, because DeleteMarkedPrevious needs the entry that
        // was left.
        const tova_pix former = self->fCurrentEntry;
        Step(self, distance);
        DeleteMarkedPrevious(self, former);
    }
    if (!self->fCurrentEntry)
        return;
    const tova_pix node = FindPaneNode(self, RootOf(self, self->fCurrentEntry), pane);
    if (!node) {
        TOVA_ASSERT_MSG(node != tova_pix_nil, "the restored pane has a node");
        return;
    }
    tova_pix content;
    {
        Pin<THistoryPaneNode> n(bag, node);
        TOVA_ASSERT(n->fPane == pane);
        // Marking the node current makes WalkLoadable pass over this pane until the mark is gone.
        n->fBase |= THISTORYNODE_CURRENT;
        content = n->fContentNode;
        if (pane->fNameStr)
            TFixedString_Delete(pane->fNameStr);
        pane->fNameStr = n->fPaneName ? FixedString_NewFS(n->fPaneName) : tova_handle_nil;
        if (!(self->fBrowser && (self->fBrowser->fRules & TOVA_BROWSER_RULE_NO_MODES)))
            pane->fBrowsingMode = pane->fEffectiveBrowsingMode = n->fPaneValue;
        if (content)
            TBrowserPane_SetFrameMargins(pane, n->fMarginWidth, n->fMarginHeight, n->fScrolling);
    }
    // The entry's title belongs to the window, so only the root pane receives it; an entry without
    // one passes nil.
    if (pane == self->fWindow->fRootPane) {
        Pin<THistoryEntry> e(bag, self->fCurrentEntry);
        if (e->fTitle) {
            TBrowserPane_SetTitle(pane, static_cast<const char*>(tova_std_vhandle_lock(e->fTitle)), e->fTitleCharSet);
            tova_std_vhandle_unlock(e->fTitle);
        } else
            TBrowserPane_SetTitle(pane, nullptr, e->fTitleCharSet);
    }
    if (content) {
        Pin<THistoryContentNode> c(bag, content);
        c->fBase |= THISTORYNODE_CURRENT;
        TBrowserPane_DeferScroll(pane, c->fScrollX, c->fScrollY, c->fFocusIndex);
    }
}

void TBrowserHistory_BindSubPaneNodes(TBrowserHistory* self, TBrowserPane* pane)
{
    if (!self->fCurrentEntry)
        return;
    const tova_pix node = FindPaneNode(self, RootOf(self, self->fCurrentEntry), pane);
    if (!node)
        return;
    tova_pix child;
    {
        Pin<THistoryPaneNode> n(&self->fVarBag, node);
        if (!THistoryNodeBase_IsPane(n->fBase))
            return;
        child = n->fFirstChild;
        // A nested frame set that is not marked current would have its children skipped by
        // WalkLoadable.
        if (pane->fPaneFlag & TOVA_PANE_FRAMESET_NEST)
            n->fBase |= THISTORYNODE_CURRENT;
    }
    // Nodes and sub-panes are paired by position until the shorter list ends. A node that is not a
    // pane uses up its place but is not bound.
    for (TBrowserPane* sub = pane->fFirstChild; child && sub; sub = sub->fNext) {
        Pin<THistoryPaneNode> c(&self->fVarBag, child);
        if (THistoryNodeBase_IsPane(c->fBase))
            c->fPane = sub;
        child = c->fNextSibling;
    }
}

int32_t TBrowserHistory_LoadSubPane(TBrowserHistory* self, TBrowserPane* pane, uint32_t load_flags,
                                    intptr_t argument0, intptr_t argument1)
{
    if (!self->fCurrentEntry)
        return TOVA_E_NOTFOUND;
    const tova_pix node = FindPaneNode(self, RootOf(self, self->fCurrentEntry), pane);
    tova_pix content = tova_pix_nil;
    if (node) {
        Pin<THistoryPaneNode> n(&self->fVarBag, node);
        content = n->fContentNode;
    }
    // Not found tells the caller that the history has nothing for this pane, as distinct from a
    // load that was tried and failed.
    if (!content)
        return TOVA_E_NOTFOUND;
    return LoadNode(self, 1, content, pane, load_flags, argument0, argument1) ? TOVA_E_OK : TOVA_E_GENERIC;
}

}  // namespace tova2
