// The synthesizer module as its callers see it: loaded by file name, driven
// through its entry block, rendering into bus buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/sys/library.h"
#include "sound/modules/synth_module_api.h"
#include "sound/modules/tests/peak_frequency.h"
#include "sound/modules/tests/synth_host.h"
#include "sound/tonegenzq/zq_parts.h"
#include "sound/tonegenzq/zq_tables.h"

namespace {

using sound_test::Buses;

class TonegenzqTest : public sound_test::SynthInstanceTest {
protected:
    TonegenzqTest() : SynthInstanceTest(NX_BIN_DIR "/Conf/tonegenzq.so", 100) {}
    // The pitch a note on `channel` sounds at once its attack is over; the
    // channel is silenced again after it.
    double PlayedPitch(int32_t channel, int32_t key)
    {
        m.api->SynthNoteOn(h, 0, channel, key, 120);
        std::vector<int32_t> left;
        Buses b;
        for (int block = 0; block < 60; ++block) {
            Render(b);
            if (block >= 10)
                for (int i = 0; i < kSynthBlockFrames; ++i)
                    left.push_back(b.data[0][2 * i]);
        }
        m.api->SynthSoundOff(h, 0, channel);
        Render(b, 40);
        return sound_test::PeakFrequency(left, 0, left.size(), 32000.0);
    }
    zq::Instance& In() { return *static_cast<zq::Instance*>(h); }
};

TEST_F(TonegenzqTest, EntryBlockIsOneTableOf128BytesWhoseSpareSlotsDoNothing)
{
    auto entry = m.library.function<SynthModuleEntryProc>("SynthModuleEntry");
    EXPECT_EQ(entry(), entry());
    EXPECT_EQ(m.api->size, 128u);
    EXPECT_NE(m.library.symbol("zsynth_zq505_open"), nullptr);
    m.api->SynthNoteOn(h, 0, 0, 60, 100);
    Buses after;
    EXPECT_EQ(m.api->SynthPartBalance(h, 0, 0), 0);
    EXPECT_EQ(m.api->SynthDrumMap(h, nullptr, 0, nullptr), 0);
    EXPECT_EQ(m.api->SynthReserved(h, 0, nullptr, 0), 0);
    Render(after, 4);
    EXPECT_GT(after.Energy(0), 0) << "the note still sounds";
}

TEST_F(TonegenzqTest, RenderAddsIntoTheCallersBuffersAndNeverClearsThem) { ExpectSilentRenderKeeps(3); }

TEST_F(TonegenzqTest, MonoBusTakes128ValuesStereoBus256)
{
    // Channel 1 on bus 4 in mono mode, channel 2 on bus 5 left stereo.
    const SynthGlobalRecord mono{0, 4 | kSynthBusMono << 8, 0};
    ASSERT_EQ(m.api->SynthSetGlobal(h, &mono), 0);
    ASSERT_NO_FATAL_FAILURE(ExpectMonoAndStereoBusLengths());
    const SynthExtendedRecord outside{0, 1, 10, nullptr, 0};
    EXPECT_EQ(m.api->SynthExtended(h, 0, &outside), -1) << "there are ten buses";
}

TEST_F(TonegenzqTest, ClosedPartIgnoresChannelCalls)
{
    m.api->SynthNoteOn(h, 1, 0, 60, 100);
    Buses b;
    Render(b, 4);
    EXPECT_EQ(b.Energy(0), 0);
    EXPECT_EQ(m.api->SynthNoteOn(h, 0, 16, 60, 100), -1) << "channels are 0..15";
}

TEST_F(TonegenzqTest, NotesSoundAtTheirPitchAndBendMovesThem)
{
    auto play = [&](int bend) {
        m.api->SynthPitchBend(h, 0, 0, bend);
        return PlayedPitch(0, 69);
    };
    EXPECT_NEAR(12 * std::log2(play(8192) / 440.0), 0.0, 0.3);
    // Full bend at the default range of two semitones.
    EXPECT_NEAR(12 * std::log2(play(16383) / 440.0), 2.0, 0.3);
    m.api->SynthBendRange(h, 0, 0, 12);
    EXPECT_NEAR(12 * std::log2(play(0) / 440.0), -12.0, 0.3);
}

TEST_F(TonegenzqTest, AChannelsWavePlaysAtItsRootStepUntilTakenBack)
{
    // A square of 32 samples a cycle, looped from its second cycle on.
    std::vector<int8_t> square(64);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = int8_t(i % 32 < 16 ? 100 : -100);
    const SynthChannelWave wave{square.data(), 64, 32, 64, 60, 1024};
    auto give = [&](const SynthChannelWave* w, int32_t channel) {
        const SynthExtendedRecord r{kSynthChannelWave, channel, 0, reinterpret_cast<const uint8_t*>(w),
                                    w ? int32_t(sizeof *w) : 0};
        return m.api->SynthExtended(h, 0, &r);
    };
    // Even on a program the user bank does not hold.
    m.api->SynthProgram(h, 0, 2, 17, 0, 16, 1);
    ASSERT_EQ(give(&wave, 2), 0);
    EXPECT_EQ(give(&wave, 16), -1) << "a channel past the sixteenth";
    const SynthExtendedRecord shortRecord{kSynthChannelWave, 2, 0, reinterpret_cast<const uint8_t*>(&wave), 4};
    EXPECT_EQ(m.api->SynthExtended(h, 0, &shortRecord), -1) << "a record of the wrong size";
    auto play = [&](int key) { return PlayedPitch(2, key); };
    EXPECT_NEAR(12 * std::log2(play(60) / 1000.0), 0.0, 0.2) << "one sample a frame at the root";
    EXPECT_NEAR(12 * std::log2(play(67) / 1000.0), 7.0, 0.2);
    ASSERT_EQ(give(nullptr, 2), 0);
    m.api->SynthProgram(h, 0, 2, 121, 0, 0, 1);
    EXPECT_NEAR(12 * std::log2(play(69) / 440.0), 0.0, 0.3) << "the program again";
}

TEST(TonegenzqTables, CurvesHoldTheirTellingValues)
{
    EXPECT_EQ(zq::V(64), 8321);
    EXPECT_EQ(zq::V(100), 20316);
    EXPECT_EQ(zq::V(127), 32767);
    EXPECT_EQ(zq::P(-64), 0);
    EXPECT_EQ(zq::P(0), 23170);
    EXPECT_EQ(zq::P(-21), 16383);
    EXPECT_EQ(zq::P(64), 32767);
    const auto& t = zq::T();
    EXPECT_EQ(t.kernel[0], 32767);
    for (auto [i, value] : {std::pair{64, 31433}, {128, 27698}, {256, 16166}, {384, 5482}, {640, -1041}, {768, -493}})
        EXPECT_NEAR(t.kernel[i], value, 33) << i;
    EXPECT_EQ(t.kernel[512], 0);
    EXPECT_EQ(t.kernel[1024], 0);
    EXPECT_EQ(t.position[0], 0);
    EXPECT_NEAR(t.position[64], 23313, 1);
    EXPECT_EQ(t.position[127], 32768);
}

TEST(TonegenzqSteps, OctaveDoublesAndSemitoneBelowUsesTheLastRow)
{
    const int32_t root = zq::OscillatorStep(1024, 0, 0, 0);
    EXPECT_EQ(root, 4096);
    EXPECT_EQ(zq::OscillatorStep(1024, 12, 0, 0), 2 * root);
    EXPECT_EQ(zq::OscillatorStep(1024, -12, 0, 0), root / 2);
    EXPECT_EQ(zq::OscillatorStep(1024, -1, 0, 0), (1024 * 483 / 128) & ~7);
    EXPECT_EQ(zq::OscillatorStep(1024, 13, 0, 0), ((1024 * 271 / 128) & ~7) << 2);
}

TEST_F(TonegenzqTest, GainsFollowTheVolumeAndPanCurves)
{
    const SynthGlobalRecord full{1, 127, 0};
    m.api->SynthSetGlobal(h, &full);
    const zq::PartRecord& p = In().parts[0];
    int32_t left, right;
    zq::Gains(p, 0, 60, 127, &left, &right);
    // Volume 100, every other factor at 127, then the centre pan twice.
    auto chain = [](int32_t voiceVolume) {
        int32_t g = 20316 * 32767 >> 15;
        g = 32767 * g >> 15;
        g = g * 32767 >> 15;
        g = 32767 * g >> 15;
        g = g * voiceVolume >> 15;
        return (23170 * (g * 23170 >> 15) >> 15) * 2;
    };
    EXPECT_EQ(left, chain(32767));
    EXPECT_EQ(left, right);
    m.api->SynthPan(h, 0, 0, 127);
    zq::Gains(p, 0, 60, 127, &left, &right);
    EXPECT_LT(left, right / 100);
    // The default voice volume of 64 lowers every gain to V[64] / V[127].
    const SynthGlobalRecord half{1, 64, 0};
    m.api->SynthSetGlobal(h, &half);
    m.api->SynthPan(h, 0, 0, 64);
    zq::Gains(p, 0, 60, 127, &left, &right);
    EXPECT_EQ(left, chain(8321));
}

TEST_F(TonegenzqTest, PitchAddsBendTuningsAndMasterTunings)
{
    const zq::PartRecord& p = In().parts[0];
    EXPECT_EQ(zq::Pitch(p, 0), 0);
    m.api->SynthPitchBend(h, 0, 0, 8192 + 4096);  // half of two semitones
    EXPECT_EQ(zq::Pitch(p, 0), 65536);
    m.api->SynthCoarseTune(h, 0, 0, 65);
    m.api->SynthMasterCoarseTune(h, 0, 66);
    EXPECT_EQ(zq::Pitch(p, 0), 65536 * 4);
    m.api->SynthBendRange(h, 0, 0, 127);
    m.api->SynthPitchBend(h, 0, 0, 16383);
    EXPECT_EQ(zq::Pitch(p, 0), 0x180000 + 65536 * 3) << "bends are clamped at 24 semitones";
}

TEST_F(TonegenzqTest, SustainKeepsAReleasedNoteUntilThePedalGoesUp)
{
    m.api->SynthSustain(h, 0, 0, 127);
    m.api->SynthNoteOn(h, 0, 0, 60, 100);
    m.api->SynthNoteOff(h, 0, 0, 60);
    m.api->SynthNoteOn(h, 0, 0, 60, 100);
    Buses b;
    Render(b, 2);
    const zq::Pool& pool = *In().pool;
    ASSERT_EQ(pool.count[0], 2);
    const zq::Voice& older = pool.voices[pool.list[0][0]];
    const zq::Voice& newer = pool.voices[pool.list[0][1]];
    EXPECT_EQ(older.layer, zq::kHeld | zq::kReleased);
    EXPECT_NE(older.amp.state, 6);
    m.api->SynthSustain(h, 0, 0, 0);
    EXPECT_EQ(older.amp.state, 6) << "released when the pedal goes up";
    EXPECT_NE(newer.amp.state, 6);
}

TEST_F(TonegenzqTest, ProgramBankDecidesDrumsAndDrumKeysCutTheirGroup)
{
    m.api->SynthProgram(h, 0, 3, 0, 0, 0, 1);
    EXPECT_EQ(In().parts[0].channels[3].drum, 1);
    m.api->SynthProgram(h, 0, 3, 121, 0, 0, 1);
    EXPECT_EQ(In().parts[0].channels[3].drum, 0);
    // Bank 0 has no instruments: its notes sound from bank 120.
    m.api->SynthProgram(h, 0, 3, 0, 0, 0, 1);
    m.api->SynthNoteOn(h, 0, 3, 38, 100);
    Buses b;
    Render(b, 3);
    EXPECT_GT(b.Energy(0), 0);
    // An open hi-hat (46) is damped by a closed one (42) on channel 9.
    m.api->SynthNoteOn(h, 0, 9, 46, 100);
    Render(b);
    m.api->SynthNoteOn(h, 0, 9, 42, 100);
    const zq::Pool& pool = *In().pool;
    bool damped = false;
    for (int i = 0; i < pool.count[0]; ++i) {
        const zq::Voice& v = pool.voices[pool.list[0][i]];
        if (v.key == 46)
            damped = v.amp.state == 7 && v.layer == zq::kBeingKilled;
    }
    EXPECT_TRUE(damped);
}

TEST_F(TonegenzqTest, FullPoolStealsTheReleasedVoiceOfLowestPriority)
{
    for (int k = 0; k < zq::kVoices; ++k)
        m.api->SynthNoteOn(h, 0, k % 9, 30 + k % 60, 100);
    Buses b;
    Render(b, 10);
    m.api->SynthNoteOff(h, 0, 2, 30 + 2);
    Render(b);
    const zq::Pool& pool = *In().pool;
    int released = -1;
    for (int i = 0; i < pool.count[0]; ++i)
        if (pool.voices[pool.list[0][i]].layer == zq::kReleased)
            released = pool.list[0][i];
    ASSERT_GE(released, 0);
    m.api->SynthNoteOn(h, 0, 0, 100, 100);
    EXPECT_EQ(pool.voices[released].key, 100) << "the released voice was taken";
    EXPECT_EQ(pool.count[0], zq::kVoices);
}

TEST_F(TonegenzqTest, EchoLineReplaysANoteOn125BlocksLater)
{
    // Line 0 on, source channel 0 (group 0), delay 48 ticks, full volume.
    const uint8_t setUp[12] = {64, 0x80, 0, 48, 0, 0, 0, 63, 0, 0, 0, 0};
    const SynthExtendedRecord record{3, 0, 0, setUp, 12};
    m.api->SynthExtended(h, 0, &record);
    ASSERT_EQ(In().parts[0].lines[0].source, 0);
    m.api->SynthNoteOn(h, 0, 0, 60, 100);
    const zq::Pool& pool = *In().pool;
    auto echoVoices = [&] {
        int n = 0;
        for (int i = 0; i < pool.count[0]; ++i)
            n += pool.voices[pool.list[0][i]].channel == 16;
        return n;
    };
    Buses b;
    Render(b, 125);
    EXPECT_EQ(echoVoices(), 0);
    Render(b);
    EXPECT_EQ(echoVoices(), 1);
}

// The user-wave store is module-wide: checked through this test's own copy
// of the engine, as the part layer hands the messages on.
TEST(TonegenzqUserWaves, ChunksMustArriveInSequence)
{
    zq::Pool* pool = zq::OpenEngine(zq::kVoices);
    ASSERT_NE(pool, nullptr);
    // Declare wave 3: 8 bytes, loop 0..7.
    const uint8_t declare[] = {16, 3, 1, 0, 0, 8, 0, 0, 0, 0, 0, 7};
    zq::Message(0, declare + 1, sizeof declare - 2);
    ASSERT_EQ(zq::UserWave(3).state, 0) << "a declaration needs eleven bytes";
    zq::Message(0, declare + 1, sizeof declare - 1);
    ASSERT_EQ(zq::UserWave(3).state, 1);
    const uint8_t first[] = {16, 3, 2, 0, 4, 40, 41, 0xF0, 3};
    zq::Message(0, first + 1, sizeof first - 1);
    EXPECT_EQ(zq::UserWave(3).sequence, 0);
    EXPECT_EQ(zq::UserWaveSample(3, 0), 10);
    EXPECT_EQ(zq::UserWaveSample(3, 2), -4) << "divided toward zero";
    const uint8_t skipped[] = {16, 3, 4, 0, 2, 1, 1};
    zq::Message(0, skipped + 1, sizeof skipped - 1);
    EXPECT_EQ(zq::UserWave(3).state, 255);
    const uint8_t clear[] = {16, 0, 0};
    zq::Message(0, clear + 1, sizeof clear - 1);
    EXPECT_EQ(zq::UserWave(3).state, 0);
    zq::FreeEngine(pool);
}

TEST_F(TonegenzqTest, ProgramSixteenOfTheUserBankIsSilent)
{
    m.api->SynthProgram(h, 0, 0, 17, 0, 16, 1);
    m.api->SynthNoteOn(h, 0, 0, 60, 100);
    Buses b;
    Render(b, 4);
    EXPECT_EQ(b.Energy(0), 0);
    m.api->SynthProgram(h, 0, 1, 121, 0, 16, 1);
    m.api->SynthNoteOn(h, 0, 1, 60, 100);
    Render(b, 4);
    EXPECT_GT(b.Energy(0), 0) << "program 16 of the general bank sounds";
}

}  // namespace

namespace {

void Send(const SynthModuleAPI& api, SynthInstance h, std::initializer_list<uint8_t> bytes, int32_t group = 0)
{
    const std::vector<uint8_t> b(bytes);
    const SynthExtendedRecord record{3, group << 8, 0, b.data(), int32_t(b.size())};
    api.SynthExtended(h, 0, &record);
}

TEST_F(TonegenzqTest, AssignedUserToneReplacesAnInstrumentAndADrumKey)
{
    // User wave 2 declared and user tone 4 pointed at it.
    Send(*m.api, h, {16, 2, 1, 0, 0, 16, 0, 0, 0, 0, 0, 15});
    Send(*m.api, h, {17, 4, 32, 2});
    // Melodic: bank code 2 (bank 121), program 5; the smallest allowed length byte.
    Send(*m.api, h, {18, 4, 0, 4, 128, 0, 2, 5});
    // Drums: bank code 2 (bank 120), key 3 + 35.
    Send(*m.api, h, {18, 4, 0, 4, 128, 1, 2, 3});
    const zq::PartRecord& p = In().parts[0];
    const uint8_t melodic[8] = {121, 0, 5, 255, 17, 0, 4, 255}, drum[8] = {120, 0, 0, 38, 17, 0, 4, 60};
    EXPECT_EQ(std::memcmp(p.assignment[0], melodic, 8), 0);
    EXPECT_EQ(std::memcmp(p.assignment[1], drum, 8), 0);
    m.api->SynthProgram(h, 0, 0, 121, 0, 5, 1);
    m.api->SynthNoteOn(h, 0, 0, 64, 100);
    m.api->SynthNoteOn(h, 0, 9, 38, 100);
    const zq::Pool& pool = *In().pool;
    ASSERT_EQ(pool.count[0], 2);
    const zq::Voice& tone = pool.voices[pool.list[0][0]];
    const zq::Voice& kit = pool.voices[pool.list[0][1]];
    EXPECT_EQ(tone.bank, 17);
    EXPECT_EQ(tone.program, 4);
    EXPECT_EQ(tone.playedKey, 64);
    EXPECT_EQ(kit.bank, 17);
    EXPECT_EQ(kit.playedKey, 60) << "the drum key is replaced too";
    // Clearing frees the exact entry; a tone without data is not assigned.
    Send(*m.api, h, {18, 4, 0, 4, 0, 0, 2, 5});
    EXPECT_EQ(p.assignment[0][0], 255);
    Send(*m.api, h, {18, 7, 0, 4, 128, 0, 2, 5});
    EXPECT_EQ(p.assignment[0][0], 255);
}

TEST_F(TonegenzqTest, EchoSetUpDerivesTheEchoChannelFromItsSource)
{
    m.api->SynthVolume(h, 0, 5, 127);
    m.api->SynthPan(h, 0, 5, 100);
    // Group 1: source channel 4 + 1; scale 31 * 2 + 1; pan -20; detune -(64 + 5); modulation +10.
    Send(*m.api, h, {64, 0x81, 0, 96, 0, 0, 0, 0x40 | 31, 0x40 | 10, 0x41, 5, 5}, 1);
    const zq::PartRecord& p = In().parts[0];
    const zq::EchoLine& line = p.lines[1];
    EXPECT_EQ(line.source, 5);
    EXPECT_EQ(line.delay, 96);
    EXPECT_EQ(line.volumeScale, 63);
    EXPECT_EQ(line.panOffset, -20);
    EXPECT_EQ(line.detune, -69);
    EXPECT_EQ(line.modulationOffset, 10);
    const zq::Channel& echo = p.channels[17];
    EXPECT_EQ(echo.volume, 127 * 63 / 127);
    EXPECT_EQ(echo.pan, 100 - 20 - 64);
    EXPECT_EQ(echo.modulation, 10);
    EXPECT_EQ(echo.bendRange, 3072);
    // The detune as a bend: (2 * 0 + trunc(-69 * 0.32) * 256) / 24.
    EXPECT_EQ(echo.bend, (-22 * 256) / 24);
    // A reserved bit makes the message invalid.
    Send(*m.api, h, {64, 0x85, 0, 96, 0, 0, 0, 0, 0, 0, 0, 0}, 1);
    EXPECT_EQ(p.lines[1].source, 5);
}

TEST_F(TonegenzqTest, KeyFollowRaisesVelocityBelowItsCentre)
{
    // Group 1, channel 4 + 1, on, centre 60, slope 64 / 64.
    Send(*m.api, h, {65, 0x41, 60, 64}, 1);
    const zq::PartRecord& p = In().parts[0];
    ASSERT_EQ(p.channels[5].keyFollow, 1);
    int32_t left, right, expectLeft, expectRight;
    zq::Gains(p, 5, 50, 100, &left, &right);
    zq::Gains(p, 0, 50, 110, &expectLeft, &expectRight);
    EXPECT_EQ(left, expectLeft);
    // Off stores a flat slope.
    Send(*m.api, h, {65, 0x40, 60, 64}, 1);
    EXPECT_EQ(p.channels[5].keyFollowSlope, 0.0);
}

// The melody library drives the instance at its full voice volume (127):
// a note of the built-in bank, even at full velocity and levels, stays
// within the 16-bit range of a voice, so that it plays unclipped. A louder
// user tone (level 62 on a wave at its full swing) is cut at that range,
// frame by frame, and goes no further.
TEST_F(TonegenzqTest, AVoiceStaysWithinSixteenBitsAndTheBankNoteUnclipped)
{
    constexpr int64_t kHighest = 32767 * 128, kLowest = -32768 * 128;
    const SynthGlobalRecord full{1, 127, 0};
    ASSERT_EQ(m.api->SynthSetGlobal(h, &full), 0);
    // The highest and lowest values of bus 0 while a note on key 60 sounds.
    auto range = [&](int32_t bank, int32_t program, int32_t velocity) {
        Buses b;
        m.api->SynthSoundOff(h, 0, 0);
        Render(b, 40);
        m.api->SynthProgram(h, 0, 0, bank, 0, program, 0);
        m.api->SynthNoteOn(h, 0, 0, 60, velocity);
        std::pair<int64_t, int64_t> most{0, 0};
        for (int block = 0; block < 60; ++block) {
            Render(b);
            for (int i = 0; i < kSynthBufferSamples; ++i)
                most = {std::min<int64_t>(most.first, b.data[0][i]), std::max<int64_t>(most.second, b.data[0][i])};
        }
        return most;
    };
    m.api->SynthVolume(h, 0, 0, 127);
    for (int32_t velocity : {100, 127}) {
        const auto [lowest, highest] = range(121, 0, velocity);
        EXPECT_GT(highest, kHighest / 8) << velocity;
        EXPECT_LT(highest, kHighest) << velocity;
        EXPECT_GT(lowest, kLowest) << velocity;
    }
    // User tone 0: wave 0 of 64 samples at the full swing, level 62.
    Send(*m.api, h, {16, 0, 1, 0, 0, 64, 0, 0, 0, 0, 0, 63});
    std::vector<uint8_t> bytes = {16, 0, 2, 0, 64};
    for (int i = 0; i < 64; ++i)
        bytes.push_back(uint8_t(i < 32 ? 127 : -127));
    const SynthExtendedRecord chunk{3, 0, 0, bytes.data(), int32_t(bytes.size())};
    m.api->SynthExtended(h, 0, &chunk);
    Send(*m.api, h, {17, 0, 16, 0, 0, 2, 0});
    Send(*m.api, h, {17, 0, 32, 0});
    Send(*m.api, h, {17, 0, 33, 0});
    Send(*m.api, h, {17, 0, 48, 63});
    EXPECT_EQ(range(17, 0, 127), std::make_pair(kLowest, kHighest));
}

TEST_F(TonegenzqTest, MissingRecordsAreRefused)
{
    EXPECT_EQ(m.api->SynthSetGlobal(h, nullptr), -1);
    EXPECT_EQ(m.api->SynthExtended(h, 0, nullptr), 0);
}

}  // namespace

namespace {

TEST_F(TonegenzqTest, SoundingUserToneTakesAChangedEnvelopeAtOnce)
{
    Send(*m.api, h, {16, 1, 1, 0, 0, 16, 0, 0, 0, 0, 0, 15});
    Send(*m.api, h, {17, 6, 32, 1});
    m.api->SynthProgram(h, 0, 0, 17, 0, 6, 1);
    m.api->SynthNoteOn(h, 0, 0, 60, 100);
    const zq::Pool& pool = *In().pool;
    ASSERT_EQ(pool.count[0], 1);
    const zq::Voice& v = pool.voices[pool.list[0][0]];
    // Amplitude attack 100, decay 200, release 300 as two-byte values.
    auto two = [](int value) { return std::pair<uint8_t, uint8_t>((value + 2048) / 64, ((value + 2048) % 64) * 4); };
    const auto [a0, a1] = two(100);
    const auto [d0, d1] = two(200);
    const auto [r0, r1] = two(300);
    Send(*m.api, h, {17, 6, 64, a0, a1, d0, d1, r0, r1, 0});
    EXPECT_EQ(v.amp.attack, 100 * 16);
    EXPECT_EQ(v.amp.decay, 200);
    EXPECT_EQ(v.amp.release, 300);
}

}  // namespace

namespace {

// A user tone taken from a built-in instrument sounds without a user wave;
// id 1 puts its levels back to the instrument's single oscillator; id 2
// sets a whole tone at once.
// A sounding user tone reads its wave from the module's store: when the
// store lets the wave go (cleared, declared anew, or reset by another
// engine opening), the voice stops reading it.
TEST_F(TonegenzqTest, SoundingUserWaveLetGoIsReadNoMore)
{
    auto sound = [&] {
        Send(*m.api, h, {16, 0, 1, 0, 0, 64, 0, 0, 0, 0, 0, 63});
        std::vector<uint8_t> bytes = {16, 0, 2, 0, 64};
        bytes.resize(5 + 64, 100);
        const SynthExtendedRecord chunk{3, 0, 0, bytes.data(), int32_t(bytes.size())};
        m.api->SynthExtended(h, 0, &chunk);
        Send(*m.api, h, {17, 0, 16, 0, 0, 2, 40});  // the envelopes of general program 40
        Send(*m.api, h, {17, 0, 32, 0});
        Send(*m.api, h, {17, 0, 33, 0});
        m.api->SynthProgram(h, 0, 0, 17, 0, 0, 1);
        m.api->SynthNoteOn(h, 0, 0, 60, 100);
        const zq::Pool& pool = *In().pool;
        return &pool.voices[pool.list[0][pool.count[0] - 1]];
    };
    Buses b;
    const zq::Voice* v = sound();
    ASSERT_NE(v->osc[0].data, nullptr);
    Render(b, 4);
    EXPECT_GT(b.Energy(0), 0);
    Send(*m.api, h, {16, 0, 0});
    EXPECT_EQ(v->osc[0].data, nullptr) << "cleared";
    Render(b, 2);

    v = sound();
    Send(*m.api, h, {16, 0, 1, 0, 0, 32, 0, 0, 0, 0, 0, 31});
    EXPECT_EQ(v->osc[0].data, nullptr) << "declared anew";
    Render(b, 2);

    v = sound();
    SynthInstance other = nullptr;
    ASSERT_EQ(m.api->SynthCreate(&other), 0);
    EXPECT_EQ(v->osc[0].data, nullptr) << "reset by another engine";
    Render(b, 2);
    m.api->SynthDestroy(other);
}

TEST_F(TonegenzqTest, UserToneFromABuiltInSourceAndWhole)
{
    auto start = [&](int program) -> const zq::Voice& {
        m.api->SynthSoundOff(h, 0, 0);
        m.api->SynthProgram(h, 0, 0, 17, 0, program, 1);
        m.api->SynthNoteOn(h, 0, 0, 60, 100);
        const zq::Pool& pool = *In().pool;
        return pool.voices[pool.list[0][pool.count[0] - 1]];
    };
    Buses b;
    start(3);
    Render(b, 4);
    EXPECT_EQ(b.Energy(0), 0) << "a fresh user tone has no wave";

    // Kind 0, bank code 2 (the general melodic bank), program 40.
    Send(*m.api, h, {17, 3, 16, 0, 0, 2, 40});
    const zq::Voice& sourced = start(3);
    EXPECT_EQ(sourced.osc[0].level, 511);
    EXPECT_EQ(sourced.osc[1].level, 0);
    Render(b, 4);
    EXPECT_GT(b.Energy(0), 0);

    Send(*m.api, h, {17, 3, 33, 0x10});
    EXPECT_EQ(start(3).osc[1].level, 64);
    Send(*m.api, h, {17, 3, 1});
    EXPECT_EQ(start(3).osc[1].level, 0) << "the source's levels again";
    auto sounding = [&](int program) {
        int n = 0;
        for (const zq::Voice& v : In().pool->voices)
            n += v.flags != 0 && v.bank == 17 && v.program == program;
        return n;
    };
    Send(*m.api, h, {17, 4, 1});
    EXPECT_EQ(start(4).osc[0].data, nullptr) << "a tone without a source keeps its silence";

    // The whole tone: source, key and tuning, wave 15 (empty), balance,
    // level, then the amplitude envelope with attack 100.
    std::vector<uint8_t> whole = {17, 5, 2, 0, 0, 2, 41, 60, 78, 15, 0, 0};
    const uint8_t attack[7] = {(100 + 2048) / 64, ((100 + 2048) % 64) * 4, 32, 0, 32, 0, 0};
    whole.insert(whole.end(), attack, attack + 7);
    whole.resize(2 + 2 + 44, 0);
    const SynthExtendedRecord record{3, 0, 0, whole.data(), int32_t(whole.size())};
    m.api->SynthExtended(h, 0, &record);
    m.api->SynthSoundOff(h, 0, 0);
    m.api->SynthProgram(h, 0, 0, 17, 0, 5, 1);
    m.api->SynthNoteOn(h, 0, 0, 60, 100);
    EXPECT_EQ(sounding(5), 0) << "wave 15 holds no data, so the tone is silent";
    whole[10] = 0xFF;  // id 2 again, the balance all toward oscillator 2,
    whole[3 + 24] = (300 + 2048) / 64, whole[3 + 25] = ((300 + 2048) % 64) * 4;  // cutoff 300
    whole[3 + 40] = 5;                                                           // LFO delay
    whole[9] = 16;            // no such wave: the source's wave stays
    m.api->SynthExtended(h, 0, &record);
    const zq::Voice& v = start(5);
    ASSERT_EQ(sounding(5), 1);
    EXPECT_EQ(v.amp.attack, 100 * 16);
    EXPECT_EQ(v.osc[0].level, (255 - 0xFF) * 4);
    EXPECT_EQ(v.osc[1].level, 511);
    EXPECT_EQ(v.baseCutoff, 300 * 16);
    EXPECT_EQ(v.lfoDelayBlocks, 5 * 24);
}

}  // namespace
