// Mail sessions: the class's arena and run, the session's jobs and steps.
#include "package/brek/package/mail/tova_session.h"

#include <initializer_list>

#include "tova/libtova/clib/tova_clib_memory.h"

namespace {

using LockedRecord = TovaLocked<TMailSessionRecord, tova_handle>;

TMailSession SessionOf(TTree* arena, tova_pix item) { return TTree_ReadItem<TMailSession>(arena, item); }

tova_pix ItemOf(TMailSessionClass* klass, TMailSession session)
{
    for (tova_pix item = TTree_FirstChild(&klass->fArena, klass->fRoot); item; item = TTree_Next(&klass->fArena, item))
        if (SessionOf(&klass->fArena, item) == session) return item;
    return tova_pix_nil;
}

void ResetStreams(TMailSessionRecord* r)
{
    for (THStream s : {r->fDataStream, r->fWriteStream, r->fReadStream})
        if (s) THStream_PipeReset(s);
}

int32_t Smaller(int32_t a, int32_t b) { return a < b ? a : b; }

}  // namespace

int32_t TMailSessionClass_Initialize(TMailSessionClass* klass)
{
    tova_memset(&klass->fArena, 0, int32_t(sizeof klass->fArena));
    klass->fMailClass = nullptr;
    klass->fProtocolClass = nullptr;
    klass->fNetStreamClass = nullptr;
    klass->fCursor = tova_pix_nil;
    if (!TTree_Initialize(&klass->fArena)) return 0;
    klass->fRoot = TTree_NewZeroItem(&klass->fArena, 4);
    if (!klass->fRoot) {
        TMailSessionClass_Finalize(klass);
        return 0;
    }
    TTree_SetRoot(&klass->fArena, klass->fRoot);
    return 1;
}

void TMailSessionClass_Finalize(TMailSessionClass* klass)
{
    if (klass->fRoot) TTree_Remove(&klass->fArena, klass->fRoot);
    TTree_Finalize(&klass->fArena);
    tova_memset(klass, 0, int32_t(sizeof *klass));
}

int32_t TMailSessionClass_Run(TMailSessionClass* klass, int32_t budget, int32_t* out_wait)
{
    int32_t result = TOVA_MAIL_IDLE;
    int32_t wait = TOVA_MAIL_WAIT_FOREVER;
    tova_pix first = klass->fRoot ? (klass->fCursor ? klass->fCursor : TTree_FirstChild(&klass->fArena, klass->fRoot))
                                  : tova_pix_nil;
    if (!first) {
        klass->fCursor = tova_pix_nil;
        *out_wait = wait;
        return TOVA_MAIL_IDLE;
    }
    const uint32_t start = tovaGetTickCountPeer();
    tova_pix current = first;
    int32_t remaining = budget;
    int32_t visited = 0, done = 0, idle = 0;
    tova_bool whole = tova_false;
    for (;;) {
        ++visited;
        const tova_pix next = TTree_Next(&klass->fArena, current);
        int32_t hint = TOVA_MAIL_WAIT_FOREVER;
        const int32_t rc = TMailSession_Step(SessionOf(&klass->fArena, current), remaining, &hint);
        if (result == TOVA_MAIL_IDLE) {
            if (rc < 0 && rc != TOVA_MAIL_IDLE) result = TOVA_MAIL_CONTINUE;
        } else if (rc >= 0) {
            result = rc;
        }
        if (rc == 0) ++done;
        if (rc == TOVA_MAIL_IDLE) ++idle;
        wait = Smaller(wait, hint);
        current = next;
        if (!next) {
            whole = tova_true;
            break;
        }
        const int32_t elapsed = int32_t(tovaGetTickCountPeer() - start);
        remaining = budget - elapsed;
        if (elapsed >= budget) break;
        if (current == first) {
            whole = tova_true;
            break;
        }
    }
    klass->fCursor = current;
    *out_wait = wait;
    if (whole && done + idle == visited) return done == visited ? TOVA_E_OK : TOVA_MAIL_IDLE;
    return result;
}

TMailSession TMailSession_New(TMailSessionClass* klass)
{
    const TMailSessionHook* hook = klass->fHook;
    const int32_t size = hook && hook->fInstanceSize > int32_t(sizeof(TMailSessionRecord)) ? hook->fInstanceSize
                                                                                        : int32_t(sizeof(TMailSessionRecord));
    TMailSession h = tova_std_handle_zeroalloc(size);
    if (!h) return h;
    const tova_pix item = TTree_NewZeroItem(&klass->fArena, int32_t(sizeof(TMailSession)));
    if (!item) {
        tova_std_handle_free(h);
        return tova_handle_nil;
    }
    TTree_WriteItem(&klass->fArena, item, h);
    TTree_ChainChildAfter(&klass->fArena, klass->fRoot, TTree_LastChild(&klass->fArena, klass->fRoot), item);
    tova_bool ok = tova_true;
    {
        LockedRecord r(h);
        r->fClass = klass;
        if (klass->fProtocolClass) {
            r->fProtocol = TMailProtocol_New(klass->fProtocolClass);
            ok = r->fProtocol ? tova_true : tova_false;
        }
        if (ok && klass->fNetStreamClass) {
            r->fNetStream = TNetStream_New(klass->fNetStreamClass);
            ok = r->fNetStream ? tova_true : tova_false;
        }
        TMailError_Initialize(&r->fError);
        if (ok) ok = hook && hook->fInitialize && hook->fInitialize(r.get()) ? tova_true : tova_false;
    }
    if (!ok) {
        TMailSession_Delete(h);
        return tova_handle_nil;
    }
    return h;
}

void TMailSession_Delete(TMailSession self)
{
    if (!self) return;
    {
        LockedRecord r(self);
        TMailSessionClass* klass = r->fClass;
        if (klass) {
            const tova_pix item = ItemOf(klass, self);
            if (item && item == klass->fCursor) {
                const tova_pix next = TTree_Next(&klass->fArena, item);
                klass->fCursor = next ? next : TTree_FirstChild(&klass->fArena, klass->fRoot);
                if (klass->fCursor == item) klass->fCursor = tova_pix_nil;
            }
            if (item) TTree_Remove(&klass->fArena, item);
            if (klass->fHook && klass->fHook->fFinalize) klass->fHook->fFinalize(r.get());
        }
        if (r->fProtocol) TMailProtocol_Delete(r->fProtocol);
        if (r->fNetStream) TNetStream_Delete(r->fNetStream);
        TMailServer_Finalize(&r->fServer);
        for (THStream s : {r->fDataStream, r->fWriteStream, r->fReadStream})
            if (s) THStream_Delete(s);
        tova_memset(r.get(), 0, int32_t(sizeof(TMailSessionRecord)));
    }
    tova_std_handle_free(self);
}

void TMailSession_SetStateHook(TMailSession self, TMailSessionStateHook hook, void* argument)
{
    LockedRecord r(self);
    if (!r.get()) return;
    r->fStateHook = hook;
    r->fHookArgument = argument;
}

void TMailSession_SetPhaseHook(TMailSession self, TMailSessionPhaseHook hook)
{
    LockedRecord r(self);
    if (r.get()) r->fPhaseHook = hook;
}

int32_t TMailSession_SetPort(TMailSession self, int32_t port)
{
    TOVA_ASSERT(port >= 0);
    LockedRecord r(self);
    if (!r.get() || r->fState != 0) return 0;
    r->fServer.fPort = port;
    return 1;
}

int32_t TMailSession_Port(TMailSession self)
{
    LockedRecord r(self);
    return r.get() ? r->fServer.fPort : 0;
}

int32_t TMailSession_SetServer(TMailSession self, const char* host, int32_t length)
{
    TOVA_ASSERT(length > 0);
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    if (r->fState != 0) return TOVA_MAIL_E_BUSY;
    if (r->fNetStream) {
        const int32_t code = TNetStream_SetHostName(r->fNetStream, host, length);
        if (code != TOVA_E_OK) return code;
    }
    if (r->fProtocol) {
        const int32_t code = TMailProtocol_SetHostName(r->fProtocol, host, length);
        if (code != TOVA_E_OK) return code;
    }
    return TMailServer_SetHostName(&r->fServer, host, length) ? TOVA_E_OK : TOVA_E_NOMEM;
}

const char* TMailSession_RefHostName(TMailSession self, int32_t* out_length)
{
    TFixedString host = tova_handle_nil;
    {
        LockedRecord r(self);
        if (r.get()) host = r->fServer.fHost;
    }
    if (!host) return nullptr;
    *out_length = TFixedString_Length(host);
    return static_cast<const char*>(tova_std_handle_lock(host)) + TOVA_FIXEDSTRING_TEXT;
}

void TMailSession_UnrefHostName(TMailSession self)
{
    LockedRecord r(self);
    if (r.get() && r->fServer.fHost) tova_std_handle_unlock(r->fServer.fHost);
}

uint32_t TMailSession_SetState(TMailSessionRecord* r, uint32_t state)
{
    r->fState = state;
    if (r->fStateHook && r->fHookArgument) r->fStateHook(r->fHookArgument, state);
    return state;
}

int32_t TMailSession_SetPhase(TMailSessionRecord* r, int32_t phase)
{
    r->fPhase = phase;
    if (r->fPhaseHook && r->fHookArgument) r->fPhaseHook(r->fHookArgument, phase);
    return phase;
}

void TMailSession_SetError(TMailSessionRecord* r, int32_t kind)
{
    r->fError.fKind = kind;
    r->fError.fCode = r->fLastError;
}

namespace {

void SetErrorBit(TMailSessionRecord* r) { TMailSession_SetState(r, (r->fState & 0xFFFFFFu) | TOVA_MAILSESSION_ERROR); }

}  // namespace

int32_t TMailSession_StartSend(TMailSession self, TMail mail)
{
    TOVA_ASSERT(mail);
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    if (r->fState != 0) return TOVA_MAIL_E_STATE;
    r->fMode = TOVA_MAILSESSION_MODE_SEND;
    TMailSession_SetState(r.get(), TOVA_MAILSESSION_SEND | TOVA_MAILSESSION_READY);
    r->fMail = mail;
    ResetStreams(r.get());
    TMailError_Initialize(&r->fError);
    if (r->fNetStream) TNetStream_Reset(r->fNetStream);
    return TOVA_E_OK;
}

int32_t TMailSession_StartReceive(TMailSession self)
{
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    if (r->fState != 0) return TOVA_MAIL_E_STATE;
    r->fMode = TOVA_MAILSESSION_MODE_RECEIVE;
    TMailSession_SetState(r.get(), TOVA_MAILSESSION_RECEIVE | TOVA_MAILSESSION_READY);
    ResetStreams(r.get());
    TMailError_Initialize(&r->fError);
    return TOVA_E_OK;
}

int32_t TMailSession_Abort(TMailSession self)
{
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    if (r->fState == 0 || (r->fState & (TOVA_MAILSESSION_DONE | 0x70u))) return TOVA_MAIL_E_STATE;
    TMailSession_SetState(r.get(), (r->fState & ~0xFFu) | TOVA_MAILSESSION_ABORT_REQUESTED);
    if (r->fProtocol) TMailProtocol_Abort(r->fProtocol);
    return TOVA_E_OK;
}

int32_t TMailSession_Close(TMailSession self)
{
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    const uint32_t state = r->fState;
    const uint32_t status = state & 0xFFu;
    if (state != 0 && (state & TOVA_MAILSESSION_ERROR) == 0 && status != TOVA_MAILSESSION_DONE &&
        status != TOVA_MAILSESSION_ABORTED)
        return TOVA_E_GENERIC;
    const int32_t closed = r->fProtocol ? TMailProtocol_Close(r->fProtocol) : TOVA_E_OK;
    if (r->fNetStream) TNetStream_Close(r->fNetStream);
    if (closed == TOVA_E_NOMEM) return closed;
    if (r->fClass->fHook && r->fClass->fHook->fReset) r->fClass->fHook->fReset(r.get());
    r->fMode = TOVA_MAILSESSION_NO_JOB;
    r->fMail = tova_handle_nil;
    TMailSession_SetState(r.get(), 0);
    TMailSession_SetPhase(r.get(), 0);
    return TOVA_E_OK;
}

int32_t TMailSession_Step(TMailSession self, int32_t budget, int32_t* out_wait)
{
    int32_t wait = TOVA_MAIL_WAIT_FOREVER;
    *out_wait = wait;
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    const uint32_t state = r->fState;
    if (state == 0 || (state & (TOVA_MAILSESSION_DONE | TOVA_MAILSESSION_ABORTED))) return TOVA_MAIL_IDLE;
    if (state & TOVA_MAILSESSION_ERROR) return TOVA_MAIL_E_FAILED;
    const uint32_t started = tovaGetTickCountPeer();
    int32_t hint = TOVA_MAIL_WAIT_FOREVER;
    if (r->fNetStream) {
        if (TNetStream_Progress(r->fNetStream, &hint) == TOVA_MAIL_E_FAILED) {
            tovaDebugPrintfPeer("netstream error.\n");
            TNetStream_GetError(r->fNetStream, &r->fError);
            SetErrorBit(r.get());
            return TOVA_MAIL_E_NETSTREAM;
        }
        wait = Smaller(wait, hint);
    }
    if (r->fProtocol) {
        hint = TOVA_MAIL_WAIT_FOREVER;
        if (TMailProtocol_Progress(r->fProtocol, &hint, budget) == TOVA_MAIL_E_FAILED) {
            tovaDebugPrintfPeer("protocol error.\n");
            TMailProtocol_GetError(r->fProtocol, &r->fError);
            SetErrorBit(r.get());
            return TOVA_MAIL_E_PROTOCOL;
        }
        wait = Smaller(wait, hint);
    }
    const int32_t remaining = budget - int32_t(tovaGetTickCountPeer() - started);
    if (r->fState & TOVA_MAILSESSION_PAUSED) {
        *out_wait = wait;
        return TOVA_MAIL_IDLE;
    }
    const TMailSessionHook* hook = r->fClass->fHook;
    const TMailSessionCommand* command = r->fMode == TOVA_MAILSESSION_MODE_SEND      ? &hook->fSend
                                         : r->fMode == TOVA_MAILSESSION_MODE_RECEIVE ? &hook->fReceive
                                                                                    : nullptr;
    if (command == nullptr) return TOVA_MAIL_IDLE;
    hint = TOVA_MAIL_WAIT_FOREVER;
    if (r->fState & (TOVA_MAILSESSION_ABORT_REQUESTED | TOVA_MAILSESSION_ABORTING)) {
        const uint32_t next = command->fAbortStep ? command->fAbortStep(r.get(), &hint) : r->fState;
        if (next != r->fState) TMailSession_SetState(r.get(), next);
        *out_wait = Smaller(wait, hint);
        return next & TOVA_MAILSESSION_ABORTED ? TOVA_MAIL_IDLE : TOVA_MAIL_CONTINUE;
    }
    int32_t result = command->fStep ? command->fStep(r.get(), remaining, &hint) : TOVA_E_GENERIC;
    if (result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP) {
        result = TOVA_MAIL_CONTINUE;
    } else if (result != TOVA_E_OK && result != TOVA_MAIL_IDLE && result != TOVA_MAIL_CONTINUE) {
        r->fLastError = result;
        SetErrorBit(r.get());
        const tova_bool plain = result == TOVA_E_GENERIC || result == TOVA_E_NOMEM || result == TOVA_E_INVAL;
        TMailSession_SetError(r.get(), plain ? TOVA_MAIL_ERROR_COMMAND : TOVA_MAIL_ERROR_COMMAND_OTHER);
    }
    *out_wait = Smaller(wait, hint);
    return result;
}

int32_t TMailSession_GetError(TMailSession self, TMailError* out_error)
{
    LockedRecord r(self);
    if (!r.get() || (r->fState & TOVA_MAILSESSION_ERROR) == 0 || r->fError.fKind == 0) return TOVA_MAIL_E_STATE;
    if (out_error) *out_error = r->fError;
    return TOVA_E_OK;
}

uint32_t TMailSession_State(TMailSession self)
{
    LockedRecord r(self);
    return r.get() ? r->fState : 0;
}

uint32_t TMailSession_ProtocolFlags(TMailSession self)
{
    TMailProtocol protocol = tova_handle_nil;
    {
        LockedRecord r(self);
        if (r.get()) protocol = r->fProtocol;
    }
    return protocol ? TMailProtocol_State(protocol) : 0;
}

uint32_t TMailSession_NetStreamState(TMailSession self)
{
    TNetStream net = tova_handle_nil;
    {
        LockedRecord r(self);
        if (r.get()) net = r->fNetStream;
    }
    return net ? TNetStream_State(net) : 0;
}

int32_t TMailSession_NetStreamConnection(TMailSession self)
{
    TNetStream net = tova_handle_nil;
    {
        LockedRecord r(self);
        if (r.get()) net = r->fNetStream;
    }
    return net ? TNetStream_ConnectionState(net) : -1;
}

int32_t TMailSession_Progress(TMailSession self, int32_t* out_done, int32_t* out_total)
{
    *out_done = *out_total = -1;
    LockedRecord r(self);
    if (!r.get()) return -1;
    const TMailSessionHook* hook = r->fClass->fHook;
    return hook && hook->fProgress ? hook->fProgress(r.get(), out_done, out_total) : -1;
}
