// Browser core: the thin public operations on windows, panes, page inputs and embedded objects.
#include "tova/libwww/browser/tova_browser_winops.h"

#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_depot_event.h"

namespace {

void Wake(TBrowser* browser)
{
    if (browser)
        TBrowser_WakeUpApplication(browser);
}

void ChangeBits(uint32_t* word, uint32_t bits, bool set) { *word = set ? *word | bits : *word & ~bits; }

// An "off" switch: its bit stands while the feature is switched off.
void SetOffBit(TBrowser* browser, TBrowserWindow* window, uint32_t TBrowserWindowSettings::*word, uint32_t bit,
               int32_t on)
{
    if (!window)
        return;
    ChangeBits(&(window->fSettings.*word), bit, on == 0);
    Wake(browser);
}

void SetOnBit(TBrowser* browser, TBrowserWindow* window, uint32_t bit, int32_t on)
{
    if (!window)
        return;
    ChangeBits(&window->fSettings.fDisplayFlags, bit, on != 0);
    Wake(browser);
}

void SetStyleGroup(TBrowser* browser, TBrowserWindow* window, uint32_t group, int32_t value)
{
    if (!window)
        return;
    window->fSettings.fStyleFlags = (window->fSettings.fStyleFlags & ~group) | (uint32_t(value) & group);
    Wake(browser);
}

void SetWord(TBrowser* browser, TBrowserWindow* window, int32_t TBrowserWindowSettings::*word, int32_t value,
             bool wake)
{
    if (!window)
        return;
    window->fSettings.*word = value;
    if (wake)
        Wake(browser);
}

tova_pix HolderOf(void* user) { return static_cast<tova_pix>(reinterpret_cast<uintptr_t>(user)); }

int32_t PageTypeOfMouse(int32_t kind)
{
    switch (kind) {
    case TOVA_AWSEVENT_MOUSE_DOWN: return TOVA_PAGEEVENT_MOUSEDOWN;
    case TOVA_AWSEVENT_MOUSE_UP: return TOVA_PAGEEVENT_MOUSEUP;
    case TOVA_AWSEVENT_MOUSE_MOVE: return TOVA_PAGEEVENT_MOUSEMOVE;
    case TOVA_AWSEVENT_MOUSE_TYPE6: return TOVA_PAGEEVENT_MOUSEWHEEL;
    case TOVA_AWSEVENT_MOUSE_TYPE7: return TOVA_PAGEEVENT_CLICK;
    case TOVA_AWSEVENT_MOUSE_DOUBLECLICK: return TOVA_PAGEEVENT_DBLCLICK;
    case TOVA_AWSEVENT_MOUSE_TYPE9: return TOVA_PAGEEVENT_CONTEXTMENU;
    default: return -1;
    }
}

}  // namespace

// ---- Window settings -----------------------------------------------------------------

void TBrowser_WindowSetMag(TBrowser* browser, TBrowserWindow* window, int32_t numerator, int32_t denominator)
{
    if (!window)
        return;
    TBrowserWindow_SetScale1(window, numerator, denominator);
    Wake(browser);
}

void TBrowser_WindowSetImageMag(TBrowser* browser, TBrowserWindow* window, int32_t numerator, int32_t denominator)
{
    if (!window)
        return;
    TBrowserWindow_SetScale2(window, numerator, denominator);
    Wake(browser);
}

void TBrowser_WindowSetTextMag(TBrowser* browser, TBrowserWindow* window, int32_t numerator, int32_t denominator)
{
    if (!window)
        return;
    TBrowserWindow_SetScale3(window, numerator, denominator);
    Wake(browser);
}

void TBrowser_WindowSetFitIntoPane(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    if (!window)
        return;
    ChangeBits(&window->fSettings.fDisplayFlags, kWindowDisplay_FitIntoPane, on != 0);
    ChangeBits(&window->fSettings.fDerivedFlags, kWindowLayout_FitIntoPane, on != 0);
    Wake(browser);
}

void TBrowser_WindowSetDisplayTable(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    SetOffBit(browser, window, &TBrowserWindowSettings::fDisplayFlags, kWindowDisplay_TablesOff, on);
}

void TBrowser_WindowSetEnableEmbed(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    SetOffBit(browser, window, &TBrowserWindowSettings::fDisplayFlags, kWindowDisplay_EmbedsOff, on);
}

void TBrowser_WindowSetDisplayOption20(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    SetOffBit(browser, window, &TBrowserWindowSettings::fDisplayFlags, kWindowDisplay_Option20Off, on);
}

void TBrowser_WindowSetDisplayOption40(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    SetOffBit(browser, window, &TBrowserWindowSettings::fDisplayFlags, kWindowDisplay_Option40Off, on);
}

void TBrowser_WindowSetWordWrap(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    SetOffBit(browser, window, &TBrowserWindowSettings::fDisplayFlags, kWindowDisplay_WordWrapOff, on);
}

void TBrowser_WindowSetKinsoku(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    SetOffBit(browser, window, &TBrowserWindowSettings::fDisplayFlags, kWindowDisplay_KinsokuOff, on);
}

void TBrowser_WindowSetStyleOption08(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    SetOffBit(browser, window, &TBrowserWindowSettings::fStyleFlags, kWindowStyle_Option08Off, on);
}

void TBrowser_WindowSetStyleOption10(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    SetOffBit(browser, window, &TBrowserWindowSettings::fStyleFlags, kWindowStyle_Option10Off, on);
}

void TBrowser_WindowSetStyleOption2000(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    SetOffBit(browser, window, &TBrowserWindowSettings::fStyleFlags, kWindowStyle_Option2000Off, on);
}

void TBrowser_WindowSetStyleOption4000(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    SetOffBit(browser, window, &TBrowserWindowSettings::fStyleFlags, kWindowStyle_Option4000Off, on);
}

void TBrowser_WindowSetSendCookie(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    SetOnBit(browser, window, kWindowDisplay_SendCookies, on);
}

void TBrowser_WindowSetSendReferer(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    SetOnBit(browser, window, kWindowDisplay_SendReferrers, on);
}

void TBrowser_WindowSetImageDisables(TBrowser* browser, TBrowserWindow* window, int32_t value)
{
    SetStyleGroup(browser, window, kWindowStyle_ImageSwitches, value);
}

void TBrowser_WindowSetCSSDisables(TBrowser* browser, TBrowserWindow* window, int32_t value)
{
    SetStyleGroup(browser, window, kWindowStyle_CSSDisables, value);
}

void TBrowser_WindowSetScriptDisables(TBrowser* browser, TBrowserWindow* window, int32_t value)
{
    SetStyleGroup(browser, window, kWindowStyle_ScriptDisables, value);
}

void TBrowser_WindowSetCSSMediaTypes(TBrowser* browser, TBrowserWindow* window, int32_t set)
{
    if (!window)
        return;
    TBrowserWindow_SetCSSMediaTypes(window, uint32_t(set));
    Wake(browser);
}

void TBrowser_WindowSetFocusMode(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    if (!window)
        return;
    TBrowserWindow_SetFocusMode(window, on ? tova_true : tova_false);
    Wake(browser);
}

void TBrowser_WindowSetAutoLoadImageBound(TBrowser* browser, TBrowserWindow* window, int32_t value)
{
    SetWord(browser, window, &TBrowserWindowSettings::fAutoLoadImageBound, value, true);
}

void TBrowser_WindowSetTableLayout(TBrowser* browser, TBrowserWindow* window, int32_t value)
{
    SetWord(browser, window, &TBrowserWindowSettings::fTableLayout, value, true);
}

void TBrowser_WindowSetValueA(TBrowser* browser, TBrowserWindow* window, int32_t value)
{
    SetWord(browser, window, &TBrowserWindowSettings::fWindowValueA, value, true);
}

void TBrowser_WindowSetValueB(TBrowser* browser, TBrowserWindow* window, int32_t value)
{
    SetWord(browser, window, &TBrowserWindowSettings::fWindowValueB, value, true);
}

void TBrowser_WindowSetValueC(TBrowser* browser, TBrowserWindow* window, int32_t value)
{
    SetWord(browser, window, &TBrowserWindowSettings::fWindowValueC, value, false);
}

void TBrowser_WindowSetTextSizeMode(TBrowser* browser, TBrowserWindow* window, int32_t mode)
{
    if (!window)
        return;
    window->fSettings.fMode = mode;
    ChangeBits(&window->fSettings.fDerivedFlags, kWindowLayout_TextSizeMode2, mode == 2);
    Wake(browser);
}

// ---- Input events ----------------------------------------------------------------------

void TBrowser_WindowNotifyKeyEvent(TBrowser* browser, TBrowserWindow* window, int32_t kind, int32_t keyCode,
                                   int32_t character, int32_t modifiers, void* user)
{
    if (!window || (kind != TOVA_AWSEVENT_KEY_PRESS && kind != TOVA_AWSEVENT_KEY_RELEASE))
        return;
    TPageEvent event{};
    // A press without a character is the key going down.
    event.fType = character == 0xFFFF ? TOVA_PAGEEVENT_KEYDOWN : TOVA_PAGEEVENT_KEYPRESS;
    event.fKeyCode = keyCode;
    event.fChar = character;
    event.fModifiers = modifiers;
    event.fParamHolderPix = HolderOf(user);
    if (kind == TOVA_AWSEVENT_KEY_RELEASE) {
        TBrowserWindow_NotifyKeyRelease(window, &event);
    } else {
        TPageEventBag bag{TBrowserWindow_FocusedPane(window)};
        (void)TPageDepot_CallDefaultAction(&bag, &event, 0, 0);
    }
    Wake(browser);
}

void TBrowser_WindowNotifyKeyPress(TBrowser* browser, TBrowserWindow* window, int32_t keyCode, int32_t character,
                                   int32_t modifiers, void* user)
{
    TBrowser_WindowNotifyKeyEvent(browser, window, TOVA_AWSEVENT_KEY_PRESS, keyCode, character, modifiers, user);
}

void TBrowser_WindowNotifyKeyRelease(TBrowser* browser, TBrowserWindow* window, int32_t keyCode, int32_t character,
                                     int32_t modifiers, void* user)
{
    TBrowser_WindowNotifyKeyEvent(browser, window, TOVA_AWSEVENT_KEY_RELEASE, keyCode, character, modifiers, user);
}

void TBrowser_PaneNotifyMouseEvent(TBrowser* browser, TBrowserPane* pane, int32_t kind, int32_t x, int32_t y,
                                   int32_t button, int32_t modifiers, int32_t countA, int32_t countB, void* user)
{
    const int32_t type = PageTypeOfMouse(kind);
    if (!pane || type < 0)
        return;
    TPageEvent event{};
    event.fType = type;
    event.fX = x;
    event.fY = y;
    event.fButton = button;
    event.fModifiers = modifiers;
    event.fData = countA;
    event.fDetail = countB;
    event.fParamHolderPix = HolderOf(user);
    TPageEventBag bag{pane};
    (void)TPageDepot_CallDefaultAction(&bag, &event, 0, 0);
    Wake(browser);
}

void TBrowser_PaneNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t modifiers,
                                  void* user)
{
    TBrowser_PaneNotifyMouseEvent(browser, pane, TOVA_AWSEVENT_MOUSE_MOVE, x, y, -1, modifiers, 0, 0, user);
}

void TBrowser_PaneNotifyMouseDrag(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t modifiers,
                                  void* user)
{
    TBrowser_PaneNotifyMouseMove(browser, pane, x, y, modifiers | kTovaAWSModifierDrag, user);
}

void TBrowser_PaneNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t button,
                                  int32_t modifiers, int32_t countA, int32_t countB, void* user)
{
    TBrowser_PaneNotifyMouseEvent(browser, pane, TOVA_AWSEVENT_MOUSE_DOWN, x, y, button, modifiers, countA, countB,
                                  user);
}

void TBrowser_PaneNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t button,
                                int32_t modifiers, int32_t countA, int32_t countB, void* user)
{
    TBrowser_PaneNotifyMouseEvent(browser, pane, TOVA_AWSEVENT_MOUSE_UP, x, y, button, modifiers, countA, countB,
                                  user);
}

void TBrowser_PaneNotifyMouseEvent6(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t modifiers,
                                    int32_t countA, int32_t countB, void* user)
{
    TBrowser_PaneNotifyMouseEvent(browser, pane, TOVA_AWSEVENT_MOUSE_TYPE6, x, y, -1, modifiers, countA, countB,
                                  user);
}

void TBrowser_PaneNotifyMouseClick(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t button,
                                   int32_t modifiers, int32_t countA, int32_t countB, void* user)
{
    TBrowser_PaneNotifyMouseEvent(browser, pane, TOVA_AWSEVENT_MOUSE_TYPE7, x, y, button, modifiers, countA, countB,
                                  user);
}

void TBrowser_PaneNotifyMouseDoubleClick(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t button,
                                         int32_t modifiers, int32_t countA, void* user)
{
    TBrowser_PaneNotifyMouseEvent(browser, pane, TOVA_AWSEVENT_MOUSE_DOUBLECLICK, x, y, button, modifiers, countA, 2,
                                  user);
}

void TBrowser_PaneNotifyMouseHold(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t button,
                                  int32_t modifiers, int32_t countA, int32_t countB, void* user)
{
    TBrowser_PaneNotifyMouseEvent(browser, pane, TOVA_AWSEVENT_MOUSE_TYPE9, x, y, button, modifiers, countA, countB,
                                  user);
}
