// The network and file peers of the fuzz targets over the HTTP stream
// library, which they link whole: the DNS peers answer without resolving
// (asking for a name aborts: the targets' hosts are addresses or never
// contacted), a socket peer reached aborts (the targets script their
// connections or make none) and no file opens. Each target defines its tick.
#include "fuzz/fuzz_http_peers.h"

#include <cstdio>
#include <cstdlib>

#include "tova/libinet/http/tova_http_cookie.h"
#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libtova/tank/tova_memory.h"

void FuzzHTTPFail(const char* why)
{
    fprintf(stderr, "%s\n", why);
    abort();
}

void FuzzHTTPStart(uint8_t* area, size_t size)
{
    static bool started = false;
    if (started)
        return;
    if (!tova_std_memory_initialize(area, int32_t(size)))
        FuzzHTTPFail("no tank");
    FixedString_Initialize();
    started = true;
}

void FuzzHTTPCheckCookieStore(const THTTPCookieStore* store, int32_t max_total, int32_t max_length)
{
    int32_t count = 0;
    for (const THTTPCookieEntry* e = store->fHead; e; e = e->fNext) {
        if (++count > max_total)
            FuzzHTTPFail("more cookies than the store holds");
        if (e->fNameLen < 0 || e->fValueLen < 0 || e->fNameLen + e->fValueLen > max_length)
            FuzzHTTPFail("cookie longer than its limit");
        if (e->fNext && e->fNext->fPrev != e)
            FuzzHTTPFail("store links broken");
    }
}

struct TDNSPeerService {
    int fUnused;
};
extern "C" {
int32_t tovaDNSInitializePeer(TDNSPeerNotifyProc, void*, TDNSPeerService** out)
{
    static TDNSPeerService service;
    *out = &service;
    return 0;
}
void tovaDNSFinalizePeer(TDNSPeerService*) {}
TDNSPeerService* tovaDNSSetServerPeer(TDNSPeerService* s, const TTCPPeerAddress*, const TTCPPeerAddress*) { return s; }
int32_t tovaDNSSetModePeer(TDNSPeerService*, int32_t) { return 0; }
int32_t tovaDNSSetDNSPortPeer(TDNSPeerService*, int32_t) { return 0; }
int32_t tovaDNSSetMaxRetryPeer(TDNSPeerService*, int32_t) { return 0; }
int32_t tovaDNSSetRetryIntervalPeer(TDNSPeerService*, int32_t) { return 0; }
int32_t tovaDNSRequestResolvePeer(TDNSPeerService*, const char*, int32_t) { FuzzHTTPFail("a name was asked"); }
int32_t tovaDNSIsResolvedPeer(TDNSPeerService*, int32_t) { return -1; }
int32_t tovaDNSGetAddressPeer(TDNSPeerService*, int32_t, TTCPPeerAddress*, int32_t, uint32_t*) { return -5; }
void tovaDNSRequestCancelPeer(TDNSPeerService*, int32_t) {}
int32_t tovaTCPOpenPeer() { FuzzHTTPFail("socket peer reached"); }
int32_t tovaTCPConnectPeer(int32_t, const TTCPPeerAddress*, int32_t) { FuzzHTTPFail("socket peer reached"); }
int32_t tovaTCPIsConnectedPeer(int32_t) { FuzzHTTPFail("socket peer reached"); }
int32_t tovaTCPCanReadWritePeer(int32_t, int32_t) { FuzzHTTPFail("socket peer reached"); }
int32_t tovaTCPReadPeer(int32_t, void*, int32_t) { FuzzHTTPFail("socket peer reached"); }
int32_t tovaTCPWritePeer(int32_t, const void*, int32_t) { FuzzHTTPFail("socket peer reached"); }
int32_t tovaTCPClosePeer(int32_t) { return 0; }
tova_file tovaFileOpenPeer(const char*, int32_t) { return tova_file_nil; }
int32_t tovaFileClosePeer(tova_file) { return 0; }
int32_t tovaFileReadPeer(tova_file, void*, int32_t) { return -1; }
int32_t tovaFileSeekPeer(tova_file, int32_t, int32_t) { return -1; }
}
