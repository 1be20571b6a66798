// Fuzz target of off-screen drawing: both back ends, any logical size and any
// rectangles, thicknesses, clips and pixel-map positions the input gives.
//
// Input: a byte of options (bit 0 the 16-bit back end), pixel width and height
// (1-32 each), then operations of one byte and four 32-bit values each (little
// endian): fill in either edge mode, frame, border, clip, a new logical size,
// a pixel map drawn from any source rectangle, a row access over any
// rectangle, a drawing through the class's procedure into the page. The first logical size is the first operation's values.
// Drawing must stay inside the buffer (the sanitizers and the tank's own
// checks watch), every address a row access lends must lie in the buffer, the
// map a drawing through is given must lie in the page, and the tank must be
// left as it was; else the target aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_peers.h"
#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/liboffsc/tova_offscreen.h"

namespace {

alignas(16) uint8_t gArea[1024 * 1024];

[[noreturn]] void Fail(const char* why)
{
    fprintf(stderr, "%s\n", why);
    abort();
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More(size_t n) const { return size - at >= n; }
    uint8_t Byte() { return data[at++]; }
    int32_t Word()
    {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v |= uint32_t(data[at++]) << (8 * k);
        return int32_t(v);
    }
};

// An address lent by a row access must point at a whole pixel of the buffer.
void CheckAddress(const TOffScreenAccess& a, int32_t pw, int32_t ph, const void* p)
{
    if (!p)
        return;
    const auto* base = a.fPageAddress;
    const auto* q = static_cast<const uint8_t*>(p);
    if (q < base || q + a.fBytesPerPixel > base + size_t(pw) * size_t(ph) * size_t(a.fBytesPerPixel))
        Fail("a row access lent an address outside the buffer");
}

void Access(TOffScreen* o, const TRect& r, int32_t pw, int32_t ph, int32_t x, int32_t y)
{
    TOffScreenAccess a;
    TOffScreen_BeginRectAccess(o, &r, &a);
    CheckAddress(a, pw, ph, TOffScreenAccess_PixelAddress(&a, x, y));
    for (int32_t rows = 0; rows < 64; ++rows) {
        void* p = TOffScreenAccess_NextRow(&a);
        if (!p)
            break;
        CheckAddress(a, pw, ph, p);
    }
    TOffScreen_EndRectAccess(o, &a);
    TOffScreen_BeginRectAccess(o, &r, &a);
    int32_t rows = 0, pixels = 0;
    CheckAddress(a, pw, ph, TOffScreenAccess_NextRun(&a, &rows, &pixels));
    TOffScreen_EndRectAccess(o, &a);
}

// The bytes of the page the off-screen was made with.
int32_t gPageBytes = 0;

// Writes every pixel of the map it is given, row by row as the map says.
void DrawThrough(intptr_t, TWWWPixelMap* map, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                 intptr_t, intptr_t, intptr_t, intptr_t, const TRect*)
{
    const int32_t bpp = map->fPixelMapType == TOVA_WWWPIXMAP_RGB16 ? 2 : 4;
    if (map->fHeight > 0 &&
        int64_t{map->fRowBytes} * (map->fHeight - 1) + int64_t{map->fWidth} * bpp > gPageBytes)
        Fail("the map drawn through reaches past the page");
    auto* base = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(map, nullptr, nullptr));
    for (int32_t y = 0; y < map->fHeight; ++y)
        std::memset(base + size_t(y) * size_t(map->fRowBytes), 0x5A, size_t(map->fWidth) * size_t(bpp));
    TWWWPixelMap_UnlockPixel(map);
}

}  // namespace

// Nothing here waits on the clock.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }
// Pixel maps drawn here are never optimised for a display.
extern "C" int32_t tovaPixelMapOptimizePeer(int32_t, int32_t, int32_t, void*, uint8_t*, int32_t, int32_t) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    static const bool started = tova_std_memory_initialize(gArea, sizeof gArea);
    if (!in.More(3 + 17) || !started)
        return 0;
    const uint8_t options = in.Byte();
    const int32_t pw = 1 + in.Byte() % 32, ph = 1 + in.Byte() % 32;
    const bool sixteen = options & 1;
    const TTankUsage before = FuzzTankUsage();
    {
        TWWWPixelMapModule module{};
        WWWPixelMap_Initialize(&module);
        TOffScreenClass cls;
        if (!TOffScreenClass_Initialize(&cls, reinterpret_cast<intptr_t>(DrawThrough),
                                        sixteen ? TOVA_WWWPIXMAP_RGB16 : TOVA_WWWPIXMAP_ARGB32))
            Fail("no class");
        in.Byte();
        const int32_t lw = in.Word(), lh = in.Word();
        in.Word();
        in.Word();
        TOffScreen* o = cls.fCreateProc(&cls, lw, lh, pw, ph);
        if (!o)
            Fail("no off-screen");
        gPageBytes = pw * ph * (sixteen ? 2 : 4);
        // A 3 x 3 source map of the back end's own kind, with a mask byte for
        // each pixel; rows as long as the map's row bytes say.
        TWWWPixelMap map;
        std::memset(&map, 0, sizeof map);
        TWWWPixelMap_Initialize(&map, &module);
        TWWWPixelMap_SetType(&map, sixteen ? TOVA_WWWPIXMAP_RGB16MASK : TOVA_WWWPIXMAP_ARGB32);
        TWWWPixelMap_SetSize(&map, 3, 3);
        alignas(4) uint8_t pixels[3 * 64];
        uint8_t mask[3 * 64];
        if (map.fRowBytes <= 0 || map.fRowBytes > 64 || map.fMaskRowBytes > 64)
            Fail("row bytes of a 3 x 3 map");
        for (size_t k = 0; k < sizeof pixels; ++k) {
            pixels[k] = uint8_t(k * 37 + 11);
            mask[k] = k % 2 ? 255 : 0;
        }
        TWWWPixelMap_SetStaticPixels(&map, pixels, sixteen ? mask : nullptr, nullptr);
        for (int32_t ops = 0; ops < 64 && in.More(17); ++ops) {
            const uint8_t op = in.Byte();
            const TRect r = {in.Word(), in.Word(), in.Word(), in.Word()};
            const uint32_t color = 0x00112233u ^ (uint32_t(op) << 24 & 0x7F000000u);
            switch (op % 9) {
            case 0: cls.fFillProc(o, &r, color, TOVA_OFFSCREEN_REDUCE_EDGE); break;
            case 1: cls.fFillProc(o, &r, color, TOVA_OFFSCREEN_STRETCH_EDGE); break;
            case 2: cls.fFrameProc(o, &r, color, r.fX ^ r.fHeight); break;
            case 3: {
                const TRect inner = {r.fX / 2 + r.fY / 2, r.fY / 2, r.fWidth / 3, r.fHeight / 3};
                const uint32_t colors[4] = {color, color ^ 0x10, color ^ 0x20, color ^ 0x30};
                cls.fBorderProc(o, &r, &inner, colors);
                break;
            }
            case 4: cls.fSetLogicalClipProc(o, &r); break;
            case 5: cls.fSetLogicalSizeProc(o, r.fX, r.fY); break;
            case 6: {
                // Mostly a corner of the map; now and then anywhere at all.
                const TRect source = op & 8 ? TRect{r.fWidth ^ r.fX, r.fHeight ^ r.fY, r.fWidth, r.fHeight}
                                            : TRect{r.fWidth % 5, r.fHeight % 5, r.fWidth, r.fHeight};
                cls.fBlitProc(o, r.fX, r.fY, &map, &source);
                break;
            }
            case 7: Access(o, r, pw, ph, r.fX, r.fY); break;
            default: cls.fDrawThroughProc(o, &module, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); break;
            }
        }
        TWWWPixelMap_Finalize(&map);
        cls.fDisposeProc(o);
        TOffScreenClass_Finalize(&cls);
        WWWPixelMap_Finalize(&module);
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
