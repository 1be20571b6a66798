// An access key given to a label reaches the control the label stands for;
// a label passes no click to a control that cannot take the focus; a key
// pressed again activates what it focused.
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_events_support.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winpage.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_listener.h"

namespace {

class PageAccessKeyTest : public PageEventsTest {
protected:
    bool Focused(const char* id)
    {
        TPageFocusTarget* focused = TBrowserPane_FocusedTarget(fRoot);
        return focused && TPageDepot_TakenTargetPix(fRoot, focused) == TargetOf(id);
    }
};

TEST_F(PageAccessKeyTest, ALabelsKeyFocusesItsControl)
{
    struct Case {
        const char* what;
        const char* body;
    };
    const Case cases[] = {
        {"a label naming the control", "<p><label accesskey=k for=c>Label</label></p><p><input id=c type=text></p>"},
        {"a label holding the control", "<p><label accesskey=K>Label <input id=c type=text></label></p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load(std::string("<html><body><p><a id=a href=\"#x\">a link</a></p>") + c.body + "</body></html>"));
        Settle();
        EXPECT_EQ(TBrowser_WindowNotifyAccessKey(&fBrowser, fWindow, 'k'), 1);
        EXPECT_TRUE(Focused("c"));
    }
}

TEST_F(PageAccessKeyTest, ALabelDoesNotClickAControlThatCannotTakeTheFocus)
{
    ASSERT_TRUE(Load("<html><body><p><label id=l for=c>A label of some length</label></p>"
                     "<p><input id=c type=checkbox></p></body></html>"));
    Settle();
    // As a page whose depot keeps the focus off its controls marks them.
    MarkTarget("c", TOVA_EVENTTARGET_NOTFOCUSABLE);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(Middle("l", &x, &y));
    Click(x, y);
    Settle();
    EXPECT_FALSE(Checked(InputOf("c")));
    EXPECT_FALSE(Focused("c"));
}

// An access key pressed again on the control it focused presses the control
// once; under the browser's access-key setting a button is only focused.
TEST_F(PageAccessKeyTest, AnAccessKeyPressedAgainActivatesWhatItFocused)
{
    struct Row {
        const char* what;
        const char* control;
        tova_bool setting;
        int32_t clicks;  // on the second press
    };
    const Row rows[] = {
        {"a check box", "<input id=c type=checkbox accesskey=k>", tova_false, 1},
        {"a check box under the setting", "<input id=c type=checkbox accesskey=k>", tova_true, 1},
        {"a submit button", "<input id=c type=submit accesskey=k>", tova_false, 1},
        {"a submit button under the setting", "<input id=c type=submit accesskey=k>", tova_true, 0},
        {"a reset button under the setting", "<input id=c type=reset accesskey=k>", tova_true, 0},
        {"a text field", "<input id=c type=text accesskey=k>", tova_false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(Load(std::string("<html><body><form action=\"http://road.test/f\"><p>") + row.control +
                         "</p></form></body></html>"));
        Settle();
        ASSERT_TRUE(ListenForClicks(Depot(), TargetOf("c")));
        TBrowser_SetAccessKeyActivates(&fBrowser, row.setting);
        EXPECT_EQ(TBrowser_WindowNotifyAccessKey(&fBrowser, fWindow, 'k'), 1);
        Proceed();
        EXPECT_TRUE(Focused("c"));
        (void)Clicks(TargetOf("c"));
        EXPECT_EQ(TBrowser_WindowNotifyAccessKey(&fBrowser, fWindow, 'K'), 1);
        Proceed();
        EXPECT_TRUE(Focused("c"));
        EXPECT_EQ(Clicks(TargetOf("c")), row.clicks);
        TBrowser_SetAccessKeyActivates(&fBrowser, tova_false);
        (void)TakeLoadsAsked();
    }
}

}  // namespace
