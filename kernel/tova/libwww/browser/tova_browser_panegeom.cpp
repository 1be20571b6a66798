// Pane geometry: positions in the parent, visible rectangles and scroll origins.
#include "tova/libwww/browser/tova_browser_panegeom.h"

#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

bool Meet(const TRect* a, const TRect* b, TRect* out) { return TRect_IntersectRect(a, b, out) && !TRect_IsEmpty(out); }

}  // namespace

void TBrowserPane_ViewRect(TBrowserPane* pane, TRect* out)
{
    if (!TRect_IsEmpty(&pane->fViewRect)) {
        *out = pane->fViewRect;
        return;
    }
    TRect view;
    TBrowserPane_PageView(pane, &view);
    *out = TRect{0, 0, view.fWidth, view.fHeight};
}

tova_bool TBrowserPane_PositionInParent(TBrowserPane* pane, TRect* inOut)
{
    TBrowserPane* parent = pane ? pane->fPage.fParent : nullptr;
    if (!parent)
        return tova_false;
    // Inline frames and frames alike: the display knows where the pane's plate lies in its parent's.
    int32_t dx = 0, dy = 0;
    if (!TBrowserPane_RelativePosition(pane, parent, kPanePosition_Parent, &dx, &dy))
        return tova_false;
    inOut->fX += dx;
    inOut->fY += dy;
    return tova_true;
}

tova_bool TBrowserPane_VisibleRect(TBrowserPane* pane, TRect* out)
{
    TBrowserPane_ViewRect(pane, out);
    TBrowserPane* selected = pane->fWindow ? pane->fWindow->fSelectedPane : nullptr;
    int32_t offsetX = 0, offsetY = 0;
    tova_bool visible = tova_true;
    for (TBrowserPane* p = pane;; p = p->fPage.fParent) {
        if (p->fPage.fFlags & TOVA_PANE_WAITING_REUSE) {
            visible = tova_false;
            break;
        }
        if (!p->fPage.fParent || p == selected)
            break;
        const int32_t beforeX = out->fX, beforeY = out->fY;
        if (!TBrowserPane_PositionInParent(p, out)) {
            visible = tova_false;
            break;
        }
        offsetX += out->fX - beforeX;
        offsetY += out->fY - beforeY;
        TRect parentView;
        TBrowserPane_ViewRect(p->fPage.fParent, &parentView);
        TRect cut;
        if (!Meet(out, &parentView, &cut)) {
            visible = tova_false;
            break;
        }
        *out = cut;
    }
    out->fX -= offsetX;
    out->fY -= offsetY;
    return visible;
}

tova_bool TBrowserPane_InnerRect(TBrowserPane* pane, int32_t out[4])
{
    out[0] = out[1] = out[2] = out[3] = 0;
    if (!TBrowserPane_RelativePosition(pane, pane, kPanePosition_ContentOrigin, &out[0], &out[1]))
        return tova_false;
    return TBrowserPane_RelativePosition(pane, pane, kPanePosition_ContentExtent, &out[2], &out[3]);
}

void TBrowserPane_ScrollOrigin(const TBrowserPane* pane, int32_t* outX, int32_t* outY)
{
    if (outX)
        *outX = pane ? pane->fScrollX : 0;
    if (outY)
        *outY = pane ? pane->fScrollY : 0;
}

void TBrowserPane_SetFrameSpacing(TBrowserPane* pane, int32_t marginWidth, int32_t marginHeight, int32_t scrolling)
{
    TPageLayout* layout = TBrowserPane_PageLayout(pane);
    if (!layout)
        return;
    layout->fBodyMarginWidth = marginWidth;
    layout->fBodyMarginHeight = marginHeight;
    TPageLayout_SetPaneScrolling(layout, scrolling);
}

void TBrowserPane_GetFrameSpacing(TBrowserPane* pane, int32_t* outMarginWidth, int32_t* outMarginHeight,
                                  int32_t* outScrolling)
{
    const TPageLayout* layout = TBrowserPane_PageLayout(pane);
    *outMarginWidth = layout ? layout->fBodyMarginWidth : -1;
    *outMarginHeight = layout ? layout->fBodyMarginHeight : -1;
    *outScrolling = layout ? int32_t(layout->fFlags & TOVA_LAYOUT_MODEMASK) : 0;
}
