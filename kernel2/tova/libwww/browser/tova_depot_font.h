// The page depot's fonts: each distinct font style a page asks for is made
// once (from the browser's font table or by the host) and kept under the
// depot's font root with its metrics and, when it has one, a table of widths
// by first byte, so that a line is measured without asking the host for
// every character.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libwww/layout/tova_style.h"

namespace tova2 {

struct TPageDepot;
struct TBrowserPane;

// The smallest symbolic size; -1 to -8 are the font table's sizes.
inline constexpr int32_t TOVA_FONT_SIZE_XXSMALL = -8;
inline constexpr int32_t TOVA_FONT_WIDTHS = 256;

// One definition of the browser's font table (read only).
struct TPageFontDef {
    int32_t fCharSet;
    const char* fFamily;  // nil: matches any name when not exact
    int32_t fMinSize;     // 0: any size
    int32_t fMaxSize;
    int32_t fMinRange;    // negative: any range key
    int32_t fMaxRange;
    const uint8_t* fList;  // the list keys it takes, nil: any
    int32_t fListLength;
    uintptr_t fFont;       // the built-in font, 0: the host makes it
    int32_t fMetrics[4];
    const int16_t* fWidths;  // TOVA_FONT_WIDTHS entries, nil none
};
struct TPageFontTable {
    int32_t fSizes[8];          // entry i for the symbolic size -(i + 1)
    const TPageFontDef* fDefs;  // grouped by character set
    int32_t fDefCount;
    const TPageFontDef* fFallbacks;  // the first is the default font
    int32_t fFallbackCount;
};

// The record under the depot's font root.
struct TPageFont {
    TFixedString fFamily;  // the interned family list, nil none
    TElementFontStyle fStyle;
    uintptr_t fFont;       // the definition's font or the host's
    int32_t fMetrics[4];
    int16_t* fWidths;      // TOVA_FONT_WIDTHS entries, nil none; negative: the host measures
    tova_bool fHostMade;   // released through the host at tidy
};

// What the depot asks the host of its fonts (the display interface through
// the pane); tests install their own.
struct TDepotFontProcs {
    uintptr_t (*fCreate)(TBrowserPane* pane, const TPageFontDef* def, int32_t size, const char* family,
                         int32_t family_length, const TElementFontStyle* style, int32_t charset);
    void (*fMetrics)(TBrowserPane* pane, uintptr_t font, int32_t out_metrics[4]);
    // 1 with the widths filled, 0 when the host has no table for the font.
    tova_bool (*fWidths)(TBrowserPane* pane, uintptr_t font, int16_t out_widths[TOVA_FONT_WIDTHS]);
    int32_t (*fMeasure)(TBrowserPane* pane, uintptr_t font, const char* text, int32_t length, int32_t charset);
    void (*fRelease)(TBrowserPane* pane, uintptr_t font);
};
// nil: the pane's display interface.
extern const TDepotFontProcs* gTova2DepotFonts;

// How the text's character set splits into characters.
using TPageCharLengthProc = int32_t (*)(const uint8_t* text, int32_t length, void* state);
struct TPageMultiByteRule {
    tova_bool fHighLeadOnly;  // only bytes from 0x80 upward start a pair
    const uint32_t* fMasks;   // lead and trail byte classes, nil: no pairs
    TPageCharLengthProc fCharLength;  // nil none; negative answers are skipped
    void* fState;
};

// The font table the depot's fonts come from: the browser's, which a test
// (or, until the preferences hold it, nobody) sets in gTova2FontTable; nil
// gives one host-made default font (tova_depot_fonttable_standin.cpp).
const TPageFontTable* TPageDepot_FontTable(TPageDepot* depot);
extern const TPageFontTable* gTova2FontTable;
// The pixel size of a style: symbolic sizes from the table, scaled for the
// pane's magnifications when a pane is given; 0 becomes 1.
int32_t TPageDepot_FontPixelSize(const TPageFontTable* table, const TBrowserPane* pane, int32_t font_size);

tova_pix TPageDepot_GetFont(TPageDepot* depot, TFixedString family, const TElementFontStyle* style, int32_t charset);
tova_pix TPageDepot_FindFont(TPageDepot* depot, TFixedString family, const TElementFontStyle* style);
// The font item's record; 0 for none.
tova_bool TPageDepot_ReadFont(TPageDepot* depot, tova_pix font, TPageFont* out);
const TPageFontDef* TPageDepot_ChooseFontDef(const TPageFontTable* table, const TBrowserPane* pane,
                                             const char* family, int32_t family_length,
                                             const TElementFontStyle* style, int32_t charset);
const TPageFontDef* TPageDepot_MatchFontDef(const TPageFontTable* table, const TBrowserPane* pane, tova_bool exact,
                                            const char* family, int32_t length, const TElementFontStyle* style,
                                            int32_t charset);
int32_t TPageDepot_FontTextWidth(TPageDepot* depot, tova_pix font, const char* text, int32_t length, int32_t charset,
                                 const TPageMultiByteRule* rule);
// The rule text of the character set is measured by: pairs by its lead and
// trail classes, other characters by its own character length.
void TPageDepot_CharSetRule(int32_t charset, TPageMultiByteRule* out_rule);
void TPageDepot_TidyFonts(TPageDepot* depot);

}  // namespace tova2
