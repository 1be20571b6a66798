// Host layer: pixel maps drawn onto the display through a temporary bitmap.
#include "application/win32/sk3atx/display/sk3atx_PixelMap.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gfx/gfx.h"
#include "platform/text/text.h"
#include "application/win32/sk3atx/display/sk3atx_Display.h"
#include "application/win32/sk3atx/display/sk3atx_Font.h"

namespace {

using plat::gfx::DrawContext;
using plat::gfx::Surface;

// The pixel map's buffers, locked for the life of the object.
struct LockedMap {
    const TWWWPixelMap* fMap;
    const uint8_t* fPixels;
    const uint8_t* fMask;
    // The destructor unlocks whatever the lock returned, so users test fPixels before reading
    // pixels and never unlock by themselves.
    explicit LockedMap(const TWWWPixelMap* map) : fMap(map), fPixels(nullptr), fMask(nullptr)
    {
        void* mask = nullptr;
        void* palette = nullptr;
        fPixels = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(map, &mask, &palette));
        fMask = static_cast<const uint8_t*>(mask);
    }
    ~LockedMap() { TWWWPixelMap_UnlockPixel(fMap); }
    LockedMap(const LockedMap&) = delete;
    LockedMap& operator=(const LockedMap&) = delete;

    // 32-bit rows are addressed with the width as row length, 16-bit rows
    // with the row length in bytes / 2.
    uint32_t Pixel32(int32_t x, int32_t y) const
    {
        // Copying the bytes puts no alignment demand on the pixel buffer.
        uint32_t v;
        std::memcpy(&v, fPixels + (static_cast<size_t>(y) * fMap->fWidth + x) * 4, 4);
        return v;
    }
    uint16_t Pixel16(int32_t x, int32_t y) const
    {
        // Rows may be longer than the width: with fRowBytes 12, pixel (1, 2) starts at byte (2 * 6
        // + 1) * 2 = 26.
        const uint8_t* p = fPixels + (static_cast<size_t>(y) * (fMap->fRowBytes / 2) + x) * 2;
        return static_cast<uint16_t>(p[0] | p[1] << 8);
    }
    // Without a mask buffer each pixel reads as 0, which the drawers take as fully shown.
    uint8_t MaskByte(int32_t x, int32_t y) const { return fMask ? fMask[static_cast<size_t>(y) * fMap->fWidth + x] : 0; }
    // A source point inside the map; wide, as the caller's source point may
    // lie anywhere and the rectangle's offsets added to it pass the 32-bit range.
    bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < fMap->fWidth && y < fMap->fHeight; }
};

// The temporary bitmap of the rectangle's size at a depth, with its context.
struct TempDIB {
    Surface* fSurface;
    DrawContext* fContext;
    TempDIB(int32_t width, int32_t height, int32_t bits) : fSurface(nullptr), fContext(nullptr)
    {
        plat::gfx::DibHeader h;
        h.width = width;
        h.height = -height;
        h.bitsPerPixel = bits;
        // The 16-bit layout is 5-6-5, the one Win32GUI_DrawPixelMap16 stores raw words in; the
        // 32-bit layout is 0x00RRGGBB, as Write32 produces it.
        if (bits == 16) {
            h.redMask = 0xF800;
            h.greenMask = 0x07E0;
            h.blueMask = 0x001F;
        } else {
            h.redMask = 0xFF0000;
            h.greenMask = 0x00FF00;
            h.blueMask = 0x0000FF;
        }
        fSurface = plat::gfx::SurfaceNew(h);
        // A context exists only together with a surface, so Ok() needs to test just the context.
        fContext = fSurface ? plat::gfx::ContextNew() : nullptr;
        if (fContext)
            fContext->select(fSurface);
    }
    ~TempDIB()
    {
        // The surface is still selected into the context, so the context goes first.
        plat::gfx::ContextDelete(fContext);
        plat::gfx::SurfaceDelete(fSurface);
    }
    TempDIB(const TempDIB&) = delete;
    TempDIB& operator=(const TempDIB&) = delete;
    bool Ok() const { return fContext != nullptr; }
    // Brings the target's pixels under the rectangle to (0, 0). It has to run before any write
    // that blends with the background or leaves pixels out, since CopyTo sends back the whole
    // rectangle.
    void Capture(DrawContext* dc, const TRect* r)
    {
        plat::gfx::BitBlt(*fContext, 0, 0, r->fWidth, r->fHeight, *dc, r->fX, r->fY);
    }
    void CopyTo(DrawContext* dc, const TRect* r)
    {
        plat::gfx::BitBlt(*dc, r->fX, r->fY, r->fWidth, r->fHeight, *fContext, 0, 0);
    }
};

bool Visible(DrawContext* dc, const TRect* r)
{
    // The pointers and the size are tested before the rectangle's edges are worked out; an empty
    // rectangle counts as not visible.
    return dc && r && r->fWidth > 0 && r->fHeight > 0 &&
           dc->rectVisible({r->fX, r->fY, r->fX + r->fWidth, r->fY + r->fHeight});
}

uint32_t Rgb565To32(uint16_t p)
{
    // Scaling by 255/31 and 255/63 maps full components to 255 and cuts fractions off: 0x8410 has
    // r 16, g 32, b 16 and gives 131, 129, 131.
    const uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return (r * 255 / 31) << 16 | (g * 255 / 63) << 8 | (b * 255 / 31);
}

// Copy or blend the 32-bit types; `blend` reads the weight per pixel.
enum class Mode32 { Copy, Transparency, Mask, From565 };

// Bitmap pixel (i, j) takes map pixel (sx + i, sy + j). The Transparency and Mask modes read the
// bitmap's present content as the background, so the caller captures it first.
void Write32(TempDIB& dib, const LockedMap& m, const TRect* r, int32_t sx, int32_t sy, Mode32 mode)
{
    Surface* s = dib.fSurface;
    for (int32_t j = 0; j < r->fHeight; ++j)
        for (int32_t i = 0; i < r->fWidth; ++i) {
            if (!m.Inside(int64_t{sx} + i, int64_t{sy} + j))
                continue;  // the caller's rectangle reaches past the map: leave the pixel
            // Inside has just bounded both sums by the map's size, so they cannot overflow 32 bits
            // here.
            const int32_t px = sx + i, py = sy + j;
            switch (mode) {
            case Mode32::Copy: s->setRaw(i, j, m.Pixel32(px, py) & 0xFFFFFF); break;
            case Mode32::From565: s->setRaw(i, j, Rgb565To32(m.Pixel16(px, py))); break;
            case Mode32::Transparency:
            case Mode32::Mask: {
                const uint32_t p = m.Pixel32(px, py);
                // The weight is the background's share, from the pixel's own top byte or from the
                // mask: 0 stores the source, 255 keeps the captured pixel, and only the values
                // between are blended.
                const uint32_t t = mode == Mode32::Transparency ? p >> 24 : m.MaskByte(px, py);
                if (t == 0)
                    s->setRaw(i, j, p & 0xFFFFFF);
                else if (t != 255)
                    s->setRaw(i, j, PixelMap_Blend(p, s->raw(i, j), t));
                break;
            }
            }
        }
}

// Shared body of the direct and the 32-bit drawer. surfaceMode admits the special, 16-bit and
// masked types; without it only RGB32 and ARGB32 write pixels.
void Draw32Common(void* pane, DrawContext* dc, const TWWWPixelMap* map, const TRect* rect, int32_t sx, int32_t sy,
                  bool surfaceMode)
{
    if (!map || !Visible(dc, rect))
        return;
    TempDIB dib(rect->fWidth, rect->fHeight, 32);
    if (dib.Ok()) {
        LockedMap m(map);
        if (m.fPixels) {
            const int32_t type = map->fPixelMapType;
            // A plain copy never reads the background, so these types skip the capture that the
            // others make.
            if (type == TOVA_WWWPIXMAP_RGB32 || (surfaceMode && type == TOVA_WWWPIXMAP_SPECIAL32)) {
                Write32(dib, m, rect, sx, sy, Mode32::Copy);
            } else if (type == TOVA_WWWPIXMAP_ARGB32) {
                dib.Capture(dc, rect);
                Write32(dib, m, rect, sx, sy, Mode32::Transparency);
            } else if (surfaceMode && (type == TOVA_WWWPIXMAP_RGB16 || type == TOVA_WWWPIXMAP_RGB16MASK)) {
                dib.Capture(dc, rect);
                Write32(dib, m, rect, sx, sy, Mode32::From565);
            } else if (surfaceMode && type == TOVA_WWWPIXMAP_SPECIAL32MASK) {
                dib.Capture(dc, rect);
                Write32(dib, m, rect, sx, sy, Mode32::Mask);
            }
            // Any other type: nothing written, the rectangle becomes black.
        }
        dib.CopyTo(dc, rect);
    }
    // Reported whether or not the bitmap could be made; only a call that fails the visibility test
    // above reports nothing.
    Display_AddDirty(pane, rect->fX, rect->fY, rect->fWidth, rect->fHeight);
}

}  // namespace

uint32_t PixelMap_Blend(uint32_t source, uint32_t background, uint32_t t)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = (source >> shift) & 0xFF, b = (background >> shift) & 0xFF;
        // S is the weighted sum plus 128 for rounding, and both forms below divide it by 255 with
        // the same result. For s 255, b 0, t 128: S = 255 * 127 + 128 = 32513, which gives 127. t
        // must not pass 255, or 255 - t wraps around.
        const uint32_t S = s * (255 - t) + b * t + 128;
        const uint32_t v = shift == 16 ? (S * 257) / 65536 : (S + S / 256) / 256;
        out |= (v & 0xFF) << shift;
    }
    return out;
}

void Win32GUI_DrawPixelMapDirect(void* pane, DrawContext* dc, const TWWWPixelMap* map, const TRect* rect, int32_t sx,
                                 int32_t sy)
{
    Draw32Common(pane, dc, map, rect, sx, sy, false);
}

void Win32GUI_DrawPixelMap32(void* pane, DrawContext* dc, const TWWWPixelMap* map, const TRect* rect, int32_t sx,
                             int32_t sy)
{
    Draw32Common(pane, dc, map, rect, sx, sy, true);
}

namespace {

// The frame both 16-bit-target drawers share: the target under the rectangle
// is captured into a 16-bit bitmap, `put` writes the map's pixels that show
// (source pixels outside the map are skipped), and the bitmap goes back.
// A type the drawer does not draw is not read: its rows need not be 16 bits
// a pixel, and reading them so would run past the map.
template <typename Put>
void DrawInto16(void* pane, DrawContext* dc, const TWWWPixelMap* map, const TRect* rect, int32_t sx, int32_t sy,
                bool drawn, Put put)
{
    if (!map || !Visible(dc, rect))
        return;
    TempDIB dib(rect->fWidth, rect->fHeight, 16);
    if (dib.Ok()) {
        dib.Capture(dc, rect);
        LockedMap m(map);
        // With `drawn` false or no pixels the loop ends at once, and CopyTo puts back exactly what
        // Capture took.
        for (int32_t j = 0; drawn && m.fPixels && j < rect->fHeight; ++j)
            for (int32_t i = 0; i < rect->fWidth; ++i) {
                if (m.Inside(int64_t{sx} + i, int64_t{sy} + j))
                    put(*dib.fSurface, m, i, j, sx + i, sy + j);
            }
        dib.CopyTo(dc, rect);
    }
    Display_AddDirty(pane, rect->fX, rect->fY, rect->fWidth, rect->fHeight);
}

}  // namespace

void Win32GUI_DrawPixelMap16(void* pane, DrawContext* dc, const TWWWPixelMap* map, const TRect* rect, int32_t sx,
                             int32_t sy)
{
    // A null map gets type 0 only so that this line can run; DrawInto16 then returns before
    // touching it.
    const int32_t type = map ? map->fPixelMapType : 0;
    const bool drawn = type == TOVA_WWWPIXMAP_RGB16 || type == TOVA_WWWPIXMAP_ARGB16 ||
                       type == TOVA_WWWPIXMAP_RGB16MASK || type == TOVA_WWWPIXMAP_RGAB16;
    DrawInto16(pane, dc, map, rect, sx, sy, drawn,
               [type](auto& surface, LockedMap& m, int32_t i, int32_t j, int32_t px, int32_t py) {
        const uint16_t p = m.Pixel16(px, py);
        switch (type) {
        case TOVA_WWWPIXMAP_RGB16: surface.setRaw(i, j, p); break;
        case TOVA_WWWPIXMAP_ARGB16:
            // A set bit 15 leaves the background. Otherwise red and green move up one bit to make
            // 5-6-5, and green's lowest bit is repeated to fill its sixth: 0x0020 becomes 0x0060,
            // and 0x7FFF becomes 0xFFFF.
            if (!(p & 0x8000))
                surface.setRaw(i, j, static_cast<uint32_t>((p >> 5) << 6 | (p & 0x3F)));
            break;
        case TOVA_WWWPIXMAP_RGB16MASK:
            if (m.MaskByte(px, py) == 0)
                surface.setRaw(i, j, p);
            break;
        case TOVA_WWWPIXMAP_RGAB16:
            // Bit 5 decides whether the pixel shows. It is also the lowest green bit in 5-6-5, so
            // the word can be stored as it stands.
            if (p & 0x20)
                surface.setRaw(i, j, p);
            break;
        default: break;  // the captured background goes back unchanged
        }
    });
}

void Win32GUI_DrawPixelMap12(void* pane, DrawContext* dc, const TWWWPixelMap* map, const TRect* rect, int32_t sx,
                             int32_t sy)
{
    // This platform has no 12-bit surface: 4-4-4 pixels are widened into a
    // 16-bit bitmap (each component's top bits repeated), which the target
    // shows as the same colours.
    const int32_t type = map ? map->fPixelMapType : 0;
    const bool drawn = type == TOVA_WWWPIXMAP_RGB12 || type == TOVA_WWWPIXMAP_RGB12MASK;
    DrawInto16(pane, dc, map, rect, sx, sy, drawn,
               [type](auto& surface, LockedMap& m, int32_t i, int32_t j, int32_t px, int32_t py) {
        const uint16_t p = m.Pixel16(px, py);
        if (type == TOVA_WWWPIXMAP_RGB12 || (type == TOVA_WWWPIXMAP_RGB12MASK && m.MaskByte(px, py) == 0)) {
            // The top four bits of the word are ignored. Multiplying by 17 repeats a 4-bit value
            // in both halves of the byte: 0xA becomes 0xAA. setPixel is given this 24-bit colour,
            // not a raw 16-bit word.
            const uint32_t r = (p >> 8) & 0xF, g = (p >> 4) & 0xF, b = p & 0xF;
            surface.setPixel(i, j, (r * 17) << 16 | (g * 17) << 8 | b * 17);
        }
    });
}

void Win32GUI_TilePixelMap(void* pane, DrawContext* dc, const TWWWPixelMap* map, const TRect* rect, int32_t offsetX,
                           int32_t offsetY, int32_t repeatX, int32_t repeatY)
{
    // A positive map size is required below: it is the divisor of the offset reduction and the
    // step of both loops.
    if (!map || !Visible(dc, rect) || map->fWidth <= 0 || map->fHeight <= 0)
        return;
    const int32_t w = map->fWidth, h = map->fHeight;
    // Into (-size, 0]; in wide arithmetic, as the smallest offset has no 32-bit negation.
    auto intoOneTile = [](int64_t offset, int64_t size) {
        // With size 100, offset 250 leaves 50 and gives -50; offset -30 leaves 70 and gives -30;
        // offset -100 leaves 100 and gives 0. The first tile thus starts at or before the
        // rectangle's edge and no gap opens there.
        const int64_t o = offset >= 0 ? offset % size : size - (-offset % size);
        return static_cast<int32_t>(o != 0 ? o - size : 0);
    };
    if (repeatX)
        offsetX = intoOneTile(offsetX, w);
    if (repeatY)
        offsetY = intoOneTile(offsetY, h);
    // Only the tiles that reach the visible part are walked: a small map over
    // a page-long rectangle would otherwise make millions of invisible draws.
    // Wide arithmetic: the rectangle and offsets may be as large as the page.
    const plat::Rect clip = dc->clipBox();
    // These four edges bound the part of the rectangle inside the clip box; tiles are walked only
    // while they start before its right and bottom edges.
    const int64_t left = std::max<int64_t>(rect->fX, clip.left), top = std::max<int64_t>(rect->fY, clip.top);
    const int64_t right = std::min<int64_t>(int64_t{rect->fX} + rect->fWidth, clip.right);
    const int64_t bottom = std::min<int64_t>(int64_t{rect->fY} + rect->fHeight, clip.bottom);
    auto firstReaching = [](int64_t start, int64_t size, int64_t from, bool repeat) {
        // Skips whole tiles and so keeps the pattern's phase: start -50, size 100, from 1000 gives
        // -50 + 10 * 100 = 950, the tile that covers 1000. An axis that does not repeat keeps its
        // single start.
        return repeat && start + size <= from ? start + (from - start) / size * size : start;
    };
    const TDrawPixelMapProc draw = Display_DrawPixelMapProc();
    for (int64_t ty = firstReaching(int64_t{rect->fY} + offsetY, h, top, repeatY != 0); ty < bottom; ty += h) {
        for (int64_t tx = firstReaching(int64_t{rect->fX} + offsetX, w, left, repeatX != 0); tx < right; tx += w) {
            // Still needed for an axis that does not repeat, whose only tile may end before the
            // visible part.
            if (tx + w > left && ty + h > top) {
                const TRect tile{static_cast<int32_t>(tx), static_cast<int32_t>(ty), w, h};
                TRect part;
                // Trims the tile to the rectangle; the source point is the distance cut from the
                // tile. A tile at -50 in a rectangle at 0 is drawn from source column 50.
                if (TRect_IntersectRect(&tile, rect, &part) && !TRect_IsEmpty(&part))
                    draw(pane, dc, map, &part, part.fX - tile.fX, part.fY - tile.fY);
            }
            if (!repeatX)
                break;
        }
        if (!repeatY)
            break;
    }
    // The whole rectangle is marked, including places that no tile covered.
    Display_AddDirty(pane, rect->fX, rect->fY, rect->fWidth, rect->fHeight);
}

// Unlike the pane drawers it tests no visibility and adds no dirty rectangle, and a bitmap that
// cannot be made ends the call with the target untouched.
void Win32GUI_EmbedDrawPixelMap(void* ignored, DrawContext* dc, const TWWWPixelMap* map, const TRect* rect, int32_t sx,
                                int32_t sy)
{
    (void)ignored;
    if (!map || !dc || !rect || rect->fWidth <= 0 || rect->fHeight <= 0)
        return;
    TempDIB dib(rect->fWidth, rect->fHeight, 32);
    if (!dib.Ok())
        return;
    LockedMap m(map);
    const int32_t type = map->fPixelMapType;
    if (m.fPixels) {
        if (type == TOVA_WWWPIXMAP_RGB32) {
            Write32(dib, m, rect, sx, sy, Mode32::Copy);
        } else if (type == TOVA_WWWPIXMAP_ARGB32) {
            dib.Capture(dc, rect);
            Write32(dib, m, rect, sx, sy, Mode32::Transparency);
        } else if (type == TOVA_WWWPIXMAP_RGB16) {
            uint32_t previous = 0x10000, result = 0;  // no pixel is 0x10000: the first is always converted
            for (int32_t j = 0; j < rect->fHeight; ++j)
                for (int32_t i = 0; i < rect->fWidth; ++i) {
                    if (!m.Inside(int64_t{sx} + i, int64_t{sy} + j))
                        continue;
                    const uint32_t p = m.Pixel16(sx + i, sy + j);
                    // Runs of equal pixels reuse the last conversion.
                    if (p != previous) {
                        const uint32_t r5 = (p >> 11) & 0x1F, g6 = (p >> 5) & 0x3F, b5 = p & 0x1F;
                        // A component other than 0 gets its new low bits set to ones, so 0 stays 0
                        // and 31 becomes 255. The values between differ from Rgb565To32: a 5-bit
                        // 16 gives 135 here and 131 there.
                        result = (r5 << 3 | (r5 ? 7 : 0)) << 16 | (g6 << 2 | (g6 ? 3 : 0)) << 8 | (b5 << 3 | (b5 ? 7 : 0));
                        previous = p;
                    }
                    dib.fSurface->setRaw(i, j, result);
                }
        }
    }
    dib.CopyTo(dc, rect);
}

// Works by loading the affected part of the map into a 32-bit bitmap, drawing the text over it and
// storing every pixel of that part back in the map's own format.
void Win32GUI_DrawTextIntoPixelMap(DrawContext* dc, TWWWPixelMap* map, CSK3Font* font, const char* text,
                                   int32_t length, int32_t charsetId, int32_t x, int32_t y, int32_t width,
                                   int32_t height, TColor color, int32_t ignored, const TRect* clip)
{
    (void)dc;  // the text is drawn in a temporary context of its own
    (void)ignored;
    if (!map || !text || length <= 0)
        return;
    const TRect area{x, y, width, height};
    TRect r;
    if (clip) {
        if (!TRect_IntersectRect(&area, clip, &r))
            return;
    } else {
        r = area;
    }
    // Only the part inside the map is worked on.
    const TRect whole{0, 0, map->fWidth, map->fHeight};
    // From here r lies inside the map and is not empty, so the pixel loops below need no bounds
    // test of their own.
    if (!TRect_IntersectRect(&r, &whole, &r) || TRect_IsEmpty(&r))
        return;
    const int32_t type = map->fPixelMapType;
    const bool is32 = type == 1 || type == 2 || type == 25 || type == 26;
    const bool is565 = type == TOVA_WWWPIXMAP_RGB16 || type == TOVA_WWWPIXMAP_RGB16MASK;
    const bool is555 = type == TOVA_WWWPIXMAP_ARGB16 || type == TOVA_WWWPIXMAP_SPECIAL16 || type == TOVA_WWWPIXMAP_SPECIAL16MASK;
    const bool is444 = type == 12;
    // Types with no conversion below are left alone, before a bitmap is made or the map is locked.
    if (!is32 && !is565 && !is555 && !is444)
        return;
    TempDIB dib(r.fWidth, r.fHeight, 32);
    if (!dib.Ok())
        return;
    void* mask = nullptr;
    void* palette = nullptr;
    // Locked by hand because the pixels are written back, while LockedMap offers only read access.
    // Each way out from here on must unlock the map.
    auto* pixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(map, &mask, &palette));
    if (!pixels) {
        TWWWPixelMap_UnlockPixel(map);
        return;
    }
    Surface* s = dib.fSurface;
    auto at32 = [&](int32_t px, int32_t py) { return pixels + (static_cast<size_t>(py) * map->fWidth + px) * 4; };
    // 16-bit rows are stepped by the row length in bytes and 32-bit rows by the width, as in
    // LockedMap.
    auto at16 = [&](int32_t px, int32_t py) { return pixels + (static_cast<size_t>(py) * (map->fRowBytes / 2) + px) * 2; };
    for (int32_t j = 0; j < r.fHeight; ++j)
        for (int32_t i = 0; i < r.fWidth; ++i) {
            const int32_t px = r.fX + i, py = r.fY + j;
            uint32_t v;
            if (is32) {
                std::memcpy(&v, at32(px, py), 4);
            } else {
                const uint8_t* q = at16(px, py);
                const uint32_t p = static_cast<uint32_t>(q[0] | q[1] << 8);
                // Each component goes to the top bits of its byte, and the store loop takes the
                // same bits back, so colours the text does not touch survive exactly: 0x8410 loads
                // as 0x808080 and stores as 0x8410. Scaling to the full range is not needed for
                // this.
                if (is565)
                    v = ((p >> 11) & 0x1F) << 19 | ((p >> 5) & 0x3F) << 10 | (p & 0x1F) << 3;
                else if (is555)
                    v = ((p >> 10) & 0x1F) << 19 | ((p >> 5) & 0x1F) << 11 | (p & 0x1F) << 3;
                else
                    v = ((p >> 8) & 0xF) << 20 | ((p >> 4) & 0xF) << 12 | (p & 0xF) << 4;
            }
            s->setRaw(i, j, v);
        }
    // The text at most 32,768 bytes, clipped to R moved to (0, 0).
    const plat::text::Font* f = Font_Platform(font);
    const int32_t n = length > 32768 ? 32768 : length;
    // Without a font nothing is drawn, but the loaded pixels are still stored back.
    if (f) {
        // The mask keeps the top 5, 6 and 5 bits of the components, which is what a 5-6-5 map can
        // hold: white is drawn as 0xF8FCF8.
        const plat::gfx::ColorRef ref = plat::gfx::ColorRefFromRgb(color & 0xF8FCF8);
        dib.fContext->setClip(plat::Rect{0, 0, r.fWidth, r.fHeight});
        if (charsetId == 32) {
            // UTF-8 text is drawn as UTF-16 of at most 2,048 units; a longer text draws nothing.
            const std::u16string wide = plat::text::DecodeUtf8(text, static_cast<size_t>(n));
            // The text's origin is moved by the corner of r, so text that starts left of or above
            // the clipped part gets a negative position and the clip cuts it.
            if (wide.size() <= 2048)
                f->drawUtf16(*dib.fContext, x - r.fX, y - r.fY, wide.data(), wide.size(), ref);
        } else {
            f->drawAnsi(*dib.fContext, x - r.fX, y - r.fY, text, static_cast<size_t>(n), ref);
        }
    }
    for (int32_t j = 0; j < r.fHeight; ++j)
        for (int32_t i = 0; i < r.fWidth; ++i) {
            const int32_t px = r.fX + i, py = r.fY + j;
            const uint32_t v = s->raw(i, j);
            if (is32) {
                // Drawn pixels come back with a top byte of 0 (opaque), others as loaded.
                std::memcpy(at32(px, py), &v, 4);
                continue;
            }
            uint32_t p;
            if (is565)
                p = ((v >> 19) & 0x1F) << 11 | ((v >> 10) & 0x3F) << 5 | ((v >> 3) & 0x1F);
            else if (is555)
                p = ((v >> 19) & 0x1F) << 10 | ((v >> 11) & 0x1F) << 5 | ((v >> 3) & 0x1F);  // bit 15 clear: opaque
            else
                p = ((v >> 20) & 0xF) << 8 | ((v >> 12) & 0xF) << 4 | ((v >> 4) & 0xF);
            // The word is stored low byte first, the order the load loop reads.
            uint8_t* q = at16(px, py);
            q[0] = static_cast<uint8_t>(p);
            q[1] = static_cast<uint8_t>(p >> 8);
        }
    // The unlock waits for the last store, as `pixels` comes from the lock.
    TWWWPixelMap_UnlockPixel(map);
}

TDrawPixelMapProc PixelMap_ProcFor(int32_t offscreen, int32_t depth)
{
    // Without offscreen mode the depth plays no part.
    if (!offscreen)
        return Win32GUI_DrawPixelMapDirect;
    switch (depth) {
    case 32: return Win32GUI_DrawPixelMap32;
    case 15:
    // Depth 15 shares the 16-bit drawer, which builds its own 5-6-5 bitmap and leaves the transfer
    // to the target to the block copy.
    case 16: return Win32GUI_DrawPixelMap16;
    case 12: return Win32GUI_DrawPixelMap12;
    // An unlisted depth falls back to the direct drawer, which writes pixels for RGB32 and ARGB32
    // maps only.
    default: return Win32GUI_DrawPixelMapDirect;
    }
}
