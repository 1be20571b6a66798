/*
 * Turns raw HTTP body bytes into decoded ones through a table of function pointers that
 * HTTPDecoder_New fills in by coding. A compressed read first runs the header step, over several
 * calls if need be, until the start of the body has been recognised and a z_stream is primed with
 * the bytes left over. Later reads loop: hand out decoded bytes from fOutBuf, inflate more into
 * it, refill fInBuf from the stream. fState carries progress between calls, so a read can stop
 * when the network has nothing and resume later.
 */
#include "tova/libinet/http/tova_stream_inflate.h"

#include <cstddef>
#include <cstring>

#include "tova/libinet/http/tova_http_stream.h"
#include "tova/libtova/memory/tova_memory.h"

#include "kernel/tova/libinet/http/tova_gzip_header.h"

namespace tova2::http {

namespace {

// The order of the values matters, because the code tests ranges: below kHeaderDone the header
// step runs, up to kRawEnded inflate may still be called, and from kZEnded on only bytes left in
// fOutBuf remain.
enum : int32_t {
    kNew = 0,
    kMagic1 = kGzipHeaderWalkStart,  // 1 to 14: inside the gzip header
    kHeaderDone = kGzipHeaderWalkDone,
    kInflating = 16,
    kRawEnded = 17,
    kZEnded = 18,
    kFinished = 19,
};

// These two results mean the body is still open, so callers must not treat them as failures.
bool Waiting(int32_t r) { return r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP; }

voidpf ZAlloc(voidpf opaque, uInt items, uInt size)
{
    return tova_std_memory_lib_alloc(opaque, int32_t(items), int32_t(size));
}
void ZFree(voidpf opaque, voidpf block) { tova_std_memory_lib_free(opaque, block); }

bool MakeZStream(THTTPDecoder* d, int32_t window_bits, int32_t input)
{
    // Zeroed memory leaves opaque null and the input empty, as inflateInit2 needs these set before
    // it is called.
    auto* z = static_cast<z_stream*>(tova_std_memory_zeroalloc(int32_t(sizeof(z_stream))));
    if (!z)
        return false;
    z->zalloc = ZAlloc;
    z->zfree = ZFree;
    if (inflateInit2(z, window_bits) != Z_OK) {
        tova_std_memory_free(z);
        return false;
    }
    z->next_in = d->fInBuf;
    z->avail_in = uInt(input);
    d->fZStream = z;
    return true;
}

// The raw body ended (the stream reached its end-of-body state): the
// decoder ends it itself once it is done, so the stream goes back.
bool RawBodyEnded(THTTPStream* stream)
{
    if (stream->fState != TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED)
        return false;
    // This uses up the end signal, so callers must remember it, which they do by moving to
    // kRawEnded.
    stream->fState = TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVING;
    return true;
}

tova_bool NoSetUp(THTTPDecoder*) { return tova_true; }
int32_t NoHeader(THTTPDecoder*, THTTPStream*) { return TOVA_E_OK; }
void NoTearDown(THTTPDecoder*) {}

int32_t IdentityRead(THTTPDecoder*, THTTPStream* stream, void* buffer, int32_t size, int32_t* out_delivered)
{
    return THTTPStream_ReadRawBody(stream, buffer, size, out_delivered);
}

tova_bool BuffersSetUp(THTTPDecoder* d)
{
    d->fInSize = TOVA_HTTP_DECODER_BUFFER;
    d->fOutSize = TOVA_HTTP_DECODER_BUFFER;
    return tova_true;
}

tova_bool GzipSetUp(THTTPDecoder* d)
{
    BuffersSetUp(d);
    // Negative window bits make zlib expect raw deflate data with a 32 KB window; GzipHeader
    // strips the gzip header itself.
    return MakeZStream(d, -15, 0) ? tova_true : tova_false;
}

void ZTearDown(THTTPDecoder* d)
{
    // A deflate decoder deleted before its header step succeeded has no z_stream yet.
    if (!d->fZStream)
        return;
    inflateEnd(d->fZStream);
    tova_std_memory_free(d->fZStream);
    d->fZStream = nullptr;
}

// Collects five bytes, then tells a zlib stream from raw deflate data.
int32_t DeflateHeader(THTTPDecoder* d, THTTPStream* stream)
{
    int32_t got = 0;
    const int32_t r = THTTPStream_ReadRawBody(stream, d->fInBuf + d->fCollected, d->fInSize - d->fCollected, &got);
    const bool ended = RawBodyEnded(stream);
    if (!Waiting(r) && r != TOVA_E_OK)
        return r;
    d->fCollected += got;
    // Fewer than five bytes will do only if the body has ended with at least two. With three bytes
    // and the body open, the call returns TOVA_E_WOULDBLOCK and the next read appends at offset 3.
    if (d->fCollected < 5 && !(ended && d->fCollected >= 2))
        return ended ? int32_t(TOVA_E_GENERIC) : (got > 0 ? int32_t(TOVA_E_WOULDBLOCK) : r);
    const bool raw = tova_deflate_is_raw(d->fInBuf, d->fCollected);
    // The bytes examined belong to the compressed data, so all of them are passed on as zlib's
    // first input.
    if (!MakeZStream(d, raw ? -15 : 15, d->fCollected))
        return TOVA_E_NOMEM;
    if (ended)
        d->fState = kRawEnded;
    return TOVA_E_OK;
}

int32_t GzipHeader(THTTPDecoder* d, THTTPStream* stream)
{
    int32_t got = 0;
    const int32_t r = THTTPStream_ReadRawBody(stream, d->fInBuf, d->fInSize, &got);
    const bool ended = RawBodyEnded(stream);
    if (got <= 0) {
        if (!Waiting(r) && r != TOVA_E_OK)
            return r;
        return ended ? int32_t(TOVA_E_GENERIC) : r;
    }
    // The header may be split across reads, so the walk resumes from the phase, flags and count
    // saved in the decoder.
    TGzipHeaderWalk walk{d->fState, d->fGzipFlags, d->fGzipCount};
    const int32_t i = tova_gzip_header_walk(&walk, d->fInBuf, got);
    if (i < 0)
        return TOVA_E_GENERIC;
    d->fState = walk.fPhase;
    d->fGzipFlags = walk.fFlags;
    d->fGzipCount = walk.fCount;
    d->fCollected += i;
    if (d->fState < kHeaderDone)
        return ended ? int32_t(TOVA_E_GENERIC) : TOVA_E_WOULDBLOCK;
    // Bytes after the header are already compressed data. With 100 bytes read and an 18-byte
    // header, 82 move to the front and become zlib's input.
    std::memmove(d->fInBuf, d->fInBuf + i, size_t(got - i));
    d->fZStream->next_in = d->fInBuf;
    d->fZStream->avail_in = uInt(got - i);
    if (ended)
        d->fState = kRawEnded;
    return TOVA_E_OK;
}

int32_t InflateRead(THTTPDecoder* d, THTTPStream* stream, void* buffer, int32_t size, int32_t* out_delivered)
{
    *out_delivered = 0;
    if (d->fState > kZEnded)
        return TOVA_E_OK;
    if (d->fState < kHeaderDone) {
        if (d->fState == kNew)
            d->fState = kMagic1;
        const int32_t r = d->fHeaderStep(d, stream);
        if (r != TOVA_E_OK)
            return r;
        if (d->fState < kHeaderDone)
            d->fState = kHeaderDone;
        // No decoded bytes exist yet; the caller has to read again to start inflating.
        return TOVA_E_WOULDBLOCK;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    z_stream* z = d->fZStream;
    int32_t count = 0;
    int32_t result = TOVA_E_WOULDBLOCK;
    for (;;) {
        if (count >= size)
            break;
        int32_t produced = 0, read = 0;
        if (d->fWaiting > 0) {
            // With 4096 bytes waiting and room for 1000, 1000 are copied, 3096 slide to the front
            // and the loop stops because the caller's buffer is full.
            const int32_t n = d->fWaiting < size - count ? d->fWaiting : size - count;
            // With a null buffer the bytes are dropped but still counted as delivered.
            if (out)
                std::memcpy(out + count, d->fOutBuf, size_t(n));
            count += n;
            d->fWaiting -= n;
            std::memmove(d->fOutBuf, d->fOutBuf + n, size_t(d->fWaiting));
            if (d->fWaiting > 0)
                break;
        }
        if (d->fWaiting == 0 && d->fState >= kZEnded) {
            d->fState = kFinished;
            break;
        }
        // The first inflate call waits for input. Later ones may run without any, since zlib can
        // hold output that did not fit before.
        if (d->fWaiting < d->fOutSize && d->fState <= kRawEnded && (z->avail_in > 0 || d->fState >= kInflating)) {
            z->next_out = d->fOutBuf + d->fWaiting;
            z->avail_out = uInt(d->fOutSize - d->fWaiting);
            const bool unused_input = z->avail_in > 0;
            const int zr = inflate(z, Z_NO_FLUSH);
            produced = int32_t(uInt(d->fOutSize - d->fWaiting) - z->avail_out);
            const bool first = d->fState == kHeaderDone;
            if (zr == Z_OK) {
                d->fWaiting += produced;
            } else if (zr == Z_STREAM_END) {
                d->fWaiting += produced;
                d->fState = d->fWaiting > 0 ? kZEnded : kFinished;
            } else if (zr == Z_BUF_ERROR) {
                // Z_BUF_ERROR means no progress was possible, which is normal when input has run
                // out. It is a failure if input was left untouched with nothing produced, or on
                // the very first call.
                if ((unused_input && z->avail_in > 0 && produced == 0) || first)
                    return TOVA_HTTP_E_READ;
                d->fWaiting += produced;
                // No more input can come, so decoding ends here; kZEnded keeps the last bytes
                // deliverable before kFinished.
                if (d->fState == kRawEnded)
                    d->fState = d->fWaiting > 0 ? kZEnded : kFinished;
            } else {
                d->fState = kFinished;
                return TOVA_HTTP_E_READ;
            }
            if (first && d->fState == kHeaderDone)
                d->fState = kInflating;
            if (d->fState == kFinished)
                break;
        }
        // Refilling overwrites fInBuf, so it must wait until zlib has consumed all of it.
        if (z->avail_in == 0 && d->fState < kRawEnded && d->fWaiting < d->fOutSize) {
            int32_t got = 0;
            const int32_t r = THTTPStream_ReadRawBody(stream, d->fInBuf, d->fInSize, &got);
            const bool ended = RawBodyEnded(stream);
            if (!Waiting(r) && r != TOVA_E_OK) {
                d->fState = kFinished;
                return r;
            }
            if (got > 0) {
                z->next_in = d->fInBuf;
                z->avail_in = uInt(got);
                read = got;
            }
            if (ended || r == TOVA_E_OK)
                d->fState = kRawEnded;
            else if (got == 0) {
                // The waiting code reaches the caller only if nothing is delivered. If inflate has
                // just produced bytes, the loop goes round again to hand them out.
                result = r;
                if (produced == 0)
                    break;
            }
        }
        // Without progress the loop would spin, except in kRawEnded, where another inflate call
        // settles the end.
        if (produced == 0 && read == 0 && d->fWaiting == 0 && d->fState != kRawEnded)
            break;
    }
    *out_delivered = count;
    // Delivered bytes go with TOVA_E_WOULDBLOCK even when decoding has just finished; the next
    // call then returns TOVA_E_OK with a count of 0.
    if (count > 0)
        return TOVA_E_WOULDBLOCK;
    return d->fState == kFinished ? int32_t(TOVA_E_OK) : result;
}

}  // namespace

THTTPDecoder* HTTPDecoder_New(int32_t kind)
{
    // The identity record stops short of fZStream, so its functions must not touch that field or
    // later ones. An unknown kind gets the full size but is set up as identity below.
    const int32_t size =
        kind == TOVA_HTTP_DECODER_IDENTITY ? int32_t(offsetof(THTTPDecoder, fZStream)) : int32_t(sizeof(THTTPDecoder));
    auto* d = static_cast<THTTPDecoder*>(tova_std_memory_zeroalloc(size));
    if (!d)
        return nullptr;
    d->fKind = kind;
    if (kind == TOVA_HTTP_DECODER_DEFLATE) {
        d->fSetUp = BuffersSetUp;
        d->fHeaderStep = DeflateHeader;
        d->fRead = InflateRead;
        d->fTearDown = ZTearDown;
    } else if (kind == TOVA_HTTP_DECODER_GZIP) {
        d->fSetUp = GzipSetUp;
        d->fHeaderStep = GzipHeader;
        d->fRead = InflateRead;
        d->fTearDown = ZTearDown;
    } else {
        d->fKind = TOVA_HTTP_DECODER_IDENTITY;
        d->fSetUp = NoSetUp;
        d->fHeaderStep = NoHeader;
        d->fRead = IdentityRead;
        d->fTearDown = NoTearDown;
    }
    // A failed set-up leaves no z_stream behind, as MakeZStream frees its own, so freeing the
    // record is enough.
    if (!d->fSetUp(d)) {
        tova_std_memory_free(d);
        return nullptr;
    }
    return d;
}

int32_t HTTPDecoder_Read(THTTPDecoder* decoder, THTTPStream* stream, void* buffer, int32_t size,
                         int32_t* out_delivered)
{
    return decoder->fRead(decoder, stream, buffer, size, out_delivered);
}

void HTTPDecoder_Delete(THTTPDecoder* decoder)
{
    if (!decoder)
        return;
    // Tear-down must come first, because the record holds the only pointer to the z_stream.
    decoder->fTearDown(decoder);
    tova_std_memory_free(decoder);
}

}  // namespace tova2::http
