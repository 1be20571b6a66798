// The tick peer of test programs that link no host layer: a clock under the
// test's control that advances by a set step at every read.
#pragma once

#include <cstdint>

struct TovaTestClock {
    // Every later read of the tick advances it by `step` (0 stops the clock);
    // the count of reads starts again.
    static void Set(uint32_t step);
    // The clock moves on by `ms` at once, as time passing between two reads.
    static void Advance(uint32_t ms);
    static uint32_t Reads();
};
