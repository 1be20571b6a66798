// Splitting internals shared by the forward and backward splits.
#pragma once

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_split.h"

namespace tova_split {

inline uint8_t U(char c) { return static_cast<uint8_t>(c); }

// Membership of a NUL-terminated byte set, built once per call.
struct TByteSet {
    uint32_t fBits[8];
    void Fill(const char* set)
    {
        for (uint32_t& w : fBits)
            w = 0;
        if (set)
            for (; *set; ++set)
                fBits[U(*set) >> 5] |= 1u << (U(*set) & 31);
    }
    bool Has(uint8_t c) const { return (fBits[c >> 5] >> (c & 31)) & 1; }
};

// The first (or, backwards, last) offset of `rest` whose byte `accept`s.
template <typename Accept>
int32_t FindFirst(const TTextSlice& rest, Accept accept)
{
    for (int32_t i = 0; i < rest.len; ++i)
        if (accept(U(rest.s[i])))
            return i;
    return -1;
}
template <typename Accept>
int32_t FindLast(const TTextSlice& rest, Accept accept)
{
    for (int32_t i = rest.len - 1; i >= 0; --i)
        if (accept(U(rest.s[i])))
            return i;
    return -1;
}

}  // namespace tova_split
