// Host layer: pixel maps drawn through a temporary bitmap per display depth, and tiled.
//
// Every variant writes the pixels of the destination rectangle into a
// top-down bitmap of the rectangle's size (with the destination copied in
// first where pixels may stay unwritten) and copies it to the target in one
// block transfer.
#include <algorithm>
#include <cstring>

#include "hostlayer_Display.h"

namespace tova2 {

using plat::gfx::DrawContext;
using plat::gfx::Surface;

namespace {

// Holds the pixel lock of a map for the length of a scope: the constructor locks, the destructor
// unlocks, and copying is deleted because a second copy would unlock the same map twice. The
// readers check no bounds, so a point must lie inside the map; EachPixel passes on just such
// points.
struct LockedMap {
    const TWWWPixelMap* fMap;
    const uint8_t* fPixels = nullptr;
    const uint8_t* fMask = nullptr;
    explicit LockedMap(const TWWWPixelMap* map) : fMap(map)
    {
        void* mask = nullptr;
        fPixels = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(map, &mask, nullptr));
        // Stays null when the lock hands back no mask, which Mask() then reads as 0 for each
        // point.
        fMask = static_cast<const uint8_t*>(mask);
    }
    ~LockedMap() { TWWWPixelMap_UnlockPixel(fMap); }
    LockedMap(const LockedMap&) = delete;
    LockedMap& operator=(const LockedMap&) = delete;

    uint32_t Pixel32(int32_t x, int32_t y) const
    {
        uint32_t v;
        // Rows lie fRowBytes apart, which may be more than width * 4. The copy through memcpy asks
        // for no alignment of the pixel address, unlike a cast to uint32_t*.
        std::memcpy(&v, fPixels + size_t(y) * size_t(fMap->fRowBytes) + size_t(x) * 4, 4);
        return v;
    }
    uint16_t Pixel16(int32_t x, int32_t y) const
    {
        uint16_t v;
        std::memcpy(&v, fPixels + size_t(y) * size_t(fMap->fRowBytes) + size_t(x) * 2, 2);
        return v;
    }
    uint8_t Mask(int32_t x, int32_t y) const
    {
        // Mask value 0 means that the pixel shows, so a map without a mask shows in full. The mask
        // has one byte per pixel and a row length of its own.
        return fMask ? fMask[size_t(y) * size_t(fMap->fMaskRowBytes) + size_t(x)] : 0;
    }
};

struct TempBitmap {
    // Declared before the context so that it is destroyed after it: members go in reverse order,
    // and the context still has this surface selected.
    std::unique_ptr<Surface> fSurface;
    DrawContext fContext;
    TempBitmap(int32_t width, int32_t height, int32_t bits)
    {
        plat::gfx::DibHeader h;
        h.width = width;
        // The negative height makes the bitmap top-down, so that row 0 is the top row of the
        // rectangle and j can be used as the row without flipping.
        h.height = -height;
        h.bitsPerPixel = bits;
        // The 16-bit layout is 5-6-5, which the raw values written by the 16-bit variants must
        // match; the other layout is 8-8-8 with the top byte unused.
        h.redMask = bits == 16 ? 0xF800 : 0xFF0000;
        h.greenMask = bits == 16 ? 0x07E0 : 0x00FF00;
        h.blueMask = bits == 16 ? 0x001F : 0x0000FF;
        fSurface = plat::gfx::DibCreate(h);
        fContext.select(fSurface.get());
    }
    void Capture(DrawContext* dc, const TRect* r)
    {
        plat::gfx::BitBlt(fContext, 0, 0, r->fWidth, r->fHeight, *dc, r->fX, r->fY);
    }
    void CopyTo(DrawContext* dc, const TRect* r)
    {
        plat::gfx::BitBlt(*dc, r->fX, r->fY, r->fWidth, r->fHeight, fContext, 0, 0);
    }
};

bool Visible(DrawContext* dc, const TRect* r)
{
    // Null arguments and empty rectangles count as not visible, so the drawing functions need no
    // checks of their own for them and can read the rectangle after this call.
    if (!dc || !r || r->fWidth <= 0 || r->fHeight <= 0)
        return false;
    // The far edges are summed in 64 bits and then cut to the 32-bit range: x 2147483600 with
    // width 100 ends at 2147483647 instead of wrapping to a negative edge.
    const int64_t x1 = int64_t{r->fX} + r->fWidth, y1 = int64_t{r->fY} + r->fHeight;
    return dc->rectVisible({r->fX, r->fY, int32_t(std::min<int64_t>(x1, INT32_MAX)),
                            int32_t(std::min<int64_t>(y1, INT32_MAX))});
}

// Walks the destination pixels whose source point lies inside the map; a
// source rectangle reaching past the map leaves the rest of the destination as it was.
template <typename Put>
void EachPixel(const TWWWPixelMap* map, const TRect* rect, int32_t sx, int32_t sy, Put put)
{
    for (int32_t j = 0; j < rect->fHeight; ++j) {
        // Summed in 64 bits, as an offset near the 32-bit limit would overflow. With a map 10
        // wide, sx = -2 and a rectangle 5 wide, i = 0 and 1 are skipped and i = 2 to 4 read
        // columns 0 to 2.
        const int64_t py = int64_t{sy} + j;
        if (py < 0 || py >= map->fHeight)
            continue;
        for (int32_t i = 0; i < rect->fWidth; ++i) {
            const int64_t px = int64_t{sx} + i;
            if (px >= 0 && px < map->fWidth)
                put(i, j, int32_t(px), int32_t(py));
        }
    }
}

// True when each destination pixel has a source pixel, that is when EachPixel would skip none.
bool Covers(const TWWWPixelMap* map, const TRect* rect, int32_t sx, int32_t sy)
{
    return sx >= 0 && sy >= 0 && int64_t{sx} + rect->fWidth <= map->fWidth &&
           int64_t{sy} + rect->fHeight <= map->fHeight;
}

void Draw32(CDisplayPane* pane, DrawContext* dc, const TWWWPixelMap* map, const TRect* rect, int32_t sx, int32_t sy)
{
    if (!map || !Visible(dc, rect))
        return;
    TempBitmap bitmap(rect->fWidth, rect->fHeight, 32);
    if (!bitmap.fSurface)
        return;
    const int32_t type = map->fPixelMapType;
    // A map of another type is not drawn, but it still runs through the capture and the copy back,
    // which puts the destination's own pixels in place again.
    const bool drawn = type == TOVA_WWWPIXMAP_RGB32 || type == TOVA_WWWPIXMAP_ARGB32;
    // An RGB32 map that covers the rectangle has a source for each pixel and needs nothing from
    // the destination. In the other cases pixels may be skipped or blended, so the old contents
    // must be in the bitmap first.
    if (!drawn || type == TOVA_WWWPIXMAP_ARGB32 || !Covers(map, rect, sx, sy))
        bitmap.Capture(dc, rect);
    if (drawn) {
        // The lock ends with this block, before the bitmap is copied to the target.
        LockedMap m(map);
        Surface& s = *bitmap.fSurface;
        if (m.fPixels && type == TOVA_WWWPIXMAP_RGB32) {
            EachPixel(map, rect, sx, sy, [&](int32_t i, int32_t j, int32_t px, int32_t py) {
                s.setRaw(i, j, m.Pixel32(px, py) & 0xFFFFFF);
            });
        } else if (m.fPixels) {
            EachPixel(map, rect, sx, sy, [&](int32_t i, int32_t j, int32_t px, int32_t py) {
                // The top byte is transparency, not opacity: 0 replaces the destination, 255
                // leaves the captured pixel alone, and the values between are blended.
                const uint32_t p = m.Pixel32(px, py), a = p >> 24;
                if (a == 0)
                    s.setRaw(i, j, p);
                else if (a != 255)
                    s.setRaw(i, j, Display_Blend(p, s.raw(i, j), a));
            });
        }
    }
    bitmap.CopyTo(dc, rect);
    // The full rectangle is joined, not just the pixels written, because the block transfer covers
    // all of it.
    Display_JoinDirty(pane, *rect);
}

// The 16-bit frame of the 15/16- and 12-bit variants: the destination is
// copied in, `put` writes the pixels that show, and the bitmap goes back.
template <typename Put>
void DrawInto16(CDisplayPane* pane, DrawContext* dc, const TWWWPixelMap* map, const TRect* rect, int32_t sx,
                int32_t sy, bool drawn, Put put)
{
    if (!map || !Visible(dc, rect))
        return;
    TempBitmap bitmap(rect->fWidth, rect->fHeight, 16);
    if (!bitmap.fSurface)
        return;
    // Captured without the coverage test of Draw32, since `put` may leave out pixels by mask or by
    // a bit of the pixel itself.
    bitmap.Capture(dc, rect);
    if (drawn) {
        // `put` gets the lock as well as the surface, because some types also read the mask. The
        // lock is released before the copy back.
        LockedMap m(map);
        if (m.fPixels)
            EachPixel(map, rect, sx, sy, [&](int32_t i, int32_t j, int32_t px, int32_t py) {
                put(*bitmap.fSurface, m, i, j, px, py);
            });
    }
    bitmap.CopyTo(dc, rect);
    Display_JoinDirty(pane, *rect);
}

}  // namespace

// Mixes two 8-8-8 colours channel by channel, with `a` as the weight of the destination and 255 -
// a as that of the source. The top byte of the result is 0.
uint32_t Display_Blend(uint32_t source, uint32_t destination, uint32_t a)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = (source >> shift) & 0xFF, d = (destination >> shift) & 0xFF;
        // Adding 128 and folding in v >> 8 divides by 255 with rounding and without a division.
        // Source 200, destination 100, a = 64: v = 6400 + 38200 + 128 = 44728, plus 174 is 44902,
        // and >> 8 gives 175 (exactly 174.9).
        const uint32_t v = d * a + s * (255 - a) + 128;
        out |= (((v + (v >> 8)) >> 8) & 0xFF) << shift;
    }
    return out;
}

void Display_DrawPixelMap32(CDisplayPane* pane, DrawContext* dc, const TWWWPixelMap* map, const TRect* rect,
                            int32_t sx, int32_t sy)
{
    Draw32(pane, dc, map, rect, sx, sy);
}

// Shares the 32-bit path, so it too draws just the RGB32 and ARGB32 types and leaves the
// destination unchanged for others.
void Display_DrawPixelMapGeneric(CDisplayPane* pane, DrawContext* dc, const TWWWPixelMap* map, const TRect* rect,
                                 int32_t sx, int32_t sy)
{
    Draw32(pane, dc, map, rect, sx, sy);
}

void Display_DrawPixelMap16(CDisplayPane* pane, DrawContext* dc, const TWWWPixelMap* map, const TRect* rect,
                            int32_t sx, int32_t sy)
{
    // Read before DrawInto16 has tested the map, hence the check here; type 0 is a placeholder, as
    // DrawInto16 returns at once for a null map.
    const int32_t type = map ? map->fPixelMapType : 0;
    const bool drawn = type == TOVA_WWWPIXMAP_RGB16 || type == TOVA_WWWPIXMAP_ARGB16 ||
                       type == TOVA_WWWPIXMAP_RGB16MASK || type == TOVA_WWWPIXMAP_RGAB16;
    DrawInto16(pane, dc, map, rect, sx, sy, drawn,
               [type](Surface& s, const LockedMap& m, int32_t i, int32_t j, int32_t px, int32_t py) {
        const uint16_t v = m.Pixel16(px, py);
        switch (type) {
        case TOVA_WWWPIXMAP_RGB16: s.setRaw(i, j, v); break;
        case TOVA_WWWPIXMAP_ARGB16:
            // The top bit marks a transparent pixel. The rest is 5-5-5 and becomes 5-6-5: red and
            // green move up by one, and the lowest green bit stays in bit 5 as the added sixth
            // bit. Full green 0x03E0 becomes 0x07C0 | 0x20 = 0x07E0.
            if (!(v & 0x8000))
                s.setRaw(i, j, uint32_t((v >> 5) << 6 | (v & 0x3F)));
            break;
        case TOVA_WWWPIXMAP_RGB16MASK:
            if (m.Mask(px, py) == 0)
                s.setRaw(i, j, v);
            break;
        // Just the RGAB16 type gets here, since `drawn` keeps other types out. Bit 5 says that the
        // pixel shows, and it is written along with the rest as the lowest green bit.
        default:
            if (v & 0x20)
                s.setRaw(i, j, v);
            break;
        }
    });
}

void Display_DrawPixelMap12(CDisplayPane* pane, DrawContext* dc, const TWWWPixelMap* map, const TRect* rect,
                            int32_t sx, int32_t sy)
{
    // No 12-bit bitmaps here: 4-4-4 pixels are widened into the 16-bit
    // bitmap, which shows the same colours.
    const int32_t type = map ? map->fPixelMapType : 0;
    const bool drawn = type == TOVA_WWWPIXMAP_RGB12 || type == TOVA_WWWPIXMAP_RGB12MASK;
    DrawInto16(pane, dc, map, rect, sx, sy, drawn,
               [type](Surface& s, const LockedMap& m, int32_t i, int32_t j, int32_t px, int32_t py) {
        // A nonzero mask byte hides the pixel, the same sense as in the 16-bit masked type.
        if (type == TOVA_WWWPIXMAP_RGB12MASK && m.Mask(px, py) != 0)
            return;
        const uint16_t p = m.Pixel16(px, py);
        const uint32_t r = (p >> 8) & 0xF, g = (p >> 4) & 0xF, b = p & 0xF;
        // Times 17 spreads 0 to 15 over 0 to 255: 8 gives 136 and 15 gives 255. The colour is
        // passed as 8-8-8 through setPixel, not as a raw 16-bit value.
        s.setPixel(i, j, (r * 17) << 16 | (g * 17) << 8 | b * 17);
    });
}

void Display_TilePixelMap(CDisplayPane* pane, DrawContext* dc, const TWWWPixelMap* map, const TRect* rect,
                          int32_t x_origin, int32_t y_origin, tova_bool across, tova_bool down)
{
    if (!map || !Visible(dc, rect) || map->fWidth <= 0 || map->fHeight <= 0)
        return;
    const int32_t w = map->fWidth, h = map->fHeight;
    // Into (-size, 0]; wide, as the smallest origin has no 32-bit negation.
    auto intoOneTile = [](int64_t origin, int64_t size) {
        // With size 10, origin 3 gives -7, origin -3 gives 7 and then -3, and origins 20 and -20
        // both give 0. The first tile thus starts at or before the rectangle's edge and reaches
        // into it.
        const int64_t o = origin >= 0 ? origin % size : size - (-origin % size);
        return o % size != 0 ? o % size - size : int64_t{0};
    };
    // A direction that does not repeat keeps its origin as given, so its single tile may lie
    // partly or wholly outside the rectangle.
    const int64_t ox = across ? intoOneTile(x_origin, w) : x_origin;
    const int64_t oy = down ? intoOneTile(y_origin, h) : y_origin;
    // Only the tiles that reach the visible part are walked.
    const plat::Rect clip = dc->clipBox();
    const int64_t left = std::max<int64_t>(rect->fX, clip.left), top = std::max<int64_t>(rect->fY, clip.top);
    const int64_t right = std::min<int64_t>(int64_t{rect->fX} + rect->fWidth, clip.right);
    const int64_t bottom = std::min<int64_t>(int64_t{rect->fY} + rect->fHeight, clip.bottom);
    auto firstReaching = [](int64_t start, int64_t size, int64_t from, bool repeat) {
        // Jumps over the whole tiles that end at or before `from`. Start -7, size 10, from 25: 32
        // / 10 = 3 tiles are skipped and the walk starts at 23, whose tile ends at 33. A tile that
        // does not repeat keeps its start.
        return repeat && start + size <= from ? start + (from - start) / size * size : start;
    };
    const TDrawPixelMapProc draw = Display_CurrentPixelMapProc();
    for (int64_t ty = firstReaching(rect->fY + oy, h, top, down != 0); ty < bottom; ty += h) {
        for (int64_t tx = firstReaching(rect->fX + ox, w, left, across != 0); tx < right; tx += w) {
            // Each tile is cut to the rectangle, and what is cut at its left or top becomes the
            // source offset. A tile at -7 of width 10 in a rectangle starting at 0 is drawn at 0,
            // 3 pixels wide, from source column 7.
            const int64_t x0 = std::max<int64_t>(tx, rect->fX), y0 = std::max<int64_t>(ty, rect->fY);
            const int64_t x1 = std::min<int64_t>(tx + w, int64_t{rect->fX} + rect->fWidth);
            const int64_t y1 = std::min<int64_t>(ty + h, int64_t{rect->fY} + rect->fHeight);
            if (x1 > x0 && y1 > y0) {
                const TRect part = {int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
                draw(pane, dc, map, &part, int32_t(x0 - tx), int32_t(y0 - ty));
            }
            // Without repetition one pass is the whole row; the outer loop ends the same way.
            if (!across)
                break;
        }
        if (!down)
            break;
    }
}

void Display_TileImage(CDisplayPane* pane, DrawContext* dc, tova_handle image, const TRect* rect, int32_t x_origin,
                       int32_t y_origin, tova_bool across, tova_bool down)
{
    if (!image)
        return;
    const TWWWImage* record = TWWWImage_Lock(image);
    // The frame number is copied out while the record is locked and then kept, so that the pixel
    // map is unlocked for the same frame it was locked for, even if the current frame has moved
    // on.
    const int32_t frame = record ? record->fCurrentFrame : 0;
    TWWWImage_Unlock(image);
    const TWWWPixelMap* map = TWWWImage_LockPixelMap(image, frame);
    // A null map needs no test here, as the tiling function returns for it before reading
    // anything.
    Display_TilePixelMap(pane, dc, map, rect, x_origin, y_origin, across, down);
    TWWWImage_UnlockPixelMap(image, frame);
}

}  // namespace tova2
