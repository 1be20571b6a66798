// Core library start and end over the core heap area.
#include "tova/libcrypt/tova_random.h"
#include "tova/libtova/testing/tova_testing.h"

#include <vector>

namespace {

TEST(LibTest, StartsAndEndsOverTheCoreHeap)
{
    tova_random_seed(1);
    std::vector<uint32_t> seededWithOne;
    for (int i = 0; i < 5; ++i)
        seededWithOne.push_back(tova_random_next());
    tova_random_seed(42);

    ASSERT_TRUE(tova_lib_initialize(ScopedTovaTank::Area(), TOVA_MEMORY_MAIN_AREA_BYTES));
    for (uint32_t v : seededWithOne)
        EXPECT_EQ(tova_random_next(), v);
    void* p = tova_std_memory_alloc(100);
    EXPECT_NE(p, nullptr);
    tova_std_memory_free(p);
    tova_lib_finalize();

    // The library starts again after an end.
    ASSERT_TRUE(tova_lib_initialize(ScopedTovaTank::Area(), TOVA_MEMORY_MAIN_AREA_BYTES));
    tova_lib_finalize();
}

TEST(LibTest, RefusesAnAreaTooSmallForATank)
{
    EXPECT_FALSE(tova_lib_initialize(ScopedTovaTank::Area(), 7 * 1024));
    EXPECT_FALSE(tova_lib_initialize(ScopedTovaTank::Area(), 0));
}

}  // namespace
