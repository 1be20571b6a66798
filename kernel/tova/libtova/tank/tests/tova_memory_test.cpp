// Memory tank: sizing, tank set-up, fragments, runs, sub-tanks, new handlers, fixed realloc.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>

#include "tova/libtova/tank/tova_memory_debug.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova_tank_check.h"

namespace {

class TankTest : public TovaTankTest {
protected:
    void TearDown() override
    {
        EXPECT_EQ(TankCheck(), "");
        TovaTankTest::TearDown();
    }
};

// A tank of 64 blocks: map 2 blocks, ten master-pointer blocks, 52 free.
class SmallTankTest : public TankTest {
protected:
    int32_t TankBytes() const override { return 64 * 1024; }
};

int32_t UsableOf(void* block)
{
    TTankBlock b;
    TTank* tank = Tank_Find(block);
    return tank && Tank_Describe(tank, block, &b) ? TTankBlock_Usable(b) : -1;
}

bool IsFragment(void* block)
{
    TTankBlock b;
    TTank* tank = Tank_Find(block);
    return tank && Tank_Describe(tank, block, &b) && b.fSpec != nullptr;
}

TEST_F(TankTest, RequestSizing)
{
    struct Row {
        const char* name;
        int32_t size;
        int32_t usable;
        bool fragment;
    } rows[] = {
        {"zero is one byte of a 16-byte fragment", 0, 8, true},
        {"eight bytes fill the smallest class", 8, 8, true},
        {"nine bytes need the 32-byte class", 9, 24, true},
        {"504 is the largest fragment", 504, 504, true},
        {"505 is a one-block run", 505, 1024, false},
        {"1024 is one block", 1024, 1024, false},
        {"1025 is two blocks", 1025, 2048, false},
    };
    for (const Row& row : rows) {
        void* p = tova_std_memory_alloc(row.size);
        ASSERT_NE(p, nullptr) << row.name;
        EXPECT_EQ(UsableOf(p), row.usable) << row.name;
        EXPECT_EQ(IsFragment(p), row.fragment) << row.name;
        EXPECT_EQ(tova_std_memory_debug_from(p), 0u) << row.name;
        tova_std_memory_free(p);
    }
    EXPECT_EQ(tova_std_memory_alloc(-1), nullptr);
}

TEST(TankSetUpTest, AreaSizes)
{
    struct Row {
        const char* name;
        int32_t misalign;
        int32_t bytes;
        bool ok;
        int32_t blocks;  // managed blocks, map included
        int32_t mapBlocks;
    } rows[] = {
        {"fewer than 8 whole blocks", 0, 7 * 1024 + 1023, false, 0, 0},
        {"8 blocks leave no room for the master pointers", 0, 8 * 1024, false, 0, 0},
        {"12 blocks hold map, ten master-pointer blocks and one free", 0, 12 * 1024, true, 12, 1},
        {"an unaligned area is rounded in at both ends", 100, 13 * 1024, true, 12, 1},
        {"64 blocks need two map blocks", 0, 64 * 1024, true, 64, 2},
        {"the core heap", 0, TOVA_MEMORY_MAIN_AREA_BYTES, true, 10304, 162},
        {"no length", 0, 0, false, 0, 0},
    };
    for (const Row& row : rows) {
        TovaClearDebugText();
        tova_std_memory_debug_set_fail_proc(nullptr);
        uint8_t* area = ScopedTovaTank::Area() + row.misalign;
        ASSERT_EQ(tova_std_memory_initialize(area, row.bytes) != 0, row.ok) << row.name;
        if (!row.ok)
            continue;
        TTank* tank = MainTank();
        EXPECT_EQ(TTank_TotalBlocks(tank), row.blocks) << row.name;
        EXPECT_EQ(tank->fBlocks, row.blocks - row.mapBlocks) << row.name;
        EXPECT_EQ(tank->fRemainingBlocks, row.blocks - row.mapBlocks - TOVA_MEMORY_DEF_MPTRBLKS) << row.name;
        EXPECT_EQ(uintptr_t(tank->fHeapStart) % 1024, 0u) << row.name;
        EXPECT_EQ(gTova_TotalBytes, row.bytes) << row.name;
        EXPECT_EQ(TankCheck(), "") << row.name;
        std::string printed = TovaDebugText();
        EXPECT_NE(printed.find("(" + std::to_string(row.blocks) + " blocks of 1024 bytes)"), std::string::npos)
            << row.name;
        EXPECT_NE(printed.find("First " + std::to_string(row.mapBlocks) + " blocks ("), std::string::npos)
            << row.name;
        EXPECT_NE(printed.find(std::to_string(row.blocks - row.mapBlocks) + " K bytes free for the MainTank ["),
                  std::string::npos)
            << row.name;
        tova_std_memory_finalize();
        EXPECT_EQ(gTova_TotalBytes, 0) << row.name;
    }
}

TEST_F(SmallTankTest, FixedMemoryComesFromTheTopAndNeverMoves)
{
    void* low = tova_std_memory_alloc(2000);
    void* high = tova_std_memory_alloc(2000);
    ASSERT_TRUE(low && high);
    EXPECT_LT(high, low);  // fixed memory grows down from the top
    tova_handle h = tova_std_handle_alloc(3000);
    ASSERT_TRUE(h);
    EXPECT_LT(BlockOf(h.fId), high);  // relocatable memory grows up from the bottom
    memset(low, 0x5A, 2000);
    tova_std_memory_free(high);
    tova_std_memory_compact();
    EXPECT_EQ(static_cast<uint8_t*>(low)[1999], 0x5A);
    EXPECT_EQ(TankCheck(), "");
    tova_std_handle_free(h);
    tova_std_memory_free(low);
}

TEST_F(SmallTankTest, EmptiedFragmentBlockGoesBackToTheFreeRuns)
{
    TTank* tank = MainTank();
    const int32_t freeBefore = tank->fRemainingBlocks;
    // Two blocks of the 64-byte class, 16 fragments each.
    std::vector<void*> frags;
    for (int i = 0; i < 32; ++i)
        frags.push_back(tova_std_memory_alloc(50));
    EXPECT_EQ(tank->fRemainingBlocks, freeBefore - 2);
    const int32_t k = 6;
    const int32_t first = tank->fFragBlocks[k];
    ASSERT_GE(first, 0);
    const int32_t second = tank->fHeapMap[first].uAllocFrag.fNext;
    ASSERT_GE(second, 0);
    EXPECT_LT(second, first);
    // Emptying the lower block releases it and points the hint at the list's first block.
    for (int i = 16; i < 32; ++i)
        tova_std_memory_free(frags[i]);
    EXPECT_EQ(tank->fRemainingBlocks, freeBefore - 1);
    EXPECT_EQ(tank->fFragHint[k], tank->fFragBlocks[k]);
    EXPECT_EQ(tank->fHeapMap[tank->fFragBlocks[k]].uAllocFrag.fNext, -1);
    EXPECT_EQ(TankCheck(), "");
    // A freed fragment is reused before a new one is cut.
    tova_std_memory_free(frags[3]);
    void* again = tova_std_memory_alloc(56);
    EXPECT_EQ(again, frags[3]);
    for (int i = 0; i < 16; ++i)
        tova_std_memory_free(frags[i]);
    EXPECT_EQ(tank->fRemainingBlocks, freeBefore);
    EXPECT_EQ(tank->fFragBlocks[k], -1);
}

TEST_F(SmallTankTest, FreedRunsMerge)
{
    TTank* tank = MainTank();
    ASSERT_EQ(FreeRunCount(tank), 1);
    void* a = tova_std_memory_alloc(1024);
    void* b = tova_std_memory_alloc(1024);
    void* c = tova_std_memory_alloc(1024);
    void* d = tova_std_memory_alloc(1024);  // keeps c's run away from the big free run
    // From the top down: master-pointer blocks, a, b, c, d, then the big free run.
    tova_std_memory_free(a);
    tova_std_memory_free(c);
    EXPECT_EQ(FreeRunCount(tank), 3);
    tova_std_memory_free(b);  // between two free runs: one run covers all three
    EXPECT_EQ(FreeRunCount(tank), 2);
    int32_t largest = 0;
    tova_std_memory_free_bytes(&largest);
    EXPECT_EQ(TankCheck(), "");
    tova_std_memory_free(d);
    EXPECT_EQ(FreeRunCount(tank), 1);
    EXPECT_EQ(tova_std_memory_free_bytes(&largest), tank->fRemainingBlocks * 1024);
    EXPECT_EQ(largest, tank->fRemainingBlocks);
}

TEST_F(SmallTankTest, ForeignAndDoubleFrees)
{
    int local = 0;
    struct Row {
        const char* name;
        void* address;
        bool message;  // the "invalid memory" message, else a failed check
    } rows[] = {
        {"an address in no tank", &local, true},
        {"nil", nullptr, true},
        {"inside a tank but not a block", MainTank()->fHeapStart + 1024 + 3, false},
    };
    for (const Row& row : rows) {
        TTankUsage before = TovaTankUsage();
        TovaClearDebugText();
        TovaExpectAsserts asserts;
        tova_std_memory_free(row.address);
        EXPECT_EQ(TovaDebugText() == "Try to free invalid memory, ignored.\n", row.message) << row.name;
        EXPECT_EQ(asserts.Count() > 0, !row.message) << row.name;
        EXPECT_TRUE(TovaMemoryMutexIsFree()) << row.name;
        TovaExpectSameUsage(before, row.name);
    }
    // A second free of the same block is refused and changes nothing.
    void* frag = tova_std_memory_alloc(20);
    void* run = tova_std_memory_alloc(2000);
    tova_std_memory_free(frag);
    tova_std_memory_free(run);
    TTankUsage before = TovaTankUsage();
    TovaExpectAsserts asserts;
    tova_std_memory_free(frag);
    tova_std_memory_free(run);
    EXPECT_EQ(asserts.Count(), 2u);
    TovaExpectSameUsage(before, "after double frees");
}

TEST_F(SmallTankTest, NewHandlerSlots)
{
    auto handler = [](void*, int32_t) -> tova_bool { return tova_false; };
    int args[TOVA_TANK_MEMORY_MAX_NEW_HANDLERS + 1];
    for (int i = 0; i < TOVA_TANK_MEMORY_MAX_NEW_HANDLERS; ++i)
        EXPECT_TRUE(tova_std_memory_set_new_handler(handler, &args[i])) << i;
    {
        TovaExpectAsserts asserts;
        EXPECT_FALSE(tova_std_memory_set_new_handler(handler, &args[TOVA_TANK_MEMORY_MAX_NEW_HANDLERS]));
        EXPECT_TRUE(asserts.Saw("i < TOVA_TANK_MEMORY_MAX_NEW_HANDLERS"));
    }
    EXPECT_TRUE(tova_std_memory_clear_new_handler(handler, &args[5]));
    {
        TovaExpectAsserts asserts;
        EXPECT_FALSE(tova_std_memory_clear_new_handler(handler, &args[5]));  // only once
        EXPECT_FALSE(tova_std_memory_clear_new_handler(handler, &args[TOVA_TANK_MEMORY_MAX_NEW_HANDLERS]));
        EXPECT_EQ(asserts.Count(), 2u);
    }
    EXPECT_TRUE(tova_std_memory_set_new_handler(handler, &args[5]));  // the freed slot is taken again
}

// A cache that gives its memory back when the tank runs short.
struct Cache {
    std::vector<void*> blocks;
    int calls = 0;
    int32_t lastRequest = 0;
    bool mutexFreeInside = false;
};

tova_bool FreeCache(void* argument, int32_t requested)
{
    Cache* cache = static_cast<Cache*>(argument);
    cache->calls++;
    cache->lastRequest = requested;
    cache->mutexFreeInside = TovaMemoryMutexIsFree();
    if (cache->blocks.empty())
        return tova_false;
    for (void* p : cache->blocks)
        tova_std_memory_free(p);  // the mutex is released: the tank may be called back
    cache->blocks.clear();
    return tova_true;
}

TEST_F(SmallTankTest, NewHandlersFreeMemoryForARetry)
{
    Cache cache;
    while (void* p = tova_std_memory_alloc(4096))
        cache.blocks.push_back(p);
    ASSERT_FALSE(cache.blocks.empty());
    ASSERT_TRUE(tova_std_memory_set_new_handler(FreeCache, &cache));
    void* big = tova_std_memory_alloc(8000);
    EXPECT_NE(big, nullptr);
    EXPECT_EQ(cache.calls, 1);
    EXPECT_EQ(cache.lastRequest, 8000);
    EXPECT_TRUE(cache.mutexFreeInside);
    // With nothing left to give, the handler says so and the allocation fails.
    EXPECT_EQ(tova_std_memory_alloc(1 << 20), nullptr);
    EXPECT_EQ(cache.calls, 2);
    // An allocation inside a (nested) hold runs the handlers with the mutex
    // free too, and gives the hold back whole.
    ASSERT_TRUE(tova_std_memory_clear_new_handler(FreeCache, &cache));
    while (void* p = tova_std_memory_alloc(4096))
        cache.blocks.push_back(p);
    ASSERT_TRUE(tova_std_memory_set_new_handler(FreeCache, &cache));
    tova_std_memory_hold();
    tova_std_memory_hold();
    cache.mutexFreeInside = false;
    void* held = tova_std_memory_alloc(8000);
    EXPECT_NE(held, nullptr);
    EXPECT_EQ(cache.calls, 3);
    EXPECT_TRUE(cache.mutexFreeInside);
    tova_std_memory_unhold();
    EXPECT_FALSE(TovaMemoryMutexIsFree());
    tova_std_memory_unhold();
    EXPECT_TRUE(TovaMemoryMutexIsFree());
    tova_std_memory_free(held);
    tova_std_memory_free(big);
    EXPECT_TRUE(tova_std_memory_clear_new_handler(FreeCache, &cache));
}

// ---- Sub-tanks ----------------------------------------------------------------------------
struct HostHeap {
    static inline std::vector<int32_t> requests;
    static inline int live = 0;
    static void* Alloc(int32_t bytes)
    {
        requests.push_back(bytes);
        ++live;
        return std::malloc(size_t(bytes));
    }
    static void Free(void* p)
    {
        --live;
        std::free(p);
    }
    static void* Realloc(void*, int32_t) { return nullptr; }
};

// Sub-tanks from the counting host heap, with no total limit.
void AllowSubTanksWithoutLimit()
{
    const TTankInfo policy{0, 0, 1};
    tova_std_memory_set_tank_info(&policy);
    TTankPeerProcs procs{HostHeap::Alloc, HostHeap::Realloc, HostHeap::Free};
    tova_std_memory_set_peer_procs(&procs);
}

TEST_F(SmallTankTest, SubTankSizingAndPolicy)
{
    struct Row {
        const char* name;
        TTankInfo policy;
        bool withFreeProc;
        int32_t request;
        int32_t expectedBytes;  // 0: no sub-tank may be asked for
    } rows[] = {
        {"sub-tanks not allowed", {0, 0, 0}, true, 100000, 0},
        {"no free procedure", {0, 0, 1}, true == false, 100000, 0},
        {"the request plus 3072 and two rounds of map blocks", {0, 0, 1}, true, 100000, 106144},
        {"the same 300,000-byte request", {0, 0, 1}, true, 300000, 309216},
        {"at least the minimum", {0, 262144, 1}, true, 100000, 262144},
        {"a minimum below the need", {0, 262144, 1}, true, 300000, 309216},
        {"a total limit that the main tank alone exceeds", {32 * 1024, 0, 1}, true, 100000, 0},
        {"a total limit with room", {64 * 1024 + 262144, 262144, 1}, true, 100000, 262144},
        {"a total limit one byte short", {64 * 1024 + 262143, 262144, 1}, true, 100000, 0},
        {"the largest area a tank can manage", {0, 0, 1}, true, 33026048, 32767 * 1024},
        {"one byte more than any tank can manage", {0, 0, 1}, true, 33026049, 0},
    };
    for (const Row& row : rows) {
        HostHeap::requests.clear();
        tova_std_memory_set_tank_info(&row.policy);
        TTankPeerProcs procs{HostHeap::Alloc, HostHeap::Realloc, row.withFreeProc ? HostHeap::Free : nullptr};
        tova_std_memory_set_peer_procs(&procs);
        void* p = tova_std_memory_alloc(row.request);
        if (row.expectedBytes == 0) {
            EXPECT_EQ(p, nullptr) << row.name;
            EXPECT_TRUE(HostHeap::requests.empty()) << row.name;
            continue;
        }
        ASSERT_NE(p, nullptr) << row.name;
        ASSERT_EQ(HostHeap::requests.size(), 1u) << row.name;
        EXPECT_EQ(HostHeap::requests[0], row.expectedBytes) << row.name;
        TTank* sub = tova_tank_memory_debug_memory_to_tank(p);
        EXPECT_NE(sub, MainTank()) << row.name;
        int32_t index = -1, count = 0;
        EXPECT_TRUE(tova_std_memory_debug_tank_index(sub, &index, &count)) << row.name;
        EXPECT_EQ(index, 1) << row.name;
        EXPECT_EQ(count, 2) << row.name;
        EXPECT_EQ(gTova_TotalBytes, 64 * 1024 + row.expectedBytes) << row.name;
        EXPECT_EQ(TankCheck(), "") << row.name;
        // Wholly free again, the sub-tank goes back to the host at the next compaction.
        tova_std_memory_free(p);
        EXPECT_EQ(HostHeap::live, 1) << row.name;
        tova_std_memory_compact();
        EXPECT_EQ(HostHeap::live, 0) << row.name;
        EXPECT_EQ(MainTank()->fNext, MainTank()) << row.name;
        EXPECT_EQ(gTova_TotalBytes, 64 * 1024) << row.name;
    }
}

TEST_F(TankTest, ShippedPolicyNeverMakesASubTank)
{
    // 4,194,304 bytes in all, and the core heap alone is larger.
    const TTankInfo shipped{4194304, 262144, 1};
    tova_std_memory_set_tank_info(&shipped);
    HostHeap::requests.clear();
    TTankPeerProcs procs{HostHeap::Alloc, HostHeap::Realloc, HostHeap::Free};
    tova_std_memory_set_peer_procs(&procs);
    EXPECT_EQ(tova_std_memory_alloc(TOVA_MEMORY_MAIN_AREA_BYTES), nullptr);
    EXPECT_FALSE(tova_std_handle_alloc(TOVA_MEMORY_MAIN_AREA_BYTES));
    EXPECT_TRUE(HostHeap::requests.empty());
    TTankInfo readBack{};
    tova_std_memory_get_tank_info(&readBack);
    EXPECT_EQ(readBack.fMaxTotalBytes, 4194304);
    EXPECT_EQ(readBack.fMinSubTankBytes, 262144);
    EXPECT_EQ(readBack.fAllowSubTanks, 1);
    TovaExpectAsserts asserts;
    const TTankInfo negative{-1, 0, 1};
    tova_std_memory_set_tank_info(&negative);
    EXPECT_TRUE(asserts.Saw("in_tank_info->fMaxTotalBytes >= 0"));
    tova_std_memory_get_tank_info(&readBack);
    EXPECT_EQ(readBack.fMaxTotalBytes, 4194304);
}

TEST_F(SmallTankTest, AttachedTanks)
{
    alignas(1024) static uint8_t area[32 * 1024];
    TTank* tank = tova_tank_attach(area + 10, int32_t(sizeof area) - 10);
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tova_tank_next(MainTank()), tank);
    EXPECT_EQ(tova_tank_next(tank), MainTank());
    // The record sits at the area's end: blocks are managed below it only.
    EXPECT_EQ(tank->fHeapStart, area + 1024);
    EXPECT_LE(tank->fHeapEnd, reinterpret_cast<uint8_t*>(tank));
    // Fill the main tank so that the next request lands in the attached one.
    std::vector<void*> filler;
    while (void* p = tova_std_memory_alloc_keep(4096, 0)) {
        if (Tank_Find(p) != MainTank()) {
            tova_std_memory_free(p);
            break;
        }
        filler.push_back(p);
    }
    void* inside = tova_std_memory_alloc(3000);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(Tank_Find(inside), tank);
    TovaClearDebugText();
    EXPECT_FALSE(tova_tank_detach(tank));
    EXPECT_EQ(TovaDebugText().find("tova_tank_detach: tank ["), 0u);
    EXPECT_NE(TovaDebugText().find("] is not detachable.\n"), std::string::npos);
    tova_std_memory_free(inside);
    // Not owned: compaction leaves it in the ring; detach takes it out.
    tova_std_memory_compact();
    EXPECT_EQ(tova_tank_next(MainTank()), tank);
    EXPECT_TRUE(tova_tank_detach(tank));
    EXPECT_EQ(tova_tank_next(MainTank()), MainTank());
    for (void* p : filler)
        tova_std_memory_free(p);
}

TEST_F(SmallTankTest, AllocKeepLeavesTheMargin)
{
    // A try that breaks the margin is a failed try: reported with a nil block,
    // and a handle walk that fails reports a nil handle once.
    static std::vector<std::pair<int32_t, bool>> events;  // event, nil block
    events.clear();
    tova_std_memory_debug_set_notify_proc([](int32_t event, uintptr_t, void* block, intptr_t, int32_t, uint32_t,
                                             TTank*, TTank*) { events.emplace_back(event, block == nullptr); });
    TTank* tank = MainTank();
    const int32_t free = tank->fRemainingBlocks;
    EXPECT_EQ(tova_std_memory_alloc_keep(2048, free - 1), nullptr);  // would leave free - 2
    EXPECT_EQ(tank->fRemainingBlocks, free);
    EXPECT_EQ(events, (std::vector<std::pair<int32_t, bool>>{{3, true}}));
    events.clear();
    void* p = tova_std_memory_alloc_keep(2048, free - 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(tank->fRemainingBlocks, free - 2);
    tova_handle h = tova_std_handle_alloc_keep(1024, free);
    EXPECT_FALSE(h);
    EXPECT_EQ(events, (std::vector<std::pair<int32_t, bool>>{{3, false}, {6, true}}));
    h = tova_std_handle_alloc_keep(1024, 0);
    EXPECT_TRUE(h);
    tova_std_memory_debug_set_notify_proc(nullptr);
    tova_std_handle_free(h);
    tova_std_memory_free(p);
}

TEST_F(SmallTankTest, FreedMemoryCarriesTheFillByteOfItsRelease)
{
    enum class Kind { Fixed, Handle, VHandle };
    struct Row {
        const char* name;
        Kind kind;
        int32_t size;
        uint8_t fill;
    } rows[] = {
        {"fixed fragment", Kind::Fixed, 100, 0xE8},
        {"fixed run (its first block)", Kind::Fixed, 2000, 0xE8},
        {"handle fragment", Kind::Handle, 300, 0xEB},
        {"vhandle run", Kind::VHandle, 3000, 0xEC},
    };
    const tova_bool before = tova_std_memory_debug_fill_freed();
    for (bool on : {true, false}) {
        tova_std_memory_debug_set_fill_freed(on ? tova_true : tova_false);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (on ? ", filling" : ", not filling"));
            // A neighbour keeps a fragment's block in use, else the emptied block's fill covers it.
            void* neighbour = tova_std_memory_alloc(row.size);
            uint8_t* p = nullptr;
            if (row.kind == Kind::Fixed) {
                p = static_cast<uint8_t*>(tova_std_memory_alloc(row.size));
                std::memset(p, 0x5A, size_t(row.size));
                tova_std_memory_free(p);
            } else if (row.kind == Kind::Handle) {
                tova_handle h = tova_std_handle_alloc(row.size);
                p = static_cast<uint8_t*>(tova_std_handle_lock(h));
                std::memset(p, 0x5A, size_t(row.size));
                tova_std_handle_unlock(h);
                tova_std_handle_free(h);
            } else {
                tova_vhandle v = tova_std_vhandle_alloc(row.size);
                p = static_cast<uint8_t*>(tova_std_vhandle_lock(v));
                std::memset(p, 0x5A, size_t(row.size));
                tova_std_vhandle_unlock(v);
                tova_std_vhandle_free(v);
            }
            ASSERT_NE(p, nullptr);
            const uint8_t expected = on ? row.fill : 0x5A;
            int32_t wrong = 0;
            for (int32_t i = 0; i < std::min(row.size, int32_t(TOVA_MEMORY_BSIZE)); ++i)
                wrong += p[i] != expected;
            EXPECT_EQ(wrong, 0);
            tova_std_memory_free(neighbour);
        }
    }
    tova_std_memory_debug_set_fill_freed(before);
}

// ---- Fixed realloc ------------------------------------------------------------------------
TEST_F(SmallTankTest, FixedRealloc)
{
    struct Row {
        const char* name;
        int32_t from;
        int32_t to;
        bool sameAddress;
    } rows[] = {
        {"same fragment class", 20, 24, true},
        {"smaller class", 200, 20, false},
        {"larger class", 20, 200, false},
        {"shrinking a run keeps it", 5000, 2000, true},
        {"same block count", 1500, 2048, true},
        {"a run down to a fragment", 3000, 100, false},
        {"a fragment up to a run", 100, 3000, false},
    };
    for (const Row& row : rows) {
        uint8_t* p = static_cast<uint8_t*>(tova_std_memory_alloc(row.from));
        ASSERT_NE(p, nullptr) << row.name;
        const int32_t keep = row.from < row.to ? row.from : row.to;
        for (int32_t i = 0; i < keep; ++i)
            p[i] = uint8_t(i * 7);
        uint8_t* q;
        {
            TovaMemoryFromScope from(TOVA_MEMFROM_DEBUG);
            tova_memory_push_from(0);  // the category word of the old block is kept
            tova_memory_pop_from();
            q = static_cast<uint8_t*>(tova_std_memory_realloc(p, row.to));
        }
        ASSERT_NE(q, nullptr) << row.name;
        EXPECT_EQ(q == p, row.sameAddress) << row.name;
        EXPECT_GE(UsableOf(q), row.to) << row.name;
        bool same = true;
        for (int32_t i = 0; i < keep; ++i)
            same &= q[i] == uint8_t(i * 7);
        EXPECT_TRUE(same) << row.name;
        EXPECT_EQ(tova_std_memory_debug_from(q), 0u) << row.name;
        EXPECT_EQ(TankCheck(), "") << row.name;
        tova_std_memory_free(q);
    }
}

// A text's copy carries a zero byte after its bytes (an empty text is that
// byte alone) and the category of the caller's scope; a negative length, one
// that leaves no room for that byte, or a failed allocation gives nil.
TEST_F(SmallTankTest, ATextCopyIsEndedAndBelongsToTheCallersScope)
{
    const std::string whole("ab\0cdef", 7);
    for (const int32_t length : {7, 2, 0}) {
        SCOPED_TRACE(length);
        char* copy;
        {
            TovaMemoryFromScope from(TOVA_MEMFROM_DEBUG);
            copy = tova_std_memory_copytext(whole.data(), length);
        }
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(std::string(copy, size_t(length) + 1), whole.substr(0, size_t(length)) + '\0');
        EXPECT_EQ(tova_std_memory_debug_from(copy), uint32_t(TOVA_MEMFROM_DEBUG));
        tova_std_memory_free(copy);
    }
    EXPECT_EQ(tova_std_memory_copytext("abc", -1), nullptr);
    EXPECT_EQ(tova_std_memory_copytext("abc", INT32_MAX), nullptr);
    TovaFailEachAllocation(
        [] {
            char* copy = tova_std_memory_copytext("abc", 3);
            if (copy)
                tova_std_memory_free(copy);
            return copy != nullptr;
        },
        [] {});
    EXPECT_EQ(TankCheck(), "");
}

// The largest sizes must not wrap round into a fragment class and keep a
// small block as if it had grown.
TEST_F(SmallTankTest, ReallocToAHugeSizeFailsAndKeepsTheBlock)
{
    for (int32_t to : {INT32_MAX, INT32_MAX - 7}) {
        void* p = tova_std_memory_alloc(10);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(tova_std_memory_realloc(p, to), nullptr) << to;
        tova_vhandle v = tova_std_vhandle_alloc(10);
        ASSERT_TRUE(v);
        EXPECT_FALSE(tova_std_vhandle_realloc(v, to)) << to;
        EXPECT_EQ(tova_std_vhandle_size(v), 24) << to;
        tova_std_vhandle_free(v);
        tova_std_memory_free(p);
    }
}

TEST_F(SmallTankTest, FixedReallocGrowsInPlaceOrMovesWithinTheTank)
{
    uint8_t* a = static_cast<uint8_t*>(tova_std_memory_alloc(1024));
    uint8_t* b = static_cast<uint8_t*>(tova_std_memory_alloc(1024));  // just below a
    memset(b, 0x42, 1024);
    // Room above b is a's block: freed, b grows into it from the top.
    tova_std_memory_free(a);
    uint8_t* grown = static_cast<uint8_t*>(tova_std_memory_realloc(b, 2048));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown, b);
    EXPECT_EQ(grown[1023], 0x42);
    // Blocked above: the run moves and keeps its contents.
    uint8_t* c = static_cast<uint8_t*>(tova_std_memory_alloc(1024));
    uint8_t* moved = static_cast<uint8_t*>(tova_std_memory_realloc(c, 3 * 1024));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(TankCheck(), "");
    tova_std_memory_free(grown);
    tova_std_memory_free(moved);
}

TEST_F(SmallTankTest, FixedReallocFallsBackToASubTank)
{
    tova_std_memory_debug_set_fill_freed(tova_true);
    AllowSubTanksWithoutLimit();
    uint8_t* p = static_cast<uint8_t*>(tova_std_memory_alloc(2000));
    memset(p, 0x77, 2000);
    uint8_t* q = static_cast<uint8_t*>(tova_std_memory_realloc(p, 200000));
    ASSERT_NE(q, nullptr);
    EXPECT_NE(Tank_Find(q), MainTank());
    EXPECT_EQ(q[1999], 0x77);
    EXPECT_EQ(p[0], 0xEA);  // the old run's first block: moved into a new sub-tank
    // Beyond what any host gives: nil, and the block is as it was.
    HostHeap::requests.clear();
    const TTankInfo none{0, 0, 0};
    tova_std_memory_set_tank_info(&none);
    {
        TovaExpectAsserts asserts;
        EXPECT_EQ(tova_std_memory_realloc(q, 1 << 30), nullptr);
    }
    EXPECT_EQ(q[1999], 0x77);
    EXPECT_EQ(UsableOf(q), 200704);
    tova_std_memory_free(q);
    tova_std_memory_compact();
    EXPECT_EQ(HostHeap::live, 0);
}

// A tank manages at most 32,767 blocks: a request that no tank could hold
// asks the host for nothing and fails without a broken sub-tank on the way.
TEST_F(SmallTankTest, RequestsBeyondAnyTankAskTheHostForNothing)
{
    AllowSubTanksWithoutLimit();
    HostHeap::requests.clear();
    const int32_t huge = 32768 * 1024;
    EXPECT_EQ(tova_std_memory_alloc(huge), nullptr);
    EXPECT_FALSE(tova_std_handle_alloc(huge));
    void* p = tova_std_memory_alloc(10);
    EXPECT_EQ(tova_std_memory_realloc(p, huge), nullptr);
    tova_std_memory_free(p);
    tova_vhandle v = tova_std_vhandle_alloc(10);
    EXPECT_FALSE(tova_std_vhandle_realloc(v, huge));
    tova_std_vhandle_free(v);
    EXPECT_TRUE(HostHeap::requests.empty());
    EXPECT_EQ(gTova_TotalBytes, 64 * 1024);
    tova_std_memory_compact();
    EXPECT_EQ(HostHeap::live, 0);
}

// The byte count of all tanks is 32-bit: once another sub-tank would carry it
// past 2 GB, no more are made (the host's memory is untouched, so this is cheap).
TEST_F(SmallTankTest, TankBytesNeverWrapPastTwoGigabytes)
{
    AllowSubTanksWithoutLimit();
    std::vector<void*> blocks;
    for (int i = 0; i < 80; ++i) {
        void* p = tova_std_memory_alloc(30 * 1024 * 1024);
        ASSERT_GE(gTova_TotalBytes, 0) << i;
        if (!p)
            break;
        blocks.push_back(p);
    }
    EXPECT_LT(blocks.size(), 80u);
    for (void* p : blocks)
        tova_std_memory_free(p);
    tova_std_memory_compact();
    EXPECT_EQ(gTova_TotalBytes, 64 * 1024);
    EXPECT_EQ(HostHeap::live, 0);
    // Up to the last byte of the count a tank is still made; reserved, not backed.
    void* area = mmap(nullptr, size_t(INT32_MAX), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    EXPECT_EQ(tova_tank_attach(area, INT32_MAX - 64 * 1024 + 1), nullptr);
    TTank* last = tova_tank_attach(area, INT32_MAX - 64 * 1024);
    EXPECT_NE(last, nullptr);
    EXPECT_EQ(gTova_TotalBytes, INT32_MAX);
    if (last) {
        EXPECT_TRUE(tova_tank_detach(last));
    }
    munmap(area, size_t(INT32_MAX));
}

TEST_F(SmallTankTest, AllocationWhileLocatedIsReported)
{
    tova_handle h = tova_std_handle_alloc(100);
    ASSERT_NE(tova_std_handle_locate_d(h), nullptr);
    {
        TovaExpectAsserts asserts;
        void* p = tova_std_memory_alloc(10);  // the call still goes on
        EXPECT_NE(p, nullptr);
        tova_std_memory_free(p);
        EXPECT_TRUE(asserts.Saw("TOVA_RESOLVE_GLOBAL_VAR(gTova_MemoryLocateCount) == 0"));
    }
    tova_std_handle_unlocate_d(h);
    tova_std_handle_free(h);
}

TEST_F(SmallTankTest, NotificationEvents)
{
    static std::vector<int32_t> events;
    events.clear();
    tova_std_memory_debug_set_notify_proc([](int32_t event, uintptr_t, void*, intptr_t, int32_t, uint32_t, TTank*,
                                             TTank*) { events.push_back(event); });
    void* p = tova_std_memory_alloc(10);
    p = tova_std_memory_realloc(p, 2000);
    tova_std_memory_free(p);
    tova_handle h = tova_std_handle_alloc(10);
    tova_std_handle_unlock((tova_std_handle_lock(h), h));
    tova_std_handle_free(h);
    tova_std_memory_debug_set_notify_proc(nullptr);
    EXPECT_EQ(events, (std::vector<int32_t>{3, 5, 4, 6, 8, 8, 7}));
}

// A text's copy is its bytes and NUL in a block of its own under the category
// the caller names; without memory it is nil and leaves nothing behind.
TEST_F(TankTest, ATextCopyIsItsBytesInABlockOfTheCategoryGiven)
{
    for (const std::string text : {"", "a", "a text of several words, well past one fragment's first bytes"}) {
        SCOPED_TRACE(text);
        char* copy = tova_std_memory_copy_text(text.c_str(), TOVA_MEMFROM_TSTRING);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, text.c_str());
        EXPECT_EQ(std::string(copy), text);
        EXPECT_TRUE(tova_std_memory_debug_has_category(tova_std_memory_debug_from(copy), TOVA_MEMFROM_TSTRING));
        tova_std_memory_free(copy);
    }
    TovaFailEachAllocation(
        [] {
            char* copy = tova_std_memory_copy_text("kept", TOVA_MEMFROM_TSTRING);
            if (!copy)
                return false;
            tova_std_memory_free(copy);
            return true;
        },
        [] {});
}

}  // namespace
