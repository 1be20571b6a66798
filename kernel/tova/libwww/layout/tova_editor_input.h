// Page editor: the host told about an element's form control, and the control activated.
#pragma once

#include "tova/libtova/tova_base.h"

struct TPageEditor;
struct TPageEvent;

// Tells the host about the form control of the element (one of the page's
// focus targets): the front end's focus handler takes the control. With
// `activate`, a control that is not typed into (no text, password, file,
// hidden or text-area input) and is not disabled is clicked. `event` is not
// read yet: the click carries no request origin, whatever event is given.
// Nothing for an element without a form control.
void TPageEditor_NotifyElementInput(TPageEditor* editor, uintptr_t element, const TPageEvent* event,
                                    tova_bool activate);
