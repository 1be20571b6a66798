// DOM bindings: the exceptions and errors that binding routines raise in a
// page script, and the string results that may run out of memory.
#pragma once

#include "tova/libtova/tova_base.h"

struct TJSThread;
struct TJSValue;

// Raises the DOM exception of the code (an error object with "code", "name"
// and "message"); a code outside the table keeps its number with an empty
// name and message. An error already pending stays. The routine that calls
// it answers the engine with a failure right after.
void DOM_ThrowDOMException(TJSThread* thread, int32_t code);
// Raises the refused-operation error ("Error", "operation is inhibited").
void DOM_ThrowInhibitedError(TJSThread* thread);
// A new string of the text in `out`: 1, or 0 with the memory error set and
// `out` undefined.
int32_t DOM_SetStringResult(TJSThread* thread, TJSValue* out, const char* text, int32_t length);
