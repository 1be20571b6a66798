// Pane page layout: the page layout of a pane, which holds its layout editor.
//
// Least form: scrolling, the view and the positioning step are not built yet.
// The page layout keeps the canvas background the root block hands it, and
// its positioning step after a format pass reports no change.
#pragma once

#include "tova/libwww/layout/tova_editor.h"

struct TPageLayout {
    TPageEditor fEditor;
    uint32_t fCanvasColor;        // 0xFF000000 none
    uint32_t fCanvasBackgroundImage;  // a page image of the depot, 0 none
    tova_bool fHasCanvasBackground;
    int32_t fFixedPosLayers;  // fixed-position boxes of the page: each forces full redraws
};

// The positioning step after formatting (pending position, fragment,
// tracking target); non-zero when the view changed.
int32_t TPageLayout_KeepPosition(TPageLayout* layout, tova_bool redraw);
void TPageLayout_SetCanvasBackground(TPageLayout* layout, uint32_t color, uint32_t image);
// The scroll bars after formatting, vertical or horizontal first; nothing to
// update without a view.
void TPageLayout_UpdateScrollbarsV(TPageLayout* layout, tova_bool hide_allowed);
void TPageLayout_UpdateScrollbarsH(TPageLayout* layout, tova_bool hide_allowed);
// Timers, marquees and images of the visible parts of the pane tree.
void TPageLayout_RefreshVisible(TPageLayout* layout);
