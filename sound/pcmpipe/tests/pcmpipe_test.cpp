// The audio module as the plug-in's engine drives it: loaded by file name,
// fed slot data of each codec, voices mixed into bus buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/sys/library.h"
#include "sound/modules/tests/peak_frequency.h"
#include "sound/modules/zaudio_api.h"
#include "sound/pcmpipe/pp_audio.h"
#include "sound/pcmpipe/pp_codecs.h"

namespace {

struct Module {
    plat::Library library;
    const zaudio_api* api = nullptr;
    Module()
    {
        if (library.load(NX_BIN_DIR "/Conf/pcmpipe.so"))
            if (auto entry = library.function<ZAudioEntryProc>("zaudio_entry"))
                api = entry();
    }
};

struct Buses {
    std::vector<int32_t> data[10];
    int32_t* pointers[10];
    Buses()
    {
        for (int b = 0; b < 10; ++b) {
            data[b].assign(256, 0);
            pointers[b] = data[b].data();
        }
    }
    void Clear()
    {
        for (auto& d : data)
            std::fill(d.begin(), d.end(), 0);
    }
};

class PcmpipeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(m.api, nullptr) << m.library.error();
        ASSERT_EQ(m.api->create(&o), 0) << "all four codecs open";
        ASSERT_EQ(m.api->openPort(o, 0), 0);
    }
    void TearDown() override { m.api->free(o); }
    int32_t Append(int slot, const std::vector<uint8_t>& bytes, int32_t type, int32_t rate = 32000,
                   int16_t channels = 1, uint8_t bus = kZAudioChannelBus)
    {
        const ZAudioData d{bytes.data(), int32_t(bytes.size()), rate, 4, channels, type, uint8_t(channels == 2), bus};
        return m.api->appendData(o, 0, slot, 0, &d);
    }
    pp::AudioObject& A() { return *static_cast<pp::AudioObject*>(o); }
    int Active()
    {
        int n = 0;
        for (const pp::Voice& v : A().voices)
            n += v.active;
        return n;
    }
    Module m;
    ZAudioObject o = nullptr;
    Buses b;
};

TEST_F(PcmpipeTest, EntryBlockAndControls)
{
    auto entry = m.library.function<ZAudioEntryProc>("zaudio_entry");
    EXPECT_EQ(entry(), m.api);
    EXPECT_EQ(m.api->size, 72u);
    EXPECT_EQ(A().masterVolume, 64);
    const ZAudioControl ima{1, kZAudioImaAdpcm}, unknown{1, 0x8004}, other{5, 0}, master{0, 100};
    EXPECT_EQ(m.api->control(o, &ima), 0);
    EXPECT_EQ(m.api->control(o, &unknown), -8);
    EXPECT_EQ(m.api->control(o, &other), -3);
    EXPECT_EQ(m.api->control(o, &master), 0);
    EXPECT_EQ(A().masterVolume, 100);

    EXPECT_EQ(m.api->openPort(o, 0), -1) << "already open";
    EXPECT_EQ(m.api->openPort(o, 8), -1);
    EXPECT_EQ(m.api->portState(o, 1), -14);
    EXPECT_EQ(m.api->portState(o, 9), -3);
    EXPECT_EQ(m.api->stopChannel(o, 1, 0), -1);
    EXPECT_EQ(m.api->stopChannel(o, 0, 16), -3);
    EXPECT_EQ(m.api->stopVoice(o, 0, 0, 64), -3);
    EXPECT_EQ(m.api->stopVoice(o, 1, 0, 0), -14);
    EXPECT_EQ(m.api->freeSlot(o, 0, -1), -3);
    EXPECT_EQ(m.api->channelVolume(o, 0, 0, 128), -3);
    EXPECT_EQ(m.api->channelVolume(o, 1, 0, 100), -14);
    const ZAudioControl toBus10{0, 3 | 10 << 8};
    EXPECT_EQ(m.api->portControl(o, 0, &toBus10), -3) << "there are ten buses";
}

TEST(PcmpipeCurves, GainTablesAndKernel)
{
    EXPECT_EQ(pp::VolumeGain(64), 16642);
    EXPECT_EQ(pp::VolumeGain(127), 65535);
    EXPECT_EQ(pp::VolumeGain(0), 0);
    EXPECT_EQ(pp::PanGain(0), 65535);
    EXPECT_EQ(pp::PanGain(128), 0);
    EXPECT_EQ(pp::PanGain(64), pp::PanGain(128 - 64));
    struct Row {
        int n, k;
    } rows[] = {{0, 8192},    {64, 7952},   {128, 7260},  {256, 4897}, {384, 2132}, {512, 0},
                {640, -987},  {768, -969},  {1024, 0},    {1280, 184}, {1536, 0},   {1792, -14}, {2048, 0}};
    for (const Row& r : rows)
        EXPECT_NEAR(pp::Kernel(r.n), r.k, 4) << "K[" << r.n << "]";
}

// At 32000 Hz the resampler is a four-frame delay at half the input value:
// every other tap of the kernel is zero there.
TEST(PcmpipeCurves, ResamplerAtUnityRatioDelaysByFourFrames)
{
    std::vector<int32_t> in(64), out(64);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = int32_t((i * 7919) % 4001) * 512 - 1000000;
    ASSERT_EQ(pp::ResampledFrames(64, 32000), 64);
    pp::Resample(in.data(), 64, 1, 32000, out.data());
    for (size_t i = 4; i < 64; ++i)
        ASSERT_EQ(out[i], (in[i - 4] >> 6) * 8192 >> 8) << i;
}

TEST(PcmpipeCodecs, ToneAdpcmStepsAndStereoStreams)
{
    const pp::Codec& c = pp::ToneAdpcmCodec();
    pp::CodecHandle h = nullptr;
    ASSERT_EQ(c.open(&h), 0);
    const pp::Format stereoWithoutFlag{8000, 4, 2, 0}, mono{8000, 4, 1, 0};
    EXPECT_EQ(c.setFormat(h, &stereoWithoutFlag), -1);
    ASSERT_EQ(c.setFormat(h, &mono), 0);
    // 7: +15 +31 +63 +127 from step 127; the step grows to 304; then 8
    // moves down by 304 / 8.
    const uint8_t bytes[] = {0x78};
    const pp::Input in{bytes, 1};
    ASSERT_EQ(c.decode(h, &in, nullptr), 2);
    int32_t out[2] = {};
    const pp::Output o{out, sizeof out};
    ASSERT_EQ(c.decode(h, &in, &o), 0);
    EXPECT_EQ(out[0], 236 << 8);
    EXPECT_EQ(out[1], (236 - 304 / 8) << 8);
    // Stereo: high nibbles are the left stream, low nibbles the right.
    const pp::Format stereo{8000, 4, 2, 1};
    ASSERT_EQ(c.setFormat(h, &stereo), 0);
    const uint8_t pair[] = {0x70, 0x07};
    const pp::Input both{pair, 2};
    ASSERT_EQ(c.decode(h, &both, nullptr), 2);
    int32_t frames[4] = {};
    const pp::Output fo{frames, sizeof frames};
    ASSERT_EQ(c.decode(h, &both, &fo), 0);
    EXPECT_EQ(frames[0], 236 << 8);
    EXPECT_EQ(frames[1], 127 / 8 << 8);
    EXPECT_EQ(frames[3], (127 / 8 + 236) << 8);
    c.close(h);
}

TEST(PcmpipeCodecs, ImaBlocksByRate)
{
    const pp::Codec& c = pp::ImaAdpcmCodec();
    pp::CodecHandle h = nullptr;
    ASSERT_EQ(c.open(&h), 0);
    const pp::Format odd{12000, 4, 1, 0}, mono{8000, 4, 1, 0};
    EXPECT_EQ(c.setFormat(h, &odd), -1);
    ASSERT_EQ(c.setFormat(h, &mono), 0);
    // Two 256-byte blocks of 505 frames each; the header's predictor is the
    // first frame, then nibbles low first.
    std::vector<uint8_t> data(512, 0);
    data[0] = 0x10, data[1] = 0x00, data[2] = 0;  // predictor 16, index 0
    data[4] = 0x07;
    const pp::Input in{data.data(), int32_t(data.size())};
    ASSERT_EQ(c.decode(h, &in, nullptr), 1010);
    std::vector<int32_t> out(1010);
    const pp::Output o{out.data(), int32_t(out.size() * 4)};
    ASSERT_EQ(c.decode(h, &in, &o), 0);
    EXPECT_EQ(out[0], 16 << 8);
    EXPECT_EQ(out[1], (16 + 7 / 8 + 7 + 7 / 2 + 7 / 4) << 8);
    c.close(h);
}

// A stereo stream cut inside a group of 4 bytes a channel gives the frames
// of its whole groups: the rest of the group is not in the data.
TEST(PcmpipeCodecs, ImaStereoStreamCutInsideAGroupKeepsItsWholeGroups)
{
    const pp::Codec& c = pp::ImaAdpcmCodec();
    pp::CodecHandle h = nullptr;
    ASSERT_EQ(c.open(&h), 0);
    const pp::Format stereo{8000, 4, 2, 1};
    ASSERT_EQ(c.setFormat(h, &stereo), 0);
    for (const int32_t length : {8 + 8 + 5, 8 + 5, 8 + 8}) {
        SCOPED_TRACE(length);
        // Held apart from other data, so that a read past it is seen.
        const std::unique_ptr<uint8_t[]> data(new uint8_t[size_t(length)]());
        data[0] = 0x10, data[4] = 0x20;  // predictors 16 and 32
        const pp::Input in{data.get(), length};
        const int32_t frames = c.decode(h, &in, nullptr);
        EXPECT_EQ(frames, 1 + (length - 8) / 8 * 8);
        std::vector<int32_t> out(size_t(frames) * 2);
        const pp::Output o{out.data(), int32_t(out.size() * 4)};
        ASSERT_EQ(c.decode(h, &in, &o), 0);
        EXPECT_EQ(out[0], 16 << 8);
        EXPECT_EQ(out[1], 32 << 8);
    }
    c.close(h);
}

TEST_F(PcmpipeTest, SlotsKeepOneCodecType)
{
    EXPECT_EQ(Append(0, {0x11, 0x22}, kZAudioToneAdpcm), 0);
    EXPECT_EQ(Append(0, {0x33}, kZAudioToneAdpcm), 0);
    EXPECT_EQ(A().ports[0].slots[0].length, 3);
    EXPECT_EQ(Append(0, {0x11}, kZAudioImaAdpcm), -14);
    EXPECT_EQ(Append(1, {0x11}, 0x9000), -14);
    EXPECT_EQ(m.api->startVoice(o, 0, 0, 2, 100, -1), -14) << "an empty slot";
    EXPECT_EQ(m.api->startVoice(o, 0, 0, 64, 100, -1), -3);
    EXPECT_EQ(m.api->startVoice(o, 0, 0, 0, 128, -1), -3);
    m.api->closePort(o, 0);
    EXPECT_EQ(A().ports[0].slots[0].data, nullptr) << "closing frees the slots";
    EXPECT_EQ(Append(0, {0x11}, kZAudioToneAdpcm), -14);
}

TEST_F(PcmpipeTest, DurationAndVoiceStealing)
{
    // 4000 bytes of mono 4-bit data at 32000 Hz: 8000 frames.
    ASSERT_EQ(Append(0, std::vector<uint8_t>(4000, 0x71), kZAudioToneAdpcm), 0);
    ASSERT_EQ(m.api->startVoice(o, 0, 0, 0, 127, 100), 0);
    EXPECT_EQ(A().voices[0].end, 3200) << "100 ms at 32000 Hz";
    for (int block = 0; block < 24; ++block)
        m.api->render(o, b.pointers);
    EXPECT_EQ(Active(), 1);
    m.api->render(o, b.pointers);
    EXPECT_EQ(Active(), 0) << "after 25 blocks of 128 frames";

    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(m.api->startVoice(o, 0, 1 + i % 15, 0, 100, -1), 0);
    const uint32_t oldest = A().voices[0].age;
    ASSERT_EQ(m.api->startVoice(o, 0, 0, 0, 100, -1), 0);
    EXPECT_EQ(Active(), 16);
    EXPECT_GT(A().voices[0].age, oldest) << "the oldest voice was replaced";
    EXPECT_EQ(A().voices[0].channel, 0);
    m.api->stopChannel(o, 0, 0);
    EXPECT_EQ(Active(), 15);
    m.api->freeSlot(o, 0, 0);
    EXPECT_EQ(Active(), 0);
}

// Data appended to a slot that plays are decoded again at the next start:
// the voices on the old samples stop, and the next start plays them all.
TEST_F(PcmpipeTest, AppendingToAPlayingSlotStopsItsVoices)
{
    ASSERT_EQ(Append(0, std::vector<uint8_t>(4000, 0x71), kZAudioToneAdpcm), 0);
    ASSERT_EQ(m.api->startVoice(o, 0, 0, 0, 127, -1), 0);
    m.api->render(o, b.pointers);
    ASSERT_EQ(Append(0, std::vector<uint8_t>(4000, 0x71), kZAudioToneAdpcm), 0);
    EXPECT_EQ(Active(), 0);
    m.api->render(o, b.pointers);
    ASSERT_EQ(m.api->startVoice(o, 0, 0, 0, 127, -1), 0);
    EXPECT_EQ(A().voices[0].end, 16000) << "8000 bytes of mono 4-bit data";
}

TEST_F(PcmpipeTest, MixFollowsVolumePanAndBus)
{
    ASSERT_EQ(Append(0, std::vector<uint8_t>(400, 0x71), kZAudioToneAdpcm), 0);
    ASSERT_EQ(m.api->startVoice(o, 0, 2, 0, 127, -1), 0);
    b.Clear();
    m.api->render(o, b.pointers);
    int64_t left = 0, right = 0;
    for (int f = 0; f < 128; ++f)
        left += std::abs(b.data[0][2 * f]), right += std::abs(b.data[0][2 * f + 1]);
    EXPECT_GT(left, 0);
    EXPECT_EQ(left, right) << "centre pan";

    ASSERT_EQ(m.api->portPan(o, 0, 0), 0);
    const ZAudioControl toBus3{0, 2 | 3 << 8};
    ASSERT_EQ(m.api->portControl(o, 0, &toBus3), 0);
    b.Clear();
    m.api->render(o, b.pointers);
    left = right = 0;
    for (int f = 0; f < 128; ++f)
        left += std::abs(b.data[3][2 * f]), right += std::abs(b.data[3][2 * f + 1]);
    EXPECT_GT(left, 0);
    EXPECT_EQ(right, 0) << "hard left";
    for (int32_t v : b.data[0])
        ASSERT_EQ(v, 0);

    ASSERT_EQ(m.api->channelVolume(o, 0, 2, 0), 0);
    b.Clear();
    m.api->render(o, b.pointers);
    for (int32_t v : b.data[3])
        ASSERT_EQ(v, 0);
}

// The melody engine's ADPCM comes out at 32000 Hz: mono data on both
// sides, stereo data as a left half and a right half.
TEST_F(PcmpipeTest, MelodyAdpcmDecodesAt32000Hz)
{
    std::vector<uint8_t> mono(100, 0x5A);
    ZAudioData d{mono.data(), 100, 8000, 4, 1, kZAudioMelodyAdpcm, 0, kZAudioChannelBus};
    ASSERT_EQ(m.api->appendData(o, 0, 1, 0, &d), 0);
    ASSERT_EQ(m.api->startVoice(o, 0, 0, 1, 127, -1), 0);
    const pp::Slot& one = A().ports[0].slots[1];
    EXPECT_EQ(one.decodedCount, 800 * 2) << "200 codes at 8000 Hz, four frames each";
    bool sounds = false, sidesEqual = true;
    for (int32_t i = 0; i + 1 < one.decodedCount; i += 2)
        sounds = sounds || one.decoded[i] != 0, sidesEqual = sidesEqual && one.decoded[i] == one.decoded[i + 1];
    EXPECT_TRUE(sounds);
    EXPECT_TRUE(sidesEqual);
    m.api->render(o, b.pointers);
    EXPECT_NE(b.data[0][200], 0);
    // Before resampling the codec gives 16-bit values moved up by 8.
    const pp::Codec& codec = pp::MelodyAdpcmCodec();
    pp::CodecHandle handle = nullptr;
    ASSERT_EQ(codec.open(&handle), 0);
    const pp::Format format{8000, 4, 1, 0};
    ASSERT_EQ(codec.setFormat(handle, &format), 0);
    const pp::Input in{mono.data(), 100};
    ASSERT_EQ(codec.decode(handle, &in, nullptr), 800);
    std::vector<int32_t> raw(1600);
    const pp::Output out{raw.data(), 1600 * 4};
    ASSERT_EQ(codec.decode(handle, &in, &out), 0);
    EXPECT_EQ(std::count_if(raw.begin(), raw.end(), [](int32_t v) { return v % 256 != 0; }), 0);
    EXPECT_GT(*std::max_element(raw.begin(), raw.end()), 256 * 1000);
    codec.close(handle);

    std::vector<uint8_t> stereo(64, 0x00);
    std::fill(stereo.begin(), stereo.begin() + 32, 0x5A);
    d = {stereo.data(), 64, 16000, 2, 2, kZAudioMelodyAdpcm, 0, kZAudioChannelBus};
    ASSERT_EQ(m.api->appendData(o, 0, 2, 0, &d), 0);
    ASSERT_EQ(m.api->startVoice(o, 0, 1, 2, 127, -1), 0);
    const pp::Slot& two = A().ports[0].slots[2];
    EXPECT_EQ(two.decodedCount, 256 * 2) << "128 codes a side at 16000 Hz, two frames each";
    // Each side is what its half gives alone, in 16-bit values moved up by 8.
    for (int side = 0; side < 2; ++side) {
        d = {stereo.data() + 32 * side, 32, 16000, 2, 1, kZAudioMelodyAdpcm, 0, kZAudioChannelBus};
        ASSERT_EQ(m.api->appendData(o, 0, 3 + side, 0, &d), 0);
        ASSERT_EQ(m.api->startVoice(o, 0, 2 + side, 3 + side, 127, -1), 0);
        const pp::Slot& alone = A().ports[0].slots[3 + side];
        ASSERT_EQ(alone.decodedCount, two.decodedCount);
        int differences = 0;
        for (int32_t i = 0; i < two.decodedCount; i += 2)
            differences += two.decoded[i + side] != alone.decoded[i];
        EXPECT_EQ(differences, 0) << side;
    }
    bool differ = false;
    for (int32_t i = 0; i + 1 < two.decodedCount; i += 2)
        differ = differ || two.decoded[i] != two.decoded[i + 1];
    EXPECT_TRUE(differ) << "each half is a side of its own";
}

TEST_F(PcmpipeTest, ResamplingKeepsThePitch)
{
    // A 1000 Hz tone through the outside codec at 16000 Hz.
    std::vector<uint8_t> bytes(4000);
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto nibble = [](size_t n) { return uint8_t(std::lround(8 + 7 * std::sin(2 * M_PI * double(n) / 16))); };
        bytes[i] = uint8_t(nibble(2 * i) << 4 | nibble(2 * i + 1));
    }
    const ZAudioData d{bytes.data(), int32_t(bytes.size()), 16000, 4, 1, kZAudioOndec2, 0, kZAudioChannelBus};
    ASSERT_EQ(m.api->appendData(o, 0, 5, 0, &d), 0);
    ASSERT_EQ(m.api->startVoice(o, 0, 0, 5, 127, -1), 0);
    EXPECT_EQ(A().ports[0].slots[5].decodedCount, 16000) << "8000 frames doubled";
    std::vector<int32_t> pcm;
    for (int block = 0; block < 60; ++block) {
        b.Clear();
        m.api->render(o, b.pointers);
        for (int f = 0; f < 128; ++f)
            pcm.push_back(b.data[0][2 * f]);
    }
    EXPECT_NEAR(sound_test::PeakFrequency(pcm, 0, pcm.size(), 32000.0), 1000.0, 10.0);
}

}  // namespace
