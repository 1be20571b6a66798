// Pixel map: routine records of the 32-bit types.
#include "tova/libcodec/tova_wwwpixmap_impl.h"

namespace wwwpixmap {

namespace {

bool OutIs32(const TWWWPixelMap*, const TWWWPixelMap* out_pixmap)
{
    return WWWPIXMAP_CHECK(out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_RGB32 ||
                           out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_ARGB32);
}
bool OutIs4Bytes(const TWWWPixelMap*, const TWWWPixelMap* out_pixmap)
{
    return WWWPIXMAP_CHECK(TWWWPixelMap_Class(out_pixmap)->fBytesPerPixel == 4);
}
bool OutIsSpecial32(const TWWWPixelMap*, const TWWWPixelMap* out_pixmap)
{
    return WWWPIXMAP_CHECK(out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_SPECIAL32);
}

using P = uint32_t;

constexpr ConvertRule kToRGB32[] = {
    {TOVA_WWWPIXMAP_ARGB16_RE, Via::Expand16RE, nullptr, false},
    WWWPIXMAP_PALETTE_RULES,
};
constexpr ConvertRule kToRGB32MASK[] = {
    {TOVA_WWWPIXMAP_ARGB32, Via::Reduce32, ReduceRow<PixelSame32, true>, false},
    WWWPIXMAP_PALETTE_RULES,
};
constexpr ConvertRule kToSPECIAL32[] = {
    {TOVA_WWWPIXMAP_RGB32, Via::Host, nullptr, false},
    {TOVA_WWWPIXMAP_ARGB32, Via::Host, nullptr, false},
    WWWPIXMAP_PALETTE_RULES,
};
constexpr ConvertRule kToSPECIAL32MASK[] = {
    {TOVA_WWWPIXMAP_ARGB32, Via::Host, nullptr, false},
    WWWPIXMAP_PALETTE_RULES,
};

}  // namespace

const TWWWPixelMapClass kWWWPixelMapClass_RGB32 = PixelClass<P, Test::None, Opaque::Ignored, OutIs32>(
    TOVA_WWWPIXMAP_RGB32, ClearRect<P, 0xFF000000u>, FillRect<P, 0>, ConvertProc<kToRGB32>, CopyArea<P>);

const TWWWPixelMapClass kWWWPixelMapClass_ARGB32 = PixelClass<P, Test::AlphaByte, Opaque::Ignored, OutIs32>(
    TOVA_WWWPIXMAP_ARGB32, ClearRect<P, 0xFF000000u>, FillRect<P, 0>, ConvertProc<kToRGB32>, nullptr);

const TWWWPixelMapClass kWWWPixelMapClass_RGB32MASK = PixelClass<P, Test::Mask, Opaque::Ignored, OutIs4Bytes>(
    TOVA_WWWPIXMAP_RGB32MASK, nullptr, nullptr, ConvertProc<kToRGB32MASK>, CopyArea<P>);

const TWWWPixelMapClass kWWWPixelMapClass_SPECIAL32 = PixelClass<P, Test::None, Opaque::Required, OutIsSpecial32>(
    TOVA_WWWPIXMAP_SPECIAL32, ClearRect<P, 0>, FillRect<P, 0>, ConvertProc<kToSPECIAL32>, CopyArea<P>);

const TWWWPixelMapClass kWWWPixelMapClass_SPECIAL32MASK = PixelClass<P, Test::Mask, Opaque::Ignored, OutIs4Bytes>(
    TOVA_WWWPIXMAP_SPECIAL32MASK, ClearRect<P, 0>, FillRect<P, 0>, ConvertProc<kToSPECIAL32MASK>, nullptr);

}  // namespace wwwpixmap
