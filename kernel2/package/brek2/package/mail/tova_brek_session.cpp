// The operator mail session's operations: one mail sent, mail received with
// its images, counters and follow-up address, the clean-ups, the status
// codes told to the host and the byte-progress query.
#include "package/brek2/package/mail/tova_brek_session.h"

#include "kernel/package/brek/package/mail/tova_mail_status.h"

#include "package/brek2/package/mail/tova_brek_protocol.h"
#include "package/brek2/package/mail/tova_http_netstrm.h"
#include "package/brek2/package/mail/tova_mail_proc.h"
#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

namespace {

using Lock = TMailLock<TBREKMailSessionRecord>;

// A session state is the operation plus a phase. For a send: 257 requested, 258 running, 260 done,
// 272 end requested, 288 cleaning up, 320 ended; a receive has the same phases on 512, so 513,
// 514, 516, 528, 544 and 576. The mask takes the operation out of a state: 258 gives 256.
constexpr int32_t kSendOp = 0x100;
constexpr int32_t kReceiveOp = 0x200;
constexpr int32_t kOpMask = 0xFF00;
constexpr int32_t kStreamSize = 16384;

int32_t State(TSession s) { return Lock(s)->fBase.fState; }
int32_t SubState(TSession s) { return Lock(s)->fBase.fSubState; }

void FreeFixed(TFixedString* fixed)
{
    if (*fixed)
        TFixedString_ChangeRefCount(*fixed, -1);
    *fixed = tova_handle_nil;
}

// Collect uses the length as its write position, so it has to return to 0 together with the
// handle.
void FreeReceived(TBREKMailSessionRecord* r)
{
    if (r->fReceived)
        tova_std_vhandle_free(r->fReceived);
    r->fReceived = tova_vhandle_nil;
    r->fReceivedLength = 0;
}

// What the clean-ups and the finaliser release.
void ReleaseOperationObjects(TSession session)
{
    // The handles are taken out of the record under the lock and the two objects deleted after it
    // is released. As the fields are nil by then, the finaliser can run after a clean-up without
    // releasing anything twice.
    TMailSerialize serializer = tova_handle_nil;
    TMailDeserialize deserializer = tova_handle_nil;
    {
        Lock r(session);
        serializer = r->fSerializer;
        deserializer = r->fDeserializer;
        r->fSerializer = tova_handle_nil;
        r->fDeserializer = tova_handle_nil;
        FreeReceived(r.get());
        if (r->fResponse)
            tova_std_vhandle_free(r->fResponse);
        r->fResponse = tova_vhandle_nil;
        FreeFixed(&r->fFetchAddress);
        FreeFixed(&r->fFollowUp);
    }
    TMailSerialize_Delete(serializer);
    TMailDeserialize_Delete(deserializer);
}

// The status code table is the older first-line handsets' own.
int32_t Code(int32_t state, int32_t sub) { return TBREKMailSession_StatusCodeOlder(uint32_t(state), sub); }

// The step answers that move a send on.
int32_t Advance(TSession session, int32_t result, int32_t* wait)
{
    // A step that would block keeps its sub-state and is run again; a finished one moves on by
    // one. Success is turned into TOVA_PROGRESS_AGAIN because TOVA_E_OK from SendStep tells
    // brek_SendOne that the whole mail is sent.
    if (result != TOVA_E_OK && result != TOVA_E_WOULDBLOCK)
        return result;
    if (result == TOVA_E_OK)
        TSession_SetSubState(session, SubState(session) + 1);
    *wait = 0;
    return TOVA_PROGRESS_AGAIN;
}

// A failed exchange of the protocol fails the session's operation: the
// host hears it as one of the failure codes.
bool ProtocolFailed(TSession session, int32_t op, int32_t* wait)
{
    const tova_handle protocol = Lock(session)->fBase.fProtocol;
    if (!protocol || !(TProtocol_State(protocol) & TOVA_PROTOCOL_FAILED))
        return false;
    // The failure bit joined with the operation, for example with 0x100 for a send, is what the
    // default branches of brek_SendOne and brek_Recv recognise afterwards.
    TSession_SetState(session, TOVA_PROTOCOL_FAILED | op);
    *wait = TOVA_MAIL_WAIT_EVENT;
    return true;
}

// Sub-state 0 makes the serializer, 1 starts the protocol, 2 runs the serializer until the mail is
// in the stream, and 3 waits for the status of the answer. Each call does one step and returns.
int32_t SendStep(TSession session, int32_t* wait)
{
    tova_handle protocol, net, mail;
    THStream stream;
    {
        Lock r(session);
        protocol = r->fBase.fProtocol;
        net = r->fBase.fNetStream;
        mail = r->fBase.fMail;
        stream = r->fBase.fStream;
    }
    switch (SubState(session)) {
    case 0: {
        const TMailSerialize serializer = TBREKMailSerialize_New();
        if (!serializer)
            return TOVA_E_NOMEM;
        TMailSerialize_SetMail(serializer, mail);
        TMailSerialize_SetStream(serializer, stream);
        Lock(session)->fSerializer = serializer;
        return Advance(session, TOVA_E_OK, wait);
    }
    case 1:
        TProtocol_SetNetStream(protocol, net);
        return Advance(session, TProtocol_Start(protocol, TOVA_PROTOCOL_OP_SEND), wait);
    case 2: {
        const TMailSerialize serializer = Lock(session)->fSerializer;
        const int32_t result = TMailSerialize_Progress(serializer);
        if (result == TOVA_E_OK) {
            // On an error the serializer stays in the record for ReleaseOperationObjects.
            TMailSerialize_Delete(serializer);
            Lock(session)->fSerializer = tova_handle_nil;
        }
        return Advance(session, result, wait);
    }
    default:
        // Status 252 is the one success, and it is looked at before the failure flag. Any other
        // status without a failure means waiting for the next event.
        if (TProtocol_StatusCode(protocol) == 252) {
            tovaDebugPrintfPeer("Send Succeeded.\n");
            return TOVA_E_OK;
        }
        if (ProtocolFailed(session, kSendOp, wait))
            return TOVA_PROGRESS_ERROR;
        *wait = TOVA_MAIL_WAIT_EVENT;
        return TOVA_E_WOULDBLOCK;
    }
}

// The end of the last exchange's data is not to end the next one.
void EmptyStream(TSession session) { THStream_ResetBuffer(Lock(session)->fBase.fStream); }

// The sub-state goes in before the state, so whoever sees the paused state also finds the reason
// for it. brek_Recv then does no step until TBREKMailSession_Resume.
int32_t Pause(TSession session, int32_t sub)
{
    TSession_SetSubState(session, sub);
    TSession_SetState(session, TOVA_BREKSESSION_PAUSED);
    return TOVA_PROGRESS_AGAIN;
}

int32_t Next(TSession session, int32_t sub)
{
    TSession_SetSubState(session, sub);
    return TOVA_PROGRESS_AGAIN;
}

// Serves the request for a mail (next is 1) and the closing exchange after the last one (next is
// 13). If the protocol does not start, sub-state and stream stay as they are.
int32_t StartReceive(TSession session, int32_t next)
{
    tova_handle protocol, net;
    {
        Lock r(session);
        protocol = r->fBase.fProtocol;
        net = r->fBase.fNetStream;
    }
    TProtocol_SetNetStream(protocol, net);
    const int32_t started = TProtocol_Start(protocol, TOVA_PROTOCOL_OP_RECEIVE);
    if (started == TOVA_E_OK)
        EmptyStream(session);
    return started == TOVA_E_OK ? Next(session, next) : started;
}

int32_t PrepareDeserializer(TSession session)
{
    tova_handle net;
    THStream stream;
    TMailDeserialize deserializer;
    TBREKMailPartProc proc;
    void* data;
    TMailClass* mails;
    {
        Lock r(session);
        net = r->fBase.fNetStream;
        stream = r->fBase.fStream;
        deserializer = r->fDeserializer;
        proc = r->fPartProc;
        data = r->fPartData;
        const auto* package = static_cast<const TBREKMailSessionPackage*>(r->fBase.fClass->fPackage);
        mails = package ? package->fMailClass : nullptr;
    }
    // The address is needed as the base for relative image addresses. Until the net stream has one
    // the step would block, and brek_Recv turns that into another try.
    const TURLString url = THTTPNetStream_URL(net);
    if (!url)
        return TOVA_E_WOULDBLOCK;
    // One deserializer serves all mails of a receive: Counters can lead back to sub-state 0, and
    // the next mail then finds it here and resets it.
    if (deserializer) {
        if (!TBREKMailDeserialize_Reset(deserializer))
            return TOVA_E_NOMEM;
    } else {
        deserializer = TBREKMailDeserialize_New();
        if (!deserializer)
            return TOVA_E_NOMEM;
        Lock(session)->fDeserializer = deserializer;
    }
    TMailDeserialize_SetMailClass(deserializer, mails);
    TMailDeserialize_SetStream(deserializer, stream);
    // Without the base, relative image addresses are left out of the list.
    (void)TBREKMailDeserialize_SetBaseFromURL(deserializer, url);
    TBREKMailDeserialize_SetPartProc(deserializer, proc, data);
    return Next(session, 2);
}

int32_t RunDeserializer(TSession session)
{
    tova_handle protocol;
    TMailDeserialize deserializer;
    {
        Lock r(session);
        protocol = r->fBase.fProtocol;
        deserializer = r->fDeserializer;
    }
    const int32_t result = TMailDeserialize_Progress(deserializer);
    if (result == TOVA_E_OK)
        TMailLock<TBREKMailDeserializeRecord>(deserializer)->fStatusCode = TProtocol_StatusCode(protocol);
    // TOVA_E_INVAL also ends the mail and pauses at 3, but only a mail read with success takes
    // over the protocol's status. The image index starts again for the new mail's list.
    if (result == TOVA_E_OK || result == TOVA_E_INVAL) {
        Lock(session)->fImageIndex = 0;
        return Pause(session, 3);
    }
    if (result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP)
        return TOVA_PROGRESS_AGAIN;
    return result;
}

// Handles one image per call. With marks 1, 0, 1 the first is fetched and collected in sub-state
// 5, the second pauses at 7 at once with no data, the third is fetched like the first, and index 3
// goes on to the counters in 8.
int32_t FetchImage(TSession session)
{
    tova_handle protocol;
    TMailDeserialize deserializer;
    int32_t index;
    {
        Lock r(session);
        protocol = r->fBase.fProtocol;
        deserializer = r->fDeserializer;
        index = r->fImageIndex;
    }
    if (!deserializer || index >= TBREKMailDeserialize_URLCount(deserializer))
        return Next(session, 8);
    const TFixedString url = TBREKMailDeserialize_URLAt(deserializer, index);
    const bool fetch = (TBREKMailDeserialize_MarkAt(deserializer, index) & 1) != 0;
    // A fetch that cannot start leaves the index alone, so the same image is tried again.
    if (fetch && TBREKMailProtocol_Fetch(protocol, url) != TOVA_E_OK)
        return TOVA_E_IOSLEEP;
    if (fetch)
        EmptyStream(session);
    {
        // At the pause the index is already past the image the host is told of. The earlier
        // image's data is freed here, so the host must have read it before it resumes.
        Lock r(session);
        ++r->fImageIndex;
        FreeReceived(r.get());
    }
    return fetch ? Next(session, 5) : Pause(session, 7);
}

void CopyResponse(TBREKMailSessionRecord* r)
{
    const TString text = TMailLock<TProtocolRecord>(r->fBase.fProtocol)->fResponse.fText;
    const TString copy = text ? String_NewTS(text) : tova_vhandle_nil;
    // Without memory the older copy stays.
    if (!copy && text)
        return;
    if (r->fResponse)
        tova_std_vhandle_free(r->fResponse);
    r->fResponse = copy;
}

// Sub-states 5 and 16: what the fetch delivers into the received data.
int32_t Collect(TSession session, bool image)
{
    Lock r(session);
    const THStream stream = r->fBase.fStream;
    void* locked = nullptr;
    int32_t count = 0;
    tova_bool end = tova_false;
    if (THStream_LockReadBuf(stream, &locked, &count, &end) != THSTREAM_OK)
        return TOVA_E_WOULDBLOCK;
    if (count == 0 && !end) {
        THStream_UnlockReadBuf(stream);
        return TOVA_E_IOSLEEP;
    }
    if (count > 0) {
        // The data grows piece by piece: with 300 bytes kept and 120 arriving, the block becomes
        // 420 bytes and the copy starts at offset 300.
        const bool grown = r->fReceived ? tova_std_vhandle_realloc(r->fReceived, r->fReceivedLength + count)
                                        : (r->fReceived = tova_std_vhandle_alloc(count)) != tova_vhandle_nil;
        if (!grown) {
            THStream_UnlockReadBuf(stream);
            return TOVA_E_NOMEM;
        }
        tova_mem_copy(static_cast<char*>(tova_std_vhandle_lock(r->fReceived)) + r->fReceivedLength, locked, count);
        tova_std_vhandle_unlock(r->fReceived);
        r->fReceivedLength += count;
    }
    // For an image the response is copied with every piece of data, for a fetched address only at
    // the end, whether or not data came with it.
    if (image ? count > 0 : bool(end))
        CopyResponse(r.get());
    THStream_UnlockReadBuf(stream);
    int32_t position = 0;
    // Locking does not use up the data; without this step forward the same bytes would be
    // collected again.
    if (count > 0)
        THStream_ReadSeek(stream, count, THSTREAM_SEEK_CUR, &position);
    return end ? TOVA_E_OK : TOVA_E_WOULDBLOCK;
}

// Sub-state 16 at the end: a plain-web follow-up address of the answer.
void TakeFollowUp(TSession session)
{
    const tova_handle net = Lock(session)->fBase.fNetStream;
    if (THTTPNetStream_StatusCode(net) != 260)
        return;
    char value[1024];
    int32_t length = int32_t(sizeof value);
    if (!THTTPNetStream_GetHeader(net, "X-QVR", value, &length) || length > int32_t(sizeof value))
        return;
    const char* text = value;
    tova_ss_strip(&text, &length);
    if (!tova_ss_iprefix_cs(text, length, "http://"))
        return;
    const TFixedString address = FixedString_NewSS(text, length);
    if (!address)
        return;
    Lock r(session);
    FreeFixed(&r->fFollowUp);
    r->fFollowUp = address;
}

int32_t FetchAddress(TSession session, bool follow_up)
{
    tova_handle protocol;
    TFixedString address;
    {
        Lock r(session);
        protocol = r->fBase.fProtocol;
        address = follow_up ? r->fFollowUp : r->fFetchAddress;
    }
    // A missing address is no error: the follow-up pauses at 14, while a fetch without an address
    // ends the whole receive as done.
    if (!address) {
        if (follow_up)
            return Pause(session, 14);
        TSession_SetSubState(session, 23);
        TSession_SetState(session, 516);
        return TOVA_PROGRESS_AGAIN;
    }
    if (TBREKMailProtocol_Fetch(protocol, address) != TOVA_E_OK)
        return TOVA_E_IOSLEEP;
    EmptyStream(session);
    {
        Lock r(session);
        if (!follow_up)
            FreeReceived(r.get());
        r->fReceivedLength = 0;
    }
    return Next(session, follow_up ? 19 : 16);
}

// Sub-state 19: the follow-up's answer is not kept.
int32_t Discard(TSession session)
{
    const THStream stream = Lock(session)->fBase.fStream;
    void* locked = nullptr;
    int32_t count = 0;
    tova_bool end = tova_false;
    if (THStream_LockReadBuf(stream, &locked, &count, &end) != THSTREAM_OK)
        return TOVA_E_WOULDBLOCK;
    THStream_UnlockReadBuf(stream);
    if (count == 0 && !end)
        return TOVA_E_IOSLEEP;
    int32_t position = 0;
    if (count > 0)
        THStream_ReadSeek(stream, count, THSTREAM_SEEK_CUR, &position);
    if (!end)
        return TOVA_E_WOULDBLOCK;
    FreeFixed(&Lock(session)->fFollowUp);
    return Pause(session, 21);
}

// Hands the counters of the mail just read to the protocol for its next request and picks the way
// on. (0, 0) and (5, -1) lead to the closing exchange in 12, (5, 3) and (0, 3) to the next mail in
// 0. The end marker replaces the second counter and leads to 12 whatever the counters are.
int32_t Counters(TSession session, bool end_marker)
{
    tova_handle protocol;
    TMailDeserialize deserializer;
    {
        Lock r(session);
        protocol = r->fBase.fProtocol;
        deserializer = r->fDeserializer;
    }
    int32_t first = 0, second = 0;
    const int32_t read = deserializer ? TBREKMailDeserialize_Counters(deserializer, &first, &second)
                                      : int32_t(TOVA_E_GENERIC);
    if (read != TOVA_E_OK)
        return read;
    if (end_marker) {
        const int32_t set = TBREKMailProtocol_SetCounters(protocol, first, TOVA_BREKMAIL_COUNTER_END);
        return set == TOVA_E_OK ? Next(session, 12) : set;
    }
    const int32_t set = TBREKMailProtocol_SetCounters(protocol, first, second);
    if (set != TOVA_E_OK)
        return set;
    return Next(session, (first == 0 && second == 0) || second < 0 ? 12 : 0);
}

// The sub-states up to 23 without a case, that is 3, 6, 7, 14, 17, 20 and 22, wait for an event.
// Of these 3, 7, 14 and 22 are set by Pause, as is 21, and the host goes on through
// TBREKMailSession_Resume with the sub-state to continue from.
int32_t ReceiveStep(TSession session, int32_t* wait)
{
    const int32_t sub = SubState(session);
    switch (sub) {
    case 0: return StartReceive(session, 1);
    case 1: return PrepareDeserializer(session);
    case 2: return RunDeserializer(session);
    case 4: return FetchImage(session);
    case 5: {
        const int32_t collected = Collect(session, true);
        return collected == TOVA_E_OK ? Pause(session, 7) : collected;
    }
    case 8:
    case 9: return Counters(session, false);
    case 10:
    case 21: return TOVA_PROGRESS_ERROR;
    case 11: return Counters(session, true);
    case 12: return StartReceive(session, 13);
    case 13:
        // The closing exchange is complete only when the protocol says so; 23 needs no exchange to
        // wait for, hence the shared ending.
        if (!(TProtocol_State(Lock(session)->fBase.fProtocol) & TOVA_PROTOCOL_DONE))
            return TOVA_PROGRESS_AGAIN;
        [[fallthrough]];
    case 23: tovaDebugPrintfPeer("Protocol finished successfully.\n"); return TOVA_E_OK;
    case 15: return FetchAddress(session, false);
    case 16: {
        const int32_t collected = Collect(session, false);
        if (collected != TOVA_E_OK)
            return collected;
        TakeFollowUp(session);
        return Pause(session, 22);
    }
    case 18: return FetchAddress(session, true);
    case 19: return Discard(session);
    default:
        if (sub < 0 || sub > 23)
            return TOVA_PROGRESS_ERROR;
        *wait = TOVA_MAIL_WAIT_EVENT;
        return TOVA_E_WOULDBLOCK;
    }
}

// An ended or failed exchange leaves the protocol idle: it would refuse
// every later operation otherwise.
void RestProtocol(tova_handle protocol)
{
    if (!protocol)
        return;
    // An exchange still running is left alone. The reset procedure is optional; the state goes to
    // 0 either way.
    const int32_t state = TProtocol_State(protocol);
    if (!(state & (TOVA_PROTOCOL_ENDED | TOVA_PROTOCOL_FAILED)))
        return;
    const TProtocolClass* cls = TMailLock<TProtocolRecord>(protocol)->fClass;
    if (cls && cls->fProcs.fReset)
        cls->fProcs.fReset(protocol);
    TMailLock<TProtocolRecord>(protocol)->fState = 0;
}

// Runs in small steps, one per call, and answers with a session state, not an error code. With
// base 256 it goes from 272 through 288 to 320, with base 512 from 528 through 544 to 576; any
// other state comes back unchanged.
int32_t Cleanup(TSession session, int32_t base, int32_t* wait)
{
    const int32_t requested = base + 16, cleaning = base + 32, ended = base + 64;
    const tova_handle protocol = Lock(session)->fBase.fProtocol;
    int32_t state = State(session);
    if (state == requested) {
        // A failed exchange has nothing left to cancel: its protocol would
        // never reach its ended phase.
        const int32_t exchange = protocol ? TProtocol_State(protocol) : 0;
        // A running exchange is cancelled and awaited in sub-state 0; without one the wait is
        // skipped by starting at 2.
        if (exchange != 0 && !(exchange & TOVA_PROTOCOL_FAILED)) {
            TProtocol_Cancel(protocol);
            TSession_SetSubState(session, 0);
        } else {
            TSession_SetSubState(session, 2);
        }
        state = TSession_SetState(session, cleaning);
    }
    if (state != cleaning)
        return state;
    const int32_t sub = SubState(session);
    if (sub == 0) {
        *wait = TOVA_MAIL_WAIT_EVENT;
        if (!protocol || (TProtocol_State(protocol) & TOVA_PROTOCOL_ENDED))
            TSession_SetSubState(session, 2);
    } else if (sub >= 2 && sub <= 5) {
        *wait = 0;
        // Sub-states 2 to 5 each take one call that only counts up, so the objects are released on
        // the fifth call after the wait.
        TSession_SetSubState(session, sub + 1);
    } else if (sub == 6) {
        ReleaseOperationObjects(session);
        RestProtocol(protocol);
        return ended;
    }
    return cleaning;
}

int32_t StatusSlot(TSession session)
{
    int32_t done = 0, total = 0;
    return TBREKMailSession_Status(session, &done, &total);
}

constexpr TSessionOperationPair kMore[2] = {{brek_Recv, TBREKMailSession_RecvEnd},
                                            {brek_Recv, TBREKMailSession_RecvEnd}};

// The size is that of the full record, as Lock reads a session of this class as a
// TBREKMailSessionRecord. Each operation has a pair of procedures, one that runs it and one that
// ends it.
constexpr TSessionProcs kProcs = {int32_t(sizeof(TBREKMailSessionRecord)),
                                  nullptr,
                                  TBREKMailSession_Init,
                                  TBREKMailSession_Fini,
                                  TBREKMailSession_Fini,
                                  StatusSlot,
                                  brek_SendOne,
                                  TBREKMailSession_SendEnd,
                                  brek_Recv,
                                  TBREKMailSession_RecvEnd,
                                  2,
                                  kMore};

}  // namespace

tova_bool TBREKMailSessionClass_Initialize(TSessionClass* cls)
{
    cls->fProcs = kProcs;
    return TSessionClass_Initialize(cls);
}

void TBREKMailSessionClass_Finalize(TSessionClass* cls) { TSessionClass_Finalize(cls); }

tova_bool TBREKMailSession_Init(TSession session)
{
    // Each stream is made only if the one before it was, so checking the last covers all three;
    // what was made before a failure is deleted.
    const THStream write = THStream_NewMemory(THMemStream_Ops(), kStreamSize);
    const THStream read = write ? THStream_NewMemory(THMemStream_Ops(), kStreamSize) : tova_handle_nil;
    const THStream stream = read ? THStream_NewMemory(THMemStream_Ops(), kStreamSize) : tova_handle_nil;
    if (!stream) {
        THStream_Delete(write);
        THStream_Delete(read);
        return tova_false;
    }
    tova_handle protocol, net;
    {
        Lock r(session);
        protocol = r->fBase.fProtocol;
        net = r->fBase.fNetStream;
        r->fBase.fWriteStream = write;
        r->fBase.fReadStream = read;
        r->fBase.fStream = stream;
        r->fFetchAddress = tova_handle_nil;
        r->fFollowUp = tova_handle_nil;
        r->fPartProc = nullptr;
        r->fPartData = nullptr;
        r->fReceivedLength = 0;
        r->fLastStatus = 0;
        r->fResponse = tova_vhandle_nil;
    }
    if (protocol) {
        TBREKMailProtocol_SetKinds(protocol, TOVA_BREKMAIL_ATT_ALL, TOVA_BREKMAIL_REQ_AUTO);
        // Protocol and net stream share the write and read streams: requests pass from the
        // protocol to the net stream through one, answers come back through the other. The third
        // stream joins the protocol with the session's serializer and deserializer.
        TProtocol_SetWriteStream(protocol, write);
        TProtocol_SetReadStream(protocol, read);
        TProtocol_SetStream(protocol, stream);
    }
    if (net) {
        THTTPNetStream_SetRequestSettings(net, 2, 1, 0, tova_false);
        TNetStream_SetWriteStream(net, write);
        TNetStream_SetReadStream(net, read);
    }
    return tova_true;
}

void TBREKMailSession_Fini(TSession session) { ReleaseOperationObjects(session); }

// Called for changes of state and of sub-state alike. The data is the session's id, not an
// address, and is turned back into the handle.
void TBREKMailSession_OnChange(void* data, int32_t)
{
    const TSession session{uint32_t(reinterpret_cast<uintptr_t>(data))};
    TBREKMailStatusProc proc;
    void* host;
    int32_t code;
    {
        Lock r(session);
        proc = r->fStatusProc;
        host = r->fStatusData;
        // A procedure set with null data is never called.
        if (!proc || !host)
            return;
        code = Code(r->fBase.fState, r->fBase.fSubState);
        // Negative codes and a repeat of the last code are not told, so a change that keeps the
        // code stays quiet. fLastStatus starts at 0, so a first code of 0 is not told either.
        if (code < 0 || code == r->fLastStatus)
            return;
        r->fLastStatus = code;
    }
    // Called with the session lock of this function released, so the host can call back into the
    // session from here.
    proc(host, code);
}

void TBREKMailSession_SetStatusProc(TSession session, TBREKMailStatusProc proc, void* data)
{
    TSession_SetStateObserver(session, TBREKMailSession_OnChange, reinterpret_cast<void*>(uintptr_t(session.fId)));
    TSession_SetSubStateObserver(session, TBREKMailSession_OnChange);
    Lock r(session);
    r->fStatusProc = proc;
    r->fStatusData = data;
}

int32_t TBREKMailSession_SetPartProc(TSession session, TBREKMailPartProc proc, void* data)
{
    // Read when a mail's deserializer is prepared, so a change during a mail counts from the next
    // one.
    Lock r(session);
    r->fPartProc = proc;
    r->fPartData = data;
    return 0;
}

int32_t TBREKMailSession_StatusCode(TSession session)
{
    Lock r(session);
    return Code(r->fBase.fState, r->fBase.fSubState);
}

// A total of -1 means unknown. With TOVA_BREKSESSION_NO_COUNT or TOVA_E_GENERIC both results are
// left as they were, so the caller has to set them first. For codes 2 and 3, with 5000 bytes
// announced and 1200 counted, a running write gives 1200 of 5000 and a finished one 5000 of 5000.
int32_t TBREKMailSession_Status(TSession session, int32_t* out_done, int32_t* out_total)
{
    tova_handle net;
    TMailDeserialize deserializer;
    {
        Lock r(session);
        net = r->fBase.fNetStream;
        deserializer = r->fDeserializer;
    }
    if (!net)
        return TOVA_E_GENERIC;
    const int32_t code = TBREKMailSession_StatusCode(session);
    TMailLock<THTTPNetStreamRecord> h(net);
    if (code == 2 || code == 3) {
        const int32_t announced = h->fBodyLengthCopy;
        if (h->fBase.fWriteState == TOVA_NETSTREAM_RUNNING) {
            *out_done = h->fBodyCount;
            *out_total = announced > 0 ? announced : -1;
            return TOVA_E_OK;
        }
        if (h->fBase.fWriteState == TOVA_NETSTREAM_DONE) {
            *out_done = announced;
            *out_total = announced;
            return TOVA_E_OK;
        }
        return TOVA_BREKSESSION_NO_COUNT;
    }
    const bool receiving = code == 9;
    if (!receiving && code != 10 && code != 16 && code != 17 && code != 20 && code != 21)
        return TOVA_BREKSESSION_NO_COUNT;
    const int32_t state = receiving ? h->fBase.fReadState : h->fBase.fWriteState;
    if (state != TOVA_NETSTREAM_RUNNING && state != TOVA_NETSTREAM_DONE)
        return TOVA_BREKSESSION_NO_COUNT;
    *out_done = h->fBodyCount;
    *out_total = h->fBodyLength > 0 ? h->fBodyLength : -1;
    // The deserializer's own progress replaces the byte count, and values below 1 become 0; the
    // total stays the one from the net stream.
    if (receiving && deserializer) {
        const int32_t value = TBREKMailDeserialize_ProgressValue(deserializer);
        *out_done = value >= 1 ? value : 0;
    }
    return TOVA_E_OK;
}

// Does one step per call; 260 and 320 answer TOVA_E_OK however often it is called. An error other
// than a failed exchange leaves the state at 258 until an end is requested.
int32_t brek_SendOne(TSession session, int32_t* out_wait)
{
    *out_wait = 0;
    const int32_t state = State(session);
    switch (state) {
    case 257: {
        bool ready;
        {
            Lock r(session);
            ready = r->fBase.fNetStream && r->fBase.fProtocol && r->fBase.fMail;
        }
        if (!ready)
            return TOVA_E_GENERIC;
        TSession_SetSubState(session, 0);
        TSession_SetState(session, 258);
        return TOVA_PROGRESS_AGAIN;
    }
    case 258: {
        const int32_t result = SendStep(session, out_wait);
        if (result == TOVA_E_OK)
            TSession_SetState(session, 260);
        return result;
    }
    case 260:
    case 320: return TOVA_E_OK;
    case 272:
    case 288: return TOVA_PROGRESS_IDLE;
    default:
        if ((state & TOVA_PROTOCOL_FAILED) && (state & kOpMask) == kSendOp) {
            *out_wait = TOVA_MAIL_WAIT_EVENT;
            return TOVA_PROGRESS_ERROR;
        }
        tovaDebugPrintfPeer("brek_SendOne : illegal state %d\n", int(state));
        return TOVA_PROGRESS_IDLE;
    }
}

int32_t brek_Recv(TSession session, int32_t* out_wait)
{
    *out_wait = 0;
    const int32_t state = State(session);
    switch (state) {
    case 513: {
        bool ready;
        {
            Lock r(session);
            ready = r->fBase.fNetStream && r->fBase.fProtocol;
        }
        if (!ready)
            return TOVA_E_GENERIC;
        TSession_SetSubState(session, 0);
        TSession_SetState(session, 514);
        return TOVA_PROGRESS_AGAIN;
    }
    case 514: {
        // Checked before every step, unlike the send, which looks only while it waits for the
        // answer. A failure during a pause is therefore noticed after the resume.
        if (ProtocolFailed(session, kReceiveOp, out_wait))
            return TOVA_PROGRESS_ERROR;
        const int32_t result = ReceiveStep(session, out_wait);
        if (result == TOVA_E_OK) {
            TSession_SetState(session, 516);
            return TOVA_E_OK;
        }
        // A step that would block keeps its sub-state and is asked for again; TOVA_E_IOSLEEP and
        // errors go out as they are.
        return result == TOVA_E_WOULDBLOCK ? TOVA_PROGRESS_AGAIN : result;
    }
    case 516:
    case 576: return TOVA_E_OK;
    case TOVA_BREKSESSION_PAUSED: *out_wait = TOVA_MAIL_WAIT_EVENT; return TOVA_E_WOULDBLOCK;
    case 528:
    case 544: return TOVA_PROGRESS_IDLE;
    default:
        if ((state & TOVA_PROTOCOL_FAILED) && (state & kOpMask) == kReceiveOp) {
            *out_wait = TOVA_MAIL_WAIT_EVENT;
            return TOVA_PROGRESS_ERROR;
        }
        tovaDebugPrintfPeer("brek_Recv : illegal state 0x%08x\n", unsigned(state));
        return TOVA_PROGRESS_IDLE;
    }
}

int32_t TBREKMailSession_SendEnd(TSession session, int32_t* out_wait)
{
    return Cleanup(session, 256, out_wait);
}

int32_t TBREKMailSession_RecvEnd(TSession session, int32_t* out_wait)
{
    return Cleanup(session, 512, out_wait);
}

namespace {

// Done states are not idle: after 260 or 516 the end has to be requested and the state has to
// reach 320 or 576 before a new request is taken.
bool Idle(int32_t state) { return state == 0 || state == 320 || state == 576; }

}  // namespace

int32_t TBREKMailSession_RequestSend(TSession session, tova_handle mail)
{
    if (!Idle(State(session)))
        return TOVA_MAIL_E_BUSY;
    {
        Lock r(session);
        r->fBase.fMail = mail;
        r->fBase.fOperation = TOVA_PROTOCOL_OP_SEND;
    }
    TSession_SetSubState(session, 0);
    TSession_SetState(session, 257);
    return TOVA_E_OK;
}

int32_t TBREKMailSession_RequestReceive(TSession session)
{
    if (!Idle(State(session)))
        return TOVA_MAIL_E_BUSY;
    Lock(session)->fBase.fOperation = TOVA_PROTOCOL_OP_RECEIVE;
    TSession_SetSubState(session, 0);
    TSession_SetState(session, 513);
    return TOVA_E_OK;
}

int32_t TBREKMailSession_RequestEnd(TSession session)
{
    const int32_t state = State(session);
    const int32_t op = state & kOpMask;
    const int32_t phase = state & TOVA_PROTOCOL_PHASE;
    // An end can be asked for from running, done and failed states: 258 becomes 272 and 516
    // becomes 528. Without an operation, or with an end already under way or reached, it is
    // refused.
    if ((op != kSendOp && op != kReceiveOp) || (phase & (TOVA_PROTOCOL_CANCEL | TOVA_PROTOCOL_CANCELLING)) ||
        (phase & TOVA_PROTOCOL_ENDED))
        return TOVA_MAIL_E_BUSY;
    TSession_SetState(session, op + 16);
    return TOVA_E_OK;
}

int32_t TBREKMailSession_Resume(TSession session, int32_t sub_state)
{
    if (State(session) != TOVA_BREKSESSION_PAUSED)
        return TOVA_E_INVAL;
    // Only these five entry points are accepted, so the host cannot jump into the middle of a
    // sequence of steps.
    switch (sub_state) {
    case TOVA_BREKSESSION_NEXT_IMAGE:
    case TOVA_BREKSESSION_COUNTERS:
    case TOVA_BREKSESSION_END_MARKER:
    case TOVA_BREKSESSION_FETCH:
    case TOVA_BREKSESSION_FOLLOW_UP: break;
    default: return TOVA_E_INVAL;
    }
    TSession_SetSubState(session, sub_state);
    TSession_SetState(session, 514);
    return TOVA_E_OK;
}

tova_bool TBREKMailSession_SetFetchAddress(TSession session, const char* address, int32_t length)
{
    // The new string is made before the old one is released, so without memory the old address
    // stays. A null address clears it, and a resume at the fetch then ends the receive as done.
    TFixedString fixed = tova_handle_nil;
    if (address) {
        fixed = FixedString_NewSS(address, length);
        if (!fixed)
            return tova_false;
    }
    Lock r(session);
    FreeFixed(&r->fFetchAddress);
    r->fFetchAddress = fixed;
    return tova_true;
}

// The pointer holds until TBREKMailSession_UnlockReceived, which must come before a resume,
// because the next steps can free or enlarge the block. Null means that no data is kept, and then
// there is nothing to unlock.
const char* TBREKMailSession_LockReceived(TSession session, int32_t* out_length)
{
    Lock r(session);
    *out_length = r->fReceivedLength;
    return r->fReceived ? static_cast<const char*>(tova_std_vhandle_lock(r->fReceived)) : nullptr;
}

void TBREKMailSession_UnlockReceived(TSession session)
{
    Lock r(session);
    if (r->fReceived)
        tova_std_vhandle_unlock(r->fReceived);
}

// No reference is added for the caller: Discard and the clean-up release the session's own, so a
// caller that keeps the handle longer needs a reference of its own.
TFixedString TBREKMailSession_FollowUp(TSession session) { return Lock(session)->fFollowUp; }

}  // namespace tova2
