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
// by its context's factor; the magnification preference stands in for the
// others, also for a context whose window the host's own record draws.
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

// The magnification scales a display point down to the page and a page
// point up to the display.
void Convert(TBrowser* browser, const TBrowserWindow* window, bool toPage, int32_t* x, int32_t* y)
{
    if (ByContext(window, toPage, x, y))
        return;
    const int32_t m = window ? TBrowser_WindowMagnification(browser, window) : kUnit;
    if (m == kUnit || m <= 0)
        return;
    const int32_t numerator = toPage ? kUnit : m;
    const int32_t denominator = toPage ? m : kUnit;
    if (x)
        *x = Scale(*x, numerator, denominator);
    if (y)
        *y = Scale(*y, numerator, denominator);
}

}  // namespace

void PLDrawMag_ToPageCoordinates(TBrowser* browser, const TBrowserWindow* window, int32_t* x, int32_t* y)
{
    Convert(browser, window, true, x, y);
}

void PLDrawMag_ToDisplayCoordinates(TBrowser* browser, const TBrowserWindow* window, int32_t* x, int32_t* y)
{
    Convert(browser, window, false, x, y);
}
