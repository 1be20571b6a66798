// Table layout, the width-measure pass: the table record, the grid with its
// spans and row-group order, the measures of cells, captions and float bases,
// the cells' edge classes, the HTML rules and the collapsing border model.
#include "tova/libwww/layout/tova_editor_table.h"

#include <climits>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_selection.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_editor_style_marquee.h"
#include "tova/libwww/layout/tova_editor_style_replaced.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

using editorsteps::TypeOf;
using editorsteps::Parent;
using editorsteps::First;
using editorsteps::Next;
using editorsteps::Max;
using editorsteps::Min;
// Nil gives false, so callers may pass a missing block; ElementOfBlock still tests for nil itself,
// because "not anonymous" does not mean that there is an item.
bool IsAnonymous(TPageEditor* e, tova_pix pix)
{
    return pix && (TPageEditor_ItemVariantFlag(e, pix) & TOVA_EDITOR_COMMONVARIANT_ANONYMOUS) != 0;
}

// A span word as the page left it, cut to what the grid can hold.
int32_t Bounded(int32_t span, int32_t limit) { return span < 0 ? 0 : (span > limit ? limit : span); }

// CountGrid and PlaceGroupCells both start their cells_after countdown from this number, so it
// must count exactly the items those loops treat as cells: TCELL children and nothing else.
int32_t CellsOfRow(TPageEditor* e, tova_pix row)
{
    int32_t n = 0;
    for (tova_pix cell = First(e, row); cell; cell = Next(e, cell))
        if (TypeOf(e, cell) == TOVA_EDITOR_TYPEID_TCELL) ++n;
    return n;
}

// A cell's column span cut to the grid's columns, leaving each of the
// `cells_after` cells after it in its row a column of its own: a span as
// wide as the grid would otherwise leave them none, and they were lost.
int32_t ColumnSpanOf(TPageEditor* e, tova_pix cell, int32_t column, int32_t cells_after)
{
    // A negative word becomes 0 and 0 is kept as a value of its own: CountGrid lets such a cell
    // count for one column, PlaceGroupCells lets it reach to the last column.
    const int32_t span = Bounded(TPageEditor_CellWord(e, cell, TOVA_EDITOR_TCELL_COLSPAN), TOVA_TABLE_MAX_COLSPAN);
    // The limit here is the largest span, not the table's final column count, which CountGrid is
    // still working out. If the limit were 100, a span of 100 at column 0 with 2 cells after it
    // would be cut to 98, and those two would get columns 98 and 99. The inner Max keeps at least
    // one column for the cell itself.
    return span <= 1 ? span : Min(span, Max(TOVA_TABLE_MAX_COLSPAN - column - cells_after, 1));
}

// Pins a tree item and gives its record; the pointer holds only until the matching Unlock. Nil
// gives nullptr, and Unlock ignores nil too, so a caller can lock, test and unlock without a
// branch around the pair.
template <typename Record>
Record* Lock(TPageEditor* e, tova_pix pix)
{
    return pix ? static_cast<Record*>(TTree_LockItem(&e->fTree, pix)) : nullptr;
}
void Unlock(TPageEditor* e, tova_pix pix)
{
    if (pix) TTree_UnlockItem(&e->fTree, pix);
}

// An anonymous block has no element of its own to read a style from, so it counts as having none.
// Callers take nil as "no style step needed", not as a failure.
tova_pix ElementOfBlock(TPageEditor* e, tova_pix block)
{
    return block && !IsAnonymous(e, block) ? TPageEditor_Read(e, block, &TEditorBlock::fElement) : tova_pix_nil;
}

// ---- Counting the grid -----------------------------------------------------------------------------
struct Occupancy {
    // One entry per column: the first row in which that column is free again. A cell spanning rows
    // 3 and 4 stores 5, so the column is taken while the entry is greater than the current row.
    int32_t* fEnds = nullptr;
    int32_t fCount = 0;
    int32_t fRoom = 0;
    // A table without cells never grew the list: the tank's free would log
    // a nil address as a wild one.
    ~Occupancy()
    {
        if (fEnds) tova_std_memory_free(fEnds);
    }
    // Room grows from 16 by doubling. When the realloc fails the old list is still owned by fEnds
    // and goes in the destructor, so the caller can simply return false.
    bool Append(int32_t value)
    {
        if (fCount == fRoom) {
            const int32_t room = fRoom ? fRoom * 2 : 16;
            auto* grown = static_cast<int32_t*>(tova_std_memory_realloc(fEnds, room * int32_t(sizeof(int32_t))));
            if (!grown) return false;
            fEnds = grown;
            fRoom = room;
        }
        fEnds[fCount++] = value;
        return true;
    }
};

// The row after the last one a span covers: row 3 with span 2 gives 5. A span of 0 gives INT_MAX,
// meaning open until the group ends, and a real end is capped one below that, so that the test for
// INT_MAX in PlaceGroupCells cannot take a very long span for an open one.
int32_t EndRow(int32_t row, int32_t span)
{
    if (span <= 0) return INT_MAX;
    const int64_t end = int64_t(row) + span;
    return end >= INT_MAX ? INT_MAX - 1 : int32_t(end);
}

// A dry run of PlaceGroupCells that only finds how many rows, columns and captions to allocate.
// The two must step over taken columns and cut spans in the same way, or cells would be placed
// otherwise than they were counted. Groups are taken in document order here; as occupancy starts
// anew with each group, the later reordering of header and footer groups does not change the
// column count. False only when memory runs out.
bool CountGrid(TPageEditor* e, tova_pix table, int32_t* out_rows, int32_t* out_cols, int32_t* out_captions)
{
    Occupancy occupancy;
    int32_t r = 0, cols = 0, captions = 0;
    for (tova_pix part = First(e, table); part; part = Next(e, part)) {
        const int32_t id = TypeOf(e, part);
        if (id == TOVA_EDITOR_TYPEID_TCAPTION) {
            ++captions;
            continue;
        }
        // Column elements add no columns: the grid is as wide as its cells make it, and
        // FillColumnGroup later drops any column records beyond that.
        if (id == TOVA_EDITOR_TYPEID_TCOL || id == TOVA_EDITOR_TYPEID_TCOLGROUP) continue;
        if (id != TOVA_EDITOR_TYPEID_TBODY) {
            TOVA_ASSERT_MSG(false, "tova_false");
            continue;
        }
        for (tova_pix row = First(e, part); row; row = Next(e, row)) {
            if (TypeOf(e, row) != TOVA_EDITOR_TYPEID_TROW) {
                TOVA_ASSERT_MSG(false, "tova_false");
                continue;
            }
            // The countdown runs over the row's cells as they are met, so at each cell it holds
            // how many still need a column to the right of it.
            int32_t c = 0, cells_after = CellsOfRow(e, row);
            for (tova_pix cell = First(e, row); cell; cell = Next(e, cell)) {
                if (TypeOf(e, cell) != TOVA_EDITOR_TYPEID_TCELL) continue;
                --cells_after;
                while (c < occupancy.fCount && occupancy.fEnds[c] > r) ++c;
                // Cells past the last column the grid may have get no slot.
                if (c >= TOVA_TABLE_MAX_COLSPAN) break;
                int32_t colspan = ColumnSpanOf(e, cell, c, cells_after);
                // A span of 0 takes one column in the count. It cannot reach "to the last column"
                // yet, because the last column is what this pass is finding.
                if (colspan == 0) colspan = 1;
                const int32_t end =
                    EndRow(r, Bounded(TPageEditor_CellWord(e, cell, TOVA_EDITOR_TCELL_ROWSPAN), TOVA_TABLE_MAX_ROWSPAN));
                const int32_t last = Min(c + colspan, TOVA_TABLE_MAX_COLSPAN);
                // Below the column limit c is at most fCount, so a column not in the list yet is
                // appended exactly at its own index. A column still held by a row span from above
                // keeps the later of the two ends, as a wide column span may run across it.
                for (int32_t k = c; k < last; ++k) {
                    if (k < occupancy.fCount) occupancy.fEnds[k] = Max(occupancy.fEnds[k], end);
                    else if (!occupancy.Append(end)) return false;
                }
                // Only a column in which some cell starts is counted. A lone cell with a column
                // span of 5 makes a grid of one column, while a span of 3 followed by another cell
                // makes four, since the second cell starts at column 3. Columns that exist only
                // inside a span are cut off when the cell is placed.
                cols = Max(cols, c + 1);
                c += colspan;
            }
            // The row counts even when its cells were cut off or it has none, which keeps this
            // number in step with fCurRow in the placing pass.
            ++r;
        }
        // Every span ends with its group, as the cells are placed: one
        // reaching past it would push the next group's cells into columns
        // that no cell fills.
        for (int32_t k = 0; k < occupancy.fCount; ++k) occupancy.fEnds[k] = 0;
    }
    *out_rows = r < 0 ? 0 : r;
    *out_cols = cols;
    *out_captions = captions;
    return true;
}

// ---- Filling the grid ------------------------------------------------------------------------------
int32_t TableLayoutOf(TPageEditor* e, tova_pix table) { return TPageEditor_TableLayout(e, table); }

// Fills the slot in fCurCell with the cell's content widths, without its borders and padding;
// PrepareCellBorders adds those once the rules are known. The caller must have set fColSpan
// before. Applying the cell's box style comes first, as the flags and the specified width are read
// from the cell afterwards.
tova_bool MeasureCell(TPageEditor* e, tova_pix table, tova_pix cell, TTableGridState* s)
{
    const tova_pix block = TPageEditor_TableContentBlock(e, cell);
    const tova_pix element = ElementOfBlock(e, block);
    if (element && !TPageEditor_ApplyCellBoxStyle(e, element)) return tova_false;
    TTableCellInfo* ci = s->fCurCell;
    const tova_pix base = First(e, cell);
    if (TableLayoutOf(e, table) == TOVA_STYLE_ENUM_FIXED) {
        // Fixed layout does not look at the content, so the nested measure is left out and the
        // widths are 0. The bits set by hand include 0x40 and 0x100, which MeasureFloatBaseWidths
        // would otherwise set on the base.
        TPageEditor_EditAs<TEditorFloatBase>(e, base, [](TEditorFloatBase* f) { f->fFlag |= 0x40 | 0x80 | 0x100; });
        ci->fFitWidth = ci->fMinWidthBP = ci->fMaxWidthBP = ci->fNaturalMax = 0;
    } else {
        if (!TPageEditor_MeasureHolderContent(e, cell)) return tova_false;
        // The results are read back from the cell's words rather than handed over, because
        // MeasureHolderContent may find the cell measured already and return at once; the words
        // then hold the earlier measure.
        const int32_t minimum = TPageEditor_CellWord(e, cell, TOVA_EDITOR_TCELL_CONTENTMIN);
        const int32_t maximum = TPageEditor_CellWord(e, cell, TOVA_EDITOR_TCELL_CONTENTMAX);
        const int32_t fit = TPageEditor_CellWord(e, cell, TOVA_EDITOR_TCELL_CONTENTFIT);
        ci->fFitWidth = fit;
        ci->fMinWidthBP = minimum;
        ci->fMaxWidthBP = ci->fNaturalMax = maximum;
    }
    const uint32_t flags = uint32_t(TPageEditor_CellWord(e, cell, TOVA_EDITOR_TCELL_FLAGWORD));
    const int32_t specified = TPageEditor_CellWord(e, cell, TOVA_EDITOR_TCELL_SPECWIDTH);
    ci->fSpanWeight = ci->fColSpan;
    // The value -1 stands for no pixel width, here and in PrepareCellBorders, which leaves it
    // untouched when it widens the other measures.
    ci->fPixelWidth = (flags & TOVA_EDITOR_TCELL_FLAG_WIDTHPX) ? specified : -1;
    if (flags & TOVA_EDITOR_TCELL_FLAG_WIDTHPERCENT) {
        // The slot comes from zeroed memory, so the maximum starts from 0. A cell with a
        // percentage gives up its span weight, which otherwise equals the columns it spans.
        ci->fPercent = Max(ci->fPercent, specified);
        ci->fSpanWeight = 0;
    }
    // Without wrapping the minimum rises. In display mode 2 it becomes the natural maximum
    // whatever width is given. Otherwise a pixel width lifts both bounds: content of 50 to 120
    // with a width of 200 becomes 200 to 200, and content of 50 to 300 becomes 200 to 300. With no
    // pixel width the minimum is simply the maximum.
    if (flags & TOVA_EDITOR_TCELL_FLAG_NOWRAP) {
        if (TPageEditor_TableDisplayMode(e) == 2) {
            ci->fMinWidthBP = ci->fNaturalMax;
        } else if (ci->fPixelWidth >= 0) {
            ci->fMinWidthBP = Max(ci->fMinWidthBP, ci->fPixelWidth);
            ci->fMaxWidthBP = Max(ci->fMaxWidthBP, ci->fPixelWidth);
        } else {
            ci->fMinWidthBP = ci->fMaxWidthBP;
        }
    }
    TOVA_ASSERT_MSG(ci->fMinWidthBP <= ci->fMaxWidthBP, "in_state->fCurCell->fMinWidthBP <= in_state->fCurCell->fMaxWidthBP");
    // The minimum must not exceed the maximum when the columns are weighed, so a measure that
    // breaks this is evened out upwards here, in builds where the assertion does nothing as well.
    if (ci->fMaxWidthBP < ci->fMinWidthBP) ci->fMaxWidthBP = ci->fMinWidthBP;
    // The cell's own words keep the widths as they are now, before the borders and padding are
    // added to the slot. The slot's values and these words therefore differ after
    // PrepareCellBorders.
    TPageEditor_SetCellWord(e, cell, TOVA_EDITOR_TCELL_MINBP, ci->fMinWidthBP);
    TPageEditor_SetCellWord(e, cell, TOVA_EDITOR_TCELL_MAXBP, ci->fMaxWidthBP);
    return tova_true;
}

// Writes one caption's widths into fCurCaption, margins, borders and padding included, so that
// MeasureTable can compare them directly with the table's widths. The fit width alone is the
// content's, without box or margins. The caller advances fCurCaption.
tova_bool MeasureCaption(TPageEditor* e, tova_pix caption, TTableGridState* s)
{
    const tova_pix block = TPageEditor_TableContentBlock(e, caption);
    const tova_pix element = ElementOfBlock(e, block);
    if (element && !TPageEditor_ReadCaptionSize(e, element)) return tova_false;
    if (!TPageEditor_MeasureHolderContent(e, caption)) return tova_false;
    // The copy has to be taken after the measure, which writes the three content widths into this
    // same record.
    const TEditorTCaption c = TPageEditor_CopyOf<TEditorTCaption>(e, caption);
    const int32_t minimum = c.fContentMin, maximum = c.fContentMax, fit = c.fContentFit;
    const int32_t box = c.fBorderWidth[TOVA_EDITOR_SIDE_LEFT] + c.fPadding[TOVA_EDITOR_SIDE_LEFT] +
                        c.fPadding[TOVA_EDITOR_SIDE_RIGHT] + c.fBorderWidth[TOVA_EDITOR_SIDE_RIGHT];
    TTableCaptionInfo* ci = s->fCurCaption;
    ci->fCaption = caption;
    ci->fMinWidth = minimum + box;
    ci->fMaxWidth = maximum + box;
    ci->fFitWidth = fit;
    // A specified width pins both bounds to one value, because the second line starts from the
    // minimum just raised. With a minimum of 80 a width of 200 gives 200 and 200; with a minimum
    // of 250 it gives 250 and 250. The content's maximum no longer counts then.
    if (c.fSpecifiedWidth >= 0) {
        ci->fMinWidth = Max(ci->fMinWidth, c.fSpecifiedWidth);
        ci->fMaxWidth = Max(ci->fMinWidth, c.fSpecifiedWidth);
    }
    const int32_t margins = c.fMargin[TOVA_EDITOR_SIDE_LEFT] + c.fMargin[TOVA_EDITOR_SIDE_RIGHT];
    ci->fMinWidth += margins;
    ci->fMaxWidth += margins;
    return tova_true;
}

// Gives PlaceGroupCells the row at which the group ends, beyond which no row span of the group may
// reach.
int32_t RowsOfGroup(TPageEditor* e, tova_pix group)
{
    int32_t n = 0;
    for (tova_pix row = First(e, group); row; row = Next(e, row))
        if (TypeOf(e, row) == TOVA_EDITOR_TYPEID_TROW) ++n;
    return n;
}

// Painting passes a cell with no slot over: it is never placed, and waiting
// for it would leave the rows after it unpainted.
void MarkNoSlot(TPageEditor* e, tova_pix cell, bool none)
{
    // The flag is set or cleared on every placing pass, so a cell that had no slot in an earlier
    // grid loses the mark when it gets one now. The other bits of the word are kept.
    const uint32_t flags = uint32_t(TPageEditor_CellWord(e, cell, TOVA_EDITOR_TCELL_FLAGWORD));
    const uint32_t mark = TOVA_EDITOR_TCELL_FLAG_NOSLOT;
    TPageEditor_SetCellWord(e, cell, TOVA_EDITOR_TCELL_FLAGWORD, int32_t(none ? flags | mark : flags & ~mark));
}

// The placing pass for one row group. It goes on from fCurRow, so the order in which FillGrid
// calls it is the order of the rows in the grid. Each cell takes the next free column, gets its
// spans cut to the group and the grid, and is measured at once. On return the occupancy is empty
// again for the next group. False when a cell cannot be measured.
tova_bool PlaceGroupCells(TPageEditor* e, tova_pix table, tova_pix group, TTableGridState* s)
{
    TTableInfo* info = s->fTableInfo;
    // Worked out before the loop, since fCurRow moves with every row placed.
    const int32_t group_end = s->fCurRow + RowsOfGroup(e, group);
    for (tova_pix row = First(e, group); row; row = Next(e, row)) {
        if (TypeOf(e, row) != TOVA_EDITOR_TYPEID_TROW) {
            TOVA_ASSERT_MSG(false, "TPageEditor_ItemTypeID(self, trow_pix) == TOVA_EDITOR_TYPEID_TROW");
            continue;
        }
        // Rows past a grid cut to the cell limit get no slots either.
        if (s->fCurRow >= info->fRows) {
            // Marks the cells of this row and of all rows after it in the group. fCurRow stays at
            // the grid's end, so a group placed later ends up here with its first row too.
            for (tova_pix rest = row; rest; rest = Next(e, rest))
                for (tova_pix cell = First(e, rest); cell; cell = Next(e, cell))
                    if (TypeOf(e, cell) == TOVA_EDITOR_TYPEID_TCELL) MarkNoSlot(e, cell, true);
            break;
        }
        s->fRows[s->fCurRow].fRow = row;
        s->fCurCol = 0;
        int32_t cells_after = CellsOfRow(e, row);
        for (tova_pix cell = First(e, row); cell; cell = Next(e, cell)) {
            if (TypeOf(e, cell) != TOVA_EDITOR_TYPEID_TCELL) continue;
            --cells_after;
            while (s->fCurCol < info->fCols && s->fCurRow < s->fColumns[s->fCurCol].fOccupiedUntil) ++s->fCurCol;
            // A cell the count left no column for gets no slot: a row of more
            // cells than the grid has columns ends there, and that is no broken
            // invariant.
            if (s->fCurCol >= info->fCols) {
                for (tova_pix rest = cell; rest; rest = Next(e, rest))
                    if (TypeOf(e, rest) == TOVA_EDITOR_TYPEID_TCELL) MarkNoSlot(e, rest, true);
                break;
            }
            MarkNoSlot(e, cell, false);
            // Slots lie row after row: in a grid of 4 columns, row 2 and column 1 are slot 9. The
            // row can be found again from this index by dividing by the column count, which the
            // end of this method relies on.
            const int32_t index = s->fCurRow * info->fCols + s->fCurCol;
            s->fCurCell = &s->fCells[index];
            // These two words are the way back from a cell to its slot; PrepareCellBorders finds
            // the slot by them.
            TPageEditor_SetCellWord(e, cell, TOVA_EDITOR_TCELL_ROW, s->fCurRow);
            TPageEditor_SetCellWord(e, cell, TOVA_EDITOR_TCELL_COLUMN, s->fCurCol);
            TTableCellInfo* ci = s->fCurCell;
            // Only the slot where a cell starts carries this flag and the cell's link. The other
            // slots a span covers stay without them, and CollapseTableBorders passes over them.
            ci->fFlags |= TOVA_TABLECELL_ORIGIN;
            ci->fCell = cell;
            const int32_t left = info->fCols - s->fCurCol;
            const int32_t colspan = ColumnSpanOf(e, cell, s->fCurCol, cells_after);
            // A span of 0 reaches to the last column but occupies one.
            ci->fColSpan = colspan == 0 ? left : Min(colspan, left);
            // What the cell blocks for its neighbours, as against what it spans. With a span of 0
            // in column 1 of a 4 column grid the span is 3, but the next cell of the row may still
            // start in column 2.
            const int32_t occupied = colspan == 0 ? 1 : ci->fColSpan;
            const int32_t rowspan = Bounded(TPageEditor_CellWord(e, cell, TOVA_EDITOR_TCELL_ROWSPAN), TOVA_TABLE_MAX_ROWSPAN);
            // A row span of 0 stays 0 for now, which makes EndRow give INT_MAX. The true number of
            // rows is filled in below, when the group has been placed.
            ci->fRowSpan = Min(rowspan, group_end - s->fCurRow);
            const int32_t end = EndRow(s->fCurRow, ci->fRowSpan);
            for (int32_t k = s->fCurCol; k < s->fCurCol + occupied; ++k) {
                // Where cells overlap in a column, the one reaching further down holds it. The
                // slot index is noted with the end so that an open span can be traced back to its
                // cell.
                if (s->fColumns[k].fOccupiedUntil < end) {
                    s->fColumns[k].fOccupiedUntil = end;
                    s->fColumns[k].fOccupyingCell = index;
                }
            }
            if (!MeasureCell(e, table, cell, s)) return tova_false;
            s->fCurCol += occupied;
        }
        ++s->fCurRow;
        s->fCurCol = 0;
    }
    // Closes the group. A cell whose span was open gets the rows from its own down to the last one
    // placed: one starting in row 3, with fCurRow at 6 now, spans 3. Clearing the occupancy
    // afterwards is what keeps spans from running into the next group.
    for (int32_t k = 0; k < info->fCols; ++k) {
        TTableColumnInfo& col = s->fColumns[k];
        if (col.fOccupiedUntil == INT_MAX && col.fOccupyingCell >= 0) {
            TTableCellInfo& ci = s->fCells[col.fOccupyingCell];
            ci.fRowSpan = s->fCurRow - col.fOccupyingCell / info->fCols;
        }
        col.fOccupiedUntil = 0;
        col.fOccupyingCell = -1;
    }
    return tova_true;
}

// Copies one column record onto one grid column. A width of -1 means none given. A percentage and
// any other width go to separate fields, and either one takes the column's automatic weight away.
// The column link stays nil when the group itself stands for the column, and ClassifyCellEdges
// then falls back to the group.
void FillColumn(TTableColumnInfo* col, const TEditorColumnRecord& rec, tova_pix group, tova_pix column)
{
    if (rec.fWidth != -1) {
        if (rec.fWidthUnit == TOVA_STYLE_UNIT_PERCENT) col->fPercent = Max(col->fPercent, rec.fWidth);
        else col->fMaxWidth = Max(col->fMaxWidth, rec.fWidth);
        col->fAutoWeight = 0;
    }
    col->fRelative = rec.fRelative;
    col->fGroup = group;
    col->fColumn = column;
}

// Fills grid columns from left to right, going on from fColumnsFilled, so groups have to be
// visited in document order. A group with column children takes its spans from them and ignores
// its own; one without children uses its own record. A span of 3 in a grid with 2 columns left
// fills those 2 and drops the rest.
void FillColumnGroup(TPageEditor* e, tova_pix group, TTableGridState* s)
{
    const int32_t cols = s->fTableInfo->fCols;
    tova_pix column = First(e, group);
    if (!column) {
        const TEditorColumnRecord rec = TPageEditor_Read(e, group, &TEditorColumn::fColumn);
        for (int32_t n = 0; n < Max(rec.fSpan, 0) && s->fColumnsFilled < cols; ++n)
            FillColumn(&s->fColumns[s->fColumnsFilled++], rec, group, tova_pix_nil);
        return;
    }
    for (; column; column = Next(e, column)) {
        if (TypeOf(e, column) != TOVA_EDITOR_TYPEID_TCOL) continue;
        const TEditorColumnRecord rec = TPageEditor_Read(e, column, &TEditorColumn::fColumn);
        for (int32_t n = 0; n < Max(rec.fSpan, 0) && s->fColumnsFilled < cols; ++n)
            FillColumn(&s->fColumns[s->fColumnsFilled++], rec, group, column);
    }
}

// Places every group of one kind, in document order among themselves. FillGrid calls it with 0 for
// the groups that go on top and with 2 for those that go to the bottom.
tova_bool PlaceGroupsOfKind(TPageEditor* e, tova_pix table, int32_t kind, TTableGridState* s)
{
    for (tova_pix part = First(e, table); part; part = Next(e, part))
        if (TypeOf(e, part) == TOVA_EDITOR_TYPEID_TBODY && TPageEditor_Read(e, part, &TEditorTBody::fGroupKind) == kind &&
            !PlaceGroupCells(e, table, part, s))
            return tova_false;
    return tova_true;
}

// Fills the whole grid from the item tree: header groups first, then captions, column groups and
// the remaining row groups as the document has them, then footer groups. A footer of one row
// written before a body of three rows still gets row 3. Edge classes are not worked out here,
// since a cell may be placed before the column group that covers it has been read.
tova_bool FillGrid(TPageEditor* e, tova_pix table, TTableGridState* s)
{
    // The array is zeroed when allocated, but 0 is a real slot index and a real width. The fields
    // where "none" has to be told apart from 0 therefore start at -1.
    for (int32_t k = 0; k < s->fTableInfo->fCols; ++k) {
        TTableColumnInfo& col = s->fColumns[k];
        col = TTableColumnInfo{};
        col.fOccupyingCell = -1;
        col.fPixelWidth = -1;
        col.fRelative = -1;
        col.fAutoWeight = 1;
    }
    s->fCurRow = s->fCurCol = s->fColumnsFilled = 0;
    s->fCurCell = s->fCells;
    s->fCurCaption = s->fCaptions;
    const uint32_t flags = uint32_t(TPageEditor_TableWord(e, table, TOVA_EDITOR_TABLE_FLAGWORD));
    if ((flags & TOVA_TABLE_HASHEADER) && !PlaceGroupsOfKind(e, table, 0, s)) return tova_false;
    for (tova_pix part = First(e, table); part; part = Next(e, part)) {
        switch (TypeOf(e, part)) {
        case TOVA_EDITOR_TYPEID_TCAPTION:
            // Guards the caption array, whose size was fixed by CountGrid.
            if (s->fCurCaption < s->fCaptions + s->fTableInfo->fCaptionCount) {
                if (!MeasureCaption(e, part, s)) return tova_false;
                ++s->fCurCaption;
            }
            break;
        case TOVA_EDITOR_TYPEID_TBODY: {
            const int32_t kind = TPageEditor_Read(e, part, &TEditorTBody::fGroupKind);
            // A header or footer group of a table not flagged for them stays in document order.
            const bool in_place = kind == 1 || (kind == 0 && !(flags & TOVA_TABLE_HASHEADER)) ||
                                  (kind == 2 && !(flags & TOVA_TABLE_HASFOOTER));
            if (in_place && !PlaceGroupCells(e, table, part, s)) return tova_false;
            break;
        }
        case TOVA_EDITOR_TYPEID_TCOLGROUP: FillColumnGroup(e, part, s); break;
        default: break;
        }
    }
    // Last, so that footer rows take the highest row numbers. When the grid was cut to the cell
    // limit these rows may find no slots left, and PlaceGroupCells marks their cells.
    if ((flags & TOVA_TABLE_HASFOOTER) && !PlaceGroupsOfKind(e, table, 2, s)) return tova_false;
    return tova_true;
}

// ---- Cell borders --------------------------------------------------------------------------------
tova_bool PrepareCellBorders(TPageEditor* e, tova_pix table, TTableGridState* s)
{
    // Both parameter words are joined into one mask of edge classes. ApplyCellRules matches it
    // against the classes of each cell side to decide which sides get a rule.
    const uint32_t mask = uint32_t(TPageEditor_TableWord(e, table, TOVA_EDITOR_TABLE_PARAM1)) |
                          uint32_t(TPageEditor_TableWord(e, table, TOVA_EDITOR_TABLE_PARAM2));
    for (tova_pix part = First(e, table); part; part = Next(e, part)) {
        if (TypeOf(e, part) != TOVA_EDITOR_TYPEID_TBODY) continue;
        for (tova_pix row = First(e, part); row; row = Next(e, row)) {
            if (TypeOf(e, row) != TOVA_EDITOR_TYPEID_TROW) {
                TOVA_ASSERT_MSG(false, "TPageEditor_ItemTypeID(self, trow_pix) == TOVA_EDITOR_TYPEID_TROW");
                continue;
            }
            for (tova_pix cell = First(e, row); cell; cell = Next(e, cell)) {
                if (TypeOf(e, cell) != TOVA_EDITOR_TYPEID_TCELL) continue;
                // Cells without a slot in this grid may still carry row and column words of an
                // earlier one. The range test and the comparison with the slot's own cell below
                // weed them out.
                const int32_t r = TPageEditor_CellWord(e, cell, TOVA_EDITOR_TCELL_ROW);
                const int32_t c = TPageEditor_CellWord(e, cell, TOVA_EDITOR_TCELL_COLUMN);
                if (r < 0 || c < 0 || r >= s->fTableInfo->fRows || c >= s->fTableInfo->fCols) continue;
                TTableCellInfo* ci = &s->fCells[r * s->fTableInfo->fCols + c];
                if (ci->fCell != cell) continue;
                // ClassifyCellEdges takes the cell's place from this cursor and not from the cell,
                // so the three fields have to be set before the call.
                s->fCurRow = r;
                s->fCurCol = c;
                s->fCurCell = ci;
                // The order matters: the classes come first because the rules are chosen by them,
                // and the rules come before the box style is read because they write the border
                // widths that are added up below.
                TPageEditor_ClassifyCellEdges(e, cell, s);
                if (ElementOfBlock(e, TPageEditor_TableContentBlock(e, cell)) && !TPageEditor_ApplyCellRules(e, cell, mask))
                    return tova_false;
                const TEditorCellBoxStyle* box = TPageEditor_LocateCellBoxStyle(e, cell);
                // The first term is widened to 64 bits, and with it the whole sum, so four large
                // edges cannot overflow.
                const int64_t add = int64_t(box->fBorderWidth[TOVA_EDITOR_SIDE_LEFT]) +
                                    box->fBorderWidth[TOVA_EDITOR_SIDE_RIGHT] + box->fPadding[TOVA_EDITOR_SIDE_LEFT] +
                                    box->fPadding[TOVA_EDITOR_SIDE_RIGHT];
                TPageEditor_UnlocateCellBoxStyle(e, cell);
                // Edges near the largest a width holds keep the cell there
                // instead of wrapping it round to a narrow one.
                auto widen = [add](int32_t& width) {
                    const int64_t v = width + add;
                    width = int32_t(v > INT_MAX ? INT_MAX : v < -INT_MAX ? -INT_MAX : v);
                };
                widen(ci->fMinWidthBP);
                widen(ci->fMaxWidthBP);
                widen(ci->fNaturalMax);
                // A given pixel width is the content's, so the edges come on top: 100 with borders
                // of 1 and padding of 4 on each side becomes 110. The value -1 must stay as it is,
                // or it would turn into a width.
                if (ci->fPixelWidth != -1) widen(ci->fPixelWidth);
            }
        }
    }
    return tova_true;
}

// Border style keywords the store has no constants for.
enum : int32_t { kDotted = 43, kDouble = 44, kGroove = 53, kOutset = 104, kRidge = 115 };

// Ranks styles for two borders of equal width, the higher number winning. Anything not listed
// ranks below all of these, which lets a real style take an edge that nobody has claimed yet.
int32_t BorderPriority(int32_t style)
{
    switch (style) {
    case kDouble: return 7;
    case TOVA_STYLE_ENUM_SOLID: return 6;
    case TOVA_STYLE_ENUM_DASHED: return 5;
    case kDotted: return 4;
    case kRidge: return 3;
    case kOutset: return 2;
    case kGroove: return 1;
    case TOVA_STYLE_ENUM_INSET: return 0;
    default: return -1;
    }
}

// Every slot edge along the box's sides that the box's own border beats takes it.
void MergeBox(TTableGridState* s, int32_t r, int32_t c, tova_pix box, int32_t colspan, int32_t rowspan,
              const int32_t widths[4], const int32_t styles[4])
{
    const int32_t R = s->fTableInfo->fRows, C = s->fTableInfo->fCols;
    // An empty grid or a cell without a span has no edges to take part in.
    if (colspan <= 0 || rowspan <= 0) return;
    // Spans may reach past the grid, for instance when its rows were cut to the cell limit, so the
    // far edges are those of the last slot inside it.
    const int32_t last_row = Min(r + rowspan, R) - 1, last_col = Min(c + colspan, C) - 1;
    auto slot = [&](int32_t row, int32_t col) -> TTableCellInfo& { return s->fCells[row * C + col]; };
    // Gives one slot edge to the box when its border is the stronger one. An edge between two
    // slots is stored in both, and both copies are written together, so comparing with one of them
    // is enough. An equal border does not take the edge: whoever was merged first keeps it, which
    // puts the table before its cells and an earlier cell before a later one.
    auto take = [&](TTableCellInfo& ci, int32_t side, int32_t other_side, TTableCellInfo* neighbour, int32_t box_side) {
        if (TableBorders_Compare(ci.fEdge[side], ci.fEdgeStyle[side], widths[box_side], styles[box_side]) >= 0) return;
        ci.fEdge[side] = widths[box_side];
        ci.fEdgeStyle[side] = styles[box_side];
        ci.fEdgeOwner[side] = box;
        if (neighbour) {
            neighbour->fEdge[other_side] = widths[box_side];
            neighbour->fEdgeStyle[other_side] = styles[box_side];
            neighbour->fEdgeOwner[other_side] = box;
        }
    };
    // Walks the top and bottom edges slot by slot, as a wide cell may win against one neighbour
    // and lose to the next. At the rim of the grid there is no neighbour, and only the slot's own
    // copy is written.
    for (int32_t col = c; col <= last_col; ++col) {
        take(slot(r, col), TOVA_EDITOR_SIDE_TOP, TOVA_EDITOR_SIDE_BOTTOM, r > 0 ? &slot(r - 1, col) : nullptr,
             TOVA_EDITOR_SIDE_TOP);
        take(slot(last_row, col), TOVA_EDITOR_SIDE_BOTTOM, TOVA_EDITOR_SIDE_TOP,
             last_row + 1 < R ? &slot(last_row + 1, col) : nullptr, TOVA_EDITOR_SIDE_BOTTOM);
    }
    for (int32_t row = r; row <= last_row; ++row) {
        take(slot(row, c), TOVA_EDITOR_SIDE_LEFT, TOVA_EDITOR_SIDE_RIGHT, c > 0 ? &slot(row, c - 1) : nullptr,
             TOVA_EDITOR_SIDE_LEFT);
        take(slot(row, last_col), TOVA_EDITOR_SIDE_RIGHT, TOVA_EDITOR_SIDE_LEFT,
             last_col + 1 < C ? &slot(row, last_col + 1) : nullptr, TOVA_EDITOR_SIDE_RIGHT);
    }
}

// Whether the box owns an edge of each side, and the widest edge along it.
void EdgeOwnership(TTableGridState* s, int32_t r, int32_t c, tova_pix box, int32_t colspan, int32_t rowspan,
                   bool owns[4], int32_t widths[4])
{
    // Reads what the calls of MergeBox have settled, so it makes sense only after all boxes were
    // merged and while fEdge still holds full border widths.
    const int32_t R = s->fTableInfo->fRows, C = s->fTableInfo->fCols;
    for (int32_t side = 0; side < 4; ++side) {
        // A box without slots owns all its sides. A table with an empty grid so keeps its own
        // borders.
        owns[side] = colspan <= 0 || rowspan <= 0;
        widths[side] = 0;
    }
    if (colspan <= 0 || rowspan <= 0) return;
    const int32_t last_row = Min(r + rowspan, R) - 1, last_col = Min(c + colspan, C) - 1;
    auto see = [&](int32_t row, int32_t col, int32_t side) {
        const TTableCellInfo& ci = s->fCells[row * C + col];
        // One slot edge won is enough to own the side, even when other parts of it went to
        // neighbours; the width reported is the widest along the side, whoever owns it.
        if (ci.fEdgeOwner[side] == box) owns[side] = true;
        widths[side] = Max(widths[side], ci.fEdge[side]);
    };
    for (int32_t col = c; col <= last_col; ++col) {
        see(r, col, TOVA_EDITOR_SIDE_TOP);
        see(last_row, col, TOVA_EDITOR_SIDE_BOTTOM);
    }
    for (int32_t row = r; row <= last_row; ++row) {
        see(row, c, TOVA_EDITOR_SIDE_LEFT);
        see(row, last_col, TOVA_EDITOR_SIDE_RIGHT);
    }
}

// ---- Float base measure -------------------------------------------------------------------------
struct Measure {
    // Running totals of one content walk: the widest line, the least width, the sum over all items
    // and the narrowest fit. They are 64 bits wide so that indents and sums cannot wrap on the
    // way; Clamp brings them back at the end.
    int64_t fMax = 0, fMin = 0, fSum = 0, fFit = 0;
};
// Negative margins can pull a measure below 0, and such a width becomes 0; one too large stops at
// INT_MAX.
int32_t Clamp(int64_t v) { return int32_t(v > INT_MAX ? INT_MAX : (v < 0 ? 0 : v)); }

// Borders and padding of both sides. MeasureFloatBaseWidths adds the same amount from the block's
// width info on the way down and subtracts this one on the way up, so the two have to agree, or
// the indent would drift for everything after the block.
int32_t BlockBox(TPageEditor* e, tova_pix block)
{
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(e, block);
    const int32_t v = box->fBorderWidth[TOVA_EDITOR_SIDE_LEFT] + box->fBorderWidth[TOVA_EDITOR_SIDE_RIGHT] +
                      box->fPadding[TOVA_EDITOR_SIDE_LEFT] + box->fPadding[TOVA_EDITOR_SIDE_RIGHT];
    TPageEditor_UnlocateBlockBoxStyle(e, block);
    return v;
}

// The block an element's table stands in: the table counts for it, with
// its wrapper's margins (unless it collapses) and its width, never below its
// minimum; the block itself counts nothing.
bool IsTableWrapper(TPageEditor* e, tova_pix block)
{
    // The display type alone does not decide: until a TABLE item really stands in the block it is
    // measured like any other block.
    if (TPageEditor_Read(e, block, &TEditorBlock::fBlockType) != TOVA_EDITOR_BOX_DISPLAY_TABLE) return false;
    for (tova_pix c = First(e, block); c; c = Next(e, c))
        if (TypeOf(e, c) == TOVA_EDITOR_TYPEID_TABLE) return true;
    return false;
}

// The side margins a block counts in a content measure. Those an in-flow
// block keeps were solved in the room it had then: before its cell has a
// width a block wider than none gets a right margin of minus its width, and
// would count nothing; in a wide cell it gets the rest, and the cell would
// keep that width. Its style's own margins count instead.
int64_t MeasuredMargins(TPageEditor* e, tova_pix block)
{
    // NestedTableWidths adds the wrapper's margins to the table's widths itself; counting them
    // here as well would add them twice.
    if (IsTableWrapper(e, block)) return 0;
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, block);
    int32_t own[4];
    // Only plain blocks are asked for their own margins. All other kinds, and a block for which
    // the call gives none, count the margins stored with the block.
    if (b.fBlockType == TOVA_EDITOR_BOX_DISPLAY_BLOCK && TPageEditor_OwnBlockMargins(e, ElementOfBlock(e, block), own))
        return int64_t(own[TOVA_EDITOR_SIDE_LEFT]) + own[TOVA_EDITOR_SIDE_RIGHT];
    return int64_t(b.fMargin[TOVA_EDITOR_SIDE_LEFT]) + b.fMargin[TOVA_EDITOR_SIDE_RIGHT];
}

// Tables being measured inside the one the walk measures; layout runs on
// the user-interface thread alone.
int32_t gNestedMeasures = 0;
// Bounds the stack depth of MeasureTable calling itself through the cells of nested tables.
constexpr int32_t kMaxNestedMeasures = 32;

// The fit, minimum and maximum of a table with its wrapper's margins, its
// own measure first when it has none; false when that measure fails.
bool NestedTableWidths(TPageEditor* e, tova_pix table, int32_t* out_fit, int32_t* out_min, int32_t* out_max)
{
    *out_fit = *out_min = *out_max = 0;
    // The info item is asked for again after a measure, as MeasureTable creates it when the table
    // has none.
    tova_pix info = TPageEditor_TableInfoOf(e, table);
    bool measured = false;
    // Any array at all shows that the table was measured, since a failed measure and FreeTableInfo
    // leave none. A table with no cells, columns or captions has no arrays either and is measured
    // anew each time, which costs little.
    if (const TTableInfo* t = Lock<TTableInfo>(e, info)) measured = t->fCells || t->fColumns || t->fCaptions;
    Unlock(e, info);
    if (!measured) {
        // Its own measure comes first; the outer box needs its widths. The
        // measure recurses through nested tables: a page nesting them deeper
        // than this has the deeper ones count nothing here (the formatting
        // walk, which does not recurse, still measures each on its own).
        if (gNestedMeasures >= kMaxNestedMeasures) return true;
        // The counter goes down again before the result is looked at, so a failed measure does not
        // use up a level for good.
        ++gNestedMeasures;
        const bool ok = TPageEditor_MeasureTable(e, table);
        --gNestedMeasures;
        if (!ok) return false;
        info = TPageEditor_TableInfoOf(e, table);
    }
    if (!info) return true;
    const tova_pix wrapper = Parent(e, table);
    // A pixel width of the wrapper comes first; a percentage is looked up only when there is none.
    // Both calls give -1 for "nothing specified", while 0 counts as a width.
    int32_t specified = TPageEditor_StyledBlockWidth(e, wrapper);
    if (specified < 0) specified = TPageEditor_FloatTablePercentWidth(e, wrapper);
    const bool collapse = TPageEditor_TableWord(e, table, TOVA_EDITOR_TABLE_COLLAPSE) == TOVA_STYLE_ENUM_COLLAPSE;
    int32_t margins = 0;
    if (TypeOf(e, wrapper) == TOVA_EDITOR_TYPEID_BLOCK && !collapse) {
        const TEditorBlock w = TPageEditor_CopyOf<TEditorBlock>(e, wrapper);
        margins = w.fMargin[TOVA_EDITOR_SIDE_LEFT] + w.fMargin[TOVA_EDITOR_SIDE_RIGHT];
    }
    TTableInfo* t = Lock<TTableInfo>(e, info);
    // The width is written into the record, not only into the results, so later readers of the
    // table's widths see it too. With a minimum of 120 and a maximum of 500, a width of 300 makes
    // both 300; with a minimum of 400 both become 400. Margins are left out of the record and
    // added to the results only.
    if (specified >= 0) {
        t->fMinWidth = Max(t->fMinWidth, specified);
        t->fMaxWidth = t->fMinWidth;
    }
    *out_fit = t->fFitWidth;
    *out_min = Clamp(int64_t(t->fMinWidth) + margins);
    *out_max = Clamp(int64_t(t->fMaxWidth) + margins);
    Unlock(e, info);
    return true;
}

// Adds a nested table to the totals of the walk that met it. The widths are moved out by x, the
// margins, borders and padding of the blocks around the table; the fit width is taken without it.
bool MeasureNestedTable(TPageEditor* e, tova_pix table, int64_t x, Measure* m)
{
    int32_t fit = 0, a = 0, b = 0;
    if (!NestedTableWidths(e, table, &fit, &a, &b)) return false;
    if (fit > m->fFit) m->fFit = fit;
    if (x + a > m->fMin) m->fMin = x + a;
    if (x + b > m->fMax) m->fMax = x + b;
    m->fSum += x + b;
    return true;
}

}  // namespace

// The block that holds the content of a cell or caption: the first child of its float base. Nil
// when the tree is not built that way, and callers then do without an element.
tova_pix TPageEditor_TableContentBlock(TPageEditor* editor, tova_pix holder)
{
    TPageEditor* e = editor;
    const tova_pix base = First(e, holder);
    if (TypeOf(e, base) != TOVA_EDITOR_TYPEID_FLOATBASE) return tova_pix_nil;
    const tova_pix block = First(e, base);
    return TypeOf(e, block) == TOVA_EDITOR_TYPEID_BLOCK ? block : tova_pix_nil;
}

// Stores the widest line of a horizontal marquee's content in the marquee item, where
// MeasureFloatBaseWidths picks it up. The two call each other for marquees nested in marquees. An
// item that is not a horizontal marquee with a float base is left alone and counts as success.
tova_bool TPageEditor_MeasureMarqueeWidth(TPageEditor* editor, tova_pix marquee)
{
    if (TypeOf(editor, marquee) != TOVA_EDITOR_TYPEID_MARQUEE || TPageEditor_MarqueeIsVertical(editor, marquee))
        return tova_true;
    const tova_pix base = First(editor, marquee);
    if (TypeOf(editor, base) != TOVA_EDITOR_TYPEID_FLOATBASE) return tova_true;
    int32_t widest = 0;
    if (!TPageEditor_MeasureFloatBaseWidths(editor, base, &widest, nullptr, nullptr, nullptr)) return tova_false;
    TPageEditor_EditAs<TEditorMarquee>(editor, marquee, [&](TEditorMarquee* m) {
        m->fMarquee.fWords[TOVA_EDITOR_MARQUEE_CONTENTWIDTH] = widest;
    });
    return tova_true;
}

tova_bool TPageEditor_HolderMeasured(TPageEditor* editor, tova_pix float_base)
{
    // Within one walk nothing the content depends on changes unmarked: a mark
    // starts the walk again, and with it a new pass.
    if (!editor->fFormattingContext || (editor->fEditorFlag & TOVA_EDITOR_FULL_RELAYOUT)) return tova_false;
    // Pass 0 stands for no pass under way. Without this test a base that was never stamped,
    // holding 0, would look measured.
    if (editor->fMeasurePass != 0 &&
        TPageEditor_Read(editor, float_base, &TEditorFloatBase::fMeasuredPass) == editor->fMeasurePass)
        return tova_true;
    // A cell that keeps its layout keeps the measure it was laid out by.
    return TPageEditor_CellLayoutStands(editor, float_base);
}

// Measures the content of a cell or caption once per pass and keeps the result in the holder
// itself. Callers read the widths from there, whether they were measured now or earlier. Items of
// other types are passed over with success.
tova_bool TPageEditor_MeasureHolderContent(TPageEditor* editor, tova_pix holder)
{
    const int32_t id = TypeOf(editor, holder);
    const tova_pix base = First(editor, holder);
    if ((id != TOVA_EDITOR_TYPEID_TCELL && id != TOVA_EDITOR_TYPEID_TCAPTION) ||
        TypeOf(editor, base) != TOVA_EDITOR_TYPEID_FLOATBASE) {
        // A holder without content gets explicit zeros, or the widths of content it once had would
        // go on counting.
        if (id == TOVA_EDITOR_TYPEID_TCELL) {
            TPageEditor_SetCellWord(editor, holder, TOVA_EDITOR_TCELL_CONTENTMIN, 0);
            TPageEditor_SetCellWord(editor, holder, TOVA_EDITOR_TCELL_CONTENTMAX, 0);
            TPageEditor_SetCellWord(editor, holder, TOVA_EDITOR_TCELL_CONTENTSUM, 0);
            TPageEditor_SetCellWord(editor, holder, TOVA_EDITOR_TCELL_CONTENTFIT, 0);
        }
        if (id == TOVA_EDITOR_TYPEID_TCAPTION)
            TPageEditor_EditAs<TEditorTCaption>(editor, holder, [](TEditorTCaption* c) {
                c->fContentMin = c->fContentMax = c->fContentFit = 0;
            });
        return tova_true;
    }
    // The words are left as they are here; they belong to the measure that still holds.
    if (TPageEditor_HolderMeasured(editor, base)) return tova_true;
    int32_t maximum = 0, minimum = 0, sum = 0, fit = 0;
    if (!TPageEditor_MeasureFloatBaseWidths(editor, base, &maximum, &minimum, &sum, &fit)) return tova_false;
    if (id == TOVA_EDITOR_TYPEID_TCELL) {
        TPageEditor_SetCellWord(editor, holder, TOVA_EDITOR_TCELL_CONTENTMIN, minimum);
        TPageEditor_SetCellWord(editor, holder, TOVA_EDITOR_TCELL_CONTENTMAX, maximum);
        TPageEditor_SetCellWord(editor, holder, TOVA_EDITOR_TCELL_CONTENTSUM, sum);
        TPageEditor_SetCellWord(editor, holder, TOVA_EDITOR_TCELL_CONTENTFIT, fit);
    } else {
        TPageEditor_EditAs<TEditorTCaption>(editor, holder, [&](TEditorTCaption* c) {
            c->fContentMin = minimum;
            c->fContentMax = maximum;
            c->fContentFit = fit;
        });
    }
    // Stamped only after the widths are stored. When the measure fails the function has returned
    // before this, and the next attempt measures again.
    TPageEditor_EditAs<TEditorFloatBase>(editor, base, [&](TEditorFloatBase* f) { f->fMeasuredPass = editor->fMeasurePass; });
    return tova_true;
}

// The same widths as a table counts with inside another box, so they include its wrapper's margins
// and any specified width. Measures the table first if need be.
tova_bool TPageEditor_TableWidths(TPageEditor* editor, tova_pix table, int32_t* out_minimum, int32_t* out_maximum)
{
    int32_t fit = 0;
    return NestedTableWidths(editor, table, &fit, out_minimum, out_maximum) ? tova_true : tova_false;
}

// ---- Settings and access -------------------------------------------------------------------------
int32_t TPageEditor_TableDisplayMode(TPageEditor* editor)
{
    // An editor without a pane uses mode 0, so the special treatment of unwrapped cells under mode
    // 2 in MeasureCell does not apply to it.
    return editor->fPane ? int32_t(editor->fPane->fOptionWords[TOVA_PANE_TABLE_OPTION_WORD]) : 0;
}

tova_bool TPageEditor_FitToWidth(TPageEditor* editor)
{
    return editor->fPane && (editor->fPane->fOptionWords[0] & TOVA_PANE_FIT_TO_WIDTH) ? tova_true : tova_false;
}

namespace {
// Word n of a TABLE's or TCELL's word array, under one pin.
template <typename Record>
int32_t WordOf(TPageEditor* e, tova_pix pix, int32_t n)
{
    // Words are numbered from 1 and stored from 0. A nil item or a record that cannot be locked
    // reads as 0, so callers cannot tell it from a stored 0.
    if (!pix) return 0;
    auto* r = TPageEditor_LockAs<Record>(e, pix);
    const int32_t v = r ? r->fWords[n - 1] : 0;
    TPageEditor_Unlock(e, pix);
    return v;
}
// Takes the same numbering from 1 as WordOf. Words that come in fours, such as the borders and
// paddings of a table, are reached as the first one plus the side.
template <typename Record>
void SetWordOf(TPageEditor* e, tova_pix pix, int32_t n, int32_t value)
{
    TPageEditor_EditAs<Record>(e, pix, [&](Record* r) { r->fWords[n - 1] = value; });
}
}  // namespace

int32_t TPageEditor_TableWord(TPageEditor* editor, tova_pix table, int32_t n) { return WordOf<TEditorTable>(editor, table, n); }
void TPageEditor_SetTableWord(TPageEditor* editor, tova_pix table, int32_t n, int32_t value)
{
    SetWordOf<TEditorTable>(editor, table, n, value);
}
// All questions about the layout kind have to come through here and not through the raw word, so
// that MeasureCell and MeasureTable agree: cells measured as fixed have widths of 0, which the
// automatic algorithm could not use.
int32_t TPageEditor_TableLayout(TPageEditor* editor, tova_pix table)
{
    // The older handsets have the automatic algorithm only.
    const int32_t layout = TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_LAYOUT);
    if (layout == TOVA_STYLE_ENUM_FIXED && TPageEditor_OlderLineRule(editor, TOVA_EDITOR_OLDER_NO_FIXED_TABLES))
        return TOVA_STYLE_ENUM_AUTO;
    return layout;
}
int32_t TPageEditor_CellWord(TPageEditor* editor, tova_pix cell, int32_t n) { return WordOf<TEditorTCell>(editor, cell, n); }
void TPageEditor_SetCellWord(TPageEditor* editor, tova_pix cell, int32_t n, int32_t value)
{
    SetWordOf<TEditorTCell>(editor, cell, n, value);
}

namespace {

// The width the element's computed style asks for, in the unit it names.
int32_t StyledWidthOf(TPageEditor* editor, tova_pix element, TElementStyleStore* store, int32_t* unit)
{
    // The unit comes back separately because callers accept only one each: StyledBlockWidth
    // pixels, FloatTablePercentWidth percentages. The store must not be nil; both check that
    // before they call. The reader is closed before the value is returned.
    const TElementStyleRef computed = TPageEditor_Read(editor, element, &TEditorElement::fComputedStyle);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    const int32_t w = TStyleReader_WidthValue(&reader, unit);
    TStyleReader_Close(&reader);
    return w;
}

}  // namespace

// The width in pixels, or -1 for whatever has no such width: an item that is not a block, an
// anonymous block, an automatic width or a percentage.
int32_t TPageEditor_StyledBlockWidth(TPageEditor* editor, tova_pix block)
{
    if (TypeOf(editor, block) != TOVA_EDITOR_TYPEID_BLOCK) return -1;
    const tova_pix element = ElementOfBlock(editor, block);
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!element || !store) return -1;
    int32_t unit = TOVA_STYLE_UNIT_PX;
    const int32_t w = StyledWidthOf(editor, element, store, &unit);
    return unit == TOVA_STYLE_UNIT_PX && w >= 0 ? w : -1;
}

// Answers only for the wrappers of inline and floating tables, and -1 for all others. A percentage
// there is taken of the block around the float base that holds the table, not of the wrapper's own
// parent.
int32_t TPageEditor_FloatTablePercentWidth(TPageEditor* editor, tova_pix wrapper)
{
    if (TypeOf(editor, wrapper) != TOVA_EDITOR_TYPEID_BLOCK) return -1;
    const tova_pix element = ElementOfBlock(editor, wrapper);
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!element || !store) return -1;
    const int32_t bind = TPageEditor_ElementBindType(editor, element);
    if (bind != TOVA_EDITOR_BIND_INLINETABLE && bind != TOVA_EDITOR_BIND_FLOATTABLE) return -1;
    const tova_pix holder = TPageEditor_FloatTableHolder(editor, wrapper);
    if (!holder) return -1;
    int32_t unit = TOVA_STYLE_UNIT_PX;
    const int32_t w = StyledWidthOf(editor, element, store, &unit);
    if (unit != TOVA_STYLE_UNIT_PERCENT || w < 0) return -1;
    // A holder whose width is still automatic has a negative value here and counts as 0, so the
    // percentage comes to 0 instead of a negative width.
    const int32_t room = Max(TPageEditor_Read(editor, holder, &TEditorBlock::fSpecifiedWidth), 0);
    // Percentages are in thousandths: 50 percent is 50000, and of a room of 400 that leaves 400 *
    // 50000 / 100000 = 200.
    return Max(WWWUtil_MulDiv(room, w, 100000), 0);
}

// Climbs from a block through inner blocks of marquees and scroll boxes to the first ordinary
// block. When the climb ends at something that is not a block, the outermost inner block met is
// the answer; nil when the start was no block at all.
tova_pix TPageEditor_TableRoomBlock(TPageEditor* editor, tova_pix from)
{
    tova_pix p = from, inner = tova_pix_nil;
    // Out of the inner blocks of marquees and scroll boxes.
    while (TypeOf(editor, p) == TOVA_EDITOR_TYPEID_BLOCK) {
        const int32_t display = TPageEditor_Read(editor, p, &TEditorBlock::fBlockType) & TOVA_EDITOR_BOX_DISPLAYMASK;
        if (display != TOVA_EDITOR_BOX_DISPLAY_MARQUEE_INNER && display != TOVA_EDITOR_BOX_DISPLAY_SCROLL_INNER) return p;
        inner = p;
        p = TTree_Parent(&editor->fTree, p);
    }
    // A table straight in a marquee's or scroll box's content takes that
    // content's room: the box's own item stands between it and any block
    // around, and without it the table had no room at all.
    return inner;
}

// Steps out of the float base first, since the blocks inside it belong to the table and do not
// give it its room.
tova_pix TPageEditor_FloatTableHolder(TPageEditor* editor, tova_pix wrapper)
{
    const tova_pix base = TPageEditor_AncestorOfType(editor, wrapper, TOVA_EDITOR_TYPEID_FLOATBASE);
    return TPageEditor_TableRoomBlock(editor, base ? TTree_Parent(&editor->fTree, base) : tova_pix_nil);
}

// Item links are kept in 32-bit signed words; going through uint32_t keeps a link with its top bit
// set from being sign-extended. The word is 0 until the table's first measure.
tova_pix TPageEditor_TableInfoOf(TPageEditor* editor, tova_pix table)
{
    return tova_pix(uint32_t(TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_INFO)));
}

namespace {
// An array with no entries has no handle, and it locks to nullptr. The loops over it run zero
// times, so the pointer is not followed.
template <typename Record>
Record* LockArray(tova_handle h)
{
    return h ? static_cast<Record*>(tova_std_handle_lock(h)) : nullptr;
}
void UnlockArray(tova_handle h)
{
    if (h) tova_std_handle_unlock(h);
}
}  // namespace

// Pins the record and its arrays together and sets the cursors to their beginnings. The pointers
// in the state hold until TPageEditor_UnlockTableInfo, which has to be called with this same
// state. Nullptr and an empty state when the item cannot be locked.
TTableInfo* TPageEditor_LockTableInfo(TPageEditor* editor, tova_pix info, TTableGridState* out_state)
{
    *out_state = TTableGridState{};
    TTableInfo* t = Lock<TTableInfo>(editor, info);
    if (!t) return nullptr;
    out_state->fTableInfo = t;
    out_state->fCells = LockArray<TTableCellInfo>(t->fCells);
    out_state->fColumns = LockArray<TTableColumnInfo>(t->fColumns);
    out_state->fRows = LockArray<TTableRowInfo>(t->fRowInfos);
    out_state->fCaptions = LockArray<TTableCaptionInfo>(t->fCaptions);
    out_state->fCurCell = out_state->fCells;
    out_state->fCurCaption = out_state->fCaptions;
    return t;
}

void TPageEditor_UnlockTableInfo(TPageEditor* editor, tova_pix info, TTableGridState* state)
{
    TTableInfo* t = state->fTableInfo;
    // The state of a failed lock is empty, so unlocking it does nothing.
    if (!t) return;
    // The array handles are read from the record, so the record itself is unpinned last.
    UnlockArray(t->fCells);
    UnlockArray(t->fColumns);
    UnlockArray(t->fRowInfos);
    UnlockArray(t->fCaptions);
    Unlock(editor, info);
    *state = TTableGridState{};
}

// Frees the arrays but keeps the record item, zeroed. Without arrays the table counts as not
// measured, and NestedTableWidths will measure it again. A second call finds no handles and does
// nothing.
void TPageEditor_FreeTableInfo(TPageEditor* editor, tova_pix info)
{
    TTableInfo* t = Lock<TTableInfo>(editor, info);
    if (!t) return;
    // The handles are copied out and the record is cleared before anything is freed, so the record
    // at no time names an array that is gone.
    const tova_handle arrays[4] = {t->fCells, t->fColumns, t->fRowInfos, t->fCaptions};
    *t = TTableInfo{};
    Unlock(editor, info);
    for (tova_handle a : arrays)
        if (a) tova_std_handle_free(a);
}

// Drops the grids of all tables below the root while the items themselves stay. The return value
// steers the walk: paragraphs are not entered.
void TPageEditor_FreeTableInfos(TPageEditor* editor, tova_pix root)
{
    TPageEditor_WalkDown(editor, root, [&](tova_pix pix) {
        const int32_t id = TPageEditor_ItemTypeID(editor, pix);
        if (id == TOVA_EDITOR_TYPEID_TABLE) TPageEditor_FreeTableInfo(editor, TPageEditor_TableInfoOf(editor, pix));
        // No table lies in a paragraph's flow: an inline table's box stands beside it.
        return id == TOVA_EDITOR_TYPEID_PARAGRAPH ? 2 : 0;
    });
}

void TPageEditor_RemoveTable(TPageEditor* editor, tova_pix table)
{
    if (!table) return;
    TOVA_ASSERT(TPageEditor_ItemTypeID(editor, table) == TOVA_EDITOR_TYPEID_TABLE);
    // The grids' arrays live in the tank, outside the tree's bag, and the
    // records hang off the TABLE items unlinked: removing the subtree alone
    // would lose them, for this table and every table nested in its cells.
    TPageEditor_WalkDown(editor, table, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(editor, pix) == TOVA_EDITOR_TYPEID_TABLE) {
            // Both links are read before anything is removed, and the arrays are freed while the
            // record that holds their handles still exists.
            const tova_pix info = TPageEditor_TableInfoOf(editor, pix);
            const tova_pix hangs = tova_pix(uint32_t(TPageEditor_TableWord(editor, pix, TOVA_EDITOR_TABLE_OVERHANG)));
            TPageEditor_FreeTableInfo(editor, info);
            if (info) TTree_Remove(&editor->fTree, info);
            if (hangs) {
                uint32_t* counts = editor->fItemCounts;
                // The count does not go below 0, where an unsigned value would wrap to a huge one.
                if (counts && counts[TOVA_EDITOR_STATS_BLOCKINFOEX] > 0) --counts[TOVA_EDITOR_STATS_BLOCKINFOEX];
                TTree_Remove(&editor->fTree, hangs);
            }
            // The item itself lives on until the whole table is removed below, so its words must
            // not go on naming records that are gone.
            TPageEditor_SetTableWord(editor, pix, TOVA_EDITOR_TABLE_INFO, 0);
            TPageEditor_SetTableWord(editor, pix, TOVA_EDITOR_TABLE_OVERHANG, 0);
        }
        // Every item below the table is uncounted here one by one, as the removal at the end takes
        // the subtree in one step.
        TPageEditor_UncountItem(editor, pix);
        return 0;
    });
    // A selection end in the table would name an item that is gone.
    for (const TPageEditorSelectionEnd& end : editor->fSelection) {
        TEditorDrawPos box{};
        TPageEditor_SelectionBoxPos(editor, &end, &box);
        // This has to be asked while the table is still in the tree. One end inside is enough to
        // drop both, since a selection with a single end marks nothing.
        if (box.fPix && TPageEditor_IsAncestorOf(editor, table, box.fPix)) {
            editor->fSelection[0].fItem = editor->fSelection[1].fItem = tova_pix_nil;
            break;
        }
    }
    // Elements whose boxes were in the table keep their links to them.
    TPageEditor_ForgetContainerRuns(editor);
    TTree_Remove(&editor->fTree, table);
}

// ---- Width-measure pass --------------------------------------------------------------------------
tova_bool TPageEditor_MeasureTable(TPageEditor* editor, tova_pix table)
{
    // Builds the table's grid and widths from nothing: count, allocate, place and measure the
    // cells, add borders, collapse them if asked, weigh the columns, then fit captions and padding
    // in. Each step uses what the one before left in the record. On failure the record is left
    // without arrays, as if the table had not been measured.
    tova_pix info = TPageEditor_TableInfoOf(editor, table);
    if (!info) {
        info = TTree_NewZeroItem(&editor->fTree, int32_t(sizeof(TTableInfo)));
        if (!info) return tova_false;
        TPageEditor_SetTableWord(editor, table, TOVA_EDITOR_TABLE_INFO, int32_t(uint32_t(info)));
    }
    // Arrays of an earlier measure go first; the record's handles are overwritten below, and the
    // old arrays would be lost.
    TPageEditor_FreeTableInfo(editor, info);
    // These three marks describe the former layout and must not be carried over into a new one;
    // the other flags, such as those for header and footer groups, stay.
    TPageEditor_SetTableWord(editor, table, TOVA_EDITOR_TABLE_FLAGWORD,
                             int32_t(uint32_t(TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_FLAGWORD)) &
                                     ~uint32_t(TOVA_TABLE_FOLDED | TOVA_TABLE_IMAGEGRID | TOVA_TABLE_SMALLIMAGEGRID)));
    int32_t rows = 0, cols = 0, captions = 0;
    if (!CountGrid(editor, table, &rows, &cols, &captions)) return tova_false;
    // Cells are addressed row by row. A grid of more cells than the tank may
    // give it keeps the rows that fit, as a page cut short does: they and the
    // page after the table are shown, where refusing the table left nothing.
    if (int64_t(rows) * cols > TOVA_TABLE_MAX_CELLS) rows = int32_t(TOVA_TABLE_MAX_CELLS / cols);
    // After the cut the product is at most TOVA_TABLE_MAX_CELLS. If that were 1000, a grid of 300
    // rows by 7 columns would keep 142 rows, 994 cells. The division is reached only with at least
    // one column, as a product above the limit needs one.
    const int64_t cells = int64_t(rows) * cols;
    // A count of 0 gives a nil handle, which is no failure; the test below therefore looks at the
    // count together with the handle.
    auto alloc = [&](int64_t count, int32_t size) -> tova_handle {
        return count > 0 ? tova_std_handle_zeroalloc(int32_t(count * size)) : tova_handle_nil;
    };
    const tova_handle cell_array = alloc(cells, int32_t(sizeof(TTableCellInfo)));
    const tova_handle column_array = alloc(cols, int32_t(sizeof(TTableColumnInfo)));
    const tova_handle row_array = alloc(rows, int32_t(sizeof(TTableRowInfo)));
    const tova_handle caption_array = alloc(captions, int32_t(sizeof(TTableCaptionInfo)));
    // The handles go into the record before they are checked, so that FreeTableInfo can release
    // those that were allocated when another one was not.
    TPageEditor_EditAs<TTableInfo>(editor, info, [&](TTableInfo* t) {
        t->fCells = cell_array;
        t->fColumns = column_array;
        t->fRowInfos = row_array;
        t->fCaptions = caption_array;
    });
    if ((cells > 0 && !cell_array) || (cols > 0 && !column_array) || (rows > 0 && !row_array) ||
        (captions > 0 && !caption_array)) {
        TPageEditor_FreeTableInfo(editor, info);
        return tova_false;
    }
    // The sizes are set only when all arrays exist, so a record with rows and columns has the
    // memory for them.
    TPageEditor_EditAs<TTableInfo>(editor, info, [&](TTableInfo* t) {
        t->fRows = rows;
        t->fCols = cols;
        t->fCaptionCount = captions;
    });
    TTableGridState s;
    TTableInfo* t = TPageEditor_LockTableInfo(editor, info, &s);
    bool ok = FillGrid(editor, table, &s);
    // A first value with the borders alone. Collapsing replaces it with half borders, and the
    // block at the end adds the padding for separated ones.
    for (int32_t side = 0; side < 4; ++side)
        t->fOuter[side] = t->fInner[side] = TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_BORDER + side);
    ok = ok && PrepareCellBorders(editor, table, &s);
    // This must come before the columns are weighed, since collapsing takes width away from the
    // cells that the columns are made from.
    if (ok && TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_COLLAPSE) == TOVA_STYLE_ENUM_COLLAPSE)
        TPageEditor_CollapseTableBorders(editor, table, &s);
    if (ok) {
        if (TableLayoutOf(editor, table) == TOVA_STYLE_ENUM_FIXED) TPageEditor_FixedColumnWidths(editor, table, &s);
        else TPageEditor_AutoColumnWidths(editor, table, &s);
        // What the table needs beside its columns: one gap more than it has columns, and the inner
        // borders. With 3 columns, a spacing of 2 and borders of 1 that is 4 * 2 + 1 + 1 = 10.
        const int64_t H = int64_t(TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_HSPACING)) * (cols + 1) +
                          t->fInner[TOVA_EDITOR_SIDE_LEFT] + t->fInner[TOVA_EDITOR_SIDE_RIGHT];
        // Kept as a function because the sums are needed again once a caption has widened the
        // columns. The fit width is that of the columns alone, without the gaps and borders.
        auto sums = [&] {
            int64_t fit = 0, minimum = 0, maximum = 0;
            for (int32_t k = 0; k < cols; ++k) {
                fit += s.fColumns[k].fFitWidth;
                minimum += s.fColumns[k].fMinWidth;
                maximum += s.fColumns[k].fMaxWidth;
            }
            t->fFitWidth = Clamp(fit);
            t->fMinWidth = Clamp(H + minimum);
            t->fMaxWidth = Clamp(H + maximum);
        };
        sums();
        int32_t F = 0, m = 0, M = 0;
        for (int32_t k = 0; k < captions; ++k) {
            F = Max(F, s.fCaptions[k].fFitWidth);
            m = Max(m, s.fCaptions[k].fMinWidth);
            M = Max(M, s.fCaptions[k].fMaxWidth);
        }
        t->fFitWidth = Max(t->fFitWidth, F);
        // With no columns to widen, the captions alone decide the widths.
        if (cols == 0) {
            t->fMinWidth = Max(t->fMinWidth, m);
            t->fMaxWidth = Max(t->fMaxWidth, M);
        } else if (m > t->fMinWidth) {
            // The caption needs more than the table's minimum, so the columns share the difference
            // by their maximum widths. With maxima of 60 and 30 and 60 pixels missing they get 40
            // and 20. A caption that fits into the minimum changes nothing here.
            TableColumns_AddByMax(s.fColumns, cols, m - t->fMinWidth, &TTableColumnInfo::fMinWidth,
                                  Clamp(int64_t(t->fMaxWidth) - H));
            for (int32_t k = 0; k < cols; ++k)
                if (s.fColumns[k].fMaxWidth < s.fColumns[k].fMinWidth) s.fColumns[k].fMaxWidth = s.fColumns[k].fMinWidth;
            // Calling sums() writes the columns' own fit width over the one the captions may have
            // raised, so the former value is kept aside and compared afterwards.
            const int32_t fit = t->fFitWidth;
            sums();
            t->fFitWidth = Max(fit, t->fFitWidth);
        }
        TOVA_ASSERT_MSG(t->fMinWidth <= t->fMaxWidth, "table_info->fMinWidth <= table_info->fMaxWidth");
        // Separated borders: the insets hold the paddings too, and so do the
        // table's widths (done here once, so that a second width pass over
        // the same measure cannot add them twice).
        if (TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_COLLAPSE) != TOVA_STYLE_ENUM_COLLAPSE) {
            for (int32_t side = 0; side < 4; ++side)
                t->fOuter[side] = t->fInner[side] =
                    Clamp(int64_t(TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_BORDER + side)) +
                          TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_PADDING + side));
            // Only the padding is added, as the borders are in the widths already through the gaps
            // and borders summed above.
            const int64_t pads =
                int64_t(TPageEditor_TableWord(editor, table, int32_t(TOVA_EDITOR_TABLE_PADDING) + TOVA_EDITOR_SIDE_LEFT)) +
                TPageEditor_TableWord(editor, table, int32_t(TOVA_EDITOR_TABLE_PADDING) + TOVA_EDITOR_SIDE_RIGHT);
            t->fMinWidth = Clamp(int64_t(t->fMinWidth) + pads);
            t->fMaxWidth = Clamp(int64_t(t->fMaxWidth) + pads);
        }
    }
    // The arrays are unpinned before they may be freed, and t must not be used from here on.
    TPageEditor_UnlockTableInfo(editor, info, &s);
    if (!ok) TPageEditor_FreeTableInfo(editor, info);
    return ok ? tova_true : tova_false;
}

// Spreads an amount over columns in proportion to their maximum widths, into whichever field is
// named. The shares are rounded down and the last column takes the remainder, so the amount is
// given out exactly: 10 over three columns of equal maximum gives 3, 3 and 4. When all maxima are
// 0 the shares are equal.
void TableColumns_AddByMax(TTableColumnInfo* columns, int32_t count, int32_t amount, int32_t TTableColumnInfo::*field,
                           int32_t total_max)
{
    TOVA_ASSERT_MSG(count > 0 && total_max >= 0, "in_colspan > 0 && in_maxw >= 0");
    if (count <= 0) return;
    int64_t given = 0;
    for (int32_t k = 0; k + 1 < count; ++k) {
        const int64_t share = total_max > 0 ? int64_t(amount) * columns[k].fMaxWidth / total_max : amount / count;
        columns[k].*field += int32_t(share);
        given += share;
    }
    columns[count - 1].*field += int32_t(amount - given);
}

// Measures all content of a float base in one walk over its blocks, paragraphs, tables and
// marquees. Going down, each block adds its margins, borders and padding to x; leaving it takes
// them off again, so x is the indent of whatever is being looked at. Callers that do not need a
// width pass nullptr for it. False when a part could not be measured; the results are then not
// written.
tova_bool TPageEditor_MeasureFloatBaseWidths(TPageEditor* editor, tova_pix float_base, int32_t* out_max,
                                             int32_t* out_min, int32_t* out_sum, int32_t* out_fit)
{
    TPageEditor_EditAs<TEditorFloatBase>(editor, float_base, [](TEditorFloatBase* f) { f->fFlag |= 0x40; });
    Measure m;
    // Needed for the cell's outermost block, whose own width is left out below.
    const bool in_cell = TypeOf(editor, Parent(editor, float_base)) == TOVA_EDITOR_TYPEID_TCELL;
    bool auto_after_first = false;
    int64_t x = 0;
    // An explicit walk: a stack of the boxes entered would need memory, so the
    // indent is undone on the way up from each block's own box.
    tova_pix pix = First(editor, float_base);
    while (pix) {
        bool skip = false;
        const int32_t id = TypeOf(editor, pix);
        if (id == TOVA_EDITOR_TYPEID_FLOATBASE) {
            const uint32_t kind = TPageEditor_Read(editor, pix, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_KINDMASK;
            TOVA_ASSERT_MSG(kind != TOVA_EDITOR_FLOATBASE_ISROOTDOC && kind != TOVA_EDITOR_FLOATBASE_ISTABLECELL &&
                                kind != TOVA_EDITOR_FLOATBASE_ISTABLECAPTION,
                            "!TOVA_EDITOR_FLOATBASE_ISROOTDOC(&item->uFloatBase) && "
                            "!TOVA_EDITOR_FLOATBASE_ISTABLECELL(&item->uFloatBase) && "
                            "!TOVA_EDITOR_FLOATBASE_ISTABLECAPTION(&item->uFloatBase)");
            // Content of other float bases does not widen this one; only the inner boxes of
            // marquees and scroll boxes are walked through, as part of the flow.
            skip = kind != TOVA_EDITOR_FLOATBASE_ISMARQUEE && kind != TOVA_EDITOR_FLOATBASE_ISSCROLL;
        } else if (id == TOVA_EDITOR_TYPEID_BLOCK) {
            TPageEditorBlockWidths widths;
            TPageEditorBlockBoxInfo info;
            if (!TPageEditor_BlockWidthInfo(editor, editor->fFormattingContext, pix, &widths, &info)) return tova_false;
            const int32_t box = info.fBorderWidth[TOVA_EDITOR_SIDE_LEFT] + info.fBorderWidth[TOVA_EDITOR_SIDE_RIGHT] +
                                info.fPadding[TOVA_EDITOR_SIDE_LEFT] + info.fPadding[TOVA_EDITOR_SIDE_RIGHT];
            const int64_t margins = MeasuredMargins(editor, pix);
            x += margins + box;
            // A cell's own width is its table's to weigh (a px width raises
            // the column's maximum, its minimum only with nowrap), not a width
            // of what the cell holds.
            const bool cell_block = in_cell && pix == First(editor, float_base);
            // Taken as automatic in these two cases, which also keeps the walk going into the
            // block instead of stopping at its width.
            const int32_t w = IsTableWrapper(editor, pix) || cell_block ? -1 : widths.fWidth;
            // Notes a marquee block of automatic width that is a direct child of the base but not
            // its first. The finding is stored in the base's flags at the end.
            if (w < 0 && Parent(editor, pix) == float_base && pix != First(editor, float_base) &&
                TPageEditor_Read(editor, pix, &TEditorBlock::fBlockType) == TOVA_EDITOR_BOX_DISPLAY_MARQUEE)
                auto_after_first = true;
            int64_t v = Max(w, widths.fMinWidth);
            // With border-box sizing the width holds the borders and padding already, and x has
            // them too. A width of 200 with a box of 20 and margins of 10 measures 30 + 180 = 210;
            // with content sizing it would be 230.
            if (info.fBorderBox) v -= box;
            if (v < 0) v = 0;
            if (x + v > m.fMax) m.fMax = x + v;
            if (x + v > m.fMin) m.fMin = x + v;
            m.fSum += x + v;
            // A given width settles the block, so its content is not looked at. As the climb does
            // not touch a skipped item, the indent is taken back right here.
            if (w >= 0) {
                skip = true;
                x -= margins + box;
            }
        } else if (id == TOVA_EDITOR_TYPEID_TABLE) {
            skip = true;
            if (!MeasureNestedTable(editor, pix, x, &m)) return tova_false;
        } else if (id == TOVA_EDITOR_TYPEID_PARAGRAPH) {
            skip = true;
            int32_t smallest = 0, minimum = 0, maximum = 0, sum = 0;
            // A paragraph measures as one flow: lines of an earlier layout
            // are taken apart first (the walk wraps it again after the measure),
            // those of one that a mark or a time slice left wrapped in part too.
            TPageEditor_UnwrapForMeasure(editor, pix);
            // Its images are measured at their own size before it is laid out.
            if (!TPageEditor_MeasureParagraphObjects(editor, pix)) return tova_false;
            // Without a text source there is no text to measure.
            if (editor->fTextSource &&
                !TPageEditor_MeasureParagraphWidths(editor, pix, &smallest, &minimum, &maximum, &sum))
                return tova_false;
            // Any character boundary may break: a paragraph may become as
            // narrow as its tallest text, or its minimum when that is less.
            if (smallest > m.fFit) m.fFit = smallest;
            // The paragraph's widths are counted from the indent of the blocks around it. When
            // there is no text source all four are still 0 and only the indent counts.
            if (x + minimum > m.fMin) m.fMin = x + minimum;
            if (x + maximum > m.fMax) m.fMax = x + maximum;
            m.fSum += x + sum;
        } else if (id == TOVA_EDITOR_TYPEID_MARQUEE && !TPageEditor_MarqueeIsVertical(editor, pix)) {
            // Its content scrolls across: it may be as narrow as its box gets,
            // and is at most as wide as what it scrolls.
            skip = true;
            // The maximum grows by the scrolled content while the minimum is left alone. A
            // vertical marquee does not come here: the walk goes into it as into a block's
            // content.
            if (!TPageEditor_MeasureMarqueeWidth(editor, pix)) return tova_false;
            const int32_t w = TPageEditor_Read(editor, pix, &TEditorMarquee::fMarquee).fWords[TOVA_EDITOR_MARQUEE_CONTENTWIDTH];
            if (x + w > m.fMax) m.fMax = x + w;
            m.fSum += x + w;
        }
        tova_pix next = skip ? tova_pix_nil : First(editor, pix);
        if (!next) {
            // Leaving pix and every ancestor it closes.
            tova_pix up = pix;
            // Climbs until an item has a sibling still to visit, closing each block passed. The
            // item just looked at is closed too when it was not skipped, for instance a block
            // without children; a skipped one has nothing left on x.
            while (up && up != float_base) {
                if (!(up == pix && skip) && TypeOf(editor, up) == TOVA_EDITOR_TYPEID_BLOCK)
                    x -= MeasuredMargins(editor, up) + BlockBox(editor, up);
                next = Next(editor, up);
                if (next) break;
                up = Parent(editor, up);
            }
            // Siblings of the base lie outside the measure, so reaching the base ends the walk.
            if (up == float_base) next = tova_pix_nil;
        }
        pix = next;
    }
    // Items with a negative indent can pull the sum below the widest of them; the sum must not be
    // smaller than the maximum.
    if (m.fSum < m.fMax) m.fSum = m.fMax;
    TOVA_ASSERT_MSG(m.fSum >= m.fMax, "cur.fActMaxWidth >= cur.fMaxWidth");
    if (out_max) *out_max = Clamp(m.fMax);
    if (out_min) *out_min = Clamp(m.fMin);
    if (out_sum) *out_sum = Clamp(m.fSum);
    // The fit width does not exceed the minimum: text that could be narrowed to 12 in a paragraph
    // whose minimum is 8 reports 8.
    if (out_fit) *out_fit = Clamp(m.fFit < m.fMin ? m.fFit : m.fMin);
    // Flags are written only after the whole walk went through. The 0x1000 bit is cleared as well
    // as set, so that an earlier measure's finding does not stay behind.
    TPageEditor_EditAs<TEditorFloatBase>(editor, float_base, [&](TEditorFloatBase* f) {
        if (f->fFlag & 0x80) f->fFlag |= 0x100;
        if (auto_after_first) f->fFlag |= 0x1000;
        else f->fFlag &= ~uint32_t(0x1000);
    });
    return tova_true;
}

// ---- Cell borders --------------------------------------------------------------------------------
void TPageEditor_ClassifyCellEdges(TPageEditor* editor, tova_pix cell, TTableGridState* state)
{
    // Sorts the four sides of the cell at the cursor into classes: the rim of the table, a line
    // between rows or columns, and whether a group ends there. It needs the placed grid and the
    // finished column groups, so it runs from PrepareCellBorders and not while cells are placed.
    const TTableInfo* t = state->fTableInfo;
    const TTableCellInfo* ci = state->fCurCell;
    const int32_t r = state->fCurRow, c = state->fCurCol, R = t->fRows, C = t->fCols;
    // A span of 0 or less counts as one slot, or the side beyond the cell would be looked up
    // inside it.
    const int32_t rs = Max(ci->fRowSpan, 1), cs = Max(ci->fColSpan, 1);
    const tova_pix row = Parent(editor, cell);
    uint32_t edge[4];
    // The first row of the grid touches the table's top. Any other row that has no row before it
    // in its group also lies on a group boundary.
    edge[TOVA_EDITOR_SIDE_TOP] = r == 0 ? uint32_t(TOVA_TABLEEDGE_ABOVE)
                                        : TOVA_TABLEEDGE_ROW | (TTree_Prev(&editor->fTree, row) ? 0u : uint32_t(TOVA_TABLEEDGE_GROUP));
    auto group_of = [&](int32_t col) { return state->fColumns[col].fGroup; };
    // Compares the groups of the last column the cell covers and the one after it. Two columns
    // without any group both have nil there and so make no group boundary.
    edge[TOVA_EDITOR_SIDE_RIGHT] =
        c + cs < C ? TOVA_TABLEEDGE_COLUMN | (group_of(c + cs - 1) != group_of(c + cs) ? uint32_t(TOVA_TABLEEDGE_GROUP) : 0u)
                   : uint32_t(TOVA_TABLEEDGE_RIGHTHAND);
    if (r + rs < R) {
        tova_pix last = row;
        // Walks to the last row that the cell covers; if nothing follows it in the group, the
        // bottom side is a group boundary as well.
        for (int32_t k = 1; k < rs && last; ++k) last = Next(editor, last);
        edge[TOVA_EDITOR_SIDE_BOTTOM] = TOVA_TABLEEDGE_ROW | (last && Next(editor, last) ? 0u : uint32_t(TOVA_TABLEEDGE_GROUP));
    } else {
        edge[TOVA_EDITOR_SIDE_BOTTOM] = uint32_t(TOVA_TABLEEDGE_BELOW);
    }
    edge[TOVA_EDITOR_SIDE_LEFT] =
        c > 0 ? TOVA_TABLEEDGE_COLUMN | (group_of(c - 1) != group_of(c) ? uint32_t(TOVA_TABLEEDGE_GROUP) : 0u) : uint32_t(TOVA_TABLEEDGE_LEFTHAND);
    // The no-rule bits are the rules' own; they stay as the rules left them.
    const uint32_t old = uint32_t(TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_EDGES));
    // One byte per side, the side number giving its position. ApplyCellRules takes the word apart
    // in the same way.
    uint32_t word = 0;
    for (int32_t side = 0; side < 4; ++side)
        word |= (edge[side] | ((old >> (8 * side)) & TOVA_TABLEEDGE_NORULE)) << (8 * side);
    TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_EDGES, int32_t(word));
    // The column element if there is one, else its group. ApplyCellRules falls back on its style
    // when the cell names no vertical alignment or background.
    const tova_pix column = state->fColumns[c].fColumn ? state->fColumns[c].fColumn : state->fColumns[c].fGroup;
    TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_COLELEMENT, int32_t(uint32_t(column)));
}

// Works out the cell's final borders, vertical alignment and background and stores them in its two
// style records. It reads the edge classes and the column link that ClassifyCellEdges left in the
// cell. With no element or no style store there is nothing to apply, which counts as success;
// false only when a record cannot be stored.
tova_bool TPageEditor_ApplyCellRules(TPageEditor* editor, tova_pix cell, uint32_t table_mask)
{
    const tova_pix element = ElementOfBlock(editor, TPageEditor_TableContentBlock(editor, cell));
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!element || !store) return tova_true;
    uint32_t word = uint32_t(TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_EDGES));
    // True for a mask that asks for some classes but does not hold both bit sets, 0x06 and 0x78,
    // in full. An empty mask is not partial, so no side is marked as ruleless then.
    const bool partial = table_mask != 0 && !((table_mask & 0x6) == 0x6 && (table_mask & 0x78) == 0x78);
    // The side masks of the style reader's rule test, one per side.
    static constexpr uint32_t kSideRule[4] = {0x0A, 0x14, 0x22, 0x44};
    uint32_t rule_bits = 0;
    for (int32_t side = 0; side < 4; ++side) {
        // The mark is cleared on each side before it is decided anew, so running the rules twice
        // gives the same word. A side on the table's frame is not marked, even when its class is
        // missing from the mask.
        const uint32_t classes = (word >> (8 * side)) & 0x7F;
        word &= ~(uint32_t(TOVA_TABLEEDGE_NORULE) << (8 * side));
        if (classes & table_mask) rule_bits |= kSideRule[side];
        else if (partial && !(classes & TOVA_TABLEEDGE_FRAMEMASK)) word |= uint32_t(TOVA_TABLEEDGE_NORULE) << (8 * side);
    }
    TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_EDGES, int32_t(word));
    const TElementStyleRef computed = TPageEditor_Read(editor, element, &TEditorElement::fComputedStyle);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    int32_t widths[4], styles[4];
    // The rule bits tell the reader which sides a table rule reaches; what it returns are the
    // widths and styles to use for all four sides.
    TStyleReader_CellBorderWidths(&reader, rule_bits, widths, styles);
    // A rule grows with the page; a width the page gave is magnified already.
    const TBrowserPane* pane = editor->fPane;
    if (pane && (pane->fOptionWords[0] & TOVA_PANE_MAGNIFIED))
        for (int32_t side = 0; side < 4; ++side)
            if ((rule_bits & kSideRule[side]) == kSideRule[side] &&
                !TStyleReader_FindTuple(&reader, TOVA_STYLE_NAME_BORDER_TOP_WIDTH + side))
                widths[side] = TBrowserPane_ScaleByMag(pane, widths[side]);
    int32_t valign = TStyleReader_CellVerticalAlign(&reader);
    uint32_t background = TStyleReader_BackgroundColor(&reader);
    // Asked for separately from the colour, because the colour alone does not tell whether the
    // cell set it or the reader gave a default.
    const bool has_background = TStyleReader_FindTuple(&reader, TOVA_STYLE_NAME_BACKGROUND_COLOR) != nullptr;
    TStyleReader_Close(&reader);
    const tova_pix column = tova_pix(uint32_t(TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_COLELEMENT)));
    const tova_pix column_element = column ? TPageEditor_Read(editor, column, &TEditorColumn::fColumn).fElement : tova_pix_nil;
    // The column's style fills in only what the cell left open, each of the two values on its own.
    // The reader was closed before and is opened again on the column element.
    if ((valign == TOVA_STYLE_ENUM_ANON || !has_background) && column_element) {
        const TElementStyleRef col_style = TPageEditor_Read(editor, column_element, &TEditorElement::fComputedStyle);
        TStyleReader_Open(&reader, &col_style, store);
        if (valign == TOVA_STYLE_ENUM_ANON) valign = TStyleReader_CellVerticalAlign(&reader);
        if (!has_background && TStyleReader_FindTuple(&reader, TOVA_STYLE_NAME_BACKGROUND_COLOR))
            background = TStyleReader_BackgroundColor(&reader);
        TStyleReader_Close(&reader);
    }
    // Neither the cell nor its column names an alignment, so the content is centred vertically.
    if (valign == TOVA_STYLE_ENUM_ANON) valign = TOVA_STYLE_ENUM_MIDDLE;
    // A border that is not drawn must take no room. The style itself is kept, because a hidden
    // border still has to win when borders collapse.
    for (int32_t side = 0; side < 4; ++side)
        if (styles[side] == TOVA_STYLE_ENUM_NONE || styles[side] == TOVA_STYLE_ENUM_HIDDEN) widths[side] = 0;
    TEditorCellBoxStyle box;
    TEditorCellExStyle ex;
    tova_pix box_field = tova_pix(uint32_t(TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_BOXSTYLE)));
    tova_pix ex_field = tova_pix(uint32_t(TPageEditor_CellWord(editor, cell, TOVA_EDITOR_TCELL_EXSTYLE)));
    // The present records are copied, changed and stored again, so all fields not touched here
    // keep their values.
    TPageEditor_CopyStyleEx(editor, box_field, &box, TOVA_EDITOR_STYLEEX_CELLBOX);
    TPageEditor_CopyStyleEx(editor, ex_field, &ex, TOVA_EDITOR_STYLEEX_CELLEX);
    for (int32_t side = 0; side < 4; ++side) {
        box.fBorderWidth[side] = widths[side];
        ex.fBack.fBorderStyle[side] = styles[side];
    }
    box.fVerticalAlign = valign;
    ex.fBack.fColor = background;
    // Both stores run before either result is tested, and both links are written back, since
    // storing may put the record under another item.
    const tova_bool stored_ex = TPageEditor_StoreStyleEx(editor, &ex_field, &ex);
    const tova_bool stored_box = TPageEditor_StoreStyleEx(editor, &box_field, &box);
    TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_EXSTYLE, int32_t(uint32_t(ex_field)));
    TPageEditor_SetCellWord(editor, cell, TOVA_EDITOR_TCELL_BOXSTYLE, int32_t(uint32_t(box_field)));
    return stored_ex && stored_box ? tova_true : tova_false;
}

// Above 0 when the first border wins, below 0 when the second does, 0 for a tie. Hidden beats
// everything and none loses to everything else; between them the wider border wins, and the style
// ranks only equal widths. So 3 dashed beats 1 solid, but 2 solid beats 2 dashed.
int32_t TableBorders_Compare(int32_t width_a, int32_t style_a, int32_t width_b, int32_t style_b)
{
    if (style_a == TOVA_STYLE_ENUM_HIDDEN) return style_b != TOVA_STYLE_ENUM_HIDDEN ? 1 : 0;
    if (style_b == TOVA_STYLE_ENUM_HIDDEN) return -1;
    if (style_a == TOVA_STYLE_ENUM_NONE) return style_b != TOVA_STYLE_ENUM_NONE ? -1 : 0;
    if (style_b == TOVA_STYLE_ENUM_NONE) return 1;
    if (width_a != width_b) return width_a - width_b;
    return BorderPriority(style_a) - BorderPriority(style_b);
}

// Settles who draws each shared edge, then turns full border widths into halves on either side of
// the grid lines. The first part merges the table and all cells; the second reads the outcome and
// rewrites borders and widths. They cannot be joined, since a later cell may still take an edge
// from an earlier one.
void TPageEditor_CollapseTableBorders(TPageEditor* editor, tova_pix table, TTableGridState* state)
{
    TTableInfo* t = state->fTableInfo;
    const int32_t R = t->fRows, C = t->fCols;
    for (int64_t k = 0; k < int64_t(R) * C; ++k)
        for (int32_t side = 0; side < 4; ++side) {
            state->fCells[k].fEdge[side] = 0;
            state->fCells[k].fEdgeStyle[side] = TOVA_STYLE_ENUM_ANON;  // no border kind: below every style
            state->fCells[k].fEdgeOwner[side] = tova_pix_nil;
        }
    int32_t widths[4], styles[4];
    for (int32_t side = 0; side < 4; ++side) {
        widths[side] = TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_BORDER + side);
        styles[side] = TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_BORDERSTYLE + side);
    }
    // The table goes first, so on its rim an equal border of a cell does not replace its own.
    MergeBox(state, 0, 0, table, C, R, widths, styles);
    auto cell_borders = [&](tova_pix cell, int32_t w[4], int32_t st[4]) {
        const TEditorCellBoxStyle* box = TPageEditor_LocateCellBoxStyle(editor, cell);
        // The values are copied out while the record is pinned and used after it is released.
        for (int32_t side = 0; side < 4; ++side) w[side] = box->fBorderWidth[side];
        TPageEditor_UnlocateCellBoxStyle(editor, cell);
        const TEditorCellExStyle* ex = TPageEditor_LocateCellExStyle(editor, cell);
        for (int32_t side = 0; side < 4; ++side) st[side] = ex->fBack.fBorderStyle[side];
        TPageEditor_UnlocateCellExStyle(editor, cell);
    };
    for (int32_t r = 0; r < R; ++r)
        for (int32_t c = 0; c < C; ++c) {
            const TTableCellInfo& ci = state->fCells[r * C + c];
            // Only slots where a cell starts have one to merge; the slots covered by its span are
            // reached through the span.
            if (!(ci.fFlags & TOVA_TABLECELL_ORIGIN)) continue;
            int32_t w[4], st[4];
            cell_borders(ci.fCell, w, st);
            MergeBox(state, r, c, ci.fCell, ci.fColSpan, ci.fRowSpan, w, st);
        }
    // An odd width cannot be halved evenly, so these say which side of the line gets the extra
    // pixel. An owner's rounding equals the rounding of the cell facing it across the line: for a
    // width of 3 the owner's half is 2 and the neighbour's is -2, or 1 and -1 on the opposite
    // side. The two thus agree on where the border lies.
    static constexpr int32_t kOwnRound[4] = {0, 1, 1, 0};
    static constexpr int32_t kOtherRound[4] = {1, 0, 0, 1};
    bool owns[4];
    int32_t widest[4];
    // The table's insets are taken before the loop below overwrites the edge widths with halves.
    EdgeOwnership(state, 0, 0, table, C, R, owns, widest);
    for (int32_t side = 0; side < 4; ++side) {
        const int32_t own = TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_BORDER + side);
        t->fOuter[side] = owns[side] ? (own + kOwnRound[side]) >> 1 : 0;
        // An edge's border is drawn by its owner: the table keeps the sides it won.
        if (!owns[side]) TPageEditor_SetTableWord(editor, table, TOVA_EDITOR_TABLE_BORDER + side, 0);
        // Half of the widest border along that side, whoever owns it, because cells must keep
        // clear of it all along the side.
        t->fInner[side] = (widest[side] + kOwnRound[side]) >> 1;
    }
    for (int32_t r = 0; r < R; ++r)
        for (int32_t c = 0; c < C; ++c) {
            TTableCellInfo& ci = state->fCells[r * C + c];
            if (!(ci.fFlags & TOVA_TABLECELL_ORIGIN)) continue;
            EdgeOwnership(state, r, c, ci.fCell, ci.fColSpan, ci.fRowSpan, owns, widest);
            TEditorCellBoxStyle box;
            tova_pix field = tova_pix(uint32_t(TPageEditor_CellWord(editor, ci.fCell, TOVA_EDITOR_TCELL_BOXSTYLE)));
            TPageEditor_CopyStyleEx(editor, field, &box, TOVA_EDITOR_STYLEEX_CELLBOX);
            // Has to be summed before the loop below sets lost borders to 0: it is the amount that
            // PrepareCellBorders added to the cell's widths.
            const int32_t before = box.fBorderWidth[TOVA_EDITOR_SIDE_LEFT] + box.fBorderWidth[TOVA_EDITOR_SIDE_RIGHT];
            int32_t halves[4];
            for (int32_t side = 0; side < 4; ++side) {
                // A side the cell owns keeps its full border width for drawing and stores a
                // positive half. A lost side has no border to draw and stores a negative half, the
                // part of its room that the neighbour's border takes.
                if (owns[side]) {
                    halves[side] = (box.fBorderWidth[side] + kOwnRound[side]) >> 1;
                } else {
                    halves[side] = -((widest[side] + kOtherRound[side]) >> 1);
                    box.fBorderWidth[side] = 0;
                }
            }
            // From here on fEdge of this slot holds signed halves and no longer widths. That is
            // possible only now, after EdgeOwnership has read the cell's edges.
            for (int32_t side = 0; side < 4; ++side) ci.fEdge[side] = halves[side];
            // Swaps the full borders counted so far for the halves that fall inside the cell. With
            // edges of 3 on both sides and borders of 3 and 3 counted before, the change is 2 + 1
            // - 6 = -3.
            const int32_t d = ((widest[TOVA_EDITOR_SIDE_LEFT] + 1) >> 1) + (widest[TOVA_EDITOR_SIDE_RIGHT] >> 1) - before;
            ci.fMinWidthBP += d;
            ci.fMaxWidthBP += d;
            ci.fNaturalMax += d;
            // The pixel width had the borders added as well and needs the same change; -1 still
            // means that there is none.
            if (ci.fPixelWidth != -1) ci.fPixelWidth += d;
            (void)TPageEditor_StoreStyleEx(editor, &field, &box);
            TPageEditor_SetCellWord(editor, ci.fCell, TOVA_EDITOR_TCELL_BOXSTYLE, int32_t(uint32_t(field)));
        }
}
