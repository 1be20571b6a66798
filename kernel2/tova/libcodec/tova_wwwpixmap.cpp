// Pixel maps: the record and every operation that does not depend on the type.
#include "tova/libcodec/tova_wwwpixmap.h"

#include "tova/libcodec/tova_codec_impl.h"

namespace tova2 {

using namespace codec;

namespace {

// Holds the life cycle of a pixel map and the operations common to the pixel types; drawing,
// resizing and conversion are checked here and then passed to the procedures of a pixel map class.
// A map is built in the order type, size, pixels, since the row length needs the type and the
// allocation needs both. Its data words are either handles of blocks it owns or plain addresses it
// borrows, and the data bits of fPixelMapFlag say which. The two functions at the end chain these
// steps to make a converted copy, resized or cut as asked.
constexpr bool Is32BitPair(int32_t a, int32_t b)
{
    return (a == TOVA_WWWPIXMAP_RGB32 || a == TOVA_WWWPIXMAP_ARGB32) &&
           (b == TOVA_WWWPIXMAP_RGB32 || b == TOVA_WWWPIXMAP_ARGB32);
}

int32_t CeilDiv(int64_t a, int64_t b) { return static_cast<int32_t>((a + b - 1) / b); }

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

void FreeBlock(uintptr_t word)
{
    if (word)
        tova_std_vhandle_free(AsVHandle(word));
}

}  // namespace

void WWWPixelMap_Initialize(TWWWPixelMapOptions* options) { options->fSmoothResize = 0; }

void WWWPixelMap_Finalize(TWWWPixelMapOptions*) {}

// Overwrites the record without releasing anything, so a map that owns blocks must go through
// FreePixels first. The options are kept by address and have to outlive the map.
TWWWPixelMap* TWWWPixelMap_Initialize(TWWWPixelMap* self, TWWWPixelMapOptions* options)
{
    *self = TWWWPixelMap{};
    self->fOptions = options;
    self->fPixelMapClass = WWWPixelMap_GetClass(TOVA_WWWPIXMAP_TYPE_UNKNOWN);
    self->fDelay = -1;
    return self;
}

// Only blocks the map allocated are freed; static pixels stay with their owner. The record then
// returns to the unknown type with no data, so a second call frees nothing.
void TWWWPixelMap_FreePixels(TWWWPixelMap* self)
{
    if (DataState(self) == TOVA_WWWPIXMAP_FLAG_ALLOCATED) {
        FreeBlock(self->fPixels);
        FreeBlock(self->fMask);
        FreeBlock(self->fPalette);
    }
    TWWWPixelMap_Initialize(self, self->fOptions);
}

void TWWWPixelMap_Finalize(TWWWPixelMap* self) { TWWWPixelMap_FreePixels(self); }

void TWWWPixelMap_SetType(TWWWPixelMap* self, int32_t type)
{
    self->fPixelMapType = type;
    self->fPixelMapClass = WWWPixelMap_GetClass(type);
    if (WWWPixelMap_IsOpaqueType(type))
        self->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_ALLOPAQUE;
}

void TWWWPixelMap_SetPaletteType(TWWWPixelMap* self, int32_t type)
{
    self->fPaletteType = type;
    if (type == TOVA_WWWPIXMAP_RGB32 || type == TOVA_WWWPIXMAP_RGB16 || type == TOVA_WWWPIXMAP_RGB16_RE ||
        type == TOVA_WWWPIXMAP_RGB12 || type == TOVA_WWWPIXMAP_RGB8)
        self->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_ALLOPAQUE;
}

// Unlike SetType it leaves the opaque flag alone and recomputes the row length for the present
// width. The pixel block is not touched, so the caller has to supply one that fits the new layout.
void TWWWPixelMap_ChangeType(TWWWPixelMap* self, int32_t type)
{
    self->fPixelMapType = type;
    self->fPixelMapClass = WWWPixelMap_GetClass(type);
    self->fRowBytes = static_cast<int32_t>(AlignRow(int64_t{self->fWidth} * self->fPixelMapClass->fBytesPerPixel));
}

// The type must be set first, as the row length comes from its bytes per pixel: 5 pixels of 2
// bytes need 10 bytes before AlignRow. Mask rows are one byte per pixel without padding.
void TWWWPixelMap_SetSize(TWWWPixelMap* self, int32_t width, int32_t height)
{
    if (!TOVA2_CODEC_CHECK(self->fPixelMapType != TOVA_WWWPIXMAP_TYPE_UNKNOWN))
        return;
    self->fWidth = width;
    self->fHeight = height;
    self->fRowBytes = static_cast<int32_t>(AlignRow(int64_t{width} * self->fPixelMapClass->fBytesPerPixel));
    self->fMaskRowBytes = width;
}

// Needs a type, a size and no data yet. The record is written only after the needed blocks exist,
// so a failure leaves it as it was.
tova_bool TWWWPixelMap_AllocPixels(TWWWPixelMap* self)
{
    if (!TOVA2_CODEC_CHECK(self->fPixelMapType != TOVA_WWWPIXMAP_TYPE_UNKNOWN) ||
        !TOVA2_CODEC_CHECK((self->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK) == TOVA_WWWPIXMAP_FLAG_NODATA))
        return tova_false;
    if (self->fWidth < 0 || self->fHeight < 0)
        return tova_false;
    const tova_vhandle pixels = AllocPixelBlock(int64_t{self->fHeight} * self->fRowBytes);
    if (!pixels)
        return tova_false;
    tova_vhandle mask = tova_vhandle_nil;
    if (WWWPixelMap_IsMaskType(self->fPixelMapType) && self->fWidth > 0 && self->fHeight > 0) {
        mask = AllocPixelBlock(int64_t{self->fHeight} * self->fWidth);
        if (!mask) {
            tova_std_vhandle_free(pixels);
            return tova_false;
        }
    }
    self->fPixels = pixels.fId;
    self->fMask = mask.fId;
    self->fPalette = 0;
    self->fPixelMapFlag = (self->fPixelMapFlag & ~TOVA_WWWPIXMAP_FLAG_DATAMASK) | TOVA_WWWPIXMAP_FLAG_ALLOCATED;
    return tova_true;
}

// Borrows the caller's memory: the words hold addresses here, not handles, and FreePixels leaves
// them alone. SetSize comes first, because fDecodedLines is taken from fHeight. Handles of blocks
// the map already owned would be overwritten, so release them beforehand.
void TWWWPixelMap_SetStaticPixels(TWWWPixelMap* self, void* pixels, void* mask, void* palette)
{
    self->fPixels = reinterpret_cast<uintptr_t>(pixels);
    self->fMask = reinterpret_cast<uintptr_t>(mask);
    self->fPalette = reinterpret_cast<uintptr_t>(palette);
    self->fPixelMapFlag = (self->fPixelMapFlag & ~TOVA_WWWPIXMAP_FLAG_DATAMASK) | TOVA_WWWPIXMAP_FLAG_STATIC |
                          TOVA_WWWPIXMAP_FLAG_DECODED;
    self->fDecodedLines = self->fHeight;
}

tova_bool TWWWPixelMap_IsAllOpaque(const TWWWPixelMap* self)
{
    return (self->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_ALLOPAQUE) ? tova_true : tova_false;
}

// Each successful call needs one UnlockPixel. Either out pointer may be null; without data the
// answer is null and the out pointers are not written.
void* TWWWPixelMap_LockPixel(const TWWWPixelMap* self, void** out_mask, void** out_palette)
{
    const uint32_t state = DataState(self);
    if (!TOVA2_CODEC_CHECK((self->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK) != TOVA_WWWPIXMAP_FLAG_NODATA))
        return nullptr;
    if (state == TOVA_WWWPIXMAP_FLAG_STATIC) {
        if (out_mask)
            *out_mask = reinterpret_cast<void*>(self->fMask);
        if (out_palette)
            *out_palette = reinterpret_cast<void*>(self->fPalette);
        return reinterpret_cast<void*>(self->fPixels);
    }
    if (out_mask)
        *out_mask = self->fMask ? tova_std_vhandle_lock(AsVHandle(self->fMask)) : nullptr;
    if (out_palette)
        *out_palette = self->fPalette ? tova_std_vhandle_lock(AsVHandle(self->fPalette)) : nullptr;
    // Locked last: each lock above may move unlocked blocks, this one included.
    void* pixels = tova_std_vhandle_lock(AsVHandle(self->fPixels));
    // Mask and palette are unlocked by UnlockPixel whether asked for or not.
    if (!out_mask && self->fMask)
        tova_std_vhandle_lock(AsVHandle(self->fMask));
    if (!out_palette && self->fPalette)
        tova_std_vhandle_lock(AsVHandle(self->fPalette));
    return pixels;
}

void TWWWPixelMap_UnlockPixel(const TWWWPixelMap* self)
{
    if (DataState(self) != TOVA_WWWPIXMAP_FLAG_ALLOCATED)
        return;
    tova_std_vhandle_unlock(AsVHandle(self->fPixels));
    if (self->fMask)
        tova_std_vhandle_unlock(AsVHandle(self->fMask));
    if (self->fPalette)
        tova_std_vhandle_unlock(AsVHandle(self->fPalette));
}

void TWWWPixelMap_ClearRect(TWWWPixelMap* self, const TRect* rect)
{
    if (TOVA2_CODEC_CHECK(self->fPixelMapClass->fClearRectProc != nullptr))
        self->fPixelMapClass->fClearRectProc(self, rect);
}

void TWWWPixelMap_FillRect(TWWWPixelMap* self, const TRect* rect, uint32_t value)
{
    if (TOVA2_CODEC_CHECK(self->fPixelMapClass->fFillRectProc != nullptr))
        self->fPixelMapClass->fFillRectProc(self, rect, value);
}

// Copies carry the mask of every mask type, the host's mask types included.
void TWWWPixelMap_CopyToSameType(const TWWWPixelMap* self, TWWWPixelMap* out_pixmap)
{
    // The two 32-bit types share a pixel size and may be mixed; every other pair must match
    // exactly.
    if (!Is32BitPair(self->fPixelMapType, out_pixmap->fPixelMapType) &&
        !TOVA2_CODEC_CHECK(self->fPixelMapType == out_pixmap->fPixelMapType))
        return;
    if (!TOVA2_CODEC_CHECK(self->fWidth == out_pixmap->fWidth && self->fHeight == out_pixmap->fHeight))
        return;
    Locked src(self), dst(out_pixmap);
    if (!src.Pixels() || !dst.Pixels())
        return;
    // Row lengths may differ although the widths agree, so the shorter one limits the copy and
    // each side steps by its own.
    const int32_t rowBytes = self->fRowBytes < out_pixmap->fRowBytes ? self->fRowBytes : out_pixmap->fRowBytes;
    for (int32_t y = 0; y < self->fHeight; ++y)
        tova_mem_copy(dst.Pixels() + int64_t{y} * out_pixmap->fRowBytes, src.Pixels() + int64_t{y} * self->fRowBytes,
                      rowBytes);
    // Mask rows have no padding, so one copy covers the whole plane.
    if (src.Mask() && dst.Mask())
        tova_mem_copy(dst.Mask(), src.Mask(), self->fWidth * self->fHeight);
    // Claims all lines even if the source is only partly decoded; InitializePixelMap puts the
    // source's counts back afterwards.
    out_pixmap->fDecodedLines = out_pixmap->fHeight;
}

// The size of out_pixmap decides how much is copied; in_src_x and in_src_y place that rectangle in
// the source, and it must lie fully inside. The 32-bit types can't be mixed here.
void TWWWPixelMap_CopyPartialToSameType(const TWWWPixelMap* self, int32_t in_src_x, int32_t in_src_y,
                                        TWWWPixelMap* out_pixmap)
{
    if (!TOVA2_CODEC_CHECK(self->fPixelMapType == out_pixmap->fPixelMapType) ||
        !TOVA2_CODEC_CHECK(in_src_x >= 0 && in_src_y >= 0) ||
        !TOVA2_CODEC_CHECK(in_src_x + out_pixmap->fWidth <= self->fWidth) ||
        !TOVA2_CODEC_CHECK(in_src_y + out_pixmap->fHeight <= self->fHeight))
        return;
    Locked src(self), dst(out_pixmap);
    if (!src.Pixels() || !dst.Pixels())
        return;
    const int32_t bpp = self->fPixelMapClass->fBytesPerPixel;
    const bool mask = src.Mask() && dst.Mask();
    for (int32_t y = 0; y < out_pixmap->fHeight; ++y) {
        tova_mem_copy(dst.Pixels() + int64_t{y} * out_pixmap->fRowBytes,
                      src.Pixels() + int64_t{in_src_y + y} * self->fRowBytes + int64_t{in_src_x} * bpp,
                      out_pixmap->fWidth * bpp);
        if (mask)
            tova_mem_copy(dst.Mask() + int64_t{y} * out_pixmap->fMaskRowBytes,
                          src.Mask() + int64_t{in_src_y + y} * self->fMaskRowBytes + in_src_x, out_pixmap->fWidth);
    }
    out_pixmap->fDecodedLines = out_pixmap->fHeight;
}

tova_bool TWWWPixelMap_Resize(const TWWWPixelMap* self, int32_t in_width, int32_t in_height,
                              TWWWPixelMap* out_pixmap)
{
    const TRect whole{0, 0, in_width, in_height};
    return TWWWPixelMap_ResizePartial(self, in_width, in_height, &whole, out_pixmap);
}

tova_bool TWWWPixelMap_ResizePartial(const TWWWPixelMap* self, int32_t in_width, int32_t in_height,
                                     const TRect* in_dest_r, TWWWPixelMap* out_pixmap)
{
    if (!TOVA2_CODEC_CHECK(self->fPixelMapType == out_pixmap->fPixelMapType) ||
        !TOVA2_CODEC_CHECK(in_dest_r->fX >= 0 && in_dest_r->fY >= 0) ||
        !TOVA2_CODEC_CHECK(in_dest_r->fX + in_dest_r->fWidth <= in_width) ||
        !TOVA2_CODEC_CHECK(in_dest_r->fY + in_dest_r->fHeight <= in_height))
        return tova_false;
    if (in_width <= 0 || in_height <= 0 || in_dest_r->fWidth < 0 || in_dest_r->fHeight < 0)
        return tova_false;
    if (!TOVA2_CODEC_CHECK(self->fPixelMapClass->fResizeProc != nullptr))
        return tova_false;
    // InitializePixelMap passes a map that has a type but no size or pixels, so the resize
    // procedure has to provide both.
    if (!self->fPixelMapClass->fResizeProc(self, in_width, in_height, in_dest_r, out_pixmap))
        return tova_false;
    const int32_t H = self->fHeight, h = in_height, y0 = in_dest_r->fY, hr = in_dest_r->fHeight;
    if (H > 0) {
        const auto scaled = [&](int64_t line) { return Clamp(CeilDiv(h * line, H) - y0, 0, hr); };
        out_pixmap->fDecodedLines = scaled(self->fDecodedLines);
        const int32_t first = scaled(self->fUpdateTop);
        const int32_t end = scaled(int64_t{self->fUpdateTop} + self->fUpdateLines);
        out_pixmap->fUpdateTop = first;
        out_pixmap->fUpdateLines = end > first ? end - first : 0;
    }
    constexpr uint32_t taken = TOVA_WWWPIXMAP_FLAG_OPTIMIZED | TOVA_WWWPIXMAP_FLAG_ALLOPAQUE;
    out_pixmap->fPixelMapFlag = (out_pixmap->fPixelMapFlag & ~taken) | (self->fPixelMapFlag & taken);
    return tova_true;
}

void TWWWPixelMap_BitBltToSameType(const TWWWPixelMap* self, int32_t in_src_x, int32_t in_src_y,
                                   TWWWPixelMap* out_pixmap, const TRect* in_dest_r)
{
    // Both rectangles must lie inside their maps: nothing outside either is touched.
    const TRect src{in_src_x, in_src_y, in_dest_r->fWidth, in_dest_r->fHeight};
    const TRect srcWhole{0, 0, self->fWidth, self->fHeight};
    const TRect dstWhole{0, 0, out_pixmap->fWidth, out_pixmap->fHeight};
    if (!TOVA2_CODEC_CHECK(TRect_IsRectIn(&srcWhole, &src)) || !TOVA2_CODEC_CHECK(TRect_IsRectIn(&dstWhole, in_dest_r)))
        return;
    if (in_dest_r->fWidth <= 0 || in_dest_r->fHeight <= 0)
        return;
    if (TOVA2_CODEC_CHECK(self->fPixelMapClass->fBitBltProc != nullptr))
        self->fPixelMapClass->fBitBltProc(self, in_src_x, in_src_y, out_pixmap, in_dest_r);
}

// in_dest_r is where the whole source would land and may reach outside out_pixmap; in_clip_r is
// the part to draw and must lie within both. A destination from -20 to 180 with a clip of 0 to 100
// suits a map 100 wide.
void TWWWPixelMap_StretchBltToSameType(const TWWWPixelMap* self, TWWWPixelMap* out_pixmap, const TRect* in_dest_r,
                                       const TRect* in_clip_r)
{
    if (!TOVA2_CODEC_CHECK(TRect_IsRectIn(in_dest_r, in_clip_r)) ||
        !TOVA2_CODEC_CHECK(in_clip_r->fX + in_clip_r->fWidth <= out_pixmap->fWidth &&
                           in_clip_r->fY + in_clip_r->fHeight <= out_pixmap->fHeight) ||
        !TOVA2_CODEC_CHECK(in_clip_r->fX >= 0 && in_clip_r->fY >= 0))
        return;
    if (in_dest_r->fWidth <= 0 || in_dest_r->fHeight <= 0 || in_clip_r->fWidth <= 0 || in_clip_r->fHeight <= 0)
        return;
    if (TOVA2_CODEC_CHECK(self->fPixelMapClass->fStretchBltProc != nullptr))
        self->fPixelMapClass->fStretchBltProc(self, out_pixmap, in_dest_r, in_clip_r);
}

// The area is cut twice: to the map, then to what still lands inside after the move. In a map 100
// wide with dx 30, shifted spans -30 to 70, so of the full width columns 0 to 69 are copied to 30
// to 99.
void TWWWPixelMap_CopyArea(TWWWPixelMap* self, const TRect* rect, int32_t dx, int32_t dy)
{
    const TRect whole{0, 0, self->fWidth, self->fHeight};
    const TRect shifted{-dx, -dy, self->fWidth, self->fHeight};
    const TRect moved = TRect_Intersection(TRect_Intersection(*rect, whole), shifted);
    if (!TOVA2_CODEC_CHECK(self->fPixelMapClass->fCopyAreaProc != nullptr))
        return;
    if (moved.fWidth > 0 && moved.fHeight > 0)
        self->fPixelMapClass->fCopyAreaProc(self, &moved, dx, dy);
}

tova_bool TWWWPixelMap_Optimize(TWWWPixelMap* self, int32_t in_native_type)
{
    // The flag stands for a finished conversion, so a marked map is accepted without comparing its
    // type with in_native_type.
    if (self->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_OPTIMIZED)
        return tova_true;
    if (in_native_type != self->fPixelMapType) {
        const TWWWPixelMapClass* to = WWWPixelMap_GetClass(in_native_type);
        if (!to->fConvertProc) {
            TOVA2_CODEC_CHECK(tova_false);
            return tova_false;
        }
        if (!to->fConvertProc(self, in_native_type))
            return tova_false;
    }
    self->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_OPTIMIZED;
    return tova_true;
}

namespace {

// Typed like the source, with its options, before it is filled.
void StartFrom(TWWWPixelMap* out_pixmap, const TWWWPixelMap* in_src)
{
    TWWWPixelMap_Initialize(out_pixmap, in_src->fOptions);
    TWWWPixelMap_SetType(out_pixmap, in_src->fPixelMapType);
    TWWWPixelMap_SetPaletteType(out_pixmap, in_src->fPaletteType);
}

// Taking over the optimized flag makes Optimize return at once for a source already converted. A
// failed conversion finalizes the map, so callers need no cleanup.
tova_bool FinishFrom(TWWWPixelMap* out_pixmap, int32_t in_native_type, const TWWWPixelMap* in_src)
{
    out_pixmap->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED | (in_src->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_OPTIMIZED);
    if (TWWWPixelMap_Optimize(out_pixmap, in_native_type))
        return tova_true;
    TWWWPixelMap_Finalize(out_pixmap);
    return tova_false;
}

}  // namespace

// Equal size takes a plain copy, any other size goes through Resize; both then convert to the
// native type. On false the map has been finalized and owns nothing.
tova_bool TWWWPixelMap_InitializePixelMap(TWWWPixelMap* out_pixmap, int32_t in_native_type, int32_t in_width,
                                          int32_t in_height, const TWWWPixelMap* in_src)
{
    StartFrom(out_pixmap, in_src);
    if (in_width == in_src->fWidth && in_height == in_src->fHeight) {
        TWWWPixelMap_SetSize(out_pixmap, in_width, in_height);
        if (!TWWWPixelMap_AllocPixels(out_pixmap)) {
            TWWWPixelMap_Finalize(out_pixmap);
            return tova_false;
        }
        TWWWPixelMap_CopyToSameType(in_src, out_pixmap);
        // CopyToSameType has set the full height, but the source may still be decoding.
        out_pixmap->fDecodedLines = in_src->fDecodedLines;
        out_pixmap->fUpdateTop = in_src->fUpdateTop;
        out_pixmap->fUpdateLines = in_src->fUpdateLines;
    } else if (!TWWWPixelMap_Resize(in_src, in_width, in_height, out_pixmap)) {
        TWWWPixelMap_Finalize(out_pixmap);
        return tova_false;
    }
    return FinishFrom(out_pixmap, in_native_type, in_src);
}

// in_width and in_height are the scaled size of the whole source and in_rect is a cut in those
// coordinates, so a size equal to the source's means copying without scaling.
tova_bool TWWWPixelMap_InitializePartialPixelMap(TWWWPixelMap* out_pixmap, int32_t in_native_type, int32_t in_width,
                                                 int32_t in_height, const TRect* in_rect, const TWWWPixelMap* in_src)
{
    StartFrom(out_pixmap, in_src);
    if (in_width == in_src->fWidth && in_height == in_src->fHeight) {
        const int32_t y0 = in_rect->fY, hr = in_rect->fHeight;
        TWWWPixelMap_SetSize(out_pixmap, in_rect->fWidth, hr);
        if (!TWWWPixelMap_AllocPixels(out_pixmap)) {
            TWWWPixelMap_Finalize(out_pixmap);
            return tova_false;
        }
        TWWWPixelMap_CopyPartialToSameType(in_src, in_rect->fX, y0, out_pixmap);
        out_pixmap->fDecodedLines = Clamp(in_src->fDecodedLines - y0, 0, hr);
        out_pixmap->fUpdateTop = Clamp(in_src->fUpdateTop - y0, 0, hr);
        int32_t end = in_src->fUpdateTop + in_src->fUpdateLines - y0;
        end = end < hr ? end : hr;
        out_pixmap->fUpdateLines = end > out_pixmap->fUpdateTop ? end - out_pixmap->fUpdateTop : 0;
    } else if (!TWWWPixelMap_ResizePartial(in_src, in_width, in_height, in_rect, out_pixmap)) {
        TWWWPixelMap_Finalize(out_pixmap);
        return tova_false;
    }
    return FinishFrom(out_pixmap, in_native_type, in_src);
}

}  // namespace tova2
