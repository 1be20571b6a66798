// The sorted pair tables of the character-set converters.
#pragma once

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

}  // namespace i18n
