// Placing a laid-out table: row heights from its cells, spans and given
// height, every cell and its content vertically, the captions above and
// below the grid and the table's box; then its working records go.
#include "tova/libwww/layout/tova_editor_table_grid.h"

#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_table_private.h"
#include "tova/libwww/layout/tova_editor_wrap.h"

#include <climits>

namespace tova2 {

namespace {

// Turns the content heights of a laid-out table into final vertical positions. Row heights are
// settled first, from baselines, single-row cells, spanning cells and the table's given height,
// because a cell's position needs the heights of the rows above it and its own height those of the
// rows it spans. One walk over the grid then places cells and their content, and a second stage
// stacks the captions around the finished grid. The locked grid view is shared by these steps, and
// it is unlocked and freed at the end, so a placement can run once for each measuring.
constexpr int32_t kTop = TOVA_STYLE_TOP;
constexpr int32_t kBottom = TOVA_STYLE_BOTTOM;

using namespace table;

TTree* Tree(TPageEditor* self) { return &self->fTree; }


TEditorCellBoxStyle CellBox(TPageEditor* self, const TEditorCellItem& item)
{
    TEditorCellBoxStyle box;
    TPageEditor_CopyStyleEx(self, item.fBoxStyle, &box, TOVA_EDITOR_STYLEEX_CELLBOX);
    return box;
}

}  // namespace

// The first paragraph in the subtree decides the result, even when it has no line, which gives 0,
// as does a cell without a paragraph. The Y of nested blocks is added, but not that of the block
// directly under the float base: a line at 2 and 12 high, in a paragraph at 5 in a nested block at
// 10, gives 29.
int32_t TPageEditor_CellFirstLineBottom(TPageEditor* self, tova_pix in_cell_pix)
{
    for (tova_pix p = in_cell_pix; p != tova_pix_nil; p = NextInSubtree(Tree(self), p, in_cell_pix)) {
        if (!IsType(self, p, TOVA_EDITOR_TYPEID_PARAGRAPH))
            continue;
        const auto para = ReadItem<TEditorParagraphItem>(self, p);
        const tova_pix line = para.fLineRoot ? TTree_FirstChild(Tree(self), para.fLineRoot) : tova_pix_nil;
        if (line == tova_pix_nil)
            return 0;
        const TEditorLine l = TPageEditor_ReadLine(self, line);
        int32_t bottom = para.fY + l.fRect[1] + l.fRect[3];
        // Up through the blocks to the cell's float base.
        for (tova_pix b = TTree_Parent(Tree(self), p); b && !IsType(self, b, TOVA_EDITOR_TYPEID_FLOATBASE);
             b = TTree_Parent(Tree(self), b))
            if (IsType(self, b, TOVA_EDITOR_TYPEID_BLOCK) && TTree_Parent(Tree(self), b) &&
                !IsType(self, TTree_Parent(Tree(self), b), TOVA_EDITOR_TYPEID_FLOATBASE))
                bottom += ReadItem<TEditorBlockItem>(self, b).fY;
        return bottom;
    }
    return 0;
}

// Gives the cells that start in columns in_first up to, but not including, in_end the height of
// the tallest. Heights are read from the cell items, not from the grid, so they must have been
// stored there before this call.
void TPageEditor_EqualiseBandHeights(TPageEditor* self, TEditorTableView* in_view, int32_t in_row, int32_t in_first,
                                     int32_t in_end)
{
    const int32_t cols = in_view->fInfo->fCols;
    int32_t tallest = 0;
    for (int32_t j = in_first; j < in_end; ++j) {
        const TEditorTableCell& c = in_view->fCells[in_row * cols + j];
        if (c.fCellFlag & TOVA_EDITOR_CELL_ORIGIN)
            tallest = Max(tallest, ReadItem<TEditorCellItem>(self, c.fCell).fHeight);
    }
    for (int32_t j = in_first; j < in_end; ++j) {
        const TEditorTableCell& c = in_view->fCells[in_row * cols + j];
        if (c.fCellFlag & TOVA_EDITOR_CELL_ORIGIN)
            EditItem<TEditorCellItem>(self, c.fCell, [&](TEditorCellItem* r) { r->fHeight = tallest; });
    }
}

namespace {

bool IsBaseline(TPageEditor* self, const TEditorCellItem& item)
{
    return CellBox(self, item).fVerticalAlign == TOVA_STYLE_ENUM_BASELINE;
}

// Steps 1 to 3: baselines, content heights, single rows, then spans.
void RowHeights(TPageEditor* self, TEditorTableView* view, int32_t spacing)
{
    const int32_t rows = view->fInfo->fRows;
    const int32_t cols = view->fInfo->fCols;
    // Baselines need a pass of their own: the shift added to a cell's height below depends on the
    // row's largest baseline, which is known once the whole row has been seen.
    for (int32_t i = 0; i < rows * cols; ++i) {
        TEditorTableCell& c = view->fCells[i];
        if (!(c.fCellFlag & TOVA_EDITOR_CELL_ORIGIN))
            continue;
        const auto item = ReadItem<TEditorCellItem>(self, c.fCell);
        if (!IsBaseline(self, item))
            continue;
        const TEditorCellBoxStyle box = CellBox(self, item);
        c.fBaseline = TPageEditor_CellFirstLineBottom(self, c.fCell) + box.fPadding[kTop] + box.fBorderWidth[kTop];
        view->fRows[i / cols].fBaseline = Max(view->fRows[i / cols].fBaseline, c.fBaseline);
    }
    // Cells in a single row go first and spanning cells second, so a span asks its rows for just
    // what the finished single cells do not already cover.
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < rows * cols; ++i) {
            TEditorTableCell& c = view->fCells[i];
            if (!(c.fCellFlag & TOVA_EDITOR_CELL_ORIGIN) || (pass == 0) != (c.fRowSpan <= 1))
                continue;
            const int32_t r = i / cols;
            const auto item = ReadItem<TEditorCellItem>(self, c.fCell);
            c.fContentHeight = item.fContentHeight;
            // Lowering a cell to the row's baseline makes it need more room: with a row baseline
            // of 20, its own at 14 and content of 30, it needs 36.
            if (item.fBoxStyle != tova_pix_nil && IsBaseline(self, item))
                c.fContentHeight += view->fRows[r].fBaseline - c.fBaseline;
            const bool px = (item.fStyleFlag & TOVA_EDITOR_CELL_HEIGHT_PX) != 0;
            const bool percent = (item.fStyleFlag & TOVA_EDITOR_CELL_HEIGHT_PERCENT) != 0;
            if (px)
                c.fContentHeight = Max(c.fContentHeight, item.fGivenHeight);
            if (percent)
                c.fPercentHeight = Max(c.fPercentHeight, item.fGivenHeight);
            // The part that collapsed borders take outside the row is left out of the row's
            // height; the placement adds the same two values back to the cell's own height.
            c.fContentHeight -= c.fCollapse[kTop] + c.fCollapse[kBottom];
            if (pass == 0) {
                TEditorTableRow& row = view->fRows[r];
                row.fHeight = Max(row.fHeight, c.fContentHeight);
                row.fPercentHeight = Max(row.fPercentHeight, c.fPercentHeight);
                if (px || percent)
                    row.fRowFlag |= TOVA_EDITOR_ROW_HEIGHT;
            } else {
                // A span that reaches past the last row is cut to the rows that are left, so the
                // sharing stays inside the row array.
                const int32_t span = c.fRowSpan < rows - r ? c.fRowSpan : rows - r;
                TPageEditor_ShareRowSpan(view->fRows + r, span, c.fContentHeight, c.fPercentHeight, spacing,
                                         px || percent ? tova_true : tova_false);
            }
        }
}

// Where a cell's content starts below its top and how it overflows.
void PlaceCellContent(TPageEditor* self, const TEditorTableCell& c, const TEditorCellItem& item, int32_t row_baseline,
                      bool folded, int32_t* inout_right)
{
    const tova_pix base = ContentBase(self, c.fCell);
    const tova_pix block = ContentBlock(self, c.fCell);
    if (base == tova_pix_nil || block == tova_pix_nil)
        return;
    const auto b = ReadItem<TEditorBlockItem>(self, block);
    const TEditorCellBoxStyle box = CellBox(self, item);
    const bool has_box = item.fBoxStyle != tova_pix_nil;
    const int32_t top_edge = has_box ? box.fPadding[kTop] + box.fBorderWidth[kTop] : 0;
    const int32_t edges = has_box ? top_edge + box.fPadding[kBottom] + box.fBorderWidth[kBottom] : 0;
    // What is left of the cell's height after content and edges: a cell 60 high with a block of 20
    // at Y 0 and edges of 10 has 30 free, so middle alignment moves it down by 15.
    int32_t free_space = item.fHeight - (b.fHeight + b.fY + edges);
    TEditorBlockInfoEx info{};
    if (b.fInfoEx != tova_pix_nil) {
        info = ReadItem<TEditorBlockInfoEx>(self, b.fInfoEx);
        free_space -= info.fOverflowBottom;
    }
    int32_t offset = 0;
    // In a folded table the content stays at the top edge. The cell's final height is not known
    // yet at this point, since the band is made equally tall after its cells have been placed.
    if (!folded) {
        switch (box.fVerticalAlign) {
        case TOVA_STYLE_ENUM_BASELINE: offset = row_baseline - c.fBaseline; break;
        case TOVA_STYLE_ENUM_BOTTOM: offset = free_space; break;
        case TOVA_STYLE_ENUM_TOP: offset = 0; break;
        default: offset = free_space / 2; break;
        }
    }
    int32_t content_x = 0;
    EditItem<TEditorFloatBaseItem>(self, base, [&](TEditorFloatBaseItem* r) {
        r->fY = top_edge + offset;
        content_x = r->fX;
    });
    // Content that runs out on the right widens the table's box: content at 5, 80 wide with 12 of
    // overflow, in a cell at X 100, reaches 197.
    if (info.fOverflowRight > 0)
        *inout_right = Max(*inout_right, content_x + b.fWidth + info.fOverflowRight + item.fX);
}

}  // namespace

// Needs the grid from the measuring and cells that are already laid out. When the info cannot be
// locked, it returns with the table record and item unchanged.
void TPageEditor_PlaceTable(TPageEditor* self, tova_pix in_table_pix, TEditorTableItem* inout_table_rec)
{
    TEditorTableItem& table = *inout_table_rec;
    TEditorTableView view;
    if (!TPageEditor_LockTableInfo(self, table.fTableInfo, &view))
        return;
    const TEditorTableInfo& info = *view.fInfo;
    const int32_t rows = info.fRows;
    const int32_t cols = info.fCols;
    const int32_t vs = table.fSpacingY;
    const bool folded = (info.fTableFlag & TOVA_EDITOR_TABLE_FOLDED) != 0;
    RowHeights(self, &view, vs);
    if (table.fGivenHeight >= 0)
        TPageEditor_ShareTableHeight(view.fRows, rows, table.fGivenHeight, vs, info.fInnerEdge[kTop],
                                     info.fInnerEdge[kBottom]);
    // The top edge and the first gap come before row 0, and a gap follows each row: with edges of
    // 1, spacing 2 and rows of 30 and 40, the height is 1 + 2 + 32 + 42 + 1 = 78.
    int32_t y = info.fOuterEdge[kTop] + vs;
    int32_t right = table.fBoxRight;
    int32_t folded_extra = 0;
    for (int32_t r = 0; r < rows; ++r) {
        int32_t band_first = 0;
        int32_t band_height = 0;
        int32_t row_extra = 0;
        for (int32_t j = 0; j < cols; ++j) {
            const TEditorTableCell& c = view.fCells[r * cols + j];
            if (!(c.fCellFlag & TOVA_EDITOR_CELL_ORIGIN))
                continue;
            auto item = ReadItem<TEditorCellItem>(self, c.fCell);
            // A cell marked as a band start closes the band before it, unless it is the first in
            // the row. The closed band's height and one gap then push the rest of the row down.
            if (folded && (c.fCellFlag & TOVA_EDITOR_CELL_BAND) && j > band_first) {
                TPageEditor_EqualiseBandHeights(self, &view, r, band_first, j);
                row_extra += band_height + vs;
                band_first = j;
                band_height = 0;
            }
            const int32_t span = c.fRowSpan < 1 ? 1 : (c.fRowSpan < rows - r ? c.fRowSpan : rows - r);
            // A spanning cell also covers the gaps between its rows: rows of 30 and 40 with
            // spacing 2 make it 72 high. A folded table uses the cell's own content height
            // instead.
            int32_t h = (span - 1) * vs;
            for (int32_t k = r; k < r + span; ++k)
                h += view.fRows[k].fHeight;
            if (folded)
                h = c.fContentHeight;
            item.fY = y + folded_extra + row_extra - c.fCollapse[kTop];
            item.fHeight = h + c.fCollapse[kTop] + c.fCollapse[kBottom];
            if (item.fEdgeFlag[kBottom] & TOVA_EDITOR_EDGE_NORULE)
                item.fHeight += vs;
            band_height = Max(band_height, item.fHeight);
            // The height has to be in the item before the band is equalised, because that step
            // reads and rewrites it there.
            EditItem<TEditorCellItem>(self, c.fCell, [&](TEditorCellItem* rec) {
                rec->fY = item.fY;
                rec->fHeight = item.fHeight;
            });
            PlaceCellContent(self, c, item, view.fRows[r].fBaseline, folded, &right);
        }
        if (folded) {
            TPageEditor_EqualiseBandHeights(self, &view, r, band_first, cols);
            // The row height now stands for the last band alone, while the earlier bands are
            // carried in folded_extra, which shifts the rows that follow.
            if (row_extra > 0)
                view.fRows[r].fHeight = Max(view.fRows[r].fHeight, band_height);
            folded_extra += row_extra;
        }
        y += vs + view.fRows[r].fHeight;
    }
    const int32_t height = rows == 0 ? 0 : y + info.fOuterEdge[kBottom] + folded_extra;
    table.fY = info.fInnerEdge[kTop] - info.fOuterEdge[kTop];
    table.fHeight = height;
    table.fBoxRight = Max(table.fBoxRight, right);
    // Captions: those above push the table down.
    for (int32_t i = 0; i < info.fCaptionCount; ++i) {
        const tova_pix cap = view.fCaptions[i].fCaption;
        if (cap == tova_pix_nil)
            continue;
        const auto c = ReadItem<TEditorCaptionItem>(self, cap);
        if (c.fCaptionSide != TOVA_STYLE_ENUM_BOTTOM)
            table.fY += c.fMargin[kTop] + c.fHeight + c.fMargin[kBottom];
    }
    // Caption positions count from the table's own Y, so those above the grid are negative: one
    // caption 20 high with margins of 2 moves the table to 24, starts the cursor at -24 and lands
    // at -22. The other cursor starts below the grid, and captions on one side stack in grid
    // order.
    int32_t above = -table.fY;
    int32_t below = info.fInnerEdge[kBottom] - info.fOuterEdge[kBottom] + height;
    for (int32_t i = 0; i < info.fCaptionCount; ++i) {
        const tova_pix cap = view.fCaptions[i].fCaption;
        if (cap == tova_pix_nil)
            continue;
        const auto c = ReadItem<TEditorCaptionItem>(self, cap);
        int32_t* cursor = c.fCaptionSide == TOVA_STYLE_ENUM_BOTTOM ? &below : &above;
        const int32_t at = *cursor + c.fMargin[kTop];
        EditItem<TEditorCaptionItem>(self, cap, [&](TEditorCaptionItem* rec) { rec->fY = at; });
        const tova_pix base = ContentBase(self, cap);
        if (base != tova_pix_nil)
            EditItem<TEditorFloatBaseItem>(self, base, [&](TEditorFloatBaseItem* rec) {
                rec->fY = c.fBorderWidth[kTop] + c.fPadding[kTop];
            });
        *cursor = at + c.fHeight + c.fMargin[kBottom];
    }
    table.fBoxTop = 0;
    // The cursor counts from the table, so adding the table's Y turns it into the wrapper block's
    // coordinates.
    table.fBoxBottom = below + table.fY;
    // The view points into the locked info, so neither it nor the info reference may be used after
    // this line.
    TPageEditor_UnlockTableInfo(self, table.fTableInfo, &view);
    TPageEditor_FreeTableInfo(self, table.fTableInfo);
    EditItem<TEditorTableItem>(self, in_table_pix, [&](TEditorTableItem* r) { *r = table; });
}

int32_t TPageEditor_TableOuterBottom(TPageEditor* self, tova_pix in_table)
{
    return ReadItem<TEditorTableItem>(self, in_table).fBoxBottom;
}

}  // namespace tova2
