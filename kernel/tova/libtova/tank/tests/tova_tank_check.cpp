// Test aid: heap invariants of every tank.
#include "tova_tank_check.h"

#include <set>
#include <sstream>
#include <vector>

namespace {

// Decodes an id: the low 7 bits hold the entry number plus one, the bits above them the block
// index. Id 387 is 3 * 128 + 3, so block 3, entry 2, and the result points at fWords[4]. An id
// whose low bits are zero gives entry -1 and so null, which covers id 0, and block 0 is refused
// too.
uint32_t* MptrOf(uint32_t id)
{
    TTank* main = MainTank();
    int32_t block = int32_t(id >> 7);
    int32_t entry = int32_t(id & 127) - 1;
    if (entry < 0 || entry >= TOVA_MEMORY_MPTR_ENTRIES || block <= 0 || block >= TTank_TotalBlocks(main))
        return nullptr;
    // An entry is two words: the block's offset from its tank's heap start, then that tank's slot.
    // The entry itself is looked up in the main tank even when the block it names lies in another.
    return &reinterpret_cast<TMptrBlock*>(TTank_BlockAddress(main, block))->fWords[2 * entry];
}

// Walks the map from block 0, each run's size leading to the next, then follows the free list and
// compares the two. Returns an empty string when all agree, otherwise the first mismatch. The
// returns use the comma operator: the message is streamed first, then why.str() is the value.
std::string CheckTank(TTank* tank)
{
    std::ostringstream why;
    TMemMapEntry* map = tank->fHeapMap;
    const int32_t total = TTank_TotalBlocks(tank);
    std::vector<int32_t> walkFree;
    int32_t freeBlocks = 0;
    bool prevFree = false;
    for (int32_t i = 0; i < total;) {
        const TMemMapEntry& e = map[i];
        int32_t type = e.uAllocBlock.fType;
        if (type == -1) {
            int32_t n = e.uFree.fSize;
            // A size of zero or less would stall the walk, and one past the end would take it off
            // the map.
            if (n <= 0 || i + n > total)
                return (why << "free run " << i << " has size " << n, why.str());
            // Neighbouring free runs must have been merged into one.
            if (prevFree)
                return (why << "free runs meet at " << i, why.str());
            walkFree.push_back(i);
            freeBlocks += n;
            prevFree = true;
            i += n;
        } else if (type == 0) {
            int32_t n = e.uAllocBlock.fSize;
            if (n <= 0 || i + n > total)
                return (why << "run " << i << " has size " << n, why.str());
            // The last entry repeats the type and size of the first. For a one-block run both are
            // the same entry.
            const TMemMapEntry& tail = map[i + n - 1];
            if (tail.uAllocBlock.fType != 0 || tail.uAllocBlock.fSize != n)
                return (why << "run " << i << " has a bad last entry", why.str());
            if (e.uAllocBlock.fLockCount < 0)
                return (why << "run " << i << " has a negative lock count", why.str());
            if (e.uAllocBlock.fMptr != 0) {
                uint32_t* mptr = MptrOf(e.uAllocBlock.fMptr);
                if (!mptr || mptr[0] != uint32_t(TTank_BlockAddress(tank, i) - tank->fHeapStart) ||
                    mptr[1] != uint32_t(tank->fSlot))
                    return (why << "run " << i << " back link does not lead back", why.str());
            }
            prevFree = false;
            i += n;
        } else if (type >= TOVA_MEMORY_FRAG_MIN_LOG2 && type <= TOVA_MEMORY_FRAG_MAX_LOG2) {
            int32_t size = 1 << type;
            uint8_t* block = TTank_BlockAddress(tank, i);
            int32_t freeCount = 0;
            // Fragments from this offset to the block's end count as free without being on the
            // list; 256 bytes left in a 64-byte class add 4. A negative offset adds none.
            int32_t unused = e.uAllocFrag.fNextUnused;
            if (unused >= 0)
                freeCount += (TOVA_MEMORY_BSIZE - unused) / size;
            int32_t guard = 0;
            for (int32_t off = e.uAllocFrag.fFreeList; off >= 0; off = reinterpret_cast<TMemFragList*>(block + off)->fNext) {
                // The guard ends a looping list, and the remainder test proves the offset starts a
                // fragment before its header is read.
                if (++guard > 64 || off % size != 0)
                    return (why << "fragment list of block " << i << " is broken", why.str());
                if (reinterpret_cast<TMemFragList*>(block + off)->fFragType != TOVA_MEMORY_FRAGTYPE_FREE ||
                    reinterpret_cast<TMemFragSpec*>(block + off)->fFrom != TOVA_MEMORY_FROM_FREED)
                    return (why << "free fragment " << off << " of block " << i << " is not marked", why.str());
                ++freeCount;
            }
            if (freeCount != e.uAllocFrag.fFree)
                return (why << "block " << i << " counts " << e.uAllocFrag.fFree << " free fragments, holds "
                            << freeCount, why.str());
            bool listed = false;
            int32_t last = INT32_MAX;
            for (int32_t b = tank->fFragBlocks[type]; b >= 0; b = map[b].uAllocFrag.fNext) {
                // Strict descent also guarantees that this loop ends, since a cycle would have to
                // climb somewhere.
                if (b >= last)
                    return (why << "class " << type << " list is not descending", why.str());
                last = b;
                listed |= b == i;
            }
            if (!listed)
                return (why << "fragment block " << i << " is not on its class list", why.str());
            prevFree = false;
            ++i;
        } else {
            return (why << "block " << i << " has type " << type, why.str());
        }
    }
    std::vector<int32_t> listFree;
    int32_t prev = -1;
    for (int32_t f = map[-1].uFree.fNext; f >= 0; f = map[f].uFree.fNext) {
        if (map[f].uFree.fPrev != prev)
            return (why << "free run " << f << " has a bad back link", why.str());
        listFree.push_back(f);
        prev = f;
        if (listFree.size() > size_t(total))
            return "free list loops";
    }
    // With no free runs prev is still -1, so the sentinel must hold -1 as well.
    if (map[-1].uFree.fPrev != prev)
        return "sentinel does not name the highest free run";
    // The comparison is ordered, so the free list must ascend: runs at 4 and 9 linked as 9, 4
    // fail.
    if (listFree != walkFree)
        return "free list and map disagree";
    if (freeBlocks != tank->fRemainingBlocks)
        return (why << "free blocks " << freeBlocks << " but fRemainingBlocks " << tank->fRemainingBlocks, why.str());
    return Tank_CheckIndex(tank);
}

}  // namespace

std::string TankCheck()
{
    TTank* main = Tank_Main();
    if (!main)
        return "";
    // The tanks form a ring through fNext, so the walk ends on coming back to main.
    TTank* tank = main;
    do {
        std::string why = CheckTank(tank);
        if (!why.empty())
            return "tank " + std::to_string(tank->fSlot) + ": " + why;
        tank = tank->fNext;
    } while (tank != main);
    // Every live master pointer holds a block in use.
    for (int32_t b = main->fMptrBlockFirst; b >= 0; b = reinterpret_cast<TMptrBlock*>(TTank_BlockAddress(main, b))->fLink) {
        TMptrBlock* blk = reinterpret_cast<TMptrBlock*>(TTank_BlockAddress(main, b));
        int32_t used = 0;
        const uint64_t* freeMap = &Tank_Index(main).fMptrFree[2 * b];
        for (int32_t w = 0; w < TOVA_MEMORY_MPTRS_PER_BLK; w += 2) {
            const bool free = blk->fWords[w] == 0 && blk->fWords[w + 1] == 0;
            // w counts words, two to an entry, and each map word covers 64 entries. For w = 130
            // the entry is 65, found in freeMap[1] at bit 1.
            if (((freeMap[w >> 7] >> ((w / 2) & 63)) & 1) != uint64_t(free))
                return "master-pointer block " + std::to_string(b) + " marks its free entries wrongly";
            if (free)
                continue;
            ++used;
            TTank* t = gTank.fTanks[blk->fWords[w + 1]];
            TTankBlock desc;
            if (!t || !Tank_Describe(t, t->fHeapStart + blk->fWords[w], &desc))
                return "master pointer " + std::to_string(b) + ":" + std::to_string(w) + " holds no block";
            if (desc.fSpec && desc.fSpec->fFrom == TOVA_MEMORY_FROM_FREED)
                return "master pointer holds a freed fragment";
        }
        // fFree counts words, not entries, so three used entries lower it by 6.
        if (blk->fFree != TOVA_MEMORY_MPTRS_PER_BLK - 2 * used)
            return "master-pointer block " + std::to_string(b) + " miscounts its free words";
    }
    return "";
}

// Counts runs, not blocks: a free run of ten blocks adds one.
int FreeRunCount(TTank* tank)
{
    int n = 0;
    for (int32_t f = tank->fHeapMap[-1].uFree.fNext; f >= 0; f = tank->fHeapMap[f].uFree.fNext)
        ++n;
    return n;
}

// Reads the entry afresh on each call, so the address is only good until the block moves. An
// offset word of zero means no block and gives null.
void* BlockOf(uint32_t handle)
{
    uint32_t* mptr = MptrOf(handle);
    if (!mptr || mptr[0] == 0)
        return nullptr;
    return gTank.fTanks[mptr[1]]->fHeapStart + mptr[0];
}

// Returns -1 when the handle leads to no block, which keeps that apart from an unlocked block's 0.
int32_t LockCountOf(uint32_t handle)
{
    void* block = BlockOf(handle);
    TTank* tank = block ? Tank_Find(block) : nullptr;
    TTankBlock desc;
    return tank && Tank_Describe(tank, block, &desc) ? TTankBlock_LockCount(desc) : -1;
}
