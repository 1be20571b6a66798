// A table's grid over the layout tree: counting and filling it from the row
// groups, rows, cells and columns, measuring cells and captions, and laying
// its columns, cells and captions out at the width the table may take.
#include "tova/libwww/layout/tova_editor_table_grid.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_editor_table_private.h"
#include "tova/libwww/layout/tova_editor_width.h"
#include "tova/libwww/layout/tova_editor_wrap.h"

#include <climits>
#include <initializer_list>

namespace tova2 {

namespace {

constexpr int32_t kTop = TOVA_STYLE_TOP;
constexpr int32_t kRight = TOVA_STYLE_RIGHT;
constexpr int32_t kBottom = TOVA_STYLE_BOTTOM;
constexpr int32_t kLeft = TOVA_STYLE_LEFT;
// Set by TPageEditor_TableAvailWidth on the wrapper block when the table gets its room below the
// floats.
constexpr uint32_t kWrapperBelowFloats = 0x80000;
// These two bits are read from the flags of a cell's content block, where TPageEditor_CanFoldTable
// uses them to tell text cells from image cells.
constexpr uint32_t kCellHasText = 0x80;
constexpr uint32_t kCellHasImage = 0x100;
// The value of the pane's table layout setting at which too-wide tables may be folded into bands.
constexpr int32_t kFoldingLayout = 2;

using namespace table;

TTree* Tree(TPageEditor* self) { return &self->fTree; }

// Returns a copy, so nothing stays pinned and the caller may edit it freely. A nil reference gives
// the default record of the kind.
template <typename Record>
TEditorCellBoxStyle CellBoxOf(TPageEditor* self, const Record& cell)
{
    TEditorCellBoxStyle box;
    TPageEditor_CopyStyleEx(self, cell.fBoxStyle, &box, TOVA_EDITOR_STYLEEX_CELLBOX);
    return box;
}

TEditorBlockBoxStyle BlockBoxOf(TPageEditor* self, tova_pix ref)
{
    TEditorBlockBoxStyle box;
    TPageEditor_CopyStyleEx(self, ref, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    return box;
}


// An editor without a pane neither fits pages nor folds tables.
bool PaneFits(TPageEditor* self) { return self->fPane && (self->fPane->fSettings.fFlagA & TOVA_SETTINGS_FIT) != 0; }
int32_t TableLayoutMode(TPageEditor* self) { return self->fPane ? self->fPane->fSettings.fTableLayout : 0; }

// Zero-filled records, or a nil handle for none; false when memory ran out.
bool NewArray(int32_t count, int32_t size, tova_handle* out)
{
    *out = tova_handle_nil;
    // No records is a success with a nil handle, as for a table without captions.
    // TPageEditor_LockTableInfo turns such a handle into a null pointer.
    if (count <= 0)
        return true;
    // Dividing first keeps `count * size` from overflowing.
    if (count > INT32_MAX / size)
        return false;
    *out = tova_std_handle_zeroalloc(count * size);
    return bool(*out);
}

// A growing list of busy-until rows per column while a grid is counted.
struct BusyList {
    // Entry j is the first row in which column j is free again, so 0 means free from the start.
    int32_t* fRows = nullptr;
    int32_t fCount = 0;
    ~BusyList() { tova_std_memory_free(fRows); }
    // Makes room for at least `count` columns by doubling, with 8 as the smallest size: a first
    // request for 5 gives 8, a later one for 9 gives 16. New entries are zero, which marks their
    // columns as free. On failure the old list stays as it was.
    bool Reach(int32_t count)
    {
        if (count <= fCount)
            return true;
        int32_t grown = Max(count, fCount * 2);
        grown = Max(grown, 8);
        auto* rows = static_cast<int32_t*>(tova_std_memory_zeroalloc(grown * int32_t(sizeof(int32_t))));
        if (!rows)
            return false;
        for (int32_t i = 0; i < fCount; ++i)
            rows[i] = fRows[i];
        tova_std_memory_free(fRows);
        fRows = rows;
        fCount = grown;
        return true;
    }
};

// The first row below a cell: row 2 with a span of 3 gives 5. A span of 0 runs to the end of the
// row group, which is not known yet, so INT_MAX stands in until the group has been walked.
int32_t SpanRows(int32_t row, int32_t span) { return span <= 0 ? INT_MAX : row + span; }

}  // namespace

// ---- The table info ----------------------------------------------------------------------
tova_bool TPageEditor_LockTableInfo(TPageEditor* self, tova_pix in_info_pix, TEditorTableView* out_view)
{
    *out_view = TEditorTableView{};
    // The view is cleared before this test, so a caller that gets false holds only null pointers
    // and has nothing to unlock.
    if (in_info_pix == tova_pix_nil)
        return tova_false;
    out_view->fInfo = static_cast<TEditorTableInfo*>(TTree_LockItem(Tree(self), in_info_pix));
    const TEditorTableInfo& info = *out_view->fInfo;
    // A nil handle becomes a null pointer; the matching count in the info is then 0, and loops
    // over that array do not run.
    const auto lock = [](tova_handle h) { return h ? tova_std_handle_lock(h) : nullptr; };
    out_view->fCells = static_cast<TEditorTableCell*>(lock(info.fCells));
    out_view->fCols = static_cast<TEditorTableCol*>(lock(info.fColInfo));
    out_view->fRows = static_cast<TEditorTableRow*>(lock(info.fRowInfo));
    out_view->fCaptions = static_cast<TEditorTableCaption*>(lock(info.fCaptions));
    return tova_true;
}

void TPageEditor_UnlockTableInfo(TPageEditor* self, tova_pix in_info_pix, TEditorTableView* in_view)
{
    // The view is cleared at the end, so a second call with the same view returns here and does
    // not unlock twice.
    if (in_info_pix == tova_pix_nil || !in_view->fInfo)
        return;
    const TEditorTableInfo& info = *in_view->fInfo;
    // The arrays are unlocked first because their handles are read from the info item, which has
    // to stay pinned until then.
    for (const tova_handle h : {info.fCells, info.fColInfo, info.fRowInfo, info.fCaptions})
        if (h)
            tova_std_handle_unlock(h);
    TTree_UnlockItem(Tree(self), in_info_pix);
    *in_view = TEditorTableView{};
}

void TPageEditor_ReleaseTableGrid(TPageEditor* self, tova_pix in_info_pix)
{
    if (in_info_pix == tova_pix_nil)
        return;
    // Only the arrays go. The counts, edges and table widths stay, and MeasureSubtree can still
    // read the minimum and maximum width of a nested table. Clearing each handle makes a repeated
    // call harmless.
    EditItem<TEditorTableInfo>(self, in_info_pix, [](TEditorTableInfo* r) {
        for (tova_handle* h : {&r->fCells, &r->fColInfo, &r->fRowInfo, &r->fCaptions}) {
            if (*h)
                tova_std_handle_free(*h);
            *h = tova_handle_nil;
        }
    });
}

void TPageEditor_FreeTableInfo(TPageEditor* self, tova_pix in_info_pix)
{
    if (in_info_pix == tova_pix_nil)
        return;
    // Unlike TPageEditor_ReleaseTableGrid this also clears the counts and widths. The tree node
    // itself stays and is used again by the next TPageEditor_MeasureTable.
    EditItem<TEditorTableInfo>(self, in_info_pix, [](TEditorTableInfo* r) {
        for (const tova_handle h : {r->fCells, r->fColInfo, r->fRowInfo, r->fCaptions})
            if (h)
                tova_std_handle_free(h);
        *r = TEditorTableInfo{};
    });
}

// ---- Counting and filling the grid -------------------------------------------------------
tova_bool TPageEditor_CountTableGrid(TPageEditor* self, tova_pix in_table_pix, int32_t* out_rows, int32_t* out_cols,
                                     int32_t* out_captions)
{
    *out_rows = *out_cols = *out_captions = 0;
    // The cells are placed here by the same kind of walk as in TPageEditor_FillTableGrid, which
    // writes into arrays sized from these counts. A change to the way cells take columns or rows
    // has to be made in both.
    BusyList busy;
    int32_t row = 0;
    for (tova_pix child = TTree_FirstChild(Tree(self), in_table_pix); child; child = TTree_Next(Tree(self), child)) {
        const uint32_t type = TPageEditor_ItemTypeID(self, child);
        if (type == TOVA_EDITOR_TYPEID_TCAPTION) {
            ++*out_captions;
            continue;
        }
        // Column items add nothing to the count: the number of columns comes from the cells alone.
        if (type == TOVA_EDITOR_TYPEID_TCOLGROUP || type == TOVA_EDITOR_TYPEID_TCOL)
            continue;
        if (type != TOVA_EDITOR_TYPEID_TBODY) {
            Check(false, "tova_false");
            continue;
        }
        // The furthest row that a row span of this group extends to. A span may go past the
        // group's last row and so add rows to the grid: a group with one row and a cell spanning 3
        // takes rows 0 to 2, and the next group starts at row 3.
        int32_t reached = row;
        for (tova_pix trow_pix = TTree_FirstChild(Tree(self), child); trow_pix;
             trow_pix = TTree_Next(Tree(self), trow_pix), ++row) {
            Check(IsType(self, trow_pix, TOVA_EDITOR_TYPEID_TROW),
                  "TPageEditor_ItemTypeID(self, trow_pix) == TOVA_EDITOR_TYPEID_TROW");
            int32_t col = 0;
            for (tova_pix cell = TTree_FirstChild(Tree(self), trow_pix); cell; cell = TTree_Next(Tree(self), cell)) {
                if (!IsType(self, cell, TOVA_EDITOR_TYPEID_TCELL))
                    continue;
                const auto record = ReadItem<TEditorCellItem>(self, cell);
                // Columns still covered by a cell from a row above are skipped, so the cell lands
                // in the next free one.
                while (col < busy.fCount && busy.fRows[col] > row)
                    ++col;
                // A column span of 0 counts as one column here, as the total is not known yet.
                // TPageEditor_FillTableGrid later stretches such a cell to the last column.
                const int32_t span = record.fColSpan <= 0 ? 1 : record.fColSpan;
                if (span > INT32_MAX - col || !busy.Reach(col + span))
                    return tova_false;
                for (int32_t j = col; j < col + span; ++j)
                    busy.fRows[j] = SpanRows(row, record.fRowSpan);
                col += span;
                *out_cols = Max(*out_cols, col);
                // Open spans (0) are left out, because they end with the group and never add rows
                // to it.
                if (record.fRowSpan > 1 && record.fRowSpan <= INT32_MAX - row)
                    reached = Max(reached, row + record.fRowSpan);
            }
        }
        row = Max(row, reached);
        // The group is over, and with it the spans that ran to its end; their columns are free for
        // the next group.
        for (int32_t j = 0; j < busy.fCount; ++j)
            if (busy.fRows[j] == INT_MAX)
                busy.fRows[j] = 0;
    }
    *out_rows = row;
    return tova_true;
}

namespace {

void ApplyColumn(TPageEditor*, TEditorTableCol* col, tova_pix group, tova_pix item, int32_t width, int32_t unit,
                 int32_t relative, const char* assertion)
{
    // A width of -1 means that none was given, and the column stays automatic. A percentage and a
    // pixel width go to different fields, and the larger value is kept if the column has one
    // already.
    if (width != -1) {
        if (unit == TOVA_STYLE_UNIT_PERCENT) {
            col->fPercent = Max(col->fPercent, width);
        } else {
            Check(unit == TOVA_STYLE_UNIT_PX, assertion);
            col->fMaxWidth = Max(col->fMaxWidth, width);
        }
        col->fAuto = 0;
    }
    col->fRelative = relative;
    col->fColGroup = group;
    col->fColItem = item;
}

// The columns a TCOLGROUP describes, from `*inout_col` on.
void FillColumnGroup(TPageEditor* self, tova_pix group_pix, TEditorTableView* view, int32_t* inout_col)
{
    const int32_t cols = view->fInfo->fCols;
    const auto group = ReadItem<TEditorColGroupItem>(self, group_pix);
    bool any = false;
    for (tova_pix c = TTree_FirstChild(Tree(self), group_pix); c; c = TTree_Next(Tree(self), c)) {
        if (!IsType(self, c, TOVA_EDITOR_TYPEID_TCOL))
            continue;
        // As soon as the group has a TCOL child, the columns come from the children and the
        // group's own span and width are not used.
        any = true;
        const auto col = ReadItem<TEditorColItem>(self, c);
        // One TCOL may describe several columns. With a span of 2 at column 1 of a three-column
        // table it fills columns 1 and 2; anything beyond the last column is cut off, and a span
        // below 1 counts as 1.
        for (int32_t n = 0; n < Max(col.fSpan, 1) && *inout_col < cols; ++n, ++*inout_col)
            ApplyColumn(self, &view->fCols[*inout_col], group_pix, c, col.fWidth, col.fWUnit, col.fRelative,
                        "tcol->fWUnit == TOVA_STYLE_UNIT_PERCENT");
    }
    if (any)
        return;
    // There is no TCOL to name here, so the item stays nil and TPageEditor_PrepareCells falls back
    // on the group.
    for (int32_t n = 0; n < Max(group.fSpan, 1) && *inout_col < cols; ++n, ++*inout_col)
        ApplyColumn(self, &view->fCols[*inout_col], group_pix, tova_pix_nil, group.fWidth, group.fWUnit,
                    group.fRelative, "tcols->fWUnit == TOVA_STYLE_UNIT_PERCENT");
}

}  // namespace

// The second walk over the table, now with the arrays allocated and pinned: it gives each cell its
// row and column, measures it, and notes what the columns and captions ask for. Sizes and order
// come from TPageEditor_CountTableGrid. False means that measuring a cell or caption failed, and
// the grid is then only partly filled.
tova_bool TPageEditor_FillTableGrid(TPageEditor* self, tova_pix in_table_pix, TEditorTableView* inout_view)
{
    TEditorTableView* view = inout_view;
    const int32_t rows = view->fInfo->fRows;
    const int32_t cols = view->fInfo->fCols;
    for (int32_t j = 0; j < cols; ++j) {
        view->fCols[j] = TEditorTableCol{};
        // A column is automatic and without a relative width until a column group says otherwise.
        view->fCols[j].fAuto = 1;
        view->fCols[j].fRelative = -1;
    }
    int32_t caption = 0;
    int32_t next_col = 0;
    int32_t row = 0;
    for (tova_pix child = TTree_FirstChild(Tree(self), in_table_pix); child; child = TTree_Next(Tree(self), child)) {
        const uint32_t type = TPageEditor_ItemTypeID(self, child);
        if (type == TOVA_EDITOR_TYPEID_TCAPTION) {
            if (caption >= view->fInfo->fCaptionCount)
                continue;
            // Measuring finds its record through the current index in the view, so the index must
            // be set before the call; the same goes for fCurCell below.
            view->fCurCaption = caption++;
            if (!TPageEditor_MeasureCaption(self, child, view))
                return tova_false;
            continue;
        }
        // `next_col` runs on from group to group, so each group describes the columns after those
        // of the previous one.
        if (type == TOVA_EDITOR_TYPEID_TCOLGROUP) {
            FillColumnGroup(self, child, view, &next_col);
            continue;
        }
        if (type != TOVA_EDITOR_TYPEID_TBODY)
            continue;
        int32_t reached = row;
        bool first_row = true;
        for (tova_pix trow_pix = TTree_FirstChild(Tree(self), child); trow_pix && row < rows;
             trow_pix = TTree_Next(Tree(self), trow_pix), ++row) {
            // Marks where a row group begins; TPageEditor_SetCellEdges needs this to tell group
            // boundaries from plain row boundaries.
            if (first_row)
                view->fRows[row].fRowFlag |= TOVA_EDITOR_ROW_GROUP;
            first_row = false;
            int32_t col = 0;
            for (tova_pix cell = TTree_FirstChild(Tree(self), trow_pix); cell; cell = TTree_Next(Tree(self), cell)) {
                if (!IsType(self, cell, TOVA_EDITOR_TYPEID_TCELL))
                    continue;
                while (col < cols && view->fCols[col].fBusyUntil > row)
                    ++col;
                // No column is left in this row, so its remaining cells get no place in the grid.
                if (col >= cols)
                    break;
                auto item = ReadItem<TEditorCellItem>(self, cell);
                // A span of 0 takes all remaining columns, others are cut at the table's edge: in
                // a table of 5 columns, a span of 4 at column 3 becomes 2.
                int32_t span = item.fColSpan == 0 ? cols - col : Min(Max(item.fColSpan, 1), cols - col);
                int32_t row_span = item.fRowSpan;
                if (row_span > rows - row)
                    row_span = rows - row;
                // The position is kept in the item as well, so that TPageEditor_SetCellEdges can
                // find the record from the cell alone.
                EditItem<TEditorCellItem>(self, cell, [&](TEditorCellItem* r) {
                    r->fRowIndex = row;
                    r->fColIndex = col;
                });
                // The record at the upper left position stands for the whole cell. The other
                // positions it covers stay zero, which is why later loops test for the origin
                // flag.
                const int32_t index = row * cols + col;
                TEditorTableCell& record = view->fCells[index];
                record.fCellFlag = TOVA_EDITOR_CELL_ORIGIN;
                record.fCell = cell;
                record.fColSpan = span;
                record.fRowSpan = row_span;
                for (int32_t j = col; j < col + span; ++j) {
                    // The index is stored plus 1 so that 0 can mean no cell. Taking the larger row
                    // keeps a longer span from above in force when two spans overlap.
                    view->fCols[j].fBusyUntil = Max(view->fCols[j].fBusyUntil, SpanRows(row, row_span));
                    view->fCols[j].fBusyCell = index + 1;
                }
                view->fCurCell = index;
                if (!TPageEditor_MeasureCell(self, cell, view))
                    return tova_false;
                // Keeps `row` in step with the counting walk when a span extends past the group's
                // last row.
                if (row_span > 1)
                    reached = Max(reached, row + row_span);
                col += span;
            }
        }
        row = Max(row, reached);
        // The end of the group is known now, so open row spans get their real length. With 4
        // columns, covering index 6 and a group that ends before row 5, the cell began in row 6 /
        // 4 = 1 and spans 4 rows. A cell over several columns gets the same value from each of
        // them.
        for (int32_t j = 0; j < cols; ++j) {
            TEditorTableCol& c = view->fCols[j];
            if (c.fBusyUntil != INT_MAX)
                continue;
            TEditorTableCell& covering = view->fCells[c.fBusyCell - 1];
            covering.fRowSpan = row - (c.fBusyCell - 1) / cols;
            c.fBusyUntil = 0;
            c.fBusyCell = 0;
        }
    }
    return tova_true;
}

// ---- Measuring -----------------------------------------------------------------------
namespace {

// What a block adds to the width of its content on both sides together: margins, borders and
// padding.
int32_t BlockEdges(TPageEditor* self, const TEditorBlockItem& block)
{
    const TEditorBlockBoxStyle box = BlockBoxOf(self, block.fBoxStyle);
    return block.fMarginLeft + block.fMarginRight + box.fBorderWidth[kLeft] + box.fBorderWidth[kRight] +
           box.fPadding[kLeft] + box.fPadding[kRight];
}

// fMin and fMax keep the largest value met in the subtree, while fAct adds up the maximum widths
// of the items one after another.
struct Widths {
    int32_t fMin = 0;
    int32_t fMax = 0;
    int32_t fAct = 0;
};

// Stops at the 32-bit limits instead of wrapping, so an extremely wide content stays wide and does
// not turn negative.
int32_t Add(int32_t a, int32_t b)
{
    const int64_t sum = int64_t(a) + b;
    return sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : int32_t(sum));
}

// Declared ahead because it and MeasureFloat call each other: a float may hold blocks with further
// floats in them.
bool MeasureSubtree(TPageEditor* self, tova_pix top, Widths* out);

// A float's content measured from zero, kept in its anchoring mark.
bool MeasureFloat(TPageEditor* self, tova_pix base)
{
    // A fresh record leaves out the edges of the blocks around the float. The result is not merged
    // into the outer measure here but goes into the mark.
    Widths w;
    for (tova_pix c = TTree_FirstChild(Tree(self), base); c; c = TTree_Next(Tree(self), c))
        if (!MeasureSubtree(self, c, &w))
            return false;
    const tova_pix mark = ReadItem<TEditorFloatBaseItem>(self, base).fFloatMark;
    if (IsType(self, mark, TOVA_EDITOR_TYPEID_FLOATMARK)) {
        EditItem<TEditorFloatMarkItem>(self, mark, [&](TEditorFloatMarkItem* r) {
            r->fFloatMinWidth = w.fMin;
            r->fFloatMaxWidth = w.fMax;
        });
    } else if (IsType(self, mark, TOVA_EDITOR_TYPEID_INLINEBLOCKMARK)) {
        EditItem<TEditorInlineBlockMarkItem>(self, mark, [&](TEditorInlineBlockMarkItem* r) {
            r->fWords[TOVA_EDITOR_MARK_MEASURED_MIN_WORD] = w.fMin;
            r->fWords[TOVA_EDITOR_MARK_MEASURED_WIDTH_WORD] = w.fMax;
        });
    }
    return true;
}

// Depth first over the subtree of `top`, with the running edge sum of the
// blocks entered.
bool MeasureSubtree(TPageEditor* self, tova_pix top, Widths* out)
{
    int32_t edges = 0;
    // Called once for every item on the way out, whether its children were visited or skipped, so
    // the edges added on entering a block are taken off exactly once.
    const auto leave = [&](tova_pix pix) {
        if (IsType(self, pix, TOVA_EDITOR_TYPEID_BLOCK))
            edges -= BlockEdges(self, ReadItem<TEditorBlockItem>(self, pix));
    };
    tova_pix pix = top;
    bool down = true;
    // The walk goes by sibling and parent links and not by recursion, so deep nesting of blocks
    // costs no stack. `down` tells whether `pix` is being entered or was come back to from its
    // last child.
    for (;;) {
        if (down) {
            bool skip = false;
            switch (TPageEditor_ItemTypeID(self, pix)) {
            case TOVA_EDITOR_TYPEID_BLOCK: {
                const auto block = ReadItem<TEditorBlockItem>(self, pix);
                edges = Add(edges, BlockEdges(self, block));
                // A block counts even when it is empty, by its edges, and by its content width if
                // that is fixed. With edges of 10 and a fixed width of 200 it asks for 210; an
                // automatic one asks for 10 and leaves the rest to its content.
                int32_t b = edges;
                if (block.fContentWidth >= 0 && !(block.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH))
                    b = Add(b, block.fContentWidth);
                out->fMin = Max(out->fMin, b);
                out->fMax = Max(out->fMax, b);
                out->fAct = Add(out->fAct, b);
                break;
            }
            case TOVA_EDITOR_TYPEID_TABLE:
                // A nested table contributes the totals kept in its info and is not entered;
                // without an info it counts as 0 wide. The starting item itself is walked into.
                if (pix != top) {
                    // Measured before, inside out.
                    const tova_pix info_pix = ReadItem<TEditorTableItem>(self, pix).fTableInfo;
                    const TEditorTableInfo info =
                        info_pix ? ReadItem<TEditorTableInfo>(self, info_pix) : TEditorTableInfo{};
                    out->fMin = Max(out->fMin, Add(info.fMinWidth, edges));
                    out->fMax = Max(out->fMax, Add(info.fMaxWidth, edges));
                    out->fAct = Add(out->fAct, Add(edges, info.fMaxWidth));
                    skip = true;
                }
                break;
            case TOVA_EDITOR_TYPEID_PARAGRAPH: {
                int32_t m = 0, big = 0, total = 0;
                // The paragraph reports its minimum, its largest and its total width, all without
                // the edges of the blocks around it, so these are added to each.
                if (!TPageEditor_MeasureParagraph(self, pix, &m, &big, &total))
                    return false;
                out->fMin = Max(out->fMin, Add(edges, m));
                out->fMax = Max(out->fMax, Add(edges, big));
                out->fAct = Add(out->fAct, Add(edges, total));
                skip = true;
                break;
            }
            case TOVA_EDITOR_TYPEID_MARQUEE:
                // A marquee inside the measured item asks for no width; its content counts only
                // when the marquee itself is the starting item.
                skip = pix != top;
                break;
            case TOVA_EDITOR_TYPEID_FLOATBASE: {
                if (pix == top)
                    break;
                // Absolute and fixed boxes do not widen what holds them. Normal-flow bases are
                // walked like any other item, and the remaining kinds are measured on their own.
                const uint32_t kind = ReadItem<TEditorFloatBaseItem>(self, pix).fFlag & 0x7;
                if (kind == TOVA_EDITOR_FLOATBASE_ABSOLUTE || kind == TOVA_EDITOR_FLOATBASE_FIXED) {
                    skip = true;
                } else if (kind != TOVA_EDITOR_FLOATBASE_ISNORMALFLOW) {
                    if (!MeasureFloat(self, pix))
                        return false;
                    skip = true;
                }
                break;
            }
            default:
                break;
            }
            const tova_pix child = skip ? tova_pix_nil : TTree_FirstChild(Tree(self), pix);
            if (child != tova_pix_nil) {
                pix = child;
                continue;
            }
        }
        leave(pix);
        // This test comes before the step to the next sibling, or the walk would leave the subtree
        // and measure the siblings of `top`.
        if (pix == top)
            break;
        const tova_pix next = TTree_Next(Tree(self), pix);
        // Without a next sibling the walk goes up with `down` false, so the parent is left and not
        // measured a second time.
        down = next != tova_pix_nil;
        pix = down ? next : TTree_Parent(Tree(self), pix);
    }
    return true;
}

}  // namespace

// The results are merged into the caller's values by taking the larger, so these must be
// initialised, normally to 0. Note the order of the parameters: maximum, minimum, then the summed
// maximum.
tova_bool TPageEditor_MeasureBlockWidths(TPageEditor* self, tova_pix in_item, int32_t* inout_max, int32_t* inout_min,
                                         int32_t* inout_act_max)
{
    Widths w;
    if (!MeasureSubtree(self, in_item, &w))
        return tova_false;
    *inout_min = Max(*inout_min, w.fMin);
    *inout_max = Max(*inout_max, w.fMax);
    *inout_act_max = Max(*inout_act_max, w.fAct);
    Check(*inout_act_max >= *inout_max, "*out_actmax >= *out_max");
    *inout_act_max = Max(*inout_act_max, *inout_max);
    return tova_true;
}

tova_bool TPageEditor_FitBlockToContent(TPageEditor* self, tova_pix in_item)
{
    int32_t max = 0, min = 0, act = 0;
    if (!TPageEditor_MeasureBlockWidths(self, in_item, &max, &min, &act))
        return tova_false;
    tova_pix block = in_item;
    // Goes down by first children to the outermost block, whose content width is to be set.
    // Without one nothing is changed and the call still succeeds.
    while (block != tova_pix_nil && !IsType(self, block, TOVA_EDITOR_TYPEID_BLOCK))
        block = TTree_FirstChild(Tree(self), block);
    if (block != tova_pix_nil) {
        // The measured maximum includes the block's own edges, but a content width does not: 210
        // measured with edges of 10 gives 200.
        const int32_t width = Max(0, max - BlockEdges(self, ReadItem<TEditorBlockItem>(self, block)));
        EditItem<TEditorBlockItem>(self, block, [&](TEditorBlockItem* r) { r->fContentWidth = width; });
    }
    return tova_true;
}

// Fills the record that fCurCell points at. The widths are those of the content; the cell's own
// borders and padding are added later in TPageEditor_PrepareCells, once its style is known.
tova_bool TPageEditor_MeasureCell(TPageEditor* self, tova_pix in_cell_pix, TEditorTableView* inout_view)
{
    TEditorTableCell& cell = inout_view->fCells[inout_view->fCurCell];
    int32_t max = 0, min = 0, act = 0;
    if (!TPageEditor_MeasureBlockWidths(self, in_cell_pix, &max, &min, &act))
        return tova_false;
    cell.fMinWidthBP = min;
    cell.fMaxWidthBP = max;
    cell.fActMaxWidth = act;
    // Stays at the column span only while the cell has no width of its own; a pixel or percent
    // width below sets it to 0.
    cell.fAutoSpan = cell.fColSpan;
    const auto item = ReadItem<TEditorCellItem>(self, in_cell_pix);
    if (item.fStyleFlag & TOVA_EDITOR_CELL_WIDTH_PX) {
        // A given width replaces the measured maximum but cannot go below the minimum: 50 given
        // for content that needs 80 results in 80.
        cell.fMaxWidthBP = Max(item.fGivenWidth, cell.fMinWidthBP);
        cell.fAutoSpan = 0;
    }
    if (item.fStyleFlag & TOVA_EDITOR_CELL_WIDTH_PERCENT) {
        cell.fPercent = Max(cell.fPercent, item.fGivenWidth);
        cell.fAutoSpan = 0;
    }
    // This has to follow the pixel width above: a cell that may not wrap then takes the given
    // width as its minimum, not the maximum of its content.
    if (item.fStyleFlag & TOVA_EDITOR_CELL_NOWRAP)
        cell.fMinWidthBP = cell.fMaxWidthBP;
    Check(cell.fMinWidthBP <= cell.fMaxWidthBP, "in_state->fCurCell->fMinWidthBP <= in_state->fCurCell->fMaxWidthBP");
    EditItem<TEditorCellItem>(self, in_cell_pix, [&](TEditorCellItem* r) {
        r->fMinWidth = cell.fMinWidthBP;
        r->fMaxWidth = cell.fMaxWidthBP;
    });
    return tova_true;
}

tova_bool TPageEditor_MeasureCaption(TPageEditor* self, tova_pix in_caption_pix, TEditorTableView* inout_view)
{
    TEditorTableCaption& record = inout_view->fCaptions[inout_view->fCurCaption];
    int32_t max = 0, min = 0, act = 0;
    if (!TPageEditor_MeasureBlockWidths(self, in_caption_pix, &max, &min, &act))
        return tova_false;
    const auto caption = ReadItem<TEditorCaptionItem>(self, in_caption_pix);
    // A given width can only raise the caption's widths, so content that needs more is not cut
    // short. The caption's edges come on top of it.
    if (caption.fGivenWidth > 0) {
        min = Max(min, caption.fGivenWidth);
        max = Max(max, caption.fGivenWidth);
    }
    max = Max(max, min);
    const int32_t edges = caption.fMargin[kLeft] + caption.fMargin[kRight] + caption.fBorderWidth[kLeft] +
                          caption.fBorderWidth[kRight] + caption.fPadding[kLeft] + caption.fPadding[kRight];
    record.fCaption = in_caption_pix;
    record.fMinWidth = Add(min, edges);
    record.fMaxWidth = Add(max, edges);
    return tova_true;
}

// Sorts the four sides of a cell into outer sides of the table, row or column boundaries, and
// boundaries between groups. It needs the finished grid, because open row spans have their length
// and all rows and columns their groups only then.
void TPageEditor_SetCellEdges(TPageEditor* self, tova_pix in_cell_pix, TEditorTableView* in_view)
{
    const int32_t rows = in_view->fInfo->fRows;
    const int32_t cols = in_view->fInfo->fCols;
    const auto item = ReadItem<TEditorCellItem>(self, in_cell_pix);
    const TEditorTableCell& cell = in_view->fCells[item.fRowIndex * cols + item.fColIndex];
    const int32_t r = item.fRowIndex;
    const int32_t j = item.fColIndex;
    // The boundary above `row`. For a cell's bottom side it is asked with the first row below the
    // cell, so a group beginning there marks both sides alike.
    const auto row_boundary = [&](int32_t row) {
        return uint8_t(TOVA_EDITOR_EDGE_ROWS |
                       ((in_view->fRows[row].fRowFlag & TOVA_EDITOR_ROW_GROUP) ? TOVA_EDITOR_EDGE_GROUP : 0));
    };
    // The boundary between columns `col` - 1 and `col`; it must not be asked for column 0, which
    // the callers below rule out.
    const auto col_boundary = [&](int32_t col) {
        return uint8_t(TOVA_EDITOR_EDGE_COLS |
                       (in_view->fCols[col].fColGroup != in_view->fCols[col - 1].fColGroup ? TOVA_EDITOR_EDGE_GROUP : 0));
    };
    uint8_t edges[4];
    edges[kTop] = r == 0 ? uint8_t(TOVA_EDITOR_EDGE_TOP) : row_boundary(r);
    edges[kBottom] = r + cell.fRowSpan >= rows ? uint8_t(TOVA_EDITOR_EDGE_BOTTOM) : row_boundary(r + cell.fRowSpan);
    edges[kLeft] = j == 0 ? uint8_t(TOVA_EDITOR_EDGE_LEFT) : col_boundary(j);
    edges[kRight] = j + cell.fColSpan >= cols ? uint8_t(TOVA_EDITOR_EDGE_RIGHT) : col_boundary(j + cell.fColSpan);
    // All four flags are overwritten, which also removes no-rule marks of an earlier pass.
    // TPageEditor_StyleTableCell sets them again.
    EditItem<TEditorCellItem>(self, in_cell_pix, [&](TEditorCellItem* rec) {
        for (int32_t side = 0; side < 4; ++side)
            rec->fEdgeFlag[side] = edges[side];
    });
}

// The order within the loop matters: the column item and the edge flags first, as styling the cell
// reads both, then the style, and last the widths with the new borders. Collapsing comes after the
// loop, since it compares the borders of all cells.
tova_bool TPageEditor_PrepareCells(TPageEditor* self, tova_pix in_table_pix, TEditorTableView* inout_view)
{
    const int32_t n = inout_view->fInfo->fRows * inout_view->fInfo->fCols;
    for (int32_t i = 0; i < n; ++i) {
        TEditorTableCell& cell = inout_view->fCells[i];
        if (!(cell.fCellFlag & TOVA_EDITOR_CELL_ORIGIN))
            continue;
        const TEditorTableCol& col = inout_view->fCols[i % inout_view->fInfo->fCols];
        EditItem<TEditorCellItem>(self, cell.fCell, [&](TEditorCellItem* r) {
            r->fColumnItem = col.fColItem != tova_pix_nil ? col.fColItem : col.fColGroup;
        });
        TPageEditor_SetCellEdges(self, cell.fCell, inout_view);
        const tova_pix block = ContentBlock(self, cell.fCell);
        const tova_pix element = block ? ReadItem<TEditorBlockItem>(self, block).fElement : tova_pix_nil;
        if (element != tova_pix_nil && !TPageEditor_StyleTableCell(self, element))
            return tova_false;
        // Read again because styling has given the cell another box record.
        const auto item = ReadItem<TEditorCellItem>(self, cell.fCell);
        if (item.fBoxStyle != tova_pix_nil) {
            const TEditorCellBoxStyle box = CellBoxOf(self, item);
            const int32_t edges =
                box.fBorderWidth[kLeft] + box.fBorderWidth[kRight] + box.fPadding[kLeft] + box.fPadding[kRight];
            cell.fMinWidthBP = Add(cell.fMinWidthBP, edges);
            cell.fMaxWidthBP = Add(cell.fMaxWidthBP, edges);
            cell.fActMaxWidth = Add(cell.fActMaxWidth, edges);
        }
    }
    auto table = ReadItem<TEditorTableItem>(self, in_table_pix);
    if (table.fBorderCollapse == TOVA_STYLE_ENUM_COLLAPSE) {
        if (!TPageEditor_CollapseBorders(self, in_table_pix, &table, inout_view))
            return tova_false;
        // Collapsing changes the table's border widths in the local copy, and only these are
        // carried over to the tree.
        EditItem<TEditorTableItem>(self, in_table_pix, [&](TEditorTableItem* r) {
            for (int32_t side = 0; side < 4; ++side)
                r->fBorderWidth[side] = table.fBorderWidth[side];
        });
    }
    return tova_true;
}

// Rebuilds the grid from nothing: count, allocate, fill, prepare the cells, and derive the column
// widths. On failure the info is emptied and false is returned, so no half-filled grid remains.
tova_bool TPageEditor_MeasureTable(TPageEditor* self, tova_pix in_table_pix, TEditorTableItem* inout_table_rec)
{
    tova_pix info_pix = inout_table_rec->fTableInfo;
    // The info node is made once per table and then kept. Its reference goes into the caller's
    // copy and into the tree, so that both agree even if a later step fails.
    if (info_pix == tova_pix_nil) {
        info_pix = TTree_AddZeroNode(Tree(self), int32_t(sizeof(TEditorTableInfo)));
        if (info_pix == tova_pix_nil)
            return tova_false;
        inout_table_rec->fTableInfo = info_pix;
        EditItem<TEditorTableItem>(self, in_table_pix, [&](TEditorTableItem* r) { r->fTableInfo = info_pix; });
    }
    TPageEditor_FreeTableInfo(self, info_pix);
    int32_t rows = 0, cols = 0, captions = 0;
    if (!TPageEditor_CountTableGrid(self, in_table_pix, &rows, &cols, &captions))
        return tova_false;
    TEditorTableInfo info{};
    info.fRows = rows;
    info.fCols = cols;
    info.fCaptionCount = captions;
    // The division guards `rows * cols`, and the chain stops at the first array that cannot be
    // had.
    const bool made = rows <= INT32_MAX / Max(cols, 1) &&
                      NewArray(rows * cols, int32_t(sizeof(TEditorTableCell)), &info.fCells) &&
                      NewArray(cols, int32_t(sizeof(TEditorTableCol)), &info.fColInfo) &&
                      NewArray(rows, int32_t(sizeof(TEditorTableRow)), &info.fRowInfo) &&
                      NewArray(captions, int32_t(sizeof(TEditorTableCaption)), &info.fCaptions);
    // The handles go into the node before the result is looked at, so that
    // TPageEditor_FreeTableInfo can release those arrays that were made.
    EditItem<TEditorTableInfo>(self, info_pix, [&](TEditorTableInfo* r) { *r = info; });
    if (!made) {
        TPageEditor_FreeTableInfo(self, info_pix);
        return tova_false;
    }
    TEditorTableView view;
    TPageEditor_LockTableInfo(self, info_pix, &view);
    // With separate borders both edges are simply border plus padding. For collapsed borders
    // TPageEditor_CollapseBorders replaces them further on.
    for (int32_t side = 0; side < 4; ++side)
        view.fInfo->fOuterEdge[side] = view.fInfo->fInnerEdge[side] =
            inout_table_rec->fBorderWidth[side] + inout_table_rec->fPadding[side];
    bool ok = TPageEditor_FillTableGrid(self, in_table_pix, &view) && TPageEditor_PrepareCells(self, in_table_pix, &view);
    if (ok) {
        *inout_table_rec = ReadItem<TEditorTableItem>(self, in_table_pix);
        TPageEditor_TableColumnsFromCells(&view, inout_table_rec->fSpacingX, inout_table_rec->fGivenWidth,
                                          inout_table_rec->fWidthAuto);
    }
    // The arrays must be unlocked before a failed grid is freed.
    TPageEditor_UnlockTableInfo(self, info_pix, &view);
    if (!ok)
        TPageEditor_FreeTableInfo(self, info_pix);
    return ok ? tova_true : tova_false;
}

// ---- Widths ------------------------------------------------------------------------------
int32_t TPageEditor_TableAvailWidth(TPageEditor* self, tova_pix in_table_pix, const TEditorTableInfo* in_info)
{
    const tova_pix wrapper_pix = TTree_Parent(Tree(self), in_table_pix);
    Check(IsType(self, wrapper_pix, TOVA_EDITOR_TYPEID_BLOCK), "block->fType->fID == TOVA_EDITOR_TYPEID_BLOCK");
    if (!IsType(self, wrapper_pix, TOVA_EDITOR_TYPEID_BLOCK))
        return -1;
    const auto wrapper = ReadItem<TEditorBlockItem>(self, wrapper_pix);
    // A wrapper without an element is treated as an ordinary table in the flow.
    const int32_t kind = wrapper.fElement ? TPageEditor_ElementKind(self, wrapper.fElement) : TOVA_EDITOR_BIND_TABLE;
    const tova_pix container_pix = TPageEditor_FindAncestorByType(self, wrapper_pix, TOVA_EDITOR_TYPEID_BLOCK);
    // Positioned tables, and tables without a block around them, have no limit, which is reported
    // as -1.
    if (container_pix == tova_pix_nil || kind == TOVA_EDITOR_BIND_POSITIONEDTABLE)
        return -1;
    const auto container = ReadItem<TEditorBlockItem>(self, container_pix);
    // A block whose width follows its content: its limit, INT_MAX for none.
    const auto follows_content = [&](tova_pix pix) {
        const int32_t limit = TPageEditor_BlockWidthLimit(self, pix);
        return limit == INT_MAX ? -1 : limit;
    };
    int32_t width = -1;
    if (kind == TOVA_EDITOR_BIND_FLOATTABLE) {
        // The float's outer block: its width follows its content.
        width = (container.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH) ? follows_content(container_pix)
                                                                     : container.fContentWidth;
        // The float's own block sets no limit, so the block that holds the float is asked next.
        if (width == -1) {
            const tova_pix holder = TPageEditor_FindAncestorByType(self, container_pix, TOVA_EDITOR_TYPEID_BLOCK);
            if (holder != tova_pix_nil) {
                const auto h = ReadItem<TEditorBlockItem>(self, holder);
                width = (h.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH) ? follows_content(holder) : h.fContentWidth;
            }
        }
    } else if (container.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH) {
        width = follows_content(container_pix);
    } else {
        // An ordinary table gets the room between the floats at the height where its wrapper
        // starts.
        const TEditorBlockBoxStyle container_box = BlockBoxOf(self, container.fBoxStyle);
        const int32_t clear = BlockBoxOf(self, wrapper.fBoxStyle).fClear;
        int32_t y = 0, left = 0, right = 0;
        (void)TPageEditor_BlockTop(self, wrapper_pix, clear, container_pix, &container_box, &y);
        TPageEditor_LineSpanAt(self, container_pix, y, &left, &right);
        width = right - left;
        // If the table cannot even have its minimum width there, the room below all floats is
        // taken. With a container of 600, a float of 250 and a minimum of 400, the 350 beside the
        // float are too few, and below it the table gets 600. A wrapper that clears both sides is
        // already below them.
        if (width < in_info->fMinWidth && clear != TOVA_STYLE_ENUM_BOTH) {
            int32_t below = 0;
            (void)TPageEditor_BlockTop(self, wrapper_pix, TOVA_STYLE_ENUM_BOTH, container_pix, &container_box, &below);
            TPageEditor_LineSpanAt(self, container_pix, below, &left, &right);
            width = right - left;
            // The wrapper is marked only when clearing really moves it down.
            if (below > y)
                EditItem<TEditorBlockItem>(self, wrapper_pix,
                                           [](TEditorBlockItem* r) { r->fBlockFlag |= kWrapperBelowFloats; });
        }
    }
    if (width == -1)
        return -1;
    // Cut off at 0 so that large margins cannot yield -1, which would read as no limit.
    return Max(0, width - wrapper.fMarginLeft - wrapper.fMarginRight);
}

tova_bool TPageEditor_CanFoldTable(TPageEditor* self, tova_pix in_table_pix, TEditorTableItem* in_table_rec)
{
    TEditorTableView view;
    // True means that nothing speaks against folding. A refusal is also left in the editor's
    // flags, and that is where TPageEditor_LayoutTableWidths picks it up.
    if (!TPageEditor_LockTableInfo(self, in_table_rec->fTableInfo, &view))
        return tova_true;
    const int32_t rows = view.fInfo->fRows;
    const int32_t cols = view.fInfo->fCols;
    int32_t cells = 0, images = 0;
    bool mixed = false;
    for (int32_t r = 0; r < rows && !mixed; ++r) {
        int32_t changes = 0;
        for (int32_t j = 0; j < cols; ++j) {
            const TEditorTableCell& cell = view.fCells[r * cols + j];
            if (!(cell.fCellFlag & TOVA_EDITOR_CELL_ORIGIN))
                continue;
            ++cells;
            const tova_pix block = ContentBlock(self, cell.fCell);
            const uint32_t flags = block ? ReadItem<TEditorBlockItem>(self, block).fBlockFlag : 0;
            const bool text = (flags & kCellHasText) != 0;
            const bool image = !text && (flags & kCellHasImage) != 0;
            images += image ? 1 : 0;
            // `changes` is even while the last cell that counted was text (or there was none) and
            // odd after an image. Image, text, image in one row gives 3, which makes the row
            // mixed; a row of images alone stays at 1. A cell with both text and image counts as
            // text.
            if ((image && changes % 2 == 0) || (text && changes % 2 == 1))
                ++changes;
        }
        mixed = changes > 2;
    }
    TPageEditor_UnlockTableInfo(self, in_table_rec->fTableInfo, &view);
    (void)in_table_pix;
    // Folding is refused when at least two thirds of the cells are images and no row is mixed: 6
    // images among 9 cells give 36 against 36 and refuse, 5 give 30 and allow it. The products are
    // taken in 64 bits to avoid overflow.
    if (mixed || int64_t(images) * 6 < int64_t(cells) * 4)
        return tova_true;
    self->fEditorFlag |= TOVA_EDITOR_FLAG_TABLE_RETRY;
    return tova_false;
}

void TPageEditor_CentreCellBand(TPageEditor* self, TEditorTableView* in_view, int32_t in_row, int32_t in_first,
                                int32_t in_end, int32_t in_width)
{
    const int32_t cols = in_view->fInfo->fCols;
    int32_t left = INT_MAX, right = INT_MIN;
    for (int32_t j = in_first; j < in_end; ++j) {
        const TEditorTableCell& cell = in_view->fCells[in_row * cols + j];
        if (!(cell.fCellFlag & TOVA_EDITOR_CELL_ORIGIN))
            continue;
        const auto item = ReadItem<TEditorCellItem>(self, cell.fCell);
        left = Min(left, item.fX);
        right = Max(right, item.fX + item.fWidth);
    }
    // Without any cell in the band `left` is still INT_MAX and the first test ends the call before
    // the subtraction could overflow. A band wider than the table is not moved.
    if (left > right || right - left > in_width)
        return;
    // Makes the room on both sides equal: cells from 10 to 110 in a width of 200 move by (200 -
    // 110 - 10) / 2 = 40 to 50 to 150. A band is never moved to the left.
    const int32_t dx = (in_width - right - left) / 2;
    if (dx <= 0)
        return;
    Check(right + dx <= in_width, "right + dx <= in_width");
    for (int32_t j = in_first; j < in_end; ++j) {
        const TEditorTableCell& cell = in_view->fCells[in_row * cols + j];
        if (cell.fCellFlag & TOVA_EDITOR_CELL_ORIGIN)
            EditItem<TEditorCellItem>(self, cell.fCell, [&](TEditorCellItem* r) { r->fX += dx; });
    }
}

namespace {

// Cells across each row at the columns' final widths; the x reached.
int32_t PlaceCellsAcross(TPageEditor* self, TEditorTableView* view, int32_t TEditorTableCol::*final_width,
                         int32_t spacing, int32_t width, bool folded)
{
    const TEditorTableInfo& info = *view->fInfo;
    const int32_t rows = info.fRows;
    const int32_t cols = info.fCols;
    // Cells may lie between `start` and `limit`, which leave out the outer edges and one spacing
    // on either side.
    const int32_t start = info.fOuterEdge[kLeft] + spacing;
    const int32_t limit = width - spacing - info.fOuterEdge[kRight];
    int32_t reached = start;
    for (int32_t r = 0; r < rows; ++r) {
        // `x` runs on as if the row were not folded, and `offset` is what the bands so far have
        // taken off it. The cell's real position is the difference.
        int32_t x = start;
        int32_t offset = 0;
        int32_t band_first = 0;
        bool row_folded = false;
        for (int32_t j = 0; j < cols; ++j) {
            TEditorTableCell& cell = view->fCells[r * cols + j];
            if (cell.fCellFlag & TOVA_EDITOR_CELL_ORIGIN) {
                // A spanning cell also takes the spacings between its columns: three columns of 50
                // with a spacing of 2 make 154.
                int32_t w = (cell.fColSpan - 1) * spacing;
                for (int32_t k = j; k < j + cell.fColSpan; ++k)
                    w += view->fCols[k].*final_width;
                auto item = ReadItem<TEditorCellItem>(self, cell.fCell);
                int32_t at = x - offset;
                // A new band begins where the cell would pass the limit, but not when it is at the
                // start already, since a new band would gain it nothing. With no room between
                // start and limit, each cell begins its own band.
                if (folded && (limit <= start || (at + w > limit && at > start))) {
                    // Brings the cell to the start and shifts those after it by the same amount.
                    // With start 10, limit 310 and a cell 100 wide at 250, the offset grows by
                    // 240.
                    offset += at - start;
                    at = start;
                    cell.fCellFlag |= TOVA_EDITOR_CELL_BAND;
                    if (limit > start)
                        w = Min(w, limit - start);
                    // The band before this one is complete now and can be centred. A row whose
                    // first cell begins a band has nothing before it.
                    if (row_folded || j > band_first)
                        TPageEditor_CentreCellBand(self, view, r, band_first, j, width);
                    band_first = j;
                    row_folded = true;
                }
                // For collapsed borders a positive share extends the box over the line and a
                // negative one draws it in: a left share of -2 at 100 gives 102, and the width
                // shrinks by the same 2.
                item.fX = at - cell.fCollapse[kLeft];
                item.fWidth = w + cell.fCollapse[kLeft] + cell.fCollapse[kRight];
                // No rule is wanted on the right, so the cell also covers the spacing there and
                // leaves no gap.
                if (item.fEdgeFlag[kRight] & TOVA_EDITOR_EDGE_NORULE)
                    item.fWidth += spacing;
                EditItem<TEditorCellItem>(self, cell.fCell, [&](TEditorCellItem* rec) {
                    rec->fX = item.fX;
                    rec->fWidth = item.fWidth;
                });
                int32_t content_x = 0;
                if (item.fBoxStyle != tova_pix_nil) {
                    const TEditorCellBoxStyle box = CellBoxOf(self, item);
                    content_x = box.fBorderWidth[kLeft] + box.fPadding[kLeft];
                }
                const tova_pix base = ContentBase(self, cell.fCell);
                if (base != tova_pix_nil)
                    EditItem<TEditorFloatBaseItem>(self, base, [&](TEditorFloatBaseItem* rec) { rec->fX = content_x; });
            }
            // Advances for covered positions as well, as their columns take up width all the same.
            x += spacing + view->fCols[j].*final_width;
        }
        if (row_folded)
            TPageEditor_CentreCellBand(self, view, r, band_first, cols, width);
        reached = Max(reached, folded ? x - offset : x);
    }
    // Without rows no cell moved the position, but the columns still give the table its width.
    if (rows == 0) {
        reached = start;
        for (int32_t j = 0; j < cols; ++j)
            reached += spacing + view->fCols[j].*final_width;
    }
    return reached;
}

}  // namespace

// Turns the widths found by TPageEditor_MeasureTable into positions: the columns get their final
// width, then cells and captions are placed, and last the table's own box is set in the passed
// record and in the tree. A table without an info is left as it is and gives true.
tova_bool TPageEditor_LayoutTableWidths(TPageEditor* self, tova_pix in_table_pix, TEditorTableItem* inout_table_rec)
{
    TEditorTableItem& table = *inout_table_rec;
    TEditorTableView view;
    if (!TPageEditor_LockTableInfo(self, table.fTableInfo, &view))
        return tova_true;
    TEditorTableInfo& info = *view.fInfo;
    const bool collapsed = table.fBorderCollapse == TOVA_STYLE_ENUM_COLLAPSE;
    // Collapsed tables are left out because their edges are shares of the winning borders, which
    // border plus padding would overwrite.
    if (PaneFits(self) && !collapsed)
        for (const int32_t side : {kLeft, kRight})
            info.fOuterEdge[side] = info.fInnerEdge[side] = table.fBorderWidth[side] + table.fPadding[side];
    const bool folding = TableLayoutMode(self) == kFoldingLayout;
    // The answer is not used directly: a refusal sets the retry flag in the editor, and fMayFold
    // below is read from that flag.
    if (folding)
        (void)TPageEditor_CanFoldTable(self, in_table_pix, &table);
    TEditorTableWidths widths{};
    widths.fGivenWidth = table.fGivenWidth;
    widths.fWidthAuto = table.fWidthAuto;
    widths.fSpacing = table.fSpacingX;
    widths.fFitPane = PaneFits(self) ? tova_true : tova_false;
    widths.fMayFold = folding && !(self->fEditorFlag & TOVA_EDITOR_FLAG_TABLE_RETRY) ? tova_true : tova_false;
    widths.fLimited = PaneFits(self) || folding ? tova_true : tova_false;
    // Asked only when a limit applies, since the call may also mark the wrapper as lying below the
    // floats.
    widths.fAvailWidth = widths.fLimited ? TPageEditor_TableAvailWidth(self, in_table_pix, &info) : -1;
    const auto final_width = TPageEditor_LayoutColumnWidths(&view, &widths);
    // Squeezing the columns may have lowered the spacing, and the cells must be placed with the
    // same value the widths were worked out with.
    table.fSpacingX = widths.fSpacing;
    const bool folded = (info.fTableFlag & TOVA_EDITOR_TABLE_FOLDED) != 0;
    const int32_t reached = PlaceCellsAcross(self, &view, final_width, table.fSpacingX, widths.fWidth, folded);
    // `reached` already includes the spacing after the last column. With two columns of 50,
    // spacing 2 and outer edges of 1 it is 107, and the table is 108 wide. A folded table has the
    // width it was folded into.
    const int32_t content = info.fCols == 0 || folded ? widths.fWidth : reached + info.fOuterEdge[kRight];
    for (int32_t i = 0; i < info.fCaptionCount; ++i) {
        const tova_pix caption = view.fCaptions[i].fCaption;
        if (caption == tova_pix_nil)
            continue;
        const auto c = ReadItem<TEditorCaptionItem>(self, caption);
        EditItem<TEditorCaptionItem>(self, caption, [&](TEditorCaptionItem* r) {
            r->fX = c.fMargin[kLeft];
            r->fWidth = Max(0, content - c.fMargin[kLeft] - c.fMargin[kRight]);
        });
        const tova_pix base = ContentBase(self, caption);
        if (base != tova_pix_nil)
            EditItem<TEditorFloatBaseItem>(self, base, [&](TEditorFloatBaseItem* r) {
                r->fX = c.fBorderWidth[kLeft] + c.fPadding[kLeft];
            });
    }
    // The two edges are equal for separate borders, which gives 0. With collapsed borders the
    // table moves in by the part of the cells' borders that its own edge does not cover: inner 2
    // and outer 0 give 2.
    table.fX = info.fInnerEdge[kLeft] - info.fOuterEdge[kLeft];
    table.fWidth = content;
    table.fBoxLeft = 0;
    table.fBoxRight = content + (info.fInnerEdge[kRight] - info.fOuterEdge[kRight]) + table.fX;
    TPageEditor_UnlockTableInfo(self, table.fTableInfo, &view);
    // The whole record is written, with the lowered spacing, so the passed copy must not be older
    // than the tree.
    EditItem<TEditorTableItem>(self, in_table_pix, [&](TEditorTableItem* r) { *r = table; });
    return tova_true;
}

}  // namespace tova2
