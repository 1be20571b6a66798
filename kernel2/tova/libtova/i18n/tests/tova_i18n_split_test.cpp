// Cuts at characters: double-byte characters stay whole, delimiters of other
// sets are converted, full-width letters fold.
#include <functional>
#include <string>

#include "tova/libtova/i18n/tova_i18n_split.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// A zero or negative length reads as empty; passed straight on, a negative one would become a huge
// size.
std::string Text(const tova_slice& s) { return std::string(s.s, s.len > 0 ? s.len : 0); }

class Tova2CharSetCutTest : public Tova2MemoryTest {};

struct Row {
    const char* name;
    std::string text;
    int32_t set;
    // Runs one cut on the slice pair and writes the count; the text, flags and delimiter are
    // already bound in, so one table can mix kinds of cut.
    std::function<tova_bool(tova_slice*, int32_t*)> cut;
    tova_bool found;
    std::string piece;
    std::string rest;
    // Characters in the piece, not bytes: "\x83\x5C" "A" is three bytes but counts 2. A delimiter
    // kept with the piece is counted too.
    int32_t count;
};

void ExpectRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The text goes into the first slot and the cut rewrites both slots in place, so each row
        // needs a fresh pair. The slices point into row.text and own nothing.
        tova_slice cut[2] = {{row.text.data(), int32_t(row.text.size())}, {nullptr, 0}};
        // No row expects -1, so a cut that forgets to write the count fails here.
        int32_t count = -1;
        EXPECT_EQ(row.cut(cut, &count), row.found);
        EXPECT_EQ(Text(cut[TOVA_CUT_TOKEN]), row.piece);
        EXPECT_EQ(Text(cut[TOVA_CUT_REST]), row.rest);
        EXPECT_EQ(count, row.count);
    }
}

// Judges the first byte of a one-byte character, so a double-byte character is refused even where
// its second byte is below 80, as in 81 41.
tova_bool IsASCII(const TI18NChar* ch) { return ch->fBytes == 1 && ch->fData[0] < 0x80; }

constexpr int32_t SJIS = TOVA_CHARSET_SHIFT_JIS;
// These flags go to the cuts that return found or not. The cuts by code and by C string take
// TOVA_CUT_ values and a separate bool instead.
constexpr int32_t DROP = TOVA_I18N_CUT_DROP;
constexpr int32_t FOLD = TOVA_I18N_CUT_IGNORE_CASE;

TEST_F(Tova2CharSetCutTest, CharactersAreCutWhole)
{
    // The text's set is fixed to Shift_JIS here; the set argument describes the delimiter's bytes.
    // The length is explicit, so a lone lead byte can be passed as a delimiter.
    auto at = [](const char* ch, int32_t length, int32_t set, int32_t flags) {
        return [=](tova_slice* c, int32_t* n) { return CharSet_CutAtChar(c, SJIS, ch, length, set, n, flags); };
    };
    // In the first row 5C is also the second byte of 83 5C, so a byte search would stop at offset
    // 1; the cut has to pass it and stop at the last byte. A lead byte at the end with no second
    // byte is never counted: it stays in the rest, or joins the piece with TAKE_TAIL, and the
    // count is 1 both times. Literals are split, as in "\x83\x5C" "A", because a hex escape
    // swallows any hex digit that follows.
    ExpectRows({
        {"5C inside a character", "\x83\x5C" "A\x5C", SJIS, at("\x5C", 1, SJIS, DROP), 1, "\x83\x5C" "A", "", 2},
        {"delimiter of another set", "\x82\xA0\x82\xA2", SJIS, at("\xA4\xA4", 2, TOVA_CHARSET_EUC_JP, DROP), 1,
         "\x82\xA0", "", 1},
        {"with the token", "ab,c", SJIS, at(",", 1, SJIS, TOVA_I18N_CUT_WITH_TOKEN), 1, "ab,", "c", 3},
        {"with the rest", "ab,c", SJIS, at(",", 1, SJIS, 0), 1, "ab", ",c", 2},
        {"invalid bytes counted", "\x80,x", SJIS, at(",", 1, SJIS, DROP), 1, "\x80", "x", 1},
        {"full-width letter folded", "x\x82\x81", SJIS, at("\x82\x60", 2, SJIS, DROP | FOLD), 1, "x", "", 1},
        {"incomplete end stays", "A\x82", SJIS, at("x", 1, SJIS, DROP), 0, "A", "\x82", 1},
        {"incomplete end taken", "A\x82", SJIS, at("x", 1, SJIS, DROP | TOVA_I18N_CUT_TAKE_TAIL), 0, "A\x82", "",
         1},
        {"no valid delimiter", "a,b", SJIS, at("\x82", 1, SJIS, DROP), 0, "a,b", "", 3},
    });
}

TEST_F(Tova2CharSetCutTest, WesternTextsAreCutByBytes)
{
    const std::string text = "caf\xE9,x";
    tova_slice cut[2] = {{text.data(), int32_t(text.size())}, {nullptr, 0}};
    int32_t count = 0;
    EXPECT_TRUE(CharSet_CutAtChar(cut, TOVA_CHARSET_ISO_8859_1, ",", 1, TOVA_CHARSET_US_ASCII, &count, DROP));
    EXPECT_EQ(Text(cut[TOVA_CUT_TOKEN]), "caf\xE9");
    EXPECT_EQ(count, 4);
    // Goes on from the pair the first cut left: the rest is "x", which matches X only by folding
    // and is then dropped, leaving nothing.
    EXPECT_TRUE(CharSet_CutAtChar(cut, TOVA_CHARSET_ISO_8859_1, "X", 1, TOVA_CHARSET_US_ASCII, &count, DROP | FOLD));
    EXPECT_EQ(Text(cut[TOVA_CUT_REST]), "");
    // The byte cut at a set's bytes asks no classifier.
    const std::string digits = "ab1,c";
    tova_slice bytes[2] = {{digits.data(), 5}, {nullptr, 0}};
    // IsASCII would accept the 'a' at once and leave an empty token, so "ab1" shows that it was
    // not consulted.
    EXPECT_TRUE(CharSet_CutAtCharsOf(bytes, TOVA_CHARSET_ISO_8859_1, ",", 1, TOVA_CHARSET_US_ASCII, IsASCII, &count,
                                     DROP | TOVA_I18N_CUT_AT_MEMBER));
    EXPECT_EQ(Text(bytes[TOVA_CUT_TOKEN]), "ab1");
    EXPECT_EQ(count, 3);

    // Delimiters are read to their length, not to a NUL.
    const std::string words = "xab-abc";
    tova_slice delimited[2] = {{words.data(), 7}, {nullptr, 0}};
    // Length 2 makes the delimiter "ab", found at offset 1. Read to its NUL it would be "abc" and
    // the token "xab-".
    EXPECT_TRUE(CharSet_CutAtSS(delimited, TOVA_CHARSET_ISO_8859_1, "abc", 2, TOVA_CHARSET_US_ASCII, &count, DROP));
    EXPECT_EQ(Text(delimited[TOVA_CUT_TOKEN]), "x");
    tova_slice members[2] = {{words.data(), 7}, {nullptr, 0}};
    // Length 1 leaves '-' as the sole member. If 'x' counted as well, the cut would fall at offset
    // 0.
    EXPECT_TRUE(CharSet_CutAtCharsOf(members, TOVA_CHARSET_ISO_8859_1, "-x", 1, TOVA_CHARSET_US_ASCII, nullptr,
                                     &count, DROP | TOVA_I18N_CUT_AT_MEMBER));
    EXPECT_EQ(Text(members[TOVA_CUT_TOKEN]), "xab");
}

TEST_F(Tova2CharSetCutTest, StringsMatchAsCharacters)
{
    auto at = [](const char* string, int32_t set, int32_t flags) {
        return [=](tova_slice* c, int32_t* n) {
            return CharSet_CutAtSS(c, SJIS, string, tova_strlen(string), set, n, flags);
        };
    };
    const std::string wide = "\x82\x60\x82\x61";  // full-width A B
    // In the false start the first character matches but the second does not, so matching has to
    // begin again at the third, giving two characters before the delimiter. In the last row
    // Shift_JIS has no counterpart for C3 A9; were it just left out, the delimiter would shrink to
    // "ab" and wrongly match inside "xaby".
    ExpectRows({
        {"ASCII letters are other characters", wide, SJIS, at("ab", TOVA_CHARSET_US_ASCII, DROP | FOLD), 0, wide, "",
         2},
        {"full-width small letters fold", wide, SJIS, at("\x82\x81\x82\x82", SJIS, DROP | FOLD), 1, "", "", 0},
        {"a false start", "\x82\xA0\x82\xA2\x82\xA0\x82\xA4!", SJIS, at("\x82\xA0\x82\xA4", SJIS, DROP), 1,
         "\x82\xA0\x82\xA2", "!", 2},
        {"with the token", "ab\x82\xA0" "cd", SJIS, at("\x82\xA0" "c", SJIS, TOVA_I18N_CUT_WITH_TOKEN), 1,
         "ab\x82\xA0" "c", "d", 4},
        {"converted first", "x\x82\xA0y", SJIS, at("\xA4\xA2", TOVA_CHARSET_EUC_JP, DROP), 1, "x", "y", 1},
        {"not there", "\x82\xA0\x82\xA2", SJIS, at("\x82\xA4", SJIS, DROP), 0, "\x82\xA0\x82\xA2", "", 2},
        {"a character the text's set lacks", "xaby", SJIS, at("a\xC3\xA9" "b", TOVA_CHARSET_UTF_8, DROP), 0,
         "xaby", "", 4},
    });
}

TEST_F(Tova2CharSetCutTest, SetsAndClassesCutAtMembersOrNonMembers)
{
    // With this flag the cut falls at the first character that belongs; without it, at the first
    // that does not.
    const int32_t member = DROP | TOVA_I18N_CUT_AT_MEMBER;
    auto of = [](const char* set, TCharSetClassifier classifier, int32_t flags) {
        return [=](tova_slice* c, int32_t* n) {
            return CharSet_CutAtCharsOf(c, SJIS, set, tova_strlen(set), SJIS, classifier, n, flags);
        };
    };
    auto byClass = [](int32_t flags) {
        return [=](tova_slice* c, int32_t* n) { return CharSet_CutAtClass(c, SJIS, IsASCII, n, flags); };
    };
    // When cutting at members, a listed character or one the classifier accepts is enough: 'x' is
    // not in the set but IsASCII takes it. When cutting at non-members, a classifier's refusal is
    // enough: 81 41 is listed, yet the cut falls on it at once with count 0.
    ExpectRows({
        {"member", "\x82\xA0\x81\x41x", SJIS, of("\x81\x41", nullptr, member), 1, "\x82\xA0", "x", 1},
        {"classifier accepts", "\x82\xA0x\x81\x41", SJIS, of("\x81\x41", IsASCII, member), 1, "\x82\xA0",
         "\x81\x41", 1},
        {"non-member", "\x82\xA0\x82\xA2\x82\xA4", SJIS, of("\x82\xA0\x82\xA2", nullptr, DROP), 1,
         "\x82\xA0\x82\xA2", "", 2},
        {"member the classifier rejects", "\x81\x41" "a", SJIS, of("\x81\x41" "a", IsASCII, DROP), 1, "", "a", 0},
        {"class", "\x82\xA0\x82\xA2" "Ab", SJIS, byClass(member), 1, "\x82\xA0\x82\xA2", "b", 2},
        {"outside the class", "Ab\x82\xA0", SJIS, byClass(DROP), 1, "Ab", "", 2},
    });
}

TEST_F(Tova2CharSetCutTest, ACodeIsWrittenInTheTextsByteOrder)
{
    struct CodeRow {
        int32_t set;
        std::string text;
        std::string piece;
    };
    // The lengths are given because the texts hold NUL bytes, at which a plain literal would end.
    const CodeRow rows[] = {
        {TOVA_CHARSET_UTF_16LE, std::string("A\0\x42\x30" "B\0", 6), std::string("A\0", 2)},
        {TOVA_CHARSET_UTF_16BE, std::string("\0A\x30\x42\0B", 6), std::string("\0A", 2)},
        {TOVA_CHARSET_UCS_2_LE, std::string("A\0\x42\x30" "B\0", 6), std::string("A\0", 2)},
    };
    for (const CodeRow& row : rows) {
        tova_slice cut[2] = {{row.text.data(), 6}, {nullptr, 0}};
        // Returns the characters before the cut, not a byte offset: 1 here, though the piece is
        // two bytes long. 3042 has to be looked for as 42 30 or as 30 42, depending on the set.
        EXPECT_EQ(CharSet_CutAtCode(cut, 0x3042, row.set, TOVA_CUT_DROP, tova_false), 1) << row.set;
        EXPECT_EQ(Text(cut[TOVA_CUT_TOKEN]), row.piece) << row.set;
        EXPECT_EQ(cut[TOVA_CUT_REST].len, 2) << row.set;
    }
    tova_slice cut[2] = {{"abc", 3}, {nullptr, 0}};
    EXPECT_EQ(CharSet_CutAtCode(cut, 'x', TOVA_CHARSET_US_ASCII, TOVA_CUT_DROP, tova_false), -1);
    // One byte up to FF: FF alone is no Shift_JIS character, so nothing is found.
    tova_slice single[2] = {{"a\0b", 3}, {nullptr, 0}};
    // Written as two bytes, 00 FF, the code would begin with a NUL and match the one at index 1.
    EXPECT_EQ(CharSet_CutAtCode(single, 0xFF, SJIS, TOVA_CUT_DROP, tova_false), -1);
    // Four bytes at most, of which the first character counts: 12 of 12 34 56 78.
    tova_slice wide[2] = {{"a\x12" "b", 3}, {nullptr, 0}};
    EXPECT_EQ(CharSet_CutAtCode(wide, 0x12345678, TOVA_CHARSET_UTF_8, TOVA_CUT_DROP, tova_false), 1);
    EXPECT_EQ(Text(wide[TOVA_CUT_REST]), "b");
}

TEST_F(Tova2CharSetCutTest, CStringsAndCountedCuts)
{
    tova_slice cut[2] = {{"ab\x82\xA0" "c", 5}, {nullptr, 0}};
    // An empty delimiter matches at once: nothing goes to the token and all five bytes stay in the
    // rest, so the next cut still sees the whole text.
    EXPECT_EQ(CharSet_CutAtCString(cut, "", SJIS, TOVA_CUT_DROP, tova_false), 0);
    EXPECT_EQ(cut[TOVA_CUT_TOKEN].len, 0);
    EXPECT_EQ(cut[TOVA_CUT_REST].len, 5);
    // Three characters, 'a', 'b' and the delimiter itself, in four bytes. The cut for "z" then
    // runs on the remaining "c".
    EXPECT_EQ(CharSet_CutAtCString(cut, "\x82\xA0", SJIS, TOVA_CUT_WITH_TOKEN, tova_false), 3);
    EXPECT_EQ(Text(cut[TOVA_CUT_REST]), "c");
    EXPECT_EQ(CharSet_CutAtCString(cut, "z", SJIS, TOVA_CUT_DROP, tova_false), -1);

    tova_slice counted[2] = {{"\x82\xA0" "A\x82\xA2", 5}, {nullptr, 0}};
    // Two characters take three bytes here, as the first is double-byte.
    EXPECT_EQ(CharSet_CutCharsCount(counted, 2, SJIS), 2);
    EXPECT_EQ(Text(counted[TOVA_CUT_TOKEN]), "\x82\xA0" "A");
}

TEST_F(Tova2CharSetCutTest, ISO2022TextsAreNotCut)
{
    const std::string text = "ab,c";
    tova_slice cut[2] = {{text.data(), 4}, {nullptr, 0}};
    int32_t count = 0;
    // Has to exist before the call, so that the assert is collected for Saw.
    TovaExpectAsserts asserts;
    EXPECT_FALSE(CharSet_CutAtChar(cut, TOVA_CHARSET_ISO_2022_JP, ",", 1, TOVA_CHARSET_US_ASCII, &count, DROP));
    // Compares the text of the asserted condition, so renaming the parameter or rewording the
    // check in the library means changing this string too.
    EXPECT_TRUE(asserts.Saw("!TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(in_charset))"));
    EXPECT_EQ(Text(cut[TOVA_CUT_TOKEN]), text);
    EXPECT_EQ(count, 4);
}

TEST_F(Tova2CharSetCutTest, ISO2022DelimitersAreRefused)
{
    // Being constexpr, it can be used in the lambdas below without a capture.
    constexpr int32_t JIS = TOVA_CHARSET_ISO_2022_JP;
    const struct {
        // The end of the asserted condition. The parameter name in it tells which function's
        // delimiter check fired.
        const char* check;
        std::function<tova_bool(tova_slice*, int32_t*)> cut;
    } rows[] = {
        {"(in_char_charset))",
         [](tova_slice* c, int32_t* n) { return CharSet_CutAtChar(c, SJIS, ",", 1, JIS, n, DROP); }},
        {"(in_ss_charset))", [](tova_slice* c, int32_t* n) { return CharSet_CutAtSS(c, SJIS, ",c", 2, JIS, n, DROP); }},
        {"(in_set_charset))",
         [](tova_slice* c, int32_t* n) {
             return CharSet_CutAtCharsOf(c, SJIS, ",", 1, JIS, nullptr, n, DROP | TOVA_I18N_CUT_AT_MEMBER);
         }},
    };
    // The comma is present, so a false result comes from the refusal and not from a failed search.
    // The whole text becomes the token, four characters in five bytes.
    const std::string text = "a\x82\xA0,c";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.check);
        tova_slice cut[2] = {{text.data(), int32_t(text.size())}, {nullptr, 0}};
        int32_t count = 0;
        TovaExpectAsserts asserts;
        EXPECT_FALSE(row.cut(cut, &count));
        EXPECT_TRUE(asserts.Saw(std::string("!TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo") + row.check));
        EXPECT_EQ(Text(cut[TOVA_CUT_TOKEN]), text);
        EXPECT_EQ(count, 4);
    }
}

TEST_F(Tova2CharSetCutTest, PreparedStringsAreConvertedOnlyWhenNeeded)
{
    const char* text = "\xA4\xA2";
    int32_t length = 2;
    char* block = nullptr;
    // On conversion the pointer and length are replaced and the caller receives a block to free.
    // The text is compared before that block is released.
    ASSERT_TRUE(CharSet_PrepareSS(&text, &length, SJIS, TOVA_CHARSET_EUC_JP, &block));
    ASSERT_TRUE(block);
    EXPECT_EQ(std::string(text, length), "\x82\xA0");
    tova2::tova_std_memory_free(block);

    const char* plain = "abc";
    length = 3;
    // The block variable still holds the freed address, so the null expected next shows that the
    // call clears it when nothing needs converting. "abc" has the same bytes in both sets.
    ASSERT_TRUE(CharSet_PrepareSS(&plain, &length, SJIS, TOVA_CHARSET_UTF_8, &block));
    EXPECT_FALSE(block);
    EXPECT_EQ(std::string(plain, length), "abc");
}

}  // namespace
