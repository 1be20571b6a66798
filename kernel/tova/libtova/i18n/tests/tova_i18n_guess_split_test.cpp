// Character-set guessing and splitting text by character set.
#include <gtest/gtest.h>

#include <string>

#include "tova/libtova/i18n/tova_i18n_guess.h"
#include "tova/libtova/i18n/tova_i18n_split.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova_i18n_test_support.h"

namespace {

using i18ntest::Len;

// Two guessers read the same bytes and may differ: OpGuess_Japanese can refuse with -2 where
// CharSet_GuessJapanese still names a set. The lone hiragana 82 A0 shows it: without the weak flag
// the first gives -2 and the second 1. A change to one guesser must not be carried over to the
// other merely to make their answers agree.
TEST(CharSetGuess, OperatorAndDefaultGuessers)
{
    const std::string ascii = "plain ascii text, nothing else";
    const struct {
        const char* name;
        std::string text;
        // Lets a guesser answer on thin evidence. A4 A2 A4 A4 reads cleanly both as two EUC-JP
        // hiragana and as four Shift_JIS half-width katakana, so the operator's guesser gives -2
        // without the flag, and with it picks 2 on the higher score.
        bool weak;
        int32_t op, op_confidence;  // -1: not checked
        // The same -1 means "not checked" here, while -2 is a real expectation: no set could be
        // named.
        int32_t def;
    } rows[] = {
        {"ascii_gives_nothing", ascii, false, -2, -1, -2},
        {"ascii_gives_nothing_weak", ascii, true, -2, -1, -2},
        {"sjis_hiragana", "\x82\xA0\x82\xA2", false, 1, 100, 1},
        {"sjis_single_weak_refused", "\x82\xA0", false, -2, -1, 1},
        {"sjis_single_accepted_weak", "\x82\xA0", true, 1, 99, 1},
        {"sjis_score_three_full_confidence", "\x81\x41", true, 1, 100, 1},
        {"eucjp_two_clean_readings", "\xA4\xA2\xA4\xA4", false, -2, -1, 2},
        {"eucjp_weak_wins_on_score", "\xA4\xA2\xA4\xA4", true, 2, 100, 2},
        {"iso2022jp_escapes", "\x1B\x24\x42\x24\x22\x1B\x28\x42", false, 3, 100, 3},
        {"utf8_mark_first", "\xEF\xBB\xBF\x82\xA0", false, 32, 100, -1},
        // Kanji weigh nothing in the operator's score: a text of kanji alone gets no answer from it, as on
        // the handset, where such a page without a charset takes the language set's default.
        {"sjis_kanji_only_gives_nothing", "\x93\xFA\x96\x7B\x8D\x91\x93\xE0\x8A\x74", false, -2, -1, 1},
        {"eucjp_kanji_only_gives_nothing", "\xC5\xEC\xB5\xFE\xC2\xE7\xB3\xD8", false, -2, -1, 2},
        {"eucjp_kanji_sjis_reads_too", "\xC6\xFC\xCB\xDC\xB9\xF1\xC6\xE2\xB3\xD5", false, -2, -1, 2},
        {"sjis_single_kanji_refused", "\x93\xFA", false, -2, -1, 1},
        {"sjis_score_three_is_evidence", "\x82\xA0\x81\x40", false, 1, 100, -1},
        {"sjis_kana_and_kanji_refused", "\x82\xA0\x93\xFA", false, -2, -1, -1},
        {"sjis_sentence", "\x82\xB1\x82\xEA\x82\xCD\x93\xFA\x96\x7B\x8C\xEA\x82\xC5\x82\xB7\x81\x42", false, 1, 100,
         1},
    };
    for (const auto& r : rows) {
        // Starts at a value no row expects, so a guesser that names a set but forgets to write its
        // confidence fails the check below. Rows that expect -2 leave the confidence unchecked.
        int32_t confidence = -7;
        const tova_bool weak = r.weak ? tova_true : tova_false;
        EXPECT_EQ(OpGuess_Japanese(r.text.data(), Len(r.text), weak, &confidence), r.op) << r.name;
        if (r.op_confidence >= 0) {
            EXPECT_EQ(confidence, r.op_confidence) << r.name;
        }
        if (r.def != -1) {
            // The null pointer is part of the test: a caller that does not want the confidence may
            // leave it out.
            EXPECT_EQ(CharSet_GuessJapanese(r.text.data(), Len(r.text), weak, nullptr), r.def) << r.name;
        }
    }
}

TEST(CharSetGuess, ScoresAndWeights)
{
    TCharSetGuessScore c;
    TCharSetGuessScore_Initialize(&c, 3);
    // The length is passed by hand and counts the escapes: three bytes of ESC $ B, two of the
    // character, three of ESC ( B, eight in all. None of them may land in fInvalid.
    OpGuess_ScanJapanese(&c, "\x1B\x24\x42\x24\x22\x1B\x28\x42", 8);
    EXPECT_EQ(c.fScore, 22);
    EXPECT_EQ(c.fInvalid, 0);
    // Initializing again must clear the 22 scored above; a leftover would show in the zero
    // expected for fScore. The scan now reads the EUC-JP pair A4 A2 as Shift_JIS, where each byte
    // is a half-width katakana: two rare characters that add nothing to the score. That is how
    // EUC-JP text can be clean Shift_JIS and still lose to its own reading.
    TCharSetGuessScore_Initialize(&c, 1);
    OpGuess_ScanJapanese(&c, "\xA4\xA2", 2);
    EXPECT_EQ(c.fScore, 0);
    EXPECT_EQ(c.fRare, 2);
    // Weighted: (score * 255 / seen) * weight[invalid * 9 / all] / 255.
    const struct {
        int32_t score, common, rare, invalid, want;
    } rows[] = {
        {0, 0, 0, 5, 0}, {4, 4, 0, 0, 255}, {4, 4, 0, 1, 4 * 255 / 4 * 250 / 255}, {4, 2, 0, 2, 63 * 190 / 255 * 2},
        {9, 1, 0, 9, 0},
    };
    for (const auto& r : rows) {
        // Filled by position: the set id, then score, common, rare and invalid. Reordering the
        // fields of TCharSetGuessScore would silently change what these rows test.
        TCharSetGuessScore s = {1, r.score, r.common, r.rare, r.invalid};
        const int32_t seen = r.common + r.rare;
        const int32_t weights[10] = {255, 255, 250, 230, 190, 130, 80, 15, 1, 0};
        // The divisions are whole-number ones and must stay in this order. For score 4, common 2,
        // invalid 2: 4 * 255 / 2 is 510, the index 2 * 9 / 4 is 4, the weight 190, and 510 * 190 /
        // 255 gives 380. Invalid input is left out of the first divisor and counts only through
        // the index. With nothing seen the answer is 0 before any division, so index 9 is not
        // reached here.
        const int32_t want = seen == 0 ? 0 : (r.score * 255 / seen) * weights[r.invalid * 9 / (seen + r.invalid)] / 255;
        EXPECT_EQ(CharSetGuess_Weighted(&s), want);
    }
    // The default guesser's threshold: a best weighted score below 10 needs the flag.
    const std::string weak = std::string("\x82\x60", 2) + std::string(40, '\x80');
    // One full-width letter is followed by forty bytes of 0x80, which begin no Shift_JIS
    // character. The large invalid share pulls the weighted score down until the answer is
    // refused.
    EXPECT_EQ(CharSet_GuessJapanese(weak.data(), Len(weak), tova_false, nullptr), -2);
}

TEST(CharSetGuess, UnicodeAndFixedAnswers)
{
    // Texts holding zero bytes are built with an explicit length, as a plain literal would end at
    // the first zero. The UTF-8 mark and the "a" after it are separate literals because "a" is a
    // hex digit and would be read as part of the escape \xBF.
    const struct {
        const char* name;
        std::string text;
        bool weak;
        // For flagged UTF-8 the bad bytes are taken off the good ones: six good and one bad of
        // seven give (6 - 1) * 100 / 7 = 71. Three good against three bad leave nothing, and the
        // answer is -2 even with the flag.
        int32_t want, confidence;
    } rows[] = {
        {"utf16be_mark", "\xFE\xFF\x00\x41", false, 33, 100},
        {"utf16le_mark", "\xFF\xFE\x41\x00", false, 34, 100},
        {"utf8_mark", "\xEF\xBB\xBF" "a", false, 32, 100},
        {"zero_first", std::string("\x00\x41\x00\x42", 4), false, 33, 100},
        {"zero_second", std::string("\x41\x00\x42\x00", 4), false, 34, 100},
        {"utf8_unflagged", "\xE3\x81\x82", false, -2, -1},
        {"utf8_flagged", "\xE3\x81\x82", true, 32, 100},
        {"utf8_mixed", "\xE3\x81\x82\xE3\x81\x84\xFF", true, 32, (6 - 1) * 100 / 7},
        {"mostly_bad", "\xE3\x81\x82\xFF\xFF\xFF", true, -2, -1},
    };
    for (const auto& r : rows) {
        int32_t confidence = -7;
        EXPECT_EQ(CharSet_GuessUnicode(r.text.data(), Len(r.text), r.weak ? tova_true : tova_false, &confidence),
                  r.want)
            << r.name;
        // A negative entry means the confidence is not looked at, which is how the rows without an
        // answer are written.
        if (r.confidence >= 0) {
            EXPECT_EQ(confidence, r.confidence) << r.name;
        }
    }
    int32_t confidence = 0;
    // Language set 0 gives -1, which callers must keep apart from the -2 of a guesser that ran and
    // found nothing.
    EXPECT_EQ(CharSet_Guess(0, "abc", 3, tova_true, &confidence), -1);
    // A byte order mark alone, with no text after it, is enough for an answer, and no confidence
    // is asked for.
    EXPECT_EQ(CharSet_Guess(15, "\xFE\xFF", 2, tova_false, nullptr), 33);
    // The Western and Chinese guessers give a fixed set whatever the text. The two Chinese calls
    // pass a null text of length 0, so those functions must not read the text before looking at
    // the length.
    EXPECT_EQ(CharSet_GuessWestern("x", 1, tova_false, &confidence), 4);
    EXPECT_EQ(confidence, 75);
    EXPECT_EQ(CharSet_GuessSimplifiedChinese(nullptr, 0, tova_false, nullptr), 9);
    EXPECT_EQ(CharSet_GuessTraditionalChinese(nullptr, 0, tova_false, nullptr), 12);
}

// The guesser has to carry its state from one call to the next: half of a two-byte character, part
// of an escape, or the first bytes of a mark. The last text ends in a lone lead byte, so
// TCharSetGuesser_Finish also meets a character that never completes.
TEST(CharSetGuess, FedOneByteAtATimeEqualsTheWholeText)
{
    const std::string texts[] = {
        "\x82\xB1\x82\xEA\x82\xCD\x93\xFA\x96\x7B\x8C\xEA", "\xA4\xA2\xA4\xA4\xC6\xFC\xCB\xDC",
        "\x1B\x24\x42\x24\x22\x1B\x28\x42", "\xEF\xBB\xBF\xE3\x81\x82", "abc\x82",
    };
    for (const auto& text : texts) {
        for (int32_t weak = 0; weak < 2; ++weak) {
            // A fresh guesser for each flag value, so that the second pass does not add its counts
            // to those of the first.
            TCharSetGuesser g;
            TCharSetGuesser_Initialize(&g);
            for (char b : text) TCharSetGuesser_Feed(&g, &b, 1);
            // Both start at the same value. If neither path writes a confidence they stay equal,
            // and if only one does the comparison below fails.
            int32_t c1 = -7, c2 = -7;
            const int32_t fed = TCharSetGuesser_Finish(&g, weak ? tova_true : tova_false, &c1);
            EXPECT_EQ(fed, OpGuess_Japanese(text.data(), Len(text), weak ? tova_true : tova_false, &c2));
            EXPECT_EQ(c1, c2);
        }
    }
}

TEST(CharSetGuess, LargeTextsKeepTheirAnswer)
{
    // Hiragana in Shift_JIS: 3 million characters score past what 32 bits
    // hold times 255, and 22 MB fed in pieces past what they hold times 100.
    std::string hiragana;
    // Each round adds two bytes, so the text is 6,000,000 bytes long. A signed 32-bit product with
    // 255 overflows once the score passes 8,421,504; the arithmetic must be done in a wider type,
    // or the score would turn negative and the answer be lost.
    for (int32_t i = 0; i < 3000000; ++i) hiragana += "\x82\xA0";
    int32_t confidence = -7;
    EXPECT_EQ(CharSet_GuessJapanese(hiragana.data(), Len(hiragana), tova_false, &confidence), 1);
    EXPECT_EQ(confidence, 100);
    TCharSetGuesser g;
    TCharSetGuesser_Initialize(&g);
    // An even size, so each piece ends on a whole character. It is shorter than the text, which
    // lets the same first megabyte be fed again and again. The 22 pieces make 23,068,672 bytes,
    // above the 21,474,836 at which a product with 100 leaves 32 bits.
    const int32_t piece = 1 << 20;
    for (int32_t i = 0; i < 22; ++i) TCharSetGuesser_Feed(&g, hiragana.data(), piece);
    confidence = -7;
    EXPECT_EQ(TCharSetGuesser_Finish(&g, tova_false, &confidence), 1);
    EXPECT_EQ(confidence, 100);
}

// The byte count is tested first because a full-width digit, 82 4F in Shift_JIS, takes two bytes
// and must not count as a digit here.
int32_t IsDigit(const TCharSetChar* ch) { return ch->fBytes == 1 && ch->fData[0] >= '0' && ch->fData[0] <= '9'; }

class CharSetSplitTankTest : public TovaTankTest {};

TEST_F(CharSetSplitTankTest, CutsAtCharactersStringsSetsAndClasses)
{
    // Chooses the splitter a row runs. Some columns change meaning with it: for kNChars the flags
    // column holds the number of characters to take, and kClass ignores the delimiter because
    // IsDigit decides instead.
    enum Op { kChar, kString, kSet, kClass, kNChars };
    const struct {
        const char* name;
        Op op;
        // Matching goes by whole characters, not bytes. In the first row 83 5C is one Shift_JIS
        // character whose second byte equals the delimiter 5C, and it must not be cut there.
        std::string text;
        int32_t text_id;
        std::string delim;
        // May differ from the text's set, and the delimiter is then converted before the search:
        // the EUC-JP delimiter A4 A4 is looked for in Shift_JIS text as 82 A2.
        int32_t delim_id;
        // The low bits decide where the delimiter goes. For "a,b" cut at the comma, 1 drops it (a
        // and b), 2 keeps it with the token ("a," and b) and 0 leaves it to the rest (a and ",b").
        // Adding 0x10 ignores case, 0x20 takes a cut-off last character into the token, and 8
        // makes the set and class splitters stop at the first member.
        int32_t flags;
        bool found;
        std::string token, rest;
        // Counts the characters of the token, not its bytes. A dropped delimiter is not counted,
        // nor is a cut-off byte taken in by 0x20: AB followed by 82 counts as 2.
        int32_t chars;
    } rows[] = {
        {"sjis_trail_byte_not_a_match", kChar, "\x83\x5C\x41\x2C\x42", 1, "\x5C", 0, 1, false,
         "\x83\x5C\x41\x2C\x42", "", 4},
        {"latin1_drop", kChar, "a,b", 4, ",", 4, 1, true, "a", "b", 1},
        {"latin1_with_token", kChar, "a,b", 4, ",", 4, 2, true, "a,", "b", 2},
        {"latin1_with_rest", kChar, "a,b", 4, ",", 4, 0, true, "a", ",b", 1},
        {"sjis_kana_delimiter", kChar, "\x82\xA0" "a\x82\xA2" "b", 1, "\xA4\xA4", 2, 1, true, "\x82\xA0" "a", "b", 2},
        {"incomplete_stays", kChar, "AB\x82", 1, "\x82\xA2", 1, 1, false, "AB", "\x82", 2},
        {"incomplete_eaten", kChar, "AB\x82", 1, "\x82\xA2", 1, 0x21, false, "AB\x82", "", 2},
        // A character the text's set lacks is not its stand-in there.
        {"latin1_lacks_the_char", kChar, "a b", 4, "\xE3\x81\x82", 32, 1, false, "a b", "", 3},
        {"sjis_lacks_the_char", kChar, "A\x81\x40" "B", 1, "\xE4\xB8\x82", 32, 1, false, "A\x81\x40" "B", "", 3},
        {"sjis_ideographic_space", kChar, "A\x81\x40" "B", 1, "\xE3\x80\x80", 32, 1, true, "A", "B", 1},
        {"ignore_case_fullwidth", kChar, "\x82\x81\x82\x60", 1, "\x82\x81", 1, 0x11, true, "", "\x82\x60", 0},
        {"utf8_pattern_from_sjis", kString, "x\xE3\x81\x82y", 32, "\x82\xA0", 1, 1, true, "x", "y", 1},
        {"sjis_string", kString, "\x82\xA0\x82\xA0\x82\xA2z", 1, "\x82\xA0\x82\xA2", 1, 2, true,
         "\x82\xA0\x82\xA0\x82\xA2", "z", 3},
        // Ignoring case, U+0130 is "i" spelt in two bytes.
        {"nocase_pattern_longer_than_text", kString, "ai", 32, "\xC4\xB0x", 32, 0x11, false, "ai", "", 2},
        {"nocase_match_spelt_longer", kString, "a\xC4\xB0x!", 32, "ix", 32, 0x11, true, "a", "!", 1},
        {"nocase_miss_steps_whole_char", kString, "a\xC4\xB0y", 32, "ix", 32, 0x11, false, "a\xC4\xB0y", "", 3},
        {"string_absent", kString, "\x82\xA0" "ab", 1, "\x82\xA0" "c", 1, 1, false, "\x82\xA0" "ab", "", 3},
        // A pattern holding a character the text's set lacks occurs nowhere in
        // the text, and a set's member the text's set lacks is no member there.
        {"cp1252_lacks_the_string", kString, "a  b", 6, "\xE3\x81\x82\xE3\x81\x84", 32, 1, false, "a  b", "", 4},
        {"latin1_lacks_a_middle_char", kString, "ab", 4, "a\xE3\x81\x82" "b", 32, 1, false, "ab", "", 2},
        {"sjis_lacks_the_string", kString, "A\x81\x40\x81\x40", 1, "\xE4\xB8\x82\xE4\xB8\x82", 32, 1, false,
         "A\x81\x40\x81\x40", "", 3},
        {"pattern_with_no_route", kString, std::string("\0a", 2), 33, "a", 7, 1, false, std::string("\0a", 2), "", 1},
        {"pattern_cut_off_at_its_end", kString, "x\xE3\x81\x82y", 32, "\x82\xA0\x82", 1, 1, true, "x", "y", 1},
        {"cp1252_set_member_it_lacks", kSet, "aa b", 6, "a\xE3\x81\x82", 32, 0, true, "aa", " b", 2},
        {"ascii_fast_path_nocase", kString, "one TWO three", 4, "two", 0, 0x11, true, "one ", " three", 4},
        {"set_sjis_walk", kSet, "\x82\xA0\x82\xA2" "x", 1, "\x82\xA2\x82\xA0", 1, 0, true, "\x82\xA0\x82\xA2",
         "x", 2},
        {"set_stop_at_member", kSet, "ab\x82\xA2" "c", 1, "\x82\xA2", 1, 8 | 1, true, "ab", "c", 2},
        {"set_fast_path", kSet, "  x", 4, " ", 4, 0, true, "  ", "x", 2},
        {"class_digits", kClass, "123\x82\xA0", 1, "", 1, 0, true, "123", "\x82\xA0", 3},
        {"class_stop_at_digit", kClass, "\x82\xA0" "a7", 1, "", 1, 8 | 2, true, "\x82\xA0" "a7", "", 3},
        {"nchars_eucjp", kNChars, "\xA4\xA2\x41", 2, "", 2, 5, false, "\xA4\xA2\x41", "", 2},
    };
    for (const auto& r : rows) {
        // The whole text goes in and the call divides it between fToken and fRest. Both point into
        // r.text, so the row's string must outlive the cursor.
        TSplitCursor c = {{r.text.data(), Len(r.text)}, {nullptr, 0}};
        int32_t chars = -7;
        bool found = false;
        switch (r.op) {
        case kChar:
            found = CharSet_SplitAtChar(&c, r.text_id, r.delim.data(), Len(r.delim), r.delim_id, &chars, r.flags);
            break;
        case kString: {
            found = CharSet_SplitAtString(&c, r.text_id, r.delim.c_str(), Len(r.delim), r.delim_id, &chars, r.flags);
            break;
        }
        // Without flag 8 the token is the leading run of members, so "aa b" with the set "a" gives
        // "aa". With 8 it is the run of non-members before the first member. kClass follows the
        // same rule.
        case kSet:
            found = CharSet_SplitAtCharSet(&c, r.text_id, r.delim.c_str(), Len(r.delim), r.delim_id, nullptr, &chars,
                                           r.flags);
            break;
        case kClass: found = CharSet_SplitAtClass(&c, r.text_id, IsDigit, &chars, r.flags); break;
        // This one returns the count instead of a found flag, so found stays false, as its row
        // expects. Asking for 5 characters of a text holding 2 takes them all and returns 2.
        case kNChars: chars = CharSet_SplitNChars(&c, r.flags, r.text_id); break;
        }
        EXPECT_EQ(found, r.found) << r.name;
        // A cut never reaches outside the text.
        ASSERT_TRUE(c.fToken.len >= 0 && c.fRest.len >= 0 && c.fRest.s + c.fRest.len == r.text.data() + r.text.size())
            << r.name;
        // The assertion above must come first: a negative length turned into size_t would become a
        // huge one and read far outside the text.
        EXPECT_EQ(std::string(c.fToken.s, size_t(c.fToken.len)), r.token) << r.name;
        EXPECT_EQ(std::string(c.fRest.s, size_t(c.fRest.len)), r.rest) << r.name;
        EXPECT_EQ(chars, r.chars) << r.name;
    }
    // An ISO-2022 text is not searched: the whole rest is the token.
    TovaExpectAsserts asserts;
    // What a byte means here depends on the escape before it, so a rest cut out of the middle
    // would lose its designation. The text deliberately ends without switching back to ASCII.
    const std::string jis = "\x1B\x24\x42\x24\x22";
    TSplitCursor c = {{jis.data(), Len(jis)}, {nullptr, 0}};
    EXPECT_FALSE(CharSet_SplitAtChar(&c, 3, "a", 1, 0, nullptr, 1));
    EXPECT_EQ(c.fToken.len, Len(jis));
    EXPECT_EQ(c.fRest.len, 0);
    EXPECT_TRUE(asserts.Saw("DoesUseISO2022"));
}

TEST_F(CharSetSplitTankTest, ValuesAndZeroTerminatedPatterns)
{
    const std::string utf16le("\x41\x00\x42\x30\x43\x00", 6);
    TSplitCursor c = {{utf16le.data(), Len(utf16le)}, {nullptr, 0}};
    // Returns the number of characters before the match instead of a found flag, so 1 stands for
    // the leading "A". A miss is -1, since 0 has to mean a match at the very start.
    EXPECT_EQ(CharSet_SplitAtCharValue(&c, 0x3042, 34, 1, tova_false), 1);
    EXPECT_EQ(std::string(c.fRest.s, size_t(c.fRest.len)), std::string("\x43\x00", 2));
    // Each search needs a new cursor, because the one before has already moved the slices.
    c = {{utf16le.data(), Len(utf16le)}, {nullptr, 0}};
    EXPECT_EQ(CharSet_SplitAtCharValue(&c, 0x3044, 34, 1, tova_false), -1);

    const std::string text = "key=value";
    c = {{text.data(), Len(text)}, {nullptr, 0}};
    EXPECT_EQ(CharSet_SplitAtStringCS(&c, "=", 1, 1, tova_false), 3);
    EXPECT_EQ(std::string(c.fRest.s, size_t(c.fRest.len)), "value");
    c = {{text.data(), Len(text)}, {nullptr, 0}};
    // An empty pattern matches at once: 0 characters, an empty token and the text left whole. A
    // caller looping until -1 would make no progress with it.
    EXPECT_EQ(CharSet_SplitAtStringCS(&c, "", 1, 1, tova_false), 0);
    EXPECT_EQ(c.fToken.len, 0);
    EXPECT_EQ(c.fRest.len, Len(text));
    // A pattern given by length is read by length, even where the byte functions do the work.
    const char unterminated[] = {'=', 'v', 'X'};
    c = {{text.data(), Len(text)}, {nullptr, 0}};
    int32_t chars = 0;
    // Only "=v" is the pattern. Reading on into the X, or beyond the array for a terminating zero,
    // would look for something the text does not hold and report a miss.
    EXPECT_TRUE(CharSet_SplitAtString(&c, 4, unterminated, 2, 4, &chars, 1));
    EXPECT_EQ(std::string(c.fRest.s, size_t(c.fRest.len)), "alue");
}

TEST_F(CharSetSplitTankTest, ConvertedPatternsAreFreed)
{
    const TTankUsage before = TovaTankUsage();
    const std::string text = "x\xE3\x81\x82y";
    TSplitCursor c = {{text.data(), Len(text)}, {nullptr, 0}};
    int32_t chars = 0;
    // The length 2 covers just the first of the two characters in the literal. It has to be
    // converted from Shift_JIS to three UTF-8 bytes, which needs memory that the split must give
    // back before it returns.
    EXPECT_TRUE(CharSet_SplitAtString(&c, 32, "\x82\xA0\x82\xA0", 2, 1, &chars, 1));
    TovaExpectSameUsage(before, "after the split");
    TTextSlice span;
    void* block = nullptr;
    // The block receives the memory behind a converted pattern, and the caller has to free it. The
    // text is compared before the free for that reason.
    EXPECT_TRUE(CharSet_PatternToCharSet(&span, "\x82\xA0", 2, 32, 1, &block));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(span.s, size_t(span.len)), "\xE3\x81\x82");
    tova_std_memory_free(block);
    // ASCII needs no conversion, so nothing is allocated. The variable still holds the freed
    // address at this point, which means the null seen below was written by this call.
    EXPECT_TRUE(CharSet_PatternToCharSet(&span, "abc", 3, 32, 4, &block));
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(span.len, 3);
}

// A set that loses a member the text lacks is copied before it is converted:
// running out of memory at either block leaves nothing behind.
TEST_F(CharSetSplitTankTest, SetLosingAMemberRunsOutOfMemoryCleanly)
{
    const std::string text = "aa b";
    // Declared outside the lambdas so that the check after a failed run and the one after the last
    // run can both see what the split left.
    TSplitCursor c;
    const int runs = TovaFailEachAllocation(
        [&] {
            // Set up anew inside the lambda, since a run that failed has already used up the
            // cursor.
            c = {{text.data(), Len(text)}, {nullptr, 0}};
            int32_t chars = 0;
            return CharSet_SplitAtCharSet(&c, 6, "a\xE3\x81\x82", 4, 32, nullptr, &chars, 0) != tova_false;
        },
        [&] { EXPECT_EQ(c.fRest.len, 0); });
    // One failing run for the copy and one for the conversion. If the split comes to allocate more
    // or fewer blocks, this number changes with it.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(std::string(c.fToken.s, size_t(c.fToken.len)), "aa");
}

}  // namespace
