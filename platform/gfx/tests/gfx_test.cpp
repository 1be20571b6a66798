// Surfaces, contexts, primitives, blits, blends, window surfaces and PNG round trips.
#include "platform/gfx/gfx.h"
#include "platform/gfx/region.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "platform/loop/window.h"

namespace {

using namespace plat::gfx;
using plat::Rect;

// The surface is used without a check, so the size and depth must be ones that `Surface::Create`
// accepts. White reads the same as a colour reference and as a pixel value, so the byte order of
// `FillRect` does not matter here.
std::unique_ptr<Surface> White(int32_t w, int32_t h, int32_t bits = 32)
{
    auto s = Surface::Create(w, h, bits);
    DrawContext dc(s.get(), {}, s->bounds());
    FillRect(dc, s->bounds(), 0xFFFFFF);
    return s;
}

// A source whose every pixel says where it stands: 0x10 * y + x.
std::unique_ptr<Surface> Numbered(int32_t w, int32_t h)
{
    auto s = White(w, h);
    // The values are unique only up to a width of 16; beyond that x runs into the digit of y.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            s->setPixel(x, y, static_cast<Rgb>(0x10 * y + x));
    return s;
}

// Counts pixels of one colour in a rectangle.
int32_t Count(const Surface& s, Rgb color, Rect r)
{
    int32_t n = 0;
    // The right and bottom edges are outside. Pixels beyond the surface read as 0, so a count of
    // black is only meaningful for a rectangle within the surface.
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            n += s.pixel(x, y) == color;
    return n;
}

// `raw` is the value as the surface stores it: a packed colour, or the palette index at the
// indexed depths.
struct DepthRow {
    const char* name;
    int32_t bits;
    Rgb in;
    Rgb out;  // what is read back
    uint32_t raw;
};

TEST(GfxSurface, PixelsKeepTheirColourAtEveryDepth)
{
    // 0x080C08 packs to red 1, green 3 and blue 1, that is 0x0800 + 0x0060 + 0x0001 = 0x0861.
    // White must come back as 0xFFFFFF, so reading 16 bits has to fill the low bits of each
    // channel; shifting alone would give 0xF8FCF8.
    const DepthRow rows[] = {
        {"rgb32", 32, 0x123456, 0x123456, 0x123456},
        {"rgb24", 24, 0x123456, 0x123456, 0x123456},
        {"rgb565 white", 16, 0xFFFFFF, 0xFFFFFF, 0xFFFF},
        {"rgb565 rounds down", 16, 0x080C08, 0x080C08, 0x0861},
        {"indexed 8 nearest", 8, 0xF0F0F0, 0xFFFFFF, 1},
        {"indexed 1 nearest", 1, 0x101010, 0x000000, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DibHeader h;
        // At a width of 3 the pixels of a row take 9, 6 and 3 bytes at 24, 16 and 8 bits. None of
        // these is a multiple of four, so the stride check below depends on real padding.
        h.width = 3;
        h.height = -2;
        h.bitsPerPixel = row.bits;
        if (row.bits <= 8)
            h.palette = {0x000000, 0xFFFFFF};
        auto s = DibCreate(h);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->stride() % 4, 0);
        s->setPixel(2, 1, row.in);
        EXPECT_EQ(s->pixel(2, 1), row.out);
        EXPECT_EQ(s->raw(2, 1), row.raw);
        // (5, 5) lies outside the 3 x 2 picture; such a read gives 0 rather than touching memory
        // past the rows.
        EXPECT_EQ(s->pixel(5, 5), 0u);
    }
}

TEST(GfxSurface, DibHeadersWithForeignMasksOrSizesAreRefused)
{
    // These masks give five bits to each channel. Only the layout with six green bits is accepted,
    // and since blue is 0x1F in both, changing red and green is enough to make the header valid.
    DibHeader h{.width = 4, .height = -4, .bitsPerPixel = 16, .redMask = 0x7C00, .greenMask = 0x03E0, .blueMask = 0x1F};
    EXPECT_FALSE(DibCreate(h));
    h.redMask = 0xF800;
    h.greenMask = 0x07E0;
    EXPECT_TRUE(DibCreate(h));
    h.width = 0;
    EXPECT_FALSE(DibCreate(h));
    EXPECT_FALSE(Surface::Create(4, 4, 12));
}

TEST(GfxContext, ClipBoxIsTheIntersectionOfAreaAndClip)
{
    auto s = White(100, 100);
    // The second argument is the origin and the third the visible area in surface coordinates. The
    // clip box comes back relative to the origin, so {10, 20, 60, 70} becomes {0, 0, 50, 50}.
    DrawContext dc(s.get(), {10, 20}, Rect{10, 20, 60, 70});
    EXPECT_EQ(dc.clipBox(), (Rect{0, 0, 50, 50}));
    dc.intersectClip({5, 5, 100, 30});
    EXPECT_EQ(dc.clipBox(), (Rect{5, 5, 50, 30}));
    // Clips accumulate: this one narrows the box already cut to {5, 5, 50, 30} and cannot widen it
    // again to (0, 0).
    dc.intersectClip({0, 0, 20, 20});
    EXPECT_EQ(dc.clipBox(), (Rect{5, 5, 20, 20}));
    EXPECT_FALSE(dc.rectVisible({30, 30, 40, 40}));
    // Removing the clip brings back the whole area but not the whole surface, which is why the
    // oversized fill below still colours just 50 x 50 pixels.
    dc.removeClip();
    EXPECT_TRUE(dc.rectVisible({30, 30, 40, 40}));
    // A colour reference holds red in its low byte while a pixel value holds it in the high one,
    // so 0x0000FF is read back as 0xFF0000.
    FillRect(dc, {-5, -5, 100, 100}, 0x0000FF);  // red as a colour reference
    EXPECT_EQ(Count(*s, 0xFF0000, s->bounds()), 50 * 50);
    EXPECT_EQ(s->pixel(10, 20), 0xFF0000u);
    EXPECT_EQ(s->pixel(9, 20), 0xFFFFFFu);
}

TEST(GfxPrimitives, PolygonLineEllipseAndFocusFrame)
{
    auto s = White(40, 40);
    DrawContext dc(s.get(), {}, s->bounds());
    // Without a pen no outline is drawn, so the count below measures the fill alone: columns and
    // rows 2 to 11, or 10 x 10 pixels.
    dc.pen.reset();
    dc.brush = 0x000000;
    const Point square[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
    Polygon(dc, square, 4);
    EXPECT_EQ(Count(*s, 0x000000, s->bounds()), 100);
    EXPECT_EQ(s->pixel(2, 2), 0u);
    EXPECT_EQ(s->pixel(12, 12), 0xFFFFFFu);

    dc.pen = 0xFF0000;  // blue
    // The end point is not drawn, so the line covers rows 0 to 9.
    Line(dc, 20, 0, 20, 10);
    EXPECT_EQ(Count(*s, 0x0000FF, {20, 0, 21, 40}), 10);

    dc.pen = 0x00FF00;
    dc.brush.reset();
    Ellipse(dc, {20, 20, 30, 30});
    EXPECT_EQ(s->pixel(25, 25), 0xFFFFFFu);  // null brush: inside untouched
    EXPECT_EQ(s->pixel(25, 20), 0x00FF00u);
    EXPECT_EQ(s->pixel(20, 20), 0xFFFFFFu);  // corner outside

    // The frame is dotted, changing (30, 0) but not its neighbour (31, 0). Drawing it again in the
    // same place undoes it, so all 6 x 4 pixels end up white.
    auto before = s->pixel(30, 0);
    DrawFocusRect(dc, {30, 0, 36, 4});
    EXPECT_NE(s->pixel(30, 0), before);
    EXPECT_EQ(s->pixel(31, 0), before);
    DrawFocusRect(dc, {30, 0, 36, 4});
    EXPECT_EQ(Count(*s, 0xFFFFFF, {30, 0, 36, 4}), 24);
}

// A polygon whose corners lie at the ends of the coordinate range, as the
// bevelled border of a page's huge box has, fills the pixels it covers.
TEST(GfxPrimitives, APolygonOfCornersAtTheEndsOfTheRangeIsFilled)
{
    auto s = White(40, 40);
    DrawContext dc(s.get(), {}, s->bounds());
    dc.pen.reset();
    dc.brush = 0x000000;
    // Below the diagonal x = y: each row y is filled from the left up to column y.
    const Point triangle[] = {{-INT_MAX, -INT_MAX}, {INT_MAX, INT_MAX}, {-INT_MAX, INT_MAX}};
    // The corners are up to 2 * INT_MAX apart, which overflows 32-bit arithmetic, so the edges
    // have to be computed in a wider type.
    Polygon(dc, triangle, 3);
    // Row y holds the y pixels from column 0 to y - 1, so the sum is 0 + 1 + ... + 39 = 780.
    // Pixels on the diagonal itself, such as (1, 1), stay out.
    EXPECT_EQ(Count(*s, 0x000000, s->bounds()), 40 * 39 / 2);
    EXPECT_EQ(s->pixel(0, 1), 0u);
    EXPECT_EQ(s->pixel(1, 1), 0xFFFFFFu);
}

struct StraightLineRow {
    const char* name;
    int32_t x0, y0, x1, y1;
    Rect covered;  // exactly the pixels drawn
};

TEST(GfxPrimitives, StraightLinesDrawFromTheirStartUpToTheirEnd)
{
    // The start is drawn and the end is not, so direction matters: from 6 to 2 the pixels are 3 to
    // 6, not 2 to 5. The line from far outside spans 4000000000 columns, more than an int holds,
    // and must still draw the 8 visible ones.
    const StraightLineRow rows[] = {
        {"rightwards", 2, 3, 6, 3, {2, 3, 6, 4}},
        {"leftwards", 6, 3, 2, 3, {3, 3, 7, 4}},
        {"downwards", 4, 1, 4, 5, {4, 1, 5, 5}},
        {"upwards", 4, 5, 4, 1, {4, 2, 5, 6}},
        {"from far outside", -2000000000, 3, 2000000000, 3, {0, 3, 8, 4}},
        {"a point draws nothing", 4, 4, 4, 4, {0, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto s = White(8, 8);
        DrawContext dc(s.get(), {}, s->bounds());
        dc.pen = 0x000000;
        Line(dc, row.x0, row.y0, row.x1, row.y1);
        // The first count shows that the expected pixels are all drawn, the second that nothing is
        // drawn elsewhere.
        EXPECT_EQ(Count(*s, 0x000000, row.covered), row.covered.width() * row.covered.height());
        EXPECT_EQ(Count(*s, 0x000000, s->bounds()), row.covered.width() * row.covered.height());
    }
}

TEST(GfxBlit, CopiesBothWaysAndScrollsOverlapping)
{
    auto a = White(8, 8);
    // The second surface has 16 bits, so the copies convert between depths. Pure red and pure blue
    // survive that without loss and can be compared exactly.
    auto b = White(8, 8, 16);
    DrawContext da(a.get(), {}, a->bounds());
    DrawContext db(b.get(), {}, b->bounds());
    a->setPixel(1, 1, 0xFF0000);
    BitBlt(db, 0, 0, 8, 8, da, 0, 0);
    EXPECT_EQ(b->pixel(1, 1), 0xFF0000u);
    b->setPixel(2, 2, 0x0000FF);
    BitBlt(da, 4, 4, 4, 4, db, 0, 0);
    EXPECT_EQ(a->pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(a->pixel(6, 6), 0x0000FFu);

    // A column of distinct pixels scrolled down by 2 inside rows 0..6.
    auto s = White(1, 8);
    for (int32_t y = 0; y < 8; ++y)
        s->setPixel(0, y, static_cast<Rgb>(y));
    DrawContext ds(s.get(), {}, s->bounds());
    ScrollSurface(ds, {0, 0, 1, 6}, 0, 2);
    // Rows 2 to 5 receive the old rows 0 to 3. Rows 0 and 1 keep their old content because the
    // scroll does not clear what it uncovers, the old 4 and 5 are lost, and rows 6 and 7 lie
    // outside the scrolled rectangle.
    const Rgb expected[] = {0, 1, 0, 1, 2, 3, 6, 7};
    for (int32_t y = 0; y < 8; ++y)
        EXPECT_EQ(s->pixel(0, y), expected[y]) << y;
}

// A surface of the depth whose every pixel holds its own colour (as far as
// the depth tells colours apart), with a two-entry palette when indexed.
std::unique_ptr<Surface> Numbered(int32_t w, int32_t h, int32_t bits)
{
    DibHeader header{.width = w, .height = -h, .bitsPerPixel = bits};
    if (bits <= 8)
        header.palette = {0x000000, 0xFFFFFF};
    auto s = DibCreate(header);
    // At the indexed depths the two indices alternate like a chessboard, so neighbouring pixels
    // always differ; at the others the value grows with the position.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            s->setRaw(x, y, bits <= 8 ? static_cast<uint32_t>((x + y) & 1) : static_cast<uint32_t>(0x10813 * (y * w + x + 1)));
    return s;
}

TEST(GfxPrimitives, FillRectFillsTheVisiblePartOfItsRectangleAtEveryDepth)
{
    for (const int32_t bits : {32, 24, 16, 8, 4, 1}) {
        SCOPED_TRACE(bits);
        auto s = Numbered(23, 9, bits);
        // An identical second surface serves as the record of what the untouched pixels must still
        // hold.
        auto before = Numbered(23, 9, bits);
        // The context sits at (3, 2) and sees 15 x 6 pixels of the surface.
        DrawContext dc(s.get(), {3, 2}, Rect{3, 2, 18, 8});
        // Clip and fill are relative to the origin (3, 2). The clip leaves {0, 1, 15, 6}, the fill
        // cuts that to {0, 1, 12, 4}, and on the surface this is columns 3 to 14 and rows 3 to 5.
        // At 4 bits and 1 bit both ends fall inside a byte, whose other pixels must survive.
        dc.intersectClip({-4, 1, 30, 30});
        FillRect(dc, {-10, -10, 12, 4}, 0xFFFFFF);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 23; ++x) {
                const bool filled = x >= 3 && x < 15 && y >= 3 && y < 6;
                EXPECT_EQ(s->raw(x, y), filled ? s->rawFor(0xFFFFFF) : before->raw(x, y)) << x << ", " << y;
            }
        // A run given straight to the surface keeps to it as well.
        auto runs = Numbered(23, 9, bits);
        const uint32_t white = runs->rawFor(0xFFFFFF);
        // The arguments are column, row, length and raw value. Rows -1 and 9 do not exist, so the
        // first two runs draw nothing. Five pixels from column -3 leave columns 0 and 1, and nine
        // from column 21 leave 21 and 22.
        runs->fillRaw(-3, -1, 40, white);
        runs->fillRaw(-3, 9, 40, white);
        runs->fillRaw(-3, 4, 5, white);
        runs->fillRaw(21, 5, 9, white);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 23; ++x) {
                const bool filled = (y == 4 && x < 2) || (y == 5 && x >= 21);
                EXPECT_EQ(runs->raw(x, y), filled ? white : before->raw(x, y)) << x << ", " << y;
            }
    }
}

TEST(GfxBlit, ACopyWithinOneSurfaceReadsEachPixelBeforeItIsOverwritten)
{
    struct Row {
        // Each shift is smaller than the 4 x 3 block, so source and destination overlap. A plain
        // forward loop would read pixels it had already overwritten when moving down or right.
        const char* name;
        int32_t dx, dy;
    } rows[] = {{"down", 0, 2}, {"up", 0, -2}, {"right", 2, 0}, {"left", -2, 0}, {"down right", 1, 1}, {"up left", -1, -1}};
    for (const int32_t bits : {32, 24, 16})
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(bits));
            auto s = Numbered(7, 6, bits);
            const auto before = Numbered(7, 6, bits);
            DrawContext dc(s.get(), {}, s->bounds());
            // The block starts at (1, 1), so a shift of -2 puts its first row or column at -1,
            // where it is clipped away while the rest must still land in place.
            BitBlt(dc, 1 + row.dx, 1 + row.dy, 4, 3, dc, 1, 1);
            for (int32_t y = 0; y < 6; ++y)
                for (int32_t x = 0; x < 7; ++x) {
                    // The position within the block; a pixel outside it must keep its old value.
                    const int32_t i = x - 1 - row.dx, j = y - 1 - row.dy;
                    const bool copied = i >= 0 && i < 4 && j >= 0 && j < 3;
                    EXPECT_EQ(s->raw(x, y), copied ? before->raw(1 + i, 1 + j) : before->raw(x, y)) << x << ", " << y;
                }
        }
}

TEST(GfxBlit, IndexedSurfacesCopyColoursNotIndices)
{
    // The same colours under other indices: what is copied is what shows.
    DibHeader a{.width = 2, .height = -1, .bitsPerPixel = 8, .palette = {0x000000, 0xFF0000}};
    DibHeader b{.width = 2, .height = -1, .bitsPerPixel = 8, .palette = {0xFF0000, 0x000000}};
    auto from = DibCreate(a), to = DibCreate(b);
    // Index 1 is red in `from`, but red is index 0 in `to`. Copying the bare index would therefore
    // show black.
    from->setRaw(0, 0, 1);
    from->setRaw(1, 0, 0);
    const DrawContext src(from.get(), {}, from->bounds());
    DrawContext dst(to.get(), {}, to->bounds());
    BitBlt(dst, 0, 0, 2, 1, src, 0, 0);
    EXPECT_EQ(to->pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(to->pixel(1, 0), 0x000000u);
    EXPECT_EQ(to->raw(0, 0), 0u);
}

TEST(GfxBlit, ARectangleFarLargerThanBothSurfacesCopiesOnlyWhereTheyMeet)
{
    // Sizes and positions may come from a file: any int is met without
    // costing more than the surfaces' own pixels.
    auto src = Numbered(4, 4);
    DrawContext ds(src.get(), {}, src->bounds());
    // Several of these sums, such as INT32_MAX - 2 plus INT32_MAX, overflow an int. In the last
    // row the block starts at INT32_MIN and is INT32_MAX long, so it ends before -1 and never
    // reaches the surface.
    struct Row {
        const char* name;
        int32_t x, y, w, h, sx, sy;
        int32_t dx, dy;  // what a destination pixel reads: source (x + dx, y + dy); 99: stays white
    } rows[] = {
        {"the largest size, shifted", -1, 1, INT32_MAX, INT32_MAX, 0, 0, 1, -1},
        {"a source far to the right", 0, 0, 4, 4, INT32_MAX - 1, 0, 99, 99},
        {"a destination far below", 0, INT32_MAX - 2, INT32_MAX, INT32_MAX, 0, 0, 99, 99},
        {"the lowest positions", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, 99, 99},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto dst = White(4, 4);
        DrawContext dd(dst.get(), {}, dst->bounds());
        BitBlt(dd, row.x, row.y, row.w, row.h, ds, row.sx, row.sy);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                const int32_t fx = x + row.dx, fy = y + row.dy;
                const bool copied = row.dx != 99 && fx >= 0 && fx < 4 && fy >= 0 && fy < 4;
                EXPECT_EQ(dst->pixel(x, y), copied ? src->pixel(fx, fy) : Rgb{0xFFFFFF}) << x << ", " << y;
            }
    }
}

TEST(GfxBlit, ACopyThroughARegionCopiesOnlyInsideItWhateverTheRectangle)
{
    auto src = Numbered(8, 8);
    DrawContext ds(src.get(), {}, src->bounds());
    // The region is in destination coordinates and covers 3 x 3 pixels. With the source starting
    // at (4, 5), an 8 x 8 source runs out at destination column 4 and row 3, which leaves just (2,
    // 2) and (3, 2) to copy.
    const Region region = Region::FromRect({2, 2, 5, 5});
    struct Row {
        const char* name;
        int32_t x, y, w, h, sx, sy;
    } rows[] = {
        {"the block over the region", 0, 0, 8, 8, 1, 0},
        {"the largest size", -1, 0, INT32_MAX, INT32_MAX, 0, 0},
        {"a block ending before the region", 0, 0, 2, 8, 0, 0},
        {"a block ending inside the region", 0, 0, 3, 3, 0, 0},
        {"a source ending inside the region", 0, 0, 8, 8, 4, 5},
        {"a block at the end of an int", INT32_MAX - 2, 0, 100, 8, 0, 0},
        {"a source at the end of an int", 0, 0, 8, 8, INT32_MAX - 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto dst = White(8, 8);
        DrawContext dd(dst.get(), {}, dst->bounds());
        BitBltThroughRegion(dd, row.x, row.y, row.w, row.h, ds, row.sx, row.sy, region);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                // Worked out in 64 bits because a source position such as INT32_MAX - 1 plus a
                // column of 7 does not fit in 32.
                const int64_t bx = int64_t{x} - row.x, by = int64_t{y} - row.y;
                const int64_t fx = bx + row.sx, fy = by + row.sy;
                const bool copied = x >= 2 && x < 5 && y >= 2 && y < 5 && bx >= 0 && bx < row.w && by >= 0 &&
                                    by < row.h && fx >= 0 && fx < 8 && fy >= 0 && fy < 8;
                const Rgb want = copied ? src->pixel(static_cast<int32_t>(fx), static_cast<int32_t>(fy)) : Rgb{0xFFFFFF};
                EXPECT_EQ(dst->pixel(x, y), want) << x << ", " << y;
            }
    }
}

TEST(GfxBlend, StretchAndAlpha)
{
    auto src = Surface::Create(2, 1, 32);
    src->setRaw(0, 0, 0xFF000000);  // opaque black (premultiplied)
    src->setRaw(1, 0, 0x00000000);  // fully transparent
    DrawContext ds(src.get(), {}, src->bounds());
    auto dst = White(4, 2);
    DrawContext dd(dst.get(), {}, dst->bounds());
    // Two source pixels are stretched over four, so each covers two. The last argument turns on
    // the pixels' own alpha: the opaque black replaces the white and the transparent pixel leaves
    // it.
    AlphaBlend(dd, {0, 0, 4, 1}, ds, {0, 0, 2, 1}, 255, true);
    EXPECT_EQ(dst->pixel(0, 0), 0u);
    EXPECT_EQ(dst->pixel(1, 0), 0u);
    EXPECT_EQ(dst->pixel(2, 0), 0xFFFFFFu);
    // Here the pixel's own alpha is ignored and the constant 128 of 255 applies: black over white
    // leaves 255 * 127 / 255 = 127, or 0x7F.
    AlphaBlend(dd, {0, 1, 1, 2}, ds, {0, 0, 1, 1}, 128, false);
    EXPECT_EQ(dst->pixel(0, 1), 0x7F7F7Fu);
    // A stretch copies without blending, so the transparent source pixel, whose raw value is 0,
    // now overwrites the white on the right half.
    StretchBlt(dd, {0, 0, 4, 2}, ds, {0, 0, 2, 1});
    EXPECT_EQ(dst->pixel(3, 1), 0u);  // raw 0 read as black
}

TEST(GfxWindow, ChildWindowsDrawIntoTheirTopLevelSurface)
{
    plat::WindowClassAdd("GfxTestWindow", plat::WindowDefaultProcedure);
    const plat::WindowHandle top = plat::WindowCreate({.className = "GfxTestWindow", .rect = {0, 0, 50, 40}});
    const plat::WindowHandle child =
        plat::WindowCreate({.className = "GfxTestWindow", .parent = top, .rect = {10, 5, 30, 25}});
    ASSERT_NE(child, plat::kNoWindow);
    auto dc = WindowDrawContext(child);
    ASSERT_TRUE(dc);
    // The rectangle reaches far beyond the child on every side; its context must cut the fill to
    // the child's 20 x 20 pixels at (10, 5) of the parent's surface.
    FillRect(*dc, {-100, -100, 100, 100}, 0x000000);
    Surface* s = WindowSurface(top);
    ASSERT_TRUE(s);
    EXPECT_EQ(Count(*s, 0, s->bounds()), 20 * 20);
    EXPECT_EQ(s->pixel(10, 5), 0u);

    // The process id keeps test runs going on at the same time from sharing one file.
    const std::string path = ::testing::TempDir() + "gfx_window." + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(WritePng(*s, WindowSurfaceRect(child), path));
    auto back = ReadPng(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 20);
    EXPECT_EQ(back->pixel(19, 19), 0u);
    std::remove(path.c_str());
    // The windows go before the prune, and the class goes last, when no window of this test uses
    // it any more. Destroying the top window is the only cleanup the child gets here.
    plat::WindowDestroy(top);
    WindowSurfacesPrune();
    plat::WindowClassRemove("GfxTestWindow");
}

// Windows stacked in one place, as tabs are: the one beneath draws nothing
// while a shown sibling above covers it whole, even through its parent.
TEST(GfxWindow, AWindowUnderASiblingAboveItDrawsNothing)
{
    plat::WindowClassAdd("GfxTestWindow", plat::WindowDefaultProcedure);
    const plat::WindowHandle top = plat::WindowCreate({.className = "GfxTestWindow", .rect = {0, 0, 50, 40}});
    // Without a parent given the window goes under `top`. A window made later stands above its
    // earlier siblings, so the order of the calls below sets up who covers whom.
    const auto child = [top](plat::Rect r, plat::WindowHandle parent = plat::kNoWindow) {
        const plat::WindowHandle w =
            plat::WindowCreate({.className = "GfxTestWindow", .parent = parent ? parent : top, .rect = r});
        (void)plat::WindowShow(w, true);
        return w;
    };
    const plat::WindowHandle lower = child({0, 0, 40, 30});
    const plat::WindowHandle inLower = child({5, 5, 15, 15}, lower);
    const plat::WindowHandle upper = child({0, 0, 40, 30});
    const plat::WindowHandle corner = child({30, 20, 50, 40});
    Surface* s = WindowSurface(top);
    ASSERT_TRUE(s);
    // Whitens the whole surface first so that black from an earlier call is not counted. A result
    // of -1 means that no context was given, which differs from 0, a context that draws nothing.
    const auto paints = [s](plat::WindowHandle w) {
        DrawContext whole(s, Point{}, s->bounds());
        FillRect(whole, s->bounds(), 0xFFFFFF);
        auto dc = WindowDrawContext(w);
        if (!dc)
            return -1;
        FillRect(*dc, {-100, -100, 100, 100}, 0x000000);
        return Count(*s, 0, s->bounds());
    };
    EXPECT_EQ(paints(lower), 0) << "wholly under the upper sibling";
    EXPECT_EQ(paints(inLower), 0) << "its parent is under the upper sibling";
    EXPECT_EQ(paints(upper), 40 * 30);
    EXPECT_EQ(paints(corner), 20 * 20) << "it is the topmost";
    // `corner` covers 10 x 10 pixels of `upper`, yet all 1200 are painted: a partial overlap is
    // not cut out of the context, only full cover silences a window.
    EXPECT_EQ(paints(upper), 40 * 30) << "a sibling covering only a corner hides nothing";
    (void)plat::WindowShow(upper, false);
    EXPECT_EQ(paints(lower), 40 * 30) << "a hidden sibling covers nothing";
    (void)plat::WindowShow(upper, true);
    ASSERT_TRUE(plat::WindowSetSeeThrough(upper, true));
    EXPECT_EQ(paints(lower), 40 * 30) << "nor does a see-through one";
    EXPECT_EQ(paints(inLower), 10 * 10);
    ASSERT_TRUE(plat::WindowSetSeeThrough(upper, false));
    EXPECT_FALSE(plat::WindowSetSeeThrough(plat::kNoWindow, true));
    // Raising `lower` reverses the pair, which have the same rectangle, so now `upper` is the one
    // wholly covered.
    ASSERT_TRUE(plat::WindowBringToTop(lower));
    EXPECT_EQ(paints(lower), 40 * 30);
    EXPECT_EQ(paints(upper), 0);
    plat::WindowDestroy(top);
    WindowSurfacesPrune();
    plat::WindowClassRemove("GfxTestWindow");
}

}  // namespace

namespace {

TEST(GfxPng, AFileThatCannotBeWrittenOutIsReportedAsAFailure)
{
    // The device takes every write into the buffer and refuses it at the close.
    ASSERT_EQ(access("/dev/full", W_OK), 0) << "the test needs the full device, which every Linux system has";
    auto s = White(4, 4);
    std::string error;
    EXPECT_FALSE(WritePng(*s, s->bounds(), "/dev/full", &error));
    // The caller must get a message along with the false result.
    EXPECT_FALSE(error.empty());
}

}  // namespace
