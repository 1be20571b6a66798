// Pointer events on a laid-out page: the element under the pointer hears
// the page event through its listeners, and the event's default action
// follows: a click on a link follows it, a click on a check box toggles it
// once. Element bounds answer for inline, block and replaced elements.
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/browser/tests/page_events_support.h"

namespace {

class PageEditorEventsTest : public PageEventsTest {};

TEST_F(PageEditorEventsTest, AClickReachesTheListenersAndThenTogglesACheckBoxOnce)
{
    ASSERT_TRUE(Load("<html><body><p>Box <input id=c type=checkbox name=c></p></body></html>"));
    Settle();
    const tova_pix target = TargetOf("c");
    ASSERT_NE(target, tova_pix_nil);
    ASSERT_TRUE(ListenForClicks(Depot(), target));
    (void)TakeFocusEvents();
    int32_t x = 0, y = 0;
    ASSERT_TRUE(Middle("c", &x, &y));
    const tova_pix input =
        tova_pix(THTMLPageMaker_ElementWord(Maker(fRoot), ById("c"), TOVA_HTML_WORD(uInputElement.fPageInput)));
    ASSERT_NE(input, tova_pix_nil);
    for (const bool expected : {true, false}) {
        Click(x, y);
        EXPECT_EQ(Clicks(target), 1);
        tova_bool checked = tova_false;
        ASSERT_EQ(TPageDepot_GetInputChecked(Depot(), input, &checked, 0), 0);
        EXPECT_EQ(checked != 0, expected);
    }
}

TEST_F(PageEditorEventsTest, AClickOnALinkReachesItsListenersAndFollowsIt)
{
    ASSERT_TRUE(Load("<html><body><p>Go <a id=l href=\"http://road.test/next\">there</a> now</p></body></html>"));
    Settle();
    // Made again after a change above it, the link keeps its listeners and is found where it now is.
    const tova_pix p = NewElement("div", "a line above");
    const tova_pix first = TTree_FirstChild(&Outline()->fTree, TPageOutline_BodyElement(Outline()));
    ASSERT_EQ(TNetDoc_InsertNodes(Doc(), TPageOutline_BodyElement(Outline()), first, p, p, 0), 0);
    Settle();
    const tova_pix target = TargetOf("l");
    ASSERT_NE(target, tova_pix_nil);
    ASSERT_TRUE(ListenForClicks(Depot(), target));
    (void)TakeFocusEvents();
    int32_t x = 0, y = 0;
    ASSERT_TRUE(Middle("l", &x, &y));
    Click(x, y);
    EXPECT_EQ(Clicks(target), 1);
    EXPECT_EQ(TakeLoadsAsked(), std::vector<std::string>{"http://road.test/next"});
}

}  // namespace

namespace {

TEST_F(PageEditorEventsTest, ElementBoundsAnswerForBlockInlineAndReplacedElements)
{
    // Seven pixels a byte: the span's words run over the end of its first line.
    ASSERT_TRUE(Load("<html><body><div id=d style=\"width:100px\">ab <span id=s>cdefghij klmnopq</span></div>"
                     "<p><img id=i src=\"x.gif\" width=20 height=10></p></body></html>"));
    Settle();
    // The block's own box; the inline's two line parts; the picture's box (the page starts at 10, 15).
    const struct {
        const char* fId;
        TRect fArea;
    } rows[] = {{"d", {10, 15, 100, 24}}, {"s", {10, 15, 77, 24}}, {"i", {10, 51, 20, 10}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fId);
        TRect area{};
        ASSERT_TRUE(TPageEditor_ElementArea(Editor(), LayoutOf(row.fId), &area));
        EXPECT_EQ(area.fX, row.fArea.fX);
        EXPECT_EQ(area.fY, row.fArea.fY);
        EXPECT_EQ(area.fWidth, row.fArea.fWidth);
        EXPECT_EQ(area.fHeight, row.fArea.fHeight);
    }
    // The inline starts where its first fragment does, after "ab ".
    TRect rect{};
    int32_t first_x = 0, top_line = 0;
    ASSERT_EQ(TPageEditor_ElementBoundsRect(Editor(), LayoutOf("s"), &rect, &first_x, &top_line, tova_true), 1);
    EXPECT_EQ(first_x, 31);
}

TEST_F(PageEditorEventsTest, ElementBoundsTellWhatTheBoxesHeld)
{
    // A box in a fixed-position box is one the view keeps while the page scrolls.
    ASSERT_TRUE(Load("<html><body><p id=p>text <img id=i src=\"x.gif\" width=20 height=10></p>"
                     "<div id=f style=\"position:fixed; top:5px\"><a id=a href=\"x\">fixed</a></div></body></html>"));
    Settle();
    const struct {
        const char* fId;
        uint32_t fFound;
    } rows[] = {{"p", TOVA_BOUNDS_FOUND_IMAGE}, {"i", TOVA_BOUNDS_FOUND_IMAGE}, {"f", TOVA_BOUNDS_FOUND_FIXED},
                {"a", TOVA_BOUNDS_FOUND_FIXED}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fId);
        TRect rect{};
        uint32_t found = 0;
        ASSERT_EQ(TPageEditor_ElementBoundsRect(Editor(), LayoutOf(row.fId), &rect, nullptr, nullptr, tova_true, &found),
                  1);
        EXPECT_FALSE(TRect_IsEmpty(&rect));
        EXPECT_EQ(found & (TOVA_BOUNDS_FOUND_IMAGE | TOVA_BOUNDS_FOUND_FIXED), row.fFound);
    }
}

}  // namespace
