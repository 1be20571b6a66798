// Chinese conversions: the tables against the machine's iconv and the edges of the mapping.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_unicode.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova_i18n_test_support.h"

namespace {

using i18ntest::Len;

// Gives the machine's reading of a two-byte code as one UCS-2 value, or -1. Success needs both
// input bytes used up and exactly two output bytes, so a pair that iconv reads as two separate
// characters (four bytes out) counts as unmapped, like one it rejects.
int32_t IconvToUnicode(iconv_t cd, uint32_t code)
{
    char in[2] = {char(code >> 8), char(code)};
    char out[8];
    char* ip = in;
    char* op = out;
    size_t il = 2, ol = sizeof(out);
    // One descriptor serves every cell of a set, and a null input returns it to its initial state,
    // so a failed cell cannot colour the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    if (r == size_t(-1) || il != 0 || sizeof(out) - ol != 2) return -1;
    // The casts to uint8_t stop sign extension: where char is signed, 0xAC would otherwise spill
    // ones over the high byte. For A2E3 in GB 18030 the output bytes 20 AC join to 0x20AC.
    return int32_t(uint8_t(out[0])) << 8 | uint8_t(out[1]);
}

// Joins an encoder's output into the code form used by the tables: A2 E3 with n = 2 gives 0xA2E3.
// A count other than 1 or 2 gives -1 without reading the bytes, so "no mapping" compares equal to
// a row's code of -1.
int32_t Code(const uint8_t* bytes, int32_t n) { return n == 1 ? bytes[0] : n == 2 ? bytes[0] << 8 | bytes[1] : -1; }

TEST(ChineseTables, TwoByteCellsAgreeWithIconv)
{
    // Every cell that the machine's table maps either maps alike or is one of
    // the documented differences of the kernel's tables.
    const struct {
        const char* name;
        const char* iconv_name;
        uint32_t lead_lo, lead_hi;
        // Returns the Unicode value of n bytes, or a negative number when the cell is empty.
        int32_t (*decode)(const uint8_t*, int32_t);
        // Tells whether a disagreement at this code is expected. It is asked after the values are
        // found to differ, so returning false for a whole set, as for GBK, demands full agreement.
        bool (*documented)(uint32_t code, int32_t ours);
    } sets[] = {
        {"gbk", "CP936", 0x81, 0xFE, GBK_ToUnicode, [](uint32_t, int32_t) { return false; }},
        // The machine's table is a later edition, which gave real characters to
        // cells that the 2000 edition keeps in private use.
        {"gb18030", "GB18030", 0x81, 0xFE, GB18030_ToUnicode,
         [](uint32_t, int32_t ours) { return ours >= 0xE000 && ours <= 0xF8FF; }},
        {"big5", "CP950", 0xA1, 0xF9, Big5_ToUnicode,
         [](uint32_t code, int32_t) {
             // The last range is compared as a plain number, so it takes in all trail bytes under
             // lead C7, such as C740, and not just those from A1 up. EdgesOfTheMappings pins the
             // kernel's own values for the three single cells and for samples of the range.
             return code == 0xA2CC || code == 0xA2CE || code == 0xC255 || (code >= 0xC6A1 && code <= 0xC8FE);
         }},
    };
    for (const auto& set : sets) {
        // The byte order is named because IconvToUnicode joins the output high byte first.
        iconv_t cd = iconv_open("UCS-2BE", set.iconv_name);
        ASSERT_NE(cd, iconv_t(-1)) << set.name;
        // Differing codes are gathered so that one failure lists them all for the set.
        std::vector<uint32_t> differ;
        for (uint32_t lead = set.lead_lo; lead <= set.lead_hi; ++lead) {
            for (uint32_t trail = 0x40; trail <= 0xFE; ++trail) {
                const uint8_t bytes[2] = {uint8_t(lead), uint8_t(trail)};
                const int32_t ours = set.decode(bytes, 2);
                const int32_t theirs = IconvToUnicode(cd, lead << 8 | trail);
                // The comparison runs one way: a cell that iconv does not map is passed over,
                // while a cell that iconv maps and the kernel leaves at -1 is a difference.
                if (theirs >= 0 && ours != theirs && !set.documented(lead << 8 | trail, ours))
                    differ.push_back(lead << 8 | trail);
                // Skips empty cells (-1) and ASCII values. The round trip is judged by value and
                // not by bytes, because two cells of a set may hold the same character and the
                // encoder can name just one of them.
                if (ours >= 0x80) {
                    // What a cell reads back to is the cell (or the first cell of that value).
                    uint8_t back[2];
                    // The rows carry no encoder, so it is picked by comparing the decoder pointer.
                    // A set added to the table needs its own branch here, or it falls through to
                    // Big5.
                    const int32_t n = set.decode == GBK_ToUnicode      ? Unicode_ToGBK(ours, back)
                                      : set.decode == GB18030_ToUnicode ? Unicode_ToGB18030(ours, back)
                                                                        : Unicode_ToBig5(ours, back);
                    // Must stop the test: n goes into decode next as a byte count.
                    ASSERT_GT(n, 0) << set.name << std::hex << (lead << 8 | trail);
                    ASSERT_EQ(set.decode(back, n), ours) << set.name << std::hex << (lead << 8 | trail);
                }
            }
        }
        iconv_close(cd);
        std::string list;
        // The list is in decimal, so A2E3 appears as 41699.
        for (uint32_t c : differ) list += " " + std::to_string(c);
        EXPECT_TRUE(differ.empty()) << set.name << list;
    }
}

TEST(ChineseTables, GBKCellsHoldGB18030sTwoByteValues)
{
    // GBK and GB 18030's two-byte table differ only in A2E3, A8BF, A989-A995
    // and the FE50-FE9F cells that GB 18030 gives real characters; no two
    // GBK cells share a value, and every private-use value has its cell back.
    std::vector<int32_t> cell_of(0x10000, -1);
    // Both count every hit, but the first five of each are printed, which keeps a broken table
    // from flooding the log.
    int32_t differ = 0, shared = 0;
    for (uint32_t lead = 0x81; lead <= 0xFE; ++lead)
        for (uint32_t trail = 0x40; trail <= 0xFE; ++trail) {
            // 7F is not a trail byte in GBK, so the ASSERT_GE below would fail on it.
            if (trail == 0x7F)
                continue;
            const uint8_t bytes[2] = {uint8_t(lead), uint8_t(trail)};
            const uint32_t code = lead << 8 | trail;
            const int32_t gbk = GBK_ToUnicode(bytes, 2), gb = GB18030_ToUnicode(bytes, 2);
            // GBK has to be total here: 126 leads times 190 trails, 23,940 cells, each with a
            // value. The assertion also guards the index into cell_of, where -1 would be out of
            // range.
            ASSERT_GE(gbk, 0) << std::hex << code;
            // Inside FE50-FE9F a cell is exempt when GB 18030's value lies outside private use.
            // Where GB 18030 keeps a private value, GBK must hold the same one.
            const bool exempt = code == 0xA2E3 || code == 0xA8BF || (code >= 0xA989 && code <= 0xA995) ||
                                (code >= 0xFE50 && code <= 0xFE9F && (gb < 0xE000 || gb > 0xF8FF));
            if (!exempt && gbk != gb && differ++ < 5)
                ADD_FAILURE() << std::hex << code << ": GBK " << gbk << ", GB 18030 " << gb;
            if (cell_of[size_t(gbk)] >= 0 && shared++ < 5)
                ADD_FAILURE() << std::hex << code << " and " << cell_of[size_t(gbk)] << " share " << gbk;
            // Stored after the check, so a cell never collides with itself.
            cell_of[size_t(gbk)] = int32_t(code);
            // Private values are unshared, so the encoder must return this very cell, not merely
            // one that decodes alike.
            if (gbk >= 0xE000 && gbk <= 0xF8FF) {
                uint8_t back[4];
                EXPECT_EQ(Unicode_ToGBK(gbk, back), 2) << std::hex << gbk;
                EXPECT_EQ(uint32_t(back[0] << 8 | back[1]), code) << std::hex << gbk;
            }
        }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(shared, 0);
    // The loop exempts FE50, which GB 18030 reads as 0x2E81, so GBK's value for it is pinned here.
    const uint8_t d7fa[2] = {0xD7, 0xFA}, fe50[2] = {0xFE, 0x50};
    EXPECT_EQ(GBK_ToUnicode(d7fa, 2), 0xE810);
    EXPECT_EQ(GBK_ToUnicode(fe50, 2), 0xE815);
}

TEST(ChineseTables, EdgesOfTheMappings)
{
    // The private-use rows follow a running count. AAA1 starts at 0xE000, and six rows (AA-AF) of
    // 94 cells make 564, or 0x234, so F8A1 is 0xE234. Seven more rows (F8-FE) add 658, or 0x292,
    // so A140 is 0xE4C6.
    const struct {
        const char* name;
        int32_t (*decode)(const uint8_t*, int32_t);
        std::string bytes;
        // -1 marks bytes with no value. In the Big5 rows, C6A1, C6AB, C6B5 and C6BF lie ten cells
        // apart, so a slip of one cell in a run of ten shows at the start of the next.
        int32_t value;
    } rows[] = {
        {"gbk_euro_byte", GBK_ToUnicode, "\x80", 0x20AC},
        {"gbk_ff", GBK_ToUnicode, "\xFF", 0xF8F5},
        {"gbk_pua_first", GBK_ToUnicode, "\xAA\xA1", 0xE000},
        {"gbk_pua_user_rows", GBK_ToUnicode, "\xF8\xA1", 0xE234},
        {"gbk_pua_low_half", GBK_ToUnicode, "\xA1\x40", 0xE4C6},
        {"gbk_gap_a2e3", GBK_ToUnicode, "\xA2\xE3", 0xE76C},
        {"gbk_gap_fea0", GBK_ToUnicode, "\xFE\xA0", 0xE864},
        {"gb18030_euro_cell", GB18030_ToUnicode, "\xA2\xE3", 0x20AC},
        {"gb18030_a8bf", GB18030_ToUnicode, "\xA8\xBF", 0x01F9},
        {"gb18030_a8bc_private", GB18030_ToUnicode, "\xA8\xBC", 0xE7C7},
        {"gb18030_ideographic_description", GB18030_ToUnicode, "\xA9\x89", 0x303E},
        {"gb18030_a995", GB18030_ToUnicode, "\xA9\x95", 0x2FFB},
        {"gb18030_fe50", GB18030_ToUnicode, "\xFE\x50", 0x2E81},
        {"gb18030_fe9f", GB18030_ToUnicode, "\xFE\x9F", 0x4DAE},
        {"gb18030_no_single_high", GB18030_ToUnicode, "\x80", -1},
        {"big5_a2cc", Big5_ToUnicode, "\xA2\xCC", 0x3038},
        {"big5_a2ce", Big5_ToUnicode, "\xA2\xCE", 0x303A},
        {"big5_c255", Big5_ToUnicode, "\xC2\x55", 0x5F5E},
        {"big5_circled", Big5_ToUnicode, "\xC6\xA1", 0x2460},
        {"big5_parenthesized", Big5_ToUnicode, "\xC6\xAB", 0x2474},
        {"big5_roman", Big5_ToUnicode, "\xC6\xB5", 0x2170},
        {"big5_kangxi", Big5_ToUnicode, "\xC6\xBF", 0x2F02},
        {"big5_marks", Big5_ToUnicode, "\xC6\xD8", 0x00A8},
        {"big5_iteration", Big5_ToUnicode, "\xC6\xE0", 0x3005},
        {"big5_hiragana", Big5_ToUnicode, "\xC6\xE7", 0x3041},
        {"big5_katakana", Big5_ToUnicode, "\xC7\x7B", 0x30A1},
        {"big5_cyrillic", Big5_ToUnicode, "\xC7\xF3", 0x0410},
        {"big5_radicals", Big5_ToUnicode, "\xC8\xD6", 0x2E80},
        {"big5_ipa", Big5_ToUnicode, "\xC8\xF5", 0x0283},
        {"big5_empty_cell", Big5_ToUnicode, "\xC8\xF2", -1},
        {"big5_beyond_bmp", Big5_ToUnicode, "\xC8\x7A", -1},
        {"big5_box", Big5_ToUnicode, "\xF9\xF9", 0x2550},
        {"big5_lead_fa", Big5_ToUnicode, "\xFA\x40", -1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.decode(reinterpret_cast<const uint8_t*>(r.bytes.data()), Len(r.bytes)), r.value) << r.name;

    // The way back is not a mirror of the rows above. In GBK the euro goes to the single byte 80,
    // while A2E3 belongs to the private value 0xE76C. The "fit" rows are characters written as a
    // near relative, such as a superscript two (0xB2) as the digit 32.
    const struct {
        const char* name;
        int32_t (*encode)(int32_t, uint8_t*);
        int32_t value;
        int32_t code;
    } back[] = {
        {"gbk_nul", Unicode_ToGBK, 0, 0},                {"big5_nul", Unicode_ToBig5, 0, 0},
        {"gbk_euro", Unicode_ToGBK, 0x20AC, 0x80},       {"gbk_f8f5", Unicode_ToGBK, 0xF8F5, 0xFF},
        {"gbk_private", Unicode_ToGBK, 0xE76C, 0xA2E3},  {"gbk_fit_a_grave", Unicode_ToGBK, 0xC0, 0xA8A4},
        {"gbk_fit_ordinal", Unicode_ToGBK, 0xAA, 0x61},  {"gbk_fit_superscript", Unicode_ToGBK, 0xB2, 0x32},
        {"gbk_fit_cent", Unicode_ToGBK, 0xA2, 0xA1E9},   {"gbk_fit_yen", Unicode_ToGBK, 0xA5, 0xA3A4},
        {"gbk_fit_tilde", Unicode_ToGBK, 0x223C, 0xA1AB}, {"gbk_fit_kanbun", Unicode_ToGBK, 0x3192, 0xD2BB},
        // The code page's own table: a broken bar is a bar; arrows are never written as control bytes.
        {"gbk_fit_broken_bar", Unicode_ToGBK, 0xA6, 0x7C}, {"gbk_no_fit_to_escape", Unicode_ToGBK, 0xFFE9, -1},
        {"gbk_no_fit_to_tab", Unicode_ToGBK, 0xFFEE, -1},
        {"gb18030_euro", Unicode_ToGB18030, 0x20AC, 0xA2E3},
        {"gb18030_four_byte_only", Unicode_ToGB18030, 0x1E3F, -1},
        {"gb18030_four_byte_dot", Unicode_ToGB18030, 0x30FB, -1},
        {"gb18030_gbk_private_none", Unicode_ToGB18030, 0xE76C, -1},
        {"big5_cent_none", Unicode_ToBig5, 0xA2, -1},    {"big5_pound_none", Unicode_ToBig5, 0xA3, -1},
        {"big5_yen_none", Unicode_ToBig5, 0xA5, -1},     {"big5_bullet_none", Unicode_ToBig5, 0x2022, -1},
        {"big5_overline_none", Unicode_ToBig5, 0x203E, -1}, {"big5_tilde_none", Unicode_ToBig5, 0x223C, -1},
        {"big5_sun_none", Unicode_ToBig5, 0x2609, -1},   {"big5_earth_none", Unicode_ToBig5, 0x2641, -1},
        {"big5_5f5d_none", Unicode_ToBig5, 0x5F5D, -1},  {"big5_comma_none", Unicode_ToBig5, 0xFF64, -1},
        {"big5_box", Unicode_ToBig5, 0x2550, 0xF9F9},
    };
    for (const auto& r : back) {
        // Filled with FF so that a byte the encoder claims but did not write shows up: A8A4 with
        // its second byte missing would read as A8FF.
        uint8_t bytes[2] = {0xFF, 0xFF};
        const int32_t n = r.encode(r.value, bytes);
        // A code below 0x100 is one byte; none is -1, not a count.
        EXPECT_EQ(n, r.code < 0 ? -1 : r.code < 0x100 ? 1 : 2) << r.name;
        EXPECT_EQ(Code(bytes, n), r.code) << r.name;
    }
}

// Adds nothing to TovaTankTest; it gives the conversion test that fixture's set-up under a suite
// name of its own.
class ChineseConvertTest : public TovaTankTest {};

TEST_F(ChineseConvertTest, ConversionsThroughUnicode)
{
    // Each row holds a name, the input, the source set, the target set and the expected output.
    // The first three rows follow U+4E02 (UTF-8 E4 B8 82, GBK 8140): GB2312 lacks it and gets a
    // space, whereas on the way to Big5 it vanishes. The split literal before "b" keeps the hex
    // escape from swallowing that letter.
    const i18ntest::ConvertCase rows[] = {
        {"gb2312_replaces_gbk_only", "\xE4\xB8\x82", 32, 9, " "},
        {"gbk_has_it", "\xE4\xB8\x82", 32, 10, "\x81\x40"},
        {"gbk_to_big5_disappears", "\x81\x40", 10, 12, ""},
        {"gb18030_to_utf8", "\xB0\xA1\xA2\xE3", 11, 32, "\xE5\x95\x8A\xE2\x82\xAC"},
        {"gb18030_four_bytes_dropped", "a\x81\x30\x81\x30" "b", 11, 32, "ab"},
        {"utf8_to_gb18030", "\xE5\x95\x8A\xE2\x82\xAC", 32, 11, "\xB0\xA1\xA2\xE3"},
        {"big5_to_utf8", "\xA4\x40\xC6\xE7", 12, 32, "\xE4\xB8\x80\xE3\x81\x81"},
        {"sjis_to_gb2312_through_ucs2", "\x88\xA2", 1, 9, "\xB0\xA2"},
        {"iso2022jp_to_big5", "\x1B\x24\x42\x30\x6C\x1B\x28\x42", 3, 12, "\xA4\x40"},
    };
    i18ntest::ExpectConversions(CharSet_ConvertSS, rows, 8);
}

}  // namespace
