// Delay voices echo a channel with transformed levels and bend; the
// real-time port queues register pairs.
#include <gtest/gtest.h>

#include <vector>

#include "sound/tonelib5zq/engine_delay.h"
#include "sound/tonelib5zq/tests/midi_stream.h"

namespace {

TEST(DelayVoiceTest, BendVolumeAndOffsetsAreTransformed)
{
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
    MidiEnc_Init(encoder);
    DelayVoice voice;
    Delay_Open(voice, 3, &encoder);
    DelayRecord record{};
    record.active = true;
    record.delay = 100;
    record.sourceChannel = 2;
    record.volumeFactor = 64;
    record.sourceRange = 2;
    EXPECT_EQ(Delay_Set(voice, record), 0x13);
    const std::vector<StreamCommand> set = ParseStream(DrainRing(encoder.ring), 0);
    ASSERT_FALSE(set.empty());
    EXPECT_EQ(set[0].code, 0x07) << "the switch to the second channel bank";
    bool range24 = false;
    for (const StreamCommand& c : set)
        range24 = range24 || (c.code == 0xF3 && c.args == std::vector<uint8_t>{0, 24});
    EXPECT_TRUE(range24);

    Delay_Filter(voice, {kMidiChannelVolume, 2, 5, 127});
    Delay_Filter(voice, {kMidiNoteOn, 2, 0, 60 << 8 | 90});
    Delay_Filter(voice, {kMidiNoteOn, 4, 0, 62 << 8 | 90});  // another channel
    Delay_Filter(voice, {kMidiPitchBend, 2, 0, 0x7F << 8 | 0x7F});
    const std::vector<StreamCommand> echoed = ParseStream(DrainRing(encoder.ring), 0);
    ASSERT_EQ(echoed.size(), 3u);
    EXPECT_EQ(echoed[0].code, 0x33);
    EXPECT_EQ(echoed[0].args[0], 64);
    EXPECT_EQ(echoed[0].tick, 105u);
    EXPECT_EQ(echoed[1].code, 0x93);
    EXPECT_EQ(echoed[1].tick, 205u);
    EXPECT_EQ(echoed[2].code, 0xE3);
    EXPECT_EQ(echoed[2].args[0] << 7 | echoed[2].args[1], 8874);

    // Without a program of its own the voice takes the source's.
    Delay_Filter(voice, {kMidiBankProgram, 2, 0, 1u << 24 | 33 << 16 | 121 << 8});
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

bool refuse = false;
bool Collect(const uint8_t* bytes, uint32_t length, void* user)
{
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
    EXPECT_EQ(out, (std::vector<uint8_t>{0x01, 0x66, 0x20, 0x55}));
    out.clear();
    EXPECT_TRUE(RtPort_Flush(port, Collect, &out));
    EXPECT_TRUE(out.empty()) << "sent once";
    port.doubled = true;
    RtPort_WriteA(port, 1, 7);
    RtPort_Flush(port, Collect, &out);
    EXPECT_EQ(out, (std::vector<uint8_t>{0x10, 7, 0x10, 7}));
}

}  // namespace
