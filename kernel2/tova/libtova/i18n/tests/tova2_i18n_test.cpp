// The second line's character sets: table and lookup, stepping, Japanese,
// Unicode, transcoding and the code page 932 converter.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "tova/libtova/i18n/tova_charset_japanese.h"
#include "tova/libtova/i18n/tova_charset_transcode.h"
#include "tova/libtova/i18n/tova_charset_unicode.h"
#include "tova/libtova/testing/tova2_testing.h"

using namespace tova2;

namespace {

// Takes ints so that values above 7F can be listed without narrowing; char(b) keeps the low eight
// bits. Zero bytes survive because the string counts its length: Bytes({0x00, 0x41}) has size 2,
// where a plain literal would end at the zero.
std::string Bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list) s.push_back(char(b));
    return s;
}

// Puts byte strings in a form that a failed comparison can print: two upper-case digits a byte,
// one space between bytes, nothing for an empty string. 88 9F becomes "88 9F".
std::string Hex(const std::string& s)
{
    std::string out;
    static const char* kDigits = "0123456789ABCDEF";
    // The loop variable has to be unsigned: with a signed char the byte 9F would be negative and c
    // >> 4 would index before the digits. As it is, 9F gives digits 9 and 15.
    for (unsigned char c : s) {
        if (!out.empty()) out += ' ';
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// Converts with a size query first, as callers do; checks the query covers the result.
std::string Transcode(const std::string& in, int32_t target, int32_t source, int32_t* out_consumed = nullptr)
{
    // The length goes both ways: the number of input bytes on the call, the number consumed on
    // return.
    int32_t length = int32_t(in.size());
    const int32_t need = CharSet_TranscodeSS(nullptr, in.data(), &length, target, source);
    EXPECT_GE(need, 0);
    // One byte more than the query asked for, so the real call gets a writable buffer even when
    // the size is 0. A negative size is taken as 0 here, after the check above has recorded the
    // failure.
    std::string out(size_t(need > 0 ? need : 0) + 1, '\0');
    // Set again because the query has its own use of the variable and may have written a smaller
    // count back.
    length = int32_t(in.size());
    const int32_t n = CharSet_TranscodeSS(out.data(), in.data(), &length, target, source);
    // The query is an upper bound, not the exact size. For 88 9F 41 B1 from Shift_JIS to EUC-JP it
    // answers 9, three bytes for each of three characters, while the conversion writes 5.
    EXPECT_LE(n, need);
    if (out_consumed != nullptr) *out_consumed = length;
    // Cuts the spare room off. A negative answer turns into an empty string, so a case that
    // expects "" can't by itself tell a dropped character from an error.
    out.resize(size_t(n > 0 ? n : 0));
    return out;
}

// Tests declared with TEST_F on this class run inside the Tova2MemoryTest fixture; those declared
// with plain TEST run without it. A test that uses the tova allocator, like the out-of-memory one
// at the end, belongs here.
class Tova2I18NTest : public Tova2MemoryTest {};

// Bytes through the machine's iconv; empty when it has no mapping.
std::string Iconv(const char* to, const char* from, const std::string& bytes)
{
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, iconv_t(-1)) << from << " -> " << to;
    // EXPECT_NE records the failure but doesn't leave the function, so the bad descriptor has to
    // be kept from iconv here.
    if (cd == iconv_t(-1)) return "";
    // Room for one character each way: bytes must be no longer than 8. The callers pass a single
    // Shift_JIS code or a single UCS-2 unit.
    char in[8], out[8];
    std::copy(bytes.begin(), bytes.end(), in);
    char* ip = in;
    char* op = out;
    size_t il = bytes.size(), ol = sizeof(out);
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // An error and input left over both count as no mapping. A positive result, which iconv gives
    // for inexact conversions, passes, so a caller that wants exact mappings has to convert back
    // and compare.
    if (r == size_t(-1) || il != 0) return "";
    // iconv lowers ol by what it writes: a two-byte result leaves 6 of 8, and 8 - 6 is the length.
    return std::string(out, sizeof(out) - ol);
}

}  // namespace

// ---- Table and lookup -----------------------------------------------------------------------

TEST(Tova2CharSetTable, LookupByNameAndAlias)
{
    // Case doesn't matter, but the whole length does: "Shift_JIS " with its trailing space finds
    // nothing. Aliases such as x-sjis lead to the id of the set itself, and near misses such as
    // utf8 for utf-8 are not found.
    struct Case {
        const char* name;
        int32_t id;  // -1: not found
    } cases[] = {
        {"Shift_JIS", 1}, {"sHIFT_jis", 1}, {"SHIFT_JIS", 1}, {"x-sjis", 1}, {"X-SJIS", 1},
        {"x-euc-jp", 2}, {"ISO8859-1", 4}, {"iso8859-1", 4}, {"ISO8859-2", -1}, {"utf8", -1},
        {"Shift_JIS ", -1}, {"utf-8", 30}, {"ISO-10646-UCS-4_LE", 36}, {"KOI8-R", 17}, {"ISO-8859-15", -1},
    };
    for (const Case& c : cases) {
        const TCharSetInfo* info = CharSetInfo_Lookup(c.name, int32_t(std::char_traits<char>::length(c.name)));
        EXPECT_EQ(info ? info->fBase.fID : -1, c.id) << c.name;
    }
    // The name table alone knows no aliases.
    EXPECT_EQ(CharSetInfo_LookupToken("x-sjis", 6), nullptr);
}

// The eight chains together hold the ids 0 to 36 once each. A new row, a renamed set or a changed
// hash moves an id to another chain, and the stored heads and links must then change with it.
TEST(Tova2CharSetTable, BucketChainsAsStored)
{
    // The chains are part of the stored table: the name hash must put each
    // row in its bucket, in id order.
    const std::vector<std::vector<int>> chains = {
        {15, 16, 22, 32}, {3, 11, 14, 31}, {6, 12, 21}, {0, 1, 7, 9, 13, 20, 26},
        {4, 23, 29, 35},  {2, 10, 24, 27, 28, 30, 36}, {18, 19, 33, 34}, {5, 8, 17, 25},
    };
    for (int32_t b = 0; b < 8; ++b) {
        std::vector<int> got;
        // Follows the stored links from the bucket's head until the end mark 32767. Bucket 2 goes
        // 6, 12, 21 and ends. The ids are collected in link order, so the comparison below checks
        // the order as well as the membership.
        for (int16_t i = CharSetInfo_BucketHead(b); i != 32767; i = CharSetInfo_IDToInfo(i)->fBase.fChain)
            got.push_back(i);
        EXPECT_EQ(got, chains[size_t(b)]) << "bucket " << b;
    }
}

TEST(Tova2CharSetTable, FallbackRecordAndDefaults)
{
    // 37 is the first id past the table, whose rows are 0 to 36. For an id outside the range the
    // lookup gives a filled record and not null, so callers tell an unknown set by its fID of -1.
    for (int32_t id : {37, -5, -1}) {
        const TCharSetInfo* info = CharSetInfo_IDToInfo(id);
        EXPECT_STREQ(info->fBase.fName, "**UNKOWN**");
        EXPECT_EQ(info->fBase.fLength, 10);
        EXPECT_EQ(info->fBase.fID, -1);
        EXPECT_EQ(info->fLangSet, -1);
        EXPECT_EQ(info->fMinBytes, 0);
    }
    // Maps a language set to the character set used for it by default: 1 gives 1 (Shift_JIS), 15
    // gives 30 (UTF-8). 16 is past the range and gives -1.
    EXPECT_EQ(CharSet_LangSetDefault(0), 4);
    EXPECT_EQ(CharSet_LangSetDefault(1), 1);
    EXPECT_EQ(CharSet_LangSetDefault(2), 0);  // not EUC-KR
    EXPECT_EQ(CharSet_LangSetDefault(15), 30);
    EXPECT_EQ(CharSet_LangSetDefault(16), -1);
    EXPECT_TRUE(TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(3)));
    EXPECT_FALSE(TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(1)));
    // A maximum of 0 means that the set has no bound per character, since escape sequences come
    // between characters. Size queries can't multiply by it and have to count, as SizeQueries
    // checks.
    EXPECT_EQ(CharSetInfo_IDToInfo(3)->fMaxBytes, 0);
}

TEST(Tova2CharSetTable, ContextTakesThePreferenceForUnicode)
{
    // The preference is handed over by address. It is a language set, here 1, and stands in when
    // the chosen character set doesn't point to a language.
    int32_t preferred = 1;
    TCharSetContext context;
    TCharSetContext_Initialize(&preferred, &context);
    EXPECT_EQ(context.fCurrent, -1);
    EXPECT_EQ(CharSetInfo_LangSetDefault(&context), 0);
    TCharSetContext_SetCharSet(&context, TOVA_CHARSET_UTF_16LE);
    EXPECT_EQ(context.fCurrent, 32);
    // UTF-16LE belongs to no single language, so the language set comes from the preference, 1.
    // EUC-KR below has a language set of its own, 2, which wins over the preference.
    EXPECT_EQ(context.fLangSet, 1);
    TCharSetContext_SetCharSet(&context, -1);  // unchanged
    EXPECT_EQ(context.fCurrent, 32);
    TCharSetContext_SetCharSet(&context, TOVA_CHARSET_EUC_KR);
    EXPECT_EQ(context.fLangSet, 2);
}

TEST_F(Tova2I18NTest, ContextToArchetype)
{
    TCharSetContext context;
    // No preference is allowed too: null is passed, and the context then starts with neither a
    // character set nor a language to convert to.
    TCharSetContext_Initialize(nullptr, &context);
    // No language set: the printable prefix, its length written back.
    const std::string text = Bytes({'a', ' ', 'b', 0x01, 'c'});
    int32_t length = int32_t(text.size());
    char out[8] = {};
    // The byte 01 is not printable, so "a b" is copied and the length drops from 5 to 3.
    EXPECT_EQ(TCharSetContext_ToArchetype(&context, out, text.data(), &length), 3);
    EXPECT_EQ(length, 3);
    // The call above wrote 3 into the length, so it is set again. Without an output buffer the
    // answer is the full 5: the size is a bound and doesn't look for the unprintable byte.
    length = int32_t(text.size());
    EXPECT_EQ(TCharSetContext_ToArchetype(&context, nullptr, text.data(), &length), 5);
    // EUC-JP page: to Shift_JIS, the language set's archetype.
    TCharSetContext_SetCharSet(&context, TOVA_CHARSET_EUC_JP);
    const std::string euc = Bytes({0xB0, 0xA1, 'A'});
    length = int32_t(euc.size());
    const int32_t n = TCharSetContext_ToArchetype(&context, out, euc.data(), &length);
    // EUC-JP belongs to language set 1, whose default is Shift_JIS. B0 A1 is row 16 cell 1, which
    // Shift_JIS writes as 88 9F; 41 stays as it is.
    EXPECT_EQ(Hex(std::string(out, size_t(n))), "88 9F 41");
}

// ---- Stepping, case and comparison ----------------------------------------------------------

TEST(Tova2CharSetStepping, CountsAndValidPrefix)
{
    // 81 starts a two-byte character but 20 can't end one, so 81 stands alone as one invalid byte.
    // Counting takes it as a character, which makes 41, 81, 20, 42 four; the valid prefix ends
    // before it, at one.
    const std::string sjis = Bytes({0x41, 0x81, 0x20, 0x42});
    EXPECT_EQ(CharSet_CharCount(sjis.data(), 4, TOVA_CHARSET_SHIFT_JIS), 4);
    int32_t chars = -1;
    EXPECT_EQ(CharSet_ValidPrefixSS(sjis.data(), 4, &chars, TOVA_CHARSET_SHIFT_JIS), 1);
    EXPECT_EQ(chars, 1);
    // Counting is cached.
    TCharSetText t;
    TCharSetText_Initialize(&t, sjis.data(), 4, TOVA_CHARSET_SHIFT_JIS);
    // -1 marks a count not taken yet. It can't be 0, which is the right count of an empty text.
    EXPECT_EQ(t.fCharCount, -1);
    EXPECT_EQ(TCharSetText_CharCount(&t), 4);
    EXPECT_EQ(t.fCharCount, 4);
}

TEST(Tova2CharSetStepping, SkipStopsAtPartialAndInvalid)
{
    const std::string utf16 = Bytes({0x00, 0x41, 0x00});
    TCharSetText t;
    TCharSetText_Initialize(&t, utf16.data(), 3, TOVA_CHARSET_UTF_16BE);
    TCharSetCursor c;
    TCharSetCursor_Initialize(&t, &c);
    int32_t count = 0;
    EXPECT_EQ(TCharSetCursor_Skip(&c, 10, &count, tova_false, tova_false), TOVA_CHARSET_E_END);
    // With the fourth argument false the amounts are bytes, so the one character read counts 2.
    // The third byte is half a unit: it ends the skip with the END answer and is not counted.
    EXPECT_EQ(count, 2);
    // Fixed width: arithmetic, a remainder marks a partial character.
    const std::string ucs2 = Bytes({0x00, 0x41, 0x00, 0x42, 0x00});
    // Five bytes are two whole units and one byte over. The first skip takes one unit; the second
    // asks for five, takes the one that is left and stops at position 4 with the END answer, short
    // of the odd byte.
    TCharSetText_Initialize(&t, ucs2.data(), 5, TOVA_CHARSET_UCS_2);
    TCharSetCursor_Initialize(&t, &c);
    EXPECT_EQ(TCharSetCursor_Skip(&c, 1, &count, tova_true, tova_false), 1);
    EXPECT_EQ(c.fPosition, 2);
    EXPECT_EQ(TCharSetCursor_Skip(&c, 5, &count, tova_true, tova_false), TOVA_CHARSET_E_END);
    EXPECT_EQ(c.fPosition, 4);
    TCharSetCursor_Initialize(&t, &c);
    EXPECT_EQ(TCharSetCursor_Skip(&c, 3, &count, tova_false, tova_false), TOVA_CHARSET_E_END);  // 3 bytes: 1 unit and a part
    EXPECT_EQ(c.fPosition, 2);
    // Stop at an invalid sequence only when asked; by bytes a straddling character is taken whole.
    const std::string sjis = Bytes({0x88, 0x9F, 0x80, 0x41});
    // The text is 88 9F, the invalid 80, then 41. Skipping one byte lands inside 88 9F, so both
    // its bytes are taken and the count says 2. The next skip meets 80 at once and leaves the
    // position at 2.
    TCharSetText_Initialize(&t, sjis.data(), 4, TOVA_CHARSET_SHIFT_JIS);
    TCharSetCursor_Initialize(&t, &c);
    EXPECT_EQ(TCharSetCursor_Skip(&c, 1, &count, tova_false, tova_true), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(TCharSetCursor_Skip(&c, 5, &count, tova_true, tova_true), TOVA_CHARSET_E_INVALID);
    EXPECT_EQ(c.fPosition, 2);
    // Decoded first, the invalid sequence is still reported, and the cursor stays.
    TCharSetCursor_Decode(&c);
    // The character at the cursor has been decoded but not stepped over. Next has to use this
    // pending result and still honour its own stop argument: with true it reports the invalid byte
    // and stays, with false it moves past that one byte to 3.
    EXPECT_EQ(c.fPending, 1);
    EXPECT_EQ(TCharSetCursor_Next(&c, tova_true), TOVA_CHARSET_E_INVALID);
    EXPECT_EQ(c.fPosition, 2);
    EXPECT_EQ(TCharSetCursor_Next(&c, tova_false), 0);
    EXPECT_EQ(c.fPosition, 3);
    int32_t chars = 0, bytes = 0;
    // Works on the text from its start, whatever the cursor has done. Two steps cover 88 9F and
    // the invalid 80, so an invalid byte counts as one character and the bytes come to 3.
    EXPECT_EQ(CharSet_SkipChars(&t, 2, &chars, &bytes, tova_true), 3);
    EXPECT_EQ(bytes, 3);
}

TEST(Tova2CharSetStepping, CopyDropsInvalidAndKeepsIncompleteTail)
{
    // 80 is invalid and is left out, yet counts as read. The final 82 may be the first half of a
    // character, so it is not consumed: the length comes back as 4 of 5, and a caller can put that
    // byte before its next piece.
    const std::string sjis = Bytes({0x41, 0x80, 0x82, 0xA0, 0x82});
    int32_t length = int32_t(sjis.size());
    char out[8];
    const int32_t n = CharSet_CopyValidSS(out, sjis.data(), &length, TOVA_CHARSET_SHIFT_JIS);
    EXPECT_EQ(Hex(std::string(out, size_t(n))), "41 82 A0");
    EXPECT_EQ(length, 4);
    // The text goes in as slice 0. The cut moves the first characters to slice 1 and leaves the
    // rest in slice 0; both keep pointing into the same bytes, so the text must outlive them.
    tova_slice cut[2] = {{sjis.data(), 5}, {nullptr, 0}};
    CharSet_CutChars(cut, 3, TOVA_CHARSET_SHIFT_JIS);
    EXPECT_EQ(cut[1].s, sjis.data());
    EXPECT_EQ(cut[1].len, 4);  // 41, the invalid 80, 82 A0
    EXPECT_EQ(cut[0].s, sjis.data() + 4);
    EXPECT_EQ(cut[0].len, 1);
}

TEST(Tova2CharSetStepping, TwoByteQuickTestOfSetsWithoutLengthRules)
{
    // GBK, GB2312 and Big5 have no length rule of their own: the byte classes
    // alone make their two-byte characters.
    struct Case {
        // Each set has one text of valid pairs and one just outside the limits. For GB2312, A0 A1
        // A1 A0 is three characters: A0 can't lead, A1 A1 is a pair, and the last A0 stands alone.
        // In GBK and Big5 a trail of 7F breaks the pair, so 81 7F counts as two.
        std::string text;
        int32_t id, chars;
    } cases[] = {
        {Bytes({0x81, 0x40, 0xFE, 0xFE, 0x81, 0x80, 0x81, 0x7E}), 8, 4},
        {Bytes({0x81, 0x7F, 0x80, 0x40}), 8, 4},
        {Bytes({0xA1, 0xA1, 0xFE, 0xFE}), 7, 2},
        {Bytes({0xA0, 0xA1, 0xA1, 0xA0}), 7, 3},
        {Bytes({0xA1, 0x40, 0xFE, 0x7E, 0xA1, 0xA1, 0xFE, 0xFE}), 10, 4},
        {Bytes({0xA1, 0x7F, 0xA1, 0x80}), 10, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharSet_CharCount(c.text.data(), int32_t(c.text.size()), c.id), c.chars) << Hex(c.text);
    // An id past the table decodes with the fallback, stamped -1.
    TI18NChar ch;
    EXPECT_EQ(CharSet_NextChar(&ch, "a", 1, TOVA_CHARSET_COUNT), 1);
    EXPECT_EQ(ch.fCharSet, -1);
}

TEST(Tova2CharSetStepping, ForEachCharCopiesAndStops)
{
    // A plain character, a two-byte one, the invalid 80 and another plain one. Copying returns all
    // 5 bytes gone over but counts 3 characters and 4 written bytes. When told to stop at invalid
    // input it returns 3, the offset of 80, after 2 characters.
    const std::string sjis = Bytes({0x41, 0x82, 0xA0, 0x80, 0x42});
    TCharSetText t;
    TCharSetText_Initialize(&t, sjis.data(), 5, TOVA_CHARSET_SHIFT_JIS);
    char out[8] = {};
    TCharSetVisitor copy = {0, 0, 0, nullptr, out};
    EXPECT_EQ(CharSet_ForEachChar(&t, &copy, tova_false), 5);
    EXPECT_EQ(copy.fChars, 3);
    EXPECT_EQ(Hex(std::string(out, size_t(copy.fBytes))), "41 82 A0 42");
    TCharSetVisitor upto = {0, 0, 0, nullptr, out};
    EXPECT_EQ(CharSet_ForEachChar(&t, &upto, tova_true), 3);
    EXPECT_EQ(upto.fChars, 2);
    // Mode 1 stops where the procedure answers non-zero.
    int32_t seen = 0;
    // The procedure gets the last field back as its second argument, here the counter. It is
    // called for 41 and for 82 A0 and stops at the latter, so it has run twice, but the returned
    // offset is 1, where the matching character starts.
    TCharSetVisitor find = {1, 0, 0, [](const TI18NChar* ch, void* count) {
                                ++*static_cast<int32_t*>(count);
                                return ch->fKind == TOVA_CHARKIND_JIS_X0208 ? 1 : 0;
                            },
                            &seen};
    EXPECT_EQ(CharSet_ForEachChar(&t, &find, tova_false), 1);
    EXPECT_EQ(seen, 2);
    // An invalid sequence at the very start: -8 in the byte count.
    TCharSetText_Initialize(&t, sjis.data() + 3, 2, TOVA_CHARSET_SHIFT_JIS);
    TCharSetVisitor first = {0, 0, 0, nullptr, out};
    EXPECT_EQ(CharSet_ForEachChar(&t, &first, tova_true), 1);
    EXPECT_EQ(first.fBytes, TOVA_CHARSET_E_INVALID);
}

TEST(Tova2CharSetStepping, CuttingISO2022JPIsReported)
{
    // Must exist before the call: it catches the assertion, so the test can look for the text and
    // go on. In ISO-2022-JP the meaning of a byte depends on the escapes before it, so a piece cut
    // from the middle lacks its state.
    TovaExpectAsserts asserts;
    const std::string text = Bytes({0x41, 0x42});
    tova_slice cut[2] = {{text.data(), 2}, {nullptr, 0}};
    CharSet_CutChars(cut, 1, TOVA_CHARSET_ISO_2022_JP);
    EXPECT_TRUE(asserts.Saw("!TCharSetInfo_DoesUseISO2022(s_info)"));
    EXPECT_EQ(cut[1].len, 1);  // and the cut goes on
}

TEST(Tova2CharSetStepping, CharSizeAndPrintable)
{
    // The size of the first character: 0 for an empty text, -1 when its first byte is invalid,
    // otherwise its bytes in the given set. The same count of bytes can thus mean different
    // things: E9 is a whole character in set 17, while C3 needs A9 in UTF-8.
    struct Case {
        std::string text;
        int32_t id, size;
    } cases[] = {
        {"", 1, 0},
        {Bytes({0x41}), 1, 1},
        {Bytes({0x82, 0xA0}), 1, 2},
        {Bytes({0x80}), 1, -1},
        {Bytes({0xE3, 0x81, 0x82}), 30, 3},
        {Bytes({0xC3, 0xA9}), 30, 2},
        {Bytes({0x00, 0x41}), 31, 2},
        {Bytes({0xE9}), 17, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharSet_CharSize(c.text.data(), int32_t(c.text.size()), c.id), c.size) << Hex(c.text);
    TCharSetText t;
    TCharSetText_Initialize(&t, "ab c", 4, 4);
    EXPECT_TRUE(CharSet_IsPrintableASCII(&t));
    TCharSetText_Initialize(&t, "a\n", 2, 4);
    EXPECT_FALSE(CharSet_IsPrintableASCII(&t));
}

TEST_F(Tova2I18NTest, CaseAcrossSets)
{
    // The distance between cases differs by row in Shift_JIS: full-width a goes from 82 81 to 82
    // 60, 21 lower, and alpha from 83 BF to 83 9F, 20 lower. Cyrillic moves by 30 from 84 70 but
    // by 31 from 84 80, because 7F is left out of the trail bytes. The lead decides as well: 83 60
    // and 83 81 are katakana and must stay.
    struct Case {
        std::string text;
        int32_t id;
        tova_bool upper;
        std::string expected;
    } cases[] = {
        {"aZ1", 1, tova_true, "AZ1"},
        {Bytes({0x82, 0x81, 0x83, 0xBF}), 1, tova_true, Bytes({0x82, 0x60, 0x83, 0x9F})},     // full-width a, alpha
        {Bytes({0x84, 0x70, 0x84, 0x80}), 1, tova_true, Bytes({0x84, 0x40, 0x84, 0x4F})},     // Cyrillic
        {Bytes({0x83, 0x81, 0x84, 0x40}), 1, tova_true, Bytes({0x83, 0x81, 0x84, 0x40})},     // katakana, upper
        {Bytes({0x82, 0x60, 0x83, 0x60}), 1, tova_false, Bytes({0x82, 0x81, 0x83, 0x60})},
        {Bytes({0xA3, 0xE1}), 2, tova_true, Bytes({0xA3, 0xC1})},                             // EUC-JP through Shift_JIS
        {Bytes({0x00, 0x61, 0x00, 0xE9}), 33, tova_true, Bytes({0x00, 0x41, 0x00, 0xE9})},   // only 7-bit letters
        {Bytes({'a', 0xC3, 0xA9}), 30, tova_true, Bytes({'A', 0xC3, 0xA9})},
        {Bytes({0xE9, 'b'}), 4, tova_true, Bytes({0xE9, 'B'})},
    };
    for (const Case& c : cases) {
        int32_t length = int32_t(c.text.size());
        char out[16];
        const int32_t n = CharSet_CaseTextSS(out, c.text.data(), &length, c.id, c.upper);
        EXPECT_EQ(Hex(std::string(out, size_t(n))), Hex(c.expected)) << Hex(c.text);
        EXPECT_EQ(length, int32_t(c.text.size())) << Hex(c.text);
    }
    int32_t length = 3;
    // Without an output buffer the call answers the size and leaves the length at the full input.
    EXPECT_EQ(CharSet_CaseTextSS(nullptr, "abc", &length, 0, tova_true), 3);
    EXPECT_EQ(length, 3);
    char one[4];
    EXPECT_EQ(CharSet_UpperChar("b", 1, one, 0), 1);
    EXPECT_EQ(one[0], 'B');
    // An empty input is not an error: it gives 0 bytes.
    EXPECT_EQ(CharSet_LowerChar("", 0, one, 0), 0);
}

TEST_F(Tova2I18NTest, CompareTexts)
{
    // Receives the number of characters compared. "abc" against "ABCD" with case ignored runs
    // through three before the first text ends, and the shorter text is the lesser.
    int32_t counted = 0;
    EXPECT_EQ(CharSet_CompareSS("abc", 3, 4, "ABCD", 4, 5, &counted, 1), -1);
    EXPECT_EQ(counted, 3);
    EXPECT_EQ(CharSet_CompareSS("abc", 3, 4, "ABC", 3, 1, nullptr, 1), 0);
    EXPECT_NE(CharSet_CompareSS("abc", 3, 4, "ABC", 3, 1, nullptr, 0), 0);
    // With flag 2 the texts are equal when the first begins with the second. The order of the
    // arguments matters: "abcd" matches "abc", but "abc" is still less than "abcd".
    EXPECT_EQ(CharSet_CompareSS("abcd", 4, 1, "abc", 3, 1, nullptr, 2), 0);
    EXPECT_LT(CharSet_CompareSS("abc", 3, 1, "abcd", 4, 1, nullptr, 2), 0);
    int32_t chars = 0;
    // Japanese characters compare by code; across sets through UCS-2.
    const std::string a = Bytes({0x88, 0x9F}), b = Bytes({0x88, 0xA0});
    EXPECT_LT(CharSet_CompareSS(a.data(), 2, 1, b.data(), 2, 1, &chars, 0), 0);
    EXPECT_EQ(chars, 1);
    const std::string utf8 = Bytes({0xE4, 0xBA, 0x9C}), euc = Bytes({0xB0, 0xA1});
    // Both are U+4E9C: E4 BA 9C carries the bits 4, 3A and 1C, and B0 A1 is the same kanji in
    // EUC-JP. The following EUC-JP code, B0 A2, must then differ, which shows that the values are
    // compared and not just the lengths.
    EXPECT_EQ(CharSet_CompareSS(utf8.data(), 3, 30, euc.data(), 2, 2, nullptr, 0x10), 0);
    const std::string euc_next = Bytes({0xB0, 0xA2});
    EXPECT_NE(CharSet_CompareSS(utf8.data(), 3, 30, euc_next.data(), 2, 2, nullptr, 0x10), 0);
    // By code: first byte times 256 plus the second.
    const std::string c = Bytes({0x89, 0x40});
    // The answer is the difference itself and not just a sign: 889F - 8940 is -161. Callers should
    // test for below, equal to or above zero.
    EXPECT_EQ(CharSet_CompareSS(a.data(), 2, 1, c.data(), 2, 1, nullptr, 0), 0x889F - 0x8940);
    // A multi-byte set against a single-byte one goes by characters: 88 9F is
    // one Shift_JIS character but two Latin-1 ones.
    EXPECT_NE(CharSet_CompareSS(a.data(), 2, 1, a.data(), 2, 4, &chars, 0), 0);
    EXPECT_EQ(chars, 1);
    // A valid character against an invalid sequence: the valid side is greater.
    const std::string bad = Bytes({0x80});
    EXPECT_GT(CharSet_CompareSS("A", 1, 1, bad.data(), 1, 1, nullptr, 0), 0);
}

TEST_F(Tova2I18NTest, ConvertOneCharacter)
{
    TI18NChar ch;
    CharSet_NextChar(&ch, "\x88\xEA", 2, TOVA_CHARSET_SHIFT_JIS);
    // The character is converted in place: its bytes, length and set are all replaced. 88 EA
    // becomes U+4E00, which is E4 B8 80 in UTF-8. When there is no mapping the call answers false
    // and the set stays as it was.
    EXPECT_TRUE(TI18NChar_Convert(&ch, TOVA_CHARSET_UTF_8));
    EXPECT_EQ(ch.fCharSet, TOVA_CHARSET_UTF_8);
    EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(ch.fData), size_t(ch.fBytes))), "E4 B8 80");
    // A half-width kana has no US-ASCII form, and is not read as its byte either.
    CharSet_NextChar(&ch, "\xB1", 1, TOVA_CHARSET_SHIFT_JIS);
    EXPECT_FALSE(TI18NChar_Convert(&ch, TOVA_CHARSET_US_ASCII));
    EXPECT_EQ(ch.fCharSet, TOVA_CHARSET_SHIFT_JIS);
}

TEST(Tova2CharSetGuess, DispatchByLanguageSet)
{
    // -2 says the guesser ran but couldn't decide, as for plain ASCII; -1 comes for language set
    // 2, where no guess is made. A UTF-16 text is found by its mark or, without one, by its zero
    // bytes: 00 41 00 is taken as big-endian despite the half unit at its end.
    struct Case {
        std::string text;
        int32_t langset;
        int32_t id, confidence;
    } cases[] = {
        {Bytes({0xFE, 0xFF, 0x00, 0x41}), 15, 31, 100},
        {Bytes({0xFF, 0xFE, 0x41, 0x00}), 15, 32, 100},
        {Bytes({0x00, 0x41, 0x00}), 15, 31, 100},
        {"abc", 15, -2, 0},
        {Bytes({0xE3, 0x81, 0x82}), 15, 30, 100},
        {Bytes({0xEF, 0xBB, 0xBF, 'a'}), 15, -2, 0},
        {Bytes({0xEF, 0xBB, 0xBF, 0xE3, 0x81, 0x82}), 15, 30, 100},  // the mark is neither good nor bad
        {Bytes({0xFE, 0xFF}), 15, 31, 100},
        {"", 15, -2, 0},
        {"abc", 2, -1, 0},
    };
    for (const Case& c : cases) {
        // A value that no case expects, so a confidence that was never written can't pass for a
        // right one. It is compared below just where a set was chosen.
        int32_t confidence = -7;
        EXPECT_EQ(CharSet_Guess(c.langset, c.text.data(), int32_t(c.text.size()), tova_false, &confidence), c.id)
            << Hex(c.text);
        if (c.id >= 0) {
            EXPECT_EQ(confidence, c.confidence) << Hex(c.text);
        }
    }
    // Bad bytes decide only with force, and only when fewer than the good.
    const std::string mixed = Bytes({0xE3, 0x81, 0x82, 0xE3, 0x81, 0x82, 0x80});
    EXPECT_EQ(Unicode_Guess(mixed.data(), 7, tova_false, nullptr), -2);
    int32_t confidence = 0;
    EXPECT_EQ(Unicode_Guess(mixed.data(), 7, tova_true, &confidence), 30);
    // Six bytes are good and one is bad, in a text of seven: (6 - 1) * 100 / 7 is 71 in integer
    // division.
    EXPECT_EQ(confidence, (6 - 1) * 100 / 7);
}

// ---- Japanese -------------------------------------------------------------------------------

TEST(Tova2Japanese, DecodersByKind)
{
    // The length tells three outcomes apart: positive for a character, 0 for one cut off by the
    // end, negative for invalid bytes to pass over. 8F A1 41 gives -2 because the third byte is
    // wrong and has to be read again as the letter A, while 8E 41 gives -1 for the same reason.
    struct Case {
        std::string text;
        int32_t id, kind, length;
    } cases[] = {
        {Bytes({0x82, 0xA0}), 1, 21, 2},       {Bytes({0x82, 0x20}), 1, 0, -1},
        {Bytes({0xB1}), 1, 20, 1},             {Bytes({0xF0, 0x40}), 1, 23, 2},
        {Bytes({0x82}), 1, 0, 0},              {Bytes({0xA0}), 1, 0, -1},
        {Bytes({0x8F, 0xA1, 0x41}), 2, 0, -2}, {Bytes({0x8F, 0xA1, 0xA1}), 2, 22, 3},
        {Bytes({0x8E, 0xB1}), 2, 20, 2},       {Bytes({0x8E, 0x41}), 2, 0, -1},
        {Bytes({0xB0, 0xA1}), 2, 21, 2},       {Bytes({0x90}), 2, 0, -1},
    };
    for (const Case& c : cases) {
        TI18NChar ch;
        CharSet_NextChar(&ch, c.text.data(), int32_t(c.text.size()), c.id);
        EXPECT_EQ(ch.fBytes, c.length) << Hex(c.text);
        if (c.length > 0) {
            EXPECT_EQ(ch.fKind, c.kind) << Hex(c.text);
        }
        // The set is stamped on the character even when the bytes are invalid or incomplete.
        EXPECT_EQ(ch.fCharSet, c.id);
    }
}

TEST(Tova2Japanese, ISO2022JPDecodesWithShiftState)
{
    const std::string text = Bytes({0x1B, 0x24, 0x42, 0x30, 0x21, 0x1B, 0x28, 0x42, 0x41});
    // One state serves the whole text. The escape 1B 24 42 changes it, and just because of that
    // the next call reads 30 21 as one kanji; with a fresh state each time those bytes would be
    // two ASCII characters.
    TISO2022State state;
    TISO2022State_Initialize(&state, 3);
    std::vector<std::pair<int, int>> got;  // kind, length
    // The position moves by the decoded length alone, so the loop ends only if each call gives a
    // positive one. That holds for this well-formed text; with a 0 for a cut-off character it
    // would stand still.
    for (int32_t at = 0; at < int32_t(text.size());) {
        TI18NChar ch;
        JIS_Decode(text.data() + at, int32_t(text.size()) - at, &ch, &state);
        got.push_back({ch.fKind, ch.fBytes});
        at += ch.fBytes;
    }
    // Two designations of three bytes, one two-byte character and one ASCII letter: 3 + 2 + 3 + 1
    // covers the nine bytes.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{6, 3}, {21, 2}, {6, 3}, {2, 1}}));
    // Escape sequences of control functions are no designation: the ESC alone is invalid.
    const std::string ls2 = Bytes({0x1B, 'n', 0x41});
    TI18NChar ch;
    TISO2022State_Initialize(&state, 3);
    JIS_Decode(ls2.data(), 3, &ch, &state);
    EXPECT_EQ(ch.fBytes, -1);
    EXPECT_EQ(state.fG0, 0);
}

TEST(Tova2Japanese, MakeSequence)
{
    // The kind chooses the place and the extra value the set. 6 with 4 gives 1B 24 42 for G0, 7
    // with 4 puts 29 in between for G1, and 8 uses 2A for G2. Kind 10 makes the shifts, one byte
    // or an escape; an extra value without a sequence, 11, gives length 0.
    struct Case {
        int32_t kind, extra;
        std::string expected;
    } cases[] = {
        {6, 4, Bytes({0x1B, 0x24, 0x42})},       {7, 4, Bytes({0x1B, 0x24, 0x29, 0x42})},
        {6, 2, Bytes({0x1B, 0x28, 0x49})},       {8, 1, Bytes({0x1B, 0x2A, 0x4A})},
        {6, 3, Bytes({0x1B, 0x24, 0x40})},       {10, -3, Bytes({0x0F})},
        {10, 2, Bytes({0x1B, 'n'})},             {10, 11, ""},
    };
    for (const Case& c : cases) {
        TI18NChar ch = {};
        ch.fKind = c.kind;
        ch.fExtra = c.extra;
        ISO2022_MakeSequence(&ch);
        EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(ch.fData), size_t(ch.fBytes))), Hex(c.expected))
            << c.kind << "/" << c.extra;
    }
}

TEST_F(Tova2I18NTest, JapaneseConversions)
{
    // Row and cell stay the same and just their spelling changes: 30 21 is B0 A1 in EUC-JP, with
    // 80 added to each byte, and 88 9F in Shift_JIS. Output in ISO-2022-JP ends back in ASCII.
    // Half-width kana gain the prefix 8E in EUC-JP. 8F A1 A1 has no Shift_JIS code, so it is
    // dropped and the 41 after it is kept.
    struct Case {
        std::string text;
        int32_t source, target;
        std::string expected;
    } cases[] = {
        {Bytes({0x1B, 0x24, 0x42, 0x30, 0x21, 0x1B, 0x28, 0x42, 0x41}), 3, 1, Bytes({0x88, 0x9F, 0x41})},
        {Bytes({0x88, 0x9F}), 1, 3, Bytes({0x1B, 0x24, 0x42, 0x30, 0x21, 0x1B, 0x28, 0x42})},
        {Bytes({0xB1}), 1, 3, Bytes({0x1B, 0x28, 0x49, 0x31, 0x1B, 0x28, 0x42})},
        {Bytes({0x88, 0x9F, 0xB1, 0x41}), 1, 2, Bytes({0xB0, 0xA1, 0x8E, 0xB1, 0x41})},
        {Bytes({0xB0, 0xA1, 0x8E, 0xB1, 0x8F, 0xA1, 0xA1, 0x41}), 2, 1, Bytes({0x88, 0x9F, 0xB1, 0x41})},
        {Bytes({0xF0, 0x40, 0x41}), 1, 2, Bytes({0x41})},               // user-defined: dropped
        {Bytes({0x0E, 0x41, 0x1B}), 1, 3, Bytes({0x41})},                 // no stray shifts
        {Bytes({0x1B, 0x28, 0x49, 0x31, 0x1B, 0x28, 0x42}), 3, 2, Bytes({0x8E, 0xB1})},
        // Kana bytes past 5F would become Shift_JIS lead bytes: dropped.
        {Bytes({0x1B, 0x28, 0x49, 0x31, 0x60, 0x1B, 0x28, 0x42, 0x41}), 3, 1, Bytes({0xB1, 0x41})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(Transcode(c.text, c.target, c.source)), Hex(c.expected)) << Hex(c.text);
}

TEST_F(Tova2I18NTest, ISO2022JPUnfinishedRunIsNotConsumed)
{
    const std::string alone = Bytes({0x1B, 0x24, 0x42, 0x30, 0x21});
    int32_t consumed = int32_t(alone.size());
    char buffer[8];
    EXPECT_EQ(Japanese_Convert(buffer, alone.data(), &consumed, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_ISO_2022_JP), 0);
    // Nothing is written or consumed, although 30 21 is a whole character. A later call starts
    // with a fresh state, so it has to see the designation again; if the five bytes counted as
    // read, the rest of the run would be taken for ASCII.
    EXPECT_EQ(consumed, 0);
    const std::string text = Bytes({0x41, 0x1B, 0x24, 0x42, 0x30, 0x21});
    int32_t length = int32_t(text.size());
    char out[8];
    const int32_t n = Japanese_Convert(out, text.data(), &length, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_ISO_2022_JP);
    // Reading goes back to the last place where the text was in ASCII, just after the 41. The
    // kanji already read is given up and will be converted when the run comes again with its end.
    EXPECT_EQ(length, 1);
    EXPECT_EQ(Hex(std::string(out, size_t(n))), "41");
    // Back in ASCII the whole text is taken.
    const std::string closed = text + Bytes({0x1B, 0x28, 0x42});
    length = int32_t(closed.size());
    EXPECT_EQ(Japanese_Convert(out, closed.data(), &length, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_ISO_2022_JP), 3);
    EXPECT_EQ(length, int32_t(closed.size()));
}

TEST_F(Tova2I18NTest, HalfWidth)
{
    // A voiced kana becomes two characters, the plain kana and the mark: 83 4B gives B6 DE. In
    // EUC-JP each of these needs the prefix 8E, so A5 AC grows from two bytes to four, and an
    // output buffer as long as the input is not enough. 83 8E has no half-width form and stays.
    struct Case {
        std::string text;
        int32_t id;
        std::string expected;
    } cases[] = {
        {Bytes({0x83, 0x4B}), 1, Bytes({0xB6, 0xDE})},
        {Bytes({0x83, 0x8E}), 1, Bytes({0x83, 0x8E})},
        {Bytes({0x83, 0x94}), 1, Bytes({0xB3, 0xDE})},
        {Bytes({0x82, 0x4F, 0x82, 0x60, 0x82, 0x81, 0x81, 0x40, 0x81, 0x42}), 1, Bytes({'0', 'A', 'a', ' ', 0xA1})},
        {Bytes({0x88, 0x9F, 0xF0, 0x40}), 1, Bytes({0x88, 0x9F, 0xF0, 0x40})},
        {Bytes({0xA5, 0xAC, 0xA3, 0xB1}), 2, Bytes({0x8E, 0xB6, 0x8E, 0xDE, '1'})},
    };
    for (const Case& c : cases) {
        int32_t length = int32_t(c.text.size());
        char out[16];
        const int32_t n = CharSet_ToHalfWidth(out, c.text.data(), &length, c.id);
        EXPECT_EQ(Hex(std::string(out, size_t(n))), Hex(c.expected)) << Hex(c.text);
    }
}

TEST(Tova2Japanese, LineBreakClasses)
{
    // Class 1 holds closing marks and small kana, class 2 opening brackets and signs such as the
    // yen, class 0 the rest. A lead of 0 stands for a single-byte character. The two widths can
    // differ: the half-width percent sign is 0, the full-width one (81 93) is 1.
    struct Case {
        int lead, byte, klass;
    } cases[] = {
        {0, '!', 1}, {0, ')', 1}, {0, '}', 1}, {0, 0xA1, 1}, {0, 0xA6, 0}, {0, 0xB0, 1}, {0, '(', 2},
        {0, 0xA2, 2}, {0, '%', 0}, {0, 'a', 0}, {0x82, 0x9F, 1}, {0x82, 0xA0, 0}, {0x83, 0x96, 1},
        {0x81, 0x41, 1}, {0x81, 0x5C, 1}, {0x81, 0x65, 2}, {0x81, 0x66, 1}, {0x81, 0x7A, 1},
        {0x81, 0x8F, 2}, {0x81, 0x90, 2}, {0x81, 0x91, 1}, {0x81, 0x92, 2}, {0x81, 0x93, 1},
        {0x81, 0xF1, 1}, {0x88, 0x9F, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SJIS_LineBreakClass(uint8_t(c.lead), uint8_t(c.byte)), c.klass) << c.lead << " " << c.byte;
}

TEST(Tova2Japanese, Counters)
{
    // The letters count without a zero, a as 1 to z as 26. 52 is 1 * 26 + 26, so "az", and 53
    // starts "ba". 702 is 26 * 26 + 26, the last two-letter value, and 703 needs a third letter. 0
    // has no letters at all.
    struct Case {
        int32_t n;
        const char* lower;
    } cases[] = {{1, "a"}, {26, "z"}, {27, "aa"}, {52, "az"}, {53, "ba"}, {702, "zz"}, {703, "aaa"}, {0, ""}};
    for (const Case& c : cases) {
        // Zeroed for each case, so the string comparison finds an end whether or not the function
        // writes one.
        char out[8] = {};
        EXPECT_EQ(Counter_LowerAlpha(out, c.n), int32_t(std::char_traits<char>::length(c.lower)));
        EXPECT_STREQ(out, c.lower);
        EXPECT_EQ(Counter_LowerAlpha(nullptr, c.n), int32_t(std::char_traits<char>::length(c.lower)));
    }
    char out[4] = {};
    EXPECT_EQ(Counter_UpperAlpha(nullptr, 0), 0);
    EXPECT_EQ(Counter_UpperAlpha(out, 28), 2);
    EXPECT_STREQ(out, "AB");
}

TEST(Tova2Japanese, CharacterClasses)
{
    // The codes sit mostly at the edges of their ranges: 81 40 and 81 AC are the two ends of the
    // first run of symbols and 81 AD lies just past it. The half-width kana B1 belongs to none of
    // the four classes, so IsKatakana means the full-width ones.
    struct Case {
        std::string text;
        int32_t id;
        bool symbol, digit, hiragana, katakana;
    } cases[] = {
        {Bytes({0x81, 0x40}), 1, true, false, false, false},  {Bytes({0x81, 0xAC}), 1, true, false, false, false},
        {Bytes({0x81, 0xAD}), 1, false, false, false, false}, {Bytes({0x82, 0x4F}), 1, false, true, false, false},
        {Bytes({0x82, 0x9F}), 1, false, false, true, false},  {Bytes({0x82, 0xF1}), 1, false, false, false, false},
        {Bytes({0x83, 0x96}), 1, false, false, false, true},  {Bytes({0xA2, 0xAE}), 2, true, false, false, false},
        {Bytes({0xA4, 0xF3}), 2, false, false, true, false},  {Bytes({0xA5, 0xF6}), 2, false, false, false, true},
        {Bytes({0xA3, 0xB9}), 2, false, true, false, false},  {Bytes({0xB1}), 1, false, false, false, false},
    };
    for (const Case& c : cases) {
        TI18NChar ch;
        CharSet_NextChar(&ch, c.text.data(), int32_t(c.text.size()), c.id);
        EXPECT_EQ(bool(TI18NChar_IsJapaneseSymbol(&ch)), c.symbol) << Hex(c.text);
        EXPECT_EQ(bool(TI18NChar_IsFullWidthDigit(&ch)), c.digit) << Hex(c.text);
        EXPECT_EQ(bool(TI18NChar_IsHiragana(&ch)), c.hiragana) << Hex(c.text);
        EXPECT_EQ(bool(TI18NChar_IsKatakana(&ch)), c.katakana) << Hex(c.text);
    }
    // ISO-2022-JP form: row 4 cell 1.
    TI18NChar jis = {};
    // In this set the character holds its plain seven-bit bytes: 24 - 20 is row 4 and 21 - 20 is
    // cell 1. The class tests have to work from row and cell, since the same kana is 82 9F in
    // Shift_JIS and A4 A1 in EUC-JP.
    jis.fCharSet = 3, jis.fKind = 21, jis.fBytes = 2, jis.fData[0] = 0x24, jis.fData[1] = 0x21;
    EXPECT_TRUE(TI18NChar_IsHiragana(&jis));
}

TEST(Tova2Japanese, Guessers)
{
    // "ありがとう" in each form, and plain ASCII, which decides nothing.
    const std::string sjis = Bytes({0x82, 0xA0, 0x82, 0xE8, 0x82, 0xAA, 0x82, 0xC6, 0x82, 0xA4});
    const std::string euc = Bytes({0xA4, 0xA2, 0xA4, 0xEA, 0xA4, 0xAC, 0xA4, 0xC8, 0xA4, 0xA6});
    const std::string jis = Bytes({0x1B, 0x24, 0x42, 0x24, 0x22, 0x24, 0x6A, 0x24, 0x2C, 0x24, 0x48, 0x24, 0x26,
                                   0x1B, 0x28, 0x42});
    // Both guessers share one signature and must agree on a clear text. Their thresholds differ,
    // though, as the two tests that follow show, so five characters are used here.
    for (auto guess : {Japanese_Guess, CharSet_GuessJapanese}) {
        int32_t confidence = 0;
        EXPECT_EQ(guess(sjis.data(), int32_t(sjis.size()), tova_false, &confidence), 1);
        EXPECT_EQ(guess(euc.data(), int32_t(euc.size()), tova_false, &confidence), 2);
        EXPECT_EQ(guess(jis.data(), int32_t(jis.size()), tova_false, &confidence), 3);
        EXPECT_EQ(confidence, 100);
        EXPECT_EQ(guess("abc", 3, tova_false, &confidence), -2);
    }
    // The dispatcher sends language set 1 to a Japanese guesser. Passing null for the confidence
    // is allowed.
    EXPECT_EQ(CharSet_Guess(1, sjis.data(), int32_t(sjis.size()), tova_false, nullptr), 1);
}

TEST(Tova2Japanese, GuessByScoreAndInvalidBytes)
{
    // Confidence is the share of the good bytes in the whole text: 4 * 100 / 18 is 22 in the last
    // case, although the answer is the same as for the pure text. Cyrillic is valid in Shift_JIS
    // but adds no score, so even force can't decide it.
    struct Case {
        std::string text;
        tova_bool force;
        int32_t id, confidence;
    } cases[] = {
        {Bytes({0x8A, 0xBF, 0x8E, 0x9A}), tova_false, 1, 100},            // first-level kanji
        {Bytes({0xB4, 0xC1, 0xBB, 0xFA}), tova_false, 2, 100},            // the same in EUC-JP
        {Bytes({0x9F, 0x40, 0x9F, 0x41}), tova_false, 1, 100},            // second-level kanji
        {Bytes({0x84, 0x40, 0x84, 0x41}), tova_true, -2, 0},              // Cyrillic scores nothing
        // Two kanji and 14 invalid bytes: weight 15, value 15, enough.
        {Bytes({0x8A, 0xBF, 0x8E, 0x9A, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                0x80}),
         tova_false, 1, 4 * 100 / 18},
    };
    for (const Case& c : cases) {
        int32_t confidence = -7;
        EXPECT_EQ(Japanese_Guess(c.text.data(), int32_t(c.text.size()), c.force, &confidence), c.id) << Hex(c.text);
        if (c.id >= 0) {
            EXPECT_EQ(confidence, c.confidence) << Hex(c.text);
        }
    }
    // With 32 invalid bytes the weight is 1: a value of 1 decides only when forced.
    std::string weak = Bytes({0x8A, 0xBF, 0x8E, 0x9A});
    // Makes 36 bytes, of which 4 are good. More invalid bytes lower the weight of the score, and
    // at this point the result depends on the force argument.
    weak.append(32, char(0x80));
    EXPECT_EQ(Japanese_Guess(weak.data(), int32_t(weak.size()), tova_false, nullptr), -2);
    EXPECT_EQ(Japanese_Guess(weak.data(), int32_t(weak.size()), tova_true, nullptr), 1);
}

TEST(Tova2Japanese, OperatorGuessNeedsThreeClassifiedCharacters)
{
    const std::string three = Bytes({0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4});
    const std::string two = Bytes({0x82, 0xA0, 0x82, 0xA2});
    int32_t confidence = 0;
    // Three hiragana are enough. With two the answer is undecided and the confidence is written as
    // 0; force then takes the same set at 99, so a full 100 is kept for the unforced case.
    // Japanese_Guess decides on two kanji without force.
    EXPECT_EQ(CharSet_GuessJapanese(three.data(), 6, tova_false, &confidence), 1);
    EXPECT_EQ(confidence, 100);
    EXPECT_EQ(CharSet_GuessJapanese(two.data(), 4, tova_false, &confidence), -2);
    EXPECT_EQ(confidence, 0);
    EXPECT_EQ(CharSet_GuessJapanese(two.data(), 4, tova_true, &confidence), 1);
    EXPECT_EQ(confidence, 99);
}

// ---- Unicode --------------------------------------------------------------------------------

TEST(Tova2Unicode, UTF8Lengths)
{
    // The fourth value is the length that the lead byte announces, 0 for a byte that announces
    // none. C1 81 would spell 41 in two bytes and is refused whole, -2. C3 41 loses just its lead,
    // -1, so the A is still read. The mark EF BB BF has a kind of its own but a negative length,
    // so it is passed over like invalid bytes.
    struct Case {
        std::string text;
        int32_t length, kind, subkind;
    } cases[] = {
        {Bytes({0xC1, 0x81}), -2, 0, 2},         {Bytes({0xE0, 0x80, 0x80}), -3, 0, 3},
        {Bytes({0xF4, 0x90, 0x80, 0x80}), 4, 11, 4}, {Bytes({0xE3, 0x81}), 0, 0, 3},
        {Bytes({0xEF, 0xBB, 0xBF}), -3, 12, 3},  {Bytes({0x80}), -1, 0, 0},
        {Bytes({0xC3, 0x41}), -1, 0, 2},         {Bytes({0xF0, 0x8F, 0x80, 0x80}), -4, 0, 4},
        {Bytes({0xED, 0xA0, 0x80}), 3, 11, 3},   {Bytes({0x7F}), 1, 1, 0},
    };
    for (const Case& c : cases) {
        TI18NChar ch;
        UTF8_Decode(c.text.data(), int32_t(c.text.size()), &ch);
        EXPECT_EQ(ch.fBytes, c.length) << Hex(c.text);
        if (c.length > 0 || c.kind == 12) {
            EXPECT_EQ(ch.fKind, c.kind) << Hex(c.text);
        }
        EXPECT_EQ(ch.fExtra, c.subkind) << Hex(c.text);
        int32_t kind = 0;
        // The length function has to agree with the full decoder on each case, or code that steps
        // by length would land elsewhere than code that decodes.
        EXPECT_EQ(UTF8_CharLength(c.text.data(), int32_t(c.text.size()), &kind), c.length) << Hex(c.text);
    }
}

TEST(Tova2Unicode, WideDecoders)
{
    // D8 3D must be followed by a low unit: with DE 00 it makes one character of four bytes, at
    // the end of the text it gives 0 to wait for more, and before 00 41 it is refused alone, -2,
    // so the A survives. A byte order mark has a kind but a negative length. The stamp is listed
    // apart because set 36 leaves 35 in the character.
    struct Case {
        std::string text;
        int32_t id, length, kind, stamp;
    } cases[] = {
        {Bytes({0xD8, 0x3D, 0xDE, 0x00}), 31, 4, 13, 31}, {Bytes({0x3D, 0xD8, 0x00, 0xDE}), 32, 4, 13, 32},
        {Bytes({0xD8, 0x3D, 0x00, 0x41}), 31, -2, 0, 31}, {Bytes({0xD8, 0x3D}), 31, 0, 0, 31},
        {Bytes({0xFE, 0xFF}), 31, -2, 15, 31},            {Bytes({0xFF, 0xFE}), 32, -2, 15, 32},
        {Bytes({0xE6, 0x3E}), 31, 2, 16, 31},             {Bytes({0xDC, 0x00}), 31, 2, 14, 31},
        {Bytes({0xD8, 0x00}), 33, 2, 14, 33},             {Bytes({0x00, 0x00, 0xFE, 0xFF}), 35, -4, 18, 35},
        {Bytes({0x00, 0xE0, 0x00, 0x00}), 36, 4, 19, 35}, {Bytes({0x01, 0x00, 0x00, 0x00}), 35, 4, 17, 35},
    };
    for (const Case& c : cases) {
        TI18NChar ch;
        CharSet_IDToCodec(c.id)->fDecode(c.text.data(), int32_t(c.text.size()), &ch);
        EXPECT_EQ(ch.fBytes, c.length) << Hex(c.text);
        // A kind of 0 in the table means that the kind is not checked for that case.
        if (c.kind) {
            EXPECT_EQ(ch.fKind, c.kind) << Hex(c.text);
        }
        EXPECT_EQ(ch.fCharSet, c.stamp) << Hex(c.text);
    }
}

TEST_F(Tova2I18NTest, UnicodeConversions)
{
    // E3 81 82 is 3, 01 and 02 put together, U+3042; the little-endian sets write it as 42 30.
    // Surrogate pairs become one four-byte UTF-8 character, while the way from UTF-8 to UTF-16
    // drops such a character and keeps the 41. A byte order mark is not carried over.
    struct Case {
        std::string text;
        int32_t source, target;
        std::string expected;
    } cases[] = {
        {Bytes({0xD8, 0x3D, 0xDE, 0x00}), 31, 30, Bytes({0xF0, 0x9F, 0x98, 0x80})},
        {Bytes({0x3D, 0xD8, 0x00, 0xDE}), 32, 30, Bytes({0xF0, 0x9F, 0x98, 0x80})},
        {Bytes({0xF0, 0x9F, 0x98, 0x80, 0x41}), 30, 31, Bytes({0x00, 0x41})},
        {Bytes({0xFE, 0xFF, 0x00, 0x41}), 33, 30, Bytes({0x41})},
        {Bytes({0xE3, 0x81, 0x82}), 30, 34, Bytes({0x42, 0x30})},
        {Bytes({0xE3, 0x81, 0x82}), 30, 36, Bytes({0x42, 0x30, 0x00, 0x00})},
        {Bytes({0x42, 0x30, 0x00, 0x00}), 36, 35, Bytes({0x00, 0x00, 0x30, 0x42})},
        {Bytes({0x00, 0x01, 0xF6, 0x00}), 35, 30, Bytes({0xF0, 0x9F, 0x98, 0x80})},
        {Bytes({0x00, 0x41, 0x00}), 33, 30, Bytes({0x41})},
        {Bytes({0xC3, 0xA9, 0x80, 0x41}), 30, 33, Bytes({0x00, 0xE9, 0x00, 0x41})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(Transcode(c.text, c.target, c.source)), Hex(c.expected)) << Hex(c.text);
    int32_t consumed = 0;
    Transcode(Bytes({0x41, 0xE3, 0x81}), 33, 30, &consumed);
    // E3 81 lacks its third byte, so just the 41 is consumed and the two bytes wait for the next
    // piece.
    EXPECT_EQ(consumed, 1);
    // The intermediate carries this line's UCS-4 ids.
    TI18NChar ch, wide;
    UTF8_Decode("\xE3\x81\x82", 3, &ch);
    // The last argument chooses the byte order of the result: false gives the little-endian form
    // with its id, true the big-endian one. The id on the character has to go with the order of
    // its bytes.
    UTF8_CharToUCS4(&ch, &wide, tova_false);
    EXPECT_EQ(wide.fCharSet, TOVA_CHARSET_UCS_4_LE);
    EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(wide.fData), 4)), "42 30 00 00");
    UTF8_CharToUCS4(&ch, &wide, tova_true);
    EXPECT_EQ(wide.fCharSet, TOVA_CHARSET_UCS_4);
}

// ---- Transcoding and code page 932 ----------------------------------------------------------

TEST_F(Tova2I18NTest, CodePage932)
{
    // Both directions are listed because they are not always each other's reverse: a code that the
    // page holds twice comes back as one chosen form, so U+2170 gives FA 40. Pictograms use
    // private values, F8 9F for U+E63E, while F0 40 and U+E000 have no partner and are dropped.
    struct Case {
        std::string text;
        int32_t source, target;
        std::string expected;
    } cases[] = {
        {Bytes({0x88, 0xEA}), 1, 33, Bytes({0x4E, 0x00})},
        {Bytes({0x4E, 0x00}), 33, 1, Bytes({0x88, 0xEA})},
        {Bytes({0xFF, 0x01}), 33, 1, Bytes({0x81, 0x49})},
        {Bytes({0xFF, 0xE5}), 33, 1, Bytes({0x81, 0x8F})},
        {Bytes({0x24, 0x60}), 33, 1, Bytes({0x87, 0x40})},
        {Bytes({0x81, 0x60}), 1, 33, Bytes({0xFF, 0x5E})},   // the code page's wave dash
        {Bytes({0xFF, 0x5E}), 33, 1, Bytes({0x81, 0x60})},
        {Bytes({0x30, 0x1C}), 33, 1, ""},                    // not in the code page
        {Bytes({0x00, 0xA5}), 33, 1, ""},
        {Bytes({0xFA, 0x40}), 1, 33, Bytes({0x21, 0x70})},   // IBM extension row
        {Bytes({0x21, 0x70}), 33, 1, Bytes({0xFA, 0x40})},
        {Bytes({0xED, 0x40}), 1, 30, Bytes({0xE7, 0xBA, 0x8A})},
        {Bytes({0xF8, 0x9F}), 1, 33, Bytes({0xE6, 0x3E})},   // pictogram
        {Bytes({0xE7, 0x57}), 33, 1, Bytes({0xF9, 0xFC})},
        {Bytes({0xF0, 0x40}), 1, 33, ""},                    // other user-defined codes: none
        {Bytes({0xE0, 0x00, 0x00, 0x41}), 33, 1, Bytes({0x41})},
        {Bytes({0x00, 0x5C, 0x00, 0x7E}), 33, 1, Bytes({0x5C, 0x7E})},
        {Bytes({0x00, 0x4E}), 34, 1, Bytes({0x88, 0xEA})},
        {Bytes({0xFF, 0x61}), 33, 1, Bytes({0xA1})},
        {Bytes({0xB0, 0xA1}), 2, 33, Bytes({0x4E, 0x9C})},
        {Bytes({0x4E, 0x9C}), 33, 2, Bytes({0xB0, 0xA1})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(Transcode(c.text, c.target, c.source)), Hex(c.expected))
            << Hex(c.text) << " " << c.source << "->" << c.target;
}

TEST(Tova2Custom, ShiftJISIsCodePage932)
{
    // Every two-byte code both ways against the machine's code page 932, but
    // for its private-use values (only the pictograms map there).
    for (uint32_t lead = 0x81; lead <= 0xFC; ++lead) {
        // A0 to DF don't start a two-byte character; the kana there are single bytes. F0 to F9 are
        // the user-defined rows, where iconv gives private-use values that the converter under
        // test doesn't share.
        if ((lead >= 0xA0 && lead < 0xE0) || (lead >= 0xF0 && lead <= 0xF9)) continue;
        for (uint32_t trail = 0x40; trail <= 0xFC; ++trail) {
            // 7F is not a trail byte in Shift_JIS.
            if (trail == 0x7F) continue;
            const std::string sjis = Bytes({int(lead), int(trail)});
            std::string want = Iconv("UCS-2BE", "CP932", sjis);
            // Some leads outside the skipped rows may still map to private-use values in iconv.
            // Those count as no mapping, so the converter has to give nothing for them.
            if (want.size() == 2 && uint8_t(want[0]) >= 0xE0 && uint8_t(want[0]) <= 0xF8) want.clear();
            TI18NChar ch, ucs2;
            SJIS_Decode(sjis.data(), 2, &ch);
            SJIS_CharToUCS2(&ch, &ucs2);
            // ASSERT stops at the first wrong code, which keeps one broken row from printing
            // thousands of lines.
            ASSERT_EQ(Hex(std::string(reinterpret_cast<char*>(ucs2.fData), size_t(ucs2.fBytes))), Hex(want))
                << Hex(sjis);
        }
    }
    // Starts above ASCII and leaves out surrogates and the private-use area, D800 to F8FF, for
    // which the pictograms are checked by cases in the CodePage932 test.
    for (uint32_t v = 0x80; v <= 0xFFFF; ++v) {
        if (v >= 0xD800 && v <= 0xF8FF) continue;
        const std::string unit = Bytes({int(v >> 8), int(v & 0xFF)});
        std::string want = Iconv("CP932", "UCS-2BE", unit);
        // Where the code page only fits a look-alike, it has no mapping.
        if (!want.empty() && Iconv("UCS-2BE", "CP932", want) != unit) want.clear();
        TI18NChar ch, sjis;
        UCS2BE_Decode(unit.data(), 2, &ch);
        UCS2_CharToSJIS(&ch, &sjis);
        // The length can be negative when there is no mapping, so it is cut to 0 before it becomes
        // a size; otherwise it would turn into a huge unsigned number.
        ASSERT_EQ(Hex(std::string(reinterpret_cast<char*>(sjis.fData), size_t(sjis.fBytes > 0 ? sjis.fBytes : 0))),
                  Hex(want))
            << Hex(unit);
    }
}

TEST(Tova2Custom, SupportedEncodings)
{
    struct Case {
        int32_t source, target, mapped_source, mapped_target, result;
    } cases[] = {
        {3, 3, 1, 1, 1}, {1, 40, 1, -1, -1}, {6, 30, -1, 30, 1}, {8, 5, 8, 5, 1}, {-1, 0, -1, 0, 1},
        {5, 8, 5, 8, 1}, {36, 33, 36, 33, 1}, {33, 36, 33, 36, 1},
    };
    for (const Case& c : cases) {
        // Copies, because the call writes the sets it will really use back into both. ISO-2022-JP,
        // 3, is handled as Shift_JIS, 1, and an id without a converter becomes -1.
        int32_t s = c.source, t = c.target;
        const int32_t r = tovaUCSSupportedEncodingCustom(&s, &t);
        EXPECT_EQ(s, c.mapped_source);
        EXPECT_EQ(t, c.mapped_target);
        // Just the refusal has a fixed value. For a supported pair the code promises no more than
        // an answer other than 0.
        if (c.result < 0) {
            EXPECT_EQ(r, -1);
        }
        else EXPECT_NE(r, 0);
    }
    // 33 is big-endian UCS-2, the form in which the tests pass text between the two custom
    // converters.
    EXPECT_EQ(tovaUCSGetPreferredEncodingCustom(), 33);
}

TEST_F(Tova2I18NTest, CustomConvertersWithoutFunctionsCopy)
{
    const std::string gbk = Bytes({0xB0, 0xA1, 0x80});
    int32_t consumed = 0;
    char out[8];
    const int32_t n = tovaUCSConvToUCSCustom(gbk.data(), 3, TOVA_CHARSET_GBK, out, TOVA_CHARSET_UCS_2, &consumed);
    // Without a conversion function the valid bytes are copied unchanged, so the output is not
    // real Unicode. The invalid 80 at the end is still left out.
    EXPECT_EQ(Hex(std::string(out, size_t(n))), "B0 A1");
    const std::string jis = Bytes({0x1B, 0x28, 0x42, 0x41});
    EXPECT_EQ(tovaUCSConvToUCSCustom(jis.data(), 4, TOVA_CHARSET_ISO_2022_JP, out, TOVA_CHARSET_UCS_2, &consumed), 4);
    // A character without a mapping is dropped and the text goes on.
    const std::string ucs2 = Bytes({0xE0, 0x00, 0x4E, 0x00});
    EXPECT_EQ(tovaUCSConvFromUCSCustom(ucs2.data(), 4, TOVA_CHARSET_UCS_2, out, TOVA_CHARSET_SHIFT_JIS, &consumed), 2);
    EXPECT_EQ(Hex(std::string(out, 2)), "88 EA");
}

TEST_F(Tova2I18NTest, TranscodeAcrossLanguageSets)
{
    // Latin-1 and windows-1252 share E9, so it passes between 4 and 5, but Shift_JIS has no such
    // letter and it is dropped. 80 in windows-1252 is the euro sign, E2 82 AC, while 81 is
    // unassigned there and goes. A character without a form in the target doesn't stop the text.
    struct Case {
        std::string text;
        int32_t source, target;
        std::string expected;
    } cases[] = {
        {Bytes({0x63, 0x61, 0x66, 0xE9}), 4, 5, Bytes({0x63, 0x61, 0x66, 0xE9})},
        {Bytes({0x63, 0x61, 0x66, 0xE9}), 4, 1, Bytes({0x63, 0x61, 0x66})},
        {Bytes({0xE4, 0xB8, 0x80, 0x41}), 30, 3, Bytes({0x1B, 0x24, 0x42, 0x30, 0x6C, 0x1B, 0x28, 0x42, 0x41})},
        {Bytes({0xE4, 0xB8, 0x80, 0x41}), 30, 6, Bytes({0xE4, 0xB8, 0x80, 0x41})},
        {Bytes({0x41, 0x80}), 40, 1, Bytes({0x41})},                       // unknown source: copied (as Shift_JIS)
        {Bytes({0x41, 0x80}), 1, 40, Bytes({0x41})},                       // unknown target: the source's
        {Bytes({0x88, 0xEA, 0x80, 0x41}), 1, 30, Bytes({0xE4, 0xB8, 0x80, 0x41})},
        {Bytes({0x1B, 0x24, 0x42, 0x30, 0x6C, 0x1B, 0x28, 0x42}), 3, 30, Bytes({0xE4, 0xB8, 0x80})},
        {Bytes({0x80, 0x9F}), 5, 30, Bytes({0xE2, 0x82, 0xAC, 0xC5, 0xB8})},  // windows-1252 high range
        {Bytes({0x81, 0x41}), 5, 30, Bytes({0x41})},
        {Bytes({0x41, 0xE9}), 0, 30, Bytes({0x41})},                       // US-ASCII: high bytes dropped
        {Bytes({0xE9, 0x41}), 4, 2, Bytes({0x41})},
        {Bytes({0xB0, 0xA1}), 2, 4, ""},
        {Bytes({0x00, 0x4E, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00}), 36, 1, Bytes({0x88, 0xEA, 0x41})},
        {Bytes({0x88, 0xEA}), 1, 36, Bytes({0x00, 0x4E, 0x00, 0x00})},
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), 30, 3, ""},                    // no Shift_JIS form: dropped, consumed
        // GBK has no converter functions: its bytes pass the pivot as UCS-2
        // units (B0A1, a Hangul syllable) and have no Shift_JIS form.
        {Bytes({0xB0, 0xA1}), 8, 1, ""},
    };
    for (const Case& c : cases) {
        int32_t consumed = -1;
        EXPECT_EQ(Hex(Transcode(c.text, c.target, c.source, &consumed)), Hex(c.expected))
            << Hex(c.text) << " " << c.source << "->" << c.target;
        // Dropped characters count as read. A caller that goes on from the consumed position would
        // otherwise meet the same character again and again.
        EXPECT_EQ(consumed, int32_t(c.text.size())) << Hex(c.text) << " " << c.source << "->" << c.target;
    }
    // The engine on equal sets: a copy up to a character the text ends inside.
    const std::string cut = Bytes({0x41, 0x88});
    int32_t consumed = -1;
    char out[4];
    EXPECT_EQ(tovaI18NConvertCustom(out, cut.data(), 2, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_SHIFT_JIS, &consumed), 1);
    EXPECT_EQ(consumed, 1);
}

TEST_F(Tova2I18NTest, ISO2022JPKeepsItsShiftAcrossAnInvalidByte)
{
    // The byte 80 inside a double-byte run is dropped; the run goes on.
    const std::string jis = Bytes({0x1B, 0x24, 0x42, 0x30, 0x21, 0x80, 0x30, 0x22, 0x1B, 0x28, 0x42});
    // After the invalid byte 30 22 is still a kanji, 88 A0. If the state fell back to ASCII there,
    // it would come out as the digit 0 and a quotation mark. The way to UTF-8 goes through other
    // steps and must keep the state too.
    EXPECT_EQ(Hex(Transcode(jis, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_ISO_2022_JP)), "88 9F 88 A0");
    int32_t consumed = 0;
    EXPECT_EQ(Hex(Transcode(jis, TOVA_CHARSET_UTF_8, TOVA_CHARSET_ISO_2022_JP, &consumed)), "E4 BA 9C E5 94 96");
    EXPECT_EQ(consumed, int32_t(jis.size()));
}

TEST_F(Tova2I18NTest, SizeQueries)
{
    const std::string sjis = Bytes({0x88, 0x9F, 0x41, 0xB1});
    int32_t consumed = 0;
    // The text has three characters, 88 9F, 41 and B1, and EUC-JP can take up to three bytes for
    // one: 3 * 3 is 9. The real output is five bytes.
    EXPECT_EQ(tovaI18NConvertCustom(nullptr, sjis.data(), 4, TOVA_CHARSET_EUC_JP, TOVA_CHARSET_SHIFT_JIS, &consumed), 9);
    EXPECT_EQ(consumed, 4);
    // ISO-2022-JP has no bound per character: the exact count, escapes included.
    EXPECT_EQ(tovaI18NConvertCustom(nullptr, sjis.data(), 4, TOVA_CHARSET_ISO_2022_JP, TOVA_CHARSET_SHIFT_JIS,
                                    &consumed),
              int32_t(Transcode(sjis, TOVA_CHARSET_ISO_2022_JP, TOVA_CHARSET_SHIFT_JIS).size()));
    // The kana run starts straight from ASCII, and the end returns to ASCII again, so three
    // characters need sixteen bytes, twelve of them in four escapes. A bound by character width
    // alone would be far too small.
    EXPECT_EQ(Hex(Transcode(sjis, TOVA_CHARSET_ISO_2022_JP, TOVA_CHARSET_SHIFT_JIS)),
              "1B 24 42 30 21 1B 28 42 41 1B 28 49 31 1B 28 42");
}

TEST_F(Tova2I18NTest, SizeOfACopyIsTheLength)
{
    // Equal sets, or a source without a set, are copied: the size is the text's.
    const std::string utf8 = Bytes({0xE3, 0x81, 0x82, 0x41});
    int32_t length = 4;
    EXPECT_EQ(CharSet_TranscodeSS(nullptr, utf8.data(), &length, TOVA_CHARSET_UTF_8, TOVA_CHARSET_UTF_8), 4);
    length = 4;
    EXPECT_EQ(CharSet_TranscodeSS(nullptr, utf8.data(), &length, TOVA_CHARSET_UTF_8, 40), 4);
    EXPECT_EQ(length, 4);
}

TEST_F(Tova2I18NTest, SizeQueryCoversACopyIntoANarrowerSet)
{
    // No route leads from UTF-8 to EUC-KR: the bytes are copied, so the size
    // must count them, not one byte per EUC-KR character.
    const std::string utf8 = Bytes({0xE4, 0xB8, 0x80, 0x41});
    // Four bytes hold two characters here. The size has to cover what the call below really does,
    // a copy of all four bytes, or a buffer made from the query would be overrun.
    const int32_t need = tovaI18NConvertCustom(nullptr, utf8.data(), 4, TOVA_CHARSET_EUC_KR, TOVA_CHARSET_UTF_8, nullptr);
    char out[8];
    const int32_t written = tovaI18NConvertCustom(out, utf8.data(), 4, TOVA_CHARSET_EUC_KR, TOVA_CHARSET_UTF_8, nullptr);
    EXPECT_EQ(written, 4);
    EXPECT_GE(need, written);
    // ISO-2022-JP gives no width per character: the size is counted.
    const std::string jis = Bytes({0x1B, 0x24, 0x42, 0x30, 0x21, 0x30, 0x22, 0x30, 0x23, 0x1B, 0x28, 0x42});
    EXPECT_EQ(tovaI18NConvertCustom(nullptr, jis.data(), 12, TOVA_CHARSET_EUC_KR, TOVA_CHARSET_ISO_2022_JP, nullptr),
              6);
}

TEST_F(Tova2I18NTest, IncompleteTailIsLeftForTheNextPiece)
{
    int32_t consumed = 0;
    EXPECT_EQ(Hex(Transcode(Bytes({0x88, 0xEA, 0x88}), 30, 1, &consumed)), "E4 B8 80");
    // The last 88 could start a character, so it is left. This differs from an invalid byte, which
    // is dropped and counted as consumed.
    EXPECT_EQ(consumed, 2);
    EXPECT_EQ(Hex(Transcode(Bytes({0x41, 0xE4, 0xB8}), 1, 30, &consumed)), "41");
    EXPECT_EQ(consumed, 1);
    // An ISO-2022-JP text that ends inside a double-byte run is taken again
    // from its designation, across language sets too.
    EXPECT_EQ(Hex(Transcode(Bytes({0x41, 0x1B, 0x24, 0x42, 0x30, 0x21}), 30, 3, &consumed)), "41");
    EXPECT_EQ(consumed, 1);
}

TEST_F(Tova2I18NTest, ChainFailsCleanlyWithoutMemory)
{
    // Fill the area so that the chain's scratch buffers cannot be had.
    std::vector<void*> held;
    while (void* p = tova2::tova_std_memory_alloc(64 * 1024)) held.push_back(p);
    while (void* p = tova2::tova_std_memory_alloc(16)) held.push_back(p);
    // Going from UTF-8 to ISO-2022-JP takes more than one step, with scratch memory in between.
    // The output buffer is on the stack, so the exhausted area affects just the converter's own
    // requests.
    const std::string utf8 = Bytes({0xE4, 0xB8, 0x80});
    char out[16];
    // The answer has to be the negative error and not a count: 0 would look like a text whose
    // characters were all dropped.
    EXPECT_EQ(tovaI18NConvertCustom(out, utf8.data(), 3, TOVA_CHARSET_ISO_2022_JP, TOVA_CHARSET_UTF_8, nullptr),
              TOVA_I18N_E_NOMEM);
    // Gives the whole area back before the fixture ends; the blocks are held just to leave no room
    // of 16 bytes or more during the call.
    for (void* p : held) tova2::tova_std_memory_free(p);
}
