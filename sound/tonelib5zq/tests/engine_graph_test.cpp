// The routing graph: which links it allows, loops, ids, and activation
// along the links with its reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "sound/tonelib5zq/emu.h"
#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_3d.h"
#include "sound/tonelib5zq/engine_graph.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/midi_handler.h"
#include "sound/tonelib5zq/output_mixer.h"
#include "sound/tonelib5zq/zap_driver.h"
#include "sound/tonelib5zq/tests/engine_fixture.h"

namespace {

// The sink is a plain function without a user pointer, so its reports are gathered here, outside
// the fixture. They outlive a test, and each user has to clear them first.
std::vector<std::pair<int32_t, int32_t>> reports;
void Sink(int32_t code, int32_t id) { reports.push_back({code, id}); }

struct GraphTest : ::testing::Test {
    SoundGraph graph;
    void SetUp() override
    {
        reports.clear();
        graph.sink = Sink;
        Graph_Open(graph, 4);
    }
    // Takes a new id for each node. A type the graph refuses gives null, which the tests check
    // before they use the node.
    GraphNode* Node(uint8_t type) { return Graph_CreateNode(graph, type, Graph_NewId(graph)); }
};

TEST_F(GraphTest, OpenMakesTheRootAndTheOutputNode)
{
    ASSERT_NE(graph.root, nullptr);
    EXPECT_EQ(graph.root->type, 1);
    EXPECT_EQ(graph.root->id, kGraphRootId);
    ASSERT_NE(graph.output, nullptr);
    EXPECT_EQ(graph.output->type, 8);
    EXPECT_EQ(graph.output->id, kGraphOutputId);
    EXPECT_EQ(Graph_FindNode(graph, kGraphOutputId), graph.output);
    // These types cannot be created by a caller. Type 8 is among them, so the output node that
    // opening made stays the one of its type.
    for (uint8_t type : {3, 4, 8, 9})
        EXPECT_EQ(Graph_CreateNode(graph, type, 1), nullptr) << int(type);
}

TEST_F(GraphTest, RoutingChecksPairsSecondLinksAndLoops)
{
    GraphNode* player = Node(2);
    GraphNode* other = Node(2);
    GraphNode* threeD = Node(5);
    GraphNode* stage = Node(7);
    ASSERT_TRUE(player && other && threeD && stage);

    // The last argument is a mask with one bit for each channel, here channels 0 to 15. These four
    // links form a valid routing, and each case below adds one link to it and removes that link
    // again, so that a result has a single cause.
    Graph_Link(graph, player, threeD, 0xFFFF);
    Graph_Link(graph, threeD, graph.root, 0xFFFF);
    Graph_Link(graph, other, graph.root, 0xFFFF);
    Graph_Link(graph, graph.root, stage, 1);
    EXPECT_EQ(Graph_ValidateRouting(graph), kGraphValid);

    GraphLink* second = Graph_Link(graph, graph.root, stage, 2);
    EXPECT_EQ(Graph_ValidateRouting(graph), kGraphRefused) << "one link from the root to an output stage";
    Graph_Unlink(graph, second);
    // Channels 16 to 31 go straight to the root while channels 0 to 15 still pass through the 3D
    // processor.
    GraphLink* several = Graph_Link(graph, player, graph.root, 0xFFFF0000);
    EXPECT_EQ(Graph_ValidateRouting(graph), kGraphValid) << "a player may link the root more than once";
    Graph_Unlink(graph, several);

    // The player already feeds the 3D processor, so this link closes a circle. It has a result of
    // its own, distinct from a refused pair.
    GraphLink* back = Graph_Link(graph, threeD, player, 1);
    EXPECT_EQ(Graph_ValidateRouting(graph), kGraphLoop);
    Graph_Unlink(graph, back);
    Graph_Link(graph, threeD, stage, 1);
    EXPECT_EQ(Graph_ValidateRouting(graph), kGraphRefused) << "a 3D processor does not feed an output stage";
}

TEST_F(GraphTest, DeletingANodeFreesItsIdAndItsLinks)
{
    GraphNode* a = Node(2);
    GraphNode* b = Node(2);
    ASSERT_EQ(a->id, 1);
    ASSERT_EQ(b->id, 2);
    Graph_Link(graph, a, graph.root, 1);
    // Deletion goes by id, not by pointer, and takes the node's link to the root with it.
    Graph_DeleteNode(graph, 1);
    EXPECT_EQ(Graph_FindNode(graph, 1), nullptr);
    EXPECT_EQ(Graph_CountLinks(graph, a), 0);
    // The lowest free id is handed out, and asking for it reserves it even though no node is
    // created. So 1 comes back first, and the next call skips 1 and the 2 still held by the other
    // node, giving 3.
    EXPECT_EQ(Graph_NewId(graph), 1);
    EXPECT_EQ(Graph_NewId(graph), 3);
}

TEST_F(GraphTest, LinksIntoAndOutOfANodeComeInLinkOrder)
{
    GraphNode* a = Node(2);
    GraphNode* b = Node(2);
    GraphNode* threeD = Node(5);
    GraphNode* lone = Node(2);
    const GraphLink* aIn = Graph_Link(graph, a, threeD, 1);
    const GraphLink* out = Graph_Link(graph, threeD, graph.root, 1);
    Graph_Link(graph, a, graph.root, 2);
    // This link is made after two that do not lead into the 3D node, so the walk has to step over
    // them to find it.
    const GraphLink* bIn = Graph_Link(graph, b, threeD, 4);
    auto links = [&](const GraphNode* node, bool into) {
        std::vector<const GraphLink*> found;
        // A null link starts the walk, and each link found is the place from which the next search
        // goes on. Null again ends it.
        for (const GraphLink* l = Graph_NextLink(graph, node, into, nullptr); l; l = Graph_NextLink(graph, node, into, l))
            found.push_back(l);
        return found;
    };
    EXPECT_EQ(links(threeD, true), (std::vector<const GraphLink*>{aIn, bIn}));
    EXPECT_EQ(links(threeD, false), (std::vector<const GraphLink*>{out}));
    EXPECT_EQ(links(graph.root, true).size(), 2u);
    EXPECT_TRUE(links(lone, true).empty());
    EXPECT_TRUE(links(lone, false).empty());
    EXPECT_EQ(Graph_CountLinks(graph, a), 2);
}

int32_t activations;
int32_t FailOnce(GraphNode&, GraphNode*, int32_t on)
{
    // A nonzero result means failure. The count goes up only when switching on, so the first
    // activation fails, later ones succeed, and switching off never fails.
    if (on)
        return activations++ == 0 ? 1 : 0;
    return 0;
}
constexpr GraphNodeType kFailOnce = {FailOnce, nullptr};
constexpr GraphNodeType kAlwaysFail = {[](GraphNode&, GraphNode*, int32_t) { return 1; }, nullptr};

TEST_F(GraphTest, ActivationCountsReferencesAndReportsEachChange)
{
    GraphNode* player = Node(2);
    GraphNode* threeD = Node(5);
    threeD->ops = &kFailOnce;
    player->ops = &kAlwaysFail;  // a source is not connectable: never called
    activations = 0;
    Graph_Link(graph, player, threeD, 0xFFFF);
    Graph_Link(graph, threeD, graph.root, 0xFFFF);

    // The walk goes from the root against the direction of the links, so the 3D node is reported
    // before the player. Its failure does not stop the walk: the player behind it is still
    // activated.
    Graph_Activate(graph, graph.root);
    EXPECT_EQ(reports, (std::vector<std::pair<int32_t, int32_t>>{{kGraphActivateFailed, threeD->id},
                                                                  {kGraphActivated, player->id}}));
    EXPECT_TRUE(threeD->flags & kNodeFailed);
    reports.clear();
    // The second activation only adds a reference. The failed node is not tried again, although
    // its handler would now succeed, and it is reported as active already.
    Graph_Activate(graph, graph.root);
    EXPECT_EQ(reports, (std::vector<std::pair<int32_t, int32_t>>{{kGraphAlreadyActive, threeD->id},
                                                                  {kGraphAlreadyActive, player->id}}));
    reports.clear();
    Graph_Deactivate(graph, graph.root);
    EXPECT_TRUE(reports.empty()) << "still referenced once";
    // Two activations need two deactivations. The second one takes the last references away, which
    // runs the handlers, sends the reports and clears the failure mark, so that a later activation
    // starts afresh.
    Graph_Deactivate(graph, graph.root);
    EXPECT_EQ(reports, (std::vector<std::pair<int32_t, int32_t>>{{kGraphDeactivated, threeD->id},
                                                                  {kGraphDeactivated, player->id}}));
    EXPECT_FALSE(threeD->flags & kNodeFailed);

    // A full mask ends the walk: nothing past it adds a channel.
    GraphNode* far = Node(2);
    // This node feeds the player and would be a third report if the walk went on past the player.
    Graph_Link(graph, far, player, 1);
    Graph_Unlink(graph, Graph_FindLink(graph, player, threeD, 0xFFFF));
    // The link with 16 channels is replaced by one with all 32 bits set, which is the full mask
    // that stops the walk.
    Graph_Link(graph, player, threeD, 0xFFFFFFFF);
    reports.clear();
    Graph_Activate(graph, graph.root);
    EXPECT_EQ(reports.size(), 2u);
}

// Links activated one by one and taken down in either order: every node
// is activated once and deactivated once, and no count is left behind.
TEST_F(GraphTest, LinksActivatedOneByOneLeaveNoCountBehind)
{
    // Static, because the handlers are plain function pointers and their lambdas cannot capture
    // locals. Index 0 counts the feeder's calls and index 1 the fed node's, and each lambda
    // returns 0 for success.
    static int32_t on[2];
    static int32_t off[2];
    constexpr GraphNodeType kCounted[2] = {
        {[](GraphNode&, GraphNode*, int32_t a) { return ++(a ? on : off)[0], 0; }, nullptr},
        {[](GraphNode&, GraphNode*, int32_t a) { return ++(a ? on : off)[1], 0; }, nullptr},
    };
    for (const bool feederFirst : {true, false}) {
        // Opening again gives each pass an empty graph, so counts left by the first order cannot
        // hide in the second.
        Graph_Open(graph, 4);
        on[0] = on[1] = off[0] = off[1] = 0;
        GraphNode* feeder = Node(5);
        GraphNode* fed = Node(5);
        feeder->ops = &kCounted[0];
        fed->ops = &kCounted[1];
        GraphLink* in = nullptr;
        GraphLink* out = nullptr;
        if (feederFirst) {
            in = Graph_Link(graph, feeder, fed, 0xFFFF);
            Graph_ActivateLink(graph, in);
            out = Graph_Link(graph, fed, graph.root, 0xFFFF);
            Graph_ActivateLink(graph, out);
            // The feeder was activated by its own link and again when the walk from the outgoing
            // link reached it through the fed node.
            EXPECT_EQ(feeder->references, 2) << "once for each link its sound takes";
        } else {
            out = Graph_Link(graph, fed, graph.root, 0xFFFF);
            Graph_ActivateLink(graph, out);
            in = Graph_Link(graph, feeder, fed, 0xFFFF);
            Graph_ActivateLink(graph, in);
        }
        // The link into the fed node goes first, then the one out of it.
        Graph_DeactivateLink(graph, in);
        // Once this link is gone, a walk from the outgoing link no longer reaches the feeder. The
        // reference that link put on the feeder must therefore have been given back by now, or it
        // would stay for good.
        Graph_Unlink(graph, in);
        Graph_DeactivateLink(graph, out);
        Graph_Unlink(graph, out);
        EXPECT_EQ(feeder->references, 0) << feederFirst;
        EXPECT_EQ(fed->references, 0) << feederFirst;
        // The handlers run on the first and the last reference only. The feeder was held twice in
        // the first pass and still sees one call on and one call off.
        EXPECT_EQ((std::vector<int32_t>{on[0], off[0], on[1], off[1]}), (std::vector<int32_t>{1, 1, 1, 1}))
            << feederFirst;
    }
    // A node deleted with an active link gives back what the link activated.
    GraphNode* feeder = Node(5);
    GraphNode* fed = Node(5);
    feeder->ops = &kCounted[0];
    off[0] = 0;
    Graph_ActivateLink(graph, Graph_Link(graph, feeder, fed, 0xFFFF));
    // The node deleted is the link's target. The feeder is at its source and survives, so its
    // reference has to be returned before the link disappears with the node.
    Graph_DeleteNode(graph, fed->id);
    EXPECT_EQ(feeder->references, 0);
    EXPECT_EQ(off[0], 1);
    // No link, or one taken down already: nothing to do.
    Graph_ActivateLink(graph, nullptr);
    Graph_DeactivateLink(graph, nullptr);
    // A slot in the link table has a valid address even when it holds no link, so a null check
    // alone is not enough. The feeder's count staying at 0 shows that nothing was activated.
    Graph_ActivateLink(graph, &graph.links[0]);
    EXPECT_EQ(feeder->references, 0);
}

TEST_F(GraphTest, SavedLinksComeBack)
{
    GraphNode* player = Node(2);
    Graph_Link(graph, player, graph.root, 1);
    Graph_SaveLinks(graph);
    Graph_Unlink(graph, Graph_FindLink(graph, player, graph.root, 1));
    EXPECT_EQ(Graph_CountLinks(graph, player), 0);
    Graph_RestoreLinks(graph);
    // The link is looked up by its ends and its mask, not by the old pointer, since restoring need
    // not put it back in the same slot.
    EXPECT_NE(Graph_FindLink(graph, player, graph.root, 1), nullptr);
}

// A 3D processor keeps its enable and position records, a 3D stage its
// byte parameter, an output stage up to three records by identifier; each
// answers only the records of its type.
TEST_F(GraphTest, NodesKeepAndAnswerTheRecordsOfTheirType)
{
    GraphNode* processor = Node(5);
    GraphNode* listener = Node(6);
    GraphNode* stage = Node(7);
    GraphNode* player = Node(2);
    ASSERT_TRUE(processor && listener && stage && player);

    // The first word names the record and the second carries its value. The 7 is there to be
    // overwritten, so that the 0 read back must come from the node.
    int32_t enable[2] = {kGraphEnableRecord, 7};
    EXPECT_EQ(Graph_NodeQuery(processor, enable), 1);
    EXPECT_EQ(enable[1], 0) << "not enabled at first";
    enable[1] = 1;
    EXPECT_EQ(Graph_NodeMessage(processor, enable), 1);
    enable[1] = 9;
    EXPECT_EQ(Graph_NodeQuery(processor, enable), 1);
    EXPECT_EQ(enable[1], 1);

    int32_t position[7] = {kGraphPositionRecord, 0, -1, -1, -1, -1, -1};
    int32_t untouched[7];
    std::memcpy(untouched, position, sizeof position);
    EXPECT_EQ(Graph_NodeQuery(processor, position), 1);
    // The query succeeds even though no position was set, and it leaves the caller's buffer alone.
    // A caller has to fill in its own defaults first, as the -1 words do here.
    EXPECT_EQ(std::memcmp(position, untouched, sizeof position), 0) << "no position set yet";
    const int32_t placed[7] = {kGraphPositionRecord, 1, 0x00C80064, 0x0001012C, 5, 6, 7};
    EXPECT_EQ(Graph_NodeMessage(processor, placed), 1);
    EXPECT_EQ(Graph_NodeQuery(processor, position), 1);
    // All seven words come back bit for bit, including the marker in the second word that was 0
    // before.
    EXPECT_EQ(std::memcmp(position, placed, sizeof placed), 0);
    const int32_t unknown[7] = {3};
    int32_t asked[7] = {3};
    EXPECT_EQ(Graph_NodeMessage(processor, unknown), 0);
    EXPECT_EQ(Graph_NodeQuery(processor, asked), 0);

    // The last column is the expected result, 1 for taken and 0 for refused. A 3D stage has one
    // parameter, which takes 0 and 2 but not 3 or -1. A 3D processor has two, and 70000 shows that
    // a value wider than 16 bits is kept whole.
    const struct {
        GraphNode* node;
        int32_t which, value, taken;
    } parameters[] = {
        {listener, 0, 0, 1}, {listener, 0, 2, 1}, {listener, 0, 3, 0}, {listener, 0, -1, 0}, {listener, 1, 1, 0},
        {processor, 0, 70000, 1}, {processor, 1, 80, 1}, {processor, 2, 1, 0}, {stage, 0, 1, 0}, {player, 0, 1, 0},
    };
    for (const auto& row : parameters)
        EXPECT_EQ(Graph_SetParameter(*row.node, row.which, row.value), row.taken)
            << int(row.node->type) << " parameter " << row.which << " = " << row.value;
    // The refused 3 and -1 came after the 2 and left it in place.
    EXPECT_EQ(listener->parameters[0], 2);
    EXPECT_EQ(processor->parameters[0], 70000);
    EXPECT_EQ(processor->parameters[1], 80);
    EXPECT_EQ(Graph_NodeMessage(listener, enable), 0) << "a 3D stage takes no record";
    EXPECT_EQ(Graph_NodeQuery(listener, enable), 0);

    int32_t record[18] = {};
    for (int32_t id : {1, 2, 3}) {
        record[0] = id;
        // Each record carries ten times its identifier, so a mix-up between the three places would
        // show when they are read back.
        record[2] = id * 10;
        EXPECT_EQ(Graph_NodeMessage(stage, record), 1) << id;
    }
    record[0] = 4;
    EXPECT_EQ(Graph_NodeMessage(stage, record), 0) << "a fourth identifier finds no room";
    record[0] = 2;
    record[2] = 99;
    // The held identifier is looked for before a free place is, so replacing works even when all
    // three places are taken. Record 3 still reads 30 afterwards.
    EXPECT_EQ(Graph_NodeMessage(stage, record), 1) << "an identifier held is replaced";
    int32_t read[18] = {2};
    EXPECT_EQ(Graph_NodeQuery(stage, read), 1);
    EXPECT_EQ(read[2], 99);
    read[0] = 3;
    EXPECT_EQ(Graph_NodeQuery(stage, read), 1);
    EXPECT_EQ(read[2], 30);
    read[0] = 4;
    EXPECT_EQ(Graph_NodeQuery(stage, read), 0);

    EXPECT_EQ(Graph_NodeQuery(player, read), 0) << "a player node answers no record";
    EXPECT_EQ(Graph_NodeMessage(graph.root, record), 0);
    // A null node or a null record is answered with 0, the same as a record the node does not
    // know, so callers need no check of their own.
    EXPECT_EQ(Graph_NodeQuery(nullptr, read), 0);
    EXPECT_EQ(Graph_NodeMessage(processor, nullptr), 0);
    EXPECT_EQ(Graph_NodeQuery(processor, nullptr), 0);
}

TEST(GraphKindTest, TheEnginesGraphIsOpenWithItsRoot)
{
    ASSERT_EQ(Engine_Start(2, 0), 1);
    // The engine owns this graph and keeps it as the data of kind 17. Its player count is the one
    // given to Engine_Start.
    auto* graph = static_cast<SoundGraph*>(Component_DataOfKind(17));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->players, 2);
    ASSERT_NE(graph->root, nullptr);
    EXPECT_EQ(graph->root->id, kGraphRootId);
    Engine_Stop();
}

TEST(GraphKindTest, NodesDriveTheirInstancesAndRoutesReachTheRoutingService)
{
    // A fatal check inside the helper ends only the helper. This wrapper ends the test as well, so
    // that nothing below runs on an engine that did not start.
    ASSERT_NO_FATAL_FAILURE(StartEmulatedEngine(2));
    auto& graph = *static_cast<SoundGraph*>(Component_DataOfKind(17));
    ComponentInstance* player = nullptr;
    ComponentInstance* midi = nullptr;
    ComponentInstance* stream = nullptr;
    ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &player), 1);
    int32_t type = kMidiHandlerSmf;
    ASSERT_EQ(Component_Open(player, 3, &type, &midi), 1);
    ASSERT_EQ(Component_Open(player, 4, nullptr, &stream), 1);

    GraphNode* source = Graph_CreateNode(graph, 2, Graph_NewId(graph));
    GraphNode* space = Graph_CreateNode(graph, 5, Graph_NewId(graph));
    GraphNode* stage = Graph_CreateNode(graph, 7, Graph_NewId(graph));
    ASSERT_TRUE(source && space && stage);
    const GraphNodeMessage bind{2, player};
    // Binding fills the node's parts from what is open under the player, the MIDI handler first
    // and the stream handler second. Both are therefore opened before this message.
    ASSERT_EQ(Graph_NodeMessage(source, &bind), 1);
    EXPECT_EQ(source->instance, player);
    EXPECT_EQ(source->parts[0], midi);
    EXPECT_EQ(source->parts[1], stream);
    EXPECT_EQ(source->parts[2], nullptr) << "no player service";

    // player -> 3D -> root, player -> root, output stage -> root.
    Graph_Link(graph, source, space, 0x0000FFFF);
    Graph_Link(graph, space, graph.root, 0xFFFFFFFF);
    // Bits 0, 1 and 16 are set, so this link carries three channels. Channels 0 and 1 are also in
    // the link to the 3D node.
    Graph_Link(graph, source, graph.root, 0x00010003);
    Graph_Link(graph, stage, graph.root, 0xFFFFFFFF);
    ASSERT_EQ(Graph_ValidateRouting(graph), kGraphValid);
    // The 3D node has no instance yet. It keeps the parameter and the position below, and sends
    // them when activation opens the instance.
    EXPECT_EQ(Graph_SetParameter(*space, 1, 80), 1);
    EXPECT_EQ(Graph_SetParameter(*space, 2, 80), 0);
    EXPECT_EQ(Graph_SetParameter(*source, 1, 80), 0);
    // x 300, z 400: the source sits 500 away.
    const int32_t before[7] = {kGraphPositionRecord, 1, 300, 400, 0, 0, 0};
    ASSERT_EQ(Graph_NodeMessage(space, before), 1);
    Graph_Activate(graph, graph.root);
    ASSERT_NE(space->instance, nullptr) << "the 3D node opened its instance";
    EXPECT_EQ(space->instance->kind, 8);
    EXPECT_EQ(space->instance->parent, player) << "under the player that feeds it";
    ThreeDState state{};
    ASSERT_EQ(Send_3DOperation(space->instance, k3DQuery, &state), 1);
    EXPECT_EQ(state.gain, 80) << "its parameter was sent";
    Polar3D polar = state.polar;
    EXPECT_EQ(polar.distance, 500) << "the position set before it opened";
    const int32_t moved[7] = {kGraphPositionRecord, 1, 0, 1000, 0, 0, 0};
    ASSERT_EQ(Graph_NodeMessage(space, moved), 1);
    ASSERT_EQ(Send_3DOperation(space->instance, k3DQuery, &state), 1);
    polar = state.polar;
    EXPECT_EQ(polar.distance, 1000) << "a position set while it is open goes at once";
    ASSERT_NE(stage->instance, nullptr);
    EXPECT_EQ(stage->instance->kind, 7);

    // A record per routed channel of a player link, one for each other link.
    EXPECT_EQ(Graph_ReportRouting(graph), 16 + 1 + 3 + 1);
    const MixerState* mixer = Mixer_Routing();
    ASSERT_NE(mixer, nullptr);
    const uint8_t p = uint8_t(player->handle);
    // Both of the player's links carry channel 0, and the one made later, to the root, is the one
    // that stands. The root appears here under type 8, not under its node type 1.
    EXPECT_EQ(mixer->channels[p][0].type, 8) << "channel 0 goes to the root";
    EXPECT_EQ(mixer->channels[p][2].type, 5) << "channel 2 goes through the 3D node";
    EXPECT_EQ(mixer->channels[p][16].type, 8) << "a stream channel of the player";
    EXPECT_EQ(mixer->channels[p][2].level, 127);
    EXPECT_TRUE(mixer->active[p]);
    // Only players' records are kept, for players' channels.
    ComponentInstance* service = Component_FindOpen(19, 0);
    // The fields are the source's code and handle, the target's code and handle, and the channel.
    // After the one record that is kept, each row breaks a single rule: source codes 5 and 1,
    // channel 20 where a player has 0 to 19, and a handle that is no player's.
    const struct {
        GraphRouteRecord record;
        int32_t kept;
    } rows[] = {{{4, p, 8, 0, 5}, 1}, {{5, p, 8, 0, 5}, 0}, {{1, p, 8, 0, 5}, 0}, {{2, p, 8, 0, 20}, 0},
                {{2, 4, 8, 0, 5}, 0}};
    for (const auto& row : rows) {
        GraphRouteRecord record = row.record;
        // A message number is the receiver's kind plus one, times 256, plus an index: 5120 is 20 x
        // 256, so index 0 of kind 19.
        EXPECT_EQ(Component_SendMessage(service, 5120, &record), row.kept)
            << int(record.sourceCode) << "/" << int(record.sourceHandle) << "/" << int(record.channel);
    }
    EXPECT_EQ(Graph_TypeCode(*source, 3), 2);
    EXPECT_EQ(Graph_TypeCode(*source, 16), 4) << "a player with a stream part";
    Graph_RemoveRouting(*source);
    EXPECT_FALSE(mixer->active[p]);
    EXPECT_EQ(mixer->channels[p][0].type, 0);

    // The nodes' instances tell the graph when an operation is done: a 3D
    // operation 5, an output-stage one 6 (a nested preset when released).
    reports.clear();
    graph.sink = Sink;
    int32_t operation[3] = {1, 0, 0};
    Send_3DOperation(space->instance, k3DStart, operation);
    EXPECT_EQ(Component_SendMessage(stage->instance, (7 + 1) * 256 + 16, nullptr), 1);
    EXPECT_EQ(Component_SendMessage(stage->instance, (7 + 1) * 256 + 24, nullptr), 1);
    int32_t preset = 2;
    Engine_Configuration().deviceClass = 1;
    EXPECT_EQ(Component_SendMessage(stage->instance, (7 + 1) * 256 + 80, &preset), 1);
    // The preset was accepted but added no report. The third one arrives with the message of index
    // 17 that follows.
    EXPECT_EQ(reports.size(), 2u) << "the nested choice waits";
    EXPECT_EQ(Component_SendMessage(stage->instance, (7 + 1) * 256 + 17, nullptr), 1);
    // A player is neither a 3D processor nor an output stage, so this call adds nothing to the
    // reports.
    Graph_OperationDone(player);
    EXPECT_EQ(reports, (std::vector<std::pair<int32_t, int32_t>>{
                           {kGraph3DDone, space->id}, {kGraphOutputDone, stage->id}, {kGraphOutputDone, stage->id}}));
    graph.sink = nullptr;

    // The node clears its own pointer when it is deactivated, so a copy is needed to see what
    // became of the instance.
    ComponentInstance* threeD = space->instance;
    Graph_Deactivate(graph, graph.root);
    EXPECT_EQ(space->instance, nullptr);
    EXPECT_EQ(threeD->state, kComponentFree) << "deactivation closed it";
    Engine_Stop();
}


// The routing service hands a player's changed channels to its MIDI
// handler's stream; the mixer starts when the device switches on, after
// the effect registers, which their kind writes through the indirect pair.
TEST(GraphKindTest, RoutesReachThePlayersHandlerAndTheMixerStartsWithTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(StartEmulatedEngine(2));
    // Checked before a player is open. Without it, the 15 found afterwards would not prove that
    // opening the player started the mixer.
    ASSERT_NE(EmuState().registers[116], 15);
    ComponentInstance* player = nullptr;
    ComponentInstance* midi = nullptr;
    ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &player), 1);
    EXPECT_EQ(EmuState().registers[116], 15) << "the mixer started with the device";
    int32_t type = kMidiHandlerSmf;
    ASSERT_EQ(Component_Open(player, 3, &type, &midi), 1);

    ComponentInstance* effect = Component_FindOpen(18, 0);
    ASSERT_NE(effect, nullptr);
    EffectState state{true, 5, 0xA5, 0x3C, 0x81};
    EXPECT_EQ(Component_SendMessage(effect, 4864, &state), 1);
    // The first two fields share one byte, 0x0B, which equals 5 << 1 | 1. The last two fields come
    // out in the opposite order, 0x81 before 0x3C.
    EXPECT_EQ(std::vector<uint8_t>(EmuState().bankC, EmuState().bankC + 4), (std::vector<uint8_t>{0x0B, 0xA5, 0x81, 0x3C}));
    EXPECT_EQ(Component_SendMessage(effect, 4865, nullptr), 1);
    EXPECT_EQ(std::vector<uint8_t>(EmuState().bankC, EmuState().bankC + 3), (std::vector<uint8_t>(3, 0)))
        << "the emulation keeps four addresses; the reset writes none that ends in 3";

    const uint8_t p = uint8_t(player->handle);
    ComponentInstance* service = Component_FindOpen(19, 0);
    GraphRouteRecord toRoot{2, p, 8, 0, 5};
    GraphRouteRecord toStream{3, p, 12, 0, 17};
    MidiRing& ring = MidiHandler_Data(midi)->encoder.ring;
    const auto take = [&] {
        std::vector<uint8_t> bytes(kMidiRingSize);
        // The buffer has the size of the ring and is cut to the number of bytes taken. Taking
        // empties the ring, so each call returns what was written since the one before.
        bytes.resize(MidiRing_Take(ring, bytes.data(), uint32_t(bytes.size())));
        return bytes;
    };
    // At first every channel counts as changed: all 20 are written, the
    // routed one with its route's level command.
    ASSERT_EQ(Component_SendMessage(service, 5120, &toRoot), 1);
    const std::vector<uint8_t> first = take();
    // Each channel takes two commands of 4 bytes, 20 x 8 = 160. The four channels from 16 up lie
    // in the second bank, and each is enclosed by two bank switches of 3 bytes, which adds 24 and
    // makes 184.
    EXPECT_EQ(first.size(), 20u * 8 + 4 * 2 * 3);
    const std::vector<uint8_t> routed{0, 0xF5, 15, 0, 0, 0xF5, 8 * 16 - 34, 127};
    EXPECT_NE(std::search(first.begin(), first.end(), routed.begin(), routed.end()), first.end());
    ASSERT_EQ(Component_SendMessage(service, 5120, &toStream), 1);
    // Channel 17 is channel 1 of the second bank, hence 0xF1 between a switch to that bank and one
    // back. Channel 5 is absent because its mark was cleared by the first writing.
    EXPECT_EQ(take(), (std::vector<uint8_t>{0, 0x07, 0x10, 0, 0xF1, 15, 0, 0, 0xF1, 12 * 16 + 70 - 256, 127, 0, 0x07, 0x00}))
        << "only the changed channel, in the second bank";
    EXPECT_FALSE(Mixer_Routing()->channels[p][5].changed) << "written once";
    Engine_Stop();
}

}  // namespace
