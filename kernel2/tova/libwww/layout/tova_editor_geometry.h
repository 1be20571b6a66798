// Block geometry and float bands: placing blocks that stand at their own
// margins and the blocks of captions and cells, the edges of replaced
// items, and the float bands of a float base that keep lines and floats
// clear of the floats placed before them. Coordinates are page pixels;
// band y values are in the float base's coordinates.
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"

namespace tova2 {

void TPageEditor_PlaceAtMargins(TPageEditor* self, tova_pix in_block);
// An in-flow block and a paragraph inside their block.
void TPageEditor_PlaceBlock(TPageEditor* self, tova_pix in_pix);
void TPageEditor_PlaceParagraph(TPageEditor* self, tova_pix in_pix);
// The block's y below its previous sibling; 1 when it was moved down to
// clear floats.
tova_bool TPageEditor_BlockTop(TPageEditor* self, tova_pix in_block, int32_t in_clear, tova_pix in_parent,
                               const TEditorBlockBoxStyle* in_parent_box, int32_t* out_y);
// Collapses the vertical margins met walking back from the item's start
// (or, `in_at_end`, from a block's end) to the first edge.
void TPageEditor_CollapseMargins(TPageEditor* self, tova_pix in_pix, tova_bool in_at_end);
void TPageEditor_PlaceCaptionBlock(TPageEditor* self, tova_pix in_block);
void TPageEditor_PlaceCellBlock(TPageEditor* self, tova_pix in_block);
// For an IFRAME, IMAGE, INPUT or EMBED, from its inline's style.
void TPageEditor_SetReplacedEdges(TPageEditor* self, tova_pix in_pix);

// Carries a height change and a horizontal extent (left below 0, right
// above 0; others: none) from the item's parent up to its float base.
void TPageEditor_PropagateExtents(TPageEditor* self, tova_pix in_pix, int32_t in_height_change, int32_t in_left,
                                  int32_t in_right);
// The bottom of the block's content, in the block's coordinates.
int32_t TPageEditor_ContentBottom(TPageEditor* self, tova_pix in_block);
// Records content below blocks of a fixed height as their bottom overflow.
void TPageEditor_PropagateOverflowBottom(TPageEditor* self, tova_pix in_block);

tova_bool TPageEditor_ParagraphHasNoLines(TPageEditor* self, tova_pix in_para);
// A paragraph holding nothing but an outside list marker (never while the
// preferences ask for no line of an empty list item).
tova_bool TPageEditor_IsMarkerOnlyParagraph(TPageEditor* self, tova_pix in_para);

void TPageEditor_BandSpanAt(TPageEditor* self, tova_pix in_float_base, int32_t in_y, int32_t* out_left,
                            int32_t* out_right);
// How far below y content starts that clears the floats on the sides the
// clear keyword names (17 both, 63 left, 97 right); 0 for other keywords.
int32_t TPageEditor_ClearanceBelow(TPageEditor* self, tova_pix in_float_base, int32_t in_y, int32_t in_clear);
// The new upper band of a band cut at y; nil without memory.
tova_pix TPageEditor_SplitBand(TPageEditor* self, tova_pix in_band, int32_t in_y);
// The span free of floats at y inside the block's content box, in the
// block's coordinates.
void TPageEditor_LineSpanAt(TPageEditor* self, tova_pix in_block, int32_t in_y, int32_t* out_left, int32_t* out_right);
// Side 2 for a left float, anything else for a right one; 0 without memory
// (the bands split so far stay).
tova_bool TPageEditor_OccupyBands(TPageEditor* self, tova_pix in_float_base, int32_t in_x, int32_t in_y,
                                  int32_t in_width, int32_t in_height, int32_t in_side);
// Moves the float's rectangle (x, y, width, height) to its place between
// the limits; *out_too_wide 1 when no band is wide enough for it.
void TPageEditor_PlaceFloat(TPageEditor* self, tova_pix in_float_base, int32_t in_left_limit, int32_t in_right_limit,
                            int32_t inout_rect[4], int32_t in_side, int32_t in_clear, tova_bool* out_too_wide);
// The distance from y to the next band and, as the span, that band's free
// space within the limits; 0 with the limits when the band at y has no float.
int32_t TPageEditor_NextBandSpan(TPageEditor* self, tova_pix in_float_base, int32_t in_y, int32_t in_left_limit,
                                 int32_t in_right_limit, int32_t* out_left, int32_t* out_right);

}  // namespace tova2
