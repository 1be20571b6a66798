// Block geometry: placement after siblings, clearance, margin collapsing, automatic heights and overhangs.
#include "tova/libwww/layout/tova_editor_geometry.h"

#include <climits>

#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor_floatband.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

using editorsteps::TypeOf;
using editorsteps::Parent;
using editorsteps::Max;
using editorsteps::Min;
tova_pix Prev(TPageEditor* e, tova_pix pix) { return TTree_Prev(&e->fTree, pix); }
// The limit on the blocks remembered in fContentBottoms. TPageEditor_ContentBottom empties the
// whole table once it holds this many, even when the block it is about to store is already among
// them. Losing entries costs another walk over the children, not a wrong result.
constexpr int32_t kContentBottomsKept = 4096;
// A block not placed yet keeps INT_MIN in y; geometry counts it as 0.
int32_t Placed(int32_t y) { return y == INT_MIN ? 0 : y; }
// A sum of positions and heights kept to what a position holds: content
// taller than that ends at the last position instead of wrapping above the
// page's top (and never on the mark of a block not placed yet).
int32_t Saturated(int64_t v) { return v > INT_MAX ? INT_MAX : v <= INT_MIN ? INT_MIN + 1 : int32_t(v); }

// The result is a snapshot: a later Edit of the same item does not show in it. Code that goes on
// using a copied record after changing the item has to change both, as ApplyExtents does when it
// widens a block.
template <typename Record>
Record Copy(TPageEditor* e, tova_pix pix)
{
    return TPageEditor_CopyOf<Record>(e, pix);
}
template <typename Record, typename Change>
void Edit(TPageEditor* e, tova_pix pix, Change edit)
{
    TPageEditor_EditAs<Record>(e, pix, edit);
}

// The style is copied out between the locate and its matching unlocate, so a caller can hold the
// boxes of several blocks at once with no locate left open.
TEditorBlockBoxStyle BoxOf(TPageEditor* e, tova_pix block)
{
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(e, block);
    const TEditorBlockBoxStyle copy = *box;
    TPageEditor_UnlocateBlockBoxStyle(e, block);
    return copy;
}

// A border and a padding may each be near the largest length: their sums
// stop at the largest.
int32_t Inset(const TEditorBlockBoxStyle& box, int32_t side)
{
    return Saturated(int64_t(box.fBorderWidth[side]) + box.fPadding[side]);
}
int32_t VerticalInset(const TEditorBlockBoxStyle& box)
{
    return Saturated(int64_t(Inset(box, TOVA_EDITOR_SIDE_TOP)) + Inset(box, TOVA_EDITOR_SIDE_BOTTOM));
}
int32_t HorizontalInset(const TEditorBlockBoxStyle& box)
{
    return Saturated(int64_t(Inset(box, TOVA_EDITOR_SIDE_LEFT)) + Inset(box, TOVA_EDITOR_SIDE_RIGHT));
}

// Whether something stands between the block's bottom margin and the bottom margin of its last
// child. A height of 0 or more is a set height and counts, so even a block of height 0 keeps the
// two margins apart; a negative height is an automatic one and does not.
bool HasBottomEdge(const TEditorBlockBoxStyle& box)
{
    return box.fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM] > 0 || box.fPadding[TOVA_EDITOR_SIDE_BOTTOM] > 0 ||
           box.fHeight >= 0 || box.fMinHeight > 0;
}

bool OverflowClipped(uint32_t block_flag)
{
    return (block_flag & TOVA_EDITOR_BLOCK_OVERFLOWMASK) == TOVA_EDITOR_BLOCK_OVERFLOW_CLIPPED;
}

// y and height of the items that have them in the flow.
int32_t ItemY(TPageEditor* e, tova_pix pix)
{
    // Blocks and paragraphs not placed yet read as 0 here, so a caller that has to tell "at 0"
    // from "not placed" must read the field itself, as TPageEditor_CollapseMargins does.
    switch (TypeOf(e, pix)) {
    case TOVA_EDITOR_TYPEID_BLOCK: return Placed(TPageEditor_Read(e, pix, &TEditorBlock::fY));
    case TOVA_EDITOR_TYPEID_PARAGRAPH: return Placed(TPageEditor_Read(e, pix, &TEditorParagraph::fY));
    case TOVA_EDITOR_TYPEID_TABLE: {
        const TEditorTable t = Copy<TEditorTable>(e, pix);
        return TEditorTable_Word(&t, TOVA_EDITOR_TABLE_Y);
    }
    default: return 0;
    }
}

int32_t ItemHeight(TPageEditor* e, tova_pix pix)
{
    switch (TypeOf(e, pix)) {
    case TOVA_EDITOR_TYPEID_BLOCK: return TPageEditor_Read(e, pix, &TEditorBlock::fHeight);
    case TOVA_EDITOR_TYPEID_PARAGRAPH: return TPageEditor_Read(e, pix, &TEditorParagraph::fHeight);
    case TOVA_EDITOR_TYPEID_TABLE: {
        const TEditorTable t = Copy<TEditorTable>(e, pix);
        return TEditorTable_Word(&t, TOVA_EDITOR_TABLE_HEIGHT);
    }
    default: return 0;
    }
}

// Writes the position relative to the item's parent. The three kinds handled here are the ones
// ItemY reads; an item of another kind asserts and stays where it is.
void SetItemY(TPageEditor* e, tova_pix pix, int32_t y)
{
    switch (TypeOf(e, pix)) {
    case TOVA_EDITOR_TYPEID_BLOCK: Edit<TEditorBlock>(e, pix, [&](TEditorBlock* b) { b->fY = y; }); break;
    case TOVA_EDITOR_TYPEID_PARAGRAPH: Edit<TEditorParagraph>(e, pix, [&](TEditorParagraph* p) { p->fY = y; }); break;
    case TOVA_EDITOR_TYPEID_TABLE:
        Edit<TEditorTable>(e, pix, [&](TEditorTable* t) { TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_Y, y); });
        break;
    default: TOVA_ASSERT_MSG(false, "a margin moves an item without a position"); break;
    }
}

// The top of an item in the coordinates of its float base.
int32_t CommonY(TPageEditor* e, tova_pix pix)
{
    // A nil item gives 0, so a level without a parent is measured from zero. Edges found at
    // different depths of the tree are compared and added in these coordinates, then turned back
    // by taking the parent's CommonY away.
    int32_t y = 0;
    if (pix) TPageEditor_OffsetInFloatBase(e, pix, nullptr, &y);
    return y;
}

// The bottom of the previous in-flow sibling (float bases skipped); 0 when none.
int32_t PreviousBottom(TPageEditor* e, tova_pix item, bool skip_delayed_marks)
{
    // The nearest sibling in the flow decides alone: one at y 40 with height 25 gives 65, relative
    // to the same parent. Its bottom margin is not part of that, as margins are added by the
    // collapse.
    for (tova_pix p = Prev(e, item); p; p = Prev(e, p)) {
        const int32_t id = TypeOf(e, p);
        if (id == TOVA_EDITOR_TYPEID_FLOATBASE) continue;
        if (id == TOVA_EDITOR_TYPEID_DELAYEDFORMATMARK) {
            // Placing a paragraph looks past a delayed mark to the content before it, while
            // placing a block counts the mark as the start of the flow and gets 0.
            if (skip_delayed_marks) continue;
            return 0;
        }
        if (id == TOVA_EDITOR_TYPEID_BLOCK || id == TOVA_EDITOR_TYPEID_PARAGRAPH)
            return Saturated(int64_t(ItemY(e, p)) + ItemHeight(e, p));
        TOVA_ASSERT_MSG(false, "an in-flow box after an item that is neither block nor paragraph");
        return 0;
    }
    return 0;
}

// Nil when the parent is of another kind, such as the float base above a cell's content. The
// callers then take the parent's insets as 0.
tova_pix ParentBlock(TPageEditor* e, tova_pix block)
{
    const tova_pix parent = Parent(e, block);
    return TypeOf(e, parent) == TOVA_EDITOR_TYPEID_BLOCK ? parent : tova_pix_nil;
}

// The three running values of a collapse.
struct Margins {
    // For margins 20, 12 and -5 with a soft one of 16 these end as 20, -5 and 16. The soft value
    // is below 20, so the gap is 20 - 5 = 15. With 10 as the largest ordinary margin the soft 16
    // would win, except where TPageEditor_CollapseMargins leaves soft margins out.
    int32_t fPos = 0;
    int32_t fNeg = 0;
    int32_t fSoft = 0;
    void Count(int32_t margin, bool soft)
    {
        if (soft) {
            TOVA_ASSERT_MSG(margin >= 0, "a negative soft margin");
            fSoft = Max(fSoft, margin);
        } else if (margin > 0) {
            fPos = Max(fPos, margin);
        } else {
            fNeg = Min(fNeg, margin);
        }
    }
};

// The sum in TPageEditor_CollapseMargins depends on the first of these alone: at the top of a
// container soft margins are dropped. The other two are treated alike there.
enum class EdgeKind { kContainerTop, kBlockTop, kBottom };

// The y is in float base coordinates. The defaults are what a walk returns when it runs out of
// parents: a container top at 0 and no item, and then the collapsed item itself is moved.
struct Edge {
    int32_t fY = 0;
    EdgeKind fKind = EdgeKind::kContainerTop;
    tova_pix fItem = tova_pix_nil;  // the item whose geometry gave the edge
};

// The backward walk of a collapse, from the item (top mode) or from the end
// of its children (bottom mode), until an edge stops the margins.
Edge FindEdge(TPageEditor* e, tova_pix item, bool bottom_mode, Margins* m)
{
    // In top mode the walk starts at the sibling before the item, in bottom mode at the item's
    // last child. Without one it starts by leaving upwards, through the parent's top or, for a
    // block with no children, through the block's own top.
    tova_pix cur = bottom_mode ? TTree_LastChild(&e->fTree, item) : Prev(e, item);
    // True while cur is reached from below, so that its bottom margin and its content come before
    // its top. False once nothing is left in front inside cur and the walk passes out through its
    // top.
    bool entering = cur != tova_pix_nil;
    if (!cur) cur = bottom_mode ? item : Parent(e, item);
    // The previous sibling is entered from its end; with no sibling left the parent is left
    // through its start. Past the topmost item cur becomes nil, which ends the loop.
    auto step_back = [&]() {
        const tova_pix p = Prev(e, cur);
        if (p) {
            cur = p;
        } else {
            cur = Parent(e, cur);
            entering = false;
        }
    };
    while (cur) {
        const int32_t id = TypeOf(e, cur);
        if (entering) {
            switch (id) {
            case TOVA_EDITOR_TYPEID_BLOCK: {
                const TEditorBlock b = Copy<TEditorBlock>(e, cur);
                const TEditorBlockBoxStyle box = BoxOf(e, cur);
                // Counted before the test for an edge, as the block's own bottom margin lies
                // outside its border and takes part even when the block has a bottom edge.
                m->Count(b.fMargin[TOVA_EDITOR_SIDE_BOTTOM], (b.fBlockFlag & TOVA_EDITOR_BLOCK_SOFTMARGINBOTTOM) != 0);
                if (HasBottomEdge(box)) return {Saturated(int64_t(CommonY(e, cur)) + b.fHeight), EdgeKind::kBottom, cur};
                // Without a bottom edge the last child's bottom margin touches this block's, so
                // the walk goes down into it. With no child the block's top and bottom margins
                // meet each other.
                const tova_pix last = TTree_LastChild(&e->fTree, cur);
                if (last)
                    cur = last;
                else
                    entering = false;  // an empty block: on through its top
                continue;
            }
            case TOVA_EDITOR_TYPEID_TABLE: {
                // The margins stop at the bottom of the block that holds the table, not of the
                // table itself, and the rows are not walked.
                const tova_pix wrapper = Parent(e, cur);
                return {Saturated(int64_t(CommonY(e, wrapper)) + ItemHeight(e, wrapper)), EdgeKind::kBottom, wrapper};
            }
            case TOVA_EDITOR_TYPEID_PARAGRAPH:
                // A paragraph without lines separates nothing, so the margins on both sides of it
                // join.
                if (TPageEditor_IsParagraphEmpty(e, cur)) break;
                // With the paragraph at 100 and margins of 20 and -5 gathered so far, the edge is
                // 100 + 5 - 20 = 85. Adding -5 and 20 afterwards gives 100 again, so what follows
                // starts level with the marker.
                if (TPageEditor_IsMarkerOnlyParagraph(e, cur) && TTree_Next(&e->fTree, cur))
                    // The margins added below then land on the paragraph's own top.
                    return {Saturated(int64_t(CommonY(e, cur)) - m->fNeg - Max(m->fPos, m->fSoft)), EdgeKind::kBottom,
                            cur};
                return {Saturated(int64_t(CommonY(e, cur)) + ItemHeight(e, cur)), EdgeKind::kBottom, cur};
            case TOVA_EDITOR_TYPEID_MARQUEE:
            case TOVA_EDITOR_TYPEID_SCROLL: {
                const tova_pix block = Parent(e, cur);
                // The edge is the bottom of the holding block's content box: the bottom border and
                // padding are taken off, since the scrolling item stands inside them.
                const TEditorBlockBoxStyle box = BoxOf(e, block);
                return {Saturated(int64_t(CommonY(e, block)) + ItemHeight(e, block) - Inset(box, TOVA_EDITOR_SIDE_BOTTOM)),
                        EdgeKind::kBottom, cur};
            }
            default: break;  // float bases and marks hold no margins of the flow
            }
            step_back();
            continue;
        }
        // Leaving upwards into cur's start. A bottom walk leaves its own block
        // as any other: without a top edge the margins above it meet those
        // below, and the content bottom stops at its content top.
        if (id == TOVA_EDITOR_TYPEID_BLOCK) {
            const TEditorBlock b = Copy<TEditorBlock>(e, cur);
            const TEditorBlockBoxStyle box = BoxOf(e, cur);
            // A root, a top border or padding, or clearance ends the collapse at the block's
            // content top. A cleared block stops it because its y came from the floats and a
            // margin from inside must not move it again.
            const bool root = (b.fBlockFlag & TOVA_EDITOR_BLOCK_BFCROOT) != 0;
            if (root || box.fBorderWidth[TOVA_EDITOR_SIDE_TOP] > 0 || box.fPadding[TOVA_EDITOR_SIDE_TOP] > 0 ||
                (b.fBlockFlag & TOVA_EDITOR_BLOCK_CLEARED))
                return {Saturated(int64_t(CommonY(e, cur)) + Inset(box, TOVA_EDITOR_SIDE_TOP)),
                        root ? EdgeKind::kContainerTop : EdgeKind::kBlockTop, cur};
            // Nothing separates this block's top from its first content, so its margin joins and
            // the walk goes on before the block. LevelOf later finds the outermost block passed
            // this way, and that one is moved.
            m->Count(b.fMargin[TOVA_EDITOR_SIDE_TOP], (b.fBlockFlag & TOVA_EDITOR_BLOCK_SOFTMARGINTOP) != 0);
            // Set before the step, because step_back clears it again when there is no sibling and
            // the parent has to be left upwards.
            entering = true;
            step_back();
            continue;
        }
        // A float base, or any container of another kind: its top.
        return {id == TOVA_EDITOR_TYPEID_FLOATBASE ? 0 : CommonY(e, cur), EdgeKind::kContainerTop, cur};
    }
    return {};
}

// The ancestor-or-self of `item` that is a child of the nearest common
// ancestor of `item` and `other`.
tova_pix LevelOf(TPageEditor* e, tova_pix item, tova_pix other)
{
    // For a paragraph in an inner block in an outer block, with the edge on a sibling before the
    // outer block, this gives the outer block: the margins met outside both, so both move
    // together. When the edge is the top of an ancestor, it gives that ancestor's child on the way
    // down to the item.
    for (tova_pix c = item; c; c = Parent(e, c)) {
        const tova_pix p = Parent(e, c);
        if (p && (p == other || TPageEditor_IsAncestorOf(e, p, other))) return c;
    }
    return tova_pix_nil;
}

// How far the outline goes beyond the border box. Width 3 with offset 2 reaches 5, and width 3
// with offset -4 lies inside the box and gives 0. Without a width the offset alone counts for
// nothing.
int32_t OutlineReachOf(TPageEditor* e, tova_pix block)
{
    const TEditorBlockExStyle* ex = TPageEditor_LocateBlockExStyle(e, block);
    const int32_t width = ex->fOutlineWidth, offset = ex->fOutlineOffset;
    TPageEditor_UnlocateBlockExStyle(e, block);
    const int64_t sum = int64_t(width) + offset;
    return width > 0 && sum > 0 ? int32_t(sum > INT_MAX ? INT_MAX : sum) : 0;
}

// The walks take a fresh record for each block, so a side that shrank on one level does not cause
// a recomputation on the next.
TPageEditorHangChange NoChange()
{
    TPageEditorHangChange c;
    for (int32_t i = 0; i < 4; ++i) c.fOld[i] = -1, c.fShrunk[i] = 0;
    return c;
}

bool AnyShrunk(const TPageEditorHangChange& c) { return c.fShrunk[0] || c.fShrunk[1] || c.fShrunk[2] || c.fShrunk[3]; }

// The extents of one level: the side's own reach beyond the block's box.
// How far an extent reaches before an edge (left of it or above it).
int32_t ReachBefore(int32_t edge, int32_t extent)
{
    // The mark for "no extent" is tested first, so that it is not taken for a position. Otherwise
    // an edge at 10 with an extent from 4 gives 6, and an extent that starts at 15 gives 0.
    if (extent == TOVA_EDITOR_REACH_NONE_LEFT) return 0;
    const int64_t reach = int64_t(edge) - extent;
    return reach <= 0 ? 0 : reach > INT_MAX ? INT_MAX : int32_t(reach);
}

// Positions, not distances, in the coordinates of the block being visited. ApplyExtents acts on
// the left and top when they are below 0 and on the right and bottom when they are above 0, and
// moves each side it handled into the parent's coordinates for the next level.
struct Extents {
    int32_t fLeft, fRight, fTop, fBottom;
};

// Raises one block's overhangs from a child's extents and turns the extents
// into the block's parent's coordinates.
tova_bool ApplyExtents(TPageEditor* e, tova_pix block, tova_pix child, int32_t margin_right, Extents* x,
                       TPageEditorHangChange* change)
{
    TEditorBlock b = Copy<TEditorBlock>(e, block);
    const TEditorBlockBoxStyle box = BoxOf(e, block);
    const int32_t reach = OutlineReachOf(e, block);
    const bool clipped = OverflowClipped(b.fBlockFlag);
    // A relative child block does not pass its extents on: unless this block clips, the sides
    // below fall back to the block's own box and outline.
    const bool child_relative = TypeOf(e, child) == TOVA_EDITOR_TYPEID_BLOCK &&
                                (TPageEditor_Read(e, child, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_RELATIVE);
    const int32_t by = Placed(b.fY);

    if (x->fRight > 0) {
        // A block of automatic width grows to hold its paragraph but is not narrowed here. A
        // paragraph at x 8 and 100 wide, with no right margin and a right inset of 8, asks for
        // 116. The copy is widened together with the item because the overhang below is measured
        // from it.
        if ((b.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH) && TypeOf(e, child) == TOVA_EDITOR_TYPEID_PARAGRAPH) {
            const TEditorParagraph p = Copy<TEditorParagraph>(e, child);
            const int32_t wanted =
                Saturated(int64_t(p.fX) + p.fWidth + margin_right + Inset(box, TOVA_EDITOR_SIDE_RIGHT));
            if (wanted > b.fWidth) {
                b.fWidth = wanted;
                Edit<TEditorBlock>(e, block, [&](TEditorBlock* r) { r->fWidth = wanted; });
            }
        }
        int32_t r = x->fRight;
        // What a clipped block cuts off does not reach its parent; its outline still does. At
        // width 200 and an outline reach of 3 the extent is 203 and the overhang 3, and without an
        // outline the parent gets no right extent from it.
        if (clipped) {
            r = reach > 0 ? Saturated(int64_t(reach) + b.fWidth) : 0;
            if (!TPageEditor_SetBlockOverhangWidth(e, block, reach, change)) return tova_false;
        } else {
            // With a width of 200, an outline reach of 3 and a child that extends to 230, the
            // extent stays 230 and the overhang is 30. If the block stands at x 10, its parent is
            // given 240.
            if (child_relative) r = 0;
            r = Max(r, Saturated(int64_t(reach) + b.fWidth));
            if (!TPageEditor_SetBlockOverhangWidth(e, block, r - b.fWidth, change)) return tova_false;
        }
        x->fRight = r > 0 ? Saturated(int64_t(r) + b.fX) : TOVA_EDITOR_REACH_NONE_RIGHT;
    }
    if (x->fLeft < 0) {
        int32_t l = x->fLeft;
        if (clipped) {
            l = -reach;
        } else {
            // A child from -12 in a block with an outline reach of 3 gives an underhang of 12. At
            // x 10 the parent is given -2 and goes on raising its own; at x 20 it is given 8,
            // which is inside it, so its left side is left alone.
            if (child_relative) l = 0;
            l = Min(l, -reach);
        }
        if (!TPageEditor_SetBlockUnderhangWidth(e, block, -l, change)) return tova_false;
        x->fLeft = l + b.fX;
    }
    if (x->fBottom > 0) {
        int32_t bottom = x->fBottom;
        if (clipped) {
            bottom = reach > 0 ? Saturated(int64_t(reach) + b.fHeight) : 0;
            if (!TPageEditor_SetBlockOverhangHeight(e, block, reach, change)) return tova_false;
        } else {
            if (child_relative) bottom = 0;
            bottom = Max(bottom, Saturated(int64_t(reach) + b.fHeight));
            if (!TPageEditor_SetBlockOverhangHeight(e, block, bottom - b.fHeight, change)) return tova_false;
        }
        x->fBottom = bottom > 0 ? Saturated(int64_t(bottom) + by) : TOVA_EDITOR_REACH_NONE_RIGHT;
    }
    if (x->fTop < 0) {
        int32_t t = x->fTop;
        if (clipped) {
            t = -reach;
        } else {
            if (child_relative) t = 0;
            t = Min(t, -reach);
        }
        if (!TPageEditor_SetBlockUnderhangHeight(e, block, -t, change)) return tova_false;
        x->fTop = t + by;
    }
    return tova_true;
}

}  // namespace

int32_t TPageEditor_OutlineReach(TPageEditor* editor, tova_pix block) { return OutlineReachOf(editor, block); }

// A paragraph that has no line root yet counts as empty too, not just one whose root has no lines.
// FindEdge steps over such a paragraph, so this answer decides whether margins join across it.
tova_bool TPageEditor_IsParagraphEmpty(TPageEditor* editor, tova_pix paragraph)
{
    const tova_pix lines = TPageEditor_Read(editor, paragraph, &TEditorParagraph::fLineRoot);
    return !lines || !TTree_FirstChild(&editor->fTree, lines) ? tova_true : tova_false;
}

tova_bool TPageEditor_IsMarkerOnlyParagraph(TPageEditor* editor, tova_pix paragraph)
{
    // The class flag turns the whole rule off: such a paragraph then ends a collapse at its bottom
    // like one with text.
    if (editor->fClass && (editor->fClass->fFlags & TOVA_EDITORCLASS_FLAG_20)) return tova_false;
    const tova_pix first = TTree_FirstChild(&editor->fTree, paragraph);
    if (!first || TTree_Next(&editor->fTree, first) || TypeOf(editor, first) != TOVA_EDITOR_TYPEID_MARKER)
        return tova_false;
    // Bit 0 of the marker's position word: an inside marker is content of its own.
    return (TPageEditor_Read(editor, first, &TEditorMarker::fWord) & 1u) ? tova_false : tova_true;
}

tova_bool TPageEditor_BlockTopWithClearance(TPageEditor* editor, tova_pix block, tova_pix parent, int32_t clear,
                                            int32_t* out_y)
{
    const int32_t inset = parent ? Inset(BoxOf(editor, parent), TOVA_EDITOR_SIDE_TOP) : 0;
    const int32_t top = Saturated(int64_t(inset) + PreviousBottom(editor, block, false));
    if (clear != TOVA_STYLE_ENUM_NONE) {
        // Floats are kept against the float base, so the local top is moved into its coordinates
        // before the clearance is asked for. The answer is a distance and can be added to the
        // local top unchanged. Without a float base there is nothing to clear.
        const tova_pix base = TPageEditor_AncestorOfType(editor, block, TOVA_EDITOR_TYPEID_FLOATBASE);
        const int32_t common = Saturated(int64_t(top) + (parent ? CommonY(editor, parent) : 0));
        const int32_t clearance = base ? TPageEditor_Clearance(editor, base, common, clear) : 0;
        // With a top of 50, a clearance of 30 and a top margin of 10 the block goes to 90. The
        // margin is already in that result, so the callers must not collapse it again, which is
        // what the true return tells them.
        if (clearance > 0) {
            *out_y = Saturated(int64_t(top) + clearance + Copy<TEditorBlock>(editor, block).fMargin[TOVA_EDITOR_SIDE_TOP]);
            return tova_true;
        }
    }
    *out_y = top;
    // The y given back leaves the margin out, as the collapse adds it. A clearance of 0 or less
    // ends here too: a block already below the floats keeps normal margins.
    return tova_false;
}

// Top mode sets the y of the item, or of the ancestor whose top margin joined with it; bottom mode
// sets a block's automatic height from its content. Both walk back to an edge with FindEdge, add
// the joined margins and report the change to the blocks above. False comes from a failed update
// of the overhangs or floats.
tova_bool TPageEditor_CollapseMargins(TPageEditor* editor, tova_pix item, tova_bool bottom_mode)
{
    Margins m;
    const bool is_block = TypeOf(editor, item) == TOVA_EDITOR_TYPEID_BLOCK;
    if (!bottom_mode && is_block) {
        const TEditorBlock b = Copy<TEditorBlock>(editor, item);
        m.Count(b.fMargin[TOVA_EDITOR_SIDE_TOP], (b.fBlockFlag & TOVA_EDITOR_BLOCK_SOFTMARGINTOP) != 0);
    }
    const Edge edge = FindEdge(editor, item, bottom_mode, &m);
    // Soft margins are left out at the top of a container and at the bottom of a root block.
    // Elsewhere the larger of the ordinary and the soft margin counts, and the most negative one
    // is added to it in either case.
    const bool bfc_root =
        is_block && (TPageEditor_Read(editor, item, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_BFCROOT);
    const bool use_pos =
        edge.fKind == EdgeKind::kContainerTop || m.fSoft < m.fPos || (bottom_mode && bfc_root);
    const int32_t collapsed = Saturated(int64_t(edge.fY) + m.fNeg + (use_pos ? m.fPos : m.fSoft));

    if (!bottom_mode) {
        // If the margins joined through the tops of ancestors, the outermost of them has to move.
        // Moving the item itself would open the gap inside its block instead of above it.
        const tova_pix level = edge.fItem ? LevelOf(editor, item, edge.fItem) : item;
        TOVA_ASSERT_MSG(level, "a collapse whose edge lies in no common ancestor");
        if (!level) return tova_true;
        const int32_t old_y = ItemY(editor, level);
        const int32_t new_y = Saturated(int64_t(collapsed) - CommonY(editor, Parent(editor, level)));
        // An item that is not placed reads as y 0, so a new y of 0 looks like no change. The mark
        // is tested as well, or the item would stay unplaced.
        if (new_y == old_y && TPageEditor_Read(editor, level, &TEditorBlock::fY) != INT_MIN) return tova_true;
        SetItemY(editor, level, new_y);
        if (TypeOf(editor, level) != TOVA_EDITOR_TYPEID_BLOCK) return tova_true;
        if (!TPageEditor_MoveFloatsBefore(editor, level, item)) return tova_false;
        // The box moved but what hangs out of it did not change against it, so no extents are
        // passed. The difference merely says whether the parents must work out their height again;
        // its size is not used there.
        return TPageEditor_PropagateOverhang(editor, level, new_y - old_y, TOVA_EDITOR_REACH_NONE_LEFT,
                                             TOVA_EDITOR_REACH_NONE_RIGHT, 0, TOVA_EDITOR_REACH_NONE_LEFT,
                                             TOVA_EDITOR_REACH_NONE_RIGHT);
    }

    TOVA_ASSERT_MSG(is_block, "a bottom collapse of an item that is no block");
    if (!is_block) return tova_true;
    const TEditorBlockBoxStyle box = BoxOf(editor, item);
    const int32_t content_top = Saturated(int64_t(CommonY(editor, item)) + Inset(box, TOVA_EDITOR_SIDE_TOP));
    // Negative margins can pull the collapsed bottom above the content top. The content then
    // counts as empty and the height falls to the borders and padding, not below them.
    const int32_t content_bottom = Max(collapsed, content_top);
    const int32_t old_height = TPageEditor_Read(editor, item, &TEditorBlock::fHeight);
    // For a block at 100 with insets of 8 above and below and content down to 158, this is 158 -
    // 108 + 16 = 66.
    const int32_t height = Saturated(int64_t(content_bottom) - content_top + VerticalInset(box));
    if (height == old_height) return tova_true;
    Edit<TEditorBlock>(editor, item, [&](TEditorBlock* b) { b->fHeight = height; });
    const int32_t change = height - old_height;
    // The overhang is measured from the block's bottom, so it has to fall by what the height
    // gained for the hanging content to end where it did: a height going from 50 to 66 takes 16
    // off it.
    if (!TPageEditor_AddBlockOverhangHeight(editor, item, -change)) return tova_false;
    return TPageEditor_PropagateOverhang(editor, item, change, TOVA_EDITOR_REACH_NONE_LEFT,
                                         TOVA_EDITOR_REACH_NONE_RIGHT, 0, TOVA_EDITOR_REACH_NONE_LEFT,
                                         TOVA_EDITOR_REACH_NONE_RIGHT);
}

// Gives the block its first x, y and size from its style, before its content is laid out, and
// reports them to the blocks above. An automatic height starts as just the insets and grows as
// content reports back through TPageEditor_PropagateOverhang.
tova_bool TPageEditor_PlaceBlock(TPageEditor* editor, tova_pix block)
{
    const tova_pix parent = ParentBlock(editor, block);
    const TEditorBlockBoxStyle parent_box = parent ? BoxOf(editor, parent) : TEditorBlockBoxStyle{};
    const TEditorBlockBoxStyle box = BoxOf(editor, block);
    TEditorBlock b = Copy<TEditorBlock>(editor, block);

    b.fX = Saturated(int64_t(parent ? Inset(parent_box, TOVA_EDITOR_SIDE_LEFT) : 0) + b.fMargin[TOVA_EDITOR_SIDE_LEFT]);
    // A negative specified width means none is known yet, and the block starts as wide as its
    // borders and padding.
    b.fWidth = Saturated(int64_t(HorizontalInset(box)) + (b.fSpecifiedWidth >= 0 ? b.fSpecifiedWidth : 0));
    const int32_t old_height = b.fHeight;
    // A height near the largest a size holds stays there with its edges
    // added, instead of wrapping round to a negative one.
    int64_t height = VerticalInset(box);
    // A set height of 100 with a minimum of 120 and insets of 16 gives 136. The maximum is not
    // applied here but by TPageEditor_PropagateOverhang, which limits the item's own height first.
    if (box.fHeight >= 0)
        height += Max(box.fHeight, box.fMinHeight);
    else if (box.fMinHeight > 0)
        height += box.fMinHeight;
    b.fHeight = Saturated(height);
    if ((editor->fEditorFlag & TOVA_EDITOR_TOPTABLE_WIDTHPASS) && b.fHeight < old_height)
        b.fBlockFlag |= TOVA_EDITOR_BLOCK_HEIGHTPENDING;
    const int32_t kind = b.fBlockType & TOVA_EDITOR_BOX_DISPLAYMASK;
    // With something to separate it from its content the block's top margin can be collapsed at
    // once. Without it the margin stays open: the first paragraph placed inside walks up through
    // this block and moves it then.
    const bool top_edge = box.fBorderWidth[TOVA_EDITOR_SIDE_TOP] > 0 || box.fPadding[TOVA_EDITOR_SIDE_TOP] > 0 ||
                          box.fHeight >= 0 || box.fMinHeight > 0 || kind == TOVA_EDITOR_BOX_DISPLAY_MARQUEE ||
                          kind == TOVA_EDITOR_BOX_DISPLAY_SCROLL;

    TPageEditorBlockInfoEx hangs;
    TPageEditor_ItemOverhangs(editor, block, &hangs);
    int32_t y = 0;
    const bool cleared = TPageEditor_BlockTopWithClearance(editor, block, parent, box.fClear, &y);
    b.fY = y;
    if (cleared)
        b.fBlockFlag |= TOVA_EDITOR_BLOCK_CLEARED;
    else
        b.fBlockFlag &= ~uint32_t(TOVA_EDITOR_BLOCK_CLEARED);
    Edit<TEditorBlock>(editor, block, [&](TEditorBlock* r) {
        r->fX = b.fX;
        r->fY = b.fY;
        r->fWidth = b.fWidth;
        r->fHeight = b.fHeight;
        r->fBlockFlag = b.fBlockFlag;
    });
    // The 1 makes the parents work out their heights whether or not this block's own numbers
    // changed. The extents take in what already hangs out: x 10, width 200 and an overhang of 5
    // give a right extent of 215.
    if (!TPageEditor_PropagateOverhang(editor, block, 1, Saturated(int64_t(b.fX) - hangs.fUnderhangWidth),
                                       Saturated(int64_t(b.fX) + b.fWidth + hangs.fOverhangWidth),
                                       b.fMargin[TOVA_EDITOR_SIDE_RIGHT], Saturated(int64_t(b.fY) - hangs.fUnderhangHeight),
                                       Saturated(int64_t(b.fY) + b.fHeight + hangs.fOverhangHeight)))
        return tova_false;
    // A table wrapper's only content is its table, which no paragraph's
    // collapse walks up through: its top margin collapses here or never.
    if (cleared || !(top_edge || kind == TOVA_EDITOR_BOX_DISPLAY_TABLE)) return tova_true;
    return TPageEditor_CollapseMargins(editor, block, tova_false);
}

tova_bool TPageEditor_PlaceBlockBesideFloats(TPageEditor* editor, tova_pix block)
{
    const tova_pix parent = ParentBlock(editor, block);
    // Moves a block whose size is kept: just x, y and the cleared mark are written. Unlike
    // TPageEditor_PlaceBlock it collapses the top margin even when the block has no top edge.
    const TEditorBlock b = Copy<TEditorBlock>(editor, block);
    const int32_t x = Saturated(int64_t(parent ? Inset(BoxOf(editor, parent), TOVA_EDITOR_SIDE_LEFT) : 0) +
                                b.fMargin[TOVA_EDITOR_SIDE_LEFT]);
    int32_t y = 0;
    const bool cleared = TPageEditor_BlockTopWithClearance(editor, block, parent, BoxOf(editor, block).fClear, &y);
    Edit<TEditorBlock>(editor, block, [&](TEditorBlock* r) {
        r->fX = x;
        r->fY = y;
        if (cleared)
            r->fBlockFlag |= TOVA_EDITOR_BLOCK_CLEARED;
        else
            r->fBlockFlag &= ~uint32_t(TOVA_EDITOR_BLOCK_CLEARED);
    });
    // The collapse comes before the fit, because the room beside the floats depends on the y and
    // the collapse may still change it.
    if (!cleared && !TPageEditor_CollapseMargins(editor, block, tova_false)) return tova_false;
    TPageEditor_FitAnonymousBlockBesideFloats(editor, block);
    return tova_true;
}

void TPageEditor_FitAnonymousBlockBesideFloats(TPageEditor* editor, tova_pix block)
{
    const tova_pix parent = ParentBlock(editor, block);
    // A block with an element of its own keeps the width its style gave it; just an anonymous one
    // inside a parent block takes the width left between the floats.
    if (!(TPageEditor_ItemVariantFlag(editor, block) & TOVA_EDITOR_COMMONVARIANT_ANONYMOUS) || !parent) return;
    int32_t left = 0, right = 0;
    // Measured at the block's own y. An interval from 120 to 500 gives a specified width of 380,
    // and a table as the block's last child gets the same number as its available width.
    TPageEditor_LineInterval(editor, parent, Placed(TPageEditor_Read(editor, block, &TEditorBlock::fY)), &left, &right);
    const int32_t width = right - left;
    Edit<TEditorBlock>(editor, block, [&](TEditorBlock* r) { r->fSpecifiedWidth = width; });
    const tova_pix table = TTree_LastChild(&editor->fTree, block);
    if (TypeOf(editor, table) == TOVA_EDITOR_TYPEID_TABLE)
        Edit<TEditorTable>(editor, table, [&](TEditorTable* t) {
            TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_AVAILWIDTH, width);
            TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_AVAILWIDTH + 1, 1);
        });
}

tova_bool TPageEditor_PlaceParagraph(TPageEditor* editor, tova_pix paragraph)
{
    const tova_pix block = Parent(editor, paragraph);
    TOVA_ASSERT_MSG(TypeOf(editor, block) == TOVA_EDITOR_TYPEID_BLOCK, "a paragraph outside a block");
    if (TypeOf(editor, block) != TOVA_EDITOR_TYPEID_BLOCK) return tova_true;
    const TEditorBlock b = Copy<TEditorBlock>(editor, block);
    const TEditorBlockBoxStyle box = BoxOf(editor, block);
    // PreviousBottom answers 0 both when there is no sibling and when the sibling ends at 0, so
    // the two cases are told apart here. Just a paragraph with nothing before it starts below the
    // parent's top border and padding.
    bool has_previous = false;
    for (tova_pix p = Prev(editor, paragraph); p; p = Prev(editor, p)) {
        const int32_t id = TypeOf(editor, p);
        if (id != TOVA_EDITOR_TYPEID_FLOATBASE && id != TOVA_EDITOR_TYPEID_DELAYEDFORMATMARK) {
            has_previous = true;
            break;
        }
    }
    const int32_t y = has_previous ? PreviousBottom(editor, paragraph, true) : Inset(box, TOVA_EDITOR_SIDE_TOP);
    Edit<TEditorParagraph>(editor, paragraph, [&](TEditorParagraph* p) {
        p->fX = Inset(box, TOVA_EDITOR_SIDE_LEFT);
        // In a block of automatic width the paragraph gets -1, as the block has no width to give
        // yet; ApplyExtents later widens the block from the paragraph.
        p->fWidth = (b.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH) ? -1 : Saturated(int64_t(b.fWidth) - HorizontalInset(box));
        p->fY = y;
        p->fHeight = 0;
    });
    // The y set above is provisional. A paragraph counts no margin of its own here, but it settles
    // the open margins of the blocks around and before it, and that may move an ancestor instead
    // of the paragraph.
    return TPageEditor_CollapseMargins(editor, paragraph, tova_false);
}

// The result is measured from the block's top, so it includes the top border and padding, and 0
// means that nothing has been laid out. The child is the last one to count; with nil it is the
// block's last child.
int32_t TPageEditor_ContentBottom(TPageEditor* editor, tova_pix block, tova_pix child)
{
    const bool first_only = editor->fClass && (editor->fClass->fFlags & TOVA_EDITORCLASS_FLAG_10);
    if (first_only) {
        // In this mode a block whose children are all delayed marks, or which has none, has no
        // content bottom.
        bool all_marks = true;
        for (tova_pix c = TTree_FirstChild(&editor->fTree, block); c; c = TTree_Next(&editor->fTree, c))
            if (TypeOf(editor, c) != TOVA_EDITOR_TYPEID_DELAYEDFORMATMARK) all_marks = false;
        if (all_marks) return 0;
    }
    auto bottom_of = [&](tova_pix c) -> int32_t {
        switch (TypeOf(editor, c)) {
        case TOVA_EDITOR_TYPEID_BLOCK: {
            const TEditorBlock b = Copy<TEditorBlock>(editor, c);
            // A block of height 0 does not count unless it was cleared: a cleared one stands below
            // the floats and stretches its parent down to there.
            return b.fHeight > 0 || (b.fBlockFlag & TOVA_EDITOR_BLOCK_CLEARED) ? Saturated(int64_t(Placed(b.fY)) + b.fHeight)
                                                                                : 0;
        }
        case TOVA_EDITOR_TYPEID_TABLE:
        case TOVA_EDITOR_TYPEID_PARAGRAPH: {
            const int32_t h = ItemHeight(editor, c);
            return h > 0 ? Saturated(int64_t(ItemY(editor, c)) + h) : 0;
        }
        case TOVA_EDITOR_TYPEID_MARQUEE:
        case TOVA_EDITOR_TYPEID_SCROLL: {
            // The box of the scrolling content: its inner block under the item's float base.
            const tova_pix base = TTree_FirstChild(&editor->fTree, c);
            const tova_pix inner = base ? TTree_FirstChild(&editor->fTree, base) : tova_pix_nil;
            if (TypeOf(editor, inner) != TOVA_EDITOR_TYPEID_BLOCK) return 0;
            return Saturated(int64_t(Inset(BoxOf(editor, block), TOVA_EDITOR_SIDE_TOP)) + ItemHeight(editor, inner));
        }
        default: return 0;
        }
    };
    const tova_pix last = child ? child : TTree_LastChild(&editor->fTree, block);
    if (first_only) {
        int32_t result = 0;
        // This mode goes back to the nearest child with a bottom above 0 and compares that with
        // the first child that is no mark. The children between the two are not looked at.
        for (tova_pix c = last; c; c = Prev(editor, c)) {
            if (TypeOf(editor, c) == TOVA_EDITOR_TYPEID_DELAYEDFORMATMARK) break;  // what follows is not formatted yet
            result = Max(result, bottom_of(c));
            if (result > 0) {
                tova_pix first = TTree_FirstChild(&editor->fTree, block);
                while (first && TypeOf(editor, first) == TOVA_EDITOR_TYPEID_DELAYEDFORMATMARK)
                    first = TTree_Next(&editor->fTree, first);
                if (first) result = Max(result, bottom_of(first));
                break;
            }
        }
        return result;
    }
    if (!last || TypeOf(editor, last) == TOVA_EDITOR_TYPEID_DELAYEDFORMATMARK) return 0;
    // The content before `last`: kept from the call for it or for the child
    // before it, as the walk goes down a block's children, else walked back
    // (a page of many paragraphs would walk them all for each).
    const tova_pix before = Prev(editor, last);
    const auto below = [&](tova_pix c) {  // what c and the content before it reach down to
        int32_t result = 0;
        for (; c; c = Prev(editor, c)) {
            if (TypeOf(editor, c) == TOVA_EDITOR_TYPEID_DELAYEDFORMATMARK) break;
            result = Max(result, bottom_of(c));
        }
        return result;
    };
    const TPixSlot* memo = TPixTable_Find(&editor->fContentBottoms, block);
    int32_t prefix = 0;
    // The entry holds the child it was made for and the bottom of what comes before it. The
    // child's own bottom is left out because it can still change between calls, so it is worked
    // out afresh at the end.
    if (memo && memo->fA == last) {
        prefix = int32_t(memo->fB);
    } else if (memo && before && memo->fA == before) {
        // One step forward: with 120 kept and the child before ending at 150 the new value is 150.
        // A delayed mark there resets it to 0, just as the full walk stops at one.
        prefix = TypeOf(editor, before) == TOVA_EDITOR_TYPEID_DELAYEDFORMATMARK
                     ? 0
                     : Max(int32_t(memo->fB), bottom_of(before));
    } else {
        prefix = below(before);
    }
    // Blocks by the thousand would keep as many: past that they are walked again.
    if (editor->fContentBottoms.fCount >= kContentBottomsKept) TPixTable_Clear(&editor->fContentBottoms);
    // If the table gives no slot the result is the same and just the shortcut is lost, so this is
    // not reported as a failure.
    if (TPixSlot* slot = TPixTable_Put(&editor->fContentBottoms, block)) {
        slot->fA = last;
        slot->fB = uint32_t(prefix);
    }
    return Max(prefix, bottom_of(last));
}

// Keeps the end of the hanging content in place when the height has changed by the given amount.
// This has to run after the new height is written, as a recomputation works from the block as it
// then stands.
tova_bool TPageEditor_UpdateBlockBottomOverhang(TPageEditor* editor, tova_pix block, int32_t change)
{
    if (OverflowClipped(TPageEditor_Read(editor, block, &TEditorBlock::fBlockFlag)))
        return TPageEditor_SetBlockOverhangHeight(editor, block, 0, nullptr);
    TPageEditorBlockInfoEx hangs;
    TPageEditor_ItemOverhangs(editor, block, &hangs);
    const int32_t old = hangs.fOverhangHeight;
    // A block that grew covers part of what hung out: an overhang of 30 is 10 after growing by 20,
    // and 0 after growing by 50.
    if (change > 0) return TPageEditor_SetBlockOverhangHeight(editor, block, Max(0, old - change), nullptr);
    // With no overhang before, the content may have ended anywhere inside the box, so how much now
    // sticks out of the shorter block cannot be derived from the change. The bottom side is marked
    // and worked out from the block's content.
    if (change < 0 && old == 0) {
        TPageEditorHangChange c = NoChange();
        c.fShrunk[TOVA_EDITOR_HANG_BOTTOM] = 1;
        return TPageEditor_RecomputeBlockOverhangs(editor, block, &c);
    }
    // Content that hung out already hangs out further by the whole loss of height: 10 becomes 30
    // when the block shrinks by 20.
    const int64_t value = int64_t(old) - change;
    return TPageEditor_SetBlockOverhangHeight(editor, block, value > INT_MAX ? INT_MAX : int32_t(value), nullptr);
}

// Takes a change of an item to the blocks above it, up to the float base. A nonzero `changed` says
// that the content's bottom may have moved; the four extents are in the coordinates of the item's
// parent, and margin_right serves the parent's growth to a paragraph. It returns false as soon as
// an update fails.
tova_bool TPageEditor_PropagateOverhang(TPageEditor* editor, tova_pix item, int32_t changed, int32_t left,
                                        int32_t right, int32_t margin_right, int32_t top, int32_t bottom)
{
    const int32_t id = TypeOf(editor, item);
    if (id == TOVA_EDITOR_TYPEID_BLOCK) {
        const TEditorBlockBoxStyle box = BoxOf(editor, item);
        const int32_t inset = VerticalInset(box);
        Edit<TEditorBlock>(editor, item, [&](TEditorBlock* b) {
            const int32_t most = Saturated(int64_t(box.fMaxHeight) + inset);
            const int32_t least = Saturated(int64_t(box.fMinHeight) + inset);
            // The minimum is applied after the maximum, so it wins when they conflict: with insets
            // of 16, a maximum of 100 and a minimum of 120 the height ends at 136. INT_MAX stands
            // for no maximum.
            if (box.fMaxHeight != INT_MAX && b->fHeight > most) b->fHeight = most;
            if (b->fHeight < least) b->fHeight = least;
        });
    } else if (id == TOVA_EDITOR_TYPEID_PARAGRAPH) {
        const TEditorParagraph p = Copy<TEditorParagraph>(editor, item);
        const int32_t y = Placed(p.fY);
        // The paragraph's own hangs are what the extents exceed its box by: a right extent of 215
        // for a paragraph at x 10 and 200 wide gives 5.
        if (!TPageEditor_SetParagraphOverhangWidth(editor, item, Max(0, Saturated(int64_t(right) - p.fX - p.fWidth)),
                                                   nullptr) ||
            !TPageEditor_SetParagraphUnderhangWidth(editor, item, ReachBefore(p.fX, left), nullptr) ||
            !TPageEditor_SetParagraphOverhangHeight(editor, item, Max(0, Saturated(int64_t(bottom) - y - p.fHeight)),
                                                    nullptr) ||
            !TPageEditor_SetParagraphUnderhangHeight(editor, item, ReachBefore(y, top), nullptr))
            return tova_false;
    }

    Extents x{left, right, top, bottom};
    tova_pix child = item;
    for (tova_pix block = Parent(editor, item); block; child = block, block = Parent(editor, block)) {
        const int32_t bid = TypeOf(editor, block);
        // Neither heights nor overhangs go past a float base in this walk.
        // TPageEditor_PropagateOverhangAbove is the one that goes on from a cell or caption into
        // the table around it.
        if (bid == TOVA_EDITOR_TYPEID_FLOATBASE) return tova_true;
        TOVA_ASSERT_MSG(bid == TOVA_EDITOR_TYPEID_BLOCK, "an overhang walk through an item that is no block");
        if (bid != TOVA_EDITOR_TYPEID_BLOCK) return tova_true;
        TPageEditorHangChange change = NoChange();
        const TEditorBlockBoxStyle box = BoxOf(editor, block);
        TPageEditorBlockInfoEx was;
        TPageEditor_ItemOverhangs(editor, block, &was);
        const int32_t was_width = TPageEditor_Read(editor, block, &TEditorBlock::fWidth);
        // A block of set height does not follow its content, so the change of height ends here.
        // The extents still go on, since the content may hang out of it.
        if (box.fHeight >= 0) {
            changed = 0;
        } else if (changed) {
            // The content bottom includes the top inset but not the bottom one, so the limits are
            // raised by the top inset alone and the bottom one is added last. With insets of 8, a
            // maximum of 100 and content down to 150, that is 108, then 116.
            const int32_t top_inset = Inset(box, TOVA_EDITOR_SIDE_TOP);
            int32_t content = TPageEditor_ContentBottom(editor, block, child);
            const int32_t most = Saturated(int64_t(box.fMaxHeight) + top_inset);
            const int32_t least = Saturated(int64_t(box.fMinHeight) + top_inset);
            if (box.fMaxHeight != INT_MAX && content > most) content = most;
            if (content < least) content = least;
            const int32_t height = Saturated(int64_t(content) + Inset(box, TOVA_EDITOR_SIDE_BOTTOM));
            const int32_t old = TPageEditor_Read(editor, block, &TEditorBlock::fHeight);
            changed = Saturated(int64_t(height) - old);
            if (changed) {
                Edit<TEditorBlock>(editor, block, [&](TEditorBlock* b) { b->fHeight = height; });
                if (!TPageEditor_UpdateBlockBottomOverhang(editor, block, changed)) return tova_false;
            }
        }
        if (!ApplyExtents(editor, block, child, margin_right, &x, &change)) return tova_false;
        // Read after the extents were applied, because that step needed the child's right margin;
        // from here on this block is the child.
        margin_right = Copy<TEditorBlock>(editor, block).fMargin[TOVA_EDITOR_SIDE_RIGHT];
        // The extents come from a single child, and another may reach further, so a side that got
        // smaller is worked out again from the block's content.
        if (AnyShrunk(change) && !TPageEditor_RecomputeBlockOverhangs(editor, block, &change)) return tova_false;
        if (changed) continue;
        // A block whose box and overhangs stay as they were shows its parent
        // what it showed before: the blocks above already hold it. (Going on
        // to the float base would cost every block placed the whole depth.)
        TPageEditorBlockInfoEx now;
        // The width is compared as well as the four hangs, since a block of automatic width may
        // have been widened above, and its parent has to learn of that.
        TPageEditor_ItemOverhangs(editor, block, &now);
        if (now.fOverhangWidth == was.fOverhangWidth && now.fUnderhangWidth == was.fUnderhangWidth &&
            now.fOverhangHeight == was.fOverhangHeight && now.fUnderhangHeight == was.fUnderhangHeight &&
            TPageEditor_Read(editor, block, &TEditorBlock::fWidth) == was_width)
            return tova_true;
    }
    return tova_true;
}

tova_bool TPageEditor_TableOverhang(TPageEditor* editor, tova_pix table)
{
    const TEditorTable t = Copy<TEditorTable>(editor, table);
    const int64_t width = TEditorTable_Word(&t, TOVA_EDITOR_TABLE_WIDTH);
    const int64_t height = TEditorTable_Word(&t, TOVA_EDITOR_TABLE_HEIGHT);
    // The bounds start as the table's own box, so content that stays inside it leaves all four
    // hangs at 0.
    int64_t min_x = 0, min_y = 0, max_x = width, max_y = height;
    // Cells and captions stand in the grid's box, which lies inside the
    // table's by the grid offsets (below the captions above it).
    const int64_t grid_x = TEditorTable_Word(&t, TOVA_EDITOR_TABLE_GRIDX);
    const int64_t grid_y = TEditorTable_Word(&t, TOVA_EDITOR_TABLE_GRIDY);

    // The content block of a cell or caption, with its hangs, in table coordinates.
    auto take = [&](tova_pix holder, int32_t hx, int32_t hy) {
        // A cell or caption holds a float base, which holds the content block. A holder not built
        // that way adds nothing to the bounds.
        const tova_pix base = TTree_FirstChild(&editor->fTree, holder);
        if (TypeOf(editor, base) != TOVA_EDITOR_TYPEID_FLOATBASE) return;
        const tova_pix block = TTree_FirstChild(&editor->fTree, base);
        if (TypeOf(editor, block) != TOVA_EDITOR_TYPEID_BLOCK) return;
        const TEditorFloatBase fb = Copy<TEditorFloatBase>(editor, base);
        const TEditorBlock b = Copy<TEditorBlock>(editor, block);
        TPageEditorBlockInfoEx hangs;
        TPageEditor_ItemOverhangs(editor, block, &hangs);
        const int32_t reach = OutlineReachOf(editor, block);
        // With a grid offset of 5, a cell at 40 and a float base at 2 the block stands at 47. At a
        // width of 100, with an overhang of 6, it reaches 153, which is 3 beyond a table 150 wide.
        const int64_t x = grid_x + hx + fb.fX + b.fX, y = grid_y + hy + fb.fY + Placed(b.fY);
        // The larger of hang and outline counts, not their sum, as both are measured from the same
        // border edge.
        const int64_t left = x - (hangs.fUnderhangWidth > reach ? hangs.fUnderhangWidth : reach);
        const int64_t right = x + b.fWidth + (hangs.fOverhangWidth > reach ? hangs.fOverhangWidth : reach);
        const int64_t up = y - (hangs.fUnderhangHeight > reach ? hangs.fUnderhangHeight : reach);
        const int64_t down = y + b.fHeight + (hangs.fOverhangHeight > reach ? hangs.fOverhangHeight : reach);
        if (left < min_x) min_x = left;
        if (right > max_x) max_x = right;
        if (up < min_y) min_y = up;
        if (down > max_y) max_y = down;
    };
    for (tova_pix part = TTree_FirstChild(&editor->fTree, table); part; part = TTree_Next(&editor->fTree, part)) {
        const int32_t id = TypeOf(editor, part);
        if (id == TOVA_EDITOR_TYPEID_TCAPTION) {
            const TEditorTCaption c = Copy<TEditorTCaption>(editor, part);
            take(part, c.fX, Placed(c.fY));
        } else if (id == TOVA_EDITOR_TYPEID_TBODY) {
            for (tova_pix row = TTree_FirstChild(&editor->fTree, part); row; row = TTree_Next(&editor->fTree, row))
                for (tova_pix cell = TTree_FirstChild(&editor->fTree, row); cell; cell = TTree_Next(&editor->fTree, cell)) {
                    if (TypeOf(editor, cell) != TOVA_EDITOR_TYPEID_TCELL) continue;
                    const TEditorTCell c = Copy<TEditorTCell>(editor, cell);
                    // Cell positions count from the grid, so the row and the row group add no
                    // offset of their own.
                    take(cell, TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_X), TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_Y));
                }
        }
    }
    auto clamp = [](int64_t v) { return int32_t(v < 0 ? 0 : (v > INT_MAX ? INT_MAX : v)); };
    // The values are listed in the order of the struct's fields: right, left, bottom, top. A
    // change to that order would mix up the sides without an error.
    TPageEditorBlockInfoEx hangs{clamp(max_x - width), clamp(-min_x), clamp(max_y - height), clamp(-min_y)};
    const tova_pix wrapper = Parent(editor, table);
    // The table answers for the outline of the block that wraps it, so its hangs are at least that
    // outline's reach on the four sides.
    const int32_t reach = TypeOf(editor, wrapper) == TOVA_EDITOR_TYPEID_BLOCK ? OutlineReachOf(editor, wrapper) : 0;
    hangs.fOverhangWidth = Max(hangs.fOverhangWidth, reach);
    hangs.fUnderhangWidth = Max(hangs.fUnderhangWidth, reach);
    hangs.fOverhangHeight = Max(hangs.fOverhangHeight, reach);
    hangs.fUnderhangHeight = Max(hangs.fUnderhangHeight, reach);
    return TPageEditor_SetTableOverhangs(editor, table, &hangs);
}

// Carries extents upwards without touching heights, and out of a table's cells and captions into
// the blocks around the table. There is no early end for unchanged blocks here: it goes on until a
// float base of another kind or the top of the tree.
tova_bool TPageEditor_PropagateOverhangAbove(TPageEditor* editor, tova_pix item, int32_t left, int32_t right,
                                             int32_t top, int32_t bottom)
{
    Extents x{left, right, top, bottom};
    tova_pix child = item;
    for (tova_pix p = Parent(editor, item); p; child = p, p = Parent(editor, p)) {
        const int32_t id = TypeOf(editor, p);
        // A float base under anything but a cell or a caption ends the walk, as what hangs out
        // there does not add to the blocks outside it.
        if (id == TOVA_EDITOR_TYPEID_FLOATBASE) {
            const tova_pix holder = Parent(editor, p);
            const int32_t hid = TypeOf(editor, holder);
            if (hid != TOVA_EDITOR_TYPEID_TCELL && hid != TOVA_EDITOR_TYPEID_TCAPTION) return tova_true;
            // A cell lies in a row in a row group in its table; a caption in its table.
            tova_pix table = holder;
            for (int32_t up = hid == TOVA_EDITOR_TYPEID_TCELL ? 3 : 1; up > 0 && table; --up) table = Parent(editor, table);
            TOVA_ASSERT_MSG(TypeOf(editor, table) == TOVA_EDITOR_TYPEID_TABLE, "a cell outside its table");
            if (TypeOf(editor, table) != TOVA_EDITOR_TYPEID_TABLE) return tova_true;
            // The table's hangs are taken again from all its cells and captions, because the cell
            // that changed need not be the one that reaches furthest.
            if (!TPageEditor_TableOverhang(editor, table)) return tova_false;
            const TEditorTable t = Copy<TEditorTable>(editor, table);
            TPageEditorBlockInfoEx hangs;
            TPageEditor_ItemOverhangs(editor, table, &hangs);
            const int32_t w = TEditorTable_Word(&t, TOVA_EDITOR_TABLE_WIDTH);
            const int32_t h = TEditorTable_Word(&t, TOVA_EDITOR_TABLE_HEIGHT);
            // From here on the table's own hangs replace the extents that came from the cell. A
            // side where nothing hangs out passes no right or bottom extent, which is why those
            // two are shifted by the table's position just when they are above 0.
            x = {-hangs.fUnderhangWidth, hangs.fOverhangWidth > 0 ? w + hangs.fOverhangWidth : TOVA_EDITOR_REACH_NONE_RIGHT,
                 -hangs.fUnderhangHeight, hangs.fOverhangHeight > 0 ? h + hangs.fOverhangHeight : TOVA_EDITOR_REACH_NONE_RIGHT};
            x.fLeft += TEditorTable_Word(&t, TOVA_EDITOR_TABLE_X);
            x.fTop += TEditorTable_Word(&t, TOVA_EDITOR_TABLE_Y);
            if (x.fRight > 0) x.fRight += TEditorTable_Word(&t, TOVA_EDITOR_TABLE_X);
            if (x.fBottom > 0) x.fBottom += TEditorTable_Word(&t, TOVA_EDITOR_TABLE_Y);
            // Skips the row and the row group: the loop's step then makes the table the child and
            // goes on with its wrapper.
            p = table;
            continue;
        }
        if (id != TOVA_EDITOR_TYPEID_BLOCK) continue;  // the table parts between a table and its cells
        TPageEditorHangChange change = NoChange();
        if (!ApplyExtents(editor, p, child, 0, &x, &change)) return tova_false;
        if (AnyShrunk(change) && !TPageEditor_RecomputeBlockOverhangs(editor, p, &change)) return tova_false;
    }
    return tova_true;
}

// Sets the wrapper's x and width once the table's width is known; its y and height stay as they
// are. A wrapper whose last child is no table is left alone.
void TPageEditor_PlaceTableInWrapper(TPageEditor* editor, tova_pix wrapper)
{
    const tova_pix table = TTree_LastChild(&editor->fTree, wrapper);
    if (TypeOf(editor, table) != TOVA_EDITOR_TYPEID_TABLE) return;
    const TEditorTable t = Copy<TEditorTable>(editor, table);
    const int32_t table_width = TEditorTable_Word(&t, TOVA_EDITOR_TABLE_WIDTH);
    const TEditorBlock w = Copy<TEditorBlock>(editor, wrapper);
    const tova_pix parent = ParentBlock(editor, wrapper);
    const TEditorBlockBoxStyle parent_box = parent ? BoxOf(editor, parent) : TEditorBlockBoxStyle{};
    // The room the table asks for with both side margins: 300 with margins of 10 makes 320.
    const int32_t outer =
        Saturated(int64_t(table_width) + w.fMargin[TOVA_EDITOR_SIDE_LEFT] + w.fMargin[TOVA_EDITOR_SIDE_RIGHT]);
    const int32_t start = Saturated(int64_t(Inset(parent_box, TOVA_EDITOR_SIDE_LEFT)) + w.fMargin[TOVA_EDITOR_SIDE_LEFT]);
    const tova_pix element = w.fElement;
    const int32_t bind = element ? TPageEditor_ElementBindType(editor, element) : 0;

    // For these kinds the parent fits the table, not the other way round. With an outer width of
    // 320 and insets of 8 on each side the parent gets a specified width of 320 and a width of
    // 336, and alignment plays no part.
    if (bind >= TOVA_EDITOR_BIND_INLINETABLE && bind <= TOVA_EDITOR_BIND_POSITIONEDTABLE && parent) {
        Edit<TEditorBlock>(editor, wrapper, [&](TEditorBlock* b) {
            b->fX = start;
            b->fWidth = table_width;
        });
        Edit<TEditorBlock>(editor, parent, [&](TEditorBlock* b) {
            b->fSpecifiedWidth = outer;
            b->fWidth = Saturated(int64_t(outer) + HorizontalInset(parent_box));
        });
        return;
    }
    int32_t left = start, right = start;
    int32_t dx = 0;
    if (parent) {
        TPageEditor_LineInterval(editor, parent, Placed(w.fY), &left, &right);
        const TEditorBlock p = Copy<TEditorBlock>(editor, parent);
        // The interval left by the floats is cut down to the parent's content from the wrapper's
        // start on. If floats leave nothing there, it becomes empty at its left end, so the width
        // below is not negative.
        const int32_t limit = start + (p.fSpecifiedWidth > 0 ? p.fSpecifiedWidth : 0);
        left = Max(left, start);
        right = Min(right, limit);
        if (right < left) right = left;
        TPageEditor_OffsetInFloatBase(editor, parent, &dx, nullptr);
    }
    // In common coordinates, as the bands are.
    left += dx;
    right += dx;
    const int32_t interval = right - left;
    const int32_t align = TEditorTable_Word(&t, TOVA_EDITOR_TABLE_ALIGN);
    // An outer width of 300 in an interval of 500 moves a centred table by 100 and a right-aligned
    // one by 200. One that is as wide as the interval or wider stays at the left end and sticks
    // out on the right.
    if (align == TOVA_STYLE_ENUM_CENTER && outer < interval)
        left += (interval - outer) / 2;
    else if (align == TOVA_STYLE_ENUM_RIGHT && outer < interval)
        left = right - outer;
    Edit<TEditorBlock>(editor, wrapper, [&](TEditorBlock* b) {
        b->fX = left - dx;
        b->fWidth = table_width;
    });
}

// The y becomes 0, not the mark of a block not placed yet, so the block counts as placed. The
// width is the specified one alone, without borders and padding.
void TPageEditor_ResetBlockPosition(TPageEditor* editor, tova_pix block)
{
    Edit<TEditorBlock>(editor, block, [](TEditorBlock* b) {
        b->fX = 0;
        b->fY = 0;
        b->fWidth = b->fSpecifiedWidth;
    });
}

// Fills the open mark's box from its inline item's style before the content is known. With left
// and right edges of 7 each and an atomic width of 50 the outer width is 64.
void TPageEditor_InitInlineExtents(TPageEditor* editor, tova_pix open_mark)
{
    const tova_pix inline_item = Copy<TEditorOpenInline>(editor, open_mark).fInline;
    TEditorInlineStyle s;
    TPageEditor_CopyStyleEx(editor, inline_item ? TPageEditor_Read(editor, inline_item, &TEditorInline::fInlineStyle)
                                                : tova_pix_nil,
                            &s, TOVA_EDITOR_STYLEEX_INLINE);
    auto edges = [&](int32_t side) { return s.fMargin[side] + s.fBorderWidth[side] + s.fPadding[side]; };
    TEditorInlineExtents x;
    x.fLeft = edges(TOVA_EDITOR_SIDE_LEFT);
    x.fTop = edges(TOVA_EDITOR_SIDE_TOP);
    // A negative atomic size means that none is set and counts as 0, so a plain inline starts with
    // just its margins, borders and padding.
    x.fWidth = s.fAtomicWidth < 0 ? 0 : s.fAtomicWidth;
    x.fHeight = s.fAtomicHeight < 0 ? 0 : s.fAtomicHeight;
    x.fOuterWidth = x.fLeft + edges(TOVA_EDITOR_SIDE_RIGHT) + x.fWidth;
    x.fOuterHeight = x.fTop + edges(TOVA_EDITOR_SIDE_BOTTOM) + x.fHeight;
    Edit<TEditorOpenInline>(editor, open_mark, [&](TEditorOpenInline* o) { o->fExtents = x; });
}

void TPageEditor_ResetCellContentBlock(TPageEditor* editor, tova_pix block)
{
    // The block lies under a float base, and that under the cell. Under a holder of another kind
    // the width and flags below stay 0, so an anonymous block there gets a specified width of 0.
    const tova_pix cell = Parent(editor, Parent(editor, block));
    int32_t cell_width = 0;
    uint32_t cell_flag = 0;
    if (TypeOf(editor, cell) == TOVA_EDITOR_TYPEID_TCELL) {
        const TEditorTCell c = Copy<TEditorTCell>(editor, cell);
        cell_width = TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_WIDTH);
        cell_flag = uint32_t(TEditorTCell_Word(&c, TOVA_EDITOR_TCELL_FLAGWORD));
    }
    const bool anonymous = (TPageEditor_ItemVariantFlag(editor, block) & TOVA_EDITOR_COMMONVARIANT_ANONYMOUS) != 0;
    Edit<TEditorBlock>(editor, block, [&](TEditorBlock* b) {
        b->fX = 0;
        b->fY = 0;
        // Set before the width is copied from it, so an anonymous block takes the cell's width in
        // both. A block with an element keeps its specified width.
        if (anonymous) b->fSpecifiedWidth = cell_width;
        b->fWidth = b->fSpecifiedWidth;
        // The cell's pending height is passed on to its content block; a mark the block already
        // has is not taken away when the cell has none.
        if (cell_flag & TOVA_EDITOR_TCELL_FLAG_HEIGHTPENDING) b->fBlockFlag |= TOVA_EDITOR_BLOCK_HEIGHTPENDING;
    });
}
