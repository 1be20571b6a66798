// The host font the PDF kit takes for the Japanese CID collection that
// handset documents name without embedding it: glyphs of the kernel's
// built-in bitmap font, measured and drawn into the kit's 8-bit coverage
// rasters under any glyph matrix.
#pragma once

#include "kernel/tova/libtova/guibase/tova_rect.h"
#include "outside/pdfkit/pdfkit.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

inline constexpr int32_t TOVA_BITMAPFONT_MAX_SIZE = 48;
inline constexpr int32_t TOVA_BITMAPFONT_ADVANCE_UNITS = 37;
inline constexpr int32_t TOVA_BITMAPFONT_WORK_AREA = 37000;
inline constexpr int32_t TOVA_BITMAPFONT_E_WIDTH = -14;
inline constexpr int32_t TOVA_BITMAPFONT_E_HEIGHT = -15;
inline constexpr int32_t TOVA_BITMAPFONT_E_ADVANCE = -18;
inline constexpr int32_t TOVA_PDFFONTHOST_CONSTANT = 100;
inline constexpr int32_t TOVA_PDFFONTHOST_RASTER_8BIT = 8;

// The built-in font's data block; the host installs it (nil: no glyph is drawn).
void TPDFFontHost_SetFontData(const uint8_t* font);
const uint8_t* TPDFFontHost_FontData();

// The glyph's size at width x height pixels: 0, or a TOVA_BITMAPFONT_E_ code.
int32_t TBitmapFont_GlyphSize(const uint8_t* font, int32_t glyph, int32_t width, int32_t height, int32_t* out_width,
                              int32_t* out_height);

// The kit's widths of the font's glyphs, 16.16 parts of the em.
struct TPDFFontHostWidths {
    void* fUser;
    tova_bool (*fWidth)(void* user, int32_t glyph, int32_t* out_width);  // 0: the glyph has none
    int32_t fDefaultWidth;
};

struct TPDFFontHostFont {
    int32_t fFontId;
    int32_t fWritingMode;
    TRect fGlyphBox;
    TRect fGlyphBoxKept;
    TRect fPlacedBox;
    TRect fDeviceBox;
    TPDFFontHostWidths fWidths;
};

// The kit's 8-bit raster: its buffer, row stride and clip (right and bottom excluded).
struct TPDFFontHostRaster {
    uint8_t* fBuffer;
    int32_t fRowBytes;
    int32_t fClipLeft, fClipTop, fClipRight, fClipBottom;
};

tova_bool TPDFFontHost_CanServe(const char* registry, const char* ordering, int32_t supplement, int32_t writing_mode);
// Raises the kit's error 1 when the collection cannot be served.
TPDFFontHostFont* TPDFFontHost_NewFont(KitContext* kit, const TPDFFontHostWidths* widths, const char* registry,
                                       const char* ordering, int32_t supplement, int32_t writing_mode);
void TPDFFontHost_DeleteFont(KitContext* kit, TPDFFontHostFont* font);

// (0, -h, w, h): the glyph at that size; the metrics' failure leaves 0 x 0.
void TPDFFontHost_GlyphSize(int32_t font_id, int32_t glyph, int32_t width, int32_t height, TRect* out_rect);
// A width x height coverage bitmap; left blank when it cannot be drawn.
void TPDFFontHost_RenderGlyph(int32_t font_id, int32_t glyph, int32_t width, int32_t height, uint8_t* out_bitmap);

// The font's three procedures. The glyph box is left, top, right, bottom in
// device pixels; matrix is a, b, c, d, e, f in 16.16.
void TPDFFontHost_GlyphBox(TPDFFontHostFont* font, int32_t glyph, const int32_t matrix[6], int32_t out_box[4]);
// Raises the kit's error 1 for a raster of another format.
void TPDFFontHost_DrawGlyph(KitContext* kit, TPDFFontHostFont* font, int32_t glyph, const int32_t matrix[6],
                            const TPDFFontHostRaster* raster, int32_t format, int32_t flags);
int32_t TPDFFontHost_Constant(int32_t* out_value);

}  // namespace tova2
