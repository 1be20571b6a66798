// DOM bindings: the window's `location` and `history` as the least page
// scripts need to move their window: the location's URL parts read and
// written, assign, replace and reload, and the history's go, back and
// forward, each through the navigation services.
#pragma once

#include "script/tjs_interp_state.h"
#include "tova/libtova/tova_base.h"

struct TBrowserPane;
struct TJSRegArray;

// Puts `location` on the window, and `history` when asked (a bound window's
// history is its interface's); false when memory is short.
bool TDOMBind_PutLocationAndHistory(TJSThread* thread, TJSObject window, tova_bool history);

// The entries of the pane's window's history scripts count: those behind,
// the current one and those ahead; 0 for none.
int32_t DOM0_HistoryLength(const TBrowserPane* pane);

// The methods that move the running script's window or its history: the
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
