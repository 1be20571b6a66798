// The mail package against a gateway of our own on the loopback: a mail sent
// arrives as the serializer wrote it, the mail box is read batch by batch
// into mails, and an answer the gateway cuts off fails the job with the net
// stream's error and resumes without losing the mail.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "generation.h"
#include "package/brek/package/mail/tests/mail_gateway.h"
#include "package/brek/package/mail/tests/mail_test_util.h"
#include "package/brek/package/mail/tova_brek_protocol.h"
#include "package/brek/package/mail/tova_brek_session.h"
#include "package/brek/package/mail/tova_http_netstrm.h"
#include "package/brek/package/mail/tova_libbrek.h"
#include "tova/libinet/http/tests/tova_fake_dns.h"
#include "tova/libssl/tests/tls_test_server.h"
#include "tova/libssl/tova_ssl.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova_test_tcp.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

namespace fs = std::filesystem;
using mailtest::Gateway;
using mailtest::ReadFile;

// SetUp gives these nine strings to the package in place of the built-in ones;
// MailBoxIsReadBatchByBatch finds the ATT=ALL entry in its request.
const char* const kParams[9] = {"ATT=NO", "ATT=ALL", "ATT=GIF&ATT=JPEG&ATT=SWF", "ATT=MIDI&ATT=QTO", "ATT=MP4",
                                "ATT=CLP", "ATT=PDF", "ATT=VCARD&ATT=VCALENDAR&ATT=VBOOKMARK", "ATT=ETC"};

// A test talks to its gateway through files in fSpool. It writes "box-N" for the batches, "answer"
// for one fixed raw answer, "page-NAME" for the answer to a path, "drop-1" to have an answer cut
// off or "hang" to get none. Then StartJob starts the gateway, RunUntil steps the package, and
// "requests" and "sent-0" hold what the gateway received.
class MailGatewayTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        FakeDNS::Reset();
        ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
            << "the mail gateway needs /usr/bin/python3 (scripts/setup.sh installs it)";
        // The process id and the test's name keep the directories of parallel runs apart. Whatever
        // an earlier run left under the same name is removed, since the gateway would take old
        // files as instructions.
        fSpool = fs::temp_directory_path() / ("mailgate-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(fSpool);
        fs::create_directories(fSpool);
        ASSERT_EQ(TBREKMailPackage_InitHTTPStreamClass(nullptr, &fHTTP), 0);
        ASSERT_EQ(TBREKMailPackage_Initialize(&fPackage), 1);
        // The package works with the fixture's HTTP class, which therefore has to be initialized
        // before this and finalized only after the package.
        TBREKMailPackage_SetHTTPStreamClass(&fPackage, &fHTTP);
        // The lambda captures nothing, so it can serve as a plain function pointer; the fixture
        // arrives as the `self` argument. fCodes thus lists the reported progress codes in order.
        TBREKMailPackage_SetNotify(&fPackage, [](void* self, int32_t code) {
            static_cast<MailGatewayTest*>(self)->fCodes.push_back(code);
        }, this);
        ASSERT_EQ(TBREKMailPackage_SetCharset(&fPackage, "Shift_JIS", 9), 0);
        ASSERT_EQ(TBREKMailPackage_SetParams(&fPackage, 9, kParams), 0);
    }
    void TearDown() override
    {
        // When SetUp stopped early, for example because python3 is missing, there is no session
        // and nothing to take down but the directory.
        if (fPackage.fSession) {
            // The job is closed before the mails are deleted, as a send that is still running uses
            // one of them.
            TBREKMailPackage_Close(&fPackage);
            for (TMail m : fMails)
                TBREKMail_Delete(m);
            TBREKMailPackage_Finalize(&fPackage);
            // Connections kept open for reuse belong to the HTTP class and outlive the job. They
            // have to be closed here, or the count of open sockets below would not be zero.
            HTTPStream_CloseAllKeepAlive(&fHTTP);
            HTTPStream_Finalize(&fHTTP);
            EXPECT_EQ(TovaTestTCP::OpenSockets(), 0);
        }
        // The gateway goes before its directory, which it reads from and writes to while it runs.
        fGateway.reset();
        fs::remove_all(fSpool);
        TovaTankTest::TearDown();
    }
    void StartJob()
    {
        fGateway = std::make_unique<Gateway>(fSpool);
        ASSERT_GT(fGateway->fPort, 0);
        const std::string host = "127.0.0.1:" + std::to_string(fGateway->fPort);
        // The server is set only after the job is closed, so StartJob can also be called again
        // within one test for a new gateway. The port differs each time, which is why the address
        // is built here.
        TBREKMailPackage_Close(&fPackage);
        ASSERT_EQ(TBREKMailPackage_SetServer(&fPackage, host.data(), int32_t(host.size())), 0);
        ASSERT_EQ(TBREKMailPackage_SetUserAgent(&fPackage, "Handset/1.0", 11), 0);
        ASSERT_EQ(TBREKMailPackage_SetVersion(&fPackage, "2.1", 3), 0);
    }
    // Runs the package until its progress code is one of `ends` (or 10 s pass).
    int32_t RunUntil(std::initializer_list<int32_t> ends)
    {
        // The limit runs on the real clock. When it passes, the current code is returned, so the
        // failing expectation shows where the job was stuck.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int32_t wait = 0;
            // One step always comes before the code is looked at, so calling this right after a
            // Continue does not return merely because the code from the last pause was still
            // standing there.
            TBREKMailPackage_Run(&fPackage, 100, &wait);
            const int32_t code = TBREKMailPackage_ProgressCode(&fPackage);
            for (int32_t end : ends)
                if (code == end) return code;
            // The requested wait only decides between a sleep of 1 ms and none; its full length is
            // not slept, which keeps the tests quick.
            std::this_thread::sleep_for(std::chrono::milliseconds(wait > 0 ? 1 : 0));
        }
        return TBREKMailPackage_ProgressCode(&fPackage);
    }
    TMail NewMail()
    {
        // Mails made here stay in fMails and are deleted in TearDown, so a test need not free them
        // on any of its ways out.
        fMails.push_back(TBREKMailPackage_NewMail(&fPackage.fMailClass));
        return fMails.back();
    }
    void Set(TMail mail, int32_t id, const std::string& value)
    {
        ASSERT_TRUE(TBREKMail_SetHeader(mail, id, value.data(), int32_t(value.size()), tova_true));
    }
    void Box(int n, const std::string& text)
    {
        // Binary mode matters: the lengths and line ends in the expected texts would not hold if
        // the stream translated them.
        std::ofstream(fSpool / ("box-" + std::to_string(n)), std::ios::binary) << text;
    }
    // Takes the waiting batch's mail (kept for the teardown) and its MIME text.
    std::string Take(int32_t* out_code = nullptr, int32_t range_id = BREK_MAIL_X_AID)
    {
        TMail mail = tova_handle_nil;
        int32_t r1 = -1, r2 = -1;
        // Both codes start at -1 and are not looked at further; what counts is that taking
        // succeeds in the pause after a batch.
        EXPECT_EQ(TBREKMailPackage_TakeMail(&fPackage, &mail, &r1, &r2), 0);
        if (out_code) {
            EXPECT_EQ(TBREKMailPackage_ResultCode(&fPackage, out_code), 0);
        }
        if (!mail) return "<none>";
        fMails.push_back(mail);
        return mailtest::Value(mail, range_id) + "|" + mailtest::Body(mail);
    }

    // The session's protocol on its net stream, for an exchange run by hand.
    TMailProtocol HandProtocol(TNetStream* out_net)
    {
        TMailProtocol protocol{};
        {
            // The record is locked just long enough to copy the two handles, and released before
            // the protocol is called. Both still belong to the session, so a caller closes the
            // exchange but deletes neither.
            TovaLocked<TMailSessionRecord, tova_handle> r(fPackage.fSession);
            protocol = r->fProtocol;
            *out_net = r->fNetStream;
        }
        TMailProtocol_SetNetStream(protocol, *out_net);
        return protocol;
    }
    // Steps net stream and protocol until the protocol fails (or `ms` pass).
    static int32_t StepUntilFailed(TMailProtocol protocol, TNetStream net, int ms = 5000)
    {
        int32_t r = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (r != TOVA_MAIL_E_FAILED && std::chrono::steady_clock::now() < deadline) {
            int32_t wait = 0;
            // The net stream goes first so that bytes which have just arrived reach the protocol
            // in the same turn. Its own result is not looked at, because a failure there shows up
            // in the protocol's result.
            TNetStream_Progress(net, &wait);
            r = TMailProtocol_Progress(protocol, &wait, 100);
        }
        return r;
    }

    HTTPStreamClass fHTTP{};
    TBREKMailPackage fPackage{};
    fs::path fSpool;
    std::unique_ptr<Gateway> fGateway;
    // The mails made by NewMail and those received through Take, all deleted in TearDown once the
    // package is closed.
    std::vector<TMail> fMails;
    std::vector<int32_t> fCodes;
};

TEST_F(MailGatewayTest, SentMailArrivesAsTheSerializerWroteIt)
{
    StartJob();
    TMail mail = NewMail();
    Set(mail, BREK_MAIL_X_KEYWORDS, "T1/TO");
    Set(mail, BREK_MAIL_X_S, "Lunch at 12?");
    Set(mail, BREK_MAIL_X_T1, "someone@example.jp");
    const std::string body = "Line one\r\nLine two \xC3\xA9\nend & 100%";
    tova_vhandle data = tova_std_vhandle_alloc(int32_t(body.size()));
    std::memcpy(tova_std_vhandle_lock(data), body.data(), body.size());
    tova_std_vhandle_unlock(data);
    ASSERT_TRUE(TBREKMail_SetBody(mail, data, int32_t(body.size())));

    ASSERT_EQ(TBREKMailPackage_Send(&fPackage, mail), 0);
    // 3 is the good end of a send and 7 the failed one. Waiting for either lets a failing send end
    // the test at once instead of after ten seconds.
    EXPECT_EQ(RunUntil({3, 7}), 3);
    EXPECT_EQ(fCodes, (std::vector<int32_t>{1, 2, 3}));

    // The bare LF in the body goes out as a full line end, and the two bytes of the accented
    // letter are escaped one by one. The charset set in SetUp changes nothing here; it only
    // appears in the Content-Type line.
    const std::string form = "X-S=Lunch+at+12%3F&X-T1=someone%40example.jp&BODY=Line+one%0D%0ALine+two+%C3%A9%0D%0Aend+%26+100%25";
    EXPECT_EQ(ReadFile(fSpool / "sent-0"), form);
    const std::string head = ReadFile(fSpool / "requests");
    const std::string host = "127.0.0.1:" + std::to_string(fGateway->fPort);
    // The request line keeps the port but the Host line does not. Content-Length is the size of
    // the form, although the X-Keywords line still follows it in the head.
    EXPECT_EQ(head, "POST http://" + host + "/send.cgi HTTP/1.1\r\nX-UE-AppType: mail\r\nX-UE-Version: 2.1\r\n"
                    "Host: 127.0.0.1\r\nUser-Agent: Handset/1.0\r\n"
                    "Content-Type: application/x-www-form-urlencoded;charset=Shift_JIS\r\n"
                    "Content-Length: " + std::to_string(form.size()) + "\r\nX-Keywords: T1/TO\r\n\r\n");
    int32_t done = -1, total = -1;
    EXPECT_EQ(TBREKMailPackage_Progress(&fPackage, &done, &total), 0);
    // Progress counts the form's bytes alone, without the request head, so both values equal the
    // Content-Length that was sent.
    EXPECT_EQ(done, int32_t(form.size()));
    EXPECT_EQ(total, int32_t(form.size()));
    EXPECT_EQ(TBREKMailPackage_Close(&fPackage), 0);
    // Closing takes the progress code back to 0, and the callback hears of that too, as the last
    // entry of fCodes shows.
    EXPECT_EQ(TBREKMailPackage_ProgressCode(&fPackage), 0);
    EXPECT_EQ(fCodes, (std::vector<int32_t>{1, 2, 3, 0}));
}

TEST_F(MailGatewayTest, MailBoxIsReadBatchByBatch)
{
    Box(1, "Content-Type: text/plain\r\n\r\nfirst mail\r\n");
    Box(2, "Content-Type: text/plain\r\n\r\nsecond mail\r\n");
    StartJob();
    // The two strings are used at different times: the location goes with requests for a batch and
    // the transaction id with the one that confirms the last batch. The requests compared at the
    // end show both.
    ASSERT_EQ(TBREKMailPackage_SetLocation(&fPackage, "box/7", 5, "t-1", 3), 0);
    // A kind the gateway has no request for starts nothing.
    EXPECT_EQ(TBREKMailPackage_Receive(&fPackage, BREK_MAIL_RECEIVE_KINDS), TOVA_E_INVAL);
    EXPECT_EQ(TBREKMailPackage_ProgressCode(&fPackage), 0);
    ASSERT_EQ(TBREKMailPackage_Receive(&fPackage, 1), 0);
    ASSERT_EQ(RunUntil({10, 15}), 10);
    int32_t code = 0;
    // The gateway numbers its batches in the range line. The first ends in a count, so more
    // follow; the second carries the EOF word, which makes it the last.
    EXPECT_EQ(Take(&code), "00001/00001|Content-Type: text/plain\r\n\r\nfirst mail\r\n");
    EXPECT_EQ(code, 200);
    // A receive of another kind is refused and leaves the running job's kind.
    EXPECT_EQ(TBREKMailPackage_Receive(&fPackage, 2), TOVA_MAIL_E_STATE);
    // Outside the pause nothing is handed out.
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 1), 0);
    TMail none = tova_handle_nil;
    EXPECT_EQ(TBREKMailPackage_TakeMail(&fPackage, &none, nullptr, nullptr), TOVA_MAIL_E_STATE);
    ASSERT_EQ(RunUntil({10, 15}), 10);
    EXPECT_EQ(Take(), "00002/AIEOF|Content-Type: text/plain\r\n\r\nsecond mail\r\n");
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 1), 0);
    EXPECT_EQ(RunUntil({11, 15}), 11);
    const std::string requests = ReadFile(fSpool / "requests");
    EXPECT_NE(requests.find("/a_mes.cgi?ATT=ALL HTTP/1.1\r\n"), std::string::npos);
    // Three requests are made for two batches. The first asks from 00000, the second sends back
    // the first batch's range, and the third returns 00002/AIEOF and so reports that the last
    // batch has arrived.
    EXPECT_NE(requests.find("X-AID: 00000\r\nX-Content-Location: box/7\r\n\r\n"), std::string::npos);
    EXPECT_NE(requests.find("X-AID: 00001/00001\r\nX-Content-Location: box/7\r\n\r\n"), std::string::npos);
    EXPECT_NE(requests.find("X-AID: 00002/AIEOF\r\nX-Transaction-ID: t-1\r\n\r\n"), std::string::npos);
}

TEST_F(MailGatewayTest, CutOffAnswerFailsThenResumesWithoutLoss)
{
    Box(1, "Content-Type: text/plain\r\n\r\n" + std::string(4000, 'x') + "\r\n");
    // The file's existence is what counts, so it is written empty.
    std::ofstream(fSpool / "drop-1") << "";
    StartJob();
    ASSERT_EQ(TBREKMailPackage_Receive(&fPackage, 1), 0);
    ASSERT_EQ(RunUntil({10, 15}), 15);
    TMailError error{};
    ASSERT_EQ(TBREKMailPackage_GetError(&fPackage, &error), 0);
    // The error must come from the net stream and not from the protocol: the connection ended
    // inside the body, and no status of the gateway's is to blame.
    EXPECT_EQ(error.fKind, TOVA_MAIL_ERROR_NETSTREAM);
    EXPECT_LT(error.fCode, 0);
    // Resumed, the same batch is asked for again and read whole.
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 0), 0);
    // Continue with 0 asks for the failed batch again, while 1, used further down, accepts the
    // batch and goes on to what follows it.
    ASSERT_EQ(RunUntil({10, 15}), 10);
    EXPECT_EQ(Take(), "00001/AIEOF|Content-Type: text/plain\r\n\r\n" + std::string(4000, 'x') + "\r\n");
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 1), 0);
    EXPECT_EQ(RunUntil({11, 15}), 11);
}

TEST_F(MailGatewayTest, RefusedSendFailsWithTheGatewaysAnswer)
{
    // A status of 200 is not enough for a send. The gateway's normal answer to an accepted mail is
    // 252, as BodyWrittenAfterTheHeadStillGoesOut shows, so this one ends as a protocol error with
    // code 200.
    std::ofstream(fSpool / "answer", std::ios::binary) << "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nnot accepted";
    StartJob();
    TMail mail = NewMail();
    Set(mail, BREK_MAIL_X_KEYWORDS, "T1/TO");
    ASSERT_EQ(TBREKMailPackage_Send(&fPackage, mail), 0);
    EXPECT_EQ(RunUntil({3, 7}), 7);
    EXPECT_EQ(fCodes, (std::vector<int32_t>{1, 2, 7}));
    TMailError error{};
    ASSERT_EQ(TBREKMailPackage_GetError(&fPackage, &error), 0);
    EXPECT_EQ(error.fKind, TOVA_MAIL_ERROR_PROTOCOL);
    EXPECT_EQ(error.fCode, 200);
    // The answer as it came, its header block and its body.
    EXPECT_TRUE(TString_IsEqualCS(TString{uint32_t(error.fDetail)},
                                  "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nnot accepted"));
}

TEST_F(MailGatewayTest, ReceiveAnswersByStatus)
{
    // A null `text` marks the row that succeeds; the others expect an error with that text. The
    // 302 keeps no text, the 554 is an error for kind 0 but a mail for kind 3, and the blank line
    // within the 261's body must not cut the text short.
    const struct {
        int32_t kind;
        const char* answer;
        int32_t end, code;
        const char* text;
    } cases[] = {
        {1, "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 4\r\n\r\nmove", 15, 302, ""},
        {0, "HTTP/1.1 554 Busy\r\nContent-Length: 4\r\n\r\nbusy", 15, 554,
         "HTTP/1.1 554 Busy\r\nContent-Length: 4\r\n\r\nbusy"},
        {1, "HTTP/1.1 261 Odd\r\nContent-Length: 10\r\n\r\nhead\n\ntail", 15, 261,
         "HTTP/1.1 261 Odd\r\nContent-Length: 10\r\n\r\nhead\n\ntail"},
        {3, "HTTP/1.1 554 Busy\r\nX-CID: 00001/CIEOF\r\nContent-Length: 4\r\n\r\nbusy", 10, 0, nullptr},
    };
    for (const auto& c : cases) {
        std::ofstream(fSpool / "answer", std::ios::binary) << c.answer;
        StartJob();
        ASSERT_EQ(TBREKMailPackage_Receive(&fPackage, c.kind), 0);
        EXPECT_EQ(RunUntil({10, 15}), c.end) << c.answer;
        TMailError error{};
        if (c.text) {
            ASSERT_EQ(TBREKMailPackage_GetError(&fPackage, &error), 0);
            EXPECT_EQ(error.fKind, TOVA_MAIL_ERROR_PROTOCOL);
            EXPECT_EQ(error.fCode, c.code);
            EXPECT_TRUE(TString_IsEqualCS(TString{uint32_t(error.fDetail)}, c.text)) << c.answer;
        } else {
            int32_t code = 0;
            // The Content-Length line is part of the mail's MIME text, whereas the status line and
            // X-CID are taken out. The result code still reports the 554 under which the mail
            // came.
            EXPECT_EQ(Take(&code, BREK_MAIL_X_AID + 2), "00001/CIEOF|Content-Length: 4\r\n\r\nbusy");
            EXPECT_EQ(code, 554);
            // The job is only paused after its batch and still needs the connection, so closing is
            // refused.
            EXPECT_EQ(TBREKMailPackage_CloseConnections(&fPackage), TOVA_MAIL_E_STATE);
            TNetStream net{};
            {
                TovaLocked<TMailSessionRecord, tova_handle> r(fPackage.fSession);
                net = r->fNetStream;
            }
            char value[8];
            int32_t length = int32_t(sizeof value);
            // Header names are matched without regard to case: "x-cid" finds the line sent as
            // X-CID.
            EXPECT_TRUE(THTTPNetStream_FindHeaderValue(net, "x-cid", value, &length));
            EXPECT_EQ(length, 11);  // the whole value's length, its copy cut at the capacity
            // All eight bytes are filled with text and there is no room for a terminator, so the
            // copy has to be read by its size.
            EXPECT_EQ(std::string(value, sizeof value), "00001/CI");
            length = int32_t(sizeof value);
            EXPECT_TRUE(THTTPNetStream_GetHeaderValue(net, TOVA_HPHDR_CONTENT_LENGTH, value, &length));
            EXPECT_EQ(std::string(value, size_t(length)), "4");
            length = int32_t(sizeof value);
            // The status line is no header, even when its first word is given as the name. The
            // search then returns false and sets the length to -1.
            EXPECT_FALSE(THTTPNetStream_FindHeaderValue(net, "HTTP/1.1", value, &length));
            EXPECT_EQ(length, -1);
            EXPECT_EQ(TBREKMailPackage_NetStreamConnection(&fPackage), TOVA_NETSTREAM_CONNECTED);
        }
        if (!c.text) {
            // The good row still stands in the pause after its batch and has to reach the end of
            // its abort, 14, before it is closed. The failed rows are at their end already.
            EXPECT_EQ(TBREKMailPackage_Abort(&fPackage), 0);
            EXPECT_EQ(RunUntil({14}), 14);
        }
        EXPECT_EQ(TBREKMailPackage_Close(&fPackage), 0);
        // The gateway is gone before the next row writes its "answer" file, so no old process can
        // serve a new row.
        fGateway.reset();
    }
}

TEST_F(MailGatewayTest, AbortedSendEndsWithoutItsSerializer)
{
    StartJob();
    TMail mail = NewMail();
    Set(mail, BREK_MAIL_X_KEYWORDS, "T1/TO");
    ASSERT_EQ(TBREKMailPackage_Send(&fPackage, mail), 0);
    int32_t wait = 0;
    // Three steps get the send under way without finishing it, so the abort meets a job whose
    // serializer exists.
    for (int i = 0; i < 3; ++i) TBREKMailPackage_Run(&fPackage, 100, &wait);
    // An unknown choice is refused as invalid and must not disturb the running job, which the
    // abort then finds as it was.
    EXPECT_EQ(TBREKMailPackage_Continue(&fPackage, 4), TOVA_E_INVAL);
    ASSERT_EQ(TBREKMailPackage_Abort(&fPackage), 0);
    EXPECT_EQ(RunUntil({6}), 6);
    // 1 and 2 come from the started send and 4, 5 and 6 from the abort. The good end 3 must not
    // appear.
    EXPECT_EQ(fCodes, (std::vector<int32_t>{1, 2, 4, 5, 6}));
    {
        TovaLocked<TBREKMailSessionRecord, tova_handle> r(fPackage.fSession);
        EXPECT_FALSE(r->fSerializer);
    }
    EXPECT_EQ(TBREKMailPackage_Close(&fPackage), 0);
    // With the job closed the connection may be dropped, which CloseConnections refuses while a
    // job stands in its pause.
    EXPECT_EQ(TBREKMailPackage_CloseConnections(&fPackage), 0);
    EXPECT_EQ(TBREKMailPackage_NetStreamConnection(&fPackage), TOVA_NETSTREAM_UNCONNECTED);
}

// The write side reads the request's body length from the head the protocol wrote.
TEST_F(MailGatewayTest, WriteSideReadsTheHeadsBodyLength)
{
    StartJob();
    const std::string where = "http://127.0.0.1:" + std::to_string(fGateway->fPort) + "/x";
    // The first head spells the name in lower case and puts a plus sign before the number, and
    // both must be read. The second has no length line, which counts as 0, even though the method
    // is set to POST for both rows.
    const struct {
        std::string head;
        int32_t length;
    } cases[] = {{"POST " + where + " HTTP/1.1\r\ncontent-length: +17\r\n\r\n", 17},
                 {"GET " + where + " HTTP/1.1\r\nHost: a\r\n\r\n", 0}};
    for (const auto& c : cases) {
        // A net stream of the test's own, made from the package's class. The session is not
        // involved, so it has to be closed and deleted here, before the stream it writes from.
        TNetStream net = TNetStream_New(&fPackage.fNetStreamClass);
        TStreamClass pipes{};
        PipeStreamClass_Initialize(&pipes);
        THStream out = THStream_NewPipe(&pipes, 256);
        TNetStream_SetWriteStream(net, out);
        ASSERT_EQ(TNetStream_Connect(net), 0);
        ASSERT_EQ(TNetStream_StartWrite(net), 0);
        TFixedString url = FixedString_NewSS(where.data(), int32_t(where.size()));
        THTTPNetStream_SetURL(net, url);
        THTTPNetStream_SetVersion(net, TOVA_HTTP_VERSION_1_1);
        THTTPNetStream_SetMethod(net, TOVA_HTTP_METHOD_POST);
        // The caller's reference is deleted while the net stream goes on, so the stream cannot
        // depend on it.
        TFixedString_Delete(url);
        int32_t taken = 0;
        // Half a head: the write side waits for the rest, again and again.
        const std::string head = c.head;
        THStream_Write(out, head.data(), int32_t(head.size() / 2), tova_false, &taken);
        // Starting at -1 proves that the call really sets the wait to 0.
        int32_t wait = -1;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(TNetStream_Progress(net, &wait), TOVA_MAIL_CONTINUE);
            EXPECT_EQ(wait, 0);
        }
        // Goes on from what the pipe took the first time, so the two writes together give the head
        // without a gap or an overlap.
        THStream_Write(out, head.data() + taken, int32_t(head.size()) - taken, tova_false, &taken);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(TNetStream_Progress(net, &wait), TOVA_MAIL_CONTINUE);
        int32_t done = -1, request = -1, response = -1;
        THTTPNetStream_Transfer(net, &done, &request, &response);
        EXPECT_EQ(request, c.length) << c.head;
        EXPECT_EQ(THStream_Available(out), 0);  // the head went to the HTTP stream
        TNetStream_Close(net);
        TNetStream_Delete(net);
        THStream_Delete(out);
    }
}

TEST_F(MailGatewayTest, EndingAfterABatchSendsTheEndWord)
{
    Box(1, "Content-Type: text/plain\r\n\r\none\r\n");
    Box(2, "Content-Type: text/plain\r\n\r\ntwo\r\n");
    StartJob();
    ASSERT_EQ(TBREKMailPackage_Receive(&fPackage, 1), 0);
    ASSERT_EQ(RunUntil({10, 15}), 10);
    EXPECT_EQ(Take(), "00001/00001|Content-Type: text/plain\r\n\r\none\r\n");
    // The user stops after the first of two batches. The END word goes out with that batch's
    // position, 00001/AIEND, in place of a request for the next one.
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, BREK_MAIL_CONTINUE_END), 0);
    EXPECT_EQ(RunUntil({11, 15}), 11);
    // The second 9 is the closing request; 11 then ends the job without another pause at 10.
    EXPECT_EQ(fCodes, (std::vector<int32_t>{8, 9, 10, 9, 11}));
    const std::string requests = ReadFile(fSpool / "requests");
    EXPECT_NE(requests.find("X-AID: 00001/AIEND\r\n\r\n"), std::string::npos);
    EXPECT_EQ(requests.find("X-AID: 00001/00001"), std::string::npos);  // the second batch was not asked for
}

TEST_F(MailGatewayTest, NextRangeOfTheAnswerDecidesWhetherToAskAgain)
{
    // `end` is the code expected after Continue, and `asked_again` tells whether a second request
    // was made. Both a missing range and a count of 0 look like an end, but only the position 0
    // together with the count 0 is one; from 00001/00000 the job asks on.
    const struct {
        const char* range;  // the answer's range line
        const char* value;  // as the mail keeps it
        int32_t end;        // after the user's choice to go on
        bool asked_again;
    } cases[] = {
        // No range line: the next range is (0, 0), the end without a request.
        {"", "<none>", 11, false},
        // A count of 0 past the start still has a next batch to ask for.
        {"X-AID: 00001/00000\r\n", "00001/00000", 10, true},
    };
    for (const auto& c : cases) {
        std::ofstream(fSpool / "answer", std::ios::binary)
            << "HTTP/1.1 200 OK\r\n" << c.range << "Content-Type: text/plain\r\nContent-Length: 6\r\n\r\nalone\n";
        // The file may still hold the previous row's requests, and the search below would count
        // those as this row's.
        fs::remove(fSpool / "requests");
        StartJob();
        ASSERT_EQ(TBREKMailPackage_Receive(&fPackage, 1), 0);
        ASSERT_EQ(RunUntil({10, 15}), 10) << c.range;
        EXPECT_EQ(Take(), std::string(c.value) + "|Content-Type: text/plain\r\nContent-Length: 6\r\n\r\nalone\n");
        ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 1), 0);
        EXPECT_EQ(RunUntil({11, 15, c.end}), c.end) << c.range;
        const std::string requests = ReadFile(fSpool / "requests");
        // The search starts at 1 to step over the first request's own GET at position 0, so a hit
        // means a second request.
        EXPECT_EQ(requests.find("GET ", 1) != std::string::npos, c.asked_again) << c.range << requests;
        if (c.end == 10) {
            EXPECT_EQ(TBREKMailPackage_Abort(&fPackage), 0);
            EXPECT_EQ(RunUntil({14}), 14);
        }
        EXPECT_EQ(TBREKMailPackage_Close(&fPackage), 0) << c.range;
        fGateway.reset();
    }
}

TEST_F(MailGatewayTest, NextBatchAskedForBeforeThePauseIsRead)
{
    // The first mail is long, so that its range is read while its body is
    // still coming; the user goes on to the next batch then.
    Box(1, "Content-Type: text/plain\r\n\r\none " + std::string(100000, 'o') + "\r\n");
    Box(2, "Content-Type: text/plain\r\n\r\ntwo\r\n");
    StartJob();
    ASSERT_EQ(TBREKMailPackage_Receive(&fPackage, 1), 0);
    int32_t asked = TOVA_MAIL_E_STATE;
    // Continue is tried after every step. It is refused until the range has been read, and the
    // first success ends the loop. If the pause at 10 came first, `asked` would still hold the
    // refusal and the check below would fail.
    for (int i = 0; i < 100000 && asked != 0 && TBREKMailPackage_ProgressCode(&fPackage) != 10; ++i) {
        int32_t wait = 0;
        TBREKMailPackage_Run(&fPackage, 100, &wait);
        asked = TBREKMailPackage_Continue(&fPackage, 1);
    }
    ASSERT_EQ(asked, 0);
    // This pause belongs to the second batch. The first one's was passed over, as Take shows by
    // returning the mail with 00002/AIEOF.
    ASSERT_EQ(RunUntil({10, 15}), 10);
    EXPECT_EQ(Take(), "00002/AIEOF|Content-Type: text/plain\r\n\r\ntwo\r\n");
    EXPECT_EQ(TBREKMailPackage_Continue(&fPackage, 1), 0);
    EXPECT_EQ(RunUntil({11, 15}), 11);
}

TEST_F(MailGatewayTest, AbortOfAnExchangeEndedByItsRangeFinishes)
{
    // The answer's range (0, 0) ends the exchange without a request; an abort
    // that comes just then must still reach its end, not wait for good.
    std::ofstream(fSpool / "answer", std::ios::binary)
        << "HTTP/1.1 200 OK\r\nX-AID: 00000/00000\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n\r\nalone\n";
    StartJob();
    ASSERT_EQ(TBREKMailPackage_Receive(&fPackage, 1), 0);
    ASSERT_EQ(RunUntil({10, 15}), 10);
    // The mail is taken only so that TearDown deletes it; its text does not matter here.
    Take();
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 1), 0);
    int32_t wait = 0;
    TBREKMailPackage_Run(&fPackage, 100, &wait);  // the range is set: the exchange is done
    ASSERT_EQ(TBREKMailPackage_ProgressCode(&fPackage), 9);
    // The abort falls between the end of the exchange and the step that would report 11. The job
    // has to end as aborted, with 14.
    ASSERT_EQ(TBREKMailPackage_Abort(&fPackage), 0);
    EXPECT_EQ(RunUntil({14}), 14);
    EXPECT_EQ(TBREKMailPackage_Close(&fPackage), 0);
}

TEST_F(MailGatewayTest, FetchCopiesTheBodyAfterItsFirstBlock)
{
    // The body contains a blank line itself. Its 14 bytes are 5 + 4 + 5, and all have to come
    // through, so the search for the head's end must not start again inside the body.
    std::ofstream(fSpool / "answer", std::ios::binary)
        << "HTTP/1.1 200 OK\r\nContent-Length: 14\r\n\r\nfirst\r\n\r\nrest!";
    StartJob();
    TMailProtocol protocol{};
    TNetStream net{};
    THStream data{};
    {
        // The handles are copied under the lock, which ends with the block, and the exchange is
        // then stepped by hand. They remain the session's and are not deleted here.
        TovaLocked<TMailSessionRecord, tova_handle> r(fPackage.fSession);
        protocol = r->fProtocol;
        net = r->fNetStream;
        data = r->fDataStream;
    }
    TMailProtocol_SetNetStream(protocol, net);
    const std::string where = "http://127.0.0.1:" + std::to_string(fGateway->fPort) + "/doc";
    TFixedString url = FixedString_NewSS(where.data(), int32_t(where.size()));
    ASSERT_EQ(TBREKMailProtocol_Fetch(protocol, url), 0);
    TFixedString_Delete(url);
    EXPECT_EQ(TMailProtocol_State(protocol), 0x1001u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The base steps no exchange past its done bit: the fetch ends there.
    while (TMailProtocol_State(protocol) != 0x1004u && std::chrono::steady_clock::now() < deadline) {
        int32_t wait = 0;
        TNetStream_Progress(net, &wait);
        TMailProtocol_Progress(protocol, &wait, 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(TMailProtocol_State(protocol), 0x1004u);
    EXPECT_EQ(TMailProtocol_ResultCode(protocol), 200);
    char buffer[64];
    int32_t n = 0;
    THStream_Read(data, buffer, int32_t(sizeof buffer), &n);
    // The data stream gets the body only; status line and headers do not appear in it.
    EXPECT_EQ(std::string(buffer, size_t(n)), "first\r\n\r\nrest!");
    EXPECT_TRUE(THStream_IsComplete(data));
    EXPECT_EQ(TMailProtocol_Close(protocol), 0);
}

// The older handsets' receive session, run with their record stood in.
class OlderMailGatewayTest : public MailGatewayTest {
protected:
    OlderMailGatewayTest()
    {
        fOlder.fVersionId = 164;
        fOlder.fMailOlderSession = true;
    }
    // The received HTML mail's images, as the deserializer collects them.
    void Images(const std::string& html, int32_t skip = -1)
    {
        // Feeds the HTML straight into the session's deserializer, since these tests register no
        // mail callback that would have it scanned. Call it while the job is paused after a batch,
        // when the deserializer exists.
        TMailDeserialize des{};
        {
            TovaLocked<TBREKMailSessionRecord, tova_handle> r(fPackage.fSession);
            des = r->fDeserializer;
        }
        ASSERT_TRUE(des);
        // Scanning has to be switched on before the text is given.
        TBREKMailDeserialize_SetScanImages(des, tova_true);
        ASSERT_EQ(TBREKMailDeserialize_ScanImages(des, html.data(), int32_t(html.size())), 0);
        // Counted from 0, and -1 skips none. This clears an image the way a refusal by the mail
        // callback would.
        if (skip >= 0) TBREKMailDeserialize_SkipImage(des, skip);
    }
    int32_t Phase()
    {
        TovaLocked<TBREKMailSessionRecord, tova_handle> r(fPackage.fSession);
        return r->fBase.fPhase;
    }
    std::string Fetched()
    {
        TovaLocked<TBREKMailSessionRecord, tova_handle> r(fPackage.fSession);
        // No data and data of length 0 both give "". The data stays with the session, so this can
        // be called repeatedly.
        if (!r->fData) return "";
        TovaLocked<const char, tova_vhandle> data(r->fData);
        return std::string(data.get(), size_t(r->fDataLength));
    }
    TKernelGeneration fOlder{};
};

TEST_F(OlderMailGatewayTest, EmptyImageListGoesStraightToTheMailItems)
{
    const TKernelGenerationStandIn standIn(fOlder);
    Box(1, "Content-Type: text/html\r\n\r\n<p>no pictures</p>\r\n");
    StartJob();
    ASSERT_EQ(TBREKMailPackage_Receive(&fPackage, 1), 0);
    ASSERT_EQ(RunUntil({10, 15}), 10);
    Take();
    Images("<p>no pictures</p>");
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 0), 0);
    // The phase changes within Continue itself, before any step is run, because there is no image
    // to fetch.
    EXPECT_EQ(Phase(), 8);
    EXPECT_EQ(RunUntil({11, 15}), 11);
}

TEST_F(OlderMailGatewayTest, EachImageGetsTheHostsDecisionAndASkippedOneNoFetch)
{
    const TKernelGenerationStandIn standIn(fOlder);
    Box(1, "Content-Type: text/html\r\n\r\n<img src=p1.gif><img src=p2.gif><img src=p3.gif>\r\n");
    // There is a page for the first and the third image only. The second is never asked for, so it
    // needs none.
    std::ofstream(fSpool / "page-p1.gif", std::ios::binary) << "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nGIF1";
    std::ofstream(fSpool / "page-p3.gif", std::ios::binary) << "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nGIF3";
    StartJob();
    ASSERT_EQ(TBREKMailPackage_Receive(&fPackage, 1), 0);
    ASSERT_EQ(RunUntil({10, 15}), 10);
    Take();
    // The second address is one the mail callback refused.
    Images("<img src=p1.gif><img src=p2.gif><img src=p3.gif>", 1);
    int32_t length = -1;
    const std::string host = "http://127.0.0.1:" + std::to_string(fGateway->fPort);
    for (const auto& [expected, path] : {std::pair{"GIF1", "/p1.gif"}, std::pair{"", "/p2.gif"}, std::pair{"GIF3", "/p3.gif"}}) {
        ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 0), 0);
        // Each Continue moves on by one image, and every one of them ends in the pause 17, also
        // the skipped one, which then has no data. That gives the host a say about each address.
        ASSERT_EQ(RunUntil({17, 15, 18}), 17) << expected;
        EXPECT_EQ(Phase(), 7);
        EXPECT_EQ(Fetched(), expected);
        ASSERT_EQ(TBREKMailSession_ImageLength(fPackage.fSession, &length), 0);
        EXPECT_EQ(length, int32_t(std::strlen(expected)));
        // First the sizes, then the address and the data handed over.
        int32_t size = 0, header_size = 0;
        // Null pointers in place of the buffers ask for the sizes alone, and the image stays where
        // it is.
        ASSERT_EQ(TBREKMailSession_GetImage(fPackage.fSession, nullptr, &size, nullptr, &header_size, nullptr, nullptr), 0);
        // The size does not include a terminator: a string of exactly that many characters has to
        // equal the address.
        std::string address(size_t(size), '?');
        tova_vhandle data = tova_vhandle_nil;
        ASSERT_EQ(TBREKMailSession_GetImage(fPackage.fSession, address.data(), &size, nullptr, nullptr, &data, &length), 0);
        EXPECT_EQ(address, host + path);
        EXPECT_EQ(length, int32_t(std::strlen(expected)));
        // GetImage hands the data over, so the session has none left and the test frees it. For
        // the skipped image the handle may be nil, hence the check before the free.
        EXPECT_EQ(Fetched(), "");
        if (data) tova_std_vhandle_free(data);
    }
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 0), 0);
    EXPECT_EQ(Phase(), 8);
    EXPECT_EQ(RunUntil({11, 15}), 11);
    const std::string requests = ReadFile(fSpool / "requests");
    // Relative addresses were appended to the directory the mail came from.
    EXPECT_NE(requests.find("GET /p1.gif HTTP/1.1\r\n"), std::string::npos) << requests;
    EXPECT_NE(requests.find("GET /p3.gif HTTP/1.1\r\n"), std::string::npos) << requests;
    EXPECT_EQ(requests.find("/p2.gif"), std::string::npos);
    // Neither the receive request nor the image fetches of the older session carry the operator's
    // application headers.
    EXPECT_EQ(requests.find("X-UE-"), std::string::npos);
}

TEST_F(OlderMailGatewayTest, ImageLargerThanTheSessionTakesFailsTheImage)
{
    const TKernelGenerationStandIn standIn(fOlder);
    Box(1, "Content-Type: text/html\r\n\r\n<img src=big.gif><img src=small.gif>\r\n");
    // 1048577 bytes, one more than 1 MiB.
    const std::string big(size_t(1 << 20) + 1, 'x');
    std::ofstream(fSpool / "page-big.gif", std::ios::binary)
        << "HTTP/1.1 200 OK\r\nContent-Length: " << big.size() << "\r\n\r\n" << big;
    std::ofstream(fSpool / "page-small.gif", std::ios::binary) << "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    StartJob();
    ASSERT_EQ(TBREKMailPackage_Receive(&fPackage, 1), 0);
    ASSERT_EQ(RunUntil({10, 15}), 10);
    Take();
    Images("<img src=big.gif><img src=small.gif>");
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 0), 0);
    // 18 reports a failure of this image alone. The job is not lost, and none of the image's data
    // is kept.
    ASSERT_EQ(RunUntil({17, 18, 15}), 18);
    EXPECT_EQ(Fetched(), "");
    // The host goes on with the next image.
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 0), 0);
    ASSERT_EQ(RunUntil({17, 18, 15}), 17);
    EXPECT_EQ(Fetched(), "ok");
}

TEST_F(OlderMailGatewayTest, RedirectOfAnImageWaitsForTheHost)
{
    const TKernelGenerationStandIn standIn(fOlder);
    Box(1, "Content-Type: text/html\r\n\r\n<img src=p1.gif><img src=p2.gif>\r\n");
    StartJob();
    const std::string host = "http://127.0.0.1:" + std::to_string(fGateway->fPort);
    // The pages can only be written after StartJob, because their Location lines contain the
    // gateway's port. They are in place before the job asks for them.
    const auto page = [&](const char* name, const std::string& text) {
        std::ofstream(fSpool / ("page-" + std::string(name)), std::ios::binary) << text;
    };
    const auto moved = [&](const char* to) {
        return "HTTP/1.1 302 Found\r\nLocation: " + host + to + "\r\nContent-Length: 5\r\n\r\nmoved";
    };
    // The first image is sent on twice, to r1 and then to the final page; the second image once.
    page("p1.gif", moved("/r1"));
    page("r1", moved("/final"));
    page("final", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nFIN");
    page("p2.gif", moved("/final"));
    ASSERT_EQ(TBREKMailPackage_Receive(&fPackage, 1), 0);
    ASSERT_EQ(RunUntil({10, 15}), 10);
    Take();
    Images("<img src=p1.gif><img src=p2.gif>");
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 0), 0);
    // Each redirect of the same fetch is told again through the same sub-state.
    for (const char* target : {"/r1", "/final"}) {
        ASSERT_EQ(RunUntil({26, 17, 18}), 26) << target;
        TFixedString a{}, b{};
        // The second string is the address the redirect leads to. Both are only read here and not
        // deleted.
        ASSERT_EQ(TBREKMailSession_GetRedirect(fPackage.fSession, &a, &b), 0);
        HTTPFixedText text(b);
        EXPECT_EQ(std::string(text.text(), size_t(text.length())), host + target);
        // Continue with 1 follows the redirect, and 2, used further down, refuses it.
        ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 1), 0);
    }
    ASSERT_EQ(RunUntil({17, 18}), 17);
    EXPECT_EQ(Fetched(), "FIN");
    // A redirect the host refuses fails that image.
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 0), 0);
    ASSERT_EQ(RunUntil({26, 17, 18}), 26);
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 2), 0);
    EXPECT_EQ(RunUntil({17, 18}), 18);
    EXPECT_EQ(Fetched(), "");
}

TEST_F(OlderMailGatewayTest, UrlFetchFollowsXQVROnlyWithStatus260)
{
    const TKernelGenerationStandIn standIn(fOlder);
    StartJob();
    const std::string host = "http://127.0.0.1:" + std::to_string(fGateway->fPort);
    // The blanks around the address are meant to be there: they have to be removed before it is
    // kept, as the comparison with the plain address shows.
    std::ofstream(fSpool / "page-doc", std::ios::binary)
        << "HTTP/1.1 260 More\r\nX-QVR:  " << host << "/next \r\nContent-Length: 3\r\n\r\ndoc";
    std::ofstream(fSpool / "page-plain", std::ios::binary)
        << "HTTP/1.1 200 OK\r\nX-QVR: " << host << "/next\r\nContent-Length: 5\r\n\r\nplain";
    std::ofstream(fSpool / "page-next", std::ios::binary) << "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext";
    const auto fetchURL = [&](const char* path) {
        const std::string url = host + path;
        const TFixedString fixed = FixedString_NewSS(url.data(), int32_t(url.size()));
        // The address has to be set before the Continue that starts the fetch, while the session
        // stands in the pause where it waits for one. The caller's string is deleted right
        // afterwards.
        EXPECT_EQ(TBREKMailSession_SetFetchURL(fPackage.fSession, fixed), 0);
        TFixedString_Delete(fixed);
    };
    ASSERT_EQ(TBREKMailPackage_Receive(&fPackage, 5), 0);
    ASSERT_EQ(RunUntil({19, 15}), 19);
    fetchURL("/doc");
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 0), 0);
    // 21 is the pause after a fetch that worked, while 22 and 15 are failures. They are listed so
    // that a failing fetch ends the wait at once.
    ASSERT_EQ(RunUntil({21, 22, 15}), 21);
    EXPECT_EQ(Fetched(), "doc");
    {
        TovaLocked<TBREKMailSessionRecord, tova_handle> r(fPackage.fSession);
        ASSERT_TRUE(r->fFollowURL);
        HTTPFixedText follow(r->fFollowURL);
        EXPECT_EQ(std::string(follow.text(), size_t(follow.length())), host + "/next");
    }
    char text[64] = {};
    int32_t size = int32_t(sizeof text);
    // `size` goes in as the room and comes back as the length of the address, so it has to be set
    // again before each further call.
    TBREKMailSession_GetFollowURL(fPackage.fSession, text, &size);
    EXPECT_EQ(std::string(text, size_t(size)), host + "/next");
    size = int32_t(sizeof text);
    int32_t length = 0;
    ASSERT_EQ(TBREKMailSession_FetchLength(fPackage.fSession, &length), 0);
    EXPECT_EQ(length, 3);
    ASSERT_EQ(TBREKMailSession_GetFetched(fPackage.fSession, text, &size, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(text, size_t(size)), host + "/doc");
    // With a follow-up address kept, Continue with 0 fetches that one and pauses at 24. Without
    // one, as after the plain page, the same call leads back to 19, where the session waits for a
    // new address.
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 0), 0);
    ASSERT_EQ(RunUntil({24, 25, 15}), 24);
    // The same answer without status 260 names no follow-up: back to the host.
    fetchURL("/plain");
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 0), 0);
    ASSERT_EQ(RunUntil({21, 22, 15}), 21);
    EXPECT_EQ(Fetched(), "plain");
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 0), 0);
    ASSERT_EQ(RunUntil({19, 22, 15}), 19);
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 2), 0);
    EXPECT_EQ(RunUntil({11, 15}), 11);
    const std::string requests = ReadFile(fSpool / "requests");
    const size_t plain = requests.find("GET /plain ");
    ASSERT_NE(plain, std::string::npos) << requests;
    // Looking at both sides of the plain request shows that the follow-up was fetched after the
    // first document and not again after the second.
    EXPECT_LT(requests.find("GET /next "), plain) << requests;
    EXPECT_EQ(requests.find("GET /next ", plain), std::string::npos) << requests;
    // Kind 5 only fetches the addresses given to it and never asks for a mail batch.
    EXPECT_EQ(requests.find("_mes.cgi"), std::string::npos);
}

TEST_F(OlderMailGatewayTest, StatusCodesOfTheOlderSessionAndTheMasters)
{
    TKernelGeneration master{};
    master.fVersionId = 172;
    // The older session tells many phases apart that the master reports alike. In state 0x202 the
    // phases 6, 17 and 20 give it 26, 27 and 28, and the failed state 0x1000202 has 18, 22 and 25
    // where the master knows only 15. A -1 marks a pair for which that generation has no code.
    const struct {
        uint32_t state;
        int32_t sub;
        int32_t older, master;
    } cases[] = {
        {0x208, 3, 10, 10},    {0x208, 7, 17, -1},    {0x208, 14, 19, -1},   {0x208, 21, 24, -1},
        {0x208, 22, 21, -1},   {0x202, 4, 16, -1},    {0x202, 5, 16, -1},    {0x202, 7, 16, 9},
        {0x202, 6, 26, -1},    {0x202, 17, 27, 9},    {0x202, 20, 28, 9},    {0x202, 16, 20, 9},
        {0x202, 19, 23, 9},    {0x202, 12, 9, 9},     {0x202, 8, -1, 9},     {0x202, 0, 8, 8},
        {0x1000202, 5, 18, 15}, {0x1000202, 22, 22, 15}, {0x1000202, 18, 25, 15}, {0x1000202, 2, 15, 15},
        {0x1000102, 2, 7, 7},  {0x204, 23, 11, 11},
    };
    StartJob();
    for (const auto& c : cases) {
        {
            // State and phase are written straight into the record, so no job has to be driven
            // into each of them. The block ends the lock before ProgressCode is called on the same
            // session.
            TovaLocked<TBREKMailSessionRecord, tova_handle> r(fPackage.fSession);
            r->fBase.fState = c.state;
            r->fBase.fPhase = c.sub;
        }
        for (const auto& [record, code] : {std::pair{&fOlder, c.older}, std::pair{&master, c.master}}) {
            const TKernelGenerationStandIn standIn(*record);
            EXPECT_EQ(TBREKMailSession_ProgressCode(fPackage.fSession), code)
                << std::hex << c.state << std::dec << "/" << c.sub << " " << record->fVersionId;
        }
    }
    TovaLocked<TBREKMailSessionRecord, tova_handle> r(fPackage.fSession);
    // The session has to look idle again, since TearDown closes a job according to this state.
    r->fBase.fState = 0;
    r->fBase.fPhase = 0;
}

using OlderMailSessionTest = TovaTankTest;

TEST_F(OlderMailSessionTest, FollowUpAddressOnlyWithStatus260AndHttp)
{
    const struct {
        int32_t status;
        const char* value;
        const char* kept;
    } cases[] = {
        {260, " http://n.example.jp/next \t", "http://n.example.jp/next"},
        {260, "HTTP://n/x", "HTTP://n/x"},
        {200, "http://n/x", nullptr},
        {261, "http://n/x", nullptr},
        {260, "https://n/x", nullptr},
        {260, "/relative", nullptr},
        {260, "  ", nullptr},
        {260, "http:/", nullptr},
    };
    FixedString_Initialize();
    for (const auto& c : cases) {
        const TFixedString kept = TBREKMailSession_FollowURLOf(c.status, c.value, int32_t(std::strlen(c.value)));
        if (!c.kept) {
            EXPECT_EQ(kept, tova_handle_nil) << c.status << " " << c.value;
            continue;
        }
        ASSERT_TRUE(kept) << c.value;
        {
            HTTPFixedText text(kept);
            EXPECT_EQ(std::string(text.text(), size_t(text.length())), c.kept);
        }
        TFixedString_Delete(kept);
    }
}

TEST(DDFWriters, CountingAndCopyingAgree)
{
    const char* pieces[] = {"<media>", "", "<extension/>", "</media>"};
    int32_t counted = 0, written = -1;
    // The same pieces run through both writers. The first pass only adds up the lengths, 7 + 0 +
    // 12 + 8 = 27, and that sum sizes the buffer for the second.
    for (const char* p : pieces) DDF_CountWriter(&counted, p, int32_t(std::strlen(p)), &written);
    // The buffer has no spare byte, so a writer that added a terminator or more than was counted
    // would run past it.
    std::string out(size_t(counted), '?');
    TDDFBuffer buffer{out.data(), 0};
    for (const char* p : pieces) {
        EXPECT_EQ(DDF_BufferWriter(&buffer, p, int32_t(std::strlen(p)), &written), 0);
        // An empty piece is a success that writes 0 bytes, not an error.
        EXPECT_EQ(written, int32_t(std::strlen(p)));
    }
    EXPECT_EQ(buffer.fOffset, counted);
    EXPECT_EQ(out, "<media><extension/></media>");
}

using DDFTreeTest = TovaTankTest;

// The getters make what the tree lacks, once, where a descriptor has it.
TEST_F(DDFTreeTest, MediaAndExtensionAreMadeOnceWhereMissing)
{
    TDDFTree tree;
    ASSERT_TRUE(TDDFTree_Initialize(&tree));
    const tova_pix root = TTree_Root(&tree.fTree);
    // The Find call only looks and must leave the tree as it is. ExtensionElement makes what is
    // missing, here the media element and the extension below it.
    EXPECT_EQ(TDDFTree_FindMediaElement(&tree), tova_pix_nil);
    const tova_pix extension = TDDFTree_ExtensionElement(&tree);
    ASSERT_NE(extension, tova_pix_nil);
    const tova_pix media = TDDFTree_FindMediaElement(&tree);
    ASSERT_NE(media, tova_pix_nil);
    EXPECT_EQ(TTree_FirstChild(&tree.fTree, root), media);
    EXPECT_EQ(TTree_Next(&tree.fTree, media), tova_pix_nil) << "one media element";
    EXPECT_EQ(TTree_FirstChild(&tree.fTree, media), extension);
    EXPECT_TRUE(TDDFTree_IsElement(&tree, extension, TOVA_PDEELEM_EXTENSION));
    // Asking again returns the same elements; the two Next checks show that no second one was
    // added beside them.
    EXPECT_EQ(TDDFTree_ExtensionElement(&tree), extension);
    EXPECT_EQ(TDDFTree_MediaElement(&tree), media);
    EXPECT_EQ(TTree_Next(&tree.fTree, extension), tova_pix_nil) << "no second extension";
    // An extension that follows other children is found among them.
    TDDFTree_RemoveElement(&tree, extension);
    // The name element goes in first, so the extension is not the first child and has to be
    // searched for among its siblings.
    ASSERT_NE(TDDFTree_NewElement(&tree, media, &kDDFElements[TOVA_PDEELEM_NAME]), tova_pix_nil);
    const tova_pix later = TDDFTree_NewElement(&tree, media, &kDDFElements[TOVA_PDEELEM_EXTENSION]);
    EXPECT_EQ(TDDFTree_ExtensionElement(&tree), later);
    // A root whose first child is not media gets a media element of its own.
    TDDFTree_RemoveElement(&tree, media);
    const tova_pix other = TDDFTree_NewElement(&tree, root, &kDDFElements[TOVA_PDEELEM_TYPE]);
    EXPECT_EQ(TDDFTree_FindMediaElement(&tree), tova_pix_nil);
    // The root already has a child of another type. That one is kept, and the new media element is
    // placed after it.
    const tova_pix made = TDDFTree_MediaElement(&tree);
    ASSERT_NE(made, tova_pix_nil);
    EXPECT_EQ(TTree_Next(&tree.fTree, other), made) << "appended under the root";
    TDDFTree_Finalize(&tree);
}

TEST_F(MailGatewayTest, AbortWhileTheAnswerIsAwaitedClosesTheConnection)
{
    // The file tells the gateway to take the request and not to answer it.
    std::ofstream(fSpool / "hang") << "";
    StartJob();
    ASSERT_EQ(TBREKMailPackage_Receive(&fPackage, 1), 0);
    // Run until the gateway holds the request and the answer is awaited.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fs::exists(fSpool / "requests") && std::chrono::steady_clock::now() < deadline) {
        int32_t wait = 0;
        TBREKMailPackage_Run(&fPackage, 100, &wait);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(fs::exists(fSpool / "requests"));
    // The request has arrived by now. The further steps bring the session to the point where it
    // has nothing left to do but wait.
    for (int i = 0; i < 20; ++i) {
        int32_t wait = 0;
        TBREKMailPackage_Run(&fPackage, 100, &wait);
    }
    ASSERT_EQ(TBREKMailPackage_Abort(&fPackage), 0);
    EXPECT_EQ(RunUntil({14}), 14);
    // Checked before Close, so it is the abort that dropped the connection. An answer still owed
    // on it could otherwise reach the next request.
    EXPECT_EQ(TBREKMailPackage_NetStreamConnection(&fPackage), TOVA_NETSTREAM_UNCONNECTED);
    EXPECT_EQ(TBREKMailPackage_Close(&fPackage), 0);
}

// A send whose body comes only after its head has gone out waits for it.
TEST_F(MailGatewayTest, BodyWrittenAfterTheHeadStillGoesOut)
{
    StartJob();
    const std::string where = "http://127.0.0.1:" + std::to_string(fGateway->fPort) + "/send.cgi";
    const std::string body = "X-S=late&BODY=after";
    const std::string head = "POST " + where + " HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    TNetStream net = TNetStream_New(&fPackage.fNetStreamClass);
    TStreamClass pipes{};
    PipeStreamClass_Initialize(&pipes);
    THStream out = THStream_NewPipe(&pipes, 256);
    THStream in = THStream_NewPipe(&pipes, 256);
    TNetStream_SetWriteStream(net, out);
    TNetStream_SetReadStream(net, in);
    TFixedString url = FixedString_NewSS(where.data(), int32_t(where.size()));
    THTTPNetStream_SetURL(net, url);
    TFixedString_Delete(url);
    THTTPNetStream_SetVersion(net, TOVA_HTTP_VERSION_1_1);
    THTTPNetStream_SetMethod(net, TOVA_HTTP_METHOD_POST);
    ASSERT_EQ(TNetStream_Connect(net), 0);
    ASSERT_EQ(TNetStream_StartWrite(net), 0);
    int32_t taken = 0, wait = 0;
    // The end flag is false, as the body is still to come. Content-Length has already announced
    // it.
    THStream_Write(out, head.data(), int32_t(head.size()), tova_false, &taken);
    // For 200 turns there is nothing to send. The net stream must neither fail nor take the write
    // side as done.
    for (int i = 0; i < 200; ++i) {
        EXPECT_NE(TNetStream_Progress(net, &wait), TOVA_MAIL_E_FAILED);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    THStream_Write(out, body.data(), int32_t(body.size()), tova_true, &taken);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (TNetStream_WriteState(net) != TOVA_NETSTREAM_SIDE_DONE && std::chrono::steady_clock::now() < deadline) {
        ASSERT_NE(TNetStream_Progress(net, &wait), TOVA_MAIL_E_FAILED);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Reading starts only when the request is out completely. Both loops share one deadline, so
    // sending and answering together have five seconds.
    ASSERT_EQ(TNetStream_StartRead(net), 0);
    while (TNetStream_ReadState(net) != TOVA_NETSTREAM_SIDE_DONE && std::chrono::steady_clock::now() < deadline) {
        ASSERT_NE(TNetStream_Progress(net, &wait), TOVA_MAIL_E_FAILED);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // 252 is the status with which the gateway accepts a mail.
    EXPECT_EQ(THTTPNetStream_StatusCode(net), 252);
    EXPECT_EQ(ReadFile(fSpool / "sent-0"), body);
    TNetStream_Close(net);
    TNetStream_Delete(net);
    THStream_Delete(out);
    THStream_Delete(in);
}

TEST_F(MailGatewayTest, FetchRefusedAtOnceKeepsNoText)
{
    std::ofstream(fSpool / "answer", std::ios::binary) << "HTTP/1.1 554 No\r\nContent-Length: 2\r\n\r\nno";
    StartJob();
    TNetStream net{};
    TMailProtocol protocol = HandProtocol(&net);
    const std::string where = "http://127.0.0.1:" + std::to_string(fGateway->fPort) + "/doc";
    TFixedString url = FixedString_NewSS(where.data(), int32_t(where.size()));
    ASSERT_EQ(TBREKMailProtocol_Fetch(protocol, url), 0);
    // A second fetch is turned away while the first runs, and the first goes on undisturbed to its
    // own result below.
    EXPECT_EQ(TBREKMailProtocol_Fetch(protocol, url), TOVA_MAIL_E_BUSY);
    TFixedString_Delete(url);
    ASSERT_EQ(StepUntilFailed(protocol, net), TOVA_MAIL_E_FAILED);
    TMailError error{};
    ASSERT_EQ(TMailProtocol_GetError(protocol, &error), 0);
    EXPECT_EQ(error.fCode, 554);
    // A fetch keeps only the status. A 554 to a receive of kind 0, by contrast, keeps the whole
    // answer as the error's text.
    EXPECT_TRUE(TString_IsEqualCS(TString{uint32_t(error.fDetail)}, ""));
    EXPECT_EQ(TMailProtocol_Close(protocol), 0);
}

TEST_F(MailGatewayTest, LongAnswerHeadReachesTheResultTextWhole)
{
    // A head that comes in pieces and is larger than the stream between net
    // stream and protocol: copied once it is whole, read through in parts.
    const std::string answer = "HTTP/1.1 261 Odd\r\nX-Pad: " + std::string(40000, 'p') + "\r\nContent-Length: 4\r\n\r\ntail";
    std::ofstream(fSpool / "answer", std::ios::binary) << answer;
    StartJob();
    ASSERT_EQ(TBREKMailPackage_Receive(&fPackage, 1), 0);
    // Status 261 fails the receive, and that makes the complete answer the error's text, which is
    // what this test compares.
    ASSERT_EQ(RunUntil({10, 15}), 15);
    TMailError error{};
    ASSERT_EQ(TBREKMailPackage_GetError(&fPackage, &error), 0);
    EXPECT_EQ(error.fKind, TOVA_MAIL_ERROR_PROTOCOL);
    EXPECT_EQ(error.fCode, 261);
    EXPECT_TRUE(TString_IsEqualCS(TString{uint32_t(error.fDetail)}, answer.c_str()));
}

TEST_F(MailGatewayTest, BusyAnswerWithALongHeadStillCarriesItsMail)
{
    // A 554 for kind 3 carries mail when it has a body: its length must be
    // known as soon as the status is, though the head is larger than the
    // stream it is copied through.
    std::string pad;
    while (pad.size() < 20000) pad += "X-Pad: " + std::string(60, 'p') + "\r\n";
    // The padding lies between X-CID and Content-Length, so the line that tells whether there is a
    // body comes only after more than 20000 bytes.
    std::ofstream(fSpool / "answer", std::ios::binary)
        << "HTTP/1.1 554 Busy\r\nX-CID: 00001/CIEOF\r\n" + pad + "Content-Length: 4\r\n\r\nbusy";
    StartJob();
    ASSERT_EQ(TBREKMailPackage_Receive(&fPackage, 3), 0);
    ASSERT_EQ(RunUntil({10, 15}), 10);
    int32_t code = 0;
    // The gateway's own lines stay out of the mail, as in a short head.
    EXPECT_EQ(Take(&code, BREK_MAIL_X_AID + 2), "00001/CIEOF|Content-Length: 4\r\n\r\nbusy");
    EXPECT_EQ(code, 554);
    EXPECT_EQ(TBREKMailPackage_Abort(&fPackage), 0);
    EXPECT_EQ(RunUntil({14}), 14);
}

TEST_F(MailGatewayTest, FetchThatCannotBeSentFailsWithItsRecord)
{
    StartJob();
    TNetStream net{};
    TMailProtocol protocol = HandProtocol(&net);
    // The gateway gone, nothing listens there: the request cannot go out.
    const std::string where = "http://127.0.0.1:" + std::to_string(fGateway->fPort) + "/doc";
    // The port is read while the gateway object still exists; after this line nothing answers
    // there.
    fGateway.reset();
    TFixedString url = FixedString_NewSS(where.data(), int32_t(where.size()));
    const int32_t made = TBREKMailProtocol_Fetch(protocol, url);
    TFixedString_Delete(url);
    // Starting the fetch succeeds. That nobody listens comes out only when it is stepped, as a
    // failed state with an error record.
    ASSERT_EQ(made, 0);
    ASSERT_EQ(StepUntilFailed(protocol, net), TOVA_MAIL_E_FAILED);
    EXPECT_NE(TMailProtocol_State(protocol) & TOVA_NETSTREAM_FAILED, 0u);
    TMailError error{};
    EXPECT_EQ(TMailProtocol_GetError(protocol, &error), 0);
    EXPECT_EQ(TMailProtocol_Close(protocol), 0);
}

// The mail class has no connect time-out, so a secure server that takes the
// connection and never answers the hello held a fetch for ever; it now ends
// when an answer would, as a connection that could not be made.
TEST_F(MailGatewayTest, AFetchFromASilentSecureServerEndsAsAFailedConnection)
{
    TSSLClass ssl{};
    ASSERT_TRUE(SSL_Initialize(&ssl, 1));
    // The HTTP class borrows this local object for https addresses, so the pointer has to be taken
    // back before the test ends.
    fHTTP.fPool.fSSLClass = &ssl;
    TlsTestServer::Options options;
    options.fMode = TlsTestServer::Mode::Stall;
    TlsTestServer server(options);
    StartJob();
    TNetStream net{};
    TMailProtocol protocol = HandProtocol(&net);
    const std::string where = "https://127.0.0.1:" + std::to_string(server.Port()) + "/doc";
    TFixedString url = FixedString_NewSS(where.data(), int32_t(where.size()));
    const int32_t made = TBREKMailProtocol_Fetch(protocol, url);
    TFixedString_Delete(url);
    ASSERT_EQ(made, 0);
    // The time-outs run on the test clock, which moves only when told to, while the helper loops
    // measure real time. A slow machine therefore cannot use up the limit by itself.
    TovaTestClock::Set(0);
    const auto handshaking = [&] {
        TovaLocked<THTTPNetStreamRecord, tova_handle> r(net);
        // The inner HTTP stream may not exist yet during the first steps, hence the null check
        // before its state is read.
        return r->fHTTP && r->fHTTP->fState == TOVA_HTTP_STREAM_ST_REQ_SSL_HANDSHAKING;
    };
    for (int i = 0; i < 5000 && !handshaking(); ++i) {
        int32_t wait = 0;
        TNetStream_Progress(net, &wait);
        ASSERT_NE(TMailProtocol_Progress(protocol, &wait, 100), TOVA_MAIL_E_FAILED);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(handshaking());
    // One millisecond short of the limit the fetch has to survive 200 ms of real steps, and the
    // last one then ends it. That pins down the exact bound, not merely that there is one.
    TovaTestClock::Advance(uint32_t(fHTTP.fTimeout[1]) - 1);
    ASSERT_NE(StepUntilFailed(protocol, net, 200), TOVA_MAIL_E_FAILED) << "ended before its time";
    TovaTestClock::Advance(1);
    EXPECT_EQ(StepUntilFailed(protocol, net), TOVA_MAIL_E_FAILED) << "the handshake has no time limit";
    TMailError error{};
    EXPECT_EQ(TNetStream_GetError(net, &error), 0);
    EXPECT_EQ(error.fCode, TOVA_E_HTTP_TCP_CONNECT);
    EXPECT_EQ(TMailProtocol_Close(protocol), 0);
    TBREKMailPackage_Close(&fPackage);
    // Connections made with the TLS class are closed before it is taken out and finalized, because
    // TearDown comes too late for that.
    HTTPStream_CloseAllKeepAlive(&fHTTP);
    fHTTP.fPool.fSSLClass = nullptr;
    SSL_Finalize(&ssl);
}

TEST_F(MailGatewayTest, EndingAfterAFailedRequestEndsTheJob)
{
    Box(1, "Content-Type: text/plain\r\n\r\nfirst mail\r\n");
    Box(2, "Content-Type: text/plain\r\n\r\nsecond mail\r\n");
    StartJob();
    ASSERT_EQ(TBREKMailPackage_Receive(&fPackage, 1), 0);
    ASSERT_EQ(RunUntil({10, 15}), 10);
    EXPECT_EQ(Take(), "00001/00001|Content-Type: text/plain\r\n\r\nfirst mail\r\n");
    // The next batch's request finds no gateway: it fails before any answer.
    fGateway.reset();
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, 1), 0);
    ASSERT_EQ(RunUntil({10, 15}), 15);
    // Ending then is not left waiting for a range that will never be read.
    ASSERT_EQ(TBREKMailPackage_Continue(&fPackage, BREK_MAIL_CONTINUE_END), 0);
    // The job stays failed. The gateway is still gone, so the closing request cannot go out
    // either, and 11 is not reached.
    EXPECT_EQ(RunUntil({11, 15}), 15);
    TMailError error{};
    ASSERT_EQ(TBREKMailPackage_GetError(&fPackage, &error), 0);
    EXPECT_EQ(error.fKind, TOVA_MAIL_ERROR_NETSTREAM);
    // The end was asked for at the position of the batch that failed.
    TNetStream net{};
    TovaLocked<TBREKMailProtocolRecord, tova_handle> protocol(HandProtocol(&net));
    // The first batch was taken and confirmed, so the failed request stood at position 1, and the
    // END count is set beside it.
    EXPECT_EQ(protocol->fRangePosition, 1);
    EXPECT_EQ(protocol->fRangeCount, BREK_MAIL_RANGE_END);
}

}  // namespace
