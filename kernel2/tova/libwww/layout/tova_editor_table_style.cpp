// Table, caption, cell, column and marquee styles: the values the table
// layout and the marquee code read from their own items and blocks.
#include "tova/libwww/layout/tova_editor_table_style.h"

#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_editor_table_private.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_tuple.h"
#include "tova/libwww/layout/tova_editor_width.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"

#include <climits>

namespace tova2 {

namespace {

using namespace tuple;

// Carries computed styles into the items of tables, cells, captions, columns and marquees. For
// tables, cells, captions and marquees the work has three steps: an apply step copies style
// values, a reset step puts the given sizes back before measuring, and a format step turns them
// into widths and edges against the parent or the width the layout assigned. The measuring step
// reaches the resets through one switch on the box type. Records are read into local copies,
// changed and written back, and a false result means that a request or a style store failed, not
// that an item was missing.
constexpr int32_t kTop = TOVA_STYLE_TOP;
constexpr int32_t kRight = TOVA_STYLE_RIGHT;
constexpr int32_t kBottom = TOVA_STYLE_BOTTOM;
constexpr int32_t kLeft = TOVA_STYLE_LEFT;
constexpr int32_t kNoKeyword = TOVA_STYLE_ENUM_ANON;
constexpr uint32_t kBlockTypeRoot = 0x40;
constexpr uint32_t kBlockBesideFloats = 0x4;
constexpr uint32_t kBlockEmptyCell = 0x10;
constexpr int32_t kBindMarquee = 33;
constexpr int32_t kNoMemory = -6;

using table::Check;

int32_t Floor0(int32_t v) { return v < 0 ? 0 : v; }

// What comes back depends on the element: the wrapper block for a table in the flow, the inner
// block for a cell, caption or marquee, and the column item itself for a column. Callers climb or
// descend from there and check the type they reach.
tova_pix BoxOfElement(TPageEditor* self, tova_pix element)
{
    return ReadItem<TEditorElementItem>(self, element).fBox;
}

// The item two levels up: a cell's or caption's block stands in a float
// base under its TCELL or TCAPTION, a marquee's inner block under MARQUEE.
tova_pix Grandparent(TPageEditor* self, tova_pix pix)
{
    const tova_pix parent = TTree_Parent(&self->fTree, pix);
    return parent == tova_pix_nil ? tova_pix_nil : TTree_Parent(&self->fTree, parent);
}

// Returns a local copy, so a change to it has no effect until it goes back through Store. The kind
// has to match the record type, since the template does not tie them together.
template <typename Record>
Record CopyEx(TPageEditor* self, tova_pix ref, uint32_t kind)
{
    Record record;
    TPageEditor_CopyStyleEx(self, ref, &record, kind);
    return record;
}

// The reference is passed by address and may come back changed in the caller's local item. That
// item therefore has to be written to the tree after the store, not before.
template <typename Record>
bool Store(TPageEditor* self, tova_pix* inout_ref, const Record& record)
{
    return TPageEditor_StoreStyleExChecked(self, inout_ref, &record) != 0;
}

// Without a pane there is no setting to ask, and the answer is no.
bool FitsToScreen(TPageEditor* self)
{
    return self->fPane && (self->fPane->fSettings.fFlagA & TOVA_SETTINGS_FIT) != 0;
}

// The four lengths come back indexed by side, so they are assigned through the side constants and
// not by position.
void ReadMargins(TEditorBlockItem* block, const TElementStyleView* view)
{
    int32_t m[4];
    TPageEditor_ReadFourLengths(view, m, TOVA_STYLE_NAME_MARGIN_TOP);
    block->fMarginTop = m[kTop];
    block->fMarginRight = m[kRight];
    block->fMarginBottom = m[kBottom];
    block->fMarginLeft = m[kLeft];
}

// The background fields but the image, which the caller asks for.
void ReadBackground(const TElementStyleView* view, TEditorStyleExBackground* back)
{
    back->fBackgroundAttachment = TElementStyle_BackgroundAttachment(view);
    // Each axis keeps its own unit, because one position can be given in pixels and the other as a
    // percentage.
    for (int32_t axis = TOVA_STYLE_X; axis <= TOVA_STYLE_Y; ++axis)
        back->fBackgroundPosition[axis] =
            TElementStyle_BackgroundPosition(view, axis, &back->fBackgroundPositionUnit[axis]);
    back->fBackgroundRepeat = TElementStyle_BackgroundRepeat(view);
    TElementStyle_BorderColors(view, back->fBorderColor);
    TElementStyle_BorderStyles(view, back->fBorderStyle);
    back->fBackgroundColor = TElementStyle_BackgroundColor(view);
}

// A width or height given in pixels, -1 otherwise.
int32_t PixelSize(int32_t value, int32_t unit) { return value == -1 || unit != TOVA_STYLE_UNIT_PX ? -1 : value; }

// The TABLE's given size, borders and pixel paddings.
void ReadTableSizes(const TElementStyleView* view, TEditorTableItem* t)
{
    int32_t unit = TOVA_STYLE_UNIT_PX;
    const int32_t given_width = TElementStyle_Width(view, &unit);
    const int32_t width = PixelSize(given_width, unit);
    // A percentage counts as automatic at this stage, since there is no parent width to take it
    // of: 50 percent stores width 0 with the automatic mark, 300 pixels stores 300 without it. The
    // format step replaces both fields later.
    t->fGivenWidth = width < 0 ? 0 : width;
    t->fWidthAuto = width < 0 ? 1 : 0;
    unit = TOVA_STYLE_UNIT_PX;
    const int32_t given_height = TElementStyle_Height(view, &unit);
    // Here -1 means no given height. The placement shares out a table height just when this value
    // is 0 or more.
    t->fGivenHeight = PixelSize(given_height, unit);

    TElementStyle_BorderWidths(view, t->fBorderWidth);
    TPageEditor_ReadFourLengths(view, t->fPadding, TOVA_STYLE_NAME_PADDING_TOP);
}

// The wrapper BLOCK an element of a table is bound to and its TABLE.
struct TableParts {
    tova_pix fWrapper;
    tova_pix fTable;
};

// Steps from the wrapper to its first child. A wrong type is reported but the work goes on, so
// callers test fTable for nil, which is what an empty wrapper gives.
TableParts PartsOf(TPageEditor* self, tova_pix wrapper)
{
    TableParts parts{wrapper, TTree_FirstChild(&self->fTree, wrapper)};
    Check(IsType(self, parts.fTable, TOVA_EDITOR_TYPEID_TABLE), "table_pix");
    return parts;
}

int32_t ParentTextAlign(TPageEditor* self, tova_pix element)
{
    // A parent that is not an element has no computed style to read, so left is used for it.
    const tova_pix parent = TTree_Parent(&self->fTree, element);
    if (!IsType(self, parent, TOVA_EDITOR_TYPEID_ELEMENT))
        return TOVA_STYLE_ENUM_LEFT;
    return ReadComputedStyle(self, parent, [](const TElementStyleView* view) { return TElementStyle_TextAlign(view); });
}

// Gives 0 while there is no page layout, which makes percentage heights come out as 0 as well.
int32_t LayoutHeight(TPageEditor* self) { return self->fPageLayout ? self->fPageLayout->fCanvasHeight : 0; }

// The height percentages of a table are taken against: -1 inside another
// table, else the layout height less the page root block's margins.
int32_t TableReferenceHeight(TPageEditor* self, tova_pix wrapper)
{
    // Inside another table the page is no useful measure; -1 tells the size resolution to use the
    // parent box's height instead.
    if (TPageEditor_FindAncestorByType(self, wrapper, TOVA_EDITOR_TYPEID_TABLE) != tova_pix_nil)
        return -1;
    const tova_pix top = TPageEditor_TopFloatBase(self);
    tova_pix pix = top == tova_pix_nil ? tova_pix_nil : TTree_FirstChild(&self->fTree, top);
    // Marks of absolutely positioned items can stand before the root block under the top float
    // base, so they are skipped to reach it.
    while (IsType(self, pix, TOVA_EDITOR_TYPEID_ABSOLUTEMARK))
        pix = TTree_Next(&self->fTree, pix);
    Check(pix != tova_pix_nil, "pix");
    Check(IsType(self, pix, TOVA_EDITOR_TYPEID_BLOCK), "TPageEditor_ItemTypeID(self, pix) == TOVA_EDITOR_TYPEID_BLOCK");
    // If no block is found after the report, the whole layout height serves as the reference,
    // without margins taken off.
    if (!IsType(self, pix, TOVA_EDITOR_TYPEID_BLOCK))
        return LayoutHeight(self);
    const auto root = ReadItem<TEditorBlockItem>(self, pix);
    // A layout 400 high with root margins of 8 above and below gives a reference of 384.
    return LayoutHeight(self) - root.fMarginTop - root.fMarginBottom;
}

// The block a table element's percentages and free span are taken in.
tova_pix ParentBlockOf(TPageEditor* self, tova_pix element)
{
    // Goes through the element tree and not the item tree: the nearest block-level parent element
    // is found first, then its box. A nil result makes the callers leave the table as it is and
    // report success.
    const tova_pix parent_element = TPageEditor_ParentBlockElement(self, element);
    const tova_pix parent = parent_element == tova_pix_nil ? tova_pix_nil : BoxOfElement(self, parent_element);
    Check(IsType(self, parent, TOVA_EDITOR_TYPEID_BLOCK), "parent_block_pix");
    return IsType(self, parent, TOVA_EDITOR_TYPEID_BLOCK) ? parent : tova_pix_nil;
}

// A parent marked as automatic in width has no content width of its own to offer, so the available
// width is worked out for it; otherwise its stored content width is the answer.
int32_t AvailableIn(TPageEditor* self, tova_pix parent, const TEditorBlockItem& record)
{
    return (record.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH) ? TPageEditor_ParentAvailableWidth(self, parent)
                                                              : record.fContentWidth;
}

// The width and height of a flow or floating table against its parent.
struct TableSize {
    // The frame holds margins, borders and paddings after they were resolved against the parent;
    // the format steps copy them from here to the wrapper and the TABLE.
    TEditorBoxFrame fFrame;
    int32_t fWidth;
    // Set when the width came from the free space and not from the style. It ends up in the
    // table's fWidthAuto.
    bool fAutomatic;
    // -1 when the style gives no height.
    int32_t fHeight;
};

// Resolves edges first and sizes second, because an automatic width is what the margins leave
// free. The band is the free width at the table's place, and a reference height of -1 stands for
// none. It fills the result and changes no item.
void ResolveTableSize(TPageEditor* self, const TElementStyleView* view, tova_pix parent_pix,
                      const TEditorBlockItem& parent, const TEditorBlockBoxStyle& parent_box, int32_t band,
                      int32_t reference_height, TableSize* out)
{
    TEditorBoxFrame& f = out->fFrame;
    TPageEditor_FillBoxFrame(self, view, &f);
    (void)TPageEditor_ResolveBoxFrame(self, &f, parent.fContentWidth, parent_box.fHeight, &parent, &parent_box);
    // Automatic margins count as 0 here; the sum below needs plain numbers.
    for (TStyleTuple& m : f.fMargin)
        if (IsAuto(m))
            Set(&m, 0);
    const int32_t margins = Value(f.fMargin[kLeft]) + Value(f.fMargin[kRight]);
    out->fAutomatic = false;
    // In a parent of automatic width there is nothing fixed to take a percentage of or to inherit,
    // so these cases are treated like an automatic width: a limit of 320 with margins of 10 and 10
    // gives 300.
    if (parent.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH) {
        int32_t limit = TPageEditor_BlockWidthLimit(self, parent_pix);
        Check(limit != INT_MAX, "parent_width != TOVA_INT_MAX");
        // The largest integer stands for no limit. Used as a width it would make the table
        // endless, so the band takes its place after the report.
        if (limit == INT_MAX)
            limit = band;
        if (IsPercent(f.fWidth) || IsInherit(f.fWidth) || IsAuto(f.fWidth)) {
            out->fAutomatic = true;
            out->fWidth = Floor0(limit - margins);
        } else {
            out->fWidth = Value(f.fWidth);
        }
    } else if (IsPercent(f.fWidth)) {
        // The parent's width is fixed on this path, so a percentage is taken of it directly: 50
        // percent of 240 gives 120. Margins are not taken off, unlike for an automatic width.
        Scale(self, &f.fWidth, parent.fContentWidth);
        out->fWidth = Value(f.fWidth);
    } else if (IsAuto(f.fWidth)) {
        out->fAutomatic = true;
        // The band can be narrower than the parent, when floats stand beside the table, and the
        // floor keeps large margins from making the width negative.
        out->fWidth = Floor0(band - margins);
    } else if (IsInherit(f.fWidth)) {
        out->fWidth = parent.fContentWidth;
    } else {
        out->fWidth = Value(f.fWidth);
    }
    if (IsPercent(f.fHeight)) {
        // Without a reference height the parent box's height is used. It can itself be -1 for
        // automatic, which the floor turns into 0.
        Scale(self, &f.fHeight, reference_height != -1 ? reference_height : Floor0(parent_box.fHeight));
        out->fHeight = Value(f.fHeight);
    } else if (IsAuto(f.fHeight)) {
        out->fHeight = -1;
    } else if (IsInherit(f.fHeight)) {
        // An inherited height takes over the parent's value as it stands, so an automatic parent
        // passes on its -1.
        out->fHeight = parent_box.fHeight;
    } else {
        out->fHeight = Value(f.fHeight);
    }
}

// Expects margins that are already resolved, since the plain values are stored without looking at
// their kind.
void FrameMargins(const TEditorBoxFrame& f, TEditorBlockItem* block)
{
    block->fMarginTop = Value(f.fMargin[kTop]);
    block->fMarginRight = Value(f.fMargin[kRight]);
    block->fMarginBottom = Value(f.fMargin[kBottom]);
    block->fMarginLeft = Value(f.fMargin[kLeft]);
}

// Writes into the arrays passed in, which belong to a TABLE in the flow and floating cases and to
// the outer block's style in the positioned one.
void FrameEdges(const TEditorBoxFrame& f, int32_t borders[4], int32_t paddings[4])
{
    for (int32_t side = 0; side < 4; ++side) {
        borders[side] = Value(f.fBorderWidth[side]);
        paddings[side] = Value(f.fPadding[side]);
    }
}

}  // namespace

// ---- Tables ------------------------------------------------------------------------------
tova_bool TPageEditor_ApplyTableStyle(TPageEditor* self, tova_pix in_element)
{
    // The table's look is spread over two items: background, borders and spacing go to the TABLE,
    // while margins, alignment, clear and visibility go to the wrapper block around it.
    const TableParts parts = PartsOf(self, BoxOfElement(self, in_element));
    if (parts.fTable == tova_pix_nil)
        return tova_true;
    // Taken from the parent element, because the view opened below is the table's own and its text
    // alignment applies to the cells' text, not to the place of the table.
    const int32_t parent_align = ParentTextAlign(self, in_element);
    return ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) -> tova_bool {
        auto table = ReadItem<TEditorTableItem>(self, parts.fTable);
        ReadTableSizes(view, &table);
        table.fBorderCollapse = TElementStyle_BorderCollapse(view);
        ReadBackground(view, &table.fBack);
        uint32_t image = 0;
        // The request comes before the first write, so on this failure neither the TABLE nor the
        // wrapper has changed.
        if (TPageEditor_RequestBackgroundImage(self, view, parts.fTable, parts.fTable, &image) == kNoMemory)
            return tova_false;
        table.fBack.fBackgroundImage = image;
        table.fVisibility = TPageEditor_VisibilityHook(self, view);
        TElementStyle_BorderSpacing(view, &table.fSpacingX, &table.fSpacingY);
        EditItem<TEditorTableItem>(self, parts.fTable, [&](TEditorTableItem* r) { *r = table; });
        auto wrapper = ReadItem<TEditorBlockItem>(self, parts.fWrapper);
        // -1 marks the width as not set until the format step gives the wrapper the table's width.
        wrapper.fContentWidth = -1;
        ReadMargins(&wrapper, view);
        auto box = CopyEx<TEditorBlockBoxStyle>(self, wrapper.fBoxStyle, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        // The wrapper's text alignment is what places the table sideways. The table's own
        // alignment wins when there is one; without it, a table in a centred parent is centred
        // too.
        box.fTextAlign = table.fAlign != kNoKeyword ? table.fAlign : parent_align;
        box.fClear = TElementStyle_Clear(view);
        if (!Store(self, &wrapper.fBoxStyle, box))
            return tova_false;
        auto ex = CopyEx<TEditorBlockExStyle>(self, wrapper.fExStyle, TOVA_EDITOR_STYLEEX_BLOCKEX);
        ex.fVisibility = table.fVisibility;
        if (!Store(self, &wrapper.fExStyle, ex))
            return tova_false;
        EditItem<TEditorBlockItem>(self, parts.fWrapper, [&](TEditorBlockItem* r) { *r = wrapper; });
        return tova_true;
    });
}

// Puts back what the format step overwrote: given sizes, borders, paddings, margins and the unset
// wrapper width. Measuring again without this would start from edges already shrunk for an earlier
// width. It stores no style record, so it has no failure of its own.
tova_bool TPageEditor_ResetTableStyle(TPageEditor* self, tova_pix in_element)
{
    const TableParts parts = PartsOf(self, BoxOfElement(self, in_element));
    if (parts.fTable == tova_pix_nil)
        return tova_true;
    return ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) -> tova_bool {
        EditItem<TEditorTableItem>(self, parts.fTable, [&](TEditorTableItem* r) { ReadTableSizes(view, r); });
        EditItem<TEditorBlockItem>(self, parts.fWrapper, [&](TEditorBlockItem* r) {
            r->fContentWidth = -1;
            ReadMargins(r, view);
        });
        return tova_true;
    });
}

// Narrows a table that is too wide for the screen by shrinking its edges and its content. On entry
// the wrapper's content width is the full table width with borders and paddings; both records are
// changed in place and the caller stores them.
void TPageEditor_FitTableToWidth(TPageEditor* self, TEditorBlockItem* inout_wrapper, TEditorTableItem* inout_table,
                                 int32_t in_available)
{
    TEditorBlockItem& w = *inout_wrapper;
    TEditorTableItem& t = *inout_table;
    // Negative margins are raised to 0 even when the table fits or the available width is
    // negative, so this happens before the early returns.
    w.fMarginLeft = Floor0(w.fMarginLeft);
    w.fMarginRight = Floor0(w.fMarginRight);
    if (in_available < 0)
        return;
    // A function and not a value, because the sum is needed twice: before the shrinking and again
    // after it, when borders and paddings may have changed.
    const auto edges = [&] {
        return t.fBorderWidth[kLeft] + t.fBorderWidth[kRight] + t.fPadding[kLeft] + t.fPadding[kRight];
    };
    const int32_t width = w.fContentWidth;
    const int32_t margins = w.fMarginLeft + w.fMarginRight;
    const int32_t e = edges();
    const int32_t inner = Floor0(width - e);
    // Margins and edges may take up to half of the available width: at 200, edges of 30 and
    // margins of 20 stay within 100. At 60 the half is 30, so they are over it.
    const bool roomy = in_available / 2 >= e + margins;
    // Nothing shrinks when table and margins fit, the content width is not negative and the edges
    // stay within their half.
    if (in_available >= margins + width && width - e >= 0 && roomy)
        return;
    int32_t m[4] = {w.fMarginTop, w.fMarginRight, w.fMarginBottom, w.fMarginLeft};
    // While the edges are within their half, their present sum is passed on as the limit;
    // otherwise the half is. The border and padding arrays are the TABLE's own and are changed in
    // place.
    const int32_t content = TPageEditor_ShrinkEdges(self, in_available, inner, roomy ? e + margins : in_available / 2,
                                                    t.fBorderWidth, t.fPadding, m);
    // Just the sideways margins are taken back from the local array; top and bottom keep the
    // wrapper's values.
    w.fMarginRight = m[kRight];
    w.fMarginLeft = m[kLeft];
    // Adds the edges as they are after the shrinking, so wrapper and TABLE again hold the same
    // full width.
    w.fContentWidth = t.fGivenWidth = content + edges();
}

// Fixes the size of a table in the normal flow. The place comes before the size, because the free
// width depends on which floats stand beside the table at its top. A missing table or parent block
// is no failure and changes nothing.
tova_bool TPageEditor_FormatTableStyle(TPageEditor* self, tova_pix in_element)
{
    const TableParts parts = PartsOf(self, BoxOfElement(self, in_element));
    const tova_pix parent_pix = ParentBlockOf(self, in_element);
    if (parts.fTable == tova_pix_nil || parent_pix == tova_pix_nil)
        return tova_true;
    const auto parent = ReadItem<TEditorBlockItem>(self, parent_pix);
    const auto parent_box = CopyEx<TEditorBlockBoxStyle>(self, parent.fBoxStyle, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    const int32_t reference_height = TableReferenceHeight(self, parts.fWrapper);
    auto wrapper = ReadItem<TEditorBlockItem>(self, parts.fWrapper);
    const int32_t clear = CopyEx<TEditorBlockBoxStyle>(self, wrapper.fBoxStyle, TOVA_EDITOR_STYLEEX_BLOCKBOX).fClear;
    // The clear value counts here: a table that clears its floats starts lower, where the free
    // span can be wider.
    int32_t top = 0;
    (void)TPageEditor_BlockTop(self, parts.fWrapper, clear, parent_pix, &parent_box, &top);
    int32_t left = 0, right = 0;
    // A float that covers the first 80 of 320 leaves a span from 80 to 320, so the band passed on
    // is 240.
    TPageEditor_LineSpanAt(self, parent_pix, top, &left, &right);
    return ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) -> tova_bool {
        TableSize size;
        ResolveTableSize(self, view, parent_pix, parent, parent_box, right - left, reference_height, &size);
        auto table = ReadItem<TEditorTableItem>(self, parts.fTable);
        FrameMargins(size.fFrame, &wrapper);
        FrameEdges(size.fFrame, table.fBorderWidth, table.fPadding);
        wrapper.fContentWidth = table.fGivenWidth = size.fWidth;
        table.fWidthAuto = size.fAutomatic ? 1 : 0;
        // Fitting comes after the resolved edges and width are in both records, since it works on
        // them, and before they are written back.
        if (FitsToScreen(self))
            TPageEditor_FitTableToWidth(self, &wrapper, &table, AvailableIn(self, parent_pix, parent));
        table.fGivenHeight = size.fHeight;
        TElementStyle_BorderSpacing(view, &table.fSpacingX, &table.fSpacingY);
        EditItem<TEditorTableItem>(self, parts.fTable, [&](TEditorTableItem* r) { *r = table; });
        EditItem<TEditorBlockItem>(self, parts.fWrapper, [&](TEditorBlockItem* r) { *r = wrapper; });
        return tova_true;
    });
}

// Fixes the size of a table that stands in a float base of its own, where an outer block holds the
// wrapper and the wrapper holds the TABLE. Margins and edges go to the two inner items, and the
// outer block just takes over the final size.
tova_bool TPageEditor_FormatOuterTableStyle(TPageEditor* self, tova_pix in_element)
{
    const tova_pix box = BoxOfElement(self, in_element);
    // The element's box lies somewhere below the float base, so the chain is entered from the top:
    // float base, outer block, wrapper, TABLE.
    const tova_pix fb = TPageEditor_FindAncestorByType(self, box, TOVA_EDITOR_TYPEID_FLOATBASE);
    const tova_pix outer_pix = fb == tova_pix_nil ? tova_pix_nil : TTree_FirstChild(&self->fTree, fb);
    const tova_pix wrapper_pix = outer_pix == tova_pix_nil ? tova_pix_nil : TTree_FirstChild(&self->fTree, outer_pix);
    Check(IsType(self, wrapper_pix, TOVA_EDITOR_TYPEID_BLOCK), "table_block_pix");
    if (!IsType(self, wrapper_pix, TOVA_EDITOR_TYPEID_BLOCK))
        return tova_true;
    const TableParts parts = PartsOf(self, wrapper_pix);
    const tova_pix parent_pix = ParentBlockOf(self, in_element);
    if (parts.fTable == tova_pix_nil || parent_pix == tova_pix_nil)
        return tova_true;
    const auto parent = ReadItem<TEditorBlockItem>(self, parent_pix);
    const auto parent_box = CopyEx<TEditorBlockBoxStyle>(self, parent.fBoxStyle, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    const int32_t reference_height = TableReferenceHeight(self, wrapper_pix);
    return ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) -> tova_bool {
        TableSize size;
        // The parent's content width serves as the band; no line span is looked up as it is for a
        // table in the flow.
        ResolveTableSize(self, view, parent_pix, parent, parent_box, parent.fContentWidth, reference_height, &size);
        auto outer = ReadItem<TEditorBlockItem>(self, outer_pix);
        auto outer_box = CopyEx<TEditorBlockBoxStyle>(self, outer.fBoxStyle, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        auto wrapper = ReadItem<TEditorBlockItem>(self, wrapper_pix);
        auto table = ReadItem<TEditorTableItem>(self, parts.fTable);
        // The outer block gives up its margins, borders and paddings, because the wrapper and the
        // TABLE carry them; kept in both places they would count twice.
        outer.fMarginTop = outer.fMarginRight = outer.fMarginBottom = outer.fMarginLeft = 0;
        for (int32_t side = 0; side < 4; ++side)
            outer_box.fBorderWidth[side] = outer_box.fPadding[side] = 0;
        FrameMargins(size.fFrame, &wrapper);
        FrameEdges(size.fFrame, table.fBorderWidth, table.fPadding);
        wrapper.fContentWidth = table.fGivenWidth = size.fWidth;
        table.fWidthAuto = size.fAutomatic ? 1 : 0;
        if (FitsToScreen(self))
            TPageEditor_FitTableToWidth(self, &wrapper, &table, AvailableIn(self, parent_pix, parent));
        // Copied after the fitting, which may have narrowed the wrapper; taken earlier, the outer
        // block would stay too wide.
        outer.fContentWidth = wrapper.fContentWidth;
        outer_box.fHeight = table.fGivenHeight = size.fHeight;
        if (!Store(self, &outer.fBoxStyle, outer_box))
            return tova_false;
        EditItem<TEditorBlockItem>(self, outer_pix, [&](TEditorBlockItem* r) { *r = outer; });
        EditItem<TEditorBlockItem>(self, wrapper_pix, [&](TEditorBlockItem* r) { *r = wrapper; });
        EditItem<TEditorTableItem>(self, parts.fTable, [&](TEditorTableItem* r) { *r = table; });
        return tova_true;
    });
}

// Fixes the size and place of a table positioned against a containing block. The box is resolved
// on the outer block first, then its edges move inward to the wrapper and the TABLE. It may put
// itself off once, leaving a mark on the float base.
tova_bool TPageEditor_FormatPositionedTableStyle(TPageEditor* self, tova_pix in_element)
{
    const tova_pix box = BoxOfElement(self, in_element);
    const tova_pix fb = TPageEditor_FindAncestorByType(self, box, TOVA_EDITOR_TYPEID_FLOATBASE);
    const tova_pix outer_pix = fb == tova_pix_nil ? tova_pix_nil : TTree_FirstChild(&self->fTree, fb);
    const tova_pix wrapper_pix = outer_pix == tova_pix_nil ? tova_pix_nil : TTree_FirstChild(&self->fTree, outer_pix);
    if (!IsType(self, wrapper_pix, TOVA_EDITOR_TYPEID_BLOCK))
        return tova_true;
    const TableParts parts = PartsOf(self, wrapper_pix);
    int32_t unused_width = -1, unused_height = -1;
    tova_pix cb = tova_pix_nil;
    // The containing block is what counts here; the two sizes are worked out below and the
    // returned ones are dropped.
    TPageEditor_ContainingBlockSize(self, fb, &unused_width, &unused_height, &cb);
    Check(cb != tova_pix_nil, "containing_pix");
    if (cb == tova_pix_nil || parts.fTable == tova_pix_nil)
        return tova_true;
    const auto container = ReadItem<TEditorBlockItem>(self, cb);
    const auto cbox = CopyEx<TEditorBlockBoxStyle>(self, container.fBoxStyle, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    int32_t height = 0;
    if (container.fBlockType == kBlockTypeRoot) {
        // For the root block the height is derived from the layout: 400 less margins of 8 and 8
        // and borders of 1 and 1 gives 382. Its paddings stay inside, so this measures the same
        // padding box as the other branch.
        height = Floor0(LayoutHeight(self) - container.fMarginTop - container.fMarginBottom -
                        cbox.fBorderWidth[kTop] - cbox.fBorderWidth[kBottom]);
    } else {
        // Percentages and offsets of a positioned box refer to the padding box, so the paddings
        // are added to the content height here and to the content width below.
        height = cbox.fHeight + cbox.fPadding[kTop] + cbox.fPadding[kBottom];
        Check(height >= 0, "cbox_height >= 0");
    }
    const int32_t width = container.fContentWidth + cbox.fPadding[kLeft] + cbox.fPadding[kRight];
    return ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) -> tova_bool {
        // This frame is kept unresolved on purpose of one question: whether the style left the
        // width automatic. The resolved frame below holds a plain width and can no longer tell.
        TEditorBoxFrame given;
        TPageEditor_FillBoxFrame(self, view, &given);
        const bool width_auto = IsAuto(given.fWidth);
        TEditorBoxFrame f;
        tova_bool h_auto = 0, v_auto = 0, depends = 0;
        TPageEditor_ResolvePositionedBox(self, view, &container, &cbox, width, height, &f, &h_auto, &v_auto,
                                         &depends);
        // The offsets count from the containing block's padding box, so its margin and border are
        // added: an offset of 10 with a margin of 8 and a border of 2 gives 20.
        const int32_t left = Value(f.fLeft) + container.fMarginLeft + cbox.fBorderWidth[kLeft];
        const int32_t top = Value(f.fTop) + container.fMarginTop + cbox.fBorderWidth[kTop];
        const uint32_t flag = ReadItem<TEditorFloatBaseItem>(self, fb).fFlag;
        // When the result depends on something still open, an absolute box is marked and left
        // unchanged for a later run. The mark also ends the waiting: once it is set, the next call
        // goes on and fixes the size with what is known.
        if (depends && (flag & 0xF) == TOVA_EDITOR_FLOATBASE_ABSOLUTE &&
            !(flag & TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT)) {
            EditItem<TEditorFloatBaseItem>(self, fb,
                                           [](TEditorFloatBaseItem* r) { r->fFlag |= TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT; });
            return tova_true;
        }
        auto outer = ReadItem<TEditorBlockItem>(self, outer_pix);
        auto outer_box = CopyEx<TEditorBlockBoxStyle>(self, outer.fBoxStyle, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        FrameMargins(f, &outer);
        FrameEdges(f, outer_box.fBorderWidth, outer_box.fPadding);
        int32_t outer_width = Value(f.fWidth);
        // An automatic width fills the containing block: 300 less margins of 10 and 10 gives 280.
        // A container that is itself automatic has no fixed width, so its limit is used instead.
        if (width_auto) {
            const int32_t reference =
                (container.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH) ? TPageEditor_BlockWidthLimit(self, cb) : width;
            outer_width = Floor0(reference - Value(f.fMargin[kLeft]) - Value(f.fMargin[kRight]));
        }
        const int32_t outer_height = Value(f.fHeight);
        // The edges move inward: margins to the wrapper, borders to the TABLE.
        auto wrapper = ReadItem<TEditorBlockItem>(self, wrapper_pix);
        auto table = ReadItem<TEditorTableItem>(self, parts.fTable);
        wrapper.fMarginTop = outer.fMarginTop;
        wrapper.fMarginRight = outer.fMarginRight;
        wrapper.fMarginBottom = outer.fMarginBottom;
        wrapper.fMarginLeft = outer.fMarginLeft;
        for (int32_t side = 0; side < 4; ++side) {
            // The border is copied before the outer block's own is cleared in the next line; in
            // the other order the TABLE would get 0.
            table.fBorderWidth[side] = outer_box.fBorderWidth[side];
            outer_box.fBorderWidth[side] = outer_box.fPadding[side] = 0;
        }
        outer.fMarginTop = outer.fMarginRight = outer.fMarginBottom = outer.fMarginLeft = 0;
        table.fGivenWidth = outer_width;
        table.fWidthAuto = width_auto ? 1 : 0;
        table.fGivenHeight = outer_height;
        // With its edges gone, the outer block is left without a size of its own, and the given
        // width and height stand on the TABLE.
        outer.fContentWidth = -1;
        outer_box.fHeight = -1;
        if (!Store(self, &outer.fBoxStyle, outer_box))
            return tova_false;
        EditItem<TEditorBlockItem>(self, outer_pix, [&](TEditorBlockItem* r) { *r = outer; });
        EditItem<TEditorBlockItem>(self, wrapper_pix, [&](TEditorBlockItem* r) { *r = wrapper; });
        EditItem<TEditorTableItem>(self, parts.fTable, [&](TEditorTableItem* r) { *r = table; });
        EditItem<TEditorFloatBaseItem>(self, fb, [&](TEditorFloatBaseItem* r) {
            // A given offset fixes the coordinate and drops the item it was relative to. On an
            // automatic axis both stay as they were, so the box remains where the flow would put
            // it.
            if (!h_auto) {
                r->fX = left;
                r->fCoordRelativeToX = tova_pix_nil;
            }
            if (!v_auto) {
                r->fY = top;
                r->fCoordRelativeToY = tova_pix_nil;
            }
        });
        return tova_true;
    });
}

// ---- Cells -------------------------------------------------------------------------------
tova_bool TPageEditor_ApplyCellStyle(TPageEditor* self, tova_pix in_element)
{
    // The element is bound to the block inside the cell, so the cell is found two levels up.
    // Background and visibility go to the cell, text settings and size limits to the block.
    const tova_pix block_pix = BoxOfElement(self, in_element);
    const tova_pix cell_pix = Grandparent(self, block_pix);
    Check(IsType(self, cell_pix, TOVA_EDITOR_TYPEID_TCELL), "TPageEditor_ItemTypeID(self, tcell_pix) == TOVA_EDITOR_TYPEID_TCELL");
    if (!IsType(self, cell_pix, TOVA_EDITOR_TYPEID_TCELL))
        return tova_true;
    return ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) -> tova_bool {
        auto cell = ReadItem<TEditorCellItem>(self, cell_pix);
        auto cex = CopyEx<TEditorCellExStyle>(self, cell.fExStyle, TOVA_EDITOR_STYLEEX_CELLEX);
        TEditorStyleExBackground back = cex.fBack;
        // This reads the border colours too, so the loop below puts the old ones back from
        // cex.fBack, which must not be overwritten before that.
        ReadBackground(view, &back);
        // Border colours are the reset's: they depend on whether the cell is empty.
        for (int32_t side = 0; side < 4; ++side)
            back.fBorderColor[side] = cex.fBack.fBorderColor[side];
        uint32_t image = 0;
        if (TPageEditor_RequestBackgroundImage(self, view, cell_pix, cell_pix, &image) == kNoMemory)
            return tova_false;
        back.fBackgroundImage = image;
        cex.fBack = back;
        cex.fVisibility = TPageEditor_VisibilityHook(self, view);
        auto block = ReadItem<TEditorBlockItem>(self, block_pix);
        auto box = CopyEx<TEditorBlockBoxStyle>(self, block.fBoxStyle, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        box.fTextAlign = TElementStyle_TextAlign(view);
        box.fMaxWidth = TElementStyle_MaxWidth(view, nullptr);
        box.fMinWidth = TElementStyle_MinWidth(view, nullptr);
        box.fMaxHeight = TElementStyle_MaxHeight(view, nullptr);
        box.fMinHeight = TElementStyle_MinHeight(view, nullptr);
        box.fWhiteSpace = TElementStyle_WhiteSpace(view);
        if (!Store(self, &block.fBoxStyle, box))
            return tova_false;
        auto ex = CopyEx<TEditorBlockExStyle>(self, block.fExStyle, TOVA_EDITOR_STYLEEX_BLOCKEX);
        // The cell and its block get one visibility, so the cell's background and its content show
        // or hide together.
        ex.fVisibility = cex.fVisibility;
        if (!Store(self, &block.fExStyle, ex))
            return tova_false;
        EditItem<TEditorBlockItem>(self, block_pix, [&](TEditorBlockItem* r) { *r = block; });
        if (!Store(self, &cell.fExStyle, cex))
            return tova_false;
        EditItem<TEditorCellItem>(self, cell_pix, [&](TEditorCellItem* r) { *r = cell; });
        return tova_true;
    });
}

// Puts the cell back to its given state before measuring. Borders and paddings are read again from
// the style, since the format step may have shrunk them, and the size flags are rebuilt from
// nothing.
tova_bool TPageEditor_ResetCellStyle(TPageEditor* self, tova_pix in_element)
{
    const tova_pix block_pix = BoxOfElement(self, in_element);
    const tova_pix cell_pix = Grandparent(self, block_pix);
    if (!IsType(self, cell_pix, TOVA_EDITOR_TYPEID_TCELL))
        return tova_true;
    return ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) -> tova_bool {
        auto block = ReadItem<TEditorBlockItem>(self, block_pix);
        block.fContentWidth = -1;
        block.fMarginTop = block.fMarginRight = block.fMarginBottom = block.fMarginLeft = 0;
        EditItem<TEditorBlockItem>(self, block_pix, [&](TEditorBlockItem* r) { *r = block; });
        auto cell = ReadItem<TEditorCellItem>(self, cell_pix);
        // The no-wrap flag survives because nothing in this step would set it again; the size
        // flags must go, or a width that changed from pixels to a percentage would carry both.
        cell.fStyleFlag &= TOVA_EDITOR_CELL_NOWRAP;
        // Records the unit as a flag beside the bare number: a height of 40 percent is stored as
        // 40 with the percent flag, and the row heights then treat it as a share and not as 40
        // pixels. A value of -1 sets no flag.
        const auto given = [&](int32_t value, int32_t unit, int32_t px_flag, int32_t percent_flag) {
            if (value != -1 && unit == TOVA_STYLE_UNIT_PX)
                cell.fStyleFlag |= px_flag;
            else if (value != -1 && unit == TOVA_STYLE_UNIT_PERCENT)
                cell.fStyleFlag |= percent_flag;
            return value;
        };
        int32_t unit = TOVA_STYLE_UNIT_PX;
        const int32_t width = TElementStyle_Width(view, &unit);
        cell.fGivenWidth = given(width, unit, TOVA_EDITOR_CELL_WIDTH_PX, TOVA_EDITOR_CELL_WIDTH_PERCENT);
        // The unit is set back before the second read, so that the width's unit cannot carry over
        // to the height.
        unit = TOVA_STYLE_UNIT_PX;
        const int32_t height = TElementStyle_Height(view, &unit);
        cell.fGivenHeight = given(height, unit, TOVA_EDITOR_CELL_HEIGHT_PX, TOVA_EDITOR_CELL_HEIGHT_PERCENT);
        auto cbox = CopyEx<TEditorCellBoxStyle>(self, cell.fBoxStyle, TOVA_EDITOR_STYLEEX_CELLBOX);
        TElementStyle_BorderWidths(view, cbox.fBorderWidth);
        TPageEditor_ReadFourLengths(view, cbox.fPadding, TOVA_STYLE_NAME_PADDING_TOP);
        if (!Store(self, &cell.fBoxStyle, cbox))
            return tova_false;
        auto cex = CopyEx<TEditorCellExStyle>(self, cell.fExStyle, TOVA_EDITOR_STYLEEX_CELLEX);
        TElementStyle_BorderColors(view, cex.fBack.fBorderColor);
        // An empty cell whose style hides empty cells loses its border colours but keeps its
        // border widths, so the grid does not move. This has to follow the colour read above,
        // which would bring them back.
        if ((block.fBlockFlag & kBlockEmptyCell) && TElementStyle_EmptyCells(view) == TOVA_STYLE_ENUM_HIDE)
            for (uint32_t& colour : cex.fBack.fBorderColor)
                colour = TOVA_STYLE_NO_COLOR;
        if (!Store(self, &cell.fExStyle, cex))
            return tova_false;
        EditItem<TEditorCellItem>(self, cell_pix, [&](TEditorCellItem* r) { *r = cell; });
        return tova_true;
    });
}

// Derives the block's width from the width the table layout gave the cell, so it has to run after
// the columns are fixed. It changes the cell's edges just when they alone are wider than the cell.
tova_bool TPageEditor_FormatCellStyle(TPageEditor* self, tova_pix in_element)
{
    const tova_pix block_pix = BoxOfElement(self, in_element);
    const tova_pix cell_pix = Grandparent(self, block_pix);
    if (!IsType(self, cell_pix, TOVA_EDITOR_TYPEID_TCELL))
        return tova_true;
    auto cell = ReadItem<TEditorCellItem>(self, cell_pix);
    auto block = ReadItem<TEditorBlockItem>(self, block_pix);
    block.fContentWidth = cell.fWidth;
    if (cell.fBoxStyle != tova_pix_nil) {
        auto cbox = CopyEx<TEditorCellBoxStyle>(self, cell.fBoxStyle, TOVA_EDITOR_STYLEEX_CELLBOX);
        // A cell 100 wide with borders of 1 and 1 and paddings of 4 and 4 leaves 90 for its
        // content.
        block.fContentWidth -= cbox.fBorderWidth[kLeft] + cbox.fBorderWidth[kRight] + cbox.fPadding[kLeft] +
                               cbox.fPadding[kRight];
        // A cell 6 wide with edges of 10 comes out at -4. With screen fitting on, the edges are
        // then shrunk for a content of 0, with no real limit on their sum.
        if (FitsToScreen(self) && block.fContentWidth < 0) {
            int32_t margins[4] = {0, 0, 0, 0};
            block.fContentWidth =
                TPageEditor_ShrinkEdges(self, cell.fWidth, 0, 0x7FFFFFFF, cbox.fBorderWidth, cbox.fPadding, margins);
            // If the edges still do not fit, the content gets nothing and the cell is widened to
            // hold its two borders.
            if (block.fContentWidth < 0) {
                block.fContentWidth = 0;
                cell.fWidth = cbox.fBorderWidth[kLeft] + cbox.fBorderWidth[kRight];
            }
            // The content starts after the left border and padding, and both may just have shrunk,
            // so the float base's X is set again.
            const int32_t x = cbox.fBorderWidth[kLeft] + cbox.fPadding[kLeft];
            EditItem<TEditorFloatBaseItem>(self, TTree_Parent(&self->fTree, block_pix),
                                           [&](TEditorFloatBaseItem* r) { r->fX = x; });
            if (!Store(self, &cell.fBoxStyle, cbox))
            return tova_false;
            EditItem<TEditorCellItem>(self, cell_pix, [&](TEditorCellItem* r) { *r = cell; });
        }
    }
    Check(block.fContentWidth >= 0, "block->fStyle.fWidth >= 0");
    // Writes this one field and not the whole local copy, so the rest of the block stays as it is
    // in the tree.
    EditItem<TEditorBlockItem>(self, block_pix, [&](TEditorBlockItem* r) { r->fContentWidth = block.fContentWidth; });
    return tova_true;
}

// ---- Captions ----------------------------------------------------------------------------
tova_bool TPageEditor_ApplyCaptionStyle(TPageEditor* self, tova_pix in_element)
{
    // A caption keeps most of its box on its own item: side, borders, paddings, margins and
    // background. The block inside it gets just alignment and visibility, and its width is left
    // open for the format step.
    const tova_pix block_pix = BoxOfElement(self, in_element);
    const tova_pix caption_pix = Grandparent(self, block_pix);
    Check(IsType(self, caption_pix, TOVA_EDITOR_TYPEID_TCAPTION),
          "TPageEditor_ItemTypeID(self, tcap_pix) == TOVA_EDITOR_TYPEID_TCAPTION");
    if (!IsType(self, caption_pix, TOVA_EDITOR_TYPEID_TCAPTION))
        return tova_true;
    return ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) -> tova_bool {
        auto block = ReadItem<TEditorBlockItem>(self, block_pix);
        block.fContentWidth = -1;
        auto box = CopyEx<TEditorBlockBoxStyle>(self, block.fBoxStyle, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        box.fTextAlign = TElementStyle_TextAlign(view);
        if (!Store(self, &block.fBoxStyle, box))
            return tova_false;
        auto ex = CopyEx<TEditorBlockExStyle>(self, block.fExStyle, TOVA_EDITOR_STYLEEX_BLOCKEX);
        ex.fVisibility = TPageEditor_VisibilityHook(self, view);
        if (!Store(self, &block.fExStyle, ex))
            return tova_false;
        EditItem<TEditorBlockItem>(self, block_pix, [&](TEditorBlockItem* r) { *r = block; });
        auto caption = ReadItem<TEditorCaptionItem>(self, caption_pix);
        // The placement later reads this value: bottom puts the caption below the grid, and the
        // other values put it above, where it pushes the table down.
        caption.fCaptionSide = TElementStyle_CaptionSide(view);
        TElementStyle_BorderWidths(view, caption.fBorderWidth);
        TPageEditor_ReadFourLengths(view, caption.fPadding, TOVA_STYLE_NAME_PADDING_TOP);
        TPageEditor_ReadFourLengths(view, caption.fMargin, TOVA_STYLE_NAME_MARGIN_TOP);
        ReadBackground(view, &caption.fBack);
        // Reuses the value already stored for the block, so caption and block agree.
        caption.fVisibility = ex.fVisibility;
        uint32_t image = 0;
        if (TPageEditor_RequestBackgroundImage(self, view, caption_pix, caption_pix, &image) == kNoMemory)
            return tova_false;
        caption.fBack.fBackgroundImage = image;
        EditItem<TEditorCaptionItem>(self, caption_pix, [&](TEditorCaptionItem* r) { *r = caption; });
        return tova_true;
    });
}

// Brings back the given width and height before measuring and opens the block's width again.
// Borders, paddings and margins need no reset, since the caption's format step reads them without
// changing them.
tova_bool TPageEditor_ResetCaptionStyle(TPageEditor* self, tova_pix in_element)
{
    const tova_pix block_pix = BoxOfElement(self, in_element);
    const tova_pix caption_pix = Grandparent(self, block_pix);
    if (!IsType(self, caption_pix, TOVA_EDITOR_TYPEID_TCAPTION))
        return tova_true;
    return ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) -> tova_bool {
        // Keeps -1 for not given and turns a percentage into 0, so it does not pass for pixels: 50
        // percent gives 0, 120 pixels gives 120.
        const auto given = [](int32_t value, int32_t unit) {
            return value == -1 ? -1 : (unit == TOVA_STYLE_UNIT_PERCENT ? 0 : value);
        };
        int32_t unit = TOVA_STYLE_UNIT_PX;
        const int32_t given_width = TElementStyle_Width(view, &unit);
        const int32_t width = given(given_width, unit);
        unit = TOVA_STYLE_UNIT_PX;
        const int32_t given_height = TElementStyle_Height(view, &unit);
        const int32_t height = given(given_height, unit);
        EditItem<TEditorCaptionItem>(self, caption_pix, [&](TEditorCaptionItem* r) {
            r->fGivenWidth = width;
            r->fGivenHeight = height;
        });
        EditItem<TEditorBlockItem>(self, block_pix, [](TEditorBlockItem* r) { r->fContentWidth = -1; });
        return tova_true;
    });
}

// Runs once the layout has set the caption's width, and hands the block what the edges leave: 200
// less paddings of 5 and 5 and borders of 1 and 1 gives 188. The floor keeps a narrow caption from
// a negative width.
tova_bool TPageEditor_FormatCaptionStyle(TPageEditor* self, tova_pix in_element)
{
    const tova_pix block_pix = BoxOfElement(self, in_element);
    const tova_pix caption_pix = Grandparent(self, block_pix);
    if (!IsType(self, caption_pix, TOVA_EDITOR_TYPEID_TCAPTION))
        return tova_true;
    int32_t width = 0;
    EditItem<TEditorCaptionItem>(self, caption_pix, [&](TEditorCaptionItem* r) {
        width = Floor0(r->fWidth - r->fPadding[kLeft] - r->fPadding[kRight] - r->fBorderWidth[kLeft] -
                       r->fBorderWidth[kRight]);
        // What the caption's height is made of when its block is left.
        r->fEdge[0] = r->fBorderWidth[kTop];
        r->fEdge[1] = r->fPadding[kTop];
        r->fEdge[2] = r->fPadding[kBottom];
        r->fEdge[3] = r->fBorderWidth[kBottom];
        // The given height acts as a lower bound; the value can still be -1 or 0 here, as the
        // reset left it.
        r->fMinHeight = r->fGivenHeight;
    });
    EditItem<TEditorBlockItem>(self, block_pix, [&](TEditorBlockItem* r) { r->fContentWidth = width; });
    return tova_true;
}

// ---- Columns ----------------------------------------------------------------------------
namespace {

// Shared by columns and column groups, whose records both have a width and its unit. The type is
// checked before the edit, because the item is then treated as the given record type.
template <typename Record>
tova_bool ApplyColumnWidth(TPageEditor* self, tova_pix in_element, uint32_t type, const char* assertion)
{
    const tova_pix pix = BoxOfElement(self, in_element);
    Check(IsType(self, pix, type), assertion);
    if (!IsType(self, pix, type))
        return tova_true;
    return ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) -> tova_bool {
        int32_t unit = TOVA_STYLE_UNIT_PX;
        const int32_t width = TElementStyle_Width(view, &unit);
        EditItem<Record>(self, pix, [&](Record* r) {
            // The value is stored as given, percentage or pixels, and the unit beside it is needed
            // to read it; nothing is resolved here.
            r->fWidth = width;
            r->fWUnit = unit;
        });
        return tova_true;
    });
}

}  // namespace

tova_bool TPageEditor_ApplyColumnGroupStyle(TPageEditor* self, tova_pix in_element)
{
    return ApplyColumnWidth<TEditorColGroupItem>(self, in_element, TOVA_EDITOR_TYPEID_TCOLGROUP,
                                                 "TPageEditor_ItemTypeID(self, tcols_pix) == TOVA_EDITOR_TYPEID_TCOLGROUP");
}

tova_bool TPageEditor_ApplyColumnStyle(TPageEditor* self, tova_pix in_element)
{
    return ApplyColumnWidth<TEditorColItem>(self, in_element, TOVA_EDITOR_TYPEID_TCOL,
                                            "TPageEditor_ItemTypeID(self, tcol_pix) == TOVA_EDITOR_TYPEID_TCOL");
}

// ---- Marquees ----------------------------------------------------------------------------
namespace {

// The chain of a marquee: the outer block holds the MARQUEE item, and the inner block with the
// content stands two levels below that item. The steps below divide one style between the two
// blocks.
struct MarqueeParts {
    tova_pix fInner;
    tova_pix fMarquee;
    tova_pix fOuter;
};

// Fills the three fields even when it returns false, so they may be used just after a true result,
// which proves the types of the MARQUEE and the outer block.
bool MarqueePartsOf(TPageEditor* self, tova_pix element, MarqueeParts* out)
{
    out->fInner = BoxOfElement(self, element);
    out->fMarquee = Grandparent(self, out->fInner);
    out->fOuter = out->fMarquee == tova_pix_nil ? tova_pix_nil : TTree_Parent(&self->fTree, out->fMarquee);
    return IsType(self, out->fMarquee, TOVA_EDITOR_TYPEID_MARQUEE) && IsType(self, out->fOuter, TOVA_EDITOR_TYPEID_BLOCK);
}

}  // namespace

// Gives the outer block the frame and background and the inner block the text settings, then
// copies the movement values to the MARQUEE item. Both blocks get the same alignment, clear and
// white space.
tova_bool TPageEditor_ApplyMarqueeStyle(TPageEditor* self, tova_pix in_element)
{
    MarqueeParts m;
    if (!MarqueePartsOf(self, in_element, &m))
        return tova_true;
    return ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) -> tova_bool {
        auto outer = ReadItem<TEditorBlockItem>(self, m.fOuter);
        auto inner = ReadItem<TEditorBlockItem>(self, m.fInner);
        outer.fBlockFlag |= kBlockBesideFloats;
        auto obox = CopyEx<TEditorBlockBoxStyle>(self, outer.fBoxStyle, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        obox.fTextAlign = TElementStyle_TextAlign(view);
        TElementStyle_BorderWidths(view, obox.fBorderWidth);
        obox.fClear = TElementStyle_Clear(view);
        obox.fWhiteSpace = TElementStyle_WhiteSpace(view);
        auto ibox = CopyEx<TEditorBlockBoxStyle>(self, inner.fBoxStyle, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        ibox.fTextAlign = obox.fTextAlign;
        // The border is drawn by the outer block, so the inner one gets none; otherwise it would
        // show twice and move with the content.
        for (int32_t& width : ibox.fBorderWidth)
            width = 0;
        ibox.fClear = obox.fClear;
        ibox.fWhiteSpace = obox.fWhiteSpace;
        auto oex = CopyEx<TEditorBlockExStyle>(self, outer.fExStyle, TOVA_EDITOR_STYLEEX_BLOCKEX);
        oex.fBack.fBackgroundColor = TElementStyle_BackgroundColor(view);
        if (!TPageEditor_FillBlockExOffsets(self, m.fOuter, m.fOuter, view, &oex))
            return tova_false;
        auto iex = CopyEx<TEditorBlockExStyle>(self, inner.fExStyle, TOVA_EDITOR_STYLEEX_BLOCKEX);
        // The background colour stays on the outer block, which keeps still while the content
        // moves.
        iex.fBack.fBackgroundColor = TOVA_STYLE_NO_COLOR;
        if (!Store(self, &outer.fBoxStyle, obox))
            return tova_false;
        if (!Store(self, &outer.fExStyle, oex))
            return tova_false;
        if (!Store(self, &inner.fBoxStyle, ibox))
            return tova_false;
        if (!Store(self, &inner.fExStyle, iex))
            return tova_false;
        // Both blocks are written after the four stores succeeded, since each store may change a
        // reference in these local copies.
        EditItem<TEditorBlockItem>(self, m.fOuter, [&](TEditorBlockItem* r) { *r = outer; });
        EditItem<TEditorBlockItem>(self, m.fInner, [&](TEditorBlockItem* r) { *r = inner; });
        const int32_t style = TElementStyle_MarqueeStyle(view);
        const int32_t direction = TElementStyle_MarqueeDirection(view);
        const int32_t loop = TElementStyle_MarqueeLoop(view);
        const int32_t speed = TElementStyle_MarqueeSpeed(view);
        const int32_t display = TElementStyle_Display(view);
        EditItem<TEditorMarqueeItem>(self, m.fMarquee, [&](TEditorMarqueeItem* r) {
            r->fMarqueeStyle = style;
            r->fDirection = direction;
            r->fLoop = loop;
            r->fSpeed = speed;
            r->fDisplay = display;
        });
        return tova_true;
    });
}

// Opens the sizes again before measuring. Width, margins and size limits belong to the outer
// block, which is the visible window, and the paddings to the inner block, which holds the
// content.
tova_bool TPageEditor_ResetMarqueeStyle(TPageEditor* self, tova_pix in_element)
{
    MarqueeParts m;
    if (!MarqueePartsOf(self, in_element, &m))
        return tova_true;
    return ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) -> tova_bool {
        auto outer = ReadItem<TEditorBlockItem>(self, m.fOuter);
        auto inner = ReadItem<TEditorBlockItem>(self, m.fInner);
        // A width that is not given in pixels may come back negative and counts as 0 here.
        outer.fContentWidth = Floor0(TPageEditor_StyleWidthPx(view));
        ReadMargins(&outer, view);
        inner.fContentWidth = -1;
        inner.fMarginTop = inner.fMarginRight = inner.fMarginBottom = inner.fMarginLeft = 0;
        auto obox = CopyEx<TEditorBlockBoxStyle>(self, outer.fBoxStyle, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        for (int32_t& padding : obox.fPadding)
            padding = 0;
        obox.fHeight = -1;
        obox.fTextIndent = 0;
        obox.fMaxWidth = TElementStyle_MaxWidth(view, nullptr);
        obox.fMinWidth = TElementStyle_MinWidth(view, nullptr);
        obox.fMaxHeight = TElementStyle_MaxHeight(view, nullptr);
        obox.fMinHeight = TElementStyle_MinHeight(view, nullptr);
        auto ibox = CopyEx<TEditorBlockBoxStyle>(self, inner.fBoxStyle, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        TPageEditor_ReadFourLengths(view, ibox.fPadding, TOVA_STYLE_NAME_PADDING_TOP);
        ibox.fHeight = -1;
        ibox.fTextIndent = 0;
        // The inner block gets no real limits, so its content can be measured wider than the
        // window it runs through.
        ibox.fMaxWidth = 0x7FFFFFFF;
        ibox.fMinWidth = 0;
        ibox.fMaxHeight = 0x7FFFFFFF;
        ibox.fMinHeight = 0;
        if (!Store(self, &outer.fBoxStyle, obox))
            return tova_false;
        if (!Store(self, &inner.fBoxStyle, ibox))
            return tova_false;
        EditItem<TEditorBlockItem>(self, m.fOuter, [&](TEditorBlockItem* r) { *r = outer; });
        EditItem<TEditorBlockItem>(self, m.fInner, [&](TEditorBlockItem* r) { *r = inner; });
        return tova_true;
    });
}

// Resolves the outer block like a normal block in the flow against its parent, then moves the
// paddings to the inner block. A nil element, a broken chain or a missing parent block leaves
// things as they are.
tova_bool TPageEditor_FormatMarqueeStyle(TPageEditor* self, tova_pix in_element)
{
    MarqueeParts m;
    if (in_element == tova_pix_nil || !MarqueePartsOf(self, in_element, &m))
        return tova_true;
    const tova_pix parent_element = TPageEditor_ParentBlockElement(self, in_element);
    tova_pix parent_pix = parent_element == tova_pix_nil ? tova_pix_nil : BoxOfElement(self, parent_element);
    // When the parent is a marquee too, its element is bound to the inner block, which is
    // automatic in width. The parent's outer block has the real width, so that one is used.
    if (parent_element != tova_pix_nil &&
        ReadItem<TEditorElementItem>(self, parent_element).fBindType == kBindMarquee) {
        MarqueeParts pm;
        parent_pix = MarqueePartsOf(self, parent_element, &pm) ? pm.fOuter : tova_pix_nil;
    }
    Check(IsType(self, parent_pix, TOVA_EDITOR_TYPEID_BLOCK),
          "TPageEditor_ItemTypeID(self, parent_block_pix) == TOVA_EDITOR_TYPEID_BLOCK");
    if (!IsType(self, parent_pix, TOVA_EDITOR_TYPEID_BLOCK))
        return tova_true;
    return ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) -> tova_bool {
        auto outer = ReadItem<TEditorBlockItem>(self, m.fOuter);
        auto inner = ReadItem<TEditorBlockItem>(self, m.fInner);
        const auto parent = ReadItem<TEditorBlockItem>(self, parent_pix);
        const auto parent_box = CopyEx<TEditorBlockBoxStyle>(self, parent.fBoxStyle, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        auto obox = CopyEx<TEditorBlockBoxStyle>(self, outer.fBoxStyle, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        // An outer block without a style record has no stored values for these fields, so they are
        // filled from the style before the box is resolved.
        if (outer.fBoxStyle == tova_pix_nil) {
            obox.fClear = TOVA_STYLE_ENUM_NONE;
            obox.fTextIndent = 0;
            obox.fMaxWidth = TElementStyle_MaxWidth(view, nullptr);
            obox.fMinWidth = TElementStyle_MinWidth(view, nullptr);
            obox.fMaxHeight = TElementStyle_MaxHeight(view, nullptr);
            obox.fMinHeight = TElementStyle_MinHeight(view, nullptr);
            obox.fWhiteSpace = TElementStyle_WhiteSpace(view);
        }
        (void)TPageEditor_ResolveFlowBox(self, view, &outer, &obox, &parent, &parent_box, parent_pix);
        inner.fContentWidth = -1;
        // The inner block takes its width from its content and not from the window, which lets a
        // long line stay in one piece.
        inner.fBlockFlag |= TOVA_EDITOR_BLOCK_AUTOWIDTH;
        // The copy is made while obox still has its paddings, and they are cleared on the outer
        // block afterwards. So the paddings end up inside and the borders, cleared on the copy,
        // outside.
        TEditorBlockBoxStyle ibox = obox;
        for (int32_t& width : ibox.fBorderWidth)
            width = 0;
        // The inner block stays open in height; a given height holds for the outer block.
        ibox.fHeight = -1;
        for (int32_t& padding : obox.fPadding)
            padding = 0;
        if (!Store(self, &outer.fBoxStyle, obox))
            return tova_false;
        if (!Store(self, &inner.fBoxStyle, ibox))
            return tova_false;
        EditItem<TEditorBlockItem>(self, m.fOuter, [&](TEditorBlockItem* r) { *r = outer; });
        EditItem<TEditorBlockItem>(self, m.fInner, [&](TEditorBlockItem* r) { *r = inner; });
        return tova_true;
    });
}

// ---- The measuring step ------------------------------------------------------------------
tova_bool TPageEditor_MeasureBlockKind(TPageEditor* self, tova_pix in_block, uint32_t in_box_type)
{
    // A block without an element has no style to go back to, and that counts as success. The box
    // type then picks the reset, which has to run before the content is measured.
    const tova_pix element = ReadItem<TEditorBlockItem>(self, in_block).fElement;
    if (element == tova_pix_nil)
        return tova_true;
    switch (in_box_type) {
    // This kind needs two resets, the outer block's and the table's; the second is skipped when
    // the first fails, and the failure is passed on.
    case 0x11: return TPageEditor_ResetOuterBlock(self, element) && TPageEditor_ResetTableStyle(self, element);
    case 0x60: return TPageEditor_ResetTableStyle(self, element);
    case 0x70: return TPageEditor_ResetCellStyle(self, element);
    case 0x80: return TPageEditor_ResetCaptionStyle(self, element);
    case 0xA0: return TPageEditor_ResetMarqueeStyle(self, element);
    case 0xC0: return TPageEditor_ResetInlineBlockStyle(self, element);
    // An unknown kind is reported but does not stop the measuring.
    default: Check(false, "tova_false"); return tova_true;
    }
}

}  // namespace tova2
