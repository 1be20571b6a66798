// Content decoder of an HTTP response body: identity, deflate (zlib-wrapped
// or raw, told apart by the first bytes) or gzip (its header parsed here,
// the deflate data inflated by zlib). It pulls raw body bytes through the
// stream's body reader and hands decoded bytes to the stream's caller.
#pragma once

#include <zlib.h>

#include "tova/libtova/tova_base.h"

struct THTTPStream;
struct TInflateStream;

enum : int32_t { TOVA_INFLATE_IDENTITY = 0, TOVA_INFLATE_DEFLATE = 1, TOVA_INFLATE_GZIP = 2 };
inline constexpr int32_t TOVA_INFLATE_BUFFER = 4096;

struct TInflateStream {
    int32_t fKind;
    tova_bool (*fInitProc)(TInflateStream* self);
    int32_t (*fPrepareProc)(TInflateStream* self, THTTPStream* stream);
    int32_t (*fReadProc)(TInflateStream* self, THTTPStream* stream, void* buffer, int32_t length,
                         int32_t* out_count);
    void (*fFinishProc)(TInflateStream* self);
    // The decoder of the coding applied after this one, whose output is this
    // one's input (a body coded more than once); none reads the body itself.
    // Owned; an identity decoder never has one.
    TInflateStream* fSource;
    // Kinds 1 and 2 only.
    z_stream* fZStream;
    uint8_t fInBuf[TOVA_INFLATE_BUFFER];
    uint8_t fOutBuf[TOVA_INFLATE_BUFFER];
    int32_t fInBufSize;
    int32_t fOutBufSize;
    int32_t fPending;
    int32_t fOutStart;  // where the fPending decoded bytes begin in fOutBuf
    int32_t fPhase;
    int32_t fGzipFlags;
    int32_t fGzipCount;
    int32_t fSniffLen;
    tova_bool fRawEnded;  // the raw body has been read to its end
};

TInflateStream* InflateStream_New(int32_t kind);
int32_t TInflateStream_Read(TInflateStream* self, THTTPStream* stream, void* buffer, int32_t length,
                            int32_t* out_count);
void TInflateStream_Delete(TInflateStream* self);

// zlib's allocation and release over the kernel allocator.
voidpf InflateStream_ZAlloc(voidpf opaque, uInt items, uInt size);
void InflateStream_ZFree(voidpf opaque, voidpf block);
