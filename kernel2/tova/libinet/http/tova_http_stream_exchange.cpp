// The exchange of an HTTP stream: the send and receive step tables over the
// stream's states, time-outs, automatic restarts, the response header's
// parsing, keep-alive decisions and the raw body (plain or chunked).
#include <cstring>

#include "tova/libinet/http/tova_http_stream.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2::http {

namespace {

// These ids are compared with token->fToken.fID in StepHeaderReceived, so they must agree with the
// numbering of the table behind HTTPHeader_LookupToken. A mismatch would compile and send a header
// to the wrong case.
enum : int32_t {
    kTok_Connection = 1,
    kTok_TransferEncoding = 5,
    kTok_KeepAlive = 9,
    kTok_ProxyConnection = 10,
    kTok_SetCookie = 40,
    kTok_AuthenticationInfo = 41,
    kTok_ProxyAuthenticationInfo = 42,
    kTok_ContentEncoding = 44,
    kTok_ContentLength = 47,
};
// The same tie holds here, with the results of HTTPKeyword_Lookup.
enum : int32_t { kKw_Timeout = 0, kKw_MaxReq = 2, kKw_Close = 5, kKw_KeepAlive = 6, kKw_NextNonce = 21 };

// Reported as the wait when no timer limits it.
constexpr int32_t kNoWait = 0x7FFFFFFF;

using TStep = int32_t (*)(THTTPStream* s);

// The two results that mean "call again" rather than failure. RunSteps goes on to another step on
// TOVA_E_WOULDBLOCK alone, so TOVA_E_IOSLEEP also ends the current run.
bool Waiting(int32_t r) { return r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP; }
// Every byte up to 0x20 counts, so CR, LF, tab and NUL are spaces too. The parameter is unsigned
// so that bytes from 0x80 up do not turn negative and pass as spaces; callers holding char data
// cast first.
bool IsSpace(uint8_t c) { return c <= ' '; }
bool IEqualsCS(const char* a, int32_t n, const char* b)
{
    return n == int32_t(std::strlen(b)) && HTTPText_IEquals(a, b, n);
}

THTTPStreamPool* Pool(THTTPStream* s) { return &s->fClass->fPool; }
// What one read asks for: the room of a connection's buffer.
int32_t ReadSize(THTTPStream* s) { return Pool(s)->fBufSize; }

// The earliest end of a header: CR LF CR LF, CR CR or LF LF; its length, 0 none.
int32_t FindHeaderEnd(const char* p, int32_t n, int32_t from)
{
    // The result is an offset just past the blank line, not the length of the line ending. Callers
    // pass a start a little before the new bytes, because a CR LF CR LF can be split between two
    // reads.
    for (int32_t i = from < 0 ? 0 : from; i + 1 < n; ++i) {
        if ((p[i] == '\n' && p[i + 1] == '\n') || (p[i] == '\r' && p[i + 1] == '\r'))
            return i + 2;
        if (i + 3 < n && p[i] == '\r' && p[i + 1] == '\n' && p[i + 2] == '\r' && p[i + 3] == '\n')
            return i + 4;
    }
    return 0;
}

// "HTTP/1." followed by one or more digits and a white-space byte.
bool StartsWithVersion(const uint8_t* p, int32_t n)
{
    // Nine bytes is the shortest match: the seven of "HTTP/1.", one digit and one space. Digits
    // that run to the end of the data do not match, since the closing space has not been seen.
    if (n < 9 || std::memcmp(p, "HTTP/1.", 7) != 0)
        return false;
    int32_t i = 7;
    while (i < n && p[i] >= '0' && p[i] <= '9')
        ++i;
    return i > 7 && i < n && IsSpace(p[i]);
}

// Forgets the previous response, including its decoder, so that the next header starts from empty
// text. Resetting fHeaderPasses makes StepHeaderReceiving look at already buffered bytes first.
// The flags, fContentLength and fReceived are left alone; StepContinue resets those itself.
void ClearResponseFields(THTTPStream* s)
{
    THTTPText_Free(&s->fHeader);
    s->fRspVersion = -1;
    s->fStatus = -1;
    s->fStatusLineOffset = s->fReasonOffset = s->fReasonLength = -1;
    s->fLinesOffset = s->fLinesLength = s->fHeaderEnd = -1;
    s->fHeaderPasses = 0;
    if (s->fDecoder)
        HTTPDecoder_Delete(s->fDecoder);
    s->fDecoder = nullptr;
}

// The server closed: -190 for a secure connection closed by close_notify, else -194.
int32_t ClosedCode(THTTPStream* s)
{
    return s->fScheme == TOVA_HTTP_SCHEME_HTTPS && THTTPStreamPool_IsClosedBySSLAlert(Pool(s), s->fPoolDesc)
               ? TOVA_HTTP_E_SSL_READ
               : TOVA_HTTP_E_READ;
}

// ---- Send steps ----------------------------------------------------------------------------

int32_t StepComplete(THTTPStream* s) { return THTTPStream_CompleteRequestHeader(s); }
int32_t StepResolve(THTTPStream* s) { return THTTPStream_Resolve(s); }
int32_t StepResolving(THTTPStream* s) { return THTTPStream_Resolving(s); }

// The first state with a connection. A negative result is passed on with the state unchanged, so
// fPoolDesc is not overwritten by an error code.
int32_t StepOpen(THTTPStream* s)
{
    const int32_t desc = THTTPStreamPool_Open(Pool(s));
    if (desc < 0)
        return desc;
    s->fPoolDesc = desc;
    THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_REQ_CONNECT);
    return TOVA_E_WOULDBLOCK;
}

int32_t StepConnect(THTTPStream* s)
{
    const int32_t r = THTTPStreamPool_Connect(Pool(s), s->fPoolDesc, &s->fAddress, s->fConnectPort,
                                              (s->fFlags & kHTTPStream_Pipelined) != 0,
                                              s->fScheme == TOVA_HTTP_SCHEME_HTTPS,
                                              (s->fFlags & kHTTPStream_ThroughProxy) != 0, s->fSSLFlags, s->fURLHost,
                                              s->fURLPort);
    // Both results mean the connect is under way, and since neither is TOVA_E_WOULDBLOCK the run
    // ends here and StepConnecting polls on a later call. A TOVA_E_WOULDBLOCK from the pool
    // becomes TOVA_E_IOSLEEP below with the state kept, so the connect itself is tried again.
    if (r == TOVA_E_OK || r == TOVA_E_IOSLEEP) {
        THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_REQ_CONNECTING);
        return r;
    }
    return r == TOVA_E_WOULDBLOCK ? int32_t(TOVA_E_IOSLEEP) : r;
}

int32_t StepConnecting(THTTPStream* s)
{
    const int32_t r = THTTPStreamPool_IsConnected(Pool(s), s->fPoolDesc);
    if (r < 0)
        return r;
    // A restarted request passes through here again, and clearing the count makes it go out from
    // its first byte on the new connection.
    s->fWritten = 0;
    // Every https exchange takes the proxy-connect state, with or without a proxy;
    // StepProxyConnect then picks the next state from the tunnel state of the connection.
    THTTPStream_SetState(s, s->fScheme == TOVA_HTTP_SCHEME_HTTPS ? TOVA_HTTP_STREAM_ST_REQ_PROXY_CONNECT
                                                                 : TOVA_HTTP_STREAM_ST_REQ_SENDING);
    return TOVA_E_WOULDBLOCK;
}

int32_t StepProxyConnect(THTTPStream* s)
{
    const int32_t r =
        THTTPStreamPool_ProxyConnect(Pool(s), s->fPoolDesc, s->fConnectRequest.fData, s->fConnectRequest.fLength);
    if (r != TOVA_E_OK)
        return r;
    // A connection that has already finished its handshake goes straight to sending, and one that
    // needs no CONNECT answer goes to the handshake. In other tunnel states the stream's state
    // stays put, which ends the run and repeats this step on the next call.
    switch (THTTPStreamPool_TunnelState(Pool(s), s->fPoolDesc)) {
    case kTunnel_ConnectSent:
        THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_REQ_PROXY_CONNECTING);
        break;
    case kTunnel_Ready:
        THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_REQ_SSL_HANDSHAKING);
        break;
    case kTunnel_Handshaked:
        THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_REQ_SENDING);
        break;
    default:
        return TOVA_E_WOULDBLOCK;
    }
    return TOVA_E_WOULDBLOCK;
}

int32_t StepProxyConnecting(THTTPStream* s)
{
    const char* header = nullptr;
    int32_t length = 0;
    const int32_t r = THTTPStreamPool_IsProxyConnected(Pool(s), s->fPoolDesc, &header, &length);
    if (r != TOVA_E_OK)
        return r;
    HTTPStream* c = s->fClass;
    // The hook sees the proxy's answer before the stream moves on. A nonzero answer becomes the
    // step's result and leaves the state where it is.
    if (header && c->fConnectResponseHook) {
        const int32_t answer = c->fConnectResponseHook(s, header, length, c->fConnectResponseData);
        if (answer != 0)
            return answer;
    }
    // When the proxy refuses the tunnel or asks for credentials, the stream skips to REQ_SENT
    // without writing the request. The receive steps then read the proxy's answer as the response,
    // so the caller sees its status, for example 407.
    const bool refused = THTTPStreamPool_TestFlags(Pool(s), s->fPoolDesc, kTCPStream_ProxyAuth | kTCPStream_TunnelRefused);
    THTTPStream_SetState(s, refused ? TOVA_HTTP_STREAM_ST_REQ_SENT : TOVA_HTTP_STREAM_ST_REQ_SSL_HANDSHAKING);
    return TOVA_E_WOULDBLOCK;
}

int32_t StepHandshaking(THTTPStream* s)
{
    // While the flag is set the handshake is not polled. The unchanged state ends the run, so the
    // caller regains control instead of spinning here.
    if (s->fFlags & kHTTPStream_HandshakeHeld)
        return TOVA_E_WOULDBLOCK;
    const int32_t r = THTTPStreamPool_IsHandshakeFinished(Pool(s), s->fPoolDesc);
    if (r != TOVA_E_OK)
        return r;
    // The session facts are copied to the stream's own flags, because THTTPStream_Close drops the
    // descriptor through which the connection could be asked.
    if (THTTPStreamPool_TestFlags(Pool(s), s->fPoolDesc, kTCPStream_SessionOffered))
        s->fFlags |= kHTTPStream_SessionOffered;
    if (THTTPStreamPool_TestFlags(Pool(s), s->fPoolDesc, kTCPStream_SessionResumed))
        s->fFlags |= kHTTPStream_SessionResumed;
    THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_REQ_SSL_HANDSHAKED);
    return TOVA_E_WOULDBLOCK;
}

// This state exists as a stopping point: RunSteps returns to the caller on entering it, after the
// handshake and before the first request byte is written.
int32_t StepHandshaked(THTTPStream* s)
{
    THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_REQ_SENDING);
    return TOVA_E_WOULDBLOCK;
}

// What the server sent before the body went out: nothing, or an interim 100.
bool MayWriteBody(THTTPStream* s)
{
    uint8_t* p = nullptr;
    // The read is a peek. Nothing is skipped, so the bytes stay in the pool's buffer for
    // StepHeaderWaiting and StepHeaderReceiving. A closed or failed connection gives false, which
    // moves the stream to the receive side, where the error is reported.
    const int32_t r = THTTPStreamPool_Read(Pool(s), s->fPoolDesc, &p, ReadSize(s), 0);
    if (Waiting(r))
        return true;
    if (r <= 0)
        return false;
    int32_t i = 0;
    while (i < r && IsSpace(p[i]))
        ++i;
    if (i == r)
        return true;
    // The rest steps over the version and the blanks to the status. "HTTP/1.1 100 Continue" lets
    // the body go out, while "HTTP/1.1 417 ..." stops it.
    if (!StartsWithVersion(p + i, r - i))
        return false;
    while (i < r && !IsSpace(p[i]))
        ++i;
    while (i < r && IsSpace(p[i]))
        ++i;
    return i + 3 <= r && std::memcmp(p + i, "100", 3) == 0;
}

// Writes the header first and then the body, with at most one write per call, because a write
// leaves the state unchanged and so ends the run. fWritten counts both parts together: with a
// header of 200 bytes and fWritten at 500, 300 body bytes are out, and a body of 1000 has 700
// left.
int32_t StepSending(THTTPStream* s)
{
    const int32_t header_left = s->fRequestLength - s->fWritten;
    if (header_left > 0) {
        const int32_t w = THTTPStreamPool_Write(Pool(s), s->fPoolDesc, s->fRequest.fData + s->fWritten, header_left);
        if (w < 1)
            return w;
        s->fWritten += w;
        return TOVA_E_WOULDBLOCK;
    }
    const uint8_t* bytes = nullptr;
    int32_t left = 0;
    if (s->fBodyLength >= 0) {
        const int32_t sent = s->fWritten - s->fRequestLength;
        left = s->fBodyLength - sent;
        // The body comes either from memory held in fBody or piece by piece through
        // THTTPStream_SendRequestWithPostData. A piece longer than what is left of the announced
        // length is an error, since it would overrun the request.
        if (s->fBody) {
            bytes = s->fBody + sent;
        } else if (left > 0) {
            if (s->fChunkLength > left)
                return TOVA_E_GENERIC;
            bytes = s->fChunk;
            if (!bytes || s->fChunkLength <= 0 || s->fChunkAccepted >= 0)
                return TOVA_E_WOULDBLOCK;  // the caller's next chunk
            left = s->fChunkLength;
        }
    }
    // A negative fBodyLength means no body at all. A zero length, or a body fully written, ends
    // the request the same way.
    if (s->fBodyLength < 0 || left <= 0) {
        THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_REQ_SENT);
        return TOVA_E_WOULDBLOCK;
    }
    if (!MayWriteBody(s)) {
        // The server answered before the body: it is not sent.
        THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_REQ_SENT);
        return TOVA_E_WOULDBLOCK;
    }
    const int32_t w = THTTPStreamPool_Write(Pool(s), s->fPoolDesc, bytes, left);
    if (w < 1)
        return w;
    s->fWritten += w;
    // Reported back through THTTPStream_SendRequestWithPostData. It may be less than the piece
    // offered.
    s->fChunkAccepted = w;
    return TOVA_E_WOULDBLOCK;
}

// TOVA_E_OK ends the run although the state has changed, and this is the one success
// THTTPStream_SendRequest passes on as such. The response fields are cleared here so that a
// request sent again does not append to an old header.
int32_t StepSent(THTTPStream* s)
{
    THTTPStreamPool_FinishWrite(Pool(s), s->fPoolDesc);
    ClearResponseFields(s);
    THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_RSP_HEADER_WAITING);
    return TOVA_E_OK;
}

// ---- Receive steps -------------------------------------------------------------------------

int32_t StepHeaderWaiting(THTTPStream* s)
{
    uint8_t* p = nullptr;
    // The bytes are left unskipped; StepHeaderReceiving finds them in the buffer on its first
    // pass. RunSteps stops on that state change, so the caller learns that the response has begun
    // before its header is parsed.
    const int32_t r = THTTPStreamPool_Read(Pool(s), s->fPoolDesc, &p, ReadSize(s), 0);
    if (r < 0)
        return r;
    if (r == 0)
        return ClosedCode(s);
    THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVING);
    return TOVA_E_WOULDBLOCK;
}

int32_t StepHeaderReceiving(THTTPStream* s)
{
    HTTPStream* c = s->fClass;
    THTTPStreamPool* pool = Pool(s);
    uint8_t* p = nullptr;
    // The first pass must look in the buffer, since the bytes may be there already, for example a
    // final header that arrived together with an interim 100. Later passes ask for new bytes from
    // the socket.
    const int32_t r = THTTPStreamPool_Read(pool, s->fPoolDesc, &p, ReadSize(s), s->fHeaderPasses > 0 ? kPoolRead_FromSocket : 0);
    ++s->fHeaderPasses;
    if (r < 0)
        return r;
    // No bytes is ambiguous here, so the closed mark of the connection decides between a failure
    // and another wait.
    if (r == 0) {
        const uint8_t* rest = nullptr;
        int32_t length = 0;
        tova_bool closed = tova_false;
        THTTPStreamPool_PeekReadBuf(pool, s->fPoolDesc, &rest, &length, &closed);
        return closed ? ClosedCode(s) : TOVA_E_WOULDBLOCK;
    }
    int32_t skip = 0;
    // Leading white space is dropped only while no header text has been kept; later on, a blank
    // may be part of the header.
    if (s->fHeader.fLength == 0) {
        while (skip < r && IsSpace(p[skip]))
            ++skip;
        if (r - skip < 9) {
            // Too little to tell a status line from a bare body: wait for more.
            THTTPStreamPool_SkipReadBuf(pool, s->fPoolDesc, skip);
            return THTTPStreamPool_TestFlags(pool, s->fPoolDesc, kTCPStream_ClosedByServer) ? ClosedCode(s)
                                                                                             : TOVA_E_WOULDBLOCK;
        }
        if (!StartsWithVersion(p + skip, r - skip)) {
            // An HTTP/0.9 answer: no header, the body ends at close.
            THTTPStreamPool_SkipReadBuf(pool, s->fPoolDesc, skip);
            s->fRspVersion = TOVA_HTTP_VERSION_0_9;
            s->fFlags &= ~kHTTPStream_Chunked;
            // With the length at -1 and chunking off, THTTPStream_ReadRawBody reads until the
            // server closes. For the same reason the connection cannot be kept alive.
            s->fContentLength = -1;
            THTTPStreamPool_ClearKeepAlive(pool, s->fPoolDesc);
            s->fDecoder = HTTPDecoder_New(TOVA_HTTP_DECODER_IDENTITY);
            if (!s->fDecoder)
                return TOVA_E_NOMEM;
            s->fFlags |= kHTTPStream_HeaderReceived;
            THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVING);
            return TOVA_E_WOULDBLOCK;
        }
    }
    // The search restarts three bytes before the new data, because up to three bytes of CR LF CR
    // LF may have come earlier. If 20 bytes end in CR LF CR and the next read brings LF, the
    // search from 17 finds the end at 21.
    const int32_t before = s->fHeader.fLength;
    if (!THTTPText_Append(&s->fHeader, p + skip, r - skip))
        return TOVA_E_NOMEM;
    const int32_t end = FindHeaderEnd(s->fHeader.fData, s->fHeader.fLength, before - 3);
    const int32_t limit = c->fMaxResponseHeader;
    if (end == 0) {
        THTTPStreamPool_SkipReadBuf(pool, s->fPoolDesc, r);
        // A limit of zero or less means no limit. Checking the incomplete header as well keeps a
        // server that sends no blank line from growing the text without bound.
        if (limit > 0 && s->fHeader.fLength > limit)
            return TOVA_HTTP_E_RESPONSE_HEADER;
        return TOVA_E_WOULDBLOCK;
    }
    // Only the header's share of this read is consumed, so body bytes stay in the buffer. With 100
    // bytes kept before, 50 read and the end at 130, 30 are skipped and 20 remain.
    THTTPStreamPool_SkipReadBuf(pool, s->fPoolDesc, skip + end - before);
    // The append also copied body bytes, so the text is cut back to the header. The zero needs one
    // byte of room beyond the length when the header ends exactly at the end of the text.
    s->fHeader.fLength = end;
    s->fHeader.fData[end] = 0;
    if (limit > 0 && limit < end)
        return TOVA_HTTP_E_RESPONSE_HEADER;
    THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVED);
    return TOVA_E_WOULDBLOCK;
}

// Keep-alive limits as the server gave them: fTimeout in milliseconds, fMax as a count. -1 means
// not given.
struct TKeepAliveParams {
    int32_t fTimeout = -1;
    int32_t fMax = -1;
};

int32_t Decimal(const char* p, int32_t n, bool* out_ok)
{
    int64_t v = 0;
    *out_ok = n > 0;
    // The test before the multiplication stops long digit strings, and the 64-bit value lets the
    // last check see an overflow. "2147483647" is accepted; "2147483648" passes the loop and then
    // fails with 0. An empty string fails at once.
    for (int32_t i = 0; i < n && *out_ok; ++i) {
        if (p[i] < '0' || p[i] > '9' || v > 0x7FFFFFFF / 10)
            *out_ok = false;
        else
            v = v * 10 + (p[i] - '0');
    }
    return *out_ok && v <= 0x7FFFFFFF ? int32_t(v) : (*out_ok = false, 0);
}

// Calls `word` for each word of the value separated by the given separators.
template <typename Word>
void EachWord(const char* p, int32_t n, bool blanks_too, Word word)
{
    // With blanks_too off, blanks inside a word are kept: "close, foo bar" gives "close" and "foo
    // bar", and with it on, three words. Empty items are skipped, so the callback does not see a
    // zero length.
    int32_t i = 0;
    while (i < n) {
        while (i < n && (p[i] == ',' || IsSpace(uint8_t(p[i]))))
            ++i;
        int32_t end = i;
        while (end < n && p[end] != ',' && !(blanks_too && IsSpace(uint8_t(p[end]))))
            ++end;
        int32_t b = end;
        while (b > i && IsSpace(uint8_t(p[b - 1])))
            --b;
        if (b > i)
            word(p + i, b - i);
        i = end;
    }
}

void ReadKeepAliveParams(const char* p, int32_t n, TKeepAliveParams* params)
{
    EachWord(p, n, true, [&](const char* w, int32_t length) {
        int32_t eq = 0;
        while (eq < length && w[eq] != '=')
            ++eq;
        if (eq == length)
            return;
        bool ok = false;
        const int32_t value = Decimal(w + eq + 1, length - eq - 1, &ok);
        // The lookup is given the name with its "=", as in "timeout=". Words without "=" are
        // ignored, as are values that are not plain decimal numbers.
        const int32_t keyword = HTTPKeyword_Lookup(w, eq + 1);
        if (!ok)
            return;
        if (keyword == kKw_Timeout)
            params->fTimeout = value > 0x7FFFFFFF / 1000 ? 0x7FFFFFFF : value * 1000 - 500;
        else if (keyword == kKw_MaxReq)
            params->fMax = value;
    });
}

// Records the decision twice, on the pooled connection that will be reused and on the stream,
// whose flag StepHeaderReceived consults later.
void SetKeepAlive(THTTPStream* s, const TKeepAliveParams& params)
{
    THTTPStreamPool_SetKeepAlive(Pool(s), s->fPoolDesc, tova_true, params.fTimeout, params.fMax);
    s->fFlags |= kHTTPStream_KeepAlive;
    s->fKeepAliveTimeout = params.fTimeout;
    s->fKeepAliveMax = params.fMax;
}

void ConnectionWord(THTTPStream* s, const char* w, int32_t n, const TKeepAliveParams& params)
{
    const int32_t keyword = HTTPKeyword_Lookup(w, n);
    if (keyword == kKw_Close) {
        THTTPStreamPool_ClearKeepAlive(Pool(s), s->fPoolDesc);
        // The flag also stops StepHeaderReceived from applying the HTTP/1.1 default, which would
        // turn keep-alive on again.
        s->fFlags |= kHTTPStream_Close;
    } else if (keyword == kKw_KeepAlive) {
        SetKeepAlive(s, params);
    }
}

// The "nextnonce=" parameter of an authentication-info value: 0, or -1 when it could not be kept.
int32_t TakeNextNonce(THTTPStream* s, THTTPAuthInfoId id, const char* p, int32_t n)
{
    THTTPAuthInfo* info = THTTPAuthCache_InfoOfId(&s->fClass->fAuthCache, id);
    // The stream holds an id, not a pointer, so the cache entry may be gone by now. That is not a
    // failure, as there is nothing left to update.
    if (!info)
        return 0;
    return THTTPAuthCache_UpdateNextNonce(&s->fClass->fAuthCache, info, p, n) ? 0 : TOVA_E_GENERIC;
}

// Parses the complete header in three parts: the status line, the field lines with their effects
// on the flags, length and decoder, and then the decisions that need all fields, such as
// keep-alive and refused credentials. The state changes last, so a failure leaves it unchanged.
int32_t StepHeaderReceived(THTTPStream* s)
{
    HTTPStream* c = s->fClass;
    THTTPText* h = &s->fHeader;
    int32_t start = -1;
    for (int32_t i = 0; i + 4 <= h->fLength && start < 0; ++i)
        if (HTTPText_IEquals(h->fData + i, "HTTP", 4))
            start = i;
    if (start < 0)
        return TOVA_E_WOULDBLOCK;
    if (start > 0) {
        // The move takes one byte more than the text to carry the closing zero along. The offsets
        // stored below count from the new start.
        std::memmove(h->fData, h->fData + start, size_t(h->fLength - start + 1));
        h->fLength -= start;
    }
    const char* p = h->fData;
    const int32_t n = h->fLength;
    int32_t line_end = 0;
    while (line_end < n && p[line_end] != '\r' && p[line_end] != '\n')
        ++line_end;
    if (line_end == n)
        return TOVA_E_GENERIC;
    s->fStatusLineOffset = 0;
    if (line_end >= 8 && HTTPText_IEquals(p, "HTTP/1.0", 8))
        s->fRspVersion = TOVA_HTTP_VERSION_1_0;
    else if ((line_end >= 8 && HTTPText_IEquals(p, "HTTP/1.1", 8)) || StartsWithVersion(reinterpret_cast<const uint8_t*>(p), line_end + 1))
        s->fRspVersion = TOVA_HTTP_VERSION_1_1;
    int32_t i = 0;
    while (i < line_end && !IsSpace(uint8_t(p[i])))
        ++i;
    while (i < line_end && IsSpace(uint8_t(p[i])))
        ++i;
    // For "HTTP/1.1 404 Not Found" the digits start at 9, the status is 404, and the reason has
    // offset 13 and length 9. Without three digits the status is -1, and the offset is held at the
    // line's end when the line is too short.
    int32_t status = 0;
    bool digits = i + 3 <= line_end;
    for (int32_t k = 0; k < 3 && digits; ++k) {
        digits = p[i + k] >= '0' && p[i + k] <= '9';
        status = status * 10 + (p[i + k] - '0');
    }
    s->fStatus = int16_t(digits ? status : -1);
    i += 3;
    while (i < line_end && IsSpace(uint8_t(p[i])))
        ++i;
    s->fReasonOffset = i < line_end ? i : line_end;
    s->fReasonLength = line_end - s->fReasonOffset;

    // These fields belong to one response, and this step runs again for the response that follows
    // an interim 100, so they must not carry over.
    s->fContentLength = -1;
    s->fFlags &= ~(kHTTPStream_Chunked | kHTTPStream_KeepAlive | kHTTPStream_Close | kHTTPStream_Deflate |
                   kHTTPStream_Gzip | kHTTPStream_LastChunk | kHTTPStream_Trailers);
    s->fChunkLeft = 0;
    TKeepAliveParams params;
    // The first parts of a header still take effect when a later one fails: the error is held
    // here, the remaining fields are read, and it is returned before the state changes.
    int32_t remembered = 0;
    int32_t line = line_end;
    if (line < n && p[line] == '\r')
        ++line;
    if (line < n && p[line] == '\n')
        ++line;
    s->fLinesOffset = line;
    // The search starts at the end of the status line so that a header without fields is found
    // too, its blank line following directly.
    const int32_t end = FindHeaderEnd(p, n, line_end);
    s->fHeaderEnd = end ? end : n;
    s->fLinesLength = s->fHeaderEnd - line;
    while (line < n) {
        int32_t e = line;
        while (e < n && p[e] != '\r' && p[e] != '\n')
            ++e;
        int32_t a = line, b = e;
        // CR LF is stepped over as a pair, a lone CR or LF as one byte. On a last line without an
        // ending this goes past n and ends the loop.
        line = e + 1 < n && p[e] == '\r' && p[e + 1] == '\n' ? e + 2 : e + 1;
        while (a < b && IsSpace(uint8_t(p[a])))
            ++a;
        while (b > a && IsSpace(uint8_t(p[b - 1])))
            --b;
        int32_t colon = a;
        while (colon < b && p[colon] != ':')
            ++colon;
        if (colon == b)
            continue;
        // The name is looked up with its colon, so the table's spelling must include it. Fields
        // that fResponseMask does not allow are not acted on, though they stay in the header text.
        const THTTPHeaderTokenEntry* token = HTTPHeader_LookupToken(p + a, colon + 1 - a);
        if (!token || !HTTPStream_MaskAllows(c->fResponseMask, token->fToken.fID))
            continue;
        int32_t va = colon + 1, vb = b;
        while (va < vb && IsSpace(uint8_t(p[va])))
            ++va;
        const char* v = p + va;
        const int32_t vn = vb - va;
        switch (token->fToken.fID) {
        case kTok_Connection:
            EachWord(v, vn, false, [&](const char* w, int32_t wn) { ConnectionWord(s, w, wn, params); });
            break;
        case kTok_TransferEncoding:
            if (IEqualsCS(v, vn, "chunked")) {
                s->fFlags |= kHTTPStream_Chunked;
                s->fChunkLeft = 0;
                // Chunked wins over a length in either order: a length seen earlier is dropped
                // here, and one seen later is ignored because the flag is set.
                s->fContentLength = -1;
            }
            break;
        case kTok_KeepAlive:
            ReadKeepAliveParams(v, vn, &params);
            // Keep-Alive may come after Connection, in which case keep-alive was set without its
            // limits and is set again with them. If it comes first, ConnectionWord picks the
            // limits up from params.
            if (s->fFlags & kHTTPStream_KeepAlive)
                SetKeepAlive(s, params);
            break;
        case kTok_ProxyConnection:
            if (!(c->fFlags & kHTTPClass_ProxyConnection))
                break;
            EachWord(v, vn, true, [&](const char* w, int32_t wn) {
                if (HTTPKeyword_Lookup(w, wn) == kKw_KeepAlive)
                    ReadKeepAliveParams(v, vn, &params);
                ConnectionWord(s, w, wn, params);
            });
            break;
        case kTok_SetCookie:
            // A cookie the store or the user refuses leaves the response as it is.
            (void)HTTPStream_SetCookie(c, s->fURL, v, vn);
            break;
        case kTok_AuthenticationInfo:
        case kTok_ProxyAuthenticationInfo: {
            const THTTPAuthInfoId info = token->fToken.fID == kTok_AuthenticationInfo ? s->fAuthInfo : s->fProxyAuthInfo;
            if (TakeNextNonce(s, info, v, vn) != 0)
                remembered = TOVA_E_GENERIC;
            break;
        }
        case kTok_ContentEncoding: {
            // When the body is to stay as sent, no decoder or coding flag is set, and a
            // Content-Length keeps its meaning.
            if ((s->fFlags & kHTTPStream_Identity) || (s->fClass->fRules & kHTTPRules_IdentityOnly))
                break;
            int32_t kind = -1;
            if (IEqualsCS(v, vn, "gzip") || IEqualsCS(v, vn, "x-gzip"))
                kind = TOVA_HTTP_DECODER_GZIP;
            else if (IEqualsCS(v, vn, "deflate"))
                kind = TOVA_HTTP_DECODER_DEFLATE;
            if (kind < 0)
                break;
            // A repeated field replaces the earlier decoder, which must be deleted first or it
            // would leak.
            if (s->fDecoder)
                HTTPDecoder_Delete(s->fDecoder);
            s->fDecoder = HTTPDecoder_New(kind);
            s->fFlags |= kind == TOVA_HTTP_DECODER_GZIP ? kHTTPStream_Gzip : kHTTPStream_Deflate;
            s->fContentLength = -1;
            if (!s->fDecoder && remembered == 0)
                remembered = TOVA_E_NOMEM;
            break;
        }
        case kTok_ContentLength: {
            if ((s->fFlags & (kHTTPStream_Chunked | kHTTPStream_Gzip | kHTTPStream_Deflate)) || vn == 0)
                break;
            bool ok = false;
            const int32_t length = Decimal(v, vn, &ok);
            s->fContentLength = ok ? length : -1;
            break;
        }
        default:
            break;
        }
    }
    // Even an uncoded body is read through a decoder, so StepEntityReceiving needs one to exist.
    if (!s->fDecoder && remembered == 0) {
        s->fDecoder = HTTPDecoder_New(TOVA_HTTP_DECODER_IDENTITY);
        if (!s->fDecoder)
            remembered = TOVA_E_NOMEM;
    }
    // Without a length or a coding, the end of the body is the closing of the connection, so it
    // cannot be reused. Otherwise HTTP/1.1 is persistent by default, unless a field has already
    // settled the matter.
    const bool coded = (s->fFlags & (kHTTPStream_Chunked | kHTTPStream_Gzip | kHTTPStream_Deflate)) != 0;
    if (!coded && s->fContentLength < 0) {
        THTTPStreamPool_ClearKeepAlive(Pool(s), s->fPoolDesc);
        s->fFlags &= ~kHTTPStream_KeepAlive;
    } else if (s->fRspVersion == TOVA_HTTP_VERSION_1_1 && !(s->fFlags & (kHTTPStream_KeepAlive | kHTTPStream_Close))) {
        SetKeepAlive(s, TKeepAliveParams{});
    }
    // Refused credentials are not offered again until the user gives them anew.
    if (s->fStatus == 401 && s->fAuthInfo != kHTTPAuthInfoNone) {
        if (THTTPAuthInfo* info = THTTPAuthCache_InfoOfId(&c->fAuthCache, s->fAuthInfo))
            THTTPAuthCache_Invalidate(&c->fAuthCache, info);
        s->fAuthInfo = kHTTPAuthInfoNone;
    }
    if (s->fStatus == 407 && s->fProxyAuthInfo != kHTTPAuthInfoNone) {
        if (THTTPAuthInfo* info = THTTPAuthCache_InfoOfId(&c->fAuthCache, s->fProxyAuthInfo))
            THTTPAuthCache_Invalidate(&c->fAuthCache, info);
        s->fProxyAuthInfo = kHTTPAuthInfoNone;
    }
    // A 304 has no body, and a length of 0 lets StepEntityReceiving finish without a read that
    // would wait for nothing.
    if (s->fStatus == 304 && s->fContentLength < 0)
        s->fContentLength = 0;
    if (remembered != 0)
        return remembered;
    if (s->fStatus == 100) {
        s->fState = TOVA_HTTP_STREAM_ST_RSP_CONTINUE;
    } else {
        s->fState = TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVING;
        s->fFlags |= kHTTPStream_HeaderReceived;
    }
    THTTPStream_SetState(s, s->fState);
    return TOVA_E_WOULDBLOCK;
}

int32_t StepContinue(THTTPStream* s)
{
    HTTPStream* c = s->fClass;
    // A negative limit means none. With a limit of 2, two interim responses pass and the third
    // fails, as fInterim is then 2.
    if (c->fMaxInterim >= 0 && s->fInterim >= c->fMaxInterim)
        return TOVA_HTTP_E_INTERIM;
    const bool has_body = s->fContentLength > 0 || (s->fFlags & (kHTTPStream_Chunked | kHTTPStream_Gzip | kHTTPStream_Deflate));
    if (has_body) {
        int32_t count = 0;
        // A body on an interim response is read without a buffer, which drops it.
        // THTTPStream_ReadRawBody signals the end by moving the state to ENTITY_RECEIVED; until
        // then the state stays here and a later call goes on. The state is then put back, because
        // this was not the final body.
        const int32_t r = THTTPStream_ReadRawBody(s, nullptr, ReadSize(s), &count);
        if (s->fState != TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED)
            return r;
        s->fState = TOVA_HTTP_STREAM_ST_RSP_CONTINUE;
    }
    ClearResponseFields(s);
    s->fFlags &= ~(kHTTPStream_Chunked | kHTTPStream_LastChunk | kHTTPStream_Trailers | kHTTPStream_Gzip |
                   kHTTPStream_Deflate);
    s->fContentLength = -1;
    s->fReceived = 0;
    ++s->fInterim;
    THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVING);
    return TOVA_E_WOULDBLOCK;
}

int32_t StepEntityReceiving(THTTPStream* s)
{
    // Without room from the caller nothing is read, and even an empty body is not finished until a
    // call brings a buffer.
    if (s->fBodySize <= 0)
        return TOVA_E_WOULDBLOCK;
    if (s->fContentLength == 0) {
        THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED);
        return TOVA_E_WOULDBLOCK;
    }
    int32_t delivered = 0;
    const int32_t r = HTTPDecoder_Read(s->fDecoder, s, s->fBodyBuffer, s->fBodySize, &delivered);
    // Counts the bytes handed to the caller after decoding, while fReceived counts raw bytes from
    // the connection. The two differ for a compressed body.
    s->fBodyDelivered += delivered;
    return r;
}

// Reaching OBSOLETE this way matters to THTTPStream_Close: it is the state in which a connection
// keeps its keep-alive mark. A length that was unknown becomes the number of raw bytes received.
int32_t StepEntityReceived(THTTPStream* s)
{
    THTTPStreamPool_FinishRead(Pool(s), s->fPoolDesc);
    if (s->fContentLength < 0)
        s->fContentLength = s->fReceived;
    THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_OBSOLETE);
    return TOVA_E_OK;
}

// Indexed by state, so the order must follow the state values, and a new state needs a slot in
// both tables. States 2 to 13 have send steps and 14 to 19 receive steps. An empty slot ends
// RunSteps, so calling the wrong direction does nothing and returns TOVA_E_WOULDBLOCK.
constexpr TStep kSendSteps[TOVA_HTTP_STREAM_STATES] = {
    nullptr,           nullptr,           StepComplete,        StepResolve,     StepResolving,     StepOpen,
    StepConnect,       StepConnecting,    StepProxyConnect,    StepProxyConnecting, StepHandshaking, StepHandshaked,
    StepSending,       StepSent,          nullptr,             nullptr,         nullptr,           nullptr,
    nullptr,           nullptr,           nullptr,             nullptr,
};
constexpr TStep kReceiveSteps[TOVA_HTTP_STREAM_STATES] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, StepHeaderWaiting, StepContinue, StepHeaderReceiving, StepHeaderReceived,
    StepEntityReceiving, StepEntityReceived, nullptr, nullptr,
};

// The time-out check: true with its code when the running timer ran out.
bool TimedOut(THTTPStream* s, int32_t* out_wait, int32_t* out_code)
{
    *out_wait = kNoWait;
    if (s->fPoolDesc < 0)
        return false;
    int32_t event = TOVA_HTTP_STREAM_TMEV_NONE;
    const int32_t elapsed = THTTPStreamPool_TimerElapsed(Pool(s), s->fPoolDesc, &event);
    if (event == TOVA_HTTP_STREAM_TMEV_NONE)
        return false;
    const int32_t timeout = event == TOVA_HTTP_STREAM_TMEV_CONNECT ? s->fConnectTimeout
                            : event == TOVA_HTTP_STREAM_TMEV_READ  ? s->fReadTimeout
                                                                   : s->fWriteTimeout;
    if (timeout < 0)
        return false;
    // With a time-out of 5000 and 4200 elapsed, 800 is reported as the wait. Exactly 5000 still
    // passes with a wait of 0, and 5001 times out. A negative time-out means no limit.
    const int64_t left = int64_t(timeout) - elapsed;
    if (left >= 0) {
        *out_wait = int32_t(left);
        return false;
    }
    HTTPStream_Debug(s->fClass, "Time Out !!");
    *out_code = event == TOVA_HTTP_STREAM_TMEV_CONNECT ? TOVA_HTTP_E_CONNECT
                : event == TOVA_HTTP_STREAM_TMEV_READ  ? TOVA_HTTP_E_READ_TIMEOUT
                                                       : TOVA_HTTP_E_WRITE_TIMEOUT;
    // The exchange was cut off midway, so a late answer could still arrive; the connection must
    // not serve another request.
    THTTPStreamPool_ClearKeepAlive(Pool(s), s->fPoolDesc);
    *out_wait = 0;
    return true;
}

// Drives the state machine. A step that changes the state and returns TOVA_E_WOULDBLOCK is
// followed by the next state's step at once; an unchanged state or another result hands control
// back. Steps depend on this, so one that returns TOVA_E_OK stops the run even after moving on.
int32_t RunSteps(THTTPStream* s, const TStep* table, bool sending, int32_t* out_wait)
{
    int32_t result = TOVA_E_WOULDBLOCK;
    int32_t wait = kNoWait;
    while (s->fState >= 0 && s->fState < TOVA_HTTP_STREAM_STATES && table[s->fState]) {
        const int32_t state = s->fState;
        int32_t code = 0;
        if (TimedOut(s, &wait, &code)) {
            result = code;
            break;
        }
        result = table[state](s);
        // Checked again because the step may have started or stopped a timer, which also refreshes
        // the wait. A real failure is left alone so that a time-out does not hide it.
        if ((result == TOVA_E_OK || Waiting(result)) && TimedOut(s, &wait, &code))
            result = code;
        const bool changed = s->fState != state;
        if (changed && s->fNotify)
            s->fNotify(s, s->fURL, s->fState, s->fNotifyData);
        if (!changed || result != TOVA_E_WOULDBLOCK)
            break;
        const int32_t now = s->fState;
        // These states are handed to the caller even though the next step could run, so that it
        // can act between connecting, handshake and sending, or between header and body.
        if (sending && (now == TOVA_HTTP_STREAM_ST_REQ_SSL_HANDSHAKING || now == TOVA_HTTP_STREAM_ST_REQ_SSL_HANDSHAKED))
            break;
        if (!sending && (now == TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVING ||
                         now == TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVING || now == TOVA_HTTP_STREAM_ST_OBSOLETE))
            break;
    }
    if (out_wait)
        *out_wait = wait;
    return result;
}

// Back to opening a connection: the request goes out again from its start.
void Restart(THTTPStream* s)
{
    // The address found earlier is kept, so the retry starts at opening, not resolving.
    // THTTPStream_Close leaves the state at OBSOLETE, so the state must be set after it.
    if (s->fState > TOVA_HTTP_STREAM_ST_REQ_OPEN) {
        THTTPStream_Close(s);
        THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_REQ_OPEN);
    }
}

// Callers ask both before and after RunSteps, because a step or a time-out may clear the mark
// during the run.
bool KeptAlive(THTTPStream* s)
{
    return s->fPoolDesc >= 0 && THTTPStreamPool_TestFlags(Pool(s), s->fPoolDesc, kTCPStream_KeepAlive);
}

}  // namespace

int32_t THTTPStream_SendRequest(THTTPStream* s, int32_t* out_wait)
{
    const bool kept_alive = KeptAlive(s);
    int32_t r = RunSteps(s, kSendSteps, true, out_wait);
    HTTPStream* c = s->fClass;
    switch (r) {
    case TOVA_HTTP_E_TLS_REFUSED:
        // The retry closes the connection first and goes out with TOVA_SSL_FLAG_TLS1 removed from
        // the stream's flags, so the new connect uses the reduced set.
        if (!(s->fSSLFlags & 0x3))
            return TOVA_HTTP_E_HANDSHAKE;
        THTTPStream_Close(s);
        s->fSSLFlags &= ~TOVA_SSL_FLAG_TLS1;
        THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_REQ_OPEN);
        return TOVA_E_WOULDBLOCK;
    case TOVA_HTTP_E_PIPELINE_STALL:
        HTTPStream_Debug(c, "PIPELINE STALL in SendRequest, AUTOMATIC RETRY");
        Restart(s);
        return TOVA_E_WOULDBLOCK;
    case TOVA_HTTP_E_WRITE:
        // A kept-alive connection may have been closed by the server while idle, so a failed write
        // on one is worth a second try. On a fresh connection the error stands. fRetry is shared
        // with THTTPStream_ReceiveResponse, so a retry spent here is not available there.
        if (!(kept_alive || KeptAlive(s)) || s->fRetry != 0)
            return r;
        ++s->fRetry;
        HTTPStream_Debug(c, "com error before receive header, retry");
        Restart(s);
        return TOVA_E_WOULDBLOCK;
    case TOVA_E_OK:
        // Some steps return TOVA_E_OK midway, such as StepConnect, so success is reported only
        // once the whole request is out.
        return s->fState == TOVA_HTTP_STREAM_ST_RSP_HEADER_WAITING ? r : int32_t(TOVA_E_WOULDBLOCK);
    default:
        return r;
    }
}

// Lends one piece of the body for the duration of the call. -1 in out_accepted means none of it
// was taken. If 1460 of 4096 bytes were accepted, the next call must start with the remaining
// 2636, because fWritten has moved on by 1460.
int32_t THTTPStream_SendRequestWithPostData(THTTPStream* s, const void* bytes, int32_t length,
                                            int32_t* out_accepted, int32_t* out_wait)
{
    s->fChunk = static_cast<const uint8_t*>(bytes);
    s->fChunkLength = bytes ? length : 0;
    s->fChunkAccepted = -1;
    const int32_t r = THTTPStream_SendRequest(s, out_wait);
    *out_accepted = s->fChunkAccepted;
    s->fChunk = nullptr;
    s->fChunkLength = 0;
    s->fChunkAccepted = -1;
    return r;
}

int32_t THTTPStream_ReceiveResponse(THTTPStream* s, void* buffer, int32_t size, int32_t* out_received,
                                    int32_t* out_wait)
{
    // The buffer is lent for this call, and its pointer is cleared afterwards so that later steps
    // cannot write to it.
    s->fBodyBuffer = buffer;
    s->fBodySize = size;
    s->fBodyDelivered = 0;
    const bool kept_alive = KeptAlive(s);
    int32_t r = RunSteps(s, kReceiveSteps, false, out_wait);
    *out_received = s->fBodyDelivered;
    s->fBodyBuffer = nullptr;
    s->fBodySize = 0;
    HTTPStream* c = s->fClass;
    // Up to this state no body byte has reached the caller, so the exchange can be repeated
    // unseen. Later, a repeat could deliver the same bytes twice, and a stall is an error.
    if (s->fState <= TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVED) {
        if (r == TOVA_HTTP_E_PIPELINE_STALL) {
            HTTPStream_Debug(c, "PIPELINE STALL when receiving header, AUTOMATIC RETRY");
            Restart(s);
            return TOVA_E_WOULDBLOCK;
        }
        // A body may have reached the server: a request with one is not sent twice.
        if (r == TOVA_HTTP_E_READ && (kept_alive || KeptAlive(s)) && s->fRetry == 0 && s->fBodyLength < 0) {
            ++s->fRetry;
            HTTPStream_Debug(c, "retry");
            Restart(s);
            return TOVA_E_WOULDBLOCK;
        }
    } else if (r == TOVA_HTTP_E_PIPELINE_STALL) {
        HTTPStream_Debug(c, "PIPELINE STALL when receiving response, treat as com error");
        return TOVA_E_GENERIC;
    }
    return r;
}

void THTTPStream_Close(THTTPStream* s)
{
    if (s->fPoolDesc >= 0) {
        // A connection closed before its response was read to the end may hold leftover bytes, so
        // it loses its keep-alive mark. The descriptor becomes -1, so a second call does not close
        // it again.
        if (s->fState != TOVA_HTTP_STREAM_ST_OBSOLETE)
            THTTPStreamPool_ClearKeepAlive(Pool(s), s->fPoolDesc);
        THTTPStreamPool_Close(Pool(s), s->fPoolDesc);
        s->fPoolDesc = -1;
    }
    if (s->fState > TOVA_HTTP_STREAM_ST_DORMANT)
        THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_OBSOLETE);
}

namespace {

// Reads up to `size` bytes of the connection into the buffer (nil: read and
// drop): the count, 0 when the server closed, or -2/-3 or a failure.
int32_t ReadInto(THTTPStream* s, uint8_t* buffer, int32_t size)
{
    THTTPStreamPool* pool = Pool(s);
    if (buffer) {
        // In direct mode the pool fills the caller's memory and nothing needs skipping. The other
        // branch reads into the pool's buffer and must skip the bytes itself, or the next read
        // would return them again.
        uint8_t* p = buffer;
        return THTTPStreamPool_Read(pool, s->fPoolDesc, &p, size, kPoolRead_Direct);
    }
    uint8_t* p = nullptr;
    const int32_t r = THTTPStreamPool_Read(pool, s->fPoolDesc, &p, size, 0);
    if (r > 0)
        THTTPStreamPool_SkipReadBuf(pool, s->fPoolDesc, r);
    return r;
}

// One line of the connection buffer (through its LF): its length, 0 while
// it has not all come, or a failure.
int32_t TakeLine(THTTPStream* s, const uint8_t** out_line)
{
    // The line is not consumed: it points into the pool's buffer, and the caller skips it after
    // use. The first pass looks at buffered bytes and the second asks the socket for more.
    THTTPStreamPool* pool = Pool(s);
    uint8_t* p = nullptr;
    int32_t r = THTTPStreamPool_Read(pool, s->fPoolDesc, &p, ReadSize(s), 0);
    for (int pass = 0;; ++pass) {
        if (r < 0)
            return r;
        if (r == 0)
            return TOVA_HTTP_E_READ;  // closed inside the chunk framing
        for (int32_t i = 0; i < r; ++i)
            if (p[i] == '\n') {
                *out_line = p;
                return i + 1;
            }
        // A full buffer without LF cannot grow further, so a line of that length is a failure and
        // not a wait.
        if (r >= ReadSize(s))
            return TOVA_E_GENERIC;
        if (pass > 0)
            return TOVA_E_WOULDBLOCK;
        r = THTTPStreamPool_Read(pool, s->fPoolDesc, &p, ReadSize(s), kPoolRead_FromSocket);
        if (Waiting(r))
            return r;
    }
}

bool BlankLine(const uint8_t* p, int32_t n) { return n == 1 || (n == 2 && p[0] == '\r'); }

int32_t ChunkSize(const uint8_t* p, int32_t n, bool* out_ok)
{
    int32_t a = 0, b = 0;
    while (b < n && p[b] != ';' && p[b] != '\r' && p[b] != '\n')
        ++b;
    while (a < b && IsSpace(p[a]))
        ++a;
    while (b > a && IsSpace(p[b - 1]))
        --b;
    *out_ok = b > a && b - a <= 7;
    int32_t size = 0;
    for (int32_t i = a; i < b && *out_ok; ++i) {
        const uint8_t c = p[i];
        const int32_t d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        *out_ok = d >= 0;
        size = size * 16 + d;
    }
    return size;
}

int32_t ReadChunked(THTTPStream* s, uint8_t* buffer, int32_t size, int32_t* out_count)
{
    THTTPStreamPool* pool = Pool(s);
    int32_t count = 0;
    // Once bytes are in hand, either kind of wait becomes TOVA_E_WOULDBLOCK, so the caller is not
    // told to sleep while it has data to use.
    auto progress = [&](int32_t r) { return count > 0 && Waiting(r) ? int32_t(TOVA_E_WOULDBLOCK) : r; };
    // The position is kept in fChunkLeft and the flags, so a call can stop anywhere and the next
    // goes on. When the data fills the buffer exactly, the last chunk is not read yet; the
    // following call finds it and returns a count of 0 with the state changed.
    while (count < size) {
        if (s->fFlags & kHTTPStream_LastChunk) {
            // Trailer lines up to the empty line join the response header.
            const uint8_t* line = nullptr;
            const int32_t n = TakeLine(s, &line);
            if (n <= 0)
                return progress(n == 0 ? TOVA_E_WOULDBLOCK : n);
            if (!BlankLine(line, n)) {
                s->fFlags |= kHTTPStream_Trailers;
                // Trailers go after the header text, while fHeaderEnd and fLinesLength stay as
                // they were, so the two can still be told apart.
                if (!THTTPText_Append(&s->fHeader, line, n))
                    return TOVA_E_NOMEM;
                THTTPStreamPool_SkipReadBuf(pool, s->fPoolDesc, n);
                continue;
            }
            THTTPStreamPool_SkipReadBuf(pool, s->fPoolDesc, n);
            THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED);
            return TOVA_E_WOULDBLOCK;
        }
        if (s->fChunkLeft == 0) {
            const uint8_t* line = nullptr;
            const int32_t n = TakeLine(s, &line);
            if (n <= 0)
                return progress(n == 0 ? TOVA_E_WOULDBLOCK : n);
            // The line ending that follows the previous chunk's data arrives as an empty line
            // before the next size.
            if (BlankLine(line, n)) {
                THTTPStreamPool_SkipReadBuf(pool, s->fPoolDesc, n);
                continue;
            }
            bool ok = false;
            const int32_t chunk = ChunkSize(line, n, &ok);
            if (!ok)
                return TOVA_E_GENERIC;
            THTTPStreamPool_SkipReadBuf(pool, s->fPoolDesc, n);
            if (chunk == 0) {
                s->fFlags |= kHTTPStream_LastChunk;
                continue;
            }
            s->fChunkLeft = chunk;
        }
        // Reads stop at the chunk's end so that framing bytes do not get into the body. With 96
        // bytes of room and 300 left in the chunk, 96 are read and 204 remain.
        const int32_t want = size - count < s->fChunkLeft ? size - count : s->fChunkLeft;
        const int32_t r = ReadInto(s, buffer ? buffer + count : nullptr, want);
        if (r == 0)
            return TOVA_HTTP_E_READ;
        if (r < 0)
            return progress(r);
        count += r;
        *out_count = count;
        s->fReceived += r;
        s->fChunkLeft -= r;
    }
    return TOVA_E_WOULDBLOCK;
}

}  // namespace

int32_t THTTPStream_ReadRawBody(THTTPStream* s, void* buffer, int32_t size, int32_t* out_count)
{
    *out_count = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    if (s->fFlags & kHTTPStream_Chunked)
        return ReadChunked(s, bytes, size, out_count);
    const bool known = s->fContentLength >= 0;
    // A known length caps the read, because further bytes on a kept-alive connection belong to the
    // next response. With 900 of 1000 received and a size of 4096, 100 are asked for. The size
    // must be positive, since a want of 0 marks the body as complete.
    const int32_t want = known && s->fContentLength - s->fReceived < size ? s->fContentLength - s->fReceived : size;
    if (want <= 0) {
        THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED);
        return TOVA_E_WOULDBLOCK;
    }
    const int32_t r = ReadInto(s, bytes, want);
    if (r < 0)
        return r;
    if (r == 0) {
        // A body of a known length that ends early is broken, not complete.
        if (known)
            return TOVA_HTTP_E_READ;
        THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED);
        return TOVA_E_WOULDBLOCK;
    }
    *out_count = r;
    s->fReceived += r;
    const bool coded = (s->fFlags & (kHTTPStream_Gzip | kHTTPStream_Deflate)) != 0;
    // The state moves with the last byte, so an uncoded body needs no extra read. With a coding
    // set it stays, and the next call changes it when nothing is left to want.
    if (known && s->fReceived >= s->fContentLength && !coded)
        THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED);
    return TOVA_E_WOULDBLOCK;
}

}  // namespace tova2::http
