// Column widths of a table: from its cells' measured widths, then at the
// width the table may take, folding a too-wide table into bands of columns.
#include "tova/libwww/layout/tova_editor_table.h"

#include "tova/libwww/layout/tova_editor_table_private.h"

namespace tova2 {

namespace {

constexpr int32_t kLeft = TOVA_STYLE_LEFT;
constexpr int32_t kRight = TOVA_STYLE_RIGHT;

using namespace table;

using Field = int32_t TEditorTableCol::*;

// Adds `amount` over cols[0..n): the columns `takes` admits among the first
// n - 1 get amount * weight / total, the last column the remainder; with a
// zero total the admitted ones get amount / `count` each.
template <class Takes, class Weight>
void Distribute(TEditorTableCol* cols, int32_t n, int32_t amount, Field field, int64_t total, int32_t count,
                Takes takes, Weight weight)
{
    // Without a column there is no last one to take the remainder, so cols[n - 1] below must not
    // be reached.
    if (n <= 0)
        return;
    int32_t given = 0;
    // The loop stops before the last column. A column's weight is read before its own field grows,
    // so even when the field is itself the weight the shares rest on the old widths that `total`
    // was summed from.
    for (int32_t i = 0; i + 1 < n; ++i) {
        if (!takes(cols[i]))
            continue;
        const int32_t part = total != 0 ? Share(amount, weight(cols[i]), total) : (count > 0 ? amount / count : 0);
        cols[i].*field += part;
        given += part;
    }
    // The remainder goes to the last column even when `takes` refuses it, so the field always
    // grows by exactly `amount`. With amount 10, a zero total and a count of 3, three admitted
    // columns get 3, 3 and 4.
    cols[n - 1].*field += amount - given;
}

bool All(const TEditorTableCol&) { return true; }
int32_t MaxOf(const TEditorTableCol& c) { return c.fMaxWidth; }

// Raises the `c` columns under a spanning cell until their sums, with the gaps between them, reach
// the cell's own widths. Maxima go first because the minimum and actual steps weigh by the raised
// maxima. Columns are never narrowed here.
void SpreadSpanningCell(TEditorTableCol* cols, const TEditorTableCell& cell, int32_t c, int32_t spacing)
{
    // The cell also covers the gaps between its columns: 3 columns at spacing 2 give it 4 pixels
    // that the columns need not supply.
    const int32_t s = spacing * (c - 1);
    int64_t sum_max = 0, sum_min = 0, sum_act = 0, sum_pct = 0, auto_max = 0;
    int32_t autos = 0;
    for (int32_t i = 0; i < c; ++i) {
        sum_max += cols[i].fMaxWidth;
        sum_min += cols[i].fMinWidth;
        sum_act += cols[i].fActMaxWidth;
        sum_pct += cols[i].fPercent;
        if (cols[i].fAuto) {
            ++autos;
            auto_max += cols[i].fMaxWidth;
        }
    }
    // Maximum widths.
    const int32_t t = int32_t(cell.fMaxWidthBP - sum_max - s);
    // For a cell of 100 over non-automatic columns of 30 and 40 with spacing 2, t is 28. The first
    // column gets 28 * 30 / 70 = 12 and the last 16, giving 42 + 56 + 2 = 100.
    if (t > 0) {
        // Automatic columns take the growth when there are some, by their maxima, or evenly if
        // those are all zero. Otherwise every column grows in proportion, or evenly from zero.
        // Whichever case applies, the last column gets the rounding rest.
        const auto is_auto = [](const TEditorTableCol& col) { return col.fAuto != 0; };
        if (sum_max == 0)
            Distribute(cols, c, t, &TEditorTableCol::fMaxWidth, 0, c, All, MaxOf);
        else if (autos == 0)
            Distribute(cols, c, t, &TEditorTableCol::fMaxWidth, sum_max, c, All, MaxOf);
        else if (auto_max == 0)
            Distribute(cols, c, t, &TEditorTableCol::fMaxWidth, 0, autos, is_auto, MaxOf);
        else
            Distribute(cols, c, t, &TEditorTableCol::fMaxWidth, auto_max, autos, is_auto, MaxOf);
        // The running sum must follow the columns, since the room for minima and the weights for
        // actual widths are measured against it below.
        sum_max += t;
    }
    // Minimum widths, in proportion to the room each column has.
    const int32_t a = int32_t(cell.fMinWidthBP - sum_min - s);
    // The room is taken after the maxima have grown. As long as the cell's minimum does not exceed
    // its maximum, `a` is then no larger than the room, so no column's share lifts its minimum
    // above its maximum.
    if (a > 0) {
        Check(sum_max > sum_min, "maxw > minw");
        const int64_t room = sum_max - sum_min;
        int32_t given = 0;
        for (int32_t i = 0; i < c; ++i) {
            const int32_t part = Share(a, cols[i].fMaxWidth - cols[i].fMinWidth, room);
            cols[i].fMinWidth += part;
            given += part;
        }
        // Pixels lost to rounding are dealt out one by one to columns that still have room. With a
        // = 5 and three columns of room 10 each, the shares are 1, 1 and 1, w is 2, and the result
        // is 2, 2 and 1.
        int32_t w = a - given;
        Check(w >= 0 && w < c, "w >= 0 && w < cell_info->fColSpan");
        for (int32_t i = 0; i + 1 < c && w > 0; ++i)
            if (cols[i].fMinWidth < cols[i].fMaxWidth) {
                ++cols[i].fMinWidth;
                --w;
            }
        // Pixels that found no room in the earlier columns end in the last one, so the minima add
        // up to what the cell needs.
        cols[c - 1].fMinWidth += w;
    }
    // Actual maximum widths.
    const int32_t x = int32_t(cell.fActMaxWidth - sum_act - s);
    if (x > 0 && sum_max > 0)
        Distribute(cols, c, x, &TEditorTableCol::fActMaxWidth, sum_max, c, All, MaxOf);
    // One spanning cell that is not automatic fixes all its columns. The flags fall only after the
    // maxima were spread, so this cell still favoured the columns that were automatic before it,
    // while cells handled later see the change.
    if (cell.fAutoSpan == 0)
        for (int32_t i = 0; i < c; ++i)
            cols[i].fAuto = 0;
    // Percentages go to the columns without one.
    const int32_t p = int32_t(cell.fPercent - sum_pct);
    // Only columns at zero percent receive a part, and the last of them takes the rest. A cell of
    // 50 over columns of 20, 0 and 0 percent with free maxima 10 and 20 leaves p = 30, shared as
    // 10 and 20. When every column already has a percentage, the excess is dropped.
    if (p > 0) {
        int32_t k = 0, last = -1;
        int64_t free_max = 0;
        for (int32_t i = 0; i < c; ++i)
            if (cols[i].fPercent == 0) {
                ++k;
                last = i;
                free_max += cols[i].fMaxWidth;
            }
        if (k > 0) {
            int32_t given = 0;
            for (int32_t i = 0; i < last; ++i)
                if (cols[i].fPercent == 0) {
                    const int32_t part = free_max == 0 ? p / k : Share(p, cols[i].fMaxWidth, free_max);
                    cols[i].fPercent += part;
                    given += part;
                }
            cols[last].fPercent += p - given;
        }
    }
}

// Totals over a run of columns, in 64 bits so that many 32-bit widths can be added without
// overflow. fAutoMax and fAutos count only the columns whose fAuto is set.
struct Sums {
    int64_t fMin = 0, fMdl = 0, fMax = 0, fAutoMax = 0;
    int32_t fAutos = 0;
};

Sums SumColumns(const TEditorTableCol* cols, int32_t first, int32_t end)
{
    Sums s;
    for (int32_t i = first; i < end; ++i) {
        s.fMin += cols[i].fMinWidth;
        s.fMdl += cols[i].fMdlWidth;
        s.fMax += cols[i].fMaxWidth;
        if (cols[i].fAuto) {
            s.fAutoMax += cols[i].fMaxWidth;
            ++s.fAutos;
        }
    }
    return s;
}

// Recomputes the table's own extents from its columns. It has to run again after any change to the
// column widths, because the values in the info record do not follow by themselves.
void SumExtents(TEditorTableView* view, int32_t spacing)
{
    TEditorTableInfo* info = view->fInfo;
    // There is one more gap than there are columns, since the outer sides have one too: 3 columns
    // at spacing 2 with inner edges of 1 and 1 give 4 * 2 + 2 = 10.
    const int32_t base = (info->fCols + 1) * spacing + info->fInnerEdge[kRight] + info->fInnerEdge[kLeft];
    int64_t min = 0, max = 0;
    for (int32_t i = 0; i < info->fCols; ++i) {
        const TEditorTableCol& col = view->fCols[i];
        Check(col.fMinWidth <= col.fMaxWidth, "col_info->fMinWidth <= col_info->fMaxWidth");
        min += col.fMinWidth;
        max += col.fMaxWidth;
    }
    info->fMinWidth = int32_t(base + min);
    info->fMaxWidth = int32_t(base + max);
}

}  // namespace

// Spreads by maximum width, or evenly when the weight total is zero. The total must be the sum of
// fMaxWidth over these same columns; any difference would land on the last column.
void TPageEditor_SpreadWidth(TEditorTableCol* inout_cols, int32_t in_count, int32_t in_amount, Field in_field,
                             int32_t in_weight_total)
{
    Check(in_count > 0 && in_weight_total >= 0, "in_colspan > 0 && in_maxw >= 0");
    Distribute(inout_cols, in_count, in_amount, in_field, in_weight_total, in_count, All, MaxOf);
}

// Cells of one column set the base, spanning cells then add what is lacking, and captions and a
// given width adjust the result last. The values build on what the columns already hold: widths
// only grow and fAuto only falls, so the starting values matter.
void TPageEditor_TableColumnsFromCells(TEditorTableView* inout_view, int32_t in_spacing, int32_t in_given_width,
                                     tova_bool in_width_auto)
{
    TEditorTableInfo* info = inout_view->fInfo;
    const int32_t rows = info->fRows;
    const int32_t n = info->fCols;
    TEditorTableCol* cols = inout_view->fCols;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t j = 0; j < n; ++j) {
            const TEditorTableCell& cell = inout_view->fCells[r * n + j];
            // Only slots with the origin flag contribute; spanning cells wait until the
            // single-column widths are complete, because they hand out just the shortfall against
            // them.
            if (!(cell.fCellFlag & TOVA_EDITOR_CELL_ORIGIN) || cell.fColSpan != 1)
                continue;
            TEditorTableCol& col = cols[j];
            col.fMinWidth = Max(col.fMinWidth, cell.fMinWidthBP);
            col.fMaxWidth = Max(col.fMaxWidth, cell.fMaxWidthBP);
            col.fActMaxWidth = Max(col.fActMaxWidth, cell.fActMaxWidth);
            col.fPercent = Max(col.fPercent, cell.fPercent);
            // A single cell with fAutoSpan 0 is enough to make the column non-automatic.
            col.fAuto = Min(col.fAuto, cell.fAutoSpan);
        }
    // Start columns are taken from right to left, so a spanning cell already sees the widths
    // raised by spans that begin further right and adds only what is still missing.
    for (int32_t j = n - 1; j >= 0; --j)
        for (int32_t r = 0; r < rows; ++r) {
            const TEditorTableCell& cell = inout_view->fCells[r * n + j];
            if (!(cell.fCellFlag & TOVA_EDITOR_CELL_ORIGIN) || cell.fColSpan <= 1)
                continue;
            // The span is cut at the table's right edge: a cell at column 3 of 5 with span 4
            // covers 2 columns.
            SpreadSpanningCell(cols + j, cell, Min(cell.fColSpan, n - j), in_spacing);
        }
    SumExtents(inout_view, in_spacing);
    int32_t cap_min = 0, cap_max = 0;
    for (int32_t i = 0; i < info->fCaptionCount; ++i) {
        cap_min = Max(cap_min, inout_view->fCaptions[i].fMinWidth);
        cap_max = Max(cap_max, inout_view->fCaptions[i].fMaxWidth);
    }
    // Without columns there is nothing to widen, so the captions raise the table's extents
    // directly; cap_max counts only in this case.
    if (n == 0) {
        info->fMinWidth = Max(info->fMinWidth, cap_min);
        info->fMaxWidth = Max(info->fMaxWidth, cap_max);
    } else if (info->fMinWidth < cap_min) {
        // The table grows to hold its widest caption. The growth is weighed by maximum widths and
        // may push a minimum past its column's maximum, so the maxima are lifted next and the
        // extents summed again.
        TPageEditor_SpreadWidth(cols, n, cap_min - info->fMinWidth, &TEditorTableCol::fMinWidth,
                                int32_t(SumColumns(cols, 0, n).fMax));
        for (int32_t i = 0; i < n; ++i)
            cols[i].fMaxWidth = Max(cols[i].fMaxWidth, cols[i].fMinWidth);
        SumExtents(inout_view, in_spacing);
    }
    // A fixed width leaves no range: both extents become the given width, or the content minimum
    // if that is larger. Given 200 with a minimum of 250, both are 250.
    if (!in_width_auto && in_given_width >= 0) {
        info->fMinWidth = Max(info->fMinWidth, in_given_width);
        info->fMaxWidth = info->fMinWidth;
    }
    Check(info->fMinWidth <= info->fMaxWidth, "table_info->fMinWidth <= table_info->fMaxWidth");
}

// The width passes unchanged unless a limit is set and the available width is not negative.
// Callers apply it after raising to the minimum, so the limit can bring a table below its minimum
// width.
int32_t TPageEditor_LimitTableWidth(const TEditorTableWidths* in_widths, int32_t in_width)
{
    if (!in_widths->fLimited || in_widths->fAvailWidth < 0)
        return in_width;
    return Min(in_width, in_widths->fAvailWidth);
}

// Tests whether the columns [in_first, in_end) can share in_width as one band. It writes only
// fFoldWidth as a trial, so a refused attempt leaves the real widths alone. The three sums must
// belong to exactly these columns.
tova_bool TPageEditor_FitColumnBand(TEditorTableView* inout_view, int32_t in_first, int32_t in_end, int32_t in_width,
                                    int32_t in_min, int32_t in_mdl, int32_t in_max)
{
    Check(in_min <= in_mdl && in_mdl <= in_max, "in_minw <= in_mdlw && in_mdlw <= in_maxw");
    if (in_width >= in_max)
        return tova_true;
    if (in_width < in_min)
        return tova_false;
    TEditorTableCol* cols = inout_view->fCols;
    // The trial widths lie between middle and maximum or between minimum and middle. At width 150
    // with sums of 100 and 200, each column gets half of its own step. The early returns leave a
    // width strictly below the upper sum, so the room is never zero.
    const bool upper = in_width >= in_mdl;
    const int32_t extra = upper ? in_width - in_mdl : in_width - in_min;
    const int64_t room = upper ? int64_t(in_max) - in_mdl : int64_t(in_mdl) - in_min;
    int32_t given = 0;
    for (int32_t i = in_first; i < in_end; ++i) {
        TEditorTableCol& col = cols[i];
        const int32_t from = upper ? col.fMdlWidth : col.fMinWidth;
        const int32_t to = upper ? col.fMaxWidth : col.fMdlWidth;
        const int32_t part = i + 1 < in_end ? Share(extra, to - from, room) : extra - given;
        given += part;
        col.fFoldWidth = from + part;
    }
    for (int32_t i = in_first; i < in_end; ++i) {
        const TEditorTableCol& col = cols[i];
        // A band also fails when a column held below its maximum would get less than a tenth of
        // its actual maximum. At an actual maximum of 600, a trial width of 55 is refused and 60
        // is accepted. The product is taken in 64 bits against overflow.
        if (col.fFoldWidth < col.fMaxWidth && int64_t(col.fFoldWidth) * 10 < col.fActMaxWidth)
            return tova_false;
    }
    return tova_true;
}

// Commits the widths of one band with the same thresholds as FitColumnBand. Whichever branch runs,
// the final widths end in fMinWidth, which is the field the caller returns for a folded table.
void TPageEditor_SizeColumnBand(TEditorTableView* inout_view, int32_t in_first, int32_t in_end, int32_t in_width,
                                int32_t in_min, int32_t in_mdl, int32_t in_max)
{
    Check(in_min <= in_mdl && in_mdl <= in_max, "in_minw <= in_mdlw && in_mdlw <= in_maxw");
    TEditorTableCol* cols = inout_view->fCols + in_first;
    const int32_t n = in_end - in_first;
    if (n <= 0)
        return;
    // Each column takes its maximum and any width beyond that stays unused, so a folded band can
    // be narrower than the table.
    if (in_width >= in_max) {
        for (int32_t i = 0; i < n; ++i)
            cols[i].fMinWidth = cols[i].fMaxWidth;
    } else if (in_width >= in_mdl) {
        const auto room = [](const TEditorTableCol& c) { return c.fMaxWidth - c.fMdlWidth; };
        Distribute(cols, n, in_width - in_mdl, &TEditorTableCol::fMdlWidth, int64_t(in_max) - in_mdl, n, All, room);
        for (int32_t i = 0; i < n; ++i)
            cols[i].fMinWidth = cols[i].fMdlWidth;
    } else if (in_width >= in_min) {
        const auto room = [](const TEditorTableCol& c) { return c.fMdlWidth - c.fMinWidth; };
        // Each weight is the step from the column's own minimum to its middle width, read before
        // that minimum is changed.
        Distribute(cols, n, in_width - in_min, &TEditorTableCol::fMinWidth, int64_t(in_mdl) - in_min, n, All, room);
    } else {
        // The band is too wide even at its minima, so they shrink in proportion and the last takes
        // the rest. Minima of 30 and 60 in a width of 60 become 20 and 40. A negative width counts
        // as zero.
        const int32_t width = Max(in_width, 0);
        int32_t given = 0;
        for (int32_t i = 0; i + 1 < n; ++i) {
            cols[i].fMinWidth = Share(cols[i].fMinWidth, width, in_min);
            given += cols[i].fMinWidth;
        }
        cols[n - 1].fMinWidth = width - given;
    }
}

// Extends a band from left to right until one more column no longer fits, then closes it and lets
// that column open the next band. It answers 0 with the real widths untouched when no break was
// needed or allowed.
tova_bool TPageEditor_FoldColumns(TEditorTableView* inout_view, int32_t in_width)
{
    const int32_t n = inout_view->fInfo->fCols;
    TEditorTableCol* cols = inout_view->fCols;
    // A break needs more than this much maximum width on both sides: 20 from width 41 up, half the
    // width below that (15 at width 30), and 0 without any width.
    const int32_t threshold = in_width >= 41 ? 20 : (in_width >= 1 ? in_width / 2 : 0);
    int64_t to_come = SumColumns(cols, 0, n).fMax;
    int32_t first = 0;
    int32_t min = 0, mdl = 0, max = 0;
    bool folded = false;
    for (int32_t i = 0; i < n; ++i) {
        const TEditorTableCol& col = cols[i];
        // to_come still includes column i, so both the open band and everything from i on must
        // exceed the threshold; this prevents very thin bands. i > first keeps at least one column
        // in a band, even when that column alone is too wide.
        if (i > first && max > threshold && to_come > threshold &&
            !TPageEditor_FitColumnBand(inout_view, first, i + 1, in_width, min + col.fMinWidth,
                                       mdl + col.fMdlWidth, max + col.fMaxWidth)) {
            // The running sums do not yet include column i, so they match the closed band. Sizing
            // it rewrites only columns already passed, and the values of the later ones stay valid
            // for the next tests.
            TPageEditor_SizeColumnBand(inout_view, first, i, in_width, min, mdl, max);
            // The flag marks the first column of each band after the first; the first band carries
            // no mark.
            cols[i].fColFlag |= TOVA_EDITOR_COL_BAND;
            folded = true;
            first = i;
            min = mdl = max = 0;
        }
        min += col.fMinWidth;
        mdl += col.fMdlWidth;
        max += col.fMaxWidth;
        to_come -= col.fMaxWidth;
    }
    // The last band is still open when the loop ends. Without a break nothing is sized here,
    // because the caller then distributes the whole width in the usual way.
    if (folded)
        TPageEditor_SizeColumnBand(inout_view, first, n, in_width, min, mdl, max);
    return folded ? tova_true : tova_false;
}

namespace {

// Percent widths capped at 100 in total and turned into widths at the base
// D = C - B; 1 when it set the middle widths.
bool PercentWidths(TEditorTableView* view, TEditorTableWidths* w, int32_t b)
{
    TEditorTableInfo* info = view->fInfo;
    TEditorTableCol* cols = view->fCols;
    const int32_t n = info->fCols;
    int32_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t eff = cols[i].fPercent;
        // Percentages are granted from left to right until 100 is used up: 60, 50 and 20 become
        // 60, 40 and 0.
        if (total + eff > 100)
            eff = Max(0, 100 - total);
        cols[i].fPercentEff = eff;
        total += eff;
    }
    if (total <= 0)
        return false;
    // A column whose percentage was cut to zero counts among those without one from here on.
    int32_t k = 0, a = 0;
    int64_t m0 = 0;
    for (int32_t i = 0; i < n; ++i)
        if (cols[i].fPercentEff == 0) {
            ++k;
            m0 += cols[i].fMaxWidth;
            a += cols[i].fAuto ? 1 : 0;
        }
    int32_t p = total;
    // With no automatic column to absorb the rest, the free columns share it by maximum width: 50,
    // 0 and 0 percent with maxima 30 and 20 become 50, 30 and 20. If every column has a
    // percentage, p stays below 100 and the shares are scaled up to fill the base.
    if (a == 0 && p < 100 && k > 0) {
        const int32_t rest = 100 - p;
        const auto without = [](const TEditorTableCol& c) { return c.fPercentEff == 0; };
        Distribute(cols, n, rest, &TEditorTableCol::fPercentEff, m0, k, without, MaxOf);
        p = 100;
    } else if (a > 0) {
        p = 100;
    }
    int32_t d = w->fWidth - b;
    // A table of automatic width grows until each percentage column can show its maximum: a
    // maximum of 50 at 25 percent asks for a base of 200.
    if (w->fWidthAuto)
        for (int32_t i = 0; i < n; ++i)
            if (cols[i].fPercentEff > 0)
                d = Max(d, Share(cols[i].fMaxWidth, 100, cols[i].fPercentEff));
    // The table width is settled again when the base asks for more than the content maximum. A
    // given width caps it, the content minimum raises it, the available limit comes last, and the
    // base then follows the new width.
    if (d + b > info->fMaxWidth) {
        const int32_t wanted = w->fGivenWidth < 0 ? d + b : Min(w->fGivenWidth, d + b);
        w->fWidth = TPageEditor_LimitTableWidth(w, Max(wanted, info->fMinWidth));
        d = w->fWidth - b;
    }
    for (int32_t i = 0; i < n; ++i) {
        TEditorTableCol& col = cols[i];
        if (col.fAuto) {
            col.fMdlWidth = col.fMinWidth;
            continue;
        }
        // The content maximum of a percentage column is dropped, so the percentage decides and
        // only the minimum can overrule it. 25 percent of 400 gives 100 even if the content would
        // like 300, but a minimum of 120 gives 120.
        if (col.fPercentEff > 0)
            col.fMaxWidth = col.fMinWidth;
        col.fMaxWidth = Max(col.fMaxWidth, Share(col.fPercentEff, d, p));
        col.fMdlWidth = col.fMaxWidth;
    }
    return true;
}

// Relative `n*` widths of automatic columns; 1 when there was one.
bool RelativeWidths(TEditorTableCol* cols, int32_t n)
{
    // `big` and `small` are the widest maximum and minimum that one relative part needs in any
    // column. Applying the same part to each column keeps the ratios: 1* with maximum 50 and 3*
    // with maximum 90 give big = 50.
    int32_t big = 0, small = 0;
    bool any = false;
    for (int32_t i = 0; i < n; ++i) {
        const TEditorTableCol& col = cols[i];
        if (!col.fAuto || col.fRelative < 0)
            continue;
        any = true;
        if (col.fRelative > 0) {
            big = Max(big, col.fMaxWidth / col.fRelative);
            small = Max(small, col.fMinWidth / col.fRelative);
        }
    }
    if (!any)
        return false;
    for (int32_t i = 0; i < n; ++i) {
        TEditorTableCol& col = cols[i];
        // Columns without a relative width get the same middle widths that PercentWidths gives
        // them, so both steps can run on one table.
        if (col.fRelative < 0 || !col.fAuto) {
            col.fMdlWidth = col.fAuto ? col.fMinWidth : col.fMaxWidth;
        } else if (col.fRelative == 0) {
            col.fMaxWidth = col.fMdlWidth = col.fMinWidth;
            col.fAuto = 0;
        } else {
            // The added 1 makes up for the integer division: a maximum of 50 over 3 parts gives
            // 16, and 16 * 3 is only 48, while 17 * 3 covers it. As `small` cannot exceed `big`,
            // the middle width stays below the maximum.
            col.fMaxWidth = Max(col.fMaxWidth, (big + 1) * col.fRelative);
            col.fMdlWidth = Max(col.fMinWidth, small * col.fRelative);
            // With fAuto cleared, surplus width is later shared by each column's room and no
            // longer given to this column as an automatic one.
            col.fAuto = 0;
        }
    }
    return true;
}

// The columns' widths from the sums, the last column taking the remainder.
Field Distribution(TEditorTableView* view, TEditorTableWidths* w, int32_t b, const Sums& s)
{
    // Picks the highest of the three sums the table width exceeds and grows that field with the
    // difference. The returned member pointer tells the caller which field now holds the final
    // widths.
    TEditorTableInfo* info = view->fInfo;
    TEditorTableCol* cols = view->fCols;
    const int32_t n = info->fCols;
    const int64_t c = w->fWidth;
    if (c > s.fMax + b) {
        const int32_t x = int32_t(c - s.fMax - b);
        // Surplus beyond all maxima goes first to automatic columns by their maxima. Without them
        // it follows the room between middle and maximum, and if there is none, the maxima
        // themselves.
        if (s.fAutos > 0 && s.fAutoMax > 0) {
            const auto is_auto = [](const TEditorTableCol& col) { return col.fAuto != 0; };
            Distribute(cols, n, x, &TEditorTableCol::fMaxWidth, s.fAutoMax, s.fAutos, is_auto, MaxOf);
        } else if (s.fMdl < s.fMax) {
            const auto room = [](const TEditorTableCol& col) { return col.fMaxWidth - col.fMdlWidth; };
            Distribute(cols, n, x, &TEditorTableCol::fMaxWidth, s.fMax - s.fMdl, n, All, room);
        } else {
            Distribute(cols, n, x, &TEditorTableCol::fMaxWidth, s.fMax, n, All, MaxOf);
        }
        return &TEditorTableCol::fMaxWidth;
    }
    if (c > s.fMdl + b) {
        const auto room = [](const TEditorTableCol& col) { return col.fMaxWidth - col.fMdlWidth; };
        Distribute(cols, n, int32_t(c - s.fMdl - b), &TEditorTableCol::fMdlWidth, s.fMax - s.fMdl, n, All, room);
        return &TEditorTableCol::fMdlWidth;
    }
    if (c > s.fMin + b) {
        const auto room = [](const TEditorTableCol& col) { return col.fMdlWidth - col.fMinWidth; };
        Distribute(cols, n, int32_t(c - s.fMin - b), &TEditorTableCol::fMinWidth, s.fMdl - s.fMin, n, All, room);
        return &TEditorTableCol::fMinWidth;
    }
    // The width does not exceed the minima here. Without fFitPane the columns keep their minima
    // and the table may be wider than its width; with it they are squeezed into the pane.
    if (w->fFitPane) {
        int32_t d = w->fWidth - b;
        if (d < 0) {
            // The division rounds up, so the gaps give back at least the deficit unless they reach
            // zero. With 3 columns and d = -5, (3 + 5) / 4 = 2 comes off each of 4 gaps and d
            // becomes 3. The new spacing stays in the widths record for the caller.
            w->fSpacing = Max(0, w->fSpacing - (n - d) / (n + 1));
            d = w->fWidth - (n + 1) * w->fSpacing - info->fInnerEdge[kRight] - info->fInnerEdge[kLeft];
        }
        // Edges wider than the pane leave the columns nothing, never less.
        d = Max(d, 0);
        int32_t given = 0;
        for (int32_t i = 0; i + 1 < n; ++i) {
            cols[i].fMinWidth = s.fMin == 0 ? d / n : Share(cols[i].fMinWidth, d, s.fMin);
            given += cols[i].fMinWidth;
        }
        cols[n - 1].fMinWidth = d - given;
    }
    return &TEditorTableCol::fMinWidth;
}

}  // namespace

// Needs the extents and column widths that TableColumnsFromCells leaves. Besides the returned
// field, the caller must read back fWidth and fSpacing, which may have changed, and the folded
// flag.
Field TPageEditor_LayoutColumnWidths(TEditorTableView* inout_view, TEditorTableWidths* inout_widths)
{
    TEditorTableInfo* info = inout_view->fInfo;
    TEditorTableCol* cols = inout_view->fCols;
    const int32_t n = info->fCols;
    TEditorTableWidths* w = inout_widths;
    int32_t wanted = w->fGivenWidth;
    // An automatic table takes no more than its content maximum: with 800 given and a maximum of
    // 500 it becomes 500. A given width of -1 stands for none.
    if (w->fWidthAuto && (wanted == -1 || wanted > info->fMaxWidth))
        wanted = info->fMaxWidth;
    wanted = Max(wanted, info->fMinWidth);
    w->fWidth = TPageEditor_LimitTableWidth(w, wanted);
    if (n == 0)
        return &TEditorTableCol::fMinWidth;
    // Everything in the table width that is not column: the gaps and inner edges, counted as in
    // SumExtents.
    const int32_t b = (n + 1) * w->fSpacing + info->fInnerEdge[kRight] + info->fInnerEdge[kLeft];
    // Percentages go first because they rewrite the maxima that the relative widths are derived
    // from. Both calls have to run, so their results are kept apart and not joined in one
    // condition.
    const bool percents = PercentWidths(inout_view, w, b);
    const bool relatives = RelativeWidths(cols, n);
    if (!percents && !relatives)
        for (int32_t i = 0; i < n; ++i)
            cols[i].fMdlWidth = cols[i].fAuto ? cols[i].fMinWidth : cols[i].fMaxWidth;
    // The order minimum, middle, maximum must hold for each column, since the folding and
    // distribution steps use the differences as weights.
    for (int32_t i = 0; i < n; ++i) {
        Check(cols[i].fMinWidth <= cols[i].fMdlWidth, "col_info->fMinWidth <= col_info->fMdlWidth");
        Check(cols[i].fMdlWidth <= cols[i].fMaxWidth, "col_info->fMdlWidth <= col_info->fMaxWidth");
    }
    const Sums s = SumColumns(cols, 0, n);
    Check(s.fMin <= s.fMdl && s.fMdl <= s.fMax, "minw <= mdlw && mdlw <= maxw");
    if (relatives) {
        // A fixed width stands; otherwise the table takes what its relative
        // columns would like, so their shares show.
        const int32_t full = int32_t(s.fMax + b);
        const int32_t target = !w->fWidthAuto && w->fGivenWidth >= 0
                                   ? w->fGivenWidth
                                   : (w->fGivenWidth < 0 ? full : Min(w->fGivenWidth, full));
        w->fWidth = TPageEditor_LimitTableWidth(w, Max(target, info->fMinWidth));
    }
    // Folding is tried only when all columns fail as a single band. If FoldColumns then finds no
    // place to break, the columns are still distributed below.
    if (w->fMayFold && !TPageEditor_FitColumnBand(inout_view, 0, n, w->fWidth - b, int32_t(s.fMin),
                                                  int32_t(s.fMdl), int32_t(s.fMax)) &&
        TPageEditor_FoldColumns(inout_view, w->fWidth - b)) {
        info->fTableFlag |= TOVA_EDITOR_TABLE_FOLDED;
        return &TEditorTableCol::fMinWidth;
    }
    return Distribution(inout_view, w, b, s);
}

}  // namespace tova2
