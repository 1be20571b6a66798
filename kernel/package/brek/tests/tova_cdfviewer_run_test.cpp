// The certificate-authority viewer over a standard browser and a server on
// the loopback: the start page, the pages after it, the post of a page's
// results and the host's say in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "package/brek/tova_cdfviewer.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libssl/tests/tls_test_server.h"
#include "tova/libssl/tova_ssl.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/testing/tova_test_page_server.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

int gHost[3];

void PaneSize(void*, int32_t* width, int32_t* height)
{
    *width = 240;
    *height = 320;
}

class CDFViewerRunTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        fWindow = TBrowser_NewViewerWindow(&fBrowser, &gHost[0], &gHost[1], &gHost[2]);
        ASSERT_NE(fWindow, nullptr);
        ASSERT_TRUE(ShowPagesOverHTTP(&fBrowser, TBrowser_WindowRootPane(&fBrowser, fWindow), this, &fFonts, fDisplay,
                                      PaneSize));
        ASSERT_EQ(TCDFViewer_Initialize(&fViewer, &fBrowser), 1);
    }
    void TearDown() override
    {
        TCDFViewer_Stop(&fViewer);
        TCDFViewer_Finalize(&fViewer);
        TBrowserPane_ForgetHostPane(TBrowser_WindowRootPane(&fBrowser, fWindow), this);
        TBrowser_SetAWSInterfaceX(&fBrowser, 0, static_cast<void* const*>(nullptr));
        TBrowserCommand command;
        while (TBrowser_CommandTake(&fBrowser, nullptr, &command))
            TBrowserCommand_Tidy(&command);
        TBrowser_StandardFinalize(&fBrowser);
        FixedString_Finalize();
        TovaTankTest::TearDown();
    }
    void Start(const std::string& url)
    {
        TCDFViewer_SetWindow(&fViewer, fWindow);
        ASSERT_EQ(TCDFViewer_SetStartURL(&fViewer, url.data(), int32_t(url.size())), 0);
        ASSERT_EQ(TCDFViewer_Start(&fViewer), 0);
    }
    // Runs the browser, the viewer and the host until an operation ends or
    // nothing moves; the host answers the post question as `fPost` says and
    // a certificate-cache refresh with "done".
    void Run()
    {
        for (int32_t i = 0; i < 3000 && fResults.empty(); ++i) {
            const int32_t browserWait = TBrowser_AllProgress(&fBrowser);
            const uint32_t viewerWait = TCDFViewer_Progress(&fViewer);
            // A page that has loaded is shown within the same step.
            EXPECT_NE(fViewer.fStep, 2);
            bool answered = false;
            while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
                answered = true;
                fCodes.push_back(command->fType);
                TBrowserReply reply{};
                TBrowserReply_Initialize(&reply, command);
                if (command->fType == TOVA_BROWSER_CMD_SECURESTATE)
                    fSecure.push_back(std::to_string(command->fState) + " " + command->fMessage);
                if (command->fType == TOVA_BRCOMMAND_CDF_RESULT)
                    fResults.push_back(command->fValue);
                if (command->fType == TOVA_BRCOMMAND_QUERY_CDF_POST_RESULTS && fHoldPost) {
                    // Left for later: back into the queue, and the run ends.
                    ASSERT_TRUE(TBrowser_CommandRemand(&fBrowser, command));
                    return;
                }
                if (command->fType == TOVA_BRCOMMAND_QUERY_CDF_POST_RESULTS)
                    reply.fAnswer = fPost ? 1 : 0;
                if (command->fType == kCDFCommand_CertCacheRefresh)
                    reply.fAnswer = TOVA_XTVXCA_E_CCR_NORMAL;
                if (command->fType == TOVA_BROWSER_CMD_SERVERCERTDIALOG) {
                    fServerBits = TCertList_VerificationResult(command->u.fSecure.fList, 0);
                    reply.fAnswer = 1;
                }
                (void)TBrowser_ReplyToCommand(&fBrowser, command, &reply);
                TBrowser_CommandDrop(&fBrowser, command);
            }
            const bool idle = fViewer.fStep == 0 && !(fViewer.fFlag & TOVA_CDF_FLAG_LOAD_STARTED) &&
                              !fViewer.fRawContent && TBrowserWindow_DocumentProgressCount(fWindow) == 0;
            if (!answered && idle && browserWait != 0)
                break;
            if (!answered && browserWait != 0 && viewerWait != 0)
                usleep(1000);
        }
    }
    // The user follows a link of the viewer's window.
    // The user follows a link or sends a form (`data` its one field).
    int32_t Navigate(const std::string& url, int32_t answer = 1, int32_t method = TOVA_CONTENT_METHOD_GET,
                     const char* data = nullptr, const char* agent = nullptr)
    {
        TBrowserCommand command{};
        command.fType = TOVA_BROWSER_CMD_SETLOCATION;
        command.fWindow = fWindow;
        command.fURL = FixedString_NewSS(url.data(), int32_t(url.size()));
        command.u.fNotice.fWords[0] = method;
        if (data) {
            command.u.fNotice.fPost = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_URLENCODED);
            (void)TPostData_AppendData(command.u.fNotice.fPost, "a", 1, data, int32_t(std::strlen(data)));
        }
        TBrowserReply reply{};
        reply.fAnswer = answer;
        reply.fWord2 = agent;
        const int32_t taken = TCDFViewer_HandleCommand(&fViewer, &command, &reply);
        (void)TFixedString_Delete(command.fURL);
        if (command.u.fNotice.fPost)
            TPostData_Delete(command.u.fNotice.fPost);
        return taken;
    }
    int32_t Count(int32_t code) const { return int32_t(std::count(fCodes.begin(), fCodes.end(), code)); }

    TBrowser fBrowser{};
    PageFonts fFonts;
    void* fDisplay[64] = {};
    TBrowserWindow* fWindow = nullptr;
    TCDFViewer fViewer{};
    std::vector<int32_t> fCodes;
    std::vector<int32_t> fResults;
    bool fPost = true;
    bool fHoldPost = false;
    uint32_t fServerBits = 0;
    std::vector<std::string> fSecure;  // the security states told, each with its URL
};

TEST_F(CDFViewerRunTest, StartRefusesWhatIsMissingAndASecondStart)
{
    EXPECT_EQ(TCDFViewer_Start(&fViewer), kCDFViewer_NoWindow);
    TBrowser_WindowSetModeBits(nullptr, fWindow, 0x4);
    TCDFViewer_SetWindow(&fViewer, fWindow);
    EXPECT_EQ(TBrowser_WindowModeBits(fWindow), 0x7u) << "the two lowest bits set, the third kept";
    EXPECT_EQ(TCDFViewer_Start(&fViewer), kCDFViewer_NoStartURL);
    EXPECT_EQ(TCDFViewer_SetStartURL(&fViewer, "", 0), TOVA_E_INVAL);
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/start", "<html><body><form action=x></form></body></html>"}});
    const std::string url = server.URL("/start");
    ASSERT_EQ(TCDFViewer_SetStartURL(&fViewer, url.data(), int32_t(url.size())), 0);
    ASSERT_EQ(TCDFViewer_Start(&fViewer), 0);
    EXPECT_EQ(fViewer.fFlag, TOVA_CDF_FLAG_STARTED | TOVA_CDF_FLAG_LOAD_STARTED);
    EXPECT_EQ(TCDFViewer_Start(&fViewer), kCDFViewer_AlreadyStarted);
}

// The start page is shown and marked; a page after it without form or
// x-tvxca element ends the operation with 21, one with a form waits for
// the user.
TEST_F(CDFViewerRunTest, APageWithoutFormAfterTheStartPageEndsTheOperation)
{
    TovaTestPageServer server({{"/start", "<html><body><a href=/form>on</a></body></html>"},
                               {"/form", "<html><body><form action=/x><input name=a></form></body></html>"},
                               {"/done", "<html><body>thank you</body></html>"}});
    Start(server.URL("/start"));
    Run();
    EXPECT_TRUE(fResults.empty()) << "the start page waits for the user";
    EXPECT_EQ(fViewer.fFlag, TOVA_CDF_FLAG_STARTED | TOVA_CDF_FLAG_VISIT_START_PAGE);
    EXPECT_EQ(fViewer.fStep, 0);
    EXPECT_GT(Count(TOVA_BROWSER_CMD_CONTENTCHANGED), 0);

    ASSERT_EQ(Navigate(server.URL("/form")), 1);
    Run();
    EXPECT_TRUE(fResults.empty()) << "a form page waits for the user too";
    EXPECT_TRUE(fViewer.fContent->fFlag & kCDFContent_SawForm);

    ASSERT_EQ(Navigate(server.URL("/done")), 1);
    Run();
    ASSERT_EQ(fResults, std::vector<int32_t>{kCDFViewer_ResultPage});
    EXPECT_EQ(fViewer.fFlag & TOVA_CDF_FLAG_FAILED, 0u);
}

// A form's data goes into the URL of a GET and into the body of a POST; a
// jump within the page shown loads nothing.
TEST_F(CDFViewerRunTest, NavigationsCarryTheirFormDataByMethod)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/start", "<html><body><a name=x>start</a></body></html>"}});
    Start(server.URL("/start"));
    Run();
    EXPECT_EQ(Navigate(server.URL("/start#x")), 1);
    EXPECT_EQ(fViewer.fRawContent, nullptr) << "a jump within the page";

    ASSERT_EQ(Navigate(server.URL("/get"), 1, TOVA_CONTENT_METHOD_GET, "1", "Agent/1.0"), 1);
    Run();
    EXPECT_EQ(fResults, std::vector<int32_t>{kCDFViewer_ResultPage});
    fResults.clear();
    ASSERT_EQ(Navigate(server.URL("/post"), 1, TOVA_CONTENT_METHOD_POST, "2"), 1);
    Run();
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u) << "the jump asked for nothing";
    EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")), "GET /get?a=1 HTTP/1.1");
    EXPECT_NE(requests[1].find("\r\nUser-Agent: Agent/1.0\r\n"), std::string::npos);
    EXPECT_EQ(requests[2].substr(0, requests[2].find("\r\n")), "POST /post HTTP/1.1");
    EXPECT_EQ(requests[2].substr(requests[2].find("\r\n\r\n") + 4), "a=2");
}

// While a viewer exists the secure connections pass its server check and
// speak the narrowed protocols; its end puts both back.
// A link followed in the viewer's window reaches the viewer as the window's
// deferred load, which names no method: the page is asked for with GET.
TEST_F(CDFViewerRunTest, ALinkOfTheViewersWindowIsFetchedWithGET)
{
    TovaTestPageServer server({{"/start", "<html><body><a href=/next>on</a></body></html>"},
                               {"/next", "<html><body><form action=/x><input name=a></form></body></html>"}});
    Start(server.URL("/start"));
    Run();
    ASSERT_TRUE(fResults.empty());
    const std::string next = server.URL("/next");
    TURLString url = FixedString_NewSS(next.data(), int32_t(next.size()));
    TContentRequest request{};
    ASSERT_EQ(TContentRequest_InitWithURL(&request, TBrowser_ContentClass(&fBrowser), 0, TOVA_CONTENT_METHOD_GET,
                                          tova_handle_nil, url, 0, nullptr),
              TOVA_E_OK);
    (void)TFixedString_Delete(url);
    ASSERT_EQ(TBrowserPane_RequestLocation(TBrowser_WindowRootPane(&fBrowser, fWindow), nullptr, &request, nullptr,
                                           nullptr),
              TOVA_E_OK);
    TContentRequest_Tidy(&request);
    int32_t taken = -1;
    while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
        if (command->fType == TOVA_BROWSER_CMD_SETLOCATION) {
            TBrowserReply reply{};
            reply.fAnswer = 1;
            taken = TCDFViewer_HandleCommand(&fViewer, command, &reply);
        }
        TBrowser_CommandDrop(&fBrowser, command);
    }
    ASSERT_EQ(taken, 1);
    Run();
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")), "GET /next HTTP/1.1");
    EXPECT_TRUE(fViewer.fContent->fFlag & kCDFContent_SawForm) << "the page was shown";
}

TEST_F(CDFViewerRunTest, TheViewerNarrowsSecureConnectionsWhileItExists)
{
    EXPECT_EQ(fBrowser.fSSL.fServerCheckProc, TCDFViewer_CheckServerCert);
    EXPECT_EQ(TBrowser_PrefInteger(&fBrowser, kBrowserPref_SSLFlags), 2);
    TCDFViewer_Stop(&fViewer);
    TCDFViewer_Finalize(&fViewer);
    EXPECT_EQ(fBrowser.fSSL.fServerCheckProc, nullptr);
    EXPECT_EQ(TBrowser_PrefInteger(&fBrowser, kBrowserPref_SSLFlags), 3);
    ASSERT_EQ(TCDFViewer_Initialize(&fViewer, &fBrowser), 1);
}

// A handler of the host's own takes the place of the built-in one and is
// given the viewer's posters and the engine's result procedures.
struct OwnHandler {
    const TCDFHostProcs* fHost = nullptr;
    void* fUser = nullptr;
    const TXtvxcaPKIProcs* fResults = nullptr;
};
int32_t OwnStep(void*, const TXtvxcaMethod*, char*, int32_t, int32_t*) { return 0; }
void OwnBind(void* handler, const TCDFHostProcs* host, void* user, const TXtvxcaPKIProcs* results)
{
    *static_cast<OwnHandler*>(handler) = OwnHandler{host, user, results};
}

TEST_F(CDFViewerRunTest, ARegisteredHandlerReplacesTheBuiltInOne)
{
    OwnHandler own;
    const TCDFHandlerRegistration registration{TOVA_XTVXCA_PKI_CERTCACHERFRSH, OwnStep, nullptr, OwnBind};
    TCDFViewer_RegisterHandler(&fViewer, &own, &registration);
    EXPECT_EQ(fViewer.fEngine.fTypes[TOVA_XTVXCA_PKI_CERTCACHERFRSH].fHandler, &own);
    EXPECT_EQ(fViewer.fEngine.fTypes[TOVA_XTVXCA_PKI_CERTCACHERFRSH].fStep, OwnStep);
    EXPECT_EQ(fViewer.fEngine.fTypes[TOVA_XTVXCA_PKI_APDU].fHandler, &fViewer.fEngine.fAPDU) << "the others stay";
    ASSERT_NE(own.fHost, nullptr);
    EXPECT_EQ(own.fHost->fCertCacheRefresh, TCDFViewer_PostCertCacheRefreshRequest);
    EXPECT_EQ(own.fHost->fSign, TCDFViewer_PostSignRequest);
    EXPECT_EQ(own.fUser, &fViewer.fHost);
    EXPECT_EQ(own.fResults, &kXtvxcaPKIProcs);
}

TEST_F(CDFViewerRunTest, ARefusedNavigationEndsTheViewer)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/start", "<html><body>start</body></html>"}});
    Start(server.URL("/start"));
    Run();
    EXPECT_EQ(Navigate(server.URL("/other"), 0), 0);
    EXPECT_TRUE(fViewer.fFlag & TOVA_CDF_FLAG_ENDED);
    EXPECT_EQ(fViewer.fRawContent, nullptr);
}

// An x-tvxca element on the start page, or on a page that did not come over
// a secure connection, fails the operation.
TEST_F(CDFViewerRunTest, AnXtvxcaElementOnTheStartPageOrOverPlainHTTPFails)
{
    const std::string element = "<x-tvxca action=/post>Certcacherfrsh(n3);</x-tvxca>";
    TovaTestPageServer server({{"/start", "<html><body>" + element + "</body></html>"},
                               {"/plain", "<html><body>start</body></html>"},
                               {"/ca", "<html><body>" + element + "</body></html>"}});
    Start(server.URL("/start"));
    Run();
    ASSERT_EQ(fResults, std::vector<int32_t>{TOVA_E_GENERIC});
    EXPECT_TRUE(fViewer.fFlag & TOVA_CDF_FLAG_FAILED);
    EXPECT_EQ(fViewer.fStep, 0);
    TCDFViewer_Stop(&fViewer);

    fResults.clear();
    Start(server.URL("/plain"));
    Run();
    ASSERT_TRUE(fResults.empty());
    ASSERT_EQ(Navigate(server.URL("/ca")), 1);
    Run();
    EXPECT_EQ(fResults, std::vector<int32_t>{TOVA_E_GENERIC}) << "not secure";
    EXPECT_EQ(Count(TOVA_BRCOMMAND_QUERY_CDF_POST_RESULTS), 0);
}

// A start whose page cannot be opened reports it; the next progress ends
// the operation.
TEST_F(CDFViewerRunTest, AStartThatCannotOpenItsPageEndsAtTheNextStep)
{
    TCDFViewer_SetWindow(&fViewer, fWindow);
    const std::string url = "nosuchscheme:page";
    ASSERT_EQ(TCDFViewer_SetStartURL(&fViewer, url.data(), int32_t(url.size())), 0);
    EXPECT_NE(TCDFViewer_Start(&fViewer), 0);
    EXPECT_EQ(fViewer.fResult, nullptr) << "no body is kept for a start that failed";
    Run();
    EXPECT_EQ(fResults, std::vector<int32_t>{TOVA_E_GENERIC});
}

// A page of the authority over a secure connection runs its methods; the
// engine's body is posted to the action once the host agrees, and the
// answer without form ends the operation. The server's certificate, which
// does not name the operator's authority, fails the viewer's check.
TEST_F(CDFViewerRunTest, AnAuthorityPagePostsItsResultsWhenTheHostAgrees)
{
    const struct {
        int32_t elements;
        bool agree;
        const char* posted;  // nullptr: nothing posted
        bool hold;           // the host has not answered when the viewer ends
        const char* cut = nullptr;  // the page is only this: its end never comes
        const char* methods = "Certcacherfrsh(n3);";
        const char* after = "";  // what follows the elements
    } rows[] = {{1, true, "n3=Normal", false},
                {1, false, nullptr, false},
                {2, true, "HTMLERR=$Tag_repeated", false},
                {1, true, nullptr, true},
                {1, true, nullptr, false, "<html><body><x-tvxca>Certcacherfrsh(n3);"},
                {1, true, "HTMLERR=$Form_used", false, nullptr, "Certcacherfrsh(n3);", "<form></form>"},
                {1, true, "HTMLERR=$Unknown_Method", false, nullptr, "certcacherfrsh(n3);"},
                {1, true, "HTMLERR=$Illegal_MethodNum", false, nullptr,
                 "Certcacherfrsh(a);Certcacherfrsh(b);Certcacherfrsh(c);Certcacherfrsh(d);Certcacherfrsh(e);"
                 "Certcacherfrsh(f);"},
                {1, true, "HTMLERR=$Illegal_Param", false, nullptr, "Createp10(k, 0000AB0G, 1F2E, md5);"},
                {1, true, "HTMLERR=$Illegal_Format", false, nullptr, "Certcacherfrsh(n3) x;"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.elements) + (row.agree ? " agreed " : " refused ") + row.methods + row.after);
        TovaTestPageServer plain(TovaTestPageServer::Pages{{"/start", "<html><body>start</body></html>"}});
        std::string page = "<html><body>";
        for (int32_t i = 0; i < row.elements; ++i)
            page += "<x-tvxca action=" + plain.URL("/post") + ">" + row.methods + "</x-tvxca>";
        page += std::string(row.after) + "</body></html>";
        if (row.cut)
            page = row.cut;
        TlsTestServer::Options options;
        options.fAnswer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                          std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
        TlsTestServer secure(options);
        ASSERT_EQ(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTPS, TBrowser_HTTPChannel(&fBrowser)), 1);
        ASSERT_TRUE(TBrowser_EnableServerCertConfirmDialog(&fBrowser));
        fPost = row.agree;
        fHoldPost = row.hold;
        fResults.clear();
        fCodes.clear();
        fServerBits = 0;
        fSecure.clear();
        Start(plain.URL("/start"));
        Run();
        ASSERT_TRUE(fResults.empty());
        ASSERT_EQ(Navigate("https://127.0.0.1:" + std::to_string(secure.Port()) + "/ca"), 1);
        Run();
        EXPECT_TRUE(fServerBits & TOVA_CERT_VERIFY_FAILED) << "not the operator's authority";
        if (row.cut) {
            // Without an action the card is never asked: there is nowhere
            // its answers could go.
            EXPECT_EQ(Count(kCDFCommand_CertCacheRefresh), 0);
            EXPECT_EQ(Count(TOVA_BRCOMMAND_QUERY_CDF_POST_RESULTS), 0);
            EXPECT_EQ(fResults, std::vector<int32_t>{TOVA_E_GENERIC});
            TCDFViewer_Stop(&fViewer);
            continue;
        }
        // Told by the viewer while the page loads, then by the window showing
        // it, whose page reads as secure by the chain the viewer kept.
        const std::string secureURL = "1 https://127.0.0.1:" + std::to_string(secure.Port()) + "/ca";
        EXPECT_EQ(std::count(fSecure.begin(), fSecure.end(), secureURL), 2);
        EXPECT_EQ(Count(kCDFCommand_CertCacheRefresh), row.posted && std::strcmp(row.posted, "n3=Normal") != 0 ? 0
                                                       : row.elements == 1 ? 1 : 0);
        EXPECT_EQ(Count(TOVA_BRCOMMAND_QUERY_CDF_POST_RESULTS), 1);
        std::string posted = "(none)";
        for (const std::string& request : plain.Requests())
            if (request.rfind("POST /post ", 0) == 0)
                posted = request.substr(request.find("\r\n\r\n") + 4);
        if (row.hold) {
            // The question goes with the viewer: no answer can reach it after.
            TCDFViewer_Stop(&fViewer);
            TCDFViewer_Finalize(&fViewer);
            int32_t left = 0;
            while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
                left += command->fType == TOVA_BRCOMMAND_QUERY_CDF_POST_RESULTS ? 1 : 0;
                TBrowser_CommandDrop(&fBrowser, command);
            }
            EXPECT_EQ(left, 0);
            ASSERT_EQ(TCDFViewer_Initialize(&fViewer, &fBrowser), 1);
            continue;
        }
        if (row.posted) {
            EXPECT_EQ(posted, row.posted);
            EXPECT_EQ(fResults, std::vector<int32_t>{kCDFViewer_ResultPage}) << "the answer has no form";
        } else {
            EXPECT_EQ(posted, "(none)") << "nothing is posted without the host's consent";
            EXPECT_TRUE(fResults.empty());
        }
        TCDFViewer_Stop(&fViewer);
    }
}

}  // namespace

namespace {

// A secure page that sends the viewer on to a page over plain HTTP leaves
// that page without the secure connection its element needs.
TEST_F(CDFViewerRunTest, AnElementOnAPageMovedToPlainHTTPFails)
{
    TovaTestPageServer plain({{"/start", "<html><body>start</body></html>"},
                              {"/ca", "<html><body><x-tvxca action=/post>Certcacherfrsh(n3);</x-tvxca></body></html>"}});
    TlsTestServer::Options options;
    options.fAnswer = "HTTP/1.1 302 Found\r\nLocation: " + plain.URL("/ca") +
                      "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    TlsTestServer secure(options);
    ASSERT_EQ(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTPS, TBrowser_HTTPChannel(&fBrowser)), 1);
    ASSERT_TRUE(TBrowser_EnableServerCertConfirmDialog(&fBrowser));
    Start(plain.URL("/start"));
    Run();
    ASSERT_TRUE(fResults.empty());
    ASSERT_EQ(Navigate("https://127.0.0.1:" + std::to_string(secure.Port()) + "/moved"), 1);
    Run();
    const std::vector<std::string> asked = plain.Requests();
    EXPECT_TRUE(std::any_of(asked.begin(), asked.end(),
                            [](const std::string& r) { return r.rfind("GET /ca ", 0) == 0; }))
        << "the move is followed";
    EXPECT_EQ(Count(kCDFCommand_CertCacheRefresh), 0);
    EXPECT_EQ(fResults, std::vector<int32_t>{TOVA_E_GENERIC});
}

}  // namespace
