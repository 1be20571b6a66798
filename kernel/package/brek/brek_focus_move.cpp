// Operator glue: arrow and page keys to focus moves, the select key to the focused link.
#include "package/brek/brek_focus_move.h"

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "tova/libwww/browser/tova_browser_window.h"

int32_t OperatorKey_FocusDirectionFor(int32_t code)
{
    switch (code) {
    case 0x10025: return kFocusMove_Left;
    case 0x10021:
    case 0x10026: return kFocusMove_Up;
    case 0x10027: return kFocusMove_Right;
    case 0x10022:
    case 0x10028: return kFocusMove_Down;
    default: return -1;
    }
}

bool OperatorGlue_MoveFocusForKey(CBrowserGlue* glue, TBrowserWindow* window, int32_t code)
{
    const int32_t direction = OperatorKey_FocusDirectionFor(code);
    if (direction < 0 || !glue || !window)
        return false;
    // The arrows step through the targets; the page keys turn the view a
    // page at a time with the glue's page-first handler.
    const bool pageKey = code == 0x10021 || code == 0x10022;
    TFocusHandler* handler = pageKey ? &glue->fFocusHandlers[1] : &glue->fFocusHandler1;
    int32_t value = 0;
    (void)TBrowser_WindowMoveFocus(glue->fBrowser, window, handler, direction, &value);
    return true;
}

bool OperatorGlue_ActivateFocusForKey(CBrowserGlue* glue, TBrowserWindow* window, int32_t code)
{
    if (code != kOperatorKey_Select || !glue || !window)
        return false;
    (void)TBrowser_WindowActivateFocus(glue->fBrowser, window);
    return true;
}
