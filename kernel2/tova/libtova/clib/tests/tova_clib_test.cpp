// The second line's text and byte routines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tova/libtova/clib/tova_clib.h"

namespace {

using namespace tova2;

// Pins the exact results of the tova2 text and byte routines, mostly from tables of cases run
// through one loop. Parsers and slice routines report what is left as a pointer and a length, and
// Rest turns that pair into a string that can be compared, with a length below 1 giving an empty
// one. The byte tests sweep offsets, counts and shifts, and check the neighbouring bytes as well
// as the range itself.
std::string Rest(const char* rest, int32_t length) { return std::string(rest, length > 0 ? length : 0); }

// Base 0 lets the prefix choose: "0x1A" is read as 26 in base 16, while "08" turns to base 8,
// stops at the 8 and yields 0. Values out of range stick at the nearest limit, yet the remaining
// digits are still consumed, so only the "x" is left of "-99999999999x".
TEST(Tova2Numbers, ParseLong)
{
    struct Case {
        const char* text;
        int32_t base;
        int32_t value;
        bool overflow;
        const char* rest;
    };
    const Case cases[] = {
        {"  -0x1A", 0, -26, false, ""},
        {"08", 0, 0, false, "8"},       // a leading 0 picks base 8
        {"abc", 10, 0, false, "abc"},   // no digit: the whole text
        {"0x", 16, 0, false, "0x"},     // a prefix alone is no number
        {"0Xff;", 16, 255, false, ";"},
        {"zZ", 36, 35 * 36 + 35, false, ""},
        {"+12 ", 10, 12, false, " "},
        {"99999999999", 10, 2147483647, true, ""},
        {"-99999999999x", 10, -2147483647 - 1, true, "x"},
        {"2147483647", 10, 2147483647, false, ""},
        {"-2147483648", 10, -2147483647 - 1, true, ""},  // passes the positive limit
    };
    for (const Case& c : cases) {
        const char* rest = nullptr;
        int32_t rest_length = -1;
        // Starts as the opposite of the expected flag, so a parser that never writes it fails
        // every case.
        tova_bool overflow = !c.overflow;
        const int32_t length = static_cast<int32_t>(std::strlen(c.text));
        EXPECT_EQ(tova_ss_parse_long(c.text, length, &rest, &rest_length, c.base, &overflow), c.value) << c.text;
        EXPECT_EQ(overflow != 0, c.overflow) << c.text;
        EXPECT_EQ(Rest(rest, rest_length), c.rest) << c.text;
    }
}

TEST(Tova2Numbers, ParseUnsignedAndShort)
{
    const char* rest = nullptr;
    int32_t rest_length = 0;
    tova_bool overflow = tova_false;
    EXPECT_EQ(tova_ss_parse_ulong("4294967295", 10, &rest, &rest_length, 10, &overflow), 4294967295u);
    EXPECT_FALSE(overflow);
    // One past the 32-bit maximum stays at 4294967295; only the flag tells it from the exact value
    // above.
    EXPECT_EQ(tova_ss_parse_ulong("4294967296", 10, &rest, &rest_length, 10, &overflow), 4294967295u);
    EXPECT_TRUE(overflow);
    // The unsigned parser takes no minus sign: nothing is consumed and the whole text is left.
    EXPECT_EQ(tova_ss_parse_ulong("-1", 2, &rest, &rest_length, 10, &overflow), 0u);
    EXPECT_EQ(Rest(rest, rest_length), "-1");

    struct Case {
        const char* text;
        int32_t value;
        const char* rest;
    };
    // Values clamp to -32768 and 32767, also when the text overflows 32 bits first. In base 10
    // "0x10" ends after its 0.
    const Case shorts[] = {
        {"40000", 32767, ""}, {"-40000", -32768, ""}, {"-32768", -32768, ""}, {" 12a", 12, "a"},
        {"99999999999", 32767, ""}, {"0x10", 0, "x10"},  // decimal only
    };
    for (const Case& c : shorts) {
        EXPECT_EQ(tova_ss_parse_short(c.text, static_cast<int32_t>(std::strlen(c.text)), &rest, &rest_length),
                  c.value)
            << c.text;
        EXPECT_EQ(Rest(rest, rest_length), c.rest) << c.text;
    }
    // The upper limit is 32767 here too, so 65535 does not come through although the return type
    // could hold it.
    const Case ushorts[] = {
        {"-5", 0, "-5"}, {"32767", 32767, ""}, {"32768", 32767, ""}, {"65535", 32767, ""},
        {"99999999999", 32767, ""}, {"+7", 7, ""}, {"12a", 12, "a"},  // decimal only
    };
    for (const Case& c : ushorts) {
        EXPECT_EQ(tova_ss_parse_ushort(c.text, static_cast<int32_t>(std::strlen(c.text)), &rest, &rest_length),
                  c.value)
            << c.text;
        EXPECT_EQ(Rest(rest, rest_length), c.rest) << c.text;
    }
    EXPECT_EQ(tova_ss_digit_value('7'), 7);
    EXPECT_EQ(tova_ss_digit_value('b'), 11);
    EXPECT_EQ(tova_ss_digit_value('Z'), 35);
    // 0xC1 is 'A' with the top bit set; a lookup that masked that bit would wrongly answer 10.
    EXPECT_EQ(tova_ss_digit_value(0xC1), -1);
}

TEST(Tova2Slices, SkipAndStrip)
{
    struct Case {
        // The routines share this signature and narrow the slice in place: they move the pointer
        // and reduce the length, and the text itself stays untouched.
        void (*op)(const char**, int32_t*);
        const char* text;
        const char* result;
    };
    // The literal is split after \x7f because a hex escape would otherwise swallow the following
    // a. Control characters, 0x01 and 0x7f among them, count as white. Three quotes in a row must
    // end as an empty slice, not a negative length.
    const Case cases[] = {
        {tova_ss_skip_white, "\t \x7f" "a b ", "a b "},
        {tova_ss_strip, "\x01 a b\r\n", "a b"},
        {tova_ss_strip, " \t \t", ""},
        {tova_ss_strip, "\xa0x\xa0", "\xa0x\xa0"},  // high bytes are not white
        {tova_ss_skip_quotes, "\"\" a\"", " a\""},
        {tova_ss_strip_quotes, "\"\"a \"\"", "a "},
        {tova_ss_strip_quotes, "\"\"\"", ""},
    };
    for (const Case& c : cases) {
        const char* text = c.text;
        int32_t length = static_cast<int32_t>(std::strlen(c.text));
        c.op(&text, &length);
        EXPECT_EQ(Rest(text, length), c.result) << c.text;
    }
}

TEST(Tova2Slices, HashValues)
{
    // Values worked out apart from the kernel; token tables store them.
    EXPECT_EQ(tova_ss_hashcode("", 0), 0);
    // A change in the hash would make stored table values miss, so these numbers may not simply be
    // updated to fit new code.
    EXPECT_EQ(tova_ss_hashcode("a", 1), 30473423);
    EXPECT_EQ(tova_ss_hashcode("ab", 2), 81741685);
    EXPECT_EQ(tova_ss_hashcode("Content-Type", 12), 293463970);
    EXPECT_EQ(tova_ss_hashcode("\xff\xfe\x80", 3), 201601771);
    // Differs from the plain hash because C and T are folded. The high-byte text below holds no
    // letters, so both hashes agree on it.
    EXPECT_EQ(tova_ss_ihashcode("Content-Type", 12), 277401060);
    EXPECT_EQ(tova_ss_ihashcode("\xff\xfe\x80", 3), 201601771);
}

TEST(Tova2Slices, EqualityPrefixesAndCompare)
{
    // The lengths decide, not the NUL: only the first three bytes of "abcd" take part.
    EXPECT_TRUE(tova_ss_equal_ss("abc", 3, "abcd", 3));
    EXPECT_FALSE(tova_ss_equal_ss("abc", 3, "abcd", 4));
    EXPECT_TRUE(tova_ss_equal_cs("abcd", 2, "ab"));
    EXPECT_FALSE(tova_ss_equal_cs("ABc", 3, "abc"));
    EXPECT_TRUE(tova_ss_iequal_ss("ABc", 3, "abC", 3));
    // 0xC0 and 0xE0 differ by 0x20 just as 'A' and 'a' do, so folding by that bit alone would
    // wrongly match them.
    EXPECT_FALSE(tova_ss_iequal_ss("\xc0", 1, "\xe0", 1));  // only A-Z fold
    EXPECT_TRUE(tova_ss_istreq_cs("Ab", 2, "aB"));
    EXPECT_TRUE(tova_ss_prefix_cs("abc", 3, "ab"));
    EXPECT_FALSE(tova_ss_prefix_cs("a", 1, "ab"));
    EXPECT_FALSE(tova_ss_prefix_ss("Abc", 3, "ab", 2));
    EXPECT_TRUE(tova_ss_iprefix_ss("Abc", 3, "aB", 2));
    EXPECT_TRUE(tova_ss_iprefix_cs("HTTP/1.1", 8, "http/"));

    struct Case {
        const char* a;
        const char* b;
        int32_t flags;
        int32_t result;
    };
    // The result is the difference of the first unequal bytes, 'd' - 'b' = 2, but just 1 or -1
    // when one text ends first. TOVA_SS_COMPARE_PREFIXED turns that into 0 only if the second text
    // is the shorter one.
    const Case cases[] = {
        {"abc", "ab", TOVA_SS_COMPARE_PREFIXED, 0},
        {"abc", "ab", 0, 1},
        {"ab", "abc", TOVA_SS_COMPARE_PREFIXED, -1},
        {"ab", "abc", 0, -1},
        {"abd", "abb", 0, 2},
        {"a\x80", "a\x7f", 0, 1},  // bytes are unsigned
        {"ABC", "abd", TOVA_SS_COMPARE_FOLD, 'c' - 'd'},
        {"ABC", "abc", 0, 'A' - 'a'},
        {"", "", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tova_ss_compare_ss(c.a, static_cast<int32_t>(std::strlen(c.a)), c.b,
                                     static_cast<int32_t>(std::strlen(c.b)), c.flags),
                  c.result)
            << c.a << " " << c.b << " " << c.flags;
}

TEST(Tova2Texts, CopyAppendAndCountedCopy)
{
    char buffer[16];
    // The filler shows which bytes a call left alone; a missing or extra NUL would replace or keep
    // a '#'.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(tova_str_ncopy(buffer, "abc", 3), buffer);  // n equal to the length: no NUL
    EXPECT_EQ(std::string(buffer, 4), "abc#");
    tova_str_ncopy(buffer, "xy", 5);  // shorter: the NUL, nothing padded
    EXPECT_EQ(std::string(buffer, 4), std::string("xy\0#", 4));
    EXPECT_EQ(tova_str_copy(buffer, "ab"), buffer);
    EXPECT_EQ(tova_str_append(buffer, "cd"), buffer);
    EXPECT_EQ(std::string(buffer, 5), std::string("abcd\0", 5));
    EXPECT_EQ(tova_strlen(buffer + 1), 3);
}

TEST(Tova2Bytes, RangesAtEveryAlignment)
{
    alignas(8) uint8_t source[64];
    for (int i = 0; i < 64; ++i)
        source[i] = static_cast<uint8_t>(i * 7 + 1);
    // The source starts at an odd address while the target takes each offset from 0 to 3, and the
    // counts lie around 4 and 16, where code working in larger units changes path.
    for (int offset = 0; offset < 4; ++offset)
        for (int count : {0, 1, 3, 4, 5, 15, 16, 17, 33}) {
            alignas(8) uint8_t copy[64] = {};
            EXPECT_EQ(tova_mem_copy(copy + offset, source + 1, count), copy + offset);
            EXPECT_EQ(std::memcmp(copy + offset, source + 1, count), 0) << offset << "," << count;
            // The array began as zeros, so a copy running one byte too far shows here.
            EXPECT_EQ(copy[offset + count], 0);
            EXPECT_EQ(tova_mem_compare(copy + offset, source + 1, count), 0);
            if (count > 0) {
                // Since the source starts at 1, source[count] is the last byte copied. Count 17
                // turns 120 into 248 and expects 1; count 33 turns 232 into 104 and expects -1,
                // which also proves that bytes compare as unsigned.
                copy[offset + count - 1] ^= 0x80;  // last byte differs, above and below
                EXPECT_EQ(tova_mem_compare(copy + offset, source + 1, count),
                          copy[offset + count - 1] > source[count] ? 1 : -1);
            }
            EXPECT_EQ(tova_mem_fill(copy + offset, 0xAB, count), copy + offset);
            for (int i = 0; i < 64; ++i)
                EXPECT_EQ(copy[i] == 0xAB, i >= offset && i < offset + count) << offset << "," << count << "@" << i;
            if (count > 0) {
                // The rest of the range holds 0xAB, so the only match is the last byte and a
                // search one byte shorter must give null.
                copy[offset + count - 1] = 0x5C;
                EXPECT_EQ(tova_mem_find(copy + offset, 0x5C, count), copy + offset + count - 1);
                EXPECT_EQ(tova_mem_find(copy + offset, 0x5C, count - 1), nullptr);
            }
        }
}

TEST(Tova2Bytes, MoveOverlappingBothWays)
{
    // Negative shifts move down and positive ones up; ranges overlap where the count exceeds the
    // distance. Targets span bytes 11 to 67, inside the 80.
    for (int shift : {-9, -4, -3, -1, 1, 2, 4, 5, 17})
        for (int count : {1, 3, 8, 20, 31}) {
            alignas(8) uint8_t bytes[80], expected[80];
            for (int i = 0; i < 80; ++i)
                bytes[i] = expected[i] = static_cast<uint8_t>(i);
            std::memmove(expected + 20 + shift, expected + 20, count);
            EXPECT_EQ(tova_mem_move(bytes + 20 + shift, bytes + 20, count), bytes + 20 + shift);
            // Comparing all 80 bytes also catches writes outside the moved range.
            EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0) << shift << "," << count;
        }
}

}  // namespace
