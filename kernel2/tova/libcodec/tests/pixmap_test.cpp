// Pixel maps and pixel types: sizes, conversions, copies, scaling, blits.
#include "codec_test_support.h"

using namespace tova2;

namespace {

// Checks pixel maps from allocation to drawing: row layout, conversion by Optimize, copies,
// resizing, blits and fills. Make gives a map filled by repeating a short list of pixels and mask
// bytes, and Out gives a map without pixels that a call under test can fill. Expected values are
// words as GetPixel reads them, low byte first, so the _RE types show their two bytes swapped. In
// a mask 0 is opaque and 255 transparent. Refused calls are checked twice, by the expression they
// report and by the target staying as it was.
class PixMapTest : public CodecTest {};

TEST_F(PixMapTest, RowsAreWordAlignedAndMasksAreNot)
{
    struct Case {
        int32_t type, width, rowBytes;
    } cases[] = {{TOVA_WWWPIXMAP_RGB16, 3, 8}, {TOVA_WWWPIXMAP_RGB8, 5, 8}, {TOVA_WWWPIXMAP_ARGB32, 3, 12},
                 {TOVA_WWWPIXMAP_RGB16MASK, 3, 8}};
    // A pixel row is rounded up to a multiple of 4 bytes: three RGB16 pixels take 6 bytes and get
    // 8, three ARGB32 pixels fill 12 exactly. The mask has one byte per pixel and no padding, and
    // its row length is set even for types without a mask.
    for (const Case& c : cases) {
        TWWWPixelMap* map = Make(c.type, c.width, 2, {});
        EXPECT_EQ(map->fRowBytes, c.rowBytes) << c.type;
        EXPECT_EQ(map->fMaskRowBytes, c.width) << c.type;
    }
}

// One 32-bit pixel optimised into each 16-, 12- and 8-bit type.
TEST_F(PixMapTest, ConversionsKeepTheTopBitsOfEachChannel)
{
    struct Case {
        int32_t from, to;
        // Low bits are cut off, not rounded: 0x123456 in RGB16 gives red 2, green 13 and blue 10,
        // or 0x11AA. A transparent source pixel loses its colour in the 16-bit alpha types. ARGB16
        // marks it with bit 15 set, RGAB16 with bit 5 clear, so opaque red is 0x7C00 in one and
        // 0xF820 in the other.
        uint32_t pixel, want;
        int mask;  // -1: the type has none
    } cases[] = {
        {TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB16, 0x00FFFFFF, 0xFFFF, -1},
        {TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB12, 0x00FFFFFF, 0x0FFF, -1},
        {TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB8, 0x00FFFFFF, 0xFF, -1},
        {TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB8, 0x00E01CC0, 0xE0 | 0x00 | 0x03, -1},
        {TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB16, 0x00123456, (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | 0x56 >> 3, -1},
        // Stored high byte first: read back as a word the bytes swap.
        {TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB16_RE, 0x00FF0000, 0x00F8, -1},
        {TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_RGB16MASK, 0xFE0000FF, 0x001F, 0xFE},
        {TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_RGB16MASK, 0xFF0000FF, 0x001F, 0xFF},
        {TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_RGB8MASK, 0x40FFFFFF, 0xFF, 0x40},
        {TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_RGB12MASK, 0x00102030, 0x0123, 0x00},
        {TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_ARGB16, 0xFF123456, 0x8000, -1},
        {TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_ARGB16, 0x00FF0000, 0x7C00, -1},
        {TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_ARGB16, 0x00FF0000, 0x7C00, -1},
        {TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_RGAB16, 0xFF123456, 0x0000, -1},
        {TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_RGAB16, 0x00FF0000, 0xF820, -1},
    };
    for (const Case& c : cases) {
        // A width of 3 forces row padding in the narrower types: 6 bytes become 8 and 3 become 4.
        // Checking the second line as well shows that the conversion steps by the padded row.
        TWWWPixelMap* map = Make(c.from, 3, 2, {c.pixel});
        ASSERT_TRUE(TWWWPixelMap_Optimize(map, c.to)) << c.to;
        EXPECT_EQ(map->fPixelMapType, c.to);
        EXPECT_EQ(map->fRowBytes, c.to == TOVA_WWWPIXMAP_RGB8 || c.to == TOVA_WWWPIXMAP_RGB8MASK ? 4 : 8);
        EXPECT_NE(map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_OPTIMIZED, 0u);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x) {
                EXPECT_EQ(GetPixel(map, x, y), c.want) << c.from << " -> " << c.to << " " << std::hex << c.pixel;
                // Types without a mask carry -1 here and have no mask to read.
                if (c.mask >= 0) {
                    EXPECT_EQ(GetMask(map, x, y), c.mask) << c.to;
                }
            }
    }
}

TEST_F(PixMapTest, SixteenBitRewrites)
{
    // ARGB16 into RGAB16: red and green up one place, bit 5 opaque; bit 15 -> 0.
    TWWWPixelMap* argb = Make(TOVA_WWWPIXMAP_ARGB16, 2, 1, {0x7C1F, 0x8000});
    ASSERT_TRUE(TWWWPixelMap_Optimize(argb, TOVA_WWWPIXMAP_RGAB16));
    // 0x7C1F is red 31, green 0, blue 31. Red moves up to 0xF800, bit 5 adds 0x20 and blue stays
    // 0x1F, which makes 0xF83F.
    EXPECT_EQ(Pixels(argb), (std::vector<uint32_t>{0xF83F, 0x0000}));
    // ARGB16_RE widened to 32 bits; the transparency bit becomes top byte 0xFF.
    uint8_t bytes[4] = {0x7C, 0x1F, 0x80, 0x00};
    TWWWPixelMap* re = Out();
    TWWWPixelMap_SetType(re, TOVA_WWWPIXMAP_ARGB16_RE);
    TWWWPixelMap_SetSize(re, 2, 1);
    // Type and size are set before the buffer is attached, because together they say how its bytes
    // are read.
    TWWWPixelMap_SetStaticPixels(re, bytes, nullptr, nullptr);
    ASSERT_TRUE(TWWWPixelMap_Optimize(re, TOVA_WWWPIXMAP_ARGB32));
    // Each 5-bit channel is shifted up by 3 with zeros below, so 31 becomes 0xF8 and not 0xFF. The
    // two results need 8 bytes, twice what the static buffer holds.
    EXPECT_EQ(Pixels(re), (std::vector<uint32_t>{0x00F800F8, 0xFF000000}));
    // Into ARGB16 the bytes only change places.
    uint8_t swapped[4] = {0x7C, 0x1F, 0x80, 0x00};
    TWWWPixelMap* same = Out();
    TWWWPixelMap_SetType(same, TOVA_WWWPIXMAP_ARGB16_RE);
    TWWWPixelMap_SetSize(same, 2, 1);
    TWWWPixelMap_SetStaticPixels(same, swapped, nullptr, nullptr);
    ASSERT_TRUE(TWWWPixelMap_Optimize(same, TOVA_WWWPIXMAP_ARGB16));
    EXPECT_EQ(same->fPixelMapType, TOVA_WWWPIXMAP_ARGB16);
    EXPECT_EQ(Pixels(same), (std::vector<uint32_t>{0x7C1F, 0x8000}));
}

TEST_F(PixMapTest, OptimizingTwiceChangesNothing)
{
    TWWWPixelMap* map = Make(TOVA_WWWPIXMAP_RGB32, 2, 2, {0x00FFFFFF});
    ASSERT_TRUE(TWWWPixelMap_Optimize(map, TOVA_WWWPIXMAP_RGB16));
    // A map already marked optimised answers true and keeps its type, even when another type is
    // asked for. A true result therefore does not prove that the map now has the requested type.
    EXPECT_TRUE(TWWWPixelMap_Optimize(map, TOVA_WWWPIXMAP_RGB8));
    EXPECT_EQ(map->fPixelMapType, TOVA_WWWPIXMAP_RGB16);
    EXPECT_EQ(GetPixel(map, 1, 1), 0xFFFFu);
    // In place: the rows the smaller pixels no longer use are given back.
    TWWWPixelMap* big = Make(TOVA_WWWPIXMAP_RGB32, 64, 64, {0x00FFFFFF});
    ASSERT_TRUE(TWWWPixelMap_Optimize(big, TOVA_WWWPIXMAP_RGB16));
    // The pixels need 64 * 64 * 2 = 8192 bytes after the conversion instead of 16384. The fPixels
    // word holds a relocatable handle, so the size is asked of the allocator; the test demands
    // less than before, not an exact figure.
    EXPECT_LT(tova2::tova_std_vhandle_size(tova_vhandle{static_cast<uint32_t>(big->fPixels)}), 64 * 64 * 4);
}

TEST_F(PixMapTest, UnsupportedPairAnswersZeroAndKeepsTheMap)
{
    TWWWPixelMap* map = Make(TOVA_WWWPIXMAP_RGB8, 2, 1, {0x12});
    TovaExpectAsserts asserts;
    EXPECT_FALSE(TWWWPixelMap_Optimize(map, TOVA_WWWPIXMAP_RGB16));
    EXPECT_TRUE(asserts.Saw("tova_false"));
    // Type, flag and pixels are unchanged after the refusal, so the caller still has a usable RGB8
    // map.
    EXPECT_EQ(map->fPixelMapType, TOVA_WWWPIXMAP_RGB8);
    EXPECT_EQ(map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_OPTIMIZED, 0u);
    EXPECT_EQ(GetPixel(map, 1, 0), 0x12u);
}

TEST_F(PixMapTest, HostTypesGoThroughThePeer)
{
    TWWWPixelMap* opaque = Make(TOVA_WWWPIXMAP_RGB32, 3, 2, {0x00112233});
    ASSERT_TRUE(TWWWPixelMap_Optimize(opaque, TOVA_WWWPIXMAP_SPECIAL32));
    // Three 4-byte pixels fill 12 bytes, so the host type needs no padding here.
    EXPECT_EQ(opaque->fRowBytes, 12);
    EXPECT_EQ(GetPixel(opaque, 2, 1), 0x00332211u);
    EXPECT_TRUE(TWWWPixelMap_IsAllOpaque(opaque));
    TWWWPixelMap* map = Make(TOVA_WWWPIXMAP_ARGB32, 2, 1, {0x40112233, 0xFF445566});
    ASSERT_TRUE(TWWWPixelMap_Optimize(map, TOVA_WWWPIXMAP_SPECIAL32MASK));
    EXPECT_EQ(map->fPixelMapType, TOVA_WWWPIXMAP_SPECIAL32MASK);
    // The tests' host swaps red and blue and moves the top byte to the mask.
    EXPECT_EQ(Pixels(map), (std::vector<uint32_t>{0x00332211, 0x00665544}));
    // The partly transparent 0x40 passes into the mask unchanged, without being forced to 0 or
    // 255.
    EXPECT_EQ(GetMask(map, 0, 0), 0x40);
    EXPECT_EQ(GetMask(map, 1, 0), 0xFF);
}

TEST_F(PixMapTest, PaletteMapsConvertIntoTheirPaletteType)
{
    // Three 4-bit indices: 2 bytes of a row padded to 4.
    uint8_t pixels[8] = {0x12, 0x30, 0xAA, 0xAA, 0x21, 0x00, 0xAA, 0xAA};
    // The palette is already in the target's 16-bit format, so conversion is a look-up. The high
    // half of a byte is the left pixel: 0x12 0x30 gives indices 1, 2, 3, and the next line starts
    // 4 bytes on with 2, 1, 0.
    uint16_t palette[16] = {0x0000, 0x1111, 0x2222, 0x3333};
    // One byte per pixel in rows of 3 without padding, so the fourth byte belongs to the first
    // pixel of the second line.
    uint8_t mask[6] = {0, 255, 0, 255, 0, 0};
    TWWWPixelMap* map = Out();
    TWWWPixelMap_SetType(map, TOVA_WWWPIXMAP_INDEX4);
    TWWWPixelMap_SetPaletteType(map, TOVA_WWWPIXMAP_RGB16MASK);
    // Size and mask row length are written straight into the fields here, without SetSize.
    map->fWidth = 3;
    map->fHeight = 2;
    map->fMaskRowBytes = 3;
    TWWWPixelMap_SetStaticPixels(map, pixels, mask, palette);
    ASSERT_TRUE(TWWWPixelMap_Optimize(map, TOVA_WWWPIXMAP_RGB16MASK));
    EXPECT_EQ(map->fRowBytes, 8);
    EXPECT_EQ(Pixels(map), (std::vector<uint32_t>{0x1111, 0x2222, 0x3333, 0x2222, 0x1111, 0x0000}));
    EXPECT_EQ(GetMask(map, 1, 0), 255);
    EXPECT_EQ(GetMask(map, 0, 1), 255);
    EXPECT_EQ(map->fDecodedLines, 2);

    TWWWPixelMap* other = Out();
    TWWWPixelMap_SetType(other, TOVA_WWWPIXMAP_INDEX8);
    TWWWPixelMap_SetPaletteType(other, TOVA_WWWPIXMAP_RGB16);
    TWWWPixelMap_SetSize(other, 3, 2);
    TWWWPixelMap_SetStaticPixels(other, pixels, nullptr, palette);
    TovaExpectAsserts asserts;
    // The target has to equal the palette's type, since palette entries are not converted. Read as
    // 8-bit indices these bytes run past the 16 entries, 0x12 being 18, so the mismatch must be
    // refused before a look-up.
    EXPECT_FALSE(TWWWPixelMap_Optimize(other, TOVA_WWWPIXMAP_RGB8));
    EXPECT_TRUE(asserts.Saw("self->fPaletteType == in_to_type"));
}

TEST_F(PixMapTest, NewPixelsHoldNothingOfEarlierMaps)
{
    TWWWPixelMap* old = Make(TOVA_WWWPIXMAP_RGB16MASK, 8, 8, {0x1234}, {7});
    // The old block is given back before the new map asks for one of the same size, so its memory
    // can be handed out again. Without zeroing, the 0x1234 pixels and mask bytes of 7 could show
    // through.
    TWWWPixelMap_FreePixels(old);
    TWWWPixelMap* map = Out();
    TWWWPixelMap_SetType(map, TOVA_WWWPIXMAP_RGB16MASK);
    TWWWPixelMap_SetSize(map, 8, 8);
    ASSERT_TRUE(TWWWPixelMap_AllocPixels(map));
    EXPECT_EQ(Pixels(map), std::vector<uint32_t>(64, 0));
    EXPECT_EQ(GetMask(map, 7, 7), 0);
}

TEST_F(PixMapTest, CopiesCarryTheMask)
{
    for (int32_t type : {TOVA_WWWPIXMAP_RGB16MASK, TOVA_WWWPIXMAP_RGB8MASK, TOVA_WWWPIXMAP_SPECIAL16MASK}) {
        TWWWPixelMap* src = Make(type, 3, 2, {1, 2, 3}, {0, 255, 7});
        TWWWPixelMap* dst = Make(type, 3, 2, {9}, {1});
        // The target's count is cleared first, so the 2 found later can only come from the copy.
        dst->fDecodedLines = 0;
        TWWWPixelMap_CopyToSameType(src, dst);
        EXPECT_EQ(Pixels(dst), Pixels(src)) << type;
        EXPECT_EQ(GetMask(dst, 1, 0), 255) << type;
        EXPECT_EQ(GetMask(dst, 2, 1), 7) << type;
        EXPECT_EQ(dst->fDecodedLines, 2);
        TWWWPixelMap* part = Make(type, 2, 1, {9}, {1});
        TWWWPixelMap_CopyPartialToSameType(src, 1, 1, part);
        EXPECT_EQ(Pixels(part), (std::vector<uint32_t>{2, 3})) << type;
        EXPECT_EQ(GetMask(part, 0, 0), 255) << type;
        // The same part is used again, so stale values from the first copy would show.
        TWWWPixelMap_CopyPartialToSameType(src, 0, 0, part);
        EXPECT_EQ(Pixels(part), (std::vector<uint32_t>{1, 2})) << type;
    }
    // RGB32 and ARGB32 mix; other types do not.
    TWWWPixelMap* rgb = Make(TOVA_WWWPIXMAP_RGB32, 2, 1, {0x112233});
    TWWWPixelMap* argb = Make(TOVA_WWWPIXMAP_ARGB32, 2, 1, {0});
    TWWWPixelMap_CopyToSameType(rgb, argb);
    EXPECT_EQ(Pixels(argb), Pixels(rgb));
    TWWWPixelMap* narrow = Make(TOVA_WWWPIXMAP_RGB16, 2, 1, {0x99});
    TovaExpectAsserts asserts;
    // A 4-byte source does not fit 2-byte pixels, so the copy is refused and both target pixels
    // stay 0x99.
    TWWWPixelMap_CopyToSameType(rgb, narrow);
    EXPECT_TRUE(asserts.Saw("self->fPixelMapType == out_pixmap->fPixelMapType"));
    EXPECT_EQ(Pixels(narrow), (std::vector<uint32_t>{0x99, 0x99}));
    // A map that holds pixels is not given new ones.
    EXPECT_FALSE(TWWWPixelMap_AllocPixels(narrow));
    EXPECT_TRUE(asserts.Saw("(self->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK) == TOVA_WWWPIXMAP_FLAG_NODATA"));
}

TEST_F(PixMapTest, PaletteTypesThatAreOpaqueMarkTheMap)
{
    for (int32_t type : {TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB16, TOVA_WWWPIXMAP_RGB16_RE, TOVA_WWWPIXMAP_RGB12,
                         TOVA_WWWPIXMAP_RGB8, TOVA_WWWPIXMAP_RGB16MASK, TOVA_WWWPIXMAP_ARGB32}) {
        // A new map per type keeps an opaque mark set in one pass from reaching the next.
        TWWWPixelMap* map = Out();
        TWWWPixelMap_SetType(map, TOVA_WWWPIXMAP_INDEX8);
        TWWWPixelMap_SetPaletteType(map, type);
        EXPECT_EQ(TWWWPixelMap_IsAllOpaque(map) != 0, WWWPixelMap_IsOpaqueType(type)) << type;
    }
}

TEST_F(PixMapTest, StaticPixelsAreNeverFreed)
{
    // These pixels live on the stack, so handing them to the allocator to free would be an error.
    uint32_t pixels[4] = {1, 2, 3, 4};
    TWWWPixelMap* map = Out();
    TWWWPixelMap_SetType(map, TOVA_WWWPIXMAP_RGB32);
    TWWWPixelMap_SetSize(map, 2, 2);
    TWWWPixelMap_SetStaticPixels(map, pixels, nullptr, nullptr);
    // Attached pixels count as fully decoded, so the line count equals the height.
    EXPECT_EQ(map->fDecodedLines, 2);
    EXPECT_EQ(map->fDelay, -1);
    EXPECT_EQ(GetPixel(map, 1, 1), 4u);
    TWWWPixelMap_FreePixels(map);
    // Freeing detaches the buffer and returns the map to NODATA. The options pointer survives.
    EXPECT_EQ(map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK, TOVA_WWWPIXMAP_FLAG_NODATA);
    EXPECT_EQ(map->fOptions, &fOptions);
    EXPECT_EQ(pixels[3], 4u);
}

TEST_F(PixMapTest, CopyAreaOverItselfMatchesACopyThroughASecondBuffer)
{
    // Sixteen different values make each pixel name its source, so a smeared or misplaced copy
    // shows at once.
    const std::vector<uint32_t> values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Case {
        TRect r;
        // The shift from source to target. Moving down or right overlaps pixels still to be read:
        // copied from the top, a shift down by one would repeat the first line all the way down.
        int32_t dx, dy;
    } cases[] = {{{0, 0, 4, 3}, 0, 1}, {{0, 1, 4, 3}, 0, -1}, {{0, 0, 3, 4}, 1, 0}, {{1, 0, 3, 4}, -1, 0},
                 {{0, 0, 4, 4}, 2, 3}, {{-5, -5, 20, 20}, -1, 1}, {{0, 1, 3, 3}, 1, -1}};
    for (const Case& c : cases) {
        TWWWPixelMap* map = Make(TOVA_WWWPIXMAP_RGB16, 4, 4, values);
        // The expected picture is read from the untouched values, so the order of writing cannot
        // affect it.
        std::vector<uint32_t> want = values;
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                const int32_t sx = x - c.dx, sy = y - c.dy;
                // A target pixel changes only if its source lies in both the map and the
                // rectangle. Shifting the whole map by 2, 3 changes just the last two pixels of
                // the bottom line, to 1 and 2. The rectangle from -5, -5 is cut to the map.
                const bool inside = sx >= 0 && sy >= 0 && sx < 4 && sy < 4 && sx >= c.r.fX && sy >= c.r.fY &&
                                    sx < c.r.fX + c.r.fWidth && sy < c.r.fY + c.r.fHeight;
                if (inside)
                    want[static_cast<size_t>(y * 4 + x)] = values[static_cast<size_t>(sy * 4 + sx)];
            }
        TWWWPixelMap_CopyArea(map, &c.r, c.dx, c.dy);
        EXPECT_EQ(Pixels(map), want) << c.dx << "," << c.dy;
    }
}

TEST_F(PixMapTest, ResizingAHalfDecodedSourceFillsOnlyDecodedLines)
{
    TWWWPixelMap* src = Make(TOVA_WWWPIXMAP_RGB32, 4, 4, {0x11, 0x22, 0x33, 0x44});
    src->fDecodedLines = 2;
    src->fUpdateTop = 1;
    src->fUpdateLines = 1;
    TWWWPixelMap* dst = Out();
    TWWWPixelMap_SetType(dst, TOVA_WWWPIXMAP_RGB32);
    // The target brings only its type; the resize sets its size and allocates its pixels. Lines
    // below the decoded part stay zero from the allocation.
    ASSERT_TRUE(TWWWPixelMap_Resize(src, 8, 8, dst));
    EXPECT_EQ(dst->fWidth, 8);
    EXPECT_EQ(dst->fDecodedLines, 4);
    EXPECT_EQ(dst->fUpdateTop, 2);
    EXPECT_EQ(dst->fUpdateLines, 2);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(GetPixel(dst, x, y), y < 4 ? 0x11u * static_cast<uint32_t>(x / 2 + 1) : 0u) << y;
    // Line counts round up: one decoded line of four is two of five.
    src->fDecodedLines = 1;
    TWWWPixelMap* five = Out();
    TWWWPixelMap_SetType(five, TOVA_WWWPIXMAP_RGB32);
    // 1 * 5 / 4 is 1.25, which rounds up to 2.
    ASSERT_TRUE(TWWWPixelMap_Resize(src, 4, 5, five));
    EXPECT_EQ(five->fDecodedLines, 2);
    src->fDecodedLines = 2;
    // A part: lines and columns of the rectangle only.
    TWWWPixelMap* part = Out();
    TWWWPixelMap_SetType(part, TOVA_WWWPIXMAP_RGB32);
    const TRect r{2, 1, 3, 2};
    ASSERT_TRUE(TWWWPixelMap_ResizePartial(src, 8, 8, &r, part));
    EXPECT_EQ(part->fWidth, 3);
    EXPECT_EQ(part->fHeight, 2);
    EXPECT_EQ(Pixels(part), (std::vector<uint32_t>{0x22, 0x22, 0x33, 0x22, 0x22, 0x33}));
}

TEST_F(PixMapTest, ResizeRefusesARectangleOutsideTheTarget)
{
    TWWWPixelMap* src = Make(TOVA_WWWPIXMAP_RGB32, 4, 4, {1});
    TWWWPixelMap* dst = Out();
    TWWWPixelMap_SetType(dst, TOVA_WWWPIXMAP_RGB32);
    // The right edge is 6 + 4 = 10, beyond the target width of 8.
    const TRect r{6, 0, 4, 4};
    TovaExpectAsserts asserts;
    EXPECT_FALSE(TWWWPixelMap_ResizePartial(src, 8, 8, &r, dst));
    EXPECT_TRUE(asserts.Saw("in_dest_r->fX + in_dest_r->fWidth <= in_width"));
    const TRect above{0, -1, 4, 4};
    EXPECT_FALSE(TWWWPixelMap_ResizePartial(src, 8, 8, &above, dst));
    EXPECT_TRUE(asserts.Saw("in_dest_r->fX >= 0 && in_dest_r->fY >= 0"));
    // Neither refusal has allocated pixels, so the target is still empty.
    EXPECT_EQ(dst->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK, TOVA_WWWPIXMAP_FLAG_NODATA);
}

TEST_F(PixMapTest, SmoothShrinkingAveragesTheBigEndianTypes)
{
    // 4 x 4 into 1 x 1 (area average): two transparent pixels in four give 127.
    fOptions.fSmoothResize = 1;
    TWWWPixelMap* src = Make(TOVA_WWWPIXMAP_RGB16MASK_RE, 4, 4, {0x00F8, 0x0000}, {255, 255, 0, 0});
    TWWWPixelMap* dst = Out();
    TWWWPixelMap_SetType(dst, TOVA_WWWPIXMAP_RGB16MASK_RE);
    ASSERT_TRUE(TWWWPixelMap_Resize(src, 1, 1, dst));
    // The mask average is 8 * 255 / 16 = 127.5, cut to 127.
    EXPECT_EQ(GetMask(dst, 0, 0), 127);
    // Red 31 and 0, half each: 15, stored high byte first.
    EXPECT_EQ(GetPixel(dst, 0, 0), 0x0078u);
    TWWWPixelMap* clear = Make(TOVA_WWWPIXMAP_RGB16MASK_RE, 4, 4, {0}, {255});
    TWWWPixelMap* dst2 = Out();
    TWWWPixelMap_SetType(dst2, TOVA_WWWPIXMAP_RGB16MASK_RE);
    ASSERT_TRUE(TWWWPixelMap_Resize(clear, 2, 1, dst2));
    // A fully transparent block must come out as exactly 255, since blits of masked types skip
    // that value; an average falling short would change its meaning.
    EXPECT_EQ(GetMask(dst2, 0, 0), 255);
    EXPECT_EQ(GetMask(dst2, 1, 0), 255);
    // A block with an undecoded line is not drawn.
    src->fDecodedLines = 3;
    TWWWPixelMap* half = Out();
    TWWWPixelMap_SetType(half, TOVA_WWWPIXMAP_RGB16MASK_RE);
    ASSERT_TRUE(TWWWPixelMap_Resize(src, 1, 1, half));
    EXPECT_EQ(GetMask(half, 0, 0), 0);
    src->fDecodedLines = 4;
    // Smoothing off: nearest.
    fOptions.fSmoothResize = 0;
    TWWWPixelMap* dst3 = Out();
    TWWWPixelMap_SetType(dst3, TOVA_WWWPIXMAP_RGB16MASK_RE);
    ASSERT_TRUE(TWWWPixelMap_Resize(src, 1, 1, dst3));
    // Nearest takes one source pixel whole, here a transparent one, where the average gave 127.
    EXPECT_EQ(GetMask(dst3, 0, 0), 255);
}

TEST_F(PixMapTest, BilinearShrinkingWeighsTheFourNeighbours)
{
    fOptions.fSmoothResize = 1;
    // Blue 0..3 across 4 columns, into 3 columns: x = 1 samples 4/3 -> 1 + 1/3.
    TWWWPixelMap* src = Make(TOVA_WWWPIXMAP_RGB16_RE, 4, 4, {0x0000, 0x0100, 0x0200, 0x0300});
    TWWWPixelMap* dst = Out();
    TWWWPixelMap_SetType(dst, TOVA_WWWPIXMAP_RGB16_RE);
    ASSERT_TRUE(TWWWPixelMap_Resize(src, 3, 3, dst));
    // The word 0x0100 is the bytes 00 01, which is blue 1. Column 1 gives 1 + 1/3, cut to 1, and
    // column 2 samples 8/3 and gives 2 + 2/3, cut to 2.
    EXPECT_EQ(GetPixel(dst, 0, 0), 0x0000u);
    EXPECT_EQ(GetPixel(dst, 1, 0), 0x0100u);
    EXPECT_EQ(GetPixel(dst, 2, 1), 0x0200u);
    // The last source line and column: neighbours outside repeat the one before.
    TWWWPixelMap* tall = Make(TOVA_WWWPIXMAP_RGB16_RE, 2, 4, {0, 0, 0, 0, 0, 0, 0x0800, 0});
    TWWWPixelMap* out = Out();
    TWWWPixelMap_SetType(out, TOVA_WWWPIXMAP_RGB16_RE);
    ASSERT_TRUE(TWWWPixelMap_Resize(tall, 1, 3, out));
    // y = 2 samples line 2 (fy = 2 of 3) with line 3 below: 0 + (8 - 0) * 2 / 3.
    EXPECT_EQ(GetPixel(out, 0, 2), 0x0500u);
}

TEST_F(PixMapTest, ClutResizeCopiesUnscaledAndFillsWithIndex8)
{
    TWWWPixelMap* src = Make(TOVA_WWWPIXMAP_CLUTINDEX, 2, 2, {1, 2, 3, 4});
    TWWWPixelMap* dst = Out();
    TWWWPixelMap_SetType(dst, TOVA_WWWPIXMAP_CLUTINDEX);
    // Palette indices cannot be blended or averaged, so the 2 x 2 source lands unscaled in the top
    // left corner. The rest gets 8, the index that blits skip as transparent.
    ASSERT_TRUE(TWWWPixelMap_Resize(src, 3, 3, dst));
    EXPECT_EQ(Pixels(dst), (std::vector<uint32_t>{1, 2, 8, 3, 4, 8, 8, 8, 8}));
}

TEST_F(PixMapTest, BlitsSkipWhatTheTypeCallsTransparent)
{
    struct Case {
        int32_t type;
        std::vector<uint32_t> src;
        std::vector<uint8_t> mask;
        // 0x99 is the target's old value and marks a skipped pixel. RGB32, RGB16 and RGB8 skip
        // nothing: a top byte of 0xFF or a set bit 15 is drawn like other values.
        std::vector<uint32_t> want;
    } cases[] = {
        {TOVA_WWWPIXMAP_ARGB32, {0x00000011, 0xFF000022}, {}, {0x11, 0x99}},
        {TOVA_WWWPIXMAP_RGB16MASK, {0x11, 0x22}, {0, 255}, {0x11, 0x99}},
        {TOVA_WWWPIXMAP_ARGB16, {0x8011, 0x0022}, {}, {0x99, 0x22}},
        {TOVA_WWWPIXMAP_RGAB16, {0x0031, 0x0011}, {}, {0x31, 0x99}},
        {TOVA_WWWPIXMAP_CLUTINDEX, {8, 3}, {}, {0x99, 3}},
        {TOVA_WWWPIXMAP_RGB32, {0xFF000011, 0x22}, {}, {0xFF000011, 0x22}},
        {TOVA_WWWPIXMAP_RGB16, {0x8000, 0x22}, {}, {0x8000, 0x22}},
        {TOVA_WWWPIXMAP_RGB8, {0xFF, 0x22}, {}, {0xFF, 0x22}},
    };
    for (const Case& c : cases) {
        TWWWPixelMap* src = Make(c.type, 2, 1, c.src, c.mask);
        // An opaque mark left by Make is dropped and the type set again, so the blit starts from
        // what SetType decides for the type.
        src->fPixelMapFlag &= ~TOVA_WWWPIXMAP_FLAG_ALLOPAQUE;
        TWWWPixelMap_SetType(src, c.type);
        TWWWPixelMap* dst = Make(c.type, 3, 2, {0x99});
        const TRect r{1, 1, 2, 1};
        TWWWPixelMap_BitBltToSameType(src, 0, 0, dst, &r);
        EXPECT_EQ(GetPixel(dst, 1, 1), c.want[0]) << c.type;
        EXPECT_EQ(GetPixel(dst, 2, 1), c.want[1]) << c.type;
        // The pixel just left of the rectangle must keep its old value.
        EXPECT_EQ(GetPixel(dst, 0, 1), 0x99u) << c.type;
        // Stretched to twice the width: the same skips (CLUTINDEX has no stretch).
        if (c.type == TOVA_WWWPIXMAP_CLUTINDEX)
            continue;
        TWWWPixelMap* wide = Make(c.type, 4, 1, {0x99});
        const TRect all{0, 0, 4, 1};
        // The first rectangle is where the source is stretched to, the second the clip; here both
        // cover the whole target, so each source pixel is drawn twice.
        TWWWPixelMap_StretchBltToSameType(src, wide, &all, &all);
        EXPECT_EQ(Pixels(wide), (std::vector<uint32_t>{c.want[0], c.want[0], c.want[1], c.want[1]})) << c.type;
    }
}

TEST_F(PixMapTest, BlitsOutsideEitherMapTouchNothing)
{
    TWWWPixelMap* src = Make(TOVA_WWWPIXMAP_RGB32, 2, 2, {0x11});
    TWWWPixelMap* dst = Make(TOVA_WWWPIXMAP_RGB32, 2, 2, {0x99});
    TovaExpectAsserts asserts;
    // Starting at 1, 1 with size 2 x 2 ends at 3, past the 2 x 2 target. The next call fails on
    // the source side with line -1, and the stretch has a clip 3 wide on a map 2 wide.
    const TRect past{1, 1, 2, 2};
    TWWWPixelMap_BitBltToSameType(src, 0, 0, dst, &past);
    const TRect inside{0, 0, 2, 2};
    TWWWPixelMap_BitBltToSameType(src, 1, -1, dst, &inside);
    const TRect clip{0, 0, 3, 2};
    const TRect dest{0, 0, 4, 4};
    TWWWPixelMap_StretchBltToSameType(src, dst, &dest, &clip);
    EXPECT_EQ(asserts.Count(), 3u);
    EXPECT_EQ(Pixels(dst), (std::vector<uint32_t>(4, 0x99)));
    // A masked 8-bit source draws into 1-byte maps only.
    TWWWPixelMap* masked = Make(TOVA_WWWPIXMAP_RGB8MASK, 2, 2, {0x11}, {0});
    TWWWPixelMap* wide = Make(TOVA_WWWPIXMAP_RGB16, 2, 2, {0x99});
    // The mask is 0, so these pixels would be drawn if the target had the right width; the refusal
    // rests on the 2-byte pixels alone.
    TWWWPixelMap_BitBltToSameType(masked, 0, 0, wide, &inside);
    EXPECT_TRUE(asserts.Saw("out_pixmap->fPixelMapClass->fBytesPerPixel == 1"));
    EXPECT_EQ(Pixels(wide), (std::vector<uint32_t>(4, 0x99)));
}

TEST_F(PixMapTest, ClearAndFillWriteTheTypesValues)
{
    struct Case {
        int32_t type;
        uint32_t cleared, filled;
    } cases[] = {{TOVA_WWWPIXMAP_ARGB32, 0xFF000000, 0x123456}, {TOVA_WWWPIXMAP_ARGB16, 0x8000, 0x1234},
                 {TOVA_WWWPIXMAP_RGAB16, 0, 0x1234 | 0x20}, {TOVA_WWWPIXMAP_CLUTINDEX, 8, 0},
                 {TOVA_WWWPIXMAP_RGB16MASK, 0, 0x1234}};
    for (const Case& c : cases) {
        TWWWPixelMap* map = Make(c.type, 3, 1, {0x77});
        // The rectangle reaches past the 3 x 1 map and is cut to it, so pixels 1 and 2 change and
        // pixel 0 keeps 0x77.
        const TRect r{1, 0, 5, 5};
        TWWWPixelMap_ClearRect(map, &r);
        EXPECT_EQ(Pixels(map), (std::vector<uint32_t>{0x77, c.cleared, c.cleared})) << c.type;
        if (map->fMask) {
            // Clearing makes the pixel transparent through the mask, since a colour of 0 alone
            // would be opaque black. Filling sets the mask back to 0.
            EXPECT_EQ(GetMask(map, 2, 0), 255);
        }
        if (c.type != TOVA_WWWPIXMAP_CLUTINDEX) {
            // The colour is given in the map's own pixel format. RGAB16 additionally gets bit 5,
            // without which the filled pixel would count as transparent.
            TWWWPixelMap_FillRect(map, &r, c.type == TOVA_WWWPIXMAP_ARGB32 ? 0x123456 : 0x1234);
            EXPECT_EQ(GetPixel(map, 2, 0), c.filled) << c.type;
            if (map->fMask) {
                EXPECT_EQ(GetMask(map, 2, 0), 0);
            }
        }
    }
}

TEST_F(PixMapTest, InitializePartialShiftsTheLineCounts)
{
    TWWWPixelMap* src = Make(TOVA_WWWPIXMAP_RGB32, 4, 6, {0x10, 0x20, 0x30, 0x40});
    src->fDecodedLines = 4;
    src->fUpdateTop = 2;
    src->fUpdateLines = 3;
    TWWWPixelMap* dst = Out();
    const TRect r{1, 1, 2, 2};
    ASSERT_TRUE(TWWWPixelMap_InitializePartialPixelMap(dst, TOVA_WWWPIXMAP_RGB16, 4, 6, &r, src));
    EXPECT_EQ(dst->fPixelMapType, TOVA_WWWPIXMAP_RGB16);
    EXPECT_EQ(dst->fWidth, 2);
    EXPECT_EQ(dst->fDecodedLines, 2);
    EXPECT_EQ(dst->fUpdateTop, 1);
    EXPECT_EQ(dst->fUpdateLines, 1);
    EXPECT_NE(dst->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED, 0u);
    // The first pixel comes from source column 1 and is converted on the way: blue 0x20 becomes 4.
    EXPECT_EQ(GetPixel(dst, 0, 0), 0x20u >> 3);
    TWWWPixelMap* whole = Out();
    ASSERT_TRUE(TWWWPixelMap_InitializePixelMap(whole, TOVA_WWWPIXMAP_RGB32, 4, 6, src));
    EXPECT_EQ(whole->fDecodedLines, 4);
    EXPECT_EQ(Pixels(whole), Pixels(src));
    // Scaled in one direction only: still a resize.
    TWWWPixelMap* flat = Out();
    ASSERT_TRUE(TWWWPixelMap_InitializePartialPixelMap(flat, TOVA_WWWPIXMAP_RGB32, 4, 3, &r, src));
    EXPECT_EQ(flat->fWidth, 2);
    EXPECT_EQ(Pixels(flat), (std::vector<uint32_t>{0x20, 0x30, 0, 0}));
    TWWWPixelMap* half = Out();
    ASSERT_TRUE(TWWWPixelMap_InitializePixelMap(half, TOVA_WWWPIXMAP_RGB32, 2, 3, src));
    EXPECT_EQ(half->fDecodedLines, 2);
    // Columns 0 and 2 are picked as they are, not averaged with their neighbours. Four of six
    // decoded lines give two of three, and the last line stays zero.
    EXPECT_EQ(Pixels(half), (std::vector<uint32_t>{0x10, 0x30, 0x10, 0x30, 0, 0}));
}

}  // namespace
