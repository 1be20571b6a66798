// Core library start and end over the core heap area.
#include "tova/libcrypt/tova_random.h"
#include "tova/libtova/string/tova_fixedstring.h"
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

// The older hosts ready the tables first; the library then starts over its
// area as it does without them, and ends with nothing left of the entry points.
TEST(LibTest, TheTablesAreReadiedBeforeTheMemoryStarts)
{
    EXPECT_NE(Tova_Initialize(), tova_false);
    ASSERT_TRUE(tova_lib_initialize(ScopedTovaTank::Area(), TOVA_MEMORY_MAIN_AREA_BYTES));
    const TFixedString name = FixedString_NewCS("name");
    EXPECT_NE(name, tova_handle_nil);
    EXPECT_EQ(FixedString_NewCS("name"), name) << "one string per text";
    (void)TFixedString_Delete(name);
    (void)TFixedString_Delete(name);
    tova_lib_finalize();
    Tova_Finalize();
    ASSERT_TRUE(tova_lib_initialize(ScopedTovaTank::Area(), TOVA_MEMORY_MAIN_AREA_BYTES));
    tova_lib_finalize();
}

TEST(LibTest, RefusesAnAreaTooSmallForATank)
{
    EXPECT_FALSE(tova_lib_initialize(ScopedTovaTank::Area(), 7 * 1024));
    EXPECT_FALSE(tova_lib_initialize(ScopedTovaTank::Area(), 0));
}

}  // namespace
