// Secure connections: MD5, certificate lists, and TLS connections on
// loopback against an in-test server (handshake, data, the negotiated
// values, certificate confirmation, close-notify, and faults).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <openssl/tls1.h>

#include "tova/libssl/tests/tls_test_server.h"
#include "tova/libssl/tova_cert_decode.h"
#include "tova/libssl/tova_md5.h"
#include "tova/libssl/tova_ssl.h"
#include "tova/libssl/tova_tcp_peer.h"
#include "tova/libtova/testing/tova_test_tcp.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

using TovaTestTCP::Until;

// Two lower-case digits for a byte, the high half first: 0xd4 gives 13 and 4, so "d4".
std::string Hex(const uint8_t* bytes, int n)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < n; ++i) {
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 15]);
    }
    return out;
}

// Feeds each text to MD5 in two ways that must agree with the published digest. The row of 80
// characters is longer than MD5's block of 64 bytes, so it also covers the carry from one block to
// the next. SHA-1 through the general digest interface is checked once at the end.
TEST(MD5, PassesTheSuiteOfRFC1321)
{
    struct Row {
        const char* text;
        const char* digest;
    } rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // Whole, and one byte at a time (block boundaries fall anywhere).
        uint8_t whole[16], bytewise[16];
        TMD5 md5;
        TMD5_Initialize(&md5);
        TMD5_Update(&md5, r.text, int32_t(strlen(r.text)));
        TMD5_Finish(&md5, whole);
        // The same context is started again after a finish, so this pass also shows that nothing
        // of the first digest is left in it.
        TMD5_Initialize(&md5);
        // For the empty text this loop makes no update at all, while the pass above makes one of
        // length 0; both must give the same digest.
        for (const char* p = r.text; *p; ++p)
            TMD5_Update(&md5, p, 1);
        TMD5_Finish(&md5, bytewise);
        EXPECT_EQ(Hex(whole, 16), r.digest);
        EXPECT_EQ(Hex(bytewise, 16), r.digest);
    }
    TMD digest;
    ASSERT_TRUE(TMD_Initialize(&digest, TOVA_MD_SHA1));
    TMD_Generate(&digest, "abc", 3);
    uint8_t sha1[20];
    // Finalize returns the digest's length, which for SHA-1 is 20 bytes.
    EXPECT_EQ(TMD_Finalize(&digest, sha1), 20);
    EXPECT_EQ(Hex(sha1, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// Gives each test a fresh class and one client socket at a time. Connect overwrites fSocket, so a
// test must Close one connection before it makes the next; a socket left behind shows in the count
// that TearDown checks.
class SSLTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the TLS class lives wholly within it.
        TovaTankTest::SetUp();
        ASSERT_TRUE(SSL_Initialize(&fClass, 1));
    }
    void TearDown() override
    {
        SSL_Finalize(&fClass);
        // Counted after the class is finalized, so a socket still open here was left by the test
        // or by the class.
        EXPECT_EQ(TovaTestTCP::OpenSockets(), 0);
        TovaTankTest::TearDown();
    }

    // A connection to the server, its TCP connect finished.
    TSSL* Connect(const TlsTestServer& server, const char* host = "localhost")
    {
        fSocket = tovaTCPOpenPeer();
        TTCPPeerAddress address{4, {127, 0, 0, 1}};
        // The connect does not block: it is either finished at once or reported as still under
        // way, and both are fine.
        const int32_t connect = tovaTCPConnectPeer(fSocket, &address, server.Port());
        EXPECT_TRUE(connect == 0 || connect == TOVA_E_IOSLEEP);
        int32_t ready = 0;
        // Polls at most 2000 times with a millisecond between tries, so a connect that does not
        // finish fails the check below instead of hanging the test.
        for (int i = 0; i < 2000 && (ready = tovaTCPIsConnectedPeer(fSocket)) == TOVA_E_IOSLEEP; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A server that resets at once may do so before the connect is seen.
        if (!(fResetMayComeFirst && ready < 0)) {
            EXPECT_EQ(ready, 1);
        }
        TSSL* ssl = SSL_New(&fClass, 0, host, server.Port());
        EXPECT_NE(ssl, nullptr);
        TSSL_SetFd(ssl, fSocket);
        return ssl;
    }

    void Close(TSSL* ssl)
    {
        // The TLS connection goes before the socket it was attached to. The socket is closed
        // separately, since the test opened it itself.
        TSSL_Delete(ssl);
        tovaTCPClosePeer(fSocket);
    }

    TSSLClass fClass{};
    int32_t fSocket = -1;
    // Set while the server under test resets its connections: Connect then accepts a socket that
    // has already failed, where it otherwise insists on a finished connect.
    bool fResetMayComeFirst = false;
};

// Takes one trusted connection from handshake to close-notify. The server's certificate has to be
// trusted before the connect, because it is judged during the handshake.
TEST_F(SSLTest, HandshakeDataAndTheNegotiatedValues)
{
    TlsTestServer server({TlsTestServer::Mode::Echo});
    ASSERT_EQ(SSL_AddTrustPaths(&fClass, server.CertFile().c_str(), nullptr), TOVA_E_OK);
    TSSL* ssl = Connect(server);
    EXPECT_EQ(Until([&] { return TSSL_ConnectProgress(ssl); }), TOVA_E_OK);
    // No bits set means that the chain and the name both verified, so no host had to be asked.
    EXPECT_EQ(TSSL_VerificationResult(ssl), 0u);

    // Data both ways, drained from the library's buffer before the socket is waited on.
    const std::string message(20000, 'm');
    int32_t written = 0;
    // A write may take part of what it is offered. 20000 bytes are also more than the 16384 that
    // one TLS record can hold, so the message needs at least two records.
    while (written < int32_t(message.size())) {
        const int32_t n = Until([&] {
            return TSSL_Write(ssl, message.data() + written, int32_t(message.size()) - written);
        });
        ASSERT_GT(n, 0);
        written += n;
    }
    std::string echoed;
    char buffer[1000];
    // The read loop below polls without sleeping, so this deadline is what ends it if the echo
    // stays incomplete; the comparison with the message then fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (echoed.size() < message.size() && std::chrono::steady_clock::now() < deadline) {
        const int32_t n = TSSL_Read(ssl, buffer, sizeof(buffer));
        if (n > 0) {
            echoed.append(buffer, size_t(n));
        } else {
            // With no plaintext at hand the one acceptable answer is "not yet"; an error or an end
            // of the connection stops the test here.
            ASSERT_EQ(n, TOVA_E_IOSLEEP);
        }
        // A full buffer may mean that more decrypted data is held back. The server writes up to
        // 4096 bytes at a time, so one of its records can span several reads of 1000. A caller
        // that waited on the socket then could wait for good, hence the time-out of 0.
        if (n == int32_t(sizeof(buffer))) {
            EXPECT_EQ(SSL_Timeout(&fClass), 0) << "plaintext held: no socket event will come";
        }
    }
    EXPECT_EQ(echoed, message);

    uint16_t major = 0, minor = 0;
    ASSERT_TRUE(TSSL_Version(ssl, &major, &minor));
    // The protocol is told by its wire numbers, in which TLS 1.2 is 3.3 and TLS 1.3 is 3.4.
    EXPECT_EQ(major, 3);
    EXPECT_GE(minor, 3);  // TLS 1.2 or 1.3
    int32_t suite = 0;
    ASSERT_TRUE(TSSL_CipherSuite(ssl, &suite));
    EXPECT_GT(suite, 0);
    // The list belongs to the caller, who deletes it. It has one entry because the server's
    // certificate signs itself and is sent alone.
    TCertList* chain = TSSL_MakeServerCertList(ssl);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(TCertList_Length(chain), 1);
    EXPECT_EQ(TCertList_VerificationResult(chain, 0), 0u);
    // The chain survives its serialised form.
    const tova_handle exported = TCertList_Export(chain);
    // The handle may be larger than the serialised form, so this is a lower bound and not an
    // equality.
    EXPECT_GE(tova_std_handle_size(exported), TCertList_SerializedSize(chain));
    TCertList* imported = CertList_New(1);
    EXPECT_TRUE(TCertList_ImportAll(imported, exported));
    EXPECT_EQ(TCertList_Length(imported), 1);
    EXPECT_EQ(imported->fCerts[0]->fDerLength, chain->fCerts[0]->fDerLength);
    tova_std_handle_free(exported);
    TCertList_Delete(imported);
    TCertList_Delete(chain);
    // A write of nothing from a null pointer is how the caller asks for the close-notify; the
    // state flag below shows that it went out.
    EXPECT_EQ(TSSL_Write(ssl, nullptr, 0), 0);
    EXPECT_TRUE(TSSL_StateFlags(ssl) & TOVA_SSL_STATE_CLOSE_NOTIFY_SENT);
    Close(ssl);
}

// The host's side of a certificate confirmation: it counts the calls, keeps the last verification
// bits and gives a prepared answer. Tests reset it by assignment, which keeps the address
// registered with the class valid.
struct Confirmation {
    int fCalls = 0;
    uint32_t fBits = 0;
    // 1 accepts the certificate and 0 refuses it. The default puts the decision off: the handshake
    // then waits until TSSL_ServerCertConfirm brings it.
    int32_t fAnswer = TOVA_E_IOSLEEP;
    static int32_t Proc(TSSL*, uint32_t bits, int32_t, void* user)
    {
        auto* c = static_cast<Confirmation*>(user);
        ++c->fCalls;
        c->fBits = bits;
        return c->fAnswer;
    }
};

// The host's side of choosing a client certificate: it records what was offered and returns a
// prepared answer.
struct Selection {
    int fCalls = 0;
    // An index into the class's identities counted from 0, or -1 for none. The default means that
    // the choice comes later through TSSL_ClientCertSelect.
    int32_t fAnswer = TOVA_E_WOULDBLOCK;
    int32_t fOffered = 0;
    int32_t fChainLengths = 0;  // of every chain offered
    static int32_t Proc(TSSL* ssl, int32_t, void* user)
    {
        auto* s = static_cast<Selection*>(user);
        ++s->fCalls;
        // This list is made for the caller and deleted below. The chains taken from it belong to
        // it and are not deleted on their own.
        TClientCertList* offered = TSSL_MakeClientCertList(ssl);
        s->fOffered = TClientCertList_Length(offered);
        // The lengths add up over calls while fOffered is overwritten, so the two can be compared
        // only after a single call.
        for (int32_t i = 0; i < s->fOffered; ++i)
            s->fChainLengths += TCertList_Length(TClientCertList_CertPath(offered, i));
        TClientCertList_Delete(offered);
        return s->fAnswer;
    }
};

// The class holds one client identity, which the host chooses whenever a
// server asks for one.
void ChooseTheOnlyIdentity(TSSLClass* klass, const char* name, Selection* selection)
{
    // The identity goes away when this function returns, yet later handshakes present it: the
    // tests count on the class having kept what it needs.
    const TlsTestIdentity identity = MakeTlsTestIdentity(name);
    ASSERT_EQ(SSL_AddClientIdentity(klass, identity.fCert.data(), int32_t(identity.fCert.size()),
                                    identity.fKey.data(), int32_t(identity.fKey.size())),
              TOVA_E_OK);
    // Index 0 is the first identity in the store, so the class must hold no other before this
    // call.
    selection->fAnswer = 0;
    SSL_SetClientCertSelectProc(klass, Selection::Proc, selection);
}

// Registers two identities and lets the host's answer decide which one the server sees, if either.
// Every case has a server of its own, so the name it reports cannot come from an earlier
// handshake.
TEST_F(SSLTest, AClientCertificateIsPresentedAsTheHostChooses)
{
    const TlsTestIdentity first = MakeTlsTestIdentity("road first");
    const TlsTestIdentity second = MakeTlsTestIdentity("road second");
    // Refused identities must leave nothing in the store: the cases below expect exactly two to be
    // offered, the two added after these failures.
    EXPECT_EQ(SSL_AddClientIdentity(&fClass, first.fCert.data(), int32_t(first.fCert.size()), second.fKey.data(),
                                    int32_t(second.fKey.size())),
              TOVA_E_INVAL)
        << "another certificate's key";
    // Eight bytes are too few for the structure whose length the certificate's own header
    // announces.
    EXPECT_EQ(SSL_AddClientIdentity(&fClass, first.fCert.data(), 8, first.fKey.data(), int32_t(first.fKey.size())),
              TOVA_E_INVAL)
        << "a cut certificate";
    for (const TlsTestIdentity* identity : {&first, &second})
        ASSERT_EQ(SSL_AddClientIdentity(&fClass, identity->fCert.data(), int32_t(identity->fCert.size()),
                                        identity->fKey.data(), int32_t(identity->fKey.size())),
                  TOVA_E_OK);

    // The order in which the identities were added gives their indices: 0 is "road first", 1 is
    // "road second". In the last three cases the handshake still succeeds, but without a
    // certificate, so the server sees an empty name.
    const struct {
        const char* name;
        bool select;        // a select procedure is installed
        int32_t answer;     // its answer
        int32_t later;      // the host's choice, when the answer was "later"
        const char* shown;  // the name the server saw
    } cases[] = {
        {"chosen later", true, TOVA_E_WOULDBLOCK, 1, "road second"},
        {"chosen at once", true, 0, 0, "road first"},
        {"none chosen", true, -1, 0, ""},
        {"an index outside the store", true, 9, 0, ""},
        {"nobody to ask", false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Selection selection;
        selection.fAnswer = c.answer;
        // The class is given the address of this round's selection, so it is set anew for each
        // case before the connection is made.
        SSL_SetClientCertSelectProc(&fClass, c.select ? Selection::Proc : nullptr, &selection);
        TlsTestServer::Options options;
        options.fAskClientCert = true;
        TlsTestServer server(options);
        ASSERT_EQ(SSL_AddTrustPaths(&fClass, server.CertFile().c_str(), nullptr), TOVA_E_OK);
        TSSL* ssl = Connect(server);
        if (c.answer == TOVA_E_WOULDBLOCK) {
            // The handshake waits for the host as long as it takes.
            const int32_t waiting = Until([&] {
                const int32_t step = TSSL_ConnectProgress(ssl);
                // Until would go on polling while the handshake sleeps. Turning "asleep, and the
                // host was asked" into success ends the wait at that moment, while a real error
                // passes through unchanged.
                return step == TOVA_E_IOSLEEP && selection.fCalls > 0 ? int32_t(TOVA_E_OK) : step;
            });
            ASSERT_EQ(waiting, TOVA_E_OK);
            // Further steps must neither fail nor go on without the host. The single call expected
            // below also shows that they do not ask again.
            for (int i = 0; i < 20; ++i)
                EXPECT_EQ(TSSL_ConnectProgress(ssl), TOVA_E_IOSLEEP);
            // Delivers the delayed choice; the handshake goes on with the next progress call.
            TSSL_ClientCertSelect(ssl, c.later);
        }
        ASSERT_EQ(Until([&] { return TSSL_ConnectProgress(ssl); }), TOVA_E_OK);
        // Exactly one call, whether the answer came at once or later, and none where no procedure
        // is installed.
        EXPECT_EQ(selection.fCalls, c.select ? 1 : 0);
        EXPECT_EQ(selection.fOffered, c.select ? 2 : 0);
        EXPECT_EQ(selection.fChainLengths, selection.fOffered) << "each identity is a chain of its certificate";
        // One round trip: the server has seen the whole handshake.
        ASSERT_EQ(Until([&] { return TSSL_Write(ssl, "x", 1); }), 1);
        char echoed = 0;
        ASSERT_EQ(Until([&] { return TSSL_Read(ssl, &echoed, 1); }), 1);
        // The server stores the name before it reads data, so once the echo is back this value is
        // settled. In TLS 1.3 the client finishes its handshake before the server has read the
        // certificate, and asking right then would be too early.
        EXPECT_EQ(server.ClientName(), c.shown);
        Close(ssl);
    }
    // The selection it pointed to ended with the loop's last round.
    SSL_SetClientCertSelectProc(&fClass, nullptr, nullptr);
}

// The host that keeps a client key: it is asked to sign, at once or later.
struct HostSigner {
    // Borrowed: the identity must outlive the signer.
    const TlsTestIdentity* fIdentity = nullptr;
    int fCalls = 0;
    // The value given when the identity was added, handed back to the host so that it can find its
    // key; it is not key material.
    intptr_t fKey = 0;
    int32_t fKeyLength = 0;
    int32_t fBlockLength = 0;
    // A copy, because a signature that comes later is made after the procedure has returned and
    // its data pointer can no longer be relied on.
    std::vector<uint8_t> fBlock;
    // Later and Garbles both promise a signature and leave it to the test to call Answer; Garbles
    // then spoils it.
    enum class Way { AtOnce, Later, Refuses, Garbles } fWay = Way::AtOnce;
    // Records the request, then returns 1 when a signature was given or will follow, or 0 when the
    // host cannot sign. With AtOnce the signature is delivered from inside this call.
    static int32_t Proc(TSSL* ssl, intptr_t key, int32_t key_length, const uint8_t* data, int32_t length, void* user)
    {
        auto* h = static_cast<HostSigner*>(user);
        ++h->fCalls;
        h->fKey = key;
        h->fKeyLength = key_length;
        h->fBlock.assign(data, data + length);
        if (h->fWay == Way::Refuses)
            return 0;
        if (h->fWay == Way::AtOnce)
            h->Answer(ssl);
        return 1;
    }
    // Signs the kept block and hands the result to the connection. An empty signature means that
    // the signing failed, which is reported by a status of -1.
    void Answer(TSSL* ssl)
    {
        std::vector<uint8_t> signature = TlsTestPrivateTransform(*fIdentity, fBlock.data(), int(fBlock.size()));
        // Flips bits of one byte in the middle, index 128 of 256. The length stays right, so the
        // fault lies in the value alone.
        if (fWay == Way::Garbles && !signature.empty())
            signature[signature.size() / 2] ^= 0x5a;
        TSSL_PrivateKeyEncrypt(ssl, signature.data(), int32_t(signature.size()), signature.empty() ? -1 : 0);
    }
};

// The class holds the certificate but not its key, so the handshake has to stop and fetch the
// signature from the host. The cases cover an answer inside the callback, one after a wait, a
// refusal and a wrong signature.
TEST_F(SSLTest, AClientKeyTheHostKeepsIsUsedThroughTheHostsSigning)
{
    const TlsTestIdentity kept = MakeTlsTestIdentity("host kept", true);
    const TlsTestIdentity curve = MakeTlsTestIdentity("curve");
    EXPECT_EQ(SSL_AddHostKeyIdentity(&fClass, curve.fCert.data(), int32_t(curve.fCert.size()), 1, 1), TOVA_E_INVAL)
        << "the host signs with RSA keys only";
    // The same certificate is taken two lines on; here it is the key length of 0 that is refused.
    EXPECT_EQ(SSL_AddHostKeyIdentity(&fClass, kept.fCert.data(), int32_t(kept.fCert.size()), 1, 0), TOVA_E_INVAL);
    EXPECT_EQ(SSL_AddHostKeyIdentity(&fClass, kept.fCert.data(), 8, 1, 1), TOVA_E_INVAL);
    // The key value and the length of 16 mean nothing to the class. Each case checks that the
    // signing procedure gets both back unchanged.
    ASSERT_EQ(SSL_AddHostKeyIdentity(&fClass, kept.fCert.data(), int32_t(kept.fCert.size()), 0x5eed, 16), TOVA_E_OK);
    Selection selection;
    selection.fAnswer = 0;
    SSL_SetClientCertSelectProc(&fClass, Selection::Proc, &selection);

    // 0x0303 is TLS 1.2. There the server checks the client's signature before it sends its last
    // handshake message, while in TLS 1.3 the client can be done before that check.
    const struct {
        const char* name;
        HostSigner::Way way;
        int version;       // the server's highest, 0 its own
        bool handshakes;   // the server took the certificate's signature
    } cases[] = {
        {"signed at once", HostSigner::Way::AtOnce, 0, true},
        {"signed later", HostSigner::Way::Later, 0, true},
        {"signed later, an older protocol", HostSigner::Way::Later, 0x0303, true},
        {"the host cannot sign", HostSigner::Way::Refuses, 0, false},
        {"a signature that is not the key's", HostSigner::Way::Garbles, 0x0303, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostSigner signer;
        signer.fIdentity = &kept;
        signer.fWay = c.way;
        // The signer lives for one round, so the class gets the new address before the connection
        // is made.
        SSL_SetPrivateKeyEncryptProc(&fClass, HostSigner::Proc, &signer);
        TlsTestServer::Options options;
        options.fAskClientCert = true;
        options.fMaxVersion = c.version;
        TlsTestServer server(options);
        ASSERT_EQ(SSL_AddTrustPaths(&fClass, server.CertFile().c_str(), nullptr), TOVA_E_OK);
        TSSL* ssl = Connect(server);
        // These are the two ways in which the procedure returned 1 without a signature, so the
        // connection has to be waiting for one.
        if (c.way == HostSigner::Way::Later || c.way == HostSigner::Way::Garbles) {
            // The handshake waits for the signature as long as it takes.
            ASSERT_EQ(Until([&] {
                const int32_t step = TSSL_ConnectProgress(ssl);
                // Ends the polling once the connection says that it waits for the signature;
                // errors come through as they are.
                return step == TOVA_E_IOSLEEP && TSSL_IsAwaitingSignature(ssl) ? int32_t(TOVA_E_OK) : step;
            }),
                      TOVA_E_OK);
            for (int i = 0; i < 20; ++i)
                EXPECT_EQ(TSSL_ConnectProgress(ssl), TOVA_E_IOSLEEP);
            signer.Answer(ssl);
            // The answer takes the connection out of its waiting state at once, before another
            // progress call is made.
            EXPECT_FALSE(TSSL_IsAwaitingSignature(ssl));
        }
        const int32_t done = Until([&] { return TSSL_ConnectProgress(ssl); });
        // One call, although the handshake was polled many times while it waited.
        EXPECT_EQ(signer.fCalls, 1);
        EXPECT_EQ(signer.fKey, 0x5eed);
        EXPECT_EQ(signer.fKeyLength, 16);
        // The host gets a block already padded to the key's size: 2048 bits are 256 bytes.
        EXPECT_EQ(signer.fBlock.size(), 256u) << "a whole block of the 2048-bit modulus";
        if (!c.handshakes) {
            // The server may still see the failure only on the first read.
            const int32_t read = done == TOVA_E_OK ? Until([&] {
                char byte = 0;
                const int32_t w = TSSL_Write(ssl, "x", 1);
                // A failed write ends the polling with its error. Otherwise the read decides, and
                // while it has nothing yet the whole step is repeated with another byte.
                return w < 0 ? w : TSSL_Read(ssl, &byte, 1);
            })
                                                   : done;
            EXPECT_LT(read, 0);
            // The server sets the name only after it accepted the handshake, so here it still has
            // its initial empty value.
            EXPECT_EQ(server.ClientName(), "");
            Close(ssl);
            continue;
        }
        ASSERT_EQ(done, TOVA_E_OK);
        ASSERT_EQ(Until([&] { return TSSL_Write(ssl, "x", 1); }), 1);
        char echoed = 0;
        ASSERT_EQ(Until([&] { return TSSL_Read(ssl, &echoed, 1); }), 1);
        EXPECT_EQ(server.ClientName(), "host kept");
        Close(ssl);
    }
    // The signers ended with the loop and the selection ends with this test, so the class must not
    // keep their addresses.
    SSL_SetPrivateKeyEncryptProc(&fClass, nullptr, nullptr);
    SSL_SetClientCertSelectProc(&fClass, nullptr, nullptr);
}

// Goes from a chain nobody trusts, with the host's answer delayed, to single faults in a trusted
// one, and ends with no procedure installed.
TEST_F(SSLTest, CertificatesThatDoNotVerifyWaitForTheHost)
{
    // Self-signed and not trusted: the handshake waits for the answer.
    TlsTestServer server({TlsTestServer::Mode::Echo});
    Confirmation confirm;
    SSL_SetServerCertConfirmProc(&fClass, Confirmation::Proc, &confirm);
    for (int32_t answer : {1, 0}) {
        SCOPED_TRACE(answer);
        // Back to the default that puts the answer off, with the counter at zero, for each of the
        // two answers.
        confirm = Confirmation{};
        TSSL* ssl = Connect(server);
        // The limit is meant to run out here: being still asleep after it shows that the handshake
        // waits for the host.
        EXPECT_EQ(Until([&] { return TSSL_ConnectProgress(ssl); }, 300), TOVA_E_IOSLEEP);
        EXPECT_TRUE(TSSL_IsAwaitingConfirm(ssl));
        EXPECT_EQ(confirm.fCalls, 1);
        EXPECT_TRUE(confirm.fBits & TOVA_CERT_VERIFY_UNTRUSTED);
        char byte;
        EXPECT_EQ(TSSL_Read(ssl, &byte, 1), TOVA_E_IOSLEEP) << "no data before the answer";
        // The last argument is the host's decision: 1 lets the connection go on, 0 refuses the
        // certificate.
        TSSL_ServerCertConfirm(ssl, 0, answer);
        if (answer) {
            // No polling is needed, because the handshake had nothing left to wait for but this
            // answer.
            EXPECT_EQ(TSSL_ConnectProgress(ssl), TOVA_E_OK);
            EXPECT_EQ(Until([&] { return TSSL_Write(ssl, "x", 1); }), 1);
            EXPECT_EQ(Until([&] { return TSSL_Read(ssl, &byte, 1); }), 1);
        } else {
            EXPECT_EQ(TSSL_ConnectProgress(ssl), TOVA_E_SSL_CERT_REFUSED);
            // The refusal stays with the connection: a later write gets the same error and not a
            // general one.
            EXPECT_EQ(TSSL_Write(ssl, "x", 1), TOVA_E_SSL_CERT_REFUSED);
        }
        Close(ssl);
    }

    // Trusted but for another host, or expired: the bits say why. The
    // absolute form of the name, with its closing dot, is the same host.
    struct Row {
        const char* name;
        bool expired;
        const char* host;
        uint32_t bit;  // 0: the certificate verifies, nobody is asked
    } rows[] = {{"wrong host", false, "other.invalid", TOVA_CERT_VERIFY_HOST},
                {"expired", true, "localhost", TOVA_CERT_VERIFY_TIME},
                {"the name with its closing dot", false, "localhost.", 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The options are filled in the order of their declaration: first the mode, then whether
        // the certificate has expired.
        TlsTestServer trusted({TlsTestServer::Mode::Echo, r.expired});
        ASSERT_EQ(SSL_AddTrustPaths(&fClass, trusted.CertFile().c_str(), nullptr), TOVA_E_OK);
        confirm = Confirmation{};
        confirm.fAnswer = 0;  // answered at once: refused
        TSSL* ssl = Connect(trusted, r.host);
        const int32_t expected = r.bit ? int32_t(TOVA_E_SSL_CERT_REFUSED) : int32_t(TOVA_E_OK);
        EXPECT_EQ(Until([&] { return TSSL_ConnectProgress(ssl); }), expected);
        // Zero calls in the last row matter as much as the result: a host that was asked and
        // accepted would also let the handshake succeed.
        EXPECT_EQ(confirm.fCalls, r.bit ? 1 : 0);
        // A row with a fault asks whether its own bit is among those set; the row without one
        // wants no bits at all.
        EXPECT_TRUE(r.bit ? (confirm.fBits & r.bit) != 0 : confirm.fBits == 0) << confirm.fBits;
        EXPECT_EQ(std::string(TSSL_Host(ssl)), r.host) << "the connection keeps the name it was made for";
        Close(ssl);
    }

    // Without a confirmation procedure nothing that fails to verify is accepted.
    SSL_SetServerCertConfirmProc(&fClass, nullptr, nullptr);
    // This server's certificate was not added to the trusted ones, so it still fails to verify,
    // and now there is nobody to accept it.
    TSSL* ssl = Connect(server);
    EXPECT_EQ(Until([&] { return TSSL_ConnectProgress(ssl); }), TOVA_E_SSL_CERT_REFUSED);
    Close(ssl);
}

// A session the class kept is resumed by the next connection to the same
// host and port, whichever protocol version: one that verified cleanly and
// ended with its close-notify. The resumed connection still shows the
// server's chain. A connection to another name, after the cache was
// cleared, or after one the host had to accept against its chain does a
// full handshake.
TEST_F(SSLTest, TheNextConnectionToAHostResumesItsSession)
{
    Confirmation confirm;
    // Accepting everything lets the untrusted server's sessions below run to their end, so that
    // what they show is whether such a session is kept. The counter tells when the host was
    // needed.
    confirm.fAnswer = 1;
    SSL_SetServerCertConfirmProc(&fClass, Confirmation::Proc, &confirm);
    // A whole session: handshake, one byte each way, close-notify; whether it resumed.
    const auto session = [&](const TlsTestServer& server, const char* host) {
        // Judged by the server's own count before and after. The server raises it before it echoes
        // data, so it is up to date once the byte has come back.
        const int before = server.Resumed();
        TSSL* ssl = Connect(server, host);
        EXPECT_EQ(Until([&] { return TSSL_ConnectProgress(ssl); }), TOVA_E_OK);
        char byte = 0;
        EXPECT_EQ(Until([&] { return TSSL_Write(ssl, "x", 1); }), 1);
        // This read also matters for resumption: in TLS 1.3 the server's session ticket arrives
        // after the handshake, and the client takes it in while reading.
        EXPECT_EQ(Until([&] { return TSSL_Read(ssl, &byte, 1); }), 1);
        TCertList* chain = TSSL_MakeServerCertList(ssl);
        EXPECT_EQ(TCertList_Length(chain), 1) << "the chain is shown";
        TCertList_Delete(chain);
        // Only a session ended with a close-notify is kept, so leaving this out would make the
        // next connection a full handshake.
        EXPECT_EQ(TSSL_Write(ssl, nullptr, 0), 0);
        Close(ssl);
        return server.Resumed() > before;
    };
    // The two versions resume by different means, a session ticket or identifier in 1.2 and a
    // pre-shared key in 1.3, so the same sequence runs for both.
    for (const int version : {TLS1_2_VERSION, TLS1_3_VERSION}) {
        SCOPED_TRACE(version);
        TlsTestServer::Options options;
        options.fMaxVersion = version;
        TlsTestServer server(options);
        ASSERT_EQ(SSL_AddTrustPaths(&fClass, server.CertFile().c_str(), nullptr), TOVA_E_OK);
        EXPECT_FALSE(session(server, "localhost")) << "nothing to resume yet";
        EXPECT_TRUE(session(server, "localhost"));
        EXPECT_TRUE(session(server, "localhost"));
        // The certificate names this address too, so the connection verifies without the host.
        // What prevents the resumption is the name alone, though the port is the same.
        EXPECT_FALSE(session(server, "127.0.0.1")) << "another name";
        // The session made for the address did not displace the one for "localhost".
        EXPECT_TRUE(session(server, "localhost"));
        SSL_ClearSessionCache(&fClass);
        EXPECT_FALSE(session(server, "localhost")) << "the cache was cleared";
        EXPECT_EQ(confirm.fCalls, 0);

        // Not trusted for this name: accepted by the host, never resumed.
        EXPECT_FALSE(session(server, "localhost."));
        EXPECT_EQ(confirm.fCalls, 0) << "the absolute form is the same host";
        // Its certificate is not added to the trusted ones, so the host's acceptance is the one
        // way through.
        TlsTestServer untrusted(options);
        // The second round is the real check. Had the first session been kept, this one would
        // resume and the counter would stay at 1.
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(session(untrusted, "localhost"));
            EXPECT_EQ(confirm.fCalls, i + 1) << "the host is asked every time";
        }
        // The next protocol version starts by expecting a count of zero.
        confirm.fCalls = 0;
    }

    // Eight hosts are kept: after seven more, the first still resumes.
    std::vector<std::unique_ptr<TlsTestServer>> hosts;
    // Fills the cache with exactly as many sessions as it keeps. The servers stay alive in the
    // vector, so their ports differ and no two share an entry.
    for (int i = 0; i < kSSL_KeptSessions; ++i) {
        hosts.push_back(std::make_unique<TlsTestServer>(TlsTestServer::Options{}));
        ASSERT_EQ(SSL_AddTrustPaths(&fClass, hosts.back()->CertFile().c_str(), nullptr), TOVA_E_OK);
        EXPECT_FALSE(session(*hosts.back(), "localhost"));
    }
    // The oldest entry is the one that would have been pushed out if the cache held fewer.
    EXPECT_TRUE(session(*hosts.front(), "localhost"));

    // The host's choice of client certificate, the first in its store, is asked for every time.
    Selection selection;
    // The helper asserts inside a function of its own, which ends that function but not this test;
    // the wrapper stops the test as well.
    ASSERT_NO_FATAL_FAILURE(ChooseTheOnlyIdentity(&fClass, "road kept", &selection));
    TlsTestServer::Options asking;
    asking.fAskClientCert = true;
    TlsTestServer server(asking);
    ASSERT_EQ(SSL_AddTrustPaths(&fClass, server.CertFile().c_str(), nullptr), TOVA_E_OK);
    // The server is trusted and each session ends in order, yet the second does not resume. The
    // host is asked again and the server sees the certificate again.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(session(server, "localhost"));
        EXPECT_EQ(selection.fCalls, i + 1);
        EXPECT_EQ(server.ClientName(), "road kept");
    }
}

// A connection keeps the name it was made for, whole, up to the longest
// one SNI can carry; a longer one makes no connection.
TEST_F(SSLTest, AConnectionKeepsTheNameItWasMadeFor)
{
    // Builds a name of exactly the given length with a dot at each 64th place, so no label is
    // longer than the 63 characters DNS allows. A length of 255 gives three labels of 63 with
    // their dots, 192 characters, and a fourth of 63.
    const auto name = [](size_t length) {
        std::string text;
        while (text.size() < length)
            text += (text.size() + 1) % 64 == 0 ? '.' : 'a';
        return text;
    };
    struct Case {
        size_t length;
        bool made;
    };
    // 255 and 256 lie on either side of the limit; 9 is an ordinary short name.
    for (const Case& c : {Case{9, true}, Case{255, true}, Case{256, false}}) {
        SCOPED_TRACE(c.length);
        const std::string host = name(c.length);
        // No socket is attached: the name is judged when the connection is made, before any
        // traffic.
        TSSL* ssl = SSL_New(&fClass, 0, host.c_str(), 8443);
        ASSERT_EQ(ssl != nullptr, c.made);
        if (!ssl)
            continue;
        EXPECT_EQ(std::string(TSSL_Host(ssl)), host);
        EXPECT_EQ(TSSL_Port(ssl), 8443);
        TSSL_Delete(ssl);
    }
}

// What the class's debug procedures heard, one text per event.
std::vector<std::string> gEvents;

// The text has the event's type, the peer and the state, in that order, for example "socket 0
// localhost:8443 0". Heard and StepsHeard rely on this layout.
void RecordSocket(const TSSLSocketEvent* e)
{
    gEvents.push_back("socket " + std::to_string(e->fType) + " " + e->fHost + ":" + std::to_string(e->fPort) + " " +
                      std::to_string(e->fState));
}
// The text has the type, the peer, the version as major.minor, whether the session can be resumed,
// and the verification result in decimal.
void RecordSession(const TSSLSessionEvent* e)
{
    gEvents.push_back("session " + std::to_string(e->fType) + " " + e->fHost + ":" + std::to_string(e->fPort) + " " +
                      std::to_string(e->fMajor) + "." + std::to_string(e->fMinor) + " " +
                      std::to_string(e->fResumable) + " " + std::to_string(e->fVerifyResult));
}
// The text has the direction (1 for sent), level, description, peer and major version. A
// close-notify sent reads "alert 1 1 0 localhost:8443 3", since TLS gives it warning level 1 and
// description 0.
void RecordAlert(const TSSLAlertEvent* e)
{
    gEvents.push_back("alert " + std::to_string(e->fSent) + " " + std::to_string(e->fLevel) + " " +
                      std::to_string(e->fDescription) + " " + e->fHost + ":" + std::to_string(e->fPort) + " " +
                      std::to_string(e->fMajor));
}

// Compares whole texts, so an expected event must have every field right. Neither its place among
// the events nor how often it came is checked.
bool Heard(const std::string& event)
{
    for (const std::string& e : gEvents)
        if (e == event)
            return true;
    return false;
}

// The handshake steps the debug procedures heard, in order.
std::string StepsHeard()
{
    std::string steps;
    // Takes the socket events of type 2 and joins their last fields, the states. "socket 2
    // localhost:8443 1" followed by the same with 3 gives "1 3".
    for (const std::string& e : gEvents)
        if (e.rfind("socket 2 ", 0) == 0)
            steps += (steps.empty() ? "" : " ") + e.substr(e.rfind(' ') + 1);
    return steps;
}

// A connection tells the class's debug procedures of its socket, its
// handshake's steps, its session and the alerts either side sent.
TEST_F(SSLTest, TheDebugProceduresHearTheConnection)
{
    // The recorders stay installed through the whole test, so the event list has to be cleared
    // before each connection that is examined.
    SSL_SetDebugProc(&fClass, nullptr, RecordSocket, RecordSession, RecordAlert);
    Selection selection;
    ASSERT_NO_FATAL_FAILURE(ChooseTheOnlyIdentity(&fClass, "road first", &selection));
    // The step sequences are compared whole and in order. Only the second server asks for a client
    // certificate, so the identity set up above plays no part in the first row.
    const struct {
        const char* name;
        int maxVersion;
        bool askClientCert;
        const char* steps;
        int32_t resumable;
    } rows[] = {
        {"TLS 1.3", 0, false, "1 3 6 8 28 24 26 52", 0},
        // A session of the older protocol can be resumed once its handshake is done.
        {"TLS 1.2 with a client certificate", 0x0303, true, "1 3 6 8 10 12 14 17 20 23 24 26 27 28 52", 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TlsTestServer::Options options;
        options.fMaxVersion = r.maxVersion;
        options.fAskClientCert = r.askClientCert;
        TlsTestServer server(options);
        ASSERT_EQ(SSL_AddTrustPaths(&fClass, server.CertFile().c_str(), nullptr), TOVA_E_OK);
        // Cleared after the trust is set up and before the connect, so that index 0 below is this
        // connection's first event.
        gEvents.clear();
        TSSL* ssl = Connect(server);
        ASSERT_EQ(Until([&] { return TSSL_ConnectProgress(ssl); }), TOVA_E_OK);
        uint16_t major = 0, minor = 0;
        ASSERT_TRUE(TSSL_Version(ssl, &major, &minor));
        const std::string peer = "localhost:" + std::to_string(server.Port());
        // at() throws on an empty list, so a class that told nothing fails the test in a defined
        // way.
        EXPECT_EQ(gEvents.at(0), "socket 0 " + peer + " 0") << "the new socket comes first";
        EXPECT_EQ(StepsHeard(), r.steps);
        // Only the type 2 event carries the negotiated version, as 3 and its minor number; the
        // others show 0.0. Resumable differs between the rows in the type 5 event alone.
        for (const std::string& event :
             {"session 0 " + peer + " 0.0 0 0", "session 2 " + peer + " 3." + std::to_string(minor) + " 0 0",
              "session 5 " + peer + " 0.0 " + std::to_string(r.resumable) + " 0", "session 7 " + peer + " 0.0 0 0"})
            EXPECT_TRUE(Heard(event)) << event;
        // Taken after the handshake and compared after one byte each way. Under TLS 1.3 that read
        // may also take in the server's session tickets, and these must not be reported either.
        const size_t told = gEvents.size();
        EXPECT_EQ(Until([&] { return TSSL_Write(ssl, "x", 1); }), 1);
        char byte;
        EXPECT_EQ(Until([&] { return TSSL_Read(ssl, &byte, 1); }), 1);
        EXPECT_EQ(gEvents.size(), told) << "data after the handshake is no step of it";
        EXPECT_EQ(TSSL_Write(ssl, nullptr, 0), 0);
        EXPECT_TRUE(Heard("alert 1 1 0 " + peer + " 3")) << "the close-notify sent";
        Close(ssl);
    }
    // Only the selection is withdrawn here; the recorders are still needed below.
    SSL_SetClientCertSelectProc(&fClass, nullptr, nullptr);

    // A certificate refused: its verification result is told. A server's
    // close-notify is an alert received.
    TlsTestServer untrusted({TlsTestServer::Mode::Echo, true});
    gEvents.clear();
    TSSL* ssl = Connect(untrusted);
    EXPECT_EQ(Until([&] { return TSSL_ConnectProgress(ssl); }), TOVA_E_SSL_CERT_REFUSED);
    // Both faults are reported together: the certificate is unknown to the class and out of its
    // time, so the two bits are joined and written as one decimal number.
    EXPECT_TRUE(Heard("session 7 localhost:" + std::to_string(untrusted.Port()) + " 0.0 0 " +
                      std::to_string(TOVA_CERT_VERIFY_UNTRUSTED | TOVA_CERT_VERIFY_TIME)));
    Close(ssl);
    TlsTestServer closing({TlsTestServer::Mode::CloseNotify});
    ASSERT_EQ(SSL_AddTrustPaths(&fClass, closing.CertFile().c_str(), nullptr), TOVA_E_OK);
    gEvents.clear();
    ssl = Connect(closing);
    ASSERT_EQ(Until([&] { return TSSL_ConnectProgress(ssl); }), TOVA_E_OK);
    // The close check is what reads the alert from the socket here, so the event is looked for
    // after it.
    EXPECT_EQ(Until([&] { return TSSL_CheckClosed(ssl); }), TOVA_E_EOF);
    EXPECT_TRUE(Heard("alert 0 1 0 localhost:" + std::to_string(closing.Port()) + " 3")) << "the close-notify received";
    Close(ssl);
    SSL_SetDebugProc(&fClass, nullptr, nullptr, nullptr, nullptr);
}

// Asks for the connection's condition without reading data, in three situations: closed by the
// server, idle, and disturbed by a byte that is no TLS.
TEST_F(SSLTest, ACloseNotifyIsSeenByTheCloseCheck)
{
    TlsTestServer server({TlsTestServer::Mode::CloseNotify});
    ASSERT_EQ(SSL_AddTrustPaths(&fClass, server.CertFile().c_str(), nullptr), TOVA_E_OK);
    TSSL* ssl = Connect(server);
    ASSERT_EQ(Until([&] { return TSSL_ConnectProgress(ssl); }), TOVA_E_OK);
    EXPECT_EQ(Until([&] { return TSSL_CheckClosed(ssl); }), TOVA_E_EOF);
    EXPECT_TRUE(TSSL_StateFlags(ssl) & TOVA_SSL_STATE_CLOSE_NOTIFY_RECEIVED);
    char byte;
    // Once the close-notify has been seen, a read says that the connection is closed and no longer
    // "not yet".
    EXPECT_EQ(TSSL_Read(ssl, &byte, 1), TOVA_E_SSL_CLOSED);
    Close(ssl);

    // An echo server's idle connection is alive: nothing arrived.
    TlsTestServer echo({TlsTestServer::Mode::Echo});
    ASSERT_EQ(SSL_AddTrustPaths(&fClass, echo.CertFile().c_str(), nullptr), TOVA_E_OK);
    ssl = Connect(echo);
    ASSERT_EQ(Until([&] { return TSSL_ConnectProgress(ssl); }), TOVA_E_OK);
    // Asked once without polling: "not yet" is the good answer for an idle connection.
    EXPECT_EQ(TSSL_CheckClosed(ssl), TOVA_E_IOSLEEP);
    Close(ssl);

    // A byte that begins no whole record arrived on the idle connection:
    // bytes nobody asked for, however few.
    TlsTestServer stray({TlsTestServer::Mode::StrayByte});
    ASSERT_EQ(SSL_AddTrustPaths(&fClass, stray.CertFile().c_str(), nullptr), TOVA_E_OK);
    ssl = Connect(stray);
    ASSERT_EQ(Until([&] { return TSSL_ConnectProgress(ssl); }), TOVA_E_OK);
    // A single byte cannot be decrypted or even recognised as a record, but its arrival alone must
    // end the idle state with an error. The limit keeps the wait short if it does not.
    EXPECT_EQ(Until([&] { return TSSL_CheckClosed(ssl); }, 1000), TOVA_E_GENERIC);
    Close(ssl);
}

// Runs the client against servers that break off in different ways, then against one that stays
// silent. The first must give a lasting error, the second must leave the time-out to the caller.
TEST_F(SSLTest, ServerFaultsEndInAnErrorWithinTheirTime)
{
    for (const TlsTestFault& r : kTlsTestServerFaults) {
        SCOPED_TRACE(r.name);
        // A reset can reach the client while Connect is still polling, so just this fault relaxes
        // the check there.
        fResetMayComeFirst = r.mode == TlsTestServer::Mode::Reset;
        TlsTestServer server({r.mode});
        TSSL* ssl = Connect(server);
        const auto start = std::chrono::steady_clock::now();
        const int32_t result = Until([&] { return TSSL_ConnectProgress(ssl); }, 3000);
        EXPECT_LT(result, 0);
        // Still asleep would mean that the limit ran out with the handshake under way, and not
        // that the client noticed the fault.
        EXPECT_NE(result, TOVA_E_IOSLEEP);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        char byte;
        // The read returns the very error that ended the handshake, so a caller that asks later
        // still learns the cause.
        EXPECT_EQ(TSSL_Read(ssl, &byte, 1), result) << "the failure stays";
        Close(ssl);
    }
    // The stalling server does accept the connection, so Connect is strict again.
    fResetMayComeFirst = false;
    // A server that never answers leaves the handshake under way; the caller's
    // time-out gives it up and nothing blocks meanwhile.
    TlsTestServer stall({TlsTestServer::Mode::Stall});
    TSSL* ssl = Connect(stall);
    const auto start = std::chrono::steady_clock::now();
    // The limit is expected to run out. The generous bound on the clock below would be broken by a
    // progress call that blocked on the silent server.
    EXPECT_EQ(Until([&] { return TSSL_ConnectProgress(ssl); }, 200), TOVA_E_IOSLEEP);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Closing in the middle of a handshake must work too, and TearDown checks that no socket is
    // left open.
    Close(ssl);
}

// A name walked whole (the certificate view's subject and issuer) or by
// its common names alone (the server-name check), each value with the
// string type it was written in.
TEST(CertificateNames, AWalkGivesEveryValueOrOnlyTheCommonNames)
{
    // Builds one attribute of a name, nested from the inside out, each layer headed by its length.
    // "JP" gives a pair of 9 bytes, 11 with the inner header and 13 with the outer. The lengths
    // are single bytes, so the texts must stay short.
    auto attribute = [](uint8_t type, uint8_t tag, const std::string& text) {
        std::string pair = std::string("\x06\x03\x55\x04", 4) + char(type) + char(tag) + char(text.size()) + text;
        pair = "\x30" + std::string(1, char(pair.size())) + pair;
        return "\x31" + std::string(1, char(pair.size())) + pair;
    };
    // The two common names are separated by another attribute, so a walk that stopped at the first
    // match or at the next different attribute would miss the second.
    const std::string rdns = attribute(6, 19, "JP") + attribute(10, 12, "Road Org") + attribute(3, 19, "a.test") +
                             attribute(11, 19, "Unit") + attribute(3, 12, "b.test");
    struct Row {
        const char* name;
        int32_t kind;
        std::vector<std::string> values;
        std::vector<int32_t> types;
    } rows[] = {
        {"every value", kCertDN_EveryValue, {"JP", "Road Org", "a.test", "Unit", "b.test"}, {19, 12, 19, 19, 12}},
        {"the common names", kCertDN_CommonName, {"a.test", "b.test"}, {19, 12}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A decoded certificate's name holds the contents of its SEQUENCE.
        TCertDN name{reinterpret_cast<const uint8_t*>(rdns.data()), int32_t(rdns.size()), 0, -1, 0};
        // Sets what the walk is to give; each peek after it moves on to the next value of that
        // kind.
        TCertDN_BeginPeekRDN(&name, r.kind);
        std::vector<std::string> values;
        std::vector<int32_t> types;
        const uint8_t* value = nullptr;
        // A negative length ends the walk. The bound of ten values comes first in the condition,
        // so a walk that failed to move on would end in a failed comparison and not in an endless
        // loop.
        for (int32_t length; values.size() < 10 && (length = TCertDN_PeekRDN(&name, &value)) >= 0;) {
            values.emplace_back(reinterpret_cast<const char*>(value), size_t(length));
            // The type belongs to the value just returned, so it is read before the next peek
            // replaces it.
            types.push_back(name.fStringType);
        }
        TCertDN_EndPeekRDN(&name);
        EXPECT_EQ(values, r.values);
        EXPECT_EQ(types, r.types);
    }
}

// The BREK08-2nd check of a server's name: the subject's common names in
// order, a wildcard matching only itself.
TEST(CertificateNames, TheOlderCheckTakesCommonNamesWithoutWildcards)
{
    // The same nesting as in the test above, with the attribute fixed to the common name and the
    // string type left open, because the check treats the types differently.
    auto common_name = [](uint8_t tag, const std::string& text) {
        std::string pair = std::string("\x06\x03\x55\x04\x03", 5) + char(tag) + char(text.size()) + text;
        pair = "\x30" + std::string(1, char(pair.size())) + pair;
        return "\x31" + std::string(1, char(pair.size())) + pair;
    };
    // The length is given because the bytes are data and not text: two bytes of outer header and
    // the 11 they announce make 13.
    const std::string country = std::string("\x31\x0B\x30\x09\x06\x03\x55\x04\x06\x13\x02JP", 13);
    struct Row {
        const char* name;
        std::string rdns;
        const char* host;
        // The longest common name accepted, -1 for no limit. With 8, the nine characters of
        // "long.test" end the walk, so the matching "a.test" behind it is not reached; with 6,
        // "a.test" just fits.
        int32_t max_length;
        // 0 when a common name matches, 2 when the walk ends without a match.
        int32_t result;
    } rows[] = {
        {"a wildcard stands for no label", common_name(19, "*.example.com"), "www.example.com", -1, 2},
        {"a wildcard matches itself", common_name(19, "*.example.com"), "*.example.com", -1, 0},
        {"letter case aside, printable", country + common_name(19, "WWW.Example.com"), "www.example.COM", -1, 0},
        {"letter case aside, type 12", common_name(12, "A.test"), "a.TEST", -1, 0},
        {"letter case counts, type 20", common_name(20, "A.test"), "a.test", -1, 2},
        {"bytes equal, type 20", common_name(20, "a.test"), "a.test", -1, 0},
        {"the second name", common_name(19, "b.test") + common_name(19, "a.test"), "a.test", -1, 0},
        {"a longer name", common_name(19, "a.test.x"), "a.test", -1, 2},
        {"an empty name ends the walk", common_name(19, "") + common_name(19, "a.test"), "a.test", -1, 2},
        {"a name over the limit ends it", common_name(19, "long.test") + common_name(19, "a.test"), "a.test", 8, 2},
        {"within the limit", common_name(19, "a.test"), "a.test", 6, 0},
        {"a limit of 0", common_name(19, "a.test"), "a.test", 0, 2},
        {"no common name", country, "JP", -1, 2},
    };
    for (const Row& r : rows) {
        // Only the subject is filled in, the one part of the certificate that this check needs
        // here.
        TCert cert{};
        cert.fSubject = TCertDN{reinterpret_cast<const uint8_t*>(r.rdns.data()), int32_t(r.rdns.size()), 0, -1, 0};
        EXPECT_EQ(TCert_CheckServerNameOlder(&cert, r.host, int32_t(strlen(r.host)), r.max_length), r.result)
            << r.name;
    }
}

// A class with the older handsets' flag checks the server's certificate by
// its common name, which names no address: a connection by address no
// longer verifies, one by name still does.
TEST_F(SSLTest, TheOlderNameCheckReplacesTheLibrarysOnTheHandshake)
{
    // One trusted server serves every row, so a failure can come only from the name.
    TlsTestServer server({TlsTestServer::Mode::Echo});
    ASSERT_EQ(SSL_AddTrustPaths(&fClass, server.CertFile().c_str(), nullptr), TOVA_E_OK);
    Confirmation confirm;
    // Refuses at once, so a name that does not match ends the handshake with an error instead of
    // leaving it waiting.
    confirm.fAnswer = 0;
    SSL_SetServerCertConfirmProc(&fClass, Confirmation::Proc, &confirm);
    // The address passes at first because the certificate lists it as an alternative name. With
    // the flag only the common name "localhost" counts, and it is matched without regard to letter
    // case or a closing dot.
    struct Row {
        bool older;
        const char* host;
        uint32_t bits;
    } rows[] = {{false, "127.0.0.1", 0}, {true, "127.0.0.1", TOVA_CERT_VERIFY_HOST}, {true, "LocalHost.", 0},
                {true, "other.invalid", TOVA_CERT_VERIFY_HOST}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.host) + (r.older ? " older" : " master"));
        SSL_SetFlag(&fClass, TOVA_SSL_CLASS_OLDER_NAMES, r.older ? tova_true : tova_false);
        // The first two rows use the same host and port. Without this the second could resume the
        // first one's session and skip the certificate check it is meant to show.
        SSL_ClearSessionCache(&fClass);
        confirm = Confirmation{};
        confirm.fAnswer = 0;
        TSSL* ssl = Connect(server, r.host);
        EXPECT_EQ(Until([&] { return TSSL_ConnectProgress(ssl); }),
                  r.bits ? int32_t(TOVA_E_SSL_CERT_REFUSED) : int32_t(TOVA_E_OK));
        // Compared for equality: the name is the only fault reported, and the chain itself still
        // verifies.
        EXPECT_EQ(confirm.fBits, r.bits);
        Close(ssl);
    }
    SSL_SetFlag(&fClass, TOVA_SSL_CLASS_OLDER_NAMES, tova_false);
}

// Covers the containers on their own, without a server: certificate lists and their serialised
// form, lists of client chains, system roots, and the registration of a store and of session
// procedures.
TEST_F(SSLTest, CertificateListsAndTheSessionStore)
{
    // Five bytes of well-formed DER that are no certificate: the list stores them as they are,
    // which keeps the sizes below easy to follow.
    static const uint8_t kDer[] = {0x30, 0x03, 0x02, 0x01, 0x01};
    // The number given is no upper limit: two certificates go into this list.
    TCertList* list = CertList_New(1);
    ASSERT_EQ(TCertList_AddDER(list, kDer, sizeof(kDer), TOVA_CERT_VERIFY_UNTRUSTED), TOVA_E_OK);
    ASSERT_EQ(TCertList_AddDER(list, kDer, sizeof(kDer), 0), TOVA_E_OK);
    // 4 bytes at the start, then 12 bytes and the certificate's own 5 for each entry: 4 + 2 * 17 =
    // 38.
    EXPECT_EQ(TCertList_SerializedSize(list), 4 + 2 * (12 + 5));
    EXPECT_EQ(TCertList_SerializedSize(nullptr), 0);
    TCertList* clone = TCertList_Clone(list);
    EXPECT_EQ(TCertList_VerificationResult(clone, 0), TOVA_CERT_VERIFY_UNTRUSTED);
    // A cut serialised form is refused.
    const tova_handle exported = TCertList_Export(list);
    {
        TovaLocked<uint8_t, tova_handle> bytes(exported);
        // The first length starts right after the 4 leading bytes. 200 is far more than the 38
        // bytes of the whole form.
        bytes[4] = 200;  // the first length runs past the end
    }
    TCertList* bad = CertList_New(1);
    EXPECT_FALSE(TCertList_ImportAll(bad, exported));
    // So is one whose first length is past any that 32 bits count (a cache
    // file is the kernel's to read, not to trust); the second certificate,
    // whole, is not taken for the first.
    for (const uint32_t length : {0x7FFFFFFFu, 0x7FFFFFF4u, 0xFFFFFFFFu}) {
        // The middle value is chosen for its sum: 0x7FFFFFF4 plus the entry's 12 bytes is
        // 0x80000000, one past the largest signed 32-bit number. A bounds check that added them in
        // 32 bits would go wrong there.
        SCOPED_TRACE(length);
        {
            TovaLocked<uint8_t, tova_handle> bytes(exported);
            // The lengths are stored with the lowest byte first, so all four bytes are written to
            // set the whole value.
            for (int i = 0; i < 4; ++i)
                bytes[4 + i] = uint8_t(length >> (8 * i));
        }
        TCertList* overlong = CertList_New(1);
        EXPECT_FALSE(TCertList_ImportAll(overlong, exported));
        // A failed import leaves the list empty, with no entry taken over before the fault was
        // found.
        EXPECT_EQ(TCertList_Length(overlong), 0);
        TCertList_Delete(overlong);
    }
    tova_std_handle_free(exported);
    for (TCertList* l : {list, clone, bad})
        TCertList_Delete(l);

    // A list of client chains: a copy keeps each chain's results and
    // certificates apart from the original; a full list refuses (and frees)
    // one more chain.
    TClientCertList* chains = ClientCertList_New();
    for (const uint32_t results : {0x4u, 0x10000000u}) {
        TCertList* chain = CertList_New(2);
        ASSERT_EQ(TCertList_AddDER(chain, kDer, sizeof(kDer), results), TOVA_E_OK);
        // The first chain gets two certificates and the second one, so a copy that mixed up the
        // chains would show in the lengths.
        if (results == 0x4u) {
            ASSERT_EQ(TCertList_AddDER(chain, kDer, sizeof(kDer), 0), TOVA_E_OK);
        }
        // The list takes the chain over, which is why it is not deleted here.
        ASSERT_EQ(TClientCertList_Add(chains, results, chain), TOVA_E_OK);
    }
    TClientCertList* copy = TClientCertList_Clone(chains);
    // The original goes before the copy is examined: a copy that still pointed into it would be
    // reading freed memory.
    TClientCertList_Delete(chains);
    ASSERT_EQ(TClientCertList_Length(copy), 2);
    EXPECT_EQ(TClientCertList_VerificationResults(copy, 0), 0x4u);
    EXPECT_EQ(TClientCertList_VerificationResults(copy, 1), 0x10000000u);
    EXPECT_EQ(TCertList_Length(TClientCertList_CertPath(copy, 0)), 2);
    EXPECT_EQ(TCertList_VerificationResult(TClientCertList_CertPath(copy, 1), 0), 0x10000000u);
    // An index past the end gives null and not a failure.
    EXPECT_EQ(TClientCertList_CertPath(copy, 2), nullptr);
    // The copy already holds two chains, so the count starts at 2 and ends with the list exactly
    // full.
    for (int32_t i = 2; i < kClientCertList_Capacity; ++i)
        ASSERT_EQ(TClientCertList_Add(copy, 0, CertList_New(2)), TOVA_E_OK);
    EXPECT_EQ(TClientCertList_Add(copy, 0, CertList_New(2)), TOVA_E_NOMEM);
    // The list is still full, yet the answer is not "no memory": a missing chain is refused for
    // itself.
    EXPECT_EQ(TClientCertList_Add(copy, 0, nullptr), TOVA_E_INVAL);
    TClientCertList_Delete(copy);

    // Roots named by their subject come from the system's trust store, where
    // it still holds them.
    static constexpr const char* kRoots[] = {
        "O=Entrust.net|CN=Entrust.net Certification Authority (2048)",
        "O=VeriSign, Inc.|OU=Class 3 Public Primary Certification Authority",  // withdrawn long ago
    };
    TCertList* roots = CertList_New(7);
    // Returns how many of the names were found. A name the system does not hold is passed over, so
    // this part depends on the trust store of the machine it runs on.
    EXPECT_EQ(SSL_AddSystemRoots(roots, kRoots, 2), 1);
    ASSERT_EQ(TCertList_Length(roots), 1);
    EXPECT_GT(roots->fCerts[0]->fDerLength, 1000);
    EXPECT_EQ(SSL_RegisterCertStore(&fClass, roots), TOVA_E_OK);
    TCertList_Delete(roots);
    // The class must not be left pointing at the list just deleted when TearDown finalizes it.
    fClass.fCertStore = nullptr;

    // These values are no real addresses; registration is only to see whether each of the three is
    // set, and no connection is made that could call them.
    void* procedures[3] = {reinterpret_cast<void*>(1), reinterpret_cast<void*>(2), nullptr};
    EXPECT_EQ(SSL_RegisterSessionDB(&fClass, procedures, 3), TOVA_E_INVAL);
    procedures[2] = reinterpret_cast<void*>(3);
    EXPECT_EQ(SSL_RegisterSessionDB(&fClass, procedures, 3), TOVA_E_OK);
}

}  // namespace

// Follows one connection through its handshake, an idle phase, waiting data and its own close,
// then looks at a close from the peer. The query says 1 only for a connection that is established,
// idle and not closed by either side.
TEST_F(SSLTest, TheLivenessQueryFollowsTheConnectionsCondition)
{
    // The liveness answer polled until it is not 1 any more (or time runs out).
    const auto aliveUntilDead = [](TSSL* ssl) {
        // What the peer sent needs time to arrive, so the answer is polled for about two seconds;
        // a result of 1 means that the connection stayed alive throughout.
        for (int i = 0; i < 2000; ++i) {
            if (TSSL_IsAlive(ssl) == 0) return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 1;
    };

    TlsTestServer echo({TlsTestServer::Mode::Echo});
    ASSERT_EQ(SSL_AddTrustPaths(&fClass, echo.CertFile().c_str(), nullptr), TOVA_E_OK);
    TSSL* ssl = Connect(echo);
    EXPECT_EQ(TSSL_IsAlive(ssl), 0) << "still in its handshake";
    ASSERT_EQ(Until([&] { return TSSL_ConnectProgress(ssl); }), TOVA_E_OK);
    EXPECT_EQ(TSSL_IsAlive(ssl), 1) << "idle, nothing to read";
    EXPECT_EQ(TSSL_IsAlive(ssl), 1) << "a query that finds nothing changes nothing";

    // A byte waiting from the peer: not idle any more, and the byte is kept.
    ASSERT_EQ(Until([&] { return TSSL_Write(ssl, "x", 1); }), 1);
    // The answer 0 is no verdict that the connection is broken: it turns to 0 because the echoed
    // byte is waiting.
    EXPECT_EQ(aliveUntilDead(ssl), 0);
    char byte = 0;
    EXPECT_EQ(Until([&] { return TSSL_Read(ssl, &byte, 1); }), 1);
    EXPECT_EQ(byte, 'x');
    // With the byte read the connection is idle again and the answer goes back to 1, so looking at
    // the waiting data did no harm.
    EXPECT_EQ(TSSL_IsAlive(ssl), 1);

    // The connection's own close notify.
    EXPECT_EQ(Until([&] { return TSSL_Write(ssl, nullptr, 0); }), TOVA_E_OK);
    EXPECT_TRUE(TSSL_StateFlags(ssl) & TOVA_SSL_STATE_CLOSE_NOTIFY_SENT);
    // After its own close-notify the connection counts as not alive, although the socket is still
    // open.
    EXPECT_EQ(TSSL_IsAlive(ssl), 0);
    Close(ssl);

    // The peer's close notify is read by the query and stays seen.
    TlsTestServer closing({TlsTestServer::Mode::CloseNotify});
    ASSERT_EQ(SSL_AddTrustPaths(&fClass, closing.CertFile().c_str(), nullptr), TOVA_E_OK);
    ssl = Connect(closing);
    ASSERT_EQ(Until([&] { return TSSL_ConnectProgress(ssl); }), TOVA_E_OK);
    // No read is made here: the query itself has to take the alert from the socket, as the state
    // flag below confirms.
    EXPECT_EQ(aliveUntilDead(ssl), 0);
    EXPECT_TRUE(TSSL_StateFlags(ssl) & TOVA_SSL_STATE_CLOSE_NOTIFY_RECEIVED);
    // Asked again with the alert already consumed, so the answer must come from the remembered
    // state.
    EXPECT_EQ(TSSL_IsAlive(ssl), 0);
    Close(ssl);

    // No connection at all is none alive, told as a failed check.
    TovaExpectAsserts asserts;
    // The query reports a null connection as a failed assertion. The object above is there to
    // catch it, so it has to exist before this call.
    EXPECT_EQ(TSSL_IsAlive(nullptr), 0);
    EXPECT_TRUE(asserts.Saw("connection"));
}
