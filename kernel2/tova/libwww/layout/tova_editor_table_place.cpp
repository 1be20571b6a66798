// Table borders and heights: which of two meeting collapsed borders wins,
// and how rows share what spanning cells and a given table height need.
#include "tova/libwww/layout/tova_editor_table.h"

#include "tova/libwww/layout/tova_editor_table_private.h"
#include "tova/libwww/layout/tova_style.h"

namespace tova2 {

namespace {

// Decides which of two collapsed borders wins where they meet, and raises row heights until they
// cover spanning cells and a given table height. The border comparison works on plain numbers and
// keeps no state. The height sharing works on one set of row records in two steps: spans are
// shared first, which also marks rows that have a given height, and the table's height is shared
// afterwards, reading those marks. Rows grow here and do not shrink.
int32_t StyleRank(int32_t style)
{
    switch (style) {
    case TOVA_STYLE_ENUM_DOUBLE: return 8;
    case TOVA_STYLE_ENUM_SOLID: return 7;
    case TOVA_STYLE_ENUM_DASHED: return 6;
    case TOVA_STYLE_ENUM_DOTTED: return 5;
    case TOVA_STYLE_ENUM_RIDGE: return 4;
    case TOVA_STYLE_ENUM_OUTSET: return 3;
    case TOVA_STYLE_ENUM_GROOVE: return 2;
    case TOVA_STYLE_ENUM_INSET: return 1;
    default: return 0;
    }
}

using table::Share;

// Adds `amount` to the heights of the rows `takes` admits: equal shares when
// their heights sum to 0, else in proportion to them; the last admitted row
// takes the remainder.
template <class Takes>
void ShareOver(TEditorTableRow* rows, int32_t n, int32_t amount, int32_t TEditorTableRow::*field, Takes takes)
{
    int64_t total = 0;
    int32_t count = 0, last = -1;
    for (int32_t i = 0; i < n; ++i)
        if (takes(rows[i])) {
            total += rows[i].*field;
            ++count;
            last = i;
        }
    if (last < 0)
        return;
    int32_t given = 0;
    for (int32_t i = 0; i < last; ++i)
        if (takes(rows[i])) {
            // The total was summed before the first change, so earlier shares do not skew later
            // ones: 10 over heights 10, 20 and 30 gives 1 and 3, and the last row takes the
            // remaining 6.
            const int32_t part = total == 0 ? amount / count : Share(amount, rows[i].*field, total);
            rows[i].*field += part;
            given += part;
        }
    rows[last].*field += amount - given;
}

bool AnyRow(const TEditorTableRow&) { return true; }

int32_t Extra(const TEditorTableRow* rows, int32_t n, int32_t height, int32_t spacing, int32_t top, int32_t bottom)
{
    // Spacing counts above, below and between the rows: for height 200, three rows summing to 120,
    // spacing 2 and edges of 1 and 1, 200 - 8 - 2 - 120 leaves 70.
    int64_t e = int64_t(height) - int64_t(n + 1) * spacing - top - bottom;
    for (int32_t i = 0; i < n; ++i)
        e -= rows[i].fHeight;
    return e > INT32_MAX ? INT32_MAX : (e < INT32_MIN ? INT32_MIN : int32_t(e));
}

}  // namespace

// Positive when the first border wins, negative when the second does, 0 for a tie; the size of the
// result carries no meaning. Hidden beats the rest, none loses to the rest, then the wider border
// wins and the style decides last.
int32_t TPageEditor_CompareBorders(int32_t in_width1, int32_t in_style1, int32_t in_width2, int32_t in_style2)
{
    if (in_style1 == TOVA_STYLE_ENUM_HIDDEN || in_style2 == TOVA_STYLE_ENUM_HIDDEN)
        return (in_style1 == TOVA_STYLE_ENUM_HIDDEN) - (in_style2 == TOVA_STYLE_ENUM_HIDDEN);
    if (in_style1 == TOVA_STYLE_ENUM_NONE || in_style2 == TOVA_STYLE_ENUM_NONE)
        return (in_style2 == TOVA_STYLE_ENUM_NONE) - (in_style1 == TOVA_STYLE_ENUM_NONE);
    if (in_width1 != in_width2)
        return in_width1 > in_width2 ? 1 : -1;
    return StyleRank(in_style1) - StyleRank(in_style2);
}

void TPageEditor_ShareRowSpan(TEditorTableRow* inout_rows, int32_t in_count, int32_t in_content_height,
                              int32_t in_percent_height, int32_t in_spacing, tova_bool in_has_height)
{
    if (in_count <= 0)
        return;
    int64_t heights = 0, percents = 0;
    for (int32_t i = 0; i < in_count; ++i) {
        if (in_has_height)
            inout_rows[i].fRowFlag |= 1;
        heights += inout_rows[i].fHeight;
        percents += inout_rows[i].fPercentHeight;
    }
    // The gaps inside the span already cover part of the cell: 100 needed over rows of 30 and 20
    // with spacing 4 leaves 46, shared as 27 and 19.
    const int64_t x = int64_t(in_content_height) - int64_t(in_spacing) * (in_count - 1) - heights;
    if (x > 0)
        ShareOver(inout_rows, in_count, int32_t(x), &TEditorTableRow::fHeight, AnyRow);
    const int64_t p = int64_t(in_percent_height) - percents;
    if (p > 0)
        ShareOver(inout_rows, in_count, int32_t(p), &TEditorTableRow::fPercentHeight, AnyRow);
}

void TPageEditor_ShareTableHeight(TEditorTableRow* inout_rows, int32_t in_count, int32_t in_height,
                                  int32_t in_spacing, int32_t in_inner_top, int32_t in_inner_bottom)
{
    if (in_count <= 0)
        return;
    int32_t e = Extra(inout_rows, in_count, in_height, in_spacing, in_inner_top, in_inner_bottom);
    for (int32_t i = 0; i < in_count && e > 0; ++i) {
        TEditorTableRow& row = inout_rows[i];
        // The percentage is taken of the full given height, and rows are served from the top until
        // the extra is used up: with 200 given, a 50 percent row that is 30 high wants 70.
        const int32_t want = Share(row.fPercentHeight, in_height, 100) - row.fHeight;
        if (row.fPercentHeight <= 0 || want <= 0)
            continue;
        const int32_t part = want < e ? want : e;
        row.fHeight += part;
        e -= part;
    }
    e = Extra(inout_rows, in_count, in_height, in_spacing, in_inner_top, in_inner_bottom);
    if (e <= 0)
        return;
    int32_t flagged = 0;
    for (int32_t i = 0; i < in_count; ++i)
        flagged += (inout_rows[i].fRowFlag & 1) ? 1 : 0;
    // Rows marked as having their own height keep it while others can grow; when none or all are
    // marked, the marks cannot tell them apart and all rows share.
    if (flagged == 0 || flagged == in_count)
        ShareOver(inout_rows, in_count, e, &TEditorTableRow::fHeight, AnyRow);
    else
        ShareOver(inout_rows, in_count, e, &TEditorTableRow::fHeight,
                  [](const TEditorTableRow& row) { return (row.fRowFlag & 1) == 0; });
}

}  // namespace tova2
