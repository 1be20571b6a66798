// Test support of the second-line kernel.
#include "tova/libtova/testing/tova2_testing.h"

namespace {

// One more block than the area so that it can start on a block boundary.
alignas(4096) uint8_t gArea[tova2::TOVA_MEMORY_AREA_BYTES + tova2::TOVA_MEMORY_BSIZE];

}  // namespace

// Disarms failures before the manager starts, so that a count left by an earlier test cannot hit
// its start-up. The baseline is read after initialization and therefore includes the blocks the
// manager takes for itself.
void Tova2MemoryTest::SetUp()
{
    TovaFailAllocationAt(0);
    brek082::tova_memory_set_test_hooks(TovaAllocationShouldFail, TovaCompactEveryAllocRequested());
    ASSERT_TRUE(tova2::tova_std_memory_initialize(gArea, tova2::TOVA_MEMORY_AREA_BYTES));
    fUsedAtStart = UsedBlocks();
}

// The count is compared while the manager is still up, before finalize. The test is for equality,
// so ending with fewer blocks than at the start fails too.
void Tova2MemoryTest::TearDown()
{
    EXPECT_EQ(UsedBlocks(), fUsedAtStart) << "blocks still held at the end of the test";
    tova2::tova_std_memory_finalize();
    TovaFailAllocationAt(0);
    brek082::tova_memory_set_test_hooks(nullptr, false);
}

int32_t Tova2MemoryTest::UsedBlocks()
{
    const tova2::TMemoryState& s = tova2::tova_memory_state();
    return s.fBlocks - s.fRemainingBlocks;
}

int32_t Tova2MemoryTest::UsedFragments()
{
    const tova2::TMemoryState& s = tova2::tova_memory_state();
    int32_t used = 0;
    // List t holds blocks cut into fragments of 2^t bytes. For t = 5 a block has 4096 >> 5 = 128
    // of them, so fFree = 125 adds 3.
    for (int32_t t = 0; t < 12; ++t)
        for (int32_t b = s.fFragHead[t]; b != -1; b = s.fMap[b].uAllocFrag.fNext)
            used += (tova2::TOVA_MEMORY_BSIZE >> t) - s.fMap[b].uAllocFrag.fFree;
    return used;
}

int32_t Tova2MemoryTest::UsedMasterPointers()
{
    const tova2::TMemoryState& s = tova2::tova_memory_state();
    int32_t used = 0;
    for (int32_t b = s.fMptrHead; b != -1;) {
        // Links are block numbers, not addresses: block 3 starts at fBase + 12288, and its header
        // gives the free count and the next number.
        const auto* block = reinterpret_cast<const brek082::TMptrBlock*>(s.fBase + (intptr_t(b) << 12));
        used += brek082::TOVA_MEMORY_MPTRS_PER_BLK - block->fFree;
        b = block->fNext;
    }
    return used;
}

namespace {

// What the manager holds, for the check after a failed run.
struct Tova2Usage : Tova2MemoryTest {
    // The base class is there only to reach its protected counters; no object is made. The
    // captures fix the counts at the time of the call, and the returned check reads them again
    // later.
    static TovaUsageCheck Take()
    {
        return [blocks = UsedBlocks(), fragments = UsedFragments(), mptrs = UsedMasterPointers()](const char* when) {
            EXPECT_EQ(UsedBlocks(), blocks) << "blocks in use " << when;
            EXPECT_EQ(UsedFragments(), fragments) << "fragments in use " << when;
            EXPECT_EQ(UsedMasterPointers(), mptrs) << "handles in use " << when;
            // Compared with 0 and not with a snapshot, so an address located before the run counts
            // as well.
            EXPECT_EQ(tova2::tova_memory_state().fLocateCount, 0) << "addresses still located " << when;
        };
    }
};

}  // namespace

int Tova2FailEachAllocation(const std::function<bool()>& op, const std::function<void()>& onFailure,
                            const std::function<void()>& onInjectedSuccess)
{
    return TovaFailEachAllocationWith(Tova2Usage::Take, op, onFailure, onInjectedSuccess);
}
