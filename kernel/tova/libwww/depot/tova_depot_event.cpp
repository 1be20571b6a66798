// Page depot: the page events' default action through the browser's hook (least form).
#include "tova/libwww/depot/tova_depot_event.h"

#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libwww/browser/tova_browser_pane.h"

// ---- Page events ---------------------------------------------------------------------------------

void TBrowser_SetPageEventHook(TBrowser* browser, TPageEventHookProc proc, void* user)
{
    if (!browser)
        return;
    browser->fPageEventHook = proc;
    browser->fPageEventHookUser = user;
}

TPageEventHookProc TBrowser_PageEventHook(const TBrowser* browser, void** outUser)
{
    // The user word is written even without a browser, so that a caller never reads its own
    // uninitialised variable.
    if (outUser)
        *outUser = browser ? browser->fPageEventHookUser : nullptr;
    return browser ? browser->fPageEventHook : nullptr;
}

int32_t TPageDepot_CallDefaultAction(TPageEventBag* bag, TPageEvent* event, uintptr_t element, uintptr_t embed)
{
    // A nil bag gives a nil browser, which gives a nil hook and so the answer 0; the caller needs
    // no check of its own.
    TBrowser* browser = bag ? TBrowserPane_Browser(bag->fPane) : nullptr;
    void* user = nullptr;
    TPageEventHookProc hook = TBrowser_PageEventHook(browser, &user);
    return hook ? hook(user, bag, event, element, embed) : 0;
}

int32_t TPageEvent_PointerTypeOf(int32_t aws_type)
{
    // The pane's pointer kinds and the page's type ids are numbered independently, so they are
    // matched one by one. An unmatched kind gives -1, the value of TOVA_PAGEEVENT_TYPEID_NONE.
    switch (aws_type) {
    case TOVA_AWSEVENT_MOUSE_DOWN: return TOVA_PAGEEVENT_TYPEID_MOUSEDOWN;
    case TOVA_AWSEVENT_MOUSE_UP: return TOVA_PAGEEVENT_TYPEID_MOUSEUP;
    case TOVA_AWSEVENT_MOUSE_MOVE: return TOVA_PAGEEVENT_TYPEID_MOUSEMOVE;
    case TOVA_AWSEVENT_MOUSE_TYPE6: return TOVA_PAGEEVENT_TYPEID_MOUSEWHEEL;
    case TOVA_AWSEVENT_MOUSE_TYPE7: return TOVA_PAGEEVENT_TYPEID_CLICK;
    case TOVA_AWSEVENT_MOUSE_DOUBLECLICK: return TOVA_PAGEEVENT_TYPEID_DBLCLICK;
    case TOVA_AWSEVENT_MOUSE_TYPE9: return TOVA_PAGEEVENT_TYPEID_CONTEXTMENU;
    default: return -1;
    }
}

void TPageDepot_TranslateKey(int32_t type, int32_t key_code, int32_t character, int32_t modifiers, int32_t* out_key,
                             int32_t* out_character, int32_t* out_modifiers)
{
    // Window system keys start at 0x10000: 0x10041 becomes 0x41. Enter is tested before the
    // subtraction, because 0x1000A would otherwise come out as 10 instead of 13.
    constexpr int32_t kKeyBase = 0x10000;
    constexpr int32_t kEnterCode = 0x1000A;
    // A keypress reports the typed character in both fields and ignores key_code; the other types
    // report the key and set the character to 0.
    if (type == TOVA_PAGEEVENT_TYPEID_KEYPRESS) {
        *out_key = *out_character = character;
    } else {
        // A code below the base is none of the window system's (a script's
        // own event carries 0): it is told as it is, not as a negative key.
        *out_key = key_code == kEnterCode ? 13 : key_code >= kKeyBase ? key_code - kKeyBase : key_code;
        *out_character = 0;
    }
    *out_modifiers = modifiers;
}
