// A TLS 1.0 session with the system's openssl as the server: the full
// handshake, an HTTP exchange over it, and a second connection that resumes
// the session without asking about the certificate again.
#include "tova/libssl/ssl/tests/tova_ssl_peer_fixture.h"

#include "tova/libssl/cert/tests/cert_fixtures.h"

using namespace tova2;

namespace {

using ssl_peer::SSLPeerTest;

TEST_F(SSLPeerTest, ATLSSessionCarriesARequestAndIsResumed)
{
    SSL_SetServerCertConfirmProc(&fClass, Confirm, this);
    for (int round = 0; round < 3; ++round) {
        const int32_t socket = Connect();
        ASSERT_GE(socket, 0);
        // The last round offers TLS in a hello of SSL 2.0 form, without the session.
        if (round == 2)
            SSL_ClearSessionCache(&fClass);
        TSSL* ssl = SSL_New(&fClass, round == 2 ? TOVA_SSL_FLAG_TLS1 | TOVA_SSL_FLAG_SSL2 : TOVA_SSL_FLAG_TLS1,
                            "localhost", 443);
        ASSERT_NE(ssl, nullptr);
        TSSL_SetFd(ssl, socket);
        EXPECT_EQ(Handshake(ssl), 0) << "round " << round;
        uint16_t version[2] = {};
        int32_t suite = -1;
        EXPECT_TRUE(TSSL_Version(ssl, version));
        EXPECT_EQ(version[1], 1);
        EXPECT_TRUE(TSSL_CipherSuite(ssl, &suite));
        EXPECT_EQ(suite, 16) << "AES-128 with SHA";
        EXPECT_EQ((TSSL_Flag(ssl) & TOVA_SSL_FLAG_RESUMING) != 0, round == 1);
        const std::string answer = Get(ssl);
        EXPECT_EQ(answer.substr(0, 15), "HTTP/1.0 200 ok") << answer.substr(0, 200);
        TSSL_Delete(ssl);
        tovaTCPClosePeer(socket);
    }
    EXPECT_EQ(fQuestions, 2) << "the resumed session asks nothing";
    EXPECT_TRUE(fAsked & TOVA_CERT_STATUS_NO_TRUSTED_ISSUER) << "a self-signed server";
}

TEST_F(SSLPeerTest, AServerThatAsksForACertificateGetsAnEmptyOne)
{
    SSL_SetServerCertConfirmProc(&fClass, Confirm, this);
    const int32_t socket = Connect();
    ASSERT_GE(socket, 0);
    TSSL* ssl = SSL_New(&fClass, TOVA_SSL_FLAG_TLS1, "localhost", 443);
    TSSL_SetFd(ssl, socket);
    EXPECT_EQ(Handshake(ssl), 0);
    EXPECT_TRUE(TSSL_StateFlag(ssl) & TOVA_SSL_ST_FLAG_CERT_REQUESTED);
    EXPECT_EQ(Get(ssl).substr(0, 15), "HTTP/1.0 200 ok");
    TSSL_Delete(ssl);
    tovaTCPClosePeer(socket);
}

// Imports the client certificate with its key into the class's database.
void ImportClientIdentity(TSSLLibrary* klass)
{
    TCertList* database = nullptr;
    ASSERT_EQ(SSL_OpenCertDB(klass, &database), 0);
    const TCertImportInfo info{TOVA_CERT_STORE_TYPE_RAM, TOVA_CERT_KIND_CLIENT, TOVA_CERT_FLAG_PRIVATE_KEY, "me",
                               cert_fixtures::kLeaf, int32_t(sizeof cert_fixtures::kLeaf), cert_fixtures::kLeafKey,
                               int32_t(sizeof cert_fixtures::kLeafKey)};
    ASSERT_GE(TCertList_ImportCert(database, &info, tova_false), 0);
    ASSERT_EQ(SSL_CloseCertDB(klass, database), 0);
}

TEST_F(SSLPeerTest, HandshakesThatRunOutOfMemoryLeaveNothing)
{
    SSL_SetServerCertConfirmProc(&fClass, Confirm, this);
    const int runs = Tova2FailEachAllocation(
        [&] {
            fAsked = 0;
            const int32_t socket = Connect();
            TSSL* ssl = SSL_New(&fClass, TOVA_SSL_FLAG_TLS1, "localhost", 443);
            int32_t code = TOVA_E_NOMEM;
            if (ssl) {
                TSSL_SetFd(ssl, socket);
                code = Handshake(ssl, 1000);
                if (TSSL_StateFlag(ssl) & TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG)
                    TSSL_ServerCertConfirm(ssl, 0, 0);
                TSSL_Delete(ssl);
            }
            tovaTCPClosePeer(socket);
            SSL_ClearSessionCache(&fClass);  // every run a full handshake
            return code == 0;
        },
        [] {},
        [&] {
            // RSA's signature check cannot tell a lack of memory from a bad
            // signature: the user is asked about that, as about any chain
            // not verified. Every other lack of memory ends the handshake.
            EXPECT_TRUE(fAsked & TOVA_CERT_STATUS_SIGNATURE) << std::hex << fAsked;
            EXPECT_FALSE(fAsked & TOVA_CERT_STATUS_DECODE) << std::hex << fAsked;
        });
    EXPECT_GT(runs, 5);
}

TEST_F(SSLPeerTest, AServerThatAsksAndNamesAnotherIssuerGetsNoCertificate)
{
    SSL_SetServerCertConfirmProc(&fClass, Confirm, this);
    ImportClientIdentity(&fClass);
    const int32_t socket = Connect();
    ASSERT_GE(socket, 0);
    TSSL* ssl = SSL_New(&fClass, TOVA_SSL_FLAG_TLS1, "localhost", 443);
    TSSL_SetFd(ssl, socket);
    EXPECT_EQ(Handshake(ssl), 0);
    EXPECT_TRUE(TSSL_StateFlag(ssl) & TOVA_SSL_ST_FLAG_CERT_REQUESTED);
    EXPECT_EQ(ssl->fClientCertList, nullptr) << "the certificate's issuer is not among the names";
    TSSL_Delete(ssl);
    tovaTCPClosePeer(socket);
}

TEST_F(SSLPeerTest, AServerThatAsksForACertificateGetsOneSigned)
{
    SSL_SetServerCertConfirmProc(&fClass, Confirm, this);
    ImportClientIdentity(&fClass);
    const int32_t socket = Connect();
    ASSERT_GE(socket, 0);
    TSSL* ssl = SSL_New(&fClass, TOVA_SSL_FLAG_TLS1, "localhost", 443);
    TSSL_SetFd(ssl, socket);
    EXPECT_EQ(Handshake(ssl), 0) << "the server took the certificate and its signature";
    ASSERT_NE(ssl->fClientCertList, nullptr);
    EXPECT_EQ(Get(ssl).substr(0, 15), "HTTP/1.0 200 ok");
    TSSL_Delete(ssl);
    tovaTCPClosePeer(socket);
}

}  // namespace
