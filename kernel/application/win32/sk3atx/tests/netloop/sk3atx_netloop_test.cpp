// The browser's network through the host's real loop, against servers on the
// loopback that the tests run in threads of their own: secure pages, waits
// that must sleep instead of spin, responses that trickle, kept-alive
// connections that the server resets.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/loop/loop.h"
#include "platform/sys/time.h"
#include "net/sk3atx_Socket_test_support.h"
#include "sk3atx_host_test.h"
#include "netloop_server.h"
#include "netloop_streams.h"
#include "tova/libsk/sk_browser_aux.h"
#include "tova/libssl/tests/tls_test_server.h"
#include "tova/libtova/testing/tova_test_tcp.h"

namespace {

// Browser steps run since the counter was last cleared.
std::atomic<int> gSteps{0};

class NetLoopTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        ASSERT_TRUE(fStarted);
        CountSteps();
    }
    static void CountSteps()
    {
        gSteps = 0;
        (void)TBrowserMain_SetPostProgressProc(GetGlueBrowserMain(), [](TBrowserMain*) {
            ++gSteps;
            return kBrowserMain_IdleDelay;
        });
    }
    // Starts the browser again trusting the certificate of `server`.
    void RestartTrusting(const TlsTestServer& server)
    {
        EndBrowser();
        setenv("SSL_CERT_FILE", server.CertFile().c_str(), 1);
        fStarted = StartRecordedBrowser() == 0;
        unsetenv("SSL_CERT_FILE");
        ASSERT_TRUE(fStarted);
        BrowserTest_RunUntilIdle();
        host.Clear();
        CountSteps();
    }
    void TearDown() override
    {
        (void)TBrowserMain_SetPostProgressProc(GetGlueBrowserMain(), nullptr);
        BrowserTest::TearDown();
    }

    static TBrowser* Browser() { return GetGlueBrowserMain()->fBrowser; }

    bool Ended() const
    {
        for (const HostCall& call : host.calls)
            if (call.slot == 9 && !call.args.empty() && call.args[0] == "1")
                return true;
        return false;
    }
    bool Heard(int slot, const std::string& text) const { return host.Heard(slot, text); }
    static bool RunUntil(const std::function<bool()>& done, uint32_t ms) { return LoopRunUntil(done, ms); }
    // The steps the browser ran while the loop ran for `ms`.
    static int StepsWithin(uint32_t ms)
    {
        gSteps = 0;
        (void)plat::LoopRunFor(ms);
        return gSteps;
    }
};

// A loop that sleeps runs a step for each socket event or due time-out; one
// that polls runs thousands in the same time.
constexpr int kSleepingSteps = 40;

TEST_F(NetLoopTest, WhileTheAnswerIsAwaitedTheLoopSleeps)
{
    LoopbackServer server([](LoopbackServer& s, int fd) {
        std::string pending;
        if (s.ReadRequest(fd, pending).empty())
            return;
        s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000\r\n\r\n<html>");
        s.Hold(fd);
    });
    SetLocation(server.Url().c_str());
    ASSERT_TRUE(RunUntil([&] { return server.Connections() == 1; }, 5000));
    (void)plat::LoopRunFor(200);
    EXPECT_LT(StepsWithin(1000), kSleepingSteps);
}

TEST_F(NetLoopTest, AKeptAliveConnectionIsHeldWithoutSteps)
{
    std::atomic<bool> closed{false};
    LoopbackServer server([&](LoopbackServer& s, int fd) {
        std::string pending;
        if (s.ReadRequest(fd, pending).empty())
            return;
        s.Send(fd, Response(Page("Kept"), "text/html", true));
        closed = s.Hold(fd);
    });
    SetLocation(server.Url().c_str());
    ASSERT_TRUE(RunUntil([&] { return Ended(); }, 5000));
    EXPECT_TRUE(Heard(7, "Kept"));
    (void)plat::LoopRunFor(200);
    EXPECT_LT(StepsWithin(1000), kSleepingSteps);
    EXPECT_FALSE(closed) << "the kept-alive connection was given up while idle";
}

TEST_F(NetLoopTest, ASecurePageLoadsThroughTheHostLoop)
{
    TlsTestServer::Options options;
    options.fAnswer = Response(Page("Secure"), "text/html", false);
    TlsTestServer server(options);
    RestartTrusting(server);
    SetLocation(("https://127.0.0.1:" + std::to_string(server.Port()) + "/").c_str());
    ASSERT_TRUE(RunUntil([&] { return Heard(7, "Secure"); }, 10000)) << "the secure page never came";
    EXPECT_TRUE(RunUntil([&] { return Ended(); }, 5000));
}

// The certificate view reads the list the network kept from the page's own
// handshake: the server's certificate, by its name.
TEST_F(NetLoopTest, TheCertificateViewShowsTheSecureServersOwnList)
{
    LoopbackServer plain([](LoopbackServer& s, int fd) {
        std::string pending;
        if (!s.ReadRequest(fd, pending).empty())
            s.Send(fd, Response(Page("Plain"), "text/html", false));
    });
    TlsTestServer::Options options;
    options.fAnswer = Response(Page("Secure"), "text/html", false);
    TlsTestServer server(options);
    RestartTrusting(server);
    SetLocation(plain.Url().c_str());
    ASSERT_TRUE(RunUntil([&] { return Heard(7, "Plain") && Ended(); }, 10000));
    int32_t list = 77;
    ASSERT_EQ(GetCertHandle(0, 0, &list), 0);
    EXPECT_EQ(list, 0) << "a page in the clear has no server list";
    host.Clear();
    SetLocation(("https://127.0.0.1:" + std::to_string(server.Port()) + "/").c_str());
    ASSERT_TRUE(RunUntil([&] { return Heard(7, "Secure") && Ended(); }, 10000)) << "the secure page never came";
    ASSERT_EQ(GetCertHandle(0, 0, &list), 0);
    ASSERT_NE(list, 0) << "the secure page's server list was not found";
    int32_t count = 0;
    ASSERT_EQ(GetCertAuthenticationPathNumber(list, &count), 0);
    EXPECT_EQ(count, 1);
    TAbiVariant name{};
    ASSERT_EQ(GetCertAuthenticationName(list, 0, &name), 0);
    ASSERT_EQ(name.fVt, TABI_VT_BSTR);
    const std::string text = VariantText(name);
    EXPECT_NE(text.find("localhost"), std::string::npos) << text;
}

TEST_F(NetLoopTest, AHandshakeTheServerNeverAnswersEndsAtTheConnectTimeOut)
{
    TlsTestServer::Options options;
    options.fMode = TlsTestServer::Mode::Stall;
    TlsTestServer server(options);
    RestartTrusting(server);
    NetLoop_SetTimeout(Browser(), 0, 1500);
    SetLocation(("https://127.0.0.1:" + std::to_string(server.Port()) + "/").c_str());
    ASSERT_TRUE(RunUntil([&] { return server.Connections() == 1; }, 5000));
    (void)plat::LoopRunFor(100);
    EXPECT_LT(StepsWithin(1000), kSleepingSteps);
    EXPECT_TRUE(RunUntil([&] { return Ended(); }, 5000)) << "the handshake has no time-out";
}

// Each byte of a trickling answer used to start the response time-out anew.
TEST_F(NetLoopTest, AnAnswerThatTricklesEndsAtTheResponseTimeOut)
{
    std::atomic<bool> givenUp{false};
    LoopbackServer server([&](LoopbackServer& s, int fd) {
        std::string pending;
        if (s.ReadRequest(fd, pending).empty())
            return;
        const std::string body(200, 'z');
        if (!s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 200\r\n\r\n"))
            return;
        for (char byte : body) {
            pollfd entry{fd, POLLIN, 0};
            if (!s.Send(fd, std::string(1, byte)) || poll(&entry, 1, 50) > 0) {
                givenUp = true;  // the client closed (or reset) the connection
                return;
            }
        }
    });
    NetLoop_SetTimeout(Browser(), 1, 1000);
    SetLocation(server.Url().c_str());
    EXPECT_TRUE(RunUntil([&] { return givenUp.load(); }, 5000)) << "the trickle held the load on";
    EXPECT_TRUE(RunUntil([&] { return Ended(); }, 2000));
}

// A slow answer that keeps coming is no trickle: it loads whole.
TEST_F(NetLoopTest, AnAnswerThatKeepsComingOutlastsTheResponseTimeOut)
{
    LoopbackServer server([](LoopbackServer& s, int fd) {
        std::string pending;
        const std::string path = s.ReadRequest(fd, pending);
        if (path == "/") {
            const std::string body = Page("Slow", "<p>" + std::string(6000, 'y') + "</p><img src=\"/tail.gif\">");
            const std::string whole = Response(body, "text/html", false);
            for (size_t at = 0; at < whole.size() && !s.Stopping(); at += 1500) {
                if (!s.Send(fd, whole.substr(at, 1500)))
                    return;
                usleep(400 * 1000);
            }
            s.Served(path);
            s.Hold(fd);
        } else if (!path.empty()) {
            s.Send(fd, Response(kPicture, "image/gif", false));
            s.Served(path);
        }
    });
    NetLoop_SetTimeout(Browser(), 1, 1000);
    SetLocation(server.Url().c_str());
    ASSERT_TRUE(RunUntil([&] { return server.ServedPaths().size() == 2; }, 10000)) << "the slow page was cut off";
    std::vector<std::string> served = server.ServedPaths();
    std::sort(served.begin(), served.end());
    EXPECT_EQ(served, (std::vector<std::string>{"/", "/tail.gif"}));
}

// A kept-alive connection serves three requests and resets the next: with
// one connection for the whole page every picture comes through a reset.
TEST_F(NetLoopTest, RequestsOnAKeptAliveConnectionTheServerResetsAreSentAgain)
{
    constexpr int kPictures = 8;
    LoopbackServer server([](LoopbackServer& s, int fd) {
        std::string pending;
        for (int served = 0;; ++served) {
            const std::string path = s.ReadRequest(fd, pending);
            if (path.empty())
                return;
            if (served == 3) {
                const linger abrupt{1, 0};
                setsockopt(fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
                return;
            }
            std::string body;
            for (int i = 0; path == "/" && i < kPictures; ++i)
                body += "<img src=\"/p" + std::to_string(i) + ".gif\">";
            if (!s.Send(fd, path == "/" ? Response(Page("Pictures", body), "text/html", true)
                                        : Response(kPicture, "image/gif", true)))
                return;
            s.Served(path);
        }
    });
    NetLoop_SetMaxConnections(Browser(), 1);
    SetLocation(server.Url().c_str());
    ASSERT_TRUE(RunUntil([&] { return Ended(); }, 10000));
    // A picture may be served twice: the reset drops what the client had not read yet.
    const std::vector<std::string> paths = server.ServedPaths();
    const std::set<std::string> served(paths.begin(), paths.end());
    std::set<std::string> all = {"/"};
    for (int i = 0; i < kPictures; ++i)
        all.insert("/p" + std::to_string(i) + ".gif");
    EXPECT_EQ(served, all);
}

// The resolver's answers come as datagrams, which wake nobody: while a name
// is looked up the loop must look again by itself, and a name the server
// does not know still ends the load.
TEST_F(NetLoopTest, ANameTheServerAnswersLateIsLookedUpBySleepingLooks)
{
    for (const bool known : {true, false}) {
        LoopbackServer web([](LoopbackServer& s, int fd) {
            std::string pending;
            if (!s.ReadRequest(fd, pending).empty())
                s.Send(fd, Response(Page("Named"), "text/html", false));
        });
        nettest::UdpEndpoint names;
        std::atomic<bool> asked{false}, measured{false};
        std::thread answerer([&] {
            sockaddr_in from{};
            std::vector<uint8_t> query = names.Receive(5000, &from);
            asked = true;
            if (query.size() < 17)
                return;
            for (int waited = 0; !measured && waited < 300; ++waited)
                usleep(10 * 1000);
            // The query's id and question, then (for a known name) one
            // address record by a pointer to the question's name.
            std::vector<uint8_t> answer(query.begin(), query.end());
            answer[2] = 0x81;
            answer[3] = known ? 0x80 : 0x83;
            answer[7] = known ? 1 : 0;
            const uint8_t record[] = {0xc0, 0x0c, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 127, 0, 0, 1};
            if (known)
                answer.insert(answer.end(), record, record + sizeof record);
            names.SendTo(answer, from);
        });
        host.Clear();
        NetLoop_UseNameServer(Browser(), names.port());
        const std::string host_name = known ? "netloop.test" : "unknown.netloop.test";
        SetLocation(("http://" + host_name + ":" + std::to_string(web.Port()) + "/").c_str());
        ASSERT_TRUE(RunUntil([&] { return asked.load(); }, 5000));
        // A look every 20 ms is some 25 steps in half a second.
        EXPECT_LT(StepsWithin(500), 2 * kSleepingSteps) << host_name;
        measured = true;
        EXPECT_TRUE(RunUntil([&] { return Ended(); }, 5000)) << host_name;
        EXPECT_EQ(Heard(7, "Named"), known) << host_name;
        answerer.join();
    }
}

// A reused connection reset with part of its answer come: a request that may
// be repeated goes again on a fresh connection, a POST does not; a fresh
// connection reset is no stale kept-alive one and nothing goes again.
TEST_F(NetLoopTest, OnlyARepeatableRequestOnAReusedConnectionIsSentAgain)
{
    const struct {
        bool reused;
        bool post;
        int sent;
    } cases[] = {{true, false, 2}, {true, true, 1}, {false, false, 1}};
    for (const auto& c : cases) {
        std::atomic<int> sent{0};
        LoopbackServer server([&](LoopbackServer& s, int fd) {
            std::string pending;
            for (;;) {
                const std::string path = s.ReadRequest(fd, pending);
                if (path.empty())
                    return;
                if (path == "/sent" && sent++ == 0) {
                    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Ty");
                    usleep(100 * 1000);
                    const linger abrupt{1, 0};
                    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
                    return;
                }
                if (!s.Send(fd, Response(Page(path == "/" ? "Form" : "Sent"), "text/html", true)))
                    return;
            }
        });
        if (c.reused) {
            host.Clear();
            SetLocation(server.Url().c_str());
            ASSERT_TRUE(RunUntil([&] { return Ended(); }, 5000));
        }
        host.Clear();
        if (c.post)
            ASSERT_NO_FATAL_FAILURE(BrowserTest_RequestPost(&GetGlueBrowserWindow()->fCoreWindow->fRootPane, nullptr,
                                                            server.Url("/sent"), "q=1"));
        else
            SetLocation(server.Url("/sent").c_str());
        ASSERT_TRUE(RunUntil([&] { return Ended(); }, 5000)) << c.reused << c.post;
        (void)plat::LoopRunFor(200);
        EXPECT_EQ(sent, c.sent) << "reused " << c.reused << ", post " << c.post;
        // The one retry goes on a connection of its own.
        EXPECT_EQ(server.Connections(), c.sent)
            << "reused " << c.reused << ", post " << c.post;
    }
}

}  // namespace
