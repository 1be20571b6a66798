// Regions of pixels (the platform's GDI regions), and device-independent bitmap bits decoded for drawing.
//
// A region is a set of pixels kept as a mask over its bounding rectangle:
// rectangles (right and bottom outside), polygons filled by the alternate
// (even-odd) rule and ellipses inscribed in a rectangle, with the pixel
// sets of the drawing functions (a pixel belongs when its centre is
// inside), combined by intersection, union, difference and exclusive or.
//
// DibDecode reads the bits of a device-independent bitmap as the system's
// drawing call takes them: a 40-byte (or longer) information header with its
// colour table or colour masks, rows bottom-up (positive height) or top-down
// (negative height), 1, 4, 8, 16, 24 or 32 bits per pixel, uncompressed, with
// bit-field masks, or run-length encoded (8 and 4 bits, bottom-up only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/gfx.h"

namespace plat::gfx {

class Region {
public:
    Region() = default;
    [[nodiscard]] static Region FromRect(const Rect& r);
    [[nodiscard]] static Region FromPolygon(const Point* points, int32_t count);
    [[nodiscard]] static Region FromEllipse(const Rect& r);

    enum class Combine { And, Or, Diff, Xor };
    [[nodiscard]] Region Combined(const Region& other, Combine op) const;

    [[nodiscard]] bool Contains(int32_t x, int32_t y) const;
    [[nodiscard]] bool IsEmpty() const;
    [[nodiscard]] Rect Bounds() const { return bounds_; }

private:
    Rect bounds_;
    std::vector<uint8_t> mask_;  // one byte per pixel of bounds_, row by row
};

// Copies (w, h) pixels from `src` at (sx, sy) to `dst` at (x, y), only where
// the destination pixel (in `dst` coordinates) lies in the region.
void BitBltThroughRegion(DrawContext& dst, int32_t x, int32_t y, int32_t w, int32_t h, const DrawContext& src,
                         int32_t sx, int32_t sy, const Region& region);
// Fills the region's pixels with a colour.
void FillRegion(DrawContext& dc, const Region& region, ColorRef color);

// The picture of a device-independent bitmap as a 32-bit top-down surface;
// nothing for a header or bits the drawing call refuses (an unknown size
// or depth, bits that end early, run-length data in a top-down picture).
[[nodiscard]] std::unique_ptr<Surface> DibDecode(const uint8_t* info, size_t infoSize, const uint8_t* bits,
                                                 size_t bitsSize);

}  // namespace plat::gfx
