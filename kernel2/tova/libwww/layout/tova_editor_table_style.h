// The style values that tables, captions, cells, columns and marquees keep
// in their own items and blocks: filled when the item is built, reset at the
// start of each formatting pass and resolved at format time against the
// containing width. Each answers 1, or 0 when the background image reader
// ran out of memory.
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"

namespace tova2 {

tova_bool TPageEditor_ApplyTableStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_ResetTableStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_FormatTableStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_FormatOuterTableStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_FormatPositionedTableStyle(TPageEditor* self, tova_pix in_element);
// Fits the wrapper and its TABLE to the available width of a narrow screen.
void TPageEditor_FitTableToWidth(TPageEditor* self, TEditorBlockItem* inout_wrapper, TEditorTableItem* inout_table,
                                 int32_t in_available);

tova_bool TPageEditor_ApplyCellStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_ResetCellStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_FormatCellStyle(TPageEditor* self, tova_pix in_element);

tova_bool TPageEditor_ApplyCaptionStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_ResetCaptionStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_FormatCaptionStyle(TPageEditor* self, tova_pix in_element);

tova_bool TPageEditor_ApplyColumnGroupStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_ApplyColumnStyle(TPageEditor* self, tova_pix in_element);

tova_bool TPageEditor_ApplyMarqueeStyle(TPageEditor* self, tova_pix in_element);

// The measuring step of a block of the box type in the table sub-pass: the
// reset of a table wrapper (0x60, and 0x11 for a float table's outer
// block), a cell (0x70), a caption (0x80), a marquee (0xA0) and an inline
// block (0xC0) for the new pass.
tova_bool TPageEditor_MeasureBlockKind(TPageEditor* self, tova_pix in_block, uint32_t in_box_type);
tova_bool TPageEditor_ResetMarqueeStyle(TPageEditor* self, tova_pix in_element);
tova_bool TPageEditor_FormatMarqueeStyle(TPageEditor* self, tova_pix in_element);

}  // namespace tova2
