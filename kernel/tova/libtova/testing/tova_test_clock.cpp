// A library of its own, so that only programs without a tick peer of their
// own (the host layer has the real one) link it.
#include "tova/libtova/testing/tova_test_clock.h"

namespace {
uint32_t gTick = 0;
uint32_t gTickStep = 0;
uint32_t gTickReads = 0;
}  // namespace

extern "C" uint32_t tovaGetTickCountPeer()
{
    ++gTickReads;
    gTick += gTickStep;
    return gTick;
}

void TovaTestClock::Set(uint32_t step)
{
    gTickStep = step;
    gTickReads = 0;
}

void TovaTestClock::Advance(uint32_t ms) { gTick += ms; }

uint32_t TovaTestClock::Reads() { return gTickReads; }
