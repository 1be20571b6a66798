/*
 * Records scroll bar visibility, the position, page and range values and a count of view moves in
 * the pane's fDisplay instead of drawing anything; bar indexes both arrays directly, so callers
 * must pass a valid one.
 */
#include "tova/libwww/browser/tova_page_layout_neighbours.h"

#include "tova/libwww/browser/tova_browser_selection.h"
#include "tova/libwww/browser/tova_browser_standin.h"

namespace tova2 {

void TBrowserPane_ShowScrollBar(TBrowserPane* pane, int32_t bar, tova_bool show)
{
    pane->fDisplay.fBarShown[bar] = show;
}

void TBrowserPane_SetScrollBar(TBrowserPane* pane, int32_t bar, int32_t position, int32_t page, int32_t range)
{
    int32_t* values = pane->fDisplay.fBarValues[bar];
    values[0] = position;
    values[1] = page;
    values[2] = range;
}

void TBrowserPane_ViewMoved(TBrowserPane* pane) { ++pane->fDisplay.fViewMoves; }

}  // namespace tova2
