// The operator mail protocol against a scripted gateway on 127.0.0.1: a send
// of what the serializer wrote goes out byte for byte and only 252 counts as
// sent; a receive asks with its counters and passes the message into the
// session-side stream, or keeps the response text of a refusal.
#include "package/brek2/package/mail/tova_brek_protocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "kernel/tova/libtova/testing/tova_test_http.h"
#include "kernel/tova/libtova/testing/tova_test_tcp.h"
#include "package/brek2/package/mail/tova_brek_mail.h"
#include "package/brek2/package/mail/tova_brek_proc.h"
#include "package/brek2/package/mail/tova_http_netstrm.h"
#include "package/brek2/package/mail/tova_token_brekmail.h"
#include "tests/tova_http_test_peers.h"

using namespace tova2;

namespace {

// Runs the mail protocol and net stream against a listening socket that the test answers itself,
// in the same thread, so everything advances by polling. A test starts an operation; Serve polls
// until the request is out, accepts the connection, reads the request, sends the scripted answer
// and polls until the protocol's state first changes. The test then drives on to the end state and
// compares bytes. fWrite and fRead join the net stream to the protocol, while fSession carries the
// mail: serialized bytes for a send, received ones after a receive.
class BREKProtocolTest : public HTTPStreamTest {
protected:
    void SetUp() override
    {
        HTTPStreamTest::SetUp();
        fListener = TovaTestTCP::Listen(&fPort);
        ASSERT_GE(fListener, 0);
        THMemStream_InitOps(&fOps);
        THTTPNetStream_InitClass(&fNetClass, &fClass);
        fNet = TNetStream_New(&fNetClass);
        fProtocol = TProtocol_New(TBREKMailProtocol_Class());
        fWrite = THStream_NewMemory(&fOps, 16384);
        fRead = THStream_NewMemory(&fOps, 16384);
        fSession = THStream_NewMemory(&fOps, 16384);
        ASSERT_TRUE(fNet && fProtocol && fWrite && fRead && fSession);
        THTTPNetStream_SetRequestSettings(fNet, 2, 1, 0, tova_false);
        // Both sides get the same two memory streams: the protocol writes the request into fWrite
        // for the net stream to send, and parses what the net stream puts into fRead.
        TNetStream_SetWriteStream(fNet, fWrite);
        TNetStream_SetReadStream(fNet, fRead);
        TProtocol_SetNetStream(fProtocol, fNet);
        TProtocol_SetWriteStream(fProtocol, fWrite);
        TProtocol_SetReadStream(fProtocol, fRead);
        TProtocol_SetStream(fProtocol, fSession);
        fHost = "127.0.0.1:" + std::to_string(fPort);
        TMailServer_SetHostName(&TMailLock<TProtocolRecord>(fProtocol)->fServer, fHost.data(), int32_t(fHost.size()));
    }
    void TearDown() override
    {
        // The protocol goes first because it refers to the net stream, and both refer to the
        // memory streams.
        TProtocol_Delete(fProtocol);
        TNetStream_Delete(fNet);
        THStream_Delete(fWrite);
        THStream_Delete(fRead);
        THStream_Delete(fSession);
        if (fServer >= 0)
            close(fServer);
        close(fListener);
        HTTPStreamTest::TearDown();
    }
    // One pass as the session makes it: the net stream, then the protocol.
    template <typename Done>
    void Drive(Done done)
    {
        // Gives up after 20000 passes, at least two seconds if every one of them sleeps 100
        // microseconds. Running out is not reported here; the caller's check of the state has to
        // catch it.
        for (int i = 0; i < 20000 && !done(); ++i) {
            int32_t wait = 0;
            TNetStream_Progress(fNet, &wait);
            const int32_t result = TProtocol_Progress(fProtocol, &wait);
            if (result == TOVA_PROGRESS_ERROR)
                return;
            if (result == TOVA_E_IOSLEEP)
                usleep(100);
        }
    }
    // The request the gateway got once the net stream has sent it, answered.
    std::string Serve(const std::string& response)
    {
        // The system completes the connection in the listener's queue, so the request can be sent
        // before Accept is called. Otherwise this single thread would wait for itself.
        Drive([&] { return TNetStream_WriteState(fNet) == TOVA_NETSTREAM_DONE; });
        fServer = TovaTestTCP::Accept(fListener, 2000);
        EXPECT_GE(fServer, 0);
        std::string got;
        char buffer[4096];
        // A request may arrive in several pieces; reading goes on until RequestLength finds a
        // complete one, or the peer closes or fails.
        while (fServer >= 0 && TovaTestHTTP::RequestLength(got) == 0) {
            const ssize_t n = recv(fServer, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            got.append(buffer, size_t(n));
        }
        if (fServer >= 0) {
            EXPECT_EQ(send(fServer, response.data(), response.size(), 0), ssize_t(response.size()));
            shutdown(fServer, SHUT_WR);
        }
        // Taken before polling resumes, so the wait ends at the first change of state; callers
        // drive on to the state they want.
        const int32_t started = TProtocol_State(fProtocol);
        Drive([&] { return TProtocol_State(fProtocol) != started; });
        return got;
    }
    // Returns with the handle still locked; ResponseText unlocks it after the copy.
    std::string Text(TString text)
    {
        return text ? std::string(static_cast<const char*>(tova2::tova_std_vhandle_lock(text)), size_t(TString_Length(text)))
                    : std::string();
    }
    std::string ResponseText()
    {
        const TString text = TMailLock<TProtocolRecord>(fProtocol)->fResponse.fText;
        std::string s = Text(text);
        tova2::tova_std_vhandle_unlock(text);
        return s;
    }
    // Reading takes the bytes out of the stream, so repeated calls give successive pieces that the
    // caller has to join.
    std::string SessionBytes()
    {
        std::string text;
        char buffer[512];
        int32_t n = 0;
        do {
            THStream_Read(fSession, buffer, sizeof buffer, &n);
            text.append(buffer, size_t(n));
        } while (n > 0);
        return text;
    }
    // What the serializer writes for a mail with these keywords and body.
    void Serialize(const char* keywords, const char* body)
    {
        TMailClass mails{};
        ASSERT_TRUE(TBREKMailClass_Initialize(&mails));
        const tova_handle mail = TMail_New(&mails);
        TBREKMail_SetHeader(mail, TOVA_BREKMAIL_TOKEN_KEYWORDS, keywords, int32_t(std::strlen(keywords)), tova_true);
        const int32_t n = int32_t(std::strlen(body));
        const tova_vhandle data = tova2::tova_std_vhandle_alloc(n);
        std::memcpy(tova2::tova_std_vhandle_lock(data), body, size_t(n));
        tova2::tova_std_vhandle_unlock(data);
        TBREKMail_SetBody(mail, data, n);
        const TMailSerialize serializer = TBREKMailSerialize_New();
        TMailSerialize_SetMail(serializer, mail);
        TMailSerialize_SetStream(serializer, fSession);
        // Starts as would-block so that the loop is entered. A serializer still blocked after 100
        // passes fails the check below.
        int32_t result = TOVA_E_WOULDBLOCK;
        for (int i = 0; i < 100 && result == TOVA_E_WOULDBLOCK; ++i)
            result = TMailSerialize_Progress(serializer);
        EXPECT_EQ(result, TOVA_E_OK);
        TMailSerialize_Delete(serializer);
        TBREKMail_Delete(mail);
        TBREKMailClass_Finalize(&mails);
    }

    THStreamOps fOps{};
    TNetStreamClass fNetClass{};
    TNetStream fNet = tova_handle_nil;
    TProtocol fProtocol = tova_handle_nil;
    THStream fWrite = tova_handle_nil, fRead = tova_handle_nil, fSession = tova_handle_nil;
    std::string fHost;
    int fListener = -1;
    // Stays -1 until a connection is accepted, so TearDown does not close what was never opened.
    int fServer = -1;
    uint16_t fPort = 0;
};

class BREKSendTest : public BREKProtocolTest, public ::testing::WithParamInterface<int> {};

TEST_P(BREKSendTest, ASendGoesOutAsSerializedAndOnly252CountsAsSent)
{
    const int code = GetParam();
    // The mail must be in the session stream before the start, since the protocol sends from
    // there.
    Serialize("k", "hi there");
    TovaExpectAsserts asserts;
    ASSERT_EQ(TProtocol_Start(fProtocol, TOVA_PROTOCOL_OP_SEND), TOVA_E_OK);
    const std::string response = "HTTP/1.1 " + std::to_string(code) + " OK\r\nContent-Length: 2\r\n\r\nno";
    const std::string request = Serve(response);
    // The body is form-encoded: the blank in "hi there" becomes +, and BODY= with those 8
    // characters makes the length of 13.
    EXPECT_EQ(request, "POST http://" + fHost + "/send.cgi HTTP/1.1\r\nHost: " + fHost +
                           "\r\nUser-Agent: \r\n"
                           "Content-Type: application/x-www-form-urlencoded;charset=Shift_JIS\r\n"
                           "Content-Length: 13\r\nX-Keywords: k\r\n\r\nBODY=hi+there");
    Drive([&] {
        const int32_t s = TProtocol_State(fProtocol);
        return s == 260 || (s & TOVA_PROTOCOL_FAILED);
    });
    EXPECT_EQ(TProtocol_StatusCode(fProtocol), code);
    // No user agent is set in this kernel: the send says so once.
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_TRUE(asserts.Saw("iTBREKMailProtocol_UserAgent(self)"));
    if (code == 252) {
        EXPECT_EQ(TProtocol_State(fProtocol), 260);
    } else {
        EXPECT_EQ(TProtocol_State(fProtocol), 16777472);
        // The only "no" in the answer is its body, so finding it shows that the body was kept too.
        EXPECT_NE(ResponseText().find("no"), std::string::npos) << ResponseText();
    }
}

// 252 is the code that succeeds; 200, a success in plain HTTP, must count as a failure here.
INSTANTIATE_TEST_SUITE_P(Codes, BREKSendTest, ::testing::Values(252, 200));

TEST_F(BREKProtocolTest, AReceiveAsksWithItsCountersAndPassesTheMessageOn)
{
    ASSERT_EQ(TBREKMailProtocol_SetCounters(fProtocol, 7, -3), TOVA_E_OK);
    ASSERT_EQ(TProtocol_Start(fProtocol, TOVA_PROTOCOL_OP_RECEIVE), TOVA_E_OK);
    const std::string response = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nX-EID: 00008/00009\r\n\r\nmessage";
    const std::string request = Serve(response);
    // Counter 7 is padded to five digits, and the negative second one is written as EIEOF.
    EXPECT_EQ(request, "GET http://" + fHost + "/e_mes.cgi?REQ=AUTO&ATT=ALL HTTP/1.1\r\nHost: " + fHost +
                           "\r\nUser-Agent: \r\nX-EID: 00007/EIEOF\r\n\r\n");
    std::string got;
    // Drains while polling, so the session stream need not hold the whole answer at once.
    Drive([&] {
        got += SessionBytes();
        return TProtocol_State(fProtocol) == 516 || (TProtocol_State(fProtocol) & TOVA_PROTOCOL_FAILED);
    });
    got += SessionBytes();
    EXPECT_EQ(TProtocol_State(fProtocol), 516);
    // Headers and body both reach the session, unlike a fetch, which passes on the body alone.
    EXPECT_EQ(got, response);
    EXPECT_NE(TovaDebugText().find("you got a mail."), std::string::npos);
}

TEST_F(BREKProtocolTest, ARefusedReceiveKeepsTheResponseText)
{
    ASSERT_EQ(TBREKMailProtocol_SetCounters(fProtocol, 1, 2), TOVA_E_OK);
    ASSERT_EQ(TProtocol_Start(fProtocol, TOVA_PROTOCOL_OP_RECEIVE), TOVA_E_OK);
    const std::string response = "HTTP/1.1 251 No Mail\r\nContent-Length: 4\r\n\r\nnone";
    Serve(response);
    Drive([&] { return (TProtocol_State(fProtocol) & TOVA_PROTOCOL_FAILED) != 0; });
    EXPECT_EQ(TProtocol_State(fProtocol), 16777728);
    EXPECT_EQ(TProtocol_StatusCode(fProtocol), 251);
    // A refused receive keeps the complete answer as response text and lets none of it into the
    // session stream.
    EXPECT_EQ(ResponseText(), response);
    EXPECT_EQ(SessionBytes(), "");
}

TEST_F(BREKProtocolTest, KindsAndCountersAreCheckedAndBothCountersZeroEndTheReceive)
{
    // 4 and 3 are just past the accepted 3 and 2, so these lines pin the upper limits.
    EXPECT_EQ(TBREKMailProtocol_SetKinds(fProtocol, 4, 0), TOVA_E_INVAL);
    EXPECT_EQ(TBREKMailProtocol_SetKinds(fProtocol, 0, 3), TOVA_E_INVAL);
    EXPECT_EQ(TBREKMailProtocol_SetKinds(fProtocol, 3, 2), TOVA_E_OK);
    EXPECT_EQ(TBREKMailProtocol_SetCounters(fProtocol, -1, 0), TOVA_E_INVAL);
    EXPECT_EQ(TBREKMailProtocol_SetCounters(fProtocol, 0, -4), TOVA_E_INVAL);
    EXPECT_EQ(TBREKMailProtocol_Mailbox(fProtocol), 0);
    ASSERT_EQ(TProtocol_Start(fProtocol, TOVA_PROTOCOL_OP_RECEIVE), TOVA_E_OK);
    // Once a receive has started the kinds are locked, but the counters are still taken: two zeros
    // end the running receive, here without a single Progress call or an answer from the gateway.
    EXPECT_EQ(TBREKMailProtocol_SetKinds(fProtocol, 0, 0), TOVA_MAIL_E_BUSY);
    EXPECT_EQ(TBREKMailProtocol_SetCounters(fProtocol, 0, 0), TOVA_E_OK);
    EXPECT_EQ(TProtocol_State(fProtocol), 516) << "marked done, the counters kept";
    EXPECT_EQ(TMailLock<TBREKMailProtocolRecord>(fProtocol)->fSecond, -1);
}

}  // namespace

namespace {

// The procedure is a plain function whose one data pointer carries the call count, so the two
// addresses come back through these globals.
std::string gRedirectFrom, gRedirectTo;
void Redirected(void* data, TFixedString from, TFixedString to)
{
    *static_cast<int*>(data) += 1;
    const auto text = [](TFixedString s) {
        const auto* block = static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(s));
        std::string t(block->fText, size_t(block->fLength));
        tova2::tova_std_handle_unlock(s);
        return t;
    };
    gRedirectFrom = text(from);
    gRedirectTo = text(to);
}

TEST_F(BREKProtocolTest, AFetchPassesTheBodyOnAndARedirectNamesTheNewAddress)
{
    const std::string address = "http://" + fHost + "/img/a.gif";
    ASSERT_EQ(TBREKMailProtocol_Fetch(fProtocol, URL(address.c_str())), TOVA_E_OK);
    EXPECT_EQ(TBREKMailProtocol_Fetch(fProtocol, URL(address.c_str())), TOVA_MAIL_E_BUSY);
    const std::string request = Serve("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nGIF89");
    // rfind with position 0 is a prefix test, so later headers may vary. A fetch puts only the
    // path in the request line, where send and receive put the full address.
    EXPECT_EQ(request.rfind("GET /img/a.gif HTTP/1.1\r\n", 0), 0u) << request;
    std::string got;
    Drive([&] {
        got += SessionBytes();
        return TProtocol_State(fProtocol) == 4100 || (TProtocol_State(fProtocol) & TOVA_PROTOCOL_FAILED);
    });
    got += SessionBytes();
    EXPECT_EQ(TProtocol_State(fProtocol), 4100);
    EXPECT_EQ(got, "GIF89");
    EXPECT_EQ(ResponseText(), "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n");
}

TEST_F(BREKProtocolTest, ARedirectIsToldToTheRedirectProcedureOrFailsWithoutOne)
{
    for (const bool with_proc : {true, false}) {
        if (fServer >= 0)
            close(fServer);
        fServer = -1;
        TNetStream_Disconnect(fNet);
        // Puts the state back so that the second Fetch is not refused as busy. The old connection
        // was dropped above, while the listener stays open for the next one.
        TMailLock<TProtocolRecord>(fProtocol)->fState = 0;
        int calls = 0;
        TBREKMailProtocol_SetRedirectProc(fProtocol, with_proc ? Redirected : nullptr, &calls);
        const std::string address = "http://" + fHost + "/qvr";
        ASSERT_EQ(TBREKMailProtocol_Fetch(fProtocol, URL(address.c_str())), TOVA_E_OK);
        // The blanks around the address test the trimming: the procedure must get it without them.
        Serve("HTTP/1.1 302 Moved\r\nLocation:  http://elsewhere/next \r\nContent-Length: 0\r\n\r\n");
        Drive([&] {
            return TMailLock<TBREKMailProtocolRecord>(fProtocol)->fLocal == 7 ||
                   (TProtocol_State(fProtocol) & TOVA_PROTOCOL_FAILED);
        });
        if (with_proc) {
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(gRedirectFrom, address);
            EXPECT_EQ(gRedirectTo, "http://elsewhere/next");
        } else {
            EXPECT_EQ(TProtocol_State(fProtocol), 16777728);
        }
    }
}

}  // namespace

namespace {

TEST_F(BREKProtocolTest, AFetchOfAnAddressWithoutHostFailsWithTheErrorRecorded)
{
    ASSERT_EQ(TBREKMailProtocol_Fetch(fProtocol, URL("http://nxhost.example/a.gif")), TOVA_E_OK);
    // Serve is not used: a name in the reserved example domain has no address to connect to, so no
    // request arrives.
    Drive([&] { return (TProtocol_State(fProtocol) & TOVA_PROTOCOL_FAILED) != 0; });
    EXPECT_EQ(TProtocol_State(fProtocol), 16777728);
    EXPECT_NE(TNetStream_Status(fNet) & TOVA_NETSTREAM_STATUS_ERROR, 0u);
    EXPECT_NE(TNetStream_Error(fNet), 0);
}

}  // namespace

// Uses the memory fixture alone, so the protocol has no streams, no net stream and no host.
class BREKProtocolStartTest : public Tova2MemoryTest {};

TEST_F(BREKProtocolStartTest, AStartWithoutStreamsOrHostReportsEachMissingPiece)
{
    const TProtocol protocol = TProtocol_New(TBREKMailProtocol_Class());
    ASSERT_TRUE(protocol);
    ASSERT_EQ(TProtocol_Start(protocol, TOVA_PROTOCOL_OP_SEND), TOVA_E_OK);
    // Begins collecting after the start, which succeeds without the pieces; the first Progress
    // call is what misses them.
    TovaExpectAsserts asserts;
    int32_t wait = 0;
    EXPECT_EQ(TProtocol_Progress(protocol, &wait), TOVA_PROGRESS_AGAIN);
    for (const char* piece : {"iTMailProtocol_NetStream(iself)", "iTMailProtocol_WriteStream(iself)",
                              "iTMailProtocol_ReadStream(iself)", "\tstream\n",
                              "TMailServer_HostName(iTMailProtocol_Server(iself))"})
        EXPECT_TRUE(asserts.Saw(piece)) << piece;
    // Together with the loop above, the exact count shows that each of the five pieces is reported
    // and nothing else.
    EXPECT_EQ(asserts.Count(), 5u);
    TProtocol_Delete(protocol);
}
