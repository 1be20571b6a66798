// HTTP net stream: connecting, the write side that turns the protocol's
// request text into an HTTP request, and the read side that copies the answer.
#include "package/brek/package/mail/tova_http_netstrm.h"

#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"

namespace {

using Record = THTTPNetStreamRecord;
using LockedRecord = TovaLocked<Record, tova_handle>;

HTTPStreamClass* HTTPClassOf(const Record* r)
{
    return r->fBase.fClass ? static_cast<HTTPStreamClass*>(r->fBase.fClass->fKindData) : nullptr;
}

void Fail(Record* r, int32_t code)
{
    r->fBase.fError = code;
    r->fBase.fState = (r->fBase.fState & 0xFFFFFFu) | TOVA_NETSTREAM_FAILED;
}

int32_t Find(const uint8_t* bytes, int32_t length, const char* what, int32_t what_length, tova_bool nocase)
{
    for (int32_t i = 0; i + what_length <= length; ++i) {
        const char* at = reinterpret_cast<const char*>(bytes) + i;
        if (nocase ? tova_ss_istreq_ss(at, what_length, what, what_length) : tova_memcmp(at, what, what_length) == 0)
            return i;
    }
    return -1;
}

int32_t ParseLength(const uint8_t* bytes, int32_t length)
{
    static const char kName[] = "Content-Length: ";
    const int32_t at = Find(bytes, length, kName, int32_t(sizeof kName) - 1, tova_true);
    if (at < 0) return 0;
    int32_t i = at + int32_t(sizeof kName) - 1;
    while (i < length && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
    if (i < length && bytes[i] == '+') ++i;
    int32_t value = 0;
    while (i < length && bytes[i] >= '0' && bytes[i] <= '9' && value < 0x7FFFFFFF / 10) value = value * 10 + (bytes[i++] - '0');
    return value;
}

int32_t iTHTTPNetStream_Initialize(TNetStreamRecord* base)
{
    Record* r = reinterpret_cast<Record*>(base);
    r->fContentLength = r->fRequestLength = r->fTransferred = 0;
    r->fURL = tova_handle_nil;
    return 1;
}

void iTHTTPNetStream_Finalize(TNetStreamRecord* base)
{
    Record* r = reinterpret_cast<Record*>(base);
    if (r->fHTTP) THTTPStream_Delete(r->fHTTP);
    r->fHTTP = nullptr;
    if (r->fURL) TFixedString_Delete(r->fURL);
    r->fURL = tova_handle_nil;
    r->fContentLength = r->fRequestLength = r->fTransferred = r->fHeaderPass = 0;
}

int32_t iTHTTPNetStream_Connect(TNetStreamRecord* base)
{
    Record* r = reinterpret_cast<Record*>(base);
    if (r->fHTTP) {
        // A fresh connection for every request: the gateway's answers end theirs.
        THTTPStream_Close(r->fHTTP);
    } else {
        HTTPStreamClass* http = HTTPClassOf(r);
        if (http == nullptr) {
            tovaDebugPrintfPeer("iTHTTPNetStream_Connect : unknown any HTTPStreamClass...\n");
            return TOVA_E_GENERIC;
        }
        r->fHTTP = HTTPStream_New(http);
        if (r->fHTTP == nullptr) {
            tovaDebugPrintfPeer("iTHTTPNetStream_Connect : memory error\n");
            return TOVA_E_NOMEM;
        }
    }
    base->fConnectionState = TOVA_NETSTREAM_CONNECTED;
    return TOVA_E_OK;
}

void iTHTTPNetStream_Close(TNetStreamRecord* base)
{
    Record* r = reinterpret_cast<Record*>(base);
    if (r->fHTTP == nullptr) return;
    THTTPStream_Close(r->fHTTP);
    THTTPStream_Delete(r->fHTTP);
    r->fHTTP = nullptr;
    base->fConnectionState = TOVA_NETSTREAM_UNCONNECTED;
}

int32_t iTHTTPNetStream_EndSide(TNetStreamRecord*) { return TOVA_E_OK; }

int32_t Continuing(int32_t result) { return result == TOVA_E_OK || result == TOVA_E_WOULDBLOCK ? TOVA_MAIL_CONTINUE : result; }

int32_t iTHTTPNetStream_Progress(TNetStreamRecord* base, int32_t* out_wait)
{
    Record* r = reinterpret_cast<Record*>(base);
    *out_wait = TOVA_MAIL_WAIT_FOREVER;
    if (r->fHTTP == nullptr) return TOVA_MAIL_IDLE;
    int32_t wait = HTTPStream_KeepAliveTimeout(r->fHTTP->fClass);
    if (base->fConnectionState == TOVA_NETSTREAM_UNCONNECTED) {
        *out_wait = wait;
        return TOVA_MAIL_IDLE;
    }
    if (base->fConnectionState == TOVA_NETSTREAM_CONNECTING) {
        *out_wait = wait;
        return TOVA_E_IOSLEEP;
    }
    if (base->fConnectionState != TOVA_NETSTREAM_CONNECTED) {
        *out_wait = wait;
        return TOVA_E_GENERIC;
    }
    int32_t result = TOVA_E_GENERIC;
    const int32_t ws = base->fWriteState;
    if (ws != TOVA_NETSTREAM_SIDE_IDLE && ws != TOVA_NETSTREAM_SIDE_DONE && ws != TOVA_NETSTREAM_SIDE_FAILED) {
        int32_t hint = TOVA_MAIL_WAIT_FOREVER;
        result = Continuing(THTTPNetStream_WriteProgress(r, &hint));
        if (hint < wait) wait = hint;
    }
    const int32_t rs = base->fReadState;
    if (base->fWriteState == TOVA_NETSTREAM_SIDE_DONE && rs != TOVA_NETSTREAM_SIDE_IDLE &&
        rs != TOVA_NETSTREAM_SIDE_DONE && rs != TOVA_NETSTREAM_SIDE_FAILED) {
        int32_t hint = TOVA_MAIL_WAIT_FOREVER;
        result = Continuing(THTTPNetStream_ReadProgress(r, &hint));
        if (hint < wait) wait = hint;
    }
    *out_wait = wait;
    return result;
}

constexpr TNetStreamHook kHTTPNetStreamHook = {
    .fInstanceSize = int32_t(sizeof(Record)),
    .fInitialize = iTHTTPNetStream_Initialize,
    .fFinalize = iTHTTPNetStream_Finalize,
    .fReset = iTHTTPNetStream_Finalize,
    .fConnect = iTHTTPNetStream_Connect,
    .fClose = iTHTTPNetStream_Close,
    .fEndWrite = iTHTTPNetStream_EndSide,
    .fEndRead = iTHTTPNetStream_EndSide,
    .fProgress = iTHTTPNetStream_Progress,
};

// The stream's request, whose head becomes the protocol's text unchanged.
int32_t iTHTTPNetStream_PrepareRequest(Record* r, const uint8_t* head, int32_t length)
{
    const int32_t result = THTTPStream_CreateRequest(r->fHTTP, r->fMethod, r->fURL, tova_vhandle_nil, tova_handle_nil,
                                                     r->fVersion, r->fCacheMode, r->fPipelining ? tova_true : tova_false,
                                                     uint32_t(r->fRequestOption));
    if (result != TOVA_E_OK) return result;
    const TString text = String_NewSS(reinterpret_cast<const char*>(head), length);
    if (!text) return TOVA_E_NOMEM;
    HTTPStream_ReleaseTS(&r->fHTTP->fRequest);
    r->fHTTP->fRequest = text;
    return TOVA_E_OK;
}

template <typename T>
int32_t Setting(TNetStream self, T Record::*field, T value)
{
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    if (r->fBase.fState != 0) {
        tovaDebugPrintfPeer("TNetStream_SetURL : i'm busy..\n");
        return TOVA_MAIL_E_BUSY;
    }
    r.get()->*field = value;
    return TOVA_E_OK;
}

}  // namespace

int32_t THTTPNetStreamClass_Initialize(TNetStreamClass* klass)
{
    klass->fHook = &kHTTPNetStreamHook;
    return 1;
}

void THTTPNetStreamClass_Finalize(TNetStreamClass*) {}

int32_t THTTPNetStream_SetURL(TNetStream self, TFixedString url)
{
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    if (r->fBase.fState != 0) {
        tovaDebugPrintfPeer("TNetStream_SetURL : i'm busy..\n");
        return TOVA_MAIL_E_BUSY;
    }
    if (r->fURL) TFixedString_Delete(r->fURL);
    r->fURL = url ? FixedString_NewFS(url) : tova_handle_nil;
    return url && !r->fURL ? TOVA_E_NOMEM : TOVA_E_OK;
}

int32_t THTTPNetStream_SetMethod(TNetStream self, int32_t value) { return Setting(self, &Record::fMethod, value); }
int32_t THTTPNetStream_SetVersion(TNetStream self, int32_t value) { return Setting(self, &Record::fVersion, value); }
int32_t THTTPNetStream_SetCacheMode(TNetStream self, int32_t value) { return Setting(self, &Record::fCacheMode, value); }
int32_t THTTPNetStream_SetPipelining(TNetStream self, int32_t value) { return Setting(self, &Record::fPipelining, value); }
int32_t THTTPNetStream_SetRequestOption(TNetStream self, int32_t value)
{
    return Setting(self, &Record::fRequestOption, value);
}

TFixedString THTTPNetStream_URL(TNetStream self)
{
    LockedRecord r(self);
    return r.get() ? r->fURL : tova_handle_nil;
}

tova_bool THTTPNetStream_IsHeaderReceived(TNetStream self)
{
    LockedRecord r(self);
    return r.get() && r->fHTTP ? THTTPStream_IsHeaderReceived(r->fHTTP) : tova_false;
}

int32_t THTTPNetStream_StatusCode(TNetStream self)
{
    LockedRecord r(self);
    return r.get() && r->fHTTP ? THTTPStream_GetStatusCode(r->fHTTP) : -1;
}

int32_t THTTPNetStream_ContentLength(TNetStream self)
{
    LockedRecord r(self);
    return r.get() ? r->fContentLength : 0;
}

void THTTPNetStream_Transfer(TNetStream self, int32_t* out_done, int32_t* out_request, int32_t* out_response)
{
    LockedRecord r(self);
    if (!r.get()) return;
    *out_done = r->fTransferred;
    *out_request = r->fRequestLength;
    *out_response = r->fContentLength;
}

namespace {

tova_bool CopyValue(const char* value, int32_t length, char* buffer, int32_t* inout_length)
{
    const int32_t n = length < *inout_length ? length : *inout_length;
    if (n > 0) tova_memcpy(buffer, value, n);
    *inout_length = length;
    return tova_true;
}

tova_bool NoValue(char* buffer, int32_t* inout_length)
{
    if (buffer && *inout_length > 0) buffer[0] = 0;
    *inout_length = -1;
    return tova_false;
}

}  // namespace

tova_bool THTTPNetStream_GetHeaderValue(TNetStream self, int32_t header_id, char* buffer, int32_t* inout_length)
{
    LockedRecord r(self);
    int32_t at = 0, length = 0;
    if (!r.get() || !r->fHTTP || !THTTPStream_GetHeaderSSWithOffset(r->fHTTP, header_id, 0, &at, &length))
        return NoValue(buffer, inout_length);
    TovaLocked<const char, TString> header(THTTPStream_GetResponseHeader(r->fHTTP));
    return CopyValue(header.get() + at, length, buffer, inout_length);
}

tova_bool THTTPNetStream_FindHeaderValue(TNetStream self, const char* name, char* buffer, int32_t* inout_length)
{
    LockedRecord r(self);
    if (!r.get() || !r->fHTTP || !THTTPStream_GetResponseHeader(r->fHTTP)) return NoValue(buffer, inout_length);
    TovaLocked<const char, TString> header(THTTPStream_GetResponseHeader(r->fHTTP));
    const char* text = header.get();
    const int32_t total = THTTPStream_GetResponseHeaderLength(r->fHTTP);
    const int32_t name_length = int32_t(tova_strlen(name));
    // Only a name at the start of a line counts, never one inside a value.
    for (int32_t i = 1; i + name_length <= total; ++i) {
        if (text[i - 1] != '\n' || !tova_ss_istreq_ss(text + i, name_length, name, name_length)) continue;
        int32_t start = i + name_length + 2;
        int32_t end = start;
        while (end < total && text[end] != '\r' && text[end] != '\n') ++end;
        while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
        while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
        if (start > end) start = end;
        return CopyValue(text + start, end - start, buffer, inout_length);
    }
    return NoValue(buffer, inout_length);
}

int32_t THTTPNetStream_CreateRequest(TNetStream self, int32_t method, TFixedString url, TString extra_headers,
                                     int32_t version, int32_t cache_mode, int32_t pipelining, int32_t option)
{
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    if (r->fHTTP == nullptr) {
        const int32_t connected = iTHTTPNetStream_Connect(&r->fBase);
        if (connected != TOVA_E_OK) return connected;
    }
    TString extra = extra_headers;
    if (!extra) extra = String_NewSS(nullptr, 0);
    const int32_t code = extra ? THTTPStream_CreateRequest(r->fHTTP, method, url, extra, tova_handle_nil, version,
                                                          cache_mode, pipelining ? tova_true : tova_false,
                                                          uint32_t(option))
                               : TOVA_E_NOMEM;
    if (extra && !extra_headers) tova_std_vhandle_free(extra);
    HTTPFixedText text(url);
    if (code != TOVA_E_OK)
        tovaDebugPrintfPeer("CreateReq %s failed. 0x%08x.\n", text.text(), unsigned(code));
    else
        tovaDebugPrintfPeer("CreateReq %s accepted.\n", text.text());
    return code;
}

int32_t THTTPNetStream_SendRequest(TNetStream self)
{
    LockedRecord r(self);
    if (!r.get() || !r->fHTTP) return TOVA_E_GENERIC;
    const int32_t result = THTTPStream_SendRequest(r->fHTTP, nullptr);
    if (result != TOVA_E_OK && result != TOVA_E_WOULDBLOCK && result != TOVA_E_IOSLEEP) Fail(r.get(), result);
    return result;
}

int32_t THTTPNetStream_SkipWrite(TNetStream self)
{
    LockedRecord r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    r->fBase.fWriteState = TOVA_NETSTREAM_SIDE_DONE;
    r->fBase.fReadState = TOVA_NETSTREAM_SIDE_STARTED;
    return TOVA_E_OK;
}

int32_t THTTPNetStream_WriteProgress(Record* r, int32_t* out_wait)
{
    *out_wait = TOVA_MAIL_WAIT_FOREVER;
    if (r->fBase.fWriteState == TOVA_NETSTREAM_SIDE_STARTED) {
        r->fBase.fWriteState = TOVA_NETSTREAM_SIDE_RUNNING;
        r->fLocalWriteState = THTTPNETSTREAM_WRITE_FIND_HEAD;
    } else if (r->fBase.fWriteState != TOVA_NETSTREAM_SIDE_RUNNING) {
        return TOVA_MAIL_IDLE;
    }
    const THStream out = r->fBase.fWriteStream;
    void* address = nullptr;
    int32_t buffered = 0;
    tova_bool complete = tova_false;
    if (THStream_LockReadBuffer(out, &address, &buffered, &complete) != TOVA_STREAM_E_OK) {
        *out_wait = 0;
        return TOVA_E_WOULDBLOCK;
    }
    auto* bytes = static_cast<const uint8_t*>(address);
    int32_t result = TOVA_MAIL_CONTINUE;
    switch (r->fLocalWriteState) {
    case THTTPNETSTREAM_WRITE_FIND_HEAD:
        *out_wait = 0;
        if (Find(bytes, buffered, "\r\n\r\n", 4, tova_false) < 0) {
            result = TOVA_E_WOULDBLOCK;
        } else {
            r->fLocalWriteState = THTTPNETSTREAM_WRITE_LENGTH;
        }
        break;
    case THTTPNETSTREAM_WRITE_LENGTH:
        r->fContentLength = ParseLength(bytes, buffered);
        r->fRequestLength = r->fContentLength;
        r->fLocalWriteState = THTTPNETSTREAM_WRITE_CREATE;
        *out_wait = 0;
        result = TOVA_E_WOULDBLOCK;
        break;
    case THTTPNETSTREAM_WRITE_CREATE: {
        *out_wait = 0;
        const int32_t blank = Find(bytes, buffered, "\r\n\r\n", 4, tova_false);
        if (blank < 0) {
            result = TOVA_E_WOULDBLOCK;
            break;
        }
        result = iTHTTPNetStream_PrepareRequest(r, bytes, blank + 2);
        THStream_UnlockReadBuffer(out);
        if (result != TOVA_E_OK) {
            *out_wait = TOVA_MAIL_WAIT_FOREVER;
            return result;
        }
        int32_t position = 0;
        THStream_SeekRead(out, blank + 4, 1, &position);
        if (r->fContentLength > 0) {
            const int32_t posted = THTTPStream_SetPostDataSS(r->fHTTP, 2, nullptr, r->fContentLength);
            if (posted == TOVA_E_NOMEM) {
                *out_wait = TOVA_MAIL_WAIT_FOREVER;
                return posted;
            }
        }
        r->fTransferred = 0;
        r->fLocalWriteState = THTTPNETSTREAM_WRITE_SEND;
        return TOVA_E_WOULDBLOCK;
    }
    case THTTPNETSTREAM_WRITE_SEND: {
        int32_t remaining = r->fContentLength - r->fTransferred;
        if (remaining < 0) remaining = 0;
        int32_t hint = TOVA_MAIL_WAIT_FOREVER;
        int32_t code;
        int32_t taken = -1;
        if (r->fContentLength > 0) {
            const int32_t offer = remaining < buffered ? remaining : buffered;
            // The HTTP stream takes an empty offer for the end of the body:
            // wait for the protocol's next bytes instead.
            if (offer == 0 && remaining > 0 && THTTPStream_GetState(r->fHTTP) >= TOVA_HTTP_STREAM_ST_REQ_SENDING) {
                THStream_UnlockReadBuffer(out);
                *out_wait = 0;
                return TOVA_E_WOULDBLOCK;
            }
            code = offer > 0 || THTTPStream_GetState(r->fHTTP) < TOVA_HTTP_STREAM_ST_REQ_SENDING
                       ? THTTPStream_SendRequestWithPostData(r->fHTTP, bytes, offer > 0 ? offer : 0, &taken, &hint)
                       : THTTPStream_SendRequest(r->fHTTP, &hint);
        } else {
            code = THTTPStream_SendRequest(r->fHTTP, &hint);
        }
        THStream_UnlockReadBuffer(out);
        if (taken > 0) {
            int32_t position = 0;
            THStream_SeekRead(out, taken, 1, &position);
            r->fTransferred += taken;
        }
        if (code == TOVA_E_IOSLEEP) {
            tovaDebugPrintfPeer("iosleep\n");
            *out_wait = hint;
            return code;
        }
        if (code == TOVA_E_WOULDBLOCK) {
            tovaDebugPrintfPeer("would block\n");
            *out_wait = 0;
            return code;
        }
        if (code == TOVA_E_OK) {
            remaining = r->fContentLength - r->fTransferred;
            if (remaining > 0) {
                tovaDebugPrintfPeer("The server responds too early???\n");
                Fail(r, -1);
                return TOVA_MAIL_E_FAILED;
            }
            if (THTTPStream_GetState(r->fHTTP) >= TOVA_HTTP_STREAM_ST_REQ_SENT) {
                tovaDebugPrintfPeer("post message Done!!\n");
                r->fBase.fWriteState = TOVA_NETSTREAM_SIDE_DONE;
            }
            *out_wait = 0;
            return TOVA_E_OK;
        }
        tovaDebugPrintfPeer("other errors. 0x%08x\n", unsigned(code));
        Fail(r, code);
        return TOVA_MAIL_E_FAILED;
    }
    default:
        tovaDebugPrintfPeer("THTTPNetStream_WriteProgress : Unexpected local write state!! %d\n", r->fLocalWriteState);
        break;
    }
    THStream_UnlockReadBuffer(out);
    return result;
}

int32_t THTTPNetStream_ReadProgress(Record* r, int32_t* out_wait)
{
    *out_wait = TOVA_MAIL_WAIT_FOREVER;
    if (r->fBase.fReadState == TOVA_NETSTREAM_SIDE_STARTED) {
        r->fBase.fReadState = TOVA_NETSTREAM_SIDE_RUNNING;
        r->fLocalReadState = THTTPNETSTREAM_READ_BEGIN;
        *out_wait = 0;
        return TOVA_E_WOULDBLOCK;
    }
    if (r->fBase.fReadState != TOVA_NETSTREAM_SIDE_RUNNING) {
        r->fBase.fState = (r->fBase.fState & 0xFFFFFFu) | TOVA_NETSTREAM_FAILED;
        return TOVA_E_GENERIC;
    }
    const THStream in = r->fBase.fReadStream;
    void* address = nullptr;
    int32_t room = 0;
    tova_bool complete = tova_false;
    const int32_t locked = THStream_LockWriteBuffer(in, &address, &room, &complete);
    if (locked != TOVA_STREAM_E_OK && locked != TOVA_STREAM_E_PARTIAL) {
        *out_wait = 0;
        return TOVA_E_WOULDBLOCK;
    }
    auto* buffer = static_cast<uint8_t*>(address);
    int32_t written = 0;
    int32_t result = TOVA_MAIL_IDLE;
    if (r->fLocalReadState == THTTPNETSTREAM_READ_BEGIN) {
        r->fTransferred = r->fHeaderOffset = 0;
        r->fLocalReadState = THTTPNETSTREAM_READ_HEADER;
    }
    switch (r->fLocalReadState) {
    case THTTPNETSTREAM_READ_HEADER:
    case THTTPNETSTREAM_READ_BODY: {
        const tova_bool header = r->fLocalReadState == THTTPNETSTREAM_READ_HEADER;
        const tova_bool copying = header && r->fHeaderPass == 0;
        int32_t received = 0;
        int32_t hint = TOVA_MAIL_WAIT_FOREVER;
        int32_t code = TOVA_E_OK;
        if (THTTPStream_GetState(r->fHTTP) < TOVA_HTTP_STREAM_ST_RSP_HEADER_WAITING)
            code = THTTPStream_SendRequest(r->fHTTP, &hint);
        if (code == TOVA_E_OK) {
            // No room is lent while the header is copied, so that no body
            // bytes arrive ahead of it.
            if (copying)
                code = THTTPStream_ReceiveResponse(r->fHTTP, nullptr, 0, &received, &hint);
            else
                code = THTTPStream_ReceiveResponse(r->fHTTP, buffer, room, &received, &hint);
        }
        if (code == TOVA_E_OK || code == TOVA_E_WOULDBLOCK || code == TOVA_E_IOSLEEP) {
            result = code;
            if (code == TOVA_E_WOULDBLOCK) *out_wait = 0;
            else if (code == TOVA_E_IOSLEEP) *out_wait = hint;
            if (header) {
                // The HTTP stream keeps the block to itself, and still unfolds
                // it, until the whole header is in: copy only then.
                const tova_bool whole = THTTPStream_IsHeaderReceived(r->fHTTP);
                const int32_t block = whole ? THTTPStream_GetResponseHeaderLength(r->fHTTP) : 0;
                // The status can be read as soon as the head is whole, and
                // what it means may hang on the body's length: that length
                // cannot wait until a head larger than the stream is copied.
                if (whole) r->fContentLength = THTTPStream_GetContentLength(r->fHTTP);
                int32_t n = block - r->fHeaderOffset;
                if (n > room) n = room;
                if (n > 0 && copying) {
                    TovaLocked<const char, TString> text(THTTPStream_GetResponseHeader(r->fHTTP));
                    tova_memcpy(buffer, text.get() + r->fHeaderOffset, n);
                    written = n;
                }
                if (n > 0) r->fHeaderOffset += n;
                if (whole && r->fHeaderOffset >= block) {
                    r->fHeaderOffset = 0;
                    r->fTransferred = 0;
                    r->fLocalReadState = copying ? THTTPNETSTREAM_READ_ROOM : THTTPNETSTREAM_READ_BODY;
                    // The answer is complete only once its body is read too.
                    if (result == TOVA_E_OK) result = TOVA_E_WOULDBLOCK;
                    *out_wait = 0;
                } else if (THTTPStream_GetState(r->fHTTP) == TOVA_HTTP_STREAM_ST_OBSOLETE) {
                    tovaDebugPrintfPeer("ugh!: Strange HTTP...\n");
                    Fail(r, -1);
                    result = TOVA_MAIL_E_FAILED;
                }
            } else if (received > 0) {
                written = received;
                r->fTransferred += received;
            }
        } else if (code == TOVA_E_NOMEM) {
            result = code;
        } else {
            Fail(r, code);
            result = TOVA_MAIL_E_FAILED;
        }
        break;
    }
    case THTTPNETSTREAM_READ_ROOM:
        if (room >= 2) {
            r->fLocalReadState = THTTPNETSTREAM_READ_BODY;
            result = TOVA_E_WOULDBLOCK;
            *out_wait = 0;
        }
        break;
    default:
        tovaDebugPrintfPeer("unknown LocalReadState : %d\n", r->fLocalReadState);
        break;
    }
    THStream_UnlockWriteBuffer(in, written > 0 ? tova_true : tova_false, 0, written);
    if (written > 0) {
        int32_t position = 0;
        THStream_SeekWrite(in, written, 1, &position);
    }
    if (r->fLocalReadState == THTTPNETSTREAM_READ_BODY && result == TOVA_E_OK) {
        r->fBase.fReadState = TOVA_NETSTREAM_SIDE_DONE;
        int32_t count = 0;
        THStream_Write(in, nullptr, 0, tova_true, &count);
    }
    return result;
}
