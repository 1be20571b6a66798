// Host layer: the player's device fonts, served by the desktop's Japanese
// Gothic face at the handset's sizes, with pictograms in their own colours.
#include <cstring>

#include "application/win32/sk3atx/flash/sk3atx_FlashHost.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "generation.h"
#include "outside/flashlite3/flashlite3.h"
#include "package/brek/package/flash3/brek_flash3.h"
#include "package/brek/tova_browser_brek.h"
#include "package/tova/package/libfl3/flash_plugin.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/codepage.h"
#include "platform/text/text.h"
#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// Slot 0 stays empty, so at most 31 fonts exist at once, counted over all the players together.
constexpr int32_t kFontSlots = 32;
constexpr int32_t kEnglish = 1;
// The face is the desktop's Gothic one whatever the movie names: English
// and, in the page code page, Japanese.
constexpr const char* kFaceEnglish = "MS Gothic";
// The page code page's bytes for the Japanese name, kept as escapes so that the source file's own
// encoding cannot change them.
constexpr const char* kFaceJapanese = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";

// The players' fonts by id (the player keeps the id as its font object);
// slot 0 is never used, so that id 0 is no font.
plat::text::Font* gFonts[kFontSlots];

// The player object carries the plug-in instance as an untyped pointer. A null object gives a null
// instance, which the callers test for.
TFlashLitePlugin* InstanceOf(const FLPlayer* object)
{
    return object ? static_cast<TFlashLitePlugin*>(object->fInstance) : nullptr;
}

// Turns a font id into its font, or null for id 0, an id of 32 or more, or an empty slot. The id
// is unsigned, so a negative number cast to it becomes very large and is refused by the same upper
// bound.
plat::text::Font* FontOf(uintptr_t id) { return id > 0 && id < kFontSlots ? gFonts[id] : nullptr; }

// The record holds what the host keeps for one instance, here the id of its current font. The font
// table itself is shared by all instances.
BREK2GlueFlashRecord* RecordOf(const FLPlayer* object)
{
    return TFlashLitePlugin_BREK_HostRecord(InstanceOf(object));
}

bool HasPageWindow(const FLPlayer* object) { return BREK2Glue_PageWindow(InstanceOf(object)) != nullptr; }

// The instance's current font; the default face of the page window without one.
const plat::text::Font* CurrentFont(const FLPlayer* object)
{
    // Returns null when there is no record or when the stored id no longer names a font. The
    // fallback face is not made here but in MeasureFont, so callers that need a real current font
    // must test the result themselves.
    const BREK2GlueFlashRecord* record = RecordOf(object);
    return record ? FontOf(uintptr_t(record->fFont)) : nullptr;
}

// All three values are pixels of the measured font; fSpace is the width of one blank.
struct Measured {
    int32_t fAscent, fDescent, fSpace;
};

// The font's metrics; false (all 0) without record, page window or font value.
bool MeasureFont(const FLPlayer* object, int16_t font, Measured* out)
{
    *out = Measured{};
    // The font argument is only tested against 0. The font that is measured is the one last set in
    // the instance's record, not the one the argument names.
    if (!RecordOf(object) || !HasPageWindow(object) || font == 0) return false;
    const plat::text::Font* f = CurrentFont(object);
    // Declared outside the branch because f points into it: the fallback font must live until its
    // metrics have been read below.
    std::unique_ptr<plat::text::Font> fallback;
    if (!f) {
        fallback = plat::text::Font::Create(plat::text::FontRequest{});
        f = fallback.get();
    }
    if (!f) return false;
    *out = Measured{f->metrics().ascent, f->metrics().descent, f->extentAnsi(" ", 1)};
    return true;
}

// Pixels text is drawn into: 5-6-5 words or 32-bit colours, rows apart by
// the row bytes.
struct TargetPixels {
    // First byte of the top row; the memory belongs to the player or the plug-in, never to this
    // struct.
    uint8_t* fPixels;
    // fRowBytes may be larger than the pixels of a row need. fBits is 16 or 32, and the colour
    // masks are chosen by it.
    int32_t fWidth, fHeight, fRowBytes, fBits;
};

// The instance's own frame buffer, as the pixel map that holds it is laid
// out: the window may already have another size, and the host's pictures
// may be 32-bit.
bool FrameBufferPixels(const TFlashLitePlugin* instance, TargetPixels* out)
{
    void* pixels = nullptr;
    // The plug-in's size outputs are not asked for, since the size is taken from the pixel map
    // below.
    if (!TFlashLitePlugin_GetFrameBuffer(instance, &pixels, nullptr, nullptr) || !pixels) return false;
    const TWWWPixelMap& map = instance->fPicture;
    int32_t bits = 0;
    // The map's type decides the pixel size. Any layout other than these three is refused, so no
    // text is written into pixels of an unknown form.
    switch (map.fPixelMapType) {
    case TOVA_WWWPIXMAP_RGB16: bits = 16; break;
    case TOVA_WWWPIXMAP_RGB32:
    case TOVA_WWWPIXMAP_ARGB32: bits = 32; break;
    default: return false;
    }
    // A row must hold at least its own pixels, or the row copies would run into the next row. A
    // width of 240 needs 480 bytes at 16 bits and 960 at 32 bits.
    if (map.fWidth <= 0 || map.fHeight <= 0 || map.fRowBytes < map.fWidth * (bits / 8)) return false;
    *out = TargetPixels{static_cast<uint8_t*>(pixels), map.fWidth, map.fHeight, map.fRowBytes, bits};
    return true;
}

// Text is drawn with the desktop's font on a bitmap copy of the pixels, with
// a transparent background, and the copy goes back; false when no bitmap
// could be made.
template <class Paint>
bool PaintOnCopy(const TargetPixels& pixels, Paint&& paint)
{
    // The bitmap gets the target's size, depth and colour masks, so rows can be copied both ways
    // byte for byte without converting a colour.
    plat::gfx::DibHeader header;
    header.width = pixels.fWidth;
    // The negative height asks for top-down rows, so row y of the bitmap is row y of the target.
    // With a positive height the picture would be copied upside down.
    header.height = -pixels.fHeight;
    header.bitsPerPixel = pixels.fBits;
    header.redMask = pixels.fBits == 16 ? 0xF800 : 0xFF0000;
    header.greenMask = pixels.fBits == 16 ? 0x07E0 : 0xFF00;
    header.blueMask = pixels.fBits == 16 ? 0x001F : 0xFF;
    std::unique_ptr<plat::gfx::Surface> surface = plat::gfx::DibCreate(header);
    if (!surface) return false;
    // Only the visible pixels of a row are copied. The bitmap's stride and the target's row bytes
    // may differ, so each side steps by its own, and padding in the target is left as it was.
    const size_t rowBytes = size_t(pixels.fWidth) * size_t(pixels.fBits / 8);
    // The present picture goes in first because the text is drawn with a transparent background;
    // without it the copy back would wipe everything around the letters.
    for (int32_t y = 0; y < pixels.fHeight; ++y)
        std::memcpy(surface->bits() + y * surface->stride(), pixels.fPixels + size_t(y) * size_t(pixels.fRowBytes),
                    rowBytes);
    plat::gfx::DrawContext dc(surface.get(), {0, 0}, surface->bounds());
    dc.backgroundMode = plat::gfx::BackgroundMode::Transparent;
    // When the painter fails, the copy is dropped and the target keeps its old pixels.
    if (!paint(dc)) return false;
    for (int32_t row = 0; row < pixels.fHeight; ++row)
        std::memcpy(pixels.fPixels + size_t(row) * size_t(pixels.fRowBytes), surface->bits() + row * surface->stride(),
                    rowBytes);
    return true;
}

// Packs the three channels as 0xRRGGBB before the conversion: red 255, green 128 and blue 0 give
// 0xFF8000.
plat::gfx::ColorRef DrawColour(const FLDrawRecord* draw)
{
    return plat::gfx::ColorRefFromRgb(uint32_t(draw->fRed) << 16 | uint32_t(draw->fGreen) << 8 | draw->fBlue);
}

// A pictogram's colour from the operator's table, else the text's.
plat::gfx::ColorRef CharacterColour(const char* piece, int32_t available, int32_t length, plat::gfx::ColorRef text)
{
    // The length is that of this one character, while available counts all bytes left in the text.
    // The two-byte range test runs first, so the operator's table is asked only about characters
    // that can be pictograms.
    int32_t code = 0;
    uint32_t rgb = 0;
    if (FlashLiteHost_IsPictogram(piece, length) && TBrowser_BREK_NextPictogram(piece, available, &code, &rgb))
        return plat::gfx::ColorRefFromRgb(rgb);
    return text;
}

}  // namespace

// With the font mode on, sizes fall into three steps: up to 15 gives 12, 16 to 23 gives 16, and 24
// or more gives 24. With it off, the size is held between the configured minimum and maximum.
// Without the browser glue the size passes unchanged.
int32_t FlashLiteHost_MapFontSize(int32_t size)
{
    const CBrowserGlue* glue = GetBrowserGlue();
    const THostSettings* s = glue ? &glue->fSettings : nullptr;
    if (s && s->fFlashFontMode) return size <= 15 ? 12 : size <= 23 ? 16 : 24;
    if (s && size < s->fFlashFontMin) return s->fFlashFontMin;
    if (s && size > s->fFlashFontMax) return s->fFlashFontMax;
    return size;
}

// Makes a font in the first free slot and hands its index out as the id. The new font does not
// become current; that takes a call of FlashLiteHost_SetFont. The answer is 0, with outFont
// untouched, when all slots are taken or the font cannot be made.
int16_t FlashLiteHost_CreateFont(FLPlayer* object, const FLFontRequest* request, uintptr_t* outFont)
{
    if (!object || !request || !outFont || !HasPageWindow(object)) return 0;
    // The requested face is read and then replaced: it never changes the face.
    int32_t length = 0;
    char* asked = FlashLiteHost_AnsiText(request->fFace, &length);
    if (asked) tova_std_memory_free(asked);
    plat::text::FontRequest font;
    // Only the language chooses between the two spellings of the face name. Weight and character
    // set are fixed, so the size is the one part of the request that shapes the font.
    font.face = GetGlueLanguage() == kEnglish ? kFaceEnglish : kFaceJapanese;
    font.height = -FlashLiteHost_MapFontSize(request->fSize * 72 / 72);
    font.weight = 400;
    font.charset = plat::text::kCharsetShiftJis;
    // Starts at 1 because id 0 means no font to FontOf and to the measuring calls.
    for (uintptr_t id = 1; id < kFontSlots; ++id) {
        if (gFonts[id]) continue;
        gFonts[id] = plat::text::FontNew(font);
        // The slot is still null after a failed creation, so it stays free for the next request.
        if (!gFonts[id]) return 0;
        *outFont = id;
        return 1;
    }
    return 0;
}

int16_t FlashLiteHost_DeleteFont(FLPlayer* object, uintptr_t font)
{
    BREK2GlueFlashRecord* record = RecordOf(object);
    // FontOf checks the range as well as the slot, which is what allows the plain index into the
    // table below.
    if (!record || !HasPageWindow(object) || !FontOf(font)) return 0;
    plat::text::FontDelete(gFonts[font]);
    gFonts[font] = nullptr;
    // The instance is left without a current font whichever font was deleted. Text widths, glyphs
    // and drawing then answer 0 until a font is set again.
    record->fFont = 0;
    return 1;
}

// Stores the id only after it has been found in the table; with an unknown id the former font
// stays current.
int16_t FlashLiteHost_SetFont(FLPlayer* object, uintptr_t font)
{
    BREK2GlueFlashRecord* record = RecordOf(object);
    if (!record || !FontOf(font)) return 0;
    record->fFont = int32_t(font);
    return 1;
}

// Empties the whole table, for all instances. An id still held in an instance's record then finds
// an empty slot and counts as no font.
void FlashLiteHost_DeleteAllFonts()
{
    for (plat::text::Font*& f : gFonts) {
        plat::text::FontDelete(f);
        f = nullptr;
    }
}

void FlashLiteHost_GetFontMetrics(FLPlayer* object, int16_t font, int16_t* outAscent, int16_t* outDescent,
                                  int16_t* outSpace)
{
    // All three outputs are needed; with one missing, none is written.
    if (!outAscent || !outDescent || !outSpace) return;
    // Not initialised here because MeasureFont clears it before its first test. On failure the
    // player therefore reads three zeros.
    Measured m;
    (void)MeasureFont(object, font, &m);
    *outAscent = int16_t(m.fAscent);
    *outDescent = int16_t(m.fDescent);
    *outSpace = int16_t(m.fSpace);
}

int16_t FlashLiteHost_GetTextWidth(FLPlayer* object, int16_t font, const FLTextRecord* text, int16_t* outWidth)
{
    if (!outWidth) return 0;
    *outWidth = 0;
    Measured m;
    const plat::text::Font* f = CurrentFont(object);
    // MeasureFont can succeed with its fallback face, but a width needs the instance's own font,
    // so f is tested as well. The measurements themselves are not used here.
    if (!MeasureFont(object, font, &m) || !f) return 0;
    int32_t length = 0;
    char* ansi = FlashLiteHost_AnsiText(text, &length);
    // A null text record ends here too, since the conversion answers null for it, and that must
    // come before the encoding is read. As an example of the length rule, the UTF-16 text "AB"
    // comes back with length 3 and is measured as 2 bytes.
    if (!ansi) return 0;
    // A UTF-16 text's length counts its terminator, which is measured as no character.
    if (text->fEncoding != 1 && length > 0) --length;
    *outWidth = int16_t(f->extentAnsi(ansi, size_t(length)));
    tova_std_memory_free(ansi);
    return 1;
}

// The number of bytes of the first character in the page code page. Callers take 0 to mean that no
// character could be read.
int32_t FlashLiteHost_FirstCharacter(const char* text, int32_t length)
{
    return plat::AnsiCharacterBytes(text, length);
}

// Measures the first character only, and only of 8-bit text. The height is ascent plus descent,
// the same sum FlashLiteHost_GetGlyphBitmap uses, so both describe one cell.
int16_t FlashLiteHost_GetGlyphMetrics(FLPlayer* object, int16_t font, const FLTextRecord* text, FLGlyphMetrics* out)
{
    Measured m;
    const plat::text::Font* f = CurrentFont(object);
    if (!out || !text || text->fEncoding != 1 || !MeasureFont(object, font, &m) || !f) return 0;
    const int32_t n = FlashLiteHost_FirstCharacter(text->fText, int32_t(text->fLength));
    if (n == 0) return 0;
    const int32_t width = f->extentAnsi(text->fText, size_t(n));
    // The row size in the record is the width rounded up to whole bytes at one bit a pixel: a
    // width of 12 gives 2, 16 gives 2 and 17 gives 3.
    const int32_t height = m.fAscent + m.fDescent;
    *out = FLGlyphMetrics{1, int16_t(width), int16_t(height), int16_t((width + 7) / 8), 0, int16_t(m.fAscent),
                          int16_t(width)};
    return 1;
}

int16_t FlashLiteHost_GetGlyphBitmap(FLPlayer* object, int16_t font, const FLTextRecord* text, FLGlyphBitmap* out)
{
    Measured m;
    const plat::text::Font* f = CurrentFont(object);
    if (!out || !out->fPixels || !text || text->fEncoding != 1 || !MeasureFont(object, font, &m) || !f) return 0;
    const int32_t n = FlashLiteHost_FirstCharacter(text->fText, int32_t(text->fLength));
    const int32_t height = m.fAscent + m.fDescent;
    // The height is tested before it divides. A buffer with fewer bytes than the glyph has rows
    // would give rows of 0 bytes and is refused.
    if (n == 0 || height <= 0 || out->fBytes / height <= 0) return 0;
    // The row size follows from the player's buffer, not from the glyph's width: 32 bytes at a
    // height of 16 make rows of 2 bytes.
    const int32_t rowBytes = out->fBytes / height;
    return plat::text::DrawAnsiGlyphRows(*f, text->fText, size_t(n), height, rowBytes, out->fPixels) ? 1 : 0;
}

// Pictograms are the two-byte characters from 0xF89F to 0xF8FC, and those with lead byte 0xF9 and
// a valid trail byte. The bytes are made unsigned first, as a plain char may be negative and would
// never equal 0xF8.
bool FlashLiteHost_IsPictogram(const char* piece, int32_t length)
{
    if (!piece || length != 2) return false;
    const auto a = static_cast<unsigned char>(piece[0]), b = static_cast<unsigned char>(piece[1]);
    if (a == 0xF8) return b >= 0x9F && b <= 0xFC;
    if (a == 0xF9) return plat::IsAnsiTrailByte(b);
    return false;
}

// Writes blanks over control characters in place, so the length does not change. Zero bytes, line
// feed (10) and carriage return (13) are kept.
void FlashLiteHost_BlankControls(char* text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 1 && c <= 31 && c != 10 && c != 13) text[i] = ' ';
    }
}

// Draws 8-bit text into the target given, or into the instance's frame buffer when there is none.
// The generation flag sends the call to the other drawing routine, which takes no target and
// always uses the frame buffer.
int16_t FlashLiteHost_DrawText(FLPlayer* object, int16_t font, const FLTextRecord* text, const FLDrawRecord* draw,
                               uint16_t* target, int32_t width, int32_t height)
{
    if (Kernel_Generation().fFlashTextClipped) return FlashLiteHost_DrawText_Brek081(object, font, text, draw);
    Measured m;
    TFlashLitePlugin* instance = InstanceOf(object);
    const plat::text::Font* f = CurrentFont(object);
    if (font == 0 || !text || !draw || !instance || !MeasureFont(object, font, &m) || !f) return 0;
    TargetPixels pixels{};
    if (target) {
        if (width <= 0 || height <= 0) return 0;
        // A target from the player is taken as 5-6-5 words with no padding, so a row is width
        // times 2 bytes.
        pixels = TargetPixels{reinterpret_cast<uint8_t*>(target), width, height, width * 2, 16};
    } else if (!FrameBufferPixels(instance, &pixels)) {
        return 0;
    }
    if (text->fEncoding != 1 || !text->fText) return 0;
    const plat::gfx::ColorRef colour = DrawColour(draw);
    // The player gives the baseline but drawAnsi is passed the top of the text, so a baseline of
    // 20 with an ascent of 14 draws from y 6.
    const int32_t y = draw->fBaseline - m.fAscent;
    const bool drawn = PaintOnCopy(pixels, [&](plat::gfx::DrawContext& dc) {
        // Without pictograms the whole text goes out in one call, inside the clip rectangle. The
        // pictogram branch below sets no clip of its own, and there the surface's bounds are the
        // limit.
        if (!draw->fPictogramMode) {
            dc.intersectClip(plat::Rect{draw->fClipLeft, draw->fClipTop, draw->fClipRight, draw->fClipBottom});
            (void)f->drawAnsi(dc, draw->fX, y, text->fText, text->fLength, colour);
            return true;
        }
        // The player's text is const and control characters are blanked before drawing, so the
        // work is done on a copy. It is not terminated; each call gets an explicit length.
        char* copy = static_cast<char*>(tova_std_memory_alloc(int32_t(text->fLength) + 1));
        if (!copy) return false;
        std::memcpy(copy, text->fText, text->fLength);
        int32_t x = draw->fX;
        const int32_t total = int32_t(text->fLength);
        for (int32_t at = 0; at < total;) {
            // A run of ordinary characters, then one pictogram, and so on.
            int32_t n = TBrowser_BREK_NextTextRun(copy + at, total - at);
            plat::gfx::ColorRef pieceColour = colour;
            if (n == 0) {
                n = FlashLiteHost_FirstCharacter(copy + at, total - at);
                // At least one byte is consumed on each pass, or a byte that forms no character
                // would keep the loop from ending.
                if (n == 0) n = 1;
                pieceColour = CharacterColour(copy + at, total - at, n, colour);
            }
            FlashLiteHost_BlankControls(copy + at, n);
            (void)f->drawAnsi(dc, x, y, copy + at, size_t(n), pieceColour);
            // Each piece starts where the one before it ended, so the width is taken from the same
            // blanked bytes that were drawn.
            x += f->extentAnsi(copy + at, size_t(n));
            at += n;
        }
        tova_std_memory_free(copy);
        return true;
    });
    return drawn ? 1 : 0;
}

// Unlike FlashLiteHost_DrawText, this one also accepts UTF-16 text, by converting it first, and
// clips in both modes. Control characters are drawn as they come.
int16_t FlashLiteHost_DrawText_Brek081(FLPlayer* object, int16_t font, const FLTextRecord* text,
                                       const FLDrawRecord* draw)
{
    Measured m;
    TFlashLitePlugin* instance = InstanceOf(object);
    const plat::text::Font* f = CurrentFont(object);
    if (font == 0 || !text || !draw || !instance || !MeasureFont(object, font, &m) || !f) return 0;
    TargetPixels pixels{};
    if (!FrameBufferPixels(instance, &pixels)) return 0;
    int32_t length = 0;
    char* ansi = FlashLiteHost_AnsiText(text, &length);
    if (!ansi) return 0;
    // A UTF-16 text's length counts its terminator, which is no character.
    if (text->fEncoding != 1 && length > 0) --length;
    const plat::gfx::ColorRef colour = DrawColour(draw);
    const int32_t y = draw->fBaseline - m.fAscent;
    const bool drawn = PaintOnCopy(pixels, [&](plat::gfx::DrawContext& dc) {
        dc.intersectClip(plat::Rect{draw->fClipLeft, draw->fClipTop, draw->fClipRight, draw->fClipBottom});
        if (!draw->fPictogramMode) {
            (void)f->drawAnsi(dc, draw->fX, y, ansi, size_t(length), colour);
            return true;
        }
        int32_t x = draw->fX;
        for (int32_t at = 0; at < length;) {
            // Goes character by character rather than by runs, and CharacterColour decides for
            // each one whether it takes a pictogram's colour or the text's.
            int32_t n = FlashLiteHost_FirstCharacter(ansi + at, length - at);
            if (n == 0) n = 1;
            (void)f->drawAnsi(dc, x, y, ansi + at, size_t(n), CharacterColour(ansi + at, length - at, n, colour));
            x += f->extentAnsi(ansi + at, size_t(n));
            at += n;
        }
        return true;
    });
    // The painter reads this text through a reference, so it is released only after PaintOnCopy
    // has returned, and on failure as well.
    tova_std_memory_free(ansi);
    return drawn ? 1 : 0;
}
