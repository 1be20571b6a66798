// Layout drawing of a line's items against a recording display: inline boxes cut into per-line pieces,
// list markers, focused links and blinking text.
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/layout/tests/editor_draw_support.h"

namespace {

// Shared steps for tests that build a paragraph piece by piece instead of through the Paragraph
// helper. The order matters: OpenParagraph gives the paragraph its place and width, the test adds
// the items, and Wrap then breaks them into the lines that Draw paints.
class EditorDrawLineTest : public EditorDrawTest {
protected:
    // A closed paragraph of the root block, `width` wide.
    tova_pix OpenParagraph(int32_t width)
    {
        const tova_pix paragraph = TPageEditor_NewParagraph(&fEditor, fRoot, tova_pix_nil);
        // Position and width are set by hand, so the test alone decides where lines break: 25
        // forces a break after each short word, 200 leaves room to spare.
        Change<TEditorParagraph>(paragraph, [&](TEditorParagraph* p) {
            p->fX = p->fY = 0;
            p->fWidth = width;
            p->fParaFlag |= TOVA_EDITOR_PARA_CLOSED;
        });
        return paragraph;
    }
    void Wrap(tova_pix paragraph)
    {
        TPageEditorWrapRequest request{0, 0, -1, tova_false};
        // A fatal assertion returns only from this helper. The calling test still runs on after a
        // failed wrap, so later failures may be mere consequences of this one.
        ASSERT_TRUE(TPageEditor_WrapParagraph(&fEditor, paragraph, &request));
    }
    // Read from the root block on each call rather than kept, so it stays right after Rebuild in
    // the tests that loop over rows.
    tova_pix RootInline() { return Get<TEditorBlock>(fRoot).fInline; }
};

// Characters are 10 wide here, so each two-letter word takes 20. With the left border "bb" needs
// 21 of the 25 available, and a second word cannot fit beside it. The text therefore gives three
// lines, and the one inline box gives three pieces.
TEST_F(EditorDrawLineTest, AnInlineBoxOverThreeLinesHasItsSideBordersOnItsFirstAndLastPieces)
{
    const tova_pix paragraph = OpenParagraph(25);
    const tova_pix span = TPageEditor_NewInline(&fEditor, RootInline(), tova_pix_nil);
    TEditorInlineStyle style;
    TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &style, TOVA_EDITOR_STYLEEX_INLINE);
    // Widths go into the inline style, while colours and line styles go into the box style below.
    // The border test depends on both halves being set.
    for (int32_t& w : style.fBorderWidth) w = 1;
    style.fAscent = 8;
    style.fDescent = 2;
    tova_pix field = tova_pix_nil;
    ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &style));
    Change<TEditorInline>(span, [&](TEditorInline* i) { i->fInlineStyle = field; });
    StyleInlineBox(span, [](TEditorInlineBoxStyle* box) {
        box->fBack.fColor = 0xCCCCCC;
        for (uint32_t& c : box->fBack.fBorderColor) c = 0x0000FF;
        for (int32_t& s : box->fBack.fBorderStyle) s = TOVA_STYLE_ENUM_SOLID;
    });
    const tova_pix open = TPageEditor_NewOpenInline(&fEditor, paragraph, tova_pix_nil, span);
    // The span and its opening item refer to each other: the item was created for the span, and
    // the span is now pointed back at the item. Opening item, text and closing item are then added
    // in that order, so the box encloses the text.
    Change<TEditorInline>(span, [&](TEditorInline* i) { i->fContent = open; });
    fText = "bb cc dd";
    ASSERT_NE(TPageEditor_NewText(&fEditor, paragraph, tova_pix_nil, span, 0, 8), tova_pix_nil);
    ASSERT_NE(TPageEditor_NewCloseInline(&fEditor, paragraph, tova_pix_nil, span), tova_pix_nil);
    Wrap(paragraph);

    Draw();
    const auto borders = fDisplay.Of("border");
    // Fatal, because the loop below runs to borders.size() and indexes expected, which has just
    // three entries.
    ASSERT_EQ(borders.size(), 3u);
    struct Insets {
        int32_t fLeft, fRight, fTop, fBottom;
    } expected[] = {{1, 0, 1, 1}, {0, 0, 1, 1}, {0, 1, 1, 1}};
    // Each inset is the gap between the outer and inner rectangles on one side. The first piece
    // should give left 1 and right 0, the middle one 0 and 0, the last 0 and 1; top and bottom are
    // 1 on all three.
    for (size_t i = 0; i < borders.size(); ++i) {
        SCOPED_TRACE(i);
        const TRect& o = borders[i].fRect;
        const TRect& n = borders[i].fInner;
        EXPECT_EQ(n.fX - o.fX, expected[i].fLeft);
        EXPECT_EQ(o.fX + o.fWidth - (n.fX + n.fWidth), expected[i].fRight);
        EXPECT_EQ(n.fY - o.fY, expected[i].fTop);
        EXPECT_EQ(o.fY + o.fHeight - (n.fY + n.fHeight), expected[i].fBottom);
    }
    // Each piece's background goes under its border and its text.
    const std::vector<std::string> what = fDisplay.What();
    std::vector<std::string> painted;
    // Clipping and "after" calls are dropped so that the comparison covers only the painting
    // order.
    for (const std::string& w : what)
        if (w != "clip" && w != "after") painted.push_back(w);
    EXPECT_EQ(painted, (std::vector<std::string>{"fill", "border", "text", "fill", "border", "text", "fill", "border",
                                                 "text"}));
}

TEST_F(EditorDrawLineTest, ListMarkersAreBulletsOrNumbers)
{
    struct Row {
        const char* fName;
        int32_t fType;
        std::string fCall;
    } rows[] = {
        {"square", TOVA_STYLE_ENUM_SQUARE, "bullet 132"},
        {"disc", TOVA_STYLE_ENUM_DISC, "bullet 42"},
        {"decimal", TOVA_STYLE_ENUM_DECIMAL, "text 3. charset 4"},
        {"none", TOVA_STYLE_ENUM_NONE, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Rebuild();
        const tova_pix paragraph = OpenParagraph(200);
        // The marker is given the number 3, which the decimal row expects to see painted as "3.";
        // the bullet rows do not show it.
        const tova_pix marker = TPageEditor_NewMarker(&fEditor, paragraph, tova_pix_nil, RootInline(), 3, tova_pix_nil);
        ASSERT_NE(marker, tova_pix_nil);
        fText = "x";
        ASSERT_NE(TPageEditor_NewText(&fEditor, paragraph, tova_pix_nil, RootInline(), 0, 1), tova_pix_nil);
        Wrap(paragraph);
        // Done after wrapping, so the list type and the 10 by 10 rectangle set here are the ones
        // in force when the marker is drawn.
        Change<TEditorMarker>(marker, [&](TEditorMarker* m) {
            m->fListStyleType = uint16_t(row.fType);
            m->fRect.fWidth = m->fRect.fHeight = 10;
        });
        Draw();
        std::string got;  // what the marker painted, before the text after it
        for (const DrawCall& c : fDisplay.fCalls) {
            if (c.fWhat == "bullet") got = "bullet " + c.fText;
            // The paragraph's own "x" is skipped, leaving only text painted for the marker. If the
            // marker paints nothing, got stays empty, which is what the "none" row expects.
            if (c.fWhat == "text" && c.fText != "x") got = "text " + c.fText + " charset " + std::to_string(c.fCharset);
        }
        EXPECT_EQ(got, row.fCall);
    }
}

// The display is told which way the text runs and how it embeds.
TEST_F(EditorDrawLineTest, TextTellsTheDisplayItsDirection)
{
    struct Row {
        int32_t fDirection, fUnicodeBidi, fFlags;
    };
    for (const Row& row : {Row{TOVA_STYLE_ENUM_LTR, TOVA_STYLE_ENUM_NORMAL, 0},
                           Row{TOVA_STYLE_ENUM_RTL, TOVA_KW_BIDI_OVERRIDE, 5}, Row{TOVA_STYLE_ENUM_LTR, TOVA_KW_EMBED, 2}}) {
        SCOPED_TRACE(row.fFlags);
        Rebuild();
        TEditorInlineStyle style;
        TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &style, TOVA_EDITOR_STYLEEX_INLINE);
        style.fDirection = row.fDirection;
        style.fUnicodeBidi = row.fUnicodeBidi;
        tova_pix field = tova_pix_nil;
        ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &style));
        // The style is put on the root inline before the paragraph is made, so the text is laid
        // out and drawn under the row's direction.
        Change<TEditorInline>(RootInline(), [&](TEditorInline* i) { i->fInlineStyle = field; });
        Paragraph(fRoot, "ab");
        Draw();
        const auto texts = fDisplay.Of("text");
        ASSERT_EQ(texts.size(), 1u);
        // The whole flag value is compared, so an extra flag fails the row just as a missing one
        // does.
        EXPECT_EQ(texts[0].fFlags, row.fFlags);
    }
}

// Pictures of huge margins stack their lines up to the largest place a line
// may hold: such a line, below a paragraph that does not start at the top,
// stays out of the view instead of wrapping round to its top.
TEST_F(EditorDrawLineTest, ALineAtTheLargestPlaceIsNotDrawnAtTheTop)
{
    const tova_pix paragraph = Paragraph(fRoot, "ab", nullptr, 15);
    const tova_pix line = TTree_FirstChild(&fEditor.fTree, Get<TEditorParagraph>(paragraph).fLineRoot);
    ASSERT_NE(line, tova_pix_nil);
    Change<TEditorLine>(line, [](TEditorLine* l) {
        // With the paragraph at 15, a 32-bit sum of 15 + INT_MAX would typically wrap to
        // -2147483634. Adding the height of INT_MAX to that gives a bottom edge of 13, so the line
        // would seem to cover the top of the view.
        l->fLine.fY = INT_MAX;
        l->fLine.fHeight = INT_MAX;
    });
    Draw();
    EXPECT_TRUE(fDisplay.Of("text").empty());
}

// Each character advances by its width of 10 plus letter spacing 3, and a space adds word spacing
// 4 as well. That puts b at 13, the space at 26 and c at 26 + 10 + 3 + 4 = 43.
TEST_F(EditorDrawLineTest, SpacedTextIsDrawnACharacterAtATimeWhereWrappingMeasuredIt)
{
    TEditorInlineStyle style;
    TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &style, TOVA_EDITOR_STYLEEX_INLINE);
    style.fLetterSpacing = 3;
    style.fWordSpacing = 4;
    tova_pix field = tova_pix_nil;
    ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &style));
    // Must come before Paragraph, so that wrapping measures with the same spacing that drawing
    // uses.
    Change<TEditorInline>(RootInline(), [&](TEditorInline* i) { i->fInlineStyle = field; });
    Paragraph(fRoot, "ab c");
    Draw();
    std::vector<std::string> got;
    for (const DrawCall& c : fDisplay.Of("text")) got.push_back(c.fText + "@" + std::to_string(c.fRect.fX));
    EXPECT_EQ(got, (std::vector<std::string>{"a@0", "b@13", " @26", "c@43"}));
}

TEST_F(EditorDrawLineTest, AFocusedLinkIsWhiteOnBlueOverItsWholeRectangle)
{
    // The text's own colour is green, so the white expected below can only come from the focus
    // handling.
    SetTextColor(fRoot, 0x008000, TOVA_STYLE_TEXTDECOR_FOCUSED);
    Paragraph(fRoot, "go");
    Draw();
    std::vector<std::string> got;
    // Walks all calls in order instead of asking for each kind separately, which also proves that
    // the fill comes before the text it lies under.
    for (const DrawCall& c : fDisplay.fCalls)
        if (c.fWhat == "fill" || c.fWhat == "text")
            got.push_back(c.fWhat + " " + std::to_string(c.fRect.fWidth) + "x" + std::to_string(c.fRect.fHeight) +
                          " " + std::to_string(c.fColor));
    EXPECT_EQ(got, (std::vector<std::string>{"fill 20x10 " + std::to_string(0x0000FF), "text 20x10 " + std::to_string(0xFFFFFF)}));

    // The class may choose other focus colours.
    fClass.fFocusColorProc = [](TPageEditor*, tova_pix, uint32_t* text, uint32_t* back) {
        *text = 0x000000;
        *back = 0xFFFF00;
    };
    Draw();
    // One text call after a second Draw shows that the recording starts afresh each time, so index
    // 0 below belongs to this drawing.
    ASSERT_EQ(fDisplay.Of("text").size(), 1u);
    EXPECT_EQ(fDisplay.Of("text")[0].fColor, 0x000000u);
    EXPECT_EQ(fDisplay.Of("fill")[0].fColor, 0xFFFF00u);
}

// The first row is the only hidden one. Each later row changes a single condition from it, so a
// failure points to the condition that was ignored.
TEST_F(EditorDrawLineTest, BlinkingTextHidesInTheHiddenPhaseUntilItsBlinkingIsOver)
{
    struct Row {
        const char* fName;
        uint32_t fDecor;
        bool fHiddenPhase;
        uint32_t fPaneFlags2;
        bool fShown;
    } rows[] = {
        {"hidden phase", TOVA_STYLE_TEXTDECOR_BLINK, true, 0, false},
        {"shown phase", TOVA_STYLE_TEXTDECOR_BLINK, false, 0, true},
        {"blinking over", uint32_t(TOVA_STYLE_TEXTDECOR_BLINK) | TOVA_STYLE_TEXTDECOR_BLINKDONE, true, 0, true},
        {"the pane keeps blinking text shown", TOVA_STYLE_TEXTDECOR_BLINK, true, TOVA_PANE_FLAGS2_NOBLINK, true},
        {"not blinking", 0, true, 0, true},
    };
    // Laid out once for all rows. Only colour, decoration and flags change between drawings, so
    // whether the text shows must be decided while drawing.
    Paragraph(fRoot, "hi");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        SetTextColor(fRoot, 0x000000, row.fDecor);
        // Assigned outright rather than combined with the old value, so the hidden phase of one
        // row does not leak into the next.
        fDepot.fFlag = row.fHiddenPhase ? uint32_t(TOVA_DEPOT_BLINK_PHASE) : 0u;
        fPane.fPage.fFlags2 = row.fPaneFlags2;
        Draw();
        EXPECT_EQ(fDisplay.Of("text").size(), row.fShown ? 1u : 0u);
    }
}

}  // namespace
