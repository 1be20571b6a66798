// A handle block's category word: a fragment keeps it in the header before
// its bytes, a run in the map entry of its first block.
#include "tova/libtova/string/tova_memory_neighbour.h"

namespace tova2 {

namespace {

uint32_t& WordOf(const void* block)
{
    const TMemoryState& state = tova_memory_state();
    const int32_t index = int32_t((static_cast<const uint8_t*>(block) - state.fBase) >> brek082::TOVA_MEMORY_BSHIFT);
    TMemMapEntry& entry = state.fMap[index];
    if (entry.uAllocFrag.fType >= 1 && entry.uAllocFrag.fType <= 11) {
        auto* header = reinterpret_cast<brek082::TMemFragSpec*>(const_cast<uint8_t*>(
            static_cast<const uint8_t*>(block) - brek082::TOVA_MEMORY_HEADER));
        return header->fFrom;
    }
    return entry.uAllocBlock.fFrom;
}

}  // namespace

uint32_t tova_std_handle_get_from(tova_handle handle)
{
    const uint32_t word = WordOf(tova_std_handle_lock(handle));
    tova_std_handle_unlock(handle);
    return word;
}

void tova_std_handle_set_from(tova_handle handle, uint32_t word)
{
    WordOf(tova_std_handle_lock(handle)) = word;
    tova_std_handle_unlock(handle);
}

}  // namespace tova2
