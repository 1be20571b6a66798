// Unicode conversions and conversion between character sets: the converters
// against the machine's iconv, the edge cases of the routes and the case mapping.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_unicode.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova_i18n_test_support.h"

namespace {

using i18ntest::ConvertCase;
using i18ntest::Converted;
using i18ntest::Len;

// One character through the machine's iconv into UCS-2 big-endian; -1 when it has none.
int32_t IconvToUnicode(const char* from, const std::string& bytes)
{
    iconv_t cd = iconv_open("UCS-2BE", from);
    // A converter that cannot be opened gives -2, apart from the -1 for a character without a
    // mapping, so a machine lacking the table fails the table comparison instead of passing as if
    // its codes were unmapped.
    if (cd == iconv_t(-1)) return -2;
    char in[8], out[8];
    std::copy(bytes.begin(), bytes.end(), in);
    char* ip = in;
    char* op = out;
    size_t il = bytes.size(), ol = sizeof(out);
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // A mapping counts only if iconv reported no error, used all the input and wrote exactly one
    // two-byte unit.
    if (r == size_t(-1) || il != 0 || sizeof(out) - ol != 2) return -1;
    // The casts to uint8_t keep a byte of 80 or above from being sign-extended where char is
    // signed. The bytes 30 42 give 0x3042.
    return int32_t(uint8_t(out[0])) << 8 | uint8_t(out[1]);
}

Converted Convert(const std::string& in, int32_t target, int32_t source)
{
    return i18ntest::ConvertMeasured(CharSet_ConvertSS, in, target, source, 8);
}

class UnicodeConvertTest : public TovaTankTest {};

TEST(UnicodeTables, ShiftJISMatchesWindowsTableWithTheJISSpellings)
{
    // Where the two tables spell a JIS character differently, the JIS mapping holds.
    const struct {
        uint32_t code;
        int32_t jis;
    } kJIS[] = {{0x8160, 0x301C}, {0x8161, 0x2016}, {0x817C, 0x2212},
                {0x8191, 0x00A2}, {0x8192, 0x00A3}, {0x81CA, 0x00AC}};
    int32_t compared = 0;
    for (uint32_t lead = 0x81; lead <= 0xEA; ++lead) {
        // Bytes A0 to DF do not start a two-byte character in Shift_JIS; A1 to DF are half-width
        // kana by themselves. The trail 7F is passed over below because it is not a trail byte
        // either.
        if (lead >= 0xA0 && lead < 0xE0) continue;
        for (uint32_t trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            const uint8_t bytes[2] = {uint8_t(lead), uint8_t(trail)};
            const uint32_t code = lead << 8 | trail;
            int32_t want = IconvToUnicode("CP932", std::string(reinterpret_cast<const char*>(bytes), 2));
            // The CP932 table of iconv is the reference except for these six codes, where the
            // expected value is replaced before comparing: 81 60 must give U+301C, the wave dash,
            // and not the Windows choice U+FF5E.
            for (const auto& j : kJIS)
                if (j.code == code) want = j.jis;
            ASSERT_EQ(SJIS_ToUnicode(bytes, 2), want) << std::hex << code;
            if (want >= 0) {
                uint8_t back[2];
                const int32_t n = Unicode_ToSJIS(want, back);
                ASSERT_EQ(n, 2) << std::hex << code;
                // The way back is checked by value, not by code, because two codes may share a
                // character: 87 90 reads as U+2252, but U+2252 is written as 81 E0.
                ASSERT_EQ(SJIS_ToUnicode(back, 2), want) << std::hex << code;
                ++compared;
            }
        }
    }
    // Checking the number of mapped codes, 6962, catches a table with holes that iconv shares, and
    // a loop that skips too much.
    EXPECT_EQ(compared, 6879 + 83);  // JIS X 0208 and row 13
}

TEST(UnicodeTables, ShiftJISEdges)
{
    const struct {
        const char* name;
        std::string bytes;
        int32_t value;
    } rows[] = {
        {"backslash_stays", "\x5C", 0x5C},       {"tilde_stays", "\x7E", 0x7E},
        {"half_width_kana", "\xA1", 0xFF61},     {"half_width_last", "\xDF", 0xFF9F},
        {"fullwidth_backslash", "\x81\x5F", 0xFF3C},
        {"row13_from_windows", "\x87\x90", 0x2252}, {"row13_union", "\x87\x9C", 0x222A},
        {"pictogram_first", "\xF8\x9F", 0xE63E}, {"pictogram_second_row", "\xF9\x40", 0xE69C},
        {"pictogram_last", "\xF9\xFC", 0xE757},  {"user_area_else", "\xF0\x40", -1},
        {"nec_selected_never", "\xED\x40", -1},  {"ibm_rows_never_read", "\xFA\x40", -1},
        {"lone_high_byte", "\x80", -1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(SJIS_ToUnicode(reinterpret_cast<const uint8_t*>(r.bytes.data()), Len(r.bytes)), r.value)
            << r.name;

    // Writing accepts more characters than reading produces, so the two directions are not mirror
    // images. U+00A5 is written as 5C, yet 5C reads as U+005C; the Windows wave dash U+FF5E is
    // written as 81 60, yet that reads as U+301C.
    const struct {
        const char* name;
        int32_t value;
        uint32_t code;  // 0: none
    } back[] = {
        {"yen_to_backslash", 0xA5, 0x5C},  {"overline_to_tilde", 0x203E, 0x7E},
        {"windows_wave_dash", 0xFF5E, 0x8160}, {"windows_parallel", 0x2225, 0x8161},
        {"windows_minus", 0xFF0D, 0x817C}, {"windows_cent", 0xFFE0, 0x8191},
        {"windows_pound", 0xFFE1, 0x8192}, {"windows_not", 0xFFE2, 0x81CA},
        {"jis_before_row13", 0x2252, 0x81E0}, {"jis_because", 0x2235, 0x81E6},
        {"ibm_small_roman", 0x2170, 0xFA40}, {"ibm_kanji", 0x7E8A, 0xFA5C},
        {"ibm_kanji_2", 0x5F45, 0xFA67},   {"ibm_last", 0x9ED1, 0xFC4B},
        {"pictogram", 0xE63E, 0xF89F},     {"other_private_use", 0xE000, 0},
        {"em_dash_has_none", 0x2014, 0},   {"horizontal_bar", 0x2015, 0x815C},
    };
    for (const auto& r : back) {
        uint8_t bytes[2] = {0, 0};
        const int32_t n = Unicode_ToSJIS(r.value, bytes);
        // Puts a result of one or two bytes back into one number, 81 and 60 becoming 0x8160. Any
        // other length becomes 0, the value the table uses for a character without a code.
        const uint32_t code = n == 1 ? bytes[0] : n == 2 ? uint32_t(bytes[0] << 8 | bytes[1]) : 0;
        EXPECT_EQ(code, r.code) << r.name;
    }
    // The IBM rows decode, by the Windows table, to the value that chose them.
    for (uint32_t code = 0xFA40; code <= 0xFC4B; ++code) {
        const uint32_t trail = code & 0xFF;
        if (trail < 0x40 || trail > 0xFC || trail == 0x7F) continue;
        const std::string raw = {char(code >> 8), char(trail)};
        const int32_t v = IconvToUnicode("CP932", raw);
        // Codes that iconv cannot read are skipped. For the others the code written may be another
        // than the one read, so the check is that it decodes to the same character and does not
        // use the leads ED and EE.
        if (v < 0) continue;
        uint8_t bytes[2];
        ASSERT_EQ(Unicode_ToSJIS(v, bytes), 2) << std::hex << code;
        const std::string got(reinterpret_cast<const char*>(bytes), 2);
        EXPECT_EQ(IconvToUnicode("CP932", got), v) << std::hex << code;
        EXPECT_FALSE(bytes[0] == 0xED || bytes[0] == 0xEE) << std::hex << code;
    }
}

TEST(UnicodeTables, CaseMappingOfTheMappedBlocks)
{
    // A value without a partner comes back unchanged, as 0xDF and 0x3042 do. The partner can lie
    // in another block, 0xFF giving 0x178, so the mapping cannot assume a fixed distance within a
    // block.
    const struct {
        const char* name;
        int32_t unit;
        bool upper;
        int32_t want;
    } rows[] = {
        {"latin_small", 0xE9, true, 0xC9},        {"latin_capital", 0xC9, false, 0xE9},
        {"y_diaeresis_leaves_block", 0xFF, true, 0x178}, {"dotted_capital_i", 0x130, false, 0x69},
        {"dotless_i", 0x131, true, 0x49},         {"sharp_s_stays", 0xDF, true, 0xDF},
        {"greek_extended_titlecase", 0x1F80, true, 0x1F88}, {"cyrillic", 0x430, true, 0x410},
        {"armenian", 0x561, true, 0x531},         {"georgian_no_case", 0x10D0, true, 0x10D0},
        {"georgian_capital", 0x10A0, false, 0x2D00}, {"roman_numeral", 0x2170, true, 0x2160},
        {"circled_letter", 0x24D0, true, 0x24B6}, {"glagolitic", 0x2C30, true, 0x2C00},
        {"latin_ext_c", 0x26B, true, 0x2C62},      {"later_than_the_tables", 0x250, true, 0x250},
        {"fullwidth", 0xFF41, true, 0xFF21},       {"unmapped_block", 0x3042, true, 0x3042},
        {"cjk_untouched", 0x4E00, false, 0x4E00},
    };
    for (const auto& r : rows) EXPECT_EQ(Unicode_ChangeCase(r.unit, r.upper ? tova_true : tova_false), r.want) << r.name;
}

TEST_F(UnicodeConvertTest, EdgesOfTheUnicodeConversions)
{
    // The surrogate rows follow from the arithmetic of UTF-16: U+1F600 less 0x10000 is 0xF600,
    // whose upper bits 0x3D give D83D and whose lower ten bits 0x200 give DE00. UCS-2 has no such
    // pairs, so there the character is dropped.
    const ConvertCase rows[] = {
        {"astral_to_utf16", "\xF0\x9F\x98\x80", 32, 33, std::string("\xD8\x3D\xDE\x00", 4)},
        {"astral_back_to_utf8", std::string("\xD8\x3D\xDE\x00", 4), 33, 32, "\xF0\x9F\x98\x80"},
        {"astral_to_ucs4le", "\xF0\x9F\x98\x80", 32, 38, std::string("\x00\xF6\x01\x00", 4)},
        {"ucs4le_to_utf16le", std::string("\x00\xF6\x01\x00", 4), 38, 34, std::string("\x3D\xD8\x00\xDE", 4)},
        {"ucs4be_to_ucs4le", std::string("\x00\x00\x30\x42", 4), 37, 38, std::string("\x42\x30\x00\x00", 4)},
        // The little-endian decoder labels its records 37: its bytes still read low byte first.
        {"ucs4le_to_sjis", std::string("\x42\x30\x00\x00" "A\x00\x00\x00", 8), 38, 1, "\x82\xA0" "A"},
        {"ucs4le_to_latin1", std::string("\xE9\x00\x00\x00", 4), 38, 4, "\xE9"},
        {"sjis_to_ucs4le", "\x82\xA0", 1, 38, std::string("\x42\x30\x00\x00", 4)},
        {"astral_dropped_by_ucs2", "\xF0\x9F\x98\x80" "A", 32, 35, std::string("\x00\x41", 2)},
        {"bom_not_written", std::string("\xFE\xFF\x00\x41", 4), 33, 32, "A"},
        {"ucs2le_to_utf8", std::string("\x42\x30", 2), 36, 32, "\xE3\x81\x82"},
        {"sjis_wave_dash", "\x81\x60", 1, 32, "\xE3\x80\x9C"},
        {"windows_wave_dash_to_sjis", "\xEF\xBD\x9E", 32, 1, "\x81\x60"},
        {"outside_jis_to_sjis", "\xE4\xB8\x82", 32, 1, "\x81\x40"},
        {"outside_jis_to_eucjp", "\xE4\xB8\x82", 32, 2, ""},
        {"jis_x0212_to_utf8", "\x8F\xB0\xA1", 2, 32, "\xE3\x80\x80"},
        {"half_to_latin9", "\xC2\xBD", 32, 5, " "},
        {"half_to_latin1", "\xC2\xBD", 32, 4, "\xBD"},
        {"euro_to_latin9", "\xE2\x82\xAC", 32, 5, "\xA4"},
        {"euro_to_cp1252", "\xE2\x82\xAC", 32, 6, "\x80"},
        {"c1_to_cp1252", "\xC2\x85", 32, 6, " "},
        {"nul_dropped", std::string("\x00", 1), 4, 32, ""},
        {"ascii_high_byte_dropped", "\xE9", 0, 32, ""},
        {"latin9_diff_to_utf8", "\xA4\xBE", 5, 32, "\xE2\x82\xAC\xC5\xB8"},
        {"cp1252_hole_dropped", "\x81" "a", 6, 32, "a"},
        {"pictogram_to_utf8", "\xF8\x9F", 1, 32, "\xEE\x98\xBE"},
        {"utf8_pictogram_to_sjis", "\xEE\x98\xBE", 32, 1, "\xF8\x9F"},
        {"hiragana_to_eucjp", "\xE3\x81\x82", 32, 2, "\xA4\xA2"},
    };
    // These rows leave consumed at its default of -1, so only the text written is checked. The
    // last argument is the spare room after the measured size.
    i18ntest::ExpectConversions(CharSet_ConvertSS, rows, 8);
}

// The UCS-2 pivot cannot carry a character beyond U+FFFF, and no set outside
// the Unicode group has one: on its way into such a set it goes as a character
// the target lacks, so Shift_JIS and ISO-2022-JP show their ideographic space
// (and windows-1252 its space) where EUC-JP and GB18030 drop it, as they drop
// any character without a mapping.
TEST_F(UnicodeConvertTest, CharactersBeyondThePivotGoAsOnesTheTargetLacks)
{
    // The last column is the input taken. An emoji whose four bytes are all there is taken and
    // replaced, 6 bytes in for a, 81 40 and b, but one cut after three bytes is left for the next
    // call, so only the a counts.
    const ConvertCase rows[] = {
        {"emoji_to_sjis", "a\xF0\x9F\x98\x80" "b", 32, 1, "a\x81\x40" "b", 6},
        {"ideograph_plane2_to_sjis", "\xF0\xA0\xAE\xB7\xE6\x97\xA5", 32, 1, "\x81\x40\x93\xFA", 7},
        {"utf16_pair_to_sjis", std::string("\xD8\x3D\xDE\x00\x00\x41", 6), 33, 1, "\x81\x40" "A", 6},
        {"ucs4_to_sjis", std::string("\x00\x01\xF6\x00", 4), 37, 1, "\x81\x40", 4},
        {"emoji_to_eucjp", "\xF0\x9F\x98\x80", 32, 2, "", 4},
        {"emoji_to_iso2022jp", "\xF0\x9F\x98\x80", 32, 3, "\x1B\x24\x42\x21\x21\x1B\x28\x42", 4},
        {"emoji_to_cp1252", "\xF0\x9F\x98\x80", 32, 6, " ", 4},
        {"emoji_to_gb18030", "a\xF0\x9F\x98\x80", 32, 11, "a", 5},
        {"cut_off_emoji_waits", "a\xF0\x9F\x98", 32, 1, "a", 1},
    };
    i18ntest::ExpectConversions(CharSet_ConvertSS, rows, 8);
}

TEST_F(UnicodeConvertTest, RoutesBetweenTheSets)
{
    // Consumed tells a refusal from a wait. Korean to UTF-8 has no route, writes nothing and still
    // takes both bytes; a Shift_JIS text ending in a lone 88 takes 1 of 2 bytes. In C3 E3 the E3
    // shows that C3 is invalid, so C3 is replaced and taken while E3 waits.
    const ConvertCase rows[] = {
        {"sjis_to_utf8", "\x88\x9F", 1, 32, "\xE4\xBA\x9C", 2},
        {"sjis_to_eucjp_in_language_set", "\x88\x9F", 1, 2, "\xB0\xA1", 2},
        {"iso2022jp_through_sjis", "\x1B\x24\x42\x30\x21\x1B\x28\x42", 3, 32, "\xE4\xBA\x9C", 8},
        // Ending while shifted, the text waits at its last designation for the rest.
        {"iso2022jp_shifted_end_waits", "A\x1B\x24\x42\x30\x21", 3, 32, "A", 1},
        {"iso2022jp_shifted_end_waits_two_hops", "A\x1B\x24\x42\x30\x21", 3, 12, "A", 1},
        {"utf8_to_iso2022jp", "\xE4\xBA\x9C", 32, 3, "\x1B\x24\x42\x30\x21\x1B\x28\x42", 3},
        {"korean_has_no_route", "\xB0\xA1", 7, 32, "", 2},
        {"korean_byte_copy", "\xB0\xA1", 7, 8, "\xB0\xA1", 2},
        {"cp1252_to_latin1_byte_copy", "\x80", 6, 4, "\x80", 1},
        {"cp1252_to_utf8", "\x80", 6, 32, "\xE2\x82\xAC", 1},
        {"gbk_to_gb2312_byte_copy", "\x81\x40", 10, 9, "\x81\x40", 2},
        {"utf8_to_cp1252", "\xC3\xA9", 32, 6, "\xE9", 2},
        {"utf8_hiragana_to_cp1252", "\xE3\x81\x82", 32, 6, " ", 3},
        {"unknown_target_copies", "a\xFF", 32, 99, "a\xEF\xBF\xBD", 2},
        {"sjis_to_latin1_through_ucs2", "a\x82\xA0", 1, 4, "a", 3},
        {"latin1_to_sjis", "\xE9z", 4, 1, "\x81\x40z", 2},
        {"incomplete_tail_left", "a\x88", 1, 32, "a", 1},
        // The byte after an invalid sequence decides it even when it starts a cut-off last character.
        {"invalid_before_incomplete_tail", "\xC3\xE3", 32, 1, "\x81\x40", 1},
        {"invalid_before_incomplete_tail_eucjp", "\x8E\xE3", 2, 32, "\xEF\xBF\xBD", 1},
        {"invalid_replaced", "a\x80" "b", 1, 32, "a\xEF\xBF\xBD" "b", 3},
        {"wide_replacement_stays_aligned", "a\x80", 1, 34, std::string("a\x00 \x00", 4), 2},
        {"ucs4_replacement", "\x80", 1, 37, std::string("\x00\x00\x00 ", 4), 1},
    };
    for (const auto& r : rows) {
        const Converted c = Convert(r.in, r.target, r.source);
        EXPECT_EQ(c.out, r.out) << r.name;
        EXPECT_EQ(c.consumed, r.consumed) << r.name;
        // The size query never falls short of what the write delivers.
        EXPECT_GE(c.need, Len(c.out)) << r.name;
    }
    // The measure is a bound: this kanji takes 3 bytes in UTF-8, E4 BA 9C, and the query answers
    // 6.
    EXPECT_EQ(Convert("\x88\x9F", 32, 1).need, 6);
    EXPECT_FALSE(CharSet_HasRoute(32, 7));
    EXPECT_TRUE(CharSet_HasRoute(8, 7));
    // Target first, source second, as in the converters. Going from ISO-2022-JP to Big5 counts as
    // a route even though it passes through other sets on the way.
    EXPECT_TRUE(CharSet_HasRoute(12, 3));
}

TEST_F(UnicodeConvertTest, CountingWithoutABufferEqualsTheWrite)
{
    const struct {
        const char* name;
        std::string in;
        int32_t source, target;
    } rows[] = {
        {"sjis_to_utf8_with_invalid", "a\x80\x88\x9F\x82", 1, 32},
        {"utf8_to_sjis_unmapped", "\xE4\xB8\x82\xC3\xA9", 32, 1},
        {"utf8_to_utf16_astral", "\xF0\x9F\x98\x80\xFF", 32, 34},
        {"cp1252_to_ucs2", "\x80\x81\x9F", 6, 35},
        {"utf8_to_latin9_replacements", "\xC2\xBD\xE3\x81\x82", 32, 5},
    };
    for (const auto& r : rows) {
        int32_t consumed = -1;
        // UCSConv_Text without a buffer must give the exact length and the same consumed count as
        // the write, whereas CharSet_ConvertSS without one promises only a bound, which is why
        // that one is compared with "at least" below.
        const int32_t need = UCSConv_Text(r.in.data(), Len(r.in), r.source, nullptr, r.target, &consumed);
        std::vector<char> buf(size_t(need) + 8);
        int32_t consumed2 = -1;
        const int32_t n = UCSConv_Text(r.in.data(), Len(r.in), r.source, buf.data(), r.target, &consumed2);
        EXPECT_EQ(need, n) << r.name;
        EXPECT_EQ(consumed, consumed2) << r.name;
        TTextSlice span = {r.in.data(), Len(r.in)};
        const int32_t bound = CharSet_ConvertSS(nullptr, &span, r.target, r.source);
        EXPECT_GE(bound, n) << r.name;
    }
    // An ISO-2022 source is counted exactly.
    const std::string jis = "\x1B\x24\x42\x30\x21\x1B\x28\x42";
    EXPECT_EQ(Convert(jis, 32, 3).need, 3);
}

TEST_F(UnicodeConvertTest, MemoryRunningOutIsReported)
{
    // ISO-2022-JP to Big5 needs intermediate texts; every failure reaches the caller.
    const std::string jis = "\x1B\x24\x42\x30\x21\x1B\x28\x42";
    std::vector<char> buf(64);
    int failures = TovaFailEachAllocation(
        [&] {
            TTextSlice span = {jis.data(), Len(jis)};
            const int32_t n = CharSet_ConvertSS(buf.data(), &span, 12, 3);
            if (n < 0) {
                EXPECT_EQ(n, TOVA_E_NOMEM);
                // A failure takes no input, so the caller still has the whole text and can try
                // again. Returning false marks this attempt as failed.
                EXPECT_EQ(span.len, 0);
                return false;
            }
            EXPECT_EQ(span.len, Len(jis));
            return true;
        },
        [] {});
    // At least one attempt must have failed; without that the conversion would not have used
    // memory and the checks for a failure would never have run.
    EXPECT_GT(failures, 0);
}

TEST_F(UnicodeConvertTest, CaseOfCharactersThroughUnicode)
{
    const struct {
        const char* name;
        std::string in;
        int32_t id;
        bool upper;
        std::string out;
    } rows[] = {
        {"utf8_e_acute", "\xC3\xA9", 32, true, "\xC3\x89"},
        {"utf8_dotless_i_shrinks", "\xC4\xB1", 32, true, "I"},
        {"utf8_grows", "\xC9\xAB", 32, true, "\xE2\xB1\xA2"},
        {"sjis_fullwidth_a", "\x82\x81", 1, true, "\x82\x60"},
        {"sjis_greek", "\x83\x9F", 1, false, "\x83\xBF"},
        {"latin1", "\xE9", 4, true, "\xC9"},
        {"ucs2le", std::string("\xE9\x00", 2), 36, true, std::string("\xC9\x00", 2)},
        {"hiragana_unchanged", "\x82\xA0", 1, true, "\x82\xA0"},
        // A partner the set cannot hold leaves the character as it is,
        // never a stand-in for it.
        {"cp1252_micro_has_no_capital", "\xB5", 6, true, "\xB5"},
        {"latin9_micro_has_no_capital", "\xB5", 5, true, "\xB5"},
        {"sjis_angstrom_has_no_small", "\x81\xF0", 1, false, "\x81\xF0"},
        {"cp1252_y_diaeresis", "\xFF", 6, true, "\x9F"},
    };
    for (const auto& r : rows) {
        // The buffer is sized by a measuring call, as a case change can alter the length: C9 AB
        // grows to E2 B1 A2, and C4 B1 shrinks to the single byte I.
        std::vector<char> buf(size_t(CharSet_CopyChangeCase(r.in.data(), Len(r.in), nullptr, r.id, r.upper)) + 1);
        const int32_t n = CharSet_CopyChangeCase(r.in.data(), Len(r.in), buf.data(), r.id, r.upper);
        EXPECT_EQ(std::string(buf.data(), size_t(n)), r.out) << r.name;
    }
    EXPECT_EQ(WChar_ChangeCase(0x8281, tova_true, 1), 0x8260);
    EXPECT_EQ(WChar_ToUnicode(0x889F, 1), 0x4E9C);
    EXPECT_EQ(WChar_FromUnicode(0x4E9C, 2), 0xB0A1);
    // A character the set lacks is its stand-in in a text, never a case partner.
    EXPECT_EQ(WChar_FromUnicode(0x4E02, 1), 0x8140);
    // A value holds at most three bytes.
    EXPECT_EQ(WChar_FromUnicode(0x3042, 32), 0xE38182);
    // In UTF-8 U+3042 packs into 0xE38182, but the UCS-4 set needs four bytes for it, more than
    // the value may hold, so the result is -1.
    EXPECT_EQ(WChar_FromUnicode(0x3042, 37), -1);
    EXPECT_EQ(WChar_ChangeCase(0x81F0, tova_false, 1), 0x81F0);
    EXPECT_EQ(WChar_ChangeCase(0xB5, tova_true, 6), 0xB5);
    // Comparing through Unicode: the same character in two sets.
    EXPECT_EQ(CharSet_CompareSS("\x88\x9F", 2, 1, "\xE4\xBA\x9C", 3, 32, nullptr, TOVA_CHARSET_COMPARE_UNICODE), 0);
}

// ---- Runs of plain characters ---------------------------------------------------------

struct PlainRunResult {
    int32_t fResult;
    int32_t fConsumed;
    std::string fBytes;
    // Compares all three fields, so two conversions count as equal only if result, input taken and
    // bytes written agree.
    bool operator==(const PlainRunResult&) const = default;
};

PlainRunResult ConvertWith(const std::string& in, int32_t target, int32_t source, bool plainRuns)
{
    // The switch acts on conversions beyond this call, so it is set before both the measure and
    // the write and turned on again before returning; leaving it off would make later tests skip
    // the runs.
    UCSConv_SetPlainRuns(plainRuns ? tova_true : tova_false);
    TTextSlice span = {in.data(), Len(in)};
    std::vector<char> out(size_t(CharSet_ConvertSS(nullptr, &span, target, source)) + 1);
    span = {in.data(), Len(in)};
    const int32_t r = CharSet_ConvertSS(out.data(), &span, target, source);
    UCSConv_SetPlainRuns(tova_true);
    // An error has a negative result, which is kept in the comparison while the bytes are left
    // empty.
    return {r, span.len, std::string(out.data(), size_t(r > 0 ? r : 0))};
}

// A character the target lacks is written (Shift_JIS: the ideographic space)
// or dropped (GB 18030: one of four bytes) by the run itself, as the records
// would, and the run goes on; a character the records treat otherwise (a
// byte-order mark, a pictogram, one beyond U+FFFF) ends it.
TEST(PlainRuns, TakeCharactersTheTargetLacksAndStopAtTheOthers)
{
    ScopedTovaTank tank;
    const struct {
        const char* name;
        int32_t source, target;
        std::string text;
        int32_t consumed;
        std::string written;
    } rows[] = {
        {"copyright sign to Shift_JIS", 32, 1, "a\xC2\xA9" "b", 4, "a\x81\x40" "b"},
        {"U+4E02 to Shift_JIS", 32, 1, "\xE4\xB8\x82\xE6\x97\xA5", 6, "\x81\x40\x93\xFA"},
        {"U+00A9 from UTF-16LE to Shift_JIS", 34, 1, std::string("\xA9\x00\x41\x00", 4), 4, "\x81\x40" "A"},
        {"U+3400 to GB 18030", 32, 11, "a\xE3\x90\x80" "b", 5, "ab"},
        {"U+00A5 to GB 18030", 32, 11, "\xC2\xA5\xE4\xB8\x82", 5, "\x81\x40"},
        {"byte-order mark to Shift_JIS", 32, 1, "a\xEF\xBB\xBF" "b", 1, "a"},
        {"pictogram to Shift_JIS", 32, 1, "a\xEE\x98\xBE", 1, "a"},
        {"beyond U+FFFF to GB 18030", 32, 11, "a\xF0\x9F\x98\x80", 1, "a"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TUCSPlainRunProc run = UCSConv_PlainRun(row.source, row.target);
        ASSERT_NE(run, nullptr);
        uint8_t out[32] = {};
        int32_t written = 0;
        const int32_t consumed = run(reinterpret_cast<const uint8_t*>(row.text.data()), Len(row.text), out, &written);
        EXPECT_EQ(consumed, row.consumed);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), size_t(written)), row.written);
    }
}

TEST(PlainRuns, EveryCodeConvertsAsThroughTheRecords)
{
    ScopedTovaTank tank;  // the sizing and the records may use the tank
    // Each source's every code, at a character start (after an ASCII byte),
    // and random byte texts; the runs must give what the records give.
    std::string sjis, utf8, utf16, gb;
    // The A in front keeps each byte at the start of a character. A Shift_JIS lead such as 89 may
    // take the next A as its trail, and 8A still starts afresh.
    for (uint32_t b = 0; b < 0x100; ++b)
        sjis += {'A', char(b)};
    for (uint32_t lead = 0x80; lead < 0x100; ++lead)
        for (uint32_t trail = 0; trail < 0x100; ++trail)
            sjis += {'A', char(lead), char(trail)};
    // Trails start at 30 here because in GB 18030 the digits 30 to 39 are second bytes of the
    // four-byte forms.
    for (uint32_t lead = 0x80; lead < 0x100; ++lead)
        for (uint32_t trail = 0x30; trail < 0x100; ++trail)
            gb += {'A', char(lead), char(trail)};
    gb += "\x81\x30\x81\x30\x95\x32\x82\x36\x81";  // four-byte forms and a cut-off lead
    // Each value is encoded by hand, U+3042 becoming E3 81 82, and the surrogates D800 to DFFF are
    // included although neither form may hold them alone. In the UTF-16 text this loop makes, only
    // DBFF followed by DC00 forms a pair; the others stand alone.
    for (uint32_t u = 0; u < 0x10000; ++u) {
        utf8 += 'A';
        if (u < 0x80) utf8 += char(u);
        else if (u < 0x800) utf8 += {char(0xC0 | u >> 6), char(0x80 | (u & 0x3F))};
        else utf8 += {char(0xE0 | u >> 12), char(0x80 | ((u >> 6) & 0x3F)), char(0x80 | (u & 0x3F))};
        utf16 += {char(u), char(u >> 8)};
    }
    utf8 += "\xC0\xAF\xE0\x80\xAF\xED\xA0\x80\xF0\x9F\x98\x80\xC3";  // overlong, surrogate, four bytes, cut off
    utf16 += "\x3D\xD8\x00\xDE\x41";                              // a pair and an odd last byte
    uint32_t seed = 99;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    std::vector<std::string> randoms;
    for (int i = 0; i < 1000; ++i) {
        // Lengths are 0 to 63. Half the draws take an ASCII byte and half any byte, so about a
        // quarter of the bytes are 80 or above and ASCII runs of some length occur between them.
        std::string text(size_t(next(64)), '\0');
        for (char& c : text)
            c = char(next(2) ? next(0x80) : next(0x100));
        randoms.push_back(text);
    }
    // Texts of whole characters of each source, cut at any byte: the runs
    // reach the end of most, and the last character of some is cut off.
    const char* const pieces[] = {"a", "\xE3\x81\x82", "\xE6\x97\xA5", "\xC3\xA9", "\x82\xA0", "\x93\xFA",
                                  "\xB0\xA1", "\x81\x30\x81\x30"};
    for (int i = 0; i < 1000; ++i) {
        std::string text;
        for (uint32_t k = next(12); k > 0; --k)
            text += pieces[next(8)];
        // About a third of the texts lose their last byte, which turns 82 A0 into a lone lead but
        // only shortens a text ending in a. An empty text must not reach the resize, as its size
        // less one would wrap around.
        if (!text.empty() && next(3) == 0)
            text.resize(text.size() - 1);
        randoms.push_back(text);
    }
    const struct {
        const char* name;
        int32_t source, target;
        const std::string* text;
    } rows[] = {
        {"Shift_JIS to UTF-8", 1, 32, &sjis},
        {"Shift_JIS to UTF-16LE", 1, 34, &sjis},
        {"UTF-8 to Shift_JIS", 32, 1, &utf8},
        {"UTF-16LE to Shift_JIS", 34, 1, &utf16},
        {"GB 18030 to UTF-8", 11, 32, &gb},
        {"UTF-8 to GB 18030", 32, 11, &utf8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(ConvertWith(*row.text, row.target, row.source, true) ==
                    ConvertWith(*row.text, row.target, row.source, false));
        // Mismatches are counted, so a broken route gives one failure and the number of texts
        // affected rather than one report for each of the 2000. All the texts go through every
        // route, also those made of another set's characters.
        int32_t differing = 0;
        for (const std::string& text : randoms)
            differing += !(ConvertWith(text, row.target, row.source, true) ==
                           ConvertWith(text, row.target, row.source, false));
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
