// The operator's character-set guess over Japanese samples whole and cut,
// the EUC-JP reader, and the pictogram codes.
#include <string>

#include "package/brek2/package/tova_custom_i18nguess_brek.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// "Konnichiwa" in the three encodings.
const std::string kSJIS = "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD";
const std::string kEUC = "\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF";
const std::string kJIS = "\x1B$B$3$s$K$A$O\x1B(B";

TEST(Tova2Brek2Guess, AnswersTheSetAndConfidence)
{
    struct Row {
        const char* fName;
        int32_t fLangSet;
        std::string fText;
        bool fComplete;
        int32_t fCharSet, fConfidence;
    };
    const Row rows[] = {
        {"shift_jis", 1, kSJIS, false, 1, 100},
        {"shift_jis cut inside its last character", 1, kSJIS.substr(0, 9), false, 1, 100},
        {"euc-jp while more may come", 1, kEUC, false, -2, -7},
        {"euc-jp", 1, kEUC, true, 2, 100},
        {"euc-jp cut inside its last character", 1, kEUC.substr(0, 9), true, 2, 100},
        {"iso-2022-jp", 1, kJIS, false, 3, 100},
        {"iso-2022-jp cut before its return to ascii", 1, kJIS.substr(0, 13), false, 3, 100},
        {"one hiragana is too little", 1, "\x82\xA0", false, -2, -7},
        {"one hiragana of a whole text", 1, "\x82\xA0", true, 1, 99},
        {"ascii", 1, "plain text", false, -2, -7},
        {"ascii, complete", 1, "plain text", true, -2, -7},
        {"korean", 2, kSJIS, true, -1, -7},
        {"utf-8", 15, "\xE3\x81\x82\xE3\x81\x84", false, 30, 100},
        {"utf-8 cut inside its last character", 15, "\xE3\x81\x82\xE3\x81", false, 30, 100},
    };
    for (const Row& r : rows) {
        int32_t confidence = -7;
        EXPECT_EQ(TBrek2CharSet_Guess(r.fLangSet, r.fText.data(), int32_t(r.fText.size()), r.fComplete, &confidence),
                  r.fCharSet)
            << r.fName;
        EXPECT_EQ(confidence, r.fConfidence) << r.fName;
    }
}

TEST(Tova2Brek2Guess, ScoresEachCandidate)
{
    struct Row {
        const char* fName;
        std::string fText;
        int32_t fCharSet;
        TBrek2CharSetScore fScore;
    };
    const Row rows[] = {
        // The last hiragana of the row, 82 F1, is not one in the handsets' Shift_JIS test.
        {"shift_jis kana", kSJIS, 1, {1, 8, 10, 0, 0}},
        {"shift_jis katakana, symbol, digit, kanji", "\x83\x41\x81\x42\x82\x4F\x88\x9F", 1, {1, 5, 8, 0, 0}},
        {"shift_jis second-level kanji scores nothing", "\x98\x9F", 1, {1, 0, 2, 0, 0}},
        {"shift_jis half-width kana is rare", "\xB1", 1, {1, 0, 0, 1, 0}},
        {"shift_jis invalid trail", "\x82\x20", 1, {1, 0, 0, 0, 1}},
        {"euc-jp kana", kEUC, 2, {2, 10, 10, 0, 0}},
        {"euc-jp half-width kana and jis x 0212 are rare", "\x8E\xB1\x8F\xB0\xA1", 2, {2, 0, 0, 5, 0}},
        {"euc-jp stops at a cut character", "\xA4\xA2\xA4", 2, {2, 2, 2, 0, 0}},
        {"iso-2022-jp escapes", kJIS, 3, {3, 30, 16, 0, 0}},
    };
    for (const Row& r : rows) {
        TBrek2CharSetScore s{r.fCharSet, 0, 0, 0, 0};
        TBrek2CharSet_Score(r.fText.data(), int32_t(r.fText.size()), &s);
        EXPECT_EQ(s.fPoints, r.fScore.fPoints) << r.fName;
        EXPECT_EQ(s.fGood, r.fScore.fGood) << r.fName;
        EXPECT_EQ(s.fRare, r.fScore.fRare) << r.fName;
        EXPECT_EQ(s.fInvalid, r.fScore.fInvalid) << r.fName;
    }
}

TEST(Tova2Brek2Guess, ATieGoesToShiftJIS)
{
    // E0 A1 is a second-level kanji both in EUC-JP and in Shift_JIS: two
    // clean candidates alike in every count.
    const std::string both = "\xE0\xA1\xE0\xA1";
    int32_t confidence = 0;
    EXPECT_EQ(TBrek2CharSet_GuessJapanese(both.data(), 4, tova_false, &confidence), -2);
    EXPECT_EQ(TBrek2CharSet_GuessJapanese(both.data(), 4, tova_true, &confidence), 1);
}

TEST(Tova2Brek2Guess, ReadsEUCJP)
{
    struct Row {
        std::string fText;
        int32_t fKind, fLength;
    };
    const Row rows[] = {
        {"", 0, 0},
        {"\x1F", 1, 1},
        {"A", 2, 1},
        {"\xA4\xA2", 21, 2},
        {"\xA4", 0, 0},
        {"\xA4\x41", 0, -1},
        {"\x8E\xB1", 20, 2},
        {"\x8E\xE0", 0, -1},
        {"\x8E", 0, 0},
        {"\x8F\xB0\xA1", 22, 3},
        {"\x8F\xB0\x41", 0, -2},
        {"\x8F\xB0", 0, 0},
        {"\x8F\x41\x41", 0, -1},
        {"\x85", 4, 1},
        {"\xA0\xA1", 0, -1},
        {"\xFF", 0, -1},
    };
    for (const Row& r : rows) {
        TI18NChar ch;
        TBrek2CharSet_ReadEUCJP(r.fText.data(), int32_t(r.fText.size()), &ch);
        EXPECT_EQ(ch.fCharSet, 2);
        EXPECT_EQ(ch.fBytes, r.fLength) << testing::PrintToString(r.fText);
        if (r.fLength > 0) {
            EXPECT_EQ(ch.fKind, r.fKind) << testing::PrintToString(r.fText);
        }
    }
}

TEST(Tova2Brek2Pictogram, MapsTheThreeRanges)
{
    struct Row {
        int32_t fCode, fSJIS;
    };
    const Row rows[] = {
        {0xE63E, 0xF89F}, {0xE69B, 0xF8FC}, {0xE69C, 0xF940}, {0xE6DA, 0xF97E}, {0xE6DB, 0xF980}, {0xE757, 0xF9FC},
        {0xE63D, -1},     {0xE758, -1},
    };
    for (const Row& r : rows) {
        uint8_t bytes[2] = {0, 0};
        EXPECT_EQ(TBrek2Pictogram_UnicodeToSJIS(r.fCode, bytes, 1), r.fSJIS < 0 ? -1 : 2) << r.fCode;
        if (r.fSJIS < 0) continue;
        EXPECT_EQ(bytes[0] << 8 | bytes[1], r.fSJIS);
        EXPECT_EQ(TBrek2Pictogram_SJISToUnicode(bytes, 2, 1), r.fCode);
        EXPECT_EQ(TBrek2Pictogram_UnicodeToSJIS(r.fCode, bytes, 2), -1) << "only for Shift_JIS";
        EXPECT_EQ(TBrek2Pictogram_SJISToUnicode(bytes, 2, 30), -1);
        EXPECT_EQ(TBrek2Pictogram_SJISToUnicode(bytes, 1, 1), -1);
    }
    const uint8_t gap[2] = {0xF9, 0x7F};
    EXPECT_EQ(TBrek2Pictogram_SJISToUnicode(gap, 2, 1), -1);
}

}  // namespace
