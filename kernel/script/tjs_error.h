// Error objects: the seven error types, their constructors and prototypes, and
// the error objects the engine throws.
#pragma once

#include <cstdint>

#include "script/tjs_object.h"

extern const TJSClassOps kTJSErrorClass;

// The type's constructor name and its length; nil outside 0-6.
const char* JSErr_TypeName(int32_t type, int32_t* length);
// A new error object of the type (temporary generation, one lock) whose
// prototype is its constructor's; nil with the memory error when short.
TJSObject TJSObject_NewErrorOfKind(TJSThread* thr, int32_t type);
// The pending error as an object: its type, an own "message" when it has one,
// and for a syntax error with a line an own "lineNumber". The pending error
// stays; nil with the memory error when short.
TJSObject JSErr_NewOfPending(TJSThread* thr);

// The global's delayed constructors Error, EvalError, ... URIError, in type order.
extern const TJSMemberEntry kJSErrConstructors[7];
