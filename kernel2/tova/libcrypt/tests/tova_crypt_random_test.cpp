// The SSL class's random generator: delivery across its output blocks, the
// seeding schedule, and system randomness in every seeding.
#include <cstring>
#include <vector>

#include "tova/libcrypt/tova_crypt_random.h"
#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libcrypt/tova_crypt_sym.h"
#include "tova/libtova/math/tova_md.h"
#include "tova/libtova/token/tova_random.h"

namespace {

using namespace tova2;
using Bytes = std::vector<uint8_t>;

class Tova2CryptRandomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fSaved = tova_random_state();
        TovaTestClock::Set(0);
    }
    void TearDown() override { tova_random_state() = fSaved; }

    static Bytes Draw(TCryptRandom* r, uint32_t n)
    {
        Bytes out(n);
        EXPECT_TRUE(TCryptRandom_Generate(r, out.data(), n));
        return out;
    }

    TRandomState fSaved;
};

TEST_F(Tova2CryptRandomTest, PiecesGiveTheSameBytesAsOneRequest)
{
    TCryptRandom r;
    ASSERT_TRUE(TCryptRandom_Initialize(&r, 42));
    Draw(&r, 3);  // the first request seeds again; the tail of a block is left
    TCryptRandom copy = r;
    const Bytes whole = Draw(&r, 100);
    Bytes pieces;
    for (uint32_t n : {1u, 12u, 16u, 17u, 0u, 54u}) {
        const Bytes part = Draw(&copy, n);
        pieces.insert(pieces.end(), part.begin(), part.end());
    }
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(copy.fCount, r.fCount);
    EXPECT_EQ(copy.fRemain, r.fRemain);
}

// SHA-1 of the state; RC4 keyed with the digest's first 4 bytes encrypts the rest.
Bytes Block(const uint8_t v[16])
{
    uint8_t h[20];
    TSHA1State sha1;
    SHA1_Begin(&sha1);
    SHA1_Update(&sha1, v, 16);
    SHA1_End(&sha1, h);
    TRC4State rc4;
    TCryptRC4_Setup(&rc4, h, 4);
    Bytes out(16);
    TCryptRC4_Crypt(&rc4, h + 4, 16, out.data());
    return out;
}

TEST_F(Tova2CryptRandomTest, BlocksComeFromTheStateCountingUp)
{
    TCryptRandom r;
    ASSERT_TRUE(TCryptRandom_Initialize(&r, 5));
    Draw(&r, 1);
    const uint8_t start[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0xFE, 0xFF, 0xFF};
    memcpy(r.fV, start, 16);
    r.fRemain = 0;
    const Bytes out = Draw(&r, 20);
    uint8_t next[16];
    memcpy(next, start, 16);
    next[13] = 0xFF, next[14] = 0x00, next[15] = 0x00;  // the carry moves up two bytes
    Bytes expected = Block(start);
    const Bytes second = Block(next);
    expected.insert(expected.end(), second.begin(), second.begin() + 4);
    EXPECT_EQ(out, expected);
    next[15] = 0x01;
    EXPECT_EQ(Bytes(r.fV, r.fV + 16), Bytes(next, next + 16));
    EXPECT_EQ(r.fRemain, 12u);
    EXPECT_EQ(Draw(&r, 12), Bytes(second.begin() + 4, second.end()));
}

TEST_F(Tova2CryptRandomTest, SeedsAgainEvery512Bytes)
{
    TCryptRandom r;
    ASSERT_TRUE(TCryptRandom_Initialize(&r, 7));
    EXPECT_EQ(r.fCount, 512);
    EXPECT_EQ(r.fRemain, 0u);
    Draw(&r, 10);
    EXPECT_EQ(r.fCount, 10);  // seeded, then 10 delivered
    Draw(&r, 500);
    EXPECT_EQ(r.fCount, 510);
    TCryptRandom before = r;
    Draw(&r, 2);
    EXPECT_EQ(r.fCount, 512);
    // The next request seeds again: the state moves on beyond its increments.
    Draw(&r, 1);
    EXPECT_EQ(r.fCount, 1);
    EXPECT_NE(Bytes(r.fV, r.fV + 16), Bytes(before.fV, before.fV + 16));
    TCryptRandom_Finalize(&r);
    EXPECT_EQ(r.fCount, 0);
}

TEST_F(Tova2CryptRandomTest, SameSeedTickAndCoreStateStillDiffer)
{
    // Seed, tick count and the core generator are all a peer can guess.
    const TRandomState core = tova_random_state();
    TCryptRandom a, b;
    ASSERT_TRUE(TCryptRandom_Initialize(&a, 99));
    const Bytes first = Draw(&a, 32);
    tova_random_state() = core;
    ASSERT_TRUE(TCryptRandom_Initialize(&b, 99));
    const Bytes second = Draw(&b, 32);
    EXPECT_NE(first, second);
}

}  // namespace
