// A marquee's direction attribute reaches its layout: one that scrolls up or
// down stands 200 pixels high unless its style sets a height or bounds it.
#include "tova/libwww/browser/tests/editor_walk_support.h"
#include "tova/libwww/browser/tests/page_draw_support.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style_marquee.h"

namespace {

class BrowserMarqueeDirTest : public BrowserWithDrawnPageTest {
protected:
    // The outer block of the page's first marquee; nil none.
    tova_pix MarqueeBlock()
    {
        TPageEditor* e = Editor();
        for (tova_pix p = TTree_FirstChild(&e->fTree, e->fContextRoot); p;) {
            if (TPageEditor_ItemTypeID(e, p) == TOVA_EDITOR_TYPEID_BLOCK &&
                (TPageEditor_Read(e, p, &TEditorBlock::fBlockType) & TOVA_EDITOR_BOX_DISPLAYMASK) ==
                    TOVA_EDITOR_BOX_DISPLAY_MARQUEE)
                return p;
            p = NextItemInTree(e, p);
        }
        return tova_pix_nil;
    }
};

TEST_F(BrowserMarqueeDirTest, AnUpOrDownMarqueeStandsTwoHundredPixelsHigh)
{
    struct Row {
        const char* name;
        const char* html;
        int32_t height;  // -1: that of its line, less than a vertical one's
    } rows[] = {
        {"up", "<marquee direction=up>news</marquee>", 200},
        {"down", "<marquee direction=down>news</marquee>", 200},
        {"up under a maximum height", "<marquee direction=up style='max-height:120px'>news</marquee>", 120},
        {"up with a height of its own", "<marquee direction=up style='height:50px'>news</marquee>", 50},
        {"right scrolls across", "<marquee direction=right>news</marquee>", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Load(row.html));
        const tova_pix block = MarqueeBlock();
        ASSERT_NE(block, tova_pix_nil);
        const int32_t height = TPageEditor_Read(Editor(), block, &TEditorBlock::fHeight);
        if (row.height < 0) EXPECT_LT(height, 50);
        else EXPECT_EQ(height, row.height);
    }
}

}  // namespace
