// Pixel map: routine records of the index types (raw indices and CLUT8).
#include "tova/libcodec/tova_wwwpixmap_impl.h"

namespace wwwpixmap {

namespace {

constexpr uint8_t kTransparentIndex = 8;

bool OutIsIndex(const TWWWPixelMap*, const TWWWPixelMap* out_pixmap)
{
    return WWWPIXMAP_CHECK(out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_CLUTINDEX);
}

// The index map does not scale: out takes the whole virtual size, transparent,
// with the part of the source inside the rectangle at its top-left corner.
tova_bool ResizeCrop(const TWWWPixelMap* self, int32_t in_width, int32_t in_height, const TRect* in_dest_r,
                     TWWWPixelMap* out_pixmap)
{
    TOVA_ASSERT(self->fPixelMapType == out_pixmap->fPixelMapType);
    TWWWPixelMap_SetSize(out_pixmap, in_width, in_height);
    if (!TWWWPixelMap_AllocPixels(out_pixmap))
        return tova_false;
    PixelLock src(self);
    PixelLock dst(out_pixmap);
    if (!src || !dst)
        return tova_true;
    std::memset(dst.fPixels, kTransparentIndex, static_cast<size_t>(out_pixmap->fRowBytes) * out_pixmap->fHeight);
    const int64_t right = int64_t{in_dest_r->fX} + in_dest_r->fWidth;
    const int64_t bottom = int64_t{in_dest_r->fY} + in_dest_r->fHeight;
    const int32_t columnEnd = static_cast<int32_t>(right < self->fWidth ? right : self->fWidth);
    const int32_t rowEnd = static_cast<int32_t>(bottom < self->fHeight ? bottom : self->fHeight);
    if (columnEnd <= in_dest_r->fX)
        return tova_true;
    for (int32_t y = in_dest_r->fY; y < rowEnd; ++y)
        std::memcpy(dst.Row(y - in_dest_r->fY), src.Row(y) + in_dest_r->fX,
                    static_cast<size_t>(columnEnd - in_dest_r->fX));
    return tova_true;
}

// Optimising to the index type only marks the map.
tova_bool ConvertToIndex(TWWWPixelMap*, int32_t) { return tova_true; }

}  // namespace

const TWWWPixelMapClass kWWWPixelMapClass_CLUTINDEX = {
    .fPixelMapType = TOVA_WWWPIXMAP_CLUTINDEX,
    .fBytesPerPixel = 1,
    .fClearRectProc = ClearRect<uint8_t, kTransparentIndex>,
    .fFillRectProc = nullptr,
    .fResizeProc = ResizeCrop,
    .fBitBltProc = BitBlt<uint8_t, Test::Index, Opaque::Ignored, OutIsIndex>,
    .fConvertProc = ConvertToIndex,
    .fStretchBltProc = nullptr,
    .fCopyAreaProc = nullptr,
};

// CLUT8 is only ever a conversion source; its record sizes its maps.
const TWWWPixelMapClass kWWWPixelMapClass_CLUT8 = {
    .fPixelMapType = TOVA_WWWPIXMAP_CLUT8,
    .fBytesPerPixel = 1,
    .fClearRectProc = nullptr,
    .fFillRectProc = nullptr,
    .fResizeProc = nullptr,
    .fBitBltProc = nullptr,
    .fConvertProc = nullptr,
    .fStretchBltProc = nullptr,
    .fCopyAreaProc = nullptr,
};

}  // namespace wwwpixmap
