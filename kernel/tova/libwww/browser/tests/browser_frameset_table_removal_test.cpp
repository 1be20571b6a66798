// A frames-inline frame set's own columns, rows and cells taken down, as a
// re-layout of the frame set takes them down once its frames' boxes went:
// the parts and their boxes go, the frame set's table stays empty, and the
// frames' element items are left for the page maker to place again.
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_mutation.h"
#include "tova/libwww/layout/tova_editor_takedown.h"

namespace {

class FrameSetTableRemovalTest : public BrowserWithShownPageTest {
protected:
    // Items of a tree by kind: element items by bind type, boxes by item type.
    int32_t ElementsBound(tova_pix root, int32_t bind)
    {
        int32_t n = 0;
        (void)TPageEditor_WalkDown(Editor(), root, [&](tova_pix at) {
            n += TPageEditor_ItemTypeID(Editor(), at) == TOVA_EDITOR_TYPEID_ELEMENT &&
                 TPageEditor_ElementBindType(Editor(), at) == bind;
            return 0;
        });
        return n;
    }
    int32_t Boxes(int32_t type)
    {
        int32_t n = 0;
        (void)TPageEditor_WalkDown(Editor(), Editor()->fContextRoot, [&](tova_pix at) {
            n += TPageEditor_ItemTypeID(Editor(), at) == type;
            return 0;
        });
        return n;
    }
};

TEST_F(FrameSetTableRemovalTest, TheGeneratedPartsGoAndTheTableStaysEmpty)
{
    TBrowser_SetFrameOptions(&fBrowser, TOVA_BROWSER_FRAMES_INLINE);
    ASSERT_TRUE(LoadShown("<html><frameset rows='40,*' cols='30%,*'><frame src=about:a><frame src=about:b>"
                          "<frame src=about:c><frame src=about:d></frameset></html>"));
    TBrowser_SetFrameOptions(&fBrowser, 0);
    TPageEditor* e = Editor();
    ASSERT_NE(e, nullptr);
    // The frame set's element: the one whose children are its rows.
    const tova_pix row = TPageEditor_WalkDown(e, e->fElementRoot, [&](tova_pix at) {
        return TPageEditor_ItemTypeID(e, at) == TOVA_EDITOR_TYPEID_ELEMENT &&
                       TPageEditor_ElementBindType(e, at) == TOVA_EDITOR_BIND_TROW
                   ? 1
                   : 0;
    });
    ASSERT_NE(row, tova_pix_nil);
    const tova_pix frameset = TTree_Parent(&e->fTree, row);
    ASSERT_EQ(ElementsBound(frameset, TOVA_EDITOR_BIND_TROW), 2);
    ASSERT_EQ(ElementsBound(frameset, TOVA_EDITOR_BIND_TCELL), 4);
    ASSERT_EQ(Boxes(TOVA_EDITOR_TYPEID_TCELL), 4);
    // The frames' boxes go first, their items out of the cells.
    tova_pix frames[4] = {};
    int32_t count = 0;
    (void)TPageEditor_WalkDown(e, frameset, [&](tova_pix at) {
        if (TPageEditor_ItemTypeID(e, at) == TOVA_EDITOR_TYPEID_ELEMENT &&
            TPageEditor_ElementBindType(e, at) == TOVA_EDITOR_BIND_IFRAME && count < 4)
            frames[count++] = at;
        return 0;
    });
    ASSERT_EQ(count, 4);
    for (const tova_pix frame : frames) {
        TPageEditor_RemoveElementBox(e, frame);
        TPageEditor_KeepElementItem(e, frame);
    }
    EXPECT_EQ(Boxes(TOVA_EDITOR_TYPEID_IFRAME), 0);
    const int32_t items = e->fTree.fBag.fItems;
    TPageEditor_RemoveFrameSetTable(e, frameset);
    EXPECT_EQ(TTree_FirstChild(&e->fTree, frameset), tova_pix_nil) << "every part went";
    EXPECT_EQ(Boxes(TOVA_EDITOR_TYPEID_TCELL), 0);
    EXPECT_EQ(Boxes(TOVA_EDITOR_TYPEID_TROW), 0);
    EXPECT_EQ(Boxes(TOVA_EDITOR_TYPEID_TCOL), 0);
    EXPECT_EQ(Boxes(TOVA_EDITOR_TYPEID_TBODY), 0) << "the row group made for the rows goes with them";
    const tova_pix wrapper = TPageEditor_ElementBoxPix(e, frameset);
    const tova_pix table = TTree_LastChild(&e->fTree, wrapper);
    ASSERT_EQ(TPageEditor_ItemTypeID(e, table), TOVA_EDITOR_TYPEID_TABLE) << "the frame set's own table stays";
    EXPECT_EQ(TTree_FirstChild(&e->fTree, table), tova_pix_nil);
    EXPECT_LT(e->fTree.fBag.fItems, items - 4 * 3);
    for (const tova_pix frame : frames)
        EXPECT_EQ(TPageEditor_ItemTypeID(e, frame), TOVA_EDITOR_TYPEID_ELEMENT) << "the frames' items stay";
}

}  // namespace
