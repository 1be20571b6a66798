// Front end: the magnified view of a page window.
#include "tova/libplate/tova_plate_drawmag.h"

#include "tova/libwww/browser/tova_browser_display.h"

namespace {

constexpr int32_t kUnit = 256;

int32_t Scale(int32_t value, int32_t numerator, int32_t denominator)
{
    return static_cast<int32_t>(static_cast<int64_t>(value) * numerator / denominator);
}

}  // namespace

void PLDrawMag_ToPageCoordinates(TBrowser* browser, const TBrowserWindow* window, int32_t* x, int32_t* y)
{
    const int32_t m = window ? TBrowser_WindowMagnification(browser, window) : kUnit;
    if (m == kUnit || m <= 0)
        return;
    if (x)
        *x = Scale(*x, kUnit, m);
    if (y)
        *y = Scale(*y, kUnit, m);
}

void PLDrawMag_ToDisplayCoordinates(TBrowser* browser, const TBrowserWindow* window, int32_t* x, int32_t* y)
{
    const int32_t m = window ? TBrowser_WindowMagnification(browser, window) : kUnit;
    if (m == kUnit || m <= 0)
        return;
    if (x)
        *x = Scale(*x, m, kUnit);
    if (y)
        *y = Scale(*y, m, kUnit);
}
