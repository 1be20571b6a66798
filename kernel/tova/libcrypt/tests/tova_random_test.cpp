// The subtractive random generator: seeding, refill on the 56th draw, unbiased draws.
#include "tova/libcrypt/tova_random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint32_t> Draw(uint32_t seed, int count)
{
    tova_random_seed(seed);
    std::vector<uint32_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(tova_random_next());
    return out;
}

TEST(RandomTest, SeedingIsRepeatableAndIgnoresBit31)
{
    std::vector<uint32_t> a = Draw(12345, 120);
    EXPECT_EQ(Draw(12345, 120), a);
    EXPECT_EQ(Draw(12345u | 0x80000000u, 120), a);
    EXPECT_NE(Draw(12346, 120), a);
    for (uint32_t v : a)
        EXPECT_LT(v, 0x80000000u);
}

TEST(RandomTest, FiftySixthDrawRefillsTheTable)
{
    // The draws 1 to 55 are the table; the 56th is the refilled T[0] = T[31] - T[0].
    std::vector<uint32_t> d = Draw(1, 56);
    EXPECT_EQ(d[55], (d[31] - d[0]) & 0x7FFFFFFFu);
}

TEST(RandomTest, LibraryStartSeedsWithOne)
{
    std::vector<uint32_t> expected = Draw(1, 10);
    tova_random_seed(99);
    RandomLib_Initialize();
    for (uint32_t v : expected)
        EXPECT_EQ(tova_random_next(), v);
}

TEST(RandomTest, DrawsBelowABound)
{
    std::vector<uint32_t> d = Draw(7, 3);
    tova_random_seed(7);
    EXPECT_EQ(tova_random_under(0), 0);  // still consumes one draw
    EXPECT_EQ(tova_random_under(1), 0);
    EXPECT_EQ(tova_random_next(), d[2]);
    tova_random_seed(7);
    for (int i = 0; i < 1000; ++i) {
        int32_t v = tova_random_under(62);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 62);
    }
}

}  // namespace
