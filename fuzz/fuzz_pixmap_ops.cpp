// Fuzz target of the pixel-map operations with the sizes and rectangles a page
// can ask for: scaling to any virtual size, cut-outs, copies, stretching into
// clipped rectangles, moving areas, filling and converting.
//
// Input: six header bytes, then operations of one byte and four 32-bit values
// each (little endian; with bit 7 of the operation byte each value is cut to
// -16..80, sizes near the maps). Header: source type, source width and height
// (1-64), valid rows, out type and size (bits 0-2: width 1-8 times 4, bits
// 3-5: height, bit 6: the source's mask left out, bit 7: smoothing on). The
// source and the out map hold caller memory of exactly their size, so a read
// or write past either is caught by the address sanitizer; maps the
// operations make are freed, and the tank must be left as it was. A refused
// precondition is reported by design and is no finding.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_peers.h"
#include "tova/libcodec/tova_wwwpixmap.h"

namespace {

alignas(16) uint8_t gArea[16 * 1024 * 1024];
TWWWPixelMapModule gModule;

// Every id a map may have, the ones without a routine record included.
int32_t TypeOf(uint8_t b) { return 1 + b % (TOVA_WWWPIXMAP_TYPES - 1); }

// The types drawn into: the ones with a routine record. The others exist only
// as conversion sources, their rows packed narrower than the record that
// sizes their maps.
int32_t DrawnTypeOf(uint8_t b)
{
    static constexpr int32_t kTypes[] = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 16, 20, 21, 25, 26, 27, 28, 29, 30};
    return kTypes[b % (sizeof kTypes / sizeof kTypes[0])];
}

// A map over caller memory of exactly its buffers' size.
struct CallerMap {
    TWWWPixelMap fMap{};
    std::unique_ptr<uint8_t[]> fPixels, fMask, fPalette;

    void Make(int32_t type, int32_t w, int32_t h, bool mask, uint8_t seed)
    {
        TWWWPixelMap_Initialize(&fMap, &gModule);
        TWWWPixelMap_SetType(&fMap, type);
        TWWWPixelMap_SetSize(&fMap, w, h);
        const size_t bytes = size_t(TWWWPixelMap_DataRowBytes(&fMap)) * size_t(h);
        fPixels.reset(new uint8_t[bytes]);
        for (size_t i = 0; i < bytes; ++i)
            fPixels[i] = uint8_t(seed + i * 37);
        if (mask && WWWPixelMap_IsMaskedType(type)) {
            const size_t maskBytes = size_t(fMap.fMaskRowBytes) * size_t(h);
            fMask.reset(new uint8_t[maskBytes]);
            for (size_t i = 0; i < maskBytes; ++i)
                fMask[i] = (i & 3) == 0 ? 255 : uint8_t(i);
        }
        if (type >= TOVA_WWWPIXMAP_CLUT8 && type <= TOVA_WWWPIXMAP_CLUT1) {
            // One entry per index value, in the palette's own type.
            TWWWPixelMap_SetPaletteType(&fMap, TOVA_WWWPIXMAP_RGB16);
            fPalette.reset(new uint8_t[256 * 2]);
            std::memset(fPalette.get(), 0x5A, 256 * 2);
        }
        TWWWPixelMap_SetStaticPixels(&fMap, fPixels.get(), fMask.get(), fPalette.get());
    }
};

int32_t Value(const uint8_t* p, bool small)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    if (small)
        v = int32_t(uint32_t(v) % 97) - 16;
    return v;
}

// A map an operation made: freed whatever it holds.
struct MadeMap {
    TWWWPixelMap fMap{};
    MadeMap() { TWWWPixelMap_Initialize(&fMap, &gModule); }
    ~MadeMap() { TWWWPixelMap_Finalize(&fMap); }
    void Touch() const
    {
        if ((fMap.fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK) == TOVA_WWWPIXMAP_FLAG_NODATA)
            return;
        const uint8_t* p = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(&fMap, nullptr, nullptr));
        const int32_t rowBytes = TWWWPixelMap_DataRowBytes(&fMap);
        if (p && fMap.fHeight > 0 && rowBytes > 0) {
            volatile uint8_t sum = p[0];
            sum = sum + p[size_t(rowBytes) * size_t(fMap.fHeight) - 1];
        }
        if (p)
            TWWWPixelMap_UnlockPixel(&fMap);
    }
};

// A size with no pixels on one side and a huge other side costs a pass over
// the huge side and nothing else: no page draws such a box (it has no
// visible part), so it only slows the search down.
bool Degenerate(int32_t x, int32_t y)
{
    return (x <= 0 && y > 65536) || (y <= 0 && x > 65536);
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }
extern "C" int32_t tovaPixelMapOptimizePeer(int32_t, int32_t, int32_t, void*, uint8_t*, int32_t, int32_t) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        if (!tova_std_memory_initialize(gArea, sizeof gArea))
            return false;
        WWWPixelMap_Initialize(&gModule);
        FuzzSetAssertFilter([](const char*) { return true; });
        return true;
    }();
    if (!started || size < 6 || size > 6 + 17 * 64)
        return 0;
    const TTankUsage before = FuzzTankUsage();
    gModule.fSmoothResize = data[5] & 0x80 ? 1 : 0;
    const int32_t type = TypeOf(data[0]);
    const int32_t w = 1 + data[1] % 64, h = 1 + data[2] % 64;
    {
        CallerMap src, out;
        src.Make(type, w, h, !(data[5] & 0x40), data[1]);
        src.fMap.fValidRows = data[3] % (h + 1);
        out.Make(DrawnTypeOf(data[4]), 4 * (1 + (data[5] & 7)), 4 * (1 + ((data[5] >> 3) & 7)), true, data[2]);
        for (size_t at = 6; at + 17 <= size; at += 17) {
            const uint8_t op = data[at];
            const bool small = op & 0x80;
            const int32_t a = Value(data + at + 1, small), b = Value(data + at + 5, small);
            const int32_t c = Value(data + at + 9, small), d = Value(data + at + 13, small);
            const TRect r1{a, b, c, d};
            // Wrapping sums: the rectangles may lie anywhere.
            const TRect r2{int32_t(uint32_t(a) + uint32_t(c / 4)), int32_t(uint32_t(b) + uint32_t(d / 4)), c / 2, d / 2};
            switch (op % 12) {
            case 0: TWWWPixelMap_ClearRect(&src.fMap, &r1); break;
            case 1: TWWWPixelMap_FillRect(&out.fMap, &r1, uint32_t(a ^ d)); break;
            case 2: TWWWPixelMap_BitBltToSameType(&src.fMap, a, b, &out.fMap, &r2); break;
            case 3: TWWWPixelMap_StretchBltToSameType(&src.fMap, &out.fMap, &r1, &r2); break;
            case 4: TWWWPixelMap_CopyArea(&src.fMap, &r1, c, d); break;
            case 5: {
                MadeMap made;
                TWWWPixelMap_SetType(&made.fMap, type);
                if (!Degenerate(a, b) && TWWWPixelMap_Resize(&src.fMap, a, b, &made.fMap))
                    made.Touch();
                break;
            }
            case 6: {
                MadeMap made;
                TWWWPixelMap_SetType(&made.fMap, type);
                const TRect part{c & 63, d & 63, (a & 63) + 1, (b & 63) + 1};
                if (TWWWPixelMap_ResizePartial(&src.fMap, part.fX + part.fWidth + (c >> 8 & 31),
                                               part.fY + part.fHeight + (d >> 8 & 31), &part, &made.fMap))
                    made.Touch();
                break;
            }
            case 7: {
                MadeMap made;
                if (!Degenerate(c, d) && !Degenerate(r2.fWidth, r2.fHeight) &&
                    TWWWPixelMap_InitializePartialPixelMap(&made.fMap, TypeOf(uint8_t(a)), c, d, &r2, &src.fMap))
                    made.Touch();
                break;
            }
            case 8: {
                MadeMap made;
                if (!Degenerate(b, c) && TWWWPixelMap_InitializePixelMap(&made.fMap, TypeOf(uint8_t(a)), b, c, &src.fMap))
                    made.Touch();
                break;
            }
            case 9: TWWWPixelMap_CopyPartialToSameType(&src.fMap, a, b, &out.fMap); break;
            case 10: TWWWPixelMap_Copy(&src.fMap, &out.fMap); break;
            default: {
                // A map of the source's own making converted in place, or
                // the caller's memory itself (a record copy, which owns nothing).
                MadeMap made;
                if (c & 1)
                    made.fMap = src.fMap;
                else if (!TWWWPixelMap_InitializePixelMap(&made.fMap, type, w, h, &src.fMap))
                    break;
                if (TWWWPixelMap_Optimize(&made.fMap, TypeOf(uint8_t(b))))
                    made.Touch();
                break;
            }
            }
        }
        TWWWPixelMap_Finalize(&src.fMap);
        TWWWPixelMap_Finalize(&out.fMap);
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
