// Block geometry and float bands.
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_editor_format.h"

#include "tova/libwww/layout/tova_editor_private.h"
#include "tova/libwww/layout/tova_editor_table_grid.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"

#include <algorithm>
#include <climits>

namespace tova2 {

namespace {

// Computes positions and sizes of blocks, paragraphs and floats in the page tree. Positions are
// relative to the parent block, while margins and float bands are worked out in float-base
// coordinates. A block or paragraph is first put under its previous sibling; margin collapsing
// then shifts it, or an ancestor with no edge in between, and changed extents climb to the
// ancestors. The parent and the earlier siblings must therefore be placed first. Floats are kept
// as a top-to-bottom list of bands, split where a float starts or ends, the last one bottomless.
constexpr uint32_t kPrefNoEmptyListLine = 0x40;
constexpr int32_t kSideLeft = 2;
constexpr uint32_t kBandLeft = 0x1;
constexpr uint32_t kBandRight = 0x2;

TEditorBlockBoxStyle BoxStyleOf(TPageEditor* self, const TEditorBlockItem& block)
{
    TEditorBlockBoxStyle box;
    TPageEditor_CopyStyleEx(self, block.fBoxStyle, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    return box;
}

tova_pix FirstBand(TPageEditor* self, tova_pix float_base)
{
    return TTree_FirstChild(&self->fTree, ReadItem<TEditorFloatBaseItem>(self, float_base).fFloatRoot);
}

// Only the bottom is tested, so this suits a walk that starts at the topmost band. Top 10 and
// height 20 hold 29 but not 30; a negative height means no bottom.
bool BandHolds(const TEditorFloatBandItem& band, int32_t y)
{
    return band.fHeight < 0 || y < band.fTop + band.fHeight;
}

// Can't be nil as long as the last band is endless; BandSpanAt, OccupyBands and NextBandSpan rely
// on that when they read the result.
tova_pix BandAt(TPageEditor* self, tova_pix float_base, int32_t y)
{
    tova_pix band = FirstBand(self, float_base);
    while (band != tova_pix_nil && !BandHolds(ReadItem<TEditorFloatBandItem>(self, band), y))
        band = TTree_Next(&self->fTree, band);
    return band;
}

// Narrows the band's free span from one side. A left float at x 0 with width 50 sets fLeft to 50;
// a right float at x 200 sets fRight to 200, which leaves 50 to 200.
void MarkBand(TPageEditor* self, tova_pix band, int32_t x, int32_t width, int32_t side)
{
    EditItem<TEditorFloatBandItem>(self, band, [&](TEditorFloatBandItem* r) {
        if (side == kSideLeft) {
            r->fFloatSides |= kBandLeft;
            r->fLeft = x + width;
        } else {
            r->fFloatSides |= kBandRight;
            r->fRight = x;
        }
    });
}

}  // namespace

// ---- Placement ------------------------------------------------------------------------
void TPageEditor_PlaceAtMargins(TPageEditor* self, tova_pix in_block)
{
    const TEditorBlockItem block = ReadItem<TEditorBlockItem>(self, in_block);
    const TEditorBlockBoxStyle box = BoxStyleOf(self, block);
    int32_t width = box.fBorderWidth[TOVA_STYLE_LEFT] + box.fBorderWidth[TOVA_STYLE_RIGHT] +
                    box.fPadding[TOVA_STYLE_LEFT] + box.fPadding[TOVA_STYLE_RIGHT];
    if (block.fContentWidth >= 0)
        width += block.fContentWidth;
    int32_t height = box.fBorderWidth[TOVA_STYLE_TOP] + box.fBorderWidth[TOVA_STYLE_BOTTOM] +
                     box.fPadding[TOVA_STYLE_TOP] + box.fPadding[TOVA_STYLE_BOTTOM];
    if (box.fHeight >= 0)
        height += box.fHeight;
    EditItem<TEditorBlockItem>(self, in_block, [&](TEditorBlockItem* r) {
        r->fX = r->fMarginLeft;
        r->fY = r->fMarginTop;
        r->fWidth = width;
        r->fHeight = height;
    });
}

namespace {

// Set by PlaceBlock when clearance moved the block. FindEdge stops at the top of such a block, so
// the margins of its children can't move it again.
constexpr uint32_t kBlockCleared = 0x20;
constexpr uint32_t kBlockClearBoth = 0x80000;
constexpr uint32_t kBlockOwnMargins = 0x1000;

int32_t VerticalEdges(const TEditorBlockBoxStyle& box)
{
    return box.fBorderWidth[TOVA_STYLE_TOP] + box.fBorderWidth[TOVA_STYLE_BOTTOM] + box.fPadding[TOVA_STYLE_TOP] +
           box.fPadding[TOVA_STYLE_BOTTOM];
}

int32_t HorizontalEdges(const TEditorBlockBoxStyle& box)
{
    return box.fBorderWidth[TOVA_STYLE_LEFT] + box.fBorderWidth[TOVA_STYLE_RIGHT] + box.fPadding[TOVA_STYLE_LEFT] +
           box.fPadding[TOVA_STYLE_RIGHT];
}

// The item's own fY is part of the result. To work with an item's fY, callers therefore pass its
// parent and add the fY themselves.
int32_t FloatBaseY(TPageEditor* self, tova_pix pix)
{
    int32_t x = 0, y = 0;
    if (pix != tova_pix_nil)
        TPageEditor_OffsetToFloatBase(self, pix, &x, &y);
    return y;
}

tova_pix NearestFloatBase(TPageEditor* self, tova_pix pix)
{
    while (pix != tova_pix_nil && TPageEditor_ItemTypeID(self, pix) != TOVA_EDITOR_TYPEID_FLOATBASE)
        pix = TTree_Parent(&self->fTree, pix);
    return pix;
}

// Vertical margins met so far: the largest positive, the most negative and
// the state bits (1: a block keeping its own margins, 2: another margin).
struct Margins {
    int32_t fPositive = 0;
    int32_t fNegative = 0;
    uint32_t fBits = 0;
    // Positive and negative margins are kept apart because collapsing adds the largest of one to
    // the lowest of the other: 10, 20 and -5 give 20 - 5 = 15, not 25.
    void Join(int32_t margin, uint32_t flag)
    {
        fPositive = std::max(fPositive, margin);
        fNegative = std::min(fNegative, margin);
        // The own-margins flag counts even with a margin of 0, while a plain margin of 0 leaves no
        // trace. fBits is 1 only when flagged blocks alone contributed.
        fBits |= (flag & kBlockOwnMargins) ? 1u : (margin != 0 ? 2u : 0u);
    }
};

struct Edge {
    tova_pix fItem = tova_pix_nil;  // where the edge was found
    int32_t fY = 0;                 // in float-base coordinates
    bool fFloatBaseStart = false;
};

// Walks back from the item's start (or its end) to the first edge.
Edge FindEdge(TPageEditor* self, tova_pix start, bool at_end, Margins* margins)
{
    // The walk's position is an item and one of its two sides. Sides are visited in reverse
    // document order, so the first edge met is the nearest one before the item.
    tova_pix pix = start;
    bool at_item_end = at_end;
    while (pix != tova_pix_nil) {
        tova_pix prev;
        bool prev_at_end;
        if (at_item_end) {
            // From an end the walk enters the last child at its end; an item without children is
            // met again at its own start. An empty block with no edges thus adds both its bottom
            // and its top margin.
            prev = TTree_LastChild(&self->fTree, pix);
            prev_at_end = prev != tova_pix_nil;
            if (prev == tova_pix_nil)
                prev = pix;
        } else {
            prev = TTree_Prev(&self->fTree, pix);
            prev_at_end = prev != tova_pix_nil;
            if (prev == tova_pix_nil)
                prev = TTree_Parent(&self->fTree, pix);
        }
        pix = prev;
        at_item_end = prev_at_end;
        if (pix == tova_pix_nil)
            break;
        const uint32_t id = TPageEditor_ItemTypeID(self, pix);
        if (at_item_end) {
            switch (id) {
            case TOVA_EDITOR_TYPEID_BLOCK: {
                const TEditorBlockItem block = ReadItem<TEditorBlockItem>(self, pix);
                const TEditorBlockBoxStyle box = BoxStyleOf(self, block);
                // The bottom margin lies outside the block, so it joins before the test for an
                // edge. Without bottom border, padding or set height the walk goes on inside,
                // where the last child's margin collapses with this one.
                margins->Join(block.fMarginBottom, block.fBlockFlag);
                if (box.fBorderWidth[TOVA_STYLE_BOTTOM] > 0 || box.fPadding[TOVA_STYLE_BOTTOM] > 0 || box.fHeight > 0)
                    return {pix, FloatBaseY(self, TTree_Parent(&self->fTree, pix)) + block.fY + block.fHeight};
                break;
            }
            case TOVA_EDITOR_TYPEID_TABLE: {
                const tova_pix holder = TTree_Parent(&self->fTree, pix);
                const TEditorBlockItem block = ReadItem<TEditorBlockItem>(self, holder);
                return {pix, FloatBaseY(self, TTree_Parent(&self->fTree, holder)) + block.fY + block.fHeight};
            }
            case TOVA_EDITOR_TYPEID_PARAGRAPH: {
                if (!TPageEditor_ParagraphHasNoLines(self, pix)) {
                    const TEditorParagraphItem para = ReadItem<TEditorParagraphItem>(self, pix);
                    const int32_t base = FloatBaseY(self, TTree_Parent(&self->fTree, pix));
                    // Takes the margins off so that adding them in CollapseMargins cancels out and
                    // the next item lands level with the marker. With fY 40 and margins 10 and -4
                    // the edge is 40 + 4 - 10 = 34, and 34 + 6 is 40 again.
                    if (TPageEditor_IsMarkerOnlyParagraph(self, pix))
                        return {pix, base + para.fY - margins->fNegative - margins->fPositive};
                    return {pix, base + para.fY + para.fHeight};
                }
                at_item_end = false;  // its inline items hold no margins
                break;
            }
            case TOVA_EDITOR_TYPEID_MARQUEE: {
                // The edge is the holder's content bottom. When the walk began at the holder's own
                // end, CollapseMargins compares with the same value and leaves the height as it
                // is.
                const tova_pix holder = TTree_Parent(&self->fTree, pix);
                const TEditorBlockItem block = ReadItem<TEditorBlockItem>(self, holder);
                const TEditorBlockBoxStyle box = BoxStyleOf(self, block);
                return {pix, FloatBaseY(self, TTree_Parent(&self->fTree, holder)) + block.fY + block.fHeight -
                                 box.fBorderWidth[TOVA_STYLE_BOTTOM] - box.fPadding[TOVA_STYLE_BOTTOM]};
            }
            case TOVA_EDITOR_TYPEID_FLOATBASE:
                if (ReadItem<TEditorFloatBaseItem>(self, pix).fFlag == TOVA_EDITOR_FLOATBASE_ISNORMALFLOW)
                    tovaDebugAssertFailPeer("!TOVA_EDITOR_FLOATBASE_ISNORMALFLOW(&item->uFloatBase)", __FILE__,
                                            __LINE__, nullptr, nullptr);
                // A float base met as a sibling is skipped whole, so its content takes no part in
                // these margins. One reached from inside, as a parent, ends the walk at y 0
                // instead.
                at_item_end = false;
                break;
            default: at_item_end = false; break;
            }
        } else if (id == TOVA_EDITOR_TYPEID_BLOCK) {
            const TEditorBlockItem block = ReadItem<TEditorBlockItem>(self, pix);
            const TEditorBlockBoxStyle box = BoxStyleOf(self, block);
            // A top border, top padding or clearance separates the margins inside from those
            // outside, and type 0x40 does so without any of them. The edge is then the top of the
            // content.
            if (box.fBorderWidth[TOVA_STYLE_TOP] > 0 || box.fPadding[TOVA_STYLE_TOP] > 0 || block.fBlockType == 0x40 ||
                (block.fBlockFlag & kBlockCleared))
                return {pix, FloatBaseY(self, pix) + box.fBorderWidth[TOVA_STYLE_TOP] + box.fPadding[TOVA_STYLE_TOP]};
            margins->Join(block.fMarginTop, block.fBlockFlag);
        } else if (id == TOVA_EDITOR_TYPEID_FLOATBASE) {
            return {pix, 0, true};
        }
    }
    return {};
}

// The ancestor of `start` (or `start`) that is a child of the nearest
// common ancestor of `start` and `other`.
tova_pix MovedItem(TPageEditor* self, tova_pix start, tova_pix other)
{
    // If the edge lies in a previous sibling, the result is `start` itself; if the edge item is
    // the grandparent of `start`, the result is the parent in between.
    for (tova_pix a = start; a != tova_pix_nil; a = TTree_Parent(&self->fTree, a)) {
        const tova_pix parent = TTree_Parent(&self->fTree, a);
        for (tova_pix b = other; b != tova_pix_nil; b = TTree_Parent(&self->fTree, b))
            if (b == parent)
                return a;
    }
    return tova_pix_nil;
}

}  // namespace

// Moves an item, or at the end stretches a block, so that the collapsed margin follows the nearest
// edge before it. The item needs its provisional position and height first, since only the
// difference is applied.
void TPageEditor_CollapseMargins(TPageEditor* self, tova_pix in_pix, tova_bool in_at_end)
{
    Margins margins;
    const bool is_block = TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_BLOCK;
    // The walk begins outside the item, so a block's own top margin has to join here.
    if (is_block && !in_at_end) {
        const TEditorBlockItem block = ReadItem<TEditorBlockItem>(self, in_pix);
        margins.Join(block.fMarginTop, block.fBlockFlag);
    }
    const Edge edge = FindEdge(self, in_pix, in_at_end, &margins);
    if (edge.fItem == tova_pix_nil)
        return;
    const int32_t margin = margins.fPositive + margins.fNegative;
    if (!in_at_end) {
        // At the start of a float base the margin is dropped if only blocks with the own-margins
        // flag contributed: a flagged first block with a margin of 16 lands at 0, a plain one at
        // 16.
        const int32_t top = edge.fY + (edge.fFloatBaseStart && margins.fBits == 1 ? 0 : margin);
        // The walk may have climbed out of ancestors without edges. The margin then belongs above
        // the outermost of them, and moving that one carries the item along, as positions are
        // relative to the parent.
        const tova_pix moved = MovedItem(self, in_pix, edge.fItem);
        if (moved == tova_pix_nil) {
            tovaDebugAssertFailPeer("last_pix3", __FILE__, __LINE__, nullptr, nullptr);
            return;
        }
        const uint32_t id = TPageEditor_ItemTypeID(self, moved);
        const int32_t base = FloatBaseY(self, TTree_Parent(&self->fTree, moved));
        int32_t change = 0;
        if (id == TOVA_EDITOR_TYPEID_BLOCK) {
            EditItem<TEditorBlockItem>(self, moved, [&](TEditorBlockItem* r) {
                // With base 0, a block ends at 100 with a bottom margin of 10, and the next, with
                // a top margin of 20, was put at 100. The edge is 100 and the margin 20, so change
                // is 120 - 100 = 20.
                change = top - (base + r->fY);
                r->fY += change;
            });
            TPageEditor_PropagateExtents(self, moved, change, 0, -1);
        } else if (id == TOVA_EDITOR_TYPEID_PARAGRAPH) {
            // PlaceParagraph calls with a height of 0, and such a paragraph adds nothing to the
            // content bottom, so the ancestors aren't told.
            EditItem<TEditorParagraphItem>(self, moved, [&](TEditorParagraphItem* r) {
                r->fY += top - (base + r->fY);
            });
        }
        return;
    }
    const TEditorBlockItem block = ReadItem<TEditorBlockItem>(self, in_pix);
    const TEditorBlockBoxStyle box = BoxStyleOf(self, block);
    const uint32_t type = block.fBlockType;
    // Decides whether the margins left over from the children count inside the block. They do for
    // the three listed types; in others they are left out when only own-margins blocks
    // contributed.
    const bool add = type == 0x10 || type == 0x40 || type == 0xA0 || margins.fBits != 1;
    const int32_t bottom = edge.fY + (add ? margin : 0);
    const int32_t base = FloatBaseY(self, TTree_Parent(&self->fTree, in_pix));
    const int32_t content_bottom =
        base + block.fY + block.fHeight - box.fBorderWidth[TOVA_STYLE_BOTTOM] - box.fPadding[TOVA_STYLE_BOTTOM];
    const int32_t change = bottom - content_bottom;
    EditItem<TEditorBlockItem>(self, in_pix, [&](TEditorBlockItem* r) { r->fHeight += change; });
    TPageEditor_PropagateExtents(self, in_pix, change, 0, -1);
}

// Returns 1 only when clearance pushed the block down; out_y is set either way.
tova_bool TPageEditor_BlockTop(TPageEditor* self, tova_pix in_block, int32_t in_clear, tova_pix in_parent,
                               const TEditorBlockBoxStyle* in_parent_box, int32_t* out_y)
{
    tova_pix prev = TTree_Prev(&self->fTree, in_block);
    while (IsType(self, prev, TOVA_EDITOR_TYPEID_FLOATBASE))
        prev = TTree_Prev(&self->fTree, prev);
    int32_t bottom = 0;
    if (prev != tova_pix_nil) {
        const uint32_t prev_type = TPageEditor_ItemTypeID(self, prev);
        if (prev_type == TOVA_EDITOR_TYPEID_PARAGRAPH) {
            const TEditorParagraphItem para = ReadItem<TEditorParagraphItem>(self, prev);
            bottom = para.fY + para.fHeight;
        } else if (prev_type != TOVA_EDITOR_TYPEID_ABSOLUTEMARK) {
            TOVA_ASSERT(prev_type == TOVA_EDITOR_TYPEID_BLOCK);
            const TEditorBlockItem block = ReadItem<TEditorBlockItem>(self, prev);
            bottom = block.fY + block.fHeight;
        }
    }
    const int32_t y =
        in_parent_box->fBorderWidth[TOVA_STYLE_TOP] + in_parent_box->fPadding[TOVA_STYLE_TOP] + bottom;
    *out_y = y;
    const TEditorBlockItem block = ReadItem<TEditorBlockItem>(self, in_block);
    const int32_t clear = (block.fBlockFlag & kBlockClearBoth) ? TOVA_STYLE_ENUM_BOTH : in_clear;
    if (clear == TOVA_STYLE_ENUM_NONE)
        return tova_false;
    const int32_t base_y = FloatBaseY(self, in_parent) + y;
    const int32_t clearance = TPageEditor_ClearanceBelow(self, NearestFloatBase(self, in_block), base_y, clear);
    // After a return of 1 PlaceBlock doesn't collapse margins, so the block's top margin is added
    // here. With y 40, floats ending at 100 and a margin of 8 the block goes to 40 + 60 + 8 = 108.
    if (clearance <= 0)
        return tova_false;
    *out_y = y + clearance + block.fMarginTop;
    return tova_true;
}

void TPageEditor_PlaceBlock(TPageEditor* self, tova_pix in_pix)
{
    TOVA_ASSERT(TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_BLOCK);
    tova_pix parent_pix = TTree_Parent(&self->fTree, in_pix);
    while (parent_pix != tova_pix_nil && TPageEditor_ItemTypeID(self, parent_pix) != TOVA_EDITOR_TYPEID_BLOCK)
        parent_pix = TTree_Parent(&self->fTree, parent_pix);
    TOVA_ASSERT(TPageEditor_ItemTypeID(self, parent_pix) == TOVA_EDITOR_TYPEID_BLOCK);
    const TEditorBlockBoxStyle parent_box = BoxStyleOf(self, ReadItem<TEditorBlockItem>(self, parent_pix));
    const TEditorBlockItem block = ReadItem<TEditorBlockItem>(self, in_pix);
    const TEditorBlockBoxStyle box = BoxStyleOf(self, block);
    const int32_t x = parent_box.fBorderWidth[TOVA_STYLE_LEFT] + parent_box.fPadding[TOVA_STYLE_LEFT] + block.fMarginLeft;
    const int32_t width = HorizontalEdges(box) + std::max(block.fContentWidth, 0);
    const int32_t height = VerticalEdges(box) + std::max(box.fHeight, 0);
    int32_t y = 0;
    const bool cleared = TPageEditor_BlockTop(self, in_pix, box.fClear, parent_pix, &parent_box, &y);
    EditItem<TEditorBlockItem>(self, in_pix, [&](TEditorBlockItem* r) {
        r->fX = x;
        r->fY = y;
        r->fWidth = width;
        r->fHeight = height;
        // The bit is also taken away, since a block placed again may no longer need clearance.
        r->fBlockFlag = cleared ? (r->fBlockFlag | kBlockCleared) : (r->fBlockFlag & ~kBlockCleared);
    });
    TPageEditor_PropagateExtents(self, in_pix, height, x, x + width);
    // A block with no top edge or set height waits: when a paragraph or a child with an edge is
    // placed in it, that child's walk climbs through this block, joins its margin and moves the
    // block itself. A cleared block has its margin already.
    if (!cleared && (box.fBorderWidth[TOVA_STYLE_TOP] > 0 || box.fPadding[TOVA_STYLE_TOP] > 0 || box.fHeight > 0 ||
                     block.fBlockType == 0xA0))
        TPageEditor_CollapseMargins(self, in_pix, tova_false);
}

void TPageEditor_PlaceParagraph(TPageEditor* self, tova_pix in_pix)
{
    TOVA_ASSERT(TPageEditor_ItemTypeID(self, in_pix) == TOVA_EDITOR_TYPEID_PARAGRAPH);
    const tova_pix parent = TTree_Parent(&self->fTree, in_pix);
    const TEditorBlockItem block = ReadItem<TEditorBlockItem>(self, parent);
    const TEditorBlockBoxStyle box = BoxStyleOf(self, block);
    const int32_t x = box.fBorderWidth[TOVA_STYLE_LEFT] + box.fPadding[TOVA_STYLE_LEFT];
    // An auto-width block can still grow, so the paragraph gets -1 in place of a width. Otherwise
    // it gets the inner width: 110 with border 1 and padding 4 on both sides gives 110 - 4 - 1 - 5
    // = 100.
    const int32_t width = (block.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH)
                              ? -1
                              : block.fWidth - box.fPadding[TOVA_STYLE_RIGHT] - box.fBorderWidth[TOVA_STYLE_RIGHT] - x;
    tova_pix prev_pix = TTree_Prev(&self->fTree, in_pix);
    while (IsType(self, prev_pix, TOVA_EDITOR_TYPEID_FLOATBASE) || IsType(self, prev_pix, TOVA_EDITOR_TYPEID_ABSOLUTEMARK))
        prev_pix = TTree_Prev(&self->fTree, prev_pix);
    int32_t y = box.fBorderWidth[TOVA_STYLE_TOP] + box.fPadding[TOVA_STYLE_TOP];
    if (prev_pix != tova_pix_nil) {
        TOVA_ASSERT(TPageEditor_ItemTypeID(self, prev_pix) == TOVA_EDITOR_TYPEID_BLOCK);
        const TEditorBlockItem prev = ReadItem<TEditorBlockItem>(self, prev_pix);
        y = prev.fY + prev.fHeight;
    }
    EditItem<TEditorParagraphItem>(self, in_pix, [&](TEditorParagraphItem* r) {
        r->fX = x;
        r->fWidth = width;
        r->fY = y;
        r->fHeight = 0;
    });
    TPageEditor_CollapseMargins(self, in_pix, tova_false);
}

namespace {

void PlaceInFloatBase(TPageEditor* self, tova_pix block)
{
    EditItem<TEditorBlockItem>(self, block, [](TEditorBlockItem* r) {
        r->fX = 0;
        r->fY = 0;
        r->fWidth = r->fContentWidth;
        r->fHeight = 0;
    });
}

}  // namespace

void TPageEditor_PlaceCaptionBlock(TPageEditor* self, tova_pix in_block)
{
    const tova_pix tcap_pix = TTree_Parent(&self->fTree, TTree_Parent(&self->fTree, in_block));
    TOVA_ASSERT(TPageEditor_ItemTypeID(self, tcap_pix) == TOVA_EDITOR_TYPEID_TCAPTION);
    PlaceInFloatBase(self, in_block);
}

void TPageEditor_PlaceCellBlock(TPageEditor* self, tova_pix in_block) { PlaceInFloatBase(self, in_block); }

void TPageEditor_SetReplacedEdges(TPageEditor* self, tova_pix in_pix)
{
    // IMAGE, INPUT, EMBED and IFRAME all begin with the replaced words.
    struct Replaced {
        TEditorItemHeader fHeader;
        TEditorReplacedWords fWords;
    };
    const uint32_t id = TPageEditor_ItemTypeID(self, in_pix);
    // Guards the shared view: the edits below would write over other fields of a record that
    // doesn't begin with the replaced words.
    TOVA_ASSERT(id == TOVA_EDITOR_TYPEID_IFRAME || id == TOVA_EDITOR_TYPEID_IMAGE || id == TOVA_EDITOR_TYPEID_INPUT ||
                id == TOVA_EDITOR_TYPEID_EMBED);
    const tova_pix inline_pix = ReadItem<Replaced>(self, in_pix).fWords.fInline;
    TEditorInlineStyle style;
    TPageEditor_CopyStyleEx(self, ReadItem<TEditorInlineItem>(self, inline_pix).fStyle, &style,
                            TOVA_EDITOR_STYLEEX_INLINE);
    auto edge = [&](int32_t side) { return style.fMargin[side] + style.fBorderWidth[side] + style.fPadding[side]; };
    EditItem<Replaced>(self, in_pix, [&](Replaced* r) {
        TEditorReplacedWords& w = r->fWords;
        w.fEdgeLeft = edge(TOVA_STYLE_LEFT);
        w.fEdgeTop = edge(TOVA_STYLE_TOP);
        w.fContentWidth = std::max(style.fWidth, 0);
        w.fContentHeight = std::max(style.fHeight, 0);
        // Outer width: with margin 2, border 1 and padding 3 on both sides and a content width of
        // 50 it is 6 + 6 + 50 = 62. fRect[0] and fRect[1] stay as they are.
        w.fRect[2] = edge(TOVA_STYLE_RIGHT) + w.fEdgeLeft + w.fContentWidth;
        w.fRect[3] = edge(TOVA_STYLE_BOTTOM) + w.fContentHeight + w.fEdgeTop;
    });
}

// ---- Propagation ----------------------------------------------------------------------
void TPageEditor_PropagateExtents(TPageEditor* self, tova_pix in_pix, int32_t in_height_change, int32_t in_left,
                                  int32_t in_right)
{
    // In each round left and right are in the coordinates of the ancestor being looked at.
    // CollapseMargins passes 0 and -1, which skip both horizontal parts.
    int32_t dh = in_height_change;
    int32_t left = in_left;
    int32_t right = in_right;
    for (tova_pix item = TTree_Parent(&self->fTree, in_pix); item != tova_pix_nil;
         item = TTree_Parent(&self->fTree, item)) {
        const uint32_t id = TPageEditor_ItemTypeID(self, item);
        if (id == TOVA_EDITOR_TYPEID_FLOATBASE)
            return;
        if (id != TOVA_EDITOR_TYPEID_BLOCK)
            tovaDebugAssertFailPeer("item->uObject.fType->fID == TOVA_EDITOR_TYPEID_BLOCK", __FILE__, __LINE__, nullptr,
                                    nullptr);
        const TEditorBlockItem block = ReadItem<TEditorBlockItem>(self, item);
        const TEditorBlockBoxStyle box = BoxStyleOf(self, block);
        // A set height absorbs the change, so the ancestors above keep their heights.
        if (box.fHeight >= 0) {
            dh = 0;
        } else if (dh != 0) {
            // The height is worked out anew from the children, not by adding dh, because another
            // child may reach lower. If it equals the old height, dh becomes 0 and the heights
            // further up stay.
            const int32_t height = TPageEditor_ContentBottom(self, item) + box.fBorderWidth[TOVA_STYLE_BOTTOM] +
                                   box.fPadding[TOVA_STYLE_BOTTOM];
            dh = height - block.fHeight;
            EditItem<TEditorBlockItem>(self, item, [&](TEditorBlockItem* r) { r->fHeight = height; });
        }
        if (right > 0) {
            const int32_t need = right + box.fBorderWidth[TOVA_STYLE_RIGHT] + box.fPadding[TOVA_STYLE_RIGHT];
            // An auto width grows to hold the content and its right edges but doesn't shrink here.
            // A fixed width stays, and only what sticks out past the block's outer right side is
            // recorded as overflow.
            if (block.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH) {
                if (block.fWidth < need)
                    EditItem<TEditorBlockItem>(self, item, [&](TEditorBlockItem* r) { r->fWidth = need; });
            } else if (block.fWidth < right) {
                TPageEditor_ExtendOverflowRight(self, item, right - block.fWidth);
            }
            right += block.fX;
        }
        // Content at -30 sticks out 30 to the left. With fX 20 it lies at -10 for the parent, and
        // once the sum reaches 0 no further ancestor is touched.
        if (left < 0) {
            TPageEditor_ExtendOverflowLeft(self, item, -left);
            left += block.fX;
        }
    }
}

namespace {

constexpr uint32_t kPrefFirstBottomOnly = 0x20;

// Bottoms are in the coordinates of the block that holds the child. A block or paragraph lower
// than 1 gives 0, so an empty one doesn't stretch its parent, whatever its fY.
int32_t ChildBottom(TPageEditor* self, tova_pix child, const TEditorBlockBoxStyle& box, bool* out_end)
{
    *out_end = false;
    switch (TPageEditor_ItemTypeID(self, child)) {
    case TOVA_EDITOR_TYPEID_BLOCK: {
        const TEditorBlockItem block = ReadItem<TEditorBlockItem>(self, child);
        return block.fHeight >= 1 ? block.fY + block.fHeight : 0;
    }
    case TOVA_EDITOR_TYPEID_PARAGRAPH: {
        const TEditorParagraphItem para = ReadItem<TEditorParagraphItem>(self, child);
        return para.fHeight >= 1 ? para.fY + para.fHeight : 0;
    }
    case TOVA_EDITOR_TYPEID_TABLE: return TPageEditor_TableOuterBottom(self, child);
    case TOVA_EDITOR_TYPEID_MARQUEE: {
        const tova_pix inner = TTree_FirstChild(&self->fTree, TTree_FirstChild(&self->fTree, child));
        if (!IsType(self, inner, TOVA_EDITOR_TYPEID_BLOCK))
            return 0;
        const TEditorBlockItem block = ReadItem<TEditorBlockItem>(self, inner);
        return block.fY + block.fHeight + box.fBorderWidth[TOVA_STYLE_TOP] + box.fPadding[TOVA_STYLE_TOP];
    }
    case TOVA_EDITOR_TYPEID_FLOATBASE: return 0;
    // The scan in ContentBottom stops here and leaves out the children before the mark.
    case TOVA_EDITOR_TYPEID_ABSOLUTEMARK: *out_end = true; return 0;
    default: TOVA_ASSERT(tova_false); return 0;
    }
}

}  // namespace

int32_t TPageEditor_ContentBottom(TPageEditor* self, tova_pix in_block)
{
    const TEditorBlockBoxStyle box = BoxStyleOf(self, ReadItem<TEditorBlockItem>(self, in_block));
    const bool first_only = (TPageEditor_PrefFlags(self) & kPrefFirstBottomOnly) != 0;
    int32_t bottom = 0;
    bool end = false;
    // The largest bottom is wanted, not the last, as an earlier child can reach lower. Bottoms of
    // 50, 120 and 80 give 120; with the preference bit the loop stops at 80, the first child's 50
    // changes nothing, and the answer is 80.
    for (tova_pix child = TTree_LastChild(&self->fTree, in_block); child != tova_pix_nil && !end;
         child = TTree_Prev(&self->fTree, child)) {
        bottom = std::max(bottom, ChildBottom(self, child, box, &end));
        if (first_only && bottom > 0)
            break;
    }
    if (first_only) {
        const tova_pix first = TTree_FirstChild(&self->fTree, in_block);
        if (first != tova_pix_nil)
            bottom = std::max(bottom, ChildBottom(self, first, box, &end));
    }
    return bottom;
}

void TPageEditor_PropagateOverflowBottom(TPageEditor* self, tova_pix in_block)
{
    bool started = false;
    int32_t bottom = 0;
    for (tova_pix item = in_block; IsType(self, item, TOVA_EDITOR_TYPEID_BLOCK);
         item = TTree_Parent(&self->fTree, item)) {
        const TEditorBlockItem block = ReadItem<TEditorBlockItem>(self, item);
        if (!started) {
            // Auto-height blocks grow with their content, so those below the first set height are
            // only climbed past.
            if (BoxStyleOf(self, block).fHeight < 0)
                continue;
            started = true;
            bottom = TPageEditor_ContentBottom(self, item);
        }
        if (bottom <= 0)
            return;
        // With a height of 50 and content to 80 the overflow is 30. With fY 10 the content ends at
        // 90 in the parent, and a parent of height 100 records none.
        if (block.fHeight < bottom)
            TPageEditor_ExtendOverflowBottom(self, item, bottom - block.fHeight);
        bottom += block.fY;
    }
}

tova_bool TPageEditor_ParagraphHasNoLines(TPageEditor* self, tova_pix in_para)
{
    const tova_pix line_root = ReadItem<TEditorParagraphItem>(self, in_para).fLineRoot;
    return line_root == tova_pix_nil || !IsType(self, TTree_FirstChild(&self->fTree, line_root), TOVA_EDITOR_TYPEID_LINE);
}

tova_bool TPageEditor_IsMarkerOnlyParagraph(TPageEditor* self, tova_pix in_para)
{
    if (TPageEditor_PrefFlags(self) & kPrefNoEmptyListLine)
        return tova_false;
    const tova_pix marker = TTree_FirstChild(&self->fTree, in_para);
    if (marker == tova_pix_nil || TTree_Next(&self->fTree, marker) != tova_pix_nil)
        return tova_false;
    const uint32_t id = TPageEditor_ItemTypeID(self, marker);
    if (id == TOVA_EDITOR_TYPEID_SYMBOLMARKER)
        return ReadItem<TEditorSymbolMarkerItem>(self, marker).fListStylePosition == TOVA_STYLE_ENUM_OUTSIDE;
    if (id == TOVA_EDITOR_TYPEID_IMAGEMARKER)
        return ReadItem<TEditorImageMarkerItem>(self, marker).fListStylePosition == TOVA_STYLE_ENUM_OUTSIDE;
    return tova_false;
}

// ---- Float bands ----------------------------------------------------------------------
void TPageEditor_BandSpanAt(TPageEditor* self, tova_pix in_float_base, int32_t in_y, int32_t* out_left,
                            int32_t* out_right)
{
    const TEditorFloatBandItem band = ReadItem<TEditorFloatBandItem>(self, BandAt(self, in_float_base, in_y));
    *out_left = band.fLeft;
    *out_right = band.fRight;
}

int32_t TPageEditor_ClearanceBelow(TPageEditor* self, tova_pix in_float_base, int32_t in_y, int32_t in_clear)
{
    uint32_t wanted;
    switch (in_clear) {
    case TOVA_STYLE_ENUM_BOTH: wanted = kBandLeft | kBandRight; break;
    case TOVA_STYLE_ENUM_LEFT: wanted = kBandLeft; break;
    case TOVA_STYLE_ENUM_RIGHT: wanted = kBandRight; break;
    default: return 0;
    }
    const tova_pix root = ReadItem<TEditorFloatBaseItem>(self, in_float_base).fFloatRoot;
    // Searched from the bottom up: the lowest band with a wanted side decides, and the sides are
    // free from the top of the next one.
    tova_pix band = TTree_LastChild(&self->fTree, root);
    while (band != tova_pix_nil && !(ReadItem<TEditorFloatBandItem>(self, band).fFloatSides & wanted))
        band = TTree_Prev(&self->fTree, band);
    if (band == tova_pix_nil)
        return 0;
    // A marked band has one below it, because OccupyBands marks only bands with a bottom and
    // leaves the endless one free.
    const tova_pix pix = TTree_Next(&self->fTree, band);
    TOVA_ASSERT(pix);
    if (pix == tova_pix_nil)
        return 0;
    // If the next band starts at 80, in_y 30 gives 50, while in_y 90 is already past the floats
    // and gives 0.
    const int32_t below = ReadItem<TEditorFloatBandItem>(self, pix).fTop - in_y;
    return below > 0 ? below : 0;
}

void TPageEditor_LineSpanAt(TPageEditor* self, tova_pix in_block, int32_t in_y, int32_t* out_left, int32_t* out_right)
{
    int32_t x = 0, y = 0;
    TPageEditor_OffsetToFloatBase(self, in_block, &x, &y);
    int32_t left = INT_MIN, right = INT_MAX;
    const tova_pix base = NearestFloatBase(self, in_block);
    if (base != tova_pix_nil)
        TPageEditor_BandSpanAt(self, base, y + in_y, &left, &right);
    // The two limits mean no float on that side; shifting them by x could overflow and would lose
    // that meaning.
    if (left != INT_MIN)
        left -= x;
    if (right != INT_MAX)
        right -= x;
    const TEditorBlockItem block = ReadItem<TEditorBlockItem>(self, in_block);
    const TEditorBlockBoxStyle box = BoxStyleOf(self, block);
    left = std::max(left, box.fBorderWidth[TOVA_STYLE_LEFT] + box.fPadding[TOVA_STYLE_LEFT]);
    // A block at x 20 with width 200 and no edges, beside a band free from 50 on, gets 50 - 20 =
    // 30 to 200. A span that would turn negative is closed to width 0.
    right = std::min(right, block.fWidth - box.fPadding[TOVA_STYLE_RIGHT] - box.fBorderWidth[TOVA_STYLE_RIGHT]);
    *out_left = left;
    *out_right = std::max(right, left);
}

tova_pix TPageEditor_SplitBand(TPageEditor* self, tova_pix in_band, int32_t in_y)
{
    const TEditorFloatBandItem band1 = ReadItem<TEditorFloatBandItem>(self, in_band);
    if (!(band1.fTop < in_y))
        tovaDebugAssertFailPeer("band1->fTop < in_y", __FILE__, __LINE__, nullptr, nullptr);
    if (!(band1.fHeight < 0 || in_y < band1.fTop + band1.fHeight))
        tovaDebugAssertFailPeer("band1->fHeight < 0 || in_y < band1->fTop + band1->fHeight", __FILE__, __LINE__,
                                nullptr, nullptr);
    // Made before anything is changed, so a failure leaves the bands as they were.
    const tova_pix upper = TPageEditor_CreateFloatBandItem(self);
    if (upper == tova_pix_nil)
        return tova_pix_nil;
    const int32_t height = in_y - band1.fTop;
    EditItem<TEditorFloatBandItem>(self, upper, [&](TEditorFloatBandItem* r) {
        r->fFloatSides = band1.fFloatSides;
        r->fLeft = band1.fLeft;
        r->fRight = band1.fRight;
        r->fTop = band1.fTop;
        r->fHeight = height;
    });
    // The new item becomes the upper half and in_band stays the lower one, so a caller walking
    // downwards can go on from the band it holds. Top 10 and height 30 split at 25 give 10 to 25
    // and 25 to 40.
    TTree_ChainChildBefore(&self->fTree, TTree_Parent(&self->fTree, in_band), in_band, upper);
    EditItem<TEditorFloatBandItem>(self, in_band, [&](TEditorFloatBandItem* r) {
        r->fTop = in_y;
        if (r->fHeight >= 0)
            r->fHeight -= height;
    });
    return upper;
}

tova_bool TPageEditor_OccupyBands(TPageEditor* self, tova_pix in_float_base, int32_t in_x, int32_t in_y,
                                  int32_t in_width, int32_t in_height, int32_t in_side)
{
    tova_pix band = BandAt(self, in_float_base, in_y);
    // After the split `band` is the lower half and starts at in_y, so the loop needs no special
    // case for the first band.
    if (ReadItem<TEditorFloatBandItem>(self, band).fTop != in_y &&
        TPageEditor_SplitBand(self, band, in_y) == tova_pix_nil)
        return tova_false;
    const int32_t bottom = in_y + in_height;
    for (; band != tova_pix_nil; band = TTree_Next(&self->fTree, band)) {
        const TEditorFloatBandItem record = ReadItem<TEditorFloatBandItem>(self, band);
        if (record.fHeight < 0 || record.fTop + record.fHeight > bottom)
            break;
        MarkBand(self, band, in_x, in_width, in_side);
    }
    // The float ends where this band begins, so no split is needed. The test also keeps
    // SplitBand's condition that y lies below the band's top.
    if (band == tova_pix_nil || ReadItem<TEditorFloatBandItem>(self, band).fTop == bottom)
        return tova_true;
    // Only the upper part is taken. A float at y 0 with height 40 on a single endless band leaves
    // a marked band from 0 to 40 and a free endless one from 40. Bands marked in the loop stay
    // marked if this fails.
    const tova_pix upper = TPageEditor_SplitBand(self, band, bottom);
    if (upper == tova_pix_nil)
        return tova_false;
    MarkBand(self, upper, in_x, in_width, in_side);
    return tova_true;
}

void TPageEditor_PlaceFloat(TPageEditor* self, tova_pix in_float_base, int32_t in_left_limit, int32_t in_right_limit,
                            int32_t inout_rect[4], int32_t in_side, int32_t in_clear, tova_bool* out_too_wide)
{
    int32_t y = inout_rect[1];
    if (in_clear != TOVA_STYLE_ENUM_NONE)
        y += TPageEditor_ClearanceBelow(self, in_float_base, y, in_clear);
    const int32_t width = inout_rect[2];
    const tova_pix first = BandAt(self, in_float_base, y);
    tova_pix band = first;
    int32_t left = in_left_limit;
    int32_t right = in_right_limit;
    for (; band != tova_pix_nil; band = TTree_Next(&self->fTree, band)) {
        const TEditorFloatBandItem record = ReadItem<TEditorFloatBandItem>(self, band);
        left = std::max(record.fLeft, in_left_limit);
        right = std::min(record.fRight, in_right_limit);
        // In the first band y stays, since that band may begin above it; a lower band is used from
        // its top.
        if (band != first)
            y = record.fTop;
        // The last band ends the search even when the float doesn't fit. With limits 0 and 300,
        // width 120 and a first band free from 200 to 300, the float moves on; if the next band is
        // free and starts at 50, y becomes 50.
        if (right - left >= width || TTree_Next(&self->fTree, band) == tova_pix_nil)
            break;
    }
    inout_rect[0] = in_side == kSideLeft ? left : std::max(right - width, in_left_limit);
    inout_rect[1] = y;
    *out_too_wide = width >= right - left;
}

int32_t TPageEditor_NextBandSpan(TPageEditor* self, tova_pix in_float_base, int32_t in_y, int32_t in_left_limit,
                                 int32_t in_right_limit, int32_t* out_left, int32_t* out_right)
{
    *out_left = in_left_limit;
    *out_right = in_right_limit;
    const tova_pix band = BandAt(self, in_float_base, in_y);
    const TEditorFloatBandItem record = ReadItem<TEditorFloatBandItem>(self, band);
    // Without floats at in_y there is nothing to get past; the answer is 0, with the plain limits
    // as the span.
    if (record.fLeft == INT_MIN && record.fRight == INT_MAX)
        return 0;
    const tova_pix pix = TTree_Next(&self->fTree, band);
    TOVA_ASSERT(pix);
    if (pix == tova_pix_nil)
        return 0;
    const TEditorFloatBandItem next = ReadItem<TEditorFloatBandItem>(self, pix);
    *out_left = std::max(next.fLeft, in_left_limit);
    *out_right = std::min(next.fRight, in_right_limit);
    return next.fTop - in_y;
}

}  // namespace tova2
