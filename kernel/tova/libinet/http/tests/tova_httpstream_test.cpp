// HTTP stream library on loopback: request heads as the server receives them,
// refused ports, the no-proxy list, the name cache, and scripted replies
// (keep-alive, framing, interim responses, trailers, content codings, bounds).
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tova/libinet/http/tests/tova_fake_dns.h"
#include "tova/libinet/http/tests/tova_http_test_server.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libinet/http/tova_inflate.h"
#include "tova/libssl/tests/tls_test_server.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova_test_date.h"
#include "tova/libtova/testing/tova_test_tcp.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

using httptest::PlainServer;
using httptest::Until;

const std::string kAccept = "Accept: image/png, image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n";
const std::string kAgent = "User-Agent: TOVA HTTP Stream Library\r\n";

class HTTPStreamTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        TovaTestClock::Set(1);
        TovaTestDate::Set(2009, 4, 1, 12, 0, 0);
        FakeDNS::Reset();
        ASSERT_TRUE(HTTPStream_Initialize(&fClass));
    }
    void TearDown() override
    {
        for (THTTPStream* s : fStreams)
            THTTPStream_Delete(s);
        fStreams.clear();
        HTTPStream_CloseAllKeepAlive(&fClass);
        // Senders blocked on a full socket return once the client side closed.
        for (std::thread& t : fSenders)
            t.join();
        fServers.clear();
        for (TFixedString f : fFixed)
            TFixedString_Delete(f);
        HTTPStream_Finalize(&fClass);
        EXPECT_EQ(TovaTestTCP::OpenSockets(), 0);
        EXPECT_EQ(FakeDNS::Held(), 0);
        TovaTestClock::Set(0);
        TovaTankTest::TearDown();
    }

    TFixedString Fixed(const std::string& text)
    {
        fFixed.push_back(FixedString_NewSS(text.data(), int32_t(text.size())));
        return fFixed.back();
    }
    THTTPStream* Stream()
    {
        fStreams.push_back(HTTPStream_New(&fClass));
        return fStreams.back();
    }
    void Drop(THTTPStream* s)
    {
        THTTPStream_Delete(s);
        fStreams.erase(std::find(fStreams.begin(), fStreams.end(), s));
    }
    std::string Local(uint16_t port, const std::string& path = "/") { return "http://127.0.0.1:" + std::to_string(port) + path; }

    // A request for "https://secure.test/login" through an HTTP/1.1 proxy, made but not sent.
    THTTPStream* SecureThroughProxy()
    {
        EXPECT_TRUE(HTTPStream_SetProxy(&fClass, Fixed("proxy.test"), 8080, 8443, tova_vhandle_nil));
        fClass.fFlags |= TOVA_HTTP_CLASS_USE_PROXY | TOVA_HTTP_CLASS_PROXY_HTTP11;
        THTTPStream* s = Stream();
        EXPECT_EQ(THTTPStream_CreateRequest(s, TOVA_HTTP_METHOD_GET, Fixed("https://secure.test/login"),
                      tova_vhandle_nil, tova_handle_nil, TOVA_HTTP_VERSION_1_1, 0, tova_true, 0),
            TOVA_E_OK);
        return s;
    }
    // A GET of the URL, sent completely.
    THTTPStream* Sent(const std::string& url, int32_t version = TOVA_HTTP_VERSION_1_1, int32_t cache_mode = 0)
    {
        THTTPStream* s = Stream();
        EXPECT_EQ(THTTPStream_CreateRequest(s, TOVA_HTTP_METHOD_GET, Fixed(url), tova_vhandle_nil, tova_handle_nil,
                      version, cache_mode, tova_false, 0),
            TOVA_E_OK);
        EXPECT_EQ(Until([&] { return THTTPStream_SendRequest(s, nullptr); }), TOVA_E_OK);
        return s;
    }
    // The response read to its end in pieces of `piece` bytes (the test
    // waits only when a call brought nothing).
    int32_t Receive(THTTPStream* s, std::string* body, int32_t piece = 4096)
    {
        std::vector<char> buffer(static_cast<size_t>(piece));
        int32_t r = TOVA_E_WOULDBLOCK;
        for (int idle = 0; idle < 5000 && (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP);) {
            int32_t n = 0;
            r = THTTPStream_ReceiveResponse(s, buffer.data(), piece, &n, nullptr);
            body->append(buffer.data(), size_t(n));
            if (n == 0) {
                ++idle;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return r;
    }
    std::string Header(THTTPStream* s)
    {
        TString header = THTTPStream_GetResponseHeader(s);
        if (!header)
            return "";
        TovaLocked<const char, TString> text(header);
        return std::string(text.get(), size_t(THTTPStream_GetResponseHeaderLength(s)));
    }
    // The pool's connection behind the stream.
    const THTTPTCPStream* Connection(THTTPStream* s) { return fClass.fPool.fEntries[s->fDesc].fPStream; }
    // A GET sent on a fresh connection, read by the server: the server's
    // socket of it.
    int Accepted(PlainServer& server, THTTPStream** out_stream)
    {
        *out_stream = Sent(Local(server.fPort));
        const int fd = server.Accept();
        server.ReadUntil(fd, "\r\n\r\n");
        return fd;
    }
    // One GET answered on a fresh connection that both sides keep: the
    // server's socket of it.
    int KeptConnection(PlainServer& server)
    {
        THTTPStream* s = nullptr;
        const int fd = Accepted(server, &s);
        server.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\na");
        std::string body;
        EXPECT_EQ(Receive(s, &body), TOVA_E_OK);
        EXPECT_EQ(body, "a");
        Drop(s);
        return fd;
    }

    // A reply scripted on a fresh connection: the request is sent, the server
    // answers with `reply` (closing after it when asked), the body is read.
    struct Exchange {
        THTTPStream* fStream;
        int32_t fResult;
        std::string fBody;
    };
    Exchange Scripted(const std::string& reply, bool hangup = false, int32_t piece = 4096)
    {
        fServers.push_back(std::make_unique<PlainServer>());
        PlainServer* server = fServers.back().get();
        THTTPStream* s = Sent(Local(server->fPort));
        const int fd = server->Accept();
        server->ReadUntil(fd, "\r\n\r\n");
        // Sent from a thread of its own: a long reply fills the socket
        // while the stream has not begun to read.
        fSenders.emplace_back([server, fd, reply, hangup] {
            server->Send(fd, reply);
            if (hangup)
                server->Hangup(fd);
        });
        Exchange e{s, 0, ""};
        e.fResult = Receive(s, &e.fBody, piece);
        return e;
    }

    HTTPStreamClass fClass{};
    std::vector<THTTPStream*> fStreams;
    std::vector<TFixedString> fFixed;
    std::vector<std::unique_ptr<PlainServer>> fServers;
    std::vector<std::thread> fSenders;
};

// ---- Requests ---------------------------------------------------------------------------------
TEST_F(HTTPStreamTest, RequestHeadsReachTheServerByteForByte)
{
    PlainServer server;
    const std::string port = std::to_string(server.fPort);
    struct Row {
        const char* name;
        bool proxy;
        std::string url;
        int32_t cache_mode;
        std::string expect;
    };
    const Row rows[] = {
        {"direct, port named", false, Local(server.fPort, "/a/b?q=1#frag"), 0,
         "GET /a/b?q=1 HTTP/1.1\r\n" + kAccept + "Host: 127.0.0.1:" + port + "\r\n" + kAgent +
             "Connection: Keep-Alive\r\nAccept-Encoding: deflate, gzip\r\n\r\n"},
        // Blanks and control bytes a page's URL carries cannot end the target
        // or start a header line of their own.
        {"direct, blanks and control bytes", false, Local(server.fPort, "/a b\t\x7f" "c?q=1\r\nX-Injected: 1"), 0,
         "GET /a%20b%09%7Fc?q=1%0D%0AX-Injected:%201 HTTP/1.1\r\n" + kAccept + "Host: 127.0.0.1:" + port + "\r\n" +
             kAgent + "Connection: Keep-Alive\r\nAccept-Encoding: deflate, gzip\r\n\r\n"},
        {"direct, revalidating", false, Local(server.fPort, "/"), 1,
         "GET / HTTP/1.1\r\n" + kAccept + "Host: 127.0.0.1:" + port + "\r\n" + kAgent +
             "Cache-Control: max-age=0\r\nConnection: Keep-Alive\r\nAccept-Encoding: deflate, gzip\r\n\r\n"},
        // Through a proxy without HTTP/1.1: absolute request line, HTTP/1.0,
        // Pragma in place of Cache-Control, Proxy-Connection.
        {"through the proxy", true, "http://www.example.test/p?x", 1,
         "GET http://www.example.test/p?x HTTP/1.0\r\n" + kAccept + "Host: www.example.test\r\n" + kAgent +
             "Pragma: no-cache\r\nProxy-Connection: Keep-Alive\r\nAccept-Encoding: deflate, gzip\r\n\r\n"},
        // A query without a path still asks for the root.
        {"direct, query without a path", false, "http://127.0.0.1:" + port + "?q=1", 0,
         "GET /?q=1 HTTP/1.1\r\n" + kAccept + "Host: 127.0.0.1:" + port + "\r\n" + kAgent +
             "Connection: Keep-Alive\r\nAccept-Encoding: deflate, gzip\r\n\r\n"},
        {"through the proxy, query without a path", true, "http://www.example.test?x", 0,
         "GET http://www.example.test/?x HTTP/1.0\r\n" + kAccept + "Host: www.example.test\r\n" + kAgent +
             "Proxy-Connection: Keep-Alive\r\nAccept-Encoding: deflate, gzip\r\n\r\n"},
        {"through the proxy, port named", true, "http://www.example.test:8000/", 2,
         "GET http://www.example.test:8000/ HTTP/1.0\r\n" + kAccept + "Host: www.example.test:8000\r\n" + kAgent +
             "Pragma: no-cache\r\nProxy-Connection: Keep-Alive\r\nAccept-Encoding: deflate, gzip\r\n\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fClass.fFlags &= ~TOVA_HTTP_CLASS_USE_PROXY;
        if (row.proxy) {
            ASSERT_TRUE(HTTPStream_SetProxy(&fClass, Fixed("127.0.0.1"), server.fPort, server.fPort, tova_vhandle_nil));
            fClass.fFlags |= TOVA_HTTP_CLASS_USE_PROXY;
        }
        THTTPStream* s = Sent(row.url, TOVA_HTTP_VERSION_1_1, row.cache_mode);
        const int fd = server.Accept();
        EXPECT_EQ(server.ReadUntil(fd, "\r\n\r\n"), row.expect);
        Drop(s);
    }
    EXPECT_TRUE(FakeDNS::Asked().empty()) << "address literals never reach the name service";
}

TEST_F(HTTPStreamTest, PostBodyFollowsItsTypeAndLength)
{
    PlainServer server;
    THTTPStream* s = Stream();
    ASSERT_EQ(THTTPStream_CreateRequest(s, TOVA_HTTP_METHOD_POST, Fixed(Local(server.fPort, "/f")), tova_vhandle_nil,
                  Fixed("http://ref.test/"), TOVA_HTTP_VERSION_1_1, 0, tova_true, 0),
        TOVA_E_OK);
    EXPECT_FALSE(THTTPStream_GetFlags(s) & TOVA_HTTP_STREAM_PIPELINE) << "a POST is never pipelined";
    ASSERT_EQ(THTTPStream_SetPostDataSS(s, TOVA_CONTENT_POST_URLENCODED, "a=1&b=2", 7), TOVA_E_OK);
    ASSERT_EQ(Until([&] { return THTTPStream_SendRequest(s, nullptr); }), TOVA_E_OK);
    const int fd = server.Accept();
    const std::string port = std::to_string(server.fPort);
    EXPECT_EQ(server.ReadUntil(fd, "a=1&b=2"),
        "POST /f HTTP/1.1\r\n" + kAccept + "Host: 127.0.0.1:" + port + "\r\n" + kAgent +
            "Connection: Keep-Alive\r\nAccept-Encoding: deflate, gzip\r\nReferer: http://ref.test/\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n\r\na=1&b=2");
}

// A server that turns a body down before it has all come (413 to a big
// upload) is read as the answer, not sent the rest of the body first.
TEST_F(HTTPStreamTest, AnAnswerBeforeTheWholeBodyStopsTheBody)
{
    PlainServer server;
    const int small = 4096;
    setsockopt(server.fListener, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    THTTPStream* s = Stream();
    ASSERT_EQ(THTTPStream_CreateRequest(s, TOVA_HTTP_METHOD_POST, Fixed(Local(server.fPort, "/up")), tova_vhandle_nil,
                  tova_handle_nil, TOVA_HTTP_VERSION_1_1, 0, tova_false, 0),
        TOVA_E_OK);
    // More than the loopback's socket buffers take while the server reads nothing.
    const std::string body(6 << 20, 'u');
    ASSERT_EQ(THTTPStream_SetPostDataSS(s, TOVA_CONTENT_POST_PLAINTEXT, body.data(), int32_t(body.size())), TOVA_E_OK);
    int32_t r = TOVA_E_WOULDBLOCK;
    for (int i = 0; i < 200 && s->fState < TOVA_HTTP_STREAM_ST_REQ_SENDING; ++i)
        r = THTTPStream_SendRequest(s, nullptr);
    ASSERT_EQ(s->fState, TOVA_HTTP_STREAM_ST_REQ_SENDING) << r;
    const int fd = server.Accept();
    server.ReadUntil(fd, "\r\n\r\n");
    server.Send(fd, "HTTP/1.1 413 Request Entity Too Large\r\nContent-Length: 4\r\n\r\nbig!");
    ASSERT_EQ(Until([&] { return THTTPStream_SendRequest(s, nullptr); }), TOVA_E_OK);
    EXPECT_LT(s->fBytesSent - s->fRequestLen, int32_t(body.size()));
    std::string answer;
    EXPECT_EQ(Receive(s, &answer), TOVA_E_OK);
    EXPECT_EQ(THTTPStream_GetStatusCode(s), 413);
    EXPECT_EQ(answer, "big!");
}

TEST_F(HTTPStreamTest, SecureRequestThroughTheProxyHasAConnectRequest)
{
    THTTPStream* s = nullptr;
    ASSERT_NO_FATAL_FAILURE(s = SecureThroughProxy());
    auto text = [](TString string) {
        TovaLocked<const char, TString> t(string);
        return std::string(t.get(), size_t(TString_Length(string)));
    };
    EXPECT_EQ(text(s->fConnectRequest), "CONNECT secure.test:443 HTTP/1.1\r\nHost: secure.test:443\r\n" + kAgent + "\r\n");
    EXPECT_EQ(text(s->fRequest), "GET /login HTTP/1.1\r\n" + kAccept + "Host: secure.test\r\n" + kAgent +
                                     "Connection: Keep-Alive\r\nAccept-Encoding: deflate, gzip\r\n");
    EXPECT_EQ(s->fConnectPort, 8443);
    EXPECT_FALSE(THTTPStream_GetFlags(s) & TOVA_HTTP_STREAM_PIPELINE) << "https is never pipelined";
}

TEST_F(HTTPStreamTest, HeaderReplacementMasksAndAgentSuppression)
{
    THTTPStream* s = Stream();
    TString extra = String_NewCS("user-agent: Mine\r\n");
    HTTPStream_SetHeaderMaskBit(&fClass.fRequestHeaderMask, TOVA_HPHDR_ACCEPT_ENCODING, tova_false);
    ASSERT_EQ(THTTPStream_CreateSimpleRequest(s, TOVA_HTTP_METHOD_GET, Fixed("http://h.test/"), extra,
                  TOVA_HTTP_VERSION_1_1, 0, tova_false, 0),
        TOVA_E_OK);
    tova_std_vhandle_free(extra);
    EXPECT_TRUE(THTTPStream_AddHeaderCS(s, TOVA_HPHDR_HOST, "other.test"));
    EXPECT_FALSE(THTTPStream_AddHeaderCS(s, TOVA_HPHDR_REFERER, "http://a/\r\nX-Injected: 1"));
    EXPECT_FALSE(THTTPStream_AddHeaderLineSS(s, "X-Extra: 1\r\nX-Injected: 1", 25));
    EXPECT_TRUE(THTTPStream_AddHeaderLineSS(s, "X-Extra: 1", 10));
    EXPECT_TRUE(THTTPStream_AddHeaderLineSS(s, "X-Extra: 2", 10));
    TovaLocked<const char, TString> text(s->fRequest);
    EXPECT_EQ(std::string(text.get()), "GET / HTTP/1.1\r\n" + kAccept +
                                           "Connection: Keep-Alive\r\nuser-agent: Mine\r\nHost: other.test\r\n"
                                           "X-Extra: 2\r\n");
}

// The agent comes from the handset's settings: a line end in it would give
// every request header lines of the settings' choosing. Such an agent is
// refused and the one in force stays, in the tunnel's request and the
// request through it.
TEST_F(HTTPStreamTest, AnAgentWithALineEndIsRefusedAndTheOneInForceStays)
{
    for (const char* agent : {"Handset/1.0\r\nX-Injected: 1", "Handset/1.0\nX-Injected: 1", "Handset/1.0\rX"}) {
        SCOPED_TRACE(agent);
        EXPECT_FALSE(HTTPStream_SetUserAgent(&fClass, Fixed(agent)));
    }
    THTTPStream* s = nullptr;
    ASSERT_NO_FATAL_FAILURE(s = SecureThroughProxy());
    for (TString head : {s->fConnectRequest, s->fRequest}) {
        TovaLocked<const char, TString> t(head);
        const std::string text(t.get(), size_t(TString_Length(head)));
        EXPECT_NE(text.find(kAgent), std::string::npos) << text;
        EXPECT_EQ(text.find("Handset"), std::string::npos) << text;
    }
    EXPECT_TRUE(HTTPStream_SetUserAgent(&fClass, Fixed("Handset/1.0 (c100;TB)")));
    const HTTPFixedText agent(fClass.fUserAgent);
    EXPECT_EQ(std::string(agent.text(), size_t(agent.length())), "Handset/1.0 (c100;TB)");
}

TEST_F(HTTPStreamTest, PortsOfOtherServicesAreRefused)
{
    struct Row {
        int port;
        int32_t expect;
    };
    const Row rows[] = {{25, TOVA_E_HTTP_TCP_OPEN}, {2049, TOVA_E_HTTP_TCP_OPEN}, {4045, TOVA_E_HTTP_TCP_OPEN},
                        {6000, TOVA_E_HTTP_TCP_OPEN}, {1023, TOVA_E_HTTP_TCP_OPEN}, {80, TOVA_E_OK},
                        {443, TOVA_E_OK}, {1024, TOVA_E_OK}, {8080, TOVA_E_OK}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.port);
        THTTPStream* s = Stream();
        EXPECT_EQ(THTTPStream_CreateSimpleRequest(s, TOVA_HTTP_METHOD_GET,
                      Fixed("http://h.test:" + std::to_string(row.port) + "/"), tova_vhandle_nil,
                      TOVA_HTTP_VERSION_1_1, 0, tova_false, 0),
            row.expect);
        Drop(s);
    }
}

TEST_F(HTTPStreamTest, NoProxyListDecidesWhatGoesDirect)
{
    TString list = String_NewCS("10.0.0.0/8, d.test:8080, [::1], 192.168.1.7/0, bad entry!");
    ASSERT_TRUE(HTTPStream_SetProxy(&fClass, Fixed("proxy.test"), 8080, 8080, list));
    tova_std_vhandle_free(list);
    fClass.fFlags |= TOVA_HTTP_CLASS_USE_PROXY;
    EXPECT_EQ(fClass.fNoProxyAddrCount, 2) << "the IPv6 entry is not kept";
    EXPECT_EQ(fClass.fNoProxyDomainCount, 1);
    struct Row {
        const char* host;
        const char* port;
        bool proxy;
    };
    const Row rows[] = {
        {"10.1.2.3", nullptr, false}, {"10.255.0.1", "81", false}, {"11.0.0.1", nullptr, true},
        {"a.d.test", nullptr, true},  // the entry names a port, the URL none
        {"a.d.test", "8080", false},   {"D.TEST", "8080", false},  {"a.d.test", "80", true},
        {"bad.test", "8080", true},   // "d.test" ends "bad.test" but is no label of it
        {"192.168.1.7", nullptr, false}, {"192.168.1.8", nullptr, true},  // "/0" keeps 32 bits
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.host) + ":" + (row.port ? row.port : "-"));
        EXPECT_EQ(HTTPStream_UsesProxy(&fClass, row.host, int32_t(strlen(row.host)), row.port,
                      row.port ? int32_t(strlen(row.port)) : 0) != 0,
            row.proxy);
    }
    EXPECT_FALSE(HTTPStream_SetProxy(&fClass, Fixed("x.test"), 0, 80, tova_vhandle_nil));
    TFixedString url = tova_handle_nil;
    EXPECT_EQ(HTTPStream_MakeProxyURL(&fClass, tova_true, &url), TOVA_E_OK);
    EXPECT_TRUE(TFixedString_IsEqualSS(url, "http://proxy.test:8080", 22));
    TFixedString_Delete(url);
}

// ---- Name cache --------------------------------------------------------------------------------
TEST_F(HTTPStreamTest, NameCacheKeepsTheTenLatestForTheirTimeToLive)
{
    const TInetAddress address{4, {10, 0, 0, 1}};
    std::vector<TFixedString> names;
    for (int i = 0; i < 11; ++i) {
        names.push_back(Fixed("host" + std::to_string(i) + ".test"));
        if (i < 10) {
            ASSERT_EQ(iTDNSCache_Add(&fClass, names.back(), &address, 60), TOVA_E_OK);
        }
    }
    TInetAddress out{};
    ASSERT_EQ(iTDNSCache_Lookup(&fClass, names[0], &out), TOVA_E_OK) << "host0 becomes the latest used";
    ASSERT_EQ(iTDNSCache_Add(&fClass, names[10], &address, 60), TOVA_E_OK);
    EXPECT_EQ(fClass.fDNSCache.fCount, 10);
    EXPECT_EQ(iTDNSCache_Lookup(&fClass, names[1], &out), TOVA_E_NOTFOUND) << "the least used went";
    EXPECT_EQ(iTDNSCache_Lookup(&fClass, names[0], &out), TOVA_E_OK);
    EXPECT_EQ(iTDNSCache_Lookup(&fClass, Fixed("HOST0.test"), &out), TOVA_E_NOTFOUND) << "letter case counts";

    EXPECT_EQ(iTDNSCache_Add(&fClass, Fixed("zero.test"), &address, 0), TOVA_E_INVAL);
    EXPECT_EQ(iTDNSCache_Lookup(&fClass, Fixed("zero.test"), &out), TOVA_E_NOTFOUND);
    ASSERT_EQ(iTDNSCache_Add(&fClass, Fixed("forever.test"), &address, 0xFFFFFFFFu), TOVA_E_OK);
    ASSERT_EQ(iTDNSCache_Add(&fClass, Fixed("brief.test"), &address, 30), TOVA_E_OK);
    TovaTestDate::Set(2030, 0, 1, 0, 0, 0);
    EXPECT_EQ(iTDNSCache_Lookup(&fClass, Fixed("brief.test"), &out), TOVA_E_INVAL) << "expired, and removed";
    EXPECT_EQ(iTDNSCache_Lookup(&fClass, Fixed("brief.test"), &out), TOVA_E_NOTFOUND);
    EXPECT_EQ(iTDNSCache_Lookup(&fClass, Fixed("forever.test"), &out), TOVA_E_OK);
    HTTPStream_ClearDNSCache(&fClass);
    EXPECT_EQ(fClass.fDNSCache.fCount, 0);
}

TEST_F(HTTPStreamTest, StreamsResolveThroughTheServiceOnceAndThenFromTheCache)
{
    PlainServer server;
    FakeDNS::Script("named.test", 127, 0, 0, 1, 300);
    FakeDNS::Script("uncached.test", 127, 0, 0, 1, 0);
    FakeDNS::Script("missing.test", 0, 0, 0, 0, 0, -5);
    FakeDNS::Script("slow.test", 0, 0, 0, 0, 0, -4);
    const std::string port = ":" + std::to_string(server.fPort) + "/";
    for (const char* host : {"named.test", "named.test", "uncached.test", "uncached.test"}) {
        Drop(Sent(std::string("http://") + host + port));
        server.Accept();
    }
    EXPECT_EQ(FakeDNS::Asked(), (std::vector<std::string>{"named.test", "uncached.test", "uncached.test"}));
    struct Row {
        const char* host;
        int32_t expect;
    };
    for (const Row& row : {Row{"missing.test", TOVA_E_HTTP_DNS_NOTFOUND}, Row{"slow.test", TOVA_E_HTTP_DNS_TIMEDOUT}}) {
        SCOPED_TRACE(row.host);
        THTTPStream* s = Stream();
        ASSERT_EQ(THTTPStream_CreateSimpleRequest(s, TOVA_HTTP_METHOD_GET, Fixed(std::string("http://") + row.host + port),
                      tova_vhandle_nil, TOVA_HTTP_VERSION_1_1, 0, tova_false, 0),
            TOVA_E_OK);
        EXPECT_EQ(Until([&] { return THTTPStream_SendRequest(s, nullptr); }), row.expect);
        Drop(s);
    }
}

// ---- Responses ---------------------------------------------------------------------------------
TEST_F(HTTPStreamTest, KeepAliveItemsAndBodiesToTheEnd)
{
    struct Row {
        const char* name;
        std::string reply;
        bool hangup;
        bool keep;
        int32_t timeout;
        int32_t maximum;
    };
    const Row rows[] = {
        {"Keep-Alive after Connection", "HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nKeep-Alive: timeout=15, maxreq=100\r\n"
                                        "Content-Length: 2\r\n\r\nok",
         false, true, 14500, 100},
        {"Keep-Alive before Connection", "HTTP/1.0 200 OK\r\nKeep-Alive: timeout=15, maxreq=100\r\nConnection: Keep-Alive\r\n"
                                         "Content-Length: 2\r\n\r\nok",
         false, true, 14500, 100},
        {"HTTP/1.1 keeps by default", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false, true, -1, -1},
        {"timeout=0 keeps nothing long", "HTTP/1.1 200 OK\r\nKeep-Alive: timeout=0\r\nConnection: keep-alive\r\n"
                                         "Content-Length: 2\r\n\r\nok",
         false, true, 0, -1},
        {"close", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok", false, false, -1, -1},
        {"body to the end", "HTTP/1.1 200 OK\r\n\r\nok", true, false, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Exchange e = Scripted(row.reply, row.hangup);
        EXPECT_EQ(e.fResult, TOVA_E_OK);
        EXPECT_EQ(e.fBody, "ok");
        EXPECT_EQ(THTTPStream_GetContentLength(e.fStream), 2);
        const THTTPTCPStream* c = Connection(e.fStream);
        EXPECT_EQ((c->fFlags & TOVA_HTTP_TCPSTREAM_KEEPALIVE) != 0, row.keep);
        if (row.keep) {
            EXPECT_EQ(c->fKeepAliveTimeout, row.timeout);
            EXPECT_EQ(c->fKeepAliveMax, row.maximum);
        }
        Drop(e.fStream);
    }
    // A proxy's Proxy-Connection counts only where the class listens to it;
    // its items follow in the same value, separated by blanks.
    for (const bool listened : {true, false}) {
        SCOPED_TRACE(listened ? "Proxy-Connection listened to" : "Proxy-Connection ignored");
        if (listened)
            fClass.fFlags |= TOVA_HTTP_CLASS_PROXY_CONNECTION;
        else
            fClass.fFlags &= ~TOVA_HTTP_CLASS_PROXY_CONNECTION;
        const Exchange e = Scripted(
            "HTTP/1.0 200 OK\r\nProxy-Connection: Keep-Alive timeout=15 maxreq=100\r\nContent-Length: 2\r\n\r\nok");
        EXPECT_EQ(e.fResult, TOVA_E_OK);
        const THTTPTCPStream* c = Connection(e.fStream);
        EXPECT_EQ((c->fFlags & TOVA_HTTP_TCPSTREAM_KEEPALIVE) != 0, listened);
        if (listened) {
            EXPECT_EQ(c->fKeepAliveTimeout, 14500);
            EXPECT_EQ(c->fKeepAliveMax, 100);
        }
        Drop(e.fStream);
    }
}

TEST_F(HTTPStreamTest, ChunkedBodiesInterimResponsesAndTrailers)
{
    {
        SCOPED_TRACE("chunks and trailers, read into a 3-byte buffer");
        const Exchange e = Scripted("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 99\r\n\r\n"
                                    "5;ext=1\r\nhello\r\n1\r\n \r\n5\r\nworld\r\n0\r\nX-Trailer: yes\r\n\r\n",
            false, 3);
        EXPECT_EQ(e.fResult, TOVA_E_OK);
        EXPECT_EQ(e.fBody, "hello world");
        EXPECT_EQ(THTTPStream_GetStatusCode(e.fStream), 200);
        const std::string header = Header(e.fStream);
        EXPECT_EQ(header.substr(header.size() - 16), "X-Trailer: yes\r\n") << header;
        int32_t offset = 0, length = 0;
        EXPECT_TRUE(THTTPStream_GetHeaderSSWithOffset(e.fStream, TOVA_HPHDR_CONTENT_LENGTH, 0, &offset, &length));
        EXPECT_EQ(header.substr(size_t(offset), size_t(length)), "99");
        EXPECT_EQ(THTTPStream_GetContentLength(e.fStream), 11) << "the length beside chunks counts for nothing";
        Drop(e.fStream);
    }
    {
        SCOPED_TRACE("304 with the empty chunked body buffered");
        const Exchange e = Scripted("HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\nNEXT");
        EXPECT_EQ(e.fResult, TOVA_E_OK);
        EXPECT_EQ(Connection(e.fStream)->fBufLen, 4) << "exactly five bytes were eaten";
        EXPECT_TRUE(Connection(e.fStream)->fFlags & TOVA_HTTP_TCPSTREAM_KEEPALIVE);
        Drop(e.fStream);
    }
    {
        SCOPED_TRACE("interim responses are passed over");
        const Exchange e = Scripted("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n"
                                    "HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 100 Continue\r\n\r\n"
                                    "\r\nHTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\nx");
        EXPECT_EQ(e.fResult, TOVA_E_OK);
        EXPECT_EQ(e.fBody, "x");
        EXPECT_EQ(THTTPStream_GetStatusCode(e.fStream), 201);
        Drop(e.fStream);
    }
    fClass.fMaxContinue = 0;
    {
        SCOPED_TRACE("no interim response allowed");
        const Exchange e = Scripted("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
        EXPECT_EQ(e.fResult, TOVA_E_HTTP_REQ_TOOMANYCONTINUE);
        Drop(e.fStream);
    }
    fClass.fMaxContinue = 2;
    const Exchange e = Scripted("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 100 Continue\r\n\r\n"
                                "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(e.fResult, TOVA_E_HTTP_REQ_TOOMANYCONTINUE);
    EXPECT_EQ(THTTPStream_GetStatusCode(e.fStream), -1);
}

TEST_F(HTTPStreamTest, MalformedAndEndlessRepliesFailWithinBounds)
{
    struct Row {
        const char* name;
        std::string reply;
        bool hangup;
        int32_t expect;
    };
    const std::string endless(300000, 'a');
    const auto interims = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "HTTP/1.1 100 Continue\r\n\r\n";
        return text;
    };
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
    const Row rows[] = {
        // With no limit set, a server that answers only "go on" never lets the load end.
        {"endless interim responses", interims(10000), false, TOVA_E_HTTP_REQ_TOOMANYCONTINUE},
        {"as many interim responses as redirects", interims(30) + answer, false, TOVA_E_OK},
        {"one interim response more", interims(31) + answer, false, TOVA_E_HTTP_REQ_TOOMANYCONTINUE},
        {"endless header line", "HTTP/1.1 200 OK\r\nX: " + endless, false, TOVA_E_HTTP_RSP_HEADER_SIZEOVER},
        {"endless chunk-size line", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + endless, false,
         TOVA_E_GENERIC},
        {"chunk size past 31 bits", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100000000\r\n", false,
         TOVA_E_GENERIC},
        {"chunk size not a number", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
         TOVA_E_GENERIC},
        // Neither is the last chunk's size: a body that ends there would be cut short unseen.
        {"chunk size of blanks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n  \r\n\r\n", false,
         TOVA_E_GENERIC},
        {"chunk size of an extension alone", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n;x=1\r\n\r\n",
         false, TOVA_E_GENERIC},
        {"status line cut short", " http/1.", true, TOVA_E_HTTP_TCP_READ},
        {"body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true, TOVA_E_HTTP_TCP_READ},
        {"chunk cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nabc", true, TOVA_E_HTTP_TCP_READ},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Exchange e = Scripted(row.reply, row.hangup);
        EXPECT_EQ(e.fResult, row.expect);
        Drop(e.fStream);
    }
    fClass.fMaxResponseHeaderLen = 64;
    const Exchange e = Scripted("HTTP/1.1 200 OK\r\nX-Long: " + std::string(100, 'b') + "\r\n\r\n");
    EXPECT_EQ(e.fResult, TOVA_E_HTTP_RSP_HEADER_SIZEOVER);
}

TEST_F(HTTPStreamTest, ResponseWithoutStatusLineIsAllBody)
{
    // A short one too: too short to hold a status line, it is all body.
    for (const char* reply : {"\r\n\r\nplain text body", "ok\n", "12345678"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(reply)));
        const Exchange e = Scripted(reply, true);
        EXPECT_EQ(e.fResult, TOVA_E_OK);
        EXPECT_EQ(e.fBody, reply);
        EXPECT_EQ(e.fStream->fHTTPVersion, 0);
        Drop(e.fStream);
    }
}

TEST_F(HTTPStreamTest, BlankLinesBeforeTheStatusLineArePassedOver)
{
    // Blank lines look like the end of a header: they must not end this one
    // before its status line.
    for (const char* blanks : {"\r\n\r\n", "\n\n", "\r\r\n \t\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(blanks)));
        const Exchange e = Scripted(std::string(blanks) + "HTTP/1.1 203 Partial\r\nContent-Length: 2\r\n\r\nhi");
        EXPECT_EQ(e.fResult, TOVA_E_OK);
        EXPECT_EQ(e.fBody, "hi");
        EXPECT_EQ(THTTPStream_GetStatusCode(e.fStream), 203);
        EXPECT_EQ(e.fStream->fHTTPVersion, 2);
        Drop(e.fStream);
    }
}

// ---- Content codings ----------------------------------------------------------------------------
std::string Deflated(const std::string& text, int window_bits)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
    std::string out(text.size() + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The deflate data of the text in a gzip member.
std::string GzipWrapped(const std::string& deflated, const std::string& text, uint8_t flags, const std::string& fields)
{
    std::string out = {'\x1f', '\x8b', '\x08', char(flags), 0, 0, 0, 0, 0, 3};
    out += fields + deflated;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()));
    for (int i = 0; i < 4; ++i)
        out += char(crc >> (8 * i));
    for (int i = 0; i < 4; ++i)
        out += char(text.size() >> (8 * i));
    return out;
}

std::string Gzipped(const std::string& text, uint8_t flags, const std::string& fields)
{
    return GzipWrapped(Deflated(text, -15), text, flags, fields);
}

TEST_F(HTTPStreamTest, CodedBodiesDecodeIntoSmallBuffers)
{
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "line " + std::to_string(i) + " of the decoded body\n";
    // Raw deflate opening with a stored block whose first two bytes pass the
    // zlib header check: its length and complement tell it apart.
    const std::string payload = "twenty-nine bytes of payload.";
    const std::string stored = std::string("\x08\x1d\x00\xe2\xff", 5) + payload + std::string("\x03\x00", 2);
    struct Row {
        const char* name;
        const char* coding;
        std::string body;
        std::string expect;
    };
    const Row rows[] = {
        {"raw deflate", "deflate", Deflated(text, -15), text},
        {"zlib-wrapped deflate", "deflate", Deflated(text, 15), text},
        {"raw stored block", "deflate", stored, payload},
        {"gzip", "gzip", Gzipped(text, 0, ""), text},
        {"x-gzip with name and comment", "x-gzip", Gzipped(text, 0x18, std::string("name.txt\0comment\0", 17)), text},
        {"gzip with extra field", "gzip", Gzipped(text, 0x04, std::string("\x03\x00xyz", 5)), text},
        {"gzip with empty extra field and header CRC", "gzip", Gzipped(text, 0x06, std::string("\x00\x00\x12\x34", 4)),
         text},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool chunked : {false, true}) {
            SCOPED_TRACE(chunked ? "chunked" : "with length");
            std::string reply = std::string("HTTP/1.1 200 OK\r\nContent-Encoding: ") + row.coding + "\r\n";
            if (chunked)
                reply += "Transfer-Encoding: chunked\r\n\r\n" + [&] {
                    std::string framed;
                    for (size_t at = 0; at < row.body.size(); at += 7) {
                        const std::string piece = row.body.substr(at, 7);
                        char size[16];
                        snprintf(size, sizeof(size), "%zx\r\n", piece.size());
                        framed += size + piece + "\r\n";
                    }
                    return framed + "0\r\n\r\n";
                }();
            else
                reply += "Content-Length: " + std::to_string(row.body.size()) + "\r\n\r\n" + row.body;
            const Exchange e = Scripted(reply, false, 5);
            EXPECT_EQ(e.fResult, TOVA_E_OK);
            EXPECT_EQ(e.fBody, row.expect);
            EXPECT_TRUE(THTTPStream_GetFlags(e.fStream) & TOVA_HTTP_STREAM_CODED);
            Drop(e.fStream);
        }
    }
}

// A gzip body of one stored block of 4077 bytes: its deflate data ends a
// few bytes before a decoder's first read of 4096 does, so gzip's trailer
// (and the last chunk) come after the compressed data's end mark.
std::string StoredGzip(const std::string& payload)
{
    const std::string block = std::string("\x01", 1) + char(payload.size() & 0xFF) + char(payload.size() >> 8) +
                              char(~payload.size() & 0xFF) + char((~payload.size() >> 8) & 0xFF) + payload;
    return GzipWrapped(block, payload, 0, "");
}

struct StoredGzipBody {
    std::string payload = std::string(4077, 'p');
    std::string body = StoredGzip(payload);
    std::string chunk_line = [this] {
        char line[16];
        snprintf(line, sizeof(line), "%zx\r\n", body.size());
        return std::string(line);
    }();
};

TEST_F(HTTPStreamTest, NextAnswerOnTheConnectionFollowsACodedBody)
{
    // The trailer and the last chunk must still leave the read buffer.
    const StoredGzipBody coded;
    struct Row {
        const char* name;
        std::string reply;
    };
    const Row rows[] = {
        {"with length", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                            std::to_string(coded.body.size()) + "\r\n\r\n" + coded.body},
        {"chunked", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
                        coded.chunk_line + coded.body + "\r\n0\r\n\r\n"},
    };
    // Both requests go out on one connection before either answer comes,
    // so that the second answer follows the first in the read buffer.
    auto pipelined = [&](PlainServer& server, const std::string& path) {
        THTTPStream* s = Stream();
        EXPECT_EQ(THTTPStream_CreateRequest(s, TOVA_HTTP_METHOD_GET, Fixed(Local(server.fPort, path)),
                      tova_vhandle_nil, tova_handle_nil, TOVA_HTTP_VERSION_1_1, 0, tova_true, 0),
            TOVA_E_OK);
        EXPECT_EQ(Until([&] { return THTTPStream_SendRequest(s, nullptr); }), TOVA_E_OK);
        return s;
    };
    fClass.fPool.fMaxStreams = 1;  // the second request can only be pipelined
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlainServer server;
        // The server's version is known once it answered on the connection.
        const int fd = KeptConnection(server);
        THTTPStream* first = pipelined(server, "/first");
        EXPECT_NE(server.ReadUntil(fd, "\r\n\r\n").find("GET /first"), std::string::npos);
        THTTPStream* second = pipelined(server, "/next");
        EXPECT_NE(server.ReadUntil(fd, "\r\n\r\n").find("GET /next"), std::string::npos)
            << "the second request went out on the same connection";
        server.Send(fd, row.reply + "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext");
        std::string got;
        EXPECT_EQ(Receive(first, &got), TOVA_E_OK);
        EXPECT_EQ(got, coded.payload);
        got.clear();
        EXPECT_EQ(Receive(second, &got), TOVA_E_OK);
        EXPECT_EQ(got, "next");
        EXPECT_EQ(THTTPStream_GetStatusCode(second), 200);
        Drop(first);
        Drop(second);
        HTTPStream_CloseAllKeepAlive(&fClass);
    }
}

TEST_F(HTTPStreamTest, CodedBodyIsWholeAtItsEndMarkWhateverItsFraming)
{
    const StoredGzipBody coded;
    struct Row {
        const char* name;
        std::string framing;
        bool hangup;
    };
    const Row rows[] = {
        // Where the body ends is not known: the connection cannot be kept.
        {"to the connection's end, kept open", "\r\n" + coded.body, false},
        {"chunked, closed before the last chunk", "Transfer-Encoding: chunked\r\n\r\n" + coded.chunk_line + coded.body,
         true},
        // A connection the server closed is no connection to send the next request on.
        {"with length, closed before its end",
         "Content-Length: " + std::to_string(coded.body.size() + 10) + "\r\n\r\n" + coded.body, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Exchange e = Scripted("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n" + row.framing, row.hangup);
        EXPECT_EQ(e.fResult, TOVA_E_OK);
        EXPECT_EQ(e.fBody, coded.payload);
        EXPECT_FALSE(Connection(e.fStream)->fFlags & TOVA_HTTP_TCPSTREAM_KEEPALIVE);
        Drop(e.fStream);
    }
}

TEST_F(HTTPStreamTest, CodedBodyWaitsForTheRestOfItsFraming)
{
    const StoredGzipBody coded;
    struct Row {
        const char* name;
        std::string sent;  // everything up to the end of the compressed data, and more
        std::string rest;  // what the framing still holds after it
    };
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n";
    const size_t cut = coded.body.size() - 4;
    const Row rows[] = {
        {"with length", head + "Content-Length: " + std::to_string(coded.body.size()) + "\r\n\r\n" +
                            coded.body.substr(0, cut),
         coded.body.substr(cut)},
        {"chunked", head + "Transfer-Encoding: chunked\r\n\r\n" + coded.chunk_line + coded.body, "\r\n0\r\n\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlainServer server;
        THTTPStream* s = nullptr;
        const int fd = Accepted(server, &s);
        server.Send(fd, row.sent);
        std::string got;
        char buffer[4096];
        for (int idle = 0; idle < 5000 && got.size() < coded.payload.size(); ++idle) {
            int32_t n = 0;
            const int32_t r = THTTPStream_ReceiveResponse(s, buffer, int32_t(sizeof(buffer)), &n, nullptr);
            ASSERT_TRUE(r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP) << r;
            got.append(buffer, size_t(n));
            if (n == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(got, coded.payload);
        int32_t n = 0;
        const int32_t waiting = THTTPStream_ReceiveResponse(s, buffer, int32_t(sizeof(buffer)), &n, nullptr);
        EXPECT_TRUE(waiting == TOVA_E_WOULDBLOCK || waiting == TOVA_E_IOSLEEP) << waiting;
        EXPECT_EQ(n, 0);
        EXPECT_EQ(THTTPStream_GetState(s), TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVING) << "the body has not ended yet";
        server.Send(fd, row.rest);
        got.clear();
        EXPECT_EQ(Receive(s, &got), TOVA_E_OK);
        EXPECT_EQ(got, "");
        EXPECT_TRUE(Connection(s)->fFlags & TOVA_HTTP_TCPSTREAM_KEEPALIVE);
        EXPECT_EQ(Connection(s)->fBufLen, 0);
        Drop(s);
        HTTPStream_CloseAllKeepAlive(&fClass);
    }
}

// Compressed data that comes in two parts with a pause between: the calls
// made while the rest is on its way find the decoder out of input, and wait.
TEST_F(HTTPStreamTest, ACodedBodyWaitsOutAPauseInItsData)
{
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "line " + std::to_string(i) + " of a body that comes slowly\n";
    const std::string gz = Gzipped(text, 0, "");
    const size_t half = gz.size() / 2;
    PlainServer server;
    THTTPStream* s = nullptr;
    const int fd = Accepted(server, &s);
    server.Send(fd, "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + std::to_string(gz.size()) +
                        "\r\n\r\n" + gz.substr(0, half));
    std::string body;
    char buffer[512];
    for (int idle = 0; idle < 50;) {
        int32_t n = 0;
        const int32_t r = THTTPStream_ReceiveResponse(s, buffer, int32_t(sizeof(buffer)), &n, nullptr);
        ASSERT_TRUE(r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP) << r;
        body.append(buffer, size_t(n));
        idle = n > 0 ? 0 : idle + 1;
        if (n == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_LT(body.size(), text.size());
    server.Send(fd, gz.substr(half));
    EXPECT_EQ(Receive(s, &body), TOVA_E_OK);
    EXPECT_EQ(body, text);
    Drop(s);
}

TEST_F(HTTPStreamTest, GzipHeaderSplitAcrossReadsAndUndecodedBodies)
{
    const std::string text = "split across two reads";
    const std::string body = Gzipped(text, 0x08, std::string("file\0", 5));
    PlainServer server;
    THTTPStream* s = Sent(Local(server.fPort));
    const int fd = server.Accept();
    server.ReadUntil(fd, "\r\n\r\n");
    server.Send(fd, "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\n\r\n" + body.substr(0, 12));
    std::string got;
    char buffer[64];
    for (int i = 0; i < 20; ++i) {
        int32_t n = 0;
        const int32_t r = THTTPStream_ReceiveResponse(s, buffer, sizeof(buffer), &n, nullptr);
        ASSERT_TRUE(r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP) << r;
        got.append(buffer, size_t(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(s->fInflate->fPhase, 9) << "inside the file name";
    server.Send(fd, body.substr(12));
    EXPECT_EQ(Receive(s, &got), TOVA_E_OK);
    EXPECT_EQ(got, text);

    // With decoding switched off the coded bytes come as they are.
    THTTPStream* raw = Stream();
    ASSERT_EQ(THTTPStream_CreateSimpleRequest(raw, TOVA_HTTP_METHOD_GET, Fixed(Local(server.fPort)), tova_vhandle_nil,
                  TOVA_HTTP_VERSION_1_1, 0, tova_false, 0),
        TOVA_E_OK);
    THTTPStream_SetFlags(raw, TOVA_HTTP_STREAM_NO_DECODE, tova_true);
    ASSERT_EQ(Until([&] { return THTTPStream_SendRequest(raw, nullptr); }), TOVA_E_OK);
    const int fd2 = server.Accept();
    server.ReadUntil(fd2, "\r\n\r\n");
    server.Send(fd2, "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\n\r\n" + body);
    std::string coded;
    EXPECT_EQ(Receive(raw, &coded), TOVA_E_OK);
    EXPECT_EQ(coded, body);
    EXPECT_TRUE(THTTPStream_GetFlags(raw) & TOVA_HTTP_STREAM_CODED);
}

TEST_F(HTTPStreamTest, CorruptCodedBodiesFail)
{
    struct Row {
        const char* name;
        std::string reply;
        int32_t expect;
    };
    const Row rows[] = {
        {"bad gzip magic", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 4\r\n\r\nabcd", TOVA_E_GENERIC},
        {"reserved gzip flags", std::string("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 4\r\n\r\n") +
                                    "\x1f\x8b\x08\xe0",
         TOVA_E_GENERIC},
        {"corrupt deflate data", "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nContent-Length: 6\r\n\r\n\xff\xff\xff\xff\xff\xff",
         TOVA_E_HTTP_INFLATE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Exchange e = Scripted(row.reply);
        EXPECT_EQ(e.fResult, row.expect);
        Drop(e.fStream);
    }
}

// Replies whose body cannot be read whole fail at once: nothing half-read or
// still coded is handed out as the content.
TEST_F(HTTPStreamTest, BodiesAreReadWholeOrFail)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + " of a body cut short\n";
    const std::string gz = Gzipped(text, 0, "");
    const std::string zl = Deflated(text, 15);
    const std::string twice = Gzipped(gz, 0, "");
    auto with_length = [](const std::string& head, const std::string& body) {
        return "HTTP/1.1 200 OK\r\n" + head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    struct Row {
        const char* name;
        std::string reply;
        bool hangup;
        int32_t expect;
    };
    const Row rows[] = {
        // The server keeps the connection: only the length could end the body.
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nhello", false, TOVA_E_GENERIC},
        // No 32-bit count reaches these lengths: read to the close, a body
        // cut short came out complete.
        {"length of the sign bit, cut short", "HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\nhello", true,
         TOVA_E_GENERIC},
        {"the largest length, cut short", "HTTP/1.1 200 OK\r\nContent-Length: 2147483647\r\n\r\nhello", true,
         TOVA_E_HTTP_TCP_READ},
        {"length past 64 bits, cut short",
         "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\nhello", true, TOVA_E_GENERIC},
        {"gzip cut in its data", with_length("Content-Encoding: gzip\r\n", gz.substr(0, gz.size() / 2)), false,
         TOVA_E_HTTP_INFLATE},
        {"gzip cut, to the close", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + gz.substr(0, gz.size() / 2),
         true, TOVA_E_HTTP_INFLATE},
        {"zlib deflate cut in its data", with_length("Content-Encoding: deflate\r\n", zl.substr(0, zl.size() / 2)),
         false, TOVA_E_HTTP_INFLATE},
        {"a coded body cut short inside a second coding",
         with_length("Content-Encoding: gzip, gzip\r\n", twice.substr(0, twice.size() - 40)), false,
         TOVA_E_HTTP_INFLATE},
        {"more codings than any server stacks",
         with_length("Content-Encoding: gzip, gzip, gzip, gzip, gzip\r\n", twice), false, TOVA_E_NOTSUPPORTED},
        {"status without a code", "HTTP/1.1 OK\r\nContent-Length: 2\r\n\r\nok", false, TOVA_E_GENERIC},
        {"status of four digits", "HTTP/1.1 2000 OK\r\nContent-Length: 2\r\n\r\nok", false, TOVA_E_GENERIC},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Exchange e = Scripted(row.reply, row.hangup, 64);
        EXPECT_EQ(e.fResult, row.expect);
        Drop(e.fStream);
    }
    // Each listed coding is undone, the last applied first, whether the
    // codings share a line or come on lines of their own; identity is none.
    const Row decoded[] = {
        {"identity beside one coding", with_length("Content-Encoding: identity, gzip\r\n", gz), false, TOVA_E_OK},
        {"two codings in one line", with_length("Content-Encoding: gzip, gzip\r\n", twice), false, TOVA_E_OK},
        {"two codings on two lines",
         with_length("Content-Encoding: gzip\r\nContent-Encoding: deflate\r\n", Deflated(gz, 15)), false,
         TOVA_E_OK},
        {"two codings, to the close",
         "HTTP/1.1 200 OK\r\nContent-Encoding: deflate,x-gzip\r\n\r\n" + Gzipped(zl, 0, ""), true, TOVA_E_OK},
    };
    for (const Row& row : decoded) {
        SCOPED_TRACE(row.name);
        const Exchange e = Scripted(row.reply, row.hangup, 64);
        EXPECT_EQ(e.fResult, row.expect);
        EXPECT_EQ(e.fBody, text);
        Drop(e.fStream);
    }
}

// A body that runs past what 32 bits count (a long download to the close, a
// chunked stream) still ends as a whole body: its counts stop at the largest
// value instead of turning negative.
TEST_F(HTTPStreamTest, ABodyPastTheLargest32BitCountEndsWhole)
{
    struct Row {
        const char* name;
        std::string head;
        std::string body;
        int32_t received;  // as the progress tells it
    };
    const Row rows[] = {
        {"to the close", "HTTP/1.1 200 OK\r\n\r\n", "tail", INT32_MAX},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "4\r\ntail\r\n0\r\n\r\n", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlainServer server;
        THTTPStream* s = nullptr;
        const int fd = Accepted(server, &s);
        server.Send(fd, row.head);
        int32_t r = Until([&] {
            int32_t n = 0;
            const int32_t step = THTTPStream_ReceiveResponse(s, nullptr, 0, &n, nullptr);
            return THTTPStream_IsHeaderReceived(s) ? int32_t(TOVA_E_OK) : step;
        });
        ASSERT_EQ(r, TOVA_E_OK);
        // As if two gigabytes had come already.
        s->fEntityLen = INT32_MAX - 1;
        if (s->fBytesRecv >= 0)
            s->fBytesRecv = INT32_MAX - 1;
        server.Send(fd, row.body);
        server.Hangup(fd);
        std::string body;
        EXPECT_EQ(Receive(s, &body), TOVA_E_OK);
        EXPECT_EQ(body, "tail");
        EXPECT_EQ(THTTPStream_GetEntityLength(s), INT32_MAX);
        EXPECT_EQ(THTTPStream_GetContentLength(s), INT32_MAX);
        int32_t total = 0, received = 0;
        THTTPStream_GetReceiveProgress(s, &total, &received);
        EXPECT_EQ(received, row.received);
        Drop(s);
    }
}

// A zero byte in a value does not end the header: the lines after it count.
TEST_F(HTTPStreamTest, ZeroByteInAHeaderValueKeepsTheLinesAfterIt)
{
    const std::string reply = std::string("HTTP/1.1 200 OK\r\nX-Note: a\0b\r\nContent-Type: text/html\r\n", 55) +
                              "Set-Cookie: n=1\r\nContent-Length: 5\r\n\r\nhello";
    const Exchange e = Scripted(reply);
    EXPECT_EQ(e.fResult, TOVA_E_OK);
    EXPECT_EQ(e.fBody, "hello");
    EXPECT_EQ(THTTPStream_GetContentLength(e.fStream), 5);
    const std::string header = Header(e.fStream);
    EXPECT_EQ(header.find('\0'), std::string::npos);
    EXPECT_NE(header.find("X-Note: a b\r\n"), std::string::npos) << header;
    int32_t offset = 0, length = 0;
    EXPECT_TRUE(THTTPStream_GetHeaderSSWithOffset(e.fStream, TOVA_HPHDR_CONTENT_TYPE, 0, &offset, &length));
    EXPECT_EQ(header.substr(size_t(offset), size_t(length)), "text/html");
    EXPECT_TRUE(THTTPStream_GetHeaderSSWithOffset(e.fStream, TOVA_HPHDR_SET_COOKIE, 0, &offset, &length));
}

// 204 and 304 never have a body, whatever framing their header names: a
// server that says "chunked" and sends nothing held the load until its
// time-out.
TEST_F(HTTPStreamTest, NoContentAndNotModifiedEndAtTheirHeaderWhenChunked)
{
    for (const char* status : {"204 No Content", "304 Not Modified"}) {
        SCOPED_TRACE(status);
        const Exchange e = Scripted(std::string("HTTP/1.1 ") + status + "\r\nTransfer-Encoding: chunked\r\n\r\n");
        EXPECT_EQ(e.fResult, TOVA_E_OK);
        EXPECT_EQ(e.fBody, "");
        Drop(e.fStream);
        HTTPStream_CloseAllKeepAlive(&fClass);
    }
    // The empty last chunk some servers send anyway is no answer to the
    // next request on the connection.
    PlainServer server;
    THTTPStream* s = nullptr;
    const int fd = Accepted(server, &s);
    server.Send(fd, "HTTP/1.1 204 No Content\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n");
    std::string body;
    EXPECT_EQ(Receive(s, &body), TOVA_E_OK);
    Drop(s);
    THTTPStream* next = Sent(Local(server.fPort, "/next"));
    EXPECT_NE(server.ReadUntil(fd, "\r\n\r\n").find("GET /next HTTP/1.1"), std::string::npos)
        << "the connection was kept";
    server.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext");
    EXPECT_EQ(Receive(next, &body), TOVA_E_OK);
    EXPECT_EQ(body, "next");
    Drop(next);
}

TEST_F(HTTPStreamTest, AnswerToHeadHasNoBodyWhateverItsHeaderAnnounces)
{
    // The framing lines describe the body a GET would have had: waiting for
    // it would stall, and the next answer on the connection would be taken
    // for it.
    for (const char* framing : {"Content-Length: 100\r\n", "Transfer-Encoding: chunked\r\n"}) {
        SCOPED_TRACE(framing);
        PlainServer server;
        THTTPStream* head = Stream();
        ASSERT_EQ(THTTPStream_CreateRequest(head, TOVA_HTTP_METHOD_HEAD, Fixed(Local(server.fPort)), tova_vhandle_nil,
                      tova_handle_nil, TOVA_HTTP_VERSION_1_1, 0, tova_false, 0),
            TOVA_E_OK);
        ASSERT_EQ(Until([&] { return THTTPStream_SendRequest(head, nullptr); }), TOVA_E_OK);
        const int fd = server.Accept();
        server.ReadUntil(fd, "\r\n\r\n");
        server.Send(fd, std::string("HTTP/1.1 200 OK\r\n") + framing + "\r\n");
        std::string body;
        EXPECT_EQ(Receive(head, &body), TOVA_E_OK);
        EXPECT_EQ(body, "");
        Drop(head);
        THTTPStream* next = Sent(Local(server.fPort, "/next"));
        EXPECT_NE(server.ReadUntil(fd, "\r\n\r\n").find("GET /next HTTP/1.1"), std::string::npos)
            << "the connection was kept";
        server.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nb");
        EXPECT_EQ(Receive(next, &body), TOVA_E_OK);
        EXPECT_EQ(body, "b");
        Drop(next);
        HTTPStream_CloseAllKeepAlive(&fClass);
    }
}

TEST_F(HTTPStreamTest, KeptAliveConnectionIsReusedAndTimeOutsExpire)
{
    PlainServer server;
    const int fd = KeptConnection(server);
    ASSERT_FALSE(HasFailure());
    THTTPStream* second = Sent(Local(server.fPort, "/2"));
    EXPECT_NE(server.ReadUntil(fd, "\r\n\r\n").find("GET /2 HTTP/1.1"), std::string::npos)
        << "the second request came over the kept connection";
    // No answer: the response time-out runs out.
    THTTPStream_SetTimeout(second, 1, 50);
    THTTPStream_SetTimeout(second, 2, 50);
    TovaTestClock::Set(10);
    int32_t left = 0;
    EXPECT_EQ(Until([&] { return THTTPStream_ReceiveResponse(second, nullptr, 0, nullptr, &left); }),
        TOVA_E_HTTP_REQTIMEDOUT);
    EXPECT_EQ(left, 0);
}

}  // namespace

namespace {

TEST_F(HTTPStreamTest, ReceivedCookiesGoBackToTheirServerOnly)
{
    PlainServer server;
    THTTPStream* first = Sent(Local(server.fPort, "/dir/page"));
    const int fd = server.Accept();
    server.ReadUntil(fd, "\r\n\r\n");
    server.Send(fd, "HTTP/1.1 200 OK\r\nSet-Cookie: id=42\r\nSet-Cookie: top=1; path=/\r\nContent-Length: 0\r\n\r\n");
    std::string body;
    ASSERT_EQ(Receive(first, &body), TOVA_E_OK);
    Drop(first);
    struct Row {
        std::string url;
        std::string cookie_line;
    };
    const Row rows[] = {
        {Local(server.fPort, "/dir/next"), "Cookie: id=42; top=1\r\n"},
        {Local(server.fPort, "/other"), "Cookie: top=1\r\n"},
        {"http://127.0.0.2:" + std::to_string(server.fPort) + "/dir/next", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        THTTPStream* s = Stream();
        ASSERT_EQ(THTTPStream_CreateRequest(s, TOVA_HTTP_METHOD_GET, Fixed(row.url), tova_vhandle_nil, tova_handle_nil,
                      TOVA_HTTP_VERSION_1_1, 0, tova_false, 0),
            TOVA_E_OK);
        TovaLocked<const char, TString> text(s->fRequest);
        const std::string head(text.get());
        const size_t at = head.find("Cookie: ");
        EXPECT_EQ(at == std::string::npos ? "" : head.substr(at), row.cookie_line);
    }
}

}  // namespace

namespace {

TEST_F(HTTPStreamTest, StoredCredentialsGoWithTheNextRequestUntilRefused)
{
    PlainServer server;
    THTTPStream* first = Sent(Local(server.fPort, "/private/page"));
    int fd = server.Accept();
    EXPECT_EQ(server.ReadUntil(fd, "\r\n\r\n").find("Authorization:"), std::string::npos);
    server.Send(fd, "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\nContent-Length: 0\r\n\r\n");
    std::string body;
    ASSERT_EQ(Receive(first, &body), TOVA_E_OK);
    EXPECT_EQ(THTTPStream_GetStatusCode(first), 401);
    Drop(first);
    // The user's answer, as the channel passes it on.
    ASSERT_TRUE(HTTPStream_SetUserPassX(&fClass, TOVA_HTTP_AUTH_TYPE_BASIC, tova_false, nullptr, "r", "Aladdin",
        "open sesame", Fixed(Local(server.fPort, "/private/page")), tova_handle_nil, 0, tova_true, tova_false));
    TString user = tova_vhandle_nil, password = tova_vhandle_nil;
    tova_bool keep_user = tova_false, keep_password = tova_true;
    ASSERT_TRUE(HTTPStream_GetUserPass(&fClass, Fixed(Local(server.fPort, "/private/x")), tova_false, tova_handle_nil,
        0, "r", &user, &password, &keep_user, &keep_password));
    EXPECT_TRUE(TString_IsEqualCS(user, "Aladdin"));
    EXPECT_TRUE(keep_user);
    EXPECT_FALSE(keep_password);
    tova_std_vhandle_free(user);
    tova_std_vhandle_free(password);
    EXPECT_FALSE(HTTPStream_GetUserPass(&fClass, Fixed(Local(server.fPort, "/private/x")), tova_false, tova_handle_nil,
        0, "other realm", &user, &password, &keep_user, &keep_password));
    THTTPStream* second = Sent(Local(server.fPort, "/private/other"));
    const std::string head = server.ReadUntil(fd, "\r\n\r\n");
    EXPECT_NE(head.find("\r\nAuthorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"), std::string::npos) << head;
    server.Send(fd, "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n");
    ASSERT_EQ(Receive(second, &body), TOVA_E_OK);
    Drop(second);
    THTTPStream* third = Sent(Local(server.fPort, "/private/again"));
    EXPECT_EQ(server.ReadUntil(fd, "\r\n\r\n").find("Authorization:"), std::string::npos)
        << "refused credentials are not sent again";
    Drop(third);
    THTTPStream* elsewhere = Sent(Local(server.fPort, "/public/"));
    EXPECT_EQ(server.ReadUntil(fd, "\r\n\r\n").find("Authorization:"), std::string::npos);
    Drop(elsewhere);
}

// The site's root covers a URL that names no path: its directory is "/".
TEST_F(HTTPStreamTest, CredentialsOfTheRootGoWithAURLOfNoPath)
{
    PlainServer server;
    ASSERT_TRUE(HTTPStream_SetUserPassX(&fClass, TOVA_HTTP_AUTH_TYPE_BASIC, tova_false, nullptr, "r", "Aladdin",
        "open sesame", Fixed(Local(server.fPort, "/")), tova_handle_nil, 0, tova_false, tova_false));
    THTTPStream* s = Sent("http://127.0.0.1:" + std::to_string(server.fPort));
    const int fd = server.Accept();
    const std::string head = server.ReadUntil(fd, "\r\n\r\n");
    EXPECT_NE(head.find("\r\nAuthorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"), std::string::npos) << head;
    Drop(s);
}

// A refusal is an answer to the credentials the request carried: those
// entered while it was on its way were never refused and stay; the refused
// ones entered again go with the refusal.
TEST_F(HTTPStreamTest, ARefusalKeepsCredentialsEnteredWhileItCame)
{
    const std::string aladdin = "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n";
    const std::string bob = "Authorization: Basic Qm9iOmI=\r\n";
    const std::string aladdin_b = "Authorization: Basic QWxhZGRpbjpi\r\n";
    struct Row {
        const char* name;
        bool proxy;
        const char* realm;      // of the credentials entered meanwhile...
        const char* user;
        const char* password;
        const char* asked_for;  // ...and the path they were entered for
        const char* next;       // a later request...
        std::string carries;    // ...and the credentials it goes with ("" none)
    };
    const Row rows[] = {
        {"another realm's credentials apply since", false, "q", "Bob", "b", "/private/dir/x", "/private/other",
         aladdin},
        {"the realm's user and password were changed", false, "r", "Bob", "b", "/other/x", "/private/again", bob},
        {"the realm's password was changed", false, "r", "Aladdin", "b", "/other/x", "/private/again", aladdin_b},
        {"the refused pair was entered again", false, "r", "Aladdin", "open sesame", "/other/x", "/private/again",
         ""},
        {"the proxy's user and password were changed", true, "r", "Bob", "b", "", "/private/again", "Proxy-" + bob},
        {"the proxy's refused pair was entered again", true, "r", "Aladdin", "open sesame", "", "/private/again",
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HTTPStream_ClearAuthCache(&fClass);
        PlainServer server;
        // Through the proxy the page is another host's; the proxy is asked for it.
        auto url = [&](const std::string& path) {
            return row.proxy ? "http://pages.test" + path : Local(server.fPort, path);
        };
        auto enter = [&](const char* realm, const char* user, const char* password, const std::string& path) {
            return HTTPStream_SetUserPassX(&fClass, TOVA_HTTP_AUTH_TYPE_BASIC, row.proxy, nullptr, realm, user,
                password, Fixed(url(path)), row.proxy ? Fixed("127.0.0.1") : tova_handle_nil,
                row.proxy ? server.fPort : 0, tova_false, tova_false);
        };
        if (row.proxy) {
            ASSERT_TRUE(HTTPStream_SetProxy(&fClass, Fixed("127.0.0.1"), server.fPort, server.fPort,
                tova_vhandle_nil));
            fClass.fFlags |= TOVA_HTTP_CLASS_USE_PROXY;
        } else {
            fClass.fFlags &= ~uint32_t(TOVA_HTTP_CLASS_USE_PROXY);
        }
        const std::string refused_line = (row.proxy ? "Proxy-" : "") + aladdin;
        ASSERT_TRUE(enter("r", "Aladdin", "open sesame", "/private/page"));
        THTTPStream* refused = Sent(url("/private/dir/page"));
        const int fd = server.Accept();
        EXPECT_NE(server.ReadUntil(fd, "\r\n\r\n").find(refused_line), std::string::npos);
        ASSERT_TRUE(enter(row.realm, row.user, row.password, row.asked_for));
        server.Send(fd, row.proxy ? "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
                                    "realm=\"r\"\r\nContent-Length: 0\r\n\r\n"
                                  : "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
                                    "Content-Length: 0\r\n\r\n");
        std::string body;
        ASSERT_EQ(Receive(refused, &body), TOVA_E_OK);
        Drop(refused);
        THTTPStream* next = Sent(url(row.next));
        const std::string head = server.ReadUntil(fd, "\r\n\r\n");
        if (row.carries.empty()) {
            EXPECT_EQ(head.find("Authorization:"), std::string::npos) << head;
        } else {
            EXPECT_NE(head.find(row.carries), std::string::npos) << head;
        }
        Drop(next);
    }
}

std::string AuthText(const TAuthText& t) { return t.s ? std::string(t.s, size_t(t.len)) : "<none>"; }

TString TaggedValue(THTTPAuthCache*, int32_t target, THTTPAuthInfo* info, const char* method, TFixedString,
                    const char*)
{
    const std::string value = "Custom " + std::to_string(target) + " " + method + " " + AuthText(info->fUser);
    return String_NewSS(value.data(), int32_t(value.size()));
}

// The records the browser and the channel read from and give to the cache.
TEST_F(HTTPStreamTest, AuthenticationRecordsGoInAndOutOfTheCache)
{
    PlainServer server;
    THTTPAuthInfo given;
    THTTPAuthInfo_Tidy(&given, tova_true);
    ASSERT_TRUE(THTTPAuthInfo_Set(&given, "Mufasa", "Circle Of Life", "users", "nonce=\"n1\", qop=\"auth\""));
    given.fFlags = TOVA_HTTP_AUTH_KEEP_USER;
    ASSERT_EQ(HTTPStream_SetAuthInfo(&fClass, tova_false, Fixed(Local(server.fPort, "/private/page")), 0, &given),
        TOVA_E_OK);

    struct Case {
        const char* name;
        std::string url;
        const char* realm;
        bool found;
    };
    const Case cases[] = {
        {"by realm", Local(server.fPort, "/elsewhere"), "users", true},
        {"by a covered path", Local(server.fPort, "/private/deeper/x"), nullptr, true},
        {"outside the path", Local(server.fPort, "/public/x"), nullptr, false},
        {"a realm not kept", Local(server.fPort, "/private/x"), "admins", false},
        {"another port", Local(uint16_t(server.fPort + 1), "/private/x"), "users", false},
        {"not http", "ftp://127.0.0.1/private/x", "users", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THTTPAuthInfo info, record;
        EXPECT_EQ(bool(HTTPStream_MakeAuthInfo(&fClass, tova_false, Fixed(c.url), tova_handle_nil, 0, c.realm, &info)),
            c.found);
        EXPECT_EQ(bool(HTTPStream_GetAuthRecord(&fClass, tova_false, Fixed(c.url), tova_handle_nil, 0, c.realm,
                      &record)),
            c.found);
        if (c.found) {
            EXPECT_EQ(AuthText(info.fUser) + "|" + AuthText(info.fPass) + "|" + AuthText(info.fRealm),
                "Mufasa|Circle Of Life|users");
            EXPECT_EQ(AuthText(info.fChallenge), "nonce=\"n1\", qop=\"auth\"");
            EXPECT_EQ(info.fFlags, 0u) << "a plain record";
            EXPECT_EQ(record.fFlags, uint32_t(TOVA_HTTP_AUTH_USABLE | TOVA_HTTP_AUTH_KEEP_USER | TOVA_HTTP_AUTH_AUTOMATIC));
        } else {
            EXPECT_EQ(info.fUser.s, nullptr);
            EXPECT_EQ(record.fUser.s, nullptr);
        }
        THTTPAuthInfo_Tidy(&info, tova_false);
        THTTPAuthInfo_Tidy(&record, tova_false);
    }

    // A record with its nonce and count goes back in as it came out.
    const THTTPAuthKey key{Fixed("127.0.0.1"), server.fPort, "/private/", 9, tova_false};
    tova_pix node = tova_pix_nil;
    const tova_pix found = THTTPAuthCache_FindForURL(&fClass.fAuthCache, &key, &node);
    ASSERT_NE(found, tova_pix_nil);
    EXPECT_EQ(THTTPAuthCache_NodeScheme(&fClass.fAuthCache, node), TOVA_HTTP_AUTH_TYPE_DIGEST)
        << "a kept challenge means Digest";
    ASSERT_EQ(THTTPAuthCache_SetNonce(&fClass.fAuthCache, found, "n2", 2, 3), TOVA_E_OK);
    THTTPAuthInfo saved;
    ASSERT_TRUE(HTTPStream_GetAuthRecord(&fClass, tova_false, Fixed(Local(server.fPort, "/private/")), tova_handle_nil,
        0, nullptr, &saved));
    HTTPStream_ClearAuthCache(&fClass);
    ASSERT_EQ(HTTPStream_SetAuthInfo(&fClass, tova_false, Fixed(Local(server.fPort, "/private/page")), 0, &saved),
        TOVA_E_OK);
    THTTPAuthInfo_Tidy(&saved, tova_false);
    ASSERT_TRUE(HTTPStream_GetAuthRecord(&fClass, tova_false, Fixed(Local(server.fPort, "/private/")), tova_handle_nil,
        0, "users", &saved));
    EXPECT_EQ(AuthText(saved.fNonce) + " " + std::to_string(saved.fNC), "n2 3");
    THTTPAuthInfo_Tidy(&saved, tova_false);

    // Records that cannot be stored say so.
    THTTPAuthInfo partial;
    THTTPAuthInfo_Tidy(&partial, tova_true);
    ASSERT_TRUE(THTTPAuthInfo_Set(&partial, "Mufasa", nullptr, "users", nullptr));
    EXPECT_EQ(HTTPStream_SetAuthInfo(&fClass, tova_false, Fixed(Local(server.fPort, "/")), 0, &partial), TOVA_E_INVAL);
    EXPECT_EQ(HTTPStream_SetAuthInfo(&fClass, tova_false, Fixed("ftp://127.0.0.1/"), 0, &given), TOVA_E_INVAL);
    THTTPAuthInfo_Tidy(&partial, tova_false);

    // The value maker of a scheme is replaceable; requests use it.
    EXPECT_FALSE(HTTPStream_SetAuthProc(&fClass, 2, TaggedValue));
    EXPECT_FALSE(HTTPStream_SetAuthProc(&fClass, TOVA_HTTP_AUTH_TYPE_DIGEST, nullptr));
    EXPECT_TRUE(HTTPStream_SetAuthProc(&fClass, TOVA_HTTP_AUTH_TYPE_DIGEST, TaggedValue));
    THTTPStream* s = Sent(Local(server.fPort, "/private/next"));
    const int fd = server.Accept();
    const std::string head = server.ReadUntil(fd, "\r\n\r\n");
    EXPECT_NE(head.find("\r\nAuthorization: Custom 0 GET Mufasa\r\n"), std::string::npos) << head;
    Drop(s);

    // A proxy's record is kept under its host and port; with room for one
    // entry it takes the server's place.
    ASSERT_EQ(HTTPStream_SetAuthInfo(&fClass, tova_true, Fixed("proxy.test"), 8080, &given), TOVA_E_OK);
    THTTPAuthInfo info;
    EXPECT_TRUE(HTTPStream_MakeAuthInfo(&fClass, tova_true, tova_handle_nil, Fixed("proxy.test"), 8080, "users", &info));
    THTTPAuthInfo_Tidy(&info, tova_false);
    EXPECT_FALSE(HTTPStream_MakeAuthInfo(&fClass, tova_true, tova_handle_nil, Fixed("proxy.test"), 8081, "users", &info));
    EXPECT_FALSE(HTTPStream_MakeAuthInfo(&fClass, tova_false, Fixed(Local(server.fPort, "/private/x")), tova_handle_nil,
        0, "users", &info));
    THTTPAuthInfo_Tidy(&given, tova_false);
}

}  // namespace

namespace {

TEST_F(HTTPStreamTest, SecureRequestsGoOverTLSDirectAndThroughTheProxy)
{
    TSSLClass ssl{};
    ASSERT_TRUE(SSL_Initialize(&ssl, 1));
    fClass.fPool.fSSLClass = &ssl;
    for (const bool proxy : {false, true}) {
        SCOPED_TRACE(proxy ? "through the proxy" : "direct");
        TlsTestServer::Options options;
        if (proxy)
            options.fProxyAnswer = "HTTP/1.0 200 Connection established\r\n\r\n";
        TlsTestServer server(options);  // echoes what it is sent
        ASSERT_EQ(SSL_AddTrustPaths(&ssl, server.CertFile().c_str(), nullptr), TOVA_E_OK);
        const std::string port = std::to_string(server.Port());
        fClass.fFlags &= ~TOVA_HTTP_CLASS_USE_PROXY;
        if (proxy) {
            ASSERT_TRUE(HTTPStream_SetProxy(&fClass, Fixed("127.0.0.1"), server.Port(), server.Port(), tova_vhandle_nil));
            fClass.fFlags |= TOVA_HTTP_CLASS_USE_PROXY;
        }
        THTTPStream* s = Stream();
        ASSERT_EQ(THTTPStream_CreateSimpleRequest(s, TOVA_HTTP_METHOD_GET,
                      Fixed(proxy ? "https://localhost/secure" : "https://localhost:" + port + "/secure"),
                      tova_vhandle_nil, TOVA_HTTP_VERSION_1_1, 0, tova_true, TOVA_SSL_FLAG_CONN_TLS),
            TOVA_E_OK);
        FakeDNS::Script("localhost", 127, 0, 0, 1, 60);
        EXPECT_EQ(Until([&] { return THTTPStream_SendRequest(s, nullptr); }), TOVA_E_OK);
        if (proxy) {
            EXPECT_NE(server.ConnectHead().find("CONNECT localhost:443 HTTP/1.0\r\nHost: localhost:443\r\n"),
                std::string::npos);
        }
        // The echo of the head comes back through the secure connection.
        std::string echoed;
        char buffer[256];
        for (int i = 0; i < 2000 && echoed.find("\r\n\r\n") == std::string::npos; ++i) {
            int32_t n = 0;
            THTTPStream_ReceiveResponse(s, buffer, sizeof(buffer), &n, nullptr);
            echoed.append(buffer, size_t(n));
            if (n == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Without the proxy's HTTP/1.1 flag requests through it go out as HTTP/1.0.
        EXPECT_EQ(echoed.substr(0, 23), proxy ? "GET /secure HTTP/1.0\r\nA" : "GET /secure HTTP/1.1\r\nA");
        EXPECT_NE(echoed.find("Connection: Keep-Alive\r\n"), std::string::npos);
        uint16_t major = 0, minor = 0;
        EXPECT_TRUE(THTTPStreamPool_SSLVersion(&fClass.fPool, s->fDesc, &major, &minor));
        // The stream tells its owner what its connection is secured with.
        uint16_t version[2] = {0, 0};
        int32_t suite = -1;
        EXPECT_TRUE(THTTPStream_GetSSLVersion(s, version));
        EXPECT_EQ(version[0], 3);
        EXPECT_EQ(version[0], major);
        EXPECT_EQ(version[1], minor);
        EXPECT_TRUE(THTTPStream_GetCipherSuite(s, &suite));
        EXPECT_GT(suite, 0);
        Drop(s);
        HTTPStream_CloseAllKeepAlive(&fClass);
    }
    uint16_t version[2] = {0, 0};
    int32_t suite = -1;
    fClass.fFlags &= ~TOVA_HTTP_CLASS_USE_PROXY;
    PlainServer server;
    THTTPStream* plain = Sent(Local(server.fPort));
    EXPECT_FALSE(THTTPStream_GetSSLVersion(plain, version));
    EXPECT_FALSE(THTTPStream_GetCipherSuite(plain, &suite));
    fClass.fPool.fSSLClass = nullptr;
    SSL_Finalize(&ssl);
}

// A certificate that does not verify waits for the user: however long the
// user takes, the answer, not the connect time-out, decides the load.
TEST_F(HTTPStreamTest, TheTimeTheUserTakesOverACertificateDoesNotCount)
{
    TSSLClass ssl{};
    ASSERT_TRUE(SSL_Initialize(&ssl, 1));
    fClass.fPool.fSSLClass = &ssl;
    struct Question {
        TSSL* fAsking = nullptr;
        static int32_t Proc(TSSL* connection, uint32_t, int32_t, void* user)
        {
            static_cast<Question*>(user)->fAsking = connection;
            return TOVA_E_IOSLEEP;  // the user answers later
        }
    } question;
    ASSERT_TRUE(HTTPStream_SetSSLServerCertConfirmProc(&fClass, Question::Proc, &question));
    TlsTestServer server({TlsTestServer::Mode::Echo});  // its certificate is trusted by nobody
    THTTPStream* s = Stream();
    ASSERT_EQ(THTTPStream_CreateSimpleRequest(s, TOVA_HTTP_METHOD_GET,
                  Fixed("https://localhost:" + std::to_string(server.Port()) + "/"), tova_vhandle_nil,
                  TOVA_HTTP_VERSION_1_1, 0, tova_false, TOVA_SSL_FLAG_CONN_TLS),
        TOVA_E_OK);
    THTTPStream_SetTimeout(s, 0, 5000);
    FakeDNS::Script("localhost", 127, 0, 0, 1, 60);
    int32_t r = TOVA_E_WOULDBLOCK;
    for (int i = 0; i < 5000 && !question.fAsking && (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP); ++i) {
        r = THTTPStream_SendRequest(s, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(question.fAsking, nullptr) << r;
    TovaTestClock::Advance(30000);  // the user reads the certificate for half a minute
    TSSL_ServerCertConfirm(question.fAsking, 0, 1);
    EXPECT_EQ(Until([&] { return THTTPStream_SendRequest(s, nullptr); }), TOVA_E_OK) << "the accepted load goes on";
    Drop(s);
    HTTPStream_CloseAllKeepAlive(&fClass);
    fClass.fPool.fSSLClass = nullptr;
    SSL_Finalize(&ssl);
}

// A proxy that asks for credentials on CONNECT may keep its connection
// alive, but nothing was tunnelled or secured on it: the next https request
// must start with a CONNECT of its own, never go out as plain text.
TEST_F(HTTPStreamTest, AProxyRefusingTheTunnelLeavesNoConnectionTakenForSecured)
{
    PlainServer proxy;
    ASSERT_TRUE(HTTPStream_SetProxy(&fClass, Fixed("127.0.0.1"), proxy.fPort, proxy.fPort, tova_vhandle_nil));
    fClass.fFlags |= TOVA_HTTP_CLASS_USE_PROXY;
    FakeDNS::Script("localhost", 127, 0, 0, 1, 60);
    auto secure = [&] {
        THTTPStream* s = Stream();
        EXPECT_EQ(THTTPStream_CreateSimpleRequest(s, TOVA_HTTP_METHOD_GET, Fixed("https://localhost/secure"),
                      tova_vhandle_nil, TOVA_HTTP_VERSION_1_1, 0, tova_true, TOVA_SSL_FLAG_CONN_TLS),
            TOVA_E_OK);
        return s;
    };
    THTTPStream* first = secure();
    EXPECT_EQ(Until([&] { return THTTPStream_SendRequest(first, nullptr); }, 200), TOVA_E_IOSLEEP);
    const int fd = proxy.Accept();
    ASSERT_GE(fd, 0);
    EXPECT_NE(proxy.ReadUntil(fd, "\r\n\r\n").find("CONNECT localhost:443"), std::string::npos);
    proxy.Send(fd, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
                   "Content-Length: 0\r\n\r\n");
    EXPECT_EQ(Until([&] { return THTTPStream_SendRequest(first, nullptr); }), TOVA_E_OK);
    std::string body;
    Receive(first, &body);
    EXPECT_EQ(THTTPStream_GetStatusCode(first), 407);
    Drop(first);

    THTTPStream* second = secure();
    (void)Until([&] { return THTTPStream_SendRequest(second, nullptr); }, 200);
    std::string seen = proxy.ReadSome(fd, 200);
    const int again = seen.empty() ? proxy.Accept() : -1;
    if (again >= 0)
        seen = proxy.ReadUntil(again, "\r\n\r\n");
    EXPECT_EQ(seen.substr(0, 8), "CONNECT ") << seen;
    Drop(second);
}

// The response read without memory: allocation n = 1, 2, 3, ... of reading
// a response whose header grows past its first buffer, with chunks,
// trailers and keep-alive items fails in turn, each on an exchange of its
// own. A failure ends the read with the memory error, and once the stream
// and its connection are gone nothing of it stays in the tank.
TEST_F(HTTPStreamTest, AResponseReadWithoutMemoryEndsWithTheMemoryErrorAndLeaksNothing)
{
    const std::string reply = "HTTP/1.1 200 OK\r\nKeep-Alive: timeout=5, max=9\r\nX-Long: " + std::string(3000, 'v') +
                              "\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\nX-Trailer: yes\r\n\r\n";
    int failures = 0;
    for (int n = 1; n < 10000; ++n) {
        SCOPED_TRACE(n);
        fServers.push_back(std::make_unique<PlainServer>());
        PlainServer* server = fServers.back().get();
        // The URL's fixed string stays with the test until its end.
        const TFixedString url = Fixed(Local(server->fPort));
        const TTankUsage before = TovaTankUsage();
        THTTPStream* s = Stream();
        ASSERT_EQ(THTTPStream_CreateRequest(s, TOVA_HTTP_METHOD_GET, url, tova_vhandle_nil, tova_handle_nil,
                                            TOVA_HTTP_VERSION_1_1, 0, tova_false, 0),
                  TOVA_E_OK);
        ASSERT_EQ(Until([&] { return THTTPStream_SendRequest(s, nullptr); }), TOVA_E_OK);
        const int fd = server->Accept();
        server->ReadUntil(fd, "\r\n\r\n");
        server->Send(fd, reply);
        server->Hangup(fd);
        std::string body;
        TovaFailAllocationAt(n);
        const int32_t result = Receive(s, &body);
        const bool injected = TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        if (!injected) {
            EXPECT_EQ(result, TOVA_E_OK);
            EXPECT_EQ(body, "hello");
            break;
        }
        ++failures;
        EXPECT_EQ(result, TOVA_E_NOMEM);
        Drop(s);
        HTTPStream_CloseAllKeepAlive(&fClass);
        fServers.clear();
        TovaExpectSameUsage(before, "after the stream and its connection went");
        if (HasFailure())
            break;
    }
    EXPECT_GT(failures, 0);
}

}  // namespace

// Credentials that cannot go as they are (a Digest value quotes the user name
// as given, from a script or pasted; a challenge may lack its nonce) are left
// out: no header of the user's making, and no request failing for them.
TEST_F(HTTPStreamTest, CredentialsThatCannotBeSentAreLeftOut)
{
    struct Row {
        const char* name;
        const char* challenge;
        const char* user;
    };
    const Row rows[] = {
        {"a line end in the user name", "Digest realm=\"r\", nonce=\"abc\", qop=\"auth\"", "bob\r\nX-Evil: 1"},
        {"a challenge without nonce", "Digest realm=\"r\"", "bob"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlainServer server;
        ASSERT_TRUE(HTTPStream_SetUserPassX(&fClass, TOVA_HTTP_AUTH_TYPE_DIGEST, tova_false, row.challenge, "r",
            row.user, "pw", Fixed(Local(server.fPort, "/private/page")), tova_handle_nil, 0, tova_true,
            tova_false));
        THTTPStream* s = Sent(Local(server.fPort, "/private/x"));
        const int fd = server.Accept();
        const std::string head = server.ReadUntil(fd, "\r\n\r\n");
        EXPECT_EQ(head.find("X-Evil"), std::string::npos) << head;
        EXPECT_EQ(head.find("Authorization:"), std::string::npos) << head;
        // Well-formed credentials of the same realm still go.
        ASSERT_TRUE(HTTPStream_SetUserPassX(&fClass, TOVA_HTTP_AUTH_TYPE_DIGEST, tova_false,
            "Digest realm=\"r\", nonce=\"abc\"", "r", "bob", "pw", Fixed(Local(server.fPort, "/private/page")),
            tova_handle_nil, 0, tova_true, tova_false));
        Drop(s);
        s = Sent(Local(server.fPort, "/private/y"));
        const int next = server.Accept();
        EXPECT_NE(server.ReadUntil(next, "\r\n\r\n").find("\r\nAuthorization: Digest username=\"bob\", realm=\"r\""),
            std::string::npos);
        Drop(s);
        HTTPStream_ClearAuthCache(&fClass);
    }
}
