// Host layer: the font registry, the font information record, font objects and text.
//
// The core chooses faces from the entries of TAWSFontInfo and measures and
// draws text only through the display interface's font procedures. Records
// here are host memory (the registry is built before the core's tank exists).
#pragma once

#include <cstdint>

#include "tova/libtova/guibase/tova_color.h"

namespace plat::text {
class Font;
}
struct TDisplayArea;
namespace plat::gfx {
class DrawContext;
}

// Windows charset numbers and the core's charset ids they map to.
enum : int32_t {
    kWinCharset_Ansi = 0,
    kWinCharset_Default = 1,
    kWinCharset_ShiftJis = 128,
    kWinCharset_Gb2312 = 134,
    kWinCharset_Big5 = 136,
};
enum : int32_t { kFontType_TrueType = 4 };
inline constexpr int32_t kFaceNameBytes = 32;
inline constexpr int16_t kCharWidth_AskTextWidth = -30000;

// The logical font of a face as the enumeration reports it.
struct TLogFont {
    int32_t fHeight;
    int32_t fWidth;
    int32_t fEscapement;
    int32_t fOrientation;
    int32_t fWeight;
    uint8_t fItalic;
    uint8_t fUnderline;
    uint8_t fStrikeOut;
    uint8_t fCharSet;
    uint8_t fOutPrecision;
    uint8_t fClipPrecision;
    uint8_t fQuality;
    uint8_t fPitchAndFamily;  // bit value 1: fixed pitch
    char fFaceName[kFaceNameBytes];
};

struct FontRecord {
    TLogFont fLogFont;
    int32_t fFontType;
    FontRecord* fNextAll;      // the all-fonts list
    FontRecord* fNextCharset;  // the charset's list
};

struct TAWSFontEntry {
    int32_t fCharsetId;
    const char* fFaceName;
    int32_t fWork[4];  // 0, 0, -1, -1
    uint8_t fWorkBytes[36];
    FontRecord* fFont;
};

struct TAWSFontInfo {
    int32_t fReserved;
    int32_t fDefaultSize;
    int32_t fSizes[8];
    TAWSFontEntry* fEntries;
    int32_t fEntryCount;
    TAWSFontEntry* fEntries2;
    int32_t fEntryCount2;
};

// A font object handed to the core.
struct CSK3Font {
    plat::text::Font* fHandle;  // none when the platform refused the font
    int16_t* fWidthTable;       // double-byte widths of lead bytes 0x81-0x84, or none
    TLogFont fLogFont;
};
inline constexpr int32_t kWidthTable_Entries = 957;  // (0x84 - 0x81) * 256 + (0xFC - 0x40) + 1

// The style record of font creation: the weight byte 0-8 and the style byte
// (1 or 2 italic).
struct TAWSFontStyle {
    uint8_t fWeight;
    uint8_t fStyle;
};

// ---- Registry ------------------------------------------------------------------------------
void FontRegistry_Enumerate();
// Moves the named face (or the last one) of the charset to the front; false
// when the charset has no list.
bool FontRegistry_Prefer(int32_t charset, const char* name);
// Appends a copy of the named face (or the last one) under the alias name.
bool FontRegistry_AddAlias(int32_t charset, const char* name, const char* alias);
int32_t FontRegistry_FillEntries(int32_t charset, int32_t charsetId, TAWSFontEntry* destination);
// The front record of a charset's list, or none.
const FontRecord* FontRegistry_Front(int32_t charset);
int32_t FontRegistry_CharsetCount(int32_t charset);
// Frees the registry, the font record's entries and the default font.
void FontRegistry_Free();
// The same for the display area's record `area` (also before the glue that
// holds it is reachable).
void FontRegistry_FreeIn(TDisplayArea* area);

TAWSFontInfo* TAWSFontInfo_Build();
void TAWSFontInfo_Scale(int32_t numerator, int32_t denominator);
// A font size worked out in 64 bits, held at the ends of the 32-bit range:
// the host's sizes are taken unchecked.
int32_t FontSize_InRange(int64_t size);

// ---- Display-interface procedures ----------------------------------------------------------
int32_t Win32GUI_GetDefaultLabel(int32_t kind, void* ignored, const char** text, int32_t* length);
CSK3Font* Win32GUI_CreateFont(void* ignored, const TAWSFontEntry* entry, int32_t height, void* ignored2,
                              const TAWSFontStyle* style, void* ignored3);
void Win32GUI_DisposeFont(CSK3Font* font);
void Win32GUI_GetFontMetrics(void* window, CSK3Font* font, int32_t metrics[5]);
int32_t Win32GUI_GetCharWidths(void* window, CSK3Font* font, void* ignored, int16_t table[256]);
int32_t Win32GUI_GetTextWidth(void* window, CSK3Font* font, const char* text, int32_t length, int32_t charsetId);
void Win32GUI_DrawText(void* pane, plat::gfx::DrawContext* dc, CSK3Font* font, const char* text, int32_t length,
                       int32_t charsetId, int32_t x, int32_t y, int32_t width, int32_t height, TColor color,
                       int32_t flags);
// The embed record's word 10: the same drawing for a plug-in's window, which
// tests no visibility and keeps no dirty rectangles.
void Win32GUI_EmbedDrawText(void* ignored, plat::gfx::DrawContext* dc, CSK3Font* font, const char* text,
                            int32_t length, int32_t charsetId, int32_t x, int32_t y, int32_t width, int32_t height,
                            TColor color);
TColor Win32GUI_PictogramColor(const char* text, int32_t length, int32_t* charLength, TColor color,
                               int32_t* isPictogram);

// The platform font of a font object, the default font when none.
plat::text::Font* Font_Platform(const CSK3Font* font);
// Where the pictogram face is looked for: the skin's common folder next to
// the library, or the given file.
void Font_SetPictogramFile(const char* path);
