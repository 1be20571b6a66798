// Table layout, widths: the column records of the fixed and the automatic
// algorithm, the table width against its bound and container, percent and
// relative columns, the level-by-level distribution of the table width, and
// the folding of wide tables onto several lines.
//
// Sums of widths and the products of proportional shares are taken in 64
// bits: a page can make 32-bit sums overflow.
#include <climits>

#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/layout/tova_editor_floatband.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

using editorsteps::TypeOf;
using editorsteps::Parent;
using editorsteps::Max;
using editorsteps::Min;
using editorsteps::Clamp;
// The product is formed before the division, so a small part of a large whole keeps its value:
// Share(300, 25000, 100000) is 75, where dividing first would give 0. A whole of 0 yields 0, which
// spares callers their own test.
int32_t Share(int64_t amount, int64_t part, int64_t whole) { return whole ? Clamp(amount * part / whole) : 0; }

using Field = int32_t TTableColumnInfo::*;

// Gives `amount` to the field of the columns [first, end) by the weights;
// integer shares, the last column of the run takes the rest.
template <typename Weight>
void Distribute(TTableColumnInfo* cols, int32_t first, int32_t end, int64_t amount, Field field, Weight weight)
{
    // An empty run has to leave here, because the last statement writes cols[end - 1], which would
    // lie outside the run.
    if (end <= first) return;
    int64_t total = 0;
    // The total is complete before a column changes, and below a column's weight is read before
    // its own field is written. That is why a weight may be computed from the very field that
    // grows, as several callers do.
    for (int32_t k = first; k < end; ++k) total += weight(cols[k]);
    int64_t given = 0;
    for (int32_t k = first; k + 1 < end; ++k) {
        // With no weight at all the amount is split evenly. Ten pixels over three columns of equal
        // weight give 3 and 3, and the last column takes 4.
        const int64_t share = total ? amount * weight(cols[k]) / total : amount / (end - first);
        cols[k].*field = Clamp(cols[k].*field + share);
        given += share;
    }
    // What the integer divisions dropped ends up here, so the run grows by exactly `amount` as
    // long as Clamp does not cut a value.
    cols[end - 1].*field = Clamp(cols[end - 1].*field + (amount - given));
}

bool AutoOrPercent(const TTableColumnInfo& c) { return c.fAutoWeight > 0 || c.fPercent > 0; }

// The middle width lies between minimum and maximum. When none was recorded, a column that still
// has an auto weight starts from its minimum, and one whose width is settled stays at its maximum.
int32_t MiddleOf(const TTableColumnInfo& c)
{
    if (c.fMdlSet) return c.fMdlWidth;
    return c.fAutoWeight > 0 ? c.fMinWidth : c.fMaxWidth;
}

}  // namespace

// The cell of a span n > 1 spread over its columns [i, i + n).
void TableColumns_SpreadSpanningCell(TTableColumnInfo* cols, int32_t i, int32_t n, int32_t spacing, TTableCellInfo* ci,
                                     bool auto_only)
{
    // The extra maximum goes to the columns without a width of their own:
    // the newest handsets count a percentage column among them, the older
    // only the automatic ones.
    const auto takes_extra = [auto_only](const TTableColumnInfo& c) {
        return auto_only ? c.fAutoWeight > 0 : AutoOrPercent(c);
    };
    // S is the spacing inside the span and E the least width the span may have, one pixel per
    // column on top of that spacing. For n = 3 and spacing 2, S is 4 and E is 7, so a cell only 5
    // wide still asks its columns for 3 pixels together.
    const int64_t S = int64_t(spacing) * (n - 1), E = S + n;
    const int32_t end = i + n;
    // A pixel width on the cell replaces its maximum but never goes below its minimum. The zero
    // span weight later pulls the auto weight of the spanned columns down to 0 through the Min
    // near the end.
    if (ci->fPixelWidth >= 0) {
        ci->fMaxWidthBP = Max(ci->fPixelWidth, ci->fMinWidthBP);
        ci->fSpanWeight = 0;
    }
    auto sum = [&](Field f) {
        int64_t v = 0;
        for (int32_t k = i; k < end; ++k) v += cols[k].*f;
        return v;
    };
    // Maximum.
    {
        const int64_t sum_max = sum(&TTableColumnInfo::fMaxWidth);
        // D is what the columns and the spacing between them lack to reach the cell's maximum. At
        // zero or below the columns already hold the cell, and nothing is ever taken back from
        // them.
        const int64_t D = (E > ci->fMaxWidthBP ? E : ci->fMaxWidthBP) - (S + sum_max);
        if (D > 0) {
            int32_t k_auto = 0;
            int64_t t_auto = 0;
            for (int32_t k = i; k < end; ++k)
                if (takes_extra(cols[k])) ++k_auto, t_auto += cols[k].fMaxWidth;
            // Three cases: columns without any width share evenly; if no column qualifies for the
            // extra, all grow by their maxima; otherwise the qualifying ones grow by their maxima,
            // and the last column of the span receives the remainder.
            if (sum_max == 0) {
                Distribute(cols, i, end, D, &TTableColumnInfo::fMaxWidth, [](const TTableColumnInfo&) { return 1; });
            } else if (k_auto == 0) {
                Distribute(cols, i, end, D, &TTableColumnInfo::fMaxWidth,
                           [](const TTableColumnInfo& c) { return int64_t(c.fMaxWidth); });
            } else {
                int64_t given = 0;
                for (int32_t k = i; k + 1 < end; ++k) {
                    if (!takes_extra(cols[k])) continue;
                    // When the qualifying columns have no width yet, t_auto is 0 and the division
                    // would fail, so they get equal parts of D instead.
                    const int64_t share = t_auto ? D * cols[k].fMaxWidth / t_auto : D / k_auto;
                    cols[k].fMaxWidth = Clamp(cols[k].fMaxWidth + share);
                    given += share;
                }
                cols[end - 1].fMaxWidth = Clamp(cols[end - 1].fMaxWidth + (D - given));
            }
        }
    }
    // Minimum, then fit: shares by the room up to the next level, the rest a pixel at a time.
    auto level = [&](Field low, Field high, int64_t wanted) {
        const int64_t sum_low = sum(low), sum_high = sum(high);
        const int64_t D = (E > wanted ? E : wanted) - (S + sum_low);
        // Without room between the two levels there is nothing to share by, and the division below
        // would have a zero divisor.
        if (D <= 0 || sum_high <= sum_low) return;
        int64_t given = 0;
        for (int32_t k = i; k < end; ++k) {
            // A column grows in proportion to its distance from the higher level. With D = 10 and
            // rooms of 20, 10 and 10, the shares are 5, 2 and 2; the one pixel left goes to the
            // first column that still has room.
            const int64_t share = D * (int64_t(cols[k].*high) - cols[k].*low) / (sum_high - sum_low);
            cols[k].*low = Clamp(cols[k].*low + share);
            given += share;
        }
        // A division drops less than one pixel per column, so fewer than n pixels can remain. The
        // loop below hands them out from the left, and the last column takes whatever is still
        // over.
        int64_t w = D - given;
        TOVA_ASSERT_MSG(w >= 0 && w < n, "w >= 0 && w < cell_info->fColSpan");
        for (int32_t k = i; k + 1 < end && w > 0; ++k)
            if (cols[k].*low < cols[k].*high) ++(cols[k].*low), --w;
        cols[end - 1].*low = Clamp(cols[end - 1].*low + w);
    };
    // The order matters: the maxima were raised above, so the minima can now grow towards them,
    // and only then can the fit widths grow towards the new minima. Run in another order, a level
    // would be measured against a target that is not final.
    level(&TTableColumnInfo::fMinWidth, &TTableColumnInfo::fMaxWidth, ci->fMinWidthBP);
    level(&TTableColumnInfo::fFitWidth, &TTableColumnInfo::fMinWidth, ci->fFitWidth);
    // Natural maximum.
    {
        const int64_t sum_max = sum(&TTableColumnInfo::fMaxWidth);
        const int64_t D = (E > ci->fNaturalMax ? E : ci->fNaturalMax) - (S + sum(&TTableColumnInfo::fNaturalMax));
        if (D > 0 && sum_max > 0)
            Distribute(cols, i, end, D, &TTableColumnInfo::fNaturalMax,
                       [](const TTableColumnInfo& c) { return int64_t(c.fMaxWidth); });
    }
    // The weight is divided among the columns and the last one gets the remainder: 7 over 3
    // columns makes 2, 2 and 3. The Min below means a spanning cell can lower a column's auto
    // weight but not raise it.
    const int32_t w = Max(ci->fSpanWeight, 0);
    for (int32_t k = i; k < end; ++k)
        cols[k].fAutoWeight = Min(cols[k].fAutoWeight, k + 1 < end ? w / n : w - (n - 1) * (w / n));
    // Percent: what the cell asks beyond its columns goes to those without one.
    const int64_t P = int64_t(ci->fPercent) - sum(&TTableColumnInfo::fPercent);
    // Percentages are counted with 100000 as the whole. A cell of 60000 over columns of 20000, 0
    // and 0 leaves P = 40000; if the two free columns have maxima 30 and 10, they get 30000 and
    // 10000. If every column already has a percentage, the excess is dropped.
    if (P > 0) {
        int32_t last = -1, k_free = 0;
        int64_t free_max = 0;
        for (int32_t k = i; k < end; ++k)
            if (cols[k].fPercent == 0) last = k, ++k_free, free_max += cols[k].fMaxWidth;
        if (last >= 0) {
            int64_t given = 0;
            for (int32_t k = i; k < end; ++k) {
                // The last free column is passed over because it receives P less everything given,
                // which keeps the sum exact. Columns filled earlier in this loop are not visited
                // again, so testing fPercent for 0 stays valid while it is being written.
                if (cols[k].fPercent != 0 || k == last) continue;
                const int64_t share = free_max <= 0 ? P / k_free : cols[k].fMaxWidth * P / free_max;
                cols[k].fPercent = Clamp(share);
                given += share;
            }
            cols[last].fPercent = Clamp(P - given);
        }
    }
    // Restores fit <= minimum <= maximum from the bottom up. The maximum has to be compared after
    // the minimum, which may just have been raised.
    for (int32_t k = i; k < end; ++k) {
        if (cols[k].fMinWidth < cols[k].fFitWidth) cols[k].fMinWidth = cols[k].fFitWidth;
        if (cols[k].fMaxWidth < cols[k].fMinWidth) cols[k].fMaxWidth = cols[k].fMinWidth;
    }
}

namespace {

// Columns' working widths for folding; capped at `cap` when it is not negative.
int64_t WorkingWidths(TPageEditor* e, tova_pix table, TTableGridState* s, int32_t cap)
{
    // Under fixed layout the maximum is the working width and the cap is ignored. In both layouts
    // the result is left in fWorkWidth, which CountLines and the balancing of lines read, so this
    // has to run before them.
    const bool fixed = TPageEditor_TableLayout(e, table) == TOVA_STYLE_ENUM_FIXED;
    int64_t T = 0;
    for (int32_t k = 0; k < s->fTableInfo->fCols; ++k) {
        TTableColumnInfo& c = s->fColumns[k];
        if (fixed) {
            c.fWorkWidth = c.fMaxWidth;
        } else {
            int32_t w = Min(c.fNaturalMax, c.fMaxWidth);
            if (cap >= 0) w = Min(w, cap);
            // The minimum is applied after the cap and therefore wins over it: natural 500,
            // maximum 400, cap 300 and minimum 320 give 320.
            w = Max(w, c.fMinWidth);
            c.fWorkWidth = w;
            // Only a capped call records the result as the middle width.
            // TPageEditor_FoldedPercentBase passes -1 and so leaves the middle widths of the
            // columns as they were.
            if (cap >= 0) {
                c.fMdlWidth = w;
                c.fMdlSet = 1;
            }
        }
        T += c.fWorkWidth;
    }
    return T;
}

int32_t CountLines(TTableGridState* s, int32_t available, int32_t spacing, int64_t T)
{
    // Here u is the width already on the current line and v the width from column i to the end of
    // the table. A new line starts only if both exceed the gap m, which prevents slivers: with 300
    // available m is 20, so a last column of 15 stays on the line before it even when it does not
    // fit.
    const int32_t m = TableColumns_BandGap(available);
    int32_t start = 0, lines = 1;
    int64_t u = 0, v = T;
    for (int32_t i = 0; i < s->fTableInfo->fCols; ++i) {
        const int32_t w = s->fColumns[i].fWorkWidth;
        // Columns start to i have i - start + 1 members and one more spacing than that, since the
        // outer edges count too. The test i > start keeps at least one column on a line, however
        // wide it is.
        if (i > start && u > m && v > m && !TableColumns_Fits(int64_t(available) - int64_t(spacing) * (i - start + 2), u + w)) {
            start = i;
            u = 0;
            ++lines;
        }
        u += w;
        v -= w;
    }
    return lines;
}

}  // namespace

// ---- Column records ----------------------------------------------------------------------------
void TPageEditor_FixedColumnWidths(TPageEditor* editor, tova_pix table, TTableGridState* state)
{
    (void)editor;
    (void)table;
    const TTableInfo* t = state->fTableInfo;
    // The loop below reads the first row of the cell array, which does not exist in a table
    // without rows. No later row is consulted, so the columns can be settled from the first row
    // alone.
    if (t->fRows <= 0) return;
    TTableColumnInfo* cols = state->fColumns;
    // Widths the columns fix themselves are their minima too, before any cell counts.
    for (int32_t i = 0; i < t->fCols; ++i)
        if (cols[i].fAutoWeight == 0) cols[i].fMinWidth = cols[i].fMaxWidth;
    for (int32_t i = 0; i < t->fCols; ++i) {
        TTableColumnInfo& col = cols[i];
        TTableCellInfo* ci = &state->fCells[i];
        if (!(ci->fFlags & TOVA_TABLECELL_ORIGIN)) continue;
        if (ci->fPixelWidth >= 0) {
            ci->fMaxWidthBP = Max(ci->fPixelWidth, ci->fMinWidthBP);
            ci->fSpanWeight = 0;
        }
        // The span is forced into the range from 1 to the columns that remain, so the loops over i
        // + n cannot run past the column array.
        const int32_t n = Min(Max(ci->fColSpan, 1), t->fCols - i);
        if (n == 1) {
            // A width or relative width that the column has itself takes precedence over the cell.
            // Minimum and maximum become the same value, so later steps find no room between the
            // two for this column.
            if (col.fAutoWeight > 0 && col.fRelative < 0) {
                col.fMinWidth = col.fMaxWidth = ci->fMaxWidthBP;
                col.fPercent = ci->fPercent;
                col.fAutoWeight = Min(col.fAutoWeight, ci->fSpanWeight);
            }
            continue;
        }
        auto eligible = [&](int32_t k) { return cols[k].fAutoWeight > 0 && cols[k].fRelative < 0; };
        bool any = false;
        for (int32_t k = i; k < i + n; ++k) any = any || eligible(k);
        if (!any) continue;
        // The cell's width is split evenly over its columns without deducting the spacing. A width
        // of 100 over three columns gives 33, 33 and 34 when all are eligible; a column with its
        // own width keeps it and its share is not passed on.
        const int32_t share = ci->fMaxWidthBP / n;
        const bool last_eligible = eligible(i + n - 1);
        for (int32_t k = i; k < i + n; ++k) {
            if (!eligible(k)) continue;
            if (ci->fMaxWidthBP > 0) {
                cols[k].fMinWidth = share;
                cols[k].fMaxWidth = k + 1 < i + n ? share : Clamp(int64_t(ci->fMaxWidthBP) - int64_t(share) * (n - 1));
            }
            if (ci->fPercent > 0) cols[k].fPercent = ci->fPercent / n;
        }
        (void)last_eligible;
        // The auto weights are lowered in a loop of their own because eligibility depends on them.
        // Here a column is tested before its own weight changes, and the test of one column does
        // not look at another.
        for (int32_t k = i; k < i + n; ++k)
            if (eligible(k)) cols[k].fAutoWeight = Min(cols[k].fAutoWeight, ci->fSpanWeight);
    }
}

void TPageEditor_AutoColumnWidths(TPageEditor* editor, tova_pix table, TTableGridState* state)
{
    const TTableInfo* t = state->fTableInfo;
    const int32_t R = t->fRows, C = t->fCols;
    TTableColumnInfo* cols = state->fColumns;
    for (int32_t i = 0; i < C; ++i) {
        TTableColumnInfo& col = cols[i];
        int32_t remembered = -1;
        for (int32_t r = 0; r < R; ++r) {
            const TTableCellInfo& ci = state->fCells[r * C + i];
            // Spanning cells wait for the second pass, as they are spread by widths that must be
            // known first. The span is cut at the table edge, so a cell with a span of 3 in the
            // last column counts as a single one here.
            if (!(ci.fFlags & TOVA_TABLECELL_ORIGIN) || Min(ci.fColSpan, C - i) > 1) continue;
            col.fFitWidth = Max(col.fFitWidth, ci.fFitWidth);
            col.fMinWidth = Max(col.fMinWidth, ci.fMinWidthBP);
            col.fNaturalMax = Max(col.fNaturalMax, ci.fNaturalMax);
            col.fPercent = Max(col.fPercent, ci.fPercent);
            // Alongside the largest maximum, `remembered` keeps the pixel width of the cell that
            // set it; on a tie the larger pixel width is kept. This tells later whether the widest
            // cell is the one that asked for a pixel width.
            if (ci.fMaxWidthBP > col.fMaxWidth) {
                col.fMaxWidth = ci.fMaxWidthBP;
                remembered = ci.fPixelWidth;
            } else if (ci.fMaxWidthBP == col.fMaxWidth) {
                remembered = Max(remembered, ci.fPixelWidth);
            }
            col.fAutoWeight = Min(col.fAutoWeight, ci.fSpanWeight);
            col.fPixelWidth = Max(col.fPixelWidth, ci.fPixelWidth);
        }
        // A pixel width governs the column only if it reaches the maximum or belongs to the widest
        // cell. If one cell asks for 80 pixels and another without a pixel width needs 120, the
        // column keeps 120 and its auto weight. If the first asks for 150, the column is fixed at
        // 150, or at its minimum if that is larger.
        if (col.fPixelWidth >= 0 && (col.fPixelWidth >= col.fMaxWidth || col.fPixelWidth == remembered)) {
            col.fMaxWidth = Max(col.fPixelWidth, col.fMinWidth);
            col.fAutoWeight = 0;
        }
        if (col.fMinWidth < col.fFitWidth) col.fMinWidth = col.fFitWidth;
        if (col.fMaxWidth < col.fMinWidth) col.fMaxWidth = col.fMinWidth;
    }
    const int32_t spacing = TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_HSPACING);
    const bool auto_only = TPageEditor_OlderLineRule(editor, TOVA_EDITOR_OLDER_SPAN_AUTO);
    // Columns run from right to left, so a span that starts further left builds on the columns
    // already widened by spans to its right. The spreading changes the records in place, and a
    // different order would give different widths.
    for (int32_t i = C - 1; i >= 0; --i)
        for (int32_t r = 0; r < R; ++r) {
            TTableCellInfo* ci = &state->fCells[r * C + i];
            const int32_t n = Min(ci->fColSpan, C - i);
            if ((ci->fFlags & TOVA_TABLECELL_ORIGIN) && n > 1)
                TableColumns_SpreadSpanningCell(cols, i, n, spacing, ci, auto_only);
        }
}

// ---- The container -----------------------------------------------------------------------------
int32_t TPageEditor_TableAvailableWidth(TPageEditor* editor, tova_pix table)
{
    const tova_pix wrapper = Parent(editor, table);
    TOVA_ASSERT_MSG(TypeOf(editor, wrapper) == TOVA_EDITOR_TYPEID_BLOCK, "block->fType->fID == TOVA_EDITOR_TYPEID_BLOCK");
    if (TypeOf(editor, wrapper) != TOVA_EDITOR_TYPEID_BLOCK) return -1;
    const TEditorBlock w = TPageEditor_CopyOf<TEditorBlock>(editor, wrapper);
    // An anonymous wrapper, or one without an element, gets -1 and is handled like a table in the
    // normal flow by the last branch.
    const int32_t k = w.fElement && !(TPageEditor_ItemVariantFlag(editor, wrapper) & TOVA_EDITOR_COMMONVARIANT_ANONYMOUS)
                          ? TPageEditor_ElementBindType(editor, w.fElement)
                          : -1;
    int32_t r = -1;
    // The result -1 means that no bound is known; TPageEditor_LimitTableWidth then leaves the
    // width as it is.
    if (k == TOVA_EDITOR_BIND_POSITIONEDTABLE) return -1;
    if (k == TOVA_EDITOR_BIND_INLINETABLE || k == TOVA_EDITOR_BIND_FLOATTABLE) {
        // The block that contains the float base of the table's box.
        const tova_pix base = TPageEditor_AncestorOfType(editor, wrapper, TOVA_EDITOR_TYPEID_FLOATBASE);
        const tova_pix holder = Parent(editor, base);
        if (TypeOf(editor, holder) == TOVA_EDITOR_TYPEID_BLOCK) {
            const TEditorBlock h = TPageEditor_CopyOf<TEditorBlock>(editor, holder);
            TOVA_ASSERT_MSG(!(h.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH), "!(block->fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH)");
            r = h.fSpecifiedWidth;
        }
    } else {
        const tova_pix holder = Parent(editor, wrapper);
        if (TypeOf(editor, holder) != TOVA_EDITOR_TYPEID_BLOCK) return -1;
        TOVA_ASSERT_MSG(!(TPageEditor_Read(editor, holder, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_AUTOWIDTH),
                        "!(parent->fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH)");
        int32_t left = 0, right = 0;
        // INT_MIN cannot serve as a real position, so the line interval is then asked for at the
        // top of the holder instead.
        TPageEditor_LineInterval(editor, holder, w.fY == INT_MIN ? 0 : w.fY, &left, &right);
        r = right - left;
        const int32_t content = TPageEditor_Read(editor, holder, &TEditorBlock::fSpecifiedWidth);
        // The interval is capped by the holder's content width, which also stands in for a
        // negative interval. With a content width of 400, an interval of 450 gives 400 and one of
        // 250 stays 250.
        if (content >= 0 && (r < 0 || r > content)) r = content;
    }
    // Stopping at 0 keeps a container eaten up by margins apart from the unknown case: 100 less
    // margins of 60 and 60 gives 0 and not a negative value, which callers would read as no bound.
    if (r >= 0) r = Max(r - w.fMargin[TOVA_EDITOR_SIDE_LEFT] - w.fMargin[TOVA_EDITOR_SIDE_RIGHT], 0);
    return r;
}

int32_t TPageEditor_LimitTableWidth(TPageEditor* editor, tova_pix table, int32_t width)
{
    const uint32_t flags = uint32_t(TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_FLAGWORD));
    // TPageEditor_FoldTableColumns sets the folded bit, so a table once folded is held to its
    // container even when fit to width is off. The bound can only narrow the width, never widen
    // it.
    if ((flags & TOVA_TABLE_FOLDED) || TPageEditor_FitToWidth(editor)) {
        const int32_t r = TPageEditor_TableAvailableWidth(editor, table);
        if (r >= 0 && r < width) return r;
    }
    return width;
}

tova_bool TPageEditor_ImageGridTest(TPageEditor* editor, tova_pix table, TTableGridState* state)
{
    (void)table;
    const TTableInfo* t = state->fTableInfo;
    if (t->fRows < 2) return tova_false;
    int32_t counted = 0, large = 0, large_rows = 0;
    for (int32_t r = 0; r < t->fRows; ++r) {
        // Counts the switches between large images and text along a row. It is odd while the last
        // switch was to a large image. Text, image, text reaches 2 and passes; image, text, image
        // reaches 3 and rejects the whole table.
        int32_t changes = 0;
        bool row_large = false;
        for (int32_t c = 0; c < t->fCols; ++c) {
            const TTableCellInfo& ci = state->fCells[r * t->fCols + c];
            if (!(ci.fFlags & TOVA_TABLECELL_ORIGIN)) continue;
            const uint32_t f = uint32_t(TPageEditor_CellWord(editor, ci.fCell, TOVA_EDITOR_TCELL_FLAGWORD));
            const bool text = f & TOVA_EDITOR_TCELL_FLAG_TEXT, big = f & TOVA_EDITOR_TCELL_FLAG_LARGEIMAGE;
            const bool image = f & TOVA_EDITOR_TCELL_FLAG_IMAGE;
            // A cell whose image is not large and that has no text is left out of the count, so it
            // does not dilute the proportion of large images.
            if (text || big || !image) ++counted;
            if (big) {
                ++large;
                row_large = true;
                if (changes % 2 == 0) ++changes;
            } else if (text && changes % 2 == 1) {
                ++changes;
            }
            if (changes > 2) return tova_false;
        }
        if (row_large) ++large_rows;
    }
    // Large images are needed in at least two rows and in two thirds of the counted cells: 4 of 6
    // passes with 24 >= 24, while 3 of 5 fails with 18 >= 20.
    return large_rows >= 2 && int64_t(large) * 6 >= int64_t(counted) * 4 ? tova_true : tova_false;
}

// ---- Folding -------------------------------------------------------------------------------------
int32_t TableColumns_BandGap(int32_t available) { return available > 40 ? 20 : (available > 0 ? available / 2 : 0); }

// Sizes the columns [first, end) of one line for a width b that already excludes spacing. The four
// sums must equal the sums of the matching fields, because they serve as divisors and as starting
// points. Whichever level is used, the final widths end up in fMinWidth.
void TableColumns_SizeLine(TTableGridState* state, int32_t first, int32_t end, int32_t b, int64_t fit, int64_t minimum,
                           int64_t middle, int64_t maximum)
{
    TOVA_ASSERT_MSG(minimum <= middle && middle <= maximum, "in_minw <= in_mdlw && in_mdlw <= in_maxw");
    TTableColumnInfo* cols = state->fColumns;
    Field chosen = &TTableColumnInfo::fMinWidth;
    auto grow = [&](Field low, Field high, int64_t amount, int64_t whole) {
        int64_t given = 0;
        for (int32_t k = first; k + 1 < end; ++k) {
            const int64_t share = whole ? amount * (int64_t(cols[k].*high) - cols[k].*low) / whole : 0;
            cols[k].*low = Clamp(cols[k].*low + share);
            given += share;
        }
        cols[end - 1].*low = Clamp(cols[end - 1].*low + (amount - given));
    };
    if (b >= maximum) {
        chosen = &TTableColumnInfo::fMaxWidth;
    } else if (b >= middle) {
        // The columns grow from the level that fits towards the next one, by the room between the
        // two. With minima 50 and 50, middles 80 and 70 and b = 120, the lower branch gives 20 *
        // 30 / 50 = 12 to the first and 8 to the second, so 62 and 58 fill the line.
        grow(&TTableColumnInfo::fMdlWidth, &TTableColumnInfo::fMaxWidth, b - middle, maximum - middle);
        chosen = &TTableColumnInfo::fMdlWidth;
    } else if (b >= minimum) {
        grow(&TTableColumnInfo::fMinWidth, &TTableColumnInfo::fMdlWidth, b - minimum, middle - minimum);
        chosen = &TTableColumnInfo::fMinWidth;
    } else if (b >= fit) {
        grow(&TTableColumnInfo::fFitWidth, &TTableColumnInfo::fMinWidth, b - fit, minimum - fit);
        chosen = &TTableColumnInfo::fFitWidth;
    } else if (b < 0) {
        // A negative width means the spacing alone is too much. `chosen` still points to fMinWidth
        // here, so the copy at the end keeps these zeros.
        for (int32_t k = first; k < end; ++k) cols[k].fMinWidth = 0;
    } else {
        // Too narrow even for the fit widths, so they are scaled down: fit widths 40 and 20 in a
        // width of 30 become 20 and 10.
        int64_t given = 0;
        for (int32_t k = first; k + 1 < end; ++k) {
            const int64_t share = fit ? int64_t(b) * cols[k].fFitWidth / fit : 0;
            cols[k].fFitWidth = Clamp(share);
            given += share;
        }
        cols[end - 1].fFitWidth = Clamp(b - given);
        chosen = &TTableColumnInfo::fFitWidth;
    }
    for (int32_t k = first; k < end; ++k) cols[k].fMinWidth = cols[k].*chosen;
}

bool TableColumns_FitAtMax(const TTableGridState* state, int32_t first, int32_t end, int64_t width)
{
    int64_t need = 0;
    for (int32_t k = first; k < end; ++k) need += state->fColumns[k].fMaxWidth;
    return TableColumns_Fits(width, need);
}

tova_bool TPageEditor_FoldTableColumns(TPageEditor* editor, tova_pix table, TTableGridState* state, int32_t a)
{
    const int32_t C = state->fTableInfo->fCols;
    TTableColumnInfo* cols = state->fColumns;
    int32_t h = TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_HSPACING);
    // Passing the available width as the cap also sets the middle widths of an automatic table,
    // and they enter the sums per line further down.
    const int64_t T = WorkingWidths(editor, table, state, a);
    const int32_t lines = CountLines(state, a, h, T);
    // Line starts from an earlier pass would otherwise break lines where the present widths need
    // none.
    for (int32_t k = 0; k < C; ++k) cols[k].fFlags &= ~TOVA_TABLECOL_LINESTART;
    if (lines > 1) {
        // Balanced line starts: each line near an equal part of the whole.
        int64_t target = T / lines, x = 0;
        int32_t k_line = 1;
        for (int32_t i = 0; i < C; ++i) {
            // A column opens a new line once its midpoint lies beyond the target. Four columns of
            // 100 on two lines have the target 200; the midpoints are 50, 150, 250 and 350, so the
            // third column starts the second line and the target moves to 400.
            if (target < x + cols[i].fWorkWidth / 2) {
                cols[i].fFlags |= TOVA_TABLECOL_LINESTART;
                ++k_line;
                target = T * k_line / lines;
            }
            x += cols[i].fWorkWidth;
        }
    }
    int32_t s = 0;
    // The loop goes one step past the last column so that the final line is closed by the same
    // code; i < C guards the flag test in that step.
    for (int32_t i = 1; i <= C; ++i) {
        if (i < C && !(cols[i].fFlags & TOVA_TABLECOL_LINESTART)) continue;
        const int32_t n = i - s + 1;
        int64_t fit = 0, minimum = 0, middle = 0, maximum = 0;
        for (int32_t k = s; k < i; ++k) {
            fit += cols[k].fFitWidth;
            minimum += cols[k].fMinWidth;
            middle += MiddleOf(cols[k]);
            maximum += cols[k].fMaxWidth;
            // TableColumns_SizeLine grows fMdlWidth itself, so the field has to hold the same
            // value that was just added to the sum, also where it was not recorded before.
            cols[k].fMdlWidth = MiddleOf(cols[k]);
        }
        const int64_t d = int64_t(a) - (int64_t(h) * n + maximum);
        if (h > 0 && !TableColumns_FitAtMax(state, s, i, int64_t(a) - int64_t(h) * n)) {
            // The spacing gives way before the columns do, by the shortage per gap rounded up.
            // With a = 300, h = 10, three columns (n = 4) and maxima of 290, d is -30, the cut is
            // 33 / 4 = 8 and h becomes 2; 8 + 290 then fits. The new value also applies to the
            // lines that follow.
            h = Max(h - Clamp((-d + n - 1) / n), 0);
            TPageEditor_SetTableWord(editor, table, TOVA_EDITOR_TABLE_HSPACING, h);
        }
        TableColumns_SizeLine(state, s, i, Clamp(int64_t(a) - int64_t(h) * n), fit, minimum, middle, maximum);
        s = i;
    }
    if (lines > 1) {
        const uint32_t flags = uint32_t(TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_FLAGWORD));
        TPageEditor_SetTableWord(editor, table, TOVA_EDITOR_TABLE_FLAGWORD, int32_t(flags | TOVA_TABLE_FOLDED));
    }
    return tova_true;
}

int32_t TPageEditor_FoldedPercentBase(TPageEditor* editor, tova_pix table, TTableGridState* state, int32_t a,
                                      int32_t base)
{
    // With a styled width the percentages refer to that width, raised to the table's minimum and
    // less spacing and inner edges. The number of lines plays no part then.
    const int32_t w = TPageEditor_StyledBlockWidth(editor, Parent(editor, table));
    if (w >= 0) {
        const TTableInfo* t = state->fTableInfo;
        const int64_t H = int64_t(TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_HSPACING)) * (t->fCols + 1) +
                          t->fInner[TOVA_EDITOR_SIDE_LEFT] + t->fInner[TOVA_EDITOR_SIDE_RIGHT];
        return Clamp(int64_t(Max(w, t->fMinWidth)) - H);
    }
    const int64_t T = WorkingWidths(editor, table, state, -1);
    const int32_t lines = CountLines(state, a, TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_HSPACING), T);
    // Without a styled width a folded table offers its base once per line: three lines of 400 make
    // 1200, of which a column of 50 percent may claim 600.
    return Clamp(int64_t(lines) * base);
}

// ---- The width part of the horizontal pass ------------------------------------------------------
namespace {

// Columns of relative width (n*) share the widest and narrowest per-unit
// width among them; answers whether the table has any.
bool ApplyRelativeWidths(TTableColumnInfo* cols, int32_t C)
{
    bool relative = false;
    int64_t U = 0, L = 0;
    for (int32_t k = 0; k < C; ++k) {
        const TTableColumnInfo& c = cols[k];
        if (c.fAutoWeight <= 0 || c.fRelative < 0) continue;
        relative = true;
        if (c.fRelative > 0) {
            // U becomes the largest maximum per unit and L the largest minimum per unit, so the
            // most demanding column sets the scale for all relative ones. A relative width of 0 is
            // kept out of the divisions.
            U = U > c.fMaxWidth / c.fRelative ? U : c.fMaxWidth / c.fRelative;
            L = L > c.fMinWidth / c.fRelative ? L : c.fMinWidth / c.fRelative;
        }
    }
    if (!relative) return false;
    // Makes up for the rounding of the division: a maximum of 100 over 3 units gives 33, which
    // would only return 99, while 34 gives 102.
    U += 1;
    for (int32_t k = 0; k < C; ++k) {
        TTableColumnInfo& c = cols[k];
        if (c.fRelative < 0 || c.fAutoWeight <= 0) {
            if (!c.fMdlSet) c.fMdlWidth = c.fAutoWeight > 0 ? c.fMinWidth : c.fMaxWidth;
        } else if (c.fRelative == 0) {
            c.fMaxWidth = c.fMdlWidth = c.fMinWidth;
            c.fAutoWeight = 0;
        } else {
            // Columns of 1* and 3* with maxima 50 and 90 have 50 and 30 per unit, so U is 51 and
            // the maxima become 51 and 153. Clearing the auto weight afterwards keeps them out of
            // the shares meant for automatic columns.
            c.fMaxWidth = Max(c.fMaxWidth, Clamp(U * c.fRelative));
            c.fMdlWidth = Max(c.fMinWidth, Clamp(L * c.fRelative));
            c.fAutoWeight = 0;
        }
        c.fMdlSet = 1;
    }
    return true;
}

// Fit to width, when even the narrowest columns overflow: the spacing gives
// way first, then the columns share what is left by their fit widths.
Field FitColumnsToWidth(TPageEditor* editor, tova_pix table, const TTableInfo* t, TTableColumnInfo* cols,
                        int32_t spacing, int64_t smin, int64_t sfit, int32_t W)
{
    const int32_t C = t->fCols;
    // Reads `spacing` by reference, so it must be called again after the spacing is cut for H to
    // be current.
    auto overhead = [&] {
        return int64_t(spacing) * (C + 1) + t->fInner[TOVA_EDITOR_SIDE_LEFT] + t->fInner[TOVA_EDITOR_SIDE_RIGHT];
    };
    int64_t H = overhead();
    const int64_t d = H + smin - W;
    if (d > 0 && spacing > 0) {
        // The shortage is spread over C + 1 gaps and rounded up: 11 pixels over 5 gaps take 3 from
        // each. The spacing stops at 0, so the columns may still have to give up the rest.
        spacing = Max(spacing - Clamp((d + C) / (C + 1)), 0);
        TPageEditor_SetTableWord(editor, table, TOVA_EDITOR_TABLE_HSPACING, spacing);
        H = overhead();
    }
    const int64_t X = int64_t(W) - H;
    if (X < 0) {
        // Spacing and inner edges alone exceed the table, so no width is left to share.
        for (int32_t k = 0; k < C; ++k) cols[k].fFitWidth = 0;
    } else if (X < sfit) {
        int64_t given = 0;
        for (int32_t k = 0; k + 1 < C; ++k) {
            const int64_t share = X * cols[k].fFitWidth / sfit;
            cols[k].fFitWidth = Clamp(share);
            given += share;
        }
        cols[C - 1].fFitWidth = Clamp(X - given);
    } else if (X < smin) {
        // Between the fit and the minimum widths, the columns start at fit and grow by their
        // distance to the minimum.
        Distribute(cols, 0, C, X - sfit, &TTableColumnInfo::fFitWidth,
                   [](const TTableColumnInfo& c) { return int64_t(c.fMinWidth) - c.fFitWidth; });
    } else {
        return &TTableColumnInfo::fMinWidth;
    }
    return &TTableColumnInfo::fFitWidth;
}

}  // namespace

// Returns which field of the column records holds the final widths, as the cases below settle on
// different ones; the caller must read the widths through it. The table width goes to out_width.
// The records are worked on in place, and the spacing and flag words of the table may change as
// well.
Field TPageEditor_TableColumnWidths(TPageEditor* editor, tova_pix table, TTableGridState* s, int32_t* out_width)
{
    TTableInfo* t = s->fTableInfo;
    TTableColumnInfo* cols = s->fColumns;
    const int32_t C = t->fCols;
    const int32_t bound = TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_AVAILWIDTH);
    const bool shrink = TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_SHRINK) != 0;
    const bool fit_on = TPageEditor_FitToWidth(editor);
    const int32_t mode = TPageEditor_TableDisplayMode(editor);
    int32_t W0 = bound;
    // A shrinking table takes no more than its maximum, and a bound of -1 stands for none. With a
    // maximum of 300, a bound of 500 gives 300 and a bound of 200 stays 200, unless the minimum
    // below is larger.
    if (shrink && (bound == -1 || bound > t->fMaxWidth)) W0 = t->fMaxWidth;
    W0 = Max(W0, t->fMinWidth);
    const int32_t Wb = W0;
    int32_t W = TPageEditor_LimitTableWidth(editor, table, W0);
    uint32_t flags = uint32_t(TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_FLAGWORD));
    flags &= ~uint32_t(TOVA_TABLE_IMAGEGRID | TOVA_TABLE_SMALLIMAGEGRID);
    if ((fit_on || mode == 2) && TPageEditor_ImageGridTest(editor, table, s)) {
        flags |= TOVA_TABLE_IMAGEGRID;
        const int32_t percent = editor->fClass ? editor->fClass->fImageGridPercent : 70;
        // Compares the width after limiting with the one before. At 70 percent, a table cut from
        // 1000 to 600 is marked small, and one cut to 700 is not.
        if (int64_t(W) * 100 < int64_t(Wb) * percent) flags |= TOVA_TABLE_SMALLIMAGEGRID;
    }
    // The flags are stored before the widths are worked out, because folding reads this word again
    // and adds its own bit to it.
    TPageEditor_SetTableWord(editor, table, TOVA_EDITOR_TABLE_FLAGWORD, int32_t(flags));
    *out_width = W;
    if (C == 0) return &TTableColumnInfo::fMaxWidth;
    int32_t spacing = TPageEditor_TableWord(editor, table, TOVA_EDITOR_TABLE_HSPACING);
    auto overhead = [&] {
        return int64_t(spacing) * (C + 1) + t->fInner[TOVA_EDITOR_SIDE_LEFT] + t->fInner[TOVA_EDITOR_SIDE_RIGHT];
    };
    int64_t H = overhead();
    const bool image_grid_alone = (flags & (TOVA_TABLE_IMAGEGRID | TOVA_TABLE_SMALLIMAGEGRID)) == TOVA_TABLE_IMAGEGRID;
    // The records may carry marks from an earlier pass; cleared, they make the middle widths fall
    // back to the minimum or maximum until this pass sets them.
    for (int32_t k = 0; k < C; ++k) cols[k].fMdlSet = 0;

    // Percent shares, cut so that they make no more than the whole.
    int64_t T = 0, Mz = 0;
    int32_t z = 0, za = 0;
    for (int32_t k = 0; k < C; ++k) {
        int64_t share = cols[k].fPercent;
        // Columns are served from the left: 60000 and 70000 become 60000 and 40000, and any
        // percentage after that is cut to 0 and counted with the columns that have none.
        if (T + share > 100000) share = 100000 - T;
        if (share < 0) share = 0;
        cols[k].fPercentShare = int32_t(share);
        T += share;
        if (share == 0) {
            ++z;
            Mz += cols[k].fMaxWidth;
            if (cols[k].fAutoWeight > 0) ++za;
        }
    }
    const int64_t Rest = 100000 - T;
    if (T > 0) {
        // An automatic column without a percentage can absorb what is left, so the shares stay as
        // they are and are measured against the full 100000. Only without such a column is the
        // remainder divided among the columns that have no share.
        if (za >= 1) {
            T = 100000;
        } else if (Rest > 0 && z > 0) {
            int64_t given = 0;
            for (int32_t k = 0; k + 1 < C; ++k) {
                if (cols[k].fPercentShare != 0) continue;
                const int64_t share = Mz == 0 ? Rest / z : Rest * cols[k].fMaxWidth / Mz;
                cols[k].fPercentShare = Clamp(share);
                given += share;
            }
            // The last column of the table gets the rest.
            cols[C - 1].fPercentShare = Clamp(cols[C - 1].fPercentShare + (Rest - given));
            T = 100000;
        }
        int64_t A = int64_t(W) - H;
        if (shrink) {
            // Looks for the width at which the percentage columns reach their maxima: a maximum of
            // 50 at 25000 needs 200 in all. The largest such demand counts.
            for (int32_t k = 0; k < C; ++k)
                if (cols[k].fPercentShare > 0)
                    A = A > WWWUtil_MulDiv(cols[k].fMaxWidth, 100000, cols[k].fPercentShare)
                            ? A
                            : WWWUtil_MulDiv(cols[k].fMaxWidth, 100000, cols[k].fPercentShare);
            if (z > 0) {
                if (Rest < 1) A = bound;
                else if (Mz > 0) A = A > WWWUtil_MulDiv(Clamp(Mz), 100000, int32_t(Rest)) ? A : WWWUtil_MulDiv(Clamp(Mz), 100000, int32_t(Rest));
            }
            A += H;
            if (A > t->fMaxWidth) {
                int64_t w = A;
                if (bound >= 0 && bound < w) w = bound;
                W = Max(Clamp(w), t->fMinWidth);
                W = TPageEditor_LimitTableWidth(editor, table, W);
            }
            // W may have changed above, so the space the shares are taken from is derived again.
            A = int64_t(W) - H;
        }
        for (int32_t k = 0; k < C; ++k) {
            TTableColumnInfo& c = cols[k];
            if (c.fAutoWeight > 0) {
                c.fMdlWidth = c.fMinWidth;
                c.fMdlSet = 1;
                continue;
            }
            // A column with a percentage forgets its own maximum and keeps only its minimum as a
            // floor. With A = 400, T = 100000 and a share of 25000 it becomes 100, or 120 if that
            // is its minimum.
            if (c.fPercent > 0) c.fMaxWidth = c.fMinWidth;
            c.fMaxWidth = Max(c.fMaxWidth, Share(A, c.fPercentShare, T));
            c.fMdlWidth = c.fMaxWidth;
            c.fMdlSet = 1;
        }
        // Folding gives the table several lines, so the shares are taken again from the larger
        // base; the Max keeps them from shrinking. An image grid not marked small is left out, as
        // it is not folded below.
        if (mode == 2 && !image_grid_alone) {
            const int32_t base = TPageEditor_FoldedPercentBase(
                editor, table, s,
                Clamp(int64_t(W) - t->fInner[TOVA_EDITOR_SIDE_LEFT] - t->fInner[TOVA_EDITOR_SIDE_RIGHT]), Clamp(A));
            for (int32_t k = 0; k < C; ++k) {
                TTableColumnInfo& c = cols[k];
                if (c.fAutoWeight > 0) continue;
                c.fMaxWidth = Max(c.fMaxWidth, Share(base, c.fPercentShare, T));
                c.fMdlWidth = c.fMaxWidth;
            }
        }
    }
    // Relative widths.
    const bool relative = ApplyRelativeWidths(cols, C);
    int64_t sfit = 0, smin = 0, smax = 0, smdl = 0, Ma = 0;
    int32_t autos = 0;
    for (int32_t k = 0; k < C; ++k) {
        TTableColumnInfo& c = cols[k];
        if (!c.fMdlSet) c.fMdlWidth = c.fAutoWeight > 0 ? c.fMinWidth : c.fMaxWidth;
        c.fMdlSet = 1;
        // Raising the middle first and the maximum second establishes minimum <= middle <=
        // maximum, on which the room computations below depend.
        if (c.fMdlWidth < c.fMinWidth) c.fMdlWidth = c.fMinWidth;
        if (c.fMaxWidth < c.fMdlWidth) c.fMaxWidth = c.fMdlWidth;
        TOVA_ASSERT_MSG(c.fMinWidth <= c.fMdlWidth, "col_info->fMinWidth <= col_info->fMdlWidth");
        TOVA_ASSERT_MSG(c.fMdlWidth <= c.fMaxWidth, "col_info->fMdlWidth <= col_info->fMaxWidth");
        sfit += c.fFitWidth;
        smin += c.fMinWidth;
        smax += c.fMaxWidth;
        smdl += c.fMdlWidth;
        if (c.fAutoWeight > 0) ++autos, Ma += c.fMaxWidth;
    }
    TOVA_ASSERT_MSG(smin <= smdl && smdl <= smax, "minw <= mdlw && mdlw <= maxw");
    if (relative) {
        // Relative columns have changed the maxima, so the table width is determined afresh from
        // the bound and, for a shrinking table, from the new sum.
        int64_t w = bound;
        if (shrink && smax + H < w) w = smax + H;
        W = TPageEditor_LimitTableWidth(editor, table, Max(Clamp(w), t->fMinWidth));
    }
    if (TPageEditor_TableLayout(editor, table) == TOVA_STYLE_ENUM_FIXED && autos > 0) {
        int64_t V = W;
        const int32_t styled = TPageEditor_StyledBlockWidth(editor, Parent(editor, table));
        if (styled >= 0) V = styled;
        if (smax + H < V) {
            // In fixed layout the surplus goes evenly to the automatic columns, the last column of
            // the table taking the remainder. Afterwards smax is set to fill V exactly, and no
            // column counts as automatic for the steps that follow.
            const int64_t extra = V - smax - H;
            int64_t given = 0;
            for (int32_t k = 0; k + 1 < C; ++k) {
                if (cols[k].fAutoWeight <= 0) continue;
                const int64_t share = extra / autos;
                cols[k].fMaxWidth = Clamp(cols[k].fMaxWidth + share);
                given += share;
            }
            cols[C - 1].fMaxWidth = Clamp(cols[C - 1].fMaxWidth + (extra - given));
            for (int32_t k = 0; k + 1 < C; ++k) cols[k].fAutoWeight = 0;
            autos = 0;
            smax = V - H;
        }
    }
    // The widths, by the first case that applies.
    if (mode == 2 && !image_grid_alone && smax > int64_t(W) - H) {
        TPageEditor_FoldTableColumns(editor, table, s,
                                     Clamp(int64_t(W) - t->fInner[TOVA_EDITOR_SIDE_LEFT] -
                                           t->fInner[TOVA_EDITOR_SIDE_RIGHT]));
        *out_width = W;
        return &TTableColumnInfo::fMinWidth;
    }
    *out_width = W;
    // The comparisons are strict, so an exact fit drops to the next level and grows back: if smax
    // + H equals W, the middle widths receive smax - smdl and arrive at the maxima.
    if (smax + H < W) {
        const int64_t D = W - smax - H;
        // No automatic column can take the surplus. It then goes by the room between middle and
        // maximum, evenly if the maxima are all empty, and otherwise by the maxima themselves.
        if (autos == 0 || Ma < 1) {
            if (smdl < smax)
                Distribute(cols, 0, C, D, &TTableColumnInfo::fMaxWidth,
                           [](const TTableColumnInfo& c) { return int64_t(c.fMaxWidth) - c.fMdlWidth; });
            else if (smax < 1)
                Distribute(cols, 0, C, D, &TTableColumnInfo::fMaxWidth, [](const TTableColumnInfo&) { return 1; });
            else
                Distribute(cols, 0, C, D, &TTableColumnInfo::fMaxWidth,
                           [](const TTableColumnInfo& c) { return int64_t(c.fMaxWidth); });
        } else {
            // Columns with a settled width weigh 0 here, so the surplus goes to the automatic ones
            // in proportion to their maxima; only the rounding remainder falls to the last column
            // whatever its kind.
            Distribute(cols, 0, C, D, &TTableColumnInfo::fMaxWidth,
                       [](const TTableColumnInfo& c) { return c.fAutoWeight > 0 ? int64_t(c.fMaxWidth) : 0; });
        }
        return &TTableColumnInfo::fMaxWidth;
    }
    if (smdl + H < W) {
        Distribute(cols, 0, C, W - smdl - H, &TTableColumnInfo::fMdlWidth,
                   [](const TTableColumnInfo& c) { return int64_t(c.fMaxWidth) - c.fMdlWidth; });
        return &TTableColumnInfo::fMdlWidth;
    }
    if (smin + H < W) {
        Distribute(cols, 0, C, W - smin - H, &TTableColumnInfo::fMinWidth,
                   [](const TTableColumnInfo& c) { return int64_t(c.fMdlWidth) - c.fMinWidth; });
        return &TTableColumnInfo::fMinWidth;
    }
    // Without fit to width the minima stand, even if the table becomes wider than W.
    if (!fit_on) return &TTableColumnInfo::fMinWidth;
    return FitColumnsToWidth(editor, table, t, cols, spacing, smin, sfit, W);
}
