// Browser core: the thin public operations on windows, panes, page inputs and
// embedded objects: window settings and input events.
//
// Each checks its arguments, changes the window's settings or hands an event
// to the page of the pane it concerns, and, when what is shown may change,
// wakes the host so that a progress step runs. A missing window or pane makes
// an operation do nothing.
#pragma once

#include "tova/libwww/browser/tova_browser.h"

// ---- Window settings -----------------------------------------------------------------
// The window's display-switch word (fDisplayFlags), style-switch word
// (fStyleFlags) and layout word (fDerivedFlags) bits these operations set.
enum : uint32_t {
    kWindowDisplay_FitIntoPane = 0x4,
    kWindowDisplay_TablesOff = 0x8,
    kWindowDisplay_EmbedsOff = 0x10,
    kWindowDisplay_Option20Off = 0x20,
    kWindowDisplay_Option40Off = 0x40,
    kWindowDisplay_WordWrapOff = 0x80,
    kWindowDisplay_KinsokuOff = 0x100,
    kWindowDisplay_SendCookies = 0x200,
    kWindowDisplay_SendReferrers = 0x400,
    kWindowStyle_ImageSwitches = 0x7,
    kWindowStyle_Option08Off = 0x8,
    kWindowStyle_Option10Off = 0x10,
    kWindowStyle_CSSDisables = 0x7E0,
    kWindowStyle_ScriptDisables = 0x1800,
    kWindowStyle_Option2000Off = 0x2000,
    kWindowStyle_Option4000Off = 0x4000,
    kWindowStyle_AutoSetFocus = 0x8000,
    kWindowLayout_FitIntoPane = 0x8 | 0x80,
    kWindowLayout_TextSizeMode2 = 0x20 | 0x40,
};

// Magnifications as a ratio (nothing unless the product of the terms is
// positive): the window's, its text's and its images'.
void TBrowser_WindowSetMag(TBrowser* browser, TBrowserWindow* window, int32_t numerator, int32_t denominator);
void TBrowser_WindowSetTextMag(TBrowser* browser, TBrowserWindow* window, int32_t numerator, int32_t denominator);
void TBrowser_WindowSetImageMag(TBrowser* browser, TBrowserWindow* window, int32_t numerator, int32_t denominator);
// On: the fit-into-pane display bit and both layout bits set; off: all three cleared.
void TBrowser_WindowSetFitIntoPane(TBrowser* browser, TBrowserWindow* window, int32_t on);
// Switches whose bit means "off": 0 sets the bit, any other value clears it.
void TBrowser_WindowSetDisplayTable(TBrowser* browser, TBrowserWindow* window, int32_t on);
void TBrowser_WindowSetEnableEmbed(TBrowser* browser, TBrowserWindow* window, int32_t on);
void TBrowser_WindowSetDisplayOption20(TBrowser* browser, TBrowserWindow* window, int32_t on);
void TBrowser_WindowSetDisplayOption40(TBrowser* browser, TBrowserWindow* window, int32_t on);
void TBrowser_WindowSetWordWrap(TBrowser* browser, TBrowserWindow* window, int32_t on);
void TBrowser_WindowSetKinsoku(TBrowser* browser, TBrowserWindow* window, int32_t on);
void TBrowser_WindowSetStyleOption08(TBrowser* browser, TBrowserWindow* window, int32_t on);
void TBrowser_WindowSetStyleOption10(TBrowser* browser, TBrowserWindow* window, int32_t on);
void TBrowser_WindowSetStyleOption2000(TBrowser* browser, TBrowserWindow* window, int32_t on);
void TBrowser_WindowSetStyleOption4000(TBrowser* browser, TBrowserWindow* window, int32_t on);
// Switches whose bit means "on".
void TBrowser_WindowSetSendCookie(TBrowser* browser, TBrowserWindow* window, int32_t on);
void TBrowser_WindowSetSendReferer(TBrowser* browser, TBrowserWindow* window, int32_t on);
// Bit groups of the style word; the style-sheet and script values come
// already shifted into their group.
void TBrowser_WindowSetImageDisables(TBrowser* browser, TBrowserWindow* window, int32_t value);
void TBrowser_WindowSetCSSDisables(TBrowser* browser, TBrowserWindow* window, int32_t value);
void TBrowser_WindowSetScriptDisables(TBrowser* browser, TBrowserWindow* window, int32_t value);
void TBrowser_WindowSetCSSMediaTypes(TBrowser* browser, TBrowserWindow* window, int32_t set);
// Focus mode 16 when on, 1 when off.
void TBrowser_WindowSetFocusMode(TBrowser* browser, TBrowserWindow* window, int32_t on);
// Single words.
void TBrowser_WindowSetAutoLoadImageBound(TBrowser* browser, TBrowserWindow* window, int32_t value);
void TBrowser_WindowSetTableLayout(TBrowser* browser, TBrowserWindow* window, int32_t value);
void TBrowser_WindowSetValueA(TBrowser* browser, TBrowserWindow* window, int32_t value);
void TBrowser_WindowSetValueB(TBrowser* browser, TBrowserWindow* window, int32_t value);
// Does not wake the host.
void TBrowser_WindowSetValueC(TBrowser* browser, TBrowserWindow* window, int32_t value);
// Text-size mode; mode 2 also sets both of its layout bits, any other mode clears them.
void TBrowser_WindowSetTextSizeMode(TBrowser* browser, TBrowserWindow* window, int32_t mode);

// ---- Input events ----------------------------------------------------------------------
// Event kinds: 1 key press, 2 key release, 3 mouse down, 4 mouse up, 5 mouse
// move (a drag carries the modifier kTovaAWSModifierDrag), 6 to 9 further
// mouse kinds passed on as they are (8 always with count b 2), 4110 pick.
enum : int32_t { kBrowserEvent_Pick = 4110 };

// A key event for the window: a press goes to the page of the focused pane,
// a release to the window's key-release handling. Wakes.
void TBrowser_WindowNotifyKeyEvent(TBrowser* browser, TBrowserWindow* window, int32_t kind, int32_t keyCode,
                                   int32_t character, int32_t modifiers, void* user);
void TBrowser_WindowNotifyKeyPress(TBrowser* browser, TBrowserWindow* window, int32_t keyCode, int32_t character,
                                   int32_t modifiers, void* user);
void TBrowser_WindowNotifyKeyRelease(TBrowser* browser, TBrowserWindow* window, int32_t keyCode, int32_t character,
                                     int32_t modifiers, void* user);

// A mouse event for the pane's page (count b is the click count). Wakes.
void TBrowser_PaneNotifyMouseEvent(TBrowser* browser, TBrowserPane* pane, int32_t kind, int32_t x, int32_t y,
                                   int32_t button, int32_t modifiers, int32_t countA, int32_t countB, void* user);
void TBrowser_PaneNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t modifiers,
                                  void* user);
void TBrowser_PaneNotifyMouseDrag(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t modifiers,
                                  void* user);
void TBrowser_PaneNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t button,
                                  int32_t modifiers, int32_t countA, int32_t countB, void* user);
void TBrowser_PaneNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t button,
                                int32_t modifiers, int32_t countA, int32_t countB, void* user);
void TBrowser_PaneNotifyMouseEvent6(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t modifiers,
                                    int32_t countA, int32_t countB, void* user);
void TBrowser_PaneNotifyMouseClick(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t button,
                                   int32_t modifiers, int32_t countA, int32_t countB, void* user);
void TBrowser_PaneNotifyMouseDoubleClick(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t button,
                                         int32_t modifiers, int32_t countA, void* user);
void TBrowser_PaneNotifyMouseHold(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t button,
                                  int32_t modifiers, int32_t countA, int32_t countB, void* user);
