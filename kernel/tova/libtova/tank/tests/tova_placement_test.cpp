// Where the tank places blocks: a long mixed workload ends with the digest it
// had when the placement rules were first met. The searches behind the
// allocations may be indexed any way, but a different block or master pointer
// anywhere in the run changes the digest.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova_tank_check.h"

namespace {

// Positions are named by tank slot and offset, never by address: sub-tanks
// come from the host heap.
struct Digest {
    uint64_t fValue = 1469598103934665603ull;
    void Add(uint64_t word)
    {
        for (int i = 0; i < 8; ++i) {
            fValue ^= (word >> (8 * i)) & 0xFF;
            fValue *= 1099511628211ull;
        }
    }
    void AddBlock(const void* block)
    {
        TTank* tank = block ? Tank_Find(block) : nullptr;
        Add(tank ? (uint64_t(tank->fSlot) << 32) | uint64_t(static_cast<const uint8_t*>(block) - tank->fHeapStart)
                 : ~uint64_t(0));
    }
    void AddHandle(uint32_t id)
    {
        Add(id);
        AddBlock(BlockOf(id));
    }
};

// Block-aligned, so that a sub-tank has as many blocks wherever the host puts it.
int gSubTanks = 0;
void* HostAlloc(int32_t bytes)
{
    ++gSubTanks;
    return std::aligned_alloc(TOVA_MEMORY_BSIZE, (size_t(bytes) + TOVA_MEMORY_BSIZE - 1) & ~size_t(TOVA_MEMORY_BSIZE - 1));
}
void HostFree(void* p) { std::free(p); }

enum class Kind : uint8_t { None, Fixed, Handle, VHandle };
struct Slot {
    Kind kind = Kind::None;
    void* fixed = nullptr;
    uint32_t id = 0;
    int locks = 0;
};

void Lock(Slot& s)
{
    s.kind == Kind::Handle ? (void)tova_std_handle_lock(tova_handle{s.id})
                           : (void)tova_std_vhandle_lock(tova_vhandle{s.id});
    ++s.locks;
}

void Unlock(Slot& s)
{
    s.kind == Kind::Handle ? tova_std_handle_unlock(tova_handle{s.id}) : tova_std_vhandle_unlock(tova_vhandle{s.id});
    --s.locks;
}

void Release(Slot& s)
{
    while (s.locks > 0)
        Unlock(s);
    if (s.kind == Kind::Fixed)
        tova_std_memory_free(s.fixed);
    else if (s.kind == Kind::Handle)
        tova_std_handle_free(tova_handle{s.id});
    else
        tova_std_vhandle_free(tova_vhandle{s.id});
    s = Slot{};
}

// Small fragments, large fragments and runs up to 40 blocks, with frees in
// random order, vhandle resizes, nested locks and now and then a compaction.
uint64_t RunMix(uint32_t seed, int steps, int slots)
{
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    auto size = [&] {
        const uint32_t r = next(100);
        return int32_t(r < 55 ? 1 + next(200) : r < 80 ? 200 + next(305) : 505 + next(40 * 1024));
    };
    std::vector<Slot> live{size_t(slots)};
    Digest digest;
    for (int step = 0; step < steps; ++step) {
        Slot& s = live[next(uint32_t(slots))];
        const uint32_t r = next(100);
        if (s.kind == Kind::None) {
            const uint32_t k = next(10);
            if (k < 4) {
                s.kind = Kind::Fixed;
                s.fixed = tova_std_memory_alloc(size());
                digest.AddBlock(s.fixed);
            } else {
                s.kind = k < 8 ? Kind::Handle : Kind::VHandle;
                s.id = s.kind == Kind::Handle ? tova_std_handle_alloc(size()).fId : tova_std_vhandle_alloc(size()).fId;
                digest.AddHandle(s.id);
            }
        } else if (r < 50) {
            Release(s);
        } else if (r < 70 && s.kind == Kind::VHandle && s.locks == 0) {
            digest.Add(tova_std_vhandle_realloc(tova_vhandle{s.id}, size()));
            digest.AddHandle(s.id);
        } else if (r < 75 && s.kind == Kind::Fixed) {
            s.fixed = tova_std_memory_realloc(s.fixed, size());
            digest.AddBlock(s.fixed);
        } else if (r < 90 && s.kind != Kind::Fixed) {
            if (s.locks > 0 && next(2))
                Unlock(s);
            else if (s.locks < 2)
                Lock(s);
        } else if (r == 99) {
            tova_std_memory_compact();
        }
        if (step % 64 == 0) {
            EXPECT_EQ(TankCheck(), "") << "step " << step;
        }
    }
    for (Slot& s : live) {
        if (s.kind != Kind::None)
            Release(s);
    }
    tova_std_memory_compact();
    return digest.fValue;
}

struct Row {
    const char* name;
    int32_t tankBytes;
    bool compactEveryAlloc;
    bool spills;
    uint64_t digest;
};

TEST(PlacementTest, AMixedWorkloadPlacesEveryBlockAsRecorded)
{
    const Row rows[] = {
        {"roomy main tank", TOVA_MEMORY_MAIN_AREA_BYTES, false, false, 13231546297893068778ull},
        {"roomy main tank, compaction before every allocation", TOVA_MEMORY_MAIN_AREA_BYTES, true, false,
         12679521074205646378ull},
        {"crowded main tank spilling into sub-tanks", 1024 * 1024, false, true, 13470744522095211637ull},
        {"crowded, compaction before every allocation", 1024 * 1024, true, true, 16566425900684491851ull},
    };
    for (const Row& row : rows) {
        ScopedTovaTank tank(row.tankBytes);
        ASSERT_TRUE(tank.Started()) << row.name;
        const TTankInfo policy{0, 64 * 1024, 1};
        tova_std_memory_set_tank_info(&policy);
        TTankPeerProcs procs{HostAlloc, nullptr, HostFree};
        tova_std_memory_set_peer_procs(&procs);
        tova_std_memory_debug_set_compact_every_alloc(row.compactEveryAlloc ? tova_true : tova_false);
        gSubTanks = 0;
        const uint64_t digest = RunMix(20090101, 30000, 700);
        EXPECT_EQ(digest, row.digest) << row.name;
        EXPECT_EQ(gSubTanks > 0, row.spills) << row.name;
        EXPECT_EQ(TankCheck(), "") << row.name;
    }
}

}  // namespace
