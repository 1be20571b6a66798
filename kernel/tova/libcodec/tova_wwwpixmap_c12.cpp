// Pixel map: routine records of the 12-bit (RGB444 in 16-bit words) types.
#include "tova/libcodec/tova_wwwpixmap_impl.h"

namespace wwwpixmap {

namespace {

using P = uint16_t;

// The 12-bit targets take palette indices only as CLUT8.
constexpr ConvertRule kToRGB12[] = {
    {TOVA_WWWPIXMAP_RGB32, Via::Reduce32, ReduceRow<PixelRGB12, false>, false},
    {TOVA_WWWPIXMAP_CLUT8, Via::Palette, nullptr, false},
};
constexpr ConvertRule kToRGB12MASK[] = {
    {TOVA_WWWPIXMAP_ARGB32, Via::Reduce32, ReduceRow<PixelRGB12, true>, false},
    {TOVA_WWWPIXMAP_CLUT8, Via::Palette, nullptr, false},
};

}  // namespace

const TWWWPixelMapClass kWWWPixelMapClass_RGB12 = PixelClass<P, Test::None, Opaque::Ignored, OutIsSameType>(
    TOVA_WWWPIXMAP_RGB12, ClearRect<P, 0>, FillRect<P, 0>, ConvertProc<kToRGB12>, CopyArea<P>);

const TWWWPixelMapClass kWWWPixelMapClass_RGB12MASK = PixelClass<P, Test::Mask, Opaque::Ignored, OutIsPartner16>(
    TOVA_WWWPIXMAP_RGB12MASK, ClearRect<P, 0>, FillRect<P, 0>, ConvertProc<kToRGB12MASK>, nullptr);

}  // namespace wwwpixmap
