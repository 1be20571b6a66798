// Sending a form to a named target: a shortage met on the way stops the
// submission; it never sends the form into the form's own pane instead.
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/served_page_support.h"
#include "tova/libwww/depot/tova_page_depot_submit.h"

namespace {

class FormTargetTest : public ServedPageTest {};

TEST_F(FormTargetTest, AShortageNeverSendsATargetedFormIntoItsOwnPane)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/form.html", "<html><body><form action=/sent method=get target=elsewhere>"
                       "<input type=hidden name=h value=1></form></body></html>"},
        {"/sent", "<html><body>sent</body></html>"}});
    server.NeverCache();
    ASSERT_TRUE(Show(server, "/form.html"));
    const std::string shown = Text(TContent_URL(fRoot->fPageContent));
    bool delivered = true;
    for (int n = 1; delivered && n < 400; ++n) {
        SCOPED_TRACE(n);
        TovaFailAllocationAt(n);
        TPageDepot_SubmitFormToPane(Depot(), PageForm(), tova_pix_nil, tova_false, 0, 0, tova_false, nullptr);
        delivered = TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        Run();
        ASSERT_EQ(Text(TContent_URL(fRoot->fPageContent)), shown) << "the form went into its own pane";
    }
    EXPECT_FALSE(delivered) << "the submission never ran without a shortage";
}

}  // namespace
