// Stand-ins of the neighbours that line breaking and paragraph wrapping
// read until their modules are built: the positioned blocks' sides and
// static positions and the browser's marker-gap preference.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"

namespace tova2 {

struct TPageEditor;

// ---- Block widths and positions -----------------------------------------------------
// Whether a positioned block has both left and right `auto` (x) and both
// top and bottom `auto` (y); the stand-in answers both.
void TPageEditor_PositionedAutoSides(TPageEditor* self, tova_pix in_block, tova_bool* out_x_auto,
                                     tova_bool* out_y_auto);
// A positioned block's static position relative to its paragraph, INT_MIN
// for a side left as it is; the stand-in keeps it in the block's x and y.
void TPageEditor_SetStaticPosition(TPageEditor* self, tova_pix in_block, int32_t in_x, int32_t in_y);

// ---- The browser's preferences -----------------------------------------------------------
// The gap between a list marker and its text before clamping; the stand-in
// answers the browser's built-in 4 pixels.
int32_t TPageEditor_MarkerGapPref(TPageEditor* self);

}  // namespace tova2
