/*
 * Measures glyphs and draws them as blocks of one coverage byte per pixel, from design bitmaps
 * that a host supplies through two process-wide hooks. The code's range decides how wide a glyph
 * is, and the measuring and drawing halves must agree on that. TPDFPlugin_FontGlyphBox and
 * TPDFPlugin_FontGlyphBitmap take sizes beyond TOVA_PDFFONT_MAX_SIZE as well: they work at the
 * largest size and scale the result, while the two functions below them refuse such sizes.
 */
#include "tova/noredist/pdf/nppdf/tova_pdf_stubprocs.h"

#include <cstring>

#include "glyph/glyph_renderer.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// Also the largest advance accepted: a proportional glyph with advance 73 is as wide as the whole
// grid.
constexpr int32_t kGrid = 73;
constexpr int32_t kHalfGrid = 37;

enum class Range { Proportional, Half, Full, Beyond };

Range CodeRange(int32_t code)
{
    if (code < 0 || code > TOVA_PDFFONT_LAST_CODE) return Range::Beyond;
    // The tests build on each other, so their order matters: 230 is Proportional, 231 Half, 633
    // Full, 8718 Half again and 8720 Full.
    if (code <= 230) return Range::Proportional;
    if (code <= 632) return Range::Half;
    if (code <= 8717) return Range::Full;
    if (code <= 8719) return Range::Half;
    return Range::Full;
}

// No glyph data of the built-in font is read here; a host that has it installs it.
tova_bool NoGlyph(int32_t, TPDFGlyphSource*) { return tova_false; }
// 0 lies below the least advance accepted, so proportional codes are refused until a host installs
// its own proc.
int32_t NoAdvance(int32_t) { return 0; }

TPDFGlyphSourceProc gGlyphSource = NoGlyph;
TPDFGlyphAdvanceProc gGlyphAdvance = NoAdvance;

// Where design line j of a grid of g lines falls in a target of n lines, and
// the part of it (in 1/g of a target line) that stays in that line.
struct Share {
    int32_t fLine;
    int32_t fShare;
};

Share LineShare(int32_t j, int32_t n, int32_t g)
{
    const int32_t line = j * n / g;
    const int32_t room = g * (line + 1) - j * n;
    return Share{line, room < n ? room : n};
}

void Accumulate(uint8_t* block, int32_t width, int32_t height, int32_t x, int32_t y, int32_t value)
{
    // The callers also pass the line and column after the last one; those shares are dropped here
    // instead of being tested for at each call.
    if (x < 0 || y < 0 || x >= width || y >= height || value <= 0) return;
    // Full coverage sums to 256 and would wrap: the byte saturates instead.
    const int32_t sum = block[y * width + x] + value;
    block[y * width + x] = uint8_t(sum > 255 ? 255 : sum);
}

// Area coverage of the design pixels (every step-th row and column) onto a
// width x height block.
void AreaScale(const TPDFGlyphSource& glyph, int32_t step, int32_t width, int32_t height, uint8_t* block)
{
    const int32_t cols = (glyph.fColumns + step - 1) / step;
    const int32_t rows = (glyph.fRows + step - 1) / step;
    // A design pixel has height * width parts, and a target pixel takes cols * rows of them. On a
    // 4 x 4 grid scaled to 2 x 2, a set pixel adds 2 * 2 * 256 / 16 = 64, and four of them fill a
    // target pixel.
    const int32_t divisor = cols * rows;
    memset(block, 0, size_t(width) * size_t(height));
    for (int32_t r = 0; r < rows; r++) {
        const Share rs = LineShare(r, height, rows);
        for (int32_t c = 0; c < cols; c++) {
            if (!glyph.fBits[(r * step) * glyph.fColumns + c * step]) continue;
            const Share cs = LineShare(c, width, cols);
            const int32_t a = rs.fShare, b = cs.fShare;
            Accumulate(block, width, height, cs.fLine, rs.fLine, a * b * 256 / divisor);
            Accumulate(block, width, height, cs.fLine + 1, rs.fLine, a * (width - b) * 256 / divisor);
            Accumulate(block, width, height, cs.fLine, rs.fLine + 1, (height - a) * b * 256 / divisor);
            Accumulate(block, width, height, cs.fLine + 1, rs.fLine + 1, (height - a) * (width - b) * 256 / divisor);
        }
    }
}

void BilinearScale(const TPDFGlyphSource& glyph, int32_t width, int32_t height, uint8_t* block)
{
    const int32_t rows = glyph.fRows, cols = glyph.fColumns;
    // Row r + 1 and column c + 1 may lie past the edge; the last row or column is then repeated.
    auto at = [&](int32_t r, int32_t c) -> int32_t {
        r = r < rows ? r : rows - 1;
        c = c < cols ? c : cols - 1;
        return glyph.fBits[r * cols + c] ? 255 : 0;
    };
    for (int32_t i = 0; i < height; i++) {
        const int32_t r = i * rows / height;
        // The distance from row r to the next in 1/256: 73 rows onto height 100 give r = 0 and fr
        // = 186 for i = 1.
        const int32_t fr = i * rows * 256 / height - 256 * r;
        for (int32_t k = 0; k < width; k++) {
            const int32_t c = k * cols / width;
            const int32_t fc = k * cols * 256 / width - 256 * c;
            // The weights sum to 255 but the shift divides by 256, so solid ink comes out as 254
            // here and 253 after the second pass, not 255.
            const int32_t top = (at(r, c) * (255 - fc) + at(r, c + 1) * fc) >> 8;
            const int32_t bottom = (at(r + 1, c) * (255 - fc) + at(r + 1, c + 1) * fc) >> 8;
            block[i * width + k] = uint8_t((top * (255 - fr) + bottom * fr) >> 8);
        }
    }
}

}  // namespace

void TPDFPlugin_SetGlyphSource(TPDFGlyphSourceProc proc) { gGlyphSource = proc ? proc : NoGlyph; }
void TPDFPlugin_SetGlyphAdvance(TPDFGlyphAdvanceProc proc) { gGlyphAdvance = proc ? proc : NoAdvance; }

int32_t TPDFPlugin_FontCIDCheck(const char* registry, const char* ordering, int32_t supplement, int32_t kind,
                                int32_t* out_a, int32_t* out_b)
{
    if (out_a) *out_a = 0;
    if (out_b) *out_b = 0;
    // Both names are compared as prefixes, so an ordering that goes on after Japan1 passes too.
    const bool japan1 = registry && ordering && strncmp(registry, "Adobe", 5) == 0 && strncmp(ordering, "Japan1", 6) == 0;
    return japan1 && supplement >= 0 && (kind == 0 || kind == 1) ? 0 : -5;
}

int32_t TPDFPlugin_GlyphMetrics(int32_t code, int32_t width, int32_t height, int32_t* out_width, int32_t* out_height)
{
    const Range range = CodeRange(code);
    if (range == Range::Beyond) return TOVA_PDFFONT_E_CODE;
    if (width < 1 || width > TOVA_PDFFONT_MAX_SIZE) return TOVA_PDFFONT_E_WIDTH;
    if (height < 1 || height > TOVA_PDFFONT_MAX_SIZE) return TOVA_PDFFONT_E_HEIGHT;
    int32_t box_width = width;
    if (range == Range::Half) {
        // Width 1 stays 1 instead of becoming 0; 25 gives 12.
        box_width = (width == 1 ? 2 : width) / 2;
    } else if (range == Range::Proportional) {
        const int32_t advance = gGlyphAdvance(code);
        if (advance < 4 || advance > kGrid) return -1;
        // The width follows from the height, and the width argument is merely range-checked:
        // height 40 with advance 36 gives 40 * 36 / 73 = 19.
        box_width = height * advance / kGrid;
    }
    *out_width = box_width;
    *out_height = height;
    return 0;
}

int32_t TPDFPlugin_FontGlyphBox(int32_t, int32_t code, int32_t width, int32_t height, TDocJoinRect* out_box)
{
    // The second member of the result is minus 8/9 of the height: a height of 45 gives -40.
    int32_t box_width = 0, box_height = 0;
    if (width > TOVA_PDFFONT_MAX_SIZE || height > TOVA_PDFFONT_MAX_SIZE) {
        const int32_t result = TPDFPlugin_GlyphMetrics(code, TOVA_PDFFONT_MAX_SIZE, TOVA_PDFFONT_MAX_SIZE, &box_width,
                                                       &box_height);
        if (result != 0) return result;
        // Measured at the largest size just to learn the shape: equal sides make a box as wide as
        // the requested height, and anything narrower gets half of it.
        if (box_width == box_height) {
            box_width = height;
        } else {
            box_width = height / 2;
            tovaDebugPrintfPeer("font size: %d %d\n", height / 2, height);
        }
        box_height = height;
    } else {
        const int32_t result = TPDFPlugin_GlyphMetrics(code, width, height, &box_width, &box_height);
        if (result != 0) return result;
    }
    *out_box = TDocJoinRect{0, -(8 * box_height) / 9, box_width, box_height};
    return 0;
}

int32_t TPDFPlugin_RasterGlyph(int32_t code, int32_t width, int32_t height, uint8_t* buffer)
{
    const Range range = CodeRange(code);
    if (range == Range::Beyond) return TOVA_PDFFONT_E_CODE;
    const int32_t width_limit = range == Range::Half ? TOVA_PDFFONT_MAX_SIZE / 2 : TOVA_PDFFONT_MAX_SIZE;
    if (width < 1 || width > width_limit) return TOVA_PDFFONT_E_WIDTH;
    if (height < 1 || height > TOVA_PDFFONT_MAX_SIZE) return TOVA_PDFFONT_E_HEIGHT;
    TPDFGlyphSource glyph{};
    if (!gGlyphSource(code, &glyph) || !glyph.fBits || glyph.fColumns < 1 || glyph.fRows < 1)
        return TOVA_PDFFONT_E_NOGLYPH;
    int32_t target_width = width;
    if (range == Range::Proportional) {
        const int32_t advance = gGlyphAdvance(code);
        if (advance < 4 || advance > kGrid) return TOVA_PDFFONT_E_NOGLYPH;
        // The width passed in covers the advance alone, so it is scaled up to the whole grid:
        // width 19 with advance 36 gives 38 columns. The copy at the end takes the first 19 of
        // them.
        target_width = width * kGrid / advance;
    }
    const bool half = range == Range::Half;
    const int32_t small_width = half ? kHalfGrid / 2 : kHalfGrid - 1;
    const int32_t large_width = half ? kHalfGrid - 1 : kGrid - 1;
    // A turned glyph is scaled on its own sides, then turned back.
    const int32_t scaled_width = glyph.fTurned ? height : target_width;
    const int32_t scaled_height = glyph.fTurned ? target_width : height;
    auto* block = static_cast<uint8_t*>(tova_std_memory_alloc(scaled_width * scaled_height));
    if (!block) return TOVA_E_NOMEM;
    // For a full-width code 36 x 36 reads every second design pixel, 37 x 36 reads them all, and a
    // width of 73 is interpolated. The limits are held against the requested width, not the scaled
    // one.
    if (width <= small_width && height <= kHalfGrid - 1)
        AreaScale(glyph, 2, scaled_width, scaled_height, block);
    else if (width > large_width || height > kGrid - 1)
        BilinearScale(glyph, scaled_width, scaled_height, block);
    else
        AreaScale(glyph, 1, scaled_width, scaled_height, block);
    for (int32_t i = 0; i < height; i++) {
        for (int32_t k = 0; k < width; k++) {
            // A turned glyph swaps rows and columns: with height 10, the pixel in row 0, column 3
            // comes from row 3, column 9 of the block.
            const uint8_t value = glyph.fTurned ? block[k * scaled_width + (height - 1 - i)] : block[i * scaled_width + k];
            // 128 reads as a marker value further on.
            buffer[i * width + k] = value == 128 ? 129 : value;
        }
    }
    tova_std_memory_free(block);
    return 0;
}

int32_t TPDFPlugin_FontGlyphBitmap(int32_t, int32_t code, int32_t, int32_t, int32_t width, int32_t height,
                                   uint8_t* buffer)
{
    void* work = tova_std_memory_alloc(TOVA_PDFFONT_WORK_AREA);
    if (!work) return TOVA_E_NOMEM;
    int32_t result = 0;
    if (width <= TOVA_PDFFONT_MAX_SIZE && height <= TOVA_PDFFONT_MAX_SIZE) {
        result = TPDFPlugin_RasterGlyph(code, width, height, buffer);
    } else if (width < 1 || height < 1) {
        result = width < 1 ? TOVA_PDFFONT_E_WIDTH : TOVA_PDFFONT_E_HEIGHT;
    } else {
        // Unequal sides give the width as a percentage of the height, rounded down after adding
        // half a percent: 150 x 300 gives 15150 / 300 = 50.
        const int32_t side = width == height ? TOVA_PDFFONT_MAX_SIZE
                                             : int32_t((int64_t(width) * 100 + height / 2) / height);
        // The raster at the largest size goes into the work area (the caller's
        // block may be smaller), then is resampled into the caller's block.
        auto* raster = static_cast<uint8_t*>(work);
        // Tested before drawing, because TPDFPlugin_RasterGlyph does not know how large its buffer
        // is.
        if (int64_t(side) * TOVA_PDFFONT_MAX_SIZE > TOVA_PDFFONT_WORK_AREA) result = TOVA_PDFFONT_E_WIDTH;
        if (result == 0) result = TPDFPlugin_RasterGlyph(code, side, TOVA_PDFFONT_MAX_SIZE, raster);
        if (result == 0) {
            // The caller's buffer is written last, so on this path a failure leaves it as it was.
            auto* out = static_cast<uint8_t*>(tova_std_memory_alloc(width * height));
            if (!out) {
                result = TOVA_E_NOMEM;
            } else {
                TGlyphRenderer_Resample(raster, side, TOVA_PDFFONT_MAX_SIZE, width, height, out);
                memcpy(buffer, out, size_t(width) * size_t(height));
                tova_std_memory_free(out);
            }
        }
    }
    tova_std_memory_free(work);
    return result;
}
