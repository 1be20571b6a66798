// HTTP stream library class: start and end, settings, the proxy with its
// no-proxy list, header masks, forwarding to the cookie store and the
// authentication cache, and the wake-up trampolines.
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/clib/tova_clib_slice.h"

namespace {

// Initialize turns both defaults into string handles held by the class record, so the setters can
// release and replace them just like any later value.
constexpr const char kDefaultUserAgent[] = "TOVA HTTP Stream Library";
constexpr const char kDefaultHeaders[] = "Accept: image/png, image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n";


// Used by a failed Initialize as well as by Finalize, so a string field added to the class record
// has to be released here to be covered on both paths. The parsed no-proxy records are not
// touched; ClearNoProxy takes care of those.
void ReleaseStrings(HTTPStreamClass* self)
{
    HTTPStream_ReleaseFS(&self->fProxyHost);
    HTTPStream_ReleaseTS(&self->fNoProxyList);
    HTTPStream_ReleaseFS(&self->fUserAgent);
    HTTPStream_ReleaseTS(&self->fDefaultHeaders);
    HTTPStream_ReleaseTS(&self->fDefaultConnectHeaders);
}

// Releases the strings inside the records before the arrays that hold them, since the handles
// can't be reached once the arrays are freed. An address record owns one string, its port; a
// domain record owns two.
void ClearNoProxy(HTTPStreamClass* self)
{
    for (int32_t i = 0; i < self->fNoProxyAddrCount; ++i)
        HTTPStream_ReleaseFS(&self->fNoProxyAddrs[i].fPort);
    for (int32_t i = 0; i < self->fNoProxyDomainCount; ++i) {
        HTTPStream_ReleaseFS(&self->fNoProxyDomains[i].fDomain);
        HTTPStream_ReleaseFS(&self->fNoProxyDomains[i].fPort);
    }
    if (self->fNoProxyAddrs)
        tova_std_memory_free(self->fNoProxyAddrs);
    if (self->fNoProxyDomains)
        tova_std_memory_free(self->fNoProxyDomains);
    // Null pointers and zero counts put the lists back in their starting state: Grow then
    // allocates afresh instead of reallocating a freed block, and a second call finds nothing left
    // to free.
    self->fNoProxyAddrs = nullptr;
    self->fNoProxyDomains = nullptr;
    self->fNoProxyAddrCount = 0;
    self->fNoProxyDomainCount = 0;
}

// Makes room for one record beyond `count` but neither writes it nor changes the count; the caller
// does both. `count` must be the number of records now in the array. The records are moved as
// plain bytes, so T must stay a struct that can be copied that way.
template <typename T>
bool Grow(T** items, int32_t count)
{
    // Grown one record at a time: the lists are a handful of entries.
    void* grown = *items ? tova_std_memory_realloc(*items, int32_t(sizeof(T)) * (count + 1))
                         : tova_std_memory_alloc(int32_t(sizeof(T)));
    // On failure the caller's pointer and count are left as they were, so the entries gathered so
    // far can still be released by ClearNoProxy.
    if (!grown)
        return false;
    *items = static_cast<T*>(grown);
    return true;
}

// Empty text is not a number: this is what makes an entry such as "d.com:" count as one without a
// port.
bool AllDigits(const char* text, int32_t length)
{
    if (length <= 0)
        return false;
    for (int32_t i = 0; i < length; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Empty text answers false, which matters to AddNoProxyEntry: in "::1" nothing stands before the
// first colon, so that entry does not take the branch for IPv6 literals that begin with a hex
// group.
bool IsHex(const char* text, int32_t length)
{
    if (length <= 0)
        return false;
    for (int32_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// The port of a no-proxy entry: decimal digits below 65536 after ":"; nil
// (any port) otherwise. False only when memory runs out.
bool ReadPort(const char* rest, int32_t length, TFixedString* out)
{
    *out = tova_handle_nil;
    const char* colon = static_cast<const char*>(memchr(rest, ':', size_t(length)));
    if (!colon)
        return true;
    const char* digits = colon + 1;
    const int32_t n = int32_t(rest + length - digits);
    // At most five digits get through, so the sum below stays at 99999 or less and can't overflow.
    // Six digits give no port even when the leading ones are zeros.
    if (!AllDigits(digits, n) || n > 5)
        return true;
    int32_t value = 0;
    for (int32_t i = 0; i < n; ++i)
        value = value * 10 + (digits[i] - '0');
    // Five digits can still exceed the range: "70000" passes the length test and is dropped here,
    // leaving the entry valid for any port.
    if (value >= 65536)
        return true;
    *out = FixedString_NewSS(digits, n);
    return *out != tova_handle_nil;
}

void ClearBeyondPrefix(TInetAddress* address, int32_t prefix)
{
    for (int32_t bit = prefix; bit < 32; ++bit)
        address->fBytes[bit / 8] &= uint8_t(~(0x80u >> (bit % 8)));
}

// One no-proxy entry; false only when memory runs out.
bool AddNoProxyEntry(HTTPStreamClass* self, const char* entry, int32_t length)
{
    // Blanks around an entry are dropped, so "a.com, b.com" works, and the empty piece in
    // "a.com,,b.com" is skipped as a success rather than ending the list.
    tova_ss_trim(&entry, &length);
    if (length <= 0)
        return true;
    // `first` becomes the length of the host or address part; whatever follows it is the prefix
    // length, the port, or both. A bracketed literal counts up to and including its closing
    // bracket, or to the end of the entry when no bracket closes it.
    int32_t first;
    if (entry[0] == '[') {
        const char* close = static_cast<const char*>(memchr(entry, ']', size_t(length)));
        first = close ? int32_t(close - entry) + 1 : length;
    } else {
        first = 0;
        while (first < length && entry[first] != '/' && entry[first] != ':')
            ++first;
        // The scan above stops at the first colon, which in "fe80::1/64" leaves just "fe80". One
        // to four hex digits may be the first group of an IPv6 literal, so the part is extended to
        // the slash, here to "fe80::1", or to the end of the entry.
        if (first <= 4 && IsHex(entry, first)) {
            // An IPv6 literal keeps its colons.
            const char* slash = static_cast<const char*>(memchr(entry, '/', size_t(length)));
            first = slash ? int32_t(slash - entry) : length;
        }
    }
    const char* rest = entry + first;
    const int32_t rest_length = length - first;
    TInetAddress address{};
    const char* literal = entry;
    int32_t literal_length = first;
    // The IPv6 parser gets the text without its brackets: for "[::1]:80" `first` is 5 and the
    // literal is the three characters "::1".
    if (literal_length >= 2 && literal[0] == '[') {
        ++literal;
        literal_length -= 2;
    }
    // Besides parsing, the text must hold a colon, so that text without one goes on to the IPv4
    // and domain checks whatever the parser makes of it.
    if (tova_inet_parse_ipv6(literal, literal_length, &address) && memchr(literal, ':', size_t(literal_length)))
        return true;  // IPv6 entries are not kept
    if (tova_inet_parse_address(entry, first, &address) && address.fFamily == 4) {
        // Without a usable prefix the entry stands for a single address. Values from 1 to 31 are
        // taken; "/0", "/32" and anything larger leave 32. The loop stops once the value reaches
        // 100, so a long run of digits can't overflow it: "/128" is read as 128 and ignored.
        int32_t prefix = 32;
        if (rest_length >= 2 && rest[0] == '/') {
            int32_t n = 1, value = 0;
            while (n < rest_length && rest[n] >= '0' && rest[n] <= '9' && value < 100)
                value = value * 10 + (rest[n++] - '0');
            if (n > 1 && value > 0 && value < 32)
                prefix = value;
        }
        ClearBeyondPrefix(&address, prefix);
        TNoProxyAddr record{address, prefix, tova_handle_nil};
        if (!ReadPort(rest, rest_length, &record.fPort))
            return false;
        // Until the record is in the array, nothing else knows its port string, so it has to be
        // released here when the array can't grow.
        if (!Grow(&self->fNoProxyAddrs, self->fNoProxyAddrCount)) {
            HTTPStream_ReleaseFS(&record.fPort);
            return false;
        }
        self->fNoProxyAddrs[self->fNoProxyAddrCount++] = record;
        return true;
    }
    // What is neither an IPv6 nor an IPv4 address must look like a host name. An entry with any
    // other character, such as "*.d.com", is skipped in silence and reported as success, so one
    // odd entry doesn't stop the ones after it.
    for (int32_t i = 0; i < first; ++i) {
        const char c = entry[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-';
        if (!ok)
            return true;
    }
    // Nothing is left before the first slash or colon, as in ":80". An empty domain would be a
    // suffix of every host name, so it must never reach the list.
    if (first == 0)
        return true;
    TNoProxyDomain record{FixedString_NewSS(entry, first), tova_handle_nil};
    if (!record.fDomain)
        return false;
    // The port is read before the array grows; if either step fails, both strings are still owned
    // by the local record and go back here. Once the record is copied into the array, ClearNoProxy
    // owns that duty.
    if (!ReadPort(rest, rest_length, &record.fPort) || !Grow(&self->fNoProxyDomains, self->fNoProxyDomainCount)) {
        HTTPStream_ReleaseFS(&record.fDomain);
        HTTPStream_ReleaseFS(&record.fPort);
        return false;
    }
    self->fNoProxyDomains[self->fNoProxyDomainCount++] = record;
    return true;
}

// An entry without a port covers every port. One with a port needs the request to name its port
// explicitly: with the entry "d.com:80", a request that gives no port text does not match, since
// no default port is filled in here. The comparison is on the text, not on numbers.
bool PortMatches(TFixedString entry_port, const char* port, int32_t port_length)
{
    if (!entry_port)
        return true;
    return port && port_length > 0 && TFixedString_IsEqualSS(entry_port, port, port_length);
}

// Adapts the DNS client's callback, which carries the class record as `user`, to the class's own
// wake-up function.
void NotifyByDNS(void* user, int32_t ticket) { HTTPStream_WakeUpByDNS(static_cast<HTTPStreamClass*>(user), ticket); }

}  // namespace

// Formats into a fixed buffer, so a message longer than 511 characters is cut off. The finished
// line is handed on as an argument of "%s": a percent sign that came in with a URL or a header
// must not be read as a format again.
void HTTPStream_Debug(const HTTPStreamClass* self, const char* format, ...)
{
    if (!self->fDebugProc)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    self->fDebugProc("%s", line);
}

// Builds the record in two stages: plain settings and strings first, then the DNS client, the
// connection pool and the authentication cache, each started only if the one before it succeeded.
// On failure what was started is taken down again and false is returned, so the caller must not
// call Finalize after that.
tova_bool HTTPStream_Initialize(HTTPStreamClass* self)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM);
    // TOVA_HTTP_CLASS_USE_PROXY is not among the starting flags, so HTTPStream_UsesProxy answers
    // false for every host until that flag is set, even when a proxy host has been stored.
    self->fFlags = TOVA_HTTP_CLASS_SEND_REFERER | TOVA_HTTP_CLASS_PROXY_CONNECTION | TOVA_HTTP_CLASS_SEND_COOKIES;
    self->fHTTPPort = 80;
    self->fHTTPSPort = 443;
    self->fMaxRequestLineLen = -1;
    self->fMaxRequestHeaderLen = -1;
    self->fMaxPostDataLen = -1;
    for (int32_t& t : self->fTimeout)
        t = 20000;
    self->fProxyHost = FixedString_NewSS("", 0);
    self->fProxyPort = 8080;
    self->fProxySSLPort = 8080;
    self->fNoProxyList = String_NewSS("", 0);
    self->fNoProxyAddrs = nullptr;
    self->fNoProxyAddrCount = 0;
    self->fNoProxyDomains = nullptr;
    self->fNoProxyDomainCount = 0;
    self->fUserAgent = FixedString_NewCS(kDefaultUserAgent);
    self->fDefaultHeaders = String_NewCS(kDefaultHeaders);
    self->fDefaultConnectHeaders = String_NewSS("", 0);
    self->fCustomizeHeaderProc = nullptr;
    self->fCustomizeHeaderUser = nullptr;
    self->fProxyConnectProc = nullptr;
    self->fProxyConnectUser = nullptr;
    self->fMaxResponseHeaderLen = -1;
    self->fMaxContinue = -1;
    self->fDNSCacheMax = 10;
    self->fSendStepProc = nullptr;
    self->fReceiveStepProc = nullptr;
    // Cleared before the DNS client starts, because the failure path below looks at this pointer
    // to decide whether there is a client to finalize.
    self->fDNS.fService = nullptr;
    self->fDebugProc = nullptr;
    self->fStateProc = nullptr;
    if (!self->fProxyHost || !self->fNoProxyList || !self->fUserAgent || !self->fDefaultHeaders ||
        !self->fDefaultConnectHeaders) {
        ReleaseStrings(self);
        return tova_false;
    }
    self->fDNSCache.fHead = nullptr;
    self->fDNSCache.fCount = 0;
    bool ok = TDNS_Initialize(self, NotifyByDNS, self) == 0;
    // These two remember which parts came up: if the pool fails, `pool` and `auth` are both false
    // and only the DNS client and the strings are undone; if the authentication cache fails, the
    // pool is finalized as well.
    bool pool = false, auth = false;
    if (ok)
        ok = pool = THTTPStreamPool_Initialize(&self->fPool) != 0;
    if (ok)
        ok = auth = THTTPAuthCache_Initialize(&self->fAuthCache, 1) != 0;
    if (!ok) {
        if (auth)
            THTTPAuthCache_Finalize(&self->fAuthCache);
        if (pool)
            THTTPStreamPool_Finalize(&self->fPool);
        if (self->fDNS.fService)
            TDNS_Finalize(self);
        ReleaseStrings(self);
        return tova_false;
    }
    self->fStreams = nullptr;
    self->fWakeUpProc = nullptr;
    self->fWakeUpUser = nullptr;
    self->fNotifyStateProc = nullptr;
    self->fNotifyStateUser = nullptr;
    self->fServerCertConfirmProc = nullptr;
    self->fClientCertSelectProc = nullptr;
    self->fSSLNotifyProc = nullptr;
    self->fPrivateKeyEncryptProc = nullptr;
    // The domain table is set up first because the cookie store is given its address. The table
    // lives in the same record, so the record must not be moved or copied while the store is in
    // use.
    PublicDomainTable_Initialize(&self->fDomainTable);
    THTTPCookieStore_Initialize(&self->fCookieStore, 1000, 20, 4096, &self->fDomainTable);
    self->fCookieStore.fCookieMode = TOVA_HTTP_COOKIE_MODE_ACCEPT;
    self->fCookieStore.fReceiveProc = nullptr;
    HTTPStream_InitHeaderMask(&self->fRequestHeaderMask, tova_true);
    HTTPStream_InitHeaderMask(&self->fResponseHeaderMask, tova_true);
    for (int32_t& t : self->fTimeout)
        t = 20000;
    return tova_true;
}

// Tears down a record that Initialize completed. The streams should be gone by now: their `fClass`
// points at this record and their connections live in its pool.
void HTTPStream_Finalize(HTTPStreamClass* self)
{
    ReleaseStrings(self);
    ClearNoProxy(self);
    HTTPStream_ClearDNSCache(self);
    // The list is only forgotten; no stream is closed or deleted here. With the list empty OwnsSSL
    // finds no owner, so a TLS hook that fires during the rest of the teardown is not passed on to
    // the host.
    self->fStreams = nullptr;
    THTTPStreamPool_Finalize(&self->fPool);
    // The cookie store was given a pointer to the domain table, so it goes first, while the table
    // still exists.
    THTTPCookieStore_Finalize(&self->fCookieStore);
    PublicDomainTable_Finalize(&self->fDomainTable);
    THTTPAuthCache_Finalize(&self->fAuthCache);
    TDNS_Finalize(self);
}

// ---- Settings ------------------------------------------------------------------------------
tova_bool HTTPStream_SetUserAgent(HTTPStreamClass* self, TFixedString agent)
{
    // Nil is a valid setting meaning no agent string; it clears the field and succeeds.
    if (!agent) {
        HTTPStream_ReleaseFS(&self->fUserAgent);
        return tova_true;
    }
    // The agent goes into every request as it stands: a line end in it
    // would add header lines of the setting's choosing.
    {
        // The inner block ends the lock on the text before the field is released and the new
        // string made. The searches go by the stored length, so a line end behind a zero byte is
        // found too.
        const HTTPFixedText text(agent);
        const size_t length = size_t(text.length());
        if (std::memchr(text.text(), '\r', length) || std::memchr(text.text(), '\n', length)) {
            tovaDebugPrintfPeer("HTTP: a user agent with a line end is refused; the one in force stays\n");
            return tova_false;
        }
    }
    // From here on the old agent is gone: if the new string can't be made, the field is nil and
    // the answer false, unlike the refusal above, which keeps the old value.
    HTTPStream_ReleaseFS(&self->fUserAgent);
    self->fUserAgent = FixedString_NewFS(agent);
    return self->fUserAgent ? tova_true : tova_false;
}

namespace {
// Replaces a string field. The old value is released first, so a failed copy leaves the field nil
// and answers false; a nil value clears the field and counts as success.
tova_bool CopyInto(TString* field, TString value)
{
    HTTPStream_ReleaseTS(field);
    if (!value)
        return tova_true;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM);
    *field = String_NewTS(value);
    return *field ? tova_true : tova_false;
}
}  // namespace

tova_bool HTTPStream_SetDefaultHeaders(HTTPStreamClass* self, TString headers)
{
    return CopyInto(&self->fDefaultHeaders, headers);
}

tova_bool HTTPStream_SetDefaultConnectHeaders(HTTPStreamClass* self, TString headers)
{
    return CopyInto(&self->fDefaultConnectHeaders, headers);
}

tova_bool HTTPStream_SetProxy(HTTPStreamClass* self, TFixedString host, int32_t http_port, int32_t https_port,
                              TString no_proxy)
{
    // Both ports are checked before anything changes, so a refused call leaves the old proxy and
    // list in force. The check applies even when `host` is nil and the ports would not be used.
    if (http_port <= 0 || https_port <= 0)
        return tova_false;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM);
    // Host and ports change together or not at all; a nil host lets a caller replace the no-proxy
    // list alone. An empty host is a value of its own: it is stored, and HTTPStream_MakeProxyURL
    // then reports that there is no proxy.
    if (host) {
        HTTPStream_ReleaseFS(&self->fProxyHost);
        self->fProxyHost = FixedString_NewFS(host);
        self->fProxyPort = http_port;
        self->fProxySSLPort = https_port;
    }
    bool ok = true;
    // A nil list keeps the current entries, while an empty one removes them all. The old records
    // are dropped even if copying the text failed, so they never outlive the text they were parsed
    // from.
    if (no_proxy) {
        ok = CopyInto(&self->fNoProxyList, no_proxy) != 0;
        ClearNoProxy(self);
        if (ok) {
            TovaLocked<const char, TString> text(self->fNoProxyList);
            const char* p = text.get();
            int32_t left = TString_Length(self->fNoProxyList);
            // Walks the pieces between commas, by length rather than by a terminating zero. For
            // "a,,b" `left` goes 4, 2, 1, 0 and the pieces are "a", empty and "b". The loop ends
            // early only when an entry runs out of memory; entries added before that stay in the
            // lists.
            while (ok && left > 0) {
                const char* comma = static_cast<const char*>(memchr(p, ',', size_t(left)));
                const int32_t n = comma ? int32_t(comma - p) : left;
                ok = AddNoProxyEntry(self, p, n);
                p += n + (comma ? 1 : 0);
                left -= n + (comma ? 1 : 0);
            }
        }
    }
    // The host may have changed, so an address found for the earlier one must no longer count as
    // resolved.
    self->fFlags &= ~TOVA_HTTP_CLASS_PROXY_RESOLVED;
    return ok ? tova_true : tova_false;
}

void HTTPStream_MakeProxy(HTTPStreamClass* self, TFixedString* out_host, int32_t* out_http_port,
                          int32_t* out_https_port, TString* out_no_proxy)
{
    // The two ports are written only together with the host: a caller that passes null for
    // `out_host` gets neither, even with port pointers given. The no-proxy text is independent of
    // that.
    if (out_host) {
        *out_host = self->fProxyHost ? FixedString_NewFS(self->fProxyHost) : tova_handle_nil;
        if (out_http_port)
            *out_http_port = self->fProxyPort;
        if (out_https_port)
            *out_https_port = self->fProxySSLPort;
    }
    if (out_no_proxy)
        *out_no_proxy = self->fNoProxyList ? String_NewTS(self->fNoProxyList) : tova_vhandle_nil;
}

int32_t HTTPStream_MakeProxyURL(HTTPStreamClass* self, tova_bool https, TFixedString* out_url)
{
    *out_url = tova_handle_nil;
    // Initialize stores an empty host rather than nil, so both have to be taken as "no proxy set".
    if (!self->fProxyHost || TFixedString_Length(self->fProxyHost) == 0)
        return TOVA_E_NOTFOUND;
    char text[300];
    const HTTPFixedText host(self->fProxyHost);
    const int n = snprintf(text, sizeof(text), "http://%.*s:%d", host.length(), host.text(),
        https ? self->fProxySSLPort : self->fProxyPort);
    // snprintf returns the length the full text would have had, so 300 or more means it was cut.
    // An error is returned then instead of a URL with a shortened host or port.
    if (n < 0 || size_t(n) >= sizeof(text))
        return TOVA_E_GENERIC;
    *out_url = FixedString_NewSS(text, n);
    return *out_url ? TOVA_E_OK : TOVA_E_NOMEM;
}

// Each mask is copied into the class, so the caller's may go afterwards. A null pointer leaves
// that mask as it is.
void HTTPStream_SetHeaderMasks(HTTPStreamClass* self, const THTTPHeaderMask* request,
                               const THTTPHeaderMask* response)
{
    if (request)
        self->fRequestHeaderMask = *request;
    if (response)
        self->fResponseHeaderMask = *response;
}

void HTTPStream_InitHeaderMask(THTTPHeaderMask* mask, tova_bool all)
{
    for (uint32_t& w : mask->fWords)
        w = all ? 0xFFFFFFFFu : 0;
}

void HTTPStream_SetHeaderMaskBit(THTTPHeaderMask* mask, int32_t token, tova_bool on)
{
    // Ids outside the token range are ignored, as they would index past the mask's two words. Id
    // 34 (Location) sits in word 1, bit 2; HTTPStream_MaskAdmits uses the same split.
    if (token < 0 || token >= TOVA_TOKEN_HPHDR_ENUMS)
        return;
    const uint32_t bit = 1u << (token % 32);
    if (on)
        mask->fWords[token / 32] |= bit;
    else
        mask->fWords[token / 32] &= ~bit;
}

void HTTPStream_SetCookieMode(HTTPStreamClass* self, int32_t mode, THTTPCookieReceiveProc proc, void* user)
{
    // Mode, procedure and user pointer are replaced as a set: changing just the mode means passing
    // the current procedure again, since a null one removes it.
    self->fCookieStore.fCookieMode = mode;
    self->fCookieStore.fReceiveProc = proc;
    self->fCookieStore.fReceiveUser = user;
}

void HTTPStream_SetMaxTotalCookiesLen(HTTPStreamClass* self, int32_t limit)
{
    THTTPCookieStore_SetMaxTotalLen(&self->fCookieStore, limit);
}

void HTTPStream_SetDNSServer(HTTPStreamClass* self, const TInetAddress* primary, const TInetAddress* secondary)
{
    TDNS_SetServer(self, primary, secondary);
}

void HTTPStream_SetDNSPort(HTTPStreamClass* self, int32_t port) { (void)TDNS_SetDNSPort(self, port); }

tova_bool HTTPStream_SetWakeUpCallback(HTTPStreamClass* self, THTTPStreamWakeUpProc proc, void* user)
{
    self->fWakeUpProc = proc;
    self->fWakeUpUser = user;
    return tova_true;
}

void HTTPStream_SetNotifyStateProc(HTTPStreamClass* self, THTTPStreamNotifyProc proc, void* user)
{
    self->fNotifyStateProc = proc;
    self->fNotifyStateUser = user;
}

void HTTPStream_SetStreamEndProc(HTTPStreamClass* self, THTTPStreamEndProc proc, void* user)
{
    THTTPStreamPool_SetEndProc(&self->fPool, proc, user);
}

int32_t HTTPStream_RegisterTCPInterface(HTTPStreamClass* self, const THTTPTCPStreamClass* procs)
{
    return self && THTTPStreamPool_SetTCPProcs(&self->fPool, procs) ? 1 : 0;
}

int32_t HTTPStream_RegisterSSLInterface(HTTPStreamClass* self, const THTTPTCPStreamClass* procs)
{
    return self && THTTPStreamPool_SetSSLProcs(&self->fPool, procs) ? 1 : 0;
}

void HTTPStream_SetProxyConnectProc(HTTPStreamClass* self, THTTPStreamProxyConnectProc proc, void* user)
{
    self->fProxyConnectProc = proc;
    self->fProxyConnectUser = user;
}

void HTTPStream_SetDebugProc(HTTPStreamClass* self, THTTPStreamDebugProc debug, THTTPStreamStateProc state)
{
    self->fDebugProc = debug;
    self->fStateProc = state;
}

// ---- Cookies and credentials -----------------------------------------------------------------
int32_t HTTPStream_SetCookie(HTTPStreamClass* self, TFixedString url, const char* value, int32_t length)
{
    const HTTPFixedText text(url);
    return THTTPCookieStore_HandleSetCookie(&self->fCookieStore, text.text(), text.length(), value, length);
}

int32_t HTTPStream_SetCookieSS(HTTPStreamClass* self, const char* url, int32_t url_length, const char* value,
                               int32_t length)
{
    return THTTPCookieStore_HandleSetCookie(&self->fCookieStore, url, url_length, value, length);
}

TString HTTPStream_MakeCookiesString(HTTPStreamClass* self, TFixedString url, tova_bool secure)
{
    const HTTPFixedText text(url);
    // Unless the store's option lifts the restriction, only http and https URLs get cookies; any
    // other scheme gives nil before the store is asked.
    const bool any_scheme = (self->fCookieStore.fOptions & TOVA_HTTPCOOKIE_OPT_OLDER) != 0;
    if (!any_scheme && !tova_ss_iprefix_cs(text.text(), text.length(), "http:") &&
        !tova_ss_iprefix_cs(text.text(), text.length(), "https:"))
        return tova_vhandle_nil;
    return THTTPCookieStore_MakeCookiesString(&self->fCookieStore, text.text(), text.length(), secure, nullptr);
}

void HTTPStream_ClearAuthCache(HTTPStreamClass* self)
{
    THTTPAuthCache_RemoveEntries(&self->fAuthCache, tova_handle_nil, -1, 3);
}

namespace {

// The key of a URL: its host, its port (the scheme's default when none is
// named) and its directory. The host is a new reference for the caller.
bool URLKey(HTTPStreamClass* self, TFixedString url, THTTPAuthKey* key, int32_t* out_directory_offset)
{
    const HTTPFixedText text(url);
    TURLStringParts parts;
    URLString_Parse(text.text(), text.length(), &parts);
    const TURLRange scheme = parts.fPart[TOVA_URLPART_SCHEME];
    // The parser's scheme part includes its colon, hence "https:" in the comparison. Schemes other
    // than the two have no key, so the credential calls simply fail for them.
    const bool https = tova_ss_istreq_cs(scheme.fText, scheme.fLength, "https:") != 0;
    if (!https && !tova_ss_istreq_cs(scheme.fText, scheme.fLength, "http:"))
        return false;
    const TURLRange port_part = parts.fPart[TOVA_URLPART_PORT];
    int32_t port = https ? self->fHTTPSPort : self->fHTTPPort;
    if (port_part.fLength > 0) {
        port = 0;
        for (int32_t i = 0; i < port_part.fLength; ++i) {
            if (port_part.fText[i] < '0' || port_part.fText[i] > '9' || port > 65535)
                return false;
            port = port * 10 + (port_part.fText[i] - '0');
        }
    }
    const TURLRange path = parts.fPart[TOVA_URLPART_PATH];
    // Cuts the path after its last slash: "/a/b.html" has 9 characters and gives a directory
    // length of 3, "/a/". A path without a slash yields offset -1 and length 1, which WithKey
    // turns into "/".
    int32_t directory = path.fLength;
    while (directory > 0 && path.fText[directory - 1] != '/')
        --directory;
    *out_directory_offset = directory > 0 ? int32_t(path.fText - text.text()) : -1;
    key->fDirectoryLen = directory > 0 ? directory : 1;
    key->fPort = port;
    key->fProxy = tova_false;
    key->fHost = FixedString_NewSS(parts.fPart[TOVA_URLPART_HOST].fText, parts.fPart[TOVA_URLPART_HOST].fLength);
    return key->fHost != tova_handle_nil;
}

// Runs `use` with the key of the URL, or of the proxy with the flag; false
// when there is none.
template <typename Use>
bool WithKey(HTTPStreamClass* self, TFixedString url, tova_bool proxy, TFixedString proxy_host, int32_t proxy_port,
             Use use)
{
    // The proxy's key has no directory, and the URL is not looked at. The host handle is the
    // caller's own and so is not deleted, unlike the one URLKey makes.
    if (proxy) {
        const THTTPAuthKey key{proxy_host, proxy_port, nullptr, 0, tova_true};
        return proxy_host && use(key);
    }
    if (!url)
        return false;
    THTTPAuthKey key{};
    int32_t offset = -1;
    if (!URLKey(self, url, &key, &offset))
        return false;
    bool result;
    {
        // URLKey's lock on the URL ended when it returned, so it hands back an offset instead of a
        // pointer. The text is locked again here and stays locked while `use` runs. The key is
        // therefore valid during that call only and must not be kept.
        const HTTPFixedText text(url);
        key.fDirectory = offset >= 0 ? text.text() + offset : "/";
        result = use(key);
    }
    // Done after `use` whatever its result, since the key's host belongs to this function. A false
    // result can mean either that there was no key or that `use` itself failed.
    TFixedString_Delete(key.fHost);
    return result;
}

}  // namespace

tova_bool HTTPStream_SetUserPassX(HTTPStreamClass* self, int32_t scheme, tova_bool proxy, const char* challenge,
                                  const char* realm, const char* user, const char* password, TFixedString url,
                                  TFixedString proxy_host, int32_t proxy_port, tova_bool keep_user,
                                  tova_bool keep_password)
{
    if (!realm || !user || !password)
        return tova_false;
    // Only Digest has a challenge worth keeping; dropping it for any other scheme keeps a stray
    // one from being stored with the credentials.
    if (scheme != TOVA_HTTP_AUTH_TYPE_DIGEST)
        challenge = nullptr;
    return WithKey(self, url, proxy, proxy_host, proxy_port, [&](const THTTPAuthKey& key) {
        return THTTPAuthCache_Store(&self->fAuthCache, &key, scheme, user, password, realm, challenge, keep_user,
                   keep_password) != tova_pix_nil;
    }) ? tova_true : tova_false;
}

tova_bool HTTPStream_GetUserPass(HTTPStreamClass* self, TFixedString url, tova_bool proxy, TFixedString proxy_host,
                                 int32_t proxy_port, const char* realm, TString* out_user, TString* out_password,
                                 tova_bool* out_keep_user, tova_bool* out_keep_password)
{
    *out_user = *out_password = tova_vhandle_nil;
    *out_keep_user = *out_keep_password = tova_false;
    return WithKey(self, url, proxy, proxy_host, proxy_port, [&](const THTTPAuthKey& key) {
        return THTTPAuthCache_FindUserPass(&self->fAuthCache, &key, realm, out_user, out_password, out_keep_user,
                   out_keep_password) != 0;
    }) ? tova_true : tova_false;
}

tova_bool HTTPStream_GetRealmFlag(HTTPStreamClass* self, TFixedString url, tova_bool proxy, TFixedString proxy_host,
                                  int32_t proxy_port, const char* realm)
{
    return WithKey(self, url, proxy, proxy_host, proxy_port, [&](const THTTPAuthKey& key) {
        return THTTPAuthCache_GetAutoFlag(&self->fAuthCache, &key, realm) != 0;
    }) ? tova_true : tova_false;
}

int32_t HTTPStream_RemoveAuth(HTTPStreamClass* self, TFixedString url)
{
    // WithKey's result is ignored on purpose: a nil URL, or one that has no key, has nothing to
    // invalidate and still gives TOVA_E_OK. Only server credentials are reached, since the proxy
    // flag is false.
    WithKey(self, url, tova_false, tova_handle_nil, 0, [&](const THTTPAuthKey& key) {
        THTTPAuthCache_InvalidateInfo(&self->fAuthCache, THTTPAuthCache_FindForURL(&self->fAuthCache, &key, nullptr));
        return true;
    });
    return TOVA_E_OK;
}

namespace {

// Shared by MakeAuthInfo and GetAuthRecord, so for the same arguments both pick the same info and
// differ only in how much of it they copy.
tova_pix FoundInfo(HTTPStreamClass* self, const THTTPAuthKey& key, const char* realm)
{
    return realm ? THTTPAuthCache_FindRealm(&self->fAuthCache, &key, realm)
                 : THTTPAuthCache_FindForURL(&self->fAuthCache, &key, nullptr);
}

}  // namespace

tova_bool HTTPStream_MakeAuthInfo(HTTPStreamClass* self, tova_bool proxy, TFixedString url, TFixedString proxy_host,
                                  int32_t proxy_port, const char* realm, THTTPAuthInfo* out_info)
{
    THTTPAuthInfo_Tidy(out_info, tova_true);
    return WithKey(self, url, proxy, proxy_host, proxy_port, [&](const THTTPAuthKey& key) {
        return THTTPAuthCache_CopyInfo(&self->fAuthCache, FoundInfo(self, key, realm), out_info) != 0;
    }) ? tova_true : tova_false;
}

tova_bool HTTPStream_GetAuthRecord(HTTPStreamClass* self, tova_bool proxy, TFixedString url, TFixedString proxy_host,
                                   int32_t proxy_port, const char* realm, THTTPAuthInfo* out_record)
{
    THTTPAuthInfo_Tidy(out_record, tova_true);
    return WithKey(self, url, proxy, proxy_host, proxy_port, [&](const THTTPAuthKey& key) {
        const tova_pix info = FoundInfo(self, key, realm);
        if (!info)
            return false;
        TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM_AUTH_CACHE);
        // The peeked record is not tidied here; only the copy made from it goes to the caller, who
        // then has to tidy that one.
        const THTTPAuthInfo record = THTTPAuthCache_PeekInfo(&self->fAuthCache, info);
        return THTTPAuthInfo_Copy(out_record, &record) != 0;
    }) ? tova_true : tova_false;
}

int32_t HTTPStream_SetAuthInfo(HTTPStreamClass* self, tova_bool proxy, TFixedString url_or_host, int32_t proxy_port,
                               const THTTPAuthInfo* info)
{
    if (!info || !info->fUser.s || !info->fPass.s || !info->fRealm.s || !url_or_host)
        return TOVA_E_INVAL;
    // A Basic challenge names only its realm, so a kept challenge means Digest.
    const int32_t scheme = info->fChallenge.s ? TOVA_HTTP_AUTH_TYPE_DIGEST : TOVA_HTTP_AUTH_TYPE_BASIC;
    // Stays in place when WithKey finds no key and never runs the lambda; otherwise the lambda
    // overwrites it.
    int32_t result = TOVA_E_INVAL;
    // One argument serves two roles: with the flag it is the proxy's host name and goes into the
    // proxy slot, without it the URL. The unused slot is nil.
    WithKey(self, proxy ? tova_handle_nil : url_or_host, proxy, proxy ? url_or_host : tova_handle_nil, proxy_port,
        [&](const THTTPAuthKey& key) {
            const tova_pix stored = THTTPAuthCache_Store(&self->fAuthCache, &key, scheme, info->fUser.s,
                info->fPass.s, info->fRealm.s, info->fChallenge.s, (info->fFlags & TOVA_HTTP_AUTH_KEEP_USER) != 0,
                (info->fFlags & TOVA_HTTP_AUTH_KEEP_PASS) != 0);
            // The nonce can only be attached to an info that is already stored. If that second
            // step fails, its code is returned but the credentials stored just before are not
            // taken back here.
            result = !stored ? TOVA_E_NOMEM
                     : info->fNonce.s ? THTTPAuthCache_SetNonce(&self->fAuthCache, stored, info->fNonce.s, info->fNonce.len, info->fNC)
                                      : TOVA_E_OK;
            return true;
        });
    return result;
}

tova_bool HTTPStream_SetAuthProc(HTTPStreamClass* self, int32_t scheme, THTTPAuthSchemeProc proc)
{
    return THTTPAuthCache_SetSchemeProc(&self->fAuthCache, scheme, proc);
}

// ---- SSL hooks ---------------------------------------------------------------------------------
namespace {

// Whether the connection belongs to one of the class's live streams.
bool OwnsSSL(HTTPStreamClass* self, const TSSL* ssl)
{
    for (THTTPStream* s = self->fStreams; s; s = s->fNext)
        if (s->fDesc >= 0 && THTTPStreamPool_HasSSL(&self->fPool, s->fDesc, ssl))
            return true;
    return false;
}

// This and the next three functions are what the TLS class calls; `user` is the class record given
// at installation, not the host's own pointer, which is put in when the call goes on. Without a
// host procedure, or for a connection of someone else, the answer is 0.
int32_t ConfirmTrampoline(TSSL* ssl, uint32_t verification, int32_t value, void* user)
{
    auto* self = static_cast<HTTPStreamClass*>(user);
    return self->fServerCertConfirmProc && OwnsSSL(self, ssl)
               ? self->fServerCertConfirmProc(ssl, verification, value, self->fServerCertConfirmUser)
               : 0;
}

int32_t SelectTrampoline(TSSL* ssl, int32_t value, void* user)
{
    auto* self = static_cast<HTTPStreamClass*>(user);
    return self->fClientCertSelectProc && OwnsSSL(self, ssl)
               ? self->fClientCertSelectProc(ssl, value, self->fClientCertSelectUser)
               : 0;
}

void NotifyTrampoline(TSSL* ssl, void* user)
{
    auto* self = static_cast<HTTPStreamClass*>(user);
    if (self->fSSLNotifyProc && OwnsSSL(self, ssl))
        self->fSSLNotifyProc(ssl, self->fSSLNotifyUser);
}

int32_t EncryptTrampoline(TSSL* ssl, intptr_t key, int32_t key_length, const uint8_t* data, int32_t length,
                          void* user)
{
    auto* self = static_cast<HTTPStreamClass*>(user);
    return self->fPrivateKeyEncryptProc && OwnsSSL(self, ssl)
               ? self->fPrivateKeyEncryptProc(ssl, key, key_length, data, length, self->fPrivateKeyEncryptUser)
               : 0;
}

}  // namespace

namespace {

// The host's procedure is kept with its pointer; the TLS class, once there,
// calls the stream class's trampoline, which passes the call on.
template <auto ProcField, auto UserField, class Proc>
tova_bool SetSSLHook(HTTPStreamClass* self, Proc proc, void* user, void (*install)(TSSLClass*, Proc, void*),
                     Proc trampoline)
{
    // Stored before the trampoline is installed, so a call arriving at once finds the new pair. A
    // null procedure doesn't remove the trampoline; it then answers for itself. While the pool has
    // no TLS class, only the fields are set and nothing is installed by this call.
    self->*ProcField = proc;
    self->*UserField = user;
    if (self->fPool.fSSLClass)
        install(self->fPool.fSSLClass, trampoline, self);
    return tova_true;
}

}  // namespace

tova_bool HTTPStream_SetSSLServerCertConfirmProc(HTTPStreamClass* self, TSSLServerCertConfirmProc proc, void* user)
{
    return SetSSLHook<&HTTPStreamClass::fServerCertConfirmProc, &HTTPStreamClass::fServerCertConfirmUser>(self, proc, user, SSL_SetServerCertConfirmProc, ConfirmTrampoline);
}

tova_bool HTTPStream_SetSSLClientCertSelectProc(HTTPStreamClass* self, TSSLClientCertSelectProc proc, void* user)
{
    return SetSSLHook<&HTTPStreamClass::fClientCertSelectProc, &HTTPStreamClass::fClientCertSelectUser>(self, proc, user, SSL_SetClientCertSelectProc, SelectTrampoline);
}

tova_bool HTTPStream_SetSSLNotifyProc(HTTPStreamClass* self, TSSLNotifyProc proc, void* user)
{
    return SetSSLHook<&HTTPStreamClass::fSSLNotifyProc, &HTTPStreamClass::fSSLNotifyUser>(self, proc, user, SSL_SetNotifyProc, NotifyTrampoline);
}

tova_bool HTTPStream_SetSSLPrivateKeyEncryptProc(HTTPStreamClass* self, TSSLPrivateKeyEncryptProc proc, void* user)
{
    return SetSSLHook<&HTTPStreamClass::fPrivateKeyEncryptProc, &HTTPStreamClass::fPrivateKeyEncryptUser>(self, proc, user, SSL_SetPrivateKeyEncryptProc, EncryptTrampoline);
}

int32_t HTTPStream_RegisterSSLSessionDB(HTTPStreamClass* self, void* const* procedures, int32_t count)
{
    // Unlike the hooks above, nothing is remembered here: without a TLS class in the pool the
    // registration fails and has to be made again later. The same holds for the certificate store.
    return self->fPool.fSSLClass ? SSL_RegisterSessionDB(self->fPool.fSSLClass, procedures, count) : TOVA_E_GENERIC;
}

int32_t HTTPStream_RegisterCertStore(HTTPStreamClass* self, const TCertList* store)
{
    return self->fPool.fSSLClass ? SSL_RegisterCertStore(self->fPool.fSSLClass, store) : TOVA_E_GENERIC;
}

// ---- Connections -----------------------------------------------------------------------------
int32_t HTTPStream_KeepAliveTimeout(HTTPStreamClass* self) { return THTTPStreamPool_KeepAliveTimeout(&self->fPool); }

void HTTPStream_CloseAllKeepAlive(HTTPStreamClass* self) { THTTPStreamPool_CloseAllKeepAlive(&self->fPool); }

int32_t HTTPStream_WakeUpByTCP(HTTPStreamClass* self, int32_t socket)
{
    // Needs both a stored wake-up procedure and a socket of this pool; a caller lacking either
    // reaches the assertion and gets 0.
    if (self->fWakeUpProc && THTTPStreamPool_OwnsSocket(&self->fPool, socket))
        return self->fWakeUpProc(self->fWakeUpUser);
    TOVA_ASSERT_MSG(false, "wake-up for a socket the pool does not own");
    return 0;
}

void HTTPStream_WakeUp(HTTPStreamClass* self)
{
    if (self->fWakeUpProc)
        (void)self->fWakeUpProc(self->fWakeUpUser);
}

void HTTPStream_WakeUpByDNS(HTTPStreamClass* self, int32_t ticket)
{
    // The procedure is called once for each stream waiting on the ticket, so it may run several
    // times for one answer. It runs inside the walk, and the next link is read after it returns,
    // so it must not delete the stream being visited.
    for (THTTPStream* s = self->fStreams; s; s = s->fNext)
        if (s->fDNSTicket == ticket && self->fWakeUpProc)
            self->fWakeUpProc(self->fWakeUpUser);
}

// ---- Proxy decision --------------------------------------------------------------------------
tova_bool HTTPStream_UsesProxy(HTTPStreamClass* self, const char* host, int32_t host_length, const char* port,
                               int32_t port_length)
{
    if (!(self->fFlags & TOVA_HTTP_CLASS_USE_PROXY))
        return tova_false;
    TInetAddress address{};
    // A host given as an address is checked against the address entries alone, and a name against
    // the domain entries alone: no name is resolved to see whether its address is listed.
    if (tova_inet_parse_address(host, host_length, &address)) {
        for (int32_t i = 0; i < self->fNoProxyAddrCount; ++i) {
            const TNoProxyAddr& entry = self->fNoProxyAddrs[i];
            TInetAddress masked = address;
            // The kept entries are all IPv4, so an IPv6 host matches none of them and goes through
            // the proxy. The test also keeps the four-byte mask and comparison below from being
            // applied to another family.
            if (masked.fFamily != entry.fAddr.fFamily)
                continue;
            ClearBeyondPrefix(&masked, entry.fPrefix);
            if (memcmp(masked.fBytes, entry.fAddr.fBytes, 4) == 0 && PortMatches(entry.fPort, port, port_length))
                return tova_false;
        }
        return tova_true;
    }
    for (int32_t i = 0; i < self->fNoProxyDomainCount; ++i) {
        const TNoProxyDomain& entry = self->fNoProxyDomains[i];
        const HTTPFixedText text(entry.fDomain);
        const char* domain = text.text();
        const int32_t n = text.length();
        if (host_length < n || !tova_ss_istreq_ss(host + host_length - n, n, domain, n))
            continue;
        // The host is the domain or lies under it at a label boundary: an
        // entry for "d.com" does not take "bad.com" past the proxy.
        const bool boundary = host_length == n || domain[0] == '.' || host[host_length - n - 1] == '.';
        if (boundary && PortMatches(entry.fPort, port, port_length))
            return tova_false;
    }
    return tova_true;
}
