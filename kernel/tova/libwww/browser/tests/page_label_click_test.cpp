// A click on a label that holds a control is passed on to the control: the
// control hears its own click and acts on it; a label that holds none does
// nothing.
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_events_support.h"

namespace {

class PageLabelClickTest : public PageEventsTest {};

TEST_F(PageLabelClickTest, AClickOnALabelTogglesTheBoxItHolds)
{
    for (const bool holds : {true, false}) {
        SCOPED_TRACE(holds ? "a label around the box" : "a label beside the box");
        const std::string body = holds ? "<p><label id=l>A label of some length <input id=c type=checkbox name=c></label></p>"
                                       : "<p><label id=l>A label of some length </label><input id=c type=checkbox name=c></p>";
        ASSERT_TRUE(Load("<html><body>" + body + "</body></html>"));
        Settle();
        int32_t x = 0, y = 0;
        ASSERT_TRUE(Middle("l", &x, &y));
        Click(x, y);
        Settle();
        EXPECT_EQ(Checked(InputOf("c")), holds);
    }
}

}  // namespace
