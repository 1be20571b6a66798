/*
 * Moves arguments into native routines and answers out of them, with failures reduced to -1 and an
 * error pending on the state. The answers made here go through one step that hands the value to
 * the interpreter and then disposes of it. An argument reader's false covers both a failure and a
 * conversion still running; the pending check separates the two by the state's error flags.
 */
#include "script/tjs_engine_builtin.h"

#include "script/tjs_interp.h"
#include "script/tjs_string.h"

bool JSBuiltin_IsConstructing(const TJSThread* thr) { return TJSThread_FrameKind(thr) == JS_F_CONSTRUCT; }

int32_t JSBuiltin_Return(TJSThread* thr, TJSValue* v)
{
    const bool ok = TJSThread_ReturnValue(thr, v);
    TJSValue_Dispose(v);
    return ok ? 0 : -1;
}

int32_t JSBuiltin_ReturnBool(TJSThread* thr, bool b)
{
    TJSValue v;
    TJSValue_SetBool(&v, b);
    return JSBuiltin_Return(thr, &v);
}

int32_t JSBuiltin_ReturnUndefined(TJSThread* thr)
{
    TJSValue v;
    TJSValue_SetUndefined(&v);
    return JSBuiltin_Return(thr, &v);
}

bool JSBuiltin_NewText(TJSThread* thr, const char* text, int32_t n, TJSValue* out)
{
    const TJSString s = TJSString_Create(text, n);
    if (!s) {
        TJSValue_SetUndefined(out);
        TJSThread_SetMemoryError(thr);
        return false;
    }
    // The value takes over the reference from the creation, so disposing of the value is what
    // releases the string.
    TJSValue_SetString(out, s, n);
    return true;
}

int32_t JSBuiltin_ReturnText(TJSThread* thr, const char* text, int32_t n)
{
    TJSValue v;
    return JSBuiltin_NewText(thr, text, n, &v) ? JSBuiltin_Return(thr, &v) : -1;
}

TJSObject JSBuiltin_NewPrototype(TJSThread* thr, const TJSClassOps* ops)
{
    const TJSObject proto = TJSObject_NewPlain(thr, TOVA_JSGC_GEN_PERMANENT);
    if (!proto) {
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    TJSObject_SetClass(thr->fClass, proto, ops);
    return proto;
}

TJSObject JSBuiltin_Discard(TJSThread* thr, TJSObject made)
{
    // The maker's lock is dropped first, then the object is freed directly instead of waiting for
    // a collection.
    TJSObject_AdjustGCLock(thr->fClass, made, -1);
    TJSObject_Free(thr->fClass, made);
    return 0;
}

int32_t JSBuiltin_ReturnMade(TJSThread* thr, TJSObject made)
{
    TJSValue v;
    TJSValue_SetObject(&v, thr->fClass, made);
    const int32_t answer = JSBuiltin_Return(thr, &v);
    // Dropped only after the return has been tried, and on failure too, so a refused answer leaves
    // no stray lock.
    TJSObject_AdjustGCLock(thr->fClass, made, -1);
    return answer;
}

int32_t JSBuiltin_Fail(TJSThread* thr)
{
    // An error raised deeper down is kept; only a failure that left none counts as a memory
    // shortage.
    if (!TJSThread_HasError(thr))
        TJSThread_SetMemoryError(thr);
    return -1;
}

bool JSBuiltin_ArgString(TJSThread* thr, TJSRegArray* regs, int32_t i, TJSValue* out)
{
    TJSValue_SetUndefined(out);
    const TJSString s = TJSRegArray_StringAt(thr, regs, i);
    if (!s)
        return false;
    // The value gets a reference of its own, which the caller has to release.
    TJSValue_SetString(out, TJSString_Retain(s), TJSString_Length(s));
    return true;
}

bool JSBuiltin_IntegerArg(TJSThread* thr, TJSRegArray* regs, int32_t i, int32_t* out)
{
    TJSValue number;
    *out = 0;
    if (!TJSRegArray_NumberAt(thr, regs, i, &number))
        return false;
    TJSValue_ToClampedInt(&number, out);
    return true;
}

int32_t JSBuiltin_Pending(const TJSThread* thr) { return TJSThread_HasError(thr) ? -1 : 0; }

int32_t JSBuiltin_NotGeneric(TJSThread* thr, const TJSValue* self)
{
    // An object is named by its class, a primitive by its typeof text.
    const char* name = self->fKind == JS_PRM_OBJECT ? TJSObject_ClassName(thr->fClass, TJSObject(self->fWord1))
                                                    : TJSValue_TypeOf(self);
    TJSThread_RaiseErrorMessage(thr, kTJSError_Type, "%s is used with none generic method",
                                reinterpret_cast<uintptr_t>(name));
    return -1;
}
