// Fuzz target of the second line's HTTP response reader: the header
// collection and parsing, interim answers, chunked bodies, keep-alive
// values and the gzip and deflate decoders, over a connection whose peer
// answers with the input.
//
// Input: one byte of options, then the bytes the server sends. Options:
// bits 0-1 how many bytes the peer gives per read (1, 7, 512 or all), bit 2
// "identity" asked for (no decoding), bits 3-4 the caller's buffer (1, 13,
// 256 or 4096 bytes), bit 5 a response-header limit of 64 bytes. After the
// input the peer closes. A crash, a hang or memory still held after the
// stream and its class are gone aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tova/libinet/http/tova_http_stream.h"
#include "tova/libtova/memory/tova_memory.h"

using tova2::TDNSResolver;
using tova2::TPeerAddress;

namespace {

alignas(4096) uint8_t gArea[tova2::TOVA_MEMORY_AREA_BYTES + tova2::TOVA_MEMORY_BSIZE];
uint32_t gTick = 0;
const uint8_t* gInput = nullptr;
size_t gLeft = 0;
int32_t gPiece = 1;

int32_t Open() { return 3; }
int32_t Close(int32_t) { return 0; }
int32_t IsConnected(int32_t) { return 1; }
int32_t Connect(int32_t, const TPeerAddress*, int32_t) { return TOVA_E_WOULDBLOCK; }
int32_t Read(int32_t, void* buffer, int32_t size)
{
    int32_t n = gPiece < size ? gPiece : size;
    if (size_t(n) > gLeft)
        n = int32_t(gLeft);
    std::memcpy(buffer, gInput, size_t(n));
    gInput += n;
    gLeft -= size_t(n);
    return n;
}
int32_t Write(int32_t, const void*, int32_t length) { return length; }
int32_t CanReadWrite(int32_t, int32_t) { return 3; }

}  // namespace

extern "C" {
uint32_t tovaGetTickCountPeer() { return gTick += 7; }
int32_t tovaTCPOpenPeer() { return -1; }
int32_t tovaTCPConnectPeer(int32_t, const TTCPPeerAddress*, int32_t) { return -1; }
int32_t tovaTCPIsConnectedPeer(int32_t) { return -1; }
int32_t tovaTCPCanReadWritePeer(int32_t, int32_t) { return -1; }
int32_t tovaTCPReadPeer(int32_t, void*, int32_t) { return -1; }
int32_t tovaTCPWritePeer(int32_t, const void*, int32_t) { return -1; }
int32_t tovaTCPClosePeer(int32_t) { return 0; }
int32_t tovaUDPOpenPeer(const TPeerAddress*) { return -1; }
int32_t tovaUDPCanReadWritePeer(int32_t, int32_t) { return 0; }
int32_t tovaUDPSendToPeer(int32_t, const void*, int32_t, const TPeerAddress*, int32_t) { return -1; }
int32_t tovaUDPRecvFromPeer(int32_t, void*, int32_t, TPeerAddress*, int32_t*) { return -1; }
int32_t tovaUDPClosePeer(int32_t) { return 0; }
TDNSResolver* tovaDNSInitializePeer() { return nullptr; }
void tovaDNSFinalizePeer(TDNSResolver*) {}
TDNSResolver* tovaDNSSetServerPeer(TDNSResolver* r, const TPeerAddress*, const TPeerAddress*) { return r; }
int32_t tovaDNSSetDNSPortPeer(TDNSResolver*, int32_t) { return 0; }
int32_t tovaDNSSetModePeer(TDNSResolver*, int32_t) { return 0; }
int32_t tovaDNSSetMaxRetryPeer(TDNSResolver*, int32_t) { return 0; }
int32_t tovaDNSSetRetryIntervalPeer(TDNSResolver*, int32_t) { return 0; }
int32_t tovaDNSRequestResolvePeer(TDNSResolver*, const char*, int32_t) { return -1; }
int32_t tovaDNSIsResolvedPeer(TDNSResolver*, int32_t) { return -1; }
int32_t tovaDNSGetAddressPeer(TDNSResolver*, int32_t, TPeerAddress*, int32_t) { return -1; }
void tovaDNSRequestCancelPeer(TDNSResolver*, int32_t) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tova2;
    using namespace tova2::http;
    static const bool started = tova_std_memory_initialize(gArea, int32_t(sizeof gArea)) != 0;
    if (!started || size < 1 || size > 65536)
        return 0;
    const uint8_t options = data[0];
    static const int32_t kPieces[4] = {1, 7, 512, 0x7FFFFFFF};
    static const int32_t kBuffers[4] = {1, 13, 256, 4096};
    gInput = data + 1;
    gLeft = size - 1;
    gPiece = kPieces[options & 3];
    const int32_t buffer_size = kBuffers[(options >> 3) & 3];
    const int32_t free_before = tova_memory_state().fRemainingBlocks;
    {
        static HTTPStream http;
        if (HTTPStream_Initialize(&http)) {
            http.fPool.fPeers = {Open, Close, IsConnected, Connect, Read, Write, CanReadWrite};
            if (options & 0x20)
                http.fMaxResponseHeader = 64;
            const TURLString url = FixedString_NewCS("http://127.0.0.1/fuzz");
            THTTPStream* stream = url ? HTTPStream_New(&http) : nullptr;
            if (stream && THTTPStream_CreateSimpleRequest(stream, TOVA_HTTP_METHOD_GET, url, nullptr,
                                                          TOVA_HTTP_VERSION_1_1, 0, 0, 0) == TOVA_E_OK) {
                if (options & 4)
                    stream->fFlags |= kHTTPStream_Identity;
                int32_t wait = 0, r = TOVA_E_WOULDBLOCK;
                for (int i = 0; i < 64 && (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP); ++i)
                    r = THTTPStream_SendRequest(stream, &wait);
                static uint8_t body[4096];
                // Every call reads or ends; waiting for bytes that never come ends at the read time-out.
                const size_t calls = 2 * size + 4000;
                r = r == TOVA_E_OK ? TOVA_E_WOULDBLOCK : r;
                for (size_t i = 0; i < calls && (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP); ++i) {
                    int32_t got = 0;
                    r = THTTPStream_ReceiveResponse(stream, body, buffer_size, &got, &wait);
                    if (got < 0 || got > buffer_size)
                        abort();
                }
                int32_t offset = 0, length = 0;
                (void)THTTPStream_GetHeaderSSWithOffset(stream, 51, 0, &offset, &length);
            }
            THTTPStream_Delete(stream);
            if (url)
                (void)TFixedString_Delete(url);
            HTTPStream_Finalize(&http);
        }
    }
    if (tova_memory_state().fRemainingBlocks != free_before) {
        fprintf(stderr, "memory leaked (%d, %d)\n", free_before, tova_memory_state().fRemainingBlocks);
        abort();
    }
    return 0;
}
