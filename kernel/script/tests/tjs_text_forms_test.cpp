// Number forms (fixed, exponential, precision, radix) and the escape and URI
// coders of the utilities.
#include <cmath>
#include <string>
#include <utility>

#include "script/tests/tjs_test_support.h"
#include "script/tjs_number.h"
#include "script/tjs_util.h"

namespace {

// Checks how numbers become text in the fixed, exponential, precision and radix forms, and how
// text passes through the escape and URI coders. The number forms write into a caller's buffer and
// return the length, while the coders hand back a string that the test must release. The coder
// tests pass a character set with each text, because the escapes stand for Unicode characters or
// UTF-8 bytes rather than for the bytes of the source.
class TextFormTest : public ScriptTest {
protected:
    // Copies the text while the string is locked, then unlocks and releases it, so the handle must
    // not be used again. A zero handle reads as "<nil>", which turns a failed coder into a plain
    // mismatch.
    static std::string Take(TJSString s)
    {
        if (!s)
            return "<nil>";
        std::string text(TJSList_Lock(s), size_t(TJSList_Length(s)));
        TJSString_Unlock(s);
        TJSString_Release(s, -1);
        return text;
    }
};

TEST_F(TextFormTest, NumberFormsRoundAsTheDigitGeneratorDoes)
{
    char buffer[kJSUtil_FormTextMax];
    // Rounding comes before the choice of form. With precision 3, 99.99 becomes 100, whose
    // exponent 2 is below 3, so it prints plainly; 999.96 becomes 1000, whose exponent 3 is not,
    // so it prints as 1.00e+3. A negative value that rounds to zero keeps its sign, and -1 for the
    // exponential form asks for as many digits as the number needs.
    const struct {
        char form;  // r radix, f fixed, e exponential, p precision
        double x;
        int32_t arg;
        const char* text;
    } cases[] = {
        {'r', 255, 16, "ff"},        {'r', 0.5, 2, "0.1"},           {'r', -1e-7, 10, "-1e-7"},
        {'r', 1e21, 10, "1e+21"},     {'r', 1e20, 10, "100000000000000000000"}, {'r', 0.000001, 10, "0.000001"},
        {'r', 123.5, 10, "123.5"},
        {'p', 123.456, 2, "1.2e+2"},  {'p', 0.000001234, 2, "0.0000012"}, {'p', 1e-7, 3, "1.00e-7"},
        {'p', 0, 3, "0.00"},          {'p', 123.456, 4, "123.5"},      {'p', -1.5, 1, "-2"},
        {'p', 99.99, 3, "100"},  // the exponent is the rounded digits'
        {'p', 9.96, 2, "10"},         {'p', 999.96, 3, "1.00e+3"},    {'p', 0.00000099996, 4, "0.000001000"},
        {'f', 1.005, 0, "1"},         {'f', 0.5, 0, "1"},              {'f', 0.96, 1, "1.0"},
        {'f', 9.99, 1, "10.0"},       {'f', 123.456, 2, "123.46"},     {'f', -0.04, 1, "-0.0"},
        {'f', 0, 2, "0.00"},          {'f', 1e20, 1, "100000000000000000000.0"},
        {'e', 123456, 2, "1.23e+5"},  {'e', 0, 1, "0.0e+0"},           {'e', 0.00015, -1, "1.5e-4"},
        {'e', -1, -1, "-1e+0"},       {'e', 9.99, 1, "1.0e+1"},
    };
    for (const auto& c : cases) {
        int32_t n = 0;
        switch (c.form) {
        case 'r': n = JSUtil_NumberToRadixString(c.x, c.arg, buffer); break;
        case 'f': n = JSUtil_NumberToFixed(c.x, c.arg, buffer); break;
        case 'e': n = JSUtil_NumberToExponential(c.x, c.arg, buffer); break;
        default: n = JSUtil_NumberToPrecision(c.x, c.arg, buffer); break;
        }
        EXPECT_STREQ(buffer, c.text) << c.form << " " << c.x << " " << c.arg;
        EXPECT_EQ(n, int32_t(strlen(c.text)));
    }
    for (const auto& [x, integer] : {std::pair{2.7, 2.0}, {-2.7, -2.0}, {-0.5, -0.0}, {1e300, 1e300}})
        EXPECT_EQ(JSUtil_ToInteger(x), integer) << x;
    // The comparison above takes -0.0 and 0.0 as equal, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(JSUtil_ToInteger(-0.5)));
    // The largest double with the most fraction digits fits the buffer.
    const int32_t n = JSUtil_NumberToFixed(-1.7976931348623157e308, kJSUtil_FixedDigitsMax, buffer);
    // Strictly less, because the terminator needs a byte too.
    EXPECT_LT(n, kJSUtil_FormTextMax);
    EXPECT_EQ(int32_t(strlen(buffer)), n);
}

TEST_F(TextFormTest, EscapeAndUnescapeByCharacterSet)
{
    EXPECT_EQ(Take(JSUtil_Escape("a b", 3, kTJSCharSet_UTF8)), "a%20b");
    EXPECT_EQ(Take(JSUtil_Escape("@*_+-./~", 8, kTJSCharSet_UTF8)), "@*_+-./%7E");
    // The escape names the Unicode character, not the two source bytes. Characters below 256 take
    // the short form, as in the next check, where C3 A9 is U+00E9 and gives %E9.
    EXPECT_EQ(Take(JSUtil_Escape("\x82\xA0", 2, kTJSCharSet_ShiftJIS)), "%u3042");  // a kana
    EXPECT_EQ(Take(JSUtil_Escape("\xC3\xA9", 2, kTJSCharSet_UTF8)), "%E9");
    // Incomplete escapes are copied as they stand: %4g lacks a second hex digit, %u12 has two of
    // its four, and the last percent sign has none.
    EXPECT_EQ(Take(JSUtil_Unescape("%u3042%41%4g%u12%", 17, kTJSCharSet_ShiftJIS)), "\x82\xA0" "A%4g%u12%");
    EXPECT_EQ(Take(JSUtil_Unescape("%E9", 3, kTJSCharSet_UTF8)), "\xC3\xA9");
    EXPECT_EQ(Take(JSUtil_Unescape("%u0041%g4%4G", 12, kTJSCharSet_UTF8)), "A%g4%4G");
}

// Bytes this accepts stay unescaped. Capitals are not among them.
bool KeepAlnum(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool ReservedSlash(uint8_t c) { return c == '/'; }

TEST_F(TextFormTest, URICodersGoThroughUTF8AndRefuseMalformedText)
{
    TJSString out = 0;
    EXPECT_EQ(JSUtil_EncodeURI("a b/", 4, kTJSCharSet_UTF8, KeepAlnum, &out), kJSUtil_URIOk);
    EXPECT_EQ(Take(out), "a%20b%2F");
    // Unlike the escape form, the character is turned into UTF-8 first, so two Shift_JIS bytes
    // become three escapes.
    EXPECT_EQ(JSUtil_EncodeURI("\x82\xA0", 2, kTJSCharSet_ShiftJIS, KeepAlnum, &out), kJSUtil_URIOk);
    EXPECT_EQ(Take(out), "%E3%81%82");
    EXPECT_EQ(JSUtil_EncodeURI("", 0, kTJSCharSet_UTF8, KeepAlnum, &out), kJSUtil_URIOk);
    EXPECT_EQ(Take(out), "");

    EXPECT_EQ(JSUtil_DecodeURI("x%E3%81%82%20%2F", 16, kTJSCharSet_ShiftJIS, ReservedSlash, &out), kJSUtil_URIOk);
    EXPECT_EQ(Take(out), "x\x82\xA0 %2F");  // the reserved slash keeps its escape
    // In turn: no digits, one digit, a sequence cut short, a second byte that is no continuation,
    // a byte that cannot lead, and a plain character where an escape is due.
    for (const char* bad : {"%", "%4", "%E3%81", "%E3%41%82", "%FF", "%C3x"}) {
        EXPECT_EQ(JSUtil_DecodeURI(bad, int32_t(strlen(bad)), kTJSCharSet_UTF8, ReservedSlash, &out),
                  kJSUtil_URIMalformed)
            << bad;
        // The handle from the last success was already released, so a failure has to overwrite it
        // with 0.
        EXPECT_EQ(out, 0u);
    }
    // Three-byte forms from every lead, continuation bytes up to 0xBF.
    EXPECT_EQ(JSUtil_DecodeURI("%E0%A4%85%EF%BF%BD", 18, kTJSCharSet_UTF8, ReservedSlash, &out), kJSUtil_URIOk);
    EXPECT_EQ(Take(out), "\xE0\xA4\x85\xEF\xBF\xBD");
    // A character beyond UCS-2 has no conversion and decodes as "?".
    EXPECT_EQ(JSUtil_DecodeURI("%F0%9F%98%80", 12, kTJSCharSet_ShiftJIS, ReservedSlash, &out), kJSUtil_URIOk);
    // The four escaped bytes form one character, so they give a single question mark.
    EXPECT_EQ(Take(out), "?");
}

}  // namespace
