// Trees: chaining, unchaining, removal, walks, position order, visits and
// traversals.
#include <string>
#include <utility>
#include <vector>

#include "tova/libtova/coll/tests/coll_test_support.h"
#include "tova/libtova/coll/tova_coll_tree.h"

using namespace tova2;

namespace {

// Builds trees whose nodes hold one letter each, so that the order of siblings can be compared as
// a string. Most tests start from RootAB() and add what they need.
class TreeTest : public Tova2MemoryTest {
public:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TTree_Init(&fTree));
    }
    void TearDown() override
    {
        TSpecArray_Release(&fTree.fBag.fNode);
        Tova2MemoryTest::TearDown();
    }
    // A node holding one letter.
    tova_pix Node(char name)
    {
        // The node is in the bag but linked nowhere; the caller chains it or makes it the root. A
        // node left loose is still freed with the bag's pages in TearDown.
        const tova_pix pix = TTree_AddZeroNode(&fTree, 4);
        *static_cast<char*>(TTree_LockItem(&fTree, pix)) = name;
        TTree_UnlockItem(&fTree, pix);
        return pix;
    }
    char Name(tova_pix pix)
    {
        // The letter is copied before the unlock, after which the address must not be used.
        const char name = *static_cast<char*>(TTree_LockItem(&fTree, pix));
        TTree_UnlockItem(&fTree, pix);
        return name;
    }
    std::string Children(tova_pix parent)
    {
        std::string names;
        for (tova_pix p = TTree_FirstChild(&fTree, parent); p; p = TTree_Next(&fTree, p))
            names += Name(p);
        return names;
    }
    // Gives the links as stored. They differ from TTree_Prev at the first child, whose fPrev holds
    // the last child while TTree_Prev answers nil.
    TTreeLinks LinksOf(tova_pix pix)
    {
        const TTreeLinks links = *static_cast<TTreeLinks*>(TVarBag_Locate(&fTree.fBag, pix));
        TVarBag_Unlocate(&fTree.fBag, pix);
        return links;
    }
    // A root r with children a and b.
    void RootAB()
    {
        fR = Node('r');
        fA = Node('a');
        fB = Node('b');
        TTree_SetRoot(&fTree, fR);
        // Before nil means at the end, so chaining a and then b gives the order "ab".
        TTree_ChainChildBefore(&fTree, fR, tova_pix_nil, fA);
        TTree_ChainChildBefore(&fTree, fR, tova_pix_nil, fB);
    }
    TTree fTree;
    tova_pix fR = 0, fA = 0, fB = 0;
};

TEST_F(TreeTest, ChainingAroundNilPrependsOrAppends)
{
    RootAB();
    const tova_pix front = Node('F');
    const tova_pix back = Node('Z');
    TTree_ChainChildAfter(&fTree, fR, tova_pix_nil, front);
    EXPECT_EQ(Children(fR), "Fab");
    TTree_ChainChildBefore(&fTree, fR, tova_pix_nil, back);
    EXPECT_EQ(Children(fR), "FabZ");
    // The first child's fPrev always names the last child, while the last child's fNext is nil.
    // Adding at either end therefore has to update the first child's fPrev, or TTree_LastChild
    // would find the wrong node.
    EXPECT_EQ(LinksOf(front).fPrev, back);
    EXPECT_EQ(LinksOf(back).fNext, tova_pix_nil);
    EXPECT_EQ(TTree_LastChild(&fTree, fR), back);

    // Into the middle, both ways.
    const tova_pix m = Node('m');
    const tova_pix n = Node('n');
    // m goes after a and then n before it, which turns F a b Z into F n a m b Z.
    TTree_ChainChildAfter(&fTree, fR, fA, m);
    TTree_ChainChildBefore(&fTree, fR, fA, n);
    EXPECT_EQ(Children(fR), "FnambZ");
    TTree_ChainChildBefore(&fTree, fR, front, Node('0'));
    EXPECT_EQ(Children(fR), "0FnambZ");
    TTree_ChainChildAfter(&fTree, fR, back, Node('9'));
    EXPECT_EQ(Children(fR), "0FnambZ9");
    // Both ends have been replaced by now, so the new first child '0' has to name the new last
    // child '9'.
    EXPECT_EQ(Name(LinksOf(TTree_FirstChild(&fTree, fR)).fPrev), '9');
    // The backward links read the same order.
    std::string backward;
    // Ends only because TTree_Prev answers nil at the first child. Following the stored fPrev
    // would go round to the last child again.
    for (tova_pix p = TTree_LastChild(&fTree, fR); p; p = TTree_Prev(&fTree, p))
        backward += Name(p);
    EXPECT_EQ(backward, "9ZbmanF0");
}

TEST_F(TreeTest, RechainingMovesTheSubtree)
{
    RootAB();
    const tova_pix c = Node('c');
    TTree_ChainChildBefore(&fTree, fA, tova_pix_nil, c);
    // a is still a child of r here. Chaining takes it out of its old place first and carries its
    // child c along, so c is now at depth 3: r 0, b 1, a 2, c 3.
    TTree_ChainChildAfter(&fTree, fB, tova_pix_nil, fA);
    EXPECT_EQ(Children(fR), "b");
    EXPECT_EQ(Children(fB), "a");
    EXPECT_EQ(Children(fA), "c");
    EXPECT_EQ(TTree_Depth(&fTree, c), 3);
    TTree_ChainChildBefore(&fTree, fR, fB, fA);
    EXPECT_EQ(Children(fR), "ab");
    EXPECT_EQ(Children(fB), "");
    EXPECT_EQ(TTree_Depth(&fTree, c), 2);

    // The only child leaves its parent childless and points to itself.
    TTree_Unchain(&fTree, fA);
    EXPECT_EQ(TTree_FirstChild(&fTree, fB), tova_pix_nil);
    // A node without siblings is its own fPrev, and this holds for one without a parent too. So
    // fPrev alone does not tell whether a node is chained.
    EXPECT_EQ(LinksOf(fA).fPrev, fA);
    EXPECT_FALSE(TTree_IsChained(&fTree, fA));
    // Unchaining cuts only the link to the parent. c stays below a, and a counts as the top of its
    // own subtree with depth 0.
    EXPECT_EQ(TTree_Parent(&fTree, c), fA);
    EXPECT_EQ(TTree_Depth(&fTree, fA), 0);
}

TEST_F(TreeTest, PrevAndLastChildAtTheEdges)
{
    RootAB();
    EXPECT_EQ(TTree_Prev(&fTree, fA), tova_pix_nil);
    EXPECT_EQ(LinksOf(fA).fPrev, fB);
    EXPECT_EQ(TTree_Prev(&fTree, fB), fA);
    EXPECT_EQ(TTree_Prev(&fTree, fR), tova_pix_nil);
    EXPECT_EQ(TTree_LastChild(&fTree, fA), tova_pix_nil);
    // The root has no parent and no siblings but counts as chained, because it is the tree's root.
    EXPECT_TRUE(TTree_IsChained(&fTree, fR));
}

TEST_F(TreeTest, ANewRootLeavesTheOldOneAsAnUnlinkedSubtree)
{
    RootAB();
    const tova_pix other = Node('o');
    // Nothing is freed: r, a, b and the new root make the 4 items. The tree no longer leads to the
    // old nodes, so whoever replaces a root has to keep its pix to reach or remove them.
    TTree_SetRoot(&fTree, other);
    EXPECT_EQ(fTree.fRootPix, other);
    EXPECT_FALSE(TTree_IsChained(&fTree, fR));
    EXPECT_EQ(Children(fR), "ab");
    EXPECT_EQ(fTree.fBag.fItems, 4);
    // The two nodes have no common ancestor, so neither comes before the other.
    EXPECT_EQ(TTree_ComparePosition(&fTree, fA, TOVA_DOWN, other, TOVA_DOWN), TOVA_TREE_POSITION_APART);
}

TEST_F(TreeTest, RemovingASubtreeFreesEveryNodeOfIt)
{
    RootAB();
    // Under a: children and a chain of grandchildren.
    tova_pix deepest = fA;
    for (char c = 'c'; c < 'k'; ++c) {
        const tova_pix n = Node(c);
        // Letters with an odd code go below a, the others below the node made just before. So a
        // gets c, e, g and i, and each of these gets one child: d, f, h and j.
        TTree_ChainChildBefore(&fTree, c % 2 ? fA : deepest, tova_pix_nil, n);
        deepest = n;
    }
    const int32_t kept = 2;
    TTree_Remove(&fTree, fA);
    // a and its 8 descendants are gone, leaving r and b. The links of r are mended too, so its
    // list of children reads "b".
    EXPECT_EQ(fTree.fBag.fItems, kept);
    EXPECT_EQ(Children(fR), "b");
    TTree_Remove(&fTree, fR);
    EXPECT_EQ(fTree.fBag.fItems, 0);
    // Removing the root also clears fRootPix, which would otherwise name a freed node, and the
    // emptied pages are dropped.
    EXPECT_EQ(fTree.fRootPix, tova_pix_nil);
    EXPECT_EQ(fTree.fBag.fNode.fUsedPages, 0);
}

// Each node is the only child of the one before, 40000 levels deep. A removal that called itself
// once per level would need as many stack frames, so it has to find its way by the links in the
// nodes.
TEST_F(TreeTest, ADeepChainIsRemovedOnASmallStack)
{
    const tova_pix root = Node('r');
    TTree_SetRoot(&fTree, root);
    tova_pix parent = root;
    for (int32_t i = 0; i < 40000; ++i) {
        const tova_pix child = TTree_AddNode(&fTree, 4);
        ASSERT_TRUE(child);
        TTree_ChainChildAfter(&fTree, parent, tova_pix_nil, child);
        parent = child;
    }
    RunOnSmallStack([&] { TTree_Remove(&fTree, root); });
    EXPECT_EQ(fTree.fBag.fItems, 0);
    EXPECT_EQ(fTree.fBag.fNode.fUsedPages, 0);
}

using Steps = std::vector<std::pair<char, int32_t>>;

// What the callback records and how it should answer, passed through the user pointer. A 0 in
// stop_at or skip_at matches no node, because each node's name is a letter.
struct Walk {
    TreeTest* test;
    Steps steps;
    char stop_at = 0;
    char skip_at = 0;
    bool data_seen = false;
};

TEST_F(TreeTest, ForEachReportsTheStepsOfItsMode)
{
    RootAB();
    // The lambda captures nothing, so that it can be passed as a plain function pointer; the test
    // and the record both come through user.
    auto proc = [](tova_pix pix, int32_t direction, void* data, void* user) -> int32_t {
        auto* w = static_cast<Walk*>(user);
        const char name = w->test->Name(pix);
        w->steps.emplace_back(name, direction);
        w->data_seen = w->data_seen || data;
        if (data && *static_cast<char*>(data) != name)
            ADD_FAILURE() << "data of another node";
        // 1 stops the whole walk, 2 skips what remains of this node's subtree, 0 goes on.
        return name == w->stop_at ? 1 : name == w->skip_at ? 2 : 0;
    };
    // Direction 1 is entering a node and 0 leaving it. A skipped node gets no leaving step:
    // skipping r leaves the single step r1, and skipping a goes from a1 straight to b1. Only a
    // stop makes the result true.
    const struct {
        int32_t mode;
        char stop_at, skip_at;
        Steps steps;
        bool data;
        tova_bool stopped;
    } cases[] = {
        {TOVA_TREE_FOREACH_DOWN, 0, 0, {{'r', 1}, {'a', 1}, {'b', 1}}, true, tova_false},
        {TOVA_TREE_FOREACH_NODATA, 0, 0, {{'r', 1}, {'a', 1}, {'a', 0}, {'b', 1}, {'b', 0}, {'r', 0}}, false, tova_false},
        {TOVA_TREE_FOREACH_ALL, 0, 'r', {{'r', 1}}, true, tova_false},
        {TOVA_TREE_FOREACH_ALL, 0, 'a', {{'r', 1}, {'a', 1}, {'b', 1}, {'b', 0}, {'r', 0}}, true, tova_false},
        {TOVA_TREE_FOREACH_ALL, 'a', 0, {{'r', 1}, {'a', 1}}, true, tova_true},
    };
    for (const auto& c : cases) {
        Walk w{this, {}, c.stop_at, c.skip_at};
        // Starts as a value that is neither nil nor a's pix, so that a walk that ends without a
        // stop must be seen to write nil.
        tova_pix found = 99;
        EXPECT_EQ(TTree_ForEach(&fTree, c.mode, tova_pix_nil, proc, &w, &found), c.stopped) << c.mode;
        EXPECT_EQ(w.steps, c.steps) << c.mode << " " << c.skip_at;
        EXPECT_EQ(w.data_seen, c.data) << c.mode;
        // The one case that stops does so at a, so a is the node to be reported.
        EXPECT_EQ(found, c.stopped ? fA : tova_pix_nil);
    }
    // Ancestors: the start and its ancestors below the root.
    Walk w{this, {}};
    // The root itself is never reported in this mode, so starting at it gives no steps. The place
    // for the found node may be null.
    EXPECT_FALSE(TTree_ForEach(&fTree, TOVA_TREE_FOREACH_ANCESTORS, fR, proc, &w, nullptr));
    EXPECT_TRUE(w.steps.empty());
    const tova_pix c = Node('c');
    TTree_ChainChildAfter(&fTree, fB, tova_pix_nil, c);
    EXPECT_FALSE(TTree_VisitAncestors(&fTree, c, proc, &w, nullptr));
    // Ancestors are reported from the start upward, each once and as being left: c, then b, and
    // the walk ends below r.
    EXPECT_EQ(w.steps, (Steps{{'c', 0}, {'b', 0}}));
    // Without a callback there is nothing to stop the walk, and the answer is false.
    EXPECT_FALSE(TTree_ForEach(&fTree, TOVA_TREE_FOREACH_DOWN, fR, nullptr, &w, nullptr));
}

// A position is a node together with entering (1) or leaving (0) it. For this tree the order is r1
// a1 c1 c0 a0 b1 b0 r0. So c0 comes before b1, and r0 comes after c1 although r is c's ancestor.
TEST_F(TreeTest, PositionsInDocumentOrder)
{
    RootAB();
    const tova_pix c = Node('c');
    TTree_ChainChildBefore(&fTree, fA, tova_pix_nil, c);
    // x and its child y form a second tree that is not below the root; comparing across the two
    // gives APART.
    const tova_pix loose = Node('x');
    const tova_pix loose_child = Node('y');
    TTree_ChainChildAfter(&fTree, loose, tova_pix_nil, loose_child);
    const struct {
        tova_pix p1;
        int32_t d1;
        tova_pix p2;
        int32_t d2;
        int32_t order;
    } cases[] = {
        {fB, 1, fB, 0, TOVA_TREE_POSITION_BEFORE},    {fB, 0, fB, 1, TOVA_TREE_POSITION_AFTER},
        {fB, 0, fR, 0, TOVA_TREE_POSITION_BEFORE},    {fR, 1, fB, 1, TOVA_TREE_POSITION_BEFORE},
        {fB, 1, fR, 1, TOVA_TREE_POSITION_AFTER},     {fR, 0, c, 1, TOVA_TREE_POSITION_AFTER},
        {c, 0, fB, 1, TOVA_TREE_POSITION_BEFORE},     {fB, 1, c, 1, TOVA_TREE_POSITION_AFTER},
        {fA, 1, fA, 1, TOVA_TREE_POSITION_SAME},      {c, 1, loose_child, 1, TOVA_TREE_POSITION_APART},
        {fR, 1, loose, 1, TOVA_TREE_POSITION_APART},  {tova_pix_nil, 1, fA, 1, TOVA_TREE_POSITION_APART},
        {fA, 1, tova_pix_nil, 1, TOVA_TREE_POSITION_APART},
    };
    // Name() needs a node, so the failure message shows r in place of a nil pix.
    for (const auto& k : cases)
        EXPECT_EQ(TTree_ComparePosition(&fTree, k.p1, k.d1, k.p2, k.d2), k.order)
            << Name(k.p1 ? k.p1 : fR) << k.d1 << " " << Name(k.p2 ? k.p2 : fR) << k.d2;
    TovaExpectAsserts asserts;
    // Two nils with the same direction are equal, but this also asserts. With different directions
    // they are APART, as when only one side is nil.
    EXPECT_EQ(TTree_ComparePosition(&fTree, tova_pix_nil, 1, tova_pix_nil, 1), TOVA_TREE_POSITION_SAME);
    EXPECT_TRUE(asserts.Saw("(in_pix1 != tova_pix_nil) || (in_pix2 != tova_pix_nil)"));
    EXPECT_EQ(TTree_ComparePosition(&fTree, tova_pix_nil, 1, tova_pix_nil, 0), TOVA_TREE_POSITION_APART);
}

// ---- Traversals and visits --------------------------------------------------------------

TEST_F(TreeTest, ATraversalReportsEveryNodeEnteringAndLeaving)
{
    RootAB();
    struct Step {
        char name;
        int32_t direction, result;
    };
    // Collects one entry per step as name, direction and result. The result is the change of
    // level: 1 on going down to a child, -1 on going up to the parent, 0 between siblings, on
    // leaving the node just entered, and on the first step.
    auto run = [this](tova_pix start, bool forward) {
        std::vector<Step> steps;
        // fVisited starts at 0, so the first step reports the start node itself instead of moving
        // away from it.
        TTreeTraverse t{start, TOVA_DOWN, 0};
        // The end is leaving the start node, not a nil pix. The fVisited test keeps the loop from
        // ending before the first step is made.
        while (!(t.fVisited && t.fPix == start && t.fDirection == TOVA_UP)) {
            tova_pix pix;
            int32_t direction;
            const int32_t r = forward ? TTreeTraverse_Next(&t, &fTree, &pix, &direction)
                                      : TTreeTraverse_Prev(&t, &fTree, &pix, &direction);
            steps.push_back({Name(pix), direction, r});
        }
        std::string text;
        for (const Step& s : steps)
            text += std::string(1, s.name) + std::to_string(s.direction) + ":" + std::to_string(s.result) + " ";
        return text;
    };
    EXPECT_EQ(run(fR, true), "r1:0 a1:1 a0:0 b1:0 b0:0 r0:-1 ");
    // Backward, the siblings come in reverse, but a node is still entered with 1 before it is left
    // with 0.
    EXPECT_EQ(run(fR, false), "r1:0 b1:1 b0:0 a1:0 a0:0 r0:-1 ");
    // Started at a, the walk ends when a is left and never reaches its sibling b.
    EXPECT_EQ(run(fA, true), "a1:0 a0:0 ");

    // Skipping right after entering a: a is left next, its child never seen.
    TTree_ChainChildAfter(&fTree, fA, tova_pix_nil, Node('c'));
    TTreeTraverse t{fR, TOVA_DOWN, 0};
    tova_pix pix;
    int32_t direction;
    TTreeTraverse_Next(&t, &fTree, &pix, &direction);
    TTreeTraverse_Next(&t, &fTree, &pix, &direction);
    ASSERT_EQ(pix, fA);
    // The skip only changes the traversal's state; the next call then reports leaving a (a0) where
    // it would have entered c.
    TTreeTraverse_SkipSubtree(&t);
    TTreeTraverse_Next(&t, &fTree, &pix, &direction);
    EXPECT_TRUE(pix == fA && direction == TOVA_UP);
    // Skipping to the parent after leaving a: b is never seen.
    TTreeTraverse_SkipToParent(&t, fR);
    TTreeTraverse_Next(&t, &fTree, &pix, &direction);
    EXPECT_TRUE(pix == fR && direction == TOVA_UP);
    TovaExpectAsserts asserts;
    // A subtree can be skipped only right after its node was entered. Here r has just been left,
    // so the call asserts.
    TTreeTraverse_SkipSubtree(&t);
    EXPECT_TRUE(asserts.Saw("self->fDirection == TOVA_DOWN && self->fVisited"));
}

TEST_F(TreeTest, AVisitMovesBetweenRelativesAndStaysAtTheEnds)
{
    RootAB();
    TListVisit visit;
    ASSERT_TRUE(TTree_BeginVisit(&fTree, fR, &visit));
    EXPECT_EQ(*static_cast<char*>(TTree_VisitChild(&fTree, &visit)), 'a');
    EXPECT_EQ(*static_cast<char*>(TTree_VisitNextSibling(&fTree, &visit)), 'b');
    // A move with no node to go to answers nil and changes nothing: the visit stays on b and keeps
    // its handle, so the move back to a still works.
    EXPECT_EQ(TTree_VisitNextSibling(&fTree, &visit), nullptr);
    EXPECT_EQ(visit.fIndex, fB);
    EXPECT_TRUE(visit.fHandle);
    EXPECT_EQ(*static_cast<char*>(TTree_VisitPrevSibling(&fTree, &visit)), 'a');
    EXPECT_EQ(TTree_VisitPrevSibling(&fTree, &visit), nullptr);
    // a has no children, so both moves down fail in the same way and the visit stays on a.
    EXPECT_EQ(TTree_VisitChild(&fTree, &visit), nullptr);
    EXPECT_EQ(TTree_VisitLastChild(&fTree, &visit), nullptr);
    EXPECT_EQ(visit.fIndex, fA);
    // VisitAt goes to any node by its pix, here back up to r, within the same open visit.
    EXPECT_EQ(*static_cast<char*>(TTree_VisitAt(&fTree, fR, &visit)), 'r');
    EXPECT_EQ(*static_cast<char*>(TTree_VisitLastChild(&fTree, &visit)), 'b');
    TTree_CloseVisit(&fTree, &visit);
    EXPECT_FALSE(visit.fHandle);

    TTree empty;
    ASSERT_TRUE(TTree_Init(&empty));
    TovaExpectAsserts asserts;
    // A failed begin clears the visit's handle, index and holder, so that nothing from the earlier
    // visit is left and the close below has nothing to release.
    EXPECT_FALSE(TTree_BeginVisit(&empty, tova_pix_nil, &visit));
    EXPECT_TRUE(asserts.Saw("TTree_BeginVisit(): Invalid pix."));
    EXPECT_FALSE(visit.fHandle || visit.fIndex || visit.fItemHolder);
    TTree_CloseVisit(&empty, &visit);
    TSpecArray_Release(&empty.fBag.fNode);
}

TEST_F(TreeTest, ATraversalWithVisitHandsOutEachNodesDataAcrossPages)
{
    // Nodes big enough that the tree spans several pages.
    const tova_pix root = Node('r');
    TTree_SetRoot(&fTree, root);
    std::string expected = "r1 ";
    for (char c = 'a'; c <= 'j'; ++c) {
        // Three items of 1500 bytes do not fit in 4096, so at most two of these nodes share a page
        // and the ten need at least five pages.
        const tova_pix n = TTree_AddZeroNode(&fTree, 1500);
        *static_cast<char*>(TTree_LockItem(&fTree, n)) = c;
        TTree_UnlockItem(&fTree, n);
        TTree_ChainChildBefore(&fTree, root, tova_pix_nil, n);
        expected += std::string(1, c) + "1 " + std::string(1, c) + "0 ";
    }
    expected += "r0 ";
    EXPECT_GE(fTree.fBag.fNode.fUsedPages, 4);
    TTreeTraverseVisit tv;
    ASSERT_TRUE(TTreeTraverseVisit_Initialize(&tv, &fTree, root, TOVA_DOWN));
    std::string seen;
    // As with the plain traversal, the walk ends once the root has been left. Testing before each
    // step makes r0 the last one reported.
    while (!TTreeTraverseVisit_Visited(&tv, root, TOVA_UP)) {
        tova_pix pix;
        int32_t direction;
        void* data;
        TTreeTraverseVisit_Next(&tv, &pix, &direction, &data);
        // Data comes with the leaving steps as well, so after the ten children the visit has to be
        // back on the root's page for r0.
        ASSERT_TRUE(data);
        seen += std::string(1, *static_cast<char*>(data)) + std::to_string(direction) + " ";
    }
    TTreeTraverseVisit_Close(&tv);
    EXPECT_EQ(seen, expected);
    // Closing also detaches the traversal from the tree.
    EXPECT_EQ(tv.fTree, nullptr);
}

TEST_F(TreeTest, NilHandlesAreReportedWithTheOperationsName)
{
    RootAB();
    TovaExpectAsserts asserts;
    EXPECT_EQ(TTree_Parent(&fTree, tova_pix_nil), tova_pix_nil);
    EXPECT_EQ(TTree_Next(&fTree, tova_pix_nil), tova_pix_nil);
    // Fails on the parent, although fA is a good node. The operation must stop before it unchains
    // fA from its old parent, or the tree would lose it.
    TTree_ChainChildAfter(&fTree, tova_pix_nil, tova_pix_nil, fA);
    TTree_Remove(&fTree, tova_pix_nil);
    for (const char* text : {"TTree_Parent(): Invalid pix.", "TTree_Next(): Invalid pix.",
                             "TOVA_MEMNODE_DEBUG_VALID_PIX(self, in_parent_pix)", "TTree_ChainChildAfter(): Invalid pix.",
                             "TTree_Remove(): Invalid pix."})
        EXPECT_TRUE(asserts.Saw(text)) << text;
    // The refused calls changed nothing: a and b are still below r, and all 3 nodes are still in
    // the bag.
    EXPECT_EQ(Children(fR), "ab");
    EXPECT_EQ(fTree.fBag.fItems, 3);
}

}  // namespace
