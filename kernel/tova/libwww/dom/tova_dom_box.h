// DOM bindings: the box object that tells a script where an element lies.
#pragma once

#include "script/tjs_interp_state.h"

// A new plain object of the context that owns the global, with the read-only
// numbers x, y, screenX, screenY, width and height. It comes back holding
// the one collection lock it was made with, which the caller drops once
// the object is stored where the collector sees it. Nil when memory runs
// out (the thread then has the memory error).
TJSObject DOM_NewBoxObject(TJSThread* thread, TJSObject global, int32_t x, int32_t y, int32_t screen_x,
                           int32_t screen_y, int32_t width, int32_t height);
