// Test support of the pixel-map tests: a tank with a pixel-map module, maps
// made from plain bytes, and readers of pixels by type.
#pragma once

#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libtova/testing/tova_testing.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A map record that is finalised when the test body leaves it.
struct OwnedMap {
    // Value-initialised, so fModule is null in a record no test has set up; the destructor relies
    // on that to skip TWWWPixelMap_Finalize.
    TWWWPixelMap m{};
    OwnedMap() = default;
    ~OwnedMap()
    {
        if (m.fModule)
            TWWWPixelMap_Finalize(&m);
    }
    // A copy would hold the same block handles, and both destructors would then finalise them.
    OwnedMap(const OwnedMap&) = delete;
    OwnedMap& operator=(const OwnedMap&) = delete;
    operator TWWWPixelMap*() { return &m; }
    TWWWPixelMap* operator->() { return &m; }
};

// What the host peer was last asked.
struct PeerCall {
    int calls = 0;
    // reserved starts at -1 rather than 0, so a peer call that passes 0 can be told from no call
    // at all.
    int32_t sourceType = 0, width = 0, height = 0, reserved = -1, targetType = 0;
    bool gotMask = false;
};
extern PeerCall gPeerCall;

// Types that store the high byte first. GetPixel and SetPixel both branch on this, so a reversed
// type left out here would be read and written in host byte order.
constexpr bool IsReversedType(int32_t type)
{
    return type == TOVA_WWWPIXMAP_RGB16_RE || type == TOVA_WWWPIXMAP_RGB16MASK_RE ||
           type == TOVA_WWWPIXMAP_ARGB16_RE;
}

class PixelMapTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        WWWPixelMap_Initialize(&fModule);
        // The record is a global shared by the tests of the program; without this reset, calls
        // would carry over from the test before.
        gPeerCall = PeerCall{};
    }

    int32_t Bpp(int32_t type) const { return WWWPixelMap_GetClass(&fModule, type)->fBytesPerPixel; }

    // An allocated, decoded map of `type` whose pixels are `values` (one per
    // pixel, row by row, in the type's own value: RE types big-endian), and
    // whose mask, when the type has one, is `mask` (opaque when empty).
    void Make(TWWWPixelMap* map, int32_t type, int32_t width, int32_t height, const std::vector<uint32_t>& values,
              const std::vector<uint8_t>& mask = {})
    {
        // Type and size go in before TWWWPixelMap_AllocPixels, which is handed nothing but the map
        // and so has to find them there.
        TWWWPixelMap_Initialize(map, &fModule);
        TWWWPixelMap_SetType(map, type);
        TWWWPixelMap_SetSize(map, width, height);
        // A failed ASSERT_TRUE leaves only this helper; the calling test body goes on unless it
        // checks for the failure itself.
        ASSERT_TRUE(TWWWPixelMap_AllocPixels(map));
        // An empty `values` gives zero pixels; otherwise it must hold width × height entries. In a
        // map 4 wide, pixel (1, 2) takes entry 2 × 4 + 1 = 9.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                SetPixel(map, x, y, values.empty() ? 0 : values[static_cast<size_t>(y * width + x)]);
        if (map->fMask) {
            void* maskBytes = nullptr;
            TWWWPixelMap_LockPixel(map, &maskBytes, nullptr);
            for (int32_t i = 0; i < width * height; ++i)
                static_cast<uint8_t*>(maskBytes)[i] = mask.empty() ? 0 : mask[static_cast<size_t>(i)];
            TWWWPixelMap_UnlockPixel(map);
        }
        // Marks the map as a finished decoder would leave it. A test that wants a half-loaded
        // picture lowers fValidRows afterwards.
        map->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED;
        map->fValidRows = height;
    }

    // An allocated, decoded map holding raw bytes (packed types, ARGB16_RE).
    void MakeRaw(TWWWPixelMap* map, int32_t type, int32_t width, int32_t height, const std::vector<uint8_t>& bytes)
    {
        TWWWPixelMap_Initialize(map, &fModule);
        TWWWPixelMap_SetType(map, type);
        TWWWPixelMap_SetSize(map, width, height);
        ASSERT_TRUE(TWWWPixelMap_AllocPixels(map));
        uint8_t* pixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(map, nullptr, nullptr));
        // Copied in one run from the start of the block, with no regard to rows: `bytes` must
        // include any row padding and must not be longer than the block.
        std::memcpy(pixels, bytes.data(), bytes.size());
        TWWWPixelMap_UnlockPixel(map);
        map->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED;
        map->fValidRows = height;
    }

    // A decoded palette map of `type` (CLUT8 to CLUT1) with a pattern of
    // indices, 256 palette entries of `paletteType` and, when asked, a mask.
    void MakePaletteMap(TWWWPixelMap* map, int32_t type, int32_t width, int32_t height, int32_t paletteType,
                        bool withMask)
    {
        const int32_t bits = type == TOVA_WWWPIXMAP_CLUT8 ? 8 : type == TOVA_WWWPIXMAP_CLUT4 ? 4
                           : type == TOVA_WWWPIXMAP_CLUT2 ? 2 : 1;
        // Sized by packed index rows, not by pixels, since below 8 bits several indices share a
        // byte.
        std::vector<uint8_t> packed(static_cast<size_t>(WWWPixelMap_IndexRowBytes(width, bits) * height));
        // Gives 11, 48, 85 and so on, wrapping at 256: byte 7 is 270 − 256 = 14. As 37 is odd, no
        // value repeats within 256 bytes.
        for (size_t i = 0; i < packed.size(); ++i)
            packed[i] = static_cast<uint8_t>(i * 37 + 11);
        MakeRaw(map, type, width, height, packed);
        TWWWPixelMap_SetPaletteType(map, paletteType);
        // 256 entries even for the narrower index types, so no index in the pattern can point past
        // the palette.
        const int32_t bytes = 256 * Bpp(paletteType);
        const tova_vhandle palette = tova_std_vhandle_alloc(bytes);
        ASSERT_TRUE(palette);
        uint8_t* entries = static_cast<uint8_t*>(tova_std_vhandle_lock(palette));
        for (int32_t i = 0; i < bytes; ++i)
            entries[i] = static_cast<uint8_t>(i * 7 + 3);
        tova_std_vhandle_unlock(palette);
        // The record keeps only the id, so the block is reached through the map from here on.
        map->fPalette = palette.fId;
        if (withMask) {
            const tova_vhandle mask = tova_std_vhandle_alloc(width * height);
            ASSERT_TRUE(mask);
            uint8_t* m = static_cast<uint8_t*>(tova_std_vhandle_lock(mask));
            // One byte per pixel: 255, 1, 2, 255, 4, 5 and so on, which mixes full and partial
            // values.
            for (int32_t i = 0; i < width * height; ++i)
                m[i] = static_cast<uint8_t>(i % 3 == 0 ? 255 : i);
            tova_std_vhandle_unlock(mask);
            map->fMask = mask.fId;
        }
    }

    // Returns the pixel in the type's own value, the inverse of SetPixel. The map is locked and
    // unlocked within the call, so the caller needs no lock.
    static uint32_t GetPixel(const TWWWPixelMap* map, int32_t x, int32_t y)
    {
        const uint8_t* pixels = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(map, nullptr, nullptr));
        const int32_t bpp = TWWWPixelMap_Class(map)->fBytesPerPixel;
        const uint8_t* at = pixels + y * map->fRowBytes + x * bpp;
        uint32_t v = 0;
        // Bytes 0x12, 0x34 read as 0x1234 on any host. The other types are copied in host order
        // into a zeroed word, so on a little-endian host the unused high bytes stay 0.
        if (IsReversedType(map->fPixelMapType))
            v = static_cast<uint32_t>(at[0] << 8 | at[1]);
        else
            std::memcpy(&v, at, static_cast<size_t>(bpp));
        TWWWPixelMap_UnlockPixel(map);
        return v;
    }

    static void SetPixel(TWWWPixelMap* map, int32_t x, int32_t y, uint32_t v)
    {
        uint8_t* pixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(map, nullptr, nullptr));
        const int32_t bpp = TWWWPixelMap_Class(map)->fBytesPerPixel;
        uint8_t* at = pixels + y * map->fRowBytes + x * bpp;
        if (IsReversedType(map->fPixelMapType)) {
            at[0] = static_cast<uint8_t>(v >> 8);
            at[1] = static_cast<uint8_t>(v);
        } else {
            // memcpy needs no alignment of `at`, which a 3-byte pixel would not give.
            std::memcpy(at, &v, static_cast<size_t>(bpp));
        }
        TWWWPixelMap_UnlockPixel(map);
    }

    static std::vector<uint32_t> Pixels(const TWWWPixelMap* map)
    {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < map->fHeight; ++y)
            for (int32_t x = 0; x < map->fWidth; ++x)
                out.push_back(GetPixel(map, x, y));
        return out;
    }

    // The mask bytes as stored, or an empty vector when the map has no mask. Rows are
    // fMaskRowBytes apart, so pixel (x, y) is at y × fMaskRowBytes + x: index 41 for (1, 1) in
    // rows of 40 bytes.
    static std::vector<uint8_t> Mask(const TWWWPixelMap* map)
    {
        void* mask = nullptr;
        TWWWPixelMap_LockPixel(map, &mask, nullptr);
        std::vector<uint8_t> out;
        if (mask)
            out.assign(static_cast<uint8_t*>(mask),
                       static_cast<uint8_t*>(mask) + map->fMaskRowBytes * map->fHeight);
        TWWWPixelMap_UnlockPixel(map);
        return out;
    }

    // The whole record and every byte of its blocks, to tell "unchanged".
    struct Snapshot {
        TWWWPixelMap record;
        std::vector<uint8_t> pixels, mask;
        int32_t pixelBlockSize;
        // The record is compared byte by byte, handles included, so a map whose pixels moved to a
        // block with another id counts as changed even when the contents are equal.
        bool operator==(const Snapshot& o) const
        {
            return std::memcmp(&record, &o.record, sizeof record) == 0 && pixels == o.pixels && mask == o.mask &&
                   pixelBlockSize == o.pixelBlockSize;
        }
    };
    static Snapshot Take(const TWWWPixelMap* map)
    {
        Snapshot s{*map, {}, {}, 0};
        // Only a map in the ALLOCATED state has its blocks read. In other states the vectors stay
        // empty and the size 0, and the comparison rests on the record alone.
        if ((map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK) == TOVA_WWWPIXMAP_FLAG_ALLOCATED) {
            const tova_vhandle pixels{static_cast<uint32_t>(map->fPixels)};
            s.pixelBlockSize = tova_std_vhandle_size(pixels);
            const uint8_t* p = static_cast<const uint8_t*>(tova_std_vhandle_lock(pixels));
            s.pixels.assign(p, p + s.pixelBlockSize);
            tova_std_vhandle_unlock(pixels);
            s.mask = Mask(map);
        }
        return s;
    }

    TWWWPixelMapModule fModule{};
};
