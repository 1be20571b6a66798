// Multi-byte text: counting, valid prefixes, cutting, copying, case and comparison.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_japanese.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova_i18n_test_support.h"

namespace {

using i18ntest::Len;

// Sets two measures side by side: the count goes through the whole text, while the boundary length
// stops before the first invalid or cut-off character. For 41 80 42 in set 1 the count is 3,
// because the invalid 80 counts as one, but the valid prefix is only 1 byte and 1 character.
TEST(CharSetText, CountAndBoundary)
{
    const struct {
        const char* name;
        int32_t id;
        std::string bytes;
        int32_t count, valid_bytes, valid_chars;
    } rows[] = {
        {"sjis_incomplete_tail", 1, "\x41\x82\xA0\x82", 2, 3, 2},
        {"sjis_invalid_counts_one", 1, "\x41\x80\x42", 3, 1, 1},
        {"iso2022_escapes_count", 3, "\x1B\x24\x42\x30\x21\x30\x22\x1B\x28\x42", 4, 10, 4},
        {"eucjp_mixed", 2, "\xA4\xA2\x41\x8E\xB1\x8F\xB0\xA1", 4, 8, 4},
        {"utf8_bom_is_invalid", 32, "\xEF\xBB\xBF\x41", 2, 0, 0},
        {"ucs2_by_arithmetic", 35, std::string("\x00\x41\x00", 3), 1, 2, 1},
        {"ucs2_bom_ends_valid_prefix", 35, std::string("\x00\x41\xFE\xFF", 4), 2, 2, 1},
        {"latin1", 4, "\xE9t\xE9", 3, 3, 3},
        {"empty", 1, "", 0, 0, 0},
        {"unknown_id_bytes", 99, "\x82\xA0", 2, 2, 2},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(CharSet_CountChars(r.bytes.data(), Len(r.bytes), r.id), r.count) << r.name;
        int32_t chars = -1;
        EXPECT_EQ(CharSet_BoundaryLength(r.bytes.data(), Len(r.bytes), &chars, r.id), r.valid_bytes) << r.name;
        EXPECT_EQ(chars, r.valid_chars) << r.name;
    }
}

TEST(CharSetText, CountIsCached)
{
    const std::string text = "\x41\x82\xA0";
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, text.data(), Len(text), 1);
    // Initialising leaves the count at -1, meaning not counted yet. Zero could not mark that,
    // because it is the true count of an empty text.
    EXPECT_EQ(scan.fCount, -1);
    EXPECT_EQ(TCharSetScan_CharCount(&scan), 2);
    scan.fCount = 7;  // a second count reads the cache
    EXPECT_EQ(TCharSetScan_CharCount(&scan), 7);
}

TEST(CharSetText, IteratorStopsAtInvalidAndAtTheEnd)
{
    const std::string text = "\x41\x80\x82";
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, text.data(), Len(text), 1);
    TCharSetIterator it;
    TCharSetIterator_Initialize(&scan, &it);
    EXPECT_EQ(TCharSetIterator_Next(&it, tova_true), TOVA_E_OK);
    // With the flag set, an invalid byte is refused and the iterator stays before it at offset 1.
    // The same position is then stepped again with the flag clear, which passes the byte as one
    // character and moves to offset 2.
    EXPECT_EQ(TCharSetIterator_Next(&it, tova_true), TOVA_E_INVAL);
    EXPECT_EQ(it.fByteOffset, 1);
    EXPECT_EQ(TCharSetIterator_Next(&it, tova_false), TOVA_E_OK);
    // A cut-off last character is not passed even with the flag clear: the offset stays at 2 of 3
    // bytes, so a caller can tell how much input is still waiting.
    EXPECT_EQ(TCharSetIterator_Next(&it, tova_false), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(it.fByteOffset, 2);
    EXPECT_EQ(it.fCharIndex, 2);
}

TEST(CharSetText, WholeTextWalksStepAsNextDoesOneByOne)
{
    // Counting and advancing over a whole text take ASCII runs in one loop;
    // on random bytes of every kind of plain set they end where stepping one
    // character at a time ends.
    const int32_t ids[] = {1, 2, 9, 10, 11, 12, 32, 33, 34};  // the sets measured character by character
    uint32_t seed = 7;
    auto next = [&](uint32_t n) {
        // Unsigned arithmetic wraps modulo 2^32 by definition, which this generator relies on. The
        // low eight bits are shifted out before the remainder is taken, as the low bits of such a
        // power-of-two generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int32_t id : ids) {
        for (int round = 0; round < 300; ++round) {
            std::string text(size_t(next(40)), '\0');
            for (char& c : text)
                c = char(next(3) == 0 ? next(0x80) : 0x80 + next(0x80));
            SCOPED_TRACE("set " + std::to_string(id) + " round " + std::to_string(round));
            TCharSetScan scan;
            TCharSetScan_Initialize(&scan, text.data(), Len(text), id);
            TCharSetIterator one;
            TCharSetIterator_Initialize(&scan, &one);
            // This walk is the reference. With the flag clear it goes over invalid bytes, so it
            // ends only at the end of the text or before a cut-off last character.
            while (TCharSetIterator_Next(&one, tova_false) == TOVA_E_OK) {
            }
            EXPECT_EQ(TCharSetScan_CharCount(&scan), one.fCharIndex);
            for (tova_bool by_chars : {tova_false, tova_true}) {
                for (int32_t extra : {0, 1}) {
                    TCharSetIterator all;
                    TCharSetIterator_Initialize(&scan, &all);
                    int32_t passed = -1;
                    const int32_t n = Len(text) + extra;
                    const int32_t r = TCharSetIterator_Advance(&all, n, &passed, by_chars, tova_false);
                    EXPECT_EQ(all.fByteOffset, one.fByteOffset);
                    EXPECT_EQ(all.fCharIndex, one.fCharIndex);
                    EXPECT_EQ(passed, by_chars ? one.fCharIndex : one.fByteOffset);
                    // The call succeeds only if it passed everything asked for. For 41 82 A0 in
                    // set 1 and n = 3, counting bytes passes 3 and succeeds, while counting
                    // characters passes 2 and reports that more is needed; with n = 4 both fall
                    // short.
                    EXPECT_EQ(r, passed < n ? TOVA_E_WOULDBLOCK : TOVA_E_OK);
                }
            }
        }
    }
}

// An advance in a two-byte set moves by whole units only, whichever way it is asked: 3 bytes are
// rounded down to one unit, passing 2 bytes and ending at offset 2 with -2, and 5 characters stop
// after the two whole ones at offset 4, before the stray fifth byte.
TEST(CharSetText, AdvanceFixedWidth)
{
    const std::string text("\x00\x41\x00\x42\x00", 5);  // two and a half UCS-2 units
    const struct {
        const char* name;
        int32_t n;
        bool by_chars;
        int32_t result, passed, offset;
    } rows[] = {
        {"one_char", 1, true, 0, 1, 2},
        {"past_the_end_rounds", 5, true, -2, 2, 4},
        {"odd_bytes_round", 3, false, -2, 2, 2},
        {"even_bytes", 4, false, 0, 4, 4},
        {"zero", 0, true, 0, 0, 0},
    };
    for (const auto& r : rows) {
        TCharSetScan scan;
        TCharSetScan_Initialize(&scan, text.data(), Len(text), 35);
        TCharSetIterator it;
        TCharSetIterator_Initialize(&scan, &it);
        int32_t passed = -1;
        EXPECT_EQ(TCharSetIterator_Advance(&it, r.n, &passed, r.by_chars, tova_true), r.result) << r.name;
        EXPECT_EQ(passed, r.passed) << r.name;
        EXPECT_EQ(it.fByteOffset, r.offset) << r.name;
        if (r.result == -2) {
            EXPECT_EQ(it.fCurBytes, 0) << r.name;
        }
    }
}

// A split cuts a token off the front of the text without breaking a character. Two bytes asked of
// 41 82 A0 42 end inside 82 A0, so the token grows to 3 bytes; five characters asked of 41 82 give
// only the 41, and the lone lead stays in the rest.
TEST(CharSetText, SplitAndMeasure)
{
    const struct {
        const char* name;
        int32_t id;
        std::string bytes;
        int32_t n;
        bool by_chars;
        int32_t result, token_len;
    } rows[] = {
        {"eucjp_two_chars", 2, "\xA4\xA2\x41\x42", 2, true, 3, 3},
        {"sjis_bytes_end_past_n", 1, "\x41\x82\xA0\x42", 2, false, 2, 3},
        {"sjis_more_than_there", 1, "\x41\x82", 5, true, 1, 1},
        {"utf8_by_chars", 32, "\xE3\x81\x82\x41", 1, true, 3, 3},
        {"latin1", 4, "abcdef", 4, true, 4, 4},
    };
    for (const auto& r : rows) {
        TSplitCursor cur = {{r.bytes.data(), Len(r.bytes)}, {nullptr, 0}};
        EXPECT_EQ(CharSet_SplitUnits(&cur, r.n, r.id, r.by_chars), r.result) << r.name;
        EXPECT_EQ(cur.fToken.s, r.bytes.data()) << r.name;
        EXPECT_EQ(cur.fToken.len, r.token_len) << r.name;
        EXPECT_EQ(cur.fRest.s, r.bytes.data() + r.token_len) << r.name;
        EXPECT_EQ(cur.fRest.len, Len(r.bytes) - r.token_len) << r.name;
    }
    TSplitCursor cur = {{"\xA4\xA2\x41\x42", 4}, {nullptr, 0}};
    EXPECT_EQ(CharSet_SplitChars(&cur, 2, 2), 3);
    EXPECT_EQ(CharSet_SplitBytes(&cur, 1, 2), 1);
    EXPECT_EQ(cur.fRest.len, 0);
}

TEST(CharSetText, PrintableAsciiAndMaxSize)
{
    const struct {
        int32_t id;
        std::string bytes;
        bool printable;
    } rows[] = {{1, "abc", true}, {1, "", true}, {1, "ab\n", false}, {1, "a\xB1", false},
                {3, "\x1B\x28\x42\x41", false}, {33, std::string("\x00\x41", 2), false}};
    for (const auto& r : rows) {
        TCharSetScan scan;
        TCharSetScan_Initialize(&scan, r.bytes.data(), Len(r.bytes), r.id);
        EXPECT_EQ(TCharSetScan_IsPrintableAscii(&scan) != 0, r.printable) << r.bytes;
    }
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, "\x41\x82\xA0", 3, 1);
    int32_t len = 0;
    // The size is an upper bound, not the size of the result: this text takes 4 bytes in UTF-8, 41
    // and E3 81 82, against a bound of 12. The source length comes back through len, and a target
    // without a bound to give, here ISO-2022-JP, returns an error instead.
    EXPECT_EQ(TCharSetScan_MaxConvertedSize(&scan, &len, 32), 12);
    EXPECT_EQ(len, 3);
    EXPECT_EQ(TCharSetScan_MaxConvertedSize(&scan, &len, 3), TOVA_E_NOTFOUND);
}

TEST(CharSetText, CopyValid)
{
    const struct {
        const char* name;
        int32_t id;
        std::string in;
        int32_t measured;
        std::string out;
        int32_t consumed;
    } rows[] = {
        {"sjis_replaces_invalid", 1, "\x41\x80\x42", 6, "\x41\x81\x40\x42", 3},
        {"sjis_keeps_incomplete_tail", 1, "\x41\x82", 2, "\x41", 1},
        {"eucjp_bad_third", 2, "\x8F\xB0\x41", 6, "\xA1\xA1\x41", 3},
        {"utf8_bom_replaced", 32, "\xEF\xBB\xBF\x41", 12, "\xEF\xBF\xBD\x41", 4},
        {"iso2022_nil_is_length", 3, "\x1B\x28\x42\x41", 4, "\x1B\x28\x42\x41", 4},
        {"iso2022_invalid_space", 3, "\x1B\x7C\x41", 3, " |A", 3},
        {"ucs2_partial_unit", 35, std::string("\x00\x41\x00", 3), 2, std::string("\x00\x41", 2), 2},
    };
    for (const auto& r : rows) {
        TTextSlice span = {r.in.data(), Len(r.in)};
        EXPECT_EQ(CharSet_CopyValid(nullptr, &span, r.id), r.measured) << r.name;
        EXPECT_EQ(span.len, Len(r.in)) << r.name;
        std::vector<char> buf(size_t(r.measured) + 1, '#');
        const int32_t n = CharSet_CopyValid(buf.data(), &span, r.id);
        EXPECT_EQ(std::string(buf.data(), size_t(n)), r.out) << r.name;
        // The write shortens the span to the input it took. Replaced bytes count as taken, so 41
        // 80 42 gives 3, while a cut-off tail does not: 41 82 gives 1 and leaves the 82 to be read
        // with what follows.
        EXPECT_EQ(span.len, r.consumed) << r.name;
    }
}

TEST(CharSetText, ChangeCase)
{
    const struct {
        const char* name;
        int32_t id;
        std::string in;
        bool upper;
        std::string out;
    } rows[] = {
        {"sjis_ascii_upper", 1, "ab\x82\xA0" "z\x80", true, "AB\x82\xA0" "Z"},
        {"utf8_lower", 32, "A\xC3\x89Z", false, "a\xC3\xA9" "z"},
        {"latin1_through_unicode", 4, "\xE9" "Ab", true, "\xC9" "AB"},
        {"iso2022_keeps_escapes", 3, "\x1B\x28\x42x", true, "\x1B\x28\x42" "X"},
    };
    for (const auto& r : rows) {
        std::vector<char> buf(r.in.size() * 4 + 1);
        const int32_t n = CharSet_CopyChangeCase(r.in.data(), Len(r.in), buf.data(), r.id, r.upper);
        EXPECT_EQ(std::string(buf.data(), size_t(n)), r.out) << r.name;
    }
    char out[4];
    EXPECT_EQ(CharSet_UpperCaseFirst("ab", 2, out, 1), 1);
    EXPECT_EQ(out[0], 'A');
    EXPECT_EQ(CharSet_LowerCaseFirst("\x82", 1, out, 1), 0);
    EXPECT_EQ(CharSet_LowerCaseFirst("\x80", 1, out, 1), 0);
    EXPECT_EQ(CharSet_ChangeCaseFirst("\x82\xA0", 2, out, 1, tova_true), 2);
}

TEST(CharSetText, CompareAcrossSets)
{
    const struct {
        const char* name;
        std::string s;
        int32_t s_id;
        std::string t;
        int32_t t_id;
        // Flag 1 ignores case and flag 2 accepts the second text as a prefix of the first. The
        // prefix test has a direction: abc against ab gives 0, while ab against abc gives -1.
        int32_t flags;
        // In the first row the differing letters give the result, A against a being 0x41 - 0x61 =
        // -32. Across sets the codes are compared in the set of the first text: A4 A4 becomes 82
        // A2, so the result is 0x82A0 - 0x82A2 = -2.
        int32_t result;
        int32_t matched;  // -1: left unwritten
    } rows[] = {
        {"sjis_case", "ABC", 1, "abc", 1, 0, -32, -1},
        {"sjis_nocase", "ABC", 1, "abc", 1, 1, 0, 3},
        {"sjis_invalid_vs_valid", "\x41\x80", 1, "\x41\x41", 1, 0, -1, -1},
        {"latin1_longer", "abc", 4, "ab", 4, 0, 1, 2},
        {"latin1_prefix", "abc", 4, "ab", 4, 2, 0, 2},
        {"latin1_shorter_prefix", "ab", 4, "abc", 4, 2, -1, 2},
        {"utf8_longer", "abc", 32, "ab", 32, 0, 1, 2},
        {"utf8_prefix", "abc", 32, "ab", 32, 2, 0, 2},
        {"utf8_shorter", "ab", 32, "abc", 32, 0, -1, 2},
        {"utf8_shorter_prefix", "ab", 32, "abc", 32, 2, -1, 2},
        {"sjis_vs_eucjp_equal", "\x82\xA0\x41", 1, "\xA4\xA2\x41", 2, 0, 0, 2},
        {"sjis_vs_eucjp_order", "\x82\xA0", 1, "\xA4\xA4", 2, 0, 0x82A0 - 0x82A2, -1},
        {"both_invalid_same", "\x41\x80", 1, "\x41\x80", 1, 0, 0, 1},
        {"both_invalid_differ", "\x80", 1, "\xA0", 1, 0, 0x80 - 0xA0, -1},
        {"both_cut_inside", "\x41\x82", 1, "\x41\x83", 1, 0, -1, -1},
        {"empty_vs_text", "", 4, "a", 4, 0, -1, 0},
    };
    for (const auto& r : rows) {
        // This -1 survives when the comparison ends at two differing characters. A length is
        // written when the texts are equal or one of them runs out, as with abc against ab, which
        // gives 2.
        int32_t matched = -1;
        EXPECT_EQ(CharSet_CompareSS(r.s.data(), Len(r.s), r.s_id, r.t.data(), Len(r.t), r.t_id, &matched, r.flags),
                  r.result)
            << r.name;
        EXPECT_EQ(matched, r.matched) << r.name;
    }
}

class CharSetConvertTest : public TovaTankTest {};

TEST_F(CharSetConvertTest, CharCompareAndConvert)
{
    TCharSetChar a, b;
    CharSet_DecodeChar(&a, "\x82\xA0", 2, 1);
    CharSet_DecodeChar(&b, "\xA4\xA2", 2, 2);
    EXPECT_EQ(CharSetChar_Compare(&a, &b, 0), 0);
    // Into EUC-JP the comparison is by bytes: same length, first differing byte.
    CharSet_DecodeChar(&a, "\xA4\xA4", 2, 2);
    CharSet_DecodeChar(&b, "\x82\xA0", 2, 1);
    EXPECT_EQ(CharSetChar_Compare(&a, &b, 0), 0xA4 - 0xA2);

    CharSet_DecodeChar(&a, "A", 1, 0);
    EXPECT_TRUE(CharSetChar_Convert(&a, 1));  // an ASCII record re-decoded as the target
    EXPECT_EQ(a.fCharSet, 1);
    EXPECT_EQ(a.fKind, TOVA_CHARKIND_ASCII);
    CharSet_DecodeChar(&a, "\x82\xA0", 2, 1);
    EXPECT_TRUE(CharSetChar_Convert(&a, 3));
    EXPECT_EQ(a.fCharSet, 3);
    // When nothing comes out only an ASCII record may still be read as the
    // target, and the stand-in a target writes for a character it lacks is
    // no conversion either; a failed conversion leaves the record as it was.
    const struct {
        const char* name;
        std::string in;
        int32_t from, to;
        bool converts;
    } rows[] = {
        {"no_route", "\xE9", 4, 7, false},
        {"dropped_by_big5", "\x81\x40", 10, 12, false},
        {"sjis_stand_in", "\xE4\xB8\x82", 32, 1, false},
        {"cp1252_replacement", "\xE3\x81\x82", 32, 6, false},
        {"iso2022jp_stand_in", "\xE4\xB8\x82", 32, 3, false},
        {"the_ideographic_space_itself", "\xE3\x80\x80", 32, 1, true},
        {"the_ideographic_space_into_iso2022jp", "\xE3\x80\x80", 32, 3, true},
    };
    for (const auto& r : rows) {
        CharSet_DecodeChar(&a, r.in.data(), Len(r.in), r.from);
        const int32_t before = a.fCharSet;
        EXPECT_EQ(CharSetChar_Convert(&a, r.to) != tova_false, r.converts) << r.name;
        EXPECT_EQ(a.fCharSet, r.converts ? r.to : before) << r.name;
    }
    EXPECT_NE(CharSet_CompareSS("\x81\x40", 2, 1, "\xE4\xB8\x82", 3, 32, nullptr, 0), 0);
}

// An ISO-2022-JP character of a shifted run holds its JIS bytes without the
// escape that shifted it: as a text of its own it is read in that run's set.
TEST_F(CharSetConvertTest, ShiftedISO2022JPCharactersKeepTheirSet)
{
    const struct {
        const char* name;
        std::string in;
        int32_t in_id;
        int32_t to;
        int32_t kind;
        std::string bytes;
    } rows[] = {
        {"kanji_to_sjis", "\x30\x21", 3, 1, TOVA_CHARKIND_JIS_X0208, "\x88\x9F"},
        {"kanji_to_utf8", "\x30\x21", 3, 32, TOVA_CHARKIND_UTF8, "\xE4\xBA\x9C"},
        {"kana_to_sjis", "\x31", 3, 1, TOVA_CHARKIND_JIS_KANA, "\xB1"},
        {"sjis_kanji_in", "\x88\x9F", 1, 3, TOVA_CHARKIND_JIS_X0208, "\x30\x21"},
        {"sjis_kana_in", "\xB1", 1, 3, TOVA_CHARKIND_JIS_KANA, "\x31"},
        {"utf8_fullwidth_in", "\xEF\xBC\xA1", 32, 3, TOVA_CHARKIND_JIS_X0208, "\x23\x41"},
    };
    for (const auto& r : rows) {
        TCharSetChar ch;
        // An ISO-2022-JP character carries no escape of its own, so the decoder's state is set by
        // hand to the run it came from. Read from the initial state, 30 21 would be the two ASCII
        // characters 0 and !.
        if (r.in_id == 3) {
            TISO2022State state;
            TISO2022State_Initialize(&state, 3);
            state.fInUse = r.kind == TOVA_CHARKIND_JIS_KANA ? TOVA_ISO2022_JIS_KANA : TOVA_ISO2022_JISX0208;
            ISO2022JP_DecodeChar(r.in.data(), Len(r.in), &ch, &state);
        } else {
            CharSet_DecodeChar(&ch, r.in.data(), Len(r.in), r.in_id);
        }
        ASSERT_GT(ch.fBytes, 0) << r.name;
        ASSERT_TRUE(CharSetChar_Convert(&ch, r.to)) << r.name;
        EXPECT_EQ(ch.fCharSet, r.to) << r.name;
        EXPECT_EQ(ch.fKind, r.kind) << r.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ch.fData), size_t(std::max(ch.fBytes, 0))), r.bytes)
            << r.name;
    }
    // The bytes 61 62 inside a kanji run are one kanji, not the letters ab. Upper-casing them byte
    // by byte would give 41 42, a different kanji, so the text must come back unchanged, whereas
    // the full-width letter 23 61 does have a partner, 23 41.
    const struct {
        const char* name;
        std::string in;
        bool upper;
        std::string out;
    } cases[] = {
        {"kanji_not_read_as_ascii", "\x1B\x24\x42\x61\x62\x1B\x28\x42", true, "\x1B\x24\x42\x61\x62\x1B\x28\x42"},
        {"fullwidth_letter", "\x1B\x24\x42\x23\x61\x1B\x28\x42", true, "\x1B\x24\x42\x23\x41\x1B\x28\x42"},
    };
    for (const auto& c : cases) {
        std::vector<char> buf(c.in.size() * 4 + 1);
        const int32_t n = CharSet_CopyChangeCase(c.in.data(), Len(c.in), buf.data(), 3, c.upper);
        EXPECT_EQ(std::string(buf.data(), size_t(std::max(n, 0))), c.out) << c.name;
    }
}

TEST(CharSetText, ForEachChar)
{
    const std::string text = "\x41\x80\x82\xA0\x42";
    struct Seen {
        std::vector<int32_t> kinds;
        int32_t stop_after;
    };
    auto collect = [](const TCharSetChar* ch, void* user) -> int32_t {
        Seen* seen = static_cast<Seen*>(user);
        seen->kinds.push_back(ch->fKind);
        return int32_t(seen->kinds.size()) >= seen->stop_after;
    };
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, text.data(), Len(text), 1);
    Seen all{{}, 100};
    EXPECT_EQ(CharSet_ForEachChar(&scan, collect, &all, tova_false), 5);
    // The invalid 80 is passed without a call back, so four characters leave only three kinds. The
    // return value is the byte offset reached, 5 at the end of the text.
    EXPECT_EQ(all.kinds, (std::vector<int32_t>{2, 21, 2}));
    Seen stop{{}, 100};
    EXPECT_EQ(CharSet_ForEachChar(&scan, collect, &stop, tova_true), 1);
    Seen two{{}, 2};
    // A stop reports the offset in front of the character that caused it: the invalid byte is at 1
    // when invalid input stops the walk, and the second character seen, 82 A0, starts at 2.
    EXPECT_EQ(CharSet_ForEachChar(&scan, collect, &two, tova_false), 2);
}

TEST(CharSetText, WideCharacterBytes)
{
    uint8_t out[3];
    EXPECT_EQ(WChar_ToBytes(0x82A0, out), 2);
    EXPECT_EQ(out[0], 0x82);
    EXPECT_EQ(out[1], 0xA0);
    EXPECT_EQ(WChar_ToBytes(0x8FB0A1, out), 3);
    EXPECT_EQ(out[2], 0xA1);
    EXPECT_EQ(WChar_ToBytes(0xB1, out), 1);
    TovaExpectAsserts asserts;
    WChar_ToBytes(0x41, out);
    EXPECT_TRUE(asserts.Saw("in_wc >= 0x80"));
}

}  // namespace

namespace {

// Text operations run on the caller's records only: with a tank up, none of
// them asks it for memory, so none can fail for want of it.
class CharSetTankTest : public TovaTankTest {};

TEST_F(CharSetTankTest, TextOperationsNeverAllocate)
{
    const std::string sjis = "\x41\x80\x82\xA0\xB1\x88\x9F\x0D\x0A\x83\x4B";
    auto op = [&] {
        char buf[128];
        TTextSlice span = {sjis.data(), Len(sjis)};
        bool ok = CharSet_CopyValid(buf, &span, 1) > 0;
        // Each conversion shortens the span to what it took, so it is set back to the full text
        // before the next one.
        span = {sjis.data(), Len(sjis)};
        ok = ok && Japanese_ConvertSS(buf, &span, 3, 1) > 0;
        // The ISO-2022-JP text is copied out of buf because the next conversion writes to buf and
        // would overwrite its own source.
        const std::string iso(buf, 20);
        span = {iso.data(), Len(iso)};
        ok = ok && Japanese_ConvertSS(buf, &span, 2, 3) > 0;
        span = {sjis.data(), Len(sjis)};
        ok = ok && CharSet_ConvertSS(buf, &span, 2, 1) > 0;
        span = {sjis.data(), Len(sjis)};
        ok = ok && Japanese_NarrowSS(buf, &span, 1) > 0;
        ok = ok && CharSet_CountChars(sjis.data(), Len(sjis), 1) == 8;
        ok = ok && CharSet_CopyChangeCase(sjis.data(), Len(sjis), buf, 1, tova_true) > 0;
        ok = ok && CharSet_CompareSS(sjis.data(), Len(sjis), 1, "\xA4\xA2", 2, 2, nullptr, 1) != 0;
        return ok;
    };
    // Zero failures mean no allocation was there to fail. The second check arms a failure for the
    // first allocation and then asks for the attempts, so an operation that allocated but
    // swallowed the error would show up too.
    EXPECT_EQ(TovaFailEachAllocation(op, [] {}), 0);
    TovaFailAllocationAt(1);
    EXPECT_TRUE(op());
    EXPECT_EQ(TovaAllocationAttempts(), 0);
    TovaFailAllocationAt(0);
}

}  // namespace
