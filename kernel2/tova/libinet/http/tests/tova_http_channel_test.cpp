// The HTTP channel loading through the content hub against a scripted server
// on 127.0.0.1: each request the server reads is answered with the next
// scripted response, in the same thread as the hub's progress loop.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "content_hub_test_support.h"
#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "kernel/tova/libtova/testing/tova_test_date.h"
#include "kernel/tova/libtova/testing/tova_test_http.h"
#include "kernel/tova/libtova/testing/tova_test_tcp.h"
#include "tova/libinet/http/tova_http_channel.h"
#include "tova/libssl/ssl/tova_ssl.h"

using namespace tova2;
using namespace tova2::http;
using content_test::Body;

namespace {

struct Scripted {
    std::string fResponse;
    bool fClose = false;  // the server closes the connection after it
};

class LoopServer {
public:
    LoopServer() { fListener = TovaTestTCP::Listen(&fPort); }
    ~LoopServer()
    {
        for (int fd : fConnections)
            if (fd >= 0)
                close(fd);
        close(fListener);
    }
    std::string URL(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(fPort) + path; }
    // Accepts, reads and answers what has come.
    void Pump()
    {
        const int fd = TovaTestTCP::Accept(fListener, 0);
        if (fd >= 0) {
            fConnections.push_back(fd);
            fBuffers.emplace_back();
        }
        for (size_t i = 0; i < fConnections.size(); ++i) {
            if (fConnections[i] < 0)
                continue;
            char buffer[4096];
            const ssize_t n = recv(fConnections[i], buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                fBuffers[i].append(buffer, size_t(n));
            if (fRaw && n > 0)
                fRawSeen = true;
            size_t length;
            while (!fRaw && (length = TovaTestHTTP::RequestLength(fBuffers[i])) > 0) {
                fRequests.push_back(fBuffers[i].substr(0, length));
                fBuffers[i].erase(0, length);
                if (fScript.empty() && fDefault.empty())
                    continue;
                const Scripted next = fScript.empty() ? Scripted{fDefault, false} : fScript.front();
                if (!fScript.empty())
                    fScript.pop_front();
                (void)send(fConnections[i], next.fResponse.data(), next.fResponse.size(), MSG_NOSIGNAL);
                if (next.fClose) {
                    close(fConnections[i]);
                    fConnections[i] = -1;
                    break;
                }
            }
        }
    }
    void Answer(const std::string& response, bool close_after = false) { fScript.push_back({response, close_after}); }
    // Bytes sent at once on the newest connection.
    void Reply(const std::string& bytes)
    {
        ASSERT_FALSE(fConnections.empty());
        ASSERT_EQ(send(fConnections.back(), bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }

    int fListener = -1;
    uint16_t fPort = 0;
    std::vector<int> fConnections;
    std::vector<std::string> fBuffers;
    std::vector<std::string> fRequests;
    std::deque<Scripted> fScript;
    std::string fDefault;  // the answer once the script has run out
    bool fRaw = false;     // bytes are only noted, not read as requests
    bool fRawSeen = false;
};

std::string Response(const std::string& status, const std::string& headers, const std::string& body)
{
    return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

bool Has(const std::string& request, const std::string& line) { return request.find(line + "\r\n") != std::string::npos; }

struct DialogCalls {
    THTTPChannel* fChannel = nullptr;
    int32_t fConnects = 0, fRedirects = 0, fHeaders = 0;
    int32_t fConnectAnswer = 0, fRedirectAnswer = 0;
    std::string fNewURL;
};
DialogCalls gDialogs;

int32_t ConnectConfirm(THTTPChannel* channel, int32_t, TURLString, uint32_t, void*)
{
    gDialogs.fChannel = channel;
    ++gDialogs.fConnects;
    return gDialogs.fConnectAnswer;
}

int32_t RedirectDialog(THTTPChannel* channel, int32_t, int32_t, uint32_t, int32_t, TURLString, TURLString new_url,
                       void*)
{
    gDialogs.fChannel = channel;
    gDialogs.fNewURL = content_test::Text(new_url);
    ++gDialogs.fRedirects;
    return gDialogs.fRedirectAnswer;
}

int32_t HeaderReceived(THTTPChannel*, int32_t state, void*)
{
    ++gDialogs.fHeaders;
    return state;
}

struct AuthCall {
    THTTPChannel* fChannel = nullptr;
    int32_t fTarget = -1, fScheme = -1;
    std::string fRealm;
    int32_t fCalls = 0;
    int32_t fAnswer = 0;
};
AuthCall gAuth;

int32_t AuthDialog(THTTPChannel* channel, int32_t, int32_t target, int32_t scheme, const char*, const char* realm,
                   TURLString, TFixedString, int32_t, void*)
{
    gAuth.fChannel = channel;
    gAuth.fTarget = target;
    gAuth.fScheme = scheme;
    gAuth.fRealm = realm ? realm : "";
    ++gAuth.fCalls;
    return gAuth.fAnswer;
}

class HTTPChannelTest : public content_test::ContentHubTest {
protected:
    void SetUp() override
    {
        content_test::ContentHubTest::SetUp();
        TovaTestClock::Set(0);
        TovaTestDate::Set(2009, 4, 1, 12, 0, 0);
        gAuth = AuthCall{};
        gDialogs = DialogCalls{};
        ASSERT_GE(fServer.fListener, 0);
        ASSERT_TRUE(THTTPChannelClass_Initialize(&fClass, 0, 0));
        fClassUp = true;
        TContentHub_UnregisterChannel(fHub.fSlots, TOVA_URLSCHEME_HTTP);
        ASSERT_TRUE(TContentHub_RegisterChannel(fHub.fSlots, TOVA_URLSCHEME_HTTP, &fClass.fProcs));
        ASSERT_TRUE(TContentHub_RegisterChannel(fHub.fSlots, TOVA_URLSCHEME_HTTPS, &fClass.fProcs));
        int32_t entries = 20, total = 1 << 20, content = 1 << 20, none = -1, none2 = -1, none3 = -1;
        THTTPCacheStore_SetLimitSize(&fClass.fCache, &entries, &total, &content, &none, &none2, &none3);
    }
    void TearDown() override
    {
        for (TContent* content : fContents)
            TContent_Release(content);
        fContents.clear();
        ContentHub_Finalize(&fHub);
        fHub = TContentHub{};
        (void)ContentHub_Init(&fHub, nullptr, nullptr, &fMIME, &fSchemes);
        if (fClassUp)
            THTTPChannelClass_Finalize(&fClass);
        content_test::ContentHubTest::TearDown();
    }
    // Opens the URL and runs the hub and the server until the load is done.
    TContent* Load(const std::string& url, uint32_t flags = TOVA_CONTENT_CACHE_DEFAULT,
                   int32_t method = TOVA_CONTENT_METHOD_GET, const char* body = nullptr)
    {
        TContent* content = Open(url.c_str(), flags, method, nullptr, body);
        if (content)
            fContents.push_back(content);
        Run();
        return content;
    }
    bool HubIdle() const { return !fHub.fFirst || fHub.fFirst == fHub.fCursor; }
    // Steps the hub and the server until `done` holds; false when it never
    // did (the bound only keeps a broken build from hanging).
    template <typename Done>
    bool StepUntil(Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            (void)TContentHub_Progress(&fHub, nullptr);
            fServer.Pump();
            usleep(100);
        }
        return true;
    }
    // Runs until no load is active or one waits for a dialog.
    void Run()
    {
        (void)StepUntil([&] {
            for (THTTPChannel* c : {gAuth.fChannel, gDialogs.fChannel})
                if (c && Has(c, iTHTTPChannel_IsWaitforAuthDialog | iTHTTPChannel_IsWaitforRedirectDialog |
                                    iTHTTPChannel_IsWaitforConnectDialog))
                    return true;
            return HubIdle();
        });
    }
    static bool Has(const THTTPChannel* c, uint16_t bit) { return (c->fFlags & bit) != 0; }
    // The first 10 of 20 bytes arrive, then the server closes: level 1 keeps the partial copy.
    void KeepCutCopy(const std::string& path, const std::string& headers)
    {
        fServer.Answer("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nAccept-Ranges: bytes\r\n" + headers +
                           "Content-Length: 20\r\n\r\n0123456789",
                       true);
        Release(Load(fServer.URL(path)));
        ASSERT_EQ(fClass.fCache.fL1Cache.fCount, 1);
    }
    // Runs the hub and the server for a few steps, a load still going.
    void Steps(int n = 50)
    {
        for (int i = 0; i < n; ++i) {
            (void)TContentHub_Progress(&fHub, nullptr);
            fServer.Pump();
            usleep(200);
        }
    }
    // Ends the load: its channel goes and the cache takes the response.
    void Release(TContent* content)
    {
        for (auto it = fContents.begin(); it != fContents.end(); ++it)
            if (*it == content) {
                fContents.erase(it);
                break;
            }
        TContent_Release(content);
    }

    LoopServer fServer;
    THTTPChannelClass fClass{};
    bool fClassUp = false;
    std::vector<TContent*> fContents;
};

TEST_F(HTTPChannelTest, GetIsAnswered)
{
    fServer.Answer(Response("200 OK", "Content-Type: text/html\r\n", "<p>hello</p>"));
    TContent* content = Load(fServer.URL("/a"));
    ASSERT_NE(content, nullptr);
    TContentSpec* spec = content->fSpec;
    EXPECT_EQ(spec->fStatus, 200);
    EXPECT_EQ(spec->fError, 0);
    EXPECT_TRUE(spec->fFlags & TOVA_SPEC_DONE);
    EXPECT_FALSE(spec->fFlags & TOVA_SPEC_ERROR);
    EXPECT_EQ(Body(spec), "<p>hello</p>");
    EXPECT_EQ(spec->fCore->fMIMEType, TOVA_MIME_TEXT_HTML);
    ASSERT_EQ(fServer.fRequests.size(), 1u);
    EXPECT_EQ(fServer.fRequests[0].substr(0, 17), "GET /a HTTP/1.1\r\n");
    EXPECT_EQ(fClass.fStatistics.fChannels, 1);
    EXPECT_EQ(fClass.fHTTPStreams, 0) << "the finished load gave its stream back";
}

TEST_F(HTTPChannelTest, PostSendsItsBody)
{
    fServer.Answer(Response("200 OK", "Content-Type: text/plain\r\n", "posted"));
    TContent* content = Load(fServer.URL("/form"), TOVA_CONTENT_CACHE_DEFAULT, TOVA_CONTENT_METHOD_POST, "a=1&b=2");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(Body(content->fSpec), "posted");
    ASSERT_EQ(fServer.fRequests.size(), 1u);
    const std::string& request = fServer.fRequests[0];
    EXPECT_EQ(request.substr(0, 21), "POST /form HTTP/1.1\r\n");
    EXPECT_TRUE(::Has(request, "Content-Length: 7"));
    EXPECT_EQ(request.substr(request.size() - 7), "a=1&b=2");
}

TEST_F(HTTPChannelTest, RedirectionIsFollowedToTheResolvedURL)
{
    fServer.Answer(Response("302 Found", "Location: /x\r\n", "moved body"));
    fServer.Answer(Response("200 OK", "Content-Type: text/plain\r\n", "at x"));
    TContent* content = Load(fServer.URL("/start"));
    ASSERT_NE(content, nullptr);
    TContentSpec* spec = content->fSpec;
    EXPECT_EQ(Body(spec), "at x") << "the 302 body is dropped";
    EXPECT_EQ(content_test::Text(spec->fURL), fServer.URL("/x"));
    ASSERT_EQ(fServer.fRequests.size(), 2u);
    EXPECT_EQ(fServer.fRequests[1].substr(0, 17), "GET /x HTTP/1.1\r\n");
    EXPECT_EQ(fClass.fStatistics.fRedirections, 1);
    EXPECT_EQ(spec->fRedirectCount, 1);
}

TEST_F(HTTPChannelTest, RedirectionFailures)
{
    const struct {
        const char* fName;
        std::string fResponse;
        int32_t fRedirectLimit;
        int32_t fError;
    } cases[] = {
        {"no location", Response("301 Moved", "", ""), 30, TOVA_HTTP_CHANNEL_E_NO_LOCATION},
        {"empty location", Response("307 Again", "Location: \r\n", ""), 30, TOVA_HTTP_CHANNEL_E_NO_LOCATION},
        {"over the hub's limit", Response("303 Other", "Location: /loop\r\n", ""), 0,
         TOVA_HTTP_CHANNEL_E_REDIRECT_LIMIT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        fHub.fRedirectLimit = c.fRedirectLimit;
        fServer.Answer(c.fResponse);
        TContent* content = Load(fServer.URL(std::string("/r") + c.fName[0]));
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->fSpec->fError, c.fError);
        EXPECT_TRUE(content->fSpec->fFlags & TOVA_SPEC_ERROR);
        Release(content);
    }
    EXPECT_EQ(fServer.fRequests.size(), 3u) << "no redirection was followed";
}

TEST_F(HTTPChannelTest, NotModifiedServesTheCachedCopy)
{
    fServer.Answer(Response("200 OK",
                            "Content-Type: text/plain\r\nETag: \"v1\"\r\nLast-Modified: Mon, 04 Jan 2027 10:00:00 GMT\r\n",
                            "cached body"));
    TContent* first = Load(fServer.URL("/c"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Body(first->fSpec), "cached body");
    Release(first);
    EXPECT_EQ(fClass.fCache.fL1Cache.fCount, 1) << "the ended load went into level 1";

    fServer.Answer("HTTP/1.1 304 Not Modified\r\nETag: \"v1\"\r\n\r\n");
    TContent* second = Load(fServer.URL("/c"));
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(fServer.fRequests.size(), 2u);
    const std::string& request = fServer.fRequests[1];
    EXPECT_TRUE(::Has(request, "If-None-Match: \"v1\"")) << request;
    EXPECT_TRUE(::Has(request, "If-Modified-Since: Mon, 04 Jan 2027 10:00:00 GMT")) << request;
    TContentSpec* spec = second->fSpec;
    EXPECT_EQ(spec->fStatus, 304);
    EXPECT_EQ(spec->fError, 0);
    EXPECT_FALSE(spec->fFlags & TOVA_SPEC_ERROR);
    EXPECT_EQ(Body(spec), "cached body");
    EXPECT_EQ(spec->fSource, 5) << "a 304 keeps the source of its header";
    int32_t failures = 0;
    for (int32_t n : fClass.fStatistics.fFailures)
        failures += n;
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(fClass.fCache.fL1Cache.fStickyTotalSize, 0) << "validation took its stick away";
    Release(second);
    EXPECT_EQ(fClass.fCache.fL1Cache.fCount, 1);
}

TEST_F(HTTPChannelTest, ValidatorsComeFromTheCachedCopy)
{
    const struct {
        const char* fName;
        std::string fHeaders;
        bool fIfNoneMatch, fIfModifiedSince;
    } cases[] = {
        {"entity tag", "ETag: \"t\"\r\n", true, false},
        {"last modified", "Last-Modified: Mon, 04 Jan 2027 10:00:00 GMT\r\n", false, true},
        {"both", "ETag: \"t\"\r\nLast-Modified: Mon, 04 Jan 2027 10:00:00 GMT\r\n", true, true},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        const std::string url = fServer.URL("/v" + std::to_string(i++));
        fServer.Answer(Response("200 OK", "Content-Type: text/plain\r\n" + c.fHeaders, "copy"));
        fServer.Answer("HTTP/1.1 304 Not Modified\r\n\r\n");
        Release(Load(url));
        TContent* content = Load(url);
        ASSERT_NE(content, nullptr);
        const std::string& sent = fServer.fRequests.back();
        EXPECT_EQ(::Has(sent, "If-None-Match: \"t\""), c.fIfNoneMatch) << sent;
        EXPECT_EQ(::Has(sent, "If-Modified-Since: Mon, 04 Jan 2027 10:00:00 GMT"), c.fIfModifiedSince) << sent;
        EXPECT_EQ(Body(content->fSpec), "copy");
        Release(content);
    }
}

TEST_F(HTTPChannelTest, HeaderProcedureCanEndTheLoad)
{
    fClass.fHeaderReceived = [](THTTPChannel*, int32_t, void*) { return int32_t(kHTTPChannel_Finished); };
    fServer.Answer(Response("200 OK", "Content-Type: text/plain\r\n", "never read"));
    TContent* content = Load(fServer.URL("/stop"));
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->fSpec->fFlags & TOVA_SPEC_ERROR);
    EXPECT_EQ(content->fSpec->fStatus, 200);
    EXPECT_NE(Body(content->fSpec), "never read");
}

TEST_F(HTTPChannelTest, FailuresAreCountedByCode)
{
    // A gzip member with flag bit 5 is refused by the decoder with -1.
    fServer.Answer("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 10\r\n\r\n"
                   + std::string("\x1f\x8b\x08\x20\0\0\0\0\0\3", 10));
    TContent* content = Load(fServer.URL("/bad"));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->fSpec->fError, TOVA_E_GENERIC);
    EXPECT_EQ(fClass.fStatistics.fFailures[1], 1);
    EXPECT_EQ(fClass.fStatistics.fFailures[0], 0);
}

TEST_F(HTTPChannelTest, ChangedAnswerReplacesTheCachedCopy)
{
    fServer.Answer(Response("200 OK", "Content-Type: text/plain\r\nETag: \"v1\"\r\n", "old"));
    Release(Load(fServer.URL("/d")));
    fServer.Answer(Response("200 OK", "Content-Type: text/plain\r\nETag: \"v2\"\r\n", "new"));
    TContent* second = Load(fServer.URL("/d"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Body(second->fSpec), "new");
    EXPECT_EQ(fClass.fCache.fL1Cache.fCount, 0) << "the stale copy was deleted";
    Release(second);
    fServer.Answer("HTTP/1.1 304 Not Modified\r\n\r\n");
    TContent* third = Load(fServer.URL("/d"));
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(::Has(fServer.fRequests.back(), "If-None-Match: \"v2\""));
    EXPECT_EQ(Body(third->fSpec), "new");
}

TEST_F(HTTPChannelTest, CacheOnlyMissFailsWithoutTraffic)
{
    TContent* content = Load(fServer.URL("/none"), TOVA_HTTP_CHANNEL_MODE_CACHE_ONLY);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->fSpec->fError, TOVA_HTTP_CHANNEL_E_NO_CACHE);
    EXPECT_TRUE(content->fSpec->fFlags & TOVA_SPEC_ERROR);
    fServer.Pump();
    EXPECT_TRUE(fServer.fConnections.empty());
    EXPECT_TRUE(fServer.fRequests.empty());
}

TEST_F(HTTPChannelTest, CacheOnlyHitIsServedFromTheCache)
{
    fServer.Answer(Response("200 OK", "Content-Type: text/plain\r\n", "kept"));
    Release(Load(fServer.URL("/k")));
    TContent* content = Load(fServer.URL("/k"), TOVA_HTTP_CHANNEL_MODE_CACHE_ONLY);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(Body(content->fSpec), "kept");
    EXPECT_EQ(content->fSpec->fStatus, 200);
    EXPECT_EQ(content->fSpec->fSource, TOVA_HTTP_CHANNEL_SOURCE_CACHE);
    EXPECT_EQ(fServer.fRequests.size(), 1u);
    // The hub handed the finished load to the cache: a copy in memory is made persistent.
    auto* channel = reinterpret_cast<THTTPChannel*>(content->fSpec->fChannelState);
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(Has(channel, iTHTTPChannel_Persistent));
}

TEST_F(HTTPChannelTest, LoadsSharingACopyEndTheirUses)
{
    fServer.Answer(Response("200 OK", "Content-Type: text/plain\r\n", "shared"));
    TContent* network = Load(fServer.URL("/shared"));
    ASSERT_NE(network, nullptr);
    auto* channel = reinterpret_cast<THTTPChannel*>(network->fSpec->fChannelState);
    EXPECT_FALSE(Has(channel, iTHTTPChannel_Persistent)) << "nothing in memory to make persistent";
    Release(network);
    TContentSpec* specs[2] = {};
    THTTPChannel* channels[2] = {};
    for (int i = 0; i < 2; ++i) {
        TContentRequest request;
        Request(&request, fServer.URL("/shared").c_str(), TOVA_HTTP_CHANNEL_MODE_CACHE_ONLY);
        specs[i] = ContentSpec_Create(&fHub, &request);
        TContentRequest_Clear(&request);
        ASSERT_NE(specs[i], nullptr);
        channels[i] = THTTPChannel_Open(&fClass, specs[i], specs[i]->fFlags);
        ASSERT_NE(channels[i], nullptr);
        EXPECT_EQ(Body(specs[i]), "shared");
    }
    ASSERT_EQ(fClass.fCache.fMemory.fCount, 1);
    EXPECT_EQ(channels[1]->fCacheItemID->fUseCount, 2);
    for (int i = 0; i < 2; ++i) {
        THTTPChannel_Delete(channels[i], specs[i]);
        TContentSpec_ChangeRefCount(specs[i], -1, tova_false);
    }
    EXPECT_EQ(fClass.fCache.fMemory.fCount, 0);
    EXPECT_EQ(fClass.fCache.fL1Cache.fCount, 1) << "the last use handed the copy back to level 1";
}

TEST_F(HTTPChannelTest, FirstKnownChallengeIsTaken)
{
    fClass.fAuthDialogEnabled = tova_true;
    fClass.fAuthDialog = AuthDialog;
    const struct {
        const char* fName;
        std::string fHeaders;
        int32_t fScheme;
        const char* fRealm;
    } cases[] = {
        {"unknown then Basic", "WWW-Authenticate: Magic realm=\"m\"\r\nWWW-Authenticate: Basic realm=\"b\"\r\n",
         TOVA_HTTP_AUTH_SCHEME_BASIC, "b"},
        {"Basic then Digest",
         "WWW-Authenticate: Basic realm=\"a\"\r\nWWW-Authenticate: Digest realm=\"d\", nonce=\"n\"\r\n",
         TOVA_HTTP_AUTH_SCHEME_BASIC, "a"},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        gAuth = AuthCall{};
        gAuth.fAnswer = -17;
        fServer.Answer(Response("401 Who", c.fHeaders, ""));
        TContent* content = Load(fServer.URL("/k" + std::to_string(i++)));
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(gAuth.fScheme, c.fScheme);
        EXPECT_EQ(gAuth.fRealm, c.fRealm);
        Release(content);
    }
}

TEST_F(HTTPChannelTest, CacheOnlyLoadFollowsTheAlias)
{
    fServer.Answer(Response("200 OK", "Content-Type: text/plain\r\n", "stored under the target"));
    Release(Load(fServer.URL("/target")));
    TURLString target = URL(fServer.URL("/target").c_str());
    TURLString asked = URL(fServer.URL("/asked").c_str());
    ASSERT_NE(THTTPCacheStore_AddAlias(&fClass.fCache, target, asked), nullptr);
    TFixedString_Delete(target);
    TFixedString_Delete(asked);
    TContent* content = Load(fServer.URL("/asked"), TOVA_HTTP_CHANNEL_MODE_CACHE_ONLY);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->fSpec->fError, 0);
    EXPECT_EQ(Body(content->fSpec), "stored under the target");
    EXPECT_EQ(fServer.fRequests.size(), 1u);
}

TEST_F(HTTPChannelTest, CookiesAreStoredAndSent)
{
    fServer.Answer(Response("200 OK", "Set-Cookie: session=abc; path=/\r\n", "one"));
    fServer.Answer(Response("200 OK", "", "two"));
    Release(Load(fServer.URL("/login")));
    TContent* content = Load(fServer.URL("/next"), TOVA_HTTP_CHANNEL_MODE_RELOAD);
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(fServer.fRequests.size(), 2u);
    EXPECT_FALSE(fServer.fRequests[0].find("Cookie:") != std::string::npos);
    EXPECT_TRUE(::Has(fServer.fRequests[1], "Cookie: session=abc")) << fServer.fRequests[1];
    Release(content);
    fClass.fHTTPStream.fFlags &= ~kHTTPClass_SendCookies;
    fServer.Answer(Response("200 OK", "", "three"));
    Release(Load(fServer.URL("/quiet"), TOVA_HTTP_CHANNEL_MODE_RELOAD));
    ASSERT_EQ(fServer.fRequests.size(), 3u);
    EXPECT_EQ(fServer.fRequests[2].find("Cookie:"), std::string::npos) << "the class sends no cookies";
}

TEST_F(HTTPChannelTest, HubOptionsForbidCookiesAndReferer)
{
    fServer.Answer(Response("200 OK", "Set-Cookie: c=1; path=/\r\n", "set"));
    Release(Load(fServer.URL("/set")));
    const struct {
        uint32_t fOptions;
        bool fCookie, fReferer;
    } cases[] = {{0, true, true}, {1, false, true}, {2, true, false}, {3, false, false}};
    TURLString referer = URL("http://127.0.0.1/from");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fOptions);
        fHub.fOptions = c.fOptions;
        fServer.Answer(Response("200 OK", "", "page"));
        TURLString url = URL(fServer.URL("/page").c_str());
        TContentRequest request;
        ASSERT_EQ(TContentRequest_Setup(&request, &fHub, TOVA_HTTP_CHANNEL_MODE_RELOAD, TOVA_CONTENT_METHOD_GET, referer,
                                        url, 0, nullptr),
                  TOVA_E_OK);
        TFixedString_Delete(url);
        TContent* content = nullptr;
        ASSERT_EQ(TContent_OpenForRequest(&fHub, &request, &content), TOVA_E_OK);
        TContentRequest_Clear(&request);
        fContents.push_back(content);
        Run();
        const std::string& sent = fServer.fRequests.back();
        EXPECT_EQ(::Has(sent, "Cookie: c=1"), c.fCookie) << sent;
        EXPECT_EQ(::Has(sent, "Referer: http://127.0.0.1/from"), c.fReferer) << sent;
        Release(content);
    }
    TFixedString_Delete(referer);
}

int32_t gDeleted = 0;
void CountDeleted(THTTPChannel*, TContentSpec*, void*) { ++gDeleted; }

int32_t FetchCredentials(THTTPChannelClass* klass, TURLString url, int32_t target, void*)
{
    return HTTPStream_SetUserPassX(&klass->fHTTPStream, TOVA_HTTP_AUTH_SCHEME_BASIC, target, "Basic realm=\"r\"", "r",
                                   "known", "secret", url, tova_handle_nil, 0, tova_false, tova_false)
               ? TOVA_E_OK
               : TOVA_E_NOTFOUND;
}

TEST_F(HTTPChannelTest, FetchedCredentialsGoWithTheFirstRequest)
{
    fClass.fFetchAuthInfoProc = FetchCredentials;
    fClass.fContentDeleted = CountDeleted;
    gDeleted = 0;
    fServer.Answer(Response("200 OK", "", "in"));
    TContent* content = Load(fServer.URL("/door"));
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(fServer.fRequests.size(), 1u);
    EXPECT_TRUE(::Has(fServer.fRequests[0], "Authorization: Basic a25vd246c2VjcmV0")) << fServer.fRequests[0];
    EXPECT_EQ(gDeleted, 0);
    Release(content);
    EXPECT_EQ(gDeleted, 1);
}

TEST_F(HTTPChannelTest, UnauthorizedThenCredentials)
{
    fClass.fAuthDialogEnabled = tova_true;
    fClass.fAuthDialog = AuthDialog;
    fServer.Answer(Response("401 Who", "WWW-Authenticate: Basic realm=\"club\"\r\n", "denied"));
    fServer.Answer(Response("200 OK", "Content-Type: text/plain\r\n", "welcome"));
    TContent* content = Load(fServer.URL("/private"));
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(gAuth.fCalls, 1);
    EXPECT_EQ(gAuth.fTarget, tova2::http::TOVA_HTTP_AUTH_TARGET_SERVER);
    EXPECT_EQ(gAuth.fScheme, TOVA_HTTP_AUTH_SCHEME_BASIC);
    EXPECT_EQ(gAuth.fRealm, "club");
    EXPECT_EQ(THTTPChannel_AuthAnswer(gAuth.fChannel, "user", "pass"), TOVA_E_OK);
    gAuth.fChannel = nullptr;
    Run();
    ASSERT_EQ(fServer.fRequests.size(), 2u);
    EXPECT_TRUE(::Has(fServer.fRequests[1], "Authorization: Basic dXNlcjpwYXNz")) << fServer.fRequests[1];
    EXPECT_EQ(content->fSpec->fStatus, 200);
    EXPECT_EQ(Body(content->fSpec), "welcome");
    EXPECT_EQ(fClass.fStatistics.fRerequests, 1);
}

TEST_F(HTTPChannelTest, CancelledCredentialsDeliverTheChallengePage)
{
    fClass.fAuthDialogEnabled = tova_true;
    fClass.fAuthDialog = AuthDialog;
    fServer.Answer(Response("401 Who", "Content-Type: text/plain\r\nWWW-Authenticate: Basic realm=\"c\"\r\n",
                            "please log in"));
    TContent* content = Load(fServer.URL("/cancel"));
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(gAuth.fCalls, 1);
    THTTPChannel_AuthCancelled(gAuth.fChannel);
    gAuth.fChannel = nullptr;
    Run();
    EXPECT_EQ(content->fSpec->fStatus, 401);
    EXPECT_EQ(Body(content->fSpec), "please log in");
    EXPECT_EQ(fServer.fRequests.size(), 1u) << "nothing asked again";
}

TEST_F(HTTPChannelTest, ChallengeFailures)
{
    const struct {
        const char* fName;
        std::string fHeaders;
        bool fDialog;
        int32_t fError;
        const char* fBody;
    } cases[] = {
        {"no challenge", "", true, TOVA_HTTP_CHANNEL_E_NO_CHALLENGE, "page"},
        {"unknown scheme only", "WWW-Authenticate: Magic realm=\"m\"\r\n", true, TOVA_HTTP_CHANNEL_E_UNKNOWN_SCHEME,
         ""},
        {"no realm", "WWW-Authenticate: Basic charset=x\r\n", true, TOVA_HTTP_CHANNEL_E_NO_REALM, ""},
        {"dialog refuses", "WWW-Authenticate: Basic realm=\"r\"\r\n", true, -17, ""},
        {"no dialog", "WWW-Authenticate: Basic realm=\"r\"\r\n", false, 0, ""},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        gAuth = AuthCall{};
        gAuth.fAnswer = -17;
        fClass.fAuthDialogEnabled = c.fDialog ? tova_true : tova_false;
        fClass.fAuthDialog = AuthDialog;
        fServer.Answer(Response("401 Who", c.fHeaders, "page"));
        TContent* content = Load(fServer.URL("/p" + std::to_string(i++)));
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->fSpec->fError, c.fError);
        EXPECT_EQ(content->fSpec->fStatus, 401);
        EXPECT_EQ(Body(content->fSpec) == "page", std::string(c.fBody) == "page");
        Release(content);
    }
    EXPECT_EQ(fServer.fRequests.size(), 5u) << "nothing was asked twice";
}

TEST_F(HTTPChannelTest, PartialCopyAsksForTheRest)
{
    const std::string whole(2000, 'w');
    // The first answer stops after 1000 of its 2000 bytes.
    fServer.Answer("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nAccept-Ranges: bytes\r\nETag: \"p\"\r\n"
                   "Content-Length: 2000\r\n\r\n" + whole.substr(0, 1000),
                   true);
    TContent* first = Load(fServer.URL("/big"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->fSpec->fFlags & TOVA_SPEC_ERROR);
    Release(first);
    ASSERT_EQ(fClass.fCache.fL1Cache.fCount, 1) << "the cut copy is kept for a range request";

    fServer.Answer("HTTP/1.1 206 Partial\r\nContent-Type: text/plain\r\nContent-Range: bytes 1000-1999/2000\r\n"
                   "Content-Length: 1000\r\n\r\n" + whole.substr(1000));
    TContent* second = Load(fServer.URL("/big"));
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(fServer.fRequests.size(), 2u);
    EXPECT_TRUE(::Has(fServer.fRequests[1], "Range: bytes=1000-")) << fServer.fRequests[1];
    EXPECT_TRUE(::Has(fServer.fRequests[1], "If-Range: \"p\""));
    EXPECT_EQ(second->fSpec->fStatus, 206);
    EXPECT_EQ(Body(second->fSpec), whole);
}

TEST_F(HTTPChannelTest, StaleDigestIsAnsweredWithoutAskingAgain)
{
    fClass.fAuthDialogEnabled = tova_true;
    fClass.fAuthDialog = AuthDialog;
    fServer.Answer(Response("401 Who", "WWW-Authenticate: Digest realm=\"d\", nonce=\"n1\", qop=\"auth\"\r\n", ""));
    fServer.Answer(Response("401 Who", "WWW-Authenticate: Digest realm=\"d\", nonce=\"n2\", qop=\"auth\", stale=TRUE\r\n", ""));
    fServer.Answer(Response("401 Who", "WWW-Authenticate: Digest realm=\"d\", nonce=\"n3\", stale=true\r\n", "no"));
    TContent* content = Load(fServer.URL("/digest"));
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(gAuth.fCalls, 1);
    EXPECT_EQ(gAuth.fScheme, TOVA_HTTP_AUTH_SCHEME_DIGEST);
    ASSERT_EQ(THTTPChannel_AuthAnswer(gAuth.fChannel, "u", "p"), TOVA_E_OK);
    gAuth.fChannel = nullptr;
    gAuth.fAnswer = -17;
    Run();
    ASSERT_EQ(fServer.fRequests.size(), 3u);
    EXPECT_NE(fServer.fRequests[1].find("nonce=\"n1\""), std::string::npos) << fServer.fRequests[1];
    EXPECT_NE(fServer.fRequests[2].find("nonce=\"n2\""), std::string::npos) << "the stale nonce is replaced";
    // A second stale answer to the same load goes to the dialog, which refuses here.
    EXPECT_EQ(gAuth.fCalls, 2);
    EXPECT_EQ(content->fSpec->fError, -17);
    EXPECT_EQ(content->fSpec->fStatus, 401);
}

TEST_F(HTTPChannelTest, PartialContentFromAnotherOffsetIsRefused)
{
    KeepCutCopy("/cut", "ETag: \"q\"\r\n");
    fServer.Answer("HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-19/20\r\nContent-Length: 20\r\n\r\n"
                   "0123456789abcdefghij");
    TContent* second = Load(fServer.URL("/cut"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->fSpec->fError, TOVA_HTTP_CHANNEL_E_NO_CACHE);
    Release(second);
    EXPECT_EQ(fClass.fCache.fL1Cache.fCount, 0) << "the copy that could not be continued is gone";
}

TEST_F(HTTPChannelTest, PartialCopyWithoutValidatorIsFetchedWhole)
{
    KeepCutCopy("/bare", "");
    fServer.Answer(Response("200 OK", "Content-Type: text/plain\r\n", "new version, whole"));
    TContent* second = Load(fServer.URL("/bare"));
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(fServer.fRequests.size(), 2u);
    EXPECT_EQ(fServer.fRequests[1].find("Range:"), std::string::npos) << fServer.fRequests[1];
    EXPECT_EQ(Body(second->fSpec), "new version, whole");
    Release(second);
    EXPECT_EQ(fClass.fCache.fL1Cache.fCount, 1);
    EXPECT_EQ(fClass.fCache.fL1Cache.fStickyTotalSize, 0);
}

TEST_F(HTTPChannelTest, RedirectDialogDecides)
{
    fClass.fRedirectDialogEnabled = tova_true;
    fClass.fRedirectDialog = RedirectDialog;
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accepted" : "refused");
        gDialogs = DialogCalls{};
        const std::string from = accept ? "/from-a" : "/from-r";
        fServer.Answer(Response("301 Moved", "Location: http://127.0.0.1:" + std::to_string(fServer.fPort) + "/to\r\n", "x"));
        if (accept)
            fServer.Answer(Response("200 OK", "", "arrived"));
        TContent* content = Load(fServer.URL(from));
        ASSERT_NE(content, nullptr);
        ASSERT_EQ(gDialogs.fRedirects, 1);
        EXPECT_EQ(gDialogs.fNewURL, fServer.URL("/to"));
        ASSERT_TRUE(Has(gDialogs.fChannel, iTHTTPChannel_IsWaitforRedirectDialog));
        if (accept) {
            TURLString to = URL(fServer.URL("/to").c_str());
            THTTPChannel_RedirectAnswer(gDialogs.fChannel, to);
            TFixedString_Delete(to);
        } else {
            THTTPChannel_RedirectRefused(gDialogs.fChannel);
        }
        gDialogs.fChannel = nullptr;
        Run();
        if (accept) {
            EXPECT_EQ(Body(content->fSpec), "arrived");
            EXPECT_EQ(content->fSpec->fError, 0);
        } else {
            EXPECT_EQ(content->fSpec->fError, TOVA_HTTP_CHANNEL_E_REDIRECT_REFUSED);
        }
        Release(content);
    }
    EXPECT_EQ(fServer.fRequests.size(), 3u);
}

TEST_F(HTTPChannelTest, ConnectConfirmationGatesTheRequest)
{
    fClass.fConnectConfirm = ConnectConfirm;
    gDialogs.fConnectAnswer = TOVA_E_WOULDBLOCK;
    fServer.Answer(Response("200 OK", "", "after yes"));
    TContent* waiting = Load(fServer.URL("/ask"));
    ASSERT_NE(waiting, nullptr);
    ASSERT_EQ(gDialogs.fConnects, 1);
    EXPECT_TRUE(fServer.fConnections.empty()) << "nothing is sent before the answer";
    THTTPChannel_ConnectAccepted(gDialogs.fChannel);
    gDialogs.fChannel = nullptr;
    Run();
    EXPECT_EQ(Body(waiting->fSpec), "after yes");
    EXPECT_EQ(gDialogs.fConnects, 1);

    gDialogs = DialogCalls{};
    gDialogs.fConnectAnswer = TOVA_E_WOULDBLOCK;
    TContent* refused = Load(fServer.URL("/no"));
    ASSERT_NE(refused, nullptr);
    THTTPChannel_ConnectRefused(gDialogs.fChannel);
    gDialogs.fChannel = nullptr;
    Run();
    EXPECT_EQ(refused->fSpec->fError, TOVA_HTTP_CHANNEL_E_REFUSED);

    gDialogs = DialogCalls{};
    gDialogs.fConnectAnswer = -1;
    TContent* denied = Load(fServer.URL("/denied"));
    ASSERT_NE(denied, nullptr);
    EXPECT_EQ(denied->fSpec->fError, TOVA_HTTP_CHANNEL_E_REFUSED);
    EXPECT_EQ(fServer.fRequests.size(), 1u);
}

TEST_F(HTTPChannelTest, RevalidateOnlyMissDeliversTheExpiredPage)
{
    for (uint32_t extra : {0u, TOVA_HTTP_CHANNEL_NO_ERROR_PAGE}) {
        SCOPED_TRACE(extra);
        TContent* content = Load(fServer.URL("/gone"), TOVA_HTTP_CHANNEL_MODE_CACHE_ONLY | 0x10000u | extra);
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(Body(content->fSpec), "<html><body>Content is expired.</body></html>");
        EXPECT_EQ(content->fSpec->fError, TOVA_HTTP_CHANNEL_E_NO_CACHE) << "the cache miss keeps its code";
        Release(content);
    }
    EXPECT_TRUE(fServer.fRequests.empty());
}

TEST_F(HTTPChannelTest, SilentServerTimesOut)
{
    // The wait for the answer runs on the timer the written request started.
    fClass.fHTTPStream.fWriteTimeout = 1000;
    TovaTestClock::Set(50);
    TContent* content = Load(fServer.URL("/slow"));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->fSpec->fError, TOVA_HTTP_E_WRITE_TIMEOUT);
    EXPECT_EQ(fClass.fStatistics.fHeaderTimeouts, 1);
    EXPECT_EQ(fClass.fStatistics.fFailures[0], 1) << "a code beyond -6 counts in the first slot";
    EXPECT_EQ(fClass.fStatistics.fSendTimeouts + fClass.fStatistics.fEntityTimeouts, 0);
    EXPECT_EQ(fServer.fRequests.size(), 1u);
}

TEST_F(HTTPChannelTest, StreamLimitHoldsLoadsBack)
{
    fClass.fMaxStreams = 1;
    fClass.fHeaderReceived = HeaderReceived;
    fServer.Answer(Response("200 OK", "", "one"));
    fServer.Answer(Response("200 OK", "", "two"));
    TContent* a = Open(fServer.URL("/1").c_str(), TOVA_CONTENT_CACHE_DEFAULT);
    TContent* b = Open(fServer.URL("/2").c_str(), TOVA_CONTENT_CACHE_DEFAULT);
    ASSERT_TRUE(a && b);
    fContents.push_back(a);
    fContents.push_back(b);
    int32_t most = 0;
    EXPECT_TRUE(StepUntil([&] {
        most = std::max(most, fClass.fHTTPStreams);
        return HubIdle();
    }));
    EXPECT_EQ(most, 1);
    EXPECT_EQ(Body(a->fSpec), "one");
    EXPECT_EQ(Body(b->fSpec), "two");
    EXPECT_EQ(gDialogs.fHeaders, 2);
}

TEST_F(HTTPChannelTest, DoNotCacheDropsTheCopy)
{
    fServer.Answer(Response("200 OK", "Content-Type: text/plain\r\n", "private"));
    TContent* content = Load(fServer.URL("/private"));
    ASSERT_NE(content, nullptr);
    TContentSpec_DoNotCache(content->fSpec);
    Release(content);
    EXPECT_EQ(fClass.fCache.fL1Cache.fCount, 0);
    EXPECT_EQ(fClass.fStatistics.fNotStored, 1);
}

TEST_F(HTTPChannelTest, AnswersThatAreNotKept)
{
    const struct {
        const char* fName;
        std::string fResponse;
    } cases[] = {
        {"not found", Response("404 Not Found", "Content-Type: text/plain\r\n", "missing")},
        {"empty", Response("200 OK", "Content-Type: text/plain\r\n", "")},
        {"no-store", Response("200 OK", "Content-Type: text/plain\r\nCache-Control: no-store\r\n", "secret")},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        fServer.Answer(c.fResponse);
        TContent* content = Load(fServer.URL("/n" + std::to_string(i++)));
        ASSERT_NE(content, nullptr);
        EXPECT_TRUE(content->fSpec->fFlags & TOVA_SPEC_DONE);
        EXPECT_FALSE(content->fSpec->fFlags & TOVA_SPEC_ERROR);
        Release(content);
        EXPECT_EQ(fClass.fCache.fL1Cache.fCount, 0);
    }
}

TEST_F(HTTPChannelTest, ValidatedCopyIsStuckWhileTheServerAnswers)
{
    fServer.Answer(Response("200 OK", "Content-Type: text/plain\r\nETag: \"s\"\r\n", "stuck"));
    Release(Load(fServer.URL("/s")));
    TContent* content = Open(fServer.URL("/s").c_str(), TOVA_CONTENT_CACHE_DEFAULT);
    ASSERT_NE(content, nullptr);
    fContents.push_back(content);
    ASSERT_TRUE(StepUntil([&] { return fServer.fRequests.size() == 2; }));
    EXPECT_GT(fClass.fCache.fL1Cache.fStickyTotalSize, 0) << "purging must spare the copy being validated";
    fServer.Reply("HTTP/1.1 304 Not Modified\r\n\r\n");
    Run();
    EXPECT_EQ(Body(content->fSpec), "stuck");
    EXPECT_EQ(fClass.fCache.fL1Cache.fStickyTotalSize, 0);
}

TEST_F(HTTPChannelTest, CopyWithoutValidatorsIsFetchedAgainUnstuck)
{
    fServer.Answer(Response("200 OK", "Content-Type: text/plain\r\n", "first"));
    fServer.Answer(Response("200 OK", "Content-Type: text/plain\r\n", "second"));
    Release(Load(fServer.URL("/plain")));
    TContent* content = Load(fServer.URL("/plain"));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(fServer.fRequests[1].find("If-"), std::string::npos);
    EXPECT_EQ(Body(content->fSpec), "second");
    EXPECT_EQ(fClass.fCache.fL1Cache.fStickyTotalSize, 0);
    Release(content);
    EXPECT_EQ(fClass.fCache.fL1Cache.fCount, 1);
}

TEST_F(HTTPChannelTest, RevalidationAnsweredWithAChallengeKeepsTheCopy)
{
    const struct {
        int32_t fStatus;
        const char* fChallenge;
    } cases[] = {{401, "WWW-Authenticate"}, {407, "Proxy-Authenticate"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fStatus);
        const std::string url = fServer.URL("/guarded" + std::to_string(c.fStatus));
        fServer.Answer(Response("200 OK", "Content-Type: text/plain\r\nETag: \"k\"\r\n", "keep me"));
        fServer.Answer(Response(std::to_string(c.fStatus) + " Who", std::string(c.fChallenge) + ": Basic realm=\"r\"\r\n", ""));
        Release(Load(url));
        TContent* content = Load(url);
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->fSpec->fStatus, c.fStatus);
        EXPECT_EQ(content->fSpec->fError, 0) << "the challenge was read from its own header";
        Release(content);
        EXPECT_EQ(fClass.fCache.fL1Cache.fCount, 1) << "the challenge neither replaced nor deleted the copy";
        EXPECT_EQ(fClass.fCache.fL1Cache.fStickyTotalSize, 0);
        THTTPCacheStore_ClearL1(&fClass.fCache);
    }
}

TEST_F(HTTPChannelTest, SourceWordFollowsTheStream)
{
    TContent* content = Open(fServer.URL("/steps").c_str(), TOVA_CONTENT_CACHE_DEFAULT);
    ASSERT_NE(content, nullptr);
    fContents.push_back(content);
    TContentSpec* spec = content->fSpec;
    ASSERT_TRUE(StepUntil([&] { return !fServer.fRequests.empty(); }));
    EXPECT_TRUE(StepUntil([&] { return spec->fSource == 3; })) << "waiting for the header";
    Steps();
    EXPECT_EQ(spec->fSource, 3);
    fServer.Reply("HTTP/1.1 200 OK\r\n");
    EXPECT_TRUE(StepUntil([&] { return spec->fSource == 4; })) << "receiving the header";
    Steps();
    EXPECT_EQ(spec->fSource, 4);
    fServer.Reply("Content-Length: 10\r\n\r\n01234");
    EXPECT_TRUE(StepUntil([&] { return spec->fSource == 5; })) << "receiving the body";
    Steps();
    EXPECT_EQ(spec->fSource, 5);
    fServer.Reply("56789");
    Run();
    EXPECT_EQ(spec->fSource, 6);
    EXPECT_EQ(Body(spec), "0123456789");
}

TEST_F(HTTPChannelTest, HTTPSGoesThroughTheSSLClass)
{
    TSSLLibrary ssl{};
    ASSERT_TRUE(SSL_Initialize(&ssl, 7));
    THTTPStreamPool* pool = &fClass.fHTTPStream.fPool;
    SSL_SetSocketProcs(&ssl, pool->fPeers.fRead, pool->fPeers.fWrite);
    pool->fSSLClass = &ssl;
    fServer.fRaw = true;
    const std::string url = "https://127.0.0.1:" + std::to_string(fServer.fPort) + "/s";
    TContent* content = Open(url.c_str(), TOVA_CONTENT_CACHE_DEFAULT);
    ASSERT_NE(content, nullptr);
    fContents.push_back(content);
    ASSERT_TRUE(StepUntil([&] { return fServer.fRawSeen; }));
    EXPECT_EQ(content->fSpec->fSource, 2) << "the handshake under way";
    const std::string& hello = fServer.fBuffers[0];
    EXPECT_TRUE(uint8_t(hello[0]) == 0x16 || (uint8_t(hello[0]) & 0x80)) << "a client hello";
    // A fatal alert: the handshake fails and the load with it.
    const std::string alert("\x15\x03\x01\x00\x02\x02\x28", 7);
    (void)send(fServer.fConnections[0], alert.data(), alert.size(), MSG_NOSIGNAL);
    Run();
    EXPECT_TRUE(content->fSpec->fFlags & TOVA_SPEC_ERROR);
    EXPECT_EQ(content->fSpec->fError, TOVA_HTTP_E_HANDSHAKE);
    Release(content);
    HTTPStream_CloseAllKeepAlive(&fClass.fHTTPStream);
    pool->fSSLClass = nullptr;
    SSL_Finalize(&ssl);
}

TEST_F(HTTPChannelTest, CacheDecisionTable)
{
    fServer.Answer(Response("200 OK", "Content-Type: text/plain\r\nCache-Control: max-age=600\r\n", "fresh"));
    Release(Load(fServer.URL("/t")));
    TURLString cached = URL(fServer.URL("/t").c_str());
    TURLString absent = URL(fServer.URL("/absent").c_str());
    TURLString secure = URL("https://127.0.0.1/t");
    fServer.Answer(Response("200 OK", "Content-Type: text/plain\r\n", "no expiry"));
    Release(Load(fServer.URL("/open")));
    TURLString open = URL(fServer.URL("/open").c_str());
    const struct {
        const char* fName;
        TURLString fURL;
        int32_t fMethod;
        uint32_t fMode;
        uint32_t fLookup;
        int32_t fAnswer;
    } cases[] = {
        {"reload", cached, TOVA_CONTENT_METHOD_GET, TOVA_HTTP_CHANNEL_MODE_RELOAD, 0, kHTTPCache_Fetch},
        {"https normal", secure, TOVA_CONTENT_METHOD_GET, TOVA_HTTP_CHANNEL_MODE_NORMAL, 0, kHTTPCache_Fetch},
        {"absent", absent, TOVA_CONTENT_METHOD_GET, TOVA_HTTP_CHANNEL_MODE_NORMAL, 0, kHTTPCache_Fetch},
        {"absent cache only", absent, TOVA_CONTENT_METHOD_GET, TOVA_HTTP_CHANNEL_MODE_CACHE_ONLY, 0, kHTTPCache_None},
        {"https absent cache only", secure, TOVA_CONTENT_METHOD_GET, TOVA_HTTP_CHANNEL_MODE_CACHE_ONLY, 0,
         kHTTPCache_None},
        {"fresh", cached, TOVA_CONTENT_METHOD_GET, TOVA_HTTP_CHANNEL_MODE_NORMAL, 0, kHTTPCache_Use},
        {"prefer", cached, TOVA_CONTENT_METHOD_GET, TOVA_HTTP_CHANNEL_MODE_PREFER_CACHE, 0, kHTTPCache_Use},
        {"no expiry normal", open, TOVA_CONTENT_METHOD_GET, TOVA_HTTP_CHANNEL_MODE_NORMAL, 0, kHTTPCache_Validate},
        {"no expiry prefer", open, TOVA_CONTENT_METHOD_GET, TOVA_HTTP_CHANNEL_MODE_PREFER_CACHE, 0, kHTTPCache_Use},
        {"skip lookup", cached, TOVA_CONTENT_METHOD_GET, TOVA_HTTP_CHANNEL_MODE_NORMAL, kHTTPLookup_Skip,
         kHTTPCache_Fetch},
        {"post of another key", cached, TOVA_CONTENT_METHOD_POST, TOVA_HTTP_CHANNEL_MODE_NORMAL, 0, kHTTPCache_Fetch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        int32_t kind = -1;
        EXPECT_EQ(THTTPChannel_CacheDecision(&fClass, c.fURL, c.fMethod, tova_vhandle_nil, c.fMode, c.fLookup, &kind),
                  c.fAnswer);
        const bool expires = c.fURL == cached && (c.fAnswer == kHTTPCache_Use || c.fAnswer == kHTTPCache_Validate);
        EXPECT_EQ(kind, expires ? TOVA_CONTENT_EXPIRE_TIME : 0);
    }
    // Past its expiry the copy is validated.
    TovaTestDate::Set(2009, 4, 1, 12, 10, 1);
    int32_t kind = 0;
    EXPECT_EQ(THTTPChannel_CacheDecision(&fClass, cached, TOVA_CONTENT_METHOD_GET, tova_vhandle_nil,
                                         TOVA_HTTP_CHANNEL_MODE_NORMAL, 0, &kind),
              kHTTPCache_Validate);
    // A copy a 304 confirmed serves normal loads without asking again.
    fClass.fCache.fL1Cache.fLast->fCore->fFlags |= TOVA_HTTP_CACHEINFO_VALIDATED;
    EXPECT_EQ(fClass.fCache.fL1Cache.fLast->fHead.fKey.fURL, open);
    EXPECT_EQ(THTTPChannel_CacheDecision(&fClass, open, TOVA_CONTENT_METHOD_GET, tova_vhandle_nil,
                                         TOVA_HTTP_CHANNEL_MODE_NORMAL, 0, &kind),
              kHTTPCache_Use);
    // A copy that must be revalidated, and one marked not to be stored: a
    // forced lookup takes them as they are.
    fServer.Answer(Response("200 OK", "Content-Type: text/plain\r\nCache-Control: no-cache\r\nETag: \"x\"\r\n", "check"));
    Release(Load(fServer.URL("/check")));
    TURLString check = URL(fServer.URL("/check").c_str());
    const struct {
        uint32_t fMode, fLookup;
        int32_t fAnswer;
    } revalidate[] = {
        {TOVA_HTTP_CHANNEL_MODE_PREFER_CACHE, 0, kHTTPCache_Validate},
        {TOVA_HTTP_CHANNEL_MODE_PREFER_CACHE, kHTTPLookup_Forced, kHTTPCache_Use},
    };
    for (const auto& c : revalidate) {
        SCOPED_TRACE(c.fLookup);
        EXPECT_EQ(THTTPChannel_CacheDecision(&fClass, check, TOVA_CONTENT_METHOD_GET, tova_vhandle_nil, c.fMode,
                                             c.fLookup, &kind),
                  c.fAnswer);
        EXPECT_EQ(kind, TOVA_CONTENT_EXPIRE_MUST_REVALIDATE);
    }
    fClass.fCache.fL1Cache.fLast->fCore->fFlags |= TOVA_CORESPEC_FLAG_NO_STORE;
    EXPECT_EQ(THTTPChannel_CacheDecision(&fClass, check, TOVA_CONTENT_METHOD_GET, tova_vhandle_nil,
                                         TOVA_HTTP_CHANNEL_MODE_PREFER_CACHE, 0, &kind),
              kHTTPCache_Fetch);
    EXPECT_EQ(THTTPChannel_CacheDecision(&fClass, check, TOVA_CONTENT_METHOD_GET, tova_vhandle_nil,
                                         TOVA_HTTP_CHANNEL_MODE_PREFER_CACHE, kHTTPLookup_Forced, &kind),
              kHTTPCache_Use);
    TFixedString_Delete(check);
    for (TURLString url : {cached, absent, secure, open})
        TFixedString_Delete(url);
}

TEST_F(HTTPChannelTest, LackOfMemoryDuringALoadLeavesNothing)
{
    fServer.fDefault = Response("200 OK", "Content-Type: text/plain\r\nETag: \"m\"\r\n", "body");
    const std::string url = fServer.URL("/mem");
    // A load that reports no error must hold all of its answer.
    bool wrong = false;
    Tova2FailEachAllocation(
        [&] {
            TURLString target = FixedString_NewCS(url.c_str());
            if (!target)
                return false;
            TContentRequest request;
            const int32_t made = TContentRequest_Setup(&request, &fHub, TOVA_HTTP_CHANNEL_MODE_RELOAD,
                                                       TOVA_CONTENT_METHOD_GET, tova_handle_nil, target, 0, nullptr);
            TFixedString_Delete(target);
            if (made != TOVA_E_OK)
                return false;
            TContent* content = nullptr;
            const int32_t opened = TContent_OpenForRequest(&fHub, &request, &content);
            TContentRequest_Clear(&request);
            if (opened != TOVA_E_OK || !content)
                return false;
            (void)StepUntil([&] { return HubIdle(); });
            const TContentCoreSpec* core = content->fSpec->fCore;
            const bool failed = (content->fSpec->fFlags & TOVA_SPEC_ERROR) != 0;
            wrong = !failed && !(Body(content->fSpec) == "body" && core->fHeader && core->fValidator[1] &&
                                 core->fMIMEType == TOVA_MIME_TEXT_PLAIN);
            TContent_Release(content);
            THTTPCacheStore_ClearL1(&fClass.fCache);
            HTTPStream_CloseAllKeepAlive(&fClass.fHTTPStream);
            return !failed;
        },
        [&] {
            EXPECT_EQ(fClass.fHTTPStreams, 0);
            EXPECT_EQ(fClass.fCache.fMemory.fCount, 0);
        },
        // A failure the load absorbs (a body block that could not shrink, a
        // copy the cache could not take) must leave the answer whole.
        [&] { EXPECT_FALSE(wrong); });
    EXPECT_FALSE(wrong);
}

TEST_F(HTTPChannelTest, LackOfMemoryAtOpenLeavesNothing)
{
    TContentRequest request;
    Request(&request, fServer.URL("/m").c_str(), TOVA_CONTENT_CACHE_DEFAULT);
    TContentSpec* spec = ContentSpec_Create(&fHub, &request);
    ASSERT_NE(spec, nullptr);
    TContentRequest_Clear(&request);
    Tova2FailEachAllocation(
        [&] {
            THTTPChannel* channel = THTTPChannel_Open(&fClass, spec, spec->fFlags);
            if (!channel)
                return false;
            THTTPChannel_Delete(channel, spec);
            return true;
        },
        [&] { EXPECT_EQ(fClass.fHTTPStreams, 0); });
    TContentSpec_ChangeRefCount(spec, -1, tova_false);
}

}  // namespace
