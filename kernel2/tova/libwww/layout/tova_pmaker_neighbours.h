// What the HTML page maker reaches of neighbours not built yet, each in the
// simplest form that does its job: the page forms, the page maker's tables
// and frames, the page-maker base's refresh and http-equiv rules, and the
// page depot's end-of-load work.
#pragma once

#include "tova/libwww/layout/tova_pmaker_html.h"

namespace tova2 {

// ---- Page forms: the form elements' boxes ----------------------------------------------
// The element's box under `parent_box` with its style; 0 without memory.
tova_bool THTMLPageMaker_FormElement(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);
tova_bool THTMLPageMaker_FormClose(THTMLPageMaker* maker, tova_pix element);

// ---- Page maker tables and frames ------------------------------------------------------
tova_bool THTMLPageMaker_TableElement(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);
tova_bool THTMLPageMaker_TableClose(THTMLPageMaker* maker, tova_pix element);
tova_bool THTMLPageMaker_FrameElement(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);

// ---- Page-maker base -------------------------------------------------------------------
// The refresh header of the pane's content; 0 when its rule failed.
tova_bool TPageMaker_RefreshHeader(THTMLPageMaker* maker);
tova_bool TPageMaker_HttpEquiv(THTMLPageMaker* maker, tova_pix meta);

// ---- Page depot ------------------------------------------------------------------------
void TPageDepot_MarkLoadEnd(TPageDepot* depot);
// The depot's finishing operation and load-done notification, and the
// document's load event.
void THTMLPageMaker_AfterLoad(THTMLPageMaker* maker);
// How often the end-of-load work ran, for those who watch it.
extern int32_t gTova2PageMakerAfterLoads;
// The depot's no-follow flag that a robots META sets.
void TPageDepot_SetNoFollow(TPageDepot* depot);
extern int32_t gTova2PageMakerNoFollow;

}  // namespace tova2
