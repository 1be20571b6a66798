// Writers of numbers and texts. Where the first line's writers give the same
// bytes they do the work; the length bytes and the percent-decoding, which
// drops what the first line keeps, are this line's own.
#include "tova/libtova/string/tova_clib_format.h"

#include "tova/libtova/clib/tova_clib.h"

#include "kernel/tova/libtova/clib/tova_clib_ctype.h"
#include "kernel/tova/libtova/clib/tova_clib_format.h"

namespace tova2 {

// Writes numbers and texts, mostly by passing the arguments straight to a global function that
// does the work. Two writers do their own: the one for length bytes and the percent-decoder. No
// state is kept between calls, and the count does not depend on whether there is a buffer, so a
// caller can measure first and then write.
int32_t tova_format_dec(char* buffer, int32_t value) { return ::tova_format_int(buffer, value); }

int32_t tova_format_udec(char* buffer, uint32_t value) { return ::tova_format_uint(buffer, value); }

int32_t tova_format_int_radix(char* buffer, int32_t value, int32_t radix, tova_bool upper)
{
    return ::tova_format_radix(buffer, value, radix, upper);
}

int32_t tova_format_uint_radix(char* buffer, uint32_t value, int32_t radix, tova_bool upper)
{
    return ::tova_format_uradix(buffer, value, radix, upper);
}

int32_t tova_format_uint_padded(char* buffer, uint32_t value, int32_t radix, uint8_t pad, int32_t width,
                                tova_bool upper)
{
    return ::tova_format_padded_radix(buffer, value, radix, pad, width, upper);
}

int32_t tova_format_byte(char* buffer, uint8_t byte) { return ::tova_format_char(buffer, byte); }

// 44 gives the byte 0x2C; 300 gives 0x01 and 0x2C, since 300 is 1 * 256 + 44. The casts keep the
// low eight bits, so two bytes carry lengths up to 65535.
int32_t tova_format_length(char* buffer, int32_t length)
{
    if (length < 256) {
        if (buffer)
            buffer[0] = static_cast<char>(length);
        return 1;
    }
    if (buffer) {
        buffer[0] = static_cast<char>(length >> 8);
        buffer[1] = static_cast<char>(length);
    }
    return 2;
}

int32_t tova_format_bytes(char* buffer, const char* source, int32_t length)
{
    return ::tova_format_ss(buffer, source, length);
}

int32_t tova_format_text(char* buffer, const char* text) { return ::tova_format_cs(buffer, text); }

int32_t tova_format_case(char* buffer, const char* source, int32_t length, tova_bool lower)
{
    return ::tova_format_case_ss(buffer, source, length, lower);
}

int32_t tova_format_hex(char* buffer, const char* source, int32_t length, tova_bool upper)
{
    // The leading :: matters: without it the name finds this function first, and it would call
    // itself.
    return ::tova_format_hex(buffer, source, length, upper);
}

int32_t tova_format_escape(char* buffer, const char* source, int32_t length, tova_bool upper)
{
    return ::tova_format_url_escape(buffer, source, length, upper);
}

int32_t tova_format_unescape(char* buffer, const char* source, int32_t length)
{
    int32_t n = 0;
    int32_t i = 0;
    // n moves on even without a buffer, which is what makes measuring and writing agree.
    auto put = [&](char c) {
        if (buffer)
            buffer[n] = c;
        ++n;
    };
    // Goes through uint8_t, as a plain char may be negative for bytes from 0x80 up.
    auto hex = [&](int32_t at) { return ::tova_isxdigit(static_cast<uint8_t>(source[at])) != 0; };
    while (i < length) {
        if (source[i] != '%') {
            put(source[i++]);
            continue;
        }
        // This also keeps the two look-ahead reads below inside the source.
        if (length - (i + 1) < 2)
            break;
        if (!hex(i + 1)) {
            // Only the % goes; the byte after it is looked at afresh, so %%41 still gives A.
            i += 1;
        } else if (hex(i + 2)) {
            // For %41 this is 4 * 16 + 1 = 65, the letter A.
            put(static_cast<char>(tova_ss_digit_value(static_cast<uint8_t>(source[i + 1])) * 16 +
                                  tova_ss_digit_value(static_cast<uint8_t>(source[i + 2]))));
            i += 3;
        } else {
            i += 2;
        }
    }
    return n;
}

int32_t tova_format_collapse_space(char* buffer, const char* source, int32_t length, tova_bool trim)
{
    return ::tova_format_collapse_space(buffer, source, length, trim);
}

}  // namespace tova2
