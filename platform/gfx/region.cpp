// Pixel regions as masks, drawing through them, and decoding device-independent bitmap bits.
#include "platform/gfx/region.h"

#include <algorithm>
#include <cstring>
#include <bit>

namespace plat::gfx {

namespace {

// A mask drawn with the drawing functions, so that a region's pixels are
// exactly the pixels those functions fill.
template <typename Draw>
void Rasterize(const Rect& bounds, Draw draw, Rect& outBounds, std::vector<uint8_t>& outMask)
{
    outBounds = bounds;
    outMask.assign(static_cast<size_t>(std::max(0, bounds.width())) * static_cast<size_t>(std::max(0, bounds.height())), 0);
    if (IsEmpty(bounds))
        return;
    auto surface = Surface::Create(bounds.width(), bounds.height(), 32);
    if (!surface)
        return;
    DrawContext dc(surface.get(), Point{-bounds.left, -bounds.top}, surface->bounds());
    dc.pen.reset();
    dc.brush = ColorRef{0xFFFFFF};
    draw(dc);
    for (int32_t y = 0; y < bounds.height(); ++y)
        for (int32_t x = 0; x < bounds.width(); ++x)
            outMask[static_cast<size_t>(y) * static_cast<size_t>(bounds.width()) + static_cast<size_t>(x)] =
                surface->pixel(x, y) != 0 ? 1 : 0;
}

uint32_t Le16(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }

// The value of a masked field scaled to 8 bits. Only the lowest run of set
// bits counts: a mask with holes must not spill into the other channels.
uint32_t Field(uint32_t pixel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::countr_one(mask >> shift);
    const uint32_t top = bits == 32 ? ~0u : (1u << bits) - 1;
    const uint32_t v = (pixel >> shift) & top;
    return bits >= 8 ? v >> (bits - 8) : (v * 255 + (top / 2)) / top;
}

// Without a picture the run only checks that the data reads to its end.
bool DecodeRle(Surface* out, int32_t w, int32_t h, const std::vector<Rgb>& palette, const uint8_t* bits, size_t size,
               bool four)
{
    int32_t x = 0, y = h - 1;  // bottom-up
    auto put = [&](uint32_t index) {
        if (out && x < w && y >= 0)
            out->setPixel(x, y, index < palette.size() ? palette[index] : 0);
        x = std::min(x + 1, w);  // a position past the picture stays just past it
    };
    size_t i = 0;
    while (i + 1 < size) {
        const uint8_t count = bits[i], value = bits[i + 1];
        i += 2;
        if (count > 0) {
            for (int k = 0; k < count; ++k)
                put(four ? ((k & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            y = std::max(y - 1, -1);
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // delta
            if (i + 1 >= size)
                return false;
            x = std::min(x + bits[i], w);
            y = std::max(y - bits[i + 1], -1);
            i += 2;
        } else {  // absolute run, padded to a 16-bit boundary
            const size_t bytes = four ? (value + 1u) / 2u : value;
            if (i + bytes > size)
                return false;
            for (int k = 0; k < value; ++k)
                put(four ? ((k & 1) ? bits[i + k / 2] & 0x0F : bits[i + k / 2] >> 4) : bits[i + k]);
            i += bytes + (bytes & 1);
        }
    }
    return true;  // data that ends without its end mark keeps what was drawn
}

}  // namespace

Region Region::FromRect(const Rect& r)
{
    Region region;
    Rasterize(r, [&](DrawContext& dc) { FillRect(dc, r, 0xFFFFFF); }, region.bounds_, region.mask_);
    return region;
}

Region Region::FromPolygon(const Point* points, int32_t count)
{
    Region region;
    if (!points || count < 3)
        return region;
    Rect bounds{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int32_t i = 1; i < count; ++i)
        bounds = {std::min(bounds.left, points[i].x), std::min(bounds.top, points[i].y),
                  std::max(bounds.right, points[i].x), std::max(bounds.bottom, points[i].y)};
    bounds.right += 1;
    bounds.bottom += 1;
    Rasterize(bounds, [&](DrawContext& dc) { Polygon(dc, points, count); }, region.bounds_, region.mask_);
    return region;
}

Region Region::FromEllipse(const Rect& r)
{
    Region region;
    Rasterize(r, [&](DrawContext& dc) { Ellipse(dc, r); }, region.bounds_, region.mask_);
    return region;
}

bool Region::Contains(int32_t x, int32_t y) const
{
    if (x < bounds_.left || y < bounds_.top || x >= bounds_.right || y >= bounds_.bottom || mask_.empty())
        return false;
    return mask_[static_cast<size_t>(y - bounds_.top) * static_cast<size_t>(bounds_.width()) +
                 static_cast<size_t>(x - bounds_.left)] != 0;
}

bool Region::IsEmpty() const { return std::none_of(mask_.begin(), mask_.end(), [](uint8_t b) { return b != 0; }); }

Region Region::Combined(const Region& other, Combine op) const
{
    Region out;
    out.bounds_ = op == Combine::And ? Intersect(bounds_, other.bounds_)
                  : op == Combine::Diff ? bounds_
                                        : Union(bounds_, other.bounds_);
    if (plat::gfx::IsEmpty(out.bounds_)) {
        out.bounds_ = {};
        return out;
    }
    out.mask_.assign(static_cast<size_t>(out.bounds_.width()) * static_cast<size_t>(out.bounds_.height()), 0);
    for (int32_t y = out.bounds_.top; y < out.bounds_.bottom; ++y)
        for (int32_t x = out.bounds_.left; x < out.bounds_.right; ++x) {
            const bool a = Contains(x, y), b = other.Contains(x, y);
            const bool in = op == Combine::And ? (a && b) : op == Combine::Or ? (a || b) : op == Combine::Diff ? (a && !b) : (a != b);
            out.mask_[static_cast<size_t>(y - out.bounds_.top) * static_cast<size_t>(out.bounds_.width()) +
                      static_cast<size_t>(x - out.bounds_.left)] = in ? 1 : 0;
        }
    return out;
}

void BitBltThroughRegion(DrawContext& dst, int32_t x, int32_t y, int32_t w, int32_t h, const DrawContext& src,
                         int32_t sx, int32_t sy, const Region& region)
{
    Surface* from = src.surface();
    if (!from || !dst.surface())
        return;
    // Only the part of the block over the region and over the source is
    // walked, worked out wide: the block may come from a file and lie at the
    // ends of an int or be far larger than either.
    const Rect b = region.Bounds();
    const Point o = src.origin();
    const int64_t sdx = int64_t{sx} + o.x, sdy = int64_t{sy} + o.y;
    const int64_t i0 = std::max({int64_t{0}, int64_t{b.left} - x, -sdx});
    const int64_t i1 = std::min({int64_t{w}, int64_t{b.right} - x, from->width() - sdx});
    const int64_t j0 = std::max({int64_t{0}, int64_t{b.top} - y, -sdy});
    const int64_t j1 = std::min({int64_t{h}, int64_t{b.bottom} - y, from->height() - sdy});
    for (int64_t j = j0; j < j1; ++j)
        for (int64_t i = i0; i < i1; ++i) {
            const auto px = static_cast<int32_t>(x + i), py = static_cast<int32_t>(y + j);
            if (region.Contains(px, py))
                dst.plot(px, py, from->pixel(static_cast<int32_t>(sdx + i), static_cast<int32_t>(sdy + j)));
        }
}

void FillRegion(DrawContext& dc, const Region& region, ColorRef color)
{
    const Rect b = region.Bounds();
    const Rgb rgb = RgbFromColorRef(color);
    for (int32_t y = b.top; y < b.bottom; ++y)
        for (int32_t x = b.left; x < b.right; ++x)
            if (region.Contains(x, y))
                dc.plot(x, y, rgb);
}

std::unique_ptr<Surface> DibDecode(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize)
{
    if (!info || infoSize < 40)
        return nullptr;
    const uint32_t headerSize = Le32(info);
    if (headerSize < 40 || headerSize > infoSize)
        return nullptr;
    const auto width = static_cast<int32_t>(Le32(info + 4));
    const auto rawHeight = static_cast<int32_t>(Le32(info + 8));
    const uint32_t bpp = Le16(info + 14);
    const uint32_t compression = Le32(info + 16);
    const uint32_t used = Le32(info + 32);
    const bool topDown = rawHeight < 0;
    const int64_t height64 = topDown ? -int64_t{rawHeight} : rawHeight;
    if (width <= 0 || height64 <= 0 || width > 16384 || height64 > 16384)
        return nullptr;
    const auto height = static_cast<int32_t>(height64);

    // Colour table or colour masks after the header.
    uint32_t masks[3] = {0, 0, 0};
    if (bpp == 16)
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (bpp == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    size_t tableAt = headerSize;
    if (compression == 3) {
        const size_t at = headerSize >= 52 ? 40 : headerSize;
        if (at + 12 > infoSize)
            return nullptr;
        for (int i = 0; i < 3; ++i)
            masks[i] = Le32(info + at + 4 * i);
        if (headerSize < 52)
            tableAt += 12;
    }
    std::vector<Rgb> palette;
    if (bpp <= 8) {
        const size_t count = std::min<size_t>(used ? used : (size_t{1} << bpp), 256);
        for (size_t i = 0; i < count && tableAt + 4 * i + 4 <= infoSize; ++i) {
            const uint8_t* e = info + tableAt + 4 * i;
            palette.push_back((uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0]);
        }
    }

    if (compression == 1 || compression == 2) {
        if (topDown || (compression == 1 && bpp != 8) || (compression == 2 && bpp != 4))
            return nullptr;
        // As with plain bits, the data is read through before the picture
        // is made: no data, or data that breaks off, costs nothing.
        const size_t size = bits ? bitsSize : 0;
        if (size < 2 || !DecodeRle(nullptr, width, height, palette, bits, size, compression == 2))
            return nullptr;
        auto out = Surface::Create(width, height, 32);
        if (!out)
            return nullptr;
        DecodeRle(out.get(), width, height, palette, bits, size, compression == 2);
        return out;
    }
    if (compression != 0 && compression != 3)
        return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return nullptr;
    // The bits are checked before the picture is made: a short file that
    // claims a huge picture must not cost its memory.
    const size_t stride = (static_cast<size_t>(width) * bpp + 31) / 32 * 4;
    if (!bits || bitsSize < stride * static_cast<size_t>(height))
        return nullptr;
    auto out = Surface::Create(width, height, 32);
    if (!out)
        return nullptr;
    // Each row is written straight into the 32-bit surface, one routine per
    // depth: a skin's pictures are decoded on every start.
    const auto put = [](uint8_t* to, Rgb color) { std::memcpy(to, &color, 4); };
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* line = bits + stride * static_cast<size_t>(row);
        const int32_t y = topDown ? row : height - 1 - row;
        uint8_t* to = out->bits() + static_cast<size_t>(y) * static_cast<size_t>(out->stride());
        if (bpp <= 8) {
            for (int32_t x = 0; x < width; ++x) {
                const size_t bit = static_cast<size_t>(x) * bpp;
                const uint32_t index = (line[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                put(to + 4 * static_cast<size_t>(x), index < palette.size() ? palette[index] : 0);
            }
        } else if (bpp == 24) {
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* p = line + 3 * static_cast<size_t>(x);
                put(to + 4 * static_cast<size_t>(x), (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]);
            }
        } else {
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t v = bpp == 16 ? Le16(line + 2 * static_cast<size_t>(x)) : Le32(line + 4 * static_cast<size_t>(x));
                put(to + 4 * static_cast<size_t>(x),
                    (Field(v, masks[0]) << 16) | (Field(v, masks[1]) << 8) | Field(v, masks[2]));
            }
        }
    }
    return out;
}

}  // namespace plat::gfx
