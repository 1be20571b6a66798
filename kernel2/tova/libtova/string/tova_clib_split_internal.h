// What the forward and the reverse cuts share: the hand-over to the first
// line's splits, whose modes, delimiters and leftovers are the same.
#pragma once

#include "tova/libtova/string/tova_clib_split.h"

#include "kernel/tova/libtova/clib/tova_clib_ctype.h"
#include "kernel/tova/libtova/clib/tova_clib_split.h"

namespace tova2::cut {

// Runs a first-line split over the cut state.
template <typename Split>
tova_bool Run(tova_slice* cut, Split split)
{
    TSplitCursor cursor{cut[TOVA_CUT_REST], cut[TOVA_CUT_TOKEN]};
    const tova_bool found = split(&cursor);
    cut[TOVA_CUT_REST] = cursor.fRest;
    cut[TOVA_CUT_TOKEN] = cursor.fToken;
    return found;
}

// A finishing step of the first line's over the cut state, the delimiter
// given by address and the bytes left from there.
template <typename Step>
tova_bool Finish(tova_slice* cut, const char* delimiter, int32_t remaining, tova_bool found, int32_t length,
                 int32_t mode, Step step)
{
    const int32_t at = cut[TOVA_CUT_REST].len - remaining;
    TOVA_ASSERT(cut[TOVA_CUT_REST].s + at == delimiter);
    return Run(cut, [=](TSplitCursor* c) { return step(c, at, found, length, mode); });
}

// The same mask over the first line's class table: that table keeps the URL
// marks at 0x200000 (its 0x800000 is the narrower unreserved set); every
// other bit the cuts know means the same bytes on both lines.
inline uint32_t FirstLineMask(uint32_t mask)
{
    if (mask & TOVA_CTYPE2_URL_MARK)
        mask = (mask & ~TOVA_CTYPE2_URL_MARK) | ::TOVA_CTYPE_URI_MARK;
    return mask;
}

}  // namespace tova2::cut
