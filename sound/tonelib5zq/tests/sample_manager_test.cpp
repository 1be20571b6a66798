// The sample-sound manager: registration, chains, stops and levels as the
// stream player receives them.
#include <gtest/gtest.h>

#include <vector>

#include "sound/tonelib5zq/sample_manager.h"

namespace {

// One message as the manager's callback got it. Only the record that belongs to `message` is
// filled in; the other two stay zeroed, so a test has to check the message before it trusts a
// record.
struct Sent {
    int32_t message;
    SampleStartRecord start;
    SampleStopRecord stop;
    SampleLevelRecord level;
};

// The type behind `payload` depends on the message, so the message picks the cast. The record is
// copied, which lets a test read it after the call that sent it has returned. `user` is the vector
// the fixture gave to SampleMgr_Init.
void Record(void* user, int32_t message, const void* payload)
{
    Sent s{message, {}, {}, {}};
    if (message == kStreamStart || message == kStreamContinue)
        s.start = *static_cast<const SampleStartRecord*>(payload);
    else if (message == kStreamStop)
        s.stop = *static_cast<const SampleStopRecord*>(payload);
    else if (message == kStreamLevels)
        s.level = *static_cast<const SampleLevelRecord*>(payload);
    static_cast<std::vector<Sent>*>(user)->push_back(s);
}

struct SampleManagerTest : ::testing::Test {
    std::vector<Sent> sent;
    SampleManager manager;
    // The 70 buffers hold the same zeros, so the manager can tell the samples apart only by
    // address.
    uint8_t data[70][16] = {};
    void SetUp() override { SampleMgr_Init(manager, Record, &sent); }
    SampleDescription Description(int i, bool chain = false, uint8_t bits = 4)
    {
        // The buffer is 16 bytes long, but the duration follows from the last field: 8000 bytes of
        // 4 bits are 16000 samples, two seconds at 8 kHz.
        return SampleDescription{data[i], nullptr, 16, kSampleValid, chain, bits, 8, 8000};
    }
};

TEST_F(SampleManagerTest, SameDataTakesOneEntryAndThe65thIsRefused)
{
    ASSERT_EQ(SampleMgr_Register(manager, Description(0), data[0]), 1);
    ASSERT_EQ(SampleMgr_Register(manager, Description(0), data[0]), 1);
    // Sample 0 took one entry for its two registrations, so these 63 bring the table to exactly
    // 64.
    for (int i = 1; i < 64; ++i)
        ASSERT_EQ(SampleMgr_Register(manager, Description(i), data[i]), 1) << i;
    EXPECT_EQ(SampleMgr_Register(manager, Description(64), data[64]), 0);
    EXPECT_EQ(SampleMgr_Register(manager, Description(5), data[5]), 1) << "registered already";
    EXPECT_TRUE(sent.empty());
}

TEST_F(SampleManagerTest, PlayWalksTheContinuationChain)
{
    ASSERT_EQ(SampleMgr_RegisterAndStart(manager, Description(0, true), data[0], 3), 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, kStreamStart);
    EXPECT_EQ(sent[0].start.durationUs, 2000000u) << "8000 bytes of 4 bits at 8 kHz";
    EXPECT_EQ(sent[0].start.channel, 3);
    EXPECT_EQ(sent[0].start.velocity, 127);

    // The first sample was described as chained with 4 bits. A refused continuation sends nothing
    // and leaves the chain open, so the matching one below can still join it.
    EXPECT_EQ(SampleMgr_Continue(manager, Description(1, false, 2), data[0], data[1], 3), 0)
        << "other bits per sample";
    EXPECT_EQ(sent.size(), 1u);
    ASSERT_EQ(SampleMgr_Continue(manager, Description(1), data[0], data[1], 3), 1);
    EXPECT_EQ(sent.back().message, kStreamContinue);

    sent.clear();
    // Only the first sample is named; the second follows through the link made by
    // SampleMgr_Continue. The offset of 100 goes into the start message.
    EXPECT_EQ(SampleMgr_Play(manager, data[0], 100, 2, 90), 1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].message, kStreamStart);
    EXPECT_EQ(sent[0].start.start, 100);
    EXPECT_EQ(sent[0].start.velocity, 90);
    EXPECT_EQ(sent[1].message, kStreamContinue);
    EXPECT_EQ(sent[1].start.identity, data[1]);
    EXPECT_EQ(SampleMgr_Play(manager, data[9], -1, 2, 90), 0) << "not registered";

    sent.clear();
    SampleMgr_StopAll(manager);
    ASSERT_EQ(sent.size(), 1u);
    // One message with a null identity and channel 255 covers all samples, rather than a stop for
    // each.
    EXPECT_EQ(sent[0].stop.identity, nullptr);
    EXPECT_EQ(sent[0].stop.channel, 255);
}

TEST_F(SampleManagerTest, LevelsAreStoredSentAndRestored)
{
    SampleMgr_SetChannelVolume(manager, 2, 50);
    SampleMgr_SetChannelBalance(manager, 3, 10);
    SampleMgr_SetMasterVolume(manager, 100);
    SampleMgr_SetMasterBalance(manager, 64);
    ASSERT_EQ(sent.size(), 4u);
    // The operation numbers follow the order of the four calls: channel volume 0, channel balance
    // 1, master volume 2, master balance 3.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sent[size_t(i)].level.operation, i);
    EXPECT_EQ(sent[0].level.channel, 2);
    EXPECT_EQ(sent[1].level.channel, 3);
    sent.clear();
    SampleMgr_Restore(manager);
    ASSERT_EQ(sent.size(), 3u) << "the master balance is at its default";
    EXPECT_EQ(sent[0].level.channel, 2);
    EXPECT_EQ(sent[1].level.value, 10);
    EXPECT_EQ(sent[2].level.value, 100);

    sent.clear();
    // These are the defaults, and they replace the 50 of channel 2 and the 10 of channel 3 too,
    // which is why the restore below has nothing to send.
    SampleMgr_SetAll(manager, 127, 64, 127, 64);
    EXPECT_EQ(sent.back().level.operation, 4);
    sent.clear();
    SampleMgr_Restore(manager);
    EXPECT_TRUE(sent.empty());

    EXPECT_EQ(SampleMgr_EffectiveVolume(127, 100, 127), 127);
    // The result is scaled by 127, 100 and 127 and loses its fraction: 127 x 50 / 100 is 63.5 and
    // gives 63; below, 64 x 100 / 127 is 50.4 and gives 50.
    EXPECT_EQ(SampleMgr_EffectiveVolume(127, 50, 127), 63);
    EXPECT_EQ(SampleMgr_EffectiveVolume(64, 100, 100), 50);
}

TEST(SampleStreamTest, StereoHalvesAreInterleaved)
{
    std::vector<uint8_t> left(4000, 0x11), right(4000, 0x22);
    // A marker in the last left byte: index 3999 has to land at 2 x 3999 = 7998, with the last
    // right byte after it.
    left[3999] = 0x33;
    std::vector<uint8_t> out(8000);
    EXPECT_EQ(Sample_Interleave(left.data(), right.data(), 4000, out.data()), 8000u);
    EXPECT_EQ(out[0], 0x11);
    EXPECT_EQ(out[1], 0x22);
    EXPECT_EQ(out[7998], 0x33);
    EXPECT_EQ(out[7999], 0x22);
}

}  // namespace
