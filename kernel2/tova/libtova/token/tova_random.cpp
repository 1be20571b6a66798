// The core library's uniform random numbers.
#include "tova/libtova/token/tova_random.h"

namespace tova2 {

namespace {

TRandomState gRandom;

}  // namespace

TRandomState& tova_random_state() { return gRandom; }

void tova_random_cycle()
{
    int32_t* t = gRandom.fTable;
    for (int32_t i = 0; i < 24; ++i)
        t[i] = int32_t((uint32_t(t[i + 31]) - uint32_t(t[i])) & 0x7FFFFFFFu);
    for (int32_t i = 24; i < TOVA_RANDOM_TABLE_LEN; ++i)
        t[i] = int32_t((uint32_t(t[i - 24]) - uint32_t(t[i])) & 0x7FFFFFFFu);
    gRandom.fIndex = 0;
}

void tova_random_seed(int32_t seed)
{
    int32_t* t = gRandom.fTable;
    t[0] = int32_t(uint32_t(seed) & 0x7FFFFFFFu);
    uint32_t a = uint32_t(t[0]);
    uint32_t b = 1;
    uint32_t c = a;
    // 21 is prime to 55, so the walk visits every other slot once.
    for (int32_t i = 21; i != 0; i = (i + 21) % TOVA_RANDOM_TABLE_LEN) {
        t[i] = int32_t(b);
        a = (a >> 1) | ((a & 1u) << 30);
        const uint32_t next = (c - b - a) & 0x7FFFFFFFu;
        c = b;
        b = next;
    }
    for (int32_t round = 0; round < 5; ++round)
        tova_random_cycle();
}

int32_t tova_random_next()
{
    if (gRandom.fIndex >= TOVA_RANDOM_TABLE_LEN)
        tova_random_cycle();
    return gRandom.fTable[gRandom.fIndex++];
}

int32_t tova_random_under(int32_t n)
{
    const uint32_t m = n <= 0 ? 1u : uint32_t(n);
    // Draws from the top partial run of m values would favour the low results.
    const uint32_t limit = 0x80000000u - (0x80000000u % m);
    uint32_t draw;
    do {
        draw = uint32_t(tova_random_next());
    } while (draw >= limit);
    return int32_t(draw % m);
}

}  // namespace tova2
