/*
 * Keeps a call's values in a window of registers and converts them in place to strings, numbers or
 * primitives. Converting an object can need a script method, so a conversion may stop half way:
 * the routine returns false or 0 with no error set, the call's result lands in the same register,
 * and the caller asks again. fConversion remembers how far that got, and fConverting keeps the
 * object under a GC lock meanwhile. Converted values replace the register's content, so a repeated
 * request finds the finished value.
 */
#include "script/tjs_regs.h"

#include "script/tjs_builtin.h"
#include "script/tjs_engine.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"

void TJSRegArray_Init(TJSRegArray* reg, TJSListContainer* container)
{
    TJSCompoArray_Init(&reg->fWindow, container);
    // -1 marks both as unset; CopyArgs asserts fArgc >= 0, and SetResult and TakeResult assert
    // fRet >= 0.
    reg->fArgc = -1;
    reg->fRet = -1;
    reg->fRefSize = 0;
    reg->fConversion = 0;
    reg->fConverting = 0;
}

// Drops the GC lock on the object under conversion but leaves fConversion alone, so
// ConvertedToUndefined can still tell afterwards that the register's value came out of a
// conversion.
void TJSRegArray_EndConversion(TJSRegArray* reg, TJSClass* cls)
{
    if (reg->fConverting)
        TJSObject_AddGCLock(cls, reg->fConverting, -1);
    reg->fConverting = 0;
}

bool TJSRegArray_PushFailed(TJSThread* thr)
{
    TJSThread_SetMemoryError(thr);
    return false;
}

bool TJSRegArray_PushString(TJSThread* thr, TJSRegArray* reg, TJSString s)
{
    TJSValue v;
    TJSValue_SetString(&v, s, TJSList_Length(s));
    return TJSRegArray_Push(thr, reg, &v);
}

bool TJSRegArray_PushText(TJSThread* thr, TJSRegArray* reg, const char* text, int32_t n)
{
    TJSValue v;
    if (!TJSBuiltin_TextValue(thr, text, n, &v))
        return false;
    const bool ok = TJSRegArray_Push(thr, reg, &v);
    TJSValue_Release(&v);  // the register holds the string now, or nobody does
    return ok;
}

void TJSRegArray_Pop(TJSRegArray* reg) { TJSCompoArray_Pop(&reg->fWindow); }

bool TJSRegArray_PopBool(TJSRegArray* reg)
{
    TJSValue v;
    // TakeLast moves the value out of the window, so its release falls to this routine, once the
    // truth has been read.
    TJSCompoArray_TakeLast(&reg->fWindow, &v);
    const bool truth = TJSValue_ToBoolean(&v);
    TJSValue_Release(&v);
    return truth;
}

// Surplus registers are popped from the end and new ones start as undefined. A failed push returns
// false with the registers added so far still in place.
bool TJSRegArray_SetLength(TJSThread* thr, TJSRegArray* reg, int32_t n)
{
    while (TJSRegArray_Length(reg) > n)
        TJSRegArray_Pop(reg);
    TJSValue undefined;
    TJSValue_SetUndefined(&undefined);
    while (TJSRegArray_Length(reg) < n)
        if (!TJSRegArray_Push(thr, reg, &undefined))
            return false;
    return true;
}

bool TJSRegArray_GetAsValue(const TJSRegArray* reg, int32_t i)
{
    TJSValue v;
    TJSRegArray_Get(reg, i, &v);
    return TJSValue_ToBoolean(&v);
}

// Reads a reference from registers i (base) and i + 1 (name). A null base is accepted and gives
// *base 0; on false neither output is written.
bool TJSRegArray_GetItemRef(const TJSRegArray* reg, int32_t i, TJSObject* base, TJSFixed* name)
{
    TJS_ASSERT(TJSRegArray_Length(reg) >= 3);
    TJSValue b, n;
    TJSRegArray_Get(reg, i, &b);
    TJSRegArray_Get(reg, i + 1, &n);
    if ((b.fKind != JS_PRM_OBJECT && b.fKind != JS_PRM_NULL) || n.fKind != JS_PRM_LEFTID)
        return false;
    *base = b.fKind == JS_PRM_OBJECT ? TJSObject(b.fWord1) : 0;
    *name = TJSFixed(n.fWord1);
    return true;
}

bool TJSRegArray_CopyArgs(TJSThread* thr, TJSRegArray* reg, const TJSRegArray* caller)
{
    const int32_t end = TJSRegArray_Length(caller);
    TJS_ASSERT(caller->fArgc >= 0 && caller->fArgc <= end);
    // The arguments are the caller's last fArgc registers: with 7 registers and fArgc 2, registers
    // 5 and 6 are pushed in that order.
    for (int32_t i = end - caller->fArgc; i < end; ++i) {
        TJSValue v;
        TJSRegArray_Get(caller, i, &v);
        if (!TJSRegArray_Push(thr, reg, &v))
            return false;
    }
    return true;
}

// Drops all but one of the reference and argument registers: with fRefSize 2 and fArgc 3, four of
// the five go and the lowest stays.
void TJSRegArray_PopCallArgs(TJSRegArray* reg) { TJSCompoArray_DropLast(&reg->fWindow, reg->fRefSize + reg->fArgc - 1); }

namespace {

const TJSValue kUndefinedRegister = {JS_PRM_UNDEFINED, 0, {0.0}};

// Registers up to and including i exist afterwards.
bool Extend(TJSThread* thr, TJSRegArray* reg, int32_t i)
{
    return i < TJSRegArray_Length(reg) || TJSRegArray_SetLength(thr, reg, i + 1);
}

// Takes over the value in v without copying it; register i must exist. The old value is released
// after the store, so the register doesn't hold a released value at any point.
void Replace(TJSRegArray* reg, int32_t i, const TJSValue* v)
{
    TJSValue old;
    TJSRegArray_Get(reg, i, &old);
    TJSCompoArray_SetAt(&reg->fWindow, i, v);
    TJSValue_Release(&old);
}

}  // namespace

bool TJSRegArray_SetResult(TJSThread* thr, TJSRegArray* reg, const TJSValue* v)
{
    TJS_ASSERT(reg->fRet >= 0);
    if (!Extend(thr, reg, reg->fRet))
        return false;
    TJSValue copy;
    if (!TJSValue_Copy(v, &copy)) {
        TJSThread_SetMemoryError(thr);
        return false;
    }
    Replace(reg, reg->fRet, &copy);
    return true;
}

// Moves v into the result register and leaves undefined behind, so a later release of v is
// harmless. On false v is untouched and still the caller's.
bool TJSRegArray_TakeResult(TJSThread* thr, TJSRegArray* reg, TJSValue* v)
{
    TJS_ASSERT(reg->fRet >= 0);
    if (!Extend(thr, reg, reg->fRet))
        return false;
    Replace(reg, reg->fRet, v);
    TJSValue_SetUndefined(v);
    return true;
}

// Outside the registers this yields the shared undefined value and opens no visit. UnlockRead
// repeats the same range test, so the register count must not move across i between the two.
const TJSValue* TJSRegArray_LockRead(TJSRegArray* reg, int32_t i, TJSCoreVisit* visit)
{
    if (i < 0 || i >= TJSRegArray_Length(reg))
        return &kUndefinedRegister;
    return TJSCompoArray_LockAt(&reg->fWindow, i, visit);
}

void TJSRegArray_UnlockRead(TJSRegArray* reg, int32_t i, TJSCoreVisit* visit)
{
    if (i >= 0 && i < TJSRegArray_Length(reg))
        TJSCompoArray_UnlockAt(&reg->fWindow, visit);
}

TJSValue* TJSRegArray_LockWrite(TJSThread* thr, TJSRegArray* reg, int32_t i, TJSCoreVisit* visit)
{
    // Extend lets a negative index pass, as it is below the length, so it is refused here first.
    if (i < 0 || !Extend(thr, reg, i))
        return nullptr;
    return TJSCompoArray_LockAt(&reg->fWindow, i, visit);
}

void TJSRegArray_UnlockWrite(TJSRegArray* reg, int32_t i, TJSCoreVisit* visit) { TJSRegArray_UnlockRead(reg, i, visit); }

// True means register i holds a primitive. False means either an error or a method call whose
// result is due in register i; TJSThread_HasError tells them apart, and after the call the routine
// is entered again. For register 2 the states are 7, 8 and 9: an object coming back in state 8
// leads to the second method, one in state 9 to a TypeError.
bool TJSRegArray_ToPrimitive(TJSThread* thr, TJSRegArray* reg, int32_t i, int32_t hint)
{
    // The conversion of register i counts from base (started) through
    // base + 1 and base + 2 (first and second method running); 0 is no
    // conversion at all, so register 0 gets states of its own too.
    const int32_t base = 3 * i + 1;
    TJSValue v;
    TJSRegArray_Get(reg, i, &v);
    if (v.fKind != JS_PRM_OBJECT) {
        if (reg->fConversion >= base && reg->fConversion < base + 3)
            TJSRegArray_EndConversion(reg, thr->fClass);
        return true;
    }
    int32_t attempt;
    // States of higher registers pass this test too, so an object in a lower register fails after
    // a higher one was converted, unless EndConversionOf has reset the state in between.
    if (reg->fConversion >= base + 2) {
        TJSRegArray_EndConversion(reg, thr->fClass);
        TJSThread_ThrowInternalError(thr, kTJSError_Type);
        return false;
    }
    TJSObject obj = TJSObject(v.fWord1);
    if (reg->fConversion < base) {
        reg->fConversion = base;
        attempt = 0;
        // Lets go of an object still locked for an earlier register before fConverting is
        // overwritten, else that lock would be lost.
        TJSRegArray_EndConversion(reg, thr->fClass);
        reg->fConverting = obj;
        // The call's result overwrites register i, so the object needs a lock of its own to last
        // until the second attempt.
        TJSObject_AddGCLock(thr->fClass, obj, 1);
    } else {
        attempt = reg->fConversion - base;
        // The first attempt's object result stands in the register; the
        // second attempt asks the object the conversion started on.
        if (reg->fConverting)
            obj = reg->fConverting;
    }
    // The call's result comes back into register i.
    reg->fArgc = 0;
    reg->fRet = i;
    reg->fRefSize = 1;
    for (; attempt < 2; ++attempt) {
        // The state moves on before the method is tried, so that re-entry knows which one has run.
        ++reg->fConversion;
        if (TJSObject_DefaultValue(thr, obj, hint, attempt))
            return false;
        if (TJSThread_HasError(thr)) {
            TJSRegArray_EndConversion(reg, thr->fClass);
            return false;
        }
    }
    // Neither method produced a call or an error, so the object has no primitive value.
    TJSRegArray_EndConversion(reg, thr->fClass);
    TJSThread_ThrowInternalError(thr, kTJSError_Type);
    return false;
}

bool TJSRegArray_IsConverting(const TJSRegArray* reg, int32_t i)
{
    return reg->fConversion >= 3 * i + 1 && reg->fConversion < 3 * i + 4;
}

// Tells an undefined that a conversion method returned from an argument that was undefined to
// begin with; the former must not be replaced by a default.
bool TJSRegArray_ConvertedToUndefined(const TJSRegArray* reg, int32_t i)
{
    if (!TJSRegArray_IsConverting(reg, i) || i >= TJSRegArray_Length(reg))
        return false;
    TJSValue v;
    TJSRegArray_Get(reg, i, &v);
    return v.fKind == JS_PRM_UNDEFINED;
}

bool TJSRegArray_IsLeftOut(const TJSRegArray* reg, int32_t i)
{
    TJSValue v;
    TJSRegArray_Get(reg, i, &v);  // undefined beyond the registers
    return v.fKind == JS_PRM_UNDEFINED && !TJSRegArray_ConvertedToUndefined(reg, i);
}

// Resets the state to 0 if it belongs to register i, so that a new object there starts again with
// the first method. The state of another register is kept.
void TJSRegArray_EndConversionOf(TJSRegArray* reg, TJSClass* cls, int32_t i)
{
    if (reg->fConversion < 3 * i + 1 || reg->fConversion >= 3 * i + 4)
        return;
    TJSRegArray_EndConversion(reg, cls);
    reg->fConversion = 0;
}

// The string returned belongs to the register and lasts while it stays there; GetString adds a
// lock for the caller. 0 means an error or a pending call. A register beyond the end is created as
// undefined and converted like one.
TJSString TJSRegArray_GetResolved(TJSThread* thr, TJSRegArray* reg, int32_t i)
{
    if (!Extend(thr, reg, i))
        return 0;
    TJSValue v;
    TJSRegArray_Get(reg, i, &v);
    if (v.fKind == JS_PRM_OBJECT) {
        if (!TJSRegArray_ToPrimitive(thr, reg, i, 1))
            return 0;
        TJSRegArray_Get(reg, i, &v);
    }
    if (v.fKind == JS_PRM_STRING)
        return TJSString(v.fWord1);
    TJSValue text;
    if (!TJSValue_ToStringValue(thr, &v, &text))
        return 0;
    Replace(reg, i, &text);
    return TJSString(text.fWord1);
}

TJSString TJSRegArray_GetString(TJSThread* thr, TJSRegArray* reg, int32_t i)
{
    const TJSString s = TJSRegArray_GetResolved(thr, reg, i);
    return s ? TJSString_Retain(s) : 0;
}

namespace {

// Sets register i to the default text when `missing` says it is missing.
template <typename Missing>
bool DefaultText(TJSThread* thr, TJSRegArray* reg, int32_t i, const char* text, int32_t n, Missing missing)
{
    // Asked before Extend, which would create the register and so change the answer for
    // StringAtDefault.
    if (!missing())
        return true;
    TJSValue v;
    if (!Extend(thr, reg, i) || !TJSBuiltin_TextValue(thr, text, n, &v))
        return false;
    Replace(reg, i, &v);
    return true;
}

}  // namespace

// Only an absent register gets the default; an undefined that was passed becomes the text
// "undefined". StringAtOrDefault replaces that one as well.
TJSString TJSRegArray_StringAtDefault(TJSThread* thr, TJSRegArray* reg, int32_t i, const char* text, int32_t n)
{
    if (!DefaultText(thr, reg, i, text, n, [&] { return i >= TJSRegArray_Length(reg); }))
        return 0;
    return TJSRegArray_GetResolved(thr, reg, i);
}

TJSString TJSRegArray_StringAtOrDefault(TJSThread* thr, TJSRegArray* reg, int32_t i, const char* text, int32_t n)
{
    if (!DefaultText(thr, reg, i, text, n, [&] { return TJSRegArray_IsLeftOut(reg, i); }))
        return 0;
    return TJSRegArray_GetResolved(thr, reg, i);
}

bool TJSRegArray_NumberAt(TJSThread* thr, TJSRegArray* reg, int32_t i, TJSValue* out)
{
    TJSValue_SetUndefined(out);
    if (!Extend(thr, reg, i))
        return false;
    TJSValue v;
    TJSRegArray_Get(reg, i, &v);
    if (v.fKind == JS_PRM_OBJECT) {
        if (!TJSRegArray_ToPrimitive(thr, reg, i, 2))
            return false;
        TJSRegArray_Get(reg, i, &v);
    }
    if (!TJSValue_IsNumber(&v)) {
        TJSValue number;
        // The number is worked out while the register still holds the old value, which Replace
        // then releases. Storing it spares a second conversion when the caller starts over.
        TJSValue_ToNumber(&v, thr->fContext, &number);
        Replace(reg, i, &number);
        v = number;
    }
    *out = v;
    return true;
}

// Unlike the string defaults, def goes to out alone and the register stays absent.
bool TJSRegArray_NumberAtDefault(TJSThread* thr, TJSRegArray* reg, int32_t i, const TJSValue* def, TJSValue* out)
{
    if (i >= TJSRegArray_Length(reg)) {
        *out = *def;
        return true;
    }
    return TJSRegArray_NumberAt(thr, reg, i, out);
}

bool TJSRegArray_NumberAtOrDefault(TJSThread* thr, TJSRegArray* reg, int32_t i, const TJSValue* def, TJSValue* out)
{
    if (TJSRegArray_IsLeftOut(reg, i)) {
        *out = *def;
        return true;
    }
    return TJSRegArray_NumberAt(thr, reg, i, out);
}

// Joins registers from through to, both included; a negative from counts from the end. With 5
// registers, from -2 and to 4 join registers 3 and 4 with one separator. If from lies beyond to,
// the result is an empty string. The caller owns the new string.
TJSString TJSRegArray_Join(TJSThread* thr, TJSRegArray* reg, int32_t from, int32_t to, const char* sep, int32_t n)
{
    if (from < 0)
        from += TJSRegArray_Length(reg);
    if (from < 0)
        from = 0;
    const TJSString s = TJSString_New(nullptr, 0);
    if (!s) {
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    TJSStringCursor c;
    TJSString_BeginEdit(s, &c);
    bool ok = true;
    for (int32_t i = from; ok && i <= to; ++i) {
        TJSValue v;
        TJSRegArray_Get(reg, i, &v);
        if (i > from)
            ok = TJSString_AppendBytes(s, &c, sep, n);
        ok = ok && TJSString_AppendValue(s, &c, &v);
    }
    // The edit is closed on failure too, before the string is released.
    TJSString_EndEdit(s, &c);
    if (!ok) {
        TJSString_Release(s, -1);
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    return s;
}
