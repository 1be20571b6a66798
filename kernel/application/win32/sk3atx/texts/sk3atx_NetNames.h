// Host layer: how names compare where letter case is ignored (host names,
// header names, the file names of the mail box).
//
// A-Z match a-z; a Shift_JIS double-byte character compares whole and
// unfolded, so that its trail byte is never taken for a letter.
#pragma once

#include <cstdint>

#include "platform/sys/codepage.h"

inline uint8_t NetName_Fold(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c; }

inline bool NetName_Same(const char* a, const char* b)
{
    const auto* p = reinterpret_cast<const uint8_t*>(a);
    const auto* q = reinterpret_cast<const uint8_t*>(b);
    while (*p && *q) {
        if (p[1] && plat::IsShiftJisPair(p[0], p[1])) {
            if (p[0] != q[0] || p[1] != q[1])
                return false;
            p += 2;
            q += 2;
            continue;
        }
        if (NetName_Fold(*p) != NetName_Fold(*q))
            return false;
        ++p;
        ++q;
    }
    return *p == *q;
}
