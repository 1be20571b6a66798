// DOM bindings: the level-0 methods a window offers its scripts: the
// dialogs and the timers.
#pragma once

#include "script/tjs_interp_state.h"
#include "tova/libtova/tova_base.h"

struct TJSRegArray;

int32_t DOM0_Method_setTimeout(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM0_Method_setInterval(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM0_Method_clearTimeout(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);

// The window's methods as properties of its global object, each with the
// length scripts see; false when memory runs out.
tova_bool TDOMBind_PutWindowMethods(TJSThread* thread, TJSObject window);
