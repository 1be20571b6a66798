// The SSL 3.0 and TLS 1.0 client handshake: the steps of states 2 to 29
// with RSA key exchange, session resumption and the client's certificate.
#include "tova/libssl/ssl/tova_ssl_internal.h"

#include <cstring>

namespace tova2 {

namespace {

// The values from 0 to 20 are type bytes as they stand on the wire. kChangeCipherSpec is negative
// so that it can't equal a type byte read from a message, which lies between 0 and 255.
enum : int32_t {
    kHelloRequest = 0,
    kClientHello = 1,
    kServerHello = 2,
    kCertificate = 11,
    kServerKeyExchange = 12,
    kCertificateRequest = 13,
    kServerHelloDone = 14,
    kCertificateVerify = 15,
    kClientKeyExchange = 16,
    kFinished = 20,
    kChangeCipherSpec = -20,  // a ChangeCipherSpec record where a message was read
};
// Alert descriptions of TLS 1.0: illegal_parameter and decrypt_error.
constexpr int32_t kIllegalParameter = 47;
constexpr int32_t kDecryptError = 51;

// Where an alert procedure is set, its return value replaces result, so a caller has to return
// what Alert gives back and not its own code. Without a procedure no alert goes out and result
// comes back unchanged.
int32_t Alert(TSSL* self, int32_t description, int32_t result)
{
    return self->fAlertProc ? self->fAlertProc(self, description, result) : result;
}

// Big-endian, as the protocol's lengths are: 0x1234 becomes 0x12, 0x34. Bits above the lowest 16
// are dropped without notice, so the caller keeps the value in range.
void Put16(uint8_t* p, int32_t value)
{
    p[0] = uint8_t(value >> 8);
    p[1] = uint8_t(value);
}
// The top byte is stored here and the lower two by Put16, whose casts discard what is above them:
// 0x012345 becomes 0x01, 0x23, 0x45.
void Put24(uint8_t* p, int32_t value)
{
    p[0] = uint8_t(value >> 16);
    Put16(p + 1, value);
}
// The results are at most 65535 and 16777215 and never negative, so sums such as 4 + body or at +
// 3 + n in the bounds checks can't overflow an int32_t.
int32_t Get16(const uint8_t* p) { return (p[0] << 8) | p[1]; }
int32_t Get24(const uint8_t* p) { return (p[0] << 16) | Get16(p + 1); }

// Both hashes run over the handshake messages in the order they are sent and received. The
// Finished and CertificateVerify values are taken from them, so a message left out, added twice or
// added out of order makes the two sides disagree.
void Digest(TSSL* self, const uint8_t* bytes, int32_t length)
{
    TMD_UpdateCtx(&self->fHandshakeMD5, bytes, uint32_t(length));
    TMD_UpdateCtx(&self->fHandshakeSHA1, bytes, uint32_t(length));
}

// Starts a handshake message of the type in the write buffer: its body.
uint8_t* BeginMessage(TSSL* self, int32_t type, int32_t* out_room)
{
    // The record layer picks the place. The four bytes taken off the room are the type and a
    // 24-bit length, and the length stays unset until EndMessage knows the body.
    uint8_t* p = iTSSL3_BeginRecord(self, out_room);
    p[0] = uint8_t(type);
    *out_room -= 4;
    return p + 4;
}
// Ends it with the body's length and adds it to the digests.
void EndMessage(TSSL* self, int32_t body)
{
    // Finds the message again from the buffer's offset, so fOffset must not move between
    // BeginMessage and this call.
    TSSLBuf* buf = &self->fWriteBuf;
    uint8_t* p = buf->fPtr + buf->fOffset;
    Put24(p + 1, body);
    buf->fLength = 4 + body;
    // The digest is taken when the message is built, not when it is sent, so a send step that has
    // to be repeated doesn't add it twice.
    Digest(self, p, 4 + body);
}

// ---- Receiving ---------------------------------------------------------------------------

const uint8_t* MessageAt(TSSL* self) { return self->fReadBuf.fPtr + self->fReadBuf.fOffset; }
// This is the length the peer claims. It can be relied on once iTSSL3_RecvHandshake has returned
// the message, as that checks it against the bytes in the buffer.
int32_t MessageBody(TSSL* self) { return Get24(MessageAt(self) + 1); }

// The current message is done with: into the digests, and off the record.
void Consume(TSSL* self, tova_bool digest)
{
    // One record can carry several messages. After a body of 70 bytes the offset moves by 74, onto
    // the next message's header; when nothing is left the buffer is reset and the next read
    // fetches a new record. Pointers into the message must not be used after this, so callers copy
    // what they need first.
    TSSLBuf* buf = &self->fReadBuf;
    const int32_t n = 4 + MessageBody(self);
    if (digest)
        Digest(self, MessageAt(self), n);
    buf->fOffset += n;
    buf->fLength -= n;
    if (buf->fLength <= 0)
        iTSSL_ResetBuf(buf);
}

// The next handshake message of the records read (HelloRequests skipped):
// 0 with its type, or the failure.
int32_t iTSSL3_RecvHandshake(TSSL* self, int32_t* out_type)
{
    TSSLBuf* buf = &self->fReadBuf;
    for (;;) {
        // A new record is read when the last one is used up; otherwise the next message comes from
        // the bytes already here. A step that doesn't consume its message leaves it in place,
        // which is how the receiving steps hand it to the unpacking ones.
        if (buf->fState != TOVA_SSL_RWST_READ_DONE || buf->fLength <= 0) {
            int32_t code = iTSSL_RecvCiphertext(self);
            if (code == TOVA_E_OK)
                code = iTSSL_DecryptStreamCipherText(self);
            // A failed or unfinished read returns with the handshake state as it was, so the same
            // step can be run again.
            if (code != TOVA_E_OK)
                return code;
            // The content type is the record's first byte, while p points past the header at the
            // decrypted content.
            const int32_t type = buf->fPtr[0];
            const uint8_t* p = buf->fPtr + buf->fOffset;
            // This comes before the branches that look at p[0] and p[1], as an empty fragment has
            // no content bytes.
            if (buf->fLength == 0) {
                iTSSL_Log(self->fClass, "iTSSL3_RecvHandshake: Receive an empty fragment!");
                iTSSL_ResetBuf(buf);
                return Alert(self, TOVA_SSL3_AD_UNEXPECTED_MESSAGE, TOVA_E_SSL_MALFORMED);
            }
            // An alert is two bytes, level and description. A shorter one falls through and is
            // refused below as an unexpected record.
            if (type == TOVA_SSL3_RT_ALERT && buf->fLength >= 2) {
                iTSSL_Log(self->fClass, "iTSSL3_RecvHandshake: RecvAlert %d %d", int(p[0]), int(p[1]));
                return iTSSL3_ReceivedAlert(self, p, "iTSSL3_RecvHandshake");
            }
            // ChangeCipherSpec is a record type of its own, not a handshake message, and is
            // accepted in state 27 alone. The record stays in the buffer, where
            // ChangeCipherSpec_Recv checks its content.
            if (type == TOVA_SSL3_RT_CHANGE_CIPHER_SPEC && self->fState == 27) {
                *out_type = kChangeCipherSpec;
                return TOVA_E_OK;
            }
            if (type != TOVA_SSL3_RT_HANDSHAKE) {
                iTSSL_Log(self->fClass, "iTSSL3_RecvHandshake: Unknown message %d", int(type));
                iTSSL_Log(self->fClass, "iTSSL3_RecvHandshake: unexpected message");
                iTSSL_ResetBuf(buf);
                return Alert(self, TOVA_SSL3_AD_UNEXPECTED_MESSAGE, TOVA_E_SSL_MALFORMED);
            }
        }
        // The header has to be there before its length may be read, and the whole message must lie
        // in the record: with 100 bytes left, a body of 96 passes and one of 97 is refused. The
        // unpacking steps count on 4 + MessageBody bytes being readable.
        if (buf->fLength < 4 || 4 + MessageBody(self) > buf->fLength) {
            iTSSL_ResetBuf(buf);
            return Alert(self, kIllegalParameter, TOVA_E_GENERIC);
        }
        *out_type = MessageAt(self)[0];
        if (*out_type != kHelloRequest)
            return TOVA_E_OK;
        iTSSL_Log(self->fClass, "SSL handshake state : We got HelloRequest. Ignore this message");
        // A HelloRequest isn't part of the handshake hashes, so it is taken off without being
        // digested. The loop then goes on with the rest of the record or with a new one.
        Consume(self, tova_false);
    }
}

// ---- Steps -------------------------------------------------------------------------------

int32_t ClientHello_Pack(TSSL* self)
{
    // The body is version, random, session ID, cipher suites and compression methods, each
    // variable part led by its length. The message is digested here and sent by the next state's
    // step.
    int32_t room = 0;
    uint8_t* p = BeginMessage(self, kClientHello, &room);
    uint8_t* start = p;
    *p++ = 3;
    *p++ = uint8_t(self->fVersion.fMinor);
    if (!iTSSL_Random(self, self->fClientRandom, 32))
        return TOVA_E_NOMEM;
    self->fClientRandomLength = 32;
    std::memcpy(p, self->fClientRandom, 32);
    p += 32;
    *p++ = uint8_t(self->fSessionIdLength);
    std::memcpy(p, self->fSessionId, size_t(self->fSessionIdLength));
    p += self->fSessionIdLength;
    // The suites are written two bytes further on, because their length is known only from the
    // return value; Put16 then fills the gap in front of them.
    const int32_t suites = TSSLCipherSuitePref_EncodeSSL3(&self->fClass->fPref, 2, p + 2);
    Put16(p, suites);
    // After the suites comes a compression list with a single entry, the null method.
    p += 2 + suites;
    *p++ = 1;
    *p++ = 0;
    EndMessage(self, int32_t(p - start));
    // The offered version opens the pre-master secret.
    self->fPreMasterSecret[0] = 3;
    // Stored now because iTSSL3_ServerHello_Unpack may change fVersion to the server's choice,
    // while the secret has to carry the version that was offered. PreMaster fills the other 46
    // bytes.
    self->fPreMasterSecret[1] = uint8_t(self->fVersion.fMinor);
    iTSSL_SetState(self, TOVA_SSL3_ST_CLIENT_HELLO_SEND);
    return TOVA_E_WOULDBLOCK;
}

// The hello in SSL 2.0 form, so that an SSL 2.0 server can answer too.
int32_t V2ClientHello_Pack(TSSL* self)
{
    // This form has no four-byte handshake header, so BeginMessage and EndMessage can't be used:
    // the buffer is set up, measured and digested by hand.
    TSSLBuf* buf = &self->fWriteBuf;
    iTSSL_ResetBuf(buf);
    buf->fState = TOVA_SSL_RWST_WRITE_START;
    buf->fOffset = iTSSL2_MessageOffset(self, 0);
    uint8_t* m = buf->fPtr + buf->fOffset;
    // The fixed part takes 9 bytes: type 1, version 2, and three 2-byte lengths for the cipher
    // specs, the session ID and the challenge.
    uint8_t* specs = m + 9;
    // The SSL 2.0 specs go first and the SSL 3.0 suites directly behind them; n is the byte length
    // of both together.
    int32_t n = TSSLCipherSuitePref_EncodeSSL2(&self->fClass->fPref, specs);
    n += TSSLCipherSuitePref_EncodeSSL3(&self->fClass->fPref, 3, specs + n);
    if (!iTSSL_Random(self, self->fClientRandom, 16))
        return TOVA_E_NOMEM;
    // The length of 16 also tells iTSSL3_ServerHello_Unpack that this form was sent and that the
    // random must still be widened to 32 bytes.
    self->fClientRandomLength = 16;
    m[0] = 1;  // CLIENT-HELLO
    m[1] = 3;
    m[2] = uint8_t(self->fVersion.fMinor);
    Put16(m + 3, n);
    // The session ID length is 0, so this hello doesn't offer to resume a session.
    Put16(m + 5, 0);
    Put16(m + 7, 16);
    std::memcpy(specs + n, self->fClientRandom, 16);
    // With 30 bytes of specs the message is 9 + 30 + 16 = 55 bytes long.
    buf->fLength = 9 + n + 16;
    // The digests start at the message type and leave out the SSL 2.0 record header in front of
    // it.
    Digest(self, m, buf->fLength);
    self->fPreMasterSecret[0] = 3;
    self->fPreMasterSecret[1] = uint8_t(self->fVersion.fMinor);
    iTSSL_SetState(self, TOVA_SSL3_ST_V2CLIENT_HELLO_SEND);
    return TOVA_E_WOULDBLOCK;
}

int32_t V2ClientHello_Send(TSSL* self)
{
    // The state moves on only after a complete send; until then the step returns the sender's code
    // and is run again. The answer is awaited in the same state as after an SSL 3.0 hello.
    const int32_t sent = iTSSL2_Send(self);
    if (sent != TOVA_E_OK)
        return sent;
    iTSSL_SetState(self, TOVA_SSL3_ST_SERVER_HELLO_RECV);
    iTSSL_StartTimer(self, 0);
    return TOVA_E_WOULDBLOCK;
}

int32_t ClientHello_Send(TSSL* self)
{
    // On any result but TOVA_E_OK the state stays, so the next call goes on with the same message.
    const int32_t sent = iTSSL3_Send(self, TOVA_SSL3_RT_HANDSHAKE, tova_false);
    if (sent != TOVA_E_OK)
        return sent;
    iTSSL_SetState(self, TOVA_SSL3_ST_SERVER_HELLO_RECV);
    iTSSL_StartTimer(self, 0);
    return TOVA_E_WOULDBLOCK;
}

int32_t ServerHello_Recv(TSSL* self)
{
    int32_t type = 0;
    const int32_t code = iTSSL3_RecvHandshake(self, &type);
    // A connection that ends or fails here, after TLS 1.0 was offered and with no close received,
    // is taken as a server that can't cope with TLS. The session is removed and a code of its own
    // returned, so the caller can tell this from an ordinary read failure. With SSL 3.0 offered
    // the plain code is returned.
    if ((code == TOVA_E_SSL_EOF || code == TOVA_E_SSL_TCP_READ) && self->fVersion.fMinor == 1 &&
        !(self->fStateFlag & TOVA_SSL_ST_FLAG_CLOSE_RECEIVED)) {
        iTSSL_RemoveSession(self);
        iTSSL_Log(self->fClass, "SSL handshake state : Maybe TLS intolerant server...");
        return TOVA_E_SSL_TLS_INTOLERANT;
    }
    if (code != TOVA_E_OK)
        return code;
    if (type != kServerHello)
        return Alert(self, TOVA_SSL3_AD_UNEXPECTED_MESSAGE, TOVA_E_SSL_MALFORMED);
    // The message isn't consumed: iTSSL3_ServerHello_Unpack reads it from the buffer in state 7.
    iTSSL_SetState(self, 7);
    return TOVA_E_WOULDBLOCK;
}

int32_t iTSSL3_ServerHello_Unpack(TSSL* self)
{
    const uint8_t* m = MessageAt(self);
    const int32_t body = MessageBody(self);
    const uint8_t* p = m + 4;
    // Version 2, random 32 and the ID's length byte make the 35 bytes that must exist before p[34]
    // may be read.
    if (body < 35)
        return Alert(self, kIllegalParameter, TOVA_E_SSL_MALFORMED);
    // 32 is the protocol's longest session ID. The check has to stand before the copies into
    // fSessionId.
    if (p[34] > 32) {
        iTSSL_Log(self->fClass, "SSL handshake state : too long ID length %d!!", int(p[34]));
        return Alert(self, kIllegalParameter, TOVA_E_SSL_MALFORMED);
    }
    // After the ID come the suite's two bytes and the compression byte: a 32-byte ID needs a body
    // of at least 70. A longer body is accepted, and Consume skips the extra bytes by the header's
    // length.
    if (35 + p[34] + 3 > body)
        return Alert(self, kIllegalParameter, TOVA_E_SSL_MALFORMED);
    const int32_t major = p[0];
    const int32_t minor = p[1];
    std::memcpy(self->fServerRandom, p + 2, 32);
    self->fServerRandomLength = 32;
    // After an SSL 2.0 hello the 16-byte challenge becomes the right half of the client random,
    // with zeros in front. Key derivation and the key exchange signature both use 32 bytes, so
    // this must happen before either.
    if (self->fClientRandomLength == 16) {
        std::memmove(self->fClientRandom + 16, self->fClientRandom, 16);
        std::memset(self->fClientRandom, 0, 16);
        self->fClientRandomLength = 32;
    }
    const int32_t id_length = p[34];
    const uint8_t* id = p + 35;
    const tova_bool resuming = (self->fFlag & TOVA_SSL_FLAG_RESUMING) != 0;
    // Without an offer to resume, the server's ID is simply recorded. With one, the same ID in the
    // answer means the server agrees; an empty or different ID means a full handshake.
    if (!resuming) {
        self->fSessionIdLength = id_length;
        std::memcpy(self->fSessionId, id, size_t(id_length));
    } else if (id_length == 0) {
        iTSSL_Log(self->fClass, "SSL handshake state : ID will not be cached in Server's DB");
        iTSSL_DropSession(self);
    } else if (id_length != self->fSessionIdLength || std::memcmp(id, self->fSessionId, size_t(id_length)) != 0) {
        iTSSL_Log(self->fClass, "SSL handshake state : Fail to Reuse-ID");
        iTSSL_DropSession(self);
        self->fSessionIdLength = id_length;
        std::memcpy(self->fSessionId, id, size_t(id_length));
    } else {
        iTSSL_Log(self->fClass, "SSL handshake state : Session reuse");
        iTSSL_CountReuse(self);
    }
    const uint8_t* q = id + id_length;
    // A negative result means that the server picked a suite outside the client's own preferences,
    // which ends the handshake.
    const int32_t suite = TSSLCipherSuitePref_FindSSL3(&self->fClass->fPref, q);
    if (suite < 0)
        return Alert(self, TOVA_SSL3_AD_HANDSHAKE_FAILURE, TOVA_E_SSL_NO_CIPHER);
    // The suite is only pending in both directions. Each side is switched separately by
    // iTSSL_ActivateCipher, at that direction's ChangeCipherSpec.
    self->fPendingReadSpec.fSuite = self->fPendingWriteSpec.fSuite = suite;
    self->fPendingReadSpec.fCompression = self->fPendingWriteSpec.fCompression = q[2];
    iTSSL_Log(self->fClass, "iTSSL3_ServerHello_Unpack: SSL Protocol Version %d.%d", int(major), int(minor));
    iTSSL_Log(self->fClass, "iTSSL3_ServerHello_Unpack: CipherSuite : %s", TSSLCipherSuite_Get(suite)->fName);
    // All pointers into the message are finished with here; major, minor and the suite were copied
    // out before.
    Consume(self, tova_true);
    // The flag is read afresh and not taken from resuming, as the session may have been dropped
    // above.
    if (self->fFlag & TOVA_SSL_FLAG_RESUMING) {
        // A resumed session must keep the version it was made with. The handshake then skips
        // certificates and key exchange and goes straight to key generation.
        if (major != self->fVersion.fMajor || minor != self->fVersion.fMinor)
            return Alert(self, TOVA_SSL3_AD_HANDSHAKE_FAILURE, TOVA_E_GENERIC);
        iTSSL_SetState(self, 21);
        return TOVA_E_WOULDBLOCK;
    }
    iTSSL_BeginFullHandshake(self);
    if (major != 3)
        return Alert(self, kIllegalParameter, TOVA_E_GENERIC);
    // The server's minor version is accepted only if its own flag allows it: 3.1 is TLS 1.0 and
    // 3.0 is SSL 3.0. The choice also sets the alert procedure used from here on.
    if (minor == 1) {
        if (!(self->fFlag & TOVA_SSL_FLAG_TLS1))
            return Alert(self, TOVA_SSL3_AD_HANDSHAKE_FAILURE, TOVA_E_GENERIC);
        self->fAlertProc = iTLS1_Alert;
    } else if (minor == 0) {
        if (!(self->fFlag & TOVA_SSL_FLAG_SSL3))
            return Alert(self, TOVA_SSL3_AD_HANDSHAKE_FAILURE, TOVA_E_GENERIC);
        self->fAlertProc = iTSSL3_Alert;
        self->fFlag &= ~TOVA_SSL_FLAG_TLS1;
    } else {
        return Alert(self, kIllegalParameter, TOVA_E_GENERIC);
    }
    // Later steps choose their formats by this minor version: the key exchange's length field, the
    // reply without a certificate, CertificateVerify and Finished.
    self->fVersion = {3, uint16_t(minor)};
    iTSSL_SetState(self, 8);
    return TOVA_E_WOULDBLOCK;
}

// Checks the type of the next message without consuming it, so that the step of the state next can
// unpack it. A wrong type ends the handshake with unexpected_message.
int32_t Expect(TSSL* self, int32_t wanted, int32_t next)
{
    int32_t type = 0;
    const int32_t code = iTSSL3_RecvHandshake(self, &type);
    if (code != TOVA_E_OK)
        return code;
    if (type != wanted)
        return Alert(self, TOVA_SSL3_AD_UNEXPECTED_MESSAGE, TOVA_E_SSL_MALFORMED);
    iTSSL_SetState(self, next);
    return TOVA_E_WOULDBLOCK;
}

int32_t iTSSL3_ServerCertificate_Unpack(TSSL* self)
{
    const uint8_t* p = MessageAt(self) + 4;
    const int32_t body = MessageBody(self);
    // A body too short for the list's length counts as an empty list, and both are refused.
    const int32_t list = body >= 3 ? Get24(p) : 0;
    if (list == 0)
        return Alert(self, TOVA_SSL3_AD_HANDSHAKE_FAILURE, TOVA_E_SSL_MALFORMED);
    // The list must fill the body behind its 3-byte length. One certificate of 1000 bytes gives
    // list 1003 and body 1006, and 4 + 1006 equals 1003 + 7.
    if (4 + body != list + 7)
        return Alert(self, kIllegalParameter, TOVA_E_GENERIC);
    // A list kept from before is released first, as the field is about to be overwritten.
    if (self->fServerCertList)
        TCertList_Delete(self->fServerCertList);
    self->fServerCertList = CertList_New(TOVA_CERTLIST_TYPE_SERVER);
    if (!self->fServerCertList)
        return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, TOVA_E_NOMEM);
    const TSSLLibrary* klass = self->fClass;
    int32_t at = 3;
    // Each entry is a 3-byte length and a certificate. The loop needs a whole length field to go
    // on, so one or two stray bytes at the end leave at short of body and are caught after it.
    while (at + 3 <= body) {
        const int32_t n = Get24(p + at);
        if (at + 3 + n > body || n <= 0)
            return Alert(self, kIllegalParameter, TOVA_E_GENERIC);
        // A limit of 0 or less means no limit on a certificate's size.
        if (klass->fCertLimitLen > 0 && n > klass->fCertLimitLen)
            return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, -201);
        if (TCertList_AddDER(self->fServerCertList, p + at + 3, n, 0) < 0)
            return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, TOVA_E_NOMEM);
        at += 3 + n;
    }
    if (at != body)
        return Alert(self, kIllegalParameter, TOVA_E_GENERIC);
    const int32_t count = TCertList_Length(self->fServerCertList);
    Consume(self, tova_true);
    // The result is a set of problem bits. Only lack of memory and a database failure stop the
    // handshake in this step; the others are kept in fProblems, and ServerResponse_Recv calls
    // iTSSL_ConfirmServerCert once the server's hello is done.
    uint32_t bits = iTSSL_VerifyServerCertList(self);
    // With a limit of 3, a chain of 4 certificates is marked as having no trusted issuer; 0 or
    // less sets no limit.
    if (klass->fCertChainLimitLen > 0 && klass->fCertChainLimitLen < count)
        bits |= TOVA_CERT_STATUS_NO_TRUSTED_ISSUER;
    self->fProblems = bits;
    if (bits & TOVA_CERT_STATUS_NOMEM) {
        iTSSL_Log(self->fClass, "iTSSL3_ServerCertificate_Unpack : no memory");
        return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, TOVA_E_NOMEM);
    }
    if (bits & TOVA_CERT_STATUS_DATABASE)
        return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, -202);
    iTSSL_SetState(self, 10);
    return TOVA_E_WOULDBLOCK;
}

// Serves three states that differ in what may still come: in 10 a key exchange, a certificate
// request or the end, in 12 a request or the end, in 14 just the end. This keeps the optional
// messages in order and stops either from coming twice.
int32_t ServerResponse_Recv(TSSL* self)
{
    int32_t type = 0;
    const int32_t code = iTSSL3_RecvHandshake(self, &type);
    if (code != TOVA_E_OK)
        return code;
    const tova_bool resuming = (self->fFlag & TOVA_SSL_FLAG_RESUMING) != 0;
    if (type == kServerKeyExchange) {
        iTSSL_Log(self->fClass, "SSL handshake state : Umm. It may be a server key exchange message.");
        if (!(self->fFlag & TOVA_SSL_FLAG_TEMP_RSA)) {
            iTSSL_Log(self->fClass, "SSL handshake state : Not allow to use temporal RSA key!!");
        } else if (!resuming && self->fState == 10) {
            iTSSL_Log(self->fClass, "SSL handshake state : Trying explicit key exchange mode.");
            iTSSL_SetState(self, 11);
            return TOVA_E_WOULDBLOCK;
        }
        return Alert(self, TOVA_SSL3_AD_UNEXPECTED_MESSAGE, TOVA_E_SSL_MALFORMED);
    }
    if (type == kCertificateRequest) {
        if (resuming || (self->fState != 10 && self->fState != 12))
            return Alert(self, TOVA_SSL3_AD_UNEXPECTED_MESSAGE, TOVA_E_SSL_MALFORMED);
        iTSSL_SetState(self, 13);
        return TOVA_E_WOULDBLOCK;
    }
    if (type != kServerHelloDone)
        return Alert(self, TOVA_SSL3_AD_UNEXPECTED_MESSAGE, TOVA_E_SSL_MALFORMED);
    iTSSL_StopTimer(self);
    iTSSL_Log(self->fClass, "SSL handshake state : SERVER HELLO DONE");
    Consume(self, tova_true);
    // Empties the write buffer of what was sent earlier, before the client's next messages are
    // built in it.
    iTSSL_ResetBuf(&self->fWriteBuf);
    // The state is set before iTSSL_ConfirmServerCert is called, because that call's result is
    // returned as this step's own and the handshake must already stand at the right next step.
    iTSSL_SetState(self, (self->fStateFlag & TOVA_SSL_ST_FLAG_CERT_REQUESTED) ? 15 : 18);
    if (!resuming && self->fServerCertList)
        return iTSSL_ConfirmServerCert(self);
    return TOVA_E_WOULDBLOCK;
}

int32_t iTSSL3_ServerKeyExchange_Unpack(TSSL* self)
{
    const uint8_t* p = MessageAt(self) + 4;
    const int32_t body = MessageBody(self);
    // The modulus and the exponent's length field must be inside the body before the exponent's
    // length is read.
    if (body < 2 || 2 + Get16(p) + 2 > body)
        return Alert(self, kIllegalParameter, TOVA_E_GENERIC);
    const int32_t modulus_field = Get16(p);
    const uint8_t* modulus = p + 2;
    const int32_t exponent_field = Get16(p + 2 + modulus_field);
    const uint8_t* exponent = p + 4 + modulus_field;
    // params covers both numbers with their length fields: a 64-byte modulus and a 3-byte exponent
    // give 4 + 64 + 3 = 71. The signature's length follows at that offset, and a 64-byte signature
    // makes a body of 137.
    const int32_t params = 4 + modulus_field + exponent_field;
    if (params + 2 > body || params + 2 + Get16(p + params) > body)
        return Alert(self, kIllegalParameter, TOVA_E_GENERIC);
    const int32_t signature_length = Get16(p + params);
    const uint8_t* signature = p + params + 2;
    int32_t skip = 0;
    // Leading zeros don't count towards the key size: a 65-byte field starting with one zero is a
    // 64-byte modulus. A modulus of nothing but zeros is refused.
    while (skip < modulus_field && modulus[skip] == 0)
        ++skip;
    if (skip == modulus_field)
        return Alert(self, kIllegalParameter, TOVA_E_GENERIC);
    // The temporary modulus may have at most 128 bytes, which is 1024 bits.
    if (modulus_field - skip >= 129) {
        iTSSL_Log(self->fClass, "iTSSL3_ServerKeyExchange_Unpack : RSA Modulus Len = %d. This is invalid !!",
                  int(modulus_field - skip));
        return Alert(self, kIllegalParameter, TOVA_E_GENERIC);
    }
    uint8_t hashes[512];
    uint32_t hashes_length = 0;
    TCert* cert = nullptr;
    // Entry 0 is the server's own certificate. Its decoded form is held until TCertList_EndDecode,
    // which follows right after the decryption, before any return.
    if (!self->fServerCertList || TCertList_BeginDecode(self->fServerCertList, 0, &cert) != 0)
        return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, TOVA_E_GENERIC);
    const int32_t status = TRSAPublicKey_Decrypt(&cert->fPublicKey, signature, uint32_t(signature_length), hashes,
                                                 &hashes_length);
    TCertList_EndDecode(self->fServerCertList, cert);
    // The decrypted signature must be exactly an MD5 and a SHA-1 hash side by side, 16 + 20 = 36
    // bytes.
    if (status != 0 || hashes_length != 36) {
        iTSSL_Log(self->fClass, "iTSSL3_ServerKeyExchange_Unpack: TRSAPublicDecrypt: error status %d", int(status));
        return Alert(self, kDecryptError, TOVA_E_SSL_RSA);
    }
    uint8_t expected[36];
    // Both hashes cover the two randoms and the parameters as received, with length fields and
    // leading zeros. The randoms tie the key to this handshake, so a signed key from another one
    // doesn't match.
    for (int32_t algorithm : {TOVA_CRYPT_MD_ALGO_MD5, TOVA_CRYPT_MD_ALGO_SHA1}) {
        TMD md;
        (void)TMD_Initialize(&md, algorithm);
        TMD_BeginCtx(&md);
        TMD_UpdateCtx(&md, self->fClientRandom, 32);
        TMD_UpdateCtx(&md, self->fServerRandom, 32);
        TMD_UpdateCtx(&md, p, uint32_t(params));
        TMD_EndCtx(&md, expected + (algorithm == TOVA_CRYPT_MD_ALGO_MD5 ? 0 : 16));
        TMD_Finalize(&md);
    }
    if (std::memcmp(expected, hashes, 36) != 0) {
        iTSSL_Log(self->fClass, "iTSSL3_ServerKeyExchange_Unpack: MD5/SHA hash inconsistent!!");
        return Alert(self, TOVA_SSL3_AD_HANDSHAKE_FAILURE, TOVA_E_GENERIC);
    }
    TRSAKey_Tidy(&self->fTempRSAKey);
    TRSAKey_Initialize(&self->fTempRSAKey, 0);
    if (!TRSAPublicKey_Setup(&self->fTempRSAKey, uint32_t(modulus_field - skip), uint32_t(exponent_field)))
        return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, TOVA_E_NOMEM);
    // The key's buffer holds the modulus without its leading zeros and the exponent directly
    // behind it. Both are copied out of the read buffer before Consume gives the message up.
    std::memcpy(self->fTempRSAKey.fBuffer, modulus + skip, size_t(modulus_field - skip));
    std::memcpy(self->fTempRSAKey.fBuffer + (modulus_field - skip), exponent, size_t(exponent_field));
    // Tells iTSSL3_ClientKeyExchange_Encrypt to use this key in place of the certificate's.
    self->fStateFlag |= TOVA_SSL_ST_FLAG_TEMP_RSA;
    Consume(self, tova_true);
    iTSSL_SetState(self, 12);
    return TOVA_E_WOULDBLOCK;
}

int32_t CertificateRequest_Unpack(TSSL* self)
{
    const uint8_t* p = MessageAt(self) + 4;
    const int32_t body = MessageBody(self);
    const int32_t types = body >= 1 ? p[0] : 0;
    // Holds only when the type bytes all lie in the message with something behind them. Otherwise
    // the details are passed over and the request still counts.
    if (body > 1 + types) {
        static const char* const kNames[] = {"unknown, ", "rsa_sign, ", "dss_sign, ", "rsa_fixed_dh, ", "dss_fixed_dh, "};
        char text[200] = "Request Cert Type : ";
        // Eight types at most are named. The heading's 20 characters and eight names of up to 14
        // come to 132, which fits the 200 bytes.
        for (int32_t i = 0; i < types && i < 8; ++i)
            std::strncat(text, kNames[p[1 + i] <= 4 ? p[1 + i] : 0], sizeof text - std::strlen(text) - 1);
        iTSSL_Log(self->fClass, "%s", text);
        const int32_t names = body - 1 - types;
        // names counts the list's own 2-byte length as well, so an empty list gives 2 and isn't
        // stored.
        if (names > 3) {
            if (self->fCANames)
                tova_std_handle_free(self->fCANames);
            TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
            self->fCANames = tova_std_handle_alloc(names);
            if (!self->fCANames)
                return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, TOVA_E_NOMEM);
            // The stored bytes keep that 2-byte length in front, which is why ClientCert_Select
            // begins at offset 2.
            std::memcpy(tova_std_handle_lock(self->fCANames), p + 1 + types, size_t(names));
            tova_std_handle_unlock(self->fCANames);
        }
    }
    Consume(self, tova_true);
    // Makes ServerResponse_Recv go to state 15 and not 18 when the server's hello is done.
    self->fStateFlag |= TOVA_SSL_ST_FLAG_CERT_REQUESTED;
    iTSSL_SetState(self, 14);
    return TOVA_E_WOULDBLOCK;
}

int32_t ClientCert_Select(TSSL* self)
{
    const uint32_t allowed = self->fVersion.fMinor == 1 ? TOVA_SSL_FLAG_CLIENT_CERT_TLS1 : TOVA_SSL_FLAG_CLIENT_CERT_SSL3;
    // Set first, so that the paths below all lead to iTSSL3_ClientCertificate_Pack. If sending
    // isn't allowed, no choice is made here and that step answers with what fClientCertList holds.
    iTSSL_SetState(self, 16);
    if (!(self->fFlag & allowed)) {
        iTSSL_Log(self->fClass, "SSL handshake state : Not allow to send client certificate");
        return TOVA_E_WOULDBLOCK;
    }
    if (iTSSL_MakeClientCertList(self) != TOVA_E_OK)
        return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, TOVA_E_NOMEM);
    // Only chains whose last issuer the server named.
    if (self->fCANames) {
        TClientCertList* named = ClientCertList_New();
        if (!named)
            return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, TOVA_E_NOMEM);
        const int32_t names_length = tova_std_handle_size(self->fCANames);
        const uint8_t* names = static_cast<const uint8_t*>(tova_std_handle_lock(self->fCANames));
        // Failures are carried in code and not returned from the loop, so that the names are
        // unlocked and the old candidates released first.
        int32_t code = TOVA_E_OK;
        for (int32_t i = 0; i < TClientCertList_Length(self->fClientCandidates) && code == TOVA_E_OK; ++i) {
            TCertList* chain = TClientCertList_CertPath(self->fClientCandidates, i);
            TCert* last = nullptr;
            tova_bool listed = tova_false;
            if (chain && TCertList_BeginDecode(chain, TCertList_Length(chain) - 1, &last) == 0) {
                // Each name is a 2-byte length and the DER bytes. For names of 80 and 90 bytes the
                // list is 176 long, and at goes from 2 to 84 to 176, where the loop ends.
                for (int32_t at = 2; at + 2 <= names_length && !listed;) {
                    const int32_t n = Get16(names + at);
                    // The bounds are tested before the memcmp, so a length that runs past the list
                    // is no match and ends the loop.
                    listed = at + 2 + n <= names_length && uint32_t(n) == last->fIssuer.fLength &&
                             std::memcmp(names + at + 2, last->fIssuer.fData, size_t(n)) == 0;
                    at += 2 + n;
                }
                TCertList_EndDecode(chain, last);
            }
            if (listed) {
                const uint32_t results = TClientCertList_VerificationResults(self->fClientCandidates, i);
                // The chain is taken out of the old list, so deleting that list leaves it alone.
                // If it can't be added to the new one it has no owner and is deleted here.
                TCertList* taken = TClientCertList_TakeCertPath(self->fClientCandidates, i);
                if (TClientCertList_Add(named, results, taken) < 0) {
                    TCertList_Delete(taken);
                    code = TOVA_E_NOMEM;
                }
            }
        }
        tova_std_handle_unlock(self->fCANames);
        TClientCertList_Delete(self->fClientCandidates);
        // Replaced before code is looked at, so the field doesn't keep pointing at the deleted
        // list when the step fails.
        self->fClientCandidates = named;
        if (code != TOVA_E_OK)
            return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, code);
    }
    return iTSSL_SelectClientCert(self);
}

int32_t iTSSL3_ClientCertificate_Pack(TSSL* self)
{
    // The client doesn't identify itself to a server that hasn't been accepted; the handshake ends
    // here.
    if (!(self->fStateFlag & TOVA_SSL_ST_FLAG_SERVER_ACCEPTED)) {
        iTSSL_Log(self->fClass, "SSL handshake state : An anonymouse server requests client certificate.");
        iTSSL_Log(self->fClass, "SSL handshake state : Client will send a fatal handshake_failure alert!!");
        return Alert(self, TOVA_SSL3_AD_HANDSHAKE_FAILURE, TOVA_E_GENERIC);
    }
    TCertList* chain = self->fClientCertList;
    int32_t room = 0;
    if (chain && TCertList_Length(chain) > 0) {
        iTSSL_Log(self->fClass, "iTSSL2_ClientCertificate_Pack() : client certificate is found");
        uint8_t* p = BeginMessage(self, kCertificate, &room);
        // The first three bytes are kept free for the list's length, which is filled in after the
        // loop.
        int32_t at = 3;
        for (int32_t i = 0; i < TCertList_Length(chain); ++i) {
            TCert* cert = nullptr;
            if (TCertList_BeginDecode(chain, i, &cert) != 0)
                return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, -205);
            const int32_t n = int32_t(cert->fDERLen);
            // Keeps the message, header included, within 16383 bytes, so that it fits one record.
            // A first certificate can thus have at most 16373 bytes: 4 + 3 + 3 + 16373.
            if (4 + at + 3 + n > 0x3FFF) {
                TCertList_EndDecode(chain, cert);
                return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, TOVA_E_SSL_TOO_LONG);
            }
            Put24(p + at, n);
            std::memcpy(p + at + 3, cert->fDER, size_t(n));
            at += 3 + n;
            TCertList_EndDecode(chain, cert);
        }
        // Certificates of 700 and 900 bytes leave at = 3 + 703 + 903 = 1609, so the list's length
        // is 1606 and the body's 1609.
        Put24(p, at - 3);
        EndMessage(self, at);
        // Leads GenerateKey to the CertificateVerify step. An empty certificate message doesn't
        // set it, as there is no key to prove.
        self->fStateFlag |= TOVA_SSL_ST_FLAG_CLIENT_CERT_SENT;
    } else {
        iTSSL_Log(self->fClass, "iTSSL2_ClientCertificate_Pack() : client certificate is not found");
        // SSL 3.0 answers a request without a certificate by the alert no_certificate, number 41,
        // and not by a message. 18 is the state of PreMaster, where the handshake would go on
        // after a certificate.
        if (self->fVersion.fMinor == 0) {
            self->fAlertState = 18;
            return Alert(self, 41, -207);
        }
        if (self->fVersion.fMinor != 1) {
            iTSSL_Log(self->fClass, "iTSSL3_ClientCertificate_Pack() : unknown version, v%d.%d",
                      int(self->fVersion.fMajor), int(self->fVersion.fMinor));
            return TOVA_E_GENERIC;
        }
        // TLS 1.0 sends a certificate message with an empty list: a body of three zero bytes.
        uint8_t* p = BeginMessage(self, kCertificate, &room);
        Put24(p, 0);
        EndMessage(self, 3);
    }
    iTSSL_SetState(self, 17);
    return TOVA_E_WOULDBLOCK;
}

int32_t ClientCert_Send(TSSL* self)
{
    const int32_t sent = iTSSL3_Send(self, TOVA_SSL3_RT_HANDSHAKE, tova_false);
    if (sent != TOVA_E_OK)
        return sent;
    iTSSL_StartTimer(self, 4);
    // The buffer is emptied after the send has finished, before the key exchange message is built
    // in it.
    iTSSL_ResetBuf(&self->fWriteBuf);
    iTSSL_SetState(self, 18);
    return TOVA_E_WOULDBLOCK;
}

int32_t PreMaster(TSSL* self)
{
    // Bytes 0 and 1 already hold the version offered in the hello, so the random part starts at 2
    // and brings the secret to 48 bytes.
    if (!iTSSL_Random(self, self->fPreMasterSecret + 2, 46))
        return TOVA_E_NOMEM;
    iTSSL_SetState(self, 19);
    return TOVA_E_WOULDBLOCK;
}

int32_t iTSSL3_ClientKeyExchange_Encrypt(TSSL* self)
{
    uint8_t encrypted[512];
    uint32_t length = 0;
    int32_t status = 0;
    // A temporary key that iTSSL3_ServerKeyExchange_Unpack has checked goes before the
    // certificate's key.
    if (self->fStateFlag & TOVA_SSL_ST_FLAG_TEMP_RSA) {
        status = TRSAPublicKey_Encrypt(&self->fTempRSAKey, &self->fClass->fRandom, self->fPreMasterSecret, 48,
                                       encrypted, &length);
    } else {
        TCert* cert = nullptr;
        if (!self->fServerCertList || TCertList_BeginDecode(self->fServerCertList, 0, &cert) != 0)
            return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, TOVA_E_GENERIC);
        // The encrypted secret is as long as the modulus, so a modulus over 512 bytes wouldn't fit
        // the local buffer and is refused before encrypting.
        if (cert->fSignatureAlgorithm == 0 || cert->fPublicKey.fModulus.fLen > sizeof encrypted) {
            TCertList_EndDecode(self->fServerCertList, cert);
            return Alert(self, kDecryptError, TOVA_E_SSL_RSA);
        }
        status = TRSAPublicKey_Encrypt(&cert->fPublicKey, &self->fClass->fRandom, self->fPreMasterSecret, 48,
                                       encrypted, &length);
        TCertList_EndDecode(self->fServerCertList, cert);
    }
    if (status != 0) {
        iTSSL_Log(self->fClass, "iTSSL3_ClientKeyExchange_Encrypt: TRSAPublicEncrypt: error status %d", int(status));
        return Alert(self, kDecryptError, TOVA_E_SSL_RSA);
    }
    int32_t room = 0;
    uint8_t* p = BeginMessage(self, kClientKeyExchange, &room);
    int32_t body = int32_t(length);
    // TLS 1.0 puts a 2-byte length before the encrypted secret and SSL 3.0 sends it bare: a
    // 1024-bit key gives a body of 130 or 128 bytes.
    if (self->fVersion.fMinor == 1) {
        Put16(p, body);
        p += 2;
        body += 2;
    }
    std::memcpy(p, encrypted, length);
    EndMessage(self, body);
    iTSSL_SetState(self, 20);
    return TOVA_E_WOULDBLOCK;
}

// Sends a record that an earlier step built and moves to next only when the sender reports
// success; otherwise the step is repeated with the same record.
int32_t Collect(TSSL* self, int32_t type, int32_t next)
{
    const int32_t sent = iTSSL3_Send(self, type, tova_true);
    if (sent != TOVA_E_OK)
        return sent;
    iTSSL_SetState(self, next);
    return TOVA_E_WOULDBLOCK;
}

int32_t GenerateKey(TSSL* self)
{
    if (iTSSL_GenerateKey(self) != TOVA_E_OK)
        return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, TOVA_E_NOMEM);
    // Three ways lead on. In a resumed session the server finishes first, so its ChangeCipherSpec
    // is awaited. After a client certificate comes CertificateVerify, and otherwise the client's
    // own ChangeCipherSpec. The certificate flag is cleared once it has been used.
    if (self->fFlag & TOVA_SSL_FLAG_RESUMING) {
        iTSSL_SetState(self, 27);
    } else if (self->fStateFlag & TOVA_SSL_ST_FLAG_CLIENT_CERT_SENT) {
        self->fStateFlag &= ~TOVA_SSL_ST_FLAG_CLIENT_CERT_SENT;
        iTSSL_SetState(self, 22);
    } else {
        iTSSL_SetState(self, 24);
    }
    return TOVA_E_WOULDBLOCK;
}

// SSL 3.0's Finished (and, without a sender, CertificateVerify) value.
void SSL3Finished(TSSL* self, const char* sender, uint8_t out[36])
{
    uint8_t pad[48];
    uint8_t inner[20];
    // The first pass makes the MD5 part in bytes 0 to 15 and the second the SHA-1 part in 16 to
    // 35. Each is a nested hash: an inner one over the messages, sender, master secret and 0x36
    // pad, then an outer one over the secret, 0x5C pad and the inner result.
    for (int32_t k = 0; k < 2; ++k) {
        // Works on a copy, so ending it here leaves the running digest open for later messages.
        TMD md = k == 0 ? self->fHandshakeMD5 : self->fHandshakeSHA1;
        // SSL 3.0 fixes the pad at 48 bytes for MD5 and 40 for SHA-1.
        const int32_t pad_length = k == 0 ? 48 : 40;
        const int32_t size = k == 0 ? 16 : 20;
        // Just the four letters are hashed, without the terminating zero.
        if (sender)
            TMD_UpdateCtx(&md, reinterpret_cast<const uint8_t*>(sender), 4);
        TMD_UpdateCtx(&md, self->fMasterSecret, 48);
        std::memset(pad, 0x36, sizeof pad);
        TMD_UpdateCtx(&md, pad, uint32_t(pad_length));
        TMD_EndCtx(&md, inner);
        TMD_BeginCtx(&md);
        TMD_UpdateCtx(&md, self->fMasterSecret, 48);
        std::memset(pad, 0x5C, sizeof pad);
        TMD_UpdateCtx(&md, pad, uint32_t(pad_length));
        TMD_UpdateCtx(&md, inner, uint32_t(size));
        TMD_EndCtx(&md, out + (k == 0 ? 0 : 16));
    }
}

// The handshake messages' value, sender's or not: its length, or -6.
int32_t FinishedValue(TSSL* self, tova_bool client, uint8_t out[36])
{
    // The value covers the messages digested up to this call, so it must be computed before the
    // Finished message it belongs to is added.
    if (self->fVersion.fMinor == 1)
        return iTLS_FinishedValue(self, client ? "client finished" : "server finished", out) == TOVA_E_OK
                   ? 12
                   : TOVA_E_NOMEM;
    SSL3Finished(self, client ? "CLNT" : "SRVR", out);
    return 36;
}

int32_t CertVerify_Pack(TSSL* self)
{
    uint8_t value[36];
    // TLS 1.0 signs the plain hashes of the messages so far, while SSL 3.0 mixes in the master
    // secret. That is why GenerateKey has to run before this step.
    if (self->fVersion.fMinor == 1) {
        TMD md5 = self->fHandshakeMD5;
        TMD sha = self->fHandshakeSHA1;
        TMD_EndCtx(&md5, value);
        TMD_EndCtx(&sha, value + 16);
    } else {
        SSL3Finished(self, nullptr, value);
    }
    int32_t room = 0;
    uint8_t* p = BeginMessage(self, kCertificateVerify, &room);
    // Covers the bare header for now; EndMessage sets the full length once the signature is there.
    self->fWriteBuf.fLength = 4;
    uint8_t signature[512];
    int32_t length = 0;
    // The state moves on before signing, because the signature may be completed elsewhere and this
    // step isn't entered again to do it.
    iTSSL_SetState(self, 23);
    const int32_t code = iTSSL_EncryptByPrivateKey(self, value, 36, signature, &length);
    if (code == TOVA_E_WOULDBLOCK)
        return code;  // the host's signature finishes the message
    if (code == TOVA_E_SSL_RSA)
        return Alert(self, kDecryptError, TOVA_E_SSL_RSA);
    if (code != TOVA_E_OK)
        return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, code);
    Put16(p, length);
    std::memcpy(p + 2, signature, size_t(length));
    EndMessage(self, length + 2);
    return TOVA_E_WOULDBLOCK;
}

int32_t ChangeCipherSpec_Send(TSSL* self)
{
    int32_t room = 0;
    uint8_t* p = iTSSL3_BeginRecord(self, &room);
    // The record's whole content is one byte of value 1. It isn't a handshake message, so it gets
    // no header and doesn't enter the digests.
    p[0] = 1;
    self->fWriteBuf.fLength = 1;
    const int32_t sent = iTSSL3_Send(self, TOVA_SSL3_RT_CHANGE_CIPHER_SPEC, tova_true);
    if (sent != TOVA_E_OK)
        return sent;
    // The new write cipher starts after this record has been handed to the sender, which still
    // uses the old one. The Finished message is the first under the new keys.
    const int32_t code = iTSSL_ActivateCipher(self, tova_true);
    if (code != TOVA_E_OK)
        return code;
    iTSSL_SetState(self, 25);
    return TOVA_E_WOULDBLOCK;
}

int32_t ClientFinished_Pack(TSSL* self)
{
    uint8_t value[36];
    // Computed before EndMessage adds this message to the digests, as a Finished value doesn't
    // cover itself.
    const int32_t n = FinishedValue(self, tova_true, value);
    if (n < 0)
        return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, TOVA_E_NOMEM);
    int32_t room = 0;
    uint8_t* p = BeginMessage(self, kFinished, &room);
    std::memcpy(p, value, size_t(n));
    EndMessage(self, n);
    iTSSL_SetState(self, 26);
    return TOVA_E_WOULDBLOCK;
}

int32_t ClientFinished_Send(TSSL* self)
{
    const int32_t sent = iTSSL3_Send(self, TOVA_SSL3_RT_HANDSHAKE, tova_false);
    if (sent != TOVA_E_OK)
        return sent;
    // When resuming, the server's Finished has already been checked and this was the last message.
    // In a full handshake the server's reply is still to come.
    if (self->fFlag & TOVA_SSL_FLAG_RESUMING) {
        iTSSL_SetState(self, TOVA_SSL_ST_DONE);
        return TOVA_E_WOULDBLOCK;
    }
    // A timer that is already running, such as the one started after the client's certificate, is
    // left to run on.
    if (self->fTimerEvent == TOVA_SSL_TIMER_EVENT_NOTHING)
        iTSSL_StartTimer(self, 1);
    iTSSL_SetState(self, 27);
    return TOVA_E_WOULDBLOCK;
}

int32_t ChangeCipherSpec_Recv(TSSL* self)
{
    int32_t type = 0;
    const int32_t code = iTSSL3_RecvHandshake(self, &type);
    if (code != TOVA_E_OK)
        return code;
    if (type != kChangeCipherSpec)
        return Alert(self, TOVA_SSL3_AD_UNEXPECTED_MESSAGE, TOVA_E_SSL_MALFORMED);
    TSSLBuf* buf = &self->fReadBuf;
    // Looked at before the buffer is reset. Consume can't be used here, as this record has no
    // handshake header to take a length from.
    const tova_bool one = buf->fLength == 1 && buf->fPtr[buf->fOffset] == 1;
    iTSSL_ResetBuf(buf);
    if (!one)
        return Alert(self, kIllegalParameter, TOVA_E_GENERIC);
    // The read cipher has to change before another record is fetched, because the server's
    // Finished is already encrypted with the new keys.
    const int32_t activated = iTSSL_ActivateCipher(self, tova_false);
    if (activated != TOVA_E_OK)
        return activated;
    iTSSL_SetState(self, 28);
    return TOVA_E_WOULDBLOCK;
}

int32_t ServerFinished_Recv(TSSL* self)
{
    int32_t type = 0;
    const int32_t code = iTSSL3_RecvHandshake(self, &type);
    if (code != TOVA_E_OK)
        return code;
    if (type != kFinished)
        return Alert(self, TOVA_SSL3_AD_UNEXPECTED_MESSAGE, TOVA_E_SSL_MALFORMED);
    // The awaited answer is here, so its timer ends. The message stays in the buffer for the check
    // in state 29.
    iTSSL_StopTimer(self);
    iTSSL_SetState(self, 29);
    return TOVA_E_WOULDBLOCK;
}

int32_t iTSSL3_ServerFinished_Unpack(TSSL* self)
{
    uint8_t value[36];
    // The server's value is computed before Consume digests its message. In a full handshake it
    // covers the client's Finished too.
    const int32_t n = FinishedValue(self, tova_false, value);
    if (n < 0)
        return Alert(self, TOVA_TLS1_AD_INTERNAL_ERROR, TOVA_E_NOMEM);
    // The length, 12 for TLS 1.0 and 36 for SSL 3.0, is compared first, so the memcmp stays inside
    // the message.
    if (MessageBody(self) != n || std::memcmp(MessageAt(self) + 4, value, size_t(n)) != 0) {
        iTSSL_Log(self->fClass, "iTSSL3_ServerFinished_Unpack : Invaid MAC");
        return Alert(self, TOVA_SSL3_AD_HANDSHAKE_FAILURE, TOVA_E_SSL_BAD_MAC);
    }
    // Digested even though it has been checked: in a resumed session the client's own Finished
    // follows and has to cover it.
    Consume(self, tova_true);
    if (self->fFlag & TOVA_SSL_FLAG_RESUMING) {
        iTSSL_ResetBuf(&self->fWriteBuf);
        iTSSL_SetState(self, 24);
    } else {
        iTSSL_SetState(self, TOVA_SSL_ST_DONE);
    }
    return TOVA_E_WOULDBLOCK;
}

}  // namespace

// Runs one step. A step that moved the state on returns TOVA_E_WOULDBLOCK, which means call again
// and not failure. A full handshake without a client certificate goes 2, 3, 6 to 10, 18 to 21, 24
// to 29; a certificate request adds 13 to 17, and 22 and 23 if a certificate was sent. A resumed
// one goes 2, 3, 6, 7, 21, 27 to 29 and then 24 to 26.
int32_t iTSSL3_HandleStep(TSSL* self)
{
    switch (self->fState) {
    case 2: return ClientHello_Pack(self);
    case 3: return ClientHello_Send(self);
    case 4: return V2ClientHello_Pack(self);
    case 5: return V2ClientHello_Send(self);
    case 6: return ServerHello_Recv(self);
    case 7: return iTSSL3_ServerHello_Unpack(self);
    case 8: return Expect(self, kCertificate, 9);
    case 9: return iTSSL3_ServerCertificate_Unpack(self);
    case 10:
    case 12:
    case 14: return ServerResponse_Recv(self);
    case 11: return iTSSL3_ServerKeyExchange_Unpack(self);
    case 13: return CertificateRequest_Unpack(self);
    case 15: return ClientCert_Select(self);
    case 16: return iTSSL3_ClientCertificate_Pack(self);
    case 17: return ClientCert_Send(self);
    case 18: return PreMaster(self);
    case 19: return iTSSL3_ClientKeyExchange_Encrypt(self);
    case 20: return Collect(self, TOVA_SSL3_RT_HANDSHAKE, 21);
    case 21: return GenerateKey(self);
    case 22: return CertVerify_Pack(self);
    case 23: return Collect(self, TOVA_SSL3_RT_HANDSHAKE, 24);
    case 24: return ChangeCipherSpec_Send(self);
    case 25: return ClientFinished_Pack(self);
    case 26: return ClientFinished_Send(self);
    case 27: return ChangeCipherSpec_Recv(self);
    case 28: return ServerFinished_Recv(self);
    case 29: return iTSSL3_ServerFinished_Unpack(self);
    default: return TOVA_E_GENERIC;
    }
}

}  // namespace tova2
