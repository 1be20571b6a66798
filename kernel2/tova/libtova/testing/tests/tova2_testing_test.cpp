// The second line's test area: each test starts on a fresh manager.
#include "tova/libtova/testing/tova2_testing.h"

#include <gtest/gtest-spi.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Checks the test support itself against a live manager: block counts, armed allocation failures,
// the driver that fails allocations in turn, and compaction at each allocation. The fixture adds
// nothing to Tova2MemoryTest, so the baseline from SetUp and the comparison in TearDown frame each
// test, and blocks a test takes must be given back by its end. The failure switch and the
// environment live outside the fixture object, so the tests that change them put them back.
class Tova2AreaTest : public Tova2MemoryTest {};

TEST_F(Tova2AreaTest, AHandleAllocatedAndFreedLeavesTheAreaAsItWas)
{
    const int32_t before = UsedBlocks();
    tova_handle h = tova2::tova_std_handle_alloc(5000);
    ASSERT_TRUE(h);
    // 5000 bytes take two 4096-byte blocks. A rise of exactly 2 also shows that the master pointer
    // came from a block already counted.
    EXPECT_EQ(UsedBlocks(), before + 2);
    tova2::tova_std_handle_free(h);
    EXPECT_EQ(UsedBlocks(), before);
}

TEST_F(Tova2AreaTest, EachAllocatingCallFailsWhenArmedAndChangesNothing)
{
    // Static storage lets the lambdas below use these two without captures. Both are allocated
    // before a failure is armed, so the resizing calls start from live blocks.
    static void* fixed;
    static tova_vhandle resized;
    fixed = tova2::tova_std_memory_alloc(10);
    resized = tova2::tova_std_vhandle_alloc(10);
    const std::function<bool()> calls[] = {
        [] { return tova2::tova_std_memory_alloc(5000) != nullptr; },
        [] { return tova2::tova_std_memory_zeroalloc(10) != nullptr; },
        [] { return bool(tova2::tova_std_handle_alloc(10)); },
        [] { return bool(tova2::tova_std_handle_calloc(2, 3000)); },
        [] { return bool(tova2::tova_std_vhandle_zeroalloc(5000)); },
        [] {
            void* moved = tova2::tova_std_memory_realloc(fixed, 20);
            fixed = moved ? moved : fixed;  // a failed resize keeps the block
            return moved != nullptr;
        },
        [] { return bool(tova2::tova_std_vhandle_realloc(resized, 9000)); },
    };
    for (const auto& call : calls) {
        const int32_t used = UsedBlocks();
        TovaFailAllocationAt(1);
        EXPECT_FALSE(call());
        // Without this check, a call that failed for another reason and never reached the armed
        // allocation would pass.
        EXPECT_TRUE(TovaAllocationFailureDelivered());
        EXPECT_EQ(UsedBlocks(), used);
        TovaFailAllocationAt(0);
    }
    tova2::tova_std_memory_free(fixed);
    tova2::tova_std_vhandle_free(resized);
}

TEST_F(Tova2AreaTest, FailEachAllocationRunsUntilNoFailureIsDelivered)
{
    tova_handle kept[2] = {};
    Tova2FailEachAllocation(
        [&] {
            // Run 1 fails here and skips the second allocation, run 2 fails the second and frees
            // the first, and run 3 completes both and ends the loop.
            kept[0] = tova2::tova_std_handle_alloc(100);
            kept[1] = kept[0] ? tova2::tova_std_handle_alloc(5000) : tova_handle_nil;
            if (kept[0] && !kept[1])
                tova2::tova_std_handle_free(kept[0]);  // undone, as a sound caller does
            return bool(kept[1]);
        },
        [&] { EXPECT_FALSE(kept[1]); });
    EXPECT_TRUE(kept[1]);  // the last run, with nothing failing
    tova2::tova_std_handle_free(kept[0]);
    tova2::tova_std_handle_free(kept[1]);
}

TEST_F(Tova2AreaTest, FailEachAllocationFindsAHandleAFailedRunKept)
{
    void* sharer = tova2::tova_std_memory_alloc(10);  // the kept fragment makes no block
    std::vector<tova_handle> taken;
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        Tova2FailEachAllocation(
            [&] {
                // Run 1 records a nil handle, run 2 keeps a live one when the next allocation
                // fails, and run 3 succeeds with another. Run 2 is the one reported: its handle
                // holds both a master pointer and a fragment.
                taken.push_back(tova2::tova_std_handle_alloc(10));
                void* p = taken.back() ? tova2::tova_std_memory_alloc(10) : nullptr;
                tova2::tova_std_memory_free(p);
                return p != nullptr;  // a failure keeps the handle: a leak
            },
            nullptr);
    }
    // The reporter's scope has closed by now; inside it, the expectations below would be collected
    // in results instead of failing this test.
    std::string messages;
    for (int i = 0; i < results.size(); ++i)
        messages += results.GetTestPartResult(i).message();
    EXPECT_NE(messages.find("handles in use after allocation 2 failed"), std::string::npos) << messages;
    EXPECT_NE(messages.find("fragments in use after allocation 2 failed"), std::string::npos) << messages;
    for (tova_handle h : taken)
        if (h)
            tova2::tova_std_handle_free(h);
    tova2::tova_std_memory_free(sharer);
}

TEST_F(Tova2AreaTest, CompactingEveryAllocationMovesAnUnlockedRunAtOnce)
{
    setenv("TOVA_TEST_COMPACT_EVERY_ALLOC", "1", 1);
    // SetUp passes the compaction request to the manager, so a restart is needed for the new
    // environment value to count; it also takes a new baseline for the final TearDown.
    Tova2MemoryTest::TearDown();
    Tova2MemoryTest::SetUp();
    const tova_handle hole = tova2::tova_std_handle_alloc(5000);
    const tova_handle moved = tova2::tova_std_handle_alloc(5000);
    void* before = tova2::tova_std_handle_lock(moved);
    tova2::tova_std_handle_unlock(moved);
    // This leaves two free blocks below the unlocked run, the gap it can slide into.
    tova2::tova_std_handle_free(hole);
    void* small = tova2::tova_std_memory_alloc(10);  // needs no room, compacts all the same
    void* after = tova2::tova_std_handle_lock(moved);
    tova2::tova_std_handle_unlock(moved);
    EXPECT_LT(after, before);
    tova2::tova_std_memory_free(small);
    tova2::tova_std_handle_free(moved);
    unsetenv("TOVA_TEST_COMPACT_EVERY_ALLOC");
}

}  // namespace
