// Pointer events on a laid-out page: the element under the pointer hears
// the page event through its listeners, and the event's default action
// follows: a click on a link follows it, a click on a check box toggles it
// once. Element bounds answer for inline, block and replaced elements.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/browser/tests/page_events_support.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winembed.h"
#include "tova/libwww/layout/tova_editor_elementbox.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_scrollbox.h"
#include "tova/libwww/layout/tova_editor_selection.h"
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

// A pick (the host taking up a native control's value) tells the page of a
// change once, and only when the value is not the one the page recorded.
TEST_F(PageEditorEventsTest, AControlsTakenValueIsAChangeOnlyWhenItDiffers)
{
    ASSERT_TRUE(Load("<html><body><form><p><input id=t type=text name=t value=one></p></form></body></html>"));
    Settle();
    const tova_pix target = TargetOf("t");
    ASSERT_NE(target, tova_pix_nil);
    ASSERT_TRUE(ListenFor(Depot(), target, TOVA_PAGEEVENT_TYPEID_CHANGE, false));
    const tova_pix input =
        tova_pix(THTMLPageMaker_ElementWord(Maker(fRoot), ById("t"), TOVA_HTML_WORD(uInputElement.fPageInput)));
    ASSERT_NE(input, tova_pix_nil);
    TPageDepot_SaveInputState(Depot(), input);
    (void)TakeFocusEvents();
    // Through the host's pick notice, or as a plain window event of that kind.
    const auto taken = [&](uintptr_t element, uint32_t flags) {
        if (flags) {
            TBrowser_PageInputNotifyPick(&fBrowser, fRoot, element);
        } else {
            TPageEvent event{};
            event.fType = kBrowserEvent_Pick;
            (void)TPageEditor_HandleEvent(Editor(), &event, element);
        }
        return TakeFocusEvents();
    };
    const std::pair<tova_pix, int32_t> change{target, TOVA_PAGEEVENT_TYPEID_CHANGE};
    EXPECT_TRUE(taken(input, kPageEvent_ElementIsTarget).empty()) << "the value is the recorded one";
    ASSERT_EQ(TPageDepot_SetInputValueText(Depot(), input, "two", 3, TOVA_INPUT_FLAG_VALUE | TOVA_INPUT_FLAG_UPDATE), 0);
    EXPECT_TRUE(taken(input, 0).empty()) << "a notice not of a control";
    EXPECT_EQ(taken(input, kPageEvent_ElementIsTarget), (std::vector<std::pair<tova_pix, int32_t>>{change}));
    EXPECT_TRUE(taken(input, kPageEvent_ElementIsTarget).empty()) << "the new value is now the recorded one";
    EXPECT_TRUE(taken(uintptr_t(target) + 1000, kPageEvent_ElementIsTarget).empty()) << "no input of the page";
}

// A click on what a button element holds is the button's: its form is sent.
TEST_F(PageEditorEventsTest, AClickInsideAButtonPressesIt)
{
    ASSERT_TRUE(Load("<html><body><form id=f action=\"sent.html\"><p><button id=b type=submit>Press "
                     "<i id=bt>this</i> one</button></p></form></body></html>"));
    Settle();
    ASSERT_NE(TargetOf("f"), tova_pix_nil);
    ASSERT_TRUE(ListenFor(Depot(), TargetOf("f"), TOVA_PAGEEVENT_TYPEID_SUBMIT, true));
    (void)TakeFocusEvents();
    int32_t x = 0, y = 0;
    ASSERT_TRUE(Middle("bt", &x, &y));
    Click(x, y);
    const auto heard = TakeFocusEvents();
    EXPECT_NE(std::find(heard.begin(), heard.end(), std::make_pair(TargetOf("f"), int32_t(TOVA_PAGEEVENT_TYPEID_SUBMIT))),
              heard.end());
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
        event.fType = TOVA_PAGEEVENT_TYPEID_MOUSEMOVE;
        event.fX = row.fX;
        event.fY = y;
        TPageEditorHitTest hit{};
        TPageEditor_HitTest(Editor(), &event, 0, &hit);
        EXPECT_NE(hit.fItem, tova_pix_nil);
        EXPECT_EQ(hit.fItemElement, LayoutOf("i"));
        EXPECT_EQ(hit.fElement, row.fElement);
    }
}

TEST_F(PageEditorEventsTest, AnInlinesOwnPartsStartWhereItsBoxIsDrawn)
{
    // The open mark stands before the left margin: the box starts past it,
    // its border and padding before the text.
    const struct {
        const char* fStyle;
        int32_t fBeforeText;
    } rows[] = {{"margin-left:20px", 0}, {"margin-left:20px; padding-left:5px; border-left:2px solid red", 7}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fStyle);
        const std::string html = std::string("<html><body><p>ab <span id=s style=\"") + row.fStyle +
                                 "\">cdefghij</span> kl</p></body></html>";
        ASSERT_TRUE(Load(html.c_str()));
        Settle();
        TRect text{}, own{};
        int32_t text_x = 0, own_x = 0;
        ASSERT_EQ(TPageEditor_ElementBoundsRect(Editor(), LayoutOf("s"), &text, &text_x, nullptr, tova_false), 1);
        ASSERT_EQ(TPageEditor_ElementBoundsRect(Editor(), LayoutOf("s"), &own, &own_x, nullptr, tova_true), 1);
        EXPECT_EQ(own.fX, text.fX - row.fBeforeText);
        EXPECT_EQ(own_x, own.fX);
        EXPECT_GE(own.fX + own.fWidth, text.fX + text.fWidth);
    }
}

TEST_F(PageEditorEventsTest, AScrollBoxOrMarqueeIsBoundedByTheBlockThatShowsIt)
{
    ASSERT_TRUE(Load("<html><body><div id=d style=\"overflow:auto; width:100px; height:40px; border:1px solid blue\">"
                     "short</div><marquee id=m style=\"-wap-marquee-loop:0; width:100px; border:1px solid black\">"
                     "a marquee one hundred wide</marquee></body></html>"));
    Settle();
    // Its border box, not the text or the block moving inside it.
    TRect box{};
    ASSERT_EQ(TPageEditor_ElementBoundsRect(Editor(), LayoutOf("d"), &box, nullptr, nullptr, tova_true), 1);
    EXPECT_EQ(box.fWidth, 102);
    EXPECT_EQ(box.fHeight, 42);
    TRect text{};
    ASSERT_EQ(TPageEditor_ElementBoundsRect(Editor(), LayoutOf("m"), &text, nullptr, nullptr, tova_false), 1);
    ASSERT_EQ(TPageEditor_ElementBoundsRect(Editor(), LayoutOf("m"), &box, nullptr, nullptr, tova_true), 1);
    EXPECT_LT(box.fX, text.fX);
    EXPECT_LT(box.fY, text.fY);
}

// ---- Pointer events queued with their window events ----------------------------------------

// The last pointer event a listener heard, as it was dispatched.
TPageEventRecord gHeardPointer{};
int32_t gHeardPointerCount = 0;

void KeepPointerEvent(TPageDepot*, tova_pix, TPageListener*, TPageEventRecord* event)
{
    gHeardPointer = *event;
    ++gHeardPointerCount;
}

tova_bool ScreenPlace(void*, void* other, int32_t, int32_t* out_x, int32_t* out_y)
{
    if (other) return tova_false;
    *out_x = 300;
    *out_y = 500;
    return tova_true;
}

class PageWindowEventsTest : public PageEditorEventsTest {
protected:
    void SetUp() override
    {
        PageEditorEventsTest::SetUp();
        gHeardPointer = TPageEventRecord{};
        gHeardPointerCount = 0;
    }
    bool KeepPointerEvents(tova_pix target, int32_t type)
    {
        const tova_pix listener = TPageDepot_NewCallbackListener(Depot(), type, 0, KeepPointerEvent, nullptr, 0);
        if (!listener) return false;
        TPageDepot_AddListener(Depot(), target, listener);
        return true;
    }
    TPageEvent PointerEvent(int32_t type, int32_t x, int32_t y)
    {
        TPageEvent event{};
        event.fType = type;
        event.fX = x;
        event.fY = y;
        event.fOptionIndex = -1;
        return event;
    }
    // Posts the host's event as the editor does, with the queue held by an
    // event being dispatched: the event waits, unprepared.
    void PostHeld(const TPageEvent& event)
    {
        TPageEventRecord record{};
        ASSERT_TRUE(TPageEditor_InitPageEvent(&record, &event, event.fType));
        const tova_pix was = Depot()->fRunningEvent;
        Depot()->fRunningEvent = Depot()->fEventQueueRoot;
        EXPECT_EQ(TPageDepot_PostWindowEvent(Depot(), &record, &event, 0), 1);
        Depot()->fRunningEvent = was;
    }
};

TEST_F(PageWindowEventsTest, APointerEventCarriesItsWindowItemPageAndScreenPositions)
{
    ASSERT_TRUE(Load("<html><body><div style=\"height:900px\">tall</div>"
                     "<p><img id=i src=\"x.gif\" width=40 height=20></p></body></html>"));
    Settle();
    fDisplay.fWords[kAWSSlot_GetRelativePosition] = reinterpret_cast<void*>(ScreenPlace);
    ASSERT_NE(TPageLayout_ScrollBy(TBrowserPane_PageLayout(fRoot), 0, 800, tova_false), 0);
    const tova_pix target = TargetOf("i");
    ASSERT_TRUE(KeepPointerEvents(target, TOVA_PAGEEVENT_TYPEID_MOUSEDOWN));
    TRect area{};
    ASSERT_TRUE(TPageEditor_ElementArea(Editor(), LayoutOf("i"), &area));
    const int32_t x = area.fX + 5, y = area.fY + 7;
    TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, x, y, 1, 0, 0, 1, nullptr);
    ASSERT_EQ(gHeardPointerCount, 1);
    const TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    const int32_t* at = gHeardPointer.fPositions;
    EXPECT_EQ(gHeardPointer.fTarget, uintptr_t(LayoutOf("i")));
    EXPECT_EQ(at[0], x);
    EXPECT_EQ(at[1], y);
    // The picture's box less its ring is where the hit item lies.
    EXPECT_GE(at[2], 0);
    EXPECT_LE(at[2], 5);
    EXPECT_GE(at[3], 0);
    EXPECT_LE(at[3], 7);
    EXPECT_EQ(at[4], x + layout->fScrollX);
    EXPECT_EQ(at[5], y + layout->fScrollY);
    EXPECT_GT(layout->fScrollY, 0);
    EXPECT_EQ(at[6], x + 300);
    EXPECT_EQ(at[7], y + 500);
}

// The host's pointer places are any int32: on a scrolled page in a pane off
// the screen's origin, one at the end of the range has its page and screen
// places held there, not wrapped round to the range's start.
TEST_F(PageWindowEventsTest, APointerAtTheRangesEndKeepsItsPlacesThere)
{
    ASSERT_TRUE(Load("<html><body><div style=\"height:900px\">tall</div></body></html>"));
    Settle();
    fDisplay.fWords[kAWSSlot_GetRelativePosition] = reinterpret_cast<void*>(ScreenPlace);
    ASSERT_NE(TPageLayout_ScrollBy(TBrowserPane_PageLayout(fRoot), 0, 800, tova_false), 0);
    ASSERT_GT(TBrowserPane_PageLayout(fRoot)->fScrollY, 0);
    TPageEvent event = PointerEvent(TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, INT32_MAX, INT32_MAX);
    TPageEditorHitTest hit{};
    TPageEventRecord record{};
    TPageEditor_HitTest(Editor(), &event, 0, &hit, &record);
    const int32_t* at = record.fPositions;
    EXPECT_EQ(at[0], INT32_MAX);
    EXPECT_EQ(at[1], INT32_MAX);
    EXPECT_EQ(at[2], INT32_MAX) << "no item hit: the item places are the window's";
    EXPECT_EQ(at[3], INT32_MAX);
    EXPECT_EQ(at[5], INT32_MAX) << "the page place";
    EXPECT_EQ(at[6], INT32_MAX) << "the screen places";
    EXPECT_EQ(at[7], INT32_MAX);
}

// A native control's pointer event counts from the control: its window place
// is where the control stands in the view, so the view's hit test there
// finds the control's element, and the item places are the event's own.
TEST_F(PageWindowEventsTest, ANativeControlsPointerIsPlacedInTheViewWhereTheControlStands)
{
    ASSERT_TRUE(Load("<html><body><div style=\"height:300px\">above</div><form><p>"
                     "<input id=t type=text name=t value=one></p></form></body></html>"));
    Settle();
    const tova_pix input =
        tova_pix(THTMLPageMaker_ElementWord(Maker(fRoot), ById("t"), TOVA_HTML_WORD(uInputElement.fPageInput)));
    ASSERT_NE(input, tova_pix_nil);
    TPageEvent event = PointerEvent(TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, 3, 4);
    event.fFlags |= kPageEvent_ElementIsTarget;
    TPageEditorHitTest hit{};
    TPageEventRecord record{};
    TPageEditor_HitTest(Editor(), &event, input, &hit, &record);
    ASSERT_EQ(hit.fElement, LayoutOf("t"));
    const int32_t* at = record.fPositions;
    EXPECT_EQ(at[2], 3);
    EXPECT_EQ(at[3], 4);
    EXPECT_GT(at[1], 250) << "below the block above the control";
    TPageEvent there = PointerEvent(TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, at[0], at[1]);
    TPageEditorHitTest found{};
    TPageEditor_HitTest(Editor(), &there, 0, &found);
    EXPECT_EQ(found.fItemElement, LayoutOf("t"));
}

TEST_F(PageWindowEventsTest, AQueuedPointerEventHitsWhatIsThereWhenItIsDispatched)
{
    ASSERT_TRUE(Load("<html><body><p id=a>first line</p><p id=b>second line</p></body></html>"));
    Settle();
    const tova_pix a = TargetOf("a"), b = TargetOf("b");
    ASSERT_TRUE(ListenFor(Depot(), a, TOVA_PAGEEVENT_TYPEID_MOUSEUP, false));
    ASSERT_TRUE(ListenFor(Depot(), b, TOVA_PAGEEVENT_TYPEID_MOUSEUP, false));
    int32_t x = 0, y = 0;
    ASSERT_TRUE(Middle("b", &x, &y));
    (void)TakeFocusEvents();
    PostHeld(PointerEvent(TOVA_PAGEEVENT_TYPEID_MOUSEUP, x, y));
    const tova_pix entry = TTree_LastChild(&Depot()->fTree, Depot()->fEventQueueRoot);
    ASSERT_NE(entry, tova_pix_nil);
    EXPECT_EQ(TPageDepot_ReadEvent(Depot(), entry).fTarget, 0u);
    // "a" is removed before the event is dispatched: "b" moves up out of the point.
    ASSERT_EQ(TNetDoc_RemoveNodes(Doc(), TPageOutline_BodyElement(Outline()), ById("a"), ById("a"), 0), 0);
    Settle();
    (void)TPageDepot_StepEvents(Depot());
    const auto heard = TakeFocusEvents();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, TargetOf("b"));
    int32_t bx = 0, by = 0;
    ASSERT_TRUE(Middle("b", &bx, &by));
    EXPECT_LT(by, y);
}

TEST_F(PageWindowEventsTest, AMoveIsHoveredBeforeTheEventsQueuedAfterIt)
{
    ASSERT_TRUE(Load("<html><body><p id=a>a line</p><p id=b>another</p></body></html>"));
    Settle();
    const tova_pix a = TargetOf("a"), b = TargetOf("b");
    for (const int32_t type : {int32_t(TOVA_PAGEEVENT_TYPEID_MOUSEMOVE), int32_t(TOVA_PAGEEVENT_TYPEID_MOUSEOVER)})
        ASSERT_TRUE(ListenFor(Depot(), a, type, false));
    ASSERT_TRUE(ListenForClicks(Depot(), b));
    int32_t x = 0, y = 0;
    ASSERT_TRUE(Middle("a", &x, &y));
    (void)TakeFocusEvents();
    PostHeld(PointerEvent(TOVA_PAGEEVENT_TYPEID_MOUSEMOVE, x, y));
    const tova_pix was = Depot()->fRunningEvent;
    Depot()->fRunningEvent = Depot()->fEventQueueRoot;
    ASSERT_EQ(TPageDepot_SendElementEvent(Depot(), uintptr_t(LayoutOf("b")), TOVA_PAGEEVENT_TYPEID_CLICK), 1);
    Depot()->fRunningEvent = was;
    (void)TPageDepot_StepEvents(Depot());
    // The move's preparation queued the hover right after the move, before the click queued earlier.
    const std::vector<std::pair<tova_pix, int32_t>> expected = {
        {a, TOVA_PAGEEVENT_TYPEID_MOUSEMOVE}, {a, TOVA_PAGEEVENT_TYPEID_MOUSEOVER}, {b, TOVA_PAGEEVENT_TYPEID_CLICK}};
    EXPECT_EQ(TakeFocusEvents(), expected);
    EXPECT_EQ(Editor()->fPointerElement, LayoutOf("a"));
}

TEST_F(PageWindowEventsTest, APressFocusesTheFocusTargetItIsIn)
{
    ASSERT_TRUE(Load("<html><body><p>Go <a id=l href=\"http://road.test/n\">to <b id=in>there</b></a> now</p>"
                     "<p><img id=i src=\"x.gif\" width=40 height=20 usemap=\"#m\"></p>"
                     "<map name=m><area id=ar shape=rect coords=\"0,0,20,20\" href=\"http://road.test/a\"></map>"
                     "<p id=plain>plain text</p></body></html>"));
    Settle();
    int32_t ix = 0, iy = 0;
    ASSERT_TRUE(Middle("i", &ix, &iy));
    int32_t bx = 0, by = 0;
    ASSERT_TRUE(Middle("in", &bx, &by));
    // The area's target is the one its picture's map made, before the picture's own.
    tova_pix area = tova_pix_nil;
    for (tova_pix p = TTree_Prev(&Depot()->fTree, TargetOf("i")); p && !area; p = TTree_Prev(&Depot()->fTree, p))
        if (TPageDepot_ReadEventTarget(Depot(), p).fLayoutElement == uintptr_t(LayoutOf("ar"))) area = p;
    ASSERT_NE(area, tova_pix_nil);
    const struct {
        const char* fWhat;
        tova_pix fElement, fHit, fFocus;
    } rows[] = {
        {"inside a link", LayoutOf("in"), LayoutOf("in"), TargetOf("l")},
        {"a map's area", LayoutOf("i"), LayoutOf("ar"), area},
        {"plain text", LayoutOf("plain"), LayoutOf("plain"), tova_pix_nil},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fWhat);
        EXPECT_EQ(TPageEditor_FocusTargetAt(Editor(), row.fElement, row.fHit), row.fFocus);
    }
    // The press on the link's bold text gives the window focus to the link.
    TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, bx, by, 1, 0, 0, 1, nullptr);
    const TPageFocusTarget* focused = TBrowserPane_FocusedTarget(fRoot);
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(TPageDepot_TakenTargetPix(fRoot, focused), TargetOf("l"));
}

// A press the form control itself reports focuses the control as a press on
// the page does: the user clicks into a text field or text area to type in it.
TEST_F(PageWindowEventsTest, APressOnAFormControlGivesItTheFocus)
{
    ASSERT_TRUE(Load("<html><body><form><p><input id=t type=text name=t value=one></p>"
                     "<p><textarea id=a name=a>two</textarea></p></form></body></html>"));
    Settle();
    for (const char* id : {"t", "a", "t"}) {
        SCOPED_TRACE(id);
        const uintptr_t input = THTMLPageMaker_ElementWord(Maker(fRoot), ById(id), TOVA_HTML_WORD(uInputElement.fPageInput));
        ASSERT_NE(input, 0u);
        TBrowser_PageInputNotifyMouseDown(&fBrowser, fRoot, input, 3, 3, 1, 0, 0, 1, nullptr);
        (void)TPageDepot_StepEvents(Depot());
        const TPageFocusTarget* focused = TBrowserPane_FocusedTarget(fRoot);
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(TPageDepot_TakenTargetPix(fRoot, focused), TargetOf(id));
    }
}

TEST_F(PageWindowEventsTest, WhereTheDepotClicksOnReleaseTheHostsClickIsNotSentAgain)
{
    ASSERT_TRUE(Load("<html><body><p>Box <input id=c type=checkbox name=c></p>"
                     "<p><span id=s>some text</span></p></body></html>"));
    Settle();
    Depot()->fClass->fFlag |= TOVA_DEPOT_ENABLE_AUTOMATIC_MOUSECLICK;
    const tova_pix s = TargetOf("s");
    ASSERT_TRUE(ListenForClicks(Depot(), s));
    int32_t x = 0, y = 0;
    ASSERT_TRUE(Middle("s", &x, &y));
    (void)TakeFocusEvents();
    Click(x, y);
    Depot()->fClass->fFlag &= ~uint32_t(TOVA_DEPOT_ENABLE_AUTOMATIC_MOUSECLICK);
    EXPECT_EQ(Clicks(s), 1);
}

TEST_F(PageWindowEventsTest, AChangeClicksAnElementWithoutAControlWhenItAsks)
{
    ASSERT_TRUE(Load("<html><body><p id=p>text</p><p><input id=c type=checkbox name=c></p></body></html>"));
    Settle();
    ASSERT_TRUE(ListenForClicks(Depot(), TargetOf("p")));
    ASSERT_TRUE(ListenForClicks(Depot(), TargetOf("c")));
    const struct {
        const char* fWhat;
        const char* fId;
        int32_t fFirstWord;
        uint32_t fFlags;
        int32_t fClicks;
    } rows[] = {
        {"asked", "p", TOVA_PAGEEVENT_CHANGE_CLICKS, 0, 1},
        {"not asked", "p", 0, 0, 0},
        {"a control's notice", "p", TOVA_PAGEEVENT_CHANGE_CLICKS, TOVA_PAGEEVENT_CHANGE_NOTICE, 0},
        {"an element with a control", "c", TOVA_PAGEEVENT_CHANGE_CLICKS, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fWhat);
        (void)TakeFocusEvents();
        TPageEventRecord change{};
        ASSERT_TRUE(TPageEditor_InitPageEvent(&change, nullptr, TOVA_PAGEEVENT_TYPEID_CHANGE));
        change.fFlags |= row.fFlags;
        change.fPositions[0] = row.fFirstWord;
        ASSERT_EQ(TPageEditor_SendPageEventAfter(Editor(), LayoutOf(row.fId), &change, tova_pix_nil), 1);
        EXPECT_EQ(Clicks(TargetOf(row.fId)), row.fClicks);
    }
}

// A listener's answer for a press: the press is handled, its default action
// only empties the selection.
void PreventPress(TPageDepot*, tova_pix, TPageListener* record, TPageEventRecord*)
{
    record->fFlags |= TOVA_PAGELISTENER_PREVENT;
}

TEST_F(PageWindowEventsTest, APressSelectsUnlessItWasHandledOrAScrollBarTookIt)
{
    ASSERT_TRUE(Load("<html><body><p id=t>Words to select from here</p><p>Box <input id=c type=checkbox></p>"
                     "<form><p><button id=b type=submit>Press <i id=bt>this</i> one</button></p></form>"
                     "<div id=s style=\"overflow:scroll; width:100px; height:40px\">one two three four five six "
                     "seven eight nine ten eleven twelve</div></body></html>"));
    Settle();
    int32_t x = 0, y = 0, sx = 0, sy = 0, cx = 0, cy = 0;
    ASSERT_TRUE(Middle("t", &x, &y));
    ASSERT_TRUE(Middle("s", &sx, &sy));
    ASSERT_TRUE(Middle("c", &cx, &cy));
    auto drag = [&](int32_t from_x, int32_t from_y) {
        TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, from_x, from_y, 1, 0, 0, 1, nullptr);
        TBrowser_PaneNotifyMouseDrag(&fBrowser, fRoot, x + 30, y, 0, nullptr);
        TBrowser_PaneNotifyMouseUp(&fBrowser, fRoot, x + 30, y, 1, 0, 0, 1, nullptr);
    };
    drag(x - 30, y);
    EXPECT_TRUE(TPageEditor_IsSelected(Editor())) << "the press's default action anchored the drag";
    // A press on a form control empties the selection; a drag on from text selects nothing over the control.
    TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, cx, cy, 1, 0, 0, 1, nullptr);
    TBrowser_PaneNotifyMouseUp(&fBrowser, fRoot, cx, cy, 1, 0, 0, 1, nullptr);
    EXPECT_FALSE(TPageEditor_IsSelected(Editor()));
    TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, x - 30, y, 1, 0, 0, 1, nullptr);
    TBrowser_PaneNotifyMouseDrag(&fBrowser, fRoot, cx, cy, 0, nullptr);
    EXPECT_FALSE(TPageEditor_IsSelected(Editor())) << "no text is selected while the pointer is on the control";
    TBrowser_PaneNotifyMouseUp(&fBrowser, fRoot, cx, cy, 1, 0, 0, 1, nullptr);
    // Content inside a button is the button's: a drag from it selects nothing.
    int32_t bx = 0, by = 0;
    ASSERT_TRUE(Middle("bt", &bx, &by));
    ASSERT_NE(TPageEditor_EnclosingButtonInput(Editor(), LayoutOf("bt")), tova_pix_nil);
    EXPECT_EQ(TPageEditor_EnclosingButtonInput(Editor(), LayoutOf("t")), tova_pix_nil);
    drag(bx, by);
    EXPECT_FALSE(TPageEditor_IsSelected(Editor()));
    drag(x - 30, y);
    ASSERT_TRUE(TPageEditor_IsSelected(Editor()));
    // A press on the box's bar is the bar's: the page hears it with its state locked and the selection stays.
    const tova_pix scroll = TPageEditor_ScrollBoxAt(Editor(), sx, sy);
    ASSERT_NE(scroll, tova_pix_nil);
    TRect track{}, thumb{}, track_x{}, thumb_x{};
    TPageEditor_ScrollBarRects(Editor(), scroll, &track, &thumb, &track_x, &thumb_x);
    ASSERT_FALSE(TRect_IsEmpty(&track));
    ASSERT_TRUE(KeepPointerEvents(TargetOf("s"), TOVA_PAGEEVENT_TYPEID_MOUSEDOWN));
    TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, track.fX + track.fWidth / 2, track.fY + track.fHeight - 2, 1, 0, 0,
                                 1, nullptr);
    TBrowser_PaneNotifyMouseUp(&fBrowser, fRoot, track.fX + track.fWidth / 2, track.fY + track.fHeight - 2, 1, 0, 0,
                               1, nullptr);
    ASSERT_EQ(gHeardPointerCount, 1);
    EXPECT_NE(gHeardPointer.fStateLock, 0);
    EXPECT_TRUE(TPageEditor_IsSelected(Editor()));
    // A press in the box's text is the page's.
    TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, sx - 20, sy, 1, 0, 0, 1, nullptr);
    TBrowser_PaneNotifyMouseUp(&fBrowser, fRoot, sx - 20, sy, 1, 0, 0, 1, nullptr);
    ASSERT_EQ(gHeardPointerCount, 2);
    EXPECT_EQ(gHeardPointer.fStateLock, 0);
    EXPECT_FALSE(TPageEditor_IsSelected(Editor()));
    // A press a listener prevented empties the selection and anchors no drag.
    drag(x - 30, y);
    ASSERT_TRUE(TPageEditor_IsSelected(Editor()));
    const tova_pix listener =
        TPageDepot_NewCallbackListener(Depot(), TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, 0, PreventPress, nullptr, 0);
    ASSERT_NE(listener, tova_pix_nil);
    TPageDepot_AddListener(Depot(), TargetOf("t"), listener);
    drag(x - 30, y);
    EXPECT_FALSE(TPageEditor_IsSelected(Editor()));
}

TEST_F(PageWindowEventsTest, ThePageHearsNoPointerWhileAScriptRunsButItsKeys)
{
    ASSERT_TRUE(Load("<html><body><p id=t>some text</p></body></html>"));
    Settle();
    ASSERT_TRUE(KeepPointerEvents(TargetOf("t"), TOVA_PAGEEVENT_TYPEID_MOUSEDOWN));
    int32_t x = 0, y = 0;
    ASSERT_TRUE(Middle("t", &x, &y));
    static std::vector<int32_t> keys;
    keys.clear();
    TBrowser_SetPageEventHook(
        &fBrowser,
        [](void*, TPageEventBag*, TPageEvent* event, uintptr_t, uintptr_t) {
            keys.push_back(event->fType);
            return 0;
        },
        nullptr);
    fBrowser.fBrowserFlag |= TOVA_BROWSER_IN_SCRIPTPROGRESS;
    TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, x, y, 1, 0, 0, 1, nullptr);
    TPageEvent key{};
    key.fType = TOVA_PAGEEVENT_TYPEID_KEYPRESS;
    key.fKeyCode = 0x10000;
    key.fChar = 'a';
    key.fOptionIndex = -1;
    (void)TPageEditor_HandleEvent(Editor(), &key, 0);
    fBrowser.fBrowserFlag &= ~uint32_t(TOVA_BROWSER_IN_SCRIPTPROGRESS);
    EXPECT_EQ(gHeardPointerCount, 0);
    EXPECT_EQ(keys, std::vector<int32_t>{TOVA_PAGEEVENT_TYPEID_KEYPRESS})
        << "the key went on; the press reached nobody";
    keys.clear();
    TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, x, y, 1, 0, 0, 1, nullptr);
    TBrowser_SetPageEventHook(&fBrowser, nullptr, nullptr);
    EXPECT_EQ(gHeardPointerCount, 1);
    EXPECT_EQ(keys, std::vector<int32_t>{TOVA_PAGEEVENT_TYPEID_MOUSEDOWN});
}

// The parameters that come with an input event (a handset key's navigation
// word) are its sender's only while it sends: an event that waits in the
// queue holds them until it has been heard.
TEST_F(PageEditorEventsTest, AQueuedEventKeepsItsParametersUntilItIsFreed)
{
    ASSERT_TRUE(Load("<html><body><p id=t>some text</p></body></html>"));
    Settle();
    static TBrowser* browser;
    static std::vector<intptr_t> heard, tidied;
    browser = &fBrowser;
    heard.clear();
    tidied.clear();
    const tova_pix listener = TPageDepot_NewCallbackListener(
        Depot(), TOVA_PAGEEVENT_TYPEID_CLICK, 0,
        [](TPageDepot*, tova_pix, TPageListener*, TPageEventRecord* event) {
            const tova_pix entry = TBrowser_FindHolderParam(browser, event->fParamHolderPix, "navi", 4);
            heard.push_back(entry ? TBrowser_HolderParamValue(browser, entry) : -1);
        },
        nullptr, 0);
    ASSERT_NE(listener, tova_pix_nil);
    TPageDepot_AddListener(Depot(), TargetOf("t"), listener);
    const tova_pix holder = TBrowser_NewParamHolder(&fBrowser);
    ASSERT_NE(holder, tova_pix_nil);
    TBrowser_RetainParamHolder(&fBrowser, holder);
    ASSERT_TRUE(TBrowser_AddHolderParam(&fBrowser, holder, "navi", 4, 7,
                                        [](TBrowser*, intptr_t value, void*) { tidied.push_back(value); }, nullptr));
    TPageEventRecord event{};
    event.fEventType = TPageEventType_Of(TOVA_PAGEEVENT_TYPEID_CLICK);
    event.fFlags = event.fEventType->fFlags;
    event.fTarget = uintptr_t(LayoutOf("t"));
    event.fParamHolderPix = holder;
    // Another event is being heard: this one waits behind it.
    const tova_pix was = Depot()->fRunningEvent;
    Depot()->fRunningEvent = Depot()->fEventQueueRoot;
    ASSERT_EQ(TPageDepot_PostEvent(Depot(), &event, tova_pix_nil), 1);
    Depot()->fRunningEvent = was;
    TBrowser_ReleaseParamHolder(&fBrowser, holder);
    EXPECT_TRUE(tidied.empty()) << "held by the queued event";
    (void)TPageDepot_StepEvents(Depot());
    EXPECT_EQ(heard, std::vector<intptr_t>{7});
    EXPECT_EQ(tidied, std::vector<intptr_t>{7}) << "let go with the event";
}

TEST_F(PageEditorEventsTest, AReplacedBoxIsBoundedLessItsMargins)
{
    ASSERT_TRUE(Load("<html><body><p id=p>text <img id=i src=\"x.gif\" width=20 height=10 "
                     "style=\"margin:5px; padding:3px\"> more</p></body></html>"));
    Settle();
    TRect rect{};
    int32_t first_x = 0, top_line = 0;
    ASSERT_EQ(TPageEditor_ElementBoundsRect(Editor(), LayoutOf("i"), &rect, &first_x, &top_line, tova_true), 1);
    EXPECT_EQ(rect.fWidth, 26) << "the picture and its paddings, not its margins";
    EXPECT_EQ(rect.fHeight, 16);
    EXPECT_EQ(first_x, rect.fX);
    EXPECT_EQ(top_line, rect.fY + rect.fHeight + 5) << "its top plus its inline's ascent, which holds its margins";
}

TEST_F(PageEditorEventsTest, APicturesPointerTargetIsItsBoxAndMayBeInsetByPaddingsAndRing)
{
    ASSERT_TRUE(Load("<html><body><p>text <img id=i src=\"x.gif\" width=20 height=10 "
                     "style=\"margin:5px; padding:3px\"> <img id=z src=\"y.gif\" width=2 height=2></p>"
                     "<p id=t>words</p></body></html>"));
    Settle();
    TPageDepot* depot = Depot();
    const tova_pix image = TPageDepot_ElementPageImage(depot, uintptr_t(ById("i")), uintptr_t(LayoutOf("i")));
    ASSERT_NE(image, tova_pix_nil);
    TRect own{};
    int32_t first_x = 0, top_line = 0;
    ASSERT_EQ(TPageEditor_ElementBoundsRect(Editor(), LayoutOf("i"), &own, &first_x, &top_line, tova_true), 1);
    const int32_t ring = depot->fClass->fFocusRingWidths[0];
    ASSERT_GT(ring, 0);
    const struct {
        const char* fWhat;
        tova_bool fInset;
        TRect fRect;
    } rows[] = {
        {"its box", tova_false, own},
        {"inset", tova_true,
         {own.fX + 3 + ring, own.fY + 3 + ring, own.fWidth - 6 - 2 * ring, own.fHeight - 6 - 2 * ring}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fWhat);
        TRect rect{};
        int32_t width = -1;
        ASSERT_TRUE(TPageEditor_FocusTargetReplacedBounds(Editor(), TOVA_REPLACEDTARGET_IMAGE, image, &rect, &width,
                                                          row.fInset));
        EXPECT_EQ(width, ring);
        EXPECT_EQ(rect.fX, row.fRect.fX);
        EXPECT_EQ(rect.fY, row.fRect.fY);
        EXPECT_EQ(rect.fWidth, row.fRect.fWidth);
        EXPECT_EQ(rect.fHeight, row.fRect.fHeight);
    }
    // A tiny picture is inset by no more than half its size.
    const tova_pix tiny = TPageDepot_ElementPageImage(depot, uintptr_t(ById("z")), uintptr_t(LayoutOf("z")));
    ASSERT_NE(tiny, tova_pix_nil);
    TRect rect{};
    int32_t width = 0;
    ASSERT_TRUE(TPageEditor_FocusTargetReplacedBounds(Editor(), TOVA_REPLACEDTARGET_IMAGE, tiny, &rect, &width, tova_true));
    EXPECT_GE(rect.fWidth, 0);
    EXPECT_GE(rect.fHeight, 0);
    // An entry of no replaced item, or of a kind there is none of, has no bounds.
    EXPECT_FALSE(TPageEditor_FocusTargetReplacedBounds(Editor(), TOVA_REPLACEDTARGET_EMBED, tova_pix_nil, &rect, &width,
                                                       tova_false));
    EXPECT_TRUE(TRect_IsEmpty(&rect));
    EXPECT_FALSE(TPageEditor_FocusTargetReplacedBounds(Editor(), 7, image, &rect, &width, tova_false));
}

TEST_F(PageEditorEventsTest, TheNextTargetIsInViewWhereAScrollWouldLeaveTheView)
{
    ASSERT_TRUE(Load("<html><body><p><a id=a href=\"http://road.test/a\">top</a></p>"
                     "<div style=\"height:3000px\">tall</div><p><a id=b href=\"http://road.test/b\">end</a></p>"
                     "</body></html>"));
    Settle();
    tova_bool in_view = tova_false;
    TRect bounds{};
    // Asked past the page's end, the scroll stops there, where the last link shows.
    EXPECT_EQ(TPageDepot_NextFocusTargetInView(Depot(), TargetOf("a"), TOVA_EVT_NEXT, 0, 100000, &in_view, &bounds),
              TargetOf("b"));
    EXPECT_TRUE(in_view);
    const TRect own = TPageDepot_ReadEventTarget(Depot(), TargetOf("b")).fBoundRect;
    ASSERT_FALSE(TRect_IsEmpty(&own));
    EXPECT_EQ(bounds.fY, own.fY);
    EXPECT_EQ(bounds.fHeight, own.fHeight);
    EXPECT_EQ(TPageDepot_NextFocusTargetInView(Depot(), TargetOf("a"), TOVA_EVT_NEXT, 0, 0, &in_view, &bounds),
              TargetOf("b"));
    EXPECT_FALSE(in_view);
}

}  // namespace

// A scroll box's extent over content nested far out on the page ends at the
// largest coordinate: its right and bottom edges are still coordinates.
TEST_F(PageEditorEventsTest, AScrollBoxExtentOverFarContentStopsAtTheLargestCoordinate)
{
    const struct {
        const char* side;  // the margin that pushes the content out
        const char* box;   // the scroll box's own style
    } cases[] = {
        {"margin-left", ""},
        {"margin-left", "position:relative;left:-1000px;"},
        {"margin-top", "margin-top:40px;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + c.box);
        std::string nest;
        for (int i = 0; i < 20; ++i)
            nest += std::string("<div style=\"") + c.side + ":134217727px\">";
        nest += "<div style=\"width:134217727px;height:134217727px\">far</div>";
        for (int i = 0; i < 20; ++i)
            nest += "</div>";
        ASSERT_TRUE(Load(std::string("<html><body><div id=m style=\"overflow:scroll;width:80px;height:30px;") + c.box +
                         "\">" + nest + "</div></body></html>"));
        Settle();
        TRect box{};
        ASSERT_EQ(TPageEditor_ElementBox(Editor(), LayoutOf("m"), TOVA_ELEMENTBOX_EXTENT | TOVA_ELEMENTBOX_PAGE, &box), 1);
        EXPECT_LE(int64_t(box.fX) + box.fWidth, INT_MAX);
        EXPECT_LE(int64_t(box.fY) + box.fHeight, INT_MAX);
        EXPECT_GT(std::max(box.fWidth, box.fHeight), 134217727) << "the extent reaches the far content";
    }
}
