// HTTP streams, sending side: creation, reset, closing and deletion; the
// request head (request line, the library's own headers, the CONNECT request
// for https through a proxy, header replacement), request bodies, and the
// send driver with its time-outs and automatic retries.
#include <climits>
#include <cstdio>
#include <cstring>

#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libinet/http/tova_inflate.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/clib/tova_clib_slice.h"

namespace {

// Carries a length beside the text so that the append helpers need no strlen. TokenName also uses
// it to say "no such header", with a null text and length 0, which its callers test before use.
struct TextEntry {
    const char* fText;
    int32_t fLength;
};

// Indexed directly by the method number, so the order must be that of the TOVA_HTTP_METHOD_
// values. The lengths are written by hand and must match the texts, since Append copies exactly
// that many bytes.
constexpr TextEntry kMethods[TOVA_HTTP_METHODS] = {{"OPTIONS", 7}, {"GET", 3}, {"HEAD", 4}, {"POST", 4},
                                                   {"PUT", 3}, {"DELETE", 6}, {"TRACE", 5}, {"CONNECT", 7}};
// Indexed by the version number in the same way. Both the request line and the CONNECT line take
// their version text from here.
constexpr TextEntry kVersions[TOVA_HTTP_VERSIONS] = {{"HTTP/0.9", 8}, {"HTTP/1.0", 8}, {"HTTP/1.1", 8}};
constexpr TextEntry kSchemes[2] = {{"http:", 5}, {"https:", 6}};



void CallStateProc(THTTPStream* stream)
{
    if (stream->fClass->fStateProc)
        stream->fClass->fStateProc(stream);
}

bool Append(TString string, const char* text, int32_t length) { return TString_AppendSS(string, text, length) != 0; }
bool AppendCS(TString string, const char* text) { return TString_AppendCS(string, text) != 0; }
bool AppendInt(TString string, int32_t value)
{
    char digits[16];
    // The longest int32_t, -2147483648, takes 11 characters and a terminator, so 16 bytes hold
    // every value and n is always the true length.
    const int n = snprintf(digits, sizeof(digits), "%d", value);
    return Append(string, digits, n);
}
bool AppendFS(TString string, TFixedString fixed)
{
    const HTTPFixedText text(fixed);
    return Append(string, text.text(), text.length());
}

// The path and query as the request line's target: a blank or a control
// byte there (a page's URL may carry them) would end the target early or
// start a line of its own, so each goes as its %XX escape; every other byte,
// Shift_JIS too, goes as it stands.
bool AppendTarget(TString string, const char* text, int32_t length)
{
    static const char kHex[] = "0123456789ABCDEF";
    // Bytes that need no escape are not copied one by one: from marks the start of the run not yet
    // written. For "/a b" the blank at i = 2 flushes "/a", then writes "%20" and sets from to 3,
    // and the last Append adds "b".
    int32_t from = 0;
    for (int32_t i = 0; i < length; ++i) {
        // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed,
        // fail the test against 0x20 and be escaped, which would change Shift_JIS paths.
        const uint8_t c = uint8_t(text[i]);
        if (c > 0x20 && c != 0x7F)
            continue;
        const char escape[3] = {'%', kHex[c >> 4], kHex[c & 15]};
        if (!Append(string, text + from, i - from) || !Append(string, escape, 3))
            return false;
        from = i + 1;
    }
    return Append(string, text + from, length - from);
}

// The end of the request line within the head (its line end included).
int32_t RequestLineEnd(const char* text, int32_t length)
{
    // Text without a line feed counts as request line as a whole, so the callers that scan from
    // here get an empty range instead of running past the end.
    const char* lf = static_cast<const char*>(memchr(text, '\n', size_t(length)));
    return lf ? int32_t(lf - text) + 1 : length;
}

// Removes the first header line of that name (colon not counted) after the
// request line; true when one was removed.
bool RemoveHeaderLine(TString request, const char* name, int32_t name_length)
{
    // The find is carried out of the locked block as offsets, because the pointers hold only while
    // the string is locked and the deletion has to work on the unlocked string.
    int32_t from = -1, count = 0;
    {
        TovaLocked<const char, TString> locked(request);
        const char* text = locked.get();
        const int32_t length = TString_Length(request);
        const int32_t start = RequestLineEnd(text, length);
        // The scan starts behind the request line, so a colon in the URL cannot be taken for a
        // header name. The count reaches from the name to the start of the rest, which removes the
        // whole line.
        TInetHeaderScan scan{{text + start, length - start}, {}, {}};
        if (tova_inet_find_header_field(&scan, name, name_length)) {
            from = int32_t(scan.fName.s - text);
            count = int32_t(scan.fRest.s - scan.fName.s);
        }
    }
    if (from < 0)
        return false;
    TString_Delete(request, from, count);
    return true;
}

// A line end inside a value would start a header of the caller's choosing.
bool HasLineEnd(const char* text, int32_t length)
{
    // A null or empty value has no line end. AddHeaderSS relies on this, since it takes a null
    // value as the order to remove a header.
    return text && length > 0 && (memchr(text, '\r', size_t(length)) || memchr(text, '\n', size_t(length)));
}

// The name text (with its colon) of a header id.
TextEntry TokenName(int32_t token)
{
    const THTTPHeaderToken* row = HTTPHeader_TokenOfID(token);
    if (!row)
        return {nullptr, 0};
    return {HTTPHeader_TokenName(row), row->fToken.fNameLength};
}

// Appends "Name: value CR LF" unless the request mask leaves the header out.
bool AppendHeader(THTTPStream* stream, TString string, int32_t token, const char* value, int32_t length)
{
    // A header held back by the mask counts as success, so callers can chain appends with && and
    // read false only as a real failure.
    if (!HTTPStream_MaskAdmits(stream->fClass->fRequestHeaderMask, token))
        return true;
    const TextEntry name = TokenName(token);
    // The token's name already ends in a colon, which is why just a blank is put between name and
    // value.
    return name.fText && Append(string, name.fText, name.fLength) && Append(string, " ", 1) &&
           Append(string, value, length) && Append(string, "\r\n", 2);
}

// Credentials are the only values given as strings. A value that could not be
// made (a Digest challenge without nonce) is left out rather than failing every
// request under the realm; so is one with a line end (a Digest value quotes the
// user name as typed or given by a script, and the line end would start a
// header of its own). Either way the server asks anew.
bool AppendHeaderTS(THTTPStream* stream, TString string, int32_t token, TString value)
{
    if (!value)
        return true;
    TovaLocked<const char, TString> text(value);
    if (HasLineEnd(text.get(), TString_Length(value)))
        return true;
    return AppendHeader(stream, string, token, text.get(), TString_Length(value));
}

bool ContainsNoCase(TString haystack, const char* needle)
{
    if (!haystack)
        return false;
    // The needle is compared at each offset, so it matches anywhere in the text and not just at
    // the start of a line. If it is longer than the text, the loop does not run and the answer is
    // false.
    TovaLocked<const char, TString> text(haystack);
    const int32_t n = TString_Length(haystack);
    const int32_t m = int32_t(strlen(needle));
    for (int32_t i = 0; i + m <= n; ++i)
        if (tova_ss_istreq_ss(text.get() + i, m, needle, m))
            return true;
    return false;
}

// Brings every per-request field to its starting value, after freeing what the last request owned
// unless fresh is set. Fresh is for a stream just allocated: its zeroed fDNSTicket would pass the
// >= 0 test below and cancel ticket 0. Flags, body and time-outs set before a request is created
// are lost here, so they must be set after it.
void Reset(THTTPStream* stream, bool fresh)
{
    HTTPStreamClass* self = stream->fClass;
    if (!fresh) {
        HTTPStream_ReleaseFS(&stream->fURL);
        HTTPStream_ReleaseFS(&stream->fHost);
        if (stream->fPostDataCopy)
            tova_std_handle_free(stream->fPostDataCopy);
        // The reader was made over fPostData, so it goes before the data it reads.
        if (stream->fPostDataReader)
            TPostDataReader_Delete(stream->fPostDataReader);
        if (stream->fPostData)
            TPostData_Delete(stream->fPostData);
        HTTPStream_ReleaseTS(&stream->fRequest);
        HTTPStream_ReleaseTS(&stream->fConnectRequest);
        HTTPStream_ReleaseFS(&stream->fConnectHost);
        if (stream->fDNSTicket >= 0)
            TDNS_RequestCancel(self, stream->fDNSTicket);
        HTTPStream_ReleaseTS(&stream->fHeader);
        TInflateStream_Delete(stream->fInflate);
    }
    stream->fState = TOVA_HTTP_STREAM_ST_DORMANT;
    stream->fRetryCount = 0;
    stream->fFlags = 0;
    stream->fURL = tova_handle_nil;
    stream->fHost = tova_handle_nil;
    // -1 means no body at all, while 0 is an empty body that still gets its Content-Type and
    // Content-Length headers in THTTPStream_CloseRequestHead.
    stream->fPostDataLen = -1;
    stream->fPostDataCopy = tova_handle_nil;
    // This pointer is dropped and not freed, because the bytes belong to the caller of
    // THTTPStream_SendRequestWithPostData.
    stream->fPostDataPtr = nullptr;
    stream->fPostDataPtrLen = -1;
    stream->fPostDataWritten = -1;
    stream->fPostData = nullptr;
    stream->fPostDataReader = nullptr;
    stream->fRequest = tova_vhandle_nil;
    stream->fRequestLen = 0;
    stream->fSSLFlag = 0;
    stream->fConnectRequest = tova_vhandle_nil;
    stream->fConnectHost = tova_handle_nil;
    stream->fDNSTicket = -1;
    stream->fHeader = tova_vhandle_nil;
    stream->fHeaderBufLen = 0;
    // Forgets the descriptor without closing it. A stream with an open connection must therefore
    // pass through THTTPStream_Close first, as THTTPStream_Delete does.
    stream->fDesc = -1;
    stream->fBytesSent = 0;
    stream->fBytesRecv = 0;
    stream->fResponseLen = -1;
    stream->fContentLength = -1;
    stream->fStatusCode = -1;
    stream->fHTTPVersion = -1;
    stream->fAuthNode = THTTPAuthNodeRef{};
    stream->fProxyAuthNode = THTTPAuthNodeRef{};
    stream->fContinueCount = 0;
    stream->fInflate = nullptr;
    stream->fKeepAliveTimeout = -1;
    stream->fKeepAliveMax = -1;
    // The class's time-outs are copied in again for each request, so a value from
    // THTTPStream_SetTimeout lasts only until the next reset.
    for (int32_t i = 0; i < 3; ++i)
        stream->fTimeout[i] = self->fTimeout[i];
}

// Builds the head that opens a tunnel through the proxy, for example "CONNECT example.com:443
// HTTP/1.1". It reads fHost, fPort, fVersion, fURL and fConnectHost, so the caller must have
// settled all of these first, the lowered version for an HTTP/1.0 proxy included.
int32_t BuildConnectRequest(THTTPStream* stream)
{
    HTTPStreamClass* self = stream->fClass;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM);
    TString r = String_NewSS(nullptr, 16);
    if (!r)
        return TOVA_E_NOMEM;
    // Stored in the stream at once, so that after a failed append the next Reset frees it.
    // AppendHeaderTS and the other helpers then work on the same string through r.
    stream->fConnectRequest = r;
    bool ok = AppendCS(r, "CONNECT ") && AppendFS(r, stream->fHost) && Append(r, ":", 1) &&
              AppendInt(r, stream->fPort) && Append(r, " ", 1) &&
              Append(r, kVersions[stream->fVersion].fText, kVersions[stream->fVersion].fLength) &&
              Append(r, "\r\n", 2);
    // Here the port is always written, also when it is the scheme's default, unlike the Host
    // header of the request itself, which names a port only if the URL did.
    if (ok && HTTPStream_MaskAdmits(self->fRequestHeaderMask, TOVA_HPHDR_HOST))
        ok = AppendCS(r, "Host: ") && AppendFS(r, stream->fHost) && Append(r, ":", 1) &&
             AppendInt(r, stream->fPort) && Append(r, "\r\n", 2);
    if (ok && self->fUserAgent && TFixedString_Length(self->fUserAgent) > 0)
        ok = AppendCS(r, "User-Agent: ") && AppendFS(r, self->fUserAgent) && Append(r, "\r\n", 2);
    if (ok) {
        tova_pix node = tova_pix_nil;
        const tova_pix info = THTTPStream_FindProxyAuth(stream, &node);
        if (info) {
            TString value = THTTPAuthCache_MakeCredentials(&self->fAuthCache, info, node, "CONNECT", stream->fURL);
            ok = AppendHeaderTS(stream, r, TOVA_HPHDR_PROXY_AUTHORIZATION, value);
            HTTPStream_ReleaseTS(&value);
            // The node is remembered as a reference and not as a bare index, so that
            // THTTPAuthCache_InfoOfNode can later tell whether it is still there.
            stream->fProxyAuthNode = THTTPAuthCache_RefOfNode(&self->fAuthCache, node);
        }
    }
    if (ok && self->fDefaultConnectHeaders)
        ok = TString_AppendTS(r, self->fDefaultConnectHeaders) != 0;
    if (ok)
        ok = Append(r, "\r\n", 2);
    return ok ? TOVA_E_OK : TOVA_E_NOMEM;
}

// Takes the URL apart; false when its port is no port.
bool SplitURL(THTTPStream* stream, TFixedString url)
{
    HTTPStreamClass* self = stream->fClass;
    const HTTPFixedText text(url);
    TURLStringParts parts;
    URLString_Parse(text.text(), text.length(), &parts);
    const TURLRange scheme = parts.fPart[TOVA_URLPART_SCHEME];
    // Whatever is not "https:" is handled as plain http; no scheme is refused here.
    stream->fScheme = tova_ss_istreq_cs(scheme.fText, scheme.fLength, "https:") ? TOVA_HTTP_SCHEME_HTTPS
                                                                                 : TOVA_HTTP_SCHEME_HTTP;
    const TURLRange port = parts.fPart[TOVA_URLPART_PORT];
    // An empty port text falls back to the class's default for the scheme. The flag records that
    // the URL named a port, since only then do the Host header and the proxy's request line repeat
    // it.
    if (port.fLength > 0) {
        stream->fFlags |= TOVA_HTTP_STREAM_EXPLICIT_PORT;
        int32_t value = 0;
        for (int32_t i = 0; i < port.fLength; ++i) {
            // The size test comes before the multiplication, so value never exceeds 655359 and
            // cannot overflow. "700000" fails at its sixth digit, when value is already 70000.
            // "70000" gets through this loop and is refused later by ForbiddenPort.
            if (port.fText[i] < '0' || port.fText[i] > '9' || value > 65535)
                return false;
            value = value * 10 + (port.fText[i] - '0');
        }
        stream->fPort = value;
    } else {
        stream->fPort = stream->fScheme == TOVA_HTTP_SCHEME_HTTPS ? self->fHTTPSPort : self->fHTTPPort;
    }
    const TURLRange path = parts.fPart[TOVA_URLPART_PATH];
    const TURLRange query = parts.fPart[TOVA_URLPART_QUERY];
    // Kept as an offset into the URL because the text pointer ends with this function. The length
    // runs from the start of the path to the end of the query, so both go out as one piece.
    stream->fPathOfs = int32_t(path.fText - text.text());
    stream->fPathLen = int32_t(query.fText + query.fLength - path.fText);
    const TURLRange host = parts.fPart[TOVA_URLPART_HOST];
    stream->fHost = FixedString_NewSS(host.fText, host.fLength);
    return true;
}

bool ForbiddenPort(int32_t port)
{
    // Below 1024 only 80 and 443 pass, so 25 and also 0 are refused, while 8080 is admitted. The
    // upper bound catches five-digit values such as 70000 that SplitURL lets through.
    return (port < 1024 && port != 80 && port != 443) || port == 2049 || port == 4045 || port == 6000 ||
           port > 65535;
}

}  // namespace

// ---- Life ------------------------------------------------------------------------------------
void THTTPStream_SetState(THTTPStream* stream, int16_t state)
{
    // The state is stored before the class's callback runs, so the callback sees the new one.
    // Reset writes fState directly, and a return to dormant is therefore not reported.
    stream->fState = state;
    CallStateProc(stream);
}

THTTPStream* HTTPStream_New(HTTPStreamClass* self)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM);
    auto* stream = static_cast<THTTPStream*>(tova_std_memory_zeroalloc(int32_t(sizeof(THTTPStream))));
    if (!stream)
        return nullptr;
    stream->fClass = self;
    // New streams go in at the head of the class's doubly linked list. fPrev needs no assignment,
    // since the memory comes zeroed and the first stream has no predecessor.
    stream->fNext = self->fStreams;
    if (self->fStreams)
        self->fStreams->fPrev = stream;
    self->fStreams = stream;
    // These three are taken from the class once and Reset does not touch them, so a limit or a
    // notify callback set on the stream lasts over all its requests.
    stream->fMaxRequestHeaderLen = self->fMaxRequestHeaderLen;
    stream->fNotifyProc = self->fNotifyStateProc;
    stream->fNotifyData = self->fNotifyStateUser;
    Reset(stream, true);
    return stream;
}

void THTTPStream_Close(THTTPStream* stream)
{
    THTTPStreamPool* pool = &stream->fClass->fPool;
    if (stream->fDesc >= 0) {
        // Keep-alive is turned off before the connection is handed back, so that a stream given up
        // half way does not leave its connection open for another request. A stream that is
        // already obsolete keeps the setting it has.
        if (stream->fState != TOVA_HTTP_STREAM_ST_OBSOLETE)
            THTTPStreamPool_SetKeepAlive(pool, stream->fDesc, tova_false, -1, -1);
        THTTPStreamPool_Close(pool, stream->fDesc);
        HTTPStream_WakeUp(stream->fClass);
    }
    // Runs without a descriptor too, so closing twice is harmless to the pool but reports the
    // state again. fDesc is cleared after the callback, which can still read the old number.
    THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_OBSOLETE);
    stream->fDesc = -1;
}

void THTTPStream_Delete(THTTPStream* stream)
{
    if (!stream)
        return;
    THTTPStream_Close(stream);
    // Must come between closing and Reset: the callback gets fURL, and Reset releases it.
    if (stream->fNotifyProc)
        stream->fNotifyProc(stream, stream->fURL, TOVA_HTTP_STREAM_ST_DELETE, stream->fNotifyData);
    Reset(stream, false);
    HTTPStreamClass* self = stream->fClass;
    // Without a predecessor the stream was the head of the list, so the class's own pointer has to
    // move on. fClass and the links are still valid here because Reset leaves them alone.
    if (stream->fPrev)
        stream->fPrev->fNext = stream->fNext;
    else
        self->fStreams = stream->fNext;
    if (stream->fNext)
        stream->fNext->fPrev = stream->fPrev;
    tova_std_memory_free(stream);
}

// ---- Credentials --------------------------------------------------------------------------------
tova_pix THTTPStream_FindServerAuth(THTTPStream* stream, TFixedString url, tova_pix* out_node)
{
    *out_node = tova_pix_nil;
    if (!url || !stream->fHost)
        return tova_pix_nil;
    const HTTPFixedText text(url);
    TURLStringParts parts;
    URLString_Parse(text.text(), text.length(), &parts);
    const TURLRange path = parts.fPart[TOVA_URLPART_PATH];
    // Credentials are looked up by directory, so the path is cut behind its last slash:
    // "/a/b.html" has 9 bytes and ends up as "/a/" with 3. A path without a slash is looked up as
    // "/".
    int32_t directory = path.fLength;
    while (directory > 0 && path.fText[directory - 1] != '/')
        --directory;
    const THTTPAuthKey key{stream->fHost, stream->fPort, directory > 0 ? path.fText : "/",
                           directory > 0 ? directory : 1, tova_false};
    return THTTPAuthCache_FindForURL(&stream->fClass->fAuthCache, &key, out_node);
}

tova_pix THTTPStream_FindProxyAuth(THTTPStream* stream, tova_pix* out_node)
{
    // A proxy's credentials depend on its host and port alone, so the key has no path.
    // fConnectHost and fConnectPort name the proxy only when the request goes through one, and
    // must be set before this is called.
    const THTTPAuthKey key{stream->fConnectHost, stream->fConnectPort, nullptr, 0, tova_true};
    return THTTPAuthCache_FindForURL(&stream->fClass->fAuthCache, &key, out_node);
}

// ---- Request building --------------------------------------------------------------------------
int32_t THTTPStream_CreateSimpleRequest(THTTPStream* stream, int32_t method, TFixedString url, TString extra,
                                        int32_t version, int32_t cache_mode, tova_bool pipeline, uint32_t ssl_flags)
{
    HTTPStreamClass* self = stream->fClass;
    TOVA_ASSERT(stream->fState == TOVA_HTTP_STREAM_ST_DORMANT);
    // A user agent must exist in the class, though it may be empty, in which case no header is
    // written for it. Pipelining is accepted only together with HTTP/1.1, as the caller asked for
    // it, before a proxy can lower the version.
    if (method < 0 || method >= TOVA_HTTP_METHODS || version < 0 || version >= TOVA_HTTP_VERSIONS || !url ||
        !self->fUserAgent || (pipeline && version != TOVA_HTTP_VERSION_1_1) || cache_mode < 0 || cache_mode > 2) {
        TOVA_ASSERT_MSG(false, "request arguments out of range");
        return TOVA_E_INVAL;
    }
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM);
    // 1-3: the URL taken apart and the proxy decision.
    Reset(stream, false);
    stream->fMethod = method;
    const int32_t room = 35 + (extra ? TString_Length(extra) : 0) +
                         (self->fDefaultHeaders ? TString_Length(self->fDefaultHeaders) : 0);
    stream->fRequest = String_NewSS(nullptr, room);
    stream->fURL = FixedString_NewFS(url);
    // The returns from here on free nothing: whatever was already made hangs on the stream and
    // goes with the next Reset or with THTTPStream_Delete.
    if (!stream->fRequest || !stream->fURL)
        return TOVA_E_NOMEM;
    if (!SplitURL(stream, url))
        return TOVA_E_HTTP_TCP_OPEN;
    if (!stream->fHost)
        return TOVA_E_NOMEM;
    bool via_proxy;
    {
        const HTTPFixedText host(stream->fHost);
        const HTTPFixedText text(url);
        TURLStringParts parts;
        URLString_Parse(text.text(), text.length(), &parts);
        const TURLRange port = parts.fPart[TOVA_URLPART_PORT];
        via_proxy = HTTPStream_UsesProxy(self, host.text(), host.length(), port.fText, port.fLength) != 0;
    }
    const bool https = stream->fScheme == TOVA_HTTP_SCHEME_HTTPS;
    // fHost and fPort keep naming the server the URL asks for, while fConnectHost and fConnectPort
    // name the peer that is connected to. For a proxy the two differ, and https may use another
    // proxy port than http.
    if (via_proxy) {
        stream->fConnectHost = FixedString_NewFS(self->fProxyHost);
        stream->fFlags |= TOVA_HTTP_STREAM_VIA_PROXY;
        stream->fConnectPort = https ? self->fProxySSLPort : self->fProxyPort;
    } else {
        stream->fConnectHost = FixedString_NewFS(stream->fHost);
        stream->fConnectPort = stream->fPort;
    }
    if (!stream->fConnectHost)
        return TOVA_E_NOMEM;
    // 4: ports that other services listen on are never asked.
    if (ForbiddenPort(stream->fPort))
        return TOVA_E_HTTP_TCP_OPEN;
    // The version is lowered before it is stored or written, so the CONNECT line, the request line
    // and the choice of cache headers below all agree on it.
    if (via_proxy && !(self->fFlags & TOVA_HTTP_CLASS_PROXY_HTTP11))
        version = TOVA_HTTP_VERSION_1_0;
    stream->fVersion = int16_t(version);
    stream->fSSLFlag = ssl_flags;
    if (https && via_proxy) {
        const int32_t r = BuildConnectRequest(stream);
        if (r != TOVA_E_OK)
            return r;
    }
    // 8: the request line.
    TString req = stream->fRequest;
    bool ok = Append(req, kMethods[method].fText, kMethods[method].fLength) && Append(req, " ", 1);
    if (ok && via_proxy && !https) {
        ok = Append(req, kSchemes[0].fText, kSchemes[0].fLength) && Append(req, "//", 2) &&
             AppendFS(req, stream->fHost);
        if (ok && (stream->fFlags & TOVA_HTTP_STREAM_EXPLICIT_PORT))
            ok = Append(req, ":", 1) && AppendInt(req, stream->fPort);
    }
    if (ok) {
        // The root is asked for when the URL names no path, also before a query.
        const HTTPFixedText text(url);
        const char* uri = text.text() + stream->fPathOfs;
        // With a URL that has only the query "?q=1", fPathLen is 4 and the first byte is '?', so
        // the target becomes "/?q=1". The length is tested first, so uri[0] is not read when there
        // is no path at all.
        if (stream->fPathLen == 0 || uri[0] != '/')
            ok = Append(req, "/", 1);
        if (ok && stream->fPathLen > 0)
            ok = AppendTarget(req, uri, stream->fPathLen);
    }
    ok = ok && Append(req, " ", 1) && Append(req, kVersions[version].fText, kVersions[version].fLength) &&
         Append(req, "\r\n", 2);
    if (!ok)
        return TOVA_E_NOMEM;
    THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_CREATED);
    // Tested while the string still holds nothing but the request line, so the limit applies to
    // that line with its CR LF. A limit of 0 or less means none.
    if (self->fMaxRequestLineLen > 0 && TString_Length(req) > self->fMaxRequestLineLen)
        return TOVA_E_HTTP_REQ_HEADER_SIZEOVER;
    // 11-19: the library's headers.
    if (self->fDefaultHeaders)
        ok = TString_AppendTS(req, self->fDefaultHeaders) != 0;
    if (ok && HTTPStream_MaskAdmits(self->fRequestHeaderMask, TOVA_HPHDR_HOST)) {
        ok = AppendCS(req, "Host: ") && AppendFS(req, stream->fHost);
        if (ok && (stream->fFlags & TOVA_HTTP_STREAM_EXPLICIT_PORT))
            ok = Append(req, ":", 1) && AppendInt(req, stream->fPort);
        ok = ok && Append(req, "\r\n", 2);
    }
    // A User-Agent among the caller's extra headers wins, otherwise the header would be sent
    // twice. Without extra headers the search answers false and the class's own agent is written.
    if (ok && TFixedString_Length(self->fUserAgent) > 0 && !ContainsNoCase(extra, "User-Agent:")) {
        const HTTPFixedText agent(self->fUserAgent);
        ok = AppendHeader(stream, req, TOVA_HPHDR_USER_AGENT, agent.text(), agent.length());
    }
    if (ok) {
        tova_pix node = tova_pix_nil;
        const tova_pix info = THTTPStream_FindServerAuth(stream, url, &node);
        if (info) {
            // Digest credentials cover the method and the URL, so the value is made for this one
            // request and freed as soon as it has been appended.
            TString value = THTTPAuthCache_MakeCredentials(&self->fAuthCache, info, node, kMethods[method].fText, url);
            ok = AppendHeaderTS(stream, req, TOVA_HPHDR_AUTHORIZATION, value);
            HTTPStream_ReleaseTS(&value);
            stream->fAuthNode = THTTPAuthCache_RefOfNode(&self->fAuthCache, node);
            if (THTTPAuthCache_NodeScheme(&self->fAuthCache, node) == 1)
                stream->fFlags &= ~TOVA_HTTP_STREAM_PIPELINE;
        }
    }
    if (ok && via_proxy && !https) {
        // The CONNECT's node may have gone with its realm since.
        tova_pix info = THTTPAuthCache_InfoOfNode(&self->fAuthCache, stream->fProxyAuthNode);
        tova_pix node = info ? stream->fProxyAuthNode.fNode : tova_pix_nil;
        if (!info)
            info = THTTPStream_FindProxyAuth(stream, &node);
        if (info) {
            TString value = THTTPAuthCache_MakeCredentials(&self->fAuthCache, info, node, kMethods[method].fText, url);
            ok = AppendHeaderTS(stream, req, TOVA_HPHDR_PROXY_AUTHORIZATION, value);
            HTTPStream_ReleaseTS(&value);
            stream->fProxyAuthNode = THTTPAuthCache_RefOfNode(&self->fAuthCache, node);
            if (THTTPAuthCache_NodeScheme(&self->fAuthCache, node) == 1)
                stream->fFlags &= ~TOVA_HTTP_STREAM_PIPELINE;
        }
    }
    const bool http11 = version == TOVA_HTTP_VERSION_1_1;
    if (ok && cache_mode == 1)
        ok = http11 ? AppendHeader(stream, req, TOVA_HPHDR_CACHE_CONTROL, "max-age=0", 9)
                    : AppendHeader(stream, req, TOVA_HPHDR_PRAGMA, "no-cache", 8);
    if (ok && cache_mode == 2) {
        ok = AppendHeader(stream, req, TOVA_HPHDR_PRAGMA, "no-cache", 8);
        if (ok && http11)
            ok = AppendHeader(stream, req, TOVA_HPHDR_CACHE_CONTROL, "no-cache", 8);
    }
    if (ok) {
        // A server, reached directly or through a tunnel, is asked by Connection to keep the
        // connection open. A proxy that reads the request itself gets Proxy-Connection instead,
        // and only if the class allows it.
        if (!via_proxy || https)
            ok = AppendHeader(stream, req, TOVA_HPHDR_CONNECTION, "Keep-Alive", 10);
        else if (self->fFlags & TOVA_HTTP_CLASS_PROXY_CONNECTION)
            ok = AppendHeader(stream, req, TOVA_HPHDR_PROXY_CONNECTION, "Keep-Alive", 10);
    }
    ok = ok && AppendHeader(stream, req, TOVA_HPHDR_ACCEPT_ENCODING, "deflate, gzip", 13);
    // The extra text goes in as it stands, so it must consist of whole header lines, each with its
    // CR LF. If the last one lacked it, the next header added would run into that line.
    if (ok && extra)
        ok = TString_AppendTS(req, extra) != 0;
    if (!ok)
        return TOVA_E_NOMEM;
    // 20: pipelining only for plain requests without a body.
    if (!https && pipeline && method != TOVA_HTTP_METHOD_POST && method != TOVA_HTTP_METHOD_CONNECT &&
        !stream->fAuthNode.fNode && !stream->fProxyAuthNode.fNode)
        stream->fFlags |= TOVA_HTTP_STREAM_PIPELINE;
    else if (method == TOVA_HTTP_METHOD_POST || method == TOVA_HTTP_METHOD_CONNECT || https)
        stream->fFlags &= ~TOVA_HTTP_STREAM_PIPELINE;
    // The head is still open at this point. THTTPStream_CloseRequestHead adds the closing empty
    // line in the first send step, so headers and a body can be set between this call and the
    // first send.
    if (stream->fNotifyProc)
        stream->fNotifyProc(stream, url, TOVA_HTTP_STREAM_ST_NEW, stream->fNotifyData);
    return TOVA_E_OK;
}

int32_t THTTPStream_CreateRequest(THTTPStream* stream, int32_t method, TFixedString url, TString extra,
                                  TFixedString referer, int32_t version, int32_t cache_mode, tova_bool pipeline,
                                  uint32_t ssl_flags)
{
    // The simple request comes first because it resets the stream and creates fRequest, to which
    // the referer and the cookies are then added.
    const int32_t r =
        THTTPStream_CreateSimpleRequest(stream, method, url, extra, version, cache_mode, pipeline, ssl_flags);
    if (r != TOVA_E_OK)
        return r;
    HTTPStreamClass* self = stream->fClass;
    if ((self->fFlags & TOVA_HTTP_CLASS_SEND_REFERER) && referer && TFixedString_Length(referer) > 0) {
        const HTTPFixedText text(referer);
        if (!THTTPStream_AddHeaderSS(stream, TOVA_HPHDR_REFERER, text.text(), text.length()))
            return TOVA_E_NOMEM;
    }
    if (self->fFlags & TOVA_HTTP_CLASS_SEND_COOKIES) {
        // No cookies for this URL means a null string and no header. The https flag goes along so
        // that the cookie store knows whether the connection is encrypted.
        TString value = HTTPStream_MakeCookiesString(self, url, stream->fScheme == TOVA_HTTP_SCHEME_HTTPS);
        if (value) {
            const bool ok = THTTPStream_AddHeaderTS(stream, TOVA_HPHDR_COOKIE, value) != 0;
            tova_std_vhandle_free(value);
            if (!ok)
                return TOVA_E_NOMEM;
        }
    }
    return TOVA_E_OK;
}

tova_bool THTTPStream_AddHeaderSS(THTTPStream* stream, int32_t token, const char* value, int32_t length)
{
    const TextEntry name = TokenName(token);
    TOVA_ASSERT(name.fText != nullptr);
    // A value with a line end is refused before the old header is removed, so a rejected call
    // leaves the request as it was.
    if (!name.fText || !stream->fRequest || HasLineEnd(value, length))
        return tova_false;
    // Sets rather than adds: the first line of the same name goes before the new one is appended
    // at the end. The name's length is cut by one because the search wants it without the colon.
    // This must happen before the head is closed, as a later line would land behind the empty line
    // and be read as body.
    RemoveHeaderLine(stream->fRequest, name.fText, name.fLength - 1);
    // A null value ends here, which makes the call a plain removal that succeeds even if there was
    // no such header.
    if (!value)
        return tova_true;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM);
    return AppendHeader(stream, stream->fRequest, token, value, length) ? tova_true : tova_false;
}

tova_bool THTTPStream_AddHeaderTS(THTTPStream* stream, int32_t token, TString value)
{
    if (!value)
        return tova_true;
    // The value is copied out first: appending may move any unlocked block.
    TString copy = String_NewTS(value);
    if (!copy)
        return tova_false;
    tova_bool ok;
    {
        TovaLocked<const char, TString> text(copy);
        ok = THTTPStream_AddHeaderSS(stream, token, text.get(), TString_Length(copy));
    }
    tova_std_vhandle_free(copy);
    return ok;
}

tova_bool THTTPStream_AddHeaderCS(THTTPStream* stream, int32_t token, const char* value)
{
    // A null value fails here, while THTTPStream_AddHeaderSS takes it as a removal and
    // THTTPStream_AddHeaderTS succeeds without changing anything.
    if (!value)
        return tova_false;
    return THTTPStream_AddHeaderSS(stream, token, value, int32_t(strlen(value)));
}

tova_bool THTTPStream_AddHeaderLineSS(THTTPStream* stream, const char* line, int32_t length)
{
    if (!stream->fRequest)
        return tova_false;
    if (!line)
        return length > 0 ? tova_true : tova_false;
    if (HasLineEnd(line, length))
        return tova_false;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM);
    TString req = stream->fRequest;
    // The first ": " parts name and value. In "Accept: text/html" with 17 bytes, i stops at 6, so
    // the token lookup gets 7 bytes with the colon, the removal gets 6 without it, and the value
    // is the last 17 - 8 = 9 bytes.
    for (int32_t i = 0; i + 1 < length; ++i) {
        if (line[i] != ':' || line[i + 1] != ' ')
            continue;
        const THTTPHeaderToken* row = HTTPHeader_FindToken(line, i + 1);
        RemoveHeaderLine(req, line, i);
        // Only names the token table knows can be held back by the mask; an unknown header is
        // written in any case. The old line is already gone by then, so a masked header ends up
        // absent and the call still succeeds.
        if (row && !HTTPStream_MaskAdmits(stream->fClass->fRequestHeaderMask, row->fToken.fID))
            return tova_true;
        return Append(req, line, i + 1) && Append(req, " ", 1) && Append(req, line + i + 2, length - i - 2) &&
                       Append(req, "\r\n", 2)
                   ? tova_true
                   : tova_false;
    }
    // A line without ": " is written behind a blank, which HTTP reads as a continuation of the
    // header line before it.
    return Append(req, " ", 1) && Append(req, line, length) && Append(req, "\r\n", 2) ? tova_true : tova_false;
}

namespace {

// The body's encoding as the request's flags say it: form text unless
// multipart, and plain text.
void SetPostEncoding(THTTPStream* stream, int32_t encoding)
{
    if (encoding == TOVA_CONTENT_POST_MULTIPART)
        stream->fFlags &= ~TOVA_HTTP_STREAM_FORM_TEXT;
    else
        stream->fFlags |= TOVA_HTTP_STREAM_FORM_TEXT;
    // The two bits together pick the Content-Type when the head is closed: multipart leaves both
    // clear, plain text sets both, and any other encoding sets only the form bit.
    if (encoding == TOVA_CONTENT_POST_PLAINTEXT)
        stream->fFlags |= TOVA_HTTP_STREAM_TEXT_PLAIN;
    else
        stream->fFlags &= ~TOVA_HTTP_STREAM_TEXT_PLAIN;
}

}  // namespace

int32_t THTTPStream_SetPostDataSS(THTTPStream* stream, int32_t type, const char* bytes, int32_t length)
{
    HTTPStreamClass* self = stream->fClass;
    // A limit of 0 or less means no limit. The test comes first, so a body that is too long leaves
    // the stream's earlier body settings untouched.
    if (self->fMaxPostDataLen > 0 && self->fMaxPostDataLen < length)
        return TOVA_E_HTTP_REQ_BODY_SIZEOVER;
    SetPostEncoding(stream, type);
    stream->fPostDataLen = length;
    // With null bytes only the length is announced. The body then comes piece by piece through
    // THTTPStream_SendRequestWithPostData, which counts against this length.
    if (bytes) {
        if (stream->fPostDataCopy)
            tova_std_handle_free(stream->fPostDataCopy);
        TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM);
        // An empty body still gets one byte, so the stream has a non-nil handle and a nil one can
        // only mean that the allocation failed.
        stream->fPostDataCopy = tova_std_handle_alloc(length > 0 ? length : 1);
        if (!stream->fPostDataCopy)
            return TOVA_E_NOMEM;
        TovaLocked<char, tova_handle> copy(stream->fPostDataCopy);
        memcpy(copy.get(), bytes, size_t(length));
    }
    return TOVA_E_OK;
}

int32_t THTTPStream_SetPostData(THTTPStream* stream, TPostData* data)
{
    if (!data)
        return TOVA_E_HTTP_CACHE_EXPIRE;
    TPostDataReader* reader = PostDataReader_New(data, TOVA_POSTDATA_CHUNK_SIZE);
    if (!reader)
        return TOVA_E_NOMEM;
    // The length and the limit are checked on the new reader before the old body is given up, so
    // each failure deletes just the new reader and leaves the stream's previous body in place.
    const int32_t total = TPostDataReader_TotalLength(reader);
    if (total < 0) {
        TPostDataReader_Delete(reader);
        return TOVA_E_GENERIC;
    }
    HTTPStreamClass* self = stream->fClass;
    if (self->fMaxPostDataLen > 0 && self->fMaxPostDataLen < total) {
        TPostDataReader_Delete(reader);
        return TOVA_E_HTTP_REQ_BODY_SIZEOVER;
    }
    if (stream->fPostDataReader)
        TPostDataReader_Delete(stream->fPostDataReader);
    if (stream->fPostData)
        TPostData_Delete(stream->fPostData);
    // The stream holds a reference of its own, which Reset gives back, so the caller need not keep
    // its data alive for the length of the request.
    stream->fPostData = TPostData_Ref(data);
    stream->fPostDataReader = reader;
    stream->fPostDataLen = total;
    const int32_t encoding = TPostData_Encoding(data);
    SetPostEncoding(stream, encoding);
    return TOVA_E_OK;
}

// ---- Send steps ----------------------------------------------------------------------------------
namespace {

bool HeadHas(TString request, int32_t token)
{
    TovaLocked<const char, TString> locked(request);
    const char* text = locked.get();
    const int32_t length = TString_Length(request);
    // Searching starts behind the request line, as in RemoveHeaderLine, so nothing in the URL can
    // pass for a header.
    const int32_t start = RequestLineEnd(text, length);
    TInetHeaderScan scan{{text + start, length - start}, {}, {}};
    return tova_inet_find_http_headerX(&scan, nullptr, token) != 0;
}

}  // namespace

int32_t THTTPStream_CloseRequestHead(THTTPStream* stream)
{
    // The flag keeps a second call from adding another empty line, which would be sent as the
    // first bytes of the body.
    if (stream->fFlags & TOVA_HTTP_STREAM_HEAD_DONE)
        return TOVA_E_OK;
    HTTPStreamClass* self = stream->fClass;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM);
    TString req = stream->fRequest;
    bool ok = true;
    if (stream->fPostDataLen >= 0) {
        // A Content-Type or Content-Length that the caller has already set is kept; only a missing
        // one is filled in from the body's settings.
        if (!HeadHas(req, TOVA_HPHDR_CONTENT_TYPE)) {
            if (stream->fFlags & TOVA_HTTP_STREAM_FORM_TEXT) {
                ok = (stream->fFlags & TOVA_HTTP_STREAM_TEXT_PLAIN)
                         ? AppendHeader(stream, req, TOVA_HPHDR_CONTENT_TYPE, "text/plain", 10)
                         : AppendHeader(stream, req, TOVA_HPHDR_CONTENT_TYPE,
                               "application/x-www-form-urlencoded", 33);
            } else {
                ok = AppendCS(req, "Content-Type:");
                // The boundary is taken from the reader that will produce the body, so that the
                // header announces the same delimiter the parts are written with.
                if (ok && stream->fPostDataReader && stream->fPostDataReader->fBoundary)
                    ok = AppendCS(req, " multipart/form-data; boundary=") &&
                         TString_AppendTS(req, stream->fPostDataReader->fBoundary) && Append(req, "\r\n", 2);
                else if (ok)
                    ok = AppendCS(req, tova_inet_fixed_boundary(tova_false));
            }
        }
        if (ok && !HeadHas(req, TOVA_HPHDR_CONTENT_LENGTH)) {
            char digits[16];
            const int n = snprintf(digits, sizeof(digits), "%d", stream->fPostDataLen);
            ok = AppendHeader(stream, req, TOVA_HPHDR_CONTENT_LENGTH, digits, n);
        }
    }
    if (!ok)
        return TOVA_E_NOMEM;
    // The owner's last chance to change headers: the body's headers are already there and the
    // empty line is not yet. Any result but 0 stops the request and is reported as out of memory,
    // whatever the number was.
    if (self->fCustomizeHeaderProc && self->fCustomizeHeaderProc(stream, self->fCustomizeHeaderUser) != 0)
        return TOVA_E_NOMEM;
    if (!Append(req, "\r\n", 2))
        return TOVA_E_NOMEM;
    // From here on this length is the border between head and body in fBytesSent, so the request
    // string must not change any more.
    stream->fRequestLen = TString_Length(req);
    if (stream->fMaxRequestHeaderLen >= 0) {
        TovaLocked<const char, TString> text(req);
        // The request line is not counted, but the closing empty line is. "GET / HTTP/1.1" with
        // its CR LF has 16 bytes, so a head of 60 bytes counts as 44. A negative limit switches
        // the test off.
        const int32_t line = RequestLineEnd(text.get(), stream->fRequestLen);
        if (stream->fRequestLen - line > stream->fMaxRequestHeaderLen)
            return TOVA_E_HTTP_REQ_TOOLARGE;
    }
    stream->fFlags |= TOVA_HTTP_STREAM_HEAD_DONE;
    return TOVA_E_OK;
}

namespace {

int32_t StepCreated(THTTPStream* stream)
{
    if (const int32_t closed = THTTPStream_CloseRequestHead(stream); closed != TOVA_E_OK)
        return closed;
    THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_RESOLVE);
    return TOVA_E_WOULDBLOCK;
}

const TTCPPeerAddress* PeerAddress(const TInetAddress* address)
{
    // A plain reinterpretation, not a conversion: the two address types must keep the same layout,
    // and a change to one has to be made in the other.
    return reinterpret_cast<const TTCPPeerAddress*>(address);
}

// The status code of the first "HTTP" line of the buffered input, or -1.
int32_t BufferedStatus(const uint8_t* bytes, int32_t count)
{
    // For "HTTP/1.1 100 Continue" the search stops at 0, j runs to the blank at 8 and on to 9, and
    // the digits give 100. Four digits at most are read, which also bounds the number.
    for (int32_t i = 0; i + 4 <= count; ++i) {
        if (!tova_ss_istreq_ss(reinterpret_cast<const char*>(bytes + i), 4, "HTTP", 4))
            continue;
        int32_t j = i;
        while (j < count && bytes[j] != ' ' && bytes[j] != '\r' && bytes[j] != '\n')
            ++j;
        while (j < count && bytes[j] == ' ')
            ++j;
        int32_t code = 0, digits = 0;
        while (j < count && bytes[j] >= '0' && bytes[j] <= '9' && digits < 4) {
            code = code * 10 + (bytes[j++] - '0');
            ++digits;
        }
        return digits ? code : -1;
    }
    return -1;
}

// Sends one piece per call, first from the head and then from the body. fBytesSent counts both
// together: as long as it is below fRequestLen the head is being sent, and the surplus above that
// is the position in the body.
int32_t StepSending(THTTPStream* stream)
{
    HTTPStreamClass* self = stream->fClass;
    THTTPStreamPool* pool = &self->fPool;
    if (stream->fRequestLen - stream->fBytesSent > 0) {
        int32_t written;
        {
            TovaLocked<const char, TString> text(stream->fRequest);
            written = THTTPStreamPool_Write(pool, stream->fDesc, text.get() + stream->fBytesSent,
                stream->fRequestLen - stream->fBytesSent);
        }
        if (written < 1)
            return written;
        stream->fBytesSent += written;
        // Without any source for a body the request ends with its head. Otherwise the state stays
        // as it is, SendRequest's loop stops, and the next call goes on with the body.
        if (stream->fBytesSent >= stream->fRequestLen && !stream->fPostDataReader && !stream->fPostDataCopy &&
            !stream->fPostDataPtr)
            THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_SENT);
        return TOVA_E_WOULDBLOCK;
    }
    const uint8_t* piece = nullptr;
    int32_t piece_length = 0;
    tova_handle locked_copy = tova_handle_nil;
    if (stream->fPostDataReader) {
        const int32_t r = TPostDataReader_Fill(stream->fPostDataReader);
        // "Would block" from the reader is no failure here, because bytes it filled earlier may
        // still be waiting and can go out now.
        if (r != TOVA_E_OK && r != TOVA_E_WOULDBLOCK)
            return r;
        piece = reinterpret_cast<const uint8_t*>(TPostDataReader_Waiting(stream->fPostDataReader));
        piece_length = TPostDataReader_WaitingLength(stream->fPostDataReader);
    } else if (stream->fPostDataCopy) {
        // With fRequestLen 200, fBytesSent 500 and a body of 1000 bytes, the position is 300 and
        // 700 bytes remain. No separate body counter exists that could drift from fBytesSent.
        const int32_t at = stream->fBytesSent - stream->fRequestLen;
        piece_length = stream->fPostDataLen - at;
        locked_copy = stream->fPostDataCopy;
        piece = static_cast<const uint8_t*>(tova_std_handle_lock(locked_copy)) + at;
    } else if (stream->fPostDataPtr) {
        const int32_t left = stream->fPostDataLen - (stream->fBytesSent - stream->fRequestLen);
        // More bytes than the announced length has left are refused, since the server would take
        // the surplus for the start of another request.
        if (stream->fPostDataPtrLen > left)
            return TOVA_E_GENERIC;
        // The caller's pointer is used from its start each time. It is the caller who moves on, by
        // the count that THTTPStream_SendRequestWithPostData returns.
        piece = stream->fPostDataPtr;
        piece_length = stream->fPostDataPtrLen;
    }
    // From here to the unlock at the end the results are collected in this variable instead of
    // being returned, because a return in between would leave fPostDataCopy locked.
    int32_t result = TOVA_E_WOULDBLOCK;
    if (stream->fPostDataLen < 0 || piece_length <= 0) {
        THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_SENT);
    } else {
        // A server that answers before the body is complete with anything
        // but 100 (Continue) is not sent the rest.
        const uint8_t* buffered = nullptr;
        int32_t count = 0;
        tova_bool closed = tova_false;
        // The pool's buffer is looked at first, and only if it is empty is one read tried, so that
        // an early answer is noticed even if nobody has read from the connection yet.
        if (THTTPStreamPool_PeekReadBuf(pool, stream->fDesc, &buffered, &count, &closed) == TOVA_E_OK && count == 0) {
            void* look = nullptr;
            const int32_t n = THTTPStreamPool_Read(pool, stream->fDesc, &look, TOVA_HTTP_STREAM_BUFFER, 0);
            if (n > 0) {
                buffered = static_cast<const uint8_t*>(look);
                count = n;
            }
        }
        // Input that holds no status code gives -1 and so also counts as an answer that ends the
        // body.
        if (count > 0 && BufferedStatus(buffered, count < TOVA_HTTP_STREAM_BUFFER ? count : TOVA_HTTP_STREAM_BUFFER) != 100) {
            THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_SENT);
        } else {
            const int32_t written = THTTPStreamPool_Write(pool, stream->fDesc, piece, piece_length);
            if (written < 1) {
                result = written;
            } else {
                stream->fBytesSent += written;
                stream->fPostDataWritten = written;
                // The reader gives up only what was really written, so the rest of a short write
                // is still waiting for the next step.
                if (stream->fPostDataReader)
                    TPostDataReader_Consume(stream->fPostDataReader, written);
                if (stream->fBytesSent - stream->fRequestLen >= stream->fPostDataLen)
                    THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_SENT);
            }
        }
    }
    if (locked_copy)
        tova_std_handle_unlock(locked_copy);
    return result;
}

// Runs one step of the state machine. "Would block" with a changed state tells
// THTTPStream_SendRequest to run the next step at once; with an unchanged state, or with any other
// result, control goes back to the owner. An error leaves the state alone, so the driver can
// decide between retry and failure.
int32_t SendStep(THTTPStream* stream)
{
    HTTPStreamClass* self = stream->fClass;
    THTTPStreamPool* pool = &self->fPool;
    const bool https = stream->fScheme == TOVA_HTTP_SCHEME_HTTPS;
    switch (stream->fState) {
    case TOVA_HTTP_STREAM_ST_REQ_CREATED:
        return StepCreated(stream);
    case TOVA_HTTP_STREAM_ST_REQ_RESOLVE:
        return THTTPStream_ResolveStep(stream);
    case TOVA_HTTP_STREAM_ST_REQ_RESOLVING:
        return THTTPStream_ResolvingStep(stream);
    case TOVA_HTTP_STREAM_ST_REQ_OPEN: {
        const int32_t desc = THTTPStreamPool_Open(pool);
        if (desc < 0)
            return desc;
        stream->fDesc = desc;
        THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_CONNECT);
        return TOVA_E_WOULDBLOCK;
    }
    case TOVA_HTTP_STREAM_ST_REQ_CONNECT: {
        // A retry must not pick up another kept-alive connection, which the server may have closed
        // just like the first.
        if (stream->fRetryCount > 0)
            THTTPStreamPool_WantFresh(pool, stream->fDesc);
        const int32_t r = THTTPStreamPool_Connect(pool, stream->fDesc, PeerAddress(&stream->fConnectAddr),
            stream->fConnectPort, (stream->fFlags & TOVA_HTTP_STREAM_PIPELINE) ? tova_true : tova_false,
            https ? tova_true : tova_false, (stream->fFlags & TOVA_HTTP_STREAM_VIA_PROXY) ? tova_true : tova_false,
            stream->fHost, stream->fPort);
        if (r == TOVA_E_OK || r == TOVA_E_IOSLEEP) {
            THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_CONNECTING);
            return r;
        }
        // Here the pool has no connection to offer yet. The state stays at connect, so the attempt
        // is repeated, and the changed result lets the owner sleep in between.
        if (r == TOVA_E_WOULDBLOCK)
            return TOVA_E_IOSLEEP;
        return r;
    }
    case TOVA_HTTP_STREAM_ST_REQ_CONNECTING: {
        const int32_t r = THTTPStreamPool_IsConnected(pool, stream->fDesc);
        if (r < 0)
            return r;
        stream->fBytesSent = 0;
        // All https requests take the tunnel step, also those without a proxy: the pool's tunnel
        // state then decides what is still to be done on this connection.
        THTTPStream_SetState(stream, https ? TOVA_HTTP_STREAM_ST_REQ_PROXY_CONNECT : TOVA_HTTP_STREAM_ST_REQ_SENDING);
        return TOVA_E_WOULDBLOCK;
    }
    case TOVA_HTTP_STREAM_ST_REQ_PROXY_CONNECT: {
        const int32_t r = THTTPStreamPool_ProxyConnect(pool, stream->fDesc, stream->fConnectRequest);
        if (r != 0)
            return r;
        const int32_t stage = THTTPStreamPool_TunnelState(pool, stream->fDesc);
        // Three ways lead on from here: a CONNECT on its way means waiting for the proxy's answer,
        // a ready connection starts its TLS handshake, and one that is already secured, such as a
        // reused one, goes straight to sending.
        if (stage == TOVA_HTTP_TUNNEL_SENDING || stage == TOVA_HTTP_TUNNEL_WAITING) {
            THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_PROXY_CONNECTING);
            return TOVA_E_WOULDBLOCK;
        }
        if (stage == TOVA_HTTP_TUNNEL_READY) {
            const int32_t s = THTTPStreamPool_StartSSL(pool, stream->fDesc, stream->fSSLFlag);
            if (s != 0)
                return s;
            THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_SSL_HANDSHAKING);
            return TOVA_E_OK;
        }
        if (stage == TOVA_HTTP_TUNNEL_SECURED) {
            THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_SENDING);
            return TOVA_E_WOULDBLOCK;
        }
        return TOVA_E_GENERIC;
    }
    case TOVA_HTTP_STREAM_ST_REQ_PROXY_CONNECTING: {
        const uint8_t* answer = nullptr;
        int32_t length = -1;
        const int32_t r = THTTPStreamPool_IsProxyConnected(pool, stream->fDesc, &answer, &length);
        if (r != 0)
            return r;
        // The owner may look at the proxy's answer before it is acted on, and any result but 0
        // from the callback ends the step with that value.
        if (answer && length >= 0 && self->fProxyConnectProc) {
            const int32_t p = self->fProxyConnectProc(stream, answer, length, self->fProxyConnectUser);
            if (p != 0)
                return p;
        }
        // When the proxy wants credentials or refuses the tunnel, the request itself is not sent.
        // Skipping ahead to the sent state lets the proxy's answer be received like any other
        // response.
        if (THTTPStreamPool_StreamHasFlags(pool, stream->fDesc,
                TOVA_HTTP_TCPSTREAM_PROXY_AUTH | TOVA_HTTP_TCPSTREAM_PROXY_REFUSED)) {
            THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_SENT);
            return TOVA_E_WOULDBLOCK;
        }
        const int32_t s = THTTPStreamPool_StartSSL(pool, stream->fDesc, stream->fSSLFlag);
        if (s != 0)
            return s;
        THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_SSL_HANDSHAKING);
        return TOVA_E_OK;
    }
    case TOVA_HTTP_STREAM_ST_REQ_SSL_HANDSHAKING: {
        // As long as this flag is set, the handshake's result is not even asked for. The owner
        // clears it with THTTPStream_SetFlags to let the request go on.
        if (stream->fFlags & TOVA_HTTP_STREAM_HOLD)
            return TOVA_E_WOULDBLOCK;
        const int32_t r = THTTPStreamPool_IsHandshakeFinished(pool, stream->fDesc);
        if (r != 0)
            return r;
        // Both marks are cleared first, since a retry may run its handshake on another connection
        // and must not keep the marks of the earlier one.
        stream->fFlags &= ~(TOVA_HTTP_STREAM_SSL_MARK1 | TOVA_HTTP_STREAM_SSL_MARK2);
        if (THTTPStreamPool_StreamHasFlags(pool, stream->fDesc, 64))
            stream->fFlags |= TOVA_HTTP_STREAM_SSL_MARK1;
        if (THTTPStreamPool_StreamHasFlags(pool, stream->fDesc, 128))
            stream->fFlags |= TOVA_HTTP_STREAM_SSL_MARK2;
        THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_SSL_HANDSHAKED);
        return TOVA_E_WOULDBLOCK;
    }
    // A step of its own, because THTTPStream_SendRequest stops its loop at this state. The owner
    // thus gets control after the handshake and before the first byte of the request goes out.
    case TOVA_HTTP_STREAM_ST_REQ_SSL_HANDSHAKED:
        THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_SENDING);
        return TOVA_E_WOULDBLOCK;
    case TOVA_HTTP_STREAM_ST_REQ_SENDING:
        return StepSending(stream);
    case TOVA_HTTP_STREAM_ST_REQ_SENT: {
        const int32_t r = THTTPStreamPool_FinishWrite(pool, stream->fDesc);
        if (r != 0)
            return r;
        HTTPStream_WakeUp(stream->fClass);  // the next pipelined request may be written
        // Old response fields are cleared before the state changes, so that the receiving side
        // starts with nothing left from an earlier answer.
        THTTPStream_ClearResponse(stream);
        THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_RSP_HEADER_WAITING);
        return TOVA_E_OK;
    }
    default:
        return TOVA_E_GENERIC;
    }
}

// The results that mean "not failed". Only after one of these may a time-out replace the step's
// result; a real error has to reach the retry logic unchanged.
bool UnderWay(int32_t r) { return r == TOVA_E_OK || r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP; }

}  // namespace

void THTTPStream_ClearResponse(THTTPStream* stream)
{
    // -1 stands for "not known yet" in all of these fields, as 0 would be a valid offset or
    // length.
    stream->fHTTPVersion = -1;
    stream->fStatusCode = -1;
    stream->fEntityLen = -1;
    stream->fEntityOfs = -1;
    stream->fHeaderLen = -1;
    stream->fHeaderOfs = -1;
    stream->fReasonLen = -1;
    stream->fReasonOfs = -1;
    stream->fStatusLen = -1;
    stream->fHeaderBufLen = 0;
    String_Release(&stream->fHeader);
}

tova_bool THTTPStream_TakeRetry(THTTPStream* stream)
{
    // A kept-alive connection may have been closed by the server meanwhile:
    // the request is sent once more on a new one. Once part of the answer
    // came, only a request that may be repeated without harm goes again.
    THTTPStreamPool* pool = &stream->fClass->fPool;
    if (!THTTPStreamPool_IsReused(pool, stream->fDesc) &&
        !THTTPStreamPool_StreamHasFlags(pool, stream->fDesc, TOVA_HTTP_TCPSTREAM_KEEPALIVE))
        return tova_false;
    // The comparison relies on the numeric order of the states, with all response states behind
    // the request states.
    const bool answered = stream->fState >= TOVA_HTTP_STREAM_ST_RSP_CONTINUE;
    const bool repeatable = stream->fMethod != TOVA_HTTP_METHOD_POST && stream->fMethod != TOVA_HTTP_METHOD_CONNECT;
    if (answered && !repeatable)
        return tova_false;
    // The call uses up the retry: the count goes from 0 to 1 and allows it, and the next time from
    // 1 to 2 and refuses. A count above 0 also makes the connect step ask for a fresh connection.
    return stream->fRetryCount++ < 1 ? tova_true : tova_false;
}

void THTTPStream_Reopen(THTTPStream* stream)
{
    // Up to the open state there is no connection to give up. Going back just to this state keeps
    // the resolved address and the finished head, so neither the lookup nor the head is made
    // again.
    if (stream->fState > TOVA_HTTP_STREAM_ST_REQ_OPEN) {
        THTTPStream_Close(stream);
        THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_OPEN);
        stream->fBytesSent = 0;
        // The reader has consumed what was sent and must deliver the body from its start again.
        // The copied body needs nothing of the kind, as its position follows from fBytesSent.
        if (stream->fPostDataReader)
            TPostDataReader_Rewind(stream->fPostDataReader);
    }
}

int32_t THTTPStream_CheckTimeout(THTTPStream* stream, int32_t* out_time_left)
{
    // INT_MAX tells the caller that no time-out is running, which is also the answer for a stream
    // without a connection.
    int32_t left = INT_MAX;
    int32_t result = TOVA_E_OK;
    if (stream->fDesc >= 0) {
        int32_t kind = TOVA_HTTP_STREAM_TMEV_NONE;
        const int32_t elapsed = THTTPStreamPool_TimerEvent(&stream->fClass->fPool, stream->fDesc, &kind);
        int32_t limit = kind >= 0 && kind <= 2 ? stream->fTimeout[kind] : -1;
        // A class without a connect time-out (the mail's) leaves connecting to
        // the socket layer, which never ends a handshake the server took and
        // never answers: that wait is as long as the one for an answer.
        if (kind == TOVA_HTTP_STREAM_TMEV_CONNECT && limit < 0 &&
            stream->fState == TOVA_HTTP_STREAM_ST_REQ_SSL_HANDSHAKING)
            limit = stream->fTimeout[TOVA_HTTP_STREAM_TMEV_RSP];
        if (limit >= 0 && elapsed >= 0) {
            // With a limit of 30000 and 12000 elapsed, 18000 are left. At 0 the wait is already
            // over, so a limit of 0 expires at the first check.
            left = limit - elapsed;
            if (left <= 0) {
                HTTPStream_Debug(stream->fClass, "Time Out !!");
                THTTPStreamPool_Stall(&stream->fClass->fPool, stream->fDesc);
                left = 0;
                // The kind of wait picks the error. An expired connect gives the connect error,
                // which THTTPStream_SendRequest may answer with a retry; the other two end the
                // request.
                result = kind == 0   ? int32_t(TOVA_E_HTTP_TCP_CONNECT)
                         : kind == 1 ? int32_t(TOVA_E_HTTP_RSPTIMEDOUT)
                                     : int32_t(TOVA_E_HTTP_REQTIMEDOUT);
            }
        }
    }
    if (out_time_left)
        *out_time_left = left;
    return result;
}

int32_t THTTPStream_SendRequest(THTTPStream* stream, int32_t* out_time_left)
{
    if (out_time_left)
        *out_time_left = INT_MAX;
    // Outside the sending states there is nothing to do, so the call is harmless before a request
    // exists and after it has been sent.
    if (stream->fState < TOVA_HTTP_STREAM_ST_REQ_CREATED || stream->fState > TOVA_HTTP_STREAM_ST_REQ_SENT)
        return TOVA_E_OK;
    HTTPStreamClass* self = stream->fClass;
    int32_t result = TOVA_E_OK;
    while (stream->fState >= TOVA_HTTP_STREAM_ST_REQ_CREATED && stream->fState <= TOVA_HTTP_STREAM_ST_REQ_SENT) {
        // Checked before the step, so that a connection whose time has run out is not worked on
        // any further.
        result = THTTPStream_CheckTimeout(stream, out_time_left);
        if (result != TOVA_E_OK)
            break;
        const int16_t before = stream->fState;
        result = self->fSendStepProc ? self->fSendStepProc(stream) : SendStep(stream);
        if (UnderWay(result)) {
            // The second check gives the caller the time left after the step, which may have
            // started a different kind of wait.
            const int32_t expiry = THTTPStream_CheckTimeout(stream, out_time_left);
            if (expiry != TOVA_E_OK)
                result = expiry;
        }
        if (stream->fNotifyProc && stream->fState != before)
            stream->fNotifyProc(stream, stream->fURL, stream->fState, stream->fNotifyData);
        // Goes on only while steps make progress. A step that returns OK or sleeps, or that leaves
        // the state unchanged, ends the loop, and so do the two handshake states, where the owner
        // is to get control.
        if (!(stream->fState != before && result == TOVA_E_WOULDBLOCK &&
              stream->fState != TOVA_HTTP_STREAM_ST_REQ_SSL_HANDSHAKING &&
              stream->fState != TOVA_HTTP_STREAM_ST_REQ_SSL_HANDSHAKED))
            break;
    }
    if (result == TOVA_E_HTTP_TLS_FALLBACK) {
        // The fallback drops the TLS flag and opens a new connection, but only if one of the two
        // lowest bits leaves something else to try. With the flag gone, a second fallback ends in
        // the handshake error, so this cannot go round forever.
        if ((stream->fSSLFlag & TOVA_SSL_FLAG_CONN_TLS) && (stream->fSSLFlag & 0x3)) {
            THTTPStream_Close(stream);
            stream->fSSLFlag &= ~uint32_t(TOVA_SSL_FLAG_CONN_TLS);
            THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_OPEN);
            result = TOVA_E_WOULDBLOCK;
        } else {
            result = TOVA_E_HTTP_SSL_HANDSHAKE;
        }
    } else if (result == TOVA_E_HTTP_PIPELINE_STALL) {
        HTTPStream_Debug(self, "PIPELINE STALL in SendRequest, AUTOMATIC RETRY");
        THTTPStream_Reopen(stream);
        result = TOVA_E_WOULDBLOCK;
    } else if (result == TOVA_E_HTTP_TCP_WRITE || result == TOVA_E_HTTP_TCP_CONNECT) {
        // A reused connection that the server reset fails the connect test
        // too; a fresh one that fails to connect is not retried.
        if (THTTPStream_TakeRetry(stream)) {
            HTTPStream_Debug(self, "com error before receive header, retry");
            THTTPStream_Reopen(stream);
            result = TOVA_E_WOULDBLOCK;
        }
    } else if (result == TOVA_E_OK && stream->fState != TOVA_HTTP_STREAM_ST_RSP_HEADER_WAITING) {
        result = TOVA_E_WOULDBLOCK;
    }
    // The resolver's datagrams and its request slots send no wake-up, and
    // the resolver answers "would block" while it waits: while a name is
    // looked up the owner sleeps a little and looks again, instead of
    // polling at once.
    constexpr int32_t kResolvePollMs = 20;
    if ((result == TOVA_E_IOSLEEP || result == TOVA_E_WOULDBLOCK) &&
        (stream->fState == TOVA_HTTP_STREAM_ST_REQ_RESOLVE || stream->fState == TOVA_HTTP_STREAM_ST_REQ_RESOLVING)) {
        result = TOVA_E_IOSLEEP;
        // Only ever shortens the wait: a time-out that ends sooner than 20 ms stays as it is.
        if (out_time_left && *out_time_left > kResolvePollMs)
            *out_time_left = kResolvePollMs;
    }
    return result;
}

int32_t THTTPStream_SendRequestWithPostData(THTTPStream* stream, const void* bytes, int32_t length,
                                            int32_t* out_written, int32_t* out_time_left)
{
    // The bytes are not copied, so they must stay in place while they are being sent. The length
    // of the whole body has to be announced beforehand by THTTPStream_SetPostDataSS with null
    // bytes.
    stream->fPostDataPtr = static_cast<const uint8_t*>(bytes);
    stream->fPostDataPtrLen = length;
    // -1 tells the caller that no body byte went out in this call, for instance while still
    // connecting, and that the same bytes are to be passed again. After 300 of 500 bytes the next
    // call starts 300 further on.
    stream->fPostDataWritten = -1;
    const int32_t r = THTTPStream_SendRequest(stream, out_time_left);
    if (out_written)
        *out_written = stream->fPostDataWritten;
    return r;
}

// ---- Accessors -------------------------------------------------------------------------------------
void THTTPStream_GetSendProgress(const THTTPStream* stream, int32_t* out_total, int32_t* out_sent)
{
    // Head and body are counted together, as in fBytesSent: a head of 200 bytes with a body of
    // 1000 gives 1200. Before the head is closed its length is still 0, and a missing body (-1)
    // adds nothing.
    if (out_total)
        *out_total = stream->fRequestLen + (stream->fPostDataLen > 0 ? stream->fPostDataLen : 0);
    if (out_sent)
        *out_sent = stream->fBytesSent;
}

void THTTPStream_SetFlags(THTTPStream* stream, uint32_t bits, tova_bool on)
{
    stream->fFlags = on ? (stream->fFlags | bits) : (stream->fFlags & ~bits);
}

void THTTPStream_SetTimeout(THTTPStream* stream, int32_t index, int32_t milliseconds)
{
    // The index is the kind of wait that THTTPStream_CheckTimeout looks up: 0 for connecting, 1
    // for the answer, 2 for sending the request. A negative time switches that limit off.
    if (stream && index >= 0 && index <= 2)
        stream->fTimeout[index] = milliseconds;
}

// A negative limit turns off the size test in THTTPStream_CloseRequestHead. It must be set before
// the first send step, where that test is made.
void THTTPStream_SetMaxRequestHeaderLen(THTTPStream* stream, int32_t limit) { stream->fMaxRequestHeaderLen = limit; }

void THTTPStream_SetNotifyProc(THTTPStream* stream, THTTPStreamNotifyProc proc, void* user)
{
    // Replaces the callback the stream took from its class when it was made, for this stream only.
    stream->fNotifyProc = proc;
    stream->fNotifyData = user;
}

void THTTPStream_SuspendTimer(THTTPStream* stream)
{
    // The clock belongs to the pool's connection and is reached through fDesc, so this concerns
    // the connection the stream has at the moment of the call.
    THTTPStreamPool_SuspendTimer(&stream->fClass->fPool, stream->fDesc);
}

void THTTPStream_ResumeTimer(THTTPStream* stream) { THTTPStreamPool_ResumeTimer(&stream->fClass->fPool, stream->fDesc); }
