// The built-in default style of every HTML element and the style its
// presentational attributes (align, bgcolor, width, ...) ask for: two
// tables of procedures by element id that the page maker's style hook runs
// around the page's style-sheet rules.
#pragma once

#include "tova/libwww/layout/tova_pmaker_html.h"

namespace tova2 {

// Both answer 1, or 0 only when memory ran out.
int32_t THTMLStyle_DefaultStyle(THTMLPageMaker* maker, const THTMLElementData* data, const THTMLElementMake* make,
                                TElementStyleEdit* edit);
int32_t THTMLStyle_PresentationalStyle(THTMLPageMaker* maker, const THTMLElementData* data,
                                       const THTMLElementMake* make, TElementStyleEdit* edit);

// The entry of the element id (1 for an id outside the table or an empty entry).
int32_t THTMLStyle_Dispatch(const TPageMakerStyleProc* table, int32_t element_id, THTMLPageMaker* maker,
                            const THTMLElementData* data, const THTMLElementMake* make, TElementStyleEdit* edit);

void THTMLStyle_HideElement(TElementStyleEdit* edit);
void THTMLStyle_SetBorders(TElementStyleEdit* edit, int32_t style, int32_t top, int32_t right, int32_t bottom,
                           int32_t left);
// A removed side gets width 0 and style none; `keep` is a mask of sides
// (1 top, 2 right, 4 bottom, 8 left).
void THTMLStyle_ClearBorderSides(TElementStyleEdit* edit, uint32_t keep);
// The number of UL, OL, DIR and MENU elements among the element and its ancestors.
int32_t THTMLStyle_ListDepth(TPageOutline* tree, tova_pix element);

}  // namespace tova2
