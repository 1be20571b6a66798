// The lexer: token kinds and values, division against regular expressions,
// number forms, string escapes, line terminators, Shift_JIS sources, errors.
#include <cstdio>
#include <string>

#include "script/tests/tjs_test_support.h"
#include "script/tjs_lex.h"
#include "script/tjs_symbols.h"

namespace {

class LexTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        ASSERT_NE(Engine(), nullptr);
    }
    void TearDown() override
    {
        TJSThread_ClearResults(&fThread);
        ScriptTest::TearDown();
    }

    // Each source lexes to its tokens; a failure names the source.
    void ExpectLexes(std::initializer_list<SourceCase> cases)
    {
        ExpectEach(cases, [this](const char* source) { return Lex(source); });
    }

    // The tokens as text: names bare, numbers as i:N or d:N, strings quoted
    // (bytes outside ASCII as \xNN), symbols by display name, LT with its line.
    std::string Lex(const std::string& source, int32_t charset = kTJSCharSet_UTF8, bool* ok = nullptr)
    {
        TJSLexArray lex;
        const bool done = JSLex_Tokenize(&fThread, &lex, source.data(), int32_t(source.size()), 1, charset);
        if (ok)
            *ok = done;
        if (!done)
            return "error";
        std::string out;
        for (int32_t i = 0; i < TJSLexArray_Count(&lex); ++i) {
            TJSToken t;
            TJSLexArray_Get(&lex, i, &t);
            if (!out.empty())
                out += " ";
            out += TokenText(t);
        }
        TJSLexArray_Finalize(&lex);
        return out;
    }

    std::string TokenText(const TJSToken& t)
    {
        const TJSValue& v = t.fValue;
        char text[128];
        switch (v.fKind) {
        case JS_PRM_LINETERM: snprintf(text, sizeof text, "LT%d", v.fWord1); return text;
        case JS_PRM_INT: snprintf(text, sizeof text, "i:%d", v.fWord1); return text;
        case JS_PRM_DOUBLE: snprintf(text, sizeof text, "d:%g", v.fDouble); return text;
        case JS_PRM_BOOL: return v.fWord1 ? "true" : "false";
        case JS_PRM_NULL: return "null";
        case JS_PRM_ID: {
            const int32_t n = TJSCore_FixedCopy(TJSFixed(v.fWord1), text, sizeof text);
            return std::string(text, size_t(n < int32_t(sizeof text) ? n : int32_t(sizeof text)));
        }
        case JS_PRM_STRING: {
            std::string s = "'";
            for (char c : Text(v)) {
                if (uint8_t(c) >= 0x20 && uint8_t(c) < 0x7F) {
                    s += c;
                } else {
                    snprintf(text, sizeof text, "\\x%02X", uint8_t(c));
                    s += text;
                }
            }
            return s + "'";
        }
        case JS_PRM_OBJECT: {
            TJSValue own;
            TJSObject_GetValue(fThread.fClass, TJSObject(v.fWord1), &own);
            EXPECT_EQ(own.fKind, JS_PRM_REGEXP);
            TJSValue source;
            TJSValue_SetString(&source, TJSString(own.fWord1), TJSList_Length(TJSString(own.fWord1)));
            return "/" + Text(source) + "/";
        }
        default: return TJSSymbol_Name(v.fKind);
        }
    }
};

TEST_F(LexTest, TokensOfEachKind)
{
    ExpectLexes({
        {"a\r\nb", "LT1 a LT2 b"},
        {"a\n\n\nb", "LT1 a LT4 b"},
        {"a\rb", "LT1 a LT2 b"},
        {"undefined true false null", "LT1 undefined true false null"},
        {"if (x) return; else break", "LT1 if ( x ) return ; else break"},
        {"x = a / b / c", "LT1 x = a / b / c"},
        {"x = /b/g", "LT1 x = /b/"},
        {"a++ / 2", "LT1 a ++ / i:2"},
        {"} /re/", "LT1 } /re/"},
        {"/re/", "LT1 /re/"},
        {"(/=/)", "LT1 ( /=/ )"},
        {"a /= 2", "LT1 a /= i:2"},
        {"x[1] / 2", "LT1 x [ i:1 ] / i:2"},
        {"return /[/]/", "LT1 return /[/]/"},
        {"010 08 0x 0x1f .5 1e 3in 1.5e3 2e-3", "LT1 i:8 i:8 i:0 i:31 d:0.5 i:1 e i:3 in i:1500 d:0.002"},
        {"0x", "LT1 i:0"},
        {"0x1", "LT1 i:1"},
        {"0e+318 0.0e999 00e1", "LT1 i:0 i:0 i:0 e1"},  // 00 is octal, so e1 is a name
        {"a>>>=b<!--comment\nc", "LT1 a >>>= b LT2 c"},
        {"a // rest\nb", "LT1 a LT2 b"},
        {"a /* x\ny */ b", "LT1 a LT2 b"},
        {"a /* x */ b", "LT1 a b"},
        {"a /* never closed", "LT1 a"},
        {"'\\477' '\\x4' '\\u12' '\\101\\x41\\u0041'", "LT1 ''7' 'x4' 'u12' 'AAA'"},
        {"\"it's\" '\\q' '\\b\\t\\v\\f\\n\\r'", "LT1 'it's' 'q' '\\x08\\x09\\x0B\\x0C\\x0A\\x0D'"},
        {"'\\0'.length", "LT1 '\\x00' . length"},
        {"\\u0061bc b\\u0063", "LT1 abc bc"},
        {"x = 'never closed", "LT1 x ="},
        {"$_a1 _9", "LT1 $_a1 _9"},
        {"a\x80" "b c\xC3\xA9", "LT1 a\x80" "b c\xC3\xA9"},  // bytes from 0x80 up are name characters
        // A long UTF-8 form is one character, all its bytes kept.
        {"\xFC\x84\x80\x81\x82\x83z = 1", "LT1 \xFC\x84\x80\x81\x82\x83z = i:1"},
    });
}

// Digits past a double's range, brought back by the exponent, keep the
// number's value: the digits alone overflow to infinity, their power of ten
// to zero, and their product was NaN or infinity.
TEST_F(LexTest, LongNumbersScaledBackByTheirExponentKeepTheirValue)
{
    const struct {
        const char* digits;
        int zeros;
        const char* exponent;
        const char* tokens;
    } cases[] = {
        {"1", 400, "e-400", "LT1 d:1"},
        {"1", 310, "e-10", "LT1 d:1e+300"},
        {"1", 300, "e-400", "LT1 d:1e-100"},
        {"1", 20, "e-330", "LT1 d:1e-310"},
        {"1234567.5", 0, "e-323", "LT1 d:1.23457e-317"},
        {"1", 400, "", "LT1 Infinity"},
        {"1", 400, "e-10", "LT1 Infinity"},
    };
    for (const auto& c : cases) {
        const std::string source = c.digits + std::string(size_t(c.zeros), '0') + c.exponent;
        EXPECT_EQ(Lex(source), c.tokens) << c.digits << " " << c.zeros << c.exponent;
    }
}

TEST_F(LexTest, LineTerminatorsCarryTheirLineAndTheNextLineStart)
{
    const std::string source = "a\r\n\nb";
    TJSLexArray lex;
    ASSERT_TRUE(JSLex_Tokenize(&fThread, &lex, source.data(), int32_t(source.size()), 10, kTJSCharSet_UTF8));
    ASSERT_EQ(TJSLexArray_Count(&lex), 4);
    TJSToken t;
    TJSLexArray_Get(&lex, 2, &t);
    EXPECT_EQ(t.fValue.fKind, JS_PRM_LINETERM);
    EXPECT_EQ(t.fValue.fWord1, 12);
    EXPECT_EQ(t.fValue.fWords.fWord2, 4);  // b starts there
    EXPECT_EQ(t.fOffset, 3);               // the last terminator read
    EXPECT_EQ(t.fLength, 1);
    TJSLexArray_Get(&lex, 3, &t);
    EXPECT_EQ(t.fLine, 12);
    EXPECT_EQ(t.fOffset, 4);
    EXPECT_EQ(t.fLength, 1);
    TJSLexArray_Finalize(&lex);
}

TEST_F(LexTest, ShiftJISSourcesKeepTheirCharactersAndSpaces)
{
    // A kana name, a full-width space, a string with a kana whose second byte is a backslash.
    const std::string source = "\x82\xA0x\x81\x40= '\x83\x5C\\x41'";
    EXPECT_EQ(Lex(source, kTJSCharSet_ShiftJIS), "LT1 \x82\xA0x = '\\x83\\A'");
    // A \u escape in a string converts to the source's set.
    EXPECT_EQ(Lex("'\\u3042'", kTJSCharSet_ShiftJIS), "LT1 '\\x82\\xA0'");
    EXPECT_EQ(Lex("'\\u3042'", kTJSCharSet_UTF8), "LT1 '\\xE3\\x81\\x82'");
}

TEST_F(LexTest, LexicalErrorsAreSyntaxErrorsOnTheirLine)
{
    for (const char* source : {"a\n#", "'line\nbreak'", "a \\x", "'a\\\nb'", "x = /(/", "x = /a\n/", "a @ b", "\x01"}) {
        bool ok = true;
        Lex(source, kTJSCharSet_UTF8, &ok);
        EXPECT_FALSE(ok) << source;
        EXPECT_TRUE(fThread.fFlags & kTJSThread_ErrorPending) << source;
        EXPECT_EQ(fThread.fErrorType, kTJSError_Syntax);
        EXPECT_EQ(fThread.fErrorMessage, 0u);
        TJSThread_ClearError(&fThread);
    }
    bool ok = true;
    Lex("a\n\n  #", kTJSCharSet_UTF8, &ok);
    EXPECT_EQ(fThread.fErrorLine, 3);
}

bool LexScenario(TJSThread& thr)
{
    const std::string source = "var s = 'a string' + x_long_identifier_name_of_more_than_30_bytes / 2;\n"
                               "r = /a+b/g; n = 1.5;";
    TJSLexArray lex;
    const bool ok = JSLex_Tokenize(&thr, &lex, source.data(), int32_t(source.size()), 1, kTJSCharSet_UTF8);
    if (ok)
        TJSLexArray_Finalize(&lex);
    return ok;
}

TEST_F(LexTest, EachFailedAllocationGivesTheMemoryErrorAndLeavesNothing)
{
    EXPECT_GT(FailEachAllocationOnOwnEngine(&fContext, LexScenario), 10);
}

}  // namespace
