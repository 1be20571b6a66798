// Pointer events on a laid-out page: the element under the pointer hears
// the page event through its listeners, and the event's default action
// follows: a click on a link follows it, a click on a check box toggles it
// once. Element bounds answer for inline, block and replaced elements.
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/browser/tests/page_events_support.h"
#include "tova/libwww/layout/tova_editor_elementbox.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

class PageEditorEventsTest : public PageEventsTest {
protected:
    // The ring width of the element's event target, 0 without one.
    int32_t RingOf(const char* id)
    {
        const tova_pix target = TPageEditor_Read(Editor(), LayoutOf(id), &TEditorElement::fEventTarget);
        return target ? TPageDepot_FocusRingWidth(Depot(), TPageDepot_ReadEventTarget(Depot(), target)) : 0;
    }
};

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
    // The block's own box; the inline's two line parts; the picture's box
    // grown by its ring of one pixel (the page starts at 10, 15).
    const struct {
        const char* fId;
        TRect fArea;
    } rows[] = {{"d", {10, 15, 100, 24}}, {"s", {10, 15, 77, 24}}, {"i", {9, 50, 22, 12}}};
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

TEST_F(PageEditorEventsTest, ARegionCollectorTakesEachLinePieceAndVisibleOnlyDropsBoxesOffThePage)
{
    ASSERT_TRUE(Load("<html><body><div style=\"width:100px\">ab <span id=s>cdefghij klmnopq</span></div>"
                     "<div id=off style=\"position:absolute; left:-500px; width:50px; height:20px\"></div>"
                     "</body></html>"));
    Settle();
    // The wrapped inline's pieces go to the region one by one, so the gap
    // beside its second line is not in it; the union still spans it.
    TPageEditorBoundsCollector c;
    TPageEditor_InitBoundsCollector(&c, TOVA_BOUNDS_MODE_UNION | TOVA_BOUNDS_MODE_REGION);
    c.fRegion = Region_New();
    ASSERT_NE(c.fRegion, TRegion{});
    ASSERT_EQ(TPageEditor_CollectBounds(Editor(), LayoutOf("s"), tova_true, &c), 0);
    EXPECT_GE(TRegion_Length(c.fRegion), 2);
    const TRect gap{c.fRect.fX + c.fRect.fWidth - 2, c.fRect.fY + c.fRect.fHeight - 2, 1, 1};
    TRegion probe = TRegion_Duplicate(c.fRegion);
    ASSERT_TRUE(TRegion_IntersectRect(probe, &gap));
    EXPECT_TRUE(TRegion_IsEmpty(probe));
    TRegion_Delete(probe);
    TRegion_Delete(c.fRegion);
    // A box wholly left of the page counts only when not asked for visible ones.
    const tova_pix block = TPageEditor_FocusTargetItem(Editor(), LayoutOf("off"));
    for (const bool visible_only : {true, false}) {
        SCOPED_TRACE(visible_only);
        TPageEditorBoundsCollector one;
        TPageEditor_InitBoundsCollector(&one);
        ASSERT_EQ(TPageEditor_CollectItemBounds(Editor(), block, &one, visible_only ? tova_true : tova_false), 0);
        EXPECT_EQ(TRect_IsEmpty(&one.fRect) != 0, visible_only);
    }
}

TEST_F(PageEditorEventsTest, ARectIsInViewOnlyAsFarAsThePageScrolls)
{
    ASSERT_TRUE(Load("<html><body><p>short</p></body></html>"));
    Settle();
    const TPageLayout* layout = Editor()->fPageLayout;
    ASSERT_NE(layout, nullptr);
    const TRect inside{0, 0, 10, 10};
    const TRect below{0, layout->fViewHeight + 400, 10, 10};
    EXPECT_TRUE(TPageEditor_IsRectInView(Editor(), &inside, 0, 0));
    EXPECT_FALSE(TPageEditor_IsRectInView(Editor(), &below, 0, 0));
    // A short page does not scroll: the scroll asked for does not reach it.
    EXPECT_FALSE(TPageEditor_IsRectInView(Editor(), &below, 0, 500));
}

TEST_F(PageEditorEventsTest, BindBoundsGiveEachBoxCodesOwnBox)
{
    ASSERT_TRUE(Load("<html><body><p>ab <span id=s>cd</span> ef</p>"
                     "<table><tr><td id=c>cell</td></tr></table>"
                     "<marquee id=m width=80>moving</marquee></body></html>"));
    Settle();
    TRect span{}, cell{}, marquee{}, cell_box{}, marquee_box{};
    ASSERT_TRUE(TPageEditor_BindBounds(Editor(), LayoutOf("s"), TOVA_EDITOR_BIND_INLINE, &span));
    TRect text{};
    ASSERT_EQ(TPageEditor_ElementBoundsRect(Editor(), LayoutOf("s"), &text, nullptr, nullptr, tova_false), 1);
    // An inline on one line: from its open mark to its close mark around its text.
    EXPECT_LE(span.fX, text.fX);
    EXPECT_GE(span.fX + span.fWidth, text.fX + text.fWidth);
    EXPECT_LT(span.fWidth, 40);
    ASSERT_TRUE(TPageEditor_BindBounds(Editor(), LayoutOf("c"), TOVA_EDITOR_BIND_TCELL, &cell));
    ASSERT_EQ(TPageEditor_ElementBox(Editor(), LayoutOf("c"), TOVA_ELEMENTBOX_PAGE, &cell_box), 1);
    EXPECT_EQ(cell.fX, cell_box.fX);
    EXPECT_EQ(cell.fWidth, cell_box.fWidth);
    // A marquee's own box is the block it shows, not its moving content,
    // grown by the ring of its target.
    ASSERT_TRUE(TPageEditor_BindBounds(Editor(), LayoutOf("m"), TOVA_EDITOR_BIND_MARQUEE, &marquee));
    ASSERT_EQ(TPageEditor_ElementBox(Editor(), LayoutOf("m"), TOVA_ELEMENTBOX_PAGE, &marquee_box), 1);
    const int32_t ring = RingOf("m");
    EXPECT_EQ(marquee.fWidth, marquee_box.fWidth + 2 * ring);
    EXPECT_EQ(marquee.fY, marquee_box.fY - ring);
    // An element without a box of that kind has none.
    EXPECT_FALSE(TPageEditor_BindBounds(Editor(), LayoutOf("s"), TOVA_EDITOR_BIND_TCELL, &cell));
}

TEST_F(PageEditorEventsTest, BlockBoundsAndRingExtentOfASubtree)
{
    ASSERT_TRUE(Load("<html><body><div id=d style=\"width:100px\">text <b id=b>bold</b></div>"
                     "<div id=w><a id=a href=\"x\">link</a></div>"
                     "<marquee id=m width=80>moving</marquee></body></html>"));
    Settle();
    TRect rect{}, box{};
    ASSERT_TRUE(TPageEditor_ElementBlockBounds(Editor(), LayoutOf("d"), &rect));
    ASSERT_EQ(TPageEditor_ElementBox(Editor(), LayoutOf("d"), TOVA_ELEMENTBOX_PAGE, &box), 1);
    EXPECT_EQ(rect.fX, box.fX);
    EXPECT_EQ(rect.fWidth, box.fWidth);
    // A marquee is bounded by its block, not by its moving content.
    ASSERT_TRUE(TPageEditor_ElementBlockBounds(Editor(), LayoutOf("m"), &rect));
    ASSERT_EQ(TPageEditor_ElementBox(Editor(), LayoutOf("m"), TOVA_ELEMENTBOX_PAGE, &box), 1);
    EXPECT_EQ(rect.fWidth, box.fWidth);
    // The ring of the link reaches past the block that holds it; none past one without targets.
    const int32_t ring = RingOf("a");
    ASSERT_GT(ring, 0);
    EXPECT_EQ(TPageEditor_FocusRingExtent(Editor(), LayoutOf("w")), ring);
    EXPECT_EQ(TPageEditor_FocusRingExtent(Editor(), LayoutOf("b")), 0);
}

TEST_F(PageEditorEventsTest, AWrappedInlinesOwnBoxIsTheParagraphsItSpans)
{
    ASSERT_TRUE(Load("<html><body><div id=d style=\"width:100px\">ab <span id=s>cdefghij klmnopq</span></div>"
                     "</body></html>"));
    Settle();
    TRect span{}, block{};
    ASSERT_TRUE(TPageEditor_BindBounds(Editor(), LayoutOf("s"), TOVA_EDITOR_BIND_INLINE, &span));
    ASSERT_EQ(TPageEditor_ElementBox(Editor(), LayoutOf("d"), TOVA_ELEMENTBOX_PAGE, &block), 1);
    EXPECT_EQ(span.fX, block.fX);
    EXPECT_EQ(span.fY, block.fY);
    EXPECT_EQ(span.fWidth, block.fWidth);
    EXPECT_EQ(span.fHeight, block.fHeight);
}

TEST_F(PageEditorEventsTest, APictureBelowTwiceTheRingWidthIsSmall)
{
    ASSERT_TRUE(Load("<html><body><p>x</p></body></html>"));
    const int32_t ring = Depot()->fClass->fFocusRingWidths[0];
    ASSERT_GT(ring, 0);
    for (const int32_t size : {2 * ring, 2 * ring - 1}) {
        SCOPED_TRACE(size);
        const std::string side = std::to_string(size);
        ASSERT_TRUE(Load(("<html><body><p><img id=i src=\"x.gif\" width=" + side + " height=" + side +
                          "></p></body></html>")
                             .c_str()));
        Settle();
        TRect rect{};
        uint32_t found = 0;
        ASSERT_EQ(TPageEditor_ElementBoundsRect(Editor(), LayoutOf("i"), &rect, nullptr, nullptr, tova_true, &found),
                  1);
        EXPECT_EQ((found & TOVA_BOUNDS_FOUND_SMALLIMAGE) != 0, size < 2 * ring);
    }
}

TEST_F(PageEditorEventsTest, APointerOnAPictureWithAMapHitsTheAreaUnderIt)
{
    ASSERT_TRUE(Load("<html><body><p><img id=i src=\"x.gif\" width=40 height=20 usemap=\"#m\"></p>"
                     "<map name=m><area id=ar shape=rect coords=\"0,0,20,20\" href=\"http://road.test/a\"></map>"
                     "</body></html>"));
    Settle();
    int32_t x = 0, y = 0;
    ASSERT_TRUE(Middle("i", &x, &y));
    // The left half holds the area; the right half is the picture's own.
    const struct {
        int32_t fX;
        tova_pix fElement;
    } rows[] = {{x - 10, LayoutOf("ar")}, {x + 10, LayoutOf("i")}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fX);
        TPageEvent event{};
        event.fType = TOVA_PAGEEVENT_MOUSEMOVE;
        event.fX = row.fX;
        event.fY = y;
        TPageEditorHitTest hit{};
        TPageEditor_HitTest(Editor(), &event, 0, &hit);
        EXPECT_NE(hit.fItem, tova_pix_nil);
        EXPECT_EQ(hit.fElement, row.fElement);
    }
}

}  // namespace
