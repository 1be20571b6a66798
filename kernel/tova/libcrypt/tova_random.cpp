// The core's subtractive random generator.
#include "tova/libcrypt/tova_random.h"

namespace {

constexpr int32_t kWords = 55;
constexpr uint32_t kMask = 0x7FFFFFFFu;

struct TRandomState {
    uint32_t fTable[kWords];
    int32_t fIndex;
};
TRandomState gTova_Random;

}  // namespace

void tova_random_refill()
{
    uint32_t* table = gTova_Random.fTable;
    // Both loops work in place, so their order matters. Words 0 to 23 subtract from words 31 to
    // 54, which still hold old values.
    for (int32_t i = 0; i < 24; ++i)
        table[i] = (table[i + 31] - table[i]) & kMask;
    // These words read ones already replaced in this pass: word 24 uses the new word 0, word 54
    // the new word 30.
    for (int32_t i = 24; i < kWords; ++i)
        table[i] = (table[i - 24] - table[i]) & kMask;
    gTova_Random.fIndex = 0;
}

void tova_random_seed(uint32_t seed)
{
    uint32_t* table = gTova_Random.fTable;
    uint32_t a = seed & kMask;
    table[0] = a;
    uint32_t b = 1;
    uint32_t c = a;
    // 21 and 55 share no factor, so the walk 21, 42, 8, 29 and so on fills each index but 0 once
    // and ends on returning to 0.
    for (int32_t i = 21; i != 0; i = (i + 21) % kWords) {
        table[i] = b;
        a = (a >> 1) | ((a & 1u) ? 0x40000000u : 0u);
        uint32_t next = (c - b - a) & kMask;
        c = b;
        b = next;
    }
    for (int32_t round = 0; round < 5; ++round)
        tova_random_refill();
    gTova_Random.fIndex = 0;
}

uint32_t tova_random_next()
{
    if (gTova_Random.fIndex >= kWords)
        tova_random_refill();
    return gTova_Random.fTable[gTova_Random.fIndex++];
}

int32_t tova_random_under(uint32_t n)
{
    if (n == 0)
        n = 1;
    // Draws at or above the largest multiple of n are redrawn to keep the remainders even. For n =
    // 62, 2^31 leaves 2, so 2147483646 and 2147483647 are rejected.
    const uint32_t limit = 0x80000000u - (0x80000000u % n);
    uint32_t draw;
    do {
        draw = tova_random_next();
    } while (draw >= limit);
    return int32_t(draw % n);
}

void RandomLib_Initialize() { tova_random_seed(1); }

void RandomLib_Finalize() {}
