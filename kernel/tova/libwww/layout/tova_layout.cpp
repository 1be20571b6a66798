// Pane page layout: the canvas background and the positioning step (least form).
#include "tova/libwww/layout/tova_layout.h"

int32_t TPageLayout_KeepPosition(TPageLayout* layout, tova_bool redraw)
{
    (void)layout;
    (void)redraw;
    return 0;  // without a view there is no position to keep
}

void TPageLayout_SetCanvasBackground(TPageLayout* layout, uint32_t color, uint32_t image)
{
    layout->fCanvasColor = color;
    layout->fCanvasBackgroundImage = image;
    layout->fHasCanvasBackground = tova_true;
}

void TPageLayout_UpdateScrollbarsV(TPageLayout* layout, tova_bool hide_allowed)
{
    (void)layout;
    (void)hide_allowed;
}

void TPageLayout_UpdateScrollbarsH(TPageLayout* layout, tova_bool hide_allowed)
{
    (void)layout;
    (void)hide_allowed;
}

void TPageLayout_RefreshVisible(TPageLayout* layout) { (void)layout; }
