// The global object of a context: its constructors (made when first read),
// value properties and global functions.
#pragma once

#include <cstdint>

#include "script/tjs_object.h"

// Builds the global object and attaches it to the context: Object and
// Function with their prototypes (slots 0 and 1), NaN, Infinity, undefined,
// window, the global functions and the delayed constructors. Integer mode
// leaves out Infinity, eval, parseFloat and isFinite. Nil on failure, with
// the context's global detached again.
TJSObject TJSGlobal_Create(TJSContext* ctx, TJSThread* thr);

// The creator of a delayed constructor whose entry's maker makes its
// prototype: the constructor gets "prototype" (read-only, don't-enum,
// don't-delete) and the prototype "constructor" (don't-enum).
bool TJSGlobal_CreateConstructor(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSMemberEntry* entry,
                                 TJSValue* out);

// eval: a string argument 0 is compiled as eval code and called in the
// caller's frame, the routine entered again with its result; any other
// argument is the answer itself. A native routine may hand its own frame on
// to it (on its first entry and every later one) to answer a text's value.
int32_t TJSGlobal_Eval(TJSThread* thr, TJSValue* self, TJSObject function, TJSRegArray* regs);
