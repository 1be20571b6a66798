// The table layout over the layout tree: building a table's grid from its
// row groups, rows, cells and columns, measuring its cells and captions,
// fixing its columns, cells and captions at the width it may take, and
// placing its rows, cells and captions vertically once the cells are laid
// out. The working records live from the measuring to the placement.
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_table.h"

namespace tova2 {

// ---- The table info ----------------------------------------------------------------------
tova_bool TPageEditor_LockTableInfo(TPageEditor* self, tova_pix in_info_pix, TEditorTableView* out_view);
void TPageEditor_UnlockTableInfo(TPageEditor* self, tova_pix in_info_pix, TEditorTableView* in_view);
// Frees the four arrays and zeroes the record; a nil info is ignored.
void TPageEditor_FreeTableInfo(TPageEditor* self, tova_pix in_info_pix);
// The older handsets' release after a failed table pass: the four handles of
// the grid go and read none, the counts and sizes stay as they were.
void TPageEditor_ReleaseTableGrid(TPageEditor* self, tova_pix in_info_pix);

// ---- Grid and measuring ------------------------------------------------------------------
tova_bool TPageEditor_CountTableGrid(TPageEditor* self, tova_pix in_table_pix, int32_t* out_rows, int32_t* out_cols,
                                     int32_t* out_captions);
tova_bool TPageEditor_FillTableGrid(TPageEditor* self, tova_pix in_table_pix, TEditorTableView* inout_view);
// The cell record measured is inout_view->fCurCell.
tova_bool TPageEditor_MeasureCell(TPageEditor* self, tova_pix in_cell_pix, TEditorTableView* inout_view);
// The caption record measured is inout_view->fCurCaption.
tova_bool TPageEditor_MeasureCaption(TPageEditor* self, tova_pix in_caption_pix, TEditorTableView* inout_view);
tova_bool TPageEditor_PrepareCells(TPageEditor* self, tova_pix in_table_pix, TEditorTableView* inout_view);
void TPageEditor_SetCellEdges(TPageEditor* self, tova_pix in_cell_pix, TEditorTableView* in_view);
// Minimum, maximum and actual maximum width of the content under an item;
// only raises the values passed in. 0 when a paragraph cannot be measured.
tova_bool TPageEditor_MeasureBlockWidths(TPageEditor* self, tova_pix in_item, int32_t* inout_max, int32_t* inout_min,
                                         int32_t* inout_act_max);
// Sets the content width of the item's first block to its content's
// maximum width.
tova_bool TPageEditor_FitBlockToContent(TPageEditor* self, tova_pix in_item);
// Builds the grid and measures it: 0 when memory ran out (the info is then
// emptied).
tova_bool TPageEditor_MeasureTable(TPageEditor* self, tova_pix in_table_pix, TEditorTableItem* inout_table_rec);

// ---- Widths ------------------------------------------------------------------------------
// The width the table may take, or -1 for no limit.
int32_t TPageEditor_TableAvailWidth(TPageEditor* self, tova_pix in_table_pix, const TEditorTableInfo* in_info);
// 0 when it set TOVA_EDITOR_FLAG_TABLE_RETRY: the table keeps its columns.
tova_bool TPageEditor_CanFoldTable(TPageEditor* self, tova_pix in_table_pix, TEditorTableItem* in_table_rec);
tova_bool TPageEditor_LayoutTableWidths(TPageEditor* self, tova_pix in_table_pix, TEditorTableItem* inout_table_rec);
void TPageEditor_CentreCellBand(TPageEditor* self, TEditorTableView* in_view, int32_t in_row, int32_t in_first,
                                int32_t in_end, int32_t in_width);

// ---- Borders, heights and placement ------------------------------------------------------
tova_bool TPageEditor_StyleTableCell(TPageEditor* self, tova_pix in_cell_element);
uint32_t TPageEditor_CellBackground(const TElementStyleView* in_view, TPageEditor* self, tova_pix in_column_item);
// One side of a grid position in the collapsed model: the winning border
// and its owner (a cell record's index, -1 the table, -2 none).
struct TEditorBorderEdge {
    int32_t fWidth;
    int32_t fStyle;
    int32_t fOwner;
};
// The grid positions a cell (or the table) covers.
struct TEditorBorderArea {
    int32_t fRow;
    int32_t fCol;
    int32_t fRowSpan;
    int32_t fColSpan;
};
// Applies an owner's four borders to the sides of its area and the facing
// sides beside it, where they are stronger than what is stored.
void TPageEditor_ApplyBorderEdges(TEditorBorderEdge* inout_grid, int32_t in_owner, int32_t in_cols, int32_t in_rows,
                                  const TEditorBorderArea* in_area, const int32_t in_widths[4],
                                  const int32_t in_styles[4]);
// Per side of the area: whether the owner holds any segment, and the widest
// resolved width along it.
void TPageEditor_OwnedEdges(const TEditorBorderEdge* in_grid, int32_t in_owner, int32_t in_cols, int32_t in_rows,
                            const TEditorBorderArea* in_area, tova_bool out_owned[4], int32_t out_widths[4]);
// Resolves the collapsed borders of the table and its cells; 0 without
// memory for the edge grid.
tova_bool TPageEditor_CollapseBorders(TPageEditor* self, tova_pix in_table_pix, TEditorTableItem* inout_table_rec,
                                      TEditorTableView* inout_view);
int32_t TPageEditor_CellFirstLineBottom(TPageEditor* self, tova_pix in_cell_pix);
void TPageEditor_EqualiseBandHeights(TPageEditor* self, TEditorTableView* in_view, int32_t in_row, int32_t in_first,
                                     int32_t in_end);
void TPageEditor_PlaceTable(TPageEditor* self, tova_pix in_table_pix, TEditorTableItem* inout_table_rec);

// The bottom of a TABLE's box in its block's coordinates.
int32_t TPageEditor_TableOuterBottom(TPageEditor* self, tova_pix in_table);

}  // namespace tova2
