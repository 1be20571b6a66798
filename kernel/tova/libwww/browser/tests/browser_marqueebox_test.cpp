// The boxes of a marquee and of a scroll box: the block around the item is
// sized in the flow (or as a positioned box), and the content block inside
// it takes that block's width, or for a marquee that scrolls across the
// width of what it scrolls, with the outer block's alignment and indent but
// none of its edges or height limits.
#include <climits>

#include "tova/libwww/browser/tests/editor_walk_support.h"
#include "tova/libwww/browser/tests/page_draw_support.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_marquee.h"

namespace {

class BrowserMarqueeBoxTest : public BrowserWithDrawnPageTest {
protected:
    // The first block of the page whose display is `display`; nil none.
    tova_pix FirstBlock(int32_t display)
    {
        TPageEditor* e = Editor();
        for (tova_pix p = TTree_FirstChild(&e->fTree, e->fContextRoot); p;) {
            if (TPageEditor_ItemTypeID(e, p) == TOVA_EDITOR_TYPEID_BLOCK &&
                (TPageEditor_Read(e, p, &TEditorBlock::fBlockType) & TOVA_EDITOR_BOX_DISPLAYMASK) == display)
                return p;
            p = NextItemInTree(e, p);
        }
        return tova_pix_nil;
    }
    // The content block under the item of an outer block.
    tova_pix InnerOf(tova_pix outer)
    {
        TPageEditor* e = Editor();
        tova_pix item = TTree_FirstChild(&e->fTree, outer);
        while (item && TPageEditor_ItemTypeID(e, item) != TOVA_EDITOR_TYPEID_MARQUEE &&
               TPageEditor_ItemTypeID(e, item) != TOVA_EDITOR_TYPEID_SCROLL)
            item = TTree_Next(&e->fTree, item);
        const tova_pix base = item ? TTree_FirstChild(&e->fTree, item) : tova_pix_nil;
        return base ? TTree_FirstChild(&e->fTree, base) : tova_pix_nil;
    }
    TEditorBlockBoxStyle BoxOf(tova_pix block)
    {
        TEditorBlockBoxStyle box;
        TPageEditor_CopyStyleEx(Editor(), TPageEditor_Read(Editor(), block, &TEditorBlock::fBoxStyle), &box,
                                TOVA_EDITOR_STYLEEX_BLOCKBOX);
        return box;
    }
};

TEST_F(BrowserMarqueeBoxTest, TheContentBlockTakesTheWidthOfWhatScrollsAcrossOrOfTheBox)
{
    struct Row {
        const char* name;
        const char* html;
        int32_t inner;  // the content block's width
    } rows[] = {
        {"content wider than the box runs across",
         "<marquee style='width:200px'><span style='display:inline-block; width:500px'>x</span></marquee>", 500},
        {"content narrower than the box keeps its own width",
         "<marquee style='width:200px'><span style='display:inline-block; width:50px'>x</span></marquee>", 50},
        {"a vertical marquee is as wide as its box",
         "<marquee direction=up style='width:200px'><img width=500 height=10></marquee>", 200},
        {"a scroll box is as wide as its box", "<div style='overflow:hidden; width:120px; height:30px'>a</div>", 120},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Load(row.html));
        tova_pix outer = FirstBlock(TOVA_EDITOR_BOX_DISPLAY_MARQUEE);
        if (!outer) outer = FirstBlock(TOVA_EDITOR_BOX_DISPLAY_SCROLL);
        ASSERT_NE(outer, tova_pix_nil);
        const tova_pix inner = InnerOf(outer);
        ASSERT_NE(inner, tova_pix_nil);
        EXPECT_EQ(TPageEditor_Read(Editor(), inner, &TEditorBlock::fSpecifiedWidth), row.inner);
    }
}

// A table in a scroll box's content takes its percentage of that content's
// width whether it stands in the flow, inline or floated.
TEST_F(BrowserMarqueeBoxTest, ATableInTheContentTakesItsPercentageOfTheContentsWidth)
{
    const struct {
        const char* name;
        const char* style;
    } rows[] = {
        {"in the flow", ""},
        {"inline", "display:inline-table;"},
        {"floated", "float:left;"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string html = std::string("<div style='overflow:hidden; width:120px; height:30px'><table style='") +
                                 row.style + "width:50%'><tr><td>a</td></tr></table></div>";
        ASSERT_TRUE(Load(html.c_str()));
        const tova_pix wrapper = FirstBlock(TOVA_EDITOR_BOX_DISPLAY_TABLE);
        ASSERT_NE(wrapper, tova_pix_nil);
        EXPECT_EQ(TPageEditor_Read(Editor(), wrapper, &TEditorBlock::fSpecifiedWidth), 60);
    }
}

// A positioned marquee without a width of its own spans the room between
// its offsets, within its own limits, in a containing block 200 wide.
TEST_F(BrowserMarqueeBoxTest, APositionedMarqueeWithoutAWidthTakesTheRoomBetweenItsOffsetsWithinItsLimits)
{
    const struct {
        const char* name;
        const char* style;
        int32_t width;  // the outer block's content width
    } rows[] = {
        {"anchored at the right", "right:40px", 160},
        {"between both offsets", "left:30px; right:30px", 140},
        {"paddings stand inside the room", "right:40px; padding:5px", 150},
        {"no wider than its maximum", "left:30px; max-width:100px", 100},
        {"no narrower than its minimum", "left:30px; min-width:300px", 300},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string html =
            std::string("<div style='position:relative; width:200px; height:100px'><marquee style='position:absolute; "
                        "top:0; ") +
            row.style + "'>news</marquee></div>";
        ASSERT_TRUE(Load(html.c_str()));
        const tova_pix outer = FirstBlock(TOVA_EDITOR_BOX_DISPLAY_MARQUEE);
        ASSERT_NE(outer, tova_pix_nil);
        EXPECT_EQ(TPageEditor_Read(Editor(), outer, &TEditorBlock::fSpecifiedWidth), row.width);
    }
}

TEST_F(BrowserMarqueeBoxTest, TheContentBlockKeepsTheIndentButNoneOfTheEdgesOrHeightLimits)
{
    ASSERT_TRUE(Load("<marquee direction=up style='width:150px; max-height:120px; min-height:40px; "
                     "text-indent:12px; text-align:center; border:3px solid black; padding:4px; "
                     "position:relative; left:5px'>news</marquee>"));
    const tova_pix outer = FirstBlock(TOVA_EDITOR_BOX_DISPLAY_MARQUEE);
    ASSERT_NE(outer, tova_pix_nil);
    const TEditorBlockBoxStyle o = BoxOf(outer);
    EXPECT_EQ(o.fHeight, 120);  // the 200 pixels of a vertical marquee, within its limits
    EXPECT_EQ(o.fBorderWidth[TOVA_EDITOR_SIDE_LEFT], 3);
    const TEditorBlockBoxStyle in = BoxOf(InnerOf(outer));
    EXPECT_EQ(in.fTextIndent, 12);
    EXPECT_EQ(in.fTextAlign, TOVA_STYLE_ENUM_CENTER);
    EXPECT_EQ(in.fHeight, -1);
    EXPECT_EQ(in.fMinHeight, 0);
    EXPECT_EQ(in.fMaxHeight, INT_MAX);
    for (int32_t side = 0; side < 4; ++side) {
        EXPECT_EQ(in.fBorderWidth[side], 0);
        EXPECT_EQ(in.fPadding[side], 0);
    }
    EXPECT_EQ(in.fOffsetX, 0);
    // Restyled, the content block comes out the same.
    const tova_pix element = TPageEditor_Read(Editor(), InnerOf(outer), &TEditorBlock::fElement);
    ASSERT_TRUE(TPageEditor_ApplyMarqueeInnerWidth(Editor(), element));
    ASSERT_TRUE(TPageEditor_ApplyMarqueeOuterBox(Editor(), element));
    EXPECT_EQ(BoxOf(InnerOf(outer)).fTextIndent, 12);
    EXPECT_EQ(TPageEditor_Read(Editor(), InnerOf(outer), &TEditorBlock::fSpecifiedWidth), 150);
}

// A news ticker in a full-width layout table: what scrolls across counts
// only for the widest the cell may be, so the table keeps to the screen
// however long the news; a marquee given a width of its own is that wide.
TEST_F(BrowserMarqueeBoxTest, AMarqueeInACellLeavesTheTableItsRoomUnlessItHasAWidthOfItsOwn)
{
    const std::string news = "Breaking news: the quick brown fox jumps over the lazy dog again and again";
    const struct {
        const char* name;
        std::string cells;
        const char* table;  // the table's attributes
        int32_t width;      // the table's width and the page's
    } rows[] = {
        {"alone in its cell", "<td><marquee>" + news + "</marquee></td>", "width=100% border=1", 240},
        {"beside another cell", "<td>Left cell text</td><td><marquee>" + news + "</marquee></td>",
         "width=100% border=1", 240},
        {"in a div in its cell", "<td><div style='padding:5px'><marquee>" + news + "</marquee></div></td>",
         "width=100% border=1", 240},
        {"sliding rightwards", "<td><marquee behavior=slide direction=right>" + news + "</marquee></td>",
         "width=100% cellpadding=5", 240},
        {"alternating with edges", "<td><marquee behavior=alternate style='border:2px solid; padding:4px'>" + news +
             "</marquee></td><td>x</td>",
         "width=100%", 240},
        {"in a table 240 wide", "<td><marquee>" + news + "</marquee></td>", "width=240 border=1", 240},
        {"a width of its own wider than the screen", "<td><marquee width=300>" + news + "</marquee></td>",
         "width=100%", 306},  // with the cell's padding and spacing
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string html = std::string("<body style='margin:0'><table ") + row.table + "><tr>" + row.cells +
                                 "</tr></table><p>after</p></body>";
        ASSERT_TRUE(Load(html.c_str()));
        const tova_pix wrapper = FirstBlock(TOVA_EDITOR_BOX_DISPLAY_TABLE);
        ASSERT_NE(wrapper, tova_pix_nil);
        const tova_pix table = TTree_FirstChild(&Editor()->fTree, wrapper);
        ASSERT_EQ(TPageEditor_ItemTypeID(Editor(), table), TOVA_EDITOR_TYPEID_TABLE);
        EXPECT_EQ(TPageEditor_CopyOf<TEditorTable>(Editor(), table).fWords[TOVA_EDITOR_TABLE_DRAWNWIDTH - 1],
                  row.width);
        EXPECT_EQ(Editor()->fPageLayout->fCanvasWidth, row.width);
    }
}

}  // namespace
