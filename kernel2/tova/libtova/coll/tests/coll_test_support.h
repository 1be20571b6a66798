// What the collection tests read of the memory manager: the category word a
// block was recorded under, and a way to run the area out of blocks.
#pragma once

#include <vector>

#include "tova/libtova/coll/tova_memory_node.h"
#include "tova/libtova/testing/tova2_testing.h"

// The category word of a relocatable block (a page).
inline uint32_t CategoryOfPage(tova_handle page)
{
    auto* address = static_cast<uint8_t*>(tova2::tova_std_handle_lock(page));
    const tova2::TMemoryState& s = tova2::tova_memory_state();
    const uint32_t from = s.fMap[(address - s.fBase) >> 12].uAllocBlock.fFrom;
    tova2::tova_std_handle_unlock(page);
    return from;
}

// The category word of a fragment (a small fixed block such as a page table).
inline uint32_t CategoryOfFragment(const void* address)
{
    return reinterpret_cast<const brek082::TMemFragSpec*>(static_cast<const uint8_t*>(address) -
                                                          sizeof(brek082::TMemFragSpec))
        ->fFrom;
}

// Takes every free block of the area as one-block handles until the scope ends.
class AreaExhausted {
public:
    AreaExhausted()
    {
        while (tova_handle h = tova2::tova_std_handle_alloc(tova2::TOVA_MEMORY_BSIZE))
            fHandles.push_back(h);
    }
    ~AreaExhausted()
    {
        for (tova_handle h : fHandles)
            tova2::tova_std_handle_free(h);
    }
    AreaExhausted(const AreaExhausted&) = delete;
    AreaExhausted& operator=(const AreaExhausted&) = delete;

private:
    std::vector<tova_handle> fHandles;
};
