// The SSL 3.0/TLS 1.0 handshake against a scripted server: the Finished
// values against values computed independently, and the refusals of the
// first answers.
#include "tova/libssl/ssl/tova_ssl_internal.h"

#include <gtest/gtest.h>

#include <string>

#include "tova/libssl/cert/tests/cert_fixtures.h"
#include "tova/libssl/ssl/tests/tova_ssl_fixture.h"

using namespace tova2;

namespace {

// Server messages are built as raw bytes: a body is wrapped by Message, then by Record, and queued
// on socket 0. Tests then step TSSL_ConnectProgress, either from the start through Run or from a
// state number set by hand.
class SSLHandshakeTest : public SSLConnectionTest {
protected:
    static std::string Message(int type, const std::string& body)
    {
        // The handshake header is the type and a 24-bit big-endian length, so Message(11, "")
        // gives 0b 00 00 00.
        return std::string{char(type), char(body.size() >> 16), char(body.size() >> 8), char(body.size())} + body;
    }
    static std::string Record(int type, int minor, const std::string& body)
    {
        // The record length has 16 bits and the body is never split, so it must stay below 65536
        // bytes.
        return std::string{char(type), 3, char(minor), char(body.size() >> 8), char(body.size())} + body;
    }
    // A ServerHello of the version with the id length and the suite code.
    static std::string ServerHello(int minor, int id_length, int suite)
    {
        // With a 32-byte id the body is 2 + 32 + 1 + 32 + 3 = 70 bytes: version, random, id
        // length, id, then suite and null compression. An id_length of 33 still gives a
        // well-formed message, which isolates the length check.
        std::string body = {3, char(minor)};
        body += std::string(32, 'r');
        body += char(id_length);
        body += std::string(size_t(id_length), 'i');
        body += std::string{0, char(suite), 0};
        return Record(22, minor, Message(2, body));
    }
    // Runs the connection up to the answer and past it.
    int32_t Run(uint32_t flags, const std::string& answer, int32_t read_result = TOVA_E_WOULDBLOCK)
    {
        // This connection shares socket 0 with fSSL, which works because fSSL is not stepped in
        // the tests that call Run.
        fHello = SSL_New(&fClass, flags, "server.example", 443);
        TSSL_SetFd(fHello, 0);
        // The answer is queued before the hello goes out, so it is already waiting at the first
        // read.
        Feed(answer);
        gSSLSockets[0].fReadResult = read_result;
        int32_t code = TOVA_E_WOULDBLOCK;
        // TOVA_E_WOULDBLOCK is also returned after a step that made progress, so it does not end
        // the loop. State 8, reached once a ServerHello is accepted, does, and the limit of 12
        // steps stops a handshake that waits for more input.
        for (int i = 0; i < 12 && code == TOVA_E_WOULDBLOCK && fHello->fState != 8; ++i)
            code = TSSL_ConnectProgress(fHello);
        return code;
    }
    TSSL* fHello = nullptr;
};

TEST_F(SSLHandshakeTest, FinishedValuesMatchTheIndependentComputation)
{
    struct Case {
        int32_t fMinor;
        // The first four bytes are the message header: type 20 with 12 bytes of verify data for
        // TLS 1.0, or 36 bytes for SSL 3.0, an MD5 value followed by a SHA-1 value.
        const char* fMessage;
    } cases[] = {
        {1, "1400000c6bf454411d157f4a61df36b1"},
        {0, "14000024bf5904e06d751ba43b9870e17182894e3593b4736bf86df4dc470eba9205c2d22f2fd105"},
    };
    for (const Case& c : cases) {
        SetUp();
        fSSL->fVersion = {3, uint16_t(c.fMinor)};
        for (int i = 0; i < 48; ++i)
            fSSL->fMasterSecret[i] = uint8_t(i);
        // Three known bytes stand in for the handshake transcript, and both digests must see the
        // same ones.
        for (TMD* md : {&fSSL->fHandshakeMD5, &fSSL->fHandshakeSHA1})
            TMD_UpdateCtx(md, reinterpret_cast<const uint8_t*>("abc"), 3);
        fSSL->fState = 25;
        // One step from state 25 builds the message and leaves it in the write buffer, where it
        // can be compared before state 26 is run.
        ASSERT_EQ(TSSL_ConnectProgress(fSSL), TOVA_E_WOULDBLOCK);
        EXPECT_EQ(fSSL->fState, 26);
        {
            // The inner block ends the lock before TearDown finalizes the class.
            TSSLLockedBuffers locked(fSSL);
            EXPECT_EQ(Hex(fSSL->fWriteBuf.fPtr + fSSL->fWriteBuf.fOffset, fSSL->fWriteBuf.fLength), c.fMessage);
        }
        TearDown();
    }
    // The loop tore down its last connection, and the test framework calls TearDown once more
    // after the body, so it needs a live class again.
    SetUp();
}

TEST_F(SSLHandshakeTest, TheClientHelloOffersThePreferences)
{
    EXPECT_EQ(Run(TOVA_SSL_FLAG_TLS1, ""), TOVA_E_WOULDBLOCK);
    const std::string& hello = gSSLSockets[0].fOut;
    ASSERT_GT(hello.size(), 50u);
    // The low length bytes at 4 and 8 are copied from the output itself. Only the zero high bytes
    // are checked, which means the hello must stay under 256 bytes.
    EXPECT_EQ(Hex(hello.substr(0, 11)), "16030100" + Hex(hello.substr(4, 1)) + "010000" + Hex(hello.substr(8, 1)) + "0301");
    // Offset 43 is 5 bytes of record header, 4 of message header, 2 of version and 32 of random.
    // From there come an empty session id, 0x12 = 18 bytes holding nine suites in order of
    // preference, and one compression method, null.
    EXPECT_EQ(Hex(hello.substr(43, 1 + 2 + 18 + 2)), "00" "0012" "002f000400050009000a0035000300060008" "0100");
    EXPECT_EQ(fHello->fState, TOVA_SSL3_ST_SERVER_HELLO_RECV);
    EXPECT_EQ(fHello->fTimerEvent, 0) << "timer 0 runs";
}

// Each answer has one defect, so the result and alert point to a single check. Alert 40 is a
// handshake failure, 10 an unexpected message and 47 an illegal parameter.
TEST_F(SSLHandshakeTest, FirstAnswersThatEndTheHandshake)
{
    struct Case {
        const char* fName;
        uint32_t fFlags;
        std::string fAnswer;
        int32_t fReadResult;
        int32_t fResult;
        int32_t fAlert;  // sent, -1 none
    } cases[] = {
        {"the server closes a TLS hello", TOVA_SSL_FLAG_TLS1 | TOVA_SSL_FLAG_SSL3, "", 0, TOVA_E_SSL_TLS_INTOLERANT, -1},
        {"a suite not offered", TOVA_SSL_FLAG_TLS1, ServerHello(1, 32, 0x01), -2, TOVA_E_SSL_NO_CIPHER, 40},
        {"not a ServerHello", TOVA_SSL_FLAG_TLS1, Record(22, 1, Message(11, "")), -2, TOVA_E_SSL_MALFORMED, 10},
        {"a session id too long", TOVA_SSL_FLAG_TLS1, ServerHello(1, 33, 0x05), -2, TOVA_E_SSL_MALFORMED, 47},
        {"SSL 3.0 not allowed", TOVA_SSL_FLAG_TLS1, ServerHello(0, 32, 0x05), -2, TOVA_E_GENERIC, 40},
        {"a fatal alert", TOVA_SSL_FLAG_TLS1, Record(21, 1, std::string("\x02\x28", 2)), -2, TOVA_E_SSL_ALERT, -1},
        {"a ServerHello cut short", TOVA_SSL_FLAG_TLS1,
         Record(22, 1, Message(2, std::string("\x03\x01", 2) + std::string(32, 'r') + std::string(1, '\0'))), -2,
         TOVA_E_SSL_MALFORMED, 47},
        {"a message beyond its record", TOVA_SSL_FLAG_TLS1, Record(22, 1, Message(2, "ab").substr(0, 5)), -2,
         TOVA_E_GENERIC, 47},
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(Run(c.fFlags, c.fAnswer, c.fReadResult), c.fResult) << c.fName;
        if (c.fAlert >= 0) {
            EXPECT_EQ(fHello->fAlert.fDirection, 1) << c.fName;
            EXPECT_EQ(fHello->fAlert.fDescription, c.fAlert) << c.fName;
        }
        TearDown();
    }
    SetUp();
}

// The server's lower version must replace everything chosen for TLS: the version, the alert
// procedure and the flag. The pre-master secret alone keeps the offered version, by which a server
// can detect a forced downgrade.
TEST_F(SSLHandshakeTest, AnSSL30AnswerToATLSHelloGoesOnAsSSL30)
{
    EXPECT_EQ(Run(TOVA_SSL_FLAG_TLS1 | TOVA_SSL_FLAG_SSL3, ServerHello(0, 32, 0x05)), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(fHello->fState, 8);
    EXPECT_EQ(fHello->fVersion.fMinor, 0);
    EXPECT_EQ(fHello->fAlertProc, &iTSSL3_Alert);
    EXPECT_EQ(fHello->fFlag & TOVA_SSL_FLAG_TLS1, 0u);
    // Suites are held under the library's own numbers: code 0x05 on the wire is suite 13 here.
    EXPECT_EQ(fHello->fPendingReadSpec.fSuite, 13);
    EXPECT_EQ(fHello->fSessionIdLength, 32);
    EXPECT_EQ(fHello->fPreMasterSecret[1], 1) << "the offered version opens the pre-master secret";
}

// A ServerKeyExchange signed with the key of the server's certificate.
std::string KeyExchange(TSSL* ssl, const std::string& modulus, bool tamper)
{
    // Modulus and exponent each follow a 16-bit length, so a 64-byte modulus gives 2 + 64 + 5 = 71
    // bytes. The explicit size 5 is needed because the literal starts with a zero byte.
    const std::string params = std::string{char(modulus.size() >> 8), char(modulus.size())} + modulus +
                               std::string("\x00\x03\x01\x00\x01", 5);
    uint8_t hashes[36];
    // The signed value is 36 bytes, MD5 at 0 and SHA-1 at 16, both over the two randoms and the
    // parameters. The randoms are read from the connection, so they must not change before it
    // checks the signature.
    for (int32_t algorithm : {TOVA_CRYPT_MD_ALGO_MD5, TOVA_CRYPT_MD_ALGO_SHA1}) {
        TMD md;
        (void)TMD_Initialize(&md, algorithm);
        TMD_BeginCtx(&md);
        TMD_UpdateCtx(&md, ssl->fClientRandom, 32);
        TMD_UpdateCtx(&md, ssl->fServerRandom, 32);
        TMD_UpdateCtx(&md, reinterpret_cast<const uint8_t*>(params.data()), uint32_t(params.size()));
        TMD_EndCtx(&md, hashes + (algorithm == TOVA_CRYPT_MD_ALGO_MD5 ? 0 : 16));
    }
    // Flipping one bit of the MD5 half before signing gives a valid RSA signature over the wrong
    // hash.
    hashes[0] ^= tamper ? 1 : 0;
    TRSAPrivateKey key;
    TRSAKey_Initialize(&key, 0);
    EXPECT_TRUE(TRSAPrivateKey_Decode(&key, cert_fixtures::kLeafKey, sizeof cert_fixtures::kLeafKey));
    // An RSA signature is as long as the modulus, so this buffer limits the test key to 512 bits.
    uint8_t signature[64];
    uint32_t length = 0;
    EXPECT_EQ(TRSAPrivateKey_Encrypt(&key, hashes, 36, signature, &length), 0);
    TRSAKey_Tidy(&key);
    return params + std::string{0, char(length)} + std::string(reinterpret_cast<char*>(signature), length);
}

TEST_F(SSLHandshakeTest, ATemporaryKeyIsTakenWhenItsSignatureHolds)
{
    struct Case {
        const char* fName;
        std::string fModulus;
        bool fTamper;
        int32_t fResult;
        int32_t fAlert;
    } cases[] = {
        {"signed", std::string("\x00\x00", 2) + std::string(64, '\x9b'), false, TOVA_E_WOULDBLOCK, -1},
        {"a changed hash", std::string(64, '\x9b'), true, TOVA_E_GENERIC, 40},
        {"a modulus of zeros", std::string(8, '\0'), false, TOVA_E_GENERIC, 47},
        {"cut short", "", false, TOVA_E_GENERIC, 47},
        {"a modulus too long", std::string(129, '\x9b'), false, TOVA_E_GENERIC, 47},
    };
    for (const Case& c : cases) {
        SetUp();
        fSSL->fVersion = {3, 1};
        fSSL->fAlertProc = iTLS1_Alert;
        // The signature is checked with the key in the server's certificate, so kLeaf must be the
        // certificate that belongs to kLeafKey.
        fSSL->fServerCertList = CertList_New(TOVA_CERTLIST_TYPE_SERVER);
        ASSERT_GE(TCertList_AddDER(fSSL->fServerCertList, cert_fixtures::kLeaf, int32_t(sizeof cert_fixtures::kLeaf), 0), 0);
        // An empty modulus marks the truncated case: its body is a single zero byte, half of the
        // first length field.
        Feed(Record(22, 1, Message(12, c.fModulus.empty() ? std::string(1, '\0') : KeyExchange(fSSL, c.fModulus, c.fTamper))));
        fSSL->fState = 10;
        // The first step, from state 10 to 11, succeeds even for bad messages; the contents are
        // judged in the second.
        ASSERT_EQ(TSSL_ConnectProgress(fSSL), TOVA_E_WOULDBLOCK) << c.fName;
        ASSERT_EQ(fSSL->fState, 11) << c.fName;
        int32_t code = TSSL_ConnectProgress(fSSL);
        if (c.fAlert < 0) {
            EXPECT_EQ(code, c.fResult) << c.fName;
            EXPECT_EQ(fSSL->fState, 12);
            EXPECT_TRUE(fSSL->fStateFlag & TOVA_SSL_ST_FLAG_TEMP_RSA);
            EXPECT_EQ(fSSL->fTempRSAKey.fModulus.fLen, 64u) << "leading zeros skipped";
            EXPECT_EQ(Hex(fSSL->fTempRSAKey.fExponent.fData, 3), "010001");
            EXPECT_EQ(fSSL->fTempRSAKey.fModulus.fData[0], 0x9b);
        } else {
            // A refusal may need further steps to send its alert before the final error comes
            // back.
            while (code == TOVA_E_WOULDBLOCK)
                code = TSSL_ConnectProgress(fSSL);
            EXPECT_EQ(code, c.fResult) << c.fName;
            EXPECT_EQ(fSSL->fAlert.fDescription, c.fAlert) << c.fName;
        }
        TearDown();
    }
    SetUp();
}

// Alert description 0 is close_notify. Both levels end the handshake with the same result, but the
// cached session survives a warning (1) and is removed after a fatal alert (2).
TEST_F(SSLHandshakeTest, AlertsDuringTheHandshakeForgetTheSessionUnlessClosing)
{
    for (int level : {1, 2}) {
        SetUp();
        TSSLSessionRecord record{};
        record.fMajorVersion = 3;
        record.fMinorVersion = 1;
        record.fSessionIdLength = 32;
        const TSSLSessionKey key{"server.example", 443};
        ASSERT_EQ(TSSLSessionCache_Store(&fClass.fSessionCache, &key, &record), 0);
        // The host and port must equal those of the stored key, since they tie the connection to
        // the cached session.
        TSSL* ssl = SSL_New(&fClass, TOVA_SSL_FLAG_TLS1, "server.example", 443);
        TSSL_SetFd(ssl, 0);
        ssl->fState = 8;
        // No ServerHello is processed here, so the alert procedure that it would select is set by
        // hand.
        ssl->fAlertProc = iTLS1_Alert;
        Feed(Record(21, 1, std::string{char(level), 0}));
        EXPECT_EQ(TSSL_ConnectProgress(ssl), TOVA_E_SSL_EOF);
        TSSLSessionRecord out{};
        const int32_t found = TSSLSessionCache_Load(&fClass.fSessionCache, &key, &out);
        EXPECT_EQ(found, level == 1 ? 0 : TOVA_E_NOTFOUND) << "level " << level;
        // A successful load can hand out a certificate list, which the test must release; after a
        // miss the zeroed record has none.
        if (out.fCertList)
            tova2::tova_std_handle_free(out.fCertList);
        TearDown();
    }
    SetUp();
}

}  // namespace
