// Where a sent form ends: sent to a named target, a shortage met on the way
// stops the submission and never sends the form into the form's own pane
// instead; sent while the answer to another form is still on its way, the
// later submission is the page the pane ends on, whenever the earlier
// answer comes.
#include <string>
#include <vector>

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

// A second form sent while the first one's answer is held by the server.
TEST_F(FormTargetTest, TheLaterOfTwoSubmissionsIsThePageShown)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/form.html", "<html><body><form action=/first method=post><input type=hidden name=f value=1></form>"
                       "<form action=/second method=post><input type=hidden name=s value=2></form></body></html>"},
        {"/first", "<html><body>first</body></html>"},
        {"/second", "<html><body>second</body></html>"}});
    server.NeverCache();
    ASSERT_TRUE(Show(server, "/form.html"));
    const tova_pix first = PageForm();
    const tova_pix second = first ? TTree_Next(&Depot()->fTree, first) : tova_pix_nil;
    ASSERT_TRUE(first && second);
    server.Hold("/first");
    TPageDepot_SubmitFormToPane(Depot(), first, tova_pix_nil, tova_false, 0, 0, tova_false, nullptr);
    // The server holds the first answer and records its request only when it
    // answers: the steps give the request the time to go out.
    RunUntilRequests(server, 2);
    TPageDepot_SubmitFormToPane(Depot(), second, tova_pix_nil, tova_false, 0, 0, tova_false, nullptr);
    Run();
    server.Release();
    EXPECT_TRUE(WaitShown(server, "/second"));
    // The earlier answer, come late, changes nothing.
    RunUntilRequests(server, 3);
    EXPECT_EQ(Text(TContent_URL(fRoot->fPageContent)), server.URL("/second"));
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].rfind("POST /first ", 0), 0u);
    EXPECT_EQ(requests[2].rfind("POST /second ", 0), 0u);
    EXPECT_NE(requests[2].find("\r\n\r\ns=2"), std::string::npos);
}

}  // namespace
