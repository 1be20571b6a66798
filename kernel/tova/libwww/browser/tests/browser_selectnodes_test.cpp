// The selection kept as positions of the page's document nodes: what the
// pointer and the search store, how such positions order, and where a
// search may not run on (any element that is not inline).
#include <string>
#include <vector>

#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_winselect.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_mutation.h"
#include "tova/libwww/layout/tova_editor_selection.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

class BrowserSelectNodesTest : public BrowserWithShownPageTest {
protected:
    std::string Selected()
    {
        const TString text = TBrowser_WindowMakeSelectedTextStringWithLimit(&fBrowser, fWindow, -1, -1);
        return text ? TakeStringText(text) : "<none>";
    }
    int32_t TypeOf(tova_pix pix) { return pix ? TPageEditor_ItemTypeID(Editor(), pix) : -1; }
    // The first block element item whose text is `text`.
    tova_pix ElementWithText(const std::string& text)
    {
        TPageEditor* e = Editor();
        return TPageEditor_WalkDown(e, e->fElementRoot, [&](tova_pix pix) {
            if (TypeOf(pix) != TOVA_EDITOR_TYPEID_ELEMENT) return 0;
            if (TPageEditor_Read(e, pix, &TEditorElement::fBindType) != TOVA_EDITOR_BIND_BLOCK) return 0;
            return TakeStringText(TPageEditor_ElementText(e, pix)) == text ? 1 : 0;
        });
    }
    tova_pix FirstTextNodeUnder(tova_pix element)
    {
        return TPageEditor_WalkDown(Editor(), element,
                                    [&](tova_pix pix) { return TypeOf(pix) == TOVA_EDITOR_TYPEID_TEXTNODE ? 1 : 0; });
    }
};

// A found match keeps text-node positions, not the boxes of the formatted
// page, and a select-all the places before and after the root element; the
// text they stand for is the same.
TEST_F(BrowserSelectNodesTest, TheSelectionNamesTextNodes)
{
    ASSERT_TRUE(Load("<p>one <b>two</b> three</p><p>four</p>"));
    TPageEditor* e = Editor();
    ASSERT_TRUE(TPageEditor_Find(e, "two thr", -1, -1, TOVA_EDITOR_FIND_FROMSTART));
    EXPECT_EQ(Selected(), "two thr");
    for (const TPageEditorSelectionEnd& end : e->fSelection) {
        EXPECT_EQ(TypeOf(end.fItem), TOVA_EDITOR_TYPEID_TEXTNODE);
        EXPECT_EQ(end.fOffsets[0], TOVA_DOWN);
    }
    EXPECT_NE(e->fSelection[0].fItem, e->fSelection[1].fItem) << "from the bold text into the one after it";
    TPageEditor_SelectAll(e, tova_false);
    for (const TPageEditorSelectionEnd& end : e->fSelection) EXPECT_EQ(end.fItem, e->fElementRoot);
    EXPECT_EQ(e->fSelection[0].fOffsets[0], TOVA_DOWN);
    EXPECT_EQ(e->fSelection[1].fOffsets[0], TOVA_UP);
    EXPECT_EQ(Selected(), "one two three\nfour");
}

// Node positions order by the document: an element's start, its text, its
// end, then what follows it.
TEST_F(BrowserSelectNodesTest, NodePositionsCompareInDocumentOrder)
{
    ASSERT_TRUE(Load("<div>first</div><div>second</div>"));
    const tova_pix first = ElementWithText("first"), second = ElementWithText("second");
    ASSERT_TRUE(first && second);
    const tova_pix text = FirstTextNodeUnder(first);
    ASSERT_TRUE(text);
    const TPageEditorSelectionEnd order[] = {
        {first, {TOVA_DOWN, 0}},
        {text, {TOVA_DOWN, 1}},
        {text, {TOVA_DOWN, 3}},
        {first, {TOVA_UP, 0}},
        {second, {TOVA_DOWN, 0}},
        {second, {TOVA_UP, 0}},
    };
    const int n = int(sizeof(order) / sizeof(order[0]));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            SCOPED_TRACE(std::to_string(i) + " against " + std::to_string(j));
            EXPECT_EQ(TPageEditor_ComparePos(Editor(), &order[i], &order[j]), i > j ? 1 : 0);
        }
}

// A selection from an element's start to another's end holds the text
// between them, as a drag over the blocks' edges does.
TEST_F(BrowserSelectNodesTest, ElementEndsSelectTheTextBetweenThem)
{
    ASSERT_TRUE(Load("<div>first</div><div>second</div><div>third</div>"));
    const tova_pix first = ElementWithText("first"), second = ElementWithText("second");
    ASSERT_TRUE(first && second);
    const TPageEditorSelectionEnd anchor{second, {TOVA_DOWN, 0}}, focus{second, {TOVA_UP, 0}};
    TPageEditor_SetSelection(Editor(), &anchor, &focus, tova_false);
    EXPECT_EQ(Editor()->fSelection[0].fItem, second) << "kept as given";
    EXPECT_EQ(Selected(), "second");
    const TPageEditorSelectionEnd from{first, {TOVA_UP, 0}};
    TPageEditor_SetSelection(Editor(), &focus, &from, tova_false);
    EXPECT_EQ(Selected(), "second") << "backwards from the end of the second to the end of the first";
}

// A search from an anchor before an element starts in that element's text,
// past its first character.
TEST_F(BrowserSelectNodesTest, ASearchFromAnElementAnchorStartsInItsText)
{
    ASSERT_TRUE(Load("<div>first</div><div>second</div><div>third</div>"));
    const tova_pix second = ElementWithText("second");
    ASSERT_TRUE(second);
    const TPageEditorSelectionEnd anchor{second, {TOVA_DOWN, 0}};
    TPageEditor_SetSelection(Editor(), &anchor, &anchor, tova_false);
    ASSERT_TRUE(TPageEditor_Find(Editor(), "d", -1, -1, 0));
    EXPECT_EQ(Editor()->fSelection[0].fItem, FirstTextNodeUnder(second)) << "second's d, not third's";
    EXPECT_EQ(Selected(), "d");
}

// The search resets at every element that is not inline, a line break
// included, and runs on through inline ones.
TEST_F(BrowserSelectNodesTest, ASearchDoesNotRunOnAcrossAnElementThatIsNotInline)
{
    struct Row {
        const char* fHtml;
        const char* fPattern;
        bool fFound;
    } rows[] = {
        {"<p>ab<i>cd</i>ef</p>", "bcde", true},
        {"<p>ab<br>cd</p>", "abcd", false},
        {"<p>ab</p><p>cd</p>", "abcd", false},
        {"<div>ab<div>x</div>cd</div>", "abcd", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fHtml);
        ASSERT_TRUE(Load(row.fHtml));
        EXPECT_EQ(TPageEditor_Find(Editor(), row.fPattern, -1, -1, TOVA_EDITOR_FIND_FROMSTART) != tova_false,
                  row.fFound);
    }
}

// Taking down the box of a text node that holds a selection's end forgets
// the selection: the end would name a box that is gone.
TEST_F(BrowserSelectNodesTest, RemovingTheTextBoxOfAnEndClearsTheSelection)
{
    ASSERT_TRUE(Load("<div>keep</div><div><p>inner</p></div>"));
    TPageEditor* e = Editor();
    ASSERT_TRUE(TPageEditor_Find(e, "nne", -1, -1, TOVA_EDITOR_FIND_FROMSTART));
    const tova_pix text = FirstTextNodeUnder(ElementWithText("inner"));
    ASSERT_EQ(e->fSelection[0].fItem, text);
    TPageEditor_RemoveTextBox(e, text);
    EXPECT_EQ(e->fSelection[0].fItem, tova_pix_nil);
    EXPECT_EQ(Selected(), "<none>");
}

}  // namespace
