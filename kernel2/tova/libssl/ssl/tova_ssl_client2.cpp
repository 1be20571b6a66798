// The SSL 2.0 client handshake: the steps of states 32 to 51 with RSA key
// exchange, session resumption, the client's certificate and the SSL 2.0
// error messages. Each message is one record of the SSL 2.0 record layer.
#include "tova/libssl/cert/tova_cert_ber.h"
#include "tova/libssl/ssl/tova_ssl_internal.h"

#include <cstring>

namespace tova2 {

namespace {

// The first byte of each SSL 2.0 message. Receive hands it out, and the steps compare it with
// these values.
enum : int32_t {
    kError = 0,
    kClientHello = 1,
    kClientMasterKey = 2,
    kClientFinished = 3,
    kServerHello = 4,
    kServerVerify = 5,
    kServerFinished = 6,
    kRequestCertificate = 7,
    kClientCertificate = 8,
};
// The two-byte codes that follow the type in an ERROR message. iTSSL2_Alert sends kNoCertificate
// as a warning and the other three as fatal.
enum : int32_t {
    kNoCipher = 1,
    kNoCertificate = 2,
    kBadCertificate = 4,
    kUnsupportedCertificateType = 6,
};
constexpr int32_t kX509 = 1;
constexpr int32_t kRSAWithMD5 = 1;
constexpr int32_t kChallengeLength = 16;
// The room in fSessionId, fServerRandom and fCertChallenge, so lengths from the server are held
// against it before a copy.
constexpr int32_t kMaxId = 32;

// Big-endian, as SSL 2.0 sends its lengths: 300 becomes 01 2C. Bits above the low 16 are dropped.
void Put16(uint8_t* p, int32_t value)
{
    p[0] = uint8_t(value >> 8);
    p[1] = uint8_t(value);
}
int32_t Get16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

int32_t Alert(TSSL* self, int32_t code, int32_t result)
{
    // With a procedure such as iTSSL2_Alert, `result` is kept until the ERROR message has gone
    // out, and the caller gets the code to go on with. Without one the connection fails at once
    // with `result`.
    return self->fAlertProc ? self->fAlertProc(self, code, result) : result;
}

// Starts a message in the write buffer past the room its record header and
// MAC take.
uint8_t* BeginMessage(TSSL* self)
{
    TSSLBuf* buf = &self->fWriteBuf;
    // What was in the write buffer is lost, so the previous message must have been sent
    // completely. The caller fills in fLength.
    iTSSL_ResetBuf(buf);
    buf->fState = TOVA_SSL_RWST_WRITE_START;
    // An odd length always needs padding under a block cipher: the 3-byte header.
    buf->fOffset = iTSSL2_MessageOffset(self, 1);
    return buf->fPtr + buf->fOffset;
}

// Points at the type byte inside the read buffer. Resetting that buffer ends the message, so
// fields must be copied or used before.
const uint8_t* MessageAt(TSSL* self) { return self->fReadBuf.fPtr + self->fReadBuf.fOffset; }
int32_t MessageLength(TSSL* self) { return self->fReadBuf.fLength; }

// An ERROR message from the server: recorded with the level, reported.
int32_t ReceivedError(TSSL* self, int32_t level)
{
    // A whole ERROR has 3 bytes, the type and the code. A shorter one is recorded as -1, the mark
    // for no description.
    const int32_t code = MessageLength(self) >= 3 ? Get16(MessageAt(self) + 1) : -1;
    self->fAlert = {0, level, code};
    iTSSL_AlertEvent(self);
    // The message has been used up; without this the next read would find the old record still in
    // place.
    iTSSL_ResetBuf(&self->fReadBuf);
    return code;
}

// The next record: 0 with its message type, or the read's code.
int32_t Receive(TSSL* self, int32_t* out_type)
{
    // On success the record stays in the read buffer, so a later step can unpack it. Whoever
    // finishes with it must reset the buffer.
    const int32_t code = iTSSL2_RecvRecord(self);
    if (code != TOVA_E_OK)
        return code;
    *out_type = MessageAt(self)[0];
    return TOVA_E_OK;
}

// ---- Steps -------------------------------------------------------------------------------

int32_t ClientHello_Pack(TSSL* self)
{
    uint8_t* m = BeginMessage(self);
    // The cipher kinds are written first because their length is needed for the header and for
    // placing what follows. The fixed header takes 9 bytes.
    const int32_t specs = TSSLCipherSuitePref_EncodeSSL2(&self->fClass->fPref, m + 9);
    // Offering a session means sending its id. A longer id than SSL 2.0 can carry is sent as none,
    // which asks for a full handshake.
    const int32_t id = self->fSessionIdLength <= kMaxId ? self->fSessionIdLength : 0;
    if (!iTSSL_Random(self, self->fClientRandom, kChallengeLength))
        return TOVA_E_NOMEM;
    self->fClientRandomLength = kChallengeLength;
    m[0] = kClientHello;
    m[1] = 0;
    m[2] = 2;
    Put16(m + 3, specs);
    Put16(m + 5, id);
    Put16(m + 7, kChallengeLength);
    std::memcpy(m + 9 + specs, self->fSessionId, size_t(id));
    std::memcpy(m + 9 + specs + id, self->fClientRandom, kChallengeLength);
    // 25 is the 9-byte header and the 16-byte challenge. The default preferences with no session
    // give 25 + 18 + 0 = 43 bytes.
    self->fWriteBuf.fLength = 25 + specs + id;
    iTSSL_SetState(self, 33);
    // A step that ends well returns this code and not TOVA_E_OK; that it moved on shows in fState.
    return TOVA_E_WOULDBLOCK;
}

// Sends the message and moves on; a timer of -1 starts none.
int32_t Send(TSSL* self, int32_t next, int32_t timer)
{
    const int32_t sent = iTSSL2_Send(self);
    // The state is left alone until the whole record is out, so the next call comes back to the
    // same send.
    if (sent != TOVA_E_OK)
        return sent;
    iTSSL_SetState(self, next);
    if (timer >= 0)
        iTSSL_StartTimer(self, timer);
    return TOVA_E_WOULDBLOCK;
}

int32_t ServerHello_Recv(TSSL* self)
{
    int32_t type = 0;
    const int32_t code = Receive(self, &type);
    if (code != TOVA_E_OK)
        return code;
    // Ends the timer that state 33 started. It stops for a wrong message type as well, since the
    // server did answer.
    iTSSL_StopTimer(self);
    if (type == kServerHello) {
        // The hello is left in the read buffer; state 35 takes it apart.
        iTSSL_SetState(self, 35);
        iTSSL_Event(self, TOVA_SSL_EVENT_VERSION, 2, 0);
        return TOVA_E_WOULDBLOCK;
    }
    if (type == kError) {
        // ReceivedError does the recording and the buffer reset from inside the log's arguments,
        // so this line cannot be dropped as mere logging.
        iTSSL_Log(self->fClass, "iTSSL2_ServerHello_Receive: recv alert %d", int(ReceivedError(self, 2)));
        return TOVA_E_SSL_ALERT;
    }
    iTSSL_Log(self->fClass, "iTSSL2_ServerHello_Receive: bad message type %d", int(type));
    iTSSL_ResetBuf(&self->fReadBuf);
    return TOVA_E_SSL_MALFORMED;
}

int32_t iTSSL2_ServerHello_Receive(TSSL* self)
{
    TSSLLibrary* klass = self->fClass;
    const uint8_t* m = MessageAt(self);
    const int32_t length = MessageLength(self);
    // The fixed part is type, session hit, certificate type, version and three lengths: 1 + 1 + 1
    // + 2 + 3 * 2 = 11 bytes.
    if (length < 11)
        return TOVA_E_SSL_MALFORMED;
    const int32_t cert_length = Get16(m + 5);
    const int32_t specs_length = Get16(m + 7);
    const int32_t id_length = Get16(m + 9);
    // Each length is at most 65535, so the sum cannot overflow. This one test bounds the three
    // pointers below.
    if (11 + cert_length + specs_length + id_length > length)
        return TOVA_E_SSL_MALFORMED;
    const uint8_t* cert = m + 11;
    const uint8_t* specs = cert + cert_length;
    const uint8_t* id = specs + specs_length;
    const tova_bool resumed = m[1] != 0;
    if (resumed) {
        // Without a session offered there is no master key to resume with.
        if (self->fSessionIdLength <= 0 || self->fSessionIdLength > kMaxId || self->fMasterKeyLength <= 0)
            return TOVA_E_SSL_MALFORMED;
        iTSSL_Log(klass, "iTSSL2_ServerHello_Receive: Sessoin reuse");
        iTSSL_CountReuse(self);
        // Set or cleared for each server hello, so a refused resumption leaves no old mark behind.
        self->fFlag |= TOVA_SSL_FLAG_RESUMING;
    } else {
        iTSSL_Log(klass, "iTSSL2_ServerHello_Receive: Start Full-Handshake");
        self->fFlag &= ~TOVA_SSL_FLAG_RESUMING;
        // Tested on a full handshake alone, because a resumed one carries no certificate.
        if (m[2] != kX509) {
            iTSSL_Log(klass, "iTSSL2_ServerHello_Receive: unexpected certificate type %d", int(m[2]));
            return Alert(self, kUnsupportedCertificateType, TOVA_E_SSL_MALFORMED);
        }
        // The server did not take the offered session back, so its data must go before new keys
        // are made.
        iTSSL_DropSession(self);
        iTSSL_BeginFullHandshake(self);
    }
    const int32_t version = Get16(m + 3);
    if (version != 2) {
        iTSSL_Log(klass, "iTSSL2_ServerHello_Receive: server version mismatch %d", int(version));
        return TOVA_E_SSL_MALFORMED;
    }
    self->fVersion = {2, 0};
    iTSSL_Log(klass, "iTSSL2_ServerHello_Receive: SSL Protocol Version %d.%d", 2, 0);
    if (!resumed && specs_length == 0) {
        iTSSL_Log(klass, "iTSSL2_ServerHello_Receive: no cipher specs");
        return Alert(self, kNoCipher, TOVA_E_SSL_MALFORMED);
    }
    // Must stand before the copy, since fServerRandom holds 32 bytes.
    if (id_length > kMaxId) {
        iTSSL_Log(klass, "iTSSL2_ServerHello_Receive: too long connection id %d", int(id_length));
        return TOVA_E_SSL_MALFORMED;
    }
    // SSL 2.0's connection id takes the place of the server random: it enters the key derivation
    // and is sent back in the CLIENT-FINISHED.
    std::memcpy(self->fServerRandom, id, size_t(id_length));
    self->fServerRandomLength = id_length;
    // Skips states 36 and 37, because both sides already have the master key. The pending specs
    // are not filled on this path, so they must already hold the session's suite, and its IV for a
    // block cipher.
    if (resumed) {
        iTSSL_ResetBuf(&self->fReadBuf);
        iTSSL_SetState(self, 38);
        return TOVA_E_WOULDBLOCK;
    }
    if (cert_length == 0)
        return TOVA_E_SSL_MALFORMED;
    // A limit of 0 or less means no limit.
    if (klass->fCertLimitLen > 0 && cert_length > klass->fCertLimitLen)
        return -201;
    self->fServerCertList = CertList_New(TOVA_CERTLIST_TYPE_SERVER);
    if (!self->fServerCertList || TCertList_AddDER(self->fServerCertList, cert, cert_length, 0) < 0)
        return TOVA_E_NOMEM;
    const uint32_t bits = iTSSL_VerifyServerCertList(self);
    // Lack of memory and a database error end the handshake here. Other problem bits are kept for
    // iTSSL_ConfirmServerCert to settle.
    self->fProblems = bits;
    if (bits & TOVA_CERT_STATUS_NOMEM) {
        iTSSL_Log(klass, "iTSSL2_ServerHello_Receive: no memory");
        return TOVA_E_NOMEM;
    }
    if (bits & TOVA_CERT_STATUS_DATABASE) {
        iTSSL_Log(klass, "iTSSL2_ServerHello_Receive: db error");
        return -202;
    }
    int32_t suite = -1;
    // The server's order decides. If it lists 07 00 C0 before 01 00 80, the result is 3DES (row
    // 6), although the default preferences put RC4-128 first. A tail shorter than 3 bytes is
    // ignored.
    for (int32_t at = 0; at + 3 <= specs_length && suite < 0; at += 3)
        suite = TSSLCipherSuitePref_FindSSL2(&klass->fPref, specs + at);
    // The last use of `specs` and `cert` is above; they point into this buffer.
    iTSSL_ResetBuf(&self->fReadBuf);
    if (suite < 0) {
        iTSSL_Log(klass, "iTSSL2_ServerHello_Receive: cipher kind mismatch");
        return Alert(self, kNoCipher, TOVA_E_SSL_NO_CIPHER);
    }
    self->fPendingReadSpec.fSuite = self->fPendingWriteSpec.fSuite = suite;
    iTSSL_Log(klass, "iTSSL2_ServerHello_Receive: %s", TSSLCipherSuite_Get(suite)->fName);
    // Set before the confirmation, so that the handshake goes on at the master key once the
    // certificate is accepted, even if the answer comes later.
    iTSSL_SetState(self, 36);
    if ((self->fProblems & ~self->fAcceptedProblems) != 0)
        iTSSL_Log(klass, "iTSSL2_ServerHello_Receive : Confirm server cert");
    return iTSSL_ConfirmServerCert(self);
}

int32_t iTSSL2_ClientMasterKey_Pack(TSSL* self)
{
    const int32_t suite = self->fPendingWriteSpec.fSuite;
    const TSSLBulkCipher* bulk = TSSLCipherSuite_Bulk(suite);
    const int32_t key_length = bulk->fKeyLength;
    // Export ciphers send part of the key in the open. RC4-40 gives 16 - 5 = 11 clear bytes and 5
    // encrypted ones; 3DES gives 0 clear and 24 encrypted.
    const int32_t clear = key_length - bulk->fSecretKeyLength;
    const int32_t iv_length = bulk->fBlockSize > 1 ? bulk->fIVLength : 0;
    // Keeps the random bytes below within fMasterKey and the specs' 16-byte IVs.
    if (key_length > int32_t(sizeof self->fMasterKey) || iv_length > 16)
        return TOVA_E_GENERIC;
    if (!iTSSL_Random(self, self->fMasterKey, key_length) ||
        !iTSSL_Random(self, self->fPendingWriteSpec.fIV, iv_length))
        return TOVA_E_NOMEM;
    self->fMasterKeyLength = key_length;
    self->fPendingWriteSpec.fIVLength = self->fPendingReadSpec.fIVLength = iv_length;
    // One IV serves both directions in SSL 2.0; the message has room for just one.
    std::memcpy(self->fPendingReadSpec.fIV, self->fPendingWriteSpec.fIV, size_t(iv_length));
    uint8_t encrypted[512];
    uint32_t encrypted_length = 0;
    // Stays -1 when there is no certificate, it cannot be decoded, it has no known signature
    // algorithm or its modulus is over 512 bytes. All of these end as an RSA error.
    int32_t status = -1;
    TCert* cert = nullptr;
    if (self->fServerCertList && TCertList_BeginDecode(self->fServerCertList, 0, &cert) == 0) {
        if (cert->fSignatureAlgorithm != 0 && cert->fPublicKey.fModulus.fLen <= sizeof encrypted)
            status = TRSAPublicKey_Encrypt(&cert->fPublicKey, &self->fClass->fRandom, self->fMasterKey + clear,
                                           uint32_t(key_length - clear), encrypted, &encrypted_length);
        // The public key belongs to the decoded certificate, so the encryption has to be done
        // before this release.
        TCertList_EndDecode(self->fServerCertList, cert);
    }
    if (status != 0) {
        iTSSL_Log(self->fClass, "iTSSL2_ClientMasterKey_Pack: error status %d", int(status));
        return TOVA_E_SSL_RSA;
    }
    // The message is begun once the encryption has worked, so a failure leaves the write buffer
    // alone.
    uint8_t* m = BeginMessage(self);
    m[0] = kClientMasterKey;
    std::memcpy(m + 1, TSSLCipherSuite_Get(suite)->fCode, 3);
    Put16(m + 4, clear);
    Put16(m + 6, int32_t(encrypted_length));
    Put16(m + 8, iv_length);
    uint8_t* p = m + 10;
    std::memcpy(p, self->fMasterKey, size_t(clear));
    p += clear;
    std::memcpy(p, encrypted, encrypted_length);
    p += encrypted_length;
    std::memcpy(p, self->fPendingWriteSpec.fIV, size_t(iv_length));
    // The header is type, 3-byte cipher kind and three lengths, 10 bytes. RC4-40 under a 1024-bit
    // key gives 10 + 11 + 128 + 0 = 149.
    self->fWriteBuf.fLength = 10 + clear + int32_t(encrypted_length) + iv_length;
    iTSSL_SetState(self, 37);
    return TOVA_E_WOULDBLOCK;
}

// Both handshakes meet here: the full one after its master key is sent, the resumed one straight
// from the server hello.
int32_t GenerateKey(TSSL* self)
{
    if (iTSSL2_GenerateKey(self) != TOVA_E_OK)
        return TOVA_E_NOMEM;
    // SSL 2.0's sequence numbers count every record from the CLIENT-HELLO
    // on: the cipher states start without resetting them.
    self->fReadSpec = self->fPendingReadSpec;
    self->fWriteSpec = self->fPendingWriteSpec;
    // Both directions switch at once, as SSL 2.0 has no message that announces the change. What is
    // sent or read from here on uses the new keys.
    for (tova_bool write : {tova_false, tova_true}) {
        if (iTSSL_SetupCipherState(self, write) != TOVA_E_OK)
            return TOVA_E_NOMEM;
        iTSSL_Event(self, write ? TOVA_SSL_EVENT_WRITE_CIPHER : TOVA_SSL_EVENT_READ_CIPHER, self->fReadSpec.fSuite, 0);
    }
    iTSSL_SetState(self, 39);
    return TOVA_E_WOULDBLOCK;
}

int32_t ClientFinished_Pack(TSSL* self)
{
    // The write cipher is already set up, so the offset taken here leaves room for its MAC.
    uint8_t* m = BeginMessage(self);
    m[0] = kClientFinished;
    // Sending the connection id back under the new key shows the server that this side derived the
    // same keys.
    std::memcpy(m + 1, self->fServerRandom, size_t(self->fServerRandomLength));
    self->fWriteBuf.fLength = 1 + self->fServerRandomLength;
    iTSSL_SetState(self, 40);
    return TOVA_E_WOULDBLOCK;
}

// The timer started with the CLIENT-FINISHED is left running, so its limit also covers the message
// after this one.
int32_t iTSSL2_ServerVerify_Receive(TSSL* self)
{
    int32_t type = 0;
    const int32_t code = Receive(self, &type);
    if (code != TOVA_E_OK)
        return code;
    if (type == kServerVerify) {
        iTSSL_SetState(self, 42);
        return TOVA_E_WOULDBLOCK;
    }
    if (type == kError) {
        iTSSL_Log(self->fClass, "iTSSL2_ServerVerify_Receive: recv alert %d", int(ReceivedError(self, 2)));
        return TOVA_E_SSL_ALERT;
    }
    iTSSL_Log(self->fClass, "iTSSL2_ServerVerify_Receive: bad message type %d", int(type));
    iTSSL_ResetBuf(&self->fReadBuf);
    return TOVA_E_SSL_MALFORMED;
}

int32_t ServerVerify_Unpack(TSSL* self)
{
    const int32_t n = self->fClientRandomLength;
    // The body must be exactly the challenge from the hello, 1 + 16 = 17 bytes with the type. Just
    // a server that knows the master key can return it under the right cipher. The comparison
    // reads the buffer, so it comes before the reset.
    const tova_bool ours =
        MessageLength(self) == 1 + n && std::memcmp(MessageAt(self) + 1, self->fClientRandom, size_t(n)) == 0;
    iTSSL_ResetBuf(&self->fReadBuf);
    if (!ours)
        return TOVA_E_SSL_MALFORMED;
    iTSSL_SetState(self, 43);
    return TOVA_E_WOULDBLOCK;
}

int32_t iTSSL2_ServerResponse_Receive(TSSL* self)
{
    int32_t type = 0;
    const int32_t code = Receive(self, &type);
    if (code != TOVA_E_OK)
        return code;
    iTSSL_StopTimer(self);
    if (type == kError) {
        // The code is read ahead because ReceivedError empties the buffer, and the level it needs
        // depends on the code.
        const int32_t error = MessageLength(self) >= 3 ? Get16(MessageAt(self) + 1) : -1;
        // State 45 follows the client's certificate or its no-certificate message. A refusal of
        // the certificate is then recorded as a warning, and the state stays so that the server
        // may still finish. In state 43 the same codes are fatal.
        if (self->fState == 45 && (error == kBadCertificate || error == kUnsupportedCertificateType)) {
            (void)ReceivedError(self, 1);
            return TOVA_E_WOULDBLOCK;
        }
        (void)ReceivedError(self, 2);
        return TOVA_E_SSL_ALERT;
    }
    if (type == kServerFinished || type == kRequestCertificate) {
        // The message is left in the buffer for the step of the new state. A server may ask for a
        // certificate again from state 45.
        iTSSL_SetState(self, type == kServerFinished ? 46 : 44);
        return TOVA_E_WOULDBLOCK;
    }
    iTSSL_Log(self->fClass, "iTSSL2_ServerResponse_Receive: Unknown Message, %d", int(type));
    iTSSL_ResetBuf(&self->fReadBuf);
    return TOVA_E_SSL_MALFORMED;
}

int32_t RequestCertificate_Unpack(TSSL* self)
{
    const int32_t length = MessageLength(self);
    const uint8_t* m = MessageAt(self);
    const int32_t challenge = length - 2;
    // -1 marks a message without an authentication type. Testing it first also keeps a negative
    // challenge length from reaching the copy.
    const int32_t kind = length >= 2 ? m[1] : -1;
    if (kind == -1 || challenge > kMaxId) {
        iTSSL_ResetBuf(&self->fReadBuf);
        return TOVA_E_SSL_MALFORMED;
    }
    if (kind != kRSAWithMD5) {
        iTSSL_ResetBuf(&self->fReadBuf);
        return Alert(self, kUnsupportedCertificateType, TOVA_E_SSL_MALFORMED);
    }
    // Kept in the connection because the signature over it is made two states later, when this
    // buffer is gone.
    std::memcpy(self->fCertChallenge, m + 2, size_t(challenge));
    self->fCertChallengeLength = challenge;
    iTSSL_ResetBuf(&self->fReadBuf);
    self->fStateFlag |= TOVA_SSL_ST_FLAG_CERT_REQUESTED;
    iTSSL_SetState(self, 47);
    return TOVA_E_WOULDBLOCK;
}

int32_t ServerFinished_Unpack(TSSL* self)
{
    // What follows the type byte is the new session id, which replaces the one that was offered.
    // An id over 32 bytes leaves the old one in place and fails the handshake.
    const int32_t n = MessageLength(self) - 1;
    const tova_bool fits = n <= kMaxId;
    if (fits) {
        std::memcpy(self->fSessionId, MessageAt(self) + 1, size_t(n));
        self->fSessionIdLength = n;
    }
    iTSSL_ResetBuf(&self->fReadBuf);
    if (!fits)
        return TOVA_E_SSL_MALFORMED;
    iTSSL_SetState(self, TOVA_SSL_ST_DONE);
    return TOVA_E_WOULDBLOCK;
}

int32_t ClientCert_Select(TSSL* self)
{
    // Set first, so the handshake goes on at state 48 whichever way the selection ends. If no
    // chain was chosen, that step answers with a no-certificate error.
    iTSSL_SetState(self, 48);
    if (!(self->fFlag & TOVA_SSL_FLAG_CLIENT_CERT_SSL2)) {
        iTSSL_Log(self->fClass, "SSL handshake state : Not allow to send client certificate");
        return TOVA_E_WOULDBLOCK;
    }
    if (iTSSL_MakeClientCertList(self) != TOVA_E_OK)
        return TOVA_E_NOMEM;
    TCert* server = nullptr;
    // The server's certificate stays decoded through the whole loop, since each candidate is
    // compared with its issuer. It is released after the loop on success and failure alike.
    if (!self->fServerCertList || TCertList_BeginDecode(self->fServerCertList, 0, &server) != 0)
        return TOVA_E_GENERIC;
    // Only chains whose first certificate the server's issuer issued too.
    TClientCertList* same = ClientCertList_New();
    int32_t code = same ? TOVA_E_OK : TOVA_E_NOMEM;
    for (int32_t i = 0; code == TOVA_E_OK && i < TClientCertList_Length(self->fClientCandidates); ++i) {
        TCertList* chain = TClientCertList_CertPath(self->fClientCandidates, i);
        TCert* first = nullptr;
        // A candidate that cannot be decoded is passed over; it does not fail the handshake.
        if (!chain || TCertList_BeginDecode(chain, 0, &first) != 0)
            continue;
        const tova_bool match = TCertDN_Equal(first->fIssuer.fData, first->fIssuer.fLength, server->fIssuer.fData,
                                              server->fIssuer.fLength);
        TCertList_EndDecode(chain, first);
        if (!match)
            continue;
        const uint32_t results = TClientCertList_VerificationResults(self->fClientCandidates, i);
        // Taking the path out makes it ours until the new list accepts it. That is why a failed
        // add has to delete it.
        TCertList* taken = TClientCertList_TakeCertPath(self->fClientCandidates, i);
        if (TClientCertList_Add(same, results, taken) < 0) {
            TCertList_Delete(taken);
            code = TOVA_E_NOMEM;
        }
    }
    TCertList_EndDecode(self->fServerCertList, server);
    // Frees the candidates that did not match. The filtered list takes their place even after an
    // error, so the connection holds no pointer to the deleted one.
    TClientCertList_Delete(self->fClientCandidates);
    self->fClientCandidates = same;
    if (code != TOVA_E_OK)
        return code;
    return iTSSL_SelectClientCert(self);
}

int32_t iTSSL2_ClientCertificate_Pack(TSSL* self)
{
    TCertList* chain = self->fClientCertList;
    TCert* mine = nullptr;
    if (!chain || TCertList_Length(chain) < 1 || TCertList_BeginDecode(chain, 0, &mine) != 0) {
        iTSSL_Log(self->fClass, "iTSSL2_ClientCertificate_Pack() : client certificate is not found");
        // A no-certificate error is a warning, and after it is sent iTSSL2_Alert_Send continues at
        // this state to wait for the server's answer. The -207 is returned at once just when no
        // alert procedure is set.
        self->fAlertState = 45;
        return Alert(self, kNoCertificate, -207);
    }
    iTSSL_Log(self->fClass, "iTSSL2_ClientCertificate_Pack() : client certificate is found");
    TSSLBuf* buf = &self->fWriteBuf;
    uint8_t* m = BeginMessage(self);
    const int32_t cert_length = int32_t(mine->fDERLen);
    // Checks the room for header, certificate and the largest signature the buffer below can hold,
    // 512 bytes, before anything is written.
    if (buf->fOffset + 6 + cert_length + 512 > iTSSL_StorageSize(buf)) {
        TCertList_EndDecode(chain, mine);
        return TOVA_E_SSL_TOO_LONG;
    }
    m[0] = kClientCertificate;
    m[1] = kX509;
    Put16(m + 2, cert_length);
    // The signature length is not known yet; it is filled in once the signature is there.
    Put16(m + 4, 0);
    std::memcpy(m + 6, mine->fDER, size_t(cert_length));
    TCertList_EndDecode(chain, mine);
    // Set before signing, because the signature is appended at this length, also when the host
    // delivers it later.
    buf->fLength = 6 + cert_length;

    uint8_t digest[16];
    TMD md;
    (void)TMD_Initialize(&md, TOVA_CRYPT_MD_ALGO_MD5);
    TMD_BeginCtx(&md);
    // What is signed binds the certificate to this connection: read key, write key, the server's
    // challenge, then the server's certificate. The server hashes the same bytes, so the order is
    // fixed.
    TMD_UpdateCtx(&md, self->fReadSpec.fKey, uint32_t(self->fReadSpec.fKeyLength));
    TMD_UpdateCtx(&md, self->fWriteSpec.fKey, uint32_t(self->fWriteSpec.fKeyLength));
    TMD_UpdateCtx(&md, self->fCertChallenge, uint32_t(self->fCertChallengeLength));
    TCert* server = nullptr;
    if (self->fServerCertList && TCertList_BeginDecode(self->fServerCertList, 0, &server) == 0) {
        TMD_UpdateCtx(&md, server->fDER, server->fDERLen);
        TCertList_EndDecode(self->fServerCertList, server);
    }
    TMD_EndCtx(&md, digest);
    TMD_Finalize(&md);
    uint8_t info[64];
    // For MD5 the DigestInfo is 18 bytes of DER and the 16 of the digest, 34 in all.
    const int32_t info_length = TDER_EncodeDigestInfo(TOVA_BER_ALG_MD5, digest, 16, info);
    if (info_length <= 0) {
        iTSSL_Log(self->fClass, "iTSSL2_ClientCertificate_Pack: fail to encode digest info");
        return -205;
    }
    // Set before the key is used, since a signature from the host may arrive after this call has
    // returned.
    iTSSL_SetState(self, 49);
    uint8_t signature[512];
    int32_t signature_length = 0;
    const int32_t code = iTSSL_EncryptByPrivateKey(self, info, info_length, signature, &signature_length);
    if (code != TOVA_E_OK)
        return code;  // -2: the host's signature finishes the message
    Put16(m + 4, signature_length);
    std::memcpy(m + buf->fLength, signature, size_t(signature_length));
    buf->fLength += signature_length;
    return TOVA_E_WOULDBLOCK;
}

int32_t Alert_Pack(TSSL* self)
{
    uint8_t* m = BeginMessage(self);
    m[0] = kError;
    Put16(m + 1, self->fAlert.fDescription);
    self->fWriteBuf.fLength = 3;
    iTSSL_SetState(self, TOVA_SSL2_ST_ALERT_SEND);
    return TOVA_E_WOULDBLOCK;
}

int32_t iTSSL2_Alert_Send(TSSL* self)
{
    const int32_t sent = iTSSL2_Send(self);
    if (sent != TOVA_E_OK)
        return sent;
    iTSSL_AlertEvent(self);
    // After a fatal ERROR has gone out the connection ends with the result that iTSSL2_Alert put
    // aside. A warning lets the handshake continue at fAlertState with a new timer.
    if (self->fAlert.fLevel == TOVA_SSL3_ALERT_FATAL) {
        self->fStateFlag |= TOVA_SSL_ST_FLAG_PENDING;
        return self->fPendingResult;
    }
    iTSSL_StartTimer(self, 3);
    iTSSL_Log(self->fClass, "iTSSL2_Alert_Send   :  iself->fAlertState = %d", int(self->fAlertState));
    iTSSL_SetState(self, self->fAlertState);
    return TOVA_E_WOULDBLOCK;
}

}  // namespace

// Queues an ERROR message and gives back the code to go on with, so a caller can return it
// directly. The cause comes out of iTSSL2_Alert_Send later, for fatal codes.
int32_t iTSSL2_Alert(TSSL* self, int32_t code, int32_t result)
{
    int32_t level = TOVA_SSL3_ALERT_FATAL;
    if (code == kNoCertificate) {
        level = TOVA_SSL3_ALERT_WARNING;
    } else if (code != kNoCipher && code != kBadCertificate && code != kUnsupportedCertificateType) {
        // A code that SSL 2.0 does not define is not sent; the connection fails at once.
        iTSSL_Log(self->fClass, "SSL handshake state : unknown error, %d", int(code));
        iTSSL_RemoveSession(self);
        return TOVA_E_GENERIC;
    }
    // A session that ended in a fatal error must not be offered again.
    if (level == TOVA_SSL3_ALERT_FATAL)
        iTSSL_RemoveSession(self);
    self->fAlert = {1, level, code};
    self->fPendingResult = result;
    iTSSL_SetState(self, TOVA_SSL2_ST_ALERT_PACK);
    return TOVA_E_WOULDBLOCK;
}

int32_t iTSSL2_GenerateKey(TSSL* self)
{
    const int32_t key_length = TSSLCipherSuite_Bulk(self->fPendingWriteSpec.fSuite)->fKeyLength;
    // With at most 32 bytes for each key, the two keys fit the 64 bytes of material.
    if (key_length <= 0 || key_length > int32_t(sizeof self->fPendingReadSpec.fKey))
        return TOVA_E_GENERIC;
    uint8_t material[64];
    TMD md;
    if (!TMD_Initialize(&md, TOVA_CRYPT_MD_ALGO_MD5))
        return TOVA_E_NOMEM;
    // Each MD5 gives 16 bytes, and both keys are cut from the blocks in a row. RC4-128 needs 32
    // bytes, so two blocks; 3DES needs 48, so three.
    for (int32_t block = 0; block * 16 < 2 * key_length; ++block) {
        // The block number is hashed as an ASCII character, '0' first, not as a binary count.
        const uint8_t digit = uint8_t('0' + block);
        TMD_BeginCtx(&md);
        TMD_UpdateCtx(&md, self->fMasterKey, uint32_t(self->fMasterKeyLength));
        TMD_UpdateCtx(&md, &digit, 1);
        TMD_UpdateCtx(&md, self->fClientRandom, uint32_t(self->fClientRandomLength));
        TMD_UpdateCtx(&md, self->fServerRandom, uint32_t(self->fServerRandomLength));
        TMD_EndCtx(&md, material + block * 16);
    }
    TMD_Finalize(&md);
    TSSLCipherSpec* specs[2] = {&self->fPendingReadSpec, &self->fPendingWriteSpec};
    for (int32_t side = 0; side < 2; ++side) {
        TSSLCipherSpec* spec = specs[side];
        spec->fKeyLength = key_length;
        // The client's read key comes first and its write key second; the server uses them the
        // other way round. With 3DES, bytes 0 to 23 are for reading and 24 to 47 for writing.
        std::memcpy(spec->fKey, material + side * key_length, size_t(key_length));
        // The keys are the MAC secrets too.
        spec->fMACSecretLength = key_length < 20 ? key_length : 20;
        // A 24-byte 3DES key is cut to 20 here to fit the field. The SSL 2.0 MAC is not affected,
        // as iTSSL_SetupCipherState takes its secret from fKey.
        std::memcpy(spec->fMACSecret, spec->fKey, size_t(spec->fMACSecretLength));
    }
    return TOVA_E_OK;
}

int32_t iTSSL2_HandleStep(TSSL* self)
{
    // One call does one step. A full handshake runs from 32 through 43 and ends through 46. A
    // certificate request goes round by 44, 47, 48, 49 and 45 first. A resumed session jumps from
    // 35 to 38.
    switch (self->fState) {
    case 32: return ClientHello_Pack(self);
    case 33: return Send(self, 34, 0);
    case 34: return ServerHello_Recv(self);
    case 35: return iTSSL2_ServerHello_Receive(self);
    case 36: return iTSSL2_ClientMasterKey_Pack(self);
    // No timer is started for the master key, as the server does not answer it; the
    // CLIENT-FINISHED that follows starts one.
    case 37: return Send(self, 38, -1);
    case 38: return GenerateKey(self);
    case 39: return ClientFinished_Pack(self);
    case 40: return Send(self, 41, 2);
    case 41: return iTSSL2_ServerVerify_Receive(self);
    case 42: return ServerVerify_Unpack(self);
    case 43:
    case 45: return iTSSL2_ServerResponse_Receive(self);
    case 44: return RequestCertificate_Unpack(self);
    case 46: return ServerFinished_Unpack(self);
    case 47: return ClientCert_Select(self);
    case 48: return iTSSL2_ClientCertificate_Pack(self);
    case 49: return Send(self, 45, 4);
    case TOVA_SSL2_ST_ALERT_PACK: return Alert_Pack(self);
    case TOVA_SSL2_ST_ALERT_SEND: return iTSSL2_Alert_Send(self);
    // Reached for states outside the SSL 2.0 handshake, TOVA_SSL_ST_DONE among them.
    default: return TOVA_E_GENERIC;
    }
}

}  // namespace tova2
