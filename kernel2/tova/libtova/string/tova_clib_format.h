// Writers of numbers and texts into a caller's buffer.
//
// Every writer answers the bytes it wrote; with a nil buffer it writes nothing
// and answers the bytes it would write, so that a caller measures, makes room
// and writes. No writer checks the buffer's size or appends a NUL. The writers
// over strings and fixed strings are with those (tova_string.h,
// tova_fixed_string.h).
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// Decimal, a minus sign before negatives (the most negative value included).
int32_t tova_format_dec(char* buffer, int32_t value);
int32_t tova_format_udec(char* buffer, uint32_t value);
// Radix 2 to 36, digits from 0-9 and A-Z or a-z; any other radix writes nothing.
int32_t tova_format_int_radix(char* buffer, int32_t value, int32_t radix, tova_bool upper);
int32_t tova_format_uint_radix(char* buffer, uint32_t value, int32_t radix, tova_bool upper);
// A field of at least |width| bytes, padded before the digits for a positive
// width and after them for a negative one. A pad byte that is no letter,
// digit, punctuation or space (or a width of 0) writes the digits alone.
int32_t tova_format_uint_padded(char* buffer, uint32_t value, int32_t radix, uint8_t pad, int32_t width,
                                tova_bool upper);
int32_t tova_format_byte(char* buffer, uint8_t byte);
// One byte below 256, else two bytes, high byte first.
int32_t tova_format_length(char* buffer, int32_t length);
int32_t tova_format_bytes(char* buffer, const char* source, int32_t length);
int32_t tova_format_text(char* buffer, const char* text);
// Through the lower-case table (`lower` set) or the upper-case one.
int32_t tova_format_case(char* buffer, const char* source, int32_t length, tova_bool lower);
// Two hexadecimal digits per byte, high nibble first.
int32_t tova_format_hex(char* buffer, const char* source, int32_t length, tova_bool upper);
// Letters, digits and - _ . ! ~ * ' ( ) as they are, every other byte as %hh.
int32_t tova_format_escape(char* buffer, const char* source, int32_t length, tova_bool upper);
// %hh becomes its byte. A % that is not followed by two hexadecimal digits is
// dropped, with the one digit that follows it, if any; a % among the last two
// bytes ends the text.
int32_t tova_format_unescape(char* buffer, const char* source, int32_t length);
// Every run of white space (space and control bytes) as one space; with
// `trim` the ends go first, and a text of white space only gives one space.
int32_t tova_format_collapse_space(char* buffer, const char* source, int32_t length, tova_bool trim);

}  // namespace tova2
