// Streams against a scripted server on 127.0.0.1: the request goes out
// through the pool, the server answers with fixed bytes, and the response
// is read back through the state machine and the content decoders.
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/tova/libtova/testing/tova_test_http.h"
#include "kernel/tova/libtova/testing/tova_test_tcp.h"
#include "tests/tova_http_test_peers.h"

using namespace tova2;
using namespace tova2::http;

namespace {

// Raw deflate (window bits -15), zlib-wrapped (15) or gzip-wrapped data.
std::string Deflate(const std::string& text, int window_bits)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The 64 bytes of slack let one deflate call finish even when a short text grows. Were the
    // room too small, zlib would not return Z_STREAM_END and the check below would fail.
    std::string out(text.size() + 64, '\0');
    // zlib declares its input pointer without const but only reads through it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // Cuts the slack off, so that the string holds exactly the bytes produced.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A gzip member with the given flag byte and optional fields.
std::string Gzip(const std::string& text, uint8_t flags, const std::string& fields)
{
    // The length is given because these strings may hold NUL bytes. In the six bytes below, the
    // plain constructor would stop at the first one and add nothing.
    std::string out("\x1f\x8b\x08", 3);
    out += char(flags);
    out += std::string("\0\0\0\0\0\3", 6);
    // The fields go in as they are; the caller has to pass what its flag byte announces, in the
    // order a gzip header wants.
    out += fields;
    // Raw deflate, since header and trailer are written by hand here. zlib's own wrapper would
    // leave no way to choose flags and fields.
    out += Deflate(text, -15);
    // The trailer holds the CRC and the size of the plain text, not of the coded bytes, both with
    // the low byte first. A size of 9000, 0x2328, goes out as 28 23 00 00.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()));
    for (int i = 0; i < 4; ++i)
        out += char((crc >> (8 * i)) & 0xFF);
    for (int i = 0; i < 4; ++i)
        out += char((text.size() >> (8 * i)) & 0xFF);
    return out;
}

// The bytes as two chunks and the last chunk.
std::string Chunked(const std::string& bytes)
{
    char size[32];
    // Needs at least two bytes: with fewer, the first chunk would have size 0, which is how the
    // last chunk is marked.
    const size_t half = bytes.size() / 2;
    std::snprintf(size, sizeof size, "%zx", half);
    std::string out = std::string(size) + "\r\n" + bytes.substr(0, half) + "\r\n";
    // Upper-case hex here and lower-case for the first chunk, so that a reader has to take both.
    std::snprintf(size, sizeof size, "%zX", bytes.size() - half);
    return out + size + "\r\n" + bytes.substr(half) + "\r\n0\r\n\r\n";
}

// Raw deflate opening with a stored block of 285 bytes whose first two
// bytes pass for a zlib header: only its length and complement tell.
std::string StoredBlock(const std::string& payload)
{
    // The bytes after the first are the length 0x011d, which is 285, and its complement 0xfee2,
    // low byte first. The payload has to be exactly that long, as nothing here checks it. The five
    // bytes at the end are an empty stored block marked as the last one.
    std::string out("\x08\x1d\x01\xe2\xfe", 5);
    return out + payload + std::string("\x01\x00\x00\xff\xff", 5);
}

// The same n gives the same text, so a test can build the body and the expected result apart from
// each other. The text is built in whole lines and then cut to exactly n bytes.
std::string Page(size_t n)
{
    std::string text;
    for (size_t i = 0; text.size() < n; ++i)
        text += "line " + std::to_string(i) + " of the page\n";
    text.resize(n);
    return text;
}

// The -3 the pool's peek gets from the peer for the next `n` one-byte reads:
// a dead connection looks alive until the request is written.
int gFakeAlivePeeks = 0;
// A one-byte read is taken for the pool's peek and answered with "nothing there yet" while the
// count lasts. Reads of other sizes go to the real socket and leave the count alone.
int32_t PeekingRead(int32_t socket, void* buffer, int32_t size)
{
    if (size == 1 && gFakeAlivePeeks > 0) {
        --gFakeAlivePeeks;
        return TOVA_E_IOSLEEP;
    }
    return tovaTCPReadPeer(socket, buffer, size);
}

using TovaHTTPTest::KeepTrace;
using TovaHTTPTest::Traced;

// Writes fail for the next `n` calls: the connection broke under the request.
int gFailingWrites = 0;
// Fails without touching the socket, so the server sees nothing of the request. Once the count is
// used up, writes go through again.
int32_t FailingWrite(int32_t socket, const void* data, int32_t length)
{
    if (gFailingWrites > 0) {
        --gFailingWrites;
        return -1;
    }
    return tovaTCPWritePeer(socket, data, length);
}

// Client and server run in one thread. TovaTestTCP::Until repeats a client step until it settles,
// and in between the test accepts, reads and answers on plain sockets. A server step that waits
// for something the client has not sent yet would therefore never end, so the order is send,
// accept, read, write, receive. fStreams and fServer collect what TearDown has to release.
class HTTPExchangeTest : public HTTPStreamTest {
protected:
    void SetUp() override
    {
        HTTPStreamTest::SetUp();
        // The port comes from the listener, so the tests build their URLs with Address instead of
        // a fixed number.
        fListener = TovaTestTCP::Listen(&fPort);
        ASSERT_GE(fListener, 0);
        // The two counters are globals, and a test that ends early may leave one running.
        gFakeAlivePeeks = 0;
        gFailingWrites = 0;
        TovaHTTPTest::ClearTrace();
        HTTPStream_SetDebugProc(&fClass, KeepTrace, nullptr);
    }
    void TearDown() override
    {
        // Streams go first, while their class still exists; the base class's TearDown comes last.
        // Many tests have closed their streams by then, and deleting them here still frees them.
        for (THTTPStream* s : fStreams)
            THTTPStream_Delete(s);
        for (int fd : fServer)
            close(fd);
        close(fListener);
        HTTPStreamTest::TearDown();
    }
    std::string Address(const char* path, const char* host = "127.0.0.1")
    {
        return std::string("http://") + host + ":" + std::to_string(fPort) + path;
    }
    // The stream belongs to fStreams from here on, so tests may close it but must not delete it.
    // Without a body none is set, which leaves a POST open for a body given later.
    THTTPStream* Start(const std::string& url, int32_t method = TOVA_HTTP_METHOD_GET, const char* body = nullptr)
    {
        THTTPStream* s = HTTPStream_New(&fClass);
        EXPECT_NE(s, nullptr);
        fStreams.push_back(s);
        EXPECT_EQ(THTTPStream_CreateSimpleRequest(s, method, URL(url.c_str()), nullptr, TOVA_HTTP_VERSION_1_1,
                                                  tova_false, tova_false, 0),
                  TOVA_E_OK);
        if (body) {
            EXPECT_EQ(THTTPStream_SetPostDataSS(s, 1, body, int32_t(std::strlen(body))), TOVA_E_OK);
        }
        return s;
    }
    int32_t Send(THTTPStream* s)
    {
        int32_t wait = 0;
        // The wait time the stream asks for is ignored, since Until does the repeating.
        return TovaTestTCP::Until([&] { return THTTPStream_SendRequest(s, &wait); });
    }
    // The next connection the server accepts; -1 when none came.
    int Accept()
    {
        const int fd = TovaTestTCP::Accept(fListener, 2000);
        // A failed accept is not recorded, so TearDown closes real descriptors alone.
        if (fd >= 0)
            fServer.push_back(fd);
        return fd;
    }
    // Blocks in recv until a whole request is there, so call it after the client has sent one. If
    // the connection ends early, what has come so far is returned.
    static std::string ReadRequest(int fd)
    {
        std::string text;
        char buffer[4096];
        while (TovaTestHTTP::RequestLength(text) == 0) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            text.append(buffer, size_t(n));
        }
        return text;
    }
    static void Write(int fd, const std::string& bytes)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into a failed check; without it
        // SIGPIPE would end the whole test program. The bytes go out in one send, and a short
        // count fails too.
        ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    // Reads the whole response into fBody: the last result.
    int32_t Receive(THTTPStream* s, int32_t size = 251)
    {
        // The default size of 251 makes a long body take many calls: 9000 bytes need at least 36.
        // A test may pass another size up to the 4096 bytes of the buffer below.
        fBody.clear();
        int32_t wait = 0;
        return TovaTestTCP::Until([&] {
            char buffer[4096];
            int32_t got = 0;
            const int32_t r = THTTPStream_ReceiveResponse(s, buffer, size, &got, &wait);
            // Appended whatever the result is, so bytes that came before an error are kept. The
            // "body cut short" case counts on finding its "abc".
            fBody.append(buffer, size_t(got));
            return r;
        });
    }
    // One exchange: send, serve `response` (closing after it when asked), receive.
    int32_t Exchange(THTTPStream* s, const std::string& response, bool close_after, std::string* out_request = nullptr)
    {
        EXPECT_EQ(Send(s), TOVA_E_OK);
        // With fNewConnection false the last accepted socket is used again. A test that expects a
        // kept connection has to clear the flag, or this would wait for a connection that never
        // comes.
        const int fd = fServer.empty() || fNewConnection ? Accept() : fServer.back();
        EXPECT_GE(fd, 0);
        const std::string request = ReadRequest(fd);
        if (out_request)
            *out_request = request;
        Write(fd, response);
        // Ends the server's side of the stream but keeps the descriptor open for TearDown. A
        // response without a length needs this, as its body runs until the connection ends.
        if (close_after)
            shutdown(fd, SHUT_WR);
        return Receive(s);
    }
    // May be null once a stream has no connection, so tests that depend on it check first.
    THTTPTCPStream* Connection(THTTPStream* s) { return THTTPStreamPool_Connection(&fClass.fPool, s->fPoolDesc); }
    std::string Header(THTTPStream* s)
    {
        // The header is copied by its length, and a stream that has none gives an empty string.
        const char* h = THTTPStream_GetResponseHeader(s);
        return h ? std::string(h, size_t(THTTPStream_GetResponseHeaderLength(s))) : std::string();
    }

    int fListener = -1;
    uint16_t fPort = 0;
    std::vector<int> fServer;
    std::vector<THTTPStream*> fStreams;
    std::string fBody;
    // True while each exchange should come in on a connection of its own.
    bool fNewConnection = true;
};

TEST_F(HTTPExchangeTest, ResponsesAreReadToTheirBody)
{
    const std::string page = Page(9000);
    // The framing rows: chunked coding wins over Content-Length, so 5 bytes arrive although 10 are
    // announced. A name with a space before its colon is not taken as a length, so "abcd" is read
    // to the close and not cut at 2. The gzip row with a length of 3 still yields the whole page,
    // as that length does not stop a coded body. Any of CR LF, LF or CR may end the lines.
    const struct {
        const char* fName;
        // For the gzip rows the flag byte has to fit the fields that follow. 0x18 announces the
        // name and the comment, 20 bytes with their NULs. 0x06 announces an extra field, whose
        // length "\1\0" is 1, and a two-byte header CRC. The length "\1\1" is 257, so both of its
        // bytes have to be read. Flag bit 5 has no field to go with it and fails the response
        // before any body byte comes out.
        std::string fResponse;
        bool fClose;
        int32_t fResult;
        // -1 where no status line came: the answer without a header is passed on as body from its
        // first byte.
        int32_t fStatus;
        std::string fBody;
    } cases[] = {
        {"100 then 200", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi", false, 0, 200, "hi"},
        {"chunked with trailers",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 10\r\n\r\n3;x=1\r\nabc\r\n2\r\nde\r\n0\r\n"
         "X-Trailer: t\r\n\r\n",
         false, 0, 200, "abcde"},
        {"HTTP/1.0 to close", "HTTP/1.0 200 OK\r\nServer: s\r\n\r\n" + page, true, 0, 200, page},
        {"LF LF", "HTTP/1.1 200 OK\nContent-Length: 3\n\nabc", false, 0, 200, "abc"},
        {"CR CR", "HTTP/1.1 201 Made\rContent-Length: 3\r\rabc", false, 0, 201, "abc"},
        {"HTTP/0.9", "no header at all", true, 0, -1, "no header at all"},
        {"leading blank lines", "\r\n\r\nHTTP/1.1 204 None\r\nContent-Length: 0\r\n\r\n", false, 0, 204, ""},
        {"spaced name is no length", "HTTP/1.0 200 OK\r\nContent-Length : 2\r\n\r\nabcd", true, 0, 200, "abcd"},
        {"body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true, TOVA_HTTP_E_READ, 200, "abc"},
        {"gzip with name and comment",
         "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 3\r\n\r\n" +
             Gzip(page, 0x18, std::string("name.html\0a comment\0", 20)),
         true, 0, 200, page},
        {"x-gzip with one extra byte and a header CRC",
         "HTTP/1.1 200 OK\r\nContent-Encoding: x-gzip\r\n\r\n" + Gzip("abc", 0x06, std::string("\1\0Z\xAA\xBB", 5)),
         true, 0, 200, "abc"},
        {"gzip extra field of 257 bytes",
         "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + Gzip("long extra", 0x04, std::string("\1\1") + std::string(257, 'e')),
         true, 0, 200, "long extra"},
        {"gzip flag bit 5", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + Gzip("abc", 0x20, ""), true,
         TOVA_E_GENERIC, 200, ""},
        {"zlib deflate", "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\n\r\n" + Deflate(page, 15), true, 0, 200, page},
        {"raw stored block", "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\n\r\n" + StoredBlock(Page(285)), true, 0, 200,
         Page(285)},
        {"raw deflate", "HTTP/1.1 200 OK\r\nContent-Encoding: Deflate\r\n\r\n" + Deflate(page, -15), true, 0, 200, page},
        {"coding named twice",
         "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Encoding: gzip\r\n\r\n" + Gzip("twice", 0, ""), true, 0,
         200, "twice"},
        {"chunked gzip",
         "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
             Chunked(Gzip("chunked and coded", 0, "")),
         false, 0, 200, "chunked and coded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        THTTPStream* s = Start(Address("/"));
        const int32_t r = Exchange(s, c.fResponse, c.fClose);
        EXPECT_EQ(r, c.fResult);
        EXPECT_EQ(THTTPStream_GetStatusCode(s), c.fStatus);
        EXPECT_EQ(fBody.size(), c.fBody.size());
        // Compared inside EXPECT_TRUE, so that a difference does not print a 9000-byte page; the
        // size check above tells most of it.
        EXPECT_TRUE(fBody == c.fBody);
        THTTPStream_Close(s);
        // Closes what the pool kept. Otherwise the next row would go out on the old connection and
        // Exchange would wait for a new one in vain.
        HTTPStream_CloseAllKeepAlive(&fClass);
    }
}

TEST_F(HTTPExchangeTest, InterimAndTrailersAreKept)
{
    THTTPStream* s = Start(Address("/"));
    ASSERT_EQ(Exchange(s,
                       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                       "1\r\nx\r\n0\r\nX-Trailer: t\r\n\r\n",
                       false),
              TOVA_E_OK);
    // The "100 Continue" is counted and stepped over. The reason offset below therefore has to
    // point at the "OK" of the final status line.
    EXPECT_EQ(s->fInterim, 1);
    EXPECT_EQ(Header(s).substr(size_t(s->fReasonOffset), size_t(s->fReasonLength)), "OK");
    EXPECT_EQ(THTTPStream_GetState(s), TOVA_HTTP_STREAM_ST_OBSOLETE);
    // The trailer is added to the stored header text, where a caller finds it like any other
    // field.
    EXPECT_NE(Header(s).find("X-Trailer: t\r\n"), std::string::npos);
    // No Content-Length was sent; the 1 is what the chunks added up to.
    EXPECT_EQ(THTTPStream_GetContentLength(s), 1);
}

TEST_F(HTTPExchangeTest, ResponseHeaderLimit)
{
    const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n";
    // The header is 38 bytes with its blank line. A limit of 38 lets it through and 37 does not,
    // so the limit is inclusive, and the body byte that follows is not counted.
    for (int32_t limit : {int32_t(header.size()), int32_t(header.size()) - 1}) {
        fClass.fMaxResponseHeader = limit;
        THTTPStream* s = Start(Address("/"));
        EXPECT_EQ(Exchange(s, header + "x", true), limit == int32_t(header.size()) ? int32_t(TOVA_E_OK) : int32_t(TOVA_HTTP_E_RESPONSE_HEADER));
        THTTPStream_Close(s);
    }
}

// The loopback server as the proxy: plain requests name the whole URL and
// keep the connection by Proxy-Connection; a secure one asks for a tunnel.
TEST_F(HTTPExchangeTest, ThroughTheProxy)
{
    const TFixedString proxy = FixedString_NewCS("127.0.0.1");
    // Both ports given are the listener's, so plain and secure requests alike end up at this
    // server although their URLs name far.test.
    ASSERT_TRUE(HTTPStream_SetProxy(&fClass, proxy, fPort, fPort, nullptr));
    (void)TFixedString_Delete(proxy);
    fClass.fFlags |= kHTTPClass_UseProxy;
    std::string request;
    THTTPStream* s = Start("http://far.test/x");
    ASSERT_EQ(Exchange(s, "HTTP/1.0 200 OK\r\nProxy-Connection: Keep-Alive, timeout=2 maxreq=4\r\nContent-Length: 1\r\n\r\nx",
                       false, &request),
              TOVA_E_OK);
    // The stream was created for HTTP/1.1, yet the request line to the proxy says 1.0. The 32
    // characters are the whole first line with its CR LF.
    EXPECT_EQ(request.substr(0, 32), "GET http://far.test/x HTTP/1.0\r\n");
    // timeout=2 becomes 1500: half a second is taken off the 2000 milliseconds, so the client
    // gives the connection up before the server does.
    EXPECT_EQ(Connection(s)->fKeepAliveTimeout, 1500);
    EXPECT_EQ(Connection(s)->fMaxRequests, 4);
    EXPECT_EQ(TovaHTTPTest::Lookups(), 0) << "the proxy's address is a literal";
    THTTPStream_Close(s);
    // The secure cases below have to open connections of their own, which Accept then finds.
    HTTPStream_CloseAllKeepAlive(&fClass);

    TSSLLibrary ssl{};
    ASSERT_TRUE(SSL_Initialize(&ssl, 7));
    // The secure layer reads and writes the sockets the pool does.
    SSL_SetSocketProcs(&ssl, fClass.fPool.fPeers.fRead, fClass.fPool.fPeers.fWrite);
    // The pool just points at this local object. It has to be detached again before SSL_Finalize,
    // as the end of the test does.
    fClass.fPool.fSSLClass = &ssl;
    const struct {
        const char* fAnswer;
        int32_t fResult;
        int32_t fStatus;
    } cases[] = {
        // The tunnel stands; the server refuses the handshake that follows.
        {"HTTP/1.1 200 Connection established\r\nVia: p\r\n\r\n", TOVA_HTTP_E_HANDSHAKE, -1},
        // Refused: the proxy's answer is read as the response.
        {"HTTP/1.1 407 Who\r\nProxy-Authenticate: Basic realm=\"p\"\r\nContent-Length: 0\r\n\r\n", TOVA_E_OK, 407},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fAnswer);
        THTTPStream* t = Start("https://far.test/y");
        int32_t wait = 0;
        int32_t r = TovaTestTCP::Until([&] {
            const int32_t sent = THTTPStream_SendRequest(t, &wait);
            // Reports OK once the stream waits for the proxy, to get out of the loop. The answer
            // it waits for has to be written by this same thread.
            return THTTPStream_GetState(t) == TOVA_HTTP_STREAM_ST_REQ_PROXY_CONNECTING ? TOVA_E_OK : sent;
        });
        ASSERT_EQ(r, TOVA_E_OK);
        const int fd = Accept();
        ASSERT_GE(fd, 0);
        // The tunnel request names the host with port 443, although the URL gives none.
        EXPECT_EQ(ReadRequest(fd), "CONNECT far.test:443 HTTP/1.0\r\nHost: far.test:443\r\nUser-Agent: TOVA HTTP Stream Library\r\n\r\n");
        Write(fd, c.fAnswer);
        if (c.fStatus < 0) {
            // The client's hello comes through the tunnel; the server answers a fatal alert.
            std::string hello;
            r = TovaTestTCP::Until([&] {
                const int32_t step = THTTPStream_SendRequest(t, &wait);
                char byte[512];
                // MSG_DONTWAIT, because a blocking recv would stop the thread that has to drive
                // the client. Client step and server look take turns until the first bytes of the
                // hello arrive.
                const ssize_t n = ::recv(fd, byte, sizeof byte, MSG_DONTWAIT);
                if (n > 0)
                    hello.append(byte, size_t(n));
                return hello.empty() ? step : TOVA_E_OK;
            });
            ASSERT_FALSE(hello.empty());
            // Either a handshake record, type 0x16, or the older hello format, whose first byte
            // has its high bit set.
            EXPECT_EQ(uint8_t(hello[0]) == 0x16 || (uint8_t(hello[0]) & 0x80), true) << "a client hello";
            Write(fd, std::string("\x15\x03\x01\x00\x02\x02\x28", 7));
        }
        // In the tunnel case Send itself returns the handshake error and nothing is received. In
        // the refused case Send succeeds, and Receive then reads the proxy's 407 like any
        // response.
        r = Send(t);
        if (r == TOVA_E_OK)
            r = Receive(t);
        EXPECT_EQ(r, c.fResult);
        EXPECT_EQ(THTTPStream_GetStatusCode(t), c.fStatus);
        // The browser's procedures are asked only about this class's own connections.
        TSSL* own = Connection(t) ? Connection(t)->fSSL : nullptr;
        ASSERT_NE(own, nullptr);
        TSSL stranger{};
        // The procedure returns its argument, so a 7 shows that it ran. For a TSSL that no
        // connection of the class holds, the relay answers 0 instead.
        const THTTPSSLProcSlot slot{[](TSSL*, intptr_t argument, void*) { return int32_t(argument); }, nullptr};
        EXPECT_EQ(HTTPStream_RelaySSLProc(&fClass, &slot, own, 7), 7);
        EXPECT_EQ(HTTPStream_RelaySSLProc(&fClass, &slot, &stranger, 7), 0);
        THTTPStream_Close(t);
    }
    HTTPStream_CloseAllKeepAlive(&fClass);
    // Detached first, with the kept connections already closed, so that nothing in the pool refers
    // to the library when it is finalized.
    fClass.fPool.fSSLClass = nullptr;
    SSL_Finalize(&ssl);
}

// The caller hands the body over in pieces, each accepted as written.
TEST_F(HTTPExchangeTest, StreamedBody)
{
    THTTPStream* s = Start(Address("/"), TOVA_HTTP_METHOD_POST);
    // A nil body with a length announces six bytes that are still to come; the sending calls bring
    // them.
    ASSERT_EQ(THTTPStream_SetPostDataSS(s, 1, nullptr, 6), TOVA_E_OK);
    const std::string pieces[] = {"abc", "de", "f"};
    size_t piece = 0;
    int32_t wait = 0;
    int32_t r = TovaTestTCP::Until([&] {
        // Stays at -1 as long as the call has not taken the piece. The same piece is then offered
        // again, and `piece` moves on once it has been accepted.
        int32_t accepted = -1;
        // The index is held at 2 after the last piece, so the reference stays valid while nil and
        // 0 are passed on to finish the request.
        const std::string& p = pieces[piece < 3 ? piece : 2];
        const int32_t sent = THTTPStream_SendRequestWithPostData(s, piece < 3 ? p.data() : nullptr,
                                                                 piece < 3 ? int32_t(p.size()) : 0, &accepted, &wait);
        if (accepted >= 0) {
            EXPECT_EQ(accepted, int32_t(p.size()));
            ++piece;
        }
        return sent;
    });
    ASSERT_EQ(r, TOVA_E_OK);
    EXPECT_EQ(piece, 3u);
    const int fd = Accept();
    const std::string request = ReadRequest(fd);
    // Four bytes of line ends and the six of the body: the pieces arrive joined, with no chunk
    // sizes between them.
    EXPECT_EQ(request.substr(request.size() - 10), "\r\n\r\nabcdef");
    Write(fd, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(Receive(s), TOVA_E_OK);
    // A piece longer than what is still open fails.
    THTTPStream* t = Start(Address("/"), TOVA_HTTP_METHOD_POST);
    // Two bytes are announced and three offered. The call fails instead of sending the part that
    // would fit.
    ASSERT_EQ(THTTPStream_SetPostDataSS(t, 1, nullptr, 2), TOVA_E_OK);
    r = TovaTestTCP::Until([&] {
        int32_t accepted = -1;
        return THTTPStream_SendRequestWithPostData(t, "abc", 3, &accepted, &wait);
    });
    EXPECT_EQ(r, TOVA_E_GENERIC);
}

// Stands in for a user who says no: 0 refuses the cookie.
int32_t Refuse(THTTPCookieJar*, TURLString, const char*, int32_t, void*) { return 0; }

// A cookie the user refuses is dropped; the page it came with still loads.
TEST_F(HTTPExchangeTest, ARefusedCookieLeavesTheResponse)
{
    HTTPStream_SetCookieMode(&fClass, 0, Refuse, nullptr);
    THTTPStream* s = Start(Address("/"));
    EXPECT_EQ(Exchange(s, "HTTP/1.1 200 OK\r\nSet-Cookie: k=v\r\nContent-Length: 2\r\n\r\nok", false), TOVA_E_OK);
    EXPECT_EQ(fBody, "ok");
    EXPECT_EQ(THTTPCookieJar_Count(&fClass.fCookies), 0);
    // The same response again, now with the store taking the cookie itself. This shows that the
    // count of 0 above came from the refusal and not from a header left unread.
    HTTPStream_SetCookieMode(&fClass, 1, nullptr, nullptr);
    THTTPStream_Close(s);
    HTTPStream_CloseAllKeepAlive(&fClass);
    THTTPStream* t = Start(Address("/"));
    EXPECT_EQ(Exchange(t, "HTTP/1.1 200 OK\r\nSet-Cookie: k=v\r\nContent-Length: 2\r\n\r\nok", false), TOVA_E_OK);
    EXPECT_EQ(THTTPCookieJar_Count(&fClass.fCookies), 1);
}

TEST_F(HTTPExchangeTest, CredentialsFollowTheServersAnswers)
{
    const std::string url = Address("/a/page");
    const TURLString u = FixedString_NewCS(url.c_str());
    // The entry is made for /a/page, and the requests below for other pages under /a/ have to find
    // it. The last two arguments come back later as keep_user and keep_password.
    ASSERT_TRUE(HTTPStream_SetUserPassX(&fClass, TOVA_HTTP_AUTH_SCHEME_DIGEST, TOVA_HTTP_AUTH_TARGET_SERVER,
                                        "nonce=\"n0\", qop=\"auth\"", "r", "u", "p", u, TFixedString{}, 0, true, false));
    EXPECT_TRUE(HTTPStream_IsAuthConfirmed(&fClass, TOVA_HTTP_AUTH_TARGET_SERVER, u, TFixedString{}, 0, "r"));
    THTTPAuthInfo copy{};
    // A nil realm finds the entry as well as its own name does, while "other" does not.
    for (const char* realm : {"r", static_cast<const char*>(nullptr)}) {
        ASSERT_TRUE(HTTPStream_MakeAuthInfo(&fClass, TOVA_HTTP_AUTH_TARGET_SERVER, u, TFixedString{}, 0, realm, &copy));
        EXPECT_STREQ(copy.fUser, "u");
        EXPECT_STREQ(copy.fPass, "p");
        EXPECT_STREQ(copy.fChallenge, "nonce=\"n0\", qop=\"auth\"");
        // Each copy owns its texts, so it is tidied before the next round fills it again.
        THTTPAuthInfo_Tidy(&copy, tova_false);
    }
    EXPECT_FALSE(HTTPStream_MakeAuthInfo(&fClass, TOVA_HTTP_AUTH_TARGET_SERVER, u, TFixedString{}, 0, "other", &copy));
    std::string request;
    THTTPStream* s = Start(Address("/a/x"));
    // The credentials go out unasked, since the entry counts as confirmed. The answer hands over
    // n1 for the next request.
    EXPECT_EQ(Exchange(s, "HTTP/1.1 200 OK\r\nAuthentication-Info: nextnonce=\"n1\"\r\nContent-Length: 0\r\n\r\n",
                       false, &request),
              TOVA_E_OK);
    EXPECT_NE(request.find("\r\nAuthorization: Digest username=\"u\", realm=\"r\", nonce=\"n0\", uri=\"/a/x\""),
              std::string::npos)
        << request;
    THTTPStream_Close(s);
    // The remaining requests travel on the connection just used, so Exchange must not wait for a
    // new one.
    fNewConnection = false;
    s = Start(Address("/a/y"));
    EXPECT_EQ(Exchange(s, "HTTP/1.1 401 No\r\nContent-Length: 0\r\n\r\n", false, &request), TOVA_E_OK);
    EXPECT_NE(request.find("nonce=\"n1\""), std::string::npos) << request;
    // The count belongs to the nonce and starts at 1 again with n1. The 401 that answers this
    // request is what takes the confirmation away.
    EXPECT_NE(request.find("nc=00000001"), std::string::npos) << request;
    THTTPStream_Close(s);
    // Refused: neither sent again nor confirmed, but still there to prefill the dialog.
    EXPECT_FALSE(HTTPStream_IsAuthConfirmed(&fClass, TOVA_HTTP_AUTH_TARGET_SERVER, u, TFixedString{}, 0, "r"));
    s = Start(Address("/a/z"));
    EXPECT_EQ(Exchange(s, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, &request), TOVA_E_OK);
    EXPECT_EQ(request.find("Authorization"), std::string::npos) << request;
    THTTPStream_Close(s);
    char *user, *password;
    tova_bool keep_user, keep_password;
    // User and password come back as memory of the caller's own, freed below.
    ASSERT_TRUE(HTTPStream_FindUserPass(&fClass, TOVA_HTTP_AUTH_TARGET_SERVER, u, TFixedString{}, 0, "r", &user, &password,
                                        &keep_user, &keep_password));
    EXPECT_STREQ(user, "u");
    EXPECT_STREQ(password, "p");
    EXPECT_TRUE(keep_user);
    EXPECT_FALSE(keep_password);
    tova2::tova_std_memory_free(user);
    tova2::tova_std_memory_free(password);
    HTTPStream_ClearAuthCache(&fClass);
    EXPECT_EQ(fClass.fAuthCache.fCurEntries, 0);

    // A seeded copy answers with its own next nonce and count.
    THTTPAuthInfo seed{};
    char user_text[] = "u", pass_text[] = "p", realm_text[] = "r", challenge_text[] = "nonce=\"n0\", qop=auth",
         next_text[] = "n9";
    seed.fUser = user_text;
    seed.fPass = pass_text;
    seed.fRealm = realm_text;
    seed.fChallenge = challenge_text;
    // The next nonce goes before the nonce in the challenge, so n9 is sent and not n0. The count
    // goes out as seeded: fNC 5 becomes "nc=00000005".
    seed.fNextNonce = next_text;
    seed.fNC = 5;
    ASSERT_TRUE(HTTPStream_SeedAuthInfo(&fClass, TOVA_HTTP_AUTH_TARGET_SERVER, u, TFixedString{}, 0, &seed));
    s = Start(Address("/a/w"));
    EXPECT_EQ(Exchange(s, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, &request), TOVA_E_OK);
    EXPECT_NE(request.find("nonce=\"n9\""), std::string::npos) << request;
    EXPECT_NE(request.find("nc=00000005"), std::string::npos) << request;
    THTTPStream_Close(s);
    (void)TFixedString_Delete(u);
}

// A coded body shorter than the caller's buffer comes in one read; the next read ends.
TEST_F(HTTPExchangeTest, AShortCodedBodyComesInOneRead)
{
    THTTPStream* s = Start(Address("/"));
    ASSERT_EQ(Send(s), TOVA_E_OK);
    const int fd = Accept();
    ReadRequest(fd);
    // The server neither gives a length nor closes the connection. The end of the body is known
    // from the end of the deflate data alone.
    Write(fd, "HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\n\r\n" + Deflate("abc", 15));
    char buffer[4096];
    int32_t got = 0, wait = 0;
    // Not done with Receive, which would read to the end and hide how many reads it took. The loop
    // stops at the first call that brings bytes.
    const int32_t r = TovaTestTCP::Until([&] {
        const int32_t received = THTTPStream_ReceiveResponse(s, buffer, int32_t(sizeof buffer), &got, &wait);
        return got > 0 ? TOVA_E_OK : received;
    });
    ASSERT_EQ(r, TOVA_E_OK);
    EXPECT_EQ(std::string(buffer, size_t(got)), "abc");
    EXPECT_EQ(THTTPStream_ReceiveResponse(s, buffer, int32_t(sizeof buffer), &got, &wait), TOVA_E_OK);
    EXPECT_EQ(got, 0);
}

TEST_F(HTTPExchangeTest, InterimLimitFails)
{
    // With no interim response allowed, the first "100 Continue" fails the exchange, although a
    // proper 200 is right behind it.
    fClass.fMaxInterim = 0;
    THTTPStream* s = Start(Address("/"));
    EXPECT_EQ(Exchange(s, "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false),
              TOVA_HTTP_E_INTERIM);
}

TEST_F(HTTPExchangeTest, KeepAliveParametersReachTheConnection)
{
    // The time-out is kept in milliseconds less half a second: 5 becomes 4500. A cap of 120000
    // cuts the 299500 that 300 would give, and a cap of -1 cuts nothing. Without a Keep-Alive
    // header both numbers stay -1. HTTP/1.1 keeps the connection unless told to close it, HTTP/1.0
    // does not keep it unless asked.
    const struct {
        const char* fHeader;
        int32_t fCap;
        bool fKept;
        int32_t fTimeout;
        int32_t fMax;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nConnection: Keep-Alive\r\nKeep-Alive: timeout=5, maxreq=3\r\nContent-Length: 1\r\n\r\n", -1,
         true, 4500, 3},
        {"HTTP/1.1 200 OK\r\nConnection: Keep-Alive\r\nKeep-Alive: timeout=300\r\nContent-Length: 1\r\n\r\n", 120000,
         true, 120000, -1},
        {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n", -1, true, -1, -1},
        {"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 1\r\n\r\n", -1, false, -1, -1},
        {"HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\n", -1, false, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fHeader);
        fClass.fPool.fKeepAliveCap = c.fCap;
        THTTPStream* s = Start(Address("/"));
        ASSERT_EQ(Exchange(s, std::string(c.fHeader) + "x", false), TOVA_E_OK);
        // Looked up before the stream is closed, while its pool descriptor still leads to the
        // connection.
        const THTTPTCPStream* connection = Connection(s);
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ((connection->fFlags & kTCPStream_KeepAlive) != 0, c.fKept);
        if (c.fKept) {
            EXPECT_EQ(connection->fKeepAliveTimeout, c.fTimeout);
            EXPECT_EQ(connection->fMaxRequests, c.fMax);
        }
        THTTPStream_Close(s);
        HTTPStream_CloseAllKeepAlive(&fClass);
    }
}

TEST_F(HTTPExchangeTest, AKeptConnectionCarriesTheNextRequest)
{
    // Well into the session, with an idle time-out that has not run out.
    TovaTestClock::Advance(100000);
    THTTPStream* s = Start(Address("/a", "loop.test"));
    ASSERT_EQ(Exchange(s, "HTTP/1.1 200 OK\r\nConnection: Keep-Alive\r\nKeep-Alive: timeout=5\r\nContent-Length: 1\r\n\r\na",
                       false),
              TOVA_E_OK);
    // Remembered before the close, to tell afterwards that the second request used the very same
    // socket.
    const int32_t socket = Connection(s)->fTCPDesc;
    THTTPStream_Close(s);
    fNewConnection = false;
    std::string request;
    THTTPStream* t = Start(Address("/b", "loop.test"));
    ASSERT_EQ(Exchange(t, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nb", false, &request), TOVA_E_OK);
    EXPECT_EQ(request.substr(0, 15), "GET /b HTTP/1.1");
    // Together with the server reading /b from its old descriptor, this shows that no second
    // connection was opened.
    EXPECT_EQ(Connection(t)->fTCPDesc, socket);
    EXPECT_EQ(fBody, "b");
    EXPECT_EQ(TovaHTTPTest::Lookups(), 1) << "the second took the name cache";
    EXPECT_FALSE(Traced("PIPELINE STALL in SendRequest, AUTOMATIC RETRY"));
}

TEST_F(HTTPExchangeTest, ADeadKeptConnectionIsReplaced)
{
    // With 0 the pool's own peek finds the closed connection before anything is sent. With 1 that
    // peek is told the connection is alive, so the loss comes to light later, in SendRequest,
    // which then starts over. Both ways the caller sees an ordinary exchange.
    for (int peeks : {0, 1}) {
        SCOPED_TRACE(peeks ? "found at the write" : "found at the connect");
        fClass.fPool.fPeers.fRead = PeekingRead;
        fNewConnection = true;
        THTTPStream* s = Start(Address("/"));
        ASSERT_EQ(Exchange(s, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\na", false), TOVA_E_OK);
        THTTPStream_Close(s);
        close(fServer.back());
        // Taken off the list because it is closed already. The number may soon belong to another
        // socket, which TearDown must not close twice.
        fServer.pop_back();
        // The FIN has come back to the pool's socket once the peer's close is seen.
        gFakeAlivePeeks = peeks;
        THTTPStream* t = Start(Address("/"));
        // fNewConnection is still true, so Exchange accepts a second connection here: the
        // replacement.
        ASSERT_EQ(Exchange(t, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nb", false), TOVA_E_OK);
        EXPECT_EQ(fBody, "b");
        EXPECT_EQ(t->fRetry, 0) << "a pipeline stall is not counted";
        EXPECT_TRUE(Traced("THTTPTCPStreamPool_IsKeepAliveTimeout() receive FIN"));
        EXPECT_EQ(Traced("PIPELINE STALL in SendRequest, AUTOMATIC RETRY"), peeks == 1);
        // The trace is searched as a whole, so lines of this round would answer the questions of
        // the next.
        TovaHTTPTest::ClearTrace();
        THTTPStream_Close(t);
        HTTPStream_CloseAllKeepAlive(&fClass);
    }
}

// A kept connection that breaks under the request: a write error restarts
// once; a read error before the header restarts a request without a body
// only, so that a body never reaches the server twice.
TEST_F(HTTPExchangeTest, BrokenKeptConnectionRestartsOnce)
{
    const struct {
        const char* fBody;
        int fFailingWrites;
        bool fServerCloses;
        int32_t fResult;
    } cases[] = {
        {nullptr, 1, false, TOVA_E_OK},
        {nullptr, 0, true, TOVA_E_OK},
        {"a=1", 0, true, TOVA_HTTP_E_READ},
        {nullptr, 2, false, TOVA_HTTP_E_WRITE},  // last: its second connection stays unaccepted
    };
    // Passes writes on until gFailingWrites is set, so the first exchange of each case works
    // normally.
    fClass.fPool.fPeers.fWrite = FailingWrite;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fFailingWrites) + (c.fBody ? " with a body" : ""));
        fNewConnection = true;
        THTTPStream* s = Start(Address("/"));
        ASSERT_EQ(Exchange(s, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\na", false), TOVA_E_OK);
        THTTPStream_Close(s);
        const int old = fServer.back();
        THTTPStream* t = Start(Address("/"), c.fBody ? TOVA_HTTP_METHOD_POST : TOVA_HTTP_METHOD_GET, c.fBody);
        // Set after the first exchange, so that the failure hits the kept connection. With 1 the
        // restart succeeds on a new connection; with 2 its write fails as well, and there is no
        // second restart.
        gFailingWrites = c.fFailingWrites;
        int32_t r = Send(t);
        if (c.fServerCloses) {
            ASSERT_EQ(r, TOVA_E_OK);
            // The request is read before the close, since closing a TCP socket with unread bytes
            // would send a reset and not an orderly end.
            ReadRequest(old);
            close(old);
            fServer.pop_back();
            r = TovaTestTCP::Until([&] {
                char buffer[16];
                int32_t got = 0, wait = 0;
                const int32_t received = THTTPStream_ReceiveResponse(t, buffer, 16, &got, &wait);
                // A restart shows as the stream going back to REQ_OPEN. The loop stops there so
                // that Send can take the request up again. With a body the stream does not go
                // back, and the read error comes out as the result.
                return THTTPStream_GetState(t) == TOVA_HTTP_STREAM_ST_REQ_OPEN ? TOVA_E_OK : received;
            });
            if (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP || r == TOVA_E_OK)
                r = Send(t);
        }
        if (r == TOVA_E_OK) {
            // The repeated request has to arrive on a new connection, as the old one is broken.
            const int fd = Accept();
            ASSERT_GE(fd, 0);
            ReadRequest(fd);
            Write(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nb");
            r = Receive(t);
            EXPECT_EQ(fBody, "b");
            // This restart is counted, unlike the pipeline stall of the test before.
            EXPECT_EQ(t->fRetry, 1);
        }
        EXPECT_EQ(r, c.fResult);
        THTTPStream_Close(t);
        HTTPStream_CloseAllKeepAlive(&fClass);
    }
}

TEST_F(HTTPExchangeTest, BodyIsNotSentWhenTheServerAnswersFirst)
{
    THTTPStream* s = Start(Address("/"), TOVA_HTTP_METHOD_POST, "a=1&b=2");
    int32_t wait = 0;
    ASSERT_EQ(TovaTestTCP::Until([&] {
                  const int32_t r = THTTPStream_SendRequest(s, &wait);
                  // Stops the client at the moment the header is out and the body is not, which
                  // gives the server its chance to answer first.
                  return s->fRequestLength > 0 && s->fWritten >= s->fRequestLength ? TOVA_E_OK : r;
              }),
              TOVA_E_OK);
    const int fd = Accept();
    ASSERT_GE(fd, 0);
    std::string head;
    char buffer[4096];
    // Reads to the blank line and no further. The seven body bytes have not been sent, and waiting
    // for them would block the thread that would have to send them.
    while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        ASSERT_GT(n, 0);
        head.append(buffer, size_t(n));
    }
    EXPECT_NE(head.find("Content-Length: 7\r\n"), std::string::npos);
    Write(fd, "HTTP/1.1 413 Too Large\r\nContent-Length: 0\r\n\r\n");
    // The stream notices the waiting answer and ends the sending with success, so that the 413 can
    // be read.
    ASSERT_EQ(Send(s), TOVA_E_OK);
    EXPECT_EQ(s->fWritten, s->fRequestLength) << "no body byte went out";
    EXPECT_EQ(Receive(s), TOVA_E_OK);
    EXPECT_EQ(THTTPStream_GetStatusCode(s), 413);
}

TEST_F(HTTPExchangeTest, NamesThatDoNotResolveFail)
{
    // Neither gets as far as a connection, so there is no server part. The two results keep a name
    // without an address apart from a lookup that was given up.
    const struct {
        const char* fHost;
        int32_t fResult;
    } cases[] = {{"nx.test", TOVA_HTTP_E_NO_ADDRESS}, {"bad.test", TOVA_HTTP_E_LOOKUP_GAVE_UP}};
    for (const auto& c : cases) {
        THTTPStream* s = Start(Address("/", c.fHost));
        EXPECT_EQ(Send(s), c.fResult) << c.fHost;
    }
}

TEST_F(HTTPExchangeTest, ASuspendedTimerDoesNotRun)
{
    THTTPStream* s = Start(Address("/"));
    ASSERT_EQ(Send(s), TOVA_E_OK);
    int32_t event = 0;
    // The timer runs from the writing of the request, and the value is kept to compare with after
    // the pause.
    const int32_t before = THTTPStreamPool_TimerElapsed(&fClass.fPool, s->fPoolDesc, &event);
    EXPECT_EQ(event, TOVA_HTTP_STREAM_TMEV_WRITE);
    THTTPStream_SuspendTimer(s);
    // These 10000 pass while the timer is suspended and must not show in the elapsed time
    // afterwards.
    TovaTestClock::Advance(10000);
    THTTPStream_ResumeTimer(s);
    EXPECT_EQ(THTTPStreamPool_TimerElapsed(&fClass.fPool, s->fPoolDesc, &event), before);
    // Without the suspension the running time-out runs out.
    s->fWriteTimeout = 5000;
    TovaTestClock::Advance(6000);
    int32_t got = 0, wait = 0;
    char buffer[16];
    // The server has not answered, so the timer of the write is still the one running, and 6000 is
    // past its limit of 5000. The error comes at once and asks for no further wait.
    EXPECT_EQ(THTTPStream_ReceiveResponse(s, buffer, 16, &got, &wait), TOVA_HTTP_E_WRITE_TIMEOUT);
    EXPECT_EQ(wait, 0);
}

TEST_F(HTTPExchangeTest, AllocationFailuresLeaveNoLeak)
{
    const std::string response = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + Gzip("abc", 0x08, std::string("n\0", 2));
    // Made outside the repeated step, so that its own allocations are not among those made to
    // fail.
    const TURLString url = URL(Address("/").c_str());
    Tova2FailEachAllocation(
        [&] {
            THTTPStream* s = HTTPStream_New(&fClass);
            if (!s)
                return false;
            int32_t wait = 0;
            bool done = THTTPStream_CreateSimpleRequest(s, TOVA_HTTP_METHOD_GET, url, nullptr, 2, 0, 0, 0) == 0 &&
                        TovaTestTCP::Until([&] { return THTTPStream_SendRequest(s, &wait); }) == 0;
            // The server's part runs after a request that really went out; otherwise Accept would
            // wait for a connection that was never made.
            if (done) {
                const int fd = Accept();
                ReadRequest(fd);
                Write(fd, response);
                // The response has no length, so the end of the server's side is part of it.
                shutdown(fd, SHUT_WR);
                std::string body;
                done = TovaTestTCP::Until([&] {
                           char buffer[64];
                           int32_t got = 0;
                           const int32_t r = THTTPStream_ReceiveResponse(s, buffer, 64, &got, &wait);
                           body.append(buffer, size_t(got));
                           return r;
                       }) == 0 &&
                       body == "abc";
            }
            // Reached by failed runs as well as by complete ones. This stream is not in fStreams,
            // so it has to be deleted here.
            THTTPStream_Delete(s);
            // Leaves no connection for the next run to reuse, which Accept would then miss.
            HTTPStream_CloseAllKeepAlive(&fClass);
            return done;
        },
        [] {});
}

}  // namespace

namespace {

// The largest read the pool asked of its peer.
int32_t gLargestRead = 0;
int32_t MeasuringRead(int32_t socket, void* buffer, int32_t size)
{
    // Keeps the maximum over all calls, so the test sets it to 0 before each case.
    gLargestRead = size > gLargestRead ? size : gLargestRead;
    return tovaTCPReadPeer(socket, buffer, size);
}

TEST_F(HTTPExchangeTest, TheOlderRulesPassACodedBodyOnAndReadInSmallPieces)
{
    const std::string coded = Gzip("abc", 0, "");
    // Over 3000 bytes, so with reads of at most 1024 the header needs several of them and has to
    // be put together.
    const std::string long_line = "X-Long: " + std::string(3000, 'l') + "\r\n";
    // Under rules 0 the client offers Accept-Encoding, decodes the body, reads in large pieces and
    // writes traces. With the three flags it offers nothing and hands the gzip bytes on untouched,
    // although the response names the coding.
    struct Case {
        uint32_t fRules;
        bool fAcceptEncoding;
        std::string fBody;
        int32_t fLargestRead;
        bool fTraced;
    } cases[] = {
        {0, true, "abc", TOVA_HTTP_READ_BUFFER, true},
        {kHTTPRules_IdentityOnly | kHTTPRules_NoTraces | kHTTPRules_SmallBuffers, false, coded, 1024, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fRules);
        HTTPStream_SetRules(&fClass, c.fRules);
        TovaHTTPTest::ClearTrace();
        HTTPStream_SetDebugProc(&fClass, KeepTrace, nullptr);
        fClass.fPool.fPeers.fRead = MeasuringRead;
        gLargestRead = 0;
        THTTPStream* s = Start(Address("/"));
        std::string request;
        // Content-Length counts the coded bytes, which is what goes over the connection under
        // either rule set.
        const std::string response = "HTTP/1.1 200 OK\r\n" + long_line + "Content-Encoding: gzip\r\nContent-Length: " +
                                     std::to_string(coded.size()) + "\r\n\r\n" + coded;
        ASSERT_EQ(Exchange(s, response, true, &request), TOVA_E_OK);
        EXPECT_EQ(request.find("Accept-Encoding") != std::string::npos, c.fAcceptEncoding);
        EXPECT_TRUE(fBody == c.fBody);
        EXPECT_NE(Header(s).find(long_line), std::string::npos) << "a long header assembled from its pieces";
        EXPECT_LE(gLargestRead, c.fLargestRead);
        // The upper bound alone would also hold for tiny reads. More than half of it shows that
        // the size belongs to the rules: for 1024 the largest read has to lie between 513 and
        // 1024.
        EXPECT_GT(gLargestRead, c.fLargestRead / 2);
        EXPECT_EQ(Traced("\tneed to read more"), c.fTraced);
        THTTPStream_Close(s);
        HTTPStream_CloseAllKeepAlive(&fClass);
    }
}

}  // namespace
