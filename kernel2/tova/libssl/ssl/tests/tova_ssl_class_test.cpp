// The SSL class and the connection's life: creation and its options, the
// first states, the end of a handshake with its session, time limits, the
// host's answers and deletion.
#include "tova/libssl/ssl/tova_ssl_internal.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libssl/cert/tests/cert_fixtures.h"
#include "tova/libssl/ssl/tests/tova_ssl_fixture.h"

using namespace tova2;

namespace {

using SSLTestLog::gLog;
using SSLTestLog::Log;

// Tests of connections, mostly without a real handshake: a test makes a connection with New, or
// takes the base fixture's fSSL, sets its state, flags, version and alert procedure by hand, then
// calls one entry point and checks the fields. All connections hang on fClass in creation order,
// and SSL_Finalize deletes those still linked, so several tests leave theirs undeleted. The log,
// the clock and the class options are shared by a test's connections, which is why SetUp resets
// the first two and a test that loops over options clears them first.
class SSLClassTest : public SSLConnectionTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because it prepares fClass, on which the debug procedure is
        // set below. Emptying the log after it lets a test compare gLog from its first character.
        SSLConnectionTest::SetUp();
        gLog.clear();
        // A known start lets the time limit tests state exact remainders, such as 3000 - 1000 =
        // 2000.
        TovaTestClock::Set(0);
        SSL_SetDebugProc(&fClass, Log, nullptr, nullptr, nullptr);
    }
    // With no flags the connection takes the class options. The port is fixed at 443, so the host
    // name alone decides whether two connections share a cached session.
    TSSL* New(uint32_t flags = 0, const char* host = "a.example")
    {
        TSSL* ssl = SSL_New(&fClass, flags, host, 443);
        // SSL_New returns null when memory fails, and the allocation test below calls New under
        // just that condition.
        if (ssl)
            TSSL_SetFd(ssl, 0);
        return ssl;
    }
};

TEST_F(SSLClassTest, TheFirstStepsPickTheVersionToOffer)
{
    // The highest allowed version is offered, while the form of the hello depends on whether SSL
    // 2.0 is allowed too: all versions give 3.1 in a hello of the SSL 2.0 form, TLS 1.0 with SSL
    // 3.0 gives 3.1 in the newer form. Without a version the first step fails and the state stays
    // where it began.
    struct Case {
        uint32_t fFlags;
        int32_t fResult;
        uint16_t fMajor, fMinor;
        int32_t fNext;
    } cases[] = {
        {TOVA_SSL_FLAG_VERSIONS, TOVA_E_WOULDBLOCK, 3, 1, TOVA_SSL3_ST_V2CLIENT_HELLO_PACK},
        {TOVA_SSL_FLAG_TLS1 | TOVA_SSL_FLAG_SSL3, TOVA_E_WOULDBLOCK, 3, 1, TOVA_SSL3_ST_CLIENT_HELLO_PACK},
        {TOVA_SSL_FLAG_SSL3, TOVA_E_WOULDBLOCK, 3, 0, TOVA_SSL3_ST_CLIENT_HELLO_PACK},
        {TOVA_SSL_FLAG_SSL2, TOVA_E_WOULDBLOCK, 2, 0, TOVA_SSL2_ST_CLIENT_HELLO_PACK},
        {0, TOVA_E_SSL_NO_VERSION, 0, 0, TOVA_SSL_ST_NOT_INITIALIZED},
    };
    for (const Case& c : cases) {
        // Setting flags adds to those already there, so the version bits of the previous round are
        // cleared first; otherwise the SSL 3.0 case would still offer 3.1.
        SSL_SetFlag(&fClass, TOVA_SSL_FLAG_VERSIONS, tova_false);
        SSL_SetFlag(&fClass, c.fFlags, tova_true);
        TSSL* ssl = New();
        ASSERT_NE(ssl, nullptr);
        // Creating a connection logs its first state. That goes away here, so the refused case can
        // compare the whole log with its one message.
        gLog.clear();
        EXPECT_EQ(TSSL_ConnectProgress(ssl), c.fResult) << c.fFlags;
        if (c.fResult == TOVA_E_WOULDBLOCK) {
            // It takes two steps to get from the first state to packing the hello. Both report
            // that they would block, and by then the version is chosen and the certificate
            // database is open.
            EXPECT_EQ(TSSL_ConnectProgress(ssl), TOVA_E_WOULDBLOCK);
            EXPECT_EQ(ssl->fVersion.fMajor, c.fMajor);
            EXPECT_EQ(ssl->fVersion.fMinor, c.fMinor);
            EXPECT_TRUE(ssl->fStateFlag & TOVA_SSL_ST_FLAG_DB_OPEN);
        } else {
            EXPECT_EQ(gLog, "Please set \"TOVA_HTTP_CHANNEL_DEFAULT_SSL_FLAG\"\r\n");
        }
        EXPECT_EQ(ssl->fState, c.fNext) << c.fFlags;
        TSSL_Delete(ssl);
    }
}

TEST_F(SSLClassTest, NewConnectionsTakeTheClassOptionsOrTheirOwnVersions)
{
    TSSL* own = New(TOVA_SSL_FLAG_SSL3 | TOVA_SSL_FLAG_SEPARATE_BUFFERS);
    // Naming a version at creation replaces the low four bits of the default options, where the
    // versions are, and keeps the options under 0xFF0. Without flags the default is taken whole,
    // as plain shows below.
    EXPECT_EQ(own->fFlag, (TOVA_SSL_FLAG_DEFAULT & 0xFF0) | TOVA_SSL_FLAG_SSL3 | TOVA_SSL_FLAG_SEPARATE_BUFFERS);
    // The flag for separate buffers gives reading and writing a storage of their own; plain, made
    // without it, has one storage for both.
    EXPECT_NE(own->fReadBuf.fStorage, own->fWriteBuf.fStorage);
    TSSL* plain = New();
    int32_t alert[3];
    EXPECT_EQ(TSSL_Alert(plain, alert), 0) << "no alert before the first step";
    EXPECT_EQ(plain->fFlag, TOVA_SSL_FLAG_DEFAULT);
    EXPECT_EQ(plain->fReadBuf.fStorage, plain->fWriteBuf.fStorage);
    // The first 58 characters are one full log line with its line end, written when own was
    // created; what plain's creation logged comes after it and is not compared.
    EXPECT_EQ(gLog.substr(0, 58), "SSL handshake state : TOVA_SSL_ST_NOT_INITIALIZED -- New\r\n");
    // The list keeps creation order; deleting unlinks.
    EXPECT_EQ(fClass.fFirst, fSSL);
    EXPECT_EQ(fSSL->fNext, own);
    EXPECT_EQ(own->fNext, plain);
    // Deleting the middle one of three checks both sides of the unlinking: fSSL must now point to
    // plain, and the class's last pointer must not move.
    TSSL_Delete(own);
    EXPECT_EQ(fSSL->fNext, plain);
    EXPECT_EQ(fClass.fLast, plain);
}

TEST_F(SSLClassTest, ClassAndConnectionsLeaveNothingWhenMemoryFails)
{
    // An attempt returns false when creation failed and does no cleanup of its own then, so
    // SSL_Initialize must itself release whatever it had taken before the failure.
    Tova2FailEachAllocation(
        [&] {
            TSSLLibrary other{};
            if (!SSL_Initialize(&other, 7))
                return false;
            SSL_Finalize(&other);
            return true;
        },
        [] {});
    Tova2FailEachAllocation(
        [&] {
            // Separate buffers add a second storage, and with it one more place where creation can
            // fail halfway.
            TSSL* ssl = New(TOVA_SSL_FLAG_SEPARATE_BUFFERS);
            if (!ssl)
                return false;
            TSSL_Delete(ssl);
            // After a failed creation, or after the delete above, fSSL must again be the sole
            // connection in the class's list. A half-made connection left linked would show up as
            // its fNext.
            return true;
        },
        [&] { EXPECT_EQ(fClass.fFirst->fNext, nullptr); });
}

// The time limit passes while the host is still deciding. The step goes on reporting that it would
// block, although SSL_Timeout already returns 0, and the time-out comes with the first step after
// the host's answer.
TEST_F(SSLClassTest, WaitingForTheHostNeverTimesOut)
{
    SSL_SetTimeLimit(&fClass, 0, 1000);
    fSSL->fState = TOVA_SSL3_ST_SERVER_HELLO_RECV;
    iTSSL_StartTimer(fSSL, 0);
    // Set by hand in place of a confirm procedure that postponed its answer. While it is set the
    // expired timer (5000 passed, 1000 allowed) is not reported; the confirmation below clears it.
    fSSL->fStateFlag |= TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG;
    TovaTestClock::Advance(5000);
    EXPECT_EQ(TSSL_ConnectProgress(fSSL), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(SSL_Timeout(&fClass), 0) << "already due";
    TSSL_ServerCertConfirm(fSSL, 0, 1);
    EXPECT_EQ(TSSL_ConnectProgress(fSSL), TOVA_E_TIMEOUT);
}

TEST_F(SSLClassTest, TimeoutsOfTheClass)
{
    // With no timer running the class answers the largest int32_t, so a caller taking the minimum
    // with its own wait needs no special case.
    EXPECT_EQ(SSL_Timeout(&fClass), 0x7FFFFFFF);
    SSL_SetTimeLimit(&fClass, 4, -1);
    iTSSL_StartTimer(fSSL, 4);
    EXPECT_EQ(fSSL->fTimerEvent, TOVA_SSL_TIMER_EVENT_NOTHING) << "a negative limit starts no timer";
    SSL_SetTimeLimit(&fClass, 1, 3000);
    // The two timers run side by side, 3000 for other and 20000 for fSSL. After 1000 they have
    // 2000 and 19000 left; the class reports the smaller, and the larger once other's timer stops.
    TSSL* other = New();
    iTSSL_StartTimer(other, 1);
    iTSSL_StartTimer(fSSL, 0);  // 20000 by default
    TovaTestClock::Advance(1000);
    EXPECT_EQ(SSL_Timeout(&fClass), 2000);
    iTSSL_StopTimer(other);
    EXPECT_EQ(SSL_Timeout(&fClass), 19000);
}

TEST_F(SSLClassTest, RefusalsSendTheAlertOfTheFirstMatchingRow)
{
    // Several bits may be set at once and the order of the rows decides, not the size of the bit.
    // 0x100 alone gives 42 and -209, but together with 0x200 it gives 44 and -210. Likewise 0x8
    // wins over 0x2, and 0x2 over 0x4, whose own answer would be 45 and -208. Changing the order
    // of the rows in the library changes these results.
    struct Case {
        uint32_t fBits;
        int32_t fDescription;
        int32_t fResult;
    } cases[] = {
        {0x2000000 | 0x1, 42, -205}, {0x10000, 42, -211}, {0x20000, 42, -211},     {0x40000 | 0x1, 43, -211},
        {0x40000000 | 0x8, 46, -203}, {0x8000000, 42, -203}, {0x80000 | 0x1, 43, -211}, {0x20000000 | 0x1, 43, -203},
        {0x1 | 0x2, 43, -204},       {0x10000000, 43, -203}, {0x8 | 0x2, 45, -208},    {0x2 | 0x4, 42, -203},
        {0x4, 45, -208},             {0x200 | 0x100, 44, -210}, {0x100, 42, -209},    {0x800, 46, -1},
    };
    for (const Case& c : cases) {
        TSSL* ssl = New();
        // No hello has run, so the version and the alert procedure that it would have chosen are
        // filled in; the refusal needs them to send its alert.
        ssl->fVersion = {3, 1};
        ssl->fAlertProc = iTLS1_Alert;
        ssl->fState = TOVA_SSL3_ST_SERVER_HELLO_RECV + 8;  // the ServerHelloDone step's next state
        ssl->fStateFlag |= TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG;
        // The refusal clears the waiting flag at once but returns nothing itself. The result is
        // kept until TSSL_Connect has dealt with the alert and then returns it.
        TSSL_ServerCertConfirm(ssl, c.fBits, 0);
        EXPECT_FALSE(ssl->fStateFlag & TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG);
        EXPECT_EQ(TSSL_Connect(ssl), c.fResult) << std::hex << c.fBits;
        int32_t alert[3];
        // The call returns 1 once there is an alert, and the third of its words is the
        // description.
        ASSERT_EQ(TSSL_Alert(ssl, alert), 1);
        EXPECT_EQ(alert[2], c.fDescription) << std::hex << c.fBits;
        TSSL_Delete(ssl);
    }
}

int32_t gAsked = 0;
// Records which problem bits the library asks about. Returning 1 postpones the answer, which
// leaves the connection waiting until TSSL_ServerCertConfirm is called.
int32_t Confirm(TSSL*, uint32_t problems, TCertList*, void*)
{
    gAsked = int32_t(problems);
    return 1;
}

TEST_F(SSLClassTest, OnlyProblemsNotAcceptedBeforeAreAsked)
{
    fSSL->fFlag |= TOVA_SSL_FLAG_KEEP_ACCEPTED;
    TSSL_SetServerCertConfirmProc(fSSL, Confirm, nullptr);
    // Bit 0x2 was accepted earlier, so a certificate with just that problem is accepted without a
    // question. With 0x2 | 0x4 the host is asked about 0x4 alone, and its yes adds that bit to the
    // old one: 0x2 | 0x4 = 0x6.
    fSSL->fAcceptedProblems = 0x2;
    fSSL->fProblems = 0x2;
    EXPECT_EQ(iTSSL_ConfirmServerCert(fSSL), TOVA_E_WOULDBLOCK);
    EXPECT_TRUE(fSSL->fStateFlag & TOVA_SSL_ST_FLAG_SERVER_ACCEPTED) << "nothing to ask";
    fSSL->fProblems = 0x2 | 0x4;
    // Reset, so that the value checked below must come from the second call.
    gAsked = 0;
    EXPECT_EQ(iTSSL_ConfirmServerCert(fSSL), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(gAsked, 0x4);
    EXPECT_TRUE(fSSL->fStateFlag & TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG);
    TSSL_ServerCertConfirm(fSSL, 0x4, 1);
    EXPECT_EQ(fSSL->fAcceptedProblems, 0x6u);
}

TEST_F(SSLClassTest, ClientCertificateChoices)
{
    // There is one candidate, at index 0. Index -1 means that the host wants none and the
    // handshake goes on without a certificate; index 1 lies past the end and turns into a
    // handshake failure alert.
    struct Case {
        int32_t fIndex;
        bool fFails;
        bool fChosen;
    } cases[] = {{-1, false, false}, {0, false, true}, {1, true, false}};
    for (const Case& c : cases) {
        TSSL* ssl = New();
        ssl->fVersion = {3, 1};
        ssl->fAlertProc = iTLS1_Alert;
        ssl->fState = 16;
        ssl->fClientCandidates = ClientCertList_New();
        ASSERT_GE(TClientCertList_Add(ssl->fClientCandidates, 0, CertList_New(TOVA_CERTLIST_TYPE_CLIENT)), 0);
        ssl->fStateFlag |= TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG;
        TSSL_ClientCertSelect(ssl, c.fIndex);
        // The candidates are released in all three cases, even for the index that fails. A chosen
        // list has to be taken out of them before that.
        EXPECT_EQ(ssl->fClientCandidates, nullptr);
        EXPECT_EQ(ssl->fClientCertList != nullptr, c.fChosen) << c.fIndex;
        EXPECT_EQ(ssl->fState == TOVA_SSL3_ST_ALERT_PACK, c.fFails) << c.fIndex;
        if (c.fFails) {
            EXPECT_EQ(ssl->fAlert.fDescription, TOVA_SSL3_AD_HANDSHAKE_FAILURE);
        }
        TSSL_Delete(ssl);
    }
}

TEST_F(SSLClassTest, TheEndOfAFullHandshakeStoresTheSessionForTheNextConnection)
{
    TSSL* ssl = New(0, "s.example");
    ssl->fVersion = {3, 1};
    // Starts at the last handshake state with the fields that a real handshake would have filled
    // in, so that a single step stores the session and makes the connection dormant.
    ssl->fState = TOVA_SSL_ST_DONE;
    ssl->fSessionIdLength = 32;
    ssl->fSessionId[0] = 0x5A;
    // The last of the 48 bytes, so a copy that stops short on the way into the cache or back out
    // fails the test.
    ssl->fMasterSecret[47] = 0x77;
    ssl->fReadSpec.fSuite = 13;
    ssl->fAcceptedProblems = 0x4;
    // With this option the end of the handshake notes that an empty record is due, which the flag
    // below shows.
    ssl->fFlag |= TOVA_SSL_FLAG_EMPTY_RECORD;
    EXPECT_EQ(TSSL_ConnectProgress(ssl), TOVA_E_OK);
    EXPECT_EQ(ssl->fState, TOVA_SSL_ST_DORMANT);
    EXPECT_TRUE(ssl->fStateFlag & TOVA_SSL_ST_FLAG_EMPTY_DUE);
    uint16_t version[2];
    int32_t suite = 0;
    ASSERT_TRUE(TSSL_Version(ssl, version));
    ASSERT_TRUE(TSSL_CipherSuite(ssl, &suite));
    EXPECT_EQ(suite, 13);

    // The same host name and port find the stored session. Its version replaces the offered ones,
    // since a session can be resumed only in the version it was made with.
    TSSL* again = New(0, "s.example");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->fFlag & (TOVA_SSL_FLAG_VERSIONS | TOVA_SSL_FLAG_RESUMING),
              TOVA_SSL_FLAG_TLS1 | TOVA_SSL_FLAG_RESUMING) << "only the cached version is offered";
    EXPECT_EQ(again->fSessionId[0], 0x5A);
    EXPECT_EQ(again->fMasterSecret[47], 0x77);
    // The cached suite goes into the pending spec, not the active one: the keys take effect when
    // the new handshake switches to them.
    EXPECT_EQ(again->fPendingReadSpec.fSuite, 13);
    EXPECT_EQ(again->fAcceptedProblems, 0x4u);
    // Not allowed to offer that version: a full handshake.
    TSSL* ssl3 = New(TOVA_SSL_FLAG_SSL3, "s.example");
    EXPECT_FALSE(ssl3->fFlag & TOVA_SSL_FLAG_RESUMING);
    EXPECT_EQ(ssl3->fSessionIdLength, 0);
}

// A host's store hands back records as it likes: lengths past their fields are not taken.
TEST_F(SSLClassTest, StoredSSL2KeysAreTakenOnlyWithinTheirFields)
{
    struct Case {
        int32_t fKeyLength, fArgLength;
        int32_t fKept, fArgKept;
    } cases[] = {{32, 16, 32, 16}, {33, 17, 0, 0}, {-1, -1, 0, 0}};
    for (const Case& c : cases) {
        TSSLSessionRecord record{};
        record.fMajorVersion = 2;
        record.fSessionIdLength = 16;
        record.fCipherSuite = 3;
        record.fSSL2.fMasterKeyLength = c.fKeyLength;
        record.fSSL2.fKeyArgLength = c.fArgLength;
        // The key must match the host given to New and its port 443, or the new connection would
        // not find the record.
        const TSSLSessionKey key{"two.example", 443};
        ASSERT_EQ(TSSLSessionCache_Store(&fClass.fSessionCache, &key, &record), 0);
        TSSL* ssl = New(TOVA_SSL_FLAG_SSL2, "two.example");
        ASSERT_NE(ssl, nullptr);
        EXPECT_TRUE(ssl->fFlag & TOVA_SSL_FLAG_RESUMING);
        EXPECT_EQ(ssl->fMasterKeyLength, c.fKept) << c.fKeyLength;
        EXPECT_EQ(ssl->fPendingReadSpec.fIVLength, c.fArgKept) << c.fArgLength;
        TSSL_Delete(ssl);
    }
}

int32_t gDeleted = 0;
// Adds the number behind the user pointer instead of a fixed 1, so the total also proves that the
// pointer given at registration arrives here.
void Deleted(TSSL*, void* user) { gDeleted += *static_cast<int*>(user); }

TEST_F(SSLClassTest, FinalizingDeletesEveryConnection)
{
    // Must outlive SSL_Finalize, which calls the delete procedure with this address.
    int weight = 1;
    SSL_SetConnectionDeleteProc(&fClass, Deleted, &weight);
    gDeleted = 0;
    New();
    New();
    SSL_Finalize(&fClass);
    // The fixture's own fSSL is the third, so that pointer must not be used after this point.
    EXPECT_EQ(gDeleted, 3);
    ASSERT_TRUE(SSL_Initialize(&fClass, 1));  // for TearDown
}

TEST_F(SSLClassTest, CipherSuitePreferencesAndTheirCoding)
{
    TSSLCipherSuitePref pref;
    SSL_GetCipherSuitePref(&fClass, &pref);
    uint8_t out[40];
    // The width is 2 bytes a suite in an SSL 3.0 hello and 3 in one of the SSL 2.0 form. The nine
    // default suites therefore take 18 bytes here, and the single suite left at the end of the
    // test takes 3.
    ASSERT_EQ(TSSLCipherSuitePref_EncodeSSL3(&pref, 2, out), 18);
    EXPECT_EQ(Hex(out, 18), "002f000400050009000a003500030006" "0008");
    // Also 18 bytes, but made of six SSL 2.0 cipher kinds of 3 bytes.
    ASSERT_EQ(TSSLCipherSuitePref_EncodeSSL2(&pref, out), 18);
    EXPECT_EQ(Hex(out, 6), "010080030080");
    const uint8_t chosen3[2] = {0x00, 0x05};
    // Looking up a suite that isn't in the preferences gives -1, which is how a server's choice
    // that was not offered is told from a good one.
    const uint8_t not_offered[2] = {0x00, 0x01};
    const uint8_t chosen2[3] = {0x07, 0x00, 0xC0};
    EXPECT_EQ(TSSLCipherSuitePref_FindSSL3(&pref, chosen3), 13);
    EXPECT_EQ(TSSLCipherSuitePref_FindSSL3(&pref, not_offered), -1);
    EXPECT_EQ(TSSLCipherSuitePref_FindSSL2(&pref, chosen2), 6);
    pref.fSSL3Count = 1;
    SSL_SetCipherSuitePref(&fClass, &pref);
    SSL_GetCipherSuitePref(&fClass, &pref);
    EXPECT_EQ(TSSLCipherSuitePref_EncodeSSL3(&pref, 3, out), 3);
}

// Returning 0 says that no time is to be had.
int32_t NoTime(TTimeStamp*, void*) { return 0; }

// Without the current time no validity period can be checked, so the certificate gets the validity
// problem instead of passing.
TEST_F(SSLClassTest, WithoutATimeEveryCertificateFailsItsDates)
{
    fSSL->fServerCertList = CertList_New(TOVA_CERTLIST_TYPE_SERVER);
    ASSERT_GE(TCertList_AddDER(fSSL->fServerCertList, cert_fixtures::kLeaf, int32_t(sizeof cert_fixtures::kLeaf), 0), 0);
    // The verification works on the connection's own view, which is opened and closed by hand here
    // because no handshake step does it.
    ASSERT_EQ(TCertBaseView_Open(&fSSL->fCertView, TOVA_CERTDB_ACCESS_READ), 0);
    TSSL_SetCurrentTimeProc(fSSL, NoTime, nullptr);
    EXPECT_TRUE(iTSSL_VerifyServerCertList(fSSL) & TOVA_CERT_STATUS_VALIDITY);
    TCertBaseView_Close(&fSSL->fCertView);
}

int32_t gSigned = 0;
// Stands for a host that signs later. It notes the length to be signed, and its 1 makes the
// library wait for TSSL_PrivateKeyEncrypt.
int32_t HostSigns(TSSL*, intptr_t, int32_t, const uint8_t*, int32_t length, void*)
{
    gSigned = length;
    return 1;
}

TEST_F(SSLClassTest, TheClientKeySignsInTheKernelOrThroughTheHost)
{
    fSSL->fVersion = {3, 1};
    fSSL->fAlertProc = iTLS1_Alert;
    uint8_t signature[128];
    int32_t length = 0;
    // 36 bytes are the MD5 and SHA-1 digests together, 16 + 20, as a TLS 1.0 client signs them
    // with RSA.
    const uint8_t data[36] = {1, 2, 3};
    EXPECT_EQ(iTSSL_EncryptByPrivateKey(fSSL, data, 36, signature, &length), TOVA_E_GENERIC) << "no chain";
    for (bool kernel : {true, false}) {
        ASSERT_EQ(TCertBaseView_Open(&fSSL->fCertView, TOVA_CERTDB_ACCESS_READ | TOVA_CERTDB_ACCESS_WRITE), 0);
        // The private key flag is all that differs between the two rounds: with it the library
        // signs with the stored key, without it the host has to.
        const TCertImportInfo info{TOVA_CERT_STORE_TYPE_RAM, TOVA_CERT_KIND_CLIENT, kernel ? TOVA_CERT_FLAG_PRIVATE_KEY : 0u,
                                   "me", cert_fixtures::kLeaf, int32_t(sizeof cert_fixtures::kLeaf),
                                   cert_fixtures::kLeafKey, int32_t(sizeof cert_fixtures::kLeafKey)};
        int32_t id = -1, store = -1, existing = -1;
        ASSERT_EQ(TCertBaseView_Import(&fSSL->fCertView, &info, tova_true, &id, &store, &existing), 0);
        fSSL->fClientCertList = CertList_New(TOVA_CERTLIST_TYPE_CLIENT);
        ASSERT_GE(TCertList_AddDER(fSSL->fClientCertList, cert_fixtures::kLeaf, int32_t(sizeof cert_fixtures::kLeaf),
                                   TOVA_CERT_TYPE_CLIENT), 0);
        // Set in both rounds, so gSigned staying 0 in the first shows that a key in the store is
        // preferred to the host's procedure.
        TSSL_SetPrivateKeyEncryptProc(fSSL, HostSigns, nullptr);
        gSigned = 0;
        const int32_t code = iTSSL_EncryptByPrivateKey(fSSL, data, 36, signature, &length);
        if (kernel) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(length, 64) << "a signature as long as the 512-bit modulus";
            EXPECT_EQ(gSigned, 0);
        } else {
            EXPECT_EQ(code, TOVA_E_WOULDBLOCK);
            EXPECT_EQ(gSigned, 36);
            EXPECT_TRUE(fSSL->fStateFlag & TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG);
            // Nobody will answer this request, so the waiting flag is taken back by hand before
            // fSSL is used further.
            fSSL->fStateFlag &= ~TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG;
        }
        TCertList_Delete(fSSL->fClientCertList);
        // The list has just been deleted; clearing the pointer keeps the connection from using or
        // deleting it a second time.
        fSSL->fClientCertList = nullptr;
        (void)TCertBaseView_DeleteItem(&fSSL->fCertView, store, id);
        TCertBaseView_Close(&fSSL->fCertView);
    }
}

TEST_F(SSLClassTest, TheHostsSignatureFinishesTheMessage)
{
    // In version 3 the signature follows a 2-byte length, 300 = 0x012c, and the message length
    // grows to 302 = 0x00012e. In SSL 2.0 the message stands already and bytes 4 and 5 get the
    // 0x012c. The totals are 300 + 6 and 300 + 10.
    struct Case {
        uint16_t fMajor;
        int32_t fLength;
        const char* fStart;  // the message's first bytes
    } cases[] = {{3, 300, "0f00012e012c"}, {2, 300, "0800000a012c"}};
    for (const Case& c : cases) {
        TSSL* ssl = New();
        ssl->fVersion = {c.fMajor, uint16_t(c.fMajor == 3 ? 1 : 0)};
        ssl->fAlertProc = c.fMajor == 3 ? iTLS1_Alert : iTSSL2_Alert;
        ssl->fStateFlag |= TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG;
        {
            // The buffer's pointer is used only while this lock object lives. The block ends
            // before the signature is handed over, and the lock is taken anew to look at the
            // result.
            TSSLLockedBuffers locked(ssl);
            TSSLBuf* buf = &ssl->fWriteBuf;
            buf->fState = TOVA_SSL_RWST_WRITE_START;
            // Leaves room in front of the message for the record header.
            buf->fOffset = TOVA_SSL3_REC_HEADER_SIZE;
            const uint8_t head[10] = {uint8_t(c.fMajor == 3 ? 15 : 8), 0, 0, 10, 0, 0, 1, 2, 3, 4};
            std::memcpy(buf->fPtr + buf->fOffset, head, 10);
            // Of the ten bytes above, version 3 counts only the 4-byte message header; SSL 2.0
            // counts them all.
            buf->fLength = c.fMajor == 3 ? 4 : 10;
        }
        const std::string signature(size_t(c.fLength), 's');
        TSSL_PrivateKeyEncrypt(ssl, reinterpret_cast<const uint8_t*>(signature.data()), c.fLength, 0);
        EXPECT_FALSE(ssl->fStateFlag & TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG);
        TSSLLockedBuffers locked(ssl);
        EXPECT_EQ(Hex(ssl->fWriteBuf.fPtr + ssl->fWriteBuf.fOffset, 6), c.fStart) << c.fMajor;
        EXPECT_EQ(ssl->fWriteBuf.fLength, c.fMajor == 3 ? c.fLength + 6 : c.fLength + 10);
        EXPECT_EQ(ssl->fWriteBuf.fPtr[ssl->fWriteBuf.fOffset + ssl->fWriteBuf.fLength - 1], 's');
    }
    // A failure the host reports ends the handshake with it.
    fSSL->fVersion = {3, 1};
    fSSL->fAlertProc = iTLS1_Alert;
    fSSL->fState = 23;
    // Needed for the failure to be taken at all: an answer that comes while the connection isn't
    // waiting is dropped, as the next test shows.
    fSSL->fStateFlag |= TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG;
    TSSL_PrivateKeyEncrypt(fSSL, nullptr, 0, -107);
    EXPECT_EQ(fSSL->fAlert.fDescription, TOVA_TLS1_AD_INTERNAL_ERROR);
    EXPECT_EQ(fSSL->fPendingResult, -107);
}

// The waiting flag is not set, so late or repeated answers from the host must leave the state, the
// alert (-1 for none) and the flags alone. Otherwise an old dialog could end or approve a
// handshake that never asked.
TEST_F(SSLClassTest, AnswersNobodyAskedForChangeNothing)
{
    fSSL->fVersion = {3, 1};
    fSSL->fAlertProc = iTLS1_Alert;
    fSSL->fState = 18;
    TSSL_ServerCertConfirm(fSSL, 0x8, 0);
    TSSL_ClientCertSelect(fSSL, 5);
    TSSL_PrivateKeyEncrypt(fSSL, nullptr, 0, -107);
    EXPECT_EQ(fSSL->fState, 18);
    EXPECT_EQ(fSSL->fAlert.fDescription, -1);
    EXPECT_EQ(fSSL->fStateFlag & (TOVA_SSL_ST_FLAG_SERVER_ACCEPTED | TOVA_SSL_ST_FLAG_PENDING), 0u);
    // Checked apart from the refusal above, because accepting takes another path and sets another
    // flag.
    TSSL_ServerCertConfirm(fSSL, 0, 1);
    EXPECT_FALSE(fSSL->fStateFlag & TOVA_SSL_ST_FLAG_SERVER_ACCEPTED) << "nor does a late acceptance";
}

int32_t OwnStep(TSSL*) { return -99; }

TEST_F(SSLClassTest, ConnectionsTakeTheStateHandlerOfTheirCreation)
{
    SSL_SetHandleStateProc(&fClass, OwnStep);
    // A null procedure is ignored and does not bring back the built-in one: the connection made
    // next still runs OwnStep. The handler is taken at creation, so fSSL keeps the one it had.
    SSL_SetHandleStateProc(&fClass, nullptr);
    TSSL* ssl = New();
    EXPECT_EQ(TSSL_ConnectProgress(ssl), -99);
    EXPECT_EQ(TSSL_ConnectProgress(fSSL), TOVA_E_WOULDBLOCK) << "made before";
    ssl->fClientCandidates = ClientCertList_New();  // deleted with the connection
}

}  // namespace
