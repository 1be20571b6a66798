// The protocol base and the mail sessions over kinds of the test's own, which
// record their calls and answer what the test sets.
#include <gtest/gtest.h>

#include <string>

#include "package/brek/package/mail/tova_brek_protocol.h"
#include "package/brek/package/mail/tova_session.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Checks how the protocol and session layers move their state word, through fake kinds plugged in
// by hook tables. A test sets gProgress or gCommand, the layer under test calls the fake, and the
// fake appends its name to gCalls and answers with the set value. The return codes, the state and
// the call log together show which calls reached the kind and which the layer answered itself.
// Both fixtures reset these globals in SetUp, since they outlive a single test. The last test uses
// the operator's own protocol class in place of a fake.
std::string gCalls;
int32_t gProgress = TOVA_MAIL_CONTINUE;

// A protocol kind that fails, finishes or keeps going as told.
int32_t FakeProgress(TMailProtocolRecord* p, int32_t* out_wait, int32_t)
{
    gCalls += "progress,";
    *out_wait = 25;
    // The low byte of fState holds the status and the byte above it the request kind, so each
    // status change here masks with ~0xFF to keep the kind.
    const uint32_t status = p->fState & 0xFF;
    // An abort is answered before gProgress is looked at, so it ends in one step whatever the test
    // has set.
    if (status == TOVA_MAILPROTO_ABORT_REQUESTED || status == TOVA_MAILPROTO_ABORTING) {
        p->fState = (p->fState & ~0xFFu) | TOVA_MAILPROTO_ABORTED;
        return TOVA_MAIL_IDLE;
    }
    if (gProgress == TOVA_MAIL_E_FAILED) {
        // The failure is a flag added to the state: unlike the done and aborted cases, the status
        // byte stays as it was.
        p->fState |= TOVA_MAILPROTO_FAILED;
        p->fResultCode = 491;
        // fResultText is replaced only by a non-nil result, so it keeps its former value when the
        // text can't be stored.
        TString text = TString_SetCS(p->fResultText, "refused");
        if (text) p->fResultText = text;
    } else if (gProgress == TOVA_E_OK) {
        p->fState = (p->fState & ~0xFFu) | TOVA_MAILPROTO_DONE;
    }
    return gProgress;
}
void FakeReset(TMailProtocolRecord*) { gCalls += "reset,"; }

constexpr TMailProtocolHook kProtocolHook = {
    .fInstanceSize = int32_t(sizeof(TMailProtocolRecord)),
    .fInitialize = nullptr,
    .fFinalize = nullptr,
    .fReset = FakeReset,
    .fProgress = FakeProgress,
};

class ProtocolTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the protocol is created and
        // deleted between the two.
        TovaTankTest::SetUp();
        FixedString_Initialize();
        gCalls.clear();
        gProgress = TOVA_MAIL_CONTINUE;
        fProtocol = TMailProtocol_New(&fClass);
        ASSERT_TRUE(fProtocol);
    }
    void TearDown() override
    {
        TMailProtocol_Delete(fProtocol);
        TovaTankTest::TearDown();
    }
    int32_t Step()
    {
        int32_t wait = 0;
        return TMailProtocol_Progress(fProtocol, &wait, 100);
    }
    TMailProtocolClass fClass{nullptr, &kProtocolHook, nullptr};
    TMailProtocol fProtocol{};
};

TEST_F(ProtocolTest, StartsOneExchangeAtATime)
{
    // Request kind 3 is refused and leaves the state at 0. A step in that state is idle and
    // doesn't reach the kind, as the call log below confirms.
    EXPECT_EQ(TMailProtocol_Start(fProtocol, 3), TOVA_E_INVAL);
    EXPECT_EQ(TMailProtocol_State(fProtocol), 0u);
    EXPECT_EQ(Step(), TOVA_MAIL_IDLE);
    EXPECT_EQ(TMailProtocol_Start(fProtocol, 2), 0);
    // Kind 2 in the second byte and status 1, running, in the low byte make 0x201.
    EXPECT_EQ(TMailProtocol_State(fProtocol), 0x201u);
    EXPECT_EQ(TMailProtocol_Start(fProtocol, 1), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(TMailProtocol_SetHostName(fProtocol, "h", 1), TOVA_MAIL_E_BUSY);
    // The kind's I/O sleep comes back from the base as a plain continue, and the exchange stays
    // open for the next step.
    gProgress = TOVA_E_IOSLEEP;
    EXPECT_EQ(Step(), TOVA_MAIL_CONTINUE);
    gProgress = TOVA_E_OK;
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(Step(), 0);  // done: the kind is not called again
    // Four steps were made but only two are logged: the idle one and the one after completion were
    // answered by the base.
    EXPECT_EQ(gCalls, "progress,progress,");
    // The nines are markers: a refused GetError must leave the caller's record untouched.
    TMailError error{9, 9, 9, 9};
    EXPECT_EQ(TMailProtocol_GetError(fProtocol, &error), TOVA_MAIL_E_STATE);
    EXPECT_EQ(error.fKind, 9);
    // After a done exchange the next may start without a close.
    EXPECT_EQ(TMailProtocol_Start(fProtocol, 1), 0);
    EXPECT_EQ(TMailProtocol_State(fProtocol), 0x101u);
}

TEST_F(ProtocolTest, AbortAndCloseEndARunningExchange)
{
    // Without an exchange an abort changes nothing. With one it only marks the request, 0x201
    // becoming 0x210, and repeating it has no further effect.
    TMailProtocol_Abort(fProtocol);
    EXPECT_EQ(TMailProtocol_State(fProtocol), 0u);
    ASSERT_EQ(TMailProtocol_Start(fProtocol, 2), 0);
    TMailProtocol_Abort(fProtocol);
    EXPECT_EQ(TMailProtocol_State(fProtocol), 0x210u);
    TMailProtocol_Abort(fProtocol);
    EXPECT_EQ(TMailProtocol_State(fProtocol), 0x210u);
    EXPECT_EQ(TMailProtocol_Close(fProtocol), 0);
    // Close itself gives the kind the progress step that turns the request into aborted, and calls
    // its reset after that.
    EXPECT_EQ(gCalls, "progress,reset,");
    EXPECT_EQ(TMailProtocol_State(fProtocol), 0u);
    EXPECT_EQ(TMailProtocol_RequestKind(fProtocol), 0);
}

TEST_F(ProtocolTest, FailureKeepsItsRecordUntilClosed)
{
    ASSERT_EQ(TMailProtocol_Start(fProtocol, 1), 0);
    gProgress = TOVA_MAIL_E_FAILED;
    EXPECT_EQ(Step(), TOVA_MAIL_E_FAILED);
    EXPECT_EQ(Step(), TOVA_MAIL_E_FAILED);
    // The second failing step is answered from the recorded state, so the kind is called once
    // only.
    EXPECT_EQ(gCalls, "progress,");
    // A failed exchange, unlike a done one, blocks the next start until it is closed, so its error
    // can still be read.
    EXPECT_EQ(TMailProtocol_Start(fProtocol, 1), TOVA_E_WOULDBLOCK);
    TMailError error{};
    ASSERT_EQ(TMailProtocol_GetError(fProtocol, &error), 0);
    EXPECT_EQ(error.fKind, TOVA_MAIL_ERROR_PROTOCOL);
    EXPECT_EQ(error.fCode, 491);
    // fDetail carries the handle of the result text as a number, which is turned back into a
    // TString to compare it.
    const TString text{uint32_t(error.fDetail)};
    EXPECT_TRUE(TString_IsEqualCS(text, "refused"));
    EXPECT_EQ(TMailProtocol_Close(fProtocol), 0);
    EXPECT_EQ(TMailProtocol_ResultCode(fProtocol), 0);
    EXPECT_EQ(TMailProtocol_GetError(fProtocol, &error), TOVA_MAIL_E_STATE);
}

// ---- Sessions -----------------------------------------------------------------------

int32_t gCommand = TOVA_E_WOULDBLOCK;
uint32_t gAdvance = 0;

int32_t SessionInit(TMailSessionRecord*) { return 1; }
int32_t SendStep(TMailSessionRecord* s, int32_t, int32_t* out_wait)
{
    gCalls += "send,";
    *out_wait = 40;
    // Moving the clock inside the step makes time pass in the middle of a run; 0 leaves the clock
    // alone.
    if (gAdvance) TovaTestClock::Set(gAdvance);
    // The send command reports its end by setting the state itself: 0x104 is job kind 1, send,
    // with status 4, done.
    if (gCommand == TOVA_E_OK) TMailSession_SetState(s, 0x104);
    return gCommand;
}
uint32_t SendAbort(TMailSessionRecord* s, int32_t*)
{
    gCalls += "abort,";
    // The returned value is the session's next state: the first abort step answers the request
    // with 0x120, the one after it ends the job with 0x140.
    return (s->fState & 0xFF) == TOVA_MAILSESSION_ABORT_REQUESTED ? 0x120u : 0x140u;
}
void SessionReset(TMailSessionRecord*) { gCalls += "sreset,"; }

constexpr TMailSessionHook kSessionHook = {
    .fInstanceSize = int32_t(sizeof(TMailSessionRecord)),
    .fInitialize = SessionInit,
    .fFinalize = nullptr,
    .fReset = SessionReset,
    .fProgress = nullptr,
    .fSend = {SendStep, SendAbort},
    .fReceive = {nullptr, nullptr},
};

class SessionTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        gCalls.clear();
        gCommand = TOVA_E_WOULDBLOCK;
        gAdvance = 0;
        TovaTestClock::Set(0);
        fClass.fHook = &kSessionHook;
        ASSERT_EQ(TMailSessionClass_Initialize(&fClass), 1);
        // The protocol class must be in place before the first session is made from fClass.
        fClass.fProtocolClass = &fProtocolClass;
    }
    void TearDown() override
    {
        // Sessions are deleted before their class is finalized. A test that deletes one itself
        // must also take it out of fSessions, or it would be deleted twice here.
        for (TMailSession s : fSessions) TMailSession_Delete(s);
        TMailSessionClass_Finalize(&fClass);
        TovaTestClock::Set(0);
        TovaTankTest::TearDown();
    }
    TMailSession Session()
    {
        fSessions.push_back(TMailSession_New(&fClass));
        return fSessions.back();
    }
    int32_t Run(int32_t budget, int32_t* out_wait = nullptr)
    {
        int32_t wait = 0;
        const int32_t r = TMailSessionClass_Run(&fClass, budget, &wait);
        if (out_wait) *out_wait = wait;
        return r;
    }
    TMailSessionClass fClass{};
    TMailProtocolClass fProtocolClass{nullptr, &kProtocolHook, nullptr};
    std::vector<TMailSession> fSessions;
};

TEST_F(SessionTest, EmptyClassIsIdle)
{
    int32_t wait = 0;
    EXPECT_EQ(Run(100, &wait), TOVA_MAIL_IDLE);
    EXPECT_EQ(wait, TOVA_MAIL_WAIT_FOREVER);
    // A nil cursor means that the next run begins at the head of the session list.
    EXPECT_EQ(fClass.fCursor, tova_pix_nil);
}

TEST_F(SessionTest, JobRunsToDoneAndCloses)
{
    TMailSession s = Session();
    ASSERT_TRUE(s);
    TMail mail{1};
    EXPECT_EQ(TMailSession_StartSend(s, mail), 0);
    // A running job refuses a second start and a new server but accepts a port. Close is refused
    // too and leaves the job running, as the next run shows.
    EXPECT_EQ(TMailSession_StartSend(s, mail), TOVA_MAIL_E_STATE);
    EXPECT_EQ(TMailSession_State(s), 0x101u);
    EXPECT_EQ(TMailSession_SetServer(s, "gw", 2), TOVA_MAIL_E_BUSY);
    EXPECT_EQ(TMailSession_SetPort(s, 80), 0);
    EXPECT_EQ(TMailSession_Close(s), TOVA_E_GENERIC);
    int32_t wait = 0;
    EXPECT_EQ(Run(100, &wait), TOVA_MAIL_CONTINUE);  // the command would block
    EXPECT_EQ(wait, 40);  // the command's hint; the idle protocol gives none
    gCommand = TOVA_E_OK;
    // The run that finishes the job returns 0; later runs find nothing to do and report idle,
    // although the done state stays until Close.
    EXPECT_EQ(Run(100), 0);
    EXPECT_EQ(TMailSession_State(s), 0x104u);
    EXPECT_EQ(Run(100), TOVA_MAIL_IDLE);
    EXPECT_EQ(TMailSession_Close(s), 0);
    EXPECT_EQ(TMailSession_State(s), 0u);
    EXPECT_EQ(TMailSession_SetServer(s, "gw", 2), 0);
    int32_t length = 0;
    // The host text is copied into a string while the reference is held, before UnrefHostName
    // gives it back.
    const char* host = TMailSession_RefHostName(s, &length);
    EXPECT_EQ(std::string(host, size_t(length)), "gw");
    TMailSession_UnrefHostName(s);
}

TEST_F(SessionTest, FailuresAreRecordedByKind)
{
    // The first two codes are recorded as command errors, the other two as the other kind. For 7,
    // the step returns 7, fKind is COMMAND_OTHER and fCode is still 7.
    const struct {
        int32_t code, kind;
    } cases[] = {{TOVA_E_NOMEM, TOVA_MAIL_ERROR_COMMAND}, {TOVA_E_INVAL, TOVA_MAIL_ERROR_COMMAND},
                 {7, TOVA_MAIL_ERROR_COMMAND_OTHER}, {-176, TOVA_MAIL_ERROR_COMMAND_OTHER}};
    TMailSession s = Session();
    for (const auto& c : cases) {
        ASSERT_EQ(TMailSession_StartSend(s, TMail{1}), 0);
        gCommand = c.code;
        int32_t wait = 0;
        EXPECT_EQ(TMailSession_Step(s, 100, &wait), c.code);
        // 0x1000101 is the running send, 0x101, with the failure flag 0x1000000 added. Only the
        // first step returns the command's code; later ones return the general failure.
        EXPECT_EQ(TMailSession_State(s), 0x1000101u);
        EXPECT_EQ(TMailSession_Step(s, 100, &wait), TOVA_MAIL_E_FAILED);
        TMailError error{};
        ASSERT_EQ(TMailSession_GetError(s, &error), 0);
        EXPECT_EQ(error.fKind, c.kind) << c.code;
        EXPECT_EQ(error.fCode, c.code);
        // Closing clears the error and lets the next case start on the same session.
        EXPECT_EQ(TMailSession_Close(s), 0);
        EXPECT_EQ(TMailSession_GetError(s, &error), TOVA_MAIL_E_STATE);
    }
}

TEST_F(SessionTest, AbortGoesThroughTheAbortStep)
{
    TMailSession s = Session();
    EXPECT_EQ(TMailSession_Abort(s), TOVA_MAIL_E_STATE);
    ASSERT_EQ(TMailSession_StartSend(s, TMail{1}), 0);
    EXPECT_EQ(Run(100), TOVA_MAIL_CONTINUE);
    EXPECT_EQ(TMailSession_Abort(s), 0);
    EXPECT_EQ(TMailSession_State(s), 0x110u);
    // A second abort of a session is refused with a state error, where the protocol's Abort
    // silently ignores it.
    EXPECT_EQ(TMailSession_Abort(s), TOVA_MAIL_E_STATE);
    int32_t wait = 0;
    // Each step calls the abort function once and stores what it returns: 0x110 becomes 0x120 and
    // the step continues, then 0x140 and the step is idle.
    EXPECT_EQ(TMailSession_Step(s, 100, &wait), TOVA_MAIL_CONTINUE);
    EXPECT_EQ(TMailSession_State(s), 0x120u);
    EXPECT_EQ(TMailSession_Step(s, 100, &wait), TOVA_MAIL_IDLE);
    EXPECT_EQ(TMailSession_State(s), 0x140u);
    EXPECT_EQ(gCalls, "send,abort,abort,");
    EXPECT_EQ(TMailSession_Close(s), 0);
}

TEST_F(SessionTest, BudgetStopsTheRunAndTheCursorResumesIt)
{
    TMailSession first = Session();
    TMailSession second = Session();
    ASSERT_EQ(TMailSession_StartSend(first, TMail{1}), 0);
    ASSERT_EQ(TMailSession_StartSend(second, TMail{1}), 0);
    gAdvance = 200;  // every tick read from the first step on passes the budget
    EXPECT_EQ(Run(100), TOVA_MAIL_CONTINUE);
    EXPECT_EQ(gCalls, "send,");
    // The first send set the clock to 200, past the budget of 100, so the run stopped with the
    // cursor on the second session.
    EXPECT_EQ(fClass.fCursor, TTree_Next(&fClass.fArena, TTree_FirstChild(&fClass.fArena, fClass.fRoot)));
    gCalls.clear();
    EXPECT_EQ(Run(100), TOVA_MAIL_CONTINUE);
    EXPECT_EQ(gCalls, "send,");
    EXPECT_EQ(fClass.fCursor, tova_pix_nil);  // the pass reached the end of the list
    // Deleting the session under the cursor moves the cursor on.
    EXPECT_EQ(Run(100), TOVA_MAIL_CONTINUE);
    // With the cursor nil, this run began again at the first session and stopped at the second,
    // which is deleted next.
    const tova_pix after_first = fClass.fCursor;
    ASSERT_NE(after_first, tova_pix_nil);
    TMailSession_Delete(second);
    fSessions.pop_back();
    // The deleted session was the last in the list, so the cursor wraps to the first.
    EXPECT_EQ(fClass.fCursor, TTree_FirstChild(&fClass.fArena, fClass.fRoot));
}

TEST_F(SessionTest, IdleSessionsLeaveTheRunIdle)
{
    Session();
    Session();
    TovaTestClock::Set(200);  // the budget is gone after the first
    EXPECT_EQ(Run(100), TOVA_MAIL_IDLE);
    // The clock is past 100 before the run begins, yet one session is still visited; the cursor
    // shows that the run stopped short of the end.
    EXPECT_NE(fClass.fCursor, tova_pix_nil);
    EXPECT_EQ(Run(100), TOVA_MAIL_IDLE);
}

TEST_F(ProtocolTest, KindsWithoutAResetCloseToo)
{
    // The third nullptr is the reset hook, which Close has to skip. The table is static because
    // the class keeps a pointer to it.
    static constexpr TMailProtocolHook kBare = {int32_t(sizeof(TMailProtocolRecord)), nullptr, nullptr, nullptr,
                                                FakeProgress};
    TMailProtocolClass bare{nullptr, &kBare, nullptr};
    TMailProtocol p = TMailProtocol_New(&bare);
    ASSERT_EQ(TMailProtocol_Start(p, 1), 0);
    gProgress = TOVA_E_OK;
    int32_t wait = 0;
    EXPECT_EQ(TMailProtocol_Progress(p, &wait, 1), 0);
    EXPECT_EQ(TMailProtocol_Close(p), 0);
    TMailProtocol_Delete(p);
}

TEST_F(ProtocolTest, OperatorSettingsAndTheirRefusals)
{
    TMailProtocolClass klass{};
    ASSERT_EQ(TBREKMailProtocolClass_Initialize(&klass), 1);
    TMailProtocol p = TMailProtocol_New(&klass);
    ASSERT_TRUE(p);
    EXPECT_EQ(TBREKMailProtocol_SetReceiveKind(p, 4), 0);
    // Refused kinds return busy even with no exchange running, and the accepted 4 stays.
    EXPECT_EQ(TBREKMailProtocol_SetReceiveKind(p, 6), TOVA_MAIL_E_BUSY);
    EXPECT_EQ(TBREKMailProtocol_SetReceiveKind(p, -1), TOVA_MAIL_E_BUSY);
    EXPECT_EQ(TBREKMailProtocol_ReceiveKind(p), 4);
    EXPECT_EQ(TBREKMailProtocol_SetRange(p, -1, 0), TOVA_E_INVAL);
    EXPECT_EQ(TBREKMailProtocol_SetRange(p, 0, -4), TOVA_E_INVAL);
    // -3 is the lowest second value accepted here; -4 is refused above.
    EXPECT_EQ(TBREKMailProtocol_SetRange(p, 0, -3), 0);
    ASSERT_EQ(TMailProtocol_Start(p, 2), 0);
    // User agent and options are locked while an exchange runs, but the range can still be
    // changed.
    EXPECT_EQ(TBREKMailProtocol_SetUserAgent(p, "UA", 2), TOVA_MAIL_E_BUSY);
    EXPECT_EQ(TBREKMailProtocol_SetOptions(p, 0, 1), TOVA_MAIL_E_BUSY);
    // A range of (0, 0) ends the running exchange as done at once.
    EXPECT_EQ(TBREKMailProtocol_SetRange(p, 0, 0), 0);
    EXPECT_EQ(TMailProtocol_State(p), 0x204u);
    int32_t wait = 0;
    EXPECT_EQ(TMailProtocol_Progress(p, &wait, 100), 0);
    EXPECT_EQ(TMailProtocol_Close(p), 0);
    TMailProtocol_Delete(p);
}

}  // namespace
