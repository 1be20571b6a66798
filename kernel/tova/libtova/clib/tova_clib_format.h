// Number text: integer parsing and the writers of numbers and texts.
//
// Every writer takes an output buffer that may be nil: with nil it writes
// nothing and returns the bytes it would write, so callers measure, make
// room and then write. No writer appends a terminator.
#pragma once

#include "tova/libtova/tova_base.h"

// Reads a signed number after leading white space and one optional sign.
// Base 16 skips a leading 0x; base 0 picks 16 for 0x, 8 for a leading 0,
// else 10. The rest is what follows the last digit, or the whole input when
// no digit was read (value 0). Overflow saturates and is flagged.
int32_t tova_ss_to_long(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length,
                        int32_t base, tova_bool* out_overflow);
// The same unsigned; only '+' is a sign.
uint32_t tova_ss_to_ulong(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length,
                          int32_t base, tova_bool* out_overflow);

int32_t tova_format_int(char* buffer, int32_t value);
int32_t tova_format_uint(char* buffer, uint32_t value);
int32_t tova_format_char(char* buffer, uint8_t byte);
// The bytes through the lower-case table (`lower` set) or the upper-case table.
int32_t tova_format_case_ss(char* buffer, const char* bytes, int32_t length, tova_bool lower);
int32_t tova_format_ss(char* buffer, const char* bytes, int32_t length);
int32_t tova_format_cs(char* buffer, const char* text);
// Radix 2-36; any other radix writes nothing.
int32_t tova_format_radix(char* buffer, int32_t value, int32_t radix, tova_bool upper);
int32_t tova_format_uradix(char* buffer, uint32_t value, int32_t radix, tova_bool upper);
// A field of at least |width| bytes: a positive width pads on the left, a
// negative one on the right. A pad byte that is not printable ASCII drops the
// padding.
int32_t tova_format_padded_radix(char* buffer, uint32_t value, int32_t radix, uint8_t pad, int32_t width,
                                 tova_bool upper);
// Percent escapes: url keeps letters, digits and - _ . ! ~ * ' ( ); uri keeps
// only letters, digits and - . _ ~.
int32_t tova_format_url_escape(char* buffer, const char* bytes, int32_t length, tova_bool upper);
int32_t tova_format_uri_escape(char* buffer, const char* bytes, int32_t length, tova_bool upper);
// %hh becomes its byte; a '%' not followed by two hex digits stays as it is.
int32_t tova_format_url_unescape(char* buffer, const char* bytes, int32_t length);
int32_t tova_format_unescape(char* buffer, const char* bytes, int32_t length);
// Each run of white space as one space; with `trim` the ends are trimmed
// first, and a text of white space only gives one space.
int32_t tova_format_collapse_space(char* buffer, const char* bytes, int32_t length, tova_bool trim);
// Two hexadecimal digits per byte, high nibble first.
int32_t tova_format_hex(char* buffer, const void* bytes, int32_t count, tova_bool upper);
