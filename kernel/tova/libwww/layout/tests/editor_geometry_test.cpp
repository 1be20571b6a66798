// Float bands and block geometry: bands under floats, clearance, float placement, margin collapsing,
// automatic heights, overhangs and tables beside floats.
#include <climits>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "tova/libwww/layout/tests/editor_test_support.h"
#include "tova/libwww/layout/tova_editor_floatband.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_editor_table.h"

namespace {

// Builds small block trees by hand and checks the positions, sizes and float bands that the layout
// calls store in them. Records live behind handles: Get reads one, Change edits one, and the trees
// hang from the editor set up by the base fixture. A test adds blocks under the root, places them
// from the outside in and in document order, then reads the geometry back. Placing a child also
// updates its parent, so later checks read parents without placing them again. Tests that loop
// over rows usually remove their blocks at the end of a row.
class EditorGeometryTest : public EditorTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the calls below work on its editor.
        EditorTest::SetUp();
        fContext = TPageEditor_NewContext(&fEditor, tova_pix_nil, 0, TOVA_EDITOR_ZKIND_INDEX, tova_pix_nil, tova_true);
        ASSERT_NE(fContext, tova_pix_nil);
        // The context is created without an owner and becomes the editor's root context here,
        // before the float base is made inside it.
        fEditor.fContextRoot = fContext;
        fBase = TPageEditor_NewFloatBase(&fEditor, fContext, TOVA_EDITOR_FLOATBASE_ISNORMALFLOW);
        ASSERT_NE(fBase, tova_pix_nil);
        fRoot = TPageEditor_NewBlock(&fEditor, fBase, tova_pix_nil, TOVA_EDITOR_BOX_DISPLAY_ROOT);
        ASSERT_NE(fRoot, tova_pix_nil);
        // The root is not put through PlaceBlock, so its place and width are written directly. Its
        // 300 pixels are the width that the expected intervals and float positions below are
        // counted from.
        Change<TEditorBlock>(fRoot, [](TEditorBlock* b) {
            b->fX = 0;
            b->fY = 0;
            b->fWidth = 300;
            b->fSpecifiedWidth = 300;
            // As a formatting root it keeps its children's margins inside: a first child with a
            // top margin of 10 ends up at y 10 in it.
            b->fBlockFlag |= TOVA_EDITOR_BLOCK_BFCROOT;
        });
    }

    struct Band {
        uint32_t fFlag;
        int32_t fLeft, fRight, fTop, fHeight;
        // Compares all five fields, so comparing two vectors of bands checks their number and
        // order as well as the values.
        bool operator==(const Band&) const = default;
    };
    // Copies the bands out in tree order, which the expected lists show to be from top to bottom.
    // The copies stay valid when a later float splits the bands.
    std::vector<Band> Bands(tova_pix base)
    {
        std::vector<Band> out;
        const tova_pix root = Get<TEditorFloatBase>(base).fFloatRoot;
        for (tova_pix b = TTree_FirstChild(&fEditor.fTree, root); b; b = TTree_Next(&fEditor.fTree, b)) {
            const TEditorFloatBand r = Get<TEditorFloatBand>(b);
            out.push_back({r.fBandFlag, r.fLeft, r.fRight, r.fTop, r.fHeight});
        }
        return out;
    }
    // The rectangle is in the float base's coordinates. A failed ASSERT leaves just this helper
    // and not the test that called it, which is why it must return void.
    void AddFloat(int32_t x, int32_t y, int32_t w, int32_t h, int32_t side = TOVA_EDITOR_FLOAT_SIDE_LEFT)
    {
        const TRect r{x, y, w, h};
        ASSERT_TRUE(TPageEditor_AddFloat(&fEditor, fBase, &r, side));
    }

    void SetBox(tova_pix block, const std::function<void(TEditorBlockBoxStyle*)>& edit)
    {
        TEditorBlockBoxStyle box;
        // Starts from the style the block has now, so a second call changes the fields it names
        // and keeps the rest, such as the borders set by Block.
        tova_pix field = Get<TEditorBlock>(block).fBoxStyle;
        TPageEditor_CopyStyleEx(&fEditor, field, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        edit(&box);
        // The store gets the handle's address and may replace it, so the handle has to be written
        // back to the block. Without the next step the block would go on pointing at its former
        // style.
        ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &box));
        Change<TEditorBlock>(block, [&](TEditorBlock* b) { b->fBoxStyle = field; });
    }
    // A block in `parent` with the given margins (top, bottom) and a 1-px
    // border on both edges unless `edges` is false.
    tova_pix Block(tova_pix parent, int32_t top, int32_t bottom, bool edges = true, int32_t height = -1)
    {
        // With nil as the sibling the block goes after the children already there, so the order of
        // calls is the document order.
        const tova_pix b = TPageEditor_NewBlock(&fEditor, parent, tova_pix_nil, 0x10);
        // EXPECT and not ASSERT, because a function that returns a value cannot use the fatal
        // form.
        EXPECT_NE(b, tova_pix_nil);
        Change<TEditorBlock>(b, [&](TEditorBlock* r) {
            r->fMargin[TOVA_EDITOR_SIDE_TOP] = top;
            r->fMargin[TOVA_EDITOR_SIDE_BOTTOM] = bottom;
        });
        SetBox(b, [&](TEditorBlockBoxStyle* s) {
            // The borders come on top of the height: a block with edges and a height of 10 is 12
            // pixels tall.
            if (edges) s->fBorderWidth[TOVA_EDITOR_SIDE_TOP] = s->fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM] = 1;
            // A height of -1 leaves the height to the content, so an empty block with edges is 2
            // pixels tall and one without edges 0.
            s->fHeight = height;
        });
        return b;
    }
    // Paragraphs at the end of the block, each of a y and a height.
    std::vector<tova_pix> Paragraphs(tova_pix block, std::initializer_list<std::pair<int32_t, int32_t>> boxes)
    {
        std::vector<tova_pix> out;
        for (const auto& box : boxes) {
            const tova_pix p = TPageEditor_NewParagraph(&fEditor, block, tova_pix_nil);
            // Stops at the first paragraph that cannot be made, so a caller has to check the
            // number returned before it indexes the result.
            if (!p) break;
            // The y and height are written directly, without PlaceParagraph. This allows boxes
            // that overlap, which placing one after another would not give.
            Change<TEditorParagraph>(p, [&](TEditorParagraph* r) {
                r->fY = box.first;
                r->fHeight = box.second;
            });
            out.push_back(p);
        }
        return out;
    }
    // A 301-px block at the root's top holding a table's wrapper at its top.
    tova_pix TableIn301(tova_pix* out_wrapper, tova_pix* out_table)
    {
        // No edges, so the block's inner width is the full 301. The odd width makes centring a
        // 100-pixel table leave an odd remainder to round.
        const tova_pix parent = Block(fRoot, 0, 0, false);
        Change<TEditorBlock>(parent, [](TEditorBlock* b) {
            b->fX = 0;
            b->fY = 0;
            b->fWidth = 301;
            b->fSpecifiedWidth = 301;
        });
        *out_wrapper = TPageEditor_NewBlock(&fEditor, parent, tova_pix_nil, TOVA_EDITOR_BOX_DISPLAY_TABLE);
        *out_table = TPageEditor_NewTable(&fEditor, *out_wrapper, tova_pix_nil, 0);
        // The wrapper does not go through PlaceBlock, so its y is set here instead of being left
        // at the mark of a block not placed yet.
        Change<TEditorBlock>(*out_wrapper, [](TEditorBlock* b) { b->fY = 0; });
        return parent;
    }
    int32_t Y(tova_pix block) { return Get<TEditorBlock>(block).fY; }
    // The bottom of the box with its borders but without the bottom margin, so the difference
    // between one block's Y and another's Bottom is the margin between them.
    int32_t Bottom(tova_pix block) { return Y(block) + Get<TEditorBlock>(block).fHeight; }

    tova_pix fContext = tova_pix_nil, fBase = tova_pix_nil, fRoot = tova_pix_nil;
};

// ---- Float bands -------------------------------------------------------------------------------

TEST_F(EditorGeometryTest, ALeftFloatMakesThreeBandsWithoutOverflow)
{
    // The float spans x 10 to 60 and y 100 to 130. What lies left of it does not count as free:
    // the band's left edge is 60, the float's right side.
    AddFloat(10, 100, 50, 30);
    // The first band's top is 100 - INT_MAX so that top plus height gives exactly 100. Starting at
    // INT_MIN it would need a height that 32 bits cannot hold. The last band has no end, which the
    // height -1 stands for.
    const std::vector<Band> expected = {
        {TOVA_EDITOR_BAND_ABOVE, INT_MIN, INT_MAX, 100 - INT_MAX, INT_MAX},  // the split first band keeps its height
        {TOVA_EDITOR_BAND_LEFT, 60, INT_MAX, 100, 30},
        {0, INT_MIN, INT_MAX, 130, -1},
    };
    EXPECT_EQ(Bands(fBase), expected);
    int32_t left = 0, right = 0;
    // Bands include their top and exclude their bottom: 129 is the last row beside the float, and
    // 130 already belongs to the open band below.
    TPageEditor_BandEdgesAt(&fEditor, fBase, 129, &left, &right);
    EXPECT_EQ(left, 60);
    TPageEditor_BandEdgesAt(&fEditor, fBase, 130, &left, &right);
    EXPECT_EQ(left, INT_MIN);
}

TEST_F(EditorGeometryTest, AFloatReachingPastTheLargestHeightEndsThereAndStillClears)
{
    // A hostile page's float whose bottom lies beyond what 32 bits hold.
    AddFloat(0, 100, 50, INT_MAX - 10);
    // The bottom would be 100 + INT_MAX - 10, which is 90 too large. It is cut to INT_MAX, so the
    // band's height becomes INT_MAX - 100 and the open band starts at INT_MAX.
    const std::vector<Band> expected = {
        {TOVA_EDITOR_BAND_ABOVE, INT_MIN, INT_MAX, 100 - INT_MAX, INT_MAX},
        {TOVA_EDITOR_BAND_LEFT, 50, INT_MAX, 100, INT_MAX - 100},
        {0, INT_MIN, INT_MAX, INT_MAX, -1},
    };
    EXPECT_EQ(Bands(fBase), expected);
    // Clearing from y 200 goes down to the cut bottom, so the distance is INT_MAX - 200 and still
    // fits.
    EXPECT_EQ(TPageEditor_Clearance(&fEditor, fBase, 200, TOVA_STYLE_ENUM_LEFT), INT_MAX - 200);
}

TEST_F(EditorGeometryTest, ClearanceCountsOnlyTheClearedSide)
{
    AddFloat(0, 100, 50, 30);
    // The float ends at 130 and the result is the distance down to there: 40 from 90, 10 from 120,
    // and 0 from 130, where the float is already past. In the last row 130 - (INT_MIN + 1) is more
    // than 32 bits hold, so the distance stops at INT_MAX.
    struct Row {
        const char* fName;
        int32_t fY, fClear, fExpected;
    } rows[] = {
        {"left above", 90, TOVA_STYLE_ENUM_LEFT, 40},
        {"left inside", 120, TOVA_STYLE_ENUM_LEFT, 10},
        {"left below", 130, TOVA_STYLE_ENUM_LEFT, 0},
        {"both", 0, TOVA_STYLE_ENUM_BOTH, 130},
        {"right without right floats", 90, TOVA_STYLE_ENUM_RIGHT, 0},
        {"none", 90, TOVA_STYLE_ENUM_NONE, 0},
        {"farther above than a distance holds", INT_MIN + 1, TOVA_STYLE_ENUM_LEFT, INT_MAX},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        EXPECT_EQ(TPageEditor_Clearance(&fEditor, fBase, r.fY, r.fClear), r.fExpected);
    }
}

TEST_F(EditorGeometryTest, AFloatMovesDownPastNarrowBandsButNeverAboveALaterFloat)
{
    AddFloat(0, 100, 200, 30);                                    // leaves 100 of 300 at [100, 130)
    AddFloat(250, 100, 50, 10, 3);                                // a right float narrows [100, 110) to 50
    // The free intervals are 200 to 250 at [100, 110), 200 to 300 at [110, 130) and 0 to 300
    // below. A width of 80 asked for at 100 does not fit in 50 and drops to 110. A width of 120
    // fits neither and lands at 130, where a right float gets x 300 - 120 = 180.
    struct Row {
        const char* fName;
        int32_t fY, fWidth, fSide, fX, fExpectedY;
        bool fFills;
    } rows[] = {
        {"fits beside at once", 112, 80, TOVA_EDITOR_FLOAT_SIDE_LEFT, 200, 112, false},
        {"too wide beside the two: below the right float", 100, 80, TOVA_EDITOR_FLOAT_SIDE_LEFT, 200, 110, false},
        {"too wide for any: the last band", 100, 120, 3, 180, 130, false},
        {"asked above the floats: not into a closed band", 0, 40, TOVA_EDITOR_FLOAT_SIDE_LEFT, 200, 100, false},
        {"exactly the interval", 115, 100, 3, 200, 115, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        // The y is both input and output: the search starts there and the position found replaces
        // it. The search adds no float, so all rows see the same two.
        TRect rect{0, r.fY, r.fWidth, 5};
        tova_bool fills = tova_false;
        TPageEditor_FindFloatPosition(&fEditor, fBase, 0, 300, &rect, r.fSide, TOVA_STYLE_ENUM_NONE, &fills);
        EXPECT_EQ(rect.fX, r.fX);
        EXPECT_EQ(rect.fY, r.fExpectedY);
        // The flag tells that the float takes the whole interval. Just the last row does: 100
        // pixels wide in an interval of 100.
        EXPECT_EQ(bool(fills), r.fFills);
    }
    // Clear moves the start below the floats first.
    TRect rect{0, 0, 10, 5};
    // The flag's address may be null when the caller has no use for it. A float of 10 would fit at
    // 100 beside the others, so the y of 130 comes from the clear alone.
    TPageEditor_FindFloatPosition(&fEditor, fBase, 0, 300, &rect, TOVA_EDITOR_FLOAT_SIDE_LEFT, TOVA_STYLE_ENUM_LEFT,
                                  nullptr);
    EXPECT_EQ(rect.fY, 130);
    EXPECT_EQ(rect.fX, 0);
}

TEST_F(EditorGeometryTest, LineIntervalsAndBandChangesStayInsideTheContentBox)
{
    // The root starts without borders here, so its content box is 5 to 295 once both paddings are
    // set.
    SetBox(fRoot, [](TEditorBlockBoxStyle* s) { s->fPadding[TOVA_EDITOR_SIDE_LEFT] = s->fPadding[TOVA_EDITOR_SIDE_RIGHT] = 5; });
    int32_t left = 0, right = 0;
    TPageEditor_LineInterval(&fEditor, fRoot, 0, &left, &right);
    EXPECT_EQ(left, 5);
    EXPECT_EQ(right, 295);
    // Without floats there is no change further down: the result is 0 and the edges are those
    // passed in.
    EXPECT_EQ(TPageEditor_NextBandChange(&fEditor, fBase, 0, 5, 295, &left, &right), 0);
    EXPECT_EQ(left, 5);

    AddFloat(0, 10, 320, 20);  // wider than the block
    // The free interval would run from 320 to 295. The right edge is raised to the left one, so
    // callers that subtract get a width of 0 and not a negative one.
    TPageEditor_LineInterval(&fEditor, fRoot, 15, &left, &right);
    EXPECT_EQ(left, 320);
    EXPECT_EQ(right, 320);  // never below left
    // The float covers y 10 to 30, so the next change lies 15 below the y asked for. The edges
    // returned are those of the band that starts there, where the full content box is free again.
    EXPECT_EQ(TPageEditor_NextBandChange(&fEditor, fBase, 15, 5, 295, &left, &right), 15);
    EXPECT_EQ(left, 5);
    EXPECT_EQ(right, 295);

    // A block inside, moved right: the float's edge comes back by its offset.
    const tova_pix inner = Block(fRoot, 0, 0, false);
    // The block's place is written directly: x 100 and y 0, so a y in the block equals a y in the
    // float base, while an x differs by 100.
    Change<TEditorBlock>(inner, [](TEditorBlock* b) { b->fX = 100, b->fY = 0, b->fWidth = 150; });
    AddFloat(0, 40, 130, 10);
    // The float's right side is at 130 in the base, which is 30 in the block. The right edge is
    // the block's own width, since no float reaches it from that side.
    TPageEditor_LineInterval(&fEditor, inner, 45, &left, &right);
    EXPECT_EQ(left, 30);
    EXPECT_EQ(right, 150);
}

TEST_F(EditorGeometryTest, OnlyFloatBasesMayPrecedeTheFirstInFlow)
{
    // The float base is made first so that it precedes both blocks. The first block still counts
    // as the first in flow, while the second has an in-flow block before it and gets nil.
    const tova_pix base = TPageEditor_NewBlockFloatBase(&fEditor, fRoot, tova_pix_nil, TOVA_EDITOR_FLOATBASE_ISFLOAT);
    const tova_pix first = Block(fRoot, 0, 0);
    const tova_pix second = Block(fRoot, 0, 0);
    EXPECT_NE(base, tova_pix_nil);
    EXPECT_EQ(TPageEditor_ParentIfFirstInFlow(&fEditor, first), fRoot);
    EXPECT_EQ(TPageEditor_ParentIfFirstInFlow(&fEditor, second), tova_pix_nil);
}

TEST_F(EditorGeometryTest, BandsFailCleanlyWhenTheTankIsFull)
{
    TovaFailEachAllocation([&] {
        // Adding a float into an empty base splits its one band into three, so the call needs new
        // band records and can run out of room.
        const TRect r{0, 100, 50, 30};
        return TPageEditor_AddFloat(&fEditor, fBase, &r, TOVA_EDITOR_FLOAT_SIDE_LEFT) == tova_true;
    }, [] {});
    // One float gives three bands. Records left behind by an attempt that failed would change this
    // count.
    EXPECT_EQ(Bands(fBase).size(), 3u);
}

// ---- Margins -------------------------------------------------------------------------------------

TEST_F(EditorGeometryTest, AdjacentMarginsCollapse)
{
    // The gaps follow from the two margins that meet: of 20 and 30 the larger, 30; of -10 and 30
    // the sum, 20; of -10 and -20 the lower, -20, so that the second block overlaps the first.
    struct Row {
        const char* fName;
        int32_t fBottom, fTop, fGap;
    } rows[] = {
        {"both positive: the larger", 20, 30, 30},
        {"negative and positive: their sum", -10, 30, 20},
        {"both negative: the most negative", -10, -20, -20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        const tova_pix first = Block(fRoot, 0, r.fBottom, true, 10);
        const tova_pix second = Block(fRoot, r.fTop, 0, true, 10);
        // The first block has to be placed before the second, whose y is worked out from the
        // bottom and the bottom margin of what precedes it.
        ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, first));
        ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, second));
        EXPECT_EQ(Y(second) - Bottom(first), r.fGap);
        // Both blocks go, so the next row starts with an empty root and no margins from this one.
        TTree_Remove(&fEditor.fTree, first);
        TTree_Remove(&fEditor.fTree, second);
    }
}

// Borders and paddings near the largest length: the block's width and x
// stop at the largest instead of wrapping round to negative ones.
TEST_F(EditorGeometryTest, HugeBordersAndPaddingsStopAtTheLargestWidth)
{
    const tova_pix block = Block(fRoot, 0, 0, false, 10);
    SetBox(block, [](TEditorBlockBoxStyle* s) {
        // Each side alone already adds up to twice the largest length, so a plain 32-bit sum would
        // wrap before the block's own width is added.
        s->fBorderWidth[TOVA_EDITOR_SIDE_LEFT] = s->fPadding[TOVA_EDITOR_SIDE_LEFT] = INT32_MAX;
        s->fBorderWidth[TOVA_EDITOR_SIDE_RIGHT] = s->fPadding[TOVA_EDITOR_SIDE_RIGHT] = INT32_MAX;
    });
    Change<TEditorBlock>(block, [](TEditorBlock* b) { b->fSpecifiedWidth = INT32_MAX; });
    // Working out the width and placing the block are checked one after the other, as both leave a
    // width in the block that has to stop at the limit.
    TPageEditor_InitBlockGeometry(&fEditor, block);
    EXPECT_EQ(Get<TEditorBlock>(block).fWidth, INT32_MAX);
    ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, block));
    EXPECT_EQ(Get<TEditorBlock>(block).fWidth, INT32_MAX);
    const tova_pix inner = Block(block, 0, 0, false, 10);
    // The inner block's x is the sum of its parent's left border and left padding and its own left
    // margin, three times the largest length.
    Change<TEditorBlock>(inner, [](TEditorBlock* b) { b->fMargin[TOVA_EDITOR_SIDE_LEFT] = INT32_MAX; });
    ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, inner));
    EXPECT_EQ(Get<TEditorBlock>(inner).fX, INT32_MAX);
}

TEST_F(EditorGeometryTest, EdgesStopCollapsingAndEmptyBoxesPassItOn)
{
    // A parent with a top border keeps its child's margin inside.
    const tova_pix parent = Block(fRoot, 10, 0);
    // The parent is placed while it is still empty. Its height of 29 below is there without
    // another call for the parent, since placing the child carries the height up.
    ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, parent));
    const tova_pix child = Block(parent, 25, 0);
    ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, child));
    EXPECT_EQ(Y(parent), 10);
    EXPECT_EQ(Y(child), 1 + 25);
    EXPECT_EQ(Get<TEditorBlock>(parent).fHeight, 1 + 25 + 2 + 1);  // the child's box and the parent's borders

    // Without edges the child's margin collapses through its parent's top.
    const tova_pix open = Block(fRoot, 5, 0, false);
    // At this point the block stands below its own margin of 5. Placing the inner block, whose
    // margin of 15 meets that one, moves it down afterwards.
    ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, open));
    const tova_pix inner = Block(open, 15, 0);
    ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, inner));
    // The larger of 5 and 15 counts, and it counts outside: the open block moves to 39 + 15 = 54,
    // while the inner one stays at 0 inside it.
    EXPECT_EQ(Y(open), Bottom(parent) + 15);
    EXPECT_EQ(Y(inner), 0);

    // An empty paragraph between two blocks lets their margins meet.
    const tova_pix above = Block(fRoot, 0, 20, true, 10);
    ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, above));
    const tova_pix paragraph = TPageEditor_NewParagraph(&fEditor, fRoot, tova_pix_nil);
    ASSERT_TRUE(TPageEditor_PlaceParagraph(&fEditor, paragraph));
    const tova_pix below = Block(fRoot, 30, 0, true, 10);
    ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, below));
    // The margins of 20 and 30 meet across the empty paragraph and give 30. If the paragraph kept
    // them apart the gap would be 50.
    EXPECT_EQ(Y(below) - Bottom(above), 30);
}

TEST_F(EditorGeometryTest, SoftMarginsGiveWayAtAFormattingRoot)
{
    // The root holds a first child with a soft top margin: a container top ignores it.
    const tova_pix child = Block(fRoot, 12, 0);
    // The flag has to be set before the block is placed, as the margins are settled there.
    Change<TEditorBlock>(child, [](TEditorBlock* b) { b->fBlockFlag |= TOVA_EDITOR_BLOCK_SOFTMARGINTOP; });
    ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, child));
    EXPECT_EQ(Y(child), 0);
    // Between siblings a larger soft margin wins over a smaller ordinary one.
    const tova_pix next = Block(fRoot, 18, 0);
    Change<TEditorBlock>(next, [](TEditorBlock* b) { b->fBlockFlag |= TOVA_EDITOR_BLOCK_SOFTMARGINTOP; });
    // Changed after the child was placed. It still counts, because the bottom margin takes effect
    // when the next sibling is placed: of 6 and a soft 18 the larger, 18, remains.
    Change<TEditorBlock>(child, [](TEditorBlock* b) { b->fMargin[TOVA_EDITOR_SIDE_BOTTOM] = 6; });
    ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, next));
    EXPECT_EQ(Y(next) - Bottom(child), 18);
}

// A block with a bottom edge and nothing in it closes on the margins that
// meet above its content: without a top edge its own top margin (and what
// lies above it) counts; with one, only its children's, a soft one included
// unless the block is a formatting root.
TEST_F(EditorGeometryTest, AnEmptyBlockWithABottomEdgeHoldsTheMarginsAboveItsContent)
{
    struct Row {
        const char* fName;
        int32_t fTop;        // the block's own top margin
        bool fTopEdge;       // a 1-px top border
        bool fRoot;          // a formatting root
        int32_t fChildSoft;  // an empty child's soft margins (0: no child)
        int32_t fBottom;     // the block's bottom, from the sibling's
    } rows[] = {
        {"a divider drawn by its bottom border keeps its top margin", 20, false, false, 0, 20 + 2},
        {"the larger of its own and an empty child's margin", 20, false, false, 30, 30 + 2},
        {"a top edge keeps its own margin outside", 20, true, false, 0, 20 + 1 + 2},
        {"inside a top edge an empty child's soft margin counts", 20, true, false, 12, 20 + 1 + 12 + 2},
        {"a formatting root drops it", 20, true, true, 12, 20 + 1 + 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        // The block above is 8 + 2 = 10 pixels tall with no bottom margin, so the margins measured
        // from its bottom belong to the block under test and its child.
        const tova_pix above = Block(fRoot, 0, 0, true, 8);
        ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, above));
        const tova_pix block = Block(fRoot, r.fTop, 0, false);
        // Replaces the borders Block left out: 2 pixels below in all rows and 1 above in some. The
        // height stays automatic, so the result depends on the margins alone.
        SetBox(block, [&](TEditorBlockBoxStyle* s) {
            s->fBorderWidth[TOVA_EDITOR_SIDE_TOP] = r.fTopEdge ? 1 : 0;
            s->fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM] = 2;
        });
        if (r.fRoot) Change<TEditorBlock>(block, [](TEditorBlock* b) { b->fBlockFlag |= TOVA_EDITOR_BLOCK_BFCROOT; });
        ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, block));
        if (r.fChildSoft) {
            // The child is empty and has no edges, so its top and bottom margins meet through it
            // and count once. That is why the fourth row adds 12 and not 24.
            const tova_pix child = Block(block, r.fChildSoft, r.fChildSoft, false);
            Change<TEditorBlock>(child, [](TEditorBlock* b) {
                b->fBlockFlag |= TOVA_EDITOR_BLOCK_SOFTMARGINTOP | TOVA_EDITOR_BLOCK_SOFTMARGINBOTTOM;
            });
            ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, child));
        }
        // Closes the block after its content is in. This must follow the placing of the child,
        // whose margin decides where the bottom edge goes.
        ASSERT_TRUE(TPageEditor_CollapseMargins(&fEditor, block, tova_true));
        EXPECT_EQ(Bottom(block) - Bottom(above), r.fBottom);
        TTree_Remove(&fEditor.fTree, above);
        TTree_Remove(&fEditor.fTree, block);
    }
}

TEST_F(EditorGeometryTest, ClearanceMovesABlockBelowTheFloatWithoutCollapsing)
{
    const tova_pix first = Block(fRoot, 0, 20, true, 28);
    ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, first));  // 0 to 30
    // Added after the first block is placed. The float reaches down to 60, past that block's
    // bottom at 30, so there is something left to clear.
    AddFloat(0, 0, 50, 60);
    const tova_pix cleared = Block(fRoot, 10, 0, true, 10);
    SetBox(cleared, [](TEditorBlockBoxStyle* s) {
        s->fBorderWidth[TOVA_EDITOR_SIDE_TOP] = s->fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM] = 1;
        s->fHeight = 10;
        s->fClear = TOVA_STYLE_ENUM_LEFT;
    });
    // Without clear the block would stand at 30 + 20 = 50, the larger of the two margins. That is
    // still beside the float, so clearance applies.
    ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, cleared));
    EXPECT_TRUE(Get<TEditorBlock>(cleared).fBlockFlag & TOVA_EDITOR_BLOCK_CLEARED);
    EXPECT_EQ(Y(cleared), 60 + 10);  // the margin below the float, the 20 above not collapsed in

    // Clear on the other side changes nothing.
    const tova_pix beside = Block(fRoot, 10, 0, true, 10);
    SetBox(beside, [](TEditorBlockBoxStyle* s) {
        s->fBorderWidth[TOVA_EDITOR_SIDE_TOP] = 1;
        s->fHeight = 10;
        s->fClear = TOVA_STYLE_ENUM_RIGHT;
    });
    ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, beside));
    EXPECT_FALSE(Get<TEditorBlock>(beside).fBlockFlag & TOVA_EDITOR_BLOCK_CLEARED);
    // There is no right float, so the block follows the ordinary rule: the cleared block ends at
    // 70 + 12 = 82 and the margin of 10 puts this one at 92.
    EXPECT_EQ(Y(beside), Bottom(cleared) + 10);
}

// ---- Heights and overhangs ---------------------------------------------------------------------

TEST_F(EditorGeometryTest, MinAndMaxHeightBoundTheAutomaticHeight)
{
    // The limits bound the content height, and the parent's borders are added afterwards. The
    // content is 41 tall, the child's 40 and its bottom border: kept as it is it gives 43, cut to
    // 20 it gives 22, raised to 80 it gives 82.
    struct Row {
        const char* fName;
        int32_t fMin, fMax, fChild, fHeight;
    } rows[] = {
        {"content", 0, INT_MAX, 40, 1 + 40 + 1 + 1},
        {"max clamps", 0, 20, 40, 1 + 20 + 1},
        {"min raises", 80, INT_MAX, 40, 1 + 80 + 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        const tova_pix parent = Block(fRoot, 0, 0);
        SetBox(parent, [&](TEditorBlockBoxStyle* s) {
            s->fBorderWidth[TOVA_EDITOR_SIDE_TOP] = s->fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM] = 1;
            s->fMinHeight = r.fMin;
            s->fMaxHeight = r.fMax;
        });
        // The limits are stored before the parent is placed, and the child comes last, so the
        // height read below is the one that the child's placing left in the parent.
        ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, parent));
        const tova_pix child = Block(parent, 0, 0, false, r.fChild);
        SetBox(child, [&](TEditorBlockBoxStyle* s) {
            s->fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM] = 1;
            s->fHeight = r.fChild;
        });
        ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, child));
        EXPECT_EQ(Get<TEditorBlock>(parent).fHeight, r.fHeight);
        TTree_Remove(&fEditor.fTree, parent);
    }
}

TEST_F(EditorGeometryTest, OverhangsReachUpAndAClippedBlockKeepsOnlyItsOutline)
{
    const tova_pix parent = Block(fRoot, 0, 0);
    // The specified width is what placing turns into the block's width. Set after PlaceBlock it
    // would not count until the block was placed again.
    Change<TEditorBlock>(parent, [](TEditorBlock* b) { b->fSpecifiedWidth = 100; });
    ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, parent));
    const tova_pix child = Block(parent, 0, 0);
    Change<TEditorBlock>(child, [](TEditorBlock* b) { b->fSpecifiedWidth = 110; });
    ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, child));
    TPageEditorBlockInfoEx hangs;
    TPageEditor_ItemOverhangs(&fEditor, parent, &hangs);
    // The child is 110 wide in a parent of 100, so 10 pixels hang out on the right.
    EXPECT_EQ(hangs.fOverhangWidth, 10);

    // Clipped overflow: the content's 10 pixels do not count, the outline does.
    const tova_pix clipped = Block(fRoot, 0, 0);
    Change<TEditorBlock>(clipped, [](TEditorBlock* b) {
        b->fSpecifiedWidth = 100;
        b->fBlockFlag |= TOVA_EDITOR_BLOCK_OVERFLOW_CLIPPED;
    });
    TEditorBlockExStyle ex;
    tova_pix field = tova_pix_nil;
    // The block has no extended style yet, so the copy is made from a nil handle. It fills in the
    // whole record before two of its fields are changed and the result is stored.
    TPageEditor_CopyStyleEx(&fEditor, field, &ex, TOVA_EDITOR_STYLEEX_BLOCKEX);
    ex.fOutlineWidth = 2;
    ex.fOutlineOffset = 1;
    ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &ex));
    Change<TEditorBlock>(clipped, [&](TEditorBlock* b) { b->fExStyle = field; });
    ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, clipped));
    const tova_pix wide = Block(clipped, 0, 0);
    Change<TEditorBlock>(wide, [](TEditorBlock* b) { b->fSpecifiedWidth = 110; });
    ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, wide));
    TPageEditor_ItemOverhangs(&fEditor, clipped, &hangs);
    // The outline reaches its offset of 1 plus its width of 2 beyond the box. The 10 pixels of the
    // child inside do not show up.
    EXPECT_EQ(hangs.fOverhangWidth, 3);
    EXPECT_EQ(TPageEditor_OutlineReach(&fEditor, clipped), 3);
}

// Blocks nested one in another, 100 wide, the innermost holding what hangs
// out on one side or another: every level shows the same overhangs and
// height whatever the depth, while later content leaves them and a narrowed
// box takes them back.
TEST_F(EditorGeometryTest, OverhangsAndHeightsReachEveryLevelOfADeepNestAsOfAShallowOne)
{
    // The hangs are listed as right, left, below and above. A box of 130 with a margin of -5
    // covers -5 to 125 in a block of 100, which gives 25 and 5. Ink down to 20 below a line of 12
    // gives 8.
    struct Row {
        const char* fName;
        int32_t fWidth, fMarginLeft;  // of the box in the innermost block
        int32_t fInkTop, fInkBottom;  // of the line after it, in the innermost block
        TPageEditorBlockInfoEx fHangs;
    } const rows[] = {
        {"past the right", 130, 0, TOVA_EDITOR_REACH_NONE_LEFT, TOVA_EDITOR_REACH_NONE_RIGHT, {30, 0, 0, 0}},
        {"past the left", 100, -5, TOVA_EDITOR_REACH_NONE_LEFT, TOVA_EDITOR_REACH_NONE_RIGHT, {0, 5, 0, 0}},
        {"ink below", 100, 0, TOVA_EDITOR_REACH_NONE_LEFT, 20, {0, 0, 8, 0}},
        {"ink above", 100, 0, -3, TOVA_EDITOR_REACH_NONE_RIGHT, {0, 0, 0, 3}},
        {"both sides", 130, -5, TOVA_EDITOR_REACH_NONE_LEFT, TOVA_EDITOR_REACH_NONE_RIGHT, {25, 5, 0, 0}},
    };
    for (const Row& row : rows) {
        // Depth 1 has no level to pass through and depth 2 has one. At 300 a hang that stopped
        // part of the way up would show at the outer levels.
        for (const int depth : {1, 2, 300}) {
            SCOPED_TRACE(std::string(row.fName) + ", depth " + std::to_string(depth));
            std::vector<tova_pix> nest;
            tova_pix parent = fRoot;
            for (int i = 0; i < depth; ++i) {
                // Without margins or edges every level lies at the same place as the one inside
                // it, so the same numbers are expected at all levels.
                const tova_pix b = Block(parent, 0, 0, false);
                Change<TEditorBlock>(b, [](TEditorBlock* r) { r->fSpecifiedWidth = 100; });
                ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, b));
                nest.push_back(b);
                parent = b;
            }
            const auto expect_every_level = [&](const TPageEditorBlockInfoEx& want, int32_t height, const char* when) {
                for (size_t i = 0; i < nest.size(); ++i) {
                    TPageEditorBlockInfoEx hangs;
                    TPageEditor_ItemOverhangs(&fEditor, nest[i], &hangs);
                    EXPECT_EQ(hangs.fOverhangWidth, want.fOverhangWidth) << when << ", level " << i;
                    EXPECT_EQ(hangs.fUnderhangWidth, want.fUnderhangWidth) << when << ", level " << i;
                    EXPECT_EQ(hangs.fOverhangHeight, want.fOverhangHeight) << when << ", level " << i;
                    EXPECT_EQ(hangs.fUnderhangHeight, want.fUnderhangHeight) << when << ", level " << i;
                    EXPECT_EQ(Get<TEditorBlock>(nest[i]).fHeight, height) << when << ", level " << i;
                }
            };
            const tova_pix box = Block(parent, 0, 0, false);
            Change<TEditorBlock>(box, [&](TEditorBlock* r) {
                r->fSpecifiedWidth = row.fWidth;
                r->fMargin[TOVA_EDITOR_SIDE_LEFT] = row.fMarginLeft;
            });
            ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, box));
            // The ink comes with the line, which is not there yet, so just the sideways hangs are
            // expected. The box is empty, which leaves all heights at 0.
            const TPageEditorBlockInfoEx sideways{row.fHangs.fOverhangWidth, row.fHangs.fUnderhangWidth, 0, 0};
            expect_every_level(sideways, 0, "the box placed");

            const tova_pix text = TPageEditor_NewParagraph(&fEditor, parent, tova_pix_nil);
            ASSERT_NE(text, tova_pix_nil);
            // The order matters: the paragraph gets its place, then its height of 12, and then
            // both the height and the ink are passed up to the blocks around it.
            const auto place_line = [&]() {
                ASSERT_TRUE(TPageEditor_PlaceParagraph(&fEditor, text));
                Change<TEditorParagraph>(text, [](TEditorParagraph* p) { p->fHeight = 12; });
                // The "no reach" marks for left and right also serve for the top and the bottom.
                // The line itself hangs out on neither side, so it must leave the box's sideways
                // hangs alone.
                ASSERT_TRUE(TPageEditor_PropagateOverhang(&fEditor, text, 13, TOVA_EDITOR_REACH_NONE_LEFT,
                                                          TOVA_EDITOR_REACH_NONE_RIGHT, 0, row.fInkTop, row.fInkBottom));
            };
            place_line();
            expect_every_level(row.fHangs, 12, "a line after it");

            if (row.fHangs.fOverhangWidth > 0) {
                // Formatted again from the wide box on, with the box narrowed.
                Change<TEditorBlock>(box, [](TEditorBlock* r) { r->fSpecifiedWidth = 90; });
                // Placing the box again takes its old overhang out of all levels. The line after
                // it has to be placed again too, as later content is formatted after what precedes
                // it.
                ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, box));
                place_line();
                TPageEditorBlockInfoEx narrowed = row.fHangs;
                // At 90 wide the box ends inside its block, at 90 or at 85 with the negative
                // margin. The right hang goes, while the left one of 5 stays in the last row.
                narrowed.fOverhangWidth = 0;
                expect_every_level(narrowed, 12, "the box narrowed");
            }
        }
    }
}

// The content bottom up to a child is the lowest bottom of it and of what
// comes before it back to a mark of content not formatted yet, however the
// calls go down the children: one after another, the same child again after
// it grew, or one far from the last.
TEST_F(EditorGeometryTest, TheContentBottomUpToAChildIsTheLowestOfItAndWhatComesBefore)
{
    const tova_pix block = Block(fRoot, 0, 0, false);
    ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, block));
    // y and height: the first reaches lowest, the later ones overlap it from above.
    const std::vector<tova_pix> kids = Paragraphs(block, {{0, 50}, {10, 5}, {20, 5}, {40, 30}, {45, 1}});
    ASSERT_EQ(kids.size(), 5u);
    // The order of the calls below is part of the test: each one starts from a different position
    // relative to the call before it. Adding or moving a call changes what the next one checks.
    const auto bottom = [&](int i) { return TPageEditor_ContentBottom(&fEditor, block, kids[size_t(i)]); };
    EXPECT_EQ(bottom(2), 50) << "first call, far from any before";
    EXPECT_EQ(bottom(3), 70) << "the next child reaches lower";
    EXPECT_EQ(bottom(4), 70) << "the next child stays above what came before";
    // The child asked for last grows to a bottom of 45 + 40 = 85. Nothing is marked dirty, so the
    // call has to read the child itself anew.
    Change<TEditorParagraph>(kids[4], [](TEditorParagraph* r) { r->fHeight = 40; });
    EXPECT_EQ(bottom(4), 85) << "the same child again, grown";
    // The answer must go back down to 50, the larger of 50 and 15, although later children reached
    // 85.
    EXPECT_EQ(bottom(1), 50) << "back to an earlier child";
    EXPECT_EQ(bottom(2), 50);
    EXPECT_EQ(TPageEditor_ContentBottom(&fEditor, block, tova_pix_nil), 85) << "all of the content";

    // A mark of content not formatted yet: only what follows it counts.
    const tova_pix mark = TEditorItem_NewDelayedFormatMark(&fEditor, fContext);
    ASSERT_NE(mark, tova_pix_nil);
    // The mark now stands between the third and the fourth paragraph, so the first paragraph's
    // bottom of 50 no longer counts for those after it.
    TTree_ChainChildAfter(&fEditor.fTree, block, kids[2], mark);
    EXPECT_EQ(bottom(3), 70);
    EXPECT_EQ(bottom(4), 85);
    Change<TEditorParagraph>(kids[3], [](TEditorParagraph* r) { r->fHeight = 60; });
    // This child lies before the one asked for next, so its change is announced. The bottom then
    // becomes 40 + 60 = 100.
    TPageEditor_MarkDirty(&fEditor, kids[3], 0);
    EXPECT_EQ(bottom(4), 100) << "a child before it formatted again";
    Change<TEditorParagraph>(kids[3], [](TEditorParagraph* r) { r->fHeight = 3; });
    TPageEditor_MarkDirty(&fEditor, kids[3], 0);
    // 40 + 3 = 43 lies above the first paragraph's bottom of 50, which shows that nothing before
    // the mark is counted.
    EXPECT_EQ(bottom(3), 43) << "only the child after the mark";
    EXPECT_EQ(bottom(4), 85);
    // Asked for the mark itself, there is no content after it to count, so the result is 0.
    EXPECT_EQ(TPageEditor_ContentBottom(&fEditor, block, mark), 0);
}

// Under the class's first-content option the bottom is taken from the last
// content found and the first content of the block, marks of content not
// formatted yet skipped.
TEST_F(EditorGeometryTest, TheFirstContentOptionTakesTheLastAndTheFirstContent)
{
    const tova_pix block = Block(fRoot, 0, 0, false);
    ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, block));
    const tova_pix mark = TEditorItem_NewDelayedFormatMark(&fEditor, fContext);
    ASSERT_NE(mark, tova_pix_nil);
    // The mark goes in while the block is empty and so stands before all paragraphs. The first
    // content is then not the first child, and the search has to step over the mark.
    TTree_ChainChildBefore(&fEditor.fTree, block, tova_pix_nil, mark);
    const std::vector<tova_pix> kids = Paragraphs(block, {{0, 50}, {10, 5}, {20, 5}});
    ASSERT_EQ(kids.size(), 3u);
    // The option is a bit in the editor's class and not in the block, so it is set after the tree
    // is built and taken out again at the end.
    fClass.fFlags |= TOVA_EDITORCLASS_FLAG_10;
    // The last content ends at 25 and the first at 50, so the first one decides.
    EXPECT_EQ(TPageEditor_ContentBottom(&fEditor, block, kids[2]), 50);
    Change<TEditorParagraph>(kids[0], [](TEditorParagraph* r) { r->fHeight = 3; });
    // With the first paragraph ending at 3, the last one's 25 is the lower of the two.
    EXPECT_EQ(TPageEditor_ContentBottom(&fEditor, block, kids[2]), 25);
    EXPECT_EQ(TPageEditor_ContentBottom(&fEditor, block, mark), 0);
    fClass.fFlags &= ~uint32_t(TOVA_EDITORCLASS_FLAG_10);
}

TEST_F(EditorGeometryTest, InkAboveAParagraphIsItsOwnTopHangEvenInsideItsBlock)
{
    // The paragraph's top is at 10 and the ink's top is given in the block. Ink at 7 is 3 above
    // the paragraph but still inside the block; at -2 it is 12 above the paragraph and 2 above the
    // block.
    struct Row {
        const char* fName;
        int32_t fTop;  // the ink's top in the block
        int32_t fParagraphHang, fBlockHang;
    } const rows[] = {
        {"no reach", TOVA_EDITOR_REACH_NONE_LEFT, 0, 0},
        {"above the paragraph, inside the block", 7, 3, 0},
        {"up to the block's edge", 0, 10, 0},
        {"past the block's edge", -2, 12, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        const tova_pix block = Block(fRoot, 0, 0);
        ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, block));
        const tova_pix paragraph = TPageEditor_NewParagraph(&fEditor, block, tova_pix_nil);
        ASSERT_NE(paragraph, tova_pix_nil);
        // Set directly so that there is room between the paragraph and the block's top, where ink
        // can leave the one without leaving the other.
        Change<TEditorParagraph>(paragraph, [](TEditorParagraph* p) {
            p->fY = 10;
            p->fHeight = 12;
        });
        ASSERT_TRUE(TPageEditor_PropagateOverhang(&fEditor, paragraph, 0, TOVA_EDITOR_REACH_NONE_LEFT,
                                                  TOVA_EDITOR_REACH_NONE_RIGHT, 0, row.fTop,
                                                  TOVA_EDITOR_REACH_NONE_RIGHT));
        TPageEditorBlockInfoEx hangs;
        TPageEditor_ItemOverhangs(&fEditor, paragraph, &hangs);
        EXPECT_EQ(hangs.fUnderhangHeight, row.fParagraphHang);
        EXPECT_EQ(hangs.fUnderhangWidth, 0);
        TPageEditor_ItemOverhangs(&fEditor, block, &hangs);
        EXPECT_EQ(hangs.fUnderhangHeight, row.fBlockHang);
    }
}

// ---- Tables beside floats ------------------------------------------------------------------------

TEST_F(EditorGeometryTest, ATableIsAlignedInItsFreeInterval)
{
    // Centred, (301 - 100) / 2 is rounded down to 100, and on the right 301 - 100 = 201. Beside
    // the float 200 pixels are free from 101 on, so the table goes to 101 + 50 = 151.
    struct Row {
        const char* fName;
        int32_t fAlign, fFloat, fX;
    } rows[] = {
        {"centred in 301", TOVA_STYLE_ENUM_CENTER, 0, 100},
        {"right in 301", TOVA_STYLE_ENUM_RIGHT, 0, 201},
        {"left", TOVA_STYLE_ENUM_LEFT, 0, 0},
        {"centred beside a 101-px float", TOVA_STYLE_ENUM_CENTER, 101, 151},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        tova_pix wrapper = tova_pix_nil, table = tova_pix_nil;
        const tova_pix parent = TableIn301(&wrapper, &table);
        Change<TEditorTable>(table, [&](TEditorTable* t) {
            TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_WIDTH, 100);
            TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_ALIGN, r.fAlign);
        });
        if (r.fFloat) AddFloat(0, 0, r.fFloat, 50);  // the last row: the float stays
        // The table's width and alignment have to be in its record by now, and the float in its
        // band, since the position is worked out from them here.
        TPageEditor_PlaceTableInWrapper(&fEditor, wrapper);
        EXPECT_EQ(Get<TEditorBlock>(wrapper).fX, r.fX);
        // The wrapper takes the table's width and not that of the block around it.
        EXPECT_EQ(Get<TEditorBlock>(wrapper).fWidth, 100);
        TTree_Remove(&fEditor.fTree, parent);
    }
}

// A table as wide as a width holds, with its wrapper's margins, is wider
// than any interval: it stays at its start instead of wrapping round to a
// narrow one that is centred far off, and the inline block around an
// inline table keeps a width that is not negative.
TEST_F(EditorGeometryTest, ATableAsWideAsAWidthHoldsStaysAtItsStart)
{
    const TElementStyleRef none = 0;
    // The elements made below hang from the root element, so it has to exist first.
    ASSERT_TRUE(TPageEditor_NewRootElementItem(&fEditor, &none));
    for (const int32_t bind : {TOVA_EDITOR_BIND_TABLE, TOVA_EDITOR_BIND_INLINETABLE}) {
        SCOPED_TRACE(bind);
        tova_pix wrapper = tova_pix_nil, table = tova_pix_nil;
        const tova_pix parent = TableIn301(&wrapper, &table);
        const tova_pix element = Element(fEditor.fElementRoot);
        // The bind type tells a table from an inline table. Placing finds it through the wrapper's
        // element, which is why the wrapper is given one.
        Change<TEditorElement>(element, [&](TEditorElement* el) { el->fBindType = uint8_t(bind); });
        Change<TEditorBlock>(wrapper, [&](TEditorBlock* b) {
            b->fElement = element;
            b->fMargin[TOVA_EDITOR_SIDE_LEFT] = b->fMargin[TOVA_EDITOR_SIDE_RIGHT] = 12;
        });
        Change<TEditorTable>(table, [&](TEditorTable* t) {
            // With 12 pixels of margin on both sides the sum is INT32_MAX + 14, just past what 32
            // bits hold, while the width alone still fits.
            TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_WIDTH, INT32_MAX - 10);
            TEditorTable_SetWord(t, TOVA_EDITOR_TABLE_ALIGN, TOVA_STYLE_ENUM_CENTER);
        });
        TPageEditor_PlaceTableInWrapper(&fEditor, wrapper);
        // The start is the left margin of 12: with no room to share out, centring moves the table
        // neither way.
        EXPECT_EQ(Get<TEditorBlock>(wrapper).fX, 12);
        EXPECT_EQ(Get<TEditorBlock>(wrapper).fWidth, INT32_MAX - 10);
        if (bind == TOVA_EDITOR_BIND_INLINETABLE) {
            // The block around an inline table is sized to fit it with its margins, so here the
            // sum is cut to the largest width. An ordinary table leaves its parent at 301.
            EXPECT_EQ(Get<TEditorBlock>(parent).fSpecifiedWidth, INT32_MAX);
            EXPECT_EQ(Get<TEditorBlock>(parent).fWidth, INT32_MAX);
        } else {
            EXPECT_EQ(Get<TEditorBlock>(parent).fWidth, 301);
        }
        TTree_Remove(&fEditor.fTree, parent);
    }
}

TEST_F(EditorGeometryTest, BlocksPastTheLargestPositionsStayAtTheirEnd)
{
    // A hostile page: blocks of the largest lengths the style sheets keep,
    // running down past the largest position, or up past the smallest on
    // their negative margins.
    constexpr int32_t kLargest = 134217727;
    // Going down, a block and its margin take about four times kLargest, so the fifth passes the
    // largest position. Going up, a block gains one kLargest less its 2 pixels of border, so it
    // takes seventeen to pass the smallest.
    struct Row {
        const char* fName;
        int32_t fMargin, fHeight, fPadding, fCount, fDirection;
    } rows[] = {
        {"down", kLargest, kLargest, kLargest, 6, 1},
        {"up", -kLargest, -1, 0, 20, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        std::vector<tova_pix> blocks;
        for (int32_t i = 0; i < r.fCount; ++i) {
            // A negative margin is given at the top only. With a height of -1 the block is then
            // just its two borders.
            const tova_pix b = Block(fRoot, r.fMargin, r.fMargin > 0 ? r.fMargin : 0, true, r.fHeight);
            SetBox(b, [&](TEditorBlockBoxStyle* s) {
                s->fPadding[TOVA_EDITOR_SIDE_TOP] = s->fPadding[TOVA_EDITOR_SIDE_BOTTOM] = r.fPadding;
            });
            ASSERT_TRUE(TPageEditor_PlaceBlock(&fEditor, b));
            blocks.push_back(b);
        }
        for (size_t i = 1; i < blocks.size(); ++i) {
            SCOPED_TRACE(i);
            // Worked out in 64 bits, because two positions near opposite ends differ by more than
            // 32 bits hold. Equal positions are allowed, as blocks past the end all stop at the
            // same place.
            EXPECT_GE(int64_t(r.fDirection) * (int64_t(Y(blocks[i])) - Y(blocks[i - 1])), 0);
            EXPECT_NE(Y(blocks[i]), INT_MIN);  // the mark of a block not placed yet
        }
        for (tova_pix b : blocks) TTree_Remove(&fEditor.fTree, b);
    }
}

TEST_F(EditorGeometryTest, AnOffsetPastTheLargestPositionStaysAtItsEnd)
{
    const tova_pix outer = Block(fRoot, 0, 0);
    const tova_pix inner = Block(outer, 0, 0);
    // The places are written directly, as offsets near the limit are wanted and not a layout. The
    // sum would be INT_MAX + 90 on both axes.
    Change<TEditorBlock>(outer, [](TEditorBlock* b) { b->fX = b->fY = INT_MAX - 10; });
    Change<TEditorBlock>(inner, [](TEditorBlock* b) { b->fX = b->fY = 100; });
    int32_t x = 0, y = 0;
    TPageEditor_OffsetInFloatBase(&fEditor, inner, &x, &y);
    EXPECT_EQ(x, INT_MAX);
    EXPECT_EQ(y, INT_MAX);
    // A table's own place and its grid's offset inside it, each near the largest.
    tova_pix wrapper = tova_pix_nil, table = tova_pix_nil;
    (void)TableIn301(&wrapper, &table);
    ASSERT_NE(table, tova_pix_nil);
    TPageEditor_SetTableWord(&fEditor, table, TOVA_EDITOR_TABLE_X, INT_MAX - 10);
    TPageEditor_SetTableWord(&fEditor, table, TOVA_EDITOR_TABLE_GRIDX, 100);
    TPageEditor_SetTableWord(&fEditor, table, TOVA_EDITOR_TABLE_Y, INT_MAX - 10);
    TPageEditor_SetTableWord(&fEditor, table, TOVA_EDITOR_TABLE_GRIDY, 100);
    // Both calls expect the same values. Without the reset the second check would pass on what the
    // first call left behind.
    x = y = 0;
    TPageEditor_OffsetInFloatBase(&fEditor, table, &x, &y);
    EXPECT_EQ(x, INT_MAX);
    EXPECT_EQ(y, INT_MAX);
}

// An open mark keeps where its inline's content starts inside the edges, the
// size of an atomic inline's content (none counts 0) and that size with all edges.
TEST_F(EditorGeometryTest, AnOpenMarkKeepsItsInlinesExtents)
{
    const tova_pix paragraph = TPageEditor_NewParagraph(&fEditor, fRoot, tova_pix_nil);
    const tova_pix inline_item = TEditorItem_NewInline(&fEditor);
    const tova_pix open = TPageEditor_NewOpenInline(&fEditor, paragraph, tova_pix_nil, inline_item);
    ASSERT_NE(open, tova_pix_nil);
    // The extents are left, top, width, height, outer width and outer height. The left edges add
    // up to 6, the right ones to 24, the top ones to 15 and the bottom ones to 33. Without an
    // atomic size the outer box is 30 by 48; with 40 by 30 inside it is 70 by 78.
    struct Row {
        int32_t fAtomicWidth, fAtomicHeight;
        TEditorInlineExtents fExpected;
    } const rows[] = {
        {-1, -1, {1 + 2 + 3, 4 + 5 + 6, 0, 0, 6 + 7 + 8 + 9, 15 + 10 + 11 + 12}},
        {40, 30, {6, 15, 40, 30, 6 + 24 + 40, 15 + 33 + 30}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fAtomicWidth);
        TEditorInlineStyle style;
        TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &style, TOVA_EDITOR_STYLEEX_INLINE);
        const int32_t left = TOVA_EDITOR_SIDE_LEFT, top = TOVA_EDITOR_SIDE_TOP;
        const int32_t right = TOVA_EDITOR_SIDE_RIGHT, bottom = TOVA_EDITOR_SIDE_BOTTOM;
        // The twelve values all differ, and so do the sums of the four sides, so taking a wrong
        // side or leaving out an edge changes a result.
        style.fMargin[left] = 1, style.fBorderWidth[left] = 2, style.fPadding[left] = 3;
        style.fMargin[top] = 4, style.fBorderWidth[top] = 5, style.fPadding[top] = 6;
        style.fMargin[right] = 7, style.fBorderWidth[right] = 8, style.fPadding[right] = 9;
        style.fMargin[bottom] = 10, style.fBorderWidth[bottom] = 11, style.fPadding[bottom] = 12;
        style.fAtomicWidth = row.fAtomicWidth;
        style.fAtomicHeight = row.fAtomicHeight;
        // Both rows use the same inline, so the second one starts from the handle the first one
        // stored.
        tova_pix field = Get<TEditorInline>(inline_item).fInlineStyle;
        ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &style));
        Change<TEditorInline>(inline_item, [&](TEditorInline* i) { i->fInlineStyle = field; });
        // Called after the new style is attached, since the extents are worked out from the
        // inline's style and kept in the open mark. A later change of style does not reach them
        // until this runs again.
        TPageEditor_InitInlineExtents(&fEditor, open);
        const TEditorInlineExtents x = Get<TEditorOpenInline>(open).fExtents;
        EXPECT_EQ(x.fLeft, row.fExpected.fLeft);
        EXPECT_EQ(x.fTop, row.fExpected.fTop);
        EXPECT_EQ(x.fWidth, row.fExpected.fWidth);
        EXPECT_EQ(x.fHeight, row.fExpected.fHeight);
        EXPECT_EQ(x.fOuterWidth, row.fExpected.fOuterWidth);
        EXPECT_EQ(x.fOuterHeight, row.fExpected.fOuterHeight);
    }
}

}  // namespace
