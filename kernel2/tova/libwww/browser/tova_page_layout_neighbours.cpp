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

}  // namespace tova2
