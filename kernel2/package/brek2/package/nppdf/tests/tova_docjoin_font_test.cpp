// The PDF kit's host font: which collections it serves, glyph sizes, the
// placed and device boxes, and drawing under upright, turned and skewed
// glyph matrices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "application/win32/sk3atx/pdfpeer/tova_pdf_peer.h"
#include "glyph/glyph_renderer.h"
#include "glyph/tests/glyph_test_font.h"
#include "tova/libtova/testing/tova2_testing.h"

#include "../tova_docjoin_font.h"
#include "tova_docjoin_test_support.h"

using namespace tova2;

namespace {

constexpr int32_t kFull = 1000;
constexpr int32_t kHalf = 300;
constexpr int32_t kFix = 0x10000;


class PDFFontHostTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        GlyphTestFont font;
        font.SetDesignWidth(100, 37);
        font.SetDesignWidth(101, 3);
        font.SetDesignWidth(102, 20);
        fFont = font.Build();
        TPDFFontHost_SetFontData(fFont.data());
        fKit = Kit_NewContext(TestKitHost());
        ASSERT_NE(fKit, nullptr);
        TPDFPeer_MemoryInitialize();
    }
    void TearDown() override
    {
        TPDFPeer_MemoryFinalize();
        Kit_DeleteContext(fKit);
        TPDFFontHost_SetFontData(nullptr);
        Tova2MemoryTest::TearDown();
    }
    TPDFFontHostFont* NewFont(int32_t default_width)
    {
        const TPDFFontHostWidths widths{nullptr, nullptr, default_width};
        return TPDFFontHost_NewFont(fKit, &widths, "Adobe", "Japan1", 4, 0);
    }

    std::vector<uint8_t> fFont;
    KitContext* fKit = nullptr;
};

TEST(PDFFontHostServeTest, OnlyTheJapaneseCollectionIsServed)
{
    struct Case {
        const char* registry;
        const char* ordering;
        int32_t supplement, mode;
        tova_bool served;
    };
    const Case cases[] = {
        {"Adobe", "Japan1", 4, 0, tova_true},   {"Adobe", "Japan1", 0, 1, tova_true},
        {"AdobeX", "Japan1-7", 6, 0, tova_true}, {"Adobe", "GB1", 4, 0, tova_false},
        {"Adobe", "Japan1", 4, 2, tova_false},  {"Adobe", "Japan1", -1, 0, tova_false},
        {"Adob", "Japan1", 4, 0, tova_false},   {nullptr, "Japan1", 4, 0, tova_false},
        {"Adobe", "Japan", 4, 0, tova_false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPDFFontHost_CanServe(c.registry, c.ordering, c.supplement, c.mode), c.served)
            << (c.registry ? c.registry : "nil") << " " << c.ordering << " " << c.supplement << " " << c.mode;
}

TEST_F(PDFFontHostTest, AnotherCollectionIsRefusedWithTheKitsError)
{
    fz_context* ctx = fKit->fFz;
    std::string message;
    fz_try(ctx) { (void)TPDFFontHost_NewFont(fKit, nullptr, "Adobe", "GB1", 4, 0); }
    fz_catch(ctx) { message = fz_caught_message(ctx); }
    EXPECT_EQ(message, "tetraphilia_runtime:1");
    TPDFFontHostFont* font = NewFont(0);
    EXPECT_EQ(font->fDeviceBox.fWidth, 1);
    int32_t value = 0;
    EXPECT_EQ(TPDFFontHost_Constant(&value), 0);
    EXPECT_EQ(value, 100);
    TPDFFontHost_DeleteFont(fKit, font);
}

TEST_F(PDFFontHostTest, GlyphMetrics)
{
    struct Case {
        int32_t glyph, width, height;
        int32_t result, out_width;
    };
    const Case cases[] = {
        {100, 24, 24, 0, 24},   // advance 37 of 37
        {102, 10, 37, 0, 20},   // advance 20: 37 * 20 / 37
        {101, 24, 24, -18, 0},  // advance 3
        {kFull, 30, 20, 0, 30}, {9999, 30, 20, 0, 30},  {kHalf, 30, 20, 0, 15},
        {8719, 9, 20, 0, 4},    {kHalf, 1, 20, -14, 0}, {kFull, 1, 20, 0, 1},
        {kFull, 49, 20, -14, 0}, {kFull, 0, 0, -14, 0}, {kFull, 20, 0, -15, 0},
        {kFull, 20, 49, -15, 0}, {100, 0, 24, -14, 0},
        {230, 10, 37, 0, 20},   // the last proportional glyph, advance 20
        {231, 10, 37, 0, 5},    // the first half-width one
    };
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        EXPECT_EQ(TBitmapFont_GlyphSize(fFont.data(), c.glyph, c.width, c.height, &w, &h), c.result) << c.glyph;
        EXPECT_EQ(w, c.out_width) << c.glyph << " " << c.width;
        EXPECT_EQ(h, c.result == 0 ? c.height : 0) << c.glyph;
    }
}

TEST_F(PDFFontHostTest, GlyphSizesBeyondTheFontAreTakenAtItsLargest)
{
    struct Case {
        int32_t glyph, width, height;
        TRect rect;
    };
    const Case cases[] = {
        {kFull, 64, 64, {0, -64, 64, 64}},
        {kHalf, 64, 64, {0, -64, 32, 64}},
        {kFull, 20, 60, {0, -60, 60, 60}},
        {kFull, 20, 30, {0, -30, 20, 30}},
        {kHalf, 20, 30, {0, -30, 10, 30}},
    };
    for (const Case& c : cases) {
        TRect r{};
        TPDFFontHost_GlyphSize(0, c.glyph, c.width, c.height, &r);
        EXPECT_EQ(r.fX, c.rect.fX);
        EXPECT_EQ(r.fY, c.rect.fY) << c.glyph << " " << c.width;
        EXPECT_EQ(r.fWidth, c.rect.fWidth) << c.glyph << " " << c.width;
        EXPECT_EQ(r.fHeight, c.rect.fHeight);
    }
    EXPECT_NE(TovaDebugText().find("font size: 32 64"), std::string::npos);
}

TEST_F(PDFFontHostTest, LargeGlyphsAreStretchedFromTheLargestDrawing)
{
    std::vector<uint8_t> large(64 * 64, 0xEE);
    TPDFFontHost_RenderGlyph(0, kFull, 64, 64, large.data());
    std::vector<uint8_t> drawn(48 * 48), stretched(64 * 64);
    TGlyphWeightTables weights;
    TGlyphRenderer_MakeWeights(&weights);
    std::vector<uint8_t> area(TOVA_GLYPH_WORK_SIZE);
    const TGlyphRendererWork work{area.data(), &weights};
    ASSERT_EQ(TGlyphRenderer_Render(fFont.data(), kFull, 48, 48, 0, 0, drawn.data(), &work), 0);
    TGlyphRenderer_Resample(drawn.data(), 48, 48, 64, 64, stretched.data());
    EXPECT_EQ(large, stretched);
    // Without the font nothing is drawn.
    TPDFFontHost_SetFontData(nullptr);
    TPDFFontHost_RenderGlyph(0, kFull, 64, 64, large.data());
    EXPECT_EQ(large, std::vector<uint8_t>(64 * 64, 0));
}

TEST_F(PDFFontHostTest, GlyphsArePlacedInTheirAdvance)
{
    struct Case {
        int32_t matrix[6];
        int32_t default_width;
        int32_t box[4];
        int32_t placed_x, placed_width;
    };
    const Case cases[] = {
        // 12 pixels high, advance of one em: the box fills it.
        {{12 * kFix, 0, 0, -12 * kFix, 100 * kFix, 50 * kFix}, kFix, {100, 38, 112, 50}, 0, 12},
        // Two ems of advance: centred, one pixel further right.
        {{12 * kFix, 0, 0, -12 * kFix, 100 * kFix, 50 * kFix}, 2 * kFix, {107, 38, 119, 50}, 7, 12},
        // Half an em: the box narrows to it.
        {{12 * kFix, 0, 0, -12 * kFix, 0, 0}, kFix / 2, {0, -12, 6, 0}, 0, 6},
        // No advance: the glyph's own width.
        {{12 * kFix, 0, 0, -12 * kFix, 0, 0}, 0, {0, -12, 12, 0}, 0, 12},
        // A quarter turn.
        {{0, 12 * kFix, -12 * kFix, 0, 20 * kFix, 20 * kFix}, kFix, {8, 20, 20, 32}, 0, 12},
    };
    for (const Case& c : cases) {
        TPDFFontHostFont* font = NewFont(c.default_width);
        int32_t box[4] = {};
        TPDFFontHost_GlyphBox(font, kFull, c.matrix, box);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(box[k], c.box[k]) << k << " width " << c.default_width;
        EXPECT_EQ(font->fPlacedBox.fX, c.placed_x);
        EXPECT_EQ(font->fPlacedBox.fWidth, c.placed_width);
        EXPECT_EQ(font->fGlyphBox.fWidth, 12);
        TPDFFontHost_DeleteFont(fKit, font);
    }
    // Under a pixel the glyph is measured at one pixel.
    TPDFFontHostFont* font = NewFont(kFix);
    const int32_t tiny[6] = {kFix / 2, 0, 0, -kFix / 2, 0, 0};
    int32_t box[4] = {};
    TPDFFontHost_GlyphBox(font, kFull, tiny, box);
    EXPECT_EQ(font->fGlyphBox.fWidth, 1);
    EXPECT_EQ(font->fGlyphBox.fHeight, 1);
    TPDFFontHost_DeleteFont(fKit, font);
}

// The 12 x 12 glyph as the host renders it.
std::vector<uint8_t> Glyph12()
{
    std::vector<uint8_t> bitmap(144);
    TPDFFontHost_RenderGlyph(0, kFull, 12, 12, bitmap.data());
    return bitmap;
}

TEST_F(PDFFontHostTest, GlyphsAreDrawnTurnedAsTheirMatrixSays)
{
    struct Case {
        int32_t a, b, c, d;
        int (*source)(int row, int col);  // the glyph pixel a raster pixel takes
    };
    const Case cases[] = {
        {12, 0, 0, -12, [](int row, int col) { return row * 12 + col; }},
        {-12, 0, 0, 12, [](int row, int col) { return (11 - row) * 12 + (11 - col); }},
        {0, 12, -12, 0, [](int row, int col) { return (11 - col) * 12 + row; }},
        {0, -12, 12, 0, [](int row, int col) { return col * 12 + (11 - row); }},
    };
    const std::vector<uint8_t> glyph = Glyph12();
    ASSERT_NE(glyph, std::vector<uint8_t>(144, 0));
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels(40 * 40, 0);
        const TPDFFontHostRaster raster{pixels.data(), 40, 0, 0, 40, 40};
        const int32_t matrix[6] = {c.a * kFix, c.b * kFix, c.c * kFix, c.d * kFix, 20 * kFix, 20 * kFix};
        TPDFFontHostFont* font = NewFont(kFix);
        TPDFFontHost_DrawGlyph(fKit, font, kFull, matrix, &raster, 8, 0);
        int32_t box[4];
        TPDFFontHost_GlyphBox(font, kFull, matrix, box);
        ASSERT_EQ(box[2] - box[0], 12);
        ASSERT_EQ(box[3] - box[1], 12);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= box[0] && x < box[2] && y >= box[1] && y < box[3];
                const uint8_t want = inside ? glyph[size_t(c.source(y - box[1], x - box[0]))] : 0;
                ASSERT_EQ(pixels[size_t(y * 40 + x)], want) << c.a << " " << c.b << " at " << x << "," << y;
            }
        }
        TPDFFontHost_DeleteFont(fKit, font);
    }
}

TEST_F(PDFFontHostTest, SkewedGlyphsAreMappedBackPixelByPixel)
{
    const std::vector<uint8_t> glyph = Glyph12();
    std::vector<uint8_t> pixels(60 * 60, 0);
    const TPDFFontHostRaster raster{pixels.data(), 60, 0, 0, 60, 60};
    const int32_t matrix[6] = {12 * kFix, 3 * kFix, 0, -12 * kFix, 20 * kFix, 30 * kFix};
    TPDFFontHostFont* font = NewFont(kFix);
    TPDFFontHost_DrawGlyph(fKit, font, kFull, matrix, &raster, 8, 0);
    int32_t box[4];
    TPDFFontHost_GlyphBox(font, kFull, matrix, box);
    // W = 15: the unit matrix is (0.8, 0.2, 0, 1); a device pixel (x, y)
    // maps back to glyph column (x - 20) / 0.8 and row (y - 30) - 0.25 (x - 20).
    int drawn = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            const uint8_t got = pixels[size_t(y * 60 + x)];
            if (x < box[0] || x >= box[2] || y < box[1] || y >= box[3]) {
                ASSERT_EQ(got, 0) << x << "," << y;
                continue;
            }
            const int64_t rx = x - 20, ry = y - 30;
            const int col = int(rx * 81920 / kFix) - font->fPlacedBox.fX;
            const int row = int((rx * -16384 + ry * 65536) / kFix) - font->fPlacedBox.fY;
            const bool in_glyph = row >= 0 && row < font->fPlacedBox.fHeight && col >= 0 && col < font->fPlacedBox.fWidth;
            if (got != 0) ++drawn;
            if (!in_glyph) {
                ASSERT_EQ(got, 0) << x << "," << y;
            }
        }
    }
    EXPECT_GT(drawn, 0);
    TPDFFontHost_DeleteFont(fKit, font);
}

TEST_F(PDFFontHostTest, DrawingKeepsToTheClipAndTo8BitRasters)
{
    std::vector<uint8_t> pixels(40 * 40, 0);
    const TPDFFontHostRaster clipped{pixels.data(), 40, 0, 0, 26, 40};
    const int32_t matrix[6] = {12 * kFix, 0, 0, -12 * kFix, 20 * kFix, 20 * kFix};
    TPDFFontHostFont* font = NewFont(kFix);
    TPDFFontHost_DrawGlyph(fKit, font, kFull, matrix, &clipped, 8, 0);
    const std::vector<uint8_t> glyph = Glyph12();
    for (int y = 8; y < 20; ++y)
        for (int x = 20; x < 32; ++x)
            EXPECT_EQ(pixels[size_t(y * 40 + x)], x < 26 ? glyph[size_t((y - 8) * 12 + (x - 20))] : 0) << x << "," << y;

    fz_context* ctx = fKit->fFz;
    std::string message;
    fz_try(ctx) { TPDFFontHost_DrawGlyph(fKit, font, kFull, matrix, &clipped, 32, 0); }
    fz_catch(ctx) { message = fz_caught_message(ctx); }
    EXPECT_EQ(message, "tetraphilia_runtime:1");
    TPDFFontHost_DeleteFont(fKit, font);
}

}  // namespace
