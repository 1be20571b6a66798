#include "tova/libwww/browser/tova_page_layout_neighbours.h"

#include "tova/libwww/browser/tova_browser_selection.h"
#include "tova/libwww/browser/tova_browser_standin.h"

namespace tova2 {

void TBrowserPane_InvalidateVisible(TBrowserPane* pane, const TRect* rect)
{
    TRect& invalid = pane->fDisplay.fInvalid;
    if (TRect_IsEmpty(&invalid))
        invalid = *rect;
    else
        TRect_UnionRect(&invalid, rect, &invalid);
}

int32_t TBrowserPane_RepaintNow(TBrowserPane* pane)
{
    ++pane->fDisplay.fRepaints;
    pane->fDisplay.fRepainted = pane->fDisplay.fInvalid;
    TRect_SetXYWH(&pane->fDisplay.fInvalid, 0, 0, 0, 0);
    return 1;
}

void TBrowserWindow_SetSelectionPane(TBrowserWindow* window, TBrowserPane* pane)
{
    TBrowserPane* previous = window->fSelectionPane;
    if (previous && previous != pane && previous->fDisplay.fLayout)
        TPageLayout_ClearSelection(previous->fDisplay.fLayout, 1);
    window->fSelectionPane = pane;
    if (pane && pane->fDisplay.fLayout)
        TPageLayout_ClearSelection(pane->fDisplay.fLayout, 1);
}

}  // namespace tova2
