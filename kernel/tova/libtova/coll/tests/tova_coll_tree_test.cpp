// Tree: linking, traversal order, order comparison, walks, visits and removal.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/testing/tova_testing.h"
#include "coll_test_support.h"

namespace {

// Each test gets a fresh tree and two maps that link item names to their pix. Tests write shapes
// as text: Parse turns the text into linked items through Item, Build also makes the result the
// root, and Children reads a parent's list back as text. Clearing the tree does not clear the
// maps, so a name refers to the item last made under it.
class TreeTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the tree and torn down after it, so the tree lives
        // wholly within it. The fatal ASSERT_TRUE keeps the test body from running on a tree that
        // failed to initialize.
        TovaTankTest::SetUp();
        ASSERT_TRUE(TTree_Initialize(&tree));
    }
    void TearDown() override
    {
        TTree_Finalize(&tree);
        TovaTankTest::TearDown();
    }
    // Makes an item that has no links yet and writes its name into its data as a C string, so
    // walks and visits can be checked by the text they hand out. The copy in the data is cut to
    // size - 1 characters, 15 by default, while the maps keep the whole name.
    tova_pix Item(const std::string& name, int32_t size = 16)
    {
        const tova_pix pix = TTree_NewZeroItem(&tree, size);
        EXPECT_NE(pix, tova_pix_nil);
        char* data = static_cast<char*>(TTree_LockItem(&tree, pix));
        snprintf(data, size_t(size), "%s", name.c_str());
        TTree_UnlockItem(&tree, pix);
        names[pix] = name;
        pixOf[name] = pix;
        return pix;
    }
    // Builds "R(A(A1 A2) B)" style trees: R is the root.
    tova_pix Build(const std::string& shape)
    {
        size_t at = 0;
        const tova_pix root = Parse(shape, at);
        // The root is set only after the whole shape is linked. A second Build replaces the root
        // but removes nothing: the items of the earlier shape keep their links and stay reachable
        // through pixOf.
        TTree_SetRoot(&tree, root);
        return root;
    }
    // Reads one item and, by recursion, the bracketed list of its children. The position is passed
    // by reference, so the caller goes on where the child's text ended: in "P(A B)" the call for A
    // starts at 2 and leaves 3, the blank moves it to 4 for B, and the closing bracket leaves 6.
    // The root is not touched, so calling this directly gives a parentless tree.
    tova_pix Parse(const std::string& s, size_t& at)
    {
        std::string name;
        while (at < s.size() && isalnum(static_cast<unsigned char>(s[at]))) name += s[at++];
        const tova_pix pix = Item(name);
        if (at < s.size() && s[at] == '(') {
            ++at;
            // Only a closing bracket ends this loop, so a shape must have balanced brackets and
            // names made of letters and digits.
            while (s[at] != ')') {
                if (s[at] == ' ') {
                    ++at;
                    continue;
                }
                // Before a nil sibling means at the end, which keeps the children in the order
                // they are written.
                TTree_ChainChildBefore(&tree, pix, tova_pix_nil, Parse(s, at));
            }
            ++at;
        }
        return pix;
    }
    // Children in both directions; they must agree.
    std::string Children(tova_pix parent)
    {
        std::string forward, backward;
        for (tova_pix c = TTree_FirstChild(&tree, parent); c; c = TTree_Next(&tree, c))
            forward += (forward.empty() ? "" : " ") + names[c];
        // Walking from the last child and putting each name in front gives the same text as the
        // forward walk if the next and previous links agree. A break in either chain shows up as a
        // difference between the two strings.
        for (tova_pix c = TTree_LastChild(&tree, parent); c; c = TTree_Prev(&tree, c))
            backward = names[c] + (backward.empty() ? "" : " ") + backward;
        EXPECT_EQ(forward, backward);
        return forward;
    }
    TTree tree;
    // Item overwrites the entries for a pix or a name that is used again; other entries stay until
    // a test clears the maps itself.
    std::map<tova_pix, std::string> names;
    std::map<std::string, tova_pix> pixOf;
};

TEST_F(TreeTest, ChainingPutsTheItemWhereAsked)
{
    struct Row {
        const char* name;
        bool after;
        const char* sibling;  // "" for nil
        const char* expected;
    };
    const Row rows[] = {
        {"after nil goes first", true, "", "X A B C"},
        {"before nil goes last", false, "", "A B C X"},
        {"after the first", true, "A", "A X B C"},
        {"after the last", true, "C", "A B C X"},
        {"before the first", false, "A", "X A B C"},
        {"before the last", false, "C", "A B X C"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from an empty tree. Build then points P, A, B and C in pixOf at the new
        // items, so the sibling lookup below cannot find one from an earlier row.
        TTree_Clear(&tree);
        const tova_pix p = Build("P(A B C)");
        const tova_pix x = Item("X");
        const tova_pix sibling = *row.sibling ? pixOf[row.sibling] : tova_pix_nil;
        // A nil sibling means opposite ends for the two calls: after nil puts the item ahead of A,
        // before nil puts it behind C.
        if (row.after) TTree_ChainChildAfter(&tree, p, sibling, x);
        else TTree_ChainChildBefore(&tree, p, sibling, x);
        EXPECT_EQ(Children(p), row.expected);
        EXPECT_EQ(TTree_Parent(&tree, x), p);
        // Re-chaining moves the item: it is unchained from its old place first.
        TTree_ChainChildAfter(&tree, pixOf["B"], tova_pix_nil, x);
        EXPECT_EQ(Children(p), "A B C");
        EXPECT_EQ(Children(pixOf["B"]), "X");
    }
}

TEST_F(TreeTest, OnlyChildLinksAndUnchaining)
{
    const tova_pix p = Build("P(C)");
    const tova_pix c = pixOf["C"];
    TTreeLinks links;
    // The links are read from the start of the item's record in the bag. Copying them out allows
    // the item to be unlocated at once, before the checks.
    memcpy(&links, TVarBag_Locate(&tree.fBag, c), sizeof links);
    TVarBag_Unlocate(&tree.fBag, c);
    // An only child's stored fPrev is the child itself, while TTree_Prev answers nil for it. Code
    // that reads the raw links must therefore not take fPrev for an earlier sibling without
    // checking.
    EXPECT_EQ(links.fPrev, c);
    EXPECT_EQ(links.fNext, tova_pix_nil);
    EXPECT_EQ(TTree_Prev(&tree, c), tova_pix_nil);
    EXPECT_EQ(TTree_LastChild(&tree, p), c);
    TTree_Unchain(&tree, c);
    EXPECT_EQ(TTree_FirstChild(&tree, p), tova_pix_nil);
    // Being chained is not the same as having a parent: the child taken out is no longer chained,
    // but the root, which has no parent either, counts as chained.
    EXPECT_FALSE(TTree_IsChained(&tree, c));
    EXPECT_TRUE(TTree_IsChained(&tree, p));  // the root

    struct Row {
        const char* unchain;
        const char* rest;
    };
    // The first, the last and a middle child are taken out in turn, since each position leaves
    // different neighbours and ends of the list to mend. Children checks the mended list in both
    // directions.
    for (const Row& row : {Row{"A", "B C D"}, Row{"D", "A B C"}, Row{"B", "A C D"}}) {
        TTree_Clear(&tree);
        const tova_pix q = Build("Q(A B C D)");
        TTree_Unchain(&tree, pixOf[row.unchain]);
        EXPECT_EQ(Children(q), row.rest);
    }
    // Unchaining the root leaves the tree without one; the root's own children are not moved up in
    // its place.
    TTree_Unchain(&tree, TTree_Root(&tree));
    EXPECT_EQ(TTree_Root(&tree), tova_pix_nil);
}

// An item found empty is answered from memory until something is chained:
// every way of emptying it and of giving it a child again shows the child.
TEST_F(TreeTest, AnItemFoundEmptyShowsTheChildItGetsLater)
{
    // The ways in which the parent comes to have no children before X is chained: it never had
    // any, its child was unchained, its child was removed, or the tree was cleared and a new
    // parent built.
    enum class Empty { FromTheStart, Unchained, Removed, Cleared };
    struct Row {
        const char* name;
        Empty empty;
        bool after;
    };
    const Row rows[] = {
        {"new, chained after", Empty::FromTheStart, true},   {"new, chained before", Empty::FromTheStart, false},
        {"unchained, after", Empty::Unchained, true},        {"unchained, before", Empty::Unchained, false},
        {"child removed, after", Empty::Removed, true},      {"child removed, before", Empty::Removed, false},
        {"tree cleared, after", Empty::Cleared, true},       {"tree cleared, before", Empty::Cleared, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TTree_Clear(&tree);
        tova_pix p = Build(row.empty == Empty::FromTheStart ? "P" : "P(C)");
        const tova_pix other = Item("O");
        // Another item's empty answer does not stand for this one.
        EXPECT_EQ(TTree_FirstChild(&tree, other), tova_pix_nil);
        // Asking while the child is still there means the later empty answer has to replace an
        // answer that named C.
        if (row.empty != Empty::FromTheStart) {
            EXPECT_EQ(TTree_FirstChild(&tree, p), pixOf["C"]);
        }
        if (row.empty == Empty::Unchained) TTree_Unchain(&tree, pixOf["C"]);
        if (row.empty == Empty::Removed) TTree_Remove(&tree, pixOf["C"]);
        if (row.empty == Empty::Cleared) {
            TTree_Clear(&tree);
            // Clearing discards the old parent, so p has to be taken from a new shape before it is
            // used again.
            p = Build("P");
        }
        const tova_pix x = Item("X");
        // Chaining an item that already has a parent moves it, so chain(other) empties p and fills
        // other in a single call.
        const auto chain = [&](tova_pix parent) {
            if (row.after) TTree_ChainChildAfter(&tree, parent, tova_pix_nil, x);
            else TTree_ChainChildBefore(&tree, parent, tova_pix_nil, x);
        };
        // Asked twice on purpose: the first call finds the item empty, and the second can be
        // answered from what the first one remembered.
        EXPECT_EQ(TTree_FirstChild(&tree, p), tova_pix_nil);
        EXPECT_EQ(TTree_FirstChild(&tree, p), tova_pix_nil);
        chain(p);
        EXPECT_EQ(TTree_FirstChild(&tree, p), x);
        EXPECT_EQ(Children(p), "X");
        // Emptied by moving its child away, found empty, then given it back.
        if (row.empty != Empty::Cleared) {
            chain(other);
            EXPECT_EQ(TTree_FirstChild(&tree, p), tova_pix_nil);
            EXPECT_EQ(TTree_FirstChild(&tree, other), x);
            chain(p);
            EXPECT_EQ(TTree_FirstChild(&tree, p), x);
        }
    }
}

// Runs a traversal from start until start has been left again and writes each report as the name,
// v for down or ^ for up, and the level change the step returned. In "Rv0 Av1 A^0 Bv0 B^0 R^-1" A
// lies one level below R, leaving A and entering B stay on that level, and going back to R climbs
// one.
std::string Trace(TTree* tree, std::map<tova_pix, std::string>& names, tova_pix start, bool forward)
{
    std::string out;
    TTreeTraverse t;
    TTreeTraverse_Initialize(&t, start, TOVA_DOWN);
    // The traversal is done once start has been reported on the way up. The guard ends the loop
    // after 100 steps, so a traversal that never gets there fails on its text instead of hanging
    // the test.
    for (int guard = 0; !TTreeTraverse_IsDone(&t, start, TOVA_UP) && guard < 100; ++guard) {
        tova_pix pix;
        int32_t dir;
        const int32_t level = forward ? TTreeTraverse_Next(&t, tree, &pix, &dir) : TTreeTraverse_Prev(&t, tree, &pix, &dir);
        out += (out.empty() ? "" : " ") + names[pix] + (dir == TOVA_DOWN ? "v" : "^") + std::to_string(level);
    }
    return out;
}

// Callers keep what they worked out from positions for as long as the
// change count stands: every change of shape moves it, reads never do.
TEST_F(TreeTest, EveryChangeOfShapeMovesTheChangeCount)
{
    const tova_pix root = Build("R(A(A1 A2) B)");
    const tova_pix spare = Item("S");
    // The steps run in order on one tree and build on each other: the spare is chained under R,
    // taken out, then chained under A, and the last step needs the clear before it to have left no
    // root.
    const struct {
        const char* fName;
        std::function<void()> fStep;
        bool fChanges;
    } steps[] = {
        {"chain after", [&] { TTree_ChainChildAfter(&tree, root, pixOf["B"], spare); }, true},
        {"unchain", [&] { TTree_Unchain(&tree, spare); }, true},
        {"chain before", [&] { TTree_ChainChildBefore(&tree, pixOf["A"], pixOf["A1"], spare); }, true},
        {"remove", [&] { TTree_Remove(&tree, pixOf["A2"]); }, true},
        {"read", [&] { (void)TTree_FirstChild(&tree, root), (void)TTree_Next(&tree, pixOf["A"]); }, false},
        {"new item", [&] { (void)Item("T"); }, false},
        {"clear", [&] { TTree_Clear(&tree); }, true},
        {"a root where none was", [&] { TTree_SetRoot(&tree, Item("N")); }, true},
    };
    for (const auto& step : steps) {
        // Only whether the count differs is checked, not by how much, so a step may move it more
        // than once.
        const uint32_t before = tree.fChanges;
        step.fStep();
        EXPECT_EQ(tree.fChanges != before, step.fChanges) << step.fName;
    }
}

TEST_F(TreeTest, TraversalReportsEveryItemOnTheWayDownAndUp)
{
    // The leaf is never linked or made root: a traversal needs only its start item, not a rooted
    // tree.
    const tova_pix leaf = Item("L");
    EXPECT_EQ(Trace(&tree, names, leaf, true), "Lv0 L^0");
    const tova_pix r = Build("R(A B)");
    EXPECT_EQ(Trace(&tree, names, r, true), "Rv0 Av1 A^0 Bv0 B^0 R^-1");
    TTree_Clear(&tree);
    const tova_pix s = Build("S(A(A1 A2) B(B1))");
    EXPECT_EQ(Trace(&tree, names, s, true), "Sv0 Av1 A1v1 A1^0 A2v0 A2^0 A^-1 Bv0 B1v1 B1^0 B^-1 S^-1");
    // Going backwards swaps the order of siblings, not of down and up: B comes before A and A2
    // before A1, yet a parent is still entered before its children and left after them.
    EXPECT_EQ(Trace(&tree, names, s, false), "Sv0 Bv1 B1v1 B1^0 B^-1 Av0 A2v1 A2^0 A1v0 A1^0 A^-1 S^-1");
    // A subtree traversal stays inside the subtree.
    EXPECT_EQ(Trace(&tree, names, pixOf["A"], true), "Av0 A1v1 A1^0 A2v0 A2^0 A^-1");

    // Skipping children reports the item as left at once.
    TTreeTraverse t;
    TTreeTraverse_Initialize(&t, s, TOVA_DOWN);
    tova_pix pix;
    int32_t dir;
    // Two steps bring the traversal to S and then A, both on the way down, which is where children
    // can still be skipped.
    TTreeTraverse_Next(&t, &tree, &pix, &dir);
    TTreeTraverse_Next(&t, &tree, &pix, &dir);
    ASSERT_EQ(pix, pixOf["A"]);
    TTreeTraverse_SkipChildren(&t);
    EXPECT_EQ(TTreeTraverse_Next(&t, &tree, &pix, &dir), 0);
    EXPECT_EQ(pix, pixOf["A"]);
    EXPECT_EQ(dir, TOVA_UP);
    // After A is left the next report would normally be B on the way down. Resuming at the parent
    // passes over the remaining siblings, so S is reported on the way up instead.
    TTreeTraverse_ResumeAtParent(&t, s);
    TTreeTraverse_Next(&t, &tree, &pix, &dir);
    EXPECT_EQ(pix, s);
    EXPECT_EQ(dir, TOVA_UP);

    TTreeTraverse fresh;
    TTreeTraverse_Initialize(&fresh, s, TOVA_DOWN);
    // Before the first step nothing has been visited, so the last visited pix is nil although the
    // traversal already has a start.
    TTreeTraverse_LastVisited(&fresh, &pix, &dir);
    EXPECT_EQ(pix, tova_pix_nil);
}

TEST_F(TreeTest, CompareOrderOfPositions)
{
    Build("R(A(C) B D E)");
    const tova_pix other = Build("Z(Y)");  // a second root
    (void)other;
    // Building Z made it the root, so the root is given back to R. Z and Y then form a separate
    // tree, and pairs across the two have no order.
    TTree_SetRoot(&tree, pixOf["R"]);
    struct Row {
        const char* x1;
        int32_t d1;
        const char* x2;
        int32_t d2;
        int32_t expected;
    };
    // Expected values: 0 when the first position is met earlier, 1 when the second is, 2 when they
    // are the same, 3 when there is no order between them. B down against C up gives 1, because C
    // lies inside A and is left before B is entered.
    const Row rows[] = {
        {"A", TOVA_DOWN, "A", TOVA_UP, 0},   {"A", TOVA_UP, "A", TOVA_DOWN, 1}, {"A", TOVA_UP, "A", TOVA_UP, 2},
        {"C", TOVA_DOWN, "A", TOVA_DOWN, 1}, {"C", TOVA_UP, "A", TOVA_UP, 0},   {"A", TOVA_DOWN, "C", TOVA_UP, 0},
        {"A", TOVA_UP, "C", TOVA_DOWN, 1},   {"A", TOVA_DOWN, "B", TOVA_DOWN, 0}, {"B", TOVA_DOWN, "C", TOVA_UP, 1},
        {"C", TOVA_DOWN, "B", TOVA_UP, 0},   {"C", TOVA_DOWN, "Y", TOVA_DOWN, 3}, {"R", TOVA_DOWN, "Z", TOVA_DOWN, 3},
        {"A", TOVA_DOWN, "", TOVA_DOWN, 3},
        // Siblings apart, either way round, the first and the last among them.
        {"A", TOVA_DOWN, "E", TOVA_DOWN, 0}, {"E", TOVA_DOWN, "A", TOVA_UP, 1},   {"D", TOVA_UP, "B", TOVA_DOWN, 1},
        {"B", TOVA_UP, "E", TOVA_DOWN, 0},   {"E", TOVA_DOWN, "D", TOVA_DOWN, 1}, {"D", TOVA_DOWN, "E", TOVA_UP, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x1 << row.d1 << " vs " << row.x2 << row.d2);
        const tova_pix p2 = *row.x2 ? pixOf[row.x2] : tova_pix_nil;
        EXPECT_EQ(TTree_CompareOrder(&tree, pixOf[row.x1], row.d1, p2, row.d2), row.expected);
    }
    // An item does not count as its own descendant, and the arguments are the item first, then the
    // supposed ancestor.
    EXPECT_FALSE(TTree_IsDescendant(&tree, pixOf["A"], pixOf["A"]));
    EXPECT_TRUE(TTree_IsDescendant(&tree, pixOf["C"], pixOf["R"]));
    EXPECT_FALSE(TTree_IsDescendant(&tree, pixOf["R"], pixOf["C"]));
    // Depth counts the links up to the root: C to A to R makes 2, so the root itself is at 0.
    EXPECT_EQ(TTree_Depth(&tree, pixOf["C"]), 2);
}

// Pairs near and far in a deep tree, each ordered as a walk of the whole
// tree meets their entries and exits.
TEST_F(TreeTest, CompareOrderInDeepTree)
{
    // N0(N1(N2(... L) S2) S1) S0 with a side child K5 of N5 ahead of N6:
    // ancestors, cousins, siblings and pairs apart by more than a few levels.
    constexpr int kDepth = 40;
    std::string shape = "L";
    // The text grows from the inside out: the first pass wraps L as "N39(L S39)" and the last adds
    // N0. With R on top, L ends up 41 levels below the root.
    for (int i = kDepth - 1; i >= 0; --i)
        shape = "N" + std::to_string(i) + "(" + (i == 5 ? "K5 " : "") + shape + " S" + std::to_string(i) + ")";
    Build("R(" + shape + " T)");
    std::vector<std::pair<tova_pix, int32_t>> positions;
    // Each item is recorded twice, on entry and on exit, with its children in between. The index
    // in the list is then the order a full walk meets the positions, which the pair loop uses as
    // its reference. A std::function is used because the lambda has to call itself.
    std::function<void(tova_pix)> visit = [&](tova_pix pix) {
        positions.push_back({pix, TOVA_DOWN});
        for (tova_pix c = TTree_FirstChild(&tree, pix); c; c = TTree_Next(&tree, c)) visit(c);
        positions.push_back({pix, TOVA_UP});
    };
    visit(pixOf["R"]);
    for (size_t i = 0; i < positions.size(); ++i) {
        for (size_t j = 0; j < positions.size(); ++j) {
            const auto [p1, d1] = positions[i];
            const auto [p2, d2] = positions[j];
            const int32_t expected = i == j ? TOVA_TREE_ORDER_SAME : i < j ? TOVA_TREE_ORDER_FIRST : TOVA_TREE_ORDER_SECOND;
            // The 84 items give 168 positions and 28224 ordered pairs, so the fatal form stops at
            // the first wrong pair instead of reporting thousands.
            ASSERT_EQ(TTree_CompareOrder(&tree, p1, d1, p2, d2), expected)
                << names[p1] << d1 << " vs " << names[p2] << d2;
        }
    }
    // Z and Y are linked to each other but never to the root, so neither argument order may find a
    // common ancestor.
    const tova_pix other = Item("Z");
    TTree_ChainChildBefore(&tree, other, tova_pix_nil, Item("Y"));
    EXPECT_EQ(TTree_CompareOrder(&tree, pixOf["L"], TOVA_DOWN, pixOf["Y"], TOVA_DOWN), TOVA_TREE_ORDER_NONE);
    EXPECT_EQ(TTree_CompareOrder(&tree, pixOf["Y"], TOVA_UP, pixOf["N3"], TOVA_DOWN), TOVA_TREE_ORDER_NONE);
}

// What a caller learnt of an item's ancestors holds while only leaves other
// than the item come and go, at most one leaving.
TEST_F(TreeTest, AncestorsHoldWhileNothingAboveTheItemMoves)
{
    // Moves the item to the end of the new parent's list, and takes any children it has along.
    auto under = [&](const char* parent, const char* item) {
        TTree_ChainChildBefore(&tree, pixOf[parent], tova_pix_nil, pixOf[item]);
    };
    struct Row {
        const char* name;
        const char* item;
        std::function<void()> change;
        bool holds;
    };
    // A false answer does not prove that the ancestors differ. Moving two other leaves leaves B, A
    // and R above C as they were, and so does moving C away and back, yet both must answer false:
    // the caller then has to look the ancestors up again.
    const Row rows[] = {
        {"nothing changed", "C", [] {}, true},
        {"a new leaf chained", "C", [&] { TTree_ChainChildBefore(&tree, pixOf["D"], tova_pix_nil, Item("N")); }, true},
        {"another leaf moved", "C", [&] { under("F", "E"); }, true},
        {"another leaf removed", "C", [&] { TTree_Remove(&tree, pixOf["E"]); }, true},
        {"two other leaves moved", "C", [&] { under("F", "E"); under("F", "X"); }, false},
        {"the item moved", "C", [&] { under("D", "C"); }, false},
        {"the item moved and back", "C", [&] { under("D", "C"); under("B", "C"); }, false},
        {"the item removed", "C", [&] { TTree_Remove(&tree, pixOf["C"]); }, false},
        {"an ancestor moved", "C", [&] { under("F", "B"); }, false},
        {"its parentless top chained", "V", [&] { under("F", "T"); }, false},
        {"the tree cleared", "C", [&] { TTree_Clear(&tree); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TTree_Clear(&tree);
        names.clear();
        pixOf.clear();
        Build("R(A(B(C)) D(E X) F)");
        size_t at = 0;
        // T is left parentless, with V two levels below it. Chaining T under F gives V new
        // ancestors although V and its parent U were not moved themselves.
        Parse("T(U(V))", at);
        const tova_pix item = pixOf[row.item];
        // The mark is taken after the tree is complete and before the change, so it stands for
        // just the shape whose ancestors the caller would have learnt.
        const TTreeAncestry when = TTree_Ancestry(&tree);
        row.change();
        EXPECT_EQ(TTree_AncestorsHold(&tree, item, when), row.holds);
    }
}

// A far pair answered once, then the tree changed where the first answer
// climbed: the next answers still match a walk of the whole tree.
TEST_F(TreeTest, CompareOrderAfterTheTreeChanges)
{
    // Name0(Name1(... Name39)): a chain deep enough to be ordered by depths.
    auto chain = [](const std::string& name) {
        std::string shape;
        // Starts with the innermost name, which gets no brackets, and wraps it 39 times, so for A
        // the result runs from A0 down to A39.
        for (int i = 39; i >= 0; --i)
            shape = name + std::to_string(i) + (shape.empty() ? "" : "(" + shape + ")");
        return shape;
    };
    auto under = [&](const char* parent, const char* before, const char* item) {
        TTree_ChainChildBefore(&tree, pixOf[parent], *before ? pixOf[before] : tova_pix_nil, pixOf[item]);
    };
    struct Row {
        const char* name;
        const char* first;  // the pair answered before the change
        const char* second;
        // The changes look names up when they run, not when the table is made, so they act on the
        // items built for the current row.
        std::function<void()> change;
        const char* later_first;  // the pair answered after it
        const char* later_second;
    };
    const Row rows[] = {
        {"the deep item moved to the other chain", "A39", "S",
         [&] { under("B39", "", "A39"); }, "A39", "S"},
        {"the deep item moved, then another leaf", "A39", "S",
         [&] {
             under("B39", "", "A39");
             // E is a leaf that was already under T, so this move has no effect on the pair. It
             // makes the latest change a harmless one, and the answer must still take in the move
             // of A39 before it.
             under("T", "", "E");
         },
         "A39", "S"},
        {"a branch above it moved behind the near one", "A39", "S",
         [&] { under("R", "B0", "A20"); }, "A39", "S"},
        {"a parentless subtree holding it chained", "D39", "E",
         [&] { under("R", "S", "T"); }, "D39", "S"},
        {"an item put between two of its ancestors", "A39", "S",
         [&] {
             // A20 is taken out and put back under W, so A39 ends one level deeper than before, 41
             // instead of 40 below R, while the items from A20 down keep their own links.
             TTree_Unchain(&tree, pixOf["A20"]);
             TTree_ChainChildBefore(&tree, pixOf["A19"], tova_pix_nil, Item("W"));
             under("W", "", "A20");
         },
         "A39", "B30"},
        {"the deep item removed and a new one made", "A39", "S",
         [&] {
             // A39 came before S, but X hangs at the end of the B chain and comes after it. An
             // order carried over from the removed item would therefore be the wrong way round for
             // the new one.
             TTree_Remove(&tree, pixOf["A39"]);
             TTree_ChainChildBefore(&tree, pixOf["B39"], tova_pix_nil, Item("X"));
         },
         "X", "S"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TTree_Clear(&tree);
        names.clear();
        pixOf.clear();
        Build("R(" + chain("A") + " S " + chain("B") + ")");
        size_t at = 0;
        Parse("T(E " + chain("D") + ")", at);
        // Entries and exits of every item, in the order a walk of each tree meets them.
        auto walk_order = [&](tova_pix p1, int32_t d1, tova_pix p2, int32_t d2) {
            // R's tree is walked first, then T's. A pair counts only if a single walk meets both
            // positions; items in different trees fall through to no order. Once a row has chained
            // T under R, the first walk already finds everything.
            for (const tova_pix top : {pixOf["R"], pixOf["T"]}) {
                // The list is built anew for each question from child and next links alone, so it
                // follows the tree as it stands now and shares no kept order with
                // TTree_CompareOrder.
                std::vector<std::pair<tova_pix, int32_t>> positions;
                std::function<void(tova_pix)> visit = [&](tova_pix pix) {
                    positions.push_back({pix, TOVA_DOWN});
                    for (tova_pix c = TTree_FirstChild(&tree, pix); c; c = TTree_Next(&tree, c)) visit(c);
                    positions.push_back({pix, TOVA_UP});
                };
                visit(top);
                const auto i = std::find(positions.begin(), positions.end(), std::make_pair(p1, d1));
                const auto j = std::find(positions.begin(), positions.end(), std::make_pair(p2, d2));
                if (i != positions.end() && j != positions.end())
                    return i == j ? TOVA_TREE_ORDER_SAME : i < j ? TOVA_TREE_ORDER_FIRST : TOVA_TREE_ORDER_SECOND;
            }
            return TOVA_TREE_ORDER_NONE;
        };
        auto check = [&](const char* x1, const char* x2) {
            // Both directions of both items, with the arguments either way round, make eight
            // comparisons for a pair.
            for (const int32_t d1 : {TOVA_DOWN, TOVA_UP})
                for (const int32_t d2 : {TOVA_DOWN, TOVA_UP}) {
                    const tova_pix p1 = pixOf[x1], p2 = pixOf[x2];
                    EXPECT_EQ(TTree_CompareOrder(&tree, p1, d1, p2, d2), walk_order(p1, d1, p2, d2))
                        << x1 << d1 << " vs " << x2 << d2;
                    EXPECT_EQ(TTree_CompareOrder(&tree, p2, d2, p1, d1), walk_order(p2, d2, p1, d1))
                        << x2 << d2 << " vs " << x1 << d1;
                }
        };
        // The check before the change matters for more than its results: it makes the tree answer
        // a far pair first, so anything kept from that climb is in place when the shape changes.
        check(row.first, row.second);
        row.change();
        check(row.later_first, row.later_second);
    }
}

TEST_F(TreeTest, WalkModes)
{
    const tova_pix r = Build("R(A(A1 A2) B)");
    // The walk passes a plain pointer through to the callback, so this holds what the callback
    // reads and writes: the name map, the text seen so far, and where to stop or skip.
    struct Ctx {
        std::map<tova_pix, std::string>* names;
        std::string seen;
        std::string stopAt;
        std::string skipAt;
    };
    // The return value steers the walk: 0 goes on, 1 stops and makes this the found item, 2 passes
    // over the item's children. The lambda captures nothing, so it can be handed over as a plain
    // function pointer.
    auto proc = [](TTree*, tova_pix item, int32_t dir, void* data, void* user) -> int32_t {
        auto* ctx = static_cast<Ctx*>(user);
        const std::string& name = (*ctx->names)[item];
        // The text after "=" appears only when the walk passes data, which tells the mode without
        // data from the others.
        ctx->seen += name + (dir == TOVA_DOWN ? "v" : "^") + (data ? std::string("=") + static_cast<char*>(data) : "") + " ";
        if (name == ctx->stopAt) return 1;
        // Skipping is asked for on the way down only, as by the way up the children have already
        // been reported.
        if (name == ctx->skipAt && dir == TOVA_DOWN) return 2;
        return 0;
    };
    struct Row {
        int32_t mode;
        const char* start;
        const char* stopAt;
        const char* skipAt;
        const char* seen;
        const char* found;
    };
    // The ancestor walk starts with the item itself, reports on the way up, and ends below the
    // root: from A2 it gives A2 and A but not R. A stop takes effect at the first report of the
    // item, so the full walk that stops at A2 never shows A2 on the way up.
    const Row rows[] = {
        {TOVA_TREE_WALK_NODATA, "", "", "", "Rv Av A1v A1^ A2v A2^ A^ Bv B^ R^ ", ""},
        {TOVA_TREE_WALK_DOWN, "", "", "", "Rv=R Av=A A1v=A1 A2v=A2 Bv=B ", ""},
        {TOVA_TREE_WALK_ALL, "A", "", "", "Av=A A1v=A1 A1^=A1 A2v=A2 A2^=A2 A^=A ", ""},
        {TOVA_TREE_WALK_DOWN, "", "", "A", "Rv=R Av=A Bv=B ", ""},
        {TOVA_TREE_WALK_ALL, "", "A2", "", "Rv=R Av=A A1v=A1 A1^=A1 A2v=A2 ", "A2"},
        {TOVA_TREE_WALK_ANCESTORS, "A2", "", "", "A2^=A2 A^=A ", ""},
        {TOVA_TREE_WALK_ANCESTORS, "A2", "A", "", "A2^=A2 A^=A ", "A"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " stop " << row.stopAt << " skip " << row.skipAt);
        Ctx ctx{&names, "", row.stopAt, row.skipAt};
        // Starts as a value that is not nil, so the check for nil after a walk that ran to its end
        // proves that the walk wrote the result.
        tova_pix found = 123;
        const tova_bool stopped =
            TTree_Walk(&tree, row.mode, *row.start ? pixOf[row.start] : tova_pix_nil, proc, &ctx, &found);
        EXPECT_EQ(ctx.seen, row.seen);
        EXPECT_EQ(stopped, *row.found != 0);
        EXPECT_EQ(found, *row.found ? pixOf[row.found] : tova_pix_nil);
    }
    // A walk without a callback answers false, and the place for the found item may be null.
    EXPECT_FALSE(TTree_Walk(&tree, TOVA_TREE_WALK_ALL, r, nullptr, nullptr, nullptr));
    // No item data is still located, including after the walks that were stopped halfway.
    EXPECT_EQ(TovaTankUsage().fLocated, 0);
}

TEST_F(TreeTest, NextInOrderGoesDownFirstAndStopsAtTheEndOfItsTop)
{
    Build("R(A(A1(A11) A2) B(B1) C)");
    using Step = tova_pix (*)(TTree*, tova_pix, tova_pix);
    struct Row {
        Step step;
        const char* from;
        const char* top;  // "": the whole tree
        const char* order;
    };
    // From A11 within A there is no child and no next sibling, so the step climbs to A1 and goes
    // to its next, A2. Within A1 the same climb reaches the top and gives nil, even though A2
    // follows in the tree.
    const Row rows[] = {
        {TTree_NextInOrder, "R", "", "A A1 A11 A2 B B1 C"},
        {TTree_NextInOrder, "R", "R", "A A1 A11 A2 B B1 C"},
        {TTree_NextInOrder, "A", "A", "A1 A11 A2"},
        {TTree_NextInOrder, "A11", "A", "A2"},
        {TTree_NextInOrder, "A11", "A1", ""},
        {TTree_NextInOrder, "A2", "", "B B1 C"},
        {TTree_NextInOrder, "B1", "B", ""},
        {TTree_NextInOrder, "B1", "R", "C"},
        {TTree_NextInOrder, "C", "", ""},
        // Passing over each item's children.
        {TTree_NextPastChildren, "A", "R", "B C"},
        {TTree_NextPastChildren, "A1", "A", "A2"},
        {TTree_NextPastChildren, "A11", "", "A2 B C"},
        {TTree_NextPastChildren, "A1", "A1", ""},
        {TTree_NextPastChildren, "C", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.step == TTree_NextInOrder ? "in order" : "past children") << " from "
                                        << row.from << " in " << row.top);
        const tova_pix top = *row.top ? pixOf[row.top] : tova_pix_nil;
        std::string order;
        // The starting item is not part of the order, as the loop begins with the step after it.
        // Going past children applies to every step: from A the order is B then C, without B1.
        for (tova_pix at = row.step(&tree, pixOf[row.from], top); at; at = row.step(&tree, at, top))
            order += (order.empty() ? "" : " ") + names[at];
        EXPECT_EQ(order, row.order);
    }
    EXPECT_EQ(TovaTankUsage().fLocated, 0);
}

TEST_F(TreeTest, TidyRemoveVisitsChildrenBeforeTheirParent)
{
    Build("R(A(A1 A2) B(B1))");
    const tova_pix keep = Item("K");
    // After a nil sibling puts K ahead of A, so K is the first to be tidied.
    TTree_ChainChildAfter(&tree, pixOf["R"], tova_pix_nil, keep);
    std::vector<std::string> tidied;
    struct Ctx {
        std::map<tova_pix, std::string>* names;
        std::vector<std::string>* out;
    } ctx{&names, &tidied};
    TTree_TidyRemove(
        &tree, pixOf["R"],
        [](TTree* t, tova_pix item, void* user) {
            auto* c = static_cast<Ctx*>(user);
            c->out->push_back((*c->names)[item]);
            // The item is already out of its parent's list when the callback gets it, so the
            // callback cannot find its former place through the links.
            EXPECT_FALSE(TTree_IsChained(t, item));
        },
        &ctx);
    EXPECT_EQ(tidied, (std::vector<std::string>{"K", "A1", "A2", "A", "B1", "B", "R"}));
    EXPECT_EQ(TTree_Root(&tree), tova_pix_nil);
    EXPECT_TRUE(TVarBag_IsEmpty(&tree.fBag));
    // Removing the last item also gives back the bag's pages, not just the items in them.
    EXPECT_EQ(tree.fBag.fNode.fUsedPages, 0);
}

TEST_F(TreeTest, VisitsFollowLinksAcrossPagesAndCompaction)
{
    // Items of 600 bytes: one per page, so every move changes the page held.
    const tova_pix r = Item("R", 600);
    TTree_SetRoot(&tree, r);
    for (const char* n : {"A", "B", "C"}) TTree_ChainChildBefore(&tree, r, tova_pix_nil, Item(n, 600));
    TTreeVisit v;
    ASSERT_TRUE(TTree_BeginVisit(&tree, r, &v));
    // Reads the item's data as the name that Item wrote there; a visit step that leads nowhere
    // hands out null, shown as nil.
    auto name = [](void* data) { return data ? std::string(static_cast<char*>(data)) : std::string("nil"); };
    EXPECT_EQ(name(TTree_VisitFirstChild(&tree, &v)), "A");
    // The visit holds one page: compaction moves everything else around it.
    tova_handle h = tova_std_handle_alloc(3000);
    tova_std_handle_free(h);
    tova_std_memory_compact();
    EXPECT_EQ(name(TTree_VisitNext(&tree, &v)), "B");
    EXPECT_EQ(name(TTree_VisitNext(&tree, &v)), "C");
    EXPECT_EQ(name(TTree_VisitNext(&tree, &v)), "nil");
    // Running off the end does not move the visit: it stays on C, so the step back from there
    // gives B.
    EXPECT_EQ(v.fIndex, pixOf["C"]);
    EXPECT_EQ(name(TTree_VisitPrev(&tree, &v)), "B");
    EXPECT_EQ(name(TTree_VisitParent(&tree, &v)), "R");
    EXPECT_EQ(name(TTree_VisitLastChild(&tree, &v)), "C");
    EXPECT_EQ(name(TTree_VisitRoot(&tree, &v)), "R");
    EXPECT_EQ(name(TTree_VisitPrev(&tree, &v)), "nil");
    TTree_EndVisit(&tree, &v);
    EXPECT_EQ(TovaTankUsage().fLocated, 0);

    TTreeTraverseVisit tv;
    TTreeTraverseVisit_Initialize(&tv, &tree, r, TOVA_DOWN);
    std::string seen;
    // The loop ends once the root has been reported on the way up. Each pass reads the data before
    // compacting, and the traversal must then find its next item in memory that may have moved.
    while (!TTreeTraverseVisit_Visited(&tv, r, TOVA_UP)) {
        tova_pix pix;
        int32_t dir;
        void* data;
        TTreeTraverseVisit_Next(&tv, &pix, &dir, &data);
        if (dir == TOVA_DOWN) seen += name(data);
        tova_std_memory_compact();
    }
    TTreeTraverseVisit_Finalize(&tv);
    EXPECT_EQ(seen, "RABC");

    TovaExpectAsserts asserts;
    ASSERT_TRUE(TTree_BeginVisit(&tree, tova_pix_nil, &v));  // nil means the root, and is reported
    EXPECT_TRUE(asserts.Saw("TTree_BeginVisit(): Invalid pix."));
    EXPECT_EQ(v.fIndex, r);
    TTree_EndVisit(&tree, &v);
    // Cleared so that the count below covers only the call on the visit that has just ended.
    asserts.Clear();
    EXPECT_EQ(TTree_VisitAt(&tree, r, &v), nullptr);  // not open
    EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(TreeTest, NilPixIsReportedByEveryOperation)
{
    const tova_pix p = Build("P(A)");
    TTreeVisit v{};
    TTreeTraverseVisit tv{};
    // The chaining calls are given nil once as the item and once as the parent. A nil sibling is
    // no error there, as it picks an end of the list.
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"TTree_ChainChildAfter", [&] { TTree_ChainChildAfter(&tree, p, tova_pix_nil, tova_pix_nil); }},
        {"TTree_ChainChildBefore", [&] { TTree_ChainChildBefore(&tree, tova_pix_nil, tova_pix_nil, p); }},
        {"TTree_Unchain", [&] { TTree_Unchain(&tree, tova_pix_nil); }},
        {"TTree_IsChained", [&] { TTree_IsChained(&tree, tova_pix_nil); }},
        {"TTree_IsRooted", [&] { TTree_IsRooted(&tree, tova_pix_nil); }},
        {"TTree_Parent", [&] { TTree_Parent(&tree, tova_pix_nil); }},
        {"TTree_FirstChild", [&] { TTree_FirstChild(&tree, tova_pix_nil); }},
        {"TTree_Next", [&] { TTree_Next(&tree, tova_pix_nil); }},
        {"TTree_Prev", [&] { TTree_Prev(&tree, tova_pix_nil); }},
        {"TTree_SetRoot", [&] { TTree_SetRoot(&tree, tova_pix_nil); }},
        {"TTree_LastChild", [&] { TTree_LastChild(&tree, tova_pix_nil); }},
        {"TTree_Remove", [&] { TTree_Remove(&tree, tova_pix_nil); }},
        {"TTree_TidyRemove", [&] { TTree_TidyRemove(&tree, tova_pix_nil, nullptr, nullptr); }},
        {"TTree_IsDescendant", [&] { TTree_IsDescendant(&tree, tova_pix_nil, p); }},
        {"TTree_DuplicateItem", [&] { TTree_DuplicateItem(&tree, tova_pix_nil); }},
        {"TTree_VisitAt", [&] { TTree_VisitAt(&tree, tova_pix_nil, &v); }},
        {"TTreeTraverseVisit_Initialize", [&] { TTreeTraverseVisit_Initialize(&tv, &tree, tova_pix_nil, TOVA_DOWN); }},
        {"TTreeTraverseVisit_Visited", [&] { TTreeTraverseVisit_Visited(&tv, tova_pix_nil, TOVA_UP); }},
    };
    ExpectEachReportsAnInvalidPix(ops);
    // A traversal that climbs out of an unlinked item reaches nil.
    const tova_pix lone = Item("L");
    TTreeTraverse t;
    TTreeTraverse_Initialize(&t, lone, TOVA_UP);
    // Marking the start as visited makes the next step move on from it instead of reporting it
    // first. Going up from an item without parent or siblings then leads to nil.
    t.fVisited = 1;
    TovaExpectAsserts asserts;
    tova_pix pix;
    int32_t dir;
    TTreeTraverse_Next(&t, &tree, &pix, &dir);
    EXPECT_TRUE(asserts.Saw("TTreeTraverse_Next(): Invalid pix."));
    // The backward case starts at nil outright, so there is no item to step from at all.
    TTreeTraverse_Initialize(&t, tova_pix_nil, TOVA_UP);
    t.fVisited = 1;
    TTreeTraverse_Prev(&t, &tree, &pix, &dir);
    EXPECT_TRUE(asserts.Saw("TTreeTraverse_Prev(): Invalid pix."));
}

// Whether an item is rooted is kept through every change of shape: after
// each step every item answers what a climb to the root would.
TEST_F(TreeTest, EveryChangeKeepsWhetherAnItemIsRooted)
{
    Build("R(A(A1 A2) B)");
    size_t at = 0;
    Parse("D(D1(D2) D3)", at);
    // Parse leaves the position at the end of its text, so it is set back to 0 before the next
    // shape. D and X both start as trees apart from the root.
    at = 0;
    Parse("X(X1)", at);
    const auto p = [&](const char* name) { return pixOf[name]; };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // Each step changes the tree the one before it left. By the time X is made root it holds A
    // with A1, D and D3 below, and X1 with D1 and D2, so all of these become rooted at once while
    // R and B stop being so.
    const Step steps[] = {
        {"built", [] {}},
        {"a detached tree chained in, first", [&] { TTree_ChainChildAfter(&tree, p("A1"), tova_pix_nil, p("D")); }},
        {"moved within the rooted part", [&] { TTree_ChainChildBefore(&tree, p("B"), tova_pix_nil, p("A")); }},
        {"a rooted part taken out", [&] { TTree_Unchain(&tree, p("A")); }},
        {"chained into a detached tree", [&] { TTree_ChainChildBefore(&tree, p("X"), p("X1"), p("A")); }},
        {"part of it moved back in", [&] { TTree_ChainChildAfter(&tree, p("R"), p("B"), p("D1")); }},
        {"moved out to a detached tree", [&] { TTree_ChainChildAfter(&tree, p("X1"), tova_pix_nil, p("D1")); }},
        {"a new root", [&] { TTree_SetRoot(&tree, p("X")); }},
        {"an item removed",
         [&] {
             TTree_Remove(&tree, p("A2"));
             // The check asks about each name in pixOf, so a removed item must leave the map along
             // with the tree.
             pixOf.erase("A2");
         }},
        {"a rooted item duplicated", [&] { pixOf["copy"] = TTree_DuplicateItem(&tree, p("A1")); }},
        {"the copy chained under the old root", [&] { TTree_ChainChildAfter(&tree, p("B"), tova_pix_nil, p("copy")); }},
        {"the root unchained", [&] { TTree_Unchain(&tree, p("X")); }},
        {"the old root made root again", [&] { TTree_SetRoot(&tree, p("R")); }},
    };
    for (const Step& step : steps) {
        step.change();
        for (const auto& [name, pix] : pixOf) {
            bool rooted = false;
            // Climbs from the item itself, so the root counts as rooted. While the tree has no
            // root the climb ends at nil without a match, and no item is rooted.
            for (tova_pix up = pix; up && !rooted; up = TTree_Parent(&tree, up))
                rooted = up == TTree_Root(&tree);
            EXPECT_EQ(TTree_IsRooted(&tree, pix) != 0, rooted) << step.what << ": " << name;
        }
    }
}

TEST_F(TreeTest, DuplicatesAreUnlinkedCopiesAndOutOfMemoryIsNil)
{
    Build("P(A)");
    const tova_pix copy = TTree_DuplicateItem(&tree, pixOf["A"]);
    ASSERT_NE(copy, tova_pix_nil);
    EXPECT_EQ(TTree_Parent(&tree, copy), tova_pix_nil);
    EXPECT_FALSE(TTree_IsChained(&tree, copy));
    EXPECT_STREQ(static_cast<char*>(TTree_LockItem(&tree, copy)), "A");
    TTree_UnlockItem(&tree, copy);
    TTree_Remove(&tree, copy);

    // Taken after the copy is gone, as the count that each failed or finished attempt below must
    // come back to.
    const int32_t items = tree.fBag.fItems;
    TovaFailEachAllocation(
        [&] {
            // A new page is needed for each of these.
            const tova_pix big = TTree_NewItem(&tree, 1000);
            if (!big) return false;
            const tova_pix dup = TTree_DuplicateItem(&tree, big);
            // The first item is removed before the copy is looked at, so nothing is left behind
            // whether the copy was made or not. False reports an allocation that failed, true a
            // run in which both items were made.
            TTree_Remove(&tree, big);
            if (!dup) return false;
            TTree_Remove(&tree, dup);
            return true;
        },
        [&] { EXPECT_EQ(tree.fBag.fItems, items); });
}

}  // namespace
