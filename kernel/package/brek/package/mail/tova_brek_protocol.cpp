// The operator mail protocol: settings, the progress dispatch and the send,
// receive, fetch and abort steps.
#include "package/brek/package/mail/tova_brek_protocol.h"

#include <climits>

#include "generation.h"
#include "package/brek/package/mail/tova_brek_proc.h"
#include "package/brek/package/mail/tova_http_netstrm.h"
#include "tova/libtova/clib/tova_clib_memory.h"

namespace {

using Record = TBREKMailProtocolRecord;
using LockedRecord = TovaLocked<Record, tova_handle>;

enum : uint32_t {
    kSendReady = 0x101,
    kSendRunning = 0x102,
    kSendDone = 0x104,
    kSendAbortRequested = 0x110,
    kSendAborting = 0x120,
    kSendAborted = 0x140,
    kReceiveReady = 0x201,
    kReceiveRunning = 0x202,
    kReceiveDone = 0x204,
    kReceiveAbortRequested = 0x210,
    kReceiveAborting = 0x220,
    kReceiveAborted = 0x240,
    kFetchReady = 0x1001,
    kFetchRunning = 0x1002,
    kFetchDone = 0x1004,
    kFetchAbortRequested = 0x1010,
    kFetchClosing = 0x1020,
    kFetchClosed = 0x1040,
    kSendFailed = 0x1000100,
    kReceiveFailed = 0x1000200,
    kIdleFailed = 0x1001000,
};

void Release(TString* text) { MailUtil_ReleaseText(text); }
void ReleaseFixed(TFixedString* text) { MailUtil_ReleaseFixed(text); }

TString* Text(Record* r, TString Record::*field) { return &(r->*field); }

int32_t iTBREKMailProtocol_Initialize(TMailProtocolRecord* base)
{
    Record* r = reinterpret_cast<Record*>(base);
    r->fRangePosition = 0;
    r->fRangeCount = BREK_MAIL_RANGE_NONE;
    return 1;
}

void iTBREKMailProtocol_Reset(TMailProtocolRecord* base)
{
    Record* r = reinterpret_cast<Record*>(base);
    Release(&r->fRequestHead);
    Release(&r->fRangeTrailer);
    r->fWritePosition = 0;
    ReleaseFixed(&r->fFetchURL);
    ReleaseFixed(&r->fLocation);
}

void iTBREKMailProtocol_Finalize(TMailProtocolRecord* base)
{
    Record* r = reinterpret_cast<Record*>(base);
    iTBREKMailProtocol_Reset(base);
    Release(&r->fUserAgent);
    ReleaseFixed(&r->fVersion);
    Release(&r->fCharset);
    r->fParamCount = 0;
    r->fParams = nullptr;
    Release(&r->fContentLocation);
    Release(&r->fTransactionID);
}

// ---- Common step operations ----------------------------------------------------------

int32_t Connect(Record* r)
{
    const TNetStream net = r->fBase.fNetStream;
    return TNetStream_ConnectionState(net) == TOVA_NETSTREAM_UNCONNECTED ? TNetStream_Connect(net) : TOVA_E_OK;
}

int32_t WaitConnected(Record* r)
{
    const TNetStream net = r->fBase.fNetStream;
    if (TNetStream_ConnectionState(net) == TOVA_NETSTREAM_CONNECTED) return TOVA_E_OK;
    const uint32_t state = TNetStream_State(net);
    return state >= 0x1000000u ? int32_t(state) : TOVA_E_IOSLEEP;
}

int32_t WriteText(Record* r, TString text)
{
    TovaLocked<const char, tova_vhandle> locked(text);
    const int32_t total = TString_Length(text);
    int32_t taken = 0;
    const int32_t code = THStream_Write(r->fBase.fWriteStream, locked.get() + r->fWritePosition,
                                        total - r->fWritePosition, tova_false, &taken);
    if (code != TOVA_STREAM_E_OK && code != TOVA_STREAM_E_PARTIAL) return code;
    r->fWritePosition += taken;
    return r->fWritePosition >= total ? TOVA_E_OK : TOVA_E_WOULDBLOCK;
}

tova_bool ListedStatus(int32_t status)
{
    switch (status) {
    case 200: case 251: case 255: case 260: case 261: case 301: case 302:
    case 491: case 492: case 493: case 553: case 554: case 562: case 566:
        return tova_true;
    default:
        return tova_false;
    }
}

int32_t ReadStatus(Record* r, tova_bool send, tova_bool log_listed)
{
    const TNetStream net = r->fBase.fNetStream;
    const int32_t read = TNetStream_ReadState(net);
    if (read == TOVA_NETSTREAM_SIDE_IDLE || read == TOVA_NETSTREAM_SIDE_STARTED)
        return send ? TOVA_E_WOULDBLOCK : TOVA_E_IOSLEEP;
    const int32_t status = THTTPNetStream_StatusCode(net);
    if (status == -1) return TOVA_E_IOSLEEP;
    r->fBase.fResultCode = status;
    if (log_listed && ListedStatus(status)) tovaDebugPrintfPeer("OK. %d received\n", status);
    tovaDebugPrintfPeer("return code : %d\n", status);
    return TOVA_E_OK;
}

int32_t ReadTextBlock(Record* r)
{
    const THStream in = r->fBase.fReadStream;
    const tova_bool full = !MailUtil_StreamHasRoom(in);
    void* address = nullptr;
    int32_t buffered = 0;
    tova_bool complete = tova_false;
    if (THStream_LockReadBuffer(in, &address, &buffered, &complete) != TOVA_STREAM_E_OK) return TOVA_E_WOULDBLOCK;
    TBREKMailSpan span{static_cast<const char*>(address), buffered};
    TBREKMailSpan rest{};
    const int32_t found = BREKMailUtil_FindBlankLine(&span, &rest);
    // A stream full without an empty line gives up its bytes to the text, so
    // that more of the block can come; the text is the same either way.
    const int32_t take = found ? int32_t(rest.fText - static_cast<const char*>(address)) : full ? buffered : 0;
    const tova_bool ok = take == 0 || TString_AppendSS(r->fBase.fResultText, static_cast<const char*>(address), take);
    THStream_UnlockReadBuffer(in);
    if (!ok) return TOVA_E_NOMEM;
    int32_t position = 0;
    if (take > 0) THStream_SeekRead(in, take, 1, &position);
    if (found || complete) return TOVA_E_OK;
    return take > 0 ? TOVA_E_WOULDBLOCK : TOVA_E_IOSLEEP;
}

int32_t ReadRest(Record* r)
{
    const THStream in = r->fBase.fReadStream;
    const TNetStream net = r->fBase.fNetStream;
    void* address = nullptr;
    int32_t buffered = 0;
    tova_bool complete = tova_false;
    if (THStream_LockReadBuffer(in, &address, &buffered, &complete) != TOVA_STREAM_E_OK) return TOVA_E_WOULDBLOCK;
    const tova_bool ok =
        buffered == 0 || TString_AppendSS(r->fBase.fResultText, static_cast<const char*>(address), buffered);
    THStream_UnlockReadBuffer(in);
    if (!ok) return TOVA_E_NOMEM;
    int32_t position = 0;
    if (buffered > 0) THStream_SeekRead(in, buffered, 1, &position);
    if (complete) return TOVA_E_OK;
    if (THTTPNetStream_IsHeaderReceived(net) && THTTPNetStream_ContentLength(net) <= 0 && buffered == 0 &&
        TNetStream_ReadState(net) == TOVA_NETSTREAM_SIDE_DONE)
        return TOVA_E_OK;
    return buffered > 0 ? TOVA_E_WOULDBLOCK : TOVA_E_IOSLEEP;
}

int32_t CopyBody(Record* r)
{
    const THStream in = r->fBase.fReadStream;
    void* address = nullptr;
    int32_t buffered = 0;
    tova_bool complete = tova_false;
    if (THStream_LockReadBuffer(in, &address, &buffered, &complete) != TOVA_STREAM_E_OK) return TOVA_E_WOULDBLOCK;
    if (buffered == 0 && !complete) {
        THStream_UnlockReadBuffer(in);
        return TOVA_E_IOSLEEP;
    }
    int32_t taken = 0;
    const int32_t code = THStream_Write(r->fBase.fDataStream, address, buffered, complete, &taken);
    THStream_UnlockReadBuffer(in);
    int32_t position = 0;
    if (taken > 0) THStream_SeekRead(in, taken, 1, &position);
    if (code != TOVA_STREAM_E_OK && code != TOVA_STREAM_E_PARTIAL) return -code;
    return complete && taken == buffered ? TOVA_E_OK : TOVA_E_WOULDBLOCK;
}

void FailExchange(Record* r, uint32_t word) { r->fBase.fState = word; }

// A step result: waits become INT_MAX for sleep, moves go on, others stay.
int32_t Sleeping(int32_t code, int32_t* out_wait)
{
    if (code == TOVA_E_IOSLEEP) *out_wait = INT_MAX;
    return code;
}

int32_t Move(Record* r, int32_t next)
{
    r->fBase.fLocalState = next;
    return TOVA_MAIL_CONTINUE;
}

// A step that is done moves on; one that is not waits as Sleeping says.
int32_t MoveWhenDone(Record* r, int32_t code, int32_t next, int32_t* out_wait)
{
    return code == TOVA_E_OK ? Move(r, next) : Sleeping(code, out_wait);
}

// The write of a request starts, and each of its texts, at their first byte.
int32_t StartWriteStep(Record* r, int32_t next, int32_t* out_wait)
{
    const int32_t code = TNetStream_StartWrite(r->fBase.fNetStream);
    if (code != TOVA_E_OK) return Sleeping(code, out_wait);
    r->fWritePosition = 0;
    return Move(r, next);
}
int32_t WriteHeadStep(Record* r, int32_t next, int32_t* out_wait)
{
    const int32_t code = WriteText(r, r->fRequestHead);
    if (code != TOVA_E_OK) return Sleeping(code, out_wait);
    r->fWritePosition = 0;
    return Move(r, next);
}

// An answer that refuses the exchange is read to its end before it fails.
int32_t FailAfterRest(Record* r, uint32_t word, int32_t* out_wait)
{
    const int32_t code = ReadRest(r);
    if (code != TOVA_E_OK) return Sleeping(code, out_wait);
    FailExchange(r, word);
    return TOVA_MAIL_E_FAILED;
}

// ---- Send ---------------------------------------------------------------------------

int32_t SendStep(Record* r, int32_t* out_wait)
{
    const TNetStream net = r->fBase.fNetStream;
    int32_t code = TOVA_E_OK;
    switch (r->fBase.fLocalState) {
    case 0: {
        TOVA_ASSERT(r->fUserAgent);
        TString head = tova_vhandle_nil;
        code = BREKMailUtil_MakeSendHead(r->fBase.fServer.fHost, r->fVersion, r->fUserAgent, r->fCharset, &head);
        if (code != TOVA_E_OK) return Sleeping(code, out_wait);
        Release(&r->fRequestHead);
        r->fRequestHead = head;
        THTTPNetStream_SetMethod(net, TOVA_HTTP_METHOD_POST);
        return Move(r, 1);
    }
    case 1: {
        const TFixedString url =
            BREKMailUtil_CreateURL(r->fBase.fServer.fHost, BREK_MAIL_REQUEST_SEND, 0, 0, 0, 0, nullptr);
        if (!url) return TOVA_E_NOMEM;
        code = THTTPNetStream_SetURL(net, url);
        TFixedString_Delete(url);
        return code == TOVA_E_OK ? Move(r, 2) : code;
    }
    case 2:
        return MoveWhenDone(r, Connect(r), 3, out_wait);
    case 3:
        return MoveWhenDone(r, WaitConnected(r), 5, out_wait);
    case 4:
        return Move(r, 6);
    case 5:
        return StartWriteStep(r, 4, out_wait);
    case 6:
        return WriteHeadStep(r, 7, out_wait);
    case 7: {
        const THStream data = r->fBase.fDataStream;
        void* address = nullptr;
        int32_t buffered = 0;
        tova_bool complete = tova_false;
        if (THStream_LockReadBuffer(data, &address, &buffered, &complete) != TOVA_STREAM_E_OK)
            return TOVA_E_WOULDBLOCK;
        int32_t taken = 0;
        int32_t written = TOVA_STREAM_E_OK;
        if (buffered > 0) written = THStream_Write(r->fBase.fWriteStream, address, buffered, tova_false, &taken);
        THStream_UnlockReadBuffer(data);
        int32_t position = 0;
        if (taken > 0) THStream_SeekRead(data, taken, 1, &position);
        if (written == TOVA_STREAM_E_PARTIAL && taken == 0) return Sleeping(TOVA_E_IOSLEEP, out_wait);
        if (complete && taken == buffered) {
            THStream_Write(r->fBase.fWriteStream, nullptr, 0, tova_true, &taken);
            return Move(r, 8);
        }
        return TOVA_E_WOULDBLOCK;
    }
    case 8:
        if (TNetStream_StartRead(net) != TOVA_E_OK) return Sleeping(TOVA_E_IOSLEEP, out_wait);
        return Move(r, 9);
    case 9:
        code = ReadStatus(r, tova_true, tova_false);
        if (code != TOVA_E_OK) return Sleeping(code, out_wait);
        if (r->fBase.fResultCode == 252) {
            tovaDebugPrintfPeer("Send Mail succeeded!\n");
            return TOVA_E_OK;
        }
        return Move(r, 10);
    case 10:
        return FailAfterRest(r, kSendFailed, out_wait);
    default:
        return TOVA_E_GENERIC;
    }
}

// ---- Receive -------------------------------------------------------------------------

int32_t ReceiveStep(Record* r, int32_t* out_wait)
{
    const TNetStream net = r->fBase.fNetStream;
    int32_t code = TOVA_E_OK;
    switch (r->fBase.fLocalState) {
    case 0: {
        TString head = tova_vhandle_nil;
        code = BREKMailUtil_MakeReceiveHead(r->fBase.fServer.fHost, r->fReceiveKind, r->fAttachFlags, r->fReq,
                                            r->fUserAgent, r->fVersion, r->fParamCount, r->fParams, &head);
        if (code != TOVA_E_OK) return Sleeping(code, out_wait);
        TOVA_ASSERT(!r->fRequestHead);
        Release(&r->fRequestHead);
        r->fRequestHead = head;
        r->fRedirectLimit = r->fRedirectCount = 0;
        THTTPNetStream_SetMethod(net, TOVA_HTTP_METHOD_GET);
        return Move(r, 1);
    }
    case 1: {
        const TFixedString url = BREKMailUtil_CreateURL(r->fBase.fServer.fHost, BREK_MAIL_REQUEST_RECEIVE,
                                                        r->fReceiveKind, r->fReq, r->fAttachFlags, r->fParamCount,
                                                        r->fParams);
        if (!url) return TOVA_E_NOMEM;
        code = THTTPNetStream_SetURL(net, url);
        TFixedString_Delete(url);
        return code == TOVA_E_OK ? Move(r, 2) : code;
    }
    case 2: {
        TString trailer = tova_vhandle_nil;
        code = BREKMailUtil_MakeRangeTrailer(r->fReceiveKind, r->fRangePosition, r->fRangeCount, r->fContentLocation,
                                             r->fTransactionID, &trailer);
        if (code != TOVA_E_OK) return code;
        Release(&r->fRangeTrailer);
        r->fRangeTrailer = trailer;
        return Move(r, 3);
    }
    case 3:
        return MoveWhenDone(r, Connect(r), 4, out_wait);
    case 4:
        return MoveWhenDone(r, WaitConnected(r), 5, out_wait);
    case 5:
        return StartWriteStep(r, 6, out_wait);
    case 6:
        return WriteHeadStep(r, 7, out_wait);
    case 7:
        return MoveWhenDone(r, WriteText(r, r->fRangeTrailer), 8, out_wait);
    case 8:
        code = TNetStream_StartRead(net);
        if (code != TOVA_E_OK) {
            *out_wait = INT_MAX;
            return code;
        }
        return Move(r, 9);
    case 9: {
        code = ReadStatus(r, tova_false, tova_true);
        if (code != TOVA_E_OK) return Sleeping(code, out_wait);
        switch (r->fBase.fResultCode) {
        case 200: case 260:
            return Move(r, 14);
        case 251: case 255: case 491: case 492: case 493: case 553: case 562: case 566:
            return Move(r, 11);
        case 301: case 302:
            FailExchange(r, kReceiveFailed);
            return TOVA_MAIL_E_FAILED;
        case 554:
            return Move(r, (r->fReceiveKind == 3 || r->fReceiveKind == 4) && THTTPNetStream_ContentLength(net) > 0
                               ? 14 : 11);
        default:
            return Move(r, 10);
        }
    }
    case 10:
        return MoveWhenDone(r, ReadTextBlock(r), 11, out_wait);
    case 11:
        return FailAfterRest(r, kReceiveFailed, out_wait);
    case 14:
        code = CopyBody(r);
        if (code != TOVA_E_OK) return Sleeping(code, out_wait);
        tovaDebugPrintfPeer("you got a mail.\n");
        return TOVA_E_OK;
    default:
        return TOVA_E_GENERIC;
    }
}

// ---- Fetch ---------------------------------------------------------------------------

// The older handsets' redirect: the "Location" target is kept and the
// session asked. A redirect without a target, or one no session takes,
// fails the fetch rather than waiting for a decision nobody will make.
int32_t RedirectStep(Record* r, int32_t* out_wait)
{
    const TNetStream net = r->fBase.fNetStream;
    if (!THTTPNetStream_IsHeaderReceived(net)) {
        *out_wait = INT_MAX;
        return TOVA_E_WOULDBLOCK;
    }
    char value[2048];
    int32_t length = int32_t(sizeof value);
    if (!THTTPNetStream_FindHeaderValue(net, "Location", value, &length) || length <= 0 ||
        length > int32_t(sizeof value) || !r->fRedirectProc)
        return Move(r, 8);
    ReleaseFixed(&r->fLocation);
    r->fLocation = FixedString_NewSS(value, length);
    if (!r->fLocation) return TOVA_E_NOMEM;
    r->fBase.fLocalState = 7;
    if (r->fRedirectProc(r->fRedirectUser, r->fFetchURL, r->fLocation) != 0) {
        ReleaseFixed(&r->fLocation);
        return Move(r, 8);
    }
    return TOVA_MAIL_CONTINUE;
}

int32_t FetchStep(Record* r, int32_t* out_wait)
{
    const TNetStream net = r->fBase.fNetStream;
    int32_t code = TOVA_E_OK;
    switch (r->fBase.fLocalState) {
    case 0:
        code = THTTPNetStream_SendRequest(net);
        if (code == TOVA_E_OK) return Move(r, 1);
        if (code == TOVA_E_WOULDBLOCK || code == TOVA_E_IOSLEEP) return Sleeping(code, out_wait);
        // Failed with its record, so that it is not tried again and its
        // cause can be read.
        FailExchange(r, kReceiveFailed);
        return TOVA_MAIL_E_FAILED;
    case 1:
        THTTPNetStream_SkipWrite(net);
        r->fWritePosition = 0;
        return Move(r, 2);
    case 2:
        code = ReadStatus(r, tova_false, tova_true);
        if (code != TOVA_E_OK) return Sleeping(code, out_wait);
        switch (r->fBase.fResultCode) {
        case 200: case 260: case 261:
            return Move(r, 4);
        case 251: case 255: case 553: case 554: case 562: case 566:
            FailExchange(r, kReceiveFailed);
            return TOVA_MAIL_E_FAILED;
        case 301: case 302:
            if (Kernel_Generation().fMailOlderSession && r->fRedirectLimit > 0 &&
                r->fRedirectCount < r->fRedirectLimit) {
                ++r->fRedirectCount;
                return Move(r, 6);
            }
            // The master follows no redirect: the exchange fails with its
            // record kept, whatever the count.
            if (r->fRedirectLimit > 0 && r->fRedirectCount < r->fRedirectLimit) ++r->fRedirectCount;
            FailExchange(r, kReceiveFailed);
            return TOVA_MAIL_E_FAILED;
        default:
            return Move(r, 3);
        }
    case 3:
        return FailAfterRest(r, kReceiveFailed, out_wait);
    case 4:
        return MoveWhenDone(r, ReadTextBlock(r), 5, out_wait);
    case 5:
        return Sleeping(CopyBody(r), out_wait);
    case 6:
        return RedirectStep(r, out_wait);
    case 7:
        *out_wait = INT_MAX;  // the host decides
        return TOVA_MAIL_CONTINUE;
    case 8:
        FailExchange(r, kReceiveFailed);
        return TOVA_MAIL_E_FAILED;
    default:
        return TOVA_E_GENERIC;
    }
}

int32_t FetchCloseStep(Record* r, int32_t* out_wait)
{
    const TNetStream net = r->fBase.fNetStream;
    switch (r->fBase.fLocalState) {
    case 0:
        r->fBase.fState = kFetchClosed;
        return TOVA_E_OK;
    case 1:
        if (TNetStream_EndRead(net) == TOVA_E_OK) r->fBase.fLocalState = 0;
        else *out_wait = INT_MAX;
        return TOVA_MAIL_CONTINUE;
    default:
        TNetStream_Close(net);
        if (TNetStream_ConnectionState(net) == TOVA_NETSTREAM_UNCONNECTED) r->fBase.fLocalState = 1;
        return TOVA_MAIL_CONTINUE;
    }
}

// ---- Aborts --------------------------------------------------------------------------

int32_t AbortStep(Record* r, int32_t* out_wait, tova_bool send)
{
    const TNetStream net = r->fBase.fNetStream;
    const int32_t local = r->fBase.fLocalState;
    auto release = [&] {
        if (!send) Release(&r->fRangeTrailer);
        Release(&r->fRequestHead);
        return TOVA_E_OK;
    };
    auto end_write = [&] {
        if (TNetStream_EndWrite(net) == TOVA_E_OK) r->fBase.fLocalState = 4;
        else *out_wait = INT_MAX;
        return TOVA_MAIL_CONTINUE;
    };
    auto close = [&](int32_t next) {
        TNetStream_Close(net);
        if (TNetStream_ConnectionState(net) == TOVA_NETSTREAM_UNCONNECTED) r->fBase.fLocalState = next;
        else *out_wait = INT_MAX;
        return TOVA_MAIL_CONTINUE;
    };
    if (send) {
        if (local <= 3) return release();
        if (local == 4) {
            r->fBase.fLocalState = 3;
            return TOVA_MAIL_CONTINUE;
        }
        if (local == 5) return end_write();
        if (local >= 6 && local <= 10) return close(5);
        return TOVA_MAIL_CONTINUE;
    }
    if (local <= 4) return release();
    if (local >= 5 && local <= 7) return end_write();
    if (local == 8) {
        if (TNetStream_EndRead(net) == TOVA_E_OK) r->fBase.fLocalState = 7;
        else *out_wait = INT_MAX;
        return TOVA_MAIL_CONTINUE;
    }
    if (local >= 9 && local <= 14) return close(8);
    return TOVA_MAIL_CONTINUE;
}

int32_t Finished(Record* r, int32_t result, uint32_t next)
{
    if (result == TOVA_E_OK) r->fBase.fState = next;
    return result;
}

// An abort that has run its steps leaves the protocol idle in its word.
int32_t Aborting(Record* r, int32_t* out_wait, tova_bool send, uint32_t aborted)
{
    const int32_t result = AbortStep(r, out_wait, send);
    if (result != TOVA_E_OK) return result;
    r->fBase.fState = aborted;
    return TOVA_MAIL_IDLE;
}

int32_t iTBREKMailProtocol_Progress(TMailProtocolRecord* base, int32_t* out_wait, int32_t)
{
    Record* r = reinterpret_cast<Record*>(base);
    *out_wait = 0;
    switch (base->fState) {
    case 0:
        return TOVA_MAIL_IDLE;
    case kSendReady:
        Release(&r->fRequestHead);
        base->fState = kSendRunning;
        base->fLocalState = 0;
        return TOVA_MAIL_CONTINUE;
    case kSendRunning: {
        const int32_t result = SendStep(r, out_wait);
        if (result == TOVA_E_OK) {
            base->fState = kSendDone;
            return TOVA_MAIL_CONTINUE;
        }
        return result;
    }
    case kSendDone: case kSendAborted: case kReceiveDone: case kReceiveAborted: case kIdleFailed:
        return TOVA_MAIL_IDLE;
    case kSendAbortRequested:
        base->fState = kSendAborting;
        [[fallthrough]];
    case kSendAborting:
        return Aborting(r, out_wait, tova_true, kSendAborted);
    case kReceiveReady:
        Release(&r->fRequestHead);
        base->fState = kReceiveRunning;
        base->fLocalState = 0;
        return TOVA_MAIL_CONTINUE;
    case kReceiveRunning:
        return Finished(r, ReceiveStep(r, out_wait), kReceiveDone);
    case kReceiveAbortRequested:
        base->fState = kReceiveAborting;
        [[fallthrough]];
    case kReceiveAborting:
        return Aborting(r, out_wait, tova_false, kReceiveAborted);
    case kFetchReady:
        base->fState = kFetchRunning;
        base->fLocalState = 0;
        return TOVA_MAIL_CONTINUE;
    case kFetchRunning:
        return Finished(r, FetchStep(r, out_wait), kFetchDone);
    case kFetchDone: case kFetchAbortRequested:
        base->fState = kFetchClosing;
        [[fallthrough]];
    case kFetchClosing:
        return FetchCloseStep(r, out_wait);
    case kFetchClosed:
        return TOVA_E_OK;
    case kSendFailed:
        return TOVA_MAIL_E_FAILED;
    default:
        tovaDebugPrintfPeer("iTBREKMailProtocol_Progress:illegal state %d\n", int(base->fState));
        return TOVA_E_GENERIC;
    }
}

constexpr TMailProtocolHook kBREKMailProtocolHook = {
    .fInstanceSize = int32_t(sizeof(Record)),
    .fInitialize = iTBREKMailProtocol_Initialize,
    .fFinalize = iTBREKMailProtocol_Finalize,
    .fReset = iTBREKMailProtocol_Reset,
    .fProgress = iTBREKMailProtocol_Progress,
};

int32_t SetText(TMailProtocol self, TString Record::*field, const char* text, int32_t length, tova_bool busy_check)
{
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    if (busy_check && r->fBase.fState != 0) return TOVA_MAIL_E_BUSY;
    TString* slot = Text(r.get(), field);
    Release(slot);
    if (text == nullptr) return TOVA_E_OK;
    *slot = String_NewSS(text, length);
    return *slot ? TOVA_E_OK : TOVA_E_NOMEM;
}

}  // namespace

int32_t TBREKMailProtocolClass_Initialize(TMailProtocolClass* klass)
{
    klass->fHook = &kBREKMailProtocolHook;
    return 1;
}

void TBREKMailProtocolClass_Finalize(TMailProtocolClass*) {}

int32_t TBREKMailProtocol_SetUserAgent(TMailProtocol self, const char* text, int32_t length)
{
    TOVA_ASSERT(length > 0);
    return SetText(self, &Record::fUserAgent, text, length, tova_true);
}

int32_t TBREKMailProtocol_SetCharset(TMailProtocol self, const char* text, int32_t length)
{
    TOVA_ASSERT(length > 0);
    return SetText(self, &Record::fCharset, text, length, tova_true);
}

int32_t TBREKMailProtocol_SetVersion(TMailProtocol self, const char* text, int32_t length)
{
    TOVA_ASSERT(length > 0);
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    if (r->fBase.fState != 0) return TOVA_MAIL_E_BUSY;
    const TFixedString copy = FixedString_NewSS(text, length);
    if (!copy) return TOVA_E_NOMEM;
    ReleaseFixed(&r->fVersion);
    r->fVersion = copy;
    return TOVA_E_OK;
}

int32_t TBREKMailProtocol_SetAttachParams(TMailProtocol self, int32_t count, const char* const* strings)
{
    TOVA_ASSERT(count > 0);
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    if (r->fBase.fState != 0) return TOVA_MAIL_E_BUSY;
    r->fParamCount = count;
    r->fParams = strings;
    return TOVA_E_OK;
}

int32_t TBREKMailProtocol_SetOptions(TMailProtocol self, int32_t flags, int32_t req)
{
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    if (r->fBase.fState != 0) return TOVA_MAIL_E_BUSY;
    r->fAttachFlags = flags;
    r->fReq = req;
    return TOVA_E_OK;
}

int32_t TBREKMailProtocol_SetReceiveKind(TMailProtocol self, int32_t kind)
{
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    if (kind < 0 || kind >= BREK_MAIL_RECEIVE_KINDS) return TOVA_MAIL_E_BUSY;
    r->fReceiveKind = kind;
    return TOVA_E_OK;
}

int32_t TBREKMailProtocol_ReceiveKind(TMailProtocol self)
{
    LockedRecord r(self);
    return r.get() ? r->fReceiveKind : 0;
}

int32_t TBREKMailProtocol_SetRange(TMailProtocol self, int32_t position, int32_t count)
{
    if (position < 0 || count < BREK_MAIL_RANGE_EOF) return TOVA_E_INVAL;
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    if (position == 0 && count == 0) {
        // Only a receive ends so; one done without a request of its own still
        // carries its kind, or an abort after it would find no step to run.
        uint32_t state = r->fBase.fState;
        if ((state & 0xFF00u) == 0) {
            state |= uint32_t(BREK_MAIL_REQUEST_RECEIVE) << 8;
            r->fBase.fRequestKind = BREK_MAIL_REQUEST_RECEIVE;
        }
        r->fBase.fState = (state & ~0xFFu) | TOVA_MAILPROTO_DONE;
        return TOVA_E_OK;
    }
    r->fRangePosition = position;
    r->fRangeCount = count;
    return TOVA_E_OK;
}

int32_t TBREKMailProtocol_SetContentLocation(TMailProtocol self, const char* text, int32_t length)
{
    return SetText(self, &Record::fContentLocation, text, length, tova_false);
}

int32_t TBREKMailProtocol_SetTransactionID(TMailProtocol self, const char* text, int32_t length)
{
    return SetText(self, &Record::fTransactionID, text, length, tova_false);
}

int32_t TBREKMailProtocol_Fetch(TMailProtocol self, TFixedString url)
{
    TNetStream net = tova_handle_nil;
    {
        LockedRecord r(self);
        if (!r.get()) return TOVA_E_GENERIC;
        if (r->fBase.fState != 0 && (r->fBase.fState & TOVA_MAILPROTO_DONE) == 0) return TOVA_MAIL_E_BUSY;
        net = r->fBase.fNetStream;
        if (!net) return TOVA_E_GENERIC;
        ReleaseFixed(&r->fFetchURL);
        r->fFetchURL = FixedString_NewFS(url);
        if (!r->fFetchURL) return TOVA_E_NOMEM;
    }
    const int32_t code = THTTPNetStream_CreateRequest(net, TOVA_HTTP_METHOD_GET, url, tova_vhandle_nil,
                                                      TOVA_HTTP_VERSION_1_1, 1, 0, 0);
    if (code != TOVA_E_OK) return code;
    LockedRecord r(self);
    r->fBase.fState = (r->fBase.fState & ~0xFFFFu) | kFetchReady;
    r->fRedirectLimit = 3;
    r->fRedirectCount = 0;
    return code;
}

TString TBREKMailProtocol_ResultText(TMailProtocol self)
{
    LockedRecord r(self);
    return r.get() && r->fBase.fResultText ? String_NewTS(r->fBase.fResultText) : tova_vhandle_nil;
}

void TBREKMailProtocol_SetRedirectProc(TMailProtocol self, TBREKMailRedirectProc proc, void* user)
{
    LockedRecord r(self);
    if (!r.get()) return;
    r->fRedirectProc = proc;
    r->fRedirectUser = user;
}

int32_t TBREKMailProtocol_Redirect(TMailProtocol self, tova_bool follow)
{
    TFixedString location = tova_handle_nil;
    int32_t count = 0;
    {
        LockedRecord r(self);
        if (!r.get()) return TOVA_E_OK;
        location = r->fLocation;
        r->fLocation = tova_handle_nil;
        count = r->fRedirectCount;
        if (!follow || !location) r->fBase.fLocalState = 8;
    }
    if (follow && location) {
        // A fresh request on the closed exchange; its count goes on, so a
        // loop of redirects ends at the limit.
        TMailProtocol_Close(self);
        if (TBREKMailProtocol_Fetch(self, location) == TOVA_E_OK) {
            LockedRecord r(self);
            r->fRedirectCount = count;
        } else {
            LockedRecord r(self);
            r->fBase.fState = (r->fBase.fState & ~0xFFFFu) | kFetchRunning;
            r->fBase.fLocalState = 8;
        }
    }
    if (location) TFixedString_Delete(location);
    return TOVA_E_OK;
}
