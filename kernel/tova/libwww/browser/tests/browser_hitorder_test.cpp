// The element under a point is the one painted on top there: boxes of a
// higher stacking level before the flow, the flow's text before boxes of a
// lower one, and nothing a clipping box cuts away.
#include <string>

#include "tova/libwww/browser/tests/page_draw_support.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

using BrowserHitOrderTest = BrowserWithDrawnPageTest;

TEST_F(BrowserHitOrderTest, TheBoxPaintedOnTopIsTheOneFound)
{
    struct Row {
        const char* name;
        const char* html;
        const char* word;  // drawn text the point lies on
        const char* expected;
        int32_t dx = 2;  // from the word's left edge
    } rows[] = {
        {"a box of stacking level 1 over a link",
         "<body style='margin:0'><a href='x'>under</a>"
         "<div style='position:absolute;left:0;top:0;width:200px;height:60px;z-index:1'>cover</div></body>",
         "under", "cover"},
        {"the same box at level -1 lies below the link",
         "<body style='margin:0'><a href='x'>under</a>"
         "<div style='position:absolute;left:0;top:0;width:200px;height:60px;z-index:-1'>cover</div></body>",
         "under", "under"},
        {"of two boxes at one place the later one",
         "<body style='margin:0'><div style='position:absolute;left:0;top:0;width:200px;height:60px'>first</div>"
         "<div style='position:absolute;left:0;top:0;width:200px;height:60px'>second</div></body>",
         "second", "second"},
        {"a higher level wins over a later box",
         "<body style='margin:0'><div style='position:absolute;left:0;top:0;width:200px;height:60px;z-index:2'>high</div>"
         "<div style='position:absolute;left:0;top:0;width:200px;height:60px;z-index:1'>low</div></body>",
         "high", "high"},
        {"the first column right of a box is not in it",
         "<body style='margin:0'><a href='x'>underneath</a>"
         "<div style='position:absolute;left:0;top:0;width:20px;height:60px;z-index:1'></div></body>",
         "underneath", "underneath", 20},
        {"a box of level 1 inside offset blocks, where it is painted",
         "<body style='margin:0'><div style='margin-left:30px;padding-top:20px'>outer"
         "<div style='position:relative;left:10px;z-index:1'>deep</div></div></body>",
         "deep", "deep"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Load(row.html));
        DrawView();
        const TRect word = DrawnText(row.word);
        ASSERT_GT(word.fWidth, 0) << "drawn";
        EXPECT_EQ(ElementTextAt(word.fX + row.dx, word.fY + word.fHeight / 2), row.expected);
    }
}

// A box of a stacking context of its own, inside blocks that move it, is
// painted and found where the offsets of each of them put it, once each.
TEST_F(BrowserHitOrderTest, ARaisedBoxInsideOffsetBlocksIsPaintedAndFoundAtItsPlace)
{
    ASSERT_TRUE(Load("<body style='margin:0'><div style='margin-left:30px'>outer"
                     "<div style='margin-left:20px'><div style='position:relative;left:10px;z-index:1'>deep</div>"
                     "</div></div></body>"));
    DrawView();
    const TRect outer = DrawnText("outer"), deep = DrawnText("deep");
    EXPECT_EQ(outer.fX, 30);
    EXPECT_EQ(deep.fX, 60);
    EXPECT_EQ(deep.fY, outer.fY + outer.fHeight);
    EXPECT_EQ(ElementTextAt(61, deep.fY + 2), "deep");
}

// Content a box with hidden overflow cuts away is not found under the point:
// what lies below it there is.
TEST_F(BrowserHitOrderTest, ClippedContentIsNotFound)
{
    ASSERT_TRUE(Load("<body style='margin:0'><div style='overflow:hidden;height:20px;width:200px'>"
                     "<p style='margin:0'>shown</p><p style='margin:0'><a href='x'>cutaway</a></p></div>"
                     "<div style='height:40px'></div>below</body>"));
    DrawView();
    const TRect shown = DrawnText("shown");
    ASSERT_GT(shown.fHeight, 0);
    // The second line runs on below the box's 20 pixels, over the empty box after it.
    const int32_t y = 2 * shown.fHeight - 2;
    ASSERT_GT(y, 20);
    EXPECT_EQ(ElementTextAt(3, y), "");
    EXPECT_EQ(ElementTextAt(3, shown.fY + 2), "shown");
}

// A clip edge counts in the box's own font as other lengths do: the line
// below an edge of about one line is cut away whatever unit gives it.
TEST_F(BrowserHitOrderTest, AClipEdgeInAnyUnitCutsWhereItsPixelsLie)
{
    for (const char* edge : {"1em", "2ex", "10.5px", "9pt"}) {
        SCOPED_TRACE(edge);
        ASSERT_TRUE(Load(std::string("<body style='margin:0'><div style='position:absolute;left:0;top:0;width:200px;"
                                     "clip:rect(0 200px ") +
                         edge + " 0)'><p style='margin:0'>shown</p><p style='margin:0'>cutaway</p></div></body>"));
        DrawView();
        const TRect shown = DrawnText("shown");
        ASSERT_GT(shown.fHeight, 0);
        EXPECT_EQ(DrawnText("cutaway").fY, -1) << "drawn";
        EXPECT_EQ(ElementTextAt(3, shown.fY + 2), "shown");
        EXPECT_NE(ElementTextAt(3, shown.fY + shown.fHeight + 2), "cutaway");
    }
}

// Below all content the search ends at the root element's box, whose
// content box comes with it; the element lookup names no element there.
TEST_F(BrowserHitOrderTest, BelowAllContentTheRootBoxIsFound)
{
    ASSERT_TRUE(Load("<body style='margin:0'><p style='margin:0'>only line</p></body>"));
    DrawView();
    TRect rect{};
    const tova_pix item = TPageEditor_FindItemAt(Editor(), 5, 300, &rect);
    EXPECT_EQ(item, TPageEditor_ElementBoxPix(Editor(), Editor()->fElementRoot));
    EXPECT_EQ(ElementTextAt(5, 300), "<none>");
}

}  // namespace
