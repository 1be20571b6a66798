// The BREK05-1st memory manager, reached through the second line's memory
// operations once a start has chosen it by the generation descriptor.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "generations/brek05-1st/memory/tova_memory_lean.h"
#include "kernel/generation.h"
#include "tova/libtova/memory/tova_memory.h"

namespace {

using namespace tova2;
using brek051::Brek051Memory_View;

alignas(4096) uint8_t gArea[TOVA_MEMORY_AREA_BYTES + TOVA_MEMORY_BSIZE];

// The manager of a build whose descriptor names the lean one, over a fresh
// 8 MB area; the master's is chosen again afterwards.
class Brek051MemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRecord.fMemoryManager = &gBrek051_Memory;
        TKernelGenerationStandIn standIn(fRecord);
        tova_std_memory_use_manager(Kernel_Generation().fMemoryManager);
        ASSERT_TRUE(tova2::tova_std_memory_initialize(gArea, TOVA_MEMORY_AREA_BYTES));
        fFreeAtStart = Brek051Memory_View().fFreeBlocks;
    }
    void TearDown() override
    {
        EXPECT_EQ(Brek051Memory_View().fFreeBlocks, fFreeAtStart) << "blocks still held at the end of the test";
        tova_std_memory_use_manager(nullptr);
    }
    static int32_t FreeBlocks() { return Brek051Memory_View().fFreeBlocks; }

    TKernelGeneration fRecord{};
    int32_t fFreeAtStart = 0;
};

TEST_F(Brek051MemoryTest, StartsWithANarrowTableAndFiveMasterPointerBlocks)
{
    EXPECT_EQ(tova_std_memory_manager(), &gBrek051_Memory);
    const brek051::TLeanMemoryView view = Brek051Memory_View();
    EXPECT_EQ(view.fBase, gArea);
    EXPECT_EQ(view.fBlocks, 2048);
    EXPECT_EQ(view.fTableBlocks, 7);  // ceil((12 x 2048 + 12) / 4096); 16-byte entries would take 9
    EXPECT_EQ(view.fMptrBlocks, 5);
    EXPECT_EQ(view.fFreeBlocks, 2048 - 7 - 5);
    EXPECT_EQ(view.fFreeRuns, 1);
    // The sentinel points at the one free run, which starts after the table.
    const brek051::TLeanEntry sentinel = brek051::Brek051Memory_Entry(-1);
    EXPECT_EQ(sentinel.uFree.fLength, 0);
    EXPECT_EQ(sentinel.uFree.fNext, 7);
    EXPECT_EQ(sentinel.uFree.fPrev, 7);
    const brek051::TLeanEntry table = brek051::Brek051Memory_Entry(0);
    EXPECT_EQ(table.uRun.fType, 0);
    EXPECT_EQ(table.uRun.fLength, 7);
    EXPECT_EQ(table.uRun.fLockCount, 1);
}

TEST(Brek051MemoryStart, AnUnalignedAreaIsRoundedAndATooSmallOneRefused)
{
    tova_std_memory_use_manager(&gBrek051_Memory);
    EXPECT_TRUE(tova2::tova_std_memory_initialize(gArea + 100, 64 * 4096));
    EXPECT_EQ(Brek051Memory_View().fBase, gArea + 4096);
    EXPECT_EQ(Brek051Memory_View().fBlocks, 63);
    EXPECT_EQ(Brek051Memory_View().fTableBlocks, 1);
    EXPECT_FALSE(tova2::tova_std_memory_initialize(gArea, 6 * 4096));  // table and five master-pointer blocks fill it
    EXPECT_FALSE(tova2::tova_std_memory_initialize(nullptr, 4096 * 100));
    // A refused start hands nothing out.
    EXPECT_EQ(tova_std_memory_alloc(16), nullptr);
    EXPECT_EQ(tova_std_memory_realloc(nullptr, 16), nullptr);
    EXPECT_EQ(tova_std_handle_alloc(16).fId, 0u);
    tova_std_memory_use_manager(nullptr);
}

TEST_F(Brek051MemoryTest, RequestsTakeHeaderlessFragmentsUpTo2048Bytes)
{
    struct Row {
        int32_t fRequest;
        int32_t fSize;    // what vhandle_size answers
        int32_t fBlocks;  // blocks the request took out of the free ones
    };
    const Row rows[] = {
        {0, 4, 1}, {1, 4, 1}, {4, 4, 1}, {5, 8, 1}, {8, 8, 1}, {100, 128, 1},
        {2048, 2048, 1}, {2049, 4096, 1}, {4097, 8192, 2}, {9000, 12288, 3},
    };
    for (const Row& r : rows) {
        const int32_t before = FreeBlocks();
        const tova_vhandle h = tova_std_vhandle_alloc(r.fRequest);
        ASSERT_NE(h.fId, 0u) << r.fRequest;
        EXPECT_EQ(tova_std_vhandle_size(h), r.fSize) << r.fRequest;
        EXPECT_EQ(before - FreeBlocks(), r.fBlocks) << r.fRequest;
        tova_std_vhandle_free(h);
        EXPECT_EQ(FreeBlocks(), before) << r.fRequest;
    }
    EXPECT_EQ(tova_std_vhandle_alloc(-1).fId, 0u);
    EXPECT_EQ(tova_std_memory_alloc(-1), nullptr);
    EXPECT_EQ(tova_std_memory_zeroalloc(-1), nullptr);
    void* p = tova_std_memory_alloc(8);
    EXPECT_EQ(tova_std_memory_realloc(p, -1), nullptr);
    EXPECT_EQ(tova_std_memory_realloc(p, 8), p);  // still held where it was
    tova_std_memory_free(p);
}

TEST_F(Brek051MemoryTest, AFragmentHoldsAllOfItsClassAndItsNeighbourIsAdjacent)
{
    // 1,024 four-byte fragments fill one block, the next takes a second block.
    std::vector<uint8_t*> fragments;
    for (int32_t i = 0; i < 1025; ++i)
        fragments.push_back(static_cast<uint8_t*>(tova_std_memory_alloc(4)));
    EXPECT_EQ(fFreeAtStart - FreeBlocks(), 2);
    EXPECT_EQ(fragments[1] - fragments[0], 4);
    std::memset(fragments[0], 0xAB, 4);
    EXPECT_EQ(fragments[1][0], 0);
    // Fixed fragment blocks come from the top of the area, below the
    // master-pointer blocks.
    EXPECT_EQ(fragments[0], gArea + (2042 << 12));
    for (uint8_t* p : fragments)
        tova_std_memory_free(p);
    EXPECT_EQ(Brek051Memory_View().fFreeRuns, 1);  // both blocks joined the free run again
}

TEST_F(Brek051MemoryTest, FreeingTheLastFragmentJoinsTheBlockWithItsFreeNeighbours)
{
    void* low = tova_std_memory_alloc(5000);  // a fixed run at the top
    void* frag = tova_std_memory_alloc(16);   // its fragment block just below
    void* high = tova_std_memory_alloc(5000);  // and another run below that
    EXPECT_EQ(static_cast<uint8_t*>(frag) + 4096, low);
    EXPECT_EQ(static_cast<uint8_t*>(high) + 4096 * 2, frag);
    tova_std_memory_free(low);
    tova_std_memory_free(high);
    EXPECT_EQ(Brek051Memory_View().fFreeRuns, 2);
    tova_std_memory_free(frag);
    EXPECT_EQ(Brek051Memory_View().fFreeRuns, 1);
}

TEST_F(Brek051MemoryTest, ResizeKeepsAFragmentWithinItsClass)
{
    auto* p = static_cast<uint8_t*>(tova_std_memory_alloc(100));
    std::memset(p, 7, 100);
    EXPECT_EQ(tova_std_memory_realloc(p, 120), p);
    EXPECT_EQ(tova_std_memory_realloc(p, 65), p);
    auto* moved = static_cast<uint8_t*>(tova_std_memory_realloc(p, 129));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, p);
    EXPECT_EQ(moved[99], 7);
    auto* run = static_cast<uint8_t*>(tova_std_memory_realloc(moved, 5000));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run[0], 7);
    auto* back = static_cast<uint8_t*>(tova_std_memory_realloc(run, 10));
    EXPECT_EQ(back[9], 7);
    tova_std_memory_free(back);
    EXPECT_EQ(tova_std_memory_realloc(nullptr, -1), nullptr);
}

TEST_F(Brek051MemoryTest, ALockedHandleResizesOnlyWhereItStays)
{
    struct Row {
        const char* fName;
        int32_t fSize, fLockedTo;
        bool fLockedOk;  // the resize while locked succeeds
        int32_t fSizeAfter;
    };
    const Row rows[] = {
        {"fragment within its class", 16, 12, true, 16},
        {"fragment shrinking out of its class stays", 16, 3, true, 16},
        // Moving it would leave the holder of the address writing into a freed fragment.
        {"fragment growing out of its class", 16, 100, false, 16},
        {"run shrinking", 9000, 5000, true, 8192},
        {"run growing", 3000, 9000, false, 4096},
        {"run to a fragment", 3000, 100, false, 4096},
    };
    for (const Row& r : rows) {
        tova_vhandle h = tova_std_vhandle_alloc(r.fSize);
        auto* p = static_cast<uint8_t*>(tova_std_vhandle_lock(h));
        p[0] = 42;
        EXPECT_EQ(tova_std_vhandle_realloc(h, r.fLockedTo), r.fLockedOk ? tova_true : tova_false) << r.fName;
        EXPECT_EQ(tova_std_vhandle_size(h), r.fSizeAfter) << r.fName;
        EXPECT_EQ(tova_std_vhandle_lock(h), p) << r.fName;
        tova_std_vhandle_unlock(h);
        tova_std_vhandle_unlock(h);
        // Unlocked it may move, and keeps its bytes.
        EXPECT_TRUE(tova_std_vhandle_realloc(h, r.fLockedTo + 3000)) << r.fName;
        EXPECT_EQ(static_cast<uint8_t*>(tova_std_vhandle_lock(h))[0], 42) << r.fName;
        tova_std_vhandle_unlock(h);
        tova_std_vhandle_free(h);
    }
}

TEST_F(Brek051MemoryTest, ALockedHandleIsNotFreed)
{
    for (const int32_t size : {16, 5000}) {
        tova_handle h = tova_std_handle_alloc(size);
        const int32_t freeBefore = FreeBlocks();
        (void)tova_std_handle_lock(h);
        tova_std_handle_free(h);
        EXPECT_EQ(tova_std_handle_size(h), size == 16 ? 16 : 8192) << size;
        tova_std_handle_unlock(h);
        tova_std_handle_free(h);
        EXPECT_EQ(tova_std_handle_size(h), 0) << size;
        EXPECT_GE(FreeBlocks(), freeBefore) << size;
    }
}

TEST_F(Brek051MemoryTest, CompactionSlidesUnlockedMovableRunsDown)
{
    tova_vhandle a = tova_std_vhandle_alloc(8192);
    tova_vhandle b = tova_std_vhandle_alloc(8192);
    auto* bytes = static_cast<uint8_t*>(tova_std_vhandle_lock(b));
    std::memset(bytes, 9, 8192);
    tova_std_vhandle_unlock(b);
    const uint8_t* aAt = static_cast<uint8_t*>(tova_std_vhandle_lock(a));
    tova_std_vhandle_unlock(a);
    tova_std_vhandle_free(a);
    EXPECT_EQ(Brek051Memory_View().fFreeRuns, 2);

    // Locked, or with compaction disabled, it stays.
    (void)tova_std_vhandle_lock(b);
    tova_std_memory_compact();
    EXPECT_EQ(tova_std_vhandle_lock(b), bytes);
    tova_std_vhandle_unlock(b);
    tova_std_vhandle_unlock(b);
    tova_std_memory_disable_compact(tova_true);
    tova_std_memory_compact();
    EXPECT_EQ(tova_std_vhandle_lock(b), bytes);
    tova_std_vhandle_unlock(b);
    tova_std_memory_disable_compact(tova_false);

    tova_std_memory_compact();
    auto* now = static_cast<uint8_t*>(tova_std_vhandle_lock(b));
    EXPECT_EQ(now, aAt);
    EXPECT_EQ(now[8191], 9);
    tova_std_vhandle_unlock(b);
    EXPECT_EQ(Brek051Memory_View().fFreeRuns, 1);
    tova_std_vhandle_free(b);
}

TEST_F(Brek051MemoryTest, AHeapWithOneFreeRunIsNotCompacted)
{
    tova_vhandle a = tova_std_vhandle_alloc(8192);
    void* at = tova_std_vhandle_lock(a);
    tova_std_vhandle_unlock(a);
    tova_std_memory_compact();
    EXPECT_EQ(tova_std_vhandle_lock(a), at);
    tova_std_vhandle_unlock(a);
    tova_std_vhandle_free(a);
}

struct THandlerLog {
    int32_t fCalls = 0;
    int32_t fLastSize = 0;
    void* fReserve = nullptr;  // freed on the first call, which then reports success
};

tova_bool LogHandler(void* user, int32_t size)
{
    auto* log = static_cast<THandlerLog*>(user);
    ++log->fCalls;
    log->fLastSize = size;
    if (!log->fReserve)
        return tova_false;
    tova_std_memory_free(log->fReserve);
    log->fReserve = nullptr;
    return tova_true;
}

TEST_F(Brek051MemoryTest, ARequestBeyondTheFreeBlocksFailsWithoutCompacting)
{
    tova_vhandle a = tova_std_vhandle_alloc(8192);
    tova_vhandle b = tova_std_vhandle_alloc(8192);
    void* bAt = tova_std_vhandle_lock(b);
    tova_std_vhandle_unlock(b);
    tova_std_vhandle_free(a);
    THandlerLog log;
    ASSERT_TRUE(tova_std_memory_set_new_handler(LogHandler, &log));
    EXPECT_EQ(tova_std_memory_alloc(int32_t(FreeBlocks() + 1) * 4096), nullptr);
    EXPECT_EQ(log.fCalls, 1);
    EXPECT_EQ(tova_std_vhandle_lock(b), bAt);  // nothing moved
    tova_std_vhandle_unlock(b);
    EXPECT_TRUE(tova_std_memory_clear_new_handler(LogHandler, &log));
    EXPECT_FALSE(tova_std_memory_clear_new_handler(LogHandler, &log));
    tova_std_vhandle_free(b);
}

TEST_F(Brek051MemoryTest, AFailedRequestRetriesWhileANewHandlerReleasesMemory)
{
    const int32_t all = FreeBlocks();
    void* most = tova_std_memory_alloc((all - 4) * 4096);
    ASSERT_NE(most, nullptr);
    THandlerLog log;
    log.fReserve = tova_std_memory_alloc(4 * 4096);
    ASSERT_NE(log.fReserve, nullptr);
    ASSERT_TRUE(tova_std_memory_set_new_handler(LogHandler, &log));
    void* p = tova_std_memory_alloc(3 * 4096);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(log.fCalls, 1);
    EXPECT_EQ(log.fLastSize, 3 * 4096);
    // With nothing more to release, the handler says so and the request fails.
    EXPECT_EQ(tova_std_memory_alloc(3 * 4096), nullptr);
    EXPECT_EQ(log.fCalls, 2);
    EXPECT_TRUE(tova_std_memory_clear_new_handler(LogHandler, &log));
    tova_std_memory_free(p);
    tova_std_memory_free(most);
}

TEST_F(Brek051MemoryTest, AddressesThatAreNoLiveFixedBlockAreLeftAlone)
{
    tova_std_memory_free(nullptr);
    auto* p = static_cast<uint8_t*>(tova_std_memory_alloc(16));
    auto* q = static_cast<uint8_t*>(tova_std_memory_alloc(16));
    tova_std_memory_free(p);
    const int32_t freeBefore = FreeBlocks();
    // A second free of p would count its block's fragments wrong and hand
    // the same fragment out twice.
    tova_std_memory_free(p);
    tova_std_memory_free(q + 4);
    tova_std_memory_free(gArea + 4096 * 20);  // inside the free run
    tova_handle h = tova_std_handle_alloc(5000);
    tova_std_memory_free(tova_std_handle_lock(h));  // a handle's run is not fixed
    tova_std_handle_unlock(h);
    EXPECT_EQ(FreeBlocks(), freeBefore - 2);
    auto* r = static_cast<uint8_t*>(tova_std_memory_alloc(16));
    auto* s = static_cast<uint8_t*>(tova_std_memory_alloc(16));
    EXPECT_NE(r, s);
    EXPECT_NE(s, q);
    tova_std_memory_free(r);
    tova_std_memory_free(s);
    tova_std_memory_free(q);
    tova_std_handle_free(h);
}

TEST_F(Brek051MemoryTest, WordsThatNameNoLiveMasterPointerAreNoHandles)
{
    auto* fixed = static_cast<uint8_t*>(tova_std_memory_alloc(5000));
    tova_handle live = tova_std_handle_alloc(16);
    const int32_t freeBefore = FreeBlocks();
    const uint32_t fixedWord = uint32_t(fixed - gArea) + 4;
    const uint32_t words[] = {0,          4,          100,         fixedWord, live.fId + 4,  // a free slot
                              live.fId + 2, 2048u << 12, 0xFFFFFFFCu};
    for (const uint32_t word : words) {
        const tova_handle h{word};
        EXPECT_EQ(tova_std_handle_size(h), 0) << word;
        EXPECT_EQ(tova_std_handle_lock(h), nullptr) << word;
        tova_std_handle_free(h);
        EXPECT_FALSE(tova_std_vhandle_realloc(tova_vhandle{word}, 10)) << word;
    }
    EXPECT_EQ(FreeBlocks(), freeBefore);
    EXPECT_EQ(tova_std_handle_size(live), 16);
    tova_std_handle_free(live);
    tova_std_memory_free(fixed);
}

TEST_F(Brek051MemoryTest, RecordsNoCategoriesAndLockingAFragmentChangesNothing)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TVARBAG);
    tova_handle h = tova_std_handle_zeroalloc(16);
    EXPECT_EQ(tova_std_handle_get_from(h), 0u);
    tova_std_handle_set_from(h, 12);
    EXPECT_EQ(tova_std_handle_get_from(h), 0u);
    auto* bytes = static_cast<uint8_t*>(tova_std_handle_locate_d(h));
    EXPECT_EQ(bytes[15], 0);
    tova_std_handle_unlocate_d(h);
    tova_std_handle_free(h);
    tova_handle c = tova_std_handle_calloc(3, 700);
    EXPECT_EQ(tova_std_handle_size(c), 4096);
    tova_std_handle_free(c);
    EXPECT_EQ(tova_std_handle_calloc(-1, 4).fId, 0u);
    EXPECT_EQ(tova_std_vhandle_calloc(4, -1).fId, 0u);
    // An empty product is a request of 0 bytes: the smallest fragment.
    for (const tova_vhandle empty : {tova_std_vhandle_calloc(0, 4), tova_std_vhandle_calloc(5, 0)}) {
        EXPECT_EQ(tova_std_vhandle_size(empty), 4);
        tova_std_vhandle_free(empty);
    }
    EXPECT_TRUE(tova_std_memory_finalize());
}

TEST_F(Brek051MemoryTest, EmptyMasterPointerBlocksBeyondTheFirstFiveAreReleased)
{
    std::vector<tova_handle> handles;
    for (int32_t i = 0; i < 5 * 1023 + 1; ++i)
        handles.push_back(tova_std_handle_alloc(4));
    EXPECT_EQ(Brek051Memory_View().fMptrBlocks, 6);
    for (tova_handle h : handles)
        tova_std_handle_free(h);
    EXPECT_EQ(Brek051Memory_View().fMptrBlocks, 5);
}

}  // namespace
