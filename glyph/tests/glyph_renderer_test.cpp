// The handset font's glyph renderer over the project's own test font.
#include "glyph/glyph_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "glyph/tests/glyph_test_font.h"

namespace {

// Fills the output before each drawing, so that bytes the renderer did not write can be told from
// the 0 of a cleared one.
constexpr uint8_t kUntouched = 0xEE;

struct Rendered {
    // At takes the row length from the caller because it changes with the turn: height at 90 and
    // 270, otherwise width.
    int32_t fResult;
    std::vector<uint8_t> fOut;  // room for 49 x 49 and one, the fill beyond what was written
    uint8_t At(int32_t stride, int32_t row, int32_t column) const { return fOut[size_t(row * stride + column)]; }
};

Rendered Render(const std::vector<uint8_t>& font, int32_t code, int32_t width, int32_t height, int32_t rotation = 0,
                int32_t flag = 0, uint8_t fill = kUntouched)
{
    static TGlyphWeightTables weights;
    // The initialiser of a static runs once, so the weights are made on the first call and shared
    // by later ones.
    static const bool made = (TGlyphRenderer_MakeWeights(&weights), true);
    (void)made;
    // The scratch block starts with a non-zero fill, so a renderer that counted on a zeroed block
    // would give wrong pixels.
    std::vector<uint8_t> block(TOVA_GLYPH_WORK_SIZE, 0x5A);
    const TGlyphRendererWork work{block.data(), &weights};
    Rendered r{0, std::vector<uint8_t>(50 * 50, fill)};
    r.fResult = TGlyphRenderer_Render(font.data(), code, width, height, flag, rotation, r.fOut.data(), &work);
    return r;
}

const std::vector<uint8_t>& DefaultFont()
{
    static const std::vector<uint8_t> font = GlyphTestFont().Build();
    return font;
}

TEST(GlyphRenderer, ArgumentsAreCheckedInOrderAndAGlyphNotFoundClearsTheOutput)
{
    GlyphTestFont source;
    source.SetMissing(700);
    source.SetBlank(701);
    // With 8000 glyphs, sub-table 3 ends at code 633 + 7999 = 8632, so 8700 lies in the range but
    // beyond the glyphs. With one glyph, sub-table 4 still has 8718 but not 8719.
    source.SetGlyphCount(3, 8000);
    source.SetGlyphCount(4, 1);
    // Design widths 3 and 38 lie just outside the accepted 4 to 37, and 37 is the largest
    // accepted.
    source.SetDesignWidth(10, 3);
    source.SetDesignWidth(11, 38);
    source.SetDesignWidth(12, 37);
    const std::vector<uint8_t> font = source.Build();
    // kWritten wants every byte overwritten and some ink, kCleared wants zeros throughout, and
    // kLeft wants the fill still there. The result alone does not decide: a glyph without bitmap
    // returns 0 and is cleared.
    enum Out { kWritten, kCleared, kLeft };
    struct Case {
        const char* name;
        int32_t code, width, height, flag, rotation, result;
        Out out;
    } const cases[] = {
        {"code beyond the font", 9354, 36, 36, 0, 0, TOVA_GLYPH_E_CODE, kCleared},
        {"last code", 9353, 36, 36, 0, 0, 0, kWritten},
        {"beyond a short half-width sub-table", 8719, 18, 36, 0, 0, TOVA_GLYPH_E_INDEX, kCleared},
        {"half width at 25", 231, 25, 36, 0, 0, TOVA_GLYPH_E_WIDTH, kLeft},
        {"second half range at 25", 8719, 25, 36, 0, 0, TOVA_GLYPH_E_WIDTH, kLeft},
        {"half width at 24", 8718, 24, 36, 0, 0, 0, kWritten},
        {"first half width at 24", 231, 24, 36, 0, 0, 0, kWritten},
        {"full width at 48", 633, 48, 48, 0, 0, 0, kWritten},
        {"full width at 49", 8720, 49, 36, 0, 0, TOVA_GLYPH_E_WIDTH, kLeft},
        {"width 0", 633, 0, 36, 0, 0, TOVA_GLYPH_E_WIDTH, kLeft},
        {"height 49", 633, 36, 49, 0, 0, TOVA_GLYPH_E_HEIGHT, kLeft},
        {"height 0", 633, 36, 0, 0, 0, TOVA_GLYPH_E_HEIGHT, kLeft},
        {"flag", 633, 36, 36, 1, 0, TOVA_GLYPH_E_FLAG, kLeft},
        {"rotation 45", 633, 36, 36, 0, 45, TOVA_GLYPH_E_ROTATION, kLeft},
        {"arguments before the code", 9354, 36, 36, 0, 45, TOVA_GLYPH_E_ROTATION, kLeft},
        {"width before height", 633, 49, 49, 0, 0, TOVA_GLYPH_E_WIDTH, kLeft},
        {"beyond the sub-table's glyphs", 8700, 36, 36, 0, 0, TOVA_GLYPH_E_INDEX, kCleared},
        {"missing glyph", 700, 36, 36, 0, 0, TOVA_GLYPH_E_MISSING, kCleared},
        {"glyph without bitmap", 701, 36, 36, 0, 0, 0, kCleared},
        {"design width 3", 10, 20, 36, 0, 0, TOVA_GLYPH_E_ADVANCE, kLeft},
        {"design width 38", 11, 20, 36, 0, 0, TOVA_GLYPH_E_ADVANCE, kLeft},
        {"design width 37", 12, 20, 36, 0, 0, 0, kWritten},
    };
    for (const Case& c : cases) {
        // A byte is left alone when two fills both stay: any one value may be a grey level.
        const Rendered r = Render(font, c.code, c.width, c.height, c.rotation, c.flag);
        const Rendered other = Render(font, c.code, c.width, c.height, c.rotation, c.flag, 0x11);
        EXPECT_EQ(r.fResult, c.result) << c.name;
        // For a width or height of 0 the size is 0, so the counts are trivially equal, and the
        // last check, on byte 0, shows that nothing was written.
        const int32_t size = c.width * c.height;
        int32_t zero = 0, left = 0;
        for (int32_t k = 0; k < size; k++) {
            zero += r.fOut[size_t(k)] == 0;
            left += r.fOut[size_t(k)] == kUntouched && other.fOut[size_t(k)] == 0x11;
        }
        if (c.out == kCleared) {
            EXPECT_EQ(zero, size) << c.name;
        } else if (c.out == kLeft) {
            EXPECT_EQ(left, size) << c.name;
        } else {
            EXPECT_TRUE(left == 0 && zero < size) << c.name;
        }
        // The first byte after the image must keep its fill whatever the outcome. The largest
        // case, 49 x 49, looks at byte 2401 of the 2500 in the buffer.
        EXPECT_EQ(r.fOut[size_t(size)], kUntouched) << c.name << ": written past width x height";
    }
}

// At its design cell a glyph is copied: each range's sub-table and cell, the
// unscrambling, the presence mask and the row differences all show.
TEST(GlyphRenderer, TheDesignCellIsCopiedFromEachRange)
{
    const GlyphTestFont source;
    // The codes are the first and last of each of the five ranges, so a shifted limit or a wrong
    // sub-table shows. Proportional codes are asked at 20, which gives the plain copy only for a
    // design width of 20: 20 x 37 / 20 = 37.
    struct Case {
        int32_t code, width;
    } const cases[] = {{0, 20},  {230, 20},  {231, 19},  {632, 19},  {633, 37},
                       {8717, 37}, {8718, 19}, {8719, 19}, {8720, 37}, {9353, 37}};
    for (const Case& c : cases) {
        const Rendered r = Render(DefaultFont(), c.code, c.width, TOVA_GLYPH_CELL);
        ASSERT_EQ(r.fResult, 0) << c.code;
        // Wrong pixels are counted and reported once per code, instead of one failure for each
        // pixel.
        int32_t wrong = 0;
        for (int32_t row = 0; row < TOVA_GLYPH_CELL; row++)
            for (int32_t col = 0; col < c.width; col++)
                wrong += r.At(c.width, row, col) != (source.Ink(c.code, row, col) ? 255 : 0);
        EXPECT_EQ(wrong, 0) << "code " << c.code;
    }
}

// One ink pixel shows which method drew: the copy keeps it whole, area
// scaling spreads its area over the four target pixels it covers, and
// interpolation blends it into the neighbouring row.
TEST(GlyphRenderer, TheTargetSizeChoosesCopyAreaScalingOrInterpolation)
{
    struct Pixel {
        int32_t row, column, value;
    };
    struct Case {
        const char* name;
        int32_t code, width, height, ink_row, ink_column;
        std::vector<Pixel> expected;
    } const cases[] = {
        {"37 x 37 copied", 633, 37, 37, 1, 1, {{1, 1, 255}, {0, 0, 0}, {1, 2, 0}, {2, 1, 0}}},
        // The pixel's 1/36 share stays in the first row and column, 35/36 spill on.
        {"36 x 36 area-scaled", 633, 36, 36, 1, 1, {{0, 0, 0}, {0, 1, 6}, {1, 0, 6}, {1, 1, 228}, {2, 2, 0}}},
        {"half width 18 x 36 area-scaled", 231, 18, 36, 1, 1, {{0, 0, 0}, {0, 1, 6}, {1, 0, 12}, {1, 1, 215}}},
        // Row 1 of 36 samples source row 1 + 7/256.
        {"37 x 36 interpolated", 633, 37, 36, 1, 0, {{0, 0, 0}, {1, 0, 248}, {1, 1, 0}, {2, 0, 0}}},
        {"36 x 37 interpolated", 8720, 36, 37, 1, 0, {{0, 0, 0}, {1, 0, 255}, {2, 0, 0}}},
    };
    for (const Case& c : cases) {
        GlyphTestFont source;
        // The font is built anew for each case with ink at the one named pixel, so the expected
        // neighbours get nothing from other ink.
        source.SetInk(c.code, {{c.ink_row, c.ink_column}});
        const Rendered r = Render(source.Build(), c.code, c.width, c.height);
        ASSERT_EQ(r.fResult, 0) << c.name;
        for (const Pixel& p : c.expected)
            EXPECT_EQ(r.At(c.width, p.row, p.column), p.value) << c.name << " at " << p.row << "," << p.column;
    }
}

TEST(GlyphRenderer, RotationTurnsTheGlyphButNeverAProportionalOne)
{
    struct Case {
        const char* name;
        int32_t code, width, rotation, stride, row, column;
    } const cases[] = {
        {"full 0", 633, 37, 0, 37, 0, 0},      {"full 90", 633, 37, 90, 37, 36, 0},
        {"full 180", 633, 37, 180, 37, 36, 36}, {"full 270", 633, 37, 270, 37, 0, 36},
        {"half 90", 231, 19, 90, 37, 18, 0},   {"half 180", 231, 19, 180, 19, 36, 18},
        {"half 270", 231, 19, 270, 37, 0, 36}, {"proportional 90", 5, 20, 90, 20, 0, 0},
        {"proportional 270", 5, 20, 270, 20, 0, 0},
    };
    for (const Case& c : cases) {
        GlyphTestFont source;
        source.SetInk(c.code, {{0, 0}});
        const Rendered r = Render(source.Build(), c.code, c.width, TOVA_GLYPH_CELL, c.rotation);
        ASSERT_EQ(r.fResult, 0) << c.name;
        // Exactly one inked byte must remain: a turn that wrote a pixel twice or left the fill
        // somewhere would change the count.
        int32_t ink = 0;
        for (int32_t k = 0; k < c.width * TOVA_GLYPH_CELL; k++) ink += r.fOut[size_t(k)] != 0;
        EXPECT_EQ(ink, 1) << c.name;
        EXPECT_EQ(r.At(c.stride, c.row, c.column), 255) << c.name;
    }
    // The copied cell's empty last row and column go where the turn puts them:
    // at 90 the top row and the right column.
    const Rendered turned = Render(DefaultFont(), 633, 37, 37, 90);
    int32_t edge = 0, inside = 0;
    // At 90, source column 36 becomes row 0 and source row 36 becomes column 36. The sum over both
    // must be 0.
    for (int32_t k = 0; k < 37; k++) edge += turned.At(37, 0, k) + turned.At(37, k, 36);
    // The row and column next to that edge must hold some ink, so the empty border is one pixel
    // wide and not a blank image.
    for (int32_t k = 1; k < 36; k++) inside += turned.At(37, k, 35) + turned.At(37, 1, k);
    EXPECT_EQ(edge, 0);
    EXPECT_GT(inside, 0);
}

// The host's service draws up to 48 x 48 itself and stretches larger
// requests from s x 48. One ink pixel drawn at 48 x 48 (255, 58 beside and
// below it, 13 diagonally) stretched twice: a repeated column takes the
// mean with its right neighbour.
TEST(GlyphRenderer, TheHostStretchesRequestsAbove48FromADrawingAt48)
{
    GlyphTestFont source;
    source.SetInk(633, {{0, 0}});
    source.SetInk(231, {{0, 0}});
    const std::vector<uint8_t> font = source.Build();
    static TGlyphWeightTables weights;
    TGlyphRenderer_MakeWeights(&weights);
    std::vector<uint8_t> block(TOVA_GLYPH_WORK_SIZE);
    const TGlyphRendererWork work{block.data(), &weights};
    std::vector<uint8_t> out(100 * 100, kUntouched);
    // At 48 x 48, column 1 samples 197/256 of the way to the empty source column 1, which leaves
    // 255 x 59 / 256 = 58; the same step downwards turns 58 into 13.
    ASSERT_EQ(TGlyphRenderer_RenderForHost(font.data(), 633, 96, 96, out.data(), &work), 0);
    struct Pixel {
        int32_t row, column, value;
    } const stretched[] = {{0, 0, 255}, {0, 1, (255 + 58) / 2}, {0, 2, 58}, {0, 3, 29}, {0, 4, 0},
                           {1, 0, 255}, {2, 0, 58},  {2, 1, (58 + 13) / 2}, {3, 2, 13}, {95, 95, 0}};
    for (const Pixel& p : stretched) EXPECT_EQ(out[size_t(p.row * 96 + p.column)], p.value) << p.row << "," << p.column;
    EXPECT_EQ(out[96 * 96], kUntouched);

    struct Case {
        const char* name;
        int32_t code, width, height, result;
    } const cases[] = {
        {"up to 48 drawn as it is", 633, 48, 48, 0},
        {"half width 30 x 60 from 24 x 48", 231, 30, 60, 0},
        {"wider than high: s beyond 48", 633, 60, 50, TOVA_GLYPH_E_WIDTH},
        {"no height", 633, 60, 0, TOVA_GLYPH_E_HEIGHT},
        {"no width", 633, 0, 60, TOVA_GLYPH_E_WIDTH},
        {"beyond the font", 9354, 60, 60, TOVA_GLYPH_E_CODE},
    };
    for (const Case& c : cases) {
        // The buffer is filled again for each case, so the 255 checked below cannot be left from
        // the case before.
        std::fill(out.begin(), out.end(), kUntouched);
        EXPECT_EQ(TGlyphRenderer_RenderForHost(font.data(), c.code, c.width, c.height, out.data(), &work), c.result)
            << c.name;
        if (c.result == 0) {
            EXPECT_EQ(out[0], 255) << c.name;
        }
    }
}

}  // namespace
