// Host layer: host settings and the scrolling of an enlarged page.
#include "sk3atx_HostSettings.h"

#include "sk3atx_BrowserWnd.h"

namespace {

// Rates 0, 1 and 2 are the 8/1, 4/1 and 2/1 entries of kRates below; rate 3 is already 1/1, so it
// does not count.
bool Enlarged(const CBrowserGlue* glue)
{
    const int32_t zoom = glue->fSettings.fZoomRate;
    return zoom >= 0 && zoom <= 2;
}

}  // namespace

void HostSettings_ZoomFraction(int32_t zoomRate, int32_t* numerator, int32_t* denominator)
{
    struct TFraction {
        int32_t fNumerator;
        int32_t fDenominator;
    };
    static constexpr TFraction kRates[] = {{8, 1}, {4, 1}, {2, 1}, {1, 1}, {3, 4}, {1, 2}, {1, 4}};
    // The rate is the table index, so the range test must come first: 4 gives 3/4, while 7 or -1
    // gives 1/1.
    const TFraction f = zoomRate >= 0 && zoomRate <= 6 ? kRates[zoomRate] : TFraction{1, 1};
    if (numerator)
        *numerator = f.fNumerator;
    if (denominator)
        *denominator = f.fDenominator;
}

void HostSettings_SetScroll(CBrowserGlue* glue, int32_t dx, int32_t dy)
{
    CGlueWindow* window = glue->fActiveWindow;
    if (!Enlarged(glue) || !window)
        return;
    // Scrolling the frame moves its contents, the page's pane window.
    if (dx != 0 && window->fPane) {
        // Both edges move by the same dx, which keeps the width: with dx 30, edges 100 and 500
        // become 70 and 470. The vertical part goes to the root pane's own scroll instead.
        THostRect rect = HostWnd_ScreenRect(window->fPane);
        rect.fLeft -= dx;
        rect.fRight -= dx;
        HostWnd_SetScreenRect(window->fPane, &rect);
    }
    if (TBrowserPane* root = CGlueWindow_RootPane(glue, window))
        TBrowser_PaneScrollBy(CBrowserGlue_Browser(glue), root, 0, dy);
}

void HostSettings_GetVScrollInfo(CBrowserGlue* glue, int32_t* position, int32_t* extent)
{
    if (glue->fSettings.fZoomRate >= 3)
        return;
    CGlueWindow* window = glue->fActiveWindow;
    // With no active window there is no root pane either, and the caller's values stay.
    TBrowserPane* root = window ? CGlueWindow_RootPane(glue, window) : nullptr;
    if (!root)
        return;
    if (position)
        *position = root->fScrollY;
    if (extent)
        *extent = root->fScrollExtentY;
}
