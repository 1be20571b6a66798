// DOM bindings: an element's click() as a page script calls it.
#include "tova/libwww/dom/tova_dom1_activate.h"

#include "script/tjs_interp.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/dom/tova_dom1_node.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

constexpr int32_t kDepthWord = TOVA_PAGEEVENT_WORD_CLICKDEPTH;
constexpr uint32_t kByScript = 0x200;

}  // namespace

int32_t DOM1_click(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOM1_MethodBegin(thr, self, "click()", 0);
    const TJSObject obj = self && self->fKind == JS_PRM_OBJECT ? TJSObject(self->fWord1) : 0;
    TDOMWindowEntry* window = obj ? TDOMObj_GetWindowPix(thr->fClass, obj) : nullptr;
    TNetDoc* doc = window ? TDOMBind_DocumentOfWindow(nullptr, window) : nullptr;
    TBrowserPane* pane = doc ? TNetDoc_Pane(doc) : nullptr;
    TBrowserPageParts* parts = pane ? TBrowserPane_PageParts(pane) : nullptr;
    if (!parts)
        return TDOM1_Undefined(thr);
    TPageEditor* editor = &parts->fLayout.fEditor;
    TPageDepot* depot = &parts->fDepot;
    const tova_pix element = TPageEditor_ElementOfDocNode(editor, TDOMObj_GetItem(thr->fClass, obj));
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
