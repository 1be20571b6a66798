// The glue's text features: a time-sliced search with the glue's own
// character matching, a selection between two page points, the highlight
// areas of a hit or a selection, and the selected text as UTF-16.
#pragma once

#include "outside/pdfkit/pdfkit.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TDocJoin;

inline constexpr uint32_t TOVA_DOCJOIN_SEARCH_EXACT = 1u << 0;
inline constexpr uint32_t TOVA_DOCJOIN_SEARCH_WILDCARD = 1u << 1;
inline constexpr uint32_t TOVA_DOCJOIN_SEARCH_RANGE = 1u << 4;

inline constexpr uint32_t TOVA_DOCJOIN_STATUS_HIT = 1u << 0;
inline constexpr uint32_t TOVA_DOCJOIN_STATUS_END = 1u << 1;

// A place in a page's text: before the character of that index.
struct TDocJoinTextPosition {
    int32_t fPage;
    int32_t fPlace;
};

// The selected text's rectangle on one page (x0, y0, x1, y1 in 16.16 page
// space), keyed by the page object.
struct TDocJoinHighlight {
    int32_t fObject, fGeneration;
    int32_t fRect[4];
};

struct TDocJoinText {
    // Search state.
    uint32_t fFlags;
    int32_t fFirst, fEnd;
    uint32_t fStatus;
    tova_bool fRunning;
    int32_t fNextPage;
    uint16_t* fPattern;  // the search's own copy, 0-terminated
    int32_t fPatternLength;
    int32_t fOptions[2];  // handed on as the caller gave them; this kit has no use for them
    // Selection: none while fHasSelection is 0.
    tova_bool fHasSelection;
    TDocJoinTextPosition fStart, fStop;
    TDocJoinHighlight* fHighlights;
    int32_t fHighlightCount;
};

// The character comparison: with a match the pattern position moves one unit
// towards the end.
tova_bool TDocJoin_CompareChar(uint32_t flags, uint32_t character, const uint16_t** io_pattern, const uint16_t* end);

// text: length UTF-16 units. 0; -1 without document; -6 without memory.
int32_t TDocJoin_StartSearch(TDocJoin* handle, const uint16_t* text, int32_t length, uint32_t flags, int32_t first,
                             int32_t end);
// -2 time used up; 0 a hit (now the selection); -9 the end; -5 stopped; -1.
int32_t TDocJoin_SearchStep(TDocJoin* handle, uint32_t milliseconds);
void TDocJoin_AbortSearch(TDocJoin* handle);
int32_t TDocJoin_ClearSearch(TDocJoin* handle);
int32_t TDocJoin_TextSelectClear(TDocJoin* handle);
tova_bool TDocJoin_IsTextSelectionValid(TDocJoin* handle);
// x, y in whole points of page space.
int32_t TDocJoin_TextSelectStart(TDocJoin* handle, int32_t page, int32_t x, int32_t y);
int32_t TDocJoin_TextSelectRect(TDocJoin* handle, int32_t page1, int32_t x1, int32_t y1, int32_t page2, int32_t x2,
                                int32_t y2);
// A glue string (byte count, UTF-16 units, a 0 unit), freed with
// TPDFPlugin_FreeGlueString.
int32_t TDocJoin_MakeSelectedTextString(TDocJoin* handle, void** out_text);
// The page's highlight rectangle from the cache, false when it has none.
tova_bool TDocJoin_PageHighlight(TDocJoin* handle, int32_t page, int32_t out_rect[4]);
// The handle's deletion.
void TDocJoin_FreeText(TDocJoin* handle);

// The page of a structure position: the kid at the place when it is a
// marked-content reference with "Pg", else the "Pg" of the item or of its
// nearest ancestor; raises the kit's error when none has one.
pdf_obj* TDocJoin_StructurePage(fz_context* ctx, pdf_obj* item, int32_t place);

}  // namespace tova2
