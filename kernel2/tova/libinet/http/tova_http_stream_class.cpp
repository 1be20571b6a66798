// The HTTP stream class: defaults and settings, the header-name and keyword
// tokens, header masks, cookies, the name cache and the wake-up entries.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tova/libinet/http/tova_http_stream.h"
#include "tova/libtova/memory/tova_memory.h"

#include "kernel/tova/libinet/util/tova_http_header_names.h"

namespace tova2::http {

namespace {

constexpr const char* kUserAgent = "TOVA HTTP Stream Library";
constexpr const char* kDefaultHeaders =
    "Accept: image/png, image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n";

// Laid out at compile time over 64 list heads. The rows still lack their header classes, which
// MakeHeaderTokens adds.
constexpr auto kHeaderTokens =
    TTokenTable_LayOut<64, true, THTTPHeaderTokenEntry>(tova_http_header_names);

// Works on its own copy of the row, since the laid-out table is constant, and derives the class
// from the token's ID.
constexpr THTTPHeaderTokenEntry WithClasses(THTTPHeaderTokenEntry e)
{
    e.fClass = tova_http_header_class(e.fToken.fID);
    return e;
}

struct THeaderTokenData {
    THTTPHeaderTokenEntry fEntries[TOVA_TOKEN_HPHDR_ENUMS];
    int16_t fHeads[64];
};

// Each row keeps its position from kHeaderTokens, so the heads can be copied unchanged and still
// lead to the right rows.
constexpr THeaderTokenData MakeHeaderTokens()
{
    THeaderTokenData d{};
    for (int32_t i = 0; i < TOVA_TOKEN_HPHDR_ENUMS; ++i)
        d.fEntries[i] = WithClasses(kHeaderTokens.fEntries[i]);
    for (int32_t b = 0; b < 64; ++b)
        d.fHeads[b] = kHeaderTokens.fHeads[b];
    return d;
}

constexpr THeaderTokenData kHeaderTokenData = MakeHeaderTokens();
// The row size is passed because these rows are longer than a bare TToken. The 64 here, the size
// of fHeads and the layout's template argument must change together.
constexpr TTokenTable kHeaderTable{kHeaderTokenData.fEntries, int16_t(sizeof(THTTPHeaderTokenEntry)), 64, 63,
                                   kHeaderTokenData.fHeads};

// A keyword's place is the token HTTPKeyword_Lookup returns ("timeout=" is 0, "close" 5,
// "Keep-Alive" 6), so inserting or reordering entries renumbers those after them. The "=" belongs
// to the text: "bytes=" and "bytes" are two tokens.
constexpr const char* kKeywords[] = {
    "timeout=", "max=",   "maxreq=", "bytes=",  "bytes", "close",  "Keep-Alive", "no-cache",
    "Basic",    "Digest", "chunked", "realm=",  "nonce=", "algorithm=", "opaque=", "qop=",
    "domain=",  "stale=", "cnonce=", "nc=",     "uri=",  "nextnonce=", "rspauth=", "true",
};
constexpr auto kKeywordData = TTokenTable_LayOut<32, true, TToken>(kKeywords);
constexpr TTokenTable kKeywordTable = TTokenTable_Of(kKeywordData);

// Indexed by the state number, so the order must follow the TOVA_HTTP_STREAM_ST_* values. The last
// name has index 21, the same number as kHTTPNotify_Deleted.
constexpr const char* kStateNames[TOVA_HTTP_STREAM_STATES] = {
    "TOVA_HTTP_STREAM_ST_NEW",
    "TOVA_HTTP_STREAM_ST_DORMANT",
    "TOVA_HTTP_STREAM_ST_REQ_CREATED",
    "TOVA_HTTP_STREAM_ST_REQ_RESOLVE",
    "TOVA_HTTP_STREAM_ST_REQ_RESOLVING",
    "TOVA_HTTP_STREAM_ST_REQ_OPEN",
    "TOVA_HTTP_STREAM_ST_REQ_CONNECT",
    "TOVA_HTTP_STREAM_ST_REQ_CONNECTING",
    "TOVA_HTTP_STREAM_ST_REQ_PROXY_CONNECT",
    "TOVA_HTTP_STREAM_ST_REQ_PROXY_CONNECTING",
    "TOVA_HTTP_STREAM_ST_REQ_SSL_HANDSHAKING",
    "TOVA_HTTP_STREAM_ST_REQ_SSL_HANDSHAKED",
    "TOVA_HTTP_STREAM_ST_REQ_SENDING",
    "TOVA_HTTP_STREAM_ST_REQ_SENT",
    "TOVA_HTTP_STREAM_ST_RSP_HEADER_WAITING",
    "TOVA_HTTP_STREAM_ST_RSP_CONTINUE",
    "TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVING",
    "TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVED",
    "TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVING",
    "TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED",
    "TOVA_HTTP_STREAM_ST_OBSOLETE",
    "TOVA_HTTP_STREAM_ST_DELETE",
};

// Leaves nil behind, so releasing the same field again does nothing; the failure path of
// HTTPStream_Initialize can therefore call it for a string that was never made.
void Release(TFixedString* s)
{
    if (*s)
        TFixedString_Delete(*s);
    *s = tova_handle_nil;
}

void FreeText(char** text)
{
    tova_std_memory_free(*text);
    *text = nullptr;
}

void SetTimeOuts(HTTPStream* self)
{
    self->fConnectTimeout = 20000;
    self->fReadTimeout = 20000;
    self->fWriteTimeout = 20000;
}

}  // namespace

// Takes the length from the caller, so the source needs no NUL. The extra byte holds the
// terminator: a length of 5 allocates 6 bytes, and a length of 0 gives an empty text, not nil.
char* HTTPStream_CopyText(const char* text, int32_t length)
{
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (copy) {
        std::memcpy(copy, text, size_t(length));
        copy[length] = 0;
    }
    return copy;
}

// A number outside 0 to 21 gives an empty text, so a trace can print the result without a nil
// check.
const char* HTTPStream_StateName(int32_t state)
{
    return state >= 0 && state < TOVA_HTTP_STREAM_STATES ? kStateNames[state] : "";
}

// The cast relies on fToken being the first member of THTTPHeaderTokenEntry: the address of the
// token is then the address of its row. A nil result passes through as nil.
const THTTPHeaderTokenEntry* HTTPHeader_LookupToken(const char* name, int32_t length)
{
    return reinterpret_cast<const THTTPHeaderTokenEntry*>(TToken_LookupICS(&kHeaderTable, name, length));
}

int32_t HTTPKeyword_Lookup(const char* text, int32_t length)
{
    const TToken* token = TToken_LookupICS(&kKeywordTable, text, length);
    return token ? token->fID : -1;
}

// The class's texts go the way of the pool's, to the debug procedure.
void HTTPStream_Debug(HTTPStream* self, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    THTTPStreamPool_VTrace(&self->fPool, format, args);
    va_end(args);
}

// Folds only A to Z, by adding 32 ('K', 75, becomes 'k', 107), so the locale has no influence and
// other bytes must be identical. It doesn't stop at a NUL: both texts need n readable bytes. An n
// of 0 gives true.
bool HTTPText_IEquals(const char* a, const char* b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] + 32) : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

namespace {
// The pool's trace procedure, with the class as its data. It reads fDebugPrint at each call, so
// HTTPStream_SetDebugProc takes effect without touching the pool.
void PoolTrace(void* data, const char* text)
{
    auto* self = static_cast<HTTPStream*>(data);
    if (self->fDebugPrint)
        self->fDebugPrint(text);
}
}  // namespace

tova_bool HTTPStream_Initialize(HTTPStream* self)
{
    // Zeroing makes every pointer and handle nil, the stream list empty and fRules 0, so only
    // values other than zero are set below. Nothing old is freed: a class in use must be finalized
    // first.
    std::memset(self, 0, sizeof *self);
    // kHTTPClass_UseProxy starts clear, and HTTPStream_SetProxy doesn't set it either; it only
    // stores the proxy's data.
    self->fFlags = kHTTPClass_SendReferer | kHTTPClass_ProxyConnection | kHTTPClass_SendCookies | kHTTPClass_Bit6;
    self->fHTTPPort = 80;
    self->fHTTPSPort = 443;
    self->fMaxRequestLine = self->fMaxRequestHeader = self->fMaxRequestBody = -1;
    self->fMaxResponseHeader = self->fMaxInterim = -1;
    SetTimeOuts(self);
    self->fProxyHTTPPort = self->fProxyHTTPSPort = 8080;
    self->fUserAgent = FixedString_NewCS(kUserAgent);
    self->fDefaultHeaders = HTTPStream_CopyText(kDefaultHeaders, int32_t(std::strlen(kDefaultHeaders)));
    // Both allocations are checked before the DNS client, pool and cookie store are set up, so a
    // failure has just these two to undo.
    if (!self->fUserAgent || !self->fDefaultHeaders) {
        Release(&self->fUserAgent);
        FreeText(&self->fDefaultHeaders);
        return tova_false;
    }
    self->fNameCacheMax = 10;
    // The DNS client and, below, the pool keep the address of this record for their callbacks, so
    // the record must not be moved or copied elsewhere while in use.
    TDNS_Initialize(&self->fDNS, HTTPStream_WakeUpByDNS, self);
    THTTPStreamPool_Initialize(&self->fPool);
    self->fPool.fTrace = PoolTrace;
    self->fPool.fProcData = self;
    THTTPAuthCache_Initialize(&self->fAuthCache, 1);
    THTTPCookieJar_Initialize(&self->fCookies);
    // At most 1000 cookies in all, 10 for one domain, and 4096 bytes for the name and value of one
    // cookie.
    THTTPCookieJar_SetLimits(&self->fCookies, 1000, 10, 4096);
    self->fCookies.fMode = 1;
    // With every bit set no header is held back until HTTPStream_SetHeaderMasks narrows the masks.
    HTTPStream_FillHeaderMask(self->fRequestMask, tova_true);
    HTTPStream_FillHeaderMask(self->fResponseMask, tova_true);
    SetTimeOuts(self);
    return tova_true;
}

void HTTPStream_Finalize(HTTPStream* self)
{
    // Ends only because THTTPStream_Delete takes the stream out of fStreams. Streams go first, as
    // they refer to pool connections and DNS tickets that must still exist while they are deleted.
    while (self->fStreams)
        THTTPStream_Delete(self->fStreams);
    Release(&self->fProxyHost);
    FreeText(&self->fNoProxy);
    Release(&self->fUserAgent);
    FreeText(&self->fDefaultHeaders);
    HTTPStream_ClearDNSCache(self);
    THTTPStreamPool_Finalize(&self->fPool);
    THTTPCookieJar_Finalize(&self->fCookies);
    THTTPAuthCache_Finalize(&self->fAuthCache);
    TDNS_Finalize(&self->fDNS);
}

// A nil host keeps the present host and both ports, and a nil list keeps the present list. The
// ports must be above 0 even when the host is nil, or nothing changes.
tova_bool HTTPStream_SetProxy(HTTPStream* self, TFixedString host, int32_t http_port, int32_t https_port,
                              const char* no_proxy_list)
{
    if (http_port <= 0 || https_port <= 0)
        return tova_false;
    // The list is copied before any field changes, so running out of memory here leaves the old
    // proxy settings whole.
    char* list = nullptr;
    if (no_proxy_list) {
        list = HTTPStream_CopyText(no_proxy_list, int32_t(std::strlen(no_proxy_list)));
        if (!list)
            return tova_false;
    }
    if (host) {
        Release(&self->fProxyHost);
        self->fProxyHost = FixedString_NewFS(host);
        self->fProxyHTTPPort = http_port;
        self->fProxyHTTPSPort = https_port;
    }
    if (no_proxy_list) {
        FreeText(&self->fNoProxy);
        self->fNoProxy = list;
    }
    // fProxyAddress may belong to the former host, so it no longer counts as cached. This happens
    // even when only the list was replaced.
    self->fFlags &= ~kHTTPClass_ProxyAddressCached;
    return tova_true;
}

void HTTPStream_MakeProxy(HTTPStream* self, TFixedString* out_host, int32_t* out_http_port,
                          int32_t* out_https_port, char** out_no_proxy)
{
    if (out_host)
        *out_host = self->fProxyHost ? FixedString_NewFS(self->fProxyHost) : tova_handle_nil;
    if (out_http_port)
        *out_http_port = self->fProxyHTTPPort;
    if (out_https_port)
        *out_https_port = self->fProxyHTTPSPort;
    // A nil list has two meanings: none is kept, or there was no memory for the copy.
    if (out_no_proxy)
        *out_no_proxy =
            self->fNoProxy ? HTTPStream_CopyText(self->fNoProxy, int32_t(std::strlen(self->fNoProxy))) : nullptr;
}

int32_t HTTPStream_MakeProxyURL(HTTPStream* self, tova_bool https, TFixedString* out_url)
{
    *out_url = tova_handle_nil;
    if (!self->fProxyHost)
        return TOVA_E_NOTFOUND;
    TURLStringText host(self->fProxyHost);
    // Enough for the colon, the ten digits of the largest int32_t and the NUL, 12 bytes in all.
    char port[16];
    const int n = std::snprintf(port, sizeof port, ":%d", int(https ? self->fProxyHTTPSPort : self->fProxyHTTPPort));
    THTTPText text{};
    const bool made = THTTPText_Append(&text, "http://", 7) && THTTPText_Append(&text, host.Text(), host.Length()) &&
                      THTTPText_Append(&text, port, n);
    if (made)
        *out_url = FixedString_NewSS(text.fData, text.fLength);
    THTTPText_Free(&text);
    // Testing the output covers both failures, an append that ran out of memory and a string that
    // could not be made.
    return *out_url ? TOVA_E_OK : TOVA_E_NOMEM;
}

// A nil agent leaves the class without one; the default text isn't restored.
void HTTPStream_SetUserAgent(HTTPStream* self, TFixedString agent)
{
    Release(&self->fUserAgent);
    self->fUserAgent = agent ? FixedString_NewFS(agent) : tova_handle_nil;
}

// Nil lines or a length of 0 or less remove the default headers and still answer TOVA_E_OK. The
// copy is made before the old text is freed, so `lines` may even point into that text.
int32_t HTTPStream_SetDefaultHeaders(HTTPStream* self, const char* lines, int32_t length)
{
    char* copy = nullptr;
    if (lines && length > 0 && !(copy = HTTPStream_CopyText(lines, length)))
        return TOVA_E_NOMEM;
    FreeText(&self->fDefaultHeaders);
    self->fDefaultHeaders = copy;
    return TOVA_E_OK;
}

// A nil mask leaves that direction as it is. A given one must hold TOVA_HPHDR_RESTRICT_WORDS
// words, since the whole array is copied.
void HTTPStream_SetHeaderMasks(HTTPStream* self, const uint32_t* request_mask, const uint32_t* response_mask)
{
    if (request_mask)
        std::memcpy(self->fRequestMask, request_mask, sizeof self->fRequestMask);
    if (response_mask)
        std::memcpy(self->fResponseMask, response_mask, sizeof self->fResponseMask);
}

// Token 37 is bit 5 of word 1 (37 / 32 and 37 % 32). Tokens outside 0 to 63 have no bit and are
// ignored, which keeps the write inside the two words.
void HTTPStream_SetHeaderMaskBit(uint32_t* mask, int32_t token_id, tova_bool on)
{
    if (token_id < 0 || token_id >= TOVA_HPHDR_RESTRICT_WORDS * 32)
        return;
    const uint32_t bit = 1u << (token_id % 32);
    if (on)
        mask[token_id / 32] |= bit;
    else
        mask[token_id / 32] &= ~bit;
}

void HTTPStream_FillHeaderMask(uint32_t* mask, tova_bool on)
{
    for (int32_t i = 0; i < TOVA_HPHDR_RESTRICT_WORDS; ++i)
        mask[i] = on ? 0xFFFFFFFFu : 0;
}

tova_bool HTTPStream_MaskAllows(const uint32_t* mask, int32_t token)
{
    // Tokens without a bit can't be restricted, so they are allowed, even under a mask of zeros.
    if (token < 0 || token >= TOVA_HPHDR_RESTRICT_WORDS * 32)
        return tova_true;
    return (mask[token / 32] >> (token % 32)) & 1;
}

// Cookies already in the store stay there when the mode changes.
void HTTPStream_SetCookieMode(HTTPStream* self, int32_t mode, THTTPCookieHostProc proc, void* data)
{
    self->fCookies.fMode = mode;
    self->fCookies.fHostProc = proc;
    self->fCookies.fHostArgument = data;
}

int32_t HTTPStream_SetCookie(HTTPStream* self, TURLString url, const char* text, int32_t length)
{
    return THTTPCookieJar_Receive(&self->fCookies, url, text, length);
}

// kHTTPClass_SendCookies isn't consulted here, so the answer doesn't depend on it.
TString HTTPStream_MakeCookiesString(HTTPStream* self, TURLString url, tova_bool secure, int32_t* out_length)
{
    TURLStringText text(url);
    return THTTPCookieJar_MakeCookieString(&self->fCookies, text.Text(), text.Length(), secure, out_length);
}

void HTTPStream_ClearDNSCache(HTTPStream* self)
{
    // The head moves on before its entry is freed, so the list is valid at each step and ends
    // empty, ready for reuse. The proxy's cached address is kept apart and survives this.
    while (THTTPNameCacheEntry* e = self->fNameCache) {
        self->fNameCache = e->fNext;
        Release(&e->fHost);
        tova_std_memory_free(e);
    }
}

void HTTPStream_SetDNSServer(HTTPStream* self, const TPeerAddress* primary, const TPeerAddress* secondary)
{
    TDNS_SetServers(&self->fDNS, primary, secondary);
}

void HTTPStream_SetDNSPort(HTTPStream* self, int32_t port) { TDNS_SetPort(&self->fDNS, port); }

int32_t HTTPStream_KeepAliveTimeout(HTTPStream* self) { return THTTPStreamPool_KeepAliveTimeout(&self->fPool); }

void HTTPStream_CloseAllKeepAlive(HTTPStream* self) { (void)THTTPStreamPool_CloseIdle(&self->fPool); }

void HTTPStream_SetWakeUpCallback(HTTPStream* self, THTTPWakeUpProc proc, void* data)
{
    self->fWakeUp = proc;
    self->fWakeUpData = data;
}

void HTTPStream_SetNotifyStateProc(HTTPStream* self, THTTPNotifyProc proc, void* data)
{
    self->fNotify = proc;
    self->fNotifyData = data;
}

void HTTPStream_SetDebugProc(HTTPStream* self, THTTPDebugPrintProc print, THTTPStateTraceProc trace)
{
    if (self->fRules & kHTTPRules_NoTraces)
        return;
    self->fDebugPrint = print;
    self->fStateTrace = trace;
}

// Replaces the whole set of rules. The buffer size and the cache's memory setting follow in both
// directions, but traces don't: the pool's trace procedure is installed only by
// HTTPStream_Initialize, so dropping kHTTPRules_NoTraces later doesn't bring it back.
void HTTPStream_SetRules(HTTPStream* self, uint32_t rules)
{
    self->fRules = rules;
    self->fPool.fBufSize = (rules & kHTTPRules_SmallBuffers) ? TOVA_HTTP_READ_BUFFER_SMALL : TOVA_HTTP_READ_BUFFER;
    self->fAuthCache.fInMemoryOnly = (rules & kHTTPRules_AuthInMemory) ? tova_true : tova_false;
    if (rules & kHTTPRules_NoTraces) {
        self->fDebugPrint = nullptr;
        self->fStateTrace = nullptr;
        self->fPool.fTrace = nullptr;
        self->fPool.fEvent = nullptr;
    }
}

void HTTPStream_SetRequestReadyHook(HTTPStream* self, THTTPRequestReadyHook hook) { self->fRequestReadyHook = hook; }

void HTTPStream_SetConnectResponseHook(HTTPStream* self, THTTPConnectResponseHook hook, void* data)
{
    self->fConnectResponseHook = hook;
    self->fConnectResponseData = data;
}

void HTTPStream_SetSSLServerCertConfirmProc(HTTPStream* self, THTTPSSLProc proc, void* data)
{
    self->fServerCertConfirm = {proc, data};
}
void HTTPStream_SetSSLClientCertSelectProc(HTTPStream* self, THTTPSSLProc proc, void* data)
{
    self->fClientCertSelect = {proc, data};
}
void HTTPStream_SetSSLConnectionDeleteProc(HTTPStream* self, THTTPSSLProc proc, void* data)
{
    self->fConnectionDelete = {proc, data};
}
void HTTPStream_SetSSLPrivateKeyProc(HTTPStream* self, THTTPSSLProc proc, void* data)
{
    self->fPrivateKey = {proc, data};
}

// Finds the owner by comparing the SSL pointer with the pool connection of each live stream. A
// connection that no stream holds, such as an idle one, therefore gets 0 and the browser isn't
// asked.
int32_t HTTPStream_RelaySSLProc(HTTPStream* self, const THTTPSSLProcSlot* slot, TSSL* ssl, intptr_t argument)
{
    if (!slot->fProc || !ssl)
        return 0;
    for (THTTPStream* s = self->fStreams; s; s = s->fNext) {
        // fPoolDesc is -1 while a stream has no connection, and must not be used to look one up.
        const THTTPTCPStream* c = s->fPoolDesc >= 0 ? THTTPStreamPool_Connection(&self->fPool, s->fPoolDesc) : nullptr;
        if (c && c->fSSL == ssl)
            return slot->fProc(ssl, argument, slot->fData);
    }
    return 0;
}

void HTTPStream_WakeUpByTCP(void* data, int32_t socket)
{
    auto* self = static_cast<HTTPStream*>(data);
    if (!self)
        return;
    bool ours = false;
    // The test for a descriptor of 0 or more keeps an entry without a socket (-1) from matching a
    // `socket` of -1.
    for (const THTTPTCPStream& s : self->fPool.fStreams)
        ours = ours || (s.fTCPDesc >= 0 && s.fTCPDesc == socket);
    TOVA_ASSERT(ours);
    // `ours` is tested again after the assertion, so a socket outside the pool wakes nobody even
    // where assertions do nothing.
    if (ours && self->fWakeUp)
        self->fWakeUp(self->fWakeUpData);
}

void HTTPStream_WakeUpByDNS(void* data, int32_t ticket)
{
    auto* self = static_cast<HTTPStream*>(data);
    // Wakes once for each stream waiting on the ticket, so two streams sharing it cause two calls.
    // fNext is read after the procedure returns, so the procedure must not delete the stream; it
    // should only arrange for the exchange to be called again.
    for (THTTPStream* s = self->fStreams; s; s = s->fNext)
        if (s->fTicket == ticket && self->fWakeUp)
            self->fWakeUp(self->fWakeUpData);
}

}  // namespace tova2::http
