// Scroll boxes of a laid-out page: a box of overflow scroll draws its own
// bars, its content scrolls by the pointer on the bars (a press on the track
// pages, the thumb drags) and by the arrow keys once the pointer pressed in
// it, and what its text shows then follows the scroll, for the drawing and for
// the text positions at points.
#include <algorithm>
#include <string>
#include <vector>

#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libwww/browser/tests/page_draw_support.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_mutation.h"
#include "tova/libwww/layout/tova_editor_scrollbox.h"
#include "tova/libwww/layout/tova_editor_selection.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libsk/sk_browser_focus.h"

namespace {

const char kPage[] =
    "<html><body><p>above</p>"
    "<div style=\"overflow:scroll; width:100px; height:40px; border:1px solid black\">"
    "one<br>two<br>three<br>four<br>five<br>six<br>seven<br>eight</div>"
    "<div style=\"overflow:auto; width:100px; height:40px\">short</div>"
    "<div style=\"overflow:hidden; width:100px; height:12px\">hid<br>den</div>"
    "<div style=\"overflow:auto; width:60px; height:40px\"><div style=\"width:150px\">wide</div></div>"
    "<p>below</p></body></html>";

class BrowserScrollBoxTest : public BrowserWithDrawnPageTest {
protected:
    // The SCROLL items in page order.
    std::vector<tova_pix> Boxes()
    {
        std::vector<tova_pix> boxes;
        (void)TPageEditor_WalkDown(Editor(), Editor()->fContextRoot, [&](tova_pix item) {
            if (TPageEditor_ItemTypeID(Editor(), item) == TOVA_EDITOR_TYPEID_SCROLL) boxes.push_back(item);
            return 0;
        });
        return boxes;
    }
    TPageEditorScrollBox Box(tova_pix scroll)
    {
        TPageEditorScrollBox box{};
        EXPECT_TRUE(TPageEditor_ScrollBoxOf(Editor(), scroll, &box));
        return box;
    }
    // The text between the text positions at two points.
    std::string TextBetween(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        TPageEditor_BeginSelectionAt(Editor(), x0, y0);
        TPageEditor_ExtendSelectionTo(Editor(), x1, y1);
        const TString text = TPageEditor_SelectionText(Editor(), "\n", -1);
        TPageEditor_ClearSelection(Editor(), tova_false);
        return TakeStringText(text, "<none>");
    }
    void Press(int32_t x, int32_t y) { TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, x, y, 0, 0, 1, 0, nullptr); }
    void Release(int32_t x, int32_t y) { TBrowser_PaneNotifyMouseUp(&fBrowser, fRoot, x, y, 0, 0, 1, 0, nullptr); }
    void Drag(int32_t x, int32_t y) { TBrowser_PaneNotifyMouseDrag(&fBrowser, fRoot, x, y, 0, nullptr); }
    // The page, with the pointer pressed and let go in its first box; that box's SCROLL item.
    tova_pix ClickInTheFirstBox()
    {
        EXPECT_TRUE(Load(kPage));
        const tova_pix scroll = Boxes().at(0);
        DrawView();
        const TRect two = DrawnText("two");
        EXPECT_GE(two.fY, 0);
        Press(two.fX + 1, two.fY + 2);
        Release(two.fX + 1, two.fY + 2);
        return scroll;
    }
};

// The box of overflow scroll has its bar, a thumb as long as the part of the
// content it shows; the box of overflow auto whose content fits has none.
TEST_F(BrowserScrollBoxTest, AScrollBoxDrawsItsOwnBar)
{
    ASSERT_TRUE(Load(kPage));
    const std::vector<tova_pix> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 4u) << "overflow scroll, auto and hidden make scroll boxes";
    const TPageEditorScrollBox box = Box(boxes[0]), fits = Box(boxes[1]), hidden = Box(boxes[2]);
    EXPECT_FALSE(hidden.fBarY) << "a hidden box only clips";
    EXPECT_EQ(hidden.fMaxY, 0);
    EXPECT_EQ(hidden.fViewWidth, 100) << "and its content takes no room for a bar";
    EXPECT_TRUE(box.fBarY);
    EXPECT_FALSE(box.fBarX);
    EXPECT_EQ(box.fViewWidth, 100 - TOVA_EDITOR_SCROLLBAR_WIDTH) << "the padding box less the bar";
    EXPECT_GT(box.fMaxY, 0);
    EXPECT_FALSE(fits.fBarY) << "auto shows a bar only when the content is taller";
    EXPECT_EQ(fits.fMaxY, 0);

    DrawView();
    TRect track{}, thumb{};
    TPageEditor_ScrollBarRects(Editor(), boxes[0], &track, &thumb, nullptr, nullptr);
    EXPECT_EQ(track.fWidth, TOVA_EDITOR_SCROLLBAR_WIDTH);
    EXPECT_EQ(track.fHeight, box.fViewHeight);
    EXPECT_EQ(thumb.fHeight, track.fHeight * box.fViewHeight / box.fContentHeight);
    EXPECT_EQ(thumb.fY, track.fY) << "at the top, the thumb too";
    // The first box's vertical bar and the wide box's horizontal one; no others.
    EXPECT_EQ(FillsOf(TOVA_EDITOR_SCROLLBAR_TRACK_COLOR), 2);
    EXPECT_EQ(FillsOf(TOVA_EDITOR_SCROLLBAR_THUMB_COLOR), 2);
    EXPECT_GE(DrawnText("one").fY, track.fY) << "the first line shows";
}

// A press on the track below the thumb pages down; the content moves up
// under the box's clip, the thumb down, and a text position at a point of
// the box is the text drawn there. The thumb dragged to the bottom shows the
// content's end; a press above it pages back.
TEST_F(BrowserScrollBoxTest, ThePointerScrollsTheBoxOnItsBar)
{
    ASSERT_TRUE(Load(kPage));
    const tova_pix scroll = Boxes().at(0);
    DrawView();
    TRect track{}, thumb{};
    TPageEditor_ScrollBarRects(Editor(), scroll, &track, &thumb, nullptr, nullptr);
    // The box's last line in part, before the scroll.
    const int32_t four_y = DrawnText("four").fY, view = Box(scroll).fViewHeight;
    ASSERT_GE(four_y, 0);
    EXPECT_EQ(DrawnText("six").fY, -1) << "below the box, clipped away";

    Press(track.fX + 2, track.fY + track.fHeight - 2);
    Release(track.fX + 2, track.fY + track.fHeight - 2);
    EXPECT_EQ(Box(scroll).fScrollY, view) << "a page: the view's height";
    DrawView();
    EXPECT_EQ(DrawnText("four").fY, four_y - view) << "the content moved up by as much";
    EXPECT_EQ(DrawnText("one").fY, -1) << "above the box now, clipped away";
    EXPECT_GE(DrawnText("six").fY, track.fY) << "and what was below shows";
    TRect moved{};
    TPageEditor_ScrollBarRects(Editor(), scroll, nullptr, &moved, nullptr, nullptr);
    EXPECT_GT(moved.fY, thumb.fY);
    // The texts at the box's first lines now are the texts drawn there; the
    // text scrolled up under the paragraph above is not found over it.
    int32_t checked = 0;
    for (const DrawnItem& t : Drawn()) {
        if (t.fWhat != "text" || t.fRect.fY < track.fY || t.fRect.fY >= track.fY + track.fHeight - 12 || t.fRect.fX >= track.fX) continue;
        EXPECT_EQ(TextBetween(t.fRect.fX + 1, t.fRect.fY + 2, t.fRect.fX + t.fRect.fWidth - 1, t.fRect.fY + 2), t.fText);
        ++checked;
    }
    EXPECT_GE(checked, 2);
    const TRect above = DrawnText("above");
    EXPECT_EQ(TextBetween(above.fX + 1, above.fY + 2, above.fX + above.fWidth - 1, above.fY + 2), "above");

    // The thumb taken and dragged past the track's end.
    TPageEditor_ScrollBarRects(Editor(), scroll, nullptr, &thumb, nullptr, nullptr);
    Press(thumb.fX + 2, thumb.fY + 1);
    Drag(thumb.fX + 2, track.fY + track.fHeight + 30);
    Release(thumb.fX + 2, track.fY + track.fHeight + 30);
    EXPECT_EQ(Box(scroll).fScrollY, Box(scroll).fMaxY);
    DrawView();
    EXPECT_LT(DrawnText("eight").fY + 12, track.fY + track.fHeight + 2) << "the last line shows";
    Press(track.fX + 2, track.fY + 1);
    EXPECT_EQ(Box(scroll).fScrollY, Box(scroll).fMaxY - view);
    Release(track.fX + 2, track.fY + 1);
    EXPECT_EQ(fRoot->fScrollY, 0) << "the page itself stayed";
}

// Once the pointer pressed in the box, the down key scrolls it by half its
// view until its end; then the key goes on to the page. A press outside
// gives the keys back to the page.
TEST_F(BrowserScrollBoxTest, TheArrowKeysScrollTheBoxThePointerPressedIn)
{
    const tova_pix scroll = ClickInTheFirstBox();
    int32_t value = 0;
    const TPageEditorScrollBox box = Box(scroll);
    int32_t steps = 0;
    for (; steps < 20 && Box(scroll).fScrollY < box.fMaxY; ++steps) {
        const int32_t before = Box(scroll).fScrollY;
        EXPECT_EQ(TBrowser_WindowMoveFocus(&fBrowser, fWindow, nullptr, 1, &value), nullptr);
        EXPECT_EQ(Box(scroll).fScrollY, std::min(before + box.fViewHeight / 2, box.fMaxY));
    }
    EXPECT_GT(steps, 1);
    EXPECT_EQ(TPageEditor_ScrollBoxKey(Editor(), 1), tova_false) << "at its end the key is not the box's";
    EXPECT_EQ(TPageEditor_ScrollBoxKey(Editor(), 0), tova_true) << "up still is";
    Press(200, 300);
    EXPECT_EQ(TPageEditor_ScrollBoxKey(Editor(), 0), tova_false) << "a press outside leaves no box the keys scroll";

    // A box whose content is wider scrolls sideways, with its horizontal bar.
    const tova_pix wide = Boxes().at(3);
    const TPageEditorScrollBox w = Box(wide);
    EXPECT_TRUE(w.fBarX);
    EXPECT_FALSE(w.fBarY) << "auto, and the content no taller than the box";
    ASSERT_GT(w.fMaxX, 0);
    TRect track_x{}, thumb_x{};
    TPageEditor_ScrollBarRects(Editor(), wide, nullptr, nullptr, &track_x, &thumb_x);
    EXPECT_EQ(track_x.fHeight, TOVA_EDITOR_SCROLLBAR_WIDTH);
    Press(track_x.fX + 2, track_x.fY - 4);
    Release(track_x.fX + 2, track_x.fY - 4);
    EXPECT_EQ(TPageEditor_ScrollBoxKey(Editor(), 3), tova_true);
    EXPECT_EQ(Box(wide).fScrollX, std::min(w.fViewWidth / 2, w.fMaxX)) << "right: half the view";
    EXPECT_EQ(TPageEditor_ScrollBoxKey(Editor(), 2), tova_true);
    EXPECT_EQ(Box(wide).fScrollX, 0) << "and left back";
    Press(track_x.fX + track_x.fWidth - 1, track_x.fY + 2);
    EXPECT_EQ(Box(wide).fScrollX, std::min(w.fViewWidth, w.fMaxX)) << "a press on the track right of the thumb pages";
}

// A box that goes while the keys scroll it leaves them to the page: its
// items are freed, and one made since may stand where they stood.
TEST_F(BrowserScrollBoxTest, AScrollBoxThatGoesLeavesTheKeysToThePage)
{
    const tova_pix scroll = ClickInTheFirstBox();
    ASSERT_EQ(TPageEditor_ScrollBoxKey(Editor(), 1), tova_true);
    // A box's element: its own box is the box's inner block.
    auto element_of = [&](tova_pix box_scroll) {
        const tova_pix outer = TTree_Parent(&Editor()->fTree, box_scroll);
        return TPageEditor_WalkDown(Editor(), Editor()->fElementRoot, [&](tova_pix item) {
            if (TPageEditor_ItemTypeID(Editor(), item) != TOVA_EDITOR_TYPEID_ELEMENT) return 0;
            const tova_pix box = TPageEditor_Read(Editor(), item, &TEditorElement::fBox);
            return box && TPageEditor_IsAncestorOf(Editor(), outer, box) ? 1 : 0;
        });
    };
    const tova_pix other = element_of(Boxes().at(1)), element = element_of(scroll);
    ASSERT_NE(other, tova_pix_nil);
    ASSERT_NE(element, tova_pix_nil);
    TPageEditor_RemoveElementBox(Editor(), other);
    EXPECT_EQ(TPageEditor_ScrollBoxKey(Editor(), 1), tova_true) << "another box going leaves this one the keys";
    TPageEditor_RemoveElementBox(Editor(), element);
    EXPECT_EQ(Editor()->fActiveScroll, tova_pix_nil);
    EXPECT_EQ(TPageEditor_ScrollBoxKey(Editor(), 0), tova_false);
}

}  // namespace

// A box whose content is as tall or wide as a size holds, with padding round
// it: the content's extent holds at the largest size instead of wrapping to
// a negative one, so the box still scrolls down or across to it.
TEST_F(BrowserScrollBoxTest, ContentOfTheLargestSizeKeepsItsBoxScrolling)
{
    const struct {
        const char* fName;
        const char* fContent;
        bool fAcross;
    } rows[] = {
        {"tall", "<hr size=2147483648><p>after</p>", false},
        {"wide", "<div style=\"width:134217727px\"><div style=\"width:134217727px\">x</div></div>"
                 "<hr width=2147483648>", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        const std::string page = std::string("<html><body><div style=\"overflow:scroll; width:100px; height:40px; "
                                             "padding:134217727px\">") + row.fContent + "</div></body></html>";
        ASSERT_TRUE(Load(page.c_str()));
        const std::vector<tova_pix> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        const TPageEditorScrollBox box = Box(boxes[0]);
        EXPECT_GT(row.fAcross ? box.fContentWidth : box.fContentHeight, 1000000);
        EXPECT_GT(row.fAcross ? box.fMaxX : box.fMaxY, 0);
    }
}
