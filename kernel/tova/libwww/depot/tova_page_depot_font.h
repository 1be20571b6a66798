// Page depot: page fonts and text width.
//
// A page font is the depot's record of one host font for a family list, size
// and style, shared by every element of the page with that font. Widths come
// from a 256-entry table per font indexed by a character's first byte; the
// host is asked only for entries it left negative, or for fonts without a table.
#pragma once

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libwww/depot/tova_page_depot.h"

// A font request is the computed style's font key: size (0 or more pixels, or
// a step from -8, the smallest, to -1), a style word and four style bytes
// (the second is matched against an entry's styles, the third against its
// variants, the fourth against its weight range).
using TPageFontRequest = TStyleFontKey;

inline constexpr int32_t TOVA_FONT_SIZE_XXSMALL = -8;

// One font of the handset's database, read only.
struct TPageFontEntry {
    int32_t fCharset;
    const char* fFamily;  // nil: a generic entry
    int32_t fMinSize;     // 0: any size
    int32_t fMaxSize;
    int32_t fMinWeight;   // below 0: any weight
    int32_t fMaxWeight;
    const uint8_t* fStyles;  // allowed second request bytes, nil: any
    int32_t fStyleCount;
    const uint8_t* fVariants;  // allowed third request bytes, nil: any
    int32_t fVariantCount;
    uintptr_t fHostFont;        // 0: the host makes one
    const int32_t* fMetrics;    // five words, with a host font
    const int16_t* fWidthTable;  // 256 entries, nil none
};

struct TPageFontDatabase {
    int32_t fSizes[8];  // pixels of the steps -1 (index 0) to -8
    const TPageFontEntry* fEntries;  // grouped by character set
    int32_t fEntryCount;
    const TPageFontEntry* fFallbacks;
    int32_t fFallbackCount;
};

inline constexpr int32_t TOVA_PAGEFONT_METRICS = 5;

// The record under the depot's font root.
struct __attribute__((packed, aligned(4))) TPageFont {
    int32_t fFractional;  // made for a size with a fractional part
    int32_t fSize;        // milli-pixels when fractional, else pixels
    TFixedString fFamily;  // the caller's family list, not retained; nil for the default
    TPageFontRequest fRequest;
    uintptr_t fFontHandle;
    int32_t fMetrics[TOVA_PAGEFONT_METRICS];
    int16_t* fWidthTable;  // 256 widths of the tank (category 47), nil none; negative: ask the host
    int32_t fHostMade;     // the host made the font for this page, which releases it; else the database lent it
};

// How the caller splits the text's character set into characters.
using TPageCharLengthProc = int32_t (*)(const uint8_t* text, int32_t length, void* state);
struct TPageCharScanner {
    tova_bool fAsciiSingle;  // bytes below 0x80 are single characters
    const TCharSetInfo* fInfo;  // its lead and trail byte masks
    TPageCharLengthProc fCharLength;  // bytes of the next character (negative: to skip), or nil
    void* fState;
};
// The scanner of a character set (nil info: every byte is a character).
void TPageCharScanner_Init(TPageCharScanner* scanner, const TCharSetInfo* info);

tova_pix TPageDepot_FindOrMakeFont(TPageDepot* depot, TFixedString family, const TPageFontRequest* request,
                                   int32_t milli_hint, int32_t charset);
tova_pix TPageDepot_FindFont(TPageDepot* depot, TFixedString family, const TPageFontRequest* request,
                             int32_t pixel_size, int32_t milli_size, int32_t charset);
void TPageDepot_StepToSizes(const TPageFontDatabase* database, const TBrowserPane* pane, int32_t step,
                            int32_t unused, int32_t* out_pixel_size, int32_t* out_milli_size);
int32_t TPageDepot_SizeToStep(const int32_t sizes[8], const TBrowserPane* pane, int32_t size);
int32_t TPageDepot_StepSize(const TPageFontDatabase* database, const TBrowserPane* pane, int32_t size);
const TPageFontEntry* TPageDepot_MatchFamilyList(const TPageFontDatabase* database, const char* family,
                                                 int32_t family_length, const TPageFontRequest* request,
                                                 int32_t pixel_size, int32_t charset);
const TPageFontEntry* TPageDepot_MatchFont(const TPageFontDatabase* database, tova_bool exact, const char* name,
                                           int32_t length, const TPageFontRequest* request, int32_t pixel_size,
                                           int32_t charset);
int32_t TPageDepot_TextWidth(TPageDepot* depot, const TPageFont* font, const char* text, int32_t length,
                             int32_t charset, const TPageCharScanner* scanner);

// Releases every page font (host font and width table); part of the tidy.
void TPageDepot_TidyFonts(TPageDepot* depot);
