// The operator's secure connections (the client's Certificate message on its
// own, the set-up and hook in handshakes with a loopback server) and the
// head of its form posts.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "package/brek/tova_brek_http.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libssl/tests/tls_test_server.h"
#include "tova/libssl/tova_ssl.h"
#include "tova/libssl/tova_tcp_peer.h"
#include "tova/libtova/testing/tova_test_tcp.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

using Bytes = std::vector<uint8_t>;
using TovaTestTCP::Until;

// Lines the library logs through Log, shared by both SSL fixtures. A global outlives a test, so
// BrekSSLTest empties it in TearDown, and the loopback test that logs has to empty it itself.
std::vector<std::string> gLog;
int32_t Log(const char* format, ...)
{
    char text[512];
    va_list values;
    va_start(values, format);
    const int written = std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    gLog.emplace_back(text);
    return written;
}

// A self-signed certificate with a comment of the length, to make it as large as a case needs.
Bytes Certificate(size_t comment)
{
    // A fresh key on each call makes each certificate different, even for the same comment. Its
    // ECDSA signature is a pair of DER integers whose lengths vary, so the size may differ a
    // little between calls.
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, void (*)(X509*)> cert(X509_new(), X509_free);
    // The field holds the version less one: 2 is X.509 version 3, which allows the extension added
    // below.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 3);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("client"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    if (comment > 0) {
        const std::string text(comment, 'c');
        // The comment is stored one byte per character, so the argument steers the certificate's
        // size: 16001 characters give one byte more than 16000, apart from the signature.
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, nullptr, NID_netscape_comment, text.c_str());
        X509_add_ext(cert.get(), ext, -1);
        // X509_add_ext puts a copy in the certificate, so the extension made here still has to be
        // freed.
        X509_EXTENSION_free(ext);
    }
    X509_set_pubkey(cert.get(), key.get());
    // Signed last, since the signature covers the names, dates, key and extension set before it; a
    // later change would leave it invalid.
    X509_sign(cert.get(), key.get(), EVP_sha256());
    unsigned char* der = nullptr;
    const int length = i2d_X509(cert.get(), &der);
    Bytes out(der, der + length);
    OPENSSL_free(der);
    return out;
}

// Runs the client's Certificate step on a handshake record filled in by hand, with no connection.
// The tests hand in a list of their own and then read the result, the write buffer, the alert
// fields and the state.
class BrekSSLTest : public TovaTankTest {
protected:
    void TearDown() override
    {
        gLog.clear();
        TovaTankTest::TearDown();
    }

    // A handshake at the client's Certificate message, with the chain.
    std::unique_ptr<TSSLHandshake> Handshake(uint8_t minor, TCertList* chain, bool asked = true)
    {
        auto handshake = std::make_unique<TSSLHandshake>();
        handshake->fClass = &fClass;
        // CERT_SENDABLE starts out set, so that a test can see whether the step clears it (no
        // chain given) or keeps it (a certificate sent).
        handshake->fFlag = uint32_t(TOVA_SSL_HS_CERT_SENDABLE) | (asked ? uint32_t(TOVA_SSL_HS_CERT_REQUESTED) : 0u);
        handshake->fMajor = 3;
        handshake->fMinor = minor;
        handshake->fState = TOVA_SSL3_ST_CLIENT_CERT;
        handshake->fWriteBuf.fCurLen = TOVA_SSL3_REC_HEADER_SIZE;
        handshake->fClientCerts = chain;
        return handshake;
    }

    TSSLClass fClass{};
};

// fLen counts the message without the record header: for the empty list it is 7, while fCurLen
// stands at the header size plus 7.
Bytes Message(const TSSLHandshake& handshake)
{
    const uint8_t* at = handshake.fWriteBuf.fBytes + TOVA_SSL3_REC_HEADER_SIZE;
    return Bytes(at, at + handshake.fWriteBuf.fLen);
}

// -2 means a message is ready and the state has moved on to sending it; -1 means none was made and
// the state stays. Without a certificate SSL 3.0 fails with alert 41, while TLS 1.0 and 1.2 send a
// Certificate message with an empty list.
TEST_F(BrekSSLTest, WithoutAChainEachProtocolAnswersAsItMust)
{
    fClass.fFormatProc = Log;
    // Handshake type 11 is Certificate. The next three bytes announce a body of 3 bytes, and that
    // body is the list's own three-byte length, 0.
    const Bytes empty = {11, 0, 0, 3, 0, 0, 0};
    const struct {
        const char* name;
        bool asked;  // by a server that showed its certificate
        uint8_t major, minor;
        int32_t result, alert, error;
        const char* lastLog;
    } cases[] = {
        {"an anonymous server", false, 3, 1, -1, 40, -1,
         "SSL handshake state : Client will send a fatal handshake_failure alert!!\r\n"},
        {"SSL 3.0", true, 3, 0, -1, 41, -207, "iTSSL3_BREK2_ClientCertificate_Pack() : client certificate is not found"},
        {"TLS 1.0", true, 3, 1, -2, 0, 0, "SSL handshake state : TOVA_SSL3_ST_CLIENT_CERT_SEND"},
        {"TLS 1.2", true, 3, 3, -2, 0, 0, "SSL handshake state : TOVA_SSL3_ST_CLIENT_CERT_SEND"},
        {"an unknown protocol", true, 2, 0, -1, 0, 0, "iTSSL3_BREK2_ClientCertificate_Pack() : unknown version, v2.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gLog.clear();
        auto handshake = Handshake(c.minor, nullptr, c.asked);
        handshake->fMajor = c.major;
        EXPECT_EQ(TBrekHTTP_HandshakeHook(handshake.get()), c.result);
        EXPECT_EQ(handshake->fAlert, c.alert);
        EXPECT_EQ(handshake->fAlertError, c.error);
        ASSERT_FALSE(gLog.empty());
        EXPECT_EQ(gLog.back(), c.lastLog);
        if (c.result == -2) {
            EXPECT_EQ(Message(*handshake), empty);
            EXPECT_EQ(handshake->fWriteBuf.fCurLen, TOVA_SSL3_REC_HEADER_SIZE + 7);
            EXPECT_EQ(handshake->fState, TOVA_SSL3_ST_CLIENT_CERT_SEND);
        } else {
            EXPECT_EQ(handshake->fState, TOVA_SSL3_ST_CLIENT_CERT);
        }
        if (c.asked) {
            EXPECT_FALSE(handshake->fFlag & TOVA_SSL_HS_CERT_SENDABLE) << "no certificate can be sent";
        }
    }
    auto ssl3 = Handshake(0, nullptr);
    (void)iTSSL3_BREK2_ClientCertificate_Pack(ssl3.get());
    EXPECT_EQ(ssl3->fReason, 18);
    gLog.clear();
    (void)iTSSL3_BREK2_ClientCertificate_Pack(Handshake(1, nullptr, false).get());
    ASSERT_EQ(gLog.size(), 2u);
    EXPECT_EQ(gLog[0], "SSL handshake state : An anonymouse server requests client certificate.\r\n");

    // Another state is the library's to handle.
    auto other = Handshake(1, nullptr);
    other->fState = 9;
    // 0 tells the caller that the hook did nothing, apart from the -1 and -2 of a step it took on.
    EXPECT_EQ(TBrekHTTP_HandshakeHook(other.get()), 0);
    EXPECT_EQ(other->fWriteBuf.fLen, 0);
}

TEST_F(BrekSSLTest, TheChainGoesOutWithoutTheRootsItDoesNotVouchFor)
{
    const Bytes leaf = Certificate(0), root = Certificate(10), own = Certificate(20);
    TCertList list;
    TCertList_Initialize(&list);
    ASSERT_EQ(TCertList_AddDER(&list, leaf.data(), int32_t(leaf.size()), 0), TOVA_E_OK);
    ASSERT_EQ(TCertList_AddDER(&list, root.data(), int32_t(root.size()), 0x10000000), TOVA_E_OK);
    ASSERT_EQ(TCertList_AddDER(&list, own.data(), int32_t(own.size()), 0x10000000), TOVA_E_OK);
    // Root and own were added with the same flag value, so the mark set here on index 2 alone is
    // what keeps own in the message while root is left out.
    TCertList_SetFlag(&list, 2, 1);
    for (const uint8_t minor : {0, 1}) {
        auto handshake = Handshake(minor, &list);
        ASSERT_EQ(iTSSL3_BREK2_ClientCertificate_Pack(handshake.get()), -2);
        const Bytes message = Message(*handshake);
        // Each certificate has a three-byte length in front, 6 bytes for the two. With a leaf of
        // 300 bytes and an own of 340 the list is 646 bytes and the message body 649, since the
        // body also holds the list's three-byte length.
        const int32_t chain = int32_t(6 + leaf.size() + own.size());
        Bytes expected = {11, uint8_t((chain + 3) >> 16), uint8_t((chain + 3) >> 8), uint8_t(chain + 3),
                          uint8_t(chain >> 16), uint8_t(chain >> 8), uint8_t(chain)};
        for (const Bytes* der : {&leaf, &own}) {
            expected.insert(expected.end(), {0, uint8_t(der->size() >> 8), uint8_t(der->size())});
            expected.insert(expected.end(), der->begin(), der->end());
        }
        EXPECT_EQ(message, expected) << int(minor);
        EXPECT_TRUE(handshake->fFlag & TOVA_SSL_HS_CERT_BUILT);
        EXPECT_TRUE(handshake->fFlag & TOVA_SSL_HS_CERT_SENDABLE);
    }

    // Only roots left out: the empty list under both protocols.
    TCertList roots;
    TCertList_Initialize(&roots);
    ASSERT_EQ(TCertList_AddDER(&roots, root.data(), int32_t(root.size()), 0x10000000), TOVA_E_OK);
    for (const uint8_t minor : {0, 1}) {
        auto handshake = Handshake(minor, &roots);
        // A list that ends up empty differs from no list: SSL 3.0 answers -2 with an empty list
        // here, where a null chain gave -1 and alert 41.
        ASSERT_EQ(iTSSL3_BREK2_ClientCertificate_Pack(handshake.get()), -2);
        EXPECT_EQ(Message(*handshake), (Bytes{11, 0, 0, 3, 0, 0, 0})) << int(minor);
    }
    TCertList_Clear(&roots);
    TCertList_Clear(&list);
}

// The whole message, its 4-byte header included, may be 0x3FFF (16383) bytes at most. Going over
// that and failing to read a certificate both end in alert 80, internal_error; the error number
// tells them apart.
TEST_F(BrekSSLTest, AChainTooLargeOrUnreadableEndsInAnInternalError)
{
    const struct {
        const char* name;
        std::vector<size_t> comments;  // one certificate each; SIZE_MAX: bytes that are none
        int32_t result, error;
    } cases[] = {
        {"just below the limit", {16000}, -2, 0},
        {"two halves over it", {8200, 8200}, -1, -104},
        {"one over it", {16400}, -1, -104},
        {"no certificate", {SIZE_MAX}, -1, -205},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCertList list;
        TCertList_Initialize(&list);
        // 4 bytes of message header and 3 of list length; each certificate then adds 3 bytes of
        // length and its own bytes.
        int32_t total = 7;
        for (const size_t comment : c.comments) {
            // Forty bytes of 0x30 begin like a DER sequence, but the second byte claims 48 bytes
            // of content and only 38 follow. TCertList_AddDER takes them all the same, so the
            // failure shows when the message is packed.
            const Bytes der = comment == SIZE_MAX ? Bytes(40, 0x30) : Certificate(comment);
            total += 3 + int32_t(der.size());
            ASSERT_EQ(TCertList_AddDER(&list, der.data(), int32_t(der.size()), 0), TOVA_E_OK);
        }
        // Checks the table itself: the comment lengths must really put the message on the side of
        // the limit that the row is about.
        if (c.result == -2) {
            ASSERT_LE(total, 0x3FFF);
        } else if (c.error == -104) {
            ASSERT_GT(total, 0x3FFF);
        }
        auto handshake = Handshake(1, &list);
        EXPECT_EQ(iTSSL3_BREK2_ClientCertificate_Pack(handshake.get()), c.result);
        EXPECT_EQ(handshake->fAlert, c.result == -2 ? 0 : 80);
        EXPECT_EQ(handshake->fAlertError, c.error);
        if (c.result != -2) {
            EXPECT_EQ(handshake->fWriteBuf.fLen, 0) << "nothing to send";
            EXPECT_EQ(handshake->fState, TOVA_SSL3_ST_CLIENT_CERT);
        } else {
            EXPECT_EQ(handshake->fWriteBuf.fLen, total);
        }
        TCertList_Clear(&list);
    }

    // A message of exactly the limit still goes out; one byte more does not.
    // A signature's length varies by a byte or two from key to key: a size
    // is made again until it is the one wanted.
    size_t comment = 16000;
    Bytes der = Certificate(comment);
    // One certificate costs 7 + 3 bytes besides its own, so it must be 16373 bytes long. If 16000
    // characters gave 16300 bytes, 73 more would be tried next. The 32 rounds keep an unlucky run
    // of signature lengths from looping on.
    for (int i = 0; i < 32 && 10 + int32_t(der.size()) != 0x3FFF; ++i) {
        // A certificate that came out too long is handled as well: the negative difference wraps
        // as size_t, and the addition then shortens the comment.
        comment += size_t(0x3FFF - 10 - int32_t(der.size()));
        der = Certificate(comment);
    }
    ASSERT_EQ(10 + int32_t(der.size()), 0x3FFF);
    // One more character makes exactly one more byte only if the signature comes out as long as
    // the one in der, hence the retries.
    Bytes longer = Certificate(comment + 1);
    for (int i = 0; i < 32 && longer.size() != der.size() + 1; ++i)
        longer = Certificate(comment + 1);
    for (const int32_t extra : {0, 1}) {
        const Bytes& sized = extra ? longer : der;
        ASSERT_EQ(int32_t(sized.size()), int32_t(der.size()) + extra);
        TCertList list;
        TCertList_Initialize(&list);
        ASSERT_EQ(TCertList_AddDER(&list, sized.data(), int32_t(sized.size()), 0), TOVA_E_OK);
        auto handshake = Handshake(1, &list);
        EXPECT_EQ(iTSSL3_BREK2_ClientCertificate_Pack(handshake.get()), extra ? -1 : -2) << extra;
        TCertList_Clear(&list);
    }
}

// ---- Handshakes with a loopback server ----------------------------------------------------------

struct Chooser {
    int32_t fAnswer = 0;
    // Gives the answer the test chose: 0 picks the first identity, -1 none. The user pointer must
    // be a Chooser that lives through the handshake.
    static int32_t Proc(TSSL*, int32_t, void* user) { return static_cast<Chooser*>(user)->fAnswer; }
};

// 172800 seconds back, which falls inside the validity of the expired test certificate: from three
// days ago until yesterday.
int64_t TwoDaysAgo(void*) { return int64_t(time(nullptr)) - 2 * 86400; }

class BrekSSLLoopbackTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        // Null options leave the defaults in place. If this fails, gtest skips the test's body but
        // still runs TearDown.
        ASSERT_EQ(TBrekHTTP_InitializeSSL(&fClass, nullptr), 1);
    }
    void TearDown() override
    {
        TBrekHTTP_FinalizeSSL(&fClass);
        EXPECT_EQ(TovaTestTCP::OpenSockets(), 0);
        TovaTankTest::TearDown();
    }

    // The handshake's end, and the name of the client certificate the server saw.
    int32_t Handshake(const TlsTestServer& server, uint32_t* out_verification, std::string* out_client)
    {
        const int32_t socket = tovaTCPOpenPeer();
        TTCPPeerAddress address{4, {127, 0, 0, 1}};
        const int32_t connect = tovaTCPConnectPeer(socket, &address, server.Port());
        EXPECT_TRUE(connect == 0 || connect == TOVA_E_IOSLEEP);
        // The connect does not block: TOVA_E_IOSLEEP stands for not yet, and Until asks again
        // while it gets that. The later steps of the handshake are driven in the same way.
        EXPECT_EQ(Until([&] { return tovaTCPIsConnectedPeer(socket) == 1 ? 0 : TOVA_E_IOSLEEP; }), 0);
        TSSL* ssl = SSL_New(&fClass, 0, "localhost", server.Port());
        EXPECT_NE(ssl, nullptr);
        TSSL_SetFd(ssl, socket);
        int32_t result = Until([&] { return TSSL_ConnectProgress(ssl); });
        *out_verification = TSSL_VerificationResult(ssl);
        if (result == TOVA_E_OK) {
            // A round trip: the server has seen the whole handshake.
            char echoed = 0;
            // In TLS 1.3 the client can finish before the server has read its certificate, so
            // without the echoed byte ClientName might be asked for too early. A refused handshake
            // has no channel to send on and skips this.
            EXPECT_EQ(Until([&] { return TSSL_Write(ssl, "x", 1); }), 1);
            EXPECT_EQ(Until([&] { return TSSL_Read(ssl, &echoed, 1); }), 1);
        }
        EXPECT_EQ(TSSL_HandshakeAlert(ssl), 0);
        *out_client = server.ClientName();
        TSSL_Delete(ssl);
        tovaTCPClosePeer(socket);
        return result;
    }

    TSSLClass fClass{};
};

TEST_F(BrekSSLLoopbackTest, TheSetUpKeepsTheOperatorsSettings)
{
    for (int32_t limit = 0; limit < 4; ++limit)
        EXPECT_EQ(SSL_TimeLimit(&fClass, limit), 60000) << limit;
    EXPECT_EQ(SSL_TimeLimit(&fClass, 4), -1);
    // Together 0x787. The comparison is for equality, so a flag too many fails as well as one
    // missing.
    EXPECT_EQ(fClass.fFlag, 0x1u | 0x2 | 0x4 | 0x80 | 0x100 | 0x200 | 0x400);
    const TSSLCipherSuitePref& pref = fClass.fCipherPref;
    EXPECT_EQ(std::vector<int32_t>({pref.fCount1, pref.fCount2}), std::vector<int32_t>({6, 6}));
    EXPECT_EQ(std::vector<int32_t>(pref.fSuites1, pref.fSuites1 + 6), std::vector<int32_t>({6, 3, 4, 5, 1, 2}));
    EXPECT_EQ(std::vector<int32_t>(pref.fSuites2, pref.fSuites2 + 6), std::vector<int32_t>({15, 12, 13, 14, 9, 10}));
    EXPECT_EQ(fClass.fCertChainLimit, 4);
    EXPECT_EQ(fClass.fStateProc, TBrekHTTP_HandshakeHook);
    EXPECT_EQ(fClass.fServerCheckProc, TBrekHTTP_CertificateFilter);

    TSSLClass other{};
    // The two options replace the chain limit, 6 instead of the default 4, and set the chain size.
    // This second class is not the fixture's, so the test finalizes it.
    const TBrekSSLOptions options{6, 30000};
    ASSERT_EQ(TBrekHTTP_InitializeSSL(&other, &options), 1);
    EXPECT_EQ(other.fCertChainLimit, 6);
    EXPECT_EQ(other.fCertChainSize, 30000);
    TBrekHTTP_FinalizeSSL(&other);
}

TEST_F(BrekSSLLoopbackTest, ACertificateRequestIsAnsweredWithTheHostsChoice)
{
    const TlsTestIdentity identity = MakeTlsTestIdentity("operator card");
    ASSERT_EQ(SSL_AddClientIdentity(&fClass, identity.fCert.data(), int32_t(identity.fCert.size()),
                                    identity.fKey.data(), int32_t(identity.fKey.size())),
              TOVA_E_OK);
    const struct {
        const char* name;
        int32_t choice;
        int maxVersion;
        const char* shown;
        const char* found;  // the hook's log line
    } cases[] = {
        {"chosen, TLS 1.3", 0, 0, "operator card", "client certificate is found"},
        {"chosen, TLS 1.2", 0, TLS1_2_VERSION, "operator card", "client certificate is found"},
        {"none chosen: the empty list", -1, TLS1_2_VERSION, "", "client certificate is not found"},
    };
    fClass.fFormatProc = Log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gLog.clear();
        // Lives for one row. The class keeps its address, which is why the next row sets a new one
        // and the callback is removed after the loop.
        Chooser chooser{c.choice};
        SSL_SetClientCertSelectProc(&fClass, Chooser::Proc, &chooser);
        TlsTestServer::Options options;
        options.fAskClientCert = true;
        options.fMaxVersion = c.maxVersion;
        TlsTestServer server(options);
        // The server's own certificate is made a trusted one; without that the verification result
        // could not be 0. The server comes first because it supplies the file.
        ASSERT_EQ(SSL_AddTrustPaths(&fClass, server.CertFile().c_str(), nullptr), TOVA_E_OK);
        uint32_t verification = 0;
        std::string client;
        EXPECT_EQ(Handshake(server, &verification, &client), TOVA_E_OK);
        EXPECT_EQ(verification, 0u) << "the test server is no authority's";
        EXPECT_EQ(client, c.shown);
        ASSERT_EQ(gLog.size(), 2u) << "the hook built the message";
        EXPECT_EQ(gLog[0], std::string("iTSSL3_BREK2_ClientCertificate_Pack() : ") + c.found);
    }
    SSL_SetClientCertSelectProc(&fClass, nullptr, nullptr);
    gLog.clear();
}

TEST_F(BrekSSLLoopbackTest, CertificatesAreJudgedByTheClockHandedOn)
{
    TlsTestServer::Options options;
    options.fExpired = true;  // valid from three days ago until yesterday
    TlsTestServer server(options);
    ASSERT_EQ(SSL_AddTrustPaths(&fClass, server.CertFile().c_str(), nullptr), TOVA_E_OK);
    uint32_t verification = 0;
    std::string client;
    EXPECT_EQ(Handshake(server, &verification, &client), TOVA_E_SSL_CERT_REFUSED);
    EXPECT_EQ(verification, uint32_t(TOVA_CERT_VERIFY_TIME));
    TBrekHTTP_SetSSLTimeProc(&fClass, TwoDaysAgo, nullptr);
    // Same server and same trust as in the refused handshake: the clock alone turns the refusal
    // into a success.
    EXPECT_EQ(Handshake(server, &verification, &client), TOVA_E_OK);
    EXPECT_EQ(verification, 0u);
    TBrekHTTP_SetSSLTimeProc(&fClass, nullptr, nullptr);
}

}  // namespace

namespace {

// ---- Form posts ---------------------------------------------------------------------------------

class BrekPostHeadersTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        ASSERT_TRUE(HTTPStream_Initialize(&fClass));
    }
    void TearDown() override
    {
        HTTPStream_Finalize(&fClass);
        TovaTankTest::TearDown();
    }

    // The head a prepared request of the method gets, with the extra lines and the body.
    std::string Head(int32_t method, const char* extra, int32_t type, const char* body, int32_t* out_result)
    {
        THTTPStream* stream = HTTPStream_New(&fClass);
        const TFixedString url = FixedString_NewCS("http://127.0.0.1:8080/form");
        const TString lines = extra ? String_NewCS(extra) : tova_vhandle_nil;
        EXPECT_EQ(THTTPStream_CreateRequest(stream, method, url, lines, tova_handle_nil, TOVA_HTTP_VERSION_1_1, 0,
                                            tova_false, 0),
                  TOVA_E_OK);
        if (body) {
            EXPECT_EQ(THTTPStream_SetPostDataSS(stream, type, body, int32_t(strlen(body))), TOVA_E_OK);
        }
        *out_result = TBrekHTTP_CompletePostHeaders(stream);
        std::string head;
        {
            // The inner block ends the lock before the next call works on the same request text.
            // The length comes from the string, not from a terminator.
            TovaLocked<const char, TString> text(stream->fRequest);
            head.assign(text.get(), size_t(TString_Length(stream->fRequest)));
        }
        // Once closed the stream's own step adds nothing more.
        EXPECT_EQ(THTTPStream_CloseRequestHead(stream), TOVA_E_OK);
        // Checked for POST alone: the head of another method has not been ended yet, so closing it
        // may add to it.
        if (method == TOVA_HTTP_METHOD_POST) {
            EXPECT_EQ(TString_Length(stream->fRequest), int32_t(head.size()));
        }
        THTTPStream_Delete(stream);
        TFixedString_Delete(url);
        if (lines)
            tova_std_vhandle_free(lines);
        return head;
    }

    HTTPStreamClass fClass{};
};

TEST_F(BrekPostHeadersTest, AFormPostGetsTheLinesItLacks)
{
    const struct {
        const char* name;
        const char* extra;
        int32_t type;
        const char* body;
        const char* tail;  // the end of the head
    } cases[] = {
        {"a form", nullptr, TOVA_CONTENT_POST_URLENCODED, "a=1&b=2",
         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n\r\n"},
        {"plain text", nullptr, TOVA_CONTENT_POST_PLAINTEXT, "hello",
         "Content-Type: text/plain\r\nContent-Length: 5\r\n\r\n"},
        {"its own type", "Content-Type: application/x-op\r\n", TOVA_CONTENT_POST_URLENCODED, "a=1",
         "Content-Type: application/x-op\r\nContent-Length: 3\r\n\r\n"},
        {"both its own", "Content-Type: a/b\r\nContent-Length: 3\r\n", TOVA_CONTENT_POST_URLENCODED, "a=1",
         "Content-Type: a/b\r\nContent-Length: 3\r\n\r\n"},
        {"no body", nullptr, 0, nullptr, "Accept-Encoding: deflate, gzip\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A value that none of the expected results has, so a result left unwritten would show.
        int32_t result = -99;
        const std::string head = Head(TOVA_HTTP_METHOD_POST, c.extra, c.type, c.body, &result);
        EXPECT_EQ(result, 0);
        // Without this check a head shorter than the tail would make the unsigned subtraction
        // below wrap.
        ASSERT_GE(head.size(), strlen(c.tail)) << head;
        EXPECT_EQ(head.substr(head.size() - strlen(c.tail)), c.tail) << head;
        // First and last occurrence agree when there is one line, and also when there is none, as
        // in the row without a body.
        EXPECT_EQ(head.find("Content-Type"), head.rfind("Content-Type")) << "one type line";
    }

    int32_t result = -99;
    const std::string head = Head(TOVA_HTTP_METHOD_PUT, nullptr, TOVA_CONTENT_POST_URLENCODED, "a=1", &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(head.find("\r\n\r\n"), std::string::npos) << "another method's head is left to its stream";
    EXPECT_EQ(TBrekHTTP_CompletePostHeaders(nullptr), -1);
    THTTPStream* fresh = HTTPStream_New(&fClass);
    // A stream without a request has its own result, -8, apart from the -1 for no stream at all.
    EXPECT_EQ(TBrekHTTP_CompletePostHeaders(fresh), -8) << "no request prepared";
    THTTPStream_Delete(fresh);
}

}  // namespace
