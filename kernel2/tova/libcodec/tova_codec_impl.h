// What the codec module's files share inside it: allocation categories,
// checks that report and yield their outcome, locking and pixel access.
#pragma once

#include "tova/libcodec/tova_decoder.h"
#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

// A failed check is reported with its expression as the text and yields the
// outcome, so that the caller can refuse to go on.
#define TOVA2_CODEC_CHECK(expr) ::tova2::codec::Checked(static_cast<bool>(expr), #expr, __FILE__, __LINE__)

namespace tova2::codec {

// The pixel maps' category for the scope's length.
using FromScope = TovaMemoryFromScope;
inline constexpr uint32_t kFromPixelMap = TOVA_MEMFROM_TPIXELMAP;

inline bool Checked(bool ok, const char* text, const char* file, int line)
{
    if (!ok)
        tovaDebugAssertFailPeer(text, file, line, nullptr, nullptr);
    return ok;
}

inline uint32_t DataState(const TWWWPixelMap* map) { return map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK; }

// A relocatable block of the pixel-map category; nil for sizes beyond 32 bits.
// Zeroed: lines a decoder never reaches (cut or broken data) must not show
// what the memory held before.
inline tova_vhandle AllocPixelBlock(int64_t bytes)
{
    if (bytes < 0 || bytes > INT32_MAX)
        return tova_vhandle_nil;
    FromScope from(kFromPixelMap);
    return tova_std_vhandle_zeroalloc(static_cast<int32_t>(bytes));
}
inline tova_vhandle AsVHandle(uintptr_t word) { return tova_vhandle{static_cast<uint32_t>(word)}; }

inline constexpr int64_t AlignRow(int64_t bytes) { return (bytes + 3) & ~int64_t{3}; }

// The map's buffers locked for one procedure; a map without data gives nil.
class Locked {
public:
    explicit Locked(const TWWWPixelMap* map) : fMap(map)
    {
        if (DataState(map) != TOVA_WWWPIXMAP_FLAG_NODATA) {
            void* mask = nullptr;
            fPixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(map, &mask, nullptr));
            fMask = static_cast<uint8_t*>(mask);
        }
    }
    ~Locked()
    {
        if (fPixels)
            TWWWPixelMap_UnlockPixel(fMap);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    uint8_t* Pixels() const { return fPixels; }
    uint8_t* Mask() const { return fMask; }

private:
    const TWWWPixelMap* fMap;
    uint8_t* fPixels = nullptr;
    uint8_t* fMask = nullptr;
};

// Pixels of 1, 2 or 4 bytes read and written as words in the machine's order.
inline uint32_t LoadPixel(const uint8_t* at, int32_t bpp)
{
    if (bpp == 4)
        return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
               static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    if (bpp == 2)
        return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8;
    return at[0];
}
inline void StorePixel(uint8_t* at, int32_t bpp, uint32_t v)
{
    at[0] = static_cast<uint8_t>(v);
    if (bpp >= 2)
        at[1] = static_cast<uint8_t>(v >> 8);
    if (bpp == 4) {
        at[2] = static_cast<uint8_t>(v >> 16);
        at[3] = static_cast<uint8_t>(v >> 24);
    }
}

// A decoder object of type T under category `from`: zeroed, its first word
// the class record, returned locked through *out_object; nil when memory is short.
template <typename T>
tova_handle NewDecoderObject(uint32_t from, const TImageDecoderClass* in_class, T** out_object)
{
    tova_handle h;
    {
        FromScope scope(from);
        h = tova_std_handle_alloc(static_cast<int32_t>(sizeof(T)));
    }
    if (!h)
        return tova_handle_nil;
    *out_object = static_cast<T*>(tova_std_handle_lock(h));
    tova_mem_fill(*out_object, 0, static_cast<int32_t>(sizeof(T)));
    (*out_object)->fClass = in_class;
    return h;
}

// The class procedures of the decoders that neither clip nor keep frames.
inline int32_t NoClipRect(tova_handle, const TRect*) { return -1; }
inline void TidyImageFrame(tova_handle, tova_handle image, int32_t in_frame) { TWWWImage_TidyFrame(image, in_frame); }

inline int32_t BytesPerPixel(const TWWWPixelMap* map) { return WWWPixelMap_GetClass(map->fPixelMapType)->fBytesPerPixel; }

}  // namespace tova2::codec
