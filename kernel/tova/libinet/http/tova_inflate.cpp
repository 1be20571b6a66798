// Content decoder: identity, deflate and gzip bodies through zlib, with
// zlib's memory taken from the kernel allocator.
#include "tova/libinet/http/tova_inflate.h"

#include <climits>
#include <cstddef>
#include <cstring>

#include "tova/libinet/http/tova_gzip_header.h"
#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

enum : int32_t {
    kPhaseNew = 0,
    kPhaseMagic1 = kGzipHeaderWalkStart,  // phases 1 to 14: inside the gzip header
    kPhaseReady = kGzipHeaderWalkDone,
    kPhaseInflating = 16,
    kPhaseRawEnded = 17,
    kPhaseDataEnded = 18,
    kPhaseDone = 19,
};

bool Waiting(int32_t r) { return r == TOVA_E_OK || r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP; }

bool BodyEnded(const THTTPStream* stream) { return stream->fState == TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED; }

tova_bool IdentityInit(TInflateStream*) { return tova_true; }
int32_t IdentityPrepare(TInflateStream*, THTTPStream*) { return TOVA_E_OK; }
int32_t IdentityRead(TInflateStream*, THTTPStream* stream, void* buffer, int32_t length, int32_t* out_count)
{
    return THTTPStream_ReadBody(stream, buffer, length, out_count);
}
void IdentityFinish(TInflateStream*) {}

// The coded bytes: decoded by the next decoder when the body was coded more
// than once, else the body as it comes. Either marks the stream's body
// received once its bytes are all out.
int32_t ReadCoded(TInflateStream* self, THTTPStream* stream, void* buffer, int32_t length, int32_t* out_count)
{
    if (self->fSource)
        return TInflateStream_Read(self->fSource, stream, buffer, length, out_count);
    return THTTPStream_ReadBody(stream, buffer, length, out_count);
}

bool MakeZStream(TInflateStream* self, int32_t window_bits)
{
    auto* z = static_cast<z_stream*>(tova_std_memory_zeroalloc(int32_t(sizeof(z_stream))));
    if (!z)
        return false;
    z->zalloc = InflateStream_ZAlloc;
    z->zfree = InflateStream_ZFree;
    z->opaque = nullptr;
    if (inflateInit2(z, window_bits) != Z_OK) {
        tova_std_memory_free(z);
        return false;
    }
    z->next_in = self->fInBuf;
    z->avail_in = 0;
    z->next_out = self->fOutBuf;
    z->avail_out = 0;
    self->fZStream = z;
    return true;
}

void CommonInit(TInflateStream* self)
{
    self->fZStream = nullptr;
    self->fInBufSize = TOVA_INFLATE_BUFFER;
    self->fOutBufSize = TOVA_INFLATE_BUFFER;
    self->fPending = 0;
    self->fOutStart = 0;
    self->fSniffLen = 0;
    self->fRawEnded = tova_false;
    self->fPhase = kPhaseNew;
}

tova_bool DeflateInit(TInflateStream* self)
{
    CommonInit(self);
    return tova_true;
}

tova_bool GzipInit(TInflateStream* self)
{
    CommonInit(self);
    return MakeZStream(self, -15) ? tova_true : tova_false;
}

void ZFinish(TInflateStream* self)
{
    TInflateStream_Delete(self->fSource);
    self->fSource = nullptr;
    if (self->fZStream) {
        inflateEnd(self->fZStream);
        tova_std_memory_free(self->fZStream);
        self->fZStream = nullptr;
    }
}

// Recognises zlib-wrapped or raw deflate data from the first bytes.
int32_t DeflatePrepare(TInflateStream* self, THTTPStream* stream)
{
    int32_t got = 0;
    const int32_t r =
        ReadCoded(self, stream, self->fInBuf + self->fSniffLen, self->fInBufSize - self->fSniffLen, &got);
    if (!Waiting(r))
        return r;
    self->fSniffLen += got;
    auto wait = [&]() -> int32_t { return BodyEnded(stream) ? int32_t(TOVA_E_GENERIC) : (r == 0 ? TOVA_E_WOULDBLOCK : r); };
    if (self->fSniffLen <= 1)
        return wait();
    // Raw by its first two bytes, or else by a stored block in its first five.
    if (!tova_deflate_is_raw(self->fInBuf, 2) && self->fSniffLen < 5 && !BodyEnded(stream))
        return wait();
    const bool raw = tova_deflate_is_raw(self->fInBuf, self->fSniffLen);
    if (!MakeZStream(self, raw ? -15 : 15))
        return TOVA_E_NOMEM;
    self->fPhase = kPhaseReady;
    self->fZStream->avail_in = uInt(self->fSniffLen);
    self->fZStream->next_in = self->fInBuf;
    return TOVA_E_OK;
}

// Walks the gzip header across as many calls as its bytes take.
int32_t GzipPrepare(TInflateStream* self, THTTPStream* stream)
{
    int32_t got = 0;
    const int32_t r = ReadCoded(self, stream, self->fInBuf, self->fInBufSize, &got);
    if (got <= 0) {
        if (r < 0 && r != TOVA_E_WOULDBLOCK && r != TOVA_E_IOSLEEP)
            return r;
        return BodyEnded(stream) ? int32_t(TOVA_E_GENERIC) : (r == 0 ? TOVA_E_WOULDBLOCK : r);
    }
    TGzipHeaderWalk walk{self->fPhase, self->fGzipFlags, self->fGzipCount};
    const int32_t i = tova_gzip_header_walk(&walk, self->fInBuf, got);
    if (i < 0)
        return TOVA_E_GENERIC;
    self->fPhase = walk.fPhase;
    self->fGzipFlags = walk.fFlags;
    self->fGzipCount = walk.fCount;
    if (self->fPhase < kPhaseReady)
        return BodyEnded(stream) ? int32_t(TOVA_E_GENERIC) : int32_t(TOVA_E_WOULDBLOCK);
    const int32_t rest = got - i;
    memmove(self->fInBuf, self->fInBuf + i, size_t(rest));
    self->fZStream->next_in = self->fInBuf;
    self->fZStream->avail_in = uInt(rest);
    return TOVA_E_OK;
}

// The compressed data may end before the raw body does (gzip's trailer,
// the last chunk): what is left of the body is read and dropped, so that the
// connection's next answer starts where it should. A body that ends only
// with the connection cannot be passed over: the connection is not kept.
// TOVA_E_OK once the raw body has ended.
int32_t DrainRaw(TInflateStream* self, THTTPStream* stream)
{
    if (self->fRawEnded || BodyEnded(stream))
        return TOVA_E_OK;
    auto unkept = [&] {
        THTTPStreamPool_SetKeepAlive(&stream->fClass->fPool, stream->fDesc, tova_false, -1, -1);
        stream->fFlags &= ~TOVA_HTTP_STREAM_KEEPALIVE;
        self->fRawEnded = tova_true;
        return int32_t(TOVA_E_OK);
    };
    if (!(stream->fFlags & TOVA_HTTP_STREAM_CHUNKED) && stream->fResponseLen < 0)
        return unkept();
    for (;;) {
        int32_t got = 0;
        const int32_t r = ReadCoded(self, stream, nullptr, self->fInBufSize, &got);
        if (BodyEnded(stream)) {
            self->fRawEnded = tova_true;
            return TOVA_E_OK;
        }
        // The decoded body is whole; only its framing was cut short.
        if (r == TOVA_E_HTTP_TCP_READ)
            return unkept();
        if (!Waiting(r))
            return r;
        if (got <= 0)
            return r == TOVA_E_OK ? int32_t(TOVA_E_WOULDBLOCK) : r;
    }
}

int32_t DecodingRead(TInflateStream* self, THTTPStream* stream, void* buffer, int32_t length, int32_t* out_count)
{
    *out_count = 0;
    if (self->fPhase == kPhaseDone) {
        const int32_t drained = DrainRaw(self, stream);
        if (drained != TOVA_E_OK)
            return drained;
        THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED);
        return TOVA_E_WOULDBLOCK;
    }
    if (self->fPhase < kPhaseReady) {
        if (self->fPhase == kPhaseNew)
            self->fPhase = kPhaseMagic1;
        const int32_t r = self->fPrepareProc(self, stream);
        if (r < 0)
            return r;
        self->fPhase = kPhaseReady;
        // The raw body may have ended inside the header or the first bytes:
        // the decoded bytes are still to come, so the stream keeps receiving.
        if (BodyEnded(stream)) {
            THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVING);
            self->fPhase = kPhaseRawEnded;
            self->fRawEnded = tova_true;
        }
        // The bytes read past the header are decoded now: no more may come
        // to wake the caller, above all when this decoder feeds another.
    }
    z_stream* z = self->fZStream;
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t position = 0;
    int32_t result = TOVA_E_WOULDBLOCK;
    bool progress = true;
    while (progress) {
        progress = false;
        result = TOVA_E_WOULDBLOCK;
        if (out && position >= length)
            break;
        if (self->fPending > 0) {
            const int32_t n = out ? (self->fPending < length - position ? self->fPending : length - position)
                                  : self->fPending;
            if (out) {
                memcpy(out + position, self->fOutBuf + self->fOutStart, size_t(n));
                position += n;
            }
            // The bytes are taken from the front without moving the rest: a
            // reader of small pieces must not pay for the whole buffer each time.
            self->fPending -= n;
            self->fOutStart = self->fPending > 0 ? self->fOutStart + n : 0;
            progress = n > 0;
        }
        if (self->fPending == 0 && self->fPhase >= kPhaseDataEnded)
            self->fPhase = kPhaseDone;
        // More is inflated once what was inflated is all taken.
        if (self->fPending == 0 && self->fPhase < kPhaseDataEnded &&
            (z->avail_in > 0 || self->fPhase > kPhaseReady)) {
            z->next_out = self->fOutBuf;
            z->avail_out = uInt(self->fOutBufSize);
            const uInt in_before = z->avail_in;
            const int rc = inflate(z, Z_NO_FLUSH);
            const int32_t produced = int32_t(uInt(self->fOutBufSize) - z->avail_out);
            const bool consumed = z->avail_in != in_before;
            if (rc == Z_OK) {
                self->fPending += produced;
                progress = progress || produced > 0 || consumed;
            } else if (rc == Z_STREAM_END) {
                self->fPending += produced;
                self->fPhase = self->fPending > 0 ? kPhaseDataEnded : kPhaseDone;
                progress = true;
            } else if (rc == Z_BUF_ERROR) {
                if (z->avail_in > 0 || self->fPhase == kPhaseReady) {
                    self->fPhase = kPhaseDone;
                    return TOVA_E_HTTP_INFLATE;
                }
                self->fPending += produced;
                if (self->fPhase == kPhaseRawEnded) {
                    // The raw body ended before the compressed data's end
                    // mark: the body was cut short, and a part is no page.
                    self->fPhase = kPhaseDone;
                    self->fPending = 0;
                    return TOVA_E_HTTP_INFLATE;
                }
                progress = progress || produced > 0;
            } else {
                self->fPhase = kPhaseDone;
                return TOVA_E_HTTP_INFLATE;
            }
            if (self->fPhase == kPhaseReady)
                self->fPhase = kPhaseInflating;
        }
        if (z->avail_in == 0 && self->fPhase <= kPhaseInflating) {
            int32_t got = 0;
            const int32_t r = ReadCoded(self, stream, self->fInBuf, self->fInBufSize, &got);
            if (got > 0) {
                z->next_in = self->fInBuf;
                z->avail_in = uInt(got);
                progress = true;
            } else if (r < 0 && r != TOVA_E_WOULDBLOCK && r != TOVA_E_IOSLEEP) {
                self->fPhase = kPhaseDone;
                *out_count = 0;
                return r;
            } else if (r == TOVA_E_IOSLEEP) {
                result = TOVA_E_IOSLEEP;
            }
            if (BodyEnded(stream)) {
                self->fPhase = kPhaseRawEnded;
                self->fRawEnded = tova_true;
                THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVING);
                progress = true;
            }
        }
    }
    *out_count = position;
    if (self->fPhase == kPhaseDone && self->fPending == 0) {
        const int32_t drained = DrainRaw(self, stream);
        if (drained == TOVA_E_OK)
            THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED);
        else if (!Waiting(drained))
            return position > 0 ? int32_t(TOVA_E_WOULDBLOCK) : drained;
    }
    return position > 0 ? int32_t(TOVA_E_WOULDBLOCK) : result;
}

struct KindProcs {
    tova_bool (*fInit)(TInflateStream*);
    int32_t (*fPrepare)(TInflateStream*, THTTPStream*);
    int32_t (*fRead)(TInflateStream*, THTTPStream*, void*, int32_t, int32_t*);
    void (*fFinish)(TInflateStream*);
};

constexpr KindProcs kKinds[] = {
    {IdentityInit, IdentityPrepare, IdentityRead, IdentityFinish},
    {DeflateInit, DeflatePrepare, DecodingRead, ZFinish},
    {GzipInit, GzipPrepare, DecodingRead, ZFinish},
};

}  // namespace

voidpf InflateStream_ZAlloc(voidpf, uInt items, uInt size)
{
    if (items == 0 || size == 0 || uint64_t(items) * size > uint64_t(INT32_MAX))
        return nullptr;
    return tova_std_memory_zeroalloc(int32_t(uint64_t(items) * size));
}

void InflateStream_ZFree(voidpf, voidpf block)
{
    if (block)
        tova_std_memory_free(block);
}

TInflateStream* InflateStream_New(int32_t kind)
{
    TOVA_ASSERT(kind >= 0 && kind <= TOVA_INFLATE_GZIP);
    if (kind < 0 || kind > TOVA_INFLATE_GZIP)
        return nullptr;
    // An identity decoder carries only its kind and procedures.
    const int32_t size =
        kind == TOVA_INFLATE_IDENTITY ? int32_t(offsetof(TInflateStream, fZStream)) : int32_t(sizeof(TInflateStream));
    auto* self = static_cast<TInflateStream*>(tova_std_memory_zeroalloc(size));
    if (!self)
        return nullptr;
    self->fKind = kind;
    self->fInitProc = kKinds[kind].fInit;
    self->fPrepareProc = kKinds[kind].fPrepare;
    self->fReadProc = kKinds[kind].fRead;
    self->fFinishProc = kKinds[kind].fFinish;
    if (!self->fInitProc(self)) {
        tova_std_memory_free(self);
        return nullptr;
    }
    return self;
}

int32_t TInflateStream_Read(TInflateStream* self, THTTPStream* stream, void* buffer, int32_t length,
                            int32_t* out_count)
{
    return self->fReadProc(self, stream, buffer, length, out_count);
}

void TInflateStream_Delete(TInflateStream* self)
{
    if (!self)
        return;
    self->fFinishProc(self);
    tova_std_memory_free(self);
}
