// The sorted pair tables of the character-set converters, and the bytes of
// the codes they give.
#pragma once

#include "tova/libtova/clib/tova_clib_memory.h"

#include <cstdint>

namespace i18n {

// The second half of the row whose first half is the key, or -1.
template <int32_t N>
int32_t Lookup(const uint16_t (&table)[N][2], uint32_t key)
{
    int32_t lo = 0, hi = N - 1;
    while (lo <= hi) {
        const int32_t mid = (lo + hi) / 2;
        if (table[mid][0] == key) return table[mid][1];
        if (table[mid][0] < key) lo = mid + 1;
        else hi = mid - 1;
    }
    return -1;
}

// A code below 0x100 is one byte, a larger one two, high byte first; -1 for
// none (no row).
inline int32_t PutCode(int32_t code, uint8_t* out_bytes)
{
    if (code < 0) return -1;
    return tova_put_char_code(out_bytes, code);
}

}  // namespace i18n
