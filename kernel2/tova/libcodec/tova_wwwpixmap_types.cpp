// Pixel maps: the class record of each pixel type and the per-type procedures
// (clear, fill, resize, blit, convert, stretch, move).
//
// The procedures differ only in pixel size and in which pixels they skip, so
// each family is one procedure that asks the type what to do.
#include "tova/libcodec/tova_codec_impl.h"

#include "kernel/tova/libcodec/tova_wwwpixmap_pixel.h"

namespace tova2 {

using namespace codec;

namespace {

// ---- What a type skips when drawn ------------------------------------------------------
enum class Skip { None, Mask, Top8, Bit15, NotBit5, Index8, Refuse };

// The rule comes from the source map alone. ARGB32 and CLUTINDEX keep their per-pixel test even
// when the map is marked opaque, while ARGB16 and RGAB16 drop theirs and so can use the whole-row
// path in BitBlt. A SPECIAL type without a mask has no transparency test here, because its bits
// belong to the host, so unless the map is opaque it answers Refuse and DestinationFits turns the
// drawing down.
Skip SkipOf(const TWWWPixelMap* map)
{
    const bool opaque = TWWWPixelMap_IsAllOpaque(map);
    switch (map->fPixelMapType) {
    case TOVA_WWWPIXMAP_ARGB32: return Skip::Top8;
    case TOVA_WWWPIXMAP_ARGB16: return opaque ? Skip::None : Skip::Bit15;
    case TOVA_WWWPIXMAP_RGAB16: return opaque ? Skip::None : Skip::NotBit5;
    case TOVA_WWWPIXMAP_CLUTINDEX: return Skip::Index8;
    case TOVA_WWWPIXMAP_SPECIAL32:
    case TOVA_WWWPIXMAP_SPECIAL16:
    case TOVA_WWWPIXMAP_SPECIAL8: return opaque ? Skip::None : Skip::Refuse;
    default: return WWWPixelMap_IsMaskType(map->fPixelMapType) ? Skip::Mask : Skip::None;
    }
}

// The answer is all or nothing, with no blending: a mask byte of 255 skips the pixel, and 254
// still draws it at full strength. A null mask skips nothing, so a mask type whose map has no mask
// buffer is drawn whole. The pixel value is expected as LoadPixel returns it, in machine order.
bool Skipped(Skip skip, uint32_t pixel, const uint8_t* mask)
{
    switch (skip) {
    case Skip::Mask: return mask && *mask == 255;
    case Skip::Top8: return (pixel >> 24) == 0xFF;
    case Skip::Bit15: return (pixel & 0x8000) != 0;
    case Skip::NotBit5: return (pixel & 0x20) == 0;
    case Skip::Index8: return pixel == 8;
    default: return false;
    }
}

// The destination check of a type's blit and stretch: false (reported) refuses.
bool DestinationFits(const TWWWPixelMap* self, const TWWWPixelMap* out_pixmap)
{
    // Blits and stretches copy pixel values without converting them, so this is where mismatched
    // layouts are stopped. The branches run from the special cases to the general one, and the
    // last test only compares pixel sizes. A new type that needs more than equal sizes must get
    // its branch before that last return.
    const int32_t type = self->fPixelMapType;
    const int32_t bpp = self->fPixelMapClass->fBytesPerPixel;
    // This comes before the size tests because a refused source must not be drawn even into a map
    // of its own type.
    if (SkipOf(self) == Skip::Refuse)
        return TOVA2_CODEC_CHECK(tova_false);
    if (type == TOVA_WWWPIXMAP_CLUTINDEX)
        return TOVA2_CODEC_CHECK(out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_CLUTINDEX);
    // For mask types the pixel size decides, not the exact type: an RGB8MASK source may go to
    // another map of one byte per pixel, and a SPECIAL32MASK source to one of four.
    if (WWWPixelMap_IsMaskType(type)) {
        if (bpp == 1)
            return TOVA2_CODEC_CHECK(out_pixmap->fPixelMapClass->fBytesPerPixel == 1);
        if (bpp == 2) {
            // A 16-bit destination, though the check names RGB16.
            if (out_pixmap->fPixelMapClass->fBytesPerPixel == 2)
                return true;
            return TOVA2_CODEC_CHECK(out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_RGB16);
        }
        return TOVA2_CODEC_CHECK(out_pixmap->fPixelMapClass->fBytesPerPixel == 4);
    }
    if (type == TOVA_WWWPIXMAP_RGB8)
        return TOVA2_CODEC_CHECK(out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_RGB8 ||
                                 out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_SPECIAL8);
    if (type == TOVA_WWWPIXMAP_RGB32 || type == TOVA_WWWPIXMAP_ARGB32)
        return TOVA2_CODEC_CHECK(out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_RGB32 ||
                                 out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_ARGB32);
    if (type == TOVA_WWWPIXMAP_RGB16 || type == TOVA_WWWPIXMAP_RGB16_RE || type == TOVA_WWWPIXMAP_RGB12)
        return TOVA2_CODEC_CHECK(out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_RGB16 ||
                                 out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_ARGB16);
    // The rest write pixels of their own size.
    return TOVA2_CODEC_CHECK(out_pixmap->fPixelMapClass->fBytesPerPixel == bpp);
}

// ---- Clear and fill ------------------------------------------------------------------------
uint32_t EmptyValue(int32_t type)
{
    // Each value is one that Skipped treats as transparent for its type: the top byte 0xFF for
    // ARGB32, bit 15 for ARGB16, index 8 for CLUTINDEX. RGAB16 falls to the default, since its bit
    // 5 means opaque and 0 leaves it clear. For mask types the pixel value does not matter, as
    // ClearRect also writes 255 into the mask.
    switch (type) {
    case TOVA_WWWPIXMAP_RGB32:
    case TOVA_WWWPIXMAP_ARGB32: return 0xFF000000u;
    case TOVA_WWWPIXMAP_ARGB16: return 0x8000;
    case TOVA_WWWPIXMAP_CLUTINDEX: return 8;
    default: return 0;
    }
}

void Paint(TWWWPixelMap* self, const TRect* rect, uint32_t value, uint8_t maskValue)
{
    // The rectangle is clipped to the map first, so callers may pass one that hangs over an edge.
    // With a map 100 wide, x 90 and width 30 paint columns 90 to 99. The empty case returns before
    // anything is locked.
    const TRect whole{0, 0, self->fWidth, self->fHeight};
    const TRect r = TRect_Intersection(*rect, whole);
    if (r.fWidth <= 0 || r.fHeight <= 0)
        return;
    Locked map(self);
    if (!map.Pixels())
        return;
    const int32_t bpp = self->fPixelMapClass->fBytesPerPixel;
    for (int32_t y = r.fY; y < r.fY + r.fHeight; ++y) {
        // Offsets are computed in 64 bits because row times row bytes can pass the 32-bit range in
        // a large map: row 40000 with 80000 bytes per row is already 3.2 billion.
        uint8_t* row = map.Pixels() + int64_t{y} * self->fRowBytes + int64_t{r.fX} * bpp;
        for (int32_t x = 0; x < r.fWidth; ++x)
            StorePixel(row + x * bpp, bpp, value);
        // The mask has one byte per pixel, so the column is added without the pixel size.
        // ClearRect passes 255 here and FillRect 0, which keeps the mask in step with the pixels
        // just written.
        if (map.Mask())
            tova_mem_fill(map.Mask() + int64_t{y} * self->fMaskRowBytes + r.fX, maskValue, r.fWidth);
    }
}

void ClearRect(TWWWPixelMap* self, const TRect* rect) { Paint(self, rect, EmptyValue(self->fPixelMapType), 255); }

void FillRect(TWWWPixelMap* self, const TRect* rect, uint32_t value)
{
    // RGAB16 marks opaque pixels with bit 5. Without it a filled area would be skipped by later
    // blits, as Skipped tests that bit unless the map is marked opaque.
    if (self->fPixelMapType == TOVA_WWWPIXMAP_RGAB16)
        value |= 0x20;
    Paint(self, rect, value, 0);
}

// ---- Resizing --------------------------------------------------------------------------
// Sizes and allocates the destination for the rectangle's part.
bool StartResize(const TRect* in_dest_r, TWWWPixelMap* out_pixmap)
{
    // Only the requested part is allocated, not the whole scaled picture. This has to run before
    // either map is locked, since an allocation may move unlocked blocks and the destination has
    // no buffer until it is done.
    TWWWPixelMap_SetSize(out_pixmap, in_dest_r->fWidth, in_dest_r->fHeight);
    return TWWWPixelMap_AllocPixels(out_pixmap) != tova_false;
}

tova_bool ResizeNearest(const TWWWPixelMap* self, int32_t in_width, int32_t in_height, const TRect* in_dest_r,
                        TWWWPixelMap* out_pixmap)
{
    // in_width and in_height are the size of the whole scaled picture, and in_dest_r selects the
    // part of it to produce. That part is written from row 0 and column 0 of the output. Both
    // sizes must be nonzero when the rectangle has pixels, because they are divisors below.
    if (!StartResize(in_dest_r, out_pixmap))
        return tova_false;
    Locked src(self), dst(out_pixmap);
    if (!src.Pixels() || !dst.Pixels())
        return tova_true;
    const int32_t bpp = self->fPixelMapClass->fBytesPerPixel;
    const int64_t W = self->fWidth, H = self->fHeight;
    for (int32_t j = 0; j < in_dest_r->fHeight; ++j) {
        const int64_t sy = (in_dest_r->fY + j) * H / in_height;
        // Source lines only grow with j, so the first one not yet decoded ends the work. The rows
        // after it are left as the allocation gave them, and the call still answers true.
        if (sy >= self->fDecodedLines)
            break;
        uint8_t* out = dst.Pixels() + int64_t{j} * out_pixmap->fRowBytes;
        for (int32_t i = 0; i < in_dest_r->fWidth; ++i) {
            const int64_t sx = (in_dest_r->fX + i) * W / in_width;
            tova_mem_copy(out + i * bpp, src.Pixels() + sy * self->fRowBytes + sx * bpp, bpp);
            // The mask is sampled at the same source position as the pixel, so the two stay
            // matched. It is copied only when both maps have one.
            if (src.Mask() && dst.Mask())
                dst.Mask()[int64_t{j} * out_pixmap->fMaskRowBytes + i] = src.Mask()[sy * self->fMaskRowBytes + sx];
        }
    }
    return tova_true;
}

// The big-endian 5-6-5 types, filtered when the options ask for smoothing.
struct Channels {
    // The sums and products of the smoothing code are kept in 64 bits. The mask value m is
    // filtered along with the colours.
    int64_t r, g, b, m;
};

Channels ReadRE(const Locked& src, const TWWWPixelMap* self, int64_t x, int64_t y)
{
    // The word is put together from its two bytes, high byte first, so the result does not depend
    // on the machine's order. A map without a mask reads as m 0, which is opaque.
    const uint8_t* at = src.Pixels() + y * self->fRowBytes + x * 2;
    const uint16_t v = static_cast<uint16_t>(at[0] << 8 | at[1]);
    const int64_t m = src.Mask() ? src.Mask()[y * self->fMaskRowBytes + x] : 0;
    return Channels{wwwpixmap::Red565(v), wwwpixmap::Green565(v), wwwpixmap::Blue565(v), m};
}

void WriteRE(const Locked& dst, const TWWWPixelMap* out_pixmap, int32_t i, int32_t j, const Channels& c)
{
    const uint16_t v = wwwpixmap::Pack565(static_cast<int32_t>(c.r), static_cast<int32_t>(c.g),
                                          static_cast<int32_t>(c.b));
    uint8_t* at = dst.Pixels() + int64_t{j} * out_pixmap->fRowBytes + int64_t{i} * 2;
    // The bytes are stored one at a time, high first, to mirror ReadRE. A word store would follow
    // the machine's order instead. The mask value is dropped when the destination has no mask.
    at[0] = static_cast<uint8_t>(v >> 8);
    at[1] = static_cast<uint8_t>(v);
    if (dst.Mask())
        dst.Mask()[int64_t{j} * out_pixmap->fMaskRowBytes + i] = static_cast<uint8_t>(c.m);
}

tova_bool ResizeSmooth(const TWWWPixelMap* self, int32_t in_width, int32_t in_height, const TRect* in_dest_r,
                       TWWWPixelMap* out_pixmap)
{
    const int64_t W = self->fWidth, H = self->fHeight, w = in_width, h = in_height;
    // Area averaging is chosen when the result is less than half the source in both directions,
    // and bilinear filtering when it is smaller in both but not by that much. From 100x80, a
    // result of 40x30 is averaged, 50x40 is bilinear because 2 * 50 is not less than 100, and
    // 100x40 goes to ResizeNearest because its width does not shrink.
    const bool area = 2 * w < W && 2 * h < H;
    const bool bilinear = !area && w < W && h < H;
    if (!self->fOptions || !self->fOptions->fSmoothResize || (!area && !bilinear))
        return ResizeNearest(self, in_width, in_height, in_dest_r, out_pixmap);
    if (!TOVA2_CODEC_CHECK(self->fWidth > in_width && self->fHeight > in_height))
        return tova_false;
    if (!StartResize(in_dest_r, out_pixmap))
        return tova_false;
    Locked src(self), dst(out_pixmap);
    if (!src.Pixels() || !dst.Pixels())
        return tova_true;
    for (int32_t j = 0; j < in_dest_r->fHeight; ++j) {
        const int64_t y = in_dest_r->fY + j;
        const int64_t sy = y * H / h;
        const int64_t lastLine = area ? (y + 1) * H / h - 1 : sy;
        if (lastLine >= self->fDecodedLines)
            break;
        for (int32_t i = 0; i < in_dest_r->fWidth; ++i) {
            const int64_t x = in_dest_r->fX + i;
            const int64_t sx = x * W / w;
            Channels out{};
            if (area) {
                // The box ends where the next output pixel's box begins, so neighbouring boxes
                // neither overlap nor leave gaps.
                const int64_t sx1 = (x + 1) * W / w;
                Channels sum{};
                for (int64_t yy = sy; yy <= lastLine; ++yy)
                    for (int64_t xx = sx; xx < sx1; ++xx) {
                        const Channels c = ReadRE(src, self, xx, yy);
                        sum.r += c.r, sum.g += c.g, sum.b += c.b, sum.m += c.m;
                    }
                // This cannot be zero: averaging runs only when both ratios are above 2, so each
                // box is at least two pixels wide and two high. The mask is averaged too, so a box
                // of three 255s and one 0 gives 765 / 4 = 191, which Skipped draws because it is
                // not 255.
                const int64_t n = (lastLine - sy + 1) * (sx1 - sx);
                out = Channels{sum.r / n, sum.g / n, sum.b / n, sum.m / n};
            } else {
                // The remainders are the position between two source pixels, counted in w-ths and
                // h-ths. With W 100, w 60 and x 2, sx is 200 / 60 = 3 and fx is 20, a third of the
                // way from column 3 to column 4.
                const int64_t fx = x * W % w, fy = y * H % h;
                // A neighbour outside the source repeats the one sampled before it.
                const Channels p00 = ReadRE(src, self, sx, sy);
                const Channels p10 = sx + 1 < W ? ReadRE(src, self, sx + 1, sy) : p00;
                const Channels p01 = sy + 1 < H ? ReadRE(src, self, sx, sy + 1) : p10;
                const Channels p11 = sx + 1 < W && sy + 1 < H ? ReadRE(src, self, sx + 1, sy + 1) : p01;
                // This is the bilinear formula multiplied through by w * h, so there is one
                // truncating division at the end and no rounding in between. With fx 20 of w 60,
                // left values of 10 and right values of 22 give 10 + 12 * 20 / 60 = 14.
                const auto mix = [&](int64_t a00, int64_t a10, int64_t a01, int64_t a11) {
                    return (a00 * w * h + (a01 - a00) * fy * w + (a10 - a00) * fx * h + (a11 + a00 - a01 - a10) * fx * fy) /
                           (w * h);
                };
                out = Channels{mix(p00.r, p10.r, p01.r, p11.r), mix(p00.g, p10.g, p01.g, p11.g),
                               mix(p00.b, p10.b, p01.b, p11.b), mix(p00.m, p10.m, p01.m, p11.m)};
            }
            WriteRE(dst, out_pixmap, i, j, out);
        }
    }
    return tova_true;
}

// Not a scale: the source's part goes unscaled into the top-left corner.
tova_bool ResizeClut(const TWWWPixelMap* self, int32_t in_width, int32_t in_height, const TRect* in_dest_r,
                     TWWWPixelMap* out_pixmap)
{
    // The output gets the full in_width by in_height, unlike the scaling procedures, which size it
    // to the rectangle. Here in_dest_r is read in source coordinates, as the part to copy.
    TWWWPixelMap_SetSize(out_pixmap, in_width, in_height);
    if (!TWWWPixelMap_AllocPixels(out_pixmap))
        return tova_false;
    const TRect whole{0, 0, out_pixmap->fWidth, out_pixmap->fHeight};
    // The copied part may be smaller than the output, so everything is first set to index 8, the
    // transparent one. ClearRect does its own locking, which is why it runs before the locks
    // below.
    ClearRect(out_pixmap, &whole);
    const TRect srcWhole{0, 0, self->fWidth, self->fHeight};
    const TRect part = TRect_Intersection(*in_dest_r, srcWhole);
    Locked src(self), dst(out_pixmap);
    if (!src.Pixels() || !dst.Pixels())
        return tova_true;
    // The copy is limited by both the source part and the output size. A rectangle that misses the
    // source gives a part of 0 by 0, and the output stays cleared.
    const int32_t w = part.fWidth < in_width ? part.fWidth : in_width;
    const int32_t h = part.fHeight < in_height ? part.fHeight : in_height;
    for (int32_t y = 0; y < h; ++y)
        tova_mem_copy(dst.Pixels() + int64_t{y} * out_pixmap->fRowBytes,
                      src.Pixels() + int64_t{part.fY + y} * self->fRowBytes + part.fX, w);
    return tova_true;
}

// ---- Blit and stretch --------------------------------------------------------------------
// What a blit or a stretch works with: both maps locked when the
// destination fits, the type's skip rule and pixel size.
struct Drawing {
    // The members are initialised in the order they are declared, not the order of this list. The
    // constructor has no way to stop on a bad destination: fFits only records the verdict, so
    // callers must ask Ready before touching pixels.
    Drawing(const TWWWPixelMap* self, TWWWPixelMap* out_pixmap)
        : fFits(DestinationFits(self, out_pixmap)), skip(SkipOf(self)), src(self), dst(out_pixmap),
          bpp(self->fPixelMapClass->fBytesPerPixel)
    {
    }
    // It is also false when either map has no pixel data, so the drawing loops need no null tests
    // for pixels, only for the mask.
    bool Ready() const { return fFits && src.Pixels() && dst.Pixels(); }
    bool fFits;
    Skip skip;
    Locked src, dst;
    int32_t bpp;
};

void BitBlt(const TWWWPixelMap* self, int32_t in_src_x, int32_t in_src_y, TWWWPixelMap* out_pixmap,
            const TRect* in_dest_r)
{
    const Drawing draw(self, out_pixmap);
    if (!draw.Ready())
        return;
    // There is no clipping here: the rectangle must lie inside the destination, and the area of
    // the same size at in_src_x, in_src_y inside the source. The decoded line count is not
    // consulted either, unlike in StretchBlt.
    for (int32_t j = 0; j < in_dest_r->fHeight; ++j) {
        const uint8_t* from = draw.src.Pixels() + int64_t{in_src_y + j} * self->fRowBytes + int64_t{in_src_x} * draw.bpp;
        uint8_t* to = draw.dst.Pixels() + int64_t{in_dest_r->fY + j} * out_pixmap->fRowBytes + int64_t{in_dest_r->fX} * draw.bpp;
        // With nothing to skip, the row is moved as bytes in one call. The other rules have to
        // look at each pixel.
        if (draw.skip == Skip::None) {
            tova_mem_move(to, from, in_dest_r->fWidth * draw.bpp);
            continue;
        }
        // Only the source's mask is read, to decide what to draw. The destination's own mask, if
        // it has one, is not written.
        const uint8_t* mask = draw.src.Mask() ? draw.src.Mask() + int64_t{in_src_y + j} * self->fMaskRowBytes + in_src_x : nullptr;
        for (int32_t i = 0; i < in_dest_r->fWidth; ++i) {
            const uint32_t p = LoadPixel(from + i * draw.bpp, draw.bpp);
            if (!Skipped(draw.skip, p, mask ? mask + i : nullptr))
                StorePixel(to + i * draw.bpp, draw.bpp, p);
        }
    }
}

void StretchBlt(const TWWWPixelMap* self, TWWWPixelMap* out_pixmap, const TRect* in_dest_r, const TRect* in_clip_r)
{
    const Drawing draw(self, out_pixmap);
    if (!draw.Ready())
        return;
    const int64_t W = self->fWidth, H = self->fHeight;
    // The clip rectangle uses destination coordinates and must lie inside both the destination map
    // and in_dest_r. A row above in_dest_r would give a negative source line. An empty clip does
    // nothing, so in_dest_r's size is divided by only when there is a pixel to draw.
    for (int32_t y = in_clip_r->fY; y < in_clip_r->fY + in_clip_r->fHeight; ++y) {
        const int64_t sy = (y - in_dest_r->fY) * H / in_dest_r->fHeight;
        if (sy >= self->fDecodedLines)
            break;
        uint8_t* to = draw.dst.Pixels() + int64_t{y} * out_pixmap->fRowBytes;
        for (int32_t x = in_clip_r->fX; x < in_clip_r->fX + in_clip_r->fWidth; ++x) {
            const int64_t sx = (x - in_dest_r->fX) * W / in_dest_r->fWidth;
            const uint32_t p = LoadPixel(draw.src.Pixels() + sy * self->fRowBytes + sx * draw.bpp, draw.bpp);
            const uint8_t* mask = draw.src.Mask() ? draw.src.Mask() + sy * self->fMaskRowBytes + sx : nullptr;
            if (!Skipped(draw.skip, p, mask))
                StorePixel(to + int64_t{x} * draw.bpp, draw.bpp, p);
        }
    }
}

// ---- Moving an area ----------------------------------------------------------------------
void CopyArea(TWWWPixelMap* self, const TRect* r, int32_t dx, int32_t dy)
{
    Locked map(self);
    if (!map.Pixels())
        return;
    const int32_t bpp = self->fPixelMapClass->fBytesPerPixel;
    // Coordinates are not clipped, so both the area and the place it moves to must lie inside the
    // map. Only pixels move, which fits the class table: no mask type has this procedure.
    const auto at = [&](int32_t x, int32_t y) { return map.Pixels() + int64_t{y} * self->fRowBytes + int64_t{x} * bpp; };
    // Rows that move to a higher address go bottom first, so that overlapping moves hold.
    const bool upward = dy > 0 || (dy == 0 && dx > 0);
    for (int32_t k = 0; k < r->fHeight; ++k) {
        // Moving rows 4 to 6 down by one copies 6 to 7, then 5 to 6, then 4 to 5. From the top,
        // row 4 would overwrite row 5 before it was read. Overlap within a single row is left to
        // tova_mem_move.
        const int32_t y = upward ? r->fY + r->fHeight - 1 - k : r->fY + k;
        tova_mem_move(at(r->fX + dx, y + dy), at(r->fX, y), r->fWidth * bpp);
    }
}

// ---- Conversions -------------------------------------------------------------------------
int32_t IndexBits(int32_t type)
{
    // The 0 for other types doubles as the test for "not an indexed type" in WayOf.
    switch (type) {
    case TOVA_WWWPIXMAP_INDEX8: return 8;
    case TOVA_WWWPIXMAP_INDEX4: return 4;
    case TOVA_WWWPIXMAP_INDEX2: return 2;
    case TOVA_WWWPIXMAP_INDEX1: return 1;
    default: return 0;
    }
}

// The palette types whose maps may take the source's mask along.
bool TakesMask(int32_t paletteType, int32_t bpp)
{
    switch (bpp) {
    case 1: return paletteType == TOVA_WWWPIXMAP_RGB8MASK || paletteType == TOVA_WWWPIXMAP_SPECIAL8MASK;
    case 2:
        return paletteType == TOVA_WWWPIXMAP_RGB16MASK || paletteType == TOVA_WWWPIXMAP_RGB16MASK_RE ||
               paletteType == TOVA_WWWPIXMAP_RGB12MASK || paletteType == TOVA_WWWPIXMAP_SPECIAL16MASK;
    default: return paletteType == TOVA_WWWPIXMAP_SPECIAL32MASK;
    }
}

// The new record `made` replaces self's, keeping its line counts and flags.
void Replace(TWWWPixelMap* self, TWWWPixelMap* made)
{
    // The data state is deliberately not among the kept flags: it has to describe the new buffers,
    // so it comes from `made`. The all-opaque flag is not carried over from the old map either.
    constexpr uint32_t kept = TOVA_WWWPIXMAP_FLAG_DECODED | TOVA_WWWPIXMAP_FLAG_TRANSPARENT;
    made->fPixelMapFlag |= self->fPixelMapFlag & kept;
    made->fDecodedLines = self->fDecodedLines;
    made->fUpdateTop = self->fUpdateTop;
    made->fUpdateLines = self->fUpdateLines;
    made->fDelay = self->fDelay;
    // The old buffers are freed before the record is overwritten, since their handles would be
    // lost otherwise. Callers close their locking scope first. Afterwards self owns the buffers of
    // `made`, so `made` must not be finalized.
    TWWWPixelMap_FreePixels(self);
    *self = *made;
}

tova_bool ConvertPalette(TWWWPixelMap* self, int32_t in_to_type)
{
    // The palette's entries must already be pixels of the target type, because the loop below
    // copies them as they are and converts no colours.
    if (!TOVA2_CODEC_CHECK(self->fPaletteType == in_to_type))
        return tova_false;
    TWWWPixelMap made;
    TWWWPixelMap_Initialize(&made, self->fOptions);
    TWWWPixelMap_SetType(&made, in_to_type);
    TWWWPixelMap_SetSize(&made, self->fWidth, self->fHeight);
    if (!TWWWPixelMap_AllocPixels(&made))
        return tova_false;
    {
        void* srcMask = nullptr;
        void* palette = nullptr;
        // This locks the map directly because the palette's address is needed as well as the
        // pixels and the mask.
        const uint8_t* pixels = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(self, &srcMask, &palette));
        Locked dst(&made);
        const int32_t bits = IndexBits(self->fPixelMapType);
        const int32_t bpp = made.fPixelMapClass->fBytesPerPixel;
        // The row size is worked out from the index bits, because INDEX4, INDEX2 and INDEX1 have
        // no class record and get the 4-byte ARGB32 one. Ten INDEX2 pixels take 20 bits, so 3
        // bytes before alignment.
        const int64_t srcRow = AlignRow((int64_t{self->fWidth} * bits + 7) / 8);
        if (pixels && palette && dst.Pixels()) {
            const auto* entries = static_cast<const uint8_t*>(palette);
            for (int32_t y = 0; y < self->fHeight; ++y) {
                const uint8_t* row = pixels + y * srcRow;
                for (int32_t x = 0; x < self->fWidth; ++x) {
                    const int64_t bit = int64_t{x} * bits;
                    // The leftmost pixel sits in the highest bits of a byte. For INDEX2 and x 5,
                    // the bit offset is 10, which is byte 1 with a shift of 8 - 2 - 2 = 4, so bits
                    // 5 and 4 are taken. For INDEX8 the shift is 0.
                    const int32_t shift = 8 - bits - static_cast<int32_t>(bit % 8);
                    const int32_t index = (row[bit / 8] >> shift) & ((1 << bits) - 1);
                    tova_mem_copy(dst.Pixels() + int64_t{y} * made.fRowBytes + int64_t{x} * bpp,
                                  entries + int64_t{index} * bpp, bpp);
                }
            }
            if (srcMask && dst.Mask() && TakesMask(in_to_type, bpp))
                for (int32_t y = 0; y < self->fHeight; ++y)
                    tova_mem_copy(dst.Mask() + int64_t{y} * made.fMaskRowBytes,
                                  static_cast<const uint8_t*>(srcMask) + int64_t{y} * self->fMaskRowBytes, self->fWidth);
        }
        // The unlock is paired with the explicit lock above and has to come before Replace, which
        // frees these buffers.
        if (pixels)
            TWWWPixelMap_UnlockPixel(self);
    }
    Replace(self, &made);
    return tova_true;
}

// ARGB16_RE has no class record of its own (its record's pixels are 4
// bytes): its rows are read by its own 2-byte pixels, padded to 4.
int64_t OwnRowBytes16(const TWWWPixelMap* self)
{
    return self->fPixelMapType == TOVA_WWWPIXMAP_ARGB16_RE ? AlignRow(int64_t{self->fWidth} * 2) : self->fRowBytes;
}

// Widens ARGB16_RE into a new 32-bit map.
tova_bool ConvertFromARGB16RE(TWWWPixelMap* self, int32_t in_to_type)
{
    TWWWPixelMap made;
    TWWWPixelMap_Initialize(&made, self->fOptions);
    TWWWPixelMap_SetType(&made, in_to_type);
    TWWWPixelMap_SetSize(&made, self->fWidth, self->fHeight);
    if (!TWWWPixelMap_AllocPixels(&made))
        return tova_false;
    {
        Locked src(self), dst(&made);
        const int64_t srcRow = OwnRowBytes16(self);
        if (src.Pixels() && dst.Pixels())
            for (int32_t y = 0; y < self->fHeight; ++y)
                for (int32_t x = 0; x < self->fWidth; ++x) {
                    const uint8_t* at = src.Pixels() + y * srcRow + int64_t{x} * 2;
                    // The high byte comes first in memory, so the word is built by hand whatever
                    // the machine's order. The output's fixed 4-byte step holds because WayOf
                    // sends only RGB32 and ARGB32 targets here.
                    const uint16_t q = static_cast<uint16_t>(at[0] << 8 | at[1]);
                    StorePixel(dst.Pixels() + int64_t{y} * made.fRowBytes + int64_t{x} * 4, 4,
                               wwwpixmap::PixelARGB32FromARGB16(q));
                }
    }
    Replace(self, &made);
    return tova_true;
}

// The 16- or 8-bit value of a 32-bit pixel in the target type; for the _RE
// types the word whose bytes, stored low first, lie high byte first.
uint32_t Reduced(int32_t to, uint32_t p)
{
    // Of the targets WayOf sends through Reduce, RGAB16 is the one without a case, so the default
    // belongs to it. A new target needs its own case here, or it would be packed as RGAB16.
    switch (to) {
    case TOVA_WWWPIXMAP_RGB8:
    case TOVA_WWWPIXMAP_RGB8MASK: return wwwpixmap::PixelRGB8(p);
    case TOVA_WWWPIXMAP_RGB16:
    case TOVA_WWWPIXMAP_RGB16MASK: return wwwpixmap::PixelRGB16(p);
    case TOVA_WWWPIXMAP_RGB16_RE:
    case TOVA_WWWPIXMAP_RGB16MASK_RE: return wwwpixmap::PixelRGB16RE(p);
    case TOVA_WWWPIXMAP_RGB12:
    case TOVA_WWWPIXMAP_RGB12MASK: return wwwpixmap::PixelRGB12(p);
    case TOVA_WWWPIXMAP_ARGB16: return wwwpixmap::PixelARGB16(p);
    default: return wwwpixmap::PixelRGAB16(p);
    }
}

// Allocates the width × height mask a conversion into a mask type needs.
bool AddMask(TWWWPixelMap* self)
{
    // Only a map that owns its buffers can be given a mask, as the handle is stored in the record
    // and freed with it later. This must be called before the pixels are locked, because it
    // allocates.
    if (DataState(self) != TOVA_WWWPIXMAP_FLAG_ALLOCATED)
        return TOVA2_CODEC_CHECK((self->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK) == TOVA_WWWPIXMAP_FLAG_ALLOCATED);
    const tova_vhandle mask = AllocPixelBlock(int64_t{self->fWidth} * self->fHeight);
    if (!mask)
        return false;
    // The old mask goes only after the new block exists, so a failed allocation leaves the map
    // unchanged.
    if (self->fMask)
        tova_std_vhandle_free(AsVHandle(self->fMask));
    self->fMask = mask.fId;
    // Mask rows are packed without padding, which is what lets Reduce index the mask by y * width
    // + x.
    self->fMaskRowBytes = self->fWidth;
    return true;
}

// Gives back what the smaller rows no longer use and retypes the map.
void FinishInPlace(TWWWPixelMap* self, int32_t in_to_type)
{
    TWWWPixelMap_ChangeType(self, in_to_type);
    // The new size is taken after the change of type, from the row bytes the record holds by then.
    // Static buffers belong to the caller and are not resized. The block must be unlocked here,
    // since resizing may move it.
    if (DataState(self) == TOVA_WWWPIXMAP_FLAG_ALLOCATED) {
        const int64_t bytes = int64_t{self->fHeight} * self->fRowBytes;
        if (bytes > 0)
            (void)tova_std_vhandle_realloc(AsVHandle(self->fPixels), static_cast<int32_t>(bytes));
    }
}

// 32-bit rows into 16 or 8 bits, row by row in place: each output row starts
// no later than its input row, so nothing is overwritten before it is read.
tova_bool Reduce(TWWWPixelMap* self, int32_t in_to_type)
{
    const bool mask = WWWPixelMap_IsMaskType(in_to_type);
    if (mask && !AddMask(self))
        return tova_false;
    const int32_t bpp = WWWPixelMap_GetClass(in_to_type)->fBytesPerPixel;
    const int64_t outRow = AlignRow(int64_t{self->fWidth} * bpp);
    {
        Locked map(self);
        if (!map.Pixels())
            return tova_false;
        for (int32_t y = 0; y < self->fHeight; ++y) {
            const uint8_t* in = map.Pixels() + int64_t{y} * self->fRowBytes;
            uint8_t* out = map.Pixels() + y * outRow;
            for (int32_t x = 0; x < self->fWidth; ++x) {
                // The pixel is loaded before its smaller form is stored, which in-place work
                // depends on. In the first row with a 2-byte target, x 3 reads bytes 12 to 15 and
                // writes bytes 6 and 7.
                const uint32_t p = LoadPixel(in + x * 4, 4);
                // The top byte of ARGB32 already has the mask's meaning, 255 for transparent, so
                // it is copied as it is. It has to be saved here because the store below may
                // overwrite the source pixel.
                if (mask && map.Mask())
                    map.Mask()[int64_t{y} * self->fWidth + x] = static_cast<uint8_t>(p >> 24);
                StorePixel(out + x * bpp, bpp, Reduced(in_to_type, p));
            }
        }
    }
    FinishInPlace(self, in_to_type);
    return tova_true;
}

// 16-bit pixels rewritten in place: ARGB16_RE byte-swapped, ARGB16 into RGAB16.
tova_bool Rewrite16(TWWWPixelMap* self, int32_t in_to_type)
{
    {
        Locked map(self);
        if (!map.Pixels())
            return tova_false;
        const int64_t row = OwnRowBytes16(self);
        for (int32_t y = 0; y < self->fHeight; ++y)
            for (int32_t x = 0; x < self->fWidth; ++x) {
                uint8_t* at = map.Pixels() + y * row + int64_t{x} * 2;
                // Both types have 2-byte pixels, so each one is rewritten where it stands. An
                // ARGB16_RE word is loaded in machine order and its halves are swapped, so 0x1234
                // becomes 0x3412.
                const uint16_t q = static_cast<uint16_t>(LoadPixel(at, 2));
                const uint16_t v = in_to_type == TOVA_WWWPIXMAP_RGAB16
                                       ? wwwpixmap::PixelRGAB16FromARGB16(q)
                                       : static_cast<uint16_t>((q >> 8) | (q << 8));
                StorePixel(at, 2, v);
            }
    }
    TWWWPixelMap_ChangeType(self, in_to_type);
    return tova_true;
}

// The host's own layouts: the host procedure converts the rows in place.
tova_bool ConvertForHost(TWWWPixelMap* self, int32_t in_to_type)
{
    const bool mask = WWWPixelMap_IsMaskType(in_to_type);
    if (mask && !AddMask(self))
        return tova_false;
    {
        Locked map(self);
        if (!map.Pixels())
            return tova_false;
        // The mask address is passed only for mask targets. A mask the map happens to have for
        // another target is not offered to the host.
        tovaPixelMapOptimizePeer(self->fPixelMapType, self->fWidth, self->fHeight, map.Pixels(),
                                 mask ? map.Mask() : nullptr, 0, in_to_type);
    }
    FinishInPlace(self, in_to_type);
    return tova_true;
}

// Which source types each target type converts, and how.
enum class Way { No, Palette, Widen, Reduce, Rewrite, Host, Nothing };

Way WayOf(int32_t from, int32_t to)
{
    // Opaque targets other than the SPECIAL ones reduce only from RGB32, as they have no room for
    // transparency, and their mask variants only from ARGB32, whose top byte fills the mask.
    // ARGB16 and RGAB16 carry a transparency bit and take both. A type is not converted to itself,
    // so RGB16 to RGB16 gives No; only the CLUTINDEX target accepts whatever it is given.
    const bool index = IndexBits(from) != 0;
    const bool rgb = from == TOVA_WWWPIXMAP_RGB32, argb = from == TOVA_WWWPIXMAP_ARGB32;
    switch (to) {
    case TOVA_WWWPIXMAP_RGB32:
    case TOVA_WWWPIXMAP_ARGB32:
        return from == TOVA_WWWPIXMAP_ARGB16_RE ? Way::Widen : index ? Way::Palette : Way::No;
    case TOVA_WWWPIXMAP_RGB16:
    case TOVA_WWWPIXMAP_RGB16_RE:
    case TOVA_WWWPIXMAP_RGB8: return rgb ? Way::Reduce : index ? Way::Palette : Way::No;
    case TOVA_WWWPIXMAP_RGB16MASK:
    case TOVA_WWWPIXMAP_RGB16MASK_RE:
    case TOVA_WWWPIXMAP_RGB8MASK: return argb ? Way::Reduce : index ? Way::Palette : Way::No;
    case TOVA_WWWPIXMAP_RGB12: return rgb ? Way::Reduce : from == TOVA_WWWPIXMAP_INDEX8 ? Way::Palette : Way::No;
    case TOVA_WWWPIXMAP_RGB12MASK: return argb ? Way::Reduce : from == TOVA_WWWPIXMAP_INDEX8 ? Way::Palette : Way::No;
    case TOVA_WWWPIXMAP_ARGB16:
        return rgb || argb ? Way::Reduce : from == TOVA_WWWPIXMAP_ARGB16_RE ? Way::Rewrite : index ? Way::Palette : Way::No;
    case TOVA_WWWPIXMAP_RGAB16:
        return rgb || argb ? Way::Reduce : from == TOVA_WWWPIXMAP_ARGB16 ? Way::Rewrite : index ? Way::Palette : Way::No;
    case TOVA_WWWPIXMAP_CLUTINDEX: return Way::Nothing;
    case TOVA_WWWPIXMAP_SPECIAL32:
    case TOVA_WWWPIXMAP_SPECIAL16:
    case TOVA_WWWPIXMAP_SPECIAL8:
    case TOVA_WWWPIXMAP_SPECIAL8MASK: return rgb || argb ? Way::Host : index ? Way::Palette : Way::No;
    case TOVA_WWWPIXMAP_SPECIAL32MASK:
    case TOVA_WWWPIXMAP_SPECIAL16MASK: return argb ? Way::Host : index ? Way::Palette : Way::No;
    default: return Way::No;
    }
}

// A pair the target does not take answers 0 and leaves the map as it was.
tova_bool Convert(TWWWPixelMap* self, int32_t in_to_type)
{
    // Only a fully decoded map may be converted: the procedures walk all fHeight lines and do not
    // look at fDecodedLines. The optimized flag bars a second conversion.
    if (!TOVA2_CODEC_CHECK(!(self->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_OPTIMIZED)) ||
        !TOVA2_CODEC_CHECK(self->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED))
        return tova_false;
    switch (WayOf(self->fPixelMapType, in_to_type)) {
    case Way::Palette: return ConvertPalette(self, in_to_type);
    case Way::Widen: return ConvertFromARGB16RE(self, in_to_type);
    case Way::Reduce: return Reduce(self, in_to_type);
    case Way::Rewrite: return Rewrite16(self, in_to_type);
    case Way::Host: return ConvertForHost(self, in_to_type);
    // The CLUTINDEX target reports success without touching the map, so its type also stays what
    // it was.
    case Way::Nothing: return tova_true;
    default: TOVA2_CODEC_CHECK(tova_false); return tova_false;
    }
}

// ---- The twenty class records ------------------------------------------------------------
constexpr TWWWPixelMapClearRectProc C = ClearRect;
constexpr TWWWPixelMapFillRectProc F = FillRect;
constexpr TWWWPixelMapResizeProc R = ResizeNearest;
constexpr TWWWPixelMapBitBltProc B = BitBlt;
constexpr TWWWPixelMapConvertProc V = Convert;
constexpr TWWWPixelMapStretchBltProc S = StretchBlt;
constexpr TWWWPixelMapCopyAreaProc A = CopyArea;

// The entries are positional: type, bytes per pixel, clear, fill, resize, blit, convert, stretch,
// copy area. Callers must test a procedure for nil before using it. ARGB32 has to stay second,
// since WWWPixelMap_GetClass falls back to kClasses[1].
constexpr TWWWPixelMapClass kClasses[] = {
    {TOVA_WWWPIXMAP_RGB32, 4, C, F, R, B, V, S, A},
    {TOVA_WWWPIXMAP_ARGB32, 4, C, F, R, B, V, S, nullptr},
    {TOVA_WWWPIXMAP_RGB16, 2, C, F, R, B, V, S, A},
    {TOVA_WWWPIXMAP_RGB16_RE, 2, nullptr, nullptr, ResizeSmooth, B, V, S, A},
    {TOVA_WWWPIXMAP_ARGB16, 2, C, F, R, B, V, S, A},
    {TOVA_WWWPIXMAP_RGB16MASK, 2, C, F, R, B, V, S, nullptr},
    {TOVA_WWWPIXMAP_RGB16MASK_RE, 2, nullptr, nullptr, ResizeSmooth, B, V, S, nullptr},
    {TOVA_WWWPIXMAP_RGAB16, 2, C, F, R, B, V, S, A},
    {TOVA_WWWPIXMAP_RGB12, 2, nullptr, nullptr, R, B, V, S, A},
    {TOVA_WWWPIXMAP_RGB12MASK, 2, nullptr, nullptr, R, B, V, S, nullptr},
    {TOVA_WWWPIXMAP_RGB8, 1, nullptr, nullptr, R, B, V, S, A},
    {TOVA_WWWPIXMAP_RGB8MASK, 1, nullptr, nullptr, R, B, V, S, nullptr},
    {TOVA_WWWPIXMAP_CLUTINDEX, 1, C, nullptr, ResizeClut, B, V, nullptr, nullptr},
    {TOVA_WWWPIXMAP_INDEX8, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TOVA_WWWPIXMAP_SPECIAL32, 4, C, F, R, B, V, S, A},
    {TOVA_WWWPIXMAP_SPECIAL32MASK, 4, C, F, R, B, V, S, nullptr},
    {TOVA_WWWPIXMAP_SPECIAL16, 2, C, F, R, B, V, S, A},
    {TOVA_WWWPIXMAP_SPECIAL16MASK, 2, C, F, R, B, V, S, nullptr},
    {TOVA_WWWPIXMAP_SPECIAL8, 1, C, F, R, B, V, S, A},
    {TOVA_WWWPIXMAP_SPECIAL8MASK, 1, C, F, R, B, V, S, nullptr},
};
// This catches a record added or dropped by accident, but not a wrong order.
static_assert(sizeof(kClasses) / sizeof(kClasses[0]) == 20);

}  // namespace

const TWWWPixelMapClass* WWWPixelMap_GetClass(int32_t type)
{
    for (const TWWWPixelMapClass& c : kClasses)
        if (c.fPixelMapType == type)
            return &c;
    // Types such as INDEX4 and ARGB16_RE end here and get the 4-byte ARGB32 record. The result is
    // therefore not null, but its pixel size does not describe their rows, and its fPixelMapType
    // differs from the type asked for.
    return &kClasses[1];
}

}  // namespace tova2
