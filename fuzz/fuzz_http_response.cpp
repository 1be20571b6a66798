// Fuzz target of the HTTP response parser: a GET whose connection answers
// with the input, cut into pieces, read through the stream to its end; while
// the connection is kept alive, the next GETs (two at a time, pipelined)
// read the answers after it.
//
// Input: one byte of options, one byte seeding the piece sizes, then the
// bytes the server sends before it closes. Options: bits 0-1 the reading
// buffer (1, 7, 64 or 4096 bytes, or none for bit pattern 3 with bit 7),
// bit 2 content codings left undecoded, bit 3 a response header limit of 200
// bytes, bits 4-6 the most interim responses (7: no limit). Every run must
// end, keep its bytes within the buffers, and give back all it took; a body
// is read to its end or to its first 256 KB.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_http_peers.h"
#include "fuzz/fuzz_peers.h"
#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

alignas(16) uint8_t gArea[8 * 1024 * 1024];
constexpr int64_t kMostDelivered = 256 * 1024;

// The scripted connection: the input in pieces, "would block" between them.
struct Script {
    const uint8_t* fBytes;
    size_t fLength;
    size_t fAt;
    uint32_t fSeed;
    bool fPause;
} gScript;

uint32_t Next()
{
    gScript.fSeed = gScript.fSeed * 1103515245u + 12345u;
    return gScript.fSeed >> 16;
}

int32_t Open(THTTPSocketSlot* slots, int32_t, int32_t* out_slot)
{
    slots[0].fSocket = 3;
    *out_slot = 0;
    return 0;
}
void Close(THTTPSocketSlot* slots, int32_t) { slots[0].fSocket = -1; }
int32_t Connect(THTTPSocketSlot*, int32_t, const TTCPPeerAddress*, int32_t) { return 0; }
int32_t IsConnected(THTTPSocketSlot*, int32_t) { return 0; }
int32_t Read(THTTPSocketSlot*, int32_t, void* buffer, int32_t length)
{
    if (length <= 0)
        FuzzHTTPFail("read of no bytes");
    gScript.fPause = !gScript.fPause;
    if (gScript.fPause && (Next() & 3) == 0)
        return TOVA_E_IOSLEEP;
    const size_t left = gScript.fLength - gScript.fAt;
    if (left == 0)
        return 0;
    size_t n = 1 + Next() % 600;
    if (n > left)
        n = left;
    if (n > size_t(length))
        n = size_t(length);
    memcpy(buffer, gScript.fBytes + gScript.fAt, n);
    gScript.fAt += n;
    return int32_t(n);
}
int32_t Write(THTTPSocketSlot*, int32_t, const void*, int32_t length) { return length; }
int32_t CanReadWrite(THTTPSocketSlot*, int32_t, int32_t) { return 0; }
int32_t CheckClosed(THTTPSocketSlot*, int32_t) { return TOVA_E_IOSLEEP; }
void CloseNotify(THTTPSocketSlot*, int32_t) {}

const THTTPTCPStreamClass kScripted = {nullptr, Open, Close, Connect, IsConnected, Read, Write, CanReadWrite,
                                       CheckClosed, CloseNotify, nullptr, nullptr, nullptr};

// A request on the class's connection, sent; a pipelined one may have to
// wait for its turn, which the reading of its answer gives it.
THTTPStream* Ask(HTTPStreamClass* http, uint8_t options, TFixedString url, bool pipelined)
{
    THTTPStream* stream = HTTPStream_New(http);
    if (!stream)
        FuzzHTTPFail("no stream");
    if (THTTPStream_CreateSimpleRequest(stream, TOVA_HTTP_METHOD_GET, url, tova_vhandle_nil, TOVA_HTTP_VERSION_1_1, 0,
            pipelined ? tova_true : tova_false, 0) != TOVA_E_OK)
        FuzzHTTPFail("request not made");
    if (options & 0x04)
        THTTPStream_SetFlags(stream, TOVA_HTTP_STREAM_NO_DECODE, tova_true);
    int32_t r = TOVA_E_WOULDBLOCK;
    for (int i = 0; i < 100 && r != TOVA_E_OK; ++i)
        r = THTTPStream_SendRequest(stream, nullptr);
    if (r != TOVA_E_OK && !pipelined)
        FuzzHTTPFail("request not sent");
    return stream;
}

// The answer to a request read to its end (or to the size a page may
// reach), the stream deleted: the last result.
int32_t Answer(HTTPStreamClass* http, THTTPStream* stream, uint8_t options)
{
    static const int32_t kSizes[] = {1, 7, 64, 4096};
    const bool drop = (options & 0x83) == 0x83;
    const int32_t piece = kSizes[options & 3];
    uint8_t* buffer = static_cast<uint8_t*>(malloc(size_t(piece) + 16));
    memset(buffer + piece, 0xA5, 16);
    int64_t delivered = 0;
    int idle = 0;
    uint64_t last = 0;
    int32_t r = TOVA_E_WOULDBLOCK;
    while (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP) {
        int32_t n = -1;
        if (THTTPStream_GetState(stream) < TOVA_HTTP_STREAM_ST_RSP_HEADER_WAITING) {
            // Retried on a new connection: the request goes out again.
            n = 0;
            r = THTTPStream_SendRequest(stream, nullptr);
            if (r == TOVA_E_OK)
                r = TOVA_E_WOULDBLOCK;
        } else {
            r = THTTPStream_ReceiveResponse(stream, drop ? nullptr : buffer, piece, &n, nullptr);
        }
        if (n < 0 || n > piece)
            FuzzHTTPFail("count out of the buffer");
        delivered += n;
        // Every call delivers, consumes input or moves the stream on; a
        // long run of calls that change nothing is a hang.
        const THTTPTCPStream* c = stream->fDesc >= 0 ? http->fPool.fEntries[stream->fDesc].fPStream : nullptr;
        const uint64_t mark = (uint64_t(stream->fState) << 56) ^ (uint64_t(stream->fContinueCount) << 40) ^
                              (uint64_t(uint32_t(stream->fHeaderBufLen)) << 20) ^ uint64_t(gScript.fAt) ^
                              (c ? (uint64_t(c->fBufOfs) << 32) ^ (uint64_t(c->fBufLen) << 8) : 0);
        idle = (n > 0 || mark != last) ? 0 : idle + 1;
        last = mark;
        if (idle > 1000)
            FuzzHTTPFail("no progress");
        // A body coded to come out far larger than it went in (a coding
        // stacked on a coding makes gigabytes of a few kilobytes) is cut
        // where a page's size limit would end its load.
        if (delivered > kMostDelivered)
            break;
    }
    for (int i = 0; i < 16; ++i)
        if (buffer[piece + i] != 0xA5)
            FuzzHTTPFail("write past the buffer");
    free(buffer);
    if (r == TOVA_E_OK) {
        if (THTTPStream_GetState(stream) != TOVA_HTTP_STREAM_ST_OBSOLETE)
            FuzzHTTPFail("done but not obsolete");
        if (!(THTTPStream_GetFlags(stream) & TOVA_HTTP_STREAM_CODED) && THTTPStream_GetEntityLength(stream) >= 0 &&
            delivered > THTTPStream_GetEntityLength(stream) && !drop)
            FuzzHTTPFail("more body delivered than counted");
    }
    THTTPStream_Delete(stream);
    return r;
}

// Whether the class keeps a connection open for the next request.
bool ConnectionKept(const HTTPStreamClass* http)
{
    for (int32_t i = 0; i < http->fPool.fMaxStreams; ++i)
        if (http->fPool.fStreams[i].fFlags & TOVA_HTTP_TCPSTREAM_OPENED)
            return true;
    return false;
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 1000; }

// Answers a kept-alive connection carries after the first are read by the
// next requests, as a page's pictures would be: two at a time, the second
// sent before the first is answered.
constexpr int kMostRounds = 2;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHTTPStart(gArea, sizeof gArea);
    if (size < 2)
        return 0;
    const uint8_t options = data[0];
    gScript = Script{data + 2, size - 2, 0, data[1], false};
    const TTankUsage before = FuzzTankUsage();
    {
        HTTPStreamClass http{};
        if (!HTTPStream_Initialize(&http))
            FuzzHTTPFail("no class");
        THTTPStreamPool_SetTCPProcs(&http.fPool, &kScripted);
        http.fPool.fTCPProcs.fUser = http.fPool.fSlots;
        if (options & 0x08)
            http.fMaxResponseHeaderLen = 200;
        const int32_t most = (options >> 4) & 7;
        http.fMaxContinue = most == 7 ? -1 : most;
        TFixedString url = FixedString_NewCS("http://127.0.0.1/fuzz");
        if (!url)
            FuzzHTTPFail("no URL");
        bool kept = Answer(&http, Ask(&http, options, url, false), options) == TOVA_E_OK && ConnectionKept(&http);
        for (int i = 0; i < kMostRounds && kept; ++i) {
            THTTPStream* first = Ask(&http, options, url, true);
            THTTPStream* second = Ask(&http, options, url, true);
            const int32_t r = Answer(&http, first, options);
            kept = Answer(&http, second, options) == TOVA_E_OK && r == TOVA_E_OK && ConnectionKept(&http);
        }
        TFixedString_Delete(url);
        HTTPStream_Finalize(&http);
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
