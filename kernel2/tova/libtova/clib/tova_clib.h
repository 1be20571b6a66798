// Text and byte routines of the second line: NUL-terminated texts, texts as
// pointer and length (slices), byte ranges. Second-line code calls these and
// never the C library's string and memory functions.
//
// Slices: a length of 0 or less is an empty text. The cursor forms take the
// pointer and the length by address and move them. White is the control bytes,
// the space and 0x7F; the i forms fold only A-Z (bytes 0x80-0xFF never change).
//
// The rules are the first line's to the byte (the hash is the value token
// tables and fixed-string buckets store on both lines), so most names here
// are that one implementation under the second line's name.
#pragma once

#include "tova/libtova/tova_base.h"

#include "kernel/tova/libtova/clib/tova_clib_cstring.h"
#include "kernel/tova/libtova/clib/tova_clib_slice.h"

namespace tova2 {

using tova_slice = ::TTextSlice;

// ---- NUL-terminated texts ----------------------------------------------------------

using ::tova_strlen;
char* tova_str_copy(char* destination, const char* text);
char* tova_str_append(char* destination, const char* text);
// A text shorter than n is copied with its NUL; otherwise exactly n bytes and
// no NUL.
char* tova_str_ncopy(char* destination, const char* text, int32_t n);

// ---- Slices --------------------------------------------------------------------------

// 0-9 for a decimal digit, 10-35 for a letter of either case, else -1.
int32_t tova_ss_digit_value(uint8_t byte);

// After white bytes and one optional sign: base 16 skips 0x/0X, base 0 picks
// 16 for 0x, 8 for a leading 0, else 10. Overflow saturates (2147483647 or
// -2147483648) and sets the flag. The rest follows the last digit, or is the
// whole text when no digit was read (value 0).
int32_t tova_ss_parse_long(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length,
                           int32_t base, tova_bool* out_overflow);
// The same with only '+' as sign and 4294967295 as limit.
uint32_t tova_ss_parse_ulong(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length,
                             int32_t base, tova_bool* out_overflow);
// Decimal, clamped to -32768..32767.
int16_t tova_ss_parse_short(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length);
// Decimal without '-': 32768 or more (overflow included) becomes 32767.
uint16_t tova_ss_parse_ushort(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length);

void tova_ss_skip_white(const char** io_text, int32_t* io_length);
void tova_ss_strip(const char** io_text, int32_t* io_length);
using ::tova_ss_skip_quotes;
void tova_ss_strip_quotes(const char** io_text, int32_t* io_length);

// 0 to 516595002; ihashcode hashes the lower-cased bytes.
int32_t tova_ss_hashcode(const char* text, int32_t length);
int32_t tova_ss_ihashcode(const char* text, int32_t length);

tova_bool tova_ss_equal_ss(const char* a, int32_t a_length, const char* b, int32_t b_length);
tova_bool tova_ss_equal_cs(const char* a, int32_t a_length, const char* b);
tova_bool tova_ss_iequal_ss(const char* a, int32_t a_length, const char* b, int32_t b_length);
using ::tova_ss_istreq_cs;
using ::tova_ss_iprefix_cs;
using ::tova_ss_iprefix_ss;
using ::tova_ss_prefix_cs;
using ::tova_ss_prefix_ss;

// Flag bits of tova_ss_compare_ss.
inline constexpr int32_t TOVA_SS_COMPARE_FOLD = ::TOVA_SS_COMPARE_NOCASE;   // through the lower-case table
inline constexpr int32_t TOVA_SS_COMPARE_PREFIXED = ::TOVA_SS_COMPARE_PREFIX;  // b as a prefix of a gives 0
// Byte of a minus byte of b at the first difference; else 0 for equal lengths
// and length a - length b otherwise.
int32_t tova_ss_compare_ss(const char* a, int32_t a_length, const char* b, int32_t b_length, int32_t flags);

// ---- Byte ranges -------------------------------------------------------------------

// -1, 0 or 1 by the first differing byte, unsigned.
int32_t tova_mem_compare(const void* a, const void* b, int32_t count);
// For ranges that do not overlap.
void* tova_mem_copy(void* destination, const void* source, int32_t count);
// For any ranges.
void* tova_mem_move(void* destination, const void* source, int32_t count);
void* tova_mem_fill(void* destination, uint8_t byte, int32_t count);
// The first byte equal to `byte`, or nil.
void* tova_mem_find(const void* range, uint8_t byte, int32_t count);

}  // namespace tova2
