// The virtual pointer's search over a laid-out page: a link that wraps over lines is entered at its line in the search box.
#include <gtest/gtest.h>

#include "tova/libsk/sk_browser_plvp.h"
#include "tova/libsk/sk_browser_pointer_geom.h"
#include "tova/libwww/browser/tests/host_control_support.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"

namespace {

// The link starts inside the first line and ends with a short piece at the
// left of the third, before plain text.
constexpr const char kPage[] =
    "<p>Some words come first <a href='http://h/x'>and then a link long enough to go over "
    "lines, on</a> and after it some plain words again</p>";

class PointerWrapTest : public BrowserWithShownPageTest {
protected:
    TPageFocusTarget* Link(int32_t index)
    {
        TPageFocusState* state = TPageDepot_KeptFocusState(fRoot);
        int32_t seen = 0;
        for (TPageFocusTarget* t = state ? state->fHead[TOVA_EVT_NEXT] : nullptr; t; t = t->fNeighbor[TOVA_EVT_NEXT])
            if (seen++ == index)
                return t;
        return nullptr;
    }
    // Whether the link's element lies under a page point (the page is not scrolled).
    bool OnLink(TPageFocusTarget* link, int32_t x, int32_t y)
    {
        TPageElementInfo info{};
        const bool on = TBrowser_PanePageElementInfo(&fBrowser, fRoot, x, y, &info) == 1 && info.fTarget == link;
        TPageElementInfo_Tidy(&info);
        return on;
    }
};

TEST_F(PointerWrapTest, AWrappedLinkIsEnteredAtItsLineInTheBoxNotAtTheMiddleOfItsBounds)
{
    ASSERT_TRUE(Load(kPage));
    TPageFocusTarget* wrapped = Link(0);
    ASSERT_NE(wrapped, nullptr);
    const TRect bounds = wrapped->fRect;
    ASSERT_NE(wrapped->fAnchorX, bounds.fX) << "the link starts inside its first line";

    // A search box over the whole width of the link's last line.
    const TRect box{0, bounds.fY + bounds.fHeight - 4, 240, 4};
    TRect target = bounds, hit{};
    iTVirtualPointer_RefineTarget(fRoot, wrapped, &box, &target, &hit);
    EXPECT_GT(target.fY, bounds.fY) << "the last line's piece";
    EXPECT_LT(target.fWidth, bounds.fWidth);
    TRect cut{};
    ASSERT_TRUE(TRect_IntersectRect(&target, &box, &cut));
    EXPECT_EQ(hit.fX, cut.fX);
    EXPECT_EQ(hit.fWidth, cut.fWidth);
    EXPECT_TRUE(OnLink(wrapped, hit.fX + hit.fWidth / 2, hit.fY + hit.fHeight / 2)) << "its centre is on the link";
    EXPECT_FALSE(OnLink(wrapped, bounds.fX + bounds.fWidth / 2, hit.fY + hit.fHeight / 2))
        << "where the middle of its bounds would have taken the arrow, plain text follows it";

    // A box that meets no piece keeps the bounds, cut by the box.
    const TRect beside{bounds.fX + bounds.fWidth - 2, bounds.fY + bounds.fHeight - 4, 2, 4};
    target = bounds;
    iTVirtualPointer_RefineTarget(fRoot, wrapped, &beside, &target, &hit);
    EXPECT_EQ(target.fY, bounds.fY);
    EXPECT_EQ(target.fHeight, bounds.fHeight);
    EXPECT_EQ(hit.fWidth, 2);

}

// Which links count as wrapped: one that starts inside a line, or one whose
// first line is less than half of it. Over the whole width of its last line
// a wrapped link narrows to that line's piece of its first child's text;
// another keeps its bounds.
TEST_F(PointerWrapTest, ALinkWrapsWhenItStartsInsideALineOrItsFirstLineIsLessThanHalfOfIt)
{
    struct Row {
        const char* name;
        const char* page;
        bool narrowed;
    } rows[] = {
        {"one line", "<p><a href='http://h/x'>short</a></p>", false},
        {"two lines from the left", "<p><a href='http://h/x'>a link over two lines of the narrow pane, here</a> x</p>",
         false},
        {"two lines from inside the first",
         "<p>Words first <a href='http://h/x'>a link over two lines of the pane</a> x</p>", true},
        {"three lines from the left",
         "<p><a href='http://h/x'>a link long enough to go over three lines of the narrow pane, it is, yes</a> x</p>",
         true},
        {"wrapped, but its first child is no text",
         "<p>Words first <a href='http://h/x'><b>bold</b> then a link over two lines of the pane</a> x</p>", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Load(row.page));
        TPageFocusTarget* link = Link(0);
        ASSERT_NE(link, nullptr);
        const TRect bounds = link->fRect;
        const TRect box{0, bounds.fY + bounds.fHeight - 4, 240, 4};
        TRect target = bounds, hit{};
        iTVirtualPointer_RefineTarget(fRoot, link, &box, &target, &hit);
        EXPECT_EQ(target.fY != bounds.fY || target.fWidth != bounds.fWidth, row.narrowed)
            << bounds.fX << "," << bounds.fY << " " << bounds.fWidth << "x" << bounds.fHeight;
    }
}

// A page of one form control, each shown by a control of the host's.
class PointerFieldTest : public BrowserWithShownPageTest {
protected:
    void SetUp() override
    {
        BrowserWithShownPageTest::SetUp();
        host_controls::Install(&fDisplay);
    }
};

// The pointer shows its text cursor over a field it can type into only: a
// read-only or disabled field is no form control under the arrow.
TEST_F(PointerFieldTest, OnlyAFieldThatTakesTextIsAFormControlUnderThePointer)
{
    struct Row {
        const char* name;
        const char* page;
        bool control;
    } rows[] = {
        {"a text field", "<form><input type=text name=a></form>", true},
        {"a read-only one", "<form><input type=text name=a readonly></form>", false},
        {"a disabled one", "<form><input type=text name=a disabled></form>", false},
        {"a read-only text area", "<form><textarea name=a readonly>x</textarea></form>", false},
    };
    TVirtualPointer pointer{};
    pointer.fBrowser = &fBrowser;
    pointer.fPaneRectProc = Browser_PlateVP_PaneRect;
    pointer.fPaneCheckProc = Browser_PlateVP_IsPaneShown;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(LoadShown(row.page));
        TBrowserPane_UpdateFocusTargets(fRoot);
        const TPageFocusState* state = TPageDepot_FocusState(fRoot);
        const TPageFocusTarget* field = state ? state->fHead[TOVA_EVT_NEXT] : nullptr;
        ASSERT_NE(field, nullptr);
        ASSERT_GE(field->fInputType, 0);
        int32_t kind = -1;
        const TRect r = field->fRect;
        EXPECT_EQ(iTVirtualPointer_InputKindAt(&pointer, fWindow, r.fX + r.fWidth / 2, r.fY + r.fHeight / 2, &kind) != 0,
                  row.control);
    }
}

}  // namespace
