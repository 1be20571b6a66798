// Table layout: the grid of a TABLE item with its row and column spans, the
// measures of its cells and captions, the HTML rules and frame and the
// collapsing border model, the column widths (fixed and automatic, percent
// and relative columns, squeezing to the screen), folding of wide tables onto
// several lines, and the placement of cells with the row heights.
//
// The formatter runs three passes per table: TPageEditor_MeasureTable builds
// the table record and measures; TPageEditor_LayoutTableWidth chooses the
// widths and places horizontally; after the cells' contents are laid out at
// those widths, TPageEditor_LayoutTableHeight places vertically and frees
// the record's arrays. The record is an item of the layout tree's bag
// without a header; its arrays are relocatable blocks of the tank, locked
// while a pass works on them.
#pragma once

#include "tova/libwww/layout/tova_editor.h"

// ---- Records ------------------------------------------------------------------------------------
struct TTableCellInfo {
    uint32_t fFlags;  // TOVA_TABLECELL_*
    tova_pix fCell;   // the TCELL
    int32_t fRowSpan;
    int32_t fColSpan;
    int32_t fFitWidth;
    int32_t fMinWidthBP;  // with the cell's borders and paddings
    int32_t fMaxWidthBP;
    int32_t fSpanWeight;  // the column span, 0 for a percent width
    int32_t fPixelWidth;  // specified px width with box, -1 none
    int32_t fPercent;     // thousandths of a percent, 0 none
    int32_t fNaturalMax;  // the content maximum with box
    int32_t fHeightNeed;
    int32_t fPercentHeight;
    int32_t fEdge[4];  // collapsed widths while resolving, then the cell's halves
    int32_t fEdgeStyle[4];
    tova_pix fEdgeOwner[4];
    int32_t fBaseline;
    int32_t fFoldedY;
};
enum : uint32_t { TOVA_TABLECELL_ORIGIN = 0x1, TOVA_TABLECELL_LINESTART = 0x4 };

struct TTableColumnInfo {
    uint32_t fFlags;         // TOVA_TABLECOL_LINESTART
    int32_t fOccupiedUntil;  // while the grid is built; INT_MAX to the end of the row group
    int32_t fOccupyingCell;  // index of the cell record that set it, -1 none
    tova_pix fGroup;
    tova_pix fColumn;
    int32_t fFitWidth;
    int32_t fMinWidth;
    int32_t fMaxWidth;
    int32_t fAutoWeight;  // 1 automatic, 0 fixed or percent
    int32_t fMdlWidth;
    int32_t fPixelWidth;
    int32_t fPercent;
    int32_t fPercentShare;
    int32_t fRelative;  // -1 none
    int32_t fNaturalMax;
    int32_t fWorkWidth;
    int32_t fMdlSet;  // the middle width was chosen by the percent or relative rules
};
enum : uint32_t { TOVA_TABLECOL_LINESTART = 0x1 };

struct TTableRowInfo {
    uint32_t fFlags;  // TOVA_TABLEROW_*
    tova_pix fRow;
    int32_t fHeight;
    int32_t fPercentHeight;
    int32_t fBaseline;
};
enum : uint32_t { TOVA_TABLEROW_SPECIFIED = 0x1, TOVA_TABLEROW_SPANSFOLD = 0x2 };

struct TTableCaptionInfo {
    tova_pix fCaption;
    int32_t fFitWidth;
    int32_t fMinWidth;
    int32_t fMaxWidth;
    int32_t fWord;
};

struct TTableInfo {
    int32_t fRows;
    int32_t fCols;
    int32_t fCaptionCount;
    tova_handle fCells;  // fRows x fCols, row by row
    tova_handle fColumns;
    tova_handle fRowInfos;
    tova_handle fCaptions;
    int32_t fFitWidth;
    int32_t fMinWidth;
    int32_t fMaxWidth;
    int32_t fOuter[4];  // top, right, bottom, left
    int32_t fInner[4];
};

// A pass's view of a locked table record.
struct TTableGridState {
    TTableInfo* fTableInfo;
    int32_t fCurRow;
    int32_t fCurCol;
    int32_t fColumnsFilled;
    TTableCellInfo* fCells;
    TTableCellInfo* fCurCell;
    TTableColumnInfo* fColumns;
    TTableRowInfo* fRows;
    TTableCaptionInfo* fCaptions;
    TTableCaptionInfo* fCurCaption;
};

// Table flag word bits.
enum : uint32_t {
    TOVA_TABLE_FOLDED = 0x1,
    TOVA_TABLE_IMAGEGRID = 0x2,
    TOVA_TABLE_SMALLIMAGEGRID = 0x4,
    TOVA_TABLE_HASHEADER = 0x8,
    TOVA_TABLE_HASFOOTER = 0x10,
};

// Edge classes of a cell side.
enum : uint32_t {
    TOVA_TABLEEDGE_GROUP = 1,
    TOVA_TABLEEDGE_ROW = 2,
    TOVA_TABLEEDGE_COLUMN = 4,
    TOVA_TABLEEDGE_ABOVE = 8,
    TOVA_TABLEEDGE_RIGHTHAND = 16,
    TOVA_TABLEEDGE_BELOW = 32,
    TOVA_TABLEEDGE_LEFTHAND = 64,
    TOVA_TABLEEDGE_NORULE = 0x80,
    TOVA_TABLEEDGE_FRAMEMASK = 0x78,
};

// Page-supplied spans beyond these are cut: a hostile page cannot make the
// grid exhaust memory.
inline constexpr int32_t TOVA_TABLE_MAX_COLSPAN = 1000;
inline constexpr int32_t TOVA_TABLE_MAX_ROWSPAN = 65534;
// The grid's cell records are at most this many: a few megabytes of the
// kernel's ten, where a quarter of a million records were more than all of it.
inline constexpr int64_t TOVA_TABLE_MAX_CELLS = 1 << 15;

// Pane settings the table layout reads (option words of the pane).
// The table display mode: 1 no table layout, 2 folding (its own word: the fifth holds the ink-extent switch).
inline constexpr int32_t TOVA_PANE_TABLE_OPTION_WORD = 6;
inline constexpr uint32_t TOVA_PANE_TABLES_PLAIN = 1;
inline constexpr uint32_t TOVA_PANE_TABLES_FOLD = 2;
inline constexpr int32_t TOVA_PANE_HEIGHT_OPTION_WORD = 5;  // bits 0-3 height mode, 4-7 frame-cell height option
// The same word's bits 8-11 hold the width mode and bits 12-15 the line-height mode.
inline constexpr int32_t TOVA_PANE_WIDTH_MODE_SHIFT = 8;
inline constexpr int32_t TOVA_PANE_LINEHEIGHT_MODE_SHIFT = 12;
inline constexpr uint32_t TOVA_PANE_FIT_TO_WIDTH = 0x4;     // of the first option word
inline constexpr uint32_t TOVA_PANE_MAGNIFIED = 0x1;         // of the first option word

int32_t TPageEditor_TableDisplayMode(TPageEditor* editor);
tova_bool TPageEditor_FitToWidth(TPageEditor* editor);

// ---- The record ---------------------------------------------------------------------------------
TTableInfo* TPageEditor_LockTableInfo(TPageEditor* editor, tova_pix info, TTableGridState* out_state);
void TPageEditor_UnlockTableInfo(TPageEditor* editor, tova_pix info, TTableGridState* state);
// Frees the arrays that are present; the record is left zero.
void TPageEditor_FreeTableInfo(TPageEditor* editor, tova_pix info);
// The same for every table of a subtree.
void TPageEditor_FreeTableInfos(TPageEditor* editor, tova_pix root);
// Unlinks and frees a TABLE item with its subtree, the table records and
// overhang records of it and of the tables nested in it included.
void TPageEditor_RemoveTable(TPageEditor* editor, tova_pix table);
// The table record of a TABLE item and the table words, by one pin each.
tova_pix TPageEditor_TableInfoOf(TPageEditor* editor, tova_pix table);
int32_t TPageEditor_TableWord(TPageEditor* editor, tova_pix table, int32_t n);
void TPageEditor_SetTableWord(TPageEditor* editor, tova_pix table, int32_t n, int32_t value);
// The table-layout value the table is laid out by (fixed or auto).
int32_t TPageEditor_TableLayout(TPageEditor* editor, tova_pix table);
// The width a block's element style fixes in px; -1 for auto, percentages and anonymous blocks.
int32_t TPageEditor_StyledBlockWidth(TPageEditor* editor, tova_pix block);
// An inline or floated table's percentage width of the block that holds its
// float base, in px; -1 for other tables and other widths.
int32_t TPageEditor_FloatTablePercentWidth(TPageEditor* editor, tova_pix wrapper);
// The block whose room a table takes, from the block it stands in: out of
// marquee and scroll inner blocks, or the innermost of them when nothing
// but the box's own item is around; nil when there is no block.
tova_pix TPageEditor_TableRoomBlock(TPageEditor* editor, tova_pix from);
// The block that holds the float base of an inline or floated table, as
// above; nil when there is none.
tova_pix TPageEditor_FloatTableHolder(TPageEditor* editor, tova_pix wrapper);
// The content block of a cell or caption (holder, float base, block); nil
// where the holder has none of those.
tova_pix TPageEditor_TableContentBlock(TPageEditor* editor, tova_pix holder);
int32_t TPageEditor_CellWord(TPageEditor* editor, tova_pix cell, int32_t n);
void TPageEditor_SetCellWord(TPageEditor* editor, tova_pix cell, int32_t n, int32_t value);

// ---- Width-measure pass ---------------------------------------------------------------------------
// False when memory runs out (what it allocated is freed) or a paragraph cannot be measured.
tova_bool TPageEditor_MeasureTable(TPageEditor* editor, tova_pix table);
// The content widths of a float base; any out may be nil.
tova_bool TPageEditor_MeasureFloatBaseWidths(TPageEditor* editor, tova_pix float_base, int32_t* out_max,
                                             int32_t* out_min, int32_t* out_sum, int32_t* out_fit);
// A horizontal marquee's content width, measured into its record; vertical
// ones are measured through their content. False when the measure fails.
tova_bool TPageEditor_MeasureMarqueeWidth(TPageEditor* editor, tova_pix marquee);
// The content widths of a TCELL or TCAPTION into its content fields, unless
// they were taken in the running measure pass. False when the measure fails.
tova_bool TPageEditor_MeasureHolderContent(TPageEditor* editor, tova_pix holder);
// Whether the content of a cell's or caption's float base was measured in the running pass.
tova_bool TPageEditor_HolderMeasured(TPageEditor* editor, tova_pix float_base);
// The minimum and maximum of a table with its wrapper's margins, for the box
// that holds it (measured first when it has no measure); false on failure.
tova_bool TPageEditor_TableWidths(TPageEditor* editor, tova_pix table, int32_t* out_minimum, int32_t* out_maximum);
// Adds an amount to one width field of `count` columns, in proportion to their maxima.
void TableColumns_AddByMax(TTableColumnInfo* columns, int32_t count, int32_t amount, int32_t TTableColumnInfo::*field,
                           int32_t total_max);
// Spreads a cell of span n > 1 over its columns [first, first + n) with
// `spacing` between them; with `auto_only` its extra maximum goes to the
// automatic columns only, not to those of a percentage.
void TableColumns_SpreadSpanningCell(TTableColumnInfo* columns, int32_t first, int32_t n, int32_t spacing,
                                     TTableCellInfo* cell, bool auto_only);

// ---- Cell borders ---------------------------------------------------------------------------------
void TPageEditor_ClassifyCellEdges(TPageEditor* editor, tova_pix cell, TTableGridState* state);
tova_bool TPageEditor_ApplyCellRules(TPageEditor* editor, tova_pix cell, uint32_t table_mask);
int32_t TableBorders_Compare(int32_t width_a, int32_t style_a, int32_t width_b, int32_t style_b);
void TPageEditor_CollapseTableBorders(TPageEditor* editor, tova_pix table, TTableGridState* state);

// ---- Column widths and folding ------------------------------------------------------------------
void TPageEditor_FixedColumnWidths(TPageEditor* editor, tova_pix table, TTableGridState* state);
void TPageEditor_AutoColumnWidths(TPageEditor* editor, tova_pix table, TTableGridState* state);
int32_t TPageEditor_LimitTableWidth(TPageEditor* editor, tova_pix table, int32_t width);
int32_t TPageEditor_TableAvailableWidth(TPageEditor* editor, tova_pix table);
tova_bool TPageEditor_ImageGridTest(TPageEditor* editor, tova_pix table, TTableGridState* state);
tova_bool TPageEditor_FoldTableColumns(TPageEditor* editor, tova_pix table, TTableGridState* state, int32_t available);
int32_t TPageEditor_FoldedPercentBase(TPageEditor* editor, tova_pix table, TTableGridState* state, int32_t available,
                                      int32_t base);
void TableColumns_SizeLine(TTableGridState* state, int32_t first, int32_t end, int32_t available, int64_t fit,
                           int64_t minimum, int64_t middle, int64_t maximum);
// Whether a width holds what is needed.
// The width a band of folded columns and the columns after it must each
// exceed before the band closes, for an available width `available`.
int32_t TableColumns_BandGap(int32_t available);
inline bool TableColumns_Fits(int64_t width, int64_t need) { return width >= need; }
// Whether the columns [first, end) fit the width at their maxima.
bool TableColumns_FitAtMax(const TTableGridState* state, int32_t first, int32_t end, int64_t width);

// Chooses the table width (out) and the column widths; the width field that placement uses.
int32_t TTableColumnInfo::*TPageEditor_TableColumnWidths(TPageEditor* editor, tova_pix table, TTableGridState* state,
                                                         int32_t* out_width);

// ---- Placement ----------------------------------------------------------------------------------
// The horizontal pass: widths, then cells and captions placed across.
tova_bool TPageEditor_LayoutTableWidth(TPageEditor* editor, tova_pix table);
// The vertical pass; false only when an overflow record cannot be made.
tova_bool TPageEditor_LayoutTableHeight(TPageEditor* editor, tova_pix table);
int32_t TPageEditor_CellBaseline(TPageEditor* editor, tova_pix cell);
tova_bool TPageEditor_TableHeightsStretch(TPageEditor* editor, tova_pix table, tova_pix cell);
void TPageEditor_StackFoldedRows(TPageEditor* editor, tova_pix table, TTableGridState* state);

// ---- Table box styles -----------------------------------------------------------------------------
tova_bool TPageEditor_ApplyTableStyle(TPageEditor* editor, tova_pix element);
tova_bool TPageEditor_ApplyTableWidth(TPageEditor* editor, tova_pix element);
// A table in the flow beside floats: its width solved again in the room
// they leave at its place, when that is less than its parent's width.
tova_bool TPageEditor_RefreshTableWidth(TPageEditor* editor, tova_pix element);
// A measured flow table that the floats beside it leave less than its
// minimum width moves below them (unless it clears both sides already) and
// takes its width there; `out_moved` tells whether it moved. False when a
// record cannot be stored.
tova_bool TPageEditor_MoveTableBelowFloats(TPageEditor* editor, tova_pix element, tova_bool* out_moved);
// Fit-to-width: a table wider than its room W, or whose spacing takes more
// than half of it, gives up its borders, paddings and then margins first
// (the arrays are changed in place); its new width.
int32_t TPageEditor_CompactTable(TPageEditor* editor, int32_t W, tova_bool width_is_auto, int32_t width,
                                 int32_t borders[4], int32_t paddings[4], int32_t margins[4]);
// The block of an inline, floated or positioned table's float base only
// places the table: its margins are the wrapper's and its borders and
// paddings the table's own, so it keeps none of them.
tova_bool TPageEditor_ApplyTableWrapperStyle(TPageEditor* editor, tova_pix element);
tova_bool TPageEditor_ApplyCellStyle(TPageEditor* editor, tova_pix element);
tova_bool TPageEditor_ApplyCaptionStyle(TPageEditor* editor, tova_pix element);
tova_bool TPageEditor_ApplyCellBoxStyle(TPageEditor* editor, tova_pix element);
tova_bool TPageEditor_ApplyCellWidth(TPageEditor* editor, tova_pix element);
// A caption's content block at its assigned width less its side borders and
// paddings; the restyle's step and the placement's, which assigns the width.
tova_bool TPageEditor_ApplyCaptionWidth(TPageEditor* editor, tova_pix element);
// What the preferred-width measure reads of a table's box: its margins
// (limited as any box's); no width, limits, borders or paddings of its
// own, which its grid gives. False without a style store.
struct TPageEditorBlockWidths;
struct TPageEditorBlockBoxInfo;
tova_bool TPageEditor_ReadTableMetrics(TPageEditor* editor, tova_pix element, TPageEditorBlockWidths* out_metrics,
                                       TPageEditorBlockBoxInfo* out_spacing);
void TPageEditor_SizeCaptionContent(TPageEditor* editor, tova_pix caption);
// A cell's float base and content block inside its borders and paddings at
// its assigned width; under fit-to-width a cell narrower than they are
// shrinks them. False when its box record cannot be stored.
tova_bool TPageEditor_SizeCellContent(TPageEditor* editor, tova_pix cell);
tova_bool TPageEditor_ReadCaptionSize(TPageEditor* editor, tova_pix element);
// The width (px or percent with its unit, -1 auto) of a column group's or a column's box.
tova_bool TPageEditor_ApplyColumnGroupWidth(TPageEditor* editor, tova_pix element);
tova_bool TPageEditor_ApplyColumnWidth(TPageEditor* editor, tova_pix element);

// ---- Formatting hooks -----------------------------------------------------------------------------
// Entering a TABLE in the formatting walk: measure, widths and the cells'
// content widths. Leaving it: heights and placement.
tova_bool TPageEditor_FormatTableEnter(TPageEditor* editor, tova_pix table);
tova_bool TPageEditor_FormatTableLeave(TPageEditor* editor, tova_pix table);
