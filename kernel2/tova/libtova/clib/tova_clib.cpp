// Text and byte routines of the second line over the first line's.
#include "tova/libtova/clib/tova_clib.h"

#include "kernel/tova/libtova/clib/tova_clib_ctype.h"
#include "kernel/tova/libtova/clib/tova_clib_format.h"
#include "kernel/tova/libtova/clib/tova_clib_memory.h"

namespace tova2 {

// Gives the tova2 namespace its text and byte routines by passing each call to a global
// counterpart. Most wrappers hand arguments and result through unchanged, so their edge cases are
// those of the global routine. The two short parsers add something: they narrow a 32-bit result to
// 16 bits.
char* tova_str_copy(char* destination, const char* text) { return ::tova_strcpy(destination, text); }
char* tova_str_append(char* destination, const char* text) { return ::tova_strcat(destination, text); }
// Writes no NUL when n equals the text's length, so the caller must end the text itself; a shorter
// text gets its NUL but no padding.
char* tova_str_ncopy(char* destination, const char* text, int32_t n) { return ::tova_strncpy(destination, text, n); }

int32_t tova_ss_digit_value(uint8_t byte) { return ::tova_digit_value(byte); }

// An out-of-range value comes back as the nearest limit, so a caller that must tell it from a real
// 2147483647 has to look at out_overflow.
int32_t tova_ss_parse_long(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length,
                           int32_t base, tova_bool* out_overflow)
{
    return ::tova_ss_to_long(text, length, out_rest, out_rest_length, base, out_overflow);
}

uint32_t tova_ss_parse_ulong(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length,
                             int32_t base, tova_bool* out_overflow)
{
    return ::tova_ss_to_ulong(text, length, out_rest, out_rest_length, base, out_overflow);
}

// Reads decimal only. The 32-bit parse already limits its value, so "99999999999" arrives as
// 2147483647 and is clamped to 32767 here. The overflow flag is dropped, and the caller cannot
// tell a clamped value from an exact one.
int16_t tova_ss_parse_short(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length)
{
    tova_bool overflow = tova_false;
    const int32_t value = ::tova_ss_to_long(text, length, out_rest, out_rest_length, 10, &overflow);
    if (value > 32767)
        return 32767;
    if (value < -32768)
        return -32768;
    return static_cast<int16_t>(value);
}

uint16_t tova_ss_parse_ushort(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length)
{
    tova_bool overflow = tova_false;
    const uint32_t value = ::tova_ss_to_ulong(text, length, out_rest, out_rest_length, 10, &overflow);
    // Everything from 32768 up becomes 32767, so the result always fits a signed 16-bit value as
    // well.
    return value >= 32768 ? 32767 : static_cast<uint16_t>(value);
}

void tova_ss_skip_white(const char** io_text, int32_t* io_length) { ::tova_ss_skip_space(io_text, io_length); }
void tova_ss_strip(const char** io_text, int32_t* io_length) { ::tova_ss_trim(io_text, io_length); }
void tova_ss_strip_quotes(const char** io_text, int32_t* io_length) { ::tova_ss_trim_quotes(io_text, io_length); }

// Token tables store these values, so the global hash cannot change without rebuilding them.
int32_t tova_ss_hashcode(const char* text, int32_t length) { return ::tova_ss_hash(text, length); }
int32_t tova_ss_ihashcode(const char* text, int32_t length) { return ::tova_ss_ihash(text, length); }

tova_bool tova_ss_equal_ss(const char* a, int32_t a_length, const char* b, int32_t b_length)
{
    return ::tova_ss_streq_ss(a, a_length, b, b_length);
}
tova_bool tova_ss_equal_cs(const char* a, int32_t a_length, const char* b) { return ::tova_ss_streq_cs(a, a_length, b); }
tova_bool tova_ss_iequal_ss(const char* a, int32_t a_length, const char* b, int32_t b_length)
{
    return ::tova_ss_istreq_ss(a, a_length, b, b_length);
}

// Callers may rely on the size of the result, not just its sign: the tests expect byte differences
// such as 2 for "abd" against "abb".
int32_t tova_ss_compare_ss(const char* a, int32_t a_length, const char* b, int32_t b_length, int32_t flags)
{
    return ::tova_ss_compare(a, a_length, b, b_length, flags);
}

int32_t tova_mem_compare(const void* a, const void* b, int32_t count) { return ::tova_memcmp(a, b, count); }
void* tova_mem_copy(void* destination, const void* source, int32_t count)
{
    return ::tova_memcpy(destination, source, count);
}
// Use this one when the ranges may overlap; it is tested for shifts in both directions.
void* tova_mem_move(void* destination, const void* source, int32_t count)
{
    return ::tova_memmove(destination, source, count);
}
void* tova_mem_fill(void* destination, uint8_t byte, int32_t count) { return ::tova_memset(destination, byte, count); }
// Returns the address of the first match, or null if the byte is not among the first count bytes.
void* tova_mem_find(const void* range, uint8_t byte, int32_t count) { return ::tova_memchr(range, byte, count); }

}  // namespace tova2
