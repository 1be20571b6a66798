// Mail agent: queued jobs run by a timer of the test's own against the
// loopback gateway: a composed mail sent, the mail box received and read
// back through the mail-box parser, and a cut-off answer reported as event 2
// with the mail still in the box for the next job.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "generation.h"
#include "package/brek/libbrek/brek_mail_agent.h"
#include "package/brek/libbrek/brek_mail_parser.h"
#include "package/brek/package/mail/tests/fake_checkers.h"
#include "package/brek/package/mail/tests/mail_gateway.h"
#include "package/brek/package/mail/tests/mail_test_util.h"
#include "tova/libinet/http/tests/tova_fake_dns.h"
#include "tova/libtova/testing/tova_test_tcp.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

namespace fs = std::filesystem;

// One timer at a time, fired by the test's loop. Like a host's window
// timer, a timer stays armed after it fires until it is cancelled.
struct FakeTimer : TBREKMailTimerServices {
    // The two captureless lambdas become plain function pointers in the services record. They get
    // back to the object by casting the record to FakeTimer, which works because the record is its
    // base.
    FakeTimer()
    {
        // Setting a timer overwrites the callback of the one before, so a single callback can be
        // due. Ids come from a pre-increment and start at 1, so 0 is never handed out.
        fSetTimer = [](TBREKMailTimerServices* s, int32_t delay, void (*proc)(void*), void* arg) -> int32_t {
            auto* self = static_cast<FakeTimer*>(s);
            self->fProc = proc;
            self->fArg = arg;
            self->fDelay = delay;
            self->fArmed.insert(++self->fNextID);
            return self->fNextID;
        };
        // Cancelling drops the callback whatever id is given, while the id decides what leaves the
        // armed set. Erasing an id that is not there does nothing.
        fCancelTimer = [](TBREKMailTimerServices* s, int32_t id) {
            auto* self = static_cast<FakeTimer*>(s);
            self->fProc = nullptr;
            self->fArmed.erase(id);
        };
    }
    // Returns false when no callback is due, which the test loops take as the moment to pause and
    // call the agent's schedule.
    bool Fire()
    {
        if (!fProc) return false;
        auto* proc = fProc;
        // Cleared before the call, because the callback may set the next timer from inside.
        // Clearing it afterwards would drop that new callback.
        fProc = nullptr;
        // The requested delay is not waited out: any positive delay shrinks to 1 ms, and a zero
        // delay fires at once.
        if (fDelay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        proc(fArg);
        return true;
    }
    void (*fProc)(void*) = nullptr;
    void* fArg = nullptr;
    int32_t fDelay = 0;
    int32_t fNextID = 0;
    // Holds the ids set and not yet cancelled. Fire leaves its id here, so a timer that fired but
    // was never cancelled stays visible to a test.
    std::set<int32_t> fArmed;
};

// Undoes form encoding byte by byte: '+' becomes a space and "%40" becomes '@'. A '%' with fewer
// than two characters behind it is copied as it stands, and one followed by no hex digit makes
// std::stoi throw.
std::string FormDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size()) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            // Skips the two hex digits; the loop's own increment then steps past the '%'.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Drives one agent through a fake timer against a gateway that works from files in a spool
// directory. The event handler records what an event carries and parks it in fPending; RunQueue
// later answers it outside the callback. Tests write the spool files, queue jobs, start the agent,
// run the queue and then compare the recorded event codes, texts and requests.
class MailAgentTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        FakeDNS::Reset();
        // A fatal failure here leaves SetUp with fReady still false, so TearDown does not finalise
        // an agent that was never made.
        ASSERT_EQ(TBREKMailAgent_Initialize(&fAgent, nullptr, &fTimer), 0);
        fReady = true;
        // The handler is a plain function without captures, so the fixture travels in the agent's
        // user word. It is set before the handler that reads it.
        TBREKMailAgent_SetUserWord(&fAgent, reinterpret_cast<intptr_t>(this));
        TBREKMailAgent_SetEventHandler(&fAgent, [](TBREKMailAgent* agent, TBREKMailJob* job, TBREKMailEvent* event) {
            auto* self = reinterpret_cast<MailAgentTest*>(TBREKMailAgent_UserWord(agent));
            self->OnEvent(job, event);
        });
        ASSERT_EQ(TBREKMailAgent_SetVersion(&fAgent, "2.1", 3), 0);
        // Process id and test name keep the spool apart from those of tests running at the same
        // time. A directory left under the same name is removed before a new one is made.
        fSpool = fs::temp_directory_path() / ("mailagent-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(fSpool);
        fs::create_directories(fSpool);
    }
    // The agent goes first, while the gateway still exists, and must leave no socket open. The
    // spool is deleted once the gateway that uses it is gone.
    void TearDown() override
    {
        if (fReady) {
            TBREKMailAgent_Finalize(&fAgent);
            EXPECT_EQ(TovaTestTCP::OpenSockets(), 0);
        }
        fGateway.reset();
        fs::remove_all(fSpool);
        TovaTankTest::TearDown();
    }
    static std::string Text(int32_t id)
    {
        if (!id) return "<none>";
        const TString text{uint32_t(id)};
        TovaLocked<const char, tova_vhandle> locked(text);
        return std::string(locked.get(), size_t(TString_Length(text)));
    }
    // Runs inside the agent's callback and does not answer. Whatever a test needs from the event
    // is copied here, since the event must not be used once it has been answered. It is virtual so
    // that a derived fixture can record more words of the same event.
    virtual void OnEvent(TBREKMailJob* job, TBREKMailEvent* event)
    {
        fEvents.push_back(event->fCode);
        // Word 0 is the translated failure code and word 2 the gateway's own status, such as 491.
        // Words 3 and 4 are the header and body texts of the answer, joined here with '|'.
        if (event->fCode == BREK_MAIL_EVENT_FAILED) {
            fFailure = event->fData[0];
            fDetail = event->fData[2];
            fFailureTexts = Text(event->fData[3]) + "|" + Text(event->fData[4]);
        }
        // The queue's end has the same code but no job. Testing the job keeps that last event from
        // overwriting the result of the job that finished before it.
        if (event->fCode == BREK_MAIL_EVENT_FINISHED && job) {
            fFinished = event->fData[0];
            fTexts = Text(event->fData[1]) + "|" + Text(event->fData[2]);
        }
        // Reads the mail back while its event waits. The text returned points into the locked mail
        // body, so it is copied into fRead before the parsed record is finalised. Finalising
        // happens whether or not the parse succeeded.
        if (event->fCode == BREK_MAIL_EVENT_RECEIVED) {
            const TMail mail{uint32_t(event->fData[0])};
            TBREKParsedMail parsed{};
            BREKMailUtil_InitParsed(&parsed);
            int32_t kind = -1, length = 0, trailer_length = 0;
            const char* text = nullptr;
            const char* trailer = nullptr;
            // A mail that fails to parse or has no body text adds no entry, so the size of fRead
            // counts the mails that were really read.
            if (BREKMailUtil_ParseMail(&parsed, mail) == 0 &&
                BREKMailUtil_GetBodyText(&parsed, &kind, &text, &length, &trailer, &trailer_length) == 0)
                fRead.emplace_back(text, size_t(length));
            BREKMailUtil_FinalizeParsed(&parsed);
        }
        fJob = job;
        fPending = event;
    }
    // Fires the timer and answers each event (event 6 with `received`, the
    // others with choice 0) until the queue's end is reported (event 4
    // without a job), an event `stop` waits unanswered, or 10 s pass.
    void RunQueue(int32_t received = 0, int32_t stop = 0)
    {
        // A steady clock is used so that a change of the system time cannot shorten or stretch the
        // limit.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // A waiting event is answered before any timer fires, because OnEvent has a single
            // slot and a further event would overwrite it.
            if (fPending) {
                TBREKMailEvent* event = fPending;
                TBREKMailJob* job = fJob;
                // Leaves the event in fPending. A later RunQueue call starts by answering this
                // same event, which is how a test looks at the agent halfway and then goes on.
                if (event->fCode == stop) return;
                // Worked out before the answer, after which the event is no longer read.
                const bool end = event->fCode == BREK_MAIL_EVENT_FINISHED && job == nullptr;
                // Emptied before answering, because the answer may raise the next event from
                // inside the call; clearing the slot afterwards would lose it.
                fPending = nullptr;
                // An entry in fChoices wins over `received`, which applies to event 6 alone. With
                // fChoices[BREK_MAIL_EVENT_NOTICE] = 3, for example, a notice is answered 3 and an
                // event without an entry gets 0.
                const auto chosen = fChoices.find(event->fCode);
                const int32_t choice = chosen != fChoices.end() ? chosen->second
                                       : event->fCode == BREK_MAIL_EVENT_RECEIVED ? received : 0;
                TBREKMailAgent_Answer(&fAgent, job, choice, event);
                // The closing event is answered as well before the loop ends.
                if (end) return;
            } else if (!fTimer.Fire()) {
                // Nothing is due, so the loop yields for 1 ms while the gateway works instead of
                // spinning.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // The HTTP streams' wake-up goes through the agent's schedule.
                TBREKMailAgent_Schedule(&fAgent);
            }
        }
        // Reached on a time-out alone. The failure is not fatal, so the test's own comparisons
        // still run and show how far the events got.
        ADD_FAILURE() << "the queue did not end";
    }
    // Starts the gateway on first use, so a test that never asks for the address runs without one.
    // The address ends in a slash, which lets tests append a page name directly.
    std::string Server()
    {
        if (!fGateway) fGateway = std::make_unique<mailtest::Gateway>(fSpool);
        return "http://127.0.0.1:" + std::to_string(fGateway->fPort) + "/";
    }
    // Makes a job with the server and user agent filled in. The checks are EXPECT because the
    // fatal ASSERT forms cannot be used in a function that returns a value.
    TBREKMailJob* Job(int32_t type)
    {
        TBREKMailJob* job = TBREKMailAgent_NewJob(&fAgent, type, 0);
        const std::string server = Server();
        EXPECT_EQ(TBREKMailJob_SetServer(job, server.data(), int32_t(server.size())), 0);
        EXPECT_EQ(TBREKMailJob_SetUserAgent(job, "Handset/1.0", 11), 0);
        return job;
    }
    // A send job queued and started that the gateway refuses with 491.
    void StartRefusedSend()
    {
        // The stream is a temporary and closes at the end of this statement, so the answer is
        // complete on disk before the job starts. Binary mode keeps the CR LF pairs as written.
        std::ofstream(fSpool / "answer", std::ios::binary) << "HTTP/1.1 491 Full\r\nContent-Length: 4\r\n\r\nfull";
        TMail mail{};
        ASSERT_EQ(TBREKMailAgent_NewMail(&fAgent, &mail), 0);
        ASSERT_TRUE(TBREKMail_SetHeader(mail, BREK_MAIL_X_KEYWORDS, "T1/TO", 5, tova_true));
        TBREKMailJob* job = Job(BREK_MAIL_JOB_SEND);
        ASSERT_EQ(TBREKMailJob_SetMail(job, mail), 0);
        ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, job), 0);
        ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
    }
    // Puts one mail into the box under its number, headers and body together. Writing the same
    // number again replaces the earlier mail.
    void Box(int n, const std::string& text)
    {
        std::ofstream(fSpool / ("box-" + std::to_string(n)), std::ios::binary) << text;
    }

    FakeTimer fTimer;
    TBREKMailAgent fAgent{};
    bool fReady = false;
    fs::path fSpool;
    // Null until Server() is first called.
    std::unique_ptr<mailtest::Gateway> fGateway;
    std::vector<int32_t> fEvents;
    // Body texts of the received mails, in the order their events came.
    std::vector<std::string> fRead;
    int32_t fFailure = 0;
    int32_t fDetail = 0;
    int32_t fFinished = 0;
    std::string fTexts;
    std::string fFailureTexts;
    // The job that came with fPending; null for the event that ends the queue.
    TBREKMailJob* fJob = nullptr;
    // The event still waiting for an answer, or null. The agent owns it, so the pointer has to be
    // dropped once it is answered or the agent is finalised.
    TBREKMailEvent* fPending = nullptr;
    std::map<int32_t, int32_t> fChoices;  // the answer to an event other than 0
};

// Follows a mail from the composer to the form the gateway received. The composition is finalised
// before the job is made, so the send depends on the mail alone.
TEST_F(MailAgentTest, ComposedMailIsSentByteExact)
{
    // A missing interpreter fails the test rather than skipping it.
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
        << "the mail gateway needs /usr/bin/python3 (scripts/setup.sh installs it)";
    TMail mail{};
    ASSERT_EQ(TBREKMailAgent_NewMail(&fAgent, &mail), 0);
    TBREKMailComposition c{};
    ASSERT_EQ(BREKMailUtil_InitComposition(&c), 0);
    // 29 counts the bytes of both lines and the break: 13 + 2 + 14.
    ASSERT_EQ(BREKMailUtil_SetBodyText(&c, "See you at 7.\r\nBring the map!", 29, 0), 0);
    BREKMailUtil_SetSubject(&c, "Dinner", 6);
    ASSERT_EQ(BREKMailUtil_AddRecipient(&c, BREK_MAIL_RECIPIENT_TO, "friend@example.jp", 17), 0);
    ASSERT_EQ(BREKMailUtil_ComposeMail(&c, mail), 0);
    EXPECT_EQ(BREKMailUtil_FinalizeComposition(&c), 0);
    // Taken before the send, so the later comparison is against the mail as the composer left it.
    const std::string composed = mailtest::Body(mail);

    TBREKMailJob* job = Job(BREK_MAIL_JOB_SEND);
    ASSERT_EQ(TBREKMailJob_SetMail(job, mail), 0);
    ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, job), 0);
    ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
    RunQueue();
    // The first 4 is the job's finish and the second, without a job, the end of the queue.
    // Successful runs in the other tests close with the same pair.
    EXPECT_EQ(fEvents, (std::vector<int32_t>{3, 3, 5, 4, 4}));

    const std::string form = mailtest::ReadFile(fSpool / "sent-0");
    const std::string prefix = "X-S=Dinner&X-T1=friend%40example.jp&BODY=";
    ASSERT_EQ(form.substr(0, prefix.size()), prefix);
    // Everything behind "BODY=" must decode to the composed body exactly, line breaks included.
    EXPECT_EQ(FormDecode(form.substr(prefix.size())), composed);
    // The leading line break shows that the header starts its own line, and the empty line behind
    // it that it is the last header of the request. The test sets no keywords itself.
    EXPECT_NE(mailtest::ReadFile(fSpool / "requests").find("\r\nX-Keywords: T1/TO\r\n\r\n"), std::string::npos);
}

TEST_F(MailAgentTest, MailBoxIsReceivedAndReadBack)
{
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
        << "the mail gateway needs /usr/bin/python3 (scripts/setup.sh installs it)";
    Box(1, "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=Shift_JIS\r\n\r\nFirst note\r\n");
    Box(2, "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=Shift_JIS\r\n\r\nSecond note\r\n");
    ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, Job(2)), 0);
    ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
    RunQueue();
    // One event 6 per mail, both within a single job.
    EXPECT_EQ(fEvents, (std::vector<int32_t>{3, 3, 6, 6, 4, 4}));
    // The MIME headers are gone from the texts, while the closing line break belongs to the body
    // and stays.
    EXPECT_EQ(fRead, (std::vector<std::string>{"First note\r\n", "Second note\r\n"}));
    // Each timer that fired was cancelled: none is left once the queue ends.
    EXPECT_TRUE(fTimer.fArmed.empty()) << fTimer.fArmed.size() << " timers left";
}

// A job of type 7 reads the "/f_mes.cgi" box with the master; the older
// handsets' session takes that kind as a URL fetch, which waits for an
// address no job gives: the agent ends it, and the queue goes on.
TEST_F(MailAgentTest, SeventhReceiveJobEndsOnTheOlderHandsets)
{
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
        << "the mail gateway needs /usr/bin/python3 (scripts/setup.sh installs it)";
    Box(1, "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=Shift_JIS\r\n\r\nNote\r\n");
    TKernelGeneration master{};
    master.fVersionId = 172;
    // Copied from the master record, so the two runs differ in the version and the session flag
    // alone.
    TKernelGeneration older = master;
    older.fVersionId = 164;
    older.fMailOlderSession = true;
    for (const auto& [record, read] : {std::pair{&master, std::vector<std::string>{"Note\r\n"}},
                                       std::pair{&older, std::vector<std::string>{}}}) {
        // Stands in for one pass of the loop and is withdrawn at its end, before the other record
        // takes its place.
        const TKernelGenerationStandIn standIn(*record);
        fRead.clear();
        ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, Job(7)), 0);
        ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
        // For the older record this call is itself a check: a job that never ended would run into
        // RunQueue's time limit and fail.
        RunQueue();
        EXPECT_EQ(fRead, read) << record->fVersionId;
    }
}

TEST_F(MailAgentTest, CutOffAnswerIsAnEventAndTheMailStaysInTheBox)
{
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
        << "the mail gateway needs /usr/bin/python3 (scripts/setup.sh installs it)";
    Box(1, "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\n" + std::string(3000, 'z') + "\r\n");
    // The file is empty; its presence is what matters.
    std::ofstream(fSpool / "drop-1") << "";
    ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, Job(2)), 0);
    ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
    RunQueue();
    // Event 2 comes where a complete mail would have given event 6, and the queue still ends
    // normally.
    EXPECT_EQ(fEvents, (std::vector<int32_t>{3, 3, 2, 4, 4}));
    // The connection's failure, translated for the host.
    EXPECT_GE(fFailure, -999);
    // A range is accepted instead of one code, so the test does not depend on which connection
    // failure the cut produces.
    EXPECT_LE(fFailure, BREK_MAIL_AGENT_OTHER);
    fEvents.clear();
    // The first job has left the queue by now, so this one of the same type is not dropped as a
    // duplicate.
    ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, Job(2)), 0);
    ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
    RunQueue();
    EXPECT_EQ(fEvents, (std::vector<int32_t>{3, 3, 6, 4, 4}));
    ASSERT_EQ(fRead.size(), 1u);
    // The whole body arrives on the second attempt, not just the part missing from the first.
    EXPECT_EQ(fRead[0], std::string(3000, 'z') + "\r\n");
}

TEST_F(MailAgentTest, GatewayAnswersReachTheHost)
{
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
        << "the mail gateway needs /usr/bin/python3 (scripts/setup.sh installs it)";
    // A refused send: event 2 with the gateway's code and its answer split at the empty line.
    StartRefusedSend();
    RunQueue();
    EXPECT_EQ(fEvents, (std::vector<int32_t>{3, 3, 2, 4, 4}));
    EXPECT_EQ(fFailure, BREK_MAIL_AGENT_REFUSED);
    EXPECT_EQ(fDetail, 491);
    // The header text keeps the line break of its last line; the empty line that separates it from
    // the body belongs to neither text.
    EXPECT_EQ(fFailureTexts, "HTTP/1.1 491 Full\r\nContent-Length: 4\r\n|full");
    // An empty mail box (251) ends the receive as a plain finish with the answer.
    std::ofstream(fSpool / "answer", std::ios::binary) << "HTTP/1.1 251 Empty\r\nContent-Length: 4\r\n\r\nnone";
    fEvents.clear();
    ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, Job(3)), 0);
    ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
    RunQueue();
    // Unlike the refusal with 491 above, this answer brings no event 2.
    EXPECT_EQ(fEvents, (std::vector<int32_t>{3, 3, 4, 4}));
    EXPECT_EQ(fFinished, 251);
    EXPECT_EQ(fTexts, "HTTP/1.1 251 Empty\r\nContent-Length: 4\r\n|none");
}

// Runs two receive jobs per case and gives the first job's mail a different answer. The box is
// filled once, so the second case relies on the gateway still serving the same mails.
TEST_F(MailAgentTest, AnswersToAReceivedMailSteerTheExchange)
{
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
        << "the mail gateway needs /usr/bin/python3 (scripts/setup.sh installs it)";
    Box(1, "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nFirst note\r\n");
    Box(2, "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nSecond note\r\n");
    const struct {
        int32_t choice;
        std::vector<int32_t> events;
        // Whether the second job runs. It then reads both mails after the first job's one, giving
        // 3 texts in fRead; otherwise 1 remains.
        bool queue_kept;
    } cases[] = {
        // 2 ends the exchange after the batch with the end word, a finish.
        {2, {3, 3, 6, 4, 3, 6, 6, 4, 4}, true},
        // 1 aborts the job and drops the jobs queued behind it.
        {1, {3, 3, 6, 8, 4, 4}, false},
    };
    for (const auto& c : cases) {
        fEvents.clear();
        fRead.clear();
        ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, Job(2)), 0);
        // A different receive type from the first job, because a second job of the same type would
        // be dropped.
        ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, Job(3)), 0);
        ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
        // The first job's mail is answered with the choice, the second's with 0.
        RunQueue(c.choice, BREK_MAIL_EVENT_FINISHED);
        // Continues with the waiting finish event and uses 0 for received mails, so the choice
        // under test touches the first job alone.
        RunQueue();
        EXPECT_EQ(fEvents, c.events) << c.choice;
        EXPECT_EQ(fRead.size(), c.queue_kept ? 3u : 1u) << c.choice;
        EXPECT_EQ(fAgent.fQueue, nullptr);
        EXPECT_EQ(fAgent.fCurrent, nullptr);
    }
}

TEST_F(MailAgentTest, CancelWhileRunningAbortsThenFinishes)
{
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
        << "the mail gateway needs /usr/bin/python3 (scripts/setup.sh installs it)";
    // An empty marker file again; the job has to stay in its exchange long enough to be cancelled.
    std::ofstream(fSpool / "hang") << "";
    ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, Job(2)), 0);
    ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // RunQueue can stop at an event but not at a job state, so this loop fires and answers by
    // itself until the current job reaches state 3.
    while (!(fAgent.fCurrent && fAgent.fCurrent->fState == 3) && std::chrono::steady_clock::now() < deadline) {
        if (fPending) {
            TBREKMailEvent* event = fPending;
            fPending = nullptr;
            TBREKMailAgent_Answer(&fAgent, fJob, 0, event);
        } else if (!fTimer.Fire()) {
            TBREKMailAgent_Schedule(&fAgent);
        }
    }
    // The loop also ends at its deadline, so the state is checked again before the cancel.
    ASSERT_TRUE(fAgent.fCurrent && fAgent.fCurrent->fState == 3);
    // The job is in the middle of its exchange, so the cancel cannot complete inside the call. Its
    // outcome arrives through the events that the next RunQueue collects.
    EXPECT_EQ(TBREKMailAgent_Cancel(&fAgent), TOVA_E_WOULDBLOCK);
    RunQueue();
    // Event 8 also follows an abort by answer 1; the 7 before it appears with this cancel and not
    // with that abort.
    EXPECT_EQ(fEvents, (std::vector<int32_t>{3, 3, 7, 8, 4, 4}));
}

TEST_F(MailAgentTest, UnansweredFailureGoesWithTheAgent)
{
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
        << "the mail gateway needs /usr/bin/python3 (scripts/setup.sh installs it)";
    // Event 2 carries the gateway's answer texts; a host that never answers
    // leaves them to the agent's end.
    StartRefusedSend();
    // Stops at the failure and never answers it. TearDown then finalises the agent while the event
    // is still waiting.
    RunQueue(0, BREK_MAIL_EVENT_FAILED);
    ASSERT_NE(fPending, nullptr);
    EXPECT_EQ(fFailureTexts, "HTTP/1.1 491 Full\r\nContent-Length: 4\r\n|full");
}

// Checks the queue's bookkeeping without a gateway: the jobs come straight from the agent and get
// no server address.
TEST_F(MailAgentTest, QueueRules)
{
    TBREKMailAgent_SetEventHandler(&fAgent, nullptr);
    // Without a handler the agent refuses to start, since nobody could answer its events.
    EXPECT_EQ(TBREKMailAgent_Start(&fAgent), -1);
    TBREKMailAgent_SetEventHandler(&fAgent, [](TBREKMailAgent*, TBREKMailJob*, TBREKMailEvent*) {});
    EXPECT_EQ(TBREKMailAgent_Start(&fAgent), -1);  // an empty queue
    // A second receive of a queued kind is dropped; a second send is kept.
    TBREKMailJob* first = TBREKMailAgent_NewJob(&fAgent, 2, 0);
    EXPECT_EQ(TBREKMailAgent_AddJob(&fAgent, first), 0);
    // A dropped duplicate also returns 0, so the return value does not tell. The count of the
    // queue below does.
    EXPECT_EQ(TBREKMailAgent_AddJob(&fAgent, TBREKMailAgent_NewJob(&fAgent, 2, 0)), 0);
    EXPECT_EQ(TBREKMailAgent_AddJob(&fAgent, TBREKMailAgent_NewJob(&fAgent, 0, 0)), 0);
    EXPECT_EQ(TBREKMailAgent_AddJob(&fAgent, TBREKMailAgent_NewJob(&fAgent, 0, 0)), 0);
    // Type 6 has no receive kind: it is not one of the kinds kept once.
    EXPECT_EQ(TBREKMailAgent_AddJob(&fAgent, TBREKMailAgent_NewJob(&fAgent, 6, 0)), 0);
    EXPECT_EQ(TBREKMailAgent_AddJob(&fAgent, TBREKMailAgent_NewJob(&fAgent, 6, 0)), 0);
    int32_t queued = 0;
    for (TBREKMailJob* j = fAgent.fQueue; j; j = j->fNext) ++queued;
    // One job of type 2, two of type 0 and two of type 6; the second job of type 2 is the one
    // missing.
    EXPECT_EQ(queued, 5);
    EXPECT_EQ(TBREKMailJob_SetMail(first, tova_handle_nil), -1);
    EXPECT_EQ(TBREKMailAgent_Start(&fAgent), 0);
    ASSERT_TRUE(fTimer.Fire());  // the queue starts: the first job becomes current
    EXPECT_EQ(fAgent.fCurrent, first);
    // The current job cannot be taken out of the queue; it has to be cancelled.
    EXPECT_EQ(TBREKMailAgent_RemoveJob(&fAgent, first), -1);
    // The timer's last id shows whether another timer was set. Starting an agent that is already
    // running succeeds, yet must leave this number unchanged.
    const int32_t armed = fTimer.fNextID;
    EXPECT_EQ(TBREKMailAgent_Start(&fAgent), 0);
    EXPECT_EQ(fTimer.fNextID, armed);
    // Cancelling a job that has not started finishes it without events and
    // empties the queue behind it.
    EXPECT_EQ(TBREKMailAgent_Cancel(&fAgent), 0);
    EXPECT_EQ(first->fState, 12);
    // The cancelled job itself stays at the head of the queue, with nothing linked behind it.
    EXPECT_EQ(fAgent.fQueue, first);
    EXPECT_EQ(first->fNext, nullptr);
}

// Works without the fixture, because it needs a tank of its own and an agent whose set-up fails.
TEST(MailAgentSetUp, APackageThatCannotBeMadeFailsTheAgent)
{
    ScopedTovaTank tank;
    FixedString_Initialize();
    HTTPStreamClass http{};
    ASSERT_TRUE(HTTPStream_Initialize(&http));
    TBREKMailAgent agent{};
    // Armed after the HTTP class is ready, so the failure strikes the agent's set-up and not the
    // class.
    TovaFailAllocationAt(1);
    EXPECT_EQ(TBREKMailAgent_Initialize(&agent, &http, nullptr), -1);
    // Turns the failure off again, before the HTTP class is finalised.
    TovaFailAllocationAt(0);
    // A failed set-up must not keep the caller's HTTP class, which the caller finalises itself.
    EXPECT_EQ(agent.fHTTP, nullptr);
    HTTPStream_Finalize(&http);
}

// Covers the two runs that keep their order, -200 to -193 giving -999 to -992, and -188 and -187
// giving -991 and -990. The other four codes, among them -201 just outside the first run, share
// -988.
TEST(MailAgentCodes, NetStreamCodesAsTheHostSeesThem)
{
    const int32_t table[][2] = {{-200, -999}, {-199, -998}, {-198, -997}, {-197, -996}, {-196, -995},
                                {-195, -994}, {-194, -993}, {-193, -992}, {-188, -991}, {-187, -990},
                                {-192, -988}, {-186, -988}, {-201, -988}, {-1, -988}};
    for (const auto& row : table)
        EXPECT_EQ(TBREKMailAgent_MapNetStreamCode(row[0]), row[1]) << row[0];
}

// The older handsets' glue: inline images, URL fetches and virus notices.
class OlderMailAgentTest : public MailAgentTest {
protected:
    void SetUp() override
    {
        // The record and the checkers are in place before the base SetUp makes the agent, so the
        // agent is made under the older record.
        sCheckers = &fCheckers;
        fOlder.fVersionId = 164;
        fOlder.fMailOlderSession = true;
        fOlder.fVirusCheck = &kCheck;
        fStandIn = std::make_unique<TKernelGenerationStandIn>(fOlder);
        MailAgentTest::SetUp();
    }
    // The reverse of SetUp: the agent is finalised while the older record still stands, and the
    // checkers are counted last.
    void TearDown() override
    {
        MailAgentTest::TearDown();
        fStandIn.reset();
        EXPECT_EQ(sMade, sDestroyed);
    }
    void OnEvent(TBREKMailJob* job, TBREKMailEvent* event) override
    {
        // Both kinds of event carry a fetched item in the same words, so they are recorded alike.
        // An event without a job is passed over.
        const bool fetched = event->fCode == BREK_MAIL_EVENT_IMAGE || event->fCode == BREK_MAIL_EVENT_FETCHED;
        if (fetched && job) {
            const TFixedString url{uint32_t(event->fData[0])};
            std::string text = "<none>";
            if (url) {
                HTTPFixedText fixed(url);
                text.assign(fixed.text(), size_t(fixed.length()));
            }
            // Writes an item as address=data/kind, for example "/p1.gif=GIF1/2". The data is cut
            // to the length in word 2, and the last number is the content kind.
            fItems.push_back(Strip(text) + "=" + Text(event->fData[1]).substr(0, size_t(event->fData[2])) + "/" +
                             std::to_string(event->fData[4]));
        }
        if (event->fCode == BREK_MAIL_EVENT_RECEIVED) {
            const TFixedString base{uint32_t(event->fData[1])};
            fBase = "<none>";
            if (base) {
                HTTPFixedText fixed(base);
                fBase.assign(fixed.text(), size_t(fixed.length()));
            }
            fImages = event->fData[2];
        }
        // Word 0 is the result of the check and word 1 what was checked. Word 2 must agree with
        // the agent about whether a log of the notice exists.
        if (event->fCode == BREK_MAIL_EVENT_NOTICE) {
            fNotices.push_back(event->fData[1]);
            fNoticeResults.push_back(event->fData[0]);
            EXPECT_EQ(event->fData[2] != 0, TBREKMailAgent_NoticeLog(&fAgent) != nullptr);
        }
        // Has to follow, because the base parks the event in fPending; without that RunQueue would
        // never see or answer it.
        MailAgentTest::OnEvent(job, event);
    }
    // The address without this run's gateway.
    std::string Strip(std::string text)
    {
        // The gateway's port can differ from run to run. Replacing the server's prefix by "/"
        // gives addresses that can be compared with fixed texts; any other address is returned
        // unchanged.
        const std::string server = Server();
        if (text.compare(0, server.size(), server) == 0) text = "/" + text.substr(server.size());
        return text;
    }
    // A fresh agent after the test has finalised one.
    void Restart()
    {
        // The user word holds this class's pointer, and the handler below casts back to the same
        // type.
        ASSERT_EQ(TBREKMailAgent_Initialize(&fAgent, nullptr, &fTimer), 0);
        TBREKMailAgent_SetUserWord(&fAgent, reinterpret_cast<intptr_t>(this));
        TBREKMailAgent_SetEventHandler(&fAgent, [](TBREKMailAgent* agent, TBREKMailJob* job, TBREKMailEvent* event) {
            reinterpret_cast<OlderMailAgentTest*>(TBREKMailAgent_UserWord(agent))->OnEvent(job, event);
        });
    }
    // Stores the complete answer for one address, status line and headers included, so a test
    // controls the bytes sent.
    void Page(const std::string& name, const std::string& answer)
    {
        std::ofstream(fSpool / ("page-" + name), std::ios::binary) << answer;
    }
    // A plain function has no fixture to work with, so the factory is found through sCheckers,
    // which SetUp points at the running test's checkers.
    static const void* Make()
    {
        ++sMade;
        return &sCheckers->fFactory;
    }
    // Just counts: the factory is a member of the fixture and is not freed here.
    static void Destroy(const void*) { ++sDestroyed; }
    static inline const TKernelVirusCheck kCheck = {Make, Destroy};
    static inline mailtest::FakeCheckers* sCheckers = nullptr;
    // Running totals that no test resets, so the checks compare the two with each other or use
    // their difference.
    static inline int sMade = 0, sDestroyed = 0;
    mailtest::FakeCheckers fCheckers;
    TKernelGeneration fOlder{};
    std::unique_ptr<TKernelGenerationStandIn> fStandIn;
    std::vector<std::string> fItems;
    std::vector<int32_t> fNotices;
    std::vector<int32_t> fNoticeResults;
    std::string fBase;
    // Stays -1 until a mail is received, which keeps "no mail" apart from a mail with 0 images.
    int32_t fImages = -1;
};

TEST_F(OlderMailAgentTest, EachInlineImageReachesTheHostWithItsKind)
{
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
        << "the mail gateway needs /usr/bin/python3 (scripts/setup.sh installs it)";
    Box(1, "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n<img src=p1.gif><img src=p2.jpg>\r\n");
    Page("p1.gif", "HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\nContent-Length: 4\r\n\r\nGIF1");
    Page("p2.jpg", "HTTP/1.1 200 OK\r\nContent-Type: Image/JPEG; q=1\r\nContent-Length: 3\r\n\r\nJPG");
    ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, Job(2)), 0);
    ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
    RunQueue();
    // The mail's event 6 comes first, then one event 7 per image.
    EXPECT_EQ(fEvents, (std::vector<int32_t>{3, 3, 6, 7, 7, 4, 4}));
    EXPECT_EQ(fImages, 2);
    EXPECT_EQ(Strip(fBase), "/");
    // Kinds 2 and 3 are the GIF and JPEG kinds. The second page's "Image/JPEG; q=1" shows that
    // neither upper case nor a parameter disturbs the match.
    EXPECT_EQ(fItems, (std::vector<std::string>{"/p1.gif=GIF1/2", "/p2.jpg=JPG/3"}));
    EXPECT_TRUE(fNotices.empty());
}

TEST_F(OlderMailAgentTest, MailWithoutImagesGoesStraightToItsItems)
{
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
        << "the mail gateway needs /usr/bin/python3 (scripts/setup.sh installs it)";
    Box(1, "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n<p>no pictures</p>\r\n");
    Box(2, "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nSecond\r\n");
    ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, Job(2)), 0);
    ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
    RunQueue();
    EXPECT_EQ(fEvents, (std::vector<int32_t>{3, 3, 6, 6, 4, 4}));
    // fImages holds the count of the last mail received, here the plain-text one.
    EXPECT_EQ(fImages, 0);
    EXPECT_TRUE(fItems.empty());
}

TEST_F(OlderMailAgentTest, UrlFetchHandsOverTheAnswerAndFollowsUp)
{
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
        << "the mail gateway needs /usr/bin/python3 (scripts/setup.sh installs it)";
    const std::string server = Server();
    // The address in X-QVR has blanks on both sides, and the follow-up must still request plain
    // "/next".
    Page("first", "HTTP/1.1 260 OK\r\nContent-Type: text/html\r\nX-QVR:  " + server +
                      "next \r\nContent-Length: 5\r\n\r\nfirst");
    Page("next", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext");
    TBREKMailJob* job = Job(BREK_MAIL_JOB_FETCH);
    const std::string url = server + "first";
    ASSERT_EQ(TBREKMailJob_SetURL(job, url.data(), int32_t(url.size())), 0);
    ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, job), 0);
    ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
    RunQueue();
    EXPECT_EQ(fEvents, (std::vector<int32_t>{3, 3, 8, 9, 4, 4}));
    // Kind 1 is HTML. The follow-up page is requested too, as the log shows below, but its answer
    // adds no item.
    EXPECT_EQ(fItems, (std::vector<std::string>{"/first=first/1"}));
    const std::string requests = mailtest::ReadFile(fSpool / "requests");
    EXPECT_NE(requests.find("GET /first HTTP/1.1\r\n"), std::string::npos) << requests;
    EXPECT_NE(requests.find("GET /next HTTP/1.1\r\n"), std::string::npos) << requests;
    EXPECT_EQ(requests.find("X-UE-"), std::string::npos);
}

TEST_F(OlderMailAgentTest, FlaggedImageAddressRefusedByTheHostIsNotFetched)
{
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
        << "the mail gateway needs /usr/bin/python3 (scripts/setup.sh installs it)";
    ASSERT_EQ(TBREKMailAgent_SetVirusCheck(&fAgent, 1), 0);
    Box(1, "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n<img src=bad.gif><img src=ok.gif>\r\n");
    Page("bad.gif", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nBAD");
    Page("ok.gif", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK");
    // Answer 3 to a notice refuses the flagged address.
    fChoices[BREK_MAIL_EVENT_NOTICE] = 3;
    ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, Job(2)), 0);
    ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
    RunQueue();
    // A single notice: the second image passes the check without the host being asked.
    EXPECT_EQ(fNotices, (std::vector<int32_t>{BREK_MAIL_VIRUS_IMAGE}));
    // The refused image still has its decision, without data.
    EXPECT_EQ(fEvents, (std::vector<int32_t>{3, 3, 10, 6, 7, 7, 4, 4}));
    ASSERT_EQ(fItems.size(), 2u);
    // The page names no content type, so the kind is 18, BREK_MAIL_KIND_NONE.
    EXPECT_EQ(fItems[1], "/ok.gif=OK/18");
    const std::string requests = mailtest::ReadFile(fSpool / "requests");
    // The refused address must not appear in the log at all.
    EXPECT_EQ(requests.find("/bad.gif"), std::string::npos) << requests;
    EXPECT_NE(requests.find("GET /ok.gif HTTP/1.1\r\n"), std::string::npos) << requests;
}

TEST_F(OlderMailAgentTest, SwitchMadeWhileAJobRunsWaitsForTheQueueToDrain)
{
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
        << "the mail gateway needs /usr/bin/python3 (scripts/setup.sh installs it)";
    Box(1, "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n<img src=bad.gif>\r\n");
    Page("bad.gif", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nBAD");
    ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, Job(2)), 0);
    ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
    // Leaves the received mail's event unanswered, so the job is still current when the switch is
    // made.
    RunQueue(0, BREK_MAIL_EVENT_RECEIVED);
    // Switched on while the receive runs: its mail stays unchecked.
    ASSERT_EQ(TBREKMailAgent_SetVirusCheck(&fAgent, 1), 0);
    // The difference of the totals is the number of checkers now in existence.
    EXPECT_EQ(sMade - sDestroyed, 1);
    RunQueue();
    EXPECT_TRUE(fNotices.empty());
    ASSERT_EQ(fItems.size(), 1u);
    // The next receive is checked.
    fItems.clear();
    ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, Job(2)), 0);
    ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
    RunQueue();
    EXPECT_EQ(fNotices, (std::vector<int32_t>{BREK_MAIL_VIRUS_IMAGE}));
}

TEST_F(OlderMailAgentTest, RedirectOfAnImageIsCheckedBeforeItIsFollowed)
{
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
        << "the mail gateway needs /usr/bin/python3 (scripts/setup.sh installs it)";
    ASSERT_EQ(TBREKMailAgent_SetVirusCheck(&fAgent, 1), 0);
    const std::string server = Server();
    Page("ok.gif", "HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\nContent-Length: 2\r\n\r\nOK");
    Page("bad.gif", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nBAD");
    const struct {
        const char* target;
        std::vector<int32_t> notices;
        const char* fetched;  // the target's request, or none
    } cases[] = {
        // A target that passes the check is followed without asking the host.
        {"ok.gif", {}, "GET /ok.gif HTTP/1.1\r\n"},
        // A flagged one asks; refused (answer 3), it is not followed.
        {"bad.gif", {BREK_MAIL_VIRUS_IMAGE}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Removes the log of the case before, so the searches below see the requests of this case
        // alone.
        std::filesystem::remove(fSpool / "requests");
        Box(1, "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n<img src=moved.gif>\r\n");
        Page("moved.gif", "HTTP/1.1 302 Found\r\nLocation: " + server + c.target + "\r\nContent-Length: 0\r\n\r\n");
        // Set for both cases, though the first must not ask; fNotices shows whether it did.
        fChoices[BREK_MAIL_EVENT_NOTICE] = 3;
        fNotices.clear();
        fItems.clear();
        ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, Job(2)), 0);
        ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
        RunQueue();
        EXPECT_EQ(fNotices, c.notices);
        const std::string requests = mailtest::ReadFile(fSpool / "requests");
        EXPECT_NE(requests.find("GET /moved.gif HTTP/1.1\r\n"), std::string::npos) << requests;
        if (c.fetched) {
            EXPECT_NE(requests.find(c.fetched), std::string::npos) << requests;
            // The item keeps the address from the mail, while its data and kind come from the page
            // the redirect led to.
            EXPECT_EQ(fItems, (std::vector<std::string>{"/moved.gif=OK/2"}));
        } else {
            EXPECT_EQ(requests.find("/bad.gif"), std::string::npos) << requests;
        }
    }
}

TEST_F(OlderMailAgentTest, FailedImageIsAnErrorOfTheImageAndTheNextOneFollows)
{
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
        << "the mail gateway needs /usr/bin/python3 (scripts/setup.sh installs it)";
    Box(1, "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n<img src=gone.gif><img src=ok.gif>\r\n");
    Page("ok.gif", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK");
    // Announces 9 bytes but holds 2, so the image stays incomplete when the connection ends.
    Page("gone.gif", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nGO");
    std::ofstream(fSpool / "drop-2") << "";
    ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, Job(2)), 0);
    ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
    RunQueue(0, BREK_MAIL_EVENT_FAILED);
    ASSERT_TRUE(fPending);
    EXPECT_EQ(fPending->fData[1], 1);  // the failure came from an image fetch
    EXPECT_EQ(TBREKMailPackage_ProgressCode(&fAgent.fPackage), 18);
    RunQueue();
    // The failed image reports 2 in place of its 7, and the receive goes on to the next image.
    EXPECT_EQ(fEvents, (std::vector<int32_t>{3, 3, 6, 2, 7, 4, 4}));
    EXPECT_EQ(fItems, (std::vector<std::string>{"/ok.gif=OK/18"}));
}

TEST_F(OlderMailAgentTest, UnansweredEventsGoWithTheAgent)
{
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
        << "the mail gateway needs /usr/bin/python3 (scripts/setup.sh installs it)";
    Box(1, "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n<img src=p.gif>\r\n");
    Page("p.gif", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK");
    // A first run leaves what stays for later runs (name caches and the like).
    ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, Job(2)), 0);
    ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
    RunQueue();
    for (const int32_t stop : {BREK_MAIL_EVENT_RECEIVED, BREK_MAIL_EVENT_IMAGE}) {
        SCOPED_TRACE(stop);
        // The agent goes before the measurement, so the baseline holds what outlives an agent and
        // nothing of the agent itself.
        TBREKMailAgent_Finalize(&fAgent);
        const TTankUsage baseline = TovaTankUsage();
        Restart();
        ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, Job(2)), 0);
        ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
        RunQueue(0, stop);
        ASSERT_TRUE(fPending);
        // The event goes with the agent, so the pointer is dropped before it would dangle and be
        // answered by a later RunQueue.
        fPending = nullptr;
        // What the event's words own goes with the agent.
        TBREKMailAgent_Finalize(&fAgent);
        TovaExpectSameUsage(baseline, "after the agent");
        // Leaves a live agent for the next pass, which starts by finalising it, and for TearDown
        // after the last one.
        Restart();
    }
}

TEST_F(OlderMailAgentTest, AnswersToAnImageSteerTheRestOfTheReceive)
{
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
        << "the mail gateway needs /usr/bin/python3 (scripts/setup.sh installs it)";
    Page("p1.gif", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nP1");
    Page("p2.gif", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nP2");
    const struct {
        int32_t choice;
        std::vector<int32_t> events;
        size_t images;
    } cases[] = {
        {0, {3, 3, 6, 7, 7, 6, 4, 4}, 2},
        {2, {3, 3, 6, 7, 4, 4}, 1},
        {3, {3, 3, 6, 7, 6, 4, 4}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        std::filesystem::remove(fSpool / "requests");
        // Both mails are written anew for each case, so no case depends on what the one before
        // left in the box.
        Box(1, "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n<img src=p1.gif><img src=p2.gif>\r\n");
        Box(2, "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nSecond\r\n");
        fChoices[BREK_MAIL_EVENT_IMAGE] = c.choice;
        fEvents.clear();
        fItems.clear();
        ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, Job(2)), 0);
        ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
        RunQueue();
        EXPECT_EQ(fEvents, c.events);
        EXPECT_EQ(fItems.size(), c.images);
    }
}

TEST_F(OlderMailAgentTest, NoticeCarriesAFailedCheckAndNotAVirusLevel)
{
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0)
        << "the mail gateway needs /usr/bin/python3 (scripts/setup.sh installs it)";
    ASSERT_EQ(TBREKMailAgent_SetVirusCheck(&fAgent, 1), 0);
    Box(1, "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n<img src=broken.gif><img src=bad.gif>\r\n");
    Page("broken.gif", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nBR");
    Page("bad.gif", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nBA");
    // Accepted (answer 0), both are fetched.
    ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, Job(2)), 0);
    ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
    RunQueue();
    EXPECT_EQ(fNotices, (std::vector<int32_t>{BREK_MAIL_VIRUS_IMAGE, BREK_MAIL_VIRUS_IMAGE}));
    // The first check failed and its notice carries the error -5; the second ran and flagged the
    // address, which reads 0. Both raise the same kind of notice.
    EXPECT_EQ(fNoticeResults, (std::vector<int32_t>{-5, 0}));
    EXPECT_EQ(fItems.size(), 2u);
}

}  // namespace
