// Table cell borders: the defaults of the table's frame and rules, the
// background a cell takes from its column, and for collapsed borders which
// of two meeting borders wins and how the winner is shared between them.
#include "tova/libwww/layout/tova_editor_table_grid.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_table_private.h"

namespace tova2 {

namespace {

// These four values index the side arrays of widths, styles and edge flags in this order.
// TPageEditor_StyleTableCell also adds a side number to the border-top property names, so the
// order must agree with the order of those names.
constexpr int32_t kTop = TOVA_STYLE_TOP;
constexpr int32_t kRight = TOVA_STYLE_RIGHT;
constexpr int32_t kBottom = TOVA_STYLE_BOTTOM;
constexpr int32_t kLeft = TOVA_STYLE_LEFT;
constexpr uint8_t kTableSides = TOVA_EDITOR_EDGE_TOP | TOVA_EDITOR_EDGE_RIGHT | TOVA_EDITOR_EDGE_BOTTOM |
                                TOVA_EDITOR_EDGE_LEFT;
// Cells own edges under their index in the grid, which is 0 or more, so the two negative owners
// cannot collide with a cell.
constexpr int32_t kOwnerNone = -2;
constexpr int32_t kOwnerTable = -1;

using namespace table;

TTree* Tree(TPageEditor* self) { return &self->fTree; }

// The element whose box is a table's TCOL or TCOLGROUP item.
tova_pix ColumnElement(TPageEditor* self, tova_pix table_element, tova_pix column_item)
{
    // Two levels are searched: the element children of the TABLE, and the children of those whose
    // box is a column group. Rows and cells are not walked, because the search goes deeper under a
    // TCOLGROUP box alone.
    for (tova_pix e = TTree_FirstChild(Tree(self), table_element); e; e = TTree_Next(Tree(self), e)) {
        if (!IsType(self, e, TOVA_EDITOR_TYPEID_ELEMENT))
            continue;
        const tova_pix box = ReadItem<TEditorElementItem>(self, e).fBox;
        if (box == column_item)
            return e;
        if (!IsType(self, box, TOVA_EDITOR_TYPEID_TCOLGROUP))
            continue;
        for (tova_pix c = TTree_FirstChild(Tree(self), e); c; c = TTree_Next(Tree(self), c))
            if (IsType(self, c, TOVA_EDITOR_TYPEID_ELEMENT) && ReadItem<TEditorElementItem>(self, c).fBox == column_item)
                return c;
    }
    return tova_pix_nil;
}

// The TABLE element of a table item: the element of its wrapper.
tova_pix TableElement(TPageEditor* self, tova_pix table_pix)
{
    const tova_pix wrapper = TTree_Parent(Tree(self), table_pix);
    return IsType(self, wrapper, TOVA_EDITOR_TYPEID_BLOCK) ? ReadItem<TEditorBlockItem>(self, wrapper).fElement
                                                           : tova_pix_nil;
}

}  // namespace

// The first source that has a colour wins: the cell's own style, then the element of its column or
// column group, then the default colour of the element styles. `in_view` must be the cell's
// computed style; TPageEditor_StyleTableCell calls this while it is reading that style.
uint32_t TPageEditor_CellBackground(const TElementStyleView* in_view, TPageEditor* self, tova_pix in_column_item)
{
    int32_t colour = 0;
    if (TElementStyle_TupleValue(in_view, TOVA_STYLE_NAME_BACKGROUND_COLOR, &colour))
        return uint32_t(colour);
    if (in_column_item != tova_pix_nil) {
        Check(IsType(self, in_column_item, TOVA_EDITOR_TYPEID_TCOL) ||
                  IsType(self, in_column_item, TOVA_EDITOR_TYPEID_TCOLGROUP),
              "item->uObject.fType->fID == TOVA_EDITOR_TYPEID_TCOLGROUP");
        // A column item without a table above it gives a nil element, and the search falls through
        // to the default instead of failing.
        const tova_pix table = TPageEditor_FindAncestorByType(self, in_column_item, TOVA_EDITOR_TYPEID_TABLE);
        const tova_pix element = table ? ColumnElement(self, TableElement(self, table), in_column_item) : tova_pix_nil;
        if (element != tova_pix_nil &&
            ReadComputedStyle(self, element, [&](const TElementStyleView* view) {
                return TElementStyle_TupleValue(view, TOVA_STYLE_NAME_BACKGROUND_COLOR, &colour);
            }))
            return uint32_t(colour);
    }
    return self->fElementStyles && self->fElementStyles->fDefaults ? self->fElementStyles->fDefaults->fBackgroundColor
                                                                    : TOVA_STYLE_NO_COLOR;
}

// Starts from the borders that the table's frame and rules ask for, lays the cell's computed style
// over them and stores the result in the cell's two shared records. fEdgeFlag must be set before,
// as TPageEditor_PrepareCells does through TPageEditor_SetCellEdges. False means that a record
// could not be stored; an element that is not the content of a table cell is left alone and gives
// true.
tova_bool TPageEditor_StyleTableCell(TPageEditor* self, tova_pix in_cell_element)
{
    // The element's box is the cell's content block, so the cell is two parents up: block, float
    // base, cell.
    const tova_pix block = ReadItem<TEditorElementItem>(self, in_cell_element).fBox;
    const tova_pix base = block ? TTree_Parent(Tree(self), block) : tova_pix_nil;
    const tova_pix cell_pix = base ? TTree_Parent(Tree(self), base) : tova_pix_nil;
    const tova_pix table_pix =
        cell_pix ? TPageEditor_FindAncestorByType(self, cell_pix, TOVA_EDITOR_TYPEID_TABLE) : tova_pix_nil;
    if (!IsType(self, cell_pix, TOVA_EDITOR_TYPEID_TCELL) || table_pix == tova_pix_nil)
        return tova_true;
    const auto table = ReadItem<TEditorTableItem>(self, table_pix);
    // Frame and rules use the same bits as a cell's edge flags, so one AND further down tells
    // whether a side gets a border. With g at 0x7E or 0x7F the choice does not count as explicit,
    // with 0x02 it does.
    const uint32_t g = uint32_t(table.fFrame | table.fRules) & 0x7F;
    // Rules and frame on every side are no choice of rules.
    const bool explicit_rules = g != 0 && (g & 0x7E) != 0x7E;
    auto cell = ReadItem<TEditorCellItem>(self, cell_pix);
    int32_t styles[4];
    int32_t widths[4];
    for (int32_t side = 0; side < 4; ++side) {
        styles[side] = TOVA_STYLE_ENUM_NONE;
        widths[side] = 0;
        // The no-rule mark is taken out first, since it is a result of this loop and not a kind of
        // edge.
        const uint8_t edge = cell.fEdgeFlag[side] & uint8_t(~TOVA_EDITOR_EDGE_NORULE);
        if (edge & g) {
            styles[side] = TOVA_STYLE_ENUM_INSET;
            widths[side] = 1;
        } else if (explicit_rules && !(edge & kTableSides)) {
            // This is for edges inside the grid, not for the table's outer sides. PlaceCellsAcross
            // reads the mark on the right side and widens the cell over the spacing there.
            cell.fEdgeFlag[side] |= TOVA_EDITOR_EDGE_NORULE;
        }
    }
    const tova_pix table_element = TableElement(self, table_pix);
    const tova_pix column_element =
        cell.fColumnItem && table_element ? ColumnElement(self, table_element, cell.fColumnItem) : tova_pix_nil;
    int32_t column_align = TOVA_STYLE_ENUM_ANON;
    if (column_element != tova_pix_nil)
        column_align = ReadComputedStyle(self, column_element,
                                         [](const TElementStyleView* view) { return TElementStyle_CellVerticalAlign(view); });
    uint32_t background = 0;
    int32_t align = TOVA_STYLE_ENUM_ANON;
    (void)ReadComputedStyle(self, in_cell_element, [&](const TElementStyleView* view) {
        int32_t own_widths[4];
        int32_t own_styles[4];
        TElementStyle_BorderWidths(view, own_widths);
        TElementStyle_BorderStyles(view, own_styles);
        for (int32_t side = 0; side < 4; ++side) {
            // A border-style on the cell replaces style and width together, while a border-width
            // alone keeps the style from the frame or rules. With a ruled side (inset, 1) and only
            // a width of 3 given, the side becomes inset 3; without a rule it stays at style none,
            // and the next test takes the width back to 0.
            if (TElementStyle_FindTuple(view, TOVA_STYLE_NAME_BORDER_TOP_STYLE + side)) {
                styles[side] = own_styles[side];
                widths[side] = own_widths[side];
            } else if (TElementStyle_FindTuple(view, TOVA_STYLE_NAME_BORDER_TOP_WIDTH + side)) {
                widths[side] = own_widths[side];
            }
            // The widths stored here are added to the cell's minimum and maximum later, so a side
            // that shows no border must not take up room.
            if (styles[side] == TOVA_STYLE_ENUM_NONE || styles[side] == TOVA_STYLE_ENUM_HIDDEN)
                widths[side] = 0;
        }
        align = TElementStyle_CellVerticalAlign(view);
        background = TPageEditor_CellBackground(view, self, cell.fColumnItem);
        return 0;
    });
    // The vertical alignment falls back in steps: the cell, its column element, the default of the
    // element styles, and middle when there are no defaults.
    if (align == TOVA_STYLE_ENUM_ANON)
        align = column_align;
    if (align == TOVA_STYLE_ENUM_ANON)
        align = self->fElementStyles && self->fElementStyles->fDefaults
                    ? int32_t(self->fElementStyles->fDefaults->fCellVerticalAlign)
                    : TOVA_STYLE_ENUM_MIDDLE;
    // Both records are edited as copies because the stored ones may be shared with other cells.
    // Starting from the present record keeps the fields that are not set here, such as the
    // padding.
    TEditorCellBoxStyle box;
    TPageEditor_CopyStyleEx(self, cell.fBoxStyle, &box, TOVA_EDITOR_STYLEEX_CELLBOX);
    TEditorCellExStyle ex;
    TPageEditor_CopyStyleEx(self, cell.fExStyle, &ex, TOVA_EDITOR_STYLEEX_CELLEX);
    for (int32_t side = 0; side < 4; ++side) {
        box.fBorderWidth[side] = widths[side];
        ex.fBack.fBorderStyle[side] = styles[side];
    }
    box.fVerticalAlign = align;
    ex.fBack.fBackgroundColor = background;
    if (!TPageEditor_StoreStyleExChecked(self, &cell.fBoxStyle, &box) ||
        !TPageEditor_StoreStyleExChecked(self, &cell.fExStyle, &ex))
        return tova_false;
    // The cell is written back once both records are stored; this also carries the no-rule marks
    // set above.
    EditItem<TEditorCellItem>(self, cell_pix, [&](TEditorCellItem* r) { *r = cell; });
    return tova_true;
}

// ---- Collapsed borders -------------------------------------------------------------------
void TPageEditor_ApplyBorderEdges(TEditorBorderEdge* inout_grid, int32_t in_owner, int32_t in_cols, int32_t in_rows,
                                  const TEditorBorderArea* in_area, const int32_t in_widths[4],
                                  const int32_t in_styles[4])
{
    // The grid keeps four edges per position, so a line between two cells is there twice: as the
    // right edge of one and the left edge of the other. Both entries are updated with the same
    // border, so that either neighbour can read the outcome from its own position.
    const auto apply = [&](int32_t row, int32_t col, int32_t side, int32_t s) {
        // The neighbour of an outermost cell lies outside the grid and has no entry to update.
        if (row < 0 || row >= in_rows || col < 0 || col >= in_cols)
            return;
        TEditorBorderEdge& edge = inout_grid[(row * in_cols + col) * 4 + side];
        // A tie leaves the edge with its present owner. As TPageEditor_CollapseBorders applies the
        // table first and then the cells in row order, the table keeps an edge against an equal
        // cell border, and the earlier cell keeps it against an equal later one.
        if (TPageEditor_CompareBorders(in_widths[s], in_styles[s], edge.fWidth, edge.fStyle) <= 0)
            return;
        edge.fWidth = in_widths[s];
        edge.fStyle = in_styles[s];
        edge.fOwner = in_owner;
    };
    const TEditorBorderArea& a = *in_area;
    // For a cell at row 1 that spans 2 rows, the top goes to row 1 and to the bottom of row 0, and
    // the bottom goes to row 2 and to the top of row 3.
    for (int32_t col = a.fCol; col < a.fCol + a.fColSpan; ++col) {
        apply(a.fRow, col, kTop, kTop);
        apply(a.fRow - 1, col, kBottom, kTop);
        apply(a.fRow + a.fRowSpan - 1, col, kBottom, kBottom);
        apply(a.fRow + a.fRowSpan, col, kTop, kBottom);
    }
    for (int32_t row = a.fRow; row < a.fRow + a.fRowSpan; ++row) {
        apply(row, a.fCol, kLeft, kLeft);
        apply(row, a.fCol - 1, kRight, kLeft);
        apply(row, a.fCol + a.fColSpan - 1, kRight, kRight);
        apply(row, a.fCol + a.fColSpan, kLeft, kRight);
    }
}

void TPageEditor_OwnedEdges(const TEditorBorderEdge* in_grid, int32_t in_owner, int32_t in_cols, int32_t,
                            const TEditorBorderArea* in_area, tova_bool out_owned[4], int32_t out_widths[4])
{
    const TEditorBorderArea& a = *in_area;
    for (int32_t side = 0; side < 4; ++side) {
        out_owned[side] = tova_false;
        out_widths[side] = 0;
    }
    // One owned position is enough for the whole side to count as owned, and the width is the
    // widest along the side, whoever owns it. There is no bounds test here, so the area must lie
    // within the grid.
    const auto see = [&](int32_t row, int32_t col, int32_t side) {
        const TEditorBorderEdge& edge = in_grid[(row * in_cols + col) * 4 + side];
        if (edge.fOwner == in_owner)
            out_owned[side] = tova_true;
        out_widths[side] = Max(out_widths[side], edge.fWidth);
    };
    for (int32_t col = a.fCol; col < a.fCol + a.fColSpan; ++col) {
        see(a.fRow, col, kTop);
        see(a.fRow + a.fRowSpan - 1, col, kBottom);
    }
    for (int32_t row = a.fRow; row < a.fRow + a.fRowSpan; ++row) {
        see(row, a.fCol, kLeft);
        see(row, a.fCol + a.fColSpan - 1, kRight);
    }
}

// The edge grid is filled by the table and all cells before anything is read from it, since a
// later cell can still take an edge. Only then are the table's and the cells' shares worked out.
// The table's new border widths go into the passed record alone, and the caller writes them to the
// tree.
tova_bool TPageEditor_CollapseBorders(TPageEditor* self, tova_pix, TEditorTableItem* inout_table_rec,
                                      TEditorTableView* inout_view)
{
    TEditorTableInfo& info = *inout_view->fInfo;
    const int32_t rows = info.fRows;
    const int32_t cols = info.fCols;
    if (rows <= 0 || cols <= 0)
        return tova_true;
    // The product is taken in 64 bits so that a large grid is refused instead of wrapping around
    // to a small allocation.
    const int64_t count = int64_t(rows) * cols * 4;
    if (count * int64_t(sizeof(TEditorBorderEdge)) > INT32_MAX)
        return tova_false;
    auto* grid = static_cast<TEditorBorderEdge*>(
        tova_std_memory_zeroalloc(int32_t(count * int32_t(sizeof(TEditorBorderEdge)))));
    if (!grid)
        return tova_false;
    // Zeroed entries would name owner 0, which is the first cell, so the owner has to be set
    // explicitly.
    for (int64_t i = 0; i < count; ++i)
        grid[i] = TEditorBorderEdge{0, TOVA_STYLE_ENUM_NONE, kOwnerNone};
    // Round r: the far sides (right, bottom) take the odd pixel.
    static const int32_t kOwnRound[4] = {0, 1, 1, 0};
    // Each value equals the own-round of the opposite side, so the two cells at a line agree on
    // the split. With a border of 3 owned by the left cell, its right share is (3 + 1) / 2 = 2 and
    // its neighbour's left share is -((3 + 1) / 2) = -2. Owned by the right cell, the shares are 1
    // and -1.
    static const int32_t kOtherRound[4] = {1, 0, 0, 1};
    TEditorTableItem& table = *inout_table_rec;
    const TEditorBorderArea whole{0, 0, rows, cols};
    TPageEditor_ApplyBorderEdges(grid, kOwnerTable, cols, rows, &whole, table.fBorderWidth, table.fBack.fBorderStyle);
    const auto cell_area = [&](int32_t index) {
        const TEditorTableCell& c = inout_view->fCells[index];
        return TEditorBorderArea{index / cols, index % cols, c.fRowSpan < 1 ? 1 : c.fRowSpan, c.fColSpan};
    };
    // Positions covered by a span have no origin flag and no cell of their own, so they are passed
    // over.
    for (int32_t i = 0; i < rows * cols; ++i) {
        const TEditorTableCell& c = inout_view->fCells[i];
        if (!(c.fCellFlag & TOVA_EDITOR_CELL_ORIGIN))
            continue;
        const auto item = ReadItem<TEditorCellItem>(self, c.fCell);
        TEditorCellBoxStyle box;
        TPageEditor_CopyStyleEx(self, item.fBoxStyle, &box, TOVA_EDITOR_STYLEEX_CELLBOX);
        TEditorCellExStyle ex;
        TPageEditor_CopyStyleEx(self, item.fExStyle, &ex, TOVA_EDITOR_STYLEEX_CELLEX);
        const TEditorBorderArea area = cell_area(i);
        TPageEditor_ApplyBorderEdges(grid, i, cols, rows, &area, box.fBorderWidth, ex.fBack.fBorderStyle);
    }
    tova_bool owned[4];
    int32_t widest[4];
    TPageEditor_OwnedEdges(grid, kOwnerTable, cols, rows, &whole, owned, widest);
    // The outer edge is the table's own half of a border it won and 0 otherwise; the inner edge is
    // half of the widest border on that side, whoever won it. If the table loses a left side to a
    // cell border of 4, outer is 0 and inner is 2.
    for (int32_t side = 0; side < 4; ++side) {
        if (owned[side]) {
            info.fOuterEdge[side] = (table.fBorderWidth[side] + kOwnRound[side]) / 2;
        } else {
            info.fOuterEdge[side] = 0;
            table.fBorderWidth[side] = 0;
        }
        info.fInnerEdge[side] = (widest[side] + kOwnRound[side]) / 2;
    }
    bool stored = true;
    for (int32_t i = 0; i < rows * cols && stored; ++i) {
        TEditorTableCell& c = inout_view->fCells[i];
        if (!(c.fCellFlag & TOVA_EDITOR_CELL_ORIGIN))
            continue;
        auto item = ReadItem<TEditorCellItem>(self, c.fCell);
        TEditorCellBoxStyle box;
        TPageEditor_CopyStyleEx(self, item.fBoxStyle, &box, TOVA_EDITOR_STYLEEX_CELLBOX);
        const TEditorBorderArea area = cell_area(i);
        TPageEditor_OwnedEdges(grid, i, cols, rows, &area, owned, widest);
        // This sum must be taken before the loop below clears the sides the cell lost, because the
        // measured widths already contain the full original borders.
        const int32_t own_horizontal = box.fBorderWidth[kLeft] + box.fBorderWidth[kRight];
        for (int32_t side = 0; side < 4; ++side) {
            if (owned[side]) {
                c.fCollapse[side] = (box.fBorderWidth[side] + kOwnRound[side]) / 2;
            } else {
                // A negative share moves the cell's box inwards by what the winning neighbour
                // extends over the line. The width of the lost side becomes 0, so that the border
                // counts for one cell only.
                c.fCollapse[side] = -((widest[side] + kOtherRound[side]) / 2);
                box.fBorderWidth[side] = 0;
            }
        }
        // Replaces the cell's full borders in its measured widths by the parts that lie within its
        // columns. With borders of 3 on both sides that is 1 on the right and 2 on the left, so a
        // cell that had 3 + 3 of its own shrinks by 3.
        const int32_t grow = widest[kRight] / 2 + (widest[kLeft] + 1) / 2 - own_horizontal;
        c.fMinWidthBP += grow;
        c.fMaxWidthBP += grow;
        stored = TPageEditor_StoreStyleExChecked(self, &item.fBoxStyle, &box) != 0;
        // Writing the reference is right after a failed store too, because the store then leaves
        // it as it was. The loop condition ends the pass.
        EditItem<TEditorCellItem>(self, c.fCell, [&](TEditorCellItem* r) { r->fBoxStyle = item.fBoxStyle; });
    }
    tova_std_memory_free(grid);
    return stored ? tova_true : tova_false;
}

}  // namespace tova2
