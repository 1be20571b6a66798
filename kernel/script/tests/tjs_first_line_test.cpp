// What the first line's engine does differently from the other line's: its
// message texts, the Unicode spaces of every character set between tokens,
// toGMTString's zone name and RegExp.prototype.compile.

#include "script/tests/tjs_builtin_fixture.h"
#include "script/tjs_lex.h"
#include "script/tjs_number.h"
#include "script/tjs_parse.h"
#include "script/tjs_util.h"
#include "tova/libtova/tova_charset_ids.h"

namespace {

class FirstLineTest : public BuiltinTest {
protected:
    // The number of tokens of a source, or -1 when it does not lex.
    int32_t Tokens(const char* source, int32_t charset)
    {
        TJSLexArray lex;
        if (!JSLex_Tokenize(&fThread, &lex, source, int32_t(strlen(source)), 1, charset)) {
            TJSThread_ClearError(&fThread);
            return -1;
        }
        const int32_t n = TJSLexArray_Count(&lex);
        TJSLexArray_Finalize(&lex);
        return n;
    }
};

TEST_F(FirstLineTest, UnicodeSpacesOfEverySet)
{
    const struct {
        const char* fText;
        int32_t fCharSet;
        int32_t fLength;
    } cases[] = {
        {"\xA0", TOVA_CHARSET_ISO_8859_1, 1},    // U+00A0 in Latin-1
        {"\xC2\xA0", kTJSCharSet_UTF8, 2},        // U+00A0 in UTF-8
        {"\xA1\xA1", kTJSCharSet_EUCJP, 2},
        {"\x81\x40", kTJSCharSet_ShiftJIS, 2},
        {"\xA1", TOVA_CHARSET_ISO_8859_1, 0},    // an inverted exclamation mark
        {"\xC2\xA1", kTJSCharSet_UTF8, 0},
        {"\x82\xA0", kTJSCharSet_ShiftJIS, 0},   // a kana
        {"a", TOVA_CHARSET_ISO_8859_1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JSUtil_IsSpace(c.fText, int32_t(strlen(c.fText)), c.fCharSet), c.fLength) << c.fText;
    EXPECT_EQ(Tokens("a\xA0=\xA0" "1", TOVA_CHARSET_ISO_8859_1), Tokens("a = 1", TOVA_CHARSET_ISO_8859_1));
    EXPECT_EQ(Tokens("a\xE3\x80\x80=\xC2\xA0" "1", kTJSCharSet_UTF8), Tokens("a = 1", kTJSCharSet_UTF8));
}

TEST_F(FirstLineTest, MessageTexts)
{
    TJSValue undefined = U();
    EXPECT_EQ(TJSObject_ToObject(&fThread, TOVA_JSGC_GEN_TEMPORARY, &undefined), 0u);
    ASSERT_NE(fThread.fErrorMessage, 0u);
    EXPECT_TRUE(TJSString_EqualsCS(fThread.fErrorMessage, "undefined cannot be converted to an object."));
    TJSThread_ClearError(&fThread);
    int32_t status = 0;
    Run("Date.prototype.getTime.call(new String('x'))", &status);
    EXPECT_EQ(Failed(status, "getTime", kTJSError_Type), "String is used with an inappropriate method.");
    Run("1 +", &status);
    EXPECT_EQ(status, -1);
    // Every run-time and syntax text of this line ends in a full stop.
    for (int32_t id = 0; id < kTJSMessage_Count; ++id) {
        const std::string text = TJSCore_Message(id);
        ASSERT_FALSE(text.empty()) << id;
        if (id < kTJSMessage_MissingToken || id == kTJSMessage_UnexpectedEnd) {
            EXPECT_EQ(text.back(), '.') << text;
        }
    }
    EXPECT_STREQ(TJSCore_Message(kTJSMessage_NotFunctionName), "%F is not a function.");
    EXPECT_STREQ(TJSCore_Message(kTJSMessage_BadURI), "URI string is invalid.");
    EXPECT_STREQ(TJSCore_Message(kTJSMessage_Count), "");
}

// Decimal texts read as the nearest double: 1e-297 and 2.5e-300 exactly, and
// a denormal stays above zero (scaling the digits by a power of ten rounds
// twice, and squaring would round both small ones away).
TEST_F(FirstLineTest, DecimalTextsReadAsTheNearestDouble)
{
    for (const auto& [text, expected] : {std::pair{"1e-297", 1e-297}, {"3e-320", 3e-320}, {"2.5e-300", 2.5e-300},
                                         {"1e-302", 1e-302}}) {
        const char* rest = nullptr;
        int32_t rest_length = 0;
        TJSValue v;
        JSUtil_StringToNumber(text, int32_t(strlen(text)), false, &rest, &rest_length, &v);
        ASSERT_EQ(v.fKind, JS_PRM_DOUBLE) << text;
        EXPECT_EQ(v.fDouble, expected) << text;
    }
}

TEST_F(FirstLineTest, GMTStringNamesGMTAndRegExpsCompile)
{
    const TJSValue d = New("Date", fContext.fDatePrototype, {I(0)});
    EXPECT_EQ(T(Call(d, "toGMTString")), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_EQ(T(Call(d, "toUTCString")), "Thu, 01 Jan 1970 00:00:00 UTC");
    EXPECT_EQ(Get(fContext.fRegExpPrototype, "compile").fKind, JS_PRM_OBJECT);
}

}  // namespace
