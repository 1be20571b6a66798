// Restyling a laid-out page: what each size of change leads to, the styles
// re-applied to boxes (list markers among them), reading computed values and
// the blink phase.
#include <functional>
#include <string>
#include <vector>

#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tests/editor_document_support.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_dynamic.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_pmaker.h"

namespace {

using StyleWrite = std::function<void(TStyleWriter*)>;

// Stands in for the page maker's side of a remake. fAnswer is what the hook returns, and fElements
// collects the document nodes it was asked about, in order, so a test can tell "not asked" (empty)
// from "asked and declined" (one entry with an answer other than TOVA_E_OK).
struct RemakeRecorder {
    int32_t fAnswer = TOVA_E_OK;
    std::vector<tova_pix> fElements;
};
// The restyle hook is a plain function with no user argument, so it finds the running test's
// recorder through this pointer. SetUp points it at fRemakes and TearDown clears it; a request
// outside that span would go through null.
RemakeRecorder* gRemakes = nullptr;

// Notes the node and hands back the answer the current row asked for. The value recorded is a
// document node, not an element item, so the tests compare it with fDocNode.
int32_t RecordRemake(TPageMaker*, tova_pix element, uint32_t flags)
{
    EXPECT_EQ(flags, 0u);
    gRemakes->fElements.push_back(element);
    return gRemakes->fAnswer;
}

// Wires a page maker into the pane that does nothing but record restyle requests, and captures the
// editor's debug text. Between them the tests can see which path a style change took: a remake
// request, an unformatted tree, or a debug line naming a redraw or reposition.
class EditorDynamicTest : public EditorDocumentTest {
protected:
    void SetUp() override
    {
        EditorDocumentTest::SetUp();
        StartLayout(&fLayout);
        // fRequestRestyle is the one entry filled in. The class, the maker and the recorder are
        // fixture members, so the pointers set here stay good for the whole test body.
        fMakerClass.fRequestRestyle = RecordRemake;
        fMaker.fClass = &fMakerClass;
        fPane.fPageMaker = &fMaker;
        gRemakes = &fRemakes;
        // Each piece of debug text is appended, never replaced. A test that looks at what one call
        // printed has to clear fDebugText just before that call, or lines from the layout and
        // formatting are found too.
        fDepot.fDebugPrinter = {[](void* user, const char* text) { *static_cast<std::string*>(user) += text; },
                                &fDebugText};
    }
    void TearDown() override
    {
        gRemakes = nullptr;
        EditorDocumentTest::TearDown();
    }

    // The element item laid out for the first element of a tag.
    tova_pix ElementOf(const std::string& tag)
    {
        // The callback steers the walk: 1 stops at this item and makes it the answer, 0 goes on,
        // and 2 passes over an item that is no element without ending the walk. With no match the
        // result is expected to be tova_pix_nil, which several tests assert against before using
        // it.
        TPageOutline* outline = &fPage.Doc()->fOutline;
        return TPageEditor_WalkDown(&fEditor, fEditor.fElementRoot, [&](tova_pix pix) -> int32_t {
            if (TPageEditor_ItemTypeID(&fEditor, pix) != TOVA_EDITOR_TYPEID_ELEMENT) return 2;
            const tova_pix doc = Get<TEditorElement>(pix).fDocNode;
            return doc && TagOf(outline, doc) == tag ? 1 : 0;
        });
    }
    // A restart point somewhere under the context root means formatting still has work to do.
    // After a full FormatAll there is none, so a true answer following a restyle shows that the
    // restyle asked for a reformat.
    bool Unformatted() { return TPageEditor_RestartPoint(&fEditor, fEditor.fContextRoot) != tova_pix_nil; }
    // Follows element, box and inline record to the colour the box will be drawn with, rather than
    // the declared style, so it shows whether a new style was really applied. The element must
    // have a block box, since the box is read as a TEditorBlock.
    uint32_t TextColorOf(tova_pix element)
    {
        return Get<TEditorInline>(Get<TEditorBlock>(Get<TEditorElement>(element).fBox).fInline).fTextColor;
    }

    TPageMakerClass fMakerClass{};
    TPageMaker fMaker{};
    RemakeRecorder fRemakes;
    std::string fDebugText;
};

void SetEnum(TStyleWriter* w, int32_t name, int32_t value) { TStyleWriter_SetEnum(w, name, 0, value); }
void SetRed(TStyleWriter* w)
{
    TStyleWriter_SetColor(w, TOVA_STYLE_NAME_COLOR, TOVA_STYLE_COLOR_HEX6, TOVA_STYLE_ENUM_ANON, 0xFF0000);
}

// Each row lays out a fresh page, replaces the style of the p, and checks three traces: whether
// the page maker was asked, whether the tree became unformatted, and what the debug text says.
// Together they separate the four outcomes.
TEST_F(EditorDynamicTest, TheSizeOfAStyleChangeDecidesBetweenRedrawReformatAndRemake)
{
    enum Outcome { kNothing, kRedraw, kReformat, kRemake };
    struct Row {
        const char* fName;
        DocumentStyles fOld;  // of the p
        StyleWrite fNew;
        // TOVA_E_OK means the page maker takes the remake on; any other answer declines it, and
        // the editor must then fall back to reformatting by itself.
        int32_t fMakerAnswer;
        Outcome fOutcome;
    };
    // ReplaceStyle swaps the whole style, not single values. That is why the new styles below
    // repeat display: block even when only colour or overflow is meant to differ; leaving it out
    // would add a second difference.
    const DocumentStyles block = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}};
    const Row rows[] = {
        {"color only", block, [](TStyleWriter* w) { SetEnum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK), SetRed(w); },
         TOVA_E_OK, kRedraw},
        {"display, the page maker re-makes", block,
         [](TStyleWriter* w) { SetEnum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE); }, TOVA_E_OK, kRemake},
        {"display, the page maker declines", block,
         [](TStyleWriter* w) { SetEnum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE); }, TOVA_E_NOMEM, kReformat},
        {"overflow visible to hidden", {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_OVERFLOW, TOVA_STYLE_ENUM_VISIBLE}},
         [](TStyleWriter* w) { SetEnum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK), SetEnum(w, TOVA_STYLE_NAME_OVERFLOW, TOVA_STYLE_ENUM_HIDDEN); },
         TOVA_E_OK, kRemake},
        {"overflow hidden to scroll", {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_OVERFLOW, TOVA_STYLE_ENUM_HIDDEN}},
         [](TStyleWriter* w) { SetEnum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK), SetEnum(w, TOVA_STYLE_NAME_OVERFLOW, TOVA_STYLE_ENUM_SCROLL); },
         TOVA_E_OK, kReformat},
        {"starts blinking", block,
         [](TStyleWriter* w) {
             // Starting to blink reformats without asking the page maker, as does overflow going
             // from hidden to scroll. Overflow going from visible to hidden does ask, so the same
             // property can lead to different outcomes depending on its two values.
             SetEnum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK);
             TStyleWriter_SetBitFlags(w, TOVA_STYLE_NAME_TEXT_DECORATION, 0, TOVA_STYLE_TEXTDECOR_BLINK, tova_true);
         },
         TOVA_E_OK, kReformat},
        {"display none on both sides", {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_NONE}},
         [](TStyleWriter* w) { SetEnum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_NONE), SetRed(w); }, TOVA_E_OK, kNothing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        fOwnSheet["p"] = row.fOld;
        Lay("<html><body><div>one</div><p>two words</p></body></html>");
        ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
        // This baseline matters: were anything still unformatted here, the later check of
        // Unformatted() could not be put down to the restyle.
        ASSERT_FALSE(Unformatted());
        const tova_pix p = ElementOf("p");
        ASSERT_NE(p, tova_pix_nil);
        const tova_pix doc = Get<TEditorElement>(p).fDocNode;
        // Set after the layout and formatting, so that requests and debug lines from building the
        // page are not counted against the restyle.
        fRemakes = RemakeRecorder{row.fMakerAnswer, {}};
        fDebugText.clear();

        const TElementStyleRef next = Written(row.fNew);
        ASSERT_TRUE(TPageEditor_ReplaceStyle(&fEditor, doc, p, &next, tova_false));

        // The declared style is replaced whatever the outcome, even in the display: none row,
        // where nothing is drawn or formatted.
        EXPECT_EQ(Get<TEditorElement>(p).fDeclaredStyle, next);
        // A reformat can come about in two ways. "Display, the page maker declines" has
        // TOVA_E_NOMEM, so the maker was asked once and the node must be recorded; "starts
        // blinking" has TOVA_E_OK, so the reformat was chosen outright and the list must stay
        // empty.
        const bool asked = row.fOutcome == kRemake || (row.fOutcome == kReformat && row.fMakerAnswer != TOVA_E_OK);
        EXPECT_EQ(fRemakes.fElements, asked ? std::vector<tova_pix>{doc} : std::vector<tova_pix>{});
        EXPECT_EQ(Unformatted(), row.fOutcome == kReformat);
        EXPECT_EQ(fDebugText.find("redraw by ReplaceStyle") != std::string::npos, row.fOutcome == kRedraw);
        // The new style of this row also turns the text red, yet an element with display: none
        // before and after has nothing to show, so not even a redraw may be reported.
        if (row.fOutcome == kNothing) {
            EXPECT_EQ(fDebugText, "");
        }
        if (row.fOutcome == kRedraw) {
            EXPECT_EQ(TextColorOf(p), 0xFF0000u) << "the box takes the new style";
            // The debug text also lists the properties that differ, one per line, so this shows
            // colour was noticed as a change.
            EXPECT_NE(fDebugText.find(" ** color\n"), std::string::npos) << fDebugText;
        }

        // Every row needs an editor with nothing laid out in it. The styles and the page go first,
        // while the editor is still up, and the Initialize at the end leaves a working editor
        // behind after the last row as well.
        ReleaseElementStyles();
        fPage.Clear();
        TPageEditor_Finalize(&fEditor);
        ASSERT_TRUE(TPageEditor_Initialize(&fEditor));
    }
}

// The marker is an item of its own with its own inline record, so restyling the li has to reach
// both. Its items are looked up before the restyle and read again afterwards, which also shows
// that they are updated in place rather than replaced.
TEST_F(EditorDynamicTest, AListItemsMarkerIsRestyledWithItsItem)
{
    Lay("<html><body><ul><li>first</li></ul></body></html>");
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const tova_pix li = ElementOf("li");
    ASSERT_NE(li, tova_pix_nil);
    const tova_pix block = Get<TEditorElement>(li).fBox;
    tova_pix marker_inline = tova_pix_nil;
    // The marker is the return value, and its inline record comes back through the last argument.
    // The type lives in the first and the text colour in the second.
    const tova_pix marker = TPageEditor_ListItemMarker(&fEditor, block, &marker_inline);
    ASSERT_NE(marker, tova_pix_nil);
    // Without this the later check for a square could pass on a marker that was square from the
    // start.
    ASSERT_NE(Get<TEditorMarker>(marker).fListStyleType, TOVA_STYLE_ENUM_SQUARE);

    const TElementStyleRef next = Written([](TStyleWriter* w) {
        SetEnum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_LIST_ITEM);
        SetEnum(w, TOVA_STYLE_NAME_LIST_STYLE_TYPE, TOVA_STYLE_ENUM_SQUARE);
        SetRed(w);
    });
    ASSERT_TRUE(TPageEditor_ReplaceStyle(&fEditor, Get<TEditorElement>(li).fDocNode, li, &next, tova_false));

    EXPECT_EQ(Get<TEditorMarker>(marker).fListStyleType, TOVA_STYLE_ENUM_SQUARE);
    EXPECT_EQ(Get<TEditorInline>(marker_inline).fTextColor, 0xFF0000u) << "the marker is drawn in its item's colour";
}

// Blinking takes two bits: one says that the element blinks, the other that it is in the shown
// phase. The phase is not part of any style, so a restyle that rebuilds the decoration flags has
// to carry it over, or a visible element would vanish until the next phase change.
TEST_F(EditorDynamicTest, AShownBlinkingElementStaysShownThroughARestyle)
{
    fOwnSheet["p"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}};
    Lay("<html><body><p>blinking</p></body></html>");
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const tova_pix p = ElementOf("p");
    const TElementStyleRef blinking = Written([](TStyleWriter* w) {
        SetEnum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK);
        TStyleWriter_SetBitFlags(w, TOVA_STYLE_NAME_TEXT_DECORATION, 0, TOVA_STYLE_TEXTDECOR_BLINK, tova_true);
    });
    ASSERT_TRUE(TPageEditor_ReplaceStyle(&fEditor, tova_pix_nil, p, &blinking, tova_false));
    const uint32_t shown = TOVA_EDITOR_TEXTDECOR_BLINK | TOVA_EDITOR_TEXTDECOR_BLINKPHASE;
    // Set from the root, the phase must reach the p below it. The masked compare needs both bits,
    // so blinking alone is not enough to pass.
    TPageEditor_SetBlinkPhase(&fEditor, fEditor.fElementRoot, TOVA_EDITOR_TEXTDECOR_BLINKPHASE);
    EXPECT_EQ(TPageEditor_ElementDecorationFlags(&fEditor, p, 0, tova_false) & shown, shown);

    // The inline style rewrites the whole decoration word.
    const TElementStyleRef red = Written([](TStyleWriter* w) {
        // Blink is written again here so that the element still blinks under the new style; the
        // phase bit is then the one thing that could get lost.
        SetEnum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK);
        TStyleWriter_SetBitFlags(w, TOVA_STYLE_NAME_TEXT_DECORATION, 0, TOVA_STYLE_TEXTDECOR_BLINK, tova_true);
        SetRed(w);
    });
    ASSERT_TRUE(TPageEditor_ReplaceStyle(&fEditor, tova_pix_nil, p, &red, tova_false));
    EXPECT_EQ(TPageEditor_ElementDecorationFlags(&fEditor, p, 0, tova_false) & shown, shown);

    // Clearing the phase directly on the element hides it but must leave the blink bit, otherwise
    // it would never be shown again.
    TPageEditor_SetBlinkPhase(&fEditor, p, 0);
    EXPECT_EQ(TPageEditor_ElementDecorationFlags(&fEditor, p, 0, tova_false) & shown, TOVA_EDITOR_TEXTDECOR_BLINK);
}

TEST_F(EditorDynamicTest, AZIndexChangeMovesTheContextAndANewStackingContextRedrawsTheView)
{
    fOwnSheet["section"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE}};
    Lay("<html><body><section>one<section>inner</section></section><section>two</section></body></html>");
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    std::vector<tova_pix> sections;
    // Answering 0 even on a match keeps the walk going to the end. Parents come before their
    // children and siblings in document order, hence outer, inner, second.
    TPageEditor_WalkDown(&fEditor, fEditor.fElementRoot, [&](tova_pix pix) -> int32_t {
        if (TPageEditor_ItemTypeID(&fEditor, pix) != TOVA_EDITOR_TYPEID_ELEMENT) return 2;
        const tova_pix doc = Get<TEditorElement>(pix).fDocNode;
        if (doc && TagOf(&fPage.Doc()->fOutline, doc) == "section") sections.push_back(pix);
        return 0;
    });
    ASSERT_EQ(sections.size(), 3u);
    const tova_pix outer = sections[0], inner = sections[1], second = sections[2];
    // The context is looked up anew at every use instead of being kept, so the checks compare the
    // tree as it stands after each restyle.
    auto context = [&](tova_pix element) {
        return TPageEditor_ElementContext(&fEditor, element, TPageEditor_ElementBindType(&fEditor, element), nullptr);
    };
    // A negative value means "leave z-index out", that is, auto. So z(-1) does not write a z-index
    // of -1, and this helper cannot express a negative one.
    auto z = [&](int32_t value) {
        return Written([value](TStyleWriter* w) {
            SetEnum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK);
            SetEnum(w, TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE);
            if (value >= 0) TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_Z_INDEX, 0, TOVA_STYLE_ENUM_ANON, value);
        });
    };
    // A failed ASSERT in here leaves the lambda, not the test, so the checks after the call still
    // run.
    auto restyle = [&](tova_pix element, TElementStyleRef style) {
        ASSERT_TRUE(TPageEditor_ReplaceStyle(&fEditor, tova_pix_nil, element, &style, tova_false));
    };
    std::vector<TRect> invalidated;
    // The invalidation callback is the one display function given; it copies each rectangle into
    // the vector passed as user data. The display is hooked up after formatting, so the vector
    // holds nothing from the first layout.
    const TPageLayoutDisplay display{nullptr, nullptr, nullptr,
                                     [](void* user, const TRect* rect) { static_cast<std::vector<TRect>*>(user)->push_back(*rect); },
                                     nullptr, &invalidated, 0, 0};
    fLayout.fDisplay = &display;
    // With auto z-index everywhere, the inner section's context hangs beside that of the unrelated
    // second section, although the inner one is nested inside the outer in the document.
    const tova_pix parent = TTree_Parent(&fEditor.fTree, context(second));
    ASSERT_EQ(TTree_Parent(&fEditor.fTree, context(inner)), parent) << "an auto z-index stacks nothing";

    // Sibling contexts are kept in paint order, lowest z-index first. With second at 3 and inner
    // at 1, inner comes directly before second; raising inner to 5 must move it directly behind.
    restyle(second, z(3));
    restyle(inner, z(1));
    EXPECT_EQ(TTree_Next(&fEditor.fTree, context(inner)), context(second));
    restyle(inner, z(5));
    EXPECT_EQ(TTree_Next(&fEditor.fTree, context(second)), context(inner)) << "5 paints after 3";

    // z-index 0 makes a stacking context: the inner one gathers under it, and the whole view is redrawn.
    invalidated.clear();
    restyle(outer, z(0));
    EXPECT_EQ(TTree_Parent(&fEditor.fTree, context(inner)), context(outer));
    // The size of the first rectangle is compared with the view, since the outer box alone would
    // give a smaller one. Further rectangles are allowed.
    TRect view{};
    TPageLayout_ViewRect(&fLayout, &view);
    ASSERT_FALSE(invalidated.empty());
    EXPECT_EQ(invalidated[0].fWidth, view.fWidth);
    EXPECT_EQ(invalidated[0].fHeight, view.fHeight);
    // Back to auto: it hands the inner context back to its parent.
    restyle(outer, z(-1));
    EXPECT_EQ(TTree_Parent(&fEditor.fTree, context(inner)), parent);
    // The display is a local of this test, while the layout that points to it is a member of the
    // fixture.
    fLayout.fDisplay = nullptr;
}

TEST_F(EditorDynamicTest, MovingARelativeBoxRedrawsWhereItWasAndWhereItIsWithoutReformatting)
{
    fOwnSheet["section"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE}};
    Lay("<html><body><p>first</p><section>moved</section></body></html>");
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const tova_pix section = ElementOf("section");
    std::vector<TRect> invalidated;
    const TPageLayoutDisplay display{nullptr, nullptr, nullptr,
                                     [](void* user, const TRect* rect) { static_cast<std::vector<TRect>*>(user)->push_back(*rect); },
                                     nullptr, &invalidated, 0, 0};
    fLayout.fDisplay = &display;
    TRect before{};
    // Taken before the restyle, as the old place can no longer be asked for once the box has
    // moved.
    ASSERT_TRUE(TPageEditor_ElementArea(&fEditor, section, &before));

    const TElementStyleRef moved = Written([](TStyleWriter* w) {
        SetEnum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK);
        SetEnum(w, TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE);
        TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_LEFT, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, -30);
    });
    // Moved left it stays within the canvas, which a box moved past its edge would widen.
    ASSERT_TRUE(TPageEditor_ReplaceStyle(&fEditor, tova_pix_nil, section, &moved, tova_false));
    // An offset on a relative box does not move its neighbours, so the formatted lines stay valid;
    // the debug text must name the reposition path instead.
    EXPECT_FALSE(Unformatted());
    EXPECT_NE(fDebugText.find("reposition by ReplaceStyle"), std::string::npos);
    TRect after{};
    ASSERT_TRUE(TPageEditor_ElementArea(&fEditor, section, &after));
    EXPECT_EQ(after.fX, before.fX - 30);
    // Exactly two rectangles, the old place first and then the new one, 30 pixels to the left.
    // Missing the first would leave the old image standing, and missing the second would leave the
    // box undrawn.
    ASSERT_EQ(invalidated.size(), 2u);
    EXPECT_EQ(invalidated[0].fX, before.fX);
    EXPECT_EQ(invalidated[1].fX, after.fX);
    fLayout.fDisplay = nullptr;
}

// The canvas holds every box where it stands: a relatively positioned box
// moved past the page's edge widens it, and the whole view is drawn again.
TEST_F(EditorDynamicTest, ARelativeBoxMovedPastThePagesEdgeWidensTheCanvas)
{
    fOwnSheet["section"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE}};
    Lay("<html><body><p>first</p><section>moved</section></body></html>");
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    // The width is kept as a number because the restyle changes fCanvasWidth itself.
    const int32_t width = fLayout.fCanvasWidth;
    const tova_pix section = ElementOf("section");
    const TElementStyleRef moved = Written([](TStyleWriter* w) {
        SetEnum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK);
        SetEnum(w, TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE);
        TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_LEFT, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 300);
    });
    ASSERT_TRUE(TPageEditor_ReplaceStyle(&fEditor, tova_pix_nil, section, &moved, tova_false));
    TRect after{};
    ASSERT_TRUE(TPageEditor_ElementArea(&fEditor, section, &after));
    EXPECT_GT(fLayout.fCanvasWidth, width);
    // The canvas ends exactly at the right edge of the box. A box 200 wide that stood at 0 would
    // now stand at 300, and the canvas would be 500 wide.
    EXPECT_EQ(fLayout.fCanvasWidth, after.fX + after.fWidth);
}

// A relative inline's area is the line that holds it, not its whole
// paragraph: moved down within the paragraph it leaves the canvas as tall as
// the page, and the lines below it stay out of its area.
TEST_F(EditorDynamicTest, ARelativeInlinesAreaIsItsLineSoMovedWithinItsParagraphItGrowsNoCanvas)
{
    const char* page = "<html><body><div><p>above</p><b>moved</b><br>two<br>three<br>four</div></body></html>";
    fOwnSheet["b"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE}};
    fOwnSheet["div"] = fOwnSheet["p"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}};
    Lay(page);
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    // The page is laid out first with the b left in place, purely to learn its natural height; the
    // same page with the b positioned must come out just as tall.
    const int32_t height = fLayout.fCanvasHeight;
    // Running the fixture's own steps by hand gives a second, fresh layout inside one test. The
    // sheets are filled in again afterwards, this time with position and top for the b.
    TearDown();
    SetUp();
    fOwnSheet["b"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE}};
    fOwnSheet["div"] = fOwnSheet["p"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}};
    fOwnLengths["b"] = {{TOVA_STYLE_NAME_TOP, 10}};
    Lay(page);
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    tova_pix context = tova_pix_nil;
    // The b is the one positioned element and has no z-index, so its context is expected directly
    // under the root. The type check passes over contexts of other kinds.
    for (tova_pix c = TTree_FirstChild(&fEditor.fTree, fEditor.fContextRoot); c; c = TTree_Next(&fEditor.fTree, c))
        if (TPageEditor_ItemTypeID(&fEditor, c) == TOVA_EDITOR_TYPEID_INLINECONTEXT) context = c;
    ASSERT_NE(context, tova_pix_nil);
    const tova_pix paragraph = TPageEditor_InlineContextParagraph(&fEditor, context);
    ASSERT_NE(paragraph, tova_pix_nil);
    const TEditorParagraph p = Get<TEditorParagraph>(paragraph);
    // The b stands before the first br, so the line that holds it is the first of the paragraph's
    // four. The text "above" belongs to the p and is not part of this paragraph.
    const tova_pix first_line = TTree_FirstChild(&fEditor.fTree, p.fLineRoot);
    ASSERT_NE(first_line, tova_pix_nil);
    const TEditorLineRecord line = Get<TEditorLine>(first_line).fLine;
    const TRect area = TPageEditor_InlineContextArea(&fEditor, context);
    EXPECT_EQ(area.fX, p.fX);
    // Line positions count from the top of their paragraph, so the two are added. The top offset
    // of 10 is not in the sum: the area tells where the line stands before it is moved.
    EXPECT_EQ(area.fY, p.fY + line.fY);
    EXPECT_EQ(area.fWidth, p.fWidth);
    EXPECT_EQ(area.fHeight, line.fHeight);
    // With a paragraph at 0, an area that forgot to add the paragraph's position would pass
    // unnoticed.
    EXPECT_GT(p.fY, 0) << "the paragraph stands below a block, in their block";
    EXPECT_LT(area.fHeight + 10, p.fHeight);
    EXPECT_EQ(fLayout.fCanvasHeight, height);
}

// The canvas holds a box moved at the bottom of a nest of floats where it
// stands, and leaves it out when a float around it clips what overflows it.
class EditorDynamicNestTest : public EditorDynamicTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EditorDynamicNestTest, ARelativeBoxDeepInANestOfFloatsWidensTheCanvasUnlessAFloatAroundItClips)
{
    const bool clipped = GetParam();
    fOwnSheet["aside"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_LEFT}};
    // The sheet works by tag, so all three nested floats clip, not just the outermost.
    if (clipped) fOwnSheet["aside"].push_back({TOVA_STYLE_NAME_OVERFLOW, TOVA_STYLE_ENUM_HIDDEN});
    fOwnSheet["section"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE}};
    // Both offsets are large, so that the box lands beyond the rest of the page to the right and
    // below, and each canvas dimension is tested on its own.
    fOwnLengths["section"] = {{TOVA_STYLE_NAME_LEFT, 300}, {TOVA_STYLE_NAME_TOP, 300}};
    // Each float stands in from the one around it.
    fOwnLengths["aside"] = {{TOVA_STYLE_NAME_MARGIN_LEFT, 7}};
    Lay("<html><body><p>first</p><div><aside><p>a</p><aside><p>b</p><aside><p>c</p><section>moved</section>"
        "</aside></aside></aside></div></body></html>");
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const tova_pix section = ElementOf("section");
    TRect after{};
    ASSERT_TRUE(TPageEditor_ElementArea(&fEditor, section, &after));
    if (clipped) {
        // Clipped, the canvas must end before the box even begins, while ElementArea still reports
        // where the box stands. In the open case below, the right and bottom edges must match
        // exactly, which works out only if the positions of all the floats around the box are
        // added up.
        EXPECT_LT(fLayout.fCanvasWidth, after.fX);
        EXPECT_LT(fLayout.fCanvasHeight, after.fY);
    } else {
        EXPECT_EQ(fLayout.fCanvasWidth, after.fX + after.fWidth);
        EXPECT_EQ(fLayout.fCanvasHeight, after.fY + after.fHeight);
    }
}

// Runs the nest twice, with false for open floats and true for clipping ones.
INSTANTIATE_TEST_SUITE_P(OpenAndClipping, EditorDynamicNestTest, ::testing::Bool());

// A pane that never scrolls sideways keeps the canvas to its content area:
// a box moved past the edge widens nothing, a fixed box still keeps to the view.
TEST_F(EditorDynamicTest, APaneThatDoesNotScrollSidewaysCutsTheCanvasToItsContentWidth)
{
    fOwnSheet["section"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE}};
    // The first pass is the control: the same page and the same move must widen the canvas when
    // cutting is off, or the second pass would prove nothing.
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut);
        Lay("<html><body><p>first</p><section>moved</section></body></html>");
        fLayout.fNoHorizontalScroll = cut ? tova_true : tova_false;
        const TElementStyleRef moved = Written([](TStyleWriter* w) {
            SetEnum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK);
            SetEnum(w, TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_RELATIVE);
            TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_LEFT, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 300);
        });
        ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
        ASSERT_TRUE(TPageEditor_ReplaceStyle(&fEditor, tova_pix_nil, ElementOf("section"), &moved, tova_false));
        // Guards against a content width of 0, with which the comparisons below would say little.
        ASSERT_GT(fLayout.fContentWidth, 0);
        if (cut)
            EXPECT_EQ(fLayout.fCanvasWidth, fLayout.fContentWidth);
        else
            EXPECT_GT(fLayout.fCanvasWidth, fLayout.fContentWidth);
    }
}

TEST_F(EditorDynamicTest, ARestyleThatRunsOutOfMemoryAnswersFalseAndKeepsTheTreeUsable)
{
    bool failed_once = false;
    // Each round lets the restyle fail one step later than the round before. The loop ends with
    // the first round that gets through without meeting its failure; 200 is just an upper bound.
    for (int n = 1; n < 200; ++n) {
        SCOPED_TRACE(n);
        Lay("<html><body><ul><li>first</li></ul><p>after</p></body></html>");
        ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
        const tova_pix li = ElementOf("li");
        // The style is written before RunFailingAt, so the failure falls inside ReplaceStyle and
        // not in the preparation. It changes the marker type and the font size, so both the item's
        // own text and its marker are involved.
        const TElementStyleRef next = Written([](TStyleWriter* w) {
            SetEnum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_LIST_ITEM);
            SetEnum(w, TOVA_STYLE_NAME_LIST_STYLE_TYPE, TOVA_STYLE_ENUM_SQUARE);
            TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 20);
        });
        bool delivered = false;
        const tova_bool replaced = RunFailingAt(
            n, [&] { return TPageEditor_ReplaceStyle(&fEditor, tova_pix_nil, li, &next, tova_false); }, &delivered);
        // The answer must be false exactly when a failure was met; one that was swallowed and
        // reported as success would show up here.
        EXPECT_EQ(replaced != tova_false, !delivered);
        failed_once = failed_once || delivered;
        // What was applied so far stays; formatting the page again still works.
        TPageEditor_InvalidateContextTree(&fEditor, fEditor.fContextRoot);
        EXPECT_TRUE(TPageEditor_FormatAll(&fEditor));

        ReleaseElementStyles();
        fPage.Clear();
        TPageEditor_Finalize(&fEditor);
        ASSERT_TRUE(TPageEditor_Initialize(&fEditor));
        if (!delivered) break;
    }
    // Had the very first round gone through without a failure, the loop would have ended without
    // testing any.
    EXPECT_TRUE(failed_once);
}

TEST_F(EditorDynamicTest, AnAbsoluteBoxMovedByOneOffsetIsRepositionedWithoutReformatting)
{
    struct Row {
        const char* fName;
        const char* fTag;  // "nav" is absolutely positioned, "marquee" too by the test's sheet
    } const rows[] = {{"a block", "nav"}, {"a marquee", "marquee"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        fOwnSheet["marquee"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_WAP_MARQUEE},
                                {TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_ABSOLUTE}};
        const std::string tag = row.fTag;
        Lay("<html><body><p>first</p><" + tag + ">boxed</" + tag + "></body></html>");
        const tova_pix element = ElementOf(tag);
        // The display written into the new styles has to match what the element already has, or
        // the change would be larger than an offset.
        const int32_t display = tag == "nav" ? TOVA_STYLE_ENUM_BLOCK : TOVA_STYLE_ENUM_WAP_MARQUEE;
        // Two styles made here differ in left alone; the fixed width of 60 keeps the size of the
        // box out of the comparison.
        auto at = [&](int32_t left) {
            return Written([&](TStyleWriter* w) {
                SetEnum(w, TOVA_STYLE_NAME_DISPLAY, display);
                SetEnum(w, TOVA_STYLE_NAME_POSITION, TOVA_STYLE_ENUM_ABSOLUTE);
                TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 60);
                TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_LEFT, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, left);
            });
        };
        const TElementStyleRef first = at(10);
        // The starting offset of 10 is put in place before formatting, so the second restyle is
        // compared with it. Going from 10 to 40 must then move the box by 30.
        ASSERT_TRUE(TPageEditor_ReplaceStyle(&fEditor, tova_pix_nil, element, &first, tova_false));
        ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
        TRect before{};
        ASSERT_TRUE(TPageEditor_ElementArea(&fEditor, element, &before));
        // The first restyle may have printed as well, so its text is dropped before the one being
        // tested.
        fDebugText.clear();

        const TElementStyleRef moved = at(40);
        ASSERT_TRUE(TPageEditor_ReplaceStyle(&fEditor, tova_pix_nil, element, &moved, tova_false));
        EXPECT_NE(fDebugText.find("reposition by ReplaceStyle"), std::string::npos) << fDebugText;
        EXPECT_FALSE(Unformatted());
        TRect after{};
        ASSERT_TRUE(TPageEditor_ElementArea(&fEditor, element, &after));
        EXPECT_EQ(after.fX, before.fX + 30);

        ReleaseElementStyles();
        fPage.Clear();
        TPageEditor_Finalize(&fEditor);
        ASSERT_TRUE(TPageEditor_Initialize(&fEditor));
    }
}

TEST_F(EditorDynamicTest, ReadStyleGivesAComputedTupleOrTheUndefinedEnum)
{
    Lay("<html><body><p>text</p></body></html>");
    const tova_pix p = ElementOf("p");
    TStyleTuple t{};
    // The name is the question and the other fields are the answer. The tuple is reset between the
    // reads so that an enum from the one before cannot pass for a new result.
    t.fName = TOVA_STYLE_NAME_DISPLAY;
    EXPECT_TRUE(TPageEditor_ReadStyle(&fEditor, p, &t));
    EXPECT_EQ(t.fName, TOVA_STYLE_NAME_DISPLAY);
    EXPECT_EQ(t.fEnum, TOVA_STYLE_ENUM_BLOCK);

    t = TStyleTuple{};
    t.fName = TOVA_STYLE_NAME_LIST_STYLE_TYPE;
    // A p that is no list item has no computed value for this property. The call says so twice, by
    // returning false and by setting the enum to undefined.
    EXPECT_FALSE(TPageEditor_ReadStyle(&fEditor, p, &t));
    EXPECT_EQ(t.fEnum, TOVA_STYLE_ENUM_UNDEFINED);

    const tova_pix text = TTree_FirstChild(&fEditor.fTree, p);
    ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, text), TOVA_EDITOR_TYPEID_TEXTNODE);
    t = TStyleTuple{};
    t.fName = TOVA_STYLE_NAME_DISPLAY;
    // A text node has no style of its own to read; the name asked for must still be in the tuple
    // afterwards.
    EXPECT_FALSE(TPageEditor_ReadStyle(&fEditor, text, &t));
    EXPECT_EQ(t.fName, TOVA_STYLE_NAME_DISPLAY);
    EXPECT_EQ(t.fEnum, TOVA_STYLE_ENUM_UNDEFINED);
}

}  // namespace

namespace {

// A z-index given to an element whose box makes no context of its own
// changes nothing; an outline whose width or offset is inherited is told
// from one that is not, and a text node inherits none.
TEST_F(EditorDynamicTest, AZIndexWithoutAContextChangesNothingAndInheritedOutlinesAreTold)
{
    fOwnSheet["aside"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK},
                          {TOVA_STYLE_NAME_OUTLINE_WIDTH, TOVA_STYLE_ENUM_INHERIT}};
    fOwnSheet["nav"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK},
                        {TOVA_STYLE_NAME_OUTLINE_OFFSET, TOVA_STYLE_ENUM_INHERIT}};
    Lay("<html><body><div>plain</div><aside>width</aside><nav>offset</nav></body></html>");
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const tova_pix div = ElementOf("div");
    ASSERT_NE(div, tova_pix_nil);
    // Both start out true, so finding them false afterwards proves that the call wrote its answers
    // even when it had nothing to do.
    tova_bool changed = tova_true, moved = tova_true;
    int32_t skip = 0;
    TPageEditor_UpdateElementZ(&fEditor, div, 4, TOVA_EDITOR_ZKIND_INDEX, &changed, &moved, &skip);
    EXPECT_FALSE(changed);
    EXPECT_FALSE(moved);
    EXPECT_FALSE(TPageEditor_InheritsOutline(&fEditor, div));
    // One inherited outline value is enough: the aside inherits just the width and the nav just
    // the offset.
    EXPECT_TRUE(TPageEditor_InheritsOutline(&fEditor, ElementOf("aside")));
    EXPECT_TRUE(TPageEditor_InheritsOutline(&fEditor, ElementOf("nav")));
    EXPECT_FALSE(TPageEditor_InheritsOutline(&fEditor, TTree_FirstChild(&fEditor.fTree, div))) << "a text node";
}

}  // namespace

namespace {

// ChangeStyle takes a single value where ReplaceStyle takes a whole style, so the rows name just
// the property that differs and need not repeat display.
TEST_F(EditorDynamicTest, ChangingOneStyleValueActsOnTheLevelOfThatValue)
{
    enum Outcome { kNothing, kRedraw, kReformat, kRemake };
    struct Row {
        const char* fName;
        int32_t fStyle;
        StyleWrite fValue;  // the one value changed on the p, block and black before
        int32_t fMakerAnswer;
        Outcome fOutcome;
        const char* fDebug;
    };
    const Row rows[] = {
        {"the value it has", TOVA_STYLE_NAME_DISPLAY, [](TStyleWriter* w) { SetEnum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK); },
         TOVA_E_OK, kNothing, ""},
        {"color", TOVA_STYLE_NAME_COLOR, SetRed, TOVA_E_OK, kRedraw, "redraw by ChangeStyle"},
        {"display, the page maker re-makes", TOVA_STYLE_NAME_DISPLAY,
         [](TStyleWriter* w) { SetEnum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE); }, TOVA_E_OK, kRemake,
         "repagemake by ChangeStyle"},
        {"display, the page maker declines", TOVA_STYLE_NAME_DISPLAY,
         [](TStyleWriter* w) { SetEnum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE); }, TOVA_E_NOMEM,
         kReformat, "reformat by ChangeStyle"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        fOwnSheet["p"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}};
        Lay("<html><body><div>one</div><p>two words</p></body></html>");
        ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
        const tova_pix p = ElementOf("p");
        ASSERT_NE(p, tova_pix_nil);
        const tova_pix doc = Get<TEditorElement>(p).fDocNode;
        const TElementStyleRef before = Get<TEditorElement>(p).fDeclaredStyle;
        const TElementStyleRef written = Written(row.fValue);
        TStyleTuple tuple{};
        tuple.fName = uint8_t(row.fStyle);
        // ChangeStyle wants a tuple, so the value is first written into a style and then read back
        // out by name. The name must be set beforehand, since it selects what is read.
        ASSERT_TRUE(TPageEditor_ReadStyleTuple(&written, TPageEditor_StyleStore(&fEditor), &tuple));
        fRemakes = RemakeRecorder{row.fMakerAnswer, {}};
        fDebugText.clear();

        EXPECT_TRUE(TPageEditor_ChangeStyle(&fEditor, doc, p, &tuple));

        // Setting the value the element already has must keep the very same declared style; any
        // real change has to give it another one.
        EXPECT_EQ(Get<TEditorElement>(p).fDeclaredStyle == before, row.fOutcome == kNothing);
        // In these rows a reformat happens solely because the page maker declined, so it was asked
        // in both cases, unlike in the ReplaceStyle test, where some reformats are chosen
        // outright.
        const bool asked = row.fOutcome == kRemake || row.fOutcome == kReformat;
        EXPECT_EQ(fRemakes.fElements, asked ? std::vector<tova_pix>{doc} : std::vector<tova_pix>{});
        EXPECT_EQ(Unformatted(), row.fOutcome == kReformat);
        if (row.fOutcome == kNothing) {
            EXPECT_EQ(fDebugText, "");
        } else {
            EXPECT_NE(fDebugText.find(row.fDebug), std::string::npos) << fDebugText;
        }
        if (row.fOutcome == kRedraw) {
            EXPECT_EQ(TextColorOf(p), 0xFF0000u);
        }

        ReleaseElementStyles();
        fPage.Clear();
        TPageEditor_Finalize(&fEditor);
        ASSERT_TRUE(TPageEditor_Initialize(&fEditor));
    }
}

}  // namespace
