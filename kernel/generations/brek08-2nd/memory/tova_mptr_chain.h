// The chain of master-pointer blocks of the single-heap managers (this
// build's and the BREK05-1st build's leaner one): blocks of 1,023 slots, the
// first five made at start-up and kept, any later one made when all are
// full and given back when it empties; a cursor remembers where the last
// free slot was found.
//
// The heap the chain lives in is the manager's own; it hands the chain:
//   TMptrBlock* Block(int32_t index)       the block's memory
//   int32_t BlockOf(const void* address)   the block an address lies in
//   bool Make(int32_t* out_index)          a fixed, locked, one-block run, zeroed,
//                                          next -1 and 1,023 free slots
//   void Free(int32_t index)               unlocks and frees that run
//   void Inconsistent()                    a block counts a free slot it has not
#pragma once

#include <cstdint>

namespace brek082 {

struct TMptrBlock;

struct TMptrChainState {
    int32_t fMptrHead;         // highest block of the chain (blocks run downwards)
    int32_t fMptrLastDefault;  // the lowest of the blocks made at start-up
    int32_t fCursorBlock;
    int32_t fCursorSlot;
};

inline constexpr int32_t kMptrChainDefaultBlocks = 5;

// Makes the blocks of the start-up; the number made (the chain ends where
// the area ran out).
template <class Heap>
int32_t MptrChain_MakeDefaults(TMptrChainState& chain, Heap& heap)
{
    chain = TMptrChainState{-1, -1, -1, 0};
    int32_t prev = -1, made = 0;
    for (; made < kMptrChainDefaultBlocks; ++made) {
        int32_t index;
        if (!heap.Make(&index))
            break;
        if (prev == -1) {
            chain.fMptrHead = chain.fCursorBlock = index;
            chain.fCursorSlot = 0;
        } else {
            heap.Block(prev)->fNext = int16_t(index);
        }
        chain.fMptrLastDefault = prev = index;
    }
    return made;
}

// A free master pointer, or none when no block can be made for one.
template <class Heap>
uint32_t* MptrChain_Get(TMptrChainState& chain, Heap& heap)
{
    constexpr int32_t slots = int32_t(sizeof heap.Block(0)->fMptr / sizeof heap.Block(0)->fMptr[0]);
    for (;;) {
        for (int32_t b = chain.fCursorBlock; b != -1; b = heap.Block(b)->fNext) {
            auto* block = heap.Block(b);
            if (block->fFree == 0)
                continue;
            const int32_t from = b == chain.fCursorBlock ? chain.fCursorSlot : 0;
            for (int32_t k = 0; k < slots; ++k) {
                const int32_t slot = (from + k) % slots;
                if (block->fMptr[slot] == 0) {
                    --block->fFree;
                    chain.fCursorBlock = b;
                    chain.fCursorSlot = slot + 1;
                    return &block->fMptr[slot];
                }
            }
            heap.Inconsistent();
            return nullptr;
        }
        int32_t index;
        if (!heap.Make(&index))
            return nullptr;
        int32_t prev = -1;
        for (int32_t b = chain.fMptrHead; b != -1 && b > index; b = heap.Block(b)->fNext)
            prev = b;
        if (prev == -1) {
            heap.Block(index)->fNext = int16_t(chain.fMptrHead);
            chain.fMptrHead = index;
        } else {
            heap.Block(index)->fNext = heap.Block(prev)->fNext;
            heap.Block(prev)->fNext = int16_t(index);
        }
        chain.fCursorBlock = index;
        chain.fCursorSlot = 0;
    }
}

// Gives a master pointer back; an emptied block made after start-up goes
// back to the heap.
template <class Heap>
void MptrChain_Release(TMptrChainState& chain, Heap& heap, uint32_t* mptr)
{
    constexpr int32_t slots = int32_t(sizeof heap.Block(0)->fMptr / sizeof heap.Block(0)->fMptr[0]);
    *mptr = 0;
    const int32_t b = heap.BlockOf(mptr);
    auto* block = heap.Block(b);
    ++block->fFree;
    if (block->fFree == slots && b < chain.fMptrLastDefault) {
        int32_t prev = chain.fMptrHead;
        while (heap.Block(prev)->fNext != b)
            prev = heap.Block(prev)->fNext;
        heap.Block(prev)->fNext = block->fNext;
        chain.fCursorBlock = chain.fMptrHead;
        chain.fCursorSlot = 0;
        heap.Free(b);
        return;
    }
    if (chain.fCursorBlock < b) {
        chain.fCursorBlock = b;
        chain.fCursorSlot = int32_t(mptr - block->fMptr);
    }
}

// The live master pointer a handle (its byte offset from the heap base)
// names, or none; `first` and `end` bound the blocks a chain block may be.
template <class Heap>
uint32_t* MptrChain_Find(const TMptrChainState& chain, Heap& heap, uint32_t handle, int32_t first, int32_t end)
{
    if (handle < uint32_t(first) << 12 || handle >= uint32_t(end) << 12)
        return nullptr;
    const int32_t b = int32_t(handle >> 12);
    const int32_t offset = int32_t(handle & 4095);
    for (int32_t m = chain.fMptrHead; m != -1; m = heap.Block(m)->fNext) {
        if (m != b)
            continue;
        auto* word = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(heap.Block(b)) + offset);
        return offset >= 4 && offset % 4 == 0 && *word != 0 ? word : nullptr;
    }
    return nullptr;
}

}  // namespace brek082
