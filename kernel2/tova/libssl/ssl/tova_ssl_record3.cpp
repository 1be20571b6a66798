// The SSL 3.0/TLS record layer: framing, MAC, padding, encryption in place
// in the connection's buffers, and the reading of records.
#include "tova/libssl/ssl/tova_ssl_internal.h"

#include <cstring>

namespace tova2 {

namespace {

// Builds and takes apart SSL 3.0 and TLS 1.0 records in place. For sending, a caller gets a
// position behind the header room, writes its message there, sets fLength and has it sealed;
// sealed records can pile up in the buffer and leave together. Receiving takes two steps, first
// collecting a whole record and then decrypting and checking it, and the buffer state carries an
// interrupted read from call to call. Each direction's sequence number enters the MAC and advances
// once per accepted or sealed record.
void PutSequence(uint8_t out[8], uint64_t sequence)
{
    for (int i = 7; i >= 0; --i, sequence >>= 8)
        out[i] = uint8_t(sequence);
}

// The record's MAC over its header (carrying the plaintext length) and data.
void ComputeMAC(TSSLCipherState* state, uint64_t sequence, const uint8_t header[5], const uint8_t* data,
                int32_t length, uint8_t* out)
{
    uint8_t seq[8];
    PutSequence(seq, sequence);
    // The TLS form covers all five header bytes; the SSL 3.0 form below takes the type and the
    // length but leaves out the version.
    if (state->fMACKind == TOVA_SSL_MAC_TLS1) {
        THMAC_BeginCtx(&state->fHMAC);
        TMD_UpdateCtx(&state->fHMAC.fMD, seq, 8);
        TMD_UpdateCtx(&state->fHMAC.fMD, header, 5);
        TMD_UpdateCtx(&state->fHMAC.fMD, data, uint32_t(length));
        THMAC_EndCtx(&state->fHMAC, out);
        return;
    }
    // SSL 3.0: the contexts already hold secret and pad; each record works on copies.
    uint8_t inner[TOVA_CRYPT_MD_MAX_SIZE];
    // Updating the stored context itself would spoil the prepared secret and pad for the next
    // record.
    TMD md = state->fInner;
    TMD_UpdateCtx(&md, seq, 8);
    TMD_UpdateCtx(&md, header, 1);
    TMD_UpdateCtx(&md, header + 3, 2);
    TMD_UpdateCtx(&md, data, uint32_t(length));
    TMD_EndCtx(&md, inner);
    md = state->fOuter;
    TMD_UpdateCtx(&md, inner, uint32_t(state->fMACLength));
    TMD_EndCtx(&md, out);
}

void PutLength(uint8_t* header, int32_t length)
{
    header[3] = uint8_t(length >> 8);
    header[4] = uint8_t(length);
}

int32_t Alert(TSSL* self, int32_t description, int32_t result)
{
    // The procedure's own result replaces the given one, so callers must return what comes back
    // here.
    return self->fAlertProc ? self->fAlertProc(self, description, result) : result;
}


}  // namespace

uint8_t* iTSSL3_BeginRecord(TSSL* self, int32_t* out_room)
{
    TSSLBuf* buf = &self->fWriteBuf;
    // After a collected record the state is already WRITE_START and fOffset points behind it, so
    // the next message is appended. Any other state discards the buffer's contents, so a send in
    // progress must be finished first.
    if (buf->fState != TOVA_SSL_RWST_WRITE_START) {
        iTSSL_ResetBuf(buf);
        buf->fState = TOVA_SSL_RWST_WRITE_START;
        buf->fOffset = TOVA_SSL3_REC_HEADER_SIZE;
    }
    // The room reported does not allow for MAC and padding; sealing checks the full size.
    buf->fLength = 0;
    *out_room = iTSSL_StorageSize(buf) - buf->fOffset;
    return buf->fPtr + buf->fOffset;
}

int32_t iTSSL3_Send(TSSL* self, int32_t type, tova_bool collect)
{
    TSSLBuf* buf = &self->fWriteBuf;
    if (buf->fState == TOVA_SSL_RWST_WRITE_START) {
        TSSLCipherState* state = iTSSL_LockCipher(self, tova_true);
        const int32_t mac = state->fActive ? state->fMACLength : 0;
        const int32_t block = state->fActive ? state->fBlockSize : 1;
        // Padding here excludes its own length byte. With 20 bytes, a 20-byte MAC and 8-byte
        // blocks, 41 leaves 1 over, so padding is 7 and the body 48. Without blocks, -1 cancels
        // the added 1.
        const int32_t padding = block > 1 ? (block - (buf->fLength + mac + 1) % block) % block : -1;
        const int32_t body = buf->fLength + mac + padding + 1;
        if (buf->fOffset + body > iTSSL_StorageSize(buf)) {
            iTSSL_UnlockCipher(self, tova_true);
            iTSSL_Log(self->fClass, "iTSSL3_Send: buffer overflow!!!");
            return TOVA_E_GENERIC;
        }
        uint8_t* header = buf->fPtr + buf->fOffset - TOVA_SSL3_REC_HEADER_SIZE;
        uint8_t* data = buf->fPtr + buf->fOffset;
        header[0] = uint8_t(type);
        header[1] = 3;
        header[2] = uint8_t(self->fVersion.fMinor);
        // The MAC is computed over the plaintext length; the length of the encrypted body replaces
        // it afterwards.
        PutLength(header, buf->fLength);
        if (mac > 0)
            ComputeMAC(state, self->fWriteSequence, header, data, buf->fLength, data + buf->fLength);
        // The length byte has the same value as the padding before it, so a padding of 7 is
        // written as eight bytes of 7.
        if (padding >= 0)
            std::memset(data + buf->fLength + mac, padding, size_t(padding + 1));
        PutLength(header, body);
        // The cipher current at this call is applied at once, so records collected before and
        // after a cipher change can share one buffer.
        if (state->fActive)
            (void)TCryptSym_Update(&state->fSym, data, uint32_t(body), data);
        iTSSL_UnlockCipher(self, tova_true);
        buf->fCurLen = buf->fOffset + body;
        buf->fState = TOVA_SSL_RWST_WRITE_SEALED;
        iTSSL_Event(self, TOVA_SSL_EVENT_RECORD_SENT, reinterpret_cast<intptr_t>(header),
                    body + TOVA_SSL3_REC_HEADER_SIZE);
        ++self->fWriteSequence;
        iTSSL_Event(self, TOVA_SSL_EVENT_WRITE_SEQUENCE, intptr_t(self->fWriteSequence), 0);
        if (collect) {
            buf->fState = TOVA_SSL_RWST_WRITE_START;
            // Leaves room for the next header: a first record with a body of 48 ends at 53, and
            // the next message starts at 58. fCurLen stays at 53, the end of the sealed bytes.
            buf->fOffset = buf->fCurLen + TOVA_SSL3_REC_HEADER_SIZE;
            buf->fLength = 0;
            return TOVA_E_OK;
        }
    }
    if (collect)
        return TOVA_E_OK;
    if (buf->fState == TOVA_SSL_RWST_WRITE_START) {
        // Nothing sealed behind the collected records: drop the room kept for the next header.
        buf->fState = TOVA_SSL_RWST_WRITE_SEALED;
    }
    return iTSSL_SendBuffered(self);
}

int32_t iTSSL_RecvCiphertext(TSSL* self)
{
    TSSLBuf* buf = &self->fReadBuf;
    if (buf->fState == TOVA_SSL_RWST_NOTHING || buf->fState == TOVA_SSL_RWST_READ_DONE) {
        iTSSL_ResetBuf(buf);
        buf->fState = TOVA_SSL_RWST_READ_HEADER;
    } else if (buf->fState == TOVA_SSL_RWST_READ_START) {
        buf->fState = TOVA_SSL_RWST_READ_HEADER;
    }
    if (buf->fState == TOVA_SSL_RWST_READ_HEADER) {
        const int32_t code = iTSSL_ReadUpTo(self, TOVA_SSL3_REC_HEADER_SIZE);
        if (code != TOVA_E_OK) {
            if (code != TOVA_E_WOULDBLOCK && code != TOVA_E_IOSLEEP)
                iTSSL_Log(self->fClass, "iTSSL_RecvCiphertext: Fail to read header. %s", iTSSL_ReadError(code));
            return code;
        }
        const uint8_t* h = buf->fPtr;
        // Accepts the four content types and versions 3.0 and 3.1; anything else is no record of
        // this layer.
        if (h[0] < TOVA_SSL3_RT_CHANGE_CIPHER_SPEC || h[0] > TOVA_SSL3_RT_APPLICATION_DATA || h[1] != 3 || h[2] > 1) {
            // Only while the server's hello is awaited can such bytes be an SSL 2.0 answer.
            if (self->fState == TOVA_SSL3_ST_SERVER_HELLO_RECV) {
                iTSSL_Log(self->fClass, "SSL handshake state : Maybe we get SSLv2.0 ServerHello message");
                if (self->fFlag & TOVA_SSL_FLAG_SSL2) {
                    self->fVersion = {2, 0};
                    self->fFlag &= ~(TOVA_SSL_FLAG_SSL3 | TOVA_SSL_FLAG_TLS1);
                    // The alert procedure has to change together with the version, as later
                    // failures are reported through it.
                    self->fAlertProc = iTSSL2_Alert;
                    // Any state that counts as empty or finished would make the SSL 2.0 reader
                    // throw these five bytes away.
                    buf->fState = TOVA_SSL_RWST_READ_START;  // the bytes read begin the SSL 2.0 record
                    self->fState = TOVA_SSL2_ST_SERVER_HELLO_RECV;
                    iTSSL_Log(self->fClass, "SSL handshake state : TOVA_SSL2_ST_SERVER_HELLO_RECEIVE");
                    iTSSL_Event(self, TOVA_SSL_EVENT_STATE, self->fState, 0);
                    // Nothing was blocked; the code makes the caller step again, now in the SSL
                    // 2.0 state.
                    return TOVA_E_WOULDBLOCK;
                }
                iTSSL_Log(self->fClass, "SSL handshake state : ... but v2.0 is not supported");
            } else {
                iTSSL_Log(self->fClass, "SSL handshake state : We get an unknown message");
            }
            iTSSL_ResetBuf(buf);
            return Alert(self, TOVA_SSL3_AD_HANDSHAKE_FAILURE, TOVA_E_GENERIC);
        }
        const int32_t length = (h[3] << 8) | h[4];
        // The storage is not enlarged here, so it must already hold a header and the largest body
        // allowed.
        if (length > TOVA_SSL3_MAX_BODY) {
            iTSSL_Log(self->fClass, "iTSSL_RecvCiphertext: too long message, %d", int(length));
            iTSSL_ResetBuf(buf);
            return Alert(self, TOVA_TLS1_AD_RECORD_OVERFLOW, TOVA_E_SSL_TOO_LONG);
        }
        buf->fLength = length;
        buf->fState = TOVA_SSL_RWST_READ_BODY;
    }
    const int32_t code = iTSSL_ReadUpTo(self, TOVA_SSL3_REC_HEADER_SIZE + buf->fLength);
    if (code != TOVA_E_OK) {
        if (code != TOVA_E_WOULDBLOCK && code != TOVA_E_IOSLEEP)
            iTSSL_Log(self->fClass, "iTSSL_RecvCiphertext: Fail to read contents. %s", iTSSL_ReadError(code));
        return code;
    }
    // The state stays READ_BODY until the record is decrypted, so a further call before that
    // returns the same record without reading.
    buf->fOffset = TOVA_SSL3_REC_HEADER_SIZE;
    return TOVA_E_OK;
}

int32_t iTSSL_DecryptStreamCipherText(TSSL* self)
{
    TSSLBuf* buf = &self->fReadBuf;
    uint8_t* header = buf->fPtr;
    uint8_t* body = buf->fPtr + TOVA_SSL3_REC_HEADER_SIZE;
    const int32_t length = buf->fLength;
    TSSLCipherState* state = iTSSL_LockCipher(self, tova_false);
    const int32_t mac = state->fActive ? state->fMACLength : 0;
    const int32_t block = state->fActive ? state->fBlockSize : 1;
    int32_t result = TOVA_E_OK;
    int32_t data = length - mac;
    // The cipher works on whole blocks, so an uneven body is refused before it is decrypted.
    if (block > 1 && length % block != 0) {
        result = TOVA_TLS1_AD_DECRYPTION_FAILED;
    } else {
        if (state->fActive)
            (void)TCryptSym_Update(&state->fSym, body, uint32_t(length), body);
        iTSSL_Event(self, TOVA_SSL_EVENT_RECORD_RECEIVED, reinterpret_cast<intptr_t>(header),
                    length + TOVA_SSL3_REC_HEADER_SIZE);
        if (block > 1)
            data = length < 1 ? -1 : length - body[length - 1] - 1 - mac;
        if (data < 0)
            result = TOVA_TLS1_AD_DECRYPTION_FAILED;
    }
    if (result == TOVA_E_OK && mac > 0) {
        uint8_t expected[TOVA_CRYPT_MD_MAX_SIZE];
        // The sender's MAC was made with the plaintext length in the header, so the received
        // length is overwritten before comparing.
        PutLength(header, data);
        ComputeMAC(state, self->fReadSequence, header, body, data, expected);
        if (std::memcmp(expected, body + data, size_t(mac)) != 0)
            result = TOVA_SSL3_AD_BAD_RECORD_MAC;
    }
    // Failures are only noted in result up to here, so that every path releases the cipher before
    // an alert is raised.
    iTSSL_UnlockCipher(self, tova_false);
    if (result == TOVA_TLS1_AD_DECRYPTION_FAILED) {
        iTSSL_ResetBuf(buf);
        return Alert(self, TOVA_TLS1_AD_DECRYPTION_FAILED, TOVA_E_GENERIC);
    }
    if (result == TOVA_SSL3_AD_BAD_RECORD_MAC) {
        iTSSL_Log(self->fClass, "iTSSL_DecryptStreamCipherText: MAC is wrong");
        iTSSL_ResetBuf(buf);
        return Alert(self, TOVA_SSL3_AD_BAD_RECORD_MAC, TOVA_E_SSL_BAD_MAC);
    }
    buf->fOffset = TOVA_SSL3_REC_HEADER_SIZE;
    // May be 0, as a record without data is accepted.
    buf->fLength = data;
    buf->fState = TOVA_SSL_RWST_READ_DONE;
    ++self->fReadSequence;
    iTSSL_Event(self, TOVA_SSL_EVENT_READ_SEQUENCE, intptr_t(self->fReadSequence), 0);
    return TOVA_E_OK;
}

}  // namespace tova2
