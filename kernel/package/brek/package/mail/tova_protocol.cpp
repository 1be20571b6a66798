// Mail protocol base: creation, the exchange's start, abort, steps and close.
#include "package/brek/package/mail/tova_protocol.h"

#include "tova/libtova/clib/tova_clib_memory.h"

namespace {

using LockedRecord = TovaLocked<TMailProtocolRecord, tova_handle>;

const TMailProtocolHook* HookOf(const TMailProtocolRecord* r) { return r->fClass ? r->fClass->fHook : nullptr; }

constexpr uint32_t kEnded = TOVA_MAILPROTO_FAILED | TOVA_MAILPROTO_DONE | TOVA_MAILPROTO_ABORTED;

}  // namespace

TMailProtocol TMailProtocol_New(TMailProtocolClass* klass)
{
    const TMailProtocolHook* hook = klass ? klass->fHook : nullptr;
    int32_t size = hook && hook->fInstanceSize > int32_t(sizeof(TMailProtocolRecord)) ? hook->fInstanceSize
                                                                                      : int32_t(sizeof(TMailProtocolRecord));
    TMailProtocol h = tova_std_handle_zeroalloc(size);
    if (!h) return h;
    int32_t ok = 1;
    {
        LockedRecord r(h);
        r->fResultText = String_NewSS(nullptr, 0);
        if (!r->fResultText) {
            ok = 0;
        } else {
            r->fClass = klass;
            if (hook && hook->fInitialize) ok = hook->fInitialize(r.get());
            if (!ok) tova_std_vhandle_free(r->fResultText);
        }
    }
    if (!ok) {
        tova_std_handle_free(h);
        return tova_handle_nil;
    }
    return h;
}

void TMailProtocol_Delete(TMailProtocol self)
{
    if (!self) return;
    {
        LockedRecord r(self);
        const TMailProtocolHook* hook = HookOf(r.get());
        if (hook && hook->fFinalize) hook->fFinalize(r.get());
        TMailServer_Finalize(&r->fServer);
        if (r->fResultText) tova_std_vhandle_free(r->fResultText);
        tova_memset(r.get(), 0, int32_t(sizeof(TMailProtocolRecord)));
    }
    tova_std_handle_free(self);
}

int32_t TMailProtocol_SetHostName(TMailProtocol self, const char* name, int32_t length)
{
    TOVA_ASSERT(length > 0);
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    if (r->fState != 0) return TOVA_MAIL_E_BUSY;
    return TMailServer_SetHostName(&r->fServer, name, length) ? TOVA_E_OK : TOVA_E_NOMEM;
}

void TMailProtocol_SetNetStream(TMailProtocol self, TNetStream stream)
{
    LockedRecord r(self);
    if (r.get()) r->fNetStream = stream;
}

namespace {

int32_t SetStream(TMailProtocol self, THStream TMailProtocolRecord::*field, THStream stream)
{
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    r.get()->*field = stream;
    return TOVA_E_OK;
}

template <typename T>
T Field(TMailProtocol self, T TMailProtocolRecord::*field)
{
    LockedRecord r(self);
    return r.get() ? r.get()->*field : T{};
}

}  // namespace

int32_t TMailProtocol_SetDataStream(TMailProtocol self, THStream stream)
{
    return SetStream(self, &TMailProtocolRecord::fDataStream, stream);
}
int32_t TMailProtocol_SetWriteStream(TMailProtocol self, THStream stream)
{
    return SetStream(self, &TMailProtocolRecord::fWriteStream, stream);
}
int32_t TMailProtocol_SetReadStream(TMailProtocol self, THStream stream)
{
    return SetStream(self, &TMailProtocolRecord::fReadStream, stream);
}
THStream TMailProtocol_DataStream(TMailProtocol self) { return Field(self, &TMailProtocolRecord::fDataStream); }
THStream TMailProtocol_WriteStream(TMailProtocol self) { return Field(self, &TMailProtocolRecord::fWriteStream); }
THStream TMailProtocol_ReadStream(TMailProtocol self) { return Field(self, &TMailProtocolRecord::fReadStream); }
uint32_t TMailProtocol_State(TMailProtocol self) { return Field(self, &TMailProtocolRecord::fState); }
int32_t TMailProtocol_RequestKind(TMailProtocol self) { return Field(self, &TMailProtocolRecord::fRequestKind); }
int32_t TMailProtocol_ResultCode(TMailProtocol self) { return Field(self, &TMailProtocolRecord::fResultCode); }

int32_t TMailProtocol_Start(TMailProtocol self, int32_t kind)
{
    if (kind < 0 || kind > 2) return TOVA_E_INVAL;
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    if (r->fRequestKind != 0 && (r->fState & TOVA_MAILPROTO_DONE) == 0) return TOVA_E_WOULDBLOCK;
    r->fRequestKind = kind;
    r->fState = (r->fState & ~0xFFFFu) | (uint32_t(kind) << 8) | TOVA_MAILPROTO_READY;
    return TOVA_E_OK;
}

void TMailProtocol_Abort(TMailProtocol self)
{
    LockedRecord r(self);
    if (!r.get() || r->fState == 0) return;
    if (r->fState & (TOVA_MAILPROTO_ABORT_REQUESTED | TOVA_MAILPROTO_ABORTING | TOVA_MAILPROTO_ABORTED)) return;
    r->fState = (r->fState & ~0xFFu) | TOVA_MAILPROTO_ABORT_REQUESTED;
}

int32_t TMailProtocol_Progress(TMailProtocol self, int32_t* out_wait, int32_t budget)
{
    *out_wait = TOVA_MAIL_WAIT_FOREVER;
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    if (r->fState == 0) return TOVA_MAIL_IDLE;
    if (r->fState & (TOVA_MAILPROTO_DONE | TOVA_MAILPROTO_ABORTED)) return TOVA_E_OK;
    if (r->fState & TOVA_MAILPROTO_FAILED) return TOVA_MAIL_E_FAILED;
    const TMailProtocolHook* hook = HookOf(r.get());
    const int32_t result = hook && hook->fProgress ? hook->fProgress(r.get(), out_wait, budget) : TOVA_E_GENERIC;
    return result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP ? TOVA_MAIL_CONTINUE : result;
}

int32_t TMailProtocol_Close(TMailProtocol self)
{
    if (!self) return TOVA_E_GENERIC;
    const uint32_t state = TMailProtocol_State(self);
    if (state != 0 && (state & kEnded) == 0) {
        TMailProtocol_Abort(self);
        // The abort steps end both sides and close the connection without
        // waiting for the network; a kind whose step stops moving ends the
        // loop all the same rather than hang the caller.
        for (int32_t round = 0; round < 64 && (TMailProtocol_State(self) & kEnded) == 0; ++round) {
            int32_t wait = 0;
            TMailProtocol_Progress(self, &wait, 0x7FFFFFFF);
        }
    }
    LockedRecord r(self);
    const TString text = String_NewSS(nullptr, 0);
    if (!text) return TOVA_E_NOMEM;
    if (r->fResultText) tova_std_vhandle_free(r->fResultText);
    r->fResultText = text;
    r->fResultCode = 0;
    const TMailProtocolHook* hook = HookOf(r.get());
    if (hook && hook->fReset) hook->fReset(r.get());
    r->fRequestKind = 0;
    r->fState = 0;
    r->fLocalState = 0;
    return TOVA_E_OK;
}

int32_t TMailProtocol_GetError(TMailProtocol self, TMailError* out_error)
{
    LockedRecord r(self);
    if (!r.get() || (r->fState & TOVA_MAILPROTO_FAILED) == 0) return TOVA_MAIL_E_STATE;
    out_error->fKind = TOVA_MAIL_ERROR_PROTOCOL;
    out_error->fCode = r->fResultCode;
    out_error->fDetail = int32_t(r->fResultText.fId);
    return TOVA_E_OK;
}
