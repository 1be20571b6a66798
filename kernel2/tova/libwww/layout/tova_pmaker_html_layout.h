// The layout pass of the HTML page maker: each element's style and box in
// the pane's layout tree, its text, and what the page depot keeps of it for
// interaction (named anchors).
#pragma once

#include "tova/libwww/layout/tova_pmaker_html.h"

namespace tova2 {

// The words behind an element item (see THTMLPageMaker_ItemSize): 0 the
// object word or list counter, 1 the object's image inclusion.
enum : int32_t {
    TOVA_PMAKER_WORD_OBJECT = 0,
    TOVA_PMAKER_WORD_PAGE_IMAGE = 1,
};
// 0 for a word the element does not have.
int32_t THTMLPageMaker_ElementWord(THTMLPageMaker* maker, tova_pix element, int32_t index);
void THTMLPageMaker_SetElementWord(THTMLPageMaker* maker, tova_pix element, int32_t index, int32_t value);

// The element's box in the layout tree (its ELEMENT item), nil before the
// layout pass made one.
tova_pix THTMLPageMaker_ElementBox(THTMLPageMaker* maker, tova_pix element);
void THTMLPageMaker_SetElementBox(THTMLPageMaker* maker, tova_pix element, tova_pix box);

// The layout tree's element box under `parent_box` with the style, and its
// closing; 0 without memory.
tova_bool THTMLPageMaker_GenericBox(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);
tova_bool THTMLPageMaker_CloseBox(THTMLPageMaker* maker, tova_pix element);

int32_t THTMLPageMaker_LayoutText(THTMLPageMaker* maker, tova_pix item, void* locked);
int32_t THTMLPageMaker_LayoutEnter(THTMLPageMaker* maker, tova_pix item, void* locked);
int32_t THTMLPageMaker_LayoutLeave(THTMLPageMaker* maker, tova_pix item, void* locked);
void THTMLPageMaker_ElementLabel(THTMLPageMaker* maker, tova_pix element);
// The element's event-handler attributes as script listeners chained to the
// box's focus target, but for the masks excluded; 0 when one cannot be made.
tova_bool THTMLPageMaker_RegisterEvents(THTMLPageMaker* maker, tova_pix element, tova_pix box, uint32_t excluded);
// The element's named anchors in the depot; 0 without memory.
tova_bool THTMLPageMaker_RegisterAnchors(THTMLPageMaker* maker, tova_pix element);
// The usemap or ismap listener of an image element's box; 0 without memory.
tova_bool THTMLPageMaker_BindImageMap(THTMLPageMaker* maker, tova_pix element, tova_pix box);
// The alternative text, in the page's set, of the image that the
// inclusion gives the box (a use of the image owned by `owner`); 0 without
// memory.
tova_bool THTMLPageMaker_GiveAltText(THTMLPageMaker* maker, const char* text, int32_t length, tova_pix inclusion,
                                     tova_pix box, intptr_t owner);
// The document-done step's styling of a page the parser gave no BODY of its own.
tova_bool THTMLPageMaker_RestyleBody(THTMLPageMaker* maker);

// The clear value of a BR: the style's clear unless none, else the attribute.
int32_t THTMLPageMaker_BreakClear(int32_t style_clear, const char* value, int32_t length, tova_bool has_attr);

// The box of the nearest ancestor element that has one, and its computed
// style; nil none.
tova_pix THTMLPageMaker_ParentBox(THTMLPageMaker* maker, tova_pix item);
tova_pix THTMLPageMaker_ParentStyle(THTMLPageMaker* maker, tova_pix item);

}  // namespace tova2
