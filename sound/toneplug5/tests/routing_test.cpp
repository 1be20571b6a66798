// The routing of one engine part against modules that record their calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "platform/sys/library.h"
#include "sound/tonelib5zq/port_engine.h"
#include "sound/toneplug5/tp5_engine_router.h"
#include "sound/toneplug5/tp5_routing.h"
#include "sound/toneplug5/tests/melo_data.h"

namespace {

// {module, slot, arguments after the handle}: module 0 the synthesizer, 1
// the audio module.
using Call = std::array<int32_t, 6>;
// The table entries are plain function pointers and cannot capture, so they all record into this
// one list. It outlives a single test: whoever compares it exactly has to clear it first, and the
// order of entries is the order in which both modules were called, mixed together.
std::vector<Call> calls;
// A copy of the record, but not of the audio bytes: its data pointer still points where the
// caller's did. Read through it only while the event's buffer is alive.
ZAudioData lastData;  // what the audio module was last given

// Arguments left out are stored as 0, so an expected Call must spell out 0 for each field its slot
// does not use, or the comparison of whole arrays fails.
void Log(int32_t module, int32_t slot, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0)
{
    calls.push_back({module, slot, a, b, c, d});
}

// The table is built once by a lambda called on the spot. Each entry records its arguments and
// then, through the comma operator, returns 0 for success. The slot numbers passed to Log are what
// the tests search for, so changing one here means changing the expectations too. Create, destroy
// and render record nothing, which keeps the synthesizer's rendering out of the lists.
const SynthModuleAPI kSynth = [] {
    SynthModuleAPI t{};
    t.size = kSynthModuleApiSize;
    // The handle is a made-up non-null value. No entry dereferences it, so it only has to differ
    // from null.
    t.SynthCreate = [](SynthInstance* out) { return *out = reinterpret_cast<SynthInstance>(1), 0; };
    t.SynthDestroy = [](SynthInstance) { return 0; };
    t.SynthRender = [](SynthInstance, int32_t* const*) { return 0; };
    t.SynthOpenPart = [](SynthInstance, int32_t p, int32_t v) { return Log(0, 5, p, v), 0; };
    t.SynthClosePart = [](SynthInstance, int32_t p) { return Log(0, 6, p), 0; };
    // Six fields cannot hold the whole record, so two of its values share the last one: value2 3
    // with length 0 is logged as 3000, and value2 8 with length 8 as 8008. This reads back clearly
    // while the length stays between 0 and 999.
    t.SynthExtended = [](SynthInstance, int32_t p, const SynthExtendedRecord* r) {
        return Log(0, 7, p, r->kind, r->value, r->value2 * 1000 + r->length), 0;
    };
    // Calls about one channel log the part, the channel and then the value, so c[3] is the
    // channel. ResetDefaultsFollowTheFormat filters slots 11 to 21 by that field. The master
    // settings have no channel and carry their value in c[3] instead.
    t.SynthCoarseTune = [](SynthInstance, int32_t p, int32_t c, int32_t v) { return Log(0, 17, p, c, v), 0; };
    t.SynthFineTune = [](SynthInstance, int32_t p, int32_t c, int32_t v) { return Log(0, 16, p, c, v), 0; };
    t.SynthPressure = [](SynthInstance, int32_t p, int32_t c, int32_t v) { return Log(0, 15, p, c, v), 0; };
    t.SynthMasterCoarseTune = [](SynthInstance, int32_t p, int32_t v) { return Log(0, 28, p, v), 0; };
    t.SynthResetPart = [](SynthInstance, int32_t p, int32_t v) { return Log(0, 8, p, v), 0; };
    t.SynthNoteOn = [](SynthInstance, int32_t p, int32_t c, int32_t k, int32_t v) { return Log(0, 9, p, c, k, v), 0; };
    t.SynthNoteOff = [](SynthInstance, int32_t p, int32_t c, int32_t k) { return Log(0, 10, p, c, k), 0; };
    // Bank and program share one field: msb 2 with program 5 becomes 2005. The unnamed argument
    // between them is not recorded, so no expectation here can notice a change in it.
    t.SynthProgram = [](SynthInstance, int32_t p, int32_t c, int32_t msb, int32_t, int32_t prog, int32_t flag) {
        return Log(0, 11, p, c, msb * 1000 + prog, flag), 0;
    };
    t.SynthVolume = [](SynthInstance, int32_t p, int32_t c, int32_t v) { return Log(0, 12, p, c, v), 0; };
    t.SynthPan = [](SynthInstance, int32_t p, int32_t c, int32_t v) { return Log(0, 13, p, c, v), 0; };
    t.SynthExpression = [](SynthInstance, int32_t p, int32_t c, int32_t v) { return Log(0, 14, p, c, v), 0; };
    t.SynthSustain = [](SynthInstance, int32_t p, int32_t c, int32_t v) { return Log(0, 18, p, c, v), 0; };
    t.SynthPitchBend = [](SynthInstance, int32_t p, int32_t c, int32_t v) { return Log(0, 19, p, c, v), 0; };
    t.SynthBendRange = [](SynthInstance, int32_t p, int32_t c, int32_t v) { return Log(0, 20, p, c, v), 0; };
    t.SynthModulation = [](SynthInstance, int32_t p, int32_t c, int32_t v) { return Log(0, 21, p, c, v), 0; };
    t.SynthSoundOff = [](SynthInstance, int32_t p, int32_t c) { return Log(0, 22, p, c), 0; };
    t.SynthNotesOff = [](SynthInstance, int32_t p, int32_t c) { return Log(0, 23, p, c), 0; };
    t.SynthResetControllers = [](SynthInstance, int32_t p, int32_t c) { return Log(0, 24, p, c), 0; };
    t.SynthMasterVolume = [](SynthInstance, int32_t p, int32_t v) { return Log(0, 25, p, v), 0; };
    t.SynthMasterPan = [](SynthInstance, int32_t p, int32_t v) { return Log(0, 26, p, v), 0; };
    t.SynthMasterFineTune = [](SynthInstance, int32_t p, int32_t v) { return Log(0, 29, p, v), 0; };
    // Only the length and the first byte are kept. The test on n stops an empty message from
    // reading data[0]; it logs -1, which no byte can equal.
    t.SynthReserved = [](SynthInstance, int32_t p, const uint8_t* data, int32_t n) {
        return Log(0, 31, p, n, n > 0 ? data[0] : -1), 0;
    };
    // Logs the number of entries and whether the list is exactly 0, 1, 2 and so on, as 1 or 0. The
    // map pointer itself is ignored, so the contents of the pairs are not checked.
    t.SynthDrumMap = [](SynthInstance, const void*, int32_t n, const int32_t* list) {
        bool inOrder = true;
        for (int32_t i = 0; i < n; ++i)
            inOrder = inOrder && list[i] == i;
        return Log(0, 30, n, inOrder), 0;
    };
    return t;
}();

const zaudio_api kAudio = [] {
    zaudio_api t{};
    t.size = kZAudioApiSize;
    t.create = [](ZAudioObject* out) { return *out = reinterpret_cast<ZAudioObject>(1), 0; };
    // Unlike the synthesizer's destroy, this records the handle, so that a test can tell that the
    // object given back is the one create handed out, which is 1.
    t.free = [](ZAudioObject o) { return Log(1, 2, int32_t(reinterpret_cast<intptr_t>(o))), 0; };
    t.render = [](ZAudioObject, int32_t* const*) { return Log(1, 3), 0; };
    t.openPort = [](ZAudioObject, int32_t p) { return Log(1, 5, p), 0; };
    t.closePort = [](ZAudioObject, int32_t p) { return Log(1, 6, p), 0; };
    t.portControl = [](ZAudioObject, int32_t p, const ZAudioControl* r) { return Log(1, 7, p, r->kind, r->value), 0; };
    // The record is copied before the call is logged, because the caller's record need not outlive
    // the call. Flag and bus share the last field: flag 1 on bus 255 gives 1255, flag 0 on bus 3
    // gives 3. The unnamed argument after the slot is not recorded.
    t.appendData = [](ZAudioObject, int32_t p, int32_t s, int32_t, const ZAudioData* d) {
        lastData = *d;
        return Log(1, 8, p, s, d->type, d->flag * 1000 + d->bus), 0;
    };
    t.freeSlot = [](ZAudioObject, int32_t p, int32_t s) { return Log(1, 9, p, s), 0; };
    t.stopChannel = [](ZAudioObject, int32_t p, int32_t c) { return Log(1, 11, p, c), 0; };
    // Velocity and duration share one field: velocity 100 for 200 gives 1000200. A duration of -1
    // borrows from the velocity, so 127 with -1 is logged as 1269999, which the tests write as 127
    // * 10000 - 1.
    t.startVoice = [](ZAudioObject, int32_t p, int32_t c, int32_t s, int32_t v, int32_t d) {
        return Log(1, 12, p, c, s, v * 10000 + d), 0;
    };
    t.stopVoice = [](ZAudioObject, int32_t p, int32_t c, int32_t s) { return Log(1, 13, p, c, s), 0; };
    t.channelVolume = [](ZAudioObject, int32_t p, int32_t c, int32_t v) { return Log(1, 14, p, c, v), 0; };
    t.channelPan = [](ZAudioObject, int32_t p, int32_t c, int32_t v) { return Log(1, 15, p, c, v), 0; };
    t.portVolume = [](ZAudioObject, int32_t p, int32_t v) { return Log(1, 16, p, v), 0; };
    t.portPan = [](ZAudioObject, int32_t p, int32_t v) { return Log(1, 17, p, v), 0; };
    return t;
}();

// Matches module and slot alone, whatever the arguments. Tests use it where the number of calls
// matters, such as one for each of 16 channels, and not their order.
int Count(int32_t module, int32_t slot)
{
    int n = 0;
    for (const Call& c : calls)
        n += c[0] == module && c[1] == slot;
    return n;
}

// An engine whose parts route through the recording modules.
PortEngine* RoutedEngine()
{
    // Routing is switched on just for the time in which the engine is opened and bound, and off
    // again on success and failure alike, so that engines opened later by other tests are not
    // routed. The engine keeps its router after UnrouteEngines, and the tests play through it from
    // then on.
    tp5::RouteEngines(&kAudio);
    PortEngine* engine = nullptr;
    if (Port_Open(&engine) == 0 && Port_BindSynth(engine, &kSynth) != 0) {
        Port_Close(engine);
        engine = nullptr;
    }
    tp5::UnrouteEngines();
    // An engine without a router would make every count below meaningless, so it is reported as
    // null and callers assert on the result before using it.
    return engine && engine->router ? engine : nullptr;
}

// Renders `blocks` blocks of the engine, fewer once no port plays.
void RenderBlocks(PortEngine* engine, int blocks)
{
    // Port_Render sets this once nothing plays any more, and the loop then stops early. That lets
    // tests ask for more blocks than the melody needs.
    int32_t ended = 0;
    // One allocation holds ten channels of kPortBlock samples each, and out[c] points at the start
    // of channel c. The samples are not looked at, since the recording modules write none.
    std::vector<int32_t> channels(10 * kPortBlock);
    int32_t* out[10];
    for (int c = 0; c < 10; ++c)
        out[c] = channels.data() + c * kPortBlock;
    for (int block = 0; block < blocks && !ended; ++block)
        ASSERT_EQ(Port_Render(engine, out, &ended, kPortBlock), 0);
}

// GoogleTest builds a new fixture for each test, so mute, version, tempo and transposition set on
// r do not leak from one test into the next. The call list is global and does not get that for
// free, hence the clearing in SetUp.
class RoutingTest : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    // Both module handles are null, which the recording entries allow because they ignore them,
    // apart from free, which just logs its handle. The part number is 2, so calls made through r
    // show 2 in their third field, while the tests with an engine show 0.
    tp5::PartRouting r{&kSynth, nullptr, &kAudio, nullptr, 2};
};

TEST_F(RoutingTest, NotesAndMuting)
{
    // A note on with velocity 0 has to reach the synthesizer as a note off: slot 10 with no
    // velocity, not slot 9 with 0.
    r.NoteOn(1, 60, 100);
    r.NoteOn(1, 60, 0);
    EXPECT_EQ(calls, (std::vector<Call>{{0, 9, 2, 1, 60, 100}, {0, 10, 2, 1, 60, 0}}));
    calls.clear();
    // Muting drops both note on and note off, and a volume change still goes through, so the
    // channel has the right level when it is heard again.
    r.SetMuted(true);
    r.NoteOn(1, 62, 100);
    r.NoteOff(1, 62);
    r.Control(1, 7, 90);
    EXPECT_EQ(calls, (std::vector<Call>{{0, 12, 2, 1, 90, 0}})) << "controls still pass";
}

TEST_F(RoutingTest, ControlsBendAndMasters)
{
    r.Control(0, 120, 1);
    r.Control(0, 123, 1);
    EXPECT_TRUE(calls.empty()) << "only value 0 silences";
    r.Control(0, 120, 0);
    r.Control(0, 64, 127);
    // The range is held back and sent right before the next bend, since a bend has no meaning
    // without its range. It is sent once: the first PitchBend gives slots 20 and 19, the second
    // gives 19 alone.
    r.SetPendingBendRange(3, 12);
    r.PitchBend(3, 16383);
    r.PitchBend(3, 8192);
    EXPECT_EQ(calls, (std::vector<Call>{{0, 22, 2, 0, 0, 0},
                                        {0, 18, 2, 0, 127, 0},
                                        {0, 20, 2, 3, 12, 0},
                                        {0, 19, 2, 3, 16383, 0},
                                        {0, 19, 2, 3, 8192, 0}}));
    calls.clear();
    r.MasterVolume(64);
    EXPECT_EQ(calls, (std::vector<Call>{{0, 25, 2, 64, 0, 0}, {1, 16, 2, 64, 0, 0}})) << "factor 127";
    calls.clear();
    r.MasterBalance(100);
    EXPECT_EQ(calls, (std::vector<Call>{{0, 26, 2, 100, 0, 0}, {1, 17, 2, 100, 0, 0}}));
    calls.clear();
    // The low seven bits come first and the high seven second, so 5 and 64 make 64 * 128 + 5 =
    // 8197. The audio module gets no call for it.
    r.MasterFineTuning(5, 64);
    EXPECT_EQ(calls, (std::vector<Call>{{0, 29, 2, 64 * 128 + 5, 0, 0}}));
}

TEST_F(RoutingTest, SetUpResetAndStop)
{
    int32_t pairs[16][2] = {};
    // After the pairs come the number of 3D sources and the buses of source 0 and source 1. The
    // same values in ThreeDRoutingAndAudio send source 0 to bus 2 and source 1 to bus 3.
    r.SetUp(pairs, 2, 2, 3, 128);
    EXPECT_EQ(calls.front(), (Call{0, 30, 16, 1, 0, 0})) << "the pairs of channels 0 .. 15";
    EXPECT_EQ(Count(0, 7), 16);
    EXPECT_EQ(Count(1, 7), 16);
    EXPECT_EQ(Count(0, 18), 16);
    calls.clear();
    // The first set is for ordinary channels and the second for the rhythm channel, index 9. The
    // sixth value of a set is the bank and the eighth the program, so channel 9 is expected to log
    // 120 * 1000 + 25 = 120025 and channel 0 to log 0.
    const tp5::PartDefaults defaults{{100, 64, 2, 8192, 0, 0, 0, 0}, {110, 64, 2, 8192, 0, 120, 0, 25}};
    r.Reset(defaults);
    EXPECT_EQ(Count(1, 14), 16);
    EXPECT_EQ(Count(0, 12), 16);
    EXPECT_EQ(Count(0, 19), 16);
    // The index into this list stands for the channel, which holds because Reset goes through the
    // channels in ascending order. The size is asserted first so that programs[9] cannot read past
    // the end.
    std::vector<Call> programs;
    for (const Call& c : calls)
        if (c[0] == 0 && c[1] == 11)
            programs.push_back(c);
    ASSERT_EQ(programs.size(), 16u);
    EXPECT_EQ(programs[9][4], 120 * 1000 + 25) << "the rhythm channel's defaults";
    EXPECT_EQ(programs[0][4], 0);
    calls.clear();
    // The synthesizer's part is reset first and the channels are silenced after it. The value
    // given to Stop travels on as the last argument of slot 8.
    r.Stop(0, defaults);
    EXPECT_EQ(calls.front(), (Call{0, 8, 2, 0, 0, 0}));
    EXPECT_EQ(Count(0, 22), 16);
    EXPECT_EQ(Count(1, 11), 16);
    calls.clear();
    r.Stop(-1, defaults);
    EXPECT_EQ(Count(0, 11), 16) << "a stop with -1 also resets";
}

TEST_F(RoutingTest, ThreeDRoutingAndAudio)
{
    int32_t pairs[16][2] = {};
    r.SetUp(pairs, 2, 2, 3, 100);
    calls.clear();
    // The two modules take the assignment in different shapes. The synthesizer gets channel 4 and
    // bus 3 as separate values, logged as 3000; the audio module gets one number with the channel
    // in the low byte and the bus above it, 5 | 2 << 8 = 517.
    r.RouteSynthTo3D(4, 1);
    r.RouteAudioTo3D(5, 0);
    r.RouteSynthTo3D(6, 2);
    EXPECT_EQ(calls, (std::vector<Call>{{0, 7, 2, 0, 4, 3000}, {1, 7, 2, 0, 5 | 2 << 8, 0}})) << "source 2 of 2 ignored";
    EXPECT_EQ(r.synthBus(4), 3);
    // Source 31 takes the channel off its 3D source again, and synthBus goes back to 0.
    r.RouteSynthTo3D(4, 31);
    EXPECT_EQ(r.synthBus(4), 0);

    calls.clear();
    const uint8_t data[800] = {};
    const tp5::AudioHeader header{8, 4, 1, 0};
    // The return value is the block's duration in milliseconds: 800 bytes are 6400 bits, and 8000
    // Hz with one channel of 4 bits uses 32 bits each millisecond, which makes 200. The slot is
    // freed before the new data are appended, so nothing of an earlier block is left in it.
    EXPECT_EQ(r.AudioData(0x81, 7, header, data, 800, 4), 800 * 8000 / (8000 * 1 * 4));
    EXPECT_EQ(calls, (std::vector<Call>{{1, 9, 2, 7, 0, 0}, {1, 8, 2, 7, kZAudioMelodyAdpcm, 3}}));
    calls.clear();
    r.AudioData(0x80, 1, {8, 4, 2, 1}, data, 100, 0);
    EXPECT_EQ(calls.back(), (Call{1, 8, 2, 1, kZAudioToneAdpcm, 1000 + 255}));

    calls.clear();
    // Recorded audio is not stretched to follow the tempo. At any tempo but 100 the part holds its
    // voices back, so the AudioStart at 120 leaves no call, and the same one at 100 gets through.
    r.SetTempo(120);
    EXPECT_EQ(Count(1, 11), 16) << "a changed tempo stops the audio";
    r.AudioStart(0, 7, 100, 200);
    EXPECT_EQ(Count(1, 12), 0);
    r.SetTempo(100);
    r.AudioStart(0, 7, 100, 200);
    EXPECT_EQ(calls.back(), (Call{1, 12, 2, 0, 7, 100 * 10000 + 200}));
}

TEST_F(RoutingTest, AudioTrackEvents)
{
    // The top two bits of the byte are the channel and the low six the value, which is doubled to
    // reach the usual range: 2 << 6 | 20 gives channel 2 and 40. Key 0 sends it as volume, key
    // 0x105 as pan.
    const uint8_t volume[] = {uint8_t(2 << 6 | 20)};
    r.TrackEvent(0, volume, 1);
    r.TrackEvent(0x105, volume, 1);
    EXPECT_EQ(calls, (std::vector<Call>{{1, 14, 2, 2, 40, 0}, {1, 15, 2, 2, 40, 0}}));
    calls.clear();
    r.SetVersion(0x30340000);
    r.TrackEvent(0, volume, 1);
    EXPECT_TRUE(calls.empty()) << "newer data carry no byte controls";
    r.SetVersion(0);

    // Key 3, slot 5 on channel 1, 16000 Hz: freed, appended and started;
    // a continued block is only appended.
    const uint8_t block[] = {uint8_t(1 << 6 | 5), 6, 0, 0, 0x12, 0x34};
    r.TrackEvent(3, block, sizeof block);
    EXPECT_EQ(calls, (std::vector<Call>{{1, 9, 2, 5, 0, 0},
                                        {1, 8, 2, 5, kZAudioToneAdpcm, 255},
                                        {1, 12, 2, 1, 5, 127 * 10000 - 1}}));
    calls.clear();
    // Its header differs from the one above in byte 2 alone, where 1 marks a continued block.
    // Freeing the slot here would throw away the data the running voice still has to play, and a
    // start would play it from the beginning.
    const uint8_t more[] = {uint8_t(1 << 6 | 5), 6, 1, 0, 0x56};
    r.TrackEvent(3, more, sizeof more);
    EXPECT_EQ(calls, (std::vector<Call>{{1, 8, 2, 5, kZAudioToneAdpcm, 255}}));
    calls.clear();
    const uint8_t sixteenForKey2[] = {5, 6, 0, 0, 0};
    r.TrackEvent(2, sixteenForKey2, sizeof sixteenForKey2);
    EXPECT_TRUE(calls.empty()) << "format 6 is a rate of key 3 only";
    // Four bytes are the header by itself. The append still has to happen, with a length of 0.
    const uint8_t header[] = {5, 4, 0, 0};
    r.TrackEvent(2, header, 4);
    EXPECT_EQ(Count(1, 8), 1) << "a block may hold no data";
    calls.clear();

    // Each row is one key with the form it is sent as and the range expected for the arguments 10
    // and 16. The second argument is the end, so from + count is 16 in every row, and the key
    // decides whether the range begins 0, 1 or 2 places before 10. Key 0x403 begins at 8 with a
    // count of 8 and is logged as 8008.
    struct Row {
        int32_t key, form, from, count;
    } rows[] = {{0x403, 2, 8, 8}, {0x406, 2, 8, 8}, {4, 1, 9, 7},    {7, 1, 9, 7},
                 {6, 1, 10, 6},   {0x100, 0, 9, 7},  {0x102, 0, 9, 7}};
    for (const Row& row : rows) {
        calls.clear();
        r.RangeEvent(row.key, 10, 16);
        ASSERT_EQ(calls.size(), 1u) << row.key;
        EXPECT_EQ(calls[0], (Call{0, 7, 2, 3, row.form, row.from * 1000 + row.count})) << row.key;
    }
    calls.clear();
    // Key 0x103 has no form and sends nothing. While seeking, range events and byte controls are
    // both dropped, even for keys that worked a few lines above.
    r.RangeEvent(0x103, 10, 16);
    r.SetSeeking(true);
    r.RangeEvent(4, 10, 16);
    r.TrackEvent(0, volume, 1);
    EXPECT_TRUE(calls.empty());
    r.SetSeeking(false);

    // Channel modes: with a transposition, channels of mode 1 whose flag
    // is clear keep their pitch; the audio stops.
    r.SetTransposition(3);
    EXPECT_EQ(Count(1, 11), 16);
    calls.clear();
    uint8_t modes[16] = {};
    // Bits 2 and 3 hold the mode, and the bits above them the flag. Channel 4 has mode 1 with a
    // clear flag, so it is tuned to 64 - 3 = 61, against the transposition of 3. Channel 5 has its
    // flag set and gets no call.
    modes[4] = 1 << 2;
    modes[5] = 1 << 2 | 3 << 4;
    r.TrackEvent(0x407, modes, 16);
    EXPECT_EQ(calls, (std::vector<Call>{{0, 17, 2, 4, 61, 0}}));
    // A shorter record sets only the channels it holds.
    calls.clear();
    // Two bytes cover channels 0 and 1. Channel 4 keeps the mode from the longer record, which
    // shows below when it is retuned along with channel 1.
    const uint8_t two[2] = {0, 1 << 2};
    r.TrackEvent(0x407, two, 2);
    EXPECT_EQ(calls, (std::vector<Call>{{0, 17, 2, 1, 61, 0}}));
    // A later transposition retunes the channels of mode 1 at once.
    calls.clear();
    // Back at 0 the tuning is 64, the centre, for both channels. The list is compared whole, so it
    // also shows that going back to 0 stops no audio.
    r.SetTransposition(0);
    EXPECT_EQ(calls, (std::vector<Call>{{0, 17, 2, 1, 64, 0}, {0, 17, 2, 4, 64, 0}}));
}

// The later audio blocks: their formats' rates and widths, the sample
// count's duration, and the sub-kinds of keys 0x401 and 0x402.
TEST_F(RoutingTest, LaterAudioTrackEvents)
{
    // The formats follow a pattern: format >> 3 is 0, 1 or 2 for 8000, 16000 or 32000 Hz, and the
    // low three bits are 4 for 2-bit data and 5 for 4-bit data. So 13 is 1 << 3 | 5, 16000 Hz with
    // 4 bits.
    const struct {
        int32_t format, rate, bits;
    } formats[] = {{4, 8000, 2}, {5, 8000, 4}, {12, 16000, 2}, {13, 16000, 4}, {20, 32000, 2}, {21, 32000, 4}};
    for (const auto& f : formats) {
        calls.clear();
        const uint8_t block[] = {uint8_t(1 << 6 | 3), uint8_t(f.format), 0, 0, 0xAB};
        r.TrackEvent(0x109, block, sizeof block);
        // Free, append and start, in that order. The size is asserted because the lines below
        // index the list.
        ASSERT_EQ(calls.size(), 3u) << f.format;
        EXPECT_EQ(calls[1], (Call{1, 8, 2, 3, kZAudioMelodyAdpcm, 255})) << f.format;
        EXPECT_EQ(calls[2], (Call{1, 12, 2, 1, 3, 127 * 10000 - 1})) << f.format;
        EXPECT_EQ(lastData.rate, f.rate) << f.format;
        EXPECT_EQ(lastData.bits, f.bits) << f.format;
        EXPECT_EQ(lastData.length, 1) << f.format;
    }
    calls.clear();
    // Formats 6 and 3 have low bits other than 4 or 5, and 28 would be a fourth rate. Each is
    // dropped before the slot is freed, so a bad block does not cost the slot its old data.
    for (int format : {6, 28, 3}) {
        const uint8_t block[] = {3, uint8_t(format), 0, 0, 0xAB};
        r.TrackEvent(0x109, block, sizeof block);
    }
    EXPECT_TRUE(calls.empty()) << "no such formats";

    // 16001 samples at 32000 Hz last 500.03 ms, rounded to 500.
    const uint8_t counted[] = {2, 20, 0, 0, 0, 0x3E, 0x81, 0x11, 0x22};
    r.TrackEvent(0x106, counted, sizeof counted);
    EXPECT_EQ(calls.back(), (Call{1, 12, 2, 0, 2, 127 * 10000 + 500}));
    EXPECT_EQ(lastData.length, 2) << "the data from byte 7";
    calls.clear();

    // In this layout byte 0 is the slot, bit 7 of byte 1 selects two channels, and bytes 2 and 3
    // are the rate, highest byte first: 0x1F40 is 8000 and 0x5DC0 below is 24000.
    const uint8_t header[] = {7, 0, 0x1F, 0x40};
    r.TrackEvent(0x400, header, sizeof header);
    EXPECT_EQ(lastData.length, 0) << "a block may hold no data";
    EXPECT_EQ(lastData.channels, 1) << "mono without bit 7";
    calls.clear();
    const uint8_t ondec[] = {7, 0x80, 0x5D, 0xC0, 1, 2, 3};
    r.TrackEvent(0x400, ondec, sizeof ondec);
    // The block is loaded and not started; a start for this slot comes separately with key 0x401.
    // The last field is flag 1 on bus 255.
    EXPECT_EQ(calls, (std::vector<Call>{{1, 9, 2, 7, 0, 0}, {1, 8, 2, 7, kZAudioOndec2, 1255}}));
    EXPECT_EQ(lastData.rate, 24000);
    EXPECT_EQ(lastData.channels, 2);
    EXPECT_EQ(lastData.bits, 4) << "the outside codec takes 4-bit data only";
    // The module is handed a pointer into the event's own bytes, past the four of the header, and
    // not a copy made by the part.
    EXPECT_EQ(lastData.data, ondec + 4);
    calls.clear();

    // The low six bits of the first byte choose the sub-kind and the top two the channel. For key
    // 0x401, 0 starts a slot with a velocity, 1 stops it, 2 sets the pan and 3 the synthesizer's
    // sustain. A pan of 20 is doubled to 40, while 255 gives the centre, 64; sustain passes
    // undoubled. For key 0x402, 4 is followed by a block laid out as for key 0x400, and 6 goes to
    // the synthesizer as an extended record.
    const struct {
        int32_t key;
        std::vector<uint8_t> bytes;
        Call call;
    } rows[] = {
        {0x401, {uint8_t(2 << 6 | 0), 7, 90}, {1, 12, 2, 2, 7, 90 * 10000 - 1}},
        {0x401, {uint8_t(2 << 6 | 1), 7}, {1, 13, 2, 2, 7, 0}},
        {0x401, {uint8_t(2 << 6 | 2), 20}, {1, 15, 2, 2, 40, 0}},
        {0x401, {uint8_t(2 << 6 | 2), 255}, {1, 15, 2, 2, 64, 0}},
        {0x401, {uint8_t(2 << 6 | 3), 127}, {0, 18, 2, 2, 127, 0}},
        {0x402, {4, 7, 0x00, 0x1F, 0x40, 9}, {1, 8, 2, 7, kZAudioOndec2, 255}},
        {0x402, {uint8_t(1 << 6 | 6), 2}, {0, 7, 2, 1, 1, 2000}},
    };
    for (const auto& row : rows) {
        calls.clear();
        r.TrackEvent(row.key, row.bytes.data(), int32_t(row.bytes.size()));
        ASSERT_FALSE(calls.empty()) << row.key << " " << int(row.bytes[0]);
        // Only the last call is compared, because a sub-kind that carries a block frees the slot
        // before it appends.
        EXPECT_EQ(calls.back(), row.call) << row.key << " " << int(row.bytes[0]);
    }
    calls.clear();
    const uint8_t notLater[] = {4, 7, 0x00, 0x1F, 0x40};
    r.TrackEvent(0x401, notLater, sizeof notLater);
    EXPECT_TRUE(calls.empty()) << "0x401 carries no audio blocks";
}

TEST_F(RoutingTest, SyncNoteAndThreeDEvents)
{
    // The callback is a plain function pointer, so it finds its counter through the user pointer
    // that is registered with it. Events other than 4 are ignored, so they cannot upset the count.
    struct Seen {
        int events = 0;
        static void Record(int32_t e, void* u)
        {
            if (e == 4)
                ++static_cast<Seen*>(u)->events;
        }
    } seen;
    const PluginEventRecord events{16, 0, Seen::Record, &seen};
    // 9 and 36 are the channel and key to watch for. Of the three notes below only the first
    // counts: the second has another key, and the third has velocity 0 and is a note off.
    const PluginSyncRecord sync{12, 9, 36};
    r.SetSync(&events, &sync);
    r.NoteOn(9, 36, 100);
    r.NoteOn(9, 38, 100);
    r.NoteOn(9, 36, 0);
    EXPECT_EQ(seen.events, 1);

    int32_t pairs[16][2] = {};
    r.SetUp(pairs, 1, 2, 2, 128);
    // Angles arrive as bytes in steps of 3 degrees around 128, since 128 * 3 - 384 is 0. The
    // distance is in steps of 0.05, so 200 gives 10.
    const auto e = r.Event3D(3, 500, 200, 128 + 30, 128 + 10);
    EXPECT_EQ(e.size, 40u);
    EXPECT_DOUBLE_EQ(e.azimuth, 90.0);    // 158 * 3 - 384
    EXPECT_DOUBLE_EQ(e.elevation, 30.0);  // 138 * 3 - 384
    EXPECT_DOUBLE_EQ(e.distance, 200 * 0.05);
    // An azimuth in range but below 0 is moved up by 360: 100 * 3 - 384 = -84 becomes 276. One out
    // of range is not wrapped but replaced by 180, as for 10, which gives -354.
    EXPECT_DOUBLE_EQ(r.Event3D(3, 0, 255, 100, 0).azimuth, 276.0) << "-84 folded";
    EXPECT_DOUBLE_EQ(r.Event3D(3, 0, 255, 10, 0).azimuth, 180.0) << "outside -180 .. 179";
    // Elevation is limited where azimuth is folded: 200 * 3 - 384 = 216 becomes 90. The distance
    // below is likewise limited to 255 steps, 12.75.
    EXPECT_DOUBLE_EQ(r.Event3D(3, 0, 255, 0, 200).elevation, 90.0);
    EXPECT_DOUBLE_EQ(r.Event3D(3, 0, 1000, 0, 0).distance, 255 * 0.05);
}

// A synthesizer whose table is not of this version is not bound.
TEST_F(RoutingTest, EngineRefusesASynthesizerOfAnotherVersion)
{
    SynthModuleAPI other = kSynth;
    // The size field stands for the table's version. Four bytes less is enough to be refused,
    // before any entry of the table is called.
    other.size = kSynthModuleApiSize - 4;
    PortEngine* engine = nullptr;
    ASSERT_EQ(Port_Open(&engine), 0);
    EXPECT_EQ(Port_BindSynth(engine, &other), -1);
    EXPECT_EQ(engine->synth, nullptr);
    EXPECT_TRUE(calls.empty()) << "no part was opened";
    Port_Close(engine);
}

// An audio module hands out its object even when a codec fails to open
// (-14): the engine gives it back and plays no audio through it.
TEST_F(RoutingTest, EngineFreesAnAudioObjectItsModuleRefused)
{
    // RouteEngines is given the table's address, so the table is static and outlives the engine
    // that may still call through it.
    static zaudio_api refusing = kAudio;
    refusing.create = [](ZAudioObject* out) { return *out = reinterpret_cast<ZAudioObject>(1), -14; };
    tp5::RouteEngines(&refusing);
    PortEngine* engine = nullptr;
    ASSERT_EQ(Port_Open(&engine), 0);
    // Binding succeeds although the audio module refused: the engine goes on with the synthesizer
    // alone.
    ASSERT_EQ(Port_BindSynth(engine, &kSynth), 0);
    tp5::UnrouteEngines();
    EXPECT_EQ(Count(1, 2), 1) << "freed";
    EXPECT_EQ(Count(1, 5), 0) << "no port opened on it";
    Port_Close(engine);
    // The engine must forget the object once it has given it back. If it kept the handle, closing
    // would free it a second time and the count would be 2.
    EXPECT_EQ(Count(1, 2), 1) << "and not again";
}

// A melody's messages through a routed engine: the running bank and
// registered parameter select what a program change and data entry send,
// and master volume arrives as system exclusive.
TEST_F(RoutingTest, EngineCarriesEveryMessageThroughItsPart)
{
    // Every message starts with its delta time, and the status bytes name channel 1. Bank selects
    // and parameter numbers leave no call of their own; they are remembered until a program change
    // or data entry uses them.
    const std::vector<uint8_t> track = {
        0, 0xB1, 0, 2,  0, 0xB1, 32, 3,  0, 0xC1, 5,  // bank 2/3, program 5
        0, 0xB1, 7, 100, 0, 0xB1, 101, 0, 0, 0xB1, 100, 0, 0, 0xB1, 6, 12,  // volume, bend range 12
        0, 0xB1, 100, 1, 0, 0xB1, 6, 64, 0, 0xB1, 38, 0,  // fine tuning 64 << 7
        0, 0xB1, 100, 2, 0, 0xB1, 6, 70,  // coarse tuning 70
        0, 0xE1, 0x00, 0x50, 0, 0xD1, 33,  // bend, pressure
        0, 0xF0, 7, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0xF7,  // master volume 100
        0, 0xF7, 7, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x10, 0xF7,  // an escape, not a message
        0, 0xF0, 7, 0x7F, 0x7F, 0x04, 0x02, 0x00, 0x30, 0xF7,  // master balance 48
        0, 0xF0, 5, 0x43, 0x10, 0x4C, 0x00, 0xF7,  // a maker's own message
        0, 0x91, 60, 90, 10, 0x81, 60, 0, 0, 0xFF, 0x2F, 0};
    // The header asks for format 0, one track and 0x01F4 = 500 ticks per quarter note, which at
    // the default tempo makes a tick one millisecond. The track length is written in one byte with
    // three zeros before it, so the track has to stay below 256 bytes; it has 104 now.
    std::vector<uint8_t> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xF4, 'M', 'T', 'r', 'k', 0, 0, 0,
                                uint8_t(track.size())};
    smf.insert(smf.end(), track.begin(), track.end());

    calls.clear();
    PortEngine* engine = RoutedEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(Count(1, 5), kPorts) << "the audio module's ports opened";
    ASSERT_EQ(Port_SetData(engine, 0, PortSetData{kPortFormatSmf, smf.data(), uint32_t(smf.size()), 0}), 0);
    ASSERT_EQ(Port_Play(engine, 0), 0);
    calls.clear();
    RenderBlocks(engine, 20);
    EXPECT_GT(Count(1, 3), 0) << "the audio module renders with the synthesizer";
    // How many render calls there are depends on the block size and on when the port ends, so they
    // are taken out before the exact comparison.
    std::erase_if(calls, [](const Call& c) { return c[0] == 1 && c[1] == 3; });
    // One master volume appears although the track holds two, since the escaped one is not acted
    // on. Master settings reach both modules, synthesizer first. The maker's message arrives
    // without its 0xF0 but with the closing 0xF7, so its length is 5. The bend puts its second
    // byte on top: 0x50 << 7 = 10240.
    EXPECT_EQ(calls, (std::vector<Call>{{0, 11, 0, 1, 2005, 0},
                                        {0, 12, 0, 1, 100, 0},
                                        {0, 20, 0, 1, 12, 0},
                                        {0, 16, 0, 1, 64 << 7, 0},
                                        {0, 17, 0, 1, 70, 0},
                                        {0, 19, 0, 1, 0x50 << 7, 0},
                                        {0, 15, 0, 1, 33, 0},
                                        {0, 25, 0, 100, 0, 0},
                                        {1, 16, 0, 100, 0, 0},
                                        {0, 26, 0, 48, 0, 0},
                                        {1, 17, 0, 48, 0, 0},
                                        {0, 31, 0, 5, 0x43, 0},
                                        {0, 9, 0, 1, 60, 90},
                                        {0, 10, 0, 1, 60, 0}}));
    calls.clear();
    ASSERT_EQ(Port_Stop(engine, 0), 0);
    EXPECT_EQ(Count(0, 8), 1);
    EXPECT_EQ(Count(0, 22), 16) << "every channel's sound off";
    EXPECT_EQ(Count(1, 11), 16) << "and every audio channel's";
    calls.clear();
    Port_Tempo(engine, 0, 150);
    EXPECT_EQ(Count(1, 11), 16) << "audio stops away from the melody's own tempo";
    calls.clear();
    Port_Close(engine);
    EXPECT_EQ(Count(1, 6), kPorts);
    EXPECT_EQ(Count(1, 2), 1) << "the audio object freed";
    EXPECT_NE(std::find(calls.begin(), calls.end(), Call{1, 2, 1}), calls.end()) << "the one its module made";
}

// An operator melody through a routed engine: its data set the part up and
// reset it, as do a repeat, a seek and the melody's own reset; its audio
// controls arrive by their signatures, but not while the engine seeks.
TEST_F(RoutingTest, EngineSetsUpAndResetsTheMelodysPart)
{
    using tp5_test::Text;
    // The two bytes after 0xFF 0xFF are the length of what follows, prefix and tail included: 3
    // for a control, 7 for the audio block with its four header bytes and one byte of data. Adding
    // bytes to an event means raising its length.
    const tp5_test::Bytes track = {
        0, 0xFF, 0xFF, 0, 3, 0x71, 0x81, uint8_t(1 << 6 | 20),  // audio channel 1 volume 40
        0, 0xFF, 0xFF, 0, 3, 0x71, 0x99, 0x55,                  // no such signature
        0, 0xFF, 0xFF, 0, 7, 0x71, 0x83, uint8_t(1 << 6 | 5), 5, 0, 0, 0x12,  // an audio block on channel 1
        0, 0xFF, 0xBF, 0,                                         // the melody's reset
        0, 0x3F, 0xE1, 16, 0, 0x3F, 0xE0, 5,                      // bank 16, program 5 on channel 0
        0, 0x18, 0x30,                                            // a note
        0x40, 0xFF, 0xDF, 0};
    const tp5_test::Bytes melo = tp5_test::Melo({{"vers", Text("0300")}}, track);

    PortEngine* engine = RoutedEngine();
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(Port_SetData(engine, 0, PortSetData{kPortFormatMelody, melo.data(), uint32_t(melo.size()), 0}), 0);
    calls.clear();
    int32_t pairs[16][2] = {};
    Port_SetUpPart(engine, 0, pairs);
    EXPECT_EQ(calls.front(), (Call{0, 30, 16, 1, 0, 0})) << "the channel pairs first";
    EXPECT_EQ(Count(0, 11), 16) << "then every channel's program";
    std::vector<Call> programs;
    for (const Call& c : calls)
        if (c[0] == 0 && c[1] == 11)
            programs.push_back(c);
    EXPECT_EQ(programs[0][4], 125 * 1000) << "the melody format's bank";
    EXPECT_EQ(programs[9][4], 120 * 1000) << "the rhythm channel's";
    EXPECT_EQ(calls.back(), (Call{0, 25, 0, 127, 0, 0})) << "the engine's own level last";

    ASSERT_EQ(Port_Play(engine, 0), 0);
    calls.clear();
    RenderBlocks(engine, 1);
    std::erase_if(calls, [](const Call& c) { return c[0] == 1 && c[1] == 3; });
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], (Call{1, 14, 0, 1, 40, 0})) << "key 0x104";
    EXPECT_EQ(Count(1, 12), 1) << "key 0x109 starts a voice";
    // 16 program calls come from the reset in the track and one from the program change after it.
    // The volumes below add up the same way: one from the event and 16 from the reset.
    EXPECT_EQ(Count(0, 11), 16 + 1) << "the melody's reset resets the part";
    EXPECT_EQ(calls.back()[1], 9) << "the note last";
    EXPECT_EQ(calls[calls.size() - 2], (Call{0, 11, 0, 0, 16 * 1000 + 5, 1})) << "bank 16 is marked";
    EXPECT_EQ(Count(1, 14), 1 + 16);

    calls.clear();
    ASSERT_EQ(Port_Stop(engine, 0), 0);
    calls.clear();
    // The seek resets the part at the start and again when it passes the reset in the track, hence
    // twice 16, plus the program change. Programs have to be followed so that playing on from
    // there sounds right, while notes and audio would be heard at the wrong time.
    ASSERT_EQ(Port_Seek(engine, 0, 100), 0);
    EXPECT_EQ(Count(0, 11), 2 * 16 + 1) << "a seek starts over, and passes the reset";
    EXPECT_EQ(Count(1, 14), 2 * 16) << "but no audio control";
    EXPECT_EQ(Count(0, 9), 0) << "nor any note";

    // A transposition shifts the synthesizer's keys and holds the part's
    // audio voices back.
    calls.clear();
    // Despite the call's name, the 2 arrives as a transposition: the synthesizer's master coarse
    // tuning becomes 66, counted from a centre of 64.
    Port_ChannelMute(engine, 0, 2);
    EXPECT_EQ(calls.front(), (Call{0, 28, 0, 64 + 2, 0, 0}));
    EXPECT_EQ(Count(1, 11), 16) << "the audio stops";
    // The melody is cleared and loaded anew, and the transposition outlasts that, as its voice is
    // still held back below.
    Port_Clear(engine, 0);
    ASSERT_EQ(Port_SetData(engine, 0, PortSetData{kPortFormatMelody, melo.data(), uint32_t(melo.size()), 0}), 0);
    Port_SetUpPart(engine, 0, pairs);
    ASSERT_EQ(Port_Play(engine, 0), 0);
    calls.clear();
    RenderBlocks(engine, 1);
    EXPECT_EQ(Count(1, 8), 1) << "the block is taken";
    EXPECT_EQ(Count(1, 12), 0) << "but not played";
    Port_Close(engine);
}

// Extension events reach their handlers by the engine's signature list:
// prefix, then tail; a list of its end record alone routes none.
TEST_F(RoutingTest, ExtensionEventsFollowTheEnginesSignatureList)
{
    using tp5_test::Text;
    const tp5_test::Bytes track = {
        0, 0xFF, 0xFF, 0, 3, 0x71, 0x81, uint8_t(1 << 6 | 20),  // volume 40 by the built-in list
        0, 0xFF, 0xFF, 0, 3, 0x71, 0x99, uint8_t(1 << 6 | 21),  // volume 42 by the caller's
        0x40, 0xFF, 0xDF, 0};
    const tp5_test::Bytes melo = tp5_test::Melo({{"vers", Text("0300")}}, track);
    // A record is the prefix length and bytes, the tail length and bytes, and the key to raise.
    // The list ends with a record of zeros. The caller's list replaces the built-in one and does
    // not add to it, so the first event is no longer recognised and only 42 is expected.
    const PortSignature callers[] = {{1, {0x71}, 1, {0x99}, 0x104}, {0, {}, 0, {}, 0}};
    const PortSignature none[] = {{0, {}, 0, {}, 0}};
    struct Row {
        const char* what;
        const PortSignature* list;
        std::vector<int32_t> volumes;
    } rows[] = {{"built in", Port_BuiltInSignatures(), {40}},
                {"the caller's", callers, {42}},
                {"an empty list", none, {}},
                {"no list", nullptr, {}}};
    for (const Row& row : rows) {
        PortEngine* engine = RoutedEngine();
        ASSERT_NE(engine, nullptr);
        Port_SetSignatures(engine, row.list);
        ASSERT_EQ(Port_SetData(engine, 0, PortSetData{kPortFormatMelody, melo.data(), uint32_t(melo.size()), 0}), 0);
        int32_t pairs[16][2] = {};
        Port_SetUpPart(engine, 0, pairs);
        ASSERT_EQ(Port_Play(engine, 0), 0);
        // Setting the part up sends default volumes on the same slot, so the list is cleared after
        // it and before rendering.
        calls.clear();
        RenderBlocks(engine, 1);
        std::vector<int32_t> volumes;
        for (const Call& c : calls)
            if (c[0] == 1 && c[1] == 14 && c[3] == 1)
                volumes.push_back(c[4]);
        EXPECT_EQ(volumes, row.volumes) << row.what;
        Port_Close(engine);
    }
}

// A melody's resources play on its audio channels, with the parameters of
// their headers; its 3D assignments route audio and synthesizer channels.
TEST_F(RoutingTest, EnginePlaysTheMelodysResourcesAndAssigns3D)
{
    using tp5_test::Text;
    // The 11 counts the header bytes after it: two for the kind and flags, and a chunk with a
    // length of 3 that holds 8 kHz, 4 bits and one channel. The sound data follow, and 1000 bytes
    // of them last 250 ms, the duration expected below.
    tp5_test::Bytes resource = {0, 11, 0x81, 0x04, 'a', 'd', 'p', 'm', 0, 3, 8, 4, 1};
    resource.resize(resource.size() + 1000, 0x11);
    // In an assignment the top two bits are the channel, 0x20 picks the audio channel over the
    // synthesizer's, and the low bits are the source. Source 1 comes out as bus 3 and source 0 as
    // bus 2. A resource that does not exist is passed over without touching a slot.
    const tp5_test::Bytes track = {
        0, 0x7F, 0x90, uint8_t(0x20 | 1),       // audio channel 0 to source 1
        0, 0x7F, 0x90, uint8_t(1 << 6 | 0),     // synthesizer channel 1 to source 0
        0, 0x7F, 0x00, uint8_t(1 << 6 | 0),     // resource 0 on audio channel 1
        0, 0x7F, 0x00, uint8_t(1 << 6 | 1),     // no resource 1
        0x40, 0xFF, 0xDF, 0};
    const tp5_test::Bytes melo =
        tp5_test::Melo({{"vers", Text("0400")}, {"ainf", {1}}, {"thrd", {2}}}, track, {resource});
    PortEngine* engine = RoutedEngine();
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(Port_SetData(engine, 0, PortSetData{kPortFormatMelody, melo.data(), uint32_t(melo.size()), 0}), 0);
    Port_SetUpPart(engine, 0, nullptr);
    ASSERT_EQ(Port_Play(engine, 0), 0);
    calls.clear();
    RenderBlocks(engine, 1);
    std::erase_if(calls, [](const Call& c) { return c[0] == 1 && c[1] == 3; });
    EXPECT_EQ(calls, (std::vector<Call>{{1, 7, 0, 0, 0 | 3 << 8, 0},
                                        {0, 7, 0, 0, 1, 2000},
                                        {1, 9, 0, 0, 0, 0},
                                        {1, 8, 0, 0, kZAudioMelodyAdpcm, 2},
                                        {1, 12, 0, 1, 0, 127 * 10000 + 250}}));
    EXPECT_EQ(lastData.rate, 8000);
    EXPECT_EQ(lastData.bits, 4);
    EXPECT_EQ(lastData.channels, 1);
    EXPECT_EQ(lastData.length, 1000);
    Port_Close(engine);
}

// A part starts with its format's channel defaults.
TEST_F(RoutingTest, ResetDefaultsFollowTheFormat)
{
    const std::vector<uint8_t> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xF4,
                                      'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
    const tp5_test::Bytes melo = tp5_test::Melo({{"vers", tp5_test::Text("0400")}}, {0, 0x18, 0x30, 0x40, 0xFF, 0xDF, 0});
    const struct {
        int32_t format;
        const std::vector<uint8_t>& data;
        // The two defaults that differ between the formats: volume 100 and bank 121 against volume
        // 127 and bank 125.
        int32_t volume, bank;
    } rows[] = {{kPortFormatSmf, smf, 100, 121}, {kPortFormatMelody, melo, 127, 125}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.format);
        PortEngine* engine = RoutedEngine();
        ASSERT_NE(engine, nullptr);
        ASSERT_EQ(Port_SetData(engine, 0, PortSetData{row.format, row.data.data(), uint32_t(row.data.size()), 0}), 0);
        calls.clear();
        Port_SetUpPart(engine, 0, nullptr);
        // The first channel and the rhythm channel, with its drum bank.
        for (const int32_t channel : {0, 9}) {
            // Slots 11 to 21 are the synthesizer's channel settings and carry the channel in c[3].
            // The comparison fixes their order as well, with the program last. The rhythm channel
            // gets bank 120 in both formats, logged as 120000.
            std::vector<Call> sent;
            for (const Call& c : calls)
                if (c[0] == 0 && c[1] >= 11 && c[1] <= 21 && c[3] == channel)
                    sent.push_back(c);
            const int32_t bank = channel == 9 ? 120 : row.bank;
            EXPECT_EQ(sent, (std::vector<Call>{{0, 18, 0, channel, 0, 0},
                                               {0, 12, 0, channel, row.volume, 0},
                                               {0, 13, 0, channel, 64, 0},
                                               {0, 20, 0, channel, 2, 0},
                                               {0, 19, 0, channel, 8192, 0},
                                               {0, 21, 0, channel, 0, 0},
                                               {0, 11, 0, channel, bank * 1000, 0}}))
                << channel;
        }
        EXPECT_EQ(Count(1, 14), 16) << "the audio channels' volumes";
        Port_Close(engine);
    }
}

// With an extension of two bytes, a resource event's second byte is its
// velocity, and one whose top bits are set plays nothing.
TEST_F(RoutingTest, ResourceEventsTakeTheirVelocity)
{
    tp5_test::Bytes resource = {0, 11, 0x80, 0, 'a', 'd', 'p', 'm', 0, 3, 8, 4, 1, 0x11, 0x22};
    // The low six bits are doubled, so 0x20 is velocity 64. With 0xC0 added the event starts
    // nothing, and its velocity is then not looked at.
    const struct {
        uint8_t second;
        int32_t starts, velocity;
    } rows[] = {{0x20, 1, 64}, {0xC0 | 0x20, 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.second));
        const tp5_test::Bytes track = {0, 0x7F, 0x00, 0, row.second, 0x40, 0xFF, 0xDF, 0};
        const tp5_test::Bytes melo = tp5_test::Melo(
            {{"vers", tp5_test::Text("0400")}, {"exst", {0, 1}}, {"ainf", {1}}}, track, {resource});
        PortEngine* engine = RoutedEngine();
        ASSERT_NE(engine, nullptr);
        ASSERT_EQ(Port_SetData(engine, 0, PortSetData{kPortFormatMelody, melo.data(), uint32_t(melo.size()), 0}), 0);
        ASSERT_EQ(Port_Play(engine, 0), 0);
        calls.clear();
        RenderBlocks(engine, 1);
        EXPECT_EQ(Count(1, 12), row.starts);
        for (const Call& c : calls) {
            if (c[0] == 1 && c[1] == 12) {
                // The division drops the duration that shares the field. It gives the true
                // velocity as long as the duration is not negative; -1 would make 64 read as 63.
                // Two bytes of 4-bit data at 8000 Hz last half a millisecond, far from reaching
                // the next 10000.
                EXPECT_EQ(c[5] / 10000, row.velocity);
            }
        }
        Port_Close(engine);
    }
}

// The melody's "thrd" chunk places channels on 3D sources once the part is
// set up: the first source placed on a channel holds, sources past the
// count and data older than version 4 place none, and a pair beyond the
// channels and the assignments, wherever it stands, voids them all.
TEST_F(RoutingTest, MelodysThreeDMapsFollowTheSetUp)
{
    // Synthesizer channel 3 on source 1, which is bus 3, and audio channel 5 on source 0, which is
    // bus 2.
    const std::vector<Call> placed = {{0, 7, 0, 0, 3, 3000}, {1, 7, 0, 0, 5 | 2 << 8, 0}};
    // The first byte of thrd is the number of sources, and pairs of channel and assignment follow.
    // In the first row 7, 2 names a source past the count, and 3, 0 comes too late for channel 3.
    // In the fourth, 15, 64 exceeds the assignments but not the channels, so it voids nothing and
    // places channel 15 on source 0. It is listed first yet sent second, as calls go out by
    // channel. The last row shows that a source past the count does not take up its channel.
    const struct {
        const char* version;
        tp5_test::Bytes thrd;
        std::vector<Call> routed;
    } rows[] = {{"0400", {2, 7, 2, 3, 1, 3, 0, 5, 0x20}, placed},
                {"0300", {2, 3, 1, 5, 0x20}, {}},
                {"0400", {2, 16, 64, 3, 1, 5, 0x20}, {}},
                {"0400", {2, 15, 64, 3, 1}, {{0, 7, 0, 0, 3, 3000}, {0, 7, 0, 0, 15, 2000}}},
                {"0400", {2, 3, 1, 16, 64}, {}},
                {"0400", {2, 3, 2, 3, 1}, {{0, 7, 0, 0, 3, 3000}}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.version << " " << row.thrd.size());
        const tp5_test::Bytes melo = tp5_test::Melo({{"vers", tp5_test::Text(row.version)}, {"thrd", row.thrd}},
                                                    {0, 0x18, 0x30, 0x40, 0xFF, 0xDF, 0});
        PortEngine* engine = RoutedEngine();
        ASSERT_NE(engine, nullptr);
        ASSERT_EQ(Port_SetData(engine, 0, PortSetData{kPortFormatMelody, melo.data(), uint32_t(melo.size()), 0}), 0);
        calls.clear();
        Port_SetUpPart(engine, 0, nullptr);
        // After the reset, which ends with the engine's own level.
        const auto level = std::find_if(calls.rbegin(), calls.rend(), [](const Call& c) { return c[0] == 0 && c[1] == 25; });
        std::vector<Call> routed;
        // The base of a reverse iterator is the element after the one found, so the loop starts
        // right behind the last level call. That leaves out the slot 7 records which the set-up
        // itself sends for each channel.
        for (auto c = level.base(); c != calls.end(); ++c)
            if ((*c)[1] == 7)
                routed.push_back(*c);
        EXPECT_EQ(routed, row.routed);
        Port_Close(engine);
    }
}

}  // namespace

namespace {

// The melody's own audio blocks through the audio module that plays them:
// each form decodes with its codec and sounds on the dry bus.
TEST(RoutingAudio, AudioBlocksSoundThroughTheAudioModule)
{
    // Declared first so that it is destroyed last: the table, the object and the part all use code
    // inside the loaded library. Only the audio side is real here; the synthesizer is still the
    // recording one.
    plat::Library module;
    ASSERT_TRUE(module.load(NX_BIN_DIR "/Conf/pcmpipe.so")) << module.error();
    const auto entry = module.function<ZAudioEntryProc>("zaudio_entry");
    ASSERT_NE(entry, nullptr);
    const zaudio_api* audio = entry();
    ZAudioObject object = nullptr;
    ASSERT_EQ(audio->create(&object), 0) << "all four codecs open";
    // The part does not open its own port, so port 0 is opened by hand, and it matches the part
    // number 0 given below.
    ASSERT_EQ(audio->openPort(object, 0), 0);
    tp5::PartRouting part{&kSynth, nullptr, audio, object, 0};

    // Appends 256 bytes of one value to a header. The header is taken by value, so it can be
    // extended and returned.
    auto block = [](std::vector<uint8_t> head, uint8_t fill) {
        head.resize(head.size() + 256, fill);
        return head;
    };
    const struct {
        const char* form;
        int32_t key;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"outside codec, started by 0x401", 0x400, block({7, 0x00, 0x1F, 0x40}, 0xF0)},
        {"tone generator ADPCM at 8000 Hz", 2, block({uint8_t(1 << 6 | 8), 5, 0, 0}, 0x71)},
        {"melody ADPCM at 32000 Hz", 0x106, block({uint8_t(2 << 6 | 9), 20, 0, 0, 0, 0x03, 0xE8}, 0x5A)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.form);
        part.TrackEvent(row.key, row.bytes.data(), int32_t(row.bytes.size()));
        // This form is just loaded by its event and would stay silent, while the other two start
        // by themselves.
        if (row.key == 0x400) {
            const uint8_t start[] = {0x00, 7, 100};  // start audio on channel 0, slot 7
            part.TrackEvent(0x401, start, sizeof start);
        }
        std::vector<int32_t> bus(10 * 256);
        int32_t* buses[10];
        for (int b = 0; b < 10; ++b)
            buses[b] = bus.data() + b * 256;
        int64_t energy = 0;
        for (int n = 0; n < 8; ++n) {
            // The buffers are cleared before each render, so the sum holds what that render put
            // there and nothing from the block before.
            std::fill(bus.begin(), bus.end(), 0);
            audio->render(object, buses);
            // The first 256 samples are bus 0. They are widened to 64 bits before abs, because the
            // smallest 32-bit value has no positive counterpart, and the sum over eight blocks
            // could pass 32 bits.
            for (int i = 0; i < 256; ++i)
                energy += std::abs(int64_t(bus[size_t(i)]));
        }
        EXPECT_GT(energy, 0);
        // A voice still sounding from this row would give the next one its energy, and a codec
        // that stays silent would go unnoticed.
        for (int c = 0; c < 16; ++c)
            audio->stopChannel(object, 0, c);
    }
    // The port is closed before its object is freed, and both happen while the library is still
    // loaded.
    audio->closePort(object, 0);
    audio->free(object);
}

}  // namespace
