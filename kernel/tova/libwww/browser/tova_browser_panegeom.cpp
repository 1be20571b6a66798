// Pane geometry: positions in the parent, visible rectangles and scroll origins.
#include "tova/libwww/browser/tova_browser_panegeom.h"

#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"
#include "tova/libwww/layout/tova_layout.h"

// From the depot's image header, which cannot be included beside the page
// parts' headers: both define the inclusion record.
int32_t TPageDepot_RestartAnimations(TPageDepot* depot);

namespace {

bool Meet(const TRect* a, const TRect* b, TRect* out) { return TRect_IntersectRect(a, b, out) && !TRect_IsEmpty(out); }

TPageLayout* StartedLayout(const TBrowserPane* pane)
{
    TPageLayout* layout = pane && (pane->fPage.fFlags & TOVA_PANE_STARTED) ? TBrowserPane_PageLayout(pane) : nullptr;
    return layout && (layout->fFlags & TOVA_LAYOUT_STARTED) ? layout : nullptr;
}

// The pane's own scroll words follow its layout, for those who read them (hit tests, saved pages).
int32_t KeepOrigin(TBrowserPane* pane, int32_t moved)
{
    const TPageLayout* layout = TBrowserPane_PageLayout(pane);
    pane->fScrollX = layout->fScrollX;
    pane->fScrollY = layout->fScrollY;
    return moved;
}

// The depot of a pane's page while it holds a document.
TPageDepot* DocumentDepot(const TBrowserPane* pane)
{
    TPageDepot* depot = pane ? TBrowserPane_PageDepot(pane) : nullptr;
    return depot && (depot->fFlag & TOVA_DEPOT_STARTED) ? depot : nullptr;
}

// The frame record of an inline frame in its parent's depot, none for any other pane.
tova_pix InlineFrameRecord(const TBrowserPane* pane, TPageDepot** outDepot)
{
    *outDepot = nullptr;
    if (!pane || !(pane->fPage.fFlags & TOVA_PANE_IFRAMEROOT) || (pane->fWindow && pane == pane->fWindow->fSelectedPane))
        return tova_pix_nil;
    TPageDepot* depot = DocumentDepot(pane->fPage.fParent);
    tova_pix found = tova_pix_nil;
    if (depot)
        TPageDepot_EachFrame(depot, [&](tova_pix frame, const TPageFrame& record) {
            if (record.fFramePane != pane || !(record.fFrameFlag & TOVA_PAGEFRAME_FLAG_IFRAME))
                return false;
            found = frame;
            return true;
        });
    *outDepot = found ? depot : nullptr;
    return found;
}

// An inline frame lies where its element's boxes lie on the parent's page,
// its content moved in by the pane's own content origin, and the parent's
// scrolling moves it: false while its element or box is missing.
bool InlineFramePosition(TBrowserPane* pane, TBrowserPane* parent, int32_t* outX, int32_t* outY)
{
    TPageDepot* depot = nullptr;
    const tova_pix frame = InlineFrameRecord(pane, &depot);
    TBrowserPageParts* parts = frame ? TBrowserPane_PageParts(parent) : nullptr;
    if (!parts)
        return false;
    const TPageFrame record = TPageDepot_ReadFrame(depot, frame);
    TPageEditor* editor = &parts->fLayout.fEditor;
    const tova_pix element = record.fFrameElement ? TPageEditor_ElementOfDocNode(editor, record.fFrameElement) : tova_pix_nil;
    if (!element || !TPageEditor_ElementBoxPix(editor, element))
        return false;
    TRect bounds{};
    int32_t firstX = 0, topLine = 0;
    if (TPageEditor_ElementBoundsRect(editor, element, &bounds, &firstX, &topLine, tova_true) != 1)
        return false;
    int32_t originX = 0, originY = 0;
    if (!TBrowserPane_RelativePosition(pane, pane, kPanePosition_ContentOrigin, &originX, &originY))
        originX = originY = 0;
    int32_t scrollX = 0, scrollY = 0;
    TBrowserPane_ScrollOrigin(parent, &scrollX, &scrollY);
    *outX = bounds.fX + originX - scrollX;
    *outY = bounds.fY + originY - scrollY;
    return true;
}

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
    if (TBrowser* browser = TBrowserPane_Browser(pane); browser && browser->fPaneClass.fPosition)
        return browser->fPaneClass.fPosition(pane, inOut);
    // An inline frame lies where its element's box is; a frame where the display put its plate.
    int32_t dx = 0, dy = 0;
    const bool placed = (pane->fPage.fFlags & TOVA_PANE_IFRAMEROOT)
                            ? InlineFramePosition(pane, parent, &dx, &dy)
                            : TBrowserPane_RelativePosition(pane, parent, kPanePosition_Parent, &dx, &dy);
    if (!placed)
        return tova_false;
    // The rectangle is the host's or a page's: anywhere in the int32 range.
    inOut->fX = editorsteps::Clamp(int64_t{inOut->fX} + dx);
    inOut->fY = editorsteps::Clamp(int64_t{inOut->fY} + dy);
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
    // A started page scrolls in its layout; the pane's own words serve panes without one.
    const TPageLayout* layout = StartedLayout(pane);
    if (outX)
        *outX = layout ? layout->fScrollX : pane ? pane->fScrollX : 0;
    if (outY)
        *outY = layout ? layout->fScrollY : pane ? pane->fScrollY : 0;
}

int32_t TBrowserPane_ScrollBy(TBrowserPane* pane, int32_t dx, int32_t dy)
{
    TPageLayout* layout = StartedLayout(pane);
    return layout ? KeepOrigin(pane, TPageLayout_ScrollBy(layout, dx, dy, tova_true)) : 0;
}

int32_t TBrowserPane_ScrollTo(TBrowserPane* pane, int32_t x, int32_t y)
{
    TPageLayout* layout = StartedLayout(pane);
    return layout ? KeepOrigin(pane, TPageLayout_ScrollTo(layout, x, y, tova_true)) : 0;
}

void TBrowserPane_SetPendingScroll(TBrowserPane* pane, int32_t x, int32_t y, int32_t value)
{
    if (TPageLayout* layout = StartedLayout(pane))
        TPageLayout_SetPendingScroll(layout, 0, x, y, value);
}

void TBrowserPane_SetPendingScroll2(TBrowserPane* pane, int32_t x, int32_t y, int32_t value)
{
    if (TPageLayout* layout = StartedLayout(pane))
        TPageLayout_SetPendingScroll(layout, 1, x, y, value);
}

int32_t TBrowserPane_RedrawIfAsked(TBrowserPane* pane)
{
    TBrowserWindow* window = pane ? pane->fWindow : nullptr;
    if (!window || !(window->fWindowFlags & kBrowserWindow_RedrawAsked))
        return 1;
    if (pane == &window->fRootPane) {
        if (window->fSelectedPane)
            return 1;
        // The root's redraw covers every pane shown in it: hold their updates until it is through.
        TBrowserPane_HoldPaint(pane, 1);
        TBrowserPane_RedrawAll(TBrowserPane_Browser(pane), pane);
        TBrowserPane_HoldPaint(pane, -1);
        return 1;
    }
    TBrowserPane_RedrawAll(TBrowserPane_Browser(pane), pane);
    return 1;
}

tova_bool TBrowserPane_VisibleArea(TBrowserPane* pane, TBrowserPane* descendant, const TRect* rect, int32_t* outX,
                                   int32_t* outY)
{
    *outX = *outY = 0;
    const uint32_t flags = pane->fPage.fFlags;
    if (flags & (TOVA_PANE_FRAMESET | TOVA_PANE_WAITING_REUSE))
        return tova_true;
    const TPageLayout* layout = StartedLayout(pane);
    if (!layout)
        return tova_false;
    TRect running;
    if (rect) {
        int32_t sx = 0, sy = 0;
        TBrowserPane_ScrollOrigin(descendant, &sx, &sy);
        // The host's rectangle may lie anywhere in the int32 range.
        running = TRect{editorsteps::Clamp(int64_t{rect->fX} - sx), editorsteps::Clamp(int64_t{rect->fY} - sy),
                        rect->fWidth, rect->fHeight};
    } else {
        TBrowserPane_ViewRect(descendant, &running);
    }
    TRect paneView;
    TBrowserPane_ViewRect(pane, &paneView);
    TBrowserWindow* window = pane->fWindow;
    tova_bool moved = tova_true;
    for (TBrowserPane* p = descendant; p && p != pane; p = p->fPage.fParent) {
        if (!p->fPage.fParent || (window && p == window->fSelectedPane)) {
            moved = tova_false;
            break;
        }
        if (!(p->fPage.fFlags & TOVA_PANE_WAITING_REUSE)) {
            TRect cell;
            int32_t inner[4];
            if (TBrowserPane_InnerRect(p, inner))
                cell = TRect{inner[0], inner[1], inner[2], inner[3]};
            else
                TBrowserPane_ViewRect(p, &cell);
            TRect cut;
            if (running.fWidth > paneView.fWidth || running.fHeight > paneView.fHeight) {
                // Too large to show whole: the part of the cell that shows is what can be brought into view.
                (void)TBrowserPane_VisibleRect(p, &running);
            } else if (TRect_IntersectRect(&running, &cell, &cut)) {
                running = cut;
            }
        }
        // A pane whose place is not known leaves the answer false; the walk still ends at the pane.
        moved = TBrowserPane_PositionInParent(p, &running);
    }
    if (!moved)
        return tova_false;
    int32_t sx = 0, sy = 0;
    TBrowserPane_ScrollOrigin(pane, &sx, &sy);
    running.fX = editorsteps::Clamp(int64_t{running.fX} + sx);
    running.fY = editorsteps::Clamp(int64_t{running.fY} + sy);
    TPageLayout_VisibleArea(layout, &running, outX, outY);
    return tova_true;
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

void TBrowserPane_MarkIFrameResize(TBrowserPane* pane, tova_bool on)
{
    TPageDepot* depot = nullptr;
    const tova_pix frame = InlineFrameRecord(pane, &depot);
    if (!frame)
        return;
    TPageFrame record = TPageDepot_ReadFrame(depot, frame);
    record.fFrameFlag = on ? record.fFrameFlag | TOVA_PAGEFRAME_FLAG_RESIZE : record.fFrameFlag & ~TOVA_PAGEFRAME_FLAG_RESIZE;
    TPageDepot_WriteFrame(depot, frame, record);
}

void TBrowserPane_ResizeMarkedIFrames(TBrowserPane* pane, tova_pix ancestor)
{
    TPageDepot* depot = DocumentDepot(pane);
    TBrowserPageParts* parts = depot ? TBrowserPane_PageParts(pane) : nullptr;
    if (!parts)
        return;
    TPageEditor* editor = &parts->fLayout.fEditor;
    TPageDepot_EachFrame(depot, [&](tova_pix frame, const TPageFrame& seen) {
        if (!(seen.fFrameFlag & TOVA_PAGEFRAME_FLAG_RESIZE))
            return false;
        TPageFrame record = seen;
        record.fFrameFlag &= ~TOVA_PAGEFRAME_FLAG_RESIZE;
        TPageDepot_WriteFrame(depot, frame, record);
        if (!record.fFramePane || !record.fFrameElement || !(record.fFrameFlag & TOVA_PAGEFRAME_FLAG_IFRAME))
            return false;
        const tova_pix element = TPageEditor_ElementOfDocNode(editor, record.fFrameElement);
        const tova_pix box = element ? TPageEditor_ElementBoxPix(editor, element) : tova_pix_nil;
        if (!box) {
            TPageDepot_HideFramePane(depot, frame);
            return false;
        }
        if (ancestor && !TPageEditor_IsAncestorOf(editor, ancestor, box))
            return false;
        TRect bounds{};
        int32_t firstX = 0, topLine = 0;
        if (TPageEditor_ElementBoundsRect(editor, element, &bounds, &firstX, &topLine, tova_true) == 1)
            TBrowserPane_AWSResizePane(record.fFramePane, bounds.fWidth, bounds.fHeight);
        return false;
    });
}

tova_pix TBrowserPane_InlineFrameRecord(const TBrowserPane* pane, TPageDepot** outDepot)
{
    return InlineFrameRecord(pane, outDepot);
}

void TBrowserPane_IFrameSize(TBrowserPane* pane, int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = *outHeight = -1;
    TPageDepot* depot = nullptr;
    const tova_pix frame = InlineFrameRecord(pane, &depot);
    if (!frame)
        return;
    const TPageFrame record = TPageDepot_ReadFrame(depot, frame);
    const uint32_t flags = record.fFrameFlag;
    // A frame that does not scroll keeps its size; one sized by its content only its height.
    if (record.fFrameWidth >= 0 ||
        ((flags & TOVA_PAGEFRAME_FLAG_FLATTENED) && !(flags & TOVA_PAGEFRAME_FLAG_CONTENT_SIZED)))
        *outWidth = record.fFrameWidth;
    if (record.fFrameHeight >= 0 || (flags & TOVA_PAGEFRAME_FLAG_FLATTENED))
        *outHeight = record.fFrameHeight;
}

void TBrowserPane_RestartAnimations(TBrowserPane* pane)
{
    TPageDepot* depot = DocumentDepot(pane);
    if (!depot)
        return;
    (void)TPageDepot_RestartAnimations(depot);
    TRect view;
    TBrowserPane_ViewRect(pane, &view);
    TBrowserPane_InvalidateRect(pane, &view);
    TBrowserPane_UpdateDisplay(pane);
}
