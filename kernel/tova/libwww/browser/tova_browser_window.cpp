// Browser windows: display settings, the ring, frames, focus and the page view of panes.
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winembed.h"

#include <climits>
#include <cstring>
#include <initializer_list>

#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_progress.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/browser/tova_browser_winpage.h"

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/depot/tova_page_depot_map.h"
#include "tova/libwww/layout/tova_editor_input.h"
#include "tova/libwww/layout/tova_layout.h"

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
    // `from` itself may be the answer, so callers pass the neighbour of the current target or the
    // head of the order, not the current target.
    for (TPageFocusTarget* t = from; t; t = t->fNeighbor[order])
        if (TPageFocusTarget_Participates(t) && TPageDepot_IsFocusTargetVisible(pane, t))
            return t;
    return nullptr;
}

// An image input or an area leads the pointer only while its image can be picked.
bool PointerCanTake(const TPageFocusTarget* t)
{
    const bool picks = t->fInputType == TOVA_PAGEINPUT_IMAGE || (t->fStateFlags & TOVA_EVENTTARGET_MAPAREA);
    return !picks || t->fSelectable;
}

// In pointer mode the neighbours are the nearest pointer targets in tree order that meet the view.
TPageFocusTarget* NextPointerTarget(TBrowserPane* pane, TPageFocusState* state, TPageFocusTarget* from, int32_t step,
                                    int32_t dx, int32_t dy)
{
    const int32_t count = state ? state->fMadeCount : 0;
    // The walk starts just outside the array on the side it leaves from. With 5 targets and no
    // `from`, a forward walk looks at index 0 first and a backward one at index 4; a `from` that
    // is not in the array is treated alike.
    int32_t at = step > 0 ? -1 : count;
    if (from && from >= state->fMade && from < state->fMade + count)
        at = int32_t(from - state->fMade);
    for (at += step; at >= 0 && at < count; at += step) {
        TPageFocusTarget* t = &state->fMade[at];
        TRect rect;
        // The rectangle is filled because the view test asks for one; Fill measures the chosen
        // target again for its caller.
        if (t->fPointerKind && !t->fHidden && PointerCanTake(t) && TPageDepot_IsFocusTargetInView(pane, t, dx, dy, &rect))
            return t;
    }
    return nullptr;
}

void Fill(TBrowser* browser, TBrowserPane* pane, TPageFocusTarget* current, TBrowserFocusMoveInfo* info, int32_t dx,
          int32_t dy)
{
    *info = TBrowserFocusMoveInfo{};
    info->fFocusedPane = pane;
    info->fCurrent = current;
    // The current target and its neighbours go through the same view test with the same dx and dy,
    // so their rectangles can be compared with each other.
    info->fCurrentInView = TPageDepot_IsFocusTargetInView(pane, current, dx, dy, &info->fCurrentRect);
    TPageFocusState* state = TPageDepot_FocusState(pane);
    // Starting at TOVA_EVT_PREV leaves the entries of the orders before it empty, as the reset of
    // `info` made them.
    const int32_t first = KeepsAlternativeOrders(browser) ? TOVA_EVT_PREV_ALT : TOVA_EVT_PREV;
    const bool pointer = TBrowserPane_IsPointerMode(pane);
    for (int32_t order = first; order <= TOVA_EVT_NEXT; ++order) {
        // With nothing current the search starts at the head of the order, and without a focus
        // state it finds nothing.
        TPageFocusTarget* start = current ? current->fNeighbor[order] : state ? state->fHead[order] : nullptr;
        // Pointer mode takes just the direction from the order: an odd order walks up the made
        // targets and an even one down. The neighbour links are not used there, since
        // NextPointerTarget goes by array position.
        TPageFocusTarget* next = pointer ? NextPointerTarget(pane, state, current, order % 2 ? 1 : -1, dx, dy)
                                         : NextOf(pane, start, order);
        info->fNext[order] = next;
        info->fNextReachable[order] = TPageDepot_IsFocusTargetInView(pane, next, dx, dy, &info->fNextRect[order]);
    }
}

TPageFocusState* StateOfWindow(TBrowserWindow* window, TBrowserPane** outPane)
{
    // The pane is handed out even when it has no focus state, because callers still report it as
    // the focused pane.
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
    // The move starts from fFocused in pointer mode too, whereas TBrowserWindow_FocusMoveInfo
    // starts from the pointer target there.
    Fill(browser, pane, state ? state->fFocused : nullptr, info, dx, dy);
}

void TBrowser_FocusMoveInfoByTarget(TBrowser* browser, TBrowserWindow* window, TPageFocusTarget* target,
                                    TBrowserFocusMoveInfo* info, int32_t dx, int32_t dy)
{
    *info = TBrowserFocusMoveInfo{};
    TBrowserPane* pane = window ? TBrowserWindow_FocusedPane(window) : nullptr;
    // The target must belong to the window's focused pane, as its neighbours and its place in the
    // view are worked out against that pane.
    if (pane)
        Fill(browser, pane, target, info, dx, dy);
}

void TBrowser_FocusMoveInfoByLastFocusedTarget(TBrowser* browser, TBrowserWindow* window,
                                               TBrowserFocusMoveInfo* info, int32_t dx, int32_t dy)
{
    TBrowserPane* pane = nullptr;
    TPageFocusState* state = window ? StateOfWindow(window, &pane) : nullptr;
    TPageFocusTarget* const last = state ? state->fLastFocused : nullptr;
    // The ordinary answer is filled in first; the loop below replaces parts of it and leaves the
    // rest as it is.
    Fill(browser, pane, last, info, dx, dy);
    // With nothing focused yet the keys' first move starts where the user
    // looks: at the nearest targets of the two orders that meet the view.
    const bool fromView = (uint32_t(TBrowser_PrefInteger(browser, kBrowserPref_Navigation)) & kNavigation_FromView) &&
                          TBrowser_PrefInteger(browser, kBrowserPref_TabIndex) != 0;
    // The depot is taken only when the focus was never set, both preferences allow it and the pane
    // is not in pointer mode. Otherwise it is nil and the loop changes nothing.
    TPageDepot* depot = state && !last && fromView && !TBrowserPane_IsPointerMode(pane) ? TBrowserPane_PageDepot(pane)
                                                                                          : nullptr;
    for (const int32_t order : {int32_t(TOVA_EVT_PREV), int32_t(TOVA_EVT_NEXT)}) {
        tova_bool inView = tova_false;
        TRect bounds{};
        const tova_pix near =
            depot ? TPageDepot_NextFocusTargetInView(depot, tova_pix_nil, order, dx, dy, &inView, &bounds) : tova_pix_nil;
        // An item in view that yields no focus target leaves what Fill found for that order.
        if (TPageFocusTarget* target = near ? TPageDepot_TakenTargetOf(pane, near, tova_false) : nullptr) {
            info->fNext[order] = target;
            info->fNextReachable[order] = inView;
            info->fNextRect[order] = bounds;
        }
    }
}

void TBrowserWindow_FocusMoveInfo(TBrowserWindow* window, TBrowserFocusMoveInfo* info, TPageFocusTarget* start,
                                  int32_t dx, int32_t dy)
{
    *info = TBrowserFocusMoveInfo{};
    // The start target is stored before the checks, so the caller gets it back even when the pane
    // has nothing to focus.
    info->fCurrent = start;
    TBrowserPane* pane = nullptr;
    TPageFocusState* state = window ? StateOfWindow(window, &pane) : nullptr;
    if (!state || (state->fMadeCount == 0 && !state->fHead[TOVA_EVT_NEXT]))
        return;
    // What the pane holds depends on its mode: fPointer in pointer mode, fFocused otherwise. A
    // start target given by the caller goes before either.
    TPageFocusTarget* const held = TBrowserPane_IsPointerMode(pane) ? state->fPointer : state->fFocused;
    Fill(TBrowserWindow_Browser(window), pane, start ? start : held, info, dx, dy);
}

void TBrowserWindow_NotifyKeyRelease(TBrowserWindow* window, const TPageEvent* key)
{
    TBrowserPane* pane = TBrowserWindow_FocusedPane(window);
    if (!pane || !key)
        return;
    // The caller's event is const and may be of another type, so a copy is sent as the key-up.
    TPageEvent event = *key;
    event.fType = TOVA_PAGEEVENT_TYPEID_KEYUP;
    // The page's listeners hear the release before the browser acts on it.
    (void)TBrowserPane_SendPageEvent(pane, &event, 0);
}

namespace {
// These two are used before their bodies, which stand in later unnamed namespace blocks of this
// source; all such blocks are one namespace, so the declarations match.
bool Encloses(const TBrowserPane* outer, const TBrowserPane* pane);
void ScrollForFocus(TBrowserWindow* window, TBrowserPane* pane, TPageFocusTarget* target, int32_t dx, int32_t dy,
                    int32_t flags);

// Selects are set apart from the other inputs: their state is not saved when they take the focus,
// and they are checked for a change even when they keep it.
constexpr int32_t kPageInput_Select = 11;

// Whether the pane's document is of a type with the MIME flag.
bool ContentHasMIMEFlag(TBrowserPane* pane, uint32_t flag)
{
    TBrowser* browser = TBrowserPane_Browser(pane);
    TContent* content = pane ? pane->fPageContent : nullptr;
    return browser && content && MIMEInfo_IDTestFlags(&browser->fMIMEInfo, TContent_ContentType(content), flag);
}

// Whether the form control that loses the focus (or keeps it) tells its page it changed.
bool InputChanged(TBrowserPane* oldPane, TPageFocusTarget* oldTarget, TBrowserPane* pane, TPageFocusTarget* target,
                  int32_t flags)
{
    // A negative input type marks a target that is no form control, such as a link, and that has
    // no value to change.
    if (!oldTarget || oldTarget->fInputType < 0)
        return false;
    if (oldTarget->fInputType == kPageInput_Select) {
        // A select activated on a WML card counts as chosen.
        if ((flags & kChangeFocus_ActivateTextInput) && ContentHasMIMEFlag(pane, TOVA_MIMEFLAG_WML)) {
            // Here the choice counts as a change without any comparison, and saving the state
            // makes it the new base for later ones.
            TPageDepot_SaveInputState(oldPane, oldTarget);
            return true;
        }
        return TPageDepot_IsInputChanged(oldPane, oldTarget);
    }
    // A control other than a select reports its edit when it is left, not when the focus is set on
    // it again.
    if (oldPane == pane && oldTarget == target)
        return false;
    return TPageDepot_IsInputChanged(oldPane, oldTarget);
}

void NotifyFocus(TBrowserWindow* window, TBrowserPane* pane, TPageFocusTarget* target, TBrowserPane* oldPane,
                 TPageFocusTarget* oldTarget)
{
    // A class with its own procedure takes over the whole notice: neither the host's controls nor
    // the flag for a control not yet made is touched here.
    if (window->fClass && window->fClass->fFocusNotifyProc) {
        window->fClass->fFocusNotifyProc(window, pane, target, oldPane, oldTarget);
        return;
    }
    // A control taking the focus before its host control is made gets it once shown.
    TPageDepot* depot = target && !target->fPointerKind && target->fInputType >= 0 && target->fPageInput
                            ? TBrowserPane_PageDepot(pane)
                            : nullptr;
    if (depot) {
        // The input is read out as a copy, so the added flag has no effect until the copy is
        // written back.
        TPageInput input = TPageDepot_ReadInput(depot, target->fPageInput);
        input.fInputFlag |= TOVA_PAGEINPUT_FLAG_FOCUS_WHEN_SHOWN;
        TPageDepot_WriteInput(depot, target->fPageInput, input);
    }
    // Host controls are passed for form inputs only; a link or an empty focus is passed as nil,
    // which the release further down tests for.
    void* control = target && target->fInputType >= 0 ? target->fControl : nullptr;
    void* oldControl = oldTarget && oldTarget->fInputType >= 0 ? oldTarget->fControl : nullptr;
    if (TBrowserPane_AWSFocusChange(pane, control, oldPane, oldControl))
        return;
    // A pane drawn into the host's window hears no change: the host's control
    // of a page input that loses the focus would keep the keys, so it is
    // told to give them back (a new control takes them once shown).
    if (oldControl && !control && oldTarget->fPageInput)
        TBrowserPane_AWSFocusControl(oldPane, nullptr);
}

// Whether the target is of the kind the pane's mode moves through.
bool OfModesKind(const TBrowserPane* pane, const TPageFocusTarget* target)
{
    return bool(target->fPointerKind) == bool(TBrowserPane_IsPointerMode(pane));
}

// The target's area of the pane's view redrawn (pointer mode's focus state).
void InvalidateTarget(TBrowserPane* pane, const TPageFocusTarget* target)
{
    TRect rect{}, view{};
    if (!TPageDepot_IsFocusTargetInView(pane, target, 0, 0, &rect))
        return;
    TBrowserPane_PageView(pane, &view);
    // The rectangle comes in page coordinates and the redraw wants those of the view: a target at
    // y 500 in a view scrolled to 450 is redrawn at 50.
    rect.fX -= view.fX;
    rect.fY -= view.fY;
    TBrowserPane_InvalidateRect(pane, &rect);
}

// Moves the focus to the target of the pane, scrolling as the flags say; the
// states, events and the display's focus follow once the pane holds it.
void MoveFocus(TBrowserWindow* window, TBrowserPane* pane, TPageFocusTarget* target, TBrowserPane* oldPane,
               TPageFocusTarget* oldTarget, int32_t dx, int32_t dy, int32_t flags)
{
    // An old target of the other mode's kind hears no blur, but the move goes on. A new target of
    // the wrong kind ends the call before anything scrolls or changes.
    if (oldTarget && !OfModesKind(oldPane, oldTarget))
        oldTarget = nullptr;
    if (target && !OfModesKind(pane, target))
        return;
    // TBrowserWindow_ChangeFocus has already made sure that this pane has a focus state; the code
    // below uses it without a test.
    TPageFocusState* state = TPageDepot_FocusState(pane);
    const bool pointer = TBrowserPane_IsPointerMode(pane);
    // Scrolling comes ahead of the check below, so setting the focus on the target that already
    // holds it still brings it into view, without a second blur and focus. A nil target does not
    // stop there, so clearing the focus runs through to the end.
    ScrollForFocus(window, pane, target, dx, dy, flags);
    if (pane == oldPane && target && target == oldTarget)
        return;
    // Pointer mode keeps a target of its own, and fFocused and fLastFocused stay untouched, so
    // they are still there when the pane leaves that mode.
    if (pointer) {
        state->fPointer = target;
    } else {
        // Focusing the focused target again records nothing.
        if (target && target->fInputType >= 0 && target->fInputType != kPageInput_Select && target != state->fFocused)
            TPageDepot_SaveInputState(pane, target);
        state->fFocused = target;
        if (target)
            state->fLastFocused = target;
    }
    // While a pane is selected, a pane outside it keeps the new target in its own state, but the
    // window's focus does not move and no events are sent. FocusFrame lifts the selection first
    // for this reason.
    if (window->fSelectedPane && !Encloses(window->fSelectedPane, pane))
        return;
    // The root pane is stored as nil, so code that needs the focused pane should ask
    // TBrowserWindow_FocusedPane instead of reading the field.
    window->fFocusedPane = pane == &window->fRootPane ? nullptr : pane;
    // Painting is held while the events and notices run and released by the matching -1 below. A
    // return added between the two would leave the pane's painting held.
    TBrowserPane_HoldPaint(pane, 1);
    // The old target is told before the new one. In pointer mode a redraw of its area takes the
    // place of the event, and each pane goes by its own mode.
    if (oldTarget) {
        if (TBrowserPane_IsPointerMode(oldPane))
            InvalidateTarget(oldPane, oldTarget);
        else
            (void)TPageDepot_SendFocusTargetEvent(oldPane, oldTarget, TOVA_PAGEEVENT_TYPEID_BLUR);
    }
    if (target) {
        if (pointer)
            InvalidateTarget(pane, target);
        else
            (void)TPageDepot_SendFocusTargetEvent(pane, target, TOVA_PAGEEVENT_TYPEID_FOCUS);
    }
    NotifyFocus(window, pane, target, oldPane, oldTarget);
    // The documents hear of the change after their targets, and only when the focus went to
    // another pane.
    if (pane != oldPane) {
        (void)TPageDepot_SendDocumentEvent(oldPane, TOVA_PAGEEVENT_TYPEID_BLUR);
        (void)TPageDepot_SendDocumentEvent(pane, TOVA_PAGEEVENT_TYPEID_FOCUS);
    }
    TBrowserPane_HoldPaint(pane, -1);
    TBrowserPane_UpdateDisplay(pane);
}

// The change told, the new target activated as the flags ask.
void Activate(TBrowserPane* pane, TPageFocusTarget* target, int32_t flags)
{
    // A form control goes through the page editor unless it is disabled, with kChangeFocus_ActNow
    // passed on. Any other target gets a click, and only when that flag is set.
    if (target->fInputType >= 0) {
        TPageLayout* layout = TBrowserPane_PageLayout(pane);
        if (layout && !(target->fInputFlags & kPageInputFlag_Disabled))
            TPageEditor_NotifyElementInput(&layout->fEditor, target->fItem, nullptr,
                                           (flags & kChangeFocus_ActNow) ? tova_true : tova_false);
    } else if (flags & kChangeFocus_ActNow) {
        (void)TPageDepot_SendFocusTargetEvent(pane, target, TOVA_PAGEEVENT_TYPEID_CLICK);
    }
}

}  // namespace

tova_bool TBrowserPane_IsPointerMode(const TBrowserPane* pane)
{
    return pane && (pane->fPaneMode & kPaneMode_Pointer) ? tova_true : tova_false;
}

void TBrowserPane_SetPointerMode(TBrowserPane* pane, tova_bool on)
{
    if (pane)
        pane->fPaneMode = on ? (pane->fPaneMode | kPaneMode_Pointer) : (pane->fPaneMode & ~kPaneMode_Pointer);
}

// The steps are the change told to the old control, the move itself, then the activation of the
// new target. The result is 1 when a change was told and 0 otherwise, so it does not say whether
// the focus moved.
int32_t TBrowserWindow_ChangeFocus(TBrowserWindow* window, TBrowserPane* pane, TPageFocusTarget* target, int32_t dx,
                                   int32_t dy, int32_t flags)
{
    TPageFocusState* state = TPageDepot_FocusState(pane);
    if (!window || !state)
        return 0;
    TBrowserPane* oldPane = TBrowserWindow_FocusedPane(window);
    TPageFocusState* oldState = TPageDepot_FocusState(oldPane);
    // The mode is that of the pane losing the focus; MoveFocus looks up the new pane's mode
    // itself.
    const bool pointer = TBrowserPane_IsPointerMode(oldPane);
    TPageFocusTarget* oldTarget = !oldState ? nullptr : pointer ? oldState->fPointer : oldState->fFocused;
    // A form control that loses the focus after an edit tells its page so.
    const bool changed = !pointer && InputChanged(oldPane, oldTarget, pane, target, flags);
    // This block runs with oldTarget set, since InputChanged answers false without one.
    if (changed) {
        TPageEventBag bag{oldPane};
        TPageEvent event{};
        event.fType = TOVA_PAGEEVENT_TYPEID_CHANGE;
        event.fTarget = oldTarget;
        event.fFlags = kPageEvent_ElementIsTarget;
        (void)TPageDepot_CallDefaultAction(&bag, &event, oldTarget->fItem, 0);
        // Saving the state here makes the value just reported the new base, so that the same edit
        // is not told again at the next move.
        TPageDepot_SaveInputState(oldPane, oldTarget);
        // The page's own handlers and listeners hear it too, before the blur.
        (void)TPageDepot_SendFocusTargetEvent(oldPane, oldTarget, TOVA_PAGEEVENT_TYPEID_CHANGE);
    }
    MoveFocus(window, pane, target, oldPane, oldTarget, dx, dy, flags);
    // Activation needs a change as well as the flag. A select chosen on a WML card meets both,
    // because InputChanged counts it as changed.
    if (changed && target && (flags & kChangeFocus_ActivateTextInput))
        Activate(pane, target, flags);
    // The host is woken even when MoveFocus stopped early, as a change event or a scroll may have
    // left work to do.
    TBrowser_WakeUpHost(TBrowserWindow_Browser(window));
    return changed ? 1 : 0;
}

void TBrowserWindow_RefocusIfFocused(TBrowserWindow* window, TBrowserPane* pane, TPageFocusTarget* target)
{
    // The focus is cleared, by a change to a nil target, and only if this target still holds it in
    // the window's focused pane. An edit of the control is therefore still told to its page.
    if (window && pane && TBrowserWindow_FocusedPane(window) == pane && TBrowserPane_FocusedTarget(pane) == target)
        (void)TBrowserWindow_ChangeFocus(window, pane, nullptr, 0, 0, 0);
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
    // The size set by TBrowserPane_SetPageGeometry wins, and the host fills in what is missing
    // side by side: with a kept width of 320 and height 0, the width stays 320 and the height
    // comes from the host.
    if (width <= 0 || height <= 0) {
        using PaneSize = void (*)(void* hostPane, int32_t* width, int32_t* height);
        void* const* display = TBrowser_AWSInterface(TBrowserPane_Browser(pane));
        void* host = TBrowserPane_HostPane(pane);
        // A window on another device (the null one) has no host panes: its device answers for them.
        const bool own_device = pane->fWindow && pane->fWindow->fDisplayDevice != TOVA_AWS_DEVICE_DISPLAY;
        // The other device's table replaces the browser's own, and its size procedure is called
        // even though the host pane may be nil.
        if (own_device) {
            const TAWSInterface* device = TBrowserWindow_DisplayInterface(pane->fWindow);
            display = device ? device->fWords : nullptr;
        }
        int32_t hostWidth = 0, hostHeight = 0;
        // Without a table, a host pane or the procedure, the missing sides stay 0.
        if (display && (host || own_device) && display[kCoreAWS_GetPaneSize])
            reinterpret_cast<PaneSize>(display[kCoreAWS_GetPaneSize])(host, &hostWidth, &hostHeight);
        width = width > 0 ? width : hostWidth;
        height = height > 0 ? height : hostHeight;
    }
    outView->fWidth = width;
    outView->fHeight = height;
}

void TBrowserPane_PageSize(TBrowserPane* pane, int32_t* outWidth, int32_t* outHeight)
{
    // The page size falls back in steps: the size set with the geometry, then for the height the
    // pane's scroll extent, and last the view, as if the page just filled it.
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
        // The scroll extent is kept equal to the page height because TBrowserPane_PageSize falls
        // back on it.
        pane->fScrollExtentY = pageHeight;
    }
}

TPageFocusTarget* TBrowserPane_FocusedTarget(TBrowserPane* pane)
{
    // This is the key focus in either mode; the target under pointer mode is in fPointer.
    const TPageFocusState* state = TPageDepot_FocusState(pane);
    return state ? state->fFocused : nullptr;
}

tova_bool TBrowserPane_IsSelectImageMode(TBrowserPane* pane)
{
    const TPageFocusState* state = TPageDepot_FocusState(pane);
    return state ? state->fSelectImageMode : tova_false;
}

// ---- Display settings ----------------------------------------------------------------------------

namespace {

// The settings' words by position.
enum : int32_t {
    // These positions index TBrowserWindowSettings as an array of 32-bit words, so they must
    // follow its layout: a field put in or taken out ahead of one of them shifts the words that
    // the tables below read and write.
    kWord_Display = 0,
    kWord_Style = 1,
    kWord_Scale1 = 2,
    kWord_Scale2 = 3,
    kWord_Scale3 = 4,
    kWord_CSSMedia = 5,
    kWord_Mode = 7,
    kWord_TableLayout = 8,
    kWord_AutoLoadImageBound = 9,
    kWord_DispensableImageBound = 11,
    kWord_WindowValueA = 12,
    kWord_InclusionQueryMask = 15,
    kWord_FocusMode = 16,
};

uint32_t* Words(TBrowserWindowSettings* settings) { return reinterpret_cast<uint32_t*>(settings); }
const uint32_t* Words(const TBrowserWindowSettings* settings)
{
    return reinterpret_cast<const uint32_t*>(settings);
}

// A flag bit that a preference sets, either when it is non-zero or when it is zero.
struct PrefBit {
    // The row for preference 52 sets display bit 0x4 when the preference is not zero; the row for
    // preference 2 sets style bit 0x10 when it is zero.
    int32_t fWord;
    uint32_t fBit;
    int32_t fPref;
    bool fWhenZero;
};
// This preference is read twice: zero sets display bit 0x8 through the table, and
// kBrowserTableDisplay_Fold sets the fold bit in TBrowserWindow_InitSettings.
constexpr int32_t kPref_TableDisplay = 35;
constexpr PrefBit kPrefBits[] = {
    {kWord_Display, 0x4, 52, false},   {kWord_Display, 0x8, kPref_TableDisplay, true},    {kWord_Display, 0x10, 44, true},
    {kWord_Display, 0x20, 45, true},   {kWord_Display, 0x40, 47, true},   {kWord_Display, 0x80, 175, true},
    {kWord_Display, 0x100, 78, true},  {kWord_Display, 0x200, 150, false}, {kWord_Display, 0x400, 152, false},
    {kWord_Style, 0x8, 72, true},      {kWord_Style, 0x10, 2, true},      {kWord_Style, 0x2000, 41, true},
    {kWord_Style, 0x4000, 48, true},   {kWord_Style, 0x8000, 5, false},   {kWord_Style, 0x20000, 144, false},
};

// A bit group of the style word that holds a preference's value.
struct PrefField {
    // The value is shifted, then masked, so too large a value loses its upper bits instead of
    // spilling into other fields. For preference 14, a value of 3 is stored as 0x60, while 70
    // becomes 0x8C0, is cut to 0xC0 and reads back as 6.
    uint32_t fMask;
    int32_t fShift;
    int32_t fPref;
};
constexpr PrefField kStyleFields[] = {{0x7, 0, 70}, {0x7E0, 5, 14}, {0x1800, 11, 148}};

// A value word taken as the preference stands.
struct PrefValue {
    int32_t fWord;
    int32_t fPref;
};
constexpr PrefValue kPrefValues[] = {
    {kWord_Scale1, 88}, {kWord_Scale2, 159}, {kWord_Scale3, 71}, {kWord_Mode, 158}, {kWord_TableLayout, 4},
    {kWord_AutoLoadImageBound, 9}, {kWord_DispensableImageBound, 32}, {kWord_WindowValueA, 36},
    {13, 85}, {14, 168}, {kWord_InclusionQueryMask, 143},
};

// What a parent passes on under which mask bit: bits of a flag word, or a
// whole word (`fBits` 0). Mask 0 is the first inheritance mask, 1 the second.
struct Inherited {
    int32_t fWord;
    uint32_t fBits;
    int32_t fMask;
    uint32_t fMaskBit;
};
// Rows that belong together share a mask bit: the display bits 0x1 and 0x2 travel with the scale
// words they describe, and the fold bit with 0x8. Splitting such a pair would let a window take a
// parent's scale without its bit. Display bits 0x20 and 0x40 have no row and stay the window's
// own.
constexpr Inherited kInherited[] = {
    {kWord_Display, 0x1, 0, kInheritA_Scale1},
    {kWord_Display, 0x2, 0, kInheritA_Scale2},
    {kWord_Display, 0x4, 0, kInheritA_Display4},
    {kWord_Display, 0x8, 0, kInheritA_Display8},
    {kWord_Display, kWindowDisplay_TablesFold, 0, kInheritA_Display8},
    {kWord_Display, 0x10, 0, kInheritA_Display10},
    {kWord_Display, 0x80, 1, kInheritB_Display80},
    {kWord_Display, 0x100, 1, kInheritB_Display100},
    {kWord_Display, 0x200, 0, kInheritA_Display200},
    {kWord_Display, 0x400, 0, kInheritA_Display400},
    {kWord_Style, 0x7, 0, kInheritA_Style7},
    {kWord_Style, 0x7E0, 0, kInheritA_Style7E0},
    {kWord_Style, 0x1800, 0, kInheritA_Style1800},
    {kWord_Style, 0x8, 0, kInheritA_Style8},
    {kWord_Style, 0x10, 0, kInheritA_Style10},
    {kWord_Style, 0x2000, 0, kInheritA_Style2000},
    {kWord_Style, 0x4000, 0, kInheritA_Style4000},
    {kWord_Style, 0x8000, 0, kInheritA_Style8000},
    {kWord_Scale1, 0, 0, kInheritA_Scale1},
    {kWord_Scale2, 0, 0, kInheritA_Scale2},
    {kWord_Scale3, 0, 0, kInheritA_Scale3},
    {kWord_CSSMedia, 0, 0, kInheritA_CSSMediaTypes},
    {kWord_Mode, 0, 0, kInheritA_Mode},
    {kWord_TableLayout, 0, 0, kInheritA_TableLayout},
    {kWord_AutoLoadImageBound, 0, 0, kInheritA_AutoLoadImageBound},
    {kWord_DispensableImageBound, 0, 0, kInheritA_DispensableImageBound},
    {kWord_WindowValueA, 0, 0, kInheritA_WindowValueA},
    {kWord_InclusionQueryMask, 0, 0, kInheritA_InclusionQueryMask},
    {kWord_FocusMode, 0, 0, kInheritA_FocusMode},
};

// Every media set matches the rules for all media (bit 0).
uint32_t DeriveMedia(uint32_t set) { return set | 0x1u; }

// `browser_display` is the display word the browser's own settings give a
// new window, before anything is inherited from a parent.
void Derive(TBrowserWindowSettings* settings, uint32_t browser_display)
{
    settings->fCSSMediaDerived = DeriveMedia(settings->fCSSMediaTypes);
    const bool fits = (settings->fDisplayFlags & 0x4) != 0;
    const bool modeTwo = settings->fMode == 2;
    // The flags are built from zero. With display bit 0x4 and mode 2 they come to 0x8, 0x60 and
    // 0x80, together 0xE8.
    uint32_t derived = 0;
    if (fits)
        derived |= 0x8;
    if (modeTwo)
        derived |= 0x60;
    // This bit looks at the display word from before the inheritance, so a parent cannot pass it
    // on.
    if (browser_display & 0x800)
        derived |= 0x1000;
    if (fits && modeTwo)
        derived |= 0x80;
    settings->fLayoutFlags = derived;
}

void SetScale(TBrowserWindow* window, int32_t which, uint32_t bit, int32_t numerator, int32_t denominator)
{
    // The product is taken in 64 bits so that large values do not overflow. It refuses a zero on
    // either side, which also keeps the division below from dividing by zero, and values of
    // opposite sign.
    if (!window || int64_t(numerator) * denominator <= 0)
        return;
    TBrowserWindowSettings& settings = window->fSettings;
    // Equal values mean the plain size: the factor is 0x100 and the display bit is cleared, so
    // that the bit shows whether a scale is in force.
    if (numerator == denominator) {
        settings.fScale[which] = 0x100;
        settings.fDisplayFlags &= ~bit;
        return;
    }
    // The factor counts in 256ths and is cut, not rounded: 3/2 gives 384 and 1/3 gives 85. A
    // result too large for the field is held at INT32_MAX.
    const int64_t factor = int64_t(numerator) * 256 / denominator;
    settings.fScale[which] = int32_t(factor > INT32_MAX ? INT32_MAX : factor);
    settings.fDisplayFlags |= bit;
}

}  // namespace

void TBrowserWindow_InitSettings(TBrowserWindow* window, const TBrowserWindow* parent)
{
    const TBrowser* browser = window->fBrowser;
    // The settings are put together in a local copy and stored in the window at the end, so the
    // window does not show a half-made state on the way.
    TBrowserWindowSettings own{};
    uint32_t* words = Words(&own);
    for (const PrefValue& row : kPrefValues)
        words[row.fWord] = uint32_t(TBrowser_PrefInteger(browser, row.fPref));
    own.fFontSizeBase = int16_t(TBrowser_PrefInteger(browser, 15));
    own.fFocusMode = TBrowser_PrefInteger(browser, 110) ? 16 : 1;
    // The preferences give the scales in the same 256ths as SetScale, so a value other than 0x100
    // has to set the matching display bit here too.
    if (own.fScale[0] != 0x100)
        own.fDisplayFlags |= 0x1;
    if (own.fScale[1] != 0x100)
        own.fDisplayFlags |= 0x2;
    for (const PrefBit& row : kPrefBits) {
        const bool zero = TBrowser_PrefInteger(browser, row.fPref) == 0;
        if (zero == row.fWhenZero)
            words[row.fWord] |= row.fBit;
    }
    for (const PrefField& row : kStyleFields)
        own.fStyleFlags |= (uint32_t(TBrowser_PrefInteger(browser, row.fPref)) << row.fShift) & row.fMask;
    if (TBrowser_PrefInteger(browser, kPref_TableDisplay) == kBrowserTableDisplay_Fold)
        own.fDisplayFlags |= kWindowDisplay_TablesFold;
    // The word is kept now because the parent's bits may overwrite it below, while Derive needs
    // the window's own.
    const uint32_t browser_display = own.fDisplayFlags;
    if (parent) {
        const uint32_t masks[2] = {uint32_t(TBrowser_PrefInteger(browser, kBrowserPref_InheritMaskA)),
                                   uint32_t(TBrowser_PrefInteger(browser, kBrowserPref_InheritMaskB))};
        const uint32_t* from = Words(&parent->fSettings);
        for (const Inherited& row : kInherited) {
            // A row counts only when the preference mask holds its bit; otherwise the window keeps
            // what its own preferences gave.
            if (!(masks[row.fMask] & row.fMaskBit))
                continue;
            // For a bit row just the named bits are replaced. With an own style of 0x15, a
            // parent's 0x3A and the row for 0x7, 0x10 is kept, 0x2 is taken over and the result is
            // 0x12.
            words[row.fWord] = row.fBits ? (words[row.fWord] & ~row.fBits) | (from[row.fWord] & row.fBits)
                                         : from[row.fWord];
        }
    }
    // Deriving has to follow the inheritance, since it reads the final display bits, mode and
    // media set.
    Derive(&own, browser_display);
    own.fReserved[4] = 5;
    own.fReserved[5] = 10;
    own.fReserved[7] = INT_MAX;
    window->fSettings = own;
}

void TBrowserWindow_SetScale1(TBrowserWindow* window, int32_t numerator, int32_t denominator)
{
    SetScale(window, 0, 0x1, numerator, denominator);
}

void TBrowserWindow_SetDrawMagnification(TBrowserWindow* window, int32_t numerator, int32_t denominator)
{
    TBrowser* browser = TBrowserWindow_Browser(window);
    // The window's settings are not touched: without a magnification procedure, or with a value of
    // 0 or less, the call does nothing.
    if (browser && browser->fDrawMagnificationProc && numerator > 0 && denominator > 0)
        browser->fDrawMagnificationProc(window, numerator, denominator);
}

void TBrowserWindow_SetScale2(TBrowserWindow* window, int32_t numerator, int32_t denominator)
{
    SetScale(window, 1, 0x2, numerator, denominator);
}

void TBrowserWindow_SetScale3(TBrowserWindow* window, int32_t numerator, int32_t denominator)
{
    if (!window || int64_t(numerator) * denominator <= 0)
        return;
    // This scale has no display bit, so SetScale does not fit; equal values come out as 256 by the
    // division alone.
    const int64_t factor = int64_t(numerator) * 256 / denominator;
    window->fSettings.fScale[2] = int32_t(factor > INT32_MAX ? INT32_MAX : factor);
}

void TBrowserWindow_SetCSSMediaTypes(TBrowserWindow* window, uint32_t set)
{
    if (!window)
        return;
    window->fSettings.fCSSMediaTypes = set;
    // The derived set is renewed along with the set itself, so the two do not drift apart after
    // TBrowserWindow_InitSettings.
    window->fSettings.fCSSMediaDerived = DeriveMedia(set);
}

void TBrowserWindow_SetFocusMode(TBrowserWindow* window, tova_bool on)
{
    if (window)
        window->fSettings.fFocusMode = on ? 16 : 1;
}

// ---- The ring of windows ------------------------------------------------------------------------

void TBrowserWindow_LinkIntoRing(TBrowserWindow* window)
{
    TBrowserWindowClass* klass = window->fClass;
    if (TBrowserWindow* head = klass->fBrowserWindow) {
        // A new window goes in right after the head, which stays the head: with A and B in the
        // ring, adding C gives A, C, B.
        window->fNext = head->fNext;
        head->fNext = window;
    } else {
        // A lone window points to itself, so the ring is closed from the start. A non-nil fNext
        // also tells TBrowserWindow_UnlinkFromRing that the window is in it.
        window->fNext = window;
        klass->fBrowserWindow = window;
    }
    // The browser's own list of every window keeps the same order after its first.
    TBrowser* browser = window->fBrowser;
    // A window that already has a handle keeps it. The counter starts over after INT32_MAX, and as
    // it is raised before use, the next handle is then 1; 0 stays the mark for none.
    if (window->fPaneHandle == 0) {
        if (browser->fLastPaneHandle == INT32_MAX)
            browser->fLastPaneHandle = 0;
        window->fPaneHandle = ++browser->fLastPaneHandle;
    }
    if (TBrowserWindow* first = browser->fWindows) {
        window->fBrowserNext = first->fBrowserNext;
        first->fBrowserNext = window;
    } else {
        // Unlike the class's ring, the browser's list ends in nil.
        window->fBrowserNext = nullptr;
        browser->fWindows = window;
    }
}

void TBrowserWindow_UnlinkFromRing(TBrowserWindow* window)
{
    TBrowserWindowClass* klass = window->fClass;
    if (window->fNext) {
        // The ring has no backward links, so the one before is found by going round. For a lone
        // window that is the window itself.
        TBrowserWindow* before = window;
        while (before->fNext != window)
            before = before->fNext;
        before->fNext = window->fNext;
        // This test needs the window's own fNext, where a lone window points to itself, so the
        // link is cleared only afterwards.
        if (klass->fBrowserWindow == window)
            klass->fBrowserWindow = window->fNext == window ? nullptr : window->fNext;
        window->fNext = nullptr;
    }
    TBrowser* browser = window->fBrowser;
    // Walking the links rather than the windows lets the first window be taken out in the same way
    // as the others. A window that is not in the list leaves it as it was.
    for (TBrowserWindow** link = &browser->fWindows; *link; link = &(*link)->fBrowserNext) {
        if (*link == window) {
            *link = window->fBrowserNext;
            window->fBrowserNext = nullptr;
            return;
        }
    }
}

// ---- Frames -------------------------------------------------------------------------------------

namespace {

constexpr uint32_t kFrameSetFlags = TOVA_PANE_FRAMESET | TOVA_PANE_FRAMESET_NEST;
// More panes than a browser holds never come into one window.
constexpr int32_t kFrameListCapacity = 2 * kBrowserPane_Max;

bool IsFrameSet(const TBrowserPane* pane) { return (pane->fPage.fFlags & kFrameSetFlags) != 0; }

bool Encloses(const TBrowserPane* outer, const TBrowserPane* pane)
{
    // The walk starts at the pane itself, so a pane encloses itself; a nil pane is enclosed by
    // none.
    for (const TBrowserPane* p = pane; p; p = p->fPage.fParent)
        if (p == outer)
            return true;
    return false;
}

// The limit's subtree in document order; with `skipIFrames` the inline-frame
// roots below the limit are neither listed nor entered.
struct FrameList {
    TBrowserPane* fPanes[kFrameListCapacity];
    int32_t fCount;
};

void Collect(FrameList* list, TBrowserPane* pane, const TBrowserPane* limit, bool skipIFrames)
{
    // The limit is let through even when it is an inline-frame root, or a search within such a
    // frame would list nothing.
    if (pane != limit && skipIFrames && (pane->fPage.fFlags & TOVA_PANE_IFRAMEROOT))
        return;
    // Panes beyond the capacity are left out of the list rather than written past its end.
    if (list->fCount < kFrameListCapacity)
        list->fPanes[list->fCount++] = pane;
    // A pane goes into the list ahead of its children, and the children in sibling order, which
    // gives document order.
    for (TBrowserPane* child = pane->fFirstChild; child; child = child->fNextSibling)
        Collect(list, child, limit, skipIFrames);
}

// The start pane (given or focused), the limit, and the panes in order with the start's index (-1 none).
int32_t FramesAround(TBrowserWindow* window, TBrowserPane* from, tova_bool withinIFrame, FrameList* list,
                     TBrowserPane** outStart)
{
    TBrowserPane* start = from ? from : TBrowserWindow_FocusedPane(window);
    // Outside any inline frame TBrowserWindow_IFrameRootPane gives the root pane, so both cases
    // then start from the same limit. The inline frames are still left out when withinIFrame is
    // set.
    TBrowserPane* limit = withinIFrame ? TBrowserWindow_IFrameRootPane(window, start) : &window->fRootPane;
    if (!start)
        start = limit;
    list->fCount = 0;
    Collect(list, limit, limit, withinIFrame != 0);
    *outStart = start;
    // A start pane that Collect left out, or one outside the limit, is not found and gives -1.
    for (int32_t i = 0; i < list->fCount; ++i)
        if (list->fPanes[i] == start)
            return i;
    return -1;
}

tova_bool FocusFrame(TBrowserWindow* window, TBrowserPane* pane)
{
    if (!pane)
        return tova_false;
    // The selection has to go first, or MoveFocus would stop before the window's focus moves. The
    // change that follows passes the target the pane already holds, so a frame gets its own focus
    // back.
    if (window->fSelectedPane && !Encloses(window->fSelectedPane, pane))
        (void)TBrowserWindow_SelectPane(window, nullptr);
    (void)TBrowserWindow_ChangeFocus(window, pane, TBrowserPane_FocusedTarget(pane), 0, 0, 0);
    return tova_true;
}

}  // namespace

tova_bool TBrowserPane_CanFocus(const TBrowserPane* pane)
{
    if (!pane)
        return tova_false;
    const uint32_t flags = pane->fPage.fFlags;
    // Frame sets only divide the space among their frames, so the focus goes past them; a pane
    // also has to be started and not be waiting for reuse.
    return (flags & TOVA_PANE_STARTED) && !(flags & (kFrameSetFlags | TOVA_PANE_WAITING_REUSE)) ? tova_true
                                                                                                 : tova_false;
}

tova_bool TBrowserWindow_SelectPane(TBrowserWindow* window, TBrowserPane* pane)
{
    if (!window)
        return tova_false;
    TBrowserPane* root = &window->fRootPane;
    if (window->fSelectedPane == root) {
        tovaDebugAssertFailPeer("self->fSelectedPane != self->fRootPane", __FILE__, __LINE__, nullptr, nullptr);
        window->fSelectedPane = nullptr;
    }
    if (pane) {
        // Selections do not replace each other: the one in force has to be lifted with a nil pane
        // before another pane can be chosen.
        if (window->fSelectedPane || pane == root || !TBrowserPane_CanFocus(pane))
            return tova_false;
        TBrowserPane* before = window->fSelectedPane;
        // The window names the pane before the pane is told, so the pane finds itself selected
        // during the call; if it refuses, the old value is put back.
        window->fSelectedPane = pane;
        if (!TBrowserPane_SelectPane(pane, tova_true)) {
            window->fSelectedPane = before;
            return tova_false;
        }
        window->fSelectionCleared = 0;
        return tova_true;
    }
    TBrowserPane* selected = window->fSelectedPane;
    if (!selected)
        return tova_false;
    // Here too the window's field changes first, and the result is the pane's own answer.
    window->fSelectedPane = nullptr;
    return TBrowserPane_SelectPane(selected, tova_false);
}

TBrowserPane* TBrowserWindow_ParentFramePane(TBrowserWindow* window, TBrowserPane* pane)
{
    if (!window)
        return nullptr;
    TBrowserPane* start = pane ? pane : TBrowserWindow_FocusedPane(window);
    // Frame sets are stepped over, so the answer is the nearest enclosing pane that is not one, or
    // nil at the top.
    for (TBrowserPane* up = start ? start->fPage.fParent : nullptr; up; up = up->fPage.fParent)
        if (!IsFrameSet(up))
            return up;
    return nullptr;
}

TBrowserPane* TBrowserWindow_IFrameRootPane(TBrowserWindow* window, TBrowserPane* pane)
{
    // The given pane counts too: an inline-frame root is its own answer.
    for (TBrowserPane* p = pane; p; p = p->fPage.fParent)
        if (p->fPage.fFlags & TOVA_PANE_IFRAMEROOT)
            return p;
    return window ? &window->fRootPane : nullptr;
}

namespace {

// The first pane that can take the focus walking the frames round from the
// start (after it forward, before it backward), the start passed over; a start
// not among them stands just outside the list's end it walks away from.
TBrowserPane* FocusableFrameRound(TBrowserWindow* window, TBrowserPane* from, tova_bool withinIFrame,
                                  int32_t direction)
{
    if (!window)
        return nullptr;
    FrameList list;
    TBrowserPane* start = nullptr;
    const int32_t at = FramesAround(window, from, withinIFrame, &list, &start);
    // A start outside the list is given the place before the first entry going forward and after
    // the last going backward, so the first step lands on an end of the list.
    const int32_t origin = at >= 0 ? at : direction > 0 ? -1 : list.fCount;
    for (int32_t step = 1; step <= list.fCount; ++step) {
        // The remainder of a negative number is negative in C++, hence the second addition. In a
        // list of 4, going back from index 0 gives -1, then 3; going forward from 3 gives 0.
        const int32_t i = ((origin + direction * step) % list.fCount + list.fCount) % list.fCount;
        // The last step of a full round comes back to the start, which is passed over, so a window
        // with one frame has no next one.
        if (i != at && TBrowserPane_CanFocus(list.fPanes[i]))
            return list.fPanes[i];
    }
    return nullptr;
}

}  // namespace

TBrowserPane* TBrowserWindow_NextFramePane(TBrowserWindow* window, TBrowserPane* from, tova_bool withinIFrame)
{
    return FocusableFrameRound(window, from, withinIFrame, 1);
}

TBrowserPane* TBrowserWindow_PrevFramePane(TBrowserWindow* window, TBrowserPane* from, tova_bool withinIFrame)
{
    return FocusableFrameRound(window, from, withinIFrame, -1);
}

tova_bool TBrowserWindow_HasNextFrame(TBrowserWindow* window, tova_bool withinIFrame)
{
    return TBrowserWindow_NextFramePane(window, nullptr, withinIFrame) ? tova_true : tova_false;
}

tova_bool TBrowserWindow_FocusNextFrame(TBrowserWindow* window, tova_bool withinIFrame)
{
    // The window is tested here because FocusFrame reads it without a check once it has a pane.
    return window ? FocusFrame(window, TBrowserWindow_NextFramePane(window, nullptr, withinIFrame)) : tova_false;
}

tova_bool TBrowserWindow_FocusPrevFrame(TBrowserWindow* window, tova_bool withinIFrame)
{
    return window ? FocusFrame(window, TBrowserWindow_PrevFramePane(window, nullptr, withinIFrame)) : tova_false;
}

tova_bool TBrowserWindow_FocusParentFrame(TBrowserWindow* window)
{
    return window ? FocusFrame(window, TBrowserWindow_ParentFramePane(window, nullptr)) : tova_false;
}

void TBrowserWindow_SetHighlightPane(TBrowserWindow* window, TBrowserPane* pane)
{
    if (!window)
        return;
    TBrowserPane* before = window->fHighlightPane;
    // Setting the same pane again redraws it once, not twice.
    if (before && before != pane)
        TBrowserPane_RedrawAll(window->fBrowser, before);
    window->fHighlightPane = pane;
    if (pane)
        TBrowserPane_RedrawAll(window->fBrowser, pane);
}

tova_bool TBrowserWindow_IsTargetVisible(TBrowserWindow* window, TBrowserPane* pane, TPageFocusTarget* target)
{
    // A pane of another window counts as not visible, even if it shows there.
    if (!window || !pane || pane->fWindow != window)
        return tova_false;
    if (!(pane->fPage.fFlags & TOVA_PANE_STARTED) || (pane->fPage.fFlags & TOVA_PANE_WAITING_REUSE))
        return tova_false;
    TRect visible;
    if (!TBrowserPane_VisibleRect(pane, &visible))
        return tova_false;
    if (!target)
        return tova_true;
    // The target's page rectangle in the pane's view coordinates.
    TRect view;
    TBrowserPane_PageView(pane, &view);
    // A target at page y 500 in a view scrolled to 450 lies at 50, which can then be compared with
    // the visible rectangle.
    const TRect shown{target->fRect.fX - view.fX, target->fRect.fY - view.fY, target->fRect.fWidth,
                      target->fRect.fHeight};
    TRect meet;
    // One visible part is enough, but a target that merely touches the edge meets it in an empty
    // rectangle and does not count.
    return TRect_IntersectRect(&shown, &visible, &meet) && !TRect_IsEmpty(&meet) ? tova_true : tova_false;
}

// ---- Scrolling through enclosing panes ----------------------------------------------------------

namespace {

// Scrolls the pane by what its page allows of (dx, dy); the distance taken.
void ScrollWithinPage(TBrowserPane* pane, int32_t dx, int32_t dy, int32_t* outX, int32_t* outY)
{
    *outX = *outY = 0;
    // Frame sets do not scroll themselves; the outputs are already 0, so callers carry the whole
    // distance further.
    if (IsFrameSet(pane) || (dx == 0 && dy == 0))
        return;
    TRect view;
    TBrowserPane_PageView(pane, &view);
    int32_t pageWidth = 0, pageHeight = 0;
    TBrowserPane_PageSize(pane, &pageWidth, &pageHeight);
    // The sums are made in 64 bits, as a large distance added to the scroll position could
    // overflow 32.
    const int64_t wantX = int64_t(view.fX) + dx, wantY = int64_t(view.fY) + dy;
    // A page no larger than its view has 0 as its furthest position. With a view 200 high at y 100
    // on a page of 400, a wish for 150 more aims at 250, is held at 200 and takes 100.
    const int32_t maxX = pageWidth > view.fWidth ? pageWidth - view.fWidth : 0;
    const int32_t maxY = pageHeight > view.fHeight ? pageHeight - view.fHeight : 0;
    const int32_t x = int32_t(wantX < 0 ? 0 : wantX > maxX ? maxX : wantX);
    const int32_t y = int32_t(wantY < 0 ? 0 : wantY > maxY ? maxY : wantY);
    *outX = x - view.fX;
    *outY = y - view.fY;
    // The pane is told to scroll only if its position really changes.
    if (*outX != 0 || *outY != 0)
        TBrowser_PaneScrollTo(pane->fWindow->fBrowser, pane, x, y);
}

// How far a view must move along one axis so that [low, high) shows in [viewLow, viewHigh).
int32_t IntoView(int32_t low, int32_t high, int32_t viewLow, int32_t viewHigh)
{
    if (low < viewLow)
        return low - viewLow;
    if (high > viewHigh) {
        // The smaller move wins. For a view of 0 to 200, a span of 180 to 260 moves by 60 and
        // shows its end. A span of 100 to 500 does not fit, so it moves by 100 and shows its start
        // instead of moving 300.
        const int32_t byEnd = high - viewHigh, byStart = low - viewLow;
        return byEnd < byStart ? byEnd : byStart;
    }
    return 0;
}

// The part of a positive (negative) distance that brings [low, high) into [viewLow, viewHigh).
int32_t Limited(int32_t distance, int32_t low, int32_t high, int32_t viewLow, int32_t viewHigh)
{
    if (distance > 0) {
        // With a distance of 50 and a span of 150 to 220 in a view of 0 to 200, 20 lies beyond the
        // end, so 20 is the answer. A span already inside gives 0.
        const int32_t beyond = high > viewHigh ? high - viewHigh : 0;
        return distance < beyond ? distance : beyond;
    }
    if (distance < 0) {
        const int32_t before = low < viewLow ? low - viewLow : 0;
        return distance > before ? distance : before;
    }
    return 0;
}

// The rectangle, in the pane's view coordinates, mapped up into the ancestor's; false when a position is unknown.
bool MapUp(TBrowserPane* pane, TBrowserPane* ancestor, TRect* rect)
{
    // On failure the rectangle may be mapped part of the way, so callers that need the original
    // pass a copy. A pane that is its own ancestor leaves it unchanged.
    for (TBrowserPane* p = pane; p != ancestor; p = p->fPage.fParent)
        if (!p->fPage.fParent || !TBrowserPane_PositionInParent(p, rect))
            return false;
    return true;
}

// Scrolls the pane so that the target's page rectangle shows in its view; whether it moved.
bool ScrollTargetIntoPane(TBrowserPane* pane, const TPageFocusTarget* target)
{
    TRect page;
    TBrowserPane_PageView(pane, &page);
    // The target's rectangle and the page view are both in page coordinates, so they are compared
    // without mapping.
    const TRect& r = target->fRect;
    int32_t tookX = 0, tookY = 0;
    ScrollWithinPage(pane, IntoView(r.fX, r.fX + r.fWidth, page.fX, page.fX + page.fWidth),
                     IntoView(r.fY, r.fY + r.fHeight, page.fY, page.fY + page.fHeight), &tookX, &tookY);
    return tookX != 0 || tookY != 0;
}

bool IsShown(const TBrowserPane* pane)
{
    return (pane->fPage.fFlags & TOVA_PANE_STARTED) && !(pane->fPage.fFlags & TOVA_PANE_WAITING_REUSE);
}

}  // namespace

tova_bool TBrowserWindow_ScrollBy(TBrowserWindow* window, TBrowserPane* pane, int32_t dx, int32_t dy)
{
    if (!window || !pane)
        return tova_false;
    tova_bool scrolled = tova_false;
    int32_t restX = dx, restY = dy;
    TRect r;
    // This rectangle is the pane's own view; it is mapped into each parent in turn to tell how
    // much of the pane those views still hide.
    TBrowserPane_ViewRect(pane, &r);
    for (TBrowserPane* p = pane;;) {
        if (p->fPage.fFlags & TOVA_PANE_WAITING_REUSE)
            break;
        int32_t askX = restX, askY = restY;
        // The pane itself may take the whole distance. An enclosing pane gets only as much as
        // brings the pane into its view, so the outer pages do not run on past it.
        if (p != pane) {
            TRect view;
            TBrowserPane_ViewRect(p, &view);
            askX = Limited(restX, r.fX, r.fX + r.fWidth, view.fX, view.fX + view.fWidth);
            askY = Limited(restY, r.fY, r.fY + r.fHeight, view.fY, view.fY + view.fHeight);
        }
        int32_t tookX = 0, tookY = 0;
        ScrollWithinPage(p, askX, askY, &tookX, &tookY);
        if (tookX != 0 || tookY != 0) {
            scrolled = tova_true;
            // What a pane could not take goes on to its parent: of a wish for 100, a pane that
            // takes 30 leaves 70.
            restX -= tookX;
            restY -= tookY;
            if (p != pane) {
                // When an enclosing pane scrolls, the inner pane moves in its view, so the
                // rectangle follows before it is mapped further up. The pane's own scrolling moves
                // its contents and not its place.
                r.fX -= tookX;
                r.fY -= tookY;
            }
        }
        TBrowserPane* parent = p->fPage.fParent;
        // A selected pane keeps the scrolling to itself: what is left over does not reach the
        // panes around it.
        if (!parent || p == window->fSelectedPane || (restX == 0 && restY == 0))
            break;
        if (!TBrowserPane_PositionInParent(p, &r))
            break;
        p = parent;
    }
    return scrolled;
}

tova_bool TBrowserWindow_ScrollToTarget(TBrowserWindow* window, TBrowserPane* stop, TBrowserPane* pane,
                                        TPageFocusTarget* target, tova_bool exact)
{
    if (!window)
        return tova_false;
    if (!pane)
        pane = TBrowserWindow_FocusedPane(window);
    if (!pane)
        return tova_false;
    tova_bool scrolled = tova_false;
    // The part of the pane to show, in its view coordinates; the whole view without a target.
    TRect show;
    // This also serves a target whose pane is not shown, or one that is out of view when `exact`
    // is off.
    TBrowserPane_ViewRect(pane, &show);
    if (target && IsShown(pane)) {
        TRect page;
        TBrowserPane_PageView(pane, &page);
        if (exact) {
            scrolled = ScrollTargetIntoPane(pane, target) ? tova_true : tova_false;
            // The scroll above may have moved the page, so the view is read again before the
            // target's place in it is worked out.
            TBrowserPane_PageView(pane, &page);
            show = TRect{target->fRect.fX - page.fX, target->fRect.fY - page.fY, target->fRect.fWidth,
                         target->fRect.fHeight};
        } else {
            const TRect targetInView{target->fRect.fX - page.fX, target->fRect.fY - page.fY, target->fRect.fWidth,
                                     target->fRect.fHeight};
            const TRect view{0, 0, page.fWidth, page.fHeight};
            TRect cut;
            // Without `exact` the pane itself is not scrolled, so only the part of the target now
            // in view can be brought out by the enclosing panes.
            if (TRect_IntersectRect(&targetInView, &view, &cut) && !TRect_IsEmpty(&cut))
                show = cut;
        }
    }
    // A stop that does not enclose the pane would not be met on the way up, so the root pane takes
    // its place.
    const bool stopIsAncestor = stop && stop != pane && Encloses(stop, pane);
    TBrowserPane* last = stopIsAncestor ? stop : &window->fRootPane;
    for (TBrowserPane* up = pane->fPage.fParent; up; up = up->fPage.fParent) {
        // Each ancestor starts from a fresh copy, since MapUp changes its rectangle and a pane
        // further in may have scrolled in the round before.
        TRect r = show;
        // An ancestor whose position is unknown is passed over, but the walk goes on to the next.
        if (MapUp(pane, up, &r)) {
            TRect view;
            TBrowserPane_ViewRect(up, &view);
            const int32_t ddx = IntoView(r.fX, r.fX + r.fWidth, view.fX, view.fX + view.fWidth);
            const int32_t ddy = IntoView(r.fY, r.fY + r.fHeight, view.fY, view.fY + view.fHeight);
            int32_t tookX = 0, tookY = 0;
            ScrollWithinPage(up, ddx, ddy, &tookX, &tookY);
            if (tookX != 0 || tookY != 0)
                scrolled = tova_true;
        }
        // The last pane is scrolled itself before the walk ends.
        if (up == last)
            break;
    }
    return scrolled;
}

namespace {

void ScrollForFocus(TBrowserWindow* window, TBrowserPane* pane, TPageFocusTarget* target, int32_t dx, int32_t dy,
                    int32_t flags)
{
    // With this flag dx and dy are not used: the target's place alone decides the distance, and
    // without a target nothing scrolls.
    if (flags & kChangeFocus_ScrollIntoView) {
        if (!target)
            return;
        if (flags & kChangeFocus_ScrollEnclosing) {
            TBrowserPane* selected = window->fSelectedPane;
            // A selection that holds the pane bounds the scrolling, so that the panes around the
            // selected one stay still.
            TBrowserPane* stop = selected && Encloses(selected, pane) ? selected : &window->fRootPane;
            (void)TBrowserWindow_ScrollToTarget(window, stop, pane, target, tova_true);
        } else {
            (void)ScrollTargetIntoPane(pane, target);
        }
        return;
    }
    if (dx == 0 && dy == 0)
        return;
    // This flag hands what the pane cannot take on to the panes around it; without it the distance
    // is meant for this pane alone.
    if (flags & kChangeFocus_ScrollEnclosing)
        (void)TBrowserWindow_ScrollBy(window, pane, dx, dy);
    else
        TBrowser_PaneScrollBy(window->fBrowser, pane, dx, dy);
}

}  // namespace

// ---- Visits -------------------------------------------------------------------------------------

void TBrowserWindow_RecordVisit(TBrowserWindow* window, TBrowserPane* pane)
{
    constexpr uint32_t kWindow_DefersLoads = 0x8;
    if (!window || !window->fClass || !pane || !pane->fPageContent)
        return;
    // A window that defers its loads records no visits unless its visit option asks for deferred
    // ones too.
    if ((window->fWindowFlags & kWindow_DefersLoads) && !(window->fVisitOption & TOVA_WINDOW_VISIT_DEFERRED_TOO))
        return;
    TContent* content = pane->fPageContent;
    const TURLString url = TContent_URL(content);
    if (!url)
        return;
    const uint32_t flags = 0x1u | (pane == &window->fRootPane ? 0x2u : 0u);
    TBrowserVisit* store = &window->fClass->fVisits;
    const TContentSpec* spec = TContent_Spec(content);
    // After a redirect both addresses are recorded. The one asked for goes first, so that the page
    // shown ends up as the newest record. Comparing handles is enough, since equal URLs share one
    // fixed string.
    if (spec && spec->fInitialURL && spec->fInitialURL != url) {
        const TBrowserVisitInfo asked{flags | 0x4u, spec->fInitialURL, nullptr, 0, -1, {}, content->fFlag};
        (void)TBrowserVisit_Record(store, &asked);
    }
    TBrowserVisitInfo info{flags, url, nullptr, 0, -1, {}, content->fFlag};
    // An empty title is passed as none. The visit's time stays zero in both infos because
    // TBrowserVisit_Record takes the current one.
    if (pane->fTitle && pane->fTitle[0]) {
        info.fTitle = pane->fTitle;
        info.fTitleLength = int32_t(std::strlen(pane->fTitle));
        info.fTitleCharset = pane->fTitleCharSet;
    }
    (void)TBrowserVisit_Record(store, &info);
}

// ---- Window classes -----------------------------------------------------------------------------

tova_bool BrowserWindowClass_Initialize(TBrowserWindowClass* klass, int32_t windowSize, TBrowserHistoryClass* history,
                                        TBrowserVisitClass* visits)
{
    *klass = TBrowserWindowClass{};
    klass->fHistoryClass = history;
    (void)TBrowserVisit_Initialize(&klass->fVisits, visits);
    klass->fReserved[0] = klass->fReserved[1] = -1;
    klass->fMaxPageSize = -1;
    // Hosts may ask for room beyond the window itself, but a smaller size, 0 included, is raised
    // to that of TBrowserWindow.
    klass->fWindowSize = windowSize > int32_t(sizeof(TBrowserWindow)) ? windowSize : int32_t(sizeof(TBrowserWindow));
    // These are defaults that may be replaced; TBrowserWindow_ClassProgressInfo goes through the
    // field so that a replacement is heard.
    klass->fProgressUpdateProc = TBrowserWindow_UpdateProgress;
    klass->fProgressInfoProc = TBrowserWindow_ProgressInfo;
    return tova_true;
}

void BrowserWindowClass_Finalize(TBrowserWindowClass* klass)
{
    // The class's windows have to be unlinked before this. A window left over is reported, and the
    // class is cleared all the same.
    if (klass->fBrowserWindow)
        tovaDebugAssertFailPeer("in_class->fBrowserWindow == tova_nil", __FILE__, __LINE__, nullptr, nullptr);
    // The store has to let its records go before the class is wiped, since the reset would lose
    // the pointers to them.
    TBrowserVisit_Finalize(&klass->fVisits);
    *klass = TBrowserWindowClass{};
}

void TBrowserWindow_ClassProgressInfo(TBrowserWindow* window, TBrowserProgress* progress)
{
    const TBrowserWindowClass* klass = window ? window->fClass : nullptr;
    // A nil window, a window without a class and a class without a procedure all end at the
    // default one.
    if (klass && klass->fProgressInfoProc)
        klass->fProgressInfoProc(window, progress);
    else
        TBrowserWindow_ProgressInfo(window, progress);
}
