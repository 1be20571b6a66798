// Glyph renderer: one character of the handset's built-in bitmap font as a
// grey-level bitmap, for the PDF viewers' CID-font glyph service.
//
// The font is one read-only block:
//   byte 7        number of sub-tables (6 used)
//   from byte 8   one 4-byte big-endian offset per sub-table, from the block's start
// Sub-table 1 holds one design width (4 to 37) per proportional code 0-230.
// Every other sub-table holds glyphs:
//   byte 0        cell width (37 full, 19 half width)
//   byte 1        cell height (37), scrambled with TOVA_GLYPH_HEIGHT_KEY
//   bytes 2-3     number of glyphs, big-endian
//   then one 3-byte big-endian entry per glyph: bit 23 the glyph has bitmap
//   data, bits 0-22 its record's offset in the sub-table (0: no glyph). Entry
//   byte p of the table is stored XOR the low byte of p.
// A glyph record is the 1-bit cell image, rows of (cell width / 8 + 1) bytes,
// most significant bit first, rows rounded up to a multiple of 8, each row
// after the first XOR the row above; stored as a presence mask of one bit per
// image byte (mask byte i XOR the low byte of i), then the image bytes whose
// mask bit is set (the c-th of them XOR the low byte of c).
#pragma once

#include <cstdint>

enum : int32_t {
    TOVA_GLYPH_E_CODE = -10,      // beyond every range of codes
    TOVA_GLYPH_E_INDEX = -11,     // beyond the sub-table's glyphs
    TOVA_GLYPH_E_MISSING = -12,   // the font has no glyph there
    TOVA_GLYPH_E_WIDTH = -14,
    TOVA_GLYPH_E_HEIGHT = -15,
    TOVA_GLYPH_E_FLAG = -16,
    TOVA_GLYPH_E_ROTATION = -17,
    TOVA_GLYPH_E_ADVANCE = -18,   // a proportional glyph's design width is out of range
};

inline constexpr int32_t TOVA_GLYPH_MAX_SIZE = 48;
inline constexpr int32_t TOVA_GLYPH_LAST_CODE = 9353;
inline constexpr int32_t TOVA_GLYPH_CELL = 37;       // full cell: 36 x 36 design in 37 x 37
inline constexpr int32_t TOVA_GLYPH_HALF_CELL = 19;  // half width: 18 x 36 in 19 x 37
inline constexpr int32_t TOVA_GLYPH_WORK_SIZE = 37000;
inline constexpr uint8_t TOVA_GLYPH_HEIGHT_KEY = 0x6B;

// The part of each source pixel (column) that falls into the first target
// pixel it touches, per target size n (row n - 1): area scaling's weights.
struct TGlyphWeightTables {
    uint8_t fFull[TOVA_GLYPH_CELL - 1][TOVA_GLYPH_CELL];
    uint8_t fHalf[TOVA_GLYPH_HALF_CELL - 1][TOVA_GLYPH_HALF_CELL];
};
void TGlyphRenderer_MakeWeights(TGlyphWeightTables* out);

// fBlock: TOVA_GLYPH_WORK_SIZE bytes of scratch (expanded cell, accumulators
// and the scaled image).
struct TGlyphRendererWork {
    uint8_t* fBlock;
    const TGlyphWeightTables* fWeights;
};

// Renders the glyph of the code at width x height into out (width x height
// grey levels, 0 background, 255 ink) turned by rotation (0, 90, 180, 270
// degrees; at 90 and 270 the rows are height long). 0 or a TOVA_GLYPH_E_ code;
// the codes of a glyph not found (-10 to -12) clear the output first.
int32_t TGlyphRenderer_Render(const uint8_t* font, int32_t code, int32_t width, int32_t height, int32_t flag,
                              int32_t rotation, uint8_t* out, const TGlyphRendererWork* work);

// The PDF host's glyph service: up to 48 x 48 the glyph as it is rendered
// (unturned); above 48 either way it is rendered at s x 48 (s = 48 for a
// square request, else width x 48 / height) and resampled to width x height.
// 0 or a TOVA_GLYPH_E_ code.
int32_t TGlyphRenderer_RenderForHost(const uint8_t* font, int32_t code, int32_t width, int32_t height, uint8_t* out,
                                     const TGlyphRendererWork* work);

// Stretches a grey-level image to width x height by nearest row and column;
// where two neighbouring columns take one source column, the second gets the
// average of that pixel and its right neighbour.
void TGlyphRenderer_Resample(const uint8_t* source, int32_t source_width, int32_t source_height, int32_t width,
                             int32_t height, uint8_t* out);
