// The network's dialogs through the browser: the switches set the channel
// class and the stream library, and on loopback a redirect, a challenge, a
// connection and an untrusted certificate wait for the host's answer to
// their command; stream states reach the host as the mask asks.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <openssl/ssl.h>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentloadcore.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/http/tova_httpcache.h"
#include "tova/libinet/http/tova_l1cache.h"
#include "tova/libssl/tests/tls_test_server.h"
#include "tova/libinet/content/tests/tova_content_test_support.h"
#include "tova/libinet/http/tests/channel/script_server.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_data.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_hooks.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

// What the host's handler saw and how it answers: -1 leaves a command unanswered.
struct HostAnswers {
    // The sign matters to Answer: 0 and 1 are sent back as replies, while -1 means silence for
    // every command but the client certificate question, where it is itself a reply. A test that
    // wants silence there too sets -2.
    int32_t fAnswer = 1;
    const char* fUser = "user";
    const char* fPassword = "secret";
    // These lists only grow, in the order the commands arrive, and a command is noted before it is
    // decided whether to answer it. A test that counts them over several loads either adds up the
    // earlier ones or assigns a new HostAnswers first.
    std::vector<int32_t> fCodes;
    std::vector<std::string> fTexts;  // fMessage, and fDefault for code 7
    std::vector<std::string> fPosts;  // codes 4 and 6: the data the command holds ("-" none)
    std::vector<int32_t> fCerts;      // codes 8 and 9: items of the command's list (chains for 9)
    std::vector<bool> fReposting;     // code 4: whether the channel sends its form again
};

// Runs a whole browser by hand: Open starts a load, Step moves the network on, and
// TBrowser_DispatchCommands hands queued commands to Answer, which notes them in fHost and replies
// as fHost.fAnswer says. Load joins these in a loop. Tests that need a command to stay in the
// queue use Open and StepUntilAsked instead, since these dispatch nothing.
class BrowserHooksTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        // The string table is set up before the browser and taken down after it, so TearDown
        // undoes these steps in the opposite order.
        TovaTankTest::SetUp();
        FixedString_Initialize();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        ASSERT_EQ(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)), 1);
        ASSERT_TRUE(TBrowserCommandHandler_Initialize(&fHandler, &fBrowser, Answer, this));
    }
    void TearDown() override
    {
        // Loads go first, while the browser whose content class opened them still exists. They are
        // kept until here so that a test can read body, status and error code after Load has
        // returned.
        for (TContent* c : fContents)
            TContent_Delete(c);
        TBrowserCommandHandler_Finalize(&fHandler);
        TBrowser_StandardFinalize(&fBrowser);
        FixedString_Finalize();
        TovaTankTest::TearDown();
    }
    // It is static so that it can serve as a plain procedure pointer; the fixture comes back
    // through the handler's fParam, which SetUp filled with this. The reply travels through
    // TBrowser_ReplyToCommand, and the return value is 0 on each path, answered or not.
    static int32_t Answer(TBrowserCommandHandler* handler, TBrowserCommand* command, TBrowserAnswer* answer)
    {
        auto* self = static_cast<BrowserHooksTest*>(handler->fParam);
        HostAnswers& host = self->fHost;
        host.fCodes.push_back(command->fType);
        host.fTexts.push_back(command->fType == TOVA_BROWSER_CMD_AUTHDIALOG ? command->fDefault : command->fMessage);
        // The data of a command lies in the union u, so its type has to be checked before a member
        // is read. The connection and the form question both use fRedirect, the two certificate
        // questions below use fSecure.
        if (command->fType == TOVA_BROWSER_CMD_CONNECTDIALOG || command->fType == TOVA_BROWSER_CMD_POSTDIALOG)
            host.fPosts.push_back(PostText(command->u.fRedirect.fPostData));
        if (command->fType == TOVA_BROWSER_CMD_CONNECTDIALOG)
            host.fReposting.push_back(TBrowserCommand_ConnectDialog_IsReposting(command));
        if (command->fType == TOVA_BROWSER_CMD_SERVERCERTDIALOG)
            host.fCerts.push_back(TCertList_Length(command->u.fSecure.fList));
        if (command->fType == TOVA_BROWSER_CMD_CLIENTCERTDIALOG)
            host.fCerts.push_back(TClientCertList_Length(command->u.fSecure.fClientList));
        // With fAnswer -1 a redirect command returns here without a reply, whereas a client
        // certificate command passes both checks and is answered with -1. With -2 the first check
        // stops the other commands and the second stops the client certificate one.
        if (host.fAnswer < 0 && command->fType != TOVA_BROWSER_CMD_CLIENTCERTDIALOG)
            return 0;
        if (host.fAnswer < -1)
            return 0;
        answer->fAnswer = host.fAnswer;
        // Only the password prompt reads words besides the number. They point into fHost, so its
        // strings have to stay valid through the reply call below.
        if (command->fType == TOVA_BROWSER_CMD_AUTHDIALOG) {
            answer->fWord2 = host.fUser;
            answer->fWord3 = host.fPassword;
        }
        (void)TBrowser_ReplyToCommand(&self->fBrowser, command, answer);
        return 0;
    }
    // Gives the form data as text for comparison. No data and data that cannot be produced yield
    // different marks, so a failure to read never passes for a request without a form.
    static std::string PostText(TPostData* post)
    {
        if (!post)
            return "-";
        tova_vhandle data = tova_vhandle_nil;
        int32_t length = 0;
        if (TPostData_MakeData(post, &data, &length) != 0 || !data)
            return "<unreadable>";
        // The bytes are copied by their reported length, with no reliance on a closing zero. The
        // inner block ends the lock before the handle is freed.
        std::string text;
        {
            TovaLocked<const char, tova_vhandle> bytes(data);
            text.assign(bytes.get(), size_t(length));
        }
        tova_std_vhandle_free(data);
        return text;
    }
    THTTPChannelClass* Class() { return fBrowser.fHTTPChannel; }
    // Each pass gives the network one turn and then sleeps 300 microseconds, which leaves the
    // server at the other end of the loopback connection time to act. Step(20) therefore lasts at
    // least 6 milliseconds. The count is demanded by the call and not used.
    void Step(int times)
    {
        for (int i = 0; i < times; ++i) {
            int32_t count = 0;
            TContentClass_Progress(&fBrowser.fContentClass, &count);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }

    // An opened load, not yet run; the caller owns it.
    TContent* Open(const std::string& url, int32_t method = TOVA_CONTENT_METHOD_GET, const char* post = nullptr)
    {
        // The request lives only for this call: the URL string is released once the request is
        // built, and the request is tidied once the load is open. The result code of the opening
        // is dropped, so callers tell a failure by a null return.
        TContentRequest request;
        TFixedString u = FixedString_NewSS(url.data(), int32_t(url.size()));
        EXPECT_EQ(TContentRequest_InitWithURL(&request, &fBrowser.fContentClass, 0, method, tova_handle_nil, u, 0,
                      nullptr),
            TOVA_E_OK);
        TFixedString_Delete(u);
        // The form data is measured with strlen, so it ends at its first zero byte. A null pointer
        // means a request without data, which is not the same as an empty string.
        if (post) {
            EXPECT_TRUE(TContentRequest_SetPostData(&request, TOVA_CONTENT_POST_URLENCODED, post,
                int32_t(strlen(post))));
        }
        TContent* content = nullptr;
        (void)TContent_OpenRequest(&fBrowser.fContentClass, &request, &content);
        TContentRequest_Tidy(&request);
        return content;
    }
    // A load run to its end, the host answering the commands between steps.
    TContent* Load(const std::string& url, int32_t method = TOVA_CONTENT_METHOD_GET, const char* post = nullptr)
    {
        TContent* content = Open(url, method, post);
        if (!content)
            return nullptr;
        // From here the fixture owns the load and TearDown deletes it; a test must not delete what
        // Load returned.
        fContents.push_back(content);
        // Bit 1 of the done state ends the loop, while tests look at bit 2 for a load that failed.
        // The bound of 3000 rounds, at least 0.9 seconds of sleeping, keeps a stuck load from
        // hanging the test; such a load is returned unfinished and is left to the caller's checks.
        for (int i = 0; i < 3000 && !(TContent_CheckDone(content) & 1); ++i) {
            Step(1);
            // Dispatching after every single step means that a reply is in place before the
            // network takes its next turn.
            TBrowser_DispatchCommands(&fBrowser, &fHandler);
        }
        return content;
    }
    // Steps the network, unanswered, until a command waits for the host.
    void StepUntilAsked()
    {
        // The loop also ends after 3000 steps with nothing asked, so callers check the number of
        // commands themselves before they go on.
        for (int i = 0; i < 3000 && TBrowser_CommandNum(&fBrowser) == 0; ++i)
            Step(1);
    }

    TBrowser fBrowser{};
    TBrowserCommandHandler fHandler{};
    HostAnswers fHost;
    // Holds the loads made by Load only. One made by Open belongs to the test that opened it.
    std::vector<TContent*> fContents;
};

TEST_F(BrowserHooksTest, SwitchesSetTheChannelClass)
{
    TBrowser_EnableRedirectDialog(&fBrowser);
    TBrowser_EnableAuthDialog(&fBrowser);
    // The mask covers two independent bits: 0x08 for the redirect question and 0x10 for the
    // password prompt. Switching the redirect question off turns 0x18 into 0x10, which shows that
    // each switch leaves the other's bit alone.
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

TEST_F(BrowserHooksTest, APublicNameTheHostAddsTakesCookiesAwayFromIt)
{
    PublicDomainTable* table = &fBrowser.fHTTPChannel->fStreamClass.fDomainTable;
    EXPECT_EQ(PublicDomainTable_IsCookieDomain(table, "shop.zz", 7), 0) << "an unknown top-level domain";
    // Naming zz a top-level domain makes shop.zz an ordinary site below it, so cookies are allowed
    // there and the check turns from 0 to 1. Adding shop.zz itself as an exact public name turns
    // it back to 0. The numbers after the names are their lengths.
    EXPECT_EQ(TBrowser_AddDomainName(&fBrowser, "zz", 2, TOVA_PUBLICDOMAIN_TOPLEVEL), 0);
    EXPECT_EQ(PublicDomainTable_IsCookieDomain(table, "shop.zz", 7), 1);
    EXPECT_EQ(TBrowser_AddDomainName(&fBrowser, "shop.zz", 7, TOVA_PUBLICDOMAIN_EXACT), 0);
    EXPECT_EQ(PublicDomainTable_IsCookieDomain(table, "shop.zz", 7), 0);
    EXPECT_EQ(TBrowser_AddDomainName(&fBrowser, "shop.zz", 7, TOVA_PUBLICDOMAIN_EXACT), 0) << "twice is no error";
    // The name is well formed and its length of 8 is right, so the error comes from the kind, 9,
    // which the call does not accept.
    EXPECT_EQ(TBrowser_AddDomainName(&fBrowser, "other.zz", 8, 9), TOVA_E_INVAL);
}

TEST_F(BrowserHooksTest, AnIdleNetworkStepWaitsForEverUnlessCommandsWait)
{
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int32_t pending = -1;
    EXPECT_EQ(TBrowser_ContentProgress(&fBrowser, &pending), INT32_MAX);
    EXPECT_EQ(pending, 0);
    EXPECT_EQ(TBrowser_AllProgress(&fBrowser), INT32_MAX);
    // The command is built by hand, so no load is under way and the changed waiting time can come
    // only from the queue.
    TBrowserCommand command;
    TBrowserCommand_Initialize(&command);
    command.fType = TOVA_BROWSER_CMD_DOCPROGRESS;
    ASSERT_TRUE(TBrowser_PostCommand(&fBrowser, &command));
    EXPECT_EQ(TBrowser_AllProgress(&fBrowser), 0) << "a queued command asks for the next step at once";
    TBrowserCommand taken;
    // Taking a command hands it to the caller, who has to tidy it.
    ASSERT_TRUE(TBrowser_CommandTake(&fBrowser, nullptr, &taken));
    TBrowserCommand_Tidy(&taken);
}

TEST_F(BrowserHooksTest, AMemoryShortageEmptiesTheMemoryCacheOnlyWhenThePreferenceSaysSo)
{
    THTTPCache* cache = &fBrowser.fHTTPChannel->fCache;
    // The limits are passed by address. The ones for the memory cache are far above two blocks of
    // 16 bytes, so an entry missing later was removed by the shortage and not by a limit.
    int32_t l1[3] = {10, 1 << 20, 1 << 20};
    int32_t l2[3] = {0, 0, 0};
    THTTPCache_SetLimitSize(cache, &l1[0], &l1[1], &l1[2], &l2[0], &l2[1], &l2[2]);
    const TFixedString urls[2] = {FixedString_NewCS("http://a.example/1"), FixedString_NewCS("http://a.example/2")};
    // Puts one 16-byte entry in the cache for each URL. The reference made here is dropped after
    // the write, so the entries counted later are held by the cache alone.
    auto fill = [&] {
        for (const TFixedString url : urls) {
            TContentCoreSpec* spec = ContentCoreSpec_New();
            ASSERT_NE(spec, nullptr);
            const tova_vhandle block = tova_std_vhandle_alloc(16);
            TContentCoreSpec_SetContent(spec, block);
            spec->fCurrentLength = 16;
            spec->fContentType = 3;
            const THTTPCacheKey key{url, 1, nullptr, -1};
            EXPECT_TRUE(THTTPL1Cache_Write(&cache->fL1, &key, spec));
            TContentCoreSpec_Unref(spec);
        }
    };
    struct Row {
        int32_t pref, guard;
        int32_t left;
    };
    // 0 never, 1 only while no image is drawn, 2 always.
    const Row rows[] = {{0, 0, 2}, {1, 1, 2}, {1, 0, 0}, {2, 1, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.pref << "/" << row.guard);
        // Every row starts from two entries, so what is left is either 2, untouched, or 0,
        // emptied.
        fill();
        fBrowser.fPrefs[18] = row.pref;
        // The call returns the former guard, which is put back as soon as the allocation has been
        // tried, so a row's setting does not reach the next one.
        const int32_t saved = TBrowser_SetImageUseGuard(&fBrowser, row.guard);
        // One GiB is meant to fail whether or not the cache gives its blocks back. The attempt
        // itself sets off the shortage handling that the row looks at.
        const tova_handle huge = tova_std_handle_alloc(0x40000000);
        EXPECT_EQ(huge, tova_handle_nil);
        (void)TBrowser_SetImageUseGuard(&fBrowser, saved);
        EXPECT_EQ(cache->fL1.fBase.fCount, row.left);
        // Once nothing more can be given back, the host hears of the shortage.
        TBrowserCommand command;
        ASSERT_TRUE(TBrowser_CommandTake(&fBrowser, nullptr, &command));
        EXPECT_EQ(command.fType, TOVA_BROWSER_CMD_ERRORNOTICE);
        TBrowserCommand_Tidy(&command);
        // The rest of the queue is emptied as well, so that the first command the next row takes
        // is its own.
        while (TBrowser_CommandTake(&fBrowser, nullptr, &command))
            TBrowserCommand_Tidy(&command);
        // Rows that keep their entries would otherwise pass them on to the next row's count.
        THTTPL1Cache_Clear(&cache->fL1, tova_true);
    }
    fBrowser.fPrefs[18] = 0;
    for (const TFixedString url : urls)
        (void)TFixedString_Delete(url);
}

// Stands apart from BrowserHooksTest because that fixture sets up a browser with an SSL class of
// its own, while here the class must exist before the browser and outlive it.
class BrowserExtSSLTest : public TovaTankTest {};

TEST_F(BrowserExtSSLTest, TheHostsSSLClassCarriesTheConnectionsAndIsLeftWithoutTheBrowsersProcedures)
{
    FixedString_Initialize();
    TSSLClass ssl{};
    ASSERT_TRUE(SSL_Initialize(&ssl, 1));
    TBrowser browser{};
    ASSERT_TRUE(TBrowser_ExtSSL_StandardInitialize(&browser, &ssl));
    // The connection pool has to point at the test's own object; the dialogs switched on below
    // depend on this to land there as well.
    EXPECT_EQ(browser.fHTTPChannel->fStreamClass.fPool.fSSLClass, &ssl);
    ASSERT_TRUE(TBrowser_EnableServerCertConfirmDialog(&browser));
    ASSERT_TRUE(TBrowser_EnableClientCertSelectDialog(&browser));
    // The stream class's handshake notice goes through its own trampoline,
    // whose user data is the browser's stream class.
    ASSERT_TRUE(HTTPStream_SetSSLNotifyProc(&browser.fHTTPChannel->fStreamClass, [](TSSL*, void*) {}, nullptr));
    EXPECT_NE(ssl.fConfirmProc, nullptr) << "the dialogs go into the host's class";
    EXPECT_NE(ssl.fClientCertProc, nullptr);
    EXPECT_NE(ssl.fNotifyProc, nullptr);
    EXPECT_EQ(browser.fSSL.fConfirmProc, nullptr);
    // The class belongs to the host and lives on, so the browser has to take its procedures out
    // when it goes. The checks that follow can still read ssl, since it is finalized only after
    // them.
    TBrowser_ExtSSL_StandardFinalize(&browser);
    EXPECT_EQ(ssl.fConfirmProc, nullptr);
    EXPECT_EQ(ssl.fClientCertProc, nullptr);
    EXPECT_EQ(ssl.fPrivateKeyProc, nullptr);
    EXPECT_EQ(ssl.fNotifyProc, nullptr) << "a handshake after the browser went would reach its freed stream class";
    SSL_Finalize(&ssl);
    FixedString_Finalize();
}

TEST_F(BrowserHooksTest, ARedirectWaitsForTheHostsAnswer)
{
    // Only /old redirects. Every other path gets the three-byte body, so a body of "new" proves
    // that the second request was made.
    ScriptServer server([](const std::string& request) {
        if (Path(request) == "/old")
            return std::string("HTTP/1.1 302 Found\r\nLocation: /new\r\nContent-Length: 0\r\n\r\n");
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 3\r\n\r\nnew");
    });
    TBrowser_EnableRedirectDialog(&fBrowser);
    TContent* followed = Load(server.URL("/old"));
    EXPECT_EQ(ContentBody(followed), "new");
    // One command for two requests: the target's own answer is no redirect and asks nothing.
    EXPECT_EQ(fHost.fCodes, (std::vector<int32_t>{TOVA_BROWSER_CMD_REDIRECTDIALOG}));
    EXPECT_EQ(fHost.fTexts[0], server.URL("/new")) << "the host is shown where the redirect goes";

    // Refused, and dropped unanswered: both end the load without following.
    for (int32_t answer : {0, -1}) {
        fHost.fAnswer = answer;
        TContent* refused = Load(server.URL("/old"));
        EXPECT_TRUE(TContent_CheckDone(refused) & 2) << answer;
        EXPECT_EQ(TContent_ErrorCode(refused), TOVA_E_HTTP_REDIRECT_CANCELED) << answer;
    }
    std::vector<std::string> paths;
    for (const std::string& request : server.Requests())
        paths.push_back(Path(request));
    // The followed load accounts for /old and /new, and the two that were not followed for one
    // /old each, which makes four requests with a single /new among them.
    EXPECT_EQ(paths, (std::vector<std::string>{"/old", "/new", "/old", "/old"}));
}

// A form's redirect that the host lets go on: a 307 keeps the method and its
// data, any other status goes on as a plain GET.
TEST_F(BrowserHooksTest, ARedirectTheHostFollowsKeepsTheMethodOnlyFor307)
{
    for (const char* status : {"307 Temporary Redirect", "302 Found"}) {
        SCOPED_TRACE(status);
        const std::string head = std::string("HTTP/1.1 ") + status + "\r\nLocation: /new\r\nContent-Length: 0\r\n\r\n";
        // The script holds head by reference, so head is declared before the server and outlives
        // it.
        ScriptServer server([&head](const std::string& request) {
            if (Path(request) == "/old")
                return head;
            return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 3\r\n\r\nnew");
        });
        TBrowser_EnableRedirectDialog(&fBrowser);
        // Whether a form is sent again can be read only from a connection command, so this
        // question is switched on too. It comes once for /old and once for /new, which gives
        // fReposting two entries per pass.
        TBrowser_EnableConnectDialog(&fBrowser);
        fHost = HostAnswers{};
        TContent* followed = Load(server.URL("/old"), TOVA_CONTENT_METHOD_POST, "a=1");
        EXPECT_EQ(ContentBody(followed), "new");
        const std::vector<std::string> requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u);
        const bool keeps = std::strncmp(status, "307", 3) == 0;
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // beginning of the request line: "POST /new " after a 307, "GET /new " after a 302.
        EXPECT_EQ(requests[1].rfind(keeps ? "POST /new " : "GET /new ", 0), 0u) << requests[1];
        EXPECT_EQ(requests[1].find("a=1") != std::string::npos, keeps) << requests[1];
        // The first entry is false in both cases because the form goes out for the first time.
        // After a 307 the second request carries it once more, hence true; after a 302 it is a GET
        // without a form.
        EXPECT_EQ(fHost.fReposting, keeps ? (std::vector<bool>{false, true}) : (std::vector<bool>{false, false}))
            << "the form goes again only after a 307";
    }
}

TEST_F(BrowserHooksTest, AChallengeIsAnsweredWithTheHostsUserAndPassword)
{
    ScriptServer server(BasicAreaScript());
    TBrowser_EnableAuthDialog(&fBrowser);
    fHost.fAnswer = 0;
    EXPECT_EQ(ContentBody(Load(server.URL("/cancelled"))), "denied") << "a cancelled prompt delivers the refusal";
    fHost.fAnswer = 1;
    TContent* content = Load(server.URL("/private"));
    EXPECT_EQ(ContentBody(content), "in");
    EXPECT_EQ(TContent_StatusCode(content), 200);
    // Two loads, two prompts: the cancelled one does not keep the next load from asking, and the
    // accepted user and password are not asked for twice.
    EXPECT_EQ(fHost.fCodes, (std::vector<int32_t>{TOVA_BROWSER_CMD_AUTHDIALOG, TOVA_BROWSER_CMD_AUTHDIALOG}));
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
    // Open is used since Load would dispatch the prompt, and would also leave the load to
    // TearDown, which would then delete it a second time after the deletion below.
    TContent* content = Open(server.URL("/gone"));
    ASSERT_NE(content, nullptr);
    StepUntilAsked();
    ASSERT_EQ(TBrowser_CommandNum(&fBrowser), 1) << "the prompt waits for the host";
    TContent_Delete(content);
    // The network gets some turns after the deletion, so a prompt raised late by the abandoned
    // load would show up in the count as well.
    Step(20);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0) << "nobody is asked about a load that went";
    // Dispatching must find nothing to hand over; a prompt that was still queued would leave its
    // code in fHost.
    TBrowser_DispatchCommands(&fBrowser, &fHandler);
    EXPECT_TRUE(fHost.fCodes.empty());
}

TEST_F(BrowserHooksTest, ConnectConfirmationsFollowTheSwitch)
{
    ScriptServer server([](const std::string&) {
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok");
    });
    TBrowser_EnableConnectDialog(&fBrowser);
    EXPECT_EQ(ContentBody(Load(server.URL("/a"))), "ok");
    fHost.fAnswer = 0;
    TContent* refused = Load(server.URL("/b"));
    EXPECT_TRUE(TContent_CheckDone(refused) & 2);
    EXPECT_EQ(TContent_ErrorCode(refused), TOVA_HTTPCHANNEL_E_CONNECT_REFUSED);
    EXPECT_EQ(fHost.fCodes, (std::vector<int32_t>{TOVA_BROWSER_CMD_CONNECTDIALOG, TOVA_BROWSER_CMD_CONNECTDIALOG}));
    // The one request is that for /a. The question comes before anything is sent, so /b never
    // reaches the server.
    EXPECT_EQ(server.Requests().size(), 1u) << "a refused connection sends nothing";

    // A request with a form's data carries it to the host's question.
    fHost.fAnswer = 1;
    EXPECT_EQ(ContentBody(Load(server.URL("/form"), TOVA_CONTENT_METHOD_POST, "a=1&b=2")), "ok");
    // One entry for each connection question so far: /a and /b without data, then the form. That
    // also makes three codes, and the count stays at three after the load of /c.
    EXPECT_EQ(fHost.fPosts, (std::vector<std::string>{"-", "-", "a=1&b=2"}));

    // The POST confirmation asks only for a form sent again: an ordinary GET goes through unasked.
    TBrowser_EnablePostDialog(&fBrowser);
    EXPECT_EQ(ContentBody(Load(server.URL("/c"))), "ok");
    EXPECT_EQ(fHost.fCodes.size(), 3u);
}

TEST_F(BrowserHooksTest, AnUntrustedServerCertificateWaitsForTheHostsAnswer)
{
    TlsTestServer::Options options;
    options.fAnswer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n\r\nsecret";
    TlsTestServer server(options);
    // SetUp registers the channel for http only. The same channel serves https once it is
    // registered for that scheme too.
    ASSERT_EQ(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTPS, TBrowser_HTTPChannel(&fBrowser)), 1);
    const std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/secure";

    // Each row is a new connection, so each asks again.
    struct Row {
        bool dialog;
        int32_t answer;  // -2 leaves the command unanswered
        const char* body;
        size_t asked;
    } rows[] = {
        {false, 1, nullptr, 0},  // nobody to ask: the chain is refused
        {true, 1, "secret", 1},
        {true, 0, nullptr, 1},
        {true, -2, nullptr, 1},  // dropped unanswered: refused
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.dialog) + " " + std::to_string(row.answer));
        if (row.dialog)
            ASSERT_TRUE(TBrowser_EnableServerCertConfirmDialog(&fBrowser));
        else
            TBrowser_DisableServerCertConfirmDialog(&fBrowser);
        // A new HostAnswers clears the codes and certificate counts of the row before, so the
        // expected number is the row's own. The row's answer has to be set after it.
        fHost = HostAnswers{};
        fHost.fAnswer = row.answer;
        TContent* content = Load(url);
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(fHost.fCodes.size(), row.asked);
        if (row.asked) {
            EXPECT_EQ(fHost.fCodes[0], TOVA_BROWSER_CMD_SERVERCERTDIALOG);
            EXPECT_EQ(fHost.fCerts, (std::vector<int32_t>{1})) << "the host is shown the server's chain";
        }
        // A refused chain has to end in failure with some error code; which one is left open,
        // because a row without a dialog and one with a refusal need not fail alike.
        if (row.body) {
            EXPECT_EQ(ContentBody(content), row.body);
        } else {
            EXPECT_TRUE(TContent_CheckDone(content) & 2);
            EXPECT_NE(TContent_ErrorCode(content), 0);
        }
        // Without this a connection accepted in one row could be kept and used again by the next,
        // which would then load the page without asking.
        HTTPStream_CloseAllKeepAlive(&Class()->fStreamClass);
    }
}

// A secure connection leaves its session in the SSL class's cache; clearing
// the browser's SSL sessions empties it, so that no later connection can
// take one up again.
TEST_F(BrowserHooksTest, ClearingTheSSLSessionsEmptiesTheSessionCache)
{
    TlsTestServer::Options options;
    options.fAnswer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n\r\nsecret";
    TlsTestServer server(options);
    ASSERT_EQ(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTPS, TBrowser_HTTPChannel(&fBrowser)), 1);
    ASSERT_TRUE(TBrowser_EnableServerCertConfirmDialog(&fBrowser));
    fHost.fAnswer = 1;
    TContent* content = Load("https://127.0.0.1:" + std::to_string(server.Port()) + "/secure");
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(ContentBody(content), "secret");
    // The connection is closed first, so the sessions counted below are those the cache keeps and
    // do not hang on an open connection.
    HTTPStream_CloseAllKeepAlive(&Class()->fStreamClass);
    auto* context = static_cast<SSL_CTX*>(Class()->fStreamClass.fPool.fSSLClass->fContext);
    ASSERT_NE(context, nullptr);
    // This has to hold for the test to mean anything: with no session stored, the 0 after the
    // clearing would prove nothing.
    ASSERT_GT(SSL_CTX_sess_number(context), 0) << "the connection's session is kept";
    TBrowser_ClearSSLSessionCache(&fBrowser);
    EXPECT_EQ(SSL_CTX_sess_number(context), 0);
}

TEST_F(BrowserHooksTest, ALoadThatGoesWhileItsCertificateQuestionWaitsTakesTheQuestionAlong)
{
    TlsTestServer server(TlsTestServer::Options{});
    ASSERT_EQ(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTPS, TBrowser_HTTPChannel(&fBrowser)), 1);
    ASSERT_TRUE(TBrowser_EnableServerCertConfirmDialog(&fBrowser));
    // The load is opened without being handed to the fixture, because the test deletes it itself
    // while the question is pending.
    TContent* content = Open("https://127.0.0.1:" + std::to_string(server.Port()) + "/gone");
    ASSERT_NE(content, nullptr);
    StepUntilAsked();
    ASSERT_EQ(TBrowser_CommandNum(&fBrowser), 1) << "the question waits for the host";
    // The connection is deleted with its stream: its question must go first
    // (the secure layer reports a connection deleted while it waits).
    TContent_Delete(content);
    Step(20);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0) << "nobody is asked about a connection that went";
    TBrowser_DispatchCommands(&fBrowser, &fHandler);
    EXPECT_TRUE(fHost.fCodes.empty());
}

TEST_F(BrowserHooksTest, TheHostsChoiceOfClientCertificateReachesTheConnection)
{
    ASSERT_TRUE(TBrowser_EnableClientCertSelectDialog(&fBrowser));
    EXPECT_EQ(Class()->fStreamClass.fClientCertSelectProc, &TBrowser_ClientCertDialogProc);
    // Without a certificate the connection could present, nothing is asked.
    TSSL* bare = SSL_New(&fBrowser.fSSL, 0, "localhost", 443);
    ASSERT_NE(bare, nullptr);
    // With nothing to offer, the procedure answers -1, no certificate, at once and queues no
    // command, so the handshake would not have to wait for the host.
    EXPECT_EQ(TBrowser_ClientCertDialogProc(bare, 0, &fBrowser), -1);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
    TSSL_Delete(bare);
    const TlsTestIdentity identity = MakeTlsTestIdentity("road client");
    // The identity goes into the browser's SSL class, so the connections made from that class
    // after this line have one certificate to offer, unlike the bare one above.
    ASSERT_EQ(SSL_AddClientIdentity(&fBrowser.fSSL, identity.fCert.data(), int32_t(identity.fCert.size()),
                                    identity.fKey.data(), int32_t(identity.fKey.size())),
              TOVA_E_OK);
    struct Row {
        int32_t answer;  // -2 leaves it unanswered; -1 is the reply's default
        int32_t chosen;
    } rows[] = {{2, 2}, {-1, -1}, {-2, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        TSSL* connection = SSL_New(&fBrowser.fSSL, 0, "localhost", 443);
        ASSERT_NE(connection, nullptr);
        // The choice is set to 5 beforehand, a value no row expects, so the one read at the end
        // must have been written by the question's outcome.
        TSSL_ClientCertSelect(connection, 5);
        fHost = HostAnswers{};
        fHost.fAnswer = row.answer;
        // The procedure only queues the question and reports that it would block. The choice
        // arrives later, through the reply given while commands are dispatched.
        EXPECT_EQ(TBrowser_ClientCertDialogProc(connection, 0, &fBrowser), TOVA_E_WOULDBLOCK);
        TBrowser_DispatchCommands(&fBrowser, &fHandler);
        EXPECT_EQ(fHost.fCodes, (std::vector<int32_t>{TOVA_BROWSER_CMD_CLIENTCERTDIALOG}));
        EXPECT_EQ(fHost.fCerts, (std::vector<int32_t>{1})) << "the key store's certificate is offered";
        // An index from the host is passed on as it is, so 2 stays 2. A reply of -1 and a command
        // dropped without a reply both end as -1, so the connection is never left waiting.
        EXPECT_EQ(TSSL_ClientCertChoice(connection), row.chosen);
        TSSL_Delete(connection);
    }
    // A connection that goes takes its question along, choosing none.
    TSSL* connection = SSL_New(&fBrowser.fSSL, 0, "localhost", 443);
    ASSERT_NE(connection, nullptr);
    TSSL_ClientCertSelect(connection, 5);
    ASSERT_EQ(TBrowser_ClientCertDialogProc(connection, 0, &fBrowser), TOVA_E_WOULDBLOCK);
    // Cancelling has two effects, both checked: the queued question disappears, and the waiting
    // connection gets -1 in place of the 5 set before. It has to happen while the connection still
    // exists.
    TBrowser_CancelSecureCommands(&fBrowser, connection);
    EXPECT_EQ(TSSL_ClientCertChoice(connection), -1);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
    TSSL_Delete(connection);
    TBrowser_DisableClientCertSelectDialog(&fBrowser);
    EXPECT_EQ(Class()->fStreamClass.fClientCertSelectProc, nullptr);
}

TEST_F(BrowserHooksTest, StreamStatesReachTheHostOnlyWhenTheirBitIsInTheMask)
{
    TFixedString url = FixedString_NewCS("http://example.test/");
    struct Row {
        uint32_t mask;
        int32_t state;
        int32_t result;
        bool posted;
    } rows[] = {
        {0, 3, 1, false},
        {1u << 3, 3, 1, true},
        {1u << 3, 35, 1, true},  // kinds wrap at 32
        {1u << 3, 4, 1, false},
        {0xFFFFFFFFu, 31, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.mask) + " " + std::to_string(row.state));
        fHost = HostAnswers{};
        // The preference is a signed number, so the full mask is stored as -1; all 32 bits
        // survive, and state 31 is still reported.
        fBrowser.fPrefs[kBrowserPref_StreamNotifyMask] = int32_t(row.mask);
        // The result is 1 in every row, posted or not, so it does not tell whether the host hears
        // of the state; the queue length does.
        EXPECT_EQ(TBrowser_NotifyStreamState(&fBrowser, row.state, url), row.result);
        ASSERT_EQ(TBrowser_CommandNum(&fBrowser), row.posted ? 1 : 0);
        if (row.posted) {
            // Locking looks at the waiting command without taking it, so it is still there for the
            // dispatch below. It is unlocked before that.
            TBrowserCommand* command = TBrowser_CommandLock(&fBrowser, nullptr);
            EXPECT_EQ(command->fType, TOVA_BROWSER_CMD_STREAMSTATE);
            // States 3 and 35 both give bit 3, the value 8, since 35 modulo 32 is 3. The host
            // therefore sees the same bit for both.
            EXPECT_EQ(command->u.fStreamState.fBit, 1u << (row.state % 32));
            TBrowser_CommandUnlock(&fBrowser, nullptr);
            TBrowser_DispatchCommands(&fBrowser, &fHandler);
            EXPECT_EQ(fHost.fTexts, (std::vector<std::string>{"http://example.test/"}));
        }
    }
    TFixedString_Delete(url);

    // The stream library tells the browser of every state of a real load.
    ScriptServer server([](const std::string&) {
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok");
    });
    fHost = HostAnswers{};
    // Only one bit is set, so a load that runs through several states still yields a single
    // command.
    fBrowser.fPrefs[kBrowserPref_StreamNotifyMask] = int32_t(1u << TOVA_HTTP_STREAM_ST_NEW);
    EXPECT_EQ(ContentBody(Load(server.URL("/s"))), "ok");
    EXPECT_EQ(fHost.fCodes, (std::vector<int32_t>{TOVA_BROWSER_CMD_STREAMSTATE}));
    EXPECT_EQ(fHost.fTexts, (std::vector<std::string>{server.URL("/s")}));
}

}  // namespace

namespace {

// The host's socket procedures: the built-in ones, each noting that it ran.
struct HostSockets {
    // Copies of the tables that were in force before the host's own were registered. The
    // procedures below note the call here and then pass it on to these, so real traffic still
    // flows.
    THTTPTCPStreamClass fBuiltIn{}, fBuiltInSSL{};
    bool fPlainOpened = false, fPlainRead = false, fSecureOpened = false, fHandshook = false;
};
// The procedures receive the pool's slots as their first argument and nothing of the test's, so
// they find their notes through this pointer. It has to be set before a stream opens through them.
HostSockets* gSockets = nullptr;

int32_t PlainOpen(THTTPSocketSlot* slots, int32_t kind, int32_t* out)
{
    gSockets->fPlainOpened = true;
    return gSockets->fBuiltIn.fOpen(slots, kind, out);
}
int32_t PlainRead(THTTPSocketSlot* slots, int32_t slot, void* buffer, int32_t length)
{
    gSockets->fPlainRead = true;
    return gSockets->fBuiltIn.fRead(slots, slot, buffer, length);
}
int32_t SecureOpen(THTTPSocketSlot* slots, int32_t kind, int32_t* out)
{
    gSockets->fSecureOpened = true;
    return gSockets->fBuiltInSSL.fOpen(slots, kind, out);
}
int32_t SecureHandshake(THTTPSocketSlot* slots, int32_t slot)
{
    gSockets->fHandshook = true;
    return gSockets->fBuiltInSSL.fHandshake(slots, slot);
}

}  // namespace

// The pool's plain and TLS streams go through the tables the host registers;
// a table lacking a procedure the streams need is refused and the one in
// force stays.
TEST_F(BrowserHooksTest, TheHostsSocketProceduresCarryThePlainAndTheSecureStreams)
{
    HostSockets sockets;
    gSockets = &sockets;
    THTTPStreamPool* pool = &Class()->fStreamClass.fPool;
    // The tables are copied before anything is registered. Taken afterwards, the copy would hold
    // PlainOpen itself, which would then call itself without end.
    sockets.fBuiltIn = pool->fTCPProcs;
    sockets.fBuiltInSSL = pool->fSSLProcs;

    // Starting from the built-in table keeps the procedures that are not replaced. The user value
    // is cleared so that registering has to fill it in, which is checked below.
    THTTPTCPStreamClass plain = sockets.fBuiltIn;
    plain.fUser = nullptr;
    plain.fOpen = PlainOpen;
    plain.fRead = PlainRead;
    THTTPTCPStreamClass secure = sockets.fBuiltInSSL;
    secure.fUser = nullptr;
    secure.fOpen = SecureOpen;
    secure.fHandshake = SecureHandshake;
    // Each of these is a complete table short of one procedure, so a refusal can only be due to
    // the missing one.
    THTTPTCPStreamClass noCheck = plain, noHandshake = secure;
    noCheck.fCheckClosed = nullptr;
    noHandshake.fHandshake = nullptr;
    struct Refused {
        const char* name;
        bool tls;
        const THTTPTCPStreamClass* table;
    } refused[] = {{"no table", false, nullptr}, {"no closed check", false, &noCheck}, {"no handshake", true, &noHandshake}};
    for (const Refused& row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.tls ? TBrowser_RegisterSSLInterface(&fBrowser, row.table)
                          : TBrowser_RegisterTCPInterface(&fBrowser, row.table),
                  0);
        // A refused table must leave no trace. The one without a closed check carries PlainOpen,
        // so had any of it been copied, the pool's fOpen would no longer be the built-in one.
        EXPECT_EQ(pool->fTCPProcs.fOpen, sockets.fBuiltIn.fOpen);
        EXPECT_EQ(pool->fSSLProcs.fHandshake, sockets.fBuiltInSSL.fHandshake);
    }

    ASSERT_EQ(TBrowser_RegisterTCPInterface(&fBrowser, &plain), 1);
    ASSERT_EQ(TBrowser_RegisterSSLInterface(&fBrowser, &secure), 1);
    EXPECT_EQ(pool->fTCPProcs.fUser, pool->fSlots) << "a table without a user value works on the pool's slots";
    ScriptServer server([](const std::string&) {
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nplain");
    });
    EXPECT_EQ(ContentBody(Load(server.URL("/"))), "plain");
    // Checked before the secure load starts, so these marks come from the plain load alone.
    EXPECT_TRUE(sockets.fPlainOpened && sockets.fPlainRead);
    EXPECT_FALSE(sockets.fSecureOpened) << "a plain load opens no TLS stream";

    TlsTestServer tls(TlsTestServer::Options{});
    ASSERT_EQ(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTPS, TBrowser_HTTPChannel(&fBrowser)), 1);
    // The test server's certificate is not trusted: the load fails once the handshake ran.
    (void)Load("https://127.0.0.1:" + std::to_string(tls.Port()) + "/");
    EXPECT_TRUE(sockets.fSecureOpened && sockets.fHandshook);
    // The notes are local to this test, so the global pointer must not outlast them.
    gSockets = nullptr;
}
