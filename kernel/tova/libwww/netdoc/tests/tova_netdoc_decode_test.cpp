// Character references of markup values decoded through the character-data formatter.
#include <cstring>
#include <string>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/netdoc/tova_netdoc_decode.h"
#include "tova/libwww/netdoc/tests/charset_names.h"

namespace {

constexpr int32_t kURLMode = 7;
// The mode the page maker reads an image's alternative text in.
constexpr int32_t kAltTextMode = 5;

// Conversions between some character sets take memory from the tank.
class DecodeTextTest : public TovaTankTest {
protected:
    // The decoded text, or "<N>" for a negative result; the measure must cover it.
    std::string Decode(const std::string& text, int32_t target, int32_t source, int32_t mode)
    {
        const int32_t need =
            TContentParser_DecodeText(nullptr, nullptr, text.data(), int32_t(text.size()), target, source, mode);
        char buffer[128];
        memset(buffer, 0x5A, sizeof(buffer));
        const int32_t written =
            TContentParser_DecodeText(nullptr, buffer, text.data(), int32_t(text.size()), target, source, mode);
        if (written < 0) {
            EXPECT_EQ(need, written) << "measuring and writing disagree on the failure";
            return "<" + std::to_string(written) + ">";
        }
        EXPECT_GE(need, written) << "measured size is short";
        return std::string(buffer, size_t(written));
    }
};

// A value decoded from one set into another.
struct SetRow {
    const char* name;
    std::string text;
    int32_t target;
    int32_t source;
    std::string out;
};

TEST_F(DecodeTextTest, References)
{
    const SetRow rows[] = {
        {"XML names", "a&amp;b&lt;&gt;&quot;&apos;", kUTF8, kUTF8, "a&b<>\"'"},
        {"HTML name", "&copy; 2008", kUTF8, kUTF8, "\xC2\xA9 2008"},
        {"Latin-1 name without ';'", "x&copy=1", kUTF8, kUTF8, "x\xC2\xA9=1"},
        {"upper-case alias", "&COPY;", kUTF8, kUTF8, "\xC2\xA9"},
        {"names outside Latin-1 need ';'", "&euro &euro;", kUTF8, kUTF8, "&euro \xE2\x82\xAC"},
        {"entity names compare exactly", "&Copy;", kUTF8, kUTF8, "&Copy;"},
        {"query separators stay", "a.cgi?x=1&y=2&z", kUTF8, kUTF8, "a.cgi?x=1&y=2&z"},
        {"a lone ampersand", "Tom & Jerry &", kUTF8, kUTF8, "Tom & Jerry &"},
        {"numeric references", "&#65;&#x42;&#X43", kUTF8, kUTF8, "ABC"},
        {"beyond the 16-bit plane", "&#x1F600;", kUTF8, kUTF8, "\xF0\x9F\x98\x80"},
        {"into Shift_JIS", "&#x3042;&nbsp;", kSJIS, kUTF8, "\x82\xA0 "},
        {"beyond the 16-bit plane into Shift_JIS", "a&#x1F600;b", kSJIS, kUTF8, "a\x81\x40" "b"},
        {"text converted too", "\x82\xA0&amp;", kUTF8, kSJIS, "\xE3\x81\x82&"},
        {"an ampersand byte inside a kana", "\x1B$B$&\x1B(B&amp;", kUTF8, TOVA_CHARSET_ISO_2022_JP,
         "\xE3\x81\x86&"},
        {"no set: bytes copied", "\xFF&lt;", kUTF8, -1, "\xFF<"},
        // A reference to no character stays as written, alone; one beyond
        // the last character is U+FFFD.
        {"code point 0", "a&#0;b", kUTF8, kUTF8, "a&#0;b"},
        {"beyond unicode", "&#x110000;", kUTF8, kUTF8, "\xEF\xBF\xBD"},
        {"among good references", "&#65;&#0;&amp;&#99999999;&#x42", kUTF8, kUTF8, "A&#0;&\xEF\xBF\xBD" "B"},
        {"no digits is no number", "&#;&#x;", kUTF8, kUTF8, "&#;&#x;"},
        {"an over-long name stays text", "a&" + std::string(40, 'b') + ";c", kUTF8, kUTF8,
         "a&" + std::string(40, 'b') + ";c"},
    };
    for (const SetRow& r : rows)
        EXPECT_EQ(Decode(r.text, r.target, r.source, kURLMode), r.out) << r.name;
}

// A value of a Shift_JIS page (an image's alt text, a button's label) reads a
// decimal reference to a pictogram's Shift_JIS code as that pictogram, as the
// page's text does.
TEST_F(DecodeTextTest, DecimalPictogramCodesOfAShiftJISValueAreThosePictograms)
{
    const SetRow rows[] = {
        {"both blocks' ends", "a&#63647;&#63740;&#63808;&#63996;b", kSJIS, kSJIS,
         "a\xF8\x9F\xF8\xFC\xF9\x40\xF9\xFC" "b"},
        {"without its semicolon", "&#63647 x", kSJIS, kSJIS, "\xF8\x9F x"},
        {"into UTF-8 as the pictogram's character", "&#63647;", kUTF8, kSJIS, "\xEE\x98\xBE"},
        {"numbers beside and between the blocks stay characters", "&#63646;&#63807;&#12354;", kSJIS, kSJIS,
         "\x81\x40\x81\x40\x82\xA0"},
        {"a hexadecimal reference is the character it names", "&#xF89F;&#xE63E;", kSJIS, kSJIS,
         "\x81\x40\xF8\x9F"},
        {"a UTF-8 page's number is the character", "&#63647;", kSJIS, kUTF8, "\x81\x40"},
    };
    for (const SetRow& r : rows)
        EXPECT_EQ(Decode(r.text, r.target, r.source, kAltTextMode), r.out) << r.name;
}

// The mode is the formatter context whose text rules apply to the value.
TEST_F(DecodeTextTest, ModeSelectsTheTextRules)
{
    struct Row {
        const char* name;
        std::string text;
        int32_t mode;
        std::string out;
    } rows[] = {
        {"text folds white space", "a\n\n b&#10;c", 0, "a b c"},
        {"option values keep it", "a\n\tb", 3, "a\n\tb"},
        {"URLs replace a surrogate", "&#xD800;", kURLMode, "\xEF\xBF\xBD"},
        {"a mode without a context", "a\n\n b&amp;", 99, "a\n\n b&"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Decode(r.text, kUTF8, kUTF8, r.mode), r.out) << r.name;
    EXPECT_EQ(TContentParser_DecodeText(nullptr, nullptr, nullptr, 4, kUTF8, kUTF8, 0), 0);
    EXPECT_EQ(TContentParser_DecodeText(nullptr, nullptr, "a", 0, kUTF8, kUTF8, 0), 0);
}

TEST_F(DecodeTextTest, OutOfMemoryFailsTheValue)
{
    const std::string text = "\x1B$B$\"\x1B(B&copy;";
    char buffer[64];
    int32_t result = 0;
    TovaFailEachAllocation(
        [&] {
            result = TContentParser_DecodeText(nullptr, buffer, text.data(), int32_t(text.size()), kUTF8,
                                               TOVA_CHARSET_ISO_2022_JP, kURLMode);
            return result >= 0;
        },
        [&] { EXPECT_EQ(result, TOVA_E_NOMEM); });
    EXPECT_EQ(std::string(buffer, size_t(result)), "\xE3\x81\x82\xC2\xA9");
}

}  // namespace
