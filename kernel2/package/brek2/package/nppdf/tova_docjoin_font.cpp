// The PDF kit's host font of the Japanese collection over the built-in
// bitmap font. Geometry is 16.16 fixed point as the kit gives it.
#include "tova_docjoin_font.h"

#include "application/win32/sk3atx/pdfpeer/tova_pdf_peer.h"
#include "glyph/glyph_renderer.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

#include <climits>
#include <cstring>
#include <initializer_list>

namespace tova2 {

namespace {

// Borrowed pointer, neither copied nor freed here. Until one is installed, glyphs 0 to 230 have no
// metrics and RenderGlyph leaves its bitmap blank.
const uint8_t* gFontData = nullptr;

constexpr int32_t kOne = 0x10000;
constexpr int32_t kAdvanceSubTable = 1;

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }
// 16.16 product truncated toward zero.
int64_t FixMul(int64_t a, int64_t b) { return a * b / kOne; }
// Truncates toward zero, so -1.5 becomes -1 and not -2.
int32_t Pixels(int64_t fixed) { return static_cast<int32_t>(fixed / kOne); }

uint32_t ReadBE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// These glyphs take half of the requested width, which is why TBitmapFont_GlyphSize asks for at
// least 2 pixels for them.
bool IsHalfWidth(int32_t glyph) { return (glyph >= 231 && glyph <= 632) || glyph == 8718 || glyph == 8719; }

// The glyph matrix split into the pixel size and the unit matrix (y turned downward).
struct UnitMatrix {
    int32_t fWidth, fHeight;
    int64_t fA, fB, fC, fD, fE, fF;
};

// With a = 12.0 and b = 0 the width is 12 and fA is 1.0. The sum of magnitudes serves upright and
// quarter-turned matrices alike, since one term is then 0.
UnitMatrix Split(const int32_t m[6])
{
    UnitMatrix u{};
    u.fWidth = Pixels(Abs64(m[0]) + Abs64(m[1]));
    u.fHeight = Pixels(Abs64(m[2]) + Abs64(m[3]));
    // A size of at least 1 keeps the divisions below from dividing by zero and gives the metrics a
    // size to work with.
    if (u.fWidth < 1) u.fWidth = 1;
    if (u.fHeight < 1) u.fHeight = 1;
    u.fA = m[0] / u.fWidth;
    u.fB = m[1] / u.fWidth;
    // The bitmap's rows run downward from a negative y, so the second matrix row is negated to
    // match.
    u.fC = -int64_t(m[2]) / u.fHeight;
    u.fD = -int64_t(m[3]) / u.fHeight;
    u.fE = m[4];
    u.fF = m[5];
    return u;
}

// The glyph's advance in whole pixels; the glyph box width without one.
int32_t AdvancePixels(const TPDFFontHostFont* font, int32_t glyph, const int32_t m[6], int32_t box_width)
{
    int32_t advance = font->fWidths.fDefaultWidth;
    int32_t width = 0;
    // The callback's width replaces the default only when it reports one. A width of 0 from either
    // source falls back to the box width.
    if (font->fWidths.fWidth && font->fWidths.fWidth(font->fWidths.fUser, glyph, &width)) advance = width;
    if (advance == 0) return box_width;
    // A width of 0.5 (32768) under a = 12.0 gives 6 pixels. The sign is put back at the end, so a
    // negative width yields a negative advance.
    int64_t product = FixMul(Abs64(m[0]) + Abs64(m[1]), Abs64(advance));
    if (product > INT32_MAX) product = INT32_MAX;
    const int32_t pixels = Pixels(product);
    return advance < 0 ? -pixels : pixels;
}

void SetRect(TRect* r, int32_t x, int32_t y, int32_t w, int32_t h) { *r = TRect{x, y, w, h}; }

// The inverse of the unit matrix; the identity where it cannot be had.
void Invert(const UnitMatrix& u, int64_t inv[4])
{
    // The determinant is 16.16 too, so each part is scaled by kOne before the division. For a =
    // 1.0 and d = -1.0 it is -65536, giving 1.0 and -1.0 back.
    const int64_t det = FixMul(u.fA, u.fD) - FixMul(u.fB, u.fC);
    const int64_t parts[4] = {u.fD, -u.fB, -u.fC, u.fA};
    bool overflow = det == 0;
    for (int i = 0; i < 4 && !overflow; ++i) {
        inv[i] = parts[i] * kOne / det;
        overflow = inv[i] > INT32_MAX || inv[i] < INT32_MIN;
    }
    // Split keeps the entries below 2.0 in magnitude, so a quotient can overflow only when the
    // determinant is under 1.0. A determinant of 0 skips the loop and also ends up here.
    if (overflow && Abs64(det) < kOne) {
        inv[0] = kOne, inv[1] = 0, inv[2] = 0, inv[3] = kOne;
    }
}

}  // namespace

void TPDFFontHost_SetFontData(const uint8_t* font) { gFontData = font; }
const uint8_t* TPDFFontHost_FontData() { return gFontData; }

// The outputs are written only on success, so callers set them to 0 beforehand.
int32_t TBitmapFont_GlyphSize(const uint8_t* font, int32_t glyph, int32_t width, int32_t height, int32_t* out_width,
                              int32_t* out_height)
{
    const bool proportional = glyph >= 0 && glyph <= 230;
    const int32_t least = IsHalfWidth(glyph) ? 2 : 1;
    if (width < least || width > TOVA_BITMAPFONT_MAX_SIZE) return TOVA_BITMAPFONT_E_WIDTH;
    if (height < 1 || height > TOVA_BITMAPFONT_MAX_SIZE) return TOVA_BITMAPFONT_E_HEIGHT;
    int32_t glyph_width = width;
    if (proportional) {
        // The byte at 7 must exceed the subtable index before that subtable's offset is read.
        if (!font || font[7] <= kAdvanceSubTable) return TOVA_BITMAPFONT_E_ADVANCE;
        // The big-endian offset is relative to the start of the font block and leads to one
        // advance byte per glyph.
        const int32_t v = font[ReadBE32(font + 8 + 4 * kAdvanceSubTable) + uint32_t(glyph)];
        if (v < 4 || v > TOVA_BITMAPFONT_ADVANCE_UNITS) return TOVA_BITMAPFONT_E_ADVANCE;
        // Proportional widths follow the height, not the requested width: height 24 with an
        // advance of 20 gives 24 * 20 / 37 = 12.
        glyph_width = height * v / TOVA_BITMAPFONT_ADVANCE_UNITS;
    } else if (IsHalfWidth(glyph)) {
        glyph_width = width / 2;
    }
    *out_width = glyph_width;
    *out_height = height;
    return 0;
}

tova_bool TPDFFontHost_CanServe(const char* registry, const char* ordering, int32_t supplement, int32_t writing_mode)
{
    if (!registry || !ordering) return tova_false;
    // Only the leading 5 and 6 characters are compared, so longer names with these beginnings are
    // accepted as well.
    return std::strncmp(registry, "Adobe", 5) == 0 && std::strncmp(ordering, "Japan1", 6) == 0 && supplement >= 0 &&
           (writing_mode == 0 || writing_mode == 1);
}

TPDFFontHostFont* TPDFFontHost_NewFont(KitContext* kit, const TPDFFontHostWidths* widths, const char* registry,
                                       const char* ordering, int32_t supplement, int32_t writing_mode)
{
    // The check comes before the allocation, so a refused collection leaves nothing to free.
    if (!TPDFFontHost_CanServe(registry, ordering, supplement, writing_mode)) Kit_Throw(kit->fFz, kKitRuntime, 1);
    // Zeroed memory makes the font valid without widths: no callback and a default of 0, which
    // AdvancePixels turns into the box width.
    auto* font = static_cast<TPDFFontHostFont*>(fz_calloc(kit->fFz, 1, sizeof(TPDFFontHostFont)));
    for (TRect* r : {&font->fGlyphBox, &font->fGlyphBoxKept, &font->fPlacedBox, &font->fDeviceBox}) SetRect(r, 0, 0, 1, 1);
    // The struct is copied, but fUser still points to the caller's data, which must outlive the
    // font.
    if (widths) font->fWidths = *widths;
    return font;
}

void TPDFFontHost_DeleteFont(KitContext* kit, TPDFFontHostFont* font) { fz_free(kit->fFz, font); }

void TPDFFontHost_GlyphSize(int32_t, int32_t glyph, int32_t width, int32_t height, TRect* out_rect)
{
    int32_t w = 0, h = 0;
    // Above 48 pixels the font has no metrics, so the glyph is measured at 48 x 48 just to tell
    // square from narrow. At height 60 a square glyph gets 60 x 60 and a narrow one 30 x 60.
    if (width > TOVA_BITMAPFONT_MAX_SIZE || height > TOVA_BITMAPFONT_MAX_SIZE) {
        (void)TBitmapFont_GlyphSize(gFontData, glyph, TOVA_BITMAPFONT_MAX_SIZE, TOVA_BITMAPFONT_MAX_SIZE, &w, &h);
        if (w == h) {
            w = height;
        } else {
            w = height / 2;
            tovaDebugPrintfPeer("font size: %d %d\n", height / 2, height);
        }
        h = height;
    } else {
        (void)TBitmapFont_GlyphSize(gFontData, glyph, width, height, &w, &h);
    }
    // The negative top puts the box above the baseline, with its bottom edge at y = 0.
    SetRect(out_rect, 0, -h, w, h);
}

void TPDFFontHost_RenderGlyph(int32_t, int32_t glyph, int32_t width, int32_t height, uint8_t* out_bitmap)
{
    if (width < 1 || height < 1) return;
    // Clearing comes first so that each early return below leaves a blank bitmap.
    std::memset(out_bitmap, 0, size_t(width) * size_t(height));
    if (!gFontData) return;
    // The weight tables are built on the first call that finds a font installed, then shared by
    // later calls.
    static TGlyphWeightTables weights;
    static bool made = false;
    if (!made) {
        TGlyphRenderer_MakeWeights(&weights);
        made = true;
    }
    auto* area = static_cast<uint8_t*>(tova_std_memory_alloc(TOVA_BITMAPFONT_WORK_AREA));
    if (!area) return;
    const TGlyphRendererWork work{area, &weights};
    (void)TGlyphRenderer_RenderForHost(gFontData, glyph, width, height, out_bitmap, &work);
    tova_std_memory_free(area);
}

// Besides the returned box this leaves fPlacedBox in the font, which DrawGlyph reads right after
// its call.
void TPDFFontHost_GlyphBox(TPDFFontHostFont* font, int32_t glyph, const int32_t matrix[6], int32_t out_box[4])
{
    const UnitMatrix u = Split(matrix);
    TPDFFontHost_GlyphSize(font->fFontId, glyph, u.fWidth, u.fHeight, &font->fGlyphBox);
    font->fGlyphBoxKept = font->fGlyphBox;
    const int32_t advance = AdvancePixels(font, glyph, matrix, font->fGlyphBox.fWidth);
    TRect placed = font->fGlyphBox;
    // A narrow box is centred in its advance: width 6 in advance 12 moves right by 3 + 1. A box as
    // wide or wider takes the advance as its width.
    if (placed.fWidth < advance) placed.fX += (advance - placed.fWidth) / 2 + 1;
    else placed.fWidth = advance;
    font->fPlacedBox = placed;
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    // Bit 0 of the corner number picks the right edge and bit 1 the bottom edge; all four are
    // needed because a turn can make any corner the extreme one.
    for (int corner = 0; corner < 4; ++corner) {
        const int64_t px = int64_t(placed.fX + ((corner & 1) ? placed.fWidth : 0)) * kOne;
        const int64_t py = int64_t(placed.fY + ((corner & 2) ? placed.fHeight : 0)) * kOne;
        const int64_t x = FixMul(px, u.fA) + FixMul(py, u.fC) + u.fE;
        const int64_t y = FixMul(px, u.fB) + FixMul(py, u.fD) + u.fF;
        left = x < left ? x : left;
        right = x > right ? x : right;
        top = y < top ? y : top;
        bottom = y > bottom ? y : bottom;
    }
    out_box[0] = Pixels(left);
    out_box[1] = Pixels(top);
    out_box[2] = Pixels(right);
    out_box[3] = Pixels(bottom);
    SetRect(&font->fDeviceBox, out_box[0], out_box[1], out_box[2] - out_box[0], out_box[3] - out_box[1]);
}

void TPDFFontHost_DrawGlyph(KitContext* kit, TPDFFontHostFont* font, int32_t glyph, const int32_t matrix[6],
                            const TPDFFontHostRaster* raster, int32_t format, int32_t)
{
    if (format != TOVA_PDFFONTHOST_RASTER_8BIT) Kit_Throw(kit->fFz, kKitRuntime, 1);
    int32_t box[4];
    TPDFFontHost_GlyphBox(font, glyph, matrix, box);
    const TRect placed = font->fPlacedBox;
    // A zero or negative advance, or failed metrics, can leave a box with no area; nothing is
    // drawn then.
    if (placed.fWidth < 1 || placed.fHeight < 1) return;
    auto* bitmap = static_cast<uint8_t*>(TPDFPeer_MemoryAlloc(placed.fWidth * placed.fHeight));
    if (!bitmap) return;
    TPDFFontHost_RenderGlyph(font->fFontId, glyph, placed.fWidth, placed.fHeight, bitmap);
    // The box is cut to the raster's clip, so the loops write no pixel outside it. Without an
    // overlap they do not run.
    const int32_t left = box[0] > raster->fClipLeft ? box[0] : raster->fClipLeft;
    const int32_t top = box[1] > raster->fClipTop ? box[1] : raster->fClipTop;
    const int32_t right = box[2] < raster->fClipRight ? box[2] : raster->fClipRight;
    const int32_t bottom = box[3] < raster->fClipBottom ? box[3] : raster->fClipBottom;
    const UnitMatrix u = Split(matrix);
    const int32_t a = matrix[0], b = matrix[1], c = matrix[2], d = matrix[3];
    int64_t inv[4] = {kOne, 0, 0, kOne};
    // Upright and quarter-turned glyphs map pixels by index alone, without rounding losses; only
    // other angles need the inverse matrix.
    const bool upright = b == 0 && c == 0;
    const bool quarter = !upright && a == 0 && d == 0;
    if (!upright && !quarter) Invert(u, inv);
    const int32_t w = placed.fWidth, h = placed.fHeight;
    for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = left; x < right; ++x) {
            const int32_t i = y - box[1], j = x - box[0];
            int32_t row = 0, col = 0;
            if (upright && a >= 0) {
                row = i, col = j;
            } else if (upright) {
                // A negative a is drawn as a half turn: the last row and column come first.
                row = h - 1 - i, col = w - 1 - j;
            } else if (quarter && b < 0) {
                col = w - 1 - i, row = j;
            } else if (quarter) {
                col = i, row = h - 1 - j;
            } else {
                // Device pixels are carried back to glyph space: the origin is subtracted, the
                // inverse applied, then the placed box's offset removed to get bitmap indices.
                const int64_t rx = x - Pixels(u.fE), ry = y - Pixels(u.fF);
                col = Pixels(rx * inv[0] + ry * inv[2]) - placed.fX;
                row = Pixels(rx * inv[1] + ry * inv[3]) - placed.fY;
            }
            // The device box of a slanted glyph also covers corners outside the bitmap, and
            // truncation can step over an edge.
            if (row < 0 || row >= h || col < 0 || col >= w) continue;
            const uint8_t coverage = bitmap[row * w + col];
            // Zero coverage is skipped so that a blank part of this glyph's box does not erase a
            // neighbour already in the raster.
            if (coverage != 0) raster->fBuffer[y * raster->fRowBytes + x] = coverage;
        }
    }
    TPDFPeer_MemoryFree(bitmap);
}

int32_t TPDFFontHost_Constant(int32_t* out_value)
{
    *out_value = TOVA_PDFFONTHOST_CONSTANT;
    return 0;
}

}  // namespace tova2
