// The MIDI device handler: records encoded into its ring through the
// children's filters, its sequencer slot, and standard MIDI files played
// through it into the emulated tone generator until the player hears that
// the sequence has stopped.
#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

#include "sound/tonelib5zq/emu.h"
#include "sound/tonelib5zq/engine_delay.h"
#include "sound/tonelib5zq/engine_messages.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/midi_handler.h"
#include "sound/tonelib5zq/midi_state.h"
#include "sound/tonelib5zq/smf_sequencer.h"
#include "sound/tonelib5zq/tests/engine_fixture.h"
#include "sound/tonelib5zq/tests/melody_expect.h"
#include "sound/tonelib5zq/tests/midi_stream.h"
#include "sound/tonelib5zq/zap_driver.h"
#include "sound/tonelib5zq/zap_register.h"

namespace {

std::vector<intptr_t> heard;
void Heard(void*, intptr_t user) { heard.push_back(user); }

class MidiHandlerTest : public EmulatedEngineTest {
protected:
    void SetUp() override
    {
        EmulatedEngineTest::SetUp();
        heard.clear();
    }
    ComponentInstance* OpenHandler(int32_t type)
    {
        ComponentInstance* handler = nullptr;
        EXPECT_EQ(Component_Open(player, 3, &type, &handler), 1);
        return handler;
    }
    std::vector<uint8_t> Ring(ComponentInstance* handler)
    {
        MidiRing& ring = MidiHandler_Data(handler)->encoder.ring;
        std::vector<uint8_t> bytes(kMidiRingSize);
        bytes.resize(MidiRing_Take(ring, bytes.data(), uint32_t(bytes.size())));
        return bytes;
    }
};

int32_t DropMiddleC(void*, MidiEventRecord& record)
{
    return record.type == kMidiNoteOn && (record.data >> 8 & 0xFF) == 60 ? 0 : 1;
}

TEST_F(MidiHandlerTest, RecordsPassTheFiltersIntoTheRingAndTheTableAnswers)
{
    ComponentInstance* handler = OpenHandler(kMidiHandlerSmf);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->parent, player);
    EXPECT_EQ(Component_SendMessage(handler, 1031, nullptr), MidiHandler_Data(handler)->sequencer);
    ASSERT_TRUE(MidiHandler_AddFilter(handler, DropMiddleC, nullptr));

    // The filtered note keeps its time: the next event follows it at once.
    Msg_NoteOn(handler, 0, 5, 60, 100);
    Msg_NoteOn(handler, 0, 7, 62, 90);
    uint8_t value = 9;
    Component_SendMessage(handler, 1026, &value);
    EXPECT_EQ(Ring(handler), (std::vector<uint8_t>{12, 0x90, 62, 90, 0, 0xC1, 9}));

    // 1029 sets a channel's enable word: its notes become no-operations.
    Msg_MidiBankFlag(handler, 3, 0);
    Msg_NoteOn(handler, 3, 0, 64, 100);
    EXPECT_EQ(Ring(handler), (std::vector<uint8_t>{0, 0xD0}));

    // A channel state bound to the handler sets the same words.
    MidiState state;
    MidiState_Init(state, kMidiTypeMelody, handler);
    MidiState_ChannelMode(state, 5, 0);
    EXPECT_EQ(MidiHandler_Data(handler)->encoder.enable[5], 0u);
    MidiState_ChannelMode(state, 5, 1);
    MidiState_ChannelMode(state, 3, 1);
    state.block.channels[7].mode = 0;
    MidiState_ChannelTable(state);
    EXPECT_EQ(MidiHandler_Data(handler)->encoder.enable[3], 1u);
    EXPECT_EQ(MidiHandler_Data(handler)->encoder.enable[7], 0u);
    EXPECT_EQ(MidiHandler_Data(handler)->encoder.enable[5], 1u);
    Msg_MidiBankFlag(handler, 7, 1);

    EXPECT_EQ(Msg_MidiBankFlag(handler, 19, 1), 1);
    EXPECT_EQ(Msg_MidiBankFlag(handler, 20, 1), 0) << "the handler has 20 channels";

    // The state query answers busy while the ring is past its threshold,
    // and the player's busy check marks the handler so.
    EXPECT_EQ(Component_SendMessage(handler, 1028, nullptr), 0);
    EXPECT_EQ(Send_PlayerOperation(player, 16, nullptr, nullptr), 0);
    for (int i = 0; i < 200; ++i)
        Msg_NoteOn(handler, 0, 1, 62, 90);
    EXPECT_EQ(Component_SendMessage(handler, 1028, nullptr), 1);
    EXPECT_EQ(Send_PlayerOperation(player, 16, nullptr, nullptr), 1);
    EXPECT_EQ(Component_SendMessage(handler, 1032, nullptr), 0) << "past the table";
}

// A delay voice under the handler echoes its source channel on a channel
// of the second bank, each echo at its own time, and the source's events
// keep theirs; a closed voice echoes nothing.
TEST_F(MidiHandlerTest, ADelayVoiceEchoesItsChannelAfterTheDelayInTheHandlersStream)
{
    ComponentInstance* handler = OpenHandler(kMidiHandlerSmf);
    ASSERT_NE(handler, nullptr);
    ComponentInstance* delay = nullptr;
    int32_t argument = 2;
    ASSERT_EQ(Component_Open(handler, 15, &argument, &delay), 1);
    DelayRecord record{};
    record.active = true;
    record.delay = 50;
    record.sourceChannel = 1;
    record.ownProgram = true;
    record.bank = 121;
    record.program = 7;
    record.volumeFactor = 127;
    record.sourceRange = 2;
    EXPECT_EQ(Msg_Delay(delay, &record), 0x12) << "the output channel";
    Ring(handler);

    Msg_NoteOn(handler, 1, 10, 60, 100);
    Msg_NoteOn(handler, 0, 20, 64, 100);
    Msg_NoteOff(handler, 1, 40, 60, 0);
    Msg_NoteOff(handler, 0, 40, 64, 0);
    std::vector<std::pair<uint32_t, uint8_t>> timed;
    for (const StreamCommand& c : ParseStream(Ring(handler), 0))
        if (c.code != 0x07)
            timed.emplace_back(c.tick, c.code);
    EXPECT_EQ(timed, (std::vector<std::pair<uint32_t, uint8_t>>{
                         {10, 0x91}, {30, 0x90}, {60, 0x92}, {70, 0x81}, {110, 0x80}}))
        << "the echo of the note off at 120 waits for what follows";

    // When the decoder ends, what is still queued is written after it.
    ASSERT_EQ(DelayKind_Voice(delay)->echoCount, 1);
    EXPECT_EQ(DelayKind_Voice(handler), nullptr) << "another kind";
    EXPECT_EQ(DelayKind_Voice(nullptr), nullptr);
    MidiHandler_SetSource(handler, {[](void*) { return true; }, nullptr});
    Component_CallMethod(handler, 15, nullptr);
    EXPECT_TRUE(MidiHandler_Data(handler)->dataEnded);
    EXPECT_EQ(DelayKind_Voice(delay)->echoCount, 0);
    Component_CallMethod(handler, 16, nullptr);
    Ring(handler);

    ASSERT_EQ(Component_Close(delay), 1);
    Msg_NoteOn(handler, 1, 0, 62, 100);
    Msg_NoteOn(handler, 1, 200, 62, 100);
    timed.clear();
    for (const StreamCommand& c : ParseStream(Ring(handler), 0))
        if (c.code != 0x07)
            timed.emplace_back(c.tick, c.code);
    EXPECT_EQ(timed, (std::vector<std::pair<uint32_t, uint8_t>>{{0, 0x91}, {200, 0x91}}));
}

TEST_F(MidiHandlerTest, AHandlerNeedsASequencerSlotAndGivesItBackWhenClosed)
{
    ComponentInstance* owners[4] = {};
    for (ComponentInstance*& owner : owners) {
        ASSERT_EQ(Component_Open(player, 13, nullptr, &owner), 1);
        VoiceSetRequest request{1, owner, -1, 0};
        ASSERT_EQ(Send_TakeVoiceSet(request), 1);
    }
    ComponentInstance* handler = nullptr;
    int32_t type = kMidiHandlerSmf;
    EXPECT_EQ(Component_Open(player, 3, &type, &handler), 0) << "every sequencer is taken";
    Component_Close(owners[2]);
    handler = OpenHandler(kMidiHandlerSmf);
    ASSERT_NE(handler, nullptr);

    // Its children are closed with it, and its slot is free for the next.
    ComponentInstance* sync = nullptr;
    ASSERT_EQ(Component_Open(handler, 13, nullptr, &sync), 1);
    EXPECT_EQ(sync->parent, handler);
    const int32_t sequencer = MidiHandler_Data(handler)->sequencer;
    EXPECT_EQ(Component_Close(handler), 1);
    EXPECT_EQ(sync->state, kComponentFree);
    ComponentInstance* next = OpenHandler(kMidiHandlerSmf);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(MidiHandler_Data(next)->sequencer, sequencer);
}

// At open a handler writes the firmware patches of the device's revision
// into its sequencer, one addressed RAM write a 24-bit word; a revision
// with no patch writes nothing.
TEST_F(MidiHandlerTest, AnOpeningHandlerUploadsTheDevicesPatches)
{
    const struct {
        int32_t deviceType;
        uint8_t identification;
        std::vector<uint8_t> fed;
    } rows[] = {
        // 0xC111: three words from 2056.
        {4, 0xC1, {0, 0xCF, 0x10, 0x10, 0x04, 0x01, 0, 0xCD, 0x00, 0x03, 0, 0xCF, 0x10, 0x12, 0x04, 0x00, 0, 0xCD,
                   0x08, 0xE8, 0, 0xCF, 0x10, 0x14, 0x03, 0x00, 0, 0xCD, 0x08, 0x0A}},
        // 0xC221: one word at 953.
        {1, 0xC2, {0, 0xCF, 0x07, 0x72, 0x03, 0x00, 0, 0xCD, 0x03, 0xBE}},
        // 0xC432: no patch.
        {2, 0xC4, {}},
        // 0xC634: two words from 2791.
        {3, 0xC6, {0, 0xCF, 0x15, 0xCE, 0x0B, 0x91, 0, 0xCD, 0x03, 0x80, 0, 0xCF, 0x15, 0xD0, 0x03, 0x00, 0, 0xCD,
                   0x0A, 0xE8}},
    };
    for (const auto& row : rows) {
        Emu_SelectProfile(row.deviceType);
        Emu_WriteRegister(1, 0x80);
        zap_ReadChipId();
        ComponentInstance* handler = OpenHandler(kMidiHandlerMelody);
        ASSERT_NE(handler, nullptr);
        const EmuFifo& fifo = EmuState().sequencerFifo[MidiHandler_Data(handler)->sequencer];
        EXPECT_EQ(std::vector<uint8_t>(fifo.data, fifo.data + fifo.count), row.fed) << "device type " << row.deviceType;
        EXPECT_TRUE(Ring(handler).empty()) << "all of it reached the device";
        EXPECT_EQ(Emu_ReadRegister(0), row.identification) << "the identification index is back at 0";
        Component_Close(handler);
    }
}

struct Playback {
    SmfPlayContext context;
    MidiState state;
};

bool FillSmf(void* user)
{
    const int32_t status = Smf_Fill(static_cast<Playback*>(user)->context);
    return status == kSmfEnded || status == kSmfEndedOnce;
}

// Loads `file` into a standard MIDI file sequencer whose channel state
// sends to `handler`, the handler's source, and starts the handler.
bool StartFile(ComponentInstance* handler, const std::vector<uint8_t>& file)
{
    static Playback playback;
    playback = {};
    MidiState_Init(playback.state, 2, handler);
    if (!Smf_Load(playback.context, file.data(), uint32_t(file.size())))
        return false;
    playback.context.channelState = &playback.state;
    playback.context.output = &MidiHandler_Data(handler)->encoder.ring;
    Smf_Prepare(playback.context, 0);
    MidiHandler_SetSource(handler, {FillSmf, &playback});
    Component_CallMethod(handler, 15, nullptr);
    return true;
}

// Renders `blocks` blocks, serving the handler before each, or letting the
// engine's interrupt service reach it as the library's service thread does; appends the left channel of bus 0 to `left` and
// notes the millisecond at which the player was first heard to stop.
void Render(ComponentInstance* handler, int32_t blocks, std::vector<int16_t>* left = nullptr,
            int32_t* stoppedAtMs = nullptr, bool byInterrupts = false)
{
    static int32_t buffers[kEmuBuffers][kEmuBufferSamples];
    int32_t* pointers[kEmuBuffers];
    for (int b = 0; b < kEmuBuffers; ++b)
        pointers[b] = buffers[b];
    for (int32_t block = 0; block < blocks; ++block) {
        if (byInterrupts)
            EngineServices_Interrupt();
        else
            MidiHandler_Service(handler);
        if (stoppedAtMs && *stoppedAtMs < 0 && !heard.empty())
            *stoppedAtMs = block * 4;
        Emu_RenderBlock(pointers, kEmuBlockFrames);
        for (int i = 0; left && i < kEmuBlockFrames; ++i)
            left->push_back(int16_t(buffers[0][2 * i] / 0x4000));
    }
}

int32_t Peak(const std::vector<int16_t>& pcm)
{
    int32_t peak = 0;
    for (int16_t v : pcm)
        peak = std::max(peak, std::abs(int32_t(v)));
    return peak;
}

TEST_F(MidiHandlerTest, StandardMidiFilesOfBothFormatsPlayThroughTheHandlerToTheirNotes)
{
    for (const SmfLineFile& row : SmfLineFiles()) {
        SCOPED_TRACE(row.name);
        heard.clear();
        ComponentInstance* handler = OpenHandler(kMidiHandlerSmf);
        ASSERT_NE(handler, nullptr);
        SubscriptionPayload stopped{player, 1, 0, 7, 1, Heard};
        Send_PlayerOperation(player, 0, nullptr, &stopped);
        ASSERT_TRUE(StartFile(handler, row.file));
        std::vector<int16_t> pcm;
        int32_t stoppedAtMs = -1;
        Render(handler, 700, &pcm, &stoppedAtMs);
        ExpectNotes(pcm, kLine, 2400);
        // The last note ends at 2300 ms; its release is played out first.
        EXPECT_GE(stoppedAtMs, 2300);
        EXPECT_LT(stoppedAtMs, 2700);
        EXPECT_FALSE(MidiHandler_Data(handler)->playing);
        Component_Close(handler);
    }
}

// A DLS bank of our own through the engine: the DLS kind under the handler
// takes a square wave of 32 samples a cycle and channel 0's voice block by
// its messages, sends the wave ahead of the note that plays it, and the
// device plays the wave at the note's key (root 60: 1000 Hz).
TEST_F(MidiHandlerTest, ADlsBankGivenToItsKindSoundsOnTheChannelsNotes)
{
    const std::vector<uint8_t> file = SmfFile(0, 500, {SmfTrackOf({{0, 72, 100, 600}})});
    for (const bool withBank : {true, false}) {
        SCOPED_TRACE(withBank ? "with the bank" : "without");
        ComponentInstance* handler = OpenHandler(kMidiHandlerSmf);
        ASSERT_NE(handler, nullptr);
        ComponentInstance* dls = nullptr;
        ASSERT_EQ(Component_Open(handler, 6, nullptr, &dls), 1);
        std::vector<uint8_t> square(256);
        for (size_t i = 0; i < square.size(); ++i)
            square[i] = uint8_t(i % 32 < 16 ? 100 : -100);
        if (withBank) {
            ASSERT_EQ(Msg_DlsDefineWave(dls, {7, 8, 1, 1, 256, 0, 256, square.data()}), 1);
            ASSERT_EQ(Msg_DlsWavePiece(dls, {7, 0, square.data(), 0, 256}), 1);
            Msg_DlsResetEdit(dls);
            uint16_t number = 7;
            ASSERT_EQ(Component_SendMessage(dls, 1804, &number), 1);
            uint8_t pitch[2] = {60, 0};
            ASSERT_EQ(Component_SendMessage(dls, 1805, pitch), 1);
            Msg_DlsCommitChannel(dls, 0, true);
        }
        ASSERT_TRUE(StartFile(handler, file));
        std::vector<int16_t> pcm;
        Render(handler, 200, &pcm);
        const double frequency = PeakFrequency(pcm, 200 * 32, 400 * 32);
        const double expected = withBank ? 2000.0 : KeyFrequency(72);
        EXPECT_LT(std::fabs(12.0 * std::log2(frequency / expected)), 0.3) << "peak at " << frequency << " Hz";
        Component_Close(handler);
    }
}

TEST_F(MidiHandlerTest, ASyncPointIsReachedWhenTheDevicePlaysItsNote)
{
    ComponentInstance* handler = OpenHandler(kMidiHandlerSmf);
    ASSERT_NE(handler, nullptr);
    ComponentInstance* points[2] = {};
    for (ComponentInstance*& point : points)
        ASSERT_EQ(Component_Open(handler, 13, nullptr, &point), 1);
    // The second note of the line, key 64 at 380 ms; no key 65 is played.
    Msg_SyncCallbacks(points[0], {player, Heard, 10, player, Heard, 11});
    Msg_SyncCallbacks(points[1], {player, Heard, 20, player, Heard, 21});
    Msg_SyncCondition(points[0], {{0, 64}, 0, 1, 0});
    Msg_SyncCondition(points[1], {{0, 65}, 0, 1, 0});
    for (ComponentInstance* point : points)
        Msg_SyncArm(point, true);
    ASSERT_TRUE(StartFile(handler, SmfLineFiles()[0].file));
    // Only the device's interrupts drive the handler: its FIFO's "low" and
    // "empty" feed it, the call-back reaches the point.
    std::vector<int16_t> pcm;
    int32_t reachedAtMs = -1;
    Render(handler, 700, &pcm, &reachedAtMs, true);
    EXPECT_EQ(heard, std::vector<intptr_t>{10});
    EXPECT_NEAR(reachedAtMs, 380, 12);
    ExpectNotes(pcm, kLine, 2400);
    for (ComponentInstance* point : points)
        Msg_SyncArm(point, false);
    EXPECT_EQ(heard, (std::vector<intptr_t>{10, 11})) << "disarming a reached point tells it was passed";
}

TEST_F(MidiHandlerTest, ASyncPointMatchesTheEventOfItsConditionsForm)
{
    // Each row: a condition, then bank and program 5 on channel 2 and the
    // notes 60 on channel 2 and 61 on channel 3; the record the call-back
    // goes before, -1 for none.
    const struct {
        const char* name;
        SyncCondition condition;
        int32_t before;
    } rows[] = {
        {"channel and key", {{3, 61}, 0, 1, 0}, 3},
        {"channel, key and program", {{2, 60}, 5, 2, 0}, 2},
        {"channel, key and another program", {{2, 60}, 6, 2, 0}, -1},
        {"a channel", {{0, 0}, 3, 3, 0}, 3},
        {"program", {{2, 5}, 0, 4, 0}, 1},
        {"bank and program", {{2, 5}, 121, 5, 0}, 0},
        {"bank and another program", {{2, 6}, 121, 5, 0}, -1},
        {"no condition", {{2, 60}, 0, 0, 0}, -1},
    };
    ComponentInstance* handler = OpenHandler(kMidiHandlerSmf);
    ASSERT_NE(handler, nullptr);
    ComponentInstance* point = nullptr;
    ASSERT_EQ(Component_Open(handler, 13, nullptr, &point), 1);
    const uint8_t id = uint8_t(point->handle & 0x7F);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Msg_SyncCondition(point, row.condition);
        Msg_SyncArm(point, true);
        Ring(handler);
        Msg_MidiEvent(handler, kMidiBankProgram, 2, 1, 1u << 24 | 5u << 16 | 121u << 8);
        Msg_MidiEvent(handler, kMidiProgram, 2, 1, 5);
        Msg_NoteOn(handler, 2, 1, 60, 100);
        Msg_NoteOn(handler, 3, 1, 61, 100);
        const std::vector<StreamCommand> commands = ParseStream(Ring(handler), 0);
        int32_t before = -1;
        int32_t records = 0;
        for (const StreamCommand& c : commands) {
            if (c.code == 0xC1) {
                EXPECT_EQ(c.args, std::vector<uint8_t>{id});
                before = records;
            } else if (c.code == 0x20 + 2 || c.code == 0x90 + 2 || c.code == 0x90 + 3 || c.code == 0x10 + 2) {
                // The bank-and-program record writes a bank command first.
                records += c.code == 0x10 + 2 ? 0 : 1;
            }
        }
        EXPECT_EQ(before, row.before);
        Msg_SyncArm(point, false);
    }
}

TEST_F(MidiHandlerTest, PauseHoldsThePositionAndStopSilencesAtOnce)
{
    ComponentInstance* handler = OpenHandler(kMidiHandlerSmf);
    ASSERT_NE(handler, nullptr);
    SubscriptionPayload stopped{player, 2, 0, 7, 1, Heard};
    Send_PlayerOperation(player, 0, nullptr, &stopped);
    // Short notes for five seconds: the sequence cannot end within the test.
    std::vector<MelodyNote> notes;
    for (int32_t at = 0; at < 5000; at += 50)
        notes.push_back({0, 69, at, 40});
    ASSERT_TRUE(StartFile(handler, SmfFile(0, 0xE728, {SmfTrackOf(notes)})));
    const auto render = [handler](int32_t blocks) { Render(handler, blocks); };
    const int32_t sequencer = MidiHandler_Data(handler)->sequencer;
    render(1);
    // The device keeps its sequence volume in percent and makes the
    // synthesizer's level of it: the handler sends its percentage as it is.
    EXPECT_EQ(int(EmuState().sequencers[sequencer].volume), 100) << "volume 100 %";
    for (int32_t volume : {80, 150, 50}) {
        // The device's poll, as the service thread's, gives its immediate port room.
        zap_DriverInterruptPending();
        Component_CallMethod(handler, 22, &volume);
        EXPECT_EQ(int(EmuState().sequencers[sequencer].volume), std::min(volume, 100)) << volume;
    }
    render(49);
    const uint32_t before = zap_SeqPosition(sequencer, nullptr);
    EXPECT_GT(before, 150u);
    int32_t on = 1;
    Component_CallMethod(handler, 17, &on);
    render(50);
    EXPECT_LT(zap_SeqPosition(sequencer, nullptr) - before, 8u) << "paused";
    int32_t off = 0;
    Component_CallMethod(handler, 17, &off);
    render(50);
    EXPECT_GT(zap_SeqPosition(sequencer, nullptr) - before, 150u) << "resumed";

    EXPECT_TRUE(heard.empty());
    Component_CallMethod(handler, 16, nullptr);
    EXPECT_EQ(heard, std::vector<intptr_t>{2}) << "the player hears the stop at once";
    Render(handler, 2);
    std::vector<int16_t> after;
    Render(handler, 10, &after);
    EXPECT_EQ(Peak(after), 0);
    EXPECT_EQ(MidiRing_State(MidiHandler_Data(handler)->encoder.ring), 0);
}

TEST_F(MidiHandlerTest, AMelodyGrowsLouderWithItsVolumeUpToTheFull)
{
    ComponentInstance* handler = OpenHandler(kMidiHandlerSmf);
    ASSERT_NE(handler, nullptr);
    std::vector<MelodyNote> notes;
    for (int32_t at = 0; at < 5000; at += 50)
        notes.push_back({0, 69, at, 40});
    ASSERT_TRUE(StartFile(handler, SmfFile(0, 0xE728, {SmfTrackOf(notes)})));
    int32_t previous = 0;
    for (int32_t volume : {20, 50, 80, 100}) {
        zap_DriverInterruptPending();
        Component_CallMethod(handler, 22, &volume);
        Render(handler, 25);
        std::vector<int16_t> pcm;
        Render(handler, 50, &pcm);
        EXPECT_GT(Peak(pcm), previous) << "volume " << volume;
        previous = Peak(pcm);
    }
}

TEST_F(MidiHandlerTest, EachHandlersSettingsReachItsOwnSequencer)
{
    ComponentInstance* first = OpenHandler(kMidiHandlerSmf);
    ComponentInstance* second = OpenHandler(kMidiHandlerSmf);
    ASSERT_TRUE(first && second);
    const int32_t a = MidiHandler_Data(first)->sequencer;
    const int32_t b = MidiHandler_Data(second)->sequencer;
    ASSERT_NE(a, b);
    zap_DriverInterruptPending();
    Component_CallMethod(second, 15, nullptr);
    zap_DriverInterruptPending();
    int32_t volume = 50;
    int8_t shift = -3;
    Component_CallMethod(second, 22, &volume);
    Component_CallMethod(second, 21, &shift);
    EXPECT_EQ(EmuState().sequencers[b].volume, 50) << "percent";
    EXPECT_EQ(EmuState().sequencers[b].keyShift, -3);
    EXPECT_NE(EmuState().sequencers[a].volume, 50) << "the other handler's sequencer";
}

void Ignore(void*, intptr_t) {}

// The handler answers busy (2) once fewer of its records are free than its
// kind's reserve of 20.
TEST_F(MidiHandlerTest, FewerFreeRecordsThanTheReserveAnswerBusy)
{
    ComponentInstance* handler = OpenHandler(kMidiHandlerSmf);
    ASSERT_NE(handler, nullptr);
    intptr_t user = 0;
    auto take = [&] {
        SubscriptionPayload p{player, ++user, 0, 2, 1, Ignore};
        ASSERT_EQ(Component_Subscribe(handler, p), 1);
    };
    while (handler->notifications.freeCount > 20)
        take();
    EXPECT_EQ(Component_SendMessage(handler, 1028, nullptr), 0) << "20 free is not below the reserve";
    take();
    EXPECT_EQ(Component_SendMessage(handler, 1028, nullptr), 2);
}

TEST_F(MidiHandlerTest, APacedRestartAnswersBusyUntilItsTimeIsUsed)
{
    ComponentInstance* handler = OpenHandler(kMidiHandlerSmf);
    ASSERT_NE(handler, nullptr);
    uint32_t pacing = 5;
    Component_CallMethod(handler, 18, &pacing);
    int32_t busy = 0;
    int32_t checks = 0;
    while (Component_SendMessage(handler, 1028, nullptr) == 4 && checks < 100)
        ++busy, ++checks;
    // The stepped clock advances a millisecond a query at time scale 100.
    EXPECT_GE(busy, 3);
    EXPECT_LE(busy, 6);
    EXPECT_EQ(Component_SendMessage(handler, 1028, nullptr), 0);
}

}  // namespace

// A melody that turns channel 9 melodic and channel 0 to drums leaves the
// next melody on the same sequencer its drums on channel 9 alone.
TEST_F(MidiHandlerTest, TheNextMelodyStartsWithChannelNineAsDrums)
{
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        uint8_t rhythm[2], bank[2];  // channels 9 and 0
    } melodies[] = {
        {"banks swapped",
         SmfFile(0, 500,
                 {SmfTrackOf({{9, 60, 10, 100}}, {0, 0xB9, 0, 121, 0, 0xC9, 0, 0, 0xB0, 0, 120, 0, 0xC0, 0})}),
         {0, 1}, {121, 120}},
        {"plain", SmfFile(0, 500, {SmfTrackOf({{9, 60, 10, 100}})}), {1, 0}, {120, 121}},
    };
    ComponentInstance* handler = OpenHandler(kMidiHandlerSmf);
    ASSERT_NE(handler, nullptr);
    for (const auto& m : melodies) {
        SCOPED_TRACE(m.name);
        ASSERT_TRUE(StartFile(handler, m.file));
        Render(handler, 20);
        const EmuSequencer& s = EmuState().sequencers[0];
        EXPECT_EQ(s.rhythm[9], m.rhythm[0]);
        EXPECT_EQ(s.bank[9], m.bank[0]);
        EXPECT_EQ(s.rhythm[0], m.rhythm[1]);
        EXPECT_EQ(s.bank[0], m.bank[1]);
        Render(handler, 100);
    }
    Component_Close(handler);
}
