// DOM bindings: event listeners that scripts register on windows, documents
// and elements, and the on-handler properties that read and write the
// handler a markup attribute or a script installed. A window's events are
// its document's root's; the depot keeps the listeners of each target and
// runs them when it dispatches an event there.
#pragma once

#include "script/tjs_interp_state.h"
#include "tova/libtova/tova_base.h"

struct TJSRegArray;
struct TPageDepot;

// Phase flag of a listener that hears the capture phase.
inline constexpr uint16_t TOVA_DOM_LISTENER_CAPTURE = 8;

// The event type id of the name: with `strip` it must begin with "on" and
// have a further character, which are left (-1 otherwise, the name kept);
// a name the event-name table lacks, or one of a type no event class
// serves, is a user event (33). The name and length become the stripped
// name.
int32_t TDOMBind_EventTypeOfName(const char** io_name, int32_t* io_length, tova_bool strip);

// The depot and its listener target of the object: 0 with the target (nil
// when the object is no event target, or a window not showing a loaded
// document), TOVA_E_NOTSUPPORTED (the DOM exception raised) for a document
// not ready for scripts, TOVA_E_NOMEM (raised) when a target cannot be
// made. With `find_only` none is made. The outline item the target stands
// for comes with it.
int32_t TDOMBind_ListenerStoreOfTarget(TJSThread* thread, TJSObject object, tova_bool find_only,
                                       TPageDepot** out_depot, tova_pix* out_target, tova_pix* out_item);

// Registers the function for the type (its name for user events) and
// phase flag: one already there is kept, a cleared one of the same kind
// takes it, else a new listener is added. 1 done (also for no event
// target), 0 on failure (the error raised).
int32_t TDOMBind_AddListener(TJSThread* thread, TJSObject object, TJSObject routine, int32_t type, const char* name,
                             int32_t length, uint16_t phase);
// The same listener's function is cleared (its record stays for reuse); 0
// or the store's error.
int32_t TDOMBind_RemoveListener(TJSThread* thread, TJSObject object, TJSObject routine, int32_t type,
                                const char* name, int32_t length, uint16_t phase);
// An on-handler property of the object: a read gives the handler's
// function (an attribute's text compiled on the first read) or null; a
// write makes the function the handler of that type, any other value
// clearing it. 1 done, 0 on failure; type -1 does nothing and gives 0.
int32_t TDOMBind_HandlerProperty(TJSThread* thread, TJSObject object, int32_t interface_id, int32_t type,
                                 TJSValue* slot, tova_bool get);

// The listener methods of nodes, of the plain document object and of the
// window (whose `this` stands for their document).
int32_t DOM_Method_addEventListener(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM_Method_removeEventListener(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM_Method_attachEvent(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM_Method_detachEvent(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM_Method_dispatchEvent(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);

// The five methods as properties of the object; false when memory runs out.
tova_bool TDOMBind_PutListenerMethods(TJSThread* thread, TJSObject object);
