// Function objects: script functions (an object whose own value names a
// compiled function, with its closure scope) and native functions (a routine
// with an optional first-call routine), how a call or construction builds its
// frame (activation and arguments objects, declarations, this), and the
// Function constructor with the Function.prototype methods.
//
// Calls never run the callee here: a call pushes the callee's frame and the
// interpreter runs it on its next step, storing the result into the caller's
// result register when it returns. A native routine that starts a call
// therefore returns and is entered again once the callee has returned.
#pragma once

#include <cstdint>

#include "script/tjs_object.h"
#include "script/tjs_parse.h"

// Code types beside the parser's: eval code, native functions, code whose
// variable object is this.
enum : int32_t {
    JS_CODETYPE_EVAL = 1,
    JS_CODETYPE_DECLARATION = JS_CODETYPE_FUNCTION,
    JS_CODETYPE_NATIVE = 4,
    JS_CODETYPE_THISCODE = 5,
};

extern const TJSClassOps kTJSScriptFunctionClass;
extern const TJSClassOps kTJSActivationClass;
extern const TJSClassOps kTJSArgumentsClass;

// Runs once before a native frame's routine is first entered, with the
// argument word the function was made with.
using TJSFirstCall = void (*)(TJSThread* thr, TJSValue* self, TJSObject function, TJSRegArray* regs,
                              uintptr_t argument);

// A script function object of `code` (which gains a reference) closing over
// `scope` (nil: a chain holding only the global object), with "prototype"
// delayed and "length" the number of formals. The caller owns one lock; nil
// with the memory error when short.
TJSObject TJSFunction_NewObject(TJSThread* thr, uint16_t gen, TJSFunction* code, TJSScope scope);
// Parses the text as code of `codetype` and makes a function object of it;
// nil with the SyntaxError or the memory error pending.
TJSObject TJSFunction_Compile(TJSThread* thr, uint16_t gen, TJSScope scope, const char* text, int32_t n,
                              int32_t firstline, int32_t codetype);
// A native function object named `name` ("anonymous" when nil). With a
// prototype maker the prototype is made at once and gets "constructor";
// without, "prototype" is made on first read. The caller owns one lock.
TJSObject TJSFunction_NewNative(TJSThread* thr, uint16_t gen, TJSNative routine, int32_t nargs,
                                TJSObjectMaker protomaker, TJSScope scope, TJSFirstCall firstcall,
                                uintptr_t firstarg, const char* name);
// The compiled function of a script function object (no reference given).
TJSFunction* TJSFunction_Code(TJSClass* cls, TJSObject fobj);
// JS_CODETYPE_NATIVE for native functions, the code type for script functions.
int32_t TJSFunction_CodeTypeOf(TJSClass* cls, TJSObject fobj);
// The native data a native function was made with (its first user word).
uintptr_t TJSFunction_NativeData(TJSClass* cls, TJSObject fobj);
// Forgets it (0): a host whose record goes leaves its kept functions nothing to reach.
void TJSFunction_ClearNativeData(TJSClass* cls, TJSObject fobj);
TJSFirstCall TJSFunction_FirstCall(TJSClass* cls, TJSObject fobj);
// Replaces the formals of a script function by a parsed parameter list text.
bool TJSFunction_SetParameters(TJSThread* thr, TJSObject fobj, const char* text, int32_t n);

// A call or construction of fobj with `self` as this and the pending call in
// the caller's registers (argc arguments at the end, the result register
// fRet). True when the callee's frame was pushed; a class that cannot be
// called or constructed raises the TypeError (no message) and gives false.
// After a true answer `reg` belongs to the callee's frame: a native routine
// that starts a call returns at once.
bool TJSFunction_Call(TJSThread* thr, TJSObject self, TJSObject fobj, TJSRegArray* reg);
bool TJSFunction_Construct(TJSThread* thr, TJSObject self, TJSObject fobj, TJSRegArray* reg);
// A call of a built-in String member (TJSStrProto_TextMethod) with a string
// value as this, which the caller's registers hold until the call returns.
bool TJSFunction_CallOnText(TJSThread* thr, const TJSValue* text, TJSObject fobj, TJSRegArray* reg);
// A call of eval code (fobj compiled as JS_CODETYPE_EVAL) that runs in its
// caller's frame, the one saved last: its variable object receives the
// declarations, and its arguments object, this and scope chain are the
// code's. The calling routine's registers hold the pending call (fRet the
// result register) as for TJSFunction_Call.
bool TJSFunction_CallEval(TJSThread* thr, TJSObject fobj);
// The class slots: push the frame (0) or fail with the error pending (-1).
int32_t TJSFunction_CallScript(TJSThread* thr, TJSValue* self, TJSObject fobj, TJSRegArray* reg);
int32_t TJSFunction_CallNative(TJSThread* thr, TJSValue* self, TJSObject fobj, TJSRegArray* reg);
// The native frame of fobj running `routine`, for classes whose functions
// keep something else than the routine in their native data.
int32_t TJSFunction_CallNativeRoutine(TJSThread* thr, TJSValue* self, TJSObject fobj, TJSRegArray* reg,
                                      TJSNative routine);
int32_t TJSFunction_ConstructScript(TJSThread* thr, TJSValue* self, TJSObject fobj, TJSRegArray* reg);
int32_t TJSFunction_ConstructNative(TJSThread* thr, TJSValue* self, TJSObject fobj, TJSRegArray* reg);
bool TJSFunction_HasInstance(TJSThread* thr, TJSObject fobj, const TJSValue* v);
// Declares code's variables (undefined where varobj lacks them) and its named
// inner function declarations (closures over scope) on varobj.
bool TJSFunction_DeclareVariables(TJSThread* thr, TJSObject varobj, TJSScope scope, TJSFunction* code);
// At the return of a call of code whose activation only the frame locks and
// only the frame's scope cell holds: keeps both for the next call of code when
// the activation holds code's declarations alone (its values then undefined,
// the frame's lock and the cell's reference passed to the keeping); false when
// the caller is to free them.
bool TJSFunction_KeepActivation(TJSClass* cls, TJSFunction* code, TJSObject activation, TJSScope scope);
// Frees the activations kept (for code alone); outside a collection.
void TJSFunction_DropSpareActivations(TJSClass* cls);
void TJSFunction_ForgetSpareActivation(TJSClass* cls, TJSFunction* code);

// Function.prototype (a script function of an empty body whose prototype is
// Object.prototype, with toString, call and apply) into the context's slot,
// and the Function constructor on the global object. The context's
// Object.prototype and global object must be set.
bool TJSFunction_InitFunctionObjects(TJSThread* thr, TJSObject global);
