// What the page maker's forms, tables and frames reach of the layout and the
// depot that is not built yet, each in the simplest form that does its job:
// the layout's controls made from the depot's control description, its
// frame-set, frame and inline-frame elements, a select's restyling and the
// browser's text-area defaults.
#pragma once

#include "tova/libwww/browser/tova_depot_form.h"
#include "tova/libwww/layout/tova_editor_item.h"

namespace tova2 {

// ---- Form controls in the layout -------------------------------------------------------
// The new ELEMENT of a control under `in_parent_element` with its own style,
// the control in a line (or alone when the element has no box) and the
// depot control in *out_page_input; nil without memory.
tova_pix TPageEditor_AppendInputElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                        tova_pix* out_element, TPageInputInfo* inout_info, tova_pix* out_page_input);
tova_pix TPageEditor_AppendImageInputElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                             tova_pix* out_element, uint32_t in_page_image,
                                             TPageInputInfo* inout_info, tova_pix* out_page_input);
tova_pix TPageEditor_AppendOptGroupElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                           tova_pix* out_element, TPageInputInfo* inout_info,
                                           tova_pix in_font_element, tova_pix* out_group);
tova_bool TPageEditor_NewOption(TPageEditor* self, TPageInputInfo* inout_info, tova_pix in_font_element,
                                tova_pix in_colour_element, tova_pix* out_option);
// The control's default and current text; 0 without memory.
tova_bool TPageEditor_AddInputText(TPageEditor* self, const char* in_text, int32_t in_length, tova_pix in_page_input);

// ---- Frames in the layout --------------------------------------------------------------
tova_pix TPageEditor_AppendFrameSetElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                           const TEditorFrameSetItem* in_params);
tova_pix TPageEditor_AppendFrameElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                        const TEditorFrameItem* in_params);
// The inline frame's element and item; the builder sets word 7 of the
// description when the frame got a pane of its own.
tova_pix TPageEditor_AppendIFrameElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                         TEditorIFrameItem* inout_params);

// ---- Page depot ------------------------------------------------------------------------
// The select's host description again from its options; true when its size changed.
tova_bool TPageInput_Restyle(TPageDepot* depot, tova_pix input);
void TPageInput_InvalidateBox(TPageDepot* depot, tova_pix input);

// ---- Browser ---------------------------------------------------------------------------
int32_t TBrowser_TextAreaDefaultRows(TBrowserPane* pane);
int32_t TBrowser_TextAreaDefaultCols(TBrowserPane* pane);

}  // namespace tova2
