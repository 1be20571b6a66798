// DOM bindings: the document's stream methods (open, write, writeln, close)
// and createEvent, as the level-1 module serves them on document nodes and
// the window's stand-in document carries them.
#pragma once

#include "script/tjs_interp_state.h"

struct TNetDoc;
struct TPageScriptContext;
struct TPageThread;

// The document whose parser takes what the thread's script writes: the one
// that runs its script element, else the one the pane shows.
TNetDoc* TDOMBind_WrittenDocument(TPageScriptContext* context, const TPageThread* page);

int32_t DOM1_open(TJSThread* thread, TJSValue* self, TJSObject callee, TJSRegArray* regs);
int32_t DOM1_write(TJSThread* thread, TJSValue* self, TJSObject callee, TJSRegArray* regs);
int32_t DOM1_writeln(TJSThread* thread, TJSValue* self, TJSObject callee, TJSRegArray* regs);
int32_t DOM1_close(TJSThread* thread, TJSValue* self, TJSObject callee, TJSRegArray* regs);
int32_t DOM1_createEvent(TJSThread* thread, TJSValue* self, TJSObject callee, TJSRegArray* regs);
