// Writer of the renderer's test font (layout in glyph/glyph_renderer.h).
#include "glyph/tests/glyph_test_font.h"

#include <cstddef>

#include "glyph/glyph_renderer.h"

namespace {

// Builds a complete font block in memory from glyphs drawn by rule. The setters only record
// exceptions per code or sub-table, so they can run in any order, but must run before Build, which
// reads them. Build writes a header with six offsets and then the six sub-tables in order, asking
// Ink for each pixel and packing the picture into a presence mask and keyed data bytes.
struct Table {
    int32_t fFirst;
    int32_t fCount;
    int32_t fCellWidth;
};
// Indexed by sub-table; 1 is the design widths.
constexpr Table kTables[6] = {{0, 231, 37}, {0, 231, 0}, {231, 402, 19}, {633, 8085, 37}, {8718, 2, 19}, {8720, 634, 37}};

// Overwrites four bytes in place, so `v` must already reach at + 4; an offset of 32 becomes 00 00
// 00 20.
void PutBE32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    for (int32_t k = 0; k < 4; k++) v[at + k] = uint8_t(x >> (24 - 8 * k));
}

// The glyph ranges join without gaps from 0 to 9353: 632 is the last code of sub-table 2 (width
// 19), 633 the first of sub-table 3 (width 37). A code outside them gives 0.
int32_t CellWidthOf(int32_t code)
{
    for (int32_t t = 0; t < 6; t++)
        if (t != 1 && code >= kTables[t].fFirst && code < kTables[t].fFirst + kTables[t].fCount)
            return kTables[t].fCellWidth;
    return 0;
}

}  // namespace

GlyphTestFont::GlyphTestFont() = default;

void GlyphTestFont::SetInk(int32_t code, std::set<std::pair<int32_t, int32_t>> ink) { fInk[code] = std::move(ink); }
void GlyphTestFont::SetMissing(int32_t code) { fMissing.insert(code); }
void GlyphTestFont::SetBlank(int32_t code) { fBlank.insert(code); }
void GlyphTestFont::SetDesignWidth(int32_t code, int32_t width) { fDesignWidth[code] = width; }
void GlyphTestFont::SetGlyphCount(int32_t sub_table, int32_t count) { fGlyphCount[sub_table] = count; }

bool GlyphTestFont::Ink(int32_t code, int32_t row, int32_t column) const
{
    // An own set replaces the rule entirely, so an empty set means a glyph without ink.
    if (const auto own = fInk.find(code); own != fInk.end()) return own->second.count({row, column}) != 0;
    // The design area leaves the cell's last row and column empty; some rows
    // stay empty so that the presence mask has gaps.
    const int32_t design_width = CellWidthOf(code) - 1;
    // An unknown code has design width -1 and returns here, before the modulo below.
    if (row >= TOVA_GLYPH_CELL - 1 || column >= design_width || row % 9 == 4) return false;
    return (row * 7 + column * 3 + code) % 5 == 0 || column == row % design_width;
}

std::vector<uint8_t> GlyphTestFont::Build() const
{
    std::vector<uint8_t> font(8 + 4 * 6, 0);
    font[0] = 'N', font[1] = 'X', font[2] = 'G', font[3] = 'F';
    font[7] = 6;
    for (int32_t t = 0; t < 6; t++) {
        const size_t base = font.size();
        PutBE32(font, 8 + 4 * t, uint32_t(base));
        const Table& table = kTables[t];
        if (t == 1) {
            for (int32_t code = 0; code < table.fCount; code++) {
                const auto w = fDesignWidth.find(code);
                font.push_back(uint8_t(w == fDesignWidth.end() ? 20 : w->second));
            }
            continue;
        }
        // The claimed count also sets how many entries and pictures are written.
        const auto claimed = fGlyphCount.find(t);
        const int32_t count = claimed == fGlyphCount.end() ? table.fCount : claimed->second;
        font.push_back(uint8_t(table.fCellWidth));
        font.push_back(uint8_t(TOVA_GLYPH_CELL ^ TOVA_GLYPH_HEIGHT_KEY));
        font.push_back(uint8_t(count >> 8));
        font.push_back(uint8_t(count));
        const size_t entries = font.size();
        font.resize(entries + 3 * size_t(count), 0);
        const int32_t row_bytes = table.fCellWidth / 8 + 1, rows = (TOVA_GLYPH_CELL + 7) / 8 * 8;
        for (int32_t index = 0; index < count; index++) {
            const int32_t code = table.fFirst + index;
            uint32_t entry = 0;
            if (!fMissing.count(code)) {
                // The offset counts from the sub-table's start. A blank glyph keeps its offset but
                // lacks the top bit.
                entry = uint32_t(font.size() - base) | (fBlank.count(code) ? 0 : 0x800000u);
                std::vector<uint8_t> image(size_t(row_bytes * rows), 0);
                for (int32_t r = 0; r < TOVA_GLYPH_CELL; r++)
                    for (int32_t c = 0; c < table.fCellWidth; c++)
                        if (Ink(code, r, c)) image[size_t(r * row_bytes + c / 8)] |= uint8_t(0x80 >> (c % 8));
                // Runs bottom up so that each row is XORed with the still unchanged row above; top
                // down, the changes would pile up.
                for (int32_t r = rows - 1; r > 0; r--)
                    for (int32_t b = 0; b < row_bytes; b++) image[size_t(r * row_bytes + b)] ^= image[size_t((r - 1) * row_bytes + b)];
                std::vector<uint8_t> mask((image.size() + 7) / 8, 0), data;
                for (size_t i = 0; i < image.size(); i++) {
                    if (!image[i]) continue;
                    mask[i / 8] |= uint8_t(0x80 >> (i % 8));
                    // The key is the byte's index in `data`, not its place in the image.
                    data.push_back(uint8_t(image[i] ^ data.size()));
                }
                for (size_t i = 0; i < mask.size(); i++) font.push_back(uint8_t(mask[i] ^ i));
                font.insert(font.end(), data.begin(), data.end());
            }
            for (int32_t k = 0; k < 3; k++) {
                // Missing entries are keyed too: at index 1, entry 0 is stored as 03 04 05.
                const size_t at = size_t(3 * index + k);
                font[entries + at] = uint8_t((entry >> (16 - 8 * k)) ^ at);
            }
        }
    }
    return font;
}
