// A label that names its control by id passes its clicks on to that
// control wherever it stands, and the control takes the focus; a label
// naming no element on the page does nothing.
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_events_support.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"

namespace {

class PageLabelForTest : public PageEventsTest {};

TEST_F(PageLabelForTest, AClickOnALabelForAnIdActsOnThatControl)
{
    struct Case {
        const char* what;
        const char* body;
        // Stands for two results of the first click: box c ends up checked, and c's target holds
        // the focus.
        bool toggles;
    };
    const Case cases[] = {
        {"the box after the label", "<p><label id=l for=c>A label of some length</label></p><p><input id=c type=checkbox></p>", true},
        {"the box before the label", "<p><input id=c type=checkbox></p><p><label id=l for=c>A label of some length</label></p>", true},
        {"the label names another box than the one it holds",
         "<p><label id=l for=c>A label of some length <input id=d type=checkbox></label></p><p><input id=c type=checkbox></p>", true},
        {"the label names no element", "<p><label id=l for=none>A label of some length</label></p><p><input id=c type=checkbox></p>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row loads its own page, so c starts unchecked and a single toggle shows as checked.
        ASSERT_TRUE(Load(std::string("<html><body>") + c.body + "</body></html>"));
        Settle();
        int32_t x = 0, y = 0;
        ASSERT_TRUE(Middle("l", &x, &y));
        Click(x, y);
        Settle();
        // Reads c alone: in the row where the label holds d but names c, true here means the for
        // attribute won over containment.
        EXPECT_EQ(Checked(InputOf("c")), c.toggles);
        TPageFocusTarget* focused = TBrowserPane_FocusedTarget(fRoot);
        const tova_pix box = TargetOf("c");
        // The focused target may be null, so it is tested before its pix is read; a row expecting
        // false passes with no focus or with focus elsewhere.
        EXPECT_EQ(focused && TPageDepot_TakenTargetPix(fRoot, focused) == box, c.toggles)
            << "the labelled box takes the focus";
        // A second click acts again.
        Click(x, y);
        Settle();
        // Holds for every row: a working label takes c from checked back to unchecked, and the
        // label naming no element never checked it.
        EXPECT_FALSE(Checked(InputOf("c")));
    }
}

TEST_F(PageLabelForTest, APreventedLabelClickLeavesTheControlAlone)
{
    ASSERT_TRUE(Load("<html><body><p><label id=l for=c>A label of some length</label></p>"
                     "<p><input id=c type=checkbox></p></body></html>"));
    Settle();
    // Added once the page is loaded, since it goes into that page's depot, and before the click it
    // has to prevent.
    ASSERT_TRUE(ListenForClicksPreventing(Depot(), TargetOf("l")));
    int32_t x = 0, y = 0;
    ASSERT_TRUE(Middle("l", &x, &y));
    Click(x, y);
    Settle();
    EXPECT_FALSE(Checked(InputOf("c")));
    TPageFocusTarget* focused = TBrowserPane_FocusedTarget(fRoot);
    EXPECT_FALSE(focused && TPageDepot_TakenTargetPix(fRoot, focused) == TargetOf("c"));
}

}  // namespace
