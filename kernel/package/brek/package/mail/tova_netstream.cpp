// Net streams: the base of every kind, its settings, the two sides and the
// generic part of a progress step.
#include "package/brek/package/mail/tova_netstream.h"

#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/coll/tova_coll_tree.h"

int32_t TMailServer_SetHostName(TMailServer* self, const char* text, int32_t length)
{
    TFixedString name = tova_handle_nil;
    if (text != nullptr) {
        name = FixedString_NewSS(text, length);
        if (!name) return 0;
    }
    if (self->fHost) TFixedString_Delete(self->fHost);
    self->fHost = name;
    return 1;
}

void TMailServer_Finalize(TMailServer* self)
{
    if (self->fHost) TFixedString_Delete(self->fHost);
    self->fHost = tova_handle_nil;
    self->fPort = 0;
}

int32_t TMailError_Initialize(TMailError* self)
{
    tova_memset(self, 0, int32_t(sizeof(*self)));
    return 1;
}

void TMailError_Finalize(TMailError* self) { tova_memset(self, 0, int32_t(sizeof(*self))); }

tova_bool MailUtil_StreamHasRoom(THStream stream)
{
    void* address = nullptr;
    int32_t room = 0;
    tova_bool complete = tova_false;
    const int32_t locked = THStream_LockWriteBuffer(stream, &address, &room, &complete);
    if (locked != TOVA_STREAM_E_OK && locked != TOVA_STREAM_E_PARTIAL) return tova_true;
    THStream_UnlockWriteBuffer(stream, tova_false, 0, 0);
    return room > 0 ? tova_true : tova_false;
}

namespace {

// The record under one lock for the scope it lives in.
class Locked {
public:
    explicit Locked(TNetStream h) : fHandle(h), fRecord(h ? static_cast<TNetStreamRecord*>(tova_std_handle_lock(h)) : nullptr)
    {
        TOVA_ASSERT(fRecord != nullptr);
    }
    ~Locked()
    {
        if (fRecord) tova_std_handle_unlock(fHandle);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    TNetStreamRecord* operator->() const { return fRecord; }
    TNetStreamRecord* get() const { return fRecord; }
    explicit operator bool() const { return fRecord != nullptr; }

private:
    TNetStream fHandle;
    TNetStreamRecord* fRecord;
};

const TNetStreamHook* HookOf(const TNetStreamRecord* r) { return r->fClass ? r->fClass->fHook : nullptr; }

tova_bool Settled(int32_t side) { return side == TOVA_NETSTREAM_SIDE_IDLE || side == TOVA_NETSTREAM_SIDE_DONE; }

// One side started while the other is idle or done; a failed side logs `log`.
int32_t StartSide(int32_t* side, int32_t other, THStream stream, const char* log)
{
    if (*side == TOVA_NETSTREAM_SIDE_FAILED) {
        tovaDebugPrintfPeer("%s", log);
        return TOVA_E_GENERIC;
    }
    if (!Settled(*side) || !Settled(other)) return TOVA_MAIL_CONTINUE;
    *side = TOVA_NETSTREAM_SIDE_STARTED;
    if (stream) THStream_PipeReset(stream);
    return TOVA_E_OK;
}

int32_t EndSide(TNetStream self, tova_bool write)
{
    Locked r(self);
    if (!r) return TOVA_E_GENERIC;
    const TNetStreamHook* hook = HookOf(r.get());
    TOVA_ASSERT(hook != nullptr);
    if (hook == nullptr) return TOVA_E_GENERIC;
    int32_t (*end)(TNetStreamRecord*) = write ? hook->fEndWrite : hook->fEndRead;
    const int32_t result = end ? end(r.get()) : TOVA_E_OK;
    if (result != TOVA_E_OK) return result;
    (write ? r->fWriteState : r->fReadState) = TOVA_NETSTREAM_SIDE_IDLE;
    return TOVA_E_OK;
}

void ClearStates(TNetStreamRecord* r)
{
    r->fState = 0;
    r->fWriteState = r->fReadState = TOVA_NETSTREAM_SIDE_IDLE;
    r->fConnectionState = TOVA_NETSTREAM_UNCONNECTED;
    r->fError = 0;
}

}  // namespace

TNetStream TNetStream_New(TNetStreamClass* klass)
{
    if (klass == nullptr) return tova_handle_nil;
    const TNetStreamHook* hook = klass->fHook;
    const int32_t size = hook && hook->fInstanceSize > int32_t(sizeof(TNetStreamRecord)) ? hook->fInstanceSize
                                                                                          : int32_t(sizeof(TNetStreamRecord));
    TNetStream h = tova_std_handle_zeroalloc(size);
    if (!h) return h;
    int32_t result = 1;
    {
        Locked r(h);
        r->fClass = klass;
        if (hook && hook->fInitialize) result = hook->fInitialize(r.get());
        if (result == 1) {
            r->fServer.fHost = tova_handle_nil;
            r->fServer.fPort = TOVA_NETSTREAM_DEFAULT_PORT;
            r->fWriteState = r->fReadState = TOVA_NETSTREAM_SIDE_IDLE;
            r->fConnectionState = TOVA_NETSTREAM_UNCONNECTED;
            r->fError = 0;
        }
    }
    if (result == 0) {
        tova_std_handle_free(h);
        return tova_handle_nil;
    }
    return h;
}

void TNetStream_Delete(TNetStream self)
{
    {
        Locked r(self);
        if (!r) return;
        const TNetStreamHook* hook = HookOf(r.get());
        if (hook && hook->fFinalize) hook->fFinalize(r.get());
        TMailServer_Finalize(&r->fServer);
        tova_memset(r.get(), 0, int32_t(sizeof(TNetStreamRecord)));
    }
    tova_std_handle_free(self);
}

int32_t TNetStream_SetHostName(TNetStream self, const char* name, int32_t length)
{
    TOVA_ASSERT(length > 0);
    Locked r(self);
    if (!r) return TOVA_E_GENERIC;
    if (r->fState != 0) return TOVA_MAIL_E_BUSY;
    return TMailServer_SetHostName(&r->fServer, name, length) ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t TNetStream_SetPort(TNetStream self, int32_t port)
{
    Locked r(self);
    if (!r) return TOVA_E_GENERIC;
    r->fServer.fPort = port;
    return 1;
}

int32_t TNetStream_SetWriteStream(TNetStream self, THStream stream)
{
    Locked r(self);
    if (!r) return TOVA_E_GENERIC;
    r->fWriteStream = stream;
    return TOVA_E_OK;
}

int32_t TNetStream_SetReadStream(TNetStream self, THStream stream)
{
    Locked r(self);
    if (!r) return TOVA_E_GENERIC;
    r->fReadStream = stream;
    return TOVA_E_OK;
}

namespace {

template <typename T>
T Field(TNetStream self, T TNetStreamRecord::*field)
{
    Locked r(self);
    return r ? r.get()->*field : T{};
}

}  // namespace

THStream TNetStream_WriteStream(TNetStream self) { return Field(self, &TNetStreamRecord::fWriteStream); }
THStream TNetStream_ReadStream(TNetStream self) { return Field(self, &TNetStreamRecord::fReadStream); }
uint32_t TNetStream_State(TNetStream self) { return Field(self, &TNetStreamRecord::fState); }
int32_t TNetStream_WriteState(TNetStream self) { return Field(self, &TNetStreamRecord::fWriteState); }
int32_t TNetStream_ReadState(TNetStream self) { return Field(self, &TNetStreamRecord::fReadState); }
int32_t TNetStream_ConnectionState(TNetStream self) { return Field(self, &TNetStreamRecord::fConnectionState); }

int32_t TNetStream_Connect(TNetStream self)
{
    Locked r(self);
    if (!r) return TOVA_E_GENERIC;
    if (r->fConnectionState != TOVA_NETSTREAM_UNCONNECTED) return TOVA_E_OK;
    const TNetStreamHook* hook = HookOf(r.get());
    return hook && hook->fConnect ? hook->fConnect(r.get()) : TOVA_E_OK;
}

void TNetStream_Close(TNetStream self)
{
    Locked r(self);
    if (!r) return;
    const TNetStreamHook* hook = HookOf(r.get());
    if (r->fConnectionState != TOVA_NETSTREAM_UNCONNECTED && hook && hook->fClose) hook->fClose(r.get());
    ClearStates(r.get());
}

int32_t TNetStream_StartWrite(TNetStream self)
{
    Locked r(self);
    if (!r) return TOVA_E_GENERIC;
    return StartSide(&r->fWriteState, r->fReadState, r->fWriteStream,
                     "TNetStream_StartWrite : write stream encount an error.\n");
}

int32_t TNetStream_StartRead(TNetStream self)
{
    Locked r(self);
    if (!r) return TOVA_E_GENERIC;
    return StartSide(&r->fReadState, r->fWriteState, r->fReadStream,
                     "TNetStream_StartRead : read stream encount an error.\n");
}

int32_t TNetStream_EndWrite(TNetStream self) { return EndSide(self, tova_true); }

int32_t TNetStream_EndRead(TNetStream self) { return EndSide(self, tova_false); }

int32_t TNetStream_Reset(TNetStream self)
{
    int32_t result = TNetStream_EndWrite(self);
    if (result != TOVA_E_OK) return result;
    result = TNetStream_EndRead(self);
    if (result != TOVA_E_OK) return result;
    Locked r(self);
    if (!r) return TOVA_E_GENERIC;
    const TNetStreamHook* hook = HookOf(r.get());
    if (hook && hook->fReset) hook->fReset(r.get());
    ClearStates(r.get());
    return TOVA_E_OK;
}

int32_t TNetStream_Progress(TNetStream self, int32_t* out_wait)
{
    *out_wait = TOVA_MAIL_WAIT_FOREVER;
    Locked r(self);
    if (!r) return TOVA_E_GENERIC;
    if (r->fConnectionState == TOVA_NETSTREAM_UNCONNECTED ||
        (r->fWriteState == TOVA_NETSTREAM_SIDE_IDLE && r->fReadState == TOVA_NETSTREAM_SIDE_IDLE))
        return TOVA_MAIL_IDLE;
    if (r->fWriteState == TOVA_NETSTREAM_SIDE_DONE && r->fReadState == TOVA_NETSTREAM_SIDE_DONE) return TOVA_E_OK;
    if (r->fWriteState == TOVA_NETSTREAM_SIDE_FAILED || r->fReadState == TOVA_NETSTREAM_SIDE_FAILED)
        return TOVA_MAIL_E_FAILED;
    const TNetStreamHook* hook = HookOf(r.get());
    return hook && hook->fProgress ? hook->fProgress(r.get(), out_wait) : TOVA_E_GENERIC;
}

int32_t TNetStream_GetError(TNetStream self, TMailError* out_error)
{
    Locked r(self);
    if (!r || r->fError == 0) return TOVA_MAIL_E_STATE;
    out_error->fKind = TOVA_MAIL_ERROR_NETSTREAM;
    out_error->fCode = r->fError;
    return TOVA_E_OK;
}

int32_t TNetStreamClass_Progress(TNetStreamClass* klass, int32_t* out_wait)
{
    int32_t result = TOVA_MAIL_IDLE;
    *out_wait = TOVA_MAIL_WAIT_FOREVER;
    if (klass == nullptr || klass->fOwner == nullptr || klass->fRoot == tova_pix_nil) return result;
    TTree* tree = static_cast<TTree*>(klass->fOwner);
    for (tova_pix item = TTree_FirstChild(tree, klass->fRoot); item; item = TTree_Next(tree, item)) {
        void* data = TTree_LockItem(tree, item);
        if (data == nullptr) continue;
        TNetStream stream{};
        __builtin_memcpy(&stream, data, sizeof stream);
        int32_t wait = TOVA_MAIL_WAIT_FOREVER;
        const int32_t step = TNetStream_Progress(stream, &wait);
        TTree_UnlockItem(tree, item);
        if (result == TOVA_MAIL_IDLE) {
            if (step < 0 && step != TOVA_MAIL_IDLE) result = TOVA_MAIL_CONTINUE;
        } else if (step >= 0) {
            result = step;
        }
        if (wait < *out_wait) *out_wait = wait;
    }
    return result;
}
