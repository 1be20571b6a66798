// HTTP stream pool on loopback: entries, stream choice, pipelining turns and
// stalls, keep-alive, buffered reads, timers, the proxy tunnel and TLS.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "tova/libinet/http/tests/tova_http_test_server.h"
#include "tova/libinet/http/tova_stream_pool.h"
#include "tova/libssl/tests/tls_test_server.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova_test_tcp.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Every connection in these tests goes to this address, so the pool can tell two peers apart only
// by their port or, for TLS, by host name.
const TTCPPeerAddress kLoopback{4, {127, 0, 0, 1}};

using httptest::PlainServer;
using httptest::Until;

// Gives each test a fresh pool and a clock driven by hand, and checks at the end that the pool has
// left no socket open. Tests reach into fPool directly to set limits and to look at entries and
// streams.
class StreamPoolTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        // The argument is the step in milliseconds by which each read of the tick moves the clock
        // on. With 1, time passes a little at every check the pool makes, so keep-alive times come
        // out slightly under their full value.
        TovaTestClock::Set(1);
        ASSERT_TRUE(THTTPStreamPool_Initialize(&fPool));
    }
    void TearDown() override
    {
        // The pool is finalized before the sockets are counted. Idle kept-alive streams hold their
        // sockets open on purpose, so counting first would report them as left over.
        THTTPStreamPool_Finalize(&fPool);
        EXPECT_EQ(TovaTestTCP::OpenSockets(), 0);
        TovaTestClock::Set(0);
        TovaTankTest::TearDown();
    }

    // An entry connected to the port.
    int32_t Connected(uint16_t port, bool pipeline = false)
    {
        const int32_t desc = THTTPStreamPool_Open(&fPool);
        const int32_t attached = THTTPStreamPool_Connect(&fPool, desc, &kLoopback, port, pipeline, tova_false,
                                                         tova_false, tova_handle_nil, port);
        // A connect to loopback may be done at once or still be under way, so both answers are
        // accepted here. The wait below is what makes sure the entry is connected before a test
        // goes on.
        EXPECT_TRUE(attached == 0 || attached == TOVA_E_IOSLEEP) << attached;
        EXPECT_EQ(Until([&] { return THTTPStreamPool_IsConnected(&fPool, desc); }), 0);
        return desc;
    }

    // Takes a descriptor as a plain index, with no check, so it must be one that Open gave out.
    // The reference shows the live entry: turn numbers and the stream pointer change under it as
    // other entries finish or close.
    const THTTPStreamPoolEntry& Entry(int32_t desc) const { return fPool.fEntries[desc]; }

    THTTPStreamPool fPool;
};

TEST_F(StreamPoolTest, SixteenEntriesThenIOSleep)
{
    // Descriptors are indices handed out from the lowest up. With all of them taken Open answers
    // an error instead of a descriptor, and once 5 is closed it is the only free one, so the next
    // Open must return it.
    for (int32_t i = 0; i < TOVA_HTTP_STREAM_MAX_ENTRIES; ++i)
        EXPECT_EQ(THTTPStreamPool_Open(&fPool), i);
    EXPECT_EQ(THTTPStreamPool_Open(&fPool), TOVA_E_IOSLEEP);
    THTTPStreamPool_Close(&fPool, 5);
    EXPECT_EQ(THTTPStreamPool_Open(&fPool), 5);
    // Stands before the call that is meant to assert, so that the assertion is caught and can be
    // looked up by its text. Descriptor 16 is one past the last valid index, 15.
    TovaExpectAsserts asserts;
    EXPECT_EQ(THTTPStreamPool_Write(&fPool, 16, "x", 1), TOVA_E_GENERIC);
    EXPECT_TRUE(asserts.Saw("valid"));
}

TEST_F(StreamPoolTest, StreamChoiceReuseAndRecycling)
{
    PlainServer server;
    const int32_t a = Connected(server.fPort);
    server.Accept();
    // The two numbers are the time-out in milliseconds and the highest count of requests; -1
    // leaves each unnamed. For the time-out that means the pool's own maximum is used, as the
    // keep-alive limits test shows.
    THTTPStreamPool_SetKeepAlive(&fPool, a, tova_true, -1, -1);
    // While the first holds the only matching stream, a second gets a fresh one.
    const int32_t b = Connected(server.fPort);
    server.Accept();
    EXPECT_NE(Entry(a).fPStream, Entry(b).fPStream);
    // Streams live in the pool's own array and not in the entry, so this pointer can still be read
    // after the entry is closed. The entry's fPStream cannot serve for that, as closing gives the
    // stream up.
    THTTPTCPStream* kept = Entry(a).fPStream;
    // Both halves of the exchange are finished before the close. An entry closed while its answer
    // is still due would cost the stream its keep-alive flag, since the bytes to come would belong
    // to nobody.
    THTTPStreamPool_FinishWrite(&fPool, a);
    THTTPStreamPool_FinishRead(&fPool, a);
    THTTPStreamPool_Close(&fPool, a);
    EXPECT_EQ(kept->fRefCount, 0);
    EXPECT_TRUE(kept->fFlags & TOVA_HTTP_TCPSTREAM_KEEPALIVE);
    // The idle kept-alive stream to the same peer is taken again.
    const int32_t c = THTTPStreamPool_Open(&fPool);
    // The answer is 0 at once and never IOSLEEP, because the stream taken is connected already.
    EXPECT_EQ(THTTPStreamPool_Connect(&fPool, c, &kLoopback, server.fPort, tova_false, tova_false, tova_false,
                                      tova_handle_nil, server.fPort),
              0);
    EXPECT_EQ(Entry(c).fPStream, kept);
    THTTPStreamPool_Close(&fPool, c);

    // All four streams in use by others and none idle: Connect waits.
    PlainServer other;
    // With a limit of two, b holds one stream and the idle one is the only other. A connection to
    // a new peer therefore cannot add a stream and has to take over the idle one, although it
    // belongs to the first server.
    fPool.fMaxStreams = 2;
    const int32_t d = THTTPStreamPool_Open(&fPool);
    const int32_t recycled = THTTPStreamPool_Connect(&fPool, d, &kLoopback, other.fPort, tova_false, tova_false,
                                                     tova_false, tova_handle_nil, other.fPort);
    EXPECT_TRUE(recycled == 0 || recycled == TOVA_E_IOSLEEP) << "connect done or under way";
    EXPECT_EQ(Entry(d).fPStream, kept) << "the idle stream to the other peer was recycled";
    EXPECT_EQ(kept->fConnectPort, other.fPort);
    const int32_t e = THTTPStreamPool_Open(&fPool);
    // Now b and d hold both streams and neither can be shared without pipelining. WOULDBLOCK says
    // that no stream was attached at all and Connect must be called again, whereas IOSLEEP means a
    // stream is attached and the entry has to wait on it.
    EXPECT_EQ(THTTPStreamPool_Connect(&fPool, e, &kLoopback, other.fPort, tova_false, tova_false, tova_false,
                                      tova_handle_nil, other.fPort),
              TOVA_E_WOULDBLOCK);
    // The last of the three never got a stream, so Close has to cope with an entry that is open
    // but attached to nothing.
    for (int32_t desc : {b, d, e})
        THTTPStreamPool_Close(&fPool, desc);
}

TEST_F(StreamPoolTest, PipelinedEntriesTakeTheirTurnsAndStall)
{
    PlainServer server;
    // One stream at most keeps the pipelined entries from getting connections of their own, so all
    // of them have to queue on the same one.
    fPool.fMaxStreams = 1;
    // A first exchange leaves the connection kept alive.
    const int32_t first = Connected(server.fPort);
    const int fd = server.Accept();
    THTTPStreamPool_SetKeepAlive(&fPool, first, tova_true, -1, -1);
    THTTPStreamPool_FinishWrite(&fPool, first);
    THTTPStreamPool_FinishRead(&fPool, first);
    THTTPStreamPool_Close(&fPool, first);

    int32_t desc[3];
    for (int32_t i = 0; i < 3; ++i) {
        desc[i] = THTTPStreamPool_Open(&fPool);
        // The connection is up, so the first entry can write straight away and gets 0. The later
        // two are attached as well, but their turns have not come, which is what IOSLEEP tells
        // them.
        EXPECT_EQ(THTTPStreamPool_Connect(&fPool, desc[i], &kLoopback, server.fPort, tova_true, tova_false, tova_false,
                                          tova_handle_nil, server.fPort),
                  i == 0 ? 0 : TOVA_E_IOSLEEP);
        // The order numbers count the entries ahead in the queue, separately for writing and
        // reading; 0 means it is this entry's turn. Three entries on one stream start as 0, 1 and
        // 2 in both.
        EXPECT_EQ(Entry(desc[i]).fOrderWrite, i);
        EXPECT_EQ(Entry(desc[i]).fOrderRead, i);
    }
    // Writes in turn.
    EXPECT_EQ(THTTPStreamPool_Write(&fPool, desc[1], "B", 1), TOVA_E_IOSLEEP);
    EXPECT_EQ(THTTPStreamPool_Write(&fPool, desc[0], "A", 1), 1);
    // Finishing the write moves the others up in the write order only. Entry 1 goes from 1 to 0
    // and may write, while the read orders stay as they are because the first answer has not been
    // read.
    EXPECT_EQ(THTTPStreamPool_FinishWrite(&fPool, desc[0]), 0);
    EXPECT_EQ(THTTPStreamPool_Write(&fPool, desc[1], "B", 1), 1);
    EXPECT_EQ(THTTPStreamPool_FinishWrite(&fPool, desc[1]), 0);
    EXPECT_EQ(server.ReadSome(fd), "AB");
    // The stream carries three: with at most 3 requests it takes no fourth.
    THTTPStreamPool_SetKeepAlive(&fPool, desc[0], tova_true, -1, 3);
    const int32_t extra = THTTPStreamPool_Open(&fPool);
    EXPECT_EQ(THTTPStreamPool_Connect(&fPool, extra, &kLoopback, server.fPort, tova_true, tova_false, tova_false,
                                      tova_handle_nil, server.fPort),
              TOVA_E_WOULDBLOCK);
    THTTPStreamPool_Close(&fPool, extra);
    // Closing the queued third (orders 0 and 2 now) would stall; closing one that
    // never wrote lowers only later orders. Here: close the reader mid-turn.
    THTTPTCPStream* stream = Entry(desc[0]).fPStream;
    EXPECT_EQ(Entry(desc[0]).fOrderRead, 0);
    // The first entry has sent its request but not read the answer. That answer will still arrive,
    // and the next entry would take it for its own, so the stream loses keep-alive and the entries
    // behind it are stalled.
    THTTPStreamPool_Close(&fPool, desc[0]);
    EXPECT_FALSE(stream->fFlags & TOVA_HTTP_TCPSTREAM_KEEPALIVE);
    char* data = nullptr;
    // A stall hits both directions: the entry waiting to read may not read another's answer, and
    // the one that has not written may not add a request to a connection about to go. Both have to
    // start over elsewhere.
    EXPECT_EQ(THTTPStreamPool_Read(&fPool, desc[1], reinterpret_cast<void**>(&data), 10, 0), TOVA_E_HTTP_PIPELINE_STALL);
    EXPECT_EQ(THTTPStreamPool_Write(&fPool, desc[2], "C", 1), TOVA_E_HTTP_PIPELINE_STALL);
    EXPECT_TRUE(stream->fFlags & TOVA_HTTP_TCPSTREAM_OPENED) << "closes when the last entry leaves";
    // Stalled entries still count as users of the stream. The socket may only close with the last
    // of them, or an entry would be left pointing at a closed stream.
    THTTPStreamPool_Close(&fPool, desc[1]);
    THTTPStreamPool_Close(&fPool, desc[2]);
    EXPECT_FALSE(stream->fFlags & TOVA_HTTP_TCPSTREAM_OPENED);
}

TEST_F(StreamPoolTest, ClosingAQueuedEntryKeepsTheConnection)
{
    PlainServer server;
    fPool.fMaxStreams = 1;
    const int32_t first = Connected(server.fPort);
    server.Accept();
    THTTPStreamPool_SetKeepAlive(&fPool, first, tova_true, -1, -1);
    THTTPStreamPool_FinishWrite(&fPool, first);
    THTTPStreamPool_FinishRead(&fPool, first);
    THTTPStreamPool_Close(&fPool, first);
    int32_t desc[3];
    // The three entries queue with orders 0, 1 and 2, and none of them writes anything in this
    // test.
    for (int32_t& d : desc) {
        d = THTTPStreamPool_Open(&fPool);
        THTTPStreamPool_Connect(&fPool, d, &kLoopback, server.fPort, tova_true, tova_false, tova_false,
                                tova_handle_nil, server.fPort);
    }
    THTTPTCPStream* stream = Entry(desc[0]).fPStream;
    THTTPStreamPool_Close(&fPool, desc[1]);  // orders 1 and 1: never written
    // The middle entry had put nothing on the wire, so no stray answer can come and the gap can
    // simply be closed. The third entry moves from 2 to 1 in both orders, the writers go from
    // three to two, and no stall is raised.
    EXPECT_EQ(Entry(desc[2]).fOrderWrite, 1);
    EXPECT_EQ(Entry(desc[2]).fOrderRead, 1);
    EXPECT_EQ(stream->fWriterNum, 2);
    EXPECT_TRUE(stream->fFlags & TOVA_HTTP_TCPSTREAM_KEEPALIVE);
    EXPECT_FALSE(Entry(desc[2]).fFlags & TOVA_HTTP_ENTRY_STALL);
    THTTPStreamPool_Close(&fPool, desc[2]);
    THTTPStreamPool_Close(&fPool, desc[0]);
}

// A connection the server resets: the master's pool reads it as its own
// read failure, the BREK08-2nd pool hands the socket's answer on.
TEST_F(StreamPoolTest, AResetConnectionReadsByThePoolsForm)
{
    PlainServer server;
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older" : "master");
        // Sets or clears just the one bit, so that the same pool runs both rounds with its other
        // flags unchanged.
        fPool.fFlags = older ? (fPool.fFlags | TOVA_HTTP_POOL_OLDER_ANSWERS)
                             : (fPool.fFlags & ~TOVA_HTTP_POOL_OLDER_ANSWERS);
        const int32_t desc = Connected(server.fPort);
        const int fd = TovaTestTCP::Accept(server.fListener, 2000);  // closed here, not by the server
        ASSERT_GE(fd, 0);
        // Lingering switched on with zero seconds makes close send a reset instead of the orderly
        // end of a connection. Without it the pool would read an ordinary end of data and neither
        // error would show.
        const linger reset{1, 0};
        ASSERT_EQ(setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset)), 0);
        close(fd);
        char buffer[16];
        EXPECT_EQ(Until([&] { return THTTPStreamPool_ReadDirect(&fPool, desc, buffer, 16); }),
                  older ? -1 : TOVA_E_HTTP_TCP_READ);
        THTTPStreamPool_Close(&fPool, desc);
    }
}

TEST_F(StreamPoolTest, KeepAliveLimitsAndDeadConnections)
{
    PlainServer server;
    // This is the ceiling the rows below run against: a missing time-out takes it whole, 300000 is
    // cut down to 120000, and 15000 lies under it and is kept.
    fPool.fMaxKeepAliveTimeout = 120000;
    const int32_t desc = Connected(server.fPort);
    const int fd = server.Accept();
    THTTPTCPStream* stream = Entry(desc).fPStream;
    struct Row {
        int32_t timeout;
        int32_t kept;
    } rows[] = {{-1, 120000}, {300000, 120000}, {15000, 15000}};
    for (const Row& r : rows) {
        // Each call replaces the previous time-out. The last row leaves 15000 in force, and the
        // check of the remaining wait further down depends on that.
        THTTPStreamPool_SetKeepAlive(&fPool, desc, tova_true, r.timeout, 100);
        EXPECT_EQ(stream->fKeepAliveTimeout, r.kept) << r.timeout;
    }
    EXPECT_TRUE(THTTPStreamPool_SetHTTPVersion(&fPool, desc, 2));
    // A refused version must leave the earlier one standing, which is why 2 is still expected
    // afterwards. The version is then put back to 1 before the stream goes idle.
    EXPECT_FALSE(THTTPStreamPool_SetHTTPVersion(&fPool, desc, 0));
    EXPECT_EQ(stream->fHTTPVersion, 2);
    EXPECT_TRUE(THTTPStreamPool_SetHTTPVersion(&fPool, desc, 1));

    THTTPStreamPool_FinishWrite(&fPool, desc);
    THTTPStreamPool_FinishRead(&fPool, desc);
    THTTPStreamPool_Close(&fPool, desc);
    // Answers how long the caller may sleep until the next idle stream runs out. The clock moves a
    // millisecond with each read, so the result is a little below 15000 and is checked as a range.
    const int32_t wait = THTTPStreamPool_KeepAliveTimeout(&fPool);
    EXPECT_GT(wait, 14000);
    EXPECT_LE(wait, 15000);
    // A stray byte on the idle connection: it is dead and closed.
    server.Send(fd, "x");
    // The time-out check is also what finds and closes dead idle streams, so it has to be called
    // again until the byte has arrived. While the stream is open the lambda answers IOSLEEP to
    // keep Until going; INT_MAX afterwards means that no idle stream is left to wait for.
    EXPECT_EQ(Until([&] {
                  const int32_t left = THTTPStreamPool_KeepAliveTimeout(&fPool);
                  return stream->fFlags & TOVA_HTTP_TCPSTREAM_OPENED ? int32_t(TOVA_E_IOSLEEP) : left;
              }),
              INT_MAX);
    EXPECT_FALSE(stream->fFlags & TOVA_HTTP_TCPSTREAM_OPENED);

    // A time-out of 0 ms: dead at the next check a millisecond later.
    const int32_t again = Connected(server.fPort);
    server.Accept();
    THTTPStreamPool_SetKeepAlive(&fPool, again, tova_true, 0, -1);
    THTTPStreamPool_FinishWrite(&fPool, again);
    THTTPStreamPool_FinishRead(&fPool, again);
    THTTPStreamPool_Close(&fPool, again);
    // One call is enough here, as nothing has to come over the network: the clock steps on with
    // each read, and that alone takes the stream past its 0 ms.
    EXPECT_EQ(THTTPStreamPool_KeepAliveTimeout(&fPool), INT_MAX);
    EXPECT_FALSE(fPool.fStreams[0].fFlags & TOVA_HTTP_TCPSTREAM_OPENED);
}

TEST_F(StreamPoolTest, BufferedReadsCompactOnlyPastTheMark)
{
    PlainServer server;
    const int32_t desc = Connected(server.fPort);
    const int fd = server.Accept();
    THTTPStreamPool_FinishWrite(&fPool, desc);
    server.Send(fd, std::string(100, 'r'));
    char* data = nullptr;
    // Read gives back at most the 10 bytes asked for, though more may be in the buffer already. It
    // returns a pointer into the stream's buffer and consumes nothing; only SkipReadBuf does that.
    EXPECT_EQ(Until([&] { return THTTPStreamPool_Read(&fPool, desc, reinterpret_cast<void**>(&data), 10, 0); }), 10);
    THTTPTCPStream* stream = Entry(desc).fPStream;
    // The flag asks for bytes from the network rather than an answer out of what is buffered
    // already. The result is dropped because the loop goes by fBufLen, and each round waits 50 ms
    // at most so that a missing byte cannot hang the test.
    for (int i = 0; i < 50 && stream->fBufLen < 100; ++i)  // the rest may come in later reads
        (void)Until([&] { return THTTPStreamPool_Read(&fPool, desc, reinterpret_cast<void**>(&data), 1000, TOVA_HTTP_READ_FROM_NETWORK); }, 50);
    EXPECT_EQ(stream->fBufLen, 100) << "nothing consumed before the skip";
    EXPECT_EQ(data, reinterpret_cast<char*>(stream->fBuffer));
    // Skipping everything leaves the buffer empty, and the offset goes back to the start so that
    // the whole buffer is free for the next read.
    THTTPStreamPool_SkipReadBuf(&fPool, desc, 100);
    EXPECT_EQ(stream->fBufOfs, 0);

    // The mark lies at 16368. A skip of 16369 moves the unread rest to the front, so the offset
    // becomes 0; a skip of exactly 16368 only moves the offset on, which saves copying while there
    // is still room behind.
    struct Row {
        int32_t skip;
        int32_t ofs_after;
    } rows[] = {{16369, 0}, {16368, 16368}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.skip);
        // The stream is set up by hand, without the network: skip bytes to pass over and 20 unread
        // ones, the first marked with k. For 16369 that is a length of 16389. Whether the rest
        // moves or not, 20 bytes remain and the k must be found at the offset.
        stream->fBufOfs = 0;
        stream->fBufLen = r.skip + 20;
        stream->fBuffer[r.skip] = 'k';
        THTTPStreamPool_SkipReadBuf(&fPool, desc, r.skip);
        EXPECT_EQ(stream->fBufOfs, r.ofs_after);
        EXPECT_EQ(stream->fBufLen, 20);
        EXPECT_EQ(stream->fBuffer[stream->fBufOfs], 'k');
    }
    THTTPStreamPool_Close(&fPool, desc);

    // The header ends at the terminator that ends first.
    struct End {
        const char* bytes;
        int32_t length;
    } ends[] = {{"A\n\nB\r\n\r\n", 3}, {"H\r\n\r\nB", 5}, {"H\r\rX", 3}, {"H\r\nX", -1}};
    for (const End& e : ends)
        EXPECT_EQ(HTTPHeader_FindEnd(reinterpret_cast<const uint8_t*>(e.bytes), int32_t(strlen(e.bytes))), e.length)
            << e.bytes;
}

TEST_F(StreamPoolTest, TimersAndTheirSuspension)
{
    TovaTestClock::Set(0);
    const int32_t desc = THTTPStreamPool_Open(&fPool);
    int32_t kind;
    // With no timer started the elapsed time is -1 and not 0, so that a caller can tell a timer
    // that does not run from one that has just begun.
    EXPECT_EQ(THTTPStreamPool_TimerEvent(&fPool, desc, &kind), -1);
    EXPECT_EQ(kind, TOVA_HTTP_STREAM_TMEV_NONE);
    THTTPStreamTimer_Start(&fPool.fEntries[desc].fTimer, TOVA_HTTP_STREAM_TMEV_RSP);
    // Suspend, the four reads and Resume each take one second. From Suspend to Resume that is five
    // seconds, of six since the start, so one second is left to count. The clock is stopped again
    // before the check so that reading it adds nothing.
    TovaTestClock::Set(1000);  // every read of the tick moves a second on
    THTTPStreamPool_SuspendTimer(&fPool, desc);
    for (int i = 0; i < 4; ++i)
        (void)tovaGetTickCountPeer();
    THTTPStreamPool_ResumeTimer(&fPool, desc);
    TovaTestClock::Set(0);
    EXPECT_EQ(THTTPStreamPool_TimerEvent(&fPool, desc, &kind), 1000) << "five seconds suspended do not count";
    EXPECT_EQ(kind, TOVA_HTTP_STREAM_TMEV_RSP);
    THTTPStreamPool_Close(&fPool, desc);
}

// ---- The proxy tunnel and TLS ---------------------------------------------------------------
// What reads, writes and handshake steps answer the HTTP stream, in the
// master and in the BREK08-2nd pool, which hands most answers on as they are.
TEST(StreamPoolAnswers, TheOlderPoolHandsTheAnswersOn)
{
    // The master turns failures into HTTP errors by layer and direction: socket failures become
    // TCP errors, other TLS failures SSL errors. Byte counts, waits and lack of memory pass
    // unchanged. A TLS close is the end of data when reading, hence 0 in both forms, but a failure
    // when writing.
    struct Row {
        int32_t n;
        tova_bool secure;
        tova_bool read;
        int32_t master;
        int32_t older;
    } rows[] = {
        {12, tova_false, tova_true, 12, 12},
        {TOVA_E_IOSLEEP, tova_false, tova_true, TOVA_E_IOSLEEP, TOVA_E_IOSLEEP},
        {TOVA_E_NOTFOUND, tova_false, tova_true, TOVA_E_HTTP_TCP_READ, TOVA_E_NOTFOUND},
        {-1, tova_false, tova_false, TOVA_E_HTTP_TCP_WRITE, -1},
        {TOVA_E_SSL_CLOSED, tova_true, tova_true, 0, 0},
        {TOVA_E_SSL_CLOSED, tova_true, tova_false, TOVA_E_HTTP_SSL_WRITE, TOVA_E_SSL_CLOSED},
        {TOVA_E_SSL_SOCKET_READ, tova_true, tova_true, TOVA_E_HTTP_TCP_READ, TOVA_E_SSL_SOCKET_READ},
        {TOVA_E_SSL_SOCKET_WRITE, tova_true, tova_false, TOVA_E_HTTP_TCP_WRITE, TOVA_E_SSL_SOCKET_WRITE},
        {-150, tova_true, tova_true, TOVA_E_HTTP_SSL_READ, -150},
        {TOVA_E_NOMEM, tova_true, tova_false, TOVA_E_NOMEM, TOVA_E_NOMEM},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(HTTPSocket_TransferAnswer(r.n, r.secure, r.read), r.master) << r.n << " " << r.secure << r.read;
        EXPECT_EQ(HTTPSocket_TransferAnswerOlder(r.n, r.secure, r.read), r.older) << r.n << " " << r.secure << r.read;
    }
    // The state matters only for SSL_CLOSED: with a close-notify received the peer ended the
    // handshake, without one the connection broke. Both forms draw that line alike. A refused
    // hello becomes the fallback code only in the master, which is the caller's sign to try again
    // differently.
    struct Step {
        int32_t n;
        uint32_t state;
        int32_t master;
        int32_t older;
    } steps[] = {
        {0, 0, 0, 0},
        {TOVA_E_SSL_HELLO_REFUSED, 0, TOVA_E_HTTP_TLS_FALLBACK, TOVA_E_SSL_HELLO_REFUSED},
        {TOVA_E_SSL_SOCKET_WRITE, 0, TOVA_E_HTTP_TCP_WRITE, TOVA_E_SSL_SOCKET_WRITE},
        {TOVA_E_SSL_SOCKET_READ, 0, TOVA_E_HTTP_TCP_READ, TOVA_E_SSL_SOCKET_READ},
        {-150, 0, TOVA_E_HTTP_SSL_HANDSHAKE, -150},
        {TOVA_E_SSL_CLOSED, TOVA_SSL_STATE_CLOSE_NOTIFY_RECEIVED, TOVA_E_HTTP_SSL_HANDSHAKE, TOVA_E_HTTP_SSL_HANDSHAKE},
        {TOVA_E_SSL_CLOSED, 0, TOVA_E_HTTP_TCP_READ, TOVA_E_HTTP_TCP_READ},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(HTTPSocket_HandshakeAnswer(s.n, s.state), s.master) << s.n << " " << s.state;
        EXPECT_EQ(HTTPSocket_HandshakeAnswerOlder(s.n, s.state), s.older) << s.n << " " << s.state;
    }
}

// Adds to the pool a TLS class, a host name and a ready CONNECT request. An entry goes through
// fixed steps: connect, ProxyConnect, IsProxyConnected when there is a proxy, StartSSL, then
// IsHandshakeFinished until it answers 0.
class TunnelTest : public StreamPoolTest {
protected:
    void SetUp() override
    {
        StreamPoolTest::SetUp();
        ASSERT_TRUE(SSL_Initialize(&fSSL, 1));
        // The pool only borrows the class. The fixture owns it, and one test takes the pointer
        // away for a while to make the start of TLS fail.
        fPool.fSSLClass = &fSSL;
        fHost = FixedString_NewCS("localhost");
        fRequest = String_NewCS("CONNECT localhost:443 HTTP/1.1\r\nHost: localhost:443\r\n\r\n");
    }
    void TearDown() override
    {
        tova_std_vhandle_free(fRequest);
        // The pool goes first, since its streams may still use the TLS class and the host name
        // released after it. The base fixture then finalizes the same pool again, so Finalize has
        // to bear a second call.
        THTTPStreamPool_Finalize(&fPool);
        TFixedString_Delete(fHost);
        SSL_Finalize(&fSSL);
        StreamPoolTest::TearDown();
    }
    // A TLS entry connected to the port, through a proxy when asked.
    int32_t TLSEntry(uint16_t port, bool proxy)
    {
        const int32_t desc = THTTPStreamPool_Open(&fPool);
        // The address and port are those of the socket to open, that is the proxy's or the
        // server's. The host and 443 name the peer the TLS connection is meant for and differ from
        // the port really used.
        const int32_t attached =
            THTTPStreamPool_Connect(&fPool, desc, &kLoopback, port, tova_false, tova_true, proxy, fHost, 443);
        EXPECT_TRUE(attached == 0 || attached == TOVA_E_IOSLEEP) << attached;
        EXPECT_EQ(Until([&] { return THTTPStreamPool_IsConnected(&fPool, desc); }), 0);
        return desc;
    }

    // The test server, behind a proxy that answers CONNECT when asked.
    static TlsTestServer::Options ServerOptions(bool proxy)
    {
        TlsTestServer::Options options;
        if (proxy)
            options.fProxyAnswer = "HTTP/1.0 200 Connection established\r\n\r\n";
        return options;
    }
    // A TLS entry to the server, its tunnel built when through the proxy and
    // its handshake done.
    int32_t SecuredEntry(const TlsTestServer& server, bool proxy)
    {
        const int32_t desc = TLSEntry(server.Port(), proxy);
        // Called without a proxy as well: it then has nothing to send, answers 0 and leaves the
        // tunnel READY, the state StartSSL begins from. The caller must have added the server's
        // certificate to the trust paths before.
        EXPECT_EQ(Until([&] { return THTTPStreamPool_ProxyConnect(&fPool, desc, fRequest); }), 0);
        if (proxy) {
            EXPECT_EQ(Until([&] { return THTTPStreamPool_IsProxyConnected(&fPool, desc, nullptr, nullptr); }), 0);
            EXPECT_NE(server.ConnectHead().find("CONNECT localhost:443"), std::string::npos);
        }
        EXPECT_EQ(THTTPStreamPool_TunnelState(&fPool, desc), TOVA_HTTP_TUNNEL_READY);
        EXPECT_EQ(THTTPStreamPool_StartSSL(&fPool, desc, 0), 0);
        EXPECT_EQ(Until([&] { return THTTPStreamPool_IsHandshakeFinished(&fPool, desc); }), 0);
        EXPECT_EQ(THTTPStreamPool_TunnelState(&fPool, desc), TOVA_HTTP_TUNNEL_SECURED);
        return desc;
    }

    TSSLClass fSSL{};
    TFixedString fHost;
    TString fRequest;
};

TEST_F(TunnelTest, ProxyAnswersDecideTheTunnel)
{
    // A result of 0 does not by itself mean that a tunnel stands. The 407 answers 0 too, but stays
    // WAITING with its flag set and the answer left in the buffer, so that a caller can read it
    // and send credentials. Callers have to look at the state as well.
    struct Row {
        const char* name;
        std::string answer;
        int32_t result;
        int32_t state;
        uint16_t flag;
        bool kept;
    } rows[] = {
        {"200", "HTTP/1.1 200 Connection established\r\n\r\n", 0, TOVA_HTTP_TUNNEL_READY, 0, false},
        {"407", "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n\r\n", 0,
         TOVA_HTTP_TUNNEL_WAITING, TOVA_HTTP_TCPSTREAM_PROXY_AUTH, true},
        {"403", "HTTP/1.1 403 Forbidden\r\n\r\n", TOVA_E_HTTP_SSL_CONNECT, TOVA_HTTP_TUNNEL_WAITING,
         TOVA_HTTP_TCPSTREAM_PROXY_REFUSED, false},
        {"no space", "garbage\r\n\r\n", TOVA_E_HTTP_SSL_CONNECT, TOVA_HTTP_TUNNEL_WAITING, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PlainServer proxy;
        const int32_t desc = TLSEntry(proxy.fPort, true);
        const int fd = proxy.Accept();
        EXPECT_EQ(Until([&] { return THTTPStreamPool_ProxyConnect(&fPool, desc, fRequest); }), 0);
        EXPECT_EQ(THTTPStreamPool_TunnelState(&fPool, desc), TOVA_HTTP_TUNNEL_WAITING);
        EXPECT_NE(proxy.ReadSome(fd).find("CONNECT localhost:443"), std::string::npos);
        // The answer in two pieces: the first is not enough.
        proxy.Send(fd, r.answer.substr(0, 5));
        const uint8_t* header = nullptr;
        int32_t length = 0;
        int32_t partial = TOVA_E_IOSLEEP;
        // Polled by hand because the very change from IOSLEEP to WOULDBLOCK is what is looked for.
        // IOSLEEP means nothing has come; WOULDBLOCK means that the five bytes were read but no
        // header end was found in them.
        for (int i = 0; i < 200 && partial == TOVA_E_IOSLEEP; ++i) {
            partial = THTTPStreamPool_IsProxyConnected(&fPool, desc, &header, &length);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(partial, TOVA_E_WOULDBLOCK) << "bytes came, the header has not ended";
        proxy.Send(fd, r.answer.substr(5));
        int32_t result;
        // The rest may arrive in several reads too. A negative length marks a header that has not
        // ended, and only then is the call repeated.
        do {
            result = Until([&] { return THTTPStreamPool_IsProxyConnected(&fPool, desc, &header, &length); }, 2000);
        } while (result == TOVA_E_WOULDBLOCK && length < 0);
        EXPECT_EQ(result, r.result);
        EXPECT_EQ(THTTPStreamPool_TunnelState(&fPool, desc), r.state);
        EXPECT_EQ(THTTPStreamPool_StreamHasFlags(&fPool, desc, TOVA_HTTP_TCPSTREAM_PROXY_AUTH |
                                                               TOVA_HTTP_TCPSTREAM_PROXY_REFUSED),
                  r.flag != 0);
        int32_t kept = 0;
        // After a 200 the header must be out of the buffer, because what follows on that
        // connection is TLS and not more of the proxy's answer.
        THTTPStreamPool_PeekReadBuf(&fPool, desc, nullptr, &kept, nullptr);
        EXPECT_EQ(kept > 0, r.kept) << "the 407 answer stays to be read as the response";
        THTTPStreamPool_Close(&fPool, desc);
    }
}

// A tunnel cut short: a proxy that hangs up before its answer has ended is a
// read error, and a stream whose TLS cannot start is closed at once and let
// go by its entry, so that the entry's late release touches nothing.
TEST_F(TunnelTest, CutTunnelsAndFailedTLSStartsGiveTheStreamUp)
{
    {
        PlainServer proxy;
        const int32_t desc = TLSEntry(proxy.fPort, true);
        const int fd = proxy.Accept();
        EXPECT_EQ(Until([&] { return THTTPStreamPool_ProxyConnect(&fPool, desc, fRequest); }), 0);
        proxy.ReadSome(fd);
        proxy.Send(fd, "HTTP/1.1 200 Conn");
        proxy.Hangup(fd);
        int32_t result = TOVA_E_WOULDBLOCK;
        // Both waits go on here: WOULDBLOCK after the partial answer was read, IOSLEEP until the
        // hangup is seen. The count of rounds bounds the loop if neither turns into an error.
        for (int i = 0; i < 2000 && (result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP); ++i) {
            result = THTTPStreamPool_IsProxyConnected(&fPool, desc, nullptr, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(result, TOVA_E_HTTP_TCP_READ);
        EXPECT_TRUE(THTTPStreamPool_StreamHasFlags(&fPool, desc, TOVA_HTTP_TCPSTREAM_CLOSED_BY_SERVER));
        THTTPStreamPool_Close(&fPool, desc);
    }
    EXPECT_EQ(TovaTestTCP::OpenSockets(), 0);

    // A proxy whose answer fills the buffer without ending its header: the
    // tunnel fails once the buffer is full, and nothing is read past it.
    {
        PlainServer proxy;
        const int32_t desc = TLSEntry(proxy.fPort, true);
        const int fd = proxy.Accept();
        EXPECT_EQ(Until([&] { return THTTPStreamPool_ProxyConnect(&fPool, desc, fRequest); }), 0);
        proxy.ReadSome(fd);
        // The header line alone is longer than the buffer, so no terminator can ever fit. Without
        // the check for a full buffer the entry would wait for an end that cannot come.
        proxy.Send(fd, "HTTP/1.1 200 OK\r\nX: " + std::string(TOVA_HTTP_STREAM_BUFFER, 'x'));
        int32_t result = TOVA_E_WOULDBLOCK;
        for (int i = 0; i < 2000 && (result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP); ++i) {
            result = THTTPStreamPool_IsProxyConnected(&fPool, desc, nullptr, nullptr);
            // Sleeps only when nothing was there to read. After WOULDBLOCK bytes did come and more
            // may be ready, so the next read follows directly.
            if (result == TOVA_E_IOSLEEP)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(result, TOVA_E_HTTP_SSL_CONNECT);
        EXPECT_EQ(Entry(desc).fPStream->fBufLen, TOVA_HTTP_STREAM_BUFFER);
        EXPECT_EQ(THTTPStreamPool_TunnelState(&fPool, desc), TOVA_HTTP_TUNNEL_WAITING);
        THTTPStreamPool_Close(&fPool, desc);
    }

    PlainServer server;
    const int32_t desc = TLSEntry(server.fPort, false);
    EXPECT_EQ(THTTPStreamPool_ProxyConnect(&fPool, desc, fRequest), 0);
    fPool.fSSLClass = nullptr;  // no TLS to be had
    EXPECT_EQ(THTTPStreamPool_StartSSL(&fPool, desc, 0), TOVA_E_NOMEM);
    // The server object is still alive here, so the count covers the sockets opened through the
    // pool and not the server's own.
    EXPECT_EQ(TovaTestTCP::OpenSockets(), 0) << "the stream is closed at once";
    EXPECT_EQ(Entry(desc).fPStream, nullptr);
    EXPECT_EQ(THTTPStreamPool_TunnelState(&fPool, desc), -1);
    // Another entry takes the freed stream; the late release leaves it be.
    fPool.fSSLClass = &fSSL;
    const int32_t next = TLSEntry(server.fPort, false);
    // The first entry let go of its stream when TLS failed to start. If it still pointed there,
    // this close would release the stream that the next entry now uses; the one open socket and
    // the READY tunnel below show that it does not.
    THTTPStreamPool_Close(&fPool, desc);
    EXPECT_EQ(TovaTestTCP::OpenSockets(), 1);
    EXPECT_EQ(THTTPStreamPool_ProxyConnect(&fPool, next, fRequest), 0);
    EXPECT_EQ(THTTPStreamPool_TunnelState(&fPool, next), TOVA_HTTP_TUNNEL_READY);
    THTTPStreamPool_Close(&fPool, next);
}

TEST_F(TunnelTest, HTTPSThroughTheTunnelAndDirect)
{
    for (bool proxy : {true, false}) {
        SCOPED_TRACE(proxy ? "through a proxy" : "direct");
        TlsTestServer server(ServerOptions(proxy));
        ASSERT_EQ(SSL_AddTrustPaths(&fSSL, server.CertFile().c_str(), nullptr), TOVA_E_OK);
        const int32_t desc = SecuredEntry(server, proxy);
        EXPECT_EQ(Until([&] { return THTTPStreamPool_Write(&fPool, desc, "ping", 4); }), 4);
        THTTPStreamPool_FinishWrite(&fPool, desc);
        char* data = nullptr;
        EXPECT_EQ(Until([&] { return THTTPStreamPool_Read(&fPool, desc, reinterpret_cast<void**>(&data), 4, 0); }), 4);
        EXPECT_EQ(std::string(data, 4), "ping");
        uint16_t major = 0, minor = 0;
        EXPECT_TRUE(THTTPStreamPool_SSLVersion(&fPool, desc, &major, &minor));
        // TLS versions carry 3 as their major number on the wire, whichever of them was agreed on.
        EXPECT_EQ(major, 3);
        int32_t suite = 0;
        EXPECT_TRUE(THTTPStreamPool_SSLCipherSuite(&fPool, desc, &suite));
        // The list is handed to the caller, who has to delete it.
        TCertList* chain = THTTPStreamPool_ServerCertList(&fPool, desc);
        ASSERT_NE(chain, nullptr);
        EXPECT_EQ(TCertList_Length(chain), 1);
        TCertList_Delete(chain);
        // The TLS object belongs to the socket slot and not to the entry. The way to it is from
        // the entry to its stream, and from there by fTCPDesc to the slot.
        EXPECT_TRUE(THTTPStreamPool_HasSSL(&fPool, desc, fPool.fSlots[Entry(desc).fPStream->fTCPDesc].fSSL));
        THTTPStreamPool_Close(&fPool, desc);
    }
}

// A server's close-notify after the handshake ends the data as a socket's
// end does: the read answers 0 bytes, not a TLS failure.
TEST_F(TunnelTest, ACloseNotifyReadsAsTheEndOfTheData)
{
    TlsTestServer::Options options;
    options.fMode = TlsTestServer::Mode::CloseNotify;
    TlsTestServer server(options);
    ASSERT_EQ(SSL_AddTrustPaths(&fSSL, server.CertFile().c_str(), nullptr), TOVA_E_OK);
    const int32_t desc = SecuredEntry(server, false);
    char* data = nullptr;
    EXPECT_EQ(Until([&] { return THTTPStreamPool_Read(&fPool, desc, reinterpret_cast<void**>(&data), 16, 0); }), 0);
    EXPECT_TRUE(THTTPStreamPool_StreamHasFlags(&fPool, desc, TOVA_HTTP_TCPSTREAM_CLOSED_BY_SERVER));
    THTTPStreamPool_Close(&fPool, desc);
}

// A kept-alive secure connection was verified for one host name: another
// name at the same address and port gets a handshake of its own, through a
// proxy as well as direct.
TEST_F(TunnelTest, AKeptSecureConnectionServesOnlyItsOwnHost)
{
    for (bool proxy : {false, true}) {
        SCOPED_TRACE(proxy ? "through a proxy" : "direct");
        TlsTestServer server(ServerOptions(proxy));
        ASSERT_EQ(SSL_AddTrustPaths(&fSSL, server.CertFile().c_str(), nullptr), TOVA_E_OK);
        const int32_t first = SecuredEntry(server, proxy);
        THTTPTCPStream* kept = Entry(first).fPStream;
        THTTPStreamPool_SetKeepAlive(&fPool, first, tova_true, -1, -1);
        THTTPStreamPool_FinishWrite(&fPool, first);
        THTTPStreamPool_FinishRead(&fPool, first);
        THTTPStreamPool_Close(&fPool, first);
        ASSERT_TRUE(kept->fFlags & TOVA_HTTP_TCPSTREAM_KEEPALIVE);

        struct Case {
            const char* host;
            int32_t port;
            bool reused;
        } cases[] = {{"other.invalid", 443, false}, {"localhost", 8443, false}, {"localhost", 443, true}};
        // The order of the cases matters. The first two must open connections of their own and
        // leave the kept one idle, so that the last, with the same host and port, can still find
        // it. A reused connection is SECURED as soon as Connect returns.
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.host) + ":" + std::to_string(c.port));
            TFixedString host = FixedString_NewCS(c.host);
            const int32_t desc = THTTPStreamPool_Open(&fPool);
            const int32_t attached = THTTPStreamPool_Connect(&fPool, desc, &kLoopback, server.Port(), tova_false,
                                                             tova_true, proxy, host, c.port);
            EXPECT_TRUE(attached == 0 || attached == TOVA_E_IOSLEEP) << attached;
            EXPECT_EQ(Entry(desc).fPStream == kept, c.reused);
            EXPECT_EQ(THTTPStreamPool_TunnelState(&fPool, desc) == TOVA_HTTP_TUNNEL_SECURED, c.reused);
            // An exchange that ended leaves a reused connection kept.
            THTTPStreamPool_FinishWrite(&fPool, desc);
            THTTPStreamPool_FinishRead(&fPool, desc);
            THTTPStreamPool_Close(&fPool, desc);
            TFixedString_Delete(host);
        }
        // The kept connection is idle but still open here. Closing it keeps it from living on into
        // the next round, which has a new server.
        THTTPStreamPool_CloseAll(&fPool);
    }
}

// A server that hangs up on the hello: with a close-notify first it ended
// the handshake, without one the connection broke.
TEST_F(TunnelTest, AServerEndingTheHandshakeIsToldFromABrokenConnection)
{
    struct Row {
        const char* name;
        // The first row gives the length explicitly because the bytes contain zeros; built from
        // the literal alone the string would stop at the first of them.
        std::string before;  // sent once the hello has come
        int32_t result;
    } rows[] = {
        {"close-notify, then the close", std::string("\x15\x03\x03\x00\x02\x01\x00", 7), TOVA_E_HTTP_SSL_HANDSHAKE},
        {"the close alone", "", TOVA_E_HTTP_TCP_READ},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PlainServer server;
        const int32_t desc = TLSEntry(server.fPort, false);
        const int fd = server.Accept();
        EXPECT_EQ(THTTPStreamPool_ProxyConnect(&fPool, desc, fRequest), 0);
        ASSERT_EQ(THTTPStreamPool_StartSSL(&fPool, desc, 0), 0);
        EXPECT_EQ(THTTPStreamPool_IsHandshakeFinished(&fPool, desc), TOVA_E_IOSLEEP);
        // The hello is read before the hangup for a reason: on Linux, closing a socket with unread
        // bytes sends a reset instead of a plain end, and the second row would then not show what
        // it is meant to.
        EXPECT_FALSE(server.ReadSome(fd).empty()) << "the hello";
        server.Send(fd, r.before);
        server.Hangup(fd);
        EXPECT_EQ(Until([&] { return THTTPStreamPool_IsHandshakeFinished(&fPool, desc); }), r.result);
        THTTPStreamPool_Close(&fPool, desc);
    }
}

// While the handshake waits for the user's choice of a client certificate
// the entry's timer stands still; once chosen, the handshake's own time
// counts again, so that a server gone quiet then still runs it out.
TEST_F(TunnelTest, TheHandshakesTimerStandsStillWhileTheUserChooses)
{
    const TlsTestIdentity identity = MakeTlsTestIdentity("road first");
    ASSERT_EQ(SSL_AddClientIdentity(&fSSL, identity.fCert.data(), int32_t(identity.fCert.size()),
                                    identity.fKey.data(), int32_t(identity.fKey.size())),
              TOVA_E_OK);
    // The callback is a plain function pointer, so its lambda cannot capture and needs a static to
    // pass the TLS object out. It is cleared separately because a static keeps its value if the
    // test is run again in the same process.
    static TSSL* asking = nullptr;
    asking = nullptr;
    SSL_SetClientCertSelectProc(
        &fSSL,
        [](TSSL* ssl, int32_t, void*) -> int32_t {
            asking = ssl;
            return TOVA_E_WOULDBLOCK;  // the user chooses later
        },
        nullptr);
    TlsTestServer::Options options;
    options.fAskClientCert = true;
    options.fMaxVersion = 0x0303;  // TLS 1.2: the server's last flight comes after the client's certificate
    TlsTestServer server(options);
    ASSERT_EQ(SSL_AddTrustPaths(&fSSL, server.CertFile().c_str(), nullptr), TOVA_E_OK);
    const int32_t desc = TLSEntry(server.Port(), false);
    EXPECT_EQ(THTTPStreamPool_ProxyConnect(&fPool, desc, fRequest), 0);
    ASSERT_EQ(THTTPStreamPool_StartSSL(&fPool, desc, 0), 0);
    // IOSLEEP is the answer both while waiting for the server and while waiting for the user. Only
    // once the callback has set asking is it turned into success, so the wait ends exactly when
    // the choice is open.
    EXPECT_EQ(Until([&] {
                  const int32_t step = THTTPStreamPool_IsHandshakeFinished(&fPool, desc);
                  return step == TOVA_E_IOSLEEP && asking ? int32_t(TOVA_E_OK) : step;
              }),
              0);
    ASSERT_NE(asking, nullptr);
    int32_t kind;
    // The elapsed time with the timer already suspended. It must be the same after the clock has
    // gone on by 30 seconds, exactly and not roughly, though each read of the tick adds its
    // millisecond too.
    const int32_t before = THTTPStreamPool_TimerEvent(&fPool, desc, &kind);
    EXPECT_EQ(kind, TOVA_HTTP_STREAM_TMEV_CONNECT);
    TovaTestClock::Advance(30000);
    // What the HTTP stream's time-out check finds when the loop wakes.
    EXPECT_EQ(THTTPStreamPool_TimerEvent(&fPool, desc, &kind), before) << "half a minute of the user's time counted";
    EXPECT_EQ(THTTPStreamPool_IsHandshakeFinished(&fPool, desc), TOVA_E_IOSLEEP);

    TSSL_ClientCertSelect(asking, 0);
    const int32_t step = THTTPStreamPool_IsHandshakeFinished(&fPool, desc);
    // The server may have answered already, and then the handshake is over and there is no wait to
    // measure. Only when it is still under way must the next 30 seconds count on top of the
    // earlier time.
    if (step == TOVA_E_IOSLEEP) {
        // The server's answer has not come yet: its time counts.
        TovaTestClock::Advance(30000);
        EXPECT_GE(THTTPStreamPool_TimerEvent(&fPool, desc, &kind), before + 30000);
    }
    EXPECT_EQ(Until([&] { return THTTPStreamPool_IsHandshakeFinished(&fPool, desc); }), 0);
    EXPECT_EQ(server.ClientName(), "road first");
    THTTPStreamPool_Close(&fPool, desc);
}

// A socket layer put under the pool in place of its own: what it is asked
// to do, counted, and a write that takes at most seven bytes at a time.
struct CountingProcs {
    static inline int sWrites = 0;
    static inline int sReads = 0;
    static inline int sHandshakes = 0;
    static inline int sStarts = 0;
    static void Reset() { sWrites = sReads = sHandshakes = sStarts = 0; }
    // The pool's own procedures, to which the counting ones pass each call on. Table fills it in,
    // so that has to happen before any of them is called; Reset clears the counts only.
    static inline THTTPTCPStreamClass sOwn{};
    static int32_t Write(THTTPSocketSlot* slots, int32_t slot, const void* bytes, int32_t length)
    {
        ++sWrites;
        // Reports the bytes really written, which may be fewer than asked for, so the pool has to
        // keep the rest and call again.
        return sOwn.fWrite(slots, slot, bytes, length < 7 ? length : 7);
    }
    static int32_t Read(THTTPSocketSlot* slots, int32_t slot, void* buffer, int32_t length)
    {
        ++sReads;
        return sOwn.fRead(slots, slot, buffer, length);
    }
    static int32_t Handshake(THTTPSocketSlot* slots, int32_t slot)
    {
        ++sHandshakes;
        return sOwn.fHandshake(slots, slot);
    }
    static int32_t NewSSL(THTTPSocketSlot* slots, int32_t slot, uint32_t flags, const char* host, int32_t length,
                          int32_t port)
    {
        ++sStarts;
        return sOwn.fNewSSL(slots, slot, flags, host, length, port);
    }
    // The pool's own TLS table with the counted procedures; no user value,
    // so that the pool's socket slots serve it.
    static THTTPTCPStreamClass Table(const THTTPStreamPool& pool)
    {
        // Copied while the pool still has its own table. If pool.fSSLProcs held the counting
        // procedures already, sOwn.fWrite would be Write itself and the call would never end.
        sOwn = pool.fSSLProcs;
        THTTPTCPStreamClass table = pool.fSSLProcs;
        table.fUser = nullptr;
        table.fWrite = Write;
        table.fRead = Read;
        table.fHandshake = Handshake;
        table.fNewSSL = NewSSL;
        return table;
    }
};

TEST_F(TunnelTest, AReplacedTableCarriesTheTunnelAndTheHandshake)
{
    CountingProcs::Reset();
    const THTTPTCPStreamClass table = CountingProcs::Table(fPool);
    THTTPTCPStreamClass without_handshake = table;
    without_handshake.fHandshake = nullptr;
    EXPECT_FALSE(THTTPStreamPool_SetSSLProcs(&fPool, &without_handshake)) << "a TLS table must handshake";
    ASSERT_TRUE(THTTPStreamPool_SetSSLProcs(&fPool, &table));

    // The CONNECT request goes in pieces of seven bytes: each call sends one
    // and counts it in the stream's offset.
    TlsTestServer server(ServerOptions(true));
    ASSERT_EQ(SSL_AddTrustPaths(&fSSL, server.CertFile().c_str(), nullptr), TOVA_E_OK);
    const int32_t desc = TLSEntry(server.Port(), true);
    // The request is 55 bytes long. The first call sends 7, so the offset is 7 and 48 bytes
    // remain; WOULDBLOCK asks for another call without waiting for the server.
    EXPECT_EQ(THTTPStreamPool_ProxyConnect(&fPool, desc, fRequest), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(THTTPStreamPool_TunnelState(&fPool, desc), TOVA_HTTP_TUNNEL_SENDING);
    EXPECT_EQ(Entry(desc).fPStream->fBufOfs, 7);
    EXPECT_EQ(Entry(desc).fPStream->fBufLen, TString_Length(fRequest) - 7);
    EXPECT_EQ(Until([&] { return THTTPStreamPool_ProxyConnect(&fPool, desc, fRequest); }), 0);
    // Rounded up: 55 plus 6, divided by 7, gives 8, which is seven pieces of 7 bytes and a last
    // one of 6.
    const int pieces = (TString_Length(fRequest) + 6) / 7;
    EXPECT_EQ(CountingProcs::sWrites, pieces);
    EXPECT_EQ(Until([&] { return THTTPStreamPool_IsProxyConnected(&fPool, desc, nullptr, nullptr); }), 0);
    EXPECT_NE(server.ConnectHead().find("CONNECT localhost:443 HTTP/1.1\r\nHost: localhost:443"), std::string::npos);
    THTTPTCPStreamClass other = table;
    // The content is the same, so the refusal comes from the open stream alone. Its socket was set
    // up by the old table and has to be served by it to the end.
    EXPECT_FALSE(THTTPStreamPool_SetSSLProcs(&fPool, &other)) << "a stream of the table is open";

    EXPECT_EQ(THTTPStreamPool_StartSSL(&fPool, desc, 0), 0);
    EXPECT_EQ(Until([&] { return THTTPStreamPool_IsHandshakeFinished(&fPool, desc); }), 0);
    EXPECT_EQ(CountingProcs::sStarts, 1);
    EXPECT_GT(CountingProcs::sHandshakes, 0);
    EXPECT_EQ(Until([&] { return THTTPStreamPool_Write(&fPool, desc, "ping", 4); }), 4)
        << "the request goes through the table too, seven bytes at most";
    THTTPStreamPool_FinishWrite(&fPool, desc);
    char* data = nullptr;
    EXPECT_EQ(Until([&] { return THTTPStreamPool_Read(&fPool, desc, reinterpret_cast<void**>(&data), 4, 0); }), 4);
    EXPECT_EQ(std::string(data, 4), "ping");
    THTTPStreamPool_SetKeepAlive(&fPool, desc, tova_true, -1, -1);
    // Read left the four bytes in the buffer. They are consumed before the exchange ends, so that
    // the next entry on this connection does not find them in front of its own answer.
    THTTPStreamPool_SkipReadBuf(&fPool, desc, 4);
    THTTPStreamPool_FinishRead(&fPool, desc);
    THTTPStreamPool_Close(&fPool, desc);

    // A reused kept-alive connection is tunnelled and secured already: the
    // three steps answer at once, without a byte moved.
    const int32_t again = THTTPStreamPool_Open(&fPool);
    ASSERT_EQ(THTTPStreamPool_Connect(&fPool, again, &kLoopback, server.Port(), tova_false, tova_true, tova_true, fHost,
                                      443),
              0);
    // Counts from the first exchange are cleared so that the sum below shows only what the reuse
    // caused.
    CountingProcs::Reset();
    EXPECT_EQ(THTTPStreamPool_ProxyConnect(&fPool, again, fRequest), 0);
    EXPECT_EQ(THTTPStreamPool_IsProxyConnected(&fPool, again, nullptr, nullptr), 0);
    EXPECT_EQ(THTTPStreamPool_StartSSL(&fPool, again, 0), 0);
    EXPECT_EQ(THTTPStreamPool_IsHandshakeFinished(&fPool, again), 0);
    EXPECT_EQ(THTTPStreamPool_TunnelState(&fPool, again), TOVA_HTTP_TUNNEL_SECURED);
    EXPECT_EQ(CountingProcs::sWrites + CountingProcs::sReads + CountingProcs::sHandshakes + CountingProcs::sStarts, 0);
    THTTPStreamPool_Close(&fPool, again);
    THTTPStreamPool_CloseAll(&fPool);
    EXPECT_TRUE(THTTPStreamPool_SetSSLProcs(&fPool, &other)) << "no stream of the old table is open any more";
}

TEST_F(TunnelTest, ServerFaultsEndInAnErrorWithinTheirTime)
{
    for (const TlsTestFault& r : kTlsTestServerFaults) {
        SCOPED_TRACE(r.name);
        TlsTestServer server({r.mode});
        const int32_t desc = THTTPStreamPool_Open(&fPool);
        const int32_t attached =
            THTTPStreamPool_Connect(&fPool, desc, &kLoopback, server.Port(), tova_false, tova_true, tova_false, fHost, 443);
        EXPECT_TRUE(attached == 0 || attached == TOVA_E_IOSLEEP) << attached;
        // Not done through TLSEntry, which demands a connection, since a server that resets at
        // once may make the connect itself fail.
        const int32_t connected = Until([&] { return THTTPStreamPool_IsConnected(&fPool, desc); });
        if (connected != 0) {
            // A reset may come before the connection is seen made.
            EXPECT_EQ(r.mode, TlsTestServer::Mode::Reset);
            EXPECT_EQ(connected, TOVA_E_HTTP_TCP_CONNECT);
            THTTPStreamPool_Close(&fPool, desc);
            continue;
        }
        EXPECT_EQ(THTTPStreamPool_ProxyConnect(&fPool, desc, fRequest), 0);
        ASSERT_EQ(THTTPStreamPool_StartSSL(&fPool, desc, 0), 0);
        // If the time ran out Until would give back IOSLEEP, which is none of the errors accepted
        // below. A server fault that leaves the handshake hanging therefore fails the test.
        const int32_t result = Until([&] { return THTTPStreamPool_IsHandshakeFinished(&fPool, desc); }, 3000);
        // A reset may meet the hello being written or the answer being read.
        EXPECT_TRUE(result == TOVA_E_HTTP_TCP_READ || result == TOVA_E_HTTP_TCP_WRITE ||
                    result == TOVA_E_HTTP_SSL_HANDSHAKE)
            << result;
        THTTPStreamPool_Close(&fPool, desc);
    }
    // A proxy that never answers keeps the tunnel waiting: the entry's timer
    // runs, and the HTTP stream's time-out decides.
    PlainServer silent;
    const int32_t desc = TLSEntry(silent.fPort, true);
    silent.Accept();
    EXPECT_EQ(Until([&] { return THTTPStreamPool_ProxyConnect(&fPool, desc, fRequest); }), 0);
    // Until gives up after 200 ms and returns the last answer, so IOSLEEP here means that the pool
    // itself never ended the wait.
    EXPECT_EQ(Until([&] { return THTTPStreamPool_IsProxyConnected(&fPool, desc, nullptr, nullptr); }, 200),
              TOVA_E_IOSLEEP);
    int32_t kind;
    // Any value from 0 up shows a timer that runs, since -1 stands for none. Its kind is that of
    // the request, as the CONNECT has gone out and the answer is still due.
    EXPECT_GE(THTTPStreamPool_TimerEvent(&fPool, desc, &kind), 0);
    EXPECT_EQ(kind, TOVA_HTTP_STREAM_TMEV_REQ);
    THTTPStreamPool_Close(&fPool, desc);
}

}  // namespace
