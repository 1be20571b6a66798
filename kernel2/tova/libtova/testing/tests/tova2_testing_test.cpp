// The second line's test area: each test starts on a fresh manager.
#include "tova/libtova/testing/tova2_testing.h"

namespace {

class Tova2AreaTest : public Tova2MemoryTest {};

TEST_F(Tova2AreaTest, AHandleAllocatedAndFreedLeavesTheAreaAsItWas)
{
    const int32_t before = UsedBlocks();
    tova_handle h = tova2::tova_std_handle_alloc(5000);
    ASSERT_TRUE(h);
    EXPECT_EQ(UsedBlocks(), before + 2);
    tova2::tova_std_handle_free(h);
    EXPECT_EQ(UsedBlocks(), before);
}

}  // namespace
