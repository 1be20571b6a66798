// Japanese conversions: the character rules, ISO-2022-JP streams, round trips over
// every mapped JIS X 0208 cell, narrowing and line-breaking classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include <string>
#include <vector>

#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_japanese.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova_i18n_test_support.h"

namespace {

#include "tova_i18n_jis_cells.inc"

using i18ntest::ConvertCase;
using i18ntest::Len;

// Measures, converts into a buffer of exactly that size and checks the two agree.
std::string Convert(const std::string& in, int32_t target, int32_t source, int32_t* consumed = nullptr)
{
    const i18ntest::Converted c = i18ntest::ConvertMeasured(Japanese_ConvertSS, in, target, source, 1);
    // The number of input bytes used, which is less than the input length when the text ends in an
    // unfinished character or escape.
    if (consumed != nullptr) *consumed = c.consumed;
    return c.out;
}

// Builds by hand the record that decoding would give, so a rule can be tested without the decoder
// and with input such as a lone lead byte.
TCharSetChar Record(int32_t id, int32_t kind, std::initializer_list<uint8_t> bytes)
{
    TCharSetChar ch = {};
    ch.fCharSet = id;
    ch.fKind = kind;
    // fBytes serves as the write position and the final count, which works only because the record
    // was zeroed first.
    for (uint8_t b : bytes) ch.fData[ch.fBytes++] = b;
    return ch;
}

std::string Bytes(const TCharSetChar& ch)
{
    // A decoder marks invalid input with a negative count. Such a record gives an empty string
    // here; cast to size_t directly, the count would become enormous.
    return std::string(reinterpret_cast<const char*>(ch.fData), size_t(ch.fBytes > 0 ? ch.fBytes : 0));
}

TEST(JapaneseConvert, CharacterRules)
{
    using Rule = void (*)(const TCharSetChar*, TCharSetChar*);
    const struct {
        const char* name;
        // The rules work by arithmetic. JIS 30 21 becomes 88 9F: (30 - 21) / 2 + 81 is 88, and as
        // the row byte 30 is even the second byte is 21 + 7E = 9F. EUC-JP only adds 80 to both
        // bytes, giving B0 A1. All numbers are hexadecimal.
        Rule rule;
        TCharSetChar in;
        // Empty means the character is dropped. ESC, SO and SI are dropped on the way to JIS
        // because they would switch character sets in an ISO-2022 stream, while a line feed
        // passes. User-defined characters are dropped too, having no JIS form.
        std::string out;
        int32_t out_id;
    } rows[] = {
        {"jis_to_sjis_3021", JISChar_ToSJIS, Record(3, 21, {0x30, 0x21}), "\x88\x9F", 1},
        {"jis_to_sjis_2422", JISChar_ToSJIS, Record(3, 21, {0x24, 0x22}), "\x82\xA0", 1},
        {"jis_to_sjis_kana", JISChar_ToSJIS, Record(3, 20, {0x31}), "\xB1", 1},
        {"jis_to_sjis_ascii", JISChar_ToSJIS, Record(3, 2, {0x41}), "A", 1},
        {"sjis_to_jis_eaa4", SJISChar_ToJIS, Record(1, 21, {0xEA, 0xA4}), "\x74\x26", 3},
        {"sjis_to_jis_esc_dropped", SJISChar_ToJIS, Record(1, 1, {0x1B}), "", 3},
        {"sjis_to_jis_so_dropped", SJISChar_ToJIS, Record(1, 1, {0x0E}), "", 3},
        {"sjis_to_jis_lf_kept", SJISChar_ToJIS, Record(1, 1, {0x0A}), "\n", 3},
        {"sjis_to_jis_user_area", SJISChar_ToJIS, Record(1, 23, {0xF0, 0x40}), "", 3},
        {"sjis_to_euc_kana", SJISChar_ToEUCJP, Record(1, 20, {0xB1}), "\x8E\xB1", 2},
        {"sjis_to_euc_user_area", SJISChar_ToEUCJP, Record(1, 23, {0xF0, 0x40}), "", 2},
        {"euc_to_sjis_x0212_space", EUCJPChar_ToSJIS, Record(2, 22, {0x8F, 0xB0, 0xA1}), "\x81\x40", 1},
        {"euc_to_sjis_kana", EUCJPChar_ToSJIS, Record(2, 20, {0x8E, 0xB1}), "\xB1", 1},
        {"euc_to_sjis_low_byte", EUCJPChar_ToSJIS, Record(2, 21, {0xB0, 0x21}), "", 1},
        {"euc_to_sjis_short", EUCJPChar_ToSJIS, Record(2, 21, {0xB0}), "", 1},
        {"euc_to_jis_kana", EUCJPChar_ToJIS, Record(2, 20, {0x8E, 0xB1}), "\x31", 3},
        {"euc_to_jis_si_dropped", EUCJPChar_ToJIS, Record(2, 1, {0x0F}), "", 3},
        {"jis_to_euc_kana", JISChar_ToEUCJP, Record(3, 20, {0x31}), "\x8E\xB1", 2},
        {"jis_to_euc_kanji", JISChar_ToEUCJP, Record(3, 21, {0x30, 0x21}), "\xB0\xA1", 2},
    };
    for (const auto& r : rows) {
        // Left uninitialized, so a rule has to set the byte count and the set itself, for a
        // dropped character as well.
        TCharSetChar out;
        r.rule(&r.in, &out);
        EXPECT_EQ(Bytes(out), r.out) << r.name;
        EXPECT_EQ(out.fCharSet, r.out_id) << r.name;
        if (out.fBytes > 0) {
            // The kind carries over except for 22, the three-byte EUC-JP character: it comes out
            // as the two-byte ideographic space 81 40 and so takes kind 21.
            EXPECT_EQ(out.fKind, r.in.fKind == 22 ? 21 : r.in.fKind) << r.name;
        }
    }
}

TEST(JapaneseConvert, Texts)
{
    // The columns are name, input, source, target, output and bytes used. Source stands before
    // target here, the reverse of the argument order of Convert. A redundant escape is not silent:
    // ESC ( B at the very start gives one 81 40, and a second ESC $ B in a row gives two.
    const ConvertCase rows[] = {
        {"iso_kanji_to_sjis", "\x1B\x24\x42\x30\x21\x1B\x28\x42\x41", 3, 1, "\x88\x9F\x41", 9},
        {"iso_kanji_to_euc", "\x1B\x24\x42\x30\x21\x1B\x28\x42\x41", 3, 2, "\xB0\xA1\x41", 9},
        {"iso_redundant_ascii_start", "\x1B\x28\x42\x41", 3, 1, "\x81\x40\x41", 4},
        {"iso_repeated_designation", "\x1B\x24\x42\x1B\x24\x42\x30\x21\x1B\x28\x42", 3, 1,
         "\x81\x40\x81\x40\x88\x9F", 11},
        {"iso_control_in_two_byte_run", "\x1B\x24\x42\x30\x21\x0A\x1B\x28\x42", 3, 1, "\x88\x9F\x81\x40\x0A", 9},
        {"iso_control_in_two_byte_run_euc", "\x1B\x24\x42\x30\x21\x0A\x1B\x28\x42", 3, 2, "\xB0\xA1\xA1\xA1\x0A", 9},
        {"iso_ends_shifted_waits", "\x41\x1B\x24\x42\x30\x21", 3, 1, "\x41", 1},
        {"iso_katakana", "\x1B\x28\x49\x31\x32\x1B\x28\x42", 3, 1, "\xB1\xB2", 8},
        // Bytes that are no JIS character give nothing, never a lead byte that
        // would take the next character's first byte into a kanji.
        {"iso_katakana_mode_lower_case_dropped", "\x1B\x28\x49\x31\x7A\x1B\x28\x42\x41", 3, 1, "\xB1\x41", 9},
        {"iso_katakana_mode_lower_case_dropped_euc", "\x1B\x28\x49\x31\x7A\x1B\x28\x42\x41", 3, 2,
         "\x8E\xB1\x41", 9},
        {"iso_two_byte_space_pair_dropped", "\x1B\x24\x42\x20\x21\x30\x21\x1B\x28\x42", 3, 1, "\x88\x9F", 10},
        {"iso_two_byte_delete_pair_dropped_euc", "\x1B\x24\x42\x30\x7F\x30\x21\x1B\x28\x42", 3, 2, "\xB0\xA1", 10},
        {"iso_invalid_escape_skipped", "\x1B\x7C\x41", 3, 1, "|A", 3},
        {"iso_cut_escape_waits", "\x41\x1B\x24", 3, 1, "\x41", 1},
        {"sjis_to_iso_mixed", "\x41\xB1\x88\x9F\x0D\x0A", 1, 3,
         "\x41\x1B\x28\x49\x31\x1B\x24\x42\x30\x21\x1B\x28\x42\x0D\x0A", 6},
        {"sjis_to_iso_stray_escape", "\x1B\x24\x42", 1, 3, "\x24\x42", 3},
        {"sjis_to_iso_ends_shifted", "\x88\x9F", 1, 3, "\x1B\x24\x42\x30\x21\x1B\x28\x42", 2},
        {"euc_to_iso", "\xB0\xA1\x8E\xB1", 2, 3, "\x1B\x24\x42\x30\x21\x1B\x28\x49\x31\x1B\x28\x42", 4},
        {"sjis_to_euc", "\x41\x82\xA0\xB1\x80\x82", 1, 2, "\x41\xA4\xA2\x8E\xB1", 5},
        {"euc_to_sjis_x0212", "\x8F\xB0\xA1\xA4\xA2", 2, 1, "\x81\x40\x82\xA0", 5},
        {"sjis_user_area_dropped", "\xF0\x40\x41", 1, 2, "\x41", 3},
    };
    // A text ending while still in two-byte mode uses only the part before its escape: for "A",
    // ESC $ B, 30 21 that is 1 byte of 6. The caller has to offer the remaining bytes again
    // together with what follows, and the escape is still among them.
    i18ntest::ExpectConversions(Japanese_ConvertSS, rows, 1);
}

// Every cell a converter of the machine maps, in the encodings where the
// arithmetic reaches it, goes there and back unchanged.
TEST(JapaneseConvert, RoundTripsOnEveryMappedCell)
{
    // Counts only the cells checked from Shift_JIS, the figure tested after the loops.
    int32_t checked = 0;
    for (int32_t row = 1; row <= 94; ++row) {
        for (int32_t cell = 1; cell <= 94; ++cell) {
            const uint32_t bit = 1u << ((cell - 1) % 32);
            // Each row is a bitmap of 94 cells in 32-bit words, counted from zero. Cell 1 is bit 0
            // of word 0, cell 33 is bit 0 of word 1 and cell 94 is bit 29 of word 2.
            const int32_t word = (cell - 1) / 32;
            const bool in_sjis = (kJISCellsSJIS[row - 1][word] & bit) != 0;
            const bool in_euc = (kJISCellsEUCJP[row - 1][word] & bit) != 0;
            const bool in_iso = (kJISCellsISO2022JP[row - 1][word] & bit) != 0;
            if (!in_sjis && !in_euc && !in_iso) continue;
            // Rows and cells count from 1 and the JIS bytes from 21 hexadecimal, so row 16, cell 1
            // is 30 21.
            const uint8_t j1 = uint8_t(row + 0x20), j2 = uint8_t(cell + 0x20);
            TCharSetChar jis = Record(3, 21, {j1, j2}), sjis, euc;
            JISChar_ToSJIS(&jis, &sjis);
            // The character rules supply the expected bytes, and the text converter is then
            // measured against them. An error in a rule itself is left for the CharacterRules test
            // to catch.
            JISChar_ToEUCJP(&jis, &euc);
            const std::string s = Bytes(sjis), e = Bytes(euc);
            // Ends with ESC ( B because the converter returns to ASCII at the end of a text.
            // Without it the comparison would fail, and reading it back would stop before the
            // character.
            const std::string iso = std::string("\x1B\x24\x42") + char(j1) + char(j2) + "\x1B\x28\x42";
            // Shift_JIS leads F0-FC are the user-defined area, which has no JIS form.
            if (in_sjis && sjis.fData[0] < 0xF0) {
                // The result after one step is compared as well as the one after the way back,
                // since two opposite mistakes would cancel out in a round trip.
                EXPECT_EQ(Convert(s, 2, 1), e) << row << "-" << cell;
                EXPECT_EQ(Convert(Convert(s, 2, 1), 1, 2), s) << row << "-" << cell;
                EXPECT_EQ(Convert(s, 3, 1), iso) << row << "-" << cell;
                EXPECT_EQ(Convert(Convert(s, 3, 1), 1, 3), s) << row << "-" << cell;
                ++checked;
            }
            if (in_euc) {
                // The calls read from the inside out: EUC-JP to Shift_JIS first, then back.
                // Convert takes the target before the source, so the numbers of the two calls
                // mirror each other.
                EXPECT_EQ(Convert(Convert(e, 1, 2), 2, 1), e) << row << "-" << cell;
                EXPECT_EQ(Convert(Convert(e, 3, 2), 2, 3), e) << row << "-" << cell;
            }
            if (in_iso) {
                EXPECT_EQ(Convert(Convert(iso, 2, 3), 3, 2), iso) << row << "-" << cell;
            }
        }
    }
    // Keeps the test from passing with nothing done, as it would if the cell tables were empty and
    // the loops skipped everything.
    EXPECT_GT(checked, 6800);  // the JIS X 0208 repertoire and the vendor rows
    // Half-width katakana, which every encoding carries.
    for (int32_t b = 0xA1; b <= 0xDF; ++b) {
        // One byte in Shift_JIS becomes two in EUC-JP, 8E and the same byte, and in ISO-2022-JP it
        // sits between escapes with its high bit off: B1 becomes 31. The way back has to undo
        // both.
        const std::string s(1, char(b));
        EXPECT_EQ(Convert(Convert(s, 2, 1), 1, 2), s);
        EXPECT_EQ(Convert(Convert(s, 3, 1), 1, 3), s);
    }
}

// The text walk between Shift_JIS and EUC-JP is the character rules applied to
// each decoded character; arbitrary bytes, valid or not, must give the same.
TEST(JapaneseConvert, TextWalkIsTheCharacterRules)
{
    auto reference = [](const std::string& in, int32_t target, int32_t source, int32_t* consumed) {
        std::string out;
        int32_t off = 0;
        while (off < Len(in)) {
            TCharSetChar ch, conv;
            CharSet_DecodeChar(&ch, in.data() + off, Len(in) - off, source);
            // Zero bytes means the text ends inside a character. Stopping without moving on leaves
            // that tail out of the consumed count, as the converter does.
            if (ch.fBytes == 0) break;
            // A negative count is an invalid sequence of that many bytes. It is used up but gives
            // no output, so the offset must move by its absolute value, or the loop would never
            // end.
            off += ch.fBytes < 0 ? -ch.fBytes : ch.fBytes;
            if (ch.fBytes < 0) continue;
            if (target == 1) EUCJPChar_ToSJIS(&ch, &conv);
            else SJISChar_ToEUCJP(&ch, &conv);
            out += Bytes(conv);
        }
        *consumed = off;
        return out;
    };
    // A fixed seed makes each run test the same texts, so a round number in a failure message can
    // be reproduced.
    uint32_t seed = 12345;
    // The comma first steps the generator and then returns bits 16 to 23, as the lowest bits of
    // such a generator repeat after short periods.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, uint8_t(seed >> 16); };
    for (int32_t round = 0; round < 3000; ++round) {
        std::string in;
        // Lengths run from 0 to 12, which brings in the empty text and many that end in the middle
        // of a character.
        const int32_t len = round % 13;
        for (int32_t i = 0; i < len; ++i) {
            // Values below 30 hexadecimal stay as they are, which brings in control characters,
            // ESC among them. The others get their high bit set and fall between 80 and FF.
            const uint8_t b = next();
            // Mostly high bytes, where the rules differ, with some ASCII.
            in += char(b < 0x30 ? b : (b | 0x80));
        }
        for (int32_t source : {1, 2}) {
            // Swaps the two sets: 1 gives 2 and 2 gives 1.
            const int32_t target = 3 - source;
            int32_t want_consumed = 0, got_consumed = 0;
            const std::string want = reference(in, target, source, &want_consumed);
            EXPECT_EQ(Convert(in, target, source, &got_consumed), want) << round << " from " << source;
            EXPECT_EQ(got_consumed, want_consumed) << round << " from " << source;
        }
    }
}

TEST(JapaneseConvert, Narrow)
{
    // Narrowing can split one character in two: 83 4B becomes B6 DE, the base katakana and its
    // voiced mark. A character without a half-width form, such as 83 8E, stays as it is.
    const struct {
        const char* name;
        int32_t id;
        std::string in;
        std::string out;
        int32_t consumed;
    } rows[] = {
        {"sjis_voiced_and_letters", 1, "\x83\x4B\x82\x60\x81\x40", "\xB6\xDE\x41\x20", 6},
        {"sjis_wa_small_has_none", 1, "\x83\x8E", "\x83\x8E", 2},
        {"sjis_semi_voiced", 1, "\x83\x70", "\xCA\xDF", 2},
        {"sjis_vu", 1, "\x83\x94", "\xB3\xDE", 2},
        {"sjis_wo_and_small_a", 1, "\x83\x92\x83\x40", "\xA6\xA7", 4},
        {"sjis_digits_lower", 1, "\x82\x4F\x82\x58\x82\x81\x82\x9A", "09az", 8},
        {"sjis_row1", 1, "\x81\x5B\x81\x60\x81\x8F\x81\x97\x81\x99", "\xB0\x7E\x5C\x40\x81\x99", 10},
        {"sjis_user_area_dropped", 1, "\xF0\x40\x41", "A", 3},
        {"sjis_invalid_skipped_incomplete_stops", 1, "\x80\x41\x82", "A", 2},
        {"euc_kana_and_x0212", 2, "\xA5\xAC\x8F\xB0\xA1\xA3\xC1", "\x8E\xB6\x8E\xDE\x20\x41", 7},
        {"euc_unchanged_kanji", 2, "\xB0\xA1", "\xB0\xA1", 2},
        {"other_set_does_nothing", 32, "\xEF\xBC\xA1", "", 0},
    };
    for (const auto& r : rows) {
        // The length goes in as the size of the input and comes back as the number of bytes used,
        // which is why the slice is set up again before the second call.
        TTextSlice span = {r.in.data(), Len(r.in)};
        // Output may be longer than input. In EUC-JP each half-width katakana takes two bytes, so
        // A5 AC turns into the four bytes 8E B6 8E DE. Callers cannot size the buffer by the input
        // length; the rows here stay far below 64.
        char buf[64];
        const int32_t n = Japanese_NarrowSS(buf, &span, r.id);
        EXPECT_EQ(std::string(buf, size_t(n)), r.out) << r.name;
        EXPECT_EQ(span.len, r.consumed) << r.name;
        span = {r.in.data(), Len(r.in)};
        // A null buffer only measures, and must report exactly what the writing call produced.
        EXPECT_EQ(Japanese_NarrowSS(nullptr, &span, r.id), n) << r.name;
    }
}

TEST(JapaneseConvert, NarrowUtf8)
{
    // In the rows that start with EF BC the result is the last byte less 60 hexadecimal: A1 gives
    // 41, 80 a space and BF an underscore. The byte order mark, the accented letter and the line
    // feed are used up without output, while the unfinished E3 81 is not used at all. A set other
    // than 32 does nothing.
    const struct {
        int32_t id;
        std::string in;
        std::string out;
        int32_t consumed;
    } rows[] = {
        {32, "\xEF\xBC\xA1\xEF\xBD\x81\x0A", "A", 7},
        {32, "\xEF\xBC\x80\xEF\xBC\xBF", " \x5F", 6},
        {32, "\xE2\x88\x92x\xC3\xA9", "-x", 6},
        {32, "\xEF\xBB\xBF" "ab\xE3\x81", "ab", 5},
        {1, "abc", "", 0},
    };
    for (const auto& r : rows) {
        TTextSlice span = {r.in.data(), Len(r.in)};
        char buf[32];
        const int32_t n = UTF8_NarrowSS(buf, &span, r.id);
        EXPECT_EQ(std::string(buf, size_t(n)), r.out) << r.in;
        EXPECT_EQ(span.len, r.consumed) << r.in;
    }
}

TEST(JapaneseConvert, LineBreakClass)
{
    const struct {
        std::string text;
        // 0 may stand anywhere, 1 may not begin a line (closing brackets, small kana, marks), and
        // 2 may not end one (opening brackets, currency signs).
        int32_t cls;
    } rows[] = {
        {"\x81\x75", 2}, {"\x81\x76", 1}, {"\x82\xC1", 1}, {"A", 0},     {")", 1},        {"(", 2},
        {"\\", 2},       {"\xA1", 1},     {"\xA2", 2},     {"\xB0", 1},  {"\xB1", 0},     {"\x81\x4B", 1},
        {"\x81\x4C", 0}, {"\x81\x8C", 1}, {"\x81\x90", 2}, {"\x83\x96", 1}, {"\x88\x9F", 0}, {"\x81\xF1", 1},
    };
    for (const auto& r : rows) EXPECT_EQ(SJIS_LineBreakClass(r.text.data(), Len(r.text)), r.cls) << r.text;
    TovaExpectAsserts asserts;
    // An empty text has no character to classify. It trips the assertion and still returns 0, so a
    // caller gets the free class and not a stray value.
    EXPECT_EQ(SJIS_LineBreakClass("", 0), 0);
    EXPECT_TRUE(asserts.Saw("in_len >= 1"));
}

// The older table frees the three ASCII signs and keeps the horizontal bar
// from the start of a line; every other class is the standard one.
TEST(JapaneseConvert, LineBreakClassOfTheOlderTable)
{
    const struct {
        std::string text;
        // The same character under both tables. A row with equal numbers shows that the switch
        // leaves that character alone.
        int32_t standard, older;
    } rows[] = {
        {"%", 1, 0},         {"$", 2, 0},         {"\\", 2, 0},      {"\x81\x5C", 0, 1}, {")", 1, 1},
        {"(", 2, 2},         {"\xA2", 2, 2},      {"\x81\x4B", 1, 1}, {"\x81\x8F", 2, 2}, {"\x81\x91", 1, 1},
        {"\x81\x92", 2, 2}, {"\x82\xC1", 1, 1}, {"A", 0, 0},
    };
    for (const auto& r : rows) EXPECT_EQ(SJIS_LineBreakClass(r.text.data(), Len(r.text)), r.standard) << r.text;
    // The choice is global state read by each later SJIS_LineBreakClass call. It must be put back
    // at the end, or the tests that run afterwards would see the older classes.
    SJIS_SetLineBreakTable(TOVA_LINEBREAK_TABLE_SIGNS_FREE);
    for (const auto& r : rows) EXPECT_EQ(SJIS_LineBreakClass(r.text.data(), Len(r.text)), r.older) << r.text;
    // Called while the older table is in force, so "%" going from 0 to 1 shows that an unknown
    // number selects the standard table and is not merely ignored.
    SJIS_SetLineBreakTable(99);
    EXPECT_EQ(SJIS_LineBreakClass("%", 1), 1) << "an unknown table is the standard one";
    SJIS_SetLineBreakTable(TOVA_LINEBREAK_TABLE_STANDARD);
}

// Every character the older handsets classify, walked against their rules
// as their makers list them: single bytes, and the double-byte characters of
// every lead byte (only 0x81 to 0x83 hold any that is not free).
TEST(JapaneseConvert, LineBreakClassOfTheOlderTableByItsRules)
{
    auto in = [](uint32_t code, std::initializer_list<uint32_t> codes) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    };
    // Written out from the rules and not from the table under test, so the two can disagree. A
    // lead of 0 stands for a single-byte character.
    auto expected = [&](uint32_t lead, uint32_t c) -> int32_t {
        if (lead == 0) {
            // The two ranges leave out A6, the half-width katakana "wo", which is an ordinary
            // letter and free. A2, an opening bracket, is left out as well and gets 2 below.
            if (in(c, {'!', ')', ',', '.', ':', ';', '?', ']', '}', 0xA1}) || (c >= 0xA3 && c <= 0xA5) ||
                (c >= 0xA7 && c <= 0xB0))
                return 1;
            return in(c, {'(', '[', '{', 0xA2}) ? 2 : 0;
        }
        if (lead == 0x82) return in(c, {0x9F, 0xA1, 0xA3, 0xA5, 0xA7, 0xC1, 0xE1, 0xE3, 0xE5, 0xEC}) ? 1 : 0;
        if (lead == 0x83) return in(c, {0x40, 0x42, 0x44, 0x46, 0x48, 0x62, 0x83, 0x85, 0x87, 0x8E, 0x95, 0x96}) ? 1 : 0;
        if (lead != 0x81) return 0;
        if ((c >= 0x41 && c <= 0x4B) || (c >= 0x52 && c <= 0x55) || in(c, {0x58, 0x5B, 0x5C, 0xF1}) ||
            (c >= 0x8B && c <= 0x8E))
            return 1;
        // Brackets come in pairs with the opening one on the odd byte: 81 75 is 2 and 81 76 is 1.
        if (c >= 0x65 && c <= 0x7A) return c % 2 ? 2 : 1;
        if (c == 0x8F) return 2;
        // Here the parity is the other way round from the brackets: 90 and 92 are 2, 91 and 93 are
        // 1. Merging the two ranges would swap the classes of one of them.
        if (c >= 0x90 && c <= 0x93) return c % 2 ? 1 : 2;
        return 0;
    };
    SJIS_SetLineBreakTable(TOVA_LINEBREAK_TABLE_SIGNS_FREE);
    // Also walks lead bytes standing alone, with no second byte to read. They are expected to be
    // free.
    for (uint32_t c = 1; c <= 0xFF; ++c) {
        const char one = char(c);
        EXPECT_EQ(SJIS_LineBreakClass(&one, 1), expected(0, c)) << std::hex << c;
    }
    for (uint32_t lead = 0x81; lead <= 0xFC; ++lead) {
        // Bytes A0 to DF start no double-byte character in Shift_JIS, and the single-byte loop has
        // already covered them.
        if (lead > 0x9F && lead < 0xE0) continue;
        for (uint32_t c = 0x40; c <= 0xFC; ++c) {
            // No terminating zero follows, so the function has to keep to the length 2.
            const char two[] = {char(lead), char(c)};
            EXPECT_EQ(SJIS_LineBreakClass(two, 2), expected(lead, c)) << std::hex << lead << ' ' << c;
        }
    }
    SJIS_SetLineBreakTable(TOVA_LINEBREAK_TABLE_STANDARD);
}

TEST(JapaneseConvert, FrontDoorRoutes)
{
    // The pair of sets decides the route. Within one set invalid bytes are replaced, so 80 in
    // Shift_JIS becomes 81 40, whereas the walk from Shift_JIS to EUC-JP drops it. Between the
    // Western sets 6 and 4 and the Chinese sets 9 and 10 the bytes are copied unchanged, even a
    // lone 80. From a Japanese set to UTF-8 the character itself is converted: 88 9F becomes E4 BA
    // 9C.
    const ConvertCase rows[] = {
        {"same_set_copies_valid", "\x41\x80", 1, 1, "\x41\x81\x40", 2},
        {"japanese_sets", "\xA4\xA2", 2, 1, "\x82\xA0", 2},
        {"western_byte_copy", "\x80\xE9", 6, 4, "\x80\xE9", 2},
        {"chinese_copy", "\xB0\xA1\x80", 9, 10, "\xB0\xA1\x80", 3},
        {"across_language_sets", "a\x88\x9F", 1, 32, "a\xE4\xBA\x9C", 3},
    };
    i18ntest::ExpectConversions(CharSet_ConvertSS, rows, 1);
}

}  // namespace
