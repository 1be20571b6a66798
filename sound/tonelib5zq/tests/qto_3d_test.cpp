// The Qto sequencer's 3D sources and extra voices: melodies with a "thrd"
// chunk and 3D events played through the sequencer into 3D instances of
// the engine, read back from the instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "sound/tonelib5zq/dls_handler.h"
#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_3d.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/midi_state.h"
#include "sound/tonelib5zq/qto_sequencer.h"
#include "sound/tonelib5zq/tests/midi_stream.h"
#include "sound/tonelib5zq/zap_driver.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A version-4 melody of one track whose "thrd" chunk is `thrd`.
Bytes Melody(const Bytes& thrd, const Bytes& track, char major = '4') { return QtoFile({track}, major, thrd); }

Bytes Note(uint8_t delta) { return {delta, 9, 3}; }
Bytes Assign(uint8_t delta, uint8_t y) { return {delta, 0x7F, 0x90, y}; }
Bytes Move(uint8_t delta, uint8_t source, uint8_t distance, uint8_t azimuth, uint8_t elevation, uint16_t ticks)
{
    return {delta, 0x7F, 0xF0, 0, 6, source, distance, azimuth, elevation, uint8_t(ticks >> 8), uint8_t(ticks)};
}
Bytes Tempo(uint8_t delta, uint8_t x, uint8_t y) { return {delta, 0xFF, x, y}; }
const Bytes kEnd = {0, 0xFF, 0xDF, 0};

// Extra voice `voice` on (part 3, with a program) or off.
Bytes ExtraVoice(uint8_t delta, uint8_t voice, bool on, uint8_t clearBits = 0)
{
    const uint8_t b2 = uint8_t((on ? 0x80 : 0) | voice | clearBits);
    return QtoExclusive(delta, {0x71, 0x40, b2, 0x01, 0x02, 0x80, 52, 3, 0xC0 | 10, 0x45, 0x41, 0x02, 0x03});
}

class QtoThreeDTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zap_DriverSelect(kZapDriverTable, 0, 900, true);
        EngineConfig_Reset();
        EngineConfiguration& config = Engine_Configuration();
        config.timeSource = 1;
        // A listener slot and seven for sources.
        config.counts[0] = {4, 8};
        config.counts[1] = {8, 8};
        ASSERT_EQ(Engine_Start(2, 0), 1);
        ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &player), 1);
    }
    void TearDown() override { Engine_Stop(); }

    // Parses and loads the melody with `sources` 3D instances given to the
    // sequencer (in place of those of the last load).
    bool Load(const Bytes& data, int32_t sources)
    {
        for (ComponentInstance*& instance : instances)
            if (instance) {
                Component_Close(instance);
                instance = nullptr;
            }
        file = data;
        MidiEnc_Init(encoder);
        MidiState_Init(state, kMidiTypeMelody, &encoder);
        context = QtoPlayContext{};
        context.channelState = &state;
        context.output = &encoder.ring;
        melody = QtoMelody{};
        if (Qto_Parse(file.data(), uint32_t(file.size()), &melody, nullptr) != 1)
            return false;
        for (int32_t i = 0; i < sources; ++i) {
            int32_t node = 1;
            if (Component_Open(player, 8, &node, &instances[i]) != 1 ||
                Qto_SetResource(context, 8, instances[i]) != 1)
                return false;
        }
        Qto_Load(context, melody);
        Qto_Prepare(context, 0);
        return true;
    }
    int32_t Play()
    {
        int32_t status = 0;
        RunToEnd(encoder, [&] { return Qto_Fill(context); }, &status);
        return status;
    }
    ThreeDState StateOf(ComponentInstance* instance)
    {
        ThreeDState s{};
        EXPECT_EQ(Send_3DOperation(instance, k3DQuery, &s), 1);
        return s;
    }
    ThreeDState Source(int32_t i) { return StateOf(instances[i]); }
    // Where a source placed at once at (distance, azimuth, elevation) is
    // heard: what a movement there must end at.
    Polar3D Placed(int32_t distance, int32_t azimuth, int32_t elevation)
    {
        int32_t node = 1;
        ComponentInstance* reference = nullptr;
        EXPECT_EQ(Component_Open(player, 8, &node, &reference), 1);
        ThreeDPosition at{0, {int16_t(distance), int16_t(azimuth), int16_t(elevation)}, 0};
        EXPECT_EQ(Send_3DOperation(reference, k3DSetSource, &at), 1);
        const Polar3D polar = StateOf(reference).polar;
        Component_Close(reference);
        return polar;
    }

    ComponentInstance* player = nullptr;
    ComponentInstance* instances[kQtoThreeDSources] = {};
    Bytes file;
    QtoMelody melody;
    MidiEncoder encoder;
    MidiState state;
    QtoPlayContext context;
};

uint64_t Bit(int32_t channel) { return uint64_t(1) << channel; }

bool SamePolar(const Polar3D& a, const Polar3D& b)
{
    return a.distance == b.distance && a.azimuth == b.azimuth && a.elevation == b.elevation;
}

// The "thrd" maps attach their channels; movements wait for the next step
// of time; an assignment moves a channel; a tempo change scales what moves.
TEST_F(QtoThreeDTest, AMelodysSourcesAreMovedAssignedAndTimeScaled)
{
    // Tone channel 0 on source 0, 1 on 1, sample channel 2 on source 2; a
    // pair for source 5 is past the count of three.
    const Bytes thrd = {3, 0, 0x00, 1, 0x01, 2, 0x22, 3, 0x05};
    const Bytes track = Cat({Move(0, 0, 100, 158, 128, 100), Move(0, 1, 50, 128, 158, 10), Note(5),
                             Assign(0, 0x02), Assign(0, 0xBF), Move(0, 2, 20, 128, 128, 40),
                             Tempo(0, 0xC2, 125), kEnd});
    ASSERT_TRUE(Load(Melody(thrd, track), 3));
    EXPECT_EQ(Source(0).channels, Bit(0)) << "the load attaches every mapped channel";
    EXPECT_EQ(Source(2).channels, Bit(k3DSampleChannels + 2));
    EXPECT_EQ(Play(), kQtoEnded);

    const ThreeDState first = Source(0);
    EXPECT_TRUE(SamePolar(first.polar, Placed(500, 90, 0))) << "committed at the note's step of time";
    EXPECT_EQ(first.moving.durationMs, 100 * 10 * 2) << "100 ticks of 10 ms, then at half the speed";
    EXPECT_EQ(first.channels, 0u) << "channel 0 went to source 2";
    EXPECT_TRUE(SamePolar(Source(1).polar, Placed(250, 0, 90)));
    EXPECT_EQ(Source(1).channels, Bit(1));
    const ThreeDState third = Source(2);
    EXPECT_EQ(third.channels, Bit(0)) << "sample channel 2 (part 2) went to none (31)";
    EXPECT_TRUE(third.queued.set) << "no time passed after its movement";
    EXPECT_EQ(third.queued.durationMs, 40 * 10 * 2);
    EXPECT_TRUE(SamePolar(third.polar, Placed(1275, 0, 0))) << "where the first fill put it";
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Source(i).timeScale, 200) << i;

    // Rewind applies the maps again: every source back at the start, the
    // channels as the melody gave them.
    Qto_Rewind(context);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(SamePolar(Source(i).polar, Placed(1275, 0, 0))) << i;
        EXPECT_FALSE(Source(i).queued.set) << i;
    }
    EXPECT_EQ(Source(0).channels, Bit(0));
    EXPECT_EQ(Source(2).channels, Bit(k3DSampleChannels + 2));
}

// The movement's codes at their edges, and the events that move nothing.
TEST_F(QtoThreeDTest, MovementCodesAndTheMovementsIgnored)
{
    struct Row {
        uint8_t source, distance, azimuth, elevation;
        int32_t expectDistance, expectAzimuth, expectElevation;
        bool moves;
    };
    const Row rows[] = {
        {0, 200, 67, 128, 1000, -180, 0, true},   {0, 200, 68, 128, 1000, -180, 0, true},
        {0, 200, 69, 128, 1000, -177, 0, true},   {0, 200, 187, 128, 1000, 177, 0, true},
        {0, 200, 188, 128, 1000, 177, 0, true},   {0, 200, 186, 128, 1000, 174, 0, true},
        {0, 200, 128, 97, 1000, 0, -90, true},    {0, 200, 128, 98, 1000, 0, -90, true},
        {0, 200, 128, 99, 1000, 0, -87, true},    {0, 200, 128, 158, 1000, 0, 90, true},
        {0, 200, 128, 159, 1000, 0, 90, true},    {0, 200, 128, 157, 1000, 0, 87, true},
        {0, 255, 128, 128, 1275, 0, 0, true},     {0, 1, 128, 128, 5, 0, 0, true},
        {7, 200, 158, 128, 0, 0, 0, false},       {2, 200, 158, 128, 0, 0, 0, false},
        {0x20, 200, 158, 128, 0, 0, 0, false},
    };
    for (const Row& r : rows) {
        const Bytes track = Cat({Move(0, r.source, r.distance, r.azimuth, r.elevation, 10), Note(1), kEnd});
        ASSERT_TRUE(Load(Melody({2}, track), 3));
        Play();
        const Polar3D want = r.moves ? Placed(r.expectDistance, r.expectAzimuth, r.expectElevation)
                                     : Placed(1275, 0, 0);
        EXPECT_TRUE(SamePolar(Source(0).polar, want))
            << int(r.source) << " " << int(r.distance) << " " << int(r.azimuth) << " " << int(r.elevation);
        EXPECT_TRUE(SamePolar(Source(1).polar, Placed(1275, 0, 0)));
        EXPECT_FALSE(Source(2).queued.set) << "given, but past the melody's two";
    }

    // A melody before version 4 has no 3D.
    const Bytes moved = Cat({Move(0, 0, 200, 158, 128, 10), Note(1), kEnd});
    ASSERT_TRUE(Load(Melody({2}, moved, '3'), 2));
    Play();
    EXPECT_EQ(context.threeDUsable, 0);
    EXPECT_EQ(Source(0).polar.distance, 0) << "never placed";
}

// The time scale is the new tick length over the old, in percent, within
// 1..10000.
TEST_F(QtoThreeDTest, ATempoChangeGivesTheSourcesItsClampedRatio)
{
    struct Row {
        Bytes tempos;
        int32_t scale;
    };
    const Row rows[] = {
        {Tempo(0, 0xC2, 125), 200},                               // 20000 over 10000 microseconds
        {Tempo(0, 0xBC, 39), 125},                                // tempo 100: 12500
        {Cat({Tempo(0, 0xCE, 255), Tempo(0, 0xC0, 20)}), 10000},  // 500000 over 245
        {Cat({Tempo(0, 0xC0, 20), Tempo(0, 0xCE, 255)}), 1},      // 245 over 500000
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(Load(Melody({1}, Cat({r.tempos, Note(1), kEnd})), 1));
        Play();
        EXPECT_EQ(Source(0).timeScale, r.scale);
    }
}

// An extra voice takes its channel's source, follows the channel to
// another and releases it when it goes off; a message with a bit that must
// be clear is not taken.
TEST_F(QtoThreeDTest, AnExtraVoiceTakesAndReleasesItsChannelsSource)
{
    const Bytes thrd = {2, 3, 0x01};  // tone channel 3 on source 1
    const uint64_t voices = Bit(k3DExtraVoices) | Bit(k3DExtraVoices + 2);
    const Bytes on = Cat({ExtraVoice(0, 0, true), ExtraVoice(0, 2, true), ExtraVoice(0, 1, true, 0x04), Note(1)});
    ASSERT_TRUE(Load(Melody(thrd, Cat({on, kEnd})), 2));
    Play();
    EXPECT_EQ(Source(1).channels, Bit(3) | voices);
    EXPECT_EQ(Source(0).channels, 0u);
    EXPECT_TRUE(state.extraVoices[2].on);
    EXPECT_EQ(state.extraVoices[2].channel, 3);
    EXPECT_EQ(state.extraVoices[2].value, 0x0102);
    EXPECT_EQ(state.extraVoices[2].level, 20);
    EXPECT_EQ(state.extraVoices[2].settings[0], -10);
    EXPECT_EQ(state.extraVoices[2].settings[1], -(1 << 6 | 2));
    EXPECT_EQ(state.extraVoices[2].settings[2], 6);
    // The voice's program on its channel, with bank 52's select and flag.
    EXPECT_EQ(state.block.channels[3].program, 3);
    EXPECT_EQ(state.block.channels[3].bank, 121);
    EXPECT_EQ(state.block.channels[3].mode, 0);
    EXPECT_FALSE(state.extraVoices[1].on);

    // Channel 3 assigned to source 0 (part 3): the voice goes with it.
    ASSERT_TRUE(Load(Melody(thrd, Cat({on, Assign(0, 0xC0), Note(1), kEnd})), 2));
    Play();
    EXPECT_EQ(Source(0).channels, Bit(3) | voices);
    EXPECT_EQ(Source(1).channels, 0u);

    // Off releases the voice and its source; so does a rewind.
    ASSERT_TRUE(Load(Melody(thrd, Cat({on, ExtraVoice(0, 2, false), Note(1), kEnd})), 2));
    Play();
    EXPECT_EQ(Source(1).channels, Bit(3) | Bit(k3DExtraVoices));
    EXPECT_FALSE(state.extraVoices[2].on);
    ASSERT_TRUE(Load(Melody(thrd, Cat({on, kEnd})), 2));
    Play();
    ASSERT_EQ(Source(1).channels, Bit(3) | voices);
    Qto_Rewind(context);
    EXPECT_EQ(Source(1).channels, Bit(3));
}

// Every extra-voice message the sequencer takes is kept, whole, with the
// melody's effect state; one it refuses is not.
TEST_F(QtoThreeDTest, AcceptedExtraVoiceMessagesAreKeptWithTheEffectState)
{
    const Bytes settings = {0x71, 0x41, 0xC1, 100, 0x85};  // part 3
    struct Row {
        const char* name;
        Bytes event;
        uint16_t key;
        bool kept;
        char major = '4';
    } rows[] = {
        {"a voice on", ExtraVoice(0, 2, true), 0x4002, true},
        {"a voice off", ExtraVoice(0, 1, false), 0x4001, true},
        {"a voice with a bit that must be clear", ExtraVoice(0, 1, true, 0x04), 0x4001, false},
        {"settings", QtoExclusive(0, settings), 0x4103, true},
        {"settings with bit 1 of byte 2", QtoExclusive(0, {0x71, 0x41, 0xC3, 100, 0x85}), 0x4103, false},
        {"settings with a value past 127", QtoExclusive(0, {0x71, 0x41, 0xC1, 0x80, 0x85}), 0x4103, false},
        {"settings too short", QtoExclusive(0, {0x71, 0x41, 0xC1, 100}), 0x4103, false},
        {"settings of version 5, maker 0x01", QtoExclusive(0, {0x01, 0x41, 0xC1, 100, 0x85}), 0x4103, true, '5'},
        {"settings of version 5, maker 0x71", QtoExclusive(0, settings), 0x4103, false, '5'},
        {"settings of version 3", QtoExclusive(0, settings), 0x4103, false, '3'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Load(Melody({0}, Cat({row.event, Note(1), kEnd}), row.major), 0));
        DlsHandler dls;
        Dls_Open(dls, &encoder, 0);
        MidiInstrumentBlock block;
        MidiInstr_Init(block, 0);
        MidiInstr_SetHandler(block, &dls);
        context.instruments = &block;
        Play();
        const DlsEffectRecord* record = Dls_FindEffect(dls, row.key);
        ASSERT_EQ(record != nullptr, row.kept);
        if (record) {
            const Bytes& event = row.event;
            EXPECT_TRUE(std::equal(record->message, record->message + record->length, event.end() - record->length));
        }
    }
}

}  // namespace
