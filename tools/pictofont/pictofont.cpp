// pictofont: draws this project's pictogram glyphs and writes them as a bitmap font.
//
// One 16 x 16 glyph per pictogram code of the two Shift_JIS blocks F89F-F8FC
// and F940-F9FC (less the codes that are not pictograms), at the private-use
// code point that CP932 gives it (F89F is U+E63E). Each glyph is an outline
// shape chosen by the code, with a dot pattern inside it that tells codes of
// the same shape apart, so every code has a glyph of its own.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 16;
using Glyph = std::vector<std::vector<bool>>;

bool IsPictogram(unsigned code)
{
    if (code >= 0xF89F && code <= 0xF8FC)
        return true;
    if (code < 0xF940 || code > 0xF9FC)
        return false;
    return !((code >= 0xF94A && code <= 0xF94F) || code == 0xF953 || code == 0xF954 ||
             (code >= 0xF958 && code <= 0xF95A) || code == 0xF97F);
}

// CP932 user-defined rows F0-F9 map in order onto U+E000: 188 codes a row,
// trails 40-7E then 80-FC.
unsigned CodePoint(unsigned code)
{
    const unsigned lead = code >> 8, trail = code & 0xFF;
    return 0xE000 + (lead - 0xF0) * 188 + (trail < 0x80 ? trail - 0x40 : trail - 0x41);
}

// The outline shapes, each a test of a pixel centre in [-1, 1] coordinates.
bool InShape(int shape, double x, double y, double inset)
{
    const double r = 1.0 - inset;
    switch (shape) {
    case 0: return x * x + y * y <= r * r;                                  // circle
    case 1: return std::fabs(x) <= r && std::fabs(y) <= r;                  // square
    case 2: return std::fabs(x) + std::fabs(y) <= r;                        // diamond
    case 3: return y <= r && y >= -r && std::fabs(x) <= (y + r) / 2.0;      // triangle, point up
    case 4: return std::fabs(x) <= r && std::fabs(y) <= r * 0.6;            // wide bar
    default: {                                                              // heart
        const double hx = std::fabs(x) - 0.45, hy = y + 0.25;
        return (hx * hx + hy * hy <= (0.5 - inset) * (0.5 - inset)) || (y >= -0.25 && std::fabs(x) <= (r - y) * 0.95 - inset);
    }
    }
}

Glyph Draw(unsigned ordinal)
{
    Glyph g(kSize, std::vector<bool>(kSize, false));
    const int shape = static_cast<int>(ordinal % 6);
    const unsigned pattern = ordinal / 6 + 1;  // 1..48: never an empty pattern
    for (int j = 0; j < kSize; ++j)
        for (int i = 0; i < kSize; ++i) {
            const double x = (i + 0.5) / (kSize / 2.0) - 1.0, y = (j + 0.5) / (kSize / 2.0) - 1.0;
            // A two-pixel outline: inside the shape, outside the shape inset by 2 pixels.
            g[j][i] = InShape(shape, x, y, 0.0) && !InShape(shape, x, y, 2.0 / (kSize / 2.0));
        }
    // Six dots on a 3 x 2 grid in the middle; the pattern's bits choose them.
    for (int bit = 0; bit < 6; ++bit) {
        if (!(pattern & (1u << bit)))
            continue;
        const int cx = 4 + (bit % 3) * 3, cy = 6 + (bit / 3) * 3;
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                g[cy + dy][cx + dx] = true;
    }
    return g;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pictofont OUTPUT.bdf\n");
        return 2;
    }
    std::vector<unsigned> codes;
    for (unsigned c = 0xF89F; c <= 0xF9FC; ++c)
        if (IsPictogram(c))
            codes.push_back(c);
    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "STARTFONT 2.1\n"
                 "COMMENT Pictograms of the handset skins, drawn by tools/pictofont.\n"
                 "FONT -Nexasim-Pictogram-Medium-R-Normal--16-160-75-75-C-160-ISO10646-1\n"
                 "SIZE 16 75 75\n"
                 "FONTBOUNDINGBOX 16 16 0 -2\n"
                 "STARTPROPERTIES 9\n"
                 "FOUNDRY \"Nexasim\"\n"
                 "FAMILY_NAME \"Nexasim Pictogram\"\n"
                 "WEIGHT_NAME \"Medium\"\n"
                 "SLANT \"R\"\n"
                 "PIXEL_SIZE 16\n"
                 "FONT_ASCENT 14\n"
                 "FONT_DESCENT 2\n"
                 "CHARSET_REGISTRY \"ISO10646\"\n"
                 "CHARSET_ENCODING \"1\"\n"
                 "ENDPROPERTIES\n"
                 "CHARS %zu\n",
                 codes.size());
    for (size_t n = 0; n < codes.size(); ++n) {
        const unsigned cp = CodePoint(codes[n]);
        const Glyph g = Draw(static_cast<unsigned>(n));
        std::fprintf(out, "STARTCHAR uni%04X\nENCODING %u\nSWIDTH 1000 0\nDWIDTH 16 0\nBBX 16 16 0 -2\nBITMAP\n", cp, cp);
        for (int j = 0; j < kSize; ++j) {
            unsigned row = 0;
            for (int i = 0; i < kSize; ++i)
                row |= (g[j][i] ? 1u : 0u) << (15 - i);
            std::fprintf(out, "%04X\n", row);
        }
        std::fprintf(out, "ENDCHAR\n");
    }
    std::fprintf(out, "ENDFONT\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
