// Delay voices echo a channel with transformed levels and bend; the
// real-time port queues register pairs.
#include <gtest/gtest.h>

#include <vector>

#include "sound/tonelib5zq/engine_delay.h"
#include "sound/tonelib5zq/tests/midi_stream.h"

namespace {

// A delay voice opened with `argument`, writing into a fresh encoder.
void OpenWritingTo(MidiEncoder& encoder, DelayVoice& voice, int32_t argument)
{
    // The encoder is set up first because the voice keeps its address and writes through it in
    // later calls, so the encoder must outlive the voice.
    MidiEnc_Init(encoder);
    Delay_Open(voice, argument, &encoder);
}

// A record that echoes `source` after `delay` ticks at `factor` / 127 of its volume.
DelayRecord EchoOf(uint8_t source, uint32_t delay, uint8_t factor)
{
    return DelayRecord{.active = true, .delay = delay, .sourceChannel = source, .volumeFactor = factor};
}

TEST(DelayVoiceTest, BendVolumeAndOffsetsAreTransformed)
{
    // The results fit an output bend range of 24 semitones around 8192, with detune in hundredths
    // of a semitone. A full bend over 2 semitones gives 8192 + 8191 x 2 / 24 = 8874, and 75 of
    // detune adds 8192 x 75 / 2400 = 256. The last two rows go past the ends and are held at 16383
    // and 0.
    struct Row {
        int32_t bend, range, detune, out;
    } rows[] = {{8192, 2, 0, 8192}, {16383, 2, 0, 8874}, {8192, 2, 75, 8448}, {0, 2, 0, 7510},
                {8192, 2, -75, 7936}, {16383, 24, 3000, 16383}, {0, 24, -3000, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(Delay_Bend(row.bend, row.range, row.detune), row.out)
            << row.bend << " range " << row.range << " detune " << row.detune;
    EXPECT_EQ(Delay_Volume(127, 64), 64);
    EXPECT_EQ(Delay_Offset(120, 20), 127);
    EXPECT_EQ(Delay_Offset(10, -20), 0);
    EXPECT_EQ(Delay_Offset(64, -4), 60);
}

TEST(DelayVoiceTest, SourceEventsAreEchoedOnTheOutputChannelAfterTheDelay)
{
    MidiEncoder encoder;
    DelayVoice voice;
    OpenWritingTo(encoder, voice, 3);
    DelayRecord record = EchoOf(2, 100, 64);
    record.sourceRange = 2;
    // The voice was opened with 3, and the channel that comes back is 3 in the second bank, 0x10 |
    // 3.
    EXPECT_EQ(Delay_Set(voice, record), 0x13);
    const std::vector<StreamCommand> set = ParseStream(DrainRing(encoder.ring), 0);
    ASSERT_FALSE(set.empty());
    EXPECT_EQ(set[0].code, 0x07) << "the switch to the second channel bank";
    // The echo's bend range has to be 24, since the bend values are scaled for it. The command's
    // place in the setup is left open.
    bool range24 = false;
    for (const StreamCommand& c : set)
        range24 = range24 || (c.code == 0xF3 && c.args == std::vector<uint8_t>{0, 24});
    EXPECT_TRUE(range24);

    // Each record passes the filter, then is written, as in the handler;
    // the echoes come out at their own time, the source keeps its own.
    const auto pass = [&](MidiEventRecord r) {
        // The filter may write echoes that fall due before this record, and then shortens the
        // record's delta. The note off at tick 205 follows echoes at 105, so it is written 100
        // ticks after them and not 200.
        Delay_Filter(voice, r);
        MidiEnc_Event(encoder, r);
    };
    pass({kMidiChannelVolume, 2, 5, 127});
    pass({kMidiNoteOn, 2, 0, 60 << 8 | 90});
    pass({kMidiNoteOn, 4, 0, 62 << 8 | 90});  // another channel
    // The two seven-bit halves make 16383, which a source range of 2 turns into the 8874 checked
    // below.
    pass({kMidiPitchBend, 2, 0, 0x7F << 8 | 0x7F});
    pass({kMidiNoteOff, 4, 200, 62 << 8});
    // This lands at tick 215, so its echo is due at 315. No later record reaches that time, and
    // the echo stays queued until the flush.
    pass({kMidiNoteOff, 2, 10, 60 << 8});
    std::vector<StreamCommand> stream;
    for (const StreamCommand& c : ParseStream(DrainRing(encoder.ring), 0))
        if (c.code != 0x07)
            stream.push_back(c);
    struct Row {
        uint32_t tick;
        uint8_t code;
    } rows[] = {{5, 0x32},   {5, 0x92},   {5, 0x94}, {5, 0xE2},
                {105, 0x33}, {105, 0x93}, {105, 0xE3}, {205, 0x84}, {215, 0x82}};
    ASSERT_EQ(stream.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(stream[i].tick, rows[i].tick) << i;
        EXPECT_EQ(stream[i].code, rows[i].code) << i;
    }
    EXPECT_EQ(stream[4].args[0], 64) << "volume x 64 / 127";
    EXPECT_EQ(stream[6].args[0] << 7 | stream[6].args[1], 8874);
    Delay_Flush(voice);
    const std::vector<StreamCommand> tail = ParseStream(DrainRing(encoder.ring), 0);
    ASSERT_EQ(tail.size(), 2u) << "the bank switch and the last note off's echo";
    EXPECT_EQ(tail[1].code, 0x83);
    EXPECT_EQ(tail[1].tick, 100u) << "100 ticks after the source's note off";

    // Without a program of its own the voice takes the source's.
    pass({kMidiBankProgram, 2, 0, 1u << 24 | 33 << 16 | 121 << 8});
    // Drops the program event's own bytes, so the commands parsed next come from Delay_Set alone.
    DrainRing(encoder.ring);
    Delay_Set(voice, record);
    const std::vector<StreamCommand> again = ParseStream(DrainRing(encoder.ring), 0);
    bool program33 = false, bank121 = false;
    for (const StreamCommand& c : again) {
        program33 = program33 || (c.code == 0x23 && c.args[0] == 33);
        bank121 = bank121 || (c.code == 0x13 && c.args[0] == 121);
    }
    EXPECT_TRUE(program33);
    EXPECT_TRUE(bank121);
}

// Echoes wait in a queue of 96; one more is dropped, and the queue still
// comes out whole and in order.
TEST(DelayVoiceTest, AFullQueueDropsTheNewestEcho)
{
    MidiEncoder encoder;
    DelayVoice voice;
    OpenWritingTo(encoder, voice, 0);
    const DelayRecord record = EchoOf(0, 1000, 127);
    Delay_Set(voice, record);
    DrainRing(encoder.ring);
    for (int32_t i = 0; i < kDelayEchoes + 1; ++i) {
        // The value is the event's number, which shows later which echo was lost. The source ends
        // at tick 97 and the first echo is due at 1001, so no echo leaves the queue and each delta
        // stays 1.
        MidiEventRecord r{kMidiChannelVolume, 0, 1, uint32_t(i)};
        Delay_Filter(voice, r);
        EXPECT_EQ(r.delta, 1u);
    }
    EXPECT_EQ(voice.echoCount, kDelayEchoes);
    std::vector<uint8_t> values;
    uint32_t last = 0;
    Delay_Flush(voice);
    for (const StreamCommand& c : ParseStream(DrainRing(encoder.ring), 0))
        if (c.code == 0x30) {
            values.push_back(c.args[0]);
            last = c.tick;
        }
    ASSERT_EQ(values.size(), size_t(kDelayEchoes));
    EXPECT_EQ(values.front(), 0);
    EXPECT_EQ(values.back(), kDelayEchoes - 1) << "the 97th was dropped";
    // The last echo kept belongs to the event at tick 96 and is due at 1096. Counted from the
    // source's end at 97, that is 999.
    EXPECT_EQ(last, uint32_t(kDelayEchoes - 1 + 1000 - (kDelayEchoes + 1) + 1)) << "each at its own time";
    EXPECT_EQ(voice.echoCount, 0);
}

bool refuse = false;
bool Collect(const uint8_t* bytes, uint32_t length, void* user)
{
    // Refusing before the buffer is touched leaves the output empty, so the bytes compared later
    // come from the second flush alone.
    if (refuse)
        return false;
    auto* out = static_cast<std::vector<uint8_t>*>(user);
    out->insert(out->end(), bytes, bytes + length);
    return true;
}

TEST(RealTimePortTest, WritesQueueRegisterPairsAndFlushInOrder)
{
    RtPort port{};
    RtPort_WriteA(port, 2, 0x55);
    RtPort_WriteB(port, 0, 0x66);
    std::vector<uint8_t> out;
    refuse = true;
    EXPECT_FALSE(RtPort_Flush(port, Collect, &out));
    refuse = false;
    EXPECT_TRUE(RtPort_Flush(port, Collect, &out));
    // The refused pairs were kept for this flush. Register 2 of the first kind is addressed as
    // 0x20 and register 0 of the second as 0x01, which comes out first although it was written
    // last.
    EXPECT_EQ(out, (std::vector<uint8_t>{0x01, 0x66, 0x20, 0x55}));
    out.clear();
    EXPECT_TRUE(RtPort_Flush(port, Collect, &out));
    EXPECT_TRUE(out.empty()) << "sent once";
    port.doubled = true;
    RtPort_WriteA(port, 1, 7);
    RtPort_Flush(port, Collect, &out);
    // With doubling on, the whole pair is repeated, address and value.
    EXPECT_EQ(out, (std::vector<uint8_t>{0x10, 7, 0x10, 7}));
}

}  // namespace
