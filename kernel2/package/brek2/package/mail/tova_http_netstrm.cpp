// The HTTP net stream over the network's HTTP stream.
#include "package/brek2/package/mail/tova_http_netstrm.h"

#include "tova/libinet/http/tova_http_stream.h"

namespace tova2 {

namespace {

using http::THTTPStream;

THTTPNetStreamRecord* HTTP(TNetStreamRecord* r) { return reinterpret_cast<THTTPNetStreamRecord*>(r); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// The offset of `what` in the bytes, ASCII case ignored; -1 when absent.
int32_t Find(const char* bytes, int32_t length, const char* what, int32_t n, bool fold)
{
    for (int32_t i = 0; i + n <= length; ++i) {
        int32_t k = 0;
        while (k < n && (fold ? Lower(bytes[i + k]) == Lower(what[k]) : bytes[i + k] == what[k]))
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void Record(TNetStreamRecord* r, int32_t error)
{
    r->fError = error;
    r->fStatus |= TOVA_NETSTREAM_STATUS_ERROR;
}

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

tova_bool Initialize(TNetStreamRecord* r)
{
    THTTPNetStreamRecord* h = HTTP(r);
    h->fVersion = TOVA_HTTP_VERSION_1_1;
    h->fMethod = TOVA_HTTP_METHOD_GET;
    return tova_true;
}

void Disconnect(TNetStreamRecord* r)
{
    THTTPNetStreamRecord* h = HTTP(r);
    if (h->fHTTP) {
        http::THTTPStream_Close(h->fHTTP);
        http::THTTPStream_Delete(h->fHTTP);
        h->fHTTP = nullptr;
    }
    r->fConnectionState = TOVA_NETSTREAM_UNCONNECTED;
}

void Finalize(TNetStreamRecord* r)
{
    THTTPNetStreamRecord* h = HTTP(r);
    Disconnect(r);
    if (h->fURL)
        TFixedString_Delete(h->fURL);
    h->fURL = tova_handle_nil;
}

int32_t Connect(TNetStreamRecord* r)
{
    THTTPNetStreamRecord* h = HTTP(r);
    if (h->fHTTP) {
        http::THTTPStream_Close(h->fHTTP);
    } else {
        if (!r->fClass->fHTTPClass) {
            tovaDebugPrintfPeer("iTHTTPNetStream_Connect : unknown any HTTPStreamClass...\n");
            return TOVA_E_GENERIC;
        }
        h->fHTTP = http::HTTPStream_New(r->fClass->fHTTPClass);
        if (!h->fHTTP) {
            tovaDebugPrintfPeer("iTHTTPNetStream_Connect : memory error\n");
            return TOVA_E_NOMEM;
        }
    }
    r->fConnectionState = TOVA_NETSTREAM_OPEN;
    return TOVA_E_OK;
}

int32_t EndHook(TNetStreamRecord*) { return TOVA_E_OK; }

// The method the head's request line names; GET for another.
int32_t HeadMethod(const char* head, int32_t length)
{
    return length >= 5 && __builtin_memcmp(head, "POST ", 5) == 0 ? TOVA_HTTP_METHOD_POST : TOVA_HTTP_METHOD_GET;
}

// Local write state 3: the HTTP request made and its head replaced by the
// protocol's.
int32_t CreateFromHead(TNetStreamRecord* r, const char* span, int32_t length, int32_t* wait)
{
    THTTPNetStreamRecord* h = HTTP(r);
    const int32_t blank = Find(span, length, "\r\n\r\n", 4, false);
    const int32_t head = blank + 2;
    h->fMethod = HeadMethod(span, head);
    const int32_t made = http::THTTPStream_CreateRequest(h->fHTTP, h->fMethod, h->fURL, nullptr, tova_handle_nil,
                                                         h->fVersion, h->fOptions[0] != 0, h->fOptions[1] != 0,
                                                         uint32_t(h->fOptions[2]));
    if (made != TOVA_E_OK) {
        *wait = TOVA_MAIL_WAIT_EVENT;
        return made;
    }
    http::THTTPText_Free(&h->fHTTP->fRequest);
    if (!http::THTTPText_Append(&h->fHTTP->fRequest, span, head))
        return TOVA_E_NOMEM;
    if (h->fBodyLength > 0 &&
        http::THTTPStream_SetPostDataSS(h->fHTTP, 0, nullptr, h->fBodyLength) != TOVA_E_OK)
        return TOVA_E_NOMEM;
    h->fBodyCount = 0;
    h->fLocalWrite = 4;
    *wait = 0;
    return TOVA_E_WOULDBLOCK;
}

int32_t Send(TNetStreamRecord* r, const char* span, int32_t length, int32_t* wait)
{
    THTTPNetStreamRecord* h = HTTP(r);
    int32_t result = 0;
    if (h->fBodyLength <= 0) {
        result = http::THTTPStream_SendRequest(h->fHTTP, wait);
    } else {
        int32_t accepted = 0;
        result = http::THTTPStream_SendRequestWithPostData(h->fHTTP, span, Min(length, h->fBodyLength - h->fBodyCount),
                                                           &accepted, wait);
        // A call that only wrote the head took no body bytes (-1).
        if (accepted > 0) {
            int32_t consumed = 0;
            THStream_Read(r->fWriteStream, nullptr, accepted, &consumed);
            h->fBodyCount += accepted;
        }
    }
    if (result == TOVA_E_IOSLEEP) {
        tovaDebugPrintfPeer("iosleep\n");
        *wait = TOVA_MAIL_WAIT_EVENT;
        return result;
    }
    if (result == TOVA_E_WOULDBLOCK) {
        tovaDebugPrintfPeer("would block\n");
        return result;
    }
    if (result != TOVA_E_OK) {
        tovaDebugPrintfPeer("other errors. 0x%08x\n", unsigned(result));
        Record(r, result);
        *wait = TOVA_MAIL_WAIT_EVENT;
        return TOVA_PROGRESS_ERROR;
    }
    *wait = 0;
    if (h->fBodyCount < h->fBodyLength) {
        tovaDebugPrintfPeer("The server responds too early???\n");
        Record(r, TOVA_E_GENERIC);
        return TOVA_PROGRESS_ERROR;
    }
    if (http::THTTPStream_GetState(h->fHTTP) > TOVA_HTTP_STREAM_ST_REQ_SENDING) {
        tovaDebugPrintfPeer("post message Done!!\n");
        r->fWriteState = TOVA_NETSTREAM_DONE;
    }
    return TOVA_E_OK;
}

int32_t WriteProgress(TNetStreamRecord* r, int32_t* wait)
{
    THTTPNetStreamRecord* h = HTTP(r);
    if (r->fWriteState == TOVA_NETSTREAM_STARTED) {
        r->fWriteState = TOVA_NETSTREAM_RUNNING;
        h->fLocalWrite = 1;
    } else if (r->fWriteState != TOVA_NETSTREAM_RUNNING) {
        *wait = TOVA_MAIL_WAIT_EVENT;
        return TOVA_PROGRESS_IDLE;
    }
    void* locked = nullptr;
    int32_t length = 0;
    tova_bool final = tova_false;
    if (THStream_LockReadBuf(r->fWriteStream, &locked, &length, &final) != THSTREAM_OK || !locked)
        length = 0;
    const char* span = static_cast<const char*>(locked);
    int32_t result = TOVA_PROGRESS_AGAIN;
    switch (h->fLocalWrite) {
    case 1:
        *wait = 0;
        if (Find(span, length, "\r\n\r\n", 4, false) >= 0) {
            h->fLocalWrite = 2;
            result = TOVA_PROGRESS_AGAIN;
        } else {
            result = TOVA_E_WOULDBLOCK;
        }
        break;
    case 2: {
        // Only the head's line counts: body bytes never announce a length.
        const int32_t head = Find(span, length, "\r\n\r\n", 4, false) + 2;
        const int32_t at = Find(span, head, "Content-Length: ", 16, true);
        int32_t value = 0;
        if (at >= 0) {
            int32_t i = at + 16;
            while (i < head && span[i] >= '0' && span[i] <= '9' && value < 100000000)
                value = value * 10 + (span[i++] - '0');
        }
        h->fBodyLength = value;
        h->fBodyLengthCopy = value;
        h->fLocalWrite = 3;
        *wait = 0;
        result = TOVA_E_WOULDBLOCK;
        break;
    }
    case 3: {
        result = CreateFromHead(r, span, length, wait);
        if (result == TOVA_E_WOULDBLOCK) {
            const int32_t consume = Find(span, length, "\r\n\r\n", 4, false) + 4;
            THStream_UnlockReadBuf(r->fWriteStream);
            int32_t consumed = 0;
            THStream_Read(r->fWriteStream, nullptr, consume, &consumed);
            return result;
        }
        break;
    }
    case 4: result = Send(r, span, length, wait); break;
    default:
        tovaDebugPrintfPeer("THTTPNetStream_WriteProgress : Unexpected local write state!! %d\n",
                            int(h->fLocalWrite));
        result = TOVA_PROGRESS_AGAIN;
        break;
    }
    if (locked)
        THStream_UnlockReadBuf(r->fWriteStream);
    return result;
}

// The received head bytes not delivered yet, as many as the read stream takes.
void DeliverHead(TNetStreamRecord* r)
{
    THTTPNetStreamRecord* h = HTTP(r);
    const int32_t total = http::THTTPStream_GetResponseHeaderLength(h->fHTTP);
    const char* text = http::THTTPStream_GetResponseHeader(h->fHTTP);
    if (!text || h->fHeadDelivered >= total)
        return;
    int32_t written = 0;
    THStream_Write(r->fReadStream, text + h->fHeadDelivered, total - h->fHeadDelivered, tova_false, &written);
    h->fHeadDelivered += written;
}

int32_t ReadProgress(TNetStreamRecord* r, int32_t* wait)
{
    THTTPNetStreamRecord* h = HTTP(r);
    if (r->fReadState == TOVA_NETSTREAM_STARTED) {
        r->fReadState = TOVA_NETSTREAM_RUNNING;
        h->fLocalRead = 1;
        *wait = 0;
        return TOVA_E_WOULDBLOCK;
    }
    if (r->fReadState != TOVA_NETSTREAM_RUNNING) {
        r->fStatus |= TOVA_NETSTREAM_STATUS_ERROR;
        return TOVA_E_GENERIC;
    }
    if (h->fLocalRead == 1) {
        h->fHeadDelivered = 0;
        h->fBodyCount = 0;
        h->fLocalRead = 2;
    }
    void* room = nullptr;
    int32_t free = 0;
    tova_bool final = tova_false;
    if (h->fLocalRead == 3) {
        if (THStream_LockWriteBuf(r->fReadStream, &room, &free, &final) == THSTREAM_OK && room)
            THStream_UnlockWriteBuf(r->fReadStream, room, 0, tova_false);
        if (free > 1)
            h->fLocalRead = 4;
        *wait = 0;
        return TOVA_E_WOULDBLOCK;
    }
    if (h->fLocalRead != 2 && h->fLocalRead != 4) {
        tovaDebugPrintfPeer("unknown LocalReadState : %d\n", int(h->fLocalRead));
        return TOVA_PROGRESS_AGAIN;
    }
    const bool body = h->fLocalRead == 4;
    int32_t result = TOVA_E_OK;
    if (http::THTTPStream_GetState(h->fHTTP) <= TOVA_HTTP_STREAM_ST_REQ_SENT)
        result = http::THTTPStream_SendRequest(h->fHTTP, wait);
    int32_t received = 0;
    if (result == TOVA_E_OK) {
        if (body && THStream_LockWriteBuf(r->fReadStream, &room, &free, &final) == THSTREAM_OK && room) {
            result = http::THTTPStream_ReceiveResponse(h->fHTTP, room, free, &received, wait);
            THStream_UnlockWriteBuf(r->fReadStream, room, received, tova_false);
            // The memory stream commits what was put into its buffer by a seek.
            int32_t position = 0;
            if (received > 0)
                THStream_WriteSeek(r->fReadStream, received, THSTREAM_SEEK_CUR, &position);
            h->fBodyCount += received;
        } else {
            result = http::THTTPStream_ReceiveResponse(h->fHTTP, nullptr, 0, &received, wait);
        }
    }
    if (result == TOVA_E_NOMEM || result == TOVA_E_IOSLEEP)
        return result;
    if (result == TOVA_E_WOULDBLOCK) {
        *wait = 0;
    } else if (result != TOVA_E_OK) {
        Record(r, result);
        return TOVA_PROGRESS_ERROR;
    }
    if (!body) {
        DeliverHead(r);
        if (h->fHeadDelivered >= http::THTTPStream_GetResponseHeaderLength(h->fHTTP) &&
            http::THTTPStream_IsHeaderReceived(h->fHTTP)) {
            h->fHeadDelivered = 0;
            h->fBodyCount = 0;
            h->fLocalRead = 3;
            h->fBodyLength = http::THTTPStream_GetContentLength(h->fHTTP);
        } else if (http::THTTPStream_GetState(h->fHTTP) == TOVA_HTTP_STREAM_ST_OBSOLETE) {
            tovaDebugPrintfPeer("ugh!: Strange HTTP...\n");
            Record(r, TOVA_E_GENERIC);
            return TOVA_PROGRESS_ERROR;
        }
    }
    if (result == TOVA_E_OK) {
        int32_t none = 0;
        THStream_Write(r->fReadStream, nullptr, 0, tova_true, &none);
        if (body)
            r->fReadState = TOVA_NETSTREAM_DONE;
    }
    return result;
}

int32_t Progress(TNetStreamRecord* r, int32_t* out_wait)
{
    THTTPNetStreamRecord* h = HTTP(r);
    *out_wait = TOVA_MAIL_WAIT_EVENT;
    if (!h->fHTTP)
        return TOVA_PROGRESS_IDLE;
    *out_wait = http::HTTPStream_KeepAliveTimeout(r->fClass->fHTTPClass);
    if (r->fConnectionState == TOVA_NETSTREAM_UNCONNECTED)
        return TOVA_PROGRESS_IDLE;
    if (r->fConnectionState == TOVA_NETSTREAM_CONNECTING)
        return TOVA_E_IOSLEEP;
    if (r->fConnectionState != TOVA_NETSTREAM_OPEN)
        return TOVA_E_GENERIC;
    const auto running = [](int32_t state) {
        return state == TOVA_NETSTREAM_STARTED || state == TOVA_NETSTREAM_RUNNING || state > TOVA_NETSTREAM_FAILED;
    };
    int32_t (*step)(TNetStreamRecord*, int32_t*) = nullptr;
    if (running(r->fWriteState))
        step = WriteProgress;
    else if (r->fWriteState == TOVA_NETSTREAM_DONE && running(r->fReadState))
        step = ReadProgress;
    if (!step)
        return TOVA_E_GENERIC;
    int32_t wait = TOVA_MAIL_WAIT_EVENT;
    int32_t result = step(r, &wait);
    *out_wait = Min(*out_wait, wait);
    if (result == TOVA_E_WOULDBLOCK || result == TOVA_E_OK)
        result = TOVA_PROGRESS_AGAIN;
    return result;
}

}  // namespace

void THTTPNetStream_InitClass(TNetStreamClass* cls, http::HTTPStream* http_class)
{
    *cls = TNetStreamClass{int32_t(sizeof(THTTPNetStreamRecord)),
                           Initialize,
                           Finalize,
                           Finalize,
                           Connect,
                           Disconnect,
                           EndHook,
                           EndHook,
                           Progress,
                           http_class};
}

void THTTPNetStream_SetRequestSettings(TNetStream stream, int32_t version, int32_t option1, int32_t option2,
                                       tova_bool deliver_header)
{
    TNetStreamLock r(stream);
    THTTPNetStreamRecord* h = HTTP(r.get());
    h->fVersion = version;
    h->fOptions[0] = option1;
    h->fOptions[1] = option2;
    h->fDeliverHeader = deliver_header;
}

int32_t THTTPNetStream_SetURL(TNetStream stream, TURLString url)
{
    if (!TNetStream_SetURL(stream))
        return TOVA_MAIL_E_BUSY;
    TNetStreamLock r(stream);
    THTTPNetStreamRecord* h = HTTP(r.get());
    const TURLString kept = url ? FixedString_NewFS(url) : tova_handle_nil;
    if (h->fURL)
        TFixedString_Delete(h->fURL);
    h->fURL = kept;
    return TOVA_E_OK;
}

TURLString THTTPNetStream_URL(TNetStream stream) { return HTTP(TNetStreamLock(stream).get())->fURL; }

int32_t THTTPNetStream_StatusCode(TNetStream stream)
{
    THTTPStream* s = HTTP(TNetStreamLock(stream).get())->fHTTP;
    return s ? http::THTTPStream_GetStatusCode(s) : -1;
}

tova_bool THTTPNetStream_IsHeaderReceived(TNetStream stream)
{
    THTTPStream* s = HTTP(TNetStreamLock(stream).get())->fHTTP;
    return s ? http::THTTPStream_IsHeaderReceived(s) : tova_false;
}

tova_bool THTTPNetStream_GetHeader(TNetStream stream, const char* name, char* buffer, int32_t* inout_length)
{
    THTTPStream* s = HTTP(TNetStreamLock(stream).get())->fHTTP;
    const char* head = s ? http::THTTPStream_GetResponseHeader(s) : nullptr;
    if (!head || !name)
        return tova_false;
    const int32_t length = http::THTTPStream_GetResponseHeaderLength(s);
    int32_t n = 0;
    while (name[n])
        ++n;
    for (int32_t from = 0; from < length;) {
        const int32_t at = Find(head + from, length - from, name, n, true);
        if (at < 0)
            return tova_false;
        const int32_t start = from + at;
        from = start + 1;
        if (start == 0 || head[start - 1] != '\n')
            continue;
        int32_t begin = start + n + 2;
        int32_t end = begin;
        while (end < length && head[end] != '\r' && head[end] != '\n')
            ++end;
        if (begin > end)
            begin = end;
        while (begin < end && Space(head[begin]))
            ++begin;
        while (end > begin && Space(head[end - 1]))
            --end;
        const int32_t value = end - begin;
        if (buffer && inout_length)
            __builtin_memcpy(buffer, head + begin, size_t(Min(value, *inout_length)));
        if (inout_length)
            *inout_length = value;
        return tova_true;
    }
    return tova_false;
}

int32_t THTTPNetStream_CreateRequest(TNetStream stream, int32_t method, TURLString url, const char* extra,
                                     TURLString referer, int32_t version, int32_t option1, int32_t option2,
                                     int32_t option3)
{
    TNetStreamLock r(stream);
    THTTPNetStreamRecord* h = HTTP(r.get());
    if (!h->fHTTP) {
        const int32_t connected = Connect(r.get());
        if (connected != TOVA_E_OK)
            return connected;
    }
    return http::THTTPStream_CreateRequest(h->fHTTP, method, url, extra, referer, version, option1 != 0, option2 != 0,
                                           uint32_t(option3));
}

int32_t THTTPNetStream_SendRequest(TNetStream stream)
{
    TNetStreamLock r(stream);
    THTTPNetStreamRecord* h = HTTP(r.get());
    if (!h->fHTTP)
        return TOVA_E_GENERIC;
    int32_t wait = 0;
    const int32_t result = http::THTTPStream_SendRequest(h->fHTTP, &wait);
    if (result != TOVA_E_OK && result != TOVA_E_WOULDBLOCK && result != TOVA_E_IOSLEEP)
        Record(r.get(), result);
    return result;
}

int32_t THTTPNetStream_StartReceiveOnly(TNetStream stream)
{
    TNetStreamLock r(stream);
    // As a started read does: the end of an earlier response must not end this one.
    if (r->fReadStream)
        THStream_ResetBuffer(r->fReadStream);
    r->fWriteState = TOVA_NETSTREAM_DONE;
    r->fReadState = TOVA_NETSTREAM_STARTED;
    return TOVA_E_OK;
}

}  // namespace tova2
