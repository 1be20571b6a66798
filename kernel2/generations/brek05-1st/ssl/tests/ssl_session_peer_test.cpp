// A TLS 1.0 session of the BREK05-1st build with the system's openssl as the
// server: the full handshake stores its session in the build's cache, the
// next connection resumes it and the server takes it back.
#include "generations/brek05-1st/ssl/ssl_session_cache.h"

#include "tova/libssl/ssl/tests/tova_ssl_peer_fixture.h"

namespace tova2::brek051 {
namespace {

class SessionPeerTest : public ssl_peer::SSLPeerTest {
protected:
    void SetUp() override
    {
        SSLPeerTest::SetUp();
        SSL_UseSessionCache(&fClass, &fCache);
    }
    void TearDown() override
    {
        SSL_DeleteInstances(&fClass);
        TSSLSessionCache_Finalize(&fCache);
        SSLPeerTest::TearDown();
    }
    TSSLSessionCache fCache{};
};

TEST_F(SessionPeerTest, ATLSSessionIsCachedAndResumed)
{
    SSL_SetServerCertConfirmProc(&fClass, Confirm, this);
    for (int round = 0; round < 2; ++round) {
        const int32_t socket = Connect();
        ASSERT_GE(socket, 0);
        TSSL* ssl = SSL_New(&fClass, TOVA_SSL_FLAG_TLS1, "localhost", 443);
        ASSERT_NE(ssl, nullptr);
        TSSL_SetFd(ssl, socket);
        EXPECT_EQ(Handshake(ssl), 0) << "round " << round;
        uint16_t version[2] = {};
        EXPECT_TRUE(TSSL_Version(ssl, version));
        EXPECT_EQ(version[0], 3);
        EXPECT_EQ(version[1], 1);
        EXPECT_EQ((TSSL_Flag(ssl) & TOVA_SSL_FLAG_RESUMING) != 0, round == 1);
        EXPECT_EQ(Get(ssl).substr(0, 15), "HTTP/1.0 200 ok");
        TSSLSessionEntry* entry = TSSLSessionCache_Find(&fCache, "localhost", 443);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(ssl->fSessionEntry, entry);
        EXPECT_EQ(entry->fUses, 1);
        EXPECT_TRUE(entry->fFlags & TOVA_SSL_SESSION_FLAG_RESUMABLE);
        EXPECT_EQ(entry->fLoads, round);
        EXPECT_EQ(entry->fReuses, round) << "the server took the session back";
        EXPECT_EQ(entry->fMajorVersion, 3);
        EXPECT_EQ(entry->fMinorVersion, 1);
        TSSL_Delete(ssl);
        EXPECT_EQ(entry->fUses, 0);
        tovaTCPClosePeer(socket);
    }
    EXPECT_EQ(fQuestions, 1) << "the resumed session asks nothing";
}

}  // namespace
}  // namespace tova2::brek051
