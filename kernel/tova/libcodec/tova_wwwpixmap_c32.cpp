// Pixel map: routine records of the 32-bit types.
#include "tova/libcodec/tova_wwwpixmap_impl.h"

namespace wwwpixmap {

namespace {

bool OutIs32(const TWWWPixelMap*, const TWWWPixelMap* out_pixmap)
{
    return WWWPIXMAP_CHECK(out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_RGB32 ||
                           out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_ARGB32);
}
// Checks the pixel size, not the type: the masked copies store whole 4-byte words, so a target
// with narrower pixels would be written past its row ends.
bool OutIs4Bytes(const TWWWPixelMap*, const TWWWPixelMap* out_pixmap)
{
    return WWWPIXMAP_CHECK(TWWWPixelMap_Class(out_pixmap)->fBytesPerPixel == 4);
}
bool OutIsSpecial32(const TWWWPixelMap*, const TWWWPixelMap* out_pixmap)
{
    return WWWPIXMAP_CHECK(out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_SPECIAL32);
}

using P = uint32_t;

// Serves both the RGB32 and ARGB32 records; in_to_type decides which one results. The 16-bit
// source goes into a new map since its pixels grow: at width 5 a row goes from 12 bytes to 20.
constexpr ConvertRule kToRGB32[] = {
    {TOVA_WWWPIXMAP_ARGB16_RE, Via::Expand16RE, nullptr, false},
    WWWPIXMAP_PALETTE_RULES,
};
// Pixel size stays 4 bytes, so each word is rewritten where it was read, and its mask byte comes
// from that same word. An RGB32 source has no rule here and ends in the assertion with the map
// unchanged.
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

const TWWWPixelMapClass kWWWPixelMapClass_RGB32 = {
    .fPixelMapType = TOVA_WWWPIXMAP_RGB32,
    .fBytesPerPixel = 4,
    .fClearRectProc = ClearRect<P, 0xFF000000u>,
    .fFillRectProc = FillRect<P, 0>,
    .fResizeProc = ResizeNearest<P, false>,
    .fBitBltProc = BitBlt<P, Test::None, Opaque::Ignored, OutIs32>,
    .fConvertProc = ConvertProc<kToRGB32>,
    .fStretchBltProc = StretchBlt<P, Test::None, Opaque::Ignored, OutIs32>,
    .fCopyAreaProc = CopyArea<P>,
};

// A high byte of 0xFF means transparent here: a cleared pixel, 0xFF000000, fails the test and is
// skipped, while 0x80123456 is stored whole, without blending.
const TWWWPixelMapClass kWWWPixelMapClass_ARGB32 = {
    .fPixelMapType = TOVA_WWWPIXMAP_ARGB32,
    .fBytesPerPixel = 4,
    .fClearRectProc = ClearRect<P, 0xFF000000u>,
    .fFillRectProc = FillRect<P, 0>,
    .fResizeProc = ResizeNearest<P, false>,
    .fBitBltProc = BitBlt<P, Test::AlphaByte, Opaque::Ignored, OutIs32>,
    .fConvertProc = ConvertProc<kToRGB32>,
    .fStretchBltProc = StretchBlt<P, Test::AlphaByte, Opaque::Ignored, OutIs32>,
    .fCopyAreaProc = nullptr,
};

const TWWWPixelMapClass kWWWPixelMapClass_RGB32MASK = {
    .fPixelMapType = TOVA_WWWPIXMAP_RGB32MASK,
    .fBytesPerPixel = 4,
    .fClearRectProc = nullptr,
    .fFillRectProc = nullptr,
    .fResizeProc = ResizeNearest<P, true>,
    .fBitBltProc = BitBlt<P, Test::Mask, Opaque::Ignored, OutIs4Bytes>,
    .fConvertProc = ConvertProc<kToRGB32MASK>,
    .fStretchBltProc = StretchBlt<P, Test::Mask, Opaque::Ignored, OutIs4Bytes>,
    .fCopyAreaProc = CopyArea<P>,
};

// Copies move rows untested, so a map that is not all opaque is refused with an assertion;
// otherwise its transparent pixels would be painted as solid.
const TWWWPixelMapClass kWWWPixelMapClass_SPECIAL32 = {
    .fPixelMapType = TOVA_WWWPIXMAP_SPECIAL32,
    .fBytesPerPixel = 4,
    .fClearRectProc = ClearRect<P, 0>,
    .fFillRectProc = FillRect<P, 0>,
    .fResizeProc = ResizeNearest<P, false>,
    .fBitBltProc = BitBlt<P, Test::None, Opaque::Required, OutIsSpecial32>,
    .fConvertProc = ConvertProc<kToSPECIAL32>,
    .fStretchBltProc = StretchBlt<P, Test::None, Opaque::Required, OutIsSpecial32>,
    .fCopyAreaProc = CopyArea<P>,
};

// Clearing writes 0 and sets the mask bytes to 255, so the copies skip those pixels; filling sets
// them to 0, which makes even a fill value of 0 visible.
const TWWWPixelMapClass kWWWPixelMapClass_SPECIAL32MASK = {
    .fPixelMapType = TOVA_WWWPIXMAP_SPECIAL32MASK,
    .fBytesPerPixel = 4,
    .fClearRectProc = ClearRect<P, 0>,
    .fFillRectProc = FillRect<P, 0>,
    .fResizeProc = ResizeNearest<P, true>,
    .fBitBltProc = BitBlt<P, Test::Mask, Opaque::Ignored, OutIs4Bytes>,
    .fConvertProc = ConvertProc<kToSPECIAL32MASK>,
    .fStretchBltProc = StretchBlt<P, Test::Mask, Opaque::Ignored, OutIs4Bytes>,
    .fCopyAreaProc = nullptr,
};

}  // namespace wwwpixmap
