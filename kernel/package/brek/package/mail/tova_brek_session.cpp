// Operator mail sessions: initialisation, the send and receive commands and
// their abort steps, the user's decision and the progress codes.
#include "package/brek/package/mail/tova_brek_session.h"

#include <strings.h>

#include <initializer_list>

#include "generation.h"
#include "package/brek/package/mail/tova_brek_protocol.h"
#include "package/brek/package/mail/tova_http_netstrm.h"
#include "package/brek/package/mail/tova_mail_status.h"

namespace {

using Record = TBREKMailSessionRecord;
using LockedRecord = TovaLocked<Record, tova_handle>;

constexpr int32_t kStreamBuffer = 16384;
constexpr uint32_t kSendReady = 0x101, kSendRunning = 0x102, kSendDone = 0x104, kSendAbortRequested = 0x110,
                   kSendAborting = 0x120, kSendAborted = 0x140;
constexpr uint32_t kReceiveReady = 0x201, kReceiveRunning = 0x202, kReceiveDone = 0x204, kReceivePaused = 0x208,
                   kReceiveAbortRequested = 0x210, kReceiveAborting = 0x220, kReceiveAborted = 0x240;

TStreamClass gPipeClass;

tova_bool gPipeClassReady = tova_false;

int32_t ProgressCodeOf(uint32_t state, int32_t phase)
{
    if (Kernel_Generation().fMailOlderSession) return TBREKMailSession_StatusCodeOlder(state, phase);
    return TBREKMailSession_MasterStatusCode(state, phase);
}

void Notify(Record* r)
{
    if (!r->fNotify || !r->fNotifyArgument) return;
    const int32_t code = ProgressCodeOf(r->fBase.fState, r->fBase.fPhase);
    if (code < 0 || code == r->fLastProgressCode) return;
    r->fLastProgressCode = code;
    r->fNotify(r->fNotifyArgument, code);
}

// The session's state and phase hook, whose argument is the session's
// handle; the hooks run inside an operation that holds it locked already.
void TBREKMailSession_Notify(void* argument)
{
    const TMailSession session{uint32_t(reinterpret_cast<uintptr_t>(argument))};
    LockedRecord r(session);
    if (r.get()) Notify(r.get());
}
void TBREKMailSession_NotifyState(void* argument, uint32_t) { TBREKMailSession_Notify(argument); }
void TBREKMailSession_NotifyPhase(void* argument, int32_t) { TBREKMailSession_Notify(argument); }

int32_t TBREKMailSession_OnRedirect(void* user, TFixedString fetched, TFixedString location);

int32_t TBREKMailSession_Init(TMailSessionRecord* base)
{
    Record* r = reinterpret_cast<Record*>(base);
    if (!gPipeClassReady) {
        PipeStreamClass_Initialize(&gPipeClass);
        gPipeClassReady = tova_true;
    }
    THStream streams[3] = {};
    tova_bool ok = base->fProtocol && base->fNetStream;
    for (THStream& s : streams)
        if (ok) ok = (s = THStream_NewPipe(&gPipeClass, kStreamBuffer)) ? tova_true : tova_false;
    if (!ok) {
        for (THStream s : streams)
            if (s) THStream_Delete(s);
        return 0;
    }
    TBREKMailProtocol_SetOptions(base->fProtocol, BREK_MAIL_ATTACH_ALL, 0);
    THTTPNetStream_SetVersion(base->fNetStream, TOVA_HTTP_VERSION_1_1);
    THTTPNetStream_SetCacheMode(base->fNetStream, 1);
    THTTPNetStream_SetPipelining(base->fNetStream, 0);
    THTTPNetStream_SetRequestOption(base->fNetStream, 0);
    base->fWriteStream = streams[0];
    base->fReadStream = streams[1];
    base->fDataStream = streams[2];
    TMailProtocol_SetWriteStream(base->fProtocol, base->fWriteStream);
    TNetStream_SetWriteStream(base->fNetStream, base->fWriteStream);
    TMailProtocol_SetReadStream(base->fProtocol, base->fReadStream);
    TNetStream_SetReadStream(base->fNetStream, base->fReadStream);
    TMailProtocol_SetDataStream(base->fProtocol, base->fDataStream);
    r->fLastProgressCode = 0;
    return 1;
}

void ReleaseFixed(TFixedString* fixed)
{
    if (*fixed) TFixedString_Delete(*fixed);
    *fixed = tova_handle_nil;
}

void FreeData(Record* r)
{
    if (r->fData) tova_std_vhandle_free(r->fData);
    r->fData = tova_vhandle_nil;
    r->fDataLength = 0;
}

void TBREKMailSession_Reset(TMailSessionRecord* base)
{
    Record* r = reinterpret_cast<Record*>(base);
    FreeData(r);
    ReleaseFixed(&r->fFollowURL);
    ReleaseFixed(&r->fFetchURL);
    ReleaseFixed(&r->fRedirectA);
    ReleaseFixed(&r->fRedirectB);
    if (r->fSerializer) TMailSerialize_Delete(r->fSerializer);
    r->fSerializer = tova_handle_nil;
    if (r->fDeserializer) TMailDeserialize_Delete(r->fDeserializer);
    r->fDeserializer = tova_handle_nil;
}

int32_t TBREKMailSession_GetProgress(TMailSessionRecord* base, int32_t* out_done, int32_t* out_total)
{
    Record* r = reinterpret_cast<Record*>(base);
    if (!base->fNetStream) return -1;
    const int32_t code = ProgressCodeOf(base->fState, base->fPhase);
    int32_t done = 0, request = 0, response = 0;
    THTTPNetStream_Transfer(base->fNetStream, &done, &request, &response);
    const int32_t write = TNetStream_WriteState(base->fNetStream);
    const int32_t read = TNetStream_ReadState(base->fNetStream);
    switch (code) {
    case 2: case 3:
        if (write == TOVA_NETSTREAM_SIDE_RUNNING) {
            *out_done = done;
            *out_total = request;
        } else if (write == TOVA_NETSTREAM_SIDE_DONE) {
            *out_done = *out_total = request;
        } else {
            return TOVA_MAIL_E_STATE;
        }
        return TOVA_E_OK;
    case 9: {
        if (read != TOVA_NETSTREAM_SIDE_RUNNING && read != TOVA_NETSTREAM_SIDE_DONE) return TOVA_MAIL_E_STATE;
        *out_done = done;
        *out_total = response;
        if (r->fDeserializer) {
            const int32_t line = TBREKMailDeserialize_LastLineID(r->fDeserializer);
            *out_done = line > 0 ? line : 0;
        }
        return TOVA_E_OK;
    }
    case 10:
        if (write != TOVA_NETSTREAM_SIDE_RUNNING && write != TOVA_NETSTREAM_SIDE_DONE) return TOVA_MAIL_E_STATE;
        *out_done = done;
        *out_total = response;
        return TOVA_E_OK;
    default:
        return TOVA_MAIL_E_STATE;
    }
}

// ---- Send ---------------------------------------------------------------------------

int32_t SendPhase(Record* r, int32_t* out_wait)
{
    TMailSessionRecord* b = &r->fBase;
    int32_t result = TOVA_E_OK;
    switch (b->fPhase) {
    case 0:
        TOVA_ASSERT(!r->fSerializer);
        r->fSerializer = TBREKMailSerialize_New();
        if (!r->fSerializer) return TOVA_E_NOMEM;
        TMailSerialize_SetMail(r->fSerializer, b->fMail);
        TMailSerialize_SetStream(r->fSerializer, b->fDataStream);
        break;
    case 1:
        TMailProtocol_SetNetStream(b->fProtocol, b->fNetStream);
        result = TMailProtocol_Start(b->fProtocol, 1);
        break;
    case 2:
        if (!r->fSerializer) return TOVA_E_GENERIC;
        result = TMailSerialize_Progress(r->fSerializer);
        if (result != TOVA_E_OK && result != TOVA_E_WOULDBLOCK) {
            *out_wait = TOVA_MAIL_WAIT_FOREVER;
            return result;
        }
        if (result == TOVA_E_OK) {
            TMailSerialize_Delete(r->fSerializer);
            r->fSerializer = tova_handle_nil;
        }
        break;
    case 3:
        *out_wait = TOVA_MAIL_WAIT_FOREVER;
        if (TMailProtocol_ResultCode(b->fProtocol) == 252) {
            tovaDebugPrintfPeer("Send Succeeded.\n");
            return TOVA_E_OK;
        }
        return TOVA_E_WOULDBLOCK;
    default:
        return TOVA_MAIL_E_FAILED;
    }
    if (result == TOVA_E_OK) TMailSession_SetPhase(b, b->fPhase + 1);
    if (result == TOVA_E_OK || result == TOVA_E_WOULDBLOCK) {
        *out_wait = 0;
        return TOVA_MAIL_CONTINUE;
    }
    return result;
}

// A ready exchange runs from its first phase once the session has what it
// needs; without that it waits for good.
int32_t StartExchange(TMailSessionRecord* base, bool ready, uint32_t running, int32_t* out_wait)
{
    if (!ready) {
        *out_wait = TOVA_MAIL_WAIT_FOREVER;
        return TOVA_E_GENERIC;
    }
    base->fPhase = 0;
    TMailSession_SetState(base, running);
    *out_wait = 0;
    return TOVA_MAIL_CONTINUE;
}

int32_t brek_SendOne(TMailSessionRecord* base, int32_t, int32_t* out_wait)
{
    Record* r = reinterpret_cast<Record*>(base);
    switch (base->fState) {
    case kSendReady:
        return StartExchange(base, base->fNetStream && base->fProtocol && base->fMail, kSendRunning, out_wait);
    case kSendRunning: {
        const int32_t result = SendPhase(r, out_wait);
        if (result == TOVA_E_OK) TMailSession_SetState(base, kSendDone);
        return result;
    }
    case kSendDone: case kSendAborted:
        return TOVA_E_OK;
    case kSendAbortRequested: case kSendAborting:
        return TOVA_MAIL_IDLE;
    default:
        tovaDebugPrintfPeer("brek_SendOne : illegal state %d\n", int(base->fState));
        return TOVA_MAIL_IDLE;
    }
}

uint32_t AbortStep(Record* r, int32_t* out_wait, uint32_t requested, uint32_t aborting, uint32_t aborted)
{
    TMailSessionRecord* b = &r->fBase;
    uint32_t state = b->fState;
    if (state == requested) {
        if (TMailProtocol_State(b->fProtocol) != 0) {
            TMailProtocol_Abort(b->fProtocol);
            b->fPhase = 0;
        } else {
            b->fPhase = 2;
        }
        state = aborting;
    }
    if (state != aborting) return state;
    switch (b->fPhase) {
    case 0:
        *out_wait = TOVA_MAIL_WAIT_FOREVER;
        if (TMailProtocol_State(b->fProtocol) & TOVA_MAILPROTO_ABORTED) TMailSession_SetPhase(b, 2);
        return aborting;
    case 2: case 3: case 4: case 5:
        TMailSession_SetPhase(b, b->fPhase + 1);
        return aborting;
    case 6:
        TBREKMailSession_Reset(b);
        return aborted;
    default:
        return aborting;
    }
}

uint32_t brek_SendAbort(TMailSessionRecord* base, int32_t* out_wait)
{
    return AbortStep(reinterpret_cast<Record*>(base), out_wait, kSendAbortRequested, kSendAborting, kSendAborted);
}

uint32_t brek_RecvAbort(TMailSessionRecord* base, int32_t* out_wait)
{
    return AbortStep(reinterpret_cast<Record*>(base), out_wait, kReceiveAbortRequested, kReceiveAborting,
                     kReceiveAborted);
}

// ---- Receive -----------------------------------------------------------------------

int32_t StartReceiveRequest(TMailSessionRecord* b, int32_t next, int32_t* out_wait)
{
    TMailProtocol_SetNetStream(b->fProtocol, b->fNetStream);
    const int32_t result = TMailProtocol_Start(b->fProtocol, 2);
    if (result != TOVA_E_OK) {
        *out_wait = TOVA_MAIL_WAIT_FOREVER;
        return result;
    }
    TMailSession_SetPhase(b, next);
    return TOVA_MAIL_CONTINUE;
}

// Where the mail items' steps sit among a receive's phases: the older
// handsets put the inline-image steps before them.
struct ItemPhases {
    int32_t fNext, fRange, fEnd, fEndRequest, fEndWait;
};
constexpr ItemPhases kMasterItems = {4, 5, 7, 8, 9};
constexpr ItemPhases kOlderItems = {8, 9, 11, 12, 13};

// The next mail item's range, asked for anew or (at fEnd) ended.
int32_t ItemStep(Record* r, int32_t* out_wait, const ItemPhases& p)
{
    TMailSessionRecord* b = &r->fBase;
    int32_t position = 0, count = 0;
    int32_t got = r->fDeserializer ? TBREKMailDeserialize_GetRange(r->fDeserializer, &position, &count)
                                   : TOVA_E_GENERIC;
    if (got == TOVA_E_WOULDBLOCK && b->fPhase == p.fEnd) {
        // Ending after a request that failed before its answer: no range
        // will ever be read, so the end goes to the position it asked for.
        TovaLocked<TBREKMailProtocolRecord, tova_handle> protocol(b->fProtocol);
        position = protocol->fRangePosition;
        got = TOVA_E_OK;
    }
    if (got != TOVA_E_OK) {
        *out_wait = TOVA_MAIL_WAIT_FOREVER;
        return got;
    }
    if (b->fPhase == p.fEnd) count = BREK_MAIL_RANGE_END;
    const int32_t set = TBREKMailProtocol_SetRange(b->fProtocol, position, count);
    if (set != TOVA_E_OK) return set;
    // A range of (0, 0) has made the exchange done: the end needs no
    // request, which would only ask for the last range again.
    const tova_bool done = position == 0 && count == 0;
    TMailSession_SetPhase(b, done ? p.fEndWait : count < 0 ? p.fEndRequest : 0);
    return TOVA_MAIL_CONTINUE;
}

int32_t EndWait(TMailSessionRecord* b, int32_t* out_wait)
{
    *out_wait = TOVA_MAIL_WAIT_FOREVER;
    if (TMailProtocol_State(b->fProtocol) & TOVA_MAILPROTO_DONE) {
        tovaDebugPrintfPeer("Protocol finished successfully.\n");
        return TOVA_E_OK;
    }
    return TOVA_MAIL_CONTINUE;
}

int32_t RecvPhaseOlder(Record* r, int32_t* out_wait);
void Rewind(TMailSessionRecord* b);
void RewindStreams(TMailSessionRecord* b);

int32_t RecvPhase(Record* r, int32_t* out_wait)
{
    TMailSessionRecord* b = &r->fBase;
    *out_wait = 0;
    if (Kernel_Generation().fMailOlderSession && b->fPhase != 1 && b->fPhase != 2) return RecvPhaseOlder(r, out_wait);
    switch (b->fPhase) {
    case 0:
        return StartReceiveRequest(b, 1, out_wait);
    case 1:
        *out_wait = TOVA_MAIL_WAIT_FOREVER;
        if (!THTTPNetStream_URL(b->fNetStream)) return TOVA_E_WOULDBLOCK;
        if (!r->fDeserializer) {
            r->fDeserializer = TBREKMailDeserialize_New();
            if (!r->fDeserializer) return TOVA_E_NOMEM;
        } else if (!TBREKMailDeserialize_Reset(r->fDeserializer)) {
            return TOVA_E_NOMEM;
        }
        // The older handsets resolve a mail's relative image addresses
        // against the address it came from.
        if (Kernel_Generation().fMailOlderSession &&
            TBREKMailDeserialize_SetBase(r->fDeserializer, THTTPNetStream_URL(b->fNetStream)) != TOVA_E_OK)
            return TOVA_E_NOMEM;
        TMailDeserialize_SetMailClass(r->fDeserializer, b->fClass->fMailClass);
        TMailDeserialize_SetStream(r->fDeserializer, b->fDataStream);
        TBREKMailDeserialize_SetNotify(r->fDeserializer, r->fMailNotify, r->fMailNotifyData);
        *out_wait = 0;
        TMailSession_SetPhase(b, 2);
        return TOVA_MAIL_CONTINUE;
    case 2: {
        if (!r->fDeserializer) return TOVA_E_GENERIC;
        const int32_t result = TMailDeserialize_Progress(r->fDeserializer);
        if (result == TOVA_E_WOULDBLOCK) return TOVA_MAIL_CONTINUE;
        if (result == TOVA_E_IOSLEEP) {
            *out_wait = TOVA_MAIL_WAIT_FOREVER;
            return TOVA_MAIL_CONTINUE;
        }
        if (result == TOVA_E_OK)
            TBREKMailDeserialize_SetResultCode(r->fDeserializer, TMailProtocol_ResultCode(b->fProtocol));
        if (result == TOVA_E_OK || result == TOVA_E_INVAL) {
            r->fBatchWord = 0;
            r->fImageIndex = 0;
            b->fPhase = 3;
            TMailSession_SetState(b, kReceivePaused);
            return TOVA_MAIL_CONTINUE;
        }
        return result;
    }
    case 3:
        *out_wait = TOVA_MAIL_WAIT_FOREVER;
        return TOVA_E_WOULDBLOCK;
    case 4: case 5: case 7:
        return ItemStep(r, out_wait, kMasterItems);
    case 8:
        return StartReceiveRequest(b, 9, out_wait);
    case 9:
        return EndWait(b, out_wait);
    default:
        return TOVA_MAIL_E_FAILED;
    }
}

// An image or page bigger than this is refused as one the handset has no
// room for: a server cannot make the session grow without end.
constexpr int32_t kFetchLimit = 1 << 20;

// Takes in what the current fetch receives. 0 at its end, TOVA_MAIL_CONTINUE
// while it comes, TOVA_E_IOSLEEP (waiting for good) when nothing came.
int32_t TakeFetched(Record* r, int32_t* out_wait)
{
    TMailSessionRecord* b = &r->fBase;
    char buffer[1024];
    int32_t n = 0, taken = 0;
    do {
        n = 0;
        THStream_Read(b->fDataStream, buffer, int32_t(sizeof buffer), &n);
        if (n <= 0) break;
        if (n > kFetchLimit - r->fDataLength) {
            FreeData(r);
            return TOVA_E_NOMEM;
        }
        if (!r->fData && !(r->fData = tova_std_vhandle_alloc(0))) return TOVA_E_NOMEM;
        if (!tova_std_vhandle_realloc(r->fData, r->fDataLength + n)) return TOVA_E_NOMEM;
        {
            TovaLocked<char, tova_vhandle> data(r->fData);
            std::memcpy(data.get() + r->fDataLength, buffer, size_t(n));
        }
        r->fDataLength += n;
        taken += n;
    } while (n == int32_t(sizeof buffer));
    if (THStream_IsComplete(b->fDataStream)) return TOVA_E_OK;
    if (taken > 0) return TOVA_MAIL_CONTINUE;
    *out_wait = TOVA_MAIL_WAIT_FOREVER;
    return TOVA_E_IOSLEEP;
}

// Opens the GET for a fetch on a fresh exchange; a fetch that cannot be
// started ends the step with TOVA_E_IOSLEEP.
int32_t StartFetch(Record* r, TFixedString url, int32_t* out_wait)
{
    TMailSessionRecord* b = &r->fBase;
    Rewind(b);
    TMailProtocol_SetNetStream(b->fProtocol, b->fNetStream);
    FreeData(r);
    if (!url || TBREKMailProtocol_Fetch(b->fProtocol, url) != TOVA_E_OK) {
        *out_wait = TOVA_MAIL_WAIT_FOREVER;
        return TOVA_E_IOSLEEP;
    }
    return TOVA_E_OK;
}

void PauseAt(TMailSessionRecord* b, int32_t phase)
{
    b->fPhase = phase;
    TMailSession_SetState(b, kReceivePaused);
}

int32_t ImageStep(Record* r, int32_t* out_wait)
{
    TMailSessionRecord* b = &r->fBase;
    const TMailDeserialize des = r->fDeserializer;
    if (!des || r->fImageIndex >= TBREKMailDeserialize_ImageCount(des)) {
        TMailSession_SetPhase(b, 8);
        return TOVA_MAIL_CONTINUE;
    }
    const int32_t index = r->fImageIndex;
    const bool fetch = TBREKMailDeserialize_ImageFlag(des, index) != 0;
    if (fetch) {
        const TFixedString url = TBREKMailDeserialize_ImageURL(des, index);
        const int32_t started = StartFetch(r, url, out_wait);
        if (url) TFixedString_Delete(url);
        if (started != TOVA_E_OK) return started;
    }
    ++r->fImageIndex;
    if (!fetch) {
        // A skipped image still gets the host's decision, with no data.
        FreeData(r);
        PauseAt(b, 7);
        return TOVA_MAIL_CONTINUE;
    }
    TMailSession_SetPhase(b, 5);
    return TOVA_MAIL_CONTINUE;
}

void KeepFollowURL(Record* r)
{
    TMailSessionRecord* b = &r->fBase;
    char value[1024];
    int32_t length = int32_t(sizeof value);
    if (!THTTPNetStream_FindHeaderValue(b->fNetStream, "X-QVR", value, &length) || length <= 0) return;
    // A value longer than the buffer is no address the handset follows.
    if (length > int32_t(sizeof value)) return;
    const TFixedString follow =
        TBREKMailSession_FollowURLOf(THTTPNetStream_StatusCode(b->fNetStream), value, length);
    if (!follow) return;
    ReleaseFixed(&r->fFollowURL);
    r->fFollowURL = follow;
}

int32_t RecvPhaseOlder(Record* r, int32_t* out_wait)
{
    TMailSessionRecord* b = &r->fBase;
    switch (b->fPhase) {
    case 0:
        if (TBREKMailProtocol_ReceiveKind(b->fProtocol) == 5) {
            r->fImageIndex = 0;
            PauseAt(b, 14);
            return TOVA_MAIL_CONTINUE;
        }
        return StartReceiveRequest(b, 1, out_wait);
    case 4:
        return ImageStep(r, out_wait);
    case 5: case 16: case 19: {
        const int32_t result = TakeFetched(r, out_wait);
        if (result != TOVA_E_OK) return result;
        if (b->fPhase == 5) {
            PauseAt(b, 7);
        } else if (b->fPhase == 16) {
            KeepFollowURL(r);
            PauseAt(b, 22);
        } else {
            // A follow-up's answer is not the host's: only its end is told.
            FreeData(r);
            ReleaseFixed(&r->fFollowURL);
            PauseAt(b, 21);
        }
        return TOVA_MAIL_CONTINUE;
    }
    case 8: case 9: case 11:
        return ItemStep(r, out_wait, kOlderItems);
    case 12:
        return StartReceiveRequest(b, 13, out_wait);
    case 13:
        return EndWait(b, out_wait);
    case 15:
        if (!r->fFetchURL) {
            b->fPhase = 23;
            TMailSession_SetState(b, kReceiveDone);
            return TOVA_MAIL_CONTINUE;
        }
        if (const int32_t started = StartFetch(r, r->fFetchURL, out_wait); started != TOVA_E_OK) return started;
        TMailSession_SetPhase(b, 16);
        return TOVA_MAIL_CONTINUE;
    case 18:
        if (!r->fFollowURL) {
            PauseAt(b, 14);
            return TOVA_MAIL_CONTINUE;
        }
        if (const int32_t started = StartFetch(r, r->fFollowURL, out_wait); started != TOVA_E_OK) return started;
        TMailSession_SetPhase(b, 19);
        return TOVA_MAIL_CONTINUE;
    case 23:
        tovaDebugPrintfPeer("Protocol finished successfully.\n");
        return TOVA_E_OK;
    case 6: case 17: case 20:
        // A redirect waits for the host; the answer's data is not the item's.
        *out_wait = TOVA_MAIL_WAIT_FOREVER;
        return TOVA_E_WOULDBLOCK;
    case 3: case 7: case 14: case 21: case 22:
        *out_wait = TOVA_MAIL_WAIT_FOREVER;
        return TOVA_E_WOULDBLOCK;
    default:
        return TOVA_MAIL_E_FAILED;
    }
}

int32_t brek_Recv(TMailSessionRecord* base, int32_t, int32_t* out_wait)
{
    Record* r = reinterpret_cast<Record*>(base);
    switch (base->fState) {
    case kReceiveReady:
        return StartExchange(base, base->fNetStream && base->fProtocol, kReceiveRunning, out_wait);
    case kReceiveRunning: {
        const int32_t result = RecvPhase(r, out_wait);
        if (result == TOVA_E_OK) TMailSession_SetState(base, kReceiveDone);
        return result == TOVA_E_WOULDBLOCK ? TOVA_MAIL_CONTINUE : result;
    }
    case kReceiveDone: case kReceiveAborted:
        return TOVA_E_OK;
    case kReceivePaused:
        *out_wait = TOVA_MAIL_WAIT_FOREVER;
        return TOVA_E_WOULDBLOCK;
    case kReceiveAbortRequested: case kReceiveAborting:
        return TOVA_MAIL_IDLE;
    default:
        tovaDebugPrintfPeer("brek_Recv : illegal state 0x%08x\n", unsigned(base->fState));
        return TOVA_MAIL_IDLE;
    }
}

constexpr TMailSessionHook kBREKMailSessionHook = {
    .fInstanceSize = int32_t(sizeof(Record)),
    .fInitialize = TBREKMailSession_Init,
    .fFinalize = TBREKMailSession_Reset,
    .fReset = TBREKMailSession_Reset,
    .fProgress = TBREKMailSession_GetProgress,
    .fSend = {brek_SendOne, brek_SendAbort},
    .fReceive = {brek_Recv, brek_RecvAbort},
};

int32_t PhaseOfChoice(int32_t choice) { return choice <= 1 ? 4 : choice == 2 ? 5 : 7; }

// A fresh exchange for the next request of the job.
void RewindStreams(TMailSessionRecord* b)
{
    TNetStream_Reset(b->fNetStream);
    for (THStream s : {b->fDataStream, b->fWriteStream, b->fReadStream})
        THStream_PipeReset(s);
}

void Rewind(TMailSessionRecord* b)
{
    TNetStream_Reset(b->fNetStream);
    TMailProtocol_Close(b->fProtocol);
    for (THStream s : {b->fDataStream, b->fWriteStream, b->fReadStream})
        THStream_PipeReset(s);
}

}  // namespace

int32_t TBREKMailSessionClass_Initialize(TMailSessionClass* klass)
{
    klass->fHook = &kBREKMailSessionHook;
    return TMailSessionClass_Initialize(klass);
}

void TBREKMailSessionClass_Finalize(TMailSessionClass* klass) { TMailSessionClass_Finalize(klass); }

int32_t TBREKMailSession_Send(TMailSession self, TMail mail) { return TMailSession_StartSend(self, mail); }

int32_t TBREKMailSession_Receive(TMailSession self, int32_t kind)
{
    // The protocol keeps its old kind for one it has no request for, and a
    // receive started then would read the other kind's box.
    if (kind < 0 || kind >= BREK_MAIL_RECEIVE_KINDS) return TOVA_E_INVAL;
    TMailProtocol protocol = tova_handle_nil;
    {
        LockedRecord r(self);
        if (!r.get()) return TOVA_E_GENERIC;
        // Refused while a job runs, before the running job's kind and range
        // are changed under it.
        if (r->fBase.fState != 0) return TOVA_MAIL_E_STATE;
        protocol = r->fBase.fProtocol;
    }
    TBREKMailProtocol_SetReceiveKind(protocol, kind);
    TBREKMailProtocol_SetRange(protocol, 0, BREK_MAIL_RANGE_NONE);
    // The older handsets' image and URL fetches ask the host about redirects.
    TBREKMailProtocol_SetRedirectProc(protocol, TBREKMailSession_OnRedirect, reinterpret_cast<void*>(uintptr_t(self.fId)));
    return TMailSession_StartReceive(self);
}

int32_t TBREKMailSession_SetOptions(TMailSession self, int32_t flags, int32_t req)
{
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    if (r->fBase.fState != 0) return TOVA_MAIL_E_BUSY;
    return TBREKMailProtocol_SetOptions(r->fBase.fProtocol, flags, req);
}

int32_t TBREKMailSession_SetLocation(TMailSession self, const char* location, int32_t location_length,
                                     const char* transaction, int32_t transaction_length)
{
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    const TMailProtocol p = r->fBase.fProtocol;
    if (TBREKMailProtocol_SetContentLocation(p, location, location_length) != TOVA_E_OK ||
        TBREKMailProtocol_SetTransactionID(p, transaction, transaction_length) != TOVA_E_OK) {
        TBREKMailProtocol_SetContentLocation(p, nullptr, 0);
        TBREKMailProtocol_SetTransactionID(p, nullptr, 0);
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

void TBREKMailSession_SetNotify(TMailSession self, TBREKMailNotifyProc callback, void* argument)
{
    LockedRecord r(self);
    if (!r.get()) return;
    r->fNotify = callback;
    r->fNotifyArgument = argument;
    r->fBase.fStateHook = TBREKMailSession_NotifyState;
    r->fBase.fPhaseHook = TBREKMailSession_NotifyPhase;
    r->fBase.fHookArgument = reinterpret_cast<void*>(uintptr_t(self.fId));
}

int32_t TBREKMailSession_TakeMail(TMailSession self, TMail* out_mail, int32_t* out_reserved1, int32_t* out_reserved2,
                                  int32_t* out_result_code)
{
    LockedRecord r(self);
    if (!r.get() || (r->fBase.fState & TOVA_MAILSESSION_PAUSED) == 0 || r->fBase.fPhase != 3)
        return TOVA_MAIL_E_STATE;
    if (out_mail) {
        const int32_t taken = r->fDeserializer ? TMailDeserialize_TakeMail(r->fDeserializer, out_mail) : -1;
        if (taken != 0) return taken;
    }
    if (out_reserved1) *out_reserved1 = 0;
    if (out_reserved2) *out_reserved2 = 0;
    if (out_result_code) *out_result_code = r->fDeserializer ? TBREKMailDeserialize_ResultCode(r->fDeserializer) : 0;
    return TOVA_E_OK;
}

int32_t TBREKMailSession_Continue(TMailSession self, int32_t choice)
{
    if (Kernel_Generation().fMailOlderSession) return TBREKMailSession_Reply(self, choice);
    if (choice < 0 || choice > 3) return TOVA_E_INVAL;
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    TMailSessionRecord* b = &r->fBase;
    int32_t result = TOVA_MAIL_E_STATE;
    void* argument = r->fNotifyArgument;
    r->fNotifyArgument = nullptr;
    int32_t position = 0, count = 0;
    if (b->fState == kReceiveRunning && b->fPhase >= 2) {
        if (r->fDeserializer && TBREKMailDeserialize_GetRange(r->fDeserializer, &position, &count) == TOVA_E_OK) {
            // The batch's answer may still be coming, into a stream nothing
            // reads any more: the next request starts afresh, as after a pause.
            Rewind(b);
            TMailSession_SetPhase(b, 4);
            result = TOVA_E_OK;
        }
    } else if (b->fState == kReceivePaused) {
        TMailSession_SetState(b, kReceiveRunning);
        if (b->fPhase == 3) {
            Rewind(b);
            TMailSession_SetPhase(b, PhaseOfChoice(choice));
            result = TOVA_E_OK;
        }
    } else if ((b->fState & TOVA_MAILSESSION_RECEIVE) && (b->fState & TOVA_MAILSESSION_ERROR)) {
        // The failed batch is asked for again with the range it was asked
        // for: the next range of a half-read answer would skip its mail.
        TMailSession_SetState(b, b->fState & ~TOVA_MAILSESSION_ERROR);
        Rewind(b);
        TMailError_Initialize(&b->fError);
        TMailSession_SetPhase(b, choice == BREK_MAIL_CONTINUE_END ? 7 : 0);
        result = TOVA_E_OK;
    }
    r->fNotifyArgument = argument;
    Notify(r.get());
    return result;
}

int32_t TBREKMailSession_ProgressCode(TMailSession self)
{
    LockedRecord r(self);
    return r.get() ? ProgressCodeOf(r->fBase.fState, r->fBase.fPhase) : -1;
}

namespace {

// The mail's decision: the next image, or the mail items.
int32_t MailChoice(const Record* r, int32_t type)
{
    const bool images = r->fDeserializer && r->fImageIndex < TBREKMailDeserialize_ImageCount(r->fDeserializer);
    switch (type) {
    case 0: return images ? 4 : 8;
    case 1: return 8;
    case 2: return 9;
    default: return 11;
    }
}

void EndAt(TMailSessionRecord* b, int32_t phase)
{
    b->fPhase = phase;
    TMailSession_SetState(b, kReceiveDone);
}

}  // namespace

int32_t TBREKMailSession_Reply(TMailSession self, int32_t type)
{
    if (type < 0 || type > 3) return TOVA_E_INVAL;
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    TMailSessionRecord* b = &r->fBase;
    const bool ends = type >= 2;
    int32_t result = TOVA_MAIL_E_STATE;
    void* argument = r->fNotifyArgument;
    r->fNotifyArgument = nullptr;
    int32_t position = 0, count = 0;
    if (b->fState == kReceiveRunning && (b->fPhase == 6 || b->fPhase == 17 || b->fPhase == 20)) {
        const bool follow = !ends;
        if (follow) RewindStreams(b);
        ReleaseFixed(&r->fRedirectA);
        ReleaseFixed(&r->fRedirectB);
        FreeData(r.get());
        TBREKMailProtocol_Redirect(b->fProtocol, follow ? tova_true : tova_false);
        TMailSession_SetPhase(b, b->fPhase - 1);
        result = TOVA_E_OK;
    } else if (b->fState == kReceiveRunning && b->fPhase > 1) {
        if (r->fDeserializer && TBREKMailDeserialize_GetRange(r->fDeserializer, &position, &count) == TOVA_E_OK) {
            Rewind(b);
            TMailSession_SetPhase(b, 8);
            result = TOVA_E_OK;
        }
    } else if (b->fState == kReceivePaused &&
               (b->fPhase == 3 || b->fPhase == 7 || b->fPhase == 14 || b->fPhase == 21 || b->fPhase == 22)) {
        const int32_t phase = b->fPhase;
        TMailSession_SetState(b, kReceiveRunning);
        Rewind(b);
        result = TOVA_E_OK;
        if (phase == 3 || phase == 7) {
            TMailSession_SetPhase(b, MailChoice(r.get(), type));
        } else if (phase == 14 || phase == 21) {
            if (ends || !r->fFetchURL)
                EndAt(b, phase);
            else
                TMailSession_SetPhase(b, 15);
        } else if (ends) {
            EndAt(b, 23);
        } else {
            TMailSession_SetPhase(b, 18);
        }
    } else if ((b->fState & TOVA_MAILSESSION_RECEIVE) && (b->fState & TOVA_MAILSESSION_ERROR)) {
        TMailSession_SetState(b, b->fState & ~TOVA_MAILSESSION_ERROR);
        Rewind(b);
        TMailError_Initialize(&b->fError);
        const int32_t phase = b->fPhase;
        if (phase >= 14 && phase <= 23 && phase != 17 && phase != 20 && phase != 21) {
            if (ends)
                EndAt(b, 23);
            else
                PauseAt(b, 14);
        } else {
            TMailSession_SetPhase(b, MailChoice(r.get(), type));
        }
        result = TOVA_E_OK;
    }
    r->fNotifyArgument = argument;
    Notify(r.get());
    return result;
}

int32_t TBREKMailSession_SetFetchURL(TMailSession self, TFixedString url)
{
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    const TFixedString copy = url ? FixedString_NewFS(url) : tova_handle_nil;
    if (url && !copy) return TOVA_E_NOMEM;
    ReleaseFixed(&r->fFetchURL);
    r->fFetchURL = copy;
    return TOVA_E_OK;
}

int32_t TBREKMailSession_SetMailNotify(TMailSession self, TBREKMailDeserializeNotify callback, void* user)
{
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    r->fMailNotify = callback;
    r->fMailNotifyData = user;
    return TOVA_E_OK;
}

int32_t TBREKMailSession_ImageLength(TMailSession self, int32_t* out_length)
{
    LockedRecord r(self);
    if (!r.get() || r->fBase.fState != kReceivePaused || (r->fBase.fPhase != 5 && r->fBase.fPhase != 7))
        return TOVA_MAIL_E_STATE;
    *out_length = r->fDataLength;
    return TOVA_E_OK;
}

int32_t TBREKMailSession_FetchLength(TMailSession self, int32_t* out_length)
{
    LockedRecord r(self);
    if (!r.get() || r->fBase.fState != kReceivePaused || (r->fBase.fPhase != 16 && r->fBase.fPhase != 22))
        return TOVA_MAIL_E_STATE;
    *out_length = r->fDataLength;
    return TOVA_E_OK;
}

namespace {

void CopyCut(const char* text, int32_t length, char* buffer, int32_t* inout_size)
{
    if (buffer && *inout_size > 0) std::memcpy(buffer, text, size_t(length < *inout_size ? length : *inout_size));
    *inout_size = length;
}

int32_t HandOver(TMailSession self, int32_t phase, bool image, char* buffer, int32_t* inout_size, char* header,
                 int32_t* inout_header_size, tova_vhandle* out_data, int32_t* out_length)
{
    TFixedString url = tova_handle_nil;
    TNetStream net = tova_handle_nil;
    {
        LockedRecord r(self);
        if (!r.get() || r->fBase.fState != kReceivePaused || r->fBase.fPhase != phase) return TOVA_MAIL_E_STATE;
        net = r->fBase.fNetStream;
        if (image && r->fDeserializer)
            url = TBREKMailDeserialize_ImageURL(r->fDeserializer, r->fImageIndex - 1);
        else if (!image && r->fFetchURL)
            url = FixedString_NewFS(r->fFetchURL);
        if (out_data) {
            *out_data = r->fData;
            r->fData = tova_vhandle_nil;
        }
        if (out_length) *out_length = r->fDataLength;
        if (out_data) r->fDataLength = 0;
    }
    if (inout_size) {
        HTTPFixedText text(url);
        CopyCut(text.text(), text.length(), buffer, inout_size);
    }
    if (url) TFixedString_Delete(url);
    if (inout_header_size) {
        int32_t size = header ? *inout_header_size : 0;
        if (!THTTPNetStream_GetHeaderValue(net, 51, header, &size)) size = 0;
        *inout_header_size = size;
    }
    return TOVA_E_OK;
}

}  // namespace

int32_t TBREKMailSession_GetImage(TMailSession self, char* buffer, int32_t* inout_size, char* header,
                                  int32_t* inout_header_size, tova_vhandle* out_data, int32_t* out_length)
{
    return HandOver(self, 7, true, buffer, inout_size, header, inout_header_size, out_data, out_length);
}

int32_t TBREKMailSession_GetFetched(TMailSession self, char* buffer, int32_t* inout_size, char* header,
                                    int32_t* inout_header_size, tova_vhandle* out_data, int32_t* out_length)
{
    return HandOver(self, 22, false, buffer, inout_size, header, inout_header_size, out_data, out_length);
}

int32_t TBREKMailSession_GetFollowURL(TMailSession self, char* buffer, int32_t* inout_size)
{
    LockedRecord r(self);
    if (!r.get() || r->fBase.fState != kReceivePaused || r->fBase.fPhase != 22) return TOVA_MAIL_E_STATE;
    HTTPFixedText text(r->fFollowURL);
    CopyCut(text.text(), text.length(), buffer, inout_size);
    return TOVA_MAIL_E_STATE;  // the handset's callers ignore the result
}

TFixedString TBREKMailSession_FollowURLOf(int32_t status, const char* value, int32_t length)
{
    if (status != 260 || !value) return tova_handle_nil;
    int32_t start = 0;
    while (start < length && uint8_t(value[start]) <= 0x20) ++start;
    while (length > start && uint8_t(value[length - 1]) <= 0x20) --length;
    value += start;
    length -= start;
    if (length < 7 || strncasecmp(value, "http://", 7) != 0) return tova_handle_nil;
    return FixedString_NewSS(value, length);
}

namespace {

int32_t TBREKMailSession_OnRedirect(void* user, TFixedString fetched, TFixedString location)
{
    const TMailSession session{uint32_t(reinterpret_cast<uintptr_t>(user))};
    LockedRecord r(session);
    if (!r.get() || r->fBase.fState != kReceiveRunning) return -1;
    const int32_t phase = r->fBase.fPhase;
    int32_t waiting = -1;
    if (phase == 5 || phase == 6)
        waiting = 6;
    else if (phase == 16 || phase == 17)
        waiting = 17;
    else if (phase == 19 || phase == 20)
        waiting = 20;
    if (waiting < 0) return -1;
    const TFixedString a = fetched ? FixedString_NewFS(fetched) : tova_handle_nil;
    const TFixedString b = FixedString_NewFS(location);
    if (!b || (fetched && !a)) {
        if (a) TFixedString_Delete(a);
        if (b) TFixedString_Delete(b);
        return -1;
    }
    ReleaseFixed(&r->fRedirectA);
    ReleaseFixed(&r->fRedirectB);
    r->fRedirectA = a;
    r->fRedirectB = b;
    // A second redirect of the same fetch is told through the same sub-state.
    r->fLastProgressCode = -1;
    TMailSession_SetPhase(&r->fBase, waiting);
    return 0;
}

}  // namespace

int32_t TBREKMailSession_GetRedirect(TMailSession self, TFixedString* out_a, TFixedString* out_b)
{
    LockedRecord r(self);
    const int32_t phase = r.get() ? r->fBase.fPhase : -1;
    if (phase != 6 && phase != 17 && phase != 20) return -1;
    *out_a = r->fRedirectA;
    *out_b = r->fRedirectB;
    return 0;
}

int32_t TBREKMailSession_StartFetch(TMailSession self)
{
    TMailProtocol protocol = tova_handle_nil;
    {
        LockedRecord r(self);
        if (!r.get()) return TOVA_E_GENERIC;
        if (r->fBase.fState != 0) return TOVA_MAIL_E_STATE;
        protocol = r->fBase.fProtocol;
    }
    TBREKMailProtocol_SetReceiveKind(protocol, 5);
    TBREKMailProtocol_SetRedirectProc(protocol, TBREKMailSession_OnRedirect, reinterpret_cast<void*>(uintptr_t(self.fId)));
    return TMailSession_StartReceive(self);
}
