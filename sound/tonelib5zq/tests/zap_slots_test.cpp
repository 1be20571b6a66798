// The playback slots' state machine: the way from data to playing and back,
// the commands' argument checks, and a melody played to its end through the
// emulated tone generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sound/modules/tests/peak_frequency.h"
#include "sound/tonelib5zq/dls_kind.h"
#include "sound/tonelib5zq/emu.h"
#include "sound/tonelib5zq/tests/melody_expect.h"
#include "sound/tonelib5zq/tests/melody_render.h"
#include "sound/tonelib5zq/tests/midi_stream.h"
#include "sound/tonelib5zq/zap_driver.h"
#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_3d.h"
#include "sound/tonelib5zq/engine_graph.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/tests/engine_notices.h"
#include "sound/tonelib5zq/zap_melody.h"
#include "sound/tonelib5zq/zap_slots.h"

namespace {

// At 500 ticks a quarter note and 120 beats a minute a tick lasts 1 ms.
std::vector<uint8_t> SmfOf(const std::vector<MelodyNote>& notes) { return SmfFile(0, 500, {SmfTrackOf(notes)}); }

// Keys 69 and 76 are 440 Hz and about 659.3 Hz. The first note sounds from 20 to 170 ms and the
// second from 220 to 370 ms. The measuring windows and expected lengths in the playback tests rest
// on these times, so they must change together with this table.
const std::vector<MelodyNote> kTwoNotes = {{0, 69, 20, 150}, {0, 76, 220, 150}};

// Base fixture: the command layer is started with nine slots and a two-note file is ready to be
// set. Notices are compared as text in the form slot/code/value, so "1/240/17" is slot 1 reporting
// the failure (240) of command 17; commands that belong to no slot report as slot 0.
class ZapSlotsTest : public ZapNoticeTest {
protected:
    void SetUp() override
    {
        ZapNoticeTest::SetUp();
        ASSERT_EQ(zap_CommandInitialise(9), 0);
        file = SmfOf(kTwoNotes);
        // The descriptor only points into the bytes of the vector. A test that gives the vector
        // new contents has to rebuild the descriptor as well, because the old address and size no
        // longer hold.
        data = ZapDataDescriptor{file.data(), uint32_t(file.size())};
    }
    // Reads the state machine directly instead of through a command, so looking at it adds no
    // diagnostic record and no notice. The slot's entry is dereferenced unchecked, so pass only a
    // number the layer knows, 1 to 9 here; a free slot may be read too.
    uint8_t State(int32_t slot) { return zap_CommandSlot(slot)->machine.state; }
    // Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
    // After a failed allocation the caller gets what the command left in the variable, which
    // starts as 0, and 0 is no valid slot number.
    uint8_t Allocate()
    {
        uint8_t slot = 0;
        EXPECT_EQ(zap_Allocate(&slot), 0);
        return slot;
    }
    std::vector<uint8_t> file;
    ZapDataDescriptor data{};
};

// Play on a slot that only has data does the preparation itself. The state is already playing when
// the command returns, so the states passed on the way can be seen only in the history.
TEST_F(ZapSlotsTest, PlayOnDataGoesThroughPreparationStraightToPlaying)
{
    const uint8_t slot = Allocate();
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(State(slot), kSlotIdle);
    ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
    EXPECT_EQ(State(slot), kSlotDataSet);
    EXPECT_TRUE(Noticed("1/4/1")) << "the object's creation reports the objects in use";
    ASSERT_EQ(zap_Play(slot), 0);
    EXPECT_EQ(State(slot), kSlotPlaying);
    // The history has the newest state first: entry 0 is the current state and higher entries are
    // older ones. Read backwards, the three checks give preparing, prepared, playing.
    const auto& history = zap_CommandSlot(slot)->machine.history;
    EXPECT_EQ(history[0][0], kSlotPlaying);
    EXPECT_EQ(history[1][0], kSlotPrepared);
    EXPECT_EQ(history[2][0], kSlotPreparing);
    EXPECT_TRUE(Noticed("1/16/0"));
    EXPECT_TRUE(Noticed("1/32/0"));
    // Starts at a value that is not expected, so a status command that returns 0 without writing
    // its result is caught.
    int32_t status = -1;
    ASSERT_EQ(zap_Status(slot, &status), 0);
    EXPECT_EQ(status, 5);

    // Stop pauses, play resumes.
    ASSERT_EQ(zap_Stop(slot), 0);
    EXPECT_EQ(State(slot), kSlotPaused);
    EXPECT_TRUE(Noticed("1/48/0"));
    ASSERT_EQ(zap_Play(slot), 0);
    EXPECT_EQ(State(slot), kSlotPlaying);
}

// A second prepare has two outcomes. With nothing changed it repeats the 1/16/0 notice and leaves
// the state alone; after new play parameters it runs the whole preparation again.
TEST_F(ZapSlotsTest, PrepareOnAPreparedSlotOnlyNotifiesAgainUnlessParametersChanged)
{
    const uint8_t slot = Allocate();
    ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
    ASSERT_EQ(zap_Prepare(slot), 0);
    EXPECT_EQ(State(slot), kSlotPrepared);
    const size_t accepted = std::count(Notices().begin(), Notices().end(), "1/16/0");
    EXPECT_EQ(accepted, 1u);
    const uint8_t before = zap_CommandSlot(slot)->machine.history[0][0];
    ASSERT_EQ(zap_Prepare(slot), 0);
    EXPECT_EQ(std::count(Notices().begin(), Notices().end(), "1/16/0"), 2);
    EXPECT_EQ(zap_CommandSlot(slot)->machine.history[0][0], before) << "no state was entered";

    // The first field is the cue mode, the second the repeat count, where 0 means endless, and the
    // last the start position in milliseconds. Here only the start position of 1000 ms matters, as
    // a change to a slot that is already prepared.
    ASSERT_EQ(zap_SetPlayParameters(slot, ZapPlayParameters{0, 1, -1, 1, 1000}), 0);
    // Bit 0x02 is how the slot remembers that its parameters changed after it was prepared.
    EXPECT_NE(zap_CommandSlot(slot)->flags & 0x02, 0);
    ASSERT_EQ(zap_Prepare(slot), 0);
    // Entry 0 is prepared again, so the preparing state that led to it is found in entry 1.
    EXPECT_EQ(zap_CommandSlot(slot)->machine.history[1][0], kSlotPreparing) << "changed parameters prepare again";
    EXPECT_EQ(State(slot), kSlotPrepared);
}

// Slot numbers run from 1 to the count given at initialisation, and allocation hands them out in
// rising order.
TEST_F(ZapSlotsTest, NineTakenSlotsLeaveNoneForATenth)
{
    for (int32_t n = 1; n <= 9; ++n)
        EXPECT_EQ(Allocate(), n);
    uint8_t slot = 0;
    EXPECT_EQ(zap_Allocate(&slot), kZapUnknownSlot);
    // All nine slots are taken at this point, yet the null pointer gives the argument error and
    // not the one for no slot, so the argument is checked before a slot is searched for.
    EXPECT_EQ(zap_Allocate(nullptr), kZapBadArgument);
    // This slot never had data, so there is nothing to unload and the release frees it at once.
    ASSERT_EQ(zap_Release(4), 0);
    EXPECT_EQ(State(4), kSlotFree);
    EXPECT_EQ(Allocate(), 4) << "the lowest free slot is taken";
}

// The commands run while the table is being initialised, from top to bottom, and the loop below
// only compares the stored results. The rows therefore build on one another: moving one changes
// the slot state that later rows meet.
TEST_F(ZapSlotsTest, CommandsCheckTheirArguments)
{
    const uint8_t slot = Allocate();
    uint8_t node = 0;
    // A sync record is four bytes: enabled, source index, channel and key. The highest accepted
    // values are 3, 15 and 127, which the last array uses together; each of the other arrays goes
    // one over in a single field.
    const uint8_t sync5[4] = {1, 4, 0, 0}, channel16[4] = {1, 0, 16, 0}, value128[4] = {1, 0, 0, 128},
                  good[4] = {1, 3, 15, 127};
    struct Row {
        const char* what;
        int32_t result;
        int32_t expected;
    } rows[] = {
        {"start 4,260,001 ms", zap_SetPlayParameters(slot, {0, 1, -1, 1, 4260001}), kZapBadArgument},
        {"start 4,260,000 ms", zap_SetPlayParameters(slot, {0, 1, -1, 1, 4260000}), kZapOk},
        {"tempo 19", zap_Tempo(slot, 19), kZapBadArgument},
        {"tempo 401", zap_Tempo(slot, 401), kZapBadArgument},
        {"tempo 20", zap_Tempo(slot, 20), kZapOk},
        {"tempo 400", zap_Tempo(slot, 400), kZapOk},
        {"volume 101", zap_Volume(slot, 101), kZapBadArgument},
        {"volume 100", zap_Volume(slot, 100), kZapOk},
        {"key shift 13", zap_KeyShift(slot, 13), kZapBadArgument},
        {"key shift -12", zap_KeyShift(slot, -12), kZapOk},
        {"sync index 4", zap_SyncSource(slot, sync5), kZapBadArgument},
        {"sync channel 16", zap_SyncSource(slot, channel16), kZapBadArgument},
        {"sync value 128", zap_SyncSource(slot, value128), kZapBadArgument},
        {"sync at the limits", zap_SyncSource(slot, good), kZapOk},
        {"slot mode kind 2", zap_SlotMode(slot, 2, 0), kZapBadArgument},
        {"node kind 5", zap_CreateNode(5, &node), kZapBadArgument},
        {"node kind 4", zap_CreateNode(4, &node), kZapOk},
        {"play without data", zap_Play(slot), kZapNotAccepted},
        {"clear without data", zap_Clear(slot), kZapNotAccepted},
        {"slot 0", zap_Prepare(0), kZapUnknownSlot},
        {"slot 10", zap_Prepare(10), kZapUnknownSlot},
        {"a free slot", zap_Prepare(2), kZapUnknownSlot},
        {"no data", zap_SetData(slot, nullptr, 0), kZapBadArgument},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.result, row.expected) << row.what;
    // The rows with 19 and 401 were refused before 20 and 400 were accepted, so the value left in
    // the slot is that of the last accepted row.
    EXPECT_EQ(zap_CommandSlot(slot)->tone.tempo, 400);
    // The size includes the terminating zero of the literal, 13 bytes in all. The descriptor is
    // valid in itself, which is why the result is a refusal of the content and not the argument
    // error that the null descriptor gave above.
    const uint8_t junk[] = "RIFF0000WAVE";
    const ZapDataDescriptor unknown{junk, sizeof junk};
    EXPECT_EQ(zap_SetData(slot, &unknown, 0), kZapRefused);
    EXPECT_EQ(State(slot), kSlotIdle);
    // The value in a failure notice is the number of the command that failed; 17 is the command
    // that sets the data.
    EXPECT_TRUE(Noticed("1/240/17")) << "a failed command is reported to the players first";
}

// Entry 0 of the diagnostics is the latest command. The results of the calls are ignored on
// purpose of the check: only the recorded number and slot are compared.
TEST_F(ZapSlotsTest, EveryCommandIsRecordedUnderItsNumber)
{
    const uint8_t slot = Allocate();
    EXPECT_EQ(zap_Diagnostic(0).command, 16);
    uint32_t time = 0;
    int32_t status = 0;
    uint8_t node = 0, player = 0, space = 0;
    const uint8_t sync[4] = {0, 0, 0, 0};
    int32_t record[7] = {5};
    // The lambdas capture by reference, so the node number that one row creates is the one later
    // rows use. The order matters: 179 fills the number that 180 deletes, and 177 fills the one
    // for 186, 187 and 178.
    const std::pair<int32_t, std::function<void()>> rows[] = {
        {17, [&] { zap_SetData(slot, &data, 0); }},   {19, [&] { zap_Prepare(slot); }},
        {32, [&] { zap_SetPlayParameters(slot, {}); }}, {34, [&] { zap_Volume(slot, 50); }},
        {35, [&] { zap_KeyShift(slot, 1); }},         {36, [&] { zap_Tempo(slot, 100); }},
        {40, [&] { zap_CurrentTime(slot, &time); }},  {41, [&] { zap_SyncSource(slot, sync); }},
        {48, [&] { zap_SlotMode(slot, 0, 1); }},      {80, [&] { zap_Status(slot, &status); }},
        {20, [&] { zap_Play(slot); }},                {21, [&] { zap_Stop(slot); }},
        {30, [&] { zap_Clear(slot); }},               {164, [&] { zap_OutputProcessing(0); }},
        {176, [&] { zap_BindNode(slot, 1); }},        {179, [&] { zap_CreateOutputNode(&node); }},
        {180, [&] { zap_DeleteOutputNode(node); }},
        {177, [&] { zap_CreateNode(0, &node); }},     {186, [&] { zap_Set3D(node, record); }},
        {187, [&] { zap_Get3D(node, record); }},      {178, [&] { zap_DeleteNode(node); }},
        {179, [&] { zap_CreateOutputNode(&player); }}, {177, [&] { zap_CreateNode(0, &space); }},
        {181, [&] { zap_Connect(player, space, -1); }}, {182, [&] { zap_Disconnect(player, space, -1); }},
    };
    for (const auto& [command, call] : rows) {
        call();
        EXPECT_EQ(zap_Diagnostic(0).command, command);
        // The condition covers both comparisons before the choice is made. Command 176 binds a
        // node to a slot and so records slot 1, while 177 and the node commands after it, like
        // 164, record slot 0.
        EXPECT_EQ(zap_Diagnostic(0).slot, command == 164 || command >= 177 ? 0 : slot) << command;
    }
}

// Clear and release share the unloading of the object and differ in where they end: clear leaves
// the slot allocated and idle, release goes on to free it. The counter of melody objects shows
// that the object is gone in both cases.
TEST_F(ZapSlotsTest, ReleaseWithDataUnloadsThenFreesAndClearReturnsToIdle)
{
    const uint8_t slot = Allocate();
    ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
    ASSERT_EQ(zap_Prepare(slot), 0);
    ASSERT_EQ(zap_Clear(slot), 0);
    EXPECT_EQ(State(slot), kSlotIdle);
    EXPECT_TRUE(Noticed("1/64/0"));
    EXPECT_EQ(zap_MelodyCounters().inUse, 0) << "the melody object was freed";

    ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
    // Emptied here so that the comparison below covers the release alone, including the order of
    // its two notices and that nothing else was reported.
    Notices().clear();
    ASSERT_EQ(zap_Release(slot), 0);
    EXPECT_EQ(State(slot), kSlotFree);
    EXPECT_EQ(Notices(), (std::vector<std::string>{"1/64/0", "1/65/0"})) << "unloaded, then released";
    EXPECT_EQ(zap_MelodyCounters().inUse, 0);
}

// Covers a release that arrives in the middle of an unload. The command is accepted but only noted
// in the slot; the report that the object was freed then finishes both the unload and the release.
TEST_F(ZapSlotsTest, ReleaseWhileUnloadingFreesTheSlotOnceTheObjectIsGone)
{
    const uint8_t slot = Allocate();
    ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
    // A reference into the slot table rather than a copy, so the checks after the free see what
    // the object's report changed.
    ZapSlot& s = *zap_CommandSlot(slot);
    // Taken before the free, since the slot drops its own pointer to the object once the object is
    // gone.
    auto* melody = static_cast<ZapMelody*>(s.melody);
    // Unloading whose object has not yet reported that it was freed.
    s.machine.state = kSlotUnloading;
    // The state is written by hand because a normal clear passes through unloading before it
    // returns, as the test above shows, which leaves no moment to send the release in between.
    s.machine.step = 1;
    Notices().clear();
    ASSERT_EQ(zap_Release(slot), 0);
    EXPECT_EQ(State(slot), kSlotUnloading) << "the release waits for the unload";
    // Bit 0x80 holds the postponed release until the unload is finished.
    EXPECT_NE(s.flags & 0x80, 0);
    // Freeing the object reports back to the slot that owns it, and that report, not a further
    // command, moves the slot from unloading to free.
    ASSERT_EQ(ZapMelody_Free(melody), 0);
    EXPECT_EQ(State(slot), kSlotFree);
    EXPECT_EQ(s.melody, nullptr);
    EXPECT_EQ(Notices(), (std::vector<std::string>{"1/64/0", "1/65/0"})) << "unloaded, then released";
}

TEST_F(ZapSlotsTest, AMelodyGivesItsPlayInstanceBackWhenCleared)
{
    // The engine has four MIDI handlers: a fifth melody plays only if the
    // earlier ones gave theirs back.
    const uint8_t slot = Allocate();
    // Six rounds are more than the four handlers. If clear kept one of them open each time, the
    // fifth round would find none left and its play would fail.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
        ASSERT_EQ(zap_Play(slot), 0);
        EXPECT_EQ(State(slot), kSlotPlaying);
        EXPECT_NE(Component_FindOpen(3, 0), nullptr);
        ASSERT_EQ(zap_Clear(slot), 0);
    }
    // Every instance of the kind is looked at, not just the first, so a handler left over at a
    // higher index by any round is found.
    for (int32_t i = 0; i < Component_InstanceCount(3); ++i)
        EXPECT_EQ(Component_FindOpen(3, i), nullptr);
}

// Creates the objects directly, without slots, to reach the limit of the object pool itself. The
// same limit of nine applies here as for the slots.
TEST_F(ZapSlotsTest, TenthMelodyObjectIsRefused)
{
    zap_CommandFinalise();
    ASSERT_EQ(zap_CommandInitialise(9), 0);
    ZapMelody* objects[10] = {};
    for (int32_t n = 0; n < 9; ++n)
        ASSERT_EQ(ZapMelody_Create(n + 1, &data, 1, &objects[n]), 0);
    // Result 2 means that no object is left and result 4 that the kind is unknown. With all nine
    // in use the bad kind 99 still gives 2; after one object is freed the same call gets as far as
    // the kind and gives 4.
    EXPECT_EQ(ZapMelody_Create(1, &data, 1, &objects[9]), 2);
    EXPECT_EQ(ZapMelody_Create(1, &data, 99, &objects[9]), 2) << "the count is checked before the kind";
    ASSERT_EQ(ZapMelody_Free(objects[0]), 0);
    EXPECT_EQ(ZapMelody_Create(1, &data, 99, &objects[9]), 4);
}

// Two objects are loaded from the same data, one with the slot mode for 3D and one without, so
// each check on the placed melody has its counterpart on the plain one.
TEST_F(ZapSlotsTest, ThreeDProcessorPlacesTheMelodysSource)
{
    ZapMelody* plain = nullptr;
    ZapMelody* placed = nullptr;
    ASSERT_EQ(ZapMelody_Create(1, &data, 1, &plain), 0);
    ASSERT_EQ(ZapMelody_Create(2, &data, 1, &placed), 0);
    // Set before loading, because loading is what opens the processor according to the slot mode.
    ZapMelody_SlotMode(placed, 1, 2);
    EXPECT_EQ(ZapMelody_Position3D(placed, ZapPosition3D{1, 0, 0, 0}), 6) << "no processor before loading";
    // Loading reports success as 1, while creating and freeing an object report it as 0.
    ASSERT_EQ(ZapMelody_Load(plain, &data), 1);
    ASSERT_EQ(ZapMelody_Load(placed, &data), 1);
    EXPECT_EQ(ZapMelody_Position3D(plain, ZapPosition3D{1, 0, 0, 0}), 6) << "slot mode without 3D";
    EXPECT_EQ(ZapMelody_Position3D(placed, ZapPosition3D{2, 0, 0, 0}), 3) << "neither polar nor cartesian";
    ComponentInstance* processor = Component_FindOpen(8, 0);
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(processor->parent, ZapMelody_Player(placed));
    EXPECT_EQ(static_cast<const ThreeDHandler*>(processor->data)->node, 1) << "a source, not the listener stage";
    // There is no second open instance of this kind, so the plain melody opened no processor.
    EXPECT_EQ(Component_FindOpen(8, 1), nullptr);

    // Polar {1000, 90, 0} is straight to the right.
    ASSERT_EQ(ZapMelody_Position3D(placed, ZapPosition3D{0, 1000, 90, 0}), 0);
    const auto& source = static_cast<const ThreeDHandler*>(processor->data)->source;
    EXPECT_EQ((std::array<int16_t, 3>{source.x, source.y, source.z}), (std::array<int16_t, 3>{1000, 0, 0}));
    // The position was given as kind 0, polar, but is read back as kind 1, cartesian: distance
    // 1000 at azimuth 90 returns as x 1000, y 0, z 0.
    ZapPosition3D read{};
    ASSERT_TRUE(ZapMelody_Read3D(placed, &read));
    EXPECT_EQ((std::array<int16_t, 4>{read.kind, read.x, read.y, read.z}), (std::array<int16_t, 4>{1, 1000, 0, 0}));
    EXPECT_FALSE(ZapMelody_Read3D(plain, &read));
    ZapMelody_Stop(placed);
    EXPECT_EQ(Component_FindOpen(8, 0), nullptr) << "closed with its play instance";
}

// The node exists before the slot has a player. Preparing fills the node with the slot's play
// instance and clearing empties it again, while the node itself stays in the graph.
TEST_F(ZapSlotsTest, OutputNodeFollowsItsSlotsPlayInstance)
{
    uint8_t node = 0;
    ASSERT_EQ(zap_CreateOutputNode(&node), 0);
    const uint8_t slot = Allocate();
    ASSERT_EQ(zap_BindNode(slot, node), 0);
    ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
    ASSERT_EQ(zap_Prepare(slot), 0);
    auto* graph = static_cast<SoundGraph*>(Component_DataOfKind(17));
    // The pointer is kept across the clear below, so the same node is seen first with an instance
    // and then without one.
    const GraphNode* n = Graph_FindNode(*graph, node);
    ComponentInstance* player = ZapMelody_Player(static_cast<ZapMelody*>(zap_CommandSlot(slot)->melody));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(n->instance, player);
    EXPECT_NE(n->parts[0], nullptr) << "its MIDI handler";
    ASSERT_EQ(zap_Clear(slot), 0);
    EXPECT_EQ(n->instance, nullptr) << "a cleared slot's player is closed";
    EXPECT_EQ(n->parts[0], nullptr);
}

// The graph's sink is a plain function and can carry no context, so its reports are collected in a
// static list. The list outlives a single test, which is why its user clears it before each part
// it checks.
std::vector<std::pair<int32_t, int32_t>>& NodeReports()
{
    static std::vector<std::pair<int32_t, int32_t>> reports;
    return reports;
}
void RecordNodeReport(int32_t code, int32_t id) { NodeReports().push_back({code, id}); }

// Commands 181 and 182 keep the graph's routing: a link it refuses is not
// made, a link made activates the node it starts from, and taking it down
// (or deleting the node) deactivates it.
TEST_F(ZapSlotsTest, ConnectKeepsOnlyRoutingTheGraphAllows)
{
    auto* graph = static_cast<SoundGraph*>(Component_DataOfKind(17));
    // The sink belongs to the graph, not to this test, and is taken out again at the end.
    graph->sink = RecordNodeReport;
    NodeReports().clear();
    uint8_t player = 0, threeD = 0, stage = 0;
    ASSERT_EQ(zap_CreateOutputNode(&player), 0);
    ASSERT_EQ(zap_CreateNode(0, &threeD), 0);
    ASSERT_EQ(zap_CreateNode(4, &stage), 0);
    // The rows are run in order and depend on one another. The second is a loop only because the
    // first made the opposite link, and the fourth is refused only because the third already
    // linked the root to the stage.
    const struct {
        uint8_t from, to;
        int32_t result;
    } rows[] = {
        {player, threeD, kZapOk},
        {threeD, player, kGraphLoop},
        {kGraphRootId, stage, kZapOk},
        {kGraphRootId, stage, kGraphRefused},  // one link from the root to an output stage
        {stage, threeD, kGraphRefused},        // no such pair
    };
    for (const auto& row : rows) {
        const GraphNode* from = Graph_FindNode(*graph, row.from);
        // Counting before and after shows that a refused connect leaves nothing behind: the count
        // grows by one for an accepted row and by none for the others.
        const int32_t before = Graph_CountLinks(*graph, from);
        EXPECT_EQ(zap_Connect(row.from, row.to, -1), row.result) << int(row.from) << ">" << int(row.to);
        EXPECT_EQ(Graph_CountLinks(*graph, from), before + (row.result == kZapOk ? 1 : 0))
            << int(row.from) << ">" << int(row.to);
    }
    EXPECT_TRUE(Noticed("0/240/181")) << "a refused connect is reported as failed";
    // Gives back the root's link, so that the only one still in use is the player's from the first
    // row. That one is the starting value of the count below.
    ASSERT_EQ(zap_Disconnect(kGraphRootId, stage, -1), kZapOk);
    // A player may feed a 3D node many times over, until the links run out.
    int32_t made = 1;
    // The count is compared first, so the loop stops without trying a connect that has to fail.
    // That attempt follows separately, after the notices were cleared.
    while (made < kGraphLinks && zap_Connect(player, threeD, -1) == kZapOk)
        ++made;
    EXPECT_EQ(made, kGraphLinks);
    Notices().clear();
    // Running out of links gives the general refusal, not the graph's own code for a pair it does
    // not allow, as in the table above.
    EXPECT_EQ(zap_Connect(player, threeD, -1), kZapRefused) << "no link left";
    EXPECT_TRUE(Noticed("0/240/181"));
    // Starting at 1 takes down all but one of the player's links, which leaves enough free links
    // for the stage.
    for (int32_t i = 1; i < kGraphLinks; ++i)
        ASSERT_EQ(zap_Disconnect(player, threeD, -1), kZapOk);

    const GraphNode* s = Graph_FindNode(*graph, stage);
    NodeReports().clear();
    ASSERT_EQ(zap_Connect(stage, kGraphRootId, -1), kZapOk);
    ASSERT_NE(s->instance, nullptr) << "the output stage opened its instance";
    EXPECT_EQ(s->instance->kind, 7);
    // Kept because the node forgets its instance on disconnect. The instance record can still be
    // read after closing and then shows the free state.
    ComponentInstance* opened = s->instance;
    ASSERT_EQ(zap_Disconnect(stage, kGraphRootId, -1), kZapOk);
    EXPECT_EQ(s->instance, nullptr);
    EXPECT_EQ(opened->state, kComponentFree) << "closed with its last link";
    // Comparing the whole list shows that one connect and one disconnect give exactly one
    // activation and one deactivation, in that order.
    EXPECT_EQ(NodeReports(), (std::vector<std::pair<int32_t, int32_t>>{{kGraphActivated, stage}, {kGraphDeactivated, stage}}));

    // Connected once more so that the node has an open instance when it is deleted; this time the
    // deletion has to close it, with no disconnect before it.
    ASSERT_EQ(zap_Connect(stage, kGraphRootId, -1), kZapOk);
    opened = s->instance;
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(zap_DeleteNode(stage), kZapOk);
    EXPECT_EQ(opened->state, kComponentFree) << "a deleted node's instance is closed";
    graph->sink = nullptr;
}

// Commands 186 and 187 hand a record to the node's own operations: the 3D
// processor (kind 0) and the output stage (kind 4) take theirs, the 3D
// stage (kind 3) none, and a player node's message is never a caller's record.
TEST_F(ZapSlotsTest, ThreeDRecordsGoToTheNodesOwnOperations)
{
    const struct {
        int32_t kind;  // of command 177; -1: command 179
        int32_t set, get;
    } rows[] = {
        {0, kZapOk, kZapOk},
        {3, kZapRefused, kZapRefused},
        {4, kZapOk, kZapOk},
        {-1, kZapBadArgument, kZapBadArgument},
    };
    for (const auto& row : rows) {
        uint8_t node = 0;
        ASSERT_EQ(row.kind < 0 ? zap_CreateOutputNode(&node) : zap_CreateNode(row.kind, &node), 0) << row.kind;
        // Large enough for the output stage's 72 bytes; words {0, 1} are a
        // 3D processor's enable record.
        int32_t record[18] = {0, 1};
        EXPECT_EQ(zap_Set3D(node, record), row.set) << row.kind;
        // Starts as zeros, so a 1 in the second word can only come from the record set before.
        // After a refused read the word must still be 0.
        int32_t read[18] = {0, 0};
        EXPECT_EQ(zap_Get3D(node, read), row.get) << row.kind;
        EXPECT_EQ(read[1], row.get == kZapOk ? 1 : 0) << row.kind;
        // A null record is an argument error for the 3D stage too, although that node refuses real
        // records, so the pointer is checked before the node's operations are looked up.
        EXPECT_EQ(zap_Get3D(node, nullptr), kZapBadArgument);
        ASSERT_EQ(row.kind < 0 ? zap_DeleteOutputNode(node) : zap_DeleteNode(node), 0);
    }
    int32_t record[18] = {};
    EXPECT_EQ(zap_Set3D(200, record), kZapBadArgument) << "no such node";
}

// A slot bound to a 3D processor node keeps that node's position when its
// object stops (engine event 6).
TEST_F(ZapSlotsTest, AStoppingObjectLeavesTheBoundNodesPositionInTheSlot)
{
    // The second position has zeros in x and y, so a coordinate of 0 has to be kept as a value
    // like any other.
    const std::array<int16_t, 3> rows[] = {{100, -200, 300}, {0, 0, 300}};
    for (const auto& at : rows) {
        uint8_t node = 0;
        ASSERT_EQ(zap_CreateNode(0, &node), 0);
        const uint8_t slot = Allocate();
        ASSERT_EQ(zap_BindNode(slot, node), 0);
        // The record begins with two whole words; the three 16-bit coordinates are packed from the
        // third word on and take 6 bytes, one and a half words. They are copied bytewise because
        // the array holds 32-bit words.
        int32_t position[7] = {5, 1};
        std::memcpy(&position[2], at.data(), sizeof at);
        ASSERT_EQ(zap_Set3D(node, position), 0);
        ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
        ASSERT_EQ(zap_Prepare(slot), 0);
        // Preparing is enough to give the slot a play instance, so clearing stops it and sets off
        // the event without anything having been played.
        ASSERT_EQ(zap_Clear(slot), 0);
        // Copied out before the slot is released, and compared as kind 1, cartesian, with the
        // coordinates given to the node.
        const ZapPosition3D kept = zap_CommandSlot(slot)->shared3D;
        EXPECT_EQ((std::array<int16_t, 4>{kept.kind, kept.x, kept.y, kept.z}),
                  (std::array<int16_t, 4>{1, at[0], at[1], at[2]}));
        ASSERT_EQ(zap_Release(slot), 0);
        ASSERT_EQ(zap_DeleteNode(node), 0);
    }
}

// These are plain functions, so the test needs neither slots nor an engine. The axes follow from
// the cases: x grows to the right, z to the front and y downwards, which is why a point above has
// y -1000.
TEST(ZapMelodyTest, PolarAndCartesianConversions)
{
    const ZapCartesian east = ZapMelody_ToCartesian({1000, 90, 0});
    EXPECT_EQ(east.x, 1000);
    EXPECT_EQ(east.y, 0);
    EXPECT_EQ(east.z, 0);
    const ZapCartesian above = ZapMelody_ToCartesian({1000, 0, 90});
    EXPECT_EQ(above.x, 0);
    EXPECT_EQ(above.y, -1000);
    const ZapCartesian behind = ZapMelody_ToCartesian({1000, 180, 0});
    EXPECT_EQ(behind.z, -1000);
    const ZapPolar front = ZapMelody_ToPolar({0, 0, 1000});
    EXPECT_EQ(front.distance, 1000);
    EXPECT_EQ(front.elevation, 0);
    // The results are cut towards zero, and an exact half of the scale comes out one short: sine
    // 30 at scale 1000 is 499 and not 500. At 91 degrees, 999.85 becomes 999.
    EXPECT_EQ(ZapMelody_Sine(-30, 1000), -499);
    EXPECT_EQ(ZapMelody_Sine(91, 1000), 999);
    EXPECT_EQ(ZapMelody_Sine(150, 1000), 499);
    EXPECT_EQ(ZapMelody_Cosine(120, 1000), -499);
    // Whole turns make no difference.
    const struct {
        int32_t angle;
        int32_t sine;
        int32_t cosine;
    } turns[] = {{270, -1000, 0}, {-270, 1000, 0}, {390, 499, 866}, {-200, 342, -939}, {720, 0, 1000}, {181, -17, -999}};
    // Each angle must give the value of its equivalent within one turn: 390 is 30 degrees, with
    // 499 and 866, and -200 is 160 degrees, with 342 and -939.
    for (const auto& row : turns) {
        EXPECT_EQ(ZapMelody_Sine(row.angle, 1000), row.sine) << row.angle;
        EXPECT_EQ(ZapMelody_Cosine(row.angle, 1000), row.cosine) << row.angle;
    }
    // The expected value is cut like the function's own: at 60 degrees 8191.5 becomes 8191. The
    // small addend keeps a product that should be whole from falling just below it through
    // rounding in the floating-point cosine.
    for (int32_t degrees = 0; degrees <= 90; ++degrees)
        EXPECT_EQ(ZapMelody_Cosine(degrees, 16383), int32_t(16383 * std::cos(degrees * M_PI / 180) + 1e-9)) << degrees;
    // Elevation -90 is straight down, so y would be 40000 and is held at 32767. The mirrored case
    // to the left would give x -40000 and is held at the other end, -32768.
    const ZapCartesian far = ZapMelody_ToCartesian({40000, -90, -90});
    EXPECT_EQ(far.y, 32767) << "clamped to 16 bits";
    const ZapCartesian farLeft = ZapMelody_ToCartesian({40000, -90, 0});
    EXPECT_EQ(farLeft.x, -32768);
}

// A melody played to its end: notes sound at their pitch, the end of the
// data is reported and the slot comes back to prepared; a repeat count of
// two plays it twice.
class ZapPlaybackTest : public ZapSlotsTest {
protected:
    void SetUp() override
    {
        // The emulated device has to be up before the base fixture starts the command layer on it;
        // the tear-down goes the opposite way and stops the device last.
        zap_EmuInit(NX_BIN_DIR "/Conf/");
        ASSERT_TRUE(zap_EmuOutputReady());
        ZapSlotsTest::SetUp();
    }
    void TearDown() override
    {
        ZapSlotsTest::TearDown();
        zap_EmuQuit();
    }
    // The engine's open instances of a component kind.
    static std::vector<ComponentInstance*> OpenOf(int32_t kind)
    {
        std::vector<ComponentInstance*> open;
        // An index whose instance is not open gives a null pointer and is skipped, so the result
        // has no gaps even if a lower instance closed first.
        for (int32_t i = 0; i < Component_InstanceCount(kind); ++i)
            if (ComponentInstance* instance = Component_FindOpen(kind, i))
                open.push_back(instance);
        return open;
    }
    // Renders blocks with a timer round every 10 ms until the slot leaves
    // playing or `ms` pass; the left channel of bus 0.
    std::vector<int16_t> Run(uint8_t slot, int32_t ms)
    {
        // Static, so the sample buffers do not lie on the stack. The emulator takes an array of
        // pointers, one for each buffer, which is filled from them.
        static int32_t buffers[kEmuBuffers][kEmuBufferSamples];
        int32_t* pointers[kEmuBuffers];
        for (int b = 0; b < kEmuBuffers; ++b)
            pointers[b] = buffers[b];
        std::vector<int16_t> left;
        // A block counts as 4 ms, so 2000 ms is at most 500 blocks. The state is checked before
        // each block and rendering stops when the slot leaves playing; the length of the result is
        // therefore the time played, 32 samples a millisecond, and several tests measure it.
        for (int32_t block = 0; block < ms / 4 && State(slot) == kSlotPlaying; ++block) {
            if (block % 2 == 0)
                zap_CommandTimerTick();
            Emu_RenderBlock(pointers, kEmuBlockFrames);
            // Left and right samples alternate, so the left channel is at the even positions. The
            // division brings the 32-bit mix down to the 16-bit range.
            for (int i = 0; i < kEmuBlockFrames; ++i)
                left.push_back(int16_t(buffers[0][2 * i] / 0x4000));
        }
        return left;
    }
};

TEST_F(ZapPlaybackTest, MelodyPlaysItsNotesAndEndsPrepared)
{
    const uint8_t slot = Allocate();
    ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
    ASSERT_EQ(zap_Play(slot), 0);
    // The service thread's poll frees the chip's immediate port each round.
    (void)Emu_Poll();
    // Changed while playing, so the new value has to reach the sequencer of the device and not
    // just the slot's settings.
    ASSERT_EQ(zap_Volume(slot, 50), 0);
    EXPECT_EQ(EmuState().sequencers[0].volume, 50) << "half the sequencer's volume, in percent";
    EXPECT_TRUE(Noticed("1/96/0")) << "the volume was applied";
    (void)Emu_Poll();
    // Back to full volume before the notes are measured.
    ASSERT_EQ(zap_Volume(slot, 100), 0);
    const std::vector<int16_t> pcm = Run(slot, 2000);
    EXPECT_EQ(State(slot), kSlotPrepared);
    EXPECT_TRUE(Noticed("1/34/0"));
    EXPECT_TRUE(Noticed("1/35/0"));
    // Code 33 reports a repeat, and with a repeat count of 1 there must be none.
    EXPECT_FALSE(Noticed("1/33/0"));
    ASSERT_GE(pcm.size(), size_t(32 * 380));
    for (const MelodyNote& note : kTwoNotes) {
        // The window starts 30 ms after the onset and lasts 100 ms of the note's 150, which keeps
        // it clear of the attack and the release: 50 to 150 ms for the first note and 250 to 350
        // ms for the second.
        const double frequency = sound_test::PeakFrequency(pcm, size_t(32 * (note.onsetMs + 30)), 32 * 100, 32000.0);
        // The distance is measured in semitones, twelve times the base-2 logarithm of the
        // frequency ratio, with key 69 as 440 Hz. Below 0.5 the peak is nearer to the wanted key
        // than to its neighbours, whatever the pitch.
        EXPECT_LT(std::fabs(12.0 * std::log2(frequency / (440.0 * std::pow(2.0, (note.key - 69) / 12.0)))), 0.5)
            << "key " << note.key << " peaks at " << frequency << " Hz";
    }
}

TEST_F(ZapPlaybackTest, AnEnabledSyncSourceIsNoticedWhenItsNotePlays)
{
    const uint8_t slot = Allocate();
    ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
    // Source 2: channel 0, key 76, the second note at 220 ms; source 1 is
    // disabled.
    const uint8_t second[4] = {1, 2, 0, 76};
    const uint8_t off[4] = {0, 1, 0, 69};
    ASSERT_EQ(zap_SyncSource(slot, second), 0);
    ASSERT_EQ(zap_SyncSource(slot, off), 0);
    ASSERT_EQ(zap_Play(slot), 0);
    // Has its own loop instead of the fixture's, since it must look for the notice between blocks
    // and remember the time of the block in which it came.
    static int32_t buffers[kEmuBuffers][kEmuBufferSamples];
    int32_t* pointers[kEmuBuffers];
    for (int b = 0; b < kEmuBuffers; ++b)
        pointers[b] = buffers[b];
    int32_t noticedAtMs = -1;
    for (int32_t block = 0; block < 150 && noticedAtMs < 0; ++block) {
        if (block % 2 == 0)
            zap_CommandTimerTick();
        // Called ahead of every block, because the sync notice reaches the players through the
        // interrupt service.
        zap_CommandInterruptService();
        if (Noticed("1/80/2"))
            noticedAtMs = block * 4;
        Emu_RenderBlock(pointers, kEmuBlockFrames);
    }
    // The time is known only in steps of 4 ms, so the tolerance is three blocks. The value in the
    // notice, 2, is the index of the source.
    EXPECT_NEAR(noticedAtMs, 220, 12);
    EXPECT_FALSE(Noticed("1/80/1")) << "a disabled source";
}

// The parameters are set while the slot has no data yet and must still apply to the data that
// follows.
TEST_F(ZapPlaybackTest, RepeatCountTwoPlaysTheDataTwice)
{
    const uint8_t slot = Allocate();
    ASSERT_EQ(zap_SetPlayParameters(slot, ZapPlayParameters{0, 2, -1, 1, 0}), 0);
    ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
    ASSERT_EQ(zap_Play(slot), 0);
    const std::vector<int16_t> pcm = Run(slot, 3000);
    // Only the return to the start is reported as a repeat, so two passes give one such notice.
    EXPECT_EQ(std::count(Notices().begin(), Notices().end(), "1/33/0"), 1);
    EXPECT_TRUE(Noticed("1/35/0"));
    // The last note of a pass ends at 370 ms, so two passes last at least 740 ms.
    EXPECT_GE(pcm.size() / 32, 740u);
}

// The melody's "thrd" chunk asks for two sources: the object opens them
// under its player and the sequencer places and moves them as it plays.
TEST_F(ZapPlaybackTest, AMelodysOwnThreeDSourcesOpenWithItsPlayerAndMove)
{
    const std::vector<uint8_t> track = {0, 0x7F, 0xF0, 0, 6, 0, 100, 158, 128, 0, 10,  // source 0 to 500 at 90
                                        5, 9, 50, 50, 11, 50, 0, 0xFF, 0xDF, 0};
    // The first of the three values is the number of sources the melody asks for, two here.
    file = QtoFile({track}, '4', {2, 0, 0x00});
    data = ZapDataDescriptor{file.data(), uint32_t(file.size())};
    const uint8_t slot = Allocate();
    ASSERT_EQ(zap_SetPlayParameters(slot, ZapPlayParameters{0, 1, -1, 1, 0}), 0);
    ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
    ASSERT_EQ(zap_Play(slot), 0);
    (void)Run(slot, 100);
    ComponentInstance* player = ZapMelody_Player(static_cast<ZapMelody*>(zap_CommandSlot(slot)->melody));
    std::vector<ComponentInstance*> sources;
    // The parent check leaves out instances that do not belong to this melody's player.
    for (int32_t n = 0; n < 8; ++n)
        if (ComponentInstance* instance = Component_FindOpen(8, n); instance && instance->parent == player)
            sources.push_back(instance);
    ASSERT_EQ(sources.size(), 3u) << "the slot mode's processor and as many as the melody asks for";
    // Slots go from the end in the order of opening: the processor, then
    // source 0.
    std::sort(sources.begin(), sources.end(), [](const ComponentInstance* a, const ComponentInstance* b) {
        // Sorted by falling slot number, which is the order of opening. Entry 0 is then the slot
        // mode's processor, and the melody's sources 0 and 1 are entries 1 and 2.
        return static_cast<const ThreeDHandler*>(a->data)->slot > static_cast<const ThreeDHandler*>(b->data)->slot;
    });
    ComponentInstance* first = sources[1];
    ComponentInstance* second = sources[2];
    ThreeDState moved{};
    ThreeDState still{};
    ASSERT_EQ(Send_3DOperation(first, k3DQuery, &moved), 1);
    ASSERT_EQ(Send_3DOperation(second, k3DQuery, &still), 1);
    EXPECT_EQ((std::array<int32_t, 3>{moved.polar.distance, moved.polar.azimuth, moved.polar.elevation}),
              (std::array<int32_t, 3>{500, 90, 0}));
    EXPECT_EQ(moved.moving.durationMs, 100) << "10 ticks of 10 ms";
    // The channels are a bit mask, so the value 1 is bit 0, the first tone channel.
    EXPECT_EQ(moved.channels, 1u) << "tone channel 0";
    EXPECT_EQ(still.polar.distance, 1275) << "where the first fill put it";
}

TEST_F(ZapPlaybackTest, ContentOfNoLengthEndsOnceEvenWhenEndless)
{
    // Repeating data that lasts no time would report repeats for ever.
    file = SmfFile(0, 500, {{0, 0xFF, 0x2F, 0}});
    data = ZapDataDescriptor{file.data(), uint32_t(file.size())};
    const uint8_t slot = Allocate();
    // The repeat count of 0 asks for endless repeats. The content has only an end of track at time
    // 0, so the melody must end by itself within the 400 ms rendered below.
    ASSERT_EQ(zap_SetPlayParameters(slot, ZapPlayParameters{0, 0, -1, 1, 0}), 0);
    ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
    ASSERT_EQ(zap_Play(slot), 0);
    (void)Run(slot, 400);
    EXPECT_EQ(State(slot), kSlotPrepared);
    EXPECT_TRUE(Noticed("1/34/0"));
    EXPECT_FALSE(Noticed("1/33/0"));
}

// A melody of one sample, 2000 bytes at 4 bits and 8 kHz (500 ms), is
// paused by the slot's stop 200 ms in: the sample holds with the melody and
// sounds its rest after the play that resumes it.
TEST_F(ZapPlaybackTest, APausedMelodysSampleHoldsUntilItPlaysOn)
{
    std::vector<uint8_t> adat = {0, 11, 0x81, 0x00, 'a', 'd', 'p', 'm', 0, 3, 8, 4, 1};
    // The sample data is pseudo-random from a fixed seed: noise that is loud throughout and the
    // same on every run. The unsigned multiplication may wrap, which is well defined, and the byte
    // is taken from bit 16 up because the low bits of such a generator repeat quickly.
    uint32_t seed = 1;
    for (int32_t i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        adat.push_back(uint8_t(seed >> 16));
    }
    std::vector<uint8_t> body = {0, 21, 0, 0, 0, 'v', 'e', 'r', 's', 0, 4, '0', '4', '0', '0', 'a', 'i', 'n', 'f', 0, 2,
                                 0x41, 0};
    // The chunks are nested, so the inner one is added to the body before the body, now at its
    // final length, is wrapped in the outer one.
    PutChunk(body, "adat", adat);
    file.clear();
    PutChunk(file, "melo", body);
    data = ZapDataDescriptor{file.data(), uint32_t(file.size())};
    const uint8_t slot = Allocate();
    ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
    ASSERT_EQ(zap_Play(slot), 0);
    // The service thread's rounds: the timer, and the device's interrupts,
    // whose call-backs start the sample at its time; the peak of bus 0's
    // left channel from `fromMs` on.
    const auto render = [](int32_t ms, int32_t fromMs) {
        static int32_t buffers[kEmuBuffers][kEmuBufferSamples];
        int32_t* pointers[kEmuBuffers];
        for (int b = 0; b < kEmuBuffers; ++b)
            pointers[b] = buffers[b];
        int32_t peak = 0;
        for (int32_t block = 0; block < ms / 4; ++block) {
            if (block % 2 == 0)
                zap_CommandTimerTick();
            // The interrupts are served before the block is rendered, so a sample started by a
            // call-back is already heard in that block.
            if (zap_DriverInterruptPending())
                (void)zap_CommandInterruptService();
            Emu_RenderBlock(pointers, kEmuBlockFrames);
            // Blocks before the starting time are rendered but not measured, which keeps the
            // device's time running on from one call to the next.
            for (int i = 0; block * 4 >= fromMs && i < kEmuBlockFrames; ++i)
                peak = std::max(peak, std::abs(buffers[0][2 * i] / 0x4000));
        }
        return peak;
    };
    // Plays the first 200 of the sample's 500 ms; the first 40 ms are left out of the peak, to
    // give the sample time to begin.
    ASSERT_GT(render(200, 40), 300);
    ASSERT_EQ(zap_Stop(slot), 0);
    ASSERT_EQ(State(slot), kSlotPaused);
    // The pause lasts 600 ms, longer than the 300 ms left of the sample. Had the sample run on
    // during the pause it would be heard here, and nothing would remain for the resume.
    EXPECT_EQ(render(600, 20), 0) << "silent while paused";
    ASSERT_EQ(zap_Play(slot), 0);
    // Measures 220 to 280 ms after the resume, which is 420 to 480 ms into the sample and so still
    // before its end at 500 ms. The next call starts close to that end and must be silent from 200
    // ms on.
    EXPECT_GT(render(280, 220), 300) << "the rest of the sample after the resume";
    EXPECT_EQ(render(400, 200), 0) << "and no more";
}

TEST_F(ZapPlaybackTest, StartPositionSkipsWhatComesBeforeIt)
{
    const uint8_t slot = Allocate();
    ASSERT_EQ(zap_SetPlayParameters(slot, ZapPlayParameters{0, 1, -1, 1, 200}), 0);
    ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
    ASSERT_EQ(zap_Play(slot), 0);
    uint32_t position = 0;
    ASSERT_EQ(zap_CurrentTime(slot, &position), 0);
    // The time counts from the start of the melody and not from the start of playing, so it stands
    // at the start position before anything was rendered.
    EXPECT_EQ(position, 200u);
    const std::vector<int16_t> pcm = Run(slot, 2000);
    EXPECT_EQ(State(slot), kSlotPrepared);
    // The second note starts 20 ms in and the melody ends with it.
    EXPECT_NEAR(double(pcm.size()) / 32, 180, 12);
    // The second note sounds from 20 to 170 ms after the start at 200 ms, and the window from 50
    // to 150 ms lies inside it.
    const double frequency = sound_test::PeakFrequency(pcm, 32 * 50, 32 * 100, 32000.0);
    EXPECT_NEAR(frequency, 659.3, 15) << "only the second note sounds";
}

TEST_F(ZapPlaybackTest, TempoValueScalesTheMelodysTime)
{
    // A time scale of 50 plays twice as fast; the position still counts the
    // melody's own milliseconds.
    const uint8_t slot = Allocate();
    ASSERT_EQ(zap_Tempo(slot, 50), 0);
    ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
    ASSERT_EQ(zap_Play(slot), 0);
    const std::vector<int16_t> pcm = Run(slot, 2000);
    // At normal speed the melody lasts about 380 ms, so half of that is rendered, while the
    // position read below still ends near 380.
    EXPECT_NEAR(double(pcm.size()) / 32, 190, 12);
    uint32_t position = 0;
    ASSERT_EQ(zap_CurrentTime(slot, &position), 0);
    EXPECT_NEAR(double(position), 380, 25);
}

// A melody of one effect voice: started at tick 0 with key 25 + 47 (523 Hz)
// and stopped at tick 30 (300 ms at 10 ms a tick); the melody's own notes
// sound nothing. The voice plays on a handler of its own under the player.
TEST_F(ZapPlaybackTest, AnEffectVoiceSoundsOnAHandlerOfItsOwn)
{
    std::vector<uint8_t> track = QtoExclusive(0, {0x71, 0xB0, 1, 0, 0, 0, 0x40 | 25});
    for (const std::vector<uint8_t>& part : {QtoExclusive(30, {0x71, 0xB0, 0, 0, 0, 0, 0}),
                                             std::vector<uint8_t>{20, 9, 0}, std::vector<uint8_t>{0, 0xFF, 0xDF, 0}})
        track.insert(track.end(), part.begin(), part.end());
    // The descriptor points into this vector, which has to live as long as the slot uses the data.
    // The same goes for the second melody further down.
    const std::vector<uint8_t> melody = QtoFile({track});
    const ZapDataDescriptor voiced{melody.data(), uint32_t(melody.size())};
    const uint8_t slot = Allocate();
    ASSERT_EQ(zap_SetData(slot, &voiced, 0), 0);
    ASSERT_EQ(zap_Play(slot), 0);
    ComponentInstance* player = ZapMelody_Player(static_cast<ZapMelody*>(zap_CommandSlot(slot)->melody));
    const std::vector<ComponentInstance*> handlers = OpenOf(3);
    // Only handlers directly under this player count: one for the melody and one for the effect
    // voice.
    EXPECT_EQ(std::count_if(handlers.begin(), handlers.end(), [&](ComponentInstance* h) { return h->parent == player; }),
              2)
        << "the melody's and its voice's";
    const std::vector<int16_t> pcm = Run(slot, 2000);
    EXPECT_EQ(State(slot), kSlotPrepared) << "the melody ended";
    ASSERT_EQ(zap_Clear(slot), 0);
    // Voice 1 is the second: a melody that plays it has two beside its own.
    std::vector<uint8_t> second = QtoExclusive(0, {0x71, 0xB1, 1, 0, 0, 0, 25});
    second.insert(second.end(), {20, 9, 0, 0, 0xFF, 0xDF, 0});
    const std::vector<uint8_t> both = QtoFile({second});
    const ZapDataDescriptor voicedTwice{both.data(), uint32_t(both.size())};
    ASSERT_EQ(zap_SetData(slot, &voicedTwice, 0), 0);
    ASSERT_EQ(zap_Prepare(slot), 0);
    // The clear above closed the handlers of the first melody, so the three open now all belong to
    // the second: its own, and one each for voices 0 and 1.
    EXPECT_EQ(OpenOf(3).size(), 3u);
    ASSERT_GE(pcm.size(), size_t(32 * 450));
    EXPECT_NEAR(sound_test::PeakFrequency(pcm, 32 * 50, 32 * 200, 32000.0), 523.3, 12);
    int32_t late = 0;
    // Looks at 400 to 450 ms, 100 ms after the stop message, which leaves the release of the voice
    // time to die away.
    for (size_t i = 32 * 400; i < 32 * 450; ++i)
        late = std::max(late, std::abs(int32_t(pcm[i])));
    EXPECT_LT(late, 50) << "stopped at 300 ms";
    ASSERT_EQ(zap_Clear(slot), 0);
    EXPECT_TRUE(OpenOf(3).empty());
}

// An effect voice holds its key (72, 523 Hz) from its start until its stop
// message or the melody's end, whichever the melody has, however far the
// decoder runs ahead of the device and however many messages the voice
// has; the melody's own notes sound nothing.
TEST_F(ZapPlaybackTest, AnEffectVoiceSoundsUntilItsStopOrTheMelodysEnd)
{
    const std::vector<uint8_t> start = QtoExclusive(5, {0x71, 0xB0, 1, 0, 0, 0, 0x40 | 25});
    const std::vector<uint8_t> stop = QtoExclusive(5, {0x71, 0xB0, 0, 0, 0, 0, 0});
    // Begins with a stop because the track itself opens with a start at tick 0. Each further round
    // adds a start and a stop 5 ticks (50 ms) apart, so start i falls at 100 * i ms and the voice
    // sounds until 50 ms later.
    std::vector<uint8_t> hundred = stop;
    std::vector<std::pair<int32_t, int32_t>> everyStart = {{10, 40}};
    for (int32_t i = 1; i < 100; ++i) {
        hundred.insert(hundred.end(), start.begin(), start.end()), hundred.insert(hundred.end(), stop.begin(), stop.end());
        // The range keeps 10 ms away from the start and from the stop: round 3 starts at 300 ms
        // and stops at 350 ms, and is measured from 310 to 340 ms.
        everyStart.push_back({100 * i + 10, 100 * i + 40});
    }
    const struct {
        const char* name;
        std::vector<std::vector<uint8_t>> events;
        std::vector<std::pair<int32_t, int32_t>> sounding;  // from, to (ms)
        int32_t silentFromMs;
    } rows[] = {
        {"stopped at 300 ms", {QtoExclusive(30, {0x71, 0xB0, 0, 0, 0, 0, 0}), {20, 9, 0, 0, 0xFF, 0xDF, 0}}, {{20, 290}}, 320},
        {"never stopped, the melody ends at 400 ms", {{0, 9, 0, 40, 0xFF, 0xDF, 0}}, {{20, 390}}, -1},
        {"started and stopped a hundred times", {hundred, {5, 0xFF, 0xDF, 0}}, everyStart, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> track = QtoExclusive(0, {0x71, 0xB0, 1, 0, 0, 0, 0x40 | 25});
        for (const std::vector<uint8_t>& part : row.events)
            track.insert(track.end(), part.begin(), part.end());
        file = QtoFile({track});
        data = ZapDataDescriptor{file.data(), uint32_t(file.size())};
        const uint8_t slot = Allocate();
        ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
        ASSERT_EQ(zap_Play(slot), 0);
        // The row with a hundred starts lasts about 10 seconds, so the limit has to be above that;
        // the shorter rows end the loop by leaving playing.
        const std::vector<int16_t> pcm = Run(slot, 12000);
        ASSERT_GE(pcm.size(), size_t(32 * row.sounding.back().second));
        // Each range is covered by windows of 30 ms, so a drop-out in the middle is noticed too:
        // 20 to 290 ms gives nine windows, and 10 to 40 ms exactly one.
        for (const auto& [from, to] : row.sounding)
            for (int32_t ms = from; ms + 30 <= to; ms += 30)
                EXPECT_NEAR(sound_test::PeakFrequency(pcm, size_t(32 * ms), 32 * 30, 32000.0), 523.3, 20) << ms << " ms";
        int32_t late = 0;
        // A negative time means that the row has no silence to check; the loop is then never
        // entered and the peak stays 0. The max keeps the negative value from turning into a huge
        // unsigned index.
        for (size_t i = size_t(32 * std::max(row.silentFromMs, 0)); row.silentFromMs >= 0 && i < pcm.size(); ++i)
            late = std::max(late, std::abs(int32_t(pcm[i])));
        EXPECT_LT(late, 50) << "after its stop";
        ASSERT_EQ(zap_Release(slot), 0);
    }
}

// A melody that brings its own wave, played twice through the command
// layer: on both passes its note of key 72 sounds the square an octave
// above the wave's root (2000 Hz) and keeps its shape, so the waves stay
// with the DLS handler across the rewind. That handler sits under the
// melody's handler and closes with the object. Without the instrument
// messages the same note plays the channel's program.
TEST_F(ZapPlaybackTest, AMelodysOwnWaveSoundsWhenItPlays)
{
    const uint8_t slot = Allocate();
    for (const bool withVoice : {true, false}) {
        SCOPED_TRACE(withVoice ? "its own wave" : "no instruments");
        // Emptied in each round, because the repeat notices are counted below and must not include
        // those of the round before.
        Notices().clear();
        file = SquareVoiceMelody(withVoice);
        data = ZapDataDescriptor{file.data(), uint32_t(file.size())};
        ASSERT_EQ(zap_SetPlayParameters(slot, ZapPlayParameters{0, 2, -1, 1, 0}), 0);
        ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
        ASSERT_EQ(zap_Play(slot), 0);
        ComponentInstance* player = ZapMelody_Player(static_cast<ZapMelody*>(zap_CommandSlot(slot)->melody));
        // The parents are followed upwards below: from the DLS handler (kind 6) to the melody's
        // handler (kind 3) and on to the player.
        const std::vector<ComponentInstance*> instruments = OpenOf(6);
        ASSERT_EQ(instruments.size(), 1u);
        ASSERT_NE(instruments[0]->parent, nullptr);
        EXPECT_EQ(instruments[0]->parent->descriptor->kind, 3) << "under the melody's handler";
        EXPECT_EQ(instruments[0]->parent->parent, player);
        EXPECT_FALSE(DlsKind_Data(instruments[0])->handler.stopped) << "started with the melody";
        const std::vector<int16_t> pcm = Run(slot, 3000);
        EXPECT_EQ(State(slot), kSlotPrepared) << "both passes ended";
        EXPECT_EQ(std::count(Notices().begin(), Notices().end(), "1/33/0"), 1);
        ASSERT_GE(pcm.size(), size_t(32 * 1300));
        // One window lies in each pass: 200 to 500 ms in the first and 900 to 1200 ms in the
        // second. A wave lost at the rewind would show only in the second.
        for (const size_t fromMs : {200, 900}) {
            SCOPED_TRACE(::testing::Message() << "from " << fromMs << " ms");
            const size_t from = 32 * fromMs, count = 32 * 300;
            const double frequency = PeakFrequency(pcm, from, count);
            const double expected = withVoice ? 2000.0 : KeyFrequency(72);
            EXPECT_LT(std::fabs(12.0 * std::log2(frequency / expected)), withVoice ? 0.2 : 0.5)
                << "peak at " << frequency << " Hz";
            // An ideal square wave has about 81 percent of its power in its fundamental (8 divided
            // by pi squared), so a large share near the peak fits the melody's own wave and a
            // smaller one the program's sound.
            if (withVoice)
                EXPECT_GT(ShareNearPeak(pcm, from, count), 0.7) << "the wave keeps its square shape";
            else
                EXPECT_LT(ShareNearPeak(pcm, from, count), 0.6);
        }
        ASSERT_EQ(zap_Clear(slot), 0);
        EXPECT_TRUE(OpenOf(6).empty()) << "closed with the object";
    }
}

// A melody with its own wave and a 3D source for the wave's channel: the
// setup scan that reads the wave runs on a context of its own, so the
// playing context still places the source, attaches the channel to it and
// sounds the wave through it, on both passes.
TEST_F(ZapPlaybackTest, AMelodysOwnWaveSoundsFromItsThreeDSource)
{
    file = SquareVoiceMelody(true, '4', {1, 0, 0x00});
    data = ZapDataDescriptor{file.data(), uint32_t(file.size())};
    const uint8_t slot = Allocate();
    ASSERT_EQ(zap_SetPlayParameters(slot, ZapPlayParameters{0, 2, -1, 1, 0}), 0);
    ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
    ASSERT_EQ(zap_Play(slot), 0);
    // Played in two parts, so that the sources can be queried while the melody is still running.
    // The samples are joined again further down, which keeps positions in them equal to the time
    // since the start.
    std::vector<int16_t> pcm = Run(slot, 150);
    ComponentInstance* player = ZapMelody_Player(static_cast<ZapMelody*>(zap_CommandSlot(slot)->melody));
    int32_t attached = 0;
    for (ComponentInstance* instance : OpenOf(8)) {
        ThreeDState state{};
        // The state is looked at only after a query that returned 1. The channel test then picks
        // the source that carries tone channel 0 from among the processors under this player.
        if (instance->parent == player && Send_3DOperation(instance, k3DQuery, &state) == 1 && state.channels == 1u) {
            ++attached;
            EXPECT_EQ(state.polar.distance, 1275) << "placed by the first fill";
        }
    }
    EXPECT_EQ(attached, 1) << "tone channel 0 on the melody's source";
    const std::vector<int16_t> rest = Run(slot, 3000);
    pcm.insert(pcm.end(), rest.begin(), rest.end());
    EXPECT_EQ(State(slot), kSlotPrepared) << "both passes ended";
    ASSERT_GE(pcm.size(), size_t(32 * 1300));
    for (const size_t fromMs : {200, 900}) {
        SCOPED_TRACE(::testing::Message() << "from " << fromMs << " ms");
        const size_t from = 32 * fromMs, count = 32 * 300;
        const double frequency = PeakFrequency(pcm, from, count);
        EXPECT_LT(std::fabs(12.0 * std::log2(frequency / 2000.0)), 0.2) << "peak at " << frequency << " Hz";
        EXPECT_GT(ShareNearPeak(pcm, from, count), 0.7) << "the wave keeps its square shape";
    }
    ASSERT_EQ(zap_Clear(slot), 0);
}

// The play parameters' first byte is the melody's cue mode: 1 plays the
// part between its start cue (300 ms) and its end cue (600 ms) only.
TEST_F(ZapPlaybackTest, CueModeOnePlaysFromTheStartCueToTheEndCue)
{
    // The first byte of an event is its distance in ticks from the one before. The 30 ticks before
    // each control event are 300 ms, so the notes start at 0, 300 and 600 ms and the cues lie at
    // 300 and 600 ms.
    auto note = [](uint8_t delta, uint8_t index) { return std::vector<uint8_t>{delta, index, 20}; };
    auto control = [](uint8_t delta, uint8_t x, uint8_t y) { return std::vector<uint8_t>{delta, 0xFF, x, y}; };
    std::vector<uint8_t> track;
    for (const std::vector<uint8_t>& event : {note(0, 9), control(30, 0xD0, 0), note(0, 14), control(30, 0xD0, 1),
                                              note(0, 17), control(30, 0xDF, 0)})
        track.insert(track.end(), event.begin(), event.end());
    file = QtoFile({track});
    data = ZapDataDescriptor{file.data(), uint32_t(file.size())};
    // Cue mode and repeat count; a repeat starts at the start cue again.
    const std::pair<uint8_t, uint16_t> runs[] = {{0, 1}, {1, 1}, {1, 2}};
    std::vector<int16_t> pcm[3];
    for (int32_t i = 0; i < 3; ++i) {
        const uint8_t slot = Allocate();
        ASSERT_EQ(zap_SetPlayParameters(slot, ZapPlayParameters{runs[i].first, runs[i].second, -1, 1, 0}), 0);
        ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
        ASSERT_EQ(zap_Play(slot), 0);
        pcm[i] = Run(slot, 2000);
        EXPECT_EQ(State(slot), kSlotPrepared) << "run " << i;
        ASSERT_EQ(zap_Release(slot), 0);
    }
    ASSERT_GE(pcm[0].size(), size_t(32 * 800));
    EXPECT_NEAR(double(pcm[1].size()) / 32, 300, 30) << "the end cue ends it";
    // Each pass runs from 300 to 600 ms of the melody, so two passes take 600 ms. A repeat that
    // went back to the start of the data would last longer.
    EXPECT_NEAR(double(pcm[2].size()) / 32, 600, 40) << "twice the cued part";
    // The second pass begins 300 ms into the recording, so its window from 350 ms matches the one
    // from 50 ms in the run without a repeat.
    EXPECT_NEAR(sound_test::PeakFrequency(pcm[2], 32 * 350, 32 * 100, 32000.0),
                sound_test::PeakFrequency(pcm[1], 32 * 50, 32 * 100, 32000.0), 10)
        << "the repeat plays the cued note";
    const double first = sound_test::PeakFrequency(pcm[0], 32 * 50, 32 * 100, 32000.0);
    const double cued = sound_test::PeakFrequency(pcm[0], 32 * 350, 32 * 100, 32000.0);
    const double started = sound_test::PeakFrequency(pcm[1], 32 * 50, 32 * 100, 32000.0);
    // Makes sure that the two notes differ by more than 5 percent; only then does the agreement
    // within 2 percent below tell which of them was played first.
    EXPECT_GT(std::fabs(first - cued), cued * 0.05) << "two notes told apart";
    EXPECT_NEAR(started, cued, cued * 0.02) << "it starts with the note at the start cue";
}

// A standard MIDI file takes the option byte as its cue mode as well: its
// restart point (one quarter note after the markers of tick 0) is the start.
TEST_F(ZapPlaybackTest, CueModeOneStartsAStandardMidiFileAtItsRestartPoint)
{
    const std::vector<uint8_t> markers = {0, 0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0, 0xFF, 0x58, 4, 1, 2, 24, 8,
                                          0, 0xFF, 0x51, 3, 0x03, 0xD0, 0x90, 0x83, 0x60, 0xFF, 0x51, 3, 0x07, 0xA1,
                                          0x20, 0, 0xFF, 0x2F, 0};
    // Middle C at tick 0, G at tick 480.
    const std::vector<uint8_t> notes = {0, 0x90, 60, 100, 0x81, 0x48, 0x80, 60, 0, 0x82, 0x18, 0x90,
                                        67, 100, 100, 0x80, 67, 0, 0, 0xFF, 0x2F, 0};
    // With 480 ticks to the quarter note, the restart point one quarter after the first markers
    // falls on tick 480, exactly where the second note starts.
    file = SmfFile(1, 480, {markers, notes});
    data = ZapDataDescriptor{file.data(), uint32_t(file.size())};
    double first[2] = {};
    for (uint8_t mode = 0; mode < 2; ++mode) {
        const uint8_t slot = Allocate();
        ASSERT_EQ(zap_SetPlayParameters(slot, ZapPlayParameters{mode, 1, -1, 1, 0}), 0);
        ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
        ASSERT_EQ(zap_Play(slot), 0);
        const std::vector<int16_t> pcm = Run(slot, 2000);
        ASSERT_GE(pcm.size(), size_t(32 * 80)) << "cue mode " << int(mode);
        // Measured from 10 to 70 ms, right at the start, since the first note heard is what shows
        // where playing began: about 261.6 Hz for middle C and 392 Hz for the G above it.
        first[mode] = sound_test::PeakFrequency(pcm, 32 * 10, 32 * 60, 32000.0);
        ASSERT_EQ(zap_Release(slot), 0);
    }
    EXPECT_NEAR(first[0], 261.6, 8);
    EXPECT_NEAR(first[1], 392.0, 10) << "the cue starts at the second note";

    // Without the markers there is no restart point: cue mode 1 plays it all,
    // the first note too, which the scan passed over.
    file = SmfFile(0, 480, {notes});
    data = ZapDataDescriptor{file.data(), uint32_t(file.size())};
    const uint8_t slot = Allocate();
    ASSERT_EQ(zap_SetPlayParameters(slot, ZapPlayParameters{1, 1, -1, 1, 0}), 0);
    ASSERT_EQ(zap_SetData(slot, &data, 0), 0);
    ASSERT_EQ(zap_Play(slot), 0);
    const std::vector<int16_t> pcm = Run(slot, 2000);
    ASSERT_GE(pcm.size(), size_t(32 * 80));
    EXPECT_NEAR(sound_test::PeakFrequency(pcm, 32 * 10, 32 * 60, 32000.0), 261.6, 8) << "from its start";
}

TEST_F(ZapPlaybackTest, MelodyFileOfOurOwnPlaysThroughItsSlot)
{
    std::vector<uint8_t> melody;
    if (std::FILE* f = std::fopen(NX_TONELIB_TEST_DATA "/line.qto", "rb")) {
        // Reads at most 65536 bytes and then shrinks the vector to what was really read. If the
        // file can't be opened the vector stays empty, and the check after this block ends the
        // test.
        melody.resize(65536);
        melody.resize(std::fread(melody.data(), 1, melody.size(), f));
        std::fclose(f);
    }
    ASSERT_FALSE(melody.empty());
    const ZapDataDescriptor line{melody.data(), uint32_t(melody.size())};
    const uint8_t slot = Allocate();
    ASSERT_EQ(zap_SetData(slot, &line, 0), 0);
    ASSERT_EQ(zap_Play(slot), 0);
    const std::vector<int16_t> pcm = Run(slot, 4000);
    EXPECT_EQ(State(slot), kSlotPrepared) << "the melody ended";
    EXPECT_TRUE(Noticed("1/35/0"));
    // Its first note is middle C from 50 ms on; its last ends at 2300 ms.
    ASSERT_GE(pcm.size(), size_t(32 * 2300));
    // The window runs from 80 to 260 ms, starting 30 ms after the onset of the first note.
    EXPECT_NEAR(sound_test::PeakFrequency(pcm, 32 * 80, 32 * 180, 32000.0), 261.6, 8);
}

}  // namespace
