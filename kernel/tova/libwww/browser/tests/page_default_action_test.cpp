// A click's default action runs after the page's listeners have heard it:
// a listener that prevents it keeps a link from loading, a check box from
// toggling, a radio button's group as it was and a submit button from
// sending its form, on the element itself or on an element above it that
// the click bubbles to.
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
    const char* fControl;    // a control the action checks; nil: the action loads the page
    const char* fLoads;      // the page the action asks to load
    const char* fUnchecked = nullptr;  // a radio button the action unchecks
};

TEST_F(PageDefaultActionTest, APreventingListenerKeepsTheClickFromActing)
{
    const DefaultCase cases[] = {
        {"a link", "<p>Go <a id=l href=\"http://road.test/next\">there</a> now</p>", "l", "l", nullptr, "http://road.test/next"},
        {"a link in a listening paragraph", "<p id=p>Go <a id=l href=\"http://road.test/next\">there</a> now</p>",
         "l", "p", nullptr, "http://road.test/next"},
        {"a check box", "<p>Box <input id=c type=checkbox name=c></p>", "c", "c", "c", nullptr},
        {"a check box in a listening paragraph", "<p id=p>Box <input id=c type=checkbox name=c></p>", "c", "p", "c", nullptr},
        {"a radio button", "<p><input id=r1 type=radio name=g checked> <input id=r2 type=radio name=g></p>", "r2",
         "r2", "r2", nullptr, "r1"},
        {"a radio button of a group none of which is checked",
         "<p><input id=r1 type=radio name=g> <input id=r2 type=radio name=g></p>", "r2", "r2", "r2", nullptr},
        {"a submit button", "<form action=\"http://road.test/sent\"><p><input id=s type=submit value=Send></p></form>",
         "s", "s", nullptr, "http://road.test/sent?"},
        {"an image button, which sends where it was clicked",
         "<form action=\"http://road.test/sent\"><p><input id=g type=image name=go width=40 height=30 alt=go></p></form>",
         "g", "g", nullptr, "http://road.test/sent?go.x=20&go.y=15"},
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
            const tova_pix unchecked = c.fUnchecked ? InputOf(c.fUnchecked) : tova_pix_nil;
            (void)TakeLoadsAsked();
            int32_t x = 0, y = 0;
            ASSERT_TRUE(Middle(c.fClicked, &x, &y));
            Click(x, y);
            // Heard as a click aimed at the element clicked.
            EXPECT_EQ(Clicks(TargetOf(c.fClicked)), 1);
            if (c.fControl) {
                ASSERT_NE(control, tova_pix_nil);
                EXPECT_EQ(Checked(control), !prevent);
                if (unchecked) {
                    EXPECT_EQ(Checked(unchecked), prevent);
                }
            } else {
                EXPECT_EQ(TakeLoadsAsked(), prevent ? std::vector<std::string>{} : std::vector<std::string>{c.fLoads});
            }
        }
    }
}

// What a button element holds is the button's: a click on it presses the
// button, once, whether the host clicks or the depot clicks on release.
TEST_F(PageDefaultActionTest, AClickOnWhatAButtonHoldsPressesTheButtonOnce)
{
    for (const bool on_release : {false, true}) {
        for (const bool inside : {false, true}) {
            SCOPED_TRACE(std::string(on_release ? "clicked on release, " : "clicked by the host, ") +
                         (inside ? "on the bold text" : "on the button's own text"));
            ASSERT_TRUE(Load("<html><body><form action=\"http://road.test/sent\"><p>"
                             "<button id=s type=submit>Send <b id=i>this</b> now</button></p></form></body></html>"));
            Settle();
            ASSERT_NE(TargetOf("i"), tova_pix_nil);
            (void)TakeLoadsAsked();
            int32_t x = 0, y = 0;
            ASSERT_TRUE(Middle(inside ? "i" : "s", &x, &y));
            if (!inside) {
                TRect button{};
                ASSERT_TRUE(TPageEditor_ElementArea(Editor(), LayoutOf("s"), &button));
                x = button.fX + 8;
            }
            if (on_release) {
                Depot()->fClass->fFlag |= TOVA_DEPOT_ENABLE_AUTOMATIC_MOUSECLICK;
                TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, x, y, 1, 0, 0, 1, nullptr);
                TBrowser_PaneNotifyMouseUp(&fBrowser, fRoot, x, y, 1, 0, 0, 1, nullptr);
                Proceed();
                Depot()->fClass->fFlag &= ~uint32_t(TOVA_DEPOT_ENABLE_AUTOMATIC_MOUSECLICK);
            } else {
                Click(x, y);
            }
            EXPECT_EQ(TakeLoadsAsked(), std::vector<std::string>{"http://road.test/sent?"});
        }
    }
}

}  // namespace
