// DOM bindings: the window's `location` and `history` as the least page
// scripts need to move their window: the location's URL parts read and
// written, assign, replace and reload, and the history's go, back and
// forward, each through the navigation services.
#pragma once

#include "script/tjs_interp_state.h"
#include "tova/libtova/tova_base.h"

// Puts `location`, `history`, scrollTo and scrollBy on the window; false
// when memory is short.
bool TDOMBind_PutLocationAndHistory(TJSThread* thread, TJSObject window);
