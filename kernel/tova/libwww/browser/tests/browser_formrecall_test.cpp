// Values given back by the session history when a page is made again: what
// the user chose in a radio group stands alone.
#include <string>

#include "tova/libwww/browser/tests/served_page_support.h"
#include "tova/libwww/browser/tova_browser_formvalues.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot_input.h"

namespace {

class FormRecallTest : public ServedPageTest {
protected:
    // One step through the history, until the page at `path` is shown again.
    bool Step(TovaTestPageServer& server, int32_t steps, const std::string& path)
    {
        TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, steps);
        return WaitShown(server, path);
    }
    // The checked marks of the page form's inputs in order, "1" or "0" each.
    std::string Checks()
    {
        TPageDepot* depot = Depot();
        std::string out;
        for (tova_pix at = FirstFormInput(); at; at = TTree_Next(&depot->fTree, at))
            out += (TPageDepot_ReadInput(depot, at).fInputFlag & TOVA_PAGEINPUT_FLAG_CHECKED) ? "1" : "0";
        return out;
    }
};

// The page checks the first radio button; the user checks the second and
// leaves. Coming back, the second is the group's only check, as the user
// left it, and the form sends only its value.
TEST_F(FormRecallTest, ARadioTheUserCheckedComesBackAsItsGroupsOnlyCheck)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/r", "<html><body><form><input type=radio name=r value=a checked><input type=radio name=r value=b>"
               "<input type=radio name=q value=x><input type=radio name=q value=y checked></form></body></html>"},
        {"/other", "<html><body>other</body></html>"}});
    ASSERT_TRUE(Show(server, "/r"));
    ASSERT_EQ(Checks(), "1001");
    TPageDepot* depot = Depot();
    const tova_pix second = TTree_Next(&depot->fTree, FirstFormInput());
    ASSERT_NE(second, tova_pix_nil);
    TPageDepot_CheckRadio(depot, second);
    ASSERT_EQ(Checks(), "0101");
    ASSERT_TRUE(Show(server, "/other"));
    ASSERT_TRUE(Step(server, -1, "/r"));
    EXPECT_EQ(Checks(), "0101");
}

}  // namespace
