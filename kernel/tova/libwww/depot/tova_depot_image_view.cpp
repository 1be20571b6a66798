// Page depot: a pane's pictures against its view.
#include "tova/libwww/depot/tova_depot_image_view.h"

#include <climits>

#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

// The pane's depot while it holds a page; nil otherwise.
TPageDepot* StartedDepot(TBrowserPane* pane)
{
    TPageDepot* depot = pane ? TBrowserPane_PageDepot(pane) : nullptr;
    return depot && (depot->fFlag & TOVA_DEPOT_STARTED) && depot->fPane == pane ? depot : nullptr;
}

// The pane's visible part grown by the margin on every side, in the view's
// coordinates as the pictures' places are; false when the pane shows nothing.
bool ViewWidenedBy(TBrowserPane* pane, int32_t margin, TRect* out)
{
    const TPageLayout* layout = TBrowserPane_PageLayout(pane);
    *out = TRect{};
    return layout && TPageLayout_VisibleRectWithMargin(layout, margin, out);
}

// Every place a page can give: what has no edge holds all of them.
constexpr TRect kNoEdge{INT_MIN / 2, INT_MIN / 2, INT_MAX, INT_MAX};

}  // namespace

void TBrowserPane_LoadImagesInView(TBrowserPane* pane, tova_pix inclusion)
{
    TPageDepot* depot = StartedDepot(pane);
    const TBrowserWindow* window = TBrowserPane_Window(pane);
    if (!depot || !window || window->fSettings.fImageLoadMargin < 0) return;
    TRect near{};
    if (!ViewWidenedBy(pane, window->fSettings.fImageLoadMargin, &near)) return;
    if (inclusion)
        TPageDepot_RequestImagesInRect(depot, inclusion, &near);
    else
        TPageDepot_RequestAllImagesInRect(depot, &near);
}

void TBrowserPane_RefreshImagesInView(TBrowserPane* pane, tova_pix inclusion, tova_bool whole_page)
{
    TPageDepot* depot = StartedDepot(pane);
    const TBrowserWindow* window = TBrowserPane_Window(pane);
    if (!depot || !window) return;
    const int32_t margin = !whole_page                              ? window->fSettings.fDispensableImageBound
                           : window->fSettings.fWindowValueC == 0 ? INT_MAX
                                                                  : 0;
    if (margin < 0 && margin != INT_MIN) return;
    // A pane that shows nothing has no rectangle: every picture is out of view.
    TRect view = kNoEdge;
    const TRect* rect = margin == INT_MIN || ViewWidenedBy(pane, margin, &view) ? &view : nullptr;
    // A request may hand the inclusion's page images to the inclusion that
    // loads them and remove this one: the drop comes first.
    if (inclusion) {
        (void)TPageDepot_DropImageOutOfRect(depot, inclusion, rect, tova_false);
        TPageDepot_RequestImagesInRect(depot, inclusion, rect);
    } else {
        (void)TPageDepot_DropImagesOutOfRect(depot, rect, tova_false);
        TPageDepot_RequestAllImagesInRect(depot, rect);
    }
}
