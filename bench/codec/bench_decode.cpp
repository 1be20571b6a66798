// Decoding whole pictures: the kernel's PNG and JPEG decoders beside libpng and
// libjpeg on the same bytes with the same settings, in one run. PNG plain and
// interlaced (RGB, RGBA, palette) and JPEG baseline and progressive, at a
// handset screen (240 × 320) and at 640 × 480 and 1024 × 768.
//
// "ratio" is the kernel's time over the library's (at most 1.1 meets the
// target for PNG, 1.05 for JPEG). For JPEG "ratio_4k" puts the kernel beside
// libjpeg fed through a 4,096-byte buffer that suspends whenever it runs dry,
// as the kernel's source does while a picture is still arriving; "ratio"
// beside libjpeg reading the whole file from memory. Both sides do the same
// work: libjpeg writes four bytes a pixel into a picture kept from one decode
// to the next, as the kernel writes its frame into tank memory that is
// neither fresh from the system nor cleared.
#include "tova/libcodec/tova_decoder.h"
#include "tova/libcodec/tova_decoder_ijgjpeg.h"
#include "tova/libcodec/tova_decoder_libpng.h"
#include "tova/libcodec/tests/libjpeg_support.h"
#include "tova/libtova/testing/tova_testing.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// A photograph-like picture: smooth shading, edges and a little noise, so
// that the filters and the entropy coders have real work.
uint8_t Sample(int32_t x, int32_t y, int32_t w, int32_t h, int32_t channel, uint32_t* seed)
{
    *seed = *seed * 1103515245u + 12345u;
    const int32_t noise = static_cast<int32_t>((*seed >> 16) & 15) - 8;
    int32_t v = 0;
    switch (channel) {
    case 0: v = x * 255 / w; break;
    case 1: v = y * 255 / h; break;
    case 2: v = ((x / 24 + y / 24) % 2) * 160 + ((x * y) >> 10) % 64; break;
    default: v = 255 - (x + y) * 255 / (w + h); break;
    }
    v += noise;
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

enum class PngKind { kRGB, kRGBA, kPalette };

void PngWrite(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
void PngFlush(png_structp) {}

Bytes MakePng(int32_t w, int32_t h, PngKind kind, bool interlaced)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Bytes{};
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    const int type = kind == PngKind::kRGB    ? PNG_COLOR_TYPE_RGB
                     : kind == PngKind::kRGBA ? PNG_COLOR_TYPE_RGB_ALPHA
                                              : PNG_COLOR_TYPE_PALETTE;
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, type,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    if (kind == PngKind::kPalette) {
        for (int32_t i = 0; i < 256; ++i)
            palette[i] = png_color{static_cast<png_byte>((i & 7) * 36), static_cast<png_byte>(((i >> 3) & 7) * 36),
                                   static_cast<png_byte>((i >> 6) * 85)};
        png_set_PLTE(png, info, palette, 256);
    }
    png_write_info(png, info);
    const int32_t channels = kind == PngKind::kRGB ? 3 : kind == PngKind::kRGBA ? 4 : 1;
    std::vector<uint8_t> image(static_cast<size_t>(w) * h * channels);
    uint32_t seed = 1;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = &image[(static_cast<size_t>(y) * w + x) * channels];
            if (kind == PngKind::kPalette) {
                p[0] = static_cast<uint8_t>((Sample(x, y, w, h, 0, &seed) >> 5) | ((Sample(x, y, w, h, 1, &seed) >> 5) << 3) |
                                            ((Sample(x, y, w, h, 2, &seed) >> 6) << 6));
            } else {
                for (int32_t c = 0; c < channels; ++c)
                    p[c] = Sample(x, y, w, h, c, &seed);
            }
        }
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y)
        rows[static_cast<size_t>(y)] = &image[static_cast<size_t>(y) * w * channels];
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes MakeJpeg(int32_t w, int32_t h, bool progressive)
{
    uint32_t seed = 1;
    return CompressJpeg(w, h, progressive, [w, h, &seed](int32_t y, JSAMPLE* row) {
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < 3; ++c)
                row[3 * x + c] = Sample(x, y, w, h, c, &seed);
    });
}

// ---- The kernel --------------------------------------------------------------------

struct Kernel {
    ScopedTovaTank tank;
    TWWWPixelMapModule pixmaps{};
    TWWWImageModule images{};
    TImageDecoderClass png{};
    TIJGJPEGDecoderClass jpeg{};
    Kernel()
    {
        WWWPixelMap_Initialize(&pixmaps);
        WWWImage_Initialize(&images, &pixmaps);
        LIBPNGDecoder_Initialize(&png);
        IJGJPEGDecoder_Initialize(&jpeg);
    }
    ~Kernel()
    {
        IJGJPEGDecoder_Finalize(&jpeg);
        LIBPNGDecoder_Finalize(&png);
        WWWImage_Finalize(&images);
    }
};

// The whole file is there from the first call, as for a cached picture; the
// calls go on until the decoder is done.
bool KernelDecode(Kernel& k, TImageDecoderClass* cls, const Bytes& data)
{
    const TWWWImage image = WWWImage_New(&k.images);
    const TImageDecoder decoder = ImageDecoder_New(cls);
    if (!image || !decoder)
        return false;
    const int32_t size = static_cast<int32_t>(data.size());
    int32_t code = 0;
    for (int32_t guard = 0; guard < size + 100; ++guard) {
        code = TImageDecoder_Progress(decoder, image, data.data(), size, size, -1, -1);
        if ((code & TOVA_POLL_DONE) || code == TOVA_POLL_WAIT)
            break;
    }
    TImageDecoder_Delete(decoder);
    const bool whole = (code & TOVA_POLL_DONE) && !(code & TOVA_POLL_ERROR) && TWWWImage_Frames(image) == 1;
    TWWWImage_Delete(image);
    return whole;
}

// ---- libpng ------------------------------------------------------------------------

struct PngPeer {
    std::vector<uint8_t> pixels;  // four bytes a pixel, as the kernel's frame
    int32_t rowBytes = 0;
    bool done = false;
};

void PeerHeader(png_structp png, png_infop info)
{
    auto* p = static_cast<PngPeer*>(png_get_progressive_ptr(png));
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &type, nullptr, nullptr, nullptr);
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(png);
    // The kernel's transformations: alpha inverted, or a filler byte.
    if ((type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_invert_alpha(png);
    else
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    p->rowBytes = static_cast<int32_t>(png_get_rowbytes(png, info));
    p->pixels.assign(static_cast<size_t>(p->rowBytes) * h, 0);
}

void PeerRow(png_structp png, png_bytep row, png_uint_32 y, int)
{
    auto* p = static_cast<PngPeer*>(png_get_progressive_ptr(png));
    if (row)
        png_progressive_combine_row(png, &p->pixels[static_cast<size_t>(y) * p->rowBytes], row);
}

void PeerEnd(png_structp png, png_infop) { static_cast<PngPeer*>(png_get_progressive_ptr(png))->done = true; }

// libpng's progressive reader with the whole file in one call, writing four
// bytes a pixel into a whole picture.
bool LibpngDecode(const Bytes& data)
{
    PngPeer peer;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_progressive_read_fn(png, &peer, PeerHeader, PeerRow, PeerEnd);
    png_process_data(png, info, const_cast<png_bytep>(data.data()), data.size());
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(peer.pixels.data());
    return peer.done;
}

// ---- libjpeg -----------------------------------------------------------------------

// A source that hands the file on 4,096 bytes at a time and suspends when
// the buffer runs dry; the driver refills it, keeping the bytes not yet used.
struct SuspendingSource {
    jpeg_source_mgr pub;
    const Bytes* data;
    size_t consumed;
    JOCTET buffer[4096];
};

void NoOp(j_decompress_ptr) {}
boolean Suspend(j_decompress_ptr) { return FALSE; }
void SkipBytes(j_decompress_ptr cinfo, long count)
{
    auto* s = reinterpret_cast<SuspendingSource*>(cinfo->src);
    while (count > 0) {
        if (s->pub.bytes_in_buffer == 0) {
            const size_t take = s->data->size() - s->consumed < sizeof s->buffer ? s->data->size() - s->consumed
                                                                                  : sizeof s->buffer;
            std::memcpy(s->buffer, s->data->data() + s->consumed, take);
            s->consumed += take;
            s->pub.next_input_byte = s->buffer;
            s->pub.bytes_in_buffer = take;
            if (take == 0)
                return;
        }
        const size_t step = static_cast<size_t>(count) < s->pub.bytes_in_buffer ? static_cast<size_t>(count)
                                                                                 : s->pub.bytes_in_buffer;
        s->pub.next_input_byte += step;
        s->pub.bytes_in_buffer -= step;
        count -= static_cast<long>(step);
    }
}

bool Refill(SuspendingSource* s)
{
    const size_t unused = s->pub.bytes_in_buffer;
    if (unused && s->pub.next_input_byte != s->buffer)
        std::memmove(s->buffer, s->pub.next_input_byte, unused);
    size_t take = s->data->size() - s->consumed;
    if (take > sizeof s->buffer - unused)
        take = sizeof s->buffer - unused;
    std::memcpy(s->buffer + unused, s->data->data() + s->consumed, take);
    s->consumed += take;
    s->pub.next_input_byte = s->buffer;
    s->pub.bytes_in_buffer = unused + take;
    return take > 0;
}

// libjpeg with the kernel's settings (fast integer transform, plain
// upsampling) into a whole picture of four bytes a pixel, blue, green, red and
// a filler: the kernel's frame words, but for the filler, which the kernel
// clears and libjpeg leaves set. The picture's memory is the caller's, kept
// between decodes.
bool LibjpegDecode(const Bytes& data, bool fed4k, std::vector<JSAMPLE>& pixels)
{
    SuspendingSource source{};
    jpeg_decompress_struct cinfo{};
    JumpErr err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JumpOut;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    if (fed4k) {
        source.pub = jpeg_source_mgr{source.buffer, 0, NoOp, Suspend, SkipBytes, jpeg_resync_to_restart, NoOp};
        source.data = &data;
        cinfo.src = &source.pub;
    } else {
        jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    }
    // Each step is tried again after a refill for as long as it suspends.
    const auto step = [&](auto&& call) {
        while (!call())
            if (!fed4k || !Refill(&source))
                return false;
        return true;
    };
    if (!step([&] { return jpeg_read_header(&cinfo, TRUE) != JPEG_SUSPENDED; }))
        return false;
    cinfo.out_color_space = JCS_EXT_BGRX;
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    if (!step([&] { return jpeg_start_decompress(&cinfo) != FALSE; }))
        return false;
    const size_t rowBytes = size_t{cinfo.output_width} * 4;
    if (pixels.size() < rowBytes * cinfo.output_height)
        pixels.resize(rowBytes * cinfo.output_height);
    // As many rows at a time as libjpeg makes at once, straight into the picture.
    JSAMPROW rows[4];
    const JDIMENSION batch = cinfo.rec_outbuf_height >= 1 && cinfo.rec_outbuf_height <= 4 ? cinfo.rec_outbuf_height : 1;
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION left = cinfo.output_height - cinfo.output_scanline;
        for (JDIMENSION i = 0; i < batch; ++i)
            rows[i] = &pixels[rowBytes * (cinfo.output_scanline + (i < left ? i : 0))];
        if (!step([&] { return jpeg_read_scanlines(&cinfo, rows, batch < left ? batch : left) > 0; }))
            return false;
    }
    if (!step([&] { return jpeg_finish_decompress(&cinfo) != FALSE; }))
        return false;
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels.data());
    return true;
}

// ---- The cases ---------------------------------------------------------------------

struct Case {
    std::string name;
    Bytes bytes;
    bool jpeg;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_Ratio(benchmark::State& state, const Case& c)
{
    Kernel kernel;
    if (!kernel.tank.Started()) {
        state.SkipWithError("no tank");
        return;
    }
    TImageDecoderClass* cls = c.jpeg ? &kernel.jpeg.fBase : &kernel.png;
    Clock::duration kernelTime{}, peerTime{}, peer4kTime{};
    std::vector<JSAMPLE> picture, picture4k;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool ok = KernelDecode(kernel, cls, c.bytes);
        const auto t1 = Clock::now();
        const bool peerOk = c.jpeg ? LibjpegDecode(c.bytes, false, picture) : LibpngDecode(c.bytes);
        const auto t2 = Clock::now();
        const bool peer4kOk = !c.jpeg || LibjpegDecode(c.bytes, true, picture4k);
        const auto t3 = Clock::now();
        if (!ok || !peerOk || !peer4kOk) {
            state.SkipWithError(!ok ? "the kernel did not decode the picture" : "the library did not decode it");
            return;
        }
        kernelTime += t1 - t0;
        peerTime += t2 - t1;
        peer4kTime += t3 - t2;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["kernel_ms"] = Seconds(kernelTime) * 1e3 / n;
    state.counters["library_ms"] = Seconds(peerTime) * 1e3 / n;
    state.counters["ratio"] = Seconds(kernelTime) / Seconds(peerTime);
    if (c.jpeg) {
        state.counters["library_4k_ms"] = Seconds(peer4kTime) * 1e3 / n;
        state.counters["ratio_4k"] = Seconds(kernelTime) / Seconds(peer4kTime);
    }
}

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = [] {
        std::vector<Case> out;
        const int32_t sizes[][2] = {{240, 320}, {640, 480}, {1024, 768}};
        for (const auto& s : sizes) {
            const std::string at = std::to_string(s[0]) + "x" + std::to_string(s[1]);
            const struct {
                const char* name;
                PngKind kind;
            } kinds[] = {{"RGB", PngKind::kRGB}, {"RGBA", PngKind::kRGBA}, {"palette", PngKind::kPalette}};
            for (const auto& k : kinds)
                for (bool interlaced : {false, true})
                    out.push_back(Case{std::string("PNG_") + (interlaced ? "interlaced_" : "plain_") + k.name + "/" + at,
                                       MakePng(s[0], s[1], k.kind, interlaced), false});
            for (bool progressive : {false, true})
                out.push_back(Case{std::string("JPEG_") + (progressive ? "progressive/" : "baseline/") + at,
                                   MakeJpeg(s[0], s[1], progressive), true});
        }
        return out;
    }();
    return cases;
}

const bool kRegistered = [] {
    for (const Case& c : Cases())
        benchmark::RegisterBenchmark(("BM_Ratio/" + c.name).c_str(), [&c](benchmark::State& state) { BM_Ratio(state, c); })
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
