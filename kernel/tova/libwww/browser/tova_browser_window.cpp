// Browser core: focus-move information, focus changes and pane views of a window (least form).
#include "tova/libwww/browser/tova_browser_window.h"

#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

tova_bool KeepsAlternativeOrders(TBrowser* browser)
{
    return (static_cast<uint32_t>(TBrowser_PrefInteger(browser, kBrowserPref_Navigation)) &
            kNavigation_AlternativeOrders)
               ? tova_true
               : tova_false;
}

// The next target of an order that takes part and is shown.
TPageFocusTarget* NextOf(TBrowserPane* pane, TPageFocusTarget* from, int32_t order)
{
    for (TPageFocusTarget* t = from; t; t = t->fNeighbor[order])
        if (TPageFocusTarget_Participates(t) && TPageDepot_IsFocusTargetVisible(pane, t))
            return t;
    return nullptr;
}

void Fill(TBrowser* browser, TBrowserPane* pane, TPageFocusTarget* current, TBrowserFocusMoveInfo* info, int32_t dx,
          int32_t dy)
{
    *info = TBrowserFocusMoveInfo{};
    info->fFocusedPane = pane;
    info->fCurrent = current;
    info->fCurrentInView = TPageDepot_IsFocusTargetInView(pane, current, dx, dy, &info->fCurrentRect);
    TPageFocusState* state = TPageDepot_FocusState(pane);
    const int32_t first = KeepsAlternativeOrders(browser) ? TOVA_EVT_PREV_ALT : TOVA_EVT_PREV;
    for (int32_t order = first; order <= TOVA_EVT_NEXT; ++order) {
        TPageFocusTarget* start = current ? current->fNeighbor[order] : state ? state->fHead[order] : nullptr;
        TPageFocusTarget* next = NextOf(pane, start, order);
        info->fNext[order] = next;
        info->fNextReachable[order] = TPageDepot_IsFocusTargetInView(pane, next, dx, dy, &info->fNextRect[order]);
    }
}

TPageFocusState* StateOfWindow(TBrowserWindow* window, TBrowserPane** outPane)
{
    TBrowserPane* pane = TBrowserWindow_FocusedPane(window);
    *outPane = pane;
    return TPageDepot_FocusState(pane);
}

}  // namespace

void TBrowser_FocusMoveInfo(TBrowser* browser, TBrowserWindow* window, TBrowserFocusMoveInfo* info, int32_t dx,
                            int32_t dy)
{
    TBrowserPane* pane = nullptr;
    TPageFocusState* state = window ? StateOfWindow(window, &pane) : nullptr;
    Fill(browser, pane, state ? state->fFocused : nullptr, info, dx, dy);
}

void TBrowser_FocusMoveInfoByTarget(TBrowser* browser, TBrowserWindow* window, TPageFocusTarget* target,
                                    TBrowserFocusMoveInfo* info, int32_t dx, int32_t dy)
{
    *info = TBrowserFocusMoveInfo{};
    TBrowserPane* pane = window ? TBrowserWindow_FocusedPane(window) : nullptr;
    if (pane)
        Fill(browser, pane, target, info, dx, dy);
}

void TBrowser_FocusMoveInfoByLastFocusedTarget(TBrowser* browser, TBrowserWindow* window,
                                               TBrowserFocusMoveInfo* info, int32_t dx, int32_t dy)
{
    TBrowserPane* pane = nullptr;
    TPageFocusState* state = window ? StateOfWindow(window, &pane) : nullptr;
    Fill(browser, pane, state ? state->fLastFocused : nullptr, info, dx, dy);
}

int32_t TBrowserWindow_ChangeFocus(TBrowserWindow* window, TBrowserPane* pane, TPageFocusTarget* target, int32_t dx,
                                   int32_t dy, int32_t flags)
{
    (void)flags;
    TPageFocusState* state = TPageDepot_FocusState(pane);
    if (!window || !state)
        return 0;
    // A form control that loses the focus after an edit tells its page so.
    TBrowserPane* oldPane = TBrowserWindow_FocusedPane(window);
    TPageFocusState* oldState = TPageDepot_FocusState(oldPane);
    TPageFocusTarget* oldTarget = oldState ? oldState->fFocused : nullptr;
    bool changed = false;
    if (oldTarget && oldTarget->fInputType >= 0 && !(oldPane == pane && oldTarget == target))
        changed = TPageDepot_IsInputChanged(oldPane, oldTarget);
    if (changed) {
        TPageEventBag bag{oldPane};
        TPageEvent event{};
        event.fType = TOVA_PAGEEVENT_CHANGE;
        event.fTarget = oldTarget;
        event.fFlags = kPageEvent_ElementIsTarget;
        (void)TPageDepot_CallDefaultAction(&bag, &event, oldTarget->fItem, 0);
        TPageDepot_SaveInputState(oldPane, oldTarget);
    }
    // Focusing the focused target again records nothing.
    if (target && target->fInputType >= 0 && target != state->fFocused)
        TPageDepot_SaveInputState(pane, target);
    state->fFocused = target;
    if (target)
        state->fLastFocused = target;
    window->fFocusedPane = pane == &window->fRootPane ? nullptr : pane;
    TBrowser* browser = TBrowserWindow_Browser(window);
    if (dx != 0 || dy != 0)
        TBrowser_PaneScrollBy(browser, pane, dx, dy);
    TBrowser_WakeUpHost(browser);
    return changed ? 1 : 0;
}

void TBrowserPane_PageView(TBrowserPane* pane, TRect* outView)
{
    *outView = TRect{};
    if (!pane)
        return;
    outView->fX = pane->fScrollX;
    outView->fY = pane->fScrollY;
    const TPageFocusState* state = TPageDepot_FocusState(pane);
    int32_t width = state ? state->fViewWidth : 0;
    int32_t height = state ? state->fViewHeight : 0;
    if (width <= 0 || height <= 0) {
        using PaneSize = void (*)(void* hostPane, int32_t* width, int32_t* height);
        void* const* display = TBrowser_AWSInterface(TBrowserPane_Browser(pane));
        void* host = TBrowserPane_HostPane(pane);
        int32_t hostWidth = 0, hostHeight = 0;
        if (display && host && display[kCoreAWS_GetPaneSize])
            reinterpret_cast<PaneSize>(display[kCoreAWS_GetPaneSize])(host, &hostWidth, &hostHeight);
        width = width > 0 ? width : hostWidth;
        height = height > 0 ? height : hostHeight;
    }
    outView->fWidth = width;
    outView->fHeight = height;
}

void TBrowserPane_PageSize(TBrowserPane* pane, int32_t* outWidth, int32_t* outHeight)
{
    const TPageFocusState* state = TPageDepot_FocusState(pane);
    TRect view;
    TBrowserPane_PageView(pane, &view);
    *outWidth = state && state->fPageWidth > 0 ? state->fPageWidth : view.fWidth;
    *outHeight = state && state->fPageHeight > 0 ? state->fPageHeight
                 : pane && pane->fScrollExtentY > 0  ? pane->fScrollExtentY
                                                     : view.fHeight;
}

void TBrowserPane_SetPageGeometry(TBrowserPane* pane, int32_t viewWidth, int32_t viewHeight, int32_t pageWidth,
                                  int32_t pageHeight)
{
    if (TPageFocusState* state = TPageDepot_FocusState(pane)) {
        state->fViewWidth = viewWidth;
        state->fViewHeight = viewHeight;
        state->fPageWidth = pageWidth;
        state->fPageHeight = pageHeight;
        pane->fScrollExtentY = pageHeight;
    }
}

TPageFocusTarget* TBrowserPane_FocusedTarget(TBrowserPane* pane)
{
    const TPageFocusState* state = TPageDepot_FocusState(pane);
    return state ? state->fFocused : nullptr;
}

tova_bool TBrowserPane_IsSelectImageMode(TBrowserPane* pane)
{
    const TPageFocusState* state = TPageDepot_FocusState(pane);
    return state ? state->fSelectImageMode : tova_false;
}
