// Application data over an established connection: writes, reads, the
// liveness probe of a kept-alive socket, and renegotiation on a
// HelloRequest.
#include "tova/libssl/ssl/tova_ssl_internal.h"

#include <cstring>

namespace tova2 {

namespace {

// Moves application data over an established connection, with one record at a time in fReadBuf and
// one in fWriteBuf. The fState of each buffer remembers how far a record got, so a call that would
// block is carried on by the next one. TSSL_Write and TSSL_Read branch on SSL 2 or the later
// protocols, and TSSL_Read and TSSL_IsAlive share iTSSL3_Read, which sorts incoming records by
// type. The close flags in fStateFlag stop new writes and further reads. An accepted HelloRequest
// takes the connection out of TOVA_SSL_ST_DORMANT, and TSSL_Read then drives the handshake until
// it is dormant again.
tova_bool Writing(int32_t state)
{
    return state == TOVA_SSL_RWST_NOTHING ||
           (state >= TOVA_SSL_RWST_WRITE_START && state <= TOVA_SSL_RWST_WRITE_DONE);
}

tova_bool WouldBlock(int32_t code) { return code == TOVA_E_WOULDBLOCK || code == TOVA_E_IOSLEEP; }

}  // namespace

// The record is built only when the buffer is at TOVA_SSL_RWST_NOTHING; a repeated call after a
// block just goes on sending. The caller must therefore repeat it with the same length, which
// still decides how the end is reported. A length of 0 or less sends a close notify.
int32_t iTSSL3_Write(TSSL* self, const uint8_t* data, int32_t length)
{
    TSSLBuf* buf = &self->fWriteBuf;
    if (length > TOVA_SSL3_MAX_FRAGMENT)
        length = TOVA_SSL3_MAX_FRAGMENT;
    int32_t type = TOVA_SSL3_RT_APPLICATION_DATA;
    if (buf->fState == TOVA_SSL_RWST_NOTHING) {
        int32_t room = 0;
        if (length > 0) {
            if (!data)
                return TOVA_E_GENERIC;
            uint8_t* p = iTSSL3_BeginRecord(self, &room);
            const tova_bool empty = (self->fStateFlag & TOVA_SSL_ST_FLAG_EMPTY_DUE) != 0;
            buf->fTaken = empty ? 0 : length;
            if (!empty)
                std::memcpy(p, data, size_t(length));
            buf->fLength = buf->fTaken;
        } else {
            // Before a server hello has arrived no alert is sent: the close succeeds with 0 and
            // TOVA_SSL_ST_FLAG_CLOSE_SENT stays clear.
            if (self->fState < TOVA_SSL3_ST_SERVER_HELLO_RECV)
                return 0;
            uint8_t* p = iTSSL3_BeginRecord(self, &room);
            p[0] = TOVA_SSL3_ALERT_WARNING;
            p[1] = TOVA_SSL3_AD_CLOSE_NOTIFY;
            buf->fLength = 2;
            buf->fTaken = 0;
            self->fAlert = {1, TOVA_SSL3_ALERT_WARNING, TOVA_SSL3_AD_CLOSE_NOTIFY};
            self->fStateFlag |= TOVA_SSL_ST_FLAG_CLOSE_SENT;
            type = TOVA_SSL3_RT_ALERT;
        }
    }
    const int32_t taken = buf->fTaken;
    const int32_t sent = iTSSL3_Send(self, type, tova_false);
    if (sent != TOVA_E_OK)
        return sent;
    if (length <= 0) {
        iTSSL_AlertEvent(self);
        return 0;
    }
    // No byte of the caller's data went out with the empty record, so the result asks for the same
    // write again instead of giving a count.
    if (self->fStateFlag & TOVA_SSL_ST_FLAG_EMPTY_DUE) {
        self->fStateFlag &= ~TOVA_SSL_ST_FLAG_EMPTY_DUE;
        iTSSL_Log(self->fClass, "iTSSL3_Write: Send 0 byte application data");
        return TOVA_E_WOULDBLOCK;
    }
    return taken;
}

int32_t TSSL_Write(TSSL* self, const void* data, int32_t length)
{
    TSSLBuf* buf = &self->fWriteBuf;
    if (self->fState < TOVA_SSL3_ST_CLIENT_HELLO_PACK || !Writing(buf->fState))
        return TOVA_E_GENERIC;
    // A close notify that blocked halfway has left TOVA_SSL_RWST_NOTHING, so it may still be
    // finished here; only new records are refused after it.
    if (buf->fState == TOVA_SSL_RWST_NOTHING && (self->fStateFlag & TOVA_SSL_ST_FLAG_CLOSE_SENT))
        return TOVA_E_GENERIC;
    TSSLLockedBuffers locked(self);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const int32_t result =
        self->fVersion.fMajor == 2 ? iTSSL2_Write(self, bytes, length) : iTSSL3_Write(self, bytes, length);
    if (result >= 0) {
        iTSSL_ResetBuf(buf);
        // A write cut to TOVA_SSL3_MAX_FRAGMENT returns less than length, so the empty record
        // falls due only once the last piece of the data is out.
        if (length > 0 && result == length && (self->fFlag & TOVA_SSL_FLAG_EMPTY_RECORD))
            self->fStateFlag |= TOVA_SSL_ST_FLAG_EMPTY_DUE;
    }
    return result;
}

void iTSSL_Renegotiate(TSSL* self)
{
    iTSSL_ResetBuf(&self->fReadBuf);
    iTSSL_ResetBuf(&self->fWriteBuf);
    // Assigned, not or-ed: an empty record still due and the close flags belong to the old
    // exchange and are dropped.
    self->fStateFlag = TOVA_SSL_ST_FLAG_RENEGOTIATION;
    // With the resuming flag clear, iTSSL_GenerateKey derives a new master secret instead of
    // keeping the old one.
    self->fFlag &= ~(TOVA_SSL_FLAG_RESUMING | TOVA_SSL_FLAG_SSL2);
    self->fSessionIdLength = 0;
    TMD_BeginCtx(&self->fHandshakeMD5);
    TMD_BeginCtx(&self->fHandshakeSHA1);
    iTSSL_RemoveSession(self);
    iTSSL_SetState(self, TOVA_SSL_ST_INITIALIZED);
}

int32_t iTSSL3_ReceivedAlert(TSSL* self, const uint8_t* alert, const char* who)
{
    // The leading 0 marks an alert from the peer; alerts of our own are stored with 1.
    self->fAlert = {0, alert[0], alert[1]};
    iTSSL_AlertEvent(self);
    iTSSL_Log(self->fClass, "%s: I have got alert %d %d", who, int(alert[0]), int(alert[1]));
    iTSSL_StopTimer(self);
    const tova_bool close = alert[1] == TOVA_SSL3_AD_CLOSE_NOTIFY;
    // Only a close notify at warning level leaves the session in the cache. The alert bytes lie in
    // the read buffer, so they must be read before the reset below.
    if (!(close && alert[0] == TOVA_SSL3_ALERT_WARNING))
        iTSSL_RemoveSession(self);
    iTSSL_ResetBuf(&self->fReadBuf);
    if (close) {
        iTSSL_Log(self->fClass, "%s: receive close notify alert", who);
        self->fStateFlag |= TOVA_SSL_ST_FLAG_CLOSE_RECEIVED;
        return TOVA_E_SSL_EOF;
    }
    return TOVA_E_SSL_ALERT;
}

// Gives TOVA_E_OK only with at least one byte of application data waiting at fOffset. Empty data
// records and declined HelloRequests loop on to the next record.
int32_t iTSSL3_Read(TSSL* self)
{
    TSSLBuf* buf = &self->fReadBuf;
    for (;;) {
        int32_t code = iTSSL_RecvCiphertext(self);
        if (code == TOVA_E_OK)
            code = iTSSL_DecryptStreamCipherText(self);
        if (code != TOVA_E_OK)
            return code;
        const int32_t type = buf->fPtr[0];
        const uint8_t* p = buf->fPtr + buf->fOffset;
        const int32_t length = buf->fLength;
        if (type == TOVA_SSL3_RT_APPLICATION_DATA && length > 0)
            return TOVA_E_OK;
        if (type == TOVA_SSL3_RT_APPLICATION_DATA) {
            iTSSL_Log(self->fClass,
                      "iTSSL3_Read: Receive an empty fragment! Ignore this record and retry receiving");
            iTSSL_ResetBuf(buf);
            continue;
        }
        if (type == TOVA_SSL3_RT_CHANGE_CIPHER_SPEC) {
            iTSSL_Log(self->fClass,
                      "iTSSL3_Read: I have got change cipher spec while communicating appilcation data");
            iTSSL_ResetBuf(buf);
            iTSSL_RemoveSession(self);
            return TOVA_E_SSL_CHANGE_CIPHER;
        }
        if (type == TOVA_SSL3_RT_ALERT && length >= 2)
            return iTSSL3_ReceivedAlert(self, p, "iTSSL3_Read");
        // A HelloRequest is a handshake header of type 0 and a 24-bit length of 0, hence exactly
        // four zero bytes.
        if (type == TOVA_SSL3_RT_HANDSHAKE && length == 4 && p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0) {
            iTSSL_Log(self->fClass, "iTSSL3_Read:  We got HelloRequest");
            iTSSL_ResetBuf(buf);
            if (self->fFlag & TOVA_SSL_FLAG_RENEGOTIATE) {
                iTSSL_Renegotiate(self);
                return TOVA_E_WOULDBLOCK;
            }
            continue;  // declined: data transfer goes on
        }
        iTSSL_Log(self->fClass, length == 0 ? "iTSSL3_Read: Receive an empty fragment!" : "iTSSL3_Read: unexpected message");
        iTSSL_ResetBuf(buf);
        return TOVA_E_SSL_MALFORMED;
    }
}

int32_t TSSL_Read(TSSL* self, void* buffer, int32_t length)
{
    if ((self->fStateFlag & TOVA_SSL_ST_FLAG_CLOSE_RECEIVED) || length < 1 || !buffer)
        return TOVA_E_GENERIC;
    if (self->fState != TOVA_SSL_ST_DORMANT) {
        const int32_t code = TSSL_ConnectProgress(self);
        // A finished handshake has brought no data yet, so success too becomes a request to call
        // again.
        return code == TOVA_E_OK ? TOVA_E_WOULDBLOCK : code;
    }
    TSSLLockedBuffers locked(self);
    TSSLBuf* buf = &self->fReadBuf;
    if (buf->fState != TOVA_SSL_RWST_READ_DONE || buf->fLength <= 0) {
        const int32_t code = self->fVersion.fMajor == 2 ? iTSSL2_RecvRecord(self) : iTSSL3_Read(self);
        if (code != TOVA_E_OK)
            return code;
    }
    // A record larger than the caller's buffer is handed out over several calls: 100 bytes read
    // with a length of 60 give 60, then 40, and only the second call resets the buffer. Until then
    // no socket read happens.
    const int32_t n = buf->fLength < length ? buf->fLength : length;
    std::memcpy(buffer, buf->fPtr + buf->fOffset, size_t(n));
    buf->fOffset += n;
    buf->fLength -= n;
    if (buf->fLength == 0)
        iTSSL_ResetBuf(buf);
    return n;
}

// An idle server has nothing to say, so a socket that would block counts as alive. The probe takes
// a byte off the stream and drops unread plaintext, so call it only between exchanges.
int32_t TSSL_IsAlive(TSSL* self)
{
    if (self->fState != TOVA_SSL_ST_DORMANT ||
        (self->fStateFlag & (TOVA_SSL_ST_FLAG_CLOSE_SENT | TOVA_SSL_ST_FLAG_CLOSE_RECEIVED)))
        return 0;
    TSSLLockedBuffers locked(self);
    TSSLBuf* buf = &self->fReadBuf;
    if (self->fVersion.fMajor == 2) {
        uint8_t byte = 0;
        return WouldBlock(iTSSL_SocketRead(self, &byte, 1)) ? 1 : 0;
    }
    if (buf->fState == TOVA_SSL_RWST_NOTHING || buf->fState == TOVA_SSL_RWST_READ_DONE) {
        iTSSL_ResetBuf(buf);
        const int32_t n = iTSSL_SocketRead(self, buf->fPtr, 1);
        if (WouldBlock(n))
            return 1;
        if (n < 0 || buf->fPtr[0] != TOVA_SSL3_RT_ALERT)
            return 0;
        // The byte already read is the first of the record header; this state lets iTSSL3_Read
        // continue behind it.
        buf->fCurLen = 1;
        buf->fState = TOVA_SSL_RWST_READ_HEADER;
    }
    const int32_t code = iTSSL3_Read(self);
    // A renegotiation also answers TOVA_E_WOULDBLOCK, but it has left the dormant state, so the
    // state must be tested before the code.
    if (self->fState == TOVA_SSL_ST_DORMANT)
        return WouldBlock(code) ? 1 : 0;
    iTSSL_RemoveSession(self);
    return 0;
}

}  // namespace tova2
