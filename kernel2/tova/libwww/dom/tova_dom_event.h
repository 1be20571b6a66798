// DOM events: the event types and groups, event objects (for page events
// and those scripts make), their properties and methods, and the handler
// attributes that keep script functions as page event listeners.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

namespace tova2 {

inline constexpr int32_t TOVA_DOM_EVENT_TYPES = 30;
enum : int32_t {
    TOVA_DOM_EVENT_CLICK = 3,
    TOVA_DOM_EVENT_MOUSEMOVE = 7,
    TOVA_DOM_EVENT_LOAD = 9,
    TOVA_DOM_EVENT_UNLOAD = 10,
    TOVA_DOM_EVENT_KEYPRESS = 23,
};
enum : uint32_t {
    TOVA_DOM_EVENTFLAG_BUBBLES = 0x1,
    TOVA_DOM_EVENTFLAG_CANCELABLE = 0x2,
};
struct TDOMEventType {
    int32_t fId;
    const char* fName;
    uint32_t fFlags;
};
extern const TDOMEventType kTDOMEventTypes[TOVA_DOM_EVENT_TYPES];

enum : uint32_t {
    TOVA_DOM_EVENTGROUP_UI = 0x7,
    TOVA_DOM_EVENTGROUP_MOUSE = 0x1F8,
    TOVA_DOM_EVENTGROUP_KEY = 0x3800000,
    TOVA_DOM_EVENTGROUP_OTHER = 0x1FFE00,
};
// Control flags of an event record.
enum : uint32_t {
    TOVA_DOM_EVENTCTL_WINDOW_TARGET = 0x1,
};

// The page event the depot describes (also the description an event record keeps).
struct TDOMPageEvent {
    const TDOMEventType* fType;  // nil until set
    tova_pix fTarget;            // the target layout item, nil for none
    uint32_t fFlags;             // bubbles, cancelable
    int32_t fX, fY;
    intptr_t fKeyData[3];        // what the host needs for key events
};
struct TDOMEventRecord {
    uint32_t fControl;
    uint32_t fGroup;
    TDOMPane* fPane;
    TDOMPageEvent fEvent;
};

extern const TJSClassOps kTDOMEventClass;

// The group of a createEvent name, 0 when unknown.
uint32_t TDOMEvent_GroupOf(const char* name, int32_t length);
// A new event object with its record {0, group, the binding's pane} and its
// three methods; the caller owns one lock; nil with the memory error.
TJSObject TDOMEvent_New(TJSThread* state, uint32_t group, TDOMBind* bind);
// Both out of an event object; false for another object.
tova_bool ScriptEngine_DOMEventObjPeekValue(TJSClass* engine, TJSObject object, TDOMBind** out_bind,
                                            TDOMEventRecord** out_event);
void TDOMEvent_SetFlags(TJSClass* engine, TJSObject event, uint32_t bits);
uint32_t TDOMEvent_GetFlags(TJSClass* engine, TJSObject event);

// The property sets; each answers 0 after the memory error.
tova_bool TDOMEvent_DefineBasic(TJSThread* state, TJSObject event, const TDOMPageEvent* page_event, TJSObject target);
tova_bool TDOMEvent_DefineUI(TJSThread* state, TJSObject event, const TDOMPageEvent* page_event, TJSObject target,
                             TJSObject window);
tova_bool TDOMEvent_DefineMouse(TJSThread* state, TJSObject event, const TDOMPageEvent* page_event, TJSObject target,
                                TJSObject window, TJSObject related);
tova_bool TDOMEvent_DefineKey(TJSThread* state, TJSObject event, const TDOMPageEvent* page_event, TJSObject target,
                              TJSObject window);
tova_bool TDOMEvent_DefinePhase(TJSThread* state, TJSObject event, TJSObject current, int32_t phase);

// The event object of a page event with its target and properties; the
// caller owns one lock; nil on failure.
TJSObject TDOMBind_PageEngineDispatchEvent(TDOMBind* bind, const TDOMPageEvent* page_event);

// Reads (get) or writes a handler attribute of the event id; 1 when done,
// 0 after would-block, the memory error or for an object without listeners.
tova_bool TDOMEvent_HandlerAttr(TDOMBind* bind, TJSThread* state, TJSObject object, int32_t type, int32_t event_id,
                                TDOMValue* value, tova_bool get);

}  // namespace tova2
