// Filtered shrinking of the byte-reversed 16-bit types.
#include "pixmap_test_support.h"

#include "tova/libcodec/tova_wwwpixmap_impl.h"

using wwwpixmap::ShrinkFilter;

namespace {

constexpr uint32_t Rgb(int red, int green, int blue) { return static_cast<uint32_t>(red << 11 | green << 5 | blue); }

struct ChoiceRow {
    const char* name;
    int32_t smooth, width, height, toWidth, toHeight;
    ShrinkFilter expect;
};

const ChoiceRow kChoices[] = {
    {"off_scales_by_nearest", 0, 100, 100, 40, 40, ShrinkFilter::Nearest},
    {"below_half_both_ways_averages", 1, 100, 100, 40, 40, ShrinkFilter::Box},
    {"smaller_both_ways_interpolates", 1, 100, 100, 60, 60, ShrinkFilter::Bilinear},
    {"taller_scales_by_nearest", 1, 100, 100, 60, 120, ShrinkFilter::Nearest},
    {"same_width_scales_by_nearest", 1, 100, 100, 100, 50, ShrinkFilter::Nearest},
    {"exactly_half_interpolates", 1, 100, 100, 50, 50, ShrinkFilter::Bilinear},
    {"half_one_way_only_interpolates", 1, 100, 100, 40, 60, ShrinkFilter::Bilinear},
};

class PixmapShrinkChoice : public ::testing::TestWithParam<ChoiceRow> {};

TEST_P(PixmapShrinkChoice, FollowsTheSwitchAndTheScale)
{
    const ChoiceRow& row = GetParam();
    EXPECT_EQ(wwwpixmap::ChooseShrinkFilter(row.smooth, row.width, row.height, row.toWidth, row.toHeight), row.expect);
}

INSTANTIATE_TEST_SUITE_P(Scales, PixmapShrinkChoice, ::testing::ValuesIn(kChoices),
                         [](const auto& test) { return std::string(test.param.name); });

class PixmapShrink : public PixelMapTest {
protected:
    // A 100 × 100 source whose red alternates 31, 30 along each row and whose
    // mask alternates 255 on even rows, 0 on odd ones.
    void MakeStripes(TWWWPixelMap* map, int32_t type)
    {
        std::vector<uint32_t> pixels(100 * 100);
        std::vector<uint8_t> mask(100 * 100);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                pixels[static_cast<size_t>(y * 100 + x)] = Rgb(31 - x % 2, 0, 0);
                mask[static_cast<size_t>(y * 100 + x)] = y % 2 ? 0 : 255;
            }
        }
        Make(map, type, 100, 100, pixels, mask);
    }
    void Shrink(TWWWPixelMap* source, int32_t width, int32_t height, TWWWPixelMap* out)
    {
        TWWWPixelMap_Initialize(out, &fModule);
        TWWWPixelMap_SetType(out, source->fPixelMapType);
        ASSERT_TRUE(TWWWPixelMap_Resize(source, width, height, out));
    }
};

TEST_F(PixmapShrink, TheRecordsScaleByNearestWhileSmoothingIsOff)
{
    OwnedMap source, out;
    MakeStripes(source, TOVA_WWWPIXMAP_RGB16MASK_RE);
    Shrink(source, 40, 40, out);
    // Column 1 takes source column 2 (red 31); row 1 takes row 2 (mask 255).
    EXPECT_EQ(GetPixel(out, 1, 1), Rgb(31, 0, 0));
    EXPECT_EQ(Mask(out)[41], 255);
}

// 100 to 40: column 0 averages source columns 0 and 1, column 1 columns 2, 3
// and 4 (x1 = 2 × 100 / 40 = 5); red 31 and 30 average to 30.
TEST_F(PixmapShrink, BelowHalfAveragesEachBlock)
{
    fModule.fSmoothResize = 1;
    for (int32_t type : {TOVA_WWWPIXMAP_RGB16_RE, TOVA_WWWPIXMAP_RGB16MASK_RE}) {
        OwnedMap source, out;
        MakeStripes(source, type);
        Shrink(source, 40, 40, out);
        EXPECT_EQ(GetPixel(out, 0, 0), Rgb(30, 0, 0));  // (31 + 30) × 2 / 4
        EXPECT_EQ(GetPixel(out, 1, 0), Rgb(30, 0, 0));  // (31 + 30 + 31) × 2 / 6
        if (type == TOVA_WWWPIXMAP_RGB16MASK_RE) {
            EXPECT_EQ(Mask(out)[0], 127);  // 255, 255, 0, 0
        }
    }
}

TEST_F(PixmapShrink, AveragingStopsAtTheValidRows)
{
    fModule.fSmoothResize = 1;
    OwnedMap source, out;
    MakeStripes(source, TOVA_WWWPIXMAP_RGB16_RE);
    source->fValidRows = 5;  // rows 0 to 2 start at 0, 2, 5
    SetPixel(source, 0, 5, 0xEEEE);
    SetPixel(source, 1, 5, 0xEEEE);
    Shrink(source, 40, 40, out);
    EXPECT_EQ(out->fValidRows, 2);
    EXPECT_EQ(GetPixel(out, 0, 1), Rgb(30, 0, 0));
    // Had row 2 been made, its block (rows 5 and 6) would average to this.
    EXPECT_NE(GetPixel(out, 0, 2), Rgb(29, 27, 7)) << "row 2 was written from an undecoded row";
}

// 4 × 4 to 3 × 3: pixel (1, 1) lies a third of the way from source (1, 1)
// towards (2, 2) in both directions.
TEST_F(PixmapShrink, BetweenHalfAndWholeInterpolates)
{
    fModule.fSmoothResize = 1;
    std::vector<uint32_t> pixels(16);
    std::vector<uint8_t> mask(16);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            pixels[static_cast<size_t>(y * 4 + x)] = Rgb(5 * x + y, 10 * y, 0);
            mask[static_cast<size_t>(y * 4 + x)] = static_cast<uint8_t>(10 * x + 20 * y);
        }
    }
    OwnedMap source, out;
    Make(source, TOVA_WWWPIXMAP_RGB16MASK_RE, 4, 4, pixels, mask);
    Shrink(source, 3, 3, out);
    // red (6 × 9 + 5 × 3 + 1 × 3) / 9 = 8; green (10 × 9 + 0 + 10 × 3) / 9 = 13;
    // mask (30 × 9 + 10 × 3 + 20 × 3) / 9 = 40.
    EXPECT_EQ(GetPixel(out, 1, 1), Rgb(8, 13, 0));
    EXPECT_EQ(Mask(out)[4], 40);
}

// Past the last source column a sample repeats the one before it: s01 = s00
// and s11 = s10. Reached by enlarging, which the choice never asks for.
TEST_F(PixmapShrink, InterpolationRepeatsSamplesPastTheLastColumn)
{
    OwnedMap source, out;
    Make(source, TOVA_WWWPIXMAP_RGB16_RE, 2, 2, {Rgb(31, 0, 0), Rgb(0, 0, 0), Rgb(31, 0, 0), Rgb(30, 0, 0)});
    TWWWPixelMap_Initialize(out, &fModule);
    TWWWPixelMap_SetType(out, TOVA_WWWPIXMAP_RGB16_RE);
    const TRect dest{0, 0, 3, 3};
    ASSERT_TRUE(wwwpixmap::ResizeBilinear<false>(source, 3, 3, &dest, out));
    // (2, 1): sx 1, fx 1, sy 0, fy 2: red (0 × 9 + 0 + 30 × 2 × 3 + 0) / 9 = 20.
    EXPECT_EQ(GetPixel(out, 2, 1), Rgb(20, 0, 0));
}

// Past the last source row (not the last column) s10 and s11 both repeat s01.
TEST_F(PixmapShrink, InterpolationRepeatsSamplesPastTheLastRow)
{
    OwnedMap source, out;
    Make(source, TOVA_WWWPIXMAP_RGB16MASK_RE, 3, 2,
         {Rgb(9, 9, 9), Rgb(9, 9, 9), Rgb(9, 9, 9), Rgb(9, 9, 9), Rgb(0, 0, 0), Rgb(30, 60, 0)}, {0, 0, 0, 0, 0, 60});
    TWWWPixelMap_Initialize(out, &fModule);
    TWWWPixelMap_SetType(out, TOVA_WWWPIXMAP_RGB16MASK_RE);
    const TRect dest{0, 0, 2, 3};
    ASSERT_TRUE(wwwpixmap::ResizeBilinear<true>(source, 2, 3, &dest, out));
    // (1, 2): sx 1, fx 1, sy 1, fy 1; c = c00 + 4 × (c01 − c00) / 6.
    EXPECT_EQ(GetPixel(out, 1, 2), Rgb(20, 40, 0));
    EXPECT_EQ(Mask(out)[5], 40);
}

TEST_F(PixmapShrink, AveragingRefusesAnEmptyVirtualSize)
{
    OwnedMap source, out;
    Make(source, TOVA_WWWPIXMAP_RGB16_RE, 4, 4, {});
    TWWWPixelMap_Initialize(out, &fModule);
    TWWWPixelMap_SetType(out, TOVA_WWWPIXMAP_RGB16_RE);
    const TRect dest{0, 0, 0, 0};
    EXPECT_FALSE(wwwpixmap::ResizeBox<false>(source, 0, 1, &dest, out));
    EXPECT_EQ(out->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK, TOVA_WWWPIXMAP_FLAG_NODATA);
}

}  // namespace
