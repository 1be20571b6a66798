// The text selection of a pane's page layout: one range of text positions,
// changed by the window's selection calls, which also decide when the
// visible area is drawn again.
#pragma once

#include "tova/libwww/browser/tova_page_layout_neighbours.h"

namespace tova2 {

struct TPageSelection {
    int32_t fStart;  // below 0, or equal to fEnd: none
    int32_t fEnd;
};

// With repaint, a changed range gives the immediate repaint's result (1);
// an unchanged range, or no repaint, gives 0.
int32_t TPageLayout_SetSelection(TPageLayout* layout, TPageSelection range, tova_bool repaint);
int32_t TPageLayout_ClearSelection(TPageLayout* layout, tova_bool repaint);
// From 0 to the page's text length; nothing without a document.
int32_t TPageLayout_SelectAll(TPageLayout* layout, tova_bool repaint);
// Makes the layout's pane the window's selection pane, then selects between
// the text positions at the rectangle's top-left and bottom-right corners.
int32_t TPageLayout_SelectByRect(TPageLayout* layout, const TRect* rect, tova_bool repaint);

}  // namespace tova2
