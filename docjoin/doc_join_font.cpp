// PDF glue library: font binding (which fonts and CMaps the host offers) and UTF-16 text for the host.
#include "docjoin/doc_join_private.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

// Substitutes for fonts a document names but does not embed: [ordering][serif].
const char* const kSubstitutes[4][2] = {
    {"KozGoPro-Medium", "KozMinPro-Regular"},
    {"AdobeMingStd-Light", "AdobeMingStd-Light"},
    {"AdobeSongStd-Light", "AdobeSongStd-Light"},
    {"AdobeMyungjoStd-Medium", "AdobeMyungjoStd-Medium"},
};

// Builds a host string as a 4-byte length, the text and two zero bytes; the length leaves the
// zeros out. The pointer is to the length, so a caller that wants the characters adds 4. Null when
// the host gives no memory.
void* NewCounted(const char* text) {
    int32_t length = static_cast<int32_t>(strlen(text));
    auto* s = static_cast<uint8_t*>(TPDFStub_CountedStringNew(length));
    if (s != nullptr) {
        memcpy(s, &length, 4);
        memcpy(s + 4, text, static_cast<size_t>(length));
        s[4 + length] = s[5 + length] = 0;
    }
    return s;
}

// The font file the host holds for a name ("name.otf"), or null.
fz_font* LoadHostFont(fz_context* ctx, const char* name) {
    // OpenResource throws for a name it cannot open, so the name is looked up first and a miss
    // costs no exception.
    if (!DocJoinFont_HasResource(true, name)) {
        return nullptr;
    }
    fz_font* font = nullptr;
    fz_buffer* buffer = nullptr;
    // The buffer is assigned inside the try and read in the always block. Without fz_var its value
    // could be lost when an error jumps out.
    fz_var(buffer);
    fz_try(ctx) {
        buffer = DocJoinFont_OpenResource(ctx, true, name);
        font = fz_new_font_from_buffer(ctx, name, buffer, 0, 0);
    }
    fz_always(ctx) {
        // The new font holds its own reference to the buffer, so this drop ends only the local
        // one.
        fz_drop_buffer(ctx, buffer);
    }
    fz_catch(ctx) {
        // A font file MuPDF cannot read counts as no font. The error goes no further, and
        // LoadCJKFont moves on to its next candidate.
        font = nullptr;
    }
    return font;
}

// MuPDF asks for a composite font it cannot find: the host's font of that
// name, then the substitutes of its collection; null leaves MuPDF's own.
fz_font* LoadCJKFont(fz_context* ctx, const char* name, int ordering, int serif) {
    if (fz_font* font = LoadHostFont(ctx, name)) {
        return font;
    }
    // MuPDF numbers the collections differently from kSubstitutes, so the index is translated:
    // ordering 2 (Japan) becomes row 0, ordering 0 (CNS) becomes row 1.
    static const int32_t kOrderings[] = {/* FZ_ADOBE_CNS */ 1, /* FZ_ADOBE_GB */ 2, /* FZ_ADOBE_JAPAN */ 0, /* FZ_ADOBE_KOREA */ 3};
    if (ordering < 0 || ordering > 3) {
        return nullptr;
    }
    int32_t index = kOrderings[ordering];
    // Row 0 alone has two different names. In the other rows both columns are equal, and a second
    // try would repeat the first.
    for (int32_t which = 0; which < (index == 0 ? 2 : 1); which++) {
        if (fz_font* font = LoadHostFont(ctx, DocJoinFont_SubstituteName(index, serif != 0, which))) {
            return font;
        }
    }
    return nullptr;
}

}  // namespace

// Picks the column by style, with which 0 for the wanted style and anything else for the opposite
// one. For (0, false, 1) the style flips to serif and the result is KozMinPro-Regular. An ordering
// outside 0 to 3 gives null.
const char* DocJoinFont_SubstituteName(int32_t ordering, bool serif, int32_t which) {
    if (ordering < 0 || ordering > 3) {
        return nullptr;
    }
    // For Japan1 the other style of the pair is tried second.
    bool style = which == 0 ? serif : !serif;
    return kSubstitutes[ordering][style ? 1 : 0];
}

namespace {

// A resource's name: a font's with ".otf", a CMap's as it is; made in host
// memory, as long as the name is (null when there is none of it).
char* NewResourceName(bool font_kind, const char* name) {
    const char* suffix = font_kind ? ".otf" : "";
    size_t length = strlen(name);
    // Counts the terminator, so the second memcpy also ends the string: "KozGoPro-Medium" takes 15
    // + 5 = 20 bytes as a font, and a CMap name takes its length + 1.
    size_t ending = strlen(suffix) + 1;
    auto* resource = static_cast<char*>(TPDFStub_MemoryAllocate(length + ending));
    if (resource != nullptr) {
        memcpy(resource, name, length);
        memcpy(resource + length, suffix, ending);
    }
    return resource;
}

}  // namespace

// Tells whether the host knows the resource, without opening it. Running out of memory for the
// name also answers false, so callers treat that case as a missing resource.
bool DocJoinFont_HasResource(bool font_kind, const char* name) {
    char* resource = NewResourceName(font_kind, name);
    if (resource == nullptr) {
        return false;
    }
    int32_t length = 0;
    // The length is not looked at here. Data of length 0 still counts as held, and OpenResource
    // then turns to the file of that name.
    bool held = TPDFStub_FontResourceData(resource, &length) != nullptr || TPDFStub_MemoryQuery(resource) != 0;
    TPDFStub_MemoryFree(resource);
    return held;
}

// Passes the collection to the host as two counted strings and reports whether it accepts the
// font. The host's answer arrives through font and outline, which BindFont reads only after a true
// result.
bool DocJoinFont_IsHostCIDFont(const char* registry, const char* ordering, int32_t supplement, int32_t style,
                               int32_t* font, int32_t* outline) {
    void* r = NewCounted(registry);
    void* o = NewCounted(ordering);
    bool answer = false;
    if (r != nullptr && o != nullptr) {
        // The host gets the characters, 4 bytes past the length, and a result of 0 means yes.
        answer = TPDFStub_FontCIDCheck(static_cast<const char*>(r) + 4, static_cast<const char*>(o) + 4, supplement, style,
                                       font, outline) == 0;
    }
    // Either string may have failed on its own, so each is tested before it is freed.
    if (r != nullptr) {
        TPDFStub_CountedStringFree(r);
    }
    if (o != nullptr) {
        TPDFStub_CountedStringFree(o);
    }
    return answer;
}

// Returns a buffer the caller must drop, and throws instead of returning null. Data the host
// already has in memory is preferred; otherwise the file of the same name is read whole.
fz_buffer* DocJoinFont_OpenResource(fz_context* ctx, bool font_kind, const char* name) {
    char* resource = NewResourceName(font_kind, name);
    if (resource == nullptr) {
        // The lines below use the name without another test, so they rely on Kit_Throw not
        // returning.
        Kit_Throw(ctx, kKitRuntime, 0);
    }
    int32_t length = 0;
    const uint8_t* data = TPDFStub_FontResourceData(resource, &length);
    TPDFFile file = -1;
    if (data == nullptr || length <= 0) {
        file = TPDFStub_FileOpen(resource, 1);
    }
    // The name is needed up to the file open and is freed before the first later point that can
    // throw, so no error path has to free it.
    TPDFStub_MemoryFree(resource);
    if (data != nullptr && length > 0) {
        // The buffer refers to the host's bytes without copying or freeing them, so they must stay
        // in place as long as the buffer or a font made from it lives.
        return fz_new_buffer_from_shared_data(ctx, data, static_cast<size_t>(length));
    }
    // Both -1 and 0 count as a failed open.
    if (file == -1 || file == 0) {
        Kit_Throw(ctx, kKitRuntime, 1);
    }
    // Seeking to the end gives the size, and the second seek returns to the start. Without it the
    // read would begin at the end of the file.
    int32_t size = TPDFStub_FileSeek(file, 0, 2);
    if (size == -1 || TPDFStub_FileSeek(file, 0, 0) == -1) {
        // Closed by hand, because the throw happens before the try block whose always part closes
        // the file.
        TPDFStub_FileClose(file);
        Kit_Throw(ctx, kKitRuntime, 1);
    }
    fz_buffer* buffer = nullptr;
    fz_try(ctx) {
        // An empty file still asks for one byte of capacity; its length becomes 0 below.
        buffer = fz_new_buffer(ctx, static_cast<size_t>(size > 0 ? size : 1));
        int32_t got = TPDFStub_FileRead(file, buffer->data, size);
        // The length is what was really read, so a short read gives a shorter buffer and a failed
        // read an empty one, with no exception here.
        buffer->len = static_cast<size_t>(got > 0 ? got : 0);
    }
    fz_always(ctx) {
        TPDFStub_FileClose(file);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
    return buffer;
}

// Only the CJK hook is set. With null for the other two, MuPDF handles ordinary and fallback fonts
// by itself.
void DocJoinFont_Install(KitContext* kit) {
    fz_install_load_system_font_funcs(kit->fFz, nullptr, LoadCJKFont, nullptr);
}

// Works in two passes, one to count the UTF-16 units and one to write them, so the string is
// allocated once at its exact size. The caller owns the result, which is null when allocation
// fails. A count of 0 gives a valid empty string.
void* DocJoin_NewCountedUTF16(const int32_t* code_points, int32_t count) {
    int32_t units = 0;
    for (int32_t i = 0; i < count; i++) {
        // This test has to agree with the one in the writing loop; if the two differed, the writes
        // would not fit the size allocated.
        units += code_points[i] >= 0x10000 && code_points[i] <= 0x10FFFF ? 2 : 1;
    }
    int32_t bytes = units * 2;
    auto* s = static_cast<uint8_t*>(TPDFStub_CountedStringNew(bytes));
    if (s == nullptr) {
        return nullptr;
    }
    // The prefix counts bytes, not units, and leaves out the final zero: three units store 6.
    memcpy(s, &bytes, 4);
    uint8_t* at = s + 4;
    // Writes one unit with the low byte first, whatever the byte order of the processor, and moves
    // on by two bytes.
    auto put = [&at](uint32_t unit) {
        at[0] = static_cast<uint8_t>(unit & 0xFF);
        at[1] = static_cast<uint8_t>(unit >> 8);
        at += 2;
    };
    for (int32_t i = 0; i < count; i++) {
        // The cast turns negative values into very large ones, so a single comparison further down
        // catches them together with those above 0x10FFFF.
        auto cp = static_cast<uint32_t>(code_points[i]);
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            // Makes a surrogate pair. For 0x1F600 the high unit is 0xD800 + (0xF600 >> 10) =
            // 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00. The low part can skip the
            // subtraction because 0x10000 is a multiple of 0x400.
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            // A value outside Unicode is written as a question mark, one unit, as the first pass
            // counted it.
            put(cp > 0x10FFFF ? 63 : cp);
        }
    }
    put(0);
    return s;
}

// Decodes to code points first and leaves the encoding to DocJoin_NewCountedUTF16. The caller owns
// the result; null means that one of the two allocations failed.
void* DocJoin_NewCountedUTF16FromUTF8(const char* text) {
    int32_t length = static_cast<int32_t>(strlen(text));
    // Each UTF-8 sequence is one code point: the byte count bounds the count.
    int32_t stack[512];
    // Texts of up to 512 bytes use the stack. Comparing the pointer with the stack array later
    // decides whether there is anything to free.
    int32_t* points = length <= 512 ? stack : static_cast<int32_t*>(TPDFStub_MemoryAllocate(sizeof(int32_t) * static_cast<size_t>(length)));
    if (points == nullptr) {
        return nullptr;
    }
    int32_t count = 0;
    for (const char* p = text; *p != 0;) {
        int c = 0;
        // Malformed bytes decode to the replacement character and still move the pointer on by at
        // least one, so the loop ends and never writes more than length entries.
        p += fz_chartorune(&c, p);
        points[count++] = c;
    }
    void* s = DocJoin_NewCountedUTF16(points, count);
    if (points != stack) {
        TPDFStub_MemoryFree(points);
    }
    return s;
}

// ---- Host-drawn CID fonts ---------------------------------------------------------------------

namespace {

// Reads a 16.16 fixed-point number: 98304 is 1.5.
double Fixed(int32_t v) {
    return v / 65536.0;
}

// Converts to 16.16, cutting toward zero and clamping at the ends of the range; 1.5 gives 98304.
// NaN fails the first comparison and becomes 0. The lowest result is INT32_MIN + 1, so any result
// can be negated without overflow.
int32_t ToFixed(float v) {
    double f = static_cast<double>(v) * 65536.0;
    if (!(f > -2147483647.0)) {
        return f != f ? 0 : INT32_MIN + 1;
    }
    return f < 2147483647.0 ? static_cast<int32_t>(f) : INT32_MAX;
}

// A glyph matrix in two parts: the whole pixel size asked of the host, and what remains to take
// the host's upright bitmap to the device.
struct GlyphScale {
    int32_t fSizeX, fSizeY;
    double fN[4];  // the normalised matrix
};

// The size of an axis is the sum of the absolute values of its two entries, cut to a whole number.
// A matrix of 12.5, 0, 0, -12.5 asks for 12 x 12 and leaves about 1.04 on the diagonal of fN.
// Turned by 30 degrees, a size of 10 gives 8.66 + 5 and asks for 13.
GlyphScale ScaleOf(const int32_t m[6]) {
    GlyphScale g;
    g.fSizeX = static_cast<int32_t>(std::fabs(Fixed(m[0])) + std::fabs(Fixed(m[1])));
    g.fSizeY = static_cast<int32_t>(std::fabs(Fixed(m[2])) + std::fabs(Fixed(m[3])));
    // A glyph smaller than a pixel is still asked of the host at 1 x 1.
    g.fSizeX = g.fSizeX < 1 ? 1 : g.fSizeX;
    g.fSizeY = g.fSizeY < 1 ? 1 : g.fSizeY;
    g.fN[0] = Fixed(m[0]) / g.fSizeX;
    g.fN[1] = Fixed(m[1]) / g.fSizeX;
    // The second axis changes sign because the host's bitmap rows run downwards while glyph space
    // runs upwards.
    g.fN[2] = -Fixed(m[2]) / g.fSizeY;
    g.fN[3] = -Fixed(m[3]) / g.fSizeY;
    return g;
}

// The four matrix values of the host's outline services: 8 fraction bits.
void OutlineMatrix(const int32_t m[6], int32_t out[4]) {
    for (int32_t i = 0; i < 4; i++) {
        out[i] = static_cast<int32_t>(Fixed(m[i]) * 256.0);
    }
}

// Keeps the cast to int32_t defined for huge values, and leaves room to subtract two results or
// add a translation without overflow.
int32_t ClampPixels(double v) {
    return v < -1e6 ? -1000000 : v > 1e6 ? 1000000 : static_cast<int32_t>(v);
}

// The advance of a glyph in em units from the document's widths, 0 when none.
double AdvanceOf(fz_context* ctx, CDocJoinFont* font, int32_t glyph) {
    if (font->fDesc == nullptr) {
        return 0;
    }
    return pdf_lookup_hmtx(ctx, font->fDesc, glyph).w / 1000.0;
}

// Copies the host's upright coverage into the record for the axis-aligned
// matrices; every other matrix samples through the inverse of N.
void CopyCoverage(const GlyphScale& g, const int32_t m[6], const uint8_t* buffer, int32_t W, int32_t H,
                  const TDocJoinRect& cell, CDocJoinGlyph* record) {
    // The record has bw pixels to a row and the buffer has W. The two sizes can differ because the
    // box was rounded outwards from scaled corners, so the direct copies are cut to what both
    // have.
    const TDocJoinRect& box = record->fBox;
    uint8_t* out = record->fPixels;
    int32_t bw = box.width, bh = box.height;
    auto at = [&](int32_t row, int32_t col) { return buffer[static_cast<size_t>(row) * static_cast<size_t>(W) + static_cast<size_t>(col)]; };
    // With no rotation or skew the pixels are copied one to one, without scaling, and a negative
    // m[0] reads the buffer from its far corner. Pixels not reached keep the zero they were
    // allocated with.
    if (m[1] == 0 && m[2] == 0) {
        int32_t rows = bh < H ? bh : H, cols = bw < W ? bw : W;
        // Read backwards, the copy starts in by what the record has more than the buffer.
        int32_t sy = m[0] < 0 ? bh - rows : 0, sx = m[0] < 0 ? bw - cols : 0;
        // With bh 12 and H 10 in the reversed case, rows is 10 and sy is 2, so the buffer's last
        // row lands in record row 2 and its first in row 11.
        for (int32_t dy = 0; dy < rows; dy++) {
            for (int32_t dx = 0; dx < cols; dx++) {
                out[(sy + dy) * bw + sx + dx] = m[0] >= 0 ? at(dy, dx) : at(H - 1 - dy, W - 1 - dx);
            }
        }
        return;
    }
    if (m[0] == 0 && m[3] == 0) {
        // A quarter turn: record rows run along the buffer's columns.
        int32_t rows = bh < W ? bh : W, cols = bw < H ? bw : H;
        int32_t sy = m[1] < 0 ? bh - rows : 0, sx = m[1] >= 0 ? bw - cols : 0;
        for (int32_t dy = 0; dy < rows; dy++) {
            for (int32_t dx = 0; dx < cols; dx++) {
                out[(sy + dy) * bw + sx + dx] = m[1] < 0 ? at(dx, W - 1 - dy) : at(H - 1 - dx, dy);
            }
        }
        return;
    }
    double det = g.fN[0] * g.fN[3] - g.fN[1] * g.fN[2];
    // A matrix that flattens the glyph has no inverse, so the record stays without coverage.
    if (det == 0) {
        return;
    }
    double ia = g.fN[3] / det, ib = -g.fN[1] / det, ic = -g.fN[2] / det, id = g.fN[0] / det;
    // The same truncation as in CDocJoinFont_GlyphBox, so subtracting it from the box gives
    // positions relative to the glyph's origin.
    int32_t ox = static_cast<int32_t>(Fixed(m[4])), oy = static_cast<int32_t>(Fixed(m[5]));
    for (int32_t dy = 0; dy < bh; dy++) {
        memset(out + dy * bw, 0, static_cast<size_t>(bw));
        for (int32_t dx = 0; dx < bw; dx++) {
            // Samples at the centre of the device pixel, hence the half.
            double px = box.x + dx - ox + 0.5, py = box.y + dy - oy + 0.5;
            // Takes the device point back to the host's bitmap and uses the nearest pixel without
            // blending. A plain cast would pull -0.3 to 0 and repeat the edge pixel, while floor
            // gives -1. Subtracting the cell's corner turns the position into a buffer index.
            auto u = static_cast<int32_t>(std::floor(px * ia + py * ic)) - cell.x;
            auto v = static_cast<int32_t>(std::floor(px * ib + py * id)) - cell.y;
            if (u >= 0 && u < W && v >= 0 && v < H) {
                out[dy * bw + dx] = at(v, u);
            }
        }
    }
}

}  // namespace

// Takes over the caller's reference to desc along with the host font, and both are given back in
// DocJoinFont_ReleaseAll. The memory comes from fz_malloc uncleared, so the cache pointer must be
// null before CDocJoinFont_CachedGlyph tests it.
void CDocJoinFont_Init(CDocJoinFont* font, pdf_font_desc* desc, int32_t host_font, int32_t outline) {
    font->fCache = nullptr;
    font->fCacheNext = 0;
    font->fDesc = desc;
    font->fHostFont = host_font;
    font->fOutline = outline;
    for (TDocJoinRect* r : {&font->fHostBox, &font->fAdvanceBox, &font->fCellBox, &font->fDeviceBox}) {
        TPDFStub_RectSetXYWH(r, 0, 0, 1, 1);
    }
}

// Gives the glyph's box in device pixels and leaves its intermediate boxes in the font.
// CDocJoinFont_MakeGlyph reads fCellBox straight after this call, so no other glyph may be
// measured in between.
TDocJoinRect CDocJoinFont_GlyphBox(fz_context* ctx, CDocJoinFont* font, int32_t glyph, const int32_t matrix[6]) {
    // Glyphs are placed on whole pixels, and the fraction is cut toward zero: 10.75 becomes 10 and
    // -0.5 becomes 0.
    int32_t tx = static_cast<int32_t>(Fixed(matrix[4])), ty = static_cast<int32_t>(Fixed(matrix[5]));
    // With the outline services the host applies the matrix itself, so the steps with cell and
    // corners are skipped and fCellBox keeps its earlier value.
    if (font->fOutline != 0) {
        int32_t four[4];
        OutlineMatrix(matrix, four);
        TDocJoinRect box = {0, 0, 0, 0};
        TPDFStub_FontOutlineBox(font->fHostFont, glyph, four, &box);
        TPDFStub_RectSetXYWH(&font->fDeviceBox, box.x + tx, box.y + ty, box.width, box.height);
        return font->fDeviceBox;
    }
    GlyphScale g = ScaleOf(matrix);
    TDocJoinRect host = {0, 0, 0, 0};
    TPDFStub_FontGlyphBox(font->fHostFont, glyph, g.fSizeX, g.fSizeY, &host);
    font->fHostBox = host;
    int32_t advance = host.width;
    double width = AdvanceOf(ctx, font, glyph);
    // The document's width wins when there is one: 1000 at 20 pixels gives an advance of 20.
    // Otherwise the host's glyph width serves.
    if (width != 0) {
        advance = ClampPixels(width * (std::fabs(Fixed(matrix[0])) + std::fabs(Fixed(matrix[1]))));
    }
    TPDFStub_RectSetXYWH(&font->fAdvanceBox, host.x, host.y, advance, host.height);
    TDocJoinRect cell = host;
    if (host.width < advance) {
        // Centred in its advance.
        cell.x += (advance - host.width) / 2 + 1;
    } else {
        // A glyph as wide as its advance or wider is limited to the advance, so 15 in an advance
        // of 12 keeps 12 columns.
        cell.width = advance;
    }
    font->fCellBox = cell;
    // The bounds start inside out, so the first corner replaces all four of them.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    // Bit 0 of the counter picks left or right and bit 1 top or bottom. All four corners are
    // needed because a rotation can make any of them the outermost.
    for (int32_t corner = 0; corner < 4; corner++) {
        double x = cell.x + ((corner & 1) != 0 ? cell.width : 0);
        double y = cell.y + ((corner & 2) != 0 ? cell.height : 0);
        double dx = g.fN[0] * x + g.fN[2] * y, dy = g.fN[1] * x + g.fN[3] * y;
        x0 = dx < x0 ? dx : x0;
        x1 = dx > x1 ? dx : x1;
        y0 = dy < y0 ? dy : y0;
        y1 = dy > y1 ? dy : y1;
    }
    // Rounds outwards so that partly covered pixels stay in: 1.2 to 9.1 becomes 1 to 10, a width
    // of 9.
    int32_t left = ClampPixels(std::floor(x0)), top = ClampPixels(std::floor(y0));
    TPDFStub_RectSetXYWH(&font->fDeviceBox, left + tx, top + ty, ClampPixels(std::ceil(x1)) - left,
                         ClampPixels(std::ceil(y1)) - top);
    return font->fDeviceBox;
}

// Makes a new record that the caller frees with fz_free. The coverage follows the header in the
// same allocation, box.width bytes to a row. A failed allocation of the record throws, while other
// failures return a record without coverage.
CDocJoinGlyph* CDocJoinFont_MakeGlyph(fz_context* ctx, CDocJoinFont* font, int32_t glyph, const int32_t matrix[6],
                                      const TDocJoinRect* clip) {
    TDocJoinRect box = CDocJoinFont_GlyphBox(ctx, font, glyph, matrix);
    // Read after the call above, which has just set it for this glyph. The outline path does not
    // use it.
    TDocJoinRect cell = font->fCellBox;
    TDocJoinRect meet;
    // A box that is empty, beyond 4096 pixels on a side, or outside the clip gives a bare header
    // with a zero box.
    bool empty = box.width <= 0 || box.height <= 0 || box.width > 4096 || box.height > 4096 ||
                 (clip != nullptr && TPDFStub_RectIntersectRect(clip, &box, &meet) == 0);
    size_t area = empty ? 0 : static_cast<size_t>(box.width) * static_cast<size_t>(box.height);
    // fz_calloc clears the pixels, so each early return below leaves a valid record of zero
    // coverage.
    auto* record = static_cast<CDocJoinGlyph*>(fz_calloc(ctx, 1, sizeof(CDocJoinGlyph) + area));
    record->fGlyph = glyph;
    if (empty) {
        record->fBox = {0, 0, 0, 0};
        return record;
    }
    record->fBox = box;
    if (font->fOutline != 0) {
        int32_t four[4];
        OutlineMatrix(matrix, four);
        TDocJoinRect within;
        TPDFStub_RectSetXYXY(&within, box.x, box.y, box.x + box.width, box.y + box.height);
        TPDFStub_FontOutlineDraw(font->fHostFont, glyph, four, &within, record->fPixels, box.width, 8, 0);
        return record;
    }
    GlyphScale g = ScaleOf(matrix);
    int32_t W = cell.width, H = cell.height;
    // The cell is a different rectangle from the box, so it needs its own limits. With both sides
    // at most 4096, W * H stays within an int32_t.
    if (W <= 0 || H <= 0 || W > 4096 || H > 4096) {
        return record;
    }
    auto* buffer = static_cast<uint8_t*>(TPDFStub_MemoryAllocate(static_cast<size_t>(W) * static_cast<size_t>(H)));
    if (buffer == nullptr) {
        return record;  // no coverage
    }
    // Cleared first, so that pixels the host does not write count as uncovered.
    TPDFStub_MemSet(buffer, 0, W * H);
    TPDFStub_FontGlyphBitmap(font->fHostFont, glyph, g.fSizeX, g.fSizeY, W, H, buffer, W, 8, 0);
    CopyCoverage(g, matrix, buffer, W, H, cell, record);
    TPDFStub_MemoryFree(buffer);
    return record;
}

// Returns null when there is nothing to paint. A small glyph comes from the cache: owned stays
// null, and the record is good only until a later call replaces its slot. A large one is also put
// in owned, and the caller must free it. The position to paint at is in box, because a cached
// record was made near the origin.
const CDocJoinGlyph* CDocJoinFont_CachedGlyph(fz_context* ctx, CDocJoinFont* font, int32_t glyph, const int32_t matrix[6],
                                             const TDocJoinRect* clip, TDocJoinRect* box, CDocJoinGlyph** owned) {
    *owned = nullptr;
    *box = CDocJoinFont_GlyphBox(ctx, font, glyph, matrix);
    TDocJoinRect meet;
    if (box->width <= 0 || box->height <= 0 || (clip != nullptr && TPDFStub_RectIntersectRect(clip, box, &meet) == 0)) {
        return nullptr;
    }
    // Only small glyphs are kept: every matrix value below 200 pixels.
    bool small = true;
    for (int32_t i = 0; i < 4; i++) {
        // Only the four scale and rotation values are tested; the translation has no effect on a
        // record's size.
        small = small && std::fabs(Fixed(matrix[i])) < 200.0;
    }
    if (!small) {
        *owned = CDocJoinFont_MakeGlyph(ctx, font, glyph, matrix, nullptr);
        // Made without a clip, since the test above has already found that the box meets it.
        return *owned;
    }
    if (font->fCache == nullptr) {
        // Allocated at the first small glyph. The cleared memory matters, because a null fRecord
        // marks an unused slot in the search and in the clean-up.
        font->fCache = static_cast<CDocJoinCachedGlyph*>(fz_calloc(ctx, DOCJOIN_GLYPH_CACHE, sizeof(CDocJoinCachedGlyph)));
    }
    for (int32_t i = 0; i < DOCJOIN_GLYPH_CACHE; i++) {
        const CDocJoinCachedGlyph& e = font->fCache[i];
        // The matrix must match bit for bit; a difference of one 65536th makes a new record.
        if (e.fRecord != nullptr && e.fRecord->fGlyph == glyph && memcmp(e.fMatrix, matrix, sizeof(e.fMatrix)) == 0) {
            return e.fRecord;
        }
    }
    // Made at the origin: the record is the same at every whole-pixel translation.
    int32_t tx = static_cast<int32_t>(Fixed(matrix[4])), ty = static_cast<int32_t>(Fixed(matrix[5]));
    // Removes the whole pixels and keeps the fraction: a translation of 10.75 leaves 0.75, which
    // the box calculation cuts to 0.
    const int32_t at_origin[6] = {matrix[0], matrix[1], matrix[2], matrix[3], matrix[4] - tx * 65536, matrix[5] - ty * 65536};
    CDocJoinGlyph* record = CDocJoinFont_MakeGlyph(ctx, font, glyph, at_origin, nullptr);
    CDocJoinCachedGlyph& slot = font->fCache[font->fCacheNext];
    // The new record already exists at this point. Had making it thrown, the slot would still hold
    // its old record and stay valid. Freeing null in an unused slot does nothing.
    fz_free(ctx, slot.fRecord);
    memcpy(slot.fMatrix, matrix, sizeof(slot.fMatrix));
    slot.fRecord = record;
    // The slots are reused in turn, so the oldest record goes first, however often it was used.
    font->fCacheNext = (font->fCacheNext + 1) % DOCJOIN_GLYPH_CACHE;
    return record;
}

// Frees the cached records and the cache, but not the descriptor, the host font or the structure
// itself; DocJoinFont_ReleaseAll sees to those. Setting the pointer to null makes a second call
// harmless.
void CDocJoinFont_Finalize(fz_context* ctx, CDocJoinFont* font) {
    if (font->fCache != nullptr) {
        for (int32_t i = 0; i < DOCJOIN_GLYPH_CACHE; i++) {
            fz_free(ctx, font->fCache[i].fRecord);
        }
        fz_free(ctx, font->fCache);
        font->fCache = nullptr;
    }
}

namespace {

// A device that stands in front of the real one. fSuper must stay the first member, because MuPDF
// passes an fz_device pointer that Host casts back. fTarget is a counted reference; fFonts is
// borrowed from the document, so the list must outlive the device.
struct HostTextDevice {
    fz_device fSuper;
    fz_device* fTarget;
    CDocJoinFontEntry* fFonts;
};

CDocJoinFont* HostFontOf(HostTextDevice* dev, fz_font* font) {
    for (CDocJoinFontEntry* e = dev->fFonts; e != nullptr; e = e->fNext) {
        // The match is by pointer, which works because each entry holds its descriptor and so
        // keeps the font alive. An entry with a null fFont was looked at and left to the engine.
        if (e->fFont != nullptr && e->fFont->fDesc->font == font) {
            return e->fFont;
        }
    }
    return nullptr;
}

// The spans the engine draws; null when the host draws every one.
fz_text* EngineSpans(fz_context* ctx, HostTextDevice* dev, const fz_text* text, bool* host) {
    *host = false;
    for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
        *host = *host || HostFontOf(dev, span->font) != nullptr;
    }
    // The usual case: the text is returned unchanged with one more reference, so the caller drops
    // the result the same way as a newly built one.
    if (!*host) {
        return fz_keep_text(ctx, text);
    }
    fz_text* rest = fz_new_text(ctx);
    fz_try(ctx) {
        for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
            if (HostFontOf(dev, span->font) != nullptr) {
                continue;
            }
            for (int i = 0; i < span->len; i++) {
                // A span has one matrix for its scale and rotation, and each item brings its own
                // position, so the two are joined again for fz_show_glyph.
                fz_matrix trm = span->trm;
                trm.e = span->items[i].x;
                trm.f = span->items[i].y;
                fz_show_glyph(ctx, rest, span->font, trm, span->items[i].gid, span->items[i].ucs, span->wmode,
                              span->bidi_level, static_cast<fz_bidi_direction>(span->markup_dir),
                              static_cast<fz_text_language>(span->language));
            }
        }
    }
    fz_catch(ctx) {
        fz_drop_text(ctx, rest);
        fz_rethrow(ctx);
    }
    // Null tells HostText to skip the engine's call altogether.
    if (rest->head == nullptr) {
        fz_drop_text(ctx, rest);
        return nullptr;
    }
    return rest;
}

void PaintGlyph(fz_context* ctx, fz_device* target, const CDocJoinGlyph* glyph, const TDocJoinRect& b, fz_colorspace* cs,
                const float* color, float alpha, fz_color_params params) {
    // The pixels are laid out for the record's own size, so a box of another size would read rows
    // at the wrong stride. The positions may differ, as they do for cached records.
    if (glyph == nullptr || b.width <= 0 || b.height <= 0 || b.width != glyph->fBox.width || b.height != glyph->fBox.height) {
        return;
    }
    fz_pixmap* mask = nullptr;
    fz_image* image = nullptr;
    fz_var(mask);
    fz_var(image);
    fz_try(ctx) {
        // With no colourspace and one alpha channel the pixmap is plain coverage. It borrows the
        // record's pixels without copying them, so the record must stay alive at least through the
        // drawing call.
        mask = fz_new_pixmap_with_data(ctx, nullptr, b.width, b.height, nullptr, 1, b.width, const_cast<uint8_t*>(glyph->fPixels));
        image = fz_new_image_from_pixmap(ctx, mask, nullptr);
        // An image fills the unit square, so the matrix stretches it to the box: 5 x 7 at (10, 20)
        // covers (10, 20) to (15, 27), one mask pixel to each device pixel.
        fz_fill_image_mask(ctx, target, image,
                           fz_make_matrix(static_cast<float>(b.width), 0, 0, static_cast<float>(b.height),
                                          static_cast<float>(b.x), static_cast<float>(b.y)),
                           cs, color, alpha, params);
    }
    fz_always(ctx) {
        fz_drop_image(ctx, image);
        fz_drop_pixmap(ctx, mask);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

void DrawHostSpans(fz_context* ctx, HostTextDevice* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
                   const float* color, float alpha, fz_color_params params) {
    // Glyphs outside the target's current clip are dropped before the host is asked to render
    // them.
    fz_rect scissor = fz_device_current_scissor(ctx, dev->fTarget);
    fz_irect s = fz_round_rect(scissor);
    TDocJoinRect clip;
    TPDFStub_RectSetXYXY(&clip, s.x0, s.y0, s.x1, s.y1);
    for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
        CDocJoinFont* font = HostFontOf(dev, span->font);
        if (font == nullptr) {
            continue;
        }
        for (int i = 0; i < span->len; i++) {
            // MuPDF uses a negative glyph id for an item that carries only a character, such as
            // the later letters of a ligature, so there is nothing to draw.
            if (span->items[i].gid < 0) {
                continue;
            }
            fz_matrix trm = span->trm;
            trm.e = span->items[i].x;
            trm.f = span->items[i].y;
            // Joining with the page matrix here gives device pixels, the space in which the host
            // renders and the clip is measured.
            trm = fz_concat(trm, ctm);
            int32_t m[6] = {ToFixed(trm.a), ToFixed(trm.b), ToFixed(trm.c), ToFixed(trm.d), ToFixed(trm.e), ToFixed(trm.f)};
            TDocJoinRect box;
            CDocJoinGlyph* owned = nullptr;
            // Called before the try, so owned is settled by then and needs no fz_var.
            const CDocJoinGlyph* glyph = CDocJoinFont_CachedGlyph(ctx, font, span->items[i].gid, m, &clip, &box, &owned);
            fz_try(ctx) {
                PaintGlyph(ctx, dev->fTarget, glyph, box, cs, color, alpha, params);
            }
            fz_always(ctx) {
                // Null for a cached record, which stays with the font; otherwise this frees the
                // large glyph, whether or not the painting threw.
                fz_free(ctx, owned);
            }
            fz_catch(ctx) {
                fz_rethrow(ctx);
            }
        }
    }
}

// Valid because fSuper is the first member of HostTextDevice.
HostTextDevice* Host(fz_device* dev) {
    return reinterpret_cast<HostTextDevice*>(dev);
}

// The engine draws its spans, filled or stroked; the host's glyphs come as
// coverage only, so its spans are filled either way.
void HostText(fz_context* ctx, fz_device* d, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
              fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    bool host = false;
    // A null rest means the host draws everything, and a false host means the engine does. With
    // mixed text both parts below run.
    fz_text* rest = EngineSpans(ctx, Host(d), text, &host);
    fz_try(ctx) {
        if (rest != nullptr && stroke != nullptr) {
            fz_stroke_text(ctx, Host(d)->fTarget, rest, stroke, ctm, cs, color, alpha, params);
        } else if (rest != nullptr) {
            fz_fill_text(ctx, Host(d)->fTarget, rest, ctm, cs, color, alpha, params);
        }
        if (host) {
            DrawHostSpans(ctx, Host(d), text, ctm, cs, color, alpha, params);
        }
    }
    fz_always(ctx) {
        // Dropped on every path: rest is null, a new text, or one more reference to the caller's.
        fz_drop_text(ctx, rest);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

void HostFillText(fz_context* ctx, fz_device* d, const fz_text* text, fz_matrix ctm, fz_colorspace* cs, const float* color,
                  float alpha, fz_color_params params) {
    // The null stroke state is what marks a fill.
    HostText(ctx, d, text, nullptr, ctm, cs, color, alpha, params);
}

void HostStrokeText(fz_context* ctx, fz_device* d, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                    fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    HostText(ctx, d, text, stroke, ctm, cs, color, alpha, params);
}

void HostFillPath(fz_context* ctx, fz_device* d, const fz_path* path, int even_odd, fz_matrix ctm, fz_colorspace* cs,
                  const float* color, float alpha, fz_color_params params) {
    fz_fill_path(ctx, Host(d)->fTarget, path, even_odd, ctm, cs, color, alpha, params);
}
void HostStrokePath(fz_context* ctx, fz_device* d, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                    fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    fz_stroke_path(ctx, Host(d)->fTarget, path, stroke, ctm, cs, color, alpha, params);
}
void HostClipPath(fz_context* ctx, fz_device* d, const fz_path* path, int even_odd, fz_matrix ctm, fz_rect scissor) {
    fz_clip_path(ctx, Host(d)->fTarget, path, even_odd, ctm, scissor);
}
void HostClipStrokePath(fz_context* ctx, fz_device* d, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                        fz_rect scissor) {
    fz_clip_stroke_path(ctx, Host(d)->fTarget, path, stroke, ctm, scissor);
}
void HostClipText(fz_context* ctx, fz_device* d, const fz_text* text, fz_matrix ctm, fz_rect scissor) {
    // Text used as a clip goes to the target whole, without the split by font that HostText makes.
    fz_clip_text(ctx, Host(d)->fTarget, text, ctm, scissor);
}
void HostClipStrokeText(fz_context* ctx, fz_device* d, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                        fz_rect scissor) {
    fz_clip_stroke_text(ctx, Host(d)->fTarget, text, stroke, ctm, scissor);
}
void HostIgnoreText(fz_context* ctx, fz_device* d, const fz_text* text, fz_matrix ctm) {
    fz_ignore_text(ctx, Host(d)->fTarget, text, ctm);
}
void HostFillShade(fz_context* ctx, fz_device* d, fz_shade* shade, fz_matrix ctm, float alpha, fz_color_params params) {
    fz_fill_shade(ctx, Host(d)->fTarget, shade, ctm, alpha, params);
}
void HostFillImage(fz_context* ctx, fz_device* d, fz_image* image, fz_matrix ctm, float alpha, fz_color_params params) {
    fz_fill_image(ctx, Host(d)->fTarget, image, ctm, alpha, params);
}
void HostFillImageMask(fz_context* ctx, fz_device* d, fz_image* image, fz_matrix ctm, fz_colorspace* cs, const float* color,
                       float alpha, fz_color_params params) {
    fz_fill_image_mask(ctx, Host(d)->fTarget, image, ctm, cs, color, alpha, params);
}
void HostClipImageMask(fz_context* ctx, fz_device* d, fz_image* image, fz_matrix ctm, fz_rect scissor) {
    fz_clip_image_mask(ctx, Host(d)->fTarget, image, ctm, scissor);
}
void HostPopClip(fz_context* ctx, fz_device* d) {
    fz_pop_clip(ctx, Host(d)->fTarget);
}
void HostBeginMask(fz_context* ctx, fz_device* d, fz_rect area, int luminosity, fz_colorspace* cs, const float* bc,
                   fz_color_params params) {
    fz_begin_mask(ctx, Host(d)->fTarget, area, luminosity, cs, bc, params);
}
void HostEndMask(fz_context* ctx, fz_device* d) {
    fz_end_mask(ctx, Host(d)->fTarget);
}
void HostBeginGroup(fz_context* ctx, fz_device* d, fz_rect area, fz_colorspace* cs, int isolated, int knockout, int blend,
                    float alpha) {
    fz_begin_group(ctx, Host(d)->fTarget, area, cs, isolated, knockout, blend, alpha);
}
void HostEndGroup(fz_context* ctx, fz_device* d) {
    fz_end_group(ctx, Host(d)->fTarget);
}
int HostBeginTile(fz_context* ctx, fz_device* d, fz_rect area, fz_rect view, float xstep, float ystep, fz_matrix ctm, int id) {
    // The result has to be passed on, because a nonzero value tells the interpreter that the
    // target already has the tile and its content need not be run.
    return fz_begin_tile_id(ctx, Host(d)->fTarget, area, view, xstep, ystep, ctm, id);
}
void HostEndTile(fz_context* ctx, fz_device* d) {
    fz_end_tile(ctx, Host(d)->fTarget);
}
void HostRenderFlags(fz_context* ctx, fz_device* d, int set, int clear) {
    fz_render_flags(ctx, Host(d)->fTarget, set, clear);
}
void HostDefaultColorspaces(fz_context* ctx, fz_device* d, fz_default_colorspaces* cs) {
    fz_set_default_colorspaces(ctx, Host(d)->fTarget, cs);
}
void HostBeginLayer(fz_context* ctx, fz_device* d, const char* name) {
    fz_begin_layer(ctx, Host(d)->fTarget, name);
}
void HostEndLayer(fz_context* ctx, fz_device* d) {
    fz_end_layer(ctx, Host(d)->fTarget);
}
void HostDrop(fz_context* ctx, fz_device* d) {
    // Gives back the reference taken in DocJoinFont_DrawDevice. The fonts are left alone, since
    // they belong to the document.
    fz_drop_device(ctx, Host(d)->fTarget);
}

// The text of a name or string, empty for anything else.
void TextOf(fz_context* ctx, pdf_obj* obj, char* out, size_t size) {
    const char* text = pdf_is_name(ctx, obj) ? pdf_to_name(ctx, obj) : pdf_is_string(ctx, obj) ? pdf_to_str_buf(ctx, obj) : "";
    // Longer text is cut to size - 1 characters and always ended.
    snprintf(out, size, "%s", text);
}

// Takes the host's CMap for a composite font's encoding when it offers one;
// without one MuPDF's own of that name stays.
void UseHostCMap(fz_context* ctx, pdf_obj* dict, pdf_font_desc* desc) {
    pdf_obj* encoding = pdf_dict_get(ctx, dict, PDF_NAME(Encoding));
    // An embedded CMap is a stream, not a name, so it is kept, and the two identity encodings need
    // no resource.
    if (!pdf_is_name(ctx, encoding) || pdf_name_eq(ctx, encoding, PDF_NAME(Identity_H)) ||
        pdf_name_eq(ctx, encoding, PDF_NAME(Identity_V)) || !DocJoinFont_HasResource(false, pdf_to_name(ctx, encoding))) {
        return;
    }
    fz_buffer* buffer = nullptr;
    fz_stream* stm = nullptr;
    fz_var(buffer);
    fz_var(stm);
    fz_try(ctx) {
        buffer = DocJoinFont_OpenResource(ctx, false, pdf_to_name(ctx, encoding));
        stm = fz_open_buffer(ctx, buffer);
        // The new CMap is loaded before the old one is dropped, so an error while reading leaves
        // the descriptor with the encoding it had.
        pdf_cmap* cmap = pdf_load_cmap(ctx, stm);
        pdf_drop_cmap(ctx, desc->encoding);
        desc->encoding = cmap;
        // The writing direction comes from the CMap and has to change along with it.
        desc->wmode = pdf_cmap_wmode(ctx, cmap);
    }
    fz_always(ctx) {
        fz_drop_stream(ctx, stm);
        fz_drop_buffer(ctx, buffer);
    }
    fz_catch(ctx) {
        // Other errors end here and the font keeps MuPDF's encoding. Data that has not arrived yet
        // is passed on, so that the page can be tried again.
        fz_rethrow_if(ctx, FZ_ERROR_TRYLATER);
    }
}

// Asks the host whether it draws a composite font the document does not embed;
// such a font then keeps character ids as its glyph ids.
CDocJoinFont* BindFont(fz_context* ctx, pdf_document* pdf, pdf_obj* resources, pdf_obj* dict) {
    // Returns null when the engine is to draw the font. Otherwise the result owns the descriptor
    // and the host font. Simple fonts are never offered to the host.
    if (!pdf_name_eq(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Subtype)), PDF_NAME(Type0))) {
        return nullptr;
    }
    pdf_obj* cid = pdf_array_get(ctx, pdf_dict_get(ctx, dict, PDF_NAME(DescendantFonts)), 0);
    pdf_obj* descriptor = pdf_dict_get(ctx, cid, PDF_NAME(FontDescriptor));
    pdf_font_desc* desc = nullptr;
    bool embedded = pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile)) != nullptr ||
                    pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile2)) != nullptr ||
                    pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile3)) != nullptr;
    char name[128], registry[64], ordering[64];
    TextOf(ctx, pdf_dict_get(ctx, cid, PDF_NAME(BaseFont)), name, sizeof(name));
    pdf_obj* info = pdf_dict_get(ctx, cid, PDF_NAME(CIDSystemInfo));
    TextOf(ctx, pdf_dict_get(ctx, info, PDF_NAME(Registry)), registry, sizeof(registry));
    TextOf(ctx, pdf_dict_get(ctx, info, PDF_NAME(Ordering)), ordering, sizeof(ordering));
    int32_t supplement = pdf_dict_get_int(ctx, info, PDF_NAME(Supplement));
    pdf_obj* flags = pdf_dict_get(ctx, descriptor, PDF_NAME(Flags));
    // Without flags the value is 32, which has the serif bit (2) clear and gives style 1. Flags of
    // 34 have it set and give style 0.
    int32_t value = pdf_is_int(ctx, flags) ? pdf_to_int(ctx, flags) : 32;
    int32_t style = (value & 2) != 0 ? 0 : 1;
    int32_t host_font = 0, outline = 0;
    // The order matters, as the host is asked last: an embedded font, or one whose file the host
    // has, goes through MuPDF instead. A yes hands over a host font that must be released later.
    bool host = !embedded && (name[0] == 0 || !DocJoinFont_HasResource(true, name)) &&
                DocJoinFont_IsHostCIDFont(registry, ordering, supplement, style, &host_font, &outline);
    desc = pdf_load_font(ctx, pdf, resources, dict);
    CDocJoinFont* font = nullptr;
    fz_try(ctx) {
        UseHostCMap(ctx, dict, desc);
        if (host) {
            // Both tables would turn character ids into glyph ids of MuPDF's substitute font.
            // Without them the id reaches the text device unchanged, as the host expects it.
            pdf_drop_cmap(ctx, desc->to_ttf_cmap);
            desc->to_ttf_cmap = nullptr;
            fz_free(ctx, desc->cid_to_gid);
            desc->cid_to_gid = nullptr;
            // Reset with the pointer, so that no lookup indexes the freed table.
            desc->cid_to_gid_len = 0;
            font = static_cast<CDocJoinFont*>(fz_malloc(ctx, sizeof(CDocJoinFont)));
            CDocJoinFont_Init(font, desc, host_font, outline);
        }
    }
    fz_catch(ctx) {
        pdf_drop_font(ctx, desc);
        if (host) {
            TPDFStub_FontRelease(host_font);
        }
        fz_rethrow(ctx);
    }
    if (font == nullptr) {
        // The descriptor is also in MuPDF's store, so a CMap set on it above is found by the
        // page's own font lookup while it stays there.
        pdf_drop_font(ctx, desc);
    }
    return font;
}

// Looks at each font of the page's resources once per document.
void BindPageFonts(fz_context* ctx, CDocJoinDoc* doc, pdf_page* page) {
    pdf_obj* resources = pdf_page_resources(ctx, page);
    pdf_obj* fonts = pdf_dict_get(ctx, resources, PDF_NAME(Font));
    int n = pdf_dict_len(ctx, fonts);
    // At most 256 fonts of a page are looked at; those after that are left to the engine.
    for (int i = 0; i < n && i < 256; i++) {
        pdf_obj* dict = pdf_dict_get_val(ctx, fonts, i);
        int32_t num = pdf_to_num(ctx, dict);
        // A font written directly in the resources has no object number to remember it by, so it
        // is skipped.
        if (num <= 0) {
            continue;
        }
        bool seen = false;
        for (CDocJoinFontEntry* e = doc->fFonts; e != nullptr && !seen; e = e->fNext) {
            seen = e->fObject == num;
        }
        if (seen) {
            continue;
        }
        CDocJoinFont* font = nullptr;
        fz_try(ctx) {
            font = BindFont(ctx, doc->fPdf, resources, dict);
        }
        fz_catch(ctx) {
            // Bytes not here yet: looked at again on the retry. Otherwise the engine's own.
            if (fz_caught(ctx) == FZ_ERROR_TRYLATER) {
                // No entry is added, which is what makes the next attempt look at this font again.
                continue;
            }
            font = nullptr;
        }
        // The no-throw form lets the code below give back a font that is already bound; an
        // exception would jump past that.
        auto* entry = static_cast<CDocJoinFontEntry*>(fz_malloc_no_throw(ctx, sizeof(CDocJoinFontEntry)));
        if (entry == nullptr) {
            if (font != nullptr) {
                // Undoes the binding by hand. No glyph has been drawn with this font yet, so there
                // is no cache to free.
                TPDFStub_FontRelease(font->fHostFont);
                pdf_drop_font(ctx, font->fDesc);
                fz_free(ctx, font);
            }
            continue;
        }
        *entry = {num, font, doc->fFonts};
        // Entries with a null font go in as well, so a font the engine draws is not examined again
        // on every page.
        doc->fFonts = entry;
    }
}

}  // namespace

// Returns a device reference the caller must drop: the target itself when no host font is in play,
// otherwise a wrapper around it.
fz_device* DocJoinFont_DrawDevice(void* user, fz_context* ctx, fz_page* page, fz_device* target) {
    auto* h = static_cast<TDocJoin*>(user);
    CDocJoinDoc* doc = h != nullptr ? h->fDoc : nullptr;
    pdf_page* pp = pdf_page_from_fz_page(ctx, page);
    if (doc == nullptr || doc->fPdf == nullptr || pp == nullptr) {
        return fz_keep_device(ctx, target);
    }
    // Done before the page is run, so the descriptors already have their changed encodings and
    // glyph ids when text is interpreted.
    BindPageFonts(ctx, doc, pp);
    bool any = false;
    for (CDocJoinFontEntry* e = doc->fFonts; e != nullptr; e = e->fNext) {
        // Looks at the whole document's list, so a page without host fonts is also wrapped once an
        // earlier page has bound one.
        any = any || e->fFont != nullptr;
    }
    if (!any) {
        return fz_keep_device(ctx, target);
    }
    auto* dev = fz_new_derived_device(ctx, HostTextDevice);
    dev->fTarget = fz_keep_device(ctx, target);
    dev->fFonts = doc->fFonts;
    fz_device* d = &dev->fSuper;
    // MuPDF skips a callback that is null, so a drawing call left out here would vanish from the
    // page instead of reaching the target.
    d->drop_device = HostDrop;
    d->fill_path = HostFillPath;
    d->stroke_path = HostStrokePath;
    d->clip_path = HostClipPath;
    d->clip_stroke_path = HostClipStrokePath;
    d->fill_text = HostFillText;
    d->stroke_text = HostStrokeText;
    d->clip_text = HostClipText;
    d->clip_stroke_text = HostClipStrokeText;
    d->ignore_text = HostIgnoreText;
    d->fill_shade = HostFillShade;
    d->fill_image = HostFillImage;
    d->fill_image_mask = HostFillImageMask;
    d->clip_image_mask = HostClipImageMask;
    d->pop_clip = HostPopClip;
    d->begin_mask = HostBeginMask;
    d->end_mask = HostEndMask;
    d->begin_group = HostBeginGroup;
    d->end_group = HostEndGroup;
    d->begin_tile = HostBeginTile;
    d->end_tile = HostEndTile;
    d->render_flags = HostRenderFlags;
    d->set_default_colorspaces = HostDefaultColorspaces;
    d->begin_layer = HostBeginLayer;
    d->end_layer = HostEndLayer;
    return d;
}

// Empties the list and leaves the head null, so a second call does nothing. Any device made by
// DocJoinFont_DrawDevice borrows this list and must be gone first.
void DocJoinFont_ReleaseAll(fz_context* ctx, CDocJoinFontEntry** fonts) {
    while (CDocJoinFontEntry* e = *fonts) {
        *fonts = e->fNext;
        if (e->fFont != nullptr) {
            // The structure goes last, since the calls before it still read the host font, the
            // cache and the descriptor from it.
            TPDFStub_FontRelease(e->fFont->fHostFont);
            CDocJoinFont_Finalize(ctx, e->fFont);
            pdf_drop_font(ctx, e->fFont->fDesc);
            fz_free(ctx, e->fFont);
        }
        fz_free(ctx, e);
    }
}
