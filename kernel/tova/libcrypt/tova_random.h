// The core's pseudo-random generator: a lagged subtractive generator of 55 words of 31 bits.
//
// One process-wide state used from the kernel thread only (no lock). The
// network, the secure connections, the layout, the scripts and the MIME
// boundaries all draw from it.
#pragma once

#include "tova/libtova/tova_base.h"

// Seeds the generator with 1 at library start; the end has nothing to undo.
void RandomLib_Initialize();
void RandomLib_Finalize();

// Fills the table from the seed (bit 31 dropped) and refills it five times.
void tova_random_seed(uint32_t seed);
// Replaces all 55 words by the next 55; the read index becomes 0.
void tova_random_refill();
// The next 31-bit word.
uint32_t tova_random_next();
// An unbiased number from 0 to n - 1 (n 0 counts as 1), n below 2^31.
int32_t tova_random_under(uint32_t n);
