// The window's focus: the focused pane and its focused target, how it
// changes (change, blur and focus events, highlights, the host's notice),
// the move record of its neighbours, and the move without a handler.
#include "tova/libwww/browser/tova_browser_focus.h"

#include "tova/libwww/browser/tova_browser_api.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/browser/tova_page_depot_focus.h"
#include "tova/libwww/layout/tova_layout.h"

namespace tova2 {

// Moves the focus of a window between the targets of its panes. A key press enters at
// TBrowser_WindowMoveFocus, which hands it to the mode of the handler or, without one, to a plain
// move built on the neighbour record. TBrowserWindow_MoveFocusTo works out the old focus and sends
// the change event, then TBrowserWindow_SwitchFocus scrolls, stores the new focus and sends blur
// before focus. The state they share is the window's fFocusedPane and each pane's
// fFocusedEventTarget, or the selected image in image-select mode. Forms, events and highlights
// are reached through the table below, which may be null.
const TFocusPageProcs* gTova2FocusPage = nullptr;

namespace {

constexpr int32_t kPrefFocusNavigation = 126;
constexpr int32_t kFocusNav2DChains = 0x4;
constexpr int32_t kPlainStep = 30;

bool ImageSelect(const TBrowserPane* pane) { return (pane->fPageLayout.fState & TPAGELAYOUT_STATE_IMAGE_SELECT) != 0; }

// Target 0 answers false before the depot is read.
bool IsEventTarget(TBrowserPane* pane, int32_t target)
{
    return target && TPageDepot_ReadEventTarget(&pane->fPageDepot, tova_pix(target)).fCommon.fType ==
                         TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET;
}

// A target suits the pane's mode: images in image-select mode, event targets otherwise.
bool Suits(TBrowserPane* pane, int32_t target)
{
    // Target 0 suits both modes, so a request for no focus passes every check.
    return !target || (ImageSelect(pane) ? !IsEventTarget(pane, target) : IsEventTarget(pane, target));
}

int32_t FocusPreference(const TBrowserWindow* window)
{
    // A window without a browser reads as 0, which leaves the two-dimensional chains off.
    return window->fBrowser ? window->fBrowser->fPref.fValue[kPrefFocusNavigation] : 0;
}

bool ContentRebuilds(const TBrowserPane* pane)
{
    const TContent* content = pane->fContent;
    return content && MIMEInfo_IDFlags(TContentSpec_MIMEInfo(content->fSpec), TContent_ContentType(content),
                                       TOVA_MIME_FLAG_REBUILD);
}

tova_pix ItemOf(TBrowserPane* pane, int32_t target)
{
    // Target 0 becomes the nil item, which fDispatch takes as the document element and fHighlight
    // as a request to clear.
    return target ? TPageDepot_ReadEventTarget(&pane->fPageDepot, tova_pix(target)).fLayoutItem : tova_pix_nil;
}

// Clears the result first, so a failed lookup leaves zeros and not the values of an earlier input.
// A true answer also proves that gTova2FocusPage is set; callers rely on that when they use its
// other entries without testing the table again.
bool InputAt(TBrowserPane* pane, int32_t target, TFocusInputInfo* out)
{
    *out = TFocusInputInfo{};
    if (!pane || !target || !gTova2FocusPage || !gTova2FocusPage->fInputOf || !IsEventTarget(pane, target))
        return false;
    const TDepotEventTarget t = TPageDepot_ReadEventTarget(&pane->fPageDepot, tova_pix(target));
    return gTova2FocusPage->fInputOf(pane, t.fLayoutItem, out) != 0;
}

// Tests the bit in the target's own depot record, so unlike InputAt it needs no installed table.
// MoveFocusTo asks for both.
bool InputFlagged(TBrowserPane* pane, int32_t target)
{
    constexpr uint32_t kInputTarget = 0x8;
    return IsEventTarget(pane, target) &&
           (TPageDepot_ReadEventTarget(&pane->fPageDepot, tova_pix(target)).fEventTargetFlag & kInputTarget);
}

void Dispatch(TBrowserPane* pane, tova_pix item, int32_t type, int32_t detail, TBrowserPane* new_pane,
              int32_t new_target, uint32_t flags, TBrowserPane* old_pane, int32_t old_target)
{
    if (gTova2FocusPage && gTova2FocusPage->fDispatch)
        gTova2FocusPage->fDispatch(pane, item, type, detail, new_pane, new_target, flags, old_pane, old_target);
}

void Highlight(TBrowserPane* pane, tova_pix item)
{
    if ((pane->fPageLayout.fState & TPAGELAYOUT_STATE_SHOW_FOCUS) && gTova2FocusPage && gTova2FocusPage->fHighlight)
        gTova2FocusPage->fHighlight(pane, item);
}

int32_t SelectedImage(TBrowserPane* pane)
{
    return gTova2FocusPage && gTova2FocusPage->fSelectedImage ? gTova2FocusPage->fSelectedImage(pane) : 0;
}

void InvalidateTarget(TBrowserPane* pane, int32_t target)
{
    TRect rect;
    if (target && TPageDepot_TargetBoundsPix(&pane->fPageDepot, tova_pix(target), &rect, nullptr,
                                             TOVA_TARGETBOUNDS_PANE))
        TBrowserPane_InvalidateVisible(pane, &rect);
}

// Each frameset on the way up keeps which of its children leads to the pane.
void RecordFramePath(TBrowserPane* pane)
{
    // Climbs to the root and skips parents that are no frameset without stopping there. A pane
    // under the third child of a frameset gives that frameset index 2.
    for (TBrowserPane* child = pane; child->fParent; child = child->fParent) {
        TBrowserPane* parent = child->fParent;
        if (!(parent->fPaneFlag & TOVA_PANE_FRAMESETS))
            continue;
        int32_t index = 0;
        for (TBrowserPane* p = parent->fFirstChild; p && p != child; p = p->fNext)
            ++index;
        parent->fFrameFocusIndex = index;
    }
}

// A pane counts as within itself, so a selected pane can still take the focus.
bool Within(const TBrowserPane* pane, const TBrowserPane* ancestor)
{
    for (const TBrowserPane* p = pane; p; p = p->fParent)
        if (p == ancestor)
            return true;
    return false;
}

}  // namespace

void TBrowserWindow_FillImageMoveInfo(TBrowserWindow* window, TFocusMoveInfo* info, int32_t target, int32_t dx,
                                      int32_t dy)
{
    // Needs a window with a focused pane and a record already cleared, as
    // TBrowserWindow_FillFocusMoveInfo leaves it: fields with no answer are not written here.
    TBrowserPane* pane = window->fFocusedPane;
    if (!target)
        target = SelectedImage(pane);
    info->fTarget = target;
    if (target)
        info->fInView = TPageDepot_TargetInView(&pane->fPageDepot, tova_pix(target), dx, dy, &info->fRect);
    if (!gTova2FocusPage || !gTova2FocusPage->fNextImage)
        return;
    // Images have only the document order, so chains 0 and 1 stay empty. Chain 2 asks backward and
    // chain 3 forward. Without a current image the search is limited to images in view.
    for (int32_t chain = 2; chain < 4; ++chain) {
        const int32_t next = gTova2FocusPage->fNextImage(pane, target, chain == 3, target == 0);
        info->fNeighbours[chain] = next;
        if (next)
            info->fNeighbourInView[chain] =
                TPageDepot_TargetInView(&pane->fPageDepot, tova_pix(next), dx, dy, &info->fNeighbourRects[chain]);
    }
}

void TBrowserWindow_FillFocusMoveInfo(TBrowserWindow* window, TFocusMoveInfo* info, int32_t target, int32_t dx,
                                      int32_t dy)
{
    *info = TFocusMoveInfo{};
    // Set early so that the record names the requested target even when there is no pane or its
    // depot has not started; the neighbours are then all 0.
    info->fTarget = target;
    TBrowserPane* pane = window ? window->fFocusedPane : nullptr;
    if (!pane)
        return;
    info->fPane = pane;
    TPageDepot* depot = &pane->fPageDepot;
    if (!TPageDepot_IsStarted(depot))
        return;
    // A target of the wrong mode is dropped, and the fallback to the current image or focused
    // target takes its place.
    if (!Suits(pane, target))
        target = 0;
    if (ImageSelect(pane)) {
        TBrowserWindow_FillImageMoveInfo(window, info, target, dx, dy);
        return;
    }
    if (!target)
        target = pane->fFocusedEventTarget;
    info->fTarget = target;
    if (target) {
        TOVA_ASSERT_MSG(IsEventTarget(pane, target),
                        "focus_target->uCommon.fType == TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET");
        info->fInView = TPageDepot_TargetInView(depot, tova_pix(target), dx, dy, &info->fRect);
    }
    // With bit 0x4 set in the preference all four chains are filled; otherwise the loop starts at
    // 2 and chains 0 and 1 stay 0. A preference of 5 starts at 0, one of 3 starts at 2.
    const int32_t first = (FocusPreference(window) & kFocusNav2DChains) ? 0 : 2;
    for (int32_t chain = first; chain < 4; ++chain)
        info->fNeighbours[chain] = int32_t(TPageDepot_NextTargetInView(depot, tova_pix(target), chain, dx, dy,
                                                                       &info->fNeighbourInView[chain],
                                                                       &info->fNeighbourRects[chain]));
}

void TBrowserWindow_NotifyFocusChange(TBrowserWindow* window, TBrowserPane* pane, int32_t target,
                                      TBrowserPane* old_pane, int32_t old_target)
{
    // Without an old pane nothing is told, so the first focus a window gets neither marks an input
    // nor clears the host's control.
    if (!pane || !old_pane)
        return;
    TFocusInputInfo input;
    void* widget = nullptr;
    if (InputAt(pane, target, &input)) {
        widget = input.fWidget;
        // The table needs no test here because InputAt has just succeeded through it.
        if (gTova2FocusPage->fMarkFocused)
            gTova2FocusPage->fMarkFocused(pane, ItemOf(pane, target));
    }
    void* old_widget = InputAt(old_pane, old_target, &input) ? input.fWidget : nullptr;
    (void)window;
    (void)widget;
    (void)old_widget;
    // The host's slot takes no values: it only hears that no control keeps
    // the focus; a control that takes it tells the host itself.
    TBrowserPane_ClearFocusedControl(pane);
}

void TBrowserWindow_SwitchFocus(TBrowserWindow* window, TBrowserPane* pane, int32_t target, TBrowserPane* old_pane,
                                int32_t old_target, tova_bool scroll_in, int32_t dx, int32_t dy)
{
    // Scrolling comes before the test for an unchanged focus, so a move onto the same target still
    // scrolls. With scroll_in and a target, dx and dy are ignored; with target 0 they apply.
    if (scroll_in && target) {
        TRect rect;
        if (TPageDepot_TargetBoundsPix(&pane->fPageDepot, tova_pix(target), &rect, nullptr, TOVA_TARGETBOUNDS_PAGE))
            TPageLayout_ScrollIntoView(&pane->fPageLayout, &rect);
    } else if (dx || dy) {
        TPageLayout_ScrollBy(&pane->fPageLayout, dx, dy, tova_false);
    }
    if (pane == old_pane && target == old_target)
        return;
    // A target that no longer suits its pane's mode counts as none, so it gets no blur event.
    if (old_pane && !Suits(old_pane, old_target)) {
        TOVA_ASSERT_MSG(tova_false, "tova_false");
        old_target = 0;
    }
    if (!Suits(pane, target)) {
        TOVA_ASSERT_MSG(tova_false, "tova_false");
        target = 0;
    }
    RecordFramePath(pane);
    if (ImageSelect(pane)) {
        if (gTova2FocusPage && gTova2FocusPage->fSelectImage)
            gTova2FocusPage->fSelectImage(pane, target);
    } else {
        // Only a real target that is being left is remembered. Going from 40 to 0 stores 40, and
        // going on from 0 to 55 keeps 40.
        if (pane->fFocusedEventTarget && pane->fFocusedEventTarget != target)
            pane->fLastFocusedEventTarget = pane->fFocusedEventTarget;
        pane->fFocusedEventTarget = target;
        TFocusInputInfo input;
        // Selects and panes with rebuilding content take no snapshot on arrival. For a select left
        // towards rebuilding content, MoveFocusTo takes it on the way out.
        if (!ContentRebuilds(pane) && InputAt(pane, target, &input) && input.fType != TOVA_PAGEINPUT_SELECT &&
            gTova2FocusPage->fTakeSnapshot)
            gTova2FocusPage->fTakeSnapshot(pane, ItemOf(pane, target));
    }
    // A pane outside the selected one keeps its new target for itself, but the window's focus
    // stays where it was and no event, highlight or notice follows.
    if (window->fSelectedPane && !Within(pane, window->fSelectedPane))
        return;
    window->fFocusedPane = pane;
    // The earlier state of the hold is kept so that a nested switch, started by an event sent
    // below, does not release the hold of the outer one. Only the call that set it clears it and
    // repaints.
    const bool held = (pane->fPaneFlag & TOVA_PANE_PAINT_HOLD) != 0;
    pane->fPaneFlag |= TOVA_PANE_PAINT_HOLD;
    // The old target is blurred and its highlight cleared first. Within one pane the reverse order
    // would wipe out the new highlight.
    if (old_pane && old_target) {
        if (ImageSelect(old_pane)) {
            InvalidateTarget(old_pane, old_target);
        } else {
            Dispatch(old_pane, ItemOf(old_pane, old_target), TOVA_PAGEEVENT_BLUR, 0, pane, target, 0, old_pane,
                     old_target);
            Highlight(old_pane, tova_pix_nil);
        }
    }
    if (target) {
        if (ImageSelect(pane)) {
            InvalidateTarget(pane, target);
        } else {
            Dispatch(pane, ItemOf(pane, target), TOVA_PAGEEVENT_FOCUS, 0, pane, target, 0, old_pane, old_target);
            Highlight(pane, ItemOf(pane, target));
        }
    }
    // A window class with its own hook replaces the default notice, so the host's focused control
    // is then not cleared here.
    if (window->fClass && window->fClass->fFocusChange)
        window->fClass->fFocusChange(window, pane);
    else
        TBrowserWindow_NotifyFocusChange(window, pane, target, old_pane, old_target);
    // When the pane changes, both documents hear of it too, after the events of the targets. The
    // nil item addresses the document, and a pane that is not started or has no content is left
    // out.
    if (pane != old_pane) {
        if (old_pane && TBrowserPane_IsStarted(old_pane) && old_pane->fContent)
            Dispatch(old_pane, tova_pix_nil, TOVA_PAGEEVENT_BLUR, 0, pane, target, 0, old_pane, old_target);
        if (TBrowserPane_IsStarted(pane) && pane->fContent)
            Dispatch(pane, tova_pix_nil, TOVA_PAGEEVENT_FOCUS, 0, pane, target, 0, old_pane, old_target);
    }
    if (!held) {
        pane->fPaneFlag &= ~TOVA_PANE_PAINT_HOLD;
        (void)TBrowserPane_RepaintNow(pane);
    }
}

tova_bool TBrowserWindow_MoveFocusTo(TBrowserWindow* window, TBrowserPane* pane, int32_t target, int32_t dx,
                                     int32_t dy, uint32_t flags)
{
    if (!window || !pane || !pane->fContent)
        return 0;
    // The old focus must be read before the switch overwrites it; which field holds it depends on
    // the old pane's mode.
    TBrowserPane* old_pane = window->fFocusedPane;
    int32_t old_target = 0;
    if (old_pane)
        old_target = ImageSelect(old_pane) ? SelectedImage(old_pane) : old_pane->fFocusedEventTarget;
    bool changed = false;
    TFocusInputInfo input;
    if (old_pane && !ImageSelect(old_pane) && InputFlagged(old_pane, old_target) &&
        InputAt(old_pane, old_target, &input)) {
        const tova_pix item = ItemOf(old_pane, old_target);
        // A select left with the activate flag towards rebuilding content counts as changed
        // without asking fIsChanged. The rebuild test looks at the pane that gains the focus.
        if (input.fType == TOVA_PAGEINPUT_SELECT && ContentRebuilds(pane) && (flags & TOVA_MOVEFOCUS_ACTIVATE)) {
            if (gTova2FocusPage->fTakeSnapshot)
                gTova2FocusPage->fTakeSnapshot(old_pane, item);
            changed = true;
        } else if (input.fType == TOVA_PAGEINPUT_SELECT || old_pane != pane || old_target != target) {
            // A select is asked even when the focus stays on it, other inputs only when it really
            // moves. Focusing text input 12 again reports no change, while a select at 12 is
            // asked.
            changed = gTova2FocusPage->fIsChanged && gTova2FocusPage->fIsChanged(old_pane, item);
        }
        // The change event goes out before the switch, so the page hears change before blur.
        if (changed)
            Dispatch(old_pane, item, TOVA_PAGEEVENT_CHANGE, 0, pane, target, flags, old_pane, old_target);
    }
    TBrowserWindow_SwitchFocus(window, pane, target, old_pane, old_target, (flags & TOVA_MOVEFOCUS_SCROLL_IN) != 0,
                               dx, dy);
    // Runs after the switch, on the target that gained the focus, and only if the input left
    // behind had changed. An input is opened for editing unless disabled; another target gets a
    // click if the open flag is set.
    if ((flags & TOVA_MOVEFOCUS_ACTIVATE) && changed && target) {
        if (InputAt(pane, target, &input)) {
            if (!input.fDisabled && gTova2FocusPage->fEditInput)
                gTova2FocusPage->fEditInput(pane, ItemOf(pane, target), (flags & TOVA_MOVEFOCUS_OPEN) != 0);
        } else if (flags & TOVA_MOVEFOCUS_OPEN) {
            Dispatch(pane, ItemOf(pane, target), TOVA_PAGEEVENT_CLICK, 3, pane, target, flags, old_pane, old_target);
        }
    }
    return changed ? 1 : 0;
}

void TBrowserWindow_BlurTarget(TBrowserWindow* window, TBrowserPane* pane, int32_t target)
{
    // Does nothing unless this very target holds the window's focus, so a late call for a target
    // already left cannot take the focus from its successor.
    if (window && pane && window->fFocusedPane == pane && pane->fFocusedEventTarget == target)
        (void)TBrowserWindow_MoveFocusTo(window, pane, 0, 0, 0, 0);
}

void TFocusHandler_FocusAndScroll(TFocusHandler* handler, TBrowserWindow* window, TBrowserPane* pane, int32_t target,
                                  int32_t dx, int32_t dy)
{
    TFocusInputInfo input;
    bool widget_focused = false;
    // The input record is filled only when the handler flag is set, so it may be read further down
    // only while widget_focused is true.
    if ((handler->fFlags & TOVA_FOCUSHANDLER_INPUT_FOCUS) && InputAt(pane, target, &input) && input.fWidget &&
        !input.fDisabled &&
        (input.fType == TOVA_PAGEINPUT_TEXT || input.fType == TOVA_PAGEINPUT_PASSWORD ||
         input.fType == TOVA_PAGEINPUT_FILE || input.fType == TOVA_PAGEINPUT_TEXTAREA)) {
        TBrowserPane_FocusInput(pane, input.fWidget);
        widget_focused = true;
    }
    const tova_bool changed =
        TBrowserWindow_MoveFocusTo(window, pane, target, dx, dy, widget_focused ? uint32_t{TOVA_MOVEFOCUS_ACTIVATE} : 0u);
    // The default notice inside the move clears the host's focused control, so the widget is
    // focused again. After a change this is left to the activation step, which opens the input for
    // editing.
    if (widget_focused && !changed)
        TBrowserPane_FocusInput(pane, input.fWidget);
    (void)TBrowser_CallWakeUp(handler->fBrowser);
}

int32_t TBrowserWindow_MoveFocusPlain(TBrowser* browser, TBrowserWindow* window, int32_t direction)
{
    TBrowserPane* pane = window->fFocusedPane;
    if (!pane)
        return 0;
    // These defaults serve down. Left shares the backward chain with up, and right the forward
    // chain with down; only the scrolled axis differs.
    int32_t chain = 3;
    int32_t dx = 0;
    int32_t dy = kPlainStep;
    switch (direction) {
    case TOVA_FOCUS_UP: chain = 2, dy = -kPlainStep; break;
    case TOVA_FOCUS_LEFT: chain = 2, dx = -kPlainStep, dy = 0; break;
    case TOVA_FOCUS_RIGHT: dx = kPlainStep, dy = 0; break;
    default: break;
    }
    TFocusMoveInfo info;
    TBrowserWindow_FillFocusMoveInfo(window, &info, 0, 0, 0);
    // A focused target that has left the view is given up first, so that the neighbours are sought
    // again without it as the starting point.
    if (info.fTarget && !info.fInView) {
        (void)TBrowser_SetFocus(browser, window, pane, 0, 0, 0);
        TBrowserWindow_FillFocusMoveInfo(window, &info, 0, 0, 0);
    }
    const int32_t next = info.fNeighbours[chain];
    // The cheapest move wins: a neighbour already in view takes the focus without scrolling, and
    // one that a single step brings into view takes it together with that step.
    if (next && info.fNeighbourInView[chain]) {
        (void)TBrowser_SetFocus(browser, window, pane, next, 0, 0);
        return next;
    }
    if (next && TPageDepot_TargetInView(&pane->fPageDepot, tova_pix(next), dx, dy, nullptr)) {
        (void)TBrowser_SetFocus(browser, window, pane, next, dx, dy);
        return next;
    }
    // At the end of the chain the pane only scrolls and the focus stays. A neighbour still out of
    // reach instead drops the focus and scrolls one step: one that starts 100 pixels below the
    // view is still 70 below it afterwards.
    if (!next) {
        (void)TBrowser_PaneScrollBy(browser, pane, dx, dy);
        return info.fTarget;
    }
    (void)TBrowser_SetFocus(browser, window, pane, 0, dx, dy);
    return 0;
}

int32_t TBrowser_WindowMoveFocus(TBrowser* browser, TBrowserWindow* window, TFocusHandler* handler, int32_t direction)
{
    if (!window)
        return 0;
    if (!handler)
        return TBrowserWindow_MoveFocusPlain(browser, window, direction);
    TOVA_ASSERT_MSG(browser == handler->fBrowser, "self == in_handler->fBrowser");
    switch (handler->fMode) {
    // Mode 0 is the linear mode with down read as right and up as left, so each press follows the
    // chain without the row search of up and down.
    case 0:
        direction = direction == TOVA_FOCUS_DOWN ? TOVA_FOCUS_RIGHT
                    : direction == TOVA_FOCUS_UP ? TOVA_FOCUS_LEFT
                                                 : direction;
        [[fallthrough]];
    case 1: return TFocusHandler_MoveLinear(handler, window, direction);
    case 2: return TFocusHandler_MoveGeometric(handler, window, direction);
    case 3: return TFocusHandler_MoveJump(handler, window, direction);
    case 4: return TFocusHandler_MoveScrollFirst(handler, window, direction);
    default:
        // Custom modes start at 100 and need a procedure. Without one, as with an unknown mode
        // such as 5, the focus stays and the pane's focused target is the answer.
        if (handler->fMode > 99 && handler->fCustomProc)
            return handler->fCustomProc(handler, window, direction);
        return window->fFocusedPane ? window->fFocusedPane->fFocusedEventTarget : 0;
    }
}

}  // namespace tova2
