// Pixel surfaces, device-independent bitmaps and drawing contexts.
#include "platform/gfx/gfx.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace plat::gfx {

// Keeps pixels in memory at 1 to 32 bits each and draws lines, shapes and copied blocks into them.
// Drawing calls take logical coordinates; the context adds its origin and cuts the result to
// deviceClip(). rawFor() maps a colour to what the surface stores, and pixel() goes the other way.
// Lines, polygons, ellipses and StretchBlt write through plot(), while FillRect, DrawFocusRect,
// BitBlt and AlphaBlend clip for themselves and write to the surface directly, so a change to
// clipping has to reach both paths.
Rect Intersect(const Rect& a, const Rect& b)
{
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

Rect Union(const Rect& a, const Rect& b)
{
    // An empty rectangle adds nothing; without this test its coordinates would still stretch the
    // result.
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// ---- Surface ----------------------------------------------------------------------------

namespace {
// raw() and setRaw() treat a depth they don't name as 32 bits, so a depth added here needs its own
// case in both.
bool KnownDepth(int32_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }
constexpr int32_t kMaxSide = 16384;
}  // namespace

// Rows are padded to whole 32-bit words: 3 pixels of 24 bits make 72 bits, (72 + 31) / 32 = 3
// words, 12 bytes. pixels_ is sized from stride_, so the class must declare stride_ first.
// Create() and resize() check the sizes before they come here.
Surface::Surface(int32_t width, int32_t height, int32_t bits)
    : width_(width), height_(height), bits_(bits),
      stride_(static_cast<int32_t>(((static_cast<int64_t>(width) * bits + 31) / 32) * 4)),
      pixels_(static_cast<size_t>(stride_) * static_cast<size_t>(height), 0)
{
    if (bits <= 8)
        palette_.assign(size_t{1} << bits, 0);
}

std::unique_ptr<Surface> Surface::Create(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || !KnownDepth(bitsPerPixel))
        return nullptr;
    return std::unique_ptr<Surface>(new Surface(width, height, bitsPerPixel));
}

uint32_t Surface::raw(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    const uint8_t* row = pixels_.data() + static_cast<size_t>(y) * stride_;
    switch (bits_) {
    // The leftmost pixel sits in the highest bit: x = 10 reads byte 1, shifted right by 7 - 2 = 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8: return row[x];
    case 16: return static_cast<uint32_t>(row[x * 2] | row[x * 2 + 1] << 8);
    case 24: return static_cast<uint32_t>(row[x * 3] | row[x * 3 + 1] << 8 | row[x * 3 + 2] << 16);
    default: {
        uint32_t v;
        std::memcpy(&v, row + static_cast<size_t>(x) * 4, 4);
        return v;
    }
    }
}

void Surface::setRaw(int32_t x, int32_t y, uint32_t value)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    uint8_t* row = pixels_.data() + static_cast<size_t>(y) * stride_;
    switch (bits_) {
    case 1: {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x >> 3] = static_cast<uint8_t>((value & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
        break;
    }
    case 4: {
        uint8_t& b = row[x >> 1];
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (value & 0xF))
                    : static_cast<uint8_t>((b & 0x0F) | ((value & 0xF) << 4));
        break;
    }
    case 8: row[x] = static_cast<uint8_t>(value); break;
    case 16:
        row[x * 2] = static_cast<uint8_t>(value);
        row[x * 2 + 1] = static_cast<uint8_t>(value >> 8);
        break;
    case 24:
        row[x * 3] = static_cast<uint8_t>(value);
        row[x * 3 + 1] = static_cast<uint8_t>(value >> 8);
        row[x * 3 + 2] = static_cast<uint8_t>(value >> 16);
        break;
    default: std::memcpy(row + static_cast<size_t>(x) * 4, &value, 4); break;
    }
}

// Decodes the stored value: through the palette up to 8 bits, from 5-6-5 at 16, and without the
// top byte at 32. A point outside the surface counts as stored value 0, so on a palette surface it
// gives the colour of entry 0.
Rgb Surface::pixel(int32_t x, int32_t y) const
{
    const uint32_t v = raw(x, y);
    switch (bits_) {
    case 1:
    case 4:
    case 8: return v < palette_.size() ? palette_[v] & 0xFFFFFF : 0;
    case 16: return RgbFromRgb565(static_cast<uint16_t>(v));
    default: return v & 0xFFFFFF;
    }
}

uint32_t Surface::rawFor(Rgb color) const
{
    color &= 0xFFFFFF;
    switch (bits_) {
    case 1:
    case 4:
    case 8: {
        // The nearest palette entry by squared distance.
        uint32_t best = 0;
        int64_t bestDistance = INT64_MAX;
        for (uint32_t i = 0; i < palette_.size(); ++i) {
            const int32_t dr = static_cast<int32_t>((palette_[i] >> 16) & 0xFF) - static_cast<int32_t>(color >> 16);
            const int32_t dg =
                static_cast<int32_t>((palette_[i] >> 8) & 0xFF) - static_cast<int32_t>((color >> 8) & 0xFF);
            const int32_t db = static_cast<int32_t>(palette_[i] & 0xFF) - static_cast<int32_t>(color & 0xFF);
            const int64_t d = int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
            // Strictly less keeps the lowest index on a tie: if entries 2 and 7 are equally near,
            // 2 is chosen.
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }
    case 16: return Rgb565FromRgb(color);
    // The colour was cut to 24 bits above, so a 32-bit pixel set by colour gets a top byte of 0.
    default: return color;
    }
}

void Surface::setPixel(int32_t x, int32_t y, Rgb color) { setRaw(x, y, rawFor(color)); }

// Writes a run of one stored value in surface coordinates, cut to the row. The end is worked out
// in 64 bits because x + count may pass the 32-bit range; a zero or negative count writes nothing.
void Surface::fillRaw(int32_t x, int32_t y, int32_t count, uint32_t value)
{
    if (y < 0 || y >= height_)
        return;
    const int64_t first = std::max<int64_t>(x, 0), end = std::min<int64_t>(int64_t{x} + count, width_);
    if (first >= end)
        return;
    if (bits_ < 8) {
        for (int64_t i = first; i < end; ++i)
            setRaw(static_cast<int32_t>(i), y, value);
        return;
    }
    // One pixel written, then the run doubled from what is already there.
    const size_t pixelBytes = static_cast<size_t>(bits_ / 8);
    uint8_t* run = pixels_.data() + static_cast<size_t>(y) * stride_ + static_cast<size_t>(first) * pixelBytes;
    const size_t total = static_cast<size_t>(end - first) * pixelBytes;
    setRaw(static_cast<int32_t>(first), y, value);
    // Each copy takes no more than the `done` bytes already filled, so source and target don't
    // overlap, as memcpy requires. Five pixels of 24 bits, 15 bytes, grow from 3 to 6 to 12, then
    // a last copy adds 3.
    for (size_t done = pixelBytes; done < total; done *= 2)
        std::memcpy(run + done, run, std::min(done, total - done));
}

// Keeps the top left part that both sizes share. An unchanged or out-of-range size does nothing
// and reports nothing. The object keeps its address, so contexts still point at it, but pointers
// from bits() must be fetched again.
void Surface::resize(int32_t width, int32_t height)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || (width == width_ && height == height_))
        return;
    Surface next(width, height, bits_);
    next.palette_ = palette_;
    // Rounded up so that a part-filled last byte is copied too: 10 pixels at 1 bit take 2 bytes.
    // Rows go one at a time because the strides may differ.
    const int32_t rowBytes = static_cast<int32_t>((static_cast<int64_t>(std::min(width, width_)) * bits_ + 7) / 8);
    for (int32_t y = 0; y < std::min(height, height_); ++y)
        std::memcpy(next.pixels_.data() + static_cast<size_t>(y) * next.stride_,
                    pixels_.data() + static_cast<size_t>(y) * stride_, static_cast<size_t>(rowBytes));
    *this = std::move(next);
}

std::unique_ptr<Surface> DibCreate(const DibHeader& header)
{
    const int32_t height = header.height < 0 ? -header.height : header.height;
    // pixel() decodes 16 bits as 5-6-5 and 32 bits as 8-8-8 with no regard to masks, so other
    // layouts are refused here. All-zero masks pass as not given.
    if (header.bitsPerPixel == 16 && (header.redMask | header.greenMask | header.blueMask) != 0 &&
        (header.redMask != 0xF800 || header.greenMask != 0x07E0 || header.blueMask != 0x001F))
        return nullptr;
    if (header.bitsPerPixel == 32 && (header.redMask | header.greenMask | header.blueMask) != 0 &&
        (header.redMask != 0xFF0000 || header.greenMask != 0xFF00 || header.blueMask != 0xFF))
        return nullptr;
    auto surface = Surface::Create(header.width, height, header.bitsPerPixel);
    if (surface && header.bitsPerPixel <= 8) {
        // The shorter palette ends the copy: entries the header leaves out stay black, and surplus
        // ones are ignored.
        for (size_t i = 0; i < header.palette.size() && i < surface->palette().size(); ++i)
            surface->palette()[i] = header.palette[i] & 0xFFFFFF;
    }
    return surface;
}

// ---- Drawing context ---------------------------------------------------------------------

DrawContext::DrawContext(Surface* surface, Point origin, Rect area) : surface_(surface), origin_(origin), area_(area) {}

Surface* DrawContext::select(Surface* surface)
{
    Surface* previous = surface_;
    surface_ = surface;
    return previous;
}

// The visible part in surface pixels. area_ is already in those units, while clip_ is kept in
// logical units and moved by the origin here. Without a surface the result is empty.
Rect DrawContext::deviceClip() const
{
    if (!surface_)
        return {};
    Rect r = surface_->bounds();
    if (area_)
        r = Intersect(r, *area_);
    if (clip_) {
        const Rect c{clip_->left + origin_.x, clip_->top + origin_.y, clip_->right + origin_.x,
                     clip_->bottom + origin_.y};
        r = Intersect(r, c);
    }
    return r;
}

// The same region in logical units: with the origin at (10, 20), a device clip from (0, 0) to
// (100, 100) becomes (-10, -20) to (90, 80).
Rect DrawContext::clipBox() const
{
    const Rect d = deviceClip();
    if (IsEmpty(d))
        return {};
    return {d.left - origin_.x, d.top - origin_.y, d.right - origin_.x, d.bottom - origin_.y};
}

bool DrawContext::rectVisible(const Rect& r) const { return !IsEmpty(Intersect(clipBox(), r)); }

// The clip can only shrink here. The first call starts from clipBox(), so the stored clip also
// takes in the surface bounds of that moment, and selecting a larger surface later doesn't widen
// it.
void DrawContext::intersectClip(const Rect& r)
{
    const Rect current = clip_ ? *clip_ : clipBox();
    clip_ = Intersect(current, r);
}

void DrawContext::plot(int32_t x, int32_t y, Rgb color)
{
    if (!surface_)
        return;
    const int32_t dx = x + origin_.x, dy = y + origin_.y;
    const Rect c = deviceClip();
    if (dx < c.left || dy < c.top || dx >= c.right || dy >= c.bottom)
        return;
    surface_->setPixel(dx, dy, color);
}

void DrawContext::blendPlot(int32_t x, int32_t y, Rgb color, uint8_t coverage)
{
    if (!surface_ || coverage == 0)
        return;
    if (coverage == 255) {
        plot(x, y, color);
        return;
    }
    const int32_t dx = x + origin_.x, dy = y + origin_.y;
    const Rect c = deviceClip();
    if (dx < c.left || dy < c.top || dx >= c.right || dy >= c.bottom)
        return;
    const Rgb under = surface_->pixel(dx, dy);
    Rgb out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = (color >> shift) & 0xFF, d = (under >> shift) & 0xFF;
        // Rounds to nearest and stays within 255, so no channel spills into the next: white over
        // black at coverage 128 gives (255 * 128 + 127) / 255 = 128.
        const uint32_t v = (s * coverage + d * (255u - coverage) + 127u) / 255u;
        out |= v << shift;
    }
    surface_->setPixel(dx, dy, out);
}

// ---- Primitives -------------------------------------------------------------------------

void FillRect(DrawContext& dc, const Rect& r, ColorRef color)
{
    Surface* s = dc.surface();
    const Rect c = Intersect(dc.clipBox(), r);
    if (!s || IsEmpty(c))
        return;
    // The colour is mapped once for the whole fill, which saves a palette search for each pixel.
    const uint32_t value = s->rawFor(RgbFromColorRef(color));
    const Point o = dc.origin();
    for (int32_t y = c.top; y < c.bottom; ++y)
        s->fillRaw(c.left + o.x, y + o.y, c.width(), value);
}

namespace {

void LineWith(DrawContext& dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Rgb color, bool lastPixel)
{
    if (x0 == x1 || y0 == y1) {
        // A line straight across or down is walked only where it shows: the
        // edges of a page-long rectangle lie far outside any surface.
        const Rect clip = dc.clipBox();
        const bool across = y0 == y1;
        const int64_t at = across ? y0 : x0;
        if (at < (across ? clip.top : clip.left) || at >= (across ? clip.bottom : clip.right))
            return;
        // The pixels walked, start included and end excluded (unless asked for), as [low, high).
        const int64_t start = across ? x0 : y0, end = across ? x1 : y1;
        // Walking from 5 back to 2 without the last pixel gives low 3 and high 6, so 5, 4 and 3
        // are drawn. The 64-bit type keeps end + 1 from overflowing at the largest coordinate.
        int64_t low = start <= end ? start : (lastPixel ? end : end + 1);
        int64_t high = start <= end ? (lastPixel ? end + 1 : end) : start + 1;
        low = std::max<int64_t>(low, across ? clip.left : clip.top);
        high = std::min<int64_t>(high, across ? clip.right : clip.bottom);
        for (int64_t v = low; v < high; ++v)
            dc.plot(across ? static_cast<int32_t>(v) : x0, across ? y0 : static_cast<int32_t>(v), color);
        return;
    }
    // Bresenham's method with one error term for both axes, dy kept negative. From (0, 0) to (3,
    // 1), err starts at 3 - 1 = 2 and the points are (0, 0), (1, 0) and (2, 1), then (3, 1) if the
    // last pixel is wanted.
    const int64_t dx = std::abs(int64_t{x1} - x0), dy = -std::abs(int64_t{y1} - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int64_t err = dx + dy;
    for (;;) {
        if (x0 == x1 && y0 == y1) {
            if (lastPixel)
                dc.plot(x0, y0, color);
            break;
        }
        dc.plot(x0, y0, color);
        const int64_t e2 = 2 * err;
        // Both tests use the e2 taken before either step, so one pass can move in x and y
        // together.
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

}  // namespace

void Line(DrawContext& dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (dc.pen)
        LineWith(dc, x0, y0, x1, y1, RgbFromColorRef(*dc.pen), false);
}

// Fills first and outlines second, so the pen stays on top. The modulo joins the last point to the
// first, so callers needn't repeat it. Two points give no fill, just a line.
void Polygon(DrawContext& dc, const Point* points, int32_t count)
{
    if (!points || count < 2)
        return;
    if (dc.brush && count >= 3) {
        int32_t top = points[0].y, bottom = points[0].y;
        for (int32_t i = 1; i < count; ++i) {
            top = std::min(top, points[i].y);
            bottom = std::max(bottom, points[i].y);
        }
        const Rect clip = dc.clipBox();
        top = std::max(top, clip.top);
        bottom = std::min(bottom, clip.bottom);
        const Rgb fill = RgbFromColorRef(*dc.brush);
        std::vector<int32_t> crossings;
        for (int32_t y = top; y < bottom; ++y) {
            // Pixel centre (y + 0.5) in doubled coordinates keeps the test exact.
            const int64_t cy = 2 * int64_t{y} + 1;
            crossings.clear();
            for (int32_t i = 0; i < count; ++i) {
                const Point& a = points[i];
                const Point& b = points[(i + 1) % count];
                const int64_t ay = 2 * int64_t{a.y}, by = 2 * int64_t{b.y};
                // Doubled vertex heights are even and cy is odd, so a scan line never passes
                // through a vertex. Horizontal edges are never crossed, and the closed outline
                // gives an even number of crossings.
                if ((ay <= cy && by > cy) || (by <= cy && ay > cy)) {
                    // x at the centre line, doubled; a pixel x is inside when 2x+1 < crossing.
                    // Products of two doubled coordinates reach past 64 bits at the ends of their range.
                    __extension__ typedef __int128 Wide;
                    // Edge (0, 0) to (4, 4) at row 1: cy is 3, num is 3 * 8 = 24, den is 8 and xc
                    // is 3. Then ceil((3 - 1) / 2) gives pixel 1, whose centre 1.5 lies exactly on
                    // the edge.
                    const Wide num = Wide{2 * int64_t{a.x}} * (by - ay) + Wide{cy - ay} * (2 * int64_t{b.x} - 2 * int64_t{a.x});
                    const int64_t den = by - ay;
                    const double xc = static_cast<double>(num) / static_cast<double>(den);
                    // First pixel whose centre lies at or right of the crossing.
                    crossings.push_back(static_cast<int32_t>(std::ceil((xc - 1.0) / 2.0)));
                }
            }
            std::sort(crossings.begin(), crossings.end());
            // Even-odd filling: between the first and second crossing is inside, between the
            // second and third is outside. The right end is excluded, so two polygons that share
            // an edge don't both paint its pixels.
            for (size_t k = 0; k + 1 < crossings.size(); k += 2)
                for (int32_t x = std::max(crossings[k], clip.left); x < std::min(crossings[k + 1], clip.right); ++x)
                    dc.plot(x, y, fill);
        }
    }
    if (dc.pen) {
        const Rgb color = RgbFromColorRef(*dc.pen);
        // Each edge leaves out its end point, which the next edge draws as its start.
        for (int32_t i = 0; i < count; ++i) {
            const Point& a = points[i];
            const Point& b = points[(i + 1) % count];
            LineWith(dc, a.x, a.y, b.x, b.y, color, false);
        }
    }
}

void Ellipse(DrawContext& dc, const Rect& r)
{
    const int32_t w = r.width(), h = r.height();
    if (w <= 0 || h <= 0)
        return;
    // Pixel (x, y) is inside when its centre lies in the ellipse; it is on the
    // edge when a 4-neighbour lies outside.
    const double cx = r.left + w / 2.0, cy = r.top + h / 2.0, ax = w / 2.0, ay = h / 2.0;
    // Wide: the neighbours of a pixel at the ends of the range lie past 32 bits.
    auto inside = [&](int64_t x, int64_t y) {
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
            return false;
        const double nx = (static_cast<double>(x) + 0.5 - cx) / ax, ny = (static_cast<double>(y) + 0.5 - cy) / ay;
        return nx * nx + ny * ny <= 1.0;
    };
    // In a 4 by 4 rectangle, pixel (0, 0) has nx and ny of -0.75, sum 1.125, and is outside; (1,
    // 0) gives 0.625 and is on the edge; (1, 1) is interior.
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
            if (!inside(x, y))
                continue;
            const int64_t wx = x, wy = y;
            const bool edge = !inside(wx - 1, wy) || !inside(wx + 1, wy) || !inside(wx, wy - 1) || !inside(wx, wy + 1);
            // Without a pen the edge pixels get the brush, so the filled shape keeps its full
            // size.
            if (edge && dc.pen)
                dc.plot(x, y, RgbFromColorRef(*dc.pen));
            else if (dc.brush)
                dc.plot(x, y, RgbFromColorRef(*dc.brush));
        }
}

// Inverts every second border pixel, so a repeated call with the same rectangle, origin and clip
// brings back the colours on 24- and 32-bit surfaces. Pen and brush play no part.
void DrawFocusRect(DrawContext& dc, const Rect& r)
{
    Surface* s = dc.surface();
    if (!s || IsEmpty(r))
        return;
    const Rect clip = dc.deviceClip();
    const Point o = dc.origin();
    auto flip = [&](int32_t x, int32_t y) {
        const int32_t px = x + o.x, py = y + o.y;
        if (px < clip.left || py < clip.top || px >= clip.right || py >= clip.bottom)
            return;
        // Only pixels on the dot grid; each edge pixel once, corners included.
        if (((x + y) & 1) != 0)
            return;
        s->setPixel(px, py, s->pixel(px, py) ^ 0xFFFFFF);
    };
    // Only the part of each edge inside the clip is walked.
    const int64_t x0 = std::max<int64_t>(r.left, int64_t{clip.left} - o.x);
    const int64_t x1 = std::min<int64_t>(r.right, int64_t{clip.right} - o.x);
    // The upright edges leave out the first and last row, as the level edges already cover the
    // corners; a pixel flipped twice would show its old colour again.
    const int64_t y0 = std::max<int64_t>(int64_t{r.top} + 1, int64_t{clip.top} - o.y);
    const int64_t y1 = std::min<int64_t>(int64_t{r.bottom} - 1, int64_t{clip.bottom} - o.y);
    for (int64_t x = x0; x < x1; ++x) {
        flip(static_cast<int32_t>(x), r.top);
        // In a rectangle one row high both level edges are the same pixels, and a second flip
        // would undo the first.
        if (r.bottom - 1 != r.top)
            flip(static_cast<int32_t>(x), r.bottom - 1);
    }
    for (int64_t y = y0; y < y1; ++y) {
        flip(r.left, static_cast<int32_t>(y));
        if (r.right - 1 != r.left)
            flip(r.right - 1, static_cast<int32_t>(y));
    }
}

void BitBlt(DrawContext& dst, int32_t x, int32_t y, int32_t w, int32_t h, const DrawContext& src, int32_t sx,
            int32_t sy)
{
    Surface* to = dst.surface();
    const Surface* from = src.surface();
    if (!to || !from || w <= 0 || h <= 0)
        return;
    // Only the part of the rectangle that lies in both the visible source and
    // the visible destination is copied, worked out in wide arithmetic: the
    // rectangle may come from a file and be far larger than either surface.
    const Rect srcVisible = src.deviceClip();
    const Rect dstVisible = dst.deviceClip();
    const int64_t sdx = int64_t{sx} + src.origin().x, sdy = int64_t{sy} + src.origin().y;
    const int64_t ddx = int64_t{x} + dst.origin().x, ddy = int64_t{y} + dst.origin().y;
    // i and j count from the rectangle's corner over the part that shows on both sides. With sx =
    // -3, w = 10, zero origins and a source 8 wide, i runs from 3 to 9 on a wide enough
    // destination, and column x + 3 gets source column 0.
    const int64_t i0 = std::max({int64_t{0}, srcVisible.left - sdx, dstVisible.left - ddx});
    const int64_t i1 = std::min({int64_t{w}, srcVisible.right - sdx, dstVisible.right - ddx});
    const int64_t j0 = std::max({int64_t{0}, srcVisible.top - sdy, dstVisible.top - ddy});
    const int64_t j1 = std::min({int64_t{h}, srcVisible.bottom - sdy, dstVisible.bottom - ddy});
    if (i0 >= i1 || j0 >= j1)
        return;
    const auto cw = static_cast<int32_t>(i1 - i0), ch = static_cast<int32_t>(j1 - j0);
    const auto sx0 = static_cast<int32_t>(sdx + i0), sy0 = static_cast<int32_t>(sdy + j0);
    const auto dx0 = static_cast<int32_t>(ddx + i0), dy0 = static_cast<int32_t>(ddy + j0);
    // Below 16 bits a stored value is an index into its own surface's palette, so it can't be
    // copied as it is. At 32 bits this path also carries the top byte along, which setPixel()
    // would clear.
    if (to->bitsPerPixel() == from->bitsPerPixel() && to->bitsPerPixel() >= 16) {
        // One format: the stored values row by row, in the order that reads
        // each source row before it is overwritten when the surfaces are one.
        const size_t pixelBytes = static_cast<size_t>(to->bitsPerPixel() / 8);
        const size_t rowBytes = static_cast<size_t>(cw) * pixelBytes;
        // To move 3 rows down by one, row 2 goes to 3, 1 to 2, then 0 to 1; starting at the top
        // would repeat row 0. Overlap within one row is left to memmove.
        const bool upwards = to == from && dy0 > sy0;
        for (int32_t k = 0; k < ch; ++k) {
            const int32_t j = upwards ? ch - 1 - k : k;
            std::memmove(to->bits() + static_cast<size_t>(dy0 + j) * to->stride() + dx0 * pixelBytes,
                         from->bits() + static_cast<size_t>(sy0 + j) * from->stride() + sx0 * pixelBytes, rowBytes);
        }
        return;
    }
    // Through the colour; into a buffer first, as source and destination may
    // be one surface.
    std::vector<Rgb> block(static_cast<size_t>(cw) * static_cast<size_t>(ch), 0);
    for (int32_t j = 0; j < ch; ++j)
        for (int32_t i = 0; i < cw; ++i)
            block[static_cast<size_t>(j) * cw + i] = from->pixel(sx0 + i, sy0 + j);
    for (int32_t j = 0; j < ch; ++j)
        for (int32_t i = 0; i < cw; ++i)
            to->setPixel(dx0 + i, dy0 + j, block[static_cast<size_t>(j) * cw + i]);
}

void StretchBlt(DrawContext& dst, const Rect& to, const DrawContext& src, const Rect& from)
{
    const Surface* s = src.surface();
    if (!s || !dst.surface() || IsEmpty(to) || IsEmpty(from))
        return;
    const Rect srcVisible = src.deviceClip();
    std::vector<Rgb> block(static_cast<size_t>(to.width()) * static_cast<size_t>(to.height()));
    // Marks pixels whose source point was visible; the others must leave the destination as it
    // was, and no colour could serve as the mark.
    std::vector<uint8_t> valid(block.size(), 0);
    for (int32_t j = 0; j < to.height(); ++j)
        for (int32_t i = 0; i < to.width(); ++i) {
            // Whole-number division picks the nearest column at or before the exact point: 3
            // columns over 6 give 0, 0, 1, 1, 2, 2, and 5 over 2 give 0 and 2. The 64-bit product
            // keeps large widths from overflowing.
            const int32_t px = from.left + static_cast<int32_t>(int64_t{i} * from.width() / to.width()) + src.origin().x;
            const int32_t py = from.top + static_cast<int32_t>(int64_t{j} * from.height() / to.height()) + src.origin().y;
            if (px >= srcVisible.left && py >= srcVisible.top && px < srcVisible.right && py < srcVisible.bottom) {
                block[static_cast<size_t>(j) * to.width() + i] = s->pixel(px, py);
                valid[static_cast<size_t>(j) * to.width() + i] = 1;
            }
        }
    // Written after all reading is done, as both contexts may use one surface; plot() clips the
    // destination.
    for (int32_t j = 0; j < to.height(); ++j)
        for (int32_t i = 0; i < to.width(); ++i)
            if (valid[static_cast<size_t>(j) * to.width() + i])
                dst.plot(to.left + i, to.top + j, block[static_cast<size_t>(j) * to.width() + i]);
}

void AlphaBlend(DrawContext& dst, const Rect& to, const DrawContext& src, const Rect& from, uint8_t constant,
                bool perPixelAlpha)
{
    Surface* d = dst.surface();
    const Surface* s = src.surface();
    if (!d || !s || IsEmpty(to) || IsEmpty(from))
        return;
    const Rect srcVisible = src.deviceClip();
    const Rect dstVisible = dst.deviceClip();
    for (int32_t j = 0; j < to.height(); ++j)
        for (int32_t i = 0; i < to.width(); ++i) {
            const int32_t px = from.left + static_cast<int32_t>(int64_t{i} * from.width() / to.width()) + src.origin().x;
            const int32_t py = from.top + static_cast<int32_t>(int64_t{j} * from.height() / to.height()) + src.origin().y;
            const int32_t qx = to.left + i + dst.origin().x, qy = to.top + j + dst.origin().y;
            if (px < srcVisible.left || py < srcVisible.top || px >= srcVisible.right || py >= srcVisible.bottom ||
                qx < dstVisible.left || qy < dstVisible.top || qx >= dstVisible.right || qy >= dstVisible.bottom)
                continue;
            // A source of another depth has no alpha byte and counts as opaque, so perPixelAlpha
            // changes nothing for it.
            const uint32_t sp = s->bitsPerPixel() == 32 ? s->raw(px, py) : (s->pixel(px, py) | 0xFF000000u);
            const uint32_t alpha = perPixelAlpha ? (sp >> 24) : 255u;
            // Alpha 128 with constant 128 gives 16384 / 255 = 64, so the old pixel keeps 191 parts
            // in 255.
            const uint32_t srcWeight = alpha * constant / 255u;
            const Rgb under = d->pixel(qx, qy);
            Rgb out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                // Premultiplied source: dst = src * constant + dst * (1 - srcWeight).
                const uint32_t sc = ((sp >> shift) & 0xFF) * constant / 255u;
                const uint32_t dc = (under >> shift) & 0xFF;
                // The limit matters when a source channel is larger than its alpha: 255 with alpha
                // 0 and constant 255 over 100 makes 355, which would run into the next channel.
                out |= std::min<uint32_t>(255u, sc + dc * (255u - srcWeight) / 255u) << shift;
            }
            d->setPixel(qx, qy, out);
        }
}

// Moves the picture within r and draws nothing outside it. With r covering columns 0 to 9 and dx =
// 3, columns 0 to 6 land on 3 to 9, while 0 to 2 keep their old pixels for the caller to repaint.
void ScrollSurface(DrawContext& dc, const Rect& r, int32_t dx, int32_t dy)
{
    if (IsEmpty(r) || (dx == 0 && dy == 0))
        return;
    // The narrower clip goes on a copy, so the caller's context keeps its own; BitBlt copes with
    // the overlap.
    DrawContext clipped = dc;
    clipped.intersectClip(r);
    BitBlt(clipped, r.left + dx, r.top + dy, r.width(), r.height(), dc, r.left, r.top);
}

}  // namespace plat::gfx
