// Block geometry and float bands: blocks at their margins, replaced edges,
// band splitting, float placement and clearance.
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_geometry.h"

#include "tova/libtova/testing/tova2_testing.h"

#include <climits>
#include <cstring>
#include <vector>

using namespace tova2;

namespace {

// Checks the page editor's block and float band geometry by building small item trees by hand and
// comparing the numbers it stores or returns. The fixture gives each test its own editor with one
// context and one float base, on which the tests hang their blocks and floats. Tests write input
// straight into the item records, call a geometry function, then read fresh copies to see what
// changed. Order matters in many of them, because a placement depends on what is already in the
// tree and on margins and styles set beforehand.
class EditorGeometryTest : public Tova2MemoryTest {
protected:
    // A failed ASSERT here keeps GoogleTest from running the test body, so the tests can use fBase
    // without checking it again. TearDown still runs after such a failure.
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        TPageEditor_Setup(&fEditor, nullptr, nullptr);
        ASSERT_TRUE(TPageEditor_Init(&fEditor));
        fContext = TPageEditor_AppendContext(&fEditor, tova_pix_nil, 0, 0);
        fBase = TPageEditor_AppendFloatBase(&fEditor, fContext);
        ASSERT_NE(fBase, tova_pix_nil);
    }
    void TearDown() override
    {
        // The editor goes down before the base fixture, the reverse of SetUp.
        TPageEditor_Tidy(&fEditor);
        TPageEditor_FreeItemStats(&fEditor);
        Tova2MemoryTest::TearDown();
    }

    // Returns a copy, so the item is unlocked again before the caller looks at it. The copy
    // doesn't follow later changes: read again after each call that may move or resize the item.
    // The type isn't checked against the item, so the caller must name a record that matches its
    // leading bytes.
    template <typename Record>
    Record Read(tova_pix pix)
    {
        Record record;
        std::memcpy(&record, TTree_LockItem(&fEditor.fTree, pix), sizeof(Record));
        TTree_UnlockItem(&fEditor.fTree, pix);
        return record;
    }
    // The record pointer is meant for use inside the callback only, since the item is unlocked as
    // soon as it returns. As with Read, the caller vouches for the record type.
    template <typename Record, typename Change>
    void Edit(tova_pix pix, Change edit)
    {
        edit(static_cast<Record*>(TTree_LockItem(&fEditor.fTree, pix)));
        TTree_UnlockItem(&fEditor.fTree, pix);
    }
    // Writes position and size directly instead of calling a placement function, so a test can
    // start from exact numbers. Margins and box style stay as AppendBlock left them.
    tova_pix Block(tova_pix parent, int32_t y, int32_t height, int32_t width = 0)
    {
        const tova_pix block = TPageEditor_AppendBlock(&fEditor, parent, tova_pix_nil, 0x10);
        Edit<TEditorBlockItem>(block, [&](TEditorBlockItem* r) {
            r->fY = y;
            r->fHeight = height;
            r->fWidth = width;
        });
        return block;
    }
    // Gives the block a box style that differs from the one copied for a nil reference only in its
    // height. The block's own fHeight isn't touched, so a test that needs the two to agree must
    // set it as well.
    void FixHeight(tova_pix block, int32_t height)
    {
        TEditorBlockBoxStyle box;
        TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        box.fHeight = height;
        tova_pix ref = tova_pix_nil;
        TPageEditor_StoreStyleEx(&fEditor, &ref, &box);
        Edit<TEditorBlockItem>(block, [&](TEditorBlockItem* r) { r->fBoxStyle = ref; });
    }
    // A block without an extra info record reads as having no overflow on any side, so tests can
    // compare the fields without first asking whether the record exists.
    TEditorBlockInfoEx Overflow(tova_pix block)
    {
        const tova_pix info = Read<TEditorBlockItem>(block).fInfoEx;
        return info ? Read<TEditorBlockInfoEx>(info) : TEditorBlockInfoEx{0, 0, 0, 0, INT_MAX};
    }
    // Each band as top, height, left, right, sides.
    std::vector<std::vector<int32_t>> Bands()
    {
        std::vector<std::vector<int32_t>> out;
        const tova_pix root = Read<TEditorFloatBaseItem>(fBase).fFloatRoot;
        // The walk follows sibling order and ends at the nil item, so the expected lists below
        // also check that the bands stay sorted from top to bottom.
        for (tova_pix b = TTree_FirstChild(&fEditor.fTree, root); b; b = TTree_Next(&fEditor.fTree, b)) {
            const auto r = Read<TEditorFloatBandItem>(b);
            out.push_back({r.fTop, r.fHeight, r.fLeft, r.fRight, int32_t(r.fFloatSides)});
        }
        return out;
    }

    TPageEditor fEditor{};
    tova_pix fContext = tova_pix_nil;
    tova_pix fBase = tova_pix_nil;
};

// These are the side codes passed in when a float is placed. They differ from the bits stored in a
// band's fFloatSides, where the expected values show 1 for left, 2 for right and 3 for both.
constexpr int32_t kLeft = 2;
constexpr int32_t kRight = 3;

TEST_F(EditorGeometryTest, ALeftFloatSplitsTheOnlyBand)
{
    ASSERT_TRUE(TPageEditor_OccupyBands(&fEditor, fBase, 0, 0, 100, 40, kLeft));
    // The float covers x 0 to 100 and y 0 to 40, so the first band's free span starts at 100. The
    // rest begins at 40 with height -1, which marks the band that has no lower end; INT_MIN and
    // INT_MAX mark sides no float limits.
    const std::vector<std::vector<int32_t>> expected = {{0, 40, 100, INT_MAX, 1}, {40, -1, INT_MIN, INT_MAX, 0}};
    EXPECT_EQ(Bands(), expected);
    // A right float lower down cuts the unbounded band twice.
    ASSERT_TRUE(TPageEditor_OccupyBands(&fEditor, fBase, 250, 60, 50, 20, kRight));
    // The float spans y 60 to 80, so the band from 40 on becomes 40 to 60, 60 to 80 and 80 on.
    // Only the middle piece gets the right limit, which is the float's left edge, 250.
    const std::vector<std::vector<int32_t>> more = {{0, 40, 100, INT_MAX, 1},
                                                    {40, 20, INT_MIN, INT_MAX, 0},
                                                    {60, 20, INT_MIN, 250, 2},
                                                    {80, -1, INT_MIN, INT_MAX, 0}};
    EXPECT_EQ(Bands(), more);
    int32_t left = 0, right = 0;
    // Height 65 falls in the band from 60 to 80. The left side comes back as INT_MIN, so a caller
    // has to clip the span to its own box.
    TPageEditor_BandSpanAt(&fEditor, fBase, 65, &left, &right);
    EXPECT_EQ(left, INT_MIN);
    EXPECT_EQ(right, 250);
    // A float over whole bands marks each of them.
    ASSERT_TRUE(TPageEditor_OccupyBands(&fEditor, fBase, 0, 0, 120, 80, kLeft));
    // The float ends at 80, where a band already ends, so nothing is split. The left limit of the
    // first band moves from 100 to 120, and the third keeps its right limit of 250 while gaining
    // the left one, giving sides 3.
    const std::vector<std::vector<int32_t>> over = {{0, 40, 120, INT_MAX, 1},
                                                    {40, 20, 120, INT_MAX, 1},
                                                    {60, 20, 120, 250, 3},
                                                    {80, -1, INT_MIN, INT_MAX, 0}};
    EXPECT_EQ(Bands(), over);
}

TEST_F(EditorGeometryTest, ClearanceLooksOnlyAtTheSidesAsked)
{
    ASSERT_TRUE(TPageEditor_OccupyBands(&fEditor, fBase, 200, 10, 100, 40, kRight));
    // The right float covers y 10 to 50. The result is a distance down from y, not a position:
    // clearing both sides from 20 gives 50 - 20 = 30. Clearing the left finds no float, and from
    // 60 the float is already passed, so both give 0.
    struct Case {
        int32_t clear, y, below;
    } cases[] = {
        {TOVA_STYLE_ENUM_LEFT, 0, 0},  {TOVA_STYLE_ENUM_RIGHT, 0, 50}, {TOVA_STYLE_ENUM_BOTH, 20, 30},
        {TOVA_STYLE_ENUM_NONE, 0, 0},  {TOVA_STYLE_ENUM_RIGHT, 60, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPageEditor_ClearanceBelow(&fEditor, fBase, c.y, c.clear), c.below) << c.clear << " " << c.y;
}

TEST_F(EditorGeometryTest, FloatsGoToTheFirstBandWideEnough)
{
    ASSERT_TRUE(TPageEditor_OccupyBands(&fEditor, fBase, 0, 0, 200, 30, kLeft));
    // Beside the float the span runs from 200 to 300, so a right float of 80 lands at 300 - 80 =
    // 220. One of 150 doesn't fit in those 100 and drops to 30. One of 400 fits nowhere and stays
    // at x 0 in the last band, even as a right float, instead of going to -100. An exact fit stays
    // beside the float but still sets the flag.
    struct Case {
        int32_t width, side, clear;
        int32_t x, y;
        tova_bool too_wide;
    } cases[] = {
        {100, kLeft, TOVA_STYLE_ENUM_NONE, 200, 0, 1},   // exactly as wide as the span
        {80, kRight, TOVA_STYLE_ENUM_NONE, 220, 0, 0},
        {150, kLeft, TOVA_STYLE_ENUM_NONE, 0, 30, 0},    // moves below the float
        {400, kRight, TOVA_STYLE_ENUM_NONE, 0, 30, 1},   // the last band, and too wide
        {50, kLeft, TOVA_STYLE_ENUM_LEFT, 0, 30, 0},     // cleared first
    };
    for (const Case& c : cases) {
        // The cases share one set of bands, so they rely on PlaceFloat only choosing a position
        // and not occupying it; otherwise the first case would push the second one down.
        int32_t rect[4] = {-1, 0, c.width, 10};
        // Starts at a value that is neither true nor false, so a call that never writes the flag
        // fails the comparison.
        tova_bool too_wide = 2;
        TPageEditor_PlaceFloat(&fEditor, fBase, 0, 300, rect, c.side, c.clear, &too_wide);
        EXPECT_EQ(rect[0], c.x) << c.width;
        EXPECT_EQ(rect[1], c.y) << c.width;
        EXPECT_EQ(too_wide, c.too_wide) << c.width;
    }
    int32_t left = 0, right = 0;
    // From 10 the next band starts at 30, hence 20. That band has no floats, so the span is just
    // the limits passed in, 5 and 290. From 35 there is no further band, which is reported as 0.
    EXPECT_EQ(TPageEditor_NextBandSpan(&fEditor, fBase, 10, 5, 290, &left, &right), 20);
    EXPECT_EQ(left, 5);
    EXPECT_EQ(right, 290);
    EXPECT_EQ(TPageEditor_NextBandSpan(&fEditor, fBase, 35, 5, 290, &left, &right), 0);
}

TEST_F(EditorGeometryTest, ABlockAtItsMarginsTakesItsBordersAndPaddings)
{
    TEditorBlockBoxStyle box;
    TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    // Each side gets its own width, so a mixed-up side changes the sums. The expected totals take
    // indexes 1 and 3 for the width and 0 and 2 for the height, which is the order top, right,
    // bottom, left.
    for (int32_t side = 0; side < 4; ++side) {
        box.fBorderWidth[side] = side + 1;
        box.fPadding[side] = 10 * (side + 1);
    }
    // In the second case content width and height are -1, meaning not set, and count as 0: only
    // the edges remain, 2 + 4 + 20 + 40 = 66 and 1 + 3 + 10 + 30 = 44.
    struct Case {
        int32_t content_width, height, width_out, height_out;
    } cases[] = {{100, 50, 2 + 4 + 20 + 40 + 100, 1 + 3 + 10 + 30 + 50}, {-1, -1, 66, 44}};
    for (const Case& c : cases) {
        box.fHeight = c.height;
        tova_pix ref = tova_pix_nil;
        TPageEditor_StoreStyleEx(&fEditor, &ref, &box);
        const tova_pix block = TPageEditor_AppendBlock(&fEditor, fBase, tova_pix_nil, 0x11);
        Edit<TEditorBlockItem>(block, [&](TEditorBlockItem* r) {
            r->fBoxStyle = ref;
            r->fContentWidth = c.content_width;
            r->fMarginLeft = 7;
            r->fMarginTop = 9;
        });
        TPageEditor_PlaceAtMargins(&fEditor, block);
        const auto r = Read<TEditorBlockItem>(block);
        EXPECT_EQ(r.fX, 7);
        EXPECT_EQ(r.fY, 9);
        EXPECT_EQ(r.fWidth, c.width_out);
        EXPECT_EQ(r.fHeight, c.height_out);
    }
}

TEST_F(EditorGeometryTest, ReplacedItemsTakeTheirInlinesEdges)
{
    TEditorInlineStyle style;
    TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &style, TOVA_EDITOR_STYLEEX_INLINE);
    // Every value is a different power of two, so a wrong sum shows exactly which margin, border
    // or padding was missed or taken twice.
    for (int32_t side = 0; side < 4; ++side) {
        style.fMargin[side] = 1 << side;
        style.fBorderWidth[side] = 16 << side;
        style.fPadding[side] = 256 << side;
    }
    style.fWidth = 40;
    style.fHeight = -1;
    tova_pix ref = tova_pix_nil;
    TPageEditor_StoreStyleEx(&fEditor, &ref, &style);
    const tova_pix inline_pix = TPageEditor_NewChildInline(&fEditor, tova_pix_nil, tova_pix_nil);
    Edit<TEditorInlineItem>(inline_pix, [&](TEditorInlineItem* r) { r->fStyle = ref; });
    const tova_pix image = TPageEditor_CreateImageItem(&fEditor, inline_pix, 3);
    TPageEditor_SetReplacedEdges(&fEditor, image);
    const auto w = Read<TEditorImageItem>(image).fReplaced;
    EXPECT_EQ(w.fEdgeLeft, 8 + 128 + 2048);
    EXPECT_EQ(w.fEdgeTop, 1 + 16 + 256);
    EXPECT_EQ(w.fContentWidth, 40);
    // The style's height of -1 becomes 0, not a negative size that would shrink the outer
    // rectangle below.
    EXPECT_EQ(w.fContentHeight, 0);
    // The outer size is both edges plus the content: 546 on the right, 2184 on the left and 40
    // make 2770. The height is 1092 + 273 with no content, 1365.
    EXPECT_EQ(w.fRect[2], 2 + 32 + 512 + w.fEdgeLeft + 40);
    EXPECT_EQ(w.fRect[3], 4 + 64 + 1024 + w.fEdgeTop);
    // Frames, inputs and embeds begin with the same words.
    const tova_pix others[] = {TPageEditor_CreateIFrameItem(&fEditor, inline_pix, nullptr),
                               TPageEditor_CreateInputItem(&fEditor, inline_pix, 4),
                               TPageEditor_CreateEmbedItem(&fEditor, inline_pix, 5)};
    for (tova_pix other : others) {
        TPageEditor_SetReplacedEdges(&fEditor, other);
        // Reads just the leading part of three different records. This holds only while each of
        // them keeps the replaced words directly after its header.
        struct Replaced {
            TEditorItemHeader fHeader;
            TEditorReplacedWords fWords;
        };
        EXPECT_EQ(Read<Replaced>(other).fWords.fRect[2], w.fRect[2]);
    }
}

TEST_F(EditorGeometryTest, CaptionAndCellBlocksStartAtTheirFloatBase)
{
    const tova_pix block = TPageEditor_AppendBlock(&fEditor, fBase, tova_pix_nil, 0x70);
    Edit<TEditorBlockItem>(block, [](TEditorBlockItem* r) {
        // Values that placement has to overwrite: position and height go back to 0, and the width
        // is taken from the content width, 77.
        r->fX = r->fY = r->fHeight = 5;
        r->fContentWidth = 77;
    });
    TPageEditor_PlaceCellBlock(&fEditor, block);
    const auto r = Read<TEditorBlockItem>(block);
    EXPECT_EQ((std::vector<int32_t>{r.fX, r.fY, r.fWidth, r.fHeight}), (std::vector<int32_t>{0, 0, 77, 0}));
    // Collects assertions from here on, so the cell placement above isn't covered by it. The same
    // block is then passed as a caption, which its type doesn't allow.
    TovaExpectAsserts asserts;
    TPageEditor_PlaceCaptionBlock(&fEditor, block);
    EXPECT_TRUE(asserts.Saw("TOVA_EDITOR_TYPEID_TCAPTION"));
}

TEST_F(EditorGeometryTest, ParagraphsWithoutLinesAndMarkerOnlyParagraphs)
{
    const tova_pix block = TPageEditor_AppendBlock(&fEditor, fBase, tova_pix_nil, 0x10);
    const tova_pix para = TPageEditor_AppendParagraph(&fEditor, block, tova_pix_nil);
    EXPECT_TRUE(TPageEditor_ParagraphHasNoLines(&fEditor, para));
    const tova_pix line = TPageEditor_CreateLineItem(&fEditor, nullptr);
    // Even a line without content counts: the paragraph has lines as soon as one is chained under
    // its line root.
    TTree_ChainChildBefore(&fEditor.fTree, Read<TEditorParagraphItem>(para).fLineRoot, tova_pix_nil, line);
    EXPECT_FALSE(TPageEditor_ParagraphHasNoLines(&fEditor, para));
    const tova_pix marker = TPageEditor_AppendSymbolMarker(&fEditor, para, tova_pix_nil, tova_pix_nil,
                                                           TOVA_STYLE_ENUM_DISC, TOVA_STYLE_ENUM_OUTSIDE, 1);
    // The line added above is still there, so an empty line doesn't stop a paragraph from being
    // marker-only.
    EXPECT_TRUE(TPageEditor_IsMarkerOnlyParagraph(&fEditor, para));
    // Nothing but the marker's position changes, so it alone turns the answer to false: the marker
    // has to be an outside one.
    Edit<TEditorSymbolMarkerItem>(marker, [](TEditorSymbolMarkerItem* r) { r->fListStylePosition = 0; });
    EXPECT_FALSE(TPageEditor_IsMarkerOnlyParagraph(&fEditor, para));
}

TEST_F(EditorGeometryTest, ChangesTravelUpToTheFloatBase)
{
    const tova_pix outer = Block(fBase, 0, 0, 200);
    const tova_pix middle = Block(outer, 4, 0, 300);
    Edit<TEditorBlockItem>(middle, [](TEditorBlockItem* r) {
        r->fBlockFlag |= TOVA_EDITOR_BLOCK_AUTOWIDTH;
        r->fX = 6;
    });
    const tova_pix inner = Block(middle, 10, 30);
    // Passes a height change of 30 and a horizontal reach from -5 to 350, measured in the parent's
    // coordinates. Middle grows to inner's bottom, 10 + 30 = 40, and its automatic width widens
    // from 300 to 350, leaving only the 5 on the left as overflow.
    TPageEditor_PropagateExtents(&fEditor, inner, 30, -5, 350);
    const auto m = Read<TEditorBlockItem>(middle);
    EXPECT_EQ(m.fHeight, 40);
    EXPECT_EQ(m.fWidth, 350);
    EXPECT_EQ(Overflow(middle).fOverflowLeft, 5);
    // Each level adds the child's offset. Outer's height is 4 + 40 = 44. Its width of 200 isn't
    // automatic, so the right reach of 6 + 350 = 356 overflows by 156, while the left reach of -5
    // + 6 = 1 lies inside.
    EXPECT_EQ(Read<TEditorBlockItem>(outer).fHeight, 44);
    EXPECT_EQ(Overflow(outer).fOverflowRight, 156);
    EXPECT_EQ(Overflow(outer).fOverflowLeft, 0);

    // A block of a fixed height keeps it and stops the height change.
    FixHeight(middle, 20);
    // The style only fixes the height for later changes, so the stored height is brought into line
    // by hand.
    Edit<TEditorBlockItem>(middle, [](TEditorBlockItem* r) { r->fHeight = 20; });
    Edit<TEditorBlockItem>(inner, [](TEditorBlockItem* r) { r->fHeight = 70; });
    TPageEditor_PropagateExtents(&fEditor, inner, 40, 0, 0);
    EXPECT_EQ(Read<TEditorBlockItem>(middle).fHeight, 20);
    EXPECT_EQ(Read<TEditorBlockItem>(outer).fHeight, 44);
    // What reaches below it is its overflow, and its parent's.
    TPageEditor_PropagateOverflowBottom(&fEditor, inner);
    // Inner ends at 10 + 70 = 80 in middle, 60 below its height of 20. In outer that is 4 + 80 =
    // 84, 40 below its height of 44.
    EXPECT_EQ(Overflow(middle).fOverflowBottom, 60);
    EXPECT_EQ(Overflow(outer).fOverflowBottom, 40);
}

TEST_F(EditorGeometryTest, TheContentBottomIsTheLowestChildBeforeAnAbsoluteMark)
{
    const tova_pix empty = Block(fBase, 0, 0);
    // Children without height don't count, even at 10 and 20, so the block still has no content
    // bottom.
    Block(empty, 10, 0);
    Block(empty, 20, 0);
    EXPECT_EQ(TPageEditor_ContentBottom(&fEditor, empty), 0);
    const tova_pix block = Block(fBase, 0, 0);
    Block(block, 0, 50);
    const tova_pix para = TPageEditor_AppendParagraph(&fEditor, block, tova_pix_nil);
    Edit<TEditorParagraphItem>(para, [](TEditorParagraphItem* r) {
        r->fY = 50;
        r->fHeight = 12;
    });
    EXPECT_EQ(TPageEditor_ContentBottom(&fEditor, block), 62);
    // Where the mark goes decides the result: placed with the paragraph as reference it leaves 62,
    // while the one appended with nil below brings it to 0 although both children keep their
    // sizes.
    TPageEditor_AppendAbsoluteMark(&fEditor, block, para);
    EXPECT_EQ(TPageEditor_ContentBottom(&fEditor, block), 62);
    TPageEditor_AppendAbsoluteMark(&fEditor, block, tova_pix_nil);
    EXPECT_EQ(TPageEditor_ContentBottom(&fEditor, block), 0);
}

TEST_F(EditorGeometryTest, CuttingABandOutsideItIsReported)
{
    ASSERT_TRUE(TPageEditor_OccupyBands(&fEditor, fBase, 0, 0, 100, 40, kLeft));
    const tova_pix first = TTree_FirstChild(&fEditor.fTree, Read<TEditorFloatBaseItem>(fBase).fFloatRoot);
    // The band covers 0 to 40 and a cut must fall strictly inside it. Both ends are refused, since
    // a cut there would leave a piece with no height.
    struct Case {
        int32_t y;
        const char* expression;
    } cases[] = {{40, "in_y < band1->fTop + band1->fHeight"}, {0, "band1->fTop < in_y"}};
    for (const Case& c : cases) {
        TovaExpectAsserts asserts;
        TPageEditor_SplitBand(&fEditor, first, c.y);
        EXPECT_EQ(asserts.Count(), 1u) << c.y;
        EXPECT_TRUE(asserts.Saw(c.expression)) << c.y;
    }
}

TEST_F(EditorGeometryTest, MarginsOfNeighbouringBlocksCollapse)
{
    // Two positive margins give the larger, 30. Mixed signs add up, -5 + 20 = 15. Two negative
    // ones give the one further from zero, -10, so the blocks overlap.
    struct Case {
        int32_t bottom_margin, top_margin, gap;
    } cases[] = {{30, 20, 30}, {-5, 20, 15}, {-5, -10, -10}};
    for (const Case& c : cases) {
        // Each case gets its own root block, removed at the end, so its blocks can't affect the
        // next case.
        const tova_pix root = TPageEditor_AppendBlock(&fEditor, fBase, tova_pix_nil, 0x40);
        // Margins are set before PlaceBlock, which needs them, and the block is placed before its
        // paragraph exists. Text is imitated by a chained line and a height, which
        // PropagateExtents then carries up into the block.
        auto place = [&](int32_t top, int32_t bottom, int32_t text_height) {
            const tova_pix block = TPageEditor_AppendBlock(&fEditor, root, tova_pix_nil, 0x10);
            Edit<TEditorBlockItem>(block, [&](TEditorBlockItem* r) {
                r->fMarginTop = top;
                r->fMarginBottom = bottom;
            });
            TPageEditor_PlaceBlock(&fEditor, block);
            const tova_pix para = TPageEditor_AppendParagraph(&fEditor, block, tova_pix_nil);
            TPageEditor_PlaceParagraph(&fEditor, para);
            if (text_height > 0) {
                const tova_pix line = TPageEditor_CreateLineItem(&fEditor, nullptr);
                TTree_ChainChildBefore(&fEditor.fTree, Read<TEditorParagraphItem>(para).fLineRoot, tova_pix_nil, line);
                Edit<TEditorParagraphItem>(para, [&](TEditorParagraphItem* r) { r->fHeight = text_height; });
                TPageEditor_PropagateExtents(&fEditor, para, text_height, 0, -1);
            }
            return block;
        };
        const tova_pix first = place(0, c.bottom_margin, 40);
        const tova_pix second = place(c.top_margin, 0, 0);
        const auto a = Read<TEditorBlockItem>(first);
        // The first block ends at 40 without its bottom margin, so the whole gap shows up in the
        // second block's position: 40 + 15 = 55 for margins -5 and 20.
        EXPECT_EQ(a.fY + a.fHeight, 40) << c.top_margin;
        EXPECT_EQ(Read<TEditorBlockItem>(second).fY, 40 + c.gap) << c.top_margin;
        TTree_Remove(&fEditor.fTree, root);
    }
}

TEST_F(EditorGeometryTest, AFirstParagraphStartsInsideTheBordersAndPaddings)
{
    TEditorBlockBoxStyle box;
    TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    box.fBorderWidth[TOVA_STYLE_TOP] = 2;
    box.fPadding[TOVA_STYLE_TOP] = 3;
    box.fBorderWidth[TOVA_STYLE_LEFT] = 4;
    tova_pix ref = tova_pix_nil;
    TPageEditor_StoreStyleEx(&fEditor, &ref, &box);
    const tova_pix root = TPageEditor_AppendBlock(&fEditor, fBase, tova_pix_nil, 0x40);
    const tova_pix block = TPageEditor_AppendBlock(&fEditor, root, tova_pix_nil, 0x10);
    Edit<TEditorBlockItem>(block, [&](TEditorBlockItem* r) {
        r->fBoxStyle = ref;
        // The margin stays outside the block: it moves fY to 8 but isn't part of the height, which
        // is border 2 plus padding 3 while there is no content.
        r->fMarginTop = 8;
        r->fContentWidth = 100;
    });
    TPageEditor_PlaceBlock(&fEditor, block);
    const auto placed = Read<TEditorBlockItem>(block);
    EXPECT_EQ(placed.fY, 8);  // its margin against the root block's content top
    EXPECT_EQ(placed.fWidth, 104);
    EXPECT_EQ(placed.fHeight, 5);
    const tova_pix para = TPageEditor_AppendParagraph(&fEditor, block, tova_pix_nil);
    TPageEditor_PlaceParagraph(&fEditor, para);
    const auto p = Read<TEditorParagraphItem>(para);
    // The paragraph's position is relative to its block, so the block's own 8 doesn't appear: it
    // starts at 2 + 3 = 5 down and 4 across, and takes the full content width.
    EXPECT_EQ(p.fY, 5);
    EXPECT_EQ(p.fX, 4);
    EXPECT_EQ(p.fWidth, 100);
}

TEST_F(EditorGeometryTest, LinesRunBetweenTheFloatsInsideTheContentBox)
{
    ASSERT_TRUE(TPageEditor_OccupyBands(&fEditor, fBase, 0, 0, 80, 30, kLeft));
    ASSERT_TRUE(TPageEditor_OccupyBands(&fEditor, fBase, 150, 0, 100, 50, kRight));
    const tova_pix block = Block(fBase, 10, 100, 200);
    Edit<TEditorBlockItem>(block, [](TEditorBlockItem* r) { r->fX = 20; });
    // Heights and results are relative to the block, which sits at 20, 10 in the float base. At 0
    // the base height is 10, beside both floats: 80 - 20 = 60 and 150 - 20 = 130. At 30 the left
    // float has ended, and at 40 the right one has too, leaving the full width of 200.
    struct Case {
        int32_t y, left, right;
    } cases[] = {{0, 60, 130}, {30, 0, 130}, {40, 0, 200}};
    for (const Case& c : cases) {
        int32_t left = 0, right = 0;
        TPageEditor_LineSpanAt(&fEditor, block, c.y, &left, &right);
        EXPECT_EQ(left, c.left) << c.y;
        EXPECT_EQ(right, c.right) << c.y;
    }
    // A float wider than the block leaves an empty span at its left end.
    ASSERT_TRUE(TPageEditor_OccupyBands(&fEditor, fBase, 0, 60, 260, 10, kLeft));
    int32_t left = 0, right = 0;
    // Base height 65 meets the new float, whose right edge is 260 - 20 = 240 in the block, past
    // its width of 200. The right end is raised to match, so the span is empty and never negative.
    TPageEditor_LineSpanAt(&fEditor, block, 55, &left, &right);
    EXPECT_EQ(left, 240);
    EXPECT_EQ(right, 240);
}

TEST_F(EditorGeometryTest, ABlockStartsBelowWhatComesBeforeIt)
{
    TEditorBlockBoxStyle parent_box;
    TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &parent_box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    parent_box.fBorderWidth[TOVA_STYLE_TOP] = 1;
    parent_box.fPadding[TOVA_STYLE_TOP] = 2;
    const tova_pix parent = Block(fBase, 0, 0);
    // Asks where a block would start from what stands before it in the parent. The block's own fY
    // is ignored, and y starts at -1 so that a call that doesn't write it is noticed.
    auto top = [&](tova_pix block) {
        int32_t y = -1;
        EXPECT_FALSE(TPageEditor_BlockTop(&fEditor, block, TOVA_STYLE_ENUM_NONE, parent, &parent_box, &y));
        return y;
    };
    const tova_pix first = Block(parent, 7, 20);
    // With nothing before it the block starts inside the parent's edges, border 1 plus padding 2.
    // These come from the box passed in, not from the parent's record.
    EXPECT_EQ(top(first), 3);
    TPageEditor_InsertFloatBase(&fEditor, parent, tova_pix_nil);
    const tova_pix second = Block(parent, 0, 0);
    // The float base in between is passed over: the position follows the first block's bottom, 7 +
    // 20 = 27, plus the parent's edges.
    EXPECT_EQ(top(second), 3 + 27);
    const tova_pix para = TPageEditor_AppendParagraph(&fEditor, parent, tova_pix_nil);
    Edit<TEditorParagraphItem>(para, [](TEditorParagraphItem* r) {
        r->fY = 40;
        r->fHeight = 5;
    });
    EXPECT_EQ(top(Block(parent, 0, 0)), 3 + 45);
    TPageEditor_AppendAbsoluteMark(&fEditor, parent, tova_pix_nil);
    // The paragraph and blocks are still there, but the absolute mark just before the new block
    // hides them, so it starts at the parent's content top again.
    EXPECT_EQ(top(Block(parent, 0, 0)), 3);
}

}  // namespace
