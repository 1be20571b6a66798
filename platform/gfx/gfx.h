// Pixel surfaces, device-independent bitmaps and drawing contexts.
//
// A surface is a top-down raster of 1, 4, 8, 16 (5-6-5), 24 or 32 bits per
// pixel with rows padded to 4 bytes. A drawing context draws into one surface
// at an origin (a child window's place in its top-level surface) within a
// base area, and keeps its own clip, colours, pen and brush. Colours given to
// contexts are colour references 0x??BBGGRR (the top byte, e.g. 0x02 for
// palette-relative, is ignored); pixels read back are 0x00RRGGBB.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/loop/window.h"

namespace plat::gfx {

using ColorRef = uint32_t;  // 0x??BBGGRR
using Rgb = uint32_t;       // 0x00RRGGBB

[[nodiscard]] constexpr Rgb RgbFromColorRef(ColorRef c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
[[nodiscard]] constexpr ColorRef ColorRefFromRgb(Rgb c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
[[nodiscard]] constexpr uint16_t Rgb565FromRgb(Rgb c)
{
    return static_cast<uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
}
// Widens 5-6-5 by repeating the top bits, so that white stays white.
[[nodiscard]] constexpr Rgb RgbFromRgb565(uint16_t p)
{
    const uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

// Intersection; an empty result has right <= left or bottom <= top.
[[nodiscard]] Rect Intersect(const Rect& a, const Rect& b);
[[nodiscard]] bool IsEmpty(const Rect& r);
// The bounding union; an empty side is ignored.
[[nodiscard]] Rect Union(const Rect& a, const Rect& b);

class Surface {
public:
    // Nothing for sizes below 1 or above 16384, or an unknown depth.
    [[nodiscard]] static std::unique_ptr<Surface> Create(int32_t width, int32_t height, int32_t bitsPerPixel);

    [[nodiscard]] int32_t width() const { return width_; }
    [[nodiscard]] int32_t height() const { return height_; }
    [[nodiscard]] int32_t bitsPerPixel() const { return bits_; }
    [[nodiscard]] int32_t stride() const { return stride_; }
    [[nodiscard]] uint8_t* bits() { return pixels_.data(); }
    [[nodiscard]] const uint8_t* bits() const { return pixels_.data(); }
    [[nodiscard]] size_t byteSize() const { return pixels_.size(); }
    [[nodiscard]] Rect bounds() const { return {0, 0, width_, height_}; }
    // Palette of an indexed surface (1, 4, 8 bits): 0x00RRGGBB entries.
    std::vector<Rgb>& palette() { return palette_; }
    [[nodiscard]] const std::vector<Rgb>& palette() const { return palette_; }

    // Pixel access; outside the surface reads 0 and writes nothing.
    [[nodiscard]] Rgb pixel(int32_t x, int32_t y) const;
    void setPixel(int32_t x, int32_t y, Rgb color);
    // The raw stored value (palette index, 5-6-5 word, 0x00RRGGBB).
    [[nodiscard]] uint32_t raw(int32_t x, int32_t y) const;
    void setRaw(int32_t x, int32_t y, uint32_t value);
    // The stored value setPixel writes for a colour (the nearest palette
    // entry of an indexed surface).
    [[nodiscard]] uint32_t rawFor(Rgb color) const;
    // Writes the stored value to `count` pixels of row y from x on; what lies
    // outside the surface is left out.
    void fillRaw(int32_t x, int32_t y, int32_t count, uint32_t value);
    // Keeps the pixels that fit; new area is black.
    void resize(int32_t width, int32_t height);

private:
    Surface(int32_t width, int32_t height, int32_t bits);
    int32_t width_;
    int32_t height_;
    int32_t bits_;
    int32_t stride_;
    std::vector<uint8_t> pixels_;
    std::vector<Rgb> palette_;
};

// A device-independent bitmap header as callers fill it: a negative height
// means top-down rows (the only layout kept; bottom-up is turned over by
// the caller's row order). Masks are read for 16 and 32 bits: 16-bit
// surfaces are 5-6-5 and refuse other masks, 32-bit ones 0xFF0000/0xFF00/0xFF.
struct DibHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 32;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    std::vector<Rgb> palette;
};
[[nodiscard]] std::unique_ptr<Surface> DibCreate(const DibHeader& header);

enum class BackgroundMode { Transparent, Opaque };

class DrawContext {
public:
    // A memory context: draws into whatever surface is selected.
    DrawContext() = default;
    // Draws into `surface` at `origin` within `area` (surface coordinates).
    DrawContext(Surface* surface, Point origin, Rect area);

    // Selects a surface (memory contexts); returns the one selected before.
    Surface* select(Surface* surface);
    [[nodiscard]] Surface* surface() const { return surface_; }

    // The visible area in the context's own coordinates (clip and area).
    [[nodiscard]] Rect clipBox() const;
    [[nodiscard]] bool rectVisible(const Rect& r) const;
    void removeClip() { clip_.reset(); }
    void intersectClip(const Rect& r);
    [[nodiscard]] std::optional<Rect> clip() const { return clip_; }
    void setClip(std::optional<Rect> clip) { clip_ = clip; }

    ColorRef textColor = 0x000000;
    ColorRef backgroundColor = 0xFFFFFF;
    BackgroundMode backgroundMode = BackgroundMode::Opaque;
    // Pen: 1-pixel solid lines; none draws no outline.
    std::optional<ColorRef> pen = ColorRef{0};
    // Brush: fill colour; none fills nothing.
    std::optional<ColorRef> brush = ColorRef{0xFFFFFF};
    // The font selected (owned by the text layer), nullptr for the default.
    const void* font = nullptr;

    // Surface coordinates of a context point, and the clip in surface terms.
    [[nodiscard]] Point origin() const { return origin_; }
    [[nodiscard]] Rect deviceClip() const;

    // Writes one pixel in context coordinates when it is inside the clip.
    void plot(int32_t x, int32_t y, Rgb color);
    // Blends `color` with coverage 0-255 over the pixel.
    void blendPlot(int32_t x, int32_t y, Rgb color, uint8_t coverage);

private:
    Surface* surface_ = nullptr;
    Point origin_;
    std::optional<Rect> area_;  // surface coordinates; none: the whole surface
    std::optional<Rect> clip_;  // context coordinates
};

// Fills with the colour (no outline).
void FillRect(DrawContext& dc, const Rect& r, ColorRef color);
// A 1-pixel line with the pen, the end point excluded.
void Line(DrawContext& dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// A filled polygon (brush; pixel centres inside by the even-odd rule), then
// its outline with the pen.
void Polygon(DrawContext& dc, const Point* points, int32_t count);
// An ellipse inscribed in the rectangle (right and bottom exclusive):
// interior with the brush, edge with the pen.
void Ellipse(DrawContext& dc, const Rect& r);
// The dotted focus frame: every other pixel of the rectangle's edge turned
// over (XOR), so drawing it twice removes it.
void DrawFocusRect(DrawContext& dc, const Rect& r);

// Copies (w, h) pixels from `src` at (sx, sy) to `dst` at (x, y); both in
// their contexts' coordinates, clipped by both.
void BitBlt(DrawContext& dst, int32_t x, int32_t y, int32_t w, int32_t h, const DrawContext& src, int32_t sx,
            int32_t sy);
// Copies a source rectangle scaled into a destination rectangle (nearest pixel).
void StretchBlt(DrawContext& dst, const Rect& to, const DrawContext& src, const Rect& from);
// Source-over blend: each source pixel weighted by constant/255, and with
// `perPixelAlpha` also by the top byte of 32-bit source pixels
// (premultiplied, as the platform's blend expects).
void AlphaBlend(DrawContext& dst, const Rect& to, const DrawContext& src, const Rect& from, uint8_t constant,
                bool perPixelAlpha);
// Moves the pixels of `r` (within `clip` when given) by (dx, dy); uncovered
// pixels keep their old values.
void ScrollSurface(DrawContext& dc, const Rect& r, int32_t dx, int32_t dy);

// ---- Window surfaces (headless back end) ------------------------------------------------
// Every top-level window has a 32-bit surface of its size in memory; a child
// window draws into its top-level surface at its place. Nothing for a handle
// that is not a window.
[[nodiscard]] std::optional<DrawContext> WindowDrawContext(WindowHandle window);
// The top-level surface of a window (created at its size on first use).
[[nodiscard]] Surface* WindowSurface(WindowHandle window);
// The window's rectangle in its top-level surface.
[[nodiscard]] Rect WindowSurfaceRect(WindowHandle window);
// Drops the surfaces of windows that no longer exist.
void WindowSurfacesPrune();

// ---- Ownership by handle ----------------------------------------------------------------
// For callers that keep no C++ owners (the kernel's host layer): each New has
// its Delete; Delete takes nullptr.
[[nodiscard]] Surface* SurfaceNew(const DibHeader& header);
void SurfaceDelete(Surface* surface);
// A memory context with nothing selected.
[[nodiscard]] DrawContext* ContextNew();
// A context of a window's place in its top-level surface; nullptr for no window.
[[nodiscard]] DrawContext* ContextNewForWindow(WindowHandle window);
void ContextDelete(DrawContext* context);

// ---- PNG output --------------------------------------------------------------------------
// Writes `area` of the surface as an 8-bit RGB PNG; false with a reason on failure.
[[nodiscard]] bool WritePng(const Surface& surface, const Rect& area, const std::string& path,
                            std::string* error = nullptr);
// Reads an RGB or RGBA PNG into a 32-bit surface; nothing on failure.
[[nodiscard]] std::unique_ptr<Surface> ReadPng(const std::string& path);

}  // namespace plat::gfx
