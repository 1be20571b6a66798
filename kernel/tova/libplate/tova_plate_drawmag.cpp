// Front end: the magnified view of a page window.
#include "tova/libplate/tova_plate_drawmag.h"

#include "tova/libplate/pldrawmag.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

constexpr int32_t kUnit = 256;

// Coordinates far out on a page, at a small magnification, would not fit
// 32 bits: they stop at the range's ends instead of wrapping round.
int32_t Scale(int32_t value, int32_t numerator, int32_t denominator)
{
    const int64_t scaled = static_cast<int64_t>(value) * numerator / denominator;
    if (scaled > INT32_MAX)
        return INT32_MAX;
    if (scaled < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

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

// A display point goes down to the page only where a plate magnifies: the
// host's own record draws a page at the display's magnified sizes (its
// fonts scaled by the zoom), so a point on it already is the page's.
// Up to the display, the magnification preference stands in for a plate.
void PLDrawMag_ToPageCoordinates(TBrowser* browser, const TBrowserWindow* window, int32_t* x, int32_t* y)
{
    (void)browser;
    (void)ByContext(window, true, x, y);
}

void PLDrawMag_ToDisplayCoordinates(TBrowser* browser, const TBrowserWindow* window, int32_t* x, int32_t* y)
{
    if (ByContext(window, false, x, y))
        return;
    const int32_t m = window ? TBrowser_WindowMagnification(browser, window) : kUnit;
    if (m == kUnit || m <= 0)
        return;
    if (x)
        *x = Scale(*x, m, kUnit);
    if (y)
        *y = Scale(*y, m, kUnit);
}
