// The emulated chip's registers, FIFOs, events, sequencers, notes, stream
// channels and codec, driven through its registers as the engine drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "sound/tonelib5zq/dls_handler.h"
#include "sound/tonelib5zq/emu.h"
#include "sound/tonelib5zq/tests/fake_synth.h"

namespace {

constexpr uint32_t kSeq0Control = 17;
constexpr uint32_t kSeq0Free = 20;
constexpr uint32_t kSeq0Port = 21;
constexpr uint32_t kSeq0Scale = 27;

class EmuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Emu_SelectProfile(3);
        Emu_SetupSynthOutput(&FakeSynth::Api());
        Emu_WriteRegister(1, 0x80);
        for (int n = 0; n < kEmuSequencers; ++n)
            Emu_WriteRegister(16 * (n + 1) + 11, 100);
        FakeSynth::Calls().clear();
    }
    void TearDown() override { Emu_ReleaseSynthOutput(); }

    static void Feed(uint32_t port, std::vector<uint8_t> bytes) { Emu_WriteFifo(port, bytes.data(), uint32_t(bytes.size())); }
    static void Render(int blocks = 1)
    {
        for (int i = 0; i < blocks; ++i)
            Emu_RenderBlock(nullptr, kEmuBlockFrames);
    }
    // Plays a loud 4-bit stream at 32 kHz (one sample per code) on stream
    // channel 0 for two blocks; the peak of each bus of the mix.
    static std::vector<int32_t> LoudStreamPeaks()
    {
        std::vector<uint8_t> data(640);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = i % 8 < 4 ? 0x77 : 0xFF;
        Feed(85, data);
        Emu_WriteRegister(81, 0x26);
        int32_t buffers[kEmuBuffers][kEmuBufferSamples] = {};
        int32_t* pointers[kEmuBuffers];
        for (int b = 0; b < kEmuBuffers; ++b)
            pointers[b] = buffers[b];
        Emu_RenderBlock(pointers, kEmuBlockFrames);
        Emu_RenderBlock(pointers, kEmuBlockFrames);
        std::vector<int32_t> peaks(kEmuBuffers);
        for (int b = 0; b < kEmuBuffers; ++b)
            for (int i = 0; i < kEmuBufferSamples; ++i)
                peaks[b] = std::max(peaks[b], std::abs(buffers[b][i]));
        return peaks;
    }
    // Starts sequencer n in a mode: 0, 2 or 3.
    static void Play(int n, int mode) { Emu_WriteRegister(16 * (n + 1) + 1, uint8_t(0x10 | mode << 6)); }
};

TEST_F(EmuTest, TheThreeDUnitKeepsEachSlotsBlocksAndAcknowledgesTheDirection)
{
    const Emu3DUnit& unit = EmuState().threeD;
    const auto status = [] { return Emu_ReadRegister(216); };
    Emu_WriteRegister(240, 0x01);
    Feed(177, {9, 8});
    EXPECT_EQ(std::vector<int>(unit.level[0], unit.level[0] + 4), (std::vector<int>{9, 8, 0, 0}));
    EXPECT_EQ(status(), 0) << "the level block alone is not a whole write";
    Feed(178, {1, 2, 3});
    EXPECT_EQ(std::vector<int>(unit.direction[0], unit.direction[0] + 4), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(status(), 0x10);
    Feed(199, {4, 5, 6, 7, 8});
    EXPECT_EQ(std::vector<int>(unit.direction[7], unit.direction[7] + 4), (std::vector<int>{4, 5, 6, 7}));
    Feed(199, {1});
    Feed(199, {1});
    EXPECT_EQ(status(), 0x00) << "bits 4-5 go round";
    EXPECT_EQ(unit.blocks, 5u);
    // Address registers, ports past the unit and the main bank take nothing.
    Feed(176, {5});
    Feed(200, {5});
    Emu_WriteRegister(240, 0x00);
    Feed(177, {5});
    EXPECT_EQ(unit.blocks, 5u);
    EXPECT_EQ(unit.level[0][0], 9);
    Emu_WriteRegister(1, 0x80);
    EXPECT_EQ(unit.blocks, 0u) << "a reset clears the unit";
}

TEST_F(EmuTest, EventReadClearsTheRegisterAndTheSummaryBit)
{
    // Busy while the second command waits, then dry.
    Feed(kSeq0Port, {0x00, 0xD0, 0x08, 0xD0});
    Play(0, 0);
    Render();
    EXPECT_EQ(Emu_ReadRegister(18) & 0x01, 0x01);
    Render(3);
    EXPECT_EQ(Emu_ReadRegister(18) & 0x01, 0x00);
    EXPECT_EQ(Emu_ReadRegister(6) & 0x10, 0x10);
    const uint8_t events = Emu_ReadRegister(16);
    EXPECT_EQ(events & (kEmuEventBusyEnded | kEmuEventEmpty), kEmuEventBusyEnded | kEmuEventEmpty);
    EXPECT_EQ(Emu_ReadRegister(16), 0);
    EXPECT_EQ(Emu_ReadRegister(6) & 0x10, 0);
    EXPECT_EQ(Emu_ReadRegister(240) & 0x02, 0) << "no event left pending";
}

TEST_F(EmuTest, PowerResetIdentificationAndPoweredOffAccess)
{
    Emu_WriteRegister(125, 7);
    Emu_WriteRegister(126, 9);
    Emu_WriteRegister(40, 5);
    Emu_WriteRegister(1, 0x80);
    Emu_WriteRegister(1, 0x80);
    EXPECT_EQ(Emu_ReadRegister(40), 0) << "the reset image is back";
    EXPECT_EQ(Emu_ReadRegister(125), 7);
    EXPECT_EQ(Emu_ReadRegister(126), 9);
    Emu_WriteRegister(0, 3);
    EXPECT_EQ(Emu_ReadRegister(0), 0x34);
    Emu_WriteRegister(0, 0);
    EXPECT_EQ(Emu_ReadRegister(0), 0xC6);

    Emu_WriteRegister(1, 0);
    Emu_WriteRegister(kSeq0Control, 0x10);
    for (uint32_t reg : {0u, 1u, 12u, 17u, 20u, 255u})
        EXPECT_EQ(Emu_ReadRegister(reg), 0) << "register " << reg;
    Emu_WriteRegister(1, 0x80);
    EXPECT_EQ(Emu_ReadRegister(kSeq0Control), 0) << "the powered-off write was ignored";
}

TEST_F(EmuTest, SequencerFifoHoldsAtMost512AndShowsAtMost255)
{
    struct Row {
        uint32_t write;
        uint32_t shownFree;
    } rows[] = {{100, 255}, {200, 212}, {212, 0}, {50, 0}};
    for (const Row& row : rows) {
        Feed(kSeq0Port, std::vector<uint8_t>(row.write, 0xD0));
        EXPECT_EQ(Emu_ReadRegister(kSeq0Free), row.shownFree);
    }
    EXPECT_EQ(EmuState().sequencerFifo[0].count, 512u);
    EXPECT_EQ(Emu_ReadRegister(18) & 0x08, 0x08) << "full";
    EXPECT_EQ(Emu_ReadRegister(16) & kEmuEventFull, kEmuEventFull);
    // Bit 0 of register 19 empties the FIFO and is not kept.
    Emu_WriteRegister(19, 0x05);
    EXPECT_EQ(Emu_ReadRegister(19), 0x04);
    EXPECT_EQ(EmuState().sequencerFifo[0].count, 0u);
    EXPECT_EQ(Emu_ReadRegister(kSeq0Free), 255);
    EXPECT_EQ(Emu_ReadRegister(18) & 0x0E, 0x02) << "empty";
}

TEST_F(EmuTest, RenderWorksInWholeBlocksOf128Frames)
{
    struct Row {
        int32_t frames;
        uint32_t clockAdvance;
    } rows[] = {{100, 0}, {128, 4}, {256, 8}, {300, 8}};
    for (const Row& row : rows) {
        const uint32_t before = EmuState().clock;
        Emu_RenderBlock(nullptr, row.frames);
        EXPECT_EQ(EmuState().clock - before, row.clockAdvance) << row.frames << " frames";
    }
}

TEST_F(EmuTest, DeltaZeroRunsInTheSameBlockAndTimeScaleStretchesWaits)
{
    Feed(kSeq0Port, {0x00, 0x90, 60, 100, 0x00, 0x90, 62, 100, 0x0A, 0x90, 64, 100});
    Play(0, 0);
    Render();
    EXPECT_EQ(FakeSynth::Of("on").size(), 2u) << "both zero-delta notes in the first block";
    Render(2);
    EXPECT_EQ(FakeSynth::Of("on").size(), 2u) << "8 ms of a 10 ms wait";
    Render();
    EXPECT_EQ(FakeSynth::Of("on").size(), 3u);

    struct Row {
        uint8_t reg;
        uint32_t scale;
    } rows[] = {{0, 20}, {19, 20}, {50, 50}, {199, 199}, {200, 200}, {212, 248}, {249, 396}, {250, 400}, {255, 400}};
    for (const Row& row : rows) {
        Emu_WriteRegister(kSeq0Scale, row.reg);
        Render();
        EXPECT_EQ(EmuState().sequencers[0].timeScale, row.scale) << "register " << int(row.reg);
    }
}

TEST_F(EmuTest, APauseKeepsTheTimeAlreadyWaited)
{
    // Mode 0, ticks of 1 ms: a note, then one 100 ms later.
    Feed(kSeq0Port, {0x00, 0x90, 60, 100, 0x64, 0x90, 62, 100});
    Play(0, 0);
    const auto position = [] {
        return (Emu_ReadRegister(23) & 0x0F) << 16 | Emu_ReadRegister(24) << 8 | Emu_ReadRegister(25);
    };
    Render(16);  // 60 ms of the wait
    const int before = position();
    Emu_WriteRegister(kSeq0Control, 0x08);
    Render(50);
    EXPECT_EQ(position(), before) << "a pause holds the position";
    Emu_WriteRegister(kSeq0Control, 0x10);
    Render();
    EXPECT_GT(position(), before) << "the position goes on from where it stood";
    Render(9);  // 100 ms played in all
    EXPECT_EQ(FakeSynth::Of("on").size(), 2u) << "the wait went on from 60 ms, not from its start";
}

TEST_F(EmuTest, NotesInModeZeroLastUntilNoteOffAndGatedNotesEndUnderHold)
{
    Feed(kSeq0Port, {0x00, 0x90, 60, 100, 0x7F, 0xD0, 0x7F, 0xD0});
    Play(0, 0);
    Render(70);
    EXPECT_TRUE(FakeSynth::Of("off").empty()) << "no gate time in mode 0";
    Feed(kSeq0Port, {0x00, 0x80, 60, 0});
    Render();
    ASSERT_EQ(FakeSynth::Of("off").size(), 1u);
    EXPECT_EQ(FakeSynth::Of("off")[0], "off s0 0 60");

    // Mode 2: ticks of 10 ms; hold on, a note of gate 3, a second note on of
    // the same key that only extends it to 5 ticks from there.
    Emu_WriteRegister(kSeq0Control, 0);
    Render();
    FakeSynth::Calls().clear();
    Feed(kSeq0Port, {0x00, 0x60, 127, 0x00, 0x90, 60, 100, 3, 0x01, 0x90, 60, 100, 5, 0x20, 0xD0});
    Play(0, 2);
    Render(12);  // 48 ms: past the first gate of 30 ms
    EXPECT_EQ(FakeSynth::Of("on").size(), 1u) << "the second note on only extended the gate";
    EXPECT_TRUE(FakeSynth::Of("off").empty());
    Render(5);  // 68 ms: 10 + 50 ms since the extension
    EXPECT_EQ(FakeSynth::Of("off").size(), 1u) << "a gated note ends even while hold is on";
}

TEST_F(EmuTest, FullNoteTableStealsTheLowestPriority)
{
    // 99 notes on channel 0 (velocity 100), one on channel 15 put on hold
    // and released: held, it has the lowest priority of all.
    std::vector<uint8_t> stream = {0x00, 0x6F, 127, 0x00, 0x9F, 20, 100, 0x00, 0x8F, 20, 0};
    for (int k = 0; k < 99; ++k)
        stream.insert(stream.end(), {0x00, 0x90, uint8_t(21 + k), 100});
    size_t sent = 0;
    Play(0, 0);
    while (sent < stream.size()) {
        const size_t take = std::min<size_t>(256, stream.size() - sent);
        Emu_WriteFifo(kSeq0Port, stream.data() + sent, uint32_t(take));
        sent += take;
        Render();
    }
    Render();
    int active = 0;
    for (const EmuNote& note : EmuState().sequencers[0].notes)
        active += note.active;
    ASSERT_EQ(active, 100);
    FakeSynth::Calls().clear();
    // A note on channel 9 takes the held channel-15 note's slot.
    Feed(kSeq0Port, {0x00, 0x99, 40, 100});
    Render();
    // The victim is under hold: its note off only marks it, then the rhythm
    // note's own off-then-on.
    std::vector<std::string> notes = FakeSynth::Of("off");
    for (const std::string& on : FakeSynth::Of("on"))
        notes.push_back(on);
    EXPECT_EQ(notes, (std::vector<std::string>{"off s0 9 40", "on s0 9 40 100"}));
    bool channel15Gone = true;
    for (const EmuNote& note : EmuState().sequencers[0].notes)
        if (note.active && note.channel == 15)
            channel15Gone = false;
    EXPECT_TRUE(channel15Gone);
    // Velocity 0 on channel 15 is below every sounding note: dropped.
    FakeSynth::Calls().clear();
    Feed(kSeq0Port, {0x00, 0x9F, 100, 0});
    Render();
    EXPECT_TRUE(FakeSynth::Of("on").empty());
    EXPECT_TRUE(FakeSynth::Of("off").empty());
}

TEST_F(EmuTest, KeyShiftFoldsIntoRangeAndSparesRhythmChannels)
{
    // Realtime command: key shift of sequencer 0 := +12.
    Feed(kSeq0Port, {0x00, 0xCC, 0x00, 12, 0x00, 0x90, 115, 100, 0x00, 0x99, 115, 100, 0x00, 0x90, 10, 100});
    Play(0, 0);
    Render();
    const std::vector<std::string> on = FakeSynth::Of("on");
    ASSERT_EQ(on.size(), 3u);
    EXPECT_EQ(on[0], "on s0 0 115 100") << "127 folds back an octave";
    EXPECT_EQ(on[1], "on s0 9 115 100") << "rhythm keys are never shifted";
    EXPECT_EQ(on[2], "on s0 0 22 100");
}

// A start in mode 2 gives every channel the melody bank, but the rhythm
// channel the drum bank: the synthesizer plays a bank of the melody's as
// melodic instruments, and channel 9 of a melody is its drum channel until
// the melody says otherwise.
TEST_F(EmuTest, AGatedStartLeavesTheRhythmChannelOnTheDrumBank)
{
    Feed(kSeq0Port, {0x00, 0x29, 3, 0x00, 0x20, 3});
    Play(0, 2);
    Render();
    const std::vector<std::string> programs = FakeSynth::Of("program");
    ASSERT_EQ(programs.size(), 18u);
    EXPECT_EQ(programs[0], "program s0 0 125 0");
    EXPECT_EQ(programs[9], "program s0 9 120 0");
    EXPECT_EQ(programs[16], "program s0 9 120 3") << "a program change keeps the drum bank";
    EXPECT_EQ(programs[17], "program s0 0 125 3");
}

TEST_F(EmuTest, RealtimeVolumeSetsTheTargetSequencerAndItsLevel)
{
    Feed(kSeq0Port, {0x00, 0xCC, 0x11, 50});
    Play(0, 0);
    Render();
    EXPECT_EQ(EmuState().sequencers[1].volume, 50);
    const std::vector<std::string> options = FakeSynth::Of("option");
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0], "option s1 1 63");
}

TEST_F(EmuTest, UnknownCommandStallsOnlyItsOwnSequencer)
{
    Feed(kSeq0Port, {0x00, 0x08, 0x00, 0x90, 60, 100});
    Feed(16 * 2 + 5, {0x00, 0x91, 61, 100});
    Play(0, 0);
    Play(1, 0);
    Render(3);
    const std::vector<std::string> on = FakeSynth::Of("on");
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0], "on s1 1 61 100");
    EXPECT_EQ(EmuState().sequencerFifo[0].count, 5u) << "the stalled command stays in place";
}

TEST_F(EmuTest, StreamChannelConsumesItsBlockAndStopsWithEvents)
{
    // Stream 0, 4-bit, 8000 Hz, one channel, playing.
    Feed(85, std::vector<uint8_t>(100, 0x77));
    Emu_WriteRegister(81, 0x20);
    Render();
    EXPECT_EQ(EmuState().streamFifo[0].count, 84u);
    Render();
    EXPECT_EQ(EmuState().streamFifo[0].count, 68u);
    Emu_ReadRegister(80);
    Emu_WriteRegister(81, 0x00);
    Render();
    EXPECT_EQ(Emu_ReadRegister(6) & 0x01, 0x01);
    EXPECT_EQ(Emu_ReadRegister(80) & 0x03, 0x03) << "end of data and empty";
    EXPECT_EQ(EmuState().streamFifo[0].count, 0u);

    // Two channels, 2-bit at 8000 Hz: 8 bytes a side per block; an odd byte
    // left over stays.
    Feed(93, std::vector<uint8_t>(21, 0x1B));
    Emu_WriteRegister(89, 0x29);
    Render();
    EXPECT_EQ(EmuState().streamFifo[1].count, 5u);
    Render();
    EXPECT_EQ(EmuState().streamFifo[1].count, 1u);
    Render();
    EXPECT_EQ(EmuState().streamFifo[1].count, 1u);
}

TEST_F(EmuTest, AlternateBankTimersFireOnceAndReportTheirProgress)
{
    Emu_WriteRegister(240, 0x01);
    // Timer 2: running, a fresh period of 20 ms, most significant byte first.
    Emu_WriteRegister(202, 0x41);
    for (uint8_t b : {0, 0, 0, 20})
        Emu_WriteRegister(210, b);
    Emu_WriteRegister(160, 0x04);
    Emu_WriteRegister(240, 0x00);
    Render(3);
    Emu_Poll();
    Emu_WriteRegister(240, 0x01);
    EXPECT_EQ(Emu_ReadRegister(162), 0) << "12 ms of 20";
    EXPECT_EQ(Emu_ReadRegister(170), uint8_t(12 * 255 / 20));
    Emu_WriteRegister(240, 0x00);
    Render(3);
    EXPECT_EQ(Emu_Poll(), 1);
    EXPECT_EQ(Emu_ReadRegister(240) & 0x04, 0x04);
    Emu_WriteRegister(240, 0x01);
    EXPECT_EQ(Emu_ReadRegister(161), 0x04);
    EXPECT_EQ(Emu_ReadRegister(162), 0x04);
    Emu_WriteRegister(162, 0x04);
    EXPECT_EQ(Emu_ReadRegister(162), 0);
    EXPECT_EQ(Emu_ReadRegister(240) & 0x04, 0) << "no timer left pending";
    Emu_WriteRegister(176, 33);
    EXPECT_EQ(Emu_ReadRegister(176), 33) << "past the eight progress registers";
    Emu_WriteRegister(240, 0x00);
    Render(10);
    Emu_Poll();
    EXPECT_EQ(Emu_ReadRegister(240) & 0x04, 0) << "one-shot until enabled again";
    // Registers of the indirect banks.
    Emu_WriteRegister(114, 2);
    Emu_WriteRegister(115, 77);
    Emu_WriteRegister(114, 6);
    EXPECT_EQ(Emu_ReadRegister(115), 77) << "bank C has four entries";
    Emu_WriteRegister(4, 0x13);
    Emu_WriteRegister(5, 9);
    Emu_WriteRegister(4, 3);
    EXPECT_EQ(Emu_ReadRegister(5), 9);
}

TEST_F(EmuTest, StreamRatesSetTheBytesPerBlockAndStartMarksBusy)
{
    struct Row {
        uint8_t control;  // format bits; state "playing" is added
        uint32_t perBlock;
    } rows[] = {{0x00, 16}, {0x01, 8}, {0x04, 32}, {0x05, 16}, {0x06, 64}, {0x07, 32}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "control " << int(row.control));
        Emu_WriteRegister(81, 0);
        Render();
        Feed(85, std::vector<uint8_t>(200, 0x5A));
        Emu_WriteRegister(81, uint8_t(row.control | 0x20));
        Render();
        EXPECT_EQ(EmuState().streamFifo[0].count, 200 - row.perBlock);
        EXPECT_EQ(Emu_ReadRegister(82) & 0x01, 0x01) << "busy while playing";
        EXPECT_NE(EmuState().streams[0].decoders[0], nullptr);
    }
    // Pause keeps the data and clears busy.
    const uint32_t kept = EmuState().streamFifo[0].count;
    Emu_WriteRegister(81, 0x17);
    Render();
    EXPECT_EQ(EmuState().streamFifo[0].count, kept);
    EXPECT_EQ(Emu_ReadRegister(82) & 0x01, 0x00);
    Emu_WriteRegister(81, 0x27);
    Render();
    EXPECT_EQ(EmuState().streamFifo[0].count, kept - 32) << "resumed without a new start";
}

TEST_F(EmuTest, StreamSoundReachesTheMixOnBusZeroOrItsOwnBus)
{
    Emu_WriteRegister(86, 0);
    Emu_WriteRegister(87, 127);
    Emu_WriteRegister(86, 1);
    Emu_WriteRegister(87, 127);
    const std::vector<int32_t> peaks = LoudStreamPeaks();
    EXPECT_GT(peaks[0], 1000 * 0x4000);
    for (int b = 1; b < kEmuBuffers; ++b)
        EXPECT_EQ(peaks[b], 0) << "bus " << b;
}

TEST_F(EmuTest, ModeThreeGatesSpanSeveralBytesAndStopResetsSettings)
{
    // Gate 0x81 0x00 = 128 ticks of 10 ms.
    Feed(kSeq0Port, {0x00, 0xCC, 0x00, 5, 0x00, 0x90, 60, 100, 0x81, 0x00, 0x00, 0x91, 61, 100, 0x02,
                     0x7F, 0xD0, 0x7F, 0xD0, 0x7F, 0xD0});
    Play(0, 3);
    Render(2);
    const std::vector<std::string> on = FakeSynth::Of("on");
    ASSERT_EQ(on.size(), 2u) << "the gate's continuation byte was not read as a command";
    EXPECT_EQ(on[1], "on s0 1 66 100");
    Render(10);
    EXPECT_EQ(FakeSynth::Of("off").size(), 1u) << "the 2-tick note ended";
    Render(300);
    EXPECT_EQ(FakeSynth::Of("off").size(), 1u) << "1280 ms not yet over";
    Render(20);
    EXPECT_EQ(FakeSynth::Of("off").size(), 2u);
    // Stopping after play resets key shift and volume unless kept.
    EmuState().sequencers[0].volume = 40;
    Emu_WriteRegister(kSeq0Control, 0);
    Render();
    EXPECT_EQ(EmuState().sequencers[0].keyShift, 0);
    EXPECT_EQ(EmuState().sequencers[0].volume, 100);
    EXPECT_FALSE(FakeSynth::Of("reset").empty());
}

TEST_F(EmuTest, ImmediatePortCommands)
{
    Feed(13, {0x10, 5, 0x21});
    EXPECT_EQ(EmuState().sequencers[1].keyShift, 5);
    EXPECT_EQ(EmuState().sequencers[2].volume, 100) << "a trailing single byte is ignored";
    Emu_Poll();
    Feed(13, {0x10, 0xF4, 0x21, 50, 0x03, 1, 0x07});
    EXPECT_EQ(EmuState().sequencers[1].keyShift, -12);
    EXPECT_EQ(EmuState().sequencers[2].volume, 50);
    EXPECT_EQ(FakeSynth::Of("option"), std::vector<std::string>{"option s2 1 63"});
    EXPECT_EQ(FakeSynth::Of("param").size(), 16u) << "channel modes of sequencer 0 set to 0";
    EXPECT_EQ(Emu_ReadRegister(12), 0) << "lowered by the bytes written";
    Emu_Poll();
    EXPECT_EQ(Emu_ReadRegister(12), 4);
}

TEST_F(EmuTest, ProfilesByDeviceType)
{
    struct Row {
        int32_t type;
        uint8_t id;
    } rows[] = {{0, 0xC1}, {1, 0xC2}, {2, 0xC4}, {3, 0xC6}, {4, 0xC1}, {8, 0xC1}, {9, 0xC2}, {10, 0xC4},
                {12, 0xC2}, {15, 0xC4}, {16, 0xC1}};
    for (const Row& row : rows) {
        Emu_SelectProfile(row.type);
        Emu_WriteRegister(1, 0x80);
        Emu_WriteRegister(0, 0);
        EXPECT_EQ(Emu_ReadRegister(0), row.id) << "device type " << row.type;
    }
    Emu_SelectProfile(3);
}

TEST_F(EmuTest, SystemCommandsResetSkipWaveDataAndReportState)
{
    // Reset, then a wave of 3 data bytes skipped whole, then a note.
    Feed(kSeq0Port, {0x00, 0x00, 0x00, 0x00, 0xA2, 0x00, 0x01, 0x03, 0x90, 0x90, 0x90, 0x00, 0x90, 60, 100});
    Play(0, 0);
    Render();
    EXPECT_EQ(FakeSynth::Of("reset").size(), 1u);
    EXPECT_EQ(FakeSynth::Of("on"), std::vector<std::string>{"on s0 0 60 100"});
    EXPECT_EQ(Emu_ReadRegister(18) & 0xC0, 0x80) << "playing (state 2) reported in bits 6-7";
    EXPECT_EQ(Emu_ReadRegister(16) & kEmuEventState, kEmuEventState);
    // Pausing silences every channel once.
    FakeSynth::Calls().clear();
    Emu_WriteRegister(kSeq0Control, 0x08);
    Render(3);
    EXPECT_EQ(FakeSynth::Of("silence").size(), 16u);
    EXPECT_EQ(Emu_ReadRegister(18) & 0xC0, 0x40);
}

// A voice block as the DLS handler lays it out: a wave of the wave memory
// at `start`, looping from `loop` to `end`, its root at key 60.
std::vector<uint8_t> VoiceBlock(uint32_t romSelect, uint32_t start, uint32_t loop, uint32_t end, size_t length)
{
    DlsVoiceBlock block{};
    Dls_SetField(block, 6, romSelect);
    Dls_SetField(block, 4, start);
    Dls_SetField(block, 7, loop);
    Dls_SetField(block, 9, end);
    Dls_SetField(block, 0, 60);
    Dls_SetField(block, 3, 1024 / kDlsPitchScale);
    return std::vector<uint8_t>(block.bytes, block.bytes + length);
}

TEST_F(EmuTest, DlsRecordsFillTheWaveMemoryTheVoiceBlocksAndTheKeyTables)
{
    std::vector<uint8_t> stream = {0x00, 0xA2, 0x80, 16, 4, 1, 2, 3, 0xFC,             // 8-bit samples at 16
                                   0x00, 0xA2, 0x00, 32, 4, 0x11, 0x7F, 0x22, 0x81,   // 16-bit ones at 32
                                   0x00, 0xA1, 0x00, 3};                               // channel 3's short block
    const std::vector<uint8_t> wave = VoiceBlock(1, 16, 17, 20, 24);
    stream.insert(stream.end(), wave.begin(), wave.end());
    stream.insert(stream.end(), {0x00, 0x93, 60, 100, 0x00, 0xA1, 0x80, 4});  // channel 4's long block: a ROM voice
    const std::vector<uint8_t> rom = VoiceBlock(0, 0, 0, 0, 32);
    stream.insert(stream.end(), rom.begin(), rom.end());
    stream.insert(stream.end(), {0x00, 0x94, 62, 100,                   // the long block took its 32 bytes
                                 0x00, 0xA3, 3, 61, 72, 0x00, 0xA4, 3, 0x80 | 63,  // 61 plays 72, 63 is prohibited
                                 0x00, 0x93, 61, 100, 0x00, 0x93, 63, 100, 0x00, 0x83, 61, 0,
                                 0x00, 0xA4, 3, 63, 0x00, 0x93, 63, 100, 0x00, 0x00, 0x00});
    // The first wave's data arrives in two writes: what waits is still data.
    Feed(kSeq0Port, std::vector<uint8_t>(stream.begin(), stream.begin() + 7));
    Play(0, 0);
    Render();
    Feed(kSeq0Port, std::vector<uint8_t>(stream.begin() + 7, stream.end()));
    Render();

    const int8_t* memory = EmuState().waveMemory;
    EXPECT_EQ(std::vector<int8_t>(memory + 16, memory + 20), (std::vector<int8_t>{1, 2, 3, -4}));
    EXPECT_EQ(std::vector<int8_t>(memory + 32, memory + 35), (std::vector<int8_t>{0x7F, -0x7F, 0}))
        << "a 16-bit sample keeps its high byte";
    const std::string waveCall = "param s0 16 3 " + std::to_string(sizeof(SynthChannelWave));
    EXPECT_EQ(FakeSynth::Of("param"), (std::vector<std::string>{waveCall, waveCall}))
        << "channel 3 gets its wave, and again after the reset; the ROM voice sends none";
    const SynthChannelWave& given = FakeSynth::LastWave();
    EXPECT_EQ(given.data, memory + 16);
    EXPECT_EQ(given.size, 4u);
    EXPECT_EQ(given.loopStart, 1u);
    EXPECT_EQ(given.loopEnd, 4u);
    EXPECT_EQ(given.rootKey, 60);
    EXPECT_EQ(given.rootStep, 1024);
    EXPECT_EQ(FakeSynth::Of("on"), (std::vector<std::string>{"on s0 3 60 100", "on s0 4 62 100", "on s0 3 72 100",
                                                             "on s0 3 63 100"}));
    EXPECT_EQ(FakeSynth::Of("off"), std::vector<std::string>{"off s0 3 72"}) << "the replaced key goes off";

    // A new start forgets the melody's blocks and tables (the stop's reset
    // took the wave from the synthesizer).
    FakeSynth::Calls().clear();
    Emu_WriteRegister(kSeq0Control, 0);
    Render();
    Feed(kSeq0Port, {0x00, 0x93, 61, 100});
    Play(0, 0);
    Render();
    EXPECT_TRUE(FakeSynth::Of("param").empty());
    EXPECT_EQ(FakeSynth::Of("on"), std::vector<std::string>{"on s0 3 61 100"});

    // A ROM voice's block takes the wave back.
    FakeSynth::Calls().clear();
    auto block = [](uint8_t head, const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> out = {0x00, 0xA1, head};
        if (EmuState().profile->longDlsParameter)
            out.insert(out.begin() + 2, 0x00);
        out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    };
    Feed(kSeq0Port, block(3, wave));
    Feed(kSeq0Port, block(3, VoiceBlock(0, 16, 17, 20, 24)));
    Feed(kSeq0Port, block(3, wave));
    std::vector<uint8_t> high = {0x00, 0xA1, 0x01, 3};  // parameter 259: no channel's
    high.insert(high.end(), wave.begin(), wave.end());
    Feed(kSeq0Port, high);
    Render();
    EXPECT_EQ(FakeSynth::Of("param"), (std::vector<std::string>{waveCall, "param s0 16 3 0", waveCall}));

    // After a power-on reset the synthesizer still holds that wave until the
    // next start; a device of the short form reads the channel at once.
    FakeSynth::Calls().clear();
    Emu_SelectProfile(1);
    Emu_WriteRegister(1, 0x80);
    Emu_WriteRegister(kSeq0Scale, 100);
    ASSERT_FALSE(EmuState().profile->longDlsParameter);
    Feed(kSeq0Port, block(5, wave));
    Feed(kSeq0Port, {0x00, 0x95, 60, 100});
    Play(0, 0);
    Render();
    EXPECT_EQ(FakeSynth::Of("param"),
              (std::vector<std::string>{"param s0 16 3 0", "param s0 16 5 " + std::to_string(sizeof(SynthChannelWave))}));
    EXPECT_EQ(FakeSynth::LastWave().size, 4u);
    EXPECT_EQ(FakeSynth::Of("on"), std::vector<std::string>{"on s0 5 60 100"});
}

TEST_F(EmuTest, StreamGoesToItsOwnBusUnderTheChannelModeSwitch)
{
    // Stream bank entry 7 names the bus (its low three bits + 3); the ten
    // buffers end at bus 9, so entry 7 = 7 has no bus of its own and plays
    // unplaced on bus 0 rather than past the last buffer.
    // Only with the switch on and no dry level (entry 0) is entry 7 used.
    struct Case {
        uint8_t entry0;
        uint8_t entry7;
        uint8_t switched;
        int bus;
    };
    for (const Case& c : {Case{0, 2, 1, 5}, Case{0, 6, 1, 9}, Case{0, 7, 1, 0}, Case{0, 0x0F, 1, 0},
                          Case{0, 2, 0, 0}, Case{127, 2, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << int(c.entry0) << " " << int(c.entry7) << " " << int(c.switched));
        Emu_WriteRegister(1, 0x80);
        Emu_Command(3, 1, &c.switched, 1);
        const auto sink = [](int32_t, double, double, double) {};
        EmuState().positionSink = sink;
        Emu_WriteRegister(86, 0);
        Emu_WriteRegister(87, c.entry0);
        Emu_WriteRegister(86, 7);
        Emu_WriteRegister(87, c.entry7);
        Emu_WriteRegister(86, 1);
        Emu_WriteRegister(87, 127);
        const std::vector<int32_t> peaks = LoudStreamPeaks();
        for (int b = 0; b < kEmuBuffers; ++b)
            if (b == c.bus)
                EXPECT_GT(peaks[b], 1000 * 0x4000) << "bus " << b;
            else
                EXPECT_EQ(peaks[b], 0) << "bus " << b;
        EXPECT_EQ(EmuState().positionSink, +sink) << "the render wrote past the last work buffer";
        EmuState().positionSink = nullptr;
        const uint8_t off = 0;
        Emu_Command(3, 1, &off, 1);
        Emu_WriteRegister(81, 0);
    }
}

TEST(EmuCodecTest, CodesComeLeastSignificantFirstAndRepeatByRate)
{
    EmuCodec codec;
    ASSERT_TRUE(EmuCodec_Init(codec, 0));
    const uint8_t byte = 0xE4;
    const uint8_t* input = &byte;
    uint32_t remaining = 1;
    std::vector<int32_t> codes;
    for (int32_t code; (code = EmuCodec_NextCode(codec, input, remaining)) >= 0;)
        codes.push_back(code);
    EXPECT_EQ(codes, (std::vector<int32_t>{0, 1, 2, 3}));

    struct Row {
        int32_t type;
        int32_t framesPerByte;
    } rows[] = {{0, 16}, {1, 8}, {4, 8}, {5, 4}, {8, 4}, {9, 2}};
    for (const Row& row : rows) {
        ASSERT_TRUE(EmuCodec_Init(codec, row.type));
        const uint8_t data[4] = {0x12, 0x34, 0x56, 0x78};
        int16_t out[512];
        EXPECT_EQ(EmuCodec_Decode(codec, data, 4, out, 256), 4 * row.framesPerByte) << "type " << row.type;
    }
    for (int32_t refused : {2, 3, 6, 7, 10, 15})
        EXPECT_FALSE(EmuCodec_Init(codec, refused)) << refused;
    struct Decoder {
        uint32_t rate;
        int32_t bits;
        int32_t type;
    } decoders[] = {{8000, 2, 0}, {8000, 4, 1}, {16000, 2, 4}, {16000, 4, 5}, {32000, 2, 8}, {32000, 4, 9}};
    for (const Decoder& d : decoders) {
        EmuDecoder* decoder = EmuDecoder_Create(d.rate, d.bits);
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(decoder->codec.type, d.type) << d.rate << "/" << d.bits;
        std::free(decoder);
    }
}

TEST(EmuCodecTest, AdaptiveDecoderFollowsAStep)
{
    // A run of the largest positive code drives the output up; the largest
    // negative code drives it back down.
    EmuAdpcmState state;
    EmuCodec codec;
    ASSERT_TRUE(EmuCodec_Init(codec, 9));
    state = codec.adpcm;
    int32_t up = 0;
    for (int i = 0; i < 40; ++i)
        up = EmuCodec_DecodeCode(state, 7, 4);
    EXPECT_GT(up, 8000);
    int32_t down = up;
    for (int i = 0; i < 80; ++i)
        down = EmuCodec_DecodeCode(state, 15 - 7, 4);
    EXPECT_LT(down, -8000);
}

// Picks, for each input sample, the code whose decoded value comes nearest:
// an encoder that needs only the decoder. A decoder that adapts as it
// should follows the signal closely. The codes come back packed, least
// significant bits first.
double RoundTripSnr(int32_t codeBits, int32_t samples, std::vector<uint8_t>* packed = nullptr)
{
    EmuCodec codec;
    EmuCodec_Init(codec, codeBits == 4 ? 9 : 8);
    EmuAdpcmState state = codec.adpcm;
    double signal = 0;
    double noise = 0;
    for (int32_t i = 0; i < samples; ++i) {
        const int32_t input = int32_t(8000 * std::sin(2 * M_PI * 440.0 * i / 8000.0));
        int32_t best = 0;
        int32_t bestValue = 0;
        EmuAdpcmState bestState = state;
        for (int32_t code = 0; code < (1 << codeBits); ++code) {
            EmuAdpcmState trial = state;
            const int32_t value = EmuCodec_DecodeCode(trial, code, codeBits);
            if (code == 0 || std::abs(value - input) < std::abs(bestValue - input)) {
                best = code;
                bestValue = value;
                bestState = trial;
            }
        }
        state = bestState;
        if (packed) {
            const int32_t perByte = 8 / codeBits;
            if (i % perByte == 0)
                packed->push_back(0);
            packed->back() = uint8_t(packed->back() | best << (codeBits * (i % perByte)));
        }
        if (i > 200) {
            signal += double(input) * input;
            noise += double(bestValue - input) * (bestValue - input);
        }
    }
    return 10 * std::log10(signal / noise);
}

TEST(EmuCodecTest, DecoderTracksASineAtBothCodeWidths)
{
    EXPECT_GT(RoundTripSnr(4, 4000), 18.0);
    EXPECT_GT(RoundTripSnr(2, 4000), 6.0);
}

double Rms(const int16_t* samples, int32_t frames)
{
    double sum = 0;
    for (int32_t i = 0; i < frames; ++i)
        sum += double(samples[2 * i]) * samples[2 * i];
    return std::sqrt(sum / frames);
}

TEST(EmuCodecTest, InterpolationKeepsTheLevelAndTheShape)
{
    // The same codes decoded at 32 kHz (no interpolation) and as 8 kHz input
    // raised to 32 kHz: the tone keeps its level.
    std::vector<uint8_t> codes;
    RoundTripSnr(4, 2000, &codes);
    std::vector<int16_t> direct(2 * 2000);
    std::vector<int16_t> raised(2 * 8000);
    EmuCodec codec;
    ASSERT_TRUE(EmuCodec_Init(codec, 9));
    EmuCodec_SetLevels(codec, 4095, 4095);
    ASSERT_EQ(EmuCodec_Decode(codec, codes.data(), uint32_t(codes.size()), direct.data(), 2000), 2000);
    ASSERT_TRUE(EmuCodec_Init(codec, 1));
    EmuCodec_SetLevels(codec, 4095, 4095);
    ASSERT_EQ(EmuCodec_Decode(codec, codes.data(), uint32_t(codes.size()), raised.data(), 8000), 8000);
    const double ratio = Rms(raised.data() + 2 * 800, 7000) / Rms(direct.data() + 2 * 200, 1750);
    EXPECT_GT(ratio, 0.8);
    EXPECT_LT(ratio, 1.25);
    // Interpolated, neighbouring output samples differ far less than the
    // held steps of the raw 8 kHz samples would.
    double step = 0;
    for (int32_t i = 801; i < 8000; ++i)
        step = std::max(step, std::fabs(double(raised[2 * i]) - raised[2 * (i - 1)]));
    EXPECT_LT(step, 0.5 * 8000 * 2 * M_PI * 440 / 8000);
    // Levels scale both sides; the left and right are independent.
    ASSERT_TRUE(EmuCodec_Init(codec, 9));
    EmuCodec_SetLevels(codec, 4095, 2048);
    ASSERT_EQ(EmuCodec_Decode(codec, codes.data(), 100, direct.data(), 200), 200);
    for (int32_t i = 50; i < 200; ++i)
        EXPECT_NEAR(direct[2 * i + 1], direct[2 * i] * 2048 / 4095, 2);
}

}  // namespace
