// Character classes, case tables and digit values.
#include <gtest/gtest.h>

#include <string>

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Both ends are included. The counter is an int, so Range(0x80, 0xFF) can step to 256 and stop; an
// 8-bit counter could never pass 0xFF and the loop would not end.
std::string Range(int from, int to)
{
    std::string s;
    for (int c = from; c <= to; ++c)
        s.push_back(static_cast<char>(c));
    return s;
}

// One character class: its mask bit and the complete set of bytes that carry it. The members are a
// std::string because the cntrl set holds byte 0, which would cut a C string short.
struct ClassRow {
    const char* name;
    uint32_t bit;
    std::string members;
};

TEST(TovaCtype, EveryClassHoldsExactlyItsMembers)
{
    const std::string upper = Range('A', 'Z'), lower = Range('a', 'z'), digits = Range('0', '9');
    const ClassRow rows[] = {
        {"upper", TOVA_CTYPE_UPPER, upper},
        {"lower", TOVA_CTYPE_LOWER, lower},
        {"cntrl", TOVA_CTYPE_CNTRL, Range(0, 0x1F) + "\x7F"},
        {"odigit", TOVA_CTYPE_ODIGIT, Range('0', '7')},
        {"digit", TOVA_CTYPE_DIGIT, digits},
        {"space", TOVA_CTYPE_SPACE, Range(9, 13) + " "},
        {"tab", TOVA_CTYPE_TAB, "\t"},
        {"xdigit", TOVA_CTYPE_XDIGIT, digits + "ABCDEFabcdef"},
        {"punct", TOVA_CTYPE_PUNCT, Range(0x21, 0x2F) + Range(0x3A, 0x40) + Range(0x5B, 0x60) + Range(0x7B, 0x7E)},
        {"sp", TOVA_CTYPE_SP, " "},
        {"newline", TOVA_CTYPE_NEWLINE, "\n\r"},
        {"high", TOVA_CTYPE_HIGH, Range(0x80, 0xFF)},
        {"hyphen", TOVA_CTYPE_HYPHEN, "-"},
        {"underscore", TOVA_CTYPE_UNDERSCORE, "_"},
        {"comma", TOVA_CTYPE_COMMA, ","},
        {"plus", TOVA_CTYPE_PLUS, "+"},
        {"equal", TOVA_CTYPE_EQUAL, "="},
        {"css selector", TOVA_CTYPE_CSS_SELECTOR, "#.:["},
        {"css selector end", TOVA_CTYPE_CSS_SELECTOR_END, ",{"},
        {"css value end", TOVA_CTYPE_CSS_VALUE_END, "!;}"},
        {"form safe", TOVA_CTYPE_FORM_SAFE, "*-._"},
        {"uri mark", TOVA_CTYPE_URI_MARK, "-_.!~*'()"},
        {"uri reserved", TOVA_CTYPE_URI_RESERVED, ";/?:@&=+$,[]"},
        {"uri unreserved", TOVA_CTYPE_URI_UNRESERVED, upper + lower + digits + "-._~"},
        {"uri gen delim", TOVA_CTYPE_URI_GEN_DELIM, ":/?#[]@"},
        {"uri sub delim", TOVA_CTYPE_URI_SUB_DELIM, "!$&'()*+,;="},
        {"mail special", TOVA_CTYPE_MAIL_SPECIAL, "()<>@,;:\\\".[]"},
        {"xml name start", TOVA_CTYPE_XML_NAME_START, ":_"},
        {"xml name", TOVA_CTYPE_XML_NAME, "-."},
        {"gt", TOVA_CTYPE_GT, ">"},
        {"unused bits", 0xC0000000u, ""},
    };
    // The last row pairs the top two bits with an empty member set, so a table entry that sets
    // either of them fails here.
    for (const ClassRow& row : rows) {
        // Walking all 256 bytes for each row catches extra members as well as missing ones.
        for (int c = 0; c < 256; ++c) {
            // The cast gives the same char that Range stored, so bytes from 0x80 up match even
            // where char is signed.
            const bool member = row.members.find(static_cast<char>(c)) != std::string::npos;
            EXPECT_EQ((tova_ctype_table[c] & row.bit) != 0, member) << row.name << " byte 0x" << std::hex << c;
        }
    }
}

TEST(TovaCtype, NamedTestsUseTheirMasks)
{
    struct Row {
        const char* name;
        // A function pointer, so each named test must exist as a real function with this signature
        // and not only as a macro.
        uint32_t (*test)(uint8_t);
        const char* yes;
        const char* no;
    } rows[] = {
        {"iswhite", tova_iswhite, " \t\x7F\x01", "a\x80"},
        {"isalnum", tova_isalnum, "aZ5", "_-\x80"},
        {"isidentstart", tova_isidentstart, "a_\xE0", "1-"},
        {"isidentchar", tova_isidentchar, "a_1-\xE0", ".:"},
        {"ismailnonatom", tova_ismailnonatom, "@ \x80\x05", "a!"},
        {"isattrnameend", tova_isattrnameend, "=> \t", "a\""},
        {"isuriunreserved2396", tova_isuriunreserved2396, "a9!~*'()", "%$"},
        {"isprint", tova_isprint, "a ~", "\t\x80"},
    };
    for (const Row& row : rows) {
        // The samples are C strings that end at their first zero byte, so byte 0 cannot be a
        // sample here. Results are compared with 0 and not with 1, because a test may return any
        // nonzero mask.
        for (const char* p = row.yes; *p; ++p)
            EXPECT_NE(row.test(static_cast<uint8_t>(*p)), 0u) << row.name << " '" << *p << "'";
        for (const char* p = row.no; *p; ++p)
            EXPECT_EQ(row.test(static_cast<uint8_t>(*p)), 0u) << row.name << " '" << *p << "'";
    }
}

TEST(TovaCtype, CaseTablesFoldOnlyAsciiLettersAndSitBackToBack)
{
    for (int c = 0; c < 256; ++c) {
        // Upper and lower case lie 32 apart in ASCII: 'A' is 65 and 'a' is 97. Bytes outside the
        // letters, those above 0x7F included, must map to themselves.
        const int lower = c >= 'A' && c <= 'Z' ? c + 32 : c;
        const int upper = c >= 'a' && c <= 'z' ? c - 32 : c;
        EXPECT_EQ(tova_tolower_table[c], lower) << c;
        EXPECT_EQ(tova_toupper_table[c], upper) << c;
        // Index 256 + 97 = 353 must give 'A', the upper-case entry of 'a'. This holds only while
        // the upper-case table starts right after the 256 entries of the lower-case one.
        EXPECT_EQ(tova_tolower_table[c + 256], upper) << c;  // the pair indexed as one table
    }
}

TEST(TovaCtype, DigitValues)
{
    // The rejected bytes are near misses: '@' comes just before 'A', '[' just after 'Z', and 0xC1
    // is 'A' with its top bit set.
    const struct {
        uint8_t byte;
        int32_t value;
    } rows[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'A', 10}, {'z', 35}, {'Z', 35}, {'@', -1}, {'[', -1}, {0xC1, -1}};
    for (const auto& row : rows) {
        EXPECT_EQ(tova_digit_value(row.byte), row.value) << row.byte;
        // The hexadecimal result follows from the same row: 10 for 'a' stays 10, 35 for 'z'
        // becomes -1, and -1 stays -1.
        EXPECT_EQ(tova_hex_value(row.byte), row.value < 16 ? row.value : -1) << row.byte;
    }
    EXPECT_EQ(tova_hex_value('f'), 15);
    EXPECT_EQ(tova_hex_value('F'), 15);
    EXPECT_EQ(tova_hex_value('g'), -1);
}

TEST(TovaCtype, IsCtypeRejectsValuesOutsideAByte)
{
    EXPECT_TRUE(tova_isctype('A', TOVA_CTYPE_UPPER));
    EXPECT_FALSE(tova_isctype('a', TOVA_CTYPE_UPPER));
    TovaExpectAsserts asserts;
    // With all mask bits set, each real byte would match some class, so only the range check can
    // make the answer false.
    EXPECT_FALSE(tova_isctype(256, 0xFFFFFFFFu));
    EXPECT_FALSE(tova_isctype(-1, 0xFFFFFFFFu));
    // One assert for each of the two calls outside 0 to 255. Such a call both reports and returns
    // false.
    EXPECT_EQ(asserts.Count(), 2u);
}

}  // namespace
