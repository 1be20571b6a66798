// The operator mail session against a scripted gateway on 127.0.0.1: a send
// and what the host hears of it, a refused send, a receive that pauses with
// the message, fetches a marked image and passes over an unmarked one, ends
// through its counters, and the clean-up that releases what it made.
#include "package/brek2/package/mail/tova_brek_session.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/tova/libtova/testing/tova_test_http.h"
#include "kernel/tova/libtova/testing/tova_test_tcp.h"
#include "package/brek2/package/mail/tova_brek_mail.h"
#include "package/brek2/package/mail/tova_brek_protocol.h"
#include "package/brek2/package/mail/tova_http_netstrm.h"
#include "package/brek2/package/mail/tova_token_brekmail.h"
#include "tests/tova_http_test_peers.h"

using namespace tova2;

namespace {

// The session hands back the data pointer given to TBREKMailSession_SetStatusProc, here the
// fixture's fCodes, so the tests can compare the codes and their order.
void Heard(void* data, int32_t code) { static_cast<std::vector<int32_t>*>(data)->push_back(code); }

// Parts gets its list through this pointer because SetUp registers it with a null data argument.
// SetUp points it at the running fixture's fImages, so it is good only while that fixture lives.
std::vector<std::string>* gImages = nullptr;
// The return value marks an image: 0 lets the session fetch it later, -1 has it passed over. Both
// kinds are recorded, so fImages shows what the host was offered, not what was fetched.
int32_t Parts(TBREKMailDeserializeRecord*, void*, int32_t event, TFixedString url)
{
    if (event != TOVA_BREKMAIL_EVENT_IMAGE)
        return 0;
    // The block is reached through a lock on the handle, so the text is copied out by its stored
    // length before the unlock; the pointer is not used after that.
    const auto* block = static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(url));
    const std::string text(block->fText, size_t(block->fLength));
    tova2::tova_std_handle_unlock(url);
    gImages->push_back(text);
    // The session is not to fetch the second image.
    return text.find("skip") != std::string::npos ? -1 : 0;
}

class BREKSessionTest : public HTTPStreamTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because fClass, which the net stream class is built on
        // below, belongs to it.
        HTTPStreamTest::SetUp();
        fListener = TovaTestTCP::Listen(&fPort);
        ASSERT_GE(fListener, 0);
        ASSERT_TRUE(TBREKMailClass_Initialize(&fMails));
        THTTPNetStream_InitClass(&fNetClass, &fClass);
        // The session class points at members of this fixture, so they have to stay in place until
        // TearDown has deleted the session and finalized the class.
        fPackage.fMailClass = &fMails;
        fSessions.fPackage = &fPackage;
        fSessions.fProtocolClass = TBREKMailProtocol_Class();
        fSessions.fNetStreamClass = &fNetClass;
        ASSERT_TRUE(TBREKMailSessionClass_Initialize(&fSessions));
        // A new session already holds its protocol and net stream. Protocol() and Net() rely on
        // that from here on, starting with the server name set below.
        fSession = TSession_New(&fSessions);
        ASSERT_TRUE(fSession);
        fHost = "127.0.0.1:" + std::to_string(fPort);
        TMailServer_SetHostName(&TMailLock<TProtocolRecord>(Protocol())->fServer, fHost.data(), int32_t(fHost.size()));
        TBREKMailSession_SetStatusProc(fSession, Heard, &fCodes);
        gImages = &fImages;
        TBREKMailSession_SetPartProc(fSession, Parts, nullptr);
    }
    void TearDown() override
    {
        // The release runs from user to used: the session before its class, the mail before the
        // mail class. The mail is deleted here and not with the session, and it is nil in tests
        // that never call MakeMail.
        TSession_Delete(fSession);
        TBREKMailSessionClass_Finalize(&fSessions);
        if (fMail)
            TBREKMail_Delete(fMail);
        TBREKMailClass_Finalize(&fMails);
        CloseServer();
        close(fListener);
        HTTPStreamTest::TearDown();
    }
    // This accessor and the three after it lock the record for one expression and copy the value
    // out, so no lock is held while a progress call runs.
    tova_handle Protocol() { return TMailLock<TSessionRecord>(fSession)->fProtocol; }
    tova_handle Net() { return TMailLock<TSessionRecord>(fSession)->fNetStream; }
    int32_t State() { return TMailLock<TSessionRecord>(fSession)->fState; }
    int32_t SubState() { return TMailLock<TSessionRecord>(fSession)->fSubState; }
    void CloseServer()
    {
        if (fServer >= 0)
            close(fServer);
        // Resetting to -1 lets Serve and TearDown both call this without closing a descriptor
        // twice.
        fServer = -1;
    }
    // One pass as the package's driver makes it: the net stream, the
    // protocol, then the session's operation.
    template <typename Done>
    int32_t Drive(TSessionOperation op, Done done)
    {
        int32_t result = 0;
        // The condition is tested before each pass, so one that already holds gives 0 without
        // calling the operation. Running out of passes is not reported here, which is why callers
        // check the state afterwards.
        for (int i = 0; i < 20000 && !done(); ++i) {
            int32_t wait = 0;
            TNetStream_Progress(Net(), &wait);
            TProtocol_Progress(Protocol(), &wait);
            result = op(fSession, &wait);
            // The pause is taken only when the operation sleeps on I/O or the pass asks to wait
            // for an event; otherwise the next pass follows at once.
            if (result == TOVA_E_IOSLEEP || wait == TOVA_MAIL_WAIT_EVENT)
                usleep(100);
        }
        return result;
    }
    // The request the gateway got, on a new connection or on the one kept
    // open, answered; the connection stays open.
    std::string Serve(TSessionOperation op, const std::string& response, bool = false)
    {
        std::string got;
        char buffer[4096];
        // Client and gateway share one thread, so each turn steps the session and then polls the
        // sockets without blocking. A blocking accept or recv would stop the client whose bytes it
        // is waiting for.
        for (int i = 0; i < 20000 && TovaTestHTTP::RequestLength(got) == 0; ++i) {
            int32_t wait = 0;
            TNetStream_Progress(Net(), &wait);
            TProtocol_Progress(Protocol(), &wait);
            op(fSession, &wait);
            const int fresh = TovaTestTCP::Accept(fListener, 0);
            if (fresh >= 0) {
                // A new connection replaces the one kept open, and bytes gathered from the old one
                // are dropped so that two requests cannot run together in the result.
                CloseServer();
                fServer = fresh;
                got.clear();
            }
            const ssize_t n = fServer >= 0 ? recv(fServer, buffer, sizeof buffer, MSG_DONTWAIT) : -1;
            if (n > 0)
                got.append(buffer, size_t(n));
            else
                usleep(50);
        }
        // An ASSERT cannot be used in a function that returns a string, so a missing connection is
        // recorded as a failure and the send is skipped by the test that follows.
        EXPECT_GE(fServer, 0);
        if (fServer >= 0) {
            EXPECT_EQ(send(fServer, response.data(), response.size(), 0), ssize_t(response.size()));
        }
        return got;
    }
    // Runs a requested clean-up to its end as the driver does.
    void End(TSessionOperation cleanup, int32_t ended)
    {
        // The clean-up is requested first and then stepped. It answers with the number of the
        // state the session is to take, 320 after a send and 576 after a receive, and the caller
        // sets that state, as the last line does.
        ASSERT_EQ(TBREKMailSession_RequestEnd(fSession), TOVA_E_OK);
        int32_t answer = 0;
        Drive(cleanup, [&] { return answer == ended; });
        for (int i = 0; i < 20000 && answer != ended; ++i) {
            int32_t wait = 0;
            TNetStream_Progress(Net(), &wait);
            TProtocol_Progress(Protocol(), &wait);
            answer = cleanup(fSession, &wait);
        }
        ASSERT_EQ(answer, ended);
        TSession_SetState(fSession, ended);
    }
    void MakeMail(const char* keywords, const char* body)
    {
        // Call this once in a test: TearDown deletes the mail fMail holds at the end, and a second
        // call would overwrite the first handle.
        fMail = TMail_New(&fMails);
        TBREKMail_SetHeader(fMail, TOVA_BREKMAIL_TOKEN_KEYWORDS, keywords, int32_t(std::strlen(keywords)), tova_true);
        // The body goes over as counted bytes without the terminator, 8 for "hi there", and the
        // same count is passed to TBREKMail_SetBody.
        const int32_t n = int32_t(std::strlen(body));
        const tova_vhandle data = tova2::tova_std_vhandle_alloc(n);
        std::memcpy(tova2::tova_std_vhandle_lock(data), body, size_t(n));
        tova2::tova_std_vhandle_unlock(data);
        TBREKMail_SetBody(fMail, data, n);
    }
    std::string Received()
    {
        int32_t n = 0;
        const char* bytes = TBREKMailSession_LockReceived(fSession, &n);
        // A null pointer means nothing was received and becomes an empty string. The bytes are
        // copied before the unlock, which is made in both cases.
        std::string text = bytes ? std::string(bytes, size_t(n)) : std::string();
        TBREKMailSession_UnlockReceived(fSession);
        return text;
    }

    TMailClass fMails{};
    TNetStreamClass fNetClass{};
    TBREKMailSessionPackage fPackage{};
    TSessionClass fSessions{};
    // The nil handle matters if SetUp stops at a failed ASSERT: until TSession_New has run there
    // is no session here.
    TSession fSession = tova_handle_nil;
    tova_handle fMail = tova_handle_nil;
    std::vector<int32_t> fCodes;
    std::vector<std::string> fImages;
    std::string fHost;
    int fListener = -1;
    int fServer = -1;
    uint16_t fPort = 0;
};

// The codes 1 to 6 follow the states 257, 258, 260, 272, 288 and 320. The last three belong to the
// clean-up that End drives, so the list is complete only after it.
TEST_F(BREKSessionTest, ASendOf252IsToldAsRequestedSendingSentAndEndsCleanedUp)
{
    MakeMail("k", "hi there");
    TovaExpectAsserts asserts;  // the kernel sets no user agent
    ASSERT_EQ(TBREKMailSession_RequestSend(fSession, fMail), TOVA_E_OK);
    // The requested send already occupies the session, so a receive is turned away as busy and
    // leaves the send as it was.
    EXPECT_EQ(TBREKMailSession_RequestReceive(fSession), TOVA_MAIL_E_BUSY);
    int32_t done = 0, total = 0;
    EXPECT_EQ(TBREKMailSession_Status(fSession, &done, &total), TOVA_BREKSESSION_NO_COUNT);
    const std::string request = Serve(brek_SendOne, "HTTP/1.1 252 OK\r\nContent-Length: 0\r\n\r\n");
    // The body is form encoded: "BODY=" is 5 bytes and "hi+there" 8, with the space sent as a plus
    // sign. That gives the length of 13 here and the done and total counts checked below.
    EXPECT_NE(request.find("\r\nContent-Length: 13\r\nX-Keywords: k\r\n\r\nBODY=hi+there"), std::string::npos)
        << request;
    int32_t answer = TOVA_PROGRESS_AGAIN;
    // Testing the failed bit as well ends the wait as soon as something goes wrong, instead of
    // using up the passes; the next line then tells success from failure.
    Drive(brek_SendOne, [&] { return State() == 260 || (State() & TOVA_PROTOCOL_FAILED); });
    EXPECT_EQ(State(), 260);
    EXPECT_EQ(TBREKMailSession_Status(fSession, &done, &total), TOVA_E_OK);
    EXPECT_EQ(done, 13);
    EXPECT_EQ(total, 13);
    int32_t wait = 0;
    // Reaching 260 is not yet the operation's final answer; a further call in that state returns
    // TOVA_E_OK.
    answer = brek_SendOne(fSession, &wait);
    EXPECT_EQ(answer, TOVA_E_OK);
    EXPECT_NE(TovaDebugText().find("Send Succeeded."), std::string::npos);
    End(TBREKMailSession_SendEnd, 320);
    EXPECT_EQ(fCodes, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(TMailLock<TBREKMailSessionRecord>(fSession)->fSerializer);
}

TEST_F(BREKSessionTest, ARefusedSendFailsAsCode7AndASendWithoutAMailWaitsRequested)
{
    TovaExpectAsserts asserts;
    ASSERT_EQ(TBREKMailSession_RequestSend(fSession, tova_handle_nil), TOVA_E_OK);
    int32_t wait = 0;
    // Without a mail the operation answers with an error, but the state stays 257 and carries no
    // failed bit. The request can therefore still go ahead once a mail is there.
    EXPECT_EQ(brek_SendOne(fSession, &wait), TOVA_E_GENERIC);
    EXPECT_EQ(State(), 257);
    MakeMail("k", "x");
    // The mail is put straight into the record, as a second request is not made: the one from
    // above is still standing and picks it up on the next pass.
    TMailLock<TSessionRecord>(fSession)->fMail = fMail;
    // An ordinary 200 counts as a refusal for a send; the test before this one succeeds with 252.
    Serve(brek_SendOne, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nno");
    const int32_t answer = Drive(brek_SendOne, [&] { return (State() & TOVA_PROTOCOL_FAILED) != 0; });
    EXPECT_EQ(answer, TOVA_PROGRESS_ERROR);
    // The value is 16777216 + 256: the 256 also found in the send states 257, 258 and 260,
    // together with a high bit. A failed receive ends in 16777216 + 512 in the same way.
    EXPECT_EQ(State(), 16777472);
    EXPECT_EQ(fCodes.back(), 7);
    // A failed session stays failed. Further calls repeat the error and ask to wait for an event,
    // until the end request below leads it through the normal clean-up.
    EXPECT_EQ(brek_SendOne(fSession, &wait), TOVA_PROGRESS_ERROR);
    EXPECT_EQ(wait, TOVA_MAIL_WAIT_EVENT);
    End(TBREKMailSession_SendEnd, 320);
}

TEST_F(BREKSessionTest, AReceivePausesWithTheMessageThenFetchesTheMarkedImagesOnly)
{
    // The second name holds "skip", for which Parts returns -1. It stands between two wanted
    // images, so the test shows that passing over one does not stop the walk through the list.
    const std::string html = "<img src=\"a.gif\"><img src=\"skip.gif\"><img src=\"b.gif\">";
    const std::string body = "--bb\r\nContent-Type: text/html\r\n\r\n" + html + "\r\n--bb--\r\n";
    ASSERT_EQ(TBREKMailSession_RequestReceive(fSession), TOVA_E_OK);
    // The message's own head is the response head.
    const std::string request =
        Serve(brek_Recv, "HTTP/1.1 200 OK\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"bb\"\r\n"
                         "X-AID: 00003/00004\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    // rfind with position 0 finds a match only at the very start, so 0 means "begins with". The
    // message request names the full address, while the image requests below carry just the path.
    EXPECT_EQ(request.rfind("GET http://" + fHost + "/e_mes.cgi?REQ=AUTO&ATT=ALL HTTP/1.1\r\n", 0), 0u) << request;
    Drive(brek_Recv, [&] { return State() == TOVA_BREKSESSION_PAUSED || (State() & TOVA_PROTOCOL_FAILED); });
    ASSERT_EQ(State(), TOVA_BREKSESSION_PAUSED);
    EXPECT_EQ(SubState(), 3);
    EXPECT_EQ(TBREKMailSession_StatusCode(fSession), 10);
    const std::string base = "http://" + fHost + "/";
    // The sources in the HTML are relative and reach the host as full addresses built on the
    // server's name. The unwanted image is offered too, as the host's answer is what rules it out.
    EXPECT_EQ(fImages, (std::vector<std::string>{base + "a.gif", base + "skip.gif", base + "b.gif"}));
    int32_t wait = 0;
    // While paused the operation does no work and asks to wait for an event; only a Resume moves
    // the session on.
    EXPECT_EQ(brek_Recv(fSession, &wait), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(wait, TOVA_MAIL_WAIT_EVENT);

    // A choice Resume does not know is refused without ending the pause, so the valid one right
    // after it is still accepted.
    EXPECT_EQ(TBREKMailSession_Resume(fSession, 3), TOVA_E_INVAL);
    ASSERT_EQ(TBREKMailSession_Resume(fSession, TOVA_BREKSESSION_NEXT_IMAGE), TOVA_E_OK);
    const std::string fetch = Serve(brek_Recv, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nGIF89", true);
    EXPECT_EQ(fetch.rfind("GET /a.gif HTTP/1.1\r\n", 0), 0u) << fetch;
    Drive(brek_Recv, [&] { return State() == TOVA_BREKSESSION_PAUSED || (State() & TOVA_PROTOCOL_FAILED); });
    ASSERT_EQ(State(), TOVA_BREKSESSION_PAUSED);
    EXPECT_EQ(SubState(), 7);
    EXPECT_EQ(Received(), "GIF89");

    ASSERT_EQ(TBREKMailSession_Resume(fSession, TOVA_BREKSESSION_NEXT_IMAGE), TOVA_E_OK);
    // Passing over an image takes a single pass and no request. The session pauses again with
    // sub-state 7, as after a fetch, but with nothing received, so a host has to expect an empty
    // result at this pause.
    EXPECT_EQ(brek_Recv(fSession, &wait), TOVA_PROGRESS_AGAIN);
    EXPECT_EQ(State(), TOVA_BREKSESSION_PAUSED) << "the unmarked image is not fetched";
    EXPECT_EQ(SubState(), 7);
    EXPECT_EQ(Received(), "");

    // The first fetch has ended meanwhile; the next one follows it.
    ASSERT_EQ(TBREKMailSession_Resume(fSession, TOVA_BREKSESSION_NEXT_IMAGE), TOVA_E_OK);
    const std::string second = Serve(brek_Recv, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nGIF87", true);
    EXPECT_EQ(second.rfind("GET /b.gif HTTP/1.1\r\n", 0), 0u) << second;
    Drive(brek_Recv, [&] { return State() == TOVA_BREKSESSION_PAUSED || (State() & TOVA_PROTOCOL_FAILED); });
    EXPECT_EQ(SubState(), 7);
    EXPECT_EQ(Received(), "GIF87");

    ASSERT_EQ(TBREKMailSession_Resume(fSession, TOVA_BREKSESSION_NEXT_IMAGE), TOVA_E_OK);
    // With no image left, the same Resume leads to sub-state 8, where the counters are looked at,
    // and the next pass acts on them.
    EXPECT_EQ(brek_Recv(fSession, &wait), TOVA_PROGRESS_AGAIN);
    EXPECT_EQ(SubState(), 8);
    EXPECT_EQ(brek_Recv(fSession, &wait), TOVA_PROGRESS_AGAIN);
    EXPECT_EQ(SubState(), 0) << "counters 3 and 4 ask for the next message";
    // The head's "X-AID: 00003/00004" is parsed to 3 and 4 and handed to the protocol for the next
    // request.
    EXPECT_EQ(TMailLock<TBREKMailProtocolRecord>(Protocol())->fFirst, 3);
    EXPECT_EQ(TMailLock<TBREKMailProtocolRecord>(Protocol())->fSecond, 4);
    // Each of the three images gives 16 and then 17, the unwanted one included. The fourth 16 is
    // the Resume that finds the list empty, and the closing 8 is the return to sub-state 0.
    // Sub-state 8 has no code and leaves no trace.
    EXPECT_EQ(fCodes, (std::vector<int32_t>{8, 9, 10, 16, 17, 16, 17, 16, 17, 16, 8}));
    End(TBREKMailSession_RecvEnd, 576);
    EXPECT_FALSE(TMailLock<TBREKMailSessionRecord>(fSession)->fDeserializer);
}

std::string Fixed(TFixedString fixed)
{
    // A nil string gets a text of its own, so a failed comparison shows "none there" apart from
    // "there but empty".
    if (!fixed)
        return "(none)";
    const auto* block = static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(fixed));
    std::string text(block->fText, size_t(block->fLength));
    tova2::tova_std_handle_unlock(fixed);
    return text;
}

TEST_F(BREKSessionTest, EachStateAndSubStateIsToldAsItsStatusCode)
{
    struct Row {
        int32_t state, sub, code;
    };
    // A code of -1 marks a pair the host is not told about. In some states the sub-state decides,
    // as 514/5 is 16 and 514/6 is 26, and for a failed receive 2 and 23 both give 15.
    const Row rows[] = {
        {0, 7, 0},          {257, 0, 1},        {258, 3, 2},        {260, 0, 3},        {272, 0, 4},
        {288, 6, 5},        {320, 0, 6},        {513, 0, 8},        {514, 0, 8},        {514, 2, 9},
        {514, 13, 9},       {514, 5, 16},       {514, 6, 26},       {514, 16, 20},      {514, 17, 27},
        {514, 19, 23},      {514, 20, 28},      {514, 8, -1},       {516, 23, 11},      {520, 3, 10},
        {520, 7, 17},       {520, 14, 19},      {520, 21, 24},      {520, 22, 21},      {520, 23, 21},
        {520, 4, -1},       {528, 0, 12},       {544, 0, 13},       {576, 0, 14},       {16777472, 3, 7},
        {16777728, 6, 18},  {16777728, 22, 22}, {16777728, 18, 25}, {16777728, 2, 15},  {16777728, 23, 15},
        {16777216, 0, -1},  {1, 0, -1},
    };
    for (const Row& row : rows) {
        // The sub-state goes first so that the pair is complete once the state is set. The other
        // way round, going from 516/23 to 520/3 would pass through 520/23, which has code 21.
        TSession_SetSubState(fSession, row.sub);
        TSession_SetState(fSession, row.state);
        EXPECT_EQ(TBREKMailSession_StatusCode(fSession), row.code) << row.state << "/" << row.sub;
    }
    // The host hears each new code once, and no pair without one.
    EXPECT_EQ(fCodes, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 8, 9, 16, 26, 20, 27, 23, 28, 11, 10, 17, 19, 24,
                                            21, 12, 13, 14, 7, 18, 22, 25, 15}));
    TSession_SetState(fSession, 0);
    int32_t done = 0, total = 0;
    EXPECT_EQ(TBREKMailSession_Status(fSession, &done, &total), TOVA_BREKSESSION_NO_COUNT);
}

TEST_F(BREKSessionTest, BothCountersZeroEndTheReceiveThroughTheEndRequest)
{
    ASSERT_EQ(TBREKMailSession_RequestReceive(fSession), TOVA_E_OK);
    Serve(brek_Recv, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-EID: 00000/00000\r\nContent-Length: 2\r\n\r\nhi");
    Drive(brek_Recv, [&] { return State() == TOVA_BREKSESSION_PAUSED || (State() & TOVA_PROTOCOL_FAILED); });
    ASSERT_EQ(State(), TOVA_BREKSESSION_PAUSED);
    // This choice goes straight to the counters. As both are zero, the session sends a last
    // request carrying X-EID instead of asking for another message, and ends in 516.
    EXPECT_EQ(TBREKMailSession_Resume(fSession, TOVA_BREKSESSION_COUNTERS), TOVA_E_OK);
    const std::string request = Serve(brek_Recv, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    EXPECT_NE(request.find("\r\nX-EID: "), std::string::npos) << request;
    const int32_t answer = Drive(brek_Recv, [&] { return State() == 516 || (State() & TOVA_PROTOCOL_FAILED); });
    EXPECT_EQ(State(), 516);
    EXPECT_EQ(answer, TOVA_E_OK);
    EXPECT_NE(TovaDebugText().find("Protocol finished successfully."), std::string::npos);
    EXPECT_EQ(fCodes.back(), 11);
    End(TBREKMailSession_RecvEnd, 576);
}

TEST_F(BREKSessionTest, AFetchedAnswerNamesAPlainWebFollowUpThatIsFetchedAndDropped)
{
    // The two values differ in scheme and in blanks. The https one is not taken; the http one is,
    // with its surrounding blanks removed.
    for (const char* follow_up : {"https://s.test/x", " http://f.test/next "}) {
        SCOPED_TRACE(follow_up);
        // The round before ended in 576, so the state is set back to 0 before a new receive is
        // requested.
        TSession_SetState(fSession, 0);
        ASSERT_EQ(TBREKMailSession_RequestReceive(fSession), TOVA_E_OK);
        Serve(brek_Recv, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-EID: 1/2\r\nContent-Length: 1\r\n\r\nm");
        Drive(brek_Recv, [&] { return State() == TOVA_BREKSESSION_PAUSED || (State() & TOVA_PROTOCOL_FAILED); });
        ASSERT_EQ(State(), TOVA_BREKSESSION_PAUSED);
        const std::string address = "http://" + fHost + "/page";
        ASSERT_TRUE(TBREKMailSession_SetFetchAddress(fSession, address.data(), int32_t(address.size())));
        ASSERT_EQ(TBREKMailSession_Resume(fSession, TOVA_BREKSESSION_FETCH), TOVA_E_OK);
        // No blank is written after the colon, so the header value is exactly the text of the
        // round.
        const std::string head = std::string("HTTP/1.1 260 OK\r\nX-QVR:") + follow_up + "\r\nContent-Length: 4\r\n\r\n";
        Serve(brek_Recv, head + "page", true);
        Drive(brek_Recv, [&] { return State() == TOVA_BREKSESSION_PAUSED || (State() & TOVA_PROTOCOL_FAILED); });
        ASSERT_EQ(SubState(), 22);
        EXPECT_EQ(Received(), "page");
        const bool taken = follow_up[0] == ' ';
        EXPECT_EQ(Fixed(TBREKMailSession_FollowUp(fSession)), taken ? "http://f.test/next" : "(none)");
        ASSERT_EQ(TBREKMailSession_Resume(fSession, TOVA_BREKSESSION_FOLLOW_UP), TOVA_E_OK);
        if (taken) {
            // The follow-up goes to its own host: here the gateway stands in for it.
            const std::string here = "http://" + fHost + "/next";
            // No pass has run since the Resume, so the address can still be exchanged. The old
            // string's reference is given back before the field is overwritten, and the block ends
            // the lock before Serve steps the session.
            TMailLock<TBREKMailSessionRecord> r(fSession);
            TFixedString_ChangeRefCount(r->fFollowUp, -1);
            r->fFollowUp = FixedString_NewSS(here.data(), int32_t(here.size()));
        }
        // Without a follow-up no request goes out, and Serve would wait in vain for one.
        if (taken)
            Serve(brek_Recv, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nbye", true);
        Drive(brek_Recv, [&] { return State() == TOVA_BREKSESSION_PAUSED || (State() & TOVA_PROTOCOL_FAILED); });
        EXPECT_EQ(State(), TOVA_BREKSESSION_PAUSED);
        // A fetched follow-up pauses at 21, a missing one at 14. In both cases the follow-up
        // string is gone afterwards.
        EXPECT_EQ(SubState(), taken ? 21 : 14);
        EXPECT_EQ(Fixed(TBREKMailSession_FollowUp(fSession)), "(none)");
        End(TBREKMailSession_RecvEnd, 576);
    }
}

TEST_F(BREKSessionTest, TheCountersOfAMessageDecideWhetherTheNextOneIsAskedFor)
{
    struct Row {
        int32_t first, second, sub;
    };
    // The row 3/-3 ends the receive just as 0/0 does, while 3/0 and 0/5 go on: the rows turn on
    // whether the sum is zero, not on whether each counter is.
    const Row rows[] = {{0, 0, 12}, {3, 4, 0}, {3, 0, 0}, {3, -3, 12}, {0, 5, 0}};
    const TMailDeserialize deserializer = TBREKMailDeserialize_New();
    ASSERT_TRUE(deserializer);
    TMailLock<TBREKMailSessionRecord>(fSession)->fDeserializer = deserializer;
    for (const Row& row : rows) {
        {
            TMailLock<TBREKMailDeserializeRecord> d(deserializer);
            // Deserializer, protocol and session are placed directly at the counter step, so one
            // pass decides without any exchange. This is repeated for each row because the pass
            // moves the sub-state on from 8.
            d->fBase.fLocalState = 9;
            d->fFirstCounter = row.first;
            d->fSecondCounter = row.second;
        }
        TMailLock<TProtocolRecord>(Protocol())->fState = 516;
        TSession_SetSubState(fSession, 8);
        TSession_SetState(fSession, 514);
        int32_t wait = 0;
        EXPECT_EQ(brek_Recv(fSession, &wait), TOVA_PROGRESS_AGAIN);
        EXPECT_EQ(SubState(), row.sub) << row.first << "/" << row.second;
    }
}

TEST_F(BREKSessionTest, OperationsAnswerByStateAndAnUnknownSubStateFails)
{
    int32_t wait = 0;
    // These are states of the clean-up, which has its own operation; the send and receive
    // operations just answer idle in them.
    for (const int32_t state : {272, 288}) {
        TSession_SetState(fSession, state);
        EXPECT_EQ(brek_SendOne(fSession, &wait), TOVA_PROGRESS_IDLE) << state;
    }
    for (const int32_t state : {528, 544}) {
        TSession_SetState(fSession, state);
        EXPECT_EQ(brek_Recv(fSession, &wait), TOVA_PROGRESS_IDLE) << state;
    }
    TSession_SetState(fSession, 7);
    // An unknown state also answers idle and is noticeable only by the debug text, whereas the
    // unknown sub-state 24 below is an error.
    EXPECT_EQ(brek_SendOne(fSession, &wait), TOVA_PROGRESS_IDLE);
    EXPECT_NE(TovaDebugText().find("brek_SendOne : illegal state 7"), std::string::npos);
    TSession_SetSubState(fSession, 24);
    TSession_SetState(fSession, 514);
    EXPECT_EQ(brek_Recv(fSession, &wait), TOVA_PROGRESS_ERROR);
    TSession_SetSubState(fSession, 20);
    EXPECT_EQ(brek_Recv(fSession, &wait), TOVA_PROGRESS_AGAIN);
    // TOVA_PROGRESS_AGAIN does not always mean calling again at once: in sub-state 20 the wait
    // value asks for an event first.
    EXPECT_EQ(wait, TOVA_MAIL_WAIT_EVENT);
}

TEST_F(BREKSessionTest, TheByteQueryCountsWhatTheNetStreamMoved)
{
    struct Row {
        int32_t state, sub, write, read, answer, done, total;
    };
    const Row rows[] = {
        {258, 0, TOVA_NETSTREAM_RUNNING, 0, 0, 40, 100},
        {258, 0, TOVA_NETSTREAM_DONE, 0, 0, 100, 100},
        {258, 0, TOVA_NETSTREAM_IDLE, 0, TOVA_BREKSESSION_NO_COUNT, -9, -9},
        {514, 2, 0, TOVA_NETSTREAM_RUNNING, 0, 40, 77},
        {514, 2, TOVA_NETSTREAM_RUNNING, TOVA_NETSTREAM_IDLE, TOVA_BREKSESSION_NO_COUNT, -9, -9},
        {520, 7, TOVA_NETSTREAM_DONE, 0, 0, 40, 77},
        {520, 3, TOVA_NETSTREAM_RUNNING, 0, 0, 40, 77},
        {514, 16, TOVA_NETSTREAM_DONE, 0, 0, 40, 77},
        {520, 22, TOVA_NETSTREAM_DONE, 0, 0, 40, 77},
        {520, 7, TOVA_NETSTREAM_IDLE, TOVA_NETSTREAM_DONE, TOVA_BREKSESSION_NO_COUNT, -9, -9},
        {520, 14, TOVA_NETSTREAM_DONE, 0, TOVA_BREKSESSION_NO_COUNT, -9, -9},
        {516, 0, TOVA_NETSTREAM_DONE, TOVA_NETSTREAM_DONE, TOVA_BREKSESSION_NO_COUNT, -9, -9},
    };
    for (const Row& row : rows) {
        {
            // The inner block releases the stream's lock before the session is changed and
            // queried. The numbers 40, 100 and 77 differ so that a result shows which field it
            // came from: a running send gives 40 of 100, a receive 40 of 77, and a finished send
            // 100 of 100.
            TMailLock<THTTPNetStreamRecord> h(Net());
            h->fBase.fWriteState = row.write;
            h->fBase.fReadState = row.read;
            h->fBodyCount = 40;
            h->fBodyLengthCopy = 100;
            h->fBodyLength = 77;
        }
        TSession_SetSubState(fSession, row.sub);
        TSession_SetState(fSession, row.state);
        // The -9 shows that a query without a count leaves both outputs untouched.
        int32_t done = -9, total = -9;
        EXPECT_EQ(TBREKMailSession_Status(fSession, &done, &total), row.answer) << row.state << "/" << row.sub;
        EXPECT_EQ(done, row.done) << row.state << "/" << row.sub;
        EXPECT_EQ(total, row.total) << row.state << "/" << row.sub;
    }
    // The rows wrote states that no exchange produced, so the write state is put back to idle
    // before TearDown deletes the session.
    TMailLock<THTTPNetStreamRecord>(Net())->fBase.fWriteState = TOVA_NETSTREAM_IDLE;
}

}  // namespace
