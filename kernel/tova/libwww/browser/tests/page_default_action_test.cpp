// A click's default action runs after the page's listeners have heard it:
// a listener that prevents it keeps a link from loading, a check box from
// toggling and a submit button from sending its form, on the element
// itself or on an element above it that the click bubbles to.
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_events_support.h"

namespace {

class PageDefaultActionTest : public PageEventsTest {};

struct DefaultCase {
    const char* fName;
    const char* fBody;
    const char* fClicked;    // the element clicked
    const char* fListening;  // the element whose listener hears (and may prevent) the click
    const char* fControl;    // a check box whose state is the action; nil: the action loads the page
    const char* fLoads;      // the page the action asks to load
};

TEST_F(PageDefaultActionTest, APreventingListenerKeepsTheClickFromActing)
{
    const DefaultCase cases[] = {
        {"a link", "<p>Go <a id=l href=\"http://road.test/next\">there</a> now</p>", "l", "l", nullptr, "http://road.test/next"},
        {"a link in a listening paragraph", "<p id=p>Go <a id=l href=\"http://road.test/next\">there</a> now</p>",
         "l", "p", nullptr, "http://road.test/next"},
        {"a check box", "<p>Box <input id=c type=checkbox name=c></p>", "c", "c", "c", nullptr},
        {"a check box in a listening paragraph", "<p id=p>Box <input id=c type=checkbox name=c></p>", "c", "p", "c", nullptr},
        {"a submit button", "<form action=\"http://road.test/sent\"><p><input id=s type=submit value=Send></p></form>",
         "s", "s", nullptr, "http://road.test/sent?"},
    };
    for (const DefaultCase& c : cases) {
        for (const bool prevent : {false, true}) {
            SCOPED_TRACE(std::string(c.fName) + (prevent ? ", prevented" : ""));
            ASSERT_TRUE(Load("<html><body>" + std::string(c.fBody) + "</body></html>"));
            Settle();
            const tova_pix target = TargetOf(c.fListening);
            ASSERT_NE(target, tova_pix_nil);
            ASSERT_TRUE(prevent ? ListenForClicksPreventing(Depot(), target) : ListenForClicks(Depot(), target));
            (void)TakeFocusEvents();
            const tova_pix control = c.fControl ? InputOf(c.fControl) : tova_pix_nil;
            (void)TakeLoadsAsked();
            int32_t x = 0, y = 0;
            ASSERT_TRUE(Middle(c.fClicked, &x, &y));
            Click(x, y);
            // Heard as a click aimed at the element clicked.
            EXPECT_EQ(Clicks(TargetOf(c.fClicked)), 1);
            if (c.fControl) {
                ASSERT_NE(control, tova_pix_nil);
                EXPECT_EQ(Checked(control), !prevent);
            } else {
                EXPECT_EQ(TakeLoadsAsked(), prevent ? std::vector<std::string>{} : std::vector<std::string>{c.fLoads});
            }
        }
    }
}

}  // namespace
