// Pixel map: the kernel's raster, its pixel types and their routine records.
//
// Every decoded frame, scaled or cut-out copy, skin bitmap and off-screen
// buffer is a TWWWPixelMap. A map's blocks are relocatable memory-tank blocks
// (or caller memory): every access is bracketed by TWWWPixelMap_LockPixel and
// TWWWPixelMap_UnlockPixel, and no routine keeps an address past its return,
// because the tank may move an unlocked block at any allocating call.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"

#include <cstdint>

// ---- Pixel types ---------------------------------------------------------------------
// Multi-byte pixels are little-endian words unless the name ends in _RE
// (stored high byte first). In 32-bit words the top byte 0xFF is transparent.
enum : int32_t {
    TOVA_WWWPIXMAP_TYPE_UNKNOWN = 0,
    TOVA_WWWPIXMAP_RGB32 = 1,          // 0x??RRGGBB, top byte carried along
    TOVA_WWWPIXMAP_ARGB32 = 2,         // 0xTTRRGGBB, TT = 0xFF transparent
    TOVA_WWWPIXMAP_RGB32MASK = 3,      // as ARGB32, transparency in the mask
    TOVA_WWWPIXMAP_RGB16 = 4,          // RGB565
    TOVA_WWWPIXMAP_RGB16_RE = 5,       // RGB565 high byte first
    TOVA_WWWPIXMAP_ARGB16 = 6,         // bit 15 transparent, RGB555
    TOVA_WWWPIXMAP_ARGB16_RE = 7,      // ARGB16 high byte first; conversion source only
    TOVA_WWWPIXMAP_RGB16MASK = 8,      // RGB565 with mask
    TOVA_WWWPIXMAP_RGB16MASK_RE = 9,   // RGB565 high byte first with mask
    TOVA_WWWPIXMAP_RGAB16 = 10,        // red 11-15, green 6-10, bit 5 opaque, blue 0-4
    TOVA_WWWPIXMAP_RGB12 = 11,         // RGB444 in a 16-bit word
    TOVA_WWWPIXMAP_RGB12MASK = 13,     // RGB444 with mask
    TOVA_WWWPIXMAP_RGB8 = 14,          // RGB332
    TOVA_WWWPIXMAP_RGB8MASK = 16,      // RGB332 with mask
    TOVA_WWWPIXMAP_CLUTINDEX = 20,     // raw index bytes, 8 transparent
    TOVA_WWWPIXMAP_CLUT8 = 21,         // palette indices, 8 bits
    TOVA_WWWPIXMAP_CLUT4 = 22,         // 4 bits, high nibble first
    TOVA_WWWPIXMAP_CLUT2 = 23,         // 2 bits, bits 7-6 first
    TOVA_WWWPIXMAP_CLUT1 = 24,         // 1 bit, bit 7 first
    TOVA_WWWPIXMAP_SPECIAL32 = 25,     // host formats (their bits belong to the host)
    TOVA_WWWPIXMAP_SPECIAL32MASK = 26,
    TOVA_WWWPIXMAP_SPECIAL16 = 27,
    TOVA_WWWPIXMAP_SPECIAL16MASK = 28,
    TOVA_WWWPIXMAP_SPECIAL8 = 29,
    TOVA_WWWPIXMAP_SPECIAL8MASK = 30,
    TOVA_WWWPIXMAP_TYPES = 31,
};

// The types masked by a byte per pixel, and the types whose setter marks the
// map all-opaque.
constexpr bool WWWPixelMap_IsMaskedType(int32_t type)
{
    return type == 3 || type == 8 || type == 9 || type == 13 || type == 16 || type == 19 || type == 26 ||
           type == 28 || type == 30;
}
constexpr bool WWWPixelMap_IsOpaqueType(int32_t type)
{
    return type == 1 || type == 4 || type == 5 || type == 11 || type == 14 || type == 25 || type == 27 ||
           type == 29;
}

// ---- Flag word ---------------------------------------------------------------------------
enum : uint32_t {
    TOVA_WWWPIXMAP_FLAG_DATAMASK = 3,
    TOVA_WWWPIXMAP_FLAG_NODATA = 0,
    TOVA_WWWPIXMAP_FLAG_ALLOCATED = 1,     // fPixels/fMask/fPalette are vhandles the map owns
    TOVA_WWWPIXMAP_FLAG_STATIC = 2,        // plain addresses of caller memory
    TOVA_WWWPIXMAP_FLAG_EXTERNALIZED = 3,  // fPixels user value, fMask lock/unlock procedure
    TOVA_WWWPIXMAP_FLAG_DECODED = 4,
    TOVA_WWWPIXMAP_FLAG_OPTIMIZED = 8,
    TOVA_WWWPIXMAP_FLAG_ALLOPAQUE = 0x10,
};

enum : int32_t {
    TOVA_WWWPIXMAP_SCANLINEALIGN = 4,
    TOVA_WWWPIXMAP_MASKLINEALIGN = 1,
    TOVA_WWWPIXMAP_CLASSES = 21,  // types that have a routine record
};

struct TWWWPixelMap;
struct TWWWPixelMapModule;

// ---- Routine record ----------------------------------------------------------------------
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

struct TWWWPixelMapClass {
    int32_t fPixelMapType;
    int32_t fBytesPerPixel;
    TWWWPixelMapClearRectProc fClearRectProc;
    TWWWPixelMapFillRectProc fFillRectProc;
    TWWWPixelMapResizeProc fResizeProc;
    TWWWPixelMapBitBltProc fBitBltProc;
    TWWWPixelMapConvertProc fConvertProc;
    TWWWPixelMapStretchBltProc fStretchBltProc;
    TWWWPixelMapCopyAreaProc fCopyAreaProc;
};

// ---- Module record -----------------------------------------------------------------------
// One per browser instance. fSmoothResize non-zero makes shrinking of the
// byte-reversed 16-bit types filter.
struct TWWWPixelMapModule {
    int32_t fSmoothResize;
    TWWWPixelMapClass fClasses[TOVA_WWWPIXMAP_CLASSES];
};

// ---- Pixel-map record --------------------------------------------------------------------
// Holds no pointer into itself: a finished record may be copied over another.
// The three buffer words are pointer-sized: by data mode they hold a vhandle
// id, a caller's address, or (externalized) the caller's value and procedure.
// The routine record is not kept: it follows from the module and the type
// (TWWWPixelMap_Class), and without it an image's record fits 128 bytes of
// the tank, not 256.
struct TWWWPixelMap {
    TWWWPixelMapModule* fModule;
    int32_t fPixelMapType;
    int32_t fPaletteType;
    uint32_t fPixelMapFlag;
    int32_t fWidth;
    int32_t fHeight;
    int32_t fRowBytes;
    int32_t fMaskRowBytes;
    int32_t fValidRows;
    int32_t fUpdateTop;
    int32_t fUpdateRows;
    int32_t fDelay;
    uintptr_t fPixels;
    uintptr_t fMask;
    uintptr_t fPalette;
};

// The externalized lock/unlock procedure: lock = 1 returns the pixel address
// and may store mask and palette addresses (pre-set to nil); lock = 0 with
// both pointers nil releases.
using TWWWPixelMapLockUnlockProc = void* (*)(uintptr_t in_user_value, void** out_mask, void** out_palette,
                                            tova_bool in_lock);

// ---- Module ------------------------------------------------------------------------------
void WWWPixelMap_Initialize(TWWWPixelMapModule* module);
void WWWPixelMap_Finalize(TWWWPixelMapModule* module);
// The routine record of a type; the ARGB32 record for types without one.
const TWWWPixelMapClass* WWWPixelMap_GetClass(const TWWWPixelMapModule* module, int32_t type);
// The routine record of the map's type; nil for a map of no module.
inline const TWWWPixelMapClass* TWWWPixelMap_Class(const TWWWPixelMap* self)
{
    return self->fModule ? WWWPixelMap_GetClass(self->fModule, self->fPixelMapType) : nullptr;
}

// Bytes of one packed palette-index row: ceil(width × bits / 8) rounded up to 4.
constexpr int32_t WWWPixelMap_IndexRowBytes(int32_t width, int32_t bits)
{
    return static_cast<int32_t>(((static_cast<int64_t>(width) * bits + 7) / 8 + 3) & ~int64_t{3});
}

// ---- Setting up and tearing down ---------------------------------------------------------
TWWWPixelMap* TWWWPixelMap_Initialize(TWWWPixelMap* self, TWWWPixelMapModule* module);
void TWWWPixelMap_Finalize(TWWWPixelMap* self);
void TWWWPixelMap_SetType(TWWWPixelMap* self, int32_t type);
void TWWWPixelMap_ChangeType(TWWWPixelMap* self, int32_t type);
void TWWWPixelMap_SetPaletteType(TWWWPixelMap* self, int32_t type);
void TWWWPixelMap_SetSize(TWWWPixelMap* self, int32_t width, int32_t height);
[[nodiscard]] tova_bool TWWWPixelMap_AllocPixels(TWWWPixelMap* self);
void TWWWPixelMap_FreePixels(TWWWPixelMap* self);
// Bytes one row of the map's pixel buffer takes as the routines step through it.
int32_t TWWWPixelMap_DataRowBytes(const TWWWPixelMap* self);
void TWWWPixelMap_SetStaticPixels(TWWWPixelMap* self, void* pixels, void* mask, void* palette);
void TWWWPixelMap_SetExternalizedPixels(TWWWPixelMap* self, uintptr_t in_user_value,
                                        TWWWPixelMapLockUnlockProc in_lockunlock_pixel_proc);
tova_bool TWWWPixelMap_IsAllOpaque(const TWWWPixelMap* self);

// ---- Access ------------------------------------------------------------------------------
// Either out pointer may be nil. A map without data reports and yields nil.
void* TWWWPixelMap_LockPixel(const TWWWPixelMap* self, void** out_mask, void** out_palette);
void TWWWPixelMap_UnlockPixel(const TWWWPixelMap* self);

// ---- Dispatching to the routine record ---------------------------------------------------
void TWWWPixelMap_ClearRect(TWWWPixelMap* self, const TRect* rect);
void TWWWPixelMap_FillRect(TWWWPixelMap* self, const TRect* rect, uint32_t value);
void TWWWPixelMap_BitBltToSameType(const TWWWPixelMap* self, int32_t in_src_x, int32_t in_src_y,
                                   TWWWPixelMap* out_pixmap, const TRect* in_dest_r);
void TWWWPixelMap_StretchBltToSameType(const TWWWPixelMap* self, TWWWPixelMap* out_pixmap, const TRect* in_dest_r,
                                       const TRect* in_clip_r);
void TWWWPixelMap_CopyArea(TWWWPixelMap* self, const TRect* rect, int32_t dx, int32_t dy);
[[nodiscard]] tova_bool TWWWPixelMap_Optimize(TWWWPixelMap* self, int32_t in_to_type);

// ---- Copying and scaling -----------------------------------------------------------------
// In every operation with a source and an out map, out is another record.
void TWWWPixelMap_Copy(const TWWWPixelMap* self, TWWWPixelMap* out_pixmap);
void TWWWPixelMap_CopyPartialToSameType(const TWWWPixelMap* self, int32_t in_src_x, int32_t in_src_y,
                                        TWWWPixelMap* out_pixmap);
[[nodiscard]] tova_bool TWWWPixelMap_ResizePartial(const TWWWPixelMap* self, int32_t in_width, int32_t in_height,
                                                   const TRect* in_dest_r, TWWWPixelMap* out_pixmap);
[[nodiscard]] tova_bool TWWWPixelMap_Resize(const TWWWPixelMap* self, int32_t in_width, int32_t in_height,
                                            TWWWPixelMap* out_pixmap);
[[nodiscard]] tova_bool TWWWPixelMap_InitializePixelMap(TWWWPixelMap* out_pixmap, int32_t in_to_type,
                                                        int32_t in_width, int32_t in_height,
                                                        const TWWWPixelMap* in_src);
[[nodiscard]] tova_bool TWWWPixelMap_InitializePartialPixelMap(TWWWPixelMap* out_pixmap, int32_t in_to_type,
                                                               int32_t in_width, int32_t in_height,
                                                               const TRect* in_rect, const TWWWPixelMap* in_src);
