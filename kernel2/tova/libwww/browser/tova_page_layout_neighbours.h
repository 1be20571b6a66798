// Stand-ins for what the page layout view and the text selection reach of
// the pane, its display and the window before those parts are built: the
// pane's host size, scroll bars, blits, fills and repaints, and the pane's
// and the window's selection bookkeeping, each in the simplest form that
// works.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"
#include "tova/libwww/browser/tova_browser_event.h"
#include "tova/libwww/layout/tova_layout.h"

namespace tova2 {

struct TBrowserPane;
struct TBrowserWindow;
struct TPageLayout;

// The pane's side: its host size and the layout of its page (none); what
// its display reports (the vertical bar's width and the horizontal bar's
// height, a fixed canvas and its size) and what it was told (bars shown and
// their values, view moves).
struct TPaneDisplayState {
    int32_t fVisibleWidth;
    int32_t fVisibleHeight;
    TPageLayout* fLayout;
    int32_t fBarSize[2];
    tova_bool fFixedCanvas;
    int32_t fCanvasSize[2];
    tova_bool fBarShown[2];     // vertical, horizontal
    int32_t fBarValues[2][3];  // position, page, range
    int32_t fViewMoves;
    tova_bool fTearingDown;
};
// Bar 0 the vertical, 1 the horizontal.
void TBrowserPane_ShowScrollBar(TBrowserPane* pane, int32_t bar, tova_bool show);
void TBrowserPane_SetScrollBar(TBrowserPane* pane, int32_t bar, int32_t position, int32_t page, int32_t range);
// The pane re-evaluates its formatting window and focus after the view moved.
void TBrowserPane_ViewMoved(TBrowserPane* pane);

// Clears, with repaint, the selection of the previous selection pane (when
// it is another pane) and of this one.
void TBrowserWindow_SetSelectionPane(TBrowserWindow* window, TBrowserPane* pane);

}  // namespace tova2
