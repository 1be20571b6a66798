// Layout tree building: containing contexts and offsets, the insertion
// primitives, element items, box kinds and the root and body boxes.
#include "tova/libwww/layout/tova_editor_append.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_marquee.h"
#include "tova/libwww/layout/tova_editor_mutation.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"
#include "tova/libwww/layout/tova_editor_wrap.h"

namespace {

using editorsteps::TypeOf;
using editorsteps::Parent;
// A range test, so it holds as long as the type numbers of the contexts stay next to each other,
// from TOVA_EDITOR_TYPEID_CONTEXT up to TOVA_EDITOR_TYPEID_INLINECONTEXT. A context type numbered
// outside that range would end the climbs in TPageEditor_StackingContextOf and
// TPageEditor_ParagraphStackingContext with nil.
bool IsContextType(int32_t id) { return id >= TOVA_EDITOR_TYPEID_CONTEXT && id <= TOVA_EDITOR_TYPEID_INLINECONTEXT; }
bool IsAnonymous(TPageEditor* e, tova_pix pix)
{
    return (TPageEditor_ItemVariantFlag(e, pix) & TOVA_EDITOR_COMMONVARIANT_ANONYMOUS) != 0;
}

// The fields of the context records that every context type shares.
TEditorContextHead ContextHead(TPageEditor* e, tova_pix context)
{
    // The head is copied out and the record unlocked before the return, so callers can go on
    // reading other items with no lock held. The item must be a context, or the bytes copied are
    // some other record's fields: callers test its type first or step over float bases.
    TEditorContextHead head;
    const auto* c = TPageEditor_LockAs<TEditorContextHead>(e, context);
    memcpy(&head, c, sizeof(head));
    TPageEditor_Unlock(e, context);
    return head;
}

// Only adds bits. The flags gather over many insertions, and nothing here takes one back.
void SetFlag(TPageEditor* e, uint32_t flag) { e->fEditorFlag |= flag; }

// Gives no result, so a caller cannot branch on it. It stands before the item is made or linked in
// the insertion functions and states which parent types they are written for.
void AssertParent(TPageEditor* e, tova_pix parent, std::initializer_list<int32_t> types, const char* message)
{
    const int32_t id = TypeOf(e, parent);
    for (int32_t t : types)
        if (t == id) return;
    TOVA_ASSERT_MSG(false, message);
}

// Called before the new item is linked wherever both happen, and with the parent, not the item.
// The mark depends on TOVA_EDITOR_MARKDIRTYONAPPEND, so building with the flag off leaves the
// parent's dirty state alone.
void MarkDirtyIfAsked(TPageEditor* e, tova_pix parent)
{
    if (e->fEditorFlag & TOVA_EDITOR_MARKDIRTYONAPPEND) TPageEditor_MarkAppendDirty(e, parent);
}

void Link(TPageEditor* e, tova_pix parent, tova_pix before, tova_pix item)
{
    if (!before && e->fPlaceBefore && e->fPlaceBefore != item && TTree_Parent(&e->fTree, e->fPlaceBefore) == parent)
        before = e->fPlaceBefore;
    TTree_ChainChildBefore(&e->fTree, parent, before, item);
}

// Links a block-level item and closes the paragraph before it.
void LinkBlock(TPageEditor* e, tova_pix parent, tova_pix before, tova_pix block)
{
    // Linked first, because the item in front of the block is known only once it has its place:
    // Link may have put it before fPlaceBefore and not at the end.
    Link(e, parent, before, block);
    const tova_pix previous = TTree_Prev(&e->fTree, block);
    // Just the direct neighbour is looked at. A block at the start of its parent, or after another
    // block, closes nothing.
    if (!previous || TypeOf(e, previous) != TOVA_EDITOR_TYPEID_PARAGRAPH) return;
    auto* p = TPageEditor_LockAs<TEditorParagraph>(e, previous);
    TOVA_ASSERT_MSG(before || !(p->fParaFlag & TOVA_EDITOR_PARA_CLOSED), "a block appended after a closed paragraph");
    p->fParaFlag |= TOVA_EDITOR_PARA_CLOSED;
    TPageEditor_Unlock(e, previous);
}

// The element's document order against another element: true when `a` comes before `b`.
bool Precedes(TPageEditor* e, tova_pix a, tova_pix b)
{
    // With nil on either side the answer is false both ways round, so a context without an element
    // is never taken to come before another one. The count below rises only for comparisons that
    // reach the tree.
    if (!a || !b) return false;
    ++e->fContextOrderCompares;
    return TTree_CompareOrder(&e->fTree, a, 1, b, 1) == TOVA_TREE_ORDER_FIRST;
}

}  // namespace

// ---- Containing contexts, blocks and offsets -----------------------------------------------------

namespace {

// Keeps the element and its inline box (nil for a line break) as the next of the walk's run.
bool PushRunElement(TPageEditor* e, int32_t count, tova_pix element, tova_pix inline_box)
{
    // The path holds pairs: entry k sits in slots 2k and 2k + 1, so entry `count` needs room for 2
    // * (count + 1) slots. The first 64 slots take 32 elements; the 33rd, with count 32, needs 66
    // and doubles the path to 128. One doubling is enough as long as the count grows by one from
    // call to call.
    if (2 * (count + 1) > e->fContainerPathCapacity) {
        const int32_t capacity = e->fContainerPathCapacity ? e->fContainerPathCapacity * 2 : 64;
        // Keeps the size in bytes far below the 32-bit limit, and with it the next doubling: a
        // capacity that passed here can be doubled without overflowing.
        if (capacity > INT32_MAX / int32_t(sizeof(tova_pix)) / 2) return false;
        // Host memory, as the pix tables the walk fills (see there).
        auto* path = static_cast<tova_pix*>(std::realloc(e->fContainerPath, size_t(capacity) * sizeof(tova_pix)));
        // A failed realloc leaves the old block as it was, still owned by fContainerPath, which is
        // why the pointer and the capacity change only after this test.
        if (!path) return false;
        e->fContainerPath = path;
        e->fContainerPathCapacity = capacity;
    }
    e->fContainerPath[2 * count] = element;
    e->fContainerPath[2 * count + 1] = inline_box;
    return true;
}

}  // namespace

// Must be called while fBox still holds the old box, since that decides what is forgotten: any old
// box drops the kept runs, and an old block also drops the remembered block element. Both bind
// functions therefore call it before they write the new box.
void TPageEditor_ElementBoxChanges(TPageEditor* editor, tova_pix element)
{
    // A first box ends no run that was walked: runs stop at elements without one and go on from there.
    const tova_pix box = TPageEditor_Read(editor, element, &TEditorElement::fBox);
    if (box) TPixTable_Clear(&editor->fContainerRuns);
    // Walks for the block element above go past every element whose box is no block.
    if (box && TypeOf(editor, box) == TOVA_EDITOR_TYPEID_BLOCK) TPageEditor_ForgetBlockElements(editor);
}

// Nil in fBlockAsked means that nothing is remembered. TPageEditor_BlockElementAncestor never
// matches nil against an element, so the answer beside it is not used either.
void TPageEditor_ForgetBlockElements(TPageEditor* editor) { editor->fBlockAsked = editor->fBlockAnswer = tova_pix_nil; }

// Gives up everything the upward walks have kept, along with two more tables, and frees the
// memory. The next walk starts again from an empty path: with a null pointer and capacity 0,
// PushRunElement's realloc acts as a plain allocation. It is needed when an element may change its
// place, since the kept answers rest on its ancestors.
void TPageEditor_ForgetContainerRuns(TPageEditor* editor)
{
    TPixTable_Free(&editor->fContainerRuns);
    TPixTable_Free(&editor->fInlineBlocks);
    TPageEditor_ForgetBlockElements(editor);
    TPixTable_Free(&editor->fContentBottoms);
    TPixTable_Free(&editor->fNestMeasures);
    std::free(editor->fContainerPath);
    editor->fContainerPath = nullptr;
    editor->fContainerPathCapacity = 0;
}

tova_pix TPageEditor_FindContainerBlock(TPageEditor* editor, tova_pix element, tova_pix* out_inline)
{
    tova_pix found_inline = tova_pix_nil;
    tova_pix container = tova_pix_nil;
    tova_pix stop = element;
    // Inline-level elements nested deep would make every box appended or
    // closed inside them walk the whole run up to its block again: each run
    // walked is kept, element by element, with where it stops, and a later
    // walk that meets one of its elements goes on from there.
    int32_t run = 0;                   // elements of this walk's run kept in the path
    // `recording` ends at the first known element, as the elements from there on have entries of
    // their own. `kept` turns false when the path cannot grow; the walk and its result are
    // unaffected, and then nothing of it is stored.
    bool recording = true, kept = true;  // the run is still being walked; all of it is in the path
    tova_pix inline_above = tova_pix_nil;  // the first inline past the recorded run
    tova_pix el = element;                 // where the walk ends: nil when it went past the top
    while (el) {
        stop = el;
        // A start or an ancestor that is no element ends the walk without a container, and so does
        // an element that has no box yet. The caller then gets nil for both results, even if an
        // inline was met below.
        if (TypeOf(editor, el) != TOVA_EDITOR_TYPEID_ELEMENT) break;
        const tova_pix box = TPageEditor_Read(editor, el, &TEditorElement::fBox);
        if (!box) break;
        const int32_t id = TypeOf(editor, box);
        if (id == TOVA_EDITOR_TYPEID_BLOCK) {
            // The fields needed are taken in one lock, which is given up before the tree is asked
            // for the table below.
            const auto b = TPageEditor_LockAs<TEditorBlock>(editor, box);
            const int32_t kind = b->fBlockType & TOVA_EDITOR_BOX_DISPLAYMASK;
            const tova_pix content = b->fInline;
            TPageEditor_Unlock(editor, box);
            container = box;
            // A table's wrapper block holds the table as its last child, and content goes into the
            // table, not the wrapper. Anything linked after the table in its wrapper would be
            // returned in its stead.
            if (kind == TOVA_EDITOR_BOX_DISPLAY_TABLE) {
                container = TTree_LastChild(&editor->fTree, box);
                TOVA_ASSERT_MSG(TypeOf(editor, container) == TOVA_EDITOR_TYPEID_TABLE, "a table wrapper without its table");
            }
            // The block's own content inline counts only when no inline nearer to the start was
            // found, so the innermost one wins.
            if (!found_inline) found_inline = content;
            break;
        }
        // A row group, a row, a column or a column group is a container itself and has no content
        // inline. If none was found on the way, the search further up in this function supplies
        // one.
        if (id == TOVA_EDITOR_TYPEID_TBODY || id == TOVA_EDITOR_TYPEID_TROW || id == TOVA_EDITOR_TYPEID_TCOL ||
            id == TOVA_EDITOR_TYPEID_TCOLGROUP) {
            container = box;
            break;
        }
        if (id != TOVA_EDITOR_TYPEID_INLINE && id != TOVA_EDITOR_TYPEID_LINEBREAK) {
            TOVA_ASSERT_MSG(false, "an element's box of an unexpected type");
            break;
        }
        // A line break has no inline that others can go in, so it counts as nil and whatever lies
        // above it is used. It still belongs to the run, as the walk goes on through it.
        const tova_pix own = id == TOVA_EDITOR_TYPEID_INLINE ? box : tova_pix_nil;
        if (!found_inline) found_inline = own;
        // The entry gives the element where the earlier run stopped and the first inline seen from
        // here. That inline also serves the elements recorded below this one, which lie under it
        // in the path and need it as their starting value.
        if (const TPixSlot* known = TPixTable_Find(&editor->fContainerRuns, el)) {
            if (!found_inline) found_inline = tova_pix(known->fB);
            if (!inline_above) inline_above = tova_pix(known->fB);
            recording = false;
            // The loop tests the stop again instead of trusting what it was. If it had no box when
            // the run was kept and now has an inline, the walk simply goes on upward from it; if
            // it is a block, the next round ends there.
            el = tova_pix(known->fA);
            continue;
        }
        if (recording) {
            kept = kept && PushRunElement(editor, run, el, own);
            // Past a known entry nothing is added to the path, but an inline found there may still
            // be the first one above the recorded elements, when the entry itself had none.
            if (kept) ++run;
        } else if (!inline_above) {
            inline_above = own;
        }
        el = Parent(editor, el);
    }
    if (kept) {
        // From the top of the run down: each element's first inline is its own or the one above it.
        tova_pix first = inline_above;
        // For a path of a (line break), b (inline B) and c (line break) with nothing above, k = 2
        // stores nil for c, k = 1 stores B for b and k = 0 passes B on to a. Going the other way,
        // a would be stored before B was known.
        for (int32_t k = run - 1; k >= 0; --k) {
            if (editor->fContainerPath[2 * k + 1]) first = editor->fContainerPath[2 * k + 1];
            TPixSlot* slot = TPixTable_Put(&editor->fContainerRuns, editor->fContainerPath[2 * k]);
            if (!slot) break;  // out of memory the walks stay whole
            // Where the walk ended, nil if it ran past the top. A later walk that jumps to nil
            // ends its loop at once and finds no container, just as this one did.
            slot->fA = el;
            slot->fB = first;
        }
    }
    if (out_inline) {
        // Reached for the table parts, or for a block without a content inline. The search starts
        // above the container's element and takes the nearest block's inline or the nearest inline
        // box. The first block ends it, even if its inline is nil.
        if (!found_inline && container) {
            for (tova_pix up = Parent(editor, stop); up && TypeOf(editor, up) == TOVA_EDITOR_TYPEID_ELEMENT;
                 up = Parent(editor, up)) {
                // This loop asks the elements directly and keeps nothing in fContainerRuns, so its
                // cost is the distance to the next block or inline above the container.
                const tova_pix box = TPageEditor_Read(editor, up, &TEditorElement::fBox);
                const int32_t id = TypeOf(editor, box);
                if (id == TOVA_EDITOR_TYPEID_BLOCK) {
                    found_inline = TPageEditor_Read(editor, box, &TEditorBlock::fInline);
                    break;
                }
                if (id == TOVA_EDITOR_TYPEID_INLINE) {
                    found_inline = box;
                    break;
                }
            }
        }
        *out_inline = container ? found_inline : tova_pix_nil;
    }
    return container;
}

tova_pix TPageEditor_BlockAboveInline(TPageEditor* editor, tova_pix inline_item)
{
    // An inline is linked once, under the inline it is made in, and never
    // moves: what the walk up the chain finds stays true for every inline on
    // it. Past the chain other items may move, so a walk that goes on there is not kept.
    int32_t run = 0;
    // `known` says whether the answer may be stored, `kept` whether the path holds the whole run.
    // Both are needed before the table is written.
    bool kept = true, known = false;
    tova_pix found = tova_pix_nil;
    tova_pix at = inline_item;
    while (at && TypeOf(editor, at) == TOVA_EDITOR_TYPEID_INLINE) {
        // A hit ends the walk, and the inlines passed below it get the same answer. With i3 in i2
        // in i1 and i1 stored, a call for i3 records i3 and i2 and then stores i1's block for
        // both.
        if (const TPixSlot* slot = TPixTable_Find(&editor->fInlineBlocks, at)) {
            found = tova_pix(slot->fA);
            known = true;
            break;
        }
        // The path is shared with TPageEditor_FindContainerBlock as scratch space, so what it
        // holds is good only within one call. Here the second slot of the pair has no use and is
        // set to nil.
        kept = kept && PushRunElement(editor, run, at, tova_pix_nil);
        if (kept) ++run;
        at = Parent(editor, at);
    }
    if (!known) {
        // The answer is fixed if the chain of inlines ended at the top, which gives nil, or
        // directly under a block. In other cases the block is searched for further up and
        // returned, but not stored.
        known = !at || TypeOf(editor, at) == TOVA_EDITOR_TYPEID_BLOCK;
        found = known ? at : TPageEditor_AncestorOfType(editor, at, TOVA_EDITOR_TYPEID_BLOCK);
    }
    for (int32_t k = 0; known && kept && k < run; ++k) {
        TPixSlot* slot = TPixTable_Put(&editor->fInlineBlocks, editor->fContainerPath[2 * k]);
        if (!slot) break;
        slot->fA = found;
    }
    return found;
}

// Answers with the element above whose box is a block, not with that box, and starts at the
// parent, so the element's own box does not count. One question and its answer are remembered. For
// i in b in a div: b was asked before and got the div, so a call for i looks at b, finds it is the
// remembered one and takes over the div.
tova_pix TPageEditor_BlockElementAncestor(TPageEditor* editor, tova_pix element)
{
    // Each inline element nested deep asks for the block above it as it is
    // styled and again as it is formatted, each after the element it is in:
    // the walk stops at the element asked for before, whose answer is its own.
    if (element && element == editor->fBlockAsked) return editor->fBlockAnswer;
    tova_pix found = tova_pix_nil;
    for (tova_pix el = Parent(editor, element); el && TypeOf(editor, el) == TOVA_EDITOR_TYPEID_ELEMENT;
         el = Parent(editor, el)) {
        // An element without a box is passed over like an inline one. That is why giving an
        // element its first block has to drop the remembered answer: the walk behind it may have
        // gone past that element.
        const tova_pix box = TPageEditor_Read(editor, el, &TEditorElement::fBox);
        if (box && TypeOf(editor, box) == TOVA_EDITOR_TYPEID_BLOCK) {
            found = el;
            break;
        }
        // Tested after the box, and the order matters: if the remembered element has a block
        // itself, it is the answer for what is inside it, while the remembered answer lies further
        // up.
        if (el == editor->fBlockAsked) {
            found = editor->fBlockAnswer;
            break;
        }
    }
    // Nil is not remembered as a question, since nil in fBlockAsked already means that there is
    // none.
    if (element) {
        editor->fBlockAsked = element;
        editor->fBlockAnswer = found;
    }
    return found;
}

// The item itself can be the block found. Anonymous blocks are stepped over, as they stand for no
// element; the first block that does gives its element.
tova_pix TPageEditor_EnclosingElementOfBlock(TPageEditor* editor, tova_pix item)
{
    for (tova_pix p = item; p; p = Parent(editor, p))
        if (TypeOf(editor, p) == TOVA_EDITOR_TYPEID_BLOCK && !IsAnonymous(editor, p))
            return TPageEditor_Read(editor, p, &TEditorBlock::fElement);
    return tova_pix_nil;
}

// The marker is reached from the block's content inline: that inline's first child is the marker's
// inline, and its fContent is what is returned. The out value is cleared first, so a block without
// the flag, without content or without that child leaves nil in both.
tova_pix TPageEditor_ListItemMarker(TPageEditor* editor, tova_pix block, tova_pix* out_marker_inline)
{
    if (out_marker_inline) *out_marker_inline = tova_pix_nil;
    const uint32_t flag = TPageEditor_Read(editor, block, &TEditorBlock::fBlockFlag);
    const tova_pix content = TPageEditor_Read(editor, block, &TEditorBlock::fInline);
    if (!(flag & TOVA_EDITOR_BLOCK_HAS_MARKER) || !content) return tova_pix_nil;
    const tova_pix marker = TTree_FirstChild(&editor->fTree, content);
    if (!marker) return tova_pix_nil;
    if (out_marker_inline) *out_marker_inline = marker;
    return TPageEditor_Read(editor, marker, &TEditorInline::fContent);
}

// Searches the context tree from its root, so the cost grows with the number of contexts. Callers
// test TOVA_EDITOR_BLOCK_HASCONTEXT beforehand, because a block without a context would be looked
// for throughout the tree and end at the assertion. A float base answers 2 to keep the search out
// of the boxes under it.
tova_pix TPageEditor_BlockContextOf(TPageEditor* editor, tova_pix block)
{
    // Contexts only: the boxes below a float base hold none of the context tree.
    const tova_pix found = TPageEditor_WalkDown(editor, editor->fContextRoot, [editor, block](tova_pix pix) {
        const int32_t id = TypeOf(editor, pix);
        if (id == TOVA_EDITOR_TYPEID_FLOATBASE) return 2;
        return id == TOVA_EDITOR_TYPEID_BLOCKCONTEXT && TPageEditor_Read(editor, pix, &TEditorBlockContext::fBlock) == block
                   ? 1
                   : 0;
    });
    TOVA_ASSERT_MSG(found, "a block that has a context is missing from the context tree");
    return found;
}

// For an inline, the relatively positioned inlines of its own chain come first, itself included,
// as each has its context at hand. Then the search goes up through the boxes from the paragraph.
// For other items it starts at the parent, so an item's own context is not its answer.
tova_pix TPageEditor_ContextOfItem(TPageEditor* editor, tova_pix item)
{
    tova_pix from = item;
    if (TypeOf(editor, item) == TOVA_EDITOR_TYPEID_INLINE) {
        for (tova_pix i = item; i; i = Parent(editor, i)) {
            if (TypeOf(editor, i) != TOVA_EDITOR_TYPEID_INLINE) break;
            if (TPageEditor_ItemVariantFlag(editor, i) & TOVA_EDITOR_INLINEVARIANT_RELATIVE)
                return TPageEditor_Read(editor, i, &TEditorInline::fInlineContext);
        }
        // From the paragraph that holds the inline's open mark.
        from = Parent(editor, TPageEditor_Read(editor, item, &TEditorInline::fContent));
        // The inline has no open mark in a paragraph yet, so there is no place in the layout tree
        // to search from.
        if (!from) return tova_pix_nil;
    }
    for (tova_pix p = Parent(editor, from); p; p = Parent(editor, p)) {
        const int32_t id = TypeOf(editor, p);
        if (id == TOVA_EDITOR_TYPEID_FLOATBASE) {
            // A float base outside a context, such as a table cell's, has nil here and the search
            // goes on above it.
            const tova_pix context = TPageEditor_Read(editor, p, &TEditorFloatBase::fContext);
            if (context) return context;
        } else if (id == TOVA_EDITOR_TYPEID_BLOCK &&
                   (TPageEditor_Read(editor, p, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_HASCONTEXT)) {
            return TPageEditor_BlockContextOf(editor, p);
        }
    }
    return tova_pix_nil;
}

// Climbs from context to context until one has a z-index of its own kind, TOVA_EDITOR_ZKIND_INDEX;
// the other kinds do not start an order of their own. Coming to an item that is no context means
// the top was passed, and the answer is nil.
tova_pix TPageEditor_StackingContextOf(TPageEditor* editor, tova_pix item)
{
    for (tova_pix c = TPageEditor_ContextOfItem(editor, item); c; c = Parent(editor, c)) {
        if (!IsContextType(TypeOf(editor, c))) return tova_pix_nil;
        if (ContextHead(editor, c).fZKind == TOVA_EDITOR_ZKIND_INDEX) return c;
    }
    return tova_pix_nil;
}

// Looks for two things in one walk up: the nearest context, and the nearest box that positioned
// content is placed against. They can lie at different heights. A relative block gives both at
// once if it has a context, while a float base may supply a context without being the containing
// box.
tova_pix TPageEditor_ParagraphStackingContext(TPageEditor* editor, tova_pix paragraph, tova_pix* out_containing)
{
    tova_pix context = tova_pix_nil, containing = tova_pix_nil;
    for (tova_pix p = Parent(editor, paragraph); p && !(context && containing); p = Parent(editor, p)) {
        const int32_t id = TypeOf(editor, p);
        if (id == TOVA_EDITOR_TYPEID_FLOATBASE) {
            const tova_pix c = TPageEditor_Read(editor, p, &TEditorFloatBase::fContext);
            if (!context && c) context = c;
            // Only an absolute or fixed float base contains. Its first child is the block inside
            // it, and that block is reported, not the base.
            const uint32_t kind = TPageEditor_Read(editor, p, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_KINDMASK;
            if (!containing && (kind == TOVA_EDITOR_FLOATBASE_ISABSOLUTE || kind == TOVA_EDITOR_FLOATBASE_HASFIXEDPOS))
                containing = TTree_FirstChild(&editor->fTree, p);
        } else if (id == TOVA_EDITOR_TYPEID_BLOCK) {
            const uint32_t flag = TPageEditor_Read(editor, p, &TEditorBlock::fBlockFlag);
            if (!context && (flag & TOVA_EDITOR_BLOCK_HASCONTEXT)) context = TPageEditor_BlockContextOf(editor, p);
            if (!containing && (flag & TOVA_EDITOR_BLOCK_RELATIVE)) containing = p;
        }
    }
    // The nearest context may be one without a z-index, for instance a float's. The climb goes on
    // to the one whose order the paragraph is painted in, and the test below turns it to nil if it
    // left the context tree.
    while (context && IsContextType(TypeOf(editor, context)) && ContextHead(editor, context).fZKind != TOVA_EDITOR_ZKIND_INDEX)
        context = Parent(editor, context);
    if (context && !IsContextType(TypeOf(editor, context))) context = tova_pix_nil;
    // Nothing positioned was found on the way, so the block in the stacking context's own float
    // base stands in. Just the plain context type is read for that; with any other type the
    // containing box stays nil.
    if (!containing && context) {
        const tova_pix base = TypeOf(editor, context) == TOVA_EDITOR_TYPEID_CONTEXT
                                  ? TPageEditor_Read(editor, context, &TEditorContext::fFloatBase)
                                  : tova_pix_nil;
        containing = base ? TTree_FirstChild(&editor->fTree, base) : tova_pix_nil;
    }
    if (out_containing) *out_containing = containing;
    return context;
}

namespace {

// Steps up at most `levels` parents. A chain that is too short gives nil, which FloatBaseContext
// and BlockOwnContext accept and answer with nil.
tova_pix Up(TPageEditor* e, tova_pix p, int32_t levels)
{
    while (p && levels-- > 0) p = Parent(e, p);
    return p;
}

// The context of the float base at P unless it is an unpositioned float's.
tova_pix FloatBaseContext(TPageEditor* e, tova_pix p, bool drop_float_kind)
{
    if (!p || TypeOf(e, p) != TOVA_EDITOR_TYPEID_FLOATBASE) return tova_pix_nil;
    const tova_pix context = TPageEditor_Read(e, p, &TEditorFloatBase::fContext);
    if (drop_float_kind && context && ContextHead(e, context).fZKind == TOVA_EDITOR_ZKIND_FLOAT) return tova_pix_nil;
    return context;
}

// The flag is tested before the search, since TPageEditor_BlockContextOf expects a block that has
// a context.
tova_pix BlockOwnContext(TPageEditor* e, tova_pix p)
{
    if (!p || TypeOf(e, p) != TOVA_EDITOR_TYPEID_BLOCK) return tova_pix_nil;
    if (!(TPageEditor_Read(e, p, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_HASCONTEXT)) return tova_pix_nil;
    const tova_pix context = TPageEditor_BlockContextOf(e, p);
    TOVA_ASSERT(context);
    return context;
}

bool In(int32_t v, std::initializer_list<int32_t> set)
{
    for (int32_t s : set)
        if (s == v) return true;
    return false;
}

}  // namespace

// The bind type tells how far the item that names the context lies from the element's box. The
// steps are: settle which box to start from, answer out_skip, turn away the types without a
// context, then go up the number of parents that fits. A new bind type has to be entered in each
// list it belongs to, or it falls through to the last line.
tova_pix TPageEditor_ElementContext(TPageEditor* editor, tova_pix element, int32_t bind_type, int32_t* out_skip)
{
    tova_pix p = TPageEditor_Read(editor, element, &TEditorElement::fBox);
    const bool replaced_block = In(bind_type, {8, 9, 10, 22, 23, 24, 26, 27, 28, 30, 31, 32, 34, 35, 36});
    // For these types fBox is an inline, and later steps count parents from a block. The way there
    // goes through the open mark: its parent is the paragraph, and the paragraph's parent is the
    // block.
    if (replaced_block && p) {
        const tova_pix open = TPageEditor_Read(editor, p, &TEditorInline::fContent);
        p = Parent(editor, Parent(editor, open));  // the block that holds the paragraph of the open mark
    }
    // Written before the early returns, so a caller that asks for it gets a value even when the
    // context is nil. It is 1 for bind types 0, 7 to 10, 19 to 36 and from 40 on, and 0 for 1 to
    // 6, 11 to 18 and 37 to 39.
    if (out_skip) {
        const bool skip = bind_type == 0 || (bind_type >= 7 && bind_type <= 10) ||
                          (bind_type >= 19 && bind_type <= 36) || bind_type >= 40;
        *out_skip = skip ? 1 : 0;
    }
    if (bind_type < 2 || bind_type >= 40 || !p) return tova_pix_nil;
    // For these types the box is the element's own inline. It names its context itself, but only
    // as a relatively positioned one, since a plain inline shares the field's value with its
    // parent.
    if (In(bind_type, {6, 7, 21, 25, 29, 33})) {
        if (!(TPageEditor_ItemVariantFlag(editor, p) & TOVA_EDITOR_INLINEVARIANT_RELATIVE)) return tova_pix_nil;
        const tova_pix context = TPageEditor_Read(editor, p, &TEditorInline::fInlineContext);
        TOVA_ASSERT(context);
        return context;
    }
    // Type 12, for example, looks two parents above the box for a float base and drops the context
    // if it is an unpositioned float's. Type 14 looks in the same place and keeps it. That
    // difference is all the last argument makes.
    if (In(bind_type, {12, 13})) return FloatBaseContext(editor, Up(editor, p, 2), true);
    if (In(bind_type, {3, 5, 8, 22, 26, 30, 34})) return FloatBaseContext(editor, Up(editor, p, 1), true);
    // Types 15 to 20 have no context of their own. Without this line they would reach the end and
    // be looked up as blocks.
    if (bind_type >= 15 && bind_type <= 20) return tova_pix_nil;
    if (In(bind_type, {37, 39})) return BlockOwnContext(editor, Up(editor, p, 3));
    if (bind_type == 38) return FloatBaseContext(editor, Up(editor, p, 4), false);
    if (bind_type == 14) return FloatBaseContext(editor, Up(editor, p, 2), false);
    if (In(bind_type, {4, 9, 23, 27, 31, 35})) return FloatBaseContext(editor, Up(editor, p, 1), false);
    // What is left here is 2, 10, 11, 24, 28, 32 and 36. Of these, 2 and 11 start from the
    // element's box, and the others from the block above the open mark's paragraph.
    return BlockOwnContext(editor, p);
}

namespace {

// Offsets nested deeper than 32 bits hold their sum stop at the largest
// instead of wrapping round to the other side.
int32_t HeldPosition(int64_t v) { return int32_t(v > INT_MAX ? INT_MAX : v < -INT_MAX ? -INT_MAX : v); }

}  // namespace

void TPageEditor_InlineOffsets(TPageEditor* editor, tova_pix item, int32_t* out_dx, int32_t* out_dy)
{
    // Summed in 64 bits and cut to the 32-bit range at the end: 2,000,000,000 and 500,000,000 make
    // 2,147,483,647 and not a negative number. The lower limit is -INT_MAX, so the result is never
    // INT_MIN, the value that marks a position as not set.
    int64_t dx = 0, dy = 0;
    // The item's own offset is included if it is a relative inline. Items that are no relative
    // inline add nothing but do not end the climb, so it runs to the top of the chain.
    for (tova_pix p = item; p; p = Parent(editor, p)) {
        if (TypeOf(editor, p) != TOVA_EDITOR_TYPEID_INLINE ||
            !(TPageEditor_ItemVariantFlag(editor, p) & TOVA_EDITOR_INLINEVARIANT_RELATIVE))
            continue;
        // An inline whose style has not been computed has no record to locate, and counts as not
        // moved.
        if (!TPageEditor_Read(editor, p, &TEditorInline::fInlineStyle)) continue;
        const TEditorInlineStyle* style = TPageEditor_LocateInlineStyle(editor, p);
        dx += style->fOffsetX;
        dy += style->fOffsetY;
        TPageEditor_UnlocateInlineStyle(editor, p);
    }
    *out_dx = HeldPosition(dx);
    *out_dy = HeldPosition(dy);
}

void TPageEditor_MoveByInlines(TPageEditor* editor, tova_pix item, int32_t* io_x, int32_t* io_y)
{
    // The sum is made in 64 bits again, so a position near the limit plus an offset stops at the
    // limit as well.
    int32_t dx = 0, dy = 0;
    TPageEditor_InlineOffsets(editor, item, &dx, &dy);
    *io_x = HeldPosition(int64_t(*io_x) + dx);
    *io_y = HeldPosition(int64_t(*io_y) + dy);
}

// Goes from the inline's content, its open mark, up to the paragraph that holds it. For an inline
// running through several paragraphs this is the one where it starts. Nil if the context has no
// inline or the inline is not yet in a paragraph.
tova_pix TPageEditor_InlineContextParagraph(TPageEditor* editor, tova_pix inline_context)
{
    const tova_pix inline_item = TPageEditor_Read(editor, inline_context, &TEditorInlineContext::fInline);
    tova_pix p = inline_item ? TPageEditor_Read(editor, inline_item, &TEditorInline::fContent) : tova_pix_nil;
    while (p && TypeOf(editor, p) != TOVA_EDITOR_TYPEID_PARAGRAPH) p = Parent(editor, p);
    return p;
}

TRect TPageEditor_InlineContextArea(TPageEditor* editor, tova_pix inline_context)
{
    const TEditorInlineContext ctx = TPageEditor_CopyOf<TEditorInlineContext>(editor, inline_context);
    // A y of INT_MIN means that no line has been recorded for the inline. The recorded area is
    // given as it is, before the inline offsets, which callers add with
    // TPageEditor_OffsetByInlines or TPageEditor_MoveByInlines.
    if (ctx.fArea.fY != INT_MIN) return ctx.fArea;
    // Lines not wrapped yet (or none holding the inline): its paragraph stands
    // for it, which holds every line the inline can be on, before its offsets.
    const tova_pix p = TPageEditor_InlineContextParagraph(editor, inline_context);
    if (!p) return TRect{0, 0, 0, 0};
    const TEditorParagraph para = TPageEditor_CopyOf<TEditorParagraph>(editor, p);
    // The paragraph itself has no position yet, so there is nothing to stand in, and the empty
    // rectangle is the answer.
    if (para.fY == INT_MIN) return TRect{0, 0, 0, 0};
    return TRect{para.fX, para.fY, para.fWidth, para.fHeight};
}

namespace {

// What TPageEditor_RecordInlineAreas hands to RecordArea through the visitor's untyped pointer.
// fLine and fOrdinal change from line to line while the editor and paragraph stay; fOrdinal counts
// the paragraph's lines from 0.
struct AreaRecording {
    TPageEditor* fEditor;
    tova_pix fParagraph;
    TRect fLine;  // nil's y (INT_MIN): forget the area
    int32_t fOrdinal;
};

// Called for the contexts met in a range of items, in two roles: with y INT_MIN it wipes what was
// recorded, with a real line it adds that line. Contexts of other types can be met in the range
// and are passed over.
void RecordArea(void* user, tova_pix context)
{
    auto* r = static_cast<AreaRecording*>(user);
    if (TypeOf(r->fEditor, context) != TOVA_EDITOR_TYPEID_INLINECONTEXT) return;
    // Line numbers count in the paragraph that holds the inline's start only.
    const bool own = TPageEditor_InlineContextParagraph(r->fEditor, context) == r->fParagraph;
    TPageEditor_EditAs<TEditorInlineContext>(r->fEditor, context, [&](TEditorInlineContext* c) {
        const bool forget = r->fLine.fY == INT_MIN;
        // The first line replaces the empty area instead of being joined to it, since a union with
        // a y of INT_MIN would stretch the area up to that value. Later lines widen it: lines at y
        // 120 and 136, each 16 high, make an area from 120 to 152.
        if (forget || c->fArea.fY == INT_MIN) c->fArea = r->fLine;
        else TRect_BoundRect(&c->fArea, &r->fLine, &c->fArea);
        // In a paragraph other than the one the inline starts in, the area still grows but the
        // line numbers are left alone. The mark tells readers that the first and last line do not
        // cover the whole inline.
        if (!own) {
            if (!forget) c->fSpansParagraphs = 1;
            return;
        }
        if (forget) c->fFirstLine = c->fLastLine = TOVA_EDITOR_LINES_NONE;
        else if (c->fFirstLine < 0) c->fFirstLine = c->fLastLine = r->fOrdinal;
        else c->fLastLine = r->fOrdinal;
    });
}

}  // namespace

// Runs in two passes over the paragraph's inline contexts: forget the old areas, then join the
// lines one after another. It works on copies of the paragraph and line records, so no lock is
// held while RecordArea edits the contexts. It has to run again whenever the lines are made anew.
void TPageEditor_RecordInlineAreas(TPageEditor* editor, tova_pix paragraph)
{
    const TEditorParagraph para = TPageEditor_CopyOf<TEditorParagraph>(editor, paragraph);
    AreaRecording r{editor, paragraph, TRect{0, INT_MIN, 0, 0}, 0};
    // An inline that no line holds any more keeps no area of earlier lines.
    TPageEditor_VisitItemContexts(editor, TPageEditor_NextFlowItem(editor, paragraph), tova_pix_nil, RecordArea, &r);
    // Without a line root there are no lines to add, and the contexts stay forgotten, which makes
    // TPageEditor_InlineContextArea fall back on the paragraph.
    if (!para.fLineRoot) return;
    const int32_t y = para.fY == INT_MIN ? 0 : para.fY;
    // Each line is taken whole across its paragraph, as drawing culls lines.
    for (tova_pix line = TTree_FirstChild(&editor->fTree, para.fLineRoot); line;
         line = TTree_Next(&editor->fTree, line), ++r.fOrdinal) {
        const TEditorLineRecord l = TPageEditor_CopyOf<TEditorLine>(editor, line).fLine;
        // A line's y counts from its paragraph: for a paragraph at 100 and a line at 20 with
        // height 16, the area is at y 120 and 16 high. HeldPosition cannot give INT_MIN, so a real
        // line is never taken for the sign to forget. A negative width counts as 0.
        r.fLine = TRect{para.fX, HeldPosition(int64_t(y) + l.fY), para.fWidth < 0 ? 0 : para.fWidth, l.fHeight};
        TPageEditor_VisitItemContexts(editor, l.fFirst, l.fLast, RecordArea, &r);
    }
}

void TPageEditor_OffsetByInlines(TPageEditor* editor, tova_pix item, TRect* rect)
{
    // Left without a value here because TPageEditor_InlineOffsets writes both on every path, 0 and
    // 0 if nothing is offset.
    int32_t dx, dy;
    TPageEditor_InlineOffsets(editor, item, &dx, &dy);
    TRect_Offset(rect, dx, dy);
}

// ---- Insertion primitives --------------------------------------------------------------------------

void TPageEditor_ChainContext(TPageEditor* editor, tova_pix parent, tova_pix context, tova_bool append)
{
    // Siblings are kept in the order they are painted in: negative z-indexes rising, the float
    // base, floats at 0, the others at 0, then positive z-indexes rising. Equal ones follow
    // document order. The searches below rely on that order among the siblings already there and
    // stop at the first fitting place, so a context linked by other means would misplace those
    // that come after it.
    TTree* tree = &editor->fTree;
    const TEditorContextHead self = ContextHead(editor, context);
    const int32_t z = self.fZIndex;
    // A float base stands among the contexts but is none, so it has to be tested for before
    // ContextHead reads an item.
    auto is_base = [&](tova_pix c) { return TypeOf(editor, c) == TOVA_EDITOR_TYPEID_FLOATBASE; };

    if (z > 0) {
        tova_pix after = tova_pix_nil;
        // With siblings -1, base, 0 and 2, a new context of z 1 passes the 2 and stops behind the
        // 0. The base ends the search, as nothing positive may go in front of it.
        for (tova_pix c = TTree_LastChild(tree, parent); c; c = TTree_Prev(tree, c)) {
            if (is_base(c)) {
                after = c;
                break;
            }
            const TEditorContextHead h = ContextHead(editor, c);
            // An appended context's element comes last: every equal one precedes it.
            if (h.fZIndex < z || (h.fZIndex == z && (append || Precedes(editor, h.fElement, self.fElement)))) {
                after = c;
                break;
            }
        }
        TTree_ChainChildAfter(tree, parent, after, context);
        return;
    }
    if (z < 0) {
        // From the end, past everything that paints above it (see below).
        tova_pix after = TTree_LastChild(tree, parent);
        // With siblings -3, -1, base and 0, a new context of z -2 passes the 0, the base and the
        // -1 and goes behind the -3. Here the base is stepped over and does not end the search,
        // since negative contexts lie before it.
        for (; after; after = TTree_Prev(tree, after)) {
            if (is_base(after)) continue;
            const TEditorContextHead h = ContextHead(editor, after);
            if (h.fZIndex < z || (h.fZIndex == z && (append || !Precedes(editor, self.fElement, h.fElement)))) break;
        }
        TTree_ChainChildAfter(tree, parent, after, context);
        return;
    }
    // z = 0: after the negative ones and the float base, the floats and then
    // the others, each run in document order. The place is sought from the
    // end: contexts are mostly made again in document order, so the one
    // before which a context goes is nearly always the last, and a walk from
    // the front would compare the document order of every sibling, at a cost
    // of the nesting's depth each time (a page of deeply nested positioned
    // boxes froze the view for minutes when a script moved it).
    const bool floated = self.fZKind == TOVA_EDITOR_ZKIND_FLOAT;
    // First the positive ones at the end are passed, then the loop looks for the place among those
    // at 0. If it comes to the base, `c` is the base and the context goes directly behind it.
    tova_pix c = TTree_LastChild(tree, parent);
    while (c && !is_base(c) && ContextHead(editor, c).fZIndex > 0) c = TTree_Prev(tree, c);
    for (; c && !is_base(c); c = TTree_Prev(tree, c)) {
        const TEditorContextHead h = ContextHead(editor, c);
        if (h.fZIndex < 0) break;
        const bool other_floated = h.fZKind == TOVA_EDITOR_ZKIND_FLOAT;
        // A float passes the positioned ones to reach the end of the floats, while a positioned
        // one stops at the last float. With base, F1, P1 and P2, an appended float goes behind F1
        // and an appended positioned context behind P2.
        if (floated && !other_floated) continue;
        if (!floated && other_floated) break;
        if (append || !Precedes(editor, self.fElement, h.fElement)) break;
    }
    TTree_ChainChildAfter(tree, parent, c, context);
}

namespace {

tova_pix PlaceContext(TPageEditor* e, tova_pix parent, tova_pix context, tova_bool append)
{
    // Lets both nils through: a context that could not be made stays nil for the caller to test,
    // and one without a parent is returned unlinked, which is how the root context is made.
    if (!context || !parent) return context;
    if (!IsContextType(TypeOf(e, parent))) TOVA_ASSERT_MSG(false, "a context under an item that is no context");
    TPageEditor_ChainContext(e, parent, context, append);
    return context;
}

}  // namespace

tova_pix TPageEditor_NewContext(TPageEditor* editor, tova_pix parent, int32_t z_index, int32_t z_kind,
                                tova_pix element, tova_bool append)
{
    const tova_pix context = TEditorItem_NewContext(editor, z_kind, z_index, element);
    // The flag is set just for a context that goes into the tree, so the root context does not
    // raise it.
    if (context && parent) SetFlag(editor, TOVA_EDITOR_CONTEXTINSERTED);
    return PlaceContext(editor, parent, context, append);
}

tova_pix TPageEditor_NewFloatContext(TPageEditor* editor, tova_pix parent, int32_t z_index, int32_t z_kind,
                                     tova_pix element, tova_bool append)
{
    return PlaceContext(editor, parent, TEditorItem_NewFloatContext(editor, z_kind, z_index, element), append);
}

tova_pix TPageEditor_NewBlockContext(TPageEditor* editor, tova_pix parent, int32_t z_index, int32_t z_kind,
                                     tova_pix element, tova_bool append, tova_pix block)
{
    return PlaceContext(editor, parent, TEditorItem_NewBlockContext(editor, z_kind, z_index, element, block), append);
}

tova_pix TPageEditor_NewInlineContext(TPageEditor* editor, tova_pix parent, int32_t z_index, int32_t z_kind,
                                      tova_pix element, tova_bool append, tova_pix block, tova_pix inline_item)
{
    return PlaceContext(editor, parent,
                        TEditorItem_NewInlineContext(editor, z_kind, z_index, element, block, inline_item), append);
}

namespace {

// A float base with its float root and first band: the float root stays out of the tree.
tova_pix MakeFloatBase(TPageEditor* e, uint32_t variant, uint32_t kind)
{
    // Made from the inside out: the root and its first band are joined before the base that names
    // the root. A nil at any step is passed on as nil, and the base itself is linked by the
    // caller.
    const tova_pix root = TEditorItem_NewFloatRoot(e);
    if (!root) return tova_pix_nil;
    const tova_pix band = TEditorItem_NewFloatBand(e);
    if (!band) return tova_pix_nil;
    Link(e, root, tova_pix_nil, band);
    return TEditorItem_NewFloatBase(e, root, variant, kind);
}

}  // namespace

tova_pix TPageEditor_NewFloatBase(TPageEditor* editor, tova_pix parent, uint32_t kind)
{
    AssertParent(editor, parent,
                 {TOVA_EDITOR_TYPEID_CONTEXT, TOVA_EDITOR_TYPEID_FLOATCONTEXT, TOVA_EDITOR_TYPEID_TCELL,
                  TOVA_EDITOR_TYPEID_TCAPTION, TOVA_EDITOR_TYPEID_MARQUEE, TOVA_EDITOR_TYPEID_SCROLL},
                 "a float base under an item that cannot hold one");
    const tova_pix base = MakeFloatBase(editor, 0, kind);
    if (!base) return tova_pix_nil;
    Link(editor, parent, tova_pix_nil, base);
    const int32_t id = TypeOf(editor, parent);
    if (id == TOVA_EDITOR_TYPEID_CONTEXT || id == TOVA_EDITOR_TYPEID_FLOATCONTEXT) {
        // The base and its context name each other. Under a cell, a caption, a marquee or a scroll
        // box this is skipped, and searches for a context go past such a base to what lies above.
        TPageEditor_LockAs<TEditorFloatBase>(editor, base)->fContext = parent;
        TPageEditor_Unlock(editor, base);
        // Both context records name their float base in the same place.
        if (id == TOVA_EDITOR_TYPEID_CONTEXT)
            TPageEditor_LockAs<TEditorContext>(editor, parent)->fFloatBase = base;
        else
            TPageEditor_LockAs<TEditorFloatContext>(editor, parent)->fFloatBase = base;
        TPageEditor_Unlock(editor, parent);
    }
    return base;
}

tova_pix TPageEditor_NewCellFloatBase(TPageEditor* editor, tova_pix cell)
{
    AssertParent(editor, cell, {TOVA_EDITOR_TYPEID_TCELL}, "a cell float base outside a cell");
    // The base of a cell stands for no element, hence the anonymous variant. The cell's content is
    // in normal flow inside it, which the kind says along with the cell bit.
    const tova_pix base = MakeFloatBase(editor, TOVA_EDITOR_COMMONVARIANT_ANONYMOUS,
                                        TOVA_EDITOR_FLOATBASE_ISTABLECELL | TOVA_EDITOR_FLOATBASE_ISNORMALFLOW);
    if (base) Link(editor, cell, tova_pix_nil, base);
    return base;
}

tova_pix TPageEditor_NewBlockFloatBase(TPageEditor* editor, tova_pix block, tova_pix before, uint32_t kind)
{
    AssertParent(editor, block, {TOVA_EDITOR_TYPEID_BLOCK}, "a block float base outside a block");
    const tova_pix base = MakeFloatBase(editor, 0, kind);
    if (!base) return tova_pix_nil;
    // Linked with the plain Link and not LinkBlock: a float base among a block's children leaves
    // the paragraph before it open, so text can go on there.
    Link(editor, block, before, base);
    SetFlag(editor, TOVA_EDITOR_BLOCKINSERTED);
    return base;
}

namespace {

tova_pix NewBlockOfVariant(TPageEditor* e, tova_pix parent, tova_pix before, int32_t block_type, uint32_t variant)
{
    AssertParent(e, parent, {TOVA_EDITOR_TYPEID_FLOATBASE, TOVA_EDITOR_TYPEID_BLOCK, TOVA_EDITOR_TYPEID_TCELL},
                 "a block under an item that cannot hold one");
    // The block is made before anything is changed, so a failure leaves the parent neither marked
    // dirty nor altered. The other insertion functions that mark their parent keep to the same
    // order.
    const tova_pix block = TEditorItem_NewBlock(e, block_type, variant);
    if (!block) return tova_pix_nil;
    MarkDirtyIfAsked(e, parent);
    LinkBlock(e, parent, before, block);
    return block;
}

}  // namespace

tova_pix TPageEditor_NewBlock(TPageEditor* editor, tova_pix parent, tova_pix before, int32_t block_type)
{
    return NewBlockOfVariant(editor, parent, before, block_type, 0);
}

tova_pix TPageEditor_NewAnonymousBlock(TPageEditor* editor, tova_pix parent, tova_pix before, int32_t block_type)
{
    return NewBlockOfVariant(editor, parent, before, block_type, TOVA_EDITOR_COMMONVARIANT_ANONYMOUS);
}

// The block is the table's wrapper. TPageEditor_FindContainerBlock takes a wrapper's last child
// for the table, so the table has to stay at its end.
tova_pix TPageEditor_NewTable(TPageEditor* editor, tova_pix block, tova_pix before, uint32_t variant)
{
    AssertParent(editor, block, {TOVA_EDITOR_TYPEID_BLOCK}, "a table outside a block");
    const tova_pix table = TEditorItem_NewTable(editor, variant);
    if (!table) return tova_pix_nil;
    MarkDirtyIfAsked(editor, block);
    Link(editor, block, before, table);
    SetFlag(editor, TOVA_EDITOR_BLOCKINSERTED);
    return table;
}

// Builds a wrapper block, its content inline and the table, for table parts that have no table
// element around them. The block is returned and the table handed out separately; *out_table is
// set at the very end, so it stays nil if a step fails.
tova_pix TPageEditor_NewAnonymousTableBox(TPageEditor* editor, tova_pix parent, tova_pix before, tova_pix* out_table)
{
    if (out_table) *out_table = tova_pix_nil;
    const tova_pix block = TPageEditor_NewAnonymousBlock(editor, parent, before, TOVA_EDITOR_BOX_DISPLAY_TABLE);
    if (!block) return tova_pix_nil;
    const tova_pix content = TEditorItem_NewInline(editor);
    if (!content) return tova_pix_nil;
    // The content inline has no place in the tree: the block's fInline is what leads to it. Walks
    // up its parent chain therefore end in nil there.
    TPageEditor_LockAs<TEditorBlock>(editor, block)->fInline = content;
    TPageEditor_Unlock(editor, block);
    const tova_pix table = TEditorItem_NewTable(editor, TOVA_EDITOR_COMMONVARIANT_ANONYMOUS);
    if (!table) return tova_pix_nil;
    // The style words of an anonymous table: automatic width, no height, no
    // borders, paddings or spacing, separated borders.
    auto* t = TPageEditor_LockAs<TEditorTable>(editor, table);
    TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_SHRINK, 1);
    TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_SPECHEIGHT, -1);
    TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_COLLAPSE, TOVA_STYLE_ENUM_SEPARATE);
    TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_ALIGN, TOVA_STYLE_ENUM_LEFT);
    TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_LAYOUT, TOVA_STYLE_ENUM_AUTO);
    TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_BGATTACHMENT, TOVA_STYLE_ENUM_SCROLL);
    TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_BGREPEAT, TOVA_STYLE_ENUM_REPEAT);
    // The border styles of the four sides are four words in a row, so the side is added to the
    // number of the first.
    for (int32_t side = 0; side < 4; ++side)
        TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_BORDERSTYLE + side, TOVA_STYLE_ENUM_NONE);
    TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_OUTLINESTYLE, TOVA_STYLE_ENUM_NONE);
    TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_BGCOLOR, int32_t(TOVA_STYLE_COLOR_TRANSPARENT));
    TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_VISIBILITY, TOVA_STYLE_ENUM_VISIBLE);
    TPageEditor_Unlock(editor, table);
    Link(editor, block, tova_pix_nil, table);
    SetFlag(editor, TOVA_EDITOR_BLOCKINSERTED);
    if (out_table) *out_table = table;
    return block;
}

namespace {

// A table part under the parent type it needs: made, dirty-marked and linked.
tova_pix LinkTablePart(TPageEditor* e, tova_pix parent, tova_pix before, tova_pix item, bool block_inserted)
{
    // Takes the new item straight from its making, nil included, so the functions below need no
    // test of their own. Captions and cells pass true for `block_inserted`, as they hold blocks;
    // row groups, rows, column groups and columns pass false.
    if (!item) return tova_pix_nil;
    MarkDirtyIfAsked(e, parent);
    Link(e, parent, before, item);
    if (block_inserted) SetFlag(e, TOVA_EDITOR_BLOCKINSERTED);
    return item;
}

}  // namespace

tova_pix TPageEditor_NewTableCaption(TPageEditor* editor, tova_pix table, tova_pix before)
{
    AssertParent(editor, table, {TOVA_EDITOR_TYPEID_TABLE}, "a caption outside a table");
    return LinkTablePart(editor, table, before, TEditorItem_NewTCaption(editor), true);
}

tova_pix TPageEditor_NewTableBody(TPageEditor* editor, tova_pix table, tova_pix before, uint32_t variant)
{
    AssertParent(editor, table, {TOVA_EDITOR_TYPEID_TABLE}, "a row group outside a table");
    return LinkTablePart(editor, table, before, TEditorItem_NewTBody(editor, variant), false);
}

tova_pix TPageEditor_NewTableRow(TPageEditor* editor, tova_pix body, tova_pix before, uint32_t variant)
{
    AssertParent(editor, body, {TOVA_EDITOR_TYPEID_TBODY}, "a row outside a row group");
    return LinkTablePart(editor, body, before, TEditorItem_NewTRow(editor, variant), false);
}

tova_pix TPageEditor_NewTableCell(TPageEditor* editor, tova_pix row, tova_pix before, uint32_t variant)
{
    AssertParent(editor, row, {TOVA_EDITOR_TYPEID_TROW}, "a cell outside a row");
    return LinkTablePart(editor, row, before, TEditorItem_NewTCell(editor, variant), true);
}

// A cell needs four layers before content can go in: the cell, its float base, an anonymous block
// and that block's content inline. The cell is returned for the row's sake, and *out_block is the
// block to fill. It is set only once the content inline is in place.
tova_pix TPageEditor_NewAnonymousTableCell(TPageEditor* editor, tova_pix row, tova_pix before, tova_pix* out_block)
{
    if (out_block) *out_block = tova_pix_nil;
    const tova_pix cell = TPageEditor_NewTableCell(editor, row, before, TOVA_EDITOR_COMMONVARIANT_ANONYMOUS);
    if (!cell) return tova_pix_nil;
    auto* c = TPageEditor_LockAs<TEditorTCell>(editor, cell);
    // An anonymous cell has no attributes or style to take these words from, so they are written
    // here: it spans one column and one row.
    TEditorTCell_SetWord(c, TOVA_EDITOR_TCELL_COLSPAN, 1);
    TEditorTCell_SetWord(c, TOVA_EDITOR_TCELL_ROWSPAN, 1);
    TEditorTCell_SetWord(c, TOVA_EDITOR_TCELL_COLUMN, -1);
    TEditorTCell_SetWord(c, TOVA_EDITOR_TCELL_ROW, -1);
    TPageEditor_Unlock(editor, cell);
    const tova_pix base = TPageEditor_NewCellFloatBase(editor, cell);
    if (!base) return tova_pix_nil;
    const tova_pix block = TPageEditor_NewAnonymousBlock(editor, base, tova_pix_nil, TOVA_EDITOR_BOX_DISPLAY_TCELL);
    if (!block) return tova_pix_nil;
    const tova_pix content = TEditorItem_NewInline(editor);
    if (!content) return tova_pix_nil;
    auto* b = TPageEditor_LockAs<TEditorBlock>(editor, block);
    b->fInline = content;
    b->fBlockFlag |= TOVA_EDITOR_BLOCK_BFCROOT;
    TPageEditor_Unlock(editor, block);
    if (out_block) *out_block = block;
    return cell;
}

tova_pix TPageEditor_NewColumnGroup(TPageEditor* editor, tova_pix table, tova_pix before,
                                    const TEditorColumnRecord* templ, uint32_t variant)
{
    AssertParent(editor, table, {TOVA_EDITOR_TYPEID_TABLE}, "a column group outside a table");
    return LinkTablePart(editor, table, before, TEditorItem_NewTColGroup(editor, templ, variant), false);
}

tova_pix TPageEditor_NewColumn(TPageEditor* editor, tova_pix group, tova_pix before, const TEditorColumnRecord* templ)
{
    AssertParent(editor, group, {TOVA_EDITOR_TYPEID_TCOLGROUP}, "a column outside a column group");
    return LinkTablePart(editor, group, before, TEditorItem_NewTCol(editor, templ), false);
}

tova_pix TPageEditor_NewParagraph(TPageEditor* editor, tova_pix block, tova_pix before)
{
    AssertParent(editor, block, {TOVA_EDITOR_TYPEID_BLOCK}, "a paragraph outside a block");
    // The line root is made first because the paragraph takes it as it is made. It is not linked
    // here, and the paragraph's fLineRoot leads to it.
    const tova_pix lines = TEditorItem_NewLineRoot(editor);
    if (!lines) return tova_pix_nil;
    const tova_pix paragraph = TEditorItem_NewParagraph(editor, lines);
    if (!paragraph) return tova_pix_nil;
    MarkDirtyIfAsked(editor, block);
    Link(editor, block, before, paragraph);
    // Linked before a block, the paragraph is as closed as one a block was
    // appended after: nothing comes at its end any more.
    const tova_pix next = TTree_Next(&editor->fTree, paragraph);
    // The neighbour is read from the tree and not taken from `before`, as Link may have chosen
    // fPlaceBefore when `before` was nil.
    if (next && TypeOf(editor, next) == TOVA_EDITOR_TYPEID_BLOCK)
        TPageEditor_EditAs<TEditorParagraph>(editor, paragraph,
                                             [](TEditorParagraph* p) { p->fParaFlag |= TOVA_EDITOR_PARA_CLOSED; });
    return paragraph;
}

namespace {

tova_pix LinkInline(TPageEditor* e, tova_pix parent, tova_pix before, tova_pix item)
{
    // An inline without a parent is left unlinked and without a shared context; the content inline
    // of a block is such a case.
    if (!item || !parent) return item;
    AssertParent(e, parent, {TOVA_EDITOR_TYPEID_INLINE}, "an inline under an item that is no inline");
    const tova_pix shared = TPageEditor_Read(e, parent, &TEditorInline::fInlineContext);
    // An inline takes over its parent's context when it is made, so the context of a relative
    // inline reaches everything nested in it without a walk. This happens once, here: a change of
    // the parent's field later does not reach the children already linked.
    TPageEditor_LockAs<TEditorInline>(e, item)->fInlineContext = shared;
    TPageEditor_Unlock(e, item);
    Link(e, parent, before, item);
    return item;
}

// An item of a paragraph's inline content: dirty-marked and linked.
tova_pix LinkInParagraph(TPageEditor* e, tova_pix paragraph, tova_pix before, tova_pix item, bool dirty)
{
    // `dirty` is false just for list markers; the other kinds of inline content mark the paragraph
    // if the editor asks for it.
    if (!item) return tova_pix_nil;
    AssertParent(e, paragraph, {TOVA_EDITOR_TYPEID_PARAGRAPH}, "inline content outside a paragraph");
    if (dirty) MarkDirtyIfAsked(e, paragraph);
    Link(e, paragraph, before, item);
    return item;
}

tova_pix NewTextItem(TPageEditor* e, tova_pix paragraph, tova_pix before, uint32_t variant, tova_pix inline_item,
                     int32_t start, int32_t length)
{
    // Made before the text so that a text is never left without its fragment. The single fragment
    // covers the whole range: start 5 and length 12 for both.
    const tova_pix fragment = TEditorItem_NewTextFragment(e, start, length);
    if (!fragment) return tova_pix_nil;
    const tova_pix text = variant == 1   ? TEditorItem_NewTextVariant1(e, inline_item, start, length)
                          : variant == 2 ? TEditorItem_NewTextVariant2(e, inline_item, start, length)
                                         : TEditorItem_NewText(e, inline_item, start, length);
    if (!text) {
        // The fragment was counted as it was made, so it is uncounted again, and that must come
        // before its removal, while the item can still be read.
        TPageEditor_UncountItem(e, fragment);
        TTree_Remove(&e->fTree, fragment);
        return tova_pix_nil;
    }
    // The text goes into the paragraph first and its fragment under it after that. Both links use
    // nil or the caller's `before`, and fPlaceBefore cannot divert the fragment, whose parent is
    // the new text.
    LinkInParagraph(e, paragraph, before, text, true);
    Link(e, text, tova_pix_nil, fragment);
    return text;
}

}  // namespace

tova_pix TPageEditor_NewInline(TPageEditor* editor, tova_pix parent_inline, tova_pix before)
{
    return LinkInline(editor, parent_inline, before, TEditorItem_NewInline(editor));
}

tova_pix TPageEditor_NewRelativeInline(TPageEditor* editor, tova_pix parent_inline, tova_pix before)
{
    return LinkInline(editor, parent_inline, before, TEditorItem_NewRelativeInline(editor));
}

tova_pix TPageEditor_NewText(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                             int32_t start, int32_t length)
{
    return NewTextItem(editor, paragraph, before, 0, inline_item, start, length);
}

tova_pix TPageEditor_NewTextVariant1(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                                     int32_t start, int32_t length)
{
    return NewTextItem(editor, paragraph, before, 1, inline_item, start, length);
}

tova_pix TPageEditor_NewTextVariant2(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                                     int32_t start, int32_t length)
{
    return NewTextItem(editor, paragraph, before, 2, inline_item, start, length);
}

tova_pix TPageEditor_NewLineBreak(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                                  int32_t clear)
{
    return LinkInParagraph(editor, paragraph, before, TEditorItem_NewLineBreak(editor, inline_item, clear), true);
}

tova_pix TPageEditor_NewOpenInline(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item)
{
    return LinkInParagraph(editor, paragraph, before, TEditorItem_NewOpenInline(editor, inline_item), true);
}

tova_pix TPageEditor_NewCloseInline(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item)
{
    const tova_pix close =
        LinkInParagraph(editor, paragraph, before, TEditorItem_NewCloseInline(editor, inline_item), true);
    if (!close) return close;
    // The open mark learns where its inline ends, so it must have been made before the close mark.
    // An inline's content may also be something other than an open mark, which has no field for
    // this, hence the test of the type.
    const tova_pix open = TPageEditor_Read(editor, inline_item, &TEditorInline::fContent);
    if (open && TypeOf(editor, open) == TOVA_EDITOR_TYPEID_OPENINLINE) {
        TPageEditor_LockAs<TEditorOpenInline>(editor, open)->fCloseInline = close;
        TPageEditor_Unlock(editor, open);
    }
    return close;
}

tova_pix TPageEditor_NewInlineBlockMark(TPageEditor* editor, tova_pix paragraph, tova_pix before)
{
    return LinkInParagraph(editor, paragraph, before, TEditorItem_NewInlineBlockMark(editor), true);
}

tova_pix TPageEditor_NewMarker(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                               int32_t ordinal, tova_pix page_image)
{
    return LinkInParagraph(editor, paragraph, before, TEditorItem_NewMarker(editor, inline_item, ordinal, page_image),
                           false);
}

tova_pix TPageEditor_NewImageItem(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                                  tova_pix page_image)
{
    return LinkInParagraph(editor, paragraph, before, TEditorItem_NewImage(editor, inline_item, page_image), true);
}

tova_pix TPageEditor_NewEmbedItem(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                                  tova_pix page_embed)
{
    return LinkInParagraph(editor, paragraph, before, TEditorItem_NewEmbed(editor, inline_item, page_embed), true);
}

tova_pix TPageEditor_NewInputItem(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                                  tova_pix page_input)
{
    return LinkInParagraph(editor, paragraph, before, TEditorItem_NewInput(editor, inline_item, page_input), true);
}

tova_pix TPageEditor_NewIFrameItem(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                                   tova_pix page_frame)
{
    return LinkInParagraph(editor, paragraph, before, TEditorItem_NewIFrame(editor, inline_item, page_frame), true);
}

// The mark keeps the float's place in its parent. Unlike the inline content above, it is not tied
// to one type of parent, so no parent is asserted here or for the absolute mark.
tova_pix TPageEditor_NewFloatMark(TPageEditor* editor, tova_pix parent, tova_pix before, int32_t side)
{
    const tova_pix mark = TEditorItem_NewFloatMark(editor, side);
    if (!mark) return mark;
    MarkDirtyIfAsked(editor, parent);
    Link(editor, parent, before, mark);
    return mark;
}

tova_pix TPageEditor_NewAbsoluteMark(TPageEditor* editor, tova_pix parent, tova_pix before)
{
    const tova_pix mark = TEditorItem_NewAbsoluteMark(editor);
    if (!mark) return mark;
    MarkDirtyIfAsked(editor, parent);
    Link(editor, parent, before, mark);
    return mark;
}

tova_pix TPageEditor_NewMarquee(TPageEditor* editor, tova_pix parent, tova_pix before,
                                const TEditorMarqueeRecord* marquee)
{
    const tova_pix item = TEditorItem_NewMarquee(editor, marquee);
    if (!item) return item;
    // A marquee raises TOVA_EDITOR_BLOCKINSERTED but does not mark its parent dirty, even with
    // TOVA_EDITOR_MARKDIRTYONAPPEND set. The caller has to see to that.
    Link(editor, parent, before, item);
    SetFlag(editor, TOVA_EDITOR_BLOCKINSERTED);
    return item;
}

tova_pix TPageEditor_NewScroll(TPageEditor* editor, tova_pix block, tova_pix before)
{
    AssertParent(editor, block, {TOVA_EDITOR_TYPEID_BLOCK}, "a scroll box outside its block");
    const tova_pix item = TEditorItem_NewScroll(editor);
    if (item) Link(editor, block, before, item);
    return item;
}

// Ties the element, its block and the block's content inline together in both directions. The
// upward searches depend on it: they go from an element to its box by fBox and from a block back
// to its element by fElement.
void TPageEditor_BindElementBlock(TPageEditor* editor, tova_pix element, int32_t bind_type, tova_pix block,
                                  tova_pix inline_item)
{
    TPageEditor_ElementBoxChanges(editor, element);
    // The call before this forgets the block element only if the old box was a block. A first box
    // that is a block changes the answers too, since earlier walks went past the element when it
    // had none.
    TPageEditor_ForgetBlockElements(editor);
    auto* e = TPageEditor_LockAs<TEditorElement>(editor, element);
    // Held in 8 bits, so a bind type has to stay below 256.
    e->fBindType = uint8_t(bind_type);
    e->fBox = block;
    TPageEditor_Unlock(editor, element);
    auto* b = TPageEditor_LockAs<TEditorBlock>(editor, block);
    b->fElement = element;
    b->fInline = inline_item;
    TPageEditor_Unlock(editor, block);
    // The block's fInline was already set to nil then, so a block bound without an inline does not
    // keep an earlier one.
    if (!inline_item) return;
    TPageEditor_LockAs<TEditorInline>(editor, inline_item)->fElement = element;
    TPageEditor_Unlock(editor, inline_item);
}

void TPageEditor_BindElementInline(TPageEditor* editor, tova_pix element, int32_t bind_type, tova_pix inline_item)
{
    // No further forgetting is needed as for a block: an element with an inline is passed by the
    // block search just as one without a box is. The inline is locked without a test for nil, so
    // the caller must have one.
    TPageEditor_ElementBoxChanges(editor, element);
    auto* e = TPageEditor_LockAs<TEditorElement>(editor, element);
    e->fBindType = uint8_t(bind_type);
    e->fBox = inline_item;
    TPageEditor_Unlock(editor, element);
    TPageEditor_LockAs<TEditorInline>(editor, inline_item)->fElement = element;
    TPageEditor_Unlock(editor, inline_item);
}

// Moves a text to a new place in the characters without wrapping it again. If 3 characters come in
// before a text at 10, the call has start 13 and delta 3, and fragments at 10 and 25 go to 13 and
// 28. The length of the fragments is not touched.
void TPageEditor_SetTextRange(TPageEditor* editor, tova_pix text, int32_t start, int32_t length, int32_t delta,
                              int32_t* io_y)
{
    auto* t = TPageEditor_LockAs<TEditorText>(editor, text);
    t->fStart = start;
    t->fLength = length;
    t->fHead.fType = TEditorItem_TypeNumber(TEditorItem_Type(TOVA_EDITOR_TYPEID_TEXT, 0));  // a marked text becomes plain
    TPageEditor_Unlock(editor, text);
    // Stays at INT_MAX for a text without fragments, which then leaves *io_y alone.
    int32_t lowest = INT_MAX;
    for (tova_pix f = TTree_FirstChild(&editor->fTree, text); f; f = TTree_Next(&editor->fTree, f)) {
        auto* fragment = TPageEditor_LockAs<TEditorTextFragment>(editor, f);
        fragment->fStart += delta;
        if (fragment->fLineY < lowest) lowest = fragment->fLineY;
        TPageEditor_Unlock(editor, f);
    }
    // The value is only ever lowered, so a caller can pass the same variable for several texts and
    // end up with the topmost line of them all.
    if (io_y && lowest < *io_y) *io_y = lowest;
}

// ---- Element items, box kinds, root and body boxes ------------------------------------------------

namespace {

tova_bool PlaceElement(TPageEditor* e, tova_pix parent, tova_pix before, const TElementStyleRef* specified,
                       const TElementStyleRef* computed, tova_pix* io_element, uint32_t variant, int32_t pseudo_id)
{
    AssertParent(e, parent, {TOVA_EDITOR_TYPEID_ROOT, TOVA_EDITOR_TYPEID_ELEMENT},
                 "an element item under an item that is neither the root nor an element");
    // An item handed in is placed again and not made anew, so it keeps its identity, its box and
    // its event target. A style that is given replaces the old one, and a null style leaves what
    // the item has.
    if (*io_element) {
        TPageEditor_ForgetContainerRuns(e);  // it may move, and its run with it
        // Placed again, it is in the document again: its target takes events.
        TPageEditor_RefreshEventTarget(e, *io_element);
        TElementStyleStore* store = TPageEditor_StyleStore(e);
        auto* el = TPageEditor_LockAs<TEditorElement>(e, *io_element);
        if (specified) TElementStyleRef_Assign(&el->fDeclaredStyle, specified, store);
        if (computed) TElementStyleRef_Assign(&el->fComputedStyle, computed, store);
        TPageEditor_Unlock(e, *io_element);
    } else {
        const tova_pix made = variant ? TEditorItem_NewGeneratedElement(e, specified, computed, pseudo_id)
                                      : TEditorItem_NewElement(e, specified, computed);
        // *io_element is still nil and nothing is linked, so the caller can try again with the
        // same variable.
        if (!made) return tova_false;
        *io_element = made;
    }
    Link(e, parent, before, *io_element);
    return tova_true;
}

}  // namespace

tova_bool TPageEditor_NewElementItem(TPageEditor* editor, tova_pix parent, tova_pix before,
                                     const TElementStyleRef* specified, const TElementStyleRef* computed,
                                     tova_pix* io_element)
{
    return PlaceElement(editor, parent, before, specified, computed, io_element, 0, 0);
}

tova_bool TPageEditor_NewGeneratedElementItem(TPageEditor* editor, tova_pix parent, tova_pix before,
                                              const TElementStyleRef* specified, const TElementStyleRef* computed,
                                              int32_t pseudo_id, tova_pix* io_element)
{
    return PlaceElement(editor, parent, before, specified, computed, io_element, 1, pseudo_id);
}

tova_bool TPageEditor_NewTextNodeItem(TPageEditor* editor, tova_pix parent, tova_pix before, tova_pix* io_item)
{
    // No runs are forgotten when a text node is placed again: the kept runs consist of elements,
    // and a text node is not among them.
    if (!*io_item) {
        *io_item = TEditorItem_NewTextNode(editor);
        if (!*io_item) return tova_false;
    }
    Link(editor, parent, before, *io_item);
    return tova_true;
}

tova_bool TPageEditor_NewRootElementItem(TPageEditor* editor, const TElementStyleRef* root_style)
{
    // fElementRoot is both input and output, so a second call gives the existing root its new
    // declared style and makes no other. The computed style is passed as null and left to
    // TPageEditor_ComputeRootStyle.
    return TPageEditor_NewElementItem(editor, TTree_Root(&editor->fTree), tova_pix_nil, root_style, nullptr,
                                      &editor->fElementRoot);
}

namespace {

struct BoxKindRow {
    int32_t fDisplay;
    int32_t fKind;
};
// Searched in order by DisplayKind. A display value missing from the table becomes an inline, so a
// new kind of box needs a row here.
constexpr BoxKindRow kBoxKinds[] = {
    {TOVA_STYLE_ENUM_BLOCK, TOVA_EDITOR_BOX_DISPLAY_BLOCK},
    {TOVA_STYLE_ENUM_INLINE_BLOCK, TOVA_EDITOR_BOX_DISPLAY_INLINEBLOCK},
    {TOVA_STYLE_ENUM_LIST_ITEM, TOVA_EDITOR_BOX_DISPLAY_LISTITEM},
    {TOVA_STYLE_ENUM_TABLE, TOVA_EDITOR_BOX_DISPLAY_TABLE},
    {TOVA_STYLE_ENUM_INLINE_TABLE, TOVA_EDITOR_BOX_DISPLAY_INLINETABLE},
    {TOVA_STYLE_ENUM_TABLE_CAPTION, TOVA_EDITOR_BOX_DISPLAY_TCAPTION},
    {TOVA_STYLE_ENUM_TABLE_HEADER_GROUP, TOVA_EDITOR_BOX_DISPLAY_THEADERGROUP},
    {TOVA_STYLE_ENUM_TABLE_FOOTER_GROUP, TOVA_EDITOR_BOX_DISPLAY_TFOOTERGROUP},
    {TOVA_STYLE_ENUM_TABLE_ROW_GROUP, TOVA_EDITOR_BOX_DISPLAY_TROWGROUP},
    {TOVA_STYLE_ENUM_TABLE_ROW, TOVA_EDITOR_BOX_DISPLAY_TROW},
    {TOVA_STYLE_ENUM_TABLE_COLUMN_GROUP, TOVA_EDITOR_BOX_DISPLAY_TCOLGROUP},
    {TOVA_STYLE_ENUM_TABLE_COLUMN, TOVA_EDITOR_BOX_DISPLAY_TCOL},
    {TOVA_STYLE_ENUM_TABLE_CELL, TOVA_EDITOR_BOX_DISPLAY_TCELL},
    {TOVA_STYLE_ENUM_WAP_MARQUEE, TOVA_EDITOR_BOX_DISPLAY_MARQUEE},
    {TOVA_STYLE_ENUM_SCROLL, TOVA_EDITOR_BOX_DISPLAY_SCROLL},
};

// The fallback also takes in TOVA_STYLE_ENUM_NONE, so a caller has to deal with that value before
// it asks.
int32_t DisplayKind(int32_t display)
{
    for (const BoxKindRow& row : kBoxKinds)
        if (row.fDisplay == display) return row.fKind;
    return TOVA_EDITOR_BOX_DISPLAY_INLINE;
}

}  // namespace

// Turns the computed style into one number: the display kind with bits for floating and position
// added. A block floated left and positioned relatively gives the block kind with
// TOVA_EDITOR_BOX_FLOAT_LEFT and TOVA_EDITOR_BOX_POSITION_RELATIVE. Static position and no float
// add no bits, so the display part is read back with TOVA_EDITOR_BOX_DISPLAYMASK.
int32_t TPageEditor_ElementBoxKind(TPageEditor* editor, tova_pix element)
{
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    const TElementStyleRef computed = TPageEditor_Read(editor, element, &TEditorElement::fComputedStyle);
    // What counts when the editor has no style store: an inline in normal flow.
    int32_t display = TOVA_STYLE_ENUM_INLINE, floating = TOVA_STYLE_ENUM_NONE, position = TOVA_STYLE_ENUM_STATIC,
            overflow = TOVA_STYLE_ENUM_VISIBLE;
    if (store) {
        TStyleReader reader;
        TStyleReader_Open(&reader, &computed, store);
        display = TStyleReader_Display(&reader);
        floating = TStyleReader_Float(&reader);
        position = TStyleReader_Position(&reader);
        overflow = TStyleReader_Overflow(&reader);
        TStyleReader_Close(&reader);
    }
    // The editor's class may change display, position and float, while overflow is only told to
    // it. It is asked before the test for none, so it can hide a box as well as bring one back.
    if (editor->fClass && editor->fClass->fFixDisplay)
        editor->fClass->fFixDisplay(editor, &display, &position, &floating, overflow);
    if (display == TOVA_STYLE_ENUM_NONE) return TOVA_EDITOR_BOX_DISPLAY_NONE;
    int32_t kind = DisplayKind(display);
    if (floating == TOVA_STYLE_ENUM_LEFT) kind |= TOVA_EDITOR_BOX_FLOAT_LEFT;
    if (floating == TOVA_STYLE_ENUM_RIGHT) kind |= TOVA_EDITOR_BOX_FLOAT_RIGHT;
    if (position == TOVA_STYLE_ENUM_RELATIVE) kind |= TOVA_EDITOR_BOX_POSITION_RELATIVE;
    if (position == TOVA_STYLE_ENUM_ABSOLUTE) kind |= TOVA_EDITOR_BOX_POSITION_ABSOLUTE;
    if (position == TOVA_STYLE_ENUM_FIXED) kind |= TOVA_EDITOR_BOX_POSITION_FIXED;
    return kind;
}

// False means that the registration failed. An editor without a started depot, or an element that
// does not blink, has nothing to register and counts as success, so callers can treat false as an
// error.
tova_bool TPageEditor_RegisterBlinkTimer(TPageEditor* editor, tova_pix element)
{
    TPageDepot* depot = editor->fPageDepot;
    if (!depot || !(depot->fFlag & TOVA_DEPOT_STARTED) || !element) return tova_true;
    if (!(TPageEditor_ElementDecorationFlags(editor, element, 0, tova_false) & TOVA_EDITOR_TEXTDECOR_BLINK))
        return tova_true;
    const tova_pix doc = TPageEditor_Read(editor, element, &TEditorElement::fDocNode);
    // The document node is the key when there is one, and the layout element otherwise, so
    // generated elements can be registered too.
    return TPageDepot_RegisterTimedText(depot, uintptr_t(doc ? doc : element), element) ? tova_true : tova_false;
}

// Goes in three steps: register the marquee, write the record's number into the layout item, and
// make sure the element's event target has a marquee listener. As in the blink timer, true also
// covers the case that there is nothing to do.
tova_bool TPageEditor_RegisterMarquee(TPageEditor* editor, tova_pix element, tova_pix doc_element)
{
    TPageDepot* depot = editor->fPageDepot;
    const tova_pix item = TPageEditor_ElementMarquee(editor, element);
    if (!depot || !(depot->fFlag & TOVA_DEPOT_STARTED) || !item) return tova_true;
    const tova_pix record = TPageDepot_RegisterMarquee(depot, uintptr_t(doc_element ? doc_element : element), element);
    if (!record) return tova_false;
    TPageEditor_EditAs<TEditorMarquee>(editor, item, [&](TEditorMarquee* m) {
        m->fMarquee.fWords[TOVA_EDITOR_MARQUEE_RECORD] = int32_t(record);
    });
    const tova_pix target = TPageEditor_ElementEventTarget(editor, element, doc_element);
    if (!target) return tova_false;
    // Looks for a marquee listener first, so registering the element again does not add a second
    // one to the same target.
    if (!TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_MARQUEE)) {
        const tova_pix listener = TPageDepot_NewMarqueeListener(depot, record);
        if (!listener) return tova_false;
        TPageDepot_AddListener(depot, target, listener);
    }
    return tova_true;
}

void TPageEditor_SetCanvasBackground(TPageEditor* editor, tova_pix block)
{
    const TEditorBlockExStyle* ex = TPageEditor_LocateBlockExStyle(editor, block);
    // The colour and image are copied while the style record is located, and it is given back
    // before the page layout is called.
    const uint32_t color = ex->fBack.fColor;
    const tova_pix image = ex->fBack.fImage;
    TPageEditor_UnlocateBlockExStyle(editor, block);
    // Without a page layout there is no canvas to colour, but the block gets its flag all the
    // same.
    if (editor->fPageLayout) TPageLayout_SetCanvasBackground(editor->fPageLayout, color, image);
    TPageEditor_LockAs<TEditorBlock>(editor, block)->fBlockFlag |= TOVA_EDITOR_BLOCK_CANVAS_BACKGROUND;
    TPageEditor_Unlock(editor, block);
}

// Makes an element that is not linked into the tree and has no styles, with just the document node
// to tell whom it belongs to. TPageEditor_EventTargetOf uses it to give a target to a document
// element that has no layout element.
tova_pix TPageEditor_NewStyleExItem(TPageEditor* editor, tova_pix doc_element)
{
    const tova_pix made = TEditorItem_NewElement(editor, nullptr, nullptr);
    if (made) TPageEditor_EditAs<TEditorElement>(editor, made, [&](TEditorElement* e) { e->fDocNode = doc_element; });
    return made;
}

// Only reads: neither a missing target is made nor an existing one refreshed, which is what sets
// it apart from TPageEditor_ElementEventTarget.
tova_pix TPageEditor_FindElementEventTarget(TPageEditor* editor, tova_pix element)
{
    if (!element || TPageEditor_ItemTypeID(editor, element) != TOVA_EDITOR_TYPEID_ELEMENT) return tova_pix_nil;
    return TPageEditor_Read(editor, element, &TEditorElement::fEventTarget);
}

namespace {

// What an element's box tells its event target: it has a box of its own (a
// block, or an inline with content), and whether that is a block.
uint32_t BoxTargetFlags(TPageEditor* editor, tova_pix element)
{
    const tova_pix box = TPageEditor_Read(editor, element, &TEditorElement::fBox);
    // With no box the type is -1, which matches neither case and gives no flags.
    const int32_t type = box ? TPageEditor_ItemTypeID(editor, box) : -1;
    if (type == TOVA_EDITOR_TYPEID_BLOCK) return TOVA_EVENTTARGET_HASBOX | TOVA_EVENTTARGET_BLOCKBOX;
    return type == TOVA_EDITOR_TYPEID_INLINE && TPageEditor_Read(editor, box, &TEditorInline::fContent)
               ? TOVA_EVENTTARGET_HASBOX
               : 0u;
}

}  // namespace

void TPageEditor_RefreshEventTarget(TPageEditor* editor, tova_pix element)
{
    TPageDepot* depot = editor->fPageDepot;
    // Depot, element and type are tested in one expression, so an item that is no element, or an
    // editor without a depot, ends at the test for nil below.
    const tova_pix target = depot && element && TPageEditor_ItemTypeID(editor, element) == TOVA_EDITOR_TYPEID_ELEMENT
                                ? TPageEditor_Read(editor, element, &TEditorElement::fEventTarget)
                                : tova_pix_nil;
    if (!target) return;
    TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
    constexpr uint32_t kBoxBits = TOVA_EVENTTARGET_HASBOX | TOVA_EVENTTARGET_BLOCKBOX;
    // The two box bits are taken out and set afresh, and the other flags pass through. A target
    // marked as a block whose element now has an inline with content keeps TOVA_EVENTTARGET_HASBOX
    // and loses TOVA_EVENTTARGET_BLOCKBOX.
    uint32_t flags = (t.fFlag & ~kBoxBits) | BoxTargetFlags(editor, element);
    // Back in the document, it takes events again; its bounds are to be found anew.
    if (flags & TOVA_EVENTTARGET_DETACHED) flags = (flags & ~uint32_t(TOVA_EVENTTARGET_DETACHED)) | TOVA_EVENTTARGET_EMPTY;
    // Nothing changed, so the record is not written. This keeps the call cheap, as it is made
    // every time a target is asked for or an element placed again.
    if (flags == t.fFlag) return;
    t.fFlag = flags;
    TPageDepot_WriteEventTarget(depot, target, t);
}

// Gives the element's target and makes it on first use. The target is noted in the element, so
// later calls find the same one and only bring its flags up to date.
tova_pix TPageEditor_ElementEventTarget(TPageEditor* editor, tova_pix element, tova_pix doc_element)
{
    if (!element || TPageEditor_ItemTypeID(editor, element) != TOVA_EDITOR_TYPEID_ELEMENT) return tova_pix_nil;
    tova_pix target = TPageEditor_Read(editor, element, &TEditorElement::fEventTarget);
    if (target) {
        TPageEditor_RefreshEventTarget(editor, element);
        return target;
    }
    if (!editor->fPageDepot) return tova_pix_nil;
    target = TPageDepot_NewEventTarget(editor->fPageDepot, element, doc_element, BoxTargetFlags(editor, element));
    // Stored only if one was made; after a failure the field stays nil and the next call tries
    // again.
    if (target) TPageEditor_EditAs<TEditorElement>(editor, element, [&](TEditorElement* e) { e->fEventTarget = target; });
    return target;
}

// With `make` false nothing is created and *io_element stays as it is. With it true, a missing
// element is made first and handed back, and it stays with the caller even if the target then
// cannot be made.
tova_pix TPageEditor_EventTargetOf(TPageEditor* editor, tova_pix* io_element, tova_pix doc_element, tova_bool make)
{
    if (!*io_element) {
        if (!make) return tova_pix_nil;
        *io_element = TPageEditor_NewStyleExItem(editor, doc_element);
        if (!*io_element) return tova_pix_nil;
    }
    return make ? TPageEditor_ElementEventTarget(editor, *io_element, doc_element)
                : TPageEditor_FindElementEventTarget(editor, *io_element);
}

// Sets up the root element, the root context with its float base, and the root block with its
// content inline, in that order, as each hangs on the one before. It can be called again: parts
// that exist are reused and only the styles are worked out anew.
tova_pix TPageEditor_AppendRootElement(TPageEditor* editor, const TElementStyleRef* root_style)
{
    if (!TPageEditor_NewRootElementItem(editor, root_style)) return tova_pix_nil;
    const tova_pix root = editor->fElementRoot;

    tova_pix base;
    if (editor->fContextRoot) {
        base = TPageEditor_Read(editor, editor->fContextRoot, &TEditorContext::fFloatBase);
        TOVA_ASSERT_MSG(base, "the root context has no float base");
        if (!base) return tova_pix_nil;
    } else {
        // The root context has no parent and is known through fContextRoot, where the search for a
        // block's context starts. It belongs to the root element and has z-index 0.
        const tova_pix context = TPageEditor_NewContext(editor, tova_pix_nil, 0, TOVA_EDITOR_ZKIND_INDEX, root, tova_true);
        if (!context) return tova_pix_nil;
        editor->fContextRoot = context;
        // Making the base also writes it into the context's fFloatBase, which is where the other
        // branch finds it on a later call.
        base = TPageEditor_NewFloatBase(editor, context, TOVA_EDITOR_FLOATBASE_ISNORMALFLOW);
        if (!base) return tova_pix_nil;
    }

    tova_pix block = TPageEditor_Read(editor, root, &TEditorElement::fBox);
    tova_pix content;
    if (!block) {
        block = TPageEditor_NewBlock(editor, base, tova_pix_nil, TOVA_EDITOR_BOX_DISPLAY_ROOT);
        if (!block) return tova_pix_nil;
        content = TEditorItem_NewInline(editor);
        if (!content) return tova_pix_nil;
        // The styles below are applied by way of the element, so it has to know its block and
        // inline before they run.
        TPageEditor_BindElementBlock(editor, root, TOVA_EDITOR_BIND_ROOT, block, content);
        TPageEditor_LockAs<TEditorBlock>(editor, block)->fBlockFlag |=
            TOVA_EDITOR_BLOCK_ROOTORBODY | TOVA_EDITOR_BLOCK_BFCROOT;
        TPageEditor_Unlock(editor, block);
        TPageEditor_SetItemLabel(editor, block, "ROOT");
    } else {
        // A block from an earlier call keeps its flags, label and content inline.
        content = TPageEditor_Read(editor, block, &TEditorBlock::fInline);
    }

    // Run for a new block and a reused one alike, so a changed root style takes effect. A failure
    // ends the function with nil, although the boxes stay in the tree and are found again by the
    // next call.
    if (!TPageEditor_ComputeRootStyle(editor, root) || !TPageEditor_ApplyRootBlockExStyle(editor, root) ||
        !TPageEditor_ComputeInlineStyle(editor, root, content))
        return tova_pix_nil;
    TPageEditor_InitBlockGeometry(editor, block);
    if (!TPageEditor_ApplyRootBlockBoxStyle(editor, root)) return tova_pix_nil;
    SetFlag(editor, TOVA_EDITOR_ROOTBOXCREATED);
    return root;
}

namespace {

// The body's box at the end of the root block: a table wrapper with its table
// for a table, a block otherwise (the tree building's append of an element's box).
tova_bool AppendBodyBox(TPageEditor* e, tova_pix body, int32_t kind)
{
    // The root block must exist by now; TPageEditor_AppendRootElement has seen to it before this
    // is called.
    const tova_pix root_block = TPageEditor_Read(e, e->fElementRoot, &TEditorElement::fBox);
    const tova_pix block = TPageEditor_NewBlock(e, root_block, tova_pix_nil, kind);
    if (!block) return tova_false;
    // Relatively positioned, it holds the boxes placed absolutely in it, as any block does.
    if ((kind & TOVA_EDITOR_BOX_POSITIONMASK) == TOVA_EDITOR_BOX_POSITION_RELATIVE &&
        !TPageEditor_MakeRelativeBlockContext(e, body, block, nullptr))
        return tova_false;
    // As with the root, the content inline is not linked into the tree and is reached through the
    // block's fInline once the two are bound.
    const tova_pix content = TEditorItem_NewInline(e);
    if (!content) return tova_false;
    int32_t bind = TOVA_EDITOR_BIND_BLOCK;
    // Only the display part of the kind is compared, since float and position bits may be set
    // beside it. For a table the new block is the wrapper and the table goes inside it, and the
    // bind type records that.
    if ((kind & TOVA_EDITOR_BOX_DISPLAYMASK) == TOVA_EDITOR_BOX_DISPLAY_TABLE) {
        if (!TPageEditor_NewTable(e, block, tova_pix_nil, 0)) return tova_false;
        bind = TOVA_EDITOR_BIND_TABLE;
    }
    TPageEditor_BindElementBlock(e, body, bind, block, content);
    TPageEditor_LockAs<TEditorBlock>(e, block)->fBlockFlag |= TOVA_EDITOR_BLOCK_ROOTORBODY;
    TPageEditor_Unlock(e, block);
    TPageEditor_SetItemLabel(e, block, "BODY");
    // The body's block keeps its own box styles and extension record as any block does: what
    // the canvas did not take from it (a background when html has one, its borders) is drawn.
    if (bind == TOVA_EDITOR_BIND_BLOCK && !TPageEditor_ApplyBoxStyle(e, body, TOVA_EDITOR_APPLY_BLOCK, block))
        return tova_false;
    // The text that stands in the body itself is drawn in the body's own colours.
    return TPageEditor_ComputeInlineStyle(e, body, content);
}

}  // namespace

// Builds the root first, then the body's element, then its box. True means that nothing failed,
// not that the body has a box: it has none if the root or the body itself is not displayed.
tova_bool TPageEditor_AppendBodyElement(TPageEditor* editor, const TElementStyleRef* root_style,
                                        const TElementStyleRef* body_style, tova_pix* io_body)
{
    const tova_pix root = TPageEditor_AppendRootElement(editor, root_style);
    if (!root || !TPageEditor_RegisterBlinkTimer(editor, root)) return tova_false;
    // Linked before any display is looked at, so the body has its element item in the tree even
    // when it gets no box.
    if (!TPageEditor_NewElementItem(editor, root, tova_pix_nil, body_style, nullptr, io_body)) return tova_false;

    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    // The root's computed style is the one TPageEditor_AppendRootElement has just worked out.
    // Without a style store there is nothing to read, and the body is treated as displayed.
    if (store) {
        const TElementStyleRef computed = TPageEditor_Read(editor, root, &TEditorElement::fComputedStyle);
        TStyleReader reader;
        TStyleReader_Open(&reader, &computed, store);
        const int32_t display = TStyleReader_Display(&reader);
        TStyleReader_Close(&reader);
        if (display == TOVA_STYLE_ENUM_NONE) return tova_true;  // the body gets no box
    }
    // Has to come before the box kind is asked for, which reads the computed style; the body was
    // given only its declared one above.
    if (!TPageEditor_ComputeElementStyle(editor, *io_body)) return tova_false;
    const int32_t kind = TPageEditor_ElementBoxKind(editor, *io_body);
    if (kind == TOVA_EDITOR_BOX_DISPLAY_NONE) return tova_true;
    if (TPageEditor_Read(editor, *io_body, &TEditorElement::fBox)) return tova_true;  // restyled, its box stands
    return AppendBodyBox(editor, *io_body, kind);
}
