// Loads that fail, through the host loop against servers of the test's own:
// the host hears the error of each, and a failed load is never told secure.
#include "content/fulltank_test_support.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "package/brek/brek_errorpages.h"
#include "package/brek/brek_multicontent.h"
#include "package/brek/brek_operator_glue.h"
#include "platform/loop/loop.h"
#include "tova/libtova/testing/tova_test_page_server.h"
#include "platform/sys/time.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_panetree.h"

namespace {

// A loopback port that nothing listens on: bound, never listening, so that
// a connection to it is refused for as long as the test holds it.
class ClosedPort {
public:
    ClosedPort()
    {
        fFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fFd >= 0 && bind(fFd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            getsockname(fFd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            fPort = ntohs(address.sin_port);
    }
    ~ClosedPort()
    {
        if (fFd >= 0)
            close(fFd);
    }
    int fFd = -1;
    uint16_t fPort = 0;
};

class LoadErrorTest : public BrowserTest {
protected:
    bool Ended() const { return host.HeardLoadEnd(); }
    void Load(const std::string& url)
    {
        host.Clear();
        SetLocation(url.c_str());
        for (int32_t round = 0; round < 400 && !Ended(); ++round)
            BrowserTest_RunUntilIdle();
    }
};

// A refused connection stands for every failure before a page comes: the
// same road carries a refused certificate, whose handshake the host loop
// cannot yet finish in a test.
TEST_F(LoadErrorTest, AFailedLoadIsToldToTheHostAndNeverSecure)
{
    ClosedPort closed;
    ASSERT_NE(closed.fPort, 0);
    const std::string port = std::to_string(closed.fPort);
    for (const std::string& url : {"https://127.0.0.1:" + port + "/", "http://127.0.0.1:" + port + "/"}) {
        SCOPED_TRACE(url);
        Load(url);
        ASSERT_TRUE(Ended());
        // SK3ATX_INTERNAL_ERR_HTTP_TCP_CONNECT, with the address that failed.
        const std::vector<HostCall> errors = host.Of(10);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].args, (std::vector<std::string>{"0", "7", url}));
        const std::vector<HostCall> states = host.Of(11);
        ASSERT_FALSE(states.empty());
        for (const HostCall& state : states)
            EXPECT_EQ(state.args.at(0), "1");
    }
    // A local file that is not there is the log's alone.
    Load("file:///nonexistent-" + port + ".html");
    ASSERT_TRUE(Ended());
    EXPECT_TRUE(host.Of(10).empty());
}

// The host that hears of a failure in its box stops the window's loads
// after it (its "abort" switch, on by default): the error page that took the
// failed page's place is made all the same, under the address that failed.
TEST_F(LoadErrorTest, TheErrorPageOutlivesTheStopTheHostSendsOnHearingOfTheFailure)
{
    ClosedPort closed;
    ASSERT_NE(closed.fPort, 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(closed.fPort) + "/";
    bool heard = false;
    host.onCall = [&heard](int slot) { heard = heard || slot == 10; };
    SetLocation(url.c_str());
    // Message by message, as the host's own abort comes after the one in
    // which it heard of the failure.
    const uint32_t start = plat::TickCount();
    plat::ModalLoop loop;
    (void)loop.run([&] { return heard || plat::TickCount() - start > 10000; });
    host.onCall = nullptr;
    ASSERT_TRUE(heard) << "the host never heard of the failure";
    AbortLoadingContents();
    for (int32_t round = 0; round < 400 && !Ended(); ++round)
        BrowserTest_RunUntilIdle();
    BrowserTest_RunUntilIdle();
    ExpectMadeErrorPage("the stop took the error page away");
    EXPECT_TRUE(host.Heard(6, url)) << "the window keeps the address that failed";
}

// Once the error pages stop, the browser's panes call none of their
// procedures (the table they read is gone), and another's stay in place.
TEST_F(LoadErrorTest, StoppedErrorPagesLeaveNoneOfTheirHooks)
{
    TBrowser* browser = GetGlueBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(browser->fPaneClass.fKeepOnStop, nullptr);
    ASSERT_NE(browser->fPaneClass.fReplaceEmpty, nullptr);
    BrekErrorPages_Stop(OperatorGlue_Get());
    EXPECT_EQ(browser->fPaneClass.fKeepOnStop, nullptr);
    EXPECT_EQ(browser->fPaneClass.fReplaceEmpty, nullptr);

    BrekErrorPages_Start(OperatorGlue_Get());
    const TBrowserPaneKeepOnStopProc other = [](TBrowserPane*, TContent*) -> tova_bool { return tova_false; };
    browser->fPaneClass.fKeepOnStop = other;
    BrekErrorPages_Stop(OperatorGlue_Get());
    EXPECT_EQ(browser->fPaneClass.fKeepOnStop, other);
    browser->fPaneClass.fKeepOnStop = nullptr;
}

// A page the tank gave out on, left shown: the next location must still
// load. The host's own texts of that location come from the same tank, so
// the page lets its memory go before they are made (a 1 MB page of pictures
// without sizes left every later location unheard).
TEST_F(LoadErrorTest, TheNextLocationLoadsAfterAPageThatFilledTheTank)
{
    ASSERT_TRUE(fStarted);
    TempPages pages("sk3atx_fulltank_");
    const std::string a = pages.Add("a.html", "<title>A</title><p>a");
    const std::string next = pages.Add("b.html", "<title>B</title><p>b");
    Load(a);
    ASSERT_TRUE(Ended());
    TBrowser* browser = GetGlueBrowser();
    ASSERT_NE(browser, nullptr);

    host.Clear();
    fulltank::SetLocationOnFullTank(browser, next.c_str());
    EXPECT_EQ(browser->fClearAtNextLoad, 0) << "the shown page let its memory go";
    for (int32_t round = 0; round < 400 && !Ended(); ++round)
        BrowserTest_RunUntilIdle();
    EXPECT_TRUE(Ended()) << "the host heard the next location end";
    EXPECT_TRUE(host.Heard(6, "b.html")) << "and was told its address";
}

// An error answer without a body takes the error page's place whether the
// server named a type or none: with nothing to show there is no type to
// refuse, and refusing it left the window blank. An answer with a body is
// judged by its type as before.
TEST_F(LoadErrorTest, AnErrorAnswerWithoutABodyShowsTheErrorPageTypedOrNot)
{
    const struct {
        const char* path;
        const char* head;
        const char* body;
        bool errorPage;  // else the type is refused: the host hears it, the page before stays
    } rows[] = {
        {"/typed404", "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n", "", true},
        {"/bare404", "HTTP/1.1 404 Not Found\r\n", "", true},
        {"/bare400", "HTTP/1.1 400 Bad Request\r\n", "", true},
        {"/bare500", "HTTP/1.0 500 Internal Server Error\r\n", "", true},
        {"/octet403", "HTTP/1.1 403 Forbidden\r\nContent-Type: application/octet-stream\r\n", "", true},
        {"/unshown404", "HTTP/1.1 404 Not Found\r\nContent-Type: application/x-unshown\r\n", "gone", false},
    };
    TovaTestPageServer::Pages pages{{"/shown", "<html><body>shown</body></html>"}};
    for (const auto& row : rows)
        pages.push_back({row.path, std::string(row.head) + "Content-Length: " + std::to_string(strlen(row.body)) +
                                       "\r\nConnection: close\r\n\r\n" + row.body});
    TovaTestPageServer server(pages);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        // From a page of its own, so that what stays is not the last row's page.
        Load(server.URL("/shown"));
        Load(server.URL(row.path));
        ASSERT_TRUE(Ended());
        BrowserTest_RunUntilIdle();
        const TBrowserPane* root = GetGlueBrowserRootPane();
        ASSERT_NE(root, nullptr);
        if (row.errorPage) {
            ExpectMadeErrorPage("the empty answer left the window blank");
            EXPECT_TRUE(host.Heard(6, server.URL(row.path))) << "the window keeps the address that failed";
        } else {
            EXPECT_NE(TBK2MultiContent_KindOfContent(root->fPageContent), kBK2MultiContent_ErrorPage);
            const std::vector<HostCall> errors = host.Of(10);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].args, (std::vector<std::string>{"2", "44", ""})) << "the type is refused";
        }
    }
}

// The control's list of internal errors, by the codes that come to it: the
// network's in the list's order (the codes it has no name for left out),
// the file channel's and the load limits' after them.
TEST(LoadErrorIds, CodesGoToTheControlsNamesAndTheNetworksAreHeard)
{
    const int32_t network[] = {-200, -199, -198, -197, -196, -195, -194, -193, -192, -191, -190, -189, -188,
                               -187, -186, -185, -184, -183, -182, -180, -179, -177, -176, -175, -174};
    for (int32_t i = 0; i < int32_t(std::size(network)); ++i) {
        EXPECT_EQ(BrekOperator_HostErrorId(network[i]), 2 + i) << network[i];
        EXPECT_TRUE(BrekOperator_HostHearsLoadError(network[i])) << network[i];
    }
    struct Row {
        int32_t code;
        int32_t id;
        bool heard;
    };
    // A body that does not decode has no name of its own, yet the host hears of it.
    const Row rows[] = {{-1, 0, false},    {-6, 1, false},    {-181, 49, false}, {-178, 49, false},
                        {-173, 49, true},  {-171, 49, true},  {-170, 49, false}, {-300, 27, false},
                        {-299, 28, false}, {-600, 29, true},  {-599, 30, true},  {-597, 32, true},
                        {-596, 49, false}, {-601, 49, false}, {-201, 49, false}};
    for (const Row& row : rows) {
        EXPECT_EQ(BrekOperator_HostErrorId(row.code), row.id) << row.code;
        EXPECT_EQ(BrekOperator_HostHearsLoadError(row.code), row.heard) << row.code;
    }
}

}  // namespace
