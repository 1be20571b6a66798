// Boolean and Number through scripts: constructors called and constructed,
// the methods and their range errors, the number forms and the constants by mode.
#include "script/tests/tjs_builtin_test_support.h"

namespace {

// Evaluates script sources and compares the text of each result, where an expected text starting
// with throw stands for an error's type and message. Where text is too coarse, the tests read the
// engine's objects directly, for prototype identity and exact doubles. The integer-only rows run
// against a global that is built again midway through the last test.
class BoolNumTest : public BuiltinRunTest {};

// Boolean.prototype itself acts as a wrapper of false, so toString works on it directly, while a
// plain object as this is refused with a TypeError.
TEST_F(BoolNumTest, BooleanCalledConvertsAndConstructedWraps)
{
    ExpectRuns({
        {"[Boolean('x'), Boolean(''), Boolean(), Boolean(0)].join()", "true,false,false,false"},
        {"var b = new Boolean(1); [typeof b, b.toString(), b.valueOf(), b instanceof Boolean].join()",
         "object,true,true,true"},
        {"Boolean.prototype.toString()", "false"},
        {"true.toString() + false.valueOf()", "truefalse"},
        {"Boolean.prototype.valueOf.call({})", "throw TypeError: Object is used with an inappropriate method."},
        {"Object.prototype.toString.call(new Boolean(false))", "[object Boolean]"},
    });
    // Text cannot show identity: a second prototype with equal behaviour could satisfy the rows
    // above, so the context's entry is compared with the object scripts reach.
    EXPECT_EQ(TJSContext_StandardPrototype(&fContext, JS_CONTEXT_BOOLEAN_PROTOTYPE),
              GetObject(GetObject(fGlobal, "Boolean"), "prototype"));
}

// The argument count matters, not just the value: no argument gives 0, an explicit undefined gives
// NaN. As this, even the string '1' is refused rather than converted.
TEST_F(BoolNumTest, NumberCalledConvertsAndConstructedWraps)
{
    ExpectRuns({
        {"Number(' 12 ')", "12"},
        {"Number()", "0"},
        {"Number(undefined)", "NaN"},
        {"var n = new Number(2.5); [typeof n, n.valueOf(), n + 1].join()", "object,2.5,3.5"},
        {"Number.prototype.valueOf()", "0"},
        {"Number.prototype.toString.call({})", "throw TypeError: Object is used with an inappropriate method."},
        {"Number.prototype.valueOf.call('1')", "throw TypeError: String is used with an inappropriate method."},
    });
}

// Both sides of the limits are tried: radix 36 passes and 37 throws, toFixed takes 0 to 20, and
// toPrecision takes 21 but neither 0 nor 22.
TEST_F(BoolNumTest, NumberTexts)
{
    // Exact halves round away from zero, so 2.5 gives 3 and -1.5 gives -2, and a carry may add a
    // digit, as 99.99 becomes 100.0. In the 15-digit row the kept digits end in 689 and the next
    // digit is 2, so the 9 rounds up to 690.
    ExpectRuns({
        {"(255).toString(16)", "ff"},
        {"(-255).toString(2)", "-11111111"},
        {"(-0).toString()", "0"},
        {"(0.5).toString(2)", "0.1"},
        {"(1e21).toString()", "1e+21"},
        {"NaN.toString(16)", "NaN"},
        {"(10).toLocaleString(36)", "a"},
        {"(1).toString(37)", "throw RangeError: Argument 37 is out of range."},
        {"(1).toString(1)", "throw RangeError: Argument 1 is out of range."},
        {"(1e21).toFixed(2)", "1e+21"},
        {"(1.005).toFixed(1)", "1.0"},
        {"(2.5).toFixed()", "3"},
        {"(0).toFixed(21)", "throw RangeError: Argument 21 is out of range."},
        {"(0).toFixed(-1)", "throw RangeError: Argument -1 is out of range."},
        {"Infinity.toFixed(2)", "Infinity"},
        // The digits of the value itself: 1.45 is a little below it, 8.345 a little above.
        {"(1.45).toFixed(1) + ' ' + (8.345).toFixed(2) + ' ' + (0.1).toFixed(20)", "1.4 8.35 0.10000000000000000555"},
        {"(-0).toFixed(2) + ' ' + (0.96).toFixed(1) + ' ' + (99.99).toFixed(1) + ' ' + (-1.5).toFixed(0)",
         "0.00 1.0 100.0 -2"},
        // Up to 14 fraction digits a next digit from 5 rounds up; from 15 on only
        // after an odd digit, and a 9 by any next digit above 0.
        {"(0.5358820043066892).toFixed(14) + ' ' + (0.5358820043066892).toFixed(15)",
         "0.53588200430669 0.535882004306690"},
        {"(1.23456e-298).toExponential() + ' ' + (5e-324).toPrecision(3) + ' ' + (1.5e300).toExponential(3)",
         "1.23456e-298 4.94e-324 1.500e+300"},
        {"(123).toExponential(1)", "1.2e+2"},
        {"(0.00015).toExponential()", "1.5e-4"},
        {"(1).toExponential(21)", "throw RangeError: Argument 21 is out of range."},
        {"(123.456).toPrecision(4)", "123.5"},
        {"(123.456).toPrecision()", "123.456"},
        {"(1).toPrecision(0)", "throw RangeError: Argument 0 is out of range."},
        {"(1).toPrecision(22)", "throw RangeError: Argument 22 is out of range."},
        {"(15).toString({valueOf: function () { return 16; }})", "f"},
        // The largest digit counts are allowed.
        {"(1).toFixed(20)", "1.00000000000000000000"},
        {"(1).toExponential(20)", "1.00000000000000000000e+0"},
        {"(1).toPrecision(21)", "1.00000000000000000000"},
        {"(1).toString(36) + (35).toString(36)", "1z"},
    });
}

TEST_F(BoolNumTest, ConstantsByMode)
{
    // Assigning to or deleting MAX_VALUE neither throws nor takes effect, so the comparison after
    // both still holds.
    ExpectRuns({
        {"Number.MAX_VALUE", "1.797693134862316e+308"},
        {"isNaN(Number.NaN)", "true"},
        {"Number.NEGATIVE_INFINITY == -Infinity && Number.POSITIVE_INFINITY == Infinity", "true"},
        {"Number.MAX_VALUE = 1; delete Number.MAX_VALUE; Number.MAX_VALUE > 1", "true"},
    });
    // The script text of MAX_VALUE has only 16 significant digits, one short of this double's 17,
    // so the stored values are compared instead.
    TJSValue v;
    TJSObject_GetCS(&fThread, GetObject(fGlobal, "Number"), "MAX_VALUE", &v);
    EXPECT_EQ(v.fDouble, 1.7976931348623157e308);
    TJSObject_GetCS(&fThread, GetObject(fGlobal, "Number"), "MIN_VALUE", &v);
    EXPECT_EQ(v.fDouble, 5e-324);

    // This has to follow the double checks, since later lookups see the integer-only constants.
    MakeGlobal(kTJSOption_IntegerOnly);
    // MIN_VALUE is the smallest positive value, hence 1 here. NaN remains a number, but the
    // infinities and the fraction-formatting methods are absent, which typeof reports as undefined
    // without throwing.
    ExpectRuns({
        {"Number.MAX_VALUE", "2147483647"},
        {"Number.MIN_VALUE", "1"},
        {"typeof Number.NaN", "number"},
        {"typeof Number.POSITIVE_INFINITY + typeof Number.NEGATIVE_INFINITY", "undefinedundefined"},
        {"[typeof (1).toFixed, typeof (1).toExponential, typeof (1).toPrecision, typeof (1).toString].join()",
         "undefined,undefined,undefined,function"},
    });
}

}  // namespace
