// The HTTP net stream against a scripted server on 127.0.0.1: the request
// the protocol writes goes out as it stands, the response comes back into
// the read stream head and body, and the stream's states and errors follow
// what the exchange did.
#include "package/brek2/package/mail/tova_http_netstrm.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "kernel/tova/libtova/testing/tova_test_http.h"
#include "kernel/tova/libtova/testing/tova_test_tcp.h"
#include "tests/tova_http_test_peers.h"

using namespace tova2;

namespace {

class HTTPNetStreamTest : public HTTPStreamTest {
protected:
    void SetUp() override
    {
        // The base fixture supplies fClass, the HTTP class under the net stream class, and so has
        // to be set up first.
        HTTPStreamTest::SetUp();
        fListener = TovaTestTCP::Listen(&fPort);
        ASSERT_GE(fListener, 0);
        THMemStream_InitOps(&fOps);
        THTTPNetStream_InitClass(&fNetClass, &fClass);
        fStream = TNetStream_New(&fNetClass);
        ASSERT_TRUE(fStream);
        fWrite = THStream_NewMemory(&fOps, 16384);
        fRead = THStream_NewMemory(&fOps, 16384);
        ASSERT_TRUE(fWrite && fRead);
        // The net stream works on these two memory streams but does not take them over: the tests
        // fill and empty them directly, and TearDown deletes them itself.
        TNetStream_SetWriteStream(fStream, fWrite);
        TNetStream_SetReadStream(fStream, fRead);
        THTTPNetStream_SetRequestSettings(fStream, 2, 1, 0, tova_false);
    }
    void TearDown() override
    {
        // The net stream goes before the two streams it was given, so it never holds a deleted
        // one.
        TNetStream_Delete(fStream);
        THStream_Delete(fWrite);
        THStream_Delete(fRead);
        if (fServer >= 0)
            close(fServer);
        close(fListener);
        HTTPStreamTest::TearDown();
    }
    std::string Address(const char* path) { return "http://127.0.0.1:" + std::to_string(fPort) + path; }
    void Write(const std::string& bytes, THStream to = tova_handle_nil)
    {
        int32_t written = 0;
        THStream_Write(to ? to : fWrite, bytes.data(), int32_t(bytes.size()), tova_false, &written);
        // A short write is possible when the stream has too little room, and it would make the
        // later comparisons meaningless, so it fails the test here.
        ASSERT_EQ(written, int32_t(bytes.size()));
    }
    std::string ReadAll(THStream from)
    {
        std::string text;
        char buffer[512];
        int32_t n = 0;
        // Reading stops at the first empty read, which means nothing is there now, not that the
        // response has ended.
        do {
            THStream_Read(from, buffer, sizeof buffer, &n);
            text.append(buffer, size_t(n));
        } while (n > 0);
        return text;
    }
    // Steps the net stream until `done` holds or it fails; the last answer.
    template <typename Done>
    int32_t Drive(Done done, std::string* drained = nullptr)
    {
        int32_t result = 0;
        for (int i = 0; i < 20000 && !done(); ++i) {
            int32_t wait = 0;
            result = TNetStream_Progress(fStream, &wait);
            // These answers end the loop at once and reach the caller. Others, such as idle or
            // again, lead to another step, and running out of steps is left for the caller to
            // notice by the state.
            if (result == TOVA_PROGRESS_ERROR || result == TOVA_E_GENERIC || result == TOVA_E_NOMEM)
                return result;
            // Emptying the read stream after each step makes room for more, which a response
            // larger than that stream needs in order to finish.
            if (drained)
                *drained += ReadAll(fRead);
            if (result == TOVA_E_IOSLEEP)
                usleep(200);
        }
        return result;
    }
    // Sends what the write stream holds; the request the server got.
    std::string Exchange(const std::string& request)
    {
        EXPECT_EQ(THTTPNetStream_SetURL(fStream, URL(Address("/send.cgi").c_str())), TOVA_E_OK);
        EXPECT_EQ(TNetStream_Connect(fStream), TOVA_E_OK);
        EXPECT_EQ(TNetStream_StartWrite(fStream), TOVA_E_OK);
        // The bytes are put in after StartWrite and before the first step, so the stream finds the
        // request waiting when it is driven.
        Write(request);
        Drive([&] { return TNetStream_WriteState(fStream) == TOVA_NETSTREAM_DONE; });
        EXPECT_EQ(TNetStream_WriteState(fStream), TOVA_NETSTREAM_DONE);
        // Accepting this late works because the system completes the connection on the listening
        // socket and buffers the request. That holds for requests small enough for the socket
        // buffers, as the ones here are.
        fServer = TovaTestTCP::Accept(fListener, 2000);
        EXPECT_GE(fServer, 0);
        std::string got;
        char buffer[4096];
        while (fServer >= 0 && TovaTestHTTP::RequestLength(got) == 0) {
            const ssize_t n = recv(fServer, buffer, sizeof buffer, 0);
            // A closed or failed connection ends the loop with what has come so far, and the
            // caller's comparison shows the gap.
            if (n <= 0)
                break;
            got.append(buffer, size_t(n));
        }
        return got;
    }
    void Answer(const std::string& response)
    {
        ASSERT_EQ(send(fServer, response.data(), response.size(), 0), ssize_t(response.size()));
        // Closing just the sending side tells the client that no more will come, while the
        // descriptor stays open for TearDown to close.
        shutdown(fServer, SHUT_WR);
    }

    THStreamOps fOps{};
    TNetStreamClass fNetClass{};
    TNetStream fStream = tova_handle_nil;
    THStream fWrite = tova_handle_nil;
    THStream fRead = tova_handle_nil;
    int fListener = -1;
    int fServer = -1;
    uint16_t fPort = 0;
};

TEST_F(HTTPNetStreamTest, APostGoesOutAsWrittenAndTheResponseComesBackWhole)
{
    const std::string head = "POST " + Address("/send.cgi") +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: ua\r\n"
                             "Content-Type: application/x-www-form-urlencoded;charset=Shift_JIS\r\n"
                             "Content-Length: 13\r\nX-Keywords: k\r\n\r\n";
    // The body is 13 bytes, 5 for "X-S=s", 1 for the ampersand and 7 for "BODY=ab", and has to
    // agree with the Content-Length written by hand in the head.
    const std::string request = head + "X-S=s&BODY=ab";
    EXPECT_EQ(Exchange(request), request);
    const std::string response = "HTTP/1.1 252 OK\r\nContent-Length: 4\r\nX-QVR:  http://next/  \r\n\r\nbody";
    Answer(response);
    EXPECT_EQ(TNetStream_StartRead(fStream), TOVA_E_OK);
    // A write cannot begin while a read is going on. The call answers "again" and leaves the
    // finished write state as it was; after EndWrite and EndRead at the end of the test it
    // succeeds.
    EXPECT_EQ(TNetStream_StartWrite(fStream), TOVA_PROGRESS_AGAIN) << "reading is under way";
    EXPECT_EQ(TNetStream_WriteState(fStream), TOVA_NETSTREAM_DONE);
    std::string got;
    Drive([&] { return TNetStream_ReadState(fStream) == TOVA_NETSTREAM_DONE; }, &got);
    // The last read picks up anything still in the stream when the done state ended the loop. The
    // head is compared byte for byte, blanks around the X-QVR value included.
    got += ReadAll(fRead);
    EXPECT_EQ(TNetStream_ReadState(fStream), TOVA_NETSTREAM_DONE);
    EXPECT_EQ(got, response);
    EXPECT_EQ(THTTPNetStream_StatusCode(fStream), 252);
    EXPECT_TRUE(THTTPNetStream_IsHeaderReceived(fStream));

    char value[6] = {};
    int32_t length = 5;
    ASSERT_TRUE(THTTPNetStream_GetHeader(fStream, "x-qvr", value, &length));
    EXPECT_EQ(length, 12);
    EXPECT_EQ(std::string(value), "http:");
    length = 0;
    // A null buffer with length 0 asks for the size alone, here 1 for the value "4".
    EXPECT_TRUE(THTTPNetStream_GetHeader(fStream, "Content-Length", nullptr, &length));
    EXPECT_EQ(length, 1);
    EXPECT_FALSE(THTTPNetStream_GetHeader(fStream, "QVR", nullptr, &length)) << "only at a line's start";

    EXPECT_EQ(TNetStream_EndWrite(fStream), TOVA_E_OK);
    EXPECT_EQ(TNetStream_EndRead(fStream), TOVA_E_OK);
    EXPECT_EQ(TNetStream_StartWrite(fStream), TOVA_E_OK);
}

TEST_F(HTTPNetStreamTest, AHeadWithoutALengthSendsNoBody)
{
    const std::string head = "GET " + Address("/e_mes.cgi?REQ=AUTO&ATT=ALL") +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: \r\nX-EID: 00000\r\n\r\n";
    // With no Content-Length the request ends at the blank line, so the text after it does not
    // reach the server even though it stands in the write stream.
    EXPECT_EQ(Exchange(head + "never sent"), head);
}

TEST_F(HTTPNetStreamTest, AHeadLongerThanTheReadStreamsRoomComesOverSeveralSteps)
{
    // The roomy stream from SetUp is exchanged before anything is connected. The new one takes its
    // place in fRead, so TearDown deletes it.
    THStream_Delete(fRead);
    fRead = THStream_NewMemory(&fOps, 64);
    ASSERT_TRUE(fRead);
    TNetStream_SetReadStream(fStream, fRead);
    const std::string head = "GET " + Address("/a") + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    EXPECT_EQ(Exchange(head), head);
    std::string response = "HTTP/1.1 200 OK\r\n";
    // Each line is 34 bytes, so ten of them make 340, more than five times the 64 the read stream
    // holds.
    for (int i = 0; i < 10; ++i)
        response += "X-Line-" + std::to_string(i) + ": some value of the line\r\n";
    response += "Content-Length: 200\r\n\r\n" + std::string(200, 'b');
    Answer(response);
    EXPECT_EQ(TNetStream_StartRead(fStream), TOVA_E_OK);
    std::string got;
    // The read stream is drained on each step; left full, it would have no room for the rest of
    // the head.
    Drive([&] { return TNetStream_ReadState(fStream) == TOVA_NETSTREAM_DONE; }, &got);
    got += ReadAll(fRead);
    EXPECT_EQ(got, response);
}

TEST_F(HTTPNetStreamTest, AServerAnsweringBeforeTheBodyFailsTheExchange)
{
    EXPECT_EQ(THTTPNetStream_SetURL(fStream, URL(Address("/send.cgi").c_str())), TOVA_E_OK);
    EXPECT_EQ(TNetStream_Connect(fStream), TOVA_E_OK);
    EXPECT_EQ(TNetStream_StartWrite(fStream), TOVA_E_OK);
    // The head promises 100 bytes and 10 are there, so the write cannot finish and the server gets
    // its chance to answer first.
    Write("POST " + Address("/send.cgi") + " HTTP/1.1\r\nContent-Length: 100\r\n\r\n0123456789");
    // The head goes out; the body waits for bytes that never come.
    Drive([&] { return TNetStream_ReadState(fStream) != TOVA_NETSTREAM_IDLE; });
    fServer = TovaTestTCP::Accept(fListener, 2000);
    ASSERT_GE(fServer, 0);
    const std::string early = "HTTP/1.1 500 Busy\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(send(fServer, early.data(), early.size(), 0), ssize_t(early.size()));
    close(fServer);
    fServer = -1;
    int32_t written = 0;
    // These 90 bytes make up the promised 100. The exchange therefore fails because of the early
    // answer and not for want of a body.
    THStream_Write(fWrite, std::string(90, 'x').data(), 90, tova_false, &written);
    const int32_t result = Drive([&] { return TNetStream_WriteState(fStream) == TOVA_NETSTREAM_DONE; });
    EXPECT_EQ(result, TOVA_PROGRESS_ERROR);
    EXPECT_EQ(TNetStream_Error(fStream), TOVA_E_GENERIC);
    EXPECT_NE(TovaDebugText().find("The server responds too early???"), std::string::npos) << TovaDebugText();
    EXPECT_NE(TNetStream_Status(fStream) & TOVA_NETSTREAM_STATUS_ERROR, 0u);
    // After the error the stream refuses a new address as busy. Disconnect clears the status and
    // returns it to unconnected, and then the same call succeeds.
    EXPECT_EQ(THTTPNetStream_SetURL(fStream, URL(Address("/x").c_str())), TOVA_MAIL_E_BUSY);
    TNetStream_Disconnect(fStream);
    EXPECT_EQ(TNetStream_Status(fStream), 0u);
    EXPECT_EQ(TNetStream_ConnectionState(fStream), TOVA_NETSTREAM_UNCONNECTED);
    EXPECT_EQ(THTTPNetStream_SetURL(fStream, URL(Address("/x").c_str())), TOVA_E_OK);
}

TEST_F(HTTPNetStreamTest, ANewStreamWaitsIdleAndAStreamWithoutAnHTTPClassCannotConnect)
{
    int32_t wait = 0;
    EXPECT_EQ(TNetStream_Progress(fStream, &wait), TOVA_PROGRESS_IDLE);
    EXPECT_EQ(wait, TOVA_MAIL_WAIT_EVENT);
    // Before any exchange there is no status, reported as -1, and no address.
    EXPECT_EQ(THTTPNetStream_StatusCode(fStream), -1);
    EXPECT_EQ(THTTPNetStream_URL(fStream), tova_handle_nil);

    TNetStreamClass bare{};
    THTTPNetStream_InitClass(&bare, nullptr);
    // A missing HTTP class does not stop the stream from being made; it is found out at Connect,
    // and the stream still has to be deleted.
    const TNetStream stream = TNetStream_New(&bare);
    ASSERT_TRUE(stream);
    EXPECT_EQ(TNetStream_Connect(stream), TOVA_E_GENERIC);
    TNetStream_Delete(stream);
}

}  // namespace

namespace {

class NetStreamMemoryTest : public HTTPNetStreamTest {};

TEST_F(NetStreamMemoryTest, ShortOfMemoryAStreamIsNotMadeOrNotConnectedAndLeavesNothing)
{
    // The body reports whether it got through: false when an allocation failed on the way, true
    // once the stream is made and connected. It deletes what it made on each path, so nothing it
    // created outlives a run.
    Tova2FailEachAllocation(
        [&] {
            const TNetStream stream = TNetStream_New(&fNetClass);
            if (!stream)
                return false;
            const int32_t connected = TNetStream_Connect(stream);
            EXPECT_TRUE(connected == TOVA_E_OK || connected == TOVA_E_NOMEM) << connected;
            // A connect that ran out of memory has to leave the stream unconnected, not half open,
            // and the stream must still be deletable afterwards.
            EXPECT_EQ(TNetStream_ConnectionState(stream),
                      connected == TOVA_E_OK ? TOVA_NETSTREAM_OPEN : TOVA_NETSTREAM_UNCONNECTED);
            TNetStream_Delete(stream);
            return connected == TOVA_E_OK;
        },
        [] {});
}

}  // namespace
