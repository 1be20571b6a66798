// DOM bindings: an element's click() as a page script calls it: a click
// event sent to the element's box as the user's would be, but a handler
// that clicks again and again reaches no deeper than a fixed depth.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

// How many clicks a chain of click handlers may send each other.
inline constexpr int32_t TOVA_DOM_CLICK_DEPTH_LIMIT = 10;

int32_t DOM1_click(TJSThread* thread, TJSValue* self, TJSObject function, TJSRegArray* regs);
