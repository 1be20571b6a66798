// 3D arithmetic (integer roots, whole-degree angles, positions, sine
// scaling) and the 3D kind's slots and placements.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "sound/tonelib5zq/emu.h"
#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_3d.h"
#include "sound/tonelib5zq/engine_graph.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/zap_driver.h"
#include "sound/tonelib5zq/tests/engine_fixture.h"

namespace {

// The reference is the library's floating-point root: the cast to uint32_t cuts the fraction off,
// so 65535, whose root is 255.998, must give 255 and not 256.
TEST(ThreeDTest, IntegerRootIsTheFloorOfTheRoot)
{
    // The largest value is the squared length of a vector with three coordinates of 32767. It is
    // 3221028867, which still fits in 32 unsigned bits but not in 31, hence the u suffixes.
    for (uint32_t v : {0x8000u, 65536u, 65535u, 100000u, 1u << 20, 123456789u, 3u * 32767u * 32767u})
        EXPECT_EQ(ThreeD_Isqrt(v), uint32_t(std::sqrt(double(v)))) << v;
    // Below 0x8000 the root is found with eight bits of fraction, rounded.
    for (uint32_t v : {1u, 2u, 3u, 99u, 100u, 1000u, 0x7FFFu})
        EXPECT_NEAR(double(ThreeD_Isqrt(v)), std::sqrt(double(v)), 0.51) << v;
    EXPECT_EQ(ThreeD_Isqrt(0), 0u);
}

// The angle is measured from the second coordinate towards the first, so {100, 0} is 90 degrees
// and {0, 100} is 0. This is the order in which the azimuth of a position takes its x and z.
TEST(ThreeDTest, AnglesAreWholeDegreesInEveryQuadrant)
{
    // The list covers the four axes, a diagonal in each quadrant, slopes close to an axis and
    // ordinary ones: 577 over 1000, for instance, is just under 30 degrees.
    const int32_t points[][2] = {{0, 100},  {100, 0},   {100, 100}, {-100, 100}, {100, -100}, {-100, -100},
                                 {0, -100}, {-100, 0},  {1, 1000},  {577, 1000}, {1000, 981}, {3, 4},
                                 {-4, -3},  {32767, 1}, {1, 32767}};
    for (const auto& p : points) {
        const double expected = std::atan2(double(p[0]), double(p[1])) * 180.0 / M_PI;
        // Straight behind is -180: the first argument is not positive.
        const double got = p[0] == 0 && p[1] < 0 ? ThreeD_Atan2(p[0], p[1]) + 360 : ThreeD_Atan2(p[0], p[1]);
        // A whole-degree answer may lie up to a degree from the true angle whichever way it was
        // cut, so the tolerance is one degree.
        EXPECT_NEAR(got, expected, 1.0) << p[0] << ", " << p[1];
    }
    // The zero vector has no direction. The answer is fixed at 0, so a source at the listener's
    // own place counts as straight ahead.
    EXPECT_EQ(ThreeD_Atan2(0, 0), 0);
}

// The axes as the expectations fix them: z runs ahead, x to the right, and y downwards, so a
// positive y gives a negative elevation.
TEST(ThreeDTest, PositionsBecomeDistanceAzimuthAndElevation)
{
    const Polar3D front = ThreeD_ToPolar(0, 0, 100);
    EXPECT_EQ(front.distance, 100);
    EXPECT_EQ(front.azimuth, 0);
    EXPECT_EQ(front.elevation, 0);
    const Polar3D right = ThreeD_ToPolar(300, 0, 0);
    EXPECT_EQ(right.azimuth, 90);
    // A 3-4-5 triangle: the distance is exactly 500 and the angle below the horizon is atan(400 /
    // 300), about 53 degrees.
    const Polar3D below = ThreeD_ToPolar(0, 400, 300);
    EXPECT_EQ(below.distance, 500);
    EXPECT_NEAR(below.elevation, -53, 1);
}

}  // namespace

namespace {

// Returns a snapshot filled in by the query operation, so ask again after each change. A refused
// query fails the test without stopping it and leaves the zeroed state to be returned.
ThreeDState StateOf(ComponentInstance* instance)
{
    ThreeDState state{};
    EXPECT_EQ(Send_3DOperation(instance, k3DQuery, &state), 1);
    return state;
}

// Runs the emulated engine with one open player, the parent that the 3D instances of these tests
// are opened under.
class ThreeDKindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion inside the helper only returns from the helper. The wrapper makes it
        // end SetUp as well, before a player is opened on an engine that did not start.
        ASSERT_NO_FATAL_FAILURE(StartEmulatedEngine(2));
        ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &player), 1);
    }
    // Runs after a failed test too. The tests leave instances open and rely on this stop to end
    // the engine under them.
    void TearDown() override { Engine_Stop(); }
    ComponentInstance* player = nullptr;
};

TEST_F(ThreeDKindTest, InstancesHoldSlotsAndPlaceTheSourceAgainstTheListener)
{
    // Passed as the open argument, this value asks for a listener stage, while a null argument
    // opens a source. The two draw on separate slots: one for the listener, three for sources.
    int32_t listenerStage = 2;
    ComponentInstance* listener = nullptr;
    ComponentInstance* again = nullptr;
    ASSERT_EQ(Component_Open(player, 8, &listenerStage, &listener), 1);
    EXPECT_EQ(StateOf(listener).slot, 0) << "the one slot of type 1";
    EXPECT_EQ(Component_Open(player, 8, &listenerStage, &again), 0);
    ComponentInstance* sources[3] = {};
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(Component_Open(player, 8, nullptr, &sources[i]), 1);
        // Sources are given the highest free slot first: 3, then 2, then 1.
        EXPECT_EQ(StateOf(sources[i]).slot, 3 - i);
    }
    ComponentInstance* extra = nullptr;
    EXPECT_EQ(Component_Open(player, 8, nullptr, &extra), 0) << "no free slot refuses the open";
    EXPECT_EQ(Component_Close(sources[1]), 1);
    EXPECT_EQ(sources[1]->state, kComponentFree) << "the close completes at once";
    // The listener's slot and those of the two sources still open. The next source must get slot
    // 2, the one just given back.
    EXPECT_EQ(Resource_3DSlotsInUse(), 3);
    ASSERT_EQ(Component_Open(player, 8, nullptr, &extra), 1);
    EXPECT_EQ(StateOf(extra).slot, 2);

    // This one is sent as the source's position and the next as the listener's. The leading 1
    // marks x, y, z coordinates. Source minus listener is (100, 0, 0), hence distance 100 and
    // azimuth 90.
    ThreeDPosition heard{1, {-100, 0, 50}};
    ThreeDPosition at{1, {-200, 0, 50}};
    EXPECT_EQ(Send_3DOperation(extra, k3DSetListener, &at), 1);
    EXPECT_EQ(Send_3DOperation(extra, k3DSetSource, &heard), 1);
    const Polar3D polar = StateOf(extra).polar;
    EXPECT_EQ(polar.distance, 100);
    EXPECT_EQ(polar.azimuth, 90);
    EXPECT_EQ(StateOf(extra).gain, 100);
    int32_t gain = 40;
    Send_3DOperation(extra, k3DSetGain, &gain);
    EXPECT_EQ(StateOf(extra).gain, 40);
    EXPECT_EQ(Send_3DOperation(extra, k3DSetSource, nullptr), 0);

    // A listener's operation runs at once; a source's goes out through its
    // player to every child of the player.
    int32_t operation[3] = {1, 2, 3};
    EXPECT_EQ(Send_3DOperation(listener, k3DStart, operation), 1);
    EXPECT_FALSE(StateOf(listener).pending);
    // Each slot owns three registers in the alternate bank, starting at 176. sources[0] holds slot
    // 3, so its address register is 185.
    const uint32_t sibling = 176 + 3 * uint32_t(StateOf(sources[0]).slot);
    EXPECT_EQ(EmuState().alternate[sibling], 0) << "never placed yet";
    // The operation is sent to one source, yet the sibling's register must change too, because the
    // player passes it on to its children.
    EXPECT_EQ(Send_3DOperation(extra, k3DStart, operation), 1);
    EXPECT_FALSE(StateOf(extra).pending) << "the fan-out ran it";
    EXPECT_EQ(EmuState().alternate[sibling], kThreeDUnitPlaced) << "and its sibling";
    EXPECT_EQ(Send_PlayerOperation(player, 18, nullptr, nullptr), 1) << "the player's pending flag";
    EXPECT_EQ(Send_3DOperation(extra, 8, nullptr), 0);
}

// Angles outside a half turn come in by whole turns first: 390 counts as 30 and gives 500, and
// -270 counts as 90 and gives 1000.
TEST(ThreeDTest, SineScalingFoldsAnglesIntoAHalfTurn)
{
    struct Row {
        int32_t angle;
        int32_t scaled;
    } rows[] = {{0, 0}, {30, 500}, {90, 1000}, {150, 500}, {180, 0}, {-30, -500}, {-150, -500}, {270, -1000}, {390, 500},
                {-270, 1000}};
    for (const Row& row : rows)
        EXPECT_EQ(ThreeD_SineScale(1000, row.angle), row.scaled) << row.angle;
}

}  // namespace

namespace {

TEST(ThreeDTest, DistanceGainFollowsItsTablesAndTheGainByte)
{
    // The level 360 at distance 0 lies above the byte range and is cut only after scaling. A
    // negative distance counts as 0, the near field holds 255 over the distances tried up to 10,
    // and from 1279 on the level stays at 33.
    struct Row {
        int32_t distance;
        int32_t gainByte;
        bool nearField;
        int32_t level;  // before the gain byte and the cap
    } rows[] = {
        {0, 100, false, 360},  {1, 100, false, 358},  {2, 100, false, 354},  {3, 100, false, 347},
        {4, 100, false, 337},  {9, 100, false, 267},  {0, 100, true, 255},   {9, 100, true, 255},
        {-3, 100, false, 360}, {0, 255, false, 360},  {10, 255, false, 255}, {10, 255, true, 255},
        {11, 255, false, 245}, {12, 255, false, 236}, {13, 255, false, 229}, {97, 255, false, 98},
        {98, 255, false, 97},  {99, 255, false, 97},  {100, 255, false, 96}, {104, 255, false, 96},
        {105, 255, false, 94}, {110, 255, false, 93}, {115, 255, false, 91}, {1279, 255, false, 33},
        {1280, 255, false, 33}, {5000, 255, false, 33}, {50, 127, false, 125}, {50, 0, false, 125},
    };
    for (const Row& row : rows) {
        // The cap comes last. Level 360 at gain byte 100 gives 36000 / 255 = 141; capping the
        // level at 255 first would give 100.
        const int32_t expected = std::min(255, row.level * row.gainByte / 255);
        EXPECT_EQ(ThreeD_DistanceGain(row.distance, row.gainByte, row.nearField), expected)
            << row.distance << " at " << row.gainByte << (row.nearField ? " near field" : "");
    }
    // The filled entries keep the level falling with the distance.
    for (int32_t d = 1; d <= 1300; ++d)
        EXPECT_LE(ThreeD_DistanceGain(d, 90, false), ThreeD_DistanceGain(d - 1, 90, false)) << d;
}

TEST(ThreeDTest, GainBytesAndDeviceClasses)
{
    // Percent times 255 over 100 with the fraction dropped, after a clamp to 0..100: 1 gives 2, 50
    // gives 127 and 99 gives 252.
    const std::pair<int32_t, int32_t> gains[] = {{-5, 0}, {0, 0}, {1, 2}, {50, 127}, {99, 252}, {100, 255}, {300, 255}};
    for (const auto& [percent, byte] : gains)
        EXPECT_EQ(ThreeD_GainByte(percent), byte) << percent;
    // The class is the upper four bits of the revision byte, held at 5 at most: 0x4F gives 4 and
    // 0xFF gives 5.
    const std::pair<uint8_t, int32_t> classes[] = {{0x00, 0}, {0x0F, 0}, {0x12, 1}, {0x4F, 4}, {0x50, 5}, {0xFF, 5}};
    for (const auto& [revision, deviceClass] : classes)
        EXPECT_EQ(ThreeD_DeviceClass(revision), deviceClass) << int(revision);
    EXPECT_FALSE(ThreeD_RegisterMap(0).nearField);
    EXPECT_TRUE(ThreeD_RegisterMap(5).nearField);
    EXPECT_STREQ(ThreeD_Descriptor()->name, "D3DA");
    const ThreeDNameBlock& names = ThreeD_NameBlock();
    EXPECT_EQ((std::vector<std::string>(names.synthTypes, names.synthTypes + 4)),
              (std::vector<std::string>{"ZSYN:GMLite", "ZSYN:SP-MIDI", "ZSYN:SMF", "ZSYN:"}));
}

// Gives the instance's live data, not a copy as StateOf does, so a reference taken once shows
// later changes. The cast holds only for instances of the 3D kind.
const ThreeDHandler& DataOf(const ComponentInstance* instance)
{
    return *static_cast<const ThreeDHandler*>(instance->data);
}

// Widens the bytes to integers so that a failed comparison prints numbers instead of characters.
// The caller must keep length within the array.
std::vector<int32_t> Block(const uint8_t* bytes, int32_t length) { return std::vector<int32_t>(bytes, bytes + length); }

// A source's movement waits for its commit and is then programmed; the
// time scale stretches what is under way; bad records are refused.
TEST_F(ThreeDKindTest, MovementsWaitForTheCommitAndTakeTheTimeScale)
{
    ComponentInstance* source = nullptr;
    ASSERT_EQ(Component_Open(player, 8, nullptr, &source), 1);
    const uint32_t address = 176 + 3 * uint32_t(StateOf(source).slot);
    EXPECT_EQ(Send_3DOperation(source, k3DCommit, nullptr), 0) << "nothing to commit";
    // The last field is a duration in milliseconds. Anything above 0 makes this a movement that is
    // queued until the commit; the two-field positions elsewhere leave it 0 and take effect at
    // once.
    ThreeDPosition ahead{1, {0, 0, 300}, 400};
    ASSERT_EQ(Send_3DOperation(source, k3DSetSource, &ahead), 1);
    EXPECT_EQ(StateOf(source).polar.distance, 0) << "not before the commit";
    EXPECT_EQ(EmuState().alternate[address], 0) << "nor programmed";
    // The scale is a percentage: the queued 400 ms become 400 * 250 / 100 = 1000.
    int32_t slower = 250;
    ASSERT_EQ(Send_3DOperation(source, k3DTimeScale, &slower), 1);
    EXPECT_EQ(StateOf(source).queued.durationMs, 1000);
    ASSERT_EQ(Send_3DOperation(source, k3DCommit, nullptr), 1);
    ThreeDState s = StateOf(source);
    EXPECT_EQ(s.polar.distance, 300);
    EXPECT_FALSE(s.queued.set);
    EXPECT_EQ(s.moving.durationMs, 1000);
    EXPECT_EQ(EmuState().alternate[address], kThreeDUnitPlaced);
    // The new scale works on the duration as already stretched: 1000 * 10 / 100 = 100. Starting
    // again from the first 400 ms would give 40.
    int32_t faster = 10;
    ASSERT_EQ(Send_3DOperation(source, k3DTimeScale, &faster), 1);
    s = StateOf(source);
    EXPECT_EQ(s.moving.durationMs, 100);
    EXPECT_EQ(s.timeScale, 10);
    // A position at once drops a movement still waiting.
    ASSERT_EQ(Send_3DOperation(source, k3DSetSource, &ahead), 1);
    // Duration 0 places the source now and empties the queue. Were the older movement kept, the
    // next commit would carry the source back to 300.
    ThreeDPosition here{1, {0, 0, 100}, 0};
    ASSERT_EQ(Send_3DOperation(source, k3DSetSource, &here), 1);
    EXPECT_EQ(Send_3DOperation(source, k3DCommit, nullptr), 0);
    EXPECT_EQ(StateOf(source).polar.distance, 100);

    // Each record sets or clears one bit of a 64-bit mask. Channel 63 is set and then cleared,
    // leaving bits 0 and 35; channels -1 and 64 below have no bit and are refused.
    ThreeDChannel channels[] = {{0, 1}, {35, 1}, {63, 1}, {63, 0}};
    for (ThreeDChannel& c : channels)
        EXPECT_EQ(Send_3DOperation(source, k3DChannel, &c), 1);
    EXPECT_EQ(StateOf(source).channels, uint64_t(1) | uint64_t(1) << 35);
    int32_t scales[] = {0, 10001, -5};
    for (int32_t& scale : scales)
        EXPECT_EQ(Send_3DOperation(source, k3DTimeScale, &scale), 0) << scale;
    ThreeDChannel outside[] = {{-1, 1}, {64, 1}};
    for (ThreeDChannel& c : outside)
        EXPECT_EQ(Send_3DOperation(source, k3DChannel, &c), 0) << c.channel;
    ThreeDPosition backwards{1, {0, 0, 50}, -1};
    EXPECT_EQ(Send_3DOperation(source, k3DSetSource, &backwards), 0);
    EXPECT_EQ(Send_3DOperation(source, k3DTimeScale, nullptr), 0);
    EXPECT_EQ(Send_3DOperation(source, k3DChannel, nullptr), 0);
    EXPECT_EQ(Send_3DOperation(source, k3DQuery, nullptr), 0);
    // The refused records must have changed nothing: the scale is still the 10 set earlier and the
    // source still stands at 100.
    s = StateOf(source);
    EXPECT_EQ(s.timeScale, 10);
    EXPECT_EQ(s.polar.distance, 100);
}

TEST_F(ThreeDKindTest, UpdatesProgramTheSlotInTheAlternateBankAndTheLastCloseIdlesIt)
{
    Emu& emu = EmuState();
    ComponentInstance* first = nullptr;
    ComponentInstance* second = nullptr;
    ASSERT_EQ(Component_Open(player, 8, nullptr, &first), 1);
    ASSERT_EQ(Component_Open(player, 8, nullptr, &second), 1);
    const ThreeDHandler& h = DataOf(first);
    EXPECT_EQ(h.player, player);
    EXPECT_EQ(h.playerHandle, uint8_t(Component_Handle(player)));
    EXPECT_EQ(h.deviceClass, 1) << "the emulated device's revision register reads 0x12";
    // Copied out of the handler because the slot is needed again after the instance is closed,
    // when its data should no longer be read.
    const int32_t slot = h.slot;
    const uint32_t address = 176 + 3 * uint32_t(slot);

    const uint32_t before = emu.threeD.blocks;
    ThreeDPosition ahead{1, {0, 0, 50}};
    ASSERT_EQ(Send_3DOperation(first, k3DSetSource, &ahead), 1);
    // One update writes two blocks, the level and the direction. A repeated attempt would raise
    // the count further.
    EXPECT_EQ(emu.threeD.blocks, before + 2) << "taken at once: no second try";
    EXPECT_EQ(emu.alternate[address], kThreeDUnitPlaced);
    // Bit 0 of register 240 selects the bank. An update that left it set would send later writes
    // for the main bank to the alternate one.
    EXPECT_EQ(emu.registers[240] & 1, 0) << "the main bank again";
    // The level block holds the distance gain, 125 at distance 50, followed by the gain byte, 255
    // for the default 100 percent.
    EXPECT_EQ(Block(emu.threeD.level[slot], 2), (std::vector<int32_t>{125, 255}));
    EXPECT_EQ(Block(emu.threeD.direction[slot], 3), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(h.source.polar.distance, 50);

    int32_t half = 50;
    ASSERT_EQ(Send_3DOperation(first, k3DSetGain, &half), 1);
    EXPECT_EQ(Block(emu.threeD.level[slot], 2), (std::vector<int32_t>{125 * 127 / 255, 127}));

    // Polar {200, -90, 30}: to the left and above, placed by its vector.
    ThreeDPosition polar{0, {200, -90, 30}};
    // The leading 0 marks distance, azimuth and elevation. x is -200 * cos 30 = -173 and y is -200
    // * sin 30 = -100, up being negative. Polar values are then worked out again from these whole
    // numbers: the root of 39929 is 199.8, hence 199 and not 200.
    ASSERT_EQ(Send_3DOperation(first, k3DSetSource, &polar), 1);
    EXPECT_EQ((std::vector<int32_t>{h.source.x, h.source.y, h.source.z}), (std::vector<int32_t>{-173, -100, 0}));
    EXPECT_EQ((std::vector<int32_t>{h.polar.distance, h.polar.azimuth, h.polar.elevation}),
              (std::vector<int32_t>{199, -90, 30}));
    // The azimuth goes out as a signed 16-bit number, high byte first: -90 is 0xFFA6. The
    // elevation follows in one byte.
    EXPECT_EQ(Block(emu.threeD.direction[slot], 3), (std::vector<int32_t>{0xFF, 0xA6, 30}));
    EXPECT_EQ(h.distanceGain, ThreeD_DistanceGain(199, 127, false));
    EXPECT_EQ(emu.threeD.level[slot][0], h.distanceGain);

    // The listener moves with it: the same source is now 100 ahead of it.
    ThreeDPosition listener{1, {-173, -100, -100}};
    ASSERT_EQ(Send_3DOperation(first, k3DSetListener, &listener), 1);
    // The listener's own polar form is taken from the origin, whereas the handler's polar is the
    // source as seen from the listener.
    EXPECT_EQ(h.listener.polar.distance, ThreeD_ToPolar(-173, -100, -100).distance);
    EXPECT_EQ((std::vector<int32_t>{h.polar.distance, h.polar.azimuth}), (std::vector<int32_t>{100, 0}));

    // A listener stage programs its own slot, 0, at its start.
    int32_t listenerStage = 2;
    ComponentInstance* stage = nullptr;
    ASSERT_EQ(Component_Open(player, 8, &listenerStage, &stage), 1);
    int32_t operation[3] = {1, 0, 0};
    ASSERT_EQ(Send_3DOperation(stage, k3DStart, operation), 1);
    EXPECT_EQ(emu.alternate[176], kThreeDUnitPlaced);
    // Closed before the block count is read below, so that the two sources are the only instances
    // left and the last close is the one being measured.
    EXPECT_EQ(Component_Close(stage), 1);

    // Closing one of two leaves the unit as it is; the last close idles it.
    const uint32_t placed = emu.threeD.blocks;
    EXPECT_EQ(Component_Close(second), 1);
    EXPECT_EQ(emu.threeD.blocks, placed);
    EXPECT_EQ(Component_Close(first), 1);
    EXPECT_EQ(emu.threeD.blocks, placed + 2);
    EXPECT_EQ(emu.alternate[address], kThreeDUnitIdle);
    EXPECT_EQ(Block(emu.threeD.level[slot], 2), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(emu.registers[240] & 1, 0);
}

TEST_F(ThreeDKindTest, SwitchingTheDeviceOnPlacesTheOpenSourcesAgain)
{
    Emu& emu = EmuState();
    ComponentInstance* sources[2] = {};
    // A reference to the pointer, so that the open stores each instance in the array for the
    // second loop.
    for (ComponentInstance*& source : sources) {
        ASSERT_EQ(Component_Open(player, 8, nullptr, &source), 1);
        ThreeDPosition ahead{1, {0, 0, 50}};
        ASSERT_EQ(Send_3DOperation(source, k3DSetSource, &ahead), 1);
    }
    // The switch resets the chip, which clears its 3D unit.
    Device_Switch(true);
    // No position is sent again after the switch: the registers and levels must come back from
    // what each handler kept.
    for (ComponentInstance* source : sources) {
        const int32_t slot = DataOf(source).slot;
        EXPECT_EQ(emu.alternate[176 + 3 * uint32_t(slot)], kThreeDUnitPlaced) << "slot " << slot;
        EXPECT_EQ(Block(emu.threeD.level[slot], 2), (std::vector<int32_t>{125, 255})) << "slot " << slot;
    }
    EXPECT_EQ(emu.registers[240] & 1, 0) << "the main bank again";
    Device_Switch(false);
}

// GraphSink takes no context argument, so it records into this shared list. A test must clear it
// before it looks for reports.
std::vector<std::pair<int32_t, int32_t>> graphReports;
void GraphSink(int32_t code, int32_t id) { graphReports.push_back({code, id}); }

TEST_F(ThreeDKindTest, AThreeDNodeThatFindsNoSlotIsMarkedFailed)
{
    auto& graph = *static_cast<SoundGraph*>(Component_DataOfKind(17));
    graphReports.clear();
    graph.sink = GraphSink;
    // A node of type 2 stands for a player. The bind message gives it the fixture's player, so the
    // 3D nodes linked behind it draw on the same three source slots.
    GraphNode* source = Graph_CreateNode(graph, 2, Graph_NewId(graph));
    const GraphNodeMessage bind{2, player};
    ASSERT_EQ(Graph_NodeMessage(source, &bind), 1);
    // Three slots for sources: the fourth 3D node has none.
    GraphNode* nodes[4] = {};
    for (GraphNode*& node : nodes) {
        node = Graph_CreateNode(graph, 5, Graph_NewId(graph));
        Graph_Link(graph, source, node, 0xFFFF);
        Graph_Link(graph, node, graph.root, 0xFFFF);
    }
    Graph_Activate(graph, graph.root);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(nodes[i]->instance && !(nodes[i]->flags & kNodeFailed)) << i;
    EXPECT_EQ(nodes[3]->instance, nullptr);
    EXPECT_TRUE(nodes[3]->flags & kNodeFailed);
    // The failure is looked for among the reports rather than compared with the whole list, since
    // activation may report other things as well.
    EXPECT_NE(std::find(graphReports.begin(), graphReports.end(), std::pair<int32_t, int32_t>{kGraphActivateFailed, nodes[3]->id}),
              graphReports.end());

    // A source's operation is done once its player holds it.
    graphReports.clear();
    int32_t operation[3] = {1, 0, 0};
    Send_3DOperation(nodes[0]->instance, k3DStart, operation);
    // Here the whole list is compared: one report and no second one, although the operation went
    // out through the player to all its sources.
    EXPECT_EQ(graphReports, (std::vector<std::pair<int32_t, int32_t>>{{kGraph3DDone, nodes[0]->id}}));
    EXPECT_EQ(Send_PlayerOperation(player, 18, nullptr, nullptr), 1);
    graph.sink = nullptr;
    Graph_Deactivate(graph, graph.root);
    EXPECT_FALSE(nodes[3]->flags & kNodeFailed) << "until it is deactivated";
}

// A device whose 3D unit is slow or never answers.
struct SlowUnit {
    // Both banks share this one array, and register 240 holds the bank bit. Zeroed, it reads as
    // revision 0 and so as device class 0.
    uint8_t registers[256];
    int32_t busyReads;    // per write; -1: the busy bits never clear
    int32_t ackAttempt;   // the write the unit takes (0: none)
    // Loaded from busyReads at each address write and counted down by status reads. A negative
    // count is never lowered, so the unit stays busy.
    int32_t busyLeft;
    int32_t attempts;
    int32_t statusReads;
    int32_t addressWrites;
    void* handler;  // the 3D instance's data, asked whether it is busy
    int32_t busyAnswers;
};
SlowUnit unit;

bool Alternate() { return unit.registers[240] & 1; }

// Only register 216 of the alternate bank is special: its low two bits say busy, and bit 0x10
// flips when a write is taken.
uint8_t SlowRead(uint32_t reg)
{
    if (!Alternate() || reg != 216)
        return unit.registers[reg];
    ++unit.statusReads;
    // Asked at the first status read only, which falls in the middle of an update. This is how the
    // test sees the handler's busy flag while the sending call has not yet returned.
    if (unit.handler && unit.statusReads == 1)
        unit.busyAnswers = ThreeD_Descriptor()->busy(unit.handler);
    uint8_t busy = 0;
    if (unit.busyLeft != 0) {
        busy = 3;
        if (unit.busyLeft > 0)
            --unit.busyLeft;
    }
    return uint8_t(unit.registers[216] | busy);
}
// The value is stored before the bank is tested, so a write to register 240 takes effect at once.
// The first register of each group of three counts as the address and starts a new busy period.
void SlowWrite(uint32_t reg, uint8_t value)
{
    unit.registers[reg] = value;
    if (Alternate() && reg >= 176 && reg < 200 && (reg - 176) % 3 == 0) {
        ++unit.addressWrites;
        unit.busyLeft = unit.busyReads;
    }
}
// A run to the third register of a group is one attempt. The chosen attempt flips the bit instead
// of setting it, so the driver has to compare with an earlier reading. Attempts count from 1, so
// ackAttempt 0 never matches.
void SlowRun(uint32_t reg, const uint8_t*, uint32_t)
{
    if (Alternate() && reg >= 176 && reg < 200 && (reg - 176) % 3 == 2 && ++unit.attempts == unit.ackAttempt)
        unit.registers[216] ^= 0x10;
}
int32_t SlowInitialise(int32_t, int32_t) { return 1; }
constexpr ZapDriverOps kSlowOps = {
    .initialise = SlowInitialise,
    .readRegister = SlowRead,
    .writeRegister = SlowWrite,
    .writeRun = SlowRun,
};
constexpr ZapDriverEntry kSlowTable[1] = {{nullptr, &kSlowOps, 3, "slow"}};

TEST(ThreeDDeviceTest, AWriteGoesAgainUntilTakenAndABusyUnitIsNotWaitedOnForever)
{
    // Each attempt reads the status once, polls, and reads it once more. Three busy reads and a
    // clear one give 1 + 4 + 1 = 6. A unit that stays busy is polled 5000 times per attempt, and
    // after five untaken attempts the driver gives up: 5 * 5002 = 25010 reads.
    struct Row {
        int32_t busyReads;
        int32_t ackAttempt;
        int32_t addressWrites;
        int32_t statusReads;
    } rows[] = {
        {3, 1, 1, 1 + 4 + 1},
        {0, 3, 3, 3 * 3},
        {-1, 0, 5, 5 * (1 + 5000 + 1)},
        {-1, 2, 2, 2 * (1 + 5000 + 1)},
    };
    for (const Row& row : rows) {
        unit = SlowUnit{};
        ASSERT_EQ(zap_DriverSelect(kSlowTable, 0, 900, true), 1);
        EngineConfig_Reset();
        // Set between the reset, which would undo it, and the start, which runs with it.
        Engine_Configuration().timeSource = 1;
        ASSERT_EQ(Engine_Start(2, 0), 1);
        ComponentInstance* player = nullptr;
        ComponentInstance* source = nullptr;
        ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &player), 1);
        ASSERT_EQ(Component_Open(player, 8, nullptr, &source), 1);
        EXPECT_EQ(DataOf(source).deviceClass, 0);
        // Set only now because the handler exists only once the source is open. The counters are
        // not cleared here, so the expected counts also require that starting and opening wrote no
        // slot address.
        unit.busyReads = row.busyReads;
        unit.ackAttempt = row.ackAttempt;
        unit.handler = source->data;
        ThreeDPosition at{1, {0, 0, 10}};
        // The answer is 1 even in the row where the unit never takes the write: the position is
        // accepted whether or not the device could be programmed.
        EXPECT_EQ(Send_3DOperation(source, k3DSetSource, &at), 1);
        EXPECT_EQ(unit.addressWrites, row.addressWrites) << row.busyReads << "/" << row.ackAttempt;
        EXPECT_EQ(unit.statusReads, row.statusReads) << row.busyReads << "/" << row.ackAttempt;
        EXPECT_FALSE(Alternate()) << "the main bank again";
        EXPECT_EQ(unit.busyAnswers, 1) << "busy while it is programmed";
        // The flag must fall after giving up too, or the handler would go on reporting itself
        // busy.
        EXPECT_FALSE(DataOf(source).busy);
        Engine_Stop();
    }
    // The driver selection outlives the test, so the regular table is put back for the tests that
    // run after it.
    zap_DriverSelect(kZapDriverTable, 0, 900, true);
}

}  // namespace
