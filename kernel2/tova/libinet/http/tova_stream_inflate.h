// The content-decoding stream: every response body is read through a
// decoder chosen when the response header is parsed (identity, "deflate" or
// "gzip"). A decoder pulls raw body bytes through the stream's raw-body
// procedure (plain or chunked), undoes the coding with zlib and hands the
// decoded bytes to the caller's buffer.
#pragma once

#include <zlib.h>

#include "tova/libtova/tova_base.h"

namespace tova2::http {

struct THTTPStream;
struct THTTPDecoder;

enum : int32_t { TOVA_HTTP_DECODER_IDENTITY = 0, TOVA_HTTP_DECODER_DEFLATE = 1, TOVA_HTTP_DECODER_GZIP = 2 };
inline constexpr int32_t TOVA_HTTP_DECODER_BUFFER = 4096;

struct THTTPDecoder {
    int32_t fKind;
    tova_bool (*fSetUp)(THTTPDecoder* self);
    int32_t (*fHeaderStep)(THTTPDecoder* self, THTTPStream* stream);
    int32_t (*fRead)(THTTPDecoder* self, THTTPStream* stream, void* buffer, int32_t size, int32_t* out_delivered);
    void (*fTearDown)(THTTPDecoder* self);
    // Kinds 1 and 2 only: the identity decoder's record ends here.
    z_stream* fZStream;
    uint8_t fInBuf[TOVA_HTTP_DECODER_BUFFER];
    uint8_t fOutBuf[TOVA_HTTP_DECODER_BUFFER];
    int32_t fInSize, fOutSize;
    int32_t fWaiting;  // decoded bytes waiting at the start of fOutBuf
    int32_t fSpare;
    int32_t fState;
    int32_t fGzipFlags;
    int32_t fGzipCount;
    int32_t fCollected;  // header bytes collected
};

// Nil without memory.
THTTPDecoder* HTTPDecoder_New(int32_t kind);
// -2 more to come (or bytes delivered), -3 waiting, 0 finished, or a failure.
int32_t HTTPDecoder_Read(THTTPDecoder* decoder, THTTPStream* stream, void* buffer, int32_t size,
                         int32_t* out_delivered);
void HTTPDecoder_Delete(THTTPDecoder* decoder);

}  // namespace tova2::http
