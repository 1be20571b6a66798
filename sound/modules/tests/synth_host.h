// What a test needs to drive a synthesizer module as its callers do: the
// module loaded by file name, the ten bus buffers of one block, and one
// instance with its part open, rendered block by block.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/sys/library.h"
#include "sound/modules/synth_module_api.h"

namespace sound_test {

struct SynthModule {
    plat::Library library;
    const SynthModuleAPI* api = nullptr;
    explicit SynthModule(const char* path)
    {
        if (library.load(path))
            if (auto entry = library.function<SynthModuleEntryProc>("SynthModuleEntry"))
                api = entry();
    }
};

// Eight spare values behind each buffer show a write past its end.
struct Buses {
    int32_t data[kSynthBufferCount][kSynthBufferSamples + 8];
    int32_t* pointers[kSynthBufferCount];
    Buses()
    {
        Clear();
        for (int b = 0; b < kSynthBufferCount; ++b)
            pointers[b] = data[b];
    }
    Buses(const Buses&) = delete;
    void Clear() { std::memset(data, 0, sizeof data); }
    int64_t Energy(int bus, int from = 0, int to = kSynthBufferSamples) const
    {
        int64_t e = 0;
        for (int i = from; i < to; ++i)
            e += std::abs(int64_t(data[bus][i]));
        return e;
    }
};

// One instance of the module at `path` with part 0 opened with `part`,
// destroyed after each test.
class SynthInstanceTest : public ::testing::Test {
protected:
    SynthInstanceTest(const char* path, int32_t part) : m(path), fPart(part) {}
    void SetUp() override
    {
        ASSERT_NE(m.api, nullptr) << m.library.error();
        ASSERT_EQ(m.api->SynthCreate(&h), 0);
        ASSERT_EQ(m.api->SynthOpenPart(h, 0, fPart), 0);
    }
    void TearDown() override { m.api->SynthDestroy(h); }
    // Renders `blocks` blocks into fresh buffers; `b` holds the last.
    void Render(Buses& b, int blocks = 1)
    {
        for (int i = 0; i < blocks; ++i) {
            b.Clear();
            m.api->SynthRender(h, b.pointers);
        }
    }
    // With no voice sounding a render adds nothing: what bus `bus` held stays
    // as it was, and bus 0 stays silent.
    void ExpectSilentRenderKeeps(int bus)
    {
        Buses b;
        for (int i = 0; i < kSynthBufferSamples; ++i)
            b.data[bus][i] = i;
        m.api->SynthRender(h, b.pointers);
        for (int i = 0; i < kSynthBufferSamples; ++i)
            ASSERT_EQ(b.data[bus][i], i);
        EXPECT_EQ(b.Energy(0), 0);
    }
    // Channel 1 routed to bus 4 and channel 2 to bus 5, a note on each, once
    // bus 4 was made mono: the mono bus fills its first 128 values alone, the
    // stereo bus its first 256, and bus 0 stays silent.
    void ExpectMonoAndStereoBusLengths()
    {
        const SynthExtendedRecord toMono{0, 1, 4, nullptr, 0}, toStereo{0, 2, 5, nullptr, 0};
        ASSERT_EQ(m.api->SynthExtended(h, 0, &toMono), 0);
        ASSERT_EQ(m.api->SynthExtended(h, 0, &toStereo), 0);
        m.api->SynthNoteOn(h, 0, 1, 60, 127);
        m.api->SynthNoteOn(h, 0, 2, 60, 127);
        Buses b;
        Render(b, 8);
        EXPECT_GT(b.Energy(4, 0, 128), 0);
        EXPECT_EQ(b.Energy(4, 128, kSynthBufferSamples + 8), 0);
        EXPECT_GT(b.Energy(5, 128, 256), 0);
        EXPECT_EQ(b.Energy(5, 256, kSynthBufferSamples + 8), 0);
        EXPECT_EQ(b.Energy(0), 0);
    }
    SynthModule m;
    SynthInstance h = nullptr;

private:
    int32_t fPart;
};

}  // namespace sound_test
