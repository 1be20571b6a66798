// The core library's uniform random numbers: a subtractive generator over a
// table of 55 values of 31 bits, process-wide (kernel thread only).
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

inline constexpr int32_t TOVA_RANDOM_TABLE_LEN = 55;

// The generator's whole state; all zero before the first seeding.
struct TRandomState {
    int32_t fTable[TOVA_RANDOM_TABLE_LEN];
    int32_t fIndex;  // 0 to 55; 55 asks for a refill before the next draw
};

// Seeds the table from `seed` and stirs it with five refills.
void tova_random_seed(int32_t seed);
// One cycle: makes the next 55 values from the present ones; the index becomes 0.
void tova_random_cycle();
// The next 31-bit value.
int32_t tova_random_next();
// A value from 0 to n - 1, each equally likely; n from 1 to 2^31 - 1, and 0
// counts as 1.
int32_t tova_random_under(int32_t n);

// The state itself, for tests that set up the next draws.
TRandomState& tova_random_state();

}  // namespace tova2
