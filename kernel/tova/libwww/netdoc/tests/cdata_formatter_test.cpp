// The character-data formatter: characters, references and text runs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/netdoc/tova_cdata.h"
#include "tova/libwww/netdoc/tests/charset_names.h"

namespace {

// A tank: conversions between some character sets need memory of their own.
class CDataFormatterTest : public TovaTankTest {
protected:
    // The class is set up before the formatter, which is initialised with a pointer to it, and the
    // base fixture comes before both so that the tank exists. TearDown undoes the three in reverse
    // order.
    void SetUp() override
    {
        TovaTankTest::SetUp();
        CDataFormatterClass_Initialize(&cls, nullptr);
        TCDataFormatter_Init(&formatter, &cls, this);
    }
    void TearDown() override
    {
        TCDataFormatter_Tidy(&formatter);
        CDataFormatterClass_Finalize(&cls);
        TovaTankTest::TearDown();
    }
    // The measured size must cover what the writing call then writes.
    std::string Text(const std::string& text, uint32_t flags, int32_t text_charset, int32_t charset,
                     int32_t* out_result = nullptr)
    {
        // A null buffer asks for the size alone. The same arguments then go through the writing
        // call, and the two counts are compared below.
        const int32_t need =
            TCDataFormatter_FormatText(&formatter, nullptr, text.data(), int32_t(text.size()), text_charset, charset,
                                       flags);
        // The formatter is not told how large the buffer is, so a new case has to format to at
        // most 256 bytes.
        char buffer[256];
        // The fill makes a byte that is counted in the result but not written show up as 0x5A in
        // the comparison.
        memset(buffer, 0x5A, sizeof(buffer));
        const int32_t written = TCDataFormatter_FormatText(&formatter, buffer, text.data(), int32_t(text.size()),
                                                           text_charset, charset, flags);
        if (out_result)
            *out_result = written;
        // A failure becomes text such as "<-8>", so one table column can hold either the expected
        // bytes or the expected error.
        if (written < 0)
            return "<" + std::to_string(written) + ">";
        // The measured size may be larger than what is written, but not smaller: a caller
        // allocates by it.
        EXPECT_GE(need, written) << "measured size is short";
        return std::string(buffer, size_t(written));
    }
    // A refused character and a dropped one both come back as an empty string. Only `out_result`
    // tells them apart: -1 for a refused nul, 0 for an undefined windows-1252 byte that is
    // dropped.
    std::string Char(uint32_t code, uint32_t flags, int32_t charset, int32_t* out_result)
    {
        const int32_t need = TCDataFormatter_FormatChar(&formatter, nullptr, code, charset, flags);
        char buffer[16];
        const int32_t written = TCDataFormatter_FormatChar(&formatter, buffer, code, charset, flags);
        *out_result = written;
        if (written < 0)
            return {};
        EXPECT_GE(need, written);
        return std::string(buffer, size_t(written));
    }

    // gtest builds a new fixture for each test, so a hook that one test sets on the class or the
    // formatter does not reach the next.
    TCDataFormatterClass cls{};
    TCDataFormatter formatter{};
};

TEST_F(CDataFormatterTest, DefaultContexts)
{
    // One flag word for each context, by index. The rows further down show what the bits do: 0x48
    // is 0x08 (white space to spaces) with 0x40 (runs folded to one), and 0x180 is 0x80 (tab kept)
    // with 0x100 (no-break space kept).
    const uint32_t expected[TOVA_CDATA_CONTEXT_COUNT] = {0x48, 0, 0x08, 0x180, 0x180, 0, 0, 0x2000, 0, 0, 0};
    for (int32_t c = 0; c < TOVA_CDATA_CONTEXT_COUNT; ++c) {
        EXPECT_EQ(cls.fFlags[c], expected[c]) << c;
        // A formatter just initialised answers with its class's flags.
        EXPECT_EQ(TCDataFormatter_ContextFlags(&formatter, c), expected[c]) << c;
    }
    // No hook is set at the start; the tests that need one install it themselves.
    EXPECT_EQ(cls.fCharHook, nullptr);
    EXPECT_EQ(formatter.fResolveHook, nullptr);
    EXPECT_EQ(formatter.fFormatHook, nullptr);
    EXPECT_EQ(formatter.fUserData, this);
}

TEST_F(CDataFormatterTest, FormatChar)
{
    struct Case {
        const char* fName;
        uint32_t fCode;
        uint32_t fFlags;
        int32_t fCharSet;
        int32_t fResult;
        // Where the bytes hold a zero the string is made with an explicit length, since a bare
        // literal would end there: U+D800 in UTF-16BE is D8 00, two bytes.
        std::string fBytes;
    };
    // As the rows show, 0x1 reads 0x80 as the windows-1252 euro, U+20AC, and 0x2000 puts U+FFFD
    // where a code has no valid character. 0x2 accepts nul, 0x10 turns a control into a space, and
    // 0x20 does so to a no-break space even in UTF-8.
    const Case cases[] = {
        {"nbsp kept as a byte", 0xA0, 0x100, kSJIS, 1, "\xA0"},
        {"nbsp to space", 0xA0, 0, kSJIS, 1, " "},
        {"nbsp in UTF-8", 0xA0, 0x100, kUTF8, 2, "\xC2\xA0"},
        {"nbsp forced to space", 0xA0, 0x20, kUTF8, 1, " "},
        {"cp1252 euro", 0x80, 0x1, kUTF8, 3, "\xE2\x82\xAC"},
        {"C1 kept without cp1252", 0x80, 0, kUTF8, 2, "\xC2\x80"},
        {"undefined cp1252 dropped", 0x81, 0x1, kUTF8, 0, ""},
        {"undefined cp1252 replaced", 0x9D, 0x2001, kUTF8, 3, "\xEF\xBF\xBD"},
        {"surrogate replaced", 0xD800, 0x2000, kUTF8, 3, "\xEF\xBF\xBD"},
        {"surrogate unit kept", 0xD800, 0, kUTF16BE, 2, std::string("\xD8\x00", 2)},
        {"control replaced", 0x01, 0x2000, kUTF8, 3, "\xEF\xBF\xBD"},
        {"control to space", 0x01, 0x10, kASCII, 1, " "},
        {"BOM to word joiner", 0xFEFF, 0x2000, kUTF8, 3, "\xE2\x81\xA0"},
        {"nul refused", 0, 0, kUTF8, -1, ""},
        {"nul accepted", 0, 0x2, kUTF16BE, 2, std::string("\0\0", 2)},
        {"tab to space", '\t', 0x8, kASCII, 1, " "},
        {"tab kept", '\t', 0x88, kASCII, 1, "\t"},
        {"line feed kept", '\n', 0, kASCII, 1, "\n"},
        {"line feed to space", '\n', 0x8, kASCII, 1, " "},
        {"Latin-1 letter into Shift_JIS", 'A', 0, kSJIS, 1, "A"},
        {"astral into UTF-8", 0x1F600, 0, kUTF8, 4, "\xF0\x9F\x98\x80"},
        {"astral into UTF-16BE", 0x1F600, 0, kUTF16BE, 4, std::string("\xD8\x3D\xDE\x00", 4)},
        {"astral into UTF-16LE", 0x1F600, 0, kUTF16LE, 4, std::string("\x3D\xD8\x00\xDE", 4)},
        {"beyond Unicode", 0x110000, 0, kUTF8, 3, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        int32_t result = 0;
        const std::string bytes = Char(c.fCode, c.fFlags, c.fCharSet, &result);
        EXPECT_EQ(result, c.fResult);
        EXPECT_EQ(bytes, c.fBytes);
    }
}

// UTF-8 output is written without the converter: it must give the converter's
// bytes for every code (all of the BMP, surrogates and the byte-order mark too,
// and a spread of the astral planes).
TEST_F(CDataFormatterTest, UTF8CharactersAreTheConvertersBytes)
{
    // The walk starts at 1 because nul is refused without flag 0x2. It takes every code up to
    // 0xFFFF, then each 97th; 97 is odd, so the low bits keep changing from one step to the next.
    for (uint32_t code = 1; code <= 0x10FFFF; code += code < 0x10000 ? 1 : 97) {
        char units[4];
        int32_t unit_bytes = 2;
        // The converter is fed UTF-16BE, high byte first. A BMP code is one unit, and a surrogate
        // code goes in alone, unpaired.
        if (code <= 0xFFFF) {
            units[0] = char(code >> 8);
            units[1] = char(code);
        } else {
            // The 20 bits above 0x10000 are split ten and ten: 0x1F600 leaves 0xF600, which gives
            // the units 0xD83D and 0xDE00.
            const uint32_t v = code - 0x10000;
            const uint32_t high = 0xD800 | (v >> 10), low = 0xDC00 | (v & 0x3FF);
            units[0] = char(high >> 8);
            units[1] = char(high);
            units[2] = char(low >> 8);
            units[3] = char(low);
            unit_bytes = 4;
        }
        char expected[16];
        TTextSlice span{units, unit_bytes};
        const int32_t n = CharSet_ConvertSS(expected, &span, kUTF8, kUTF16BE);
        int32_t result = 0;
        const std::string bytes = Char(code, 0, kUTF8, &result);
        // A converter result of zero or less counts as no bytes, which matches the empty string
        // Char gives for a failure. ASSERT ends the walk at the first difference instead of
        // reporting thousands.
        ASSERT_EQ(bytes, std::string(expected, size_t(n > 0 ? n : 0))) << std::hex << code;
    }
}

TEST_F(CDataFormatterTest, CharacterHookSuppliesBytes)
{
    // The hook returns true when it has supplied the bytes, and false to leave the character to
    // the usual path, as for 'a' below. The literal has static storage, so the pointer stays valid
    // after the return.
    cls.fCharHook = [](uint32_t code, int32_t, const char** out_bytes, int32_t* out_length) -> tova_bool {
        if (code != 0x20AC)
            return tova_false;
        *out_bytes = "EUR";
        *out_length = 3;
        return tova_true;
    };
    int32_t result = 0;
    EXPECT_EQ(Char(0x20AC, 0, kASCII, &result), "EUR");
    // The windows-1252 byte is converted first and then offered to the hook.
    EXPECT_EQ(Char(0x80, 0x1, kASCII, &result), "EUR");
    EXPECT_EQ(Char('a', 0, kASCII, &result), "a");
}

TEST_F(CDataFormatterTest, ResolveReference)
{
    struct Case {
        const char* fName;
        bool fTerminated;
        uint32_t fFlags;
        bool fEntityHook;
        bool fFound;
        uint32_t fCode;
    };
    // A number may lack its semicolon unless 0x4 is set. With 0x200 alone "AMP" is not "amp";
    // adding 0x800 accepts it again. Names such as "euro" need the hook, which takes "copy"
    // without a semicolon but not "euro", and tells "Copy" from "copy".
    const Case cases[] = {
        {"#65", true, 0, false, true, 65},
        {"#65", false, 0, false, true, 65},
        {"#65", false, 0x4, false, false, 0},
        {"#x41", true, 0x4, false, true, 65},
        {"amp", true, 0x200, false, true, '&'},
        {"AMP", true, 0x200, false, false, 0},
        {"AMP", true, 0xA00, false, true, '&'},
        {"AMP", true, 0, false, true, '&'},
        {"#0", true, 0, false, false, 0},
        {"#0", true, 0x2, false, true, 0},
        {"euro", true, 0, false, false, 0},
        {"euro", true, 0, true, true, 0x20AC},
        {"euro", false, 0, true, false, 0},
        {"copy", false, 0, true, true, 0xA9},
        {"Copy", true, 0, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fName) + (c.fTerminated ? ";" : "") + " flags " + std::to_string(c.fFlags));
        // Set in every row, to null as well, so that the hook of an earlier row does not carry
        // over.
        formatter.fResolveHook = c.fEntityHook ? TCDataFormatter_HTMLEntityHook : nullptr;
        // No row expects 12345, so a call that reports success without storing a code is caught.
        uint32_t code = 12345;
        const tova_bool found = TCDataFormatter_ResolveReference(&formatter, c.fName, int32_t(strlen(c.fName)),
                                                                 c.fTerminated ? tova_true : tova_false, &code,
                                                                 c.fFlags);
        EXPECT_EQ(found != 0, c.fFound);
        if (c.fFound) {
            EXPECT_EQ(code, c.fCode);
        }
    }
}

TEST_F(CDataFormatterTest, FormatReferenceUsesTheFormatHook)
{
    char out[8];
    // The length covers the name alone, without ampersand or semicolon. With no format hook, a
    // name that does not resolve gives -1.
    EXPECT_EQ(TCDataFormatter_FormatReference(&formatter, out, "nope", 4, tova_true, kUTF8, 0), -1);
    EXPECT_EQ(TCDataFormatter_FormatReference(&formatter, out, "#x20AC", 6, tova_true, kUTF8, 0), 3);
    EXPECT_EQ(std::string(out, 3), "\xE2\x82\xAC");
    formatter.fFormatHook = [](TCDataFormatter*, char* to, const char*, int32_t, tova_bool, int32_t,
                               uint32_t) -> int32_t {
        // A null buffer is a request for the size, so the hook returns its count of 1 whether or
        // not it writes.
        if (to)
            to[0] = '*';
        return 1;
    };
    EXPECT_EQ(TCDataFormatter_FormatReference(&formatter, out, "nope", 4, tova_true, kUTF8, 0), 1);
    EXPECT_EQ(out[0], '*');
}

TEST_F(CDataFormatterTest, FormatText)
{
    struct Case {
        const char* fName;
        std::string fText;
        uint32_t fFlags;
        bool fEntityHook;
        int32_t fTextCharSet;
        int32_t fCharSet;
        std::string fExpected;
    };
    // 0x200 resolves references, and one bad reference then fails the whole text with -8; 0x800
    // keeps it as text instead. Folding runs across references: in "a &#32; &#10;b" four white
    // characters, two of them references, become one space.
    const Case cases[] = {
        {"context 0 folds line feeds", "a\n\nb", 0x48, false, kASCII, kASCII, "a b"},
        {"context 0 folds mixed white space", "a \t\r\n b", 0x48, false, kASCII, kASCII, "a b"},
        {"folding into UTF-16", "a\n\nb", 0x48, false, kASCII, kUTF16BE, std::string("\0a\0 \0b", 6)},
        {"without rules the run is copied", "a\n\nb", 0, false, kASCII, kASCII, "a\n\nb"},
        {"line breaks without folding", "a\r\nb", 0x8, false, kASCII, kASCII, "a  b"},
        {"tab kept with 0x80", "a\t\nb", 0x88, false, kASCII, kASCII, "a\t b"},
        {"references stay text without 0x200", "x&amp;y", 0x48, false, kASCII, kASCII, "x&amp;y"},
        {"reference resolved", "x&amp;y&#x41;&#66;", 0x200, false, kASCII, kASCII, "x&yAB"},
        {"less-than is text", "a<b>c&lt;/b>", 0x200, false, kASCII, kASCII, "a<b>c</b>"},
        {"unknown name strict", "a&bogus;b", 0x200, false, kASCII, kASCII, "<-8>"},
        {"unknown name lenient", "a&bogus;b", 0xA00, false, kASCII, kASCII, "a&bogus;b"},
        {"missing semicolon strict", "a&amp b", 0x200, false, kASCII, kASCII, "<-8>"},
        {"missing semicolon lenient", "a&amp b", 0xA00, false, kASCII, kASCII, "a& b"},
        {"stray ampersand lenient", "a & b", 0xA00, false, kASCII, kASCII, "a & b"},
        {"HTML entities through the hook", "&copy 2&euro;&euro", 0xE00, true, kASCII, kUTF8,
         "\xC2\xA9 2\xE2\x82\xAC&euro"},
        {"reference white space folds", "a &#32; &#10;b", 0x248, false, kASCII, kASCII, "a b"},
        {"text converted", "\x82\xA0&#x3042;", 0x200, false, kSJIS, kUTF8, "\xE3\x81\x82\xE3\x81\x82"},
        {"text converted with rules", "\x82\xA0 \n \x82\xA0", 0x48, false, kSJIS, kUTF8,
         "\xE3\x81\x82 \xE3\x81\x82"},
        // Escape sequences hold control bytes: such text is converted whole.
        {"ISO-2022-JP converted whole", "\x1B$B$\"\x1B(B\n\nb", 0x48, false, TOVA_CHARSET_ISO_2022_JP, kUTF8,
         "\xE3\x81\x82\n\nb"},
        {"astral reference into UTF-16", "&#x1F600;", 0x200, false, kASCII, kUTF16BE,
         std::string("\xD8\x3D\xDE\x00", 4)},
        {"empty text", "", 0x248, false, kASCII, kASCII, ""},
        // A text of no known set is copied, its white space too.
        {"white space of an unknown set is copied", "a\nb", 0x48, false, TOVA_CHARSET_UNKNOWN, kUTF16BE, "a b"},
        // Converted whole, the text would lose the escape byte the pieces keep as a space.
        {"a control the conversion drops", "a\x1b" "b", 0x10, false, kUTF8, TOVA_CHARSET_ISO_2022_JP, "a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        formatter.fResolveHook = c.fEntityHook ? TCDataFormatter_HTMLEntityHook : nullptr;
        EXPECT_EQ(Text(c.fText, c.fFlags, c.fTextCharSet, c.fCharSet), c.fExpected);
    }
}

TEST_F(CDataFormatterTest, EachCallStartsWithoutWhiteSpace)
{
    // Were the trailing space remembered, the next call would fold its leading one away and give
    // "b". The measuring and writing calls in Text rely on the same fresh start to agree.
    EXPECT_EQ(Text("a ", 0x48, kASCII, kASCII), "a ");
    EXPECT_EQ(Text(" b", 0x48, kASCII, kASCII), " b");
}

// A conversion that runs out of memory fails the text and leaves nothing behind.
TEST_F(CDataFormatterTest, OutOfMemoryFailsTheText)
{
    // The escape sequences hold one character, U+3042, and the reference names the same one, so
    // the result is its three UTF-8 bytes twice.
    const std::string text = "\x1B$B$\"\x1B(B&#x3042;";
    char buffer[64];
    int32_t result = 0;
    TovaFailEachAllocation(
        [&] {
            result = TCDataFormatter_FormatText(&formatter, buffer, text.data(), int32_t(text.size()),
                                                TOVA_CHARSET_ISO_2022_JP, kUTF8, 0x200);
            return result >= 0;
        },
        [&] { EXPECT_EQ(result, TOVA_E_NOMEM); });
    // This reads the result of the last run, which has to be one that succeeded.
    EXPECT_EQ(std::string(buffer, size_t(result)), "\xE3\x81\x82\xE3\x81\x82");
}

}  // namespace
