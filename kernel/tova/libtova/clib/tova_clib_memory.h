// Byte-range routines of the kernel: search, compare, copy, move, fill.
//
// They sit on every path that moves text, so they work a 32-bit word at a
// time once the range is aligned; results are those of the byte-by-byte rules.
#pragma once

#include "tova/libtova/tova_base.h"

// The first byte equal to `byte`, or nil.
void* tova_memchr(const void* range, uint8_t byte, int32_t length);
// The first byte equal to `byte` when both are lower-cased (ASCII), or nil.
void* tova_memcasechr(const void* range, uint8_t byte, int32_t length);
// -1, 0 or 1 by the first differing byte, unsigned; 0 for length <= 0.
int32_t tova_memcmp(const void* a, const void* b, int32_t length);
// For ranges that do not overlap.
void* tova_memcpy(void* destination, const void* source, int32_t length);
// For any ranges.
void* tova_memmove(void* destination, const void* source, int32_t length);
void* tova_memset(void* destination, uint8_t byte, int32_t length);

// A 32-bit field stored least significant byte first, as the kernel's own
// records and files keep them whatever the machine's order.
inline uint32_t tova_get_le32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
inline void tova_put_le32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
    at[2] = uint8_t(value >> 16);
    at[3] = uint8_t(value >> 24);
}

// One character code as the string builders append it: a code above 255 is
// a two-byte code written high byte first, any other one byte. With no
// output only the count comes back, so a builder sizes first, writes second.
inline int32_t tova_put_char_code(uint8_t* out, int32_t code)
{
    if (code > 0xFF) {
        if (out) {
            out[0] = uint8_t(code >> 8);
            out[1] = uint8_t(code);
        }
        return 2;
    }
    if (out) out[0] = uint8_t(code);
    return 1;
}
