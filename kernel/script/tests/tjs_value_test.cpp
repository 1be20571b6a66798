// Values: the edge list of number normal form, integer-only mode, conversions,
// comparisons and printing, as one table.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "script/tjs_number.h"
#include "script/tests/tjs_test_support.h"
#include "tova/libtova/tova_charset_ids.h"

namespace {

// A value written in a table row.
struct V {
    // The kind decides how the other two fields are read: number holds an integer, a double, a
    // truth value or an index into fObjects, and text is used for strings alone.
    int32_t kind;
    double number = 0;
    const char* text = nullptr;
};
// A double holds every 32-bit integer exactly, so the value comes back unchanged when it is cast
// to int32_t.
V I(int32_t i) { return {JS_PRM_INT, double(i)}; }
V D(double d) { return {JS_PRM_DOUBLE, d}; }
V S(const char* t) { return {JS_PRM_STRING, 0, t}; }
V B(bool b) { return {JS_PRM_BOOL, b ? 1.0 : 0.0}; }
// These kinds carry their whole meaning in the kind, so number and text keep their defaults and
// are never compared. Negative zero, NaN and the infinities are kinds of their own here, not
// special doubles.
const V kNaN{JS_PRM_NAN}, kPInf{JS_PRM_PINF}, kNInf{JS_PRM_NINF}, kNegZero{JS_PRM_NEGZERO},
    kUndefined{JS_PRM_UNDEFINED}, kNull{JS_PRM_NULL};

// Selects the engine call a row makes and what is compared afterwards: kTypeOf and kPrint yield a
// text, and the rest yield a value. kLess is apart from the operator of code 76 because it can
// answer undefined, where the operator answers false.
enum Op { kBinary, kUnary, kToNumber, kTypeOf, kPrint, kEquals, kLess, kSetNumber };

struct Row {
    const char* what;
    Op op;
    int32_t code;  // operator code, or the kind asked of SetNumber
    V a;
    V b;
    bool integer_mode;
    V expected;            // a value, or a text (kind JS_PRM_STRING) for typeof and print
    // Last and defaulted, so a row names a character set only when its texts are not plain ASCII.
    int32_t charset = TOVA_CHARSET_US_ASCII;
};

class ValueTableTest : public ScriptTest {
protected:
    // Builds the engine value for a table entry. A string made here belongs to the caller, which
    // must pass it to TJSValue_Release.
    TJSValue Make(const V& v)
    {
        TJSValue out;
        switch (v.kind) {
        case JS_PRM_INT: TJSValue_SetInt(&out, int32_t(v.number)); break;
        // The fields are filled by hand because TJSValue_SetNumber may change the kind: asked for
        // 0 as a double, it gives the integer 0. Operands must reach the operators as the doubles
        // the row states, and the SetNumber rows need a raw infinity or NaN in fDouble.
        case JS_PRM_DOUBLE: out = TJSValue{}; out.fKind = JS_PRM_DOUBLE; out.fDouble = v.number; break;
        case JS_PRM_BOOL: TJSValue_SetBool(&out, v.number != 0); break;
        case JS_PRM_STRING: out = Str(v.text); break;
        // The number is an index here. The objects must be in fObjects before a row using them is
        // made, as at() throws for an index out of range.
        case JS_PRM_OBJECT: TJSValue_SetObject(&out, Engine(), fObjects.at(size_t(v.number))); break;
        default: out = TJSValue{}; out.fKind = v.kind; break;
        }
        return out;
    }

    // Gives the kind and printed text of a value for failure messages. The text is cut by the
    // length TJSValue_PrintText returns, not by looking for a nul.
    static std::string Describe(const TJSValue& v)
    {
        char text[80];
        const int32_t n = TJSValue_PrintText(text, &v);
        return "kind " + std::to_string(v.fKind) + " \"" + std::string(text, size_t(n)) + "\"";
    }

    // Filled by the test before its rows run; the order matters because rows refer to objects by
    // index.
    std::vector<TJSObject> fObjects;
};

TEST_F(ValueTableTest, EdgeList)
{
    ASSERT_NE(Engine(), nullptr);
    // Object 0 is plain, object 1 a native function.
    fObjects.push_back(TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY));
    // Made like any other object; it is the class set on the next line that makes typeof answer
    // "function" for it.
    fObjects.push_back(TJSObject_New(Engine(), &fContext, TOVA_JSGC_GEN_TEMPORARY));
    TJSObject_SetClass(Engine(), fObjects[1], &kTJSNativeFunctionClass);
    // The second member is the index into fObjects, so these two must follow the order of the
    // pushes above.
    const V plain{JS_PRM_OBJECT, 0}, function{JS_PRM_OBJECT, 1};
    // Beyond every double by the place of the first digit, not by the exponent's sign alone.
    const std::string tiny_fraction = "0." + std::string(400, '0') + "1e50";
    // Both this text and the next mean 1e-330, which is below the smallest double (about 5e-324),
    // so they must read as 0. Their 400 zeros add nothing to the value, and a reader that let them
    // move the exponent would get another answer.
    const std::string long_fraction = "1." + std::string(400, '0') + "e-330";
    const std::string leading_zeros = std::string(400, '0') + "1e-330";

    // The smallest integer is written -2147483647 - 1 because 2147483648 does not fit an int
    // literal. Operators with one operand get kUndefined as b. A result past 32 bits becomes a
    // double in the normal mode but wraps in integer mode: 65536 * 65536 is 4294967296 in one and
    // 0 in the other. Shift counts are taken modulo 32, so 1 << 33 is 1 << 1, or 2. An expected
    // I(1) and D(1) are different answers, since the kind is checked as well.
    const Row rows[] = {
        {"2147483647 + 1", kBinary, 101, I(2147483647), I(1), false, D(2147483648.0)},
        {"2147483647 + 1 (integer mode)", kBinary, 101, I(2147483647), I(1), true, I(-2147483647 - 1)},
        {"-0 + -0", kBinary, 101, kNegZero, kNegZero, false, kNegZero},
        {"0 - 0", kBinary, 103, I(0), I(0), false, I(0)},
        {"-0 - 0", kBinary, 103, kNegZero, I(0), false, kNegZero},
        {"2147483646 - -1", kBinary, 103, I(2147483646), I(-1), false, I(2147483647)},
        {"-2147483648 - 1", kBinary, 103, I(-2147483647 - 1), I(1), false, D(-2147483649.0)},
        {"1 / -0", kBinary, 70, I(1), kNegZero, false, kNInf},
        {"0 / 0", kBinary, 70, I(0), I(0), false, kNaN},
        {"-6 % 4", kBinary, 53, I(-6), I(4), false, I(-2)},
        {"5 % -0", kBinary, 53, I(5), kNegZero, false, kNaN},
        {"-2147483648 / -1", kBinary, 70, I(-2147483647 - 1), I(-1), false, D(2147483648.0)},
        {"7 / 2", kBinary, 70, I(7), I(2), false, D(3.5)},
        {"6 / 3", kBinary, 70, I(6), I(3), false, I(2)},
        {"7 / 2 (integer mode)", kBinary, 70, I(7), I(2), true, I(3)},
        {"1 / 0 (integer mode)", kBinary, 70, I(1), I(0), true, kNaN},
        {"Infinity - Infinity", kBinary, 103, kPInf, kPInf, false, kNaN},
        {"Infinity + -Infinity", kBinary, 101, kPInf, kNInf, false, kNaN},
        {"Infinity * 0", kBinary, 60, kPInf, I(0), false, kNaN},
        {"-3 * 0", kBinary, 60, I(-3), I(0), false, kNegZero},
        {"65536 * 65536", kBinary, 60, I(65536), I(65536), false, D(4294967296.0)},
        {"65536 * 65536 (integer mode)", kBinary, 60, I(65536), I(65536), true, I(0)},
        {"0.5 * 2 stays a double", kBinary, 60, D(0.5), I(2), false, D(1)},
        {"1 / Infinity", kBinary, 70, I(1), kPInf, false, I(0)},
        {"-1 / Infinity", kBinary, 70, I(-1), kPInf, false, kNegZero},
        {"5 % Infinity", kBinary, 53, I(5), kPInf, false, I(5)},
        {"-0 % 5", kBinary, 53, kNegZero, I(5), false, kNegZero},
        // A remainder of zero keeps the dividend's sign.
        {"-5.5 % 5.5", kBinary, 53, D(-5.5), D(5.5), false, kNegZero},
        {"-1 % 0.5", kBinary, 53, I(-1), D(0.5), false, kNegZero},
        {"5.5 % -5.5", kBinary, 53, D(5.5), D(-5.5), false, I(0)},
        {"-7.5 % 2", kBinary, 53, D(-7.5), I(2), false, D(-1.5)},
        {"-5 % 5", kBinary, 53, I(-5), I(5), false, kNegZero},
        {"-7 % -1", kBinary, 53, I(-7), I(-1), false, kNegZero},
        {"-2147483648 % -1", kBinary, 53, I(-2147483647 - 1), I(-1), false, kNegZero},
        {"5 % -5", kBinary, 53, I(5), I(-5), false, I(0)},
        {"-1 >>> 0", kBinary, 88, I(-1), I(0), false, D(4294967295.0)},
        {"-1 >>> 0 (integer mode)", kBinary, 88, I(-1), I(0), true, I(-1)},
        {"1 << 33", kBinary, 78, I(1), I(33), false, I(2)},
        {"-8 >> 1", kBinary, 86, I(-8), I(1), false, I(-4)},
        {"4294967296.5 | 0", kBinary, 96, D(4294967297.5), I(0), false, I(1)},
        {"'a' + 1", kBinary, 101, S("a"), I(1), false, S("a1")},
        {"1.5 + 'b'", kBinary, 101, D(1.5), S("b"), false, S("1.5b")},
        {"null == undefined", kEquals, 82, kNull, kUndefined, false, B(true)},
        {"null == 0", kEquals, 82, kNull, I(0), false, B(false)},
        {"true == 1", kEquals, 82, B(true), I(1), false, B(true)},
        {"'1' == 1", kEquals, 82, S("1"), I(1), false, B(true)},
        {"1.5 == '1.5'", kEquals, 82, D(1.5), S("1.5"), false, B(true)},
        {"Infinity === Infinity", kEquals, 83, kPInf, kPInf, false, B(true)},
        {"Infinity === -Infinity", kEquals, 83, kPInf, kNInf, false, B(false)},
        {"1.5 < 1.5", kBinary, 76, D(1.5), D(1.5), false, B(false)},
        {"1 * 2147483647", kBinary, 60, I(1), I(2147483647), false, I(2147483647)},
        {"+'-2147483648'", kToNumber, 0, S("-2147483648"), kUndefined, false, I(-2147483647 - 1)},
        {"+'2147483648'", kToNumber, 0, S("2147483648"), kUndefined, false, D(2147483648.0)},
        {"NaN == NaN", kEquals, 82, kNaN, kNaN, false, B(false)},
        {"0 === -0", kEquals, 83, I(0), kNegZero, false, B(true)},
        {"'a' < 'b'", kBinary, 76, S("a"), S("b"), false, B(true)},
        {"2 < NaN", kBinary, 76, I(2), kNaN, false, B(false)},
        {"2 >= NaN", kBinary, 85, I(2), kNaN, false, B(false)},
        {"2 <= 2", kBinary, 80, I(2), I(2), false, B(true)},
        {"-Infinity < -Infinity", kBinary, 76, kNInf, kNInf, false, B(false)},
        {"1.5 > 1", kBinary, 84, D(1.5), I(1), false, B(true)},
        {"2 < NaN is undefined", kLess, 0, I(2), kNaN, false, kUndefined},
        {"-(0)", kUnary, 66, I(0), kUndefined, false, kNegZero},
        {"-(-2147483648)", kUnary, 66, I(-2147483647 - 1), kUndefined, false, D(2147483648.0)},
        {"~5", kUnary, 100, I(5), kUndefined, false, I(-6)},
        {"!''", kUnary, 50, S(""), kUndefined, false, B(true)},
        {"+'0x1A'", kToNumber, 0, S("0x1A"), kUndefined, false, I(26)},
        {"+' 12 '", kToNumber, 0, S(" 12 "), kUndefined, false, I(12)},
        {"+'12px'", kToNumber, 0, S("12px"), kUndefined, false, kNaN},
        {"+''", kToNumber, 0, S(""), kUndefined, false, I(0)},
        {"+'-0'", kToNumber, 0, S("-0"), kUndefined, false, kNegZero},
        {"+'1.5e3' is integral", kToNumber, 0, S("1.5e3"), kUndefined, false, I(1500)},
        {"+'1.25'", kToNumber, 0, S("1.25"), kUndefined, false, D(1.25)},
        {"+'1e3'", kToNumber, 0, S("1e3"), kUndefined, false, I(1000)},
        {"+'-Infinity'", kToNumber, 0, S("-Infinity"), kUndefined, false, kNInf},
        {"+'1e400'", kToNumber, 0, S("1e400"), kUndefined, false, kPInf},
        // Texts read as the nearest double, at the ends of the range too.
        {"+'0.3'", kToNumber, 0, S("0.3"), kUndefined, false, D(0.3)},
        {"+'0.7'", kToNumber, 0, S("0.7"), kUndefined, false, D(0.7)},
        {"+'5e-324'", kToNumber, 0, S("5e-324"), kUndefined, false, D(5e-324)},
        {"+'-5e-324'", kToNumber, 0, S("-5e-324"), kUndefined, false, D(-5e-324)},
        {"+'2.2250738585072014e-308'", kToNumber, 0, S("2.2250738585072014e-308"), kUndefined, false,
         D(2.2250738585072014e-308)},
        {"+'1.7976931348623157e308'", kToNumber, 0, S("1.7976931348623157e308"), kUndefined, false,
         D(1.7976931348623157e308)},
        {"+'1.7976931348623159e308'", kToNumber, 0, S("1.7976931348623159e308"), kUndefined, false, kPInf},
        {"+'0.000123e313'", kToNumber, 0, S("0.000123e313"), kUndefined, false, kPInf},
        {"+'1e-400'", kToNumber, 0, S("1e-400"), kUndefined, false, I(0)},
        {"+'12345e-330'", kToNumber, 0, S("12345e-330"), kUndefined, false, I(0)},
        {"+'0.(400 zeros)1e50'", kToNumber, 0, S(tiny_fraction.c_str()), kUndefined, false, I(0)},
        {"+'1.(400 zeros)e-330'", kToNumber, 0, S(long_fraction.c_str()), kUndefined, false, I(0)},
        {"+'(400 zeros)1e-330'", kToNumber, 0, S(leading_zeros.c_str()), kUndefined, false, I(0)},
        {"+'-1e-400'", kToNumber, 0, S("-1e-400"), kUndefined, false, kNegZero},
        {"+'12345678901234567890123456789e-10'", kToNumber, 0, S("12345678901234567890123456789e-10"), kUndefined,
         false, D(1234567890123456789.0123456789)},
        {"+'3.75' (integer mode)", kToNumber, 0, S("3.75"), kUndefined, true, I(3)},
        {"+undefined", kToNumber, 0, kUndefined, kUndefined, false, kNaN},
        {"+true", kToNumber, 0, B(true), kUndefined, false, I(1)},
        {"typeof null", kTypeOf, 0, kNull, kUndefined, false, S("object")},
        {"typeof function", kTypeOf, 0, function, kUndefined, false, S("function")},
        {"typeof object", kTypeOf, 0, plain, kUndefined, false, S("object")},
        {"typeof -0", kTypeOf, 0, kNegZero, kUndefined, false, S("number")},
        {"1e21", kPrint, 0, D(1e21), kUndefined, false, S("1e+21")},
        {"1e20", kPrint, 0, D(1e20), kUndefined, false, S("100000000000000000000")},
        {"123.5", kPrint, 0, D(123.5), kUndefined, false, S("123.5")},
        {"0.1", kPrint, 0, D(0.1), kUndefined, false, S("0.1")},
        {"1/3", kPrint, 0, D(1.0 / 3), kUndefined, false, S("0.3333333333333333")},
        {"1e-7", kPrint, 0, D(-1e-7), kUndefined, false, S("-1e-7")},
        {"0.000001", kPrint, 0, D(0.000001), kUndefined, false, S("0.000001")},
        {"2^53", kPrint, 0, D(9007199254740992.0), kUndefined, false, S("9007199254740992")},
        {"-0 prints 0", kPrint, 0, kNegZero, kUndefined, false, S("0")},
        {"plain object", kPrint, 0, plain, kUndefined, false, S("[object Object]")},
        {"SetNumber 2.9 as integer", kSetNumber, JS_PRM_INT, D(2.9), kUndefined, false, I(2)},
        {"SetNumber -2.9 as integer", kSetNumber, JS_PRM_INT, D(-2.9), kUndefined, false, I(-2)},
        {"SetNumber 3e9 as integer", kSetNumber, JS_PRM_INT, D(3e9), kUndefined, false, D(3e9)},
        {"SetNumber 0 as double", kSetNumber, JS_PRM_DOUBLE, D(0), kUndefined, false, I(0)},
        {"SetNumber 1e309 as double", kSetNumber, JS_PRM_DOUBLE, D(INFINITY), kUndefined, false, kPInf},
        {"SetNumber NaN as integer", kSetNumber, JS_PRM_INT, D(NAN), kUndefined, false, kNaN},
        {"SetNumber kind 6", kSetNumber, 6, D(1), kUndefined, false, kUndefined},
        // Shift_JIS: characters compare as characters, so a half-width kana (one
        // byte, 0xB1) sorts before a double-byte hiragana (0x82 0xA0) although its
        // byte is larger; bytes pass through conversions untouched.
        {"kana < hiragana", kBinary, 76, S("\xB1"), S("\x82\xA0"), false, B(true), TOVA_CHARSET_SHIFT_JIS},
        {"hiragana < kana", kBinary, 76, S("\x82\xA0"), S("\xB1"), false, B(false), TOVA_CHARSET_SHIFT_JIS},
        {"hiragana + 1", kBinary, 101, S("\x82\xA0"), I(1), false, S("\x82\xA0" "1"), TOVA_CHARSET_SHIFT_JIS},
        {"+full-width 1", kToNumber, 0, S("\x82\x50"), kUndefined, false, kNaN, TOVA_CHARSET_SHIFT_JIS},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share one context, so mode and character set are written for each row before
        // its values are made; otherwise a row would run under the settings of the one before.
        fContext.fOptions = row.integer_mode ? uint32_t(kTJSOption_IntegerOnly) : 0u;
        fContext.fCharSet = row.charset;
        TJSValue a = Make(row.a);
        TJSValue b = Make(row.b);
        TJSValue out;
        // The typeof and print rows never write out, yet it is released at the end of each pass,
        // so it must hold a valid value from the start.
        TJSValue_SetUndefined(&out);
        bool flag = false;
        std::string text;
        switch (row.op) {
        case kBinary: ASSERT_TRUE(TJSValue_BinaryOp(&fThread, row.code, &a, &b, &out)); break;
        case kUnary: ASSERT_TRUE(TJSValue_UnaryOp(row.code, &a, &fContext, &out)); break;
        case kToNumber: TJSValue_ToNumber(&a, &fContext, &out); break;
        case kEquals:
            (row.code == 82 ? TJSValue_Equals(&fThread, &a, &b, &flag) : TJSValue_StrictEquals(&a, &b, &flag));
            // The truth value is wrapped as a Boolean value so that comparison rows go through the
            // same checks as the operators.
            TJSValue_SetBool(&out, flag);
            break;
        // The answer is a value rather than a flag because there are three outcomes: true, false,
        // and undefined when an operand is NaN.
        case kLess: TJSValue_Less(&fThread, &a, &b, &out); break;
        case kTypeOf: text = TJSValue_TypeOf(&a); break;
        case kPrint: {
            char buf[80];
            // The returned length bounds the text, so the check does not depend on a nul in the
            // buffer.
            text.assign(buf, size_t(TJSValue_PrintText(buf, &a)));
            break;
        }
        // The operand is read only as a raw double, which is why every SetNumber row gives its
        // input with D, even for 0, infinity and NaN.
        case kSetNumber: TJSValue_SetNumber(&out, row.code, a.fKind == JS_PRM_DOUBLE ? a.fDouble : 0); break;
        }
        if (row.op == kTypeOf || row.op == kPrint) {
            EXPECT_EQ(text, row.expected.text);
        } else {
            // The kind comes first, since it tells which field holds the result and is itself part
            // of the rule under test: 6 / 3 must be an integer, while 0.5 * 2 must stay a double.
            // For kinds with no number or text, such as NaN, this is the whole check.
            ASSERT_EQ(out.fKind, row.expected.kind) << Describe(out);
            if (out.fKind == JS_PRM_INT || out.fKind == JS_PRM_BOOL) {
                // Integers and Booleans both keep their value in fWord1; a Boolean row's 1.0
                // becomes 1 here.
                EXPECT_EQ(out.fWord1, int32_t(row.expected.number));
            } else if (out.fKind == JS_PRM_DOUBLE) {
                // Compared exactly, without a tolerance, because texts must read as the nearest
                // double and a neighbour would be wrong.
                EXPECT_EQ(out.fDouble, row.expected.number);
            } else if (out.fKind == JS_PRM_STRING) {
                EXPECT_EQ(Text(out), row.expected.text);
            }
        }
        // String operands and results are owned by this pass, so all three values are released
        // before the next row.
        TJSValue_Release(&out);
        TJSValue_Release(&a);
        TJSValue_Release(&b);
        // Asked after every row, so that a failed allocation is reported under the trace of the
        // row that caused it.
        EXPECT_FALSE(TJSThread_HasMemoryError(&fThread));
    }
    fContext.fOptions = 0;
    // Takes one GC lock off each object made at the top of the test; it comes after the last row
    // that uses them.
    for (TJSObject obj : fObjects)
        TJSObject_AddGCLock(Engine(), obj, -1);
}

// Two integers take a short way through the operators: every operator over
// integers at the edges (zero, minus one, the ends of 32 bits, signs mixed)
// must answer as the general rules do, in both number modes.
TEST_F(ValueTableTest, IntegersAnswerAsTheGeneralRules)
{
    ASSERT_NE(Engine(), nullptr);
    // The values sit around the limits: 31, 32 and 33 surround the width of a shift, 46341 is the
    // first integer whose square (2147488281) passes 2147483647, and 65536 squared is exactly
    // 2^32, which wraps to 0. Zero and minus one cover division and remainder, where INT32_MIN
    // over -1 does not fit 32 bits.
    const int32_t ints[] = {0, 1, -1, 2, -2, 7, -13, 31, 32, 33, 46341, -46341, 65536,
                            INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1};
    // A new operator with a short way for integers is compared only if its code is added here.
    const int32_t codes[] = {51, 52, 53, 54, 55, 57, 60, 61, 64, 65, 68, 70, 73, 76, 78, 79, 80,
                             82, 83, 84, 85, 86, 87, 88, 89, 93, 94, 96, 97, 101, 103};
    // With 31 codes and 17 values on each side, each mode runs 8959 comparisons, so a failure can
    // be found only by the trace of its operands, code and mode.
    for (const bool integer_mode : {false, true}) {
        fContext.fOptions = integer_mode ? uint32_t(kTJSOption_IntegerOnly) : 0u;
        for (const int32_t code : codes)
            for (const int32_t x : ints)
                for (const int32_t y : ints) {
                    SCOPED_TRACE(std::to_string(x) + " op " + std::to_string(code) + " " + std::to_string(y) +
                                 (integer_mode ? " integer mode" : ""));
                    TJSValue a, b, fast, general;
                    TJSValue_SetInt(&a, x);
                    TJSValue_SetInt(&b, y);
                    ASSERT_TRUE(TJSValue_BinaryOp(&fThread, code, &a, &b, &fast));
                    // The same a and b serve both calls, so the comparison relies on the first
                    // call leaving its operands as they were.
                    ASSERT_TRUE(TJSValue_GeneralBinaryOp(&fThread, code, &a, &b, &general));
                    ASSERT_EQ(fast.fKind, general.fKind) << Describe(fast) << " / " << Describe(general);
                    // Compared for every kind, doubles and kinds without a number included, so
                    // both ways must leave the same word in this field and not only the same
                    // visible value.
                    EXPECT_EQ(fast.fWord1, general.fWord1);
                    if (fast.fKind == JS_PRM_DOUBLE) {
                        EXPECT_EQ(fast.fDouble, general.fDouble);
                    }
                }
    }
    fContext.fOptions = 0;
    // Checked once for the whole run: no pair may raise a script error, not even a division by
    // zero, whose answer is a value such as NaN.
    EXPECT_FALSE(TJSThread_HasError(&fThread));
}

// Digit generation in other radixes and its rounding.
TEST(NumberText, RadixDigitsAndRounding)
{
    struct Case {
        double x;
        int32_t radix;
        const char* text;
    };
    // Decimal texts stop at sixteen significant digits. The sum 0.1 + 0.2 is 0.30000000000000004,
    // whose seventeenth digit is cut and whose trailing zeros are dropped, leaving "0.3"; the
    // largest double ends in 157 at seventeen digits and so in 16 at sixteen. Radix 36 checks the
    // last digit letter, z for 35.
    const Case cases[] = {
        {255, 16, "ff"},        {0.5, 2, "0.1"},       {-1e-7, 10, "-1e-7"}, {35, 36, "z"},
        {1e21, 10, "1e+21"},    {0.1 + 0.2, 10, "0.3"}, {123.456, 10, "123.456"},
        {1.7976931348623157e308, 10, "1.797693134862316e+308"},
        // Far from 1 the digits come from the exact value, not from a scaled one.
        {1.23456e-298, 10, "1.23456e-298"}, {1.23456e250, 10, "1.23456e+250"},
        {5e-324, 10, "4.940656458412465e-324"},
        // Sixteen digits: the digit after them rounds up from an odd last digit
        // at 5, and from a last 9 at anything above 0.
        {4.2507094125014575, 10, "4.250709412501458"}, {1.199642220917289, 10, "1.199642220917289"},
        {8.484471372460188, 10, "8.484471372460188"},
    };
    for (const Case& c : cases) {
        // One char beyond the text limit, for the nul that the string comparison needs.
        char text[kJSUtil_RadixTextMax + 1];
        JSUtil_NumberToRadixString(c.x, c.radix, text);
        EXPECT_STREQ(text, c.text) << c.x << " radix " << c.radix;
    }
}

// Integer texts at the digit-count and sign edges, the widest included.
TEST(NumberText, IntegerTextAtItsEdges)
{
    struct Case {
        int64_t value;
        const char* text;
    };
    // INT64_MIN has no positive counterpart in 64 bits, so a conversion that simply negates its
    // input would overflow on the last row. The values 7, 10 and -10 cover the step from one digit
    // to two, with and without a sign.
    const Case cases[] = {
        {0, "0"},
        {7, "7"},
        {-1, "-1"},
        {10, "10"},
        {-10, "-10"},
        {4096, "4096"},
        {65535, "65535"},
        {INT32_MAX, "2147483647"},
        {INT32_MIN, "-2147483648"},
        {INT64_MAX, "9223372036854775807"},
        {INT64_MIN, "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        // The limit must leave room for the nul as well: the longest text here,
        // -9223372036854775808, has 20 characters and so needs 21 bytes.
        char text[kJSUtil_IntegerTextMax];
        // Filling the buffer with a letter makes a missing nul visible, since the text would then
        // run on into the x's.
        memset(text, 'x', sizeof text);
        const int32_t n = JSUtil_IntegerText(c.value, text);
        EXPECT_STREQ(text, c.text) << c.value;
        // The returned length leaves out the nul.
        EXPECT_EQ(n, int32_t(strlen(c.text))) << c.value;
    }
}

// The sign, magnitude and integral tests, and the radix parser's prefixes.
TEST(NumberHelpers, TestsAndRadixPrefixes)
{
    TJSValue v;
    struct Magnitude {
        double d;
        int32_t expected;
    };
    // The comparison ignores the sign and gives 0 when the magnitude is 1, 1 when it is above and
    // -1 when it is below: -1.5 gives 1, and 0 gives -1.
    for (const Magnitude& m : {Magnitude{1, 0}, Magnitude{-1, 0}, Magnitude{2, 1}, Magnitude{0.5, -1},
                               Magnitude{-1.5, 1}, Magnitude{0, -1}}) {
        TJSValue_SetNumber(&v, JS_PRM_DOUBLE, m.d);
        EXPECT_EQ(TJSValue_CompareMagnitudeOne(&v), m.expected) << m.d;
    }
    // The kind alone makes this an infinity; the number passed with it is just a filler, and the
    // answer must still be "above one".
    TJSValue_SetNumber(&v, JS_PRM_PINF, 0);
    EXPECT_EQ(TJSValue_CompareMagnitudeOne(&v), 1);
    TJSValue_SetNumber(&v, JS_PRM_DOUBLE, 2.5);
    EXPECT_FALSE(TJSValue_IsIntegral(&v));
    // 3e10 is whole but past 32 bits, so the integral test cannot work by converting to an integer
    // kind.
    TJSValue_SetNumber(&v, JS_PRM_DOUBLE, 3e10);
    EXPECT_TRUE(TJSValue_IsIntegral(&v));
    TJSValue_SetNumber(&v, JS_PRM_DOUBLE, 3.0);
    EXPECT_TRUE(TJSValue_IsOdd(&v));

    // The integer-only reader stops at the ends of 32 bits, however many
    // digits follow.
    const std::string many(400, 'f');
    struct Parse {
        const char* text;
        int32_t radix;
        int32_t expected;
        // The count of characters left unread at the end of the text.
        int32_t rest;
        bool integerOnly = false;
    };
    // Radix 0 lets the prefix choose: 0x gives 16, a leading 0 gives 8 ("017" is 15), and anything
    // else gives 10. An explicit 16 still skips a 0x. In " -ffz" the blank and the sign are passed
    // over, ff gives -255, and the z stays unread, so the rest is 1. In the integer-only rows
    // 0x1ffffffff stops at 2147483647 and its negative at -2147483648, yet the remaining digits
    // are still consumed, leaving a rest of 0.
    for (const Parse& p : {Parse{"0x1f", 0, 31, 0}, Parse{"017", 0, 15, 0}, Parse{"19", 0, 19, 0},
                           Parse{" -ffz", 16, -255, 1}, Parse{"0x10", 16, 16, 0}, Parse{"z", 36, 35, 0},
                           Parse{"0x1ffffffff", 0, 2147483647, 0, true}, Parse{many.c_str(), 16, 2147483647, 0, true},
                           Parse{"-0x1ffffffff", 0, -2147483647 - 1, 0, true}, Parse{"077777777777", 0, 2147483647, 0, true},
                           Parse{"2147483647", 10, 2147483647, 0, true}, Parse{"-2147483648", 10, -2147483647 - 1, 0, true},
                           Parse{"-0x7fffffff", 16, -2147483647, 0, true}}) {
        const char* rest;
        int32_t rest_length;
        JSUtil_ParseRadix(p.text, int32_t(strlen(p.text)), p.radix, p.integerOnly, &rest, &rest_length, &v);
        // The reader can return other number kinds, so the kind is asserted before fWord1 is read
        // as the result.
        ASSERT_EQ(v.fKind, JS_PRM_INT) << p.text;
        EXPECT_EQ(v.fWord1, p.expected) << p.text;
        EXPECT_EQ(rest_length, p.rest) << p.text;
    }

    // Rounding carries through nines; out of the first digit it raises the point.
    char digits[4];
    // The return value is the place of the point relative to the first digit. To two digits 0.196
    // rounds up from 19 to 20, the 9 carrying into the 1; the number stays 0.20, so the point
    // stays at 0.
    EXPECT_EQ(JSUtil_GenerateDigits(0.196, 10, 2, digits), 0);
    EXPECT_EQ(std::string(digits, 2), "20");
    // To one digit 0.96 rounds up from 9 and carries out of the first place. The digit becomes 1
    // and the point moves to 1, which reads as 1 and not 0.1.
    EXPECT_EQ(JSUtil_GenerateDigits(0.96, 10, 1, digits), 1);
    EXPECT_EQ(digits[0], '1');
}

}  // namespace
