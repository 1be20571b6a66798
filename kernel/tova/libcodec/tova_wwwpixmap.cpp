// Pixel map: the module record, the map record and the operations on maps.
//
// Drawing and conversion are dispatched through the routine record of a
// map's type (the depth modules); this module keeps the bookkeeping (data
// mode, valid rows, update band, flags) right as maps are made from maps.
#include "tova/libcodec/tova_wwwpixmap.h"

#include "tova/libcodec/tova_wwwpixmap_impl.h"

using namespace wwwpixmap;

namespace {

// Slot of each type's record in the module, -1 for types without one.
constexpr int8_t kClassSlot[TOVA_WWWPIXMAP_TYPES] = {
    -1, 0, 1, 2, 3, 4, 5, -1, 6, 7, 8, 9, -1, 10, 11, -1, 12, -1, -1, -1, 13, 14, -1, -1, -1, 15, 16, 17, 18, 19, 20,
};

// The records in slot order.
const TWWWPixelMapClass* const kClassesInSlotOrder[TOVA_WWWPIXMAP_CLASSES] = {
    &kWWWPixelMapClass_RGB32,         &kWWWPixelMapClass_ARGB32,       &kWWWPixelMapClass_RGB32MASK,
    &kWWWPixelMapClass_RGB16,         &kWWWPixelMapClass_RGB16_RE,     &kWWWPixelMapClass_ARGB16,
    &kWWWPixelMapClass_RGB16MASK,     &kWWWPixelMapClass_RGB16MASK_RE, &kWWWPixelMapClass_RGAB16,
    &kWWWPixelMapClass_RGB12,         &kWWWPixelMapClass_RGB12MASK,    &kWWWPixelMapClass_RGB8,
    &kWWWPixelMapClass_RGB8MASK,      &kWWWPixelMapClass_CLUTINDEX,    &kWWWPixelMapClass_CLUT8,
    &kWWWPixelMapClass_SPECIAL32,     &kWWWPixelMapClass_SPECIAL32MASK, &kWWWPixelMapClass_SPECIAL16,
    &kWWWPixelMapClass_SPECIAL16MASK, &kWWWPixelMapClass_SPECIAL8,     &kWWWPixelMapClass_SPECIAL8MASK,
};

constexpr bool IsOpaquePaletteType(int32_t type)
{
    return type == TOVA_WWWPIXMAP_RGB32 || type == TOVA_WWWPIXMAP_RGB16 || type == TOVA_WWWPIXMAP_RGB16_RE ||
           type == TOVA_WWWPIXMAP_RGB12 || type == TOVA_WWWPIXMAP_RGB8;
}

// Replaces the mode bits and keeps the other flags. The mode decides how fPixels, fMask and
// fPalette are to be read, so it has to change together with them.
void SetDataMode(TWWWPixelMap* self, uint32_t mode)
{
    self->fPixelMapFlag = (self->fPixelMapFlag & ~uint32_t{TOVA_WWWPIXMAP_FLAG_DATAMASK}) | mode;
}

// ceil(n × h / H): the truncated quotient, plus 1 when it leaves a remainder.
int64_t CeilScaled(int64_t n, int64_t h, int64_t total)
{
    // A source without rows scales to no rows instead of dividing by zero.
    if (total == 0)
        return 0;
    // Rounding up keeps a partly covered row in the count: 33 rows of 100 scaled to 50 are 16.5,
    // so 17.
    const int64_t product = n * h;
    return product / total + (product % total != 0 ? 1 : 0);
}

// Limits a row number to 0..most. The value arrives in 64 bits and may be negative, as when the
// rows in question end above a cut-out.
int32_t ClampRows(int64_t value, int32_t most)
{
    if (value > most)
        value = most;
    if (value < 0)
        value = 0;
    return static_cast<int32_t>(value);
}

// The routine record that draws a map. A type without a record of its own
// (palette indices, big-endian ARGB16) is only sized by the ARGB32 record:
// its rows are not 32-bit pixels, and drawing them as such would read past
// caller memory.
const TWWWPixelMapClass* DrawingRecord(const TWWWPixelMap* self)
{
    const TWWWPixelMapClass* record = TWWWPixelMap_Class(self);
    if (!WWWPIXMAP_CHECK(record->fPixelMapType == self->fPixelMapType))
        return nullptr;
    return record;
}

}  // namespace

// ---- Module --------------------------------------------------------------------------------

void WWWPixelMap_Initialize(TWWWPixelMapModule* module)
{
    // The records are copied into the module, so the pointers given out by WWWPixelMap_GetClass
    // point into it and last only as long as it does.
    module->fSmoothResize = 0;
    for (int32_t i = 0; i < TOVA_WWWPIXMAP_CLASSES; ++i)
        module->fClasses[i] = *kClassesInSlotOrder[i];
}

void WWWPixelMap_Finalize(TWWWPixelMapModule*) {}

// Never returns null: an out-of-range type, or one without a slot, gets the ARGB32 record. A
// caller that needs the exact type must compare the record's fPixelMapType with the type it asked
// for, as DrawingRecord and TWWWPixelMap_Optimize do.
const TWWWPixelMapClass* WWWPixelMap_GetClass(const TWWWPixelMapModule* module, int32_t type)
{
    int32_t slot = (type >= 0 && type < TOVA_WWWPIXMAP_TYPES) ? kClassSlot[type] : -1;
    if (slot < 0)
        slot = kClassSlot[TOVA_WWWPIXMAP_ARGB32];
    return &module->fClasses[slot];
}

// ---- Setting up and tearing down -----------------------------------------------------------

TWWWPixelMap* TWWWPixelMap_Initialize(TWWWPixelMap* self, TWWWPixelMapModule* module)
{
    *self = TWWWPixelMap{};
    // The line above wiped every field without freeing anything, so a map that still owns buffers
    // must go through TWWWPixelMap_FreePixels instead.
    self->fModule = module;
    self->fDelay = -1;
    return self;
}

void TWWWPixelMap_Finalize(TWWWPixelMap* self) { TWWWPixelMap_FreePixels(self); }

// Raises the opaque flag for opaque types but does not clear it for others; a map starts without
// it because TWWWPixelMap_Initialize zeroes the flags. Set the type before the size, since the row
// length depends on it.
void TWWWPixelMap_SetType(TWWWPixelMap* self, int32_t type)
{
    self->fPixelMapType = type;
    if (WWWPixelMap_IsOpaqueType(type))
        self->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_ALLOPAQUE;
}

// Relabels the map and recomputes its row length, but leaves the buffers, the mask row length and
// the opaque flag alone. The type must have a record of its own, or the row length would follow
// ARGB32.
void TWWWPixelMap_ChangeType(TWWWPixelMap* self, int32_t type)
{
    self->fPixelMapType = type;
    const TWWWPixelMapClass* record = TWWWPixelMap_Class(self);
    TOVA_ASSERT(record->fPixelMapType == self->fPixelMapType);
    self->fRowBytes = AlignRow(int64_t{self->fWidth} * record->fBytesPerPixel);
}

void TWWWPixelMap_SetPaletteType(TWWWPixelMap* self, int32_t type)
{
    self->fPaletteType = type;
    if (IsOpaquePaletteType(type))
        self->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_ALLOPAQUE;
}

// Gives the distance between rows as they lie in the data. For types not listed here that is the
// stored fRowBytes, so a row length set for caller memory is respected.
int32_t TWWWPixelMap_DataRowBytes(const TWWWPixelMap* self)
{
    // The packed types lay their rows out by their own widths, not by the
    // record that sizes their map.
    switch (self->fPixelMapType) {
    case TOVA_WWWPIXMAP_CLUT4: return WWWPixelMap_IndexRowBytes(self->fWidth, 4);
    case TOVA_WWWPIXMAP_CLUT2: return WWWPixelMap_IndexRowBytes(self->fWidth, 2);
    case TOVA_WWWPIXMAP_CLUT1: return WWWPixelMap_IndexRowBytes(self->fWidth, 1);
    // Two bytes per pixel, where the borrowed ARGB32 record counts a 32-bit pixel: a width of 10
    // holds 20 bytes of pixels before alignment, not 40.
    case TOVA_WWWPIXMAP_ARGB16_RE: return AlignRow(int64_t{self->fWidth} * 2);
    default: return self->fRowBytes;
    }
}

void TWWWPixelMap_SetSize(TWWWPixelMap* self, int32_t width, int32_t height)
{
    TOVA_ASSERT(self->fPixelMapType != TOVA_WWWPIXMAP_TYPE_UNKNOWN);
    self->fWidth = width;
    self->fHeight = height;
    // Computed in 64 bits because the width may come from a file: 600,000,000 pixels of 4 bytes
    // need 2,400,000,000 bytes, more than an int32_t holds, and so end up as -1 below.
    const int64_t row = AlignRow64(int64_t{width} * TWWWPixelMap_Class(self)->fBytesPerPixel);
    // A row too long for the record is left for TWWWPixelMap_AllocPixels to refuse.
    self->fRowBytes = row <= INT32_MAX && row >= 0 ? static_cast<int32_t>(row) : -1;
    // The mask has one byte per pixel and no row padding.
    self->fMaskRowBytes = width;
}

// Needs the type and size set first and a map that holds no data yet. On failure it returns false
// with the map's fields unchanged, so the caller can still finalize it.
tova_bool TWWWPixelMap_AllocPixels(TWWWPixelMap* self)
{
    TOVA_ASSERT(self->fPixelMapType != TOVA_WWWPIXMAP_TYPE_UNKNOWN);
    TOVA_ASSERT((self->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK) == TOVA_WWWPIXMAP_FLAG_NODATA);
    // Sizes come from image headers: a size whose buffer the record cannot
    // describe is as good as no memory.
    if (self->fWidth < 0 || self->fHeight < 0 || self->fRowBytes < 0)
        return tova_false;
    // Both factors fit in 32 bits but the product may not: 65,536 bytes by 32,768 rows is
    // 2,147,483,648, one more than INT32_MAX, and is refused.
    const int64_t pixelBytes = int64_t{self->fRowBytes} * self->fHeight;
    const int64_t maskBytes = int64_t{self->fMaskRowBytes} * self->fHeight;
    if (pixelBytes > INT32_MAX)
        return tova_false;
    const tova_vhandle pixels = AllocBlock(pixelBytes, false);
    if (!pixels)
        return tova_false;
    tova_vhandle mask = tova_vhandle_nil;
    if (WWWPixelMap_IsMaskedType(self->fPixelMapType)) {
        mask = AllocBlock(maskBytes, false);
        // Without its mask a masked map is unusable, so the pixel block is given back too; no
        // field refers to it yet.
        if (!mask) {
            tova_std_vhandle_free(pixels);
            return tova_false;
        }
    }
    // The fields are filled only after every allocation has succeeded. From the ALLOCATED mode on,
    // the map owns these handles and TWWWPixelMap_FreePixels releases them.
    self->fPixels = AsWord(pixels);
    self->fMask = AsWord(mask);
    self->fPalette = 0;
    SetDataMode(self, TOVA_WWWPIXMAP_FLAG_ALLOCATED);
    return tova_true;
}

// Empties the whole map, not just its buffers: size, type, flags and row counts are reset and only
// the module is kept. To use the map again, set its type and size anew.
void TWWWPixelMap_FreePixels(TWWWPixelMap* self)
{
    // Only the ALLOCATED mode owns its memory. Static and externalized pixels belong to the
    // caller, and their fields are not handles, so they must not reach the free calls.
    if (DataMode(self) == TOVA_WWWPIXMAP_FLAG_ALLOCATED) {
        if (self->fPixels)
            tova_std_vhandle_free(AsVHandle(self->fPixels));
        if (self->fMask)
            tova_std_vhandle_free(AsVHandle(self->fMask));
        if (self->fPalette)
            tova_std_vhandle_free(AsVHandle(self->fPalette));
    }
    // The reset also drops the ALLOCATED mode, so a second call frees nothing twice.
    TWWWPixelMap_Initialize(self, self->fModule);
}

// Lends caller memory to the map, which will not free it. The memory must outlive its use through
// the map, and the size must be set beforehand because the valid rows are taken from fHeight.
void TWWWPixelMap_SetStaticPixels(TWWWPixelMap* self, void* pixels, void* mask, void* palette)
{
    // Overwriting the fields of an allocated map would lose its handles.
    TOVA_ASSERT(DataMode(self) != TOVA_WWWPIXMAP_FLAG_ALLOCATED);
    // In this mode the three fields hold plain addresses, not handles. Mask and palette may be
    // null.
    self->fPixels = reinterpret_cast<uintptr_t>(pixels);
    self->fMask = reinterpret_cast<uintptr_t>(mask);
    self->fPalette = reinterpret_cast<uintptr_t>(palette);
    SetDataMode(self, TOVA_WWWPIXMAP_FLAG_STATIC);
    self->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED;
    self->fValidRows = self->fHeight;
}

void TWWWPixelMap_SetExternalizedPixels(TWWWPixelMap* self, uintptr_t in_user_value,
                                        TWWWPixelMapLockUnlockProc in_lockunlock_pixel_proc)
{
    TOVA_ASSERT(in_lockunlock_pixel_proc != nullptr);
    // The pixels are reached through the callback alone: fPixels keeps the caller's value and
    // fMask keeps the callback's address, not a mask. Code that reads fMask must therefore look at
    // the data mode first.
    self->fPixels = in_user_value;
    self->fMask = reinterpret_cast<uintptr_t>(in_lockunlock_pixel_proc);
    SetDataMode(self, TOVA_WWWPIXMAP_FLAG_EXTERNALIZED);
    self->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED;
    // The caller's pixels count as complete, so the height must already be set here.
    self->fValidRows = self->fHeight;
}

tova_bool TWWWPixelMap_IsAllOpaque(const TWWWPixelMap* self)
{
    // The shift and mask reduce bit 4 of the flags to exactly 0 or 1.
    return (self->fPixelMapFlag >> 4) & 1;
}

// ---- Access --------------------------------------------------------------------------------

void* TWWWPixelMap_LockPixel(const TWWWPixelMap* self, void** out_mask, void** out_palette)
{
    // All three start as null, so the out parameters are always written and a missing mask or
    // palette reads as null.
    void* pixel = nullptr;
    void* mask = nullptr;
    void* palette = nullptr;
    switch (DataMode(self)) {
    case TOVA_WWWPIXMAP_FLAG_ALLOCATED:
        // The address is good only until the matching TWWWPixelMap_UnlockPixel. Mask and palette
        // are optional and are locked only when the map has them.
        pixel = tova_std_vhandle_lock(AsVHandle(self->fPixels));
        if (self->fMask)
            mask = tova_std_vhandle_lock(AsVHandle(self->fMask));
        if (self->fPalette)
            palette = tova_std_vhandle_lock(AsVHandle(self->fPalette));
        break;
    case TOVA_WWWPIXMAP_FLAG_STATIC:
        pixel = reinterpret_cast<void*>(self->fPixels);
        mask = reinterpret_cast<void*>(self->fMask);
        palette = reinterpret_cast<void*>(self->fPalette);
        break;
    case TOVA_WWWPIXMAP_FLAG_EXTERNALIZED:
        if (self->fMask) {
            const auto proc = reinterpret_cast<TWWWPixelMapLockUnlockProc>(self->fMask);
            // One callback serves both directions: tova_true asks for the addresses, and
            // TWWWPixelMap_UnlockPixel passes tova_false to end the access.
            pixel = proc(self->fPixels, &mask, &palette, tova_true);
            TOVA_ASSERT(pixel != nullptr);
        }
        break;
    // A map without data has nothing to lock. Where the assertion does not stop the program, the
    // caller gets null and has to test for it.
    default:
        TOVA_ASSERT(tova_false);
        break;
    }
    if (out_mask)
        *out_mask = mask;
    if (out_palette)
        *out_palette = palette;
    return pixel;
}

// Must follow each lock while the map still has the same data mode and handles, because both are
// read again here to decide what to release.
void TWWWPixelMap_UnlockPixel(const TWWWPixelMap* self)
{
    switch (DataMode(self)) {
    case TOVA_WWWPIXMAP_FLAG_ALLOCATED:
        tova_std_vhandle_unlock(AsVHandle(self->fPixels));
        if (self->fMask)
            tova_std_vhandle_unlock(AsVHandle(self->fMask));
        if (self->fPalette)
            tova_std_vhandle_unlock(AsVHandle(self->fPalette));
        break;
    case TOVA_WWWPIXMAP_FLAG_STATIC:
        break;
    case TOVA_WWWPIXMAP_FLAG_EXTERNALIZED:
        // Ending the access returns no addresses, hence the null out parameters; the callback's
        // result is ignored.
        if (self->fMask)
            reinterpret_cast<TWWWPixelMapLockUnlockProc>(self->fMask)(self->fPixels, nullptr, nullptr, tova_false);
        break;
    default:
        TOVA_ASSERT(tova_false);
        break;
    }
}

// ---- Dispatching to the routine record -----------------------------------------------------
// The routines do not clip. A rectangle that leaves its map would make them
// write outside the buffer, so it is reported and nothing is drawn.

void TWWWPixelMap_ClearRect(TWWWPixelMap* self, const TRect* rect)
{
    const TWWWPixelMapClass* record = DrawingRecord(self);
    if (!record)
        return;
    const TWWWPixelMapClearRectProc proc = record->fClearRectProc;
    if (!proc) {
        TOVA_ASSERT(tova_false);
        return;
    }
    // The rectangle is tested as a whole and not trimmed: one that sticks out by a single column
    // draws nothing.
    if (WWWPIXMAP_CHECK(RectInMap(rect, self)))
        proc(self, rect);
}

void TWWWPixelMap_FillRect(TWWWPixelMap* self, const TRect* rect, uint32_t value)
{
    const TWWWPixelMapClass* record = DrawingRecord(self);
    if (!record)
        return;
    const TWWWPixelMapFillRectProc proc = record->fFillRectProc;
    if (!proc) {
        TOVA_ASSERT(tova_false);
        return;
    }
    // The value goes to the routine unchanged, so its meaning is up to the record of the map's
    // type.
    if (WWWPIXMAP_CHECK(RectInMap(rect, self)))
        proc(self, rect, value);
}

// The routine is chosen by the source's type alone, so the out map must have that type as well.
void TWWWPixelMap_BitBltToSameType(const TWWWPixelMap* self, int32_t in_src_x, int32_t in_src_y,
                                   TWWWPixelMap* out_pixmap, const TRect* in_dest_r)
{
    const TWWWPixelMapClass* record = DrawingRecord(self);
    if (!record)
        return;
    const TWWWPixelMapBitBltProc proc = record->fBitBltProc;
    if (!proc) {
        TOVA_ASSERT(tova_false);
        return;
    }
    // The source area takes its size from the destination, and both have to fit. Copying 10
    // columns from x 95 of a map 100 wide is refused, not shortened to 5.
    const TRect source{in_src_x, in_src_y, in_dest_r->fWidth, in_dest_r->fHeight};
    if (WWWPIXMAP_CHECK(RectInMap(in_dest_r, out_pixmap)) && WWWPIXMAP_CHECK(RectInMap(&source, self)))
        proc(self, in_src_x, in_src_y, out_pixmap, in_dest_r);
}

void TWWWPixelMap_StretchBltToSameType(const TWWWPixelMap* self, TWWWPixelMap* out_pixmap, const TRect* in_dest_r,
                                       const TRect* in_clip_r)
{
    // The rectangle checks come before the record lookup and are kept in variables, so a bad
    // rectangle is reported even when the map's type cannot be drawn.
    const bool inside = WWWPIXMAP_CHECK(TRect_IsRectIn(in_dest_r, in_clip_r));
    // The sums are made in 64 bits, so a large origin plus a large size cannot wrap around and
    // pass as small.
    const bool fits = WWWPIXMAP_CHECK(int64_t{in_clip_r->fX} + in_clip_r->fWidth <= out_pixmap->fWidth &&
                                      int64_t{in_clip_r->fY} + in_clip_r->fHeight <= out_pixmap->fHeight);
    const TWWWPixelMapClass* record = DrawingRecord(self);
    if (!record)
        return;
    const TWWWPixelMapStretchBltProc proc = record->fStretchBltProc;
    if (!proc) {
        TOVA_ASSERT(tova_false);
        return;
    }
    if (inside && fits && WWWPIXMAP_CHECK(RectInMap(in_clip_r, out_pixmap)))
        proc(self, out_pixmap, in_dest_r, in_clip_r);
}

// Moves part of the map within itself. Unlike the calls above, it trims the rectangle to the
// pixels that exist and whose new place is also inside the map.
void TWWWPixelMap_CopyArea(TWWWPixelMap* self, const TRect* rect, int32_t dx, int32_t dy)
{
    const TRect bounds{0, 0, self->fWidth, self->fHeight};
    TRect source{0, 0, 0, 0};
    // A shift of a whole size or more leaves no position inside the map; the
    // test also keeps the negated shift in range.
    if (dx < self->fWidth && dx > -self->fWidth && dy < self->fHeight && dy > -self->fHeight) {
        // The map moved back by the shift marks the sources that land inside it. In a map 100 wide
        // and 50 high with dx 30 and dy 0, the sources are x 0..69; a rect covering x 60..99 is
        // cut to x 60..69, which lands on 90..99.
        TRect shifted{bounds.fX - dx, bounds.fY - dy, bounds.fWidth, bounds.fHeight};
        TRect_IntersectRect(&shifted, &bounds, &shifted);
        TRect_IntersectRect(rect, &shifted, &source);
    }
    const TWWWPixelMapClass* record = DrawingRecord(self);
    if (!record)
        return;
    const TWWWPixelMapCopyAreaProc proc = record->fCopyAreaProc;
    if (!proc) {
        TOVA_ASSERT(tova_false);
        return;
    }
    // The routine is called even when nothing is left to move; after a shift of a whole size or
    // more it gets an empty rectangle at 0,0.
    proc(self, &source, dx, dy);
}

tova_bool TWWWPixelMap_Optimize(TWWWPixelMap* self, int32_t in_to_type)
{
    // An optimised map is left as it is, even if its type differs from in_to_type. A caller that
    // needs a particular type must check fPixelMapType after a true result.
    if (self->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_OPTIMIZED)
        return tova_true;
    if (in_to_type != self->fPixelMapType) {
        const TWWWPixelMapClass* target = WWWPixelMap_GetClass(self->fModule, in_to_type);
        // A type without a record of its own is answered by the ARGB32 record,
        // which cannot make maps of that type.
        if (!target->fConvertProc || target->fPixelMapType != in_to_type) {
            TOVA_ASSERT(tova_false);
            return tova_false;
        }
        // The conversion comes from the target type's record and works on this map in place. If it
        // fails, the optimised flag stays clear.
        if (!target->fConvertProc(self, in_to_type))
            return tova_false;
    }
    self->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_OPTIMIZED;
    return tova_true;
}

// ---- Copying and scaling -------------------------------------------------------------------

void TWWWPixelMap_Copy(const TWWWPixelMap* self, TWWWPixelMap* out_pixmap)
{
    const bool sameSize = WWWPIXMAP_CHECK(self->fWidth == out_pixmap->fWidth && self->fHeight == out_pixmap->fHeight);
    // The two 32-bit types may be copied into each other; every other pair must match exactly.
    const bool both32 = (self->fPixelMapType == TOVA_WWWPIXMAP_RGB32 || self->fPixelMapType == TOVA_WWWPIXMAP_ARGB32) &&
                        (out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_RGB32 ||
                         out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_ARGB32);
    const bool sameType = both32 || WWWPIXMAP_CHECK(self->fPixelMapType == out_pixmap->fPixelMapType);
    if (!sameSize || !sameType)
        return;
    PixelLock src(self);
    PixelLock dst(out_pixmap);
    if (src && dst) {
        // Caller memory may lay its rows out wider or narrower than the out
        // map's own: one block move would then shift every row after the
        // first and run past one of the two buffers.
        const int32_t fromRow = TWWWPixelMap_DataRowBytes(self);
        const int32_t toRow = TWWWPixelMap_DataRowBytes(out_pixmap);
        // Equal row lengths allow one block move, padding included.
        if (fromRow == toRow) {
            std::memcpy(dst.fPixels, src.fPixels, static_cast<size_t>(fromRow) * self->fHeight);
        } else {
            // With unequal rows only the shorter length is copied: from 48-byte rows into 40-byte
            // rows, each row moves 40 bytes and then advances by its own side's length.
            const size_t bytes = static_cast<size_t>(fromRow < toRow ? fromRow : toRow);
            for (int32_t y = 0; y < self->fHeight; ++y)
                std::memcpy(dst.fPixels + static_cast<ptrdiff_t>(y) * toRow,
                            src.fPixels + static_cast<ptrdiff_t>(y) * fromRow, bytes);
        }
        if (WWWPixelMap_IsMaskedType(self->fPixelMapType) && src.fMask && dst.fMask)
            std::memcpy(dst.fMask, src.fMask, static_cast<size_t>(self->fMaskRowBytes) * self->fHeight);
        else if (WWWPixelMap_IsMaskedType(self->fPixelMapType))
            ClearMissingMask(src, out_pixmap, dst);
    }
    // Marks all rows valid, whatever the source's count. TWWWPixelMap_InitializePixelMap puts the
    // source's count back after the copy.
    out_pixmap->fValidRows = self->fHeight;
}

// Copies a cut-out whose size is that of the out map, so out_pixmap must be sized and have its
// pixels before the call.
void TWWWPixelMap_CopyPartialToSameType(const TWWWPixelMap* self, int32_t in_src_x, int32_t in_src_y,
                                        TWWWPixelMap* out_pixmap)
{
    const bool sameType = WWWPIXMAP_CHECK(self->fPixelMapType == out_pixmap->fPixelMapType);
    const bool origin = WWWPIXMAP_CHECK(in_src_x >= 0 && in_src_y >= 0);
    const bool across = WWWPIXMAP_CHECK(int64_t{in_src_x} + out_pixmap->fWidth <= self->fWidth);
    const bool down = WWWPIXMAP_CHECK(int64_t{in_src_y} + out_pixmap->fHeight <= self->fHeight);
    // DrawingRecord is asked only for its refusal here: with a borrowed ARGB32 record, the bytes
    // per pixel used below would give wrong offsets.
    if (!sameType || !origin || !across || !down || !DrawingRecord(self))
        return;
    PixelLock src(self);
    PixelLock dst(out_pixmap);
    if (src && dst) {
        const int32_t bpp = TWWWPixelMap_Class(self)->fBytesPerPixel;
        const size_t rowBytes = static_cast<size_t>(out_pixmap->fWidth) * bpp;
        const bool masks = WWWPixelMap_IsMaskedType(self->fPixelMapType) && src.fMask && dst.fMask;
        if (WWWPixelMap_IsMaskedType(self->fPixelMapType))
            ClearMissingMask(src, out_pixmap, dst);
        for (int32_t row = 0; row < out_pixmap->fHeight; ++row) {
            // The column offset is scaled for pixels but not for the mask, which has one byte per
            // pixel: at 4 bytes per pixel, column 10 starts at byte 40 of the pixel row and byte
            // 10 of the mask row.
            std::memcpy(dst.Row(row), src.Row(in_src_y + row) + static_cast<ptrdiff_t>(in_src_x) * bpp, rowBytes);
            if (masks)
                std::memcpy(dst.MaskRow(row), src.MaskRow(in_src_y + row) + in_src_x,
                            static_cast<size_t>(out_pixmap->fWidth));
        }
    }
    out_pixmap->fValidRows = out_pixmap->fHeight;
}

// Scales the whole source to a virtual in_width by in_height and makes only the part inside
// in_dest_r, so in_dest_r is in scaled coordinates, not source ones.
tova_bool TWWWPixelMap_ResizePartial(const TWWWPixelMap* self, int32_t in_width, int32_t in_height,
                                     const TRect* in_dest_r, TWWWPixelMap* out_pixmap)
{
    // The scaling routines read source positions computed from the rectangle
    // and write the out map by the source's pixel size: a rectangle outside the
    // virtual size or another out type would take them outside the buffers.
    const bool sameType = WWWPIXMAP_CHECK(self->fPixelMapType == out_pixmap->fPixelMapType);
    const bool origin = WWWPIXMAP_CHECK(in_dest_r->fX >= 0 && in_dest_r->fY >= 0);
    const bool across = WWWPIXMAP_CHECK(int64_t{in_dest_r->fX} + in_dest_r->fWidth <= in_width);
    const bool down = WWWPIXMAP_CHECK(int64_t{in_dest_r->fY} + in_dest_r->fHeight <= in_height);
    if (!sameType || !origin || !across || !down || in_dest_r->fWidth < 0 || in_dest_r->fHeight < 0)
        return tova_false;
    const TWWWPixelMapClass* record = DrawingRecord(self);
    if (!record)
        return tova_false;
    const TWWWPixelMapResizeProc proc = record->fResizeProc;
    if (!proc) {
        TOVA_ASSERT(tova_false);
        return tova_false;
    }
    // The routine also has to size and allocate out_pixmap: the functions below that make scaled
    // maps pass one with only its module and type set.
    if (!proc(self, in_width, in_height, in_dest_r, out_pixmap))
        return tova_false;

    const int32_t most = in_dest_r->fHeight;
    // Source rows are scaled first and then counted from the top of the cut-out. With 33 of 100
    // rows valid, a height of 50 and a cut-out of 20 rows from row 10, that is 17 - 10 = 7 rows.
    out_pixmap->fValidRows = ClampRows(CeilScaled(self->fValidRows, in_height, self->fHeight) - in_dest_r->fY, most);
    const int32_t top = ClampRows(CeilScaled(self->fUpdateTop, in_height, self->fHeight) - in_dest_r->fY, most);
    // The band's end is scaled, not its length, so that bands which touch in the source still
    // touch here. Rows 33 to 44 of 100 become 17 to 22 of 50, which is 5 rows; scaling the length
    // 11 alone would give 6.
    const int32_t bottom = ClampRows(
        CeilScaled(int64_t{self->fUpdateTop} + self->fUpdateRows, in_height, self->fHeight) - in_dest_r->fY, most);
    out_pixmap->fUpdateTop = top;
    out_pixmap->fUpdateRows = bottom - top;
    // Scaling keeps an opaque map opaque. The optimised flag makes a later TWWWPixelMap_Optimize
    // keep the type the map has now.
    out_pixmap->fPixelMapFlag |= self->fPixelMapFlag & (TOVA_WWWPIXMAP_FLAG_OPTIMIZED | TOVA_WWWPIXMAP_FLAG_ALLOPAQUE);
    return tova_true;
}

tova_bool TWWWPixelMap_Resize(const TWWWPixelMap* self, int32_t in_width, int32_t in_height,
                              TWWWPixelMap* out_pixmap)
{
    // The cut-out is the entire scaled image, so no rows or columns are left out.
    const TRect dest{0, 0, in_width, in_height};
    return TWWWPixelMap_ResizePartial(self, in_width, in_height, &dest, out_pixmap);
}

namespace {

// The last steps of making a map from another: mark it decoded (and
// optimised when the source is), convert it, and on any failure leave out
// empty.
tova_bool FinishMadeMap(TWWWPixelMap* out_pixmap, int32_t in_to_type, const TWWWPixelMap* in_src, tova_bool ok)
{
    if (ok) {
        out_pixmap->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED;
        // Must come before the call below: with the flag copied, TWWWPixelMap_Optimize returns at
        // once and the new map stays in the source's type, whatever in_to_type says.
        if (in_src->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_OPTIMIZED)
            out_pixmap->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_OPTIMIZED;
        ok = TWWWPixelMap_Optimize(out_pixmap, in_to_type);
    }
    if (!ok)
        TWWWPixelMap_Finalize(out_pixmap);
    return ok;
}

}  // namespace

// Makes out_pixmap a new map that owns its pixels. Its old contents are overwritten, not freed, so
// it must not own buffers on entry.
tova_bool TWWWPixelMap_InitializePixelMap(TWWWPixelMap* out_pixmap, int32_t in_to_type, int32_t in_width,
                                          int32_t in_height, const TWWWPixelMap* in_src)
{
    TWWWPixelMap_Initialize(out_pixmap, in_src->fModule);
    TWWWPixelMap_SetType(out_pixmap, in_src->fPixelMapType);
    tova_bool ok;
    // An unchanged size needs no scaling routine, so a plain copy is made instead.
    if (in_width == in_src->fWidth && in_height == in_src->fHeight) {
        TWWWPixelMap_SetSize(out_pixmap, in_width, in_height);
        ok = TWWWPixelMap_AllocPixels(out_pixmap);
        if (ok) {
            TWWWPixelMap_Copy(in_src, out_pixmap);
            // Has to follow the copy, which marked every row valid. A partly decoded source thus
            // gives an equally partial map.
            out_pixmap->fValidRows = in_src->fValidRows;
            out_pixmap->fUpdateTop = in_src->fUpdateTop;
            out_pixmap->fUpdateRows = in_src->fUpdateRows;
        }
    } else {
        ok = TWWWPixelMap_Resize(in_src, in_width, in_height, out_pixmap);
    }
    return FinishMadeMap(out_pixmap, in_to_type, in_src, ok);
}

// Here in_width and in_height are the size of the whole image after scaling, and in_rect is the
// part wanted from it. When they equal the source's size, in_rect is cut straight from the source.
tova_bool TWWWPixelMap_InitializePartialPixelMap(TWWWPixelMap* out_pixmap, int32_t in_to_type, int32_t in_width,
                                                 int32_t in_height, const TRect* in_rect, const TWWWPixelMap* in_src)
{
    TWWWPixelMap_Initialize(out_pixmap, in_src->fModule);
    TWWWPixelMap_SetType(out_pixmap, in_src->fPixelMapType);
    tova_bool ok;
    if (in_width == in_src->fWidth && in_height == in_src->fHeight) {
        // The cut-out must lie in the source, or the copy would read past it.
        ok = WWWPIXMAP_CHECK(RectInMap(in_rect, in_src));
        if (ok) {
            TWWWPixelMap_SetSize(out_pixmap, in_rect->fWidth, in_rect->fHeight);
            ok = TWWWPixelMap_AllocPixels(out_pixmap);
        }
        if (ok) {
            TWWWPixelMap_CopyPartialToSameType(in_src, in_rect->fX, in_rect->fY, out_pixmap);
            const int32_t most = in_rect->fHeight;
            // Replaces the full count set by the copy with the source's rows as seen from the
            // cut-out: 30 valid rows and a cut-out of 40 rows from row 20 leave 10.
            out_pixmap->fValidRows = ClampRows(int64_t{in_src->fValidRows} - in_rect->fY, most);
            out_pixmap->fUpdateTop = ClampRows(int64_t{in_src->fUpdateTop} - in_rect->fY, most);
            // The end of the band is clamped before the top is taken away, so a band that sticks
            // out is trimmed: rows 10 to 35 seen by a cut-out from row 20 become top 0 and 15
            // rows. A band wholly above it gives 0 rows.
            out_pixmap->fUpdateRows =
                ClampRows(int64_t{in_src->fUpdateTop} + in_src->fUpdateRows - in_rect->fY, most) -
                out_pixmap->fUpdateTop;
        }
    } else {
        ok = TWWWPixelMap_ResizePartial(in_src, in_width, in_height, in_rect, out_pixmap);
    }
    // Failures from either branch pass through here as well, so out_pixmap is emptied in one
    // place.
    return FinishMadeMap(out_pixmap, in_to_type, in_src, ok);
}
