// Off-screen drawing: the class record, the off-screen record, row access and the 32- and 16-bit back ends.
#include "tova/liboffsc/tova_offscreen.h"

#include <algorithm>
#include <cstring>

#include "tova/libtova/tank/tova_memory.h"

// Draws filled rectangles, frames, bevelled borders and scaled pixel maps into a memory page, and
// lends that page's rows to callers. TOffScreenClass_Initialize fills a class with procedures;
// Create makes a record and page from it, and the other procedures work on that record. Drawing
// takes logical coordinates, which Convert scales to pixel edges, and cuts the result to
// fPixelClip before writing to the locked page. TOffScreen_PixelAt and the access functions take
// pixel coordinates and bypass the clip; a begin call holds the page locked until its end call.
struct TOffScreen {
    // Borrowed, not owned: SetLogicalSize and DrawThrough read the class through this pointer, so
    // the class must outlive the off-screen.
    TOffScreenClass* fClass;
    int32_t fColorType;
    int32_t fBytesPerPixel;
    int32_t fBytesPerLine;
    int32_t fLinesPerPage;
    int32_t fLogicalWidth;
    int32_t fLogicalHeight;
    int32_t fPixelWidth;
    int32_t fPixelHeight;
    TRect fLogicalClip;
    // Lies inside the buffer: Create sets it to the whole buffer and SetLogicalClip intersects
    // with it. The drawing loops rely on this and make no bounds check of their own on the page.
    TRect fPixelClip;
    int32_t fPageCount;
    tova_handle fPage;
};

namespace {

// Scaling of a logical coordinate, in thousandths. A ratio past the largest
// 32-bit one keeps that one, so that an edge times a ratio fits in 64 bits.
int64_t Ratio(int32_t pixel, int32_t logical)
{
    // 640 pixels over 480 logical units give 1333. A logical size of zero or less gives 0 instead
    // of a division by zero, and every coordinate then scales to 0.
    return logical > 0 ? std::min<int64_t>(int64_t{pixel} * 1000 / logical, INT32_MAX) : 0;
}
// Division drops the fraction toward zero: 20 at ratio 333 is 6660 / 1000 = 6. The largest edge,
// 2^32 - 2, times the largest ratio, 2^31 - 1, stays below 2^63 with room for the 999 that Up
// adds.
int64_t Down(int64_t v, int64_t r) { return v * r / 1000; }
// For a positive product the 999 carries any fraction up: 20 at ratio 333 gives 7659 / 1000 = 7,
// while an exact 2000 still gives 2.
int64_t Up(int64_t v, int64_t r) { return (v * r + 999) / 1000; }

// Pixel edges are kept this near the origin: every buffer lies inside (it
// holds fewer than 2^31 bytes of at least two a pixel), and the width between
// any two such edges is still a 32-bit number. A far edge past the largest
// coordinate would otherwise wrap and leave nothing of a rectangle.
constexpr int64_t kFarEdge = INT32_MAX / 2;

int32_t Edge(int64_t v) { return static_cast<int32_t>(std::clamp(v, -kFarEdge, kFarEdge)); }

TRect Between(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    const int32_t l = Edge(left), t = Edge(top);
    return TRect{l, t, Edge(right) - l, Edge(bottom) - t};
}

// Scales both edges of each axis and takes the size from their difference, so rectangles sharing a
// logical edge also share the pixel edge when the near and far flags are equal. With 100 pixels
// over 300 units the ratio is 333: x 10 to 20 becomes 3 to 6 with the far edge down, 3 to 7 with
// it up.
TRect Convert(const TOffScreen* o, const TRect& r, bool nearUp, bool farUp)
{
    const int64_t rx = Ratio(o->fPixelWidth, o->fLogicalWidth), ry = Ratio(o->fPixelHeight, o->fLogicalHeight);
    const int64_t x1 = int64_t{r.fX} + r.fWidth, y1 = int64_t{r.fY} + r.fHeight;
    return Between(nearUp ? Up(r.fX, rx) : Down(r.fX, rx), nearUp ? Up(r.fY, ry) : Down(r.fY, ry),
                   farUp ? Up(x1, rx) : Down(x1, rx), farUp ? Up(y1, ry) : Down(y1, ry));
}

// The procedures' argument checks: a missing one is reported and the call does nothing.
bool Given(const TOffScreen* o)
{
    TOVA_ASSERT_MSG(o != nullptr, "self != tova_nil");
    return o != nullptr;
}
bool Given(const TRect* r, const char* name)
{
    TOVA_ASSERT_MSG(r != nullptr, name);
    return r != nullptr;
}

bool Drawable(const TOffScreen* o) { return Given(o) && o->fLogicalWidth > 0 && o->fLogicalHeight > 0; }

int32_t BytesPerPixel(int32_t type) { return type >= 1 && type <= 3 ? 4 : type >= 4 && type <= 13 ? 2 : 1; }

uint16_t Rgb565(uint32_t c)
{
    // The channels keep their top 5, 6 and 5 bits and the top byte is dropped: 0x00FF8040 becomes
    // 0xF800 | 0x0400 | 0x0008 = 0xFC08.
    return static_cast<uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
}

bool Is16(const TOffScreen* o) { return o->fBytesPerPixel == 2; }

// Fills a pixel rectangle, clipped; the colour word is stored unchanged.
void FillPixels(TOffScreen* o, const TRect& r, uint32_t color)
{
    // The top byte counts transparency, not opacity: 0xFF means nothing is to be drawn, and 0 is a
    // solid colour.
    if ((color >> 24) == 0xFF)
        return;
    TRect c;
    if (!TRect_IntersectRect(&r, &o->fPixelClip, &c) || TRect_IsEmpty(&c))
        return;
    auto* base = static_cast<uint8_t*>(tova_std_handle_lock(o->fPage));
    if (!base)
        return;
    const uint16_t word = Rgb565(color);
    for (int32_t y = c.fY; y < c.fY + c.fHeight; ++y) {
        uint8_t* row = base + static_cast<size_t>(y) * static_cast<size_t>(o->fBytesPerLine);
        if (Is16(o))
            std::fill_n(reinterpret_cast<uint16_t*>(row) + c.fX, c.fWidth, word);
        else
            std::fill_n(reinterpret_cast<uint32_t*>(row) + c.fX, c.fWidth, color);
    }
    tova_std_handle_unlock(o->fPage);
}

// The half of a w × h box at (bx, by) whose right angle is at corner `kind`
// (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left). The first row
// inside the clip takes the hypotenuse truncated, every later row rounded.
void FillCorner(TOffScreen* o, int32_t bx, int32_t by, int32_t w, int32_t h, int32_t kind, uint32_t color)
{
    if (kind < 0 || kind > 3) {
        TOVA_ASSERT(kind == 1 || kind == 0 || kind == 3 || kind == 2);
        return;
    }
    if (w <= 0 || h <= 0 || (color >> 24) == 0xFF)
        return;
    const TRect box = {bx, by, w, h};
    TRect c;
    if (!TRect_IntersectRect(&box, &o->fPixelClip, &c) || TRect_IsEmpty(&c))
        return;
    // How far the hypotenuse moves per row, in thousandths of a pixel: a box 10 wide and 4 high
    // gives 2500.
    const int64_t slope = int64_t{w} * 1000 / h;
    bool first = true;
    for (int32_t y = c.fY; y < c.fY + c.fHeight; ++y) {
        // Rows count from the top of the box, not of the clip, so a partly clipped corner keeps
        // its slant.
        const int64_t k = y - by;
        // Kinds 1 and 3 share one crossing point and kinds 0 and 2 the other, so such a pair
        // splits a box with no gap or overlap. In the 10 by 4 box, a rounded row 1 gives 2500, or
        // 3 pixels, for kind 3 and 7500, or 8 pixels, for kind 0.
        const int64_t v = (kind == 1 || kind == 3) ? k * slope : int64_t{w} * 1000 - k * slope;
        const int32_t p = static_cast<int32_t>(first ? v / 1000 : (v + 500) / 1000);
        first = false;
        const bool fromEdge = kind == 0 || kind == 3;
        const int32_t from = fromEdge ? 0 : p, to = fromEdge ? p : w;
        if (to > from)
            FillPixels(o, TRect{bx + from, y, to - from, 1}, color);
    }
}

// ---- Class procedures ------------------------------------------------------------------------------------

TOffScreen* Create(TOffScreenClass* cls, int32_t lw, int32_t lh, int32_t pw, int32_t ph)
{
    const int32_t bpp = BytesPerPixel(cls->fColorType);
    const int64_t bytes = int64_t{pw} * bpp * ph;
    if (pw <= 0 || ph <= 0 || bytes > INT32_MAX)
        return nullptr;
    auto* o = static_cast<TOffScreen*>(tova_std_memory_zeroalloc(sizeof(TOffScreen)));
    if (!o)
        return nullptr;
    o->fPage = tova_std_handle_zeroalloc(static_cast<int32_t>(bytes));
    // Without its page the record is of no use, so it is given back: the caller gets both or null.
    if (!o->fPage) {
        tova_std_memory_free(o);
        return nullptr;
    }
    o->fClass = cls;
    o->fColorType = cls->fColorType;
    o->fBytesPerPixel = bpp;
    o->fBytesPerLine = pw * bpp;
    o->fLinesPerPage = ph;
    o->fLogicalWidth = lw;
    o->fLogicalHeight = lh;
    o->fPixelWidth = pw;
    o->fPixelHeight = ph;
    o->fLogicalClip = TRect{0, 0, pw, ph};
    o->fPixelClip = TRect{0, 0, pw, ph};
    o->fPageCount = 1;
    return o;
}

void Dispose(TOffScreen* o)
{
    if (!o)
        return;
    // The page goes first, because its handle is stored in the record freed below.
    if (o->fPage)
        tova_std_handle_free(o->fPage);
    tova_std_memory_free(o);
}

void SetLogicalClip(TOffScreen* o, const TRect* rect)
{
    if (!Given(o) || !Given(rect, "in_clip_r != tova_nil"))
        return;
    o->fLogicalClip = *rect;
    // Far edges round up so that a clip of the full logical size reaches the last pixel: 300 units
    // on 100 pixels give (99900 + 999) / 1000 = 100, where rounding down would stop at 99.
    const TRect pixel = Convert(o, *rect, false, true);
    const TRect buffer = {0, 0, o->fPixelWidth, o->fPixelHeight};
    // A clip wholly outside the buffer becomes empty, so later drawing finds nothing to fill.
    if (!TRect_IntersectRect(&pixel, &buffer, &o->fPixelClip))
        o->fPixelClip = TRect{};
}

void GetLogicalClip(TOffScreen* o, TRect* out)
{
    if (Given(out, "out_clip_r != tova_nil"))
        *out = Given(o) ? o->fLogicalClip : TRect{};
}

void SetLogicalSize(TOffScreen* o, int32_t width, int32_t height)
{
    if (!Given(o))
        return;
    // Both sizes must be stored before the clip is set, because its conversion reads them. The new
    // clip covers the whole logical area and replaces any earlier one, so a caller sets the size
    // first and its own clip afterwards.
    o->fLogicalWidth = width;
    o->fLogicalHeight = height;
    // Through the class, so that a class that keeps its own clip hears of the new one.
    const TRect clip = {0, 0, width, height};
    o->fClass->fSetLogicalClipProc(o, &clip);
}

void GetLogicalSize(TOffScreen* o, int32_t* w, int32_t* h)
{
    if (!Given(o))
        return;
    if (w)
        *w = o->fLogicalWidth;
    if (h)
        *h = o->fLogicalHeight;
}

void GetPixelSize(TOffScreen* o, int32_t* w, int32_t* h)
{
    if (!Given(o))
        return;
    if (w)
        *w = o->fPixelWidth;
    if (h)
        *h = o->fPixelHeight;
}

void Fill(TOffScreen* o, const TRect* rect, uint32_t color, int32_t edge)
{
    if (!Drawable(o) || !Given(rect, "in_r != tova_nil"))
        return;
    if (edge != TOVA_OFFSCREEN_REDUCE_EDGE && edge != TOVA_OFFSCREEN_STRETCH_EDGE) {
        TOVA_ASSERT(edge == TOVA_OFFSCREEN_REDUCE_EDGE || edge == TOVA_OFFSCREEN_STRETCH_EDGE);
        return;
    }
    // The two modes differ in the far edges alone. With 100 pixels over 300 units, a fill of the
    // full width leaves out column 99 when reduced and includes it when stretched.
    FillPixels(o, Convert(o, *rect, false, edge == TOVA_OFFSCREEN_STRETCH_EDGE), color);
}

void Nothing(TOffScreen*) {}

// Whether a source type is one the back end draws.
bool Blittable(const TOffScreen* o, int32_t type)
{
    if (!Is16(o)) {
        TOVA_ASSERT(type == TOVA_WWWPIXMAP_ARGB32 || type == TOVA_WWWPIXMAP_RGB32);
        return type == TOVA_WWWPIXMAP_ARGB32 || type == TOVA_WWWPIXMAP_RGB32;
    }
    const bool known = type == TOVA_WWWPIXMAP_ARGB32 || type == TOVA_WWWPIXMAP_RGAB16 ||
                       type == TOVA_WWWPIXMAP_ARGB16 || type == TOVA_WWWPIXMAP_RGB16 ||
                       type == TOVA_WWWPIXMAP_RGB16MASK;
    TOVA_ASSERT_MSG(known, "TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_RGAB16, TOVA_WWWPIXMAP_ARGB16, "
                           "TOVA_WWWPIXMAP_RGB16, TOVA_WWWPIXMAP_RGB16MASK");
    return known;
}

// Source pixel (sx, sy) as the off-screen stores it; false when it is transparent.
bool SourcePixel(const TOffScreen* o, const TWWWPixelMap* map, const uint8_t* src, const uint8_t* mask,
                 bool opaque, int32_t sx, int32_t sy, uint32_t* out)
{
    const uint8_t* row = src + static_cast<size_t>(sy) * map->fRowBytes;
    const int32_t type = map->fPixelMapType;
    if (type == TOVA_WWWPIXMAP_RGB32 || type == TOVA_WWWPIXMAP_ARGB32) {
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[sx];
        if (type == TOVA_WWWPIXMAP_ARGB32 && !opaque && (pixel >> 24) == 0xFF)
            return false;
        // A 32-bit source on the 16-bit back end is converted, not read as 16-bit words.
        *out = Is16(o) ? Rgb565(pixel) : pixel;
        return true;
    }
    const uint16_t pixel = reinterpret_cast<const uint16_t*>(row)[sx];
    *out = pixel;
    if (opaque)
        return true;
    switch (type) {
    // Transparency is found differently by type: a set top bit hides an ARGB16 pixel, a clear bit
    // 5 hides an RGAB16 one, and RGB16MASK looks in a separate byte mask where 255 hides. Without
    // a mask every pixel is drawn.
    case TOVA_WWWPIXMAP_ARGB16: return (pixel & 0x8000) == 0;
    case TOVA_WWWPIXMAP_RGAB16: return (pixel & 0x0020) != 0;
    case TOVA_WWWPIXMAP_RGB16MASK:
        return !mask || mask[static_cast<size_t>(sy) * map->fMaskRowBytes + sx] != 255;
    default: return true;
    }
}

void Blit(TOffScreen* o, int32_t x, int32_t y, const TWWWPixelMap* map, const TRect* s)
{
    if (!Drawable(o) || !map || !s || !Blittable(o, map->fPixelMapType))
        return;
    // The source size doubles as the logical size of the destination, so the picture is scaled by
    // the same ratios as other drawing.
    const TRect D = Convert(o, TRect{x, y, s->fWidth, s->fHeight}, false, true);
    TRect C;
    if (TRect_IsEmpty(&D) || !TRect_IntersectRect(&D, &o->fPixelClip, &C) || TRect_IsEmpty(&C))
        return;
    // The source is stepped from the corner of D, not of the clipped part, so clipping neither
    // shifts nor rescales the picture.
    const int32_t ox = C.fX - D.fX, oy = C.fY - D.fY;
    TOVA_ASSERT(ox >= 0 && oy >= 0);
    const bool opaque = Is16(o) && TWWWPixelMap_IsAllOpaque(map);
    void* maskAddress = nullptr;
    // The map is locked first, and the page only if the map gave pixels. The unlocks run in
    // reverse order, and the map is released even when the page could not be locked.
    const auto* src = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(map, &maskAddress, nullptr));
    auto* base = src ? static_cast<uint8_t*>(tova_std_handle_lock(o->fPage)) : nullptr;
    if (base) {
        const auto* mask = static_cast<const uint8_t*>(maskAddress);
        const bool same = s->fWidth == D.fWidth && s->fHeight == D.fHeight;
        // Source rows per destination row, in thousandths: 10 rows onto 20 give 500. Destination
        // row 3 then reads source row (1500 + 500) / 1000 = 2, rounded, while column 3 at the same
        // scale reads 3 * 10 / 20 = 1, truncated.
        const int64_t f = D.fHeight > 0 ? int64_t{s->fHeight} * 1000 / D.fHeight : 0;
        for (int32_t j = oy; j < oy + C.fHeight; ++j) {
            const int64_t sy = int64_t{s->fY} + (same ? j : (f * j + 500) / 1000);
            // The source rectangle is not cut to the map beforehand, so rows outside the map are
            // skipped here and columns below; those destination pixels keep their old value.
            if (sy < 0 || sy >= map->fHeight)
                continue;
            uint8_t* drow = base + static_cast<size_t>(D.fY + j) * o->fBytesPerLine;
            for (int32_t i = ox; i < ox + C.fWidth; ++i) {
                const int64_t sx = int64_t{s->fX} + (same ? i : int64_t{i} * s->fWidth / D.fWidth);
                uint32_t pixel = 0;
                if (sx < 0 || sx >= map->fWidth ||
                    !SourcePixel(o, map, src, mask, opaque, int32_t(sx), int32_t(sy), &pixel))
                    continue;
                if (Is16(o))
                    reinterpret_cast<uint16_t*>(drow)[D.fX + i] = static_cast<uint16_t>(pixel);
                else
                    reinterpret_cast<uint32_t*>(drow)[D.fX + i] = pixel;
            }
        }
        tova_std_handle_unlock(o->fPage);
    }
    if (src)
        TWWWPixelMap_UnlockPixel(map);
}

void Frame(TOffScreen* o, const TRect* rect, uint32_t color, int32_t thickness)
{
    if (!Drawable(o) || !Given(rect, "in_r != tova_nil"))
        return;
    const TRect r = Convert(o, *rect, false, true);
    // Thickness rounds down, so a thin frame can vanish: 1 unit at ratio 333 is 0 pixels.
    const int64_t tx = Edge(Down(thickness, Ratio(o->fPixelWidth, o->fLogicalWidth)));
    const int64_t ty = Edge(Down(thickness, Ratio(o->fPixelHeight, o->fLogicalHeight)));
    const int64_t l = r.fX, t = r.fY, rt = int64_t{r.fX} + r.fWidth, b = int64_t{r.fY} + r.fHeight;
    // The bands lie outside the rectangle. Top and bottom take the corners and the sides run from
    // t to b, so no pixel is filled twice. Around pixels 10 to 30 with thickness 2, the top band
    // spans x 8 to 32 and the left one y 10 to 30.
    FillPixels(o, Between(l - tx, t - ty, rt + tx, t), color);
    FillPixels(o, Between(l - tx, b, rt + tx, b + ty), color);
    FillPixels(o, Between(l - tx, t, l, b), color);
    FillPixels(o, Between(rt, t, rt + tx, b), color);
}

void Border(TOffScreen* o, const TRect* outer, const TRect* inner, const uint32_t colors[4])
{
    if (!Drawable(o) || !Given(outer, "in_outer_r != tova_nil") || !Given(inner, "in_inner_r != tova_nil"))
        return;
    // The 32-bit back end turns every edge down; the 16-bit one turns the near edges up and the far ones down.
    const bool up = Is16(o);
    const TRect O = Convert(o, *outer, up, false), I = Convert(o, *inner, up, false);
    const int32_t ol = O.fX, ot = O.fY, orr = O.fX + O.fWidth, ob = O.fY + O.fHeight;
    const int32_t il = I.fX, it = I.fY, ir = I.fX + I.fWidth, ib = I.fY + I.fHeight;
    // Top, bottom, left, right: the band between the inner corners, then the
    // two corner halves that touch the side's outer edge.
    struct Corner {
        int32_t fX, fY, fWidth, fHeight;
    };
    // Two neighbouring sides share each corner box, one triangular half each. FillCorner skips a
    // box that has no width or height.
    const Corner topLeft{ol, ot, il - ol, it - ot}, topRight{ir, ot, orr - ir, it - ot};
    const Corner bottomLeft{ol, ib, il - ol, ob - ib}, bottomRight{ir, ib, orr - ir, ob - ib};
    // The colors array runs clockwise, 0 top, 1 right, 2 bottom, 3 left, unlike the order of the
    // rows here. The kinds used for one box must stay a matching pair, 1 with 3 or 0 with 2, or
    // the halves would overlap and leave a gap.
    const struct {
        TRect fBand;
        Corner fFirst;
        int32_t fFirstKind;
        Corner fSecond;
        int32_t fSecondKind;
        int32_t fColor;
    } sides[] = {
        {TRect{il, ot, ir - il, it - ot}, topLeft, 1, topRight, 0, 0},
        {TRect{il, ib, ir - il, ob - ib}, bottomLeft, 2, bottomRight, 3, 2},
        {TRect{ol, it, il - ol, ib - it}, topLeft, 3, bottomLeft, 0, 3},
        {TRect{ir, it, orr - ir, ib - it}, topRight, 2, bottomRight, 1, 1},
    };
    for (const auto& side : sides) {
        const uint32_t color = colors[side.fColor];
        FillPixels(o, side.fBand, color);
        FillCorner(o, side.fFirst.fX, side.fFirst.fY, side.fFirst.fWidth, side.fFirst.fHeight, side.fFirstKind, color);
        FillCorner(o, side.fSecond.fX, side.fSecond.fY, side.fSecond.fWidth, side.fSecond.fHeight, side.fSecondKind,
                   color);
    }
}

void DrawThrough(TOffScreen* o, TWWWPixelMapModule* module, intptr_t v0, intptr_t v1, intptr_t v2, intptr_t v3,
                 intptr_t v4, intptr_t v5, intptr_t v6, intptr_t v7, intptr_t v8, intptr_t v9, intptr_t v10,
                 intptr_t v11)
{
    if (!Given(o))
        return;
    // The data value given to TOffScreenClass_Initialize is read here as a function pointer. A
    // class initialized with zero there can still do all other drawing, but this call reports it
    // and draws nothing.
    auto proc = reinterpret_cast<TOffScreenDrawThrough>(o->fClass->fData);
    TOVA_ASSERT(proc != nullptr);
    if (!proc)
        return;
    TWWWPixelMap map;
    std::memset(&map, 0, sizeof(map));
    TWWWPixelMap_Initialize(&map, module);
    TWWWPixelMap_SetType(&map, o->fColorType);
    TWWWPixelMap_SetSize(&map, o->fPixelWidth, o->fPixelHeight);
    // A map's rows are padded to whole words, the page's follow each other
    // directly: the map describes the page as it lies (a 16-bit page of an
    // odd width would otherwise be drawn askew and past its last row).
    map.fRowBytes = o->fBytesPerLine;
    TOVA_ASSERT(o->fBytesPerLine == map.fRowBytes);
    void* pixels = tova_std_handle_lock(o->fPage);
    // The map borrows the locked page, so the procedure draws straight into the off-screen; the
    // address must not be used after the unlock below.
    TWWWPixelMap_SetStaticPixels(&map, pixels, nullptr, nullptr);
    map.fValidRows = o->fPixelHeight;
    // The arguments pass through unscaled, v0 before the map and the others after it. Nothing here
    // cuts the procedure's drawing to the clip it is handed.
    proc(v0, &map, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, &o->fPixelClip);
    tova_std_handle_unlock(o->fPage);
    TWWWPixelMap_Finalize(&map);
}

}  // namespace

tova_bool TOffScreenClass_Initialize(TOffScreenClass* cls, intptr_t data, int32_t colorType)
{
    // Because of this clearing, a refused colour type leaves a class with no procedures, so the
    // result must be checked before any of them is called.
    std::memset(cls, 0, sizeof(*cls));
    cls->fColorType = colorType;
    if (colorType < 1 || colorType > 30) {
        tovaDebugPrintfPeer("Illigal Color Type!: 0x%x", static_cast<unsigned>(colorType));
        TOVA_ASSERT(colorType >= 1 && colorType <= 30);
        return tova_false;
    }
    if (colorType != TOVA_WWWPIXMAP_RGB32 && colorType != TOVA_WWWPIXMAP_ARGB32 && colorType != TOVA_WWWPIXMAP_RGB16) {
        tovaDebugPrintfPeer("TOffScreenClass_Initialize: Not Implemented Color Type!: %x",
                            static_cast<unsigned>(colorType));
        return tova_false;
    }
    cls->fData = data;
    cls->fCreateProc = Create;
    cls->fDisposeProc = Dispose;
    cls->fSetLogicalSizeProc = SetLogicalSize;
    cls->fGetLogicalSizeProc = GetLogicalSize;
    cls->fGetPixelSizeProc = GetPixelSize;
    cls->fFillProc = Fill;
    cls->fSlot8 = Nothing;
    cls->fBlitProc = Blit;
    cls->fSlot10 = Nothing;
    cls->fFrameProc = Frame;
    cls->fBorderProc = Border;
    cls->fSetLogicalClipProc = SetLogicalClip;
    cls->fGetLogicalClipProc = GetLogicalClip;
    cls->fDrawThroughProc = DrawThrough;
    cls->fDrawThroughEnabled = nullptr;
    return tova_true;
}

// Initializing a class allocates nothing, so nothing is released; off-screens made from it still
// need their own dispose call.
void TOffScreenClass_Finalize(TOffScreenClass*) {}

uint32_t TOffScreen_PixelAt(TOffScreen* self, int32_t x, int32_t y)
{
    // The result is the stored word, a 565 value on a 16-bit off-screen. A point outside the
    // buffer or a failed lock gives 0, which a caller cannot tell from a stored 0.
    if (!self || x < 0 || y < 0 || x >= self->fPixelWidth || y >= self->fPixelHeight)
        return 0;
    const auto* base = static_cast<const uint8_t*>(tova_std_handle_lock(self->fPage));
    if (!base)
        return 0;
    const uint8_t* row = base + static_cast<size_t>(y) * self->fBytesPerLine;
    const uint32_t v = Is16(self) ? reinterpret_cast<const uint16_t*>(row)[x] : reinterpret_cast<const uint32_t*>(row)[x];
    tova_std_handle_unlock(self->fPage);
    return v;
}

// ---- Row access ------------------------------------------------------------------------------------------

void TOffScreen_BeginRectAccess(TOffScreen* self, const TRect* rect, TOffScreenAccess* access)
{
    // Cleared first so that a null off-screen leaves a null page address, on which the row
    // functions return null.
    std::memset(access, 0, sizeof(*access));
    TOVA_ASSERT(self != nullptr);
    if (!self)
        return;
    access->fOffScreen = self;
    access->fColorType = self->fColorType;
    access->fBytesPerPixel = self->fBytesPerPixel;
    access->fBytesPerLine = self->fBytesPerLine;
    access->fLinesPerPage = self->fLinesPerPage;
    // Only the part of the rectangle inside the buffer is lent: a reader
    // walking its rows would otherwise read and write past the page.
    const TRect buffer = {0, 0, self->fPixelWidth, self->fPixelHeight};
    if (!rect)
        access->fRect = buffer;
    else if (TRect_IsEmpty(rect) || !TRect_IntersectRect(rect, &buffer, &access->fRect))
        access->fRect = TRect{};
    // Counts from the top of the buffer, not of the lent rectangle; the row functions subtract
    // fRect.fY before asking for an address.
    access->fNextRow = access->fRect.fY;
    access->fPageIndex = 0;
    access->fPageAddress = static_cast<uint8_t*>(tova_std_handle_lock(self->fPage));
}

void TOffScreen_BeginAccess(TOffScreen* self, TOffScreenAccess* access) { TOffScreen_BeginRectAccess(self, nullptr, access); }

void TOffScreen_EndAccess(TOffScreen* self, TOffScreenAccess* access)
{
    if (self && access->fPageAddress)
        tova_std_handle_unlock(self->fPage);
    // Clearing the address keeps a second end call from unlocking again, and makes the row
    // functions return null from here on.
    access->fPageAddress = nullptr;
}

void TOffScreen_EndRectAccess(TOffScreen* self, TOffScreenAccess* access) { TOffScreen_EndAccess(self, access); }

void* TOffScreenAccess_PixelAddress(TOffScreenAccess* access, int32_t x, int32_t y)
{
    if (!access->fPageAddress || x < 0 || y < 0 || x >= access->fRect.fWidth || y >= access->fRect.fHeight)
        return nullptr;
    // One page holds every row here, so the locked page is always the right one.
    const int32_t row = access->fRect.fY + y, column = access->fRect.fX + x;
    // For a rectangle lent at (10, 20), with 400 bytes a line and 4 a pixel, point (2, 3) is row
    // 23, column 12 of a page with more than 23 lines: offset 23 * 400 + 12 * 4 = 9248.
    return access->fPageAddress + static_cast<size_t>(row % access->fLinesPerPage) * access->fBytesPerLine +
           static_cast<size_t>(column) * access->fBytesPerPixel;
}

void* TOffScreenAccess_NextRow(TOffScreenAccess* access)
{
    // This and TOffScreenAccess_NextRun advance the same cursor, so a run asked for after some
    // single rows starts where they stopped.
    if (!access->fPageAddress || access->fNextRow >= access->fRect.fY + access->fRect.fHeight)
        return nullptr;
    void* address = TOffScreenAccess_PixelAddress(access, 0, access->fNextRow - access->fRect.fY);
    ++access->fNextRow;
    return address;
}

void* TOffScreenAccess_NextRun(TOffScreenAccess* access, int32_t* outRows, int32_t* outPixels)
{
    const int32_t end = access->fRect.fY + access->fRect.fHeight;
    if (!access->fPageAddress || access->fNextRow >= end)
        return nullptr;
    void* address = TOffScreenAccess_PixelAddress(access, 0, access->fNextRow - access->fRect.fY);
    // A run ends with the page or the rectangle, whichever comes first. For rows 20 to 50 of a
    // 100-line page, pageEnd is (20 / 100 + 1) * 100 = 100 and the run has 50 - 20 = 30 rows; the
    // next call returns null.
    const int32_t pageEnd = (access->fNextRow / access->fLinesPerPage + 1) * access->fLinesPerPage;
    const int32_t rows = std::min(end, pageEnd) - access->fNextRow;
    if (outRows)
        *outRows = rows;
    // This is the width of the lent rectangle; to step down a row, use fBytesPerLine, which spans
    // the whole buffer.
    if (outPixels)
        *outPixels = access->fRect.fWidth;
    access->fNextRow += rows;
    return address;
}

void OffScreen_Initialize(TOffScreenGlobals* record)
{
    record->fWord0 = 0;
    // Starts at -1, so clearing the record to zeros is no substitute for this call.
    record->fWord1 = -1;
    record->fWord2 = 0;
}

void OffScreen_Finalize(TOffScreenGlobals*) {}
