// The services the kernel lends the PDF glue library: one table, filled once
// per process, through which the glue reaches memory, strings, the document's
// sparse store, geometry, files and the built-in Japanese font.
#pragma once

#include "common/docjoin_interface.h"
#include "tova/libtova/string/tova_string.h"

enum : int32_t {
    TOVA_PDFFONT_E_CODE = -10,     // beyond the font
    TOVA_PDFFONT_E_NOGLYPH = -11,  // the font has no glyph for the code
    TOVA_PDFFONT_E_WIDTH = -13,
    TOVA_PDFFONT_E_HEIGHT = -14,
};

inline constexpr int32_t TOVA_PDFFONT_MAX_SIZE = 100;
inline constexpr int32_t TOVA_PDFFONT_LAST_CODE = 9353;
inline constexpr int32_t TOVA_PDFFONT_WORK_AREA = 153300;

// One glyph of the built-in font on its design grid (73 x 73, half-width
// glyphs 37 columns x 73 rows), one byte per design pixel, 0 or 1.
struct TPDFGlyphSource {
    const uint8_t* fBits;
    int32_t fColumns;
    int32_t fRows;
    tova_bool fTurned;  // stored a quarter turn round; scaled with the sides exchanged
};
// The font's glyph of a code: false when it has none. Tests install their own.
using TPDFGlyphSourceProc = tova_bool (*)(int32_t code, TPDFGlyphSource* out_glyph);
void TPDFPlugin_SetGlyphSource(TPDFGlyphSourceProc proc);
// The advance of a proportional code (0..230) out of 73.
using TPDFGlyphAdvanceProc = int32_t (*)(int32_t code);
void TPDFPlugin_SetGlyphAdvance(TPDFGlyphAdvanceProc proc);

void TPDFPlugin_FillStubProcs(TPDFStubProcs* procs);

// ---- Counted strings: a 32-bit count, the bytes, two zero bytes ----
void* TPDFPlugin_NewCountedString(int32_t count);
void TPDFPlugin_FreeCountedString(void* string);
// A kernel string of the counted string's text converted between charsets.
TString TPDFPlugin_CountedToString(const void* string, int32_t from_charset, int32_t to_charset,
                                   int32_t* out_charset);
void* TPDFPlugin_DupCountedString(const void* string);

// ---- Kernel memory beside the glue's memory peer (no slot carries it) ----
// none -> a new block; size 0 -> the block freed, none; else the block
// resized (none, and the block kept, when that fails).
void* TPDFPlugin_MemoryReallocate(void* block, size_t size);

// ---- Fonts ----
int32_t TPDFPlugin_FontCIDCheck(const char* registry, const char* ordering, int32_t supplement, int32_t kind,
                                int32_t* out_a, int32_t* out_b);
// The box of a code's glyph at a size: 0, or a font error.
int32_t TPDFPlugin_GlyphMetrics(int32_t code, int32_t width, int32_t height, int32_t* out_width, int32_t* out_height);
int32_t TPDFPlugin_FontGlyphBox(int32_t ignored, int32_t code, int32_t width, int32_t height, TDocJoinRect* out_box);
// width x height 8-bit coverage values; the buffer stays as it was on failure.
int32_t TPDFPlugin_FontGlyphBitmap(int32_t ignored, int32_t code, int32_t a, int32_t b, int32_t width, int32_t height,
                                   uint8_t* buffer);
int32_t TPDFPlugin_RasterGlyph(int32_t code, int32_t width, int32_t height, uint8_t* buffer);
const uint8_t* TPDFPlugin_FontCMapData(const char* name, int32_t* out_length);
