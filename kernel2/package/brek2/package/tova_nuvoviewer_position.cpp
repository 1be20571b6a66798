// Where the message-service viewer's window stands (see tova_nuvoviewer_position.h).
#include "package/brek2/package/tova_nuvoviewer_position.h"

#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_page_depot_focus.h"

namespace tova2 {

// Reads a window's scroll position and focused frame from its root pane, and sets them back
// through a deferred scroll. The three out pointers are written before any test, so none may be
// nil.
void TNuvoViewer_GetPosition(TBrowserWindow* window, int32_t* out_x, int32_t* out_y, int32_t* out_frame)
{
    *out_x = 0;
    *out_y = 0;
    *out_frame = -1;
    TBrowserPane* pane = window ? window->fRootPane : nullptr;
    if (!pane)
        return;
    TBrowserPane_GetScrollPos(pane, out_x, out_y);
    *out_frame = TPageDepot_FocusedTargetIndex(&pane->fPageDepot, pane->fFocusedEventTarget);
}

void TNuvoViewer_SetPosition(TBrowserWindow* window, int32_t x, int32_t y, int32_t frame)
{
    // Without a window or a root pane the position is dropped, not kept for later.
    if (TBrowserPane* pane = window ? window->fRootPane : nullptr)
        TBrowserPane_DeferScroll(pane, x, y, frame);
}

}  // namespace tova2
