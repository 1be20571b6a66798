#include "tova/libwww/dom/tova_dom_event.h"

#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_core.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/dom/tova_dom_neighbours.h"

namespace tova2 {

const TDOMEventType kTDOMEventTypes[TOVA_DOM_EVENT_TYPES] = {
    {0, "DOMFocusIn", 1},  {1, "DOMFocusOut", 1}, {2, "DOMActivate", 3}, {3, "click", 3},
    {4, "mousedown", 3},   {5, "mouseup", 3},     {6, "mouseover", 3},   {7, "mousemove", 1},
    {8, "mouseout", 3},    {9, "load", 0},        {10, "unload", 0},     {11, "abort", 1},
    {12, "error", 1},      {13, "select", 1},     {14, "change", 1},     {15, "submit", 2},
    {16, "reset", 2},      {17, "focus", 0},      {18, "blur", 0},       {19, "resize", 1},
    {20, "scroll", 1},     {21, "wml_action", 1}, {22, "pick", 0},       {23, "keypress", 3},
    {24, "keydown", 3},    {25, "keyup", 3},      {26, "script_scheme", 0}, {27, "smil_begin", 1},
    {28, "smil_end", 1},   {29, "user", 3},
};

namespace {

// The event object's words: its record and its binding.
constexpr int32_t kWordRecord = 0;
constexpr int32_t kWordBind = 1;

void EventFinalize(TJSClass* engine, TJSObject object)
{
    if (auto* record = reinterpret_cast<TDOMEventRecord*>(TJSObject_UserWord(engine, object, kWordRecord))) {
        TJSObject_SetUserWord(engine, object, kWordRecord, 0);
        tova_std_memory_free(record);
    }
}

constexpr TJSClassOps MakeEventClass()
{
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fClassName = "Event";
    ops.fFinalize = EventFinalize;
    return ops;
}

bool DefineValue(TJSThread* state, TJSObject event, const char* name, const TJSValue* v)
{
    return TJSObject_DefineProperty(state, event, name, int32_t(std::strlen(name)), v, JS_ATTR_READONLY);
}

bool DefineInt(TJSThread* state, TJSObject event, const char* name, int32_t i)
{
    TJSValue v;
    TJSValue_SetInt(&v, i);
    return DefineValue(state, event, name, &v);
}

bool DefineBool(TJSThread* state, TJSObject event, const char* name, bool b)
{
    TJSValue v;
    TJSValue_SetBool(&v, b);
    return DefineValue(state, event, name, &v);
}

bool DefineObject(TJSThread* state, TJSObject event, const char* name, TJSObject object)
{
    TJSValue v;
    if (object)
        TJSValue_SetObject(&v, state->fClass, object);
    else
        TJSValue_SetNull(&v);
    return DefineValue(state, event, name, &v);
}

// Dispatch flag bit of the innermost running dispatch of the page, when it
// runs in the calling state for this very event.
void MarkDispatch(TJSThread* state, const TJSValue* self, uint32_t bit)
{
    TDOMBind* bind = nullptr;
    TDOMEventRecord* record = nullptr;
    if (!self || self->fKind != JS_PRM_OBJECT ||
        !ScriptEngine_DOMEventObjPeekValue(state->fClass, TJSObject(self->fWord1), &bind, &record))
        return;
    TDOMDispatch* dispatch = record->fPane ? record->fPane->fDispatch : nullptr;
    if (dispatch && dispatch->fState == state && dispatch->fEvent == TJSObject(self->fWord1))
        dispatch->fFlags |= bit;
}

int32_t StopPropagation(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray*)
{
    MarkDispatch(state, self, TOVA_DOM_DISPATCH_STOP);
    TJSThread_ResultUndefined(state);
    return 0;
}

int32_t PreventDefault(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray*)
{
    MarkDispatch(state, self, TOVA_DOM_DISPATCH_PREVENT);
    TJSThread_ResultUndefined(state);
    return 0;
}

int32_t InitEvent(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOMBind* bind = nullptr;
    TDOMEventRecord* record = nullptr;
    const TJSObject event = self && self->fKind == JS_PRM_OBJECT ? TJSObject(self->fWord1) : 0;
    if (!event || !ScriptEngine_DOMEventObjPeekValue(state->fClass, event, &bind, &record)) {
        TJSThread_ResultUndefined(state);
        return 0;
    }
    TJSValue arg;
    TJSBuiltin_Arg(state, regs, 0, &arg);
    const TJSString name = TJSValue_ToString(&arg);
    if (!name) {
        TJSThread_SetMemoryError(state);
        return 0;
    }
    const TDOMEventType* type = nullptr;
    for (const TDOMEventType& t : kTDOMEventTypes)
        if (TJSString_EqualsCS(name, t.fName))
            type = &t;
    TJSString_Release(name, -1);
    if (type && (record->fGroup & (1u << type->fId))) {
        TJSValue bubbles, cancelable;
        TJSBuiltin_Arg(state, regs, 1, &bubbles);
        TJSBuiltin_Arg(state, regs, 2, &cancelable);
        record->fEvent.fType = type;
        record->fEvent.fFlags = (TJSValue_ToBoolean(&bubbles) ? uint32_t(TOVA_DOM_EVENTFLAG_BUBBLES) : 0u) |
                                (TJSValue_ToBoolean(&cancelable) ? uint32_t(TOVA_DOM_EVENTFLAG_CANCELABLE) : 0u);
        if (!TDOMEvent_DefineBasic(state, event, &record->fEvent, 0))
            return 0;
    }
    TJSThread_ResultUndefined(state);
    return 0;
}

constexpr TJSMemberEntry kEventMethods[] = {
    {TJSObject_CreateNativeMember, "stopPropagation", 15, StopPropagation, 0, 0, nullptr},
    {TJSObject_CreateNativeMember, "preventDefault", 14, PreventDefault, 0, 0, nullptr},
    {TJSObject_CreateNativeMember, "initEvent", 9, InitEvent, 0, 3, nullptr},
};

}  // namespace

const TJSClassOps kTDOMEventClass = MakeEventClass();

uint32_t TDOMEvent_GroupOf(const char* name, int32_t length)
{
    struct Row {
        const char* fName;
        uint32_t fGroup;
    };
    static constexpr Row kGroups[] = {
        {"UIEvents", TOVA_DOM_EVENTGROUP_UI},
        {"MouseEvents", TOVA_DOM_EVENTGROUP_MOUSE},
        {"KeyEvents", TOVA_DOM_EVENTGROUP_KEY},
    };
    for (const Row& row : kGroups)
        if (int32_t(std::strlen(row.fName)) == length && std::memcmp(row.fName, name, size_t(length)) == 0)
            return row.fGroup;
    return 0;
}

TJSObject TDOMEvent_New(TJSThread* state, uint32_t group, TDOMBind* bind)
{
    auto* record = static_cast<TDOMEventRecord*>(tova_std_memory_zeroalloc(int32_t(sizeof(TDOMEventRecord))));
    if (!record) {
        TJSThread_SetMemoryError(state);
        return 0;
    }
    record->fGroup = group;
    record->fPane = bind ? bind->fSelfPane : nullptr;
    TJSClass* engine = state->fClass;
    const TJSObject event = TJSThread_MakeOrCollect(
        state, [&] { return TJSObject_New(engine, state->fContext, TOVA_JSGC_GEN_TEMPORARY); });
    if (!event) {
        tova_std_memory_free(record);
        TJSThread_SetMemoryError(state);
        return 0;
    }
    TJSObject_SetClass(engine, event, &kTDOMEventClass);
    TJSObject_SetPrototype(engine, event, TJSContext_StandardPrototype(state->fContext, JS_CONTEXT_OBJECT_PROTOTYPE));
    TJSObject_SetUserWord(engine, event, kWordRecord, reinterpret_cast<uintptr_t>(record));
    TJSObject_SetUserWord(engine, event, kWordBind, reinterpret_cast<uintptr_t>(bind));
    if (!TJSObject_DefineMethods(state, event, kEventMethods, int32_t(std::size(kEventMethods)))) {
        TJSObject_Unlock(engine, event, true);  // its finalizer frees the record
        TJSThread_SetMemoryError(state);
        return 0;
    }
    return event;
}

tova_bool ScriptEngine_DOMEventObjPeekValue(TJSClass* engine, TJSObject object, TDOMBind** out_bind,
                                            TDOMEventRecord** out_event)
{
    if (!object || TJSObject_Class(engine, object) != &kTDOMEventClass)
        return tova_false;
    *out_bind = reinterpret_cast<TDOMBind*>(TJSObject_UserWord(engine, object, kWordBind));
    *out_event = reinterpret_cast<TDOMEventRecord*>(TJSObject_UserWord(engine, object, kWordRecord));
    return *out_event != nullptr;
}

void TDOMEvent_SetFlags(TJSClass* engine, TJSObject event, uint32_t bits)
{
    TDOMBind* bind;
    TDOMEventRecord* record;
    const bool ok = ScriptEngine_DOMEventObjPeekValue(engine, event, &bind, &record);
    TOVA_ASSERT_MSG(ok, "an event object");
    if (ok)
        record->fControl |= bits;
}

uint32_t TDOMEvent_GetFlags(TJSClass* engine, TJSObject event)
{
    TDOMBind* bind;
    TDOMEventRecord* record;
    const bool ok = ScriptEngine_DOMEventObjPeekValue(engine, event, &bind, &record);
    TOVA_ASSERT_MSG(ok, "an event object");
    return ok ? record->fControl : 0;
}

tova_bool TDOMEvent_DefineBasic(TJSThread* state, TJSObject event, const TDOMPageEvent* page_event, TJSObject target)
{
    int32_t day = 0, msec = 0;
    TJSValue stamp;
    if (TJSCore_Now(&day, &msec))
        TJSValue_SetNumber(&stamp, JS_PRM_DOUBLE, double(day) * 86400000.0 + double(msec));
    else
        TJSValue_SetInt(&stamp, 0);
    const char* name = page_event->fType ? page_event->fType->fName : "";
    return DefineInt(state, event, "CAPTURING_PHASE", 1) && DefineInt(state, event, "AT_TARGET", 2) &&
           DefineInt(state, event, "BUBBLING_PHASE", 3) &&
           TJSObject_PutStringProperty(state, event, "type", 4, name, int32_t(std::strlen(name)), JS_ATTR_READONLY) &&
           DefineObject(state, event, "target", target) && DefineObject(state, event, "srcElement", target) &&
           DefineBool(state, event, "bubbles", page_event->fFlags & TOVA_DOM_EVENTFLAG_BUBBLES) &&
           DefineBool(state, event, "cancelable", page_event->fFlags & TOVA_DOM_EVENTFLAG_CANCELABLE) &&
           DefineValue(state, event, "timeStamp", &stamp);
}

tova_bool TDOMEvent_DefineUI(TJSThread* state, TJSObject event, const TDOMPageEvent* page_event, TJSObject target,
                             TJSObject window)
{
    return TDOMEvent_DefineBasic(state, event, page_event, target) && DefineObject(state, event, "view", window);
}

tova_bool TDOMEvent_DefineMouse(TJSThread* state, TJSObject event, const TDOMPageEvent* page_event, TJSObject target,
                                TJSObject window, TJSObject related)
{
    if (!TDOMEvent_DefineUI(state, event, page_event, target, window))
        return tova_false;
    const int32_t x = page_event->fX, y = page_event->fY;
    TDOMBind* bind = nullptr;
    TDOMEventRecord* record = nullptr;
    ScriptEngine_DOMEventObjPeekValue(state->fClass, event, &bind, &record);
    const TDOMPane* pane = record ? record->fPane : nullptr;
    const int32_t sx = pane ? pane->fScrollX : 0, sy = pane ? pane->fScrollY : 0;
    return DefineInt(state, event, "screenX", x) && DefineInt(state, event, "screenY", y) &&
           DefineInt(state, event, "clientX", x) && DefineInt(state, event, "clientY", y) &&
           DefineInt(state, event, "x", x) && DefineInt(state, event, "y", y) &&
           DefineInt(state, event, "pageX", x + sx) && DefineInt(state, event, "pageY", y + sy) &&
           DefineObject(state, event, "relatedNode", related);
}

tova_bool TDOMEvent_DefineKey(TJSThread* state, TJSObject event, const TDOMPageEvent* page_event, TJSObject target,
                              TJSObject window)
{
    if (!TDOMEvent_DefineUI(state, event, page_event, target, window))
        return tova_false;
    TDOMBind* bind = nullptr;
    TDOMEventRecord* record = nullptr;
    ScriptEngine_DOMEventObjPeekValue(state->fClass, event, &bind, &record);
    int32_t key = 0, character = 0;
    uint32_t modifiers = 0;
    if (record && record->fPane && record->fPane->fKeyCode)
        record->fPane->fKeyCode(page_event, &key, &character, &modifiers);
    return DefineInt(state, event, "keyCode", key) && DefineInt(state, event, "charCode", character) &&
           DefineBool(state, event, "shiftKey", modifiers & 1) && DefineBool(state, event, "ctrlKey", modifiers & 2) &&
           DefineBool(state, event, "metaKey", modifiers & 4) && DefineBool(state, event, "altKey", modifiers & 8);
}

tova_bool TDOMEvent_DefinePhase(TJSThread* state, TJSObject event, TJSObject current, int32_t phase)
{
    return DefineObject(state, event, "currentNode", current) && DefineInt(state, event, "eventPhase", phase);
}

// ---- Page events ---------------------------------------------------------------------------------
namespace {

// The outline element whose layout item is the target.
tova_pix ItemOfLayout(TPageOutline* outline, tova_pix layout_item)
{
    if (!outline || !layout_item)
        return tova_pix_nil;
    TTree* tree = &outline->fTree;
    const tova_pix root = tree->fRootPix;
    for (tova_pix p = root ? TTree_FirstChild(tree, root) : tova_pix_nil; p;) {
        const int32_t kind = TPageOutline_KindOf(outline, p);
        if (kind == TOVA_OUTLINE_TYPEID_ELEMENT || kind == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT) {
            TOutlineElement element;
            std::memcpy(&element, TTree_LockItem(tree, p), sizeof element);
            TTree_UnlockItem(tree, p);
            if (element.fEditorElement == layout_item)
                return p;
        }
        tova_pix next = TTree_FirstChild(tree, p);
        for (tova_pix up = p; !next && up && up != root; up = TTree_Parent(tree, up))
            next = TTree_Next(tree, up);
        p = next;
    }
    return tova_pix_nil;
}

uint32_t GroupOfType(const TDOMEventType* type)
{
    const uint32_t bit = type ? 1u << type->fId : 0;
    for (uint32_t group : {TOVA_DOM_EVENTGROUP_MOUSE, TOVA_DOM_EVENTGROUP_KEY, TOVA_DOM_EVENTGROUP_UI,
                           TOVA_DOM_EVENTGROUP_OTHER})
        if (bit & group)
            return group;
    return 0;
}

TJSObject MakePageEvent(TDOMBind* bind, TJSThread* state, const TDOMPageEvent* page_event)
{
    const uint32_t group = GroupOfType(page_event->fType);
    const TJSObject event = TDOMEvent_New(state, group, bind);
    if (!event)
        return 0;
    TDOMBind* unused;
    TDOMEventRecord* record;
    ScriptEngine_DOMEventObjPeekValue(state->fClass, event, &unused, &record);
    record->fEvent = *page_event;
    TDOMPane* pane = bind->fSelfPane;
    const TJSObject window = TDOMBind_GetWindowObj(bind, state, 0, nullptr, pane, tova_false);
    TJSObject target = 0;
    if (const tova_pix item = ItemOfLayout(pane ? pane->fOutline : nullptr, page_event->fTarget)) {
        TDOMWindowRecord* window_record = window ? TDOMObj_GetWindowPix(state->fClass, window) : nullptr;
        target = TDOMBind_NewNodeObj(bind, state, window_record, item, 0, -1, nullptr);
    }
    const int32_t id = page_event->fType ? page_event->fType->fId : -1;
    bool ok = window != 0 && !TJSThread_HasMemoryError(state);
    if (ok && !target && (id == TOVA_DOM_EVENT_LOAD || id == TOVA_DOM_EVENT_UNLOAD)) {
        target = window;
        record->fControl |= TOVA_DOM_EVENTCTL_WINDOW_TARGET;
    }
    if (ok) {
        switch (group) {
        case TOVA_DOM_EVENTGROUP_UI: ok = TDOMEvent_DefineUI(state, event, page_event, target, window); break;
        case TOVA_DOM_EVENTGROUP_MOUSE: ok = TDOMEvent_DefineMouse(state, event, page_event, target, window, 0); break;
        case TOVA_DOM_EVENTGROUP_KEY: ok = TDOMEvent_DefineKey(state, event, page_event, target, window); break;
        default: ok = TDOMEvent_DefineBasic(state, event, page_event, target); break;
        }
    }
    if (!ok) {
        TJSObject_Unlock(state->fClass, event, true);
        return 0;
    }
    return event;
}

}  // namespace

TJSObject TDOMBind_PageEngineDispatchEvent(TDOMBind* bind, const TDOMPageEvent* page_event)
{
    TJSClass* engine = bind->fClass->fEngine;
    TJSThread* state = TJSThread_New(engine, bind->fContext);
    if (!state)
        return 0;
    TJSObject event = 0;
    if (TJSThread_Start(state))
        event = MakePageEvent(bind, state, page_event);
    TJSThread_Finalize(state);
    return event;
}

// ---- Handler attributes ------------------------------------------------------------------------------
tova_bool TDOMEvent_HandlerAttr(TDOMBind*, TJSThread* state, TJSObject object, int32_t type, int32_t event_id,
                                TDOMValue* value, tova_bool get)
{
    TJSClass* engine = state->fClass;
    TDOMPane* pane = TDOMObj_GetPane(engine, object);
    if (event_id < 0 || event_id >= TOVA_DOM_EVENT_TYPES || !pane)
        return tova_false;
    if (!pane->fOutline) {
        TJSThread_RequestBreak(state);
        return tova_false;
    }
    if (!get && !pane->fHasScriptEngine) {
        TJSThread_SetMemoryError(state);
        return tova_false;
    }
    tova_pix item = tova_pix_nil;
    if (type != TOVA_DOM0_WINDOW && type != TOVA_DOM1_HTMLDOCUMENT && type != TOVA_DOM1_HTMLBODYELEMENT) {
        if (!DOMIF_Is(type, TOVA_DOM1_ELEMENT) || type == TOVA_DOM1_ELEMENT)
            return tova_false;
        item = TDOMObj_GetTreePix(engine, object);
        TOutlineElement element;
        std::memcpy(&element, TTree_LockItem(&pane->fOutline->fTree, item), sizeof element);
        TTree_UnlockItem(&pane->fOutline->fTree, item);
        if (!element.fEditorElement) {
            // Outside the layout: nothing listens there.
            if (get)
                TJSValue_SetNull(value);
            return tova_true;
        }
    }
    if (!item && !pane->fHasPageTarget) {
        // Without its page-level target the page keeps the handler in its own list, unread.
        if (get) {
            TJSValue_SetNull(value);
            return tova_true;
        }
        item = TOVA_DOM_PAGE_OWN_LISTENERS;
    }
    TDOMPageListener* listener = TDOMPane_FindListener(pane, item, event_id, tova_false);
    if (get) {
        if (listener && (listener->fFlags & TOVA_DOM_LISTENER_SCRIPT_FUNCTION))
            TJSValue_SetObject(value, engine, listener->fFunction);
        else
            TJSValue_SetNull(value);
        return tova_true;
    }
    const TJSObject function = TJSValue_ToFunctionObject(value);
    if (!listener && !function)
        return tova_true;
    if (!listener && !(listener = TDOMPane_FindListener(pane, item, event_id, tova_true))) {
        TJSThread_SetMemoryError(state);
        return tova_false;
    }
    if (listener->fFunction)
        TJSObject_AddGCLock(engine, listener->fFunction, -1);
    listener->fFunction = function;
    listener->fFlags = uint16_t(function ? listener->fFlags | TOVA_DOM_LISTENER_SCRIPT_FUNCTION
                                         : listener->fFlags & ~TOVA_DOM_LISTENER_SCRIPT_FUNCTION);
    if (function)
        TJSObject_AddGCLock(engine, function, 1);
    return tova_true;
}

}  // namespace tova2
