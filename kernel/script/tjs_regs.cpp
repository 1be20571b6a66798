#include "script/tjs_regs.h"

#include "script/tjs_engine.h"
#include "script/tjs_string.h"

void TJSRegArray_Init(TJSRegArray* reg, TJSListContainer* container)
{
    TJSCompoArray_Init(&reg->fWindow, container);
    reg->fArgc = -1;
    reg->fRet = -1;
    reg->fRefSize = 0;
    reg->fConversion = 0;
}

bool TJSRegArray_Push(TJSThread* thr, TJSRegArray* reg, const TJSValue* v)
{
    if (TJSCompoArray_Push(&reg->fWindow, v) >= 0)
        return true;
    TJSThread_SetMemoryError(thr);
    return false;
}

void TJSRegArray_GetCopy(const TJSRegArray* reg, int32_t i, TJSValue* out)
{
    if (!TJSCompoArray_GetAt(&reg->fWindow, i, out))
        TJSValue_SetUndefined(out);
}

bool TJSRegArray_PushString(TJSThread* thr, TJSRegArray* reg, TJSString s)
{
    TJSValue v;
    TJSValue_SetString(&v, s, TJSString_Length(s));
    return TJSRegArray_Push(thr, reg, &v);
}

bool TJSRegArray_PushText(TJSThread* thr, TJSRegArray* reg, const char* text, int32_t n)
{
    const TJSString s = TJSString_Create(text, n);
    if (!s) {
        TJSThread_SetMemoryError(thr);
        return false;
    }
    TJSValue v;
    TJSValue_SetString(&v, s, n);
    const bool ok = TJSRegArray_Push(thr, reg, &v);
    TJSValue_Dispose(&v);  // the register holds the string now, or nobody does
    return ok;
}

void TJSRegArray_Pop(TJSRegArray* reg) { TJSCompoArray_Pop(&reg->fWindow); }

bool TJSRegArray_PopBool(TJSRegArray* reg)
{
    const bool truth = TJSRegArray_BoolAt(reg, TJSRegArray_Length(reg) - 1);
    TJSRegArray_Pop(reg);
    return truth;
}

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

bool TJSRegArray_BoolAt(const TJSRegArray* reg, int32_t i)
{
    TJSValue v;
    TJSRegArray_GetCopy(reg, i, &v);
    return TJSValue_ToBoolean(&v);
}

bool TJSRegArray_GetItemRef(const TJSRegArray* reg, int32_t i, TJSObject* base, TJSFixed* name)
{
    TJS_ASSERT(TJSRegArray_Length(reg) >= 3);
    TJSValue b, n;
    TJSRegArray_GetCopy(reg, i, &b);
    TJSRegArray_GetCopy(reg, i + 1, &n);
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
    for (int32_t i = end - caller->fArgc; i < end; ++i) {
        TJSValue v;
        TJSRegArray_GetCopy(caller, i, &v);
        if (!TJSRegArray_Push(thr, reg, &v))
            return false;
    }
    return true;
}

void TJSRegArray_PopCallArgs(TJSRegArray* reg)
{
    for (int32_t n = reg->fRefSize + reg->fArgc - 1; n > 0; --n)
        TJSRegArray_Pop(reg);
}

bool TJSRegArray_SetResult(TJSThread* thr, TJSRegArray* reg, const TJSValue* v)
{
    TJS_ASSERT(reg->fRet >= 0);
    if (reg->fRet >= TJSRegArray_Length(reg) && !TJSRegArray_SetLength(thr, reg, reg->fRet + 1))
        return false;
    TJSValue copy, old;
    if (!TJSValue_Duplicate(v, &copy)) {
        TJSThread_SetMemoryError(thr);
        return false;
    }
    TJSRegArray_GetCopy(reg, reg->fRet, &old);
    TJSCompoArray_SetAt(&reg->fWindow, reg->fRet, &copy);
    TJSValue_Dispose(&old);
    return true;
}
