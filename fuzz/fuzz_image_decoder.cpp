// Fuzz targets of the image decoders: content fed in random-sized pieces as a page's bytes arrive.
//
// Built once per decoder (FUZZ_DECODER_GIF, _BMP, _PNG or _JPEG). Input: four
// option bytes, then the image. Option 0 seeds the piece sizes; option 1 picks
// the total (bit 0: -1, "until done"; bit 1: the length known only at the end),
// whether shown frames are tidied while the decoder runs (bit 2, as a page
// does in an animation's last loop) and a JPEG frame of 16-bit pixels (bit 3;
// bit 4 makes it 1-5-5-5 rather than 5-6-5); option 2 the output size (1 to
// 255 pixels a side, 0xFF the image's own) and option 3 a clip rectangle
// (GIF). After every call each frame's valid rows and update band must lie
// inside its map; the decoder must finish once everything is given and known;
// a picture that decodes must come out the same, in the frames left untidied,
// when its content is given whole at once (a JPEG libjpeg decoded without a
// warning), and at the size the size probe gave for the same pieces; a failed
// check, a leak or a pixel read past the map aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_peers.h"
#include "tova/libcodec/tova_decoder.h"
#include "tova/libcodec/tova_decoder_bmp.h"
#include "tova/libcodec/tova_decoder_gif.h"
#include "tova/libcodec/tova_decoder_ijgjpeg.h"
#include "tova/libcodec/tova_decoder_libpng.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

alignas(16) uint8_t gArea[48 * 1024 * 1024];

TWWWPixelMapModule gPixmaps;
TWWWImageModule gImages;

#if defined(FUZZ_DECODER_GIF)
TGIFDecoderClass gGif;
TImageDecoderClass* StartClass()
{
    GIFDecoder_Initialize(&gGif);
    return &gGif.fBase;
}
#elif defined(FUZZ_DECODER_JPEG)
TIJGJPEGDecoderClass gJpeg;
TImageDecoderClass* StartClass()
{
    IJGJPEGDecoder_Initialize(&gJpeg);
    return &gJpeg.fBase;
}
#else
TImageDecoderClass gClass;
TImageDecoderClass* StartClass()
{
#if defined(FUZZ_DECODER_PNG)
    LIBPNGDecoder_Initialize(&gClass);
#else
    BMPDecoder_Initialize(&gClass);
#endif
    return &gClass;
}
#endif

[[noreturn]] void Fail(const char* what, int32_t a, int32_t b)
{
    fprintf(stderr, "%s (%d, %d)\n", what, a, b);
    abort();
}

// Every frame's rows and band inside its map; the pixels are read whole so a
// map smaller than its record says is caught.
void CheckFrames(TWWWImage image)
{
    const int32_t frames = TWWWImage_Frames(image);
    for (int32_t i = 0; i < frames; ++i) {
        TWWWPixelMap* map = TWWWImage_LockPixelMap(image, i);
        if (!map)
            Fail("frame without a map", i, frames);
        if (map->fValidRows < 0 || map->fValidRows > map->fHeight)
            Fail("valid rows outside the frame", map->fValidRows, map->fHeight);
        if (map->fUpdateRows < 0 || (map->fUpdateRows > 0 && (map->fUpdateTop < 0 ||
                                                              map->fUpdateTop + map->fUpdateRows > map->fHeight)))
            Fail("update band outside the frame", map->fUpdateTop, map->fUpdateRows);
        if ((map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK) != TOVA_WWWPIXMAP_FLAG_NODATA && map->fHeight > 0) {
            const uint8_t* p = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(map, nullptr, nullptr));
            if (p) {
                volatile uint8_t sum = 0;
                const size_t bytes = size_t(map->fRowBytes) * size_t(map->fHeight);
                sum = sum + p[0] + p[bytes - 1];
                TWWWPixelMap_UnlockPixel(map);
            }
        }
        TWWWImage_UnlockPixelMap(image, i);
    }
}

// Tidies every complete frame but the newest through the decoder, as a page
// does with the frames it has shown while later ones are still coming.
void TidyShownFrames(TImageDecoder decoder, TWWWImage image)
{
    const int32_t frames = TWWWImage_Frames(image);
    for (int32_t i = 0; i + 1 < frames; ++i) {
        const TWWWPixelMap* map = TWWWImage_LockPixelMap(image, i);
        const bool shown = (map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK) != TOVA_WWWPIXMAP_FLAG_NODATA &&
                           (map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED);
        TWWWImage_UnlockPixelMap(image, i);
        if (shown)
            TImageDecoder_TidyFrame(decoder, image, i);
    }
}

// The size probe over the same pieces: it reads only the bytes given, its
// answer is one of its three codes, and once it knows the size it keeps
// knowing the same one; a picture that decodes has the size it announced.
struct SizeProbe {
    int32_t fWidth = 0, fHeight = 0;
    bool fKnown = false;
    void Ask(TImageDecoderClass* cls, const uint8_t* data, int32_t avail, int32_t total, int32_t side)
    {
        int32_t w = -7, h = -7;
        const int32_t answer = ImageDecoder_GetSize(cls, data, avail, total, side, side, &w, &h);
        if (answer != TOVA_IMAGESIZE_KNOWN && answer != TOVA_IMAGESIZE_NEEDDATA && answer != TOVA_IMAGESIZE_BAD)
            Fail("size probe code", answer, avail);
        if (fKnown && (answer != TOVA_IMAGESIZE_KNOWN || w != fWidth || h != fHeight))
            Fail("size probe changes its mind", w, fWidth);
        if (answer == TOVA_IMAGESIZE_KNOWN && !fKnown) {
            fKnown = true;
            fWidth = w;
            fHeight = h;
        }
    }
    void CheckFrame(TWWWImage image) const
    {
        if (!fKnown)
            return;
        const TWWWPixelMap* map = TWWWImage_LockPixelMap(image, 0);
        const int32_t w = map->fWidth, h = map->fHeight;
        const bool tidied = (map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK) == TOVA_WWWPIXMAP_FLAG_NODATA;
        TWWWImage_UnlockPixelMap(image, 0);
        if (!tidied && (w != fWidth || h != fHeight))
            Fail("frame size differs from the probe's", w, fWidth);
    }
};

// A small deterministic generator for the piece sizes.
struct Pieces {
    uint32_t fState;
    int32_t fLength;
    int32_t Next()
    {
        fState = fState * 1103515245u + 12345u;
        const uint32_t r = fState >> 16;
        // Mostly small pieces, now and then a large one; a large image comes
        // in about a hundred pieces, so that copying it stays cheap.
        const uint32_t small = 97 + uint32_t(fLength) / 64;
        return (r & 7) == 0 ? int32_t(r % 4096) + 1 : int32_t(r % small) + 1;
    }
};

// A picture that decoded in pieces against the same content given whole at once.
void CheckSameAsWhole(TImageDecoderClass* cls, TWWWImage image, const uint8_t* data, int32_t length, int32_t outSide,
                      const TRect* clipRect, int32_t limit, int32_t printsBefore)
{
    const TWWWImage whole = WWWImage_New(&gImages);
    const TImageDecoder again = ImageDecoder_New(cls);
    if (!whole || !again)
        Fail("no decoder", 0, 0);
    if (clipRect)
        TImageDecoder_SetClipRect(again, clipRect);
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size_t(length > 0 ? length : 1)]);
    memcpy(copy.get(), data, size_t(length));
    int32_t code = 0;
    for (int32_t i = 0; i < limit && !(code & TOVA_POLL_DONE); ++i)
        code = TImageDecoder_Progress(again, whole, copy.get(), length, length, outSide, outSide);
    // libjpeg decodes damaged data (which it warns about) by how much of it
    // it holds at once: only data it takes without a word must come out the same.
#if defined(FUZZ_DECODER_JPEG)
    const bool compare = FuzzDebugPrints() == printsBefore;
#else
    const bool compare = true;
    (void)printsBefore;
#endif
    if (!(code & TOVA_POLL_ERROR) && compare) {
        if (TWWWImage_Frames(whole) != TWWWImage_Frames(image))
            Fail("frames differ whole", TWWWImage_Frames(whole), TWWWImage_Frames(image));
        for (int32_t i = 0; i < TWWWImage_Frames(whole); ++i) {
            TWWWPixelMap* a = TWWWImage_LockPixelMap(image, i);
            TWWWPixelMap* b = TWWWImage_LockPixelMap(whole, i);
            if ((a->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK) == TOVA_WWWPIXMAP_FLAG_NODATA) {
                TWWWImage_UnlockPixelMap(whole, i);
                TWWWImage_UnlockPixelMap(image, i);
                continue;  // tidied
            }
            if (a->fWidth != b->fWidth || a->fHeight != b->fHeight || a->fPixelMapType != b->fPixelMapType)
                Fail("frame size differs whole", a->fWidth, b->fWidth);
            const uint8_t* pa = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(a, nullptr, nullptr));
            const uint8_t* pb = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(b, nullptr, nullptr));
            if (pa && pb) {
                const size_t bytes = size_t(a->fWidth) * size_t(TWWWPixelMap_Class(a)->fBytesPerPixel);
                for (int32_t y = 0; y < a->fHeight; ++y)
                    if (memcmp(pa + size_t(y) * a->fRowBytes, pb + size_t(y) * b->fRowBytes, bytes) != 0)
                        Fail("pixels differ whole", i, y);
            }
            if (pa)
                TWWWPixelMap_UnlockPixel(a);
            if (pb)
                TWWWPixelMap_UnlockPixel(b);
            TWWWImage_UnlockPixelMap(whole, i);
            TWWWImage_UnlockPixelMap(image, i);
        }
    }
    TImageDecoder_Delete(again);
    TWWWImage_Delete(whole);
}

}  // namespace

// ---- Peers -----------------------------------------------------------------------------
// The rest are in fuzz_peers.cpp. A fixed tick: frame delays must not make runs differ.
extern "C" uint32_t tovaGetTickCountPeer() { return 5000; }
extern "C" int32_t tovaPixelMapOptimizePeer(int32_t, int32_t, int32_t, void*, uint8_t*, int32_t, int32_t) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TImageDecoderClass* cls = [] {
        if (!tova_std_memory_initialize(gArea, sizeof gArea))
            return static_cast<TImageDecoderClass*>(nullptr);
        WWWPixelMap_Initialize(&gPixmaps);
        WWWImage_Initialize(&gImages, &gPixmaps);
        return StartClass();
    }();
    if (!cls || size < 4 || size > 256 * 1024)
        return 0;
    Pieces pieces{data[0] * 2654435761u + 1, int32_t(size - 4)};
    const bool untilDone = data[1] & 1;
    const bool knownAtEnd = data[1] & 2;
    const bool tidy = data[1] & 4;
#if defined(FUZZ_DECODER_JPEG)
    // A 16-bit display has the decoder write its own type (bits 3 and 4).
    gJpeg.fPixelType = !(data[1] & 8)   ? TOVA_WWWPIXMAP_RGB32
                       : (data[1] & 16) ? TOVA_WWWPIXMAP_ARGB16
                                        : TOVA_WWWPIXMAP_RGB16;
#endif
    // Consumers mostly ask for a bounded size; 0xFF asks for the image's own.
    const int32_t outSide = data[2] == 0xFF ? -1 : data[2] + 1;
    const uint8_t clip = data[3];
    const uint8_t* image_data = data + 4;
    const int32_t length = int32_t(size - 4);

    TTankUsage before;
    tova_std_memory_debug_usage(&before);
    const TWWWImage image = WWWImage_New(&gImages);
    const TImageDecoder decoder = ImageDecoder_New(cls);
    if (!image || !decoder)
        Fail("no decoder", 0, 0);
    const TRect clipRect{clip & 7, (clip >> 3) & 7, (clip & 7) + 1 + ((clip >> 2) & 15),
                         ((clip >> 3) & 7) + 1 + (clip & 15)};
    if (clip & 0x80)
        TImageDecoder_SetClipRect(decoder, &clipRect);

    // Each call sees a fresh copy of exactly the bytes received so far, at a new address.
    int32_t avail = pieces.Next();
    if (avail > length)
        avail = length;
    int32_t code = 0;
    int32_t calls = 0;
    int32_t waitsAtEnd = 0;
    SizeProbe probe;
    const int32_t printsBefore = FuzzDebugPrints();
    const int32_t limit = 8 * length + 20000;
    for (; calls < limit; ++calls) {
        const int32_t total = untilDone ? -1 : (knownAtEnd && avail < length) ? 0 : length;
        std::unique_ptr<uint8_t[]> copy(new uint8_t[size_t(avail > 0 ? avail : 1)]);
        memcpy(copy.get(), image_data, size_t(avail));
        probe.Ask(cls, copy.get(), avail, total, outSide);
        code = TImageDecoder_Progress(decoder, image, copy.get(), avail, total, outSide, outSide);
        if (code < 0 || (code & ~(TOVA_POLL_DONE | TOVA_POLL_ERROR | TOVA_POLL_WAIT | TOVA_POLL_FRAME)) != 0)
            Fail("progress code", code, calls);
        CheckFrames(image);
        if (tidy && (code & TOVA_POLL_FRAME))
            TidyShownFrames(decoder, image);
        if (code & (TOVA_POLL_DONE | TOVA_POLL_ERROR))
            break;
        if (avail == length) {
            if (code == TOVA_POLL_WAIT && ++waitsAtEnd > 2) {
                // With the whole content given and its length known the decoder must end.
                if (!untilDone)
                    Fail("waits for more than the known total", avail, length);
                break;
            }
        } else if (code == TOVA_POLL_WAIT || (pieces.Next() & 3) == 0) {
            const int32_t more = pieces.Next();
            avail = more < length - avail ? avail + more : length;
        }
    }
    if (calls == limit)
        Fail("never ends", length, calls);
    TImageDecoder_Delete(decoder);
    if (!(code & TOVA_POLL_ERROR) && TWWWImage_Frames(image) > 0 && !(clip & 0x80))
        probe.CheckFrame(image);
    if (code == (TOVA_POLL_DONE | TOVA_POLL_FRAME) || code == TOVA_POLL_DONE)
        CheckSameAsWhole(cls, image, image_data, length, outSide, (clip & 0x80) ? &clipRect : nullptr, limit,
                         printsBefore);
    TWWWImage_Delete(image);
    TTankUsage after;
    tova_std_memory_debug_usage(&after);
    if (memcmp(&before, &after, sizeof before) != 0)
        Fail("tank usage changed", 0, 0);
    return 0;
}
