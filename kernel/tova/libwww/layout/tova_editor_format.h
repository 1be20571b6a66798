// Formatting contexts: what the layout tree asks of the formatting pass.
//
// Least form: the formatting pass itself (slices, restart points, the walk
// over float bases) is not built yet. These are the operations the editor and
// tree building call: the reset of context format states, the report that all
// appended content is formatted, and a block's initial geometry.
#pragma once

#include "tova/libwww/layout/tova_editor.h"

// Resets the format state of every CONTEXT of the context walk from `context`.
void TPageEditor_ResetContextStates(TPageEditor* editor, tova_pix context);
// Sets TOVA_EDITOR_FORMATAPPENDEDDONE (the images in view are refreshed by the pane).
void TPageEditor_SetFormatAppendedDone(TPageEditor* editor);
// x and y from the left and top margins, width and height from the borders
// and paddings plus the specified sizes when they are not negative.
void TPageEditor_InitBlockGeometry(TPageEditor* editor, tova_pix block);
// Adds the offsets of the item and its ancestors up to, not including, the
// nearest float base; either pointer may be nil.
void TPageEditor_OffsetInFloatBase(TPageEditor* editor, tova_pix pix, int32_t* io_x, int32_t* io_y);
