// HTML page maker: the document changes of scripts after a page was made.
//
// A structural change is checked at once and queued; the progress step that
// the change's notice runs works the queue off. Each item is applied to the
// document tree through the network document; then the page's boxes are
// taken down (the element items stay, with their event targets) and the
// walks are sent back: the scan and style walks to the change, the layout
// walk to the start of the body, so that the steps that follow lay the
// page out again as it now is. Text edits are reformatted where they stand;
// attribute changes restyle, and the size of the change decides between a
// redraw, a reposition, a reformat and a re-make.
#include <climits>
#include <initializer_list>
#include <cstring>

#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/tova_base.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/css/tova_cssprops.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_dynamic.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_mutation.h"
#include "tova/libwww/layout/tova_editor_takedown.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/layout/tova_htmlpmaker_items.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_style_change.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

TTree* Queue(THTMLPageMaker* self) { return &self->fMutations.fQueue; }
tova_pix QueueRoot(THTMLPageMaker* self) { return TTree_Root(Queue(self)); }
THTMLMutateItem ReadItem(THTMLPageMaker* self, tova_pix pix) { return TTree_ReadItem<THTMLMutateItem>(Queue(self), pix); }
TTree* Doc(THTMLPageMaker* self) { return &THTMLPageMaker_Outline(self)->fTree; }

bool Failed(THTMLPageMaker* self) { return (self->fFlag & TOVA_HTMLPMAKER_FAILED) != 0; }

// A change that arrives while an earlier one is still being worked off, or
// while the parser fills a fragment, is to be offered again later.
bool Busy(THTMLPageMaker* self)
{
    const TNetDoc* doc = THTMLPageMaker_NetDoc(self);
    return self->fPrimaryState.fUnformatStartPix != tova_pix_nil || self->fCurrentState != &self->fPrimaryState ||
           (doc && (doc->fFlag & TOVA_NETDOC_PARTIALPARSE)) || !THTMLMutateManager_IsEmpty(&self->fMutations);
}

bool QueueUp(THTMLMutationManager* manager)
{
    if (manager->fUp)
        return true;
    if (!TTree_Initialize(&manager->fQueue))
        return false;
    const tova_pix root = TTree_NewZeroItem(&manager->fQueue, int32_t(sizeof(THTMLMutateItem)));
    if (root == tova_pix_nil) {
        TTree_Finalize(&manager->fQueue);
        return false;
    }
    TTree_SetRoot(&manager->fQueue, root);
    manager->fUp = tova_true;
    return true;
}

int32_t Enqueue(THTMLPageMaker* self, const THTMLMutateItem& item)
{
    TTree* queue = Queue(self);
    if (!QueueUp(&self->fMutations))
        return TOVA_E_NOMEM;
    const tova_pix pix = TTree_NewZeroItem(queue, int32_t(sizeof(THTMLMutateItem)));
    if (pix == tova_pix_nil)
        return TOVA_E_NOMEM;
    TTree_WriteItem(queue, pix, item);
    TTree_ChainChildBefore(queue, QueueRoot(self), tova_pix_nil, pix);
    return TOVA_E_OK;
}

// The refusals every structural change shares: 0 to go on.
int32_t MayChange(THTMLPageMaker* self)
{
    if (!THTMLPageMaker_Recover(self))
        return TOVA_E_NOMEM;
    if (THTMLPageMaker_NetDoc(self) == nullptr)
        return TOVA_E_GENERIC;
    return Busy(self) ? TOVA_E_WOULDBLOCK : TOVA_E_OK;
}

// The origin of a change is the depot's while the script or event that
// makes it runs (the script host sets it), unless the change names its own.
THTMLMutateItem NewItem(THTMLPageMaker* self, int32_t type, tova_pix parent, tova_pix before, tova_pix first,
                        tova_pix last, const TRequestOrigin* origin = nullptr)
{
    THTMLMutateItem item{};
    item.fType = type;
    item.fParentPix = parent;
    item.fBeforeThisPix = before;
    item.fChildStartPix = first;
    item.fChildEndPix = last;
    const TPageDepot* depot = self->fLayout ? nullptr : THTMLPageMaker_Depot(self);
    if (origin == nullptr && depot && depot->fRequestOrigin.fKind != 0)
        origin = &depot->fRequestOrigin;
    TRequestOrigin_Copy(&item.fOrigin, origin);
    return item;
}

bool OlderMutation(THTMLPageMaker* self)
{
    const THTMLPageMakerClass* cls = THTMLPageMaker_Class(self);
    return cls && (cls->fMakerFlag & TOVA_HTMLPMAKER_OLDER_MUTATION);
}

}  // namespace

tova_bool THTMLPageMaker_IsPageFrame(THTMLPageMaker* self, tova_pix item)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (!outline || item == tova_pix_nil)
        return tova_false;
    if (item == TPageOutline_Root(outline))
        return tova_true;
    if (TPageOutline_ItemTypeID(outline, item) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return tova_false;
    const int32_t token = TPageOutline_HTMLToken(outline, item);
    return token == TOVA_HTML_TAG_HTML || token == TOVA_HTML_TAG_HEAD || token == TOVA_HTML_TAG_BODY;
}

tova_bool THTMLPageMaker_RangeHoldsPageFrame(THTMLPageMaker* self, tova_pix first, tova_pix last)
{
    TTree* tree = Doc(self);
    for (tova_pix at = first; at != tova_pix_nil; at = at == last ? tova_pix_nil : TTree_Next(tree, at))
        for (tova_pix in = at; in != tova_pix_nil; in = THTMLPageMaker_NextInDocument(tree, in, at))
            if (THTMLPageMaker_IsPageFrame(self, in))
                return tova_true;
    return tova_false;
}

tova_bool THTMLPageMaker_InsertNodesWhileBusy(THTMLPageMaker* self, tova_pix parent, tova_pix before, tova_pix first)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (!outline || before != tova_pix_nil || first == tova_pix_nil || !THTMLPageMaker_IsPageFrame(self, parent))
        return tova_false;
    // A fresh node has no parent yet, or stands among the unchained ones.
    const tova_pix holder = TTree_Parent(&outline->fTree, first);
    return holder == tova_pix_nil || holder == outline->fUnchainRoot || holder == outline->fDeleteRoot ? tova_true
                                                                                                        : tova_false;
}

namespace {

// The older handsets' refusals: no change moves the page's frame, and
// while the page is made only fresh nodes appended to its frame go in.
int32_t OlderMayChange(THTMLPageMaker* self, tova_pix parent, tova_pix before, tova_pix first, tova_pix last)
{
    if (first != tova_pix_nil && last != tova_pix_nil && THTMLPageMaker_RangeHoldsPageFrame(self, first, last))
        return TOVA_E_INVAL;
    const int32_t may = MayChange(self);
    return may == TOVA_E_WOULDBLOCK && THTMLPageMaker_InsertNodesWhileBusy(self, parent, before, first) ? TOVA_E_OK
                                                                                                        : may;
}

int32_t THTMLPageMaker_NodeInserted(TPageMaker* base, tova_pix parent, tova_pix before, tova_pix first, tova_pix last,
                      int32_t origin)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    if (const int32_t may = OlderMutation(self) ? OlderMayChange(self, parent, before, first, last) : MayChange(self);
        may != 0)
        return may;
    if (first == tova_pix_nil || last == tova_pix_nil)
        return TOVA_E_OK;
    if (before == tova_pix_nil)
        TPageOutline_AppendPlace(THTMLPageMaker_Outline(self), parent, &parent, &before);
    if (const int32_t checked = TNetDoc_CheckInsert(THTMLPageMaker_NetDoc(self), parent, before, first, last, origin))
        return checked;
    return Enqueue(self, NewItem(self, TOVA_HTMLMUTATE_INSERT, parent, before, first, last));
}

int32_t THTMLPageMaker_NodeReplaced(TPageMaker* base, tova_pix parent, tova_pix first, tova_pix last, tova_pix old_item,
                      int32_t origin)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    if (OlderMutation(self) && ((first != tova_pix_nil && last != tova_pix_nil &&
                                 THTMLPageMaker_RangeHoldsPageFrame(self, first, last)) ||
                                THTMLPageMaker_IsPageFrame(self, old_item)))
        return TOVA_E_INVAL;
    if (const int32_t may = MayChange(self); may != 0)
        return may;
    if (old_item == tova_pix_nil)
        return TOVA_E_OK;
    if (const int32_t checked =
            TNetDoc_CheckReplace(THTMLPageMaker_NetDoc(self), parent, first, last, old_item, origin))
        return checked;
    THTMLMutateItem item = NewItem(self, TOVA_HTMLMUTATE_REPLACE, parent, old_item, first, last);
    item.fOldStartPix = item.fOldEndPix = old_item;
    return Enqueue(self, item);
}

// Where a run goes relative to a target, as a parent and the item it goes before.
void AdjacentPlace(THTMLPageMaker* self, tova_pix target, int32_t position, tova_pix* out_parent, tova_pix* out_before)
{
    TTree* tree = Doc(self);
    switch (position) {
    case TOVA_NETDOC_RANGE_ITEM:
    case TOVA_NETDOC_RANGE_BEFORE:
        *out_parent = TTree_Parent(tree, target);
        *out_before = target;
        return;
    case TOVA_NETDOC_RANGE_FIRST_CHILD:
        *out_parent = target;
        *out_before = TTree_FirstChild(tree, target);
        return;
    case TOVA_NETDOC_RANGE_AFTER:
        *out_parent = TTree_Parent(tree, target);
        *out_before = TTree_Next(tree, target);
        return;
    case TOVA_NETDOC_RANGE_CHILDREN:
        *out_parent = target;
        *out_before = TTree_FirstChild(tree, target);
        return;
    case TOVA_NETDOC_RANGE_LAST_CHILD:
    default:
        TPageOutline_AppendPlace(THTMLPageMaker_Outline(self), target, out_parent, out_before);
        return;
    }
}

int32_t THTMLPageMaker_ElementInsertedAdjacent(TPageMaker* base, tova_pix target, int32_t position, tova_pix first, tova_pix last,
                         int32_t origin)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    if (const int32_t may = MayChange(self); may != 0)
        return may;
    if (first == tova_pix_nil || last == tova_pix_nil || target == tova_pix_nil)
        return TOVA_E_OK;
    position &= TOVA_NETDOC_RANGE_MODE_MASK;
    tova_pix parent = tova_pix_nil, before = tova_pix_nil;
    AdjacentPlace(self, target, position, &parent, &before);
    if (const int32_t checked = TNetDoc_CheckInsert(THTMLPageMaker_NetDoc(self), parent, before, first, last, origin))
        return checked;
    THTMLMutateItem item = NewItem(self, TOVA_HTMLMUTATE_REPLACE_ELEMENT, target, tova_pix_nil, first, last);
    item.fPosition = position;
    return Enqueue(self, item);
}

// A fragment parsed for a target (its children, the target itself, or a
// place beside it) joins the queue as it is: the parser has done its part.
int32_t THTMLPageMaker_FragmentParsed(TPageMaker* base, tova_pix target, int32_t position, tova_pix root, void* requester,
                       const TRequestOrigin* origin)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    if (!THTMLPageMaker_Recover(self))
        return TOVA_E_NOMEM;
    if (root == tova_pix_nil || target == tova_pix_nil)
        return TOVA_E_INVAL;
    TTree* tree = Doc(self);
    THTMLMutateItem item = NewItem(self, TOVA_HTMLMUTATE_REPLACE_ELEMENT, target, tova_pix_nil,
                                   TTree_FirstChild(tree, root), TTree_LastChild(tree, root), origin);
    item.fPosition = position & TOVA_NETDOC_RANGE_MODE_MASK;
    item.fPartialRootPix = root;
    item.fRequester = tova_pix(uintptr_t(requester));
    return Enqueue(self, item);
}

int32_t THTMLPageMaker_NodeRemoved(TPageMaker* base, tova_pix parent, tova_pix first, tova_pix last, int32_t origin)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    if (OlderMutation(self) && first != tova_pix_nil && last != tova_pix_nil &&
        THTMLPageMaker_RangeHoldsPageFrame(self, first, last))
        return TOVA_E_INVAL;
    if (const int32_t may = MayChange(self); may != 0)
        return may;
    if (first == tova_pix_nil || last == tova_pix_nil)
        return TOVA_E_OK;
    if (const int32_t checked = TNetDoc_CheckRemove(THTMLPageMaker_NetDoc(self), parent, first, last, origin))
        return checked;
    THTMLMutateItem item = NewItem(self, TOVA_HTMLMUTATE_REMOVE, parent, tova_pix_nil, tova_pix_nil, tova_pix_nil);
    item.fOldStartPix = first;
    item.fOldEndPix = last;
    return Enqueue(self, item);
}

tova_pix HTMLElementOf(THTMLPageMaker* self)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    TTree* tree = &outline->fTree;
    for (tova_pix at = TTree_FirstChild(tree, TPageOutline_Root(outline)); at != tova_pix_nil; at = TTree_Next(tree, at))
        if (TPageOutline_HTMLToken(outline, at) == TOVA_HTML_TAG_HTML)
            return at;
    return tova_pix_nil;
}

// Until the queue reaches a restyle that applies the page styles again,
// they are off, and this one rule stands above every page style: white
// outlines. Applying the page styles again resets the dictionary with it.
bool AddOutlineRule(THTMLPageMaker* self)
{
    constexpr uint32_t kAboveEveryOrigin = 0x70000000;
    const THTMLColorRule rule{-1, -1, TOVA_TKID_CSSP_outline_color, 0xFFFFFF, kAboveEveryOrigin};
    if (!HTMLPageMaker_AddColorRules(self, &rule, 1))
        return false;
    if (TPageDepot* depot = THTMLPageMaker_Depot(self))
        depot->fFlag |= TOVA_DEPOT_PAGE_STYLES_OFF;
    return true;
}

// A re-make of the element's boxes, once the queue reaches it; two
// requests for one element before that are one item with both flags.
int32_t THTMLPageMaker_RequestRestyle(TPageMaker* base, tova_pix element, uint32_t flags)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    if (!THTMLPageMaker_Recover(self))
        return TOVA_E_NOMEM;
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (outline == nullptr)
        return TOVA_E_GENERIC;
    if (element == tova_pix_nil)
        element = HTMLElementOf(self);
    const uint32_t item_flags = (flags & 0x3) * 8;
    // With no element to queue for yet, what the flags ask for is done now.
    if (element == tova_pix_nil || !(outline->fFlag & TOVA_OUTLINE_DOCTREEREADY))
        return THTMLPageMaker_ApplyMutationFlags(self, item_flags) ? TOVA_E_OK : TOVA_E_NOMEM;
    TTree* queue = Queue(self);
    for (tova_pix at = self->fMutations.fUp ? TTree_LastChild(queue, QueueRoot(self)) : tova_pix_nil; at != tova_pix_nil;
         at = at == TTree_FirstChild(queue, QueueRoot(self)) ? tova_pix_nil : TTree_Prev(queue, at)) {
        THTMLMutateItem item = ReadItem(self, at);
        if (item.fType != TOVA_HTMLMUTATE_STYLE || item.fStage != 0)
            break;
        if (item.fChildStartPix == element) {
            if ((item_flags & ~item.fFlags & TOVA_HTMLMUTATE_FLAG_PAGESTYLES) && !AddOutlineRule(self))
                return TOVA_E_NOMEM;
            item.fFlags |= item_flags;
            TTree_WriteItem(queue, at, item);
            return TOVA_E_OK;
        }
    }
    if ((item_flags & TOVA_HTMLMUTATE_FLAG_PAGESTYLES) && !AddOutlineRule(self))
        return TOVA_E_NOMEM;
    THTMLMutateItem item = NewItem(self, TOVA_HTMLMUTATE_STYLE, TTree_Parent(&outline->fTree, element), tova_pix_nil,
                                   element, element);
    item.fFlags = item_flags;
    return Enqueue(self, item);
}

// ---- Queries ----------------------------------------------------------------------------------

bool Under(TTree* tree, tova_pix ancestor, tova_pix item)
{
    for (tova_pix at = item; at != tova_pix_nil; at = TTree_Parent(tree, at))
        if (at == ancestor)
            return true;
    return false;
}

bool InRange(TTree* tree, tova_pix first, tova_pix last, tova_pix item)
{
    if (first == tova_pix_nil)
        return false;
    for (tova_pix at = first; at != tova_pix_nil; at = TTree_Next(tree, at)) {
        if (Under(tree, at, item) || Under(tree, item, at))
            return true;
        if (at == last)
            break;
    }
    return false;
}

bool Touches(THTMLPageMaker* self, const THTMLMutateItem& queued, tova_pix item)
{
    TTree* tree = Doc(self);
    return (queued.fParentPix != tova_pix_nil &&
            (Under(tree, queued.fParentPix, item) || Under(tree, item, queued.fParentPix))) ||
           InRange(tree, queued.fChildStartPix, queued.fChildEndPix, item) ||
           InRange(tree, queued.fOldStartPix, queued.fOldEndPix, item);
}

template <typename Test> bool AnyQueued(THTMLPageMaker* self, Test test)
{
    TTree* queue = Queue(self);
    if (!self->fMutations.fUp)
        return false;
    for (tova_pix at = TTree_FirstChild(queue, QueueRoot(self)); at != tova_pix_nil; at = TTree_Next(queue, at))
        if (test(ReadItem(self, at)))
            return true;
    return false;
}

tova_bool THTMLPageMaker_IsMutationRequester(TPageMaker* base, tova_pix item)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    return AnyQueued(self, [&](const THTMLMutateItem& q) { return item != tova_pix_nil && q.fRequester == item; })
               ? tova_true
               : tova_false;
}

tova_bool THTMLPageMaker_IsInPendingMutation(TPageMaker* base, tova_pix item)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    return AnyQueued(self, [&](const THTMLMutateItem& q) {
               return q.fType != TOVA_HTMLMUTATE_STYLE && Touches(self, q, item);
           })
               ? tova_true
               : tova_false;
}

bool InSiblingRange(TTree* tree, tova_pix first, tova_pix last, tova_pix item)
{
    for (tova_pix at = first; at != tova_pix_nil; at = TTree_Next(tree, at)) {
        if (Under(tree, at, item))
            return true;
        if (at == last)
            break;
    }
    return false;
}

// Whether an element without a layout item is still to be laid out: the
// nearest ancestor that decides says so (the body; a frameset, for what
// frames hold; an element laid out that shows its content).
bool LayoutDueUnder(THTMLPageMaker* self, TPageOutline* outline, tova_pix element)
{
    const int32_t token = TPageOutline_HTMLToken(outline, element);
    for (tova_pix at = TTree_Parent(&outline->fTree, element); at != tova_pix_nil; at = TTree_Parent(&outline->fTree, at)) {
        if (TPageOutline_ItemTypeID(outline, at) != TOVA_OUTLINE_TYPEID_ELEMENT)
            continue;
        switch (TPageOutline_HTMLToken(outline, at)) {
        case TOVA_HTML_TAG_BODY: return true;
        case TOVA_HTML_TAG_HEAD: return false;
        case TOVA_HTML_TAG_FRAMESET:
            return token == TOVA_HTML_TAG_FRAME || token == TOVA_HTML_TAG_FRAMESET || token == TOVA_HTML_TAG_NOFRAMES;
        case TOVA_HTML_TAG_OBJECT:
        case TOVA_HTML_TAG_APPLET:
            // Content shown otherwise than by the element is fallback: never laid out.
            if (THTMLPageMaker_LayoutItemOf(self, at) != tova_pix_nil)
                return false;
            continue;
        default:
            if (THTMLPageMaker_LayoutItemOf(self, at) != tova_pix_nil)
                return !THTMLPageMaker_HoldsNoContent(self, at);
            continue;
        }
    }
    return false;
}

// Whether the item's layout is still to come: it is being made again or
// taken down, a queued change touches it, or the walks have yet to lay it out.
tova_bool THTMLPageMaker_IsLayoutPending(TPageMaker* base, tova_pix item)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (outline == nullptr || item == tova_pix_nil)
        return tova_false;
    TTree* tree = &outline->fTree;
    const THTMLPageMakerState* partial = &self->fPartialState;
    if (self->fCurrentState == partial &&
        InSiblingRange(tree, partial->fPartialStartPix, partial->fPartialEndPix, item))
        return tova_true;
    const THTMLPageMakerState* state = &self->fPrimaryState;
    if (InSiblingRange(tree, state->fUnformatStartPix, state->fUnformatEndPix, item))
        return tova_true;
    if (AnyQueued(self, [&](const THTMLMutateItem& q) { return Touches(self, q, item); }))
        return tova_true;
    const TBrowserPane* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
    if ((pane && (TBrowserPane_Flags(pane) & TOVA_PANE_PAGEMAKER_DONE)) || !(outline->fFlag & TOVA_OUTLINE_DOCTREEREADY) ||
        !TPageOutline_IsAncestorOf(outline, TPageOutline_Root(outline), item))
        return tova_false;
    // What the parser has yet to reach is not laid out before it is parsed.
    if (!(outline->fFlag & TOVA_OUTLINE_CLOSEDOCUMENT)) {
        tova_pix parsing = tova_pix_nil;
        int32_t parsing_side = TOVA_UP;
        TPageOutline_FirstUnreadable(outline, &parsing, &parsing_side);
        if (parsing != tova_pix_nil &&
            TTree_CompareOrder(tree, parsing, parsing_side, item, TOVA_DOWN) == TOVA_TREE_ORDER_FIRST)
            return tova_false;
    }
    tova_pix laid = tova_pix_nil;
    int32_t side = TOVA_DOWN;
    TTreeTraverse_LastVisited(&state->fLayoutWalk, &laid, &side);
    if (laid != tova_pix_nil && !(state->fStateFlag & TOVA_HTMLSTATE_DONE)) {
        // Under the body (or the root frameset), what the layout walk has not entered yet.
        tova_pix top = item;
        while (top != tova_pix_nil && TTree_Parent(tree, top) != tova_pix_nil &&
               TPageOutline_HTMLToken(outline, TTree_Parent(tree, top)) != TOVA_HTML_TAG_HTML)
            top = TTree_Parent(tree, top);
        const int32_t top_token = top != tova_pix_nil ? TPageOutline_HTMLToken(outline, top) : -1;
        if ((top_token == TOVA_HTML_TAG_BODY || top_token == TOVA_HTML_TAG_FRAMESET) &&
            TTree_CompareOrder(tree, laid, side, item, TOVA_DOWN) == TOVA_TREE_ORDER_FIRST)
            return tova_true;
    }
    if (TPageOutline_ItemTypeID(outline, item) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return tova_false;
    const TPageDepot* depot = self->fLayout ? nullptr : THTMLPageMaker_Depot(self);
    if (THTMLPageMaker_LayoutItemOf(self, item) != tova_pix_nil && !(depot && (depot->fStyleFlag & TOVA_DEPOT_STYLES_PENDING)))
        return tova_false;
    switch (TPageOutline_HTMLToken(outline, item)) {
    case TOVA_HTML_TAG_BODY:
    case TOVA_HTML_TAG_FRAME:
    case TOVA_HTML_TAG_FRAMESET:
        tovaDebugPrintfPeer("outline tree is ready but editor tree is not ready\n");
        return tova_true;
    case TOVA_HTML_TAG_END_FORM:
    case TOVA_HTML_TAG_HEAD:
    case TOVA_HTML_TAG_HTML:
    case TOVA_HTML_TAG_META:
    case TOVA_HTML_TAG_SCRIPT:
    case TOVA_HTML_TAG_TITLE:
        return tova_false;
    default:
        if (!LayoutDueUnder(self, outline, item))
            return tova_false;
        tovaDebugPrintfPeer("outline tree is ready but editor tree is not ready\n");
        return tova_true;
    }
}

// ---- Working off ------------------------------------------------------------------------------

// The page's boxes go; the element items that document elements link stay
// for the walk to place again, and the texts' layout links are forgotten.
bool TakeDownPage(THTMLPageMaker* self)
{
    TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (editor == nullptr || outline == nullptr || TTree_Root(&editor->fTree) == tova_pix_nil)
        return true;
    TTree* tree = &outline->fTree;
    int32_t count = 0, capacity = 64;
    auto* kept = static_cast<tova_pix*>(tova_std_memory_alloc(capacity * int32_t(sizeof(tova_pix))));
    if (kept == nullptr)
        return false;
    const tova_pix tops[3] = {TPageOutline_Root(outline), outline->fUnchainRoot, outline->fDeleteRoot};
    for (const tova_pix top : tops) {
        for (tova_pix at = top; at != tova_pix_nil; at = THTMLPageMaker_NextInDocument(tree, at, top)) {
            const int32_t type = TPageOutline_ItemTypeID(outline, at);
            if (type == TOVA_OUTLINE_TYPEID_TEXT || type == TOVA_OUTLINE_TYPEID_CDATASECTION) {
                THTMLPageMaker_SetElementWord(self, at, 0, 0);
                continue;
            }
            const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, at);
            if (layout == tova_pix_nil)
                continue;
            if (count == capacity) {
                auto* grown = static_cast<tova_pix*>(tova_std_memory_alloc(2 * capacity * int32_t(sizeof(tova_pix))));
                if (grown == nullptr) {
                    tova_std_memory_free(kept);
                    return false;
                }
                memcpy(grown, kept, size_t(count) * sizeof(tova_pix));
                tova_std_memory_free(kept);
                kept = grown;
                capacity *= 2;
            }
            kept[count++] = layout;
            TPageEditor_KeepElementItem(editor, layout);
        }
    }
    TPageEditor_TakeDownLayout(editor, kept, count);
    tova_std_memory_free(kept);
    self->fInsertion = THTMLInsertion{tova_pix_nil, tova_pix_nil, tova_pix_nil};
    return true;
}

bool InDocument(THTMLPageMaker* self, tova_pix item)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    return item != tova_pix_nil && TPageOutline_IsAncestorOf(outline, TPageOutline_Root(outline), item);
}

// A replace-element item as the parent, reference item and old range it stands for.
void ToReplace(THTMLPageMaker* self, THTMLMutateItem* item)
{
    const tova_pix target = item->fParentPix;
    TTree* tree = Doc(self);
    AdjacentPlace(self, target, item->fPosition, &item->fParentPix, &item->fBeforeThisPix);
    if (item->fPosition == TOVA_NETDOC_RANGE_ITEM) {
        item->fOldStartPix = item->fOldEndPix = target;
    } else if (item->fPosition == TOVA_NETDOC_RANGE_CHILDREN) {
        item->fOldStartPix = TTree_FirstChild(tree, target);
        item->fOldEndPix = TTree_LastChild(tree, target);
        // A form's end marker is no part of its content: it stays, and the
        // new content goes before it (else the form would run on over what
        // follows it in the page).
        const tova_pix marker = item->fOldEndPix;
        if (marker != tova_pix_nil &&
            TPageOutline_HTMLToken(THTMLPageMaker_Outline(self), marker) == TOVA_HTML_TAG_END_FORM) {
            item->fBeforeThisPix = marker;
            item->fOldEndPix = marker == item->fOldStartPix ? tova_pix_nil : TTree_Prev(tree, marker);
            if (item->fOldEndPix == tova_pix_nil)
                item->fOldStartPix = tova_pix_nil;
        }
    }
    item->fType = TOVA_HTMLMUTATE_REPLACE;
}

struct Position {
    tova_pix fItem;
    int32_t fSide;
};

// The layout items of a range that leaves the document forget what the
// layout tree kept of them beside the tree and their transient states.
void ResetLeaving(THTMLPageMaker* self, tova_pix first, tova_pix last)
{
    TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self);
    if (editor == nullptr || first == tova_pix_nil || !InDocument(self, first))
        return;
    TTree* tree = Doc(self);
    for (tova_pix sibling = first; sibling != tova_pix_nil; sibling = TTree_Next(tree, sibling)) {
        for (tova_pix at = sibling; at != tova_pix_nil; at = THTMLPageMaker_NextInDocument(tree, at, sibling))
            if (const tova_pix layout = THTMLPageMaker_EditorItem(self, at))
                TPageEditor_ResetDetachedSubtree(editor, layout);
        if (sibling == last)
            break;
    }
}

// The change made to the document tree; the place from which the walks see
// it goes out. The result is the network document's.
int32_t Apply(THTMLPageMaker* self, THTMLMutateItem* item, Position* out_at)
{
    TNetDoc* doc = THTMLPageMaker_NetDoc(self);
    TTree* tree = Doc(self);
    if (item->fType == TOVA_HTMLMUTATE_REPLACE_ELEMENT)
        ToReplace(self, item);
    // Where the old range stood: what follows it, else the end of its parent.
    Position after_old{tova_pix_nil, TOVA_DOWN};
    if (item->fOldEndPix != tova_pix_nil) {
        tova_pix next = TTree_Next(tree, item->fOldEndPix);
        while (next != tova_pix_nil && next == item->fChildStartPix)
            next = TTree_Next(tree, item->fChildEndPix);
        after_old = next != tova_pix_nil ? Position{next, TOVA_DOWN}
                                         : Position{TTree_Parent(tree, item->fOldEndPix), TOVA_UP};
    }
    int32_t result = TOVA_E_OK;
    switch (item->fType) {
    case TOVA_HTMLMUTATE_INSERT:
        result = TNetDoc_MoveNodes(doc, item->fParentPix, item->fBeforeThisPix, item->fChildStartPix,
                                   item->fChildEndPix);
        break;
    case TOVA_HTMLMUTATE_REPLACE:
        ResetLeaving(self, item->fOldStartPix, item->fOldEndPix);
        if (item->fBeforeThisPix == item->fOldStartPix && item->fOldEndPix != tova_pix_nil)
            item->fBeforeThisPix = TTree_Next(tree, item->fOldEndPix);
        // A new run that follows the old one at once is already in its place:
        // it stays before what follows it, not before itself.
        if (item->fBeforeThisPix != tova_pix_nil && item->fBeforeThisPix == item->fChildStartPix)
            item->fBeforeThisPix = TTree_Next(tree, item->fChildEndPix);
        result = TNetDoc_ReplaceRange(doc, item->fParentPix, item->fBeforeThisPix, item->fChildStartPix,
                                      item->fChildEndPix, item->fOldStartPix, item->fOldEndPix);
        break;
    case TOVA_HTMLMUTATE_REMOVE:
        ResetLeaving(self, item->fOldStartPix, item->fOldEndPix);
        result = TNetDoc_DetachNodes(doc, item->fOldStartPix, item->fOldEndPix);
        break;
    default:
        break;
    }
    // The fragment's temporary root is left empty.
    if (result == TOVA_E_OK && item->fPartialRootPix != tova_pix_nil) {
        TOVA_ASSERT_MSG(TTree_FirstChild(tree, item->fPartialRootPix) == tova_pix_nil, "a fragment's root keeps nodes");
        TPageOutline_DeleteItem(THTMLPageMaker_Outline(self), item->fPartialRootPix);
        item->fPartialRootPix = tova_pix_nil;
    }
    *out_at = item->fChildStartPix != tova_pix_nil ? Position{item->fChildStartPix, TOVA_DOWN} : after_old;
    // A fragment that parsed into nothing adds nothing and takes nothing
    // away, but the page came down for it all the same: the walks go back
    // to where it would have stood.
    if (out_at->fItem == tova_pix_nil && item->fParentPix != tova_pix_nil)
        *out_at = Position{item->fParentPix, TOVA_UP};
    return result;
}

bool Earlier(TTree* tree, const Position& a, const Position& b)
{
    if (b.fItem == tova_pix_nil)
        return true;
    return TTree_CompareOrder(tree, a.fItem, a.fSide, b.fItem, b.fSide) == TOVA_TREE_ORDER_FIRST;
}

// The walks go back to what the changes touched; the layout walk to the
// start of the body, whose boxes were all taken down.
void Rewind(THTMLPageMaker* self, const Position& at)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    THTMLPageMakerState* state = &self->fPrimaryState;
    if (at.fItem != tova_pix_nil && TPageOutline_IsAncestorOf(outline, TPageOutline_Root(outline), at.fItem))
        THTMLPageMaker_RewindState(self, state, at.fItem, at.fSide);
    const tova_pix body = TPageOutline_BodyElement(outline);
    tova_pix laid = tova_pix_nil;
    int32_t side = TOVA_DOWN;
    TTreeTraverse_LastVisited(&state->fLayoutWalk, &laid, &side);
    if (body == tova_pix_nil || laid == tova_pix_nil ||
        TTree_CompareOrder(&outline->fTree, laid, side, body, TOVA_DOWN) == TOVA_TREE_ORDER_FIRST)
        return;
    // Only the layout walk goes back so far: the others stay where the change put them.
    const THTMLFrontier scan = state->fScanFrontier, style = state->fStyleFrontier;
    const TTreeTraverse scan_walk = state->fScanWalk, style_walk = state->fStyleWalk;
    const uint32_t kept = state->fStateFlag & uint32_t(~0xf80u);
    THTMLPageMaker_RewindState(self, state, body, TOVA_DOWN);
    state->fScanFrontier = scan;
    state->fStyleFrontier = style;
    state->fScanWalk = scan_walk;
    state->fStyleWalk = style_walk;
    state->fStateFlag = (state->fStateFlag & 0xf80u) | kept;
    state->fStateFlag &= ~uint32_t(TOVA_HTMLSTATE_DONE);
}

bool HeadPlace(THTMLPageMaker* self, tova_pix place);
void RetitlePage(THTMLPageMaker* self);

// A text whose characters changed is wrapped again where it stands.
int32_t TextReplaced(TPageMaker* base, tova_pix item, int32_t offset, int32_t length, int32_t shift, int32_t)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self);
    if (!THTMLPageMaker_Recover(self))
        return TOVA_E_NOMEM;
    if (editor == nullptr)
        return TOVA_E_OK;
    const tova_pix node = tova_pix(THTMLPageMaker_ElementWord(self, item, 0));
    const bool boxless = node == tova_pix_nil || TPageEditor_ItemTypeID(editor, node) != TOVA_EDITOR_TYPEID_TEXTNODE;
    const tova_pix text = boxless ? tova_pix_nil : TPageEditor_Read(editor, node, &TEditorTextNode::fBox);
    const tova_pix paragraph = text ? TTree_Parent(&editor->fTree, text) : tova_pix_nil;
    if (paragraph == tova_pix_nil || TPageEditor_ItemTypeID(editor, paragraph) != TOVA_EDITOR_TYPEID_PARAGRAPH) {
        // A text laid out otherwise (in a control, a marquee's bounds) is made
        // again with the page; so is a text area's text, which has no box of
        // its own but is what the control shows. An option's text has none
        // either: its select shows it and is measured by it.
        const tova_pix parent = TTree_Parent(Doc(self), item);
        const bool shown = boxless && parent != tova_pix_nil && InDocument(self, parent);
        const int32_t token = shown ? TPageOutline_HTMLToken(THTMLPageMaker_Outline(self), parent) : 0;
        if (boxless && token != TOVA_HTML_TAG_TEXTAREA) {
            if (!shown)
                return TOVA_E_OK;
            // What a title or a style sheet holds shows as the page's name
            // and its styles, not as boxes; an option's text as its select.
            if (token == TOVA_HTML_TAG_TITLE && HeadPlace(self, parent))
                RetitlePage(self);
            THTMLPageMaker_SheetTextChanging(self, parent);
            return THTMLPageMaker_SyncSelectAround(self, parent) ? TOVA_E_OK : TOVA_E_NOMEM;
        }
        // The text area's control takes its text at once: the script that
        // edited it may read its value next, before the re-make comes round.
        if (token == TOVA_HTML_TAG_TEXTAREA && !THTMLPageMaker_CloseTextarea(self, parent))
            return TOVA_E_NOMEM;
        const int32_t queued = THTMLPageMaker_RequestRestyle(base, parent, 0);
        return queued == TOVA_E_OK ? THTMLPageMaker_WorkOffChanges(self) : queued;
    }
    // The text's fragments follow its characters to their new place; the
    // paragraph is wrapped again from the line before the one the text begins
    // on (a narrower text may pull its first word up), or whole (one fragment
    // then spans the text) where its lines cannot be kept.
    TPageEditor_SetTextRange(editor, text, offset, length, shift, nullptr);
    // A text that begins with another item than its fragment has a background reopened there: no line kept.
    const tova_pix first = TTree_FirstChild(&editor->fTree, text);
    int32_t line_y = 0;
    if (!TPageEditor_RewrapFromLine(editor, paragraph, first, tova_true, &line_y)) {
        TPageEditor_UnwrapParagraph(editor, paragraph);
        line_y = 0;
    }
    int32_t x = 0, y = 0;
    (void)TPageEditor_ItemPosition(editor, paragraph, &x, &y);
    TPageEditor_MarkDirty(editor, paragraph, y + line_y);
    ++self->fChangePaths[TOVA_STYLE_CHANGE_REFORMAT];
    return TOVA_E_OK;
}

}  // namespace

// ---- Queue --------------------------------------------------------------------------------------

tova_bool THTMLMutateManager_Initialize(THTMLMutationManager* manager)
{
    // The queue's tree is made with its first item: most pages never change.
    if (manager->fUp)
        THTMLMutateManager_Finalize(manager);
    return tova_true;
}

void THTMLMutateManager_Finalize(THTMLMutationManager* manager)
{
    if (manager->fUp)
        TTree_Finalize(&manager->fQueue);
    manager->fUp = tova_false;
}

tova_bool THTMLMutateManager_IsEmpty(THTMLMutationManager* manager)
{
    return !manager->fUp || TTree_FirstChild(&manager->fQueue, TTree_Root(&manager->fQueue)) == tova_pix_nil
               ? tova_true
               : tova_false;
}

void THTMLMutateManager_Dump(THTMLPageMaker* self)
{
    static const char* const kTypes[] = {"insert", "replace", "replace element", "remove", "style"};
    tovaDebugPrintfPeer("---- MutateManager ----\n");
    if (!self->fMutations.fUp)
        return;
    TTree* queue = Queue(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    for (tova_pix at = TTree_FirstChild(queue, QueueRoot(self)); at != tova_pix_nil; at = TTree_Next(queue, at)) {
        const THTMLMutateItem item = ReadItem(self, at);
        tovaDebugPrintfPeer("%s: ", item.fType >= 0 && item.fType <= 4 ? kTypes[item.fType] : "???");
        const struct {
            const char* fLabel;
            tova_pix fPix;
        } fields[] = {{"Parent ", item.fParentPix},           {"BeforeThis ", item.fBeforeThisPix},
                      {"PartialRoot ", item.fPartialRootPix},   {"ChildStart ", item.fChildStartPix},
                      {"ChildEnd ", item.fChildEndPix},         {"OldStart ", item.fOldStartPix},
                      {"OldEnd ", item.fOldEndPix},             {"OriginalRoot ", item.fOriginalRootPix},
                      {"TargetRoot ", item.fTargetRootPix}};
        for (const auto& field : fields) {
            if (field.fPix == tova_pix_nil)
                continue;
            tovaDebugPrintfPeer("%s", field.fLabel);
            const unsigned pix = unsigned(field.fPix);
            switch (outline ? TPageOutline_ItemTypeID(outline, field.fPix) : -1) {
            case TOVA_OUTLINE_TYPEID_ROOT: tovaDebugPrintfPeer("[Root %x] ", pix); break;
            case TOVA_OUTLINE_TYPEID_TEXT: tovaDebugPrintfPeer("[Text %x] ", pix); break;
            case TOVA_OUTLINE_TYPEID_COMMENT: tovaDebugPrintfPeer("[Comment %x] ", pix); break;
            case TOVA_OUTLINE_TYPEID_CDATASECTION: tovaDebugPrintfPeer("[CDATASection %x]", pix); break;
            case TOVA_OUTLINE_TYPEID_PI: tovaDebugPrintfPeer("[PI %x] ", pix); break;
            case TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT:
            case TOVA_OUTLINE_TYPEID_ELEMENT: {
                const char* name = nullptr;
                int32_t length = 0;
                if (HTMLElement_TokenName(TPageOutline_HTMLToken(outline, field.fPix), &name, &length))
                    tovaDebugPrintfPeer("[HTMLElement %x %.*s] ", pix, int(length), name);
                else
                    tovaDebugPrintfPeer("[Element %x] ", pix);
                break;
            }
            default: tovaDebugPrintfPeer("[Node %x] ", pix); break;
            }
        }
        tovaDebugPrintfPeer("requester = %x\n", unsigned(item.fRequester));
    }
}

namespace {

// Item flags: options left the select that holds the new range, or the one that held the old range.
constexpr uint32_t kOptionsLeftNewPlace = 0x2;
constexpr uint32_t kOptionsLeftOldPlace = 0x4;

// Whether a sibling range holds only what the head keeps outside the
// layout: titles, metas, bases, style sheets and scripts, with their texts
// and comments (a sheet follows its element in and out of the page, which
// is restyled with it; the walk passes a script in the head by).
bool HeadData(THTMLPageMaker* self, tova_pix first, tova_pix last)
{
    TTree* tree = Doc(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    for (tova_pix sibling = first; sibling != tova_pix_nil; sibling = TTree_Next(tree, sibling)) {
        for (tova_pix at = sibling; at != tova_pix_nil; at = THTMLPageMaker_NextInDocument(tree, at, sibling)) {
            switch (TPageOutline_ItemTypeID(outline, at)) {
            case TOVA_OUTLINE_TYPEID_TEXT: case TOVA_OUTLINE_TYPEID_CDATASECTION: case TOVA_OUTLINE_TYPEID_COMMENT:
                continue;
            case TOVA_OUTLINE_TYPEID_ELEMENT: {
                const int32_t token = TPageOutline_HTMLToken(outline, at);
                if (token == TOVA_HTML_TAG_TITLE || token == TOVA_HTML_TAG_META || token == TOVA_HTML_TAG_BASE ||
                    token == TOVA_HTML_TAG_LINK || token == TOVA_HTML_TAG_STYLE || token == TOVA_HTML_TAG_SCRIPT)
                    continue;
                return false;
            }
            default: return false;
            }
        }
        if (sibling == last)
            break;
    }
    return true;
}

// The head, or a title in it: places that have no boxes.
bool HeadPlace(THTMLPageMaker* self, tova_pix place)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (place == tova_pix_nil || TPageOutline_ItemTypeID(outline, place) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return false;
    const int32_t token = TPageOutline_HTMLToken(outline, place);
    const tova_pix parent = TTree_Parent(Doc(self), place);
    return token == TOVA_HTML_TAG_HEAD || (token == TOVA_HTML_TAG_TITLE && parent != tova_pix_nil &&
                                           TPageOutline_HTMLToken(outline, parent) == TOVA_HTML_TAG_HEAD);
}

// Whether a sibling range stands in the head and has no boxes to take down.
bool HeadDataInHead(THTMLPageMaker* self, tova_pix first, tova_pix last)
{
    return InDocument(self, first) && HeadPlace(self, TTree_Parent(Doc(self), first)) && HeadData(self, first, last);
}

// A change that stays inside the head once its walk has passed it: no box
// comes or goes, and what the walk read of the head is read again after it.
bool ChangesTheHeadOnly(THTMLPageMaker* self, const THTMLMutateItem& item)
{
    const THTMLPageMakerState* state = &self->fPrimaryState;
    if (item.fType == TOVA_HTMLMUTATE_STYLE || self->fCurrentState != state ||
        !(state->fStateFlag & (TOVA_HTMLSTATE_IN_BODY | TOVA_HTMLSTATE_DONE)))
        return false;
    // Where the items stand is read before whether they are in the document:
    // that walks to the top, and nearly every change is made outside the head.
    if (!HeadPlace(self, item.fParentPix) || !InDocument(self, item.fParentPix))
        return false;
    if (item.fChildStartPix != tova_pix_nil && !HeadPlace(self, TTree_Parent(Doc(self), item.fChildStartPix)) &&
        InDocument(self, item.fChildStartPix))
        return false;
    return (item.fChildStartPix == tova_pix_nil || HeadData(self, item.fChildStartPix, item.fChildEndPix)) &&
           (item.fOldStartPix == tova_pix_nil || HeadData(self, item.fOldStartPix, item.fOldEndPix));
}

// The page's title is the text of the head's first title.
void RetitlePage(THTMLPageMaker* self)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    auto* pane = static_cast<TBrowserPane*>(self->fBase.fPane);
    const tova_pix head = TPageOutline_HeadElement(outline);
    if (pane == nullptr || head == tova_pix_nil)
        return;
    tova_pix title = TTree_FirstChild(Doc(self), head);
    while (title != tova_pix_nil && !(TPageOutline_ItemTypeID(outline, title) == TOVA_OUTLINE_TYPEID_ELEMENT &&
                                      TPageOutline_HTMLToken(outline, title) == TOVA_HTML_TAG_TITLE))
        title = TTree_Next(Doc(self), title);
    TString text = tova_vhandle_nil;
    if (title != tova_pix_nil)
        (void)TPageOutline_GetText(outline, title, &text, TOVA_OUTLINE_TEXT_TRIM | TOVA_OUTLINE_TEXT_COLLAPSE);
    const int32_t charset = outline->fArchCharSet > 0 ? outline->fArchCharSet : outline->fCharSet;
    if (text) {
        TBrowserPane_SetTitle(pane, static_cast<const char*>(tova_std_vhandle_lock(text)), TString_Length(text), charset);
        tova_std_vhandle_unlock(text);
        tova_std_vhandle_free(text);
    } else {
        TBrowserPane_SetTitle(pane, title != tova_pix_nil ? "" : nullptr, 0, charset);
    }
}

// Whether the layout walk of a page still being made has yet to reach the range.
bool AheadOfLayout(THTMLPageMaker* self, tova_pix first)
{
    return THTMLPageMaker_LayoutOrder(self, first, TOVA_DOWN) == TOVA_HTMLLAYOUT_AHEAD;
}

// Whether a sibling range in the document can lose its boxes in place: it has
// none yet, or they are all taken apart one by one.
bool RangeComesDown(THTMLPageMaker* self, tova_pix first, tova_pix last)
{
    if (HeadDataInHead(self, first, last))
        return true;
    return AheadOfLayout(self, first) ? THTMLPageMaker_RangeOfOwnBoxes(self, first, last)
                                      : THTMLPageMaker_CanUnformat(self, first, last);
}

// Whether the change can be made where it stands: the ranges it takes down
// and the place it makes again hold only boxes the layout tree takes apart
// one by one, and each lies wholly behind the layout walk (a partial re-make
// makes the place again) or ahead of it (the walk makes it as it comes), as
// it always does once the page is made.
bool InPlace(THTMLPageMaker* self, const THTMLMutateItem& item)
{
    if (THTMLPageMaker_Editor(self) == nullptr || self->fLayout)
        return false;
    if (ChangesTheHeadOnly(self, item))
        return true;
    TTree* tree = Doc(self);
    if (item.fChildStartPix != tova_pix_nil) {
        if (InDocument(self, item.fChildStartPix) ? !RangeComesDown(self, item.fChildStartPix, item.fChildEndPix)
                                                  : !THTMLPageMaker_RangeOfOwnBoxes(self, item.fChildStartPix, item.fChildEndPix))
            return false;
    }
    if (item.fOldStartPix != tova_pix_nil && InDocument(self, item.fOldStartPix) &&
        !RangeComesDown(self, item.fOldStartPix, item.fOldEndPix))
        return false;
    if (item.fType == TOVA_HTMLMUTATE_STYLE)
        return AheadOfLayout(self, item.fChildStartPix) ||
               THTMLPageMaker_CanFormatPartially(self, TTree_Parent(tree, item.fChildStartPix), item.fChildStartPix);
    if (item.fType == TOVA_HTMLMUTATE_REMOVE)
        return true;
    // Into the head goes only what makes no boxes there.
    if (HeadPlace(self, item.fParentPix))
        return InDocument(self, item.fParentPix) && HeadData(self, item.fChildStartPix, item.fChildEndPix);
    const tova_pix before = item.fBeforeThisPix == item.fChildStartPix ? tova_pix_nil : item.fBeforeThisPix;
    return THTMLPageMaker_LaidOutOnTheWay(self, item.fParentPix, before) ||
           THTMLPageMaker_CanFormatPartially(self, item.fParentPix, before);
}

// Whether a sibling range holds an element of one of the kinds.
bool Holds(THTMLPageMaker* self, tova_pix first, tova_pix last, std::initializer_list<int32_t> tokens)
{
    TTree* tree = Doc(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    for (tova_pix sibling = first; sibling != tova_pix_nil; sibling = TTree_Next(tree, sibling)) {
        for (tova_pix at = sibling; at != tova_pix_nil; at = THTMLPageMaker_NextInDocument(tree, at, sibling)) {
            const int32_t token = TPageOutline_ItemTypeID(outline, at) == TOVA_OUTLINE_TYPEID_ELEMENT
                                      ? TPageOutline_HTMLToken(outline, at)
                                      : -1;
            for (const int32_t wanted : tokens)
                if (token == wanted)
                    return true;
        }
        if (sibling == last)
            break;
    }
    return false;
}

// Whether the change brings, takes or changes a title: the page's name follows.
bool Titled(THTMLPageMaker* self, const THTMLMutateItem& item)
{
    return TPageOutline_HTMLToken(THTMLPageMaker_Outline(self), item.fParentPix) == TOVA_HTML_TAG_TITLE ||
           Holds(self, item.fChildStartPix, item.fChildEndPix, {TOVA_HTML_TAG_TITLE}) ||
           Holds(self, item.fOldStartPix, item.fOldEndPix, {TOVA_HTML_TAG_TITLE});
}

// What a change brought into the head is acted on as the walk acts on it:
// its metas are read, its scripts run, and a title that changed renames the page.
int32_t ActOnHeadData(THTMLPageMaker* self, const THTMLMutateItem* item, bool titled)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    TTree* tree = Doc(self);
    for (tova_pix sibling = InDocument(self, item->fChildStartPix) ? item->fChildStartPix : tova_pix_nil;
         sibling != tova_pix_nil; sibling = TTree_Next(tree, sibling)) {
        const int32_t token = TPageOutline_ItemTypeID(outline, sibling) == TOVA_OUTLINE_TYPEID_ELEMENT
                                  ? TPageOutline_HTMLToken(outline, sibling)
                                  : -1;
        if (token == TOVA_HTML_TAG_META &&
            (!TPageMaker_HandleRobotsMeta(&self->fBase, sibling) || !TPageMaker_HandleHTTPEquiv(&self->fBase, sibling)))
            return TOVA_E_NOMEM;
        if (token == TOVA_HTML_TAG_SCRIPT && THTMLPageMaker_ScanScript(self, sibling) == TOVA_E_NOMEM)
            return TOVA_E_NOMEM;
        if (sibling == item->fChildEndPix)
            break;
    }
    if (titled)
        RetitlePage(self);
    return TOVA_E_OK;
}

// A change inside the head.
int32_t WorkOffInHead(THTMLPageMaker* self, THTMLMutateItem* item)
{
    const bool titled = Titled(self, *item);
    Position at{tova_pix_nil, TOVA_DOWN};
    const int32_t applied = Apply(self, item, &at);
    return applied != TOVA_E_OK ? applied : ActOnHeadData(self, item, titled);
}

bool WalkStandsIn(THTMLPageMaker* self, tova_pix first, tova_pix last);

// A walk of the page still being made that stands in a range about to leave
// its place (a script that takes its own element out while it runs) would
// find no way on from there: the walks go back to just before the range, or
// to before its parent when the whole page is made again.
void StepWalksOutOfLeavingRanges(THTMLPageMaker* self, const THTMLMutateItem& item, bool to_parent)
{
    const tova_pix ranges[2][2] = {{item.fOldStartPix, item.fOldEndPix}, {item.fChildStartPix, item.fChildEndPix}};
    for (const auto& range : ranges)
        if (InDocument(self, range[0]) && WalkStandsIn(self, range[0], range[1]))
            THTMLPageMaker_RewindState(self, &self->fPrimaryState,
                                       to_parent ? TTree_Parent(Doc(self), range[0]) : range[0], TOVA_DOWN);
}

// Begins taking down a range that has boxes (one in the document), with the parent it leaves.
void BeginUnformat(THTMLPageMaker* self, tova_pix start, tova_pix end, tova_pix* out_parent)
{
    if (start == tova_pix_nil || !InDocument(self, start))
        return;
    *out_parent = TTree_Parent(Doc(self), start);
    if (AheadOfLayout(self, start) || HeadDataInHead(self, start, end))
        return;
    (void)THTMLPageMaker_BeginUnformat(self, &self->fPrimaryState, *out_parent, start, end);
}

// One change made where it stands, by stages that survive the progress
// steps a large range takes to come down: the range it moves loses its
// boxes (stages 1 and 2), then the range it removes (3), then the change is
// made and what it brings is made by a partial re-make, which the progress
// step runs next (4). TOVA_E_WOULDBLOCK while the slice ran out taking
// boxes down, else 0 or what applying the change gave.
int32_t WorkOffInPlace(THTMLPageMaker* self, THTMLMutateItem* item, bool* out_partial)
{
    THTMLPageMakerState* state = &self->fPrimaryState;
    const int32_t slice = self->fTimeSlice ? *self->fTimeSlice : -1;
    // Whether the last unformat took options out of a select that stays.
    auto options_out = [&] { return (state->fStateFlag & TOVA_HTMLSTATE_OPTIONS_OUT) != 0; };
    *out_partial = false;
    if (item->fStage == 0 && ChangesTheHeadOnly(self, *item))
        return WorkOffInHead(self, item);
    if (item->fStage <= 1) {
        // Nodes moved, or the element of a restyle, leave their old place.
        BeginUnformat(self, item->fChildStartPix, item->fChildEndPix, &item->fOriginalRootPix);
        item->fStage = 2;
    }
    if (item->fStage == 2) {
        if (THTMLPageMaker_UnformatStep(self, state, slice) == TOVA_E_WOULDBLOCK)
            return TOVA_E_WOULDBLOCK;
        if (options_out())
            item->fFlags |= kOptionsLeftNewPlace;
        BeginUnformat(self, item->fOldStartPix, item->fOldEndPix, &item->fTargetRootPix);
        item->fStage = 3;
    }
    if (item->fStage == 3) {
        if (THTMLPageMaker_UnformatStep(self, state, slice) == TOVA_E_WOULDBLOCK)
            return TOVA_E_WOULDBLOCK;
        if (options_out())
            item->fFlags |= kOptionsLeftOldPlace;
        item->fStage = 4;
    }
    // Which form a control belongs to is read back in the document to the
    // nearest form or end mark: the controls after them may change forms.
    const std::initializer_list<int32_t> form_kinds = {TOVA_HTML_TAG_FORM, TOVA_HTML_TAG_END_FORM};
    const bool forms = Holds(self, item->fChildStartPix, item->fChildEndPix, form_kinds) ||
                       Holds(self, item->fOldStartPix, item->fOldEndPix, form_kinds);
    // A map gives its areas from what it holds; pictures find maps by name.
    const std::initializer_list<int32_t> map_kinds = {TOVA_HTML_TAG_MAP, TOVA_HTML_TAG_AREA, TOVA_HTML_TAG_A};
    const bool maps = Holds(self, item->fChildStartPix, item->fChildEndPix, map_kinds) ||
                      Holds(self, item->fOldStartPix, item->fOldEndPix, map_kinds);
    if (maps && InDocument(self, item->fOldStartPix))
        THTMLPageMaker_ForgetMapsIn(self, item->fOldStartPix, item->fOldEndPix);
    const bool titled = Titled(self, *item);
    // Whatever of the ranges was laid out came down in the stages before.
    StepWalksOutOfLeavingRanges(self, *item, false);
    const bool removal = item->fType == TOVA_HTMLMUTATE_REMOVE && item->fOldStartPix != tova_pix_nil;
    const tova_pix before_removed = removal ? TTree_Prev(Doc(self), item->fOldStartPix) : tova_pix_nil;
    Position at{tova_pix_nil, TOVA_DOWN};
    const int32_t applied = Apply(self, item, &at);
    // A removal lays out anew the floats and cells of the node after the gap
    // (before it when none follows), not of every later sibling: those lose
    // nothing, and walking them for each child a script removed made
    // emptying a long block quadratic.
    tova_pix beside_removed = tova_pix_nil;
    if (removal && applied == TOVA_E_OK) {
        beside_removed = at.fSide == TOVA_DOWN ? at.fItem : before_removed;
        if (beside_removed != tova_pix_nil && (!InDocument(self, beside_removed) ||
                                               TTree_Parent(Doc(self), beside_removed) != item->fTargetRootPix))
            beside_removed = tova_pix_nil;
    }
    if (applied == TOVA_E_OK && HeadPlace(self, item->fParentPix) && InDocument(self, item->fParentPix)) {
        // What went into the head has no boxes to make; the place it left is put right.
        const int32_t acted = ActOnHeadData(self, item, titled);
        if (acted != TOVA_E_OK)
            return acted;
        if (item->fOriginalRootPix != tova_pix_nil && InDocument(self, item->fOriginalRootPix)) {
            if (!THTMLPageMaker_RefreshAround(self, item->fOriginalRootPix,
                                              (item->fFlags & kOptionsLeftNewPlace) ? tova_true : tova_false,
                                              tova_pix_nil))
                return TOVA_E_NOMEM;
            THTMLPageMaker_RenumberLists(self, item->fOriginalRootPix, tova_false);
        }
        return THTMLPageMaker_FinishChangeInPlace(self) ? applied : TOVA_E_NOMEM;
    }
    // A title that left the head takes the page's name with it.
    if (applied == TOVA_E_OK && titled &&
        ((item->fOriginalRootPix != tova_pix_nil && HeadPlace(self, item->fOriginalRootPix)) ||
         (item->fTargetRootPix != tova_pix_nil && HeadPlace(self, item->fTargetRootPix))))
        RetitlePage(self);
    if (forms && InDocument(self, item->fParentPix))
        self->fRejoinFormsFrom = item->fParentPix;
    if (maps)
        self->fRebindMaps = tova_true;
    if (TPageEditor* editor = THTMLPageMaker_Editor(self); editor && editor->fPageLayout)
        editor->fPageLayout->fFlags &= ~uint32_t(TOVA_LAYOUT_VIEW_CURRENT | TOVA_LAYOUT_TIMERS_BOUND);
    const bool has_new = applied == TOVA_E_OK && item->fChildStartPix != tova_pix_nil && InDocument(self, item->fChildStartPix);
    // What the layout walk has yet to reach it makes as it comes; the walks
    // before it read the change again.
    const bool on_the_way = applied == TOVA_E_OK && at.fItem != tova_pix_nil && InDocument(self, at.fItem) &&
                            THTMLPageMaker_LayoutOrder(self, at.fItem, at.fSide) == TOVA_HTMLLAYOUT_AHEAD;
    if (on_the_way)
        THTMLPageMaker_RewindState(self, state, at.fItem, at.fSide);
    // The place the new nodes came from is put right when their range is made again.
    if (has_new && !on_the_way)
        *out_partial = THTMLPageMaker_BeginPartialFormat(self, item->fChildStartPix, item->fChildEndPix,
                                                         item->fOriginalRootPix,
                                                         (item->fFlags & kOptionsLeftNewPlace) ? tova_true : tova_false,
                                                         &item->fOrigin) != 0;
    const struct {
        tova_pix fParent;
        uint32_t fOptions;
        tova_pix fBeside;
    } refreshed[] = {
        {has_new && !*out_partial ? item->fOriginalRootPix : tova_pix_nil, kOptionsLeftNewPlace, tova_pix_nil},
        {has_new ? tova_pix_nil : item->fTargetRootPix, kOptionsLeftOldPlace, beside_removed}};
    for (const auto& r : refreshed)
        if (r.fParent != tova_pix_nil && InDocument(self, r.fParent)) {
            if (!THTMLPageMaker_RefreshAround(self, r.fParent, (item->fFlags & r.fOptions) ? tova_true : tova_false,
                                             r.fBeside, r.fBeside != tova_pix_nil ? tova_true : tova_false))
                return TOVA_E_NOMEM;
            THTMLPageMaker_RenumberLists(self, r.fParent, tova_false);
        }
    // A range being made has its forms and maps made first.
    if (!*out_partial && !THTMLPageMaker_FinishChangeInPlace(self))
        return TOVA_E_NOMEM;
    return applied;
}

// Whether one of the walks of the whole page stands on an item of the sibling range or in it.
bool WalkStandsIn(THTMLPageMaker* self, tova_pix first, tova_pix last)
{
    const THTMLPageMakerState* state = &self->fPrimaryState;
    for (const TTreeTraverse* walk : {&state->fScanWalk, &state->fStyleWalk, &state->fLayoutWalk}) {
        tova_pix at = tova_pix_nil;
        int32_t side = TOVA_DOWN;
        TTreeTraverse_LastVisited(walk, &at, &side);
        if (at != tova_pix_nil && InSiblingRange(Doc(self), first, last, at))
            return true;
    }
    return false;
}

}  // namespace

int32_t THTMLMutateManager_Step(THTMLPageMaker* self)
{
    if (THTMLMutateManager_IsEmpty(&self->fMutations))
        return TOVA_E_OK;
    TTree* queue = Queue(self);
    TTree* tree = Doc(self);
    Position earliest{tova_pix_nil, TOVA_DOWN};
    uint32_t flags = 0;
    // A change worked off before the range of the last one was made again:
    // that range and this change are made with the whole page.
    if (self->fCurrentState == &self->fPartialState) {
        const tova_pix start = self->fPartialState.fPartialStartPix;
        THTMLPageMaker_AbortPartialFormat(self);
        if (!TakeDownPage(self))
            return TOVA_E_NOMEM;
        if (start != tova_pix_nil && InDocument(self, start))
            earliest = Position{start, TOVA_DOWN};
    }
    while (const tova_pix first = TTree_FirstChild(queue, QueueRoot(self))) {
        THTMLMutateItem item = ReadItem(self, first);
        if (item.fType == TOVA_HTMLMUTATE_REPLACE_ELEMENT)
            ToReplace(self, &item);
        // Nodes put together outside the document touch no layout.
        const bool shown = InDocument(self, item.fParentPix) || InDocument(self, item.fOldStartPix) ||
                           InDocument(self, item.fChildStartPix);
        // An item whose boxes are coming down in place goes on where the last step left it.
        const bool resumed = item.fStage > 0 && item.fStage < 4;
        // Options leaving a select out of the document have no boxes to take
        // down, but leave the select's records all the same.
        if (item.fStage == 0) {
            THTMLPageMaker_TakeOutDetachedOptions(self, item.fOldStartPix, item.fOldEndPix);
            THTMLPageMaker_TakeOutDetachedOptions(self, item.fChildStartPix, item.fChildEndPix);
        }
        if (resumed || (shown && earliest.fItem == tova_pix_nil && InPlace(self, item))) {
            bool partial = false;
            const int32_t applied = WorkOffInPlace(self, &item, &partial);
            if (applied == TOVA_E_WOULDBLOCK) {
                TTree_WriteItem(queue, first, item);
                return TOVA_E_WOULDBLOCK;
            }
            TTree_Remove(queue, first);
            flags |= item.fFlags;
            ++self->fChangePaths[TOVA_STYLE_CHANGE_REMAKE];
            ++self->fInPlaceChanges;
            if (applied == TOVA_E_NOMEM)
                return TOVA_E_NOMEM;
            // The rest waits for the partial re-make to end.
            if (partial)
                break;
            continue;
        }
        item.fStage = 4;
        TTree_WriteItem(queue, first, item);
        // The boxes go before the document changes under them: the kept
        // element items are found through the elements that link them.
        if (shown && !TakeDownPage(self))
            return TOVA_E_NOMEM;
        if (shown) {
            THTMLPageMaker_TakeOutControls(self, item.fOldStartPix, item.fOldEndPix);
            if (InDocument(self, item.fChildStartPix))
                THTMLPageMaker_TakeOutControls(self, item.fChildStartPix, item.fChildEndPix);
            // Before the parent, whose last text the parser may still add to.
            StepWalksOutOfLeavingRanges(self, item, true);
        }
        // A title that comes into the head or leaves it renames the page.
        const auto in_head = [&](tova_pix place) { return InDocument(self, place) && HeadPlace(self, place); };
        const bool retitled =
            shown && Titled(self, item) &&
            (in_head(item.fParentPix) ||
             (item.fChildStartPix != tova_pix_nil && in_head(TTree_Parent(tree, item.fChildStartPix))) ||
             (item.fOldStartPix != tova_pix_nil && in_head(TTree_Parent(tree, item.fOldStartPix))));
        Position at{tova_pix_nil, TOVA_DOWN};
        const int32_t applied = Apply(self, &item, &at);
        TTree_Remove(queue, first);
        flags |= item.fFlags;
        if (!shown)
            continue;
        ++self->fChangePaths[TOVA_STYLE_CHANGE_REMAKE];
        if (applied == TOVA_E_NOMEM)
            return TOVA_E_NOMEM;
        if (retitled && applied == TOVA_E_OK)
            RetitlePage(self);
        if (at.fItem != tova_pix_nil && Earlier(tree, at, earliest))
            earliest = at;
    }
    if (earliest.fItem != tova_pix_nil)
        Rewind(self, earliest);
    return THTMLPageMaker_ApplyMutationFlags(self, flags) ? TOVA_E_OK : TOVA_E_NOMEM;
}

tova_bool THTMLPageMaker_TakeDownLayout(THTMLPageMaker* self) { return TakeDownPage(self) ? tova_true : tova_false; }

tova_bool THTMLPageMaker_Recover(THTMLPageMaker* self)
{
    if (!Failed(self))
        return tova_true;
    // Not from inside a step of the making, whose walks may be on the stack.
    if (self->fBase.fState & TOVA_PAGEMAKER_IN_PROGRESS)
        return tova_false;
    // What was laid out of the page is cut where the memory gave out: the
    // page is laid out afresh from its document as it stands, and a change
    // that finds the memory back is made with it. Refusing every change
    // for good would stop the page's scripts at their first one.
    if (self->fCurrentState == &self->fPartialState)
        THTMLPageMaker_AbortPartialFormat(self);
    if (!TakeDownPage(self))
        return tova_false;
    self->fFlag &= ~uint32_t(TOVA_HTMLPMAKER_FAILED);
    Rewind(self, Position{tova_pix_nil, TOVA_DOWN});
    return tova_true;
}

tova_bool THTMLPageMaker_FinishChangeInPlace(THTMLPageMaker* self)
{
    const tova_pix from = self->fRejoinFormsFrom;
    self->fRejoinFormsFrom = tova_pix_nil;
    if (from != tova_pix_nil && InDocument(self, from))
        THTMLPageMaker_RejoinControlsAfter(self, from);
    const bool maps = self->fRebindMaps;
    self->fRebindMaps = tova_false;
    return !maps || THTMLPageMaker_RebindMaps(self) ? tova_true : tova_false;
}

void THTMLPageMaker_RewindToChange(THTMLPageMaker* self, tova_pix item, int32_t side) { Rewind(self, Position{item, side}); }

int32_t THTMLPageMaker_WorkOffChanges(THTMLPageMaker* self)
{
    // Inside a progress step the walks may be on the stack: the step's own
    // start works the queue off instead.
    if (self->fBase.fState & TOVA_PAGEMAKER_IN_PROGRESS)
        return TOVA_E_OK;
    const int32_t worked = THTMLMutateManager_Step(self);
    if (worked == TOVA_E_NOMEM)
        self->fFlag |= TOVA_HTMLPMAKER_FAILED;
    // Boxes still coming down are the next progress steps' work: the change itself was taken.
    return worked == TOVA_E_WOULDBLOCK ? TOVA_E_OK : worked;
}

void THTMLPageMaker_RewindState(THTMLPageMaker* self, THTMLPageMakerState* state, tova_pix item, int32_t side)
{
    TTree* tree = Doc(self);
    const tova_pix parent = TTree_Parent(tree, item);
    Position before{item, side};
    THTMLPageMaker_PositionBefore(tree, &before.fItem, &before.fSide);
    if (before.fItem == tova_pix_nil)
        return;
    const uint32_t bits = THTMLPageMaker_ContextFlags(self, side == TOVA_DOWN ? parent : item);
    auto passed = [&](const TTreeTraverse& walk) { return THTMLPageMaker_WalkPassed(tree, &walk, item, side); };
    auto restart = [&](TTreeTraverse* walk) {
        TTreeTraverse_Initialize(walk, before.fItem, before.fSide);
        tova_pix visited = tova_pix_nil;
        int32_t dir = TOVA_DOWN;
        (void)TTreeTraverse_Next(walk, tree, &visited, &dir);
    };
    auto frontier_back = [&](THTMLFrontier* frontier) {
        if (frontier->fItem == tova_pix_nil)
            return;
        const int32_t order = TTree_CompareOrder(tree, item, side, frontier->fItem, frontier->fDirection);
        if (order == TOVA_TREE_ORDER_FIRST || order == TOVA_TREE_ORDER_SAME)
            *frontier = THTMLFrontier{before.fItem, before.fSide};
    };
    if (!passed(state->fScanWalk))
        return;
    tovaDebugPrintfPeer("THTMLPageMaker_RewindState %x %d\n", unsigned(item), int(side));
    if (passed(state->fLayoutWalk)) {
        state->fStateFlag = (state->fStateFlag & ~0xf80u) | (bits & 0xf80u);
        state->fLinkState = 0;
        // Content the walk was skipping it skips again, to the same end.
        state->fSkipRoot = (bits & TOVA_HTMLSTATE_IN_BODY)
                               ? THTMLPageMaker_ContextSkipRoot(self, side == TOVA_DOWN ? parent : item)
                               : tova_pix_nil;
        if (state->fSkipRoot != tova_pix_nil)
            state->fStateFlag |= TOVA_HTMLSTATE_SKIP_CONTENT;
        restart(&state->fLayoutWalk);
    }
    constexpr uint32_t kStyleBits = TOVA_HTMLSTATE_STYLE_SKIP | TOVA_HTMLSTATE_IN_HEAD;
    frontier_back(&state->fStyleFrontier);
    if (passed(state->fStyleWalk)) {
        state->fStateFlag = (state->fStateFlag & ~kStyleBits) | (bits & kStyleBits);
        state->fStyleHold = 0;
        restart(&state->fStyleWalk);
    }
    frontier_back(&state->fScanFrontier);
    state->fStateFlag = (state->fStateFlag & ~uint32_t(TOVA_HTMLSTATE_SCAN_COMPLETE | TOVA_HTMLSTATE_SCAN_SKIP |
                                                       TOVA_HTMLSTATE_DONE)) |
                        (bits & TOVA_HTMLSTATE_SCAN_SKIP);
    state->fScanHold = 0;
    restart(&state->fScanWalk);
    state->fPhase = (state->fStateFlag & TOVA_HTMLSTATE_BEGUN) ? TOVA_HTMLPHASE_SCAN : TOVA_HTMLPHASE_BEGIN;
}

void THTMLPageMaker_InstallMutationSlots(TPageMakerClass* cls)
{
    cls->fNodesInserted = THTMLPageMaker_NodeInserted;
    cls->fNodesReplaced = THTMLPageMaker_NodeReplaced;
    cls->fAdjacentInserted = THTMLPageMaker_ElementInsertedAdjacent;
    cls->fRangeParsed = THTMLPageMaker_FragmentParsed;
    cls->fNodesRemoved = THTMLPageMaker_NodeRemoved;
    cls->fRequestRestyle = THTMLPageMaker_RequestRestyle;
    cls->fIsMutationPending = THTMLPageMaker_IsMutationRequester;
    cls->fIsInMutationRange = THTMLPageMaker_IsInPendingMutation;
    cls->fIsInPartialRange = THTMLPageMaker_IsLayoutPending;
    cls->fTextReplaced = TextReplaced;
    cls->fRewindState = THTMLPageMaker_RewindForReparse;
    cls->fElementCreated = THTMLPageMaker_NodeCreated;
    THTMLPageMaker_InstallAttributeSlots(cls);
}
