// A TLS 1.0 session of the BREK05-1st build with the system's openssl as the
// server: the full handshake stores its session in the build's cache, the
// next connection resumes it and the server takes it back. A server whose
// chain ends in no root of the build's database is refused.
#include "generations/brek05-1st/ssl/ssl_library.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/tova/libtova/clib/tova_clib_base64.h"
#include "tova/libssl/cert/tests/cert_fixtures.h"
#include "tova/libssl/ssl/tests/tova_ssl_fixture.h"
#include "tova/libssl/ssl/tests/tova_ssl_peer_fixture.h"

namespace tova2::brek051 {
namespace {

// Runs handshakes over a socket with a real server and looks at what they leave in the build's
// cache and database. SetUp installs the build on fClass, whose fOwnCertDB then points to the
// TSSLBrek051 that holds both. TrustTheServer has to run before a handshake that should succeed,
// because the server's chain must end in a root of the database. The peer fixture's Confirm is
// installed as the question to the user, and fQuestions and fAsked show what was asked.
class SessionPeerTest : public ssl_peer::SSLPeerTest {
protected:
    void SetUp() override
    {
        SSLPeerTest::SetUp();
        ASSERT_TRUE(SSL_SetUpBrek051(&fClass));
        fCache = &static_cast<TSSLBrek051*>(fClass.fOwnCertDB)->fCache;
    }
    // The server's certificate as a root of the database.
    void TrustTheServer()
    {
        const std::string pem = ssl_peer::kPeerCert;
        // The base64 text starts after the line break that ends the BEGIN line and stops before
        // "-----END". Its line breaks are then taken out, which leaves one unbroken string for the
        // decoder.
        const size_t from = pem.find('\n', pem.find("BEGIN")) + 1;
        std::string text = pem.substr(from, pem.find("-----END") - from);
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        // Being static, the buffer outlives this method and the fixture. Every call decodes the
        // same certificate into it.
        static std::vector<uint8_t> der(2048);  // the ROM store keeps the caller's bytes
        const int32_t length = tova_base64_decode(text.data(), int32_t(text.size()), der.data(), 2048, nullptr, nullptr);
        ASSERT_GT(length, 0);
        TCertList* list = nullptr;
        ASSERT_EQ(SSL_OpenCertDB(&fClass, &list), 0);
        const tova2::TCertImportInfo info{TOVA_CERTTREE_SLOT_ROM, 0, 7, "peer", der.data(), length, nullptr, 0};
        EXPECT_GE(tova2::TCertList_ImportCert(list, &info, tova_false), 0);
        EXPECT_EQ(SSL_CloseCertDB(&fClass, list), 0);
    }
    TSSLSessionCache* fCache = nullptr;
};

TEST_F(SessionPeerTest, ATLSSessionIsCachedAndResumed)
{
    SSL_SetServerCertConfirmProc(&fClass, Confirm, this);
    TrustTheServer();
    SSL_SetDebugProc(&fClass, SSLTestLog::Log, nullptr, nullptr, nullptr);
    // Round 0 runs the full handshake and saves the session, round 1 resumes it. That is why the
    // checks below compare with `round`: the entry's fLoads and fReuses are 0 after the first and
    // 1 after the second.
    for (int round = 0; round < 2; ++round) {
        // Cleared in each round, so a message of the full handshake cannot be taken for one of the
        // resumed handshake.
        SSLTestLog::gLog.clear();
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
        const std::string& log = SSLTestLog::gLog;
        EXPECT_EQ(log.find("SSL handshake state : New FullHandshakeData") != std::string::npos, round == 0);
        EXPECT_EQ(log.find("SSL handshake state : Session reuse") != std::string::npos, round == 1);
        EXPECT_EQ(log.find("TSSLSessionCache_Save() : save session") != std::string::npos, round == 0);
        EXPECT_EQ(log.find("TSSLSessionCache_Load() : load session data to ssl socket") != std::string::npos, round == 1);
        EXPECT_EQ(Get(ssl).substr(0, 15), "HTTP/1.0 200 ok");
        TSSLSessionEntry* entry = TSSLSessionCache_Find(fCache, "localhost", 443);
        ASSERT_NE(entry, nullptr);
        // The connection is bound to the cached entry in both rounds: by the save in round 0, by
        // the load in round 1.
        EXPECT_EQ(ssl->fSessionEntry, entry);
        EXPECT_EQ(entry->fUses, 1);
        EXPECT_TRUE(entry->fFlags & TOVA_SSL_SESSION_FLAG_RESUMABLE);
        EXPECT_EQ(entry->fLoads, round);
        EXPECT_EQ(entry->fReuses, round) << "the server took the session back";
        EXPECT_EQ(entry->fRecord.fMajorVersion, 3);
        EXPECT_EQ(entry->fRecord.fMinorVersion, 1);
        TSSL_Delete(ssl);
        // The entry belongs to the cache, so it can still be read after its connection is gone.
        // With no user left it waits for the next round.
        EXPECT_EQ(entry->fUses, 0);
        tovaTCPClosePeer(socket);
    }
    // The two rounds together may ask once at most. fAsked may hold other bits, but none about the
    // issuer or the signature, since the server's certificate is a root here.
    EXPECT_LE(fQuestions, 1) << "the resumed session asks nothing";
    EXPECT_FALSE(fAsked & (TOVA_CERT_STATUS_DATABASE | TOVA_CERT_STATUS_SIGNATURE | TOVA_CERT_STATUS_NO_TRUSTED_ISSUER))
        << std::hex << fAsked;
}

TEST_F(SessionPeerTest, AServerOfNoRootOfTheDatabaseIsRefused)
{
    SSL_SetServerCertConfirmProc(&fClass, Confirm, this);
    const int32_t socket = Connect();
    ASSERT_GE(socket, 0);
    TSSL* ssl = SSL_New(&fClass, TOVA_SSL_FLAG_TLS1, "localhost", 443);
    TSSL_SetFd(ssl, socket);
    // TrustTheServer was not called, so the database has no root for this server. The handshake
    // fails by itself, without putting the question to Confirm.
    EXPECT_EQ(Handshake(ssl), -202);
    EXPECT_EQ(fQuestions, 0);
    EXPECT_TRUE(TSSL_StateFlag(ssl) & TOVA_SSL_ST_FLAG_DB_OPEN) << "held until the connection goes";
    TSSL_Delete(ssl);
    // The failed connection kept its use of the database until TSSL_Delete, so the count is read
    // after that.
    EXPECT_EQ(static_cast<TSSLBrek051*>(fClass.fOwnCertDB)->fDB.fUses, 0);
    tovaTCPClosePeer(socket);
}

}  // namespace
}  // namespace tova2::brek051

namespace tova2::brek051 {
namespace {

TEST_F(SessionPeerTest, AServerThatAsksGetsTheClientCertificateSignedWithItsStoredKey)
{
    SSL_SetServerCertConfirmProc(&fClass, Confirm, this);
    TrustTheServer();
    TCertList* list = nullptr;
    ASSERT_EQ(SSL_OpenCertDB(&fClass, &list), 0);
    // The certificate is stored together with its private key, under the label "me" that the
    // search at the end uses.
    const tova2::TCertImportInfo identity{TOVA_CERTTREE_SLOT_MEMORY,
                                          TOVA_CERTTREE_CATEGORY_CLIENT,
                                          TOVA_CERTTREE_FLAG_PRIVATE_KEY,
                                          "me",
                                          cert_fixtures::kLeaf,
                                          int32_t(sizeof cert_fixtures::kLeaf),
                                          cert_fixtures::kLeafKey,
                                          int32_t(sizeof cert_fixtures::kLeafKey)};
    ASSERT_GE(tova2::TCertList_ImportCert(list, &identity, tova_false), 0);
    // The list must be closed before the handshake, whose hello waits as long as the database is
    // being edited.
    ASSERT_EQ(SSL_CloseCertDB(&fClass, list), 0);
    const int32_t socket = Connect();
    ASSERT_GE(socket, 0);
    TSSL* ssl = SSL_New(&fClass, TOVA_SSL_FLAG_TLS1, "localhost", 443);
    TSSL_SetFd(ssl, socket);
    // In TLS 1.0 the client proves that it owns the certificate by signing the handshake messages
    // with its key, so success needs the stored key to match the certificate sent.
    EXPECT_EQ(Handshake(ssl), 0) << "the server took the certificate and its signature";
    ASSERT_NE(ssl->fClientCertList, nullptr);
    TCertListItem item;
    ASSERT_TRUE(TCertList_GetItem(ssl->fClientCertList, 0, &item));
    // The item is a reference to the database entry, not a loose copy, and that reference is what
    // leads to the stored key.
    EXPECT_TRUE(item.fFlag & TOVA_CERTLIST_FLAG_DATABASE) << "the chain refers to the database";
    EXPECT_EQ(Get(ssl).substr(0, 15), "HTTP/1.0 200 ok");
    TSSL_Delete(ssl);
    tovaTCPClosePeer(socket);
    // The first field is a mask with one bit per category, so this searches the client category
    // alone. The 2 is the length of "me" without its terminator.
    const TCertTreeFind mine{1u << TOVA_CERTTREE_CATEGORY_CLIENT, TOVA_CERTTREE_FIND_LABEL, "me", 2};
    TCertTreeEntry* entry = TCertTreeDB_Find(&static_cast<TSSLBrek051*>(fClass.fOwnCertDB)->fDB, &mine);
    ASSERT_NE(entry, nullptr);
    // Read after TSSL_Delete, so the borrow of the connection's own certificate chain must have
    // ended too.
    EXPECT_EQ(entry->fBorrow, 0) << "every read of the key was released";
}

}  // namespace
}  // namespace tova2::brek051
