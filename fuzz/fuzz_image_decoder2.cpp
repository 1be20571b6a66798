// Fuzz targets of the second line's image decoders: content fed in
// random-sized pieces as a page's bytes arrive.
//
// Built once per decoder (FUZZ_DECODER2_GIF, _BMP, _PNG or _JPEG). Input: three option
// bytes, then the image. Option 0 seeds the piece sizes, option 1 the output
// size (0 none), option 2 a clip rectangle (GIF; 0 none) and bit 7 tidying
// of shown frames. After every call each frame's decoded lines and update
// band must lie inside its map; once all data is given the decoder must end;
// content that decodes must give the same frames when given whole (broken
// content may not: the inflater finds some faults sooner in a longer
// input); a failed check, a leak or a pixel read past the map aborts.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tova/libcodec/tova_decoder.h"
#include "tova/libtova/memory/tova_memory.h"

namespace {

alignas(4096) uint8_t gArea[tova2::TOVA_MEMORY_AREA_BYTES + tova2::TOVA_MEMORY_BSIZE];

[[noreturn]] void Fail(const char* what, int32_t a, int32_t b)
{
    fprintf(stderr, "%s (%d, %d)\n", what, a, b);
    abort();
}

void CheckFrames(tova_handle image)
{
    const int32_t frames = tova2::TWWWImage_Frames(image);
    for (int32_t i = 0; i < frames; ++i) {
        tova2::TWWWPixelMap* map = tova2::TWWWImage_LockPixelMap(image, i);
        if (map->fDecodedLines < 0 || map->fDecodedLines > map->fHeight)
            Fail("decoded lines outside the frame", map->fDecodedLines, map->fHeight);
        if (map->fUpdateLines < 0 || (map->fUpdateLines > 0 && (map->fUpdateTop < 0 ||
                                                                map->fUpdateTop + map->fUpdateLines > map->fHeight)))
            Fail("update band outside the frame", map->fUpdateTop, map->fUpdateLines);
        if (map->fPixelMapFlag & tova2::TOVA_WWWPIXMAP_FLAG_DATAMASK) {
            volatile uint8_t sum = 0;
            const auto* p = static_cast<const uint8_t*>(tova2::TWWWPixelMap_LockPixel(map, nullptr, nullptr));
            for (int64_t k = 0; k < int64_t{map->fHeight} * map->fRowBytes; ++k)
                sum = static_cast<uint8_t>(sum + p[k]);
            tova2::TWWWPixelMap_UnlockPixel(map);
        }
        tova2::TWWWImage_UnlockPixelMap(image, i);
    }
}

std::vector<std::vector<uint32_t>> Frames(tova_handle image)
{
    std::vector<std::vector<uint32_t>> out;
    for (int32_t i = 0; i < tova2::TWWWImage_Frames(image); ++i) {
        tova2::TWWWPixelMap* map = tova2::TWWWImage_LockPixelMap(image, i);
        std::vector<uint32_t> px;
        if (map->fPixelMapFlag & tova2::TOVA_WWWPIXMAP_FLAG_DATAMASK) {
            const auto* p = static_cast<const uint8_t*>(tova2::TWWWPixelMap_LockPixel(map, nullptr, nullptr));
            for (int32_t y = 0; y < map->fDecodedLines; ++y)
                for (int32_t x = 0; x < map->fWidth; ++x) {
                    const uint8_t* q = p + int64_t{y} * map->fRowBytes + int64_t{x} * 4;
                    px.push_back(static_cast<uint32_t>(q[0] | q[1] << 8 | q[2] << 16) | static_cast<uint32_t>(q[3]) << 24);
                }
            tova2::TWWWPixelMap_UnlockPixel(map);
        }
        tova2::TWWWImage_UnlockPixelMap(image, i);
        out.push_back(px);
    }
    return out;
}

// Runs the decoder over the content in pieces; 0 for the piece seed means whole.
std::vector<std::vector<uint32_t>> Run(const tova2::TImageDecoderClass* cls, tova2::TWWWImageSettings* settings,
                                       const uint8_t* data, int32_t size, uint32_t seed, int32_t req,
                                       const tova2::TRect* clip, bool tidy, int32_t* out_answer)
{
    const tova_handle image = tova2::WWWImage_New(settings);
    const tova_handle decoder = tova2::ImageDecoder_New(cls);
    if (!image || !decoder)
        Fail("no memory for the decoder", 0, 0);
    if (clip)
        tova2::TImageDecoder_SetClipRect(decoder, clip);
    int32_t have = 0;
    for (int32_t calls = 0;; ++calls) {
        seed = seed * 1103515245u + 12345u;
        have = seed == 0 || (seed >> 16) % 4 == 0 ? size : have + static_cast<int32_t>((seed >> 16) % 64) + 1;
        if (have > size)
            have = size;
        std::vector<uint8_t> buffer(data, data + have);
        const int32_t r = tova2::TImageDecoder_Progress(decoder, image, buffer.data(), have, size, req, req);
        CheckFrames(image);
        *out_answer = r;
        if (r & tova2::TOVA_DECODER_ENDED)
            break;
        if (have == size && r == tova2::TOVA_DECODER_NEEDDATA)
            Fail("more data asked for after all of it", r, calls);
        if (calls > size + 100000)
            Fail("no end", r, calls);
        if (tidy && (r & tova2::TOVA_DECODER_FRAME) && tova2::TWWWImage_Frames(image) > 1)
            tova2::TImageDecoder_TidyFrame(decoder, image, tova2::TWWWImage_Frames(image) - 2);
    }
    std::vector<std::vector<uint32_t>> frames = Frames(image);
    tova2::TImageDecoder_Delete(decoder);
    (void)tova2::TWWWImage_Optimize(image);
    tova2::TWWWImage_Delete(image);
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > 65536)
        return 0;
    if (!tova2::tova_std_memory_initialize(gArea, tova2::TOVA_MEMORY_AREA_BYTES))
        abort();
    const tova2::TMemoryState& state = tova2::tova_memory_state();
    const int32_t usedBefore = state.fBlocks - state.fRemainingBlocks;
    tova2::TImageDecoderClass cls{};
#if defined(FUZZ_DECODER2_GIF)
    tova2::GIFDecoder_Initialize(&cls);
#elif defined(FUZZ_DECODER2_PNG)
    tova2::LIBPNGDecoder_Initialize(&cls);
#elif defined(FUZZ_DECODER2_JPEG)
    tova2::IJGJPEGDecoder_Initialize(&cls);
#else
    tova2::BMPDecoder_Initialize(&cls);
#endif
    tova2::TWWWPixelMapOptions options{};
    tova2::TWWWImageSettings settings{};
    tova2::WWWPixelMap_Initialize(&options);
    tova2::WWWImage_Initialize(&settings, &options);
    const int32_t req = data[1] ? data[1] : -1;
    // The page depot decodes only what its size probe puts at 1 to 32767
    // pixels a side; past that gate a frame's rows alone can take minutes.
    int32_t probeWidth = 0, probeHeight = 0;
    const int32_t probe = tova2::ImageDecoder_GetSize(&cls, data + 3, static_cast<int32_t>(size - 3),
                                                      static_cast<int32_t>(size - 3), req, req, &probeWidth, &probeHeight);
    if (probe == tova2::TOVA_DECODER_SIZE_KNOWN &&
        (probeWidth < 1 || probeHeight < 1 || probeWidth > 32767 || probeHeight > 32767)) {
        tova2::tova_std_memory_finalize();
        return 0;
    }
    const tova2::TRect clip{data[2] & 7, (data[2] >> 3) & 7, 1 + (data[2] & 0x30), 1 + (data[2] & 0x40)};
    const bool tidy = (data[2] & 0x80) != 0;
    const auto* image = data + 3;
    const auto n = static_cast<int32_t>(size - 3);
    int32_t piecesAnswer = 0, wholeAnswer = 0;
    const auto pieces =
        Run(&cls, &settings, image, n, data[0] + 1u, req, data[2] & 0x7F ? &clip : nullptr, tidy, &piecesAnswer);
    const auto whole = Run(&cls, &settings, image, n, 0, req, data[2] & 0x7F ? &clip : nullptr, tidy, &wholeAnswer);
    const bool decoded = !(piecesAnswer & tova2::TOVA_DECODER_NEEDDATA) && !(wholeAnswer & tova2::TOVA_DECODER_NEEDDATA);
    if (!tidy && decoded && pieces != whole) {
        for (size_t i = 0; i < pieces.size() && i < whole.size(); ++i)
            if (pieces[i] != whole[i]) {
                fprintf(stderr, "frame %zu: %zu against %zu pixels\n", i, pieces[i].size(), whole[i].size());
                for (size_t k = 0; k < pieces[i].size() && k < whole[i].size(); ++k)
                    if (pieces[i][k] != whole[i][k]) {
                        fprintf(stderr, "first at %zu: %08x against %08x\n", k, pieces[i][k], whole[i][k]);
                        break;
                    }
            }
    }
    if (!tidy && decoded && pieces != whole)
        Fail("pieces and the whole differ", static_cast<int32_t>(pieces.size()), static_cast<int32_t>(whole.size()));
    if (state.fBlocks - state.fRemainingBlocks != usedBefore)
        Fail("blocks left over", state.fBlocks - state.fRemainingBlocks, usedBefore);
    tova2::tova_std_memory_finalize();
    return 0;
}

// The peers the decoders reach: reports abort, the host's pixel order is kept.
extern "C" void tovaDebugAssertFailPeer(const char* expression, const char* file, int line, void*, const char*)
{
    fprintf(stderr, "%s(%d): %s\n", file, line, expression);
    abort();
}
extern "C" int tovaDebugPrintfPeer(const char*, ...) { return 0; }
extern "C" int tovaDebugPrintfWPeer(const char*, ...) { return 0; }
extern "C" void tovaMemoryMutexLockPeer(void*) {}
extern "C" int32_t tovaMemoryMutexUnlockPeer(void*) { return 1; }
extern "C" uint32_t tovaGetTickCountPeer() { return 5000; }
extern "C" int32_t tovaPixelMapOptimizePeer(int32_t, int32_t, int32_t, void*, uint8_t*, int32_t, int32_t) { return 0; }
