// The per-type drawing routines: clear, fill, scale, copy, stretch, move.
#include "pixmap_test_support.h"

namespace {

// ---- Clear and fill ----------------------------------------------------------------------
struct ClearFillRow {
    const char* name;
    int32_t type;
    // False means the type has no such routine: the call must report one assertion and change
    // nothing.
    bool hasClear;
    // The type's own transparent value: bit 15 in ARGB16, a clear bit 5 in RGAB16, index 8 in
    // CLUTINDEX.
    uint32_t cleared;
    bool hasFill;
    // May be wider than a pixel, to show how the routine cuts it down.
    uint32_t fillValue;
    // What a pixel holds after the fill. 16-bit types keep 0x5678 of 0x12345678 and 8-bit types
    // 0x34 of 0x1234; RGAB16 also sets bit 5, its opaque bit, so 0x1200 becomes 0x1220.
    uint32_t filled;
};

// The types at the end of the table lack one or both routines, which keeps the refusal tested
// along with the drawing.
const ClearFillRow kClearFill[] = {
    {"RGB32", TOVA_WWWPIXMAP_RGB32, true, 0xFF000000, true, 0x12345678, 0x12345678},
    {"ARGB32", TOVA_WWWPIXMAP_ARGB32, true, 0xFF000000, true, 0x12345678, 0x12345678},
    {"SPECIAL32", TOVA_WWWPIXMAP_SPECIAL32, true, 0, true, 0x12345678, 0x12345678},
    {"SPECIAL32MASK", TOVA_WWWPIXMAP_SPECIAL32MASK, true, 0, true, 0x12345678, 0x12345678},
    {"RGB16", TOVA_WWWPIXMAP_RGB16, true, 0, true, 0x12345678, 0x5678},
    {"RGB16MASK", TOVA_WWWPIXMAP_RGB16MASK, true, 0, true, 0x12345678, 0x5678},
    {"RGB12", TOVA_WWWPIXMAP_RGB12, true, 0, true, 0x0ABC, 0x0ABC},
    {"RGB12MASK", TOVA_WWWPIXMAP_RGB12MASK, true, 0, true, 0x0ABC, 0x0ABC},
    {"SPECIAL16", TOVA_WWWPIXMAP_SPECIAL16, true, 0, true, 0x12345678, 0x5678},
    {"SPECIAL16MASK", TOVA_WWWPIXMAP_SPECIAL16MASK, true, 0, true, 0x12345678, 0x5678},
    {"ARGB16", TOVA_WWWPIXMAP_ARGB16, true, 0x8000, true, 0x12345678, 0x5678},
    {"RGAB16", TOVA_WWWPIXMAP_RGAB16, true, 0, true, 0x1200, 0x1220},
    {"SPECIAL8", TOVA_WWWPIXMAP_SPECIAL8, true, 0, true, 0x1234, 0x34},
    {"SPECIAL8MASK", TOVA_WWWPIXMAP_SPECIAL8MASK, true, 0, true, 0x1234, 0x34},
    {"CLUTINDEX", TOVA_WWWPIXMAP_CLUTINDEX, true, 8, false, 0, 0},
    {"RGB32MASK", TOVA_WWWPIXMAP_RGB32MASK, false, 0, false, 0, 0},
    {"RGB16_RE", TOVA_WWWPIXMAP_RGB16_RE, false, 0, false, 0, 0},
    {"RGB16MASK_RE", TOVA_WWWPIXMAP_RGB16MASK_RE, false, 0, false, 0, 0},
    {"RGB8", TOVA_WWWPIXMAP_RGB8, false, 0, false, 0, 0},
    {"RGB8MASK", TOVA_WWWPIXMAP_RGB8MASK, false, 0, false, 0, 0},
    {"CLUT8", TOVA_WWWPIXMAP_CLUT8, false, 0, false, 0, 0},
};

class PixmapClearFill : public PixelMapTest, public ::testing::WithParamInterface<ClearFillRow> {
protected:
    // Runs one routine on the inner 2 × 2 of a 4 × 3 map whose pixels are 1
    // and mask bytes 7, and checks that only the rectangle changed.
    void Check(bool present, uint32_t inside, uint8_t insideMask, void (*draw)(TWWWPixelMap*, const TRect*))
    {
        const int32_t type = GetParam().type;
        OwnedMap map;
        Make(map, type, 4, 3, std::vector<uint32_t>(12, 1), std::vector<uint8_t>(12, 7));
        // Left, top, width and height: columns 1 and 2, rows 1 and 2. The map ends at row 2, so
        // the test below needs no lower bound.
        const TRect rect{1, 1, 2, 2};
        TovaExpectAsserts asserts;
        draw(map, &rect);
        // Exactly one report for a missing routine, and none for one that exists.
        EXPECT_EQ(asserts.Count(), present ? 0u : 1u);
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                // Without the routine no pixel counts as inside, so the whole map must keep its 1s
                // and 7s.
                const bool in = present && x >= 1 && x <= 2 && y >= 1;
                EXPECT_EQ(GetPixel(map, x, y), in ? inside : 1u) << x << "," << y;
                // Only masked types have mask bytes to compare.
                if (map->fMask) {
                    EXPECT_EQ(Mask(map)[static_cast<size_t>(y * 4 + x)], in ? insideMask : 7) << x << "," << y;
                }
            }
        }
    }
};

TEST_P(PixmapClearFill, ClearWritesTheTransparentValue)
{
    // Clearing must also set the mask to 255, transparent, in the rectangle. The lambda captures
    // nothing, so it converts to the plain function pointer Check takes.
    Check(GetParam().hasClear, GetParam().cleared, 255, [](TWWWPixelMap* m, const TRect* r) { TWWWPixelMap_ClearRect(m, r); });
}

TEST_P(PixmapClearFill, FillWritesTheValueOpaque)
{
    // Static because a lambda with captures would not convert to a function pointer. It is
    // assigned on the next line rather than initialised here, since an initialiser would run only
    // for the first row.
    static uint32_t value;
    value = GetParam().fillValue;
    // A fill leaves mask byte 0, opaque, where Check had put 7.
    Check(GetParam().hasFill, GetParam().filled, 0,
          [](TWWWPixelMap* m, const TRect* r) { TWWWPixelMap_FillRect(m, r, value); });
}

INSTANTIATE_TEST_SUITE_P(Types, PixmapClearFill, ::testing::ValuesIn(kClearFill),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- Copy and stretch: the transparency tests -----------------------------------------------
struct BlitRow {
    const char* name;
    int32_t source;
    int32_t out;
    std::vector<uint32_t> pixels;  // two source pixels
    std::vector<uint8_t> mask;     // their mask bytes (masked sources)
    // Set, it promises that no pixel is transparent, so the rows can be copied without looking at
    // the pixels.
    bool allOpaque;                // the source map's all-opaque flag
    std::vector<uint32_t> expect;  // the out row after the copy (background 0x55)
    // A part of the assertion's text is enough; with nullptr any assertion fails the test.
    const char* report;            // an assertion expected, or nullptr
};

// Transparency is exact, not a threshold: a top byte or mask byte of 255 is skipped while 254 is
// drawn in full. ARGB16 skips pixels with bit 15 set, whereas RGAB16 draws those with bit 5 set.
// With the all-opaque flag the same pixels are copied as they are, so 0x8001 arrives in ARGB16.
// SPECIAL16 and SPECIAL8 have no transparent value to test, and without the flag they report and
// draw nothing.
const BlitRow kBlits[] = {
    {"ARGB32_skips_FF_draws_FE", TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_RGB32, {0xFF123456, 0xFE123456}, {}, false,
     {0x55, 0xFE123456}, nullptr},
    {"RGB32_draws_all_into_ARGB32", TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_ARGB32, {0xFF123456, 0xFE123456}, {}, true,
     {0xFF123456, 0xFE123456}, nullptr},
    {"RGB8MASK_mask_254_drawn_255_skipped", TOVA_WWWPIXMAP_RGB8MASK, TOVA_WWWPIXMAP_RGB8, {0x11, 0x22}, {254, 255},
     false, {0x11, 0x55}, nullptr},
    {"SPECIAL8MASK_into_SPECIAL8", TOVA_WWWPIXMAP_SPECIAL8MASK, TOVA_WWWPIXMAP_SPECIAL8, {0x11, 0x22}, {255, 0}, false,
     {0x55, 0x22}, nullptr},
    {"RGB16MASK_into_RGB16", TOVA_WWWPIXMAP_RGB16MASK, TOVA_WWWPIXMAP_RGB16, {0x1111, 0x2222}, {0, 255}, false,
     {0x1111, 0x55}, nullptr},
    {"RGB16MASK_RE_into_RGB16_RE", TOVA_WWWPIXMAP_RGB16MASK_RE, TOVA_WWWPIXMAP_RGB16_RE, {0x1112, 0x2223}, {255, 1},
     false, {0x55, 0x2223}, nullptr},
    {"RGB12MASK_into_RGB12", TOVA_WWWPIXMAP_RGB12MASK, TOVA_WWWPIXMAP_RGB12, {0x0111, 0x0222}, {0, 255}, false,
     {0x0111, 0x55}, nullptr},
    {"SPECIAL16MASK_into_SPECIAL16", TOVA_WWWPIXMAP_SPECIAL16MASK, TOVA_WWWPIXMAP_SPECIAL16, {0x1111, 0x2222},
     {255, 254}, false, {0x55, 0x2222}, nullptr},
    {"RGB32MASK_into_any_4_byte_type", TOVA_WWWPIXMAP_RGB32MASK, TOVA_WWWPIXMAP_SPECIAL32, {0xFF000001, 2}, {0, 255},
     false, {0xFF000001, 0x55}, nullptr},
    {"SPECIAL32MASK_into_RGB32", TOVA_WWWPIXMAP_SPECIAL32MASK, TOVA_WWWPIXMAP_RGB32, {1, 2}, {255, 0}, false,
     {0x55, 2}, nullptr},
    {"ARGB16_skips_bit_15", TOVA_WWWPIXMAP_ARGB16, TOVA_WWWPIXMAP_ARGB16, {0x8001, 0x7FFF}, {}, false, {0x55, 0x7FFF},
     nullptr},
    {"ARGB16_all_opaque_copies_rows", TOVA_WWWPIXMAP_ARGB16, TOVA_WWWPIXMAP_ARGB16, {0x8001, 0x7FFF}, {}, true,
     {0x8001, 0x7FFF}, nullptr},
    {"RGAB16_draws_bit_5", TOVA_WWWPIXMAP_RGAB16, TOVA_WWWPIXMAP_RGAB16, {0x0020, 0xFFDF}, {}, false, {0x0020, 0x55},
     nullptr},
    {"RGAB16_all_opaque_copies_rows", TOVA_WWWPIXMAP_RGAB16, TOVA_WWWPIXMAP_RGAB16, {0x0020, 0xFFDF}, {}, true,
     {0x0020, 0xFFDF}, nullptr},
    {"RGB16_RE_copies_rows", TOVA_WWWPIXMAP_RGB16_RE, TOVA_WWWPIXMAP_RGB16_RE, {0x1234, 0x5678}, {}, true,
     {0x1234, 0x5678}, nullptr},
    {"SPECIAL32_all_opaque", TOVA_WWWPIXMAP_SPECIAL32, TOVA_WWWPIXMAP_SPECIAL32, {1, 2}, {}, true, {1, 2}, nullptr},
    {"SPECIAL16_not_all_opaque_draws_nothing", TOVA_WWWPIXMAP_SPECIAL16, TOVA_WWWPIXMAP_SPECIAL16, {1, 2}, {}, false,
     {0x55, 0x55}, "tova_false"},
    {"SPECIAL8_not_all_opaque_draws_nothing", TOVA_WWWPIXMAP_SPECIAL8, TOVA_WWWPIXMAP_SPECIAL8, {1, 2}, {}, false,
     {0x55, 0x55}, "tova_false"},
    {"wrong_out_type_draws_nothing", TOVA_WWWPIXMAP_RGB8MASK, TOVA_WWWPIXMAP_RGB16, {1, 2}, {0, 0}, false,
     {0x55, 0x55}, "TOVA_WWWPIXMAP_RGB8MASK && out_pixmap->fPixelMapType == TOVA_WWWPIXMAP_RGB8"},
    {"wider_out_type_draws_nothing", TOVA_WWWPIXMAP_RGB16, TOVA_WWWPIXMAP_RGB32, {1, 2}, {}, true, {0x55, 0x55},
     "self->fPixelMapType == out_pixmap->fPixelMapType"},
};

// Both ways of drawing must give the same out row, so one table serves both.
enum class Blit { Copy, Stretch };

class PixmapBlit : public PixelMapTest, public ::testing::WithParamInterface<std::tuple<BlitRow, Blit>> {};

TEST_P(PixmapBlit, DrawsOnlyWhatTheTypeCallsOpaque)
{
    const auto& [row, how] = GetParam();
    OwnedMap source, out;
    Make(source, row.source, 2, 1, row.pixels, row.mask);
    // The flag is set or cleared here in both cases, so the result does not depend on what Make
    // chose for the type.
    if (row.allOpaque)
        source->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_ALLOPAQUE;
    else
        source->fPixelMapFlag &= ~uint32_t{TOVA_WWWPIXMAP_FLAG_ALLOPAQUE};
    // Larger than the drawn area on each side but the bottom, so drawing outside the destination
    // overwrites a 0x55 and shows.
    Make(out, row.out, 4, 2, std::vector<uint32_t>(8, 0x55));

    TovaExpectAsserts asserts;
    if (how == Blit::Copy) {
        const TRect dest{1, 1, 2, 1};
        TWWWPixelMap_BitBltToSameType(source, 0, 0, out, &dest);
    } else {
        const TRect dest{1, 1, 2, 1};
        // Source and destination are both 2 × 1, so the stretch is one to one; the clip equals the
        // destination and cuts nothing.
        TWWWPixelMap_StretchBltToSameType(source, out, &dest, &dest);
    }
    // The drawn pixels are at 1 × 4 + 1 = 5 and the one after it.
    EXPECT_EQ(Pixels(out), (std::vector<uint32_t>{0x55, 0x55, 0x55, 0x55, 0x55, row.expect[0], row.expect[1], 0x55}));
    if (row.report) {
        EXPECT_TRUE(asserts.Saw(row.report));
    } else {
        EXPECT_EQ(asserts.Count(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, PixmapBlit,
                         ::testing::Combine(::testing::ValuesIn(kBlits), ::testing::Values(Blit::Copy, Blit::Stretch)),
                         [](const auto& test) {
                             // Each table row runs twice, so the suffix is needed to keep the
                             // names unique.
                             return std::string(std::get<0>(test.param).name) +
                                    (std::get<1>(test.param) == Blit::Copy ? "_copy" : "_stretch");
                         });

using PixmapDraw = PixelMapTest;

TEST_F(PixmapDraw, IndexCopySkipsIndex8AndHasNoStretch)
{
    OwnedMap source, out;
    Make(source, TOVA_WWWPIXMAP_CLUTINDEX, 2, 1, {8, 7});
    Make(out, TOVA_WWWPIXMAP_CLUTINDEX, 2, 1, {1, 1});
    const TRect dest{0, 0, 2, 1};
    // Index 8 is the transparent one: the first out pixel keeps its 1 and the second takes 7.
    TWWWPixelMap_BitBltToSameType(source, 0, 0, out, &dest);
    EXPECT_EQ(Pixels(out), (std::vector<uint32_t>{1, 7}));

    TovaExpectAsserts asserts;
    // Reported as an assertion, since the index type has no stretch routine.
    TWWWPixelMap_StretchBltToSameType(source, out, &dest, &dest);
    EXPECT_TRUE(asserts.Saw("tova_false"));
}

TEST_F(PixmapDraw, CopyReadsFromTheSourcePosition)
{
    OwnedMap source, out;
    // The only transparent mask byte is at index 5, the pixel with value 6.
    Make(source, TOVA_WWWPIXMAP_RGB16MASK, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 0, 0, 0, 0, 255, 0, 0, 0});
    Make(out, TOVA_WWWPIXMAP_RGB16, 3, 2, std::vector<uint32_t>(6, 0));
    const TRect dest{0, 0, 2, 2};
    // The source position is column 1, row 1, so the copy reads 5, 6, 8 and 9. The mask has to be
    // read from the same offset; starting it at the corner would skip no pixel and draw the 6.
    TWWWPixelMap_BitBltToSameType(source, 1, 1, out, &dest);
    // The 6 is skipped and leaves a 0; the third column lies outside the destination.
    EXPECT_EQ(Pixels(out), (std::vector<uint32_t>{5, 0, 0, 8, 9, 0}));
}

// A stretch reads source row i × S.fHeight / D.fHeight for the clipped rows only.
TEST_F(PixmapDraw, StretchOfTheLowerHalfReadsEverySecondRowFromTen)
{
    std::vector<uint32_t> rows(20);
    for (uint32_t i = 0; i < 20; ++i)
        rows[i] = i;
    OwnedMap source, out;
    Make(source, TOVA_WWWPIXMAP_RGB32, 1, 20, rows);
    Make(out, TOVA_WWWPIXMAP_RGB32, 1, 10, std::vector<uint32_t>(10, 0x99));
    const TRect dest{0, 0, 1, 10};
    // Rows 5 to 9 of the destination.
    const TRect clip{0, 5, 1, 5};
    TWWWPixelMap_StretchBltToSameType(source, out, &dest, &clip);
    // The source row is counted from the top of the destination, not of the clip: row 5 reads 5 ×
    // 20 / 10 = 10, row 6 reads 12.
    EXPECT_EQ(Pixels(out), (std::vector<uint32_t>{0x99, 0x99, 0x99, 0x99, 0x99, 10, 12, 14, 16, 18}));

    // Source rows at or past the valid rows end the stretch.
    source->fValidRows = 14;
    // A fresh map, because the first one already holds the rows that must now stay unwritten.
    OwnedMap again;
    Make(again, TOVA_WWWPIXMAP_RGB32, 1, 10, std::vector<uint32_t>(10, 0x99));
    TWWWPixelMap_StretchBltToSameType(source, again, &dest, &clip);
    // Row 7 would read source row 14, which is not valid, so rows 7 to 9 keep the background.
    EXPECT_EQ(Pixels(again), (std::vector<uint32_t>{0x99, 0x99, 0x99, 0x99, 0x99, 10, 12, 0x99, 0x99, 0x99}));
}

// ---- Scaling into a new map ------------------------------------------------------------------
struct ScaleRow {
    const char* name;
    int32_t type;
};
// Covers pixels of 1, 2 and 4 bytes, with and without a mask.
const ScaleRow kScaleTypes[] = {
    {"RGB32", TOVA_WWWPIXMAP_RGB32},         {"RGB32MASK", TOVA_WWWPIXMAP_RGB32MASK},
    {"ARGB16", TOVA_WWWPIXMAP_ARGB16},       {"RGB16MASK", TOVA_WWWPIXMAP_RGB16MASK},
    {"RGB16_RE", TOVA_WWWPIXMAP_RGB16_RE},   {"RGB16MASK_RE", TOVA_WWWPIXMAP_RGB16MASK_RE},
    {"RGB12MASK", TOVA_WWWPIXMAP_RGB12MASK}, {"RGB8", TOVA_WWWPIXMAP_RGB8},
    {"RGB8MASK", TOVA_WWWPIXMAP_RGB8MASK},   {"SPECIAL16", TOVA_WWWPIXMAP_SPECIAL16},
};

class PixmapScale : public PixelMapTest, public ::testing::WithParamInterface<ScaleRow> {};

// 4 × 4 to a virtual 8 × 8: column 7 takes column 3 (7 × 4 / 8), and with two
// valid rows only destination rows 0 to 3 are written.
TEST_P(PixmapScale, NearestNeighbourStopsAtTheValidRows)
{
    const int32_t type = GetParam().type;
    std::vector<uint32_t> pixels(16);
    std::vector<uint8_t> mask(16);
    for (int i = 0; i < 16; ++i) {
        // The valid rows hold 0x10 to 0x17, small enough for an 8-bit pixel; 0xEE marks the rows
        // that must not be read.
        pixels[static_cast<size_t>(i)] = static_cast<uint32_t>(i < 8 ? 0x10 + i : 0xEE);  // rows 2, 3 are not decoded
        mask[static_cast<size_t>(i)] = static_cast<uint8_t>(0x40 + i);
    }
    OwnedMap source, out;
    Make(source, type, 4, 4, pixels, mask);
    source->fValidRows = 2;
    TWWWPixelMap_Initialize(out, &fModule);
    TWWWPixelMap_SetType(out, type);
    ASSERT_TRUE(TWWWPixelMap_Resize(source, 8, 8, out));

    EXPECT_EQ(out->fWidth, 8);
    // Two valid source rows out of 4 make 2 × 8 / 4 = 4 valid rows out of 8.
    EXPECT_EQ(out->fValidRows, 4);
    const std::vector<uint8_t> outMask = Mask(out);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            const uint32_t v = GetPixel(out, x, y);
            if (y < 4) {
                // Column 7 of row 3 expects 0x10 + 1 × 4 + 3 = 0x17, the last pixel decoded.
                EXPECT_EQ(v, 0x10u + (y / 2) * 4 + x / 2) << x << "," << y;
                // The mask must follow the same row and column choice as the pixels, or
                // transparency would slip against the picture.
                if (WWWPixelMap_IsMaskedType(type)) {
                    EXPECT_EQ(outMask[static_cast<size_t>(y * 8 + x)], 0x40 + (y / 2) * 4 + x / 2);
                }
            } else {
                // Rows not written hold no defined value, so the test can only ask that the marker
                // did not reach them.
                EXPECT_NE(v, 0xEEu) << "row " << y << " was written from a row not yet decoded";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, PixmapScale, ::testing::ValuesIn(kScaleTypes),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PixmapDraw, ShrinkingTenColumnsToThreeTakesZeroThreeSix)
{
    OwnedMap source, out;
    Make(source, TOVA_WWWPIXMAP_RGB8, 10, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    TWWWPixelMap_Initialize(out, &fModule);
    TWWWPixelMap_SetType(out, TOVA_WWWPIXMAP_RGB8);
    ASSERT_TRUE(TWWWPixelMap_Resize(source, 3, 1, out));
    // Column x takes x × 10 / 3 rounded down: 0, 3 and 6. Rounding to the nearest would give 7 for
    // the last.
    EXPECT_EQ(Pixels(out), (std::vector<uint32_t>{0, 3, 6}));
}

// The index map crops: out is the whole virtual size, index 8 where the
// source does not reach, the part of the source inside D at the corner.
TEST_F(PixmapDraw, IndexMapCropsIntoTheVirtualSize)
{
    std::vector<uint32_t> pixels(16);
    for (uint32_t i = 0; i < 16; ++i)
        pixels[i] = 0x20 + i;
    OwnedMap source, out, right;
    Make(source, TOVA_WWWPIXMAP_CLUTINDEX, 4, 4, pixels);
    source->fValidRows = 1;  // not read by the crop
    TWWWPixelMap_Initialize(out, &fModule);
    TWWWPixelMap_SetType(out, TOVA_WWWPIXMAP_CLUTINDEX);
    // Starts at column 2, row 1 of the virtual size and reaches past the 4 × 4 source on the right
    // and below.
    const TRect dest{2, 1, 4, 4};
    ASSERT_TRUE(TWWWPixelMap_ResizePartial(source, 6, 6, &dest, out));
    EXPECT_EQ(out->fWidth, 6);
    EXPECT_EQ(out->fHeight, 6);
    // The part inside is two columns by three rows and goes to the top left corner of out,
    // unscaled: out (0, 0) is source (2, 1), 0x20 + 4 + 2 = 0x26. The remaining pixels stay at
    // index 8.
    std::vector<uint32_t> expect(36, 8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            expect[static_cast<size_t>(y * 6 + x)] = 0x20 + (y + 1) * 4 + (x + 2);
    EXPECT_EQ(Pixels(out), expect);

    TWWWPixelMap_Initialize(right, &fModule);
    TWWWPixelMap_SetType(right, TOVA_WWWPIXMAP_CLUTINDEX);
    // Begins at column 4, just past the source, so nothing overlaps; the call still succeeds and
    // gives a map filled with index 8.
    const TRect past{4, 0, 2, 2};
    ASSERT_TRUE(TWWWPixelMap_ResizePartial(source, 6, 6, &past, right));
    EXPECT_EQ(Pixels(right), std::vector<uint32_t>(36, 8));
}

// ---- Moving an area --------------------------------------------------------------------------
struct MoveRow {
    const char* name;
    int32_t type;
    TRect rect;
    // Positive values move right and down. Pixels that would land outside the map are dropped.
    int32_t dx, dy;
    std::vector<uint32_t> expect;  // the 3 × 3 map after the move
};

const std::vector<uint32_t> kGrid = {1, 2, 3, 4, 5, 6, 7, 8, 9};

// The first row needs the copy to run from the bottom: from the top, row 0 would overwrite row 1
// before row 1 was read, and 1, 2, 3 would fill the map. Moving by a column raises the same
// question inside a row. In the diagonal case only pixel (0, 0) still lands inside, at (2, 2). A
// shift as large as the map or larger leaves no pixel to move.
const MoveRow kMoves[] = {
    {"one_row_down_copies_bottom_up", TOVA_WWWPIXMAP_RGB16, {0, 0, 3, 3}, 0, 1, {1, 2, 3, 1, 2, 3, 4, 5, 6}},
    {"one_row_up", TOVA_WWWPIXMAP_RGB32, {0, 0, 3, 3}, 0, -1, {4, 5, 6, 7, 8, 9, 7, 8, 9}},
    {"one_column_right", TOVA_WWWPIXMAP_RGB8, {0, 0, 3, 3}, 1, 0, {1, 1, 2, 4, 4, 5, 7, 7, 8}},
    {"one_column_left_of_a_part", TOVA_WWWPIXMAP_ARGB16, {1, 1, 2, 1}, -1, 0, {1, 2, 3, 5, 6, 6, 7, 8, 9}},
    {"diagonal_clipped_by_the_map", TOVA_WWWPIXMAP_RGAB16, {0, 0, 3, 3}, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 1}},
    {"shift_wider_than_the_map_moves_nothing", TOVA_WWWPIXMAP_RGB12, {0, 0, 3, 3}, 4, 0, kGrid},
    {"shift_of_the_whole_height_moves_nothing", TOVA_WWWPIXMAP_SPECIAL8, {0, 0, 3, 3}, 0, -3, kGrid},
};

class PixmapMove : public PixelMapTest, public ::testing::WithParamInterface<MoveRow> {};

TEST_P(PixmapMove, MovesRowsWithoutReadingWhatItWrote)
{
    const MoveRow& row = GetParam();
    OwnedMap map;
    Make(map, row.type, 3, 3, kGrid);
    TWWWPixelMap_CopyArea(map, &row.rect, row.dx, row.dy);
    // The whole map is compared, because the area moved from keeps its old pixels where nothing
    // was written over them.
    EXPECT_EQ(Pixels(map), row.expect);
}

INSTANTIATE_TEST_SUITE_P(Shifts, PixmapMove, ::testing::ValuesIn(kMoves),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PixmapDraw, MovingAMaskedMapMovesPixelsOnlyAndTypesWithoutMoveReport)
{
    OwnedMap masked, none;
    Make(masked, TOVA_WWWPIXMAP_RGB32MASK, 2, 1, {1, 2}, {0, 255});
    const TRect all{0, 0, 2, 1};
    TWWWPixelMap_CopyArea(masked, &all, 1, 0);
    EXPECT_EQ(Pixels(masked), (std::vector<uint32_t>{1, 1}));
    // The mask stays behind: the pixel that received the 1 is still transparent. A caller that
    // moves a masked map cannot expect its transparency to follow.
    EXPECT_EQ(Mask(masked), (std::vector<uint8_t>{0, 255}));

    Make(none, TOVA_WWWPIXMAP_RGB16MASK, 2, 1, {1, 2});
    // Created only now, so it collects the report of the second move alone.
    TovaExpectAsserts asserts;
    TWWWPixelMap_CopyArea(none, &all, 1, 0);
    EXPECT_TRUE(asserts.Saw("tova_false"));
    // A type without a move routine reports and leaves its pixels alone.
    EXPECT_EQ(Pixels(none), (std::vector<uint32_t>{1, 2}));
}

}  // namespace
