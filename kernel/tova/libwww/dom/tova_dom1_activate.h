// DOM bindings: what a page script sets off on an element as the user
// would: click() sends a click event to the element's box (a handler that
// clicks again and again reaches no deeper than a fixed depth); a form's
// submit() and reset() send or restore it without an event; a control's or
// link's focus() and blur() move the window's focus to it or away.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

// How many clicks a chain of click handlers may send each other.
inline constexpr int32_t TOVA_DOM_CLICK_DEPTH_LIMIT = 10;

int32_t DOM1_click(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_submit(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_reset(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_focus(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
int32_t DOM1_blur(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
// A text control's whole text selected, once it is laid out.
int32_t DOM1_select(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
