// Pane page layout: view and canvas, scroll bars and their modes, scrolling, the fragment's place, resizing.
#include "tova/libwww/layout/tova_layout.h"

#include <climits>

#include "tova/libinet/content/tova_content.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winembed.h"
#include "tova/libwww/browser/tova_browser_winquery.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_depot_image_view.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_frame.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

constexpr uint32_t kVerticalBar = 0x100, kHorizontalBar = 0x80;

using editorsteps::Max;
int64_t Max64(int64_t a, int64_t b) { return a > b ? a : b; }
int64_t Min64(int64_t a, int64_t b) { return a < b ? a : b; }

const TPageLayoutDisplay* Display(const TPageLayout* l) { return l->fDisplay; }

void ShowBars(TPageLayout* l, uint32_t bars, bool show)
{
    if (Display(l) && Display(l)->fShowBars) Display(l)->fShowBars(Display(l)->fUser, bars, show ? tova_true : tova_false);
}

// One bar after formatting; true when its shown state changed.
bool UpdateBar(TPageLayout* l, bool vertical, bool hide_allowed)
{
    const uint32_t shown_bit = vertical ? TOVA_LAYOUT_VBAR_SHOWN : TOVA_LAYOUT_HBAR_SHOWN;
    const uint32_t bar = vertical ? kVerticalBar : kHorizontalBar;
    const int32_t view = vertical ? l->fViewHeight : l->fViewWidth;
    const int32_t canvas = vertical ? l->fCanvasHeight : l->fCanvasWidth;
    const int32_t mode = TPageLayout_EffectiveMode(l);
    const bool was = (l->fFlags & shown_bit) != 0;
    if (mode == TOVA_LAYOUT_MODE_ALWAYS || (view < canvas && mode != TOVA_LAYOUT_MODE_NEVER && mode != TOVA_LAYOUT_MODE_NONE)) {
        if (!was) ShowBars(l, bar, true);
        l->fFlags |= shown_bit;
    } else if (was && (mode == TOVA_LAYOUT_MODE_NEVER || mode == TOVA_LAYOUT_MODE_NONE || hide_allowed)) {
        ShowBars(l, bar, false);
        l->fFlags &= ~shown_bit;
    }
    const bool is = (l->fFlags & shown_bit) != 0;
    if (is && Display(l) && Display(l)->fSetBar)
        Display(l)->fSetBar(Display(l)->fUser, bar, vertical ? l->fScrollY : l->fScrollX, view, canvas);
    return is != was;
}

void Update(TPageLayout* l, bool vertical_first, bool hide_allowed)
{
    if (!UpdateBar(l, vertical_first, hide_allowed)) {
        UpdateBar(l, !vertical_first, hide_allowed);
        return;
    }
    if (UpdateBar(l, !vertical_first, hide_allowed)) UpdateBar(l, vertical_first, hide_allowed);
}

// A clamped coordinate: a positive delta never overflows, a negative one stops at 0.
int32_t Clamp(int32_t position, int32_t delta, int32_t canvas, int32_t view)
{
    if (delta == 0) return position;
    int64_t value = int64_t(position) + delta;
    if (value < 0) value = 0;
    if (value > INT_MAX) value = INT_MAX;
    const int32_t limit = Max(canvas - view, 0);
    return int32_t(value > limit ? limit : value);
}

// Blinking text and marquees run only where the page shows: an empty
// rectangle stops them all.
void RefreshTimersIn(TPageLayout* layout, const TRect& visible)
{
    TPageDepot* depot = layout->fEditor.fPageDepot;
    if (!depot) return;
    TPageDepot_StartVisibleTimers(depot, &visible);
    TPageDepot_DrawMarquees(depot, TOVA_MARQUEE_UPDATE_DRAW, &visible);
}

}  // namespace

namespace {

// A focus the view no longer shows is dropped, so that the keys go on from
// what the user sees.
void DropFocusOutOfView(TPageLayout* layout)
{
    TBrowserPane* pane = layout->fEditor.fPane;
    TPageDepot* depot = layout->fEditor.fPageDepot;
    const TPageFocusTarget* focused = pane && depot ? TBrowserPane_FocusedTarget(pane) : nullptr;
    if (focused && !TPageDepot_IsFocusTargetInView(pane, focused, 0, 0, nullptr)) TPageDepot_DropInvisibleFocus(depot);
}

// The target the view followed before the page was formatted again: once the
// view has its own place nothing follows it any more. Its saved place stays
// for whoever restores the page.
void ForgetTrackingTarget(TPageLayout* layout)
{
    if (TPageFocusState* state = layout->fEditor.fPane ? TPageDepot_KeptFocusState(layout->fEditor.fPane) : nullptr)
        state->fTracking = tova_pix_nil;
}

int32_t ClampAxis(int64_t at, int32_t canvas, int32_t view)
{
    const int64_t limit = Max64(int64_t(canvas) - view, 0);
    return int32_t(Max64(Min64(at, limit), 0));
}

// The tracking target keeps the place it had in the saved view while the
// page above it is formatted again; one that left the canvas takes the
// focus with it.
int32_t KeepTrackingTarget(TPageLayout* layout, tova_bool redraw)
{
    TBrowserPane* pane = layout->fEditor.fPane;
    TPageDepot* depot = layout->fEditor.fPageDepot;
    TPageFocusState* state = pane && depot ? TPageDepot_KeptFocusState(pane) : nullptr;
    const int32_t* tracking = layout->fPendingScroll[1];
    const bool tracking_set = (layout->fPendingSet & 0x2) != 0;
    // While a source position is saved the target is still being chosen.
    if (!state || !state->fTracking || (tracking_set && tracking[2] >= 0)) return 0;
    TPageFocusTarget* target = TPageDepot_TakenTargetOf(pane, state->fTracking, tova_false);
    // A focus the user gave another target ends the following.
    if (state->fFocused && state->fFocused != target) {
        ForgetTrackingTarget(layout);
        return 0;
    }
    if (!target || !TPageDepot_IsFocusTargetVisible(pane, target)) return 0;
    const TRect canvas{0, 0, layout->fCanvasWidth, layout->fCanvasHeight};
    TRect meet{};
    if (TRect_IntersectRect(&canvas, &target->fRect, &meet)) {
        const TRect saved{ClampAxis(tracking_set && tracking[0] >= 0 ? tracking[0] : layout->fScrollX, layout->fCanvasWidth,
                                    layout->fViewWidth),
                          ClampAxis(tracking_set && tracking[1] >= 0 ? tracking[1] : layout->fScrollY,
                                    layout->fCanvasHeight, layout->fViewHeight),
                          layout->fViewWidth, layout->fViewHeight};
        int32_t dx = 0, dy = 0;
        TPageLayout_RectDelta(&saved, &target->fRect, &dx, &dy);
        const int32_t moved = TPageLayout_ScrollTo(layout, ClampAxis(int64_t(saved.fX) + dx, INT_MAX, 0),
                                                   ClampAxis(int64_t(saved.fY) + dy, INT_MAX, 0), redraw);
        TPageDepot_FocusTrackingTarget(depot);
        return moved;
    }
    if (TBrowserPane_FocusedTarget(pane) == target) TPageDepot_DropInvisibleFocus(depot);
    return 0;
}

}  // namespace

int32_t TPageLayout_KeepPosition(TPageLayout* layout, tova_bool redraw)
{
    const TBrowser* browser = layout->fEditor.fPane ? TBrowserPane_Browser(layout->fEditor.fPane) : nullptr;
    if (browser && browser->fPaneSteps == TOVA_PANE_STEPS_OLDER) return TPageLayout_KeepPositionOlder(layout, redraw);
    // Tracking targets come with the depot's focus; a pending position is taken once.
    int32_t* pending = layout->fPendingScroll[0];
    const bool waiting = (layout->fPendingSet & 0x1) && (pending[0] >= 0 || pending[1] >= 0);
    const bool was_pending = waiting || (layout->fFlags & TOVA_LAYOUT_POSITION_PENDING);
    int32_t moved = 0;
    if (!waiting && (layout->fFlags & TOVA_LAYOUT_POSITION_PENDING)) {
        // Without a position of its own the view waits for the fragment's place.
        moved = TPageLayout_PositionAtFragment(layout, redraw);
    } else if (waiting) {
        // The position waits until the canvas can show it or the page is formatted:
        // taken from a canvas still growing, it would be cut short for good.
        auto shows = [](int32_t at, int32_t canvas, int32_t view) {
            return at < 0 || at <= (canvas > view ? canvas - view : 0);
        };
        if (!(layout->fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE) &&
            !(shows(pending[0], layout->fCanvasWidth, layout->fViewWidth) &&
              shows(pending[1], layout->fCanvasHeight, layout->fViewHeight)))
            return 0;
        const int32_t x = pending[0] < 0 ? layout->fScrollX : pending[0];
        const int32_t y = pending[1] < 0 ? layout->fScrollY : pending[1];
        // The place the view was kept at wins over the fragment's: the view
        // no longer waits for either.
        layout->fFlags &= ~TOVA_LAYOUT_POSITION_PENDING;
        moved = TPageLayout_ScrollTo(layout, x, y, redraw);
        DropFocusOutOfView(layout);
    }
    if (was_pending) {
        if (layout->fFlags & TOVA_LAYOUT_POSITION_PENDING) return moved;
        // The focus index stays for whoever saves the page before it is placed.
        TPageLayout_SetPendingScroll(layout, 0, -1, -1, pending[2]);
        ForgetTrackingTarget(layout);
        return moved;
    }
    return KeepTrackingTarget(layout, redraw);
}

int32_t TPageLayout_KeepPositionOlder(TPageLayout* layout, tova_bool redraw)
{
    TBrowserPane* pane = layout->fEditor.fPane;
    const int32_t* pending = layout->fPendingScroll[0];
    const bool set = (layout->fPendingSet & 0x1) != 0;
    const int32_t focus = set ? pending[2] : -1;
    const int32_t pending_y = set ? pending[1] : -1;
    // A focus to be found by its place waits for the depot until it has a vertical place.
    if (focus >= 0 && pending_y < 0) return 0;
    if (pending_y < 0) {
        const bool fragment = pane && pane->fPageContent && TContent_Fragment(pane->fPageContent);
        if (!fragment || !(layout->fFlags & TOVA_LAYOUT_POSITION_PENDING)) return 0;
        return TPageLayout_PositionAtFragment(layout, redraw);
    }
    int32_t x = pending[0] < 0 ? layout->fScrollX : pending[0];
    int32_t y = pending_y;
    if (y > Max(layout->fCanvasHeight - layout->fViewHeight, 0)) {
        if (!(layout->fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE)) return 0;
        // The whole page came too short for the place: these handsets leave the view where it is.
        x = layout->fScrollX;
        y = layout->fScrollY;
    }
    // The focus index stays for the depot, which gives the focus back by it.
    TPageLayout_SetPendingScroll(layout, 0, -1, -1, focus);
    const int32_t moved = TPageLayout_ScrollTo(layout, ClampAxis(x, layout->fCanvasWidth, layout->fViewWidth),
                                               ClampAxis(y, layout->fCanvasHeight, layout->fViewHeight), redraw);
    // Placed: the fragment's place no longer waits either.
    layout->fFlags &= ~TOVA_LAYOUT_POSITION_PENDING;
    if (focus >= 0) {
        if (TPageDepot* depot = layout->fEditor.fPageDepot) TPageDepot_RestoreFocus(depot);
    } else if (pane) {
        TBrowserPane_UpdateFocusTargets(pane);
    }
    return moved;
}

int32_t TPageLayout_Reposition(TPageLayout* layout, tova_bool jumped)
{
    if (jumped && TPageLayout_KeepPosition(layout, tova_true))
        return 1;
    return TPageLayout_ScrollBy(layout, 0, 0, tova_true);
}

void TPageLayout_SetPendingScroll(TPageLayout* layout, int32_t which, int32_t x, int32_t y, int32_t value)
{
    int32_t* pending = layout->fPendingScroll[which ? 1 : 0];
    pending[0] = x;
    pending[1] = y;
    pending[2] = value;
    const uint32_t bit = which ? 0x2u : 0x1u;
    layout->fPendingSet = x < 0 && y < 0 && value < 0 ? layout->fPendingSet & ~bit : layout->fPendingSet | bit;
}

void TPageLayout_ClearPendingScroll(TPageLayout* layout)
{
    for (int32_t which = 0; which < 2; ++which)
        TPageLayout_SetPendingScroll(layout, which, -1, -1, -1);
}

void TPageLayout_SetActionTarget(TPageLayout* layout, uintptr_t input, int32_t kind, intptr_t data)
{
    layout->fActionTarget = TPageActionTarget{tova_true, input, 0, kind, data};
}

void TPageLayout_SetActionValue(TPageLayout* layout, intptr_t value, int32_t kind, intptr_t data)
{
    layout->fActionTarget = TPageActionTarget{tova_true, 0, value, kind, data};
}

tova_bool TPageLayout_TakeActionTarget(TPageLayout* layout, TPageActionTarget* out)
{
    *out = layout->fActionTarget;
    layout->fActionTarget = TPageActionTarget{};
    return out->fSet;
}

namespace {

// The move along one axis that brings [start, start + size) into [view, view + extent).
int32_t MoveToShow(int32_t start, int32_t size, int32_t view, int32_t extent)
{
    const int64_t end = int64_t(start) + size, viewEnd = int64_t(view) + extent;
    if (start < view) {
        const int64_t move = int64_t(start) - view;
        return move < INT32_MIN ? INT32_MIN : int32_t(move);
    }
    if (end <= viewEnd)
        return 0;
    const int64_t move = size > extent ? int64_t(start) - view : end - viewEnd;
    return move > INT32_MAX ? INT32_MAX : int32_t(move);
}

}  // namespace

void TPageLayout_VisibleArea(const TPageLayout* layout, const TRect* rect, int32_t* outX, int32_t* outY)
{
    *outX = MoveToShow(rect->fX, rect->fWidth, layout->fScrollX, layout->fViewWidth);
    *outY = MoveToShow(rect->fY, rect->fHeight, layout->fScrollY, layout->fViewHeight);
}

void TPageLayout_ViewRect(const TPageLayout* layout, TRect* out_rect)
{
    *out_rect = TRect{0, 0, layout->fViewWidth, layout->fViewHeight};
}

int32_t TPageLayout_ViewWidth(const TPageLayout* layout)
{
    const bool room = TPageLayout_EffectiveMode(layout) == TOVA_LAYOUT_MODE_AUTO && Display(layout) &&
                      !(layout->fFlags & TOVA_LAYOUT_VBAR_SHOWN);
    return layout->fViewWidth + (room ? Display(layout)->fBarWidth : 0);
}

int32_t TPageLayout_ViewHeight(const TPageLayout* layout)
{
    const bool room = TPageLayout_EffectiveMode(layout) == TOVA_LAYOUT_MODE_AUTO && Display(layout) &&
                      !(layout->fFlags & TOVA_LAYOUT_HBAR_SHOWN);
    return layout->fViewHeight + (room ? Display(layout)->fBarHeight : 0);
}

void TPageLayout_ResetCanvas(TPageLayout* layout)
{
    layout->fCanvasWidth = layout->fContentWidth;
    layout->fCanvasHeight = 0;
    layout->fFlags |= TOVA_LAYOUT_CANVAS_PENDING;
}

namespace {

int32_t AxisDelta(int32_t view, int32_t view_size, int32_t target, int32_t target_size)
{
    const int64_t a = int64_t(view) - target;
    const int64_t e = (int64_t(view) + view_size) - (int64_t(target) + target_size);
    int64_t move = 0;
    if (a >= 1 && e >= 1) move = -(a < e ? a : e);
    else if (a < 0 && e < 0) move = -(a > e ? a : e);
    return move > INT_MAX ? INT_MAX : move < -INT_MAX ? -INT_MAX : int32_t(move);
}

}  // namespace

void TPageLayout_RectDelta(const TRect* view, const TRect* target, int32_t* out_dx, int32_t* out_dy)
{
    *out_dx = AxisDelta(view->fX, view->fWidth, target->fX, target->fWidth);
    *out_dy = AxisDelta(view->fY, view->fHeight, target->fY, target->fHeight);
}

int32_t TPageLayout_ShowRect(TPageLayout* layout, const TRect* rect)
{
    const TRect view{layout->fScrollX, layout->fScrollY, layout->fViewWidth, layout->fViewHeight};
    int32_t dx = 0, dy = 0;
    TPageLayout_RectDelta(&view, rect, &dx, &dy);
    return dx || dy ? TPageLayout_ScrollBy(layout, dx, dy, tova_true) : 0;
}

void TPageLayout_SetCanvasBackground(TPageLayout* layout, uint32_t color, uint32_t image)
{
    layout->fCanvasColor = color;
    layout->fCanvasBackgroundImage = image;
    layout->fHasCanvasBackground = tova_true;
}

int32_t TPageLayout_EffectiveMode(const TPageLayout* layout)
{
    switch (layout->fFlags & TOVA_LAYOUT_OVERRIDEMASK) {
    case 0x08: return TOVA_LAYOUT_MODE_AUTO;
    case 0x10: return TOVA_LAYOUT_MODE_ALWAYS;
    case 0x18: return TOVA_LAYOUT_MODE_NEVER;
    default: return int32_t(layout->fFlags & TOVA_LAYOUT_MODEMASK);
    }
}

void TPageLayout_SetHostSize(TPageLayout* layout, int32_t width, int32_t height)
{
    layout->fHostWidth = Max(width, 0);
    layout->fHostHeight = Max(height, 0);
    int32_t view_w = layout->fHostWidth, view_h = layout->fHostHeight;
    if (TPageLayout_EffectiveMode(layout) == TOVA_LAYOUT_MODE_AUTO && Display(layout)) {
        if (!(layout->fFlags & TOVA_LAYOUT_VBAR_SHOWN)) view_w = Max(view_w - Display(layout)->fBarWidth, 0);
        if (!(layout->fFlags & TOVA_LAYOUT_HBAR_SHOWN)) view_h = Max(view_h - Display(layout)->fBarHeight, 0);
    }
    layout->fViewWidth = layout->fContentWidth = view_w;
    layout->fViewHeight = layout->fContentHeight = view_h;
    const int32_t fixed = layout->fClass ? layout->fClass->fFixedPageWidth : 0;
    int32_t format = fixed > 0 ? fixed : view_w;
    // A pane wider than its window's screen, an inline frame say, still lays
    // its page out for the screen.
    const TBrowserPane* pane = layout->fEditor.fPane;
    const TBrowserPane* root = pane ? TBrowserWindow_RootPane(pane->fWindow) : nullptr;
    const TPageLayout* screen = root && root != pane ? root->fPage.fPageLayout : nullptr;
    if (fixed <= 0 && screen && screen != layout && screen->fViewWidth > 0 && screen->fViewWidth < format)
        format = screen->fViewWidth;
    layout->fFormatWidth = format;
}

void TPageLayout_SetPaneScrolling(TPageLayout* layout, int32_t mode)
{
    layout->fFlags = (layout->fFlags & ~TOVA_LAYOUT_MODEMASK) | (uint32_t(mode) & TOVA_LAYOUT_MODEMASK);
}

void TPageLayout_SetScrolling(TPageLayout* layout, int32_t token)
{
    uint32_t override = 0;
    if (token == TOVA_STYLE_ENUM_AUTO) override = 0x08;
    else if (token == TOVA_STYLE_ENUM_HIDDEN) override = 0x18;
    else if (token == TOVA_STYLE_ENUM_SCROLL) override = 0x10;
    layout->fFlags = (layout->fFlags & ~TOVA_LAYOUT_OVERRIDEMASK) | override;
    const bool always = TPageLayout_EffectiveMode(layout) == TOVA_LAYOUT_MODE_ALWAYS;
    const uint32_t shown = layout->fFlags & (TOVA_LAYOUT_VBAR_SHOWN | TOVA_LAYOUT_HBAR_SHOWN);
    if (always) {
        ShowBars(layout, kVerticalBar | kHorizontalBar, true);
        layout->fFlags |= TOVA_LAYOUT_VBAR_SHOWN | TOVA_LAYOUT_HBAR_SHOWN;
    } else if (shown) {
        ShowBars(layout, kVerticalBar | kHorizontalBar, false);
        layout->fFlags &= ~(TOVA_LAYOUT_VBAR_SHOWN | TOVA_LAYOUT_HBAR_SHOWN);
    }
    TPageLayout_SetHostSize(layout, layout->fHostWidth, layout->fHostHeight);
}

void TPageLayout_UpdateScrollbarsV(TPageLayout* layout, tova_bool hide_allowed) { Update(layout, true, hide_allowed); }
void TPageLayout_UpdateScrollbarsH(TPageLayout* layout, tova_bool hide_allowed) { Update(layout, false, hide_allowed); }

void TPageLayout_HideScrollBars(TPageLayout* layout)
{
    const uint32_t bars = (layout->fFlags & TOVA_LAYOUT_VBAR_SHOWN ? kVerticalBar : 0u) |
                          (layout->fFlags & TOVA_LAYOUT_HBAR_SHOWN ? kHorizontalBar : 0u);
    if (bars) ShowBars(layout, bars, false);
    layout->fFlags &= ~(TOVA_LAYOUT_VBAR_SHOWN | TOVA_LAYOUT_HBAR_SHOWN);
}

void TPageLayout_FollowPaneScroll(TPageLayout* layout)
{
    const TBrowserPane* pane = layout->fEditor.fPane;
    if (!pane || !(layout->fFlags & TOVA_LAYOUT_STARTED)) return;
    layout->fScrollX = pane->fScrollX;
    layout->fScrollY = pane->fScrollY;
    TPageLayout_UpdateScrollbarsV(layout, tova_true);
    TPageLayout_UpdateScrollbarsH(layout, tova_true);
}

tova_bool TPageLayout_ScrollbarsStale(const TPageLayout* layout)
{
    const int32_t mode = TPageLayout_EffectiveMode(layout);
    if (mode == TOVA_LAYOUT_MODE_ALWAYS) return tova_false;
    // A needed vertical bar says nothing of the horizontal one.
    if ((layout->fFlags & TOVA_LAYOUT_VBAR_SHOWN) &&
        (mode == TOVA_LAYOUT_MODE_NEVER || mode == TOVA_LAYOUT_MODE_NONE || layout->fViewHeight >= layout->fCanvasHeight))
        return tova_true;
    if ((layout->fFlags & TOVA_LAYOUT_HBAR_SHOWN) &&
        (mode != TOVA_LAYOUT_MODE_AUTO || layout->fViewWidth >= layout->fCanvasWidth))
        return tova_true;
    return tova_false;
}

void TPageLayout_ClampScrollBy(const TPageLayout* layout, int32_t dx, int32_t dy, int32_t* out_x, int32_t* out_y)
{
    TOVA_ASSERT_MSG(layout->fScrollX >= 0 && layout->fScrollY >= 0, "a negative scroll position");
    *out_x = Clamp(layout->fScrollX, dx, layout->fCanvasWidth, layout->fViewWidth);
    *out_y = Clamp(layout->fScrollY, dy, layout->fCanvasHeight, layout->fViewHeight);
}

int32_t TPageLayout_ScrollBy(TPageLayout* layout, int32_t dx, int32_t dy, tova_bool redraw)
{
    if (!(layout->fFlags & TOVA_LAYOUT_STARTED) || (layout->fFlags & TOVA_LAYOUT_MODEMASK) == TOVA_LAYOUT_MODE_NONE)
        return 0;
    int32_t x = 0, y = 0;
    TPageLayout_ClampScrollBy(layout, dx, dy, &x, &y);
    if (x == layout->fScrollX && y == layout->fScrollY) return 0;
    // What waits to be painted belongs to the view before the move: it is
    // painted now, held or not, or the move would carry it off its place.
    if (TBrowserPane* pane = layout->fEditor.fPane) {
        const int32_t held = pane->fPaintHoldCount;
        pane->fPaintHoldCount = 0;
        TBrowserPane_UpdateDisplay(pane);
        pane->fPaintHoldCount = held;
    }
    const int32_t mx = x - layout->fScrollX, my = y - layout->fScrollY;
    layout->fScrollX = x;
    layout->fScrollY = y;
    // The pictures and frames judged against the pane's view take it from the
    // pane's own words: they follow the move before anything is refreshed.
    if (TBrowserPane* pane = layout->fEditor.fPane) {
        pane->fScrollX = x;
        pane->fScrollY = y;
    }
    if (!redraw) return 1;
    const TPageLayoutDisplay* d = Display(layout);
    // Copying the pixels serves only when nothing on the page stays fixed in
    // the view, and the view shows page pixels one for one.
    TBrowserPane* pane = layout->fEditor.fPane;
    const bool unmagnified = !pane || TBrowser_WindowMagnification(TBrowserPane_Browser(pane), pane->fWindow) == 256;
    const bool copy = unmagnified && layout->fFixedPosLayers == 0 && layout->fFixedPosBGImages == 0 &&
                      !(layout->fFlags & TOVA_LAYOUT_FULL_REDRAW) && (mx < 0 ? -mx : mx) < layout->fViewWidth &&
                      (my < 0 ? -my : my) < layout->fViewHeight && !TPageLayout_ScrollbarsStale(layout) && d &&
                      d->fScrollCopy && d->fScrollCopy(d->fUser, -mx, -my);
    if (copy) {
        TPageLayout_UpdateScrollbarsV(layout, tova_true);
        TPageLayout_UpdateScrollbarsH(layout, tova_true);
        // The strips that the moved view uncovers.
        const int32_t w = layout->fViewWidth, h = layout->fViewHeight;
        TRect strips[2] = {{mx > 0 ? w - mx : 0, 0, mx < 0 ? -mx : mx, h}, {0, my > 0 ? h - my : 0, w, my < 0 ? -my : my}};
        for (const TRect& r : strips)
            if (r.fWidth > 0 && r.fHeight > 0 && d->fInvalidate) d->fInvalidate(d->fUser, &r);
    } else {
        // Form controls and plug-in windows the move took out of view go.
        if (TPageDepot* depot = layout->fEditor.fPageDepot) TPageDepot_UpdateAfterFormat(depot);
        TPageLayout_UpdateScrollbarsV(layout, tova_true);
        TPageLayout_UpdateScrollbarsH(layout, tova_true);
        TPageLayout_RedrawView(layout);
    }
    TPageLayout_RefreshVisible(layout);
    return 1;
}

int32_t TPageLayout_ScrollTo(TPageLayout* layout, int32_t x, int32_t y, tova_bool redraw)
{
    if (!(layout->fFlags & TOVA_LAYOUT_STARTED) || (x == layout->fScrollX && y == layout->fScrollY)) return 0;
    // A place far before the view is a move past the start, never one that
    // wraps round to the canvas end.
    auto delta = [](int32_t to, int32_t from) {
        const int64_t d = int64_t(to) - from;
        return int32_t(d < INT_MIN ? INT_MIN : d > INT_MAX ? INT_MAX : d);
    };
    return TPageLayout_ScrollBy(layout, delta(x, layout->fScrollX), delta(y, layout->fScrollY), redraw);
}

namespace {

// A line break shows nothing of its own: it stands at the top of the line
// that holds it, once its paragraph is wrapped.
bool LineBreakTop(TPageEditor* editor, tova_pix line_break, int32_t* out_y, int32_t* out_flags)
{
    const tova_pix paragraph = TPageEditor_AncestorOfType(editor, line_break, TOVA_EDITOR_TYPEID_PARAGRAPH);
    if (!paragraph || !(TPageEditor_Read(editor, paragraph, &TEditorParagraph::fParaFlag) & TOVA_EDITOR_PARA_WRAPPED))
        return false;
    int32_t x = 0, y = 0;
    *out_flags = TPageEditor_ItemPosition(editor, paragraph, &x, &y);
    if (const tova_pix line = TPageEditor_LineHolding(editor, paragraph, line_break))
        y = int32_t(Min64(int64_t(y) + TPageEditor_Read(editor, line, &TEditorLine::fLine).fY, INT_MAX));
    *out_y = y;
    return true;
}

}  // namespace

int32_t TPageLayout_ScrollToElement(TPageLayout* layout, tova_pix element, tova_bool redraw)
{
    TPageEditor* editor = &layout->fEditor;
    if (!(editor->fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE)) {
        layout->fFlags |= TOVA_LAYOUT_POSITION_PENDING;
        return 0;
    }
    layout->fFlags &= ~TOVA_LAYOUT_POSITION_PENDING;
    if (!element) return TPageLayout_ScrollTo(layout, 0, 0, redraw);  // a fragment that names nothing: the top
    tova_pix box = TPageEditor_ElementBoxPix(editor, element);
    if (!box) return 0;
    int32_t type = TPageEditor_ItemTypeID(editor, box);
    // A row group or a row stands where the block of its first cell does; a
    // column or column group where the block that holds its table does.
    if (type == TOVA_EDITOR_TYPEID_TBODY || type == TOVA_EDITOR_TYPEID_TROW) {
        box = TPageEditor_WalkDown(editor, box, [&](tova_pix pix) {
            return TPageEditor_ItemTypeID(editor, pix) == TOVA_EDITOR_TYPEID_BLOCK ? 1 : 0;
        });
        type = box ? TOVA_EDITOR_TYPEID_BLOCK : TOVA_EDITOR_TYPEID_TROW;
    } else if (type == TOVA_EDITOR_TYPEID_TCOL || type == TOVA_EDITOR_TYPEID_TCOLGROUP) {
        box = TPageEditor_AncestorOfType(editor, box, TOVA_EDITOR_TYPEID_BLOCK);
        type = box ? TOVA_EDITOR_TYPEID_BLOCK : TOVA_EDITOR_TYPEID_TCOL;
    }
    int32_t x = 0, y = 0, flags = 0;
    TRect area{};
    if (type == TOVA_EDITOR_TYPEID_BLOCK &&
        (TPageEditor_Read(editor, box, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_FORMATTED)) {
        flags = TPageEditor_ItemPosition(editor, box, &x, &y);
    } else if ((type == TOVA_EDITOR_TYPEID_INLINE || type == TOVA_EDITOR_TYPEID_LINEBREAK) &&
               TPageEditor_ElementArea(editor, element, &area)) {
        // The top of what the element shows, in page coordinates.
        y = area.fY + layout->fScrollY;
    } else if (type == TOVA_EDITOR_TYPEID_INLINE &&
               TPageEditor_LineItemOrigin(editor, TPageEditor_Read(editor, box, &TEditorInline::fContent), &x, &y)) {
        // An inline that shows nothing (an anchor without text) goes by the origin of its item.
    } else if (type == TOVA_EDITOR_TYPEID_LINEBREAK && LineBreakTop(editor, box, &y, &flags)) {
    } else {
        layout->fFlags |= TOVA_LAYOUT_POSITION_PENDING;  // not placed yet
        return 0;
    }
    if ((flags & TOVA_EDITOR_POSITION_FIXED) || y == layout->fScrollY) return 0;
    return TPageLayout_ScrollTo(layout, layout->fScrollX, y, redraw);
}

namespace {

// The layout tree's element of the document element the fragment names:
// nil with `out_named` false when it names no element, nil with it true
// when the page holds no box tree item for it.
tova_pix FragmentElement(TPageLayout* layout, TString fragment, bool* out_named)
{
    *out_named = false;
    TBrowserPane* pane = layout->fEditor.fPane;
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(fragment));
    const int32_t length = TString_Length(fragment);
    // The URL module keeps the fragment with its mark. An id goes before a
    // name wherever it is (the index's names are left to the search by name);
    // a document without an index is searched by id.
    tova_pix node = tova_pix_nil;
    if (length > 0 && text[0] == '#') {
        TPageOutline* outline = TBrowserPane_Outline(pane);
        const tova_pix list = outline && outline->fIdList
                                  ? TPageOutline_FindIdClassList(outline, &outline->fIdTable, text + 1, length - 1)
                                  : tova_pix_nil;
        if (list)
            (void)TPageOutline_NextIdClassElement(outline, list, tova_true, tova_pix_nil, tova_pix_nil, -1,
                                                  TOVA_OUTLINE_ATTRKIND_ID, 0, &node);
        if (!node) node = TBrowserPane_GetElementById(pane, text + 1, length - 1, nullptr);
        if (!node) node = TBrowserPane_GetElementByAttribute(pane, "name", text + 1, length - 1);
    }
    tova_std_vhandle_unlock(fragment);
    if (!node) return tova_pix_nil;
    *out_named = true;
    TPageEditor* editor = &layout->fEditor;
    return TPageEditor_WalkDown(editor, TTree_Root(&editor->fTree), [&](tova_pix pix) {
        return TPageEditor_ItemTypeID(editor, pix) == TOVA_EDITOR_TYPEID_ELEMENT &&
                       TPageEditor_CopyOf<TEditorElement>(editor, pix).fDocNode == node
                   ? 1
                   : 0;
    });
}

}  // namespace

int32_t TPageLayout_ScrollToFragment(TPageLayout* layout, tova_bool* out_resolved, tova_pix* out_target,
                                     tova_bool redraw)
{
    *out_resolved = tova_false;
    if (out_target) *out_target = tova_pix_nil;
    TBrowserPane* pane = layout->fEditor.fPane;
    const TString fragment = pane && pane->fPageContent ? TContent_Fragment(pane->fPageContent) : TString{};
    if (!(layout->fFlags & TOVA_LAYOUT_STARTED) || !fragment ||
        !(layout->fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE))
        return 0;
    // The content keeps its fragment escaped as in its URL; the document's
    // names are in the set its attributes were read in (an EUC-JP page's in
    // EUC-JP, not in the Shift_JIS its texts are shown in): the fragment is
    // taken into it, and one that cannot be resolves nothing.
    const TPageEditor* editor = &layout->fEditor;
    const int32_t document =
        editor->fPageDepot ? CharSet_ReadAs(TPageDepot_DocumentCharset(editor->fPageDepot, 0)) : -1;
    const TString unescaped = TContent_UnescapedFragment(pane->fPageContent);
    if (!unescaped) return 0;
    const char* bytes = static_cast<const char*>(tova_std_vhandle_lock(unescaped));
    const TString converted = TBrowser_NewConvertedString(bytes, TString_Length(unescaped),
                                                          TContent_FragmentCharSet(pane->fPageContent), document);
    tova_std_vhandle_unlock(unescaped);
    tova_std_vhandle_free(unescaped);
    if (!converted) return 0;
    bool named = false;
    const tova_pix element = FragmentElement(layout, converted, &named);
    tova_std_vhandle_free(converted);
    if (out_target) *out_target = element;
    // A name the page holds no box for moves nothing.
    if (named && !element) {
        *out_resolved = tova_true;
        return 0;
    }
    const int32_t moved = TPageLayout_ScrollToElement(layout, element, redraw);
    *out_resolved = (layout->fFlags & TOVA_LAYOUT_POSITION_PENDING) ? tova_false : tova_true;
    return moved;
}

namespace {

// The element the fragment named takes the focus when it can and is in
// view; true when it took it.
bool FocusFragmentTarget(TPageLayout* layout, tova_pix element)
{
    TPageEditor* editor = &layout->fEditor;
    TBrowserPane* pane = editor->fPane;
    TPageDepot* depot = editor->fPageDepot;
    if (!element || !pane || !depot) return false;
    const tova_pix event_target = TPageEditor_Read(editor, element, &TEditorElement::fEventTarget);
    if (!event_target || !TPageDepot_EventTargetFocusable(TPageDepot_ReadEventTarget(depot, event_target))) return false;
    TPageFocusTarget* target = TPageDepot_TakenTargetOf(pane, event_target, tova_false);
    if (!target) return false;
    const TRect& r = target->fRect;
    const bool in_view = r.fY < layout->fScrollY + layout->fViewHeight && r.fY + r.fHeight > layout->fScrollY &&
                         r.fX < layout->fScrollX + layout->fViewWidth && r.fX + r.fWidth > layout->fScrollX;
    if (!in_view || (layout->fClass && (layout->fClass->fFlags & TOVA_LAYOUTCLASS_KEEP_FOCUS))) return false;
    if (!TBrowser_SetFocus(TBrowserPane_Browser(pane), pane->fWindow, pane, target, 0, 0)) return false;
    layout->fFlags |= TOVA_LAYOUT_POSITIONED;
    return true;
}

// Without a target of the fragment's to focus, a focus the view left behind
// goes, and the one before it too, so that neither comes back; a focus still
// in view places the page.
void KeepFocusInView(TPageLayout* layout)
{
    DropFocusOutOfView(layout);
    TPageFocusState* state = layout->fEditor.fPane ? TPageDepot_KeptFocusState(layout->fEditor.fPane) : nullptr;
    if (!state) return;
    if (state->fFocused) layout->fFlags |= TOVA_LAYOUT_POSITIONED;
    else state->fLastFocused = nullptr;
}

}  // namespace

int32_t TPageLayout_PositionAtFragment(TPageLayout* layout, tova_bool redraw)
{
    layout->fFlags |= TOVA_LAYOUT_POSITION_PENDING;
    tova_bool resolved = tova_false;
    tova_pix element = tova_pix_nil;
    const int32_t moved = TPageLayout_ScrollToFragment(layout, &resolved, &element, redraw);
    if (resolved) {
        // The page is placed again from the fragment's place.
        layout->fFlags &= ~(TOVA_LAYOUT_POSITION_PENDING | TOVA_LAYOUT_POSITIONED);
        if (!FocusFragmentTarget(layout, element)) KeepFocusInView(layout);
    }
    return moved;
}

void TPageLayout_CheckFragment(TPageLayout* layout)
{
    const TBrowserPane* pane = layout->fEditor.fPane;
    const int32_t* pending = layout->fPendingScroll[0];
    const bool waiting = (layout->fPendingSet & 0x1) && (pending[0] >= 0 || pending[1] >= 0);
    const bool fragment = pane && pane->fPageContent && TContent_Fragment(pane->fPageContent);
    if (waiting || fragment) layout->fFlags |= TOVA_LAYOUT_POSITION_PENDING;
    else layout->fFlags &= ~TOVA_LAYOUT_POSITION_PENDING;
}

int32_t TPageLayout_SavePosition(const TPageLayout* layout, int32_t* out_x, int32_t* out_y, int32_t* out_focus)
{
    const int32_t* pending = layout->fPendingScroll[0];
    const bool set = layout->fPendingSet & 0x1;
    if ((layout->fFlags & TOVA_LAYOUT_POSITION_PENDING) && set) {
        *out_x = pending[0];
        *out_y = pending[1];
        *out_focus = pending[2];
        return 1;
    }
    *out_x = layout->fScrollX;
    *out_y = layout->fScrollY;
    // The focused target's place among the page's targets brings the focus back.
    TPageDepot* depot = layout->fEditor.fPageDepot;
    const int32_t focused = depot ? TPageDepot_FocusTargetIndex(depot) : -1;
    *out_focus = focused >= 0 ? focused : set && !(layout->fFlags & TOVA_LAYOUT_POSITIONED) ? pending[2] : -1;
    return 0;
}

void TPageLayout_SaveTrackingPosition(const TPageLayout* layout, int32_t* out_x, int32_t* out_y, int32_t* out_source)
{
    const int32_t* tracking = layout->fPendingScroll[1];
    const bool set = layout->fPendingSet & 0x2;
    if (set && tracking[2] >= 0) {
        *out_x = tracking[0];
        *out_y = tracking[1];
        *out_source = tracking[2];
        return;
    }
    // Else the focus (or the target the view follows) is kept by its place in
    // the content, which a page made again finds it by.
    TBrowserPane* pane = layout->fEditor.fPane;
    TPageDepot* depot = layout->fEditor.fPageDepot;
    const TPageFocusState* state = pane ? TPageDepot_KeptFocusState(pane) : nullptr;
    const TPageFocusTarget* tracked =
        state && state->fTracking ? TPageDepot_TakenTargetOf(pane, state->fTracking, tova_false) : nullptr;
    const TPageFocusTarget* target = state ? state->fFocused : nullptr;
    if (!target) target = tracked;
    if (!target && state && (TBrowserPane_Flags(pane) & TOVA_PANE_KEEP_FOCUS_IN_VIEW)) target = state->fLastFocused;
    const bool at_tracking = target && target == tracked && set;
    *out_x = at_tracking ? tracking[0] : layout->fScrollX;
    *out_y = at_tracking ? tracking[1] : layout->fScrollY;
    *out_source = -1;
    int32_t start = -1, end = -1, map_start = -1, map_end = -1;
    const tova_pix pix = target && depot ? TPageDepot_TakenTargetPix(pane, target) : tova_pix_nil;
    if (pix && TPageDepot_FocusTargetSourceRange(depot, pix, &start, &end, &map_start, &map_end) && start >= 0 &&
        start == end)
        *out_source = start;
}

void TPageLayout_SetPendingPosition(TPageLayout* layout, int32_t x, int32_t y, int32_t focus)
{
    TPageLayout_SetPendingScroll(layout, 0, x, y, focus);
}

void TPageLayout_SetTrackingPosition(TPageLayout* layout, int32_t x, int32_t y, int32_t source)
{
    TPageLayout_SetPendingScroll(layout, 1, x, y, source);
    // A place restored is found again from its own words, not by a target
    // the view followed before.
    ForgetTrackingTarget(layout);
}

int32_t TPageLayout_JumpTo(TPageLayout* layout, int32_t x, int32_t y, tova_bool absolute, tova_bool redraw)
{
    if (!absolute) {
        x = int32_t(Max64(Min64(int64_t(layout->fScrollX) + x, INT_MAX), 0));
        y = int32_t(Max64(Min64(int64_t(layout->fScrollY) + y, INT_MAX), 0));
    }
    const int32_t focus = (layout->fPendingSet & 0x1) ? layout->fPendingScroll[0][2] : -1;
    TPageLayout_SetPendingPosition(layout, Max(x, 0), Max(y, 0), focus);
    TPageLayout_CheckFragment(layout);
    return TPageLayout_KeepPosition(layout, redraw);
}

tova_bool TPageLayout_FinishPositioning(TPageLayout* layout)
{
    if (!(layout->fFlags & TOVA_LAYOUT_STARTED) || !layout->fEditor.fContextRoot) return tova_true;
    // A suspended window neither scrolls nor draws at a page's end, and a
    // pane without content has no place to reach: nothing waits.
    TBrowserPane* pane = layout->fEditor.fPane;
    if (pane && ((pane->fWindow && (pane->fWindow->fWindowFlags & kBrowserWindow_Suspended)) ||
                 !TBrowser_PaneContent(nullptr, pane)))
        return tova_true;
    if (!(layout->fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE)) return tova_false;
    const int32_t* pending = layout->fPendingScroll[0];
    const bool waiting = (layout->fPendingSet & 0x1) && (pending[0] >= 0 || pending[1] >= 0);
    const bool tracking = (layout->fPendingSet & 0x2) && layout->fPendingScroll[1][2] >= 0;
    if ((layout->fFlags & TOVA_LAYOUT_POSITION_PENDING) || waiting || tracking) return tova_false;
    // A picture or plug-in still on its way may yet move what the view shows,
    // and a focus is placed by bounds that are current.
    TPageDepot* depot = layout->fEditor.fPageDepot;
    if (depot) {
        if ((depot->fFlag & (TOVA_DEPOT_FOCUS_STALE | TOVA_DEPOT_FOCUS_BOUNDS_PENDING)) ||
            TPageDepot_SubresourcesLoading(depot))
            return tova_false;
        TPageDepot_RestoreFocus(depot);
    }
    if (TBrowserPane_ToolkitStateWord(pane) > 0) pane->fPage.fFlags |= TOVA_PANE_POSITION_REACHED;
    return tova_true;
}

int32_t TPageLayout_GetPaneScrolling(const TPageLayout* layout)
{
    return int32_t(layout->fFlags & TOVA_LAYOUT_MODEMASK);
}

namespace {

bool BarsKept(const TPageLayout* layout)
{
    const uint32_t mode = layout->fFlags & TOVA_LAYOUT_MODEMASK;
    return mode != TOVA_LAYOUT_MODE_NEVER && mode != TOVA_LAYOUT_MODE_NONE && Display(layout);
}

int32_t Grown(int64_t v) { return int32_t(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v); }

}  // namespace

int32_t TPageLayout_Width(const TPageLayout* layout)
{
    const bool bar = (layout->fFlags & TOVA_LAYOUT_VBAR_SHOWN) && BarsKept(layout);
    return Grown(int64_t(layout->fCanvasWidth) + (bar ? Display(layout)->fBarWidth : 0));
}

int32_t TPageLayout_Height(const TPageLayout* layout)
{
    const bool bar = (layout->fFlags & TOVA_LAYOUT_HBAR_SHOWN) && BarsKept(layout);
    return Grown(int64_t(layout->fCanvasHeight) + (bar ? Display(layout)->fBarHeight : 0));
}

tova_bool TPageLayout_VisibleRect(const TPageLayout* layout, int32_t margin, TRect* out_rect)
{
    TOVA_ASSERT_MSG(margin >= 0, "in_margin >= 0");
    *out_rect = TRect{0, 0, 0, 0};
    if (margin < 0) return tova_false;
    if (margin == INT_MAX) {
        *out_rect = TRect{-layout->fScrollX, -layout->fScrollY, layout->fViewWidth, layout->fViewHeight};
        return tova_true;
    }
    *out_rect = TRect{-margin, -margin, Grown(int64_t(TPageLayout_Width(layout)) + 2 * int64_t(margin)),
                      Grown(int64_t(TPageLayout_Height(layout)) + 2 * int64_t(margin))};
    return tova_true;
}

int32_t TPageLayout_ScrollView(TPageLayout* layout, int32_t x, int32_t y, tova_bool absolute, tova_bool redraw)
{
    int64_t to_x = x, to_y = y;
    if (!absolute) {
        to_x += layout->fScrollX;
        to_y += layout->fScrollY;
    }
    return TPageLayout_ScrollTo(layout, Grown(to_x < 0 ? 0 : to_x), Grown(to_y < 0 ? 0 : to_y), redraw);
}

tova_bool TPageLayout_VisibleRectWithMargin(const TPageLayout* layout, int32_t margin, TRect* out_rect)
{
    if (layout->fClass && (layout->fClass->fFlags & TOVA_LAYOUTCLASS_PAGE_AREA) &&
        (layout->fFlags & TOVA_LAYOUT_STARTED))
        return TPageLayout_VisibleRect(layout, margin, out_rect);
    TOVA_ASSERT_MSG(margin >= 0, "margin >= 0");
    *out_rect = TRect{0, 0, 0, 0};
    if (!(layout->fFlags & TOVA_LAYOUT_STARTED) || margin < 0) return tova_false;
    if (margin == INT_MAX) {
        *out_rect = TRect{-layout->fScrollX, -layout->fScrollY, layout->fCanvasWidth, layout->fCanvasHeight};
        return tova_true;
    }
    TRect view{};
    if (!layout->fEditor.fPane || !TBrowserPane_VisibleRect(layout->fEditor.fPane, &view)) return tova_false;
    const int64_t w = int64_t(view.fWidth) + 2 * int64_t(margin), h = int64_t(view.fHeight) + 2 * int64_t(margin);
    *out_rect = TRect{int32_t(Max64(int64_t(view.fX) - margin, INT_MIN)), int32_t(Max64(int64_t(view.fY) - margin, INT_MIN)),
                      int32_t(Min64(w, INT_MAX)), int32_t(Min64(h, INT_MAX))};
    return tova_true;
}

int32_t TPageLayout_Resize(TPageLayout* layout, int32_t width, int32_t height)
{
    if (!(layout->fFlags & TOVA_LAYOUT_STARTED)) {
        TPageLayout_SetHostSize(layout, width, height);
        return 0;
    }
    const int32_t old_view_w = layout->fViewWidth, old_view_h = layout->fViewHeight;
    const int32_t old_content_w = layout->fContentWidth, old_content_h = layout->fContentHeight;
    const int32_t old_format = layout->fFormatWidth;
    TPageEditor* editor = &layout->fEditor;
    int32_t old_image_w = 0, old_image_h = 0;
    if (editor->fPageDepot) TPageDepot_LayoutImageLimits(editor->fPageDepot, &old_image_w, &old_image_h);
    // In automatic mode the bars wait for the page's format at the new size,
    // which shows again those it needs; the host takes back their room.
    if (TPageLayout_EffectiveMode(layout) == TOVA_LAYOUT_MODE_AUTO && Display(layout)) {
        ShowBars(layout, kVerticalBar | kHorizontalBar, false);
        if (layout->fFlags & TOVA_LAYOUT_VBAR_SHOWN)
            width = int32_t(Min64(int64_t(Max(width, 0)) + Max(Display(layout)->fBarWidth, 0), INT_MAX));
        if (layout->fFlags & TOVA_LAYOUT_HBAR_SHOWN)
            height = int32_t(Min64(int64_t(Max(height, 0)) + Max(Display(layout)->fBarHeight, 0), INT_MAX));
        layout->fFlags &= ~(TOVA_LAYOUT_VBAR_SHOWN | TOVA_LAYOUT_HBAR_SHOWN);
    }
    TPageLayout_SetHostSize(layout, width, height);
    if (editor->fPageDepot) TPageDepot_ImageLimitsChanged(editor->fPageDepot, old_image_w, old_image_h);
    editor->fFitWidth = -1;
    const bool same_content = layout->fContentWidth == old_content_w && layout->fContentHeight == old_content_h &&
                              layout->fFormatWidth == old_format;
    const bool same_view = layout->fViewWidth == old_view_w && layout->fViewHeight == old_view_h;
    TBrowserPane* pane = editor->fPane;
    // A class that asks for whole-page re-layouts has every resize format
    // the page anew, reusing nothing laid out before.
    const bool whole_page = editor->fClass && (editor->fClass->fFlags & TOVA_EDITORCLASS_FLAG_FULL_RELAYOUT);
    if (whole_page) {
        editor->fEditorFlag |= TOVA_EDITOR_FULL_RELAYOUT;
    } else if (same_content && (layout->fFixedPosLayers == 0 || same_view)) {
        // Nothing the page depends on changed: its formatting stands. A
        // page with nothing formatted yet only tells its frame its size.
        if (!editor->fContextRoot) {
            TPageLayout_ReportFrameSize(layout);
            return 0;
        }
        if (pane) TBrowserPane_UpdateFocusTargets(pane);
        (void)TPageEditor_ClampScrollPosition(editor, layout->fScrollX, layout->fScrollY);
        TPageLayout_UpdateScrollbarsV(layout, tova_true);
        TPageLayout_UpdateScrollbarsH(layout, tova_true);
        // A suspended window keeps its page still: no timers, no moves.
        if (pane && pane->fWindow && (pane->fWindow->fWindowFlags & kBrowserWindow_Suspended)) return 0;
        if (TPageDepot* depot = editor->fPageDepot) {
            TPageDepot_RebindPageTimers(depot);
            TPageDepot_RebindMarquees(depot);
        }
        (void)TPageLayout_KeepPosition(layout, tova_true);
        if (TPageDepot* depot = editor->fPageDepot) TPageDepot_UpdateAfterFormat(depot);
        return 0;
    } else {
        editor->fEditorFlag &= ~TOVA_EDITOR_FULL_RELAYOUT;
    }
    // Framesets shown as tables share the new view among their cells, and
    // inline frames sized by their content are measured again.
    // Cells that could not share the view leave the page as it was formatted.
    if (editor->fPageDepot && !TPageDepot_ResizeFrames(editor->fPageDepot, tova_true)) return 0;
    if (editor->fContextRoot) TPageEditor_InvalidateContextTree(editor, editor->fContextRoot);
    layout->fFlags |= TOVA_LAYOUT_FORMAT_PENDING | TOVA_LAYOUT_CANVAS_PENDING;
    return 1;
}

void TPageLayout_ReportFrameSize(TPageLayout* layout)
{
    TPageDepot* parent = nullptr;
    const tova_pix frame = TBrowserPane_InlineFrameRecord(layout->fEditor.fPane, &parent);
    if (!frame) return;
    int32_t width = layout->fCanvasWidth, height = layout->fCanvasHeight;
    // A pane that may show its bars needs their room besides its page.
    const int32_t mode = TPageLayout_GetPaneScrolling(layout);
    if (Display(layout) && (mode == TOVA_LAYOUT_MODE_AUTO || mode == TOVA_LAYOUT_MODE_ALWAYS)) {
        width += Display(layout)->fBarWidth;
        height += Display(layout)->fBarHeight;
    }
    TPageDepot_ReportFrameSize(parent, frame, width, height);
}

namespace {

// The pane's view rectangle is the host area at the pane's own origin.
TRect SyncPaneView(TPageLayout* layout)
{
    const TRect view{0, 0, layout->fHostWidth, layout->fHostHeight};
    if (TBrowserPane* pane = layout->fEditor.fPane) TBrowserPane_SetViewRect(pane, &view);
    return view;
}

}  // namespace

void TPageLayout_RedrawView(TPageLayout* layout)
{
    if (Display(layout) && Display(layout)->fRedrawAll) {
        Display(layout)->fRedrawAll(Display(layout)->fUser);
        return;
    }
    TBrowserPane* pane = layout->fEditor.fPane;
    if (!pane) return;
    const TRect view = SyncPaneView(layout);
    TBrowserPane_InvalidateRect(pane, &view);
    TBrowserPane_UpdateDisplay(pane);
}

namespace {

// The pane shows a focus, or showed one on this page.
bool PaneHasFocus(TBrowserPane* pane)
{
    const TPageFocusState* state = pane ? TPageDepot_FocusState(pane) : nullptr;
    return state && (state->fFocused || state->fLastFocused);
}

}  // namespace

int32_t TPageLayout_Step(TPageLayout* layout)
{
    if (!(layout->fFlags & TOVA_LAYOUT_STARTED)) {
        layout->fFlags &= ~TOVA_LAYOUT_FORMAT_PENDING;
        return 1;
    }
    // Formatting and what follows it reach the same pages of the layout over
    // and over: they stay locked for the step.
    const TTreeHold hold(&layout->fEditor.fTree);
    const bool formatted = TPageEditor_FormatSlice(&layout->fEditor) != 0;
    bool rebind = formatted && !(layout->fFlags & TOVA_LAYOUT_TIMERS_BOUND);
    // Once everything appended is formatted the view is painted again, once.
    if (!(layout->fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE)) {
        layout->fFlags &= ~(TOVA_LAYOUT_VIEW_CURRENT | TOVA_LAYOUT_TIMERS_BOUND);
    } else if (!(layout->fFlags & TOVA_LAYOUT_VIEW_CURRENT)) {
        rebind = true;
        layout->fFlags |= TOVA_LAYOUT_VIEW_CURRENT;
        // The browser scrolls and moves the focus within the page's extent.
        if (TBrowserPane* pane = layout->fEditor.fPane)
            TBrowserPane_SetPageGeometry(pane, layout->fViewWidth, layout->fViewHeight, layout->fCanvasWidth,
                                         layout->fCanvasHeight);
        if (TBrowserPane* pane = layout->fEditor.fPane)
            TBrowserPane_UpdateFocusTargets(pane);
        TPageLayout_RedrawView(layout);
    }
    if (rebind) {
        // The boxes moved: blinking text takes its new bounds, marquees their
        // new insets and targets, and what now shows starts.
        layout->fFlags |= TOVA_LAYOUT_TIMERS_BOUND;
        if (TPageDepot* depot = layout->fEditor.fPageDepot) {
            TPageDepot_RebindPageTimers(depot);
            TPageDepot_RebindMarquees(depot);
        }
        TPageLayout_RefreshVisible(layout);
    }
    if (!formatted) {
        layout->fFlags |= TOVA_LAYOUT_FORMAT_PENDING;
        return 0;
    }
    if (layout->fFlags & TOVA_LAYOUT_PART_PENDING) {
        layout->fFlags &= ~TOVA_LAYOUT_PART_PENDING;
        if (layout->fClass && layout->fClass->fPartFormattedProc) layout->fClass->fPartFormattedProc(layout);
    }
    layout->fFlags &= ~TOVA_LAYOUT_FORMAT_PENDING;
    // A page that has a focus is placed; else it is once nothing it waits
    // for can move it. The wait is for the loads' own steps, which come
    // round again: the layout asks for no step of its own meanwhile.
    if (!(layout->fFlags & TOVA_LAYOUT_POSITIONED) &&
        (PaneHasFocus(layout->fEditor.fPane) || TPageLayout_FinishPositioning(layout)))
        layout->fFlags |= TOVA_LAYOUT_POSITIONED;
    // A placed page's later formats leave the view where the user takes it.
    if (layout->fFlags & TOVA_LAYOUT_POSITIONED)
        if (TPageFocusState* state = layout->fEditor.fPane ? TPageDepot_KeptFocusState(layout->fEditor.fPane) : nullptr)
            state->fTracking = tova_pix_nil;
    return 1;
}

void TPageLayout_RefreshVisible(TPageLayout* layout)
{
    TBrowserPane* pane = layout->fEditor.fPane;
    if (!pane) {
        // A layout no pane shows has only its own view to run.
        RefreshTimersIn(layout, TRect{layout->fScrollX, layout->fScrollY, layout->fViewWidth, layout->fViewHeight});
    } else {
        // A frame's page scrolls with the page holding it: what shows of it changes too.
        TBrowserPane_EachDown(pane, [layout, pane](TBrowserPane* below) {
            TPageLayout* own = below == pane ? layout : TBrowserPane_PageLayout(below);
            if (!own || (below != pane && !(TBrowserPane_Flags(below) & TOVA_PANE_STARTED))) return;
            TRect visible{};
            if (TPageLayout_VisibleRectWithMargin(own, 0, &visible)) {
                visible.fX += own->fScrollX;
                visible.fY += own->fScrollY;
            } else {
                visible = TRect{};
            }
            RefreshTimersIn(own, visible);
            TBrowserPane_LoadImagesInView(below, tova_pix_nil);
            TBrowserPane_RefreshImagesInView(below, tova_pix_nil, tova_false);
        });
    }
    layout->fFlags &= ~TOVA_LAYOUT_FULL_REDRAW;
}

namespace {

void PaintView(TPageLayout* layout, TBrowserPane* pane, void* dc, const TRect* rect)
{
    TPageEditor* editor = &layout->fEditor;
    // A window showing one of its frames magnified shows that frame over its root.
    TBrowserWindow* window = pane->fWindow;
    if (window && pane == &window->fRootPane && window->fSelectedPane && window->fSelectedPane != pane) {
        const TRect whole{0, 0, layout->fHostWidth, layout->fHostHeight};
        TBrowser_PanePaint(TBrowserPane_Browser(pane), window->fSelectedPane, dc, rect ? rect : &whole);
        return;
    }
    // A frameset's page shows nothing of its own: its frames and borders
    // stand where it would draw.
    if (TBrowserPane_Flags(pane) & (TOVA_PANE_FRAMESET | TOVA_PANE_FRAMESET_NEST)) {
        const TRect whole{0, 0, layout->fHostWidth, layout->fHostHeight};
        if (!rect || !TRect_IsEmpty(rect)) (void)TBrowserPane_ToolkitPaintFrameSet(pane, dc, rect ? rect : &whole);
        return;
    }
    // Drawing reads the boxes in view and their lines, page after page.
    const TTreeHold hold(&editor->fTree);
    // The browser moves the pane's view; the drawing walk reads the layout's.
    layout->fScrollX = pane->fScrollX;
    layout->fScrollY = pane->fScrollY;
    const TRect view = SyncPaneView(layout);
    const TRect area = rect ? *rect : view;
    if (TRect_IsEmpty(&area)) return;
    if (editor->fContextRoot) {
        TPageEditor_DrawRect(editor, dc, &area);
        return;
    }
    TBrowserPane_SetClipRect(pane, dc, &area);
    if (layout->fCanvasColor != TOVA_STYLE_COLOR_TRANSPARENT) TBrowserPane_FillRect(pane, dc, &view, 0xFFFFFF);
    TBrowserPane_SetClipRect(pane, dc, &view);
}

}  // namespace

void TPageLayout_Paint(TPageLayout* layout, void* dc, const TRect* rect)
{
    TBrowserPane* pane = layout->fEditor.fPane;
    if (!pane) return;
    const uint32_t started = tovaGetTickCountPeer();
    PaintView(layout, pane, dc, rect);
    // The browser keeps its longest paint among its statistics.
    const int32_t elapsed = int32_t(tovaGetTickCountPeer() - started);
    if (TBrowser* browser = TBrowserPane_Browser(pane); browser && elapsed > browser->fLongestPaint)
        browser->fLongestPaint = elapsed;
}

int32_t TPageLayout_HandleEditorEvent(TPageLayout* layout, TPageEvent* event, uintptr_t element)
{
    TBrowserPane* pane = layout->fEditor.fPane;
    if (!pane) return 0;
    TBrowserPane_HoldPaint(pane, 1);
    const int32_t answer = TPageEditor_HandleEvent(&layout->fEditor, event, element);
    TBrowserPane_HoldPaint(pane, -1);
    TBrowserPane_UpdateDisplay(pane);
    return answer;
}
