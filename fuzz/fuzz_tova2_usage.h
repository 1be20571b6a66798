// What the second line's memory manager hands out (blocks, fragments and
// master pointers), for fuzz targets that check an input left nothing held.
#pragma once

#include "tova/libtova/memory/tova_memory.h"

namespace fuzz_tova2 {

struct Usage {
    int32_t fBlocks, fFragments, fHandles;
    bool operator!=(const Usage& o) const
    {
        return fBlocks != o.fBlocks || fFragments != o.fFragments || fHandles != o.fHandles;
    }
};

inline Usage TakeUsage()
{
    const tova2::TMemoryState& s = tova2::tova_memory_state();
    Usage u{s.fBlocks - s.fRemainingBlocks, 0, 0};
    for (int32_t t = 0; t < 12; ++t)
        for (int32_t b = s.fFragHead[t]; b != -1; b = s.fMap[b].uAllocFrag.fNext)
            u.fFragments += (tova2::TOVA_MEMORY_BSIZE >> t) - s.fMap[b].uAllocFrag.fFree;
    for (int32_t b = s.fMptrHead; b != -1;) {
        const auto* block = reinterpret_cast<const brek082::TMptrBlock*>(s.fBase + (intptr_t(b) << 12));
        u.fHandles += brek082::TOVA_MEMORY_MPTRS_PER_BLK - block->fFree;
        b = block->fNext;
    }
    return u;
}

}  // namespace fuzz_tova2
