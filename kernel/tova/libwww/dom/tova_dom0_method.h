// DOM bindings: the level-0 methods a window offers its scripts (the
// dialogs and the timers) and its navigator.
#pragma once

#include "script/tjs_interp_state.h"
#include "tova/libtova/tova_base.h"

struct TJSRegArray;

int32_t DOM0_Method_setTimeout(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM0_Method_setInterval(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM0_Method_clearTimeout(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);

struct TDOMBindClass;
// The window's navigator: the class's navigator texts as the read-only
// properties of a plain object (a text the host has not set is none, but
// the user agent is then empty); false when memory runs out.
tova_bool TDOMBind_PutNavigator(TJSThread* thread, TJSObject window, const TDOMBindClass* klass);

// The window's methods as properties of its global object, each with the
// length scripts see, and its engine object; false when memory runs out.
tova_bool TDOMBind_PutWindowMethods(TJSThread* thread, TJSObject window);

// Completes the call with "[object NAME]": the host's class name of `this`,
// else the interface's name. False when memory runs out.
tova_bool TDOMBind_ReturnObjectText(TJSThread* thread, TJSValue* self, int32_t interface_id);
// The host hears that the page called a method it does not offer (code 4).
void TDOMBind_NotifyUnsupported(TJSThread* thread, TJSValue* self, const char* display);
