// Script values: the one value record of the engine, its kinds, number normal
// form, conversions, comparisons and the arithmetic, bitwise and unary operators.
//
// A value is 16 bytes: the kind word, a 32-bit word, and an 8-byte slot that holds
// a double or a host pointer. Payloads by kind:
//   3 double             fDouble (finite, never zero)
//   4 integer, 8 boolean fWord1
//   5 minus zero         fWord1 = 0
//   9, 10 string         fWord1 script string, fWords.fWord2 byte length
//   11 object            fWord1 object id, fPointer engine instance
//   12, 16, 17 names     fWord1 interned name
//   13 delayed object    fPointer descriptor
//   15 compiled function fWord1 function handle
// Object and descriptor pointers stay pointer-wide here, so the record needs no
// handle table on 64-bit hosts.
#pragma once

#include <cstdint>

#include "script/tjs_core.h"

enum TJSKind : int32_t {
    JS_PRM_NAN = 0,
    JS_PRM_PINF = 1,
    JS_PRM_NINF = 2,
    JS_PRM_DOUBLE = 3,
    JS_PRM_INT = 4,
    JS_PRM_NEGZERO = 5,
    JS_PRM_UNDEFINED = 6,
    JS_PRM_NULL = 7,
    JS_PRM_BOOL = 8,
    JS_PRM_STRING = 9,
    JS_PRM_RAWSTRING = 10,
    JS_PRM_OBJECT = 11,
    JS_PRM_DOTID = 12,
    JS_PRM_DELAYOBJ = 13,
    JS_PRM_CCODE = 14,
    JS_PRM_FUNCTION = 15,
    JS_PRM_ID = 16,
    JS_PRM_LEFTID = 17,
    JS_PRM_RSRV = 18,
    JS_PRM_OP = 19,
    JS_PRM_LINETERM = 20,
    JS_PRM_REGEXP = 1022,
    JS_PRM_DATE = 1023,
    JS_PRM_USERDATA = 1024,
};

// A named type: an unnamed one inside the anonymous union is a compiler extension.
struct TJSValueWords {
    int32_t fWord2;
    int32_t fWord3;
};
struct TJSValue {
    int32_t fKind;
    int32_t fWord1;
    union {
        double fDouble;
        void* fPointer;
        TJSValueWords fWords;
    };
};
static_assert(sizeof(TJSValue) == 16, "a value is four words");

struct TJSContext;
struct TJSThread;
struct TJSClass;
using TJSString = TJSVBlock;
using TJSObject = uint32_t;

// Options word of a context.
enum : uint32_t {
    kTJSOption_IntegerOnly = 0x1,
    kTJSOption_NoLegacy = 0x2,
    kTJSOption_Extended = 0x4,
};

// ---- Basic ------------------------------------------------------------------------------
// Inline, with the copy and release below: the interpreter moves values
// between registers at every instruction.
inline void TJSValue_SetUndefined(TJSValue* v)
{
    *v = TJSValue{};
    v->fKind = JS_PRM_UNDEFINED;
}
void TJSValue_SetNull(TJSValue* v);
void TJSValue_SetBool(TJSValue* v, bool b);
void TJSValue_SetInt(TJSValue* v, int32_t i);
void TJSValue_SetObject(TJSValue* v, TJSClass* cls, TJSObject obj);
// Takes over the caller's reference to `s`.
void TJSValue_SetString(TJSValue* v, TJSString s, int32_t length);
void TJSValue_SetNumber(TJSValue* v, int32_t kind, double d);
double TJSValue_Double(const TJSValue* v);
bool TJSValue_IsNumber(const TJSValue* v);
const char* TJSValue_TypeOf(const TJSValue* v);
int32_t TJSValue_TypeClass(const TJSValue* v);
// The reference a string or name value holds: taken (+1) or given back (-1).
void TJSValue_CountReference(const TJSValue* v, int32_t delta);
inline bool TJSValue_HoldsReference(const TJSValue* v)
{
    return (v->fKind == JS_PRM_STRING || v->fKind == JS_PRM_LEFTID) && v->fWord1;
}
inline bool TJSValue_Copy(const TJSValue* src, TJSValue* dst)
{
    *dst = *src;
    if (TJSValue_HoldsReference(src))
        TJSValue_CountReference(src, 1);
    return true;
}
inline void TJSValue_Release(TJSValue* v)
{
    if (TJSValue_HoldsReference(v))
        TJSValue_CountReference(v, -1);
    TJSValue_SetUndefined(v);
}
// A name in a register that the running function's code records hold for as
// long as the frame runs: it is copied and dropped without counting. Such a
// value never leaves the registers.
void TJSValue_SetBorrowedName(TJSValue* v, TJSFixed name);
bool TJSValue_IsBorrowedName(const TJSValue* v);
// The object of a value that can be called (a function object), nil for
// anything else: the callable test of a value.
TJSObject TJSValue_ToFunctionObject(const TJSValue* v);
bool TJSValue_IsOperand(const TJSValue* v);
// A new string handed out without its own reference (count lowered to 0); the
// receiver's Duplicate takes it, FreeTemp frees it when nobody did.
void TJSValue_AdoptString(TJSValue* v, TJSString s, int32_t length);
bool TJSValue_FreeTemp(TJSValue* v);

// ---- Conversions ------------------------------------------------------------------------
void TJSValue_ToNumber(const TJSValue* v, const TJSContext* ctx, TJSValue* out);
void TJSValue_ToInteger(const TJSValue* v, const TJSContext* ctx, TJSValue* out);
void TJSValue_Floor(const TJSValue* v, const TJSContext* ctx, TJSValue* out);
int32_t TJSValue_ToInt32(const TJSValue* v, const TJSContext* ctx);
uint32_t TJSValue_ToUint32(const TJSValue* v, const TJSContext* ctx);
uint16_t TJSValue_ToUint16(const TJSValue* v, const TJSContext* ctx);
bool TJSValue_ToClampedInt(const TJSValue* v, int32_t* out);
void TJSValue_SetUint32(TJSValue* v, uint32_t u, const TJSContext* ctx);
bool TJSValue_IsArrayIndex(const TJSValue* v, const TJSContext* ctx, uint32_t* out);
bool TJSValue_ToBoolean(const TJSValue* v);
bool TJSValue_IsPositive(const TJSValue* v);
int32_t TJSValue_Sign(const TJSValue* v, const TJSContext* ctx);
bool TJSValue_IsIntegral(const TJSValue* v);
bool TJSValue_IsOdd(const TJSValue* v);
int32_t TJSValue_CompareMagnitudeOne(const TJSValue* v);
int32_t TJSValue_RelativeIndex(const TJSValue* v, int32_t length);
int32_t TJSValue_ClampIndex(const TJSValue* v, int32_t length);
void TJSValue_DivModStep(TJSValue* q, TJSValue* r, const TJSValue* divisor, const TJSContext* ctx);

// ---- Texts ------------------------------------------------------------------------------
// Writes the text into buf (no NUL) and returns its length; with buf nil only the
// length (64 for a double, an upper bound).
int32_t TJSValue_PrintText(char* buf, const TJSValue* v);
// The text of a token or code record: a keyword or punctuator its display name,
// a role variant or parser symbol nothing, a name its text, else PrintText.
int32_t TJSValue_PrintCode(char* buf, const TJSValue* v);
// "=", a compound assignment, or an increment or decrement in either position.
bool TJSCode_IsAssign(int32_t code);
TJSString TJSValue_ToString(const TJSValue* v);
bool TJSValue_ToStringValue(TJSThread* thr, const TJSValue* v, TJSValue* out);
TJSFixed TJSValue_ToFixedString(const TJSValue* v);

// ---- Operators --------------------------------------------------------------------------
bool TJSValue_Plus(TJSThread* thr, const TJSValue* a, const TJSValue* b, TJSValue* out);
void TJSValue_Add(const TJSValue* a, const TJSValue* b, const TJSContext* ctx, TJSValue* out);
void TJSValue_Sub(const TJSValue* a, const TJSValue* b, const TJSContext* ctx, TJSValue* out);
void TJSValue_Mul(const TJSValue* a, const TJSValue* b, const TJSContext* ctx, TJSValue* out);
void TJSValue_Div(const TJSValue* a, const TJSValue* b, const TJSContext* ctx, TJSValue* out);
void TJSValue_Mod(const TJSValue* a, const TJSValue* b, const TJSContext* ctx, TJSValue* out);
void TJSValue_Negate(const TJSValue* v, const TJSContext* ctx, TJSValue* out);
bool TJSValue_StrictEquals(const TJSValue* a, const TJSValue* b, bool* out);
bool TJSValue_Equals(TJSThread* thr, const TJSValue* a, const TJSValue* b, bool* out);
// Out gets a boolean, or undefined when either side is NaN.
void TJSValue_Less(TJSThread* thr, const TJSValue* a, const TJSValue* b, TJSValue* out);
// Two integers whose answer is again an integer under the general rules
// (no overflow into a double, no zero of either sign to weigh, no division):
// answered inline, as loops mostly compute on such; false for the rest.
inline bool TJSValue_IntegerOp(int32_t code, int32_t a, int32_t b, TJSValue* out)
{
    int64_t r;
    int32_t kind = JS_PRM_INT;
    switch (code) {
    case 51: case 52: r = a != b; kind = JS_PRM_BOOL; break;
    case 82: case 83: r = a == b; kind = JS_PRM_BOOL; break;
    case 76: r = a < b; kind = JS_PRM_BOOL; break;
    case 84: r = a > b; kind = JS_PRM_BOOL; break;
    case 80: r = a <= b; kind = JS_PRM_BOOL; break;
    case 85: r = a >= b; kind = JS_PRM_BOOL; break;
    case 53: case 54:
        if (a == 0 || b == 0 || b == -1)
            return false;
        r = a % b;
        if (r == 0 && a < 0)
            return false;  // minus zero
        break;
    case 55: case 57: r = a & b; break;
    case 93: case 94: r = a ^ b; break;
    case 96: case 97: r = a | b; break;
    case 60: case 61:
        if (a == 0 || b == 0)
            return false;
        r = int64_t(a) * b;
        break;
    case 64: case 101: r = int64_t(a) + b; break;
    case 68: case 103: r = int64_t(a) - b; break;
    case 78: case 79: r = int32_t(uint32_t(a) << (uint32_t(b) & 31)); break;
    case 86: case 87: r = a >> (uint32_t(b) & 31); break;
    case 88: case 89: r = uint32_t(a) >> (uint32_t(b) & 31); break;
    default: return false;
    }
    if (r < INT32_MIN || r > INT32_MAX)
        return false;
    *out = TJSValue{};
    out->fKind = kind;
    out->fWord1 = int32_t(r);
    return true;
}
bool TJSValue_GeneralBinaryOp(TJSThread* thr, int32_t code, const TJSValue* a, const TJSValue* b, TJSValue* out);
inline bool TJSValue_BinaryOp(TJSThread* thr, int32_t code, const TJSValue* a, const TJSValue* b, TJSValue* out)
{
    if (a->fKind == JS_PRM_INT && b->fKind == JS_PRM_INT && TJSValue_IntegerOp(code, a->fWord1, b->fWord1, out))
        return true;
    return TJSValue_GeneralBinaryOp(thr, code, a, b, out);
}
bool TJSValue_UnaryOp(int32_t code, const TJSValue* v, const TJSContext* ctx, TJSValue* out);
