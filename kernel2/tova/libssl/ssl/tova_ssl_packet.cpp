// The socket access of the record layers, and the buffers' storage held
// locked while an operation runs.
#include "tova/libssl/ssl/tova_ssl_internal.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

// Keeps the buffers' storage at a fixed address for one operation and moves bytes between it and
// the socket callbacks. The lock object sets fPtr in both buffers, and the read and send loops
// rely on it. Progress is kept in the buffers rather than on the stack, so a call stopped by a
// would-block code is simply repeated and goes on where it stopped.
TSSLLockedBuffers::TSSLLockedBuffers(TSSL* self) : fSelf(nullptr)
{
    if (self->fReadBuf.fPtr)
        return;  // an outer operation holds them
    fSelf = self;
    self->fReadBuf.fPtr = static_cast<uint8_t*>(tova_std_vhandle_lock(self->fReadBuf.fStorage));
    self->fWriteBuf.fPtr = iTSSL_SharedStorage(self)
                               ? self->fReadBuf.fPtr
                               : static_cast<uint8_t*>(tova_std_vhandle_lock(self->fWriteBuf.fStorage));
}

TSSLLockedBuffers::~TSSLLockedBuffers()
{
    if (!fSelf)
        return;
    // With shared storage the constructor took one lock for both buffers, so only one is given
    // back.
    if (!iTSSL_SharedStorage(fSelf))
        tova_std_vhandle_unlock(fSelf->fWriteBuf.fStorage);
    tova_std_vhandle_unlock(fSelf->fReadBuf.fStorage);
    fSelf->fReadBuf.fPtr = nullptr;
    fSelf->fWriteBuf.fPtr = nullptr;
}

void iTSSL_ResetBuf(TSSLBuf* buf)
{
    buf->fState = TOVA_SSL_RWST_NOTHING;
    buf->fCurLen = 0;
    buf->fOffset = 0;
    buf->fLength = 0;
    buf->fTaken = 0;
}

tova_bool iTSSL_SharedStorage(const TSSL* self) { return self->fReadBuf.fStorage == self->fWriteBuf.fStorage; }

int32_t iTSSL_StorageSize(const TSSLBuf* buf) { return tova_std_vhandle_size(buf->fStorage); }

int32_t iTSSL_SocketWrite(TSSL* self, const uint8_t* bytes, int32_t length)
{
    TOVA_ASSERT(length >= 1);
    if (length < 1)
        return TOVA_E_GENERIC;
    const int32_t n = self->fClass->fSocketWrite(self->fSocket, bytes, length);
    if (n == -1)
        return TOVA_E_SSL_TCP_WRITE;
    // Zero bytes mean "try again" for a write, but the end of the stream for a read.
    if (n == 0)
        return TOVA_E_WOULDBLOCK;
    return n;
}

int32_t iTSSL_SocketRead(TSSL* self, uint8_t* buffer, int32_t length)
{
    TOVA_ASSERT(length >= 1);
    if (length < 1)
        return TOVA_E_GENERIC;
    const int32_t n = self->fClass->fSocketRead(self->fSocket, buffer, length);
    if (n == -1)
        return TOVA_E_SSL_TCP_READ;
    if (n == 0)
        return TOVA_E_SSL_EOF;
    return n;
}

int32_t iTSSL_ReadUpTo(TSSL* self, int32_t want)
{
    TSSLBuf* buf = &self->fReadBuf;
    while (buf->fCurLen < want) {
        const int32_t n = iTSSL_SocketRead(self, buf->fPtr + buf->fCurLen, want - buf->fCurLen);
        if (n < 0)
            return n;
        // A failed read leaves the count intact, so the next call asks only for the rest: with 2
        // of 5 bytes held, it reads 3. The storage must have room for all wanted bytes.
        buf->fCurLen += n;
    }
    return TOVA_E_OK;
}

const char* iTSSL_ReadError(int32_t code) { return code == TOVA_E_SSL_EOF ? "E_EOF" : "E_TCP_READ"; }

int32_t iTSSL_SendBuffered(TSSL* self)
{
    TSSLBuf* buf = &self->fWriteBuf;
    // Only the first call turns fOffset into the position sent and fLength into the total; a
    // repeated call must keep both.
    if (buf->fState != TOVA_SSL_RWST_WRITE_SENDING) {
        buf->fState = TOVA_SSL_RWST_WRITE_SENDING;
        buf->fOffset = 0;
        buf->fLength = buf->fCurLen;
    }
    while (buf->fOffset < buf->fLength) {
        const int32_t n = iTSSL_SocketWrite(self, buf->fPtr + buf->fOffset, buf->fLength - buf->fOffset);
        if (n < 0)
            return n;
        buf->fOffset += n;
    }
    iTSSL_ResetBuf(buf);
    return TOVA_E_OK;
}

}  // namespace tova2
