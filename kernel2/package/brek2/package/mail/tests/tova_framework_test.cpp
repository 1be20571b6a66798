// The mail framework's objects: protocol starts and cancels by the state
// word, sessions made with their protocol and net stream and refused
// without an initialiser, observers told of each state, processors that
// refuse changes while running, and nothing left when memory runs out.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "package/brek2/package/mail/tova_brek_mail.h"
#include "package/brek2/package/mail/tova_mail_proc.h"
#include "package/brek2/package/mail/tova_netstream.h"
#include "package/brek2/package/mail/tova_protocol.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

// Checks how protocols, sessions and mail processors are created, change state and are deleted,
// using minimal classes that hold little more than a record size and an accepting initialiser. The
// fixture links a protocol class and a net stream class into a session class, so making one
// session makes all three objects. Where the minimal classes have no procedure to reach a state,
// the tests write the state straight into the locked record. Each test runs under the memory
// fixture, so objects left after a refusal or a failed allocation count against it.
tova_bool Accept(TSession) { return tova_true; }
tova_bool AcceptNet(TNetStreamRecord*) { return tova_true; }

class MailFrameworkTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // The record sizes and the links between the classes are filled in before the session
        // class is initialised. No progress procedure is given for the protocol, which one test
        // relies on.
        fProtocolClass.fProcs.fInstanceSize = int32_t(sizeof(TProtocolRecord));
        fNetClass.fInstanceSize = int32_t(sizeof(TNetStreamRecord));
        fNetClass.fInitialize = AcceptNet;
        fSessionClass.fProcs.fInstanceSize = int32_t(sizeof(TSessionRecord));
        fSessionClass.fProcs.fInitialize = Accept;
        fSessionClass.fProtocolClass = &fProtocolClass;
        fSessionClass.fNetStreamClass = &fNetClass;
        ASSERT_TRUE(TSessionClass_Initialize(&fSessionClass));
    }
    void TearDown() override
    {
        TSessionClass_Finalize(&fSessionClass);
        Tova2MemoryTest::TearDown();
    }

    TProtocolClass fProtocolClass{};
    TNetStreamClass fNetClass{};
    TSessionClass fSessionClass{};
};

TEST_F(MailFrameworkTest, AProtocolStartsOnceUntilDoneAndCancelsOnce)
{
    const TProtocol protocol = TProtocol_New(&fProtocolClass);
    ASSERT_TRUE(protocol);
    EXPECT_EQ(TProtocol_StatusCode(protocol), 0);
    EXPECT_EQ(TProtocol_Start(protocol, 3), TOVA_E_INVAL);
    EXPECT_EQ(TProtocol_Start(protocol, -1), TOVA_E_INVAL);
    EXPECT_EQ(TProtocol_Start(protocol, TOVA_PROTOCOL_OP_SEND), TOVA_E_OK);
    // The started operation adds 256 for a send or 512 for a receive, and a fresh start adds 1,
    // giving 257 here and 513 further down.
    EXPECT_EQ(TProtocol_State(protocol), 257);
    EXPECT_EQ(TProtocol_Start(protocol, TOVA_PROTOCOL_OP_RECEIVE), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(TProtocol_State(protocol), 257) << "the running send is kept";

    // Written by hand, as no procedure exists to bring the protocol here. From 260 with the
    // failure bit, a new start is accepted and replaces the whole word.
    TMailLock<TProtocolRecord>(protocol)->fState = 260 | TOVA_PROTOCOL_FAILED;
    EXPECT_EQ(TProtocol_Start(protocol, TOVA_PROTOCOL_OP_RECEIVE), TOVA_E_OK);
    EXPECT_EQ(TProtocol_State(protocol), 513) << "the failure bit is cleared";

    TProtocol_Cancel(protocol);
    // The cancel keeps the operation and replaces the low part: 513 is 512 + 1 and becomes 512 +
    // 16. The later 544 is 512 + 32 and stays, as does 0, where nothing runs.
    EXPECT_EQ(TProtocol_State(protocol), 528);
    TMailLock<TProtocolRecord>(protocol)->fState = 544;
    TProtocol_Cancel(protocol);
    EXPECT_EQ(TProtocol_State(protocol), 544) << "a cancel under way is not restarted";
    TMailLock<TProtocolRecord>(protocol)->fState = 0;
    TProtocol_Cancel(protocol);
    EXPECT_EQ(TProtocol_State(protocol), 0);
    int32_t wait = 0;
    EXPECT_EQ(TProtocol_Progress(protocol, &wait), TOVA_E_GENERIC) << "no progress procedure";
    TProtocol_Delete(protocol);
}

std::vector<int32_t> gStates;
// Serves both observers. The sub-state observer is registered without data of its own, yet the
// check on data holds for it too, so it receives the pointer given with the state observer.
void Observe(void* data, int32_t value)
{
    EXPECT_EQ(data, &gStates);
    gStates.push_back(value);
}

TEST_F(MailFrameworkTest, ASessionIsMadeWithItsProtocolAndNetStreamAndTellsItsObservers)
{
    const TSession session = TSession_New(&fSessionClass);
    ASSERT_TRUE(session);
    {
        // The inner block releases the lock before the session is used again by the calls below.
        TMailLock<TSessionRecord> r(session);
        EXPECT_TRUE(r->fProtocol);
        EXPECT_TRUE(r->fNetStream);
        EXPECT_EQ(r->fState, 0);
    }
    gStates.clear();
    TSession_SetStateObserver(session, Observe, &gStates);
    TSession_SetSubStateObserver(session, Observe);
    EXPECT_EQ(TSession_SetState(session, 257), 257);
    EXPECT_EQ(TSession_SetSubState(session, 12), 12);
    EXPECT_EQ(gStates, (std::vector<int32_t>{257, 12}));
    TSession_Delete(session);
}

TEST_F(MailFrameworkTest, ASessionClassWithoutAnInitialiserMakesNoSession)
{
    fSessionClass.fProcs.fInitialize = nullptr;
    EXPECT_EQ(TSession_New(&fSessionClass), tova_handle_nil);
    // An initialiser that refuses has the same outcome as a missing one. The class is a member of
    // the fixture, so the change does not reach other tests.
    fSessionClass.fProcs.fInitialize = [](TSession) -> tova_bool { return tova_false; };
    EXPECT_EQ(TSession_New(&fSessionClass), tova_handle_nil);
}

TEST_F(MailFrameworkTest, ShortOfMemoryNoSessionOrProtocolIsLeftHalfMade)
{
    Tova2FailEachAllocation(
        [&] {
            const TSession session = TSession_New(&fSessionClass);
            TSession_Delete(session);
            // The handle is only compared with nil after the deletion and no longer used to reach
            // the session.
            return session != tova_handle_nil;
        },
        [] {}, [] {});
}

tova_bool gRefuse = tova_false;
tova_bool Init(tova_handle) { return !gRefuse; }
// Puts the processor into the running state and asks for another step, so the refusal of later
// changes can be tested. It locks a deserializer record, so only the deserializer below is stepped
// with it.
int32_t Step(tova_handle processor)
{
    TMailLock<TMailDeserializeRecord> r(processor);
    r->fState = TOVA_MAILPROC_RUNNING;
    r->fLocalState = 1;
    return TOVA_E_WOULDBLOCK;
}

TEST_F(MailFrameworkTest, ProcessorsRefuseChangesWhileRunningAndTheDeserializerDropsItsMail)
{
    TMailClass mails{};
    ASSERT_TRUE(TBREKMailClass_Initialize(&mails));
    const TMailProcClass cls{int32_t(sizeof(TMailDeserializeRecord)), Init, nullptr, Step};
    gRefuse = tova_true;
    EXPECT_EQ(TMailDeserialize_New(&cls), tova_handle_nil);
    EXPECT_EQ(TMailSerialize_New(&cls), tova_handle_nil);
    gRefuse = tova_false;

    const TMailDeserialize deserializer = TMailDeserialize_New(&cls);
    ASSERT_TRUE(deserializer);
    EXPECT_EQ(TMailDeserialize_SetMailClass(deserializer, &mails), TOVA_E_OK);
    EXPECT_EQ(TMailDeserialize_Progress(deserializer), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(TMailDeserialize_SetStream(deserializer, tova_handle_nil), TOVA_E_GENERIC);
    EXPECT_EQ(TMailDeserialize_SetMailClass(deserializer, nullptr), TOVA_E_GENERIC);
    // Handing the mail straight to the record makes the deserializer its owner, without a message
    // having to be parsed.
    TMailLock<TMailDeserializeRecord>(deserializer)->fMail = TMail_New(&mails);
    TMailDeserialize_Delete(deserializer);  // the leak check sees the mail go

    const TMailSerialize serializer = TMailSerialize_New(&cls);
    ASSERT_TRUE(serializer);
    EXPECT_EQ(TMailSerialize_SetStream(serializer, tova_handle_nil), TOVA_E_OK);
    // Before this the stream could be set, even to nil; once running, the same kind of change is
    // refused.
    TMailLock<TMailSerializeRecord>(serializer)->fState = TOVA_MAILPROC_RUNNING;
    EXPECT_EQ(TMailSerialize_SetMail(serializer, tova_handle_nil), TOVA_E_GENERIC);
    TMailSerialize_Delete(serializer);

    // Unlike a session class, a processor class without an initialiser still makes an object. It
    // is the missing step procedure that makes Progress fail.
    const TMailProcClass bare{0, nullptr, nullptr, nullptr};
    const TMailSerialize plain = TMailSerialize_New(&bare);
    EXPECT_EQ(TMailSerialize_Progress(plain), TOVA_E_GENERIC);
    TMailSerialize_Delete(plain);
    // The class goes last, after the deserializer that held one of its mails has been deleted.
    TBREKMailClass_Finalize(&mails);
}

}  // namespace
}  // namespace tova2
