// Drawing a laid-out page against a host display that records what it was
// asked, and the point queries over the same page. Paragraphs are wrapped
// by the line code: the stand-in depot gives every byte 8 pixels of the
// 16-pixel font used here.
#include "tova/libwww/layout/tests/tova_editor_draw_fixture.h"

namespace {

// The page of the first tests: a bordered box with a paragraph of a square
// marker, an underlined inline box over two lines and an image.
class EditorDrawPageTest : public EditorDrawTest {
protected:
    void SetUp() override
    {
        EditorDrawTest::SetUp();
        fBox = Block(fRoot, TRect{10, 20, 100, 80});
        SetBorder(fBox, 2);
        EditBlockEx(fBox, [](TEditorBlockExStyle* s) {
            s->fBack.fBackgroundColor = 0x00FF00;
            for (uint32_t& c : s->fBack.fBorderColor)
                c = 0xFF0000;
        });
        // The border is 2 wide, so this puts the paragraph at 12,22 on the page. At 8 pixels a
        // byte "ab cd" alone fills the width of 40, so the marker before it forces a break at the
        // space.
        fPara = Paragraph(fBox, 2, 2, 40);
        const tova_pix marker_inline = NewInline(fRootInline, 0x0000AA);
        const tova_pix marker = TPageEditor_AppendSymbolMarker(E(), fPara, tova_pix_nil, marker_inline,
                                                               TOVA_STYLE_ENUM_SQUARE, TOVA_STYLE_ENUM_INSIDE, 1);
        // The marker's size is written by hand before Wrap, which then places the text 10 pixels
        // into the first line, at 22.
        Edit<TEditorSymbolMarkerItem>(marker, [](TEditorSymbolMarkerItem* r) {
            r->fRect[2] = 6;
            r->fRect[3] = 6;
        });
        fLink = NewInline(fRootInline, 0x112233, 0x445566, TOVA_STYLE_TEXTDECOR_UNDERLINE);
        EditInlineBox(fLink, [](TEditorInlineBoxStyle* s) { s->fBack.fBackgroundColor = 0xEEEEEE; });
        // Items are laid out in the order they are appended, so the open and close items must
        // enclose the link's text; the image after them lies outside the link.
        TPageEditor_AppendOpenInline(E(), fPara, tova_pix_nil, fLink);
        Text(fPara, "ab cd", fLink);
        TPageEditor_AppendCloseInline(E(), fPara, tova_pix_nil, fLink);
        Image(fPara, 7);
        Wrap(fPara);
    }
    tova_pix fBox = tova_pix_nil;
    tova_pix fPara = tova_pix_nil;
    tova_pix fLink = tova_pix_nil;
};

TEST_F(EditorDrawPageTest, APageDrawsItsBoxesLinesMarkersAndImageInPaintOrder)
{
    Draw();
    // The lines start at 22 and 22 + 16 = 38. The marker sits at 22 + 13 = 35, and the underlines
    // take the last of the 16 rows, at 37 and 53. For the shape, the number after # is the marker
    // kind.
    const std::vector<std::string> expected = {
        "fill 0,0,240,320 #ffffff",  // the canvas
        "fill 10,20,100,80 #ff00",   // the box and its border
        "polygon 10,20,100,80",
        "shape 12,35,6,6 #70",       // the square marker on the first line's baseline
        "text 22,22,16,16 #112233 'ab'",
        "fill 22,37,16,1 #445566",   // its underline on the bottom row
        "fill 12,38,16,16 #eeeeee",  // the inline box's background carried to the second line
        "text 12,38,16,16 #112233 'cd'",
        "fill 12,53,16,1 #445566",
        "image 28,38,10,10",
    };
    EXPECT_EQ(Drawn(), expected);
}

TEST_F(EditorDrawPageTest, OnlyWhatMeetsTheDamagedRectangleIsDrawn)
{
    // The rectangle covers rows 40 to 59. The first line ends at 38 and is left out, while the
    // second spans 38 to 54 and meets it. Text keeps its full rectangle, but the picture loses its
    // top two rows: 38 to 48 becomes 40 to 48.
    const TRect damaged{0, 40, 240, 20};
    Draw(&damaged);
    const std::vector<std::string> expected = {
        "fill 0,40,240,20 #ffffff", "fill 10,20,100,80 #ff00",       "polygon 10,20,100,80",
        "fill 12,38,16,16 #eeeeee", "text 12,38,16,16 #112233 'cd'", "fill 12,53,16,1 #445566",
        "image 28,40,10,8",  // the display cuts the picture to the rectangle
    };
    EXPECT_EQ(Drawn(), expected) << "the first line and the marker lie above the rectangle";
    // The box ends at 20 + 80 = 100, so nothing but the canvas is left to paint here.
    const TRect below{0, 150, 240, 20};
    Draw(&below);
    EXPECT_EQ(Drawn(), std::vector<std::string>{"fill 0,150,240,20 #ffffff"}) << "the box ends above it";
    // Read from gCalls rather than Drawn, which would drop the clips this check is about.
    EXPECT_EQ(Show(gCalls.front()), "clip 0,150,240,20") << "the host draws only into the rectangle";
    EXPECT_EQ(Show(gCalls.back()), "clip 0,0,240,320") << "and is given the view back";
}

TEST_F(EditorDrawPageTest, ScrollingMovesWhatIsDrawn)
{
    // The box stands at 20 on the page, so it is drawn at 20 - 16 = 4. No new wrap is needed, as
    // scrolling leaves the layout alone.
    L().fScrollY = 16;
    Draw();
    ASSERT_GE(Drawn().size(), 2u);
    EXPECT_EQ(Drawn()[1], "fill 10,4,100,80 #ff00");
}

TEST_F(EditorDrawPageTest, ATreeWithoutARootContextDrawsNothing)
{
    // The top item is now a block instead of a context. Draw empties gCalls first, so an empty
    // list means that this draw asked the host for nothing.
    E()->fTopItem = fBox;
    Draw();
    EXPECT_TRUE(gCalls.empty());
    E()->fTopItem = tova_pix_nil;
    Draw();
    EXPECT_TRUE(gCalls.empty()) << "not even a clip";
}

TEST_F(EditorDrawPageTest, TheFocusedLinkIsHighlightedAndBlinkingTextHidesInTheOffPhase)
{
    struct Case {
        const char* fName;
        uint32_t fDecor;
        bool fOffPhase;
        std::vector<std::string> fSecondLine;
    };
    // The underline flag stays in each case because the link still has an underline colour, and
    // one without the other is reported as a broken invariant.
    const uint32_t under = TOVA_STYLE_TEXTDECOR_UNDERLINE;
    const std::vector<Case> cases = {
        {"focused link", under | TOVA_STYLE_TEXTDECOR_FOCUSLINK, false,
         {"fill 12,38,16,16 #ff", "text 12,38,16,16 #ffffff 'cd'", "fill 12,53,16,1 #ffffff"}},
        {"blinking, off phase", under | TOVA_STYLE_TEXTDECOR_BLINK, true, {}},
        {"blinking, on phase", under | TOVA_STYLE_TEXTDECOR_BLINK, false,
         {"text 12,38,16,16 #112233 'cd'", "fill 12,53,16,1 #445566"}},
        {"blinking over", under | TOVA_STYLE_TEXTDECOR_BLINK | TOVA_STYLE_TEXTDECOR_BLINKDONE, true,
         {"text 12,38,16,16 #112233 'cd'", "fill 12,53,16,1 #445566"}},
    };
    // Just the rectangle of 'cd'. The first line ends at 38 and the image begins at 28, so neither
    // meets it.
    const TRect second_line{12, 38, 16, 16};
    for (const Case& c : cases) {
        Edit<TEditorInlineItem>(fLink, [&](TEditorInlineItem* r) { r->fDisplayStyle[2] = int32_t(c.fDecor); });
        // Without a background of its own, the link's only fills are the focus highlight and the
        // underline.
        EditInlineBox(fLink, [](TEditorInlineBoxStyle* s) { s->fBack.fBackgroundColor = TOVA_STYLE_NO_COLOR; });
        // The phase bit is cleared and then set as the case asks, so no case depends on the one
        // before it.
        fPane->fPageDepot.fFlag = (fPane->fPageDepot.fFlag & ~TOVA_DEPOT_BLINK_PHASE) | (c.fOffPhase ? uint32_t(TOVA_DEPOT_BLINK_PHASE) : 0u);
        Draw(&second_line);
        std::vector<std::string> texts;
        const std::vector<std::string> drawn = Drawn();
        // The canvas fill has to be skipped by position: it covers the damaged rectangle,
        // 12,38,16,16, and would otherwise match the search as if it belonged to the link.
        for (const std::string& line : std::vector<std::string>(drawn.begin() + 1, drawn.end()))  // past the canvas
            if (line.find("12,38") != std::string::npos || line.find("12,53") != std::string::npos)
                texts.push_back(line);
        EXPECT_EQ(texts, c.fSecondLine) << c.fName;
    }
}

TEST_F(EditorDrawPageTest, AnInlineBoxOnOneLineDrawsItsBackgroundAndBorderInsideItsMargin)
{
    tova_pix open = tova_pix_nil, close = tova_pix_nil;
    // Appending did not keep these two items, so they are looked up again among the paragraph's
    // children by their type.
    for (tova_pix p = TTree_FirstChild(&E()->fTree, fPara); p; p = TTree_Next(&E()->fTree, p)) {
        if (TPageEditor_ItemTypeID(E(), p) == TOVA_EDITOR_TYPEID_OPENINLINE)
            open = p;
        if (TPageEditor_ItemTypeID(E(), p) == TOVA_EDITOR_TYPEID_CLOSEINLINE)
            close = p;
    }
    ASSERT_NE(open, tova_pix_nil);
    ASSERT_NE(close, tova_pix_nil);
    // These fields are layout results, overwritten after the wrap in SetUp. The box starts 10
    // pixels into the line, is 5 wide itself, and ends at 40 on the line.
    Edit<TEditorOpenInlineItem>(open, [&](TEditorOpenInlineItem* r) {
        r->fRect[0] = 10;
        r->fRect[1] = 0;
        r->fRect[2] = 5;
        r->fRect[3] = 16;
        r->fCloseInline = close;
        r->fBoxEndX = 40;
    });
    Edit<TEditorCloseInlineItem>(close, [](TEditorCloseInlineItem* r) { r->fBoxStartX = INT_MAX; });
    // Margin and border widths belong to the inline style, not to the box style that holds the
    // background. The paragraph is not wrapped again, so the positions set above stay.
    tova_pix ref = Read<TEditorInlineItem>(fLink).fStyle;
    EditStyle<TEditorInlineStyle>(&ref, TOVA_EDITOR_STYLEEX_INLINE, [](TEditorInlineStyle* st) {
        st->fMargin[TOVA_STYLE_LEFT] = 2;
        for (int32_t& w : st->fBorderWidth)
            w = 1;
    });
    Edit<TEditorInlineItem>(fLink, [&](TEditorInlineItem* r) { r->fStyle = ref; });
    const TRect first_line{0, 22, 240, 16};
    Draw(&first_line);
    const std::vector<std::string> drawn = Drawn();
    // The box runs from its left margin to where it ends on the line.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "fill 24,22,28,16 #eeeeee"), drawn.end());
    // The border goes to the same rectangle as the background, so its 1 pixel lies inside the box
    // and does not widen it.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "polygon 24,22,28,16"), drawn.end());
    // Without a box end the box keeps its own width.
    Edit<TEditorOpenInlineItem>(open, [&](TEditorOpenInlineItem* r) { r->fBoxEndX = INT_MIN; });
    Draw(&first_line);
    const std::vector<std::string> own = Drawn();
    // The item's own width of 5 less the margin of 2 leaves 3.
    EXPECT_NE(std::find(own.begin(), own.end(), "fill 24,22,3,16 #eeeeee"), own.end());
}

TEST_F(EditorDrawPageTest, OverlineAndLineThroughDrawOnTheTopRowAndTheMiddle)
{
    // The colours of these two lines come from the box style, while the underline's comes from the
    // second display slot of the inline.
    EditInlineBox(fLink, [](TEditorInlineBoxStyle* s) {
        s->fBack.fBackgroundColor = TOVA_STYLE_NO_COLOR;
        s->fOverlineColor = 0x0000AA;
        s->fLineThroughColor = 0x0000BB;
    });
    Edit<TEditorInlineItem>(fLink, [](TEditorInlineItem* r) {
        // The new decoration flags hold no underline, so the underline colour has to go as well.
        r->fDisplayStyle[1] = int32_t(TOVA_STYLE_NO_COLOR);
        r->fDisplayStyle[2] = int32_t(TOVA_STYLE_TEXTDECOR_OVERLINE | TOVA_STYLE_TEXTDECOR_LINETHROUGH);
    });
    const TRect second_line{0, 38, 240, 16};
    Draw(&second_line);
    const std::vector<std::string> drawn = Drawn();
    // The second line's top is 38. The overline takes that row, and the line-through lies half of
    // 16 further down, at 46. Both come after the text and so lie over it.
    const std::vector<std::string> expected = {"text 12,38,16,16 #112233 'cd'", "fill 12,38,16,1 #aa",
                                               "fill 12,46,16,1 #bb"};
    const auto at = std::find(drawn.begin(), drawn.end(), expected[0]);
    ASSERT_NE(at, drawn.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 3), expected);
}

TEST_F(EditorDrawPageTest, AHiddenInlineBoxDrawsNothingOfItsText)
{
    // The link holds the page's only text and the marker is a symbol, so any text call at all
    // would have come from the hidden box.
    EditInlineBox(fLink, [](TEditorInlineBoxStyle* s) { s->fVisibility = TOVA_STYLE_ENUM_HIDDEN; });
    Draw();
    for (const Call& c : gCalls)
        EXPECT_NE(c.fName, "text") << Show(c);
}

class EditorDrawContextTest : public EditorDrawTest {
protected:
    // Appends a context of the given z with its own float base and one coloured block. It does not
    // sort: a context that should paint below the root content has to be moved in the tree by the
    // test.
    tova_pix Context(int32_t z, TRect r, uint32_t color, tova_pix* out_block = nullptr)
    {
        const tova_pix context = TPageEditor_AppendContext(E(), fContext, z, 0);
        const tova_pix base = TPageEditor_AppendFloatBase(E(), context);
        const tova_pix block = Block(base, r);
        EditBlockEx(block, [&](TEditorBlockExStyle* s) { s->fBack.fBackgroundColor = color; });
        if (out_block)
            *out_block = block;
        return context;
    }
    // The fill colours in painting order, starting with the white canvas, so each block can be
    // told by its colour alone.
    std::vector<uint32_t> Fills()
    {
        std::vector<uint32_t> out;
        for (const Call& c : gCalls)
            if (c.fName == "fill")
                out.push_back(c.fColor);
        return out;
    }
};

TEST_F(EditorDrawContextTest, ContextsPaintByZOrderAroundTheRootContent)
{
    const tova_pix own = Block(fRoot, TRect{0, 0, 50, 50});
    EditBlockEx(own, [](TEditorBlockExStyle* s) { s->fBack.fBackgroundColor = 0x000002; });
    tova_pix above = tova_pix_nil;
    Context(2, TRect{20, 20, 40, 40}, 0x000003, &above);
    // The tree keeps the order the layout maintains: below zero first.
    const tova_pix below = Context(-1, TRect{0, 0, 40, 40}, 0x000001);
    TTree_Unchain(&E()->fTree, below);
    // Before the root's float base means before the root content, where a negative z belongs.
    TTree_ChainChildBefore(&E()->fTree, fContext, fBase, below);
    Draw();
    EXPECT_EQ(Fills(), (std::vector<uint32_t>{0xFFFFFF, 0x000001, 0x000002, 0x000003}));

    // The point query meets what is painted last first.
    EXPECT_EQ(TPageEditor_HitTest(E(), 30, 30, nullptr), above);
    EXPECT_EQ(TPageEditor_HitTest(E(), 10, 10, nullptr), own);
    EXPECT_EQ(TPageEditor_HitTest(E(), 200, 190, nullptr), fRoot) << "the page's root block takes the rest";
    EXPECT_EQ(TPageEditor_HitTest(E(), 200, 300, nullptr), tova_pix_nil) << "below the document";
}

TEST_F(EditorDrawContextTest, OverflowClipsNestFourDeepAndMarqueesAlwaysClip)
{
    struct Case {
        const char* fName;
        int32_t fDepth;
        uint32_t fBlockType;
        int32_t fOverflow;
        int32_t fClips;  // clips set while drawing: one on entering and one on leaving each
    };
    // Each clipping block sets two clips, one going in and one coming out. Five nested blocks give
    // 8 rather than 10, because the fifth level does not clip.
    const std::vector<Case> cases = {
        {"hidden, one", 1, 0x10, TOVA_STYLE_ENUM_HIDDEN, 2},
        {"hidden, five deep", 5, 0x10, TOVA_STYLE_ENUM_HIDDEN, 8},
        {"visible", 3, 0x10, TOVA_STYLE_ENUM_VISIBLE, 0},
        {"marquee", 1, TOVA_EDITOR_BLOCK_MARQUEE, TOVA_STYLE_ENUM_VISIBLE, 2},
    };
    for (const Case& c : cases) {
        // Empties the root block for the next case. The first child is fetched anew each time,
        // since a removed item cannot be used to step to the next one.
        for (tova_pix p = TTree_FirstChild(&E()->fTree, fRoot); p; p = TTree_FirstChild(&E()->fTree, fRoot))
            TTree_Remove(&E()->fTree, p);
        tova_pix parent = fRoot;
        std::vector<tova_pix> blocks;
        for (int32_t i = 0; i < c.fDepth; ++i) {
            // Each block lies 1 pixel inside its parent and is 2 smaller. The fourth, with i at 3,
            // is therefore at 4,4 and 100 - 6 = 94 wide.
            parent = Block(parent, TRect{1, 1, 100 - 2 * i, 100 - 2 * i});
            Edit<TEditorBlockItem>(parent, [&](TEditorBlockItem* r) { r->fBlockType = c.fBlockType; });
            // A marquee's overflow is left as it is, so the clip it sets comes from the block
            // type.
            if (c.fBlockType != TOVA_EDITOR_BLOCK_MARQUEE)
                EditBlockEx(parent, [&](TEditorBlockExStyle* s) { s->fOverflow = c.fOverflow; });
            blocks.push_back(parent);
        }
        Draw();
        std::vector<std::string> clips;
        for (const Call& call : gCalls)
            if (call.fName == "clip")
                clips.push_back(Show(call));
        // The page's own clip to the repainted rectangle comes first and last.
        ASSERT_GE(clips.size(), 2u) << c.fName;
        EXPECT_EQ(clips.front(), "clip 0,0,240,320") << c.fName;
        // Drops the page's own pair of clips, which leaves those the blocks set.
        clips = std::vector<std::string>(clips.begin() + 1, clips.end() - 1);
        EXPECT_EQ(int32_t(clips.size()), c.fClips) << c.fName;
        if (c.fClips > 0) {
            // The block has no border, so its padding box is its whole rectangle.
            EXPECT_EQ(clips[0], "clip 1,1,100,100") << c.fName << ": the first block's padding box";
        }
        if (c.fDepth == 5) {
            // The blocks are nested, so the four clips of the way in come before any of the way
            // out, and index 3 is the deepest one.
            EXPECT_EQ(clips[3], "clip 4,4,94,94") << "the fourth; the fifth sets none of its own";
        }
        // The host keeps the last clip it was given, so a missing restore would show here as a
        // narrower width.
        EXPECT_EQ(gClip.fWidth, 240) << c.fName << ": the clip is given back";
    }
}

TEST_F(EditorDrawContextTest, TheClipIsGivenBackBeforeTheNextBlockDraws)
{
    const tova_pix hidden = Block(fRoot, TRect{0, 0, 50, 50});
    EditBlockEx(hidden, [](TEditorBlockExStyle* s) { s->fOverflow = TOVA_STYLE_ENUM_HIDDEN; });
    const tova_pix inside = Block(hidden, TRect{0, 0, 20, 20});
    EditBlockEx(inside, [](TEditorBlockExStyle* s) { s->fBack.fBackgroundColor = 0x000001; });
    const tova_pix after = Block(fRoot, TRect{0, 60, 30, 30});
    EditBlockEx(after, [](TEditorBlockExStyle* s) { s->fBack.fBackgroundColor = 0x000002; });
    Draw();
    // The full clip returns before the second block's fill. That block starts at 60, below the
    // hidden box's end at 50, and would be cut away entirely under the old clip. The last entry is
    // the page giving the view back.
    const std::vector<std::string> expected = {
        "clip 0,0,240,320",          "fill 0,0,240,320 #ffffff", "clip 0,0,50,50",  "fill 0,0,20,20 #1",
        "clip 0,0,240,320",          "fill 0,60,30,30 #2",       "clip 0,0,240,320",
    };
    EXPECT_EQ(Drawn(true), expected);
}

TEST_F(EditorDrawContextTest, AnUnformattedBlockIsNotDrawnNorAnythingInIt)
{
    const tova_pix outer = Block(fRoot, TRect{0, 0, 50, 50});
    EditBlockEx(outer, [](TEditorBlockExStyle* s) { s->fBack.fBackgroundColor = 0x000001; });
    const tova_pix inner = Block(outer, TRect{0, 0, 20, 20});
    EditBlockEx(inner, [](TEditorBlockExStyle* s) { s->fBack.fBackgroundColor = 0x000002; });
    // Only the outer block loses the flag. The inner one is still marked as formatted, so its
    // absence shows that the walk does not go into an unformatted block.
    Edit<TEditorBlockItem>(outer, [](TEditorBlockItem* r) { r->fBlockFlag &= ~TOVA_EDITOR_BLOCK_FORMATTED; });
    Draw();
    EXPECT_EQ(Fills(), std::vector<uint32_t>{0xFFFFFF});
    // Setting the flag again brings both fills back, with no other change to the page.
    Edit<TEditorBlockItem>(outer, [](TEditorBlockItem* r) { r->fBlockFlag |= TOVA_EDITOR_BLOCK_FORMATTED; });
    Draw();
    EXPECT_EQ(Fills(), (std::vector<uint32_t>{0xFFFFFF, 0x000001, 0x000002}));
}

TEST_F(EditorDrawContextTest, ABlockAfterANestedOneStandsInItsParentsCoordinates)
{
    const tova_pix outer = Block(fRoot, TRect{10, 10, 50, 40});
    const tova_pix inner = Block(outer, TRect{5, 5, 20, 20});
    EditBlockEx(inner, [](TEditorBlockExStyle* s) { s->fBack.fBackgroundColor = 0x000002; });
    const tova_pix after = Block(fRoot, TRect{0, 60, 30, 30});
    EditBlockEx(after, [](TEditorBlockExStyle* s) { s->fBack.fBackgroundColor = 0x000003; });
    // Both ways out of the outer block are tried: after walking its child and after skipping it.
    // If its offset of 10,10 were left in place, the last block would land at 10,70.
    for (const bool formatted : {true, false}) {
        Edit<TEditorBlockItem>(outer, [&](TEditorBlockItem* r) {
            r->fBlockFlag = formatted ? r->fBlockFlag | TOVA_EDITOR_BLOCK_FORMATTED
                                      : r->fBlockFlag & ~TOVA_EDITOR_BLOCK_FORMATTED;
        });
        Draw();
        std::vector<std::string> fills;
        for (const Call& c : gCalls)
            if (c.fName == "fill" && c.fColor != 0xFFFFFF)
                fills.push_back(Show(c));
        std::vector<std::string> expected = {"fill 0,60,30,30 #3"};
        // The inner block is at 10 + 5 = 15 both ways. The outer one has no background and adds no
        // fill.
        if (formatted)
            expected.insert(expected.begin(), "fill 15,15,20,20 #2");
        EXPECT_EQ(fills, expected) << formatted;
    }
    // The last round left the outer block unformatted, and the queries still find it and the block
    // inside it: the flag stops drawing, not point queries.
    EXPECT_EQ(TPageEditor_HitTest(E(), 5, 70, nullptr), after);
    EXPECT_EQ(TPageEditor_HitTest(E(), 20, 20, nullptr), inner);
    EXPECT_EQ(TPageEditor_HitTest(E(), 12, 12, nullptr), outer);
}

// One line of "abcdef" at page offset 100.
class EditorDrawTextTest : public EditorDrawTest {
protected:
    void SetUp() override
    {
        EditorDrawTest::SetUp();
        // The filler moves the paragraph's text to offset 100, so a mix-up between page offsets
        // and positions inside the paragraph would show in the results.
        fText = std::string(100, 'x');
        fPara = Paragraph(fRoot, 0, 0, 200);
        fInline = NewInline(fRootInline, 0x000010);
        Text(fPara, "abcdef", fInline);
        Wrap(fPara);
    }
    // Keeps text and coloured fills and drops the white canvas, which leaves the text runs and the
    // selection backgrounds behind them.
    std::vector<std::string> Texts()
    {
        std::vector<std::string> out;
        for (const Call& c : gCalls)
            if (c.fName == "text" || (c.fName == "fill" && c.fColor != 0xFFFFFF))
                out.push_back(Show(c));
        return out;
    }
    tova_pix fPara = tova_pix_nil;
    tova_pix fInline = tova_pix_nil;
};

TEST_F(EditorDrawTextTest, TheSelectionSplitsAFragmentIntoRuns)
{
    struct Case {
        int32_t fAnchor, fFocus;
        std::vector<std::string> fRuns;
    };
    const std::string whole = "text 0,0,48,16 #10 'abcdef'";
    // A selection takes in its first offset and stops before its last: 102 to 104 covers 'cd', at
    // 2 * 8 = 16 and 16 wide. Anchor and focus may come in either order. Ranges that merely touch
    // the text, 106 on or up to 100, leave it whole, and longer ones are cut to the fragment.
    const std::vector<Case> cases = {
        {102, 104,
         {"text 0,0,16,16 #10 'ab'", "fill 16,0,16,16 #800000", "text 16,0,16,16 #ffffff 'cd'",
          "text 32,0,16,16 #10 'ef'"}},
        {104, 102,
         {"text 0,0,16,16 #10 'ab'", "fill 16,0,16,16 #800000", "text 16,0,16,16 #ffffff 'cd'",
          "text 32,0,16,16 #10 'ef'"}},
        {-1, 104, {whole}},
        {103, 103, {whole}},
        {106, 200, {whole}},
        {0, 100, {whole}},
        {90, 103, {"fill 0,0,24,16 #800000", "text 0,0,24,16 #ffffff 'abc'", "text 24,0,24,16 #10 'def'"}},
        {103, 200, {"text 0,0,24,16 #10 'abc'", "fill 24,0,24,16 #800000", "text 24,0,24,16 #ffffff 'def'"}},
        {0, 200, {"fill 0,0,48,16 #800000", "text 0,0,48,16 #ffffff 'abcdef'"}},
    };
    for (const Case& c : cases) {
        // The selection is read while drawing, so the cases need no new wrap.
        E()->fSelectAnchor = c.fAnchor;
        E()->fSelectFocus = c.fFocus;
        Draw();
        EXPECT_EQ(Texts(), c.fRuns) << c.fAnchor << " to " << c.fFocus;
    }
}

TEST_F(EditorDrawTextTest, TextMarkersDrawTheirOrdinalAndImageMarkersFallBackToTheSymbol)
{
    struct Case {
        int16_t fType;
        uint32_t fImage;
        std::string fDrawn;
    };
    // The ordinal is 4 in each case, written as "iv." or "4." for the text types. For a disc the
    // number after # is the marker kind, and the y of 13 is the baseline.
    const std::vector<Case> cases = {
        {TOVA_STYLE_ENUM_LOWER_ROMAN, 0, "text 0,13,30,16 #10 'iv.'"},
        {TOVA_STYLE_ENUM_DECIMAL, 0, "text 0,13,30,16 #10 '4.'"},
        {TOVA_STYLE_ENUM_DISC, 0, "shape 0,13,30,16 #21"},
        {TOVA_STYLE_ENUM_DISC, 9, "image 0,13,30,16"},
        {TOVA_STYLE_ENUM_DISC, 5, "shape 0,13,30,16 #21"},  // not loaded
    };
    // Image 5 now counts as not loaded, which is what the last case needs to fall back to the
    // disc. The setting lives outside the fixture, so it is put back at the end of the test.
    TPageImage_StandInSetUnloaded(5);
    for (const Case& c : cases) {
        // Takes out the previous case's items, at first the "abcdef" text; the unwrap below then
        // drops the lines made from them before the new marker is wrapped.
        for (tova_pix p = TTree_FirstChild(&E()->fTree, fPara); p; p = TTree_FirstChild(&E()->fTree, fPara))
            TTree_Remove(&E()->fTree, p);
        TPageEditor_UnwrapParagraph(E(), fPara, nullptr);
        const tova_pix marker =
            c.fImage ? TPageEditor_AppendImageMarker(E(), fPara, tova_pix_nil, fInline, c.fType,
                                                     TOVA_STYLE_ENUM_INSIDE, 4, c.fImage)
                     : TPageEditor_AppendSymbolMarker(E(), fPara, tova_pix_nil, fInline, c.fType,
                                                      TOVA_STYLE_ENUM_INSIDE, 4);
        // Image markers are edited through the symbol marker's record too, which requires fRect to
        // lie at the same place in both.
        Edit<TEditorSymbolMarkerItem>(marker, [](TEditorSymbolMarkerItem* r) {
            r->fRect[2] = 30;
            r->fRect[3] = 16;
        });
        Wrap(fPara);
        Draw();
        ASSERT_GE(Drawn().size(), 2u);
        EXPECT_EQ(Drawn()[1], c.fDrawn) << c.fType;
    }
    TPageImage_StandInSetUnloaded(0);
}

TEST_F(EditorDrawTextTest, PointsFindTheFragmentAndTheTextOffsetUnderThem)
{
    TRect rect{};
    const tova_pix fragment = TPageEditor_HitTest(E(), 20, 5, &rect);
    ASSERT_EQ(TPageEditor_ItemTypeID(E(), fragment), TOVA_EDITOR_TYPEID_TEXTFRAGMENT);
    // Six characters of 8 pixels.
    EXPECT_EQ(rect.fWidth, 48);
    struct Case {
        int32_t fX, fY;
        int32_t fOffset;
    };
    // Eight pixels a character: the second character spans 8 to 16.
    const std::vector<Case> cases = {
        {13, 5, 102}, {12, 5, 102}, {11, 5, 101}, {9, 5, 101}, {0, 0, 100}, {47, 15, 106}, {60, 5, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPageEditor_TextOffsetAtPoint(E(), c.fX, c.fY, 0, nullptr, nullptr), c.fOffset)
            << c.fX << "," << c.fY;
    EditInlineBox(fInline, [](TEditorInlineBoxStyle* s) { s->fVisibility = TOVA_STYLE_ENUM_HIDDEN; });
    // The point falls through to the block behind the text.
    EXPECT_EQ(TPageEditor_HitTest(E(), 20, 5, nullptr), fRoot) << "a hidden fragment is not hit";
}

TEST_F(EditorDrawTextTest, BetweenLinesTheNextLineGivesTheOffsetAndNeighboursAreFound)
{
    TPageEditor_UnwrapParagraph(E(), fPara, nullptr);
    // The first line ends at 16 and this one starts at 40, so the queries at y 30 fall in the gap.
    // Its text spans 10 to 42 across and offsets 106 to 110.
    const tova_pix second = Paragraph(fRoot, 10, 40, 200);
    Text(second, "ghij", fInline);  // at offset 106
    Wrap(fPara);
    Wrap(second);
    EXPECT_EQ(TPageEditor_TextOffsetAtPoint(E(), 2, 30, 0, nullptr, nullptr), 106) << "left of the next line";
    EXPECT_EQ(TPageEditor_TextOffsetAtPoint(E(), 100, 30, 0, nullptr, nullptr), 110) << "right of it: its end";
    EXPECT_EQ(TPageEditor_TextOffsetAtPoint(E(), 10, 30, 0, nullptr, nullptr), 110) << "at its left edge";
    // Starts at 0, which is none of the expected answers, so a value that was not written would be
    // noticed.
    int32_t before = 0, after = 0;
    // With 1 as the fourth argument the query reports the neighbours instead of taking the line
    // below. Both are 106, because the second text begins at the offset where the first ends.
    EXPECT_EQ(TPageEditor_TextOffsetAtPoint(E(), 100, 30, 1, &before, &after), -1) << "no line is taken below";
    EXPECT_EQ(before, 106) << "the end of the fragment above";
    EXPECT_EQ(after, 106) << "the start of the fragment below";
    EXPECT_EQ(TPageEditor_TextOffsetAtPoint(E(), 100, 300, 1, &before, &after), -1);
    EXPECT_EQ(before, 110);
    EXPECT_EQ(after, -1) << "nothing after the page's last text";
}

TEST_F(EditorDrawTextTest, APositionedBoxAboveTheFlowTakesThePointOverlappingText)
{
    // The box's float base stands in the flow where its element is; its
    // context paints and tests it.
    const tova_pix context = TPageEditor_AppendContext(E(), fContext, 1, 0);
    // The float base is a child of the flow, yet its content is painted by the context. The two
    // are tied in both directions below, through fContext here and fFloatBase on the context.
    const tova_pix base = TPageEditor_InsertFloatBase(E(), fRoot, tova_pix_nil);
    Edit<TEditorFloatBaseItem>(base, [&](TEditorFloatBaseItem* r) {
        r->fFlag = (r->fFlag & ~0x7u) | 2;  // absolutely positioned
        r->fContext = context;
        r->fX = 4;
        r->fY = 2;
    });
    Edit<TEditorContextItem>(context, [&](TEditorContextItem* r) { r->fFloatBase = base; });
    const tova_pix box = Block(base, TRect{0, 0, 60, 20});
    const tova_pix para = Paragraph(box, 0, 0, 60);
    Text(para, "zz", fInline);  // at offset 106
    Wrap(para);
    TRect rect{};
    const tova_pix hit = TPageEditor_HitTest(E(), 6, 5, &rect);
    ASSERT_EQ(TPageEditor_ItemTypeID(E(), hit), TOVA_EDITOR_TYPEID_TEXTFRAGMENT);
    EXPECT_EQ(Read<TEditorFragmentItem>(hit).fOffset, 106);
    EXPECT_EQ(rect.fX, 4) << "in view coordinates";
    // The point is 6 - 4 = 2 pixels into the first 'z', short of its middle at 4, and gives 106.
    // At 10 it is 6 pixels in and gives 107. The "abcdef" below would have answered 101 for both.
    EXPECT_EQ(TPageEditor_TextOffsetAtPoint(E(), 6, 5, 0, nullptr, nullptr), 106);
    EXPECT_EQ(TPageEditor_TextOffsetAtPoint(E(), 10, 5, 0, nullptr, nullptr), 107);
    // Drawn after the flow and in its own place.
    Draw();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"fill 0,0,240,320 #ffffff", "text 0,0,48,16 #10 'abcdef'",
                                                 "text 4,2,16,16 #10 'zz'"}))
        << "once, after the flow";
}

TEST_F(EditorDrawTextTest, AMarqueeTakesThePointsOfItsBlockThatItsTextMisses)
{
    // A block after the paragraph closes it.
    Edit<TEditorParagraphItem>(fPara, [](TEditorParagraphItem* r) { r->fParaFlag &= ~TOVA_EDITOR_PARA_CLOSED; });
    const tova_pix block = Block(fRoot, TRect{0, 40, 200, 30}, TOVA_EDITOR_BLOCK_MARQUEE);
    Edit<TEditorBlockItem>(block, [](TEditorBlockItem* r) { r->fBlockType = TOVA_EDITOR_BLOCK_MARQUEE; });
    const TEditorMarqueeItem marquee_template{};
    const tova_pix marquee = TPageEditor_CreateMarqueeItem(E(), &marquee_template);
    ASSERT_NE(marquee, tova_pix_nil);
    // A nil sibling chains the marquee as the last child of the block.
    TTree_ChainChildBefore(&E()->fTree, block, tova_pix_nil, marquee);
    // The block spans rows 40 to 69, and its marquee answers for a point with no text under it.
    // The second point is right of "abcdef", outside the block, and goes to the root.
    EXPECT_EQ(TPageEditor_HitTest(E(), 150, 50, nullptr), marquee);
    EXPECT_EQ(TPageEditor_HitTest(E(), 150, 10, nullptr), fRoot);
}

TEST_F(EditorDrawTextTest, AHiddenFormControlHasItsWindowHiddenAndAShownOneIsPlaced)
{
    const tova_pix input_inline = NewInline(fRootInline, 0);
    const tova_pix input = TPageEditor_CreateInputItem(E(), input_inline, 3);
    // Added after the text was wrapped in SetUp, so the paragraph is unwrapped and wrapped again
    // below, once the control has its size.
    TTree_ChainChildBefore(&E()->fTree, fPara, tova_pix_nil, input);
    tova_pix ref = Read<TEditorInlineItem>(input_inline).fStyle;
    EditStyle<TEditorInlineStyle>(&ref, TOVA_EDITOR_STYLEEX_INLINE, [](TEditorInlineStyle* st) {
        st->fWidth = 20;
        st->fHeight = 10;
    });
    Edit<TEditorInlineItem>(input_inline, [&](TEditorInlineItem* r) { r->fStyle = ref; });
    TPageEditor_UnwrapParagraph(E(), fPara, nullptr);
    Wrap(fPara);
    // The control starts with just a refocus request and is not marked as shown, so the flags read
    // after the draw are the work of that draw.
    const TPageInputView view{TOVA_PAGEINPUT_FLAG_REFOCUS, 77};
    TPageDepot_StandInSetInput(3, &view);
    *TDrawNeighbours_StandInLog() = TDrawWindowLog{};
    Draw();
    TPageInputView now{};
    ASSERT_TRUE(TPageDepot_ReadInput(nullptr, 3, &now));
    EXPECT_EQ(now.fFlag, TOVA_PAGEINPUT_FLAG_SHOWN) << "placed and shown; the refocus request is taken";
    EXPECT_EQ(TDrawNeighbours_StandInLog()->fShows, 1);
    // The paragraph and the root block both start at 0, so the position on the line is also the
    // position in the view.
    EXPECT_EQ(TDrawNeighbours_StandInLog()->fX, Read<TEditorInputItem>(input).fReplaced.fRect[0]);
    EditInlineBox(input_inline, [](TEditorInlineBoxStyle* st) { st->fVisibility = TOVA_STYLE_ENUM_HIDDEN; });
    Draw();
    ASSERT_TRUE(TPageDepot_ReadInput(nullptr, 3, &now));
    // Hiding clears the shown flag. The counts below tell that the window was hidden once and not
    // shown a second time.
    EXPECT_EQ(now.fFlag, 0u);
    EXPECT_EQ(TDrawNeighbours_StandInLog()->fHides, 1);
    EXPECT_EQ(TDrawNeighbours_StandInLog()->fShows, 1);
    // The input table and the window log are not part of the fixture, so the entry is taken out
    // again for later tests.
    TPageDepot_StandInSetInput(3, nullptr);
}

TEST_F(EditorDrawTextTest, OnlyImagesInTheViewAreLoaded)
{
    TPageEditor_UnwrapParagraph(E(), fPara, nullptr);
    Image(fPara, 7);
    Wrap(fPara);
    // The counter is a running total. It is read after the wrap, so that loads made by the layout,
    // if any, are not taken for loads made by drawing.
    const int32_t loads = TPageImage_StandInLoads();
    Draw();
    EXPECT_EQ(TPageImage_StandInLoads(), loads + 1);
    // Its line still meets the view; the picture lies right of it.
    Edit<TEditorParagraphItem>(fPara, [](TEditorParagraphItem* r) { r->fX = 250; });
    Draw();
    EXPECT_EQ(TPageImage_StandInLoads(), loads + 1);
}

TEST_F(EditorDrawTextTest, AFocusedImageHasItsOutlineInsideThePicture)
{
    TPageEditor_UnwrapParagraph(E(), fPara, nullptr);
    const tova_pix image = Image(fPara, 7);
    // Image returns the image item and not the inline it made, so the inline is read back from the
    // item.
    const tova_pix image_inline = Read<TEditorImageItem>(image).fReplaced.fInline;
    Wrap(fPara);
    // Read after the wrap, which places the picture. With the paragraph at 0,0 this rectangle is
    // already in view coordinates.
    const TEditorImageItem placed = Read<TEditorImageItem>(image);
    const TRect box{placed.fReplaced.fRect[0], placed.fReplaced.fRect[1], placed.fReplaced.fRect[2],
                    placed.fReplaced.fRect[3]};
    Draw();
    for (const Call& c : gCalls)
        EXPECT_NE(c.fName, "focus") << "no outline unless focused";
    Edit<TEditorInlineItem>(image_inline, [](TEditorInlineItem* r) {
        r->fDisplayStyle[2] = int32_t(TOVA_STYLE_TEXTDECOR_FOCUSOBJECT);
    });
    Draw();
    // The outline is 1 pixel in on each side, so a picture of 10 by 10 gets an outline of 8 by 8.
    // It comes last, over the picture.
    ASSERT_EQ(Drawn().back(), "focus " + std::to_string(box.fX + 1) + "," + std::to_string(box.fY + 1) + "," +
                                       std::to_string(box.fWidth - 2) + "," + std::to_string(box.fHeight - 2));
    E()->fEditorFlag |= TOVA_EDITOR_FLAG_SELECTIMAGE;
    Draw();
    // The flag is tested with the image still focused, so the outline is held back by the mode
    // alone.
    EXPECT_EQ(Drawn().back().rfind("focus", 0), std::string::npos) << "not in image-select mode";
}

TEST_F(EditorDrawContextTest, ARelativeBlockDrawsAtItsOffsetsAndIsHitThere)
{
    const tova_pix block = Block(fRoot, TRect{10, 10, 20, 20});
    Edit<TEditorBlockItem>(block, [](TEditorBlockItem* r) { r->fBlockFlag |= TOVA_EDITOR_BLOCK_RELATIVE; });
    // The offsets are added to the block's place in the flow: 10 + 30 = 40 and 10 + 5 = 15.
    EditBlockEx(block, [](TEditorBlockExStyle* s) {
        s->fBack.fBackgroundColor = 0x000005;
        s->fOffsetLeft = 30;
        s->fOffsetTop = 5;
    });
    Draw();
    ASSERT_GE(Drawn().size(), 2u);
    EXPECT_EQ(Drawn()[1], "fill 40,15,20,20 #5");
    EXPECT_EQ(TPageEditor_HitTest(E(), 45, 20, nullptr), block);
    // This point lies in the block's rectangle before the offsets. Nothing of the block is left
    // there, so the root answers.
    EXPECT_EQ(TPageEditor_HitTest(E(), 12, 12, nullptr), fRoot);
}

TEST_F(EditorDrawContextTest, TablesAndCellsMoveTheOriginOfWhatTheyHold)
{
    const tova_pix table = TPageEditor_AppendTable(E(), fRoot, tova_pix_nil);
    Edit<TEditorTableItem>(table, [](TEditorTableItem* r) {
        r->fX = 10;
        r->fY = 10;
    });
    // The row and the table body get no position of their own here; the table and the cell do.
    const tova_pix row = TPageEditor_AppendRow(E(), TPageEditor_AppendTBody(E(), table, tova_pix_nil), tova_pix_nil);
    const tova_pix cell = TPageEditor_AppendCell(E(), row, tova_pix_nil);
    Edit<TEditorCellItem>(cell, [](TEditorCellItem* r) {
        r->fX = 5;
        r->fY = 7;
    });
    const tova_pix inside = Block(cell, TRect{1, 1, 20, 20});
    EditBlockEx(inside, [](TEditorBlockExStyle* s) { s->fBack.fBackgroundColor = 0x000002; });
    const tova_pix after = Block(fRoot, TRect{0, 60, 30, 30});
    EditBlockEx(after, [](TEditorBlockExStyle* s) { s->fBack.fBackgroundColor = 0x000003; });
    Draw();
    std::vector<std::string> fills;
    for (const Call& c : gCalls)
        if (c.fName == "fill" && c.fColor != 0xFFFFFF)
            fills.push_back(Show(c));
    // The first fill adds up table, cell and block: 10 + 5 + 1 = 16 and 10 + 7 + 1 = 18. The
    // second shows that both origins are dropped again after the table.
    EXPECT_EQ(fills, (std::vector<std::string>{"fill 16,18,20,20 #2", "fill 0,60,30,30 #3"}));
    EXPECT_EQ(TPageEditor_HitTest(E(), 17, 19, nullptr), inside);
    EXPECT_EQ(TPageEditor_HitTest(E(), 1, 61, nullptr), after);
}

TEST_F(EditorDrawTextTest, BrokenInvariantsAreReportedAndDrawingGoesOn)
{
    {
        // Each part has its own collector in its own scope, so a report is matched with the step
        // that caused it. Here the neighbours are asked for with nowhere to put them, and the
        // offset is still found.
        TovaExpectAsserts asserts;
        EXPECT_EQ(TPageEditor_TextOffsetAtPoint(E(), 9, 5, 1, nullptr, nullptr), 101);
        EXPECT_TRUE(asserts.Saw("out_before"));
        EXPECT_TRUE(asserts.Saw("out_after"));
    }
    {
        // An underline colour on an inline whose decoration has no underline.
        Edit<TEditorInlineItem>(fInline, [](TEditorInlineItem* r) { r->fDisplayStyle[1] = 0x123456; });
        TovaExpectAsserts asserts;
        Draw();
        EXPECT_TRUE(asserts.Saw("in_cookie->fInline->fDisplayStyle.fTextDecor & TOVA_STYLE_TEXTDECOR_UNDERLINE"));
        // The line is drawn despite the report, on the last row of the text, in the colour that
        // was set.
        EXPECT_EQ(Drawn().back(), "fill 0,15,48,1 #123456");
    }
    {
        // This context gets no float base. Drawing reports it and still paints the text, and the
        // point query passes over it to the root block.
        const tova_pix context = TPageEditor_AppendContext(E(), fContext, 3, 0);
        TovaExpectAsserts asserts;
        Draw();
        EXPECT_TRUE(asserts.Saw("floatbase_pix"));
        // The underline colour from the part above is still set and its line follows the text, so
        // the text is looked up by index and not as the last entry.
        EXPECT_EQ(Drawn()[1], "text 0,0,48,16 #10 'abcdef'");
        EXPECT_EQ(TPageEditor_HitTest(E(), 200, 100, nullptr), fRoot);
        TTree_Remove(&E()->fTree, context);
    }
}

TEST_F(EditorDrawTextTest, AFloatTakesItsPointsAndTheFlowBesideItKeepsTheRest)
{
    TPageEditor_UnwrapParagraph(E(), fPara, nullptr);
    const tova_pix next = Paragraph(fRoot, 0, 40, 120);
    Text(next, "ghij", fInline);  // at offset 106
    // A float at the right of the root block, in a context of its own.
    const tova_pix context = TPageEditor_AppendContext(E(), fContext, 0, 1);
    const tova_pix base = TPageEditor_InsertFloatBase(E(), fRoot, tova_pix_nil);
    Edit<TEditorFloatBaseItem>(base, [&](TEditorFloatBaseItem* r) {
        r->fFlag = (r->fFlag & ~0x7u) | 1;
        r->fContext = context;
        r->fX = 150;
    });
    Edit<TEditorContextItem>(context, [&](TEditorContextItem* r) { r->fFloatBase = base; });
    const tova_pix floated = Block(base, TRect{0, 0, 40, 60});
    EditBlockEx(floated, [](TEditorBlockExStyle* s) { s->fBack.fBackgroundColor = 0x000009; });
    Wrap(fPara);
    Wrap(next);
    Draw();
    const std::vector<std::string> drawn = Drawn();
    EXPECT_EQ(drawn.back(), "fill 150,0,40,60 #9") << "once, through its context, after the flow";
    // The float can be reached from the flow and from its context, so the count shows that just
    // one of the two ways paints it.
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "fill 150,0,40,60 #9"), 1);
    struct Case {
        int32_t fX, fY;
        tova_pix fItem;  // nil: the fragment under the point
        int32_t fOffset;
    };
    // The float covers 150 to 190 across and rows 0 to 59. On it there is no text to offer, hence
    // -1. Beside it the flow goes on as if it were not there: "ghij" runs from 106 to 110, so a
    // point right of the text gets 110.
    const std::vector<Case> cases = {
        {160, 10, floated, -1},   // on the float
        {120, 10, fRoot, 110},    // beside it, right of the first line: the end of the line below
        {120, 25, fRoot, 110},    // beside it, between the lines: the end of the line below
        {2, 45, tova_pix_nil, 106},  // in the second line's text
    };
    for (const Case& c : cases) {
        const tova_pix hit = TPageEditor_HitTest(E(), c.fX, c.fY, nullptr);
        if (c.fItem)
            EXPECT_EQ(hit, c.fItem) << c.fX << "," << c.fY;
        else
            EXPECT_EQ(TPageEditor_ItemTypeID(E(), hit), TOVA_EDITOR_TYPEID_TEXTFRAGMENT) << c.fX << "," << c.fY;
        EXPECT_EQ(TPageEditor_TextOffsetAtPoint(E(), c.fX, c.fY, 0, nullptr, nullptr), c.fOffset)
            << c.fX << "," << c.fY;
    }
}

}  // namespace
