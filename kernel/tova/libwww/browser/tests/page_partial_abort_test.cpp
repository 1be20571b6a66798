// A partial re-make dropped without finishing leaves the paragraph it
// opened open for the walk that makes the range again; one finished closes
// it again. Both give the page maker back to its primary walk.
#include "tova/libwww/browser/tests/browser_page_support.h"

namespace {

// The range here is a single new element b, put before the block c and not yet laid out. Both rows
// share one page, so their order counts: the aborted row leaves the paragraph open, and the ended
// row then starts from an open paragraph, which means its closed result can only come from the end
// call.
TEST_F(BrowserPageTest, AnAbortedPartialRemakeLeavesItsParagraphOpen)
{
    ASSERT_TRUE(Load("<html><body><div>text before<p>c</p></div></body></html>"));
    RunWindow();
    const auto [parts, doc, outline, maker, editor] = RootPage();
    ASSERT_TRUE(parts);
    const tova_pix div = TTree_FirstChild(&outline->fTree, TPageOutline_BodyElement(outline));
    const tova_pix c = TTree_LastChild(&outline->fTree, div);
    tova_pix b = tova_pix_nil;
    ASSERT_EQ(TNetDoc_CreateElement(doc, "b", 1, 0, &b), 0);
    // Puts b into the div just before c. The window is not run after this, so c has a box to look
    // up while b is still to be made.
    ASSERT_EQ(TNetDoc_MoveNodes(doc, div, c, b, b), 0);
    const tova_pix c_box = TPageEditor_ElementBoxPix(editor, THTMLPageMaker_LayoutItemOf(maker, c));
    ASSERT_NE(c_box, tova_pix_nil);
    EXPECT_EQ(THTMLPageMaker_FindAppendPoint(maker, b), c_box) << "what the range adds goes before the next block";
    const tova_pix para = TTree_Prev(&editor->fTree, c_box);
    ASSERT_EQ(TPageEditor_ItemTypeID(editor, para), TOVA_EDITOR_TYPEID_PARAGRAPH);
    auto closed = [&] { return (TPageEditor_Read(editor, para, &TEditorParagraph::fParaFlag) & TOVA_EDITOR_PARA_CLOSED) != 0; };
    // Closed after the load, so finding it open in the first row is the doing of the begin call.
    ASSERT_TRUE(closed());
    struct Row {
        const char* name;
        bool end;  // else aborted
        bool closed_after;
    } rows[] = {
        {"aborted", false, false},
        {"ended", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(THTMLPageMaker_BeginPartialFormat(maker, b, b, tova_pix_nil, tova_false, nullptr));
        EXPECT_FALSE(closed()) << "the paragraph before the range is open to add to";
        if (row.end)
            (void)THTMLPageMaker_EndPartialFormat(maker);
        else
            THTMLPageMaker_AbortPartialFormat(maker);
        EXPECT_EQ(closed(), row.closed_after);
        // The partial walk has its own state beside the primary one; both ways out must point the
        // maker back and clear the start and the place to insert, or later appends would land
        // before c.
        EXPECT_EQ(maker->fCurrentState, &maker->fPrimaryState);
        EXPECT_EQ(maker->fPartialState.fPartialStartPix, tova_pix_nil);
        EXPECT_EQ(editor->fPlaceBefore, tova_pix_nil);
    }
}

}  // namespace
