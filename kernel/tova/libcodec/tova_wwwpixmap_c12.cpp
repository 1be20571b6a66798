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

const TWWWPixelMapClass kWWWPixelMapClass_RGB12 = {
    .fPixelMapType = TOVA_WWWPIXMAP_RGB12,
    .fBytesPerPixel = 2,
    .fClearRectProc = ClearRect<P, 0>,
    .fFillRectProc = FillRect<P, 0>,
    .fResizeProc = ResizeNearest<P, false>,
    .fBitBltProc = BitBlt<P, Test::None, Opaque::Ignored, OutIsSameType>,
    .fConvertProc = ConvertProc<kToRGB12>,
    .fStretchBltProc = StretchBlt<P, Test::None, Opaque::Ignored, OutIsSameType>,
    .fCopyAreaProc = CopyArea<P>,
};

const TWWWPixelMapClass kWWWPixelMapClass_RGB12MASK = {
    .fPixelMapType = TOVA_WWWPIXMAP_RGB12MASK,
    .fBytesPerPixel = 2,
    .fClearRectProc = ClearRect<P, 0>,
    .fFillRectProc = FillRect<P, 0>,
    .fResizeProc = ResizeNearest<P, true>,
    .fBitBltProc = BitBlt<P, Test::Mask, Opaque::Ignored, OutIsPartner16>,
    .fConvertProc = ConvertProc<kToRGB12MASK>,
    .fStretchBltProc = StretchBlt<P, Test::Mask, Opaque::Ignored, OutIsPartner16>,
    .fCopyAreaProc = nullptr,
};

}  // namespace wwwpixmap
