// Pixel map: routine records of the 16-bit types, and the filtered shrinking
// of the byte-reversed ones.
#include "tova/libcodec/tova_wwwpixmap_impl.h"

namespace wwwpixmap {

namespace {

using P = uint16_t;

// ---- Filtered shrinking ----------------------------------------------------------------------
// RGB565 high byte first; the mask (masked type) is one more channel.
struct Sample {
    // Four separate channels, so blends never carry from one colour into another. fMask stays 0
    // for the unmasked type, which lets both filters run the same arithmetic for either type.
    int32_t fRed, fGreen, fBlue, fMask;
};

template <bool kMasked>
inline Sample ReadSample(const PixelLock& src, int32_t rowBytes, int32_t maskRowBytes, int32_t x, int32_t y)
{
    // The casts widen y and x before multiplying, so the offset into a very large picture is
    // formed at pointer width and cannot overflow 32 bits.
    const uint8_t* at = src.fPixels + static_cast<ptrdiff_t>(y) * rowBytes + 2 * static_cast<ptrdiff_t>(x);
    // The word is put together byte by byte, so the result does not depend on the processor's byte
    // order: bytes F8 00 give 0xF800, pure red.
    const uint16_t v = static_cast<uint16_t>(at[0] << 8 | at[1]);
    // A picture without its mask buffer reads as opaque.
    const int32_t mask = kMasked && src.fMask ? src.fMask[static_cast<ptrdiff_t>(y) * maskRowBytes + x] : 0;
    return Sample{Red565(v), Green565(v), Blue565(v), mask};
}

// mask may be nil only when kMasked is false; the masked form stores through it unchecked, so
// callers test the out map's mask before their loops.
template <bool kMasked>
inline void WriteSample(uint8_t* pixel, uint8_t* mask, int32_t red, int32_t green, int32_t blue, int32_t maskValue)
{
    const uint16_t v = static_cast<uint16_t>(Pack565(red, green, blue) & 0xFFFF);
    // High byte first, the mirror of ReadSample: 0xF800 is stored as F8 00.
    pixel[0] = static_cast<uint8_t>(v >> 8);
    pixel[1] = static_cast<uint8_t>(v);
    if constexpr (kMasked)
        *mask = static_cast<uint8_t>(maskValue & 0xFF);
}

// Sizes and allocates the out map for a filtered routine; locks follow.
bool PrepareOut(const TWWWPixelMap* self, const TRect* in_dest_r, TWWWPixelMap* out_pixmap)
{
    // Samples are read and written in one fixed pixel layout, so both maps must already have the
    // same type.
    TOVA_ASSERT(self->fPixelMapType == out_pixmap->fPixelMapType);
    // The out map takes the size of the wanted rectangle, not of the whole scaled picture. Scaling
    // to 100 × 80 with a rectangle of 30 × 40 at (10, 20) gives a 30 × 40 map, whose pixel (0, 0)
    // is scaled pixel (10, 20). The loops therefore subtract fX and fY when they write, but not
    // when they look up the source.
    TWWWPixelMap_SetSize(out_pixmap, in_dest_r->fWidth, in_dest_r->fHeight);
    return TWWWPixelMap_AllocPixels(out_pixmap);
}

}  // namespace

// Box averaging: every destination pixel is the mean of the source block it
// covers; the scale is below one half both ways, so a block is at least 2 × 2.
template <bool kMasked>
tova_bool ResizeBox(const TWWWPixelMap* self, int32_t in_width, int32_t in_height, const TRect* in_dest_r,
                    TWWWPixelMap* out_pixmap)
{
    TOVA_ASSERT(self->fWidth > in_width && self->fHeight > in_height);
    if (in_width <= 0 || in_height <= 0)
        return tova_false;
    // Allocation has to come before the two locks, because an allocating call may move any block
    // that is not locked.
    if (!PrepareOut(self, in_dest_r, out_pixmap))
        return tova_false;
    PixelLock src(self);
    PixelLock dst(out_pixmap);
    // False reports a bad size or a failed allocation. A map that yields no address ends the
    // routine with true and no pixel written. Only the out mask is required; a source without one
    // reads as mask 0.
    if (!src || !dst || (kMasked && !dst.fMask))
        return tova_true;
    // The last argument is the furthest position looked up. The loops call At(y + 1) and At(x + 1)
    // for the end of a block, so it lies one past the rectangle, where BilinearRows stops one
    // earlier.
    const ScaleAxis rows(self->fHeight, in_height, in_dest_r->fY + in_dest_r->fHeight);
    const ScaleAxis columns(self->fWidth, in_width, in_dest_r->fX + in_dest_r->fWidth);
    for (int32_t y = in_dest_r->fY; y < in_dest_r->fY + in_dest_r->fHeight; ++y) {
        // Source rows from fValidRows on hold no picture yet. Once a block starts there, the later
        // ones do too, so the loop ends and the remaining out rows are left unwritten.
        const int32_t y0 = rows.At(y);
        if (y0 >= self->fValidRows)
            break;
        const int32_t y1 = rows.At(y + 1);
        uint8_t* to = dst.Row(y - in_dest_r->fY);
        uint8_t* maskTo = kMasked ? dst.MaskRow(y - in_dest_r->fY) : nullptr;
        for (int32_t x = in_dest_r->fX; x < in_dest_r->fX + in_dest_r->fWidth; ++x) {
            const int32_t x0 = columns.At(x);
            const int32_t x1 = columns.At(x + 1);
            // A channel sum can reach 255 times the block's pixel count, which passes 32 bits at
            // about 8.4 million source pixels per block.
            int64_t red = 0, green = 0, blue = 0, mask = 0;
            // Both ranges exclude their end, so neighbouring blocks neither overlap nor leave a
            // gap: with At(3) = 7 and At(4) = 10, out row 3 averages source rows 7, 8 and 9.
            for (int32_t sy = y0; sy < y1; ++sy) {
                for (int32_t sx = x0; sx < x1; ++sx) {
                    const Sample s = ReadSample<kMasked>(src, self->fRowBytes, self->fMaskRowBytes, sx, sy);
                    red += s.fRed;
                    green += s.fGreen;
                    blue += s.fBlue;
                    mask += s.fMask;
                }
            }
            const int64_t n = int64_t{y1 - y0} * (x1 - x0);
            // An empty block would divide by zero; its pixel is skipped instead.
            if (!WWWPIXMAP_CHECK(n != 0))
                continue;
            const int32_t column = x - in_dest_r->fX;
            // Divisions drop the remainder: reds 10, 11, 11, 11 sum to 43 and give 10. Mask bytes
            // are averaged like colours, so two of 255 and two of 0 give 127, a partly covered
            // edge.
            WriteSample<kMasked>(to + 2 * column, kMasked ? maskTo + column : nullptr, static_cast<int32_t>(red / n),
                                 static_cast<int32_t>(green / n), static_cast<int32_t>(blue / n),
                                 static_cast<int32_t>(mask / n));
        }
    }
    return tova_true;
}

// Bilinear interpolation between the four source pixels around each
// destination pixel's position, in integer type T for the weighted sums.
template <bool kMasked, typename T>
void BilinearRows(const TWWWPixelMap* self, int32_t in_width, int32_t in_height, const TRect* in_dest_r,
                  const PixelLock& src, PixelLock& dst)
{
    const int32_t W = self->fWidth, H = self->fHeight;
    // Common denominator of both weights, fx / in_width and fy / in_height. The cast makes the
    // product itself use type T.
    const T D2 = static_cast<T>(in_width) * in_height;
    // Starts at c00, adds the horizontal and vertical differences by weight, then the corner term,
    // and divides once at the end so that precision is lost only there. For a 4 × 4 target,
    // corners 0, 100, 50, 150 with fx = 2 and fy = 1 give (800 + 200 + 0) / 16 = 62.
    const auto channel = [&](T c00, T c01, T c10, T c11, T fx, T fy) {
        return static_cast<int32_t>(
            (c00 * D2 + (c01 - c00) * fx * in_height + (c10 - c00) * fy * in_width + (c00 - c01 - c10 + c11) * fx * fy) /
            D2);
    };
    const ScaleAxis rows(H, in_height, in_dest_r->fY + in_dest_r->fHeight - 1);
    const ScaleAxis columns(W, in_width, in_dest_r->fX + in_dest_r->fWidth - 1);
    for (int32_t y = in_dest_r->fY; y < in_dest_r->fY + in_dest_r->fHeight; ++y) {
        const int32_t sy = rows.At(y);
        if (sy >= self->fValidRows)
            break;
        // The fraction counts in steps of 1 / in_height, the unit channel expects for fy; fx
        // likewise counts in steps of 1 / in_width.
        const T fy = rows.Fraction(y);
        uint8_t* to = dst.Row(y - in_dest_r->fY);
        uint8_t* maskTo = kMasked ? dst.MaskRow(y - in_dest_r->fY) : nullptr;
        for (int32_t x = in_dest_r->fX; x < in_dest_r->fX + in_dest_r->fWidth; ++x) {
            const int32_t sx = columns.At(x);
            const T fx = columns.Fraction(x);
            // A sample outside the source repeats the one read just before it.
            const bool right = sx + 1 < W, below = sy + 1 < H;
            const Sample s00 = ReadSample<kMasked>(src, self->fRowBytes, self->fMaskRowBytes, sx, sy);
            // In the last column s01 equals s00 and s11 equals s10, so every horizontal term in
            // channel becomes zero.
            const Sample s01 = right ? ReadSample<kMasked>(src, self->fRowBytes, self->fMaskRowBytes, sx + 1, sy) : s00;
            const Sample s10 = below ? ReadSample<kMasked>(src, self->fRowBytes, self->fMaskRowBytes, sx, sy + 1) : s01;
            const Sample s11 =
                right && below ? ReadSample<kMasked>(src, self->fRowBytes, self->fMaskRowBytes, sx + 1, sy + 1) : s10;
            const int32_t column = x - in_dest_r->fX;
            WriteSample<kMasked>(to + 2 * column, kMasked ? maskTo + column : nullptr,
                                 channel(s00.fRed, s01.fRed, s10.fRed, s11.fRed, fx, fy),
                                 channel(s00.fGreen, s01.fGreen, s10.fGreen, s11.fGreen, fx, fy),
                                 channel(s00.fBlue, s01.fBlue, s10.fBlue, s11.fBlue, fx, fy),
                                 channel(s00.fMask, s01.fMask, s10.fMask, s11.fMask, fx, fy));
        }
    }
}

// Every weighted sum is at most 5 × 255 × W' × H' in size: up to a million
// destination pixels it is summed in 32 bits, beyond in 64 bits (where 32
// would overflow), with the same quotient.
template <bool kMasked>
tova_bool ResizeBilinear(const TWWWPixelMap* self, int32_t in_width, int32_t in_height, const TRect* in_dest_r,
                         TWWWPixelMap* out_pixmap)
{
    if (!PrepareOut(self, in_dest_r, out_pixmap))
        return tova_false;
    PixelLock src(self);
    PixelLock dst(out_pixmap);
    if (!src || !dst || (kMasked && !dst.fMask))
        return tova_true;
    // At the limit a sum is at most 5 × 255 × 1,000,000 = 1,275,000,000, which fits a signed
    // 32-bit integer. The product tested here is itself formed in 64 bits.
    if (int64_t{in_width} * in_height <= 1000000)
        BilinearRows<kMasked, int32_t>(self, in_width, in_height, in_dest_r, src, dst);
    else
        BilinearRows<kMasked, int64_t>(self, in_width, in_height, in_dest_r, src, dst);
    return tova_true;
}

// The template bodies stand in this source file, so other files can link only to the forms
// instantiated here.
template tova_bool ResizeBox<false>(const TWWWPixelMap*, int32_t, int32_t, const TRect*, TWWWPixelMap*);
template tova_bool ResizeBox<true>(const TWWWPixelMap*, int32_t, int32_t, const TRect*, TWWWPixelMap*);
template tova_bool ResizeBilinear<false>(const TWWWPixelMap*, int32_t, int32_t, const TRect*, TWWWPixelMap*);
template tova_bool ResizeBilinear<true>(const TWWWPixelMap*, int32_t, int32_t, const TRect*, TWWWPixelMap*);

namespace {

// Each rule pairs a source type with the way it is converted to the table's target. ARGB32 is not
// listed, as plain RGB565 has nowhere to keep transparency.
constexpr ConvertRule kToRGB16[] = {
    {TOVA_WWWPIXMAP_RGB32, Via::Reduce32, ReduceRow<PixelRGB16, false>, false},
    WWWPIXMAP_PALETTE_RULES,
};
constexpr ConvertRule kToRGB16_RE[] = {
    {TOVA_WWWPIXMAP_RGB32, Via::Reduce32, ReduceRow<PixelRGB16RE, false>, false},
    WWWPIXMAP_PALETTE_RULES,
};
// Bit 15 can hold transparency, so both 32-bit types are accepted. ARGB16_RE has the same bits in
// the other byte order and needs only a swap.
constexpr ConvertRule kToARGB16[] = {
    {TOVA_WWWPIXMAP_RGB32, Via::Reduce32, ReduceRow<PixelARGB16, false>, false},
    {TOVA_WWWPIXMAP_ARGB32, Via::Reduce32, ReduceRow<PixelARGB16, false>, false},
    {TOVA_WWWPIXMAP_ARGB16_RE, Via::SwapBytes16, nullptr, false},
    WWWPIXMAP_PALETTE_RULES,
};
// Only ARGB32 among the 32-bit types leads here, since it carries the transparency that belongs in
// the mask.
constexpr ConvertRule kToRGB16MASK[] = {
    {TOVA_WWWPIXMAP_ARGB32, Via::Reduce32, ReduceRow<PixelRGB16, true>, false},
    WWWPIXMAP_PALETTE_RULES,
};
constexpr ConvertRule kToRGB16MASK_RE[] = {
    {TOVA_WWWPIXMAP_ARGB32, Via::Reduce32, ReduceRow<PixelRGB16RE, true>, false},
    WWWPIXMAP_PALETTE_RULES,
};
// ARGB16 needs its own path because the layouts differ: red and green sit one bit higher here, and
// the flag bit means opaque, not transparent. Opaque red is 0x7C00 there and 0xF820 here.
constexpr ConvertRule kToRGAB16[] = {
    {TOVA_WWWPIXMAP_RGB32, Via::Reduce32, ReduceRow<PixelRGAB16, false>, false},
    {TOVA_WWWPIXMAP_ARGB32, Via::Reduce32, ReduceRow<PixelRGAB16, false>, false},
    {TOVA_WWWPIXMAP_ARGB16, Via::RGAB16From16, nullptr, false},
    WWWPIXMAP_PALETTE_RULES,
};
// The pixel layout belongs to the host, so the 32-bit rules name no row routine and go through
// Via::Host.
constexpr ConvertRule kToSPECIAL16[] = {
    {TOVA_WWWPIXMAP_RGB32, Via::Host, nullptr, true},
    {TOVA_WWWPIXMAP_ARGB32, Via::Host, nullptr, true},
    WWWPIXMAP_PALETTE_RULES,
};
constexpr ConvertRule kToSPECIAL16MASK[] = {
    {TOVA_WWWPIXMAP_ARGB32, Via::Host, nullptr, true},
    WWWPIXMAP_PALETTE_RULES,
};

}  // namespace

// From a 100 × 100 source, 49 × 49 uses Box, 50 × 50 and 49 × 80 use Bilinear, and 100 × 50 uses
// Nearest because its width does not shrink.
ShrinkFilter ChooseShrinkFilter(int32_t in_smooth, int32_t in_src_width, int32_t in_src_height, int32_t in_width,
                                int32_t in_height)
{
    if (in_smooth == 0)
        return ShrinkFilter::Nearest;
    // Tested first, since these sizes would also pass the bilinear test. The strict comparison
    // gives blocks of at least two pixels each way, and 64 bits keep the doubling from
    // overflowing.
    if (2 * int64_t{in_width} < in_src_width && 2 * int64_t{in_height} < in_src_height)
        return ShrinkFilter::Box;
    if (in_width < in_src_width && in_height < in_src_height)
        return ShrinkFilter::Bilinear;
    return ShrinkFilter::Nearest;
}

template <bool kMasked>
tova_bool ResizeFiltered(const TWWWPixelMap* self, int32_t in_width, int32_t in_height, const TRect* in_dest_r,
                         TWWWPixelMap* out_pixmap)
{
    // A map without a module has no setting to read and scales by nearest pixel.
    const int32_t smooth = self->fModule ? self->fModule->fSmoothResize : 0;
    switch (ChooseShrinkFilter(smooth, self->fWidth, self->fHeight, in_width, in_height)) {
    case ShrinkFilter::Box: return ResizeBox<kMasked>(self, in_width, in_height, in_dest_r, out_pixmap);
    case ShrinkFilter::Bilinear: return ResizeBilinear<kMasked>(self, in_width, in_height, in_dest_r, out_pixmap);
    case ShrinkFilter::Nearest: break;
    }
    // Picking whole 16-bit words mixes no channels, so the general routine serves the
    // byte-reversed types too.
    return ResizeNearest<P, kMasked>(self, in_width, in_height, in_dest_r, out_pixmap);
}
template tova_bool ResizeFiltered<false>(const TWWWPixelMap*, int32_t, int32_t, const TRect*, TWWWPixelMap*);
template tova_bool ResizeFiltered<true>(const TWWWPixelMap*, int32_t, int32_t, const TRect*, TWWWPixelMap*);

const TWWWPixelMapClass kWWWPixelMapClass_RGB16 = PixelClass<P, Test::None, Opaque::Ignored, OutIsSameType>(
    TOVA_WWWPIXMAP_RGB16, ClearRect<P, 0>, FillRect<P, 0>, ConvertProc<kToRGB16>, CopyArea<P>);

// Clear and fill are nil in this record, so code that reads it directly must expect that. The
// extra last argument puts the filtered resize in place.
const TWWWPixelMapClass kWWWPixelMapClass_RGB16_RE = PixelClass<P, Test::None, Opaque::Ignored, OutIsSameType>(
    TOVA_WWWPIXMAP_RGB16_RE, nullptr, nullptr, ConvertProc<kToRGB16_RE>, CopyArea<P>, ResizeFiltered<false>);

// Clearing stores 0x8000, the transparent bit, while fill adds no bit, so filled pixels are not
// marked transparent.
const TWWWPixelMapClass kWWWPixelMapClass_ARGB16 = PixelClass<P, Test::Bit15, Opaque::Shortcut, OutIsSameType>(
    TOVA_WWWPIXMAP_ARGB16, ClearRect<P, 0x8000>, FillRect<P, 0>, ConvertProc<kToARGB16>, CopyArea<P>);

// Masked types have no area copy: the last routine is nil in this record and the other masked
// ones.
const TWWWPixelMapClass kWWWPixelMapClass_RGB16MASK = PixelClass<P, Test::Mask, Opaque::Ignored, OutIsPartner16>(
    TOVA_WWWPIXMAP_RGB16MASK, ClearRect<P, 0>, FillRect<P, 0>, ConvertProc<kToRGB16MASK>, nullptr);

const TWWWPixelMapClass kWWWPixelMapClass_RGB16MASK_RE = PixelClass<P, Test::Mask, Opaque::Ignored, OutIsPartner16>(
    TOVA_WWWPIXMAP_RGB16MASK_RE, nullptr, nullptr, ConvertProc<kToRGB16MASK_RE>, nullptr, ResizeFiltered<true>);

// The reverse of ARGB16, as bit 5 means opaque: clearing to 0 leaves pixels transparent, and fill
// brings in 0x0020 to make them visible.
const TWWWPixelMapClass kWWWPixelMapClass_RGAB16 = PixelClass<P, Test::Bit5, Opaque::Shortcut, OutIsSameType>(
    TOVA_WWWPIXMAP_RGAB16, ClearRect<P, 0>, FillRect<P, 0x0020>, ConvertProc<kToRGAB16>, CopyArea<P>);

// No transparency test is possible on host-defined bits, hence Test::None.
const TWWWPixelMapClass kWWWPixelMapClass_SPECIAL16 = PixelClass<P, Test::None, Opaque::Required, OutIsSameType>(
    TOVA_WWWPIXMAP_SPECIAL16, ClearRect<P, 0>, FillRect<P, 0>, ConvertProc<kToSPECIAL16>, CopyArea<P>);

// Here transparency comes from the mask byte, so the host's pixel bits need not be understood.
const TWWWPixelMapClass kWWWPixelMapClass_SPECIAL16MASK = PixelClass<P, Test::Mask, Opaque::Ignored, OutIsPartner16>(
    TOVA_WWWPIXMAP_SPECIAL16MASK, ClearRect<P, 0>, FillRect<P, 0>, ConvertProc<kToSPECIAL16MASK>, nullptr);

}  // namespace wwwpixmap
