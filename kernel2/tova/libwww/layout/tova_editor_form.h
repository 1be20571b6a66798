// Form controls in the layout: the element of a control, its INPUT item in
// a line or in a block of its own, the depot control made for it and the
// focus target of its element.
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_form_neighbours.h"

namespace tova2 {

tova_pix TPageEditor_NewInput(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before, tova_pix in_inline,
                              uint32_t in_page_input);
// The new ELEMENT with the own style given (0 on failure); *out_page_input
// the depot control (0 when none was made).
tova_pix TPageEditor_AppendInputElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                        tova_pix* out_element, TLayoutInputInfo* inout_info, uint32_t* out_page_input);
// An element with its computed style and no box of its own (forms, selects).
tova_pix TPageEditor_AppendFormElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                       tova_pix* out_element);
uint32_t TPageEditor_NewPageInput(TPageEditor* self, TLayoutInputInfo* inout_info, tova_pix in_element);
void TPageEditor_FillInputStyle(TPageEditor* self, TLayoutInputInfo* inout_info, tova_pix in_colour_element,
                                tova_pix in_font_element);
tova_bool TPageEditor_AppendInlineInput(TPageEditor* self, tova_pix in_element, TLayoutInputInfo* inout_info,
                                        uint32_t* out_page_input);
tova_bool TPageEditor_AppendBlockInput(TPageEditor* self, tova_pix in_element, uint32_t in_box_type,
                                       int32_t in_bind_type, TLayoutInputInfo* inout_info, uint32_t* out_page_input);
// The INPUT in a new inline bound with the kind; its inline, nil without memory.
tova_pix TPageEditor_PlaceInputItem(TPageEditor* self, tova_pix in_element, int32_t in_bind_type);
tova_bool TPageEditor_BindPageInput(TPageEditor* self, tova_pix in_element, tova_pix in_item,
                                    TLayoutInputInfo* inout_info, tova_bool in_image_button, uint32_t* out_page_input);

}  // namespace tova2
