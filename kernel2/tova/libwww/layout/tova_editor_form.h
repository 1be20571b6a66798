// Form controls in the layout: the element of a control, its INPUT item (an
// IMAGE for an image button) in a line or in a block of its own, the depot
// control made for it and the focus target of its element; option groups,
// options and the texts of controls.
#pragma once

#include "tova/libwww/browser/tova_depot_form.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_form_neighbours.h"

namespace tova2 {

tova_pix TPageEditor_NewInput(TPageEditor* self, tova_pix in_para_pix, tova_pix in_before, tova_pix in_inline,
                              tova_pix in_page_input);
// The new ELEMENT with the own style given (0 on failure); *out_page_input
// the depot control (0 when none was made).
tova_pix TPageEditor_AppendInputElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                        tova_pix* out_element, TPageInputInfo* inout_info, tova_pix* out_page_input);
// The same for an image button shown by the depot image; display none makes
// neither an item nor a control.
tova_pix TPageEditor_AppendImageInputElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                             tova_pix* out_element, uint32_t in_page_image, TPageInputInfo* inout_info,
                                             tova_pix* out_page_input);
// An element with its computed style and no box of its own (forms, selects).
tova_pix TPageEditor_AppendFormElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                       tova_pix* out_element);
// The element of an option group and the depot's group (*out_group, 0 none),
// the font taken from in_font_element; 0 on failure.
tova_pix TPageEditor_AppendOptGroupElement(TPageEditor* self, tova_pix in_parent_element, tova_pix in_style,
                                           tova_pix* out_element, TPageInputInfo* inout_info,
                                           tova_pix in_font_element, tova_pix* out_group);
// 1 when the depot option was made (*out_option).
tova_bool TPageEditor_NewOption(TPageEditor* self, TPageInputInfo* inout_info, tova_pix in_font_element,
                                tova_pix in_colour_element, tova_pix* out_option);
// Sets the control's text (its default and its current value); 0 on
// exhausted memory.
tova_bool TPageEditor_AddInputText(TPageEditor* self, const char* in_text, int32_t in_length, tova_pix in_page_input);
tova_pix TPageEditor_NewPageInput(TPageEditor* self, TPageInputInfo* inout_info, tova_pix in_element);
void TPageEditor_FillInputStyle(TPageEditor* self, TPageInputInfo* inout_info, tova_pix in_colour_element,
                                tova_pix in_font_element);
tova_bool TPageEditor_AppendInlineInput(TPageEditor* self, tova_pix in_element, TPageInputInfo* inout_info,
                                        tova_pix* out_page_input);
tova_bool TPageEditor_AppendBlockInput(TPageEditor* self, tova_pix in_element, uint32_t in_box_type,
                                       int32_t in_bind_type, TPageInputInfo* inout_info, tova_pix* out_page_input);
tova_bool TPageEditor_AppendInlineImageInput(TPageEditor* self, tova_pix in_element, uint32_t in_page_image,
                                             TPageInputInfo* inout_info, tova_pix* out_page_input);
tova_bool TPageEditor_AppendBlockImageInput(TPageEditor* self, tova_pix in_element, uint32_t in_box_type,
                                            int32_t in_bind_type, uint32_t in_page_image, TPageInputInfo* inout_info,
                                            tova_pix* out_page_input);
// The INPUT (an IMAGE of the depot image when one is given) in a new inline
// bound with the kind; its inline, nil without memory.
tova_pix TPageEditor_PlaceInputItem(TPageEditor* self, tova_pix in_element, int32_t in_bind_type,
                                    uint32_t in_page_image);
tova_bool TPageEditor_BindPageInput(TPageEditor* self, tova_pix in_element, tova_pix in_item,
                                    TPageInputInfo* inout_info, tova_bool in_image_button, tova_pix* out_page_input);

}  // namespace tova2
