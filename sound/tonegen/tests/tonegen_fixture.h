// tonegen as its callers see it: loaded by file name, one instance with
// part 0 open, rendered block by block.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "sound/modules/tests/synth_host.h"
#include "sound/tonegen/tg_synth.h"

using TgBuses = sound_test::Buses;

class TonegenTest : public sound_test::SynthInstanceTest {
protected:
    TonegenTest() : SynthInstanceTest(NX_BIN_DIR "/Conf/tonegen.so", 0) {}
    // Left samples of bus 0 over `blocks` blocks.
    std::vector<int32_t> Left(int blocks)
    {
        std::vector<int32_t> left;
        TgBuses b;
        for (int i = 0; i < blocks; ++i) {
            Render(b);
            for (int f = 0; f < kSynthBlockFrames; ++f)
                left.push_back(b.data[0][2 * f]);
        }
        return left;
    }
    tg::Instance& In() { return *static_cast<tg::Instance*>(h); }
    int Sounding(int key = -1)
    {
        int n = 0;
        for (const tg::Voice& v : In().voices)
            n += v.flags && (key < 0 || v.key == key);
        return n;
    }
};
