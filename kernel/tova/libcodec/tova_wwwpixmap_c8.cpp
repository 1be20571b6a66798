// Pixel map: routine records of the 8-bit types.
#include "tova/libcodec/tova_wwwpixmap_impl.h"

namespace wwwpixmap {

namespace {

// Unlike the 32-bit masked types, a masked 8-bit map draws only into its own unmasked partner;
// size alone is no match, as RGB8 and SPECIAL8 both use one byte per pixel.
bool OutIsPartner8(const TWWWPixelMap* self, const TWWWPixelMap* out_pixmap)
{
    return WWWPIXMAP_CHECK(
        (self->fPixelMapType == TOVA_WWWPIXMAP_RGB8MASK && out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_RGB8) ||
        (self->fPixelMapType == TOVA_WWWPIXMAP_SPECIAL8MASK && out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_SPECIAL8));
}

using P = uint8_t;

// Reduced rows are packed towards the block's start: at width 5 a row falls from 20 bytes to 8, so
// row 1 is read at offset 20 and written at 8, behind the reading.
constexpr ConvertRule kToRGB8[] = {
    {TOVA_WWWPIXMAP_RGB32, Via::Reduce32, ReduceRow<PixelRGB8, false>, false},
    WWWPIXMAP_PALETTE_RULES,
};
constexpr ConvertRule kToRGB8MASK[] = {
    {TOVA_WWWPIXMAP_ARGB32, Via::Reduce32, ReduceRow<PixelRGB8, true>, false},
    WWWPIXMAP_PALETTE_RULES,
};
// The last field asks for the block to be cut to 8-bit rows once the peer is done: a map 5 wide
// and 10 high goes from 200 bytes to 80.
constexpr ConvertRule kToSPECIAL8[] = {
    {TOVA_WWWPIXMAP_RGB32, Via::Host, nullptr, true},
    {TOVA_WWWPIXMAP_ARGB32, Via::Host, nullptr, true},
    WWWPIXMAP_PALETTE_RULES,
};
// The masked 8-bit host type keeps its block at the 32-bit size.
constexpr ConvertRule kToSPECIAL8MASK[] = {
    {TOVA_WWWPIXMAP_RGB32, Via::Host, nullptr, false},
    {TOVA_WWWPIXMAP_ARGB32, Via::Host, nullptr, false},
    WWWPIXMAP_PALETTE_RULES,
};

}  // namespace

const TWWWPixelMapClass kWWWPixelMapClass_RGB8 = PixelClass<P, Test::None, Opaque::Ignored, OutIsSameType>(
    TOVA_WWWPIXMAP_RGB8, nullptr, nullptr, ConvertProc<kToRGB8>, CopyArea<P>);

// The Mask test also selects the resize that carries the mask along, through PixelClass's default
// argument.
const TWWWPixelMapClass kWWWPixelMapClass_RGB8MASK = PixelClass<P, Test::Mask, Opaque::Ignored, OutIsPartner8>(
    TOVA_WWWPIXMAP_RGB8MASK, nullptr, nullptr, ConvertProc<kToRGB8MASK>, nullptr);

const TWWWPixelMapClass kWWWPixelMapClass_SPECIAL8 = PixelClass<P, Test::None, Opaque::Required, OutIsSameType>(
    TOVA_WWWPIXMAP_SPECIAL8, ClearRect<P, 0>, FillRect<P, 0>, ConvertProc<kToSPECIAL8>, CopyArea<P>);

const TWWWPixelMapClass kWWWPixelMapClass_SPECIAL8MASK = PixelClass<P, Test::Mask, Opaque::Ignored, OutIsPartner8>(
    TOVA_WWWPIXMAP_SPECIAL8MASK, ClearRect<P, 0>, FillRect<P, 0>, ConvertProc<kToSPECIAL8MASK>, nullptr);

}  // namespace wwwpixmap
