// The HTTP channel's dialogs through the browser: the switches set the
// channel class, and on loopback a redirect, a challenge and a connection
// wait for the host's answer to their command.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/http/tests/channel/script_server.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_hooks.h"

namespace {

// What the host's handler saw and how it answers: -1 leaves a command unanswered.
struct HostAnswers {
    int32_t fAnswer = 1;
    const char* fUser = "user";
    const char* fPassword = "secret";
    std::vector<int32_t> fCodes;
    std::vector<std::string> fTexts;  // fMessage, and fDefault for code 7
};

class BrowserHooksTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        ASSERT_EQ(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)), 1);
        ASSERT_TRUE(TBrowserCommandHandler_Initialize(&fHandler, &fBrowser, Answer, this));
    }
    void TearDown() override
    {
        for (TContent* c : fContents)
            TContent_Delete(c);
        TBrowserCommandHandler_Finalize(&fHandler);
        TBrowser_StandardFinalize(&fBrowser);
        FixedString_Finalize();
        TovaTankTest::TearDown();
    }
    static int32_t Answer(void* data, TBrowserCommand* command, TBrowserAnswer* answer)
    {
        auto* self = static_cast<BrowserHooksTest*>(data);
        HostAnswers& host = self->fHost;
        host.fCodes.push_back(command->fCode);
        host.fTexts.push_back(command->fCode == kBrowserCommand_AuthDialog ? command->fDefault : command->fMessage);
        if (host.fAnswer < 0)
            return 0;
        answer->fAnswer = host.fAnswer;
        if (command->fCode == kBrowserCommand_AuthDialog) {
            answer->fWord2 = host.fUser;
            answer->fWord3 = host.fPassword;
        }
        (void)TBrowser_ReplyToCommand(&self->fBrowser, command, answer);
        return 0;
    }
    THTTPChannelClass* Class() { return fBrowser.fHTTPChannel; }

    // A load run to its end, the host answering the commands between steps.
    TContent* Load(const std::string& url, int32_t method = TOVA_CONTENT_METHOD_GET, const char* post = nullptr)
    {
        TContentRequest request;
        TFixedString u = FixedString_NewSS(url.data(), int32_t(url.size()));
        EXPECT_EQ(TContentRequest_InitWithURL(&request, &fBrowser.fContentClass, 0, method, tova_handle_nil, u, 0,
                      nullptr),
            TOVA_E_OK);
        TFixedString_Delete(u);
        if (post) {
            EXPECT_TRUE(TContentRequest_SetPostData(&request, TOVA_CONTENT_POST_URLENCODED, post,
                int32_t(strlen(post))));
        }
        TContent* content = nullptr;
        (void)TContent_OpenRequest(&fBrowser.fContentClass, &request, &content);
        TContentRequest_Tidy(&request);
        if (!content)
            return nullptr;
        fContents.push_back(content);
        for (int i = 0; i < 3000 && !(TContent_CheckDone(content) & 1); ++i) {
            int32_t count = 0;
            TContentClass_Progress(&fBrowser.fContentClass, &count);
            TBrowser_DispatchCommands(&fBrowser, &fHandler);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return content;
    }
    static std::string Body(const TContent* content)
    {
        const tova_vhandle body = TContent_Content(content);
        if (!body)
            return "<none>";
        TovaLocked<const char, tova_vhandle> text(body);
        return std::string(text.get(), size_t(TContent_CurrentLength(content)));
    }
    static std::string Local(const ScriptServer& s, const std::string& path)
    {
        return "http://127.0.0.1:" + std::to_string(s.Port()) + path;
    }

    TBrowser fBrowser{};
    TBrowserCommandHandler fHandler{};
    HostAnswers fHost;
    std::vector<TContent*> fContents;
};

TEST_F(BrowserHooksTest, SwitchesSetTheChannelClass)
{
    TBrowser_EnableRedirectDialog(&fBrowser);
    TBrowser_EnableAuthDialog(&fBrowser);
    EXPECT_EQ(Class()->fFlags & 0x18u, 0x18u);
    TBrowser_DisableRedirectDialog(&fBrowser);
    EXPECT_EQ(Class()->fFlags & 0x18u, 0x10u);
    TBrowser_DisableAuthDialog(&fBrowser);
    EXPECT_EQ(Class()->fFlags & 0x18u, 0u);

    // One slot for both confirmations: the later switch wins.
    TBrowser_EnableConnectDialog(&fBrowser);
    TBrowser_EnablePostDialog(&fBrowser);
    EXPECT_EQ(Class()->fConnectDialogProc, &TBrowser_PostDialogProc);
    TBrowser_EnableConnectDialog(&fBrowser);
    EXPECT_EQ(Class()->fConnectDialogProc, &TBrowser_ConnectDialogProc);
    EXPECT_EQ(Class()->fConnectDialogUser, &fBrowser);
    TBrowser_DisableConnectDialog(&fBrowser);
    EXPECT_EQ(Class()->fConnectDialogProc, nullptr);
}

TEST_F(BrowserHooksTest, ARedirectWaitsForTheHostsAnswer)
{
    ScriptServer server([](const std::string& request) {
        if (Path(request) == "/old")
            return std::string("HTTP/1.1 302 Found\r\nLocation: /new\r\nContent-Length: 0\r\n\r\n");
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 3\r\n\r\nnew");
    });
    TBrowser_EnableRedirectDialog(&fBrowser);
    TContent* followed = Load(Local(server, "/old"));
    EXPECT_EQ(Body(followed), "new");
    EXPECT_EQ(fHost.fCodes, (std::vector<int32_t>{kBrowserCommand_RedirectDialog}));
    EXPECT_EQ(fHost.fTexts[0], Local(server, "/new")) << "the host is shown where the redirect goes";

    // Refused, and dropped unanswered: both end the load without following.
    for (int32_t answer : {0, -1}) {
        fHost.fAnswer = answer;
        TContent* refused = Load(Local(server, "/old"));
        EXPECT_TRUE(TContent_CheckDone(refused) & 2) << answer;
        EXPECT_EQ(TContent_ErrorCode(refused), TOVA_E_HTTP_REDIRECT_CANCELED) << answer;
    }
    std::vector<std::string> paths;
    for (const std::string& request : server.Requests())
        paths.push_back(Path(request));
    EXPECT_EQ(paths, (std::vector<std::string>{"/old", "/new", "/old", "/old"}));
}

TEST_F(BrowserHooksTest, AChallengeIsAnsweredWithTheHostsUserAndPassword)
{
    ScriptServer server([](const std::string& request) {
        if (request.find("Authorization: Basic dXNlcjpzZWNyZXQ=\r\n") == std::string::npos)
            return std::string("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"area\"\r\n"
                               "Content-Type: text/plain\r\nContent-Length: 6\r\n\r\ndenied");
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nin");
    });
    TBrowser_EnableAuthDialog(&fBrowser);
    fHost.fAnswer = 0;
    EXPECT_EQ(Body(Load(Local(server, "/cancelled"))), "denied") << "a cancelled prompt delivers the refusal";
    fHost.fAnswer = 1;
    TContent* content = Load(Local(server, "/private"));
    EXPECT_EQ(Body(content), "in");
    EXPECT_EQ(TContent_StatusCode(content), 200);
    EXPECT_EQ(fHost.fCodes, (std::vector<int32_t>{kBrowserCommand_AuthDialog, kBrowserCommand_AuthDialog}));
    EXPECT_EQ(fHost.fTexts[1], "area") << "the prompt names the realm";
}

TEST_F(BrowserHooksTest, ALoadThatGoesWhileItsPromptWaitsTakesThePromptAlong)
{
    ScriptServer server([](const std::string&) {
        return std::string("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"area\"\r\n"
                           "Content-Length: 0\r\n\r\n");
    });
    TBrowser_EnableAuthDialog(&fBrowser);
    fHost.fAnswer = -1;
    TContentRequest request;
    const std::string url = Local(server, "/gone");
    TFixedString u = FixedString_NewSS(url.data(), int32_t(url.size()));
    ASSERT_EQ(TContentRequest_InitWithURL(&request, &fBrowser.fContentClass, 0, TOVA_CONTENT_METHOD_GET,
                  tova_handle_nil, u, 0, nullptr),
        TOVA_E_OK);
    TFixedString_Delete(u);
    TContent* content = nullptr;
    (void)TContent_OpenRequest(&fBrowser.fContentClass, &request, &content);
    TContentRequest_Tidy(&request);
    ASSERT_NE(content, nullptr);
    for (int i = 0; i < 3000 && TBrowser_CommandNum(&fBrowser) == 0; ++i) {
        int32_t count = 0;
        TContentClass_Progress(&fBrowser.fContentClass, &count);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ASSERT_EQ(TBrowser_CommandNum(&fBrowser), 1) << "the prompt waits for the host";
    TContent_Delete(content);
    for (int i = 0; i < 20; ++i) {
        int32_t count = 0;
        TContentClass_Progress(&fBrowser.fContentClass, &count);
    }
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0) << "nobody is asked about a load that went";
    TBrowser_DispatchCommands(&fBrowser, &fHandler);
    EXPECT_TRUE(fHost.fCodes.empty());
}

TEST_F(BrowserHooksTest, ConnectConfirmationsFollowTheSwitch)
{
    ScriptServer server([](const std::string&) {
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok");
    });
    TBrowser_EnableConnectDialog(&fBrowser);
    EXPECT_EQ(Body(Load(Local(server, "/a"))), "ok");
    fHost.fAnswer = 0;
    TContent* refused = Load(Local(server, "/b"));
    EXPECT_TRUE(TContent_CheckDone(refused) & 2);
    EXPECT_EQ(TContent_ErrorCode(refused), TOVA_HTTPCHANNEL_E_CONNECT_REFUSED);
    EXPECT_EQ(fHost.fCodes, (std::vector<int32_t>{kBrowserCommand_ConnectDialog, kBrowserCommand_ConnectDialog}));
    EXPECT_EQ(server.Requests().size(), 1u) << "a refused connection sends nothing";

    // The POST confirmation asks only for a form sent again: an ordinary GET goes through unasked.
    TBrowser_EnablePostDialog(&fBrowser);
    EXPECT_EQ(Body(Load(Local(server, "/c"))), "ok");
    EXPECT_EQ(fHost.fCodes.size(), 2u);
}

}  // namespace
