// Both record layers in data transfer: framing, MACs checked against
// independently computed values, padding and its faults, the limits on
// record sizes, partial sends, alerts, the liveness probe and the switch
// to SSL 2.0 on an SSL 2.0 answer.
#include "tova/libssl/ssl/tova_ssl_internal.h"

#include <gtest/gtest.h>

#include <string>

#include "tova/libssl/ssl/tests/tova_ssl_fixture.h"

using namespace tova2;

namespace {

class SSLRecordTest : public SSLConnectionTest {
protected:
    // The peer's records for the connection: what it writes is queued for reading.
    int32_t PeerWrites(TSSL* peer, const std::string& data)
    {
        const int32_t n = TSSL_Write(peer, data.data(), int32_t(data.size()));
        Feed(gSSLSockets[1].fOut);
        gSSLSockets[1].fOut.clear();
        return n;
    }
    std::string ReadAll(int32_t want)
    {
        std::string got;
        char chunk[1000];
        while (int32_t(got.size()) < want) {
            const int32_t n = TSSL_Read(fSSL, chunk, sizeof chunk);
            if (n <= 0)
                break;
            got.append(chunk, size_t(n));
        }
        return got;
    }
    static std::string Record(int type, int minor, const std::string& body)
    {
        std::string r = {char(type), 3, char(minor), char(body.size() >> 8), char(body.size())};
        return r + body;
    }
    std::string Sent() const { return Hex(gSSLSockets[0].fOut); }
    // Drives the alert queued by a failed read out: the final result.
    int32_t FinishAlert()
    {
        char byte;
        int32_t code = TOVA_E_WOULDBLOCK;
        for (int i = 0; i < 4 && code == TOVA_E_WOULDBLOCK; ++i)
            code = TSSL_Read(fSSL, &byte, 1);
        return code;
    }
};

TEST_F(SSLRecordTest, MACsMatchTheIndependentComputation)
{
    struct Case {
        int32_t fMinor;
        int32_t fSuite;
        const char* fRecord;
    } cases[] = {
        {1, 8, "1703010019" "68656c6c6f" "d50ba21753f64b98fc74f84395fe81cab3545fe1"},  // TLS 1.0, NULL-SHA
        {0, 7, "1703000015" "68656c6c6f" "ad17c10cc203b471e669e45bf33d8867"},          // SSL 3.0, NULL-MD5
    };
    for (const Case& c : cases) {
        Establish(fSSL, 3, c.fMinor, c.fSuite);
        gSSLSockets[0].fOut.clear();
        EXPECT_EQ(TSSL_Write(fSSL, "hello", 5), 5);
        EXPECT_EQ(Sent(), c.fRecord) << "3." << c.fMinor;
    }
}

TEST_F(SSLRecordTest, RecordsTravelBothWaysUnderEachCipherKind)
{
    for (int32_t minor : {0, 1}) {
        for (int32_t suite : {12, 13, 10, 14, 15, 16, 17}) {
            SetUp();
            Establish(fSSL, 3, minor, suite);
            TSSL* peer = Peer(3, minor, suite);
            const std::string text(3000, 'x');
            ASSERT_EQ(PeerWrites(peer, text + "end"), 3003) << suite;
            ASSERT_EQ(PeerWrites(peer, "second"), 6);
            EXPECT_EQ(ReadAll(3009), text + "endsecond") << "3." << minor << " suite " << suite;
            EXPECT_EQ(fSSL->fReadSequence, 2u);
            TearDown();
        }
    }
    SetUp();
}

TEST_F(SSLRecordTest, LongWritesGoOutOneFragmentAtATime)
{
    Establish(fSSL, 3, 1, 13);
    TSSL* peer = Peer(3, 1, 13);
    const std::string text(20000, 'a');
    EXPECT_EQ(PeerWrites(peer, text), 16384);
    const std::string& wire = gSSLSockets[0].fIn;
    ASSERT_EQ(wire.size(), 5u + 16384 + 20);
    EXPECT_EQ(Hex(wire.substr(0, 5)), "1703014014");
    EXPECT_EQ(ReadAll(16384), text.substr(0, 16384));
}

TEST_F(SSLRecordTest, RecordBodiesAboveTheLimitOverflow)
{
    for (int32_t body : {16660, 16661}) {
        SetUp();
        Establish(fSSL, 3, 1, 0);  // no cipher: the body is the data
        Feed(Record(23, 1, std::string(size_t(body), 'b')));
        char buffer[100];
        const int32_t n = TSSL_Read(fSSL, buffer, sizeof buffer);
        if (body == 16660) {
            EXPECT_EQ(n, 100);
        } else {
            EXPECT_EQ(n, TOVA_E_WOULDBLOCK);
            EXPECT_EQ(FinishAlert(), TOVA_E_SSL_TOO_LONG);
            EXPECT_EQ(Sent(), "15030100020216") << "a fatal record_overflow";
        }
        TearDown();
    }
    SetUp();
}

TEST_F(SSLRecordTest, BlockFaultsSendTheirAlerts)
{
    struct Case {
        const char* fName;
        int32_t fChange;  // the last plaintext byte (padding length), or -1
        int32_t fBodyCut;  // bytes dropped from the body
        int32_t fResult;
        const char* fAlert;
    } cases[] = {
        {"padding longer than the body", 0xFF, 0, TOVA_E_GENERIC, "15030100020215"},
        {"a body not of whole blocks", -1, 3, TOVA_E_GENERIC, "15030100020215"},
        {"a changed byte", 0x100, 0, TOVA_E_SSL_BAD_MAC, "15030100020214"},
    };
    for (const Case& c : cases) {
        SetUp();
        Establish(fSSL, 3, 1, 0);
        TSSL* peer = Peer(3, 1, 0);
        std::string plain = "data" + std::string(20, 'm') + std::string(8, '\x07');  // 4 + 20 MAC + padding 7
        if (c.fChange >= 0 && c.fChange < 0x100)
            plain.back() = char(c.fChange);
        if (c.fChange == 0x100)
            plain[0] = 'D';
        // Encrypt the crafted plaintext with the peer's DES-56 write state.
        Establish(fSSL, 3, 1, 14);
        Establish(peer, 3, 1, 14, 1, true);
        TSSLCipherState* state = iTSSL_LockCipher(peer, tova_true);
        if (c.fChange == 0x100) {
            // A valid record, then one byte of ciphertext changed.
            iTSSL_UnlockCipher(peer, tova_true);
            PeerWrites(peer, "data");
            gSSLSockets[0].fIn[7] ^= 1;
        } else {
            std::string cipher = plain;
            (void)TCryptSym_Update(&state->fSym, reinterpret_cast<const uint8_t*>(plain.data()),
                                   uint32_t(plain.size()), reinterpret_cast<uint8_t*>(&cipher[0]));
            iTSSL_UnlockCipher(peer, tova_true);
            cipher.resize(cipher.size() - size_t(c.fBodyCut));
            Feed(Record(23, 1, cipher));
        }
        char buffer[10];
        EXPECT_EQ(TSSL_Read(fSSL, buffer, sizeof buffer), TOVA_E_WOULDBLOCK) << c.fName;
        EXPECT_EQ(FinishAlert(), c.fResult) << c.fName;
        EXPECT_EQ(Sent().substr(0, 4), "1503") << c.fName;
        EXPECT_EQ(int(fSSL->fAlert.fDescription), std::stoi(std::string(c.fAlert).substr(12), nullptr, 16)) << c.fName;
        TearDown();
    }
    SetUp();
}

TEST_F(SSLRecordTest, EmptyRecordsGoAheadOfDataOnBlockCiphers)
{
    fSSL->fFlag |= TOVA_SSL_FLAG_EMPTY_RECORD;
    Establish(fSSL, 3, 1, 15);
    fSSL->fStateFlag |= TOVA_SSL_ST_FLAG_EMPTY_DUE;
    TSSL* peer = Peer(3, 1, 15);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(TSSL_Write(fSSL, "abc", 3), TOVA_E_WOULDBLOCK);
        EXPECT_EQ(gSSLSockets[0].fOut.size(), 5u + 24) << "an empty record: MAC and padding";
        EXPECT_EQ(TSSL_Write(fSSL, "abc", 3), 3);
        gSSLSockets[1].fIn = gSSLSockets[0].fOut;
        gSSLSockets[1].fRead = 0;
        gSSLSockets[0].fOut.clear();
        char buffer[8];
        EXPECT_EQ(TSSL_Read(peer, buffer, sizeof buffer), 3) << "the empty record is skipped";
    }
    // A stream cipher clears the option.
    Establish(fSSL, 3, 1, 13);
    EXPECT_EQ(fSSL->fFlag & TOVA_SSL_FLAG_EMPTY_RECORD, 0u);
}

TEST_F(SSLRecordTest, PartialSendsContinueOnTheNextCall)
{
    Establish(fSSL, 3, 1, 13);
    gSSLSockets[0].fBudget = 10;
    EXPECT_EQ(TSSL_Write(fSSL, "hello world", 11), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(gSSLSockets[0].fOut.size(), 10u);
    gSSLSockets[0].fBudget = -1;
    EXPECT_EQ(TSSL_Write(fSSL, "hello world", 11), 11);
    EXPECT_EQ(gSSLSockets[0].fOut.size(), 5u + 11 + 20);
    EXPECT_EQ(fSSL->fWriteSequence, 1u);
}

TEST_F(SSLRecordTest, ReceivedAlertsAndControlRecords)
{
    struct Case {
        const char* fName;
        std::string fRecord;
        int32_t fResult;
        uint32_t fFlag;
    } cases[] = {
        {"close_notify", Record(21, 1, std::string("\x01\x00", 2)), TOVA_E_SSL_EOF, TOVA_SSL_ST_FLAG_CLOSE_RECEIVED},
        {"a fatal alert", Record(21, 1, std::string("\x02\x28", 2)), TOVA_E_SSL_ALERT, 0},
        {"a ChangeCipherSpec", Record(20, 1, "\x01"), TOVA_E_SSL_CHANGE_CIPHER, 0},
        {"a handshake message", Record(22, 1, std::string("\x02\x00\x00\x00", 4)), TOVA_E_SSL_MALFORMED, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Establish(fSSL, 3, 1, 0);
        Feed(c.fRecord);
        char buffer[8];
        EXPECT_EQ(TSSL_Read(fSSL, buffer, sizeof buffer), c.fResult) << c.fName;
        EXPECT_EQ(fSSL->fStateFlag & TOVA_SSL_ST_FLAG_CLOSE_RECEIVED, c.fFlag) << c.fName;
        const int32_t reads = gSSLSockets[0].fReads;
        if (c.fFlag) {
            EXPECT_EQ(TSSL_Read(fSSL, buffer, sizeof buffer), TOVA_E_GENERIC);
            EXPECT_EQ(gSSLSockets[0].fReads, reads) << "the socket is not read again";
        }
        TearDown();
    }
    SetUp();
}

TEST_F(SSLRecordTest, EmptyFragmentsAreSkippedAndHelloRequestsRenegotiate)
{
    Establish(fSSL, 3, 1, 0);
    fSSL->fFlag &= ~TOVA_SSL_FLAG_RENEGOTIATE;
    Feed(Record(23, 1, "") + Record(23, 1, "ok"));
    char buffer[8];
    EXPECT_EQ(TSSL_Read(fSSL, buffer, sizeof buffer), 2);
    // Declined without the option: data transfer goes on.
    Feed(Record(22, 1, std::string(4, '\0')) + Record(23, 1, "go"));
    EXPECT_EQ(TSSL_Read(fSSL, buffer, sizeof buffer), 2);
    fSSL->fFlag |= TOVA_SSL_FLAG_RENEGOTIATE;
    fSSL->fSessionIdLength = 32;
    Feed(Record(22, 1, std::string(4, '\0')));
    EXPECT_EQ(TSSL_Read(fSSL, buffer, sizeof buffer), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(fSSL->fState, TOVA_SSL_ST_INITIALIZED);
    EXPECT_EQ(fSSL->fStateFlag, TOVA_SSL_ST_FLAG_RENEGOTIATION);
    EXPECT_EQ(fSSL->fSessionIdLength, 0);
}

TEST_F(SSLRecordTest, CloseNotifyIsSentOnceAndEndsWriting)
{
    Establish(fSSL, 3, 1, 0);
    EXPECT_EQ(TSSL_Write(fSSL, nullptr, 0), 0);
    EXPECT_EQ(Sent(), "15030100020100");
    EXPECT_TRUE(fSSL->fStateFlag & TOVA_SSL_ST_FLAG_CLOSE_SENT);
    EXPECT_EQ(TSSL_Write(fSSL, "x", 1), TOVA_E_GENERIC);
    EXPECT_EQ(TSSL_IsAlive(fSSL), 0);
}

TEST_F(SSLRecordTest, IsAliveProbesTheSocket)
{
    struct Case {
        const char* fName;
        std::string fWaiting;
        int32_t fReadResult;
        int32_t fAlive;
    } cases[] = {
        {"nothing waiting", "", TOVA_E_WOULDBLOCK, 1},
        {"I/O sleeping", "", TOVA_E_IOSLEEP, 1},
        {"the peer closed", "", 0, 0},
        {"data waiting", Record(23, 1, "x"), TOVA_E_WOULDBLOCK, 0},
        {"a close_notify", Record(21, 1, std::string("\x01\x00", 2)), TOVA_E_WOULDBLOCK, 0},
        {"half an alert", Record(21, 1, std::string("\x01\x00", 2)).substr(0, 3), TOVA_E_WOULDBLOCK, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        Establish(fSSL, 3, 1, 0);
        Feed(c.fWaiting);
        gSSLSockets[0].fReadResult = c.fReadResult;
        EXPECT_EQ(TSSL_IsAlive(fSSL), c.fAlive) << c.fName;
        TearDown();
    }
    SetUp();
    EXPECT_EQ(TSSL_IsAlive(fSSL), 0) << "not established";
}

TEST_F(SSLRecordTest, IsAliveReadsOnARecordAlreadyBegun)
{
    Establish(fSSL, 3, 1, 0);
    const std::string alert = Record(21, 1, std::string("\x01\x00", 2));
    Feed(alert.substr(0, 3));
    EXPECT_EQ(TSSL_IsAlive(fSSL), 1);
    Feed(alert.substr(3));
    EXPECT_EQ(TSSL_IsAlive(fSSL), 0);
    EXPECT_TRUE(fSSL->fStateFlag & TOVA_SSL_ST_FLAG_CLOSE_RECEIVED);
}

TEST_F(SSLRecordTest, AlertProceduresChooseLevelAndDescription)
{
    struct Case {
        TSSLAlertProc fProc;
        int32_t fState;
        int32_t fDescription;
        int32_t fLevel;  // 0: nothing sent
        int32_t fSent;
    } cases[] = {
        {iTSSL3_Alert, 6, 0, 1, 0},    {iTSSL3_Alert, 6, 41, 1, 41},  {iTSSL3_Alert, 6, 30, 2, 30},
        {iTSSL3_Alert, 6, 22, 2, 40},  {iTSSL3_Alert, 6, 47, 2, 47},  {iTLS1_Alert, 6, 90, 1, 90},
        {iTLS1_Alert, 6, 0, 1, 0},     {iTLS1_Alert, 6, 30, 2, 30},   {iTLS1_Alert, 6, 31, 2, 80},
        {iTLS1_Alert, 6, 41, 2, 80},   {iTLS1_Alert, 6, 71, 2, 71},   {iTLS1_Alert, 53, 40, 0, 0},
        {iTLS1_Alert, 53, 22, 2, 22},
    };
    for (const Case& c : cases) {
        fSSL->fState = c.fState;
        fSSL->fAlert = {0, 0, -1};
        const int32_t result = c.fProc(fSSL, c.fDescription, -77);
        EXPECT_EQ(result, c.fLevel ? TOVA_E_WOULDBLOCK : -77) << c.fDescription;
        EXPECT_EQ(fSSL->fAlert.fLevel, c.fLevel) << c.fDescription;
        if (c.fLevel) {
            EXPECT_EQ(fSSL->fAlert.fDescription, c.fSent) << c.fDescription;
            EXPECT_EQ(fSSL->fState, TOVA_SSL3_ST_ALERT_PACK);
            EXPECT_EQ(fSSL->fPendingResult, -77);
        }
    }
}

TEST_F(SSLRecordTest, AnSSL2AnswerToTheHelloContinuesAsSSL2)
{
    fSSL->fVersion = {3, 1};
    fSSL->fAlertProc = iTLS1_Alert;
    fSSL->fState = TOVA_SSL3_ST_SERVER_HELLO_RECV;
    Feed(std::string("\x80\x05\x04" "abcd", 7));
    {
        TSSLLockedBuffers locked(fSSL);
        EXPECT_EQ(iTSSL_RecvCiphertext(fSSL), TOVA_E_WOULDBLOCK);
        EXPECT_EQ(fSSL->fState, TOVA_SSL2_ST_SERVER_HELLO_RECV);
        EXPECT_EQ(fSSL->fVersion.fMajor, 2);
        EXPECT_EQ(iTSSL2_RecvRecord(fSSL), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(fSSL->fReadBuf.fPtr + fSSL->fReadBuf.fOffset),
                              size_t(fSSL->fReadBuf.fLength)),
                  "\x04" "abcd");
    }
    // Without SSL 2.0 the answer is refused.
    TearDown();
    SetUp();
    fSSL->fFlag &= ~TOVA_SSL_FLAG_SSL2;
    fSSL->fVersion = {3, 1};
    fSSL->fAlertProc = iTLS1_Alert;
    fSSL->fState = TOVA_SSL3_ST_SERVER_HELLO_RECV;
    Feed(std::string("\x80\x05\x04" "abcd", 7));
    TSSLLockedBuffers locked(fSSL);
    EXPECT_EQ(iTSSL_RecvCiphertext(fSSL), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(fSSL->fState, TOVA_SSL3_ST_ALERT_PACK);
    EXPECT_EQ(fSSL->fAlert.fDescription, TOVA_SSL3_AD_HANDSHAKE_FAILURE);
}

TEST_F(SSLRecordTest, SSL2RecordsTravelWithTheirMACAndPadding)
{
    for (int32_t suite : {3, 6}) {  // RC4-128 and 3DES-168
        SetUp();
        Establish(fSSL, 2, 0, suite);
        TSSL* peer = Peer(2, 0, suite);
        EXPECT_EQ(PeerWrites(peer, "hello"), 5);
        const uint8_t first = uint8_t(gSSLSockets[0].fIn[0]);
        EXPECT_EQ(first & 0x80, suite == 3 ? 0x80 : 0) << "a padded record has a 3-byte header";
        char buffer[16];
        EXPECT_EQ(TSSL_Read(fSSL, buffer, sizeof buffer), 5);
        EXPECT_EQ(std::string(buffer, 5), "hello");
        // A changed byte fails the MAC.
        PeerWrites(peer, "again");
        gSSLSockets[0].fIn[gSSLSockets[0].fRead + 5] ^= 1;
        EXPECT_EQ(TSSL_Read(fSSL, buffer, sizeof buffer), TOVA_E_SSL_BAD_MAC) << suite;
        TearDown();
    }
    SetUp();
}

TEST_F(SSLRecordTest, SSL2RecordsMatchTheIndependentComputation)
{
    Establish(fSSL, 2, 0, 3);  // RC4-128 with MD5, key 21..36
    fSSL->fWriteSequence = 0x01020304;
    EXPECT_EQ(TSSL_Write(fSSL, "hello", 5), 5);
    EXPECT_EQ(Sent(), "80151efb3763aa8b0a6d43f439934d80e05510e3fd9b0d");
}

TEST_F(SSLRecordTest, SSL2RecordsLargerThanTheBufferGrowIt)
{
    Establish(fSSL, 2, 0, 3);
    TSSL* peer = Peer(2, 0, 3);
    const std::string text(30000, 'g');
    ASSERT_EQ(PeerWrites(peer, text), 30000);
    TSSLLockedBuffers locked(fSSL);
    ASSERT_EQ(iTSSL2_RecvRecord(fSSL), 0);
    EXPECT_EQ(fSSL->fReadBuf.fLength, 30000);
    EXPECT_EQ(fSSL->fWriteBuf.fPtr, fSSL->fReadBuf.fPtr) << "the write side follows the shared storage";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(fSSL->fReadBuf.fPtr + fSSL->fReadBuf.fOffset), 30000), text);
}

TEST_F(SSLRecordTest, SSL2WritesAreCutToTheirHeaders)
{
    struct Case {
        int32_t fSuite;
        int32_t fLength;
        int32_t fTaken;
        int32_t fHeader;
    } cases[] = {
        {6, 20000, 19992, 2},  // block cipher: whole blocks under a 2-byte header
        {6, 100, 100, 3},
        {3, 40000, 32751, 2},  // stream cipher
    };
    for (const Case& c : cases) {
        SetUp();
        Establish(fSSL, 2, 0, c.fSuite);
        const std::string data(size_t(c.fLength), 'z');
        EXPECT_EQ(TSSL_Write(fSSL, data.data(), c.fLength), c.fTaken) << c.fLength;
        const std::string& wire = gSSLSockets[0].fOut;
        const int32_t header = (uint8_t(wire[0]) & 0x80) ? 2 : 3;
        EXPECT_EQ(header, c.fHeader) << c.fLength;
        TearDown();
    }
    SetUp();
}

}  // namespace
