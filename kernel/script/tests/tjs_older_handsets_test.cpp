// What the BREK08-2nd handsets' engine shows a page differently (its class
// flags kTJSClass_OlderTexts and kTJSClass_OlderBuiltins, which the browser
// set-up takes from the generation record): shorter messages, fewer
// built-in members, "UTC" in toGMTString, toLocaleString as toString, its
// own toPrecision exponent and white space. The master's texts stay as they
// are on an engine without the flags.
#include "script/tests/tjs_builtin_test_support.h"
#include "script/tjs_array.h"
#include "script/tjs_util.h"

namespace {

class OlderHandsetsTest : public BuiltinRunTest {
protected:
    void SetUp() override
    {
        BuiltinRunTest::SetUp();
        fThread.fClass->fFlags |= kTJSClass_OlderTexts | kTJSClass_OlderBuiltins;
        // The prototypes are made afresh under the flags.
        MakeGlobal(0);
    }

    // The syntax error of a global code, "" when it compiles.
    std::string GlobalCodeError(const std::string& source)
    {
        TJSThread* thr = TJSThread_New(fThread.fClass, &fContext);
        EXPECT_TRUE(TJSThread_Start(thr));
        const TJSObject fobj = TJSFunction_Compile(thr, TOVA_JSGC_GEN_TEMPORARY, 0, source.data(),
                                                   int32_t(source.size()), 1, JS_CODETYPE_GLOBAL);
        std::string out = fobj || !thr->fErrorMessage ? "" : Text(StringValue(thr->fErrorMessage));
        if (fobj)
            TJSObject_AddGCLock(fThread.fClass, fobj, -1);
        TJSThread_Finalize(thr);
        return out;
    }
};

TEST_F(OlderHandsetsTest, RunTimeMessagesAsTheHandsetsWordThem)
{
    ExpectRuns({
        {"var f = 1; f()", "throw TypeError: f is not a function"},
        {"[1].sort(1)", "throw TypeError: number is not a function"},
        {"var c = 1; new c", "throw TypeError: c is not a constructor"},
        {"var u; u.p", "throw TypeError: fail to convert undefined to object"},
        {"var u; u['p']", "throw TypeError: undefined has no properties"},
        {"1 in 2", "throw TypeError: The operand of 'in' is not an object"},
        {"1 instanceof 2", "throw TypeError: The operand of 'instanceof' is not a function"},
        {"function F() {} F.prototype = 1; ({}) instanceof F", "throw TypeError: 'prototype' is not an object"},
        {"Number.prototype.valueOf.call('1')", "throw TypeError: String is used with none generic method"},
        {"(function () {}).apply(null, 1)", "throw TypeError: second argument to apply is not an array"},
        {"new Array(-1)", "throw RangeError: bad array length"},
        {"(0).toFixed(21)", "throw RangeError: argument 21 is out of range"},
        {"(1).toString(37)", "throw RangeError: radix 37 is out of range"},
        {"missing", "throw ReferenceError: missing is not defined"},
        {"decodeURIComponent('%E3%81')", "throw URIError: invalid URI sequence"},
    });
}

TEST_F(OlderHandsetsTest, SyntaxMessagesAsTheHandsetsWordThem)
{
    ExpectRuns({
        {"3 = 4", "syntax: invalid assignment"},
        {"x: x: ;", "syntax: duplicate label"},
        {"x: { continue x; }", "syntax: undefined label"},
        {"break;", "syntax: invalid break"},
        {"continue;", "syntax: invalid continue"},
        {"a ? b", "syntax: missing ':'"},
        {"(1 + 2", "syntax: parenthesis is not closed"},
        {"Function('return (')", "throw SyntaxError: missing expression"},
        // The pieces of an unexpected token: what was missing, then what came.
        {"var a = 1 +", "syntax: missing expression"},
        {"function f() {", "syntax: missing }. unexpected source end"},
        {"if (a", "syntax: missing ). unexpected source end"},
        {"a\n\nb c", "syntax: missing ;. unexpected identifier c"},
        {"var 1", "syntax: missing identifier. unexpected symbol 1"},
        {"else", "syntax: unexpected symbol else"},
    });
    EXPECT_EQ(GlobalCodeError("return 1"), "invalid return");
}

TEST_F(OlderHandsetsTest, MasterKeepsItsTexts)
{
    fThread.fClass->fFlags &= ~uint32_t(kTJSClass_OlderTexts | kTJSClass_OlderBuiltins);
    MakeGlobal(0);
    ExpectRuns({
        {"var u; u['p']", "throw TypeError: undefined has no properties."},
        {"(1).toString(37)", "throw RangeError: Argument 37 is out of range."},
        {"if (a", "syntax: ) is missing. Source code is incomplete."},
        {"new Date(0).toGMTString()", "Thu, 01 Jan 1970 00:00:00 GMT"},
        {"typeof ({}).__defineGetter__ + typeof /a/.compile", "functionfunction"},
        {"(99.99).toPrecision(3)", "100"},
    });
}

TEST_F(OlderHandsetsTest, BuiltInsTheHandsetsDifferIn)
{
    ExpectRuns({
        {"new Date(0).toGMTString()", "Thu, 01 Jan 1970 00:00:00 UTC"},
        {"new Date(0).toGMTString() == new Date(0).toUTCString()", "true"},
        {"typeof ({}).__defineGetter__", "undefined"},
        {"typeof ({}).__defineSetter__", "undefined"},
        {"typeof /a/.compile", "undefined"},
        {"typeof RegExp.prototype.exec + typeof ({}).propertyIsEnumerable", "functionfunction"},
        // The exponent is the value's, not that of its rounded digits.
        {"(99.99).toPrecision(3)", "100.0"},
        {"(123.456).toPrecision(4)", "123.5"},
        {"(0.000123).toPrecision(2)", "0.00012"},
        {"(0.0000001).toPrecision(2)", "1.0e-7"},
        {"(123456).toPrecision(3)", "1.23e+5"},
        {"(-5).toPrecision(2)", "-5.0"},
        {"(0).toPrecision(2)", "0.0"},
        // At the edges of the steps: exactly 10 and 1, 105 over ten, 0.095 times ten.
        {"(10).toPrecision(2)", "10"},
        {"(1).toPrecision(2)", "1.0"},
        {"(105).toPrecision(3)", "105"},
        {"(0.095).toPrecision(1)", "0.10"},
        {"(0.0000012).toPrecision(2)", "0.0000012"},
    });
    // toLocaleString is toString even in extended mode.
    MakeGlobal(kTJSOption_Extended);
    EXPECT_EQ(Run("(1.5).toLocaleString();"), "1.5");
}

TEST_F(OlderHandsetsTest, SortNeverGivesTheSliceBack)
{
    ASSERT_EQ(Run("var big = [5, 4, 3, 2, 1]; big.length"), "5");
    TJSValue big;
    TJSObject_GetCS(&fThread, fGlobal, "big", &big);
    ASSERT_EQ(big.fKind, JS_PRM_OBJECT);
    TJSValue none;
    TJSValue_SetUndefined(&none);
    TJSArraySort sort;
    ASSERT_TRUE(JSArray_SortBegin(&fThread, TJSObject(big.fWord1), &none, &sort));
    TovaTestClock::Set(100);  // every tick read is 100 ms later
    EXPECT_EQ(JSArray_SortStep(&fThread, TJSObject(big.fWord1), &sort, nullptr), kJSArray_Done);
    TovaTestClock::Set(0);
    JSArray_SortEnd(&sort);
    EXPECT_EQ(Run("big.join('')"), "12345");
}

TEST_F(OlderHandsetsTest, LoopGuardStillCountsAJumpToTheSamePosition)
{
    // The handsets count only jumps below the last position, so an empty
    // endless loop would hold the page's thread for good: it is counted here.
    EXPECT_EQ(Run("for (;;);"), "memory error");
    EXPECT_EQ(Run("while (true) {}"), "memory error");
}

TEST(OlderHandsetsSpace, WhiteSpaceOfThreeSetsOnly)
{
    struct Case {
        const char* text;
        int32_t charset;
        int32_t master;
        int32_t older;
    };
    const Case cases[] = {
        {" ", kTJSCharSet_UTF8, 1, 1},
        {"\x81\x40", kTJSCharSet_ShiftJIS, 2, 2},
        {"\xA1\xA1", kTJSCharSet_EUCJP, 2, 2},
        {"\xC2\xA0", kTJSCharSet_UTF8, 2, 2},
        {"\xE3\x80\x80", kTJSCharSet_UTF8, 3, 3},
        {"\xE2\x80\x8B", kTJSCharSet_UTF8, 3, 3},
        {"\xE2\x81\x9F", kTJSCharSet_UTF8, 3, 3},
        {"\xE2\x80\x8C", kTJSCharSet_UTF8, 0, 0},
        // U+00A0 in ISO-8859-1 is a space only to the newest handsets.
        {"\xA0", 4, 1, 0},
    };
    for (const Case& c : cases) {
        const auto n = int32_t(strlen(c.text));
        EXPECT_EQ(JSUtil_IsSpace(c.text, n, c.charset), c.master) << c.charset;
        EXPECT_EQ(JSUtil_IsSpaceOlder(c.text, n, c.charset), c.older) << c.charset;
    }
}

TEST_F(OlderHandsetsTest, IdeographicSpaceBetweenTokensOfAUTF8Script)
{
    fContext.fCharSet = kTJSCharSet_UTF8;
    EXPECT_EQ(Run("var\xE3\x80\x80x = 4;\xE3\x80\x80x\xE3\x80\x80+\xE3\x80\x80" "1"), "5");
}

}  // namespace
