// Layout tree: form controls. Each control is an atomic inline whose INPUT
// item is bound to its page input; the control itself is the host's, made
// on the control's first layout and measured by the page depot, and the
// layout takes its size from the page input.
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"

struct TPageEditorInsertRef;
struct TPageInputInfo;

// An INPUT, BUTTON, SELECT or TEXTAREA element: its element item (out), its
// INPUT item when its parent has a box and its display gives one, its host
// control and its event target. False without memory.
tova_bool TPageEditor_AppendInput(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                  tova_pix doc_node, const TElementStyleRef* declared, TPageInputInfo* info,
                                  tova_pix page_input, tova_pix* io_element);
// Completes the description from the element's style, makes the host
// control on the first call (a later call measures it again) and marks the
// element's event target as a control's; `item` the INPUT item or nil.
void TPageEditor_BindPageInput(TPageEditor* editor, tova_pix item, tova_pix element, TPageInputInfo* info,
                               tova_pix page_input);
// A text area's or button's text becomes the page input's value, handed to
// its control, which is measured again; true when the control's size
// changed. `still_document`: the value is still the one the page gave.
// False without memory.
tova_bool TPageEditor_SetInputText(TPageEditor* editor, const char* text, int32_t length, tova_pix page_input,
                                   tova_bool still_document, tova_bool* out_resized);
// The page input a form control element is bound to (through its INPUT
// item); nil for another element or one laid out without a box.
tova_pix TPageEditor_ElementPageInput(TPageEditor* editor, tova_pix element);
// The element's style computed again; a host control bound to it is given
// the text and background colours and the font the new style has, when
// they changed, and is measured again in a new font. False without memory
// for the style.
tova_bool TPageEditor_RestyleFormControlWidget(TPageEditor* editor, tova_pix element);
// The control of the element's INPUT item changed its size after its line
// was wrapped: the contexts above it format again from its line down. False
// when there was nothing to lay out again (no item, or a line not wrapped yet,
// which takes the size when it is).
tova_bool TPageEditor_RelayoutInput(TPageEditor* editor, tova_pix element);
// An INPUT of type image: its element item (out) with the picture of its
// page image (an image input's) as an IMAGE item, and its event target
// marked as an image control's. False without memory.
tova_bool TPageEditor_AppendImageInput(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                       tova_pix doc_node, const TElementStyleRef* declared, tova_pix page_image,
                                       const TPageInputInfo* info, tova_pix* io_element);
// An OPTION or OPTGROUP inside a SELECT: its element item (out), which
// shares the select's box when the select has one (bind types 41 and 42),
// else stands without a box. False without memory.
tova_bool TPageEditor_AppendOptionElement(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                          tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element);
tova_bool TPageEditor_AppendOptGroupElement(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                            tova_pix doc_node, const TElementStyleRef* declared,
                                            tova_pix* io_element);
// The option's (or option group's) colours from its own element into the
// description, then its page input chained into its select (an option also
// into the select's control), its state recalled from the history when
// `recall` says so. The option group is never recalled.
void TPageEditor_BindOption(TPageEditor* editor, TPageInputInfo* info, tova_pix select_element,
                            tova_pix option_element, tova_pix page_input, tova_bool recall);
void TPageEditor_BindOptGroup(TPageEditor* editor, TPageInputInfo* info, tova_pix select_element,
                              tova_pix group_element, tova_pix page_input);
