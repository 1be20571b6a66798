// Pane geometry: where a pane lies in its parent, what of it shows through its ancestors, and its scroll origin.
//
// Rectangles are in the pane's own view coordinates unless said otherwise;
// positions between panes come from the display interface (slot 21).
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/browser/tova_browser.h"

// Position kinds of the display's relative-position slot.
enum : int32_t {
    kPanePosition_Parent = 0,
    kPanePosition_ContentOrigin = 4,
    kPanePosition_ContentExtent = 71,
};

// The pane's view rectangle: what its layout shows, the whole view when
// nothing set it.
void TBrowserPane_ViewRect(TBrowserPane* pane, TRect* out);
// Moves the rectangle from the pane's coordinates into its parent's; false
// when the display does not know where the pane lies.
tova_bool TBrowserPane_PositionInParent(TBrowserPane* pane, TRect* inOut);
// The part of the pane that shows through all its ancestors up to the root
// or the window's selected pane; false when something on the way hides it
// (a pane waiting for reuse, an unknown position, an empty overlap). The
// rectangle is given back also then.
tova_bool TBrowserPane_VisibleRect(TBrowserPane* pane, TRect* out);
// The pane's own content origin and extent from the display: x, y, width, height.
tova_bool TBrowserPane_InnerRect(TBrowserPane* pane, int32_t out[4]);
// The pane's scroll origin in page units (either out may be none).
void TBrowserPane_ScrollOrigin(const TBrowserPane* pane, int32_t* outX, int32_t* outY);
// A frame's margins (-1: the browser's canvas margins) and scrolling mode
// (the layout's pane modes), kept in the layout of its started page; without
// one nothing is kept and the margins read -1, the mode 0.
void TBrowserPane_SetFrameSpacing(TBrowserPane* pane, int32_t marginWidth, int32_t marginHeight, int32_t scrolling);
void TBrowserPane_GetFrameSpacing(TBrowserPane* pane, int32_t* outMarginWidth, int32_t* outMarginHeight,
                                  int32_t* outScrolling);
