/*
 * Answers the script's Math calls and builds the object that carries them. A routine with operands
 * first has Numbers turn its arguments into primitives, then reads them as values or doubles,
 * computes, and hands the result to a TJSBuiltin answer call. Ceil, Round, Pow and Random lean on
 * the public TJSMath functions, which hold the language's own rules for special values. Installing
 * puts one delayed member on the global; its maker, MakeMath, runs TJSMath_New, which fills the
 * object from the two tables below. The only state that changes between calls is the random
 * generator's word.
 */
#include "script/tjs_math.h"

#include <cmath>
#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_engine.h"
#include "script/tjs_string.h"

// Halves go towards positive infinity: 2.5 gives 3, while -2.5 gives floor(-2.0), which is -2.
double TJSMath_Round(double x)
{
    if (std::isnan(x) || std::isinf(x) || x == 0)
        return x;
    // The largest double below 0.5 plus 0.5 rounds to 1, so the floor at the end would answer 1
    // instead of 0.
    if (x > 0 && x < 0.5)
        return 0;
    // Here the floor would give a positive zero, as for -0.2 + 0.5 = 0.3, and the sign would be
    // lost.
    if (x >= -0.5 && x < 0)
        return -0.0;
    return std::floor(x + 0.5);
}

double TJSMath_Ceil(double x)
{
    if (x > -1 && x < 0)
        return -0.0;
    return std::ceil(x);
}

double TJSMath_Pow(double x, double y)
{
    // Tested before NaN, because even NaN to the power 0 is 1; -0 compares equal to 0 and is
    // covered too.
    if (y == 0)
        return 1;
    // The language has NaN where the C library answers 1.
    if (std::isnan(y) || (std::isinf(y) && std::fabs(x) == 1))
        return NAN;
    return std::pow(x, y);
}

namespace {

// xorshift64*: every call takes the top 30 bits, so each value from 0 to
// 2^30 - 1 is equally likely.
uint64_t gRandomState = 0;

}  // namespace

double TJSMath_Random()
{
    // Zero means not yet seeded. The xorshift steps never turn a nonzero state into zero, so a
    // nonzero seed lasts.
    if (gRandomState == 0) {
        int32_t day = 0, msec = 0;
        TJSCore_Now(&day, &msec);
        // The day fills the high half and the milliseconds the low one. Both pass through uint32_t
        // first, since a negative value widened directly would spread its sign bits over the other
        // half.
        gRandomState = (uint64_t(uint32_t(day)) << 32 | uint32_t(msec)) ^ (uint64_t(TJSCore_Ticks()) << 17) ^
                       0x9E3779B97F4A7C15ull;
    }
    gRandomState ^= gRandomState >> 12;
    gRandomState ^= gRandomState << 25;
    gRandomState ^= gRandomState >> 27;
    // The product is only the output and is not stored back; 64 - 34 leaves 30 bits.
    const uint64_t bits = (gRandomState * 0x2545F4914F6CDD1Dull) >> 34;
    // 30 bits fit a double exactly, so the division cannot round up to 1.
    return double(bits) / 1073741824.0;
}

namespace {

// Every function starts here: its object arguments become numbers first.
bool Numbers(TJSThread* thr, TJSRegArray* regs) { return TJSBuiltin_PrimitiveArgs(thr, regs, 0, 2); }

// Reads argument i as a double, whatever kind of number it is; callers run Numbers first.
double Arg(TJSThread* thr, const TJSRegArray* regs, int32_t i)
{
    TJSValue n;
    TJSBuiltin_NumberArg(thr, regs, i, &n);
    return TJSBuiltin_Double(&n);
}

// Integers and the special values come back as they are; a double goes
// through `f`.
int32_t DoubleOnly(TJSThread* thr, TJSRegArray* regs, double (*f)(double))
{
    if (!Numbers(thr, regs))
        return -1;
    TJSValue n;
    TJSBuiltin_NumberArg(thr, regs, 0, &n);
    // NaN, the infinities and -0 have kinds of their own, so `f` sees none of them from here.
    if (n.fKind != JS_PRM_DOUBLE)
        return TJSBuiltin_Answer(thr, &n);
    return TJSBuiltin_AnswerNumber(thr, f(n.fDouble));
}

int32_t Abs(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    if (!Numbers(thr, regs))
        return -1;
    // Working in doubles lets the most negative integer, -2147483648, become 2147483648, which no
    // int32_t holds.
    return TJSBuiltin_AnswerNumber(thr, std::fabs(Arg(thr, regs, 0)));
}

int32_t Ceil(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs) { return DoubleOnly(thr, regs, TJSMath_Ceil); }

int32_t Floor(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    if (!Numbers(thr, regs))
        return -1;
    TJSValue n, floored;
    TJSBuiltin_NumberArg(thr, regs, 0, &n);
    TJSValue_Floor(&n, thr->fContext, &floored);
    return TJSBuiltin_Answer(thr, &floored);
}

int32_t Round(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs) { return DoubleOnly(thr, regs, TJSMath_Round); }

// max and min: any NaN gives NaN; of 0 and -0, max keeps 0 and min -0.
int32_t Extreme(TJSThread* thr, TJSRegArray* regs, bool max)
{
    if (!Numbers(thr, regs))
        return -1;
    // Starting from the opposite infinity lets the first number replace it, and makes max of no
    // arguments -Infinity and min Infinity.
    double best = max ? -INFINITY : INFINITY;
    bool nan = false;
    for (int32_t i = 0; i < TJSBuiltin_Argc(thr); ++i) {
        const double x = Arg(thr, regs, i);
        // NaN fails every comparison and would simply be skipped, so a flag remembers it. Zeros
        // compare equal, so the sign bit decides: max(-0, 0) replaces -0 by 0, and max(0, -0)
        // keeps 0.
        if (std::isnan(x))
            nan = true;
        else if (max ? (x > best || (x == best && x == 0 && !std::signbit(x)))
                     : (x < best || (x == best && x == 0 && std::signbit(x))))
            best = x;
    }
    return TJSBuiltin_AnswerNumber(thr, nan ? NAN : best);
}

int32_t Max(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs) { return Extreme(thr, regs, true); }
int32_t Min(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs) { return Extreme(thr, regs, false); }

int32_t Random(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray*) { return TJSBuiltin_AnswerNumber(thr, TJSMath_Random()); }

// The expression is expanded inside the routine and must name its operand `x`.
#define TJS_UNARY(routine, expression)                                           \
    int32_t routine(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)     \
    {                                                                            \
        if (!Numbers(thr, regs))                                                 \
            return -1;                                                           \
        const double x = Arg(thr, regs, 0);                                      \
        return TJSBuiltin_AnswerNumber(thr, expression);                         \
    }
TJS_UNARY(Acos, std::acos(x))
TJS_UNARY(Asin, std::asin(x))
TJS_UNARY(Atan, std::atan(x))
TJS_UNARY(Cos, std::cos(x))
TJS_UNARY(Exp, std::exp(x))
TJS_UNARY(Log, std::log(x))
TJS_UNARY(Sin, std::sin(x))
TJS_UNARY(Sqrt, std::sqrt(x))
TJS_UNARY(Tan, std::tan(x))
#undef TJS_UNARY

int32_t Atan2(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    if (!Numbers(thr, regs))
        return -1;
    // The first script argument is y: atan2(1, 0) is half of pi.
    const double y = Arg(thr, regs, 0), x = Arg(thr, regs, 1);
    return TJSBuiltin_AnswerNumber(thr, std::atan2(y, x));
}

int32_t Pow(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    if (!Numbers(thr, regs))
        return -1;
    const double x = Arg(thr, regs, 0), y = Arg(thr, regs, 1);
    return TJSBuiltin_AnswerNumber(thr, TJSMath_Pow(x, y));
}

struct Constant {
    const char* fName;
    double fValue;
};
const Constant kConstants[] = {
    {"E", 2.718281828459045}, {"LN10", 2.302585092994046}, {"LN2", 0.6931471805599453},
    {"LOG2E", 1.4426950408889634}, {"LOG10E", 0.4342944819032518}, {"PI", 3.141592653589793},
    {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951},
};

bool PutConstant(TJSThread* thr, TJSObject obj, const char* name, const TJSValue* v)
{
    return TJSBuiltin_PutMember(thr, obj, name, v, kTJSBuiltin_Fixed);
}

TJSObject MakeMath(TJSThread* thr, TJSObject owner) { return TJSMath_New(thr, owner); }

// 4 is the length of the name "Math"; MakeMath is what builds the value.
const TJSMemberEntry kMathMember = {
    TJSObject_CreateMadeMember, "Math", 4, nullptr, JS_ATTR_DONTENUM | 0x80, 0, MakeMath,
};

}  // namespace

#define TJS_MEMBER(name, routine, args) TJS_BUILTIN_MEMBER(name, routine, args, 0)
// max and min are listed with 2, yet Extreme reads as many arguments as the call passed.
const TJSMemberEntry kTJSMathMembers[] = {
    TJS_MEMBER("abs", Abs, 1),     TJS_MEMBER("ceil", Ceil, 1),   TJS_MEMBER("floor", Floor, 1),
    TJS_MEMBER("max", Max, 2),     TJS_MEMBER("min", Min, 2),     TJS_MEMBER("random", Random, 0),
    TJS_MEMBER("round", Round, 1), TJS_MEMBER("acos", Acos, 1),   TJS_MEMBER("asin", Asin, 1),
    TJS_MEMBER("atan", Atan, 1),   TJS_MEMBER("atan2", Atan2, 2), TJS_MEMBER("cos", Cos, 1),
    TJS_MEMBER("exp", Exp, 1),     TJS_MEMBER("log", Log, 1),     TJS_MEMBER("pow", Pow, 2),
    TJS_MEMBER("sin", Sin, 1),     TJS_MEMBER("sqrt", Sqrt, 1),   TJS_MEMBER("tan", Tan, 1),
};
#undef TJS_MEMBER
const int32_t kTJSMathMemberCount = int32_t(sizeof kTJSMathMembers / sizeof kTJSMathMembers[0]);

TJSObject TJSMath_New(TJSThread* thr, TJSObject global)
{
    (void)global;
    const TJSObject math = TJSObject_NewPlain(thr, TOVA_JSGC_GEN_PERMANENT);
    if (!math) {
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    bool ok = TJSObject_DefineMethods(thr, math, kTJSMathMembers, kTJSMathMemberCount);
    for (const Constant& c : kConstants) {
        TJSValue v;
        TJSValue_SetNumber(&v, JS_PRM_DOUBLE, c.fValue);
        // Once `ok` is false the remaining constants are skipped, and the cleanup below handles
        // the failure.
        ok = ok && PutConstant(thr, math, c.fName, &v);
    }
    if (ok && thr->fContext && (thr->fContext->fOptions & kTJSOption_Extended)) {
        const TJSString s = TJSString_NewCS("1.1.1.1");
        TJSValue version;
        TJSValue_SetString(&version, s, 7);
        // A null string makes `ok` false, so the object is given up below; only a string that was
        // made is released.
        ok = s && PutConstant(thr, math, "version", &version);
        if (s)
            TJSValue_Release(&version);
        else
            TJSThread_SetMemoryError(thr);
    }
    if (!ok) {
        // The object's one lock is taken back before it is freed, so a caller that gets 0 has
        // nothing to release.
        TJSObject_AddGCLock(thr->fClass, math, -1);
        TJSObject_Free(thr->fClass, math);
        return 0;
    }
    return math;
}

bool TJSMath_Install(TJSThread* thr, TJSObject global) { return TJSObject_DefineMethods(thr, global, &kMathMember, 1); }
