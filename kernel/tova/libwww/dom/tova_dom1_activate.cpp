// DOM bindings: what a page script sets off on an element as the user would.
#include "tova/libwww/dom/tova_dom1_activate.h"

#include "script/tjs_interp.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/dom/tova_dom1_controls.h"
#include "tova/libwww/dom/tova_dom1_geometry.h"
#include "tova/libwww/dom/tova_dom1_node.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/dom/tova_dom_window.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

constexpr int32_t kDepthWord = TOVA_PAGEEVENT_WORD_CLICKDEPTH;
constexpr uint32_t kByScript = 0x200;

// The page parts of the receiver's pane, its document and its item.
struct Receiver {
    TBrowserPageParts* fParts = nullptr;
    TNetDoc* fDoc = nullptr;
    tova_pix fItem = tova_pix_nil;
};
bool ReceiverOf(TJSThread* thr, TJSValue* self, Receiver* out)
{
    const TJSObject obj = TDOMObj_Self(self);
    TDOMWindowEntry* window = obj ? TDOMObj_GetWindowPix(thr->fClass, obj) : nullptr;
    out->fDoc = window ? TDOMBind_DocumentOfWindow(nullptr, window) : nullptr;
    TBrowserPane* pane = out->fDoc ? TNetDoc_Pane(out->fDoc) : nullptr;
    out->fParts = pane ? TBrowserPane_PageParts(pane) : nullptr;
    out->fItem = obj ? TDOMObj_GetItem(thr->fClass, obj) : tova_pix_nil;
    return out->fParts && out->fItem;
}

// The receiver's box is not to be used while a change that touches its
// element is still to be laid out: true with the break set then.
bool BreaksWhileBusy(TJSThread* thr, const Receiver& receiver)
{
    if (!TNetDoc_IsItemBusy(receiver.fDoc, receiver.fItem))
        return false;
    TJSThread_RequestBreak(thr);
    return true;
}

// The event whose handlers the depot runs now; a record without a type
// when none runs.
TPageEventRecord RunningEvent(TPageDepot* depot)
{
    return depot->fRunningEvent ? TPageDepot_ReadEvent(depot, depot->fRunningEvent) : TPageEventRecord{};
}

// The page of the calling script, whose handler may run for another page's
// element (a frame's, or its parent's); the receiver's page without one.
TPageDepot* CallingDepot(TJSThread* thr, TPageDepot* receivers)
{
    const TPageScriptContext* calling = TDOMBind_PageScriptContext(thr);
    TPageDepot* depot = calling && calling->fPane ? TBrowserPane_PageDepot(calling->fPane) : nullptr;
    return depot ? depot : receivers;
}

bool IsFocusChange(const TPageEventRecord& event)
{
    return event.fEventType && (event.fEventType->fID == TOVA_PAGEEVENT_TYPEID_FOCUS ||
                                event.fEventType->fID == TOVA_PAGEEVENT_TYPEID_BLUR);
}

// In the pointer's focus mode the pointer, not the scripts, moves the focus:
// a focus or blur handler moving it again would fight the pointer.
bool PointerHoldsFocus(const TBrowserPageParts* parts, const TPageEventRecord& running)
{
    return (parts->fLayout.fEditor.fEditorFlag & TOVA_EDITOR_POINTERFOCUS) && IsFocusChange(running);
}

bool IsFocusable(TJSThread* thr, TJSValue* self)
{
    constexpr int32_t kFocusable[] = {287, 290, 291, 292, 313, 320};
    const int32_t interface_id = TDOMObj_GetInterface(thr->fClass, TJSObject(self->fWord1));
    bool focusable = false;
    for (const int32_t id : kFocusable)
        focusable = focusable || DOMIF_Level1(interface_id) == id;
    return focusable;
}

// The method's start and its receiver's element, laid out on the screen:
// false with the routine's answer (undefined for none, 0 when the call
// waits while the page is busy).
bool OnScreenReceiver(TJSThread* thr, TJSValue* self, const char* display, Receiver* receiver, tova_pix* out_element,
                      int32_t* out_answer)
{
    TDOM1_MethodBegin(thr, self, display, 0);
    if (!ReceiverOf(thr, self, receiver)) {
        *out_answer = TDOM1_Undefined(thr);
        return false;
    }
    if (BreaksWhileBusy(thr, *receiver)) {
        *out_answer = 0;
        return false;
    }
    TPageEditor* editor = &receiver->fParts->fLayout.fEditor;
    *out_element = TPageEditor_ElementOfDocNode(editor, receiver->fItem);
    if (*out_element && TPageEditor_ElementBoxPix(editor, *out_element) &&
        TPageEditor_IsElementLaidOut(editor, *out_element))
        return true;
    *out_answer = TDOM1_Undefined(thr);
    return false;
}

// The focus target a focusable receiver's element stands behind; nil when
// the page gives it none.
TPageFocusTarget* FocusTargetOf(TJSThread* thr, TJSValue* self, const Receiver& receiver)
{
    TBrowserPane* pane = receiver.fParts->fDepot.fPane;
    TPageFocusState* state = pane ? TPageDepot_FocusState(pane) : nullptr;
    if (!state)
        return nullptr;
    // A form control's target stands for its page input, not its element.
    TPageDepot* depot = nullptr;
    tova_pix input = tova_pix_nil;
    if (TDOMControl_Record(thr, TJSObject(self->fWord1), &depot, &input) != 0)
        return nullptr;
    for (TPageFocusTarget* t = state->fHead[TOVA_EVT_NEXT]; t; t = t->fNeighbor[TOVA_EVT_NEXT])
        if (input ? t->fPageInput == input : TPageDepot_FocusTargetElement(pane, t) == receiver.fItem)
            return t->fHidden ? nullptr : t;
    return nullptr;
}

}  // namespace

int32_t DOM1_focus(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOM1_MethodBegin(thr, self, "focus()", 0);
    Receiver receiver;
    const bool focusable = ReceiverOf(thr, self, &receiver) && IsFocusable(thr, self);
    if (focusable && BreaksWhileBusy(thr, receiver))
        return 0;
    // An element put in or shown since the page last took its targets has
    // none (or a hidden one) until it is laid out, and the pane takes them
    // again only once what came in is formatted: the call waits for the
    // layout and takes them itself.
    const int32_t laid = focusable ? TDOM1_AwaitLayout(thr, TJSObject(self->fWord1)) : -1;
    if (laid == 0)
        return 0;
    TPageFocusTarget* target = focusable ? FocusTargetOf(thr, self, receiver) : nullptr;
    if (!target && laid == 1) {
        TBrowserPane_UpdateFocusTargets(receiver.fParts->fDepot.fPane);
        target = FocusTargetOf(thr, self, receiver);
    }
    if (!target || PointerHoldsFocus(receiver.fParts, RunningEvent(CallingDepot(thr, &receiver.fParts->fDepot))))
        return TDOM1_Undefined(thr);
    // A text field takes the focus ready for typing, unless the host keeps
    // scripts from starting input.
    TBrowserPane* pane = receiver.fParts->fDepot.fPane;
    const TBrowser* browser = TBrowserPane_Browser(pane);
    const int32_t interface_id = TDOMObj_GetInterface(thr->fClass, TJSObject(self->fWord1));
    const bool text = !(browser && (browser->fScriptHost.fFlags & TOVA_SCRIPTHOST_NO_TEXT_INPUT)) &&
                      (256 + DOMIF_GetIndex(interface_id) == TOVA_DOM1_IF_HTMLTEXTAREAELEMENT ||
                       (interface_id == TOVA_DOM1_IF_HTMLINPUTELEMENT &&
                        (target->fInputType == 0 || target->fInputType == 1)));
    (void)TBrowserWindow_ChangeFocus(TBrowserPane_Window(pane), pane, target, 0, 0,
                                     kChangeFocus_ScrollIntoView | kChangeFocus_ScrollEnclosing |
                                         (text ? kChangeFocus_ActivateTextInput : 0));
    return TDOM1_Undefined(thr);
}

int32_t DOM1_blur(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOM1_MethodBegin(thr, self, "blur()", 0);
    Receiver receiver;
    const bool focusable = ReceiverOf(thr, self, &receiver) && IsFocusable(thr, self);
    if (focusable && BreaksWhileBusy(thr, receiver))
        return 0;
    TPageFocusTarget* target = focusable ? FocusTargetOf(thr, self, receiver) : nullptr;
    if (target && PointerHoldsFocus(receiver.fParts, RunningEvent(&receiver.fParts->fDepot)))
        target = nullptr;
    TBrowserPane* pane = target ? receiver.fParts->fDepot.fPane : nullptr;
    TBrowserWindow* window = TBrowserPane_Window(pane);
    // A target that keeps its pane's focus while the window's is in another
    // pane holds no focus to give up: moving "nothing" into its pane would
    // take the focus from where the user has it.
    if (window && TBrowserWindow_FocusedPane(window) == pane && TBrowserPane_FocusedTarget(pane) == target)
        (void)TBrowserWindow_ChangeFocus(window, pane, nullptr, 0, 0, 0);
    return TDOM1_Undefined(thr);
}

int32_t DOM1_select(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    // Only a control on the screen has a text to select; a focus handler
    // may still select the control it was called for.
    Receiver receiver;
    tova_pix element;
    int32_t answer;
    if (!OnScreenReceiver(thr, self, "select()", &receiver, &element, &answer))
        return answer;
    const TPageEventRecord running = RunningEvent(&receiver.fParts->fDepot);
    const bool own_focus = running.fEventType && running.fEventType->fID == TOVA_PAGEEVENT_TYPEID_FOCUS &&
                           tova_pix(running.fTarget) == element;
    if (own_focus || !PointerHoldsFocus(receiver.fParts, running))
        (void)TDOMControl_SelectText(thr, TJSObject(self->fWord1));
    return TDOM1_Undefined(thr);
}

int32_t DOM1_submit(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOM1_MethodBegin(thr, self, "submit()", 0);
    const TJSObject form = TDOMObj_Self(self);
    return form ? TDOMBind_SubmitOrResetForm(thr, form, tova_true) : TDOM1_Undefined(thr);
}

int32_t DOM1_reset(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOM1_MethodBegin(thr, self, "reset()", 0);
    const TJSObject form = TDOMObj_Self(self);
    return form ? TDOMBind_SubmitOrResetForm(thr, form, tova_false) : TDOM1_Undefined(thr);
}

int32_t DOM1_click(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    Receiver receiver;
    tova_pix element;
    int32_t answer;
    if (!OnScreenReceiver(thr, self, "click()", &receiver, &element, &answer))
        return answer;
    TPageEditor* editor = &receiver.fParts->fLayout.fEditor;
    TPageDepot* depot = &receiver.fParts->fDepot;
    // A click sent from a click handler is one deeper than the click it
    // handles, unless it goes up to an ancestor of what that click hit. The
    // handler may be another page's (a frame's, or its parent's): its click
    // is the one handled, or two pages would click each other for ever.
    int32_t depth = 0;
    TPageDepot* handling = CallingDepot(thr, depot);
    const TPageEventRecord running = RunningEvent(handling);
    if (running.fEventType && running.fEventType->fID == TOVA_PAGEEVENT_TYPEID_CLICK) {
        const tova_pix hit = tova_pix(running.fTarget);
        const bool upward = handling == depot && hit != element && TPageEditor_IsAncestorOf(editor, element, hit);
        depth = running.fWords[kDepthWord] + (upward ? 0 : 1);
    }
    if (depth > TOVA_DOM_CLICK_DEPTH_LIMIT)
        return TDOM1_Undefined(thr);
    const TPageEventType* type = TPageEventType_Of(TOVA_PAGEEVENT_TYPEID_CLICK);
    TPageEventRecord event{};
    event.fEventType = type;
    event.fTarget = element;
    event.fFlags = type->fFlags | kByScript;
    event.fWords[kDepthWord] = depth;
    (void)TPageDepot_PostEvent(depot, &event, tova_pix_nil);
    return TDOM1_Undefined(thr);
}
