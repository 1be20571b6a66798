// The pointer's shape that the page tells the display as the pointer moves,
// and the drag of a press that selects text.
#include <string>
#include <vector>

#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_events_support.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

// Requests in the order the display got them. The list is shared by the whole file, so it is
// emptied before each test and again before a move whose requests are counted; a test that skips
// the clearing counts the earlier ones too.
std::vector<TAWSCursorRequest> gCursors;

int32_t RecordCursor(void*, void*, const TAWSCursorRequest* cursor)
{
    // Stored by value, so the tests can read the request after the notifying call has returned.
    gCursors.push_back(*cursor);
    return 0;
}

class PagePointerTest : public PageEventsTest {
protected:
    void SetUp() override
    {
        PageEventsTest::SetUp();
        gCursors.clear();
        // The slot holds an untyped pointer, so the compiler cannot check the match: RecordCursor
        // must keep the signature with which the display's cursor slot is called.
        fDisplay.fWords[kAWSSlot_SetCursor] = reinterpret_cast<void*>(&RecordCursor);
    }
    // The request the display got for a move to the middle of the element.
    bool MoveOnto(const char* id, TAWSCursorRequest* out)
    {
        int32_t x = 0, y = 0;
        if (!Middle(id, &x, &y)) return false;
        gCursors.clear();
        TBrowser_PaneNotifyMouseMove(&fBrowser, fRoot, x, y, 0, nullptr);
        // Exactly one request per move is part of what is tested. With none or with two the helper
        // fails, and the caller's request stays as it was.
        if (gCursors.size() != 1) return false;
        *out = gCursors.back();
        return true;
    }
};

// Shape and kind are two separate answers in one request. The rows without a cursor style all
// expect shape 255 while their kind varies, and the rows that style a cursor change the shape and
// stay ordinary in kind.
TEST_F(PagePointerTest, AMoveTellsTheCursorOfTheElementAndTheKindOfWhatIsUnderIt)
{
    struct Row {
        const char* what;
        const char* body;
        int32_t shape;
        int32_t kind;
    };
    const Row rows[] = {
        {"text", "<p id=t>Some words of text</p>", 255, TOVA_POINTERKIND_TEXT},
        {"a block's own cursor", "<div id=t style=\"cursor:crosshair;height:40px\"></div>", 1,
         TOVA_POINTERKIND_ORDINARY},
        {"the last cursor of the display", "<div id=t style=\"cursor:zoom-out;height:40px\"></div>", 35,
         TOVA_POINTERKIND_ORDINARY},
        {"a hand", "<div id=t style=\"cursor:hand;height:40px\"></div>", 31, TOVA_POINTERKIND_ORDINARY},
        {"a cursor handed down", "<div style=\"cursor:move\"><div id=t style=\"height:40px\"></div></div>", 3,
         TOVA_POINTERKIND_ORDINARY},
        {"a link's box", "<a id=t href=\"#x\" style=\"display:block;height:40px\"></a>", 255,
         TOVA_POINTERKIND_LINK},
        {"a box inside a link", "<a href=\"#x\"><span style=\"display:block\"><span id=t "
                                "style=\"display:block;height:40px\"></span></span></a>",
         255, TOVA_POINTERKIND_LINK},
        {"a box without a link", "<div><div id=t style=\"height:40px\"></div></div>", 255,
         TOVA_POINTERKIND_ORDINARY},
        {"an image button", "<form><input id=t type=image width=40 height=30></form>", 255,
         TOVA_POINTERKIND_LINK},
        {"a picture", "<img id=t width=40 height=30>", 255, TOVA_POINTERKIND_ORDINARY},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row loads a page of its own, so the id t always names that row's element.
        ASSERT_TRUE(Load(std::string("<html><body>") + row.body + "</body></html>"));
        Settle();
        TAWSCursorRequest cursor{};
        ASSERT_TRUE(MoveOnto("t", &cursor));
        EXPECT_EQ(cursor.fShape, row.shape);
        EXPECT_EQ(cursor.fFallback, row.kind);
        EXPECT_EQ(cursor.fUseFallback, 0);
        EXPECT_EQ(cursor.fPosition[1], -1) << "no option under the pointer";
    }
}

// The same link box is moved onto throughout, which by itself gives the link kind; any other kind
// therefore shows which source overrode it. The steps build on each other, since each one starts
// from the editor state the last one left.
TEST_F(PagePointerTest, APointerKindGivenToTheEditorAndTheBrowsersSettingAreKept)
{
    ASSERT_TRUE(Load("<html><body><a id=t href=\"#x\" style=\"display:block;height:40px\"></a></body></html>"));
    Settle();
    TAWSCursorRequest cursor{};
    // The kind stays while the pane keeps the text-input target it was given with.
    TPageEditor_SetCursorPageInput(Editor(), tova_pix_nil, 0, TOVA_POINTERKIND_TEXT, 0);
    ASSERT_TRUE(MoveOnto("t", &cursor));
    EXPECT_EQ(cursor.fFallback, TOVA_POINTERKIND_TEXT);
    EXPECT_EQ(fWindow->fTextInputPane, fRoot);
    // A target still counting (its input edited) goes back to the pointer's, worked out on the move.
    TPageEditor_SetCursorPageInput(Editor(), tova_pix_nil, 1, TOVA_POINTERKIND_TEXT, 0);
    ASSERT_TRUE(MoveOnto("t", &cursor));
    // With a count of 1 in place of 0, the move uses the count up and works the kind out afresh
    // from the link under the pointer.
    EXPECT_EQ(cursor.fFallback, TOVA_POINTERKIND_LINK);
    EXPECT_EQ(Editor()->fCursorCount, 0);
    // A front end's own kinds.
    auto* cls = const_cast<TPageEditorClass*>(Editor()->fClass);
    ASSERT_NE(cls, nullptr);
    const TPageEditorPointerProc kept = cls->fPointerProc;
    // The procedure sits in the class the editor points to, not in the editor, so it is put back
    // once checked. The lambda captures nothing, which is what lets it convert to a plain
    // procedure pointer.
    cls->fPointerProc = [](TPageEditor*, tova_pix, tova_pix, tova_bool) { return int32_t(7); };
    ASSERT_TRUE(MoveOnto("t", &cursor));
    EXPECT_EQ(cursor.fFallback, 7);
    cls->fPointerProc = kept;

    TBrowser_SetPointerReporting(&fBrowser, tova_false);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(Middle("t", &x, &y));
    gCursors.clear();
    // Sent by hand, because MoveOnto treats a move without a request as a failure and here that is
    // the expected outcome.
    TBrowser_PaneNotifyMouseMove(&fBrowser, fRoot, x, y, 0, nullptr);
    EXPECT_TRUE(gCursors.empty());
    TBrowser_SetPointerReporting(&fBrowser, tova_true);
}

// The walk starts at the inner span t, passes the span b and would reach the link around both.
// With b marked as a button it ends there and the kind is ordinary; with b silent it goes on and
// finds the link.
TEST_F(PagePointerTest, TheKindWalksUpToAButtonAndNoFurther)
{
    ASSERT_TRUE(Load("<html><body><a href=\"#x\"><span id=b style=\"display:block\">"
                     "<span id=t style=\"display:block;height:40px\"></span></span></a></body></html>"));
    Settle();
    // As a button element's target stands for the box of its content.
    TPageEventTarget t = TPageDepot_ReadEventTarget(Depot(), TargetOf("b"));
    t.fFlag |= TOVA_EVENTTARGET_BUTTON;
    // The target was read as a copy, so the flag counts only once it is written back. The same
    // copy is used again below, so the second write carries both the button and the silent flag.
    TPageDepot_WriteEventTarget(Depot(), TargetOf("b"), t);
    TAWSCursorRequest cursor{};
    ASSERT_TRUE(MoveOnto("t", &cursor));
    EXPECT_EQ(cursor.fFallback, TOVA_POINTERKIND_ORDINARY);
    // A button whose listeners do not run is no such end.
    t.fFlag |= TOVA_EVENTTARGET_SILENT;
    TPageDepot_WriteEventTarget(Depot(), TargetOf("b"), t);
    ASSERT_TRUE(MoveOnto("t", &cursor));
    EXPECT_EQ(cursor.fFallback, TOVA_POINTERKIND_LINK);
}

// A link's target stands for the link when its element lost its marks; the
// link flag of a target that names no link does not.
TEST_F(PagePointerTest, ALinksTargetMakesALinkWithTheLinkItNames)
{
    ASSERT_TRUE(Load("<html><body><a id=a href=\"#x\" style=\"display:block;height:40px\"></a>"
                     "<div id=d style=\"height:40px\"></div></body></html>"));
    Settle();
    // Takes both link marks off the element, so the link kind expected for a can come only from
    // its event target. The cast brings the complement, which is computed as an int, back to the
    // width of the flag field.
    TPageEditor_EditAs<TEditorElement>(Editor(), LayoutOf("a"), [](TEditorElement* el) {
        el->fElementFlag &= uint16_t(~(TOVA_EDITOR_ELEM_FLAG_UNVISITED | TOVA_EDITOR_ELEM_FLAG_VISITED));
    });
    // The opposite case: d gets the link flag on its target but has no link to name, so it stays
    // ordinary.
    MarkTarget("d", TOVA_EVENTTARGET_LINK);
    TAWSCursorRequest cursor{};
    ASSERT_TRUE(MoveOnto("a", &cursor));
    EXPECT_EQ(cursor.fFallback, TOVA_POINTERKIND_LINK);
    ASSERT_TRUE(MoveOnto("d", &cursor));
    EXPECT_EQ(cursor.fFallback, TOVA_POINTERKIND_ORDINARY);
}

// Over a native control the control's element gives the cursor and the
// control keeps its own pointer; a control the page does not know hits nothing.
TEST_F(PagePointerTest, AMoveOverANativeControlTellsItsElementsCursor)
{
    ASSERT_TRUE(Load("<html><body><form><input id=c type=text style=\"cursor:wait\"></form></body></html>"));
    Settle();
    // The notifications below are sent directly and not through MoveOnto, so the list grows by one
    // with each and the sizes checked are running totals.
    gCursors.clear();
    TBrowser_PageInputNotifyMouseMove(&fBrowser, fRoot, uintptr_t(InputOf("c")), 3, 4, 0, nullptr);
    ASSERT_EQ(gCursors.size(), 1u);
    EXPECT_EQ(gCursors[0].fShape, 13);
    EXPECT_EQ(gCursors[0].fFallback, TOVA_POINTERKIND_CONTROL);
    const void* host = TPageDepot_ReadInput(Depot(), InputOf("c")).fHostWidget;
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(gCursors[0].fControl, host) << "the display hears which control the pointer is over";
    TBrowser_OptionNotifyMouseMove(&fBrowser, fRoot, uintptr_t(InputOf("c")), 2, 3, 4, 0, nullptr);
    ASSERT_EQ(gCursors.size(), 2u);
    EXPECT_EQ(gCursors[1].fPosition[1], 2) << "the option under the pointer";
    TBrowser_OptGroupNotifyMouseMove(&fBrowser, fRoot, uintptr_t(InputOf("c")), uintptr_t(0x5150), 3, 4, 0, nullptr);
    ASSERT_EQ(gCursors.size(), 3u);
    EXPECT_EQ(gCursors[2].fOptionGroup, uintptr_t(0x5150)) << "the group under the pointer";
    // Drops the group's request to bring the list back to two. The size of three after the next
    // move then proves that the unknown control still made the display hear a request.
    gCursors.pop_back();
    TBrowser_PageInputNotifyMouseMove(&fBrowser, fRoot, uintptr_t(0x7FFFFFF0u), 3, 4, 0, nullptr);
    ASSERT_EQ(gCursors.size(), 3u);
    EXPECT_EQ(gCursors[2].fControl, nullptr);
    EXPECT_EQ(gCursors[2].fShape, -1);
    EXPECT_EQ(gCursors[2].fFallback, TOVA_POINTERKIND_ORDINARY);
}

// With no element there is no cursor to read, so the shape is -1, which differs from the 255 of an
// element that sets none. With no item the kind is ordinary even though an element is given.
TEST_F(PagePointerTest, NoElementAndNoItemAreToldApart)
{
    ASSERT_TRUE(Load("<html><body><p id=t>text</p></body></html>"));
    Settle();
    EXPECT_EQ(TPageEditor_CursorShape(Editor(), tova_pix_nil), -1);
    EXPECT_EQ(TPageEditor_PointerKind(Editor(), tova_pix_nil, LayoutOf("t"), tova_false), TOVA_POINTERKIND_ORDINARY);
    const tova_pix box = TPageEditor_Read(Editor(), LayoutOf("t"), &TEditorElement::fBox);
    EXPECT_EQ(TPageEditor_PointerKind(Editor(), box, LayoutOf("t"), tova_true), TOVA_POINTERKIND_CONTROL);
}

// A press followed by moves with the button down: a move becomes a drag past
// the editor class's distance (compared squared) or off the element pressed
// on, and a move out of the view scrolls it a fifth of its size per move.
TEST_F(PagePointerTest, AMoveOfThePressBecomesADragPastTheDistanceOrOffTheElement)
{
    ASSERT_TRUE(Load("<html><body><p id=t style=\"height:80px\">Words to select</p>"
                     "<p id=u style=\"height:80px\">More words</p></body></html>"));
    Settle();
    auto* klass = const_cast<TPageEditorClass*>(Editor()->fClass);
    const int32_t kept = klass->fDistance;
    // With a distance of 5 the limit is 25 squared: a move of 3 and 4 gives 9 + 16 = 25, which is
    // not past it, and one of 3 and -5 gives 9 + 25 = 34, which is. The distance belongs to the
    // editor class, so the old value is kept and put back at the end.
    klass->fDistance = 5;
    int32_t x = 0, y = 0, ux = 0, uy = 0;
    ASSERT_TRUE(Middle("t", &x, &y));
    ASSERT_TRUE(Middle("u", &ux, &uy));
    struct Row {
        const char* what;
        int32_t x, y;
        bool dragged;
    };
    const Row rows[] = {
        {"no move", x, y, false},
        {"a move just within the distance", x + 3, y + 4, false},
        {"a move just past it", x + 3, y - 5, true},
        {"onto another element", ux, uy, true},
    };
    // Each row is a whole press, move and release, so the release clears the drag flag and the
    // next row starts clean.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        (void)TPageEditor_PointerSelection(Editor(), TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, ElementAt(x, y), x, y, 0,
                                           tova_false);
        EXPECT_FALSE(Editor()->fEditorFlag & TOVA_EDITOR_DRAGGED);
        (void)TPageEditor_PointerSelection(Editor(), TOVA_PAGEEVENT_TYPEID_MOUSEMOVE, ElementAt(row.x, row.y), row.x,
                                           row.y, kTovaAWSModifierDrag, tova_false);
        EXPECT_EQ((Editor()->fEditorFlag & TOVA_EDITOR_DRAGGED) != 0, row.dragged);
        (void)TPageEditor_PointerSelection(Editor(), TOVA_PAGEEVENT_TYPEID_MOUSEUP, ElementAt(row.x, row.y), row.x,
                                           row.y, 0, tova_false);
        EXPECT_FALSE(Editor()->fEditorFlag & TOVA_EDITOR_DRAGGED);
    }
    // Without the button down a move only points.
    (void)TPageEditor_PointerSelection(Editor(), TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, ElementAt(x, y), x, y, 0, tova_false);
    (void)TPageEditor_PointerSelection(Editor(), TOVA_PAGEEVENT_TYPEID_MOUSEMOVE, ElementAt(ux, uy), ux, uy, 0,
                                       tova_false);
    // The same move onto u made a drag in the last row; only the missing drag modifier differs
    // here.
    EXPECT_FALSE(Editor()->fEditorFlag & TOVA_EDITOR_DRAGGED);
    klass->fDistance = kept;
}

// One press is followed by all the moves with no release between them, so the scroll position
// carries over from row to row and the rows cannot be reordered.
TEST_F(PagePointerTest, ADragOutOfTheViewScrollsItAFifthOfItsSizePerMove)
{
    ASSERT_TRUE(Load("<html><body><p id=t>Words at the top</p><div style=\"height:4000px\"></div>"
                     "<p>Words at the end</p></body></html>"));
    Settle();
    TPageLayout* layout = Editor()->fPageLayout;
    TRect view{};
    TPageLayout_ViewRect(layout, &view);
    // Above 10 the fifth is at least 2, so the step is never zero and a scroll can be told from
    // none.
    ASSERT_GT(view.fHeight, 10);
    const int32_t step = view.fHeight / 5;
    int32_t x = 0, y = 0;
    ASSERT_TRUE(Middle("t", &x, &y));
    (void)TPageEditor_PointerSelection(Editor(), TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, ElementAt(x, y), x, y, 0, tova_false);
    // The scroll_y of a row is the position after its move, not the change. In a view 600 high the
    // step is 120 and the rows expect 120, 240, 240, 120, 120 and 120. A result of -1 means that
    // the return value is not checked.
    struct Row {
        const char* what;
        int32_t x, y;
        int32_t scroll_y;
        int32_t result;
    };
    // The edges are tested on both sides: a y equal to the height is already outside, while the
    // height less one and 0 are inside and leave the scroll alone. The row to the left still
    // returns 1 though the view is at its left end and does not move.
    const Row rows[] = {
        {"below the view", x, view.fHeight, step, 1},
        {"below it again", x, view.fHeight + 50, 2 * step, 1},
        {"left of the view, which cannot go further left", -1, view.fHeight / 2, 2 * step, 1},
        {"above the view", x, -1, step, 1},
        {"on the view's top row", x, 0, step, -1},
        {"on its bottom row", x, view.fHeight - 1, step, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The element is looked up anew for each move, since an earlier scroll has changed what
        // lies under the same point.
        const int32_t result =
            TPageEditor_PointerSelection(Editor(), TOVA_PAGEEVENT_TYPEID_MOUSEMOVE, ElementAt(row.x, row.y), row.x,
                                         row.y, kTovaAWSModifierDrag, tova_false);
        EXPECT_EQ(layout->fScrollX, 0);
        EXPECT_EQ(layout->fScrollY, row.scroll_y);
        if (row.result >= 0) {
            EXPECT_EQ(result, row.result);
        }
    }
    // The flag is still set after the moves back inside the view, because no release has been
    // sent.
    EXPECT_TRUE(Editor()->fEditorFlag & TOVA_EDITOR_DRAGGED) << "the view scrolled";
}

}  // namespace
