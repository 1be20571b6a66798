// The browser's option to show frames as inline frames turns a pane's
// frames-inline mode on from outside: the next frameset page it shows is a
// table of inline frames rather than a set of frame panes.
#include <string>

#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_frame.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/netdoc/tova_html_parser.h"

namespace {

class FramesInlineOptionTest : public BrowserWithShownPageTest {
protected:
    // What the page's layout holds: "framesets" when a FRAMESET item stands for
    // the frameset, "table" when its element is bound as a table, "neither" otherwise.
    std::string Shown()
    {
        TPageEditor* e = Editor();
        if (!e) return "no layout";
        bool frameset = false, table = false;
        if (!e->fElementRoot) return "no page";
        const tova_pix block = TPageEditor_Read(e, e->fElementRoot, &TEditorElement::fBox);
        (void)TPageEditor_WalkDown(e, block, [&](tova_pix at) {
            frameset = frameset || TPageEditor_ItemTypeID(e, at) == TOVA_EDITOR_TYPEID_FRAMESET;
            return 0;
        });
        (void)TPageEditor_WalkDown(e, e->fElementRoot, [&](tova_pix at) {
            table = table || (TPageEditor_ItemTypeID(e, at) == TOVA_EDITOR_TYPEID_ELEMENT &&
                              TPageEditor_ElementBindType(e, at) == TOVA_EDITOR_BIND_TROW);
            return 0;
        });
        return frameset ? "framesets" : table ? "table" : "neither";
    }
};

// Off, a frameset page is made of frame panes; with the option it is a table
// in the window's pane, whose frames-inline word is set; other frame
// options alone leave the mode off; the page classes keep what was set.
TEST_F(FramesInlineOptionTest, TheOptionMakesTheNextFramesetPageATable)
{
    const char* page = "<html><frameset cols='30%,*'><frame src=about:a><frame src=about:b></frameset></html>";
    struct Row {
        const char* name;
        uint32_t options;
        const char* shown;
        bool mode;
    } rows[] = {
        {"off", 0, "framesets", false},
        {"flattening alone", TOVA_BROWSER_FRAMES_BY_COLS, "framesets", false},
        {"frames as inline frames", TOVA_BROWSER_FRAMES_INLINE, "table", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fRoot->fOptionWords[1] &= ~TOVA_PANE_OPT1_FRAMES_INLINE;
        TBrowser_SetFrameOptions(&fBrowser, row.options);
        EXPECT_EQ(TBrowser_FrameOptions(&fBrowser), row.options);
        ASSERT_TRUE(LoadShown(page));
        EXPECT_EQ(Shown(), row.shown);
        EXPECT_EQ((fRoot->fOptionWords[1] & TOVA_PANE_OPT1_FRAMES_INLINE) != 0, row.mode);
    }
    TBrowser_SetFrameOptions(&fBrowser, 0);
}

// In frames-inline mode a frame's style takes its cell's size (width and
// height inherit): its record asks for no size of its own (-1, not a frame of
// no size), and its box is as large as its cell: 30% and the rest of the
// view less the border, the full height.
TEST_F(FramesInlineOptionTest, EachInlineFrameFillsItsCell)
{
    TBrowser_SetFrameOptions(&fBrowser, TOVA_BROWSER_FRAMES_INLINE);
    ASSERT_TRUE(LoadShown("<html><frameset cols='30%,*'><frame src=about:a><frame src=about:b></frameset></html>"));
    TPageDepot* depot = Editor()->fPageDepot;
    ASSERT_NE(depot, nullptr);
    std::string sizes;
    for (tova_pix at = TPageDepot_NextFrame(depot, tova_pix_nil); at; at = TPageDepot_NextFrame(depot, at)) {
        const TPageFrame record = TPageDepot_ReadFrame(depot, at);
        if (record.fFrameFlag & TOVA_PAGEFRAME_FLAG_FRAMESET) continue;
        EXPECT_EQ(record.fFrameWidth, -1);
        EXPECT_EQ(record.fFrameHeight, -1);
        sizes += std::to_string(record.fBoxWidth) + "x" + std::to_string(record.fBoxHeight) + " ";
    }
    EXPECT_EQ(sizes, "70x320 164x320 ");
    TBrowser_SetFrameOptions(&fBrowser, 0);
}

// A frameset's border may be as large as a number holds. In frames-inline
// mode the cells' borders keep to the largest length a style sheet can
// give, so the table that holds them adds up within its numbers instead of
// running to their end.
TEST_F(FramesInlineOptionTest, AHugeFramesetBorderKeepsTheTableWithinItsNumbers)
{
    TBrowser_SetFrameOptions(&fBrowser, TOVA_BROWSER_FRAMES_INLINE);
    ASSERT_TRUE(LoadShown("<html><frameset border=2147483647 cols='*,*,*' rows='*,*'>"
                          "<frame src=about:a><frame src=about:b><frame src=about:c><frame src=about:d>"
                          "</frameset></html>"));
    TPageEditor* e = Editor();
    tova_pix frameset = tova_pix_nil;
    (void)TPageEditor_WalkDown(e, e->fElementRoot, [&](tova_pix at) {
        if (!frameset && TPageEditor_ItemTypeID(e, at) == TOVA_EDITOR_TYPEID_ELEMENT &&
            TPageEditor_ElementBindType(e, at) == TOVA_EDITOR_BIND_TABLE)
            frameset = at;
        return 0;
    });
    ASSERT_NE(frameset, tova_pix_nil);
    TRect bounds{};
    int32_t first_x = 0, top_line = 0;
    ASSERT_EQ(TPageEditor_ElementBoundsRect(e, frameset, &bounds, &first_x, &top_line, tova_true), 1);
    EXPECT_GT(bounds.fWidth, 0);
    EXPECT_LT(bounds.fWidth, INT32_MAX);
    EXPECT_LT(bounds.fHeight, INT32_MAX);
    EXPECT_NE(DrawView(), 0);
    TBrowser_SetFrameOptions(&fBrowser, 0);
}

}  // namespace
