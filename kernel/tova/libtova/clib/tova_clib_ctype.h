// Character classes: the kernel's byte-class table, case tables and digit values.
//
// Parsers all over the kernel test bytes against these class bits directly
// (`tova_ctype_table[c] & mask`); the named tests below are the common masks.
// The tables are constant data: no start-up, no locking.
#pragma once

#include "tova/libtova/tova_base.h"

enum : uint32_t {
    TOVA_CTYPE_UPPER = 0x1,
    TOVA_CTYPE_LOWER = 0x2,
    TOVA_CTYPE_CNTRL = 0x4,
    TOVA_CTYPE_ODIGIT = 0x8,
    TOVA_CTYPE_DIGIT = 0x10,
    TOVA_CTYPE_SPACE = 0x20,
    TOVA_CTYPE_TAB = 0x40,
    TOVA_CTYPE_XDIGIT = 0x80,
    TOVA_CTYPE_PUNCT = 0x100,
    TOVA_CTYPE_SP = 0x200,
    TOVA_CTYPE_NEWLINE = 0x400,
    TOVA_CTYPE_HIGH = 0x800,
    TOVA_CTYPE_HYPHEN = 0x1000,
    TOVA_CTYPE_UNDERSCORE = 0x2000,
    TOVA_CTYPE_COMMA = 0x4000,
    TOVA_CTYPE_PLUS = 0x8000,
    TOVA_CTYPE_EQUAL = 0x10000,
    TOVA_CTYPE_CSS_SELECTOR = 0x20000,
    TOVA_CTYPE_CSS_SELECTOR_END = 0x40000,
    TOVA_CTYPE_CSS_VALUE_END = 0x80000,
    TOVA_CTYPE_FORM_SAFE = 0x100000,
    TOVA_CTYPE_URI_MARK = 0x200000,
    TOVA_CTYPE_URI_RESERVED = 0x400000,
    TOVA_CTYPE_URI_UNRESERVED = 0x800000,
    TOVA_CTYPE_URI_GEN_DELIM = 0x1000000,
    TOVA_CTYPE_URI_SUB_DELIM = 0x2000000,
    TOVA_CTYPE_MAIL_SPECIAL = 0x4000000,
    TOVA_CTYPE_XML_NAME_START = 0x8000000,
    TOVA_CTYPE_XML_NAME = 0x10000000,
    TOVA_CTYPE_GT = 0x20000000,
};

// The white space of the kernel's text routines: control bytes and the space.
inline constexpr uint32_t TOVA_CTYPE_WHITE = TOVA_CTYPE_CNTRL | TOVA_CTYPE_SP;

// One class word per byte value.
extern const uint32_t tova_ctype_table[256];

// A-Z to a-z, followed directly by a-z to A-Z; every other byte maps to itself.
// Code choosing a table by flag indexes the pair as one: byte + 256 is upper case.
extern const uint8_t tova_tolower_table[512];
inline constexpr const uint8_t* tova_toupper_table = tova_tolower_table + 256;

// Whether the byte's class word shares a bit with `mask`. A value outside
// 0-255 is a failed check and answers false.
tova_bool tova_isctype(int32_t byte, uint32_t mask);

#define TOVA_CTYPE_TEST(name, mask) \
    inline uint32_t name(uint8_t c) { return tova_ctype_table[c] & (mask); }
TOVA_CTYPE_TEST(tova_isupper, 0x1)
TOVA_CTYPE_TEST(tova_islower, 0x2)
TOVA_CTYPE_TEST(tova_iscntrl, 0x4)
TOVA_CTYPE_TEST(tova_isodigit, 0x8)
TOVA_CTYPE_TEST(tova_isdigit, 0x10)
TOVA_CTYPE_TEST(tova_isspace, 0x20)
TOVA_CTYPE_TEST(tova_ishtab, 0x40)
TOVA_CTYPE_TEST(tova_isxdigit, 0x80)
TOVA_CTYPE_TEST(tova_ispunct, 0x100)
TOVA_CTYPE_TEST(tova_issp, 0x200)
TOVA_CTYPE_TEST(tova_isnewline, 0x400)
TOVA_CTYPE_TEST(tova_ishigh, 0x800)
TOVA_CTYPE_TEST(tova_ishyphen, 0x1000)
TOVA_CTYPE_TEST(tova_isunderscore, 0x2000)
TOVA_CTYPE_TEST(tova_iscomma, 0x4000)
TOVA_CTYPE_TEST(tova_isplus, 0x8000)
TOVA_CTYPE_TEST(tova_isequal, 0x10000)
TOVA_CTYPE_TEST(tova_iscssselector, 0x20000)
TOVA_CTYPE_TEST(tova_iscssselectorend, 0x40000)
TOVA_CTYPE_TEST(tova_iscssvalueend, 0x80000)
TOVA_CTYPE_TEST(tova_isformsafe, 0x100000)
TOVA_CTYPE_TEST(tova_isurimark, 0x200000)
TOVA_CTYPE_TEST(tova_isurireserved, 0x400000)
TOVA_CTYPE_TEST(tova_isuriunreserved, 0x800000)
TOVA_CTYPE_TEST(tova_isurigendelim, 0x1000000)
TOVA_CTYPE_TEST(tova_isurisubdelim, 0x2000000)
TOVA_CTYPE_TEST(tova_ismailspecial, 0x4000000)
TOVA_CTYPE_TEST(tova_isxmlnamestartextra, 0x8000000)
TOVA_CTYPE_TEST(tova_isxmlnameextra, 0x10000000)
TOVA_CTYPE_TEST(tova_isgt, 0x20000000)
TOVA_CTYPE_TEST(tova_iscntrlhigh, 0x804)
TOVA_CTYPE_TEST(tova_isalpha, 0x3)
TOVA_CTYPE_TEST(tova_isalnum, 0x13)
TOVA_CTYPE_TEST(tova_iswhite, 0x204)
TOVA_CTYPE_TEST(tova_ishexdigit, 0x90)
TOVA_CTYPE_TEST(tova_isgraph, 0x113)
TOVA_CTYPE_TEST(tova_iswhitehigh, 0xA04)
TOVA_CTYPE_TEST(tova_isprint, 0x313)
TOVA_CTYPE_TEST(tova_iswhiteequal, 0x10204)
TOVA_CTYPE_TEST(tova_iswhitecomma, 0x4204)
TOVA_CTYPE_TEST(tova_isidentstart, 0x2803)
TOVA_CTYPE_TEST(tova_isidentchar, 0x3813)
TOVA_CTYPE_TEST(tova_isprinthigh, 0xB13)
TOVA_CTYPE_TEST(tova_iscssselectordelim, 0x60000)
TOVA_CTYPE_TEST(tova_isformchar, 0x100013)
TOVA_CTYPE_TEST(tova_isuriunreserved2396, 0x200013)
TOVA_CTYPE_TEST(tova_isurireserved3986, 0x3000000)
TOVA_CTYPE_TEST(tova_ismailnonatom, 0x4000A04)
TOVA_CTYPE_TEST(tova_isblank, 0x240)
TOVA_CTYPE_TEST(tova_isxmlnamechar, 0x18000013)
TOVA_CTYPE_TEST(tova_isnamechar, 0x10002013)
TOVA_CTYPE_TEST(tova_isxmlnamestart, 0x8000003)
TOVA_CTYPE_TEST(tova_isendoftag, 0x20000204)
TOVA_CTYPE_TEST(tova_isattrnameend, 0x20010204)
TOVA_CTYPE_TEST(tova_iscidentstart, 0x2003)
TOVA_CTYPE_TEST(tova_iscident, 0x2013)
#undef TOVA_CTYPE_TEST

inline uint8_t tova_tolower(uint8_t c) { return tova_tolower_table[c]; }
inline uint8_t tova_toupper(uint8_t c) { return tova_toupper_table[c]; }

// 0-9 for '0'-'9', 10-35 for a letter of either case, -1 for any other byte.
int32_t tova_digit_value(uint8_t byte);

// 0-15 for a hexadecimal digit of either case, -1 for any other byte.
inline int32_t tova_hex_value(uint8_t byte)
{
    const int32_t value = tova_digit_value(byte);
    return value < 16 ? value : -1;
}
