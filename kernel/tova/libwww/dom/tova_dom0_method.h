// DOM bindings: the level-0 methods a window offers its scripts (the
// dialogs and the timers) and its navigator.
#pragma once

#include "script/tjs_interp_state.h"
#include "tova/libtova/tova_base.h"

struct TJSRegArray;

int32_t DOM0_Method_setTimeout(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM0_Method_setInterval(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM0_Method_clearTimeout(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);

// The level-0 method table: the module's lookup (by name, or with a nil
// name by index), each method's routine behind the common call entry.
struct TDOMIfModule;
struct TDOMMethodRecord;
const TDOMMethodRecord* DOM0_MethodLookup(const TDOMIfModule* module, const char* name, int32_t length,
                                          TJSNative* out_routine);

// A window that no binding serves (its context has no pane) has the
// window's methods as its own properties; false when memory runs out.
tova_bool TDOMBind_PutWindowMethods(TJSThread* thread, TJSObject window);

// Completes the call with "[object NAME]": the host's class name of `this`,
// else the interface's name. False when memory runs out.
tova_bool TDOMBind_ReturnObjectText(TJSThread* thread, TJSValue* self, int32_t interface_id);
// The host hears that the page called a method it does not offer (code 4).
void TDOMBind_NotifyUnsupported(TJSThread* thread, TJSValue* self, const char* display);
