// Pixel maps of the second-line kernel: a rectangle of pixels of one type,
// with an optional one-byte-per-pixel mask and palette, and the line counts
// that progressive decoding keeps.
//
// Owned buffers are relocatable vhandles: every access goes between
// TWWWPixelMap_LockPixel and TWWWPixelMap_UnlockPixel, because any allocation
// may move an unlocked block.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

// The common part of a and b; width and height 0 when they do not meet.
inline TRect TRect_Intersection(const TRect& a, const TRect& b)
{
    TRect out;
    (void)TRect_IntersectRect(&a, &b, &out);
    return out;
}

// ---- Pixel types -------------------------------------------------------------------
// Multi-byte pixels are words in the machine's order unless the name ends in
// _RE (high byte first). The reserved numbers 3, 12, 15, 17, 18, 19 have no layout.
enum : int32_t {
    TOVA_WWWPIXMAP_TYPE_UNKNOWN = 0,
    TOVA_WWWPIXMAP_RGB32 = 1,         // 0x00RRGGBB, opaque
    TOVA_WWWPIXMAP_ARGB32 = 2,        // 0xTTRRGGBB, TT 0xFF transparent
    TOVA_WWWPIXMAP_RGB16 = 4,         // 5-6-5, opaque
    TOVA_WWWPIXMAP_RGB16_RE = 5,      // 5-6-5 high byte first, opaque
    TOVA_WWWPIXMAP_ARGB16 = 6,        // bit 15 transparent, 5-5-5
    TOVA_WWWPIXMAP_ARGB16_RE = 7,     // ARGB16 high byte first; a conversion source only
    TOVA_WWWPIXMAP_RGB16MASK = 8,     // RGB16 plus mask
    TOVA_WWWPIXMAP_RGB16MASK_RE = 9,  // RGB16_RE plus mask
    TOVA_WWWPIXMAP_RGAB16 = 10,       // red 15-11, green 10-6, bit 5 opaque, blue 4-0
    TOVA_WWWPIXMAP_RGB12 = 11,        // 4-4-4 in bits 11-0, opaque
    TOVA_WWWPIXMAP_RGB12MASK = 13,    // RGB12 plus mask
    TOVA_WWWPIXMAP_RGB8 = 14,         // 3-3-2, opaque
    TOVA_WWWPIXMAP_RGB8MASK = 16,     // RGB8 plus mask
    TOVA_WWWPIXMAP_CLUTINDEX = 20,    // device colour index, 8 transparent
    TOVA_WWWPIXMAP_INDEX8 = 21,       // palette indices
    TOVA_WWWPIXMAP_INDEX4 = 22,       // high nibble first
    TOVA_WWWPIXMAP_INDEX2 = 23,       // bits 7-6 first
    TOVA_WWWPIXMAP_INDEX1 = 24,       // bit 7 first
    TOVA_WWWPIXMAP_SPECIAL32 = 25,    // host formats: their bits are the host's
    TOVA_WWWPIXMAP_SPECIAL32MASK = 26,
    TOVA_WWWPIXMAP_SPECIAL16 = 27,
    TOVA_WWWPIXMAP_SPECIAL16MASK = 28,
    TOVA_WWWPIXMAP_SPECIAL8 = 29,
    TOVA_WWWPIXMAP_SPECIAL8MASK = 30,
    TOVA_WWWPIXMAP_TYPES = 31,
};

// Types that get a mask buffer, and types whose setter marks the map opaque.
constexpr bool WWWPixelMap_IsMaskType(int32_t type)
{
    return type == 3 || type == 8 || type == 9 || type == 13 || type == 16 || type == 19 || type == 26 ||
           type == 28 || type == 30;
}
constexpr bool WWWPixelMap_IsOpaqueType(int32_t type)
{
    return type == 1 || type == 4 || type == 5 || type == 11 || type == 14 || type == 25 || type == 27 ||
           type == 29;
}

// ---- Flags -------------------------------------------------------------------------
enum : uint32_t {
    TOVA_WWWPIXMAP_FLAG_DATAMASK = 3,
    TOVA_WWWPIXMAP_FLAG_NODATA = 0,
    TOVA_WWWPIXMAP_FLAG_ALLOCATED = 1,  // buffers are vhandles the map owns
    TOVA_WWWPIXMAP_FLAG_STATIC = 2,     // caller addresses, never freed
    TOVA_WWWPIXMAP_FLAG_DECODED = 4,
    TOVA_WWWPIXMAP_FLAG_OPTIMIZED = 8,
    TOVA_WWWPIXMAP_FLAG_ALLOPAQUE = 16,
    TOVA_WWWPIXMAP_FLAG_TRANSPARENT = 64,
};

// The caller's options record; only its first word is read.
struct TWWWPixelMapOptions {
    int32_t fSmoothResize;
};

struct TWWWPixelMap;

using TWWWPixelMapClearRectProc = void (*)(TWWWPixelMap* self, const TRect* rect);
using TWWWPixelMapFillRectProc = void (*)(TWWWPixelMap* self, const TRect* rect, uint32_t value);
using TWWWPixelMapResizeProc = tova_bool (*)(const TWWWPixelMap* self, int32_t in_width, int32_t in_height,
                                             const TRect* in_dest_r, TWWWPixelMap* out_pixmap);
using TWWWPixelMapBitBltProc = void (*)(const TWWWPixelMap* self, int32_t in_src_x, int32_t in_src_y,
                                        TWWWPixelMap* out_pixmap, const TRect* in_dest_r);
using TWWWPixelMapConvertProc = tova_bool (*)(TWWWPixelMap* self, int32_t in_to_type);
using TWWWPixelMapStretchBltProc = void (*)(const TWWWPixelMap* self, TWWWPixelMap* out_pixmap,
                                            const TRect* in_dest_r, const TRect* in_clip_r);
using TWWWPixelMapCopyAreaProc = void (*)(TWWWPixelMap* self, const TRect* in_src_r, int32_t in_dx,
                                          int32_t in_dy);

// One constant record per pixel type; any procedure may be nil.
struct TWWWPixelMapClass {
    int32_t fPixelMapType;
    int32_t fBytesPerPixel;
    TWWWPixelMapClearRectProc fClearRectProc;
    TWWWPixelMapFillRectProc fFillRectProc;
    TWWWPixelMapResizeProc fResizeProc;
    TWWWPixelMapBitBltProc fBitBltProc;
    TWWWPixelMapConvertProc fConvertProc;  // converts a map of another type into this one
    TWWWPixelMapStretchBltProc fStretchBltProc;
    TWWWPixelMapCopyAreaProc fCopyAreaProc;
};

// Held by value in images and decoders; copying the record moves the
// ownership of its buffers. The buffer words hold a vhandle id (allocated) or
// an address (static). The two pointers never leave the kernel's memory, so
// they stay native pointers.
struct TWWWPixelMap {
    TWWWPixelMapOptions* fOptions;
    const TWWWPixelMapClass* fPixelMapClass;
    int32_t fPixelMapType;
    int32_t fPaletteType;
    uint32_t fPixelMapFlag;
    int32_t fWidth;
    int32_t fHeight;
    int32_t fRowBytes;
    int32_t fMaskRowBytes;
    int32_t fDecodedLines;
    int32_t fUpdateTop;
    int32_t fUpdateLines;
    int32_t fDelay;
    uintptr_t fPixels;
    uintptr_t fMask;
    uintptr_t fPalette;
};

// The class record of a type: the ARGB32 record for types without their own.
const TWWWPixelMapClass* WWWPixelMap_GetClass(int32_t type);

void WWWPixelMap_Initialize(TWWWPixelMapOptions* options);
void WWWPixelMap_Finalize(TWWWPixelMapOptions* options);

TWWWPixelMap* TWWWPixelMap_Initialize(TWWWPixelMap* self, TWWWPixelMapOptions* options);
void TWWWPixelMap_Finalize(TWWWPixelMap* self);
void TWWWPixelMap_FreePixels(TWWWPixelMap* self);
void TWWWPixelMap_SetType(TWWWPixelMap* self, int32_t type);
void TWWWPixelMap_SetPaletteType(TWWWPixelMap* self, int32_t type);
void TWWWPixelMap_ChangeType(TWWWPixelMap* self, int32_t type);
void TWWWPixelMap_SetSize(TWWWPixelMap* self, int32_t width, int32_t height);
[[nodiscard]] tova_bool TWWWPixelMap_AllocPixels(TWWWPixelMap* self);
void TWWWPixelMap_SetStaticPixels(TWWWPixelMap* self, void* pixels, void* mask, void* palette);
tova_bool TWWWPixelMap_IsAllOpaque(const TWWWPixelMap* self);

// Either out argument may be nil. A map without data reports and gives nil.
void* TWWWPixelMap_LockPixel(const TWWWPixelMap* self, void** out_mask, void** out_palette);
void TWWWPixelMap_UnlockPixel(const TWWWPixelMap* self);

void TWWWPixelMap_ClearRect(TWWWPixelMap* self, const TRect* rect);
void TWWWPixelMap_FillRect(TWWWPixelMap* self, const TRect* rect, uint32_t value);
void TWWWPixelMap_CopyToSameType(const TWWWPixelMap* self, TWWWPixelMap* out_pixmap);
void TWWWPixelMap_CopyPartialToSameType(const TWWWPixelMap* self, int32_t in_src_x, int32_t in_src_y,
                                        TWWWPixelMap* out_pixmap);
[[nodiscard]] tova_bool TWWWPixelMap_Resize(const TWWWPixelMap* self, int32_t in_width, int32_t in_height,
                                            TWWWPixelMap* out_pixmap);
[[nodiscard]] tova_bool TWWWPixelMap_ResizePartial(const TWWWPixelMap* self, int32_t in_width, int32_t in_height,
                                                   const TRect* in_dest_r, TWWWPixelMap* out_pixmap);
void TWWWPixelMap_BitBltToSameType(const TWWWPixelMap* self, int32_t in_src_x, int32_t in_src_y,
                                   TWWWPixelMap* out_pixmap, const TRect* in_dest_r);
void TWWWPixelMap_StretchBltToSameType(const TWWWPixelMap* self, TWWWPixelMap* out_pixmap, const TRect* in_dest_r,
                                       const TRect* in_clip_r);
void TWWWPixelMap_CopyArea(TWWWPixelMap* self, const TRect* rect, int32_t dx, int32_t dy);
[[nodiscard]] tova_bool TWWWPixelMap_Optimize(TWWWPixelMap* self, int32_t in_native_type);
[[nodiscard]] tova_bool TWWWPixelMap_InitializePixelMap(TWWWPixelMap* out_pixmap, int32_t in_native_type,
                                                        int32_t in_width, int32_t in_height,
                                                        const TWWWPixelMap* in_src);
[[nodiscard]] tova_bool TWWWPixelMap_InitializePartialPixelMap(TWWWPixelMap* out_pixmap, int32_t in_native_type,
                                                               int32_t in_width, int32_t in_height,
                                                               const TRect* in_rect, const TWWWPixelMap* in_src);

}  // namespace tova2
