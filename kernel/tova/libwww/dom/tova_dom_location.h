// DOM bindings: a window's `location` and `history`: the location's URL
// parts read and written, its assign, replace and reload, the history's go,
// back and forward, and the window's scrolling, each moving the window its
// receiver belongs to (another frame's, an opener's) through the navigation
// services.
#pragma once

#include "script/tjs_interp_state.h"
#include "tova/libtova/tova_base.h"

struct TBrowserPane;
struct TJSRegArray;

// Puts plain `location` and `history` objects on a window no binding serves
// (a bound window's are its interface's); false when memory is short.
bool TDOMBind_PutLocationAndHistory(TJSThread* thread, TJSObject window);

// A URL assigned to the target window's location: its pane loads the
// value's text, resolved against the running script's page. 1 when asked or
// there was nothing to load, 0 when the pane is gone or its page is being
// replaced, or memory ran out (the thread's memory error).
int32_t TDOMBind_SetLocation(TJSThread* thread, TJSObject target, const TJSValue* value);

// The entries of the pane's window's history scripts count: those behind,
// the current one and those ahead; 0 for none.
int32_t DOM0_HistoryLength(const TBrowserPane* pane);

// The methods that move the receiver's window or its history: the
// location's, the history's and the window's scrolling.
int32_t DOM0_Method_assign(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM0_Method_replace(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM0_Method_reload(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM0_Method_go(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM0_Method_back(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM0_Method_forward(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM0_Method_scrollTo(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM0_Method_scrollBy(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
// The document's URL with its fragment; empty without one.
int32_t DOM0_LocationText(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
