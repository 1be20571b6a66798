/*
 * Builds the script engine's Boolean and Number objects; the two table entries at the end tie a
 * native constructor to the routine that makes its prototype. A constructor converts its argument
 * and passes it to Wrap, which answers the bare primitive for a plain call and turns the new
 * object into a wrapper for a construction. The methods go the other way: ThisValue unpacks the
 * wrapper, and a `this` of another class raises the not-generic error. Number texts are formed in
 * stack buffers and become strings only when answered. The native routines return 0 or -1 and
 * leave the answer or the error with the thread.
 */
#include "script/tjs_boolnum.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_interp.h"
#include "script/tjs_engine_global.h"
#include "script/tjs_number.h"

namespace {

// Passed in the method table with toFixed, toExponential and toPrecision, and with no other entry.
constexpr uint32_t kNotInIntegerMode = 0x80;

// The kind is tested first, because fWord1 is an object handle only when the value is an object.
// The match is on the identity of the class table.
bool IsClass(TJSThread* thr, const TJSValue* self, const TJSClassOps* ops)
{
    return self->fKind == JS_PRM_OBJECT && TJSObject_Class(thr->fClass, TJSObject(self->fWord1)) == ops;
}

// The primitive a Boolean or Number method works on: the value its `this`,
// a wrapper of the class, holds (a primitive `this` comes wrapped by the
// interpreter); false for anything else.
bool ThisValue(TJSThread* thr, const TJSValue* self, const TJSClassOps* ops, TJSValue* out)
{
    if (!IsClass(thr, self, ops))
        return false;
    TJSObject_GetValue(thr->fClass, TJSObject(self->fWord1), out);
    return true;
}

// A construction turns `this` into a wrapper of the class holding v, which is the answer.
int32_t Wrap(TJSThread* thr, TJSValue* self, const TJSClassOps* ops, TJSValue* v)
{
    // Boolean(1) called as a function stops here and answers the primitive true; new Boolean(1)
    // goes on and makes `this` the wrapper.
    if (!TJSBuiltin_IsConstruction(thr))
        return TJSBuiltin_Answer(thr, v);
    TJS_ASSERT(self->fKind == JS_PRM_OBJECT);
    const TJSObject obj = TJSObject(self->fWord1);
    TJSObject_SetClass(thr->fClass, obj, ops);
    TJSObject_SetValue(thr->fClass, obj, v);
    // The constructed object itself is the answer. A copy is handed over, so *self stays as it
    // was.
    TJSValue answer = *self;
    return TJSBuiltin_Answer(thr, &answer);
}

// A prototype of the class holding v, whose prototype is Object.prototype,
// kept in the context's slot.
TJSObject MakeWrapperPrototype(TJSThread* thr, const TJSClassOps* ops, const TJSValue* v, int32_t slot,
                               const TJSMemberEntry* methods, int32_t count)
{
    const TJSObject proto = TJSBuiltin_NewPrototype(thr, ops);
    if (!proto)
        return 0;
    TJSObject_SetValue(thr->fClass, proto, v);
    // On failure the half-built prototype is unlocked and freed, and the 0 that TJSBuiltin_Discard
    // returns is passed on as this function's own failure.
    if (!TJSObject_DefineMethods(thr, proto, methods, count))
        return TJSBuiltin_Discard(thr, proto);
    // Without a context there is no slot to fill; the prototype is still returned.
    if (thr->fContext)
        TJSContext_SetPrototype(thr->fContext, slot, proto);
    return proto;
}

// ---- Boolean ---------------------------------------------------------------------------------
int32_t BooleanConstruct(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TJSValue v;
    // The register counts only if an argument was really passed, so Boolean() gives false.
    TJSValue_SetBool(&v, TJSRegArray_GetAsValue(regs, 0) && TJSThread_ArgCount(thr) > 0);
    return Wrap(thr, self, &kTJSBooleanClass, &v);
}

int32_t BooleanToString(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TJSValue v;
    if (!ThisValue(thr, self, &kTJSBooleanClass, &v))
        return TJSBuiltin_RaiseNotGeneric(thr, self), -1;
    // fWord1 holds the truth value. The lengths are written by hand and must match the texts.
    return v.fWord1 ? TJSBuiltin_AnswerText(thr, "true", 4) : TJSBuiltin_AnswerText(thr, "false", 5);
}

int32_t BooleanValueOf(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TJSValue v;
    if (!ThisValue(thr, self, &kTJSBooleanClass, &v))
        return TJSBuiltin_RaiseNotGeneric(thr, self), -1;
    return TJSBuiltin_AnswerBool(thr, v.fWord1 != 0);
}

#define TJS_METHOD TJS_BUILTIN_MEMBER
// MakeBooleanPrototype gives the number of entries as a literal 2, so a method added here is
// defined only if that number is raised too.
const TJSMemberEntry kBooleanMethods[] = {
    TJS_METHOD("toString", BooleanToString, 0, 0),
    TJS_METHOD("valueOf", BooleanValueOf, 0, 0),
};

TJSObject MakeBooleanPrototype(TJSThread* thr, TJSObject)
{
    // The prototype is itself a wrapper of false, so valueOf called directly on Boolean.prototype
    // answers false instead of raising an error.
    TJSValue v;
    TJSValue_SetBool(&v, false);
    return MakeWrapperPrototype(thr, &kTJSBooleanClass, &v, JS_CONTEXT_BOOLEAN_PROTOTYPE, kBooleanMethods, 2);
}

// ---- Number ------------------------------------------------------------------------------------
int32_t NumberConstruct(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TJSValue v;
    // Number() is 0, while an argument that is passed goes through conversion, even when it is
    // undefined. If the conversion gives no number now, the return code is -1 only when an error
    // is pending.
    if (TJSThread_ArgCount(thr) == 0)
        TJSValue_SetInt(&v, 0);
    else if (!TJSRegArray_NumberAt(thr, regs, 0, &v))
        return TJSBuiltin_Pending(thr);
    return Wrap(thr, self, &kTJSNumberClass, &v);
}

// Raises a RangeError that carries the refused number. The cast through intptr_t keeps the sign of
// a negative number when it is widened to the pointer-sized argument. The constant -1 lets callers
// return the call directly.
int32_t OutOfRange(TJSThread* thr, const char* format, int32_t n)
{
    TJSThread_RaiseErrorMessage(thr, kTJSError_Range, format, uintptr_t(intptr_t(n)));
    return -1;
}

// The ordinary text of a value, used where digits or a radix do not apply: NaN, the infinities,
// and toPrecision without an argument.
int32_t ReturnPrinted(TJSThread* thr, const TJSValue* v)
{
    char text[64];
    return TJSBuiltin_AnswerText(thr, text, TJSValue_PrintText(text, v));
}

// An integer in the radix, with its sign.
int32_t IntegerText(int32_t value, int32_t radix, char* buffer)
{
    // Radix 2 is the longest case, with at most 32 digits, so 40 places are enough. The caller's
    // buffer needs one more place for the sign, and no terminating NUL is written.
    char digits[40];
    int32_t n = 0;
    // Negating in unsigned arithmetic also works for -2147483648, whose magnitude 2147483648 does
    // not fit an int32_t.
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    // Digits come out lowest first and are reversed below: -255 in radix 16 collects f, f and
    // becomes "-ff". Testing after the first pass gives 0 its single digit.
    do {
        digits[n++] = "0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % uint32_t(radix)];
        magnitude /= uint32_t(radix);
    } while (magnitude);
    int32_t length = 0;
    if (value < 0)
        buffer[length++] = '-';
    while (n > 0)
        buffer[length++] = digits[--n];
    return length;
}

// Tells by the kind alone: NaN and the infinities have kinds of their own, and negative zero
// counts as finite.
bool IsFinite(const TJSValue* v) { return v->fKind == JS_PRM_DOUBLE || v->fKind == JS_PRM_INT || v->fKind == JS_PRM_NEGZERO; }

int32_t NumberToString(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TJSValue v;
    if (!ThisValue(thr, self, &kTJSNumberClass, &v))
        return TJSBuiltin_RaiseNotGeneric(thr, self), -1;
    int32_t radix = 10;
    if (!TJSRegArray_IsLeftOut(regs, 0) && !TJSBuiltin_IntegerArg(thr, regs, 0, &radix))
        return TJSBuiltin_Pending(thr);
    // The radix is checked before the value is looked at, so a radix of 40 raises a RangeError
    // even for NaN.
    if (radix < 2 || radix > 36)
        return OutOfRange(thr, TJSClass_Message(thr->fClass, kTJSMessage_RadixRange), radix);
    char text[kJSUtil_RadixTextMax + 1];
    if (v.fKind == JS_PRM_DOUBLE)
        return TJSBuiltin_AnswerText(thr, text, JSUtil_NumberToRadixString(v.fDouble, radix, text));
    // Negative zero is written as a plain 0, without a sign.
    if (v.fKind == JS_PRM_INT || v.fKind == JS_PRM_NEGZERO)
        return TJSBuiltin_AnswerText(thr, text, IntegerText(v.fKind == JS_PRM_INT ? v.fWord1 : 0, radix, text));
    return ReturnPrinted(thr, &v);
}

int32_t NumberValueOf(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TJSValue v;
    if (!ThisValue(thr, self, &kTJSNumberClass, &v))
        return TJSBuiltin_RaiseNotGeneric(thr, self), -1;
    return TJSBuiltin_Answer(thr, &v);
}

// The forms with a digit count: `lowest`..`highest` digits, `absent` when the
// argument is undefined (-2: the value's ordinary text).
template <int32_t Lowest, int32_t Highest, int32_t Absent, int32_t (*Form)(double, int32_t, char*)>
int32_t NumberForm(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TJSValue v;
    if (!ThisValue(thr, self, &kTJSNumberClass, &v))
        return TJSBuiltin_RaiseNotGeneric(thr, self), -1;
    const bool absent = TJSRegArray_IsLeftOut(regs, 0);
    // Only toPrecision is instantiated with -2. The other forms go on with their default: 0 digits
    // for toFixed, and -1 passed through to the exponential form.
    if (absent && Absent == -2)
        return ReturnPrinted(thr, &v);
    int32_t digits = Absent;
    if (!absent && !TJSBuiltin_IntegerArg(thr, regs, 0, &digits))
        return TJSBuiltin_Pending(thr);
    // Only a given argument is checked, since the default -1 of toExponential lies below its
    // lowest digit count 0. The check precedes the test for finite values, so toFixed(25) raises
    // an error on NaN as well.
    if (!absent && (digits < Lowest || digits > Highest))
        return OutOfRange(thr, TJSClass_Message(thr->fClass, kTJSMessage_ArgumentRange), digits);
    if (!IsFinite(&v))
        return ReturnPrinted(thr, &v);
    char text[kJSUtil_FormTextMax];
    return TJSBuiltin_AnswerText(thr, text, Form(TJSValue_Double(&v), digits, text));
}

// Fixed form; magnitudes from 1e21 take the ordinary form.
int32_t FixedForm(double x, int32_t digits, char* text)
{
    // 1e21 itself already takes the ordinary form, in radix 10, and the digit count is then
    // ignored.
    if (std::fabs(x) >= 1e21)
        return JSUtil_NumberToRadixString(x, 10, text);
    return JSUtil_NumberToFixed(x, digits, text);
}

// toPrecision; the BREK08-2nd handsets find the exponent their own way.
int32_t NumberToPrecision(TJSThread* thr, TJSValue* self, TJSObject fobj, TJSRegArray* regs)
{
    // Both branches share the limits 1 to 21 and the left-out case; only the routine that forms
    // the digits differs.
    if (thr->fClass->fFlags & kTJSClass_OlderBuiltins)
        return NumberForm<1, 21, -2, JSUtil_NumberToPrecisionOlder>(thr, self, fobj, regs);
    return NumberForm<1, 21, -2, JSUtil_NumberToPrecision>(thr, self, fobj, regs);
}

// toLocaleString: toString's routine (the radix included); in extended mode
// the first line writes two fraction digits (toFixed(2)) instead.
int32_t NumberToLocaleString(TJSThread* thr, TJSValue* self, TJSObject fobj, TJSRegArray* regs)
{
    TJSValue v;
    if (!ThisValue(thr, self, &kTJSNumberClass, &v))
        return TJSBuiltin_RaiseNotGeneric(thr, self), -1;
    // All conditions must hold for the two-digit form, which ignores the arguments: 1234.5 then
    // gives "1234.50". NaN and the infinities fall through to toString.
    const bool fixed = kTJSCore_LocaleNumberFixed && !(thr->fClass->fFlags & kTJSClass_OlderBuiltins) &&
                       thr->fContext && (thr->fContext->fOptions & kTJSOption_Extended) && IsFinite(&v);
    if (!fixed)
        return NumberToString(thr, self, fobj, regs);
    char text[kJSUtil_FormTextMax];
    return TJSBuiltin_AnswerText(thr, text, FixedForm(TJSValue_Double(&v), 2, text));
}

// The inner parentheses around the NumberForm instances are needed, because the preprocessor would
// otherwise split the macro's arguments at the template's commas.
const TJSMemberEntry kNumberMethods[] = {
    TJS_METHOD("toString", NumberToString, 1, 0),
    TJS_METHOD("toLocaleString", NumberToLocaleString, 0, 0),
    TJS_METHOD("valueOf", NumberValueOf, 0, 0),
    TJS_METHOD("toFixed", (NumberForm<0, 20, 0, FixedForm>), 1, kNotInIntegerMode),
    TJS_METHOD("toExponential", (NumberForm<0, 20, -1, JSUtil_NumberToExponential>), 1, kNotInIntegerMode),
    TJS_METHOD("toPrecision", NumberToPrecision, 1, kNotInIntegerMode),
};
#undef TJS_METHOD

// An integer constant is narrowed to int32_t, so d must fit. Other kinds are stored with the kind
// given, which is how NaN and the infinities get their own. Scripts can neither change, list nor
// delete the constants.
bool DefineConstant(TJSThread* thr, TJSObject constructor, const char* name, int32_t kind, double d)
{
    TJSValue v;
    if (kind == JS_PRM_INT)
        TJSValue_SetInt(&v, int32_t(d));
    else
        TJSValue_SetNumber(&v, kind, d);
    return TJSBuiltin_PutMember(thr, constructor, name, &v,
                                 JS_ATTR_READONLY | JS_ATTR_DONTENUM | JS_ATTR_DONTDELETE);
}

// The prototype, and the constants on the constructor.
TJSObject MakeNumberPrototype(TJSThread* thr, TJSObject constructor)
{
    const bool integer_only = thr->fContext && (thr->fContext->fOptions & kTJSOption_IntegerOnly);
    // The chain stops at the first constant that fails, and no prototype is made then. Integer
    // mode has the limits 2147483647 and 1 and no infinities; NaN is defined in both modes.
    const bool ok =
        (integer_only ? DefineConstant(thr, constructor, "MAX_VALUE", JS_PRM_INT, 2147483647.0) &&
                            DefineConstant(thr, constructor, "MIN_VALUE", JS_PRM_INT, 1)
                      : DefineConstant(thr, constructor, "MAX_VALUE", JS_PRM_DOUBLE, DBL_MAX) &&
                            DefineConstant(thr, constructor, "MIN_VALUE", JS_PRM_DOUBLE, 5e-324) &&
                            DefineConstant(thr, constructor, "NEGATIVE_INFINITY", JS_PRM_NINF, -INFINITY) &&
                            DefineConstant(thr, constructor, "POSITIVE_INFINITY", JS_PRM_PINF, INFINITY)) &&
        DefineConstant(thr, constructor, "NaN", JS_PRM_NAN, NAN);
    if (!ok)
        return 0;
    TJSValue v;
    // Number.prototype wraps 0, so its own valueOf answers 0.
    TJSValue_SetInt(&v, 0);
    return MakeWrapperPrototype(thr, &kTJSNumberClass, &v, JS_CONTEXT_NUMBER_PROTOTYPE, kNumberMethods,
                                int32_t(sizeof kNumberMethods / sizeof kNumberMethods[0]));
}

}  // namespace

// The number after the name is the name's length, 7 here and 6 for "Number", and must follow any
// change of the name.
const TJSMemberEntry kJSBooleanConstructor = {TJSGlobal_CreateConstructor, "Boolean", 7, BooleanConstruct,
                                              JS_ATTR_DONTENUM, 1, MakeBooleanPrototype};
const TJSMemberEntry kJSNumberConstructor = {TJSGlobal_CreateConstructor, "Number", 6, NumberConstruct,
                                             JS_ATTR_DONTENUM, 1, MakeNumberPrototype};
