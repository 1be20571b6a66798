// The operator's character-set guess over Japanese samples whole and cut,
// the EUC-JP reader, and the pictogram codes.
#include <string>

#include "package/brek2/package/tova_custom_i18nguess_brek.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// "Konnichiwa" in the three encodings.
const std::string kSJIS = "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD";
// The same five characters as kSJIS. Clearing the high bit of each byte gives the pairs between
// the escapes of kJIS: A4 B3 becomes 24 33, which is "$3".
const std::string kEUC = "\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF";
const std::string kJIS = "\x1B$B$3$s$K$A$O\x1B(B";

// Runs the guess over whole and cut texts. A set is answered as a positive number, -2 means the
// text does not decide it, and -1 is the answer for language set 2, which gets no guess even for
// text that set 1 recognises.
TEST(Tova2Brek2Guess, AnswersTheSetAndConfidence)
{
    struct Row {
        const char* fName;
        int32_t fLangSet;
        std::string fText;
        bool fComplete;
        int32_t fCharSet, fConfidence;
    };
    // The cuts are counted in bytes. kSJIS and kEUC are ten bytes long, so nine leave a lone lead
    // byte at the end, which must not count against the set. kJIS is 3 bytes of escape, 10 of text
    // and 3 of escape, so 13 drops just the return to ASCII.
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
        // -7 is a value the guess does not give. The rows that expect -7 back prove that the
        // confidence is left unwritten when the answer is -1 or -2.
        int32_t confidence = -7;
        EXPECT_EQ(TBrek2CharSet_Guess(r.fLangSet, r.fText.data(), int32_t(r.fText.size()), r.fComplete, &confidence),
                  r.fCharSet)
            << r.fName;
        EXPECT_EQ(confidence, r.fConfidence) << r.fName;
    }
}

// Checks the counts behind the guess. Points are weights per character, while good and rare count
// bytes: the five characters of kEUC give 5 x 2 = 10 points and 10 good bytes, and a two-byte and
// a three-byte rare character give 5.
TEST(Tova2Brek2Guess, ScoresEachCandidate)
{
    struct Row {
        const char* fName;
        std::string fText;
        int32_t fCharSet;
        TBrek2CharSetScore fScore;
    };
    // In the katakana row the points are 2 for the katakana and 1 each for the symbol, the digit
    // and the first-level kanji, so 5 over 8 good bytes. In the ISO-2022-JP row five kana give 10
    // points and the two escapes 20 more, and the 6 escape bytes count as good, so 10 + 6 = 16. A
    // cut character at the end is counted nowhere.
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
        // The set goes in with the counts at zero, since it selects the reader that Score uses for
        // the text.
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
    // The two calls differ only in the flag for a complete text. While more may come the tie stays
    // open and the answer is -2; once nothing can break it, Shift_JIS is taken.
    EXPECT_EQ(TBrek2CharSet_GuessJapanese(both.data(), 4, tova_false, &confidence), -2);
    EXPECT_EQ(TBrek2CharSet_GuessJapanese(both.data(), 4, tova_true, &confidence), 1);
}

// The length has three meanings. Above 0 it is the size of the character read, 0 means the bytes
// end before the character does, and below 0 it is the number of bad bytes, negated. 8F B0 41
// gives -2, which leaves the 41 to be read as a character of its own, while 8F 41 41 gives -1
// because the second byte is already wrong.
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
        // The kind is compared only for a character that was read, so the 0 in the other rows is a
        // filler and no promise about fKind.
        if (r.fLength > 0) {
            EXPECT_EQ(ch.fKind, r.fKind) << testing::PrintToString(r.fText);
        }
    }
}

// Each row is an end of a range or a code just outside. Within a range the distance is constant:
// 0x1261 for E63E to E69B, 0x12A4 for E69C to E6DA and 0x12A5 for E6DB to E757. So E63E + 1261 =
// F89F, and the last step of one comes from the skipped trail byte 7F.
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
        // A code outside the ranges yields no bytes, so there is nothing to map back.
        if (r.fSJIS < 0) continue;
        EXPECT_EQ(bytes[0] << 8 | bytes[1], r.fSJIS);
        EXPECT_EQ(TBrek2Pictogram_SJISToUnicode(bytes, 2, 1), r.fCode);
        EXPECT_EQ(TBrek2Pictogram_UnicodeToSJIS(r.fCode, bytes, 2), -1) << "only for Shift_JIS";
        EXPECT_EQ(TBrek2Pictogram_SJISToUnicode(bytes, 2, 30), -1);
        EXPECT_EQ(TBrek2Pictogram_SJISToUnicode(bytes, 1, 1), -1);
    }
    // 7F is no trail byte in Shift_JIS. F97F lies between the second and third ranges, and a
    // reverse mapping that only compared the outer ends would wrongly accept it.
    const uint8_t gap[2] = {0xF9, 0x7F};
    EXPECT_EQ(TBrek2Pictogram_SJISToUnicode(gap, 2, 1), -1);
}

}  // namespace

namespace {

// The weights of the BREK05-1st and oldest builds, switched on for a test.
class Tova2OlderGuess : public ::testing::Test {
protected:
    // The switch is not tied to a test object and stays as it was last set. TearDown must put it
    // back to false, or later tests in the same program would score by the older weights.
    void SetUp() override { TJapaneseGuess_WeighCommaStop(tova_true); }
    void TearDown() override { TJapaneseGuess_WeighCommaStop(tova_false); }
};

// Each text is scored under both weightings. A comma or full stop is worth 3 in the older one and
// 1 in the master's, so two of them give 6 against 2, and in ISO-2022-JP the 20 points of the
// escapes come on top: 26 against 22.
TEST_F(Tova2OlderGuess, TheCommaAndFullStopWeighThreeInEveryEncoding)
{
    struct Row {
        const char* fName;
        std::string fText;
        int32_t fCharSet;
        int32_t fOlder, fMaster;  // points
    };
    // Full-width Latin letters score 1 only by the older weights, and first-level kanji 1 only by
    // the master's. The kanji rows with a letter's or a comma's trail byte make sure that the lead
    // byte is looked at too: 89 60 shares its trail with the letter 82 60.
    const Row rows[] = {
        {"shift_jis comma and full stop", "\x81\x41\x81\x42", 1, 6, 2},
        {"euc-jp comma and full stop", "\xA1\xA2\xA1\xA3", 2, 6, 2},
        {"iso-2022-jp comma and full stop", "\x1B$B!\"!#\x1B(B", 3, 26, 22},
        {"shift_jis other row-1 symbol", "\x81\x40", 1, 1, 1},
        {"shift_jis full-width latin letters", "\x82\x60\x82\x81", 1, 2, 0},
        {"euc-jp full-width latin letters", "\xA3\xC1\xA3\xFA", 2, 2, 0},
        {"iso-2022-jp full-width latin letter", "\x1B$B#A\x1B(B", 3, 21, 20},
        {"shift_jis first-level kanji", "\x88\x9F", 1, 0, 1},
        {"shift_jis kanji with a letter's trail", "\x89\x60", 1, 0, 1},
        {"euc-jp kanji with a letter's and a comma's trail", "\xB0\xC1\xB0\xA2", 2, 0, 2},
        {"shift_jis hiragana and katakana", "\x82\xA0\x83\x41", 1, 4, 4},
        {"shift_jis full-width digit", "\x82\x4F", 1, 1, 1},
    };
    for (const Row& r : rows) {
        for (const bool older : {true, false}) {
            // Overrides what SetUp chose, so that both weightings run over the same row.
            TJapaneseGuess_WeighCommaStop(older ? tova_true : tova_false);
            TBrek2CharSetScore s{r.fCharSet, 0, 0, 0, 0};
            TBrek2CharSet_Score(r.fText.data(), int32_t(r.fText.size()), &s);
            EXPECT_EQ(s.fPoints, older ? r.fOlder : r.fMaster) << r.fName << (older ? "" : ", master");
        }
    }
}

// Here the hook gets a kind and an accept-weak flag, and the weight of the best clean candidate
// decides whether the flag is needed. Plain ASCII stays at -2 even with the flag, and an unknown
// kind gives -1 whatever the text.
TEST_F(Tova2OlderGuess, TheCustomHookDecidesByTheOlderWeights)
{
    // Clean in Shift_JIS only (a comma and a half-width kana): its weight of
    // 3 decides without the accept-weak flag, where the master's 1 does not.
    const std::string comma = "\x81\x41\xA1x";
    struct Row {
        const char* fName;
        int32_t fKind;
        std::string fText;
        bool fWeak;
        int32_t fCharSet, fConfidence;
    };
    const Row rows[] = {
        {"one clean candidate with a comma", 1, comma, false, 1, 100},
        {"ascii", 1, "plain text", false, -2, -7},
        {"ascii, weak accepted", 1, "plain text", true, -2, -7},
        // Clean as Shift_JIS half-width kana and as EUC-JP hiragana: weight decides.
        {"clean in two, weak accepted", 1, "\xA4\xA2", true, 2, 99},  // weight below 3: one less
        {"clean in two", 1, "\xA4\xA2", false, -2, -7},
        {"unknown kind", 7, comma, true, -1, -7},
    };
    for (const Row& r : rows) {
        int32_t confidence = -7;
        EXPECT_EQ(tovaI18NGuessCustom(r.fKind, r.fText.data(), int32_t(r.fText.size()), r.fWeak, &confidence),
                  r.fCharSet)
            << r.fName;
        EXPECT_EQ(confidence, r.fConfidence) << r.fName;
    }
    // The confidence is optional: a null pointer must be accepted, both when a set is found and
    // when none is.
    EXPECT_EQ(tovaI18NGuessCustom(1, comma.data(), int32_t(comma.size()), tova_false, nullptr), 1);
    // The same call now answers -2, so the weights are looked up at the time of the call.
    TJapaneseGuess_WeighCommaStop(tova_false);
    EXPECT_EQ(tovaI18NGuessCustom(1, comma.data(), int32_t(comma.size()), tova_false, nullptr), -2);
}

// Checks the high and low byte separately at both ends of each block, then the way back, and that
// EUC-JP is refused in both directions.
TEST(Tova2PictogramHooks, MapTheThreeBlocksOfShiftJISOnly)
{
    struct Row {
        int32_t fCode;
        uint8_t fHigh, fLow;
    };
    const Row rows[] = {{0xE63E, 0xF8, 0x9F}, {0xE69B, 0xF8, 0xFC}, {0xE69C, 0xF9, 0x40},
                        {0xE6DA, 0xF9, 0x7E}, {0xE6DB, 0xF9, 0x80}, {0xE757, 0xF9, 0xFC}};
    for (const Row& r : rows) {
        uint8_t out[2] = {};
        EXPECT_EQ(TBrek2Pictogram_UnicodeToSJIS(r.fCode, out, TOVA_CHARSET_SHIFT_JIS), 2) << std::hex << r.fCode;
        EXPECT_EQ(out[0], r.fHigh) << std::hex << r.fCode;
        EXPECT_EQ(out[1], r.fLow) << std::hex << r.fCode;
        EXPECT_EQ(TBrek2Pictogram_SJISToUnicode(out, 2, TOVA_CHARSET_SHIFT_JIS), r.fCode) << std::hex << r.fCode;
        EXPECT_EQ(TBrek2Pictogram_UnicodeToSJIS(r.fCode, out, TOVA_CHARSET_EUC_JP), -1);
        EXPECT_EQ(TBrek2Pictogram_SJISToUnicode(out, 2, TOVA_CHARSET_EUC_JP), -1);
    }
    uint8_t out[2] = {};
    // The first two codes are the direct neighbours of the mapped span. E000 is also a private-use
    // code, so being private is not enough to be mapped.
    for (const int32_t outside : {0xE63D, 0xE758, 0xE000, 0x41})
        EXPECT_EQ(TBrek2Pictogram_UnicodeToSJIS(outside, out, TOVA_CHARSET_SHIFT_JIS), -1) << std::hex << outside;
    // F89E is one below the first mapped code and F9FD one above the last, with the hole at F97F
    // between them.
    const uint8_t gap[] = {0xF9, 0x7F}, before[] = {0xF8, 0x9E}, after[] = {0xF9, 0xFD};
    EXPECT_EQ(TBrek2Pictogram_SJISToUnicode(gap, 2, TOVA_CHARSET_SHIFT_JIS), -1);
    EXPECT_EQ(TBrek2Pictogram_SJISToUnicode(before, 2, TOVA_CHARSET_SHIFT_JIS), -1);
    EXPECT_EQ(TBrek2Pictogram_SJISToUnicode(after, 2, TOVA_CHARSET_SHIFT_JIS), -1);
    EXPECT_EQ(TBrek2Pictogram_SJISToUnicode(gap, 1, TOVA_CHARSET_SHIFT_JIS), -1);
}

}  // namespace
