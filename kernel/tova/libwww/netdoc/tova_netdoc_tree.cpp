// Network document: the tree operations through which scripts, the parsers and
// the page maker change or query the document tree, keeping the outline, its
// id and class index, the metainfo listener, the content parser and the page
// maker in step.
//
// Every hook called here (listener, page maker, parser) may allocate, so items
// are read again after each call and never kept locked across one.
#include <cstring>
#include <type_traits>

#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

// Carries out changes to the document tree and answers questions about it. A structural change
// asked for by a script goes to the pane's page maker, else to a hook of the parser class, else to
// the operations that check a run of siblings and move it at once. New items start under the
// outline's fUnchainRoot, and detached ones are chained under fDeleteRoot rather than freed.
// Attribute and text edits store the new string first, point the entry or item at it and then free
// the old one, before the page maker and the listener are told. Results are codes, and a refusal
// by the listener is reported as lack of memory.
TTree* Tree(TNetDoc* doc) { return &doc->fOutline.fTree; }
TPageOutline* Outline(TNetDoc* doc) { return &doc->fOutline; }

// The parser keeps the texts in the archetype set of the document's language set.
int32_t TextCharSet(const TPageOutline* outline)
{
    return outline->fArchCharSet > 0 ? outline->fArchCharSet : outline->fCharSet;
}

// The page maker only when the document has a pane: without one the parser
// class does the work.
TPageMaker* PaneMaker(TNetDoc* doc)
{
    // Nil means there is nobody to tell about layout; a pane whose page maker is nil is handled
    // just like a document without a pane.
    TBrowserPane* pane = TNetDoc_Pane(doc);
    return pane ? pane->fPageMaker : nullptr;
}

const TContentParserClass* ParserClass(TNetDoc* doc) { return TNetDoc_Parser(doc)->fClass; }

bool IsElementID(int32_t id) { return id == TOVA_OUTLINE_TYPEID_ELEMENT || id == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT; }

bool InDocument(TNetDoc* doc, tova_pix item)
{
    // An item under the kept-items or removed-items holder is not below the root and answers
    // false, as does every item while the outline has no root. The answer decides whether a move
    // or detachment is told item by item and whether an element's attributes are indexed.
    const tova_pix root = TPageOutline_Root(Outline(doc));
    return item != tova_pix_nil && root != tova_pix_nil && TPageOutline_IsAncestorOf(Outline(doc), root, item);
}

// Entered order: parents before their children.
bool NotifyEntered(TNetDoc* doc, tova_pix top, int32_t type)
{
    // The step to the next item is taken after the listener has run, so the item just told must
    // still have its place in the tree when the listener returns. The first refusal ends the walk,
    // with the items before it already told.
    for (tova_pix at = top; at != tova_pix_nil; at = TTree_NextInOrder(Tree(doc), at, top))
        if (!TNetDoc_NotifyItem(doc, at, type))
            return false;
    return true;
}

tova_pix DeepestFirst(TTree* tree, tova_pix item)
{
    // Follows first children down and returns the item itself when it has none.
    for (tova_pix child = TTree_FirstChild(tree, item); child != tova_pix_nil; child = TTree_FirstChild(tree, item))
        item = child;
    return item;
}

// Left order: children before their parent. `visit` answers false to stop.
template <typename Visit> bool EachLeft(TNetDoc* doc, tova_pix top, Visit visit)
{
    TTree* tree = Tree(doc);
    // For A with children B and D, where B holds C, the visits are C, B, D, A: C has no sibling,
    // so B follows; B's sibling D is entered at its deepest first child; after D comes A, the top,
    // which ends the walk. The siblings of the top are not looked at.
    tova_pix at = DeepestFirst(tree, top);
    for (;;) {
        // The next item is found before the visit, which may not move items.
        tova_pix after = tova_pix_nil;
        if (at != top) {
            const tova_pix next = TTree_Next(tree, at);
            after = next != tova_pix_nil ? DeepestFirst(tree, next) : TTree_Parent(tree, at);
        }
        if (!visit(at))
            return false;
        if (at == top)
            return true;
        at = after;
    }
}

void ParserDetachHook(TNetDoc* doc, tova_pix item)
{
    // Callers run this before the item is unchained, so the parser can still find the place it is
    // leaving. The hook gets the top of the moved subtree, not the items below it.
    TContentParser* parser = TNetDoc_Parser(doc);
    if (parser->fClass && parser->fClass->fDetach)
        parser->fClass->fDetach(parser, item);
}

void ChainUnder(TNetDoc* doc, tova_pix parent, tova_pix before, tova_pix item)
{
    // Both places change: the one the item leaves and the one it enters.
    TNetDoc_OutlineWillChange(doc, item, parent);
    // Unchaining first keeps the item out of two child lists at once; an item without a parent is
    // just chained. A nil `before` puts it after the parent's last child.
    if (TTree_Parent(Tree(doc), item) != tova_pix_nil)
        TTree_Unchain(Tree(doc), item);
    TTree_ChainChildBefore(Tree(doc), parent, before, item);
}

int32_t QueryRun(TNetDoc* doc, tova_pix first, tova_pix last, int32_t origin)
{
    const TContentParserClass* cls = ParserClass(doc);
    // A document without a parser class, a class without the hook and an empty run all count as no
    // objection.
    if (cls == nullptr || cls->fQueryUnchain == nullptr || first == tova_pix_nil)
        return 0;
    // The first nonzero answer ends the walk and goes back to the caller unchanged. The walk stops
    // at `last`, so siblings behind the run are not asked; a nil `last` would take it to the end
    // of the sibling list.
    for (tova_pix at = first; at != tova_pix_nil; at = TTree_Next(Tree(doc), at)) {
        const int32_t answer = cls->fQueryUnchain(TNetDoc_Parser(doc), origin, at);
        if (answer != 0)
            return answer;
        if (at == last)
            break;
    }
    return 0;
}

bool ListenerEvent(TNetDoc* doc, int32_t event, tova_pix item)
{
    // No listener counts as consent. The callers turn a false answer into TOVA_E_NOMEM.
    return doc->fMetainfoProc == nullptr || doc->fMetainfoProc(doc->fMetainfoPool, doc, event, item);
}

bool NameStartsWell(const char* name, int32_t length)
{
    if (name == nullptr || length <= 0)
        return false;
    // Just the first byte is tested: "_x" and ":x" pass, "9a" and "-x" do not. The cast matters
    // where char is signed, since a byte such as 0xC3 would otherwise be negative and fail the
    // test against 0x80 that lets multibyte names through.
    const auto c = uint8_t(name[0]);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ':' || c == '_' || c >= 0x80;
}

// Gives a copy of the record, so no lock is held while the caller goes on to calls that may move
// blocks. Changes made to the item afterwards do not show in the copy.
TOutlineItem ReadItem(TNetDoc* doc, tova_pix item) { return TTree_ReadItem<TOutlineItem>(Tree(doc), item); }

bool IsPlainText(TNetDoc* doc, tova_pix item)
{
    // Items of no-break spaces or soft hyphens are texts too, marked by a variant bit. Leaving
    // them out keeps appending and normalizing from joining their content with ordinary text.
    const TOutlineItem data = ReadItem(doc, item);
    return data.uObject.fType->fID == TOVA_OUTLINE_TYPEID_TEXT &&
           !(data.uObject.fType->fVariant & (TOVA_OUTLINE_VARIANT_NBSP | TOVA_OUTLINE_VARIANT_SHY));
}

// The unsigned cast keeps bytes of multibyte characters out: 0xE3 in a signed char is -29 and
// would count as a control character.
bool IsWhiteOrControl(char c) { return uint8_t(c) <= 0x20; }

// A copy in fixed memory of `length` bytes of the outline's content string
// from `offset`, which the caller frees; nil out of memory. Nothing holds the
// content string across a call that may store into it and move it.
char* CopyOfContent(TPageOutline* outline, int32_t offset, int32_t length)
{
    // The extra byte keeps the request above zero for an empty text. It is not set, so the copy
    // has no terminator and has to be used with its length.
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (copy == nullptr)
        return nullptr;
    const char* base = TPageOutline_LockContent(outline);
    memcpy(copy, base + offset, size_t(length));
    TPageOutline_UnlockContent(outline);
    return copy;
}

}  // namespace

// ---- Tree primitives -----------------------------------------------------------------------------

int32_t TNetDoc_MoveNodes(TNetDoc* doc, tova_pix parent, tova_pix before, tova_pix first, tova_pix last)
{
    TOVA_ASSERT(TTree_Parent(Tree(doc), first) == TTree_Parent(Tree(doc), last));
    // Both answers are taken once for the whole run, before anything moves. That holds for each
    // item because the run shares one parent, and asking again after the first move would look at
    // the new place.
    const bool was_in = InDocument(doc, first);
    const bool goes_in = InDocument(doc, parent);
    TPageMaker* page_maker = PaneMaker(doc);
    for (tova_pix item = first;;) {
        // Leaving is told while the subtree still stands in its old place, children before
        // parents; arriving is told further down, once it stands in the new one, parents before
        // children. A move from the kept items into the document therefore gives insertions
        // without removals, and one within the document gives both.
        if (was_in && !EachLeft(doc, item, [&](tova_pix at) {
                return TNetDoc_NotifyItem(doc, at, TOVA_NETDOC_NTFY_REMOVED) != 0;
            }))
            return TOVA_E_NOMEM;
        // Only lack of memory stops the move here; other answers of the page maker are passed
        // over. A return from inside the loop leaves the items already moved in their new place
        // and the rest of the run in the old one.
        if (page_maker && TPageMaker_NotifyChainChild(page_maker, parent, before, item) == TOVA_E_NOMEM)
            return TOVA_E_NOMEM;
        // Read before the item is chained elsewhere, because its sibling link changes with the
        // move: in a run A, B put before X, the item after A is X once A has moved.
        const tova_pix next = TTree_Next(Tree(doc), item);
        ParserDetachHook(doc, item);
        ChainUnder(doc, parent, before, item);
        if (goes_in && !NotifyEntered(doc, item, TOVA_NETDOC_NTFY_INSERTED))
            return TOVA_E_NOMEM;
        if (item == last)
            return TOVA_E_OK;
        TOVA_ASSERT_MSG(next != tova_pix_nil, "a run ends at its last item");
        if (next == tova_pix_nil)
            return TOVA_E_OK;
        item = next;
    }
}

int32_t TNetDoc_DetachNode(TNetDoc* doc, TPageMaker* page_maker, tova_pix item)
{
    // For an item in the document, the listener and then the page maker hear of each item of the
    // subtree, from the leaves up, while the tree is still whole. A subtree outside the document
    // goes without these notices.
    if (InDocument(doc, item) && !EachLeft(doc, item, [&](tova_pix at) {
            if (!TNetDoc_NotifyItem(doc, at, TOVA_NETDOC_NTFY_REMOVED))
                return false;
            return !(page_maker && TPageMaker_NotifyUnchainItem(page_maker, at) == TOVA_E_NOMEM);
        }))
        return TOVA_E_NOMEM;
    ParserDetachHook(doc, item);
    // The subtree is handed to the removed-items holder and not freed here, so its item handles
    // still work for the callers and hooks that finish the step; a later prune deletes it.
    ChainUnder(doc, Outline(doc)->fDeleteRoot, tova_pix_nil, item);
    return TOVA_E_OK;
}

int32_t TNetDoc_DetachNodes(TNetDoc* doc, tova_pix first, tova_pix last)
{
    TOVA_ASSERT(TTree_Parent(Tree(doc), first) == TTree_Parent(Tree(doc), last));
    TPageMaker* page_maker = PaneMaker(doc);
    for (tova_pix item = first; item != tova_pix_nil;) {
        // Detaching puts the item at the end of the removed-items holder, where it has no next
        // sibling any more, so the way on through the run has to be known first.
        const tova_pix next = TTree_Next(Tree(doc), item);
        const int32_t result = TNetDoc_DetachNode(doc, page_maker, item);
        if (result != 0)
            return result;
        if (item == last)
            break;
        TOVA_ASSERT_MSG(next != tova_pix_nil, "a run ends at its last item");
        item = next;
    }
    return TOVA_E_OK;
}

int32_t TNetDoc_ReplaceRange(TNetDoc* doc, tova_pix parent, tova_pix before, tova_pix first, tova_pix last,
                             tova_pix old_first, tova_pix old_last)
{
    if (first != tova_pix_nil) {
        // The new run goes in before the old one comes out, since `before` is often the first old
        // item and must still be a child of the parent to mark the place. With a nil `first` this
        // is a plain removal.
        const int32_t moved = TNetDoc_MoveNodes(doc, parent, before, first, last);
        if (moved != 0)
            return moved;
    }
    return old_first != tova_pix_nil ? TNetDoc_DetachNodes(doc, old_first, old_last) : TOVA_E_OK;
}

int32_t TNetDoc_InsertByMode(TNetDoc* doc, tova_pix item, int32_t mode, tova_pix first, tova_pix last)
{
    TTree* tree = Tree(doc);
    const tova_pix parent = TTree_Parent(tree, item);
    // An empty run makes the before, after, first-child and last-child modes do nothing. The item
    // mode and the default still take out what they replace: the item itself, or its present
    // children.
    switch (mode) {
    case TOVA_NETDOC_RANGE_ITEM:
        return TNetDoc_ReplaceRange(doc, parent, item, first, last, item, item);
    case TOVA_NETDOC_RANGE_BEFORE:
        return first ? TNetDoc_MoveNodes(doc, parent, item, first, last) : TOVA_E_OK;
    case TOVA_NETDOC_RANGE_FIRST_CHILD:
        return first ? TNetDoc_MoveNodes(doc, item, TTree_FirstChild(tree, item), first, last) : TOVA_E_OK;
    case TOVA_NETDOC_RANGE_LAST_CHILD:
        return first ? TNetDoc_MoveNodes(doc, item, tova_pix_nil, first, last) : TOVA_E_OK;
    case TOVA_NETDOC_RANGE_AFTER:
        return first ? TNetDoc_MoveNodes(doc, parent, TTree_Next(tree, item), first, last) : TOVA_E_OK;
    default: {
        // The old children are taken before the run moves in front of them.
        const tova_pix old_first = TTree_FirstChild(tree, item);
        const tova_pix old_last = TTree_LastChild(tree, item);
        return TNetDoc_ReplaceRange(doc, item, old_first, first, last, old_first, old_last);
    }
    }
}

void TNetDoc_DropOrphan(TNetDoc* doc, tova_pix item)
{
    // An item that has found its way into the document in the meantime stays there; only one still
    // outside goes to the removed-items holder.
    if (InDocument(doc, item))
        return;
    ChainUnder(doc, Outline(doc)->fDeleteRoot, tova_pix_nil, item);
}

int32_t TNetDoc_CheckInsert(TNetDoc* doc, tova_pix parent, tova_pix before, tova_pix first, tova_pix last,
                            int32_t origin)
{
    // The structure is judged before the parser is asked, so its hook sees only runs that the
    // outline accepts at that place.
    if (parent == tova_pix_nil || !TPageOutline_CanInsertRange(Outline(doc), parent, before, first, last))
        return TOVA_E_INVAL;
    return QueryRun(doc, first, last, origin);
}

int32_t TNetDoc_CheckRemove(TNetDoc* doc, tova_pix parent, tova_pix first, tova_pix last, int32_t origin)
{
    if (!TPageOutline_AreChildrenOf(Outline(doc), parent, first, last))
        return TOVA_E_INVAL;
    return QueryRun(doc, first, last, origin);
}

int32_t TNetDoc_CheckReplace(TNetDoc* doc, tova_pix parent, tova_pix first, tova_pix last, tova_pix old_item,
                             int32_t origin)
{
    if (!TPageOutline_CanReplaceChild(Outline(doc), parent, first, last, old_item))
        return TOVA_E_INVAL;
    // The parser has to agree both to the new run leaving its present place and to the old item
    // leaving the parent. The new run is asked first, and its refusal is the one passed on.
    const int32_t answer = QueryRun(doc, first, last, origin);
    if (answer != 0)
        return answer;
    return QueryRun(doc, old_item, old_item, origin);
}

int32_t TNetDoc_InsertNodesAtOnce(TNetDoc* doc, tova_pix parent, tova_pix before, tova_pix first, tova_pix last,
                                  int32_t origin)
{
    const int32_t checked = TNetDoc_CheckInsert(doc, parent, before, first, last, origin);
    // A call without a run ends here with the outcome of the check, so it can be used to ask
    // without changing the tree.
    if (checked != 0 || parent == tova_pix_nil || first == tova_pix_nil)
        return checked;
    return TNetDoc_MoveNodes(doc, parent, before, first, last);
}

int32_t TNetDoc_RemoveNodesAtOnce(TNetDoc* doc, tova_pix parent, tova_pix first, tova_pix last, int32_t origin)
{
    const int32_t checked = TNetDoc_CheckRemove(doc, parent, first, last, origin);
    if (checked != 0 || first == tova_pix_nil)
        return checked;
    return TNetDoc_DetachNodes(doc, first, last);
}

int32_t TNetDoc_ReplaceNodesAtOnce(TNetDoc* doc, tova_pix parent, tova_pix first, tova_pix last, tova_pix old_item,
                                   int32_t origin)
{
    const int32_t checked = TNetDoc_CheckReplace(doc, parent, first, last, old_item, origin);
    if (checked != 0 || parent == tova_pix_nil)
        return checked;
    if (first != tova_pix_nil) {
        // The old item marks the place for the new run, which is why it is detached last. If the
        // move fails, the old item is still in the tree; with no new run the call just removes it.
        const int32_t moved = TNetDoc_MoveNodes(doc, parent, old_item, first, last);
        if (moved != 0)
            return moved;
    }
    return TNetDoc_DetachNodes(doc, old_item, old_item);
}

// ---- Structural changes of scripts ---------------------------------------------------------------

namespace {

// The form of the parser class's change hooks: the same arguments as the page maker's function,
// after the parser instead of the page maker, so that one argument list serves both routes.
template <typename... Args>
using ParserHook = int32_t (*)(TContentParser*, Args...);

// A script's change goes to the page maker of the document's pane, else to
// the parser class's hook for it, else to `otherwise` (the document then has
// nothing to lay it out).
template <typename... Args, typename Otherwise>
int32_t RouteChange(TNetDoc* doc, int32_t (*to_maker)(TPageMaker*, Args...), ParserHook<Args...> TContentParserClass::*hook,
                    Otherwise otherwise, std::type_identity_t<Args>... args)
{
    // The routes are alternatives. When a page maker is there its answer is the result,
    // TOVA_E_WOULDBLOCK and failures included, and neither the hook nor `otherwise` is tried after
    // it.
    if (TPageMaker* page_maker = PaneMaker(doc))
        return to_maker(page_maker, args...);
    const TContentParserClass* cls = ParserClass(doc);
    if (cls && cls->*hook)
        return (cls->*hook)(TNetDoc_Parser(doc), args...);
    return otherwise(doc, args...);
}

// A run put under the parent it has, before one of its own items, stands
// where it is to go: moving it there changes nothing.
bool StandsThere(TNetDoc* doc, tova_pix parent, tova_pix before, tova_pix first, tova_pix last)
{
    // Take children A, B, C and the run A to B put before B. Moved item by item, B would be
    // unchained and then chained before itself, a place that is gone by then. The walk finds B
    // inside the run and the callers leave the tree as it is.
    TTree* tree = Tree(doc);
    // Without a `before` the run goes to the end of the parent, so no item of the run can be the
    // mark; such a move takes the usual way even when the run already stands last.
    if (before == tova_pix_nil || first == tova_pix_nil || TTree_Parent(tree, first) != parent)
        return false;
    for (tova_pix at = first; at != tova_pix_nil; at = at == last ? tova_pix_nil : TTree_Next(tree, at))
        if (at == before)
            return true;
    return false;
}

}  // namespace

int32_t TNetDoc_InsertNodes(TNetDoc* doc, tova_pix parent, tova_pix before, tova_pix first, tova_pix last,
                            int32_t origin)
{
    if (StandsThere(doc, parent, before, first, last))
        return TOVA_E_OK;
    // With neither a page maker nor a hook, the change is checked and made within this call. With
    // a page maker, success or failure is whatever it answers, so the caller must not count on the
    // run having moved when the result is not 0.
    return RouteChange(doc, TPageMaker_NodeInserted, &TContentParserClass::fNodesInserted, TNetDoc_InsertNodesAtOnce,
                       parent, before, first, last, origin);
}

int32_t TNetDoc_RemoveNodes(TNetDoc* doc, tova_pix parent, tova_pix first, tova_pix last, int32_t origin)
{
    // Removed items stay readable through their handles as long as the removed-items holder keeps
    // them; nothing on the direct route frees them.
    return RouteChange(doc, TPageMaker_NodeRemoved, &TContentParserClass::fNodesRemoved, TNetDoc_RemoveNodesAtOnce,
                       parent, first, last, origin);
}

int32_t TNetDoc_ReplaceNodes(TNetDoc* doc, tova_pix parent, tova_pix first, tova_pix last, tova_pix old_item,
                             int32_t origin)
{
    // A child replaced by itself stays.
    if (old_item != tova_pix_nil && first == old_item && last == old_item &&
        TTree_Parent(Tree(doc), old_item) == parent)
        return TOVA_E_OK;
    return RouteChange(doc, TPageMaker_NodeReplaced, &TContentParserClass::fNodesReplaced, TNetDoc_ReplaceNodesAtOnce,
                       parent, first, last, old_item, origin);
}

void TNetDoc_AdjacentPlace(TNetDoc* doc, tova_pix item, int32_t position, tova_pix* out_parent, tova_pix* out_before)
{
    TTree* tree = Tree(doc);
    // For P with children A and B: after A gives P and B, after B gives P and nil, which means the
    // end of P, and last child of A gives A and nil. The modes for an item and for its children
    // have no case here and come out like last child.
    const int32_t mode = position & TOVA_NETDOC_RANGE_MODE_MASK;
    const bool beside = mode == TOVA_NETDOC_RANGE_BEFORE || mode == TOVA_NETDOC_RANGE_AFTER;
    *out_parent = beside ? TTree_Parent(tree, item) : item;
    *out_before = mode == TOVA_NETDOC_RANGE_BEFORE        ? item
                  : mode == TOVA_NETDOC_RANGE_FIRST_CHILD ? TTree_FirstChild(tree, item)
                  : mode == TOVA_NETDOC_RANGE_AFTER       ? TTree_Next(tree, item)
                                                          : tova_pix_nil;
}

int32_t TNetDoc_InsertAdjacent(TNetDoc* doc, tova_pix item, int32_t position, tova_pix first, tova_pix last,
                               int32_t origin)
{
    tova_pix parent = tova_pix_nil, before = tova_pix_nil;
    // A nil item has no place to compare, so it goes straight to the page maker or the hook, which
    // has to answer for it.
    if (item != tova_pix_nil) {
        TNetDoc_AdjacentPlace(doc, item, position, &parent, &before);
        if (StandsThere(doc, parent, before, first, last))
            return TOVA_E_OK;
    }
    // This is the one structural change without a way of its own in the tree: with neither a page
    // maker nor a hook the answer is TOVA_E_GENERIC. The position is passed on whole, bits above
    // the mode included.
    return RouteChange(doc, TPageMaker_ElementInsertedAdjacent, &TContentParserClass::fAdjacentInserted,
                       [](TNetDoc*, auto...) { return int32_t(TOVA_E_GENERIC); }, item, position, first, last, origin);
}

// ---- New items -----------------------------------------------------------------------------------

namespace {

// A new element is announced to the page maker; only lack of memory fails.
int32_t Announce(TNetDoc* doc, tova_pix element)
{
    TPageMaker* page_maker = PaneMaker(doc);
    const int32_t told = page_maker ? TPageMaker_NodeCreated(page_maker, element) : 0;
    if (told == TOVA_E_NOMEM) {
        // The element is deleted here when it cannot be announced, so callers just pass the code
        // on and must not use the handle. Other answers of the page maker leave the element valid.
        TPageOutline_DeleteItem(Outline(doc), element);
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

bool Bound(TNetDoc* doc)
{
    // A content, a handler and a bound parser are needed together, because elements are named
    // through the parser and what it knows of the markup language.
    return doc->fContent != nullptr && doc->fHandler != nullptr &&
           (TNetDoc_Parser(doc)->fBindFlag & TOVA_CONTENTPARSER_BOUND) != 0;
}

const TxxMLSchema* Schema(TNetDoc* doc)
{
    // The schema of the parser class goes before the one of the outline's environment. Nil when
    // neither has one, and the callers then refuse with TOVA_E_INVAL.
    const TContentParserClass* cls = ParserClass(doc);
    if (cls && cls->fSchema)
        return cls->fSchema;
    return Outline(doc)->fEnv ? Outline(doc)->fEnv->fSchema : nullptr;
}

// A token record of a lookup, or nil when the lookup knows no such name.
const void* KnownToken(const void* record)
{
    // A negative ID marks a name the table does not know, and the callers then keep the name as
    // text. The record must begin with a TToken, whichever lookup it came from.
    return record && static_cast<const TToken*>(record)->fID >= 0 ? record : nullptr;
}

}  // namespace

int32_t TNetDoc_CreateElement(TNetDoc* doc, const char* name, int32_t length, uint32_t flags, tova_pix* out_item)
{
    *out_item = tova_pix_nil;
    if (!Bound(doc) || !NameStartsWell(name, length))
        return TOVA_E_INVAL;
    tova_pix made = tova_pix_nil;
    const int32_t result = TContentParser_CreateElement(TNetDoc_Parser(doc), name, length, flags, &made);
    if (result != 0)
        return result;
    // The output is set only after the announcement: on failure the element is already deleted,
    // and the caller is left with nil instead of a dead handle.
    const int32_t told = Announce(doc, made);
    if (told == 0)
        *out_item = made;
    return told;
}

int32_t TNetDoc_CreateElementNS(TNetDoc* doc, const char* ns, int32_t ns_length, const char* prefix,
                                int32_t prefix_length, const char* local, int32_t local_length, tova_pix* out_item)
{
    *out_item = tova_pix_nil;
    // An empty prefix is allowed and left untested; a given one must start like a name, as the
    // local part must.
    if (!Bound(doc) || (prefix_length > 0 && !NameStartsWell(prefix, prefix_length)) ||
        !NameStartsWell(local, local_length))
        return TOVA_E_INVAL;
    const TxxMLSchema* schema = Schema(doc);
    if (schema == nullptr)
        return TOVA_E_INVAL;
    TContentParser* parser = TNetDoc_Parser(doc);
    const TxxMLInfo* info = nullptr;
    // The markup language is chosen in steps: the one detected from the namespace, else the
    // parser's default, else the schema's default. A namespace that is not recognized is therefore
    // no error, and its text is still stored with the element below.
    if (ns == nullptr || ns_length <= 0 || !TContentParser_DetectML(parser, ns, ns_length, tova_true, &info) ||
        info == nullptr)
        info = parser->fDefaultMLInfo ? TxxMLSchema_Info(schema, parser->fDefaultMLInfo->fMLID) : nullptr;
    if (info == nullptr)
        info = TxxMLSchema_Info(schema, TOVA_xxML_DEFAULT);
    TMarkupName name = {nullptr, 0};
    const void* token = KnownToken(TContentParser_ElementInfo(parser, info, local, local_length));
    // A name the language knows is kept as its token; another one is kept as text under the
    // schema's default language, so script-made elements with unknown names still get a usable
    // name.
    const bool named = token ? TMarkupName_Init(&name, info, token)
                             : TMarkupName_InitString(&name, TxxMLSchema_Info(schema, TOVA_xxML_DEFAULT), local,
                                                      local_length);
    if (!named)
        return TOVA_E_NOMEM;
    TPageOutline* outline = Outline(doc);
    const tova_pix made = TPageOutline_AddElementNS(outline, outline->fUnchainRoot, &name, ns,
                                                    ns ? ns_length : 0, prefix, prefix ? prefix_length : 0,
                                                    tova_pix_nil, -1);
    // The name is released before the result is tested, so the failing way gives it back too.
    TMarkupName_Tidy(&name);
    if (made == tova_pix_nil)
        return TOVA_E_NOMEM;
    const int32_t told = Announce(doc, made);
    if (told == 0)
        *out_item = made;
    return told;
}

tova_pix TNetDoc_CreateText(TNetDoc* doc, const char* text, int32_t length, uint32_t flags)
{
    TPageOutline* outline = Outline(doc);
    // A negative length makes an empty text. Unlike elements, texts, comments and CDATA items are
    // not announced to the page maker, and lack of memory shows as a nil item.
    return TPageOutline_AddText(outline, outline->fUnchainRoot, text, length > 0 ? length : 0, flags, -1);
}

tova_pix TNetDoc_CreateComment(TNetDoc* doc, const char* text, int32_t length)
{
    TPageOutline* outline = Outline(doc);
    return TPageOutline_AddComment(outline, outline->fUnchainRoot, text, length > 0 ? length : 0, -1);
}

tova_pix TNetDoc_CreateCDATA(TNetDoc* doc, const char* text, int32_t length)
{
    TPageOutline* outline = Outline(doc);
    // White space is kept as given here, while for ordinary texts that is left to the caller's
    // flags.
    return TPageOutline_AddCDATA(outline, outline->fUnchainRoot, text, length > 0 ? length : 0,
                                 TOVA_OUTLINE_STORE_KEEPSPACE, -1);
}

tova_pix TNetDoc_CreateFragment(TNetDoc* doc)
{
    // A root of its own among the kept items: what it holds is moved out as
    // one run when the fragment is inserted.
    TPageOutline* outline = Outline(doc);
    const tova_pix fragment = TTree_NewZeroItem(Tree(doc), TOVA_OUTLINE_SIZE_ROOT);
    if (fragment == tova_pix_nil)
        return tova_pix_nil;
    // The item comes zeroed, and writing this head is what gives it a type. It is chained
    // afterwards, so the kept-items holder does not get an item without one.
    const TOutlineObject head = {TPageOutline_TypeRecord(TOVA_OUTLINE_TYPEID_ROOT, 0), -1};
    TTree_WriteItem(Tree(doc), fragment, head);
    TTree_ChainChildBefore(Tree(doc), outline->fUnchainRoot, tova_pix_nil, fragment);
    return fragment;
}

int32_t TNetDoc_ImportNode(TNetDoc* doc, TNetDoc* source, tova_pix item, tova_bool deep, tova_pix* out_item)
{
    *out_item = tova_pix_nil;
    TPageOutline* outline = Outline(doc);
    TPageOutline* from = Outline(source);
    tova_pix top = tova_pix_nil;
    // An item that cannot be copied fails the whole import when it is the top one. Below it, just
    // lack of memory does.
    const int32_t made = TPageOutline_CloneItem(outline, from, item, &top);
    if (made != 0)
        return made;
    TTree_ChainChildBefore(Tree(doc), outline->fUnchainRoot, tova_pix_nil, top);
    if (deep) {
        TTree* tree = Tree(source);
        tova_pix at = TTree_FirstChild(tree, item);
        tova_pix copy_parent = top;
        // `at` walks the source from parents to children while `copy_parent` follows in the new
        // tree. For A with children B and D, B holding C: B is copied under the new A and becomes
        // the parent for C; leaving C goes up to B and sets the parent back to the new A, which
        // then takes D.
        while (at != tova_pix_nil) {
            tova_pix copy = tova_pix_nil;
            const int32_t cloned = TPageOutline_CloneItem(outline, from, at, &copy);
            if (cloned == TOVA_E_NOMEM) {
                // The top is already chained and holds the copies made so far, so deleting it
                // takes the whole partial import away.
                TPageOutline_DeleteSubtree(outline, top);
                return TOVA_E_NOMEM;
            }
            // An item that cannot be copied is left out with its subtree.
            tova_pix child = tova_pix_nil;
            if (cloned == 0) {
                TTree_ChainChildBefore(Tree(doc), copy_parent, tova_pix_nil, copy);
                child = TTree_FirstChild(tree, at);
            }
            if (child != tova_pix_nil) {
                copy_parent = copy;
                at = child;
                continue;
            }
            // Leave finished items, returning to the copies of their parents.
            while (at != item) {
                const tova_pix next = TTree_Next(tree, at);
                if (next != tova_pix_nil) {
                    at = next;
                    break;
                }
                at = TTree_Parent(tree, at);
                // Once the walk is back at the imported item, the copy parent is not raised any
                // further, so it does not climb out of the new subtree into the holder.
                if (at != item)
                    copy_parent = TTree_Parent(Tree(doc), copy_parent);
            }
            if (at == item)
                break;
        }
    }
    *out_item = top;
    return TOVA_E_OK;
}

// ---- Attributes ----------------------------------------------------------------------------------

namespace {

// The attribute kinds the outline's id and class index knows. A category is cut down to these bits
// before entries are taken out or put back.
constexpr uint32_t kIndexedCategories =
    TOVA_OUTLINE_ATTRKIND_ID | TOVA_OUTLINE_ATTRKIND_NAME | TOVA_OUTLINE_ATTRKIND_CLASS;

// The page maker with a pane, else the parser class; no operation is no
// objection, and an answer of TOVA_E_NOTSUPPORTED refuses the change.
int32_t AskWillChange(TNetDoc* doc, tova_pix element, const TMarkupName* name, uint32_t* out_category)
{
    *out_category = 0xFFFF;
    // The category starts with its sixteen low bits set. When no operation narrows it, the index
    // work is done for the indexed kinds in those bits, which may be more than needed but misses
    // none of them.
    if (TPageMaker* page_maker = PaneMaker(doc))
        return page_maker->fClass && page_maker->fClass->fAttrWillChange
                   ? TPageMaker_AttributeChanging(page_maker, element, name, out_category)
                   : 0;
    const TContentParserClass* cls = ParserClass(doc);
    return cls && cls->fAttrWillChange ? cls->fAttrWillChange(TNetDoc_Parser(doc), element, name, out_category) : 0;
}

int32_t TellChanged(TNetDoc* doc, tova_pix element, const TMarkupName* name, const char* value, int32_t length,
                    int32_t origin)
{
    // Called after the change is in the tree and the index entries are back, so the receiver can
    // look the element up in its new state. A removal is told with a nil value and length 0.
    if (TPageMaker* page_maker = PaneMaker(doc))
        return TPageMaker_AttributeChanged(page_maker, element, name, value, length, origin);
    const TContentParserClass* cls = ParserClass(doc);
    return cls && cls->fAttrChanged ? cls->fAttrChanged(TNetDoc_Parser(doc), element, name, value, length, origin)
                                    : 0;
}

// The element's index entries of the mask's categories come out before a
// change and go back after it; elements outside the document are not indexed.
struct IndexHold {
    TNetDoc* fDoc;
    tova_pix fElement;
    // 0 when the element is outside the document or no indexed category is touched; Take and Put
    // then do nothing and answer true.
    uint32_t fMask;
    bool Take()
    {
        // The entries are found through the attributes as they stand, so this has to run before
        // the list or a value is changed. The callers report a false answer as lack of memory.
        return fMask == 0 ||
               TPageOutline_UnindexIdClass(Outline(fDoc), &TNetDoc_Parser(fDoc)->fFormatter, fElement, fMask);
    }
    bool Put()
    {
        // Reads the attributes again, so the entries go back under the new values. It must follow
        // a successful Take, or the element can no longer be found by its id, name or class.
        return fMask == 0 ||
               TPageOutline_IndexIdClass(Outline(fDoc), &TNetDoc_Parser(fDoc)->fFormatter, fElement, fMask);
    }
};

uint32_t ListCategory(TNetDoc* doc, tova_pix list)
{
    // An element without an attribute list adds no category to the hold.
    if (list == tova_pix_nil)
        return 0;
    const auto* data = static_cast<const TOutlineAttrList*>(TTree_LockItem(Tree(doc), list));
    const uint32_t category = data->fCategory;
    TTree_UnlockItem(Tree(doc), list);
    return category;
}

IndexHold HoldFor(TNetDoc* doc, tova_pix element, uint32_t category)
{
    // Whether the element is in the document is settled here, once, so that Take and Put work with
    // the same mask. A category of an id together with other, unindexed bits leaves the id bit.
    const uint32_t mask = InDocument(doc, element) ? category & kIndexedCategories : 0;
    return IndexHold{doc, element, mask};
}

int32_t ResolveName(TNetDoc* doc, tova_pix element, const char* ns, int32_t ns_length, const char* name,
                    int32_t length, TMarkupName* out)
{
    const TxxMLSchema* schema = Schema(doc);
    if (schema == nullptr)
        return TOVA_E_INVAL;
    const TOutlineItem data = ReadItem(doc, element);
    const TxxMLInfo* info = data.uSimpleElement.fName.fInfo;
    TContentParser* parser = TNetDoc_Parser(doc);
    // Without a namespace the name is looked up in the language of the element itself. A known one
    // becomes a token; an unknown one becomes text under the schema's default language, so a
    // script may set attributes no table lists.
    if (ns == nullptr) {
        // An element whose names are texts (one of another namespace) keeps
        // its attributes' names as texts too, those HTML knows included.
        const void* token = info && !TxxMLInfo_DoesUseFS(info)
                                ? KnownToken(TContentParser_AttributeInfo(parser, info, nullptr, 0, name, length))
                                : nullptr;
        const bool named = token ? TMarkupName_Init(out, info, token)
                                 : TMarkupName_InitString(out, TxxMLSchema_Info(schema, TOVA_xxML_DEFAULT), name,
                                                          length);
        return named ? TOVA_E_OK : TOVA_E_NOMEM;
    }
    const TxxMLSchemaEntry* entry = info ? info->fEntry : nullptr;
    // With a namespace the element's language has to offer an operation that decides how the
    // attribute is named. A language without it refuses the attribute.
    if (entry == nullptr || entry->fNamespacedAttr == nullptr)
        return TOVA_E_NOTSUPPORTED;
    TFixedString elem_uri = tova_handle_nil, elem_prefix = tova_handle_nil;
    TPageOutline_ElementNamespace(Outline(doc), element, &elem_uri, &elem_prefix);
    // Namespace texts are fixed strings, which never move while the kernel runs.
    const char* elem_ns =
        elem_uri ? static_cast<const char*>(tova_std_handle_lock(elem_uri)) + TOVA_FIXEDSTRING_TEXT : nullptr;
    const int32_t elem_ns_length = elem_uri ? TFixedString_Length(elem_uri) : 0;
    const char* elem_name = nullptr;
    int32_t elem_length = 0;
    const bool has_text = TMarkupName_LockString(&data.uSimpleElement.fName, TOVA_MARKUPNAME_ELEMENT, &elem_name,
                                                 &elem_length);
    // The entry for the attribute's own namespace may differ from the element's, so both are given
    // to the operation, which answers with the chosen entry and token.
    const TxxMLSchemaEntry* attr_entry = TxxMLSchema_FindEntry(schema, ns, ns_length, TOVA_xxMLSCHEMA_FIND_NAMESPACE);
    const TxxMLSchemaEntry* chosen = nullptr;
    const void* token = nullptr;
    const int32_t answer = entry->fNamespacedAttr(entry, elem_ns, elem_ns_length, elem_name, elem_length, attr_entry,
                                                  ns, ns_length, name, length, &chosen, &token);
    // The name and the namespace text are unlocked before the answer is looked at, so a refusal
    // leaves no lock held.
    if (has_text)
        TMarkupName_UnlockString(&data.uSimpleElement.fName, TOVA_MARKUPNAME_ELEMENT);
    if (elem_uri)
        tova_std_handle_unlock(elem_uri);
    if (answer != 0)
        return TOVA_E_NOTSUPPORTED;
    token = KnownToken(token);
    // A token means something just within the language it came from: without both the chosen entry
    // and a known token, the name is kept as text.
    const TxxMLInfo* chosen_info = chosen && token ? TxxMLSchema_Info(schema, chosen->fMLID) : nullptr;
    const bool named = chosen_info ? TMarkupName_Init(out, chosen_info, token)
                                   : TMarkupName_InitString(out, TxxMLSchema_Info(schema, TOVA_xxML_DEFAULT), name,
                                                            length);
    return named ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t FindAttr(TNetDoc* doc, tova_pix element, const char* ns, int32_t ns_length, const char* name, int32_t length,
                 tova_pix* out_list)
{
    const tova_pix first = TPageOutline_AttrListPix(Outline(doc), element);
    *out_list = tova_pix_nil;
    // The list stays nil for an element without attributes, and the add operation then gets no
    // list to extend.
    if (first == tova_pix_nil)
        return -1;
    return ns ? TPageOutline_FindAttrNS(Outline(doc), first, ns, ns_length, name, length, nullptr, nullptr, out_list)
              : TPageOutline_FindAttrByText(Outline(doc), first, name, length, nullptr, nullptr, out_list);
}

TOutlineAttr ReadEntry(TNetDoc* doc, tova_pix list, int32_t index)
{
    auto* data = static_cast<TOutlineAttrList*>(TTree_LockItem(Tree(doc), list));
    // The entry is copied out so that the list is not locked during later calls. The copy goes
    // stale when the list changes, so writing an entry means locking the list again.
    const TOutlineAttr entry = data->fEntries[index];
    TTree_UnlockItem(Tree(doc), list);
    return entry;
}

}  // namespace

int32_t TNetDoc_SetAttribute(TNetDoc* doc, tova_pix element, const char* ns, int32_t ns_length, const char* prefix,
                             int32_t prefix_length, const char* name, int32_t length, const char* value,
                             int32_t value_length, int32_t origin)
{
    if (element == tova_pix_nil || !IsElementID(TPageOutline_ItemTypeID(Outline(doc), element)) || name == nullptr ||
        length <= 0)
        return TOVA_E_INVAL;
    // No value means no length either. An existing entry then ends with offset -1 and length 0,
    // and nothing is stored in the content string.
    if (value == nullptr)
        value_length = 0;
    tova_pix list = tova_pix_nil;
    // Looks for the attribute first, because the two cases differ: a missing one needs its name
    // resolved and the list extended, while a present one keeps its name and gets a new value in
    // place.
    const int32_t index = FindAttr(doc, element, ns, ns_length, name, length, &list);
    TMarkupName told_name = {nullptr, 0};
    if (index < 0) {
        const int32_t resolved = ResolveName(doc, element, ns, ns_length, name, length, &told_name);
        if (resolved != 0)
            return resolved;
        uint32_t category = 0;
        // From here each step runs only while the result is 0, and no step returns by itself, so
        // the name is tidied once at the end on every way out.
        int32_t result = AskWillChange(doc, element, &told_name, &category);
        // A new name may make the last list again under another item: the index
        // entries that name that list are taken and put back with it.
        IndexHold hold = HoldFor(doc, element, category | ListCategory(doc, list));
        if (result == 0 && !hold.Take())
            result = TOVA_E_NOMEM;
        if (result == 0) {
            // The list records which index categories its names belong to.
            const TOutlineItem data = ReadItem(doc, element);
            // An entry with the new name and no value, made just to ask which index category the
            // name has on this element. It shares the name, which is tidied through `told_name`
            // alone.
            TOutlineAttr probe = {told_name, -1, 0, tova_pix_nil};
            int32_t extra = 0;
            const uint32_t kind = TMarkupName_Category(&data.uSimpleElement.fName, &probe, &extra);
            const tova_bool added =
                TPageOutline_AddAttribute(Outline(doc), element, list, ns, ns ? ns_length : 0, prefix,
                                          prefix ? prefix_length : 0, &told_name, value, value_length, kind);
            // Put stands first on purpose: with the operands the other way round, a failed add
            // would skip it and leave the entries that Take removed out of the index.
            if (!hold.Put() || !added)
                result = TOVA_E_NOMEM;
        }
        if (result == 0)
            result = TellChanged(doc, element, &told_name, value, value_length, origin);
        TMarkupName_Tidy(&told_name);
        if (result != 0)
            return result;
    } else {
        const TOutlineAttr entry = ReadEntry(doc, list, index);
        // The name is told further down, after the entry has been rewritten, so it is held in a
        // copy of its own that has to be tidied on each way out.
        if (!TMarkupName_Copy(&told_name, &entry.fName))
            return TOVA_E_NOMEM;
        uint32_t category = 0;
        int32_t result = AskWillChange(doc, element, &told_name, &category);
        // The value is stored before the list is locked: storing may move blocks.
        int32_t offset = -1, stored = 0;
        // Without a namespace argument the entry keeps the one it has.
        tova_pix ns_item = entry.fNamespace;
        if (result == 0 && value &&
            !TPageOutline_StoreString(Outline(doc), value, value_length, TOVA_OUTLINE_STORE_KEEPSPACE, &offset,
                                      &stored))
            result = TOVA_E_NOMEM;
        if (result == 0 && ns) {
            ns_item = TPageOutline_Namespace(Outline(doc), ns, ns_length, prefix, prefix ? prefix_length : 0);
            if (ns_item == tova_pix_nil)
                result = TOVA_E_NOMEM;
        }
        IndexHold hold = HoldFor(doc, element, category);
        if (result == 0 && !hold.Take())
            result = TOVA_E_NOMEM;
        // The entry has not been touched yet, so giving back the new string leaves the attribute
        // with its old value.
        if (result != 0) {
            if (offset >= 0 && stored > 0)
                TPageOutline_FreeString(Outline(doc), offset, stored);
            TMarkupName_Tidy(&told_name);
            return result;
        }
        // The list is locked for plain assignments only, with no call in between that could
        // allocate. The old range is noted first because the assignments overwrite it.
        auto* data = static_cast<TOutlineAttrList*>(TTree_LockItem(Tree(doc), list));
        TOutlineAttr* at = &data->fEntries[index];
        const int32_t old_offset = at->fValueOffset;
        const int32_t old_length = at->fValueLength;
        at->fValueOffset = offset;
        at->fValueLength = stored;
        at->fNamespace = ns_item;
        TTree_UnlockItem(Tree(doc), list);
        // Freed once the entry no longer names it. A value that was absent or empty owns no bytes
        // and is passed over.
        if (old_offset >= 0 && old_length > 0)
            TPageOutline_FreeString(Outline(doc), old_offset, old_length);
        result = hold.Put() ? TellChanged(doc, element, &told_name, value, value_length, origin) : TOVA_E_NOMEM;
        TMarkupName_Tidy(&told_name);
        if (result != 0)
            return result;
    }
    // Live lists that select by attributes (links, names, ids) take the
    // change as one of shape.
    TNetDoc_OutlineWillChange(doc, element, tova_pix_nil);
    return ListenerEvent(doc, TOVA_NETDOC_EVENT_ATTR_SET, element) ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t TNetDoc_RemoveAttribute(TNetDoc* doc, tova_pix element, const char* ns, int32_t ns_length, const char* name,
                                int32_t length, int32_t origin)
{
    if (element == tova_pix_nil || !IsElementID(TPageOutline_ItemTypeID(Outline(doc), element)) || name == nullptr)
        return TOVA_E_INVAL;
    tova_pix list = tova_pix_nil;
    const int32_t index = FindAttr(doc, element, ns, ns_length, name, length, &list);
    // Removing an attribute that is not there is a success, and neither the page maker, the parser
    // nor the listener is told.
    if (index < 0)
        return TOVA_E_OK;
    TMarkupName copy = {nullptr, 0};
    const TOutlineAttr entry = ReadEntry(doc, list, index);
    // The entry is cleared before the change is told, so the name has to outlive it in a copy.
    if (!TMarkupName_Copy(&copy, &entry.fName))
        return TOVA_E_NOMEM;
    uint32_t category = 0;
    int32_t result = AskWillChange(doc, element, &copy, &category);
    IndexHold hold = HoldFor(doc, element, category);
    if (result == 0 && !hold.Take())
        result = TOVA_E_NOMEM;
    if (result == 0) {
        auto* data = static_cast<TOutlineAttrList*>(TTree_LockItem(Tree(doc), list));
        TOutlineAttr_Clear(&data->fEntries[index], Outline(doc));
        TTree_UnlockItem(Tree(doc), list);
        // The entries go back without the cleared attribute. The change is told only when that
        // worked; otherwise the result is lack of memory.
        result = hold.Put() ? TellChanged(doc, element, &copy, nullptr, 0, origin) : TOVA_E_NOMEM;
    }
    TMarkupName_Tidy(&copy);
    if (result != 0)
        return result;
    TNetDoc_OutlineWillChange(doc, element, tova_pix_nil);
    return ListenerEvent(doc, TOVA_NETDOC_EVENT_ATTR_REMOVED, element) ? TOVA_E_OK : TOVA_E_NOMEM;
}

// ---- Text edits ----------------------------------------------------------------------------------

int32_t TNetDoc_SetText(TNetDoc* doc, tova_pix item, const char* text, int32_t length, int32_t origin)
{
    TPageOutline* outline = Outline(doc);
    int32_t old_offset = 0, old_length = 0;
    // Getting the range doubles as the test that the item is a text.
    if (!TPageOutline_TextRange(outline, item, &old_offset, &old_length)) {
        TOVA_ASSERT_MSG(false, "a text operation on a text item");
        return TOVA_E_INVAL;
    }
    int32_t offset = 0, stored = 0;
    // Stored before the item is touched, so that running out of memory leaves the old text in
    // place.
    if (!TPageOutline_StoreString(outline, text, text ? (length > 0 ? length : 0) : 0, TOVA_OUTLINE_STORE_KEEPSPACE,
                                  &offset, &stored))
        return TOVA_E_NOMEM;
    // The item is pointed at the new range before the old one is freed, so it does not name freed
    // bytes in between.
    TPageOutline_SetTextRange(outline, item, offset, stored, nullptr, nullptr);
    if (old_length > 0)
        TPageOutline_FreeString(outline, old_offset, old_length);
    if (TPageMaker* page_maker = PaneMaker(doc)) {
        // The difference tells how far the text has moved in the content string: from offset 100
        // to 340 it is 240. The text is already replaced when the page maker answers, and an
        // answer other than 0 ends the call without the listener being told.
        const int32_t told = TPageMaker_TextReplaced(page_maker, item, offset, stored, offset - old_offset, origin);
        if (told != 0)
            return told;
    }
    return ListenerEvent(doc, TOVA_NETDOC_EVENT_TEXT_CHANGED, item) ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t TNetDoc_AppendText(TNetDoc* doc, tova_pix item, const char* text, int32_t length, uint32_t flags)
{
    TPageOutline* outline = Outline(doc);
    if (!IsPlainText(doc, item))
        return TOVA_E_GENERIC;
    int32_t old_offset = 0, old_length = 0;
    (void)TPageOutline_TextRange(outline, item, &old_offset, &old_length);
    if (text == nullptr || length < 0)
        length = 0;
    // White space at the seam is reduced when no flags are given: a text ending in a space keeps
    // it, and the added text loses its leading bytes up to 0x20. "foo " with " \n bar" becomes
    // "foo bar". Two blanks within the added text are left alone.
    if (old_length > 0 && flags == 0 && length > 0) {
        const char* base = TPageOutline_LockContent(outline);
        const bool ends_white = IsWhiteOrControl(base[old_offset + old_length - 1]);
        TPageOutline_UnlockContent(outline);
        while (ends_white && length > 0 && IsWhiteOrControl(*text)) {
            ++text;
            --length;
        }
    }
    int32_t offset = old_offset, total = old_length;
    // With a free list a new string may land in any free block, so the old and new parts could not
    // be relied on to touch; they are joined first and stored as one.
    if (outline->fFlag & TOVA_OUTLINE_ENABLE_FREELIST) {
        // Both texts go into one new block; the old one is freed.
        auto* joined = static_cast<char*>(tova_std_memory_alloc(old_length + length + 1));
        if (joined == nullptr)
            return TOVA_E_NOMEM;
        const char* base = TPageOutline_LockContent(outline);
        memcpy(joined, base + old_offset, size_t(old_length));
        TPageOutline_UnlockContent(outline);
        memcpy(joined + old_length, text, size_t(length));
        const tova_bool stored = TPageOutline_StoreString(outline, joined, old_length + length,
                                                          TOVA_OUTLINE_STORE_KEEPSPACE, &offset, &total);
        tova_std_memory_free(joined);
        if (!stored)
            return TOVA_E_NOMEM;
        TPageOutline_SetTextRange(outline, item, offset, total, nullptr, nullptr);
        if (old_length > 0)
            TPageOutline_FreeString(outline, old_offset, old_length);
    } else {
        // Without a free list a text can grow only at the end of the content string. At offset 100
        // with length 20 this works while the content is 120 bytes long; at 130 something else
        // follows, and the caller gets TOVA_E_GENERIC with nothing changed.
        if (old_offset + old_length != outline->fContentStringLen)
            return TOVA_E_GENERIC;
        if (length == 0)
            return TOVA_E_OK;
        int32_t at = 0, stored = 0;
        if (!TPageOutline_StoreString(outline, text, length, TOVA_OUTLINE_STORE_KEEPSPACE, &at, &stored))
            return TOVA_E_NOMEM;
        // The offset stays and only the length grows, because the added bytes stand right behind
        // the old ones.
        total = old_length + stored;
        TPageOutline_SetTextRange(outline, item, offset, total, nullptr, nullptr);
    }
    // The page maker gets the old range along with the new one, since the text may have moved. Its
    // answer does not change the result.
    if (TPageMaker* page_maker = PaneMaker(doc))
        (void)TPageMaker_TextAppended(page_maker, item, offset, total, old_offset, old_length);
    // While a fragment is being parsed into a range, the listener does not hear of texts that
    // grow.
    if (doc->fFlag & TOVA_NETDOC_PARTIALPARSE)
        return TOVA_E_OK;
    return ListenerEvent(doc, TOVA_NETDOC_EVENT_TEXT_CHANGED, item) ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t TNetDoc_SplitText(TNetDoc* doc, tova_pix item, int32_t char_offset, tova_pix* out_item, int32_t origin)
{
    *out_item = tova_pix_nil;
    TPageOutline* outline = Outline(doc);
    int32_t offset = 0, length = 0;
    if (!TPageOutline_TextRange(outline, item, &offset, &length))
        return TOVA_E_INVAL;
    const tova_pix parent = TTree_Parent(Tree(doc), item);
    // An item under one of the two holders has a parent but is not part of a tree that anyone lays
    // out, so it is split without asking or telling the page maker.
    const bool attached = parent != tova_pix_nil && parent != outline->fUnchainRoot && parent != outline->fDeleteRoot;
    if (attached) {
        if (TPageMaker* page_maker = PaneMaker(doc)) {
            // Asked with an empty run before anything changes: if the page maker cannot take an
            // insertion now, the script is sent back to call again with the text still whole.
            const int32_t may = TPageMaker_NodeInserted(page_maker, parent, TTree_Next(Tree(doc), item),
                                                         tova_pix_nil, tova_pix_nil, origin);
            if (may == TOVA_E_WOULDBLOCK || may == TOVA_E_NOMEM)
                return may;
        }
    }
    // The text is copied out first: storing may move the content string.
    char* copy = CopyOfContent(outline, offset, length);
    if (copy == nullptr)
        return TOVA_E_NOMEM;
    int32_t split = 0;
    const uint32_t variant = TPageOutline_ItemVariant(outline, item);
    const bool plain = !(variant & (TOVA_OUTLINE_VARIANT_NBSP | TOVA_OUTLINE_VARIANT_SHY));
    // A no-break-space or soft-hyphen item splits only at its start.
    if (TNetDoc_CharOffsetToBytes(doc, copy, length, TextCharSet(outline), char_offset, &split) != 0 ||
        (!plain && split > 0 && split < length)) {
        tova_std_memory_free(copy);
        return TOVA_E_INVAL;
    }
    // An offset at byte 4 of a 10-byte text leaves 4 bytes in the item and puts 6 into the new
    // one. A split at the very end makes an empty new text.
    const int32_t rest = length - split;
    tova_pix made = tova_pix_nil;
    // The new item gets the same kind as the one it is split from, so no-break spaces and soft
    // hyphens keep their treatment. With nothing left over, an ordinary empty text is made
    // instead.
    if (rest > 0 && (variant & TOVA_OUTLINE_VARIANT_NBSP))
        made = TPageOutline_AddNbspText(outline, outline->fUnchainRoot, copy + split, rest, -1);
    else if (rest > 0 && (variant & TOVA_OUTLINE_VARIANT_SHY))
        made = TPageOutline_AddShyText(outline, outline->fUnchainRoot, copy + split, rest, -1);
    else
        made = TPageOutline_AddText(outline, outline->fUnchainRoot, copy + split, rest, TOVA_OUTLINE_STORE_KEEPSPACE,
                                    -1);
    tova_std_memory_free(copy);
    if (made == tova_pix_nil)
        return TOVA_E_NOMEM;
    if (split < length) {
        // The item keeps the part before the offset; its tail block stays in
        // place until the item's text is replaced or freed. The page shows
        // the item's new text as it shows any text set on it.
        TPageOutline_SetTextRange(outline, item, offset, split, nullptr, nullptr);
        if (TPageMaker* page_maker = attached ? PaneMaker(doc) : nullptr) {
            const int32_t told = TPageMaker_TextReplaced(page_maker, item, offset, split, 0, origin);
            if (told != 0)
                return told;
        }
    }
    if (attached) {
        // The parent and the next sibling are read again, because the page maker has been called
        // since they were first used. An item that is not attached skips this, and its second half
        // stays among the kept items.
        const int32_t inserted =
            TNetDoc_InsertNodes(doc, TTree_Parent(Tree(doc), item), TTree_Next(Tree(doc), item), made, made, origin);
        if (inserted != 0)
            return inserted;
    }
    *out_item = made;
    return TOVA_E_OK;
}

int32_t TNetDoc_NormalizeText(TNetDoc* doc, tova_pix element, int32_t origin)
{
    TTree* tree = Tree(doc);
    if (TTree_FirstChild(tree, element) == tova_pix_nil)
        return TOVA_E_OK;
    if (TPageMaker* page_maker = PaneMaker(doc)) {
        const int32_t may = TPageMaker_NodeRemoved(page_maker, element, tova_pix_nil, tova_pix_nil, origin);
        // TOVA_E_WOULDBLOCK from this function means that a run was merged and the caller should
        // come back for the next, so a page maker that cannot act yet is reported with a different
        // code.
        if (may == TOVA_E_WOULDBLOCK)
            return TOVA_E_IOSLEEP;
        if (may == TOVA_E_NOMEM)
            return may;
    }
    // The first plain text item in document order followed by another.
    tova_pix first = tova_pix_nil;
    // The search covers the whole subtree, not just the element's own children, and looks for a
    // text whose very next sibling is a text as well.
    for (tova_pix at = TTree_FirstChild(tree, element); at != tova_pix_nil; at = TTree_NextInOrder(tree, at, element)) {
        const tova_pix next = TTree_Next(tree, at);
        if (next != tova_pix_nil && IsPlainText(doc, at) && IsPlainText(doc, next)) {
            first = at;
            break;
        }
    }
    if (first == tova_pix_nil)
        return TOVA_E_OK;
    TPageOutline* outline = Outline(doc);
    int32_t total = 0;
    tova_pix last = first;
    // Takes the run as far as plain texts follow one another: "ab", "c", "def" give a total of 6,
    // with the third as `last`. A no-break-space item or an element ends it.
    for (tova_pix at = first; at != tova_pix_nil && IsPlainText(doc, at); at = TTree_Next(tree, at)) {
        int32_t offset = 0, length = 0;
        (void)TPageOutline_TextRange(outline, at, &offset, &length);
        total += length;
        last = at;
    }
    auto* joined = static_cast<char*>(tova_std_memory_alloc(total + 1));
    if (joined == nullptr)
        return TOVA_E_NOMEM;
    // The joined text is built before any item is removed, while the ranges of all the items in
    // the run are still readable.
    int32_t filled = 0;
    const char* base = TPageOutline_LockContent(outline);
    for (tova_pix at = first;; at = TTree_Next(tree, at)) {
        int32_t offset = 0, length = 0;
        (void)TPageOutline_TextRange(outline, at, &offset, &length);
        memcpy(joined + filled, base + offset, size_t(length));
        filled += length;
        if (at == last)
            break;
    }
    TPageOutline_UnlockContent(outline);
    // The items after the first go, and the first then gets the whole text. When the removal is
    // refused or put off, the first keeps its old text and nothing is lost.
    int32_t result = TNetDoc_RemoveNodes(doc, TTree_Parent(tree, first), TTree_Next(tree, first), last, origin);
    if (result == 0)
        result = TNetDoc_SetText(doc, first, joined, total, origin);
    tova_std_memory_free(joined);
    // Success is reported as TOVA_E_WOULDBLOCK so that the caller calls again. With "a", "b", an
    // element, "c", "d" the first call makes "ab", the second "cd", and the third finds no pair
    // and returns 0.
    return result == 0 ? TOVA_E_WOULDBLOCK : result;
}

// ---- Busy queries and parser hooks ---------------------------------------------------------------

namespace {

bool RangeActive(TNetDoc* doc) { return (doc->fFlag & TOVA_NETDOC_PARTIALPARSE) != 0; }

bool RelatedToRange(TNetDoc* doc, tova_pix item)
{
    // True in both directions: for an item that holds the range's parent and for one that lies
    // below it. Without a range parent nothing is related.
    const tova_pix range = doc->fRangeParent;
    if (range == tova_pix_nil || item == tova_pix_nil)
        return false;
    return TPageOutline_IsAncestorOf(Outline(doc), item, range) || TPageOutline_IsAncestorOf(Outline(doc), range, item);
}

}  // namespace

tova_bool TNetDoc_IsMutationPending(TNetDoc* doc, tova_pix item)
{
    // The owner of a range parse waits for it to end, wherever in the tree the parse puts its
    // items.
    if (RangeActive(doc) && item == doc->fRangeOwner)
        return tova_true;
    TPageMaker* page_maker = PaneMaker(doc);
    return page_maker ? TPageMaker_IsMutationRequester(page_maker, item) : tova_false;
}

tova_bool TNetDoc_IsInMutationRange(TNetDoc* doc, tova_pix item)
{
    // An item counts as affected while the parse may still add or remove things above or below it;
    // otherwise the page maker's queued changes decide.
    if (RangeActive(doc) && RelatedToRange(doc, item))
        return tova_true;
    TPageMaker* page_maker = PaneMaker(doc);
    return page_maker ? TPageMaker_IsInPendingMutation(page_maker, item) : tova_false;
}

tova_bool TNetDoc_IsItemBusy(TNetDoc* doc, tova_pix item)
{
    return TNetDoc_IsMutationPending(doc, item) || TNetDoc_IsInMutationRange(doc, item) ? tova_true : tova_false;
}

tova_bool TNetDoc_IsInPartialRange(TNetDoc* doc, tova_pix item)
{
    if (RangeActive(doc) && RelatedToRange(doc, item))
        return tova_true;
    // Differs from the mutation-range test in what it asks the page maker, whose pending changes
    // are a separate question from its pending mutations.
    TPageMaker* page_maker = PaneMaker(doc);
    return page_maker ? TPageMaker_IsInPendingChange(page_maker, item) : tova_false;
}

tova_bool TNetDoc_IsItemRetained(TNetDoc* doc, tova_pix item)
{
    TContentParser* parser = TNetDoc_Parser(doc);
    // Without a bound parser no element can be open, so the item counts as closed.
    if (!(parser->fBindFlag & TOVA_CONTENTPARSER_BOUND) || parser->fClass == nullptr ||
        parser->fClass->fIsItemRetained == nullptr)
        return tova_false;
    return parser->fClass->fIsItemRetained(parser, item);
}

int32_t TNetDoc_QueryUnchain(TNetDoc* doc, int32_t origin, tova_pix item)
{
    TContentParser* parser = TNetDoc_Parser(doc);
    // A missing parser or hook is an error here, whereas the checks before a change take a missing
    // hook as consent.
    if (!(parser->fBindFlag & TOVA_CONTENTPARSER_BOUND) || parser->fClass == nullptr ||
        parser->fClass->fQueryUnchain == nullptr)
        return TOVA_E_INVAL;
    return parser->fClass->fQueryUnchain(parser, origin, item);
}

int32_t TNetDoc_NotifyDetach(TNetDoc* doc, tova_pix item)
{
    TContentParser* parser = TNetDoc_Parser(doc);
    // Tells the caller whether the parser could be told at all. The internal detach hook skips a
    // missing operation silently and does not look at the bound flag.
    if (!(parser->fBindFlag & TOVA_CONTENTPARSER_BOUND) || parser->fClass == nullptr ||
        parser->fClass->fDetach == nullptr)
        return TOVA_E_INVAL;
    parser->fClass->fDetach(parser, item);
    return TOVA_E_OK;
}

// ---- Character offsets ---------------------------------------------------------------------------

int32_t TNetDoc_CharOffsetToBytes(TNetDoc*, const char* text, int32_t length, int32_t charset, int32_t char_offset,
                                  int32_t* out_bytes)
{
    *out_bytes = -1;
    if (char_offset < 0)
        return TOVA_E_INVAL;
    // Answered without a scan, so offset 0 holds for an empty text too.
    if (char_offset == 0) {
        *out_bytes = 0;
        return TOVA_E_OK;
    }
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, text, length, charset);
    int32_t chars = 0, bytes = 0;
    (void)TCharSetScan_Measure(&scan, char_offset, &chars, &bytes, tova_true);
    // The measure stops before a character cut off at the text's end, which
    // scripts count as one: the offset past it is the text's end.
    if (chars + 1 == char_offset && bytes < length) {
        // Four one-byte characters followed by the first byte of a two-byte one are 5 bytes: the
        // measure gives 4 characters and 4 bytes, and character offset 5 becomes byte 5.
        chars = char_offset;
        bytes = length;
    }
    // Too few characters before the end make the offset invalid: 5 in a text of 3. The output then
    // still holds -1.
    if (chars < char_offset)
        return TOVA_E_INVAL;
    *out_bytes = bytes;
    return TOVA_E_OK;
}

int32_t TNetDoc_TextRangeBytes(TNetDoc* doc, tova_pix item, int32_t char_start, int32_t char_count,
                               int32_t* out_offset, int32_t* out_count)
{
    // Either output may be nil when the caller does not want it. Both are set to -1 first, so each
    // failing way out leaves them so.
    if (out_offset)
        *out_offset = -1;
    if (out_count)
        *out_count = -1;
    TPageOutline* outline = Outline(doc);
    int32_t offset = 0, length = 0;
    if (char_start < 0 || char_count < 0 || !TPageOutline_TextRange(outline, item, &offset, &length))
        return TOVA_E_INVAL;
    // Scans run over a copy: the content string is never held across a call.
    char* copy = CopyOfContent(outline, offset, length);
    if (copy == nullptr)
        return TOVA_E_NOMEM;
    int32_t start = 0, count = 0;
    // The start is counted from the beginning of the item's own text, not of the content string,
    // and one past the end is an error. For "hello", start 3 with count 9 gives offset 3 and, cut
    // at the end, 2 bytes.
    int32_t result = TNetDoc_CharOffsetToBytes(doc, copy, length, TextCharSet(outline), char_start, &start);
    // A count that runs past the end stops there.
    if (result == 0 &&
        TNetDoc_CharOffsetToBytes(doc, copy + start, length - start, TextCharSet(outline), char_count, &count) != 0)
        count = length - start;
    tova_std_memory_free(copy);
    if (result != 0)
        return result;
    if (out_offset)
        *out_offset = start;
    if (out_count)
        *out_count = count;
    return TOVA_E_OK;
}

// ---- Event targets ---------------------------------------------------------------------------

namespace {

tova_bool LookUpEventTarget(TNetDoc* doc, tova_pix item, bool make, TPageScriptContext** out_context,
                            tova_pix* out_target)
{
    if (out_context)
        *out_context = nullptr;
    if (out_target)
        *out_target = tova_pix_nil;
    TBrowserPane* pane = TNetDoc_Pane(doc);
    TPageLayout* layout = TBrowserPane_PageLayout(pane);
    // A document nothing shows has no targets, which is not a failure: both outputs stay nil and
    // the answer is true.
    if (!pane || !layout) {
        tovaDebugPrintfPeer("[Trace] tova_netdoc_tree:%d event target without a pane\n", __LINE__);
        return tova_true;
    }
    TPageEditor* editor = &layout->fEditor;
    TPageOutline* outline = Outline(doc);
    const int32_t type = TPageOutline_ItemTypeID(outline, item);
    // Simple elements, texts and comments have no target of their own and get neither a target nor
    // the context.
    if (type != TOVA_OUTLINE_TYPEID_ROOT && type != TOVA_OUTLINE_TYPEID_ELEMENT)
        return tova_true;
    if (out_context)
        *out_context = pane->fScriptContext;
    const bool root = type == TOVA_OUTLINE_TYPEID_ROOT;
    tova_pix record = root ? editor->fElementRoot
                           : TTree_ReadItem<TOutlineItem>(&outline->fTree, item).uElement.fEditorElement;
    // Remembered so that the outline item is written back only when the editor has put another
    // layout record in its place.
    const tova_pix had = record;
    // The layout root is the layout's to make: the root has no target before it.
    if (root && !record)
        return tova_true;
    // An editor without the operation fails a caller that needs a target made, but not one that
    // just looks for it.
    if (!editor->fClass || !editor->fClass->fEventTargetOf)
        return make ? tova_false : tova_true;
    const tova_pix target = editor->fClass->fEventTargetOf(editor, &record, item, make ? tova_true : tova_false);
    // The item is locked after the editor's operation has returned, since that may allocate and
    // move blocks. Without this store the layout record would not be found at the next lookup. The
    // root's record belongs to the layout and is not written here.
    if (!root && record != had) {
        auto* data = static_cast<TOutlineItem*>(TTree_LockItem(&outline->fTree, item));
        data->uElement.fEditorElement = record;
        TTree_UnlockItem(&outline->fTree, item);
    }
    if (out_target)
        *out_target = target;
    // A missing target is a failure only when one was to be made; the find form reports it through
    // the nil output.
    return make && !target ? tova_false : tova_true;
}

}  // namespace

tova_bool TNetDoc_EventTarget(TNetDoc* doc, tova_pix item, TPageScriptContext** out_context, tova_pix* out_target)
{
    return LookUpEventTarget(doc, item, true, out_context, out_target);
}

tova_bool TNetDoc_FindEventTarget(TNetDoc* doc, tova_pix item, TPageScriptContext** out_context,
                                  tova_pix* out_target)
{
    return LookUpEventTarget(doc, item, false, out_context, out_target);
}
