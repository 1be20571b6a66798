// The HTML page maker's element styles: the built-in presentation of an
// element and the style its presentational attributes ask for, written into
// the element's style edit before the style sheets add to it; and the rules
// the body's colour attributes add to the page's style sheet.
#pragma once

#include "tova/libwww/layout/tova_cascade_neighbours.h"
#include "tova/libwww/netdoc/tova_html_elements.h"

namespace tova2 {

// 1, or 0 only when memory ran out.
using THTMLElementStyleProc = int32_t (*)(THTMLPageMaker* maker, const THTMLElementData* data,
                                          const THTMLElementMake* make, TElementStyleEdit* edit);

// The two tables, by element id; nil where the element has no procedure of
// that kind here (and for ids outside the element table).
THTMLElementStyleProc THTMLPageMaker_DefaultStyleProc(int32_t element_id);
THTMLElementStyleProc THTMLPageMaker_AttributeStyleProc(int32_t element_id);

// ---- Default styles ---------------------------------------------------------------------
int32_t THTMLPageMaker_AnchorStyle(THTMLPageMaker* maker, const THTMLElementData* data, const THTMLElementMake* make,
                                   TElementStyleEdit* edit);
int32_t THTMLPageMaker_AddressStyle(THTMLPageMaker* maker, const THTMLElementData* data, const THTMLElementMake* make,
                                    TElementStyleEdit* edit);
int32_t THTMLPageMaker_BoldStyle(THTMLPageMaker* maker, const THTMLElementData* data, const THTMLElementMake* make,
                                 TElementStyleEdit* edit);
int32_t THTMLPageMaker_BigStyle(THTMLPageMaker* maker, const THTMLElementData* data, const THTMLElementMake* make,
                                TElementStyleEdit* edit);
int32_t THTMLPageMaker_BlinkStyle(THTMLPageMaker* maker, const THTMLElementData* data, const THTMLElementMake* make,
                                  TElementStyleEdit* edit);
int32_t THTMLPageMaker_BlockquoteStyle(THTMLPageMaker* maker, const THTMLElementData* data,
                                       const THTMLElementMake* make, TElementStyleEdit* edit);
int32_t THTMLPageMaker_BodyStyle(THTMLPageMaker* maker, const THTMLElementData* data, const THTMLElementMake* make,
                                 TElementStyleEdit* edit);
int32_t THTMLPageMaker_BreakStyle(THTMLPageMaker* maker, const THTMLElementData* data, const THTMLElementMake* make,
                                  TElementStyleEdit* edit);
int32_t THTMLPageMaker_ButtonStyle(THTMLPageMaker* maker, const THTMLElementData* data, const THTMLElementMake* make,
                                   TElementStyleEdit* edit);

// ---- Attribute styles -------------------------------------------------------------------
int32_t THTMLPageMaker_AppletAttributes(THTMLPageMaker* maker, const THTMLElementData* data,
                                        const THTMLElementMake* make, TElementStyleEdit* edit);
int32_t THTMLPageMaker_BasefontAttributes(THTMLPageMaker* maker, const THTMLElementData* data,
                                          const THTMLElementMake* make, TElementStyleEdit* edit);
int32_t THTMLPageMaker_BodyAttributes(THTMLPageMaker* maker, const THTMLElementData* data,
                                      const THTMLElementMake* make, TElementStyleEdit* edit);
int32_t THTMLPageMaker_ButtonAttributes(THTMLPageMaker* maker, const THTMLElementData* data,
                                        const THTMLElementMake* make, TElementStyleEdit* edit);

// ---- Shared operations ------------------------------------------------------------------
void THTMLPageMaker_SetDisplayBlock(THTMLPageMaker* maker, TElementStyleEdit* edit);
void THTMLPageMaker_SetMargins(TElementStyleEdit* edit, int32_t top, int32_t right, int32_t bottom, int32_t left);
void THTMLPageMaker_SetBoxBorder(TElementStyleEdit* edit, int32_t style, int32_t top, int32_t right, int32_t bottom,
                                 int32_t left);
uint32_t THTMLPageMaker_SystemColor(THTMLPageMaker* maker, const char* name, int32_t length);
// `fallback` decides for an element without a layout item.
int32_t THTMLPageMaker_LinkStyle(THTMLPageMaker* maker, const THTMLElementData* data, const THTMLElementMake* make,
                                 TElementStyleEdit* edit, tova_bool fallback);
// Once per document, when the body is made: 0 when a rule could not be added.
tova_bool THTMLPageMaker_BodyColorRules(THTMLPageMaker* maker, TPageOutline* document, tova_pix element);
// The element's "link", "vlink" and "alink" colours as rules for A (the
// last for its active and focus states); 0 when a rule could not be added.
tova_bool THTMLPageMaker_LinkColorRules(THTMLPageMaker* maker, TPageOutline* document, tova_pix element);

}  // namespace tova2
