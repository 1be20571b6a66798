// Formatting marquees and floats: content that scrolls in its box, floats at the lines that
// meet their marks, lines beside and below them, and floats kept or laid out again.
#include "tova/libwww/layout/tests/editor_format_support.h"

namespace {

TEST_F(EditorFormatTest, AMarqueeScrollsContentWiderThanItsBoxAndIsAsHighAsIt)
{
    ASSERT_NO_FATAL_FAILURE(LayFormatted("<html><body><marquee>scrolling words that run far beyond the box</marquee><p>after</p></body></html>"));
    const tova_pix outer = FirstBlock(TOVA_EDITOR_BOX_DISPLAY_MARQUEE);
    const tova_pix inner = FirstBlock(TOVA_EDITOR_BOX_DISPLAY_MARQUEE_INNER);
    ASSERT_NE(outer, tova_pix_nil);
    ASSERT_NE(inner, tova_pix_nil);
    const TEditorBlock o = Get<TEditorBlock>(outer), i = Get<TEditorBlock>(inner);
    // The content runs on one line, wider than the box around it.
    EXPECT_EQ(i.fWidth, 43 * 8);
    EXPECT_LT(o.fWidth, i.fWidth);
    EXPECT_EQ(i.fHeight, 10);
    EXPECT_EQ(o.fHeight, i.fHeight);
    // What follows stands below it, and the scrolling content does not widen the canvas.
    const tova_pix after = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 1);
    EXPECT_GE(PagePosition(after).second, PagePosition(outer).second + o.fHeight);
    EXPECT_LE(fLayout.fCanvasWidth, fLayout.fViewWidth);

    // Formatted in slices of no time, the content is measured as the top table and comes out as wide.
    const tova_pix base = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISMARQUEE);
    ASSERT_NE(base, tova_pix_nil);
    TPageEditor_InvalidateContextTree(&fEditor, RootContext());
    fClass.fEditorMaxStayTimeFG = 0;
    bool measured_in_slices = false;
    for (int n = 0; n < 1000 && TPageEditor_FormatSlice(&fEditor) == 0; ++n)
        measured_in_slices = measured_in_slices || StateOf(RootContext()).fTopTablePix == base;
    EXPECT_TRUE(measured_in_slices);
    EXPECT_EQ(Get<TEditorBlock>(inner).fWidth, 43 * 8);
}

// A float as wide as its content counts the floats nested in it at their
// own widths, however deep the nest and wherever in it the widest line is.
TEST_F(EditorFormatTest, EachFloatOfANestIsAsWideAsWhatItHolds)
{
    struct Row {
        const char* fName;
        const char* fHTML;
        std::vector<int32_t> fWidths;  // of the floats' blocks in page order, 8 px a letter
    };
    const Row rows[] = {
        {"widest in the middle", "<aside>aaaa<aside>bbbbbbbbbb<aside>cc</aside></aside></aside>", {128, 96, 16}},
        {"widest outside", "<aside>aaaaaaaaaaaa<aside>bb<aside>c</aside></aside></aside>", {120, 24, 8}},
        {"after the nest", "<aside>a<aside>bb<aside>c</aside>ccc</aside>dddddd</aside>", {104, 48, 8}},
        {"beside", "<aside>aaaaaaaa</aside><aside>a<aside>bb</aside></aside><aside>c</aside>", {64, 24, 16, 8}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        StartAgain();
        ASSERT_NO_FATAL_FAILURE(LayFormatted(std::string("<html><body><div>") + row.fHTML + "</div></body></html>"));
        std::vector<int32_t> widths;
        TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_FLOATBASE &&
                (Get<TEditorFloatBase>(pix).fFlag & TOVA_EDITOR_FLOATBASE_KINDMASK) == TOVA_EDITOR_FLOATBASE_ISFLOAT)
                widths.push_back(Get<TEditorBlock>(TTree_FirstChild(&fEditor.fTree, pix)).fWidth);
            return 0;
        });
        EXPECT_EQ(widths, row.fWidths) << Geometry();
    }
}

// Content appended deep in a nest of floats drops the kept layout of every
// float around it, the second time too when a format ran in between.
TEST_F(EditorFormatTest, AnAppendDeepInANestOfFloatsDropsTheLayoutOfEveryFloatAroundIt)
{
    const std::vector<tova_pix> floats = LayNestOfFloats(6);
    ASSERT_EQ(floats.size(), 6u);
    // The deepest float's paragraph, and an item in it, where content comes in.
    const tova_pix deepest = TTree_FirstChild(&fEditor.fTree, floats.back());
    const tova_pix paragraph = TPageEditor_WalkDown(&fEditor, deepest, [&](tova_pix pix) {
        return TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH ? 1 : 0;
    });
    ASSERT_NE(paragraph, tova_pix_nil);
    const tova_pix inside = TTree_FirstChild(&fEditor.fTree, paragraph);
    ASSERT_NE(inside, tova_pix_nil);
    for (const tova_pix at : {paragraph, inside, paragraph, inside}) {
        ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
        for (const tova_pix f : floats) ASSERT_NE(Get<TEditorFloatBase>(f).fFlag & TOVA_EDITOR_FLOATBASE_CACHED_LAYOUT, 0u);
        fEditor.fEditorFlag |= TOVA_EDITOR_BLOCKINSERTED;
        TPageEditor_MarkAppendDirty(&fEditor, at);
        for (const tova_pix f : floats) EXPECT_EQ(Get<TEditorFloatBase>(f).fFlag & TOVA_EDITOR_FLOATBASE_CACHED_LAYOUT, 0u);
    }
}

// An element deep in a nest of floats that changes drops the kept layout of
// every float around it, each time a format ran in between: the elements
// taken from the outer float inwards, and the deepest again.
TEST_F(EditorFormatTest, AChangeDeepInANestOfFloatsDropsTheLayoutOfEveryFloatAroundIt)
{
    const std::vector<tova_pix> floats = LayNestOfFloats(4);
    std::vector<tova_pix> elements;
    for (const tova_pix f : floats) elements.push_back(Get<TEditorBlock>(TTree_FirstChild(&fEditor.fTree, f)).fElement);
    ASSERT_EQ(floats.size(), 4u);
    elements.push_back(elements.back());
    for (size_t k = 0; k < elements.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
        for (const tova_pix f : floats) ASSERT_NE(Get<TEditorFloatBase>(f).fFlag & TOVA_EDITOR_FLOATBASE_CACHED_LAYOUT, 0u);
        EXPECT_TRUE(TPageEditor_InvalidateElementContext(&fEditor, elements[k]));
        // The floats around the element, its own included.
        for (size_t f = 0; f <= std::min(k, floats.size() - 1); ++f)
            EXPECT_EQ(Get<TEditorFloatBase>(floats[f]).fFlag & TOVA_EDITOR_FLOATBASE_CACHED_LAYOUT, 0u) << "float " << f;
    }
}

TEST_F(EditorFormatTest, AMarqueesContentWaitsOffItsEdgeUntilTheMarqueeIsUpdatedAndThenStandsAtItsStart)
{
    Lay("<html><body><marquee>scrolling words</marquee><p>after</p></body></html>");
    Finish();
    const tova_pix base = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISMARQUEE);
    ASSERT_NE(base, tova_pix_nil);
    // Whole, and in slices of no time (where the walk can be seen between
    // the marquee's entry and its update).
    for (const bool sliced : {false, true}) {
        SCOPED_TRACE(sliced ? "sliced" : "whole");
        bool seen_parked = false;
        if (!sliced) {
            ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
        } else {
            TPageEditor_InvalidateContextTree(&fEditor, RootContext());
            fClass.fEditorMaxStayTimeFG = 0;
            for (int n = 0; n < 1000 && TPageEditor_FormatSlice(&fEditor) == 0; ++n)
                seen_parked = seen_parked || Get<TEditorFloatBase>(base).fX == TOVA_MARQUEE_CONTENT_PARKED_X;
            EXPECT_TRUE(seen_parked);
        }
        // Its start: the inner edge of the block around the marquee.
        EXPECT_EQ(Get<TEditorFloatBase>(base).fX, 0);
        EXPECT_EQ(Get<TEditorFloatBase>(base).fY, 0);
    }
}

TEST_F(EditorFormatTest, APositionedMarqueeOfAutomaticWidthSpansItsContainingBlockWhateverItScrolls)
{
    struct Row {
        const char* fName;
        int32_t fDirection;  // 0: the default
        int32_t fHeight;
    } const rows[] = {
        {"across: as high as its line", 0, 10},
        {"upwards: a marquee of its own height", TOVA_STYLE_ENUM_MARQUEE_UP, TOVA_EDITOR_VERTICAL_MARQUEE_HEIGHT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        fOwnSheet["marquee"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_WAP_MARQUEE},
                                {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_ABSOLUTE}};
        if (row.fDirection) fOwnSheet["marquee"].push_back({TOVA_STYLE_NAME_WAP_MARQUEE_DIR, row.fDirection});
        ASSERT_NO_FATAL_FAILURE(LayFormatted("<html><body><p>before</p><marquee>short</marquee></body></html>"));
        const tova_pix outer = FirstBlock(TOVA_EDITOR_BOX_DISPLAY_MARQUEE | TOVA_EDITOR_BOX_POSITION_ABSOLUTE);
        ASSERT_NE(outer, tova_pix_nil);
        int32_t width = 0, height = 0;
        TPageEditor_FloatBaseAvailableSize(&fEditor, TTree_Parent(&fEditor.fTree, outer), &width, &height);
        ASSERT_GT(width, 5 * 8);
        // Not shrunk to "short": a marquee is as wide as the room it is given.
        EXPECT_EQ(Get<TEditorBlock>(outer).fWidth, width);
        EXPECT_EQ(Get<TEditorBlock>(outer).fHeight, row.fHeight);

        ReleaseElementStyles();
        fPage.Clear();
        TPageEditor_Finalize(&fEditor);
        ASSERT_TRUE(TPageEditor_Initialize(&fEditor));
    }
}

// A float whose mark comes after a line of text stands at the line that
// meets the mark, not at its paragraph's top; the lines above keep the width.
TEST_F(EditorFormatTest, AFloatMetInTheMiddleOfAParagraphStandsAtTheLineThatMeetsItsMark)
{
    ExpectFloatAtLine("aaaa bbbb cccc dddd eeee ffff gggg hhhh ", 1, 232);
}

// An old-style page places a float met after text the same way: nothing else
// would place it, and it would have neither room beside the lines nor paint.
TEST_F(EditorFormatTest, AFloatAfterTextOfAnOldStylePageStandsAtTheLineThatMeetsItsMark)
{
    fEditor.fEditorFlag |= TOVA_EDITOR_LAYOUTMODE_A;
    ExpectFloatAtLine("aaaa bbbb cccc dddd eeee ffff gggg hhhh ", 1, 232);
}

// A line that the words before the mark fill leaves the float to the next line.
TEST_F(EditorFormatTest, AFullLineBeforeAFloatsMarkLeavesTheFloatToTheNextLine)
{
    ExpectFloatAtLine("aaaa bbbb cccc dddd eeee ffff ", 1, 232);
}

// When what the line holds up to the mark would not fit beside the float,
// the line ends before the mark and the float stands at the next one: 192
// pixels of words do not stand in the 180 left beside a float of 60.
TEST_F(EditorFormatTest, ALineThatWouldNotFitBesideAFloatMetOnItEndsBeforeTheMark)
{
    ExpectFloatAtLine("aaaa bbbb cccc dddd eeee ", 1, 192, 60);
}

TEST_F(EditorFormatTest, ALineThatFitsBesideAFloatMetOnItIsFilledAgainBesideIt)
{
    ExpectFloatAtLine("aaaa bbbb ", 0, 192);
}

// Under the pane's float clearing no line of text stands beside a float: the
// float's mark ends the line of text before it, the float stands at the next
// line's top, the text below it; a paragraph ends below its floats. Without
// the option both stand beside the float.
TEST_F(EditorFormatTest, UnderFloatClearingNoLineOfTextStandsBesideAFloat)
{
    struct Row {
        const char* fText;
        bool fClearing;
        int32_t fFirstWidth;  // of the paragraph's first line
        int32_t fFloatTop;    // in the paragraph: the top of the line that meets the mark
    } const rows[] = {
        {"aaaa bbbb <aside>f</aside>iiii jjjj", true, 72, 10},
        {"aaaa bbbb <aside>f</aside>iiii jjjj", false, 152, 0},
        {"aaaa bbbb<aside>f</aside>", true, 72, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fText) + (row.fClearing ? " clearing" : ""));
        StartAgain();
        fPane.fOptionWords[1] = row.fClearing ? uint32_t(TOVA_EDITOR_WRAP_FLOATCLEARING) : 0u;
        const tova_pix base = LayFloat(std::string("<html><body><div>") + row.fText + "</div></body></html>",
                                       {{TOVA_STYLE_NAME_WIDTH, 40}, {TOVA_STYLE_NAME_HEIGHT, 30}});
        ASSERT_NE(base, tova_pix_nil);
        const tova_pix paragraph = Get<TEditorFloatBase>(base).fCoordRelativeTo;
        const std::vector<TEditorLineRecord> lines = LinesAround(base);
        ASSERT_GE(lines.size(), 1u) << Geometry();
        EXPECT_EQ(lines[0].fWidth, row.fFirstWidth) << Geometry();
        const TEditorFloatBase f = Get<TEditorFloatBase>(base);
        EXPECT_EQ(f.fY, row.fFloatTop) << Geometry();
        for (const TEditorLineRecord& line : lines) {
            const bool beside = line.fWidth > 0 && line.fY < f.fY + 30 && line.fY + line.fHeight > f.fY;
            EXPECT_EQ(beside, !row.fClearing) << "line at " << line.fY << Geometry();
        }
        if (row.fClearing) {
            EXPECT_GE(Get<TEditorParagraph>(paragraph).fHeight, f.fY + 30) << "the paragraph ends below its float";
        }
    }
    fPane.fOptionWords[1] = 0;
}

// Measured, a float's mark is a break opportunity after it: the words on its
// sides are two; the float counts at its widths beside the lines.
TEST_F(EditorFormatTest, AFloatsMarkBreaksTheMeasuredLineAndItsWidthsCountBesideIt)
{
    const tova_pix base = LayFloat("<html><body><div>aaaa<aside>f</aside>bbbbbb</div></body></html>",
                                   {{TOVA_STYLE_NAME_WIDTH, 100}});
    ASSERT_NE(base, tova_pix_nil);
    const tova_pix paragraph = Get<TEditorFloatBase>(base).fCoordRelativeTo;
    int32_t float_min = 0, float_max = 0;
    ASSERT_TRUE(TPageEditor_FloatWidths(&fEditor, base, &float_min, &float_max));
    TPageEditor_UnwrapParagraph(&fEditor, paragraph);
    int32_t smallest = 0, minimum = 0, maximum = 0, sum = 0;
    ASSERT_TRUE(TPageEditor_MeasureParagraphWidths(&fEditor, paragraph, &smallest, &minimum, &maximum, &sum));
    EXPECT_EQ(minimum, std::max(48, float_min)) << "the longer word, or the float";
    EXPECT_EQ(maximum, 80 + float_max);
    EXPECT_EQ(sum, 80 + float_max);
    EXPECT_GT(float_min, 0);
}

// An automatic paragraph is as wide as what it holds, its floats included:
// a float alone on the paragraph's last line still widens it.
TEST_F(EditorFormatTest, AnAutomaticParagraphReachesAsFarRightAsItsFloats)
{
    const tova_pix base = LayFloat("<html><body><div>aa<br><aside>f</aside></div></body></html>",
                                   {{TOVA_STYLE_NAME_WIDTH, 100}});
    ASSERT_NE(base, tova_pix_nil);
    const tova_pix paragraph = TTree_Parent(&fEditor.fTree, Get<TEditorFloatBase>(base).fMark);
    ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, paragraph), TOVA_EDITOR_TYPEID_PARAGRAPH);
    EXPECT_EQ(Get<TEditorFloatBase>(base).fX, 0);
    // Wrapped again at an automatic width, below where the float stood, as a
    // paragraph placed anew has its floats to place again.
    TPageEditor_UnwrapParagraph(&fEditor, paragraph);
    Change<TEditorParagraph>(paragraph, [](TEditorParagraph* p) {
        p->fWidth = -1;
        p->fY += 100;
    });
    Change<TEditorFloatMark>(Get<TEditorFloatBase>(base).fMark,
                             [](TEditorFloatMark* m) { m->fWord &= ~uint32_t(TOVA_EDITOR_FLOATMARK_ADDED); });
    TPageEditorWrapRequest request{0, 0, -1, tova_false, 0, 0};
    ASSERT_TRUE(TPageEditor_WrapParagraph(&fEditor, paragraph, &request));
    EXPECT_EQ(Get<TEditorFloatBase>(base).fX, 0);
    EXPECT_EQ(Get<TEditorParagraph>(paragraph).fWidth, 100) << Geometry();
}

TEST_F(EditorFormatTest, AFloatOfAutomaticHeightHoldsTheBottomMarginOfItsLastBlock)
{
    Lay("<html><body><div><aside><p>inner</p></aside>after</div></body></html>");
    Finish();
    tova_pix floated = tova_pix_nil;
    TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(&fEditor, pix) != TOVA_EDITOR_TYPEID_BLOCK ||
            !(Get<TEditorBlock>(pix).fBlockType & TOVA_EDITOR_BOX_FLOATMASK))
            return 0;
        floated = pix;
        return 1;
    });
    ASSERT_NE(floated, tova_pix_nil);
    const tova_pix inner = TTree_FirstChild(&fEditor.fTree, floated);
    ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, inner), TOVA_EDITOR_TYPEID_BLOCK);
    Restyle(Get<TEditorBlock>(inner).fElement, {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}},
            {{TOVA_STYLE_NAME_MARGIN_BOTTOM, 7}});
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    EXPECT_EQ(Get<TEditorBlock>(inner).fHeight, 10);
    // A float is the root of its own formatting: its children's margins stay inside it.
    EXPECT_EQ(Get<TEditorBlock>(floated).fHeight, 17);
}

TEST_F(EditorFormatTest, AMarqueeThePagesOwnStyleMakesIsFlaggedWhenTheDepotClassAsks)
{
    Lay("<html><body><marquee>words</marquee></body></html>");
    const tova_pix marquee = Nth(TOVA_EDITOR_TYPEID_MARQUEE, 0);
    ASSERT_NE(marquee, tova_pix_nil);
    const tova_pix inner = TTree_FirstChild(&fEditor.fTree, TTree_FirstChild(&fEditor.fTree, marquee));
    const tova_pix element = Get<TEditorBlock>(inner).fElement;
    TPageDepotClass depot_class{};
    fDepot.fClass = &depot_class;
    struct Case {
        uint32_t fClassFlag;
        uint8_t fOrigin;
        int32_t fFlag;
    } cases[] = {
        {TOVA_DEPOTCLASS_FLAG_STYLED_MARQUEES, TOVA_STYLE_ORIGIN_AUTHOR, TOVA_EDITOR_MARQUEEFLAG_STYLED},
        {TOVA_DEPOTCLASS_FLAG_STYLED_MARQUEES, TOVA_STYLE_ORIGIN_DEFAULT, 0},  // the default sheet's marquee tag
        {0, TOVA_STYLE_ORIGIN_AUTHOR, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fOrigin));
        depot_class.fFlag = c.fClassFlag;
        const auto display_marquee = [](TStyleWriter* w) {
            TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_WAP_MARQUEE);
        };
        SetComputedStyle(element, Written(display_marquee, c.fOrigin));
        ASSERT_TRUE(TPageEditor_ApplyMarqueeStyle(&fEditor, element));
        EXPECT_EQ(Get<TEditorMarquee>(marquee).fMarquee.fWords[TOVA_EDITOR_MARQUEE_FLAG] & TOVA_EDITOR_MARQUEEFLAG_STYLED,
                  c.fFlag);
    }
    fDepot.fClass = nullptr;
}

TEST_F(EditorFormatTest, AFloatOfAutomaticHeightReachesPastTheFloatsInIt)
{
    Lay("<html><body><div><aside>a<aside>one two three four five six seven</aside></aside>text</div></body></html>");
    Finish();
    std::vector<tova_pix> floats;
    TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_BLOCK &&
            (Get<TEditorBlock>(pix).fBlockType & TOVA_EDITOR_BOX_FLOATMASK))
            floats.push_back(pix);
        return 0;
    });
    ASSERT_EQ(floats.size(), 2u);
    // The outer float's line stands beside the nested one, which is taller.
    StyleWidth(floats[0], 200);
    StyleWidth(floats[1], 80);
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const TEditorBlock outer = Get<TEditorBlock>(floats[0]), nested = Get<TEditorBlock>(floats[1]);
    ASSERT_EQ(nested.fHeight, 40);
    EXPECT_EQ(PagePosition(floats[0]).second + outer.fHeight, PagePosition(floats[1]).second + nested.fHeight);
}

// A float before a block whose top margin collapses through its parent:
// the parent moves down, and the float, its band and the lines beside it go
// with it.
TEST_F(EditorFormatTest, AFloatMovesWithTheBlockACollapsedMarginMovesDown)
{
    Lay("<html><body><aside>aaaa bbbb cccc</aside><p>words that flow beside the float and then below it for a while, and on for some lines more after it</p>"
        "</body></html>");
    Finish();
    const tova_pix floated = TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
        return TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_BLOCK &&
                       (Get<TEditorBlock>(pix).fBlockType & TOVA_EDITOR_BOX_FLOATMASK)
                   ? 1
                   : 0;
    });
    ASSERT_NE(floated, tova_pix_nil);
    Change<TEditorBlock>(floated, [](TEditorBlock* b) { b->fSpecifiedWidth = 40; });
    Restyle(Get<TEditorBlock>(floated).fElement,
            {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_LEFT}},
            {{TOVA_STYLE_NAME_WIDTH, 40}});
    const tova_pix text = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 2);
    ASSERT_NE(text, tova_pix_nil);
    const tova_pix p = TTree_Parent(&fEditor.fTree, text);
    Restyle(Get<TEditorBlock>(p).fElement, {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}},
            {{TOVA_STYLE_NAME_MARGIN_TOP, 12}});
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));

    const tova_pix base = TTree_Parent(&fEditor.fTree, floated);
    const tova_pix mark = Get<TEditorFloatBase>(base).fMark;
    EXPECT_TRUE(Get<TEditorFloatMark>(mark).fWord & TOVA_EDITOR_FLOATMARK_ADDED);
    const auto at = PagePosition(floated);
    EXPECT_EQ(at.second, PagePosition(p).second);
    EXPECT_EQ(at.second, 12);
    // Every line beside the float starts right of it; the first below it at the left.
    const int32_t bottom = at.second + Get<TEditorBlock>(floated).fHeight;
    const int32_t text_y = PagePosition(text).second;
    const tova_pix lines = Get<TEditorParagraph>(text).fLineRoot;
    int beside = 0, below = 0;
    for (tova_pix l = TTree_FirstChild(&fEditor.fTree, lines); l; l = TTree_Next(&fEditor.fTree, l)) {
        const TEditorLineRecord r = Get<TEditorLine>(l).fLine;
        if (text_y + r.fY < bottom) {
            EXPECT_GE(r.fX, 40) << "line at " << r.fY;
            ++beside;
        } else {
            EXPECT_LT(r.fX, 40) << "line at " << r.fY;
            ++below;
        }
    }
    EXPECT_GE(beside, 2);
    EXPECT_GE(below, 1);
}

// Wherever a placed float stands before a block whose top margin collapses
// through the boxes around it, in the box the margin moves or deeper in it,
// it moves down with that box; one after the block, or with the block's own
// content, is placed after the move and stands where the lines meet it.
TEST_F(EditorFormatTest, FloatsBeforeACollapsingBlockMoveWithTheBoxItsMarginMoves)
{
    struct Row {
        const char* fName;
        const char* fBody;  // the block that collapses is the p holding "words"
        int32_t fFloatY;    // the float's top in the page
    } const rows[] = {
        {"in the box moved", "<aside>f</aside><p>words</p>", 12},
        {"deeper in the box moved", "<div><aside>f</aside></div><p>words</p>", 12},
        {"two boxes down", "<div><div><aside>f</aside><p>words</p></div></div>", 12},
        {"after the block", "<p>words</p><aside>f</aside>", 22},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        StartAgain();
        Lay(std::string("<html><body>") + row.fBody + "</body></html>");
        const tova_pix base = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISFLOAT);
        ASSERT_NE(base, tova_pix_nil);
        const tova_pix floated = TTree_FirstChild(&fEditor.fTree, base);
        Restyle(Get<TEditorBlock>(floated).fElement,
                {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_LEFT}},
                {{TOVA_STYLE_NAME_WIDTH, 40}});
        tova_pix words = tova_pix_nil;
        for (int n = 0; !words; ++n) {
            const tova_pix text = Nth(TOVA_EDITOR_TYPEID_TEXT, n);
            ASSERT_NE(text, tova_pix_nil);
            if (Get<TEditorText>(text).fLength == 5) words = TTree_Parent(&fEditor.fTree, TTree_Parent(&fEditor.fTree, text));
        }
        ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, words), TOVA_EDITOR_TYPEID_BLOCK);
        Restyle(Get<TEditorBlock>(words).fElement, {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}},
                {{TOVA_STYLE_NAME_MARGIN_TOP, 12}});
        Finish();
        ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
        EXPECT_TRUE(Get<TEditorFloatMark>(Get<TEditorFloatBase>(base).fMark).fWord & TOVA_EDITOR_FLOATMARK_ADDED);
        EXPECT_EQ(PagePosition(words).second, 12) << Geometry();
        EXPECT_EQ(PagePosition(floated).second, row.fFloatY) << Geometry();
        // The lines beside the float start right of it.
        const tova_pix paragraph = TTree_FirstChild(&fEditor.fTree, words);
        const tova_pix line = TTree_FirstChild(&fEditor.fTree, Get<TEditorParagraph>(paragraph).fLineRoot);
        ASSERT_NE(line, tova_pix_nil);
        EXPECT_EQ(Get<TEditorLine>(line).fLine.fX, row.fFloatY == 12 ? 40 : 0) << Geometry();
    }
}

TEST_F(EditorFormatTest, ALaidOutFloatIsKeptWhileItsContainingBlockStaysTheSame)
{
    ASSERT_NO_FATAL_FAILURE(LayFormatted(kPage));
    const tova_pix base = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISFLOAT);
    ASSERT_NE(base, tova_pix_nil);
    const tova_pix inside = TPageEditor_WalkDown(&fEditor, base, [&](tova_pix pix) {
        return TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH ? 1 : 0;
    });
    const int32_t height = Get<TEditorParagraph>(inside).fHeight;
    EXPECT_TRUE(Get<TEditorFloatBase>(base).fFlag & TOVA_EDITOR_FLOATBASE_REUSABLE);
    // A walk through it from before keeps it as it is: what lies inside is not walked.
    auto format_from_the_start = [&] {
        TPageEditor_MarkDirty(&fEditor, Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0), 0);
        fClass.fEditorMaxStayTimeFG = -1;
        Slices();
    };
    Change<TEditorParagraph>(inside, [](TEditorParagraph* p) { p->fHeight = 999; });
    format_from_the_start();
    EXPECT_EQ(Get<TEditorParagraph>(inside).fHeight, 999);
    // Its containing block laid out to another width: the float is laid out again.
    const tova_pix mark = Get<TEditorFloatBase>(base).fMark;
    Change<TEditorFloatMark>(mark, [](TEditorFloatMark* m) { m->fWidths[2] = 1; });
    format_from_the_start();
    EXPECT_EQ(Get<TEditorParagraph>(inside).fHeight, height);
    // Content inside that is not formatted yet is never skipped.
    Change<TEditorParagraph>(inside, [](TEditorParagraph* p) { p->fParaFlag &= ~TOVA_EDITOR_PARA_WRAPPED; });
    EXPECT_FALSE(TPageEditor_CanKeepFloatBase(&fEditor, base));
}

// Fitting to a width lays a kept float out again when a block in it is wider
// than the fit width, and only then, one float base at a time.
TEST_F(EditorFormatTest, AKeptFloatWithABlockWiderThanTheFitWidthIsLaidOutAgain)
{
    ASSERT_NO_FATAL_FAILURE(LayFormatted(kPage));
    const tova_pix base = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISFLOAT);
    ASSERT_NE(base, tova_pix_nil);
    const tova_pix block = TTree_FirstChild(&fEditor.fTree, base);
    Change<TEditorBlock>(block, [](TEditorBlock* b) {
        b->fBlockFlag &= ~TOVA_EDITOR_BLOCK_AUTOWIDTH;
        b->fWidth = 400;
    });
    fPane.fOptionWords[0] |= TOVA_PANE_FIT_TO_WIDTH;
    fEditor.fFormattingContext = fEditor.fContextRoot;
    auto keep_at = [&](int32_t fit) {
        fEditor.fFitWidth = fit;
        fEditor.fFormatCtx.fPendingFloatBase = tova_pix_nil;
        Change<TEditorFloatBase>(base, [](TEditorFloatBase* f) { f->fFlag |= TOVA_EDITOR_FLOATBASE_REUSABLE; });
        return TPageEditor_CanKeepFloatBase(&fEditor, base);
    };
    EXPECT_TRUE(keep_at(-1));
    EXPECT_TRUE(keep_at(400));
    EXPECT_EQ(fEditor.fFormatCtx.fPendingFloatBase, tova_pix_nil);
    EXPECT_FALSE(keep_at(100));
    EXPECT_EQ(fEditor.fFormatCtx.fPendingFloatBase, base);
    EXPECT_FALSE(Get<TEditorFloatBase>(base).fFlag & TOVA_EDITOR_FLOATBASE_REUSABLE);
    // Another float base is being fitted: this one is not measured now.
    fEditor.fFitWidth = 100;
    fEditor.fFormatCtx.fPendingFloatBase = block;
    Change<TEditorFloatBase>(base, [](TEditorFloatBase* f) { f->fFlag |= TOVA_EDITOR_FLOATBASE_REUSABLE; });
    EXPECT_TRUE(TPageEditor_CanKeepFloatBase(&fEditor, base));
    fEditor.fFormattingContext = tova_pix_nil;
    fEditor.fFormatCtx.fPendingFloatBase = tova_pix_nil;
}

}  // namespace

// A float of automatic width shrinks to its content within the room its
// margins, borders and paddings leave in its containing block, and keeps to its
// own minimum and maximum width.
TEST_F(EditorFormatTest, AFloatOfAutomaticWidthFitsItsBoxInItsRoomWithinItsMinimumAndMaximum)
{
    const std::string words = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo pppp";
    struct Row {
        const char* fName;
        std::string fText;
        std::vector<std::pair<int32_t, int32_t>> fLengths;
        int32_t fSpacing;  // the float's side margins, borders and paddings
        int32_t fWidth;    // -1: the room less the spacing
    } const rows[] = {
        {"spacing", words,
         {{TOVA_STYLE_NAME_PADDING_LEFT, 20}, {TOVA_STYLE_NAME_PADDING_RIGHT, 20}, {TOVA_STYLE_NAME_MARGIN_LEFT, 10}},
         50, -1},
        {"a minimum", "short", {{TOVA_STYLE_NAME_MIN_WIDTH, 150}}, 0, 150},
        {"a maximum", words, {{TOVA_STYLE_NAME_MAX_WIDTH, 100}}, 0, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        TearDown();
        SetUp();
        Lay("<html><body><div>x<aside>" + row.fText + "</aside></div></body></html>");
        const tova_pix base = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISFLOAT);
        ASSERT_NE(base, tova_pix_nil);
        const tova_pix block = TTree_FirstChild(&fEditor.fTree, base);
        SetComputedStyle(Get<TEditorBlock>(block).fElement, Written([&](TStyleWriter* w) {
            TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_BLOCK);
            for (const auto& l : row.fLengths)
                TStyleWriter_SetInteger(w, l.first, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, l.second);
        }));
        Finish();
        ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
        const int32_t room = Get<TEditorBlock>(TTree_Parent(&fEditor.fTree, base)).fSpecifiedWidth;
        ASSERT_GT(room, 200);
        EXPECT_EQ(Get<TEditorBlock>(block).fSpecifiedWidth, row.fWidth < 0 ? room - row.fSpacing : row.fWidth)
            << Geometry();
    }
}

namespace {

// Without text to make lines of, a float stands at the top of the paragraph
// it is anchored at, however far down its float base that paragraph is.
TEST_F(EditorFormatTest, WithoutTextAFloatStandsAtTheTopOfItsParagraph)
{
    Lay("<html><body><div><p>x<aside>a b</aside>y</p></div></body></html>");
    Finish();
    const tova_pix floated = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISFLOAT);
    ASSERT_NE(floated, tova_pix_nil);
    const tova_pix block = TTree_FirstChild(&fEditor.fTree, floated);
    StyleWidth(block, 40);
    const tova_pix paragraph = TTree_Parent(&fEditor.fTree, Get<TEditorFloatBase>(floated).fMark);
    ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, paragraph), TOVA_EDITOR_TYPEID_PARAGRAPH);
    const tova_pix holder = TTree_Parent(&fEditor.fTree, floated);
    Restyle(Get<TEditorBlock>(holder).fElement, {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}},
            {{TOVA_STYLE_NAME_PADDING_TOP, 17}});
    TPageEditor_SetTextSource(&fEditor, nullptr);
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    EXPECT_GT(PagePosition(paragraph).second, 0);
    EXPECT_EQ(PagePosition(block).second, PagePosition(paragraph).second);
}

}  // namespace
