// DOM bindings: what a page script sets off on an element as the user would.
#include "tova/libwww/dom/tova_dom1_activate.h"

#include "script/tjs_interp.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/dom/tova_dom1_controls.h"
#include "tova/libwww/dom/tova_dom1_node.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

constexpr int32_t kDepthWord = TOVA_PAGEEVENT_WORD_CLICKDEPTH;
constexpr uint32_t kByScript = 0x200;

// The page parts of the receiver's pane and its item.
struct Receiver {
    TBrowserPageParts* fParts = nullptr;
    tova_pix fItem = tova_pix_nil;
};
bool ReceiverOf(TJSThread* thr, TJSValue* self, Receiver* out)
{
    const TJSObject obj = self && self->fKind == JS_PRM_OBJECT ? TJSObject(self->fWord1) : 0;
    TDOMWindowEntry* window = obj ? TDOMObj_GetWindowPix(thr->fClass, obj) : nullptr;
    TNetDoc* doc = window ? TDOMBind_DocumentOfWindow(nullptr, window) : nullptr;
    TBrowserPane* pane = doc ? TNetDoc_Pane(doc) : nullptr;
    out->fParts = pane ? TBrowserPane_PageParts(pane) : nullptr;
    out->fItem = obj ? TDOMObj_GetItem(thr->fClass, obj) : tova_pix_nil;
    return out->fParts && out->fItem;
}

// The focus target a focusable receiver's element stands behind; nil for
// another receiver, or one the page gives none.
TPageFocusTarget* FocusTargetOf(TJSThread* thr, TJSValue* self, const Receiver& receiver)
{
    constexpr int32_t kFocusable[] = {287, 290, 291, 292, 313, 320};
    const int32_t interface_id = TDOMObj_GetInterface(thr->fClass, TJSObject(self->fWord1));
    bool focusable = false;
    for (const int32_t id : kFocusable)
        focusable = focusable || (DOMIF_GetModuleNum(interface_id) == 1 && 256 + DOMIF_GetIndex(interface_id) == id);
    TBrowserPane* pane = receiver.fParts->fDepot.fPane;
    TPageFocusState* state = focusable && pane ? TPageDepot_FocusState(pane) : nullptr;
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
    constexpr int32_t kTextArea = 291;
    TDOM1_MethodBegin(thr, self, "focus()", 0);
    Receiver receiver;
    TPageFocusTarget* target = ReceiverOf(thr, self, &receiver) ? FocusTargetOf(thr, self, receiver) : nullptr;
    if (!target)
        return TDOM1_Undefined(thr);
    // A text field takes the focus ready for typing.
    const int32_t interface_id = TDOMObj_GetInterface(thr->fClass, TJSObject(self->fWord1));
    const bool text = 256 + DOMIF_GetIndex(interface_id) == kTextArea ||
                      (interface_id == TOVA_DOM1_IF_HTMLINPUTELEMENT &&
                       (target->fInputType == 0 || target->fInputType == 1));
    TBrowserPane* pane = receiver.fParts->fDepot.fPane;
    (void)TBrowserWindow_ChangeFocus(TBrowserPane_Window(pane), pane, target, 0, 0,
                                     kChangeFocus_ScrollIntoView | kChangeFocus_ScrollEnclosing |
                                         (text ? kChangeFocus_ActivateTextInput : 0));
    return TDOM1_Undefined(thr);
}

int32_t DOM1_blur(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOM1_MethodBegin(thr, self, "blur()", 0);
    Receiver receiver;
    TPageFocusTarget* target = ReceiverOf(thr, self, &receiver) ? FocusTargetOf(thr, self, receiver) : nullptr;
    TBrowserPane* pane = target ? receiver.fParts->fDepot.fPane : nullptr;
    TBrowserWindow* window = TBrowserPane_Window(pane);
    // The pane's own focus, whether or not the window's focus is in the pane now.
    if (window && TBrowserPane_FocusedTarget(pane) == target)
        (void)TBrowserWindow_ChangeFocus(window, pane, nullptr, 0, 0, 0);
    return TDOM1_Undefined(thr);
}

int32_t DOM1_select(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOM1_MethodBegin(thr, self, "select()", 0);
    Receiver receiver;
    if (!ReceiverOf(thr, self, &receiver))
        return TDOM1_Undefined(thr);
    TPageEditor* editor = &receiver.fParts->fLayout.fEditor;
    const tova_pix element = TPageEditor_ElementOfDocNode(editor, receiver.fItem);
    // Only a control on the screen has a text to select.
    if (element && TPageEditor_ElementBoxPix(editor, element) && TPageEditor_IsElementLaidOut(editor, element))
        (void)TDOMControl_SelectText(thr, TJSObject(self->fWord1));
    return TDOM1_Undefined(thr);
}

int32_t DOM1_submit(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOM1_MethodBegin(thr, self, "submit()", 0);
    const TJSObject form = self && self->fKind == JS_PRM_OBJECT ? TJSObject(self->fWord1) : 0;
    return form ? TDOMBind_SubmitOrResetForm(thr, form, tova_true) : TDOM1_Undefined(thr);
}

int32_t DOM1_reset(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOM1_MethodBegin(thr, self, "reset()", 0);
    const TJSObject form = self && self->fKind == JS_PRM_OBJECT ? TJSObject(self->fWord1) : 0;
    return form ? TDOMBind_SubmitOrResetForm(thr, form, tova_false) : TDOM1_Undefined(thr);
}

int32_t DOM1_click(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOM1_MethodBegin(thr, self, "click()", 0);
    Receiver receiver;
    if (!ReceiverOf(thr, self, &receiver))
        return TDOM1_Undefined(thr);
    TBrowserPageParts* parts = receiver.fParts;
    TPageEditor* editor = &parts->fLayout.fEditor;
    TPageDepot* depot = &parts->fDepot;
    const tova_pix element = TPageEditor_ElementOfDocNode(editor, receiver.fItem);
    if (!element || !TPageEditor_ElementBoxPix(editor, element) || !TPageEditor_IsElementLaidOut(editor, element))
        return TDOM1_Undefined(thr);
    // A click sent from a click handler is one deeper than the click it
    // handles, unless it goes up to an ancestor of what that click hit.
    int32_t depth = 0;
    if (depot->fRunningEvent) {
        const TPageEventRecord running = TPageDepot_ReadEvent(depot, depot->fRunningEvent);
        if (running.fEventType && running.fEventType->fID == TOVA_PAGEEVENT_TYPEID_CLICK) {
            const tova_pix hit = tova_pix(running.fTarget);
            const bool upward = hit != element && TPageEditor_IsAncestorOf(editor, element, hit);
            depth = running.fWords[kDepthWord] + (upward ? 0 : 1);
        }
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
