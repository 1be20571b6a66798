// Character classes: the class table and the case tables, built at compile time.
#include "tova/libtova/clib/tova_clib_ctype.h"

namespace {

constexpr bool In(const char* set, int c)
{
    for (; *set; ++set)
        if (static_cast<uint8_t>(*set) == c)
            return true;
    return false;
}

constexpr uint32_t ClassOf(int c)
{
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    const bool digit = c >= '0' && c <= '9';
    uint32_t w = 0;
    if (upper) w |= TOVA_CTYPE_UPPER;
    if (lower) w |= TOVA_CTYPE_LOWER;
    if (c <= 0x1F || c == 0x7F) w |= TOVA_CTYPE_CNTRL;
    if (c >= '0' && c <= '7') w |= TOVA_CTYPE_ODIGIT;
    if (digit) w |= TOVA_CTYPE_DIGIT;
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20) w |= TOVA_CTYPE_SPACE;
    if (c == 0x09) w |= TOVA_CTYPE_TAB;
    if (digit || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) w |= TOVA_CTYPE_XDIGIT;
    if ((c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E))
        w |= TOVA_CTYPE_PUNCT;
    if (c == 0x20) w |= TOVA_CTYPE_SP;
    if (c == 0x0A || c == 0x0D) w |= TOVA_CTYPE_NEWLINE;
    if (c >= 0x80) w |= TOVA_CTYPE_HIGH;
    if (c == '-') w |= TOVA_CTYPE_HYPHEN;
    if (c == '_') w |= TOVA_CTYPE_UNDERSCORE;
    if (c == ',') w |= TOVA_CTYPE_COMMA;
    if (c == '+') w |= TOVA_CTYPE_PLUS;
    if (c == '=') w |= TOVA_CTYPE_EQUAL;
    if (In("#.:[", c)) w |= TOVA_CTYPE_CSS_SELECTOR;
    if (In(",{", c)) w |= TOVA_CTYPE_CSS_SELECTOR_END;
    if (In("!;}", c)) w |= TOVA_CTYPE_CSS_VALUE_END;
    if (In("*-._", c)) w |= TOVA_CTYPE_FORM_SAFE;
    if (In("-_.!~*'()", c)) w |= TOVA_CTYPE_URI_MARK;
    if (In(";/?:@&=+$,[]", c)) w |= TOVA_CTYPE_URI_RESERVED;
    if (upper || lower || digit || In("-._~", c)) w |= TOVA_CTYPE_URI_UNRESERVED;
    if (In(":/?#[]@", c)) w |= TOVA_CTYPE_URI_GEN_DELIM;
    if (In("!$&'()*+,;=", c)) w |= TOVA_CTYPE_URI_SUB_DELIM;
    if (In("()<>@,;:\\\".[]", c)) w |= TOVA_CTYPE_MAIL_SPECIAL;
    if (In(":_", c)) w |= TOVA_CTYPE_XML_NAME_START;
    if (In("-.", c)) w |= TOVA_CTYPE_XML_NAME;
    if (c == '>') w |= TOVA_CTYPE_GT;
    return w;
}

struct TCtypeTable {
    uint32_t fEntries[256];
};
constexpr TCtypeTable MakeCtypeTable()
{
    TCtypeTable t{};
    for (int c = 0; c < 256; ++c)
        t.fEntries[c] = ClassOf(c);
    return t;
}

struct TCaseTables {
    uint8_t fEntries[512];
};
constexpr TCaseTables MakeCaseTables()
{
    TCaseTables t{};
    for (int c = 0; c < 256; ++c) {
        t.fEntries[c] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        t.fEntries[256 + c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    return t;
}

constexpr TCtypeTable kCtype = MakeCtypeTable();
constexpr TCaseTables kCase = MakeCaseTables();

}  // namespace

// Spelled out as arrays so that other modules index them without a wrapper.
#define TOVA_ROW4(t, i) t[i], t[i + 1], t[i + 2], t[i + 3]
#define TOVA_ROW16(t, i) TOVA_ROW4(t, i), TOVA_ROW4(t, i + 4), TOVA_ROW4(t, i + 8), TOVA_ROW4(t, i + 12)
#define TOVA_ROW64(t, i) TOVA_ROW16(t, i), TOVA_ROW16(t, i + 16), TOVA_ROW16(t, i + 32), TOVA_ROW16(t, i + 48)
#define TOVA_ROW256(t, i) TOVA_ROW64(t, i), TOVA_ROW64(t, i + 64), TOVA_ROW64(t, i + 128), TOVA_ROW64(t, i + 192)

extern const uint32_t tova_ctype_table[256] = {TOVA_ROW256(kCtype.fEntries, 0)};
extern const uint8_t tova_tolower_table[512] = {TOVA_ROW256(kCase.fEntries, 0), TOVA_ROW256(kCase.fEntries, 256)};

tova_bool tova_isctype(int32_t byte, uint32_t mask)
{
    TOVA_ASSERT(byte >= 0 && byte <= 255);
    if (byte < 0 || byte > 255)
        return tova_false;
    return (tova_ctype_table[byte] & mask) != 0;
}

int32_t tova_digit_value(uint8_t byte)
{
    if (tova_ctype_table[byte] & TOVA_CTYPE_DIGIT)
        return byte - '0';
    const uint8_t lower = tova_tolower_table[byte];
    if (lower >= 'a' && lower <= 'z')
        return lower - 'a' + 10;
    return -1;
}
