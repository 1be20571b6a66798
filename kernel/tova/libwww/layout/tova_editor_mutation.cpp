// Layout-tree mutation and repair (see the header).
//
// Removal always unwraps a paragraph before it takes an item out of it (its
// lines are made from its items and would point at what went), and prunes
// the paragraph afterwards: a paragraph left empty goes, and two paragraphs
// that come to meet become one, as a forward build would have made them.
#include "tova/libwww/layout/tova_editor_mutation.h"

#include <initializer_list>

#include "tova/libwww/depot/tova_depot_image_draw.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_map.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_selection.h"
#include "tova/libwww/layout/tova_editor_style_marquee.h"
#include "tova/libwww/layout/tova_editor_takedown.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

TTree* Tree(TPageEditor* e) { return &e->fTree; }
using editorsteps::TypeOf;
using editorsteps::Parent;
using editorsteps::First;
using editorsteps::Next;
using editorsteps::Prev;

// The place of an item about to go: its neighbours given back, its parent returned.
tova_pix PlaceOf(TPageEditor* e, tova_pix item, tova_pix* out_previous, tova_pix* out_next)
{
    if (out_previous)
        *out_previous = Prev(e, item);
    if (out_next)
        *out_next = Next(e, item);
    return Parent(e, item);
}

bool IsAnonymous(TPageEditor* e, tova_pix pix)
{
    return pix && (TPageEditor_ItemVariantFlag(e, pix) & TOVA_EDITOR_COMMONVARIANT_ANONYMOUS) != 0;
}

TEditorElement ElementOf(TPageEditor* e, tova_pix element) { return TPageEditor_CopyOf<TEditorElement>(e, element); }

void ClearBinding(TPageEditor* e, tova_pix element)
{
    // A container walk that went through its box may not go on past it when it is bound again.
    TPageEditor_ElementBoxChanges(e, element);
    TPageEditor_EditAs<TEditorElement>(e, element, [](TEditorElement* el) {
        el->fBox = tova_pix_nil;
        el->fBindType = TOVA_EDITOR_BIND_NONE;
    });
}

// The selection may not keep an end in what goes.
void ForgetSelectionOf(TPageEditor* e, tova_pix item)
{
    for (const TPageEditorSelectionEnd& end : e->fSelection)
        if (end.fItem && (end.fItem == item || TPageEditor_IsAncestorOf(e, item, end.fItem))) {
            TPageEditor_ClearSelection(e, tova_false);
            return;
        }
}

// The keys may not go on scrolling a box that goes with the element: the
// box's items are freed, and an item made since may take their place.
void ForgetActiveScrollOf(TPageEditor* e, tova_pix element)
{
    const tova_pix scroll = e->fActiveScroll;
    const tova_pix outer = scroll ? TTree_Parent(Tree(e), scroll) : tova_pix_nil;
    const tova_pix owner = TypeOf(e, outer) == TOVA_EDITOR_TYPEID_BLOCK ? TPageEditor_Read(e, outer, &TEditorBlock::fElement)
                                                                       : tova_pix_nil;
    if (!scroll || (owner && owner != element && !TPageEditor_IsAncestorOf(e, element, owner))) return;
    e->fActiveScroll = tova_pix_nil;
    e->fScrollDrag = 0;
}

// Settling after a container went: its former neighbours may meet, or its
// parent may be left with nothing.
void Settle(TPageEditor* e, tova_pix parent, tova_pix previous, tova_pix next)
{
    if (previous && next)
        TPageEditor_MergeAnonymousSiblings(e, previous, next);
    else if (!previous && !next && parent)
        TPageEditor_PruneEmptyAnonymous(e, parent);
}

// Removes an item of a paragraph (a mark, a flow item of an inline), the
// paragraph unwrapped first and pruned afterwards.
void RemoveFromParagraph(TPageEditor* e, tova_pix item)
{
    const tova_pix paragraph = Parent(e, item);
    if (TypeOf(e, paragraph) == TOVA_EDITOR_TYPEID_PARAGRAPH)
        TPageEditor_UnwrapParagraph(e, paragraph);
    TPageEditor_FreeItem(e, item);
    if (TypeOf(e, paragraph) == TOVA_EDITOR_TYPEID_PARAGRAPH)
        TPageEditor_PruneParagraph(e, paragraph);
}

// A context of the context tree and the dirty count it may hold.
void RemoveContext(TPageEditor* e, tova_pix context)
{
    if (!context)
        return;
    const int32_t type = TypeOf(e, context);
    if (type == TOVA_EDITOR_TYPEID_CONTEXT) {
        // A context waiting for its format is counted until its walk ends; it
        // will never walk now.
        const TEditorContext c = TPageEditor_CopyOf<TEditorContext>(e, context);
        if (c.fFormatCtx.fFlag & TOVA_EDITOR_FORMATCTX_APPENDED) {
            TOVA_ASSERT_MSG(e->fDirtyContexts > 0, "fDirtyContexts below 0");
            if (e->fDirtyContexts > 0)
                --e->fDirtyContexts;
        }
    }
    if (e->fFormattingContext == context)
        e->fFormattingContext = tova_pix_nil;
    TOVA_ASSERT_MSG(!First(e, context) || TypeOf(e, First(e, context)) == TOVA_EDITOR_TYPEID_FLOATBASE,
                    "a context removed with the contexts of its content");
    TPageEditor_FreeItem(e, context);
}

// What detaching a block or an inline from its element hands back.
struct Detached {
    tova_pix fBox;
    tova_pix fRootInline;
    tova_pix fMarker;
    tova_pix fMarkerInline;
};

Detached TPageEditor_DetachBlockElement(TPageEditor* e, tova_pix element)
{
    Detached d{ElementOf(e, element).fBox, tova_pix_nil, tova_pix_nil, tova_pix_nil};
    ClearBinding(e, element);
    if (!d.fBox)
        return d;
    TOVA_ASSERT_MSG(TypeOf(e, d.fBox) == TOVA_EDITOR_TYPEID_BLOCK, "a block element's box is no block");
    d.fMarker = TPageEditor_ListItemMarker(e, d.fBox, &d.fMarkerInline);
    TPageEditor_EditAs<TEditorBlock>(e, d.fBox, [&](TEditorBlock* b) {
        d.fRootInline = b->fInline;
        b->fElement = tova_pix_nil;
        b->fInline = tova_pix_nil;
    });
    TPageEditor_EditAs<TEditorInline>(e, d.fRootInline, [](TEditorInline* i) { i->fElement = tova_pix_nil; });
    return d;
}

tova_pix TPageEditor_DetachInlineElement(TPageEditor* e, tova_pix element)
{
    const tova_pix box = ElementOf(e, element).fBox;
    ClearBinding(e, element);
    TOVA_ASSERT_MSG(!box || TypeOf(e, box) == TOVA_EDITOR_TYPEID_INLINE, "an inline element's box is no inline");
    TPageEditor_EditAs<TEditorInline>(e, box, [](TEditorInline* i) { i->fElement = tova_pix_nil; });
    return box;
}

// An atomic inline: its one flow item leaves its paragraph, the inline (and
// its inline context when relative) the inline tree.
void TPageEditor_RemoveAtomicInline(TPageEditor* e, tova_pix inline_item)
{
    if (!inline_item)
        return;
    TOVA_ASSERT_MSG(TypeOf(e, inline_item) == TOVA_EDITOR_TYPEID_INLINE, "an inline removal of another item");
    const TEditorInline record = TPageEditor_CopyOf<TEditorInline>(e, inline_item);
    if (TPageEditor_ItemVariantFlag(e, inline_item) & TOVA_EDITOR_INLINEVARIANT_RELATIVE)
        RemoveContext(e, record.fInlineContext);
    if (record.fContent)
        RemoveFromParagraph(e, record.fContent);
    TPageEditor_RemoveEmptyInline(e, inline_item);
}

// An inline with open and close marks: its close mark went when it was reopened.
void TPageEditor_RemoveInline(TPageEditor* e, tova_pix inline_item)
{
    if (!inline_item)
        return;
    const tova_pix open = TPageEditor_Read(e, inline_item, &TEditorInline::fContent);
    TOVA_ASSERT_MSG(TypeOf(e, open) == TOVA_EDITOR_TYPEID_OPENINLINE &&
                        TPageEditor_Read(e, open, &TEditorOpenInline::fCloseInline) == tova_pix_nil,
                    "an inline removed before its close mark");
    TPageEditor_RemoveAtomicInline(e, inline_item);
}

void TPageEditor_RemoveCloseInline(TPageEditor* e, tova_pix inline_item)
{
    const tova_pix open = TPageEditor_Read(e, inline_item, &TEditorInline::fContent);
    if (TypeOf(e, open) != TOVA_EDITOR_TYPEID_OPENINLINE)
        return;
    const tova_pix close = TPageEditor_TakePix(e, open, &TEditorOpenInline::fCloseInline);
    if (close) {
        TOVA_ASSERT_MSG(TypeOf(e, close) == TOVA_EDITOR_TYPEID_CLOSEINLINE, "an open mark closed by another item");
        RemoveFromParagraph(e, close);
    }
}

// A marker lent to another paragraph goes back to where its mark stands,
// first in its home paragraph, and the mark goes; the paragraph it leaves,
// when `prune`, goes too when that leaves it empty.
void BringMarkerHome(TPageEditor* e, tova_pix marker, bool prune)
{
    const tova_pix mark = TPageEditor_TakePix(e, marker, &TEditorMarker::fMark);
    if (!mark)
        return;
    TOVA_ASSERT_MSG(TypeOf(e, mark) == TOVA_EDITOR_TYPEID_MARKERMARK, "a lent marker's mark of another type");
    const tova_pix home = Parent(e, mark), lent = Parent(e, marker);
    for (const tova_pix paragraph : {home, lent})
        if (TypeOf(e, paragraph) == TOVA_EDITOR_TYPEID_PARAGRAPH)
            TPageEditor_UnwrapParagraph(e, paragraph);
    if (home)
        TTree_ChainChildBefore(Tree(e), home, First(e, home), marker);
    TPageEditor_FreeItem(e, mark);
    // The marker's inline stands for it where it stands again.
    const tova_pix inline_item = TPageEditor_Read(e, marker, &TEditorMarker::fInline);
    TPageEditor_EditAs<TEditorInline>(e, inline_item, [&](TEditorInline* i) { i->fContent = marker; });
    if (prune && lent != home)
        TPageEditor_PruneParagraph(e, lent);
}

// Whether the paragraph holds nothing but a marker lent to it.
bool HoldsOnlyLentMarker(TPageEditor* e, tova_pix paragraph)
{
    const tova_pix first = First(e, paragraph);
    return first && !Next(e, first) && TypeOf(e, first) == TOVA_EDITOR_TYPEID_MARKER &&
           TPageEditor_Read(e, first, &TEditorMarker::fMark) != tova_pix_nil;
}

// The list marker goes with its inline; a marker lent to another paragraph
// goes home first.
void TPageEditor_RemoveMarker(TPageEditor* e, tova_pix marker, tova_pix marker_inline)
{
    if (!marker) {
        if (marker_inline)
            TPageEditor_RemoveEmptyInline(e, marker_inline);
        return;
    }
    if (TypeOf(e, marker) == TOVA_EDITOR_TYPEID_MARKERMARK) {
        const tova_pix lent = tova_pix(TPageEditor_Read(e, marker, &TEditorRefItem::fRef));
        TOVA_ASSERT_MSG(TypeOf(e, lent) == TOVA_EDITOR_TYPEID_MARKER, "a marker's mark for another item");
        if (TypeOf(e, lent) != TOVA_EDITOR_TYPEID_MARKER)
            return;
        BringMarkerHome(e, lent, true);
        marker = lent;
    }
    TOVA_ASSERT_MSG(TypeOf(e, marker) == TOVA_EDITOR_TYPEID_MARKER &&
                        TPageEditor_Read(e, marker, &TEditorMarker::fInline) == marker_inline,
                    "a list marker of another inline");
    TPageEditor_RemoveAtomicInline(e, marker_inline);
}

// A float, a positioned box or an inline block's float base, with its mark
// in the flow, its bands and its context.
void TPageEditor_RemoveFloatBase(TPageEditor* e, tova_pix base)
{
    if (TypeOf(e, base) != TOVA_EDITOR_TYPEID_FLOATBASE) {
        TOVA_ASSERT_MSG(false, "a float base removal of another item");
        return;
    }
    const TEditorFloatBase record = TPageEditor_CopyOf<TEditorFloatBase>(e, base);
    const tova_pix mark = record.fMark;
    const int32_t mark_type = TypeOf(e, mark);
    const int32_t context_type = TypeOf(e, record.fContext);
    if (mark_type == TOVA_EDITOR_TYPEID_ABSOLUTEMARK) {
        const tova_pix delayed = TPageEditor_Read(e, mark, &TEditorAbsoluteMark::fDelayedFormatMark);
        if (delayed)
            TPageEditor_FreeItem(e, delayed);
        TOVA_ASSERT_MSG(context_type == TOVA_EDITOR_TYPEID_CONTEXT &&
                            TPageEditor_Read(e, record.fContext, &TEditorContext::fFloatBase) == base,
                        "a positioned box's float base without its context");
        // Each fixed box made every scroll redraw the whole view; the view
        // it leaves is drawn again whole.
        if ((record.fFlag & TOVA_EDITOR_FLOATBASE_KINDMASK) == TOVA_EDITOR_FLOATBASE_HASFIXEDPOS && e->fPageLayout) {
            e->fPageLayout->fFlags |= TOVA_LAYOUT_FULL_REDRAW;
            TOVA_ASSERT_MSG(e->fPageLayout->fFixedPosLayers > 0, "fFixedPosLayers below 0");
            if (e->fPageLayout->fFixedPosLayers > 0)
                --e->fPageLayout->fFixedPosLayers;
        }
    } else {
        if (mark_type == TOVA_EDITOR_TYPEID_INLINEBLOCKMARK) {
            TOVA_ASSERT_MSG(TPageEditor_Read(e, mark, &TEditorInlineBlockMark::fFloatBase) == base,
                            "an inline block's mark for another float base");
            const tova_pix inline_item = TPageEditor_Read(e, mark, &TEditorInlineBlockMark::fInline);
            if (inline_item)
                TPageEditor_RemoveEmptyInline(e, inline_item);
        } else {
            TOVA_ASSERT_MSG(mark_type == TOVA_EDITOR_TYPEID_FLOATMARK, "a float base without its mark");
        }
        TOVA_ASSERT_MSG((context_type == TOVA_EDITOR_TYPEID_CONTEXT &&
                         TPageEditor_Read(e, record.fContext, &TEditorContext::fFloatBase) == base) ||
                            (context_type == TOVA_EDITOR_TYPEID_FLOATCONTEXT &&
                             TPageEditor_Read(e, record.fContext, &TEditorFloatContext::fFloatBase) == base),
                        "a float base without its context");
    }
    const tova_pix paragraph = Parent(e, mark);
    if (TypeOf(e, paragraph) == TOVA_EDITOR_TYPEID_PARAGRAPH)
        TPageEditor_UnwrapParagraph(e, paragraph);
    if (mark)
        TPageEditor_FreeItem(e, mark);
    // A positioned box's float base stands under its context and goes with it.
    const bool under_context = Parent(e, base) == record.fContext;
    if (!under_context)
        TPageEditor_FreeItem(e, base);
    RemoveContext(e, record.fContext);
    if (TypeOf(e, paragraph) == TOVA_EDITOR_TYPEID_PARAGRAPH)
        TPageEditor_PruneParagraph(e, paragraph);
}

// An inline whose flow item stands in a block of its own; returns the block's former parent.
tova_pix TPageEditor_RemoveInlineWithBlock(TPageEditor* e, tova_pix inline_item, tova_pix* out_previous,
                                          tova_pix* out_next)
{
    const tova_pix item = TPageEditor_Read(e, inline_item, &TEditorInline::fContent);
    const tova_pix paragraph = Parent(e, item);
    const tova_pix block = Parent(e, paragraph);
    if (TypeOf(e, paragraph) == TOVA_EDITOR_TYPEID_PARAGRAPH)
        TPageEditor_UnwrapParagraph(e, paragraph);
    if (item)
        TPageEditor_FreeItem(e, item);
    TPageEditor_RemoveEmptyInline(e, inline_item);
    TOVA_ASSERT_MSG(TypeOf(e, block) == TOVA_EDITOR_TYPEID_BLOCK &&
                        !(TPageEditor_Read(e, block, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_HAS_MARKER),
                    "a block inline outside its block");
    const tova_pix root = TPageEditor_Read(e, block, &TEditorBlock::fInline);
    TPageEditor_EditAs<TEditorBlock>(e, block, [](TEditorBlock* b) { b->fInline = tova_pix_nil; });
    const tova_pix parent = TPageEditor_RemoveBlock(e, block, out_previous, out_next);
    if (root)
        TPageEditor_RemoveEmptyInline(e, root);
    return parent;
}

// The outer block of a marquee or scroll box, with what it holds; returns its former parent.
tova_pix RemoveScrollingBox(TPageEditor* e, tova_pix inner, int32_t holder_type, tova_pix* out_previous,
                            tova_pix* out_next)
{
    const tova_pix base = Parent(e, inner);
    const tova_pix holder = Parent(e, base);
    const tova_pix outer = Parent(e, holder);
    TOVA_ASSERT_MSG(TypeOf(e, base) == TOVA_EDITOR_TYPEID_FLOATBASE && TypeOf(e, holder) == holder_type &&
                        TypeOf(e, outer) == TOVA_EDITOR_TYPEID_BLOCK,
                    "a scrolling box of another structure");
    // The depot's marquee goes with its box: it stops, and its targets go.
    tova_pix record = tova_pix_nil;
    if (holder_type == TOVA_EDITOR_TYPEID_MARQUEE)
        TPageEditor_EditAs<TEditorMarquee>(e, holder, [&](TEditorMarquee* m) {
            record = tova_pix(uint32_t(m->fMarquee.fWords[TOVA_EDITOR_MARQUEE_RECORD]));
            m->fMarquee.fWords[TOVA_EDITOR_MARQUEE_RECORD] = 0;
        });
    (void)TPageEditor_RemoveBlock(e, inner, nullptr, nullptr);
    // The holder goes with its float base and the base's bands.
    TPageEditor_FreeItem(e, holder);
    if (record && e->fPageDepot)
        TPageDepot_ReleaseMarquee(e->fPageDepot, record);
    const tova_pix root = TPageEditor_Read(e, outer, &TEditorBlock::fInline);
    TPageEditor_EditAs<TEditorBlock>(e, outer, [](TEditorBlock* b) { b->fInline = tova_pix_nil; });
    const tova_pix parent = TPageEditor_RemoveBlock(e, outer, out_previous, out_next);
    if (root)
        TPageEditor_RemoveEmptyInline(e, root);
    return parent;
}

tova_pix TPageEditor_RemoveMarqueeBox(TPageEditor* e, tova_pix block, tova_pix* out_previous, tova_pix* out_next)
{
    return RemoveScrollingBox(e, block, TOVA_EDITOR_TYPEID_MARQUEE, out_previous, out_next);
}

tova_pix TPageEditor_RemoveScrollBox(TPageEditor* e, tova_pix block, tova_pix* out_previous, tova_pix* out_next)
{
    return RemoveScrollingBox(e, block, TOVA_EDITOR_TYPEID_SCROLL, out_previous, out_next);
}

// A row group or row, empty by now; returns its former parent.
tova_pix TPageEditor_RemoveTablePart(TPageEditor* e, tova_pix part, tova_pix* out_previous, tova_pix* out_next)
{
    TOVA_ASSERT_MSG(!First(e, part), "a table part removed with what it holds");
    const tova_pix parent = PlaceOf(e, part, out_previous, out_next);
    TPageEditor_FreeItem(e, part);
    return parent;
}

tova_pix TPageEditor_RemoveColumn(TPageEditor* e, tova_pix column, tova_pix* out_previous, tova_pix* out_next)
{
    const int32_t type = TypeOf(e, column);
    TOVA_ASSERT_MSG(type == TOVA_EDITOR_TYPEID_TCOLGROUP || type == TOVA_EDITOR_TYPEID_TCOL,
                    "a column removal of another item");
    return TPageEditor_RemoveTablePart(e, column, out_previous, out_next);
}

// An empty table: its grid's record and overhangs go with it.
void TPageEditor_RemoveTable(TPageEditor* e, tova_pix table)
{
    TOVA_ASSERT_MSG(TypeOf(e, table) == TOVA_EDITOR_TYPEID_TABLE && !First(e, table), "a table removed with its parts");
    TPageEditor_FreeItem(e, table);
}

// A cell's or a caption's float base with the cell or caption that holds it; returns the row or table.
tova_pix TPageEditor_RemoveCellFloatBase(TPageEditor* e, tova_pix base, tova_pix* out_previous, tova_pix* out_next)
{
    const tova_pix holder = Parent(e, base);
    const int32_t type = TypeOf(e, holder);
    TOVA_ASSERT_MSG(TypeOf(e, base) == TOVA_EDITOR_TYPEID_FLOATBASE &&
                        (type == TOVA_EDITOR_TYPEID_TCELL || type == TOVA_EDITOR_TYPEID_TCAPTION),
                    "a cell's float base outside its cell");
    const tova_pix parent = PlaceOf(e, holder, out_previous, out_next);
    // The holder goes with its float base and the base's bands.
    TPageEditor_FreeItem(e, holder);
    return parent;
}

// The content block of a cell or a caption, with its float base and its
// cell or caption; returns the row or table.
tova_pix RemoveHeldBlock(TPageEditor* e, tova_pix block, tova_pix* out_previous, tova_pix* out_next)
{
    TOVA_ASSERT_MSG(TypeOf(e, block) == TOVA_EDITOR_TYPEID_BLOCK, "a cell's content of another item");
    const tova_pix base = TPageEditor_RemoveBlock(e, block, nullptr, nullptr);
    return TPageEditor_RemoveCellFloatBase(e, base, out_previous, out_next);
}

tova_pix TPageEditor_RemoveCellBlock(TPageEditor* e, tova_pix block, tova_pix* out_previous, tova_pix* out_next)
{
    return RemoveHeldBlock(e, block, out_previous, out_next);
}

tova_pix TPageEditor_RemoveCaptionBlock(TPageEditor* e, tova_pix block, tova_pix* out_previous, tova_pix* out_next)
{
    return RemoveHeldBlock(e, block, out_previous, out_next);
}

// A text node's item is about to go; nothing of the layout tree keeps it beside the tree.
void TPageEditor_TextNodeRemoved(TPageEditor*, tova_pix) {}

// The box kinds the removal takes apart: blocks in the flow, floated,
// positioned and inline-block blocks, inlines, the atomic inlines in a line
// or in a block of their own, marquees, scroll boxes and line breaks.
bool Removable(int32_t kind)
{
    switch (kind) {
    case 0: case 2: case 3: case 4: case 5: case 6:
    case 7: case 21: case 25: case 29: case 33:
    case 8: case 9: case 10: case 22: case 23: case 24: case 26: case 27: case 28:
    case 30: case 31: case 32: case 34: case 35: case 36:
    case 37: case 38: case 39: case 40: case 41: case 42:
    case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 43: case 44:
        return true;
    default:
        return false;
    }
}

}  // namespace

// ---- Removal ----------------------------------------------------------------------------------------

tova_bool TPageEditor_CanRemoveBoxKind(TPageEditor* editor, tova_pix element)
{
    return TypeOf(editor, element) == TOVA_EDITOR_TYPEID_ELEMENT && Removable(ElementOf(editor, element).fBindType)
               ? tova_true
               : tova_false;
}

tova_bool TPageEditor_CanRemoveElementBox(TPageEditor* editor, tova_pix element)
{
    return TPageEditor_CanRemoveBoxKind(editor, element) &&
                   !(ElementOf(editor, element).fElementFlag & TOVA_EDITOR_ELEM_FLAG_HAS_GENCHILD)
               ? tova_true
               : tova_false;
}

void TPageEditor_ReopenElementBox(TPageEditor* editor, tova_pix element)
{
    const TEditorElement el = ElementOf(editor, element);
    if (!el.fBox)
        return;
    switch (el.fBindType) {
    case TOVA_EDITOR_BIND_ROOT: TOVA_ASSERT_MSG(false, "the root element's box reopened"); return;
    case 2: case 3: case 4: case 5: case 15: case 18: case 37: case 38: case 39: {
        const tova_pix last = TTree_LastChild(Tree(editor), el.fBox);
        if (TypeOf(editor, last) == TOVA_EDITOR_TYPEID_PARAGRAPH)
            TPageEditor_EditAs<TEditorParagraph>(editor, last,
                                                 [](TEditorParagraph* p) { p->fParaFlag &= ~uint32_t(TOVA_EDITOR_PARA_CLOSED); });
        return;
    }
    case TOVA_EDITOR_BIND_INLINE: TPageEditor_RemoveCloseInline(editor, el.fBox); return;
    default: return;
    }
}

namespace {

void RemoveBoxesOf(TPageEditor* editor, tova_pix element, int32_t kind);

}  // namespace

void TPageEditor_RemoveElementBox(TPageEditor* editor, tova_pix element)
{
    ForgetSelectionOf(editor, element);
    ForgetActiveScrollOf(editor, element);
    const int32_t kind = ElementOf(editor, element).fBindType;
    if (kind == 0)
        return;
    RemoveBoxesOf(editor, element, kind);
    // The backgrounds its boxes showed (a block's, an inline's, a table's, a
    // cell's or a caption's) are asked for again when it is laid out again;
    // a fixed one no longer makes scrolling redraw the whole view.
    if (editor->fPageDepot)
        TPageDepot_RemoveBackgroundImagesOf(editor->fPageDepot, uintptr_t(element));
}

namespace {

void RemoveBoxesOf(TPageEditor* editor, tova_pix element, int32_t kind)
{
    tova_pix previous = tova_pix_nil, next = tova_pix_nil;
    switch (kind) {
    case 0: return;
    case 2: case 3: case 4: case 5: {
        TPageEditor_ReopenElementBox(editor, element);
        const Detached d = TPageEditor_DetachBlockElement(editor, element);
        if (!d.fBox)
            return;
        TPageEditor_RemoveMarker(editor, d.fMarker, d.fMarkerInline);
        const tova_pix parent = TPageEditor_RemoveBlock(editor, d.fBox, &previous, &next);
        if (kind == 2)
            Settle(editor, parent, previous, next);
        else
            TPageEditor_RemoveFloatBase(editor, parent);
        if (d.fRootInline)
            TPageEditor_RemoveEmptyInline(editor, d.fRootInline);
        return;
    }
    case 6: {
        TPageEditor_ReopenElementBox(editor, element);
        TPageEditor_RemoveInline(editor, TPageEditor_DetachInlineElement(editor, element));
        return;
    }
    case 7: case 21: case 25: case 29: case 33:
        TPageEditor_RemoveAtomicInline(editor, TPageEditor_DetachInlineElement(editor, element));
        return;
    case 10: case 24: case 28: case 32: case 36: {
        const tova_pix inline_item = TPageEditor_DetachInlineElement(editor, element);
        if (!inline_item)
            return;
        const tova_pix parent = TPageEditor_RemoveInlineWithBlock(editor, inline_item, &previous, &next);
        Settle(editor, parent, previous, next);
        return;
    }
    case 8: case 9: case 22: case 23: case 26: case 27: case 30: case 31: case 34: case 35: {
        const tova_pix inline_item = TPageEditor_DetachInlineElement(editor, element);
        if (inline_item)
            TPageEditor_RemoveFloatBase(editor,
                                        TPageEditor_RemoveInlineWithBlock(editor, inline_item, nullptr, nullptr));
        return;
    }
    case 37: case 38: case 39: {
        const Detached d = TPageEditor_DetachBlockElement(editor, element);
        if (!d.fBox)
            return;
        const tova_pix parent = kind == 39 ? TPageEditor_RemoveScrollBox(editor, d.fBox, &previous, &next)
                                           : TPageEditor_RemoveMarqueeBox(editor, d.fBox, &previous, &next);
        if (kind == 38)
            TPageEditor_RemoveFloatBase(editor, parent);
        else
            Settle(editor, parent, previous, next);
        if (d.fRootInline)
            TPageEditor_RemoveEmptyInline(editor, d.fRootInline);
        return;
    }
    case 40: {
        const tova_pix box = ElementOf(editor, element).fBox;
        ClearBinding(editor, element);
        TOVA_ASSERT_MSG(!box || TypeOf(editor, box) == TOVA_EDITOR_TYPEID_LINEBREAK, "a line break of another item");
        if (box)
            RemoveFromParagraph(editor, box);
        return;
    }
    case 41: case 42: ClearBinding(editor, element); return;
    case 11: case 12: case 13: case 14: {
        const Detached d = TPageEditor_DetachBlockElement(editor, element);
        if (!d.fBox)
            return;
        TOVA_ASSERT_MSG(!d.fMarker, "a table's block with a list marker");
        if (const tova_pix table = TTree_LastChild(Tree(editor), d.fBox))
            TPageEditor_RemoveTable(editor, table);
        const tova_pix parent = TPageEditor_RemoveBlock(editor, d.fBox, &previous, &next);
        if (kind == 11) {
            Settle(editor, parent, previous, next);
        } else {
            // An inline, floated or positioned table's wrapper stands in the
            // block its float base holds; that block goes with the base.
            TOVA_ASSERT_MSG(TypeOf(editor, parent) == TOVA_EDITOR_TYPEID_BLOCK &&
                                TypeOf(editor, Parent(editor, parent)) == TOVA_EDITOR_TYPEID_FLOATBASE,
                            "an outer table's wrapper outside its float base's block");
            TPageEditor_RemoveBlockRootInline(editor, parent);
            TPageEditor_RemoveFloatBase(editor, TPageEditor_RemoveBlock(editor, parent, nullptr, nullptr));
        }
        if (d.fRootInline)
            TPageEditor_RemoveEmptyInline(editor, d.fRootInline);
        return;
    }
    case 15: case 18: {
        const Detached d = TPageEditor_DetachBlockElement(editor, element);
        if (!d.fBox)
            return;
        const tova_pix parent = kind == 15 ? TPageEditor_RemoveCaptionBlock(editor, d.fBox, &previous, &next)
                                           : TPageEditor_RemoveCellBlock(editor, d.fBox, &previous, &next);
        Settle(editor, parent, previous, next);
        if (d.fRootInline)
            TPageEditor_RemoveEmptyInline(editor, d.fRootInline);
        return;
    }
    case 16: case 17: case 19: case 20: case 43: case 44: {
        const tova_pix box = ElementOf(editor, element).fBox;
        ClearBinding(editor, element);
        if (!box)
            return;
        const tova_pix parent = kind == 19 || kind == 20 ? TPageEditor_RemoveColumn(editor, box, &previous, &next)
                                                         : TPageEditor_RemoveTablePart(editor, box, &previous, &next);
        if (kind < 43)
            Settle(editor, parent, previous, next);
        return;
    }
    default: TOVA_ASSERT_MSG(false, "a box of a kind the removal does not take apart"); return;
    }
}

}  // namespace

void TPageEditor_RemoveTextBox(TPageEditor* editor, tova_pix text_node)
{
    ForgetSelectionOf(editor, text_node);
    const tova_pix box = TPageEditor_TakePix(editor, text_node, &TEditorTextNode::fBox);
    if (box && TypeOf(editor, box) == TOVA_EDITOR_TYPEID_TEXT)
        RemoveFromParagraph(editor, box);
}

void TPageEditor_RemoveTextNodeItem(TPageEditor* editor, tova_pix text_node)
{
    TPageEditor_TextNodeRemoved(editor, text_node);
    TOVA_ASSERT_MSG(TPageEditor_Read(editor, text_node, &TEditorTextNode::fBox) == tova_pix_nil,
                    "a text node freed with its box");
    TPageEditor_FreeItem(editor, text_node);
}

void TPageEditor_ReleaseEventTarget(TPageEditor* editor, tova_pix element)
{
    const tova_pix target = TPageEditor_TakePix(editor, element, &TEditorElement::fEventTarget);
    if (target && editor->fPageDepot)
        TPageDepot_RemoveEventTarget(editor->fPageDepot, target);
}

namespace {

// Sets the detached mark of the element's event target; the target, nil
// when it has none (or the layout has no depot).
tova_pix MarkDetached(TPageEditor* editor, tova_pix element)
{
    TPageDepot* depot = editor->fPageDepot;
    const tova_pix target =
        TypeOf(editor, element) == TOVA_EDITOR_TYPEID_ELEMENT ? ElementOf(editor, element).fEventTarget : tova_pix_nil;
    if (target == tova_pix_nil || depot == nullptr)
        return tova_pix_nil;
    TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
    const uint32_t flag = t.fFlag | TOVA_EVENTTARGET_DETACHED;
    if (flag != t.fFlag) {
        t.fFlag = flag;
        TPageDepot_WriteEventTarget(depot, target, t);
    }
    return target;
}

}  // namespace

void TPageEditor_DetachEventTarget(TPageEditor* editor, tova_pix element)
{
    TPageDepot* depot = editor->fPageDepot;
    const tova_pix target = MarkDetached(editor, element);
    if (target == tova_pix_nil)
        return;
    // An image with a map in use keeps its areas' targets just before its
    // own: they go, and the map counts as unused until the image is laid out
    // again (focus moves over none of them meanwhile).
    if (TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target); t.fFlag & TOVA_EVENTTARGET_USEMAP) {
        TPageDepot_RemoveAreasBefore(depot, target);
        t = TPageDepot_ReadEventTarget(depot, target);
        t.fFlag |= TOVA_EVENTTARGET_MAP_UNUSED;
        TPageDepot_WriteEventTarget(depot, target, t);
    }
    for (tova_pix listener = TTree_FirstChild(&depot->fTree, target), next; listener; listener = next) {
        next = TTree_Next(&depot->fTree, listener);
        TPageListener l = TPageDepot_ReadListener(depot, listener);
        if (l.fEventListenerType == TOVA_PAGEEVENT_LISTENER_TYPE_OBSERVESTATE) {
            l.fValue = 0;
            TTree_WriteItem(&depot->fTree, listener, l);
        } else if (l.fFlags & TOVA_PAGELISTENER_MARQUEE) {
            TPageDepot_RemoveListener(depot, listener);
        }
    }
}


void TPageEditor_ForgetElement(TPageEditor* editor, tova_pix element)
{
    if (element == tova_pix_nil)
        return;
    if (editor->fPointerElement == element) {
        editor->fPointerElement = tova_pix_nil;
        editor->fPointerPress = 0;
    }
    // A release after the pressed element went must not find it in an item made since.
    if (editor->fAnchorElement == element)
        editor->fAnchorElement = tova_pix_nil;
}

void TPageEditor_ResetDetachedSubtree(TPageEditor* editor, tova_pix item)
{
    TPageEditor_WalkDown(editor, item, [&](tova_pix at) -> int32_t {
        const int32_t type = TypeOf(editor, at);
        if (type == TOVA_EDITOR_TYPEID_ELEMENT) {
            TPageEditor_ForgetElement(editor, at);
            TPageEditor_EditAs<TEditorElement>(editor, at, [](TEditorElement* el) {
                el->fElementFlag = uint16_t(el->fElementFlag & ~0xFu);
            });
        } else {
            TOVA_ASSERT_MSG(type == TOVA_EDITOR_TYPEID_TEXTNODE, "a detached subtree holds an item of neither kind");
            TPageEditor_TextNodeRemoved(editor, at);
        }
        return 0;
    });
    if (TypeOf(editor, item) == TOVA_EDITOR_TYPEID_ELEMENT && editor->fPageDepot)
        TPageDepot_DetachEventsUnder(editor->fPageDepot, uintptr_t(item));
}

tova_pix TPageEditor_ElementAnchorItem(TPageEditor* editor, tova_pix item)
{
    const int32_t type = TypeOf(editor, item);
    if (type == TOVA_EDITOR_TYPEID_TEXTNODE)
        return TPageEditor_Read(editor, item, &TEditorTextNode::fBox);
    if (type != TOVA_EDITOR_TYPEID_ELEMENT)
        return tova_pix_nil;
    const TEditorElement el = ElementOf(editor, item);
    const tova_pix box = el.fBox;
    if (!box)
        return tova_pix_nil;
    auto mark_of = [&](tova_pix base) {
        return TypeOf(editor, base) == TOVA_EDITOR_TYPEID_FLOATBASE ? TPageEditor_Read(editor, base, &TEditorFloatBase::fMark)
                                                                     : tova_pix_nil;
    };
    auto content_of = [&] { return TPageEditor_Read(editor, box, &TEditorInline::fContent); };
    switch (el.fBindType) {
    case 0: case 1: case 41: case 42: return tova_pix_nil;
    case 2: case 11: case 16: case 17: case 19: case 20: case 40: return box;
    case 3: case 4: case 5: return mark_of(Parent(editor, box));
    case 6: case 7: case 21: case 25: case 29: case 33: return content_of();
    case 10: case 24: case 28: case 32: case 36: return Parent(editor, Parent(editor, content_of()));
    case 12: case 13: case 14: return mark_of(Parent(editor, Parent(editor, box)));
    case 15: case 18: return Parent(editor, Parent(editor, box));
    case 37: case 39: return Parent(editor, Parent(editor, Parent(editor, box)));
    case 38: return mark_of(Parent(editor, Parent(editor, Parent(editor, Parent(editor, box)))));
    case 8: case 9: case 22: case 23: case 26: case 27: case 30: case 31: case 34: case 35:
        return mark_of(Parent(editor, Parent(editor, Parent(editor, content_of()))));
    default: TOVA_ASSERT_MSG(false, "an anchor asked of a box of no known kind"); return tova_pix_nil;
    }
}

// ---- Repair -----------------------------------------------------------------------------------------

void TPageEditor_RemoveParagraph(TPageEditor* editor, tova_pix paragraph)
{
    TOVA_ASSERT_MSG(TypeOf(editor, paragraph) == TOVA_EDITOR_TYPEID_PARAGRAPH, "a paragraph removal of another item");
    // A marker lent to it is its list item's, not its own: it goes home.
    if (const tova_pix first = First(editor, paragraph); TypeOf(editor, first) == TOVA_EDITOR_TYPEID_MARKER)
        BringMarkerHome(editor, first, false);
    TPageEditor_UnwrapParagraph(editor, paragraph);
    TPageEditor_FreeItem(editor, paragraph);
}

void TPageEditor_PruneParagraph(TPageEditor* editor, tova_pix paragraph)
{
    if (TypeOf(editor, paragraph) != TOVA_EDITOR_TYPEID_PARAGRAPH ||
        (First(editor, paragraph) && !HoldsOnlyLentMarker(editor, paragraph)))
        return;
    const tova_pix parent = Parent(editor, paragraph);
    const tova_pix previous = Prev(editor, paragraph), next = Next(editor, paragraph);
    TPageEditor_RemoveParagraph(editor, paragraph);
    Settle(editor, parent, previous, next);
}

void TPageEditor_MergeParagraphs(TPageEditor* editor, tova_pix paragraph, tova_pix next)
{
    if (TypeOf(editor, paragraph) != TOVA_EDITOR_TYPEID_PARAGRAPH)
        return;
    tova_pix other = next;
    while (TypeOf(editor, other) == TOVA_EDITOR_TYPEID_FLOATBASE)
        other = Next(editor, other);
    if (TypeOf(editor, other) != TOVA_EDITOR_TYPEID_PARAGRAPH)
        return;
    TPageEditor_UnwrapParagraph(editor, paragraph);
    TPageEditor_UnwrapParagraph(editor, other);
    TPageEditor_MoveParagraphItems(editor, other, First(editor, other), paragraph);
    TPageEditor_RemoveParagraph(editor, other);
}

tova_pix TPageEditor_RemoveBlock(TPageEditor* editor, tova_pix block, tova_pix* out_previous, tova_pix* out_next)
{
    TOVA_ASSERT_MSG(TypeOf(editor, block) == TOVA_EDITOR_TYPEID_BLOCK, "a block removal of another item");
    const tova_pix parent = PlaceOf(editor, block, out_previous, out_next);
    for (tova_pix child = First(editor, block); child;) {
        const tova_pix after = Next(editor, child);
        const int32_t type = TypeOf(editor, child);
        // A positioned box's mark for its delayed format stands first in its containing block.
        TOVA_ASSERT_MSG(type == TOVA_EDITOR_TYPEID_PARAGRAPH || type == TOVA_EDITOR_TYPEID_DELAYEDFORMATMARK,
                        "a block removed with boxes left in it");
        if (type == TOVA_EDITOR_TYPEID_PARAGRAPH)
            TPageEditor_RemoveParagraph(editor, child);
        child = after;
    }
    if (TPageEditor_Read(editor, block, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_HASCONTEXT)
        RemoveContext(editor, TPageEditor_BlockContextOf(editor, block));
    TPageEditor_FreeItem(editor, block);
    return parent;
}

void TPageEditor_RemoveEmptyInline(TPageEditor* editor, tova_pix inline_item)
{
    TOVA_ASSERT_MSG(TypeOf(editor, inline_item) == TOVA_EDITOR_TYPEID_INLINE && !First(editor, inline_item),
                    "an inline removed with inlines in it");
    TPageEditor_FreeItem(editor, inline_item);
}

void TPageEditor_RemoveBlockRootInline(TPageEditor* editor, tova_pix block)
{
    const tova_pix root = TPageEditor_TakePix(editor, block, &TEditorBlock::fInline);
    if (root)
        TPageEditor_RemoveEmptyInline(editor, root);
}

void TPageEditor_PruneEmptyAnonymous(TPageEditor* editor, tova_pix item)
{
    if (!item || First(editor, item))
        return;
    tova_pix previous = tova_pix_nil, next = tova_pix_nil;
    for (tova_pix at = item; at && IsAnonymous(editor, at);) {
        tova_pix parent = tova_pix_nil;
        switch (TypeOf(editor, at)) {
        case TOVA_EDITOR_TYPEID_BLOCK: {
            // The content block of an anonymous cell goes with its cell.
            const tova_pix base = Parent(editor, at);
            if (TypeOf(editor, base) != TOVA_EDITOR_TYPEID_FLOATBASE ||
                TypeOf(editor, Parent(editor, base)) != TOVA_EDITOR_TYPEID_TCELL)
                return;
            TPageEditor_RemoveBlockRootInline(editor, at);
            parent = TPageEditor_RemoveCellBlock(editor, at, &previous, &next);
            break;
        }
        case TOVA_EDITOR_TYPEID_TROW:
        case TOVA_EDITOR_TYPEID_TBODY:
            parent = TPageEditor_RemoveTablePart(editor, at, &previous, &next);
            break;
        case TOVA_EDITOR_TYPEID_TCOLGROUP:
            parent = TPageEditor_RemoveColumn(editor, at, &previous, &next);
            break;
        case TOVA_EDITOR_TYPEID_TABLE: {
            // An anonymous table goes with the block that wraps it.
            const tova_pix wrapper = Parent(editor, at);
            if (TypeOf(editor, wrapper) != TOVA_EDITOR_TYPEID_BLOCK)
                return;
            TPageEditor_RemoveTable(editor, at);
            TPageEditor_RemoveBlockRootInline(editor, wrapper);
            parent = TPageEditor_RemoveBlock(editor, wrapper, &previous, &next);
            break;
        }
        default:
            return;
        }
        if (previous && next) {
            TPageEditor_MergeAnonymousSiblings(editor, previous, next);
            return;
        }
        if (previous || next || First(editor, parent))
            return;
        at = parent;
    }
}

void TPageEditor_MergeAnonymousSiblings(TPageEditor* editor, tova_pix previous, tova_pix next)
{
    // What A holds goes to the front of B, which stays; the seam moves down
    // to the first items of B's part that now meet the moved ones.
    tova_pix a = previous, b = next;
    while (a) {
        const int32_t type = TypeOf(editor, a);
        if (type == TOVA_EDITOR_TYPEID_PARAGRAPH) {
            TPageEditor_MergeParagraphs(editor, a, b);
            return;
        }
        if (TypeOf(editor, b) != type || !IsAnonymous(editor, a) || !IsAnonymous(editor, b))
            return;
        tova_pix seam = tova_pix_nil;
        switch (type) {
        case TOVA_EDITOR_TYPEID_BLOCK: {
            // Two anonymous table wrappers: one table of both.
            const tova_pix ta = TTree_LastChild(Tree(editor), a), tb = TTree_LastChild(Tree(editor), b);
            if (TypeOf(editor, ta) != TOVA_EDITOR_TYPEID_TABLE || TypeOf(editor, tb) != TOVA_EDITOR_TYPEID_TABLE)
                return;
            seam = First(editor, tb);
            TPageEditor_MoveTableChildren(editor, ta, tova_pix_nil, tb, seam);
            TPageEditor_RemoveTable(editor, ta);
            TPageEditor_RemoveBlockRootInline(editor, a);
            (void)TPageEditor_RemoveBlock(editor, a, nullptr, nullptr);
            // Its grid was measured without the moved parts.
            TPageEditor_ResetTableState(editor, tb, nullptr);
            break;
        }
        case TOVA_EDITOR_TYPEID_TBODY:
        case TOVA_EDITOR_TYPEID_TROW:
        case TOVA_EDITOR_TYPEID_TCOLGROUP: {
            seam = First(editor, b);
            if (type == TOVA_EDITOR_TYPEID_TBODY) TPageEditor_MoveBodyChildren(editor, a, tova_pix_nil, b, seam);
            else if (type == TOVA_EDITOR_TYPEID_TROW) TPageEditor_MoveRowChildren(editor, a, tova_pix_nil, b, seam);
            else TPageEditor_MoveColumnGroupChildren(editor, a, tova_pix_nil, b, seam);
            (void)TPageEditor_RemoveTablePart(editor, a, nullptr, nullptr);
            break;
        }
        case TOVA_EDITOR_TYPEID_TCELL: {
            // The content blocks join; A's float base goes with A.
            const tova_pix af = First(editor, a), bf = First(editor, b);
            const tova_pix ab = First(editor, af), bb = First(editor, bf);
            if (TypeOf(editor, ab) != TOVA_EDITOR_TYPEID_BLOCK || TypeOf(editor, bb) != TOVA_EDITOR_TYPEID_BLOCK)
                return;
            // An anonymous cell's block is never positioned: nothing in it measures from it.
            TOVA_ASSERT_MSG(!(TPageEditor_Read(editor, ab, &TEditorBlock::fBlockFlag) &
                              (TOVA_EDITOR_BLOCK_RELATIVE | TOVA_EDITOR_BLOCK_CONTAIN_ABSOLUTE)),
                            "an anonymous cell's block holds positioned boxes");
            seam = First(editor, bb);
            TPageEditor_MoveBlockChildren(editor, ab, tova_pix_nil, bb, seam);
            TPageEditor_RemoveBlockRootInline(editor, ab);
            (void)TPageEditor_RemoveBlock(editor, ab, nullptr, nullptr);
            (void)TPageEditor_RemoveCellFloatBase(editor, af, nullptr, nullptr);
            break;
        }
        default:
            return;
        }
        if (!seam)
            return;
        a = Prev(editor, seam);
        b = seam;
    }
}

void TPageEditor_MoveParagraphItems(TPageEditor* editor, tova_pix from, tova_pix first, tova_pix to)
{
    TOVA_ASSERT(!first || TTree_Parent(&editor->fTree, first) == from);
    const uint32_t closed = TPageEditor_Read(editor, from, &TEditorParagraph::fParaFlag) & TOVA_EDITOR_PARA_CLOSED;
    auto* t = TPageEditor_LockAs<TEditorParagraph>(editor, to);
    t->fParaFlag = (t->fParaFlag & ~uint32_t(TOVA_EDITOR_PARA_CLOSED)) | closed;
    TPageEditor_Unlock(editor, to);
    const tova_pix block = Parent(editor, to);
    for (tova_pix item = first; item;) {
        const tova_pix next = TTree_Next(&editor->fTree, item);
        const int32_t type = TPageEditor_ItemTypeID(editor, item);
        tova_pix base = tova_pix_nil;
        if (type == TOVA_EDITOR_TYPEID_FLOATMARK) {
            TPageEditor_LockAs<TEditorParagraph>(editor, to)->fParaFlag |= TOVA_EDITOR_PARA_HOLDS_FLOATS;
            TPageEditor_Unlock(editor, to);
            base = TPageEditor_Read(editor, item, &TEditorFloatMark::fFloatBase);
        } else if (type == TOVA_EDITOR_TYPEID_INLINEBLOCKMARK) {
            base = TPageEditor_Read(editor, item, &TEditorInlineBlockMark::fFloatBase);
        } else if (type == TOVA_EDITOR_TYPEID_ABSOLUTEMARK) {
            base = TPageEditor_Read(editor, item, &TEditorAbsoluteMark::fFloatBase);
        }
        TTree_ChainChildBefore(&editor->fTree, to, tova_pix_nil, item);
        if (base) {
            TPageEditor_EditAs<TEditorFloatBase>(editor, base, [&](TEditorFloatBase* f) {
                for (tova_pix* link : {&f->fCoordRelativeTo, &f->fCoordRelativeToX, &f->fCoordRelativeToY})
                    if (*link == from)
                        *link = to;
            });
            // A float stands before the paragraph of its mark; a positioned box stays with its context.
            if (type != TOVA_EDITOR_TYPEID_ABSOLUTEMARK && Parent(editor, base) == block)
                TTree_ChainChildBefore(&editor->fTree, block, to, base);
        }
        item = next;
    }
}

void TPageEditor_RemoveFrameSetTable(TPageEditor* editor, tova_pix element)
{
    // Last first, each generated part reopened when first reached and taken
    // down after what it holds, as the page maker takes elements down.
    for (tova_pix part = TTree_LastChild(Tree(editor), element); part;) {
        const tova_pix previous = Prev(editor, part);
        const int32_t kind = ElementOf(editor, part).fBindType;
        const bool generated = TPageEditor_ItemVariantFlag(editor, part) != 0;
        TOVA_ASSERT_MSG(TypeOf(editor, part) == TOVA_EDITOR_TYPEID_ELEMENT && generated &&
                            (kind == TOVA_EDITOR_BIND_TROW || kind == TOVA_EDITOR_BIND_TCELL ||
                             kind == TOVA_EDITOR_BIND_TCOL || kind == TOVA_EDITOR_BIND_NONE),
                        "a frame set's table holds a part it did not make");
        if (TypeOf(editor, part) == TOVA_EDITOR_TYPEID_ELEMENT && generated) {
            TPageEditor_ReopenElementBox(editor, part);
            TPageEditor_RemoveFrameSetTable(editor, part);
            TPageEditor_RemoveElementBox(editor, part);
            TPageEditor_ReleaseEventTarget(editor, part);
            TPageEditor_FreeItem(editor, part);
        }
        part = previous;
    }
}
