// Layout drawing: what the layout tree asks of the drawing of its items.
//
// Least form: drawing is not built yet; a redraw reports that drawing could
// not begin.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/layout/tova_editor.h"

// Redraws a rectangle of the view (the whole view for nil); 0 when drawing could not begin.
int32_t TPageEditor_Draw(TPageEditor* editor, const TRect* rect);
