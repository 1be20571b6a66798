// HTTP channel on loopback through the content layer: a load kept in the
// cache and served from it, a 304 serving the copy, a resumed partial copy,
// redirects and their limit, a 401 answered with credentials, cache-only
// mode without a copy.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include "tova/libinet/content/tests/tova_content_test_support.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libssl/tests/tls_test_server.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova_test_date.h"
#include "tova/libtova/testing/tova_test_tcp.h"
#include "tova/libinet/http/tests/channel/script_server.h"

namespace {

// Passes of the client's loop a load is given: half a minute at the least,
// since a loaded machine may keep the server's thread from running for
// seconds, while a load that is done ends its loop at once.
constexpr int kPasses = 100000;

// The authentication dialog as a host raises it: the question is kept and
// answered from the progress loop, after the channel has begun to wait.
struct AuthQuestion {
    // The channel is kept by pointer, so it must still be alive when AnswerDialogs passes its
    // answer on.
    THTTPChannel* fChannel;
    int32_t fTarget;
    int32_t fScheme;
    std::string fChallenge;
    std::string fRealm;
    // A copy made by RaiseAuthDialog and owned by the question, or nil when no host was given. The
    // struct has no destructor, so whoever removes a question from the list deletes this string
    // first.
    TFixedString fHost;
    int32_t fPort;
};
// RaiseAuthDialog adds to this list while the channel class makes progress, and AnswerDialogs
// empties it between passes. It is global because the dialog procedure is a plain function; SetUp
// clears it so that no test meets the questions of another.
std::vector<AuthQuestion> gAuthQuestions;
int32_t gAuthAnswer = 0;  // what the dialog procedure returns

// Puts the question on the list with copies of its texts, so that it can be answered after this
// call has returned. An answer of 0 leaves the question standing and the channel waiting; another
// value takes the question back. The challenge and the realm go into std::string and must not be
// null, while the host may be nil.
int32_t RaiseAuthDialog(THTTPChannel* channel, int32_t target, int32_t scheme, const char* challenge,
                        const char* realm, TFixedString, TFixedString host, int32_t port, void*)
{
    gAuthQuestions.push_back(
        {channel, target, scheme, challenge, realm, host ? FixedString_NewFS(host) : tova_handle_nil, port});
    // With a nonzero answer the channel does not wait for a dialog, so the question must not stay
    // listed: AnswerDialogs would expect a waiting channel and hand it credentials. The host copy
    // is deleted before pop_back, which would lose the only pointer to it.
    if (gAuthAnswer != 0) {
        if (gAuthQuestions.back().fHost)
            TFixedString_Delete(gAuthQuestions.back().fHost);
        gAuthQuestions.pop_back();
    }
    return gAuthAnswer;
}

class HTTPChannelTest : public ContentTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first because fMIME, fSchemes and fClass, used below, are its
        // members.
        ContentTest::SetUp();
        TovaTestClock::Set(1);
        // The date stands still at noon, which makes the freshness of a copy predictable: an
        // answer with max-age=3600 stays fresh for the whole test, while one that expired at 11:00
        // the same day is stale from the start.
        TovaTestDate::Set(2009, 4, 1, 12, 0, 0);
        ASSERT_TRUE(HTTPChannel_Initialize(&fHTTP, &fMIME, &fSchemes));
        gAuthQuestions.clear();
        gAuthAnswer = 0;
        // The first three numbers bound the memory level of the cache. The file level gets -1 for
        // each of its limits here, and room of its own only in the tests that call UseFileLevel.
        int32_t l1[3] = {50, 1 << 20, 1 << 20}, l2[3] = {-1, -1, -1};
        THTTPCache_SetLimitSize(&fHTTP.fCache, &l1[0], &l1[1], &l1[2], &l2[0], &l2[1], &l2[2]);
        TContentClass_RegisterChannel(&fClass, TOVA_URLSCHEME_HTTP, &fHTTP.fBase);
    }
    void TearDown() override
    {
        // Contents go first and the loop then runs until idle, so that their channels have closed
        // before the content class and the HTTP class are finalized. The MIME table and the store
        // come last, since the HTTP class was initialized with a pointer to that table.
        for (TContent* c : fContents)
            TContent_Delete(c);
        // A test that had to finalize the classes itself sets these two flags, which keeps either
        // from being finalized a second time. SecurePageLoadsOverTLS does so because its TLS class
        // is a local variable.
        if (!fClassFinalized) {
            RunUntilIdle();
            TContentClass_Finalize(&fClass);
        }
        if (!fHTTPFinalized)
            HTTPChannel_Finalize(&fHTTP);
        MIMEInfo_Finalize(&fMIME);
        TTree_Finalize(&fStore);
        TovaTestClock::Set(0);
        // ContentTest::TearDown is passed over for the one beneath it: what that fixture set up
        // has been finalized above, in the order the HTTP class needs.
        TovaTankTest::TearDown();
    }
    // A load run to its end (the loop sleeps a little between idle passes).
    TContent* Load(const std::string& url, int32_t method = TOVA_CONTENT_METHOD_GET, uint32_t flags = 0,
                   const char* post = nullptr)
    {
        // Opens the content and drives the class until the done bit shows or the passes run out:
        // 100000 passes with a sleep of 300 microseconds make at least 30 seconds. Running out is
        // not reported here; it shows in what the test then expects of the content. A null result
        // means that the open itself failed.
        TContent* content = Open(url, method, flags, post);
        if (!content)
            return nullptr;
        // fContents owns the content from here on. A test that deletes it earlier must take it out
        // of the list too, or TearDown deletes it again.
        fContents.push_back(content);
        for (int i = 0; i < kPasses && !(TContent_CheckDone(content) & 1); ++i) {
            int32_t count = 0;
            TContentClass_Progress(&fClass, &count);
            // Answered after the pass and not from within the dialog procedure, so the channel has
            // returned to its waiting state by then.
            AnswerDialogs();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return content;
    }
    // The file level in the given fresh folder, with room for a few copies.
    void UseFileLevel(char* dir)
    {
        // mkdtemp writes the folder's name over the X's, so the argument has to be a writable
        // array, and the caller removes the folder. A failed assertion leaves only this helper;
        // callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(THTTPL2Cache_ChangeDir(&fHTTP.fCache.fL2, dir, int32_t(strlen(dir))), TOVA_E_OK);
        // One variable can serve for the three limits of the memory level, as they all get the
        // same -1; the file level gets 10 as its first limit and 1048576 for the other two.
        int32_t none = -1, l2[3] = {10, 1 << 20, 1 << 20};
        THTTPCache_SetLimitSize(&fHTTP.fCache, &none, &none, &none, &l2[0], &l2[1], &l2[2]);
    }
    // A load run to its end whose copy is to reach the file level when its channel closes.
    TContent* LoadPersisted(const std::string& url)
    {
        TContent* content = Open(url);
        if (!content)
            return nullptr;
        fContents.push_back(content);
        // The mark is set on the content's record after the open and before the first pass, so it
        // is in place when the answer arrives and when the channel closes.
        TContentSpec_Persist(TContent_ContentSpec(content));
        // The same loop as in Load but without AnswerDialogs: a page behind an authentication
        // challenge would wait here until the passes ran out.
        for (int i = 0; i < kPasses && !(TContent_CheckDone(content) & 1); ++i) {
            int32_t count = 0;
            TContentClass_Progress(&fClass, &count);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return content;
    }
    // Every request through the loopback proxy at the port.
    bool UseProxy(uint16_t port)
    {
        TFixedString host = FixedString_NewCS("127.0.0.1");
        // The port is given twice, so plain requests and the CONNECT of a secure page reach the
        // same scripted proxy. Setting the address is not enough by itself: the class flag below
        // turns the use of the proxy on.
        const bool set = HTTPStream_SetProxy(&fHTTP.fStreamClass, host, port, port, tova_vhandle_nil);
        TFixedString_Delete(host);
        fHTTP.fStreamClass.fFlags |= TOVA_HTTP_CLASS_USE_PROXY;
        return set;
    }
    // The authentication dialog raised by every challenge, answered with the user and password.
    void EnableAuthDialog(const char* user, const char* password)
    {
        // The names are read when a question is answered, not now, so a later call changes the
        // answers that follow. gAuthAnswer is left alone: a test that sets it to a nonzero value
        // still has its questions declined.
        fUser = user;
        fPassword = password;
        fHTTP.fFlags |= TOVA_HTTPCHANNEL_FLAG_AUTH_DIALOG;
        HTTPChannel_SetAuthDialogProc(&fHTTP, RaiseAuthDialog, nullptr);
    }
    void AnswerDialogs()
    {
        for (AuthQuestion& q : gAuthQuestions) {
            // A question on the list was raised with the answer 0, so its channel must be waiting
            // by now. Credentials handed to a channel that does not wait would test nothing.
            EXPECT_TRUE(THTTPChannel_IsWaitforAuthDialog(q.fChannel));
            // Mind the order of the arguments: the dialog procedure receives the target before the
            // scheme, while this call takes the scheme before the target. Both are int32_t, so a
            // swap would compile.
            THTTPChannel_SetUserPass(q.fChannel, q.fScheme, q.fTarget, q.fChallenge.c_str(), q.fRealm.c_str(),
                fUser.c_str(), fPassword.c_str(), q.fHost, q.fPort, fKeepUser ? tova_true : tova_false, tova_false);
            if (q.fHost)
                TFixedString_Delete(q.fHost);
            // Counts questions answered, not loads: a load asked twice adds two. Tests that run
            // several rows set it back to 0 for each.
            ++fAnswered;
        }
        gAuthQuestions.clear();
    }

    THTTPChannelClass fHTTP{};
    std::string fUser, fPassword;
    bool fKeepUser = false;  // the user's word on keeping the user name
    int fAnswered = 0;
    // The contents still to be deleted. TearDown deletes whatever is left, so a pointer in here
    // must not have been deleted already.
    std::vector<TContent*> fContents;
    bool fClassFinalized = false;
    bool fHTTPFinalized = false;
};

TEST_F(HTTPChannelTest, LoadIsKeptAndServedFromTheCache)
{
    ScriptServer server([](const std::string&) {
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nCache-Control: max-age=3600\r\n"
                           "Content-Length: 5\r\n\r\nhello");
    });
    TContent* first = Load(server.URL("/page"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Body(first), "hello");
    EXPECT_EQ(TContent_StatusCode(first), 200);
    // The first content is deleted and its channel allowed to close before the page is asked for
    // again; the second load is then a new one that can only take the body from the cache or the
    // network. The server's count of one request tells which it was.
    TContent_Delete(first);
    fContents.clear();
    RunUntilIdle();
    TContent* second = Load(server.URL("/page"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Body(second), "hello");
    EXPECT_EQ(server.Requests().size(), 1u) << "the second load came from the cache";
}

TEST_F(HTTPChannelTest, KeptLoadReachesTheFileLevel)
{
    char dir[] = "/tmp/nexasim-channel-XXXXXX";
    ASSERT_NO_FATAL_FAILURE(UseFileLevel(dir));
    ScriptServer server([](const std::string&) {
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\nkept");
    });
    TContent* content = LoadPersisted(server.URL("/keep"));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(Body(content), "kept");
    // The copy in use is written to the file level when its channel closes.
    for (TContent* c : fContents)
        TContent_Delete(c);
    // Emptied before the loop runs on, since its pointers are deleted now and TearDown would
    // delete them again.
    fContents.clear();
    RunUntilIdle();
    // One entry in the table and one file on disk: the first copy gets the number 1, which names
    // its file 00000001.dcf.
    EXPECT_EQ(fHTTP.fCache.fL2.fBase.fCount, 1);
    EXPECT_EQ(access((std::string(dir) + "/00000001.dcf").c_str(), F_OK), 0);
    // The file level is cleared before the folder is removed, because rmdir takes an empty folder
    // only.
    THTTPL2Cache_Clear(&fHTTP.fCache.fL2, tova_true);
    rmdir(dir);
}

// A content file cut short on disk (a crash while it was written, a full
// disk) can never be read back: the page must come from the network, not
// fail each time it is asked for.
class DamagedCopyTest : public HTTPChannelTest {
protected:
    // The page loaded once and kept in the file level only, its content file cut short.
    void KeepCutShortCopy(const std::string& url)
    {
        // UseFileLevel asserts inside a helper, and so does this function. The macro stops at each
        // level, so that no later step works on a folder or copy that was not made.
        ASSERT_NO_FATAL_FAILURE(UseFileLevel(fDir));
        TContent* first = LoadPersisted(url);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(Body(first), "kept");
        // The order matters. Closing the content writes the copy to the file level; clearing the
        // memory level then leaves the file as the only copy; and only then is the file cut. Cut
        // earlier, it could be written anew, and with the memory copy kept the damage would go
        // unnoticed.
        DropContents();
        THTTPCache_ClearL1(&fHTTP.fCache, tova_true);
        ASSERT_EQ(fHTTP.fCache.fL2.fBase.fCount, 1);
        // The file is shortened to 5 bytes and not removed, so the cache still lists a copy whose
        // content cannot be read back.
        ASSERT_EQ(truncate(File().c_str(), 5), 0);
    }
    void DropContents()
    {
        for (TContent* c : fContents)
            TContent_Delete(c);
        fContents.clear();
        RunUntilIdle();
    }
    // Valid only after UseFileLevel, which puts the real folder name into fDir. The number is 1
    // because these tests keep a single copy in a fresh folder.
    std::string File() const { return std::string(fDir) + "/00000001.dcf"; }
    void TearDown() override
    {
        // Contents are closed before the cache is cleared, as a copy may be written when its
        // channel closes. The two unlink calls take what the clearing may leave; their results are
        // ignored because either file may be gone already. The folder has to be empty for rmdir.
        DropContents();
        THTTPL2Cache_Clear(&fHTTP.fCache.fL2, tova_true);
        unlink(File().c_str());
        unlink((std::string(fDir) + "/cache.fat").c_str());
        rmdir(fDir);
        HTTPChannelTest::TearDown();
    }
    // An array and not a pointer to a literal, since mkdtemp changes it in place. Each test has a
    // fixture object of its own and so starts from the unchanged pattern.
    char fDir[32] = "/tmp/nexasim-channel-XXXXXX";
};

TEST_F(DamagedCopyTest, FreshCopyIsPassedByForTheNetwork)
{
    // With max-age=3600 the copy counts as fresh, so a readable one would have been served without
    // a request. Two requests therefore show that the damaged copy was found unreadable at the
    // open and the page fetched again.
    ScriptServer server([](const std::string&) {
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nCache-Control: max-age=3600\r\n"
                           "Content-Length: 4\r\n\r\nkept");
    });
    ASSERT_NO_FATAL_FAILURE(KeepCutShortCopy(server.URL("/keep")));
    TContent* second = Load(server.URL("/keep"));
    ASSERT_NE(second, nullptr) << "the load is made although its copy cannot be read";
    EXPECT_EQ(Body(second), "kept");
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(DamagedCopyTest, ConfirmedCopyFailsOnceAndIsDropped)
{
    // The server answers by validator: a request naming "v1" gets a 304 without a body, any other
    // the whole page. The three loads thus meet 200, 304 and 200, and the last one is possible
    // only if the copy and its tag have been forgotten.
    ScriptServer server([](const std::string& request) {
        if (request.find("If-None-Match: \"v1\"\r\n") != std::string::npos)
            return std::string("HTTP/1.1 304 Not Modified\r\n\r\n");
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nETag: \"v1\"\r\n"
                           "Cache-Control: must-revalidate\r\nContent-Length: 4\r\n\r\nkept");
    });
    // must-revalidate makes the second load ask the server before it uses the copy. That is what
    // sets this case apart from the fresh one: the request has already gone out with the validator
    // when the copy turns out to be unreadable, and a 304 brings no body to use instead.
    ASSERT_NO_FATAL_FAILURE(KeepCutShortCopy(server.URL("/doc")));
    TContent* second = Load(server.URL("/doc"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(TContent_ErrorCode(second), TOVA_E_HTTP_CACHE_NONE) << "the server confirmed a copy that is not there";
    DropContents();
    TContent* third = Load(server.URL("/doc"));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(Body(third), "kept") << "the unreadable copy went with the failed load";
    // Asserted and not merely expected, because the next line indexes the third request.
    ASSERT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(server.Requests()[2].find("If-None-Match"), std::string::npos);
}

TEST_F(HTTPChannelTest, NotModifiedServesTheCopy)
{
    // Atomic, as the handler runs on the server's thread and not on that of the test.
    std::atomic<int> served{0};
    ScriptServer server([&](const std::string& request) {
        if (served++ == 0)
            return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nETag: \"v1\"\r\n"
                               "Cache-Control: must-revalidate\r\nContent-Length: 4\r\n\r\ncopy");
        // A second request without the validator would get the body "new", and a cache that
        // answered without asking would leave only one request. The body "copy" together with two
        // requests leaves the 304 as the only explanation.
        return request.find("If-None-Match: \"v1\"\r\n") != std::string::npos
                   ? std::string("HTTP/1.1 304 Not Modified\r\n\r\n")
                   : std::string("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nnew");
    });
    TContent* first = Load(server.URL("/doc"));
    EXPECT_EQ(Body(first), "copy");
    TContent_Delete(first);
    fContents.clear();
    RunUntilIdle();
    TContent* second = Load(server.URL("/doc"));
    EXPECT_EQ(Body(second), "copy");
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_NE(server.Requests()[1].find("If-None-Match: \"v1\""), std::string::npos);
}

// "Not modified" stands for the copy its validator named; sent to a load that
// named none, it leaves no page at all, and the load says so as for any
// other answer without a body (no blank page told as a success).
TEST_F(HTTPChannelTest, ANotModifiedThatAnswersNoValidatorIsAnAnswerWithoutAPage)
{
    ScriptServer server([&](const std::string& request) {
        // The trailing space in the prefix ends the path, so only /kept itself matches. Its first
        // load gets a page with a tag and its second, which names the tag, falls through to the
        // 304. /never gets the 304 at once, with no copy for it to stand for.
        if (request.rfind("GET /kept ", 0) == 0 && request.find("If-None-Match: \"v1\"\r\n") == std::string::npos)
            return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nETag: \"v1\"\r\n"
                               "Cache-Control: must-revalidate\r\nContent-Length: 4\r\n\r\ncopy");
        return std::string("HTTP/1.1 304 Not Modified\r\nContent-Type: text/html\r\n\r\n");
    });
    const struct Row {
        const char* path;
        int loads;  // the last is judged
        const char* body;
        int32_t error;
    } rows[] = {{"/never", 1, "", TOVA_CONTENT_E_EMPTYSTATUS}, {"/kept", 2, "copy", 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        TContent* content = nullptr;
        for (int i = 0; i < r.loads; ++i) {
            // The content of the round before is deleted and taken off the list, and its channel
            // closed, before the page is loaded again. The last one stays listed, for the checks
            // and for TearDown.
            if (content) {
                TContent_Delete(content);
                fContents.pop_back();
                RunUntilIdle();
            }
            content = Load(server.URL(r.path));
            ASSERT_TRUE(content);
        }
        EXPECT_TRUE(TContent_CheckDone(content) & 1);
        EXPECT_EQ(Body(content), r.body);
        EXPECT_EQ(TContent_ErrorCode(content), r.error);
        EXPECT_EQ(TContent_IsError(content) != 0, r.error != 0);
    }
}

// "Reset content" asks the client to clear its form, not to show a page: its
// body goes nowhere.
TEST_F(HTTPChannelTest, AResetContentAnswersBodyIsDiscarded)
{
    ScriptServer server([](const std::string&) {
        // The answer is framed correctly and does carry 4 bytes, so they reach the channel and
        // have to be discarded there.
        return std::string("HTTP/1.1 205 Reset Content\r\nContent-Type: text/html\r\nContent-Length: 4\r\n\r\njunk");
    });
    TContent* content = Load(server.URL("/reset"));
    ASSERT_TRUE(content);
    EXPECT_TRUE(TContent_CheckDone(content) & 1);
    EXPECT_EQ(TContent_StatusCode(content), 205);
    EXPECT_EQ(Body(content).find("junk"), std::string::npos);
}

// The response procedure (the communication log's eye) hears every answer
// whose header came, also one whose redirect cannot be followed: the log
// then names the 3xx that failed the load instead of a status of 0.
TEST_F(HTTPChannelTest, TheResponseProcedureHearsAnAnswerWhoseRedirectFails)
{
    ScriptServer server([](const std::string& request) {
        // The path begins after the four characters of "GET " and runs to the next space: "GET
        // /port HTTP/1.1" gives "/port".
        const std::string path = request.substr(4, request.find(' ', 4) - 4);
        if (path == "/page")
            return std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        // Three locations that cannot be followed: an empty one, a file URL, and a port of 99999,
        // above the highest port 65535. Any other path is sent to /loop, which leads to itself
        // until the limit ends it.
        const std::string location = path == "/empty" ? ""
                                     : path == "/file" ? "file:///etc/hostname"
                                     : path == "/port" ? "http://127.0.0.1:99999/"
                                                       : "/loop";
        return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n";
    });
    struct Heard {
        int32_t status;
        int32_t result;
    };
    // Static because the lambda below has to turn into a plain function pointer and so can capture
    // nothing. It also outlives the test's body, which matters as the procedure stays installed
    // while TearDown closes the contents.
    static std::vector<Heard> heard;
    HTTPChannel_SetResponseProc(&fHTTP, [](THTTPChannel* channel, int32_t result, void*) {
        heard.push_back({channel->fStatusCode, result});
        // The result is handed back as it came, so listening does not change what the channel does
        // next.
        return result;
    }, nullptr);
    const struct Row {
        const char* path;
        int32_t error;
        int32_t heard;  // answers the procedure hears
        int32_t lastResult;
    } rows[] = {{"/page", 0, 1, 0},
                {"/empty", TOVA_E_HTTP_REDIRECT_FORMAT, 1, 3},
                {"/file", TOVA_E_HTTP_REDIRECT_FORMAT, 1, 3},
                {"/port", TOVA_E_HTTP_REDIRECT_FORMAT, 1, 3},
                {"/loop", TOVA_HTTPCHANNEL_E_REDIRECT_LIMIT, 31, 3}};
    // A redirect that fails is heard once, with its 302 and the result 3. /loop is heard 31 times:
    // the first answer and those of the 30 redirects followed; the last 302 is heard too, although
    // it is not followed. /page is heard once with the result 0.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        heard.clear();
        TContent* content = Load(server.URL(r.path));
        ASSERT_TRUE(content);
        EXPECT_EQ(TContent_ErrorCode(content), r.error);
        ASSERT_EQ(int32_t(heard.size()), r.heard);
        EXPECT_EQ(heard.back().status, r.error ? 302 : 200);
        EXPECT_EQ(heard.back().result, r.lastResult);
    }
}

TEST_F(HTTPChannelTest, PartialCopyIsResumedWithARange)
{
    ScriptServer server([](const std::string& request) {
        // The first answer promises 10 bytes, sends the 5 of "hello" and hangs up, which is what
        // the leading \x01 asks of ScriptServer. The load ends with a read error and leaves a
        // partial copy behind.
        if (request.find("Range: ") == std::string::npos)
            return std::string("\x01HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nETag: \"p1\"\r\n"
                               "Content-Type: text/plain\r\nContent-Length: 10\r\n\r\nhello");
        return std::string("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 5-9/10\r\nContent-Length: 5\r\n\r\n"
                           "world");
    });
    TContent* cut = Load(server.URL("/big"));
    EXPECT_EQ(TContent_ErrorCode(cut), TOVA_E_HTTP_TCP_READ);
    // The cut load has to be closed before the next one, so that its channel is done with the
    // partial copy.
    TContent_Delete(cut);
    fContents.clear();
    RunUntilIdle();
    TContent* resumed = Load(server.URL("/big"));
    EXPECT_EQ(Body(resumed), "helloworld");
    EXPECT_EQ(TContent_StatusCode(resumed), 206);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The copy holds bytes 0 to 4, so the request asks from byte 5 on. If-Range names the copy's
    // tag, which by HTTP makes a server with a changed page send the whole instead of a part that
    // does not fit.
    EXPECT_NE(requests[1].find("\r\nRange: bytes=5-\r\n"), std::string::npos) << requests[1];
    EXPECT_NE(requests[1].find("\r\nIf-Range: \"p1\"\r\n"), std::string::npos) << requests[1];
}

// A copy completed by a range is whole, however the range's body was framed:
// the next load takes it from the cache instead of asking for a range again.
TEST_F(HTTPChannelTest, ACopyCompletedByARangeIsServedWhole)
{
    const struct {
        const char* name;
        const char* framing;
        const char* body;
    } cases[] = {
        {"length", "Content-Length: 5\r\n", "world"},
        {"chunks", "Transfer-Encoding: chunked\r\n", "5\r\nworld\r\n0\r\n\r\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture by reference is sound because each row's server is destroyed at the end of
        // its own round, before the row goes away.
        ScriptServer server([&c](const std::string& request) {
            if (request.find("Range: ") == std::string::npos)
                return std::string("\x01HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nETag: \"p1\"\r\n"
                                   "Content-Type: text/plain\r\nContent-Length: 10\r\n\r\nhello");
            return std::string("HTTP/1.1 206 Partial Content\r\nAccept-Ranges: bytes\r\nETag: \"p1\"\r\n"
                               "Content-Range: bytes 5-9/10\r\n") +
                   c.framing + "\r\n" + c.body;
        });
        // A path of its own each time, so that no copy of the row before answers.
        const std::string url = server.URL("/big" + std::to_string(n++));
        // Both loads stay listed and are deleted together below: the cut one leaves "hello" and
        // the second completes it with the range.
        EXPECT_EQ(TContent_ErrorCode(Load(url)), TOVA_E_HTTP_TCP_READ);
        EXPECT_EQ(Body(Load(url)), "helloworld");
        for (TContent* content : fContents)
            TContent_Delete(content);
        fContents.clear();
        RunUntilIdle();
        // Asked for only after both earlier contents are closed, so the body has to come from the
        // finished copy. The server has heard two requests by then, the cut one and the range, and
        // must not hear a third.
        TContent* again = Load(url);
        EXPECT_EQ(Body(again), "helloworld");
        EXPECT_EQ(TContent_ErrorCode(again), 0);
        EXPECT_EQ(server.Requests().size(), 2u) << "the whole copy answers the third load";
        // Closed while this row's server still runs, before the next row starts another.
        for (TContent* content : fContents)
            TContent_Delete(content);
        fContents.clear();
        RunUntilIdle();
    }
}

TEST_F(HTTPChannelTest, RedirectsKeepOrDropTheBodyAndStopAtTheLimit)
{
    ScriptServer server([](const std::string& request) {
        const std::string path = Path(request);
        if (path == "/see-other")
            return std::string("HTTP/1.1 303 See Other\r\nLocation: /landing\r\nContent-Length: 0\r\n\r\n");
        if (path == "/temporary")
            return std::string("HTTP/1.1 307 Temporary Redirect\r\nLocation: /landing\r\nContent-Length: 0\r\n\r\n");
        if (path == "/to-file")
            return std::string("HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n");
        // "/loop" has five characters, so atoi reads the number after it: /loop0 leads to /loop1
        // and so on. As no URL comes twice, it is the count of redirects that ends the load and
        // not the return to a known address.
        if (path.rfind("/loop", 0) == 0)
            return "HTTP/1.1 302 Found\r\nLocation: /loop" + std::to_string(atoi(path.c_str() + 5) + 1) +
                   "\r\nContent-Length: 0\r\n\r\n";
        // The landing page answers with the method it was asked with, so the body of a load tells
        // how the redirect was followed.
        const std::string method = request.substr(0, request.find(' '));
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(method.size()) +
               "\r\n\r\n" + method;
    });
    // A 303 turns the POST into a GET, while a 307 repeats the method and the data.
    EXPECT_EQ(Body(Load(server.URL("/see-other"), TOVA_CONTENT_METHOD_POST, 0, "a=1")), "GET");
    EXPECT_EQ(Body(Load(server.URL("/temporary"), TOVA_CONTENT_METHOD_POST, 0, "a=1")), "POST");
    const std::vector<std::string> requests = server.Requests();
    // Two requests for each of the two redirected loads make at least four; the last of them is
    // the repeated POST to /landing. The list is a snapshot taken before the loop starts, so that
    // back() still means that request.
    ASSERT_GE(requests.size(), 4u);
    EXPECT_NE(requests.back().find("a=1"), std::string::npos) << "307 sends the body again";
    TContent* loop = Load(server.URL("/loop0"));
    EXPECT_EQ(TContent_ErrorCode(loop), TOVA_HTTPCHANNEL_E_REDIRECT_LIMIT);
    // The requests for /loop0 to /loop30 are 31. The answer to the last is the 31st redirect, at
    // which the load gives up.
    EXPECT_EQ(server.Requests().size(), requests.size() + 31) << "the 31st redirect is not followed";
    TContent* file = Load(server.URL("/to-file"));
    EXPECT_EQ(TContent_ErrorCode(file), TOVA_E_HTTP_REDIRECT_FORMAT) << "a server cannot send the load to a file";
}

// The request proc hears each request the channel's streams write, once:
// the POST and the request its redirect makes, each with its own text.
TEST_F(HTTPChannelTest, EachWrittenRequestIsToldOnce)
{
    ScriptServer server([](const std::string& request) {
        if (Path(request) == "/form")
            return std::string("HTTP/1.1 303 See Other\r\nLocation: /landing\r\nContent-Length: 0\r\n\r\n");
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok");
    });
    // Static for the sake of the lambda, which can capture nothing. It is cleared at once because
    // it would keep its entries if the test ran twice in one process.
    static std::vector<std::string> told;
    told.clear();
    HTTPChannel_SetRequestProc(&fHTTP, [](THTTPChannel* channel, void*) {
        // The request text is reached through a lock that lasts as long as this variable, so it is
        // copied out here, by its stated length. The suffix records whether post data was still
        // attached when the request was written.
        TovaLocked<const char, TString> text(channel->fStream->fRequest);
        told.push_back(std::string(text.get(), size_t(channel->fStream->fRequestLen)) + "|" +
                       (channel->fContentSpec->fPostData ? "body" : "none"));
    }, nullptr);
    EXPECT_EQ(Body(Load(server.URL("/form"), TOVA_CONTENT_METHOD_POST, 0, "a=1")), "ok");
    // The POST to /form and the GET to /landing, in this order. The second must have lost its
    // data, as a 303 is followed without a body.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].rfind("POST /form HTTP/1.1\r\n", 0), 0u) << told[0];
    EXPECT_NE(told[0].find("|body"), std::string::npos);
    EXPECT_EQ(told[1].rfind("GET /landing HTTP/1.1\r\n", 0), 0u) << told[1];
    EXPECT_NE(told[1].find("|none"), std::string::npos);
    HTTPChannel_SetRequestProc(&fHTTP, nullptr, nullptr);
}

TEST_F(HTTPChannelTest, ChallengeAnsweredThroughTheDialog)
{
    ScriptServer server(BasicAreaScript());
    // No dialog enabled: the challenge cannot be answered and the load fails.
    TContent* refused = Load(server.URL("/private/"));
    EXPECT_TRUE(TContent_CheckDone(refused) & 2);
    EXPECT_EQ(TContent_StatusCode(refused), 401);
    // Nobody can be asked, so the load fails with its own code; the status still tells the 401.
    EXPECT_EQ(TContent_ErrorCode(refused), TOVA_HTTPCHANNEL_E_AUTH_LIMIT) << "no further try can be made";

    // The user declines: the refusal is the content.
    gAuthAnswer = TOVA_HTTPCHANNEL_NO_CREDENTIALS;
    // The dialog is enabled now, but the procedure answers that there are no credentials. The
    // channel then delivers the body of the 401, which the server sends as "denied".
    EnableAuthDialog("user", "secret");
    EXPECT_EQ(Body(Load(server.URL("/private/"))), "denied");

    // From here on a question stays listed, and the loop in Load answers it with the user and
    // password given above.
    gAuthAnswer = 0;
    TContent* content = Load(server.URL("/private/"));
    EXPECT_EQ(Body(content), "in");
    EXPECT_EQ(TContent_StatusCode(content), 200);
    // The two loads before add nothing to either count: one could raise no dialog and in the other
    // the question was taken back.
    EXPECT_EQ(fAnswered, 1);
    EXPECT_EQ(fHTTP.fStatistics.fAuthRetry, 1);
}

// A server offering a scheme of its own first is answered through the Basic
// or Digest challenge it gives after it.
TEST_F(HTTPChannelTest, ABasicChallengeAfterAnotherSchemeIsAnswered)
{
    // The header that comes first names Negotiate; the Basic one follows on a line of its own. A
    // channel that looked at the first header alone would leave the question unasked and the count
    // of answers at 0.
    ScriptServer server(BasicAreaScript("WWW-Authenticate: Negotiate\r\nWWW-Authenticate: Basic realm=\"area\"\r\n"));
    gAuthAnswer = 0;
    EnableAuthDialog("user", "secret");
    EXPECT_EQ(Body(Load(server.URL("/private/"))), "in");
    EXPECT_EQ(fAnswered, 1);
}

// A Digest nonce the server calls stale is answered once with the kept
// credentials, without asking the user again; a second stale nonce of the
// same load goes to the user.
TEST_F(HTTPChannelTest, StaleDigestNonceIsAnsweredOnceWithoutAsking)
{
    struct Row {
        int stale;  // stale challenges in a row before the server lets the load in
        int questions;
        size_t requests;
    };
    for (const Row& row : {Row{1, 1, 3}, Row{2, 2, 4}}) {
        SCOPED_TRACE(row.stale);
        // The credentials of the row before are removed; otherwise the first request could carry
        // them and the count of questions would be wrong.
        THTTPAuthCache_RemoveEntries(&fHTTP.fStreamClass.fAuthCache, tova_handle_nil, -1, 3);
        fAnswered = 0;
        // The nonce that lets the load in is one past the number of stale ones: with stale at 1 it
        // is "n2". The closing quote belongs to the text, so that a longer nonce does not match.
        const std::string last = "nonce=\"n" + std::to_string(row.stale + 1) + "\"";
        ScriptServer server([&](const std::string& request) {
            if (request.find(last) != std::string::npos && request.find("username=\"user\"") != std::string::npos)
                return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nin");
            // The highest nonce found in the request, from 1 to 3, decides the next challenge:
            // none gives n1 without the stale mark, n1 gives n2 with stale=true, n2 gives n3
            // likewise.
            int sent = 0;  // the nonce the request answers, 0 for none
            for (int n = 1; n <= 3; ++n)
                if (request.find("nonce=\"n" + std::to_string(n) + "\"") != std::string::npos)
                    sent = n;
            return std::string("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"area\", nonce=\"n") +
                   std::to_string(sent + 1) + "\"" + (sent > 0 ? ", stale=true" : "") +
                   "\r\nContent-Length: 0\r\n\r\n";
        });
        EnableAuthDialog("user", "secret");
        EXPECT_EQ(Body(Load(server.URL("/private/"))), "in");
        // With one stale nonce the requests carry nothing, n1 and n2, which makes three, and the
        // user is asked once. With two, n2 is refused as well; the silent answer is used up, so
        // the user is asked again and a fourth request with n3 gets in.
        EXPECT_EQ(fAnswered, row.questions);
        EXPECT_EQ(server.Requests().size(), row.requests);
    }
}

// However long a challenge's texts, its realm is found and the user asked:
// a long nonce or list of protected places, or a long realm, is no refusal.
TEST_F(HTTPChannelTest, LongChallengesAreAnsweredThroughTheDialog)
{
    struct Row {
        const char* what;
        std::string realm;
        // One row has a nonce of 3000 characters, the other a realm of 600, so each long text is
        // tried beside a short one.
        std::string nonce;
    } rows[] = {{"long nonce", "area", std::string(3000, 'n')}, {"long realm", std::string(600, 'r'), "n1"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Both rows use the same user, so kept credentials are dropped for the question to be
        // raised again.
        THTTPAuthCache_RemoveEntries(&fHTTP.fStreamClass.fAuthCache, tova_handle_nil, -1, 3);
        fAnswered = 0;
        ScriptServer server([&](const std::string& request) {
            // The page is given only for the nonce in full. One cut short on its way through the
            // challenge or the kept credentials would not be found, and the load would be refused
            // again.
            if (request.find("nonce=\"" + row.nonce + "\"") != std::string::npos &&
                request.find("username=\"user\"") != std::string::npos)
                return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nin");
            return "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"" + row.realm + "\", nonce=\"" +
                   row.nonce + "\"\r\nContent-Length: 0\r\n\r\n";
        });
        EnableAuthDialog("user", "secret");
        TContent* content = Load(server.URL("/private/"));
        EXPECT_EQ(Body(content), "in");
        EXPECT_EQ(TContent_StatusCode(content), 200);
        EXPECT_EQ(fAnswered, 1);
    }
}

// The saved authentication block holds a user name only when the user
// said to keep it.
TEST_F(HTTPChannelTest, SavedBlockFollowsTheUsersWordOnTheUserName)
{
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        THTTPAuthCache* cache = &fHTTP.fStreamClass.fAuthCache;
        // Without this the second round would use the credentials of the first and raise no
        // question, so the new word on the user name would not be taken in.
        THTTPAuthCache_RemoveEntries(cache, tova_handle_nil, -1, 3);
        ScriptServer server([](const std::string& request) {
            if (request.find("Authorization: Basic dXNlcjpzZWNyZXQ=\r\n") == std::string::npos)
                return std::string("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"area\"\r\n"
                                   "Content-Length: 0\r\n\r\n");
            return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nin");
        });
        // Read by AnswerDialogs when it hands the credentials over, so it has to be set before the
        // load.
        fKeepUser = keep;
        EnableAuthDialog("user", "secret");
        EXPECT_EQ(Body(Load(server.URL("/private/"))), "in");
        // The first call has no buffer and gives the length the block needs; the second writes it.
        // An empty block would make the searches below pass without having looked at anything,
        // hence the assertion.
        std::string block(size_t(THTTPAuthCache_Serialize(cache, nullptr, 0, nullptr)), '\0');
        ASSERT_GT(block.size(), 0u);
        THTTPAuthCache_Serialize(cache, reinterpret_cast<uint8_t*>(block.data()), int32_t(block.size()), nullptr);
        // The comparison works both ways: the name has to be in the block when the user kept it
        // and absent when not.
        EXPECT_EQ(block.find("dXNlcg==") != std::string::npos, keep) << "the user name in Base64";
        EXPECT_EQ(block.find("secret"), std::string::npos);
    }
}

TEST_F(HTTPChannelTest, ProxyChallengeAnsweredWithCredentials)
{
    ScriptServer proxy([](const std::string& request) {
        if (request.find("Proxy-Authorization: Basic cDpxcQ==\r\n") == std::string::npos)
            return std::string("HTTP/1.1 407 Proxy Authentication Required\r\n"
                               "Proxy-Authenticate: Basic realm=\"gate\"\r\nContent-Length: 0\r\n\r\n");
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 7\r\n\r\nproxied");
    });
    // The host of the URL need not exist: the requests go to the proxy on loopback, which answers
    // them itself.
    ASSERT_TRUE(UseProxy(proxy.Port()));
    EnableAuthDialog("p", "qq");
    TContent* content = Load("http://www.example.test/page");
    EXPECT_EQ(fAnswered, 1);
    EXPECT_EQ(Body(content), "proxied");
    const std::vector<std::string> requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // A proxy is given the whole URL in the request line and not the path alone. The second
    // request is the one looked at, as it is the one that carries the credentials.
    EXPECT_EQ(requests[1].rfind("GET http://www.example.test/page HTTP/1.0\r\n", 0), 0u) << requests[1];
}

// The credentials a proxy asked for on CONNECT go with a CONNECT of their
// own: the secure page's request never reaches the proxy in plain text.
TEST_F(HTTPChannelTest, ProxyChallengeOnATunnelIsAnsweredWithANewConnect)
{
    ScriptServer proxy([](const std::string& request) {
        // Any request other than a CONNECT means that the page was asked for outside a tunnel; the
        // body "leaked" would show it in the content.
        if (request.rfind("CONNECT ", 0) != 0)
            return std::string("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nleaked");
        if (request.find("Proxy-Authorization: Basic cDpxcQ==\r\n") == std::string::npos)
            return std::string("HTTP/1.1 407 Proxy Authentication Required\r\n"
                               "Proxy-Authenticate: Basic realm=\"gate\"\r\nContent-Length: 0\r\n\r\n");
        // The CONNECT with credentials is refused with a 403 and the connection ended. No TLS is
        // needed that way, as the test is about the requests the proxy hears and not about a page.
        return std::string("\x01HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
    });
    // SetUp registers the channel class for plain HTTP only; without this the https URL would have
    // no channel.
    TContentClass_RegisterChannel(&fClass, TOVA_URLSCHEME_HTTPS, &fHTTP.fBase);
    ASSERT_TRUE(UseProxy(proxy.Port()));
    EnableAuthDialog("p", "qq");
    TContent* content = Load("https://www.example.test/secure");
    ASSERT_NE(content, nullptr);
    EXPECT_NE(Body(content), "leaked");
    EXPECT_EQ(fAnswered, 1);
    const std::vector<std::string> requests = proxy.Requests();
    // Exactly two requests, both a CONNECT: the one that was challenged and a new one with the
    // credentials. Port 443 is in it because the URL names none.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].rfind("CONNECT www.example.test:443 ", 0), 0u) << requests[1];
    EXPECT_NE(requests[1].find("Proxy-Authorization: Basic cDpxcQ==\r\n"), std::string::npos) << requests[1];
}

TEST_F(HTTPChannelTest, CacheOnlyWithoutACopyOpensNoStream)
{
    ScriptServer server([](const std::string&) { return std::string("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"); });
    TContent* content = Load(server.URL("/absent"), TOVA_CONTENT_METHOD_GET, 0x600);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(TContent_ErrorCode(content), TOVA_E_HTTP_CACHE_NONE);
    // The server's thread polls in steps of 10 milliseconds, so a stray connection gets 20
    // milliseconds to be accepted and counted before the count is expected to be 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(server.Connections(), 0);
}

TEST_F(HTTPChannelTest, SecurePageLoadsOverTLS)
{
    TSSLClass ssl{};
    ASSERT_TRUE(SSL_Initialize(&ssl, 1));
    // The stream pool points at a local variable, which is gone when TearDown runs. The rest of
    // the test is ordered around this: the pointer is taken back and everything that may use it is
    // finalized before the function returns.
    fHTTP.fStreamClass.fPool.fSSLClass = &ssl;
    TContentClass_RegisterChannel(&fClass, TOVA_URLSCHEME_HTTPS, &fHTTP.fBase);
    {
        TlsTestServer::Options options;
        options.fAnswer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n\r\nsecret";
        TlsTestServer server(options);
        // The server's own certificate file is added to the trusted ones, since no public
        // authority vouches for a test server on loopback.
        ASSERT_EQ(SSL_AddTrustPaths(&ssl, server.CertFile().c_str(), nullptr), TOVA_E_OK);
        TContent* content = Load("https://127.0.0.1:" + std::to_string(server.Port()) + "/secure");
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(Body(content), "secret") << "the page came over TLS";
        EXPECT_EQ(TContent_StatusCode(content), 200);
        EXPECT_NE(TContent_ContentSpec(content)->fCoreSpec->fServerCertList, nullptr)
            << "the server's chain is kept with the content";
        // The contents are closed while the server and the TLS class still exist, as they hold the
        // certificate chain and may hold an open connection.
        for (TContent* c : fContents)
            TContent_Delete(c);
        fContents.clear();
        RunUntilIdle();
    }
    fHTTP.fStreamClass.fPool.fSSLClass = nullptr;
    // The content class goes first, then the HTTP class, and the TLS class they used last. The
    // flags tell TearDown to leave the first two alone.
    TContentClass_Finalize(&fClass);
    fClassFinalized = true;
    HTTPChannel_Finalize(&fHTTP);
    fHTTPFinalized = true;
    SSL_Finalize(&ssl);
}

std::string gLog;
// Has the shape of printf, as the log procedure requires. Each message becomes one line of gLog,
// cut to 255 characters, and the added line end is what count() in the test below searches by. The
// value returned is the uncut length that vsnprintf gives.
int CollectLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char line[256];
    const int n = vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    gLog += std::string(line) + "\n";
    return n;
}

TEST_F(HTTPChannelTest, StatisticsCountWhatTheLoadsMet)
{
    ScriptServer server([](const std::string& request) {
        const std::string path = Path(request);
        if (path == "/moved")
            return std::string("HTTP/1.1 302 Found\r\nLocation: /page\r\nContent-Length: 0\r\n\r\n");
        if (path == "/private" && request.find("Authorization: ") == std::string::npos)
            return std::string("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"area\"\r\n"
                               "Content-Length: 0\r\n\r\n");
        if (path == "/cut")
            return std::string("\x01HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nETag: \"c\"\r\n"
                               "Content-Type: text/plain\r\nContent-Length: 10\r\n\r\nhalf");
        // An empty reply puts nothing on the wire and leaves the connection open, so the channel
        // waits for a header that does not come.
        if (path == "/silent")
            return std::string();
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nCache-Control: max-age=3600\r\n"
                           "Content-Length: 2\r\n\r\nok");
    });
    EnableAuthDialog("u", "p");
    gLog.clear();
    HTTPChannel_SetLogProc(&fHTTP, CollectLog);
    // The loads build on one another: the first /page leaves the copy that the second one and the
    // target of /moved are served from. Putting another load between them, or changing their
    // order, changes the counts below.
    EXPECT_EQ(Body(Load(server.URL("/page"))), "ok");
    EXPECT_EQ(Body(Load(server.URL("/page"))), "ok");   // from the cache
    EXPECT_EQ(Body(Load(server.URL("/moved"))), "ok");  // a redirect, then the cached copy
    EXPECT_EQ(Body(Load(server.URL("/private"))), "ok");
    EXPECT_EQ(TContent_ErrorCode(Load(server.URL("/cut"))), TOVA_E_HTTP_TCP_READ);
    // The server never answers: the header time-out runs out.
    fHTTP.fStreamClass.fTimeout[1] = fHTTP.fStreamClass.fTimeout[2] = 50;
    // The shortened time-outs stay in force for later loads as well, so this load is the last.
    EXPECT_EQ(TContent_ErrorCode(Load(server.URL("/silent"))), TOVA_E_HTTP_REQTIMEDOUT);

    const THTTPChannelStatistics& counts = fHTTP.fStatistics;
    // Two for the loads of /page, two for /moved and its target, two for /private and its retry,
    // and one each for /cut and /silent make 8.
    EXPECT_EQ(counts.fChannel, 8) << "the redirect's target and the retry opened channels of their own";
    // The second /page and the target of /moved.
    EXPECT_EQ(counts.fCacheHits, 2);
    EXPECT_EQ(counts.fRedirect, 1);
    EXPECT_EQ(counts.fAuthRetry, 1);
    EXPECT_EQ(counts.fStreamErrors[0], 2) << "the cut body and the time-out";
    EXPECT_EQ(counts.fTimeouts[TOVA_HTTPCHANNEL_TIMEOUT_SENDING], 0);
    EXPECT_EQ(counts.fTimeouts[TOVA_HTTPCHANNEL_TIMEOUT_HEADER], 1);
    EXPECT_EQ(counts.fTimeouts[TOVA_HTTPCHANNEL_TIMEOUT_ENTITY], 0);
    EXPECT_EQ(counts.fPartialContents, 1);
    // Counts the messages that end in the given text, because the line end is part of what is
    // searched for. A longer message that goes on after the text is not counted.
    auto count = [](const std::string& line) {
        size_t n = 0;
        for (size_t at = gLog.find(line + "\n"); at != std::string::npos; at = gLog.find(line + "\n", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("GET CONTENT FROM CACHE"), 2u) << gLog;
    EXPECT_EQ(count("TIMEOUT RECEIVING RESPONSE HEADER"), 1u);
    EXPECT_EQ(count("---- Redirection ----"), 1u);
    EXPECT_EQ(count("---- Authentication (Basic) ----"), 1u);

    // The debug text is emptied first, so that what is read back comes from the dump alone.
    TovaClearDebugText();
    HTTPChannel_DumpStatistics(&fHTTP);
    const std::string dump = TovaDebugText();
    for (const char* line : {"**** HTTP CHANNEL STATISTIC begin ****", "Channel         = 8", "Cache Hits      = 2",
             "Redirect        = 1", "AuthRetry       = 1", "\tcode  0          = 2", "\tReceiving Header = 1",
             "PartialContents = 1", "**** HTTP CHANNEL STATISTIC end ****"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << " in\n" << dump;
    EXPECT_EQ(dump.find("code -"), std::string::npos) << "only the codes that occurred are listed";
}

// The class's cache decision for copies of several kinds, by mode and bits,
// and the operator's find procedure in the way of the open.
TEST_F(HTTPChannelTest, CacheCheckFollowsTheCopyAndTheMode)
{
    ScriptServer server([](const std::string& request) {
        const std::string path = Path(request);
        // Four kinds of copy: fresh for an hour, to be revalidated each time, not to be used
        // without asking, and stale since 11:00 by a clock that stands at noon. The last three
        // carry a tag, so that a request can be answered with a 304.
        std::string caching = "Cache-Control: max-age=3600\r\n";
        if (path == "/must")
            caching = "Cache-Control: must-revalidate\r\nETag: \"m\"\r\n";
        else if (path == "/nocache")
            caching = "Cache-Control: no-cache\r\nETag: \"n\"\r\n";
        else if (path == "/stale")
            caching = "Expires: Wed, 01 Apr 2009 11:00:00 GMT\r\nETag: \"s\"\r\n";
        if (request.find("If-None-Match: ") != std::string::npos)
            return std::string("HTTP/1.1 304 Not Modified\r\n\r\n");
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n" + caching + "Content-Length: 2\r\n\r\nok";
    });
    int32_t request_id = 0;
    for (const char* path : {"/fresh", "/must", "/nocache", "/stale"}) {
        TContent* content = Load(server.URL(path));
        ASSERT_EQ(Body(content), "ok") << path;
        request_id = TContent_ContentSpec(content)->fRequestID;
    }
    // The pages are closed and their copies stay in the cache, where the questions below find
    // them.
    for (TContent* c : fContents)
        TContent_Delete(c);
    fContents.clear();
    RunUntilIdle();

    constexpr uint32_t kHistory = TOVA_HTTPCHANNEL_CHECK_HISTORY | TOVA_HTTPCHANNEL_CHECK_ALIAS;
    struct Case {
        const char* path;
        uint32_t mode;
        uint32_t bits;
        int32_t answer;
    };
    const Case cases[] = {
        {"/fresh", 0, 0, TOVA_HTTPCHANNEL_CACHE_USE},
        {"/fresh", TOVA_CONTENT_CACHEMODE_BYPASS, 0, TOVA_HTTPCHANNEL_CACHE_LOAD},  // reload
        {"/fresh", TOVA_CONTENT_CACHEMODE_BYPASS2, 0, TOVA_HTTPCHANNEL_CACHE_LOAD},  // never cached
        {"/fresh", TOVA_CONTENT_CACHEMODE_REVALIDATE, 0, TOVA_HTTPCHANNEL_CACHE_REVALIDATE},
        {"/fresh", 0, TOVA_HTTPCHANNEL_CHECK_SKIP, TOVA_HTTPCHANNEL_CACHE_LOAD},
        {"/fresh", TOVA_CONTENT_CACHEMODE_CACHEONLY, TOVA_HTTPCHANNEL_CHECK_SKIP, TOVA_HTTPCHANNEL_CACHE_NONE},
        {"/must", 0, 0, TOVA_HTTPCHANNEL_CACHE_REVALIDATE},
        // must-revalidate before preferring the cache; a move in the history takes the copy
        {"/must", TOVA_CONTENT_CACHEMODE_PREFERCACHE, 0, TOVA_HTTPCHANNEL_CACHE_REVALIDATE},
        {"/must", TOVA_CONTENT_CACHEMODE_PREFERCACHE, kHistory, TOVA_HTTPCHANNEL_CACHE_USE},
        {"/must", TOVA_CONTENT_CACHEMODE_CACHEONLY, 0, TOVA_HTTPCHANNEL_CACHE_USE},
        {"/nocache", 0, 0, TOVA_HTTPCHANNEL_CACHE_LOAD},
        {"/nocache", TOVA_CONTENT_CACHEMODE_CACHEONLY, 0, TOVA_HTTPCHANNEL_CACHE_USE},
        {"/stale", 0, 0, TOVA_HTTPCHANNEL_CACHE_REVALIDATE},
        {"/stale", TOVA_CONTENT_CACHEMODE_PREFERCACHE, 0, TOVA_HTTPCHANNEL_CACHE_USE},
        {"/stale", TOVA_CONTENT_CACHEMODE_DEFAULT, 0, TOVA_HTTPCHANNEL_CACHE_REVALIDATE},  // not confirmed yet
        {"/missing", 0, 0, TOVA_HTTPCHANNEL_CACHE_LOAD},
        {"/missing", TOVA_CONTENT_CACHEMODE_CACHEONLY, 0, TOVA_HTTPCHANNEL_CACHE_NONE},
    };
    // The cache-only rows show the pattern: where another mode would load, the answer becomes
    // "none" if no copy may be used, and a copy that would need the server first is used as it is.
    // /nocache changes from load to use in this way, and /missing from load to none.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " mode " + std::to_string(c.mode) + " bits " + std::to_string(c.bits));
        TURLString url = URL(server.URL(c.path));
        // Starts at -1, a value no row expects, so a call that leaves it unset is noticed.
        int32_t type = -1;
        // The decision is asked for directly from the class's procedure. No content is opened, so
        // the table leaves the copies as the loads above made them.
        EXPECT_EQ(fHTTP.fBase.fCheckCache(&fHTTP.fBase, url, TOVA_CONTENT_METHOD_GET, nullptr, request_id, c.mode,
                      c.bits, &type),
            c.answer);
        // The level is reported only when the copy has a part in the answer. For a load it is 0
        // even where a copy exists, as with /fresh and the bypass modes.
        const bool copy = c.answer == TOVA_HTTPCHANNEL_CACHE_USE || c.answer == TOVA_HTTPCHANNEL_CACHE_REVALIDATE;
        EXPECT_EQ(type, copy ? int32_t(TOVA_HTTP_CACHE_TYPE_L1) : 0);
        TFixedString_Delete(url);
    }

    // A copy the server confirmed with a 304 serves the default mode as it is.
    EXPECT_EQ(Body(Load(server.URL("/stale"))), "ok");
    // The load was answered with a 304, not from the cache alone; this is the confirmation that
    // changes the answer for the same copy from "revalidate" in the table above to "use" below.
    EXPECT_NE(server.Requests().back().find("If-None-Match: \"s\""), std::string::npos);
    TURLString stale = URL(server.URL("/stale"));
    int32_t type = 0;
    EXPECT_EQ(fHTTP.fBase.fCheckCache(&fHTTP.fBase, stale, TOVA_CONTENT_METHOD_GET, nullptr, request_id, 0x400, 0,
                  &type),
        TOVA_HTTPCHANNEL_CACHE_USE);
    EXPECT_EQ(fHTTP.fBase.fCheckCache(&fHTTP.fBase, stale, TOVA_CONTENT_METHOD_GET, nullptr, request_id, 0, 0, &type),
        TOVA_HTTPCHANNEL_CACHE_REVALIDATE)
        << "the normal mode still goes by the expiry";
    TFixedString_Delete(stale);

    // The operator's find procedure decides what the channel finds.
    static int asked;
    asked = 0;
    // The procedure takes the place of the class's own lookup and reports that nothing was found.
    // The counter is static because the lambda must turn into a plain function pointer.
    fHTTP.fCacheProcs.fFind = [](THTTPChannelClass*, THTTPCacheKey*, tova_bool, int32_t*,
                                  THTTPCacheItem** out_item) -> tova_bool {
        ++asked;
        *out_item = nullptr;
        return tova_false;
    };
    const size_t before = server.Requests().size();
    EXPECT_EQ(Body(Load(server.URL("/fresh"))), "ok");
    EXPECT_EQ(asked, 1);
    // /fresh still has a valid copy in the cache, so only the procedure's word can have caused
    // this request.
    EXPECT_EQ(server.Requests().size(), before + 1) << "nothing found: the copy is loaded anew";
}

// A 206 that is not the rest of the copy (another range, another entity) is
// never appended: the copy is dropped and the next load takes the whole.
TEST_F(HTTPChannelTest, RangeThatDoesNotContinueTheCopyDropsIt)
{
    const struct {
        const char* name;
        const char* range_reply;
    } cases[] = {
        {"another range", "HTTP/1.1 206 Partial Content\r\nETag: \"p1\"\r\nContent-Range: bytes 3-9/10\r\n"
                          "Content-Length: 7\r\n\r\nloworld"},
        {"another entity", "HTTP/1.1 206 Partial Content\r\nETag: \"p2\"\r\nContent-Range: bytes 5-9/10\r\n"
                           "Content-Length: 5\r\n\r\nWORLD"},
        {"another length", "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 5-9/12\r\n"
                           "Content-Length: 5\r\n\r\nworld"},
    };
    // The copy holds bytes 0 to 4 of 10 under the tag "p1". The rows differ from it in one point
    // each: a start at 3, which appended would give "helloloworld"; the tag "p2"; and a total of
    // 12.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> served{0};
        ScriptServer server([&](const std::string& request) {
            // Only the very first request gets the cut answer. Later ones are told apart by their
            // Range header, so the reload after the copy was dropped can succeed.
            const int n = served++;
            if (n == 0)
                return std::string("\x01HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nETag: \"p1\"\r\n"
                                   "Content-Type: text/plain\r\nContent-Length: 10\r\n\r\nhello");
            if (request.find("Range: ") != std::string::npos)
                return std::string(c.range_reply);
            return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n\r\nhelloworld");
        });
        EXPECT_EQ(TContent_ErrorCode(Load(server.URL("/big"))), TOVA_E_HTTP_TCP_READ);
        TContent* mismatched = Load(server.URL("/big"));
        EXPECT_EQ(TContent_ErrorCode(mismatched), TOVA_E_HTTP_CACHE_NONE);
        // The other entity's bytes are in capitals, so that they cannot be taken for the rest of
        // the first one.
        EXPECT_EQ(Body(mismatched).find("WORLD"), std::string::npos);
        for (TContent* content : fContents)
            TContent_Delete(content);
        // The failed load is closed before the page is asked for again; the third request must
        // then carry no Range and bring the whole page.
        fContents.clear();
        RunUntilIdle();
        EXPECT_EQ(Body(Load(server.URL("/big"))), "helloworld");
        const std::vector<std::string> requests = server.Requests();
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[2].find("Range: "), std::string::npos) << "the dropped copy is not resumed again";
        for (TContent* content : fContents)
            TContent_Delete(content);
        fContents.clear();
        RunUntilIdle();
    }
}

}  // namespace

namespace {

// The connect and redirect dialogs: the load waits until the host answers.
struct DialogAnswers {
    // Channels whose question is open, added by the dialog procedures and answered from the test's
    // loop. The test empties the lists after answering, so that no channel gets two answers.
    std::vector<THTTPChannel*> fConnect;
    std::vector<THTTPChannel*> fRedirect;
    // The target of the last redirect asked about, copied as text because the answer is given
    // after the procedure has returned.
    std::string fLocation;
};
// Global because the dialog procedures are lambdas without captures. Each test that uses it
// empties it first.
DialogAnswers gDialogs;

TEST_F(HTTPChannelTest, LoadsWaitForTheConnectAndRedirectDialogs)
{
    ScriptServer server([](const std::string& request) {
        if (Path(request) == "/moved")
            return std::string("HTTP/1.1 302 Found\r\nLocation: /landing\r\nContent-Length: 0\r\n\r\n");
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 7\r\n\r\nlanding");
    });
    gDialogs = {};
    HTTPChannel_SetConnectDialogProc(&fHTTP,
        [](THTTPChannel* channel, TFixedString, int32_t, TPostData*, void*) -> int32_t {
            gDialogs.fConnect.push_back(channel);
            return TOVA_HTTPCHANNEL_DIALOG_RAISED;
        },
        nullptr);
    // Refused at the connect dialog: no request goes out.
    TContent* refused = Open(server.URL("/page"));
    fContents.push_back(refused);
    // A few passes are enough, as the question comes before any traffic and nothing has to arrive
    // from the server. That it was raised once in five passes shows that a waiting channel does
    // not ask again.
    for (int i = 0; i < 5; ++i) {
        int32_t count = 0;
        TContentClass_Progress(&fClass, &count);
    }
    ASSERT_EQ(gDialogs.fConnect.size(), 1u);
    EXPECT_TRUE(THTTPChannel_IsWaitforConnectDialog(gDialogs.fConnect[0]));
    EXPECT_FALSE(TContent_CheckDone(refused) & 1) << "the load waits for the answer";
    THTTPChannel_RejectConnect(gDialogs.fConnect[0]);
    RunUntilIdle();
    EXPECT_EQ(TContent_ErrorCode(refused), TOVA_HTTPCHANNEL_E_CONNECT_REFUSED);
    // The question precedes the connection: a refusal leaves the server without even a connection,
    // not merely without a request.
    EXPECT_EQ(server.Connections(), 0);

    // Accepted, then a redirect asked about and accepted.
    fHTTP.fFlags |= TOVA_HTTPCHANNEL_FLAG_REDIRECT_DIALOG;
    HTTPChannel_SetRedirectDialogProc(&fHTTP,
        [](THTTPChannel* channel, int32_t status, uint32_t, int32_t, TFixedString, TFixedString location,
            void*) -> int32_t {
            EXPECT_EQ(status, 302);
            // The wrapper gives the text together with its length, and the text is copied by that
            // length.
            const HTTPFixedText text(location);
            gDialogs.fLocation.assign(text.text(), size_t(text.length()));
            gDialogs.fRedirect.push_back(channel);
            return 0;
        },
        nullptr);
    TContent* moved = Open(server.URL("/moved"));
    fContents.push_back(moved);
    for (int i = 0; i < kPasses && !(TContent_CheckDone(moved) & 1); ++i) {
        int32_t count = 0;
        TContentClass_Progress(&fClass, &count);
        for (THTTPChannel* c : gDialogs.fConnect)
            if (THTTPChannel_IsWaitforConnectDialog(c))
                THTTPChannel_AcceptConnect(c);
        gDialogs.fConnect.clear();
        // The redirect is answered from the loop and not from within its procedure, which has only
        // noted the channel. The answer names the method and the target again; here they are a GET
        // and the location the procedure was told.
        for (THTTPChannel* c : gDialogs.fRedirect) {
            TFixedString target = FixedString_NewSS(gDialogs.fLocation.data(), int32_t(gDialogs.fLocation.size()));
            THTTPChannel_AcceptRedirect(c, TOVA_CONTENT_METHOD_GET, target);
            TFixedString_Delete(target);
        }
        gDialogs.fRedirect.clear();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_EQ(Body(moved), "landing");
    // The server sent the relative "/landing"; the procedure is given the location already
    // resolved against the page's URL.
    EXPECT_EQ(gDialogs.fLocation, server.URL("/landing"));

    // A redirect the user declines fails with its own code.
    HTTPChannel_SetConnectDialogProc(&fHTTP, nullptr, nullptr);
    // The connect question is switched off so that only the redirect is asked about. The flag that
    // raises the redirect question is still set from the part above.
    HTTPChannel_SetRedirectDialogProc(&fHTTP,
        [](THTTPChannel* channel, int32_t, uint32_t, int32_t, TFixedString, TFixedString, void*) -> int32_t {
            gDialogs.fRedirect.push_back(channel);
            return 0;
        },
        nullptr);
    TContent* declined = Open(server.URL("/moved"));
    fContents.push_back(declined);
    for (int i = 0; i < kPasses && !(TContent_CheckDone(declined) & 1); ++i) {
        int32_t count = 0;
        TContentClass_Progress(&fClass, &count);
        // Declined as soon as it is asked. The load then ends, which is what the loop's condition
        // waits for.
        for (THTTPChannel* c : gDialogs.fRedirect)
            THTTPChannel_RejectRedirect(c);
        gDialogs.fRedirect.clear();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_EQ(TContent_ErrorCode(declined), TOVA_E_HTTP_REDIRECT_CANCELED);
}

// A POST answered 303 and let through the redirect question drops its data;
// stopped before it goes on, its load record stays listed under that form.
// The same form sent again is looked up among the listed records and must
// not meet the data that went.
TEST_F(HTTPChannelTest, AFormSentAgainAfterAStoppedRedirectLoadsOnItsOwn)
{
    ScriptServer server([](const std::string& request) {
        if (Path(request) == "/form")
            return std::string("HTTP/1.1 303 See Other\r\nLocation: /landing\r\nContent-Length: 0\r\n\r\n");
        // The landing page answers with the method of its request, so a body of "GET" shows that
        // the 303 was followed to the end.
        const std::string method = request.substr(0, request.find(' '));
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(method.size()) +
               "\r\n\r\n" + method;
    });
    gDialogs = {};
    fHTTP.fFlags |= TOVA_HTTPCHANNEL_FLAG_REDIRECT_DIALOG;
    HTTPChannel_SetRedirectDialogProc(&fHTTP,
        [](THTTPChannel* channel, int32_t, uint32_t, int32_t, TFixedString, TFixedString location, void*) -> int32_t {
            const HTTPFixedText text(location);
            gDialogs.fLocation.assign(text.text(), size_t(text.length()));
            gDialogs.fRedirect.push_back(channel);
            return 0;
        },
        nullptr);
    // Freed data left as it was is compared as the form it held.
    tova_std_memory_debug_set_fill_freed(tova_false);
    TContent* first = Open(server.URL("/form"), TOVA_CONTENT_METHOD_POST, 0, "a=1");
    ASSERT_NE(first, nullptr);
    fContents.push_back(first);
    // This loop waits for the question and not for the end of the load: the load cannot end while
    // its redirect is unanswered.
    for (int i = 0; i < kPasses && gDialogs.fRedirect.empty(); ++i) {
        int32_t count = 0;
        TContentClass_Progress(&fClass, &count);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ASSERT_EQ(gDialogs.fRedirect.size(), 1u);
    TFixedString target = FixedString_NewSS(gDialogs.fLocation.data(), int32_t(gDialogs.fLocation.size()));
    // The redirect is accepted and the load aborted without a pass in between. The accepted
    // redirect has dropped the form's data by then but has not gone on, which is the state under
    // test. A call to Progress here would let the redirect start.
    THTTPChannel_AcceptRedirect(gDialogs.fRedirect[0], TOVA_CONTENT_METHOD_GET, target);
    TFixedString_Delete(target);
    TContent_Abort(first);
    RunUntilIdle();
    // Sent again, the form's redirect is followed without a question.
    fHTTP.fFlags &= ~uint32_t(TOVA_HTTPCHANNEL_FLAG_REDIRECT_DIALOG);
    // The same URL, method and data as before, so the lookup compares this form with the record of
    // the first load. That content is still on the fContents list and has not been deleted.
    TContent* second = Load(server.URL("/form"), TOVA_CONTENT_METHOD_POST, 0, "a=1");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Body(second), "GET");
}

// With the class's stream limit reached, a new channel waits and starts when
// a stream closes; both loads end.
TEST_F(HTTPChannelTest, StreamLimitMakesNewChannelsWait)
{
    ScriptServer server([](const std::string& request) {
        const std::string path = Path(request);
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(path.size()) +
               "\r\n\r\n" + path;
    });
    // Set before either content is opened, so the second one meets the limit while the first is
    // still loading.
    fHTTP.fStreamLimit = 1;
    TContent* a = Open(server.URL("/a"));
    TContent* b = Open(server.URL("/b"));
    fContents.push_back(a);
    fContents.push_back(b);
    int most = 0;
    for (int i = 0; i < kPasses && !((TContent_CheckDone(a) & 1) && (TContent_CheckDone(b) & 1)); ++i) {
        int32_t count = 0;
        TContentClass_Progress(&fClass, &count);
        // Sampled after each pass. In the end the value must be exactly 1: a 2 would mean that the
        // limit was passed, a 0 that no stream was seen at all.
        most = std::max(most, int(fHTTP.fHTTPStreams));
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_EQ(Body(a), "/a");
    EXPECT_EQ(Body(b), "/b");
    EXPECT_EQ(most, 1);
    // The count is back at 0, so each stream gave its place back. A place that was kept would hold
    // up later channels for good.
    EXPECT_EQ(fHTTP.fHTTPStreams, 0);
}

// Referer, Cookie and Accept-Encoding by the class's and the request's flags.
TEST_F(HTTPChannelTest, RequestHeadersFollowTheFlags)
{
    ScriptServer server([](const std::string&) {
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok");
    });
    fClass.fRefererProc = [](TContentClass*, TURLString, TURLString, uint32_t) -> TURLString {
        return FixedString_NewCS("http://from.test/list?page=2");
    };
    const std::string site = server.URL("/");
    TFixedString site_url = FixedString_NewSS(site.data(), int32_t(site.size()));
    // The length is passed by hand: "k=v; path=/" has 11 characters. The cookie is set for the
    // server's root, so it applies to all the paths asked for below.
    ASSERT_EQ(HTTPStream_SetCookie(&fHTTP.fStreamClass, site_url, "k=v; path=/", 11), TOVA_E_OK);
    TFixedString_Delete(site_url);
    struct Case {
        const char* name;
        uint32_t class_flags;
        uint32_t options;  // of the content class, copied into every request
        uint32_t request_flags;
        // Each row names a text the request must contain and one it must not, so a row does not
        // pass merely because a header went missing for another reason.
        const char* present;
        const char* absent;
        // Left out in most rows and then 0, which turns nothing off.
        uint32_t stream_off;  // the stream class's sending switches turned off
    } cases[] = {
        {"all by default", 0, 0, 0, "Referer: http://from.test/list?page=2\r\n", "Accept-Encoding: identity"},
        {"referer without its query", TOVA_HTTPCHANNEL_FLAG_REFERER_NO_QUERY, 0, 0,
            "Referer: http://from.test/list\r\n", "page=2"},
        {"no referer", 0, 2, 0, "Cookie: k=v\r\n", "Referer:"},
        {"no cookie", 0, 1, 0, "Referer:", "Cookie:"},
        {"identity", 0, 0, TOVA_HTTPCHANNEL_REQUEST_IDENTITY, "Accept-Encoding: identity\r\n", "gzip"},
        {"the streams send no referer", 0, 0, 0, "Cookie: k=v\r\n", "Referer:", TOVA_HTTP_CLASS_SEND_REFERER},
        {"the streams send no cookie", 0, 0, 0, "Referer:", "Cookie:", TOVA_HTTP_CLASS_SEND_COOKIES},
    };
    // Both flag words are noted before the first row, and each row starts from them, so that a
    // switch set for one does not carry over into the next.
    const uint32_t base_flags = fHTTP.fFlags;
    const uint32_t stream_flags = fHTTP.fStreamClass.fFlags;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fHTTP.fFlags = base_flags | c.class_flags;
        // Only the two lowest bits are replaced by the row's options; the other bits of the class
        // stay as they are.
        fClass.fOption = (fClass.fOption & ~3u) | c.options;
        fHTTP.fStreamClass.fFlags = stream_flags & ~c.stream_off;
        // A path of its own each time, so that no copy in the cache answers.
        EXPECT_EQ(Body(Load(server.URL("/p" + std::to_string(n++)), TOVA_CONTENT_METHOD_GET,
                      c.request_flags | 0x200)),
            "ok");
        const std::string request = server.Requests().back();
        EXPECT_NE(request.find(c.present), std::string::npos) << request;
        EXPECT_EQ(request.find(c.absent), std::string::npos) << request;
    }
}

// A chunked answer names no length ahead: once it is whole, the page's
// length is what came, the packed bytes themselves when the load asked for
// them unpacked by nobody. Unpacked here, the length stays unknown.
TEST_F(HTTPChannelTest, AChunkedAnswerKnowsItsLengthOnceWhole)
{
    static const char kPacked[] = "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xb3\x29\xb0\x2b\x48\x4c\xce\x4e\x4d"
                                  "\xb1\xd1\x2f\xb0\x03\x00\x7d\x31\x5c\xf5\x0d\x00\x00\x00";
    // Built with an explicit length because the bytes contain zeros, at which a plain C string
    // would end. The 1 taken off is the terminator of the literal.
    const std::string packed(kPacked, sizeof kPacked - 1);
    ScriptServer server([&packed](const std::string& request) {
        // The prefix matches /gzip and /gzip-raw alike: both get the same packed bytes, and the
        // difference lies in the flags of the request.
        const bool gzip = request.rfind("GET /gzip", 0) == 0;
        const std::string body = gzip ? packed : std::string("<p>plain</p>");
        char size[16];
        // Chunk sizes are written in hexadecimal: the 12 bytes of "<p>plain</p>" are announced as
        // "c".
        snprintf(size, sizeof size, "%zx", body.size());
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n") +
               (gzip ? "Content-Encoding: gzip\r\n" : "") + "\r\n" + size + "\r\n" + body + "\r\n0\r\n\r\n";
    });
    const struct Row {
        const char* path;
        uint32_t flags;
        std::string body;
        int32_t entity;
    } rows[] = {
        {"/plain", 0, "<p>plain</p>", 12},
        {"/gzip-raw", TOVA_HTTPCHANNEL_REQUEST_IDENTITY, packed, int32_t(packed.size())},
        {"/gzip", 0, "<p>packed</p>", -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        // The bypass mode keeps the cache out of it, so the length has to come from the chunked
        // answer.
        TContent* content = Load(server.URL(r.path), TOVA_CONTENT_METHOD_GET, r.flags | TOVA_CONTENT_CACHEMODE_BYPASS);
        ASSERT_TRUE(content);
        EXPECT_FALSE(TContent_CheckDone(content) & TOVA_CONTENT_FAILED);
        EXPECT_EQ(Body(content), r.body);
        // The plain page ends with 12 and the raw one with the number of packed bytes, as what
        // came is what the reader gets. For the unpacked page the bytes that came are not those of
        // the body, so the length stays at -1.
        EXPECT_EQ(TContent_EntityLength(content), r.entity);
    }
}

}  // namespace

namespace {

// Whichever allocation fails, a load that ends failed names its error: one
// without a code reads as a page that came.
TEST_F(HTTPChannelTest, ALoadFailedForWantOfMemoryNamesItsError)
{
    // The redirect makes the load pass through more of the channel's code, so that allocations
    // made for following it get their turn to fail as well.
    ScriptServer server([](const std::string& request) {
        if (request.rfind("GET /moved ", 0) == 0)
            return std::string("HTTP/1.1 302 Found\r\nLocation: /page\r\nContent-Length: 0\r\n\r\n");
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5\r\n\r\nhello");
    });
    // Fails the first allocation in the first round, the second in the next, and so on. The loop
    // has no upper bound of its own: it ends with the first round whose load is over before the
    // chosen allocation is reached.
    for (int n = 1;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        TovaFailAllocationAt(n);
        // The bypass mode makes each round fetch the page anew. A copy left by an earlier round
        // would shorten the path and leave allocations untried. A null content is accepted, as the
        // open itself may be what fails.
        TContent* content = Open(server.URL("/moved"), TOVA_CONTENT_METHOD_GET, TOVA_CONTENT_CACHEMODE_BYPASS);
        for (int i = 0; content && i < kPasses && !(TContent_CheckDone(content) & 1); ++i) {
            int32_t count = 0;
            TContentClass_Progress(&fClass, &count);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        // Whether the failure took place is read before it is switched off, and it is switched off
        // before anything is checked or deleted, so that the clean-up of the round does not run
        // into it.
        const bool delivered = TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        if (content) {
            const uint32_t done = TContent_CheckDone(content);
            // Failed or not, the load has to come to an end; one that hangs for want of memory
            // shows here once its passes are used up.
            EXPECT_TRUE(done & 1);
            // A failed allocation need not fail the load, since the channel may do without what it
            // asked for. A code is demanded only from a load that says it failed.
            if (done & TOVA_CONTENT_FAILED) {
                EXPECT_NE(TContent_ErrorCode(content), 0);
            }
            // The last round ran without a failure and must deliver the page, which shows that the
            // rounds before failed for want of memory and not for another reason.
            if (!delivered) {
                EXPECT_EQ(Body(content), "hello");
            }
            // Deleted here and not put on the fContents list, so that each round starts without
            // the content of the one before.
            TContent_Delete(content);
        }
        RunUntilIdle();
        if (!delivered)
            break;
    }
}

}  // namespace
