// Base64 (the alphabet of RFC 2045 by default): encoding and decoding into
// caller buffers, shared by both code lines (the same bytes on each).
#pragma once

#include "tova/libtova/tova_base.h"

extern const char tova_base64_alphabet[65];

// The characters written, or with a nil `out` the characters needed (at
// least those written; equal when line_len is a multiple of 4). With a line
// length, line_break follows every line_len characters and the last group.
int32_t tova_format_base64(char* out, const void* in, int32_t in_len, const char* alphabet, int32_t line_len,
                           const char* line_break);
void tova_base64_make_table(const char* alphabet, uint8_t* out_table);
// Bytes produced (counted only with a nil `out`); capacity 0 is no limit.
// Separators before a character are skipped; a group cut short by the end
// reads as padded; a pad where a group begins ends the data.
int32_t tova_base64_decode(const char* in, int32_t in_len, void* out, int32_t capacity, const char* separator,
                           const uint8_t* table);
// The same with "%hh" standing for its byte.
int32_t tova_base64_decode_escaped(const char* in, int32_t in_len, void* out, int32_t capacity,
                                   const char* separator, const uint8_t* table);
