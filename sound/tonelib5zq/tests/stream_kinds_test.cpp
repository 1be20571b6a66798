// The stream player and stream handler kinds: samples a melody starts sound
// through the tone generator's stream channels until their data is used
// up, chains play on in one handler, and the levels reach the channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sound/tonelib5zq/emu.h"
#include "sound/tonelib5zq/engine_messages.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/midi_handler.h"
#include "sound/tonelib5zq/midi_state.h"
#include "sound/tonelib5zq/qto_sequencer.h"
#include "sound/tonelib5zq/stream_kinds.h"
#include "sound/tonelib5zq/tests/engine_fixture.h"
#include "sound/tonelib5zq/zap_driver.h"

namespace {

bool FillQto(void* user)
{
    const int32_t status = Qto_Fill(*static_cast<QtoPlayContext*>(user));
    return status == kQtoEnded || status == kQtoEndedOnce;
}

class StreamKindsTest : public EmulatedEngineTest {
protected:
    void SetUp() override
    {
        EmulatedEngineTest::SetUp();
        stream = SampleMgr_Create(samples, player, nullptr);
        ASSERT_NE(stream, nullptr);
    }
    // Renders `ms` milliseconds, serving the device's interrupts (its
    // call-backs open scheduled samples), the MIDI handler and the stream
    // player before each block; the left channel of bus 0.
    std::vector<int16_t> Render(int32_t ms)
    {
        static int32_t buffers[kEmuBuffers][kEmuBufferSamples];
        int32_t* pointers[kEmuBuffers];
        for (int b = 0; b < kEmuBuffers; ++b)
            pointers[b] = buffers[b];
        std::vector<int16_t> left;
        for (int32_t block = 0; block < ms / 4; ++block) {
            EngineServices_Interrupt();
            MidiHandler_Service(midi);
            StreamPlayer_Service(stream);
            Emu_RenderBlock(pointers, kEmuBlockFrames);
            for (int i = 0; i < kEmuBlockFrames; ++i)
                left.push_back(int16_t(buffers[0][2 * i] / 0x4000));
        }
        return left;
    }
    // Opens a melody handler on the player that the melody's decoder fills,
    // and starts it.
    void PlayMelody(const QtoMelody& melody)
    {
        int32_t type = kMidiHandlerMelody;
        ASSERT_EQ(Component_Open(player, 3, &type, &midi), 1);
        static MidiState state;
        MidiState_Init(state, kMidiTypeMelody, midi);
        static QtoPlayContext context;
        context = {};
        context.channelState = &state;
        context.output = &MidiHandler_Data(midi)->encoder.ring;
        context.samples = &samples;
        Qto_Load(context, melody);
        Qto_Prepare(context, 0);
        MidiHandler_SetSource(midi, {FillQto, &context});
        Component_CallMethod(midi, 15, nullptr);
    }
    int32_t Handlers() const
    {
        int32_t n = 0;
        for (ComponentInstance* child = StreamPlayer_Data(stream)->children; child; child = child->nextSibling)
            ++n;
        return n;
    }
    ComponentInstance* stream = nullptr;
    ComponentInstance* midi = nullptr;
    SampleManager samples;
};

// Codes that keep the decoder moving: a loud, noisy sample.
std::vector<uint8_t> Noise(size_t bytes, uint32_t seed)
{
    std::vector<uint8_t> data(bytes);
    for (uint8_t& b : data) {
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 16);
    }
    return data;
}

// A version 4 melody of the one track, which must outlive its playing; the
// melody is the same record each call.
QtoMelody& OneTrackMelody(const std::vector<uint8_t>& track)
{
    static QtoMelody melody;
    melody = {};
    melody.majorVersion = 4;
    melody.extensionA = 1;
    melody.trackCount = 1;
    melody.tracks[0] = {track.data(), uint32_t(track.size())};
    return melody;
}

int32_t Peak(const std::vector<int16_t>& pcm, int32_t fromMs, int32_t toMs)
{
    int32_t peak = 0;
    for (size_t i = size_t(fromMs) * 32; i < size_t(toMs) * 32 && i < pcm.size(); ++i)
        peak = std::max(peak, std::abs(int32_t(pcm[i])));
    return peak;
}

SampleDescription Mono(const std::vector<uint8_t>& data, bool chain = false)
{
    return SampleDescription{data.data(), nullptr, uint32_t(data.size()), kSampleValid, chain, 4, 8,
                             uint32_t(data.size())};
}

TEST_F(StreamKindsTest, TheManagerOpensItsStreamPlayerUnderTheParentOrFails)
{
    EXPECT_EQ(stream->kind, 4);
    EXPECT_EQ(*Component_Children(player), stream);
    EXPECT_EQ(samples.user, stream);
    EXPECT_EQ(samples.masterVolume, 127);
    // The kind has four instances: the fifth open fails and leaves the
    // manager as it was.
    SampleManager more[4];
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_NE(SampleMgr_Create(more[i], player, nullptr), nullptr) << i;
    std::memset(&more[3], 0xA5, sizeof more[3]);
    EXPECT_EQ(SampleMgr_Create(more[3], player, nullptr), nullptr);
    EXPECT_EQ(more[3].state, int32_t(0xA5A5A5A5));
}

TEST_F(StreamKindsTest, ASampleSoundsUntilItsDataIsUsedUpAndItsHandlerCloses)
{
    // 4-bit codes at 8 kHz: 2000 bytes last 500 ms.
    const std::vector<uint8_t> data = Noise(2000, 1);
    ASSERT_EQ(SampleMgr_RegisterAndStart(samples, Mono(data), data.data(), 0), 1);
    EXPECT_EQ(Handlers(), 1);
    const std::vector<int16_t> pcm = Render(900);
    EXPECT_GT(Peak(pcm, 20, 450), 300);
    EXPECT_EQ(Peak(pcm, 600, 900), 0);
    EXPECT_EQ(Handlers(), 0) << "the handler closed once its channel played out";
}

TEST_F(StreamKindsTest, AChainPlaysOnInOneHandlerAndTheMasterVolumeSilencesIt)
{
    const std::vector<uint8_t> first = Noise(1000, 2);
    const std::vector<uint8_t> second = Noise(1000, 3);
    ASSERT_EQ(SampleMgr_Register(samples, Mono(first, true), first.data()), 1);
    ASSERT_EQ(SampleMgr_RegisterAndStart(samples, Mono(first, true), first.data(), 2), 1);
    ASSERT_EQ(SampleMgr_Continue(samples, Mono(second), first.data(), second.data(), 2), 1);
    std::vector<int16_t> pcm = Render(800);
    EXPECT_GT(Peak(pcm, 280, 450), 300) << "the second sample follows the first";
    EXPECT_EQ(Peak(pcm, 650, 800), 0);
    EXPECT_EQ(Handlers(), 0);

    const std::vector<uint8_t> long_ = Noise(4000, 4);
    ASSERT_EQ(SampleMgr_RegisterAndStart(samples, Mono(long_), long_.data(), 0), 1);
    pcm = Render(200);
    EXPECT_GT(Peak(pcm, 20, 200), 300);
    SampleMgr_SetMasterVolume(samples, 0);
    Render(20);
    pcm = Render(200);
    EXPECT_EQ(Peak(pcm, 0, 200), 0) << "master volume 0";
    SampleMgr_StopAll(samples);
    EXPECT_EQ(Handlers(), 0);
}

// A player's pause (its handler's message 771, payload 1) holds the samples
// sounding under it: silent while paused, kept, and played on from where
// they were at the resume. The sample lasts 500 ms and is paused 200 ms in.
TEST_F(StreamKindsTest, APauseHoldsASoundingSampleAndTheResumePlaysItOn)
{
    const std::vector<uint8_t> data = Noise(2000, 20);
    ASSERT_EQ(SampleMgr_RegisterAndStart(samples, Mono(data), data.data(), 0), 1);
    std::vector<int16_t> pcm = Render(200);
    EXPECT_GT(Peak(pcm, 20, 200), 300);
    int32_t pause = 1;
    ASSERT_EQ(Component_SendMessage(player, 771, &pause), 1);
    pcm = Render(2000);
    EXPECT_EQ(Peak(pcm, 20, 2000), 0) << "silent while paused";
    EXPECT_EQ(Handlers(), 1) << "and kept";
    pause = 0;
    ASSERT_EQ(Component_SendMessage(player, 771, &pause), 1);
    pcm = Render(600);
    EXPECT_GT(Peak(pcm, 240, 280), 300) << "played on from where it was";
    EXPECT_EQ(Peak(pcm, 400, 600), 0);
    EXPECT_EQ(Handlers(), 0);
}

TEST_F(StreamKindsTest, AStereoSampleIsFedFromItsTwoHalvesInTurn)
{
    std::vector<uint8_t> left(4000, 0x11);
    std::vector<uint8_t> right(4000, 0x22);
    const SampleDescription stereo{left.data(), right.data(), 8000, kSampleValid | kSampleStereo, false, 4, 8, 8000};
    ASSERT_EQ(SampleMgr_RegisterAndStart(samples, stereo, left.data(), 0), 1);
    ASSERT_EQ(Handlers(), 1);
    const StreamHandlerData& h = *static_cast<StreamHandlerData*>(StreamPlayer_Data(stream)->children->data);
    EXPECT_EQ(h.length, 4000u) << "each half";
    const EmuFifo& fifo = EmuState().streamFifo[h.slot];
    ASSERT_GE(fifo.count, 4u);
    EXPECT_EQ(std::vector<uint8_t>(fifo.data, fifo.data + 4), (std::vector<uint8_t>{0x11, 0x22, 0x11, 0x22}));
    EXPECT_EQ(fifo.count % 2, 0u);
}

TEST_F(StreamKindsTest, SamplesSoundingTogetherTakeChannelsOfTheirOwnInTheirFormats)
{
    std::vector<std::vector<uint8_t>> data;
    for (uint32_t i = 0; i < 5; ++i)
        data.push_back(Noise(4000, 10 + i));
    const SampleDescription fast{data[0].data(), nullptr, 4000, kSampleValid, false, 2, 32, 4000};
    ASSERT_EQ(SampleMgr_RegisterAndStart(samples, fast, data[0].data(), 0), 1);
    for (size_t i = 1; i < 4; ++i)
        ASSERT_EQ(SampleMgr_RegisterAndStart(samples, Mono(data[i]), data[i].data(), int32_t(i)), 1);
    ASSERT_EQ(Handlers(), 4);
    std::vector<int32_t> slots;
    for (ComponentInstance* child = StreamPlayer_Data(stream)->children; child; child = child->nextSibling)
        slots.push_back(static_cast<StreamHandlerData*>(child->data)->slot);
    EXPECT_EQ(slots, (std::vector<int32_t>{0, 1, 2, 3}));
    Render(4);
    EXPECT_EQ(EmuState().streams[0].rate, 32000u);
    EXPECT_EQ(EmuState().streams[0].bitsPerSample, 2u);
    EXPECT_EQ(EmuState().streams[1].rate, 8000u);
    EXPECT_EQ(EmuState().streams[1].bitsPerSample, 4u);
    // Every channel sounds: a fifth sample finds none and is dropped.
    ASSERT_EQ(SampleMgr_RegisterAndStart(samples, Mono(data[4]), data[4].data(), 4), 1);
    EXPECT_EQ(Handlers(), 4);
    int32_t inUse = 0;
    for (const StreamRequest& request : StreamPlayer_Data(stream)->requests)
        inUse += request.inUse ? 1 : 0;
    EXPECT_EQ(inUse, 4);
}

TEST_F(StreamKindsTest, ASampleOnlyMelodySoundsItsSampleThroughThePlayer)
{
    // 8000 bytes at 4 bits and 8 kHz: two seconds.
    static const std::vector<uint8_t> data = Noise(8000, 5);
    static QtoMelody melody;
    melody = {};
    melody.sampleOnly = true;
    melody.samples[0] = {true, false, data.data(), 8000, 8, 4, false, 0, 2000000};
    melody.contentDurationUs = 2000000;
    ASSERT_NO_FATAL_FAILURE(PlayMelody(melody));
    const std::vector<int16_t> pcm = Render(2600);
    EXPECT_GT(Peak(pcm, 50, 1900), 300);
    EXPECT_EQ(Peak(pcm, 2150, 2600), 0);
    EXPECT_FALSE(MidiHandler_Data(midi)->playing) << "the melody waited out its sample and ended";
    EXPECT_EQ(Handlers(), 0);
}


// A melody's sample events: the sample of slot 1 at tick 50 (500 ms) on
// sample channel 1. The decoder runs far ahead of the device, so the
// opening waits for the call-back the stream carries at that point; a
// volume event before it sets the channel's level; a stop at tick 120
// (1.2 s) cuts the one-second sample.
TEST_F(StreamKindsTest, AMelodysSampleEventsSoundAtTheirTimeInTheStream)
{
    static const std::vector<uint8_t> data = Noise(4000, 7);
    static const std::vector<uint8_t> track = {0,  0x7F, 0x80, 0x40 | 20,  // channel 1 volume 40
                                               50, 0x7F, 0x00, 0x41,        // play slot 1 on channel 1
                                               0,  0x7F, 0x00, 0x7F,        // slot 63: none
                                               70, 0x7F, 0x01, 0x41,        // stop it
                                               80, 0xFF, 0xDF, 0x00};
    QtoMelody& melody = OneTrackMelody(track);
    melody.samples[1] = {true, false, data.data(), 4000, 8, 4, false, 0, 1000000};
    ASSERT_NO_FATAL_FAILURE(PlayMelody(melody));
    EXPECT_TRUE(MidiHandler_Data(midi)->dataEnded) << "the whole melody was decoded at the start";
    EXPECT_EQ(Handlers(), 0) << "the sample waits for its time";
    EXPECT_EQ(samples.channelVolume[1], 40);
    const std::vector<int16_t> pcm = Render(1600);
    EXPECT_EQ(Peak(pcm, 0, 480), 0);
    EXPECT_GT(Peak(pcm, 560, 1150), 300);
    EXPECT_EQ(Peak(pcm, 1300, 1600), 0) << "stopped before its data ran out";
    EXPECT_EQ(Handlers(), 0);
}


// What the decoder sends while it fills waits for its call-back; every
// message form keeps its whole record until then.
TEST_F(StreamKindsTest, TheSchedulerKeepsEachMessageUntilItsCallBack)
{
    int32_t type = kMidiHandlerMelody;
    ASSERT_EQ(Component_Open(player, 3, &type, &midi), 1);
    static SampleManager* manager;
    manager = &samples;
    const auto fill = [](void*) {
        SampleMgr_SetAll(*manager, 30, 20, 90, 10);
        SampleMgr_SetChannelVolume(*manager, 3, 55);
        return true;
    };
    MidiHandler_SetSource(midi, {fill, nullptr});
    Component_CallMethod(midi, 15, nullptr);
    const StreamPlayerData& p = *StreamPlayer_Data(stream);
    EXPECT_EQ(p.channelVolume[15], 127) << "not yet played";
    Render(40);
    EXPECT_EQ(p.channelVolume[15], 30);
    EXPECT_EQ(p.channelBalance[15], 20);
    EXPECT_EQ(p.masterVolume, 90);
    EXPECT_EQ(p.masterBalance, 10);
    EXPECT_EQ(p.channelVolume[3], 55) << "in order, after the others";
}


// A melody with more timed sample messages than the stream player can
// hold: the decoder waits (busy 3) until call-backs have played, so every
// message keeps its time and order.
TEST_F(StreamKindsTest, TheDecoderWaitsWhileTheStreamPlayerHoldsTooMuch)
{
    static std::vector<uint8_t> track;
    track.clear();
    for (uint8_t i = 0; i < 40; ++i)
        track.insert(track.end(), {2, 0x7F, 0x80, uint8_t(0x40 | (i + 1))});  // channel 1 volume 2 x (i + 1)
    track.insert(track.end(), {0, 0xFF, 0xDF, 0x00});
    QtoMelody& melody = OneTrackMelody(track);
    ASSERT_NO_FATAL_FAILURE(PlayMelody(melody));
    EXPECT_FALSE(MidiHandler_Data(midi)->dataEnded);
    EXPECT_EQ(StreamPlayer_Scheduled(stream), kStreamScheduled - 3);
    EXPECT_EQ(Component_SendMessage(midi, 1028, nullptr), 3);
    // 40 events 20 ms apart.
    Render(400);
    EXPECT_LT(StreamPlayer_Data(stream)->channelVolume[1], 80) << "the last ones wait for their time";
    Render(600);
    EXPECT_TRUE(MidiHandler_Data(midi)->dataEnded);
    EXPECT_EQ(StreamPlayer_Scheduled(stream), 0);
    EXPECT_EQ(StreamPlayer_Data(stream)->channelVolume[1], 80);
}

}  // namespace
