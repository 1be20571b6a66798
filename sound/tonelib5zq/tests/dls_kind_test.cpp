// The DLS kind in the engine: its messages, the waves it sends into its
// MIDI handler's ring before the first note that plays them, and its
// filter leaving with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sound/tonelib5zq/dls_kind.h"
#include "sound/tonelib5zq/engine_messages.h"
#include "sound/tonelib5zq/emu.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/midi_handler.h"
#include "sound/tonelib5zq/zap_driver.h"
#include "sound/tonelib5zq/zap_register.h"
#include "sound/tonelib5zq/tests/engine_fixture.h"

namespace {

// Runs the DLS kind inside an engine on the emulated device and judges it mostly by the bytes it
// puts into its MIDI handler's ring. SetUp opens a player, a MIDI handler and the DLS handler in
// that order, because the last attaches to a MIDI handler already there. Messages change the DLS
// data; notes, fed events and refreshes make it send. Ring takes the bytes out, so a check sees
// what came since the last one, and this also frees room for further pieces.
class DlsKindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartEmulatedEngine(1));
        ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &player), 1);
        int32_t type = kMidiHandlerMelody;
        ASSERT_EQ(Component_Open(player, 3, &type, &midi), 1);
        // Opened under the player, it goes under the player's MIDI handler.
        ASSERT_EQ(Component_Open(player, 6, nullptr, &dls), 1);
    }
    void TearDown() override { Engine_Stop(); }
    std::vector<uint8_t> Ring()
    {
        MidiRing& ring = MidiHandler_Data(midi)->encoder.ring;
        std::vector<uint8_t> bytes(kMidiRingSize);
        bytes.resize(MidiRing_Take(ring, bytes.data(), uint32_t(bytes.size())));
        return bytes;
    }
    ComponentInstance* player = nullptr;
    ComponentInstance* midi = nullptr;
    ComponentInstance* dls = nullptr;
};

// The callback is a plain function, so what it hears is kept outside the fixture and must be
// cleared by the test that uses it.
std::vector<intptr_t> heard;
void Heard(void*, intptr_t user) { heard.push_back(user); }

TEST_F(DlsKindTest, WavesAreSentBeforeTheFirstNoteThatPlaysThem)
{
    EXPECT_EQ(dls->parent, midi);
    std::vector<uint8_t> wave(1000, 0x5A);
    ASSERT_EQ(Msg_DlsDefineWave(dls, {1, 8, 0, 1, 1000, 0, 999, wave.data()}), 1);
    // This wave gets no data, so it does not count as waiting: message 1797 answers 0 further on
    // although the wave is incomplete.
    ASSERT_EQ(Msg_DlsDefineWave(dls, {2, 8, 0, 1, 10, 0, 9, nullptr}), 1);
    EXPECT_EQ(Msg_DlsDefineWave(dls, {3, 8, 0, 1, 100, 10, 10, nullptr}), 0) << "loop start not below its end";
    EXPECT_EQ(Dls_FindWave(DlsKind_Data(dls)->handler, 2)->address, 1004u);
    ASSERT_EQ(Msg_DlsWavePiece(dls, {1, 0, wave.data(), 0, 1000}), 1);
    EXPECT_EQ(Component_SendMessage(dls, 1797, nullptr), 1) << "a complete wave waits";

    // Started while its parent is busy, the handler sends nothing; it sends
    // while its parent has room, then waits for the parent's "fed" event;
    // the last piece tells it is done.
    heard.clear();
    SubscriptionPayload done{dls, 7, 0, 7, 1, Heard};
    ASSERT_EQ(Component_Subscribe(dls, done), 1);
    // Each note is 4 bytes, 800 in all, and none of them is 0x5A, so the notes cannot add to the
    // counts below.
    for (int i = 0; i < 200; ++i)
        Msg_NoteOn(midi, 1, 1, 62, 100);
    Component_CallMethod(dls, 15, nullptr);
    const auto count = [](const std::vector<uint8_t>& bytes, uint8_t value) {
        return std::count(bytes.begin(), bytes.end(), value);
    };
    EXPECT_EQ(count(Ring(), 0x5A), 0) << "the parent was busy";
    Component_Fire(midi, 28, -2);
    std::vector<uint8_t> ring = Ring();
    // That is 747 bytes; the second fed event brings the other 253 and, with them, the done event.
    EXPECT_EQ(count(ring, 0x5A), 3 * 249) << "three pieces of whole samples fill the ring to its threshold";
    EXPECT_TRUE(heard.empty());
    Component_Fire(midi, 28, -2);
    EXPECT_EQ(count(Ring(), 0x5A), 1000 - 3 * 249);
    EXPECT_EQ(heard, std::vector<intptr_t>{7});
    EXPECT_EQ(Component_SendMessage(dls, 1797, nullptr), 0);

    // Channel 0's voice plays a wave defined while playing, at key 60.
    std::vector<uint8_t> late(200, 0x33);
    ASSERT_EQ(Msg_DlsDefineWave(dls, {4, 8, 0, 1, 200, 0, 199, late.data()}), 1);
    ASSERT_EQ(Msg_DlsWavePiece(dls, {4, 0, late.data(), 0, 200}), 1);
    // The reset comes first because it clears the edit block; a wave selected earlier would be
    // lost.
    Msg_DlsResetEdit(dls);
    EXPECT_EQ(Msg_DlsValue(dls, 1804, 4), 1);
    // The message packs two numbers: the key in the upper byte, here 60, and 0 in the lower.
    EXPECT_EQ(Msg_DlsValue(dls, 1805, 60 << 8 | 0), 1);
    const DlsVoiceBlock& edit = DlsKind_Data(dls)->handler.edit;
    EXPECT_EQ(Dls_Field(edit, 0), 60u);
    EXPECT_EQ(Dls_Field(edit, 4), Dls_FindWave(DlsKind_Data(dls)->handler, 4)->address);
    EXPECT_EQ(Msg_DlsValue(dls, 1807, 33), 1);
    EXPECT_EQ(Dls_Field(edit, 2), 33u) << "1807 sets the mix code";
    Msg_DlsCommitChannel(dls, 0, true);
    ring = Ring();
    ASSERT_GE(ring.size(), 3u);
    EXPECT_EQ(ring[1], 0xA1) << "the channel's block as a DLS parameter";

    // The note on channel 1 plays no wave; the one on channel 0 does.
    Msg_NoteOn(midi, 1, 0, 62, 100);
    EXPECT_EQ(Ring(), (std::vector<uint8_t>{0, 0x91, 62, 100}));
    Msg_NoteOn(midi, 0, 0, 60, 100);
    // The note itself sets off the sending: no start or fed event has come since wave 4 was
    // completed.
    ring = Ring();
    ASSERT_GE(ring.size(), 4u);
    EXPECT_EQ(ring[1], 0xA2);
    EXPECT_EQ(count(ring, 0x33), 200);
    EXPECT_EQ(std::vector<uint8_t>(ring.end() - 4, ring.end()), (std::vector<uint8_t>{0, 0x90, 60, 100}));
}

TEST_F(DlsKindTest, EachValueMessageSetsItsField)
{
    // These 22 messages leave out fields 0, 3, 4, 6, 7 and 9, which hold the pitch and the
    // selected wave.
    const struct {
        int32_t message;
        int32_t field;
    } rows[] = {{1806, 1},  {1807, 2},  {1808, 5},  {1809, 22}, {1810, 19}, {1811, 20}, {1812, 21}, {1813, 14},
                {1814, 17}, {1815, 11}, {1816, 18}, {1817, 10}, {1818, 16}, {1819, 13}, {1820, 15}, {1821, 12},
                {1822, 25}, {1823, 23}, {1824, 27}, {1825, 8},  {1826, 24}, {1827, 26}};
    const DlsVoiceBlock& edit = DlsKind_Data(dls)->handler.edit;
    for (const auto& row : rows) {
        // The reset keeps an earlier row's 1 from showing up; checking all 28 fields also catches
        // a message that writes a second one.
        Msg_DlsResetEdit(dls);
        ASSERT_EQ(Msg_DlsValue(dls, row.message, 1), 1) << row.message;
        for (int32_t field = 0; field < 28; ++field)
            EXPECT_EQ(Dls_Field(edit, field), field == row.field ? 1u : 0u) << row.message << " field " << field;
    }
}

TEST_F(DlsKindTest, AHandlerWritesTheParameterFormItsDeviceReads)
{
    Component_Close(dls);
    Component_Close(midi);
    const struct {
        int32_t deviceType;
        bool longForm;
    } rows[] = {{4, false}, {1, false}, {2, true}, {3, true}};  // identifications C1, C2, C4, C6
    for (const auto& row : rows) {
        // The driver must read the identification again after the profile changes and before the
        // handler opens, since the new handler takes its parameter form from it.
        Emu_SelectProfile(row.deviceType);
        Emu_WriteRegister(1, 0x80);
        zap_ReadChipId();
        int32_t type = kMidiHandlerMelody;
        ASSERT_EQ(Component_Open(player, 3, &type, &midi), 1);
        EXPECT_EQ(MidiHandler_Data(midi)->encoder.longDlsParameter, row.longForm) << "device type " << row.deviceType;
        Component_Close(midi);
    }
    Emu_SelectProfile(3);
    Emu_WriteRegister(1, 0x80);
    zap_ReadChipId();
}

TEST_F(DlsKindTest, TablesAndBlocksGoToTheHandlerAndTheFilterLeavesWithTheKind)
{
    // The device takes a table an entry a command, of the command's length.
    EXPECT_EQ(Msg_DlsReplaceNote(dls, 3, 60, 64), 1);
    EXPECT_EQ(Ring(), (std::vector<uint8_t>{0, 0xA3, 3, 60, 64})) << "key 60 of channel 3 plays 64";
    EXPECT_EQ(Msg_DlsProhibitKey(dls, 3, 9), 1);
    EXPECT_EQ(Ring(), (std::vector<uint8_t>{0, 0xA4, 3, 0x80 | 9}));
    std::vector<uint8_t> ring;
    EXPECT_EQ(Msg_DlsReplaceNote(dls, 16, 60, 64), 0);
    EXPECT_EQ(Msg_DlsForward(dls), MidiHandler_Data(midi)->sequencer);

    // Saved blocks are sent again on a refresh while stopped.
    Msg_DlsResetEdit(dls);
    // With false the block is saved but not sent; the refresh below is what puts it into the ring.
    Msg_DlsCommitChannel(dls, 5, false);
    EXPECT_TRUE(Ring().empty());
    Msg_DlsRefresh(dls);
    ring = Ring();
    // The handler writes the block in the form the device reads.
    const bool longForm = MidiHandler_Data(midi)->encoder.longDlsParameter;
    EXPECT_EQ(longForm, EmuState().profile->longDlsParameter);
    // A short block is 27 bytes: delta, 0xA1, channel and 24 of data. The long form takes one
    // more, so with the 5 and 4 bytes of the table entries the ring holds 36 or 37.
    const size_t block = longForm ? 28 : 27;
    ASSERT_EQ(ring.size(), block + 5u + 4u) << "the block, then channel 3's changed entries";
    EXPECT_EQ(ring[1], 0xA1);
    EXPECT_EQ(std::vector<uint8_t>(ring.begin() + block, ring.end()),
              (std::vector<uint8_t>{0, 0xA3, 3, 60, 64, 0, 0xA4, 3, 0x80 | 9}));
    // Notice 49 puts back what 48 saved.
    DlsKindData& d = *DlsKind_Data(dls);
    Component_NotifyTree(dls, 48, 0);
    // Changed by hand so that the restore has something to undo.
    d.handler.current[5].bytes[0] = 0x77;
    Component_NotifyTree(dls, 49, 0);
    EXPECT_EQ(d.handler.current[5].bytes[0], d.handler.saved[5].bytes[0]);

    // The one filter is the DLS kind's own; left behind after the close, it could be called for an
    // instance that is gone.
    EXPECT_EQ(MidiHandler_Data(midi)->filterCount, 1);
    Component_Close(dls);
    EXPECT_EQ(MidiHandler_Data(midi)->filterCount, 0);
    ComponentInstance* stray = nullptr;
    ComponentInstance* other = nullptr;
    ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &other), 0) << "one player";
    // Kind 13 opens with or without a MIDI handler, so it can serve as a parent that leads to
    // none.
    ASSERT_EQ(Component_Open(player, 13, nullptr, &stray), 1);
    EXPECT_EQ(Component_Open(stray, 6, nullptr, &dls), 0) << "without a MIDI handler above it";
}

}  // namespace
