// The SSL 2.0 client handshake against a scripted server: the client's
// messages byte for byte, the key material against values computed
// independently (MD5 of master key, digit, challenge and connection id), and
// the server's answers that end or hold the handshake.
#include "tova/libssl/ssl/tova_ssl_internal.h"

#include <gtest/gtest.h>

#include <string>

#include "tova/libssl/cert/tests/cert_fixtures.h"
#include "tova/libssl/ssl/tests/tova_ssl_fixture.h"

using namespace tova2;

namespace {

// Suite numbers as the preferences and the specs hold them. On the wire the same two ciphers are
// 3-byte kinds, 01 00 80 and 07 00 C0.
constexpr int32_t kRC4_128 = 3;
constexpr int32_t kDES3 = 6;

// Takes ints so that values such as 0x80 need no casts; each is cut to one byte, and zero bytes
// stay in the string.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += char(v);
    return s;
}
// Gives n bytes counting up from first: Counting(0x80, 16) is 80 to 8f. Since all bytes differ, a
// shifted or shortened copy shows in a comparison.
std::string Counting(int first, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += char(first + i);
    return s;
}
// Puts a message into a clear record with the 2-byte header, whose high bit marks that form and
// whose other 15 bits are the length: 31 bytes give 80 1f.
std::string Plain(const std::string& message)
{
    return Bytes({0x80 | int(message.size() >> 8), int(message.size() & 0xFF)}) + message;
}
std::string Be16(size_t n) { return Bytes({int(n >> 8), int(n & 0xFF)}); }

// A server hello that the client accepts as it stands; tests change one field to spoil it. The
// cipher kinds come in the opposite order to the client's, so that the suite chosen tells whose
// order counted. The connection id returns later in the key material and in CLIENT-FINISHED.
struct Hello {
    int fHit = 0;
    int fCertType = 1;
    int fVersion = 2;
    std::string fCert = std::string(reinterpret_cast<const char*>(cert_fixtures::kLeaf), sizeof cert_fixtures::kLeaf);
    std::string fSpecs = Bytes({7, 0, 0xC0, 1, 0, 0x80});
    std::string fId = Counting(0x80, 16);
};
// The three lengths are taken from the strings and precede all three bodies, so an emptied or
// overlong field still makes a well-formed record. What the client refuses is then the content and
// not the framing.
std::string ServerHello(const Hello& h)
{
    return Plain(Bytes({4, h.fHit, h.fCertType}) + Be16(size_t(h.fVersion)) + Be16(h.fCert.size()) +
                 Be16(h.fSpecs.size()) + Be16(h.fId.size()) + h.fCert + h.fSpecs + h.fId);
}

int32_t AcceptLater(TSSL*, uint32_t, TCertList*, void*) { return 1; }

// Runs the client on scripted socket 0 and plays the server by hand. Clear server messages go in
// through Feed; RunToServerVerify then brings the client to state 41 and builds fServer, a second
// connection on socket 1 with the client's keys exchanged. From there ServerSends seals messages
// for the client and ServerOpens reads what it sent. Both advance fServer's sequence numbers, so
// sealed records must be sent and opened in their true order, once each.
class SSL2HandshakeTest : public SSLConnectionTest {
protected:
    void SetUp() override
    {
        SSLConnectionTest::SetUp();
        TSSLCipherSuitePref pref{};
        pref.fSSL2Count = 2;
        pref.fSSL2[0] = kRC4_128;
        pref.fSSL2[1] = kDES3;
        SSL_SetCipherSuitePref(&fClass, &pref);
        SSL_SetServerCertConfirmProc(&fClass, AcceptLater, nullptr);
        fClient = SSL_New(&fClass, TOVA_SSL_FLAG_SSL2, "old.example", 443);
        ASSERT_NE(fClient, nullptr);
        TSSL_SetFd(fClient, 0);
    }
    // Steps until the state is reached or a step ends the run; the host
    // accepts the server's certificate when asked.
    int32_t RunTo(int32_t state)
    {
        int32_t code = TOVA_E_WOULDBLOCK;
        for (int i = 0; i < 60 && code == TOVA_E_WOULDBLOCK && fClient->fState != state; ++i) {
            // AcceptLater has postponed the answer, and without one the client would stay where it
            // is. All problems found are accepted, since the fixture certificate is not what these
            // tests are about.
            if (fClient->fStateFlag & TOVA_SSL_ST_FLAG_WAIT_FOR_DIALOG)
                TSSL_ServerCertConfirm(fClient, fClient->fProblems, 1);
            code = TSSL_ConnectProgress(fClient);
        }
        return code;
    }
    // A fresh connection on fresh sockets.
    void Restart()
    {
        TSSL_Delete(fClient);
        for (SSLScriptedSocket& s : gSSLSockets)
            s = SSLScriptedSocket{};
        fClient = SSL_New(&fClass, TOVA_SSL_FLAG_SSL2, "old.example", 443);
        TSSL_SetFd(fClient, 0);
    }
    std::string TakeSent()
    {
        std::string out = gSSLSockets[0].fOut;
        // Cleared so that the next call returns just what was sent since.
        gSSLSockets[0].fOut.clear();
        return out;
    }
    // The server's side with the client's keys turned round.
    void MakeServer()
    {
        fServer = SSL_New(&fClass, TOVA_SSL_FLAG_SSL2, "peer.example", 443);
        TSSL_SetFd(fServer, 1);
        fServer->fVersion = {2, 0};
        fServer->fPendingWriteSpec = fClient->fReadSpec;
        fServer->fPendingReadSpec = fClient->fWriteSpec;
        TSSLLockedBuffers locked(fServer);
        ASSERT_EQ(iTSSL_ActivateCipher(fServer, tova_true), 0);
        ASSERT_EQ(iTSSL_ActivateCipher(fServer, tova_false), 0);
        fServer->fWriteSequence = fClient->fReadSequence;
        // The sequence number goes into a record's MAC, so it must be that of the record to be
        // opened. The client has already counted CLIENT-FINISHED: after hello, master key and
        // finished it stands at 3, and the server must open the last as number 2.
        fServer->fReadSequence = fClient->fWriteSequence - 1;  // the CLIENT-FINISHED comes next
    }
    // A message of the server's, sealed, onto the client's socket.
    void ServerSends(const std::string& message)
    {
        {
            TSSLLockedBuffers locked(fServer);
            // Sealing advances the server's write sequence, so messages must reach the client in
            // the order of these calls.
            ASSERT_GT(iTSSL2_Write(fServer, reinterpret_cast<const uint8_t*>(message.data()), int32_t(message.size())),
                      0);
        }
        Feed(gSSLSockets[1].fOut);
        // Emptied after feeding, or the next call would feed this record again.
        gSSLSockets[1].fOut.clear();
    }
    // The client's sent record as the server opens it.
    std::string ServerOpens(const std::string& record)
    {
        gSSLSockets[1].fIn = record;
        gSSLSockets[1].fRead = 0;
        TSSLLockedBuffers locked(fServer);
        const int32_t c = iTSSL2_RecvRecord(fServer);
        if (c != 0)
            return "(bad record " + std::to_string(c) + " " + std::to_string(fServer->fReadSequence) + ")";
        return std::string(reinterpret_cast<const char*>(fServer->fReadBuf.fPtr + fServer->fReadBuf.fOffset),
                           size_t(fServer->fReadBuf.fLength));
    }
    // A full handshake up to the client's waiting for SERVER-VERIFY.
    void RunToServerVerify()
    {
        ASSERT_EQ(RunTo(41), TOVA_E_WOULDBLOCK);
        ASSERT_EQ(fClient->fState, 41);
        fSent = TakeSent();
        MakeServer();
        // The CLIENT-FINISHED is the last record the client sent: the records
        // are walked by their headers' lengths, not told by their bytes (a
        // sealed record's first byte of cipher text can look like a clear
        // message's type).
        size_t at = 0, last = fSent.size();
        while (at + 2 <= fSent.size()) {
            const size_t b0 = uint8_t(fSent[at]), b1 = uint8_t(fSent[at + 1]);
            // With the high bit set the header has 2 bytes and a 15-bit length; without it there
            // are 3 bytes, with 14 bits of length and a padding count. The master key record
            // starts with 80 52, so the walk moves on by 2 + 82 = 84 bytes.
            const bool two = (b0 & 0x80) != 0;
            // Remembered before moving on, so that after the loop it is the start of the last
            // record. If nothing was sent it stays at the size, which gives "(no record)" below.
            last = at;
            at += (two ? 2 : 3) + ((b0 & (two ? 0x7F : 0x3F)) << 8 | b1);
        }
        fFinished = last < fSent.size() ? ServerOpens(fSent.substr(last)) : "(no record)";
    }
    // The client's 16 random bytes, which a server has to send back in SERVER-VERIFY.
    std::string Challenge() const
    {
        return std::string(reinterpret_cast<const char*>(fClient->fClientRandom), 16);
    }

    TSSL* fClient = nullptr;
    TSSL* fServer = nullptr;
    std::string fSent;
    std::string fFinished;  // the client's CLIENT-FINISHED as the server read it
};

TEST_F(SSL2HandshakeTest, AFullHandshakeSendsItsMessagesAndEndsWithTheNewSession)
{
    ASSERT_EQ(RunTo(34), TOVA_E_WOULDBLOCK);
    // The record length 31 is 9 bytes of type, version and lengths, two cipher kinds of 3 bytes
    // and the 16-byte challenge. The session id length is 0 because nothing is cached for this
    // host.
    EXPECT_EQ(Hex(TakeSent()),
              Hex(Bytes({0x80, 31, 1, 0, 2, 0, 6, 0, 0, 0, 16, 1, 0, 0x80, 7, 0, 0xC0}) + Challenge()));

    Feed(ServerHello(Hello{}));
    RunToServerVerify();
    // The server's order chooses: 3DES, with a 24-byte key all secret and an 8-byte key argument.
    EXPECT_EQ(fClient->fWriteSpec.fSuite, kDES3);
    // The CLIENT-MASTER-KEY record: 2 bytes of header, 10 of type, cipher kind and lengths, 64 of
    // encrypted key and 8 of key argument. Header and length fields fill the first 12 bytes, so
    // the key argument starts at 12 + 64 = 76. It is sent in clear and serves as the IV in both
    // directions.
    const std::string mkey = fSent.substr(0, 2 + 10 + 64 + 8);
    ASSERT_EQ(Hex(mkey.substr(0, 12)), Hex(Bytes({0x80, 82, 2, 7, 0, 0xC0, 0, 0, 0, 64, 0, 8})));
    EXPECT_EQ(Hex(mkey.substr(76)), Hex(fClient->fWriteSpec.fIV, 8));
    EXPECT_EQ(Hex(fClient->fReadSpec.fIV, 8), Hex(fClient->fWriteSpec.fIV, 8));
    TRSAPrivateKey key;
    TRSAKey_Initialize(&key, 0);
    ASSERT_TRUE(TRSAPrivateKey_Decode(&key, cert_fixtures::kLeafKey, sizeof cert_fixtures::kLeafKey));
    uint8_t block[64];
    // Opens the encrypted key without removing its padding, so the PKCS #1 block itself can be
    // checked: 00 02, nonzero filling, a 00 at 64 - 25 = 39, then the 24 key bytes.
    ASSERT_EQ(iTRSAPrivateKey_Raw(&key, reinterpret_cast<const uint8_t*>(mkey.data()) + 12, 64, block), 0);
    TRSAKey_Tidy(&key);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[1], 2);
    EXPECT_EQ(block[64 - 25], 0);
    EXPECT_EQ(fClient->fMasterKeyLength, 24);
    EXPECT_EQ(Hex(block + 64 - 24, 24), Hex(fClient->fMasterKey, 24));

    EXPECT_EQ(Hex(fFinished), Hex(Bytes({3}) + Counting(0x80, 16)));
    // Sequence numbers count on from the hellos: hello, master key, finished.
    EXPECT_EQ(fClient->fWriteSequence, 3u);

    // Both answers wait on the socket before TSSL_Connect runs, so that a single call can take the
    // handshake to its end.
    ServerSends(Bytes({5}) + Challenge());
    ServerSends(Bytes({6}) + Counting(0x20, 16));
    EXPECT_EQ(TSSL_Connect(fClient), 0);
    EXPECT_EQ(fClient->fState, TOVA_SSL_ST_DORMANT);
    // The session id comes from SERVER-FINISHED, 20 to 2f, and isn't the connection id 80 to 8f of
    // the hello.
    EXPECT_EQ(Hex(fClient->fSessionId, fClient->fSessionIdLength), Hex(Counting(0x20, 16)));

    // Data goes both ways under the keys.
    ServerSends("hello");
    // Zero-filled, so the 5 bytes read end in a NUL for the string comparison.
    char text[8] = {};
    EXPECT_EQ(TSSL_Read(fClient, text, 8), 5);
    EXPECT_STREQ(text, "hello");
}

TEST_F(SSL2HandshakeTest, KeyMaterialMatchesTheIndependentComputation)
{
    // MD5 gives 16 bytes at a time, and both keys are cut from one run of digests, read key first.
    // RC4 needs 2 * 16 = 32 bytes or two digests, DES 2 * 8 = 16 or one, 3DES 2 * 24 = 48 or
    // three. The 3DES case thus has a digest split between the two keys.
    struct Case {
        int32_t fSuite;
        const char* fMaterial;  // client read key, then client write key
    } const cases[] = {
        {kRC4_128, "5440b80f06b07fde956d752252f14628cd261bb6ebf233471a00c765d17ee82a"},
        {5, "e0bb23931be1fc86a9aada7f2e1b2cd0"},  // DES-56
        {kDES3, "637c7ba4bc8a7f268122abff9b450baca3f598dc601a174191ba6425d249bbed61efeb54c169a2bff27a1381d0e9b0c7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fSuite);
        const int32_t n = TSSLCipherSuite_Bulk(c.fSuite)->fKeyLength;
        fClient->fPendingReadSpec.fSuite = fClient->fPendingWriteSpec.fSuite = c.fSuite;
        // The inputs are fixed: master key bytes from 0, challenge 40 to 4f, connection id 80 to
        // 8f. The expected strings hold for these values alone.
        fClient->fMasterKeyLength = n;
        for (int i = 0; i < n; ++i)
            fClient->fMasterKey[i] = uint8_t(i);
        fClient->fClientRandomLength = 16;
        fClient->fServerRandomLength = 16;
        for (int i = 0; i < 16; ++i) {
            fClient->fClientRandom[i] = uint8_t(0x40 + i);
            fClient->fServerRandom[i] = uint8_t(0x80 + i);
        }
        ASSERT_EQ(iTSSL2_GenerateKey(fClient), 0);
        EXPECT_EQ(Hex(fClient->fPendingReadSpec.fKey, n) + Hex(fClient->fPendingWriteSpec.fKey, n), c.fMaterial);
    }
}

TEST_F(SSL2HandshakeTest, ServerHellosThatEndTheHandshake)
{
    struct Case {
        const char* fWhat;
        Hello fHello;
        int32_t fResult;
        std::string fSent;  // the ERROR message sent back
    };
    Hello long_id;
    // One byte more than the 32 that a later test shows to be taken.
    long_id.fId = Counting(0, 33);
    Hello foreign;
    // Two kinds the client didn't offer. This gives the result for no common cipher, while an
    // empty list counts as malformed; the ERROR message is the same for both.
    foreign.fSpecs = Bytes({2, 0, 0x80, 4, 0, 0x80});
    Hello no_specs;
    no_specs.fSpecs.clear();
    Hello type2;
    type2.fCertType = 2;
    Hello v3;
    v3.fVersion = 0x300;
    Hello no_cert;
    no_cert.fCert.clear();
    Hello unoffered_hit;  // no session was offered: nothing to resume
    unoffered_hit.fHit = 1;
    const Case cases[] = {
        {"connection id of 33", long_id, TOVA_E_SSL_MALFORMED, ""},
        {"no common cipher", foreign, TOVA_E_SSL_NO_CIPHER, Plain(Bytes({0, 0, 1}))},
        {"no cipher kinds", no_specs, TOVA_E_SSL_MALFORMED, Plain(Bytes({0, 0, 1}))},
        {"certificate type 2", type2, TOVA_E_SSL_MALFORMED, Plain(Bytes({0, 0, 6}))},
        {"version 3.0", v3, TOVA_E_SSL_MALFORMED, ""},
        {"no certificate", no_cert, TOVA_E_SSL_MALFORMED, ""},
        {"a hit without a session", unoffered_hit, TOVA_E_SSL_MALFORMED, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        Restart();
        ASSERT_EQ(RunTo(34), TOVA_E_WOULDBLOCK);
        // Drops the hello, so that what is compared below is the client's reaction alone.
        TakeSent();
        Feed(ServerHello(c.fHello));
        EXPECT_EQ(TSSL_Connect(fClient), c.fResult);
        EXPECT_EQ(Hex(TakeSent()), Hex(c.fSent));
    }
}

TEST_F(SSL2HandshakeTest, FirstAnswersOtherThanAServerHelloEndTheHandshake)
{
    // An ERROR message is a 0 byte and a 2-byte code. It is recorded as a received (0), fatal (2)
    // alert, with -1 for the description when the code is cut off. A message of another type is
    // malformed and records no alert.
    struct Case {
        std::string fAnswer;
        int32_t fResult;
        TSSLAlertRecord fAlert;
    } const cases[] = {
        {Plain(Bytes({0, 0, 1})), TOVA_E_SSL_ALERT, {0, 2, 1}},
        {Plain(Bytes({5, 0, 0})), TOVA_E_SSL_MALFORMED, {0, 0, -1}},
        {Plain(Bytes({0})), TOVA_E_SSL_ALERT, {0, 2, -1}},  // an ERROR without its code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.fAnswer));
        Restart();
        Feed(c.fAnswer);
        EXPECT_EQ(TSSL_Connect(fClient), c.fResult);
        EXPECT_EQ(fClient->fAlert.fDirection, c.fAlert.fDirection);
        EXPECT_EQ(fClient->fAlert.fLevel, c.fAlert.fLevel);
        EXPECT_EQ(fClient->fAlert.fDescription, c.fAlert.fDescription);
    }
}

TEST_F(SSL2HandshakeTest, AnSSL20AnswerToAnSSL20FormHelloGoesOnInSSL20)
{
    TSSL_Delete(fClient);
    // Allowing SSL 2.0 beside 3.0 makes the client send the SSL 2.0 form of the hello, to which a
    // server of either version can answer. This answer is 2.0, so the version and the alert
    // procedure have to change over in mid-handshake.
    fClient = SSL_New(&fClass, TOVA_SSL_FLAG_SSL2 | TOVA_SSL_FLAG_SSL3, "old.example", 443);
    TSSL_SetFd(fClient, 0);
    Feed(ServerHello(Hello{}));
    EXPECT_EQ(RunTo(38), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(fClient->fState, 38);
    EXPECT_EQ(fClient->fVersion.fMajor, 2);
    EXPECT_EQ(fClient->fAlertProc, &iTSSL2_Alert);
    EXPECT_EQ(fClient->fWriteSequence, 2u);  // the SSL 2.0-form hello and the master key
}

// The upper bound of the connection id; 33 bytes are refused above.
TEST_F(SSL2HandshakeTest, AConnectionIdOf32IsTaken)
{
    ASSERT_EQ(RunTo(34), TOVA_E_WOULDBLOCK);
    Hello h;
    h.fId = Counting(0, 32);
    Feed(ServerHello(h));
    EXPECT_EQ(RunTo(37), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(fClient->fServerRandomLength, 32);
}

TEST_F(SSL2HandshakeTest, AWrongChallengeInServerVerifyEndsTheHandshake)
{
    ASSERT_EQ(RunTo(34), TOVA_E_WOULDBLOCK);
    Feed(ServerHello(Hello{}));
    RunToServerVerify();
    std::string wrong = Challenge();
    // Just the lowest bit of the last byte differs, so the comparison must cover all 16 bytes. The
    // record is still sealed correctly, and the failure comes from the content.
    wrong[15] = char(wrong[15] ^ 1);
    ServerSends(Bytes({5}) + wrong);
    EXPECT_EQ(TSSL_Connect(fClient), TOVA_E_SSL_MALFORMED);
}

TEST_F(SSL2HandshakeTest, ACertificateRequestWithoutAChainGetsAWarningAndWaits)
{
    ASSERT_EQ(RunTo(34), TOVA_E_WOULDBLOCK);
    Feed(ServerHello(Hello{}));
    RunToServerVerify();
    ServerSends(Bytes({5}) + Challenge());
    // Type 7, authentication type 1 and a 16-byte challenge. The client has no certificate, so it
    // keeps the challenge, answers with error 2 and goes on waiting for SERVER-FINISHED.
    ServerSends(Bytes({7, 1}) + Counting(0x10, 16));
    EXPECT_EQ(RunTo(45), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(fClient->fState, 45);
    EXPECT_EQ(fClient->fTimerEvent, 3);
    EXPECT_TRUE(fClient->fStateFlag & TOVA_SSL_ST_FLAG_CERT_REQUESTED);
    EXPECT_EQ(Hex(fClient->fCertChallenge, fClient->fCertChallengeLength), Hex(Counting(0x10, 16)));
    const std::string warn = TakeSent();
    EXPECT_EQ(Hex(ServerOpens(warn)), Hex(Bytes({0, 0, 2})));
    // The server's BAD-CERTIFICATE here is a warning; its SERVER-FINISHED ends the handshake.
    ServerSends(Bytes({0, 0, 4}));
    EXPECT_EQ(TSSL_ConnectProgress(fClient), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(fClient->fAlert.fLevel, 1);
    EXPECT_EQ(fClient->fAlert.fDescription, 4);
    // An 8-byte session id: the length is taken from the message and needn't be 16.
    ServerSends(Bytes({6}) + Counting(0x20, 8));
    EXPECT_EQ(TSSL_Connect(fClient), 0);
    EXPECT_EQ(fClient->fSessionIdLength, 8);
}

TEST_F(SSL2HandshakeTest, MalformedCertificateRequestsEndTheHandshake)
{
    // The requests are a type byte with nothing after it, a challenge of 33 bytes, and an
    // authentication type other than 1.
    struct Case {
        std::string fRequest;
        std::string fSent;  // the ERROR message sent back
    } const cases[] = {
        {Bytes({7}), ""},
        {Bytes({7, 1}) + Counting(0, 33), ""},
        {Bytes({7, 2}) + Counting(0, 16), Bytes({0, 0, 6})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.fRequest));
        Restart();
        ASSERT_EQ(RunTo(34), TOVA_E_WOULDBLOCK);
        Feed(ServerHello(Hello{}));
        RunToServerVerify();
        ServerSends(Bytes({5}) + Challenge());
        ServerSends(c.fRequest);
        EXPECT_EQ(RunTo(TOVA_SSL_ST_DONE), TOVA_E_SSL_MALFORMED);
        const std::string sent = TakeSent();
        // The keys are active by now, so an ERROR arrives sealed and must be opened before it can
        // be compared.
        EXPECT_EQ(Hex(sent.empty() ? sent : ServerOpens(sent)), Hex(c.fSent));
        // RunToServerVerify makes a new server in the next round, and Restart doesn't delete the
        // old one.
        TSSL_Delete(fServer);
    }
}

TEST_F(SSL2HandshakeTest, ServerErrorsEndTheHandshake)
{
    ASSERT_EQ(RunTo(34), TOVA_E_WOULDBLOCK);
    Feed(ServerHello(Hello{}));
    RunToServerVerify();
    ServerSends(Bytes({5}) + Challenge());
    ServerSends(Bytes({0, 0, 4}));  // no certificate was asked for: fatal
    EXPECT_EQ(RunTo(TOVA_SSL_ST_DONE), TOVA_E_SSL_ALERT);
    EXPECT_EQ(fClient->fAlert.fDirection, 0);
    EXPECT_EQ(fClient->fAlert.fLevel, 2);
}

TEST_F(SSL2HandshakeTest, AResumedSessionSkipsTheCertificateAndTheMasterKey)
{
    // Fills in by hand what a cached session would supply: the id, the master key and the suite
    // for both directions. Suite and key must agree, as RC4 uses 16 key bytes.
    fClient->fSessionIdLength = 16;
    std::memcpy(fClient->fSessionId, Counting(0x20, 16).data(), 16);
    fClient->fMasterKeyLength = 16;
    std::memcpy(fClient->fMasterKey, Counting(0x60, 16).data(), 16);
    fClient->fPendingReadSpec.fSuite = fClient->fPendingWriteSpec.fSuite = kRC4_128;
    ASSERT_EQ(RunTo(34), TOVA_E_WOULDBLOCK);
    const std::string hello = TakeSent();
    // Now 47 bytes: the 31 of a hello without a session and the 16-byte id. The id follows 11
    // bytes of header and fields and 6 of cipher kinds, hence the offset 17.
    EXPECT_EQ(Hex(hello.substr(0, 11)), Hex(Bytes({0x80, 47, 1, 0, 2, 0, 6, 0, 16, 0, 16})));
    EXPECT_EQ(Hex(hello.substr(17, 16)), Hex(Counting(0x20, 16)));
    Hello h;
    h.fHit = 1;
    // A hit carries neither certificate nor cipher kinds, since both are known from the session.
    // The connection id is still new, so the keys differ from those of the earlier connection.
    h.fCert.clear();
    h.fSpecs.clear();
    Feed(ServerHello(h));
    RunToServerVerify();
    EXPECT_TRUE(fClient->fFlag & TOVA_SSL_FLAG_RESUMING);
    EXPECT_EQ(fClient->fServerCertList, nullptr);
    // The first record after the hello is CLIENT-FINISHED under the cached key.
    EXPECT_EQ(Hex(fFinished), Hex(Bytes({3}) + Counting(0x80, 16)));
    EXPECT_EQ(Hex(fClient->fMasterKey, 16), Hex(Counting(0x60, 16)));
}

}  // namespace

namespace {

TEST_F(SSL2HandshakeTest, ARequestedCertificateIsSentWithItsSignedResponse)
{
    // The certificate and its key go into the class's certificate base through a view of the
    // test's own, closed before the handshake starts, so the client has to find them there by
    // itself.
    TCertBaseView view;
    TCertBaseView_Initialize(&view, &fClass.fCertBase);
    ASSERT_EQ(TCertBaseView_Open(&view, TOVA_CERTDB_ACCESS_READ | TOVA_CERTDB_ACCESS_WRITE), 0);
    const TCertImportInfo info{TOVA_CERT_STORE_TYPE_RAM, TOVA_CERT_KIND_CLIENT, TOVA_CERT_FLAG_PRIVATE_KEY,
                               "me", cert_fixtures::kLeaf, int32_t(sizeof cert_fixtures::kLeaf),
                               cert_fixtures::kLeafKey, int32_t(sizeof cert_fixtures::kLeafKey)};
    int32_t id = -1, store = -1, existing = -1;
    ASSERT_EQ(TCertBaseView_Import(&view, &info, tova_true, &id, &store, &existing), 0);
    TCertBaseView_Close(&view);
    // The option under which a client certificate is sent in SSL 2.0.
    fClient->fFlag |= TOVA_SSL_FLAG_CLIENT_CERT_SSL2;

    ASSERT_EQ(RunTo(34), TOVA_E_WOULDBLOCK);
    Feed(ServerHello(Hello{}));
    RunToServerVerify();
    ServerSends(Bytes({5}) + Challenge());
    ServerSends(Bytes({7, 1}) + Counting(0x10, 16));
    EXPECT_EQ(RunTo(45), TOVA_E_WOULDBLOCK);
    const std::string m = ServerOpens(TakeSent());
    const std::string der(reinterpret_cast<const char*>(cert_fixtures::kLeaf), sizeof cert_fixtures::kLeaf);
    // 6 bytes of type, certificate type and two lengths, then the certificate, then the response,
    // which is as long as the 512-bit key: 64 bytes.
    ASSERT_EQ(m.size(), 6 + der.size() + 64);
    EXPECT_EQ(Hex(m.substr(0, 6)), Hex(Bytes({8, 1}) + Be16(der.size()) + Be16(64)));
    EXPECT_EQ(m.substr(6, der.size()), der);

    // The response opens to the DigestInfo of MD5(read key, write key, challenge, server certificate).
    TCert* cert = nullptr;
    // The public key is used between this call and TCertList_EndDecode, which gives the decoded
    // certificate back. The server's certificate serves to check the client's signature because
    // both are the same fixture.
    ASSERT_EQ(TCertList_BeginDecode(fClient->fServerCertList, 0, &cert), 0);
    uint8_t block[64];
    ASSERT_EQ(iTRSAPublicKey_Raw(&cert->fPublicKey, reinterpret_cast<const uint8_t*>(m.data()) + 6 + der.size(), 64,
                                 block),
              0);
    TCertList_EndDecode(fClient->fServerCertList, cert);
    // The order matters: client read key, client write key, the server's certificate challenge,
    // the server's certificate. Both keys have 24 bytes because 3DES was chosen. The der at the
    // end stands for the server's certificate, which equals the client's here.
    const std::string signed_part =
        std::string(reinterpret_cast<const char*>(fClient->fReadSpec.fKey), 24) +
        std::string(reinterpret_cast<const char*>(fClient->fWriteSpec.fKey), 24) + Counting(0x10, 16) + der;
    uint8_t digest[16];
    TMD md;
    ASSERT_TRUE(TMD_Initialize(&md, TOVA_CRYPT_MD_ALGO_MD5));
    TMD_BeginCtx(&md);
    TMD_UpdateCtx(&md, reinterpret_cast<const uint8_t*>(signed_part.data()), uint32_t(signed_part.size()));
    TMD_EndCtx(&md, digest);
    TMD_Finalize(&md);
    EXPECT_EQ(Hex(block, 2), "0001");
    // A PKCS #1 signature block starts with 00 01 and ends with the DigestInfo: 18 bytes that name
    // MD5, then the 16 of the digest, 34 in all.
    EXPECT_EQ(Hex(block + 64 - 34, 34), "3020300c06082a864886f70d020505000410" + Hex(digest, 16));

    ServerSends(Bytes({6}) + Counting(0x20, 16));
    EXPECT_EQ(TSSL_Connect(fClient), 0);
}

TEST_F(SSL2HandshakeTest, AllocationFailuresInTheServerHelloLeaveNothingBehind)
{
    Tova2FailEachAllocation(
        [&] {
            // A failed attempt stops at any point and may leave bytes in either socket, so both
            // start empty every time.
            for (SSLScriptedSocket& s : gSSLSockets)
                s = SSLScriptedSocket{};
            TSSL* ssl = SSL_New(&fClass, TOVA_SSL_FLAG_SSL2, "other.example", 443);
            if (!ssl)
                return false;
            TSSL_SetFd(ssl, 0);
            // RunTo works on fClient, so the new connection takes its place for the run and is
            // swapped back before the delete. There must be no early return in between, or the
            // fixture would be left with the wrong connection.
            std::swap(ssl, fClient);
            int32_t code = RunTo(34);
            // The server hello is fed only if the client got as far as waiting for it; after a
            // failed first half the attempt goes straight to the cleanup.
            if (code == TOVA_E_WOULDBLOCK) {
                Feed(ServerHello(Hello{}));
                code = RunTo(41);
            }
            // Read before the swap back, while fClient is still the connection under test. It
            // tells the helper whether this attempt got through.
            const bool reached = fClient->fState == 41;
            std::swap(ssl, fClient);
            TSSL_Delete(ssl);
            return reached;
        },
        [] {});
}

}  // namespace
