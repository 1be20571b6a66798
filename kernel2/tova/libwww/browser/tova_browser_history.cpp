// The window history: entries, their differential node trees, the refresh
// from the live panes, saved form values and the snapshot list.
#include "tova/libwww/browser/tova_browser_history.h"

#include <cstring>
#include <utility>

#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_history_pin.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_page_depot_focus.h"

#include "kernel/generation.h"
#include "tova/libwww/browser/tova_pane_localparam.h"

namespace tova2 {

using namespace history_detail;

namespace {

// Typed access to a bag item named by its pix. The functions here copy the links they need out of
// a pin, let its block end, and only then remove that item, so no pin is open on a record that
// goes away. Keep that order when adding code.
template <class T>
using Pin = THistoryPin<T>;

// The request's URL with its fragment (more than a bare "#") put back.
TFixedString UrlWithRequestFragment(const TContentRequest* request)
{
    // The length leaves out the leading "#". For "#top" it is 3 and the text handed on starts at
    // "top"; for a bare "#" it is 0, and for an empty string -1, so both take the branch without a
    // fragment.
    const int32_t length = request->fFragment ? TString_Length(request->fFragment) - 1 : 0;
    if (length <= 0)
        return FixedString_WithFragment(request->fURL, nullptr, 0);
    const auto* text = static_cast<const char*>(tova_std_vhandle_lock(request->fFragment));
    // The joined string is built while the fragment is still locked, because text points into the
    // locked block.
    TFixedString joined = FixedString_WithFragment(request->fURL, text + 1, length);
    tova_std_vhandle_unlock(request->fFragment);
    return joined;
}

template <class T>
tova_pix NewItem(TBrowserHistory* self)
{
    // Bag memory taken in this scope is accounted to the history.
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSERHISTORY);
    const tova_pix pix = TVarBag_AddItem(&self->fVarBag, int32_t(sizeof(T)));
    if (pix) {
        Pin<T> p(&self->fVarBag, pix);
        // The list code depends on zeroed records: a new item has nil links, nil strings and a nil
        // child, so walks stop at it and the "not yet filled" tests succeed.
        std::memset(&*p, 0, sizeof(T));
    }
    return pix;
}

void FreeString(TString* s)
{
    // The handle is set to nil after the release, so a second call does nothing and a later
    // refresh sees the field as empty and may fill it again.
    if (*s)
        tova_std_vhandle_free(*s);
    *s = tova_vhandle_nil;
}
void FreeFixed(TFixedString* s)
{
    if (*s)
        TFixedString_Delete(*s);
    *s = tova_handle_nil;
}

uint32_t Base(TBrowserHistory* self, tova_pix node)
{
    // Reads the flag word through the start of the record, so it works for pane nodes and content
    // nodes alike while fBase stays the first member of both. A nil node yields 0, which has no
    // flag bit set.
    Pin<uint32_t> p(&self->fVarBag, node);
    return p ? *p : 0;
}

void DeleteOptions(TBrowserHistory* self, tova_pix option)
{
    // Frees a whole option list. The link is copied out first because it is gone once the item has
    // been removed.
    while (option) {
        tova_pix next;
        {
            Pin<THistoryOptionValue> o(&self->fVarBag, option);
            next = o->fNext;
        }
        TVarBag_RemoveItem(&self->fVarBag, option);
        option = next;
    }
}

void FreeInputValue(TBrowserHistory* self, THistoryInputValue* input)
{
    // What the union holds depends on fValueType: a string for the text-like types, a list of
    // option records for a select. This must therefore run before fValueType is changed, or the
    // wrong member would be released.
    const int32_t t = input->fValueType;
    if (t == TOVA_PAGEINPUT_TEXT || t == TOVA_PAGEINPUT_PASSWORD || t == TOVA_PAGEINPUT_FILE ||
        t == TOVA_PAGEINPUT_TEXTAREA)
        FreeString(&input->u.fText);
    else if (t == TOVA_PAGEINPUT_SELECT) {
        // The list is detached from the record before its items are removed, so the record never
        // names an item that is gone.
        const tova_pix options = input->u.fOptions;
        input->u.fOptions = tova_pix_nil;
        DeleteOptions(self, options);
    }
    // A zeroed union is a valid empty value for whichever type the record takes next.
    std::memset(&input->u, 0, sizeof(input->u));
}

void DeleteForms(TBrowserHistory* self, tova_pix form)
{
    // Takes a list of forms apart: for each form its inputs, for each input its string or options,
    // then the form record itself.
    while (form) {
        tova_pix next, input;
        {
            Pin<THistoryFormValue> f(&self->fVarBag, form);
            next = f->fNext;
            input = f->fInput;
        }
        while (input) {
            tova_pix next_input;
            {
                Pin<THistoryInputValue> i(&self->fVarBag, input);
                next_input = i->fNext;
                FreeInputValue(self, &*i);
            }
            TVarBag_RemoveItem(&self->fVarBag, input);
            input = next_input;
        }
        TVarBag_RemoveItem(&self->fVarBag, form);
        form = next;
    }
}

void DeleteContentNode(TBrowserHistory* self, tova_pix node)
{
    tova_pix forms;
    {
        // The node's strings and its own reference on the snapshot are given up here. The snapshot
        // list holds a separate reference, so a snapshot still listed there outlives the node.
        Pin<THistoryContentNode> c(&self->fVarBag, node);
        forms = c->fFormData;
        FreeFixed(&c->fURL);
        FreeFixed(&c->fReferrer);
        FreeString(&c->fPostData);
        if (c->fReviver)
            TContentSnapshot_Release(c->fReviver);
    }
    // The form list was read under the pin and is deleted after it closes, while the node's record
    // still exists.
    DeleteForms(self, forms);
    TVarBag_RemoveItem(&self->fVarBag, node);
}

void DeleteEntryRecord(TBrowserHistory* self, tova_pix entry)
{
    // Frees what the entry owns and the record itself, but touches neither the neighbours' links,
    // the head, the length nor the current entry. The callers settle those.
    tova_pix root;
    {
        Pin<THistoryEntry> e(&self->fVarBag, entry);
        root = e->fRootNode;
        FreeFixed(&e->fURL);
        FreeString(&e->fTitle);
    }
    // Only the root and what lies below it belong to the entry, so the root's siblings are left
    // alone.
    DeleteNodeTree(self, root, tova_false);
    TVarBag_RemoveItem(&self->fVarBag, entry);
}

tova_pix DefaultRemoveHead(TBrowserHistory* self, tova_pix entry)
{
    tova_pix next;
    {
        Pin<THistoryEntry> e(&self->fVarBag, entry);
        next = e->fNext;
    }
    DeleteEntryRecord(self, entry);
    return next;
}

void RemoveHead(TBrowserHistory* self)
{
    // Drops the oldest entry. While entries remain, fCurrentEntry is left as it is; it is reset
    // only when the list runs empty, and ClearAll resets it itself after its loop.
    const tova_pix head = self->fHeadEntry;
    if (!head)
        return;
    const tova_pix next =
        self->fClass->fRemoveEntryProc ? self->fClass->fRemoveEntryProc(self, head) : DefaultRemoveHead(self, head);
    self->fHeadEntry = next;
    if (next) {
        // The new head must have no predecessor, or a step back would reach the deleted record.
        Pin<THistoryEntry> n(&self->fVarBag, next);
        n->fPrev = tova_pix_nil;
    } else
        self->fCurrentEntry = tova_pix_nil;
    // A move whose target is the removed entry loses its target, so that fTransitionEntry doesn't
    // name a deleted item.
    if (head == self->fTransitionEntry)
        self->fTransitionEntry = tova_pix_nil;
    --self->fLength;
}

tova_bool TreeHolds(TBrowserHistory* self, tova_pix root, tova_pix node) { return IndexOf(self, root, node) >= 0; }

// One step of a move between the current entry and its neighbour.
void Exchange(TBrowserHistory* self, tova_pix current, tova_pix neighbour)
{
    // Only the current entry holds the full tree; a neighbour holds a subtree and, in
    // fDiffPaneNode, the node of that tree where it belongs. Say the current tree R has frames F1
    // and F2, and the neighbour has root X and diff node F1. Afterwards F1 carries X's page and
    // the neighbour owns R, while the old current entry keeps X with F1's former page and has F1
    // as its diff node. Running it again the other way puts the pages back.
    TVarBag* bag = &self->fVarBag;
    Pin<THistoryEntry> c(bag, current);
    Pin<THistoryEntry> e(bag, neighbour);
    const tova_pix a_pix = e->fDiffPaneNode;
    const tova_pix b_pix = e->fRootNode;
    TOVA_ASSERT(c->fCurrent);
    // Both records are about to be swapped as pane nodes, so any other kind of node, or a missing
    // one, must stop the exchange before something is changed.
    if (!THistoryNodeBase_IsPane(Base(self, a_pix)) || !THistoryNodeBase_IsPane(Base(self, b_pix))) {
        TOVA_ASSERT_MSG(0, "both ends of an exchange are pane nodes");
        return;
    }
    {
        Pin<THistoryPaneNode> a(bag, a_pix);
        Pin<THistoryPaneNode> b(bag, b_pix);
        // Set before the swap so that the node inside the full tree still names the live pane
        // afterwards. The other node's pointer is cleared further down.
        b->fPane = a->fPane;
        // Sibling links belong to the place in the tree and not to the page shown there. They are
        // saved and put back, so F1 is still followed by F2 after the contents have changed
        // places.
        const tova_pix a_next = a->fNextSibling;
        const tova_pix b_next = b->fNextSibling;
        std::swap(*a, *b);
        a->fNextSibling = a_next;
        b->fNextSibling = b_next;
    }
    // The full tree passes to the neighbour. The diff node it was found by passes to the entry
    // being left, whose subtree now belongs at exactly that node.
    std::swap(c->fDiffPaneNode, e->fDiffPaneNode);
    std::swap(c->fRootNode, e->fRootNode);
    c->fCurrent = tova_false;
    e->fCurrent = tova_true;
    // The subtree the left entry now keeps describes no live pane.
    struct Clear {
        static void Run(TBrowserHistory* h, tova_pix node, tova_bool siblings)
        {
            // Children are cleared with their siblings. At the top level the siblings flag is
            // false, so only the subtree of the given node is touched.
            while (node) {
                tova_pix child, content, next;
                {
                    Pin<THistoryPaneNode> n(&h->fVarBag, node);
                    n->fBase &= ~THISTORYNODE_CURRENT;
                    // FindPaneNode compares this pointer, so a stale one would let a saved node
                    // pass for the node of a live pane.
                    n->fPane = nullptr;
                    child = n->fFirstChild;
                    content = n->fContentNode;
                    next = n->fNextSibling;
                }
                if (content) {
                    // The page record hanging on the node carries its own current mark, which has
                    // to go as well.
                    Pin<THistoryContentNode> cn(&h->fVarBag, content);
                    cn->fBase &= ~THISTORYNODE_CURRENT;
                }
                Run(h, child, tova_true);
                node = siblings ? next : tova_pix_nil;
            }
        }
    };
    Clear::Run(self, c->fRootNode, tova_false);
}

// ---- Refresh ----------------------------------------------------------------------------

// A content node whose page was told that its form texts exceed the budget:
// the page is saved again on every update, the notice goes out once.
constexpr uint32_t kContentBudgetNoticed = 0x100;

// Running total for one refresh. Refresh passes a single state through all levels, so the panes of
// a window share one form text budget; an update of one pane alone starts again from zero.
struct RefreshState {
    int32_t fFormText;  // characters of form text stored for the page
};

tova_bool SaveForms(TBrowserHistory* self, tova_pix content_node, const TPageDepot* depot, RefreshState* state)
{
    // Form, input and option records are matched to the page by position and used again on the
    // next save; new ones are added only where a list is too short. RestoreInput looks values up
    // by the same positions, so nothing may be skipped here without still taking its place.
    int32_t form_count;
    const TPageFormStore* forms = TPageDepot_Forms(depot, &form_count);
    if (form_count <= 0)
        return tova_true;
    TVarBag* bag = &self->fVarBag;
    tova_pix prev_form = tova_pix_nil;
    tova_pix form;
    {
        // The first existing form record, or nil on the first save of this node.
        Pin<THistoryContentNode> c(bag, content_node);
        form = c->fFormData;
    }
    for (int32_t f = 0; f < form_count; ++f) {
        if (!form) {
            form = NewItem<THistoryFormValue>(self);
            if (!form)
                return tova_false;
            // A new form is linked at once, either behind the previous one or as the node's first.
            // If a later step fails, what was made so far is still reachable and is freed with the
            // node.
            if (prev_form) {
                Pin<THistoryFormValue> p(bag, prev_form);
                p->fNext = form;
            } else {
                Pin<THistoryContentNode> c(bag, content_node);
                c->fFormData = form;
            }
        }
        const TPageFormStore& pf = forms[f];
        tova_pix prev_input = tova_pix_nil;
        tova_pix input;
        {
            Pin<THistoryFormValue> fv(bag, form);
            // The input list of a form is walked in the same way: use the record that is there, or
            // append one.
            input = fv->fInput;
        }
        for (int32_t k = 0; k < pf.fCount; ++k) {
            const TPageInputStore& in = pf.fInputs[k];
            if (!input) {
                input = NewItem<THistoryInputValue>(self);
                if (!input)
                    return tova_false;
                if (prev_input) {
                    Pin<THistoryInputValue> p(bag, prev_input);
                    p->fNext = input;
                } else {
                    Pin<THistoryFormValue> fv(bag, form);
                    fv->fInput = input;
                }
            }
            tova_pix options = tova_pix_nil;
            {
                Pin<THistoryInputValue> iv(bag, input);
                // If the page now has another type of input at this position, the old value is
                // released under its old type before the new type is stored.
                if (iv->fValueType != in.fType) {
                    FreeInputValue(self, &*iv);
                    iv->fValueType = in.fType;
                }
                switch (in.fType) {
                case TOVA_PAGEINPUT_TEXT:
                case TOVA_PAGEINPUT_FILE:
                case TOVA_PAGEINPUT_TEXTAREA: {
                    const int32_t length = in.fValue ? TString_Length(in.fValue) : 0;
                    // The old text goes before the budget check, so an input that doesn't fit ends
                    // up with no text and not with an outdated one.
                    FreeString(&iv->u.fText);
                    const int32_t budget = self->fClass->fMaxFormText;
                    // A budget of zero or less means no limit. With a budget of 100 and 80
                    // characters stored, a text of 30 would make 110 and is left out; the total
                    // stays 80, so a later text of 15 is still stored.
                    if (budget > 0 && state->fFormText + length > budget) {
                        Pin<THistoryContentNode> c(bag, content_node);
                        // The bit in the content node lasts from one save to the next, which keeps
                        // the load error from being posted each time the page is saved.
                        if (!(c->fBase & kContentBudgetNoticed)) {
                            c->fBase |= kContentBudgetNoticed;
                            TBrowser_PostLoadError(self->fBrowser, 1, 8, self->fWindow, nullptr, tova_handle_nil, 0);
                        }
                        break;
                    }
                    if (in.fValue) {
                        iv->u.fText = String_NewTS(in.fValue);
                        if (!iv->u.fText)
                            return tova_false;
                    }
                    // The charset is kept with the text because RestoreInput hands both back
                    // together.
                    iv->fExtra = in.fCharSet;
                    state->fFormText += length;
                    break;
                }
                case TOVA_PAGEINPUT_PASSWORD:
                    // A typed password is never kept.
                    FreeString(&iv->u.fText);
                    iv->u.fText = String_NewCS("");
                    if (!iv->u.fText)
                        return tova_false;
                    break;
                case TOVA_PAGEINPUT_CHECKBOX:
                case TOVA_PAGEINPUT_RADIO:
                    // Only the checked bit is kept, not the whole input state.
                    iv->u.fChecked = (in.fState & TOVA_PAGEINPUT_STATE_CHECKED) ? tova_true : tova_false;
                    break;
                case TOVA_PAGEINPUT_SELECT:
                    // Options are saved after this pin has closed, since that step may add items
                    // to the bag and then pins the input again to attach the first one.
                    options = iv->u.fOptions;
                    break;
                default:
                    break;
                }
            }
            if (in.fType == TOVA_PAGEINPUT_SELECT) {
                tova_pix prev_option = tova_pix_nil;
                for (int32_t o = 0; o < in.fOptionCount; ++o) {
                    const TPageInputStore& opt = in.fOptions[o];
                    // Items of another type in the list don't get a record, so stored options are
                    // numbered by options alone: an option, another item and an option give
                    // records 0 and 1.
                    if (opt.fType != TOVA_PAGEINPUT_OPTION)
                        continue;
                    if (!options) {
                        options = NewItem<THistoryOptionValue>(self);
                        if (!options)
                            return tova_false;
                        // As with forms and inputs, a new option goes behind the previous one, or
                        // becomes the select's first.
                        if (prev_option) {
                            Pin<THistoryOptionValue> p(bag, prev_option);
                            p->fNext = options;
                        } else {
                            Pin<THistoryInputValue> iv(bag, input);
                            iv->u.fOptions = options;
                        }
                    }
                    Pin<THistoryOptionValue> ov(bag, options);
                    ov->fSelected =
                        opt.fHasValue && (opt.fState & TOVA_PAGEINPUT_STATE_SELECTED) ? tova_true : tova_false;
                    prev_option = options;
                    // Moves on to the record for the next option; nil makes the next round append
                    // one.
                    options = ov->fNext;
                }
            }
            prev_input = input;
            Pin<THistoryInputValue> iv(bag, input);
            input = iv->fNext;
        }
        prev_form = form;
        Pin<THistoryFormValue> fv(bag, form);
        form = fv->fNext;
    }
    return tova_true;
}

tova_bool RegisterSnapshot(TBrowserHistory* self, TContentSnapshot** io_snapshot);

uint32_t KindBits(uint32_t pane_flags)
{
    // The first match wins, so a pane with several of these flags gets a single kind bit, with
    // frameset ahead of nested frameset and that ahead of iframe parent.
    if (pane_flags & TOVA_PANE_FRAMESET)
        return 0x4;
    if (pane_flags & TOVA_PANE_FRAMESET_NEST)
        return 0x8;
    if (pane_flags & TOVA_PANE_IFRAME_PARENT)
        return 0x10;
    return 0;
}

tova_bool RefreshLevel(TBrowserHistory* self, tova_pix* io_first, TBrowserPane* first_pane, int32_t depth,
                       RefreshState* state);

tova_bool RefreshNode(TBrowserHistory* self, tova_pix node, TBrowserPane* pane, int32_t depth, RefreshState* state)
{
    // Brings one node in line with its live pane: name, kind, margins, page record, snapshot, form
    // values, then the child panes through RefreshLevel, which calls back here for each of them.
    TVarBag* bag = &self->fVarBag;
    tova_bool ok = tova_true;
    {
        Pin<THistoryPaneNode> n(bag, node);
        n->fPane = pane;
        // The new name is made before the old one is released and stored under the same pin, so
        // the node doesn't keep a freed handle.
        const TFixedString fresh = pane->fNameStr ? FixedString_NewFS(pane->fNameStr) : tova_handle_nil;
        FreeFixed(&n->fPaneName);
        n->fPaneName = fresh;
        // The old kind bits are cleared first, because the pane may have turned from a frameset
        // into a plain page. The other marks, such as the replace mark, survive.
        n->fBase = (n->fBase & ~THISTORYNODE_KINDS) | KindBits(pane->fPaneFlag);
        TBrowserPane_GetFrameMargins(pane, &n->fMarginWidth, &n->fMarginHeight, &n->fScrolling);
    }
    // A pane that shows nothing yet is described by the content it is still loading. With neither,
    // the page record is left as it was.
    const TContent* doc = pane->fContent;
    if (!doc)
        doc = pane->fNextContent;
    if (doc) {
        tova_pix content;
        {
            Pin<THistoryPaneNode> n(bag, node);
            content = n->fContentNode;
        }
        if (!content) {
            content = NewItem<THistoryContentNode>(self);
            if (!content)
                return tova_false;
            {
                Pin<THistoryContentNode> c(bag, content);
                // These three fields need a start value other than zero: the node is current, and
                // -1 stands for no charset and no focused element.
                c->fBase = THISTORYNODE_CURRENT;
                c->fURLCharSet = -1;
                c->fFocusIndex = -1;
            }
            Pin<THistoryPaneNode> n(bag, node);
            n->fContentNode = content;
        }
        {
            Pin<THistoryContentNode> c(bag, content);
            c->fMethod = doc->fSpec->fMethod;
            // The URL is filled in once and kept for the life of the record. A failure is only
            // noted in ok, and since the field stays nil the next refresh tries again.
            if (!c->fURL) {
                c->fURL = TContent_MakeURLWithFragment(doc, &c->fURLCharSet);
                if (!c->fURL)
                    ok = tova_false;
            }
            if (!c->fReferrer && TContent_Referer(doc))
                c->fReferrer = FixedString_NewFS(TContent_Referer(doc));
            c->fLoadFlags = TContent_ByFlags(doc) & TOVA_LOAD_STORED_MASK;
            // Only the pane that has the window's focus stores a focus index; all others store -1.
            c->fFocusIndex = pane == self->fWindow->fFocusedPane
                                 ? TPageDepot_FocusedTargetIndex(&pane->fPageDepot, pane->fFocusedEventTarget)
                                 : -1;
            c->fScrollX = pane->fPageLayout.fScrollX;
            c->fScrollY = pane->fPageLayout.fScrollY;
            const TContentSpec* spec = doc->fSpec;
            // A post body is copied once, along with its size, so the request can be repeated from
            // the entry. Later refreshes keep the first copy.
            if (spec->fMethod == TOVA_CONTENT_METHOD_POST) {
                c->fPostKind = spec->fBodyEncoding;
                if (!c->fPostData && spec->fBody) {
                    c->fPostData = String_NewTS(spec->fBody);
                    if (!c->fPostData)
                        ok = tova_false;
                    else
                        c->fPostSize = spec->fBodyLength;
                }
            }
        }
        // A node already marked for replacement gets no snapshot, which also keeps a page that
        // could not be snapshotted from being tried again on each refresh.
        if (doc->fMultiContent && !(Base(self, node) & THISTORYNODE_REPLACE)) {
            {
                Pin<THistoryContentNode> c(bag, content);
                if (c->fReviver)
                    TContentSnapshot_Release(c->fReviver);
                // The field is emptied before the new snapshot is taken, because the steps below
                // can return early and the node must not keep a reference it has released.
                c->fReviver = nullptr;
            }
            tova_bool nomem = tova_false;
            TContentSnapshot* snapshot = TMultiContent_TakeSnapshot(doc->fMultiContent, &nomem);
            if (!snapshot) {
                // No snapshot means one of two things: memory ran out, which fails the refresh, or
                // the page can't be kept this way, which marks the node so that
                // DeleteMarkedPrevious drops its entry once the page is left.
                if (nomem)
                    return tova_false;
                Pin<THistoryPaneNode> n(bag, node);
                n->fBase |= THISTORYNODE_REPLACE;
            } else {
                // RegisterSnapshot may exchange the pointer for an equal snapshot already in the
                // list. On failure the reference is still ours and is released here; on success it
                // passes to the content node.
                if (!RegisterSnapshot(self, &snapshot)) {
                    TContentSnapshot_Release(snapshot);
                    return tova_false;
                }
                Pin<THistoryContentNode> c(bag, content);
                c->fReviver = snapshot;
            }
        }
        if (!TBrowser_FormSavingOff(self->fBrowser))
            SaveForms(self, content, &pane->fPageDepot, state);
    }
    tova_pix child;
    {
        Pin<THistoryPaneNode> n(bag, node);
        // The browsing mode is recorded unless a rule of the browser turns modes off.
        if (!(self->fBrowser && (self->fBrowser->fRules & TOVA_BROWSER_RULE_NO_MODES)))
            n->fPaneValue = pane->fBrowsingMode;
        child = n->fFirstChild;
    }
    // The child list may get a new first node or lose all its nodes, so the first child is passed
    // by address and written back afterwards, even when a child failed.
    if (!RefreshLevel(self, &child, pane->fFirstChild, depth + 1, state))
        ok = tova_false;
    Pin<THistoryPaneNode> n(bag, node);
    n->fFirstChild = child;
    return ok;
}

// The nodes of one level (a first child and its siblings) from the panes of that level.
tova_bool RefreshLevel(TBrowserHistory* self, tova_pix* io_first, TBrowserPane* first_pane, int32_t depth,
                       RefreshState* state)
{
    TVarBag* bag = &self->fVarBag;
    // The limit matters only when there are panes to describe. With none, the function goes on, so
    // that nodes left over from former child panes are still removed.
    if (first_pane && !(depth < MaxDepth(self))) {
        TOVA_ASSERT_MSG(depth < MaxDepth(self), "depth < max_depth");
        return tova_false;
    }
    tova_bool ok = tova_true;
    tova_pix prev = tova_pix_nil;
    // Walks nodes and panes side by side. With nodes N1, N2, N3 and two panes, N1 and N2 are
    // refreshed, N2 becomes the last and N3 is deleted; with one node and two panes a second node
    // is made.
    tova_pix node = *io_first;
    for (TBrowserPane* pane = first_pane; pane; pane = pane->fNext) {
        tova_pix next = tova_pix_nil;
        // A bare content node can't stand for a live pane, so it is deleted and a new pane node
        // takes its place.
        if (node && THistoryNodeBase_IsContent(Base(self, node))) {
            DeleteContentNode(self, node);
            node = tova_pix_nil;
        }
        if (node) {
            Pin<THistoryPaneNode> n(bag, node);
            // Read before the node is refreshed, since it tells which old node belongs to the next
            // pane.
            next = n->fNextSibling;
        } else {
            node = NewPaneNode(self, THISTORYNODE_PANE | THISTORYNODE_CURRENT);
            if (!node)
                return tova_false;
        }
        // Linked before the refresh, so the node is already part of the tree if filling it fails.
        // One pane's failure is noted and its siblings are still refreshed.
        if (prev) {
            Pin<THistoryPaneNode> p(bag, prev);
            p->fNextSibling = node;
        } else
            *io_first = node;
        if (!RefreshNode(self, node, pane, depth, state))
            ok = tova_false;
        prev = node;
        node = next;
    }
    if (node) {
        // More nodes than panes: the rest go.
        if (prev) {
            Pin<THistoryPaneNode> p(bag, prev);
            p->fNextSibling = tova_pix_nil;
        } else
            *io_first = tova_pix_nil;
        DeleteNodeTree(self, node, tova_true);
    }
    return ok;
}

void DropSnapshots(TBrowserHistory* self)
{
    // Releases both references each list item holds, on the snapshot and on the content it was
    // taken of. Content nodes have references of their own and keep their snapshots.
    TVarBag* bag = &self->fVarBag;
    while (self->fMultiContents) {
        const tova_pix item = self->fMultiContents;
        {
            Pin<THistorySnapshot> s(bag, item);
            // The list head moves on before the item is removed, so the list stays valid in every
            // round.
            self->fMultiContents = s->fNext;
            TContentSnapshot_Release(s->fReviver);
            TMultiContent_Release(s->fMultiContent);
        }
        TVarBag_RemoveItem(bag, item);
    }
    self->fNumOfMultiContents = 0;
}

tova_bool RegisterSnapshot(TBrowserHistory* self, TContentSnapshot** io_snapshot)
{
    TVarBag* bag = &self->fVarBag;
    // Enters a snapshot in the list of recently kept ones, oldest first. On success the caller
    // holds one reference to whatever *io_snapshot then names; on failure the pointer is unchanged
    // and the caller still has to release it.
    const int32_t limit = self->fClass->fMaxMultiContents;
    // With a limit of zero or less no list is kept: what is there is dropped and the snapshot
    // belongs to the caller's node alone.
    if (limit <= 0) {
        DropSnapshots(self);
        return tova_true;
    }
    for (tova_pix item = self->fMultiContents; item;) {
        Pin<THistorySnapshot> s(bag, item);
        // Equal snapshots are shared. The caller's copy is released, and a reference to the listed
        // one is taken for it, so the count the caller owns stays at one.
        if (TContentSnapshot_Equals(s->fReviver, *io_snapshot)) {
            TContentSnapshot_Release(*io_snapshot);
            *io_snapshot = s->fReviver;
            TContentSnapshot_AddRef(s->fReviver);
            return tova_true;
        }
        item = s->fNext;
    }
    tova_pix item = tova_pix_nil;
    if (self->fNumOfMultiContents < limit) {
        item = NewItem<THistorySnapshot>(self);
        if (!item)
            return tova_false;
        ++self->fNumOfMultiContents;
    } else {
        TOVA_ASSERT_MSG(self->fClass->fMaxMultiContents > 0, "self->fClass->fMaxMultiContents > 0");
        // Takes the oldest items off until there is room and uses the last one taken for the new
        // snapshot, so no allocation is needed here. At limit 2 with 2 held, one round leaves 1
        // and the new one makes 2. Had the limit been lowered to 1 with 3 held, three rounds run:
        // the first two items are removed from the bag and the third is used again.
        while (self->fNumOfMultiContents >= limit) {
            if (item)
                TVarBag_RemoveItem(bag, item);
            item = self->fMultiContents;
            Pin<THistorySnapshot> s(bag, item);
            self->fMultiContents = s->fNext;
            TContentSnapshot_Release(s->fReviver);
            TMultiContent_Release(s->fMultiContent);
            --self->fNumOfMultiContents;
        }
        ++self->fNumOfMultiContents;
    }
    {
        Pin<THistorySnapshot> s(bag, item);
        // The item may have been used before, so its link is cleared; it is going to be the end of
        // the list.
        s->fNext = tova_pix_nil;
        s->fReviver = *io_snapshot;
        s->fMultiContent = (*io_snapshot)->fOf;
        // The list takes its own references, apart from the one the caller goes on to store in the
        // content node.
        TContentSnapshot_AddRef(s->fReviver);
        TMultiContent_AddRef(s->fMultiContent);
    }
    tova_pix* link = &self->fMultiContents;
    tova_pix last = tova_pix_nil;
    // Finds the last item so the new one goes to the end. That keeps the head the oldest, which is
    // the one given up first.
    for (tova_pix i = *link; i;) {
        last = i;
        Pin<THistorySnapshot> s(bag, i);
        i = s->fNext;
    }
    if (last) {
        Pin<THistorySnapshot> s(bag, last);
        s->fNext = item;
    } else
        *link = item;
    return tova_true;
}

tova_pix ContentNodeOf(TBrowserHistory* self, tova_pix pane_node)
{
    // Nil for a nil node as well as for a node without a page, so callers need a single test.
    Pin<THistoryPaneNode> n(&self->fVarBag, pane_node);
    return n ? n->fContentNode : tova_pix_nil;
}

// The pane's node, found by walking the current entry's tree in step with
// the window's pane tree; nil when a node on the way is missing, is not a
// pane node or is not current.
tova_pix CurrentNodeInStep(TBrowserHistory* self, const TBrowserPane* pane)
{
    // Unlike FindPaneNode this doesn't look at the pane pointers in the nodes but at positions, so
    // it also works for nodes not yet tied to a pane by a refresh.
    const TBrowserPane* path[TOVA_BRWIN_MAX_DEPTH + 1];
    int32_t depth = 0;
    const TBrowserPane* up = pane;
    // Collects the way from the pane up to, but not including, the root pane. A root pane gives
    // depth 0 and so the root node itself.
    for (; up && up != self->fWindow->fRootPane; up = up->fParent) {
        if (depth == TOVA_BRWIN_MAX_DEPTH)
            return tova_pix_nil;
        path[depth++] = up;
    }
    // The parents ended without reaching this window's root pane, so the pane has no place in its
    // tree.
    if (!up)
        return tova_pix_nil;
    tova_pix node = RootOf(self, self->fCurrentEntry);
    for (;;) {
        tova_pix child;
        {
            Pin<THistoryPaneNode> n(&self->fVarBag, node);
            if (!n || !THistoryNodeBase_IsPane(n->fBase) || !THistoryNodeBase_IsCurrent(n->fBase))
                return tova_pix_nil;
            child = n->fFirstChild;
        }
        if (depth == 0)
            return node;
        const TBrowserPane* step = path[--depth];
        // Goes along the sibling nodes as many steps as the pane has earlier siblings: for the
        // third child pane, two links are followed. If the nodes run out, child is nil and the
        // next round returns nil.
        for (const TBrowserPane* sibling = step->fParent->fFirstChild; sibling != step && child;
             sibling = sibling->fNext) {
            Pin<THistoryPaneNode> c(&self->fVarBag, child);
            child = c->fNextSibling;
        }
        node = child;
    }
}

// A content made from a saved page is an item of the saved-page content.
tova_bool IsSavedPage(const TContent* content) { return TBrowserContent_SavedPage(content) != nullptr; }

tova_bool IsHTTP(TFixedString url)
{
    if (!url)
        return tova_false;
    // The length is compared first, so a URL shorter than the scheme isn't matched against it.
    const auto* b = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(url));
    const tova_bool http = (b->fLength >= 5 && std::strncmp(b->fText, "http:", 5) == 0) ||
                           (b->fLength >= 6 && std::strncmp(b->fText, "https:", 6) == 0);
    tova_std_handle_unlock(url);
    return http;
}

void DefaultAdd(TBrowserHistory* self, TBrowserPane* pane)
{
    TVarBag* bag = &self->fVarBag;
    // Makes the entry for the page now in the pane. The new entry starts with an empty root,
    // Exchange puts that into the current tree at the pane's node while the previous entry keeps
    // the old page, and the final Refresh fills the empty node from the live pane.
    const TContent* doc = pane->fContent;
    if (!doc || (TContent_By(doc) & TOVA_CONTENT_BY_INCLUSION))
        return;
    tova_bool keep_forward =
        IsSavedPage(doc) || (TContent_ByFlags(doc) & (TOVA_LOAD_KEEP_FORWARD_A | TOVA_LOAD_KEEP_FORWARD_B));
    const tova_pix previous = self->fCurrentEntry;
    tova_pix diff = tova_pix_nil;
    if (previous) {
        tova_pix root;
        {
            Pin<THistoryEntry> p(bag, previous);
            root = p->fRootNode;
        }
        // The node that will differ between the two entries. It has to be looked up while the
        // previous entry still owns the full tree.
        diff = FindPaneNode(self, root, pane);
        if (!diff) {
            TOVA_ASSERT_MSG(diff != tova_pix_nil, "the added pane has a node in the current entry");
            return;
        }
        if (!keep_forward) {
            Pin<THistoryPaneNode> n(bag, diff);
            // DefaultUpdate left this mark when the same document was requested again. It is taken
            // off here, so it counts for one addition only.
            keep_forward = (n->fBase & THISTORYNODE_SAME_DOCUMENT) ? tova_true : tova_false;
            n->fBase &= ~THISTORYNODE_SAME_DOCUMENT;
        }
        if (!keep_forward)
            for (tova_pix next = EntryAt(self, 1); next; next = EntryAt(self, 1))
                UnlinkAndDeleteEntry(self, next);
    }
    const tova_pix entry = NewEntry(self);
    if (!entry)
        return;
    {
        Pin<THistoryEntry> e(bag, entry);
        e->fPrev = previous;
        if (previous) {
            Pin<THistoryEntry> p(bag, previous);
            // Inserted right behind the previous entry. If forward entries were kept, P, N becomes
            // P, E, N and N's back link has to be turned to E.
            e->fNext = p->fNext;
            p->fNext = entry;
            if (e->fNext) {
                Pin<THistoryEntry> n(bag, e->fNext);
                n->fPrev = entry;
            }
        }
    }
    ++self->fLength;
    if (!self->fHeadEntry)
        self->fHeadEntry = entry;
    if (previous) {
        {
            Pin<THistoryEntry> e(bag, entry);
            // Exchange reads the diff node of the neighbour, so it must be set before the call.
            e->fDiffPaneNode = diff;
        }
        Exchange(self, previous, entry);
    } else {
        Pin<THistoryEntry> e(bag, entry);
        // The first entry has nothing to exchange with and owns its tree from the start.
        e->fCurrent = tova_true;
    }
    // The current entry is switched before DeleteMarkedPrevious runs, since that may delete the
    // previous entry. Its test reads the previous entry's root, which only after Exchange is the
    // node with the marks of the page being left.
    self->fCurrentEntry = entry;
    if (previous)
        DeleteMarkedPrevious(self, previous);
    Refresh(self, tova_false);
}

// The node keeps a snapshot of the pane's local parameters in place of the one it had.
void KeepLocalParams(TBrowserHistory* self, tova_pix node, TBrowserPane* pane)
{
    if (!node)
        return;
    // Depending on the kernel generation, saved parameters are either a list made by the pane for
    // this history or a node in the browser's own tree. DeleteNodeTree makes the same distinction
    // when it frees them.
    if (Kernel_Generation().fPaneParamLists) {
        const tova_pix chain = TBrowserPane_SaveLocalParams(pane, self);
        tova_pix previous;
        {
            Pin<THistoryPaneNode> n(&self->fVarBag, node);
            previous = n->fLocalParams;
            n->fLocalParams = chain;
        }
        // The old list is freed only after the node names the new one.
        TBrowserHistory_FreeLocalParams(self, previous);
        return;
    }
    tova_pix snapshot = TBrowserPane_CloneCurrentLocalParams(pane);
    // A snapshot without children holds no parameters, so it is removed again and the node stores
    // nil.
    if (snapshot && !TTree_FirstChild(&self->fBrowser->fLocalParams, snapshot)) {
        TBrowser_RemoveLocalParamNode(self->fBrowser, snapshot);
        snapshot = tova_pix_nil;
    }
    tova_pix old;
    {
        Pin<THistoryPaneNode> n(&self->fVarBag, node);
        old = n->fLocalParams;
        n->fLocalParams = snapshot;
    }
    TBrowser_RemoveLocalParamNode(self->fBrowser, old);
}

void DefaultUpdate(TBrowserHistory* self, TBrowserPane* pane, const TContentRequest* request)
{
    // Saves the pane's state into the current entry before its page goes away, then marks the node
    // if the coming page should take the entry's place instead of following it.
    const TContent* doc = pane->fContent;
    if (doc && (TContent_ByFlags(doc) & TOVA_LOAD_LEAVE_UNSAVED))
        return;
    const tova_pix current_root = RootOf(self, self->fCurrentEntry);
    // During a move that this pane doesn't take part in, only the pane's own node is refreshed;
    // otherwise the whole tree is.
    if (self->fTransitionEntry && pane->fRestoringEntry != self->fTransitionEntry) {
        const tova_pix pane_pix = FindPaneNode(self, current_root, pane);
        if (pane_pix) {
            RefreshState state{};
            RefreshNode(self, pane_pix, pane, 0, &state);
            const tova_pix tmp_pix = FindPaneNode(self, current_root, pane);
            TOVA_ASSERT_MSG(tmp_pix == pane_pix, "tmp_pix == pane_pix");
        }
    } else
        Refresh(self, tova_false);
    KeepLocalParams(self, FindPaneNode(self, RootOf(self, self->fCurrentEntry), pane), pane);

    const TContent* pending = pane->fNextContent;
    // The coming load is known either as a request or as a content already waiting in the pane. If
    // both are there, the request decides.
    if (pending || request) {
        uint32_t flags;
        TFixedString next_url;
        int32_t next_method;
        int32_t ignored;
        tova_bool saved = tova_false, history_load;
        if (request) {
            next_method = request->fMethod;
            TOVA_ASSERT_MSG(next_method != TOVA_CONTENT_METHOD_POST, "next_method != TOVA_CONTENT_METHOD_POST");
            flags = request->fFlags;
            next_url = request->fURL ? UrlWithRequestFragment(request) : tova_handle_nil;
            history_load = (flags & TOVA_LOAD_HISTORY) ? tova_true : tova_false;
        } else {
            next_method = pending->fSpec->fMethod;
            flags = TContent_ByFlags(pending);
            next_url = TContent_MakeURLWithFragment(pending, &ignored);
            saved = IsSavedPage(pending);
            history_load = pane->fRestoringEntry != tova_pix_nil;
        }
        // Asking again for the document on show doesn't add a step. Take A, B, C with B current
        // and a plain request for B's URL: the marks make DefaultAdd keep C, insert the new B
        // behind the old one and then delete the old one, which leaves A, B, C.
        const TFixedString current_url = doc ? TContent_MakeURLWithFragment(doc, &ignored) : tova_handle_nil;
        // Fixed strings are shared, so equal texts are one handle.
        const tova_bool same = (flags & (TOVA_LOAD_KEEP_FORWARD_B | TOVA_LOAD_LEAVE_UNSAVED)) ||
                               (next_url && next_url == current_url && !saved && !history_load &&
                                !(flags & TOVA_LOAD_NO_HISTORY_FORM) && next_method != TOVA_CONTENT_METHOD_POST);
        if (next_url)
            TFixedString_Delete(next_url);
        if (current_url)
            TFixedString_Delete(current_url);
        if (same)
            TBrowserHistory_MarkPaneNode(self, pane, THISTORYNODE_REPLACE | THISTORYNODE_SAME_DOCUMENT, tova_true);
    }
    if (doc && ((pane == self->fWindow->fRootPane && IsSavedPage(doc)) ||
                (TContent_ByFlags(doc) & TOVA_LOAD_NO_HISTORY_FORM)))
        TBrowserHistory_MarkPaneNode(self, pane, THISTORYNODE_REPLACE, tova_true);
}

}  // namespace

// ---- Shared steps ----------------------------------------------------------------------------
namespace history_detail {

int32_t MaxDepth(const TBrowserHistory* self)
{
    // A window without a limit of its own, zero or less, uses the general one.
    const int32_t limit = self->fWindow->fMaxDepth;
    return limit > 0 ? limit : TOVA_BRWIN_MAX_DEPTH;
}

tova_pix RootOf(TBrowserHistory* self, tova_pix entry)
{
    Pin<THistoryEntry> e(&self->fVarBag, entry);
    return e ? e->fRootNode : tova_pix_nil;
}

tova_pix EntryAt(TBrowserHistory* self, int32_t n)
{
    // Counts from the current entry: 0 is that entry, -2 the one two steps back, 1 the next.
    // Running off either end gives nil.
    tova_pix entry = self->fCurrentEntry;
    while (entry && n != 0) {
        Pin<THistoryEntry> e(&self->fVarBag, entry);
        entry = n < 0 ? e->fPrev : e->fNext;
        n += n < 0 ? 1 : -1;
    }
    return entry;
}

void Step(TBrowserHistory* self, int32_t n)
{
    // Moves one neighbour at a time, because an entry's diff node refers to the tree as it stands
    // when the entry next to it is current. It stops quietly at the end of the list, so fewer than
    // n steps may be made.
    while (n != 0 && self->fCurrentEntry) {
        const tova_pix next = EntryAt(self, n < 0 ? -1 : 1);
        if (!next)
            return;
        Exchange(self, self->fCurrentEntry, next);
        self->fCurrentEntry = next;
        n += n < 0 ? 1 : -1;
    }
}

tova_pix FindPaneNode(TBrowserHistory* self, tova_pix node, const TBrowserPane* pane)
{
    // Depth first, parents before children. The test on pane matters: cleared nodes hold a null
    // pointer, and a null pane would match the first of them.
    while (node && pane) {
        tova_pix child, next;
        {
            Pin<THistoryPaneNode> n(&self->fVarBag, node);
            if (THistoryNodeBase_IsPane(n->fBase) && n->fPane == pane)
                return node;
            child = n->fFirstChild;
            next = n->fNextSibling;
        }
        if (const tova_pix found = FindPaneNode(self, child, pane))
            return found;
        node = next;
    }
    return tova_pix_nil;
}

namespace {
// Counts nodes in depth-first entry order from node (and its siblings) until
// `wanted` (by pix) or the node numbered `*io_index` (wanted nil) is met.
tova_pix Walk(TBrowserHistory* self, tova_pix node, int32_t* io_count, int32_t index, tova_pix wanted, int32_t depth)
{
    if (node && !(depth < MaxDepth(self))) {
        TOVA_ASSERT_MSG(depth < MaxDepth(self), "depth < max_depth");
        return tova_pix_nil;
    }
    while (node) {
        // Two searches in one: with wanted set the node itself is looked for, otherwise the
        // number. The count is shared by all levels, so a root R with children A and B, where A
        // has a child X, is numbered R 0, A 1, X 2, B 3.
        if (wanted ? node == wanted : *io_count == index)
            return node;
        ++*io_count;
        tova_pix child, next;
        {
            Pin<THistoryPaneNode> n(&self->fVarBag, node);
            child = n->fFirstChild;
            next = n->fNextSibling;
        }
        if (const tova_pix found = Walk(self, child, io_count, index, wanted, depth + 1))
            return found;
        node = next;
    }
    return tova_pix_nil;
}
}  // namespace

tova_pix NodeAt(TBrowserHistory* self, tova_pix root, int32_t index)
{
    int32_t count = 0;
    // Numbers start at 0, so a negative index can't match and the walk is spared.
    return index < 0 ? tova_pix_nil : Walk(self, root, &count, index, tova_pix_nil, 0);
}

int32_t IndexOf(TBrowserHistory* self, tova_pix root, tova_pix node)
{
    int32_t count = 0;
    // When Walk finds the node, count holds the number of nodes met before it, which is its index.
    // The test on node is needed because a nil wanted would turn Walk into a search by number.
    return node && Walk(self, root, &count, -1, node, 0) ? count : -1;
}

tova_pix NewPaneNode(TBrowserHistory* self, uint32_t base)
{
    const tova_pix node = NewItem<THistoryPaneNode>(self);
    if (node) {
        Pin<THistoryPaneNode> n(&self->fVarBag, node);
        // The pane bit is added whatever the caller passes, since other functions tell the kind of
        // a node by it.
        n->fBase = base | THISTORYNODE_PANE;
    }
    return node;
}

tova_pix NewEntry(TBrowserHistory* self)
{
    // The entry and its empty root are made together or not at all: if the entry can't be had, the
    // root is removed again. The caller links the entry into the list.
    const tova_pix root = NewPaneNode(self, THISTORYNODE_PANE | THISTORYNODE_CURRENT);
    if (!root)
        return tova_pix_nil;
    const tova_pix entry = NewItem<THistoryEntry>(self);
    if (!entry) {
        TVarBag_RemoveItem(&self->fVarBag, root);
        return tova_pix_nil;
    }
    Pin<THistoryEntry> e(&self->fVarBag, entry);
    // -1 says that no charset is known; Refresh sets the real ones along with the URL and the
    // title.
    e->fURLCharSet = -1;
    e->fTitleCharSet = -1;
    e->fRootNode = root;
    return entry;
}

void DeleteNodeTree(TBrowserHistory* self, tova_pix node, tova_bool with_siblings)
{
    // Children are taken by recursion and siblings by the loop. An entry's root is deleted without
    // siblings, a child list with them.
    while (node) {
        tova_pix child = tova_pix_nil, content = tova_pix_nil, next = tova_pix_nil;
        // A content node has neither children nor siblings to follow, so it is deleted and the
        // walk at this level ends.
        const tova_bool pane = THistoryNodeBase_IsPane(Base(self, node));
        if (!pane) {
            DeleteContentNode(self, node);
            return;
        }
        tova_pix params;
        {
            Pin<THistoryPaneNode> n(&self->fVarBag, node);
            child = n->fFirstChild;
            content = n->fContentNode;
            next = n->fNextSibling;
            params = n->fLocalParams;
            FreeFixed(&n->fPaneName);
        }
        // Parameters live outside the node's record and must be released in the form this
        // generation stores them in, as KeepLocalParams wrote them.
        if (Kernel_Generation().fPaneParamLists)
            TBrowserHistory_FreeLocalParams(self, params);
        else
            TBrowser_RemoveLocalParamNode(self->fBrowser, params);
        DeleteNodeTree(self, child, tova_true);
        if (content)
            DeleteContentNode(self, content);
        TVarBag_RemoveItem(&self->fVarBag, node);
        node = with_siblings ? next : tova_pix_nil;
    }
}

void UnlinkAndDeleteEntry(TBrowserHistory* self, tova_pix entry)
{
    TVarBag* bag = &self->fVarBag;
    // The head has its own path, because fHeadEntry must move on and the length is counted down
    // there.
    if (entry == self->fHeadEntry) {
        RemoveHead(self);
        return;
    }
    {
        Pin<THistoryEntry> e(bag, entry);
        if (e->fPrev) {
            // The neighbours are joined before the record is deleted, and the current entry, if it
            // is this one, moves to a neighbour.
            Pin<THistoryEntry> p(bag, e->fPrev);
            p->fNext = e->fNext;
        }
        if (e->fNext) {
            Pin<THistoryEntry> n(bag, e->fNext);
            n->fPrev = e->fPrev;
        }
        if (entry == self->fCurrentEntry)
            self->fCurrentEntry = e->fPrev ? e->fPrev : e->fNext;
    }
    if (entry == self->fTransitionEntry)
        self->fTransitionEntry = tova_pix_nil;
    if (self->fClass->fRemoveEntryProc)
        self->fClass->fRemoveEntryProc(self, entry);
    else
        DeleteEntryRecord(self, entry);
    --self->fLength;
}

tova_bool Refresh(TBrowserHistory* self, tova_bool header_only)
{
    // Brings the current entry up to date with the window. URL and title are set only while they
    // are empty, so calling it repeatedly is cheap for them; the node tree is gone through each
    // time unless only the header is wanted.
    const tova_pix entry = self->fCurrentEntry;
    TBrowserPane* root_pane = self->fWindow->fRootPane;
    if (!entry || !root_pane)
        return tova_false;
    TVarBag* bag = &self->fVarBag;
    tova_bool ok = tova_true;
    tova_pix root;
    {
        Pin<THistoryEntry> e(bag, entry);
        const TContent* doc = root_pane->fContent;
        if (!e->fURL && doc) {
            e->fURL = TContent_MakeURLWithFragment(doc, &e->fURLCharSet);
            if (!e->fURL)
                ok = tova_false;
        }
        if (!e->fTitle) {
            if (const char* title = root_pane->fTitle) {
                e->fTitle = String_NewCS(title);
                // A failed copy is noted, but the rest is still refreshed, so the entry holds as
                // much as could be saved.
                if (!e->fTitle)
                    ok = tova_false;
                const TNetDocChain& chain = root_pane->fDocChain;
                e->fTitleCharSet = chain.fParser != TOVA_PARSER_NONE && chain.fCharSet >= 0 ? chain.fCharSet : -1;
            }
        }
        root = e->fRootNode;
    }
    if (header_only)
        return ok;
    RefreshState state{};
    if (!RefreshLevel(self, &root, root_pane, 0, &state))
        ok = tova_false;
    // The entry is pinned again only now, since RefreshLevel adds and removes bag items and may
    // have put another node in the root's place.
    Pin<THistoryEntry> e(bag, entry);
    e->fRootNode = root;
    return ok;
}

void DeleteMarkedPrevious(TBrowserHistory* self, tova_pix previous)
{
    // Runs after a new entry has become current and deletes the one just left if its root is
    // marked for replacement or the flag for a dropped saved page is set.
    tova_pix root;
    {
        Pin<THistoryEntry> p(&self->fVarBag, previous);
        if (!p)
            return;
        root = p->fRootNode;
    }
    if (!(self->fFlag & TOVA_BRHISTORY_DROP_CURRENT) && !(Base(self, root) & THISTORYNODE_REPLACE))
        return;
    // Entries that hang on the leaving page's subtree go with it.
    for (tova_pix other = self->fHeadEntry; other;) {
        tova_pix next, diff;
        {
            Pin<THistoryEntry> o(&self->fVarBag, other);
            // Read before the entry may be deleted.
            next = o->fNext;
            diff = o->fDiffPaneNode;
        }
        // An entry whose diff node lies in the tree about to go could not be reached by Exchange
        // any more. Say entry 1 was left by a change in a frame, so its diff node is the frame's
        // node in entry 2; when entry 2 is replaced by a new page in the root pane, that node goes
        // with it and entry 1 must go too.
        if (other != previous && other != self->fCurrentEntry && diff && TreeHolds(self, root, diff))
            UnlinkAndDeleteEntry(self, other);
        other = next;
    }
    UnlinkAndDeleteEntry(self, previous);
    self->fFlag &= ~TOVA_BRHISTORY_DROP_CURRENT;
}

}  // namespace history_detail

// ---- Operations ----------------------------------------------------------------------------

void TBrowserHistoryClass_SetDefaults(TBrowserHistoryClass* cls, TBrowserHistoryNotifyProc notify)
{
    *cls = TBrowserHistoryClass{};
    // Ten entries at most, form texts without a limit and two listed snapshots.
    cls->fMaxHistories = 10;
    cls->fMaxFormText = -1;
    cls->fLoadFlags = 0x1400;
    cls->fNotifyProc = notify;
    cls->fMaxMultiContents = 2;
}

tova_bool TBrowserHistory_Initialize(TBrowserHistory* self, TBrowserHistoryClass* cls, TBrowser* browser,
                                     TBrowserWindow* window)
{
    *self = TBrowserHistory{};
    // The class is kept by pointer, so later changes to its limits and hooks take effect on this
    // history.
    self->fClass = cls;
    self->fBrowser = browser;
    self->fWindow = window;
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSERHISTORY);
    return TVarBag_Init(&self->fVarBag);
}

void TBrowserHistory_Finalize(TBrowserHistory* self)
{
    // The list goes first, which brings its count to zero, so the check in ClearAll then asks for
    // an empty bag. The bag itself is reset last, as everything before still removes items from
    // it.
    DropSnapshots(self);
    TBrowserHistory_ClearAll(self);
    TVarBag_Reset(&self->fVarBag);
    TMemNode_Done(&self->fVarBag.fNode);
}

void TBrowserHistory_ClearAll(TBrowserHistory* self)
{
    // RemoveHead leaves fCurrentEntry alone while entries remain, so the three fields are set once
    // the list is empty.
    while (self->fHeadEntry)
        RemoveHead(self);
    self->fCurrentEntry = tova_pix_nil;
    self->fTransitionEntry = tova_pix_nil;
    self->fTransitionSteps = 0;
    // The snapshot list is the only other holder of the bag.
    TOVA_ASSERT_MSG(self->fVarBag.fItems == self->fNumOfMultiContents, "self->fVarBag.fItems == 0");
}

int32_t TBrowserHistory_Clear(TBrowserHistory* self, tova_bool drop_backward, tova_bool drop_forward)
{
    if (drop_backward)
        while (self->fHeadEntry && self->fHeadEntry != self->fCurrentEntry)
            RemoveHead(self);
    if (drop_forward)
        for (tova_pix next = EntryAt(self, 1); next; next = EntryAt(self, 1))
            UnlinkAndDeleteEntry(self, next);
    return self->fClass->fNotifyProc ? self->fClass->fNotifyProc(self, 0) : 0;
}

tova_pix TBrowserHistory_CanBackForw(TBrowserHistory* self, int32_t n)
{
    // While the history is being written or read, no move is offered.
    if (self->fFlag & (TOVA_BRHISTORY_SERIALIZING | TOVA_BRHISTORY_DESERIALIZING))
        return tova_pix_nil;
    return EntryAt(self, n);
}

tova_bool TBrowserHistory_EntryInfo(TBrowserHistory* self, int32_t n, TFixedString* out_url, TString* out_title,
                                    int32_t* out_title_charset)
{
    *out_url = tova_handle_nil;
    *out_title = tova_vhandle_nil;
    // The title may have become known after the entry was made, so the header of the current entry
    // is filled in first.
    Refresh(self, tova_true);
    const tova_pix entry = EntryAt(self, n);
    if (!entry)
        return tova_false;
    Pin<THistoryEntry> e(&self->fVarBag, entry);
    // The caller gets strings of its own. If the title can't be copied, the URL is given back and
    // both outputs are nil.
    if (e->fURL)
        *out_url = FixedString_NewFS(e->fURL);
    if (e->fTitle) {
        *out_title = String_NewTS(e->fTitle);
        if (!*out_title) {
            FreeFixed(out_url);
            return tova_false;
        }
    }
    *out_title_charset = e->fTitleCharSet;
    return tova_true;
}

tova_bool TBrowserHistory_UpdateCurrent(TBrowserHistory* self) { return Refresh(self, tova_false); }

void TBrowserHistory_PaneUpdate(TBrowserHistory* self, TBrowserPane* pane, const TContentRequest* request)
{
    if (!(pane->fPaneFlag & TOVA_PANE_STARTED) || (self->fWindow->fWindowFlag & TOVA_BRWIN_FLAG_VIEWER) ||
        !self->fCurrentEntry)
        return;
    // The history itself asked for the document that arrives, outside a move
    // (the pages of a history read back, a further pane of a move already
    // complete): the page it replaces belongs to no entry, and saving it
    // would overwrite the entry being restored.
    if (pane->fRestoringEntry && pane->fRestoringEntry == self->fCurrentEntry && !self->fTransitionEntry)
        return;
    // In the middle of a move the current entry is already the target, yet the pane still shows
    // the page being left. With -1 for one step back, the history goes forward by 1, saves the
    // pane into the entry it belongs to and goes back by 1 again.
    const int32_t steps = self->fTransitionSteps;
    if (steps != 0) {
        TOVA_ASSERT_MSG(request != nullptr, "in_req != tova_nil");
        Step(self, -steps);
    }
    if (self->fClass->fUpdateProc)
        self->fClass->fUpdateProc(self, pane, request);
    else
        DefaultUpdate(self, pane, request);
    if (steps != 0)
        Step(self, steps);
}

void TBrowserHistory_StandardUpdate(TBrowserHistory* self, TBrowserPane* pane, const TContentRequest* request)
{
    // Calls the default directly, so a class's own fUpdateProc can use it; going through
    // PaneUpdate would end up in the hook again.
    DefaultUpdate(self, pane, request);
}

void TBrowserHistory_PaneAdd(TBrowserHistory* self, TBrowserPane* pane)
{
    if (self->fWindow->fWindowFlag & TOVA_BRWIN_FLAG_VIEWER)
        return;
    // The page that arrives belongs to a move that has reached its target, so the entry already
    // exists and none is added.
    if (self->fTransitionEntry && self->fTransitionEntry == self->fCurrentEntry) {
        TOVA_ASSERT_MSG(self->fTransitionEntry != self->fCurrentEntry, "fTransitionEntry != fCurrentEntry");
        return;
    }
    const int32_t max = self->fClass->fMaxHistories;
    // A limit of 0 turns the history off: anything left from before is cleared, and the class is
    // notified only if there was something.
    if (max == 0) {
        if (self->fLength > 0) {
            TBrowserHistory_ClearAll(self);
            if (self->fClass->fNotifyProc)
                self->fClass->fNotifyProc(self, 0);
        }
        return;
    }
    if (self->fClass->fAddProc)
        self->fClass->fAddProc(self, pane);
    else
        DefaultAdd(self, pane);
    // With a limit of 10 and 11 entries one is removed. A negative limit keeps the loop going
    // until the break, so it trims as far as is allowed. The current entry is not removed here,
    // nor is the one before it while there is also one ahead.
    while (max < 0 || self->fLength > max) {
        const tova_pix head = self->fHeadEntry;
        if (!head || head == self->fCurrentEntry || (EntryAt(self, 1) && head == EntryAt(self, -1)))
            break;
        RemoveHead(self);
    }
    if (self->fClass->fNotifyProc)
        self->fClass->fNotifyProc(self, 0);
}

void TBrowserHistory_MarkPaneNode(TBrowserHistory* self, TBrowserPane* pane, uint32_t bits, tova_bool set)
{
    if (!self->fCurrentEntry)
        return;
    const tova_pix root = RootOf(self, self->fCurrentEntry);
    const tova_pix node = FindPaneNode(self, root, pane);
    if (!node)
        return;
    Pin<THistoryPaneNode> n(&self->fVarBag, node);
    // Callers can change these two marks only; kind, pane and current bits are masked out and stay
    // as they are.
    bits &= THISTORYNODE_REPLACE | THISTORYNODE_SAME_DOCUMENT;
    n->fBase = set ? n->fBase | bits : n->fBase & ~bits;
}

tova_bool TBrowserHistory_RestoreInput(TBrowserHistory* self, TBrowserPane* pane, TPageInputStore* input,
                                       int32_t form_index, int32_t input_index, int32_t option_index)
{
    const TContent* doc = pane->fContent;
    if (!doc)
        doc = pane->fNextContent;
    if (!doc || !self->fCurrentEntry)
        return tova_false;
    // Values are put back only into a page loaded by the history itself, and not for the kinds of
    // load that stay on the same entry or shut out form data.
    const uint32_t f = TContent_ByFlags(doc);
    if (!(f & TOVA_LOAD_HISTORY) || (f & (TOVA_LOAD_KEEP_FORWARD_A | TOVA_LOAD_KEEP_FORWARD_B | TOVA_LOAD_NO_HISTORY_FORM)))
        return tova_false;
    // Without the keep mark on the content, http and https pages don't get their values back,
    // while pages with other URLs do.
    if (!doc->fBrowserWords->fKeptFormData) {
        int32_t ignored;
        const TFixedString url = TContent_MakeURLWithFragment(doc, &ignored);
        const tova_bool http = IsHTTP(url);
        if (url)
            TFixedString_Delete(url);
        if (http)
            return tova_false;
    }
    TVarBag* bag = &self->fVarBag;
    const tova_pix node = CurrentNodeInStep(self, pane);
    if (!node)
        return tova_false;
    const tova_pix content = ContentNodeOf(self, node);
    if (!content)
        return tova_false;
    tova_pix form;
    {
        Pin<THistoryContentNode> c(bag, content);
        form = c->fFormData;
    }
    // The three indexes are positions in the lists SaveForms built, counted in the same order.
    form = THistoryList_Nth<THistoryFormValue>(bag, form, form_index);
    if (!form)
        return tova_false;
    tova_pix value;
    {
        Pin<THistoryFormValue> fv(bag, form);
        value = THistoryList_Nth<THistoryInputValue>(bag, fv->fInput, input_index);
    }
    if (!value)
        return tova_false;
    Pin<THistoryInputValue> iv(bag, value);
    const int32_t type = iv->fValueType;
    // The page may have changed since it was saved, so the types must agree. An option is let
    // through because its value is stored with the select it belongs to.
    if (type != input->fType && input->fType != TOVA_PAGEINPUT_OPTION)
        return tova_false;
    if (type > TOVA_PAGEINPUT_SELECT) {
        TOVA_ASSERT_MSG(type <= TOVA_PAGEINPUT_SELECT, "stored input type up to 11");
        return tova_false;
    }
    switch (type) {
    case TOVA_PAGEINPUT_TEXT:
    case TOVA_PAGEINPUT_PASSWORD:
    case TOVA_PAGEINPUT_FILE:
    case TOVA_PAGEINPUT_TEXTAREA: {
        // A record without a text, such as one that exceeded the budget, restores as an empty
        // string. The copy is made before the old value is released, so a failure leaves the input
        // as it was.
        const TString copy = iv->u.fText ? String_NewTS(iv->u.fText) : String_NewCS("");
        if (!copy)
            return tova_false;
        FreeString(&input->fValue);
        input->fValue = copy;
        input->fCharSet = iv->fExtra;
        return tova_true;
    }
    case TOVA_PAGEINPUT_CHECKBOX:
    case TOVA_PAGEINPUT_RADIO:
        // Only the checked bit is changed; the other state bits of the live input stay.
        input->fState = iv->u.fChecked ? input->fState | TOVA_PAGEINPUT_STATE_CHECKED
                                       : input->fState & ~TOVA_PAGEINPUT_STATE_CHECKED;
        return tova_true;
    case TOVA_PAGEINPUT_SELECT: {
        // fails when the page now has more options than were saved, which leaves the option in its
        // own state.
        const tova_pix option = THistoryList_Nth<THistoryOptionValue>(bag, iv->u.fOptions, option_index);
        if (!option)
            return tova_false;
        Pin<THistoryOptionValue> ov(bag, option);
        input->fState = ov->fSelected ? input->fState | TOVA_PAGEINPUT_STATE_SELECTED
                                      : input->fState & ~TOVA_PAGEINPUT_STATE_SELECTED;
        return tova_true;
    }
    default:
        return tova_false;
    }
}

void TBrowserHistory_ClearBySavedPageDataID(TBrowserHistory* self, int32_t data_id)
{
    // Removes the entries whose root page was made from the given saved page. Pages in child panes
    // are not looked at.
    const int32_t key = TBrowser_SavedPageKey(self->fBrowser, data_id);
    for (tova_pix entry = self->fHeadEntry; entry;) {
        tova_pix next, root;
        {
            Pin<THistoryEntry> e(&self->fVarBag, entry);
            next = e->fNext;
            root = e->fRootNode;
        }
        const tova_pix content = ContentNodeOf(self, root);
        tova_bool match = tova_false;
        if (content) {
            Pin<THistoryContentNode> c(&self->fVarBag, content);
            match = c->fReviver && TContentSnapshot_MatchesKey(c->fReviver, key);
        }
        if (match) {
            // The entry on show can't be taken away under the window. The flag makes
            // DeleteMarkedPrevious delete it as soon as another entry has become current.
            if (entry == self->fCurrentEntry)
                self->fFlag |= TOVA_BRHISTORY_DROP_CURRENT;
            else
                UnlinkAndDeleteEntry(self, entry);
        }
        entry = next;
    }
}

}  // namespace tova2
