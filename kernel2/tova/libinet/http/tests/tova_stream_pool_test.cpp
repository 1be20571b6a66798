// The pool over peers that connect at once and never answer: entries,
// connection records, their reuse by peer and their recycling.
#include <cstring>
#include <string>
#include <vector>

#include "tests/tova_http_test_peers.h"

using namespace tova2;
using namespace tova2::http;

namespace {

std::vector<int32_t> gOpen;
// SetUp clears the two lists but not this counter, so socket numbers run on from one test to the
// next.
int32_t gNextSocket = 10;
std::vector<int32_t> gClosed;

int32_t FakeOpen()
{
    gOpen.push_back(gNextSocket);
    return gNextSocket++;
}
int32_t FakeClose(int32_t socket)
{
    gClosed.push_back(socket);
    return 0;
}
int32_t FakeIsConnected(int32_t) { return 1; }
// Connecting reports "in progress" and FakeIsConnected then says yes, so a connection counts as
// made the first time it is asked about.
int32_t FakeConnect(int32_t, const TPeerAddress*, int32_t) { return TOVA_E_WOULDBLOCK; }
// No data ever arrives; tests that need an answer replace fRead after SetUp.
int32_t FakeRead(int32_t, void*, int32_t) { return TOVA_E_IOSLEEP; }
int32_t FakeWrite(int32_t, const void*, int32_t length) { return length; }
int32_t FakeCanReadWrite(int32_t, int32_t) { return 0; }

// Builds 10.0.0.last. The value-initialisation zeroes the remaining bytes, so two calls with the
// same number describe the same peer.
TPeerAddress Peer(uint8_t last)
{
    TPeerAddress a{};
    a.fKind = 4;
    a.fAddress[0] = 10;
    a.fAddress[3] = last;
    return a;
}

class StreamPoolTest : public HTTPStreamTest {
protected:
    void SetUp() override
    {
        // The base class has to run first: it initialises fClass, whose pool is borrowed here and
        // given the fake peers.
        HTTPStreamTest::SetUp();
        gOpen.clear();
        gClosed.clear();
        fPool = &fClass.fPool;
        fPool->fPeers = {FakeOpen, FakeClose, FakeIsConnected, FakeConnect, FakeRead, FakeWrite, FakeCanReadWrite};
    }
    // An entry bound to a connection to peer `last`, port 80.
    int32_t Bind(uint8_t last, int32_t* out_result = nullptr)
    {
        const int32_t desc = THTTPStreamPool_Open(fPool);
        EXPECT_GE(desc, 0);
        const TPeerAddress peer = Peer(last);
        const int32_t r = THTTPStreamPool_Connect(fPool, desc, &peer, 80, 0, 0, 0, 0, tova_handle_nil, 80);
        // A caller that passes out_result expects something other than success and checks it
        // itself; the descriptor is returned either way and still has to be closed.
        if (out_result)
            *out_result = r;
        else
            EXPECT_EQ(r, TOVA_E_OK);
        return desc;
    }
    // Gives the entry back with its connection kept alive.
    void Release(int32_t desc)
    {
        // Keep-alive must be set before the close, because closing is the moment the connection is
        // either kept or dropped.
        THTTPStreamPool_SetKeepAlive(fPool, desc, tova_true, -1, -1);
        THTTPStreamPool_Close(fPool, desc);
    }

    THTTPStreamPool* fPool = nullptr;
};

TEST_F(StreamPoolTest, SixteenEntriesAtMost)
{
    // Descriptors are handed out from 0 upwards, and the one freed below is the next one given.
    for (int32_t i = 0; i < TOVA_HTTP_STREAM_MAX_ENTRIES; ++i)
        EXPECT_EQ(THTTPStreamPool_Open(fPool), i);
    EXPECT_EQ(THTTPStreamPool_Open(fPool), TOVA_E_IOSLEEP);
    THTTPStreamPool_Close(fPool, 5);
    EXPECT_EQ(THTTPStreamPool_Open(fPool), 5);
}

TEST_F(StreamPoolTest, ConnectionsAreReusedByPeerAndRecycled)
{
    const int32_t a = Bind(1);
    Release(a);
    // Peer 1 again: the count of opened sockets stays at one, which shows that the released
    // connection was taken up instead of a new one.
    const int32_t again = Bind(1);
    EXPECT_EQ(gOpen.size(), 1u) << "the idle connection to the same peer";
    const int32_t b = Bind(2), c = Bind(3), d = Bind(4);
    EXPECT_EQ(gOpen.size(), 4u);
    // All four busy: the fifth waits.
    int32_t r = 0;
    const int32_t e = Bind(5, &r);
    EXPECT_EQ(r, TOVA_E_WOULDBLOCK);
    // An idle kept-alive connection to another peer is closed for it.
    Release(b);
    // This entry got a descriptor but no connection. It is given back before peer 5 is tried
    // again.
    THTTPStreamPool_Close(fPool, e);
    const int32_t f = Bind(5);
    // Sockets count from 10: peer 1 has 10 and peer 2 has 11, so the one closed to make room is
    // the idle connection released by b.
    EXPECT_EQ(gClosed, std::vector<int32_t>{11});
    EXPECT_EQ(gOpen.size(), 5u);
    for (int32_t desc : {again, c, d, f})
        THTTPStreamPool_Close(fPool, desc);
    // Socket 11 was closed earlier, and c, d and f close theirs now, which makes four. Socket 10
    // stays open because Release marked it kept alive before it was reused.
    EXPECT_EQ(gClosed.size(), 4u) << "the kept-alive one stays; the others close with their entries";
}

TEST_F(StreamPoolTest, KeepAliveTimeOutIsCappedAndCounted)
{
    fPool->fKeepAliveCap = 120000;
    const int32_t desc = Bind(1);
    // Asks for 299500 ms, which is above the cap of 120000, so the cap is what gets stored.
    THTTPStreamPool_SetKeepAlive(fPool, desc, tova_true, 300 * 1000 - 500, 3);
    EXPECT_EQ(THTTPStreamPool_Connection(fPool, desc)->fKeepAliveTimeout, 120000);
    THTTPStreamPool_Close(fPool, desc);
    EXPECT_EQ(THTTPStreamPool_KeepAliveTimeout(fPool), 120000);
    // 20000 ms of the 120000 pass, leaving 100000; the second step of 100001 goes one millisecond
    // past the end.
    TovaTestClock::Advance(20000);
    EXPECT_EQ(THTTPStreamPool_KeepAliveTimeout(fPool), 100000);
    TovaTestClock::Advance(100001);
    EXPECT_EQ(THTTPStreamPool_KeepAliveTimeout(fPool), 0x7FFFFFFF) << "expired and closed";
    EXPECT_EQ(gClosed.size(), 1u);
}

std::vector<int32_t> gEvents;
void KeepEvent(void*, int32_t, const THTTPStreamPoolEntry*, int32_t event) { gEvents.push_back(event); }
// Each call answers from the start of the text again. The terminating nul is left out, so a large
// enough buffer receives 19 bytes.
int32_t AnswerRead(int32_t, void* buffer, int32_t size)
{
    static const char kAnswer[] = "HTTP/1.0 200 OK\r\n\r\n";
    const int32_t n = size < int32_t(sizeof kAnswer - 1) ? size : int32_t(sizeof kAnswer - 1);
    std::memcpy(buffer, kAnswer, size_t(n));
    return n;
}

TEST_F(StreamPoolTest, AnExchangeGivesItsEventsInOrder)
{
    gEvents.clear();
    fPool->fEvent = KeepEvent;
    // Only the read peer changes; SetUp installs the silent one again for the next test.
    fPool->fPeers.fRead = AnswerRead;
    const int32_t desc = Bind(1);
    EXPECT_EQ(THTTPStreamPool_IsConnected(fPool, desc), TOVA_E_OK);
    EXPECT_EQ(THTTPStreamPool_Write(fPool, desc, "GET", 3), 3);
    THTTPStreamPool_FinishWrite(fPool, desc);
    uint8_t* p = nullptr;
    EXPECT_EQ(THTTPStreamPool_Read(fPool, desc, &p, 64, 0), 19);
    // Skips the whole 19-byte answer, so no unread bytes are left when reading is finished.
    THTTPStreamPool_SkipReadBuf(fPool, desc, 19);
    THTTPStreamPool_FinishRead(fPool, desc);
    THTTPStreamPool_SetKeepAlive(fPool, desc, tova_false, -1, -1);
    THTTPStreamPool_Close(fPool, desc);
    // Compares the complete sequence, so an extra, missing or reordered event fails the test.
    EXPECT_EQ(gEvents, (std::vector<int32_t>{0, 4, 6, 2, 7, 3, 15, 16, 17, 18, 8, 1, 5}));
}

// Streams over the pool: four connect, the others wait for a connection
// (-3 in state 6) and the seventeenth for an entry (-3 in state 5).
TEST_F(StreamPoolTest, StreamsWaitForConnectionsAndEntries)
{
    std::vector<THTTPStream*> streams;
    std::vector<TURLString> urls;
    for (int i = 1; i <= 17; ++i) {
        THTTPStream* s = HTTPStream_New(&fClass);
        ASSERT_NE(s, nullptr);
        streams.push_back(s);
        const std::string url = "http://10.0.0." + std::to_string(i) + "/";
        ASSERT_EQ(THTTPStream_CreateSimpleRequest(s, TOVA_HTTP_METHOD_GET, URL(url.c_str()), nullptr,
                                                  TOVA_HTTP_VERSION_1_1, 0, 0, 0),
                  TOVA_E_OK);
        // r starts as "would block" to enter the loop, which then steps the stream until it
        // succeeds or sleeps. The limit of 20 steps keeps a stuck stream from hanging the test.
        int32_t wait = 0, r = TOVA_E_WOULDBLOCK;
        for (int step = 0; step < 20 && r != TOVA_E_OK && r != TOVA_E_IOSLEEP; ++step)
            r = THTTPStream_SendRequest(s, &wait);
        const int32_t state = THTTPStream_GetState(s);
        if (i <= 4) {
            EXPECT_EQ(r, TOVA_E_OK) << i;
            EXPECT_EQ(state, TOVA_HTTP_STREAM_ST_RSP_HEADER_WAITING) << i;
        } else {
            EXPECT_EQ(r, TOVA_E_IOSLEEP) << i;
            // Both groups return the same code, so the state tells them apart: streams 5 to 16
            // hold an entry but no connection, and stream 17 has no entry.
            EXPECT_EQ(state, i <= 16 ? TOVA_HTTP_STREAM_ST_REQ_CONNECT : TOVA_HTTP_STREAM_ST_REQ_OPEN) << i;
        }
    }
    // One stream done: its connection goes, and a waiting stream takes the record.
    THTTPStream_Close(streams[0]);
    // streams[4] is the fifth stream, the first that had to wait for a connection.
    int32_t wait = 0, r = TOVA_E_WOULDBLOCK;
    for (int step = 0; step < 20 && r != TOVA_E_OK && r != TOVA_E_IOSLEEP; ++step)
        r = THTTPStream_SendRequest(streams[4], &wait);
    EXPECT_EQ(r, TOVA_E_OK);
    for (THTTPStream* s : streams)
        THTTPStream_Delete(s);
}

TEST_F(StreamPoolTest, OutOfRangeDescriptorsAreReported)
{
    TovaExpectAsserts asserts;
    const TPeerAddress peer = Peer(1);
    // Valid descriptors are 0 to 15, so 16 and -1 lie just outside each end. Both calls must
    // return an error and raise one assert.
    EXPECT_EQ(THTTPStreamPool_Connect(fPool, 16, &peer, 80, 0, 0, 0, 0, tova_handle_nil, 80), TOVA_E_GENERIC);
    EXPECT_EQ(THTTPStreamPool_Write(fPool, -1, "x", 1), TOVA_E_GENERIC);
    EXPECT_EQ(asserts.Count(), 2u);
}

}  // namespace

namespace {

// Fills whatever room it is given with the letters of the alphabet in turn.
int32_t gLetter = 0;
// gLetter carries on across calls, so byte n of the whole stream is 'a' + n % 26 and a test can
// tell from a letter where in the stream it came from.
int32_t LetterRead(int32_t, void* buffer, int32_t size)
{
    for (int32_t i = 0; i < size; ++i)
        static_cast<uint8_t*>(buffer)[i] = uint8_t('a' + gLetter++ % 26);
    return size;
}

TEST_F(StreamPoolTest, ASmallBufferMovesItsUnreadBytesForward)
{
    // With 1024 bytes read, skipping 1008 leaves 16 unread and they stay where they are; skipping
    // 1009 leaves 15 and they move to the front.
    struct Case {
        int32_t fSkip;
        int32_t fOffsetAfter;  // where the unread bytes begin
    } cases[] = {{1008, 1008}, {1009, 0}};
    for (const Case& c : cases) {
        HTTPStream_SetRules(&fClass, kHTTPRules_SmallBuffers);
        fPool->fPeers.fRead = LetterRead;
        // Restarted for each case so that the expected letters depend on fSkip alone.
        gLetter = 0;
        const int32_t desc = Bind(1);
        ASSERT_EQ(THTTPStreamPool_IsConnected(fPool, desc), TOVA_E_OK);
        uint8_t* p = nullptr;
        EXPECT_EQ(THTTPStreamPool_Read(fPool, desc, &p, 4096, 0), 1024) << "at most the buffer";
        THTTPStreamPool_SkipReadBuf(fPool, desc, c.fSkip);
        THTTPTCPStream* s = THTTPStreamPool_Connection(fPool, desc);
        EXPECT_EQ(s->fBufOfs, c.fOffsetAfter) << c.fSkip;
        EXPECT_EQ(s->fBufLen, 1024 - c.fSkip);
        // For a skip of 1008 this is 'a' + 20, which is 'u'; for 1009 it is 'v'.
        EXPECT_EQ(s->fBuf[s->fBufOfs], uint8_t('a' + c.fSkip % 26)) << "the unread bytes kept";
        // A read that needs more finds the room the moved bytes left.
        EXPECT_EQ(THTTPStreamPool_Read(fPool, desc, &p, 4096, kPoolRead_FromSocket), 1024);
        // The 16 or 15 unread bytes now lead the buffer, and 1008 or 1009 new ones fill it to
        // 1024.
        EXPECT_EQ(s->fBufOfs, 0);
        EXPECT_EQ(p[0], uint8_t('a' + c.fSkip % 26));
        // The last byte is number fSkip + 1023 of the stream: 2031 % 26 is 3, so 'd' in the first
        // case.
        EXPECT_EQ(p[1023], uint8_t('a' + (c.fSkip + 1023) % 26));
        THTTPStreamPool_SkipReadBuf(fPool, desc, 1024);
        THTTPStreamPool_Close(fPool, desc);
        THTTPStreamPool_CloseAll(fPool);
    }
}

}  // namespace
