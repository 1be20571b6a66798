// A submit or reset button pressed sends "submit" or "reset" to its form
// first: a listener of the form hears it, and the form sends itself or
// resets only when no listener prevented it.
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/focus_listen_support.h"
#include "tova/libwww/browser/tests/page_events_support.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot_input.h"

namespace {

// Runs a submit and a reset button through both listener outcomes, loading the page anew for each
// of the four cases so that no state carries over. Each case clicks the button by position, then
// reads what the form's listener heard. The submit is judged by the loads the host was asked for,
// the reset by the state of the checkbox.
class PageFormEventTest : public PageEventsTest {};

TEST_F(PageFormEventTest, TheFormHearsItsButtonAndActsUnlessPrevented)
{
    const char* body = "<form id=f action=\"http://road.test/sent\"><p><input id=c type=checkbox name=c>"
                       "<input id=s type=submit value=Send><input id=r type=reset value=Clear></p></form>";
    struct Row {
        const char* fButton;
        int32_t fEvent;
    } rows[] = {{"s", TOVA_PAGEEVENT_TYPEID_SUBMIT}, {"r", TOVA_PAGEEVENT_TYPEID_RESET}};
    for (const Row& row : rows) {
        for (const bool prevent : {false, true}) {
            SCOPED_TRACE(std::string(row.fButton) + (prevent ? ", prevented" : ""));
            ASSERT_TRUE(Load("<html><body>" + std::string(body) + "</body></html>"));
            Settle();
            const tova_pix form = TargetOf("f");
            ASSERT_NE(form, tova_pix_nil);
            ASSERT_TRUE(ListenFor(Depot(), form, row.fEvent, prevent));
            // The markup leaves the box unchecked, so checking it here gives the reset something
            // to undo and the submit a field to send.
            ASSERT_EQ(TPageDepot_SetInputChecked(Depot(), InputOf("c"), tova_true, TOVA_INPUT_FLAG_VALUE), 0);
            (void)TakeFocusEvents();
            (void)TakeLoadsAsked();
            int32_t x = 0, y = 0;
            ASSERT_TRUE(Middle(row.fButton, &x, &y));
            Click(x, y);
            const std::vector<std::pair<tova_pix, int32_t>> heard = TakeFocusEvents();
            // Stops here on any other count, which also keeps heard[0] in range.
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].first, form);
            EXPECT_EQ(heard[0].second, row.fEvent);
            const std::vector<std::string> loads = TakeLoadsAsked();
            if (row.fEvent == TOVA_PAGEEVENT_TYPEID_SUBMIT) {
                // The checkbox has no value attribute, so it is sent as "on"; the buttons have no
                // name and add nothing to the query.
                EXPECT_EQ(loads, prevent ? std::vector<std::string>{}
                                         : std::vector<std::string>{"http://road.test/sent?c=on"});
            } else {
                EXPECT_TRUE(loads.empty());
                // With prevent true the box must still be checked; with false it must be cleared.
                EXPECT_EQ(Checked(InputOf("c")), prevent) << "a reset unchecks the box";
            }
        }
    }
}

}  // namespace
