#include "script/tjs_value.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "script/tjs_engine.h"
#include "script/tjs_number.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"
#include "script/tjs_symbols.h"

namespace {

// The smallest subnormal: magnitudes below it count as zero in products and quotients.
constexpr double kTiny = 4.9406564584124654e-324;

bool IntegerMode(const TJSContext* ctx) { return ctx && (ctx->fOptions & kTJSOption_IntegerOnly); }

bool IsString(const TJSValue* v) { return v->fKind == JS_PRM_STRING || v->fKind == JS_PRM_RAWSTRING; }

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

// Integer 0, minus zero, or a double that is zero for the operators.
bool IsZero(const TJSValue* v)
{
    return (v->fKind == JS_PRM_INT && v->fWord1 == 0) || v->fKind == JS_PRM_NEGZERO ||
           (v->fKind == JS_PRM_DOUBLE && std::fabs(v->fDouble) < kTiny);
}

// Sign for the zero and infinity results: minus zero counts as negative.
bool Negative(const TJSValue* v) { return !TJSValue_IsPositive(v); }

void SetZero(TJSValue* out, bool negative) { TJSValue_SetNumber(out, negative ? JS_PRM_NEGZERO : JS_PRM_INT, 0); }

void SetInfinity(TJSValue* out, bool negative) { TJSValue_SetNumber(out, negative ? JS_PRM_NINF : JS_PRM_PINF, 0); }

// The double of a number kind, infinities and NaN included.
double AnyDouble(const TJSValue* v)
{
    switch (v->fKind) {
    case JS_PRM_NAN: return NAN;
    case JS_PRM_PINF: return INFINITY;
    case JS_PRM_NINF: return -INFINITY;
    default: return TJSValue_Double(v);
    }
}

int32_t CopyText(char* buf, const char* text)
{
    const int32_t n = int32_t(strlen(text));
    if (buf)
        memcpy(buf, text, size_t(n));
    return n;
}

// The text of a value as a fixed string when it fits a small buffer.
TJSFixed FixedOfText(const char* text, int32_t n) { return TJSCore_FixedNew(text, n, kTJSCategory_JS); }

void Shift(TJSValue* out, int32_t code, const TJSValue* a, const TJSValue* b, const TJSContext* ctx)
{
    const uint32_t count = TJSValue_ToUint32(b, ctx) & 31;
    switch (code) {
    case 78:
    case 79: TJSValue_SetInt(out, int32_t(uint32_t(TJSValue_ToInt32(a, ctx)) << count)); break;
    case 86:
    case 87: TJSValue_SetInt(out, TJSValue_ToInt32(a, ctx) >> count); break;
    default: {
        const uint32_t u = TJSValue_ToUint32(a, ctx) >> count;
        if (IntegerMode(ctx))
            TJSValue_SetInt(out, int32_t(u));
        else
            TJSValue_SetNumber(out, JS_PRM_INT, double(u));
        break;
    }
    }
}

}  // namespace

// ---- Basic ------------------------------------------------------------------------------
void TJSValue_SetNull(TJSValue* v)
{
    *v = TJSValue{};
    v->fKind = JS_PRM_NULL;
}

void TJSValue_SetBool(TJSValue* v, bool b)
{
    *v = TJSValue{};
    v->fKind = JS_PRM_BOOL;
    v->fWord1 = b ? 1 : 0;
}

void TJSValue_SetInt(TJSValue* v, int32_t i)
{
    *v = TJSValue{};
    v->fKind = JS_PRM_INT;
    v->fWord1 = i;
}

void TJSValue_SetObject(TJSValue* v, TJSClass* cls, TJSObject obj)
{
    *v = TJSValue{};
    v->fKind = JS_PRM_OBJECT;
    v->fWord1 = int32_t(obj);
    v->fPointer = cls;
}

void TJSValue_SetString(TJSValue* v, TJSString s, int32_t length)
{
    *v = TJSValue{};
    v->fKind = JS_PRM_STRING;
    v->fWord1 = int32_t(s);
    v->fWords.fWord2 = length;
}

void TJSValue_SetNumber(TJSValue* v, int32_t kind, double d)
{
    *v = TJSValue{};
    switch (kind) {
    case JS_PRM_NAN:
    case JS_PRM_PINF:
    case JS_PRM_NINF:
    case JS_PRM_NEGZERO: v->fKind = kind; return;
    case JS_PRM_INT:
        if (d >= -2147483648.0 && d <= 2147483647.0) {
            const double t = std::trunc(d);
            if (t == 0 && std::signbit(d) && d != 0) {
                // A negative fraction truncates to zero: still integer 0.
            }
            v->fKind = JS_PRM_INT;
            v->fWord1 = int32_t(t);
            return;
        }
        [[fallthrough]];
    case JS_PRM_DOUBLE:
        if (std::isnan(d))
            v->fKind = JS_PRM_NAN;
        else if (d > DBL_MAX)
            v->fKind = JS_PRM_PINF;
        else if (d < -DBL_MAX)
            v->fKind = JS_PRM_NINF;
        else if (d == 0)
            v->fKind = JS_PRM_INT;
        else {
            v->fKind = JS_PRM_DOUBLE;
            v->fDouble = d;
        }
        return;
    default: v->fKind = JS_PRM_UNDEFINED; return;
    }
}

double TJSValue_Double(const TJSValue* v)
{
    switch (v->fKind) {
    case JS_PRM_DOUBLE: return v->fDouble;
    case JS_PRM_INT: return v->fWord1;
    case JS_PRM_NEGZERO: return -0.0;
    default: TJS_ASSERT(!"a finite number"); return NAN;
    }
}

bool TJSValue_IsNumber(const TJSValue* v) { return v->fKind >= JS_PRM_NAN && v->fKind <= JS_PRM_NEGZERO; }

const char* TJSValue_TypeOf(const TJSValue* v)
{
    if (TJSValue_IsNumber(v))
        return "number";
    switch (v->fKind) {
    case JS_PRM_NULL: return "object";
    case JS_PRM_BOOL: return "boolean";
    case JS_PRM_STRING: return "string";
    case JS_PRM_OBJECT: return TJSObject_TypeOfText(static_cast<TJSClass*>(v->fPointer), TJSObject(v->fWord1));
    default: return "undefined";
    }
}

int32_t TJSValue_TypeClass(const TJSValue* v)
{
    if (TJSValue_IsNumber(v))
        return 0;
    if (IsString(v))
        return JS_PRM_STRING;
    return v->fKind;
}

namespace {

void* const kBorrowedName = reinterpret_cast<void*>(uintptr_t(1));

}  // namespace

void TJSValue_SetBorrowedName(TJSValue* v, TJSFixed name)
{
    *v = TJSValue{};
    v->fKind = JS_PRM_LEFTID;
    v->fWord1 = int32_t(name);
    v->fPointer = kBorrowedName;
}

bool TJSValue_IsBorrowedName(const TJSValue* v) { return v->fKind == JS_PRM_LEFTID && v->fPointer == kBorrowedName; }

void TJSValue_CountReference(const TJSValue* v, int32_t delta)
{
    if (v->fKind == JS_PRM_STRING && v->fWord1)
        TJSString_Release(TJSString(v->fWord1), delta);
    else if (v->fKind == JS_PRM_LEFTID && v->fWord1 && v->fPointer != kBorrowedName)
        delta > 0 ? (void)TJSCore_FixedRetain(TJSFixed(v->fWord1)) : TJSCore_FixedRelease(TJSFixed(v->fWord1));
}

TJSObject TJSValue_ToFunctionObject(const TJSValue* v)
{
    if (v->fKind != JS_PRM_OBJECT)
        return 0;
    const TJSObject obj = TJSObject(v->fWord1);
    return TJSObject_IsCallable(static_cast<TJSClass*>(v->fPointer), obj) ? obj : 0;
}

bool TJSValue_IsOperand(const TJSValue* v)
{
    return (TJSSymbol_Flags(v->fKind) & (kJSSym_Literal | kJSSym_ObjectLiteral)) != 0;
}

void TJSValue_AdoptString(TJSValue* v, TJSString s, int32_t length)
{
    TJSString_SetRefCount(s, TJSString_RefCount(s) - 1);
    TJSValue_SetString(v, s, length);
}

bool TJSValue_FreeTemp(TJSValue* v)
{
    if (v->fKind != JS_PRM_STRING || !v->fWord1)
        return false;
    const TJSString s = TJSString(v->fWord1);
    if (TJSString_RefCount(s) > 0)
        return false;
    TJSCore_VBlockFree(s);
    TJSValue_SetUndefined(v);
    return true;
}

// ---- Conversions ------------------------------------------------------------------------
void TJSValue_ToNumber(const TJSValue* v, const TJSContext* ctx, TJSValue* out)
{
    if (TJSValue_IsNumber(v)) {
        *out = *v;
        return;
    }
    switch (v->fKind) {
    case JS_PRM_NULL: TJSValue_SetInt(out, 0); return;
    case JS_PRM_BOOL: TJSValue_SetInt(out, v->fWord1 ? 1 : 0); return;
    case JS_PRM_STRING:
    case JS_PRM_RAWSTRING: {
        const TJSString s = TJSString(v->fWord1);
        const char* text = TJSList_Lock(s);
        int32_t n = v->fWords.fWord2;
        while (n > 0 && JSUtil_IsWhite(uint8_t(*text))) {
            ++text;
            --n;
        }
        while (n > 0 && JSUtil_IsWhite(uint8_t(text[n - 1])))
            --n;
        const char* rest;
        int32_t rest_length;
        JSUtil_StringToNumber(text, n, IntegerMode(ctx), &rest, &rest_length, out);
        TJSString_Unlock(s);
        if (rest_length > 0)
            TJSValue_SetNumber(out, JS_PRM_NAN, 0);
        return;
    }
    default: TJSValue_SetNumber(out, JS_PRM_NAN, 0); return;
    }
}

void TJSValue_ToInteger(const TJSValue* v, const TJSContext* ctx, TJSValue* out)
{
    TJSValue_ToNumber(v, ctx, out);
    if (out->fKind == JS_PRM_NAN)
        TJSValue_SetInt(out, 0);
    else if (out->fKind == JS_PRM_DOUBLE)
        TJSValue_SetNumber(out, JS_PRM_INT, JSUtil_ToInteger(out->fDouble));
}

void TJSValue_Floor(const TJSValue* v, const TJSContext* ctx, TJSValue* out)
{
    TJSValue_ToNumber(v, ctx, out);
    if (out->fKind == JS_PRM_DOUBLE)
        TJSValue_SetNumber(out, JS_PRM_INT, std::floor(out->fDouble));
}

int32_t TJSValue_ToInt32(const TJSValue* v, const TJSContext* ctx)
{
    TJSValue n;
    TJSValue_ToNumber(v, ctx, &n);
    if (n.fKind == JS_PRM_INT)
        return n.fWord1;
    if (n.fKind != JS_PRM_DOUBLE)
        return 0;
    double m = std::fmod(std::trunc(n.fDouble), 4294967296.0);
    if (m < 0)
        m += 4294967296.0;
    return int32_t(uint32_t(m));
}

uint32_t TJSValue_ToUint32(const TJSValue* v, const TJSContext* ctx) { return uint32_t(TJSValue_ToInt32(v, ctx)); }
uint16_t TJSValue_ToUint16(const TJSValue* v, const TJSContext* ctx) { return uint16_t(TJSValue_ToInt32(v, ctx)); }

bool TJSValue_ToClampedInt(const TJSValue* v, int32_t* out)
{
    switch (v->fKind) {
    case JS_PRM_PINF: *out = INT32_MAX; return false;
    case JS_PRM_NINF: *out = INT32_MIN; return false;
    case JS_PRM_INT: *out = v->fWord1; return true;
    case JS_PRM_NEGZERO: *out = 0; return true;
    case JS_PRM_DOUBLE:
        if (v->fDouble >= 2147483648.0 || v->fDouble < -2147483648.0) {
            *out = v->fDouble > 0 ? INT32_MAX : INT32_MIN;
            return false;
        }
        *out = int32_t(std::trunc(v->fDouble));
        return true;
    default: *out = 0; return false;
    }
}

void TJSValue_SetUint32(TJSValue* v, uint32_t u, const TJSContext* ctx)
{
    if (u < 2147483648u)
        TJSValue_SetInt(v, int32_t(u));
    else if (IntegerMode(ctx))
        TJSValue_SetInt(v, int32_t(u & 2147483647u));
    else
        TJSValue_SetNumber(v, JS_PRM_DOUBLE, double(u));
}

bool TJSValue_IsArrayIndex(const TJSValue* v, const TJSContext* ctx, uint32_t* out)
{
    TJSValue n;
    TJSValue_ToNumber(v, ctx, &n);
    const uint32_t u = TJSValue_ToUint32(&n, ctx);
    TJSValue index;
    TJSValue_SetNumber(&index, JS_PRM_INT, double(u));
    bool same = false;
    TJSValue_StrictEquals(&n, &index, &same);
    if (same && out)
        *out = u;
    return same;
}

bool TJSValue_ToBoolean(const TJSValue* v)
{
    switch (v->fKind) {
    case JS_PRM_PINF:
    case JS_PRM_NINF:
    case JS_PRM_DOUBLE:
    case JS_PRM_OBJECT: return true;
    case JS_PRM_INT:
    case JS_PRM_BOOL: return v->fWord1 != 0;
    case JS_PRM_STRING:
    case JS_PRM_RAWSTRING: return v->fWords.fWord2 > 0;
    default: return false;
    }
}

bool TJSValue_IsPositive(const TJSValue* v)
{
    switch (v->fKind) {
    case JS_PRM_PINF: return true;
    case JS_PRM_DOUBLE: return v->fDouble >= 0;
    case JS_PRM_INT: return v->fWord1 >= 0;
    default: return false;
    }
}

int32_t TJSValue_Sign(const TJSValue* v, const TJSContext* ctx)
{
    TJSValue n;
    TJSValue_ToNumber(v, ctx, &n);
    switch (n.fKind) {
    case JS_PRM_PINF: return 1;
    case JS_PRM_NINF: return -1;
    case JS_PRM_DOUBLE: return n.fDouble > 0 ? 1 : -1;
    case JS_PRM_INT: return n.fWord1 > 0 ? 1 : n.fWord1 < 0 ? -1 : 0;
    default: return 0;
    }
}

bool TJSValue_IsIntegral(const TJSValue* v)
{
    switch (v->fKind) {
    case JS_PRM_INT:
    case JS_PRM_NEGZERO: return true;
    case JS_PRM_DOUBLE: return v->fDouble == std::trunc(v->fDouble);
    default: return false;
    }
}

bool TJSValue_IsOdd(const TJSValue* v)
{
    if (v->fKind == JS_PRM_INT)
        return (v->fWord1 & 1) != 0;
    if (v->fKind == JS_PRM_DOUBLE)
        return std::fmod(std::fabs(v->fDouble), 2.0) == 1.0;
    return false;
}

int32_t TJSValue_CompareMagnitudeOne(const TJSValue* v)
{
    switch (v->fKind) {
    case JS_PRM_PINF:
    case JS_PRM_NINF: return 1;
    case JS_PRM_INT: {
        const int64_t m = v->fWord1 < 0 ? -int64_t(v->fWord1) : v->fWord1;
        return m == 1 ? 0 : m > 1 ? 1 : -1;
    }
    case JS_PRM_DOUBLE: {
        const double m = std::fabs(v->fDouble);
        return m == 1 ? 0 : m > 1 ? 1 : -1;
    }
    default: return -1;
    }
}

int32_t TJSValue_RelativeIndex(const TJSValue* v, int32_t length)
{
    int32_t i;
    TJSValue_ToClampedInt(v, &i);
    if (i >= 0)
        return i < length ? i : length;
    const int64_t from_end = int64_t(i) + length;
    return from_end > 0 ? int32_t(from_end) : 0;
}

int32_t TJSValue_ClampIndex(const TJSValue* v, int32_t length)
{
    int32_t i;
    TJSValue_ToClampedInt(v, &i);
    return i < 0 ? 0 : i > length ? length : i;
}

void TJSValue_DivModStep(TJSValue* q, TJSValue* r, const TJSValue* divisor, const TJSContext* ctx)
{
    TJSValue quotient;
    TJSValue k;
    TJSValue_Div(r, divisor, ctx, &quotient);
    TJSValue_Floor(&quotient, ctx, &k);
    TJSValue sum;
    TJSValue_Add(q, &k, ctx, &sum);
    *q = sum;
    TJSValue product;
    TJSValue_Mul(&k, divisor, ctx, &product);
    TJSValue rest;
    TJSValue_Sub(r, &product, ctx, &rest);
    *r = rest;
}

// ---- Texts ------------------------------------------------------------------------------
int32_t TJSValue_PrintText(char* buf, const TJSValue* v)
{
    switch (v->fKind) {
    case JS_PRM_NAN: return CopyText(buf, "NaN");
    case JS_PRM_PINF: return CopyText(buf, "Infinity");
    case JS_PRM_NINF: return CopyText(buf, "-Infinity");
    case JS_PRM_NEGZERO: return CopyText(buf, "0");
    case JS_PRM_UNDEFINED: return CopyText(buf, "undefined");
    case JS_PRM_NULL: return CopyText(buf, "null");
    case JS_PRM_DELAYOBJ: return CopyText(buf, "[delay object]");
    case JS_PRM_CCODE: return CopyText(buf, "[native function]");
    case JS_PRM_FUNCTION: return CopyText(buf, "[function]");
    case JS_PRM_BOOL: return CopyText(buf, v->fWord1 ? "true" : "false");
    case JS_PRM_DOUBLE: {
        if (!buf)
            return kJSUtil_RadixTextMax;
        char text[kJSUtil_RadixTextMax + 1];
        const int32_t n = JSUtil_NumberToRadixString(v->fDouble, 10, text);
        memcpy(buf, text, size_t(n));
        return n;
    }
    case JS_PRM_INT: {
        char text[kJSUtil_IntegerTextMax];
        const int32_t n = JSUtil_IntegerText(v->fWord1, text);
        if (buf)
            memcpy(buf, text, size_t(n));
        return n;
    }
    case JS_PRM_STRING:
    case JS_PRM_RAWSTRING: return TJSString_Print(buf, TJSString(v->fWord1));
    case JS_PRM_OBJECT: {
        const char* name = TJSObject_ClassName(static_cast<TJSClass*>(v->fPointer), TJSObject(v->fWord1));
        const int32_t n = int32_t(strlen(name));
        if (buf) {
            memcpy(buf, "[object ", 8);
            memcpy(buf + 8, name, size_t(n));
            buf[8 + n] = ']';
        }
        return n + 9;
    }
    case JS_PRM_LEFTID: {
        const int32_t n = TJSCore_FixedLength(TJSFixed(v->fWord1));
        if (buf)
            TJSCore_FixedCopy(TJSFixed(v->fWord1), buf, n);
        return n;
    }
    default: return CopyText(buf, "[unknown type]");
    }
}

int32_t TJSValue_PrintCode(char* buf, const TJSValue* v)
{
    const int32_t code = v->fKind;
    if (code >= kJSFirstKeyword && code <= kJSLastPunctuator)
        return CopyText(buf, TJSSymbol_Name(code));
    if (code > kJSLastPunctuator && code < JS_SYMBOL_ATTRIBUTED)
        return 0;
    if (code == JS_PRM_DOTID || code == JS_PRM_ID) {
        TJSValue name = *v;
        name.fKind = JS_PRM_LEFTID;
        return TJSValue_PrintText(buf, &name);
    }
    return TJSValue_PrintText(buf, v);
}

bool TJSCode_IsAssign(int32_t code) { return (TJSSymbol_Flags(code) & (kJSSym_Assign | kJSSym_IncDec)) != 0; }

TJSString TJSValue_ToString(const TJSValue* v)
{
    const int32_t bound = TJSValue_PrintText(nullptr, v);
    const TJSString s = TJSString_New(nullptr, bound);
    if (!s)
        return 0;
    char* text = const_cast<char*>(TJSList_Lock(s));
    const int32_t n = TJSValue_PrintText(text, v);
    text[n] = 0;
    TJSString_Unlock(s);
    if (n < bound)
        TJSCore_VBlockResize(s, n + 5);  // shrinking keeps the block where a refusal leaves it
    return s;
}

bool TJSValue_ToStringValue(TJSThread* thr, const TJSValue* v, TJSValue* out)
{
    // A string is its own text, with its own length (NUL bytes inside count).
    if (v->fKind == JS_PRM_STRING || v->fKind == JS_PRM_RAWSTRING) {
        TJSValue_SetString(out, TJSString_Retain(TJSString(v->fWord1)), v->fWords.fWord2);
        return true;
    }
    const TJSString s = TJSValue_ToString(v);
    if (!s) {
        TJSValue_SetUndefined(out);
        TJSThread_SetMemoryError(thr);
        return false;
    }
    TJSValue_SetString(out, s, TJSList_Length(s));
    return true;
}

TJSFixed TJSValue_ToFixedString(const TJSValue* v)
{
    const int32_t k = v->fKind;
    if (k == JS_PRM_LEFTID)
        return TJSCore_FixedRetain(TJSFixed(v->fWord1));
    if (k == JS_PRM_OBJECT) {
        char name[50];
        const char* full = TJSObject_ClassName(static_cast<TJSClass*>(v->fPointer), TJSObject(v->fWord1));
        const int32_t n = Min(int32_t(strlen(full)), 50);
        memcpy(name, full, size_t(n));
        char text[60];
        memcpy(text, "[object ", 8);
        memcpy(text + 8, name, size_t(n));
        text[8 + n] = ']';
        return FixedOfText(text, n + 9);
    }
    if (IsString(v)) {
        const TJSString s = TJSString(v->fWord1);
        const char* text = TJSList_Lock(s);
        const TJSFixed f = FixedOfText(text, v->fWords.fWord2);
        TJSString_Unlock(s);
        return f;
    }
    if ((k >= 0 && k <= 11) || k == JS_PRM_CCODE || k == JS_PRM_FUNCTION) {
        char text[kJSUtil_RadixTextMax + 1];
        return FixedOfText(text, TJSValue_PrintText(text, v));
    }
    return FixedOfText("[xxxxx]", 7);
}

// ---- Operators --------------------------------------------------------------------------
bool TJSValue_Plus(TJSThread* thr, const TJSValue* a, const TJSValue* b, TJSValue* out)
{
    if (a->fKind != JS_PRM_STRING && b->fKind != JS_PRM_STRING) {
        TJSValue_Add(a, b, thr->fContext, out);
        return true;
    }
    int32_t n = 0;
    const TJSString s = TJSThread_MakeOrCollect(thr, [&] { return TJSString_NewOfPair(a, b, &n); });
    if (!s) {
        TJSThread_SetMemoryError(thr);
        TJSValue_SetUndefined(out);
        return false;
    }
    TJSValue_SetString(out, s, n);
    return true;
}

void TJSValue_Add(const TJSValue* a0, const TJSValue* b0, const TJSContext* ctx, TJSValue* out)
{
    TJSValue a, b;
    TJSValue_ToNumber(a0, ctx, &a);
    TJSValue_ToNumber(b0, ctx, &b);
    const int32_t k = Min(a.fKind, b.fKind);
    if (k <= JS_PRM_NINF) {
        if (a.fKind + b.fKind == 3)
            TJSValue_SetNumber(out, JS_PRM_NAN, 0);
        else
            TJSValue_SetNumber(out, k, 0);
    } else if (k == JS_PRM_DOUBLE) {
        TJSValue_SetNumber(out, JS_PRM_DOUBLE, TJSValue_Double(&a) + TJSValue_Double(&b));
    } else if (a.fKind == JS_PRM_NEGZERO && b.fKind == JS_PRM_NEGZERO) {
        TJSValue_SetNumber(out, JS_PRM_NEGZERO, 0);
    } else {
        const int64_t sum = int64_t(a.fWord1) + b.fWord1;
        if ((sum > INT32_MAX || sum < INT32_MIN) && !IntegerMode(ctx))
            TJSValue_SetNumber(out, JS_PRM_DOUBLE, double(sum));
        else
            TJSValue_SetInt(out, int32_t(uint32_t(a.fWord1) + uint32_t(b.fWord1)));
    }
}

void TJSValue_Sub(const TJSValue* a0, const TJSValue* b0, const TJSContext* ctx, TJSValue* out)
{
    TJSValue a, b;
    TJSValue_ToNumber(a0, ctx, &a);
    TJSValue_ToNumber(b0, ctx, &b);
    const int32_t k = Min(a.fKind, b.fKind);
    if (a.fKind == JS_PRM_NEGZERO && IsZero(&b) && b.fKind != JS_PRM_NEGZERO) {
        TJSValue_SetNumber(out, JS_PRM_NEGZERO, 0);
    } else if (k == JS_PRM_NAN) {
        TJSValue_SetNumber(out, JS_PRM_NAN, 0);
    } else if (k <= JS_PRM_NINF) {
        if (a.fKind >= b.fKind)
            TJSValue_SetNumber(out, a.fKind == b.fKind ? JS_PRM_NAN : 3 - b.fKind, 0);
        else
            TJSValue_SetNumber(out, a.fKind, 0);
    } else if (k == JS_PRM_DOUBLE) {
        TJSValue_SetNumber(out, JS_PRM_DOUBLE, TJSValue_Double(&a) - TJSValue_Double(&b));
    } else {
        const int64_t difference = int64_t(a.fWord1) - b.fWord1;
        if ((difference > INT32_MAX || difference < INT32_MIN) && !IntegerMode(ctx))
            TJSValue_SetNumber(out, JS_PRM_DOUBLE, double(difference));
        else
            TJSValue_SetInt(out, int32_t(uint32_t(a.fWord1) - uint32_t(b.fWord1)));
    }
}

void TJSValue_Mul(const TJSValue* a0, const TJSValue* b0, const TJSContext* ctx, TJSValue* out)
{
    TJSValue a, b;
    TJSValue_ToNumber(a0, ctx, &a);
    TJSValue_ToNumber(b0, ctx, &b);
    const int32_t k = Min(a.fKind, b.fKind);
    const bool negative = Negative(&a) != Negative(&b);
    if (k == JS_PRM_NAN) {
        TJSValue_SetNumber(out, JS_PRM_NAN, 0);
    } else if (k <= JS_PRM_NINF) {
        if (IsZero(&a) || IsZero(&b))
            TJSValue_SetNumber(out, JS_PRM_NAN, 0);
        else
            SetInfinity(out, TJSValue_IsPositive(&a) != TJSValue_IsPositive(&b));
    } else if (k == JS_PRM_DOUBLE) {
        const double product = TJSValue_Double(&a) * TJSValue_Double(&b);
        if (std::fabs(product) < kTiny)
            SetZero(out, negative);
        else
            TJSValue_SetNumber(out, JS_PRM_DOUBLE, product);
    } else if (IsZero(&a) || IsZero(&b)) {
        SetZero(out, negative);
    } else {
        const int64_t product = int64_t(a.fWord1) * b.fWord1;
        if ((product > INT32_MAX || product < INT32_MIN) && !IntegerMode(ctx))
            TJSValue_SetNumber(out, JS_PRM_DOUBLE, double(product));
        else
            TJSValue_SetInt(out, int32_t(uint32_t(a.fWord1) * uint32_t(b.fWord1)));
    }
}

void TJSValue_Div(const TJSValue* a0, const TJSValue* b0, const TJSContext* ctx, TJSValue* out)
{
    TJSValue a, b;
    TJSValue_ToNumber(a0, ctx, &a);
    TJSValue_ToNumber(b0, ctx, &b);
    const bool negative = Negative(&a) != Negative(&b);
    const int32_t k = Min(a.fKind, b.fKind);
    if (IsZero(&b)) {
        if (IntegerMode(ctx) || a.fKind == JS_PRM_NAN || IsZero(&a))
            TJSValue_SetNumber(out, JS_PRM_NAN, 0);
        else
            SetInfinity(out, negative);
    } else if (k == JS_PRM_NAN) {
        TJSValue_SetNumber(out, JS_PRM_NAN, 0);
    } else if (b.fKind <= JS_PRM_NINF) {
        if (a.fKind <= JS_PRM_NINF)
            TJSValue_SetNumber(out, JS_PRM_NAN, 0);
        else
            SetZero(out, negative);
    } else if (a.fKind <= JS_PRM_NINF) {
        SetInfinity(out, negative);
    } else if (k == JS_PRM_DOUBLE) {
        const double quotient = TJSValue_Double(&a) / TJSValue_Double(&b);
        if (std::fabs(quotient) < kTiny)
            SetZero(out, negative);
        else
            TJSValue_SetNumber(out, JS_PRM_DOUBLE, quotient);
    } else if (IsZero(&a)) {
        SetZero(out, negative);
    } else if (a.fWord1 == INT32_MIN && b.fWord1 == -1) {
        // Does not fit 32 bits: integer mode wraps like the register would.
        if (IntegerMode(ctx))
            TJSValue_SetInt(out, INT32_MIN);
        else
            TJSValue_SetNumber(out, JS_PRM_DOUBLE, 2147483648.0);
    } else if (IntegerMode(ctx) || a.fWord1 % b.fWord1 == 0) {
        TJSValue_SetInt(out, a.fWord1 / b.fWord1);
    } else {
        TJSValue_SetNumber(out, JS_PRM_DOUBLE, double(a.fWord1) / double(b.fWord1));
    }
}

void TJSValue_Mod(const TJSValue* a0, const TJSValue* b0, const TJSContext* ctx, TJSValue* out)
{
    TJSValue a, b;
    TJSValue_ToNumber(a0, ctx, &a);
    TJSValue_ToNumber(b0, ctx, &b);
    const int32_t k = Min(a.fKind, b.fKind);
    if (IsZero(&b) || k == JS_PRM_NAN || a.fKind <= JS_PRM_NINF) {
        TJSValue_SetNumber(out, JS_PRM_NAN, 0);
    } else if (b.fKind <= JS_PRM_NINF) {
        *out = a;
    } else if (k == JS_PRM_DOUBLE) {
        // A zero remainder has the dividend's sign, which the double zero
        // would lose: -5.5 % 5.5 is minus zero.
        const double r = std::fmod(TJSValue_Double(&a), TJSValue_Double(&b));
        if (r == 0)
            SetZero(out, std::signbit(r));
        else
            TJSValue_SetNumber(out, JS_PRM_DOUBLE, r);
    } else if (IsZero(&a)) {
        *out = a;
    } else {
        // INT32_MIN % -1 would trap; a zero remainder keeps the dividend's sign.
        const int32_t r = b.fWord1 == -1 ? 0 : a.fWord1 % b.fWord1;
        if (r == 0)
            SetZero(out, a.fWord1 < 0);
        else
            TJSValue_SetInt(out, r);
    }
}

void TJSValue_Negate(const TJSValue* v0, const TJSContext* ctx, TJSValue* out)
{
    TJSValue v;
    TJSValue_ToNumber(v0, ctx, &v);
    switch (v.fKind) {
    case JS_PRM_PINF: TJSValue_SetNumber(out, JS_PRM_NINF, 0); return;
    case JS_PRM_NINF: TJSValue_SetNumber(out, JS_PRM_PINF, 0); return;
    case JS_PRM_NEGZERO: TJSValue_SetInt(out, 0); return;
    case JS_PRM_DOUBLE: TJSValue_SetNumber(out, JS_PRM_DOUBLE, -v.fDouble); return;
    case JS_PRM_INT:
        if (v.fWord1 == 0)
            TJSValue_SetNumber(out, JS_PRM_NEGZERO, 0);
        else if (v.fWord1 == INT32_MIN)
            TJSValue_SetNumber(out, JS_PRM_DOUBLE, 2147483648.0);
        else
            TJSValue_SetInt(out, -v.fWord1);
        return;
    default: TJSValue_SetNumber(out, JS_PRM_NAN, 0); return;
    }
}

bool TJSValue_StrictEquals(const TJSValue* a, const TJSValue* b, bool* out)
{
    bool equal = false;
    const int32_t ca = TJSValue_TypeClass(a);
    if (ca == TJSValue_TypeClass(b)) {
        switch (ca) {
        case 0: {
            const int32_t k = Min(a->fKind, b->fKind);
            if (k == JS_PRM_NAN)
                equal = false;
            else if (k <= JS_PRM_NINF)
                equal = a->fKind == b->fKind;
            else if (k == JS_PRM_DOUBLE)
                equal = TJSValue_Double(a) == TJSValue_Double(b);
            else
                equal = a->fWord1 == b->fWord1;
            break;
        }
        case JS_PRM_UNDEFINED:
        case JS_PRM_NULL: equal = true; break;
        case JS_PRM_BOOL: equal = a->fWord1 == b->fWord1; break;
        case JS_PRM_OBJECT: equal = a->fWord1 == b->fWord1 && a->fPointer == b->fPointer; break;
        case JS_PRM_STRING:
            equal = a->fWords.fWord2 == b->fWords.fWord2 &&
                    (a->fWords.fWord2 == 0 ||
                     TJSString_EqualBytes(TJSString(a->fWord1), TJSString(b->fWord1), a->fWords.fWord2));
            break;
        default: equal = false; break;
        }
    }
    if (out)
        *out = equal;
    return equal;
}

bool TJSValue_Equals(TJSThread* thr, const TJSValue* a, const TJSValue* b, bool* out)
{
    const TJSContext* ctx = thr ? thr->fContext : nullptr;
    const int32_t ca = TJSValue_TypeClass(a);
    const int32_t cb = TJSValue_TypeClass(b);
    bool equal = false;
    if (ca == cb) {
        equal = TJSValue_StrictEquals(a, b, nullptr);
    } else if ((ca == 0 && cb == JS_PRM_STRING) || (ca == JS_PRM_STRING && cb == 0)) {
        TJSValue n;
        TJSValue_ToNumber(ca == 0 ? b : a, ctx, &n);
        equal = TJSValue_StrictEquals(ca == 0 ? a : b, &n, nullptr);
    } else if ((ca == JS_PRM_UNDEFINED && cb == JS_PRM_NULL) || (ca == JS_PRM_NULL && cb == JS_PRM_UNDEFINED)) {
        equal = true;
    } else if (ca == JS_PRM_BOOL || cb == JS_PRM_BOOL) {
        TJSValue n;
        if (ca == JS_PRM_BOOL) {
            TJSValue_ToNumber(a, ctx, &n);
            return TJSValue_Equals(thr, &n, b, out);
        }
        TJSValue_ToNumber(b, ctx, &n);
        return TJSValue_Equals(thr, a, &n, out);
    }
    if (out)
        *out = equal;
    return equal;
}

void TJSValue_Less(TJSThread* thr, const TJSValue* a0, const TJSValue* b0, TJSValue* out)
{
    const TJSContext* ctx = thr ? thr->fContext : nullptr;
    if (a0->fKind == JS_PRM_STRING && b0->fKind == JS_PRM_STRING) {
        const int32_t charset = ctx ? ctx->fCharSet : 0;
        TJSValue_SetBool(out, TJSString_Compare(TJSString(a0->fWord1), a0->fWords.fWord2, TJSString(b0->fWord1),
                                                b0->fWords.fWord2, charset) < 0);
        return;
    }
    TJSValue a, b;
    TJSValue_ToNumber(a0, ctx, &a);
    TJSValue_ToNumber(b0, ctx, &b);
    const int32_t k = Min(a.fKind, b.fKind);
    if (k == JS_PRM_NAN)
        TJSValue_SetUndefined(out);
    else if (k == JS_PRM_PINF)
        TJSValue_SetBool(out, a.fKind != JS_PRM_PINF);
    else if (k == JS_PRM_NINF)
        TJSValue_SetBool(out, b.fKind != JS_PRM_NINF);
    else if (k == JS_PRM_DOUBLE)
        TJSValue_SetBool(out, AnyDouble(&a) < AnyDouble(&b));
    else
        TJSValue_SetBool(out, a.fWord1 < b.fWord1);
}

bool TJSValue_GeneralBinaryOp(TJSThread* thr, int32_t code, const TJSValue* a, const TJSValue* b, TJSValue* out)
{
    const TJSContext* ctx = thr->fContext;
    bool flag = false;
    TJSValue less;
    switch (code) {
    case 51: TJSValue_SetBool(out, !TJSValue_Equals(thr, a, b, &flag)); return true;
    case 52: TJSValue_SetBool(out, !TJSValue_StrictEquals(a, b, &flag)); return true;
    case 53:
    case 54: TJSValue_Mod(a, b, ctx, out); return true;
    case 55:
    case 57: TJSValue_SetInt(out, TJSValue_ToInt32(a, ctx) & TJSValue_ToInt32(b, ctx)); return true;
    case 60:
    case 61: TJSValue_Mul(a, b, ctx, out); return true;
    case 64:
    case 101: return TJSValue_Plus(thr, a, b, out);
    case 65: return TJSValue_Copy(b, out);
    case 68:
    case 103: TJSValue_Sub(a, b, ctx, out); return true;
    case 70:
    case 73: TJSValue_Div(a, b, ctx, out); return true;
    case 76:
    case 84:
        TJSValue_Less(thr, code == 76 ? a : b, code == 76 ? b : a, &less);
        TJSValue_SetBool(out, less.fKind == JS_PRM_BOOL && less.fWord1);
        return true;
    case 80:
    case 85:
        TJSValue_Less(thr, code == 85 ? a : b, code == 85 ? b : a, &less);
        TJSValue_SetBool(out, less.fKind == JS_PRM_BOOL && !less.fWord1);
        return true;
    case 78:
    case 79:
    case 86:
    case 87:
    case 88:
    case 89: Shift(out, code, a, b, ctx); return true;
    case 82: TJSValue_SetBool(out, TJSValue_Equals(thr, a, b, &flag)); return true;
    case 83: TJSValue_SetBool(out, TJSValue_StrictEquals(a, b, &flag)); return true;
    case 93:
    case 94: TJSValue_SetInt(out, TJSValue_ToInt32(a, ctx) ^ TJSValue_ToInt32(b, ctx)); return true;
    case 96:
    case 97: TJSValue_SetInt(out, TJSValue_ToInt32(a, ctx) | TJSValue_ToInt32(b, ctx)); return true;
    default:
        TJS_ASSERT(!"a binary operator");
        TJSValue_SetUndefined(out);
        TJSThread_SetMemoryError(thr);
        return false;
    }
}

bool TJSValue_UnaryOp(int32_t code, const TJSValue* v, const TJSContext* ctx, TJSValue* out)
{
    switch (code) {
    case 47: TJSValue_SetUndefined(out); return true;
    case 50: TJSValue_SetBool(out, !TJSValue_ToBoolean(v)); return true;
    case 62: TJSValue_ToNumber(v, ctx, out); return true;
    case 66: TJSValue_Negate(v, ctx, out); return true;
    case 100: TJSValue_SetInt(out, ~TJSValue_ToInt32(v, ctx)); return true;
    default: TJS_ASSERT(!"a unary operator"); TJSValue_SetUndefined(out); return false;
    }
}
