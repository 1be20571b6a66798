// Net streams: creation, settings, the two sides and progress, over a kind
// of the test's own that records its hook calls.
#include <string>

#include "package/brek/package/mail/tova_netstream.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// The base record must stay the first member: the hooks receive a pointer to it and cast it back
// to FakeRecord.
struct FakeRecord {
    TNetStreamRecord fBase;
    int32_t fMark;
};

// Each hook appends its name and a comma, so one string comparison checks which hooks ran and in
// what order.
std::string gCalls;
// Returned by the init hook: 0 makes creation fail, 1 accepts the stream and its defaults, 2
// accepts it without the defaults.
int32_t gInitResult = 1;
int32_t gEndWriteResult = 0;
int32_t gProgressResult = TOVA_MAIL_CONTINUE;

int32_t FakeInit(TNetStreamRecord* s)
{
    gCalls += "init,";
    // Writes behind the base record, which works only because the hook table asks for instances of
    // sizeof(FakeRecord).
    reinterpret_cast<FakeRecord*>(s)->fMark = 7;
    return gInitResult;
}
void FakeFinal(TNetStreamRecord*) { gCalls += "final,"; }
void FakeReset(TNetStreamRecord*) { gCalls += "reset,"; }
int32_t FakeConnect(TNetStreamRecord* s)
{
    gCalls += "connect,";
    // The hook itself has to record the connection. TNetStream_Connect relies on this state to
    // skip the hook when called again.
    s->fConnectionState = TOVA_NETSTREAM_CONNECTED;
    return 0;
}
void FakeClose(TNetStreamRecord*) { gCalls += "close,"; }
int32_t FakeEndWrite(TNetStreamRecord*)
{
    gCalls += "endwrite,";
    return gEndWriteResult;
}
int32_t FakeProgress(TNetStreamRecord* s, int32_t* out_wait)
{
    gCalls += "progress,";
    *out_wait = 40;
    // The mask keeps the low 24 bits of the state and clears the rest before the failure mark goes
    // in. The error number is what TNetStream_GetError later hands out as fCode.
    if (gProgressResult == TOVA_MAIL_E_FAILED) {
        s->fState = (s->fState & 0xFFFFFF) | TOVA_NETSTREAM_FAILED;
        s->fError = -77;
    }
    return gProgressResult;
}

// The end-read entry is left null on purpose of the tests below: ending the read side must then
// succeed without a call.
constexpr TNetStreamHook kFakeHook = {
    .fInstanceSize = int32_t(sizeof(FakeRecord)),
    .fInitialize = FakeInit,
    .fFinalize = FakeFinal,
    .fReset = FakeReset,
    .fConnect = FakeConnect,
    .fClose = FakeClose,
    .fEndWrite = FakeEndWrite,
    .fEndRead = nullptr,
    .fProgress = FakeProgress,
};

class NetStreamTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        gCalls.clear();
        gInitResult = 1;
        gEndWriteResult = 0;
        gProgressResult = TOVA_MAIL_CONTINUE;
        // Created after the globals are reset, because the init hook runs inside this call. Every
        // test therefore starts with "init," in the log.
        stream = TNetStream_New(&klass);
        ASSERT_TRUE(stream);
    }
    void TearDown() override
    {
        // The handle is nil if creation failed in SetUp, and then there is nothing to delete.
        if (stream) TNetStream_Delete(stream);
        TovaTankTest::TearDown();
    }
    // Writes the states straight into the locked record, so a test can reach any combination
    // without running a hook. The connection counts as established unless the caller says
    // otherwise.
    void SetSides(int32_t write, int32_t read, int32_t connection = TOVA_NETSTREAM_CONNECTED)
    {
        auto* r = static_cast<TNetStreamRecord*>(tova_std_handle_lock(stream));
        r->fWriteState = write;
        r->fReadState = read;
        r->fConnectionState = connection;
        tova_std_handle_unlock(stream);
    }
    // This class has no tree and no root, so its streams are not listed anywhere and the test must
    // delete them itself.
    TNetStreamClass klass{nullptr, &kFakeHook, nullptr, tova_pix_nil};
    TNetStream stream{};
};

TEST_F(NetStreamTest, FreshStreamHasDefaultsAndIsIdle)
{
    auto* r = static_cast<FakeRecord*>(tova_std_handle_lock(stream));
    EXPECT_EQ(r->fBase.fServer.fPort, 8080);
    EXPECT_FALSE(r->fBase.fServer.fHost);
    EXPECT_EQ(r->fMark, 7);
    tova_std_handle_unlock(stream);
    EXPECT_EQ(TNetStream_State(stream), 0u);
    EXPECT_EQ(TNetStream_WriteState(stream), 0);
    EXPECT_EQ(TNetStream_ConnectionState(stream), 0);
    int32_t wait = 0;
    // An idle stream is answered without its progress hook, so the log below still holds only
    // "init,".
    EXPECT_EQ(TNetStream_Progress(stream, &wait), TOVA_MAIL_IDLE);
    EXPECT_EQ(wait, TOVA_MAIL_WAIT_FOREVER);
    EXPECT_EQ(gCalls, "init,");
}

TEST_F(NetStreamTest, InitialiseResultDecidesDefaultsAndSurvival)
{
    gInitResult = 2;  // success without the defaults
    TNetStream other = TNetStream_New(&klass);
    ASSERT_TRUE(other);
    auto* r = static_cast<TNetStreamRecord*>(tova_std_handle_lock(other));
    EXPECT_EQ(r->fServer.fPort, 0);
    tova_std_handle_unlock(other);
    // Emptied so that only the deletion is logged: the final hook runs, and no close hook, as the
    // stream was never connected.
    gCalls.clear();
    TNetStream_Delete(other);
    EXPECT_EQ(gCalls, "final,");
    gInitResult = 0;
    EXPECT_FALSE(TNetStream_New(&klass));  // the leak check sees nothing left
    EXPECT_FALSE(TNetStream_New(nullptr));
}

TEST_F(NetStreamTest, SidesStartOnlyWhileTheOtherIsSettled)
{
    struct Case {
        const char* name;
        bool write;  // start the write side, else the read side
        // Side states as the cases use them: 0 idle, 1 started, 2 under way, 3 done, 4 failed.
        int32_t before_write, before_read;
        int32_t result;
        int32_t after_write, after_read;
    };
    // A start changes only its own side: from 3 and 3, starting the write side gives 1 and 3. A
    // refused start leaves both as they were.
    const Case cases[] = {
        {"write from idle", true, 0, 0, 0, 1, 0},
        {"write after an exchange", true, 3, 3, 0, 1, 3},
        {"write while reading", true, 0, 2, TOVA_MAIL_CONTINUE, 0, 2},
        {"write while writing", true, 2, 0, TOVA_MAIL_CONTINUE, 2, 0},
        {"write after failing", true, 4, 0, TOVA_E_GENERIC, 4, 0},
        {"read while writing", false, 2, 0, TOVA_MAIL_CONTINUE, 2, 0},
        {"read after writing", false, 3, 0, 0, 3, 1},
        {"read after failing", false, 3, 4, TOVA_E_GENERIC, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSides(c.before_write, c.before_read);
        // Cleared on each turn, or the message of an earlier failing case could satisfy the
        // search.
        TovaClearDebugText();
        EXPECT_EQ(c.write ? TNetStream_StartWrite(stream) : TNetStream_StartRead(stream), c.result);
        EXPECT_EQ(TNetStream_WriteState(stream), c.after_write);
        EXPECT_EQ(TNetStream_ReadState(stream), c.after_read);
        if (c.result == TOVA_E_GENERIC) {
            // The message is compared letter for letter with what the library prints, so the two
            // must change together.
            EXPECT_NE(TovaDebugText().find(c.write ? "TNetStream_StartWrite : write stream encount an error."
                                                   : "TNetStream_StartRead : read stream encount an error."),
                      std::string::npos);
        }
    }
}

TEST_F(NetStreamTest, StartingEmptiesTheSidesStream)
{
    TStreamClass cls{};
    PipeStreamClass_Initialize(&cls);
    THStream pipe = THStream_NewPipe(&cls, 64);
    ASSERT_TRUE(pipe);
    int32_t n = 0;
    ASSERT_EQ(THStream_Write(pipe, "old", 3, tova_false, &n), 0);
    TNetStream_SetWriteStream(stream, pipe);
    EXPECT_EQ(TNetStream_WriteStream(stream).fId, pipe.fId);
    // One pipe serves both sides here, which is enough to see that a start empties it.
    EXPECT_EQ(TNetStream_SetReadStream(stream, pipe), 0);
    EXPECT_EQ(TNetStream_ReadStream(stream).fId, pipe.fId);
    // Both sides are put at done, because a start is refused while either side is under way.
    SetSides(3, 3);
    EXPECT_EQ(TNetStream_StartWrite(stream), 0);
    // The 3 bytes of "old" are gone, so a new exchange does not begin with leftovers.
    EXPECT_EQ(THStream_Available(pipe), 0);
    // The test owns the pipe and deletes it while the net stream still names it; the net stream
    // itself goes later, in TearDown.
    THStream_Delete(pipe);
    PipeStreamClass_Finalize(&cls);
}

TEST_F(NetStreamTest, ProgressAnswersByTheSideStates)
{
    struct Case {
        const char* name;
        int32_t write, read, connection;
        int32_t result, wait;
        // Only the running case reaches the hook, whose 40 becomes the wait. The others are
        // settled from the states alone and wait forever.
        bool hook;
    };
    const Case cases[] = {
        {"not connected", 1, 0, 0, TOVA_MAIL_IDLE, TOVA_MAIL_WAIT_FOREVER, false},
        {"both idle", 0, 0, 2, TOVA_MAIL_IDLE, TOVA_MAIL_WAIT_FOREVER, false},
        {"exchange complete", 3, 3, 2, 0, TOVA_MAIL_WAIT_FOREVER, false},
        {"a side failed", 3, 4, 2, TOVA_MAIL_E_FAILED, TOVA_MAIL_WAIT_FOREVER, false},
        {"running", 2, 0, 2, TOVA_MAIL_CONTINUE, 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSides(c.write, c.read, c.connection);
        gCalls.clear();
        int32_t wait = 0;
        EXPECT_EQ(TNetStream_Progress(stream, &wait), c.result);
        EXPECT_EQ(wait, c.wait);
        EXPECT_EQ(gCalls == "progress,", c.hook);
    }
    // A kind without hooks and with instance size 0 still gets a full base record, which the lines
    // below write to.
    static constexpr TNetStreamHook kBare = {.fInstanceSize = 0};
    TNetStreamClass bare{nullptr, &kBare, nullptr, tova_pix_nil};
    TNetStream plain = TNetStream_New(&bare);
    auto* r = static_cast<TNetStreamRecord*>(tova_std_handle_lock(plain));
    r->fWriteState = 2;
    r->fConnectionState = 2;
    tova_std_handle_unlock(plain);
    int32_t wait = 0;
    // A running stream needs a progress hook, so its absence is an error, whereas a missing
    // connect hook counts as success.
    EXPECT_EQ(TNetStream_Progress(plain, &wait), TOVA_E_GENERIC);
    EXPECT_EQ(TNetStream_Connect(plain), 0);  // no hook: success
    TNetStream_Delete(plain);
}

TEST_F(NetStreamTest, FailureRefusesTheHostUntilClosedAndKeepsItsError)
{
    EXPECT_EQ(TNetStream_SetHostName(stream, "mail.example", 12), 0);
    // Success is 1 here but 0 for the host name above.
    EXPECT_EQ(TNetStream_SetPort(stream, 80), 1);
    EXPECT_EQ(TNetStream_Connect(stream), 0);
    EXPECT_EQ(TNetStream_Connect(stream), 0);  // connected: the hook is not called again
    EXPECT_EQ(gCalls, "init,connect,");
    TMailError error{};
    TMailError_Initialize(&error);
    // A marker that must survive: asking for an error when nothing has failed answers
    // TOVA_MAIL_E_STATE and leaves the record alone.
    error.fDetail = 5;
    EXPECT_EQ(TNetStream_GetError(stream, &error), TOVA_MAIL_E_STATE);
    EXPECT_EQ(error.fKind, 0);
    EXPECT_EQ(error.fDetail, 5);

    // Without a started side, progress would answer idle and the failing hook would not be
    // reached.
    ASSERT_EQ(TNetStream_StartWrite(stream), 0);
    gProgressResult = TOVA_MAIL_E_FAILED;
    int32_t wait = 0;
    EXPECT_EQ(TNetStream_Progress(stream, &wait), TOVA_MAIL_E_FAILED);
    EXPECT_EQ(TNetStream_State(stream), TOVA_NETSTREAM_FAILED);
    EXPECT_EQ(TNetStream_SetHostName(stream, "other", 5), TOVA_MAIL_E_BUSY);
    EXPECT_EQ(TNetStream_GetError(stream, &error), 0);
    EXPECT_EQ(error.fKind, TOVA_MAIL_ERROR_NETSTREAM);
    EXPECT_EQ(error.fCode, -77);

    gCalls.clear();
    // Closing clears the failure, its error and the connection together, after which the host name
    // can be set again.
    TNetStream_Close(stream);
    EXPECT_EQ(gCalls, "close,");
    EXPECT_EQ(TNetStream_State(stream), 0u);
    EXPECT_EQ(TNetStream_ConnectionState(stream), 0);
    EXPECT_EQ(TNetStream_GetError(stream, &error), TOVA_MAIL_E_STATE);
    EXPECT_EQ(TNetStream_SetHostName(stream, "other", 5), 0);
    gCalls.clear();
    TNetStream_Close(stream);  // not connected: no close hook
    EXPECT_EQ(gCalls, "");
}

TEST_F(NetStreamTest, EndAndResetFollowTheHooks)
{
    SetSides(3, 3);
    gEndWriteResult = -9;
    EXPECT_EQ(TNetStream_EndWrite(stream), -9);
    EXPECT_EQ(TNetStream_WriteState(stream), 3);  // left as it was
    // Reset ends the write side first and stops at its error, so the reset hook is not reached.
    EXPECT_EQ(TNetStream_Reset(stream), -9);
    EXPECT_EQ(gCalls.find("reset,"), std::string::npos);
    gEndWriteResult = 0;
    EXPECT_EQ(TNetStream_EndRead(stream), 0);  // no end-read procedure: success
    EXPECT_EQ(TNetStream_ReadState(stream), 0);
    gCalls.clear();
    EXPECT_EQ(TNetStream_Reset(stream), 0);
    // Only the write side was still at 3, and it is ended before the reset hook runs. The
    // connection state is cleared as well, without a close hook in the log.
    EXPECT_EQ(gCalls, "endwrite,reset,");
    EXPECT_EQ(TNetStream_WriteState(stream), 0);
    EXPECT_EQ(TNetStream_ConnectionState(stream), 0);
}

TEST_F(NetStreamTest, ClassProgressCombinesItsStreams)
{
    TTree tree{};
    ASSERT_TRUE(TTree_Initialize(&tree));
    const tova_pix root = TTree_NewZeroItem(&tree, 1);
    TNetStream other = TNetStream_New(&klass);
    // Each item holds one handle and is chained behind the last child, giving the order stream,
    // other. The order matters because a later answer can replace an earlier one.
    for (TNetStream s : {stream, other}) {
        const tova_pix item = TTree_NewItem(&tree, int32_t(sizeof(TNetStream)));
        TTree_WriteItem(&tree, item, s);
        TTree_ChainChildAfter(&tree, root, TTree_LastChild(&tree, root), item);
    }
    TNetStreamClass owned{&tree, &kFakeHook, nullptr, root};
    int32_t wait = 0;
    EXPECT_EQ(TNetStreamClass_Progress(&owned, &wait), TOVA_MAIL_IDLE);
    EXPECT_EQ(wait, TOVA_MAIL_WAIT_FOREVER);
    SetSides(2, 0);  // running: its hook answers continue with 40 ms
    // The second stream is still idle, and its idle answer does not override the first one's
    // continue.
    EXPECT_EQ(TNetStreamClass_Progress(&owned, &wait), TOVA_MAIL_CONTINUE);
    EXPECT_EQ(wait, 40);
    // Once something is under way, a finished stream's 0 replaces it.
    auto* r = static_cast<TNetStreamRecord*>(tova_std_handle_lock(other));
    r->fWriteState = r->fReadState = TOVA_NETSTREAM_SIDE_DONE;
    r->fConnectionState = TOVA_NETSTREAM_CONNECTED;
    tova_std_handle_unlock(other);
    // The first stream answers continue, then the finished one answers 0, and the 0 stands.
    EXPECT_EQ(TNetStreamClass_Progress(&owned, &wait), 0);
    EXPECT_EQ(TNetStreamClass_Progress(&klass, &wait), TOVA_MAIL_IDLE);  // no tree: nothing stepped
    // The tree holds only handles, so the streams are deleted separately: this one here, the
    // fixture's in TearDown.
    TNetStream_Delete(other);
    TTree_Finalize(&tree);
}

TEST_F(NetStreamTest, HostNameCopyFailureKeepsTheOldName)
{
    ASSERT_EQ(TNetStream_SetHostName(stream, "a.example", 9), 0);
    // Gives the length of the current host name, or -1 when none is set. The names used have 9 and
    // 10 letters, so the length tells which one is in place.
    const auto host = [&] {
        auto* r = static_cast<TNetStreamRecord*>(tova_std_handle_lock(stream));
        const TFixedString h = r->fServer.fHost;
        tova_std_handle_unlock(stream);
        return h ? TFixedString_Length(h) : -1;
    };
    EXPECT_EQ(host(), 9);
    TMailServer server{};
    // On the bare server record success is 1, not the 0 that TNetStream_SetHostName gives.
    EXPECT_EQ(TMailServer_SetHostName(&server, "x", 1), 1);
    EXPECT_EQ(TMailServer_SetHostName(&server, nullptr, 0), 1);  // a nil text clears
    EXPECT_FALSE(server.fHost);
    // After each failed allocation the old 9-letter name must still be there, so the new copy has
    // to exist before the old one is released. The 10 below shows that the call succeeds in the
    // end.
    TovaFailEachAllocation([&] { return TNetStream_SetHostName(stream, "bb.example", 10) == 0; },
                           [&] { EXPECT_EQ(host(), 9); });
    EXPECT_EQ(host(), 10);
}

}  // namespace
