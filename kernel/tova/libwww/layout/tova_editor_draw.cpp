// Layout drawing: redrawing the view (least form).
#include "tova/libwww/layout/tova_editor_draw.h"

int32_t TPageEditor_Draw(TPageEditor* editor, const TRect* rect)
{
    (void)editor;
    (void)rect;
    return 0;
}
