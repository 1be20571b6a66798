// Line wrapping: character classes and break opportunities, the Japanese rules in Shift_JIS and EUC-JP alike.
#include <gtest/gtest.h>

#include <string>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libwww/layout/tova_editor_linebreak.h"

namespace {

// Bytes of one character at `at` in the test strings' encodings.
int32_t CharLength(int32_t charset, const std::string& s, size_t at)
{
    const uint8_t b = uint8_t(s[at]);
    if (b < 0x80) return 1;
    if (charset == TOVA_CHARSET_SHIFT_JIS) return (b >= 0x81 && b <= 0x9F) || b >= 0xE0 ? 2 : 1;
    if (charset == TOVA_CHARSET_EUC_JP) return b == 0x8F ? 3 : 2;
    return b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;  // UTF-8
}

// The text with '|' wherever a line may end between two characters.
std::string Opportunities(const TPageEditorBreakRules& rules, const std::string& text)
{
    std::string out;
    int32_t previous = TOVA_EDITOR_BREAKCLASS_START;
    for (size_t at = 0; at < text.size();) {
        const int32_t length = CharLength(rules.fCharset, text, at);
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data() + at);
        const int32_t cls = TPageEditor_CharacterBreakClass(&rules, bytes, length);
        if (cls != TOVA_EDITOR_BREAKCLASS_SPACE && TPageEditor_BreakBetween(&rules, previous, cls)) out += '|';
        out.append(text, at, size_t(length));
        if (cls == TOVA_EDITOR_BREAKCLASS_SPACE && TPageEditor_BreaksAtSpace(&rules, previous)) out += '|';
        // A space collapses after the line start and after a space.
        if (cls != TOVA_EDITOR_BREAKCLASS_SPACE || previous != TOVA_EDITOR_BREAKCLASS_START) previous = cls;
        at += size_t(length);
    }
    return out;
}

TPageEditorBreakRules Rules(int32_t charset, bool word_wrap = true)
{
    return {charset, tova_true, word_wrap ? tova_true : tova_false, tova_false, tova_false, tova_false, tova_false};
}

// Hiragana a, the ideographic full stop, the full-width opening parenthesis, and kanji "hon".
const std::string kSJISA = "\x82\xA0", kSJISStop = "\x81\x42", kSJISOpen = "\x81\x69", kSJISHon = "\x96\x7B";
const std::string kEUCA = "\xA4\xA2", kEUCStop = "\xA1\xA3", kEUCOpen = "\xA1\xCA", kEUCHon = "\xCB\xDC";

TEST(LineBreakRulesTest, JapaneseRulesHoldByCharacterInBothEncodings)
{
    struct Row {
        const char* fName;
        int32_t fCharset;
        std::string fText, fExpected;
    } rows[] = {
        {"Shift_JIS: no break before the full stop", TOVA_CHARSET_SHIFT_JIS, kSJISA + kSJISA + kSJISStop,
         kSJISA + "|" + kSJISA + kSJISStop},
        {"EUC-JP: the same", TOVA_CHARSET_EUC_JP, kEUCA + kEUCA + kEUCStop, kEUCA + "|" + kEUCA + kEUCStop},
        {"Shift_JIS: none after the opening parenthesis", TOVA_CHARSET_SHIFT_JIS, kSJISHon + kSJISOpen + kSJISA,
         kSJISHon + "|" + kSJISOpen + kSJISA},
        {"EUC-JP: the same", TOVA_CHARSET_EUC_JP, kEUCHon + kEUCOpen + kEUCA, kEUCHon + "|" + kEUCOpen + kEUCA},
        {"Latin words stay whole", TOVA_CHARSET_SHIFT_JIS, "ab cd", "ab |cd"},
        {"wide text after a word", TOVA_CHARSET_SHIFT_JIS, "ab" + kSJISA, "ab|" + kSJISA},
        {"ASCII parentheses glue", TOVA_CHARSET_SHIFT_JIS, "a(b)c", "a(b)c"},
        {"a space is the opportunity, closing punctuation or not", TOVA_CHARSET_SHIFT_JIS, "a .", "a |."},
        {"a space after an opening parenthesis is none", TOVA_CHARSET_SHIFT_JIS, "( a", "( a"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        EXPECT_EQ(Opportunities(Rules(r.fCharset), r.fText), r.fExpected);
    }
    // Without word-wrap Latin letters break anywhere, but never after an opening parenthesis.
    EXPECT_EQ(Opportunities(Rules(TOVA_CHARSET_SHIFT_JIS, false), "ab(c"), "a|b|(c");
}

TEST(LineBreakRulesTest, RulesApplyOnlyToJapaneseTextWithKinsokuOn)
{
    // The EUC-JP full stop read as Shift_JIS bytes is no closing punctuation.
    EXPECT_EQ(TPageEditor_JapaneseBreakClass(TOVA_CHARSET_SHIFT_JIS, reinterpret_cast<const uint8_t*>(kEUCStop.data()), 2),
              0);
    EXPECT_EQ(TPageEditor_JapaneseBreakClass(TOVA_CHARSET_EUC_JP, reinterpret_cast<const uint8_t*>(kEUCStop.data()), 2), 1);
    EXPECT_EQ(TPageEditor_JapaneseBreakClass(TOVA_CHARSET_EUC_JP, reinterpret_cast<const uint8_t*>(kEUCOpen.data()), 2), 2);
    // Half-width small tsu in EUC-JP (SS2 and its byte) may not begin a line either.
    const uint8_t small_tsu[] = {0x8E, 0xAF};
    EXPECT_EQ(TPageEditor_JapaneseBreakClass(TOVA_CHARSET_EUC_JP, small_tsu, 2), 1);
    // UTF-8 text gets no Japanese classes; kinsoku off gives none either.
    const std::string utf8_stop = "\xE3\x80\x82";
    EXPECT_EQ(TPageEditor_JapaneseBreakClass(TOVA_CHARSET_UTF_8, reinterpret_cast<const uint8_t*>(utf8_stop.data()), 3), 0);
    TPageEditorBreakRules off = Rules(TOVA_CHARSET_SHIFT_JIS);
    off.fKinsoku = tova_false;
    EXPECT_EQ(Opportunities(off, kSJISA + kSJISStop), kSJISA + "|" + kSJISStop);
    // Nowrap: no opportunity anywhere.
    TPageEditorBreakRules nowrap = Rules(TOVA_CHARSET_SHIFT_JIS);
    nowrap.fNowrap = tova_true;
    EXPECT_EQ(Opportunities(nowrap, "ab cd" + kSJISA), "ab cd" + kSJISA);
    // Half-width katakana are wide in Shift_JIS.
    const uint8_t kana = 0xB1;
    EXPECT_TRUE(TPageEditor_IsWideCharacter(TOVA_CHARSET_SHIFT_JIS, &kana, 1));
}

}  // namespace
