// Number text: integer parsing, number writers, escapes and space collapsing.
#include "tova/libtova/clib/tova_clib_format.h"

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_cstring.h"

namespace {

// Converts integers to digits and back, and rewrites bytes as escapes, hex, another case or
// collapsed white space. The writers return the number of characters and append no NUL; with a
// null buffer they only count, so one call can size the buffer and a second fill it. Integer
// writers end in WriteDigits, both parsers in ReadNumber and both percent escapers in Escape, so a
// change in one of these reaches all its callers.
constexpr char kUpperDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kLowerDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

inline uint8_t U(char c) { return static_cast<uint8_t>(c); }

// Callers pass n++ as the position, so the count advances even when buffer is null and nothing is
// stored. Measuring and writing thus follow the same path and can't disagree.
inline void Put(char* buffer, int32_t at, char c)
{
    if (buffer)
        buffer[at] = c;
}

// Digits of `value` in `radix` (2-36), most significant first.
int32_t WriteDigits(char* buffer, uint32_t value, int32_t radix, tova_bool upper)
{
    const char* digits = upper ? kUpperDigits : kLowerDigits;
    // Radix 2 is the longest case: a 32-bit value has at most 32 binary digits, which fills this
    // array exactly.
    char scratch[32];
    int32_t n = 0;
    // The body runs before the test so that zero still yields one digit.
    do {
        scratch[n++] = digits[value % static_cast<uint32_t>(radix)];
        value /= static_cast<uint32_t>(radix);
    } while (value != 0);
    // Division yields the lowest digit first, so scratch is copied out backwards.
    if (buffer)
        for (int32_t i = 0; i < n; ++i)
            buffer[i] = scratch[n - 1 - i];
    return n;
}

// Guards WriteDigits: radix 0 would divide by zero, radix 1 would never bring the value down to
// zero, and above 36 the digit strings run out. Callers return 0 for a bad radix, a count no valid
// number gives.
inline bool RadixOk(int32_t radix) { return radix >= 2 && radix <= 36; }

// The common reader: `limit` is the largest magnitude, `allow_minus` whether
// '-' is a sign. Returns the magnitude read (saturated at `limit`).
uint32_t ReadNumber(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length, int32_t base,
                    tova_bool* out_overflow, uint32_t limit, bool allow_minus, bool* out_negative)
{
    int32_t i = 0;
    while (i < length && tova_iswhite(U(text[i])))
        ++i;
    bool negative = false;
    // Without allow_minus a '-' is not consumed, so "-5" has no digits and reads as 0 with the
    // whole text left over.
    if (i < length && (text[i] == '+' || (allow_minus && text[i] == '-'))) {
        negative = text[i] == '-';
        ++i;
    }
    const bool hexPrefix = i + 1 < length && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
    if (base == 16 && hexPrefix) {
        i += 2;
    } else if (base == 0) {
        if (hexPrefix) {
            base = 16;
            i += 2;
        } else if (i < length && text[i] == '0') {
            // The leading '0' is not skipped, so that "0" alone still counts as a digit. "08"
            // reads 0 and leaves "8", which is no octal digit.
            base = 8;
        } else {
            base = 10;
        }
    }
    uint64_t value = 0;
    bool overflow = false;
    int32_t digits = 0;
    for (; i < length; ++i) {
        const int32_t d = tova_digit_value(U(text[i]));
        if (d < 0 || d >= base)
            break;
        ++digits;
        // Digits after an overflow are still consumed, so the rest begins after the whole number
        // and not in the middle of it.
        if (overflow)
            continue;
        // Checking before the multiplication keeps value small enough that 64 bits can't wrap.
        // With limit 2147483647 and base 10 the bound is 214748364: that value passes, and a
        // following 8 makes 2147483648, which the check after the addition catches.
        if (value > limit / static_cast<uint32_t>(base)) {
            overflow = true;
            continue;
        }
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
        if (value > limit)
            overflow = true;
    }
    // With no digit nothing counts as read: the rest goes back to the very start, before any white
    // space, sign or "0x". A bare "0x" therefore gives 0 and leaves both characters.
    if (digits == 0) {
        i = 0;
        value = 0;
        negative = false;
    }
    if (out_rest)
        *out_rest = text + i;
    if (out_rest_length)
        *out_rest_length = length - i;
    if (out_overflow)
        *out_overflow = overflow;
    *out_negative = negative;
    return overflow ? limit : static_cast<uint32_t>(value);
}

// Shared by both escapers: `keep` is the class mask of bytes written as they are.
int32_t Escape(char* buffer, const char* bytes, int32_t length, tova_bool upper, uint32_t keep)
{
    const char* digits = upper ? kUpperDigits : kLowerDigits;
    int32_t n = 0;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = U(bytes[i]);
        if (tova_ctype_table[c] & keep) {
            Put(buffer, n++, static_cast<char>(c));
        } else {
            Put(buffer, n++, '%');
            // High half first: a byte 0xE9 outside the mask becomes "%E9" with upper set and "%e9"
            // without, so output can reach three times the input length.
            Put(buffer, n++, digits[c >> 4]);
            Put(buffer, n++, digits[c & 15]);
        }
    }
    return n;
}

}  // namespace

int32_t tova_ss_to_long(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length,
                        int32_t base, tova_bool* out_overflow)
{
    bool negative = false;
    tova_bool overflow = tova_false;
    // The local overflow flag is needed even when the caller passes no out_overflow, since it
    // selects the saturated result. Limiting the magnitude to 0x7FFFFFFF lets it be negated
    // without signed overflow.
    const uint32_t magnitude =
        ReadNumber(text, length, out_rest, out_rest_length, base, &overflow, 0x7FFFFFFFu, true, &negative);
    if (out_overflow)
        *out_overflow = overflow;
    if (overflow)
        return negative ? INT32_MIN : INT32_MAX;
    return negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
}

uint32_t tova_ss_to_ulong(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length,
                          int32_t base, tova_bool* out_overflow)
{
    bool negative = false;
    return ReadNumber(text, length, out_rest, out_rest_length, base, out_overflow, 0xFFFFFFFFu, false, &negative);
}

int32_t tova_format_int(char* buffer, int32_t value) { return tova_format_radix(buffer, value, 10, tova_false); }

int32_t tova_format_uint(char* buffer, uint32_t value) { return WriteDigits(buffer, value, 10, tova_false); }

int32_t tova_format_char(char* buffer, uint8_t byte)
{
    Put(buffer, 0, static_cast<char>(byte));
    return 1;
}

int32_t tova_format_case_ss(char* buffer, const char* bytes, int32_t length, tova_bool lower)
{
    if (length <= 0)
        return 0;
    const uint8_t* table = lower ? tova_tolower_table : tova_toupper_table;
    if (buffer)
        for (int32_t i = 0; i < length; ++i)
            buffer[i] = static_cast<char>(table[U(bytes[i])]);
    return length;
}

int32_t tova_format_ss(char* buffer, const char* bytes, int32_t length)
{
    if (length <= 0)
        return 0;
    if (buffer)
        for (int32_t i = 0; i < length; ++i)
            buffer[i] = bytes[i];
    return length;
}

int32_t tova_format_cs(char* buffer, const char* text) { return tova_format_ss(buffer, text, tova_strlen(text)); }

int32_t tova_format_radix(char* buffer, int32_t value, int32_t radix, tova_bool upper)
{
    if (!RadixOk(radix))
        return 0;
    if (value >= 0)
        return WriteDigits(buffer, static_cast<uint32_t>(value), radix, upper);
    Put(buffer, 0, '-');
    // Subtracting as unsigned wraps by definition, whereas negating the smallest int32_t would
    // overflow. For -255 in radix 16 the magnitude is 255, and the count is 1 for the sign plus 2
    // digits.
    const uint32_t magnitude = 0u - static_cast<uint32_t>(value);  // -2147483648 included
    return 1 + WriteDigits(buffer ? buffer + 1 : nullptr, magnitude, radix, upper);
}

int32_t tova_format_uradix(char* buffer, uint32_t value, int32_t radix, tova_bool upper)
{
    if (!RadixOk(radix))
        return 0;
    return WriteDigits(buffer, value, radix, upper);
}

int32_t tova_format_padded_radix(char* buffer, uint32_t value, int32_t radix, uint8_t pad, int32_t width,
                                 tova_bool upper)
{
    if (!RadixOk(radix))
        return 0;
    // A pad byte that isn't printable turns padding off altogether; the number is still written.
    if (!tova_isprint(pad))
        width = 0;
    const int32_t digits = WriteDigits(nullptr, value, radix, upper);
    if (width == 0)
        return WriteDigits(buffer, value, radix, upper);
    const int64_t magnitude = width < 0 ? -static_cast<int64_t>(width) : width;
    // A width narrower than the number never cuts digits; the field grows to hold them.
    const int32_t field = magnitude > digits ? static_cast<int32_t>(magnitude) : digits;
    const int32_t pads = field - digits;
    if (buffer) {
        // The sign of width picks the side. For 255 in radix 16, upper case, width 4 with pad '0'
        // gives "00FF", while width -4 with a space gives "FF" and two spaces.
        if (width > 0) {
            for (int32_t i = 0; i < pads; ++i)
                buffer[i] = static_cast<char>(pad);
            WriteDigits(buffer + pads, value, radix, upper);
        } else {
            WriteDigits(buffer, value, radix, upper);
            for (int32_t i = 0; i < pads; ++i)
                buffer[digits + i] = static_cast<char>(pad);
        }
    }
    return field;
}

int32_t tova_format_url_escape(char* buffer, const char* bytes, int32_t length, tova_bool upper)
{
    return Escape(buffer, bytes, length, upper, 0x200013);  // the RFC 2396 unreserved bytes
}

int32_t tova_format_uri_escape(char* buffer, const char* bytes, int32_t length, tova_bool upper)
{
    return Escape(buffer, bytes, length, upper, TOVA_CTYPE_URI_UNRESERVED);
}

// Decodes "%hh" and leaves malformed escapes as they stand; '+' is not turned into a space. Output
// never gets ahead of input (n <= i), so buffer may be the same memory as bytes.
int32_t tova_format_url_unescape(char* buffer, const char* bytes, int32_t length)
{
    int32_t n = 0;
    int32_t i = 0;
    while (i < length) {
        const char c = bytes[i];
        if (c != '%') {
            Put(buffer, n++, c);
            ++i;
            continue;
        }
        // Fewer than three bytes can't hold an escape, so a tail such as "%4" is copied unchanged.
        // This also keeps the reads of bytes[i + 1] and bytes[i + 2] in range.
        if (length - i < 3) {
            for (; i < length; ++i)
                Put(buffer, n++, bytes[i]);
            break;
        }
        // The class test comes first because tova_digit_value also accepts letters beyond 'f', up
        // to 35.
        const int32_t high = tova_ishexdigit(U(bytes[i + 1])) ? tova_digit_value(U(bytes[i + 1])) : -1;
        const int32_t low = tova_ishexdigit(U(bytes[i + 2])) ? tova_digit_value(U(bytes[i + 2])) : -1;
        if (high < 0) {
            Put(buffer, n++, '%');
            // Only the '%' is consumed, so the next byte may itself begin an escape: "%%41"
            // becomes "%A".
            i += 1;
        } else if (low < 0) {
            Put(buffer, n++, '%');
            Put(buffer, n++, bytes[i + 1]);
            // The byte that failed as the low digit is read again: "%4%41" becomes "%4A".
            i += 2;
        } else {
            Put(buffer, n++, static_cast<char>(high * 16 + low));
            i += 3;
        }
    }
    return n;
}

int32_t tova_format_unescape(char* buffer, const char* bytes, int32_t length)
{
    return tova_format_url_unescape(buffer, bytes, length);
}

int32_t tova_format_collapse_space(char* buffer, const char* bytes, int32_t length, tova_bool trim)
{
    if (length <= 0)
        return 0;
    int32_t start = 0;
    int32_t end = length;
    if (trim) {
        while (start < end && tova_iswhite(U(bytes[start])))
            ++start;
        while (end > start && tova_iswhite(U(bytes[end - 1])))
            --end;
        if (start == end) {
            start = 0;  // white space only: its first byte, which becomes one space
            end = 1;
        }
    }
    int32_t n = 0;
    bool inRun = false;
    for (int32_t i = start; i < end; ++i) {
        const uint8_t c = U(bytes[i]);
        // A run of white bytes of any kind yields one space, written at its first byte. With trim,
        // two spaces, 'a', a tab, a space and 'b' become "a b"; without it, the leading run also
        // leaves one space.
        if (tova_iswhite(c)) {
            if (!inRun)
                Put(buffer, n++, ' ');
            inRun = true;
        } else {
            Put(buffer, n++, static_cast<char>(c));
            inRun = false;
        }
    }
    return n;
}

int32_t tova_format_hex(char* buffer, const void* bytes, int32_t count, tova_bool upper)
{
    if (count <= 0)
        return 0;
    const char* digits = upper ? kUpperDigits : kLowerDigits;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (buffer)
        for (int32_t i = 0; i < count; ++i) {
            // Two characters per byte, high half first, so 0x0A gives "0a" and keeps its leading
            // zero.
            buffer[2 * i] = digits[p[i] >> 4];
            buffer[2 * i + 1] = digits[p[i] & 15];
        }
    return 2 * count;
}
