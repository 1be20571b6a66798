// Layout editor: where an element's box lies and which box its offsets are
// measured from, as page scripts read them.
#include "tova/libwww/layout/tova_editor_elementbox.h"

#include <algorithm>
#include <climits>

#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

using editorsteps::TypeOf;
using editorsteps::Parent;
tova_pix BoxOf(TPageEditor* e, tova_pix element) { return TPageEditor_Read(e, element, &TEditorElement::fBox); }

bool IsElement(TPageEditor* e, tova_pix pix) { return TypeOf(e, pix) == TOVA_EDITOR_TYPEID_ELEMENT; }

// The page's two outermost elements: the root element and the first of
// its children with a block (the body, not a head that shows nothing).
tova_pix Top1(TPageEditor* e) { return e->fElementRoot; }
tova_pix Top2(TPageEditor* e)
{
    for (tova_pix c = Top1(e) ? TTree_FirstChild(&e->fTree, Top1(e)) : tova_pix_nil; c; c = TTree_Next(&e->fTree, c))
        if (IsElement(e, c) && TypeOf(e, BoxOf(e, c)) == TOVA_EDITOR_TYPEID_BLOCK)
            return c;
    return tova_pix_nil;
}

void Shrink(TRect* r, const int32_t border[4], const int32_t padding[4])
{
    // Sides in the order top, right, bottom, left.
    r->fX += border[3] + padding[3];
    r->fY += border[0] + padding[0];
    r->fWidth = std::max(0, r->fWidth - border[1] - border[3] - padding[1] - padding[3]);
    r->fHeight = std::max(0, r->fHeight - border[0] - border[2] - padding[0] - padding[2]);
}

// A box item's own rectangle in page coordinates, without or with its
// edges; false while it is not placed.
bool BoxRect(TPageEditor* e, tova_pix box, bool inner, TRect* out)
{
    int32_t x = 0, y = 0;
    switch (TypeOf(e, box)) {
    case TOVA_EDITOR_TYPEID_BLOCK: {
        const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, box);
        if (b.fY == INT_MIN)
            return false;
        (void)TPageEditor_ItemPosition(e, box, &x, &y);
        *out = TRect{x, y, b.fWidth, b.fHeight};
        if (inner && b.fBoxStyle) {
            const TEditorBlockBoxStyle* style = TPageEditor_LocateBlockBoxStyle(e, box);
            Shrink(out, style->fBorderWidth, style->fPadding);
            TPageEditor_UnlocateBlockBoxStyle(e, box);
        }
        return true;
    }
    case TOVA_EDITOR_TYPEID_TABLE: {
        const TEditorTable t = TPageEditor_CopyOf<TEditorTable>(e, box);
        (void)TPageEditor_ItemPosition(e, box, &x, &y);
        *out = TRect{x, y, TEditorTable_Word(&t, TOVA_EDITOR_TABLE_DRAWNWIDTH),
                     TEditorTable_Word(&t, TOVA_EDITOR_TABLE_DRAWNHEIGHT)};
        if (inner)
            Shrink(out, &t.fWords[TOVA_EDITOR_TABLE_BORDER - 1], &t.fWords[TOVA_EDITOR_TABLE_PADDING - 1]);
        return true;
    }
    case TOVA_EDITOR_TYPEID_TCAPTION: {
        const TEditorTCaption c = TPageEditor_CopyOf<TEditorTCaption>(e, box);
        (void)TPageEditor_ItemPosition(e, box, &x, &y);
        *out = TRect{x, y, c.fWidth, c.fHeight};
        if (inner)
            Shrink(out, c.fBorderWidth, c.fPadding);
        return true;
    }
    case TOVA_EDITOR_TYPEID_TCELL: {
        const TEditorTCell c = TPageEditor_CopyOf<TEditorTCell>(e, box);
        (void)TPageEditor_ItemPosition(e, box, &x, &y);
        *out = TRect{x, y, TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_WIDTH), TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_HEIGHT)};
        if (inner && TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_BOXSTYLE)) {
            const TEditorCellBoxStyle* style = TPageEditor_LocateCellBoxStyle(e, box);
            Shrink(out, style->fBorderWidth, style->fPadding);
            TPageEditor_UnlocateCellBoxStyle(e, box);
        }
        return true;
    }
    default: return false;
    }
}

// A marquee's or scroll box's rectangle: the shown block; its extent, each
// side the larger of that block and what the content reaches (the content
// block with everything its element holds, overflowing or not).
int32_t ScrollingBox(TPageEditor* e, tova_pix element, tova_pix content_block, tova_pix shown, uint32_t flags,
                     TRect* out_rect)
{
    TRect rect{};
    if (!BoxRect(e, shown, false, &rect))
        return 0;
    if (flags & TOVA_ELEMENTBOX_EXTENT) {
        TRect content{rect.fX, rect.fY, 0, 0}, held{};
        (void)BoxRect(e, content_block, false, &content);
        if (TPageEditor_ElementBoundsRect(e, element, &held, nullptr, nullptr, tova_false) == 1 && !TRect_IsEmpty(&held))
            (void)TRect_UnionRect(&content, &held, &content);
        // Content far down a long page reaches past the largest coordinate:
        // its edge stops there rather than wrapping round.
        const int32_t right = editorsteps::Clamp(int64_t(content.fX) + content.fWidth);
        const int32_t bottom = editorsteps::Clamp(int64_t(content.fY) + content.fHeight);
        rect.fWidth = std::max(rect.fWidth, editorsteps::Clamp(int64_t(right) - rect.fX));
        rect.fHeight = std::max(rect.fHeight, editorsteps::Clamp(int64_t(bottom) - rect.fY));
    }
    if (!(flags & TOVA_ELEMENTBOX_PAGE))
        rect.fX = rect.fY = 0;
    *out_rect = rect;
    return 1;
}

}  // namespace

int32_t TPageEditor_ElementBox(TPageEditor* editor, tova_pix element, uint32_t flags, TRect* out_rect)
{
    TPageEditor* e = editor;
    *out_rect = TRect{0, 0, 0, 0};
    const int32_t kind = IsElement(e, element) ? TPageEditor_ElementBindType(e, element) : 0;
    tova_pix box = BoxOf(e, element);
    if (kind < TOVA_EDITOR_BIND_BLOCK || kind > TOVA_EDITOR_BIND_SCROLL || !box)
        return 1;
    // A caption's or cell's content block stands inside the caption or cell box.
    if (kind == TOVA_EDITOR_BIND_TCAPTION || kind == TOVA_EDITOR_BIND_TCELL) {
        const int32_t part = kind == TOVA_EDITOR_BIND_TCAPTION ? TOVA_EDITOR_TYPEID_TCAPTION : TOVA_EDITOR_TYPEID_TCELL;
        if (const tova_pix holder = TPageEditor_SelfOrAncestorOfType(e, box, part))
            box = holder;
    }
    // A marquee's or scroll box's element holds the block of its content; the
    // box the page shows is the block three levels up.
    if (kind >= TOVA_EDITOR_BIND_MARQUEE) {
        const tova_pix shown = Parent(e, Parent(e, Parent(e, box)));
        if (TypeOf(e, shown) == TOVA_EDITOR_TYPEID_BLOCK)
            return ScrollingBox(e, element, box, shown, flags, out_rect);
    }
    const bool inner = (flags & TOVA_ELEMENTBOX_INNER) != 0;
    TRect rect{};
    switch (TypeOf(e, box)) {
    case TOVA_EDITOR_TYPEID_TBODY:
    case TOVA_EDITOR_TYPEID_TROW:
    case TOVA_EDITOR_TYPEID_TCOL:
    case TOVA_EDITOR_TYPEID_TCOLGROUP:
        // Table parts have no box of their own: the table's stands for them.
        while (box && TypeOf(e, box) != TOVA_EDITOR_TYPEID_TABLE)
            box = Parent(e, box);
        [[fallthrough]];
    case TOVA_EDITOR_TYPEID_BLOCK:
    case TOVA_EDITOR_TYPEID_TABLE:
    case TOVA_EDITOR_TYPEID_TCAPTION:
    case TOVA_EDITOR_TYPEID_TCELL: {
        const bool root_block = (flags & TOVA_ELEMENTBOX_ROOTMARGINS) && TypeOf(e, box) == TOVA_EDITOR_TYPEID_BLOCK &&
                                (element == Top1(e) || Parent(e, element) == Top1(e));
        if (!BoxRect(e, box, inner && !root_block, &rect))
            return 0;
        if (root_block) {
            const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, box);
            rect = TRect{rect.fX - b.fMargin[3], rect.fY - b.fMargin[0], rect.fWidth + b.fMargin[1] + b.fMargin[3],
                         rect.fHeight + b.fMargin[0] + b.fMargin[2]};
        }
        break;
    }
    default:
        // Inline boxes: what their lines and replaced content show.
        if (TPageEditor_ElementBoundsRect(e, element, &rect, nullptr, nullptr, tova_true) != 1)
            return 0;
        break;
    }
    if (!(flags & TOVA_ELEMENTBOX_PAGE))
        rect.fX = rect.fY = 0;
    *out_rect = rect;
    return 1;
}

bool TPageEditor_IsElementPositioned(TPageEditor* editor, tova_pix element)
{
    TPageEditor* e = editor;
    const tova_pix box = BoxOf(e, element);
    switch (TypeOf(e, box)) {
    case TOVA_EDITOR_TYPEID_BLOCK: {
        if (TPageEditor_Read(e, box, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_RELATIVE)
            return true;
        // Absolute and fixed boxes stand in a float base of their own.
        const uint32_t kind = TPageEditor_Read(e, Parent(e, box), &TEditorFloatBase::fFlag) &
                              TOVA_EDITOR_FLOATBASE_KINDMASK;
        return TypeOf(e, Parent(e, box)) == TOVA_EDITOR_TYPEID_FLOATBASE &&
               (kind == TOVA_EDITOR_FLOATBASE_ISABSOLUTE || kind == TOVA_EDITOR_FLOATBASE_HASFIXEDPOS);
    }
    case TOVA_EDITOR_TYPEID_INLINE:
        return (TPageEditor_ItemVariantFlag(e, box) & TOVA_EDITOR_INLINEVARIANT_RELATIVE) != 0;
    default: return false;
    }
}

namespace {

// The box codes of elements taken out of the flow (absolutely or fixed):
// a block, the inline of a picture, plug-in, field, picture button or inline
// frame, a table and a marquee.
bool IsOutOfFlowKind(int32_t kind)
{
    switch (kind) {
    case TOVA_EDITOR_BIND_POSITIONEDBLOCK:
    case 9:
    case TOVA_EDITOR_BIND_POSITIONEDTABLE:
    case 23:
    case 27:
    case 31:
    case 35:
    case TOVA_EDITOR_BIND_POSITIONEDMARQUEE: return true;
    default: return false;
    }
}

// Where a replaced inline's own boxes stand: in the paragraph of its content.
tova_pix InlineContent(TPageEditor* e, tova_pix box)
{
    return TypeOf(e, box) == TOVA_EDITOR_TYPEID_INLINE ? TPageEditor_Read(e, box, &TEditorInline::fContent) : box;
}

// The nearest item of the type at or above the pix; nil when none.
tova_pix SelfOrAbove(TPageEditor* e, tova_pix pix, int32_t type)
{
    while (pix && TypeOf(e, pix) != type)
        pix = Parent(e, pix);
    return pix;
}

// Whether an element taken out of the flow is fixed to the page: its float
// base says so. A marquee's own float base holds its content; the one that
// places it stands above the block it shows.
bool IsFixed(TPageEditor* e, tova_pix element, int32_t kind)
{
    tova_pix box = InlineContent(e, BoxOf(e, element));
    if (kind == TOVA_EDITOR_BIND_POSITIONEDMARQUEE)
        box = Parent(e, Parent(e, Parent(e, box)));
    const tova_pix base = SelfOrAbove(e, box, TOVA_EDITOR_TYPEID_FLOATBASE);
    return base && (TPageEditor_Read(e, base, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_KINDMASK) ==
                       TOVA_EDITOR_FLOATBASE_HASFIXEDPOS;
}

// Whether an element in the flow is relatively positioned: a block by its
// block's flag (a marquee's or scroll box's block is the one it shows, a
// replaced inline with a block of its own that block), an inline by its own.
bool IsRelativeInFlow(TPageEditor* e, tova_pix element, int32_t kind)
{
    const tova_pix box = BoxOf(e, element);
    tova_pix block = tova_pix_nil;
    switch (kind) {
    case TOVA_EDITOR_BIND_BLOCK:
    case TOVA_EDITOR_BIND_FLOATBLOCK:
    case TOVA_EDITOR_BIND_TABLE:
    case TOVA_EDITOR_BIND_INLINETABLE:
    case TOVA_EDITOR_BIND_FLOATTABLE: block = box; break;
    case TOVA_EDITOR_BIND_MARQUEE:
    case TOVA_EDITOR_BIND_SCROLL: block = Parent(e, Parent(e, Parent(e, box))); break;
    case 10:
    case 24:
    case 28:
    case 32:
    case 36: block = SelfOrAbove(e, InlineContent(e, box), TOVA_EDITOR_TYPEID_BLOCK); break;
    case TOVA_EDITOR_BIND_INLINE:
    case TOVA_EDITOR_BIND_IMAGE:
    case TOVA_EDITOR_BIND_EMBED:
    case TOVA_EDITOR_BIND_INPUT:
    case TOVA_EDITOR_BIND_IMAGEINPUT:
    case TOVA_EDITOR_BIND_IFRAME:
        return TypeOf(e, box) == TOVA_EDITOR_TYPEID_INLINE &&
               (TPageEditor_ItemVariantFlag(e, box) & TOVA_EDITOR_INLINEVARIANT_RELATIVE) != 0;
    default: return false;
    }
    return TypeOf(e, block) == TOVA_EDITOR_TYPEID_BLOCK &&
           (TPageEditor_Read(e, block, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_RELATIVE) != 0;
}

}  // namespace

tova_pix TPageEditor_OffsetParent(TPageEditor* editor, tova_pix element)
{
    TPageEditor* e = editor;
    const tova_pix top1 = Top1(e), top2 = Top2(e);
    if (!top1 || !top2 || element == top1 || element == top2 || !IsElement(e, element))
        return tova_pix_nil;
    const int32_t kind = TPageEditor_ElementBindType(e, element);
    const bool out_of_flow = IsOutOfFlowKind(kind);
    // A fixed box is measured from the page.
    if (out_of_flow && IsFixed(e, element, kind))
        return top2;
    const bool positioned = out_of_flow || IsRelativeInFlow(e, element, kind);
    for (tova_pix p = Parent(e, element); p; p = Parent(e, p)) {
        if (p == top1 || p == top2)
            return p;
        if (!IsElement(e, p))
            return tova_pix_nil;
        const int32_t at = TPageEditor_ElementBindType(e, p);
        const bool table_or_cell = at == TOVA_EDITOR_BIND_TABLE || at == TOVA_EDITOR_BIND_INLINETABLE ||
                                   at == TOVA_EDITOR_BIND_FLOATTABLE || at == TOVA_EDITOR_BIND_TCELL;
        if (IsOutOfFlowKind(at) || (table_or_cell && !positioned) || IsRelativeInFlow(e, p, at))
            return p;
    }
    return tova_pix_nil;
}

bool THTMLPageMaker_LayoutPassed(const THTMLPageMaker* maker, tova_pix item)
{
    TPageOutline* outline = THTMLPageMaker_Outline(maker);
    return outline &&
           THTMLPageMaker_WalkPassed(&outline->fTree, &maker->fPrimaryState.fLayoutWalk, item, TOVA_DOWN);
}
