// Layout drawing against a recording display: the stacking order of a context, clips restored after
// their blocks, decoration geometry, text contrast and selected text.
#include <climits>
#include <algorithm>
#include <cstdio>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/layout/tests/editor_draw_support.h"

namespace {

std::string Hex(uint32_t color)
{
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%06X", color);
    return buffer;
}

bool Same(const TRect& a, const TRect& b) { return TRect_IsEqual(&a, &b) != tova_false; }

std::string Show(const TRect& r)
{
    return "(" + std::to_string(r.fX) + "," + std::to_string(r.fY) + "," + std::to_string(r.fWidth) + "," +
           std::to_string(r.fHeight) + ")";
}

// The fills and texts of a pass, in order: "fill 111111", "text ab".
std::vector<std::string> Painted(const RecordingDisplay& display)
{
    std::vector<std::string> out;
    for (const DrawCall& c : display.fCalls) {
        if (c.fWhat == "fill") out.push_back("fill " + Hex(c.fColor));
        if (c.fWhat == "text") out.push_back("text " + c.fText);
    }
    return out;
}

class DrawOrderTest : public EditorDrawTest {
protected:
    // A float or inline-block layer whose block is painted in its colour; the float's mark placed or not.
    tova_pix Layer(uint32_t kind, TRect at, uint32_t color, bool placed = true)
    {
        const tova_pix layer =
            TPageEditor_NewFloatContext(&fEditor, fContext, 0, TOVA_EDITOR_ZKIND_FLOAT, tova_pix_nil, tova_true);
        const tova_pix base = TPageEditor_NewFloatBase(&fEditor, layer, kind);
        const tova_pix mark = TEditorItem_NewFloatMark(&fEditor, 2);
        Change<TEditorFloatMark>(mark, [&](TEditorFloatMark* m) { m->fWord = placed ? TOVA_EDITOR_FLOATMARK_ADDED : 0; });
        Change<TEditorFloatBase>(base, [&](TEditorFloatBase* f) {
            f->fX = at.fX;
            f->fY = at.fY;
            f->fMark = mark;
        });
        Background(Block(base, TRect{0, 0, at.fWidth, at.fHeight}), color);
        return layer;
    }
};

TEST_F(DrawOrderTest, AContextPaintsItsBoxLowerContextsBlocksFloatsTextInlineBlocksAndUpperContexts)
{
    Background(fRoot, 0x111111);
    // Made out of painting order: the tree keeps contexts in painting order, the walk the rest.
    ContextBlock(1, {0, 110, 100, 20}, 0x666666);
    ContextBlock(0, {0, 140, 100, 20}, 0x888888);
    Layer(TOVA_EDITOR_FLOATBASE_ISINLINEBLOCK, {150, 40, 50, 20}, 0x555555);
    Background(Block(fRoot, {0, 50, 100, 20}), 0x333333);
    Layer(TOVA_EDITOR_FLOATBASE_ISFLOAT, {150, 0, 50, 20}, 0x444444);
    ContextBlock(-1, {0, 80, 100, 20}, 0x222222);
    Layer(TOVA_EDITOR_FLOATBASE_ISFLOAT, {150, 70, 50, 20}, 0x777777, false);
    Paragraph(fRoot, "ab", nullptr, 140);

    EXPECT_NE(Draw(), 0);
    const std::vector<std::string> expected = {"fill 111111", "fill 222222", "fill 333333", "fill 444444",
                                               "text ab",     "fill 555555", "fill 888888", "fill 666666"};
    EXPECT_EQ(Painted(fDisplay), expected) << "a float not yet placed by the line wrapper is not painted";
    ASSERT_FALSE(fDisplay.fCalls.empty());
    EXPECT_EQ(fDisplay.fCalls.back().fWhat, "after") << "the display's hook comes last";
    EXPECT_TRUE(Same(fDisplay.fCalls.back().fRect, TRect{0, 0, 240, 320})) << "nil draws the whole view";

    // The float layer and the positioned block move with the page.
    const auto fills = fDisplay.Of("fill");
    EXPECT_TRUE(Same(fills[3].fRect, TRect{150, 0, 50, 20})) << Show(fills[3].fRect);
    fLayout.fScrollY = 10;
    Draw();
    EXPECT_TRUE(Same(fDisplay.Of("fill")[3].fRect, TRect{150, 0, 50, 10})) << "cut at the view's top";
    EXPECT_TRUE(Same(fDisplay.Of("fill")[1].fRect, TRect{0, 70, 100, 20})) << Show(fDisplay.Of("fill")[1].fRect);
}

TEST_F(DrawOrderTest, AFixedBoxStandsInTheViewWhileThePageScrolls)
{
    Background(Block(fRoot, {40, 50, 100, 20}), 0x333333);
    Layer(TOVA_EDITOR_FLOATBASE_HASFIXEDPOS, {150, 40, 50, 20}, 0x888888);
    struct Row {
        const char* fName;
        int32_t fScrollX, fScrollY;
    };
    for (const Row& row : {Row{"unscrolled", 0, 0}, Row{"scrolled down", 0, 30}, Row{"scrolled across", 20, 0}}) {
        SCOPED_TRACE(row.fName);
        fLayout.fScrollX = row.fScrollX;
        fLayout.fScrollY = row.fScrollY;
        Draw();
        const auto fills = fDisplay.Of("fill");
        ASSERT_EQ(Painted(fDisplay), std::vector<std::string>({"fill 333333", "fill 888888"}));
        EXPECT_TRUE(Same(fills[0].fRect, TRect{40 - row.fScrollX, 50 - row.fScrollY, 100, 20})) << Show(fills[0].fRect);
        EXPECT_TRUE(Same(fills[1].fRect, TRect{150, 40, 50, 20})) << Show(fills[1].fRect);
    }
}

TEST_F(DrawOrderTest, BlocksOutsideTheRectangleAreCulledAndNothingIsDrawnWithoutADisplay)
{
    Background(Block(fRoot, {0, 50, 100, 20}), 0x333333);
    Background(Block(fRoot, {0, 150, 100, 20}), 0x444444);
    const TRect top{0, 0, 240, 100};
    Draw(&top);
    EXPECT_EQ(Painted(fDisplay), std::vector<std::string>{"fill 333333"});

    fBrowser->fAWSDisplay[0] = nullptr;
    EXPECT_EQ(Draw(), 0);
    EXPECT_TRUE(fDisplay.fCalls.empty());
}

TEST_F(DrawOrderTest, BackgroundsTheCanvasTookArePaintedOnceByTheCanvas)
{
    fLayout.fCanvasColor = 0xAAAAAA;
    Change<TEditorBlock>(fRoot, [](TEditorBlock* b) { b->fBlockFlag |= TOVA_EDITOR_BLOCK_CANVAS_BACKGROUND; });
    Background(fRoot, 0xAAAAAA);
    const tova_pix body = Block(fRoot, {0, 0, 240, 100}, TOVA_EDITOR_BOX_DISPLAY_BLOCK,
                                TOVA_EDITOR_BLOCK_BACKGROUND_ON_CANVAS);
    Background(body, 0xAAAAAA);
    Background(Block(body, {0, 10, 100, 20}), 0xDDDDDD);
    Draw();
    EXPECT_EQ(Painted(fDisplay), std::vector<std::string>({"fill AAAAAA", "fill DDDDDD"}));
}

TEST_F(EditorDrawTest, ClippedBlocksPutThePaneClipBackWhenTheyAreLeft)
{
    struct Row {
        const char* fName;
        bool fCSSClip;
        std::vector<TRect> fClips;  // the clips set by one pass over the block, in order
        TRect fTextClip;
    } rows[] = {
        {"hidden overflow", false, {{10, 20, 40, 20}, {0, 0, 1000, 1000}}, {10, 20, 40, 20}},
        {"a CSS clip and hidden overflow",
         true,
         {{10, 20, 30, 20}, {10, 20, 30, 20}, {10, 20, 30, 20}, {0, 0, 1000, 1000}},
         {10, 20, 30, 20}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Rebuild();
        const tova_pix clipped =
            Block(fRoot, {10, 20, 40, 20}, TOVA_EDITOR_BOX_DISPLAY_BLOCK, TOVA_EDITOR_BLOCK_OVERFLOW_CLIPPED);
        if (row.fCSSClip) {
            Change<TEditorBlock>(clipped, [](TEditorBlock* b) {
                b->fBlockFlag |= TOVA_EDITOR_BLOCK_BFCROOT | TOVA_EDITOR_BLOCK_HAS_CLIP;
            });
            StyleBlock(clipped, [](TEditorBlockExStyle* ex) {
                ex->fClip[TOVA_EDITOR_SIDE_TOP] = INT_MIN;
                ex->fClip[TOVA_EDITOR_SIDE_LEFT] = INT_MIN;
                ex->fClip[TOVA_EDITOR_SIDE_RIGHT] = 30;
                ex->fClip[TOVA_EDITOR_SIDE_BOTTOM] = INT_MAX;
            });
        }
        Paragraph(clipped, "abcdefghij", nullptr, 0, 200);
        const tova_pix after = Block(fRoot, {10, 60, 100, 20});
        Paragraph(after, "zz");
        Draw();
        std::vector<TRect> clips;
        for (const DrawCall& c : fDisplay.Of("clip")) clips.push_back(c.fRect);
        // The block-box pass and the content pass each push and pop.
        std::vector<TRect> expected = row.fClips;
        expected.insert(expected.end(), row.fClips.begin(), row.fClips.end());
        ASSERT_EQ(clips.size(), expected.size());
        for (size_t i = 0; i < clips.size(); ++i) EXPECT_TRUE(Same(clips[i], expected[i])) << i << Show(clips[i]);
        const auto texts = fDisplay.Of("text");
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_TRUE(Same(texts[0].fClip, row.fTextClip)) << "the wide text is cut at the padding box";
        EXPECT_TRUE(Same(texts[1].fClip, TRect{0, 0, 1000, 1000})) << "the next block draws unclipped";
    }
}

TEST_F(EditorDrawTest, DecorationsLieAtTheirPlacesInTheFragment)
{
    struct Row {
        const char* fName;
        int32_t fHeight;
        std::vector<std::string> fCalls;  // what is painted and where, y relative to the fragment
    } rows[] = {
        {"height 10", 10, {"fill 9+1", "fill 0+1", "text 0+10", "fill 4+1"}},
        {"height 24", 24, {"fill 22+2", "fill 0+2", "text 0+24", "fill 11+2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Rebuild();
        fTextHeight = row.fHeight;
        const tova_pix block = Block(fRoot, {0, 30, 200, 40});
        constexpr uint32_t kAll =
            TOVA_STYLE_TEXTDECOR_UNDERLINE | TOVA_STYLE_TEXTDECOR_OVERLINE | TOVA_STYLE_TEXTDECOR_LINETHROUGH;
        SetTextColor(block, 0x000000, kAll, 0x000000);
        StyleInlineBox(Get<TEditorBlock>(block).fInline, [](TEditorInlineBoxStyle* box) {
            box->fOverlineColor = 0x000000;
            box->fLineThroughColor = 0x000000;
        });
        Paragraph(block, "abc");
        Draw();
        std::vector<std::string> got;
        for (const DrawCall& c : fDisplay.fCalls) {
            if (c.fWhat != "fill" && c.fWhat != "text") continue;
            EXPECT_EQ(c.fRect.fX, 0);
            EXPECT_EQ(c.fRect.fWidth, 30);
            got.push_back(c.fWhat + " " + std::to_string(c.fRect.fY - 30) + "+" + std::to_string(c.fRect.fHeight));
        }
        EXPECT_EQ(got, row.fCalls);
    }
}

TEST_F(EditorDrawTest, TextTooCloseToItsBackdropTurnsBlackOrWhite)
{
    struct Row {
        const char* fName;
        int32_t fMinimum;
        uint32_t fColor, fBackdrop, fExpected;
    } rows[] = {
        {"dark grey on black at 50", 50, 0x202020, 0x000000, 0xFFFFFF},
        {"dark grey on black at 30", 30, 0x202020, 0x000000, 0x202020},
        {"dark grey on black, contrast off", 0, 0x202020, 0x000000, 0x202020},
        {"light grey on white at 50", 50, 0xE0E0E0, 0xFFFFFF, 0x000000},
        {"no colour stays none", 50, TOVA_STYLE_COLOR_TRANSPARENT, 0x000000, TOVA_STYLE_COLOR_TRANSPARENT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        fPane.fPage.fMinTextContrast = row.fMinimum;
        EXPECT_EQ(TPageEditor_AdjustTextContrast(&fEditor, row.fColor, row.fBackdrop), row.fExpected);
    }

    // Through a fragment whose inline box puts it on black.
    fPane.fPage.fMinTextContrast = 50;
    const tova_pix block = Block(fRoot, {0, 0, 200, 20});
    SetTextColor(block, 0x202020);
    StyleInlineBox(Get<TEditorBlock>(block).fInline, [](TEditorInlineBoxStyle* box) { box->fBackdropColor = 0; });
    Paragraph(block, "ab");
    Draw();
    ASSERT_EQ(fDisplay.Of("text").size(), 1u);
    EXPECT_EQ(fDisplay.Of("text")[0].fColor, 0xFFFFFFu);
}

TEST_F(EditorDrawTest, ASelectionInsideAFragmentSplitsItIntoSegments)
{
    struct Row {
        const char* fName;
        int32_t fAnchor, fFocus;  // offsets into "abcdef"
        std::vector<std::string> fCalls;
    } rows[] = {
        {"from the middle to the middle", 1, 4,
         {"text a (0,0,10,10) 000000", "fill (10,0,30,10) 800000", "text bcd (10,0,30,10) FFFFFF",
          "text ef (40,0,20,10) 000000"}},
        {"backwards gives the same", 4, 1,
         {"text a (0,0,10,10) 000000", "fill (10,0,30,10) 800000", "text bcd (10,0,30,10) FFFFFF",
          "text ef (40,0,20,10) 000000"}},
        {"the whole fragment: one segment", 0, 6, {"fill (0,0,60,10) 800000", "text abcdef (0,0,60,10) FFFFFF"}},
        {"to the end", 2, 6,
         {"text ab (0,0,20,10) 000000", "fill (20,0,40,10) 800000", "text cdef (20,0,40,10) FFFFFF"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Rebuild();
        tova_pix text = tova_pix_nil;
        SetTextColor(fRoot, 0x000000);
        Paragraph(fRoot, "abcdef", &text);
        const int32_t start = Get<TEditorText>(text).fStart;
        fEditor.fSelection[0] = TPageEditorSelectionEnd{text, {TOVA_DOWN, start + row.fAnchor}};
        fEditor.fSelection[1] = TPageEditorSelectionEnd{text, {TOVA_DOWN, start + row.fFocus}};
        Draw();
        std::vector<std::string> got;
        for (const DrawCall& c : fDisplay.fCalls) {
            if (c.fWhat == "fill") got.push_back("fill " + Show(c.fRect) + " " + Hex(c.fColor));
            if (c.fWhat == "text") got.push_back("text " + c.fText + " " + Show(c.fRect) + " " + Hex(c.fColor));
        }
        EXPECT_EQ(got, row.fCalls);
    }
}

TEST_F(EditorDrawTest, ASelectionEndingBeforeThePassShowsNothingSelected)
{
    tova_pix first = tova_pix_nil, second = tova_pix_nil;
    const tova_pix earlier = Block(fRoot, {0, 0, 200, 20});
    SetTextColor(earlier, 0x000000);
    Paragraph(earlier, "ab", &first);
    const tova_pix later = Block(fRoot, {0, 40, 200, 20}, TOVA_EDITOR_BOX_DISPLAY_BLOCK, TOVA_EDITOR_BLOCK_HASCONTEXT);
    SetTextColor(later, 0x000000);
    Paragraph(later, "cd", &second);
    ASSERT_NE(TPageEditor_NewBlockContext(&fEditor, fContext, 1, TOVA_EDITOR_ZKIND_INDEX, tova_pix_nil, tova_true, later),
              tova_pix_nil);
    const int32_t start = Get<TEditorText>(first).fStart;
    fEditor.fSelection[0] = TPageEditorSelectionEnd{first, {TOVA_DOWN, start}};
    fEditor.fSelection[1] = TPageEditorSelectionEnd{first, {TOVA_DOWN, start + 2}};
    Draw();
    const auto texts = fDisplay.Of("text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].fColor, 0xFFFFFFu) << "the earlier text is selected";
    EXPECT_EQ(texts[1].fText, "cd");
    EXPECT_EQ(texts[1].fColor, 0x000000u) << "the later context's pass starts after the selection";
}

TEST_F(DrawOrderTest, AContextDeeperThanTheCommonChainIsPaintedWhereItLies)
{
    // 300 blocks, each one pixel below its parent's top: the chain to the root outgrows its first array.
    tova_pix parent = fRoot;
    for (int32_t i = 0; i < 300; ++i) parent = Block(parent, {0, 1, 200, 300});
    ContextBlock(1, {0, 0, 10, 10}, 0xABCDEF);
    // ContextBlock hangs its block under the root: move it to the bottom of the nest.
    const tova_pix deep = TTree_LastChild(&fEditor.fTree, fRoot);
    TTree_Unchain(&fEditor.fTree, deep);
    TTree_ChainChildAfter(&fEditor.fTree, parent, tova_pix_nil, deep);
    Draw();
    const auto fills = fDisplay.Of("fill");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_TRUE(Same(fills[0].fRect, TRect{0, 300, 10, 10})) << Show(fills[0].fRect);
}

// With no float layer between them, a context of z-index 0 still stands
// over the flow's blocks, not under them.
TEST_F(DrawOrderTest, AContextOfZIndexZeroIsPaintedOverTheFlowWithoutFloats)
{
    Background(fRoot, 0x111111);
    ContextBlock(0, {0, 50, 100, 20}, 0x888888);
    Background(Block(fRoot, {0, 50, 100, 20}), 0x333333);
    Draw();
    EXPECT_EQ(Painted(fDisplay), (std::vector<std::string>{"fill 111111", "fill 333333", "fill 888888"}));
}

// Where only a context below the normal flow lies under the point, the
// search reaches it; one above the flow is found before the flow's blocks.
TEST_F(DrawOrderTest, APointFindsTheContextsBelowAndAboveTheFlow)
{
    const tova_pix below = ContextBlock(-1, {0, 210, 100, 20}, 0x222222);
    const tova_pix above = ContextBlock(1, {0, 50, 100, 20}, 0x666666);
    Block(fRoot, {0, 50, 100, 20});
    EXPECT_EQ(TPageEditor_FindItemAt(&fEditor, 10, 215, nullptr), below);
    EXPECT_EQ(TPageEditor_FindItemAt(&fEditor, 10, 55, nullptr), above);
}

// Each float's layer inside the last one's, all at the page's corner: a
// hostile page's nest, far deeper than a small stack would hold one frame a
// level. The blocks from the outermost.
class DeepLayersTest : public DrawOrderTest {
protected:
    static constexpr int32_t kDepth = 4000;
    void SetUp() override
    {
        DrawOrderTest::SetUp();
        tova_pix context = fContext;
        for (int32_t i = 0; i < kDepth; ++i) {
            const tova_pix layer =
                TPageEditor_NewFloatContext(&fEditor, context, 0, TOVA_EDITOR_ZKIND_FLOAT, tova_pix_nil, tova_true);
            const tova_pix base = TPageEditor_NewFloatBase(&fEditor, layer, TOVA_EDITOR_FLOATBASE_ISFLOAT);
            const tova_pix mark = TEditorItem_NewFloatMark(&fEditor, 2);
            ASSERT_TRUE(layer && base && mark) << i;
            Change<TEditorFloatMark>(mark, [&](TEditorFloatMark* m) { m->fWord = TOVA_EDITOR_FLOATMARK_ADDED; });
            Change<TEditorFloatBase>(base, [&](TEditorFloatBase* f) { f->fMark = mark; });
            fBlocks.push_back(Block(base, TRect{0, 0, 20, 20}));
            context = layer;
        }
    }
    std::vector<tova_pix> fBlocks;
};

TEST_F(DeepLayersTest, AreAllPaintedInOrder)
{
    Background(fBlocks[0], 0x111111);
    Background(fBlocks[kDepth / 2], 0x222222);
    Background(fBlocks[kDepth - 1], 0x333333);
    OnSmallStack([&] { Draw(); });
    EXPECT_EQ(Painted(fDisplay), (std::vector<std::string>{"fill 111111", "fill 222222", "fill 333333"}));
}

// What a page that took the whole tank, as one cut for memory does, shows:
// the outer boxes of a nest, and a box of the flow in a context of its own.
tova_bool TankFull() { return tova_true; }

TEST_F(DeepLayersTest, AFullTankStillPaintsTheOuterBoxes)
{
    Background(fBlocks[0], 0x111111);
    Background(fBlocks[10], 0x222222);
    Background(fBlocks[kDepth - 1], 0x333333);
    tova_std_memory_debug_set_fail_proc(TankFull);
    OnSmallStack([&] { Draw(); });
    tova_std_memory_debug_set_fail_proc(nullptr);
    EXPECT_EQ(Painted(fDisplay), (std::vector<std::string>{"fill 111111", "fill 222222"}))
        << "only the boxes deep in the nest need memory of their own";
}

TEST_F(DrawOrderTest, AFullTankStillPaintsAContextInTheFlow)
{
    ContextBlock(1, {0, 110, 100, 20}, 0x666666);
    tova_std_memory_debug_set_fail_proc(TankFull);
    Draw();
    tova_std_memory_debug_set_fail_proc(nullptr);
    EXPECT_EQ(Painted(fDisplay), std::vector<std::string>{"fill 666666"});
}

TEST_F(DeepLayersTest, TheTopmostIsFoundUnderThePoint)
{
    tova_pix found = tova_pix_nil;
    OnSmallStack([&] { found = TPageEditor_FindItemAt(&fEditor, 5, 5, nullptr); });
    EXPECT_EQ(found, fBlocks.back());
}

// A nest of positioned boxes, each placed from a block of the one around it
// and standing in from it, one of them clipping what overflows it. Each
// box's context lies in the one before, or, as boxes that make no stacking
// context of their own, all lie in the root's.
class PlacedNestTest : public DrawOrderTest {
protected:
    // kOwnFlow's box alone formats within the flow around it.
    static constexpr int32_t kDepth = 6, kStep = 10, kSize = 100, kClipping = 2, kOwnFlow = 4;
    void SetUp() override
    {
        DrawOrderTest::SetUp();
        Build(false);
    }
    void Build(bool one_context)
    {
        fBlocks.clear();
        tova_pix context = fContext, from = fRoot;
        for (int32_t i = 0; i < kDepth; ++i) {
            const tova_pix layer =
                TPageEditor_NewFloatContext(&fEditor, context, 0, TOVA_EDITOR_ZKIND_FLOAT, tova_pix_nil, tova_true);
            const tova_pix base = TPageEditor_NewFloatBase(&fEditor, layer, TOVA_EDITOR_FLOATBASE_ISABSOLUTE);
            ASSERT_TRUE(layer && base) << i;
            Change<TEditorFloatBase>(base, [&](TEditorFloatBase* f) { f->fCoordRelativeTo = from; });
            // The others each a box of its own formatting, as floats and positioned boxes are.
            const uint32_t flags = (i == kOwnFlow ? 0u : uint32_t(TOVA_EDITOR_BLOCK_BFCROOT)) |
                                   (i == kClipping ? uint32_t(TOVA_EDITOR_BLOCK_OVERFLOW_CLIPPED) : 0u);
            from = Block(base, TRect{kStep, kStep, kSize, kSize}, TOVA_EDITOR_BOX_DISPLAY_BLOCK, flags);
            fBlocks.push_back(from);
            if (!one_context) context = layer;
        }
    }
    // Where a pass places the box of a level on the page.
    static TRect Box(int32_t i) { return TRect{kStep * (i + 1), kStep * (i + 1), kSize, kSize}; }
    static bool Holds(const TRect& r, int32_t x, int32_t y)
    {
        return x >= r.fX && x < r.fX + r.fWidth && y >= r.fY && y < r.fY + r.fHeight;
    }
    std::vector<tova_pix> fBlocks;
};

// The box under each point of a grid is the innermost whose box holds it,
// unless the clipping box around it leaves the point out; a box of the
// flow around it is met by its own context past the clip.
TEST_F(PlacedNestTest, TheInnermostBoxUnderEachPointIsFoundWhereNoBoxAroundItClips)
{
    for (int32_t y = 0; y < 190; y += 15)
        for (int32_t x = 0; x < 190; x += 15) {
            int32_t expected = -1;
            for (int32_t i = 0; i < kDepth; ++i) {
                const bool clipped = i > kClipping && i != kOwnFlow && !Holds(Box(kClipping), x, y);
                if (!clipped && Holds(Box(i), x, y)) expected = i;
            }
            const tova_pix found = TPageEditor_FindItemAt(&fEditor, x, y, nullptr);
            const auto at = std::find(fBlocks.begin(), fBlocks.end(), found);
            const int32_t got = at == fBlocks.end() ? -1 : int32_t(at - fBlocks.begin());
            EXPECT_EQ(got, expected) << "at " << x << "," << y;
        }
}

// Each box is painted where it stands, those inside the clipping box within it.
TEST_F(PlacedNestTest, EachBoxIsPaintedWhereItStandsWithinTheClippingBoxAroundIt)
{
    for (const bool one_context : {false, true}) {
        SCOPED_TRACE(one_context ? "in one context" : "each in the one before");
        if (one_context) {
            Rebuild();
            Build(true);
        }
        for (int32_t i = 0; i < kDepth; ++i) Background(fBlocks[size_t(i)], 0x100000u * uint32_t(i + 1));
        Draw();
        const auto fills = fDisplay.Of("fill");
        ASSERT_EQ(fills.size(), size_t(kDepth));
        for (int32_t i = 0; i < kDepth; ++i) {
            SCOPED_TRACE(i);
            const auto& fill = fills[size_t(i)];
            EXPECT_EQ(fill.fColor, 0x100000u * uint32_t(i + 1));
            // Inside the clipping box only what lies within it is painted.
            TRect expected = Box(i);
            if (i > kClipping) {
                const TRect clip = Box(kClipping), box = Box(i);
                ASSERT_TRUE(TRect_IntersectRect(&clip, &box, &expected));
            }
            EXPECT_TRUE(Same(fill.fRect, expected)) << Show(fill.fRect);
        }
    }
}

TEST_F(DrawOrderTest, OutOfMemoryLeavesOutWhatNeedsItAndKeepsNothing)
{
    ContextBlock(1, {0, 110, 100, 20}, 0x666666);
    const tova_pix clipped =
        Block(fRoot, {10, 20, 40, 20}, TOVA_EDITOR_BOX_DISPLAY_BLOCK, TOVA_EDITOR_BLOCK_OVERFLOW_CLIPPED);
    Paragraph(clipped, "abcdefghij", nullptr, 0, 200);
    const TTankUsage baseline = TovaTankUsage();
    const int failures = TovaFailEachAllocation([&] { return Draw() != 0; }, [] {},
                                                [&] {
                                                    EXPECT_EQ(fDisplay.fOpen, 0);
                                                    TovaExpectSameUsage(baseline, "after a pass short of memory");
                                                });
    EXPECT_GT(failures, 0) << "the ancestor chain and the clip stack take memory";
    Draw();
    EXPECT_EQ(Painted(fDisplay), (std::vector<std::string>{"text abcdefghij", "fill 666666"}));
    EXPECT_TRUE(Same(fDisplay.Of("text")[0].fClip, TRect{10, 20, 40, 20}));
}

}  // namespace

// ---- Box painting -------------------------------------------------------------------------------

#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_table.h"

namespace {

// A box whose place on the page passes the 32-bit range lies below
// anything a view shows: it is not painted, nor is anything inside it,
// where its place counted round the range would put it over the page's
// top. Each nest of boxes under the root paints its last one in its own
// colour, as do the tables and their cells' blocks; only what lies at the
// top is painted.
TEST_F(DrawOrderTest, ABoxPlacedPastThe32BitRangeIsNotPainted)
{
    const std::vector<TRect> nests[] = {
        // a tall block at the largest place of a tall block
        {{0, 100, 100, INT_MAX}, {0, INT_MAX, 100, INT_MAX}},
        // one inside such a block
        {{0, 100, 100, INT_MAX}, {0, INT_MAX, 100, INT_MAX}, {0, 20, 100, 30}},
        // three tall blocks deep, each short of the largest place
        {{0, INT_MAX - 50, 100, INT_MAX}, {0, INT_MAX - 50, 100, INT_MAX}, {0, 120, 100, 30}},
    };
    uint32_t color = 0x111111;
    for (const std::vector<TRect>& nest : nests) {
        tova_pix parent = fRoot;
        for (const TRect& r : nest) parent = Block(parent, r);
        Background(parent, color);
        color += 0x111111;
    }
    // Tall tables in tall blocks at the page's top, each with a tall cell
    // whose box of the flow holds a tall block: the first table at the
    // largest place, the second at the top with the cell's box there.
    auto table_cell = [&](int32_t table_y, int32_t base_y, uint32_t table_color, uint32_t block_color) {
        const tova_pix table = TPageEditor_NewTable(&fEditor, Block(fRoot, {0, 100, 100, INT_MAX}), tova_pix_nil, 0);
        ASSERT_NE(table, tova_pix_nil);
        const int32_t words[][2] = {{TOVA_EDITOR_TABLE_Y, table_y}, {TOVA_EDITOR_TABLE_WIDTH, 100},
                                    {TOVA_EDITOR_TABLE_HEIGHT, INT_MAX}, {TOVA_EDITOR_TABLE_DRAWNWIDTH, 100},
                                    {TOVA_EDITOR_TABLE_DRAWNHEIGHT, INT_MAX}, {TOVA_EDITOR_TABLE_BGCOLOR, int32_t(table_color)},
                                    {TOVA_EDITOR_TABLE_VISIBILITY, TOVA_STYLE_ENUM_VISIBLE}};
        for (const auto& w : words) TPageEditor_SetTableWord(&fEditor, table, w[0], w[1]);
        const tova_pix row = TPageEditor_NewTableRow(&fEditor, TPageEditor_NewTableBody(&fEditor, table, tova_pix_nil, 0),
                                                     tova_pix_nil, 0);
        const tova_pix cell = TPageEditor_NewTableCell(&fEditor, row, tova_pix_nil, 0);
        ASSERT_NE(cell, tova_pix_nil);
        const int32_t cell_words[][2] = {{TOVA_EDITOR_TCELL_WIDTH, 100}, {TOVA_EDITOR_TCELL_HEIGHT, INT_MAX},
                                         {TOVA_EDITOR_TCELL_FLAGWORD, int32_t(TOVA_EDITOR_TCELL_FLAG_PLACED)}};
        for (const auto& w : cell_words) TPageEditor_SetCellWord(&fEditor, cell, w[0], w[1]);
        const tova_pix base = TPageEditor_NewFloatBase(
            &fEditor, cell, TOVA_EDITOR_FLOATBASE_ISTABLECELL | TOVA_EDITOR_FLOATBASE_ISNORMALFLOW);
        ASSERT_NE(base, tova_pix_nil);
        Change<TEditorFloatBase>(base, [&](TEditorFloatBase* f) { f->fY = base_y; });
        Background(Block(base, {0, 0, 100, INT_MAX}), block_color);
    };
    table_cell(INT_MAX, 0, 0x888888, 0x777777);
    table_cell(0, INT_MAX, 0xFFFFFE, 0x666666);
    Background(Block(fRoot, {0, 0, 100, 20}), 0x999999);
    Draw();
    EXPECT_EQ(Painted(fDisplay), (std::vector<std::string>{"fill FFFFFE", "fill 999999"}));
}

// A block of its own context cut by a CSS clip is found, and its text
// given a position, only within the clip, as it is painted; beside the clip
// the point is the page's.
TEST_F(DrawOrderTest, APointBesideACSSClipFindsNeitherTheBlockNorItsText)
{
    const tova_pix clipped = ContextBlock(1, {0, 50, 100, 20}, 0x666666);
    Change<TEditorBlock>(clipped,
                         [](TEditorBlock* b) { b->fBlockFlag |= TOVA_EDITOR_BLOCK_BFCROOT | TOVA_EDITOR_BLOCK_HAS_CLIP; });
    StyleBlock(clipped, [](TEditorBlockExStyle* ex) {
        ex->fClip[TOVA_EDITOR_SIDE_TOP] = INT_MIN;
        ex->fClip[TOVA_EDITOR_SIDE_LEFT] = INT_MIN;
        ex->fClip[TOVA_EDITOR_SIDE_RIGHT] = 30;
        ex->fClip[TOVA_EDITOR_SIDE_BOTTOM] = INT_MAX;
    });
    tova_pix text = tova_pix_nil;
    Paragraph(clipped, "abcdefghij", &text, 0, 100);
    const tova_pix fragment = TTree_FirstChild(&fEditor.fTree, text);
    const struct {
        int32_t fX;
        bool fInClip;
    } points[] = {{10, true}, {60, false}};
    for (const auto& p : points) {
        SCOPED_TRACE(p.fX);
        const tova_pix found = TPageEditor_FindItemAt(&fEditor, p.fX, 55, nullptr);
        EXPECT_EQ(found == fragment || found == clipped, p.fInClip);
        TEditorLineHit hit{};
        hit.fKind = -1;
        (void)TPageEditor_FindLineAt(&fEditor, fContext, p.fX, 55, &hit);
        EXPECT_EQ(hit.fHitItem == fragment, p.fInClip);
    }
}

// Text far down a tall paragraph far down a tall block lies past the
// 32-bit range, below every view: neither the item search nor the line
// search finds it at the place its offsets give summed round the range,
// at the view's top; the point there is the tall block's.
TEST_F(DrawOrderTest, TextPlacedPastThe32BitRangeIsNotHit)
{
    const tova_pix tall = Block(fRoot, {0, 100, 100, INT_MAX});
    tova_pix text = tova_pix_nil;
    const tova_pix paragraph = Paragraph(tall, "far", &text, INT_MAX);
    Change<TEditorParagraph>(paragraph, [](TEditorParagraph* p) { p->fHeight = INT_MAX; });
    for (tova_pix line = TTree_FirstChild(&fEditor.fTree, Get<TEditorParagraph>(paragraph).fLineRoot); line;
         line = TTree_Next(&fEditor.fTree, line))
        Change<TEditorLine>(line, [](TEditorLine* l) { l->fLine.fY = INT_MAX; });
    for (tova_pix f = TTree_FirstChild(&fEditor.fTree, text); f; f = TTree_Next(&fEditor.fTree, f))
        Change<TEditorTextFragment>(f, [](TEditorTextFragment* t) { t->fLineY = INT_MAX; });
    // Summed round the range the text would stand at 98 to 108.
    EXPECT_EQ(TPageEditor_FindItemAt(&fEditor, 2, 102, nullptr), tall);
    TEditorLineHit hit{};
    hit.fKind = -1;
    (void)TPageEditor_FindLineAt(&fEditor, fContext, 2, 102, &hit);
    EXPECT_EQ(hit.fHitItem, tova_pix_nil);
    EXPECT_EQ(hit.fHitLine, tova_pix_nil);
}

// An outline lies outside its rectangle, the offset away; an inner side
// that collapses stands at its middle.
TEST_F(EditorDrawTest, AnOutlineIsARingOutsideItsRectangle)
{
    constexpr int32_t kReach = INT_MAX / 2;
    struct Row {
        TRect fRect;
        int32_t fWidth, fOffset;
        bool fDrawn;
        TRect fOuter, fInner;
    } rows[] = {
        {{5, 5, 10, 10}, 2, 1, true, {2, 2, 16, 16}, {4, 4, 12, 12}},
        {{10, 10, -4, 6}, 3, 0, true, {7, 7, 2, 12}, {8, 10, 0, 6}},
        {{5, 5, 10, 10}, 0, 1, false, {}, {}},
        {{10, 10, -8, 6}, 3, 0, false, {}, {}},  // nothing left outside
        // Widths and offsets of any length: the ring is measured wide and its
        // edges kept within reach of the view.
        {{5, 5, 10, 10}, INT_MAX, 0, true, {-kReach, -kReach, 2 * kReach, 2 * kReach}, {5, 5, 10, 10}},
        {{5, 5, 10, 10}, 2, -INT_MAX, false, {}, {}},
        {{5, 5, 10, 10}, 2, INT_MAX, false, {}, {}},  // wholly out of reach
        {{5, 5, 10, 10}, INT_MAX, -20, true, {-kReach, -kReach, 2 * kReach, 2 * kReach}, {10, 10, 0, 0}},
    };
    for (const Row& row : rows) {
        fDisplay.fCalls.clear();
        TEditorDrawCookie cookie{};
        cookie.fDrawHandle = TBrowserPane_BeginDraw(&fPane, &fPane.fViewRect);
        TPageEditor_DrawOutline(&fEditor, &cookie, &row.fRect, row.fWidth, 0x112233, TOVA_STYLE_ENUM_SOLID, row.fOffset);
        (void)TBrowserPane_EndDraw(&fPane, cookie.fDrawHandle);
        const std::vector<DrawCall> borders = fDisplay.Of("border");
        ASSERT_EQ(borders.size(), row.fDrawn ? 1u : 0u);
        if (!row.fDrawn) continue;
        EXPECT_TRUE(TRect_IsEqual(&borders[0].fRect, &row.fOuter));
        EXPECT_TRUE(TRect_IsEqual(&borders[0].fInner, &row.fInner));
        EXPECT_EQ(borders[0].fColor, 0x112233u);
    }
}

// A table paints every background (its own, then its cells') before any
// border, so that no cell covers a border; an empty cell that hides its
// borders draws none. Its box and cells stand below the room of a top caption,
// which paints its own background and border in that room.
TEST_F(EditorDrawTest, ATablePaintsAllItsBackgroundsBeforeAnyBorder)
{
    const tova_pix wrapper = Block(fRoot, {0, 0, 200, 100}, TOVA_EDITOR_BOX_DISPLAY_BLOCK);
    const tova_pix table = TPageEditor_NewTable(&fEditor, wrapper, tova_pix_nil, 0);
    ASSERT_NE(table, tova_pix_nil);
    const int32_t words[][2] = {{TOVA_EDITOR_TABLE_X, 10}, {TOVA_EDITOR_TABLE_Y, 5}, {TOVA_EDITOR_TABLE_WIDTH, 100},
                                {TOVA_EDITOR_TABLE_HEIGHT, 52}, {TOVA_EDITOR_TABLE_DRAWNWIDTH, 100},
                                {TOVA_EDITOR_TABLE_DRAWNHEIGHT, 40}, {TOVA_EDITOR_TABLE_GRIDY, 12},
                                {TOVA_EDITOR_TABLE_BGCOLOR, 0x00FF00},
                                {TOVA_EDITOR_TABLE_VISIBILITY, TOVA_STYLE_ENUM_VISIBLE}};
    for (const auto& w : words) TPageEditor_SetTableWord(&fEditor, table, w[0], w[1]);
    for (int32_t side = 0; side < 4; ++side) {
        TPageEditor_SetTableWord(&fEditor, table, TOVA_EDITOR_TABLE_BORDER + side, 2);
        TPageEditor_SetTableWord(&fEditor, table, TOVA_EDITOR_TABLE_BORDERSTYLE + side, TOVA_STYLE_ENUM_SOLID);
    }
    // A top caption in the room above the drawn box, with a background and a border.
    const tova_pix caption = TEditorItem_NewTCaption(&fEditor);
    ASSERT_NE(caption, tova_pix_nil);
    TTree_ChainChildBefore(&fEditor.fTree, table, tova_pix_nil, caption);
    Change<TEditorTCaption>(caption, [](TEditorTCaption* c) {
        *c = TEditorTCaption{c->fHead, 0, -12, 100, 12};
        c->fBack.fColor = 0x0000FF;
        for (int32_t side = 0; side < 4; ++side) {
            c->fBorderWidth[side] = 1;
            c->fBack.fBorderStyle[side] = TOVA_STYLE_ENUM_SOLID;
        }
        c->fVisibility = TOVA_STYLE_ENUM_VISIBLE;
    });
    const tova_pix row = TPageEditor_NewTableRow(&fEditor, TPageEditor_NewTableBody(&fEditor, table, tova_pix_nil, 0),
                                                 tova_pix_nil, 0);
    auto cell = [&](int32_t x, uint32_t flags) {
        const tova_pix c = TPageEditor_NewTableCell(&fEditor, row, tova_pix_nil, 0);
        const int32_t cw[][2] = {{TOVA_EDITOR_TCELL_X, x}, {TOVA_EDITOR_TCELL_Y, 2}, {TOVA_EDITOR_TCELL_WIDTH, 40},
                                 {TOVA_EDITOR_TCELL_HEIGHT, 30}, {TOVA_EDITOR_TCELL_FLAGWORD, int32_t(flags)}};
        for (const auto& w : cw) TPageEditor_SetCellWord(&fEditor, c, w[0], w[1]);
        TEditorCellBoxStyle box;
        TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &box, TOVA_EDITOR_STYLEEX_CELLBOX);
        TEditorCellExStyle ex;
        TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &ex, TOVA_EDITOR_STYLEEX_CELLEX);
        for (int32_t side = 0; side < 4; ++side) {
            box.fBorderWidth[side] = 1;
            ex.fBack.fBorderStyle[side] = TOVA_STYLE_ENUM_INSET;
        }
        ex.fBack.fColor = 0xFF0000;
        tova_pix box_field = tova_pix_nil, ex_field = tova_pix_nil;
        EXPECT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &box_field, &box));
        EXPECT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &ex_field, &ex));
        TPageEditor_SetCellWord(&fEditor, c, TOVA_EDITOR_TCELL_BOXSTYLE, int32_t(uint32_t(box_field)));
        TPageEditor_SetCellWord(&fEditor, c, TOVA_EDITOR_TCELL_EXSTYLE, int32_t(uint32_t(ex_field)));
    };
    cell(4, TOVA_EDITOR_TCELL_FLAG_PLACED);  // an unplaced cell would end the body
    cell(50, 0x20 | 0x80);
    Draw();

    std::vector<std::string> order;
    std::vector<TRect> rects;
    for (const DrawCall& c : fDisplay.fCalls)
        if (c.fWhat == "fill" || c.fWhat == "border") order.push_back(c.fWhat), rects.push_back(c.fRect);
    const std::vector<std::string> expected{"fill", "fill", "fill", "fill", "border", "border", "border"};
    ASSERT_EQ(order, expected);
    const TRect want[] = {{10, 17, 100, 40}, {10, 5, 100, 12},  {14, 19, 40, 30}, {60, 19, 40, 30},
                          {10, 17, 100, 40}, {10, 5, 100, 12}, {14, 19, 40, 30}};
    for (size_t i = 0; i < rects.size(); ++i) EXPECT_TRUE(TRect_IsEqual(&rects[i], &want[i])) << i;
    EXPECT_EQ(fDisplay.Of("fill")[1].fColor, 0x0000FFu);
    EXPECT_EQ(fDisplay.Of("fill")[2].fColor, 0xFF0000u);
    const TRect table_inner{12, 19, 96, 36};
    EXPECT_TRUE(TRect_IsEqual(&fDisplay.Of("border")[0].fInner, &table_inner));
}

}  // namespace

namespace {

// The layout's current-draw rectangles name what a pass paints only while
// it runs; afterwards they are the view again.
TEST_F(EditorDrawTest, TheCurrentDrawRectanglesAreTheViewOutsideAPass)
{
    const TRect part{5, 6, 70, 80};
    fLayout.fCurrentDraw[0] = fLayout.fCurrentDraw[1] = part;
    Draw(&part);
    const TRect view{0, 0, fLayout.fViewWidth, fLayout.fViewHeight};
    EXPECT_TRUE(TRect_IsEqual(&fLayout.fCurrentDraw[0], &view));
    EXPECT_TRUE(TRect_IsEqual(&fLayout.fCurrentDraw[1], &view));
}

}  // namespace

namespace {

// What a block box paints by its record: a block with a record of its own
// paints its colour and its border; the block whose background is the
// canvas's (0x800) paints only its border; one without a record paints nothing.
TEST_F(EditorDrawTest, ABlockPaintsItsOwnBackgroundUnlessTheCanvasHasIt)
{
    struct Row {
        const char* fName;
        bool fRecord;
        uint32_t fFlags;
        std::vector<std::string> fCalls;
    } rows[] = {
        {"own record", true, 0, {"fill", "border"}},
        {"the canvas's background", true, 0x800, {"border"}},
        {"no record", false, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Rebuild();
        const tova_pix block = Block(fRoot, {10, 10, 50, 30}, TOVA_EDITOR_BOX_DISPLAY_BLOCK, row.fFlags);
        if (row.fRecord) {
            StyleBlock(block, [](TEditorBlockExStyle* ex) {
                ex->fBack.fColor = 0x224466;
                for (int32_t side = 0; side < 4; ++side) ex->fBack.fBorderStyle[side] = TOVA_STYLE_ENUM_SOLID;
            });
            TEditorBlockBoxStyle box;
            TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
            for (int32_t side = 0; side < 4; ++side) box.fBorderWidth[side] = 2;
            tova_pix field = tova_pix_nil;
            ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &box));
            Change<TEditorBlock>(block, [&](TEditorBlock* b) { b->fBoxStyle = field; });
        }
        Draw();
        std::vector<std::string> calls;
        for (const DrawCall& c : fDisplay.fCalls)
            if ((c.fWhat == "fill" || c.fWhat == "border") && c.fRect.fX == 10 && c.fRect.fY == 10) calls.push_back(c.fWhat);
        EXPECT_EQ(calls, row.fCalls);
    }
}

}  // namespace

namespace {

TEST_F(DrawOrderTest, ARelativeInlinesContextLiesOverItsParagraphSoItIsNotCulled)
{
    tova_pix text = tova_pix_nil;
    const tova_pix paragraph = Paragraph(fRoot, "ab", &text, 30, 120);
    const tova_pix inline_item = TEditorItem_NewInline(&fEditor);
    const tova_pix context = TPageEditor_NewInlineContext(&fEditor, fContext, 0, TOVA_EDITOR_ZKIND_INDEX, tova_pix_nil,
                                                          tova_true, fRoot, inline_item);
    ASSERT_NE(context, tova_pix_nil);
    const TEditorParagraph p = Get<TEditorParagraph>(paragraph);
    struct Row {
        const char* fName;
        tova_pix fContent;
        TRect fArea;
    };
    for (const Row& row : {Row{"in its paragraph", text, TRect{p.fX, p.fY, p.fWidth, p.fHeight}},
                           Row{"without content", tova_pix_nil, TRect{0, 0, 0, 0}}}) {
        SCOPED_TRACE(row.fName);
        Change<TEditorInline>(inline_item, [&](TEditorInline* i) { i->fContent = row.fContent; });
        const TRect area = TPageEditor_InlineContextArea(&fEditor, context);
        EXPECT_TRUE(Same(area, row.fArea)) << Show(area);
    }
    Change<TEditorParagraph>(paragraph, [](TEditorParagraph* q) { q->fY = INT_MIN; });
    Change<TEditorInline>(inline_item, [&](TEditorInline* i) { i->fContent = text; });
    EXPECT_TRUE(Same(TPageEditor_InlineContextArea(&fEditor, context), TRect{0, 0, 0, 0})) << "a paragraph not placed yet";
}

// The text of a relative inline is searched with its own context, over the
// area that context covers: a point on it finds it, one beside the area
// nothing of it.
TEST_F(DrawOrderTest, ARelativeInlinesTextIsFoundWithinItsContextsArea)
{
    tova_pix text = tova_pix_nil;
    Paragraph(fRoot, "ab", &text, 30, 120);
    const tova_pix inline_item = Get<TEditorText>(text).fInline;
    const tova_pix context = TPageEditor_NewInlineContext(&fEditor, fContext, 1, TOVA_EDITOR_ZKIND_INDEX, tova_pix_nil,
                                                          tova_true, fRoot, inline_item);
    ASSERT_NE(context, tova_pix_nil);
    // The inline's content stands in its paragraph, which gives the area.
    Change<TEditorInline>(inline_item, [&](TEditorInline* i) {
        i->fInlineContext = context;
        i->fContent = text;
    });
    const tova_pix fragment = TTree_FirstChild(&fEditor.fTree, text);
    EXPECT_EQ(TPageEditor_FindItemAt(&fEditor, 5, 32, nullptr), fragment);
    EXPECT_NE(TPageEditor_FindItemAt(&fEditor, 5, 60, nullptr), fragment);
}

}  // namespace
