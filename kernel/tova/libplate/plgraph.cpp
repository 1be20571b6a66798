// Widget toolkit: graphics of the components: fills, pixel maps, skins by drawing type, discs, colour rules.
#include "tova/libplate/plgraph.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tova/libplate/plpws.h"

namespace {

// 1024 × sqrt(i) rounded to the nearest; the last entry is 16351, not 16352.
constexpr int32_t RoundedRoot(int64_t x)
{
    // Binary search that keeps lo * lo <= x. The bound of 65536 is ample, since the largest
    // argument, 1048576 * 255, has a root near 16352. `mid` is rounded up, so `lo = mid` still
    // makes progress when only two candidates are left.
    int64_t lo = 0, hi = 1 << 16;
    while (lo < hi) {
        const int64_t mid = (lo + hi + 1) / 2;
        if (mid * mid <= x)
            lo = mid;
        else
            hi = mid - 1;
    }
    // Rounds to the nearest without fractions: (s + 0.5)² is s² + s + 0.25, so a whole x lies
    // nearer to s + 1 exactly when it exceeds s² + s. For i = 2, x is 2097152 and s is 1448; s² +
    // s is 2098152, so 1448 stays.
    const int64_t s = lo;
    return static_cast<int32_t>(s * s + s < x ? s + 1 : s);
}

// Wraps the array because a constexpr function can return a struct by value but not a bare array.
struct RootTable {
    int32_t fEntry[256];
};

constexpr RootTable MakeRootTable()
{
    RootTable t{};
    for (int32_t i = 0; i < 256; ++i)
        t.fEntry[i] = RoundedRoot(int64_t{1048576} * i);
    // Root divides by 1024, so 16351 and 16352 both yield 15; its results don't depend on this
    // entry's last unit.
    t.fEntry[255] = 16351;
    return t;
}
constexpr RootTable kRootTable = MakeRootTable();
static_assert(kRootTable.fEntry[2] == 1448 && kRootTable.fEntry[254] == 16320);

// The floor of the root of n >= 0. Wider than a word, because a disc's
// radius squared passes 32 bits long before the radius does.
int64_t Root(int64_t n)
{
    // The entries are rounded, yet the division still gives the floor: just below a perfect square
    // the scaled root is at least some 30 units short of the next multiple of 1024. For n = 255,
    // 16351 / 1024 is 15.
    if (n < 256)
        return kRootTable.fEntry[n] / 1024;
    // Finds a power of two to start from: r doubles while b, which stays floor(n / r), halves. The
    // loop ends with r no smaller than the floor of the root, which the descent below relies on.
    // For n = 1000 it stops at r = 32, b = 31.
    int64_t r = 1, b = n;
    while (r < b) {
        r *= 2;
        b /= 2;
    }
    int64_t p = r;
    // Newton steps fall from above until one no longer gets smaller; p is then the floor. For
    // 1000: 32 gives 31, and 31 gives 31 again, so the answer is 31. A start below the root would
    // end the loop at once with too small a value.
    for (int32_t i = 0; i < 10; ++i) {
        p = r;
        r = (p + n / p) / 2;
        if (r >= p)
            break;
    }
    return p;
}

uint32_t Channel(uint32_t color, int32_t shift, int32_t delta)
{
    // The sum is held between 0 and 255 before it is shifted back, so a large delta can't borrow
    // from or carry into the neighbouring channel.
    int32_t v = static_cast<int32_t>((color >> shift) & 0xFF) + delta;
    v = v < 0 ? 0 : (v > 255 ? 255 : v);
    return static_cast<uint32_t>(v) << shift;
}

int32_t Luminance(uint32_t c)
{
    // The three weights add up to 1000, so the result runs from 0 for black to 255 for white; a
    // top byte in the colour is ignored.
    const int32_t r = static_cast<int32_t>((c >> 16) & 0xFF), g = static_cast<int32_t>((c >> 8) & 0xFF);
    const int32_t b = static_cast<int32_t>(c & 0xFF);
    return (299 * r + 587 * g + 114 * b) / 1000;
}

// Draws the part of a picture that fits a rectangle, from a source position.
void Blit(TPLPlate plate, void* dc, const TWWWPixelMap* pixmap, const TRect& dest, int32_t sx, int32_t sy)
{
    // Negative sizes are tested apart from emptiness, because the cuts in PLPlate_DrawSeparateSkin
    // can shrink a part past zero. The drawing is never scaled: `dest` gives the size, and sx, sy
    // only say where in the picture to begin.
    if (TRect_IsEmpty(&dest) || dest.fWidth < 0 || dest.fHeight < 0)
        return;
    PWS_DrawPixelMap(plate, dc, pixmap, &dest, sx, sy);
}

// Draws a picture from the cache when it holds the partial copy, else tiles the source part.
void TilePart(TPLPlate plate, void* dc, TPLSkin* skin, const TRect& dest, const TRect& source, bool cache,
              bool repeatX, bool repeatY)
{
    if (TRect_IsEmpty(&dest) || dest.fWidth < 0 || dest.fHeight < 0 || TRect_IsEmpty(&source))
        return;
    // A partial copy holds just the source part, so it can be tiled as a whole picture from origin
    // 0, 0. If the copy can't be made, the part is tiled straight from the skin's picture.
    if (cache) {
        if (TWWWPixelMap* copy = PLPlate_GetPartialSkinCopy(skin, &source)) {
            PLPlate_TilePixelMap(plate, dc, copy, &dest, 0, 0, repeatX, repeatY);
            return;
        }
    }
    PLPlate_TileSourceRect(plate, dc, TPLSkin_GetPixelMap(skin), &dest, &source, repeatX, repeatY);
}

// A rectangle with no pixels; a negative size (margins that cross in the
// picture) counts too, or laying its cells would step away from the end.
bool HasNoPixels(const TRect* r) { return r->fWidth <= 0 || r->fHeight <= 0; }

}  // namespace

void PLPlate_FillRect(TPLPlate plate, void* dc, const TRect* rect, uint32_t color)
{
    if (!TRect_IsEmpty(rect) && rect->fWidth > 0 && rect->fHeight > 0)
        PWS_FillRect(plate, dc, rect, color);
}

void PLPlate_DrawStretched(TPLPlate plate, void* dc, const TWWWPixelMap* pixmap, const TRect* rect)
{
    if (!pixmap || TRect_IsEmpty(rect) || rect->fWidth <= 0 || rect->fHeight <= 0)
        return;
    // At equal size the picture is drawn directly, which saves a temporary copy.
    if (rect->fWidth == pixmap->fWidth && rect->fHeight == pixmap->fHeight) {
        Blit(plate, dc, pixmap, *rect, 0, 0);
        return;
    }
    // The scaled copy takes the module and pixel type of the source. It is drawn only if the
    // resize succeeds, but finalized in both cases, so any new early exit must come before this
    // point or finalize it too.
    TWWWPixelMap temporary;
    std::memset(&temporary, 0, sizeof(temporary));
    TWWWPixelMap_Initialize(&temporary, pixmap->fModule);
    TWWWPixelMap_SetType(&temporary, pixmap->fPixelMapType);
    if (TWWWPixelMap_Resize(pixmap, rect->fWidth, rect->fHeight, &temporary))
        Blit(plate, dc, &temporary, *rect, 0, 0);
    TWWWPixelMap_Finalize(&temporary);
}

void PLPlate_DrawCentered(TPLPlate plate, void* dc, const TWWWPixelMap* pixmap, const TRect* rect)
{
    if (!pixmap)
        return;
    // A picture larger than the rectangle gets a corner outside it, and the overlap is then drawn
    // from the matching source position. A picture 100 wide in a rectangle at x 10 and 60 wide is
    // placed at -10, so columns 20 to 79 show.
    const TRect placed = {rect->fX + (rect->fWidth - pixmap->fWidth) / 2, rect->fY + (rect->fHeight - pixmap->fHeight) / 2,
                          pixmap->fWidth, pixmap->fHeight};
    TRect part;
    if (!TRect_IntersectRect(&placed, rect, &part))
        return;
    Blit(plate, dc, pixmap, part, part.fX - placed.fX, part.fY - placed.fY);
}

void PLPlate_DrawSkin(TPLPlate plate, void* dc, TPLSkin* skin, const TRect* rect)
{
    TOVA_ASSERT(skin);
    TOVA_ASSERT(rect);
    if (!skin || !rect)
        return;
    // The NORMAL case reads the picture's size and the TILE case hands the pointer on unchecked,
    // so both test it here; the stretching and centring functions make that test themselves.
    TWWWPixelMap* picture = TPLSkin_GetPixelMap(skin);
    switch (TPLSkin_GetType(skin)) {
    case PLATE_SKIN_TYPE_NORMAL:
        if (picture) {
            // The picture keeps its own size at the top left corner; what sticks out of the
            // rectangle is cut off, and a smaller picture leaves the rest of the rectangle
            // untouched.
            TRect part = {rect->fX, rect->fY, picture->fWidth, picture->fHeight};
            if (TRect_IntersectRect(&part, rect, &part))
                Blit(plate, dc, picture, part, 0, 0);
        }
        break;
    case PLATE_SKIN_TYPE_SEPARATE:
        PLPlate_DrawSeparateSkin(plate, dc, skin, rect);
        break;
    case PLATE_SKIN_TYPE_TILE:
        if (picture)
            PLPlate_TilePixelMap(plate, dc, picture, rect, 0, 0, tova_true, tova_true);
        break;
    case PLATE_SKIN_TYPE_STRETCH:
        if (TPLSkin_Cache_GetEnabled(skin)) {
            // When the cache can't supply a copy of this size, control falls through to a stretch
            // made for this one drawing.
            if (TWWWPixelMap* scaled = PLPlate_GetScaledSkinCopy(skin, rect->fWidth, rect->fHeight)) {
                Blit(plate, dc, scaled, *rect, 0, 0);
                break;
            }
        }
        PLPlate_DrawStretched(plate, dc, picture, rect);
        break;
    case PLATE_SKIN_TYPE_CENTER:
        PLPlate_DrawCentered(plate, dc, picture, rect);
        break;
    default:
        tovaDebugAssertFailPeer("skin_type == PLATE_SKIN_TYPE_NORMAL || skin_type == PLATE_SKIN_TYPE_SEPARATE || "
                                "skin_type == PLATE_SKIN_TYPE_TILE || skin_type == PLATE_SKIN_TYPE_STRETCH || "
                                "skin_type == PLATE_SKIN_TYPE_CENTER",
                                __FILE__, __LINE__, nullptr, nullptr);
        break;
    }
}

// Draws a skin cut into nine parts, numbered 0 to 2 along the top, 3 left, 4 right, 5 to 7 along
// the bottom and 8 in the centre. Corners are drawn once at their own size; edges and centre are
// tiled over the room between them.
void PLPlate_DrawSeparateSkin(TPLPlate plate, void* dc, TPLSkin* skin, const TRect* rect)
{
    TOVA_ASSERT(dc != nullptr);
    TOVA_ASSERT(skin != nullptr);
    TOVA_ASSERT(rect != nullptr);
    TWWWPixelMap* picture = skin ? TPLSkin_GetPixelMap(skin) : nullptr;
    if (!picture || !rect)
        return;
    TRect p0, p2, p5;
    TPLSkin_GetPartSourceRect(skin, 0, &p0);
    TPLSkin_GetPartSourceRect(skin, 2, &p2);
    TPLSkin_GetPartSourceRect(skin, 5, &p5);
    // L and T are the sizes of the near margins, but R and B are positions in the picture where
    // the far margins begin. The sizes of the far margins are rm and bm.
    const int32_t L = p0.fWidth, T = p0.fHeight, B = p5.fY, R = p2.fX;
    const int32_t rm = p2.fWidth, bm = p5.fHeight;
    const int32_t DW = rect->fWidth, DH = rect->fHeight;

    // With no margins set there is nothing to lay out as parts, so the whole picture is centred.
    if (L == 0 && R == 0 && T == 0 && B == 0) {
        PLPlate_DrawCentered(plate, dc, picture, rect);
        return;
    }
    bool cache = TPLSkin_Cache_GetEnabled(skin) != 0;
    // If a near margin ends just where the far one begins, the picture has no middle to tile. The
    // whole rectangle is then filled, left alone or covered with the stretched picture; a TILE
    // centre also ends up stretched here.
    if (L == R || T == B) {
        switch (TPLSkin_GetCenterType(skin)) {
        case PLATE_SKIN_CENTER_FILL:
            PLPlate_FillRect(plate, dc, rect, TPLSkin_GetCenterColor(skin));
            break;
        case PLATE_SKIN_CENTER_NONE:
            break;
        default:
            if (cache) {
                if (TWWWPixelMap* scaled = PLPlate_GetScaledSkinCopy(skin, DW, DH)) {
                    Blit(plate, dc, scaled, *rect, 0, 0);
                    break;
                }
            }
            PLPlate_DrawStretched(plate, dc, picture, rect);
            break;
        }
        return;
    }
    // How far the two margins overrun the rectangle. A negative value means there is room for a
    // middle; zero means the corners meet exactly and no middle is drawn.
    int32_t xs = L + rm - DW, ys = T + bm - DH;
    // These must be taken before the clamping below, which loses the sign.
    const bool middleColumn = xs < 0, middleRow = ys < 0;
    if (xs < 0)
        xs = 0;
    if (ys < 0)
        ys = 0;
    const int32_t half = xs / 2, halfy = ys / 2;
    // Partial copies are found by source rectangle, and the cut shifts that rectangle by an amount
    // that depends on the control's size; caching would add a copy for each such size.
    if (xs > 0 || ys > 0)
        cache = false;

    auto src = [&](int32_t part) {
        TRect r;
        TPLSkin_GetPartSourceRect(skin, part, &r);
        return r;
    };
    auto dst = [&](int32_t part) {
        TRect r;
        TPLSkin_GetPartDestRect(skin, part, rect, &r);
        return r;
    };

    if (middleColumn && middleRow) {
        const TRect d = dst(8);
        switch (TPLSkin_GetCenterType(skin)) {
        case PLATE_SKIN_CENTER_TILE: TilePart(plate, dc, skin, d, src(8), cache, true, true); break;
        case PLATE_SKIN_CENTER_FILL: PLPlate_FillRect(plate, dc, &d, TPLSkin_GetCenterColor(skin)); break;
        case PLATE_SKIN_CENTER_NONE: break;
        default: tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, "centre type"); break;
        }
    }
    // A part that loses `leadX` columns and `leadY` rows at its near sides
    // (from its picture too) and `trailX`, `trailY` at its far sides.
    struct Cut {
        // `d` is the place in the pane and `s` the part of the picture that goes there.
        TRect d, s;
    };
    // Leading cuts move both rectangles, so the pixels that remain stay where they were. Trailing
    // cuts shorten only the destination: the blit takes its size from there, and tiling trims each
    // cell to it.
    auto cut = [&](int32_t part, int32_t leadX, int32_t leadY, int32_t trailX, int32_t trailY) {
        Cut c{dst(part), src(part)};
        c.d.fX += leadX;
        c.d.fWidth -= leadX + trailX;
        c.s.fX += leadX;
        c.s.fWidth -= leadX;
        c.d.fY += leadY;
        c.d.fHeight -= leadY + trailY;
        c.s.fY += leadY;
        c.s.fHeight -= leadY;
        return c;
    };
    auto blit = [&](const Cut& c) { Blit(plate, dc, picture, c.d, c.s.fX, c.s.fY); };
    auto tile = [&](const Cut& c) { TilePart(plate, dc, skin, c.d, c.s, cache, true, true); };
    // The left and top corners keep their outer halves of the excess; the
    // right and bottom ones lose the rest from their inner sides.
    const int32_t cutX = xs - half, cutY = ys - halfy;
    // With margins of 10 and 10 in a width of 15, the excess is 5, `half` is 2 and `cutX` is 3.
    // The left corner keeps 8 columns and the right one 7, which together fill the 15. Heights are
    // shared out in the same way.
    blit(cut(0, 0, 0, half, halfy));
    if (middleColumn)
        tile(cut(1, 0, 0, 0, halfy));
    if (middleRow)
        tile(cut(3, 0, 0, half, 0));
    blit(cut(2, cutX, 0, 0, halfy));
    blit(cut(5, 0, cutY, half, 0));
    if (middleRow)
        tile(cut(4, cutX, 0, 0, 0));
    if (middleColumn)
        tile(cut(6, 0, cutY, 0, 0));
    blit(cut(7, cutX, cutY, 0, 0));
}

void PLPlate_TilePixelMap(TPLPlate plate, void* dc, const TWWWPixelMap* pixmap, const TRect* rect, int32_t originX,
                          int32_t originY, tova_bool repeatX, tova_bool repeatY)
{
    PWS_TilePixelMap(plate, dc, pixmap, rect, originX, originY, repeatX, repeatY);
}

namespace {

// The cells of `size` laid from `start` over `length` that can meet the
// span [from, to): where the first one starts and where the last one may
// start before. Counted in 64 bits: a rectangle near the end of the
// coordinates would wrap round and tile for ever.
void CellSpan(int32_t start, int32_t length, int32_t size, int64_t from, int64_t to, int64_t* first, int64_t* end)
{
    *first = start;
    *end = std::min<int64_t>(int64_t{start} + length, INT32_MAX);
    // Moves the start forward by whole cells to the one that contains `from`, so the pattern keeps
    // its phase whatever the clip. With start 0, size 10 and from 25 the first cell starts at 20.
    // `size` must be positive.
    if (from > start)
        *first = start + (from - start) / size * size;
    *end = std::min(*end, to);
}

}  // namespace

void PLPlate_TileSourceRect(TPLPlate plate, void* dc, const TWWWPixelMap* pixmap, const TRect* dest,
                            const TRect* source, tova_bool repeatX, tova_bool repeatY)
{
    TOVA_ASSERT(pixmap && pixmap->fWidth > 0 && pixmap->fHeight > 0);
    if (!pixmap || HasNoPixels(dest) || HasNoPixels(source))
        return;
    // Only the cells the clip can show are laid: a control a page made
    // millions of pixels tall or wide would cost a cell for each of them at
    // every paint. A host that gives no clip gets every cell.
    TRect clip;
    PWS_GetClip(plate, dc, &clip);
    const bool clipped = !HasNoPixels(&clip);
    // Without a clip the limits are the ends of the 32-bit range, so CellSpan neither skips cells
    // nor shortens the span.
    const int64_t fromX = clipped ? clip.fX : INT32_MIN, toX = clipped ? int64_t{clip.fX} + clip.fWidth : INT32_MAX;
    const int64_t fromY = clipped ? clip.fY : INT32_MIN, toY = clipped ? int64_t{clip.fY} + clip.fHeight : INT32_MAX;
    int64_t top, bottom, left, right;
    // An axis that doesn't repeat gets no lower limit: its single cell belongs at the start of
    // `dest` and must not be moved along to the clip.
    CellSpan(dest->fY, dest->fHeight, source->fHeight, repeatY ? fromY : INT32_MIN, toY, &top, &bottom);
    CellSpan(dest->fX, dest->fWidth, source->fWidth, repeatX ? fromX : INT32_MIN, toX, &left, &right);
    for (int64_t y = top; y < bottom; y += source->fHeight) {
        for (int64_t x = left; x < right; x += source->fWidth) {
            const TRect cell = {int32_t(x), int32_t(y), source->fWidth, source->fHeight};
            TRect clippedCell;
            if (TRect_IntersectRect(&cell, dest, &clippedCell)) {
                // Cells start at or after the corner of `dest`, so trimming can take only their
                // right and bottom sides. That is why the blit below can begin at the source's own
                // corner.
                TOVA_ASSERT(clippedCell.fX == cell.fX && clippedCell.fY == cell.fY);
                Blit(plate, dc, pixmap, clippedCell, source->fX, source->fY);
            }
            if (!repeatX)
                break;
        }
        if (!repeatY)
            break;
    }
}

void PLPlate_TileIntoPixelMap(TWWWPixelMap* target, const TWWWPixelMap* source, const TRect* dest,
                              const TRect* sourceRect, tova_bool repeatX, tova_bool repeatY)
{
    TOVA_ASSERT(source && source->fWidth > 0 && source->fHeight > 0);
    TOVA_ASSERT(sourceRect->fWidth > 0 && sourceRect->fHeight > 0);
    if (!source || HasNoPixels(dest) || HasNoPixels(sourceRect))
        return;
    // Same layout as PLPlate_TileSourceRect, but `dest` is in the target picture's coordinates and
    // no clip narrows the loops. Cells in the last row and column are trimmed to `dest`.
    for (int32_t y = dest->fY; y < dest->fY + dest->fHeight; y += sourceRect->fHeight) {
        for (int32_t x = dest->fX; x < dest->fX + dest->fWidth; x += sourceRect->fWidth) {
            const TRect cell = {x, y, sourceRect->fWidth, sourceRect->fHeight};
            TRect clipped;
            if (TRect_IntersectRect(&cell, dest, &clipped))
                TWWWPixelMap_BitBltToSameType(source, sourceRect->fX, sourceRect->fY, target, &clipped);
            if (!repeatX)
                break;
        }
        if (!repeatY)
            break;
    }
}

void PLPlate_DrawFrame(TPLPlate plate, void* dc, const TRect* outer, const TRect* inner, int32_t a, int32_t b)
{
    // One value serves all four sides: `a` is passed where PLPlate_DrawEdgedBox passes its
    // colours, and `b` where it passes its edge styles.
    const int32_t as[4] = {a, a, a, a};
    const int32_t bs[4] = {b, b, b, b};
    PWS_DrawFrame(plate, dc, outer, inner, as, bs);
}

void PLPlate_FillDisc(TPLPlate plate, void* dc, int32_t centerX, int32_t centerY, int32_t radius, int32_t rowHeight,
                      uint32_t color)
{
    if (radius <= 0 || rowHeight <= 0)
        return;
    TRect clip;
    PWS_GetClip(plate, dc, &clip);
    const int64_t clipLeft = clip.fX, clipTop = clip.fY;
    const int64_t clipRight = clipLeft + clip.fWidth, clipBottom = clipTop + clip.fHeight;
    const int64_t r = radius, cx = centerX, cy = centerY;
    // A page can make a radio button far taller than the screen: the rows
    // that end above the clip are passed over at once.
    int64_t dy = -r;
    // Skips whole rows only, so the remaining ones fall where they would without a clip. With
    // radius 100, centre 0, rows of 2 and a clip from 0, dy goes from -100 to 0, because the row
    // at -2 ends exactly at the clip's edge.
    if (cy + dy + rowHeight <= clipTop)
        dy += ((clipTop - (cy + dy + rowHeight)) / rowHeight + 1) * rowHeight;
    for (; dy < r; dy += rowHeight) {
        const int64_t y = cy + dy;
        if (clipBottom < y)
            break;
        const bool meets = y < clipBottom && y + rowHeight > clipTop && cx - r < clipRight && cx + r > clipLeft;
        if (!meets || clip.fWidth <= 0 || clip.fHeight <= 0)
            continue;
        // Half the chord at the row's top edge, used for the row's full height. With radius 5 and
        // dy = -3 it is 4, so the row is 8 wide. At dy = -r it is 0, and PLPlate_FillRect drops
        // that row.
        const int64_t half = Root(r * r - dy * dy);
        int64_t left = cx - half, right = cx + half;
        // A row wider than the coordinates reach is cut to the clip, which
        // is all of it that shows.
        if (left < INT32_MIN || right > INT32_MAX) {
            left = std::max(left, clipLeft);
            right = std::min(right, clipRight);
        }
        const TRect row = {int32_t(left), int32_t(y), int32_t(right - left), rowHeight};
        PLPlate_FillRect(plate, dc, &row, color);
    }
}

int32_t PLPlate_ISqrt(int32_t n)
{
    // Root uses small values as table indexes, so a negative one has to be stopped here.
    if (n < 0) {
        TOVA_ASSERT(n >= 0);
        return 0;
    }
    return static_cast<int32_t>(Root(n));
}

// Maps each pixel type to the one that stands for its group: 2 becomes 1 and 26 becomes 25, while
// 6 and 10 stand alone. An unknown type is reported and returned unchanged.
int32_t PLPlate_PixelTypeSameType(int32_t type)
{
    switch (type) {
    case 1:
    case 2: return 1;
    case 4:
    case 8: return 4;
    case 5:
    case 9: return 5;
    case 6: return 6;
    case 10: return 10;
    case 11:
    case 13: return 11;
    case 25:
    case 26: return 25;
    case 27:
    case 28: return 27;
    default:
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, "Invalid PixelMapType!");
        return type;
    }
}

int32_t PLPlate_GetPixelMapSameType(const TWWWPixelMap* pixmap) { return PLPlate_PixelTypeSameType(pixmap->fPixelMapType); }

TWWWPixelMap* PLPlate_GetScaledSkinCopy(TPLSkin* skin, int32_t width, int32_t height)
{
    TOVA_ASSERT(TPLSkin_Cache_GetEnabled(skin));
    // The cache must be enabled before this is called. Adding reports only success or failure, so
    // a second look-up fetches the new copy.
    if (TWWWPixelMap* found = TPLSkin_Cache_FindScaled(skin, width, height))
        return found;
    return TPLSkin_Cache_AddScaled(skin, width, height) ? TPLSkin_Cache_FindScaled(skin, width, height) : nullptr;
}

TWWWPixelMap* PLPlate_GetPartialSkinCopy(TPLSkin* skin, const TRect* rect)
{
    TOVA_ASSERT(TPLSkin_Cache_GetEnabled(skin));
    // The key is the source rectangle, not a destination size, so one copy serves a part however
    // large the area it is tiled over.
    if (TWWWPixelMap* found = TPLSkin_Cache_FindPartial(skin, rect))
        return found;
    return TPLSkin_Cache_AddPartial(skin, rect) ? TPLSkin_Cache_FindPartial(skin, rect) : nullptr;
}

uint32_t PLPlate_AddColor(uint32_t color, int32_t dr, int32_t dg, int32_t db)
{
    // The result is built from three channels only, so a top byte in the input is dropped.
    return Channel(color, 16, dr) | Channel(color, 8, dg) | Channel(color, 0, db);
}

uint32_t PLPlate_AddGray(uint32_t color, int32_t d) { return PLPlate_AddColor(color, d, d, d); }
// Channels stop at 0 one by one, so dark colours can shift in hue: 0x203040 becomes 0x000818.
uint32_t PLPlate_DarkenColor(uint32_t color) { return PLPlate_AddGray(color, -40); }
uint32_t PLPlate_SelectionColor(uint32_t color) { return PLPlate_AddColor(color, -60, -60, 40); }

uint32_t PLPlate_ContrastTextColor(uint32_t text, uint32_t background)
{
    // The marker for no colour is handed back before the assertion and the brightness sums, which
    // expect a real colour.
    if (text == kPL_NoColor)
        return text;
    TOVA_ASSERT((text >> 24) == 0);
    const int32_t lt = Luminance(text), lb = Luminance(background);
    const int32_t diff = lt > lb ? lt - lb : lb - lt;
    // Text within 70 brightness steps of its background is replaced by white on a dark background
    // or black on a light one. Text 0x808080 on 0x909090 differs by 16, and the background's 144
    // is not below 125, so it turns black.
    if (diff < 70)
        return lb < 125 ? 0xFFFFFF : 0x000000;
    return text;
}

uint32_t PLPlate_SelectionTextColor(uint32_t color)
{
    // Starts from white and lets the contrast rule decide. For a white base the selection colour
    // is 0xC3C3FF with brightness 201; white is only 54 away, so the text becomes black.
    return PLPlate_ContrastTextColor(0xFFFFFF, PLPlate_SelectionColor(color));
}

void PLPlate_ClipTo(TPLPlate plate, void* dc, const TRect* rect, TRect* outSaved)
{
    TRect clip;
    // The old clip has to be saved before PWS_SetClip below replaces it.
    PWS_SaveClip(plate, dc, outSaved);
    PWS_GetClip(plate, dc, &clip);
    // Without an overlap the clip is set explicitly to zero size at the rectangle's corner, rather
    // than relying on what the failed intersection left behind.
    if (!TRect_IntersectRect(&clip, rect, &clip))
        clip = TRect{rect->fX, rect->fY, 0, 0};
    PWS_SetClip(plate, dc, &clip);
}

void PLPlate_DrawEdgedBox(TPLPlate plate, void* dc, const TRect* outer, const uint32_t colors[4], uint32_t fill)
{
    TRect inner = *outer;
    int32_t styles[4] = {};
    {
        // Border widths and styles are copied to locals inside this block, so the locked plate is
        // let go before the drawing calls. A plate that can't be locked draws nothing.
        TPLLockedPlate p(plate);
        if (!p)
            return;
        TRect_InsetEdges(&inner, p->fBorderWidth[0], p->fBorderWidth[1], p->fBorderWidth[2], p->fBorderWidth[3]);
        std::memcpy(styles, p->fEdgeExtra, sizeof(styles));
    }
    int32_t edges[4];
    // The colours are recast because PWS_DrawFrame takes signed words; their bits don't change.
    for (int32_t i = 0; i < 4; ++i)
        edges[i] = static_cast<int32_t>(colors[i]);
    PWS_DrawFrame(plate, dc, outer, &inner, edges, styles);
    // Borders that use up the whole box leave no inside, and then only the frame is drawn.
    if (inner.fWidth > 0 && inner.fHeight > 0)
        PLPlate_FillRect(plate, dc, &inner, fill);
}
