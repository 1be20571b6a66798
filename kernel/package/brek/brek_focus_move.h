// Operator glue: the arrow and page keys move the focus of a page window
// through the front end's focus navigation, and the select key follows the
// focused link.
#pragma once

#include "tova/libwww/browser/tova_browser.h"

struct CBrowserGlue;

// The focus direction of an arrow or page key code of the toolkit (0x10025
// left, 0x10026 up, 0x10027 right, 0x10028 down; 0x10021 page up, 0x10022
// page down), -1 for any other code.
int32_t OperatorKey_FocusDirectionFor(int32_t code);
// Moves the window's focus for an arrow key with the glue's key handler
// (type 1), for a page key with its page-first handler (type 4: the view
// turns by nine tenths of its height, the focus stays while its target
// shows, else goes to the first target the step brought in); false for any
// other key or without a window.
bool OperatorGlue_MoveFocusForKey(CBrowserGlue* glue, TBrowserWindow* window, int32_t code);
// The toolkit's code of the handset's select key.
inline constexpr int32_t kOperatorKey_Select = 0x1000A;
// The select key follows the window's focused link; false for any
// other key or without a window.
bool OperatorGlue_ActivateFocusForKey(CBrowserGlue* glue, TBrowserWindow* window, int32_t code);
