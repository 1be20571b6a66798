// Message senders: the identifiers and payloads a receiving kind sees.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_messages.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/zap_driver.h"
#include "sound/tonelib5zq/tests/engine_fixture.h"

namespace {

// The payload is copied, because the record a sender passes need not exist after the call.
struct Seen {
    int32_t index;
    std::vector<uint8_t> bytes;
};
std::vector<Seen> seen;
// A handler is not told how long its payload is, so a test sets this before it sends. It must not
// exceed what the sender passes, or the copy reads past the end.
size_t copyBytes;

int32_t Keep(void*, int32_t index, void* payload)
{
    const auto* p = static_cast<const uint8_t*>(payload);
    seen.push_back({index, p ? std::vector<uint8_t>(p, p + copyBytes) : std::vector<uint8_t>{}});
    // Returning the index plus one makes even index 0 answer with a nonzero value, so 0 is left to
    // mean that no receiver was reached.
    return index + 1;
}

constexpr KindDescriptor kMidi = {.kind = 3, .handler = Keep, .dataSize = 8, .eventMap = "\x0B\x00  "};
constexpr KindDescriptor kStream = {.kind = 4, .handler = Keep, .dataSize = 8, .eventMap = "\x0B\x00  "};
constexpr KindDescriptor kDls = {.kind = 6, .handler = Keep, .dataSize = 8, .eventMap = "\x0B\x00  "};
constexpr KindDescriptor kPcm = {.kind = 5, .handler = Keep, .dataSize = 8, .eventMap = "\x0B\x00  "};
constexpr KindDescriptor kSync = {.kind = 13, .handler = Keep, .dataSize = 8, .eventMap = "\x0B\x00  "};

template <typename T>
T As(const Seen& s)
{
    // Copied out byte by byte, since the vector's storage need not be aligned for T. At least
    // sizeof(T) bytes must have been kept.
    T value;
    std::memcpy(&value, s.bytes.data(), sizeof value);
    return value;
}

// The receivers stand in for the engine's own kinds only while a test runs:
// a test that stops early leaves the engine and its kinds as they were, and
// a test run again starts with nothing seen.
class EngineMessagesTest : public ::testing::Test {
protected:
    void SetUp() override { seen.clear(); }
    void TearDown() override
    {
        Engine_Stop();
        for (int32_t kind : {3, 4, 5, 6, 13})
            Engine_OverrideDescriptor(kind, nullptr);
        seen.clear();
    }
};

TEST_F(EngineMessagesTest, SendersPackTheReceiversPayloads)
{
    Engine_OverrideDescriptor(3, &kMidi);
    Engine_OverrideDescriptor(4, &kStream);
    Engine_OverrideDescriptor(6, &kDls);
    Engine_OverrideDescriptor(5, &kPcm);
    Engine_OverrideDescriptor(13, &kSync);
    ASSERT_NO_FATAL_FAILURE(StartEmulatedEngine(1, false));
    ComponentInstance* player = nullptr;
    ComponentInstance* midi = nullptr;
    ComponentInstance* stream = nullptr;
    ComponentInstance* dls = nullptr;
    ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &player), 1);
    ASSERT_EQ(Component_Open(player, 3, nullptr, &midi), 1);
    ASSERT_EQ(Component_Open(player, 4, nullptr, &stream), 1);
    ASSERT_EQ(Component_Open(midi, 6, nullptr, &dls), 1);
    ComponentInstance* pcm = nullptr;
    ComponentInstance* sync = nullptr;
    ASSERT_EQ(Component_Open(stream, 5, nullptr, &pcm), 1);
    ASSERT_EQ(Component_Open(midi, 13, nullptr, &sync), 1);

    copyBytes = sizeof(MidiEventRecord);
    EXPECT_EQ(Msg_NoteOnGate(midi, 0x13, 480, 0x1234, 60, 100), 1) << "message 1024";
    EXPECT_EQ(Msg_Bank(midi, 2, 0, true, 5, 7), 1);
    Msg_NoteOff(midi, 1, 10, 64, 0);
    ASSERT_EQ(seen.size(), 3u);
    const auto gate = As<MidiEventRecord>(seen[0]);
    EXPECT_EQ(gate.type, uint32_t(kMidiNoteOnGate));
    EXPECT_EQ(gate.channel, 0x13);
    EXPECT_EQ(gate.delta, 480u);
    // The gate time 0x1234 fills the upper half, then come key 60 as 0x3C and velocity 100 as
    // 0x64.
    EXPECT_EQ(gate.data, 0x12343C64u);
    // The flag becomes 0x800000, with 5 in the second byte and 7 in the lowest.
    EXPECT_EQ(As<MidiEventRecord>(seen[1]).data, 0x800507u);
    EXPECT_EQ(As<MidiEventRecord>(seen[2]).data, 64u << 8);
    EXPECT_EQ(Msg_MidiRefresh(midi), 5);

    seen.clear();
    copyBytes = sizeof(SampleStopRecord);
    // 1282 is 5 x 256 + 2, so the stream handler of kind 4 sees index 2 and answers 3.
    EXPECT_EQ(Msg_StreamStopAll(stream), 3) << "message 1282";
    const auto all = As<SampleStopRecord>(seen[0]);
    EXPECT_EQ(intptr_t(all.identity), -1);
    EXPECT_EQ(all.channel, 255);
    copyBytes = sizeof(SampleLevelRecord);
    Msg_StreamLevel(stream, 2, 3, 90);
    // Channel 3 was passed but is replaced by 255. The same call with operation 0 keeps the 3.
    EXPECT_EQ(As<SampleLevelRecord>(seen[1]).channel, 255) << "a master level has no channel";
    Msg_StreamLevel(stream, 0, 3, 90);
    EXPECT_EQ(As<SampleLevelRecord>(seen[2]).channel, 3);
    copyBytes = 4;
    Msg_StreamSink(stream, kStreamStart, &copyBytes);
    EXPECT_EQ(seen.back().index, 0);

    // The in-place values of the DLS handler, by their widths.
    struct Row {
        int32_t message;
        int32_t width;
        std::vector<uint8_t> bytes;
    } rows[] = {{1803, 0, {}},
                {1804, 2, {0x34, 0x12}},
                {1805, 2, {0x12, 0x34}},
                {1806, 1, {0x34}},
                {1826, 2, {0x34, 0x12}},
                {1827, 1, {0x34}},
                {1828, 0, {}}};
    for (const Row& row : rows) {
        seen.clear();
        copyBytes = size_t(row.width);
        EXPECT_EQ(Msg_DlsValueWidth(row.message), row.width) << row.message;
        // For 1804, which is 7 x 256 + 12, the answer is 13. A message of width 0 is not sent at
        // all and gives 0, as the rows just outside the range show. 1805 carries its high byte
        // first, unlike 1804, and a width of 1 keeps the low byte 0x34.
        EXPECT_EQ(Msg_DlsValue(dls, row.message, 0x1234), row.width ? (row.message & 0xFF) + 1 : 0) << row.message;
        EXPECT_EQ(seen.empty() ? std::vector<uint8_t>{} : seen[0].bytes, row.bytes) << row.message;
    }
    std::string widths;
    for (int32_t message = 1804; message <= 1827; ++message)
        widths += char('0' + Msg_DlsValueWidth(message));
    // One digit for each message from 1804 to 1827, so a change to a single width shows at its
    // place.
    EXPECT_EQ(widths, "221122221222112221212221");

    // Each sender's identifier, by the index its receiver sees.
    copyBytes = 4;
    seen.clear();
    const uint8_t pairs[16][2] = {};
    int32_t rate = 0;
    Msg_MidiAssign(midi, pairs);
    Msg_Midi1031(midi);
    Msg_MidiBankFlag(midi, 1, 1);
    Msg_StreamAllLevels(stream, 1, StreamAllLevels{1, 2, 3, 4});
    Msg_Delay(midi, &rate);
    Msg_OutputRate(midi, 8000);
    std::vector<int32_t> indexes;
    for (const Seen& s : seen)
        indexes.push_back(s.index);
    // The receiver sees what is left of the number after whole multiples of 256. These two leave
    // 0, although neither belongs to the MIDI handler's own range.
    EXPECT_EQ(indexes, (std::vector<int32_t>{6, 7, 5, 4, 0, 0})) << "4096 and 3840 reach index 0";
    EXPECT_EQ(As<int32_t>(seen[3]), 4) << "the all-levels operation";

    // The stream handler's, the DLS handler's and the synchronisation
    // point's: each index in its kind's own table.
    seen.clear();
    // Only the indexes matter here. Copying nothing lets payloads of different sizes, and the null
    // one, pass through the same handler.
    copyBytes = 0;
    const SampleStartRecord start{};
    Msg_PcmSetSample(pcm, &start);
    Msg_PcmContinue(pcm, nullptr);
    Msg_PcmSetChannel(pcm, 3);
    Msg_PcmChannel(pcm);
    Msg_DlsRefresh(dls);
    Msg_DlsClearMarks(dls);
    Msg_DlsDefineWave(dls, {});
    Msg_DlsWavePiece(dls, {});
    Msg_DlsEditChannel(dls, 2);
    Msg_DlsCommitChannel(dls, 2, true);
    Msg_DlsResetEdit(dls);
    Msg_DlsApplyProgram(dls);
    Msg_DlsSetProgram(dls, {1, 2, 3, 4});
    Msg_DlsReplaceNote(dls, 1, 2, 3);
    Msg_DlsProhibitKey(dls, 1, 2);
    Msg_DlsForward(dls);
    Msg_SyncCallbacks(sync, {});
    Msg_SyncCondition(sync, {{1, 60}, 0, 1, 0});
    Msg_SyncArm(sync, true);
    indexes.clear();
    for (const Seen& s : seen)
        indexes.push_back(s.index);
    // The first four belong to the PCM kind, the next twelve to the DLS handler and the last three
    // to the synchronisation point.
    EXPECT_EQ(indexes, (std::vector<int32_t>{0, 1, 3, 4, 0, 2, 3, 4, 7, 8, 9, 10, 11, 36, 37, 38, 0, 1, 2}));
    seen.clear();
    copyBytes = sizeof(DlsCommit);
    Msg_DlsCommitChannel(dls, 9, true);
    EXPECT_EQ(As<DlsCommit>(seen[0]).channel, 9);
    EXPECT_EQ(As<DlsCommit>(seen[0]).send, 1u);
    copyBytes = sizeof(SyncCondition);
    Msg_SyncCondition(sync, {{2, 61}, 7, 2, 1});
    EXPECT_EQ(As<SyncCondition>(seen[1]).bytes[1], 61);
    EXPECT_EQ(As<SyncCondition>(seen[1]).form, 2);
    // Without an instance nothing is sent and the result is 0, which differs from the 1 that a
    // delivered message of index 0 returns.
    EXPECT_EQ(Msg_NoteOn(nullptr, 0, 0, 60, 1), 0);
}

}  // namespace
