// The routing graph: which links it allows, loops, ids, and activation
// along the links with its reports.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_graph.h"

namespace {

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

    Graph_Link(graph, player, threeD, 0xFFFF);
    Graph_Link(graph, threeD, graph.root, 0xFFFF);
    Graph_Link(graph, other, graph.root, 0xFFFF);
    Graph_Link(graph, graph.root, stage, 1);
    EXPECT_EQ(Graph_ValidateRouting(graph), kGraphValid);

    GraphLink* second = Graph_Link(graph, graph.root, stage, 2);
    EXPECT_EQ(Graph_ValidateRouting(graph), kGraphRefused) << "one link from the root to an output stage";
    Graph_Unlink(graph, second);
    GraphLink* several = Graph_Link(graph, player, graph.root, 0xFFFF0000);
    EXPECT_EQ(Graph_ValidateRouting(graph), kGraphValid) << "a player may link the root more than once";
    Graph_Unlink(graph, several);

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
    Graph_DeleteNode(graph, 1);
    EXPECT_EQ(Graph_FindNode(graph, 1), nullptr);
    EXPECT_EQ(Graph_CountLinks(graph, a), 0);
    EXPECT_EQ(Graph_NewId(graph), 1);
    EXPECT_EQ(Graph_NewId(graph), 3);
}

int32_t activations;
int32_t FailOnce(GraphNode&, GraphNode*, int32_t on)
{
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

    Graph_Activate(graph, graph.root);
    EXPECT_EQ(reports, (std::vector<std::pair<int32_t, int32_t>>{{kGraphActivateFailed, threeD->id},
                                                                  {kGraphActivated, player->id}}));
    EXPECT_TRUE(threeD->flags & kNodeFailed);
    reports.clear();
    Graph_Activate(graph, graph.root);
    EXPECT_EQ(reports, (std::vector<std::pair<int32_t, int32_t>>{{kGraphAlreadyActive, threeD->id},
                                                                  {kGraphAlreadyActive, player->id}}));
    reports.clear();
    Graph_Deactivate(graph, graph.root);
    EXPECT_TRUE(reports.empty()) << "still referenced once";
    Graph_Deactivate(graph, graph.root);
    EXPECT_EQ(reports, (std::vector<std::pair<int32_t, int32_t>>{{kGraphDeactivated, threeD->id},
                                                                  {kGraphDeactivated, player->id}}));
    EXPECT_FALSE(threeD->flags & kNodeFailed);

    // A full mask ends the walk: nothing past it adds a channel.
    GraphNode* far = Node(2);
    Graph_Link(graph, far, player, 1);
    Graph_Unlink(graph, Graph_FindLink(graph, player, threeD, 0xFFFF));
    Graph_Link(graph, player, threeD, 0xFFFFFFFF);
    reports.clear();
    Graph_Activate(graph, graph.root);
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(GraphTest, SavedLinksComeBack)
{
    GraphNode* player = Node(2);
    Graph_Link(graph, player, graph.root, 1);
    Graph_SaveLinks(graph);
    Graph_Unlink(graph, Graph_FindLink(graph, player, graph.root, 1));
    EXPECT_EQ(Graph_CountLinks(graph, player), 0);
    Graph_RestoreLinks(graph);
    EXPECT_NE(Graph_FindLink(graph, player, graph.root, 1), nullptr);
}

TEST(GraphKindTest, TheEnginesGraphIsOpenWithItsRoot)
{
    ASSERT_EQ(Engine_Start(2, 0), 1);
    auto* graph = static_cast<SoundGraph*>(Component_DataOfKind(17));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->players, 2);
    ASSERT_NE(graph->root, nullptr);
    EXPECT_EQ(graph->root->id, kGraphRootId);
    Engine_Stop();
}

}  // namespace
