// A form sends the text of its named text fields as the host's controls
// give it: what the field was made with, or what the user typed into it.
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_events_support.h"
#include "tova/libwww/depot/tova_page_depot_input.h"

namespace {

class PageFormTextTest : public PageEventsTest {};

TEST_F(PageFormTextTest, ASubmittedFormSendsItsTextFieldsAsTheHostHasThem)
{
    struct Case {
        const char* fName;
        const char* fTyped;  // nil: left as made
        const char* fSent;
    };
    const Case cases[] = {
        {"as made", nullptr, "http://road.test/sent?t=abc&p=&s=Send"},
        {"typed into", "two words", "http://road.test/sent?t=two+words&p=&s=Send"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load("<html><body><form action=\"http://road.test/sent\"><p><input id=t name=t value=abc>"
                         "<input id=p type=password name=p><input id=n value=unnamed>"
                         "<input id=s type=submit name=s value=Send></p></form></body></html>"));
        Settle();
        if (c.fTyped) {
            void* control = TPageDepot_ReadInput(Depot(), InputOf("t")).fHostWidget;
            ASSERT_NE(host_controls::gTexts.find(control), host_controls::gTexts.end());
            host_controls::gTexts[control] = c.fTyped;
        }
        (void)TakeLoadsAsked();
        int32_t x = 0, y = 0;
        ASSERT_TRUE(Middle("s", &x, &y));
        Click(x, y);
        EXPECT_EQ(TakeLoadsAsked(), std::vector<std::string>{c.fSent});
    }
}

}  // namespace
