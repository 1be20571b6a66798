// The table layout's working records (grid cells, columns, rows, captions)
// and the arithmetic over them: column widths from the cells' minimum and
// maximum widths, spans and percentages, the widths at the width a table
// may take, the folding of a too-wide table into bands of columns, the
// collapsed-border comparison and the sharing of row heights.
//
// Every share is integer arithmetic over one run of columns or rows, and the
// last of the run takes the rounding remainder, so widths add up exactly.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TEditorTableInfo {
    int32_t fTableFlag;  // bit 0: laid out folded
    int32_t fRows;
    int32_t fCols;
    int32_t fCaptionCount;
    tova_handle fCells;
    tova_handle fColInfo;
    tova_handle fRowInfo;
    tova_handle fCaptions;
    int32_t fMinWidth;
    int32_t fMaxWidth;
    int32_t fOuterEdge[4];  // top, right, bottom, left
    int32_t fInnerEdge[4];
};
inline constexpr int32_t TOVA_EDITOR_TABLE_FOLDED = 0x1;

struct TEditorTableCell {
    int32_t fCellFlag;  // bit 0 origin, bit 2 begins a band
    tova_pix fCell;
    int32_t fRowSpan;
    int32_t fColSpan;
    int32_t fMinWidthBP;
    int32_t fMaxWidthBP;
    int32_t fAutoSpan;  // fColSpan without a width of its own, else 0
    int32_t fPercent;
    int32_t fActMaxWidth;
    int32_t fContentHeight;
    int32_t fPercentHeight;
    int32_t fCollapse[4];
    int32_t fBaseline;
};
inline constexpr int32_t TOVA_EDITOR_CELL_ORIGIN = 0x1;
inline constexpr int32_t TOVA_EDITOR_CELL_BAND = 0x4;

struct TEditorTableCol {
    int32_t fColFlag;  // bit 0: begins a band
    int32_t fBusyUntil;
    int32_t fBusyCell;  // 1 + the index of the covering cell record; 0 none
    tova_pix fColGroup;
    tova_pix fColItem;
    int32_t fMinWidth;
    int32_t fMaxWidth;
    int32_t fAuto;
    int32_t fMdlWidth;
    int32_t fPercent;
    int32_t fPercentEff;
    int32_t fRelative;  // -1 none
    int32_t fActMaxWidth;
    int32_t fFoldWidth;
};
inline constexpr int32_t TOVA_EDITOR_COL_BAND = 0x1;

struct TEditorTableRow {
    int32_t fRowFlag;  // bit 0: some cell gave a height; bit 1: begins a row group
    int32_t fHeight;
    int32_t fPercentHeight;
    int32_t fBaseline;
};

struct TEditorTableCaption {
    tova_pix fCaption;
    int32_t fMinWidth;
    int32_t fMaxWidth;
};

// The table info and its four arrays, pinned.
struct TEditorTableView {
    TEditorTableInfo* fInfo;
    TEditorTableCell* fCells;  // fRows x fCols, row by row
    TEditorTableCol* fCols;
    TEditorTableRow* fRows;
    TEditorTableCaption* fCaptions;
    int32_t fCurCell;     // the cell record being measured
    int32_t fCurCaption;  // the caption record being measured
};
inline constexpr int32_t TOVA_EDITOR_ROW_HEIGHT = 0x1;
inline constexpr int32_t TOVA_EDITOR_ROW_GROUP = 0x2;

// Adds `in_amount` to one field of a run of columns, weighted by their
// maximum widths over `in_weight_total` (equal shares when it is 0).
void TPageEditor_SpreadWidth(TEditorTableCol* inout_cols, int32_t in_count, int32_t in_amount,
                             int32_t TEditorTableCol::*in_field, int32_t in_weight_total);

// What the column widths of a measured table start from: the cells of the
// grid (single spans, then spans from the last column back), the table's
// extents with spacing and inner edges, the captions and a fixed width.
void TPageEditor_TableColumnsFromCells(TEditorTableView* inout_view, int32_t in_spacing, int32_t in_given_width,
                                     tova_bool in_width_auto);

// The table's part of the width layout: its given width (-1 none), whether it
// is automatic, the horizontal spacing (lowered here when columns are
// squeezed), whether the window fits pages into the pane, whether the table
// may fold, and the width it may take (-1 no limit) with whether that limit
// applies (folded tables, fit-into-pane windows).
struct TEditorTableWidths {
    int32_t fGivenWidth;
    tova_bool fWidthAuto;
    int32_t fSpacing;
    tova_bool fFitPane;
    tova_bool fMayFold;
    int32_t fAvailWidth;
    tova_bool fLimited;
    int32_t fWidth;  // out: the width C the columns were laid out at
};

// The wanted width limited to the available one where the limit applies.
int32_t TPageEditor_LimitTableWidth(const TEditorTableWidths* in_widths, int32_t in_width);
// Fixes every column's final width (the field it names) for the table's
// width; sets the folded flag of the table info when it folded.
int32_t TEditorTableCol::*TPageEditor_LayoutColumnWidths(TEditorTableView* inout_view,
                                                           TEditorTableWidths* inout_widths);

// Folding: whether the band of columns [first, end) fits in `in_width` with
// its sums of minimum, middle and maximum widths; sizes a band into the
// columns' fMinWidth; folds the columns into bands (1 when it folded).
tova_bool TPageEditor_FitColumnBand(TEditorTableView* inout_view, int32_t in_first, int32_t in_end, int32_t in_width,
                                    int32_t in_min, int32_t in_mdl, int32_t in_max);
void TPageEditor_SizeColumnBand(TEditorTableView* inout_view, int32_t in_first, int32_t in_end, int32_t in_width,
                                int32_t in_min, int32_t in_mdl, int32_t in_max);
tova_bool TPageEditor_FoldColumns(TEditorTableView* inout_view, int32_t in_width);

// Negative when the second border wins, positive when the first does, 0 when
// they are equal.
int32_t TPageEditor_CompareBorders(int32_t in_width1, int32_t in_style1, int32_t in_width2, int32_t in_style2);

// Shares what a cell spanning rows [first, first + count) needs beyond the
// rows' heights and spacing, and its percent height, over those rows.
void TPageEditor_ShareRowSpan(TEditorTableRow* inout_rows, int32_t in_count, int32_t in_content_height,
                              int32_t in_percent_height, int32_t in_spacing, tova_bool in_has_height);
// Shares a table's given height beyond its rows: rows with percent heights
// first, then the unflagged rows (or all when none or all are flagged).
void TPageEditor_ShareTableHeight(TEditorTableRow* inout_rows, int32_t in_count, int32_t in_height,
                                  int32_t in_spacing, int32_t in_inner_top, int32_t in_inner_bottom);

}  // namespace tova2
