// Name resolution of the HTTP stream library: the thin client over the
// host's resolver peers, the cache of the latest answers with their times to
// live, and a stream's two resolving states.
#include <cstring>

#include "tova/libinet/http/tova_httpstream.h"

namespace {

const TTCPPeerAddress* PeerAddress(const TInetAddress* address)
{
    static_assert(sizeof(TTCPPeerAddress) == sizeof(TInetAddress), "one address layout");
    return reinterpret_cast<const TTCPPeerAddress*>(address);
}

void Report(int32_t answer)
{
    if (answer == TOVA_E_GENERIC)
        tovaDebugPrintfPeer("DNS: GENERIC Error has occured.\n");
    else if (answer == TOVA_E_IOSLEEP)
        tovaDebugPrintfPeer("DNS: enter IO SLEEP.\n");
}

void DebugEntry(const HTTPStreamClass* self, const TDNSCacheEntry* entry)
{
    if (!self->fDebugProc)
        return;
    char date[64] = "Cannot be Specified.";
    if (!(entry->fDNSFlags & 0x1)) {
        TDate fields{};
        tova_time_regiondate(&entry->fExpire, &fields);
        if (tova_time_format(date, int32_t(sizeof(date)), "%d-%b-%Y %H:%M:%S GMT", &fields) <= 0)
            date[0] = 0;
    }
    const HTTPFixedText name(entry->fName);
    HTTPStream_Debug(self, "\tname = %-20.*s,\taddr = %d.%d.%d.%d,\tExpire Date: %s", name.length(), name.text(),
        entry->fAddr.fBytes[0], entry->fAddr.fBytes[1], entry->fAddr.fBytes[2], entry->fAddr.fBytes[3], date);
}

void FreeEntry(TDNSCacheEntry* entry)
{
    if (entry->fName)
        TFixedString_Delete(entry->fName);
    tova_std_memory_free(entry);
}

}  // namespace

// ---- Client ------------------------------------------------------------------------------
int32_t TDNS_Initialize(HTTPStreamClass* self, TDNSPeerNotifyProc callback, void* user)
{
    TDNSPeerService* service = nullptr;
    int32_t result = tovaDNSInitializePeer(callback, user, &service);
    if (result != 0)
        return result;
    self->fDNS.fService = service;
    result = tovaDNSSetModePeer(service, 0);
    if (result != 0)
        TDNS_Finalize(self);
    return result;
}

void TDNS_Finalize(HTTPStreamClass* self)
{
    if (self->fDNS.fService)
        tovaDNSFinalizePeer(self->fDNS.fService);
    self->fDNS.fService = nullptr;
}

void TDNS_SetServer(HTTPStreamClass* self, const TInetAddress* primary, const TInetAddress* secondary)
{
    (void)tovaDNSSetServerPeer(self->fDNS.fService, primary ? PeerAddress(primary) : nullptr,
        secondary ? PeerAddress(secondary) : nullptr);
}

int32_t TDNS_SetDNSPort(HTTPStreamClass* self, int32_t port) { return tovaDNSSetDNSPortPeer(self->fDNS.fService, port); }

int32_t TDNS_SetMaxRetry(HTTPStreamClass* self, int32_t count)
{
    return tovaDNSSetMaxRetryPeer(self->fDNS.fService, count);
}

int32_t TDNS_SetRetryInterval(HTTPStreamClass* self, int32_t milliseconds)
{
    return tovaDNSSetRetryIntervalPeer(self->fDNS.fService, milliseconds);
}

int32_t TDNS_SetMode(HTTPStreamClass* self, int32_t mode)
{
    const int32_t result = tovaDNSSetModePeer(self->fDNS.fService, mode);
    if (result == TOVA_E_GENERIC)
        Report(result);
    return result;
}

int32_t TDNS_RequestResolve(HTTPStreamClass* self, const char* name, int32_t length)
{
    const int32_t result = tovaDNSRequestResolvePeer(self->fDNS.fService, name, length);
    Report(result);
    return result;
}

void TDNS_RequestCancel(HTTPStreamClass* self, int32_t ticket) { tovaDNSRequestCancelPeer(self->fDNS.fService, ticket); }

int32_t TDNS_IsResolved(HTTPStreamClass* self, int32_t ticket)
{
    const int32_t result = tovaDNSIsResolvedPeer(self->fDNS.fService, ticket);
    Report(result);
    if (result == TOVA_E_TIMEOUT)
        tovaDebugPrintfPeer("DNS: Request has been timed out.\n");
    return result;
}

int32_t TDNS_GetAddress(HTTPStreamClass* self, int32_t ticket, TInetAddress* out, int32_t count, uint32_t* out_ttl)
{
    static_assert(sizeof(TTCPPeerAddress) == sizeof(TInetAddress), "one address layout");
    const int32_t result =
        tovaDNSGetAddressPeer(self->fDNS.fService, ticket, reinterpret_cast<TTCPPeerAddress*>(out), count, out_ttl);
    if (result == TOVA_E_GENERIC)
        tovaDebugPrintfPeer("DNS: GENERIC Error has occured.\n");
    else if (result == TOVA_E_NOTFOUND)
        tovaDebugPrintfPeer("DNS: No entry.\n");
    return result;
}

// ---- Cache -------------------------------------------------------------------------------
int32_t iTDNSCache_Lookup(HTTPStreamClass* self, TFixedString name, TInetAddress* out_address)
{
    TTime now{};
    const bool have_time = tova_time_now(&now) != 0;
    TDNSCacheEntry** link = &self->fDNSCache.fHead;
    // Names are interned: one text, one handle, letter case included.
    while (*link && (*link)->fName != name)
        link = &(*link)->fNext;
    TDNSCacheEntry* entry = *link;
    if (!entry)
        return TOVA_E_NOTFOUND;
    if (!have_time || (entry->fDNSFlags & 0x1) || tova_time_compare(&now, &entry->fExpire, TOVA_TIME_LT)) {
        *out_address = entry->fAddr;
        if (link != &self->fDNSCache.fHead) {
            *link = entry->fNext;
            entry->fNext = self->fDNSCache.fHead;
            self->fDNSCache.fHead = entry;
        }
        DebugEntry(self, entry);
        return TOVA_E_OK;
    }
    HTTPStream_Debug(self, "HTTPStreamClass TDNSCache: Entry has expired. IP:%d.%d.%d.%d", entry->fAddr.fBytes[0],
        entry->fAddr.fBytes[1], entry->fAddr.fBytes[2], entry->fAddr.fBytes[3]);
    *link = entry->fNext;
    --self->fDNSCache.fCount;
    FreeEntry(entry);
    return TOVA_E_INVAL;
}

int32_t iTDNSCache_Add(HTTPStreamClass* self, TFixedString name, const TInetAddress* address, uint32_t ttl)
{
    if (ttl == 0) {
        HTTPStream_Debug(self, "HTTPStreamClass TDNSCache: TTL = 0, this entry shouldn't be cached. IP:%d.%d.%d.%d",
            address->fBytes[0], address->fBytes[1], address->fBytes[2], address->fBytes[3]);
        return TOVA_E_INVAL;
    }
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM_DNS_CACHE);
    auto* entry = static_cast<TDNSCacheEntry*>(tova_std_memory_zeroalloc(int32_t(sizeof(TDNSCacheEntry))));
    if (!entry)
        return TOVA_E_NOMEM;
    entry->fName = FixedString_NewFS(name);
    if (!entry->fName) {
        tova_std_memory_free(entry);
        return TOVA_E_NOMEM;
    }
    entry->fAddr = *address;
    TTime now{};
    if (tova_time_now(&now) && ttl != 0xFFFFFFFFu) {
        entry->fExpire = now;
        if (ttl > 0x7FFFFFFFu) {
            tova_time_add_seconds(&entry->fExpire, 0x7FFFFFFF);
            tova_time_add_seconds(&entry->fExpire, int32_t(ttl - 0x7FFFFFFFu));
        } else {
            tova_time_add_seconds(&entry->fExpire, int32_t(ttl));
        }
    } else {
        entry->fDNSFlags |= 0x1;
    }
    entry->fNext = self->fDNSCache.fHead;
    self->fDNSCache.fHead = entry;
    ++self->fDNSCache.fCount;
    while (self->fDNSCache.fCount > self->fDNSCacheMax && self->fDNSCache.fHead) {
        TDNSCacheEntry** last = &self->fDNSCache.fHead;
        while ((*last)->fNext)
            last = &(*last)->fNext;
        FreeEntry(*last);
        *last = nullptr;
        --self->fDNSCache.fCount;
    }
    return TOVA_E_OK;
}

void HTTPStream_ClearDNSCache(HTTPStreamClass* self)
{
    while (self->fDNSCache.fHead) {
        TDNSCacheEntry* entry = self->fDNSCache.fHead;
        self->fDNSCache.fHead = entry->fNext;
        FreeEntry(entry);
    }
    self->fDNSCache.fCount = 0;
}

void HTTPStream_DebugDNSCache(HTTPStreamClass* self)
{
    HTTPStream_Debug(self, "\n**** DNS Cache (LRU List) begin ****");
    for (const TDNSCacheEntry* entry = self->fDNSCache.fHead; entry; entry = entry->fNext)
        DebugEntry(self, entry);
    HTTPStream_Debug(self, "**** DNS Cache (LRU List) end ****");
}

// ---- Resolving states of a stream ----------------------------------------------------------
namespace {
void KeepProxyAddress(THTTPStream* stream)
{
    HTTPStreamClass* self = stream->fClass;
    if ((stream->fFlags & TOVA_HTTP_STREAM_VIA_PROXY) && !(self->fFlags & TOVA_HTTP_CLASS_PROXY_RESOLVED)) {
        self->fProxyAddr = stream->fConnectAddr;
        self->fFlags |= TOVA_HTTP_CLASS_PROXY_RESOLVED;
        HTTPStream_Debug(self, "HTTPStream-Resolve ProxyResolved:%d.%d.%d.%d", self->fProxyAddr.fBytes[0],
            self->fProxyAddr.fBytes[1], self->fProxyAddr.fBytes[2], self->fProxyAddr.fBytes[3]);
    }
}
}  // namespace

int32_t THTTPStream_ResolveStep(THTTPStream* stream)
{
    HTTPStreamClass* self = stream->fClass;
    if ((stream->fFlags & TOVA_HTTP_STREAM_VIA_PROXY) && (self->fFlags & TOVA_HTTP_CLASS_PROXY_RESOLVED)) {
        stream->fConnectAddr = self->fProxyAddr;
        THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_OPEN);
        return TOVA_E_WOULDBLOCK;
    }
    bool found;
    {
        const HTTPFixedText host(stream->fConnectHost);
        found = tova_inet_parse_address(host.text(), host.length(), &stream->fConnectAddr) != 0;
        if (!found && memchr(host.text(), ':', size_t(host.length())))
            found = tova_inet_parse_ipv6(host.text(), host.length(), &stream->fConnectAddr) != 0;
    }
    if (!found)
        found = iTDNSCache_Lookup(self, stream->fConnectHost, &stream->fConnectAddr) == TOVA_E_OK;
    if (found) {
        HTTPStream_Debug(self, "HTTPStream-Resolve CacheHIT");
        KeepProxyAddress(stream);
        THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_OPEN);
        return TOVA_E_WOULDBLOCK;
    }
    int32_t ticket;
    {
        const HTTPFixedText host(stream->fConnectHost);
        ticket = TDNS_RequestResolve(self, host.text(), host.length());
    }
    HTTPStream_Debug(self, "HTTPStream-GetDNSTicket %d", ticket);
    if (ticket >= 0) {
        stream->fDNSTicket = ticket;
        THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_RESOLVING);
        return TOVA_E_WOULDBLOCK;
    }
    if (ticket == TOVA_E_GENERIC)
        return TOVA_E_HTTP_DNS_INVAL;
    // No free request slot: asked again on the next call.
    return TOVA_E_IOSLEEP;
}

int32_t THTTPStream_ResolvingStep(THTTPStream* stream)
{
    HTTPStreamClass* self = stream->fClass;
    const int32_t ticket = stream->fDNSTicket;
    const int32_t answer = TDNS_IsResolved(self, ticket);
    if (answer == TOVA_E_WOULDBLOCK || answer == TOVA_E_IOSLEEP)
        return answer;
    if (answer != 0) {
        HTTPStream_Debug(self, "THTTPStreamResolving-LookupError: Ticket%d, %d", ticket, answer);
        if (answer == TOVA_E_TIMEOUT)
            return TOVA_E_HTTP_DNS_TIMEDOUT;
        if (answer == TOVA_E_GENERIC)
            return TOVA_E_HTTP_DNS_NOSERVER;
        return TOVA_E_GENERIC;
    }
    uint32_t ttl = 0;
    const int32_t got = TDNS_GetAddress(self, ticket, &stream->fConnectAddr, 1, &ttl);
    HTTPStream_Debug(self, "THTTPStreamResolving-Resolved: Ticket%d IP:%d.%d.%d.%d TTL: %d", ticket,
        stream->fConnectAddr.fBytes[0], stream->fConnectAddr.fBytes[1], stream->fConnectAddr.fBytes[2],
        stream->fConnectAddr.fBytes[3], int32_t(ttl));
    TDNS_RequestCancel(self, ticket);
    stream->fDNSTicket = -1;
    if (got > 0) {
        THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_REQ_OPEN);
        KeepProxyAddress(stream);
        if (iTDNSCache_Add(self, stream->fConnectHost, &stream->fConnectAddr, ttl) == TOVA_E_NOMEM)
            return TOVA_E_NOMEM;
        return TOVA_E_WOULDBLOCK;
    }
    HTTPStream_Debug(self, "THTTPStreamResolving-GetAdderError: Ticket%d, %d", -1, got);
    if (got == TOVA_E_NOTFOUND)
        return TOVA_E_HTTP_DNS_NOTFOUND;
    return got == 0 ? int32_t(TOVA_E_HTTP_DNS_NOTFOUND) : got;
}
