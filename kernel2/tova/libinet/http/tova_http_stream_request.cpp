// HTTP streams: their life, the target and proxy chosen for a URL, the
// request bytes, the body, completing the header and resolving the connect
// host through the name cache and the DNS client.
#include <cstdio>
#include <cstring>

#include "tova/libinet/http/tova_http_stream.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_inet_header.h"

namespace tova2::http {

namespace {

// Builds an HTTP request as text and finds the address to connect to.
// THTTPStream_CreateSimpleRequest clears the stream and writes the request line and first headers;
// the AddHeader calls and THTTPStream_SetPostDataSS build on that, so they must come after it.
// THTTPStream_CompleteRequestHeader adds the body headers and the blank line, and fState then
// leads through THTTPStream_Resolve and, when a lookup is needed, THTTPStream_Resolving to the
// open state. Streams share their HTTPStream's limits, header masks, name cache, proxy address and
// credential cache. The calls near the end read and fill that credential cache.
constexpr const char* kMethods[TOVA_HTTP_METHODS] = {"OPTIONS", "GET",   "HEAD",  "POST",
                                                     "PUT",     "DELETE", "TRACE", "CONNECT"};
// Indexed by fVersion, so the order must follow the TOVA_HTTP_VERSION values. The texts go into
// both the request line and the CONNECT line.
constexpr const char* kVersions[TOVA_HTTP_VERSIONS] = {"HTTP/0.9", "HTTP/1.0", "HTTP/1.1"};

// Ids handed to HTTPHeader_TokenOfID and HTTPStream_MaskAllows. They must agree with the token
// table: a wrong number would write another header's name and test another header's mask bit.
enum : int32_t {
    kTok_CacheControl = 0,
    kTok_Connection = 1,
    kTok_Pragma = 3,
    kTok_ProxyConnection = 10,
    kTok_AcceptEncoding = 13,
    kTok_Authorization = 15,
    kTok_Host = 18,
    kTok_ProxyAuthorization = 25,
    kTok_Referer = 27,
    kTok_UserAgent = 29,
    kTok_Cookie = 30,
    kTok_ContentLength = 47,
    kTok_ContentType = 51,
};

// Leaves nil behind, so Reset can run again on a stream whose strings are already gone.
void Release(TFixedString* s)
{
    if (*s)
        TFixedString_Delete(*s);
    *s = tova_handle_nil;
}


// The first position of `needle` in the text, ASCII case ignored; -1 none.
int32_t IFind(const char* text, int32_t length, const char* needle, int32_t n)
{
    for (int32_t i = 0; i + n <= length; ++i)
        if (HTTPText_IEquals(text + i, needle, n))
            return i;
    return -1;
}

// Null counts as empty, which lets optional texts such as the extra headers be measured and
// appended without a test.
int32_t Len(const char* s) { return s ? int32_t(std::strlen(s)) : 0; }

// The line of the request text (after the request line) whose name is
// (name, length) with its colon: its offset and length with the CR LF; -1 none.
int32_t FindLine(const THTTPText* text, const char* name, int32_t length, int32_t* out_length)
{
    const char* p = text->fData;
    int32_t i = 0;
    while (i < text->fLength && p[i] != '\n')
        ++i;
    // With no line feed in the text this steps beyond fLength, the loop below does not run and the
    // result is -1.
    ++i;  // past the request line
    while (i < text->fLength) {
        int32_t end = i;
        while (end < text->fLength && p[end] != '\n')
            ++end;
        // The line feed belongs to the line, so RemoveLine cuts the whole line and leaves no blank
        // one, which would end the header early.
        if (end < text->fLength)
            ++end;
        if (end - i >= length && HTTPText_IEquals(p + i, name, length)) {
            *out_length = end - i;
            return i;
        }
        i = end;
    }
    return -1;
}

// Removes the first matching line; no match is not an error.
void RemoveLine(THTTPText* text, const char* name, int32_t length)
{
    int32_t line = 0;
    const int32_t at = FindLine(text, name, length, &line);
    if (at < 0)
        return;
    std::memmove(text->fData + at, text->fData + at + line, size_t(text->fLength - at - line));
    // The closing zero is not moved along. Until the next THTTPText_Append writes a new one, the
    // text must be read by fLength and not as a C string.
    text->fLength -= line;
}

// Name, one space, value, CR LF, unless the request mask forbids the token.
bool AppendHeader(THTTPStream* s, int32_t token, const char* value, int32_t length)
{
    // A forbidden header counts as success. Callers turn false into TOVA_E_NOMEM, so false here
    // would fail the whole request.
    if (!HTTPStream_MaskAllows(s->fClass->fRequestMask, token))
        return true;
    const THTTPHeaderToken* row = HTTPHeader_TokenOfID(token);
    return THTTPText_Append(&s->fRequest, row->fName, row->fNameLength) && THTTPText_Append(&s->fRequest, " ", 1) &&
           THTTPText_Append(&s->fRequest, value, length) && THTTPText_Append(&s->fRequest, "\r\n", 2);
}

bool AppendCS(THTTPText* text, const char* s) { return THTTPText_Append(text, s, Len(s)); }

// Whether a parameter value holds a byte that ends a token (a space, a
// control or one of the MIME specials).
bool NeedsQuotes(const uint8_t* value, int32_t length)
{
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = value[i];
        // The first test also catches a zero byte, which strchr would otherwise find at the end of
        // its list.
        if (c <= ' ' || c >= 0x7F || std::strchr("()<>@,;:\\\"/[]?=", c) != nullptr)
            return true;
    }
    return false;
}

bool AppendNumber(THTTPText* text, int32_t n)
{
    char digits[16];
    const int c = std::snprintf(digits, sizeof digits, "%d", int(n));
    return THTTPText_Append(text, digits, c);
}

// The ticket becomes -1 so that it cannot be cancelled twice; 0 is a valid ticket, hence the test
// for >= 0.
void CancelTicket(THTTPStream* s)
{
    if (s->fTicket >= 0)
        TDNS_Cancel(&s->fClass->fDNS, s->fTicket);
    s->fTicket = -1;
}

// Offsets and codes go to -1, meaning not known yet, because 0 is a usable offset into the header
// text.
void ClearResponse(THTTPStream* s)
{
    THTTPText_Free(&s->fHeader);
    s->fRspVersion = -1;
    s->fStatus = -1;
    s->fStatusLineOffset = s->fReasonOffset = s->fReasonLength = -1;
    s->fLinesOffset = s->fLinesLength = s->fHeaderEnd = -1;
    if (s->fDecoder)
        HTTPDecoder_Delete(s->fDecoder);
    s->fDecoder = nullptr;
}

// Every request starts here: the request data of the last one is dropped.
void Reset(THTTPStream* s)
{
    HTTPStream* c = s->fClass;
    // The connection is closed while fPoolDesc still names it; further down the field is
    // overwritten with -1.
    if (s->fPoolDesc >= 0)
        THTTPStream_Close(s);
    Release(&s->fURL);
    Release(&s->fURLHost);
    Release(&s->fConnectHost);
    tova_std_memory_free(s->fBody);
    s->fBody = nullptr;
    THTTPText_Free(&s->fRequest);
    THTTPText_Free(&s->fConnectRequest);
    CancelTicket(s);
    ClearResponse(s);
    // Assigned directly and not through THTTPStream_SetState, so the state trace does not see a
    // reset.
    s->fState = TOVA_HTTP_STREAM_ST_DORMANT;
    s->fRetry = 0;
    s->fFlags = 0;
    s->fMethod = TOVA_HTTP_METHOD_GET;
    s->fVersion = TOVA_HTTP_VERSION_1_1;
    s->fScheme = TOVA_HTTP_SCHEME_HTTP;
    // -1 means no body. A length of 0 is a body that is present but empty, and
    // THTTPStream_CompleteRequestHeader still sends a Content-Length for it.
    s->fBodyLength = -1;
    s->fChunk = nullptr;
    s->fChunkLength = 0;
    s->fChunkAccepted = -1;
    s->fRequestLength = 0;
    s->fSSLFlags = 0;
    s->fPathOffset = s->fPathLength = 0;
    s->fURLPort = s->fConnectPort = -1;
    std::memset(&s->fAddress, 0, sizeof s->fAddress);
    s->fPoolDesc = -1;
    s->fWritten = 0;
    s->fChunkLeft = 0;
    s->fReceived = 0;
    s->fContentLength = -1;
    s->fAuthInfo = s->fProxyAuthInfo = kHTTPAuthInfoNone;
    s->fInterim = 0;
    // The timeouts and the header limit are copied from the class for each request. A later change
    // to the class leaves a request already begun alone, and a value set on the stream lasts until
    // the next Reset.
    s->fConnectTimeout = c->fConnectTimeout;
    s->fReadTimeout = c->fReadTimeout;
    s->fWriteTimeout = c->fWriteTimeout;
    s->fMaxRequestHeader = c->fMaxRequestHeader;
    s->fKeepAliveTimeout = s->fKeepAliveMax = -1;
}

// A no-proxy entry matches the host itself or a domain the host ends in.
bool NoProxyMatches(const char* list, const char* host, int32_t host_length)
{
    if (!list)
        return false;
    const char* p = list;
    while (*p) {
        const char* end = p;
        while (*end && *end != ',')
            ++end;
        const char* a = p;
        const char* b = end;
        while (a < b && (*a == ' ' || *a == '\t'))
            ++a;
        while (b > a && (b[-1] == ' ' || b[-1] == '\t'))
            --b;
        const int32_t n = int32_t(b - a);
        if (n > 0) {
            if (n == host_length && std::memcmp(a, host, size_t(n)) == 0)
                return true;
            if (n < host_length && std::memcmp(host + host_length - n, a, size_t(n)) == 0 &&
                host[host_length - n - 1] == '.')
                return true;
        }
        p = *end ? end + 1 : end;
    }
    return false;
}

// The credentials' header for (target, host, port) and the request's path, remembered in *out_info.
bool AppendCredentials(THTTPStream* s, THTTPText* into, int32_t token, int32_t target, TFixedString host,
                       int32_t port, const char* path, int32_t path_length, const char* method,
                       THTTPAuthInfoId* out_info)
{
    *out_info = kHTTPAuthInfoNone;
    // With no stored credentials there is nothing to copy or look up, and *out_info stays at none.
    if (!s->fClass->fAuthCache.fRoot)
        return true;
    TURLStringText h(host);
    TURLStringText url(s->fURL);
    // Credentials are looked up by path alone: "/a/b?x=1" is cut to "/a/b".
    if (const void* query = std::memchr(path, '?', size_t(path_length)))
        path_length = int32_t(static_cast<const char*>(query) - path);
    // The cache compares whole texts; the stream's spans are not terminated.
    char* host_text = HTTPStream_CopyText(h.Text(), h.Length());
    char* path_text = HTTPStream_CopyText(path, path_length);
    if (!host_text || !path_text) {
        tova_std_memory_free(host_text);
        tova_std_memory_free(path_text);
        return false;
    }
    // For the proxy the path is null, since proxy credentials are kept by host and port and not by
    // directory.
    char* value = THTTPAuthCache_MakeAuthorization(&s->fClass->fAuthCache, target, host_text, port,
                                                   target == TOVA_HTTP_AUTH_TARGET_PROXY ? nullptr : path_text,
                                                   method, url.Text(), url.Length(), out_info);
    tova_std_memory_free(host_text);
    tova_std_memory_free(path_text);
    // No value means the request goes out without this header; it is not treated as a failure.
    if (!value)
        return true;
    bool made = true;
    if (HTTPStream_MaskAllows(s->fClass->fRequestMask, token)) {
        const THTTPHeaderToken* row = HTTPHeader_TokenOfID(token);
        made = THTTPText_Append(into, row->fName, row->fNameLength) && THTTPText_Append(into, " ", 1) &&
               AppendCS(into, value) && THTTPText_Append(into, "\r\n", 2);
    }
    // The value holds the password in the clear (Basic) or a replayable response.
    std::memset(value, 0, std::strlen(value));
    tova_std_memory_free(value);
    return made;
}

// "CONNECT host:port version", Host, User-Agent, Proxy-Authorization, blank line.
int32_t BuildConnectRequest(THTTPStream* s, const char* host, int32_t host_length)
{
    HTTPStream* c = s->fClass;
    THTTPText* t = &s->fConnectRequest;
    bool made = AppendCS(t, "CONNECT ") && THTTPText_Append(t, host, host_length) && THTTPText_Append(t, ":", 1) &&
                AppendNumber(t, s->fURLPort) && THTTPText_Append(t, " ", 1) && AppendCS(t, kVersions[s->fVersion]) &&
                THTTPText_Append(t, "\r\n", 2);
    // The port is written even when it is the scheme's default, unlike in the Host line of the
    // request itself.
    if (made && HTTPStream_MaskAllows(c->fRequestMask, kTok_Host))
        made = AppendCS(t, "Host: ") && THTTPText_Append(t, host, host_length) && THTTPText_Append(t, ":", 1) &&
               AppendNumber(t, s->fURLPort) && THTTPText_Append(t, "\r\n", 2);
    TURLStringText agent(c->fUserAgent);
    if (made && agent.Length() > 0)
        made = AppendCS(t, "User-Agent: ") && THTTPText_Append(t, agent.Text(), agent.Length()) &&
               THTTPText_Append(t, "\r\n", 2);
    // The proxy's credentials go here and are left out of the tunnelled request, where the target
    // server would receive them.
    if (made) {
        TURLStringText url(s->fURL);
        made = AppendCredentials(s, t, kTok_ProxyAuthorization, TOVA_HTTP_AUTH_TARGET_PROXY, c->fProxyHost,
                                 s->fConnectPort, url.Text() + s->fPathOffset, s->fPathLength, "CONNECT",
                                 &s->fProxyAuthInfo);
    }
    made = made && THTTPText_Append(t, "\r\n", 2);
    return made ? TOVA_E_OK : TOVA_E_NOMEM;
}

// Decimal digits only: "8080" gives 8080, while "80a" gives -1, which URLHostAndPort takes as no
// explicit port. Empty text would give 0, so the caller tests the length first.
int32_t ParsePort(const char* text, int32_t length)
{
    int32_t port = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9' || port > 65535)
            return -1;
        port = port * 10 + (text[i] - '0');
    }
    return port;
}

// The URL's host (without user information) and port: its explicit one, else the scheme's default.
URLStringSpan URLHostAndPort(HTTPStream* c, const URLStringSpans& spans, bool* out_https, int32_t* out_port,
                             bool* out_explicit)
{
    // The scheme span includes its colon, hence six bytes for "https:". Other schemes are treated
    // as plain http.
    const URLStringSpan& scheme = spans.fSpan[TOVA_URLSPAN_SCHEME];
    *out_https = scheme.fLength == 6 && HTTPText_IEquals(scheme.fText, "https:", 6);
    URLStringSpan host = spans.fSpan[TOVA_URLSPAN_AUTHORITY];
    for (int32_t i = 0; i < host.fLength; ++i)
        if (host.fText[i] == '@') {
            host.fText += i + 1;
            host.fLength -= i + 1;
            break;
        }
    const URLStringSpan& port = spans.fSpan[TOVA_URLSPAN_PORT];
    const int32_t explicit_port = port.fLength > 0 ? ParsePort(port.fText, port.fLength) : -1;
    *out_explicit = explicit_port >= 0;
    *out_port = explicit_port >= 0 ? explicit_port : *out_https ? c->fHTTPSPort : c->fHTTPPort;
    return host;
}

void Notify(THTTPStream* s, int32_t event)
{
    if (s->fNotify)
        s->fNotify(s, s->fURL, event, s->fNotifyData);
}

// The list runs from the most recently used entry to the least. An existing entry is unlinked,
// given the new address and put in front; a new one gets its own reference to the host.
void PutInNameCache(HTTPStream* c, TFixedString host, const TPeerAddress& address)
{
    THTTPNameCacheEntry** link = &c->fNameCache;
    // Hosts are compared by handle and not by text, so a match depends on equal hosts having equal
    // handles.
    while (*link && (*link)->fHost != host)
        link = &(*link)->fNext;
    THTTPNameCacheEntry* e = *link;
    if (e) {
        *link = e->fNext;
    } else {
        e = static_cast<THTTPNameCacheEntry*>(tova_std_memory_zeroalloc(int32_t(sizeof *e)));
        if (!e)
            return;  // the cache is only a saving
        e->fHost = FixedString_NewFS(host);
    }
    e->fAddress = address;
    e->fNext = c->fNameCache;
    c->fNameCache = e;
    // Keeps the first fNameCacheMax entries. With a limit of 2 and the list C, B, A, the walk
    // passes C and B and drops A. With a limit of 0 the entry just added goes too.
    int32_t kept = 0;
    for (link = &c->fNameCache; *link; ++kept) {
        if (kept < c->fNameCacheMax) {
            link = &(*link)->fNext;
            continue;
        }
        // link stays where it is after a drop, because it now points to the entry that followed.
        THTTPNameCacheEntry* dropped = *link;
        *link = dropped->fNext;
        Release(&dropped->fHost);
        tova_std_memory_free(dropped);
    }
}

bool FindInNameCache(HTTPStream* c, TFixedString host, TPeerAddress* out)
{
    for (THTTPNameCacheEntry** link = &c->fNameCache; *link; link = &(*link)->fNext) {
        THTTPNameCacheEntry* e = *link;
        if (e->fHost != host)
            continue;
        *link = e->fNext;
        // A hit moves to the front, so that trimming in PutInNameCache drops the hosts unused for
        // longest.
        e->fNext = c->fNameCache;
        c->fNameCache = e;
        *out = e->fAddress;
        return true;
    }
    return false;
}

// Does nothing for a direct stream. For a proxied one it stores the address on the class, and
// later proxied streams take it in THTTPStream_Resolve without parsing or lookup.
void CacheProxyAddress(THTTPStream* s)
{
    HTTPStream* c = s->fClass;
    if (!(s->fFlags & kHTTPStream_ThroughProxy))
        return;
    c->fProxyAddress = s->fAddress;
    c->fFlags |= kHTTPClass_ProxyAddressCached;
    const uint8_t* a = s->fAddress.fAddress;
    HTTPStream_Debug(c, "HTTPStream-Resolve ProxyResolved:%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
}

}  // namespace

bool THTTPText_Append(THTTPText* text, const void* bytes, int32_t length)
{
    // Returns before bytes is touched, so a null pointer with length 0 is allowed. It also
    // allocates nothing: fData may still be null after appending an empty text.
    if (length <= 0)
        return true;
    // One byte more than the content is kept for the closing zero. Appending 100 bytes to an empty
    // text needs 101, so the capacity doubles once from 64 to 128.
    if (text->fLength + length + 1 > text->fCapacity) {
        int32_t capacity = text->fCapacity > 0 ? text->fCapacity : 64;
        while (capacity < text->fLength + length + 1)
            capacity *= 2;
        auto* grown = static_cast<char*>(tova_std_memory_realloc(text->fData, capacity));
        if (!grown)
            return false;
        // The fields change only after the growth succeeded; on failure the text keeps its old
        // content and length.
        text->fData = grown;
        text->fCapacity = capacity;
    }
    std::memcpy(text->fData + text->fLength, bytes, size_t(length));
    text->fLength += length;
    text->fData[text->fLength] = 0;
    return true;
}

void THTTPText_Free(THTTPText* text)
{
    tova_std_memory_free(text->fData);
    *text = {};
}

// The trace hook runs after the assignment and so sees the new state.
void THTTPStream_SetState(THTTPStream* stream, int32_t state)
{
    stream->fState = int16_t(state);
    if (stream->fClass->fStateTrace)
        stream->fClass->fStateTrace(stream);
}

THTTPStream* HTTPStream_New(HTTPStream* self)
{
    auto* s = static_cast<THTTPStream*>(tova_std_memory_zeroalloc(int32_t(sizeof(THTTPStream))));
    if (!s)
        return nullptr;
    s->fClass = self;
    s->fNext = self->fStreams;
    self->fStreams = s;
    s->fNotify = self->fNotify;
    s->fNotifyData = self->fNotifyData;
    // These two must be -1 before Reset runs. The zeroed memory would otherwise read as ticket 0
    // and pool descriptor 0, and Reset would cancel and close things this stream does not own.
    s->fTicket = -1;
    s->fPoolDesc = -1;
    Reset(s);
    return s;
}

void THTTPStream_Delete(THTTPStream* stream)
{
    if (!stream)
        return;
    THTTPStream_Close(stream);
    // Sent before Reset, while fURL is still there for the callback, and before the stream leaves
    // the list and is freed.
    Notify(stream, kHTTPNotify_Deleted);
    Reset(stream);
    HTTPStream* c = stream->fClass;
    // Walks the links and not the nodes, so removing the head needs no special case.
    for (THTTPStream** link = &c->fStreams; *link; link = &(*link)->fNext)
        if (*link == stream) {
            *link = stream->fNext;
            break;
        }
    tova_std_memory_free(stream);
}

int32_t THTTPStream_CreateSimpleRequest(THTTPStream* s, int32_t method, TURLString url, const char* extra,
                                        int32_t version, tova_bool no_cache, tova_bool pipeline, uint32_t ssl_flags)
{
    HTTPStream* c = s->fClass;
    // Pipelining is accepted for HTTP/1.1 only. The stream must be dormant or obsolete, so a
    // request under way is not overwritten.
    const bool usable = (s->fState == TOVA_HTTP_STREAM_ST_DORMANT || s->fState == TOVA_HTTP_STREAM_ST_OBSOLETE) &&
                        method >= 0 && method < TOVA_HTTP_METHODS && version >= 0 && version < TOVA_HTTP_VERSIONS &&
                        url && c->fUserAgent && (!pipeline || version == TOVA_HTTP_VERSION_1_1);
    TOVA_ASSERT(usable);
    if (!usable)
        return TOVA_E_INVAL;
    // Comes after the checks: a refused call leaves the stream's old data as it was.
    Reset(s);
    s->fMethod = method;
    s->fVersion = int16_t(version);
    s->fSSLFlags = ssl_flags;
    const int32_t extra_length = Len(extra);
    // Only a starting capacity; THTTPText_Append grows the buffer when the request needs more.
    s->fRequest.fData = static_cast<char*>(
        tova_std_memory_alloc(35 + extra_length + Len(c->fDefaultHeaders) + 1));
    if (!s->fRequest.fData)
        return TOVA_E_NOMEM;
    s->fRequest.fCapacity = 35 + extra_length + Len(c->fDefaultHeaders) + 1;

    // Target and proxy.
    s->fURL = FixedString_NewFS(url);
    // The host and path spans point into this text and are used until the end of the method, so it
    // has to stay in scope that long.
    TURLStringText text(url);
    URLStringSpans spans;
    (void)URLString_SplitParts(text.Text(), text.Length(), &spans);
    bool https, explicit_port;
    const URLStringSpan host = URLHostAndPort(c, spans, &https, &s->fURLPort, &explicit_port);
    s->fScheme = https ? TOVA_HTTP_SCHEME_HTTPS : TOVA_HTTP_SCHEME_HTTP;
    if (explicit_port)
        s->fFlags |= kHTTPStream_ExplicitPort;
    const URLStringSpan& path = spans.fSpan[TOVA_URLSPAN_PATH_QUERY];
    // Stored as an offset from the start of the URL, so the path can be found again after this
    // text is released, as BuildConnectRequest does.
    s->fPathOffset = int16_t(path.fText - text.Text());
    s->fPathLength = int16_t(path.fLength);
    s->fURLHost = FixedString_NewSS(host.fText, host.fLength);
    if (!s->fURL || !s->fURLHost)
        return TOVA_E_NOMEM;
    // The no-proxy list is tested against the host without user information.
    const bool proxy = (c->fFlags & kHTTPClass_UseProxy) && c->fProxyHost &&
                       !NoProxyMatches(c->fNoProxy, host.fText, host.fLength);
    if (proxy) {
        s->fConnectHost = FixedString_NewFS(c->fProxyHost);
        s->fConnectPort = https ? c->fProxyHTTPSPort : c->fProxyHTTPPort;
        s->fFlags |= kHTTPStream_ThroughProxy;
        // Lowered before the CONNECT text and the request line are written. Both print fVersion,
        // and the Cache-Control choice below depends on it as well.
        if (!(c->fFlags & kHTTPClass_HTTP11OverProxy))
            s->fVersion = TOVA_HTTP_VERSION_1_0;
    } else {
        s->fConnectHost = FixedString_NewFS(s->fURLHost);
        s->fConnectPort = s->fURLPort;
    }
    if (proxy && https) {
        const int32_t r = BuildConnectRequest(s, host.fText, host.fLength);
        if (r != TOVA_E_OK)
            return r;
    }

    // The request line. An empty path asks for the root: a request target
    // is never empty.
    THTTPText* t = &s->fRequest;
    bool made = AppendCS(t, kMethods[method]) && THTTPText_Append(t, " ", 1);
    // A proxy needs the whole URL to know where to send a plain request. For https the tunnel
    // already leads to the server, so the path is enough, as on a direct connection.
    if (proxy && !https)
        made = made && THTTPText_Append(t, text.Text(), text.Length());
    else if (path.fLength > 0)
        made = made && THTTPText_Append(t, path.fText, path.fLength);
    else
        made = made && THTTPText_Append(t, "/", 1);
    made = made && THTTPText_Append(t, " ", 1) && AppendCS(t, kVersions[s->fVersion]) &&
           THTTPText_Append(t, "\r\n", 2);
    if (!made)
        return TOVA_E_NOMEM;
    // Failures before this point leave the state dormant, as Reset set it. The length test below
    // comes after the change, so an overlong line is reported in the created state.
    THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_REQ_CREATED);
    // The count includes the CR LF; a limit of 0 or less means none.
    if (c->fMaxRequestLine > 0 && t->fLength > c->fMaxRequestLine)
        return TOVA_HTTP_E_REQUEST_LINE;

    made = AppendCS(t, c->fDefaultHeaders);
    if (made && HTTPStream_MaskAllows(c->fRequestMask, kTok_Host)) {
        made = AppendCS(t, "Host: ") && THTTPText_Append(t, host.fText, host.fLength);
        if (made && (s->fFlags & kHTTPStream_ExplicitPort))
            made = THTTPText_Append(t, ":", 1) && AppendNumber(t, s->fURLPort);
        made = made && THTTPText_Append(t, "\r\n", 2);
    }
    TURLStringText agent(c->fUserAgent);
    // A User-Agent line in the caller's extra headers takes the place of the configured one;
    // otherwise both would be sent.
    if (made && agent.Length() > 0 && IFind(extra, extra_length, "User-Agent:", 11) < 0)
        made = AppendHeader(s, kTok_UserAgent, agent.Text(), agent.Length());
    if (made)
        made = AppendCredentials(s, t, kTok_Authorization, TOVA_HTTP_AUTH_TARGET_SERVER, s->fURLHost, s->fURLPort,
                                 path.fText, path.fLength, kMethods[method], &s->fAuthInfo);
    // For https the proxy's credentials are already in the CONNECT request.
    if (made && proxy && !https)
        made = AppendCredentials(s, t, kTok_ProxyAuthorization, TOVA_HTTP_AUTH_TARGET_PROXY, c->fProxyHost,
                                 s->fConnectPort, path.fText, path.fLength, kMethods[method], &s->fProxyAuthInfo);
    if (made && no_cache) {
        made = AppendHeader(s, kTok_Pragma, "no-cache", 8);
        if (made && s->fVersion == TOVA_HTTP_VERSION_1_1)
            made = AppendHeader(s, kTok_CacheControl, "no-cache", 8);
    }
    // A tunnelled https request counts as direct here, since the proxy does not read its headers.
    // A plain proxied request gets Proxy-Connection instead, and only if the class asks for it.
    if (made && (!proxy || https))
        made = AppendHeader(s, kTok_Connection, "Keep-Alive", 10);
    else if (made && (c->fFlags & kHTTPClass_ProxyConnection))
        made = AppendHeader(s, kTok_ProxyConnection, "Keep-Alive", 10);
    if (made && !(c->fRules & kHTTPRules_IdentityOnly))
        made = AppendHeader(s, kTok_AcceptEncoding, "deflate, gzip", 13);
    // Copied as it stands, so the caller must supply complete lines, each with its CR LF. Headers
    // added later are written after these.
    made = made && THTTPText_Append(t, extra, extra_length);
    if (!made)
        return TOVA_E_NOMEM;
    if (!https) {
        if (pipeline)
            s->fFlags |= kHTTPStream_Pipelined;
        else
            s->fFlags &= ~kHTTPStream_Pipelined;
    }
    // The callback runs before THTTPStream_CreateRequest adds the referer and cookies, so it does
    // not see those lines.
    Notify(s, kHTTPNotify_RequestBuilt);
    return TOVA_E_OK;
}

// Adds the two headers that depend on browsing state to the simple request. Both go through the
// AddHeader path, so a Referer or Cookie line already in the extra headers is replaced.
int32_t THTTPStream_CreateRequest(THTTPStream* s, int32_t method, TURLString url, const char* extra,
                                  TURLString referer, int32_t version, tova_bool no_cache, tova_bool pipeline,
                                  uint32_t ssl_flags)
{
    int32_t r = THTTPStream_CreateSimpleRequest(s, method, url, extra, version, no_cache, pipeline, ssl_flags);
    if (r != TOVA_E_OK)
        return r;
    HTTPStream* c = s->fClass;
    if ((c->fFlags & kHTTPClass_SendReferer) && referer && TFixedString_Length(referer) > 0 &&
        THTTPStream_AddHeaderTS(s, kTok_Referer, referer) != TOVA_E_OK)
        return TOVA_E_NOMEM;
    if (c->fFlags & kHTTPClass_SendCookies) {
        int32_t length = 0;
        const TString cookies =
            HTTPStream_MakeCookiesString(c, url, s->fScheme == TOVA_HTTP_SCHEME_HTTPS, &length);
        if (cookies) {
            // The pointer holds only while the handle is locked. THTTPStream_AddHeaderSS copies
            // the bytes, so the string can be unlocked and freed before the result is looked at.
            const char* p = static_cast<const char*>(tova_std_vhandle_lock(cookies));
            r = THTTPStream_AddHeaderSS(s, kTok_Cookie, p, length);
            tova_std_vhandle_unlock(cookies);
            tova_std_vhandle_free(cookies);
            if (r != TOVA_E_OK)
                return TOVA_E_NOMEM;
        }
    }
    return TOVA_E_OK;
}

// Sets a header rather than adding a second one: an earlier line of that name is removed and the
// new one goes at the end. Call it after the request is created and before
// THTTPStream_CompleteRequestHeader writes the blank line, or the new line would follow the end of
// the header.
int32_t THTTPStream_AddHeaderSS(THTTPStream* s, int32_t token, const char* value, int32_t length)
{
    const THTTPHeaderToken* row = HTTPHeader_TokenOfID(token);
    TOVA_ASSERT(row != nullptr && s->fRequest.fData != nullptr);
    if (!row || !s->fRequest.fData)
        return TOVA_E_INVAL;
    // Done before the mask is tested, so for a forbidden token the old line disappears, no new one
    // is written and the result is still TOVA_E_OK.
    RemoveLine(&s->fRequest, row->fName, row->fNameLength);
    return AppendHeader(s, token, value, length) ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t THTTPStream_AddHeaderTS(THTTPStream* s, int32_t token, TFixedString value)
{
    // A null value leaves an existing line of that name in place.
    if (!value)
        return TOVA_E_OK;
    TURLStringText text(value);
    return THTTPStream_AddHeaderSS(s, token, text.Text(), text.Length());
}

int32_t THTTPStream_AddHeaderLineSS(THTTPStream* s, const char* text, int32_t length)
{
    TOVA_ASSERT(s->fRequest.fData != nullptr);
    if (!s->fRequest.fData)
        return TOVA_E_INVAL;
    int32_t colon = -1;
    // Looks for a colon followed by a space. In "Accept: a" it is at 6, so the name with its colon
    // is 7 bytes and the value starts at 8.
    for (int32_t i = 0; i + 1 < length && colon < 0; ++i)
        if (text[i] == ':' && text[i + 1] == ' ')
            colon = i;
    bool made;
    if (colon < 0) {
        // Without a name the text is written behind a leading space, which HTTP reads as a
        // continuation of the line before.
        made = THTTPText_Append(&s->fRequest, " ", 1) && THTTPText_Append(&s->fRequest, text, length) &&
               THTTPText_Append(&s->fRequest, "\r\n", 2);
    } else {
        RemoveLine(&s->fRequest, text, colon + 1);
        // A name the token table does not know has no mask bit and is passed through.
        const THTTPHeaderTokenEntry* token = HTTPHeader_LookupToken(text, colon + 1);
        if (token && !HTTPStream_MaskAllows(s->fClass->fRequestMask, token->fToken.fID))
            return TOVA_E_OK;
        made = THTTPText_Append(&s->fRequest, text, colon + 1) && THTTPText_Append(&s->fRequest, " ", 1) &&
               THTTPText_Append(&s->fRequest, text + colon + 2, length - colon - 2) &&
               THTTPText_Append(&s->fRequest, "\r\n", 2);
    }
    return made ? TOVA_E_OK : TOVA_E_NOMEM;
}

// Call it after the request is created, since Reset drops the body, and before the header is
// completed, which reads the length and flags set here.
int32_t THTTPStream_SetPostDataSS(THTTPStream* s, int32_t type, const void* bytes, int32_t length)
{
    const int32_t limit = s->fClass->fMaxRequestBody;
    // Tested before the old body is freed, so a refused body leaves the earlier one and its flags
    // in place. A limit of 0 or less means none.
    if (limit > 0 && length > limit)
        return TOVA_HTTP_E_BODY;
    tova_std_memory_free(s->fBody);
    s->fBody = nullptr;
    // The two flags record the type for THTTPStream_CompleteRequestHeader: both set is text/plain,
    // the form flag alone is a URL-encoded form, and neither is multipart.
    s->fFlags &= ~(kHTTPStream_FormBody | kHTTPStream_TextPlain);
    if (type == kHTTPPost_Text)
        s->fFlags |= kHTTPStream_FormBody | kHTTPStream_TextPlain;
    else if (type != kHTTPPost_Multipart)
        s->fFlags |= kHTTPStream_FormBody;
    if (bytes && length > 0) {
        s->fBody = static_cast<uint8_t*>(tova_std_memory_alloc(length));
        if (!s->fBody)
            return TOVA_E_NOMEM;
        std::memcpy(s->fBody, bytes, size_t(length));
    }
    // Any negative length becomes -1, no body. With null bytes and a positive length nothing is
    // stored, but the length is kept and announced.
    s->fBodyLength = length < 0 ? -1 : length;
    return TOVA_E_OK;
}

int32_t THTTPStream_CompleteRequestHeader(THTTPStream* s)
{
    HTTPStream* c = s->fClass;
    THTTPText* t = &s->fRequest;
    int32_t unused = 0;
    // Lines the caller already supplied win over the ones worked out below.
    const bool has_type = FindLine(t, "Content-Type:", 13, &unused) >= 0;
    const bool has_length = FindLine(t, "Content-Length:", 15, &unused) >= 0;
    if (s->fBodyLength >= 0) {
        if (!has_type) {
            bool made;
            if (s->fFlags & kHTTPStream_FormBody) {
                made = (s->fFlags & kHTTPStream_TextPlain)
                           ? AppendHeader(s, kTok_ContentType, "text/plain", 10)
                           : AppendHeader(s, kTok_ContentType, "application/x-www-form-urlencoded", 33);
            } else {
                // The boundary is the body's first line without its two dashes.
                const uint8_t* b = s->fBody;
                int32_t line = 0;
                // For a body starting "--AaB03x\r\n" the count stops at 8, and the boundary is the
                // 6 bytes after the dashes.
                while (b && line < s->fBodyLength && b[line] != '\r' && b[line] != '\n')
                    ++line;
                // A multipart body that is missing or does not start with two dashes gives no
                // boundary, and the call ends with TOVA_E_NOMEM.
                made = b && line > 1 && s->fBodyLength >= 2 && b[0] == '-' && b[1] == '-';
                if (made) {
                    // A boundary with a space or a special character is sent
                    // quoted: unquoted, the parameter would end at it.
                    const bool quoted = NeedsQuotes(b + 2, line - 2);
                    THTTPText value{};
                    made = AppendCS(&value, " multipart/form-data; boundary=") &&
                           (!quoted || THTTPText_Append(&value, "\"", 1)) &&
                           THTTPText_Append(&value, b + 2, line - 2) &&
                           (!quoted || THTTPText_Append(&value, "\"", 1)) &&
                           AppendHeader(s, kTok_ContentType, value.fData, value.fLength);
                    THTTPText_Free(&value);
                }
            }
            if (!made)
                return TOVA_E_NOMEM;
        }
        if (!has_length) {
            char digits[16];
            const int n = std::snprintf(digits, sizeof digits, "%d", int(s->fBodyLength));
            if (!AppendHeader(s, kTok_ContentLength, digits, n))
                return TOVA_E_NOMEM;
        }
    }
    // Ends the header. A line appended after this would be read as part of the body.
    if (!THTTPText_Append(t, "\r\n", 2))
        return TOVA_E_NOMEM;
    // THTTPStream_GetTransferCounts uses this as the header's share, so its total leaves the
    // header out until this point.
    s->fRequestLength = t->fLength;
    // A hook that returns false stops the request here: the state does not move on and the request
    // is not marked complete.
    if (c->fRequestReadyHook && !c->fRequestReadyHook(s))
        return TOVA_E_NOMEM;
    int32_t line_end = 0;
    while (line_end < t->fLength && t->fData[line_end] != '\n')
        ++line_end;
    // Counts the bytes after the request line, blank line included: with a 16-byte request line
    // and 27 bytes in all, 11 are compared. Here 0 is a real limit and only a negative value turns
    // the test off, unlike the limits for request line and body.
    if (s->fMaxRequestHeader >= 0 && t->fLength - (line_end + 1) > s->fMaxRequestHeader)
        return TOVA_HTTP_E_HEADER_LINES;
    s->fFlags |= kHTTPStream_RequestComplete;
    THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_REQ_RESOLVE);
    // Not an error: the state has moved on and the caller should run the next step. The resolve
    // methods use the same code this way.
    return TOVA_E_WOULDBLOCK;
}

int32_t THTTPStream_Resolve(THTTPStream* s)
{
    HTTPStream* c = s->fClass;
    // Tested first, so once the proxy is known its name is neither parsed nor searched for in the
    // name cache.
    if ((s->fFlags & kHTTPStream_ThroughProxy) && (c->fFlags & kHTTPClass_ProxyAddressCached)) {
        s->fAddress = c->fProxyAddress;
        THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_REQ_OPEN);
        return TOVA_E_WOULDBLOCK;
    }
    TURLStringText host(s->fConnectHost);
    TInetAddress literal;
    const bool is_literal = tova_inet_parse_address(host.Text(), host.Length(), &literal);
    if (is_literal)
        std::memcpy(&s->fAddress, &literal, sizeof s->fAddress);
    // A literal address skips the cache search, which would otherwise add nothing, and is not
    // entered in the cache. For a proxy, either kind of hit is also remembered on the class.
    if (is_literal || FindInNameCache(c, s->fConnectHost, &s->fAddress)) {
        HTTPStream_Debug(c, "HTTPStream-Resolve CacheHIT");
        CacheProxyAddress(s);
        THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_REQ_OPEN);
        return TOVA_E_WOULDBLOCK;
    }
    const int32_t ticket = TDNS_RequestResolve(&c->fDNS, host.Text(), host.Length());
    HTTPStream_Debug(c, "HTTPStream-GetDNSTicket %d", ticket);
    // State and ticket are unchanged, so the same step can simply be run again later.
    if (ticket == TOVA_E_IOSLEEP)
        return TOVA_E_IOSLEEP;
    if (ticket < 0)
        return TOVA_HTTP_E_LOOKUP_START;
    s->fTicket = ticket;
    THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_REQ_RESOLVING);
    return TOVA_E_WOULDBLOCK;
}

int32_t THTTPStream_Resolving(THTTPStream* s)
{
    HTTPStream* c = s->fClass;
    const int32_t r = TDNS_IsResolved(&c->fDNS, s->fTicket);
    // Still waiting. TOVA_E_WOULDBLOCK is also what success returns below, so fState tells the two
    // apart: it stays at resolving here and becomes open there.
    if (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP)
        return r;
    if (r != TOVA_E_OK) {
        // Logged before CancelTicket, which sets fTicket to -1.
        HTTPStream_Debug(c, "THTTPStreamResolving-LookupError: Ticket%d, %d", s->fTicket, r);
        CancelTicket(s);
        return r == TOVA_E_GENERIC ? TOVA_HTTP_E_LOOKUP_BAD : TOVA_HTTP_E_LOOKUP_GAVE_UP;
    }
    // The address must be fetched before the ticket is cancelled; one address is asked for, and
    // the connect uses that one.
    const int32_t got = TDNS_GetAddress(&c->fDNS, s->fTicket, &s->fAddress, 1);
    if (got < 1) {
        HTTPStream_Debug(c, "THTTPStreamResolving-GetAdderError: Ticket%d, %d", s->fTicket, got);
        CancelTicket(s);
        return got == TOVA_E_NOTFOUND || got == 0 ? TOVA_HTTP_E_NO_ADDRESS : got;
    }
    const uint8_t* a = s->fAddress.fAddress;
    HTTPStream_Debug(c, "THTTPStreamResolving-Resolved: Ticket%d IP:%d.%d.%d.%d", s->fTicket, a[0], a[1], a[2], a[3]);
    // The ticket is given up on success too, as the address is now in fAddress.
    CancelTicket(s);
    PutInNameCache(c, s->fConnectHost, s->fAddress);
    CacheProxyAddress(s);
    THTTPStream_SetState(s, TOVA_HTTP_STREAM_ST_REQ_OPEN);
    return TOVA_E_WOULDBLOCK;
}

// Finds the next line of that name and returns where its value lies, with blanks and the CR
// trimmed. To list repeated headers, pass the last returned offset as from. With "Via: a\r\nVia:
// b\r\n" the first call gives offset 5; the second, from 5, moves on to the line at 8 and gives
// 13.
tova_bool THTTPStream_GetHeaderSSWithOffset(THTTPStream* s, int32_t token, int32_t from, int32_t* out_offset,
                                            int32_t* out_length)
{
    *out_offset = -1;
    *out_length = 0;
    const THTTPHeaderToken* row = HTTPHeader_TokenOfID(token);
    if (!row || !(s->fFlags & kHTTPStream_HeaderReceived) || !s->fHeader.fData ||
        !HTTPStream_MaskAllows(s->fClass->fResponseMask, token))
        return tova_false;
    const char* p = s->fHeader.fData;
    const int32_t n = s->fHeader.fLength;
    int32_t i = from < 0 ? 0 : from;
    // From a line start: the offset may point inside a line.
    while (i > 0 && i < n && p[i - 1] != '\n')
        ++i;
    while (i < n) {
        int32_t end = i;
        while (end < n && p[end] != '\n')
            ++end;
        // The name in the token row includes its colon, so a longer header name with the same
        // beginning does not match.
        if (end - i >= row->fNameLength && HTTPText_IEquals(p + i, row->fName, row->fNameLength)) {
            int32_t a = i + row->fNameLength, b = end;
            while (a < b && (p[a] == ' ' || p[a] == '\t'))
                ++a;
            while (b > a && (p[b - 1] == '\r' || p[b - 1] == ' ' || p[b - 1] == '\t'))
                --b;
            *out_offset = a;
            *out_length = b - a;
            return tova_true;
        }
        i = end + 1;
    }
    return tova_false;
}

int32_t THTTPStream_GetScheme(const THTTPStream* s) { return s->fScheme; }
int32_t THTTPStream_GetState(const THTTPStream* s) { return s->fState; }
tova_bool THTTPStream_IsHeaderReceived(const THTTPStream* s) { return (s->fFlags & kHTTPStream_HeaderReceived) != 0; }
// Until the whole header has arrived, this and the two header getters below give -1, null or 0,
// even if part of the header is already stored.
int32_t THTTPStream_GetStatusCode(const THTTPStream* s)
{
    return THTTPStream_IsHeaderReceived(s) ? s->fStatus : -1;
}
const char* THTTPStream_GetResponseHeader(const THTTPStream* s)
{
    return THTTPStream_IsHeaderReceived(s) ? s->fHeader.fData : nullptr;
}
int32_t THTTPStream_GetResponseHeaderLength(const THTTPStream* s)
{
    return THTTPStream_IsHeaderReceived(s) ? s->fHeader.fLength : 0;
}
int32_t THTTPStream_GetContentLength(const THTTPStream* s) { return s->fContentLength; }
int32_t THTTPStream_GetEntityLength(const THTTPStream* s) { return s->fReceived; }

// The body counts only when its length is above 0, because -1 stands for no body. The CONNECT text
// is not part of the total.
void THTTPStream_GetTransferCounts(const THTTPStream* s, int32_t* out_total, int32_t* out_written)
{
    *out_total = s->fRequestLength + (s->fBodyLength > 0 ? s->fBodyLength : 0);
    *out_written = s->fWritten;
}

// Without a pool descriptor there is no timer to stop, so the call does nothing;
// THTTPStream_ResumeTimer does the same.
void THTTPStream_SuspendTimer(THTTPStream* s)
{
    if (s->fPoolDesc >= 0)
        THTTPStreamPool_SuspendTimer(&s->fClass->fPool, s->fPoolDesc);
}

void THTTPStream_ResumeTimer(THTTPStream* s)
{
    if (s->fPoolDesc >= 0)
        THTTPStreamPool_ResumeTimer(&s->fClass->fPool, s->fPoolDesc);
}

// Points into the live buffer: adding a header may move it, and the next request frees it. Read it
// by the returned length, since removing a line does not move the closing zero.
const char* THTTPStream_RequestText(const THTTPStream* s, int32_t* out_length)
{
    *out_length = s->fRequest.fLength;
    return s->fRequest.fData;
}

// ---- Credentials the browser gives and asks about --------------------------------------

namespace {

// The cache's key of a URL: host (without user information) and port, and its directory path.
struct TAuthKey {
    // Owned by the key and freed with it, so nothing may hold on to these pointers after the
    // method that made the key returns.
    char* fHost = nullptr;
    char* fPath = nullptr;
    int32_t fPort = -1;
    ~TAuthKey()
    {
        tova_std_memory_free(fHost);
        tova_std_memory_free(fPath);
    }
};

// False when out of memory or the URL names no host.
bool AuthKeyOf(HTTPStream* c, int32_t target, TURLString url, TFixedString proxy_host, int32_t proxy_port,
               TAuthKey* key)
{
    // The proxy is known by host and port alone; fPath stays null and the URL is not looked at.
    if (target == TOVA_HTTP_AUTH_TARGET_PROXY) {
        TURLStringText h(proxy_host);
        key->fPort = proxy_port;
        return h.Length() > 0 && (key->fHost = HTTPStream_CopyText(h.Text(), h.Length())) != nullptr;
    }
    TURLStringText text(url);
    URLStringSpans spans;
    (void)URLString_SplitParts(text.Text(), text.Length(), &spans);
    bool https, explicit_port;
    const URLStringSpan host = URLHostAndPort(c, spans, &https, &key->fPort, &explicit_port);
    const URLStringSpan& path = spans.fSpan[TOVA_URLSPAN_PATH_QUERY];
    // If the second copy fails, the first is still held by the key, whose destructor frees it.
    return host.fLength > 0 && (key->fHost = HTTPStream_CopyText(host.fText, host.fLength)) != nullptr &&
           (key->fPath = HTTPStream_CopyText(path.fText, tova_http_auth_directory_length(path.fText, path.fLength))) != nullptr;
}

// The info of that realm, usable or not.
THTTPAuthInfo* InfoOfRealm(HTTPStream* c, int32_t target, TURLString url, TFixedString host, int32_t port,
                           const char* realm)
{
    TAuthKey key;
    if (!realm || !AuthKeyOf(c, target, url, host, port, &key))
        return nullptr;
    for (THTTPAuthEntry* e = c->fAuthCache.fRoot; e; e = e->fNext)
        if (e->fTarget == target && e->fPort == key.fPort && std::strcmp(e->fHost, key.fHost) == 0)
            for (THTTPAuthInfo* i = e->fInfos; i; i = i->fNext)
                if (std::strcmp(i->fRealm, realm) == 0)
                    return i;
    return nullptr;
}

}  // namespace

tova_bool HTTPStream_SetUserPassX(HTTPStream* self, int32_t scheme, int32_t target, const char* challenge,
                                  const char* realm, const char* user, const char* password, TURLString url,
                                  TFixedString proxy_host, int32_t proxy_port, tova_bool keep_user,
                                  tova_bool keep_password)
{
    TAuthKey key;
    if (!AuthKeyOf(self, target, url, proxy_host, proxy_port, &key))
        return tova_false;
    // The result tells whether the credentials were stored. For a proxy a null path is passed
    // along.
    return THTTPAuthCache_Store(&self->fAuthCache, target, scheme, key.fHost, key.fPort, user, password, key.fPath,
                                realm, challenge, keep_user, keep_password) != nullptr;
}

void HTTPStream_ClearAuthCache(HTTPStream* self)
{
    THTTPAuthCache_Clear(&self->fAuthCache);
    TOVA_ASSERT(self->fAuthCache.fCurEntries == 0);
}

// On success the caller owns both texts and must free them. On failure both are null and the two
// keep flags are not written.
tova_bool HTTPStream_FindUserPass(HTTPStream* self, int32_t target, TURLString url, TFixedString host, int32_t port,
                                  const char* realm, char** out_user, char** out_password, tova_bool* out_keep_user,
                                  tova_bool* out_keep_password)
{
    *out_user = *out_password = nullptr;
    THTTPAuthInfo* info = InfoOfRealm(self, target, url, host, port, realm);
    if (!info)
        return tova_false;
    *out_user = HTTPStream_CopyText(info->fUser, int32_t(std::strlen(info->fUser)));
    *out_password = HTTPStream_CopyText(info->fPass, int32_t(std::strlen(info->fPass)));
    // All or nothing: if one copy fails the other is given back, so the caller does not get a name
    // without its password.
    if (!*out_user || !*out_password) {
        tova_std_memory_free(*out_user);
        tova_std_memory_free(*out_password);
        *out_user = *out_password = nullptr;
        return tova_false;
    }
    *out_keep_user = (info->fFlags & kHTTPAuth_KeepUser) != 0;
    *out_keep_password = (info->fFlags & kHTTPAuth_KeepPass) != 0;
    return tova_true;
}

tova_bool HTTPStream_MakeAuthInfo(HTTPStream* self, int32_t target, TURLString url, TFixedString host, int32_t port,
                                 const char* realm, THTTPAuthInfo* out_info)
{
    // Clears what the caller's record held, so it must be initialised before the call, and after a
    // failure its old content is gone.
    THTTPAuthInfo_Tidy(out_info, tova_true);
    TAuthKey key;
    if (!AuthKeyOf(self, target, url, host, port, &key))
        return tova_false;
    THTTPAuthNode* node;
    // A given realm is looked up by name. Without one, the path decides which credentials apply,
    // which suits a request made before a challenge has named a realm.
    THTTPAuthInfo* info =
        realm ? THTTPAuthCache_FindUsableRealm(&self->fAuthCache, target, key.fHost, key.fPort, realm)
              : THTTPAuthCache_FindForPath(&self->fAuthCache, target, key.fHost, key.fPort, key.fPath, &node);
    return info && THTTPAuthInfo_CopyFrom(out_info, info);
}

tova_bool HTTPStream_SeedAuthInfo(HTTPStream* self, int32_t target, TURLString url, TFixedString host, int32_t port,
                                 const THTTPAuthInfo* info)
{
    TAuthKey key;
    if (!info->fRealm || !AuthKeyOf(self, target, url, host, port, &key))
        return tova_false;
    // The browser's copy names no scheme; only a Digest challenge carries a nonce.
    const char* v;
    int32_t n;
    // The nonce's value is not used; finding one is enough to choose Digest. A missing challenge
    // or one without a nonce gives Basic.
    const int32_t scheme =
        info->fChallenge && tova_http_auth_read_challenge(info->fChallenge, int32_t(std::strlen(info->fChallenge)),
                                                          "nonce=", &v, &n)
            ? TOVA_HTTP_AUTH_SCHEME_DIGEST
            : TOVA_HTTP_AUTH_SCHEME_BASIC;
    THTTPAuthInfo* stored = THTTPAuthCache_Store(
        &self->fAuthCache, target, scheme, key.fHost, key.fPort, info->fUser, info->fPass, key.fPath, info->fRealm,
        info->fChallenge, (info->fFlags & kHTTPAuth_KeepUser) != 0, (info->fFlags & kHTTPAuth_KeepPass) != 0);
    if (!stored)
        return tova_false;
    if (info->fNextNonce) {
        // Copied before the old nonce is freed, so a failed copy leaves the stored one in place.
        char* nonce = HTTPStream_CopyText(info->fNextNonce, int32_t(std::strlen(info->fNextNonce)));
        if (!nonce)
            return tova_false;
        tova_std_memory_free(stored->fNextNonce);
        stored->fNextNonce = nonce;
    }
    // The count starts at 1, so a record with 0 or less is raised to 1.
    stored->fNC = info->fNC > 0 ? info->fNC : 1;
    return tova_true;
}

tova_bool HTTPStream_IsAuthConfirmed(HTTPStream* self, int32_t target, TURLString url, TFixedString host, int32_t port,
                                     const char* realm)
{
    // The search does not ask whether the credentials are usable, so the confirmed flag is found
    // for an unusable record as well.
    THTTPAuthInfo* info = InfoOfRealm(self, target, url, host, port, realm);
    return info && (info->fFlags & kHTTPAuth_Confirmed) != 0;
}

}  // namespace tova2::http
