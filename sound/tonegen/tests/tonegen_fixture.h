// tonegen as its callers see it: loaded by file name, one instance with
// part 0 open, rendered block by block.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "sound/modules/tests/synth_host.h"
#include "sound/tonegen/tg_synth.h"

struct TonegenModule : sound_test::SynthModule {
    TonegenModule() : sound_test::SynthModule(NX_BIN_DIR "/Conf/tonegen.so") {}
};

using TgBuses = sound_test::Buses;

class TonegenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(m.api, nullptr) << m.library.error();
        ASSERT_EQ(m.api->SynthCreate(&h), 0);
        ASSERT_EQ(m.api->SynthOpenPart(h, 0, 0), 0);
    }
    void TearDown() override { m.api->SynthDestroy(h); }
    void Render(TgBuses& b, int blocks = 1)
    {
        for (int i = 0; i < blocks; ++i) {
            b.Clear();
            m.api->SynthRender(h, b.pointers);
        }
    }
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
    TonegenModule m;
    SynthInstance h = nullptr;
};
