// What the built-in objects' native routines share: their arguments and how
// they hand back an answer (through the interpreter's return operations). A
// routine returns 0, or -1 with an error pending.
#pragma once

#include <cstdint>

#include "script/tjs_object.h"
#include "script/tjs_regs.h"

// True when the routine runs a construction ("new"): `this` is the new object.
bool JSBuiltin_IsConstructing(const TJSThread* thr);
// Answers v (the answer takes its own references; v is disposed).
int32_t JSBuiltin_Return(TJSThread* thr, TJSValue* v);
int32_t JSBuiltin_ReturnBool(TJSThread* thr, bool b);
int32_t JSBuiltin_ReturnUndefined(TJSThread* thr);
int32_t JSBuiltin_ReturnText(TJSThread* thr, const char* text, int32_t n);
// Answers an object made with its maker's lock, which goes once the answer holds it.
int32_t JSBuiltin_ReturnMade(TJSThread* thr, TJSObject made);
// A string value of a new string of the text; false with the memory error.
bool JSBuiltin_NewText(TJSThread* thr, const char* text, int32_t n, TJSValue* out);
// A built-in prototype: a permanent object of the class whose prototype is
// Object.prototype, with its maker's lock; nil with the memory error.
TJSObject JSBuiltin_NewPrototype(TJSThread* thr, const TJSClassOps* ops);
// Frees an object made with one lock that nothing refers to yet; nil.
TJSObject JSBuiltin_Discard(TJSThread* thr, TJSObject made);
// The raised error's answer: -1 (the memory error when nothing else is pending).
int32_t JSBuiltin_Fail(TJSThread* thr);
// Argument i as a string value (counted; undefined beyond the arguments gives
// "undefined"). False while an object's conversion runs or with its error:
// the routine then answers JSBuiltin_Pending.
bool JSBuiltin_ArgString(TJSThread* thr, TJSRegArray* regs, int32_t i, TJSValue* out);
// Argument i as an integer (NaN gives 0, the infinities the int range's ends);
// false as for ArgString.
bool JSBuiltin_IntegerArg(TJSThread* thr, TJSRegArray* regs, int32_t i, int32_t* out);
// The answer of a routine whose argument conversion runs (it is entered
// again with the converted register) or failed.
int32_t JSBuiltin_Pending(const TJSThread* thr);
// "%s is used with none generic method" with the class name of `self`.
int32_t JSBuiltin_NotGeneric(TJSThread* thr, const TJSValue* self);
