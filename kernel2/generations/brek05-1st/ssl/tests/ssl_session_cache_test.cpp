// The BREK05-1st session cache under the master's connections: what a new
// connection loads, how long a session lasts, what a full cache keeps, and
// the handshake's time limit of this build.
#include "generations/brek05-1st/ssl/ssl_session_cache.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libssl/ssl/tests/tova_ssl_fixture.h"

namespace tova2::brek051 {
namespace {

using SSLTestLog::gLog;
using SSLTestLog::Log;

// Checks how sessions pass between connections through one cache, without a server. Handshaken
// fills in a connection as if its handshake were done, TSSLSessionCache_Save stores that session
// and binds the entry to the connection, and SSL_New for the same host and port loads it again if
// it may be resumed. The entry's fUses counts the connections bound to it, and its RESUMABLE flag
// decides whether a new one may load it. Time moves just when a test advances the clock.
class SessionCacheTest : public SSLConnectionTest {
protected:
    void SetUp() override
    {
        SSLConnectionTest::SetUp();
        TovaTestClock::Set(0);
        gLog.clear();
        SSL_SetDebugProc(&fClass, Log, nullptr, nullptr, nullptr);
        SSL_UseSessionCache(&fClass, &fCache);
    }
    void TearDown() override
    {
        // Tests may leave connections behind, and these can still be bound to entries. They have
        // to go before the cache that owns the entries is finalized.
        SSL_DeleteInstances(&fClass);
        TSSLSessionCache_Finalize(&fCache);
        SSLConnectionTest::TearDown();
    }
    // A connection that ran a full handshake of the version with a session id of `id_length` bytes.
    TSSL* Handshaken(const char* host, uint16_t major, uint16_t minor, int32_t id_length = 32)
    {
        // SSL_New may itself load a cached session for the host. The looping tests therefore
        // finalize the cache after each round, so that the next one starts from an empty cache.
        TSSL* ssl = SSL_New(&fClass, TOVA_SSL_FLAG_VERSIONS, host, 443);
        ssl->fVersion = {major, minor};
        ssl->fSessionIdLength = id_length;
        // Each byte differs from its neighbours, so checking the last one shows that the whole
        // length was copied: fSessionId[31] is 0xA0 + 31 and fMasterSecret[47] is 47. All 32 id
        // bytes are filled even when `id_length` is 0.
        for (int i = 0; i < 32; ++i)
            ssl->fSessionId[i] = uint8_t(0xA0 + i);
        for (int i = 0; i < 48; ++i)
            ssl->fMasterSecret[i] = uint8_t(i);
        ssl->fReadSpec.fSuite = 16;
        ssl->fAcceptedProblems = 0x1;
        return ssl;
    }

    TSSLSessionCache fCache{};
};

TEST_F(SessionCacheTest, ASessionLastsOneHourToTheMillisecond)
{
    struct Case {
        uint32_t fAge;
        bool fLoaded;
    };
    // One hour is 60 * 60 * 1000 = 3600000 ms, and that age still loads; one millisecond more does
    // not. The clock is not set back between rounds: the second session is saved at 3600000 and
    // tried at 7200001, so the age has to be counted from the save.
    for (const Case c : {Case{3600000, true}, Case{3600001, false}}) {
        TSSL* first = Handshaken("a.example", 3, 1);
        ASSERT_TRUE(TSSLSessionCache_Save(&fCache, first));
        TSSL_Delete(first);
        TovaTestClock::Advance(c.fAge);
        TSSL* again = SSL_New(&fClass, TOVA_SSL_FLAG_VERSIONS, "a.example", 443);
        EXPECT_EQ((TSSL_Flag(again) & TOVA_SSL_FLAG_RESUMING) != 0, c.fLoaded) << c.fAge;
        // Find still returns the entry of an expired session. What the expiry takes away is its
        // RESUMABLE flag, and the new connection is not bound to it.
        TSSLSessionEntry* entry = TSSLSessionCache_Find(&fCache, "a.example", 443);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ((entry->fFlags & TOVA_SSL_SESSION_FLAG_RESUMABLE) != 0, c.fLoaded) << c.fAge;
        EXPECT_EQ(entry->fUses, c.fLoaded ? 1 : 0);
        if (c.fLoaded) {
            EXPECT_EQ(again->fSessionEntry, entry);
            EXPECT_EQ(again->fSessionIdLength, 32);
            EXPECT_EQ(again->fSessionId[31], 0xA0 + 31);
            EXPECT_EQ(again->fMasterSecret[47], 47);
            // The suite was saved from fReadSpec but comes back in the pending specs, since an SSL
            // 3.0 or TLS connection switches to its negotiated ciphers at ChangeCipherSpec, in a
            // resumed handshake too.
            EXPECT_EQ(again->fPendingReadSpec.fSuite, 16);
            EXPECT_EQ(again->fPendingWriteSpec.fSuite, 16);
            EXPECT_EQ(again->fAcceptedProblems, 0x1u) << "the answer given for the session's chain";
            EXPECT_EQ(entry->fLoads, 1);
        }
        TSSL_Delete(again);
        EXPECT_EQ(entry->fUses, 0);
        // This frees the entry, so the check of entry->fUses has to come before it.
        TSSLSessionCache_Finalize(&fCache);
    }
}

TEST_F(SessionCacheTest, ASessionLoadsOnlyIntoAConnectionAllowingItsVersion)
{
    struct Case {
        uint16_t fMajor, fMinor;
        uint32_t fAllowed;
        bool fLoaded;
        // The versions left on the connection after SSL_New. A loaded session narrows them to its
        // own: a 3.1 session with SSL3 and TLS1 allowed leaves TLS1. If it is not loaded, the
        // allowed set stays as it was.
        uint32_t fVersions;
    } cases[] = {
        {3, 1, TOVA_SSL_FLAG_SSL3, false, TOVA_SSL_FLAG_SSL3},
        {3, 1, TOVA_SSL_FLAG_SSL3 | TOVA_SSL_FLAG_TLS1, true, TOVA_SSL_FLAG_TLS1},
        {3, 0, TOVA_SSL_FLAG_VERSIONS, true, TOVA_SSL_FLAG_SSL3},
        {3, 0, TOVA_SSL_FLAG_TLS1, false, TOVA_SSL_FLAG_TLS1},
        {2, 0, TOVA_SSL_FLAG_VERSIONS, true, TOVA_SSL_FLAG_SSL2},
    };
    for (const Case& c : cases) {
        TSSL* first = Handshaken("a.example", c.fMajor, c.fMinor);
        // The master key and the IV are set in every case but checked for the 2.0 session, which
        // resumes from them.
        first->fMasterKeyLength = 16;
        first->fMasterKey[15] = 0x5A;
        first->fReadSpec.fIVLength = 8;
        first->fReadSpec.fIV[7] = 0x77;
        ASSERT_TRUE(TSSLSessionCache_Save(&fCache, first));
        TSSL_Delete(first);
        TSSL* again = SSL_New(&fClass, c.fAllowed, "a.example", 443);
        EXPECT_EQ((TSSL_Flag(again) & TOVA_SSL_FLAG_RESUMING) != 0, c.fLoaded) << c.fMajor << c.fMinor;
        EXPECT_EQ(TSSL_Flag(again) & TOVA_SSL_FLAG_VERSIONS, c.fVersions) << c.fMajor << c.fMinor;
        if (c.fLoaded && c.fMajor == 2) {
            EXPECT_EQ(again->fMasterKeyLength, 16);
            EXPECT_EQ(again->fMasterKey[15], 0x5A);
            // For a 2.0 session the IV must also be in the two specs already in use, not just in
            // the pending one.
            for (const TSSLCipherSpec* spec : {&again->fPendingReadSpec, &again->fReadSpec, &again->fWriteSpec}) {
                EXPECT_EQ(spec->fIVLength, 8);
                EXPECT_EQ(spec->fIV[7], 0x77);
            }
        }
        TSSL_Delete(again);
        TSSLSessionCache_Finalize(&fCache);
    }
}

TEST_F(SessionCacheTest, AnEmptySessionIdIsKeptButNotResumable)
{
    // In SSL 3.0 and TLS a server sends an empty session id when the session is not to be resumed.
    // Save still succeeds, but the entry gets no RESUMABLE flag.
    TSSL* first = Handshaken("a.example", 3, 1, 0);
    ASSERT_TRUE(TSSLSessionCache_Save(&fCache, first));
    TSSLSessionEntry* entry = TSSLSessionCache_Find(&fCache, "a.example", 443);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->fFlags & TOVA_SSL_SESSION_FLAG_RESUMABLE);
    TSSL_Delete(first);
    TSSL* again = SSL_New(&fClass, TOVA_SSL_FLAG_VERSIONS, "a.example", 443);
    EXPECT_FALSE(TSSL_Flag(again) & TOVA_SSL_FLAG_RESUMING);
}

TEST_F(SessionCacheTest, AFullCacheOfSessionsInUseKeepsNoThirdOne)
{
    TSSL* a = Handshaken("a.example", 3, 1);
    TSSL* b = Handshaken("b.example", 3, 1);
    ASSERT_TRUE(TSSLSessionCache_Save(&fCache, a));
    ASSERT_TRUE(TSSLSessionCache_Save(&fCache, b));
    TSSL* c = Handshaken("c.example", 3, 1);
    // The cache holds two sessions here and both are bound to live connections, so neither may be
    // pushed out. The refused save leaves c unbound, and c can try again later.
    EXPECT_FALSE(TSSLSessionCache_Save(&fCache, c));
    EXPECT_NE(gLog.find("TSSLSessionCache_NewSession() : no more space"), std::string::npos);
    EXPECT_NE(gLog.find("TSSLSessionCache_Save() : fail to save session"), std::string::npos);
    EXPECT_EQ(c->fSessionEntry, nullptr);
    EXPECT_EQ(fCache.fCount, 2);
    EXPECT_EQ(TSSLSessionCache_Find(&fCache, "a.example", 443), a->fSessionEntry) << "both kept";
    EXPECT_EQ(TSSLSessionCache_Find(&fCache, "b.example", 443), b->fSessionEntry);
    TSSL_Delete(a);
    // Deleting `a` brought its entry's use count to 0. The new session takes that place, so the
    // count stays at 2 and b's entry is untouched.
    EXPECT_TRUE(TSSLSessionCache_Save(&fCache, c)) << "a's session has no user now";
    EXPECT_EQ(TSSLSessionCache_Find(&fCache, "a.example", 443), nullptr);
    EXPECT_NE(TSSLSessionCache_Find(&fCache, "b.example", 443), nullptr);
    EXPECT_EQ(fCache.fCount, 2);
}

TEST_F(SessionCacheTest, ASessionTheServerRefusesOrThatEndsInAnAlertIsNotResumedAgain)
{
    for (bool alert : {false, true}) {
        TSSL* first = Handshaken("a.example", 3, 1);
        ASSERT_TRUE(TSSLSessionCache_Save(&fCache, first));
        TSSL_Delete(first);
        TSSL* again = SSL_New(&fClass, TOVA_SSL_FLAG_VERSIONS, "a.example", 443);
        TSSLSessionEntry* entry = static_cast<TSSLSessionEntry*>(again->fSessionEntry);
        ASSERT_NE(entry, nullptr);
        iTSSL_CountReuse(again);
        EXPECT_EQ(entry->fReuses, 1) << "the server took it back first";
        // Both ways clear the RESUMABLE flag. iTSSL_RemoveSession leaves the connection bound
        // until it is deleted, while iTSSL_DropSession unbinds it at once.
        if (alert) {
            iTSSL_RemoveSession(again);
            EXPECT_EQ(again->fSessionEntry, entry) << "still bound";
            EXPECT_EQ(entry->fUses, 1);
        } else {
            iTSSL_DropSession(again);
            EXPECT_EQ(again->fSessionEntry, nullptr);
            EXPECT_EQ(entry->fUses, 0);
        }
        EXPECT_FALSE(entry->fFlags & TOVA_SSL_SESSION_FLAG_RESUMABLE);
        TSSL_Delete(again);
        // In the dropped case the count was 0 already, so deleting the connection must not count
        // down a second time.
        EXPECT_EQ(entry->fUses, 0);
        TSSL* third = SSL_New(&fClass, TOVA_SSL_FLAG_VERSIONS, "a.example", 443);
        EXPECT_FALSE(TSSL_Flag(third) & TOVA_SSL_FLAG_RESUMING);
        TSSL_Delete(third);
        TSSLSessionCache_Finalize(&fCache);
    }
}

TEST_F(SessionCacheTest, ClearingTheCacheKeepsOnlyWhatConnectionsStillUse)
{
    TSSL* a = Handshaken("a.example", 3, 1);
    TSSL* b = Handshaken("b.example", 3, 1);
    ASSERT_TRUE(TSSLSessionCache_Save(&fCache, a));
    ASSERT_TRUE(TSSLSessionCache_Save(&fCache, b));
    TSSL_Delete(a);
    // The entry of `a` has no user and goes. The one of `b` has to stay because b points to it,
    // but it loses its RESUMABLE flag, so it is not loaded even after b is deleted.
    EXPECT_EQ(SSL_ClearSessionCache(&fClass), 0);
    EXPECT_EQ(TSSLSessionCache_Find(&fCache, "a.example", 443), nullptr);
    TSSLSessionEntry* kept = TSSLSessionCache_Find(&fCache, "b.example", 443);
    ASSERT_EQ(kept, b->fSessionEntry) << "b still holds it";
    EXPECT_FALSE(kept->fFlags & TOVA_SSL_SESSION_FLAG_RESUMABLE);
    TSSL_Delete(b);
    TSSL* again = SSL_New(&fClass, TOVA_SSL_FLAG_VERSIONS, "b.example", 443);
    EXPECT_FALSE(TSSL_Flag(again) & TOVA_SSL_FLAG_RESUMING);
}

// Stands in for the handshake's state step and reports that it would block, so what
// TSSL_ConnectProgress returns depends on the timer alone.
int32_t Waits(TSSL*) { return TOVA_E_WOULDBLOCK; }

TEST_F(SessionCacheTest, AHandshakeTimesOutOnlyAfterItsLimit)
{
    struct Case {
        // When true, the time is up once more than the limit has passed; when false, as soon as
        // the limit is reached. With a limit of 1000, that is at 1001 or at 1000.
        tova_bool fAfterLimit;
        uint32_t fElapsed;
        int32_t fResult;
    } cases[] = {
        {tova_true, 1000, TOVA_E_WOULDBLOCK},
        {tova_true, 1001, TOVA_E_TIMEOUT},
        {tova_false, 999, TOVA_E_WOULDBLOCK},
        {tova_false, 1000, TOVA_E_TIMEOUT},
    };
    SSL_SetTimeLimit(&fClass, 0, 1000);
    for (const Case& c : cases) {
        fClass.fTimeoutAfterLimit = c.fAfterLimit;
        fSSL->fHandleStateProc = Waits;
        // Starting the timer anew makes fElapsed count from here, although the clock runs on from
        // case to case.
        iTSSL_StartTimer(fSSL, 0);
        TovaTestClock::Advance(c.fElapsed);
        EXPECT_EQ(TSSL_ConnectProgress(fSSL), c.fResult) << c.fAfterLimit << " " << c.fElapsed;
        iTSSL_StopTimer(fSSL);
    }
}

}  // namespace
}  // namespace tova2::brek051
