// The core library's random numbers: seeding, refill and the bounded draw.
#include <vector>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/token/tova_random.h"

namespace {

using tova2::TRandomState;

class Tova2RandomTest : public ::testing::Test {
protected:
    void SetUp() override { fSaved = tova2::tova_random_state(); }
    void TearDown() override { tova2::tova_random_state() = fSaved; }

    // The draws from `index` on are `values`.
    static void PlaceDraws(int32_t index, std::vector<int32_t> values)
    {
        TRandomState& s = tova2::tova_random_state();
        for (size_t i = 0; i < values.size(); ++i)
            s.fTable[size_t(index) + i] = values[i];
        s.fIndex = index;
    }

    static std::vector<int32_t> Draws(int32_t count)
    {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < count; ++i)
            v.push_back(tova2::tova_random_next());
        return v;
    }

private:
    TRandomState fSaved{};
};

TEST_F(Tova2RandomTest, RefillSubtractsWithinThirtyOneBits)
{
    TRandomState& s = tova2::tova_random_state();
    s = TRandomState{};
    s.fTable[31] = 5;
    s.fIndex = 55;
    tova2::tova_random_cycle();
    EXPECT_EQ(s.fIndex, 0);
    EXPECT_EQ(s.fTable[0], 5);            // t[31] - t[0]
    EXPECT_EQ(s.fTable[1], 0);            // t[32] - t[1]
    EXPECT_EQ(s.fTable[24], 5);           // t[0] (new) - t[24]
    EXPECT_EQ(s.fTable[31], 0x7FFFFFFB);  // t[7] - t[31] = -5, kept to 31 bits
    EXPECT_EQ(s.fTable[48], 5);           // t[24] (new) - t[48]
}

TEST_F(Tova2RandomTest, TheDrawAfterTheLastValueRefillsFirst)
{
    TRandomState& s = tova2::tova_random_state();
    s = TRandomState{};
    s.fTable[31] = 5;
    s.fIndex = 55;
    EXPECT_EQ(tova2::tova_random_next(), 5);
    EXPECT_EQ(s.fIndex, 1);
    PlaceDraws(54, {77});
    EXPECT_EQ(Draws(1), std::vector<int32_t>{77});
    EXPECT_EQ(s.fIndex, 55);
}

TEST_F(Tova2RandomTest, ASeedGivesOneSequenceOfThirtyOneBitValues)
{
    tova2::tova_random_seed(1);
    const std::vector<int32_t> first = Draws(200);
    EXPECT_EQ(tova2::tova_random_state().fIndex, 200 % 55);
    tova2::tova_random_seed(int32_t(0x80000001u));  // the top bit is not part of the seed
    EXPECT_EQ(Draws(200), first);
    tova2::tova_random_seed(2);
    EXPECT_NE(Draws(200), first);
    for (int32_t v : first)
        EXPECT_GE(v, 0);
}

// The sequences the kernel draws after these seeds (1 is the one the core
// library's start uses). No outside generator gives them: they were taken
// from this one once it had been checked step by step against its recipe, so
// that a change to the seeding or its five refills shows here.
TEST_F(Tova2RandomTest, SeedsGiveTheKernelsSequences)
{
    tova2::tova_random_seed(1);
    EXPECT_EQ(Draws(4), (std::vector<int32_t>{1133666324, 415009872, 1217392778, 53327610}));
    tova2::tova_random_seed(0x12345678);
    EXPECT_EQ(Draws(4), (std::vector<int32_t>{812877103, 135567865, 234068592, 1298946583}));
}

struct UnderRow {
    const char* fLabel;
    int32_t fN;
    std::vector<int32_t> fDraws;  // placed at index 0
    int32_t fResult;
    int32_t fIndexAfter;
};

TEST_F(Tova2RandomTest, UnderRejectsTheTopPartialRunAndTakesTheRest)
{
    const UnderRow rows[] = {
        {"0 counts as 1", 0, {12345}, 0, 1},
        {"1 always 0", 1, {2147483647}, 0, 1},
        {"3 skips the two values above the last multiple", 3, {2147483647, 2147483646, 5}, 2, 3},
        {"3 takes the largest multiple's last value", 3, {2147483645}, 2147483645 % 3, 1},
        {"10 takes a low draw", 10, {1234567}, 7, 1},
        {"2^31 - 1 rejects only its own value", 2147483647, {2147483647, 2147483646}, 2147483646, 2},
        {"a power of two rejects nothing", 1 << 30, {2147483647}, (1 << 30) - 1, 1},
        {"a negative bound counts as 1", -7, {99}, 0, 1},
    };
    for (const UnderRow& row : rows) {
        SCOPED_TRACE(row.fLabel);
        PlaceDraws(0, row.fDraws);
        EXPECT_EQ(tova2::tova_random_under(row.fN), row.fResult);
        EXPECT_EQ(tova2::tova_random_state().fIndex, row.fIndexAfter);
    }
}

}  // namespace
