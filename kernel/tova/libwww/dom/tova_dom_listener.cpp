// DOM bindings: listener registration, on-handler properties and the
// listener methods.
#include "tova/libwww/dom/tova_dom_listener.h"
#include "tova/libwww/dom/tova_dom1_method.h"

#include <cstring>
#include <string_view>

#include "script/tjs_builtin.h"
#include "script/tjs_engine.h"
#include "script/tjs_engine_global.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_depot_scripthost.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/dom/tova_dom1_geometry.h"
#include "tova/libwww/dom/tova_dom1_node.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/dom/tova_dom_window.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

constexpr int32_t kScriptListener = 7;

// Where an event target's listeners are: its window's pane and document
// and the outline item (the root for a window or document).
struct Place {
    TBrowserPane* fPane = nullptr;
    TNetDoc* fDoc = nullptr;
    tova_pix fItem = tova_pix_nil;
    int32_t fInterface = -1;  // the node's, -1 for the window and the plain document
};

// 0 with the place (no item when the object is no event target),
// TOVA_E_NOTSUPPORTED (raised) for a document not ready for scripts.
int32_t PlaceOf(TJSThread* thr, TJSObject object, Place* out)
{
    TDOMWindowEntry* window = nullptr;
    TDOMBind* own = TDOMBind_OfThread(thr);
    const int32_t iface = object && TDOMObj_IsValidDOMObj(thr->fClass, object)
                              ? TDOMObj_GetInterface(thr->fClass, object)
                              : -1;
    if (iface == TOVA_DOM0_IF_WINDOW) {
        window = TDOMObj_GetWindowPix(thr->fClass, object);
    } else if (iface >= 0) {
        const TDOMBindClass* klass = own ? own->fClass : nullptr;
        if (!DOMIF_IsKindOf(klass, iface, TOVA_DOM1_IF_DOCUMENT) && !DOMIF_IsKindOf(klass, iface, TOVA_DOM1_IF_ELEMENT))
            return TOVA_E_OK;
        window = TDOMObj_GetWindowPix(thr->fClass, object);
        out->fItem = TDOMObj_GetItem(thr->fClass, object);
        out->fInterface = iface;
    } else if (object && TDOMObj_IsValidRedirectObj(thr->fClass, object)) {
        // A window's events are its document's.
        window = TDOMObj_GetWindowPix(thr->fClass, object);
    } else if (own && TDOMBind_IsOwnWindowOrDocument(thr, object)) {
        window = own->fSelfWindowPix;
    } else {
        return TOVA_E_OK;
    }
    if (!window || (window->fFlags & (TOVA_DOM_WINDOW_INVALID | TOVA_DOM_WINDOW_GONE)) || !window->fDocument) {
        out->fItem = tova_pix_nil;
        return TOVA_E_OK;
    }
    out->fDoc = TDOMBind_DocumentOfWindow(nullptr, window);
    if (!out->fDoc) {
        out->fItem = tova_pix_nil;
        DOM_ThrowDOMException(thr, TOVA_DOM_NOT_SUPPORTED_ERR);
        return TOVA_E_NOTSUPPORTED;
    }
    out->fPane = window->fPane;
    if (out->fInterface < 0)
        out->fItem = TPageOutline_Root(&out->fDoc->fOutline);
    return TOVA_E_OK;
}

// The handler of an event type the body carries is its document's.
tova_pix HandlerItem(const Place& place, int32_t type)
{
    const bool document_event = type == TOVA_PAGEEVENT_TYPEID_LOAD || type == TOVA_PAGEEVENT_TYPEID_UNLOAD;
    if (place.fInterface == TOVA_DOM1_IF_HTMLBODYELEMENT && document_event && place.fDoc)
        return TPageOutline_Root(&place.fDoc->fOutline);
    return place.fItem;
}

// The function object of an argument; nil for any other value.
TJSObject FunctionArg(TJSThread* thr, TJSRegArray* regs, int32_t i)
{
    TJSValue v;
    TJSBuiltin_Arg(thr, regs, i, &v);
    return TJSValue_ToFunctionObject(&v);
}

// The receiver of a listener method: the node, else the window or the
// plain document.
TJSObject Receiver(const TJSValue* self)
{
    return TDOMObj_Self(self);
}

bool OlderMethods(TJSThread* thr)
{
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(thr->fClass);
    return klass && (klass->fFlags & TOVA_DOM_CLASS_OLDER_METHODS);
}

// The events the BREK08-2nd handsets file listeners for; any other name
// (their own card and animation events, or one they do not know) gets none.
bool OlderListenedName(const char* name, int32_t length)
{
    static constexpr std::string_view kNames[] = {
        "DOMFocusIn", "DOMFocusOut", "DOMActivate", "click",  "mousedown", "mouseup",  "mouseover", "mousemove",
        "mouseout",   "load",        "unload",      "abort",  "error",     "select",   "change",    "submit",
        "reset",      "focus",       "blur",        "resize", "scroll",    "keypress", "keydown",   "keyup",
    };
    const std::string_view sought(name ? name : "", name && length > 0 ? size_t(length) : 0);
    for (const std::string_view known : kNames)
        if (known == sought)
            return true;
    return false;
}

// addEventListener and its kin: the type converted and looked up (with
// `strip` it must begin with "on"), a function listener, then the capture
// flag (never for attachEvent and detachEvent).
int32_t ListenerMethod(TJSThread* thr, TJSValue* self, TJSRegArray* regs, bool add, bool strip)
{
    static const char* const kTexts[2][2] = {{"removeEventListener()", "detachEvent()"},
                                             {"addEventListener()", "attachEvent()"}};
    (void)TDOM1_MethodBegin(thr, self, kTexts[add][strip], 0);
    TDOMArgText type;
    if (!type.Read(thr, regs, 0, false))
        return -1;
    const TJSObject routine = FunctionArg(thr, regs, 1);
    const char* name = type.fText;
    int32_t length = type.fLength;
    const int32_t id = TDOMBind_EventTypeOfName(&name, &length, strip ? tova_true : tova_false);
    if (!routine || id < 0 || (OlderMethods(thr) && !OlderListenedName(name, length)))
        return TJSThread_ResultUndefined(thr) ? 0 : -1;
    uint16_t phase = 0;
    if (!strip) {
        TJSValue capture;
        TJSBuiltin_Arg(thr, regs, 2, &capture);
        if (TJSValue_ToBoolean(&capture))
            phase = TOVA_DOM_LISTENER_CAPTURE;
    }
    const TJSObject object = Receiver(self);
    if (add ? TDOMBind_AddListener(thr, object, routine, id, name, length, phase) == 0
            : TDOMBind_RemoveListener(thr, object, routine, id, name, length, phase) != TOVA_E_OK)
        return TJSThread_HasError(thr) ? -1 : (TJSThread_ResultUndefined(thr) ? 0 : -1);
    return TJSThread_ResultUndefined(thr) ? 0 : -1;
}

// The thread's engine, whose page script context holds the script listeners.
TPageScriptContext* ContextOfPane(const Place& place) { return place.fPane ? place.fPane->fScriptContext : nullptr; }

// The function an attribute's handler text stands for, compiled with the
// thread (one lock, the listener's from now on) as a handler of the object
// read: the window's own, else its element's; nil when it does not compile,
// and the listener is not compiled again until its text changes.
TJSObject CompileHandler(TJSThread* thr, TPageScriptContext* context, TPageScriptListener* listener,
                         const Place& place)
{
    const bool window = place.fInterface < 0;
    const TPageScriptText source(context, listener->fSource, listener->fSourceLength, listener->fCharset);
    const TJSObject function = source.Ok() ? TPageDepot_ScriptCompileHandlerFunction(
                                                 context, thr, window ? tova_true : tova_false, uint32_t(place.fItem),
                                                 source.Text(), source.Length())
                                           : 0;
    listener->fCompiled = tova_true;
    if (!function)
        return 0;
    TPageDepot_SetScriptListenerFunction(context, listener, function);
    TJSObject_AddGCLock(thr->fClass, function, -1);
    return function;
}

}  // namespace

int32_t TDOMBind_EventTypeOfName(const char** io_name, int32_t* io_length, tova_bool strip)
{
    const char* name = *io_name;
    int32_t length = *io_length;
    if (strip) {
        if (!name || length < 2 || name[0] != 'o' || name[1] != 'n')
            return -1;
        name += 2;
        length -= 2;
    }
    *io_name = name;
    *io_length = length;
    const int32_t type = name ? TPageEventType_Find(name, length) : -1;
    if (type < 0 || TPageDepot_EventKindOfType(type) == TOVA_SCRIPTEVENT_KIND_NONE)
        return TOVA_PAGEEVENT_TYPEID_USER;
    return type;
}

int32_t TDOMBind_ListenerStoreOfTarget(TJSThread* thr, TJSObject object, tova_bool find_only,
                                       TPageDepot** out_depot, tova_pix* out_target, tova_pix* out_item)
{
    *out_depot = nullptr;
    *out_target = tova_pix_nil;
    *out_item = tova_pix_nil;
    Place place;
    const int32_t err = PlaceOf(thr, object, &place);
    if (err != TOVA_E_OK || !place.fItem || !place.fPane)
        return err;
    TPageDepot* depot = TBrowserPane_PageDepot(place.fPane);
    if (!depot)
        return TOVA_E_OK;
    // Kept by the item, not by its box: a script may listen before the
    // element is laid out, and the listeners outlast a new layout.
    const tova_pix target =
        TPageDepot_ItemEventTarget(depot, uintptr_t(place.fItem), find_only ? tova_false : tova_true);
    if (!target && !find_only) {
        TJSThread_SetMemoryError(thr);
        return TOVA_E_NOMEM;
    }
    *out_depot = depot;
    *out_target = target;
    *out_item = place.fItem;
    return TOVA_E_OK;
}

int32_t TDOMBind_AddListener(TJSThread* thr, TJSObject object, TJSObject routine, int32_t type, const char* name,
                             int32_t length, uint16_t phase)
{
    TPageDepot* depot;
    tova_pix target, item;
    const int32_t err = TDOMBind_ListenerStoreOfTarget(thr, object, tova_false, &depot, &target, &item);
    if (err == TOVA_E_NOMEM || err == TOVA_E_NOTSUPPORTED)
        return 0;
    if (!target)
        return 1;
    const tova_bool capture = (phase & TOVA_DOM_LISTENER_CAPTURE) ? tova_true : tova_false;
    if (TPageDepot_FindDOMListener(depot, target, type, name, length, uintptr_t(routine), capture))
        return 1;
    tova_pix listener = TPageDepot_FindDOMListener(depot, target, type, name, length, 0, capture);
    // A removed listener's record is taken again only where a new one would
    // go, and while no event is on its way: an event walking the element's
    // listeners would hear the new one at once, and a record in the middle
    // would put it before listeners added earlier.
    if (listener && (TTree_Next(&depot->fTree, listener) != tova_pix_nil ||
                     (depot->fEventQueueRoot && TTree_FirstChild(&depot->fTree, depot->fEventQueueRoot) != tova_pix_nil)))
        listener = tova_pix_nil;
    if (!listener) {
        listener = TPageDepot_NewDOMListener(depot, type, name, length, 0, phase);
        if (!listener) {
            TJSThread_SetMemoryError(thr);
            return 0;
        }
        TPageDepot_AddListener(depot, target, listener);
    }
    // The record holds the function while it keeps it.
    TJSObject_AddGCLock(thr->fClass, routine, 1);
    TPageDepot_SetListenerFunction(depot, listener, uintptr_t(routine));
    return 1;
}

int32_t TDOMBind_RemoveListener(TJSThread* thr, TJSObject object, TJSObject routine, int32_t type,
                                const char* name, int32_t length, uint16_t phase)
{
    TPageDepot* depot;
    tova_pix target, item;
    const int32_t err = TDOMBind_ListenerStoreOfTarget(thr, object, tova_true, &depot, &target, &item);
    if (err != TOVA_E_OK || !target)
        return err;
    const tova_bool capture = (phase & TOVA_DOM_LISTENER_CAPTURE) ? tova_true : tova_false;
    if (const tova_pix listener =
            TPageDepot_FindDOMListener(depot, target, type, name, length, uintptr_t(routine), capture)) {
        TPageDepot_SetListenerFunction(depot, listener, 0);
        TJSObject_AddGCLock(thr->fClass, routine, -1);
    }
    return TOVA_E_OK;
}

int32_t TDOMBind_HandlerProperty(TJSThread* thr, TJSObject object, int32_t, int32_t type, TJSValue* slot,
                                 tova_bool get)
{
    if (type < 0)
        return 0;
    Place place;
    if (PlaceOf(thr, object, &place) != TOVA_E_OK)
        return 0;
    TPageScriptContext* context = ContextOfPane(place);
    const tova_pix item = HandlerItem(place, type);
    TPageScriptListener* listener =
        context && item ? TPageDepot_FindListener(context, uint32_t(item), kScriptListener, type) : nullptr;
    if (get) {
        TJSValue_SetNull(slot);
        if (!listener)
            return 1;
        TJSObject function = TJSObject(listener->fFunction);
        if (!function && listener->fSource && !listener->fCompiled)
            function = CompileHandler(thr, context, listener, place);
        if (function)
            TJSValue_SetObject(slot, thr->fClass, function);
        return TJSThread_HasMemoryError(thr) ? 0 : 1;
    }
    if (!context || !item)
        return 1;
    if (!listener) {
        listener = TPageDepot_NewScriptListener(context, uint32_t(item), type, -1);
        if (!listener) {
            TJSThread_SetMemoryError(thr);
            return 0;
        }
    }
    TPageDepot_SetScriptListenerHandler(context, listener, uint32_t(TJSValue_ToFunctionObject(slot)));
    return 1;
}

int32_t DOM_Method_addEventListener(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return ListenerMethod(thr, self, regs, true, false);
}

int32_t DOM_Method_removeEventListener(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return ListenerMethod(thr, self, regs, false, false);
}

int32_t DOM_Method_attachEvent(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    return ListenerMethod(thr, self, regs, true, true);
}

int32_t DOM_Method_detachEvent(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(thr->fClass);
    if (klass && (klass->fFlags & TOVA_DOM_CLASS_OLDER_METHODS)) {
        static constexpr TDOMMethodRecord kDetachEvent{"detachEvent", 0, nullptr, 2};
        return TDOM1_OlderMethodNotCarriedOut(thr, self, kDetachEvent);
    }
    return ListenerMethod(thr, self, regs, false, true);
}

int32_t DOM_Method_dispatchEvent(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    (void)TDOM1_MethodBegin(thr, self, "dispatchEvent()", 0);
    Place place;
    if (PlaceOf(thr, Receiver(self), &place) != TOVA_E_OK)
        return -1;
    TPageDepot* depot = place.fPane ? TBrowserPane_PageDepot(place.fPane) : nullptr;
    TPageLayout* layout = place.fPane ? TBrowserPane_PageLayout(place.fPane) : nullptr;
    const bool root = place.fDoc && place.fItem == TPageOutline_Root(&place.fDoc->fOutline);
    const tova_pix box = layout && place.fItem && place.fPane->fParts && !root
                             ? THTMLPageMaker_LayoutItemOf(&place.fPane->fParts->fPageMaker, place.fItem)
                             : tova_pix_nil;
    // An element the page maker has still to lay out is sent its event once
    // it has a box; one that will never have a box hears nothing.
    if (!box && !root && depot && TDOM1_WaitForLayoutItem(thr, place.fPane, place.fDoc, place.fItem))
        return 0;
    if (!depot || (!box && !root))
        return TJSThread_ResultBool(thr, true) ? 0 : -1;
    TJSValue argument;
    TJSBuiltin_Arg(thr, regs, 0, &argument);
    const int32_t type = argument.fKind == JS_PRM_OBJECT
                             ? TPageDepot_ScriptEventType(thr->fClass, uint32_t(argument.fWord1))
                             : -1;
    if (type < 0) {
        TJSThread_ThrowInternalError(thr, kTJSError_Type);
        return -1;
    }
    const TJSObject event = TJSObject(argument.fWord1);
    TPageEventRecord record{};
    record.fEventType = TPageEventType_Of(type);
    record.fTarget = uintptr_t(box);
    TJSValue v;
    if (TJSObject_GetCS(thr, event, "bubbles", &v) && TJSValue_ToBoolean(&v))
        record.fFlags |= TOVA_PAGEEVENT_BUBBLES;
    if (TJSObject_GetCS(thr, event, "cancelable", &v) && TJSValue_ToBoolean(&v))
        record.fFlags |= TOVA_PAGEEVENT_CANCELABLE;
    if (type == TOVA_PAGEEVENT_TYPEID_USER) {
        TDOMArgText name;
        if (TJSObject_GetCS(thr, event, "type", &name.fValue) && name.fValue.fKind == JS_PRM_STRING) {
            const TJSString s = TJSString(name.fValue.fWord1);
            record.fEventTypeName = FixedString_NewSS(TJSList_Lock(s), TJSList_Length(s));
            TJSString_Unlock(s);
        }
    }
    // Queued behind what the page waits for; the listeners' answers change nothing here.
    (void)TPageDepot_PostEvent(depot, &record, tova_pix_nil);
    if (record.fEventTypeName)
        TFixedString_AddRefCount(record.fEventTypeName, -1);
    return TJSThread_ResultBool(thr, true) ? 0 : -1;
}

tova_bool TDOMBind_PutListenerMethods(TJSThread* thr, TJSObject object)
{
    return TDOMBind_PutMethod(thr, object, "addEventListener", DOM_Method_addEventListener, 3) &&
                   TDOMBind_PutMethod(thr, object, "removeEventListener", DOM_Method_removeEventListener, 3) &&
                   TDOMBind_PutMethod(thr, object, "attachEvent", DOM_Method_attachEvent, 2) &&
                   TDOMBind_PutMethod(thr, object, "detachEvent", DOM_Method_detachEvent, 2) &&
                   TDOMBind_PutMethod(thr, object, "dispatchEvent", DOM_Method_dispatchEvent, 1)
               ? tova_true
               : tova_false;
}
