// Pixel maps on a handset screen's worth of pixels (240 × 320): converting a
// decoded frame to the display types, and drawing between maps.
#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libtova/testing/tova_testing.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// The benchmarks' host: the pixel order of the special types is not measured.
extern "C" int32_t tovaPixelMapOptimizePeer(int32_t, int32_t, int32_t, void*, uint8_t*, int32_t, int32_t)
{
    return 0;
}

namespace {

constexpr int32_t kWidth = 240;
constexpr int32_t kHeight = 320;
constexpr double kPixels = double{kWidth} * kHeight;

struct Bench {
    ScopedTovaTank tank;
    TWWWPixelMapModule module{};
    Bench() { WWWPixelMap_Initialize(&module); }
};

void SetRate(benchmark::State& state)
{
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPixels / 1e6, benchmark::Counter::kIsRate);
}

// A decoded map of `type` whose block holds `bytes` (repeated to fill it).
bool MakeMap(TWWWPixelMap* map, TWWWPixelMapModule* module, int32_t type, const std::vector<uint8_t>& bytes)
{
    TWWWPixelMap_Initialize(map, module);
    TWWWPixelMap_SetType(map, type);
    TWWWPixelMap_SetSize(map, kWidth, kHeight);
    if (!TWWWPixelMap_AllocPixels(map))
        return false;
    void* mask = nullptr;
    uint8_t* pixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(map, &mask, nullptr));
    const size_t size = static_cast<size_t>(map->fRowBytes) * kHeight;
    for (size_t i = 0; i < size; ++i)
        pixels[i] = bytes[i % bytes.size()];
    if (mask)
        for (int32_t i = 0; i < kWidth * kHeight; ++i)
            static_cast<uint8_t*>(mask)[i] = i % 5 == 0 ? 255 : 0;
    TWWWPixelMap_UnlockPixel(map);
    map->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED;
    map->fValidRows = kHeight;
    return true;
}

const std::vector<uint8_t> kFrameBytes = {0x40, 0x80, 0xFF, 0x00, 0x56, 0x34, 0x12, 0xFF, 0x01, 0x02, 0x03, 0x7F};

// Optimising a new frame from `source` to `target`; the frame is made again
// outside the timing for every conversion.
void BM_Convert(benchmark::State& state, int32_t source, int32_t target)
{
    Bench bench;
    for (auto _ : state) {
        state.PauseTiming();
        TWWWPixelMap map;
        if (!MakeMap(&map, &bench.module, source, kFrameBytes)) {
            state.SkipWithError("no memory for the frame");
            break;
        }
        if (source == TOVA_WWWPIXMAP_CLUT8) {
            TWWWPixelMap_SetPaletteType(&map, target);
            const int32_t bytes = 256 * WWWPixelMap_GetClass(&bench.module, target)->fBytesPerPixel;
            const tova_vhandle palette = tova_std_vhandle_zeroalloc(bytes);
            map.fPalette = palette.fId;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(TWWWPixelMap_Optimize(&map, target));
        state.PauseTiming();
        TWWWPixelMap_Finalize(&map);
        state.ResumeTiming();
    }
    SetRate(state);
}

BENCHMARK_CAPTURE(BM_Convert, RGB32_to_RGB16, TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB16);
BENCHMARK_CAPTURE(BM_Convert, ARGB32_to_RGB16MASK, TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_RGB16MASK);
BENCHMARK_CAPTURE(BM_Convert, RGB32_to_RGB16_RE, TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB16_RE);
BENCHMARK_CAPTURE(BM_Convert, ARGB32_to_ARGB16, TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_ARGB16);
BENCHMARK_CAPTURE(BM_Convert, ARGB32_to_RGB8MASK, TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_RGB8MASK);
BENCHMARK_CAPTURE(BM_Convert, RGB32_to_RGB12, TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB12);
BENCHMARK_CAPTURE(BM_Convert, ARGB16_RE_to_ARGB32, TOVA_WWWPIXMAP_ARGB16_RE, TOVA_WWWPIXMAP_ARGB32);
BENCHMARK_CAPTURE(BM_Convert, CLUT8_to_RGB16, TOVA_WWWPIXMAP_CLUT8, TOVA_WWWPIXMAP_RGB16);

// A whole map drawn by `draw` into another of its drawing partner, the
// destination of the same size.
template <typename Draw>
void DrawWholeMap(benchmark::State& state, int32_t source, int32_t out, Draw draw)
{
    Bench bench;
    TWWWPixelMap from, to;
    if (!MakeMap(&from, &bench.module, source, kFrameBytes) || !MakeMap(&to, &bench.module, out, kFrameBytes)) {
        state.SkipWithError("no memory for the maps");
        return;
    }
    const TRect all{0, 0, kWidth, kHeight};
    for (auto _ : state)
        draw(&from, &to, &all);
    SetRate(state);
    TWWWPixelMap_Finalize(&from);
    TWWWPixelMap_Finalize(&to);
}

// Copying a whole map into another of its drawing partner.
void BM_BitBlt(benchmark::State& state, int32_t source, int32_t out)
{
    DrawWholeMap(state, source, out, [](TWWWPixelMap* from, TWWWPixelMap* to, const TRect* all) {
        TWWWPixelMap_BitBltToSameType(from, 0, 0, to, all);
    });
}

BENCHMARK_CAPTURE(BM_BitBlt, RGB16_rows, TOVA_WWWPIXMAP_RGB16, TOVA_WWWPIXMAP_RGB16);
BENCHMARK_CAPTURE(BM_BitBlt, RGB16MASK_masked, TOVA_WWWPIXMAP_RGB16MASK, TOVA_WWWPIXMAP_RGB16);
BENCHMARK_CAPTURE(BM_BitBlt, ARGB32_transparency_byte, TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_RGB32);
BENCHMARK_CAPTURE(BM_BitBlt, RGAB16_bit_5, TOVA_WWWPIXMAP_RGAB16, TOVA_WWWPIXMAP_RGAB16);
BENCHMARK_CAPTURE(BM_BitBlt, RGB8MASK_masked, TOVA_WWWPIXMAP_RGB8MASK, TOVA_WWWPIXMAP_RGB8);

// Stretching a map over a destination of the same size (every pixel scaled).
void BM_StretchBlt(benchmark::State& state, int32_t source, int32_t out)
{
    DrawWholeMap(state, source, out, [](TWWWPixelMap* from, TWWWPixelMap* to, const TRect* all) {
        TWWWPixelMap_StretchBltToSameType(from, to, all, all);
    });
}

BENCHMARK_CAPTURE(BM_StretchBlt, RGB16, TOVA_WWWPIXMAP_RGB16, TOVA_WWWPIXMAP_RGB16);
BENCHMARK_CAPTURE(BM_StretchBlt, RGB16MASK_masked, TOVA_WWWPIXMAP_RGB16MASK, TOVA_WWWPIXMAP_RGB16);

// Scaling into a new map of 3/4 or 1/3 the size; the rate counts source pixels.
void BM_Resize(benchmark::State& state, int32_t type, int32_t smooth, int32_t divisor, int32_t multiplier)
{
    Bench bench;
    bench.module.fSmoothResize = smooth;
    TWWWPixelMap from;
    if (!MakeMap(&from, &bench.module, type, kFrameBytes)) {
        state.SkipWithError("no memory for the map");
        return;
    }
    const int32_t w = kWidth * multiplier / divisor, h = kHeight * multiplier / divisor;
    for (auto _ : state) {
        TWWWPixelMap out;
        TWWWPixelMap_Initialize(&out, &bench.module);
        TWWWPixelMap_SetType(&out, type);
        benchmark::DoNotOptimize(TWWWPixelMap_Resize(&from, w, h, &out));
        TWWWPixelMap_Finalize(&out);
    }
    SetRate(state);
    TWWWPixelMap_Finalize(&from);
}

BENCHMARK_CAPTURE(BM_Resize, RGB16_nearest_three_quarters, TOVA_WWWPIXMAP_RGB16, 0, 4, 3);
BENCHMARK_CAPTURE(BM_Resize, RGB16_RE_bilinear_three_quarters, TOVA_WWWPIXMAP_RGB16_RE, 1, 4, 3);
BENCHMARK_CAPTURE(BM_Resize, RGB16MASK_RE_box_third, TOVA_WWWPIXMAP_RGB16MASK_RE, 1, 3, 1);

}  // namespace
