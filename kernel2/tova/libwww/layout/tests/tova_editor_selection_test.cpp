// The selection set from pointer positions and the search that selects
// what it finds, over the drawing tests' page (8 pixels a byte, 16-pixel
// lines).
#include "tova/libwww/layout/tova_editor_selection.h"
#include "tova/libwww/browser/tova_browser_selection.h"

#include "tova/libwww/layout/tests/tova_editor_draw_fixture.h"

namespace {

// Two paragraphs: "abcaab" at (0, 0) and "xab" at (0, 40); far below the
// view, "zab" at (0, 1000).
class EditorSelectionTest : public EditorDrawTest {
protected:
    // The texts follow one another without separators in the order of the Add calls, which fixes
    // the positions used below: "abcaab" is 0 to 5, "xab" 6 to 8 and "zab" 9 to 11.
    void SetUp() override
    {
        EditorDrawTest::SetUp();
        fInline = NewInline(fRootInline, 0x000010);
        Edit<TEditorBlockItem>(fRoot, [](TEditorBlockItem* r) { r->fHeight = 1100; });
        fParas[0] = Add(0, "abcaab");
        fParas[1] = Add(40, "xab");
        fParas[2] = Add(1000, "zab");
        // Set once all three texts are in, 12 characters.
        L().fTextLength = int32_t(fText.size());
        L().fDocWidth = 240;
        // The height leaves room to scroll to the third paragraph, while the width of 240 equals
        // the view's, so there is nothing to scroll sideways.
        L().fDocHeight = 2000;
    }
    tova_pix Add(int32_t y, const char* text)
    {
        // 200 pixels hold 25 characters of 8 pixels, so each text here stays on one line.
        const tova_pix para = Paragraph(fRoot, 0, y, 200);
        Text(para, text, fInline);
        Wrap(para);
        return para;
    }
    std::pair<int32_t, int32_t> Selection() { return {E()->fSelectAnchor, E()->fSelectFocus}; }
    tova_pix fInline = tova_pix_nil;
    tova_pix fParas[3] = {};
};

TEST_F(EditorSelectionTest, APressStartsAnEmptySelectionThatMovesExtend)
{
    E()->fSelectAnchor = 1, E()->fSelectFocus = 4;
    // x 17 lies in the third character, 17 / 8 = 2, and y 5 in the first line. The press replaces
    // the old selection 1 to 4 with an empty one at 2.
    TPageEditor_BeginSelection(E(), 17, 5);
    EXPECT_EQ(Selection(), std::make_pair(2, 2));
    EXPECT_EQ(fWindow.fSelectionPane, fPane.get());
    // y 45 falls in the line from 40 to 55 and x 8 is one character in: 6 + 1 = 7. The anchor
    // stays at 2.
    EXPECT_EQ(TPageEditor_ExtendSelection(E(), 8, 45), 7) << "into the second paragraph";
    EXPECT_EQ(Selection(), std::make_pair(2, 7));
    EXPECT_EQ(L().fSelStart, 2) << "the browser's calls see the same selection";
    EXPECT_EQ(L().fSelEnd, 7);
}

TEST_F(EditorSelectionTest, APressOverEmptySpaceLeavesNoSelectionAndExtendChangesNothing)
{
    E()->fSelectAnchor = 1, E()->fSelectFocus = 4;
    // The point is below the last line, which ends at 1016, and right of its text, so it hits no
    // character.
    TPageEditor_BeginSelection(E(), 230, 1050);
    EXPECT_LT(E()->fSelectAnchor, 0);
    // Without an anchor there is nothing to extend, and the call must not start a selection of its
    // own.
    EXPECT_LT(TPageEditor_ExtendSelection(E(), 230, 1050), 0);
    EXPECT_LT(E()->fSelectAnchor, 0);
}

TEST_F(EditorSelectionTest, TheSetterClearsTheFoundMarkAndTheBrowserSetterReachesTheEditor)
{
    E()->fEditorFlag |= TOVA_EDITOR_FLAG_FOUND;
    // The found mark goes even though the selection itself is not stored.
    TPageEditor_SetSelection(E(), 3, 3, 1);
    EXPECT_EQ(E()->fEditorFlag & TOVA_EDITOR_FLAG_FOUND, 0u);
    EXPECT_LT(E()->fSelectAnchor, 0) << "an empty selection over none stores nothing";
    TPageLayout_SetSelection(&L(), TPageSelection{2, 5}, 0);
    EXPECT_EQ(Selection(), std::make_pair(2, 5));
}

TEST_F(EditorSelectionTest, FindWalksForwardBackwardAndWraps)
{
    // Matches of "ab": 0, 4, 7, 10.
    struct Case {
        const char* fWhat;
        int32_t fAnchor, fFocus;
        bool fFound;  // the selection came from a search
        uint32_t fFlags;
        tova_bool fResult;
        int32_t fStart;  // the selection afterwards
    };
    // The text is "abcaabxabzab". Forward, the search starts one past the anchor if the selection
    // was found, and at the anchor if it was placed: from a found 0 it starts at 1 and meets 4,
    // from a placed 4 it meets 4 again. Backward, a match must start before the anchor, so 7 leads
    // to 4 and 0 to nothing unless it wraps to 10.
    const std::vector<Case> cases = {
        {"from no selection", -1, -1, false, 0, 1, 0},
        {"after a found match: one character on", 0, 2, true, 0, 1, 4},
        {"a placed selection is searched from", 4, 4, false, 0, 1, 4},
        {"the last match, no wrap", 10, 12, true, 0, 0, 10},
        {"the last match, wrap", 10, 12, true, TOVA_EDITOR_SEARCH_WRAP, 1, 0},
        {"from the top", 7, 9, true, TOVA_EDITOR_SEARCH_FROMTOP, 1, 0},
        {"forward from the bottom finds nothing", 7, 9, true, TOVA_EDITOR_SEARCH_FROMBOTTOM, 0, 7},
        {"backward before the anchor", 7, 9, true, TOVA_EDITOR_SEARCH_BACKWARD, 1, 4},
        {"backward at the first match", 0, 2, true, TOVA_EDITOR_SEARCH_BACKWARD, 0, 0},
        {"backward with wrap", 0, 2, true, TOVA_EDITOR_SEARCH_BACKWARD | TOVA_EDITOR_SEARCH_WRAP, 1, 10},
        {"backward from the bottom", 4, 6, true, TOVA_EDITOR_SEARCH_BACKWARD | TOVA_EDITOR_SEARCH_FROMBOTTOM, 1, 10},
        {"backward from the top finds nothing", 4, 6, true,
         TOVA_EDITOR_SEARCH_BACKWARD | TOVA_EDITOR_SEARCH_FROMTOP, 0, 4},
    };
    for (const Case& c : cases) {
        E()->fSelectAnchor = c.fAnchor, E()->fSelectFocus = c.fFocus;
        // Set or cleared for each row, because a successful search in an earlier row leaves the
        // mark on.
        E()->fEditorFlag = c.fFound ? E()->fEditorFlag | TOVA_EDITOR_FLAG_FOUND
                                    : E()->fEditorFlag & ~TOVA_EDITOR_FLAG_FOUND;
        EXPECT_EQ(TPageEditor_FindText(E(), "ab", 2, 0, c.fFlags), c.fResult) << c.fWhat;
        // Checked for failures too: a search that finds nothing keeps the old anchor.
        EXPECT_EQ(E()->fSelectAnchor, c.fStart) << c.fWhat;
        if (c.fResult) {
            EXPECT_EQ(E()->fSelectFocus, c.fStart + 2) << c.fWhat;
            EXPECT_NE(E()->fEditorFlag & TOVA_EDITOR_FLAG_FOUND, 0u) << c.fWhat;
        }
    }
}

TEST_F(EditorSelectionTest, OverlappingMatchesAreFoundOneCharacterOn)
{
    E()->fSelectAnchor = 0, E()->fSelectFocus = 2;
    E()->fEditorFlag |= TOVA_EDITOR_FLAG_FOUND;
    ASSERT_EQ(TPageEditor_FindText(E(), "a", 1, 0, 0), 1);
    EXPECT_EQ(Selection(), std::make_pair(3, 4));
    // "a" stands at 0, 3, 4, 7 and 10. The last match covers 3 to 4, and the search resumes at 4;
    // resuming one past the focus would skip that match.
    ASSERT_EQ(TPageEditor_FindText(E(), "a", 1, 0, 0), 1);
    EXPECT_EQ(Selection(), std::make_pair(4, 5)) << "the match right after the last";
}

TEST_F(EditorSelectionTest, AMatchBelowTheViewIsScrolledToTheViewsCentre)
{
    ASSERT_EQ(TPageEditor_FindText(E(), "zab", 3, 0, 0), 1);
    EXPECT_EQ(Selection(), std::make_pair(9, 12));
    EXPECT_EQ(L().fScrollX, 0) << "clamped at the page's left edge";
    // Half the view's height is taken from the match's y, 1000 - 160 = 840. Across, 0 - 120 would
    // be negative, hence the clamp above.
    EXPECT_EQ(L().fScrollY, 1000 - 320 / 2);
    ASSERT_EQ(TPageEditor_FindText(E(), "b", 1, 0, TOVA_EDITOR_SEARCH_FROMTOP), 1);
    EXPECT_EQ(L().fScrollY, 0) << "the first b, at x 8, scrolls back up";
}

TEST_F(EditorSelectionTest, AMatchRightOfTheViewIsScrolledToTheCentreOnBothAxes)
{
    L().fDocWidth = 2000;
    // Both the page and the root block are widened, so that a paragraph at x 1000 lies inside
    // them.
    Edit<TEditorBlockItem>(fRoot, [](TEditorBlockItem* r) { r->fWidth = 2000; });
    const tova_pix para = Paragraph(fRoot, 1000, 600, 200);
    Text(para, "qq", fInline);
    Wrap(para);
    // The new text was appended after SetUp stored the length. With the old 12 the search would
    // end before "qq".
    L().fTextLength = int32_t(fText.size());
    ASSERT_EQ(TPageEditor_FindText(E(), "qq", 2, 0, 0), 1);
    EXPECT_EQ(L().fScrollX, 1000 - 240 / 2);
    EXPECT_EQ(L().fScrollY, 600 - 320 / 2);
}

TEST_F(EditorSelectionTest, NothingToFindLeavesTheSelectionAndTheView)
{
    E()->fSelectAnchor = 1, E()->fSelectFocus = 3;
    // One character longer than the page's text, so it fits at no position. Wrapping is on in both
    // searches, which must still end.
    const std::string longer(fText.size() + 1, 'a');
    EXPECT_EQ(TPageEditor_FindText(E(), longer.c_str(), int32_t(longer.size()), 0, TOVA_EDITOR_SEARCH_WRAP), 0);
    EXPECT_EQ(TPageEditor_FindText(E(), "q", 1, 0, TOVA_EDITOR_SEARCH_WRAP), 0);
    EXPECT_EQ(Selection(), std::make_pair(1, 3));
    EXPECT_EQ(L().fScrollY, 0);
}

TEST_F(EditorSelectionTest, TheWindowSearchesItsSelectionPane)
{
    EXPECT_EQ(TBrowser_WindowSearchText(nullptr, &fWindow, "ab", 2, 0, 0), 0) << "no selection pane";
    // Set by hand here; in the editor a press does it, as the first test shows.
    fWindow.fSelectionPane = fPane.get();
    EXPECT_EQ(TBrowser_WindowSearchText(nullptr, &fWindow, "xab", 3, 0, 0), 1);
    EXPECT_EQ(Selection(), std::make_pair(6, 9));
    EXPECT_EQ(TBrowser_WindowSearchText(nullptr, nullptr, "ab", 2, 0, 0), 0);
}

}  // namespace
