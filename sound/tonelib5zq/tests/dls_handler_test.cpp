// The DLS handler: wave definitions and their memory, data pieces, the
// packed voice-block fields and the records sent to the MIDI handler.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "sound/tonelib5zq/dls_handler.h"
#include "sound/tonelib5zq/tests/midi_stream.h"

namespace {

// Checks the DLS handler without an engine: definitions and voice fields are read back from its
// state, commands from the ring of the encoder it writes to. The fixture opens the handler at base
// address 0 before each test, and one test opens it again at 2048 to see the base added to wave
// addresses. DrainRing empties the ring, so a comparison sees just the commands written since the
// last drain. The field layout test works on bare voice blocks and needs no fixture.
struct DlsTest : ::testing::Test {
    MidiEncoder encoder;
    DlsHandler dls;
    void SetUp() override
    {
        MidiEnc_Init(encoder);
        Dls_Open(dls, &encoder, 0);
    }
};

TEST_F(DlsTest, WavesTakeMemoryInOrderAndBadDefinitionsAreRefused)
{
    ASSERT_EQ(Dls_DefineWave(dls, {1, 8, 0, 1, 1000, 0, 999, nullptr}), 1);
    // Wave 1 has 1000 bytes, but the next wave starts at 1004. Wave 2 has 20 bytes, ten 2-byte
    // samples, yet takes 16, from 1004 to 1020, which is as far as its loop end of 8 samples
    // reaches.
    ASSERT_EQ(Dls_DefineWave(dls, {2, 16, 1, 1, 20, 2, 8, nullptr}), 1);
    EXPECT_EQ(Dls_FindWave(dls, 1)->address, 0u);
    EXPECT_EQ(Dls_FindWave(dls, 2)->address, 1004u);
    EXPECT_EQ(Dls_FindWave(dls, 2)->samples, 10u);
    EXPECT_EQ(dls.allocated, 1020u);
    struct Row {
        const char* name;
        DlsWaveDefinition wave;
    } rows[] = {
        {"a number already defined", {1, 8, 0, 1, 100, 0, 10, nullptr}},
        {"loop start not below loop end", {3, 8, 0, 1, 100, 10, 10, nullptr}},
        {"loop mode 3", {3, 8, 3, 1, 100, 0, 10, nullptr}},
        {"one byte", {3, 8, 0, 1, 1, 0, 10, nullptr}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Dls_DefineWave(dls, row.wave), 0) << row.name;
    // Starting at 3 also shows that the refused definitions left nothing behind under that number.
    // The two waves above and these 62 fill the table of 64.
    for (uint16_t n = 3; n <= kDlsWaves; ++n)
        ASSERT_EQ(Dls_DefineWave(dls, {n, 8, 0, 1, 8, 0, 4, nullptr}), 1) << n;
    EXPECT_EQ(Dls_DefineWave(dls, {100, 8, 0, 1, 8, 0, 4, nullptr}), 0) << "the 65th wave";
}

TEST_F(DlsTest, PiecesCompleteAWaveWhichIsSentInWholeSamples)
{
    std::vector<uint8_t> data(600);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i);
    ASSERT_EQ(Dls_DefineWave(dls, {7, 16, 0, 1, 600, 0, 100, data.data()}), 1);
    // A piece must begin where the last one ended, and none has come yet, so 100 is refused.
    // Refusals leave the wave's progress alone: piece 0 from byte 0 is still taken afterwards.
    EXPECT_EQ(Dls_WaveData(dls, 7, 0, 100, 200), 0) << "out of order";
    EXPECT_EQ(Dls_WaveData(dls, 7, 0, 0, 0), 0) << "empty";
    ASSERT_EQ(Dls_WaveData(dls, 7, 0, 0, 300), 1);
    // With 300 of 600 bytes in, the wave is not pending; it becomes so with its last byte.
    EXPECT_EQ(Dls_Pending(dls), 0);
    ASSERT_EQ(Dls_WaveData(dls, 7, 1, 300, 600), 1);
    EXPECT_EQ(Dls_Pending(dls), 1);
    EXPECT_EQ(Dls_WaveData(dls, 7, 2, 600, 601), 0) << "past the wave";

    EXPECT_EQ(Dls_SendWaves(dls), 1);
    EXPECT_EQ(Dls_Pending(dls), 0);
    const std::vector<StreamCommand> records = ParseStream(DrainRing(encoder.ring), 0);
    std::vector<uint32_t> lengths;
    for (const StreamCommand& c : records)
        if (c.code == 0xA2)
            lengths.push_back(c.args[2]);
    // The 249 bytes an 8-bit wave gets in a piece would split a sample, so these stop at 248; 248
    // + 248 + 104 gives the 600 bytes.
    EXPECT_EQ(lengths, (std::vector<uint32_t>{248, 248, 104})) << "pieces of whole 2-byte samples";
}

TEST(DlsBlockTest, FieldsTileTheEightWordsExactly)
{
    // Fields 0-27 cover every bit of the 24 bytes once; 28 and 29 are the
    // bits of fields 2 and 1 again.
    DlsVoiceBlock covered{};
    for (int32_t field = 0; field < 28; ++field) {
        DlsVoiceBlock alone{};
        // All ones, at least as wide as a field, so the write marks exactly the bits the field
        // owns.
        Dls_SetField(alone, field, 0xFFFFFF);
        for (int i = 0; i < 24; ++i) {
            EXPECT_EQ(covered.bytes[i] & alone.bytes[i], 0) << "field " << field << " overlaps at byte " << i;
            covered.bytes[i] |= alone.bytes[i];
        }
        EXPECT_NE(Dls_Field(alone, field), 0u);
        // Byte 30 holds the flag that makes a block go out with 32 bytes, so a field write
        // reaching it would change the command's length.
        EXPECT_EQ(alone.bytes[24] | alone.bytes[30], 0);
    }
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(covered.bytes[i], 0xFF) << "byte " << i;
    for (const auto& [copy, of] : {std::pair{28, 2}, std::pair{29, 1}}) {
        DlsVoiceBlock a{}, b{};
        Dls_SetField(a, copy, 0xFFFFFF);
        Dls_SetField(b, of, 0xFFFFFF);
        EXPECT_EQ(std::vector<uint8_t>(a.bytes, a.bytes + 32), std::vector<uint8_t>(b.bytes, b.bytes + 32)) << copy;
    }
}

TEST_F(DlsTest, VoiceBlockFieldsPackIntoTheirBits)
{
    DlsVoiceBlock block{};
    Dls_SetField(block, 0, 60);
    Dls_SetField(block, 1, 0x3FF);
    Dls_SetField(block, 2, 0x55);
    // Field 0 starts at bit 1: 60 gives 120, and a neighbour's bit 0 makes it 121.
    EXPECT_EQ(block.bytes[0], 60 << 1 | 1);
    EXPECT_EQ(Dls_Field(block, 0), 60u);
    EXPECT_EQ(Dls_Field(block, 1), 0x3FFu);
    EXPECT_EQ(Dls_Field(block, 28), 0x55u) << "the second copy of field 2";
    // This is 0x40000, with just bit 18 set, the first beyond field 7; unmasked, it would spill
    // into the field beside it.
    Dls_SetField(block, 7, 0x3FFFF + 1);
    EXPECT_EQ(Dls_Field(block, 7), 0u) << "a value wider than its bits is cut";
    EXPECT_EQ(Dls_Field(block, 6), 0u) << "and leaves its neighbour alone";

    Dls_SetPitch(dls, 60, 0);
    EXPECT_EQ(Dls_Field(dls.edit, 0), 60u);
    EXPECT_EQ(Dls_Field(dls.edit, 3) * kDlsPitchScale, 1024u) << "the pitch factor survives its seven bits";
    // A second argument of 5 turns key 60 into 59, so the stored key is not always the one given.
    Dls_SetPitch(dls, 60, 5);
    EXPECT_EQ(Dls_Field(dls.edit, 0), 59u);
}

TEST_F(DlsTest, SelectedWaveAddressesGoIntoTheChannelBlock)
{
    Dls_Open(dls, &encoder, 2048);
    ASSERT_EQ(Dls_DefineWave(dls, {1, 8, 0, 1, 1000, 0, 999, nullptr}), 1);
    ASSERT_EQ(Dls_DefineWave(dls, {2, 8, 1, 1, 100, 10, 90, nullptr}), 1);
    Dls_ResetEdit(dls);
    ASSERT_EQ(Dls_SelectWave(dls, 2), 1);
    EXPECT_EQ(Dls_Field(dls.edit, 6), 1u);
    // Base 2048 plus wave 2's place at 1004. Loop start 10 and loop end 90 count from there,
    // giving 3062 and 3142 at one byte a sample.
    EXPECT_EQ(Dls_Field(dls.edit, 4), 2048u + 1004);
    EXPECT_EQ(Dls_Field(dls.edit, 7), 2048u + 1014);
    EXPECT_EQ(Dls_Field(dls.edit, 9), 2048u + 1094) << "loop mode 1 ends on the loop end itself";
    EXPECT_EQ(Dls_SelectWave(dls, 9), 0);

    Dls_CommitChannel(dls, 3, true);
    const std::vector<uint8_t> sent = DrainRing(encoder.ring);
    ASSERT_EQ(sent.size(), 3u + 24u) << "delta, 0xA1, channel, and the short block of a reset edit";
    EXPECT_EQ(sent[1], 0xA1);
    EXPECT_EQ(sent[2], 3);
    Dls_SendBlocks(dls);
    EXPECT_EQ(DrainRing(encoder.ring).size(), 27u) << "only channel 3's block is valid";
    dls.edit.bytes[30] |= kBlockLong;
    Dls_CommitChannel(dls, 4, true);
    EXPECT_EQ(DrainRing(encoder.ring).size(), 35u) << "a long block sends all 32 bytes";
}

// The key tables: an entry out of range is refused and sends nothing; a
// refresh of the changed channels sends the entries that differ from a
// fresh device's, and only theirs.
TEST_F(DlsTest, KeyTablesRefuseWhatIsOutOfRangeAndResendTheChangedChannels)
{
    struct Row {
        const char* name;
        int32_t channel, key, replacement;
    } refused[] = {
        {"channel 16", 16, 60, 61}, {"channel -1", -1, 60, 61}, {"key 128", 3, 128, 61},
        {"key -1", 3, -1, 61},     {"replacement 128", 3, 60, 128}, {"replacement -1", 3, 60, -1},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Dls_ReplaceNote(dls, row.channel, row.key, row.replacement), 0);
        // Prohibiting takes no replacement, so the two rows that are wrong in that alone would be
        // valid here and send a command.
        if (row.replacement == 61) {
            EXPECT_EQ(Dls_ProhibitKey(dls, row.channel, row.key, true), 0);
        }
        EXPECT_TRUE(DrainRing(encoder.ring).empty());
    }
    // Sent at once although key 0 playing itself is what a fresh device does; for that reason the
    // refreshes below leave it out.
    EXPECT_EQ(Dls_ReplaceNote(dls, 0, 0, 0), 1) << "the first channel and key";
    EXPECT_EQ(DrainRing(encoder.ring), (std::vector<uint8_t>{0, 0xA3, 0, 0, 0}));
    EXPECT_EQ(Dls_ReplaceNote(dls, 3, 127, 0), 1);
    EXPECT_EQ(Dls_ProhibitKey(dls, 3, 9, true), 1);
    EXPECT_EQ(Dls_ProhibitKey(dls, 4, 0, true), 1);
    EXPECT_EQ(Dls_ProhibitKey(dls, 4, 0, false), 1);
    EXPECT_EQ(DrainRing(encoder.ring),
              (std::vector<uint8_t>{0, 0xA3, 3, 127, 0, 0, 0xA4, 3, 0x80 | 9, 0, 0xA4, 4, 0x80 | 0, 0, 0xA4, 4, 0}))
        << "allowed again: the key without bit 7";
    // Channel 5's key 0 prohibited, unchanged since: nothing of it belongs
    // to the changed channel 4's table.
    EXPECT_EQ(Dls_ProhibitKey(dls, 5, 0, true), 1);
    // Prohibiting marked the channel as changed. With the mark cleared by hand the first refresh
    // skips channel 5, while the full one still sends its entry.
    dls.prohibitChanged[5] = false;
    DrainRing(encoder.ring);
    Dls_SendKeyTables(dls, true);
    EXPECT_EQ(DrainRing(encoder.ring), (std::vector<uint8_t>{0, 0xA3, 3, 127, 0, 0, 0xA4, 3, 0x80 | 9}));
    Dls_SendKeyTables(dls, false);
    EXPECT_EQ(DrainRing(encoder.ring),
              (std::vector<uint8_t>{0, 0xA3, 3, 127, 0, 0, 0xA4, 3, 0x80 | 9, 0, 0xA4, 5, 0x80 | 0}));
}

// The effect state keeps one record a key, the latest; a reset empties it.
TEST_F(DlsTest, EffectRecordsKeepTheLatestOfEachKey)
{
    const uint8_t first[] = {0x71, 0x11, 3, 0x21, 5};
    const uint8_t second[] = {0x71, 0x11, 3, 0x21, 6};
    const uint8_t other[] = {0x71, 0x12, 3, 0x10, 9};
    EXPECT_EQ(Dls_RecordEffect(dls, 0x1103, first, sizeof first), 1);
    EXPECT_EQ(Dls_RecordEffect(dls, 0x1203, other, sizeof other), 1);
    EXPECT_EQ(Dls_RecordEffect(dls, 0x1103, second, sizeof second), 1);
    EXPECT_EQ(Dls_RecordEffect(dls, 0x1104, nullptr, 0), 0);
    ASSERT_NE(Dls_FindEffect(dls, 0x1103), nullptr);
    // An array compares by its address here, so the record must point at the caller's bytes, which
    // therefore have to outlive it.
    EXPECT_EQ(Dls_FindEffect(dls, 0x1103)->message, second);
    ASSERT_NE(Dls_FindEffect(dls, 0x1203), nullptr);
    EXPECT_EQ(Dls_FindEffect(dls, 0x1203)->message, other);
    EXPECT_EQ(Dls_FindEffect(dls, 0x1104), nullptr);
    // As many keys as a melody can give have their records.
    for (int32_t key = 0; key < kDlsEffectRecords - 2; ++key)
        EXPECT_EQ(Dls_RecordEffect(dls, uint16_t(0x4000 + key), first, sizeof first), 1) << key;
    EXPECT_EQ(Dls_RecordEffect(dls, 0x7000, first, sizeof first), 0) << "no record left for a new key";
    EXPECT_EQ(Dls_RecordEffect(dls, 0x1103, first, sizeof first), 1) << "a kept key still takes its latest";
    Dls_ResetVoiceState(dls);
    EXPECT_EQ(Dls_FindEffect(dls, 0x1103), nullptr);
    EXPECT_EQ(Dls_FindEffect(dls, 0x1203), nullptr);
}

}  // namespace
