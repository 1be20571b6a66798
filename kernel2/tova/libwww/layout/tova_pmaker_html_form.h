// The HTML page maker's forms and controls: each form element and control
// of the document tree becomes its layout element and its depot form,
// control, option or option group, with the event target and listeners the
// depot's event handling reads, bound to an open label when there is one.
#pragma once

#include "tova/libwww/browser/tova_depot_form.h"
#include "tova/libwww/layout/tova_pmaker_html.h"

namespace tova2 {

// The words behind the element items: a form's depot form, a control's
// (or option's, or group's) depot entry.
enum : int32_t {
    TOVA_PMAKER_WORD_FORM = 0,
    TOVA_PMAKER_WORD_CONTROL = 1,
};

// Start procedures take the element, the box of its parent and its style;
// end procedures the element. 0 when memory ran out.
tova_bool THTMLPageMaker_StartForm(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);
tova_bool THTMLPageMaker_StartInput(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);
tova_bool THTMLPageMaker_StartButton(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);
tova_bool THTMLPageMaker_StartTextArea(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);
tova_bool THTMLPageMaker_EndTextArea(THTMLPageMaker* maker, tova_pix element);
tova_bool THTMLPageMaker_StartSelect(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);
tova_bool THTMLPageMaker_EndSelect(THTMLPageMaker* maker, tova_pix element);
tova_bool THTMLPageMaker_StartOptGroup(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);
tova_bool THTMLPageMaker_EndOptGroup(THTMLPageMaker* maker, tova_pix element);
tova_bool THTMLPageMaker_StartOption(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style);
tova_bool THTMLPageMaker_EndOption(THTMLPageMaker* maker, tova_pix element);

// The attribute readers fill the info for the element; its texts point into
// the document tree's text, which the caller keeps locked while it uses them.
void THTMLPageMaker_ReadInputAttributes(THTMLPageMaker* maker, tova_pix element, TPageInputInfo* info);
void THTMLPageMaker_ReadTextAreaAttributes(THTMLPageMaker* maker, tova_pix element, TPageInputInfo* info);
void THTMLPageMaker_ReadSelectAttributes(THTMLPageMaker* maker, tova_pix element, TPageInputInfo* info);
void THTMLPageMaker_ReadOptGroupAttributes(THTMLPageMaker* maker, tova_pix element, TPageInputInfo* info);
void THTMLPageMaker_ReadOptionAttributes(THTMLPageMaker* maker, tova_pix element, TPageInputInfo* info);

// The depot form the control belongs to, nil for none.
tova_pix THTMLPageMaker_FindForm(THTMLPageMaker* maker, tova_pix element);
// The -wap-input-format of the style (a fixed string, nil none) and whether
// the control is required.
TFixedString THTMLPageMaker_InputStyle(THTMLPageMaker* maker, tova_pix style, tova_bool* out_required);
// A label without a for attribute that is open takes the control's layout element.
void THTMLPageMaker_BindLabel(THTMLPageMaker* maker, tova_pix item);
// The select element above the element (nil none) and the first option
// group met on the way.
tova_pix THTMLPageMaker_FindSelect(THTMLPageMaker* maker, tova_pix element, tova_pix* out_group);
tova_bool THTMLPageMaker_MakeInput(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style,
                                   TPageInputInfo* info);
tova_bool THTMLPageMaker_MakeTextArea(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style,
                                      TPageInputInfo* info);
// The access key of an attribute text: its character when it is exactly one, -1 otherwise.
int32_t THTMLPageMaker_AccessKey(const char* text, int32_t length);

}  // namespace tova2
