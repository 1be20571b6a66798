// The operator's pictograms in text: which characters they are, their
// colours, the cuts of a text at them; and the markup escaping.
#include <string>

#include "package/brek2/package/tova_brek2_emoji.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// Checks how pictograms are recognised and coloured, how a text is cut at them, and how markup
// characters are escaped. Single characters go through Decode into a TI18NChar, which
// BREK2_IsEmoji and TBrowser_BREK2_EmojiColor then judge. Whole texts go through Cuts, which
// alternates TBrowser_BREK2_TakeEmoji and TBrowser_BREK2_SkipToEmoji over a two-slice cursor until
// the text is used up. A colour may be asked only of a character that is a pictogram.
TI18NChar Decode(const std::string& bytes, int32_t charset)
{
    TI18NChar ch{};
    CharSet_NextChar(&ch, bytes.data(), int32_t(bytes.size()), charset);
    return ch;
}

// Builds the three-byte form only, which fits codes from 0x800 to 0xFFFF; the pictogram codes in
// the table lie inside that. For example 0xE63E becomes EE 98 BE.
std::string UTF8(uint32_t code)
{
    return {char(0xE0 | (code >> 12)), char(0x80 | ((code >> 6) & 0x3F)), char(0x80 | (code & 0x3F))};
}

TEST(Tova2Brek2Emoji, WhichCharactersArePictogramsAndTheirColours)
{
    struct Row {
        const char* fName;
        std::string fBytes;
        int32_t fCharSet;
        bool fEmoji;
        uint32_t fColor;
    };
    // The rows sit on both sides of the limits: 0xE63D is ordinary and 0xE63E a pictogram, 0xF7FF
    // is the last and 0xF800 is out. Colour 0 is a valid answer for a pictogram, as at 0xE758, so
    // it can't be used to tell pictograms from other characters. The bytes F8 9F count in
    // Shift_JIS but not in EUC-JP, so the charset takes part in the decision.
    const Row rows[] = {
        {"first Shift_JIS code", "\xF8\x9F", TOVA_CHARSET_SHIFT_JIS, true, 0xFF0000},
        {"before the first", "\xF8\x9E", TOVA_CHARSET_SHIFT_JIS, false, 0},
        {"last of the first row", "\xF8\xFC", TOVA_CHARSET_SHIFT_JIS, true, 0x0000FF},
        {"second row start", "\xF9\x40", TOVA_CHARSET_SHIFT_JIS, true, 0},
        {"the hole at 7F", "\xF9\x7F", TOVA_CHARSET_SHIFT_JIS, false, 0},
        {"after the hole", "\xF9\x80", TOVA_CHARSET_SHIFT_JIS, true, 0xFF0000},
        {"last code", "\xF9\xFC", TOVA_CHARSET_SHIFT_JIS, true, 0x800080},
        {"ordinary kanji", "\x88\x9F", TOVA_CHARSET_SHIFT_JIS, false, 0},
        {"ASCII", "A", TOVA_CHARSET_SHIFT_JIS, false, 0},
        {"the same bytes in EUC-JP", "\xF8\x9F", TOVA_CHARSET_EUC_JP, false, 0},
        {"first code point", UTF8(0xE63E), TOVA_CHARSET_UTF_8, true, 0xFF0000},
        {"before it", UTF8(0xE63D), TOVA_CHARSET_UTF_8, false, 0},
        {"orange", UTF8(0xE642), TOVA_CHARSET_UTF_8, true, 0xFF9900},
        {"green", UTF8(0xE648), TOVA_CHARSET_UTF_8, true, 0x00FF00},
        {"magenta", UTF8(0xE652), TOVA_CHARSET_UTF_8, true, 0xFF00FF},
        {"end of the first range", UTF8(0xE6A7), TOVA_CHARSET_UTF_8, true, 0x0000FF},
        {"between the ranges", UTF8(0xE6A8), TOVA_CHARSET_UTF_8, true, 0},
        {"second range", UTF8(0xE6DC), TOVA_CHARSET_UTF_8, true, 0x0000FF},
        {"after the second", UTF8(0xE6DF), TOVA_CHARSET_UTF_8, true, 0},
        {"third range", UTF8(0xE6EC), TOVA_CHARSET_UTF_8, true, 0xFF0000},
        {"navy", UTF8(0xE711), TOVA_CHARSET_UTF_8, true, 0x000080},
        {"maroon", UTF8(0xE714), TOVA_CHARSET_UTF_8, true, 0x800000},
        {"purple", UTF8(0xE725), TOVA_CHARSET_UTF_8, true, 0x800080},
        {"last coloured", UTF8(0xE757), TOVA_CHARSET_UTF_8, true, 0x800080},
        {"past the colours", UTF8(0xE758), TOVA_CHARSET_UTF_8, true, 0},
        {"last pictogram", UTF8(0xF7FF), TOVA_CHARSET_UTF_8, true, 0},
        {"past the area", UTF8(0xF800), TOVA_CHARSET_UTF_8, false, 0},
        {"a four-byte character", "\xF0\x9F\x98\x80", TOVA_CHARSET_UTF_8, false, 0},
    };
    for (const Row& r : rows) {
        const TI18NChar ch = Decode(r.fBytes, r.fCharSet);
        EXPECT_EQ(BREK2_IsEmoji(&ch), r.fEmoji ? tova_true : tova_false) << r.fName;
        // For an ordinary character the colour call raises an assert, so the row's 0 is only a
        // filler there and is not compared.
        if (r.fEmoji) {
            EXPECT_EQ(TBrowser_BREK2_EmojiColor(&ch), r.fColor) << r.fName;
        }
    }
}

TEST(Tova2Brek2Emoji, AColourAskedOfAnOrdinaryCharacterIsReported)
{
    const TI18NChar ch = Decode("A", TOVA_CHARSET_SHIFT_JIS);
    // Collects the assert the next call raises, so that it can be counted; the call still returns,
    // with 0.
    TovaExpectAsserts asserts;
    EXPECT_EQ(TBrowser_BREK2_EmojiColor(&ch), 0u);
    EXPECT_EQ(asserts.Count(), 1u);
}

// The pieces a text is cut into: runs as text, pictograms as "<colour>".
std::string Cuts(const std::string& text, int32_t charset)
{
    // The first slice is the text still to be read, the second receives the run last skipped.
    tova_slice cursor[2] = {{text.data(), int32_t(text.size())}, {nullptr, 0}};
    std::string out;
    // A text that never ran out would loop for good, so the turns are bounded; 64 is far more than
    // the pieces in any row.
    for (int guard = 0; guard < 64 && cursor[0].len > 0; ++guard) {
        // No row expects colour 1, so a pictogram taken without its colour being written would
        // show as "<1>".
        uint32_t color = 1;
        if (TBrowser_BREK2_TakeEmoji(cursor, charset, &color)) {
            out += "<" + std::to_string(color) + ">";
            continue;
        }
        const int32_t n = TBrowser_BREK2_SkipToEmoji(cursor, charset);
        // At this point the text isn't empty and doesn't start with a pictogram, so a run must
        // have at least one byte. A zero would mean no progress, and the mark makes the comparison
        // fail.
        if (n == 0) return out + "(stuck)";
        EXPECT_EQ(cursor[1].len, n);
        out += "[" + std::string(cursor[1].s, size_t(n)) + "]";
    }
    return out;
}

TEST(Tova2Brek2Emoji, ATextIsCutIntoRunsAndPictograms)
{
    struct Row {
        const char* fName;
        std::string fText;
        int32_t fCharSet;
        std::string fCuts;
    };
    // Colours appear in decimal: 0xFF0000 is 16711680 and 0x00FF00 is 65280. In the first row the
    // take fails at "a", the skip returns 2 for "ab", the take then succeeds, and a last skip
    // returns 1 for "c". That literal is split before "c" because the hex escape would otherwise
    // swallow it. A lone lead byte at the end stays in the run, so no byte is lost.
    const Row rows[] = {
        {"runs around a pictogram", "ab\xF8\x9F" "c", TOVA_CHARSET_SHIFT_JIS, "[ab]<16711680>[c]"},
        {"two pictograms", "\xF8\x9F\xF9\x40", TOVA_CHARSET_SHIFT_JIS, "<16711680><0>"},
        {"kanji stay in the run", "\x88\x9F\xF9\x80", TOVA_CHARSET_SHIFT_JIS, "[\x88\x9F]<16711680>"},
        {"a lead byte the text ends in", "a\xF8", TOVA_CHARSET_SHIFT_JIS, "[a\xF8]"},
        {"UTF-8", "x" + UTF8(0xE648) + "y", TOVA_CHARSET_UTF_8, "[x]<65280>[y]"},
        {"an ISO-2022 text is one run", "\x1B$B\x30\x21\x1B(B", TOVA_CHARSET_ISO_2022_JP, "[\x1B$B\x30\x21\x1B(B]"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Cuts(r.fText, r.fCharSet), r.fCuts) << r.fName;
}

TEST(Tova2Brek2Emoji, TakingAnOrdinaryCharacterLeavesTheCursor)
{
    const std::string text = "ab";
    tova_slice cursor[2] = {{text.data(), 2}, {nullptr, 0}};
    // A value that is no expected colour, to show that a failed take leaves the output alone as
    // well as both slices.
    uint32_t color = 7;
    EXPECT_FALSE(TBrowser_BREK2_TakeEmoji(cursor, TOVA_CHARSET_SHIFT_JIS, &color));
    EXPECT_EQ(cursor[0].s, text.data());
    EXPECT_EQ(cursor[0].len, 2);
    EXPECT_EQ(cursor[1].s, nullptr);
    EXPECT_EQ(color, 7u);
    // The failed take consumed nothing, so the skip still covers both bytes; after it the text is
    // empty, and both calls must accept that.
    EXPECT_EQ(TBrowser_BREK2_SkipToEmoji(cursor, TOVA_CHARSET_SHIFT_JIS), 2);
    EXPECT_EQ(TBrowser_BREK2_SkipToEmoji(cursor, TOVA_CHARSET_SHIFT_JIS), 0) << "at the end";
    EXPECT_FALSE(TBrowser_BREK2_TakeEmoji(cursor, TOVA_CHARSET_SHIFT_JIS, &color));
}

TEST(Tova2Brek2Escape, MarkupCharactersBecomeReferences)
{
    const struct {
        std::string fText;
        std::string fEscaped;
    } rows[] = {
        {"a=b&c", "a&#61;b&amp;c"},
        {"<\"'>", "&lt;&quot;&#39;&gt;"},
        {"plain \xF8\x9F", "plain \xF8\x9F"},
        {"", ""},
    };
    for (const auto& r : rows) {
        const int32_t n = int32_t(r.fText.size());
        // With a null output the call only measures. "a=b&c" is 5 bytes and gives 13, as "=" and
        // "&" become five bytes each.
        EXPECT_EQ(TBrowser_BREK2_EscapeHTML(nullptr, r.fText.data(), n), int32_t(r.fEscaped.size())) << r.fText;
        // One byte more than needed, filled with "#". It must survive the second call, which shows
        // that no terminating zero is written either; for the empty text the buffer is just that
        // "#".
        std::string out(r.fEscaped.size() + 1, '#');
        EXPECT_EQ(TBrowser_BREK2_EscapeHTML(out.data(), r.fText.data(), n), int32_t(r.fEscaped.size())) << r.fText;
        EXPECT_EQ(out, r.fEscaped + "#") << "nothing written past the text";
    }
}

}  // namespace
