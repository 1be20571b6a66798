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

void Heard(void* data, int32_t code) { static_cast<std::vector<int32_t>*>(data)->push_back(code); }

std::vector<std::string>* gImages = nullptr;
int32_t Parts(TBREKMailDeserializeRecord*, void*, int32_t event, TFixedString url)
{
    if (event != TOVA_BREKMAIL_EVENT_IMAGE)
        return 0;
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
        HTTPStreamTest::SetUp();
        fListener = TovaTestTCP::Listen(&fPort);
        ASSERT_GE(fListener, 0);
        ASSERT_TRUE(TBREKMailClass_Initialize(&fMails));
        THTTPNetStream_InitClass(&fNetClass, &fClass);
        fPackage.fMailClass = &fMails;
        fSessions.fPackage = &fPackage;
        fSessions.fProtocolClass = TBREKMailProtocol_Class();
        fSessions.fNetStreamClass = &fNetClass;
        ASSERT_TRUE(TBREKMailSessionClass_Initialize(&fSessions));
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
        TSession_Delete(fSession);
        TBREKMailSessionClass_Finalize(&fSessions);
        if (fMail)
            TBREKMail_Delete(fMail);
        TBREKMailClass_Finalize(&fMails);
        CloseServer();
        close(fListener);
        HTTPStreamTest::TearDown();
    }
    tova_handle Protocol() { return TMailLock<TSessionRecord>(fSession)->fProtocol; }
    tova_handle Net() { return TMailLock<TSessionRecord>(fSession)->fNetStream; }
    int32_t State() { return TMailLock<TSessionRecord>(fSession)->fState; }
    int32_t SubState() { return TMailLock<TSessionRecord>(fSession)->fSubState; }
    void CloseServer()
    {
        if (fServer >= 0)
            close(fServer);
        fServer = -1;
    }
    // One pass as the package's driver makes it: the net stream, the
    // protocol, then the session's operation.
    template <typename Done>
    int32_t Drive(TSessionOperation op, Done done)
    {
        int32_t result = 0;
        for (int i = 0; i < 20000 && !done(); ++i) {
            int32_t wait = 0;
            TNetStream_Progress(Net(), &wait);
            TProtocol_Progress(Protocol(), &wait);
            result = op(fSession, &wait);
            if (result == TOVA_E_IOSLEEP || wait == TOVA_MAIL_WAIT_EVENT)
                usleep(100);
        }
        return result;
    }
    // The request the gateway got once the net stream has sent it, answered.
    std::string Serve(TSessionOperation op, const std::string& response, bool fetch = false)
    {
        CloseServer();
        Drive(op, [&] {
            if (!fetch)
                return TNetStream_WriteState(Net()) == TOVA_NETSTREAM_DONE;
            TMailLock<TBREKMailProtocolRecord> p(Protocol());
            return p->fBase.fState == 4098 && p->fLocal >= 1;
        });
        fServer = TovaTestTCP::Accept(fListener, 2000);
        EXPECT_GE(fServer, 0);
        std::string got;
        char buffer[4096];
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
        return got;
    }
    // Runs a requested clean-up to its end as the driver does.
    void End(TSessionOperation cleanup, int32_t ended)
    {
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
        fMail = TMail_New(&fMails);
        TBREKMail_SetHeader(fMail, TOVA_BREKMAIL_TOKEN_KEYWORDS, keywords, int32_t(std::strlen(keywords)), tova_true);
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
        std::string text = bytes ? std::string(bytes, size_t(n)) : std::string();
        TBREKMailSession_UnlockReceived(fSession);
        return text;
    }

    TMailClass fMails{};
    TNetStreamClass fNetClass{};
    TBREKMailSessionPackage fPackage{};
    TSessionClass fSessions{};
    TSession fSession = tova_handle_nil;
    tova_handle fMail = tova_handle_nil;
    std::vector<int32_t> fCodes;
    std::vector<std::string> fImages;
    std::string fHost;
    int fListener = -1;
    int fServer = -1;
    uint16_t fPort = 0;
};

TEST_F(BREKSessionTest, ASendOf252IsToldAsRequestedSendingSentAndEndsCleanedUp)
{
    MakeMail("k", "hi there");
    TovaExpectAsserts asserts;  // the kernel sets no user agent
    ASSERT_EQ(TBREKMailSession_RequestSend(fSession, fMail), TOVA_E_OK);
    EXPECT_EQ(TBREKMailSession_RequestReceive(fSession), TOVA_MAIL_E_BUSY);
    int32_t done = 0, total = 0;
    EXPECT_EQ(TBREKMailSession_Status(fSession, &done, &total), TOVA_BREKSESSION_NO_COUNT);
    const std::string request = Serve(brek_SendOne, "HTTP/1.1 252 OK\r\nContent-Length: 0\r\n\r\n");
    EXPECT_NE(request.find("\r\nContent-Length: 13\r\nX-Keywords: k\r\n\r\nBODY=hi+there"), std::string::npos)
        << request;
    int32_t answer = TOVA_PROGRESS_AGAIN;
    Drive(brek_SendOne, [&] { return State() == 260 || (State() & TOVA_PROTOCOL_FAILED); });
    EXPECT_EQ(State(), 260);
    EXPECT_EQ(TBREKMailSession_Status(fSession, &done, &total), TOVA_E_OK);
    EXPECT_EQ(done, 13);
    EXPECT_EQ(total, 13);
    int32_t wait = 0;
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
    EXPECT_EQ(brek_SendOne(fSession, &wait), TOVA_E_GENERIC);
    EXPECT_EQ(State(), 257);
    MakeMail("k", "x");
    TMailLock<TSessionRecord>(fSession)->fMail = fMail;
    Serve(brek_SendOne, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nno");
    const int32_t answer = Drive(brek_SendOne, [&] { return (State() & TOVA_PROTOCOL_FAILED) != 0; });
    EXPECT_EQ(answer, TOVA_PROGRESS_ERROR);
    EXPECT_EQ(State(), 16777472);
    EXPECT_EQ(fCodes.back(), 7);
    EXPECT_EQ(brek_SendOne(fSession, &wait), TOVA_PROGRESS_ERROR);
    EXPECT_EQ(wait, TOVA_MAIL_WAIT_EVENT);
    End(TBREKMailSession_SendEnd, 320);
}

TEST_F(BREKSessionTest, AReceivePausesWithTheMessageThenFetchesTheMarkedImagesOnly)
{
    const std::string html = "<img src=\"a.gif\"><img src=\"skip.gif\">";
    const std::string body = "--bb\r\nContent-Type: text/html\r\n\r\n" + html + "\r\n--bb--\r\n";
    ASSERT_EQ(TBREKMailSession_RequestReceive(fSession), TOVA_E_OK);
    // The message's own head is the response head.
    const std::string request =
        Serve(brek_Recv, "HTTP/1.1 200 OK\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"bb\"\r\n"
                         "X-AID: 00003/00004\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(request.rfind("GET http://" + fHost + "/e_mes.cgi?REQ=AUTO&ATT=ALL HTTP/1.1\r\n", 0), 0u) << request;
    Drive(brek_Recv, [&] { return State() == TOVA_BREKSESSION_PAUSED || (State() & TOVA_PROTOCOL_FAILED); });
    ASSERT_EQ(State(), TOVA_BREKSESSION_PAUSED);
    EXPECT_EQ(SubState(), 3);
    EXPECT_EQ(TBREKMailSession_StatusCode(fSession), 10);
    const std::string base = "http://" + fHost + "/";
    EXPECT_EQ(fImages, (std::vector<std::string>{base + "a.gif", base + "skip.gif"}));
    int32_t wait = 0;
    EXPECT_EQ(brek_Recv(fSession, &wait), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(wait, TOVA_MAIL_WAIT_EVENT);

    EXPECT_EQ(TBREKMailSession_Resume(fSession, 3), TOVA_E_INVAL);
    ASSERT_EQ(TBREKMailSession_Resume(fSession, TOVA_BREKSESSION_NEXT_IMAGE), TOVA_E_OK);
    const std::string fetch = Serve(brek_Recv, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nGIF89", true);
    EXPECT_EQ(fetch.rfind("GET /a.gif HTTP/1.1\r\n", 0), 0u) << fetch;
    Drive(brek_Recv, [&] { return State() == TOVA_BREKSESSION_PAUSED || (State() & TOVA_PROTOCOL_FAILED); });
    ASSERT_EQ(State(), TOVA_BREKSESSION_PAUSED);
    EXPECT_EQ(SubState(), 7);
    EXPECT_EQ(Received(), "GIF89");

    ASSERT_EQ(TBREKMailSession_Resume(fSession, TOVA_BREKSESSION_NEXT_IMAGE), TOVA_E_OK);
    EXPECT_EQ(brek_Recv(fSession, &wait), TOVA_PROGRESS_AGAIN);
    EXPECT_EQ(State(), TOVA_BREKSESSION_PAUSED) << "the unmarked image is not fetched";
    EXPECT_EQ(SubState(), 7);
    EXPECT_EQ(Received(), "");

    ASSERT_EQ(TBREKMailSession_Resume(fSession, TOVA_BREKSESSION_NEXT_IMAGE), TOVA_E_OK);
    EXPECT_EQ(brek_Recv(fSession, &wait), TOVA_PROGRESS_AGAIN);
    EXPECT_EQ(SubState(), 8);
    EXPECT_EQ(brek_Recv(fSession, &wait), TOVA_PROGRESS_AGAIN);
    EXPECT_EQ(SubState(), 0) << "counters 3 and 4 ask for the next message";
    EXPECT_EQ(TMailLock<TBREKMailProtocolRecord>(Protocol())->fFirst, 3);
    EXPECT_EQ(TMailLock<TBREKMailProtocolRecord>(Protocol())->fSecond, 4);
    EXPECT_EQ(fCodes, (std::vector<int32_t>{8, 9, 10, 16, 17, 16, 17, 16, 8}));
    End(TBREKMailSession_RecvEnd, 576);
    EXPECT_FALSE(TMailLock<TBREKMailSessionRecord>(fSession)->fDeserializer);
}

}  // namespace
