// Test aid: walks every tank and checks the heap invariants.
#pragma once

#include <cstdlib>
#include <string>

#include "tova/libtova/tank/tova_tank_internal.h"

// "" when every tank is sound, else what is wrong.
std::string TankCheck();

// Shortcuts over the main tank's record.
inline TTank* MainTank() { return &gTank.fMainTank; }
int FreeRunCount(TTank* tank);
// The tank a block lies in, or nil.
inline TTank* TankOf(const void* block) { return Tank_Find(block); }
// The address a handle's master pointer holds now (no locate, no lock).
void* BlockOf(uint32_t handle);
// The lock count of a handle's block.
int32_t LockCountOf(uint32_t handle);

// A host heap for the tank's peer procedures that counts the blocks it has
// out; each Tag is a heap with a count of its own.
template <typename Tag>
struct CountingHostHeap {
    static inline int live = 0;
    static void* Alloc(int32_t bytes)
    {
        ++live;
        return std::malloc(size_t(bytes));
    }
    static void Free(void* p)
    {
        --live;
        std::free(p);
    }
};
