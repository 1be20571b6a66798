// The channel formulas of the pixel types on single pixels.
#include "tova/libcodec/tova_wwwpixmap_pixel.h"

#include <gtest/gtest.h>

using namespace wwwpixmap;

namespace {

// Checks pixel conversions one value at a time: each table row pairs a converter with an input and
// the exact bits it must return. The converters differ in argument and return width, so small
// wrappers bring them to one function pointer type, and a single parameterised test runs the whole
// table.
struct FormulaRow {
    const char* name;
    uint32_t (*formula)(uint32_t);
    uint32_t input;
    uint32_t expect;
};

template <auto F>
uint32_t As32(uint32_t v)
{
    return F(v);
}
uint32_t RGB16REBytes(uint32_t p)
{
    // As stored: first byte, then second byte.
    const uint16_t v = PixelRGB16RE(p);
    // Swaps the halves so that the low byte ends up on top: a v of 0x08FC becomes 0xFC08, the
    // stored bytes read from left to right.
    return static_cast<uint32_t>((v & 0xFF) << 8 | v >> 8);
}
uint32_t RGAB16From16(uint32_t q) { return PixelRGAB16FromARGB16(static_cast<uint16_t>(q)); }
uint32_t ARGB32From16RE(uint32_t bytes) { return PixelARGB32FromARGB16(static_cast<uint16_t>(bytes)); }

// RGB16 keeps 5, 6 and 5 bits: FF, 80, 40 become 11111 100000 01000, or 0xFC08. A top byte of FF
// gives ARGB16 its 0x8000, while FE still gives an opaque pixel.
const FormulaRow kFormulas[] = {
    {"RGB16_of_80FF8040", As32<PixelRGB16>, 0x80FF8040, 0xFC08},
    {"RGB8_of_80FF8040", As32<PixelRGB8>, 0x80FF8040, 0xF1},
    {"mask_of_80FF8040", As32<MaskOf32>, 0x80FF8040, 0x80},
    {"RGB16_RE_bytes_FC_08", RGB16REBytes, 0x00FF8040, 0xFC08},
    {"RGB12_of_FF8040", As32<PixelRGB12>, 0x00FF8040, 0x0F84},
    {"ARGB16_of_transparent", As32<PixelARGB16>, 0xFF123456, 0x8000},
    {"ARGB16_just_below_transparent", As32<PixelARGB16>, 0xFEFFFFFF, 0x7FFF},
    {"RGAB16_of_transparent", As32<PixelRGAB16>, 0xFFFFFFFF, 0x0000},
    {"RGAB16_of_white", As32<PixelRGAB16>, 0x00FFFFFF, 0xFFFF},
    {"RGAB16_of_black_marks_opaque", As32<PixelRGAB16>, 0x00000000, 0x0020},
    {"ARGB16_7FFF_to_RGAB16", RGAB16From16, 0x7FFF, 0xFFFF},
    {"ARGB16_8001_to_RGAB16", RGAB16From16, 0x8001, 0x0000},
    {"ARGB16_RE_80_1F_to_ARGB32", ARGB32From16RE, 0x801F, 0xFF0000F8},
    {"ARGB16_RE_7C00_to_ARGB32", ARGB32From16RE, 0x7C00, 0x00F80000},
};

class PixmapFormula : public ::testing::TestWithParam<FormulaRow> {};

TEST_P(PixmapFormula, GivesTheExactBits)
{
    const FormulaRow& row = GetParam();
    EXPECT_EQ(row.formula(row.input), row.expect) << std::hex << "input 0x" << row.input;
}

INSTANTIATE_TEST_SUITE_P(Pixels, PixmapFormula, ::testing::ValuesIn(kFormulas),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
