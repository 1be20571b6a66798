// The operator mail protocol's send and receive steps.
#include "package/brek2/package/mail/tova_brek_protocol.h"

#include "package/brek2/package/mail/tova_brek_proc.h"
#include "package/brek2/package/mail/tova_http_netstrm.h"
#include "tova/libinet/http/tova_http_stream.h"

namespace tova2 {

namespace {

using Lock = TMailLock<TBREKMailProtocolRecord>;

constexpr int32_t kSendFailed = 0x1000100;
constexpr int32_t kReceiveFailed = 0x1000200;

void FreeText(TString* text)
{
    if (*text)
        tova_std_vhandle_free(*text);
    *text = tova_vhandle_nil;
}

tova_bool Init(TProtocol protocol)
{
    Lock r(protocol);
    r->fFirst = 0;
    r->fSecond = TOVA_BREKMAIL_COUNTER_NONE;
    return tova_true;
}

void Reset(TProtocol protocol)
{
    Lock r(protocol);
    FreeText(&r->fHead);
    FreeText(&r->fCounter);
    if (r->fFetch)
        TFixedString_Delete(r->fFetch);
    r->fFetch = tova_handle_nil;
}

void Finalize(TProtocol protocol)
{
    Reset(protocol);
    FreeText(&Lock(protocol)->fAgent);
}

// Writes the rest of a text into the write stream: 0 all written, -2 not yet.
int32_t WriteText(TBREKMailProtocolRecord* r, TString text)
{
    const int32_t length = text ? TString_Length(text) : 0;
    if (r->fWritten >= length)
        return TOVA_E_OK;
    int32_t n = 0;
    const int32_t result =
        THStream_Write(r->fBase.fWriteStream, static_cast<const char*>(tova_std_vhandle_lock(text)) + r->fWritten,
                       length - r->fWritten, tova_false, &n);
    tova_std_vhandle_unlock(text);
    if (result != THSTREAM_OK && result != THSTREAM_PARTIAL)
        return -result;
    r->fWritten += n;
    return r->fWritten >= length ? TOVA_E_OK : TOVA_E_WOULDBLOCK;
}

bool AppendResponse(TBREKMailProtocolRecord* r, const char* bytes, int32_t length)
{
    if (length <= 0)
        return true;
    TStringEditor editor{};
    TStringEditor_Open(r->fBase.fResponse.fText, &editor);
    const bool ok = TStringEditor_InsertSS(r->fBase.fResponse.fText, &editor, bytes, length);
    TStringEditor_Close(r->fBase.fResponse.fText, &editor);
    return ok;
}

struct Readable {
    const char* fBytes;
    int32_t fCount;
    tova_bool fEnd;
};

Readable LockRead(THStream stream)
{
    void* p = nullptr;
    Readable span{nullptr, 0, tova_false};
    if (THStream_LockReadBuf(stream, &p, &span.fCount, &span.fEnd) != THSTREAM_OK || !p)
        span = Readable{nullptr, 0, span.fEnd};
    span.fBytes = static_cast<const char*>(p);
    return span;
}

void Consume(THStream stream, bool locked, int32_t n)
{
    if (locked)
        THStream_UnlockReadBuf(stream);
    int32_t position = 0;
    if (n > 0)
        THStream_ReadSeek(stream, n, THSTREAM_SEEK_CUR, &position);
}

// The response text: what the read stream holds appended and consumed.
int32_t ReadResponseText(TBREKMailProtocolRecord* r)
{
    const THStream in = r->fBase.fReadStream;
    const Readable span = LockRead(in);
    const bool ok = AppendResponse(r, span.fBytes, span.fCount);
    Consume(in, span.fBytes != nullptr, ok ? span.fCount : 0);
    if (!ok)
        return TOVA_E_NOMEM;
    const tova_handle net = r->fBase.fNetStream;
    if (!THTTPNetStream_IsHeaderReceived(net))
        return span.fEnd ? TOVA_E_OK : TOVA_E_IOSLEEP;
    const int32_t announced = TMailLock<THTTPNetStreamRecord>(net)->fBodyLength;
    if (span.fEnd || announced <= 0)
        return TOVA_E_OK;
    return span.fCount > 0 ? TOVA_E_WOULDBLOCK : TOVA_E_IOSLEEP;
}

int32_t SkipHead(TBREKMailProtocolRecord* r)
{
    const THStream in = r->fBase.fReadStream;
    const Readable span = LockRead(in);
    TBREKMailSpan head{span.fBytes, span.fCount};
    const int32_t found = span.fBytes ? BREKMailUtil_FindHeadEnd(&head) : 0;
    const int32_t taken = found || span.fEnd ? head.fLength : 0;
    const bool ok = AppendResponse(r, span.fBytes, taken);
    Consume(in, span.fBytes != nullptr, ok ? taken : 0);
    if (!ok)
        return TOVA_E_NOMEM;
    return found || span.fEnd ? TOVA_E_OK : TOVA_E_IOSLEEP;
}

// The read stream's bytes passed on into the session-side stream.
int32_t CopyToSession(TBREKMailProtocolRecord* r)
{
    const THStream in = r->fBase.fReadStream;
    const Readable span = LockRead(in);
    if (span.fCount == 0 && !span.fEnd) {
        Consume(in, span.fBytes != nullptr, 0);
        return TOVA_E_IOSLEEP;
    }
    int32_t taken = 0;
    const int32_t result = THStream_Write(r->fBase.fStream, span.fBytes, span.fCount, span.fEnd, &taken);
    Consume(in, span.fBytes != nullptr, taken);
    if (result != THSTREAM_OK && result != THSTREAM_PARTIAL)
        return -result;
    return span.fEnd && taken == span.fCount ? TOVA_E_OK : TOVA_E_WOULDBLOCK;
}

// Send step 7: the session-side stream (the serializer's output) copied on.
int32_t CopyFromSession(TBREKMailProtocolRecord* r)
{
    const THStream in = r->fBase.fStream;
    const Readable span = LockRead(in);
    int32_t taken = 0;
    const int32_t result = THStream_Write(r->fBase.fWriteStream, span.fBytes, span.fCount, tova_false, &taken);
    Consume(in, span.fBytes != nullptr, taken);
    if (result != THSTREAM_OK && result != THSTREAM_PARTIAL)
        return -result;
    if (span.fEnd && taken == span.fCount) {
        int32_t none = 0;
        THStream_Write(r->fBase.fWriteStream, nullptr, 0, tova_true, &none);
        return TOVA_E_OK;
    }
    return TOVA_E_WOULDBLOCK;
}

// Connects the net stream unless it is connecting or open; then `next`.
int32_t Connect(TBREKMailProtocolRecord* r, int32_t next)
{
    const tova_handle net = r->fBase.fNetStream;
    if (TNetStream_ConnectionState(net) == TOVA_NETSTREAM_UNCONNECTED) {
        const int32_t connected = TNetStream_Connect(net);
        if (connected != TOVA_E_OK)
            return connected;
    }
    r->fLocal = next;
    return TOVA_PROGRESS_AGAIN;
}

// Waits for the open connection; then `next`.
int32_t WaitConnected(TBREKMailProtocolRecord* r, int32_t next, int32_t* wait)
{
    const tova_handle net = r->fBase.fNetStream;
    if (TNetStream_Status(net) & TOVA_NETSTREAM_STATUS_ERROR)
        return TOVA_PROGRESS_ERROR;
    if (TNetStream_ConnectionState(net) != TOVA_NETSTREAM_OPEN) {
        *wait = TOVA_MAIL_WAIT_EVENT;
        return TOVA_E_IOSLEEP;
    }
    r->fLocal = next;
    return TOVA_PROGRESS_AGAIN;
}

// Starts writing; then `next` with nothing written yet.
int32_t StartWrite(TBREKMailProtocolRecord* r, int32_t next)
{
    const int32_t started = TNetStream_StartWrite(r->fBase.fNetStream);
    if (started != TOVA_E_OK)
        return started;
    r->fLocal = next;
    r->fWritten = 0;
    return TOVA_PROGRESS_AGAIN;
}

int32_t SendStep(TBREKMailProtocolRecord* r, int32_t* wait)
{
    const tova_handle net = r->fBase.fNetStream;
    TFixedString host = r->fBase.fServer.fHostName;
    switch (r->fLocal) {
    case 0: {
        FreeText(&r->fHead);
        // Nothing sets the agent in this kernel: the head carries an empty one.
        TOVA_ASSERT_MSG(r->fAgent, "iTBREKMailProtocol_UserAgent(self)");
        const int32_t made = BREKMailUtil_MakeSendHead(host, r->fAgent, &r->fHead);
        if (made != TOVA_E_OK)
            return made;
        r->fLocal = 1;
        return TOVA_PROGRESS_AGAIN;
    }
    case 1: {
        const TFixedString url = BREKMailUtil_CreateURL(host, TOVA_BREKMAIL_REQUEST_SEND, 0, 0, 0);
        if (!url)
            return TOVA_E_NOMEM;
        const int32_t set = THTTPNetStream_SetURL(net, url);
        TFixedString_Delete(url);
        if (set != TOVA_E_OK)
            return set;
        r->fLocal = 2;
        return TOVA_PROGRESS_AGAIN;
    }
    case 2: return Connect(r, 3);
    case 3: return WaitConnected(r, 5, wait);
    case 5: return StartWrite(r, 4);
    case 4: r->fLocal = 6; return TOVA_PROGRESS_AGAIN;
    case 6: {
        const int32_t written = WriteText(r, r->fHead);
        if (written == TOVA_E_WOULDBLOCK)
            return TOVA_PROGRESS_AGAIN;
        if (written != TOVA_E_OK)
            return written;
        r->fLocal = 7;
        r->fWritten = 0;
        return TOVA_PROGRESS_AGAIN;
    }
    case 7: {
        const int32_t copied = CopyFromSession(r);
        if (copied != TOVA_E_OK)
            return copied;
        r->fLocal = 8;
        return TOVA_PROGRESS_AGAIN;
    }
    case 8:
        if (TNetStream_StartRead(net) != TOVA_E_OK) {
            *wait = TOVA_MAIL_WAIT_EVENT;
            return TOVA_E_IOSLEEP;
        }
        r->fLocal = 9;
        return TOVA_PROGRESS_AGAIN;
    case 9: {
        const int32_t state = TNetStream_ReadState(net);
        if (state == TOVA_NETSTREAM_IDLE || state == TOVA_NETSTREAM_STARTED)
            return TOVA_E_WOULDBLOCK;
        if (!THTTPNetStream_IsHeaderReceived(net))
            return TOVA_E_IOSLEEP;
        const int32_t code = THTTPNetStream_StatusCode(net);
        r->fBase.fResponse.fStatusCode = code;
        if (code == 252) {
            tovaDebugPrintfPeer("Send Mail succeeded!\n");
            return TOVA_E_OK;
        }
        tovaDebugPrintfPeer("return code : %d\n", int(code));
        r->fLocal = 10;
        return TOVA_PROGRESS_AGAIN;
    }
    case 10: {
        const int32_t read = ReadResponseText(r);
        if (read != TOVA_E_OK)
            return read;
        r->fBase.fState = kSendFailed;
        return TOVA_PROGRESS_ERROR;
    }
    default:
        tovaDebugPrintfPeer("ugh!: illegal LocalState %d\n", int(r->fLocal));
        return TOVA_PROGRESS_ERROR;
    }
}

// The codes a receive or fetch knows.
bool Known(int32_t code)
{
    static constexpr int32_t kCodes[] = {200, 251, 255, 260, 261, 301, 302, 491, 492, 493, 553, 554, 562, 566};
    for (const int32_t c : kCodes)
        if (c == code)
            return true;
    return false;
}

int32_t ReceiveStep(TBREKMailProtocolRecord* r, int32_t* wait)
{
    const tova_handle net = r->fBase.fNetStream;
    TFixedString host = r->fBase.fServer.fHostName;
    switch (r->fLocal) {
    case 0: {
        FreeText(&r->fHead);
        const int32_t made =
            BREKMailUtil_MakeReceiveHead(host, r->fMailbox, r->fAttachment, r->fRequest, r->fAgent, &r->fHead);
        if (made != TOVA_E_OK)
            return made;
        r->fRedirects = r->fRedirectLimit = 0;
        r->fLocal = 1;
        return TOVA_PROGRESS_AGAIN;
    }
    case 1: {
        const TFixedString url =
            BREKMailUtil_CreateURL(host, TOVA_BREKMAIL_REQUEST_RECEIVE, r->fMailbox, r->fRequest, r->fAttachment);
        if (!url)
            return TOVA_E_NOMEM;
        const int32_t set = THTTPNetStream_SetURL(net, url);
        TFixedString_Delete(url);
        if (set != TOVA_E_OK)
            return set;
        r->fLocal = 2;
        return TOVA_PROGRESS_AGAIN;
    }
    case 2: {
        FreeText(&r->fCounter);
        const int32_t made = BREKMailUtil_MakeCounterValue(r->fMailbox, r->fFirst, r->fSecond, &r->fCounter);
        if (made != TOVA_E_OK)
            return made;
        r->fLocal = 3;
        return TOVA_PROGRESS_AGAIN;
    }
    case 3: return Connect(r, 4);
    case 4: return WaitConnected(r, 5, wait);
    case 5: return StartWrite(r, 6);
    case 6:
    case 7: {
        const int32_t written = WriteText(r, r->fLocal == 6 ? r->fHead : r->fCounter);
        if (written == TOVA_E_WOULDBLOCK)
            return TOVA_PROGRESS_AGAIN;
        if (written != TOVA_E_OK)
            return written;
        if (r->fLocal == 7) {
            int32_t none = 0;
            THStream_Write(r->fBase.fWriteStream, nullptr, 0, tova_true, &none);
        }
        r->fWritten = 0;
        ++r->fLocal;
        return TOVA_PROGRESS_AGAIN;
    }
    case 8:
        if (TNetStream_StartRead(net) != TOVA_E_OK) {
            *wait = TOVA_MAIL_WAIT_EVENT;
            return TOVA_E_IOSLEEP;
        }
        if (r->fFirst == 0 && r->fSecond == 0)
            return TOVA_E_OK;
        r->fLocal = 9;
        return TOVA_PROGRESS_AGAIN;
    case 9: {
        const int32_t state = TNetStream_ReadState(net);
        if (state == TOVA_NETSTREAM_IDLE || state == TOVA_NETSTREAM_STARTED || !THTTPNetStream_IsHeaderReceived(net))
            return TOVA_E_IOSLEEP;
        const int32_t code = THTTPNetStream_StatusCode(net);
        r->fBase.fResponse.fStatusCode = code;
        if (!Known(code)) {
            tovaDebugPrintfPeer("return code : %d\n", int(code));
            r->fLocal = 10;
            return TOVA_PROGRESS_AGAIN;
        }
        tovaDebugPrintfPeer("OK. %d received\n", int(code));
        if (code == 200 || code == 260) {
            r->fLocal = 14;
        } else if (code == 261) {
            r->fLocal = 10;
        } else if (code == 301 || code == 302) {
            r->fBase.fState = kReceiveFailed;
            return TOVA_PROGRESS_ERROR;
        } else if (code == 554 && (r->fMailbox == 3 || r->fMailbox == 4)) {
            r->fLocal = TMailLock<THTTPNetStreamRecord>(net)->fBodyLength > 0 ? 14 : 11;
        } else {
            r->fLocal = 11;
        }
        return TOVA_PROGRESS_AGAIN;
    }
    case 10: {
        const int32_t skipped = SkipHead(r);
        if (skipped != TOVA_E_OK)
            return skipped;
        r->fLocal = 11;
        return TOVA_PROGRESS_AGAIN;
    }
    case 11: {
        const int32_t read = ReadResponseText(r);
        if (read != TOVA_E_OK)
            return read;
        r->fBase.fState = kReceiveFailed;
        return TOVA_PROGRESS_ERROR;
    }
    case 14: {
        const int32_t copied = CopyToSession(r);
        if (copied != TOVA_E_OK)
            return copied;
        tovaDebugPrintfPeer("you got a mail.\n");
        return TOVA_E_OK;
    }
    default:
        tovaDebugPrintfPeer("ugh!: illegal LocalState %d\n", int(r->fLocal));
        return TOVA_PROGRESS_ERROR;
    }
}

int32_t FetchStep(TBREKMailProtocolRecord* r, int32_t* wait)
{
    const tova_handle net = r->fBase.fNetStream;
    switch (r->fLocal) {
    case 0: {
        const int32_t sent = THTTPNetStream_SendRequest(net);
        if (sent == TOVA_E_IOSLEEP) {
            *wait = TOVA_MAIL_WAIT_EVENT;
            return sent;
        }
        if (sent == TOVA_E_WOULDBLOCK)
            return sent;
        if (sent != TOVA_E_OK)
            return TOVA_PROGRESS_ERROR;
        r->fLocal = 1;
        return TOVA_PROGRESS_AGAIN;
    }
    case 1:
        THTTPNetStream_StartReceiveOnly(net);
        r->fLocal = 2;
        return TOVA_PROGRESS_AGAIN;
    case 2: {
        const int32_t state = TNetStream_ReadState(net);
        if (state == TOVA_NETSTREAM_IDLE || state == TOVA_NETSTREAM_STARTED || !THTTPNetStream_IsHeaderReceived(net))
            return TOVA_E_IOSLEEP;
        const int32_t code = THTTPNetStream_StatusCode(net);
        r->fBase.fResponse.fStatusCode = code;
        tovaDebugPrintfPeer(Known(code) ? "OK. %d received\n" : "return code : %d\n", int(code));
        if (code == 200 || code == 260 || code == 261) {
            r->fLocal = 4;
        } else if (code == 251 || code == 255 || code == 553 || code == 554 || code == 562 || code == 566) {
            r->fBase.fState = kReceiveFailed;
            return TOVA_PROGRESS_ERROR;
        } else if (code == 301 || code == 302) {
            if (r->fRedirects >= r->fRedirectLimit) {
                r->fBase.fState = kReceiveFailed;
                return TOVA_PROGRESS_ERROR;
            }
            ++r->fRedirects;
            r->fLocal = 6;
        } else {
            r->fLocal = 3;
        }
        return TOVA_PROGRESS_AGAIN;
    }
    case 3: {
        const int32_t read = ReadResponseText(r);
        if (read != TOVA_E_OK)
            return read;
        r->fBase.fState = kReceiveFailed;
        return TOVA_PROGRESS_ERROR;
    }
    case 4: {
        const int32_t skipped = SkipHead(r);
        if (skipped != TOVA_E_OK)
            return skipped;
        r->fLocal = 5;
        return TOVA_PROGRESS_AGAIN;
    }
    case 5: return CopyToSession(r);
    case 6: {
        if (!r->fRedirect) {
            r->fBase.fState = kReceiveFailed;
            return TOVA_PROGRESS_ERROR;
        }
        char location[1024];
        int32_t length = int32_t(sizeof location);
        if (!THTTPNetStream_GetHeader(net, "Location", location, &length))
            return TOVA_E_WOULDBLOCK;
        // An address longer than the room is cut: the gateway's are short.
        const TFixedString to = FixedString_NewSS(location, length < int32_t(sizeof location) ? length : 1024);
        if (!to)
            return TOVA_E_NOMEM;
        r->fLocal = 7;
        r->fRedirect(r->fRedirectData, r->fFetch, to);
        TFixedString_Delete(to);
        return TOVA_PROGRESS_AGAIN;
    }
    case 7: return TOVA_PROGRESS_AGAIN;
    default:
        tovaDebugPrintfPeer("ugh!: illegal LocalState %d\n", int(r->fLocal));
        return TOVA_PROGRESS_ERROR;
    }
}

// The fetch's clean-up: 0 once the net stream is idle again.
int32_t FetchCleanupStep(TBREKMailProtocolRecord* r)
{
    const tova_handle net = r->fBase.fNetStream;
    if (r->fLocal == 0)
        return TOVA_E_OK;
    if (r->fLocal == 1) {
        if (TNetStream_EndRead(net) == TOVA_E_OK)
            r->fLocal = 0;
    } else {
        TNetStream_Disconnect(net);
        if (TNetStream_ConnectionState(net) == TOVA_NETSTREAM_UNCONNECTED)
            r->fLocal = 1;
    }
    return TOVA_PROGRESS_AGAIN;
}

// The clean-up after a send or a receive: 0 once it is finished.
int32_t CleanupStep(TBREKMailProtocolRecord* r, bool send, int32_t* wait)
{
    const tova_handle net = r->fBase.fNetStream;
    const int32_t l = r->fLocal;
    if (send ? (l >= 6 && l <= 10) : (l >= 9 && l <= 14)) {
        TNetStream_Disconnect(net);
        r->fLocal = send ? 5 : 8;
    } else if (!send && l == 8) {
        if (TNetStream_EndRead(net) != TOVA_E_OK) {
            *wait = TOVA_MAIL_WAIT_EVENT;
            return TOVA_PROGRESS_AGAIN;
        }
        r->fLocal = 7;
    } else if (send ? l == 5 : (l >= 5 && l <= 7)) {
        if (TNetStream_EndWrite(net) != TOVA_E_OK) {
            *wait = TOVA_MAIL_WAIT_EVENT;
            return TOVA_PROGRESS_AGAIN;
        }
        r->fLocal = 4;
    } else if (send && l == 4) {
        r->fLocal = 3;
    } else {
        FreeText(&r->fHead);
        if (!send)
            FreeText(&r->fCounter);
        return TOVA_E_OK;
    }
    return TOVA_PROGRESS_AGAIN;
}

// A step's answer: the next state on 0, the wait on -3.
int32_t Settle(TBREKMailProtocolRecord* r, int32_t result, int32_t done, int32_t* wait)
{
    if (result == TOVA_E_OK) {
        r->fBase.fState = done;
        return TOVA_PROGRESS_AGAIN;
    }
    if (result == TOVA_E_IOSLEEP)
        *wait = TOVA_MAIL_WAIT_EVENT;
    if (result == TOVA_PROGRESS_ERROR && !(r->fBase.fState & TOVA_PROTOCOL_FAILED))
        r->fBase.fState = (r->fBase.fState & 0xFF00) == 0x100 ? kSendFailed : kReceiveFailed;
    return result;
}

int32_t Progress(TProtocol protocol, int32_t* wait)
{
    Lock r(protocol);
    *wait = 0;
    switch (r->fBase.fState) {
    case 0:
    case 260:
    case 320:
    case 516:
    case 576: return TOVA_PROGRESS_IDLE;
    case 257:
        TOVA_ASSERT_MSG(r->fBase.fNetStream, "iTMailProtocol_NetStream(iself)");
        TOVA_ASSERT_MSG(r->fBase.fWriteStream, "iTMailProtocol_WriteStream(iself)");
        TOVA_ASSERT_MSG(r->fBase.fReadStream, "iTMailProtocol_ReadStream(iself)");
        TOVA_ASSERT_MSG(r->fBase.fStream, "stream");
        TOVA_ASSERT_MSG(r->fBase.fServer.fHostName, "TMailServer_HostName(iTMailProtocol_Server(iself))");
        [[fallthrough]];
    case 513:
        FreeText(&r->fHead);
        r->fBase.fState += 1;
        r->fLocal = 0;
        return TOVA_PROGRESS_AGAIN;
    case 258: return Settle(r.get(), SendStep(r.get(), wait), 260, wait);
    case 514: return Settle(r.get(), ReceiveStep(r.get(), wait), 516, wait);
    case 272:
    case 528: r->fBase.fState += 16; return TOVA_PROGRESS_AGAIN;
    case 288: {
        const int32_t result = CleanupStep(r.get(), true, wait);
        if (result != TOVA_E_OK)
            return result;
        r->fBase.fState = 320;
        return TOVA_PROGRESS_IDLE;
    }
    case 544: {
        const int32_t result = CleanupStep(r.get(), false, wait);
        if (result != TOVA_E_OK)
            return result;
        r->fBase.fState = 576;
        return TOVA_PROGRESS_IDLE;
    }
    case 4097:
        r->fBase.fState = 4098;
        r->fLocal = 0;
        return TOVA_PROGRESS_AGAIN;
    case 4098: return Settle(r.get(), FetchStep(r.get(), wait), 4100, wait);
    case 4100:
    case 4112: r->fBase.fState = 4128; return TOVA_PROGRESS_AGAIN;
    case 4128:
        if (FetchCleanupStep(r.get()) != TOVA_E_OK)
            return TOVA_PROGRESS_AGAIN;
        r->fBase.fState = 4160;
        return TOVA_E_OK;
    case 4160: return TOVA_E_OK;
    case 16781312: return TOVA_PROGRESS_IDLE;
    case kSendFailed: return TOVA_PROGRESS_ERROR;
    case kReceiveFailed: return TOVA_PROGRESS_ERROR;
    default:
        tovaDebugPrintfPeer("iTBREKMailProtocol_Progress:illegal state %d\n", int(r->fBase.fState));
        return TOVA_E_GENERIC;
    }
}

constexpr TProtocolClass kClass = {nullptr,
                                   {int32_t(sizeof(TBREKMailProtocolRecord)), Init, Finalize, Reset, Progress},
                                   nullptr};

}  // namespace

const TProtocolClass* TBREKMailProtocol_Class() { return &kClass; }

int32_t TBREKMailProtocol_SetKinds(TProtocol protocol, int32_t attachment, int32_t request)
{
    Lock r(protocol);
    if (attachment < 0 || attachment > 3 || request < 0 || request > 2)
        return TOVA_E_INVAL;
    if (r->fBase.fState != 0)
        return TOVA_MAIL_E_BUSY;
    r->fAttachment = attachment;
    r->fRequest = request;
    return TOVA_E_OK;
}

int32_t TBREKMailProtocol_Fetch(TProtocol protocol, TFixedString address)
{
    Lock r(protocol);
    const int32_t state = r->fBase.fState;
    // A fetch ends by itself once driven on: the next image's fetch follows it.
    const bool fetch_ended = (state & 0xFFFF) == 4160;
    if (state != 0 && !(state & TOVA_PROTOCOL_DONE) && !fetch_ended)
        return TOVA_MAIL_E_BUSY;
    const tova_handle net = r->fBase.fNetStream;
    if (!net)
        return TOVA_E_GENERIC;
    const TFixedString kept = FixedString_NewFS(address);
    if (r->fFetch)
        TFixedString_Delete(r->fFetch);
    r->fFetch = kept;
    const int32_t made =
        THTTPNetStream_CreateRequest(net, TOVA_HTTP_METHOD_GET, kept, nullptr, tova_handle_nil, 2, 1, 0, 0);
    if (made != TOVA_E_OK)
        return made;
    r->fRedirectLimit = 3;
    r->fRedirects = 0;
    r->fBase.fState = (state & ~0xFFFF) | 4097;
    return TOVA_E_OK;
}

void TBREKMailProtocol_SetRedirectProc(TProtocol protocol, TBREKMailRedirectProc proc, void* data)
{
    Lock r(protocol);
    r->fRedirect = proc;
    r->fRedirectData = data;
}

int32_t TBREKMailProtocol_Mailbox(TProtocol protocol) { return Lock(protocol)->fMailbox; }

int32_t TBREKMailProtocol_SetCounters(TProtocol protocol, int32_t first, int32_t second)
{
    Lock r(protocol);
    if (first < 0 || second < TOVA_BREKMAIL_COUNTER_EOF)
        return TOVA_E_INVAL;
    if (first == 0 && second == 0) {
        r->fBase.fState = (r->fBase.fState & ~TOVA_PROTOCOL_PHASE) | TOVA_PROTOCOL_DONE;
        return TOVA_E_OK;
    }
    r->fFirst = first;
    r->fSecond = second;
    return TOVA_E_OK;
}

}  // namespace tova2
