// Test support of the second-line kernel.
#include "tova/libtova/testing/tova2_testing.h"

namespace {

// One more block than the area so that it can start on a block boundary.
alignas(4096) uint8_t gArea[tova2::TOVA_MEMORY_AREA_BYTES + tova2::TOVA_MEMORY_BSIZE];

}  // namespace

void Tova2MemoryTest::SetUp()
{
    ASSERT_TRUE(tova2::tova_std_memory_initialize(gArea, tova2::TOVA_MEMORY_AREA_BYTES));
    fUsedAtStart = UsedBlocks();
}

void Tova2MemoryTest::TearDown()
{
    EXPECT_EQ(UsedBlocks(), fUsedAtStart) << "blocks still held at the end of the test";
    tova2::tova_std_memory_finalize();
}

int32_t Tova2MemoryTest::UsedBlocks()
{
    const tova2::TMemoryState& s = tova2::tova_memory_state();
    return s.fBlocks - s.fRemainingBlocks;
}
