// Front end: the magnified view of a page window.
#include "tova/libplate/tova_plate_drawmag.h"

#include "tova/libplate/pldrawmag.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

// A window that the toolkit draws (its root pane has a plate) is magnified
// by its context's factor.
bool ByContext(const TBrowserWindow* window, bool toPage, int32_t* x, int32_t* y)
{
    const TPL* pl = TBrowserWindow_PL(window);
    if (!pl || !window->fRootPane.fPlate.fId)
        return false;
    int32_t px = x ? *x : 0, py = y ? *y : 0;
    if (toPage)
        TPL_PointToLogical(pl, &px, &py);
    else
        TPL_PointToDevice(pl, &px, &py);
    if (x)
        *x = px;
    if (y)
        *y = py;
    return true;
}

}  // namespace

// A point moves between display and page only where a plate magnifies: the
// host's own record draws a page at the display's magnified sizes (its
// fonts scaled by the zoom), so a point on it is the page's either way.
void PLDrawMag_ToPageCoordinates(TBrowser* browser, const TBrowserWindow* window, int32_t* x, int32_t* y)
{
    (void)browser;
    (void)ByContext(window, true, x, y);
}

void PLDrawMag_ToDisplayCoordinates(TBrowser* browser, const TBrowserWindow* window, int32_t* x, int32_t* y)
{
    (void)browser;
    (void)ByContext(window, false, x, y);
}
