// The SSL 2.0 record layer: 2- and 3-byte headers, the MD5 MAC in front of
// the message, padding to the block size, encryption in place.
#include "tova/libssl/ssl/tova_ssl_internal.h"

#include <cstring>

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// Frames, authenticates and encrypts SSL 2.0 records inside the connection's own buffers. A sender
// places its message at the offset that leaves room for header and MAC, then the send step fills
// these in, encrypts and hands the bytes to the socket; receiving runs the same steps backwards
// and leaves fOffset and fLength on the bare message. The buffer state tells a new record from one
// half done, so a call that would block is repeated until it finishes. Both directions count
// records in the connection's sequence numbers, which enter the MAC.
constexpr int32_t kMax2 = 0x7FFF;  // body with a 2-byte header
// One bit fewer than the short form, because the header's second bit is no part of the length; the
// third byte counts the padding.
constexpr int32_t kMax3 = 0x3FFF;  // body with a 3-byte header
constexpr int32_t kMAC = 16;

void ComputeMAC(TSSLCipherState* state, uint32_t sequence, const uint8_t* bytes, int32_t length, uint8_t out[16])
{
    const uint8_t seq[4] = {uint8_t(sequence >> 24), uint8_t(sequence >> 16), uint8_t(sequence >> 8),
                            uint8_t(sequence)};
    // The hash starts afresh for each record, so fInner carries nothing over: secret first, then
    // the bytes, then the sequence number with its high byte first.
    TMD_BeginCtx(&state->fInner);
    TMD_UpdateCtx(&state->fInner, state->fSecret, uint32_t(state->fSecretLength));
    TMD_UpdateCtx(&state->fInner, bytes, uint32_t(length));
    TMD_UpdateCtx(&state->fInner, seq, 4);
    TMD_EndCtx(&state->fInner, out);
}

// Re-sizes the storage of the read side (and the write side sharing it).
tova_bool Grow(TSSL* self, int32_t size)
{
    const tova_bool shared = iTSSL_SharedStorage(self);
    // The storage is unlocked for the resize and locked again whatever the outcome, so fPtr is
    // renewed on failure too. Pointers taken from the old fPtr must not be used afterwards.
    tova_std_vhandle_unlock(self->fReadBuf.fStorage);
    TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
    const tova_bool grown = tova_std_vhandle_realloc(self->fReadBuf.fStorage, size);
    self->fReadBuf.fPtr = static_cast<uint8_t*>(tova_std_vhandle_lock(self->fReadBuf.fStorage));
    // Both buffers use one handle under one lock, so the write side must follow to the new
    // address.
    if (shared)
        self->fWriteBuf.fPtr = self->fReadBuf.fPtr;
    return grown;
}

tova_bool GrowWrite(TSSL* self, int32_t size)
{
    // Shared storage has to go through Grow, or the read buffer would keep the old address.
    if (iTSSL_SharedStorage(self))
        return Grow(self, size);
    tova_std_vhandle_unlock(self->fWriteBuf.fStorage);
    TovaMemoryFromScope from(TOVA_MEMFROM_SSL);
    const tova_bool grown = tova_std_vhandle_realloc(self->fWriteBuf.fStorage, size);
    self->fWriteBuf.fPtr = static_cast<uint8_t*>(tova_std_vhandle_lock(self->fWriteBuf.fStorage));
    return grown;
}


}  // namespace

int32_t iTSSL2_MessageOffset(TSSL* self, int32_t length)
{
    TSSLCipherState* state = iTSSL_LockCipher(self, tova_true);
    const int32_t mac = state->fActive ? kMAC : 0;
    const int32_t block = state->fActive ? state->fBlockSize : 1;
    iTSSL_UnlockCipher(self, tova_true);
    // With 8-byte blocks and the 16-byte MAC, 20 bytes make 36, which needs padding, so the
    // message goes to 3 + 16 = 19; 24 bytes make 40 and go to 2 + 16 = 18.
    const tova_bool padded = block > 1 && (length + mac) % block != 0;
    return (padded ? 3 : 2) + mac;
}

int32_t iTSSL2_Send(TSSL* self)
{
    TSSLBuf* buf = &self->fWriteBuf;
    // A record is sealed once; a repeated call finds a later state and only sends the remaining
    // bytes.
    if (buf->fState == TOVA_SSL_RWST_WRITE_START) {
        TSSLCipherState* state = iTSSL_LockCipher(self, tova_true);
        const int32_t mac = state->fActive ? kMAC : 0;
        const int32_t block = state->fActive ? state->fBlockSize : 1;
        // The outer remainder turns a whole block of padding into none: 20 + 16 = 36 gives 4,
        // while 40 gives 0 rather than 8.
        const int32_t padding = block > 1 ? (block - (buf->fLength + mac) % block) % block : 0;
        // The header size is not stored but follows from where the message was placed, so the
        // cipher must not change between placing and sending.
        const int32_t header = buf->fOffset - mac;
        const int32_t record = buf->fLength + mac + padding;
        // Padding needs the 3-byte header, since the short one has no field for its count.
        if ((header != 2 && header != 3) || (padding > 0 && header != 3) || header + record > iTSSL_StorageSize(buf) ||
            record > (header == 2 ? kMax2 : kMax3)) {
            iTSSL_UnlockCipher(self, tova_true);
            iTSSL_Log(self->fClass, "iTSSL2_Send: %d-byte header, too long message, %d", int(header), int(record));
            return TOVA_E_SSL_TOO_LONG;
        }
        uint8_t* body = buf->fPtr + header;
        uint8_t* message = body + mac;
        // The MAC covers message and padding, and must come before the encryption, which
        // overwrites the plaintext in place.
        if (mac > 0)
            ComputeMAC(state, uint32_t(self->fWriteSequence), message, buf->fLength + padding, body);
        if (state->fActive)
            (void)TCryptSym_Update(&state->fSym, body, uint32_t(record), body);
        iTSSL_UnlockCipher(self, tova_true);
        if (header == 2) {
            buf->fPtr[0] = uint8_t(0x80 | (record >> 8));
            buf->fPtr[1] = uint8_t(record);
        } else {
            buf->fPtr[0] = uint8_t((record >> 8) & 0x3F);
            buf->fPtr[1] = uint8_t(record);
            buf->fPtr[2] = uint8_t(padding);
        }
        buf->fCurLen = header + record;
        buf->fState = TOVA_SSL_RWST_WRITE_SEALED;
        iTSSL_Event(self, TOVA_SSL_EVENT_RECORD_SENT, reinterpret_cast<intptr_t>(buf->fPtr), buf->fCurLen);
        // Records sent without a cipher count as well.
        ++self->fWriteSequence;
        iTSSL_Event(self, TOVA_SSL_EVENT_WRITE_SEQUENCE, intptr_t(self->fWriteSequence), 0);
    }
    return iTSSL_SendBuffered(self);
}

int32_t iTSSL2_RecvRecord(TSSL* self)
{
    TSSLBuf* buf = &self->fReadBuf;
    // Only a finished or empty buffer is cleared. READ_START keeps its bytes, which is how a
    // record begun by the SSL 3.0 reader is continued here.
    if (buf->fState == TOVA_SSL_RWST_NOTHING || buf->fState == TOVA_SSL_RWST_READ_DONE) {
        iTSSL_ResetBuf(buf);
        buf->fState = TOVA_SSL_RWST_READ_HEADER;
    }
    if (buf->fState == TOVA_SSL_RWST_READ_START || buf->fState == TOVA_SSL_RWST_READ_HEADER) {
        buf->fState = TOVA_SSL_RWST_READ_HEADER;
        // Three bytes are enough for either header. With the short one, the third is already the
        // first byte of the body and stays in place.
        const int32_t code = iTSSL_ReadUpTo(self, 3);
        if (code != TOVA_E_OK) {
            if (code == TOVA_E_SSL_EOF || code == TOVA_E_SSL_TCP_READ)
                iTSSL_Log(self->fClass, "iTSSL2_RecvRecord: Fail to read header. %s", iTSSL_ReadError(code));
            return code;
        }
        const uint8_t* h = buf->fPtr;
        const int32_t header = (h[0] & 0x80) ? 2 : 3;
        buf->fOffset = header;
        // The bytes 80 2A announce a 2-byte header and 42 bytes of body; 00 28 04 a 3-byte header,
        // 40 bytes of body and 4 of padding.
        buf->fLength = header == 2 ? ((h[0] & 0x7F) << 8) | h[1] : ((h[0] & 0x3F) << 8) | h[1];
        if (header + buf->fLength > iTSSL_StorageSize(buf)) {
            iTSSL_Log(self->fClass, "iTSSL2_RecvRecord: try to reallocate buffer");
            if (!Grow(self, header + buf->fLength)) {
                iTSSL_Log(self->fClass, "iTSSL2_RecvRecord: fail to reallocate buffer");
                iTSSL_ResetBuf(buf);
                return TOVA_E_NOMEM;
            }
        }
        // From here until the body is complete, fOffset holds the header size and fLength the
        // whole body, so a repeated call can skip the header.
        buf->fState = TOVA_SSL_RWST_READ_BODY;
    }
    const int32_t header = buf->fOffset;
    const int32_t length = buf->fLength;
    const int32_t code = iTSSL_ReadUpTo(self, header + length);
    if (code != TOVA_E_OK) {
        if (code == TOVA_E_SSL_EOF || code == TOVA_E_SSL_TCP_READ)
            iTSSL_Log(self->fClass, "iTSSL2_RecvRecord: Fail to read contents. %s", iTSSL_ReadError(code));
        return code;
    }
    const int32_t padding = header == 3 ? buf->fPtr[2] : 0;
    uint8_t* body = buf->fPtr + header;
    TSSLCipherState* state = iTSSL_LockCipher(self, tova_false);
    const int32_t mac = state->fActive ? kMAC : 0;
    const int32_t block = state->fActive ? state->fBlockSize : 1;
    int32_t result = TOVA_E_OK;
    // At least one message byte must remain: a body of 20 with a 16-byte MAC and 4 of padding is
    // refused. The check precedes the decryption, which needs whole blocks.
    if (length - padding - mac < 1 || (block > 1 && length % block != 0)) {
        result = TOVA_E_GENERIC;
    } else {
        if (state->fActive)
            (void)TCryptSym_Update(&state->fSym, body, uint32_t(length), body);
        // The listener sees the record decrypted, whereas the event for a sent record shows it
        // encrypted.
        iTSSL_Event(self, TOVA_SSL_EVENT_RECORD_RECEIVED, reinterpret_cast<intptr_t>(buf->fPtr), header + length);
        if (mac > 0) {
            uint8_t expected[kMAC];
            ComputeMAC(state, uint32_t(self->fReadSequence), body + mac, length - mac, expected);
            if (std::memcmp(expected, body, kMAC) != 0) {
                iTSSL_Log(self->fClass, "iTSSL2_VerifyMAC: MAC is wrong");
                result = TOVA_E_SSL_BAD_MAC;
            }
        }
    }
    iTSSL_UnlockCipher(self, tova_false);
    if (result != TOVA_E_OK) {
        iTSSL_ResetBuf(buf);
        return result;
    }
    ++self->fReadSequence;
    iTSSL_Event(self, TOVA_SSL_EVENT_READ_SEQUENCE, intptr_t(self->fReadSequence), 0);
    // Now the fields describe the message alone: a 3-byte header, 40 bytes of body and 4 of
    // padding give offset 19 and length 20.
    buf->fOffset = header + mac;
    buf->fLength = length - padding - mac;
    buf->fState = TOVA_SSL_RWST_READ_DONE;
    if (buf->fPtr[buf->fOffset] == 0)
        iTSSL_RemoveSession(self);  // an ERROR message
    return TOVA_E_OK;
}

int32_t iTSSL2_Write(TSSL* self, const uint8_t* data, int32_t length)
{
    TSSLBuf* buf = &self->fWriteBuf;
    // In any other state a record is still on its way, and the caller's data and length are
    // ignored until it has gone.
    if (buf->fState == TOVA_SSL_RWST_NOTHING) {
        if (length < 1)
            return 0;
        TSSLCipherState* state = iTSSL_LockCipher(self, tova_true);
        const int32_t block = state->fActive ? state->fBlockSize : 1;
        const int32_t mac = state->fActive ? kMAC : 0;
        iTSSL_UnlockCipher(self, tova_true);
        int32_t n = length;
        int32_t header = 2;
        if (block <= 1) {
            if (n > kMax2 - mac)
                n = kMax2 - mac;
        } else if ((n + mac + block - 1) / block * block > kMax3) {
            // Cut to whole blocks, so that the 2-byte header needs no padding.
            const int32_t most = n + mac < kMax2 ? n + mac : kMax2;
            // For 40000 bytes and 8-byte blocks, the limit 32767 rounds down to 32760, which
            // leaves 32744 bytes of data after the MAC.
            n = (most - 1) / block * block - mac;
        } else {
            // The long header is taken even when no padding turns out to be needed; its count is
            // then 0.
            header = 3;
        }
        if (n <= 0) {
            iTSSL_Log(self->fClass, "iTSSL2_Write: invalid length, %d", int(n));
            return TOVA_E_GENERIC;
        }
        // For 100 bytes and 8-byte blocks: 116 with the MAC, 120 in whole blocks, 123 with the
        // header.
        const int32_t needed = header + (n + mac + block - 1) / block * block;
        if (needed > iTSSL_StorageSize(buf)) {
            iTSSL_Log(self->fClass, "iTSSL2_Write: try to reallocate buffer");
            if (!GrowWrite(self, needed)) {
                iTSSL_Log(self->fClass, "iTSSL2_Write: Fail to reallocate buffer");
                return TOVA_E_NOMEM;
            }
        }
        // Set only after the storage is large enough, so a failed resize leaves the buffer ready
        // for a new write.
        buf->fState = TOVA_SSL_RWST_WRITE_START;
        buf->fOffset = header + mac;
        buf->fLength = n;
        buf->fTaken = n;
        std::memcpy(buf->fPtr + buf->fOffset, data, size_t(n));
    }
    // Read before sending, because a completed send resets the buffer and fTaken with it. The
    // count may be less than the length asked for, and the caller then writes the rest.
    const int32_t taken = buf->fTaken;
    const int32_t sent = iTSSL2_Send(self);
    return sent != TOVA_E_OK ? sent : taken;
}

}  // namespace tova2
