// The sub-resource requests of the HTML page maker: the load pass's element
// procedure and the prepare pass's procedures.
#pragma once

#include "tova/libwww/layout/tova_pmaker_html.h"

namespace tova2 {

struct TContent;

// An attribute of an element of the HTML or anonymous markup: its value's
// offset in the tree's text buffer (-1 without a value) and length.
tova_bool THTMLPageMaker_ElementAttr(THTMLPageMaker* maker, tova_pix element, int32_t attribute, int32_t* out_offset,
                                     int32_t* out_length);
// The style-sheet rules that match the element (nil without style sheets).
tova_bool THTMLPageMaker_MatchRules(THTMLPageMaker* maker, tova_pix element, tova_pix attributes, tova_pix* out_rules);
// The PARAM elements of an OBJECT or APPLET (not those of a nested one), in
// document order; nil for another item or without memory.
TOutlineNodeList* THTMLPageMaker_ObjectParams(TPageOutline* tree, tova_pix object);
// A LINK to a style sheet: requested (apply 0) or applied to the page's rules (apply 1).
int32_t THTMLPageMaker_StyleLink(THTMLPageMaker* maker, tova_pix element, tova_bool apply);
// The content of a BGSOUND element's requested sound, nil otherwise.
TContent* TBrowser_PaneGetBGSoundContent(void* browser, THTMLPageMaker* maker, tova_pix item);

int32_t THTMLPageMaker_LoadElement(THTMLPageMaker* maker, tova_pix item, void* locked);
int32_t THTMLPageMaker_PrepareEnter(THTMLPageMaker* maker, tova_pix item, void* locked);
int32_t THTMLPageMaker_PrepareLeave(THTMLPageMaker* maker, tova_pix item, void* locked);

}  // namespace tova2
