// Glyph renderer of the handset's built-in bitmap font.
#include "glyph/glyph_renderer.h"

#include <cstring>

namespace {

enum class Cell { Proportional, Half, Full };

// Codes fFirst to fLast, both included, are glyphs 0, 1, 2 and so on of sub-table fSubTable: code
// 633 is glyph 0 of sub-table 3. fCell also sets the width limit and whether a design width is
// looked up.
struct Range {
    int32_t fFirst;
    int32_t fLast;
    int32_t fSubTable;
    Cell fCell;
};

// The ranges join without gap or overlap from 0 to 9353, so only a negative code or one above 9353
// finds none. Sub-table 1 is not listed because it holds widths, not glyphs.
constexpr Range kRanges[] = {
    {0, 230, 0, Cell::Proportional}, {231, 632, 2, Cell::Half},   {633, 8717, 3, Cell::Full},
    {8718, 8719, 4, Cell::Half},     {8720, 9353, 5, Cell::Full},
};
constexpr int32_t kWidthSubTable = 1;

const Range* RangeOf(int32_t code)
{
    for (const Range& r : kRanges)
        if (code >= r.fFirst && code <= r.fLast) return &r;
    return nullptr;
}

// Work block: the raw cell image, the cell one byte a pixel, the area
// accumulators and the scaled glyph, each in its own part.
constexpr int32_t kRowsRounded = (TOVA_GLYPH_CELL + 7) / 8 * 8;
constexpr int32_t kRawAt = 0;
constexpr int32_t kPixelsAt = 256;
constexpr int32_t kAccumulatorsAt = 2048;
constexpr int32_t kScaledAt = 5000;
// A full cell takes 40 rows of 5 bytes, 200 of the 256 bytes set aside.
static_assert(kRowsRounded * (TOVA_GLYPH_CELL / 8 + 1) <= kPixelsAt - kRawAt);
static_assert(kPixelsAt + TOVA_GLYPH_CELL * TOVA_GLYPH_CELL <= kAccumulatorsAt);
// Area scaling runs only when both sides are below the cell, so at most 36 x 36 two-byte sums are
// needed: 2592 bytes, ending at 4640.
static_assert(kAccumulatorsAt + 2 * (TOVA_GLYPH_CELL - 1) * (TOVA_GLYPH_CELL - 1) <= kScaledAt);
// A proportional glyph of design width 4 asked at width 48 is scaled to 444 columns.
static_assert(kScaledAt + TOVA_GLYPH_MAX_SIZE * TOVA_GLYPH_CELL / 4 * TOVA_GLYPH_MAX_SIZE <= TOVA_GLYPH_WORK_SIZE);

uint32_t ReadBE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

struct GlyphTable {
    const uint8_t* fBase;
    int32_t fCellWidth;
    int32_t fCellHeight;
    int32_t fCount;
};

// The sub-table number is not checked here; the renderer compares it with font[7] before the call.
GlyphTable ReadGlyphTable(const uint8_t* font, int32_t sub_table)
{
    const uint8_t* base = font + ReadBE32(font + 8 + 4 * sub_table);
    return GlyphTable{base, base[0], uint8_t(base[1] ^ TOVA_GLYPH_HEIGHT_KEY), int32_t(base[2]) << 8 | base[3]};
}

// The glyph's entry, unscrambled: each byte by its position in the entry table.
uint32_t ReadEntry(const GlyphTable& table, int32_t index)
{
    // The key is the position cut to its low byte. Glyph 100 sits at position 300, so its three
    // bytes are unscrambled with 44, 45 and 46.
    const int32_t at = 3 * index;
    const uint8_t* p = table.fBase + 4 + at;
    return uint32_t(uint8_t(p[0] ^ at)) << 16 | uint32_t(uint8_t(p[1] ^ (at + 1))) << 8 | uint8_t(p[2] ^ (at + 2));
}

// Unscrambles and expands the glyph record into one byte a pixel (0 or 1) of
// the cell, cell width wide.
void ReadGlyph(const GlyphTable& table, uint32_t offset, uint8_t* raw, uint8_t* pixels)
{
    const int32_t row_bytes = table.fCellWidth / 8 + 1;
    const int32_t rows = (table.fCellHeight + 7) / 8 * 8;
    // For the full cell this is 5 x 40 = 200 image bytes, so the mask takes 25 bytes and the
    // stored bytes follow it. The half cell has 3 x 40 = 120 and a 15-byte mask.
    const int32_t size = row_bytes * rows;
    const uint8_t* mask = table.fBase + offset;
    const uint8_t* data = mask + (size + 7) / 8;
    int32_t counter = 0;
    for (int32_t i = 0; i < size; i++) {
        const uint8_t bits = uint8_t(mask[i / 8] ^ (i / 8));
        raw[i] = 0;
        // The counter moves only for stored bytes, so it is both the read position and the key. A
        // byte that is not stored stays 0, which the next step turns into a copy of the byte
        // above.
        if (bits & (0x80 >> (i % 8))) {
            raw[i] = uint8_t(data[counter] ^ counter);
            counter++;
        }
    }
    // Rows must be undone from the top down: each one needs the row above already restored.
    for (int32_t r = 1; r < rows; r++)
        for (int32_t b = 0; b < row_bytes; b++) raw[r * row_bytes + b] ^= raw[(r - 1) * row_bytes + b];
    // The padding bits at the right and the rows added by rounding are dropped here. Column 9 is
    // bit 6 of byte 1 of its row.
    for (int32_t r = 0; r < table.fCellHeight; r++)
        for (int32_t c = 0; c < table.fCellWidth; c++)
            pixels[r * table.fCellWidth + c] = (raw[r * row_bytes + c / 8] >> (7 - c % 8)) & 1;
}

// Rows exist for n from 1 to cell - 1 only. The renderer keeps to this by choosing area scaling
// only when both sides are smaller than the cell.
const uint8_t* WeightRow(const TGlyphWeightTables* weights, int32_t cell, int32_t n)
{
    return cell == TOVA_GLYPH_CELL ? weights->fFull[n - 1] : weights->fHalf[n - 1];
}

// Each set source pixel spreads its area over the (up to) four target pixels
// it covers; a target pixel fully inked sums to the cell's area.
void AreaScale(const GlyphTable& table, const uint8_t* pixels, const TGlyphWeightTables* weights, int32_t width,
               int32_t height, uint16_t* acc, uint8_t* scaled)
{
    const int32_t cw = table.fCellWidth, ch = table.fCellHeight;
    // The work block still holds what earlier use left there, and the sums below only add.
    memset(acc, 0, sizeof(uint16_t) * size_t(width) * size_t(height));
    const uint8_t* vertical = WeightRow(weights, TOVA_GLYPH_CELL, height);
    const uint8_t* horizontal = WeightRow(weights, cw, width);
    // A pixel that ends inside its first target pixel spills 0. That is so in the last row and
    // column, where row + 1 or col + 1 would lie outside the glyph and col + 1 would index the
    // next row.
    auto add = [&](int32_t row, int32_t col, int32_t value) {
        if (value > 0 && row < height && col < width) acc[row * width + col] = uint16_t(acc[row * width + col] + value);
    };
    for (int32_t i = 0; i < ch; i++) {
        // Lengths are counted so that a source pixel is width x height and a target pixel cw x ch.
        // Scaling 37 to 36, source row 1 starts in target row 0 with v = 1, and the other 35 parts
        // go to row 1.
        const int32_t row = i * height / ch, v = vertical[i];
        for (int32_t j = 0; j < cw; j++) {
            if (!pixels[i * cw + j]) continue;
            const int32_t col = j * width / cw, h = horizontal[j];
            add(row, col, v * h);
            add(row, col + 1, v * (width - h));
            add(row + 1, col, (height - v) * h);
            add(row + 1, col + 1, (height - v) * (width - h));
        }
    }
    // A full target pixel sums to cw * ch, at most 1369, which fits 16 bits and becomes 255. A sum
    // of 35 x 35 = 1225 gives 228.
    for (int32_t k = 0; k < width * height; k++) scaled[k] = uint8_t(acc[k] * 255 / (cw * ch));
}

// Bilinear between the two nearest source rows and columns, in 256ths.
void Interpolate(const GlyphTable& table, const uint8_t* pixels, int32_t width, int32_t height, uint8_t* scaled)
{
    const int32_t cw = table.fCellWidth, ch = table.fCellHeight;
    // The last row and column stand in for the neighbour beyond them, since r + 1 and c + 1 can
    // reach ch and cw.
    auto at = [&](int32_t r, int32_t c) -> int32_t {
        return pixels[(r < ch ? r : ch - 1) * cw + (c < cw ? c : cw - 1)] ? 255 : 0;
    };
    for (int32_t i = 0; i < height; i++) {
        // The high part is the source row, the low 8 bits the share of the row below. For 37 rows
        // drawn as 36, row 1 gives 263: source row 1 with 7/256 of row 2.
        const int32_t y = i * ch * 256 / height, r = y >> 8, fy = y & 255;
        for (int32_t j = 0; j < width; j++) {
            const int32_t x = j * cw * 256 / width, c = x >> 8, fx = x & 255;
            const int32_t top = (at(r, c) * (256 - fx) + at(r, c + 1) * fx) >> 8;
            const int32_t bottom = (at(r + 1, c) * (256 - fx) + at(r + 1, c + 1) * fx) >> 8;
            scaled[i * width + j] = uint8_t((top * (256 - fy) + bottom * fy) >> 8);
        }
    }
}

// The scaled glyph (width x height) into the output, turned.
void WriteTurned(const uint8_t* scaled, int32_t width, int32_t height, int32_t rotation, uint8_t* out)
{
    for (int32_t i = 0; i < height; i++) {
        for (int32_t j = 0; j < width; j++) {
            const uint8_t v = scaled[i * width + j];
            switch (rotation) {
            // The turn is counter-clockwise: the top left pixel goes to the bottom left at 90 and
            // to the top right at 270. In both cases an output row is height long.
            case 90: out[(width - 1 - j) * height + i] = v; break;
            case 180: out[width * height - 1 - (i * width + j)] = v; break;
            case 270: out[j * height + (height - 1 - i)] = v; break;
            default: out[i * width + j] = v; break;
            }
        }
    }
}

}  // namespace

void TGlyphRenderer_MakeWeights(TGlyphWeightTables* out)
{
    // Source pixel k starts at k * n, and target pixels end at multiples of cell. The weight is
    // the room left before the next end, at most n: for cell 37, n 36, k 1 it is 37 - 36 = 1. As n
    // is below cell, a pixel crosses at most one such end.
    auto weight = [](int32_t cell, int32_t n, int32_t k) {
        const int32_t room = cell * (k * n / cell + 1) - k * n;
        return uint8_t(room < n ? room : n);
    };
    for (int32_t n = 1; n < TOVA_GLYPH_CELL; n++)
        for (int32_t k = 0; k < TOVA_GLYPH_CELL; k++) out->fFull[n - 1][k] = weight(TOVA_GLYPH_CELL, n, k);
    for (int32_t n = 1; n < TOVA_GLYPH_HALF_CELL; n++)
        for (int32_t k = 0; k < TOVA_GLYPH_HALF_CELL; k++) out->fHalf[n - 1][k] = weight(TOVA_GLYPH_HALF_CELL, n, k);
}

int32_t TGlyphRenderer_Render(const uint8_t* font, int32_t code, int32_t width, int32_t height, int32_t flag,
                              int32_t rotation, uint8_t* out, const TGlyphRendererWork* work)
{
    const Range* range = RangeOf(code);
    // A code outside the ranges is held to the full limit here, so its arguments are judged before
    // the code is refused.
    const int32_t width_limit = range && range->fCell == Cell::Half ? TOVA_GLYPH_MAX_SIZE / 2 : TOVA_GLYPH_MAX_SIZE;
    if (width < 1 || width > width_limit) return TOVA_GLYPH_E_WIDTH;
    if (height < 1 || height > TOVA_GLYPH_MAX_SIZE) return TOVA_GLYPH_E_HEIGHT;
    if (flag != 0) return TOVA_GLYPH_E_FLAG;
    if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270) return TOVA_GLYPH_E_ROTATION;
    const size_t out_size = size_t(width) * size_t(height);
    // Clearing is possible only from here on, when width and height are known to be in range. The
    // argument errors above leave the output untouched.
    auto not_found = [&](int32_t error) {
        memset(out, 0, out_size);
        return error;
    };
    if (!range) return not_found(TOVA_GLYPH_E_CODE);
    if (range->fSubTable >= font[7]) return not_found(TOVA_GLYPH_E_INDEX);
    const GlyphTable table = ReadGlyphTable(font, range->fSubTable);
    const int32_t index = code - range->fFirst;
    if (index >= table.fCount) return not_found(TOVA_GLYPH_E_INDEX);
    int32_t scaled_width = width;
    if (range->fCell == Cell::Proportional) {
        if (kWidthSubTable >= font[7]) return not_found(TOVA_GLYPH_E_INDEX);
        const int32_t design = font[ReadBE32(font + 8 + 4 * kWidthSubTable) + index];
        // The lower bound keeps the division below from zero and scaled_width at 444 or less. The
        // upper bound keeps scaled_width at least width, which the cut at the end relies on. This
        // error does not clear the output.
        if (design < 4 || design > TOVA_GLYPH_CELL) return TOVA_GLYPH_E_ADVANCE;
        // The cell is stretched so that its design part fills the asked width: design 20 at width
        // 20 scales the 37 columns to 37, and the first 20 are kept.
        scaled_width = width * TOVA_GLYPH_CELL / design;
    }
    const uint32_t entry = ReadEntry(table, index);
    const uint32_t offset = entry & 0x7FFFFF;
    // The weights and the work block's parts are made for the two design
    // cells; a sub-table of any other cell has no glyph this renderer can read.
    const int32_t cell_width = range->fCell == Cell::Half ? TOVA_GLYPH_HALF_CELL : TOVA_GLYPH_CELL;
    if (offset == 0 || table.fCellWidth != cell_width || table.fCellHeight != TOVA_GLYPH_CELL)
        return not_found(TOVA_GLYPH_E_MISSING);
    // The glyph exists but is blank, such as a space would be: success with an empty image. A zero
    // offset has already been refused as missing, whatever this bit says.
    if (!(entry & 0x800000)) {
        memset(out, 0, out_size);
        return 0;
    }
    uint8_t* block = work->fBlock;
    uint8_t* pixels = block + kPixelsAt;
    uint8_t* scaled = block + kScaledAt;
    ReadGlyph(table, offset, block + kRawAt, pixels);
    const int32_t cw = table.fCellWidth, ch = table.fCellHeight;
    // The method follows scaled_width, not the asked width. When one side shrinks and the other
    // does not, interpolation is used, because the weight tables cover only sizes below the cell.
    if (scaled_width == cw && height == ch) {
        for (int32_t k = 0; k < cw * ch; k++) scaled[k] = pixels[k] ? 255 : 0;
    } else if (scaled_width < cw && height < ch) {
        AreaScale(table, pixels, work->fWeights, scaled_width, height, reinterpret_cast<uint16_t*>(block + kAccumulatorsAt),
                  scaled);
    } else {
        Interpolate(table, pixels, scaled_width, height, scaled);
    }
    if (range->fCell == Cell::Proportional) {
        // Proportional glyphs are cut to the asked width and never turned.
        for (int32_t i = 0; i < height; i++) memcpy(out + i * width, scaled + i * scaled_width, size_t(width));
        return 0;
    }
    WriteTurned(scaled, width, height, rotation, out);
    return 0;
}

void TGlyphRenderer_Resample(const uint8_t* source, int32_t source_width, int32_t source_height, int32_t width,
                             int32_t height, uint8_t* out)
{
    for (int32_t i = 0; i < height; i++) {
        const uint8_t* row = source + (i * source_height / height) * source_width;
        int32_t previous = -1;
        for (int32_t j = 0; j < width; j++) {
            const int32_t c = j * source_width / width;
            int32_t value = row[c];
            // Stretching 48 columns to 96 takes source columns 0, 0, 1, 1: each repeat gets the
            // mean with the right neighbour. The last source column has none and is repeated as it
            // is.
            if (c == previous && c < source_width - 1) value = (row[c] + row[c + 1]) / 2;
            out[i * width + j] = uint8_t(value);
            previous = c;
        }
    }
}

int32_t TGlyphRenderer_RenderForHost(const uint8_t* font, int32_t code, int32_t width, int32_t height, uint8_t* out,
                                     const TGlyphRendererWork* work)
{
    if (width <= TOVA_GLYPH_MAX_SIZE && height <= TOVA_GLYPH_MAX_SIZE)
        return TGlyphRenderer_Render(font, code, width, height, 0, 0, out, work);
    // The side ratio divides by the height: a request without one is refused
    // as the renderer refuses it.
    if (width < 1) return TOVA_GLYPH_E_WIDTH;
    if (height < 1) return TOVA_GLYPH_E_HEIGHT;
    // The product is taken in 64 bits and capped before it is narrowed. 30 x 60 gives 24; 60 x 50
    // gives 57, capped to 49 so that the renderer refuses the width. A ratio of 0, as for 1 x 100,
    // is refused there too.
    const int64_t ratio = int64_t(width) * TOVA_GLYPH_MAX_SIZE / height;
    const int32_t side = width == height ? TOVA_GLYPH_MAX_SIZE : int32_t(ratio > TOVA_GLYPH_MAX_SIZE ? TOVA_GLYPH_MAX_SIZE + 1 : ratio);
    uint8_t drawn[TOVA_GLYPH_MAX_SIZE * TOVA_GLYPH_MAX_SIZE];
    const int32_t result = TGlyphRenderer_Render(font, code, side, TOVA_GLYPH_MAX_SIZE, 0, 0, drawn, work);
    // A failed drawing leaves out untouched, since any clearing was done in the local image. A
    // half-width code in a square request above 48 ends here, as 48 is over its limit of 24.
    if (result != 0) return result;
    TGlyphRenderer_Resample(drawn, side, TOVA_GLYPH_MAX_SIZE, width, height, out);
    return 0;
}
