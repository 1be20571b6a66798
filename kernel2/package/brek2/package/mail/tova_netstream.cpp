// The generic net stream over its class's procedures.
#include "package/brek2/package/mail/tova_netstream.h"

namespace tova2 {

namespace {

// An exchange may start when neither side is running.
bool Settled(int32_t state) { return state == TOVA_NETSTREAM_IDLE || state == TOVA_NETSTREAM_DONE; }

// Starting only marks the side STARTED; the bytes move later, when TNetStream_Progress calls the
// class's fProgress.
int32_t Start(TNetStream stream, bool write)
{
    TNetStreamLock r(stream);
    if (!r.get())
        return TOVA_E_GENERIC;
    int32_t& state = write ? r->fWriteState : r->fReadState;
    // This test has to come before the one below. FAILED is not a settled state, so a failed side
    // would otherwise be answered with TOVA_PROGRESS_AGAIN and its caller would keep retrying.
    if (state == TOVA_NETSTREAM_FAILED) {
        tovaDebugPrintfPeer(write ? "TNetStream_StartWrite : write stream encount an error.\n"
                                  : "TNetStream_StartRead : read stream encount an error.\n");
        return TOVA_E_GENERIC;
    }
    // Both sides count, since request and response form one exchange: with the write side RUNNING,
    // a read start gets TOVA_PROGRESS_AGAIN and changes nothing. DONE is enough, so a read may
    // start before TNetStream_EndWrite is called.
    if (!Settled(r->fWriteState) || !Settled(r->fReadState))
        return TOVA_PROGRESS_AGAIN;
    state = TOVA_NETSTREAM_STARTED;
    const THStream side = write ? r->fWriteStream : r->fReadStream;
    if (side)
        THStream_ResetBuffer(side);
    return TOVA_E_OK;
}

// A class without the hook ends successfully. The state returns to IDLE only on TOVA_E_OK, so
// after any other answer the side keeps its state and End can be called again.
int32_t End(TNetStream stream, bool write)
{
    TNetStreamLock r(stream);
    if (!r.get())
        return TOVA_E_GENERIC;
    int32_t (*hook)(TNetStreamRecord*) = write ? r->fClass->fEndWrite : r->fClass->fEndRead;
    const int32_t result = hook ? hook(r.get()) : TOVA_E_OK;
    if (result == TOVA_E_OK)
        (write ? r->fWriteState : r->fReadState) = TOVA_NETSTREAM_IDLE;
    return result;
}

}  // namespace

// The class must outlive the stream, because the record keeps a pointer to it and the later calls
// go through that pointer.
TNetStream TNetStream_New(const TNetStreamClass* cls)
{
    if (!cls || !cls->fInitialize)
        return tova_handle_nil;
    // A class may declare a larger record that begins with TNetStreamRecord; a smaller or zero
    // size is raised so that the base fields fit.
    const int32_t size =
        cls->fInstanceSize > int32_t(sizeof(TNetStreamRecord)) ? cls->fInstanceSize : int32_t(sizeof(TNetStreamRecord));
    const TNetStream stream = tova_std_handle_alloc(size);
    if (!stream)
        return tova_handle_nil;
    // The result is carried out of the block so that the record is unlocked before the handle is
    // freed.
    tova_bool made = tova_false;
    {
        TNetStreamLock r(stream);
        // The whole instance is cleared, the class's own fields included, so the initialiser
        // starts from nil streams and zero states.
        __builtin_memset(static_cast<void*>(r.get()), 0, size_t(size));
        r->fClass = cls;
        made = cls->fInitialize(r.get()) == 1;
        if (made) {
            // These defaults are written after the initialiser, so a server or state that it sets
            // does not last.
            r->fServer = TMailServer{tova_handle_nil, TOVA_NETSTREAM_DEFAULT_PORT};
            r->fWriteState = r->fReadState = r->fConnectionState = 0;
        }
    }
    // fFinalize is not run for a refused stream, so an initialiser that refuses has to release
    // what it took.
    if (!made) {
        tova_std_handle_free(stream);
        return tova_handle_nil;
    }
    return stream;
}

// fDisconnect is not called here, so closing an open connection is left to fFinalize or an earlier
// TNetStream_Disconnect. The attached streams are not deleted.
void TNetStream_Delete(TNetStream stream)
{
    if (!stream)
        return;
    {
        TNetStreamLock r(stream);
        if (r->fClass->fFinalize)
            r->fClass->fFinalize(r.get());
        TMailServer_Finalize(&r->fServer);
    }
    tova_std_handle_free(stream);
}

// The generic code does not set fConnectionState to OPEN; the class's fConnect has to. While the
// state is CONNECTING, a repeated call reaches fConnect again.
int32_t TNetStream_Connect(TNetStream stream)
{
    TNetStreamLock r(stream);
    if (!r.get())
        return TOVA_E_GENERIC;
    if (r->fConnectionState == TOVA_NETSTREAM_OPEN)
        return TOVA_E_OK;
    return r->fClass->fConnect ? r->fClass->fConnect(r.get()) : TOVA_E_GENERIC;
}

void TNetStream_Disconnect(TNetStream stream)
{
    TNetStreamLock r(stream);
    if (!r.get())
        return;
    if (r->fConnectionState != TOVA_NETSTREAM_UNCONNECTED && r->fClass->fDisconnect)
        r->fClass->fDisconnect(r.get());
    // Cleared even when nothing was connected. This lifts a FAILED side and a recorded error, so a
    // new start or TNetStream_SetURL is accepted again.
    r->fStatus = 0;
    r->fWriteState = r->fReadState = TOVA_NETSTREAM_IDLE;
    r->fError = 0;
}

uint32_t TNetStream_Status(TNetStream stream) { return TNetStreamLock(stream)->fStatus; }
int32_t TNetStream_ConnectionState(TNetStream stream) { return TNetStreamLock(stream)->fConnectionState; }
int32_t TNetStream_ReadState(TNetStream stream) { return TNetStreamLock(stream)->fReadState; }
int32_t TNetStream_WriteState(TNetStream stream) { return TNetStreamLock(stream)->fWriteState; }
int32_t TNetStream_Error(TNetStream stream) { return TNetStreamLock(stream)->fError; }

// Only answers whether a URL may be set; no URL is stored here. The error bit also makes fStatus
// nonzero, so a recorded error refuses as well.
tova_bool TNetStream_SetURL(TNetStream stream)
{
    if (TNetStreamLock(stream)->fStatus == 0)
        return tova_true;
    tovaDebugPrintfPeer("TNetStream_SetURL : i'm busy..\n");
    return tova_false;
}

// The previous stream is dropped without being deleted; it stays with its owner.
int32_t TNetStream_SetWriteStream(TNetStream stream, THStream write)
{
    TNetStreamLock(stream)->fWriteStream = write;
    return TOVA_E_OK;
}

int32_t TNetStream_SetReadStream(TNetStream stream, THStream read)
{
    TNetStreamLock(stream)->fReadStream = read;
    return TOVA_E_OK;
}

int32_t TNetStream_StartWrite(TNetStream stream) { return Start(stream, true); }
int32_t TNetStream_StartRead(TNetStream stream) { return Start(stream, false); }
int32_t TNetStream_EndWrite(TNetStream stream) { return End(stream, true); }
int32_t TNetStream_EndRead(TNetStream stream) { return End(stream, false); }

int32_t TNetStream_Progress(TNetStream stream, int32_t* out_wait)
{
    TNetStreamLock r(stream);
    // The default stands when there is no fProgress or when it leaves the wait alone.
    int32_t wait = TOVA_MAIL_WAIT_EVENT;
    const int32_t result = r.get() && r->fClass->fProgress ? r->fClass->fProgress(r.get(), &wait) : TOVA_E_GENERIC;
    if (out_wait)
        *out_wait = wait;
    return result;
}

}  // namespace tova2
