// Browser core: the thin public operations on windows, panes, page inputs and
// embedded objects: window settings and input events.
//
// Each checks its arguments, changes the window's settings or hands an event
// to the page of the pane it concerns, and, when what is shown may change,
// wakes the host so that a progress step runs. A missing window or pane makes
// an operation do nothing.
#pragma once

#include "tova/libwww/browser/tova_browser.h"

// ---- Window settings
// ----------------------------------------------------------------- The
// window's display-switch word (fDisplayFlags), style-switch word (fStyleFlags)
// and layout word (fLayoutFlags) bits these operations set.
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
    // Tables too wide for the screen fold their columns onto lines (the
    // table-display preference 2); panes take it as their table display mode.
    kWindowDisplay_TablesFold = 0x4000,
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

// Sets the bits of a settings word when set is true, clears them otherwise.
inline void TBrowser_ChangeBits(uint32_t* word, uint32_t bits, bool set) { *word = set ? *word | bits : *word & ~bits; }

// Magnifications as a ratio (nothing unless the product of the terms is
// positive): the window's, its text's and its images'.
void TBrowser_WindowSetMag(TBrowser* browser, TBrowserWindow* window, int32_t numerator, int32_t denominator);
void TBrowser_WindowSetTextMag(TBrowser* browser, TBrowserWindow* window, int32_t numerator, int32_t denominator);
void TBrowser_WindowSetImageMag(TBrowser* browser, TBrowserWindow* window, int32_t numerator, int32_t denominator);
// On: the fit-into-pane display bit and both layout bits set; off: all three
// cleared.
void TBrowser_WindowSetFitIntoPane(TBrowser* browser, TBrowserWindow* window, int32_t on);
// Switches whose bit means "off": 0 sets the bit, any other value clears it.
// The table-display values: 0 tables off, else on; this one folds their columns.
inline constexpr int32_t kBrowserTableDisplay_Fold = 2;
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
// Text-size mode; mode 2 also sets both of its layout bits, any other mode
// clears them.
void TBrowser_WindowSetTextSizeMode(TBrowser* browser, TBrowserWindow* window, int32_t mode);

// ---- Input events
// ---------------------------------------------------------------------- Event
// kinds: 1 key press, 2 key release, 3 mouse down, 4 mouse up, 5 mouse move (a
// drag carries the modifier kTovaAWSModifierDrag), 6 to 9 further mouse kinds
// passed on as they are (8 always with count b 2), 4110 pick.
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

// Events for a form input of the pane's page (the input's element is the
// event's target), for one of its options (an index, -1 none) or option
// groups (none: 0). Nothing without a pane or an input. Each wakes.
void TBrowser_PageInputNotifyKeyEvent(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t kind,
                                      int32_t optionIndex, uintptr_t optionGroup, int32_t keyCode, int32_t character,
                                      int32_t modifiers, void* user);
void TBrowser_PageInputNotifyMouseEvent(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t kind,
                                        int32_t optionIndex, uintptr_t optionGroup, int32_t x, int32_t y,
                                        int32_t button, int32_t modifiers, int32_t countA, int32_t countB, void* user);
// The input was picked (a choice or a text field taken up): a cleared event of
// kind 4110.
void TBrowser_PageInputNotifyPick(TBrowser* browser, TBrowserPane* pane, uintptr_t input);

void TBrowser_PageInputNotifyKeyPress(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t keyCode,
                                      int32_t character, int32_t modifiers, void* user);
void TBrowser_PageInputNotifyKeyRelease(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t keyCode,
                                        int32_t character, int32_t modifiers, void* user);
void TBrowser_PageInputNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t x, int32_t y,
                                       int32_t button, int32_t modifiers, int32_t countA, int32_t countB, void* user);
void TBrowser_PageInputNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t x, int32_t y,
                                     int32_t button, int32_t modifiers, int32_t countA, int32_t countB, void* user);
void TBrowser_PageInputNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t x, int32_t y,
                                       int32_t modifiers, void* user);
void TBrowser_PageInputNotifyMouseEvent6(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t x, int32_t y,
                                         int32_t modifiers, int32_t countA, int32_t countB, void* user);
void TBrowser_PageInputNotifyMouseClick(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t x, int32_t y,
                                        int32_t button, int32_t modifiers, int32_t countA, int32_t countB, void* user);
void TBrowser_PageInputNotifyMouseDoubleClick(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t x,
                                              int32_t y, int32_t button, int32_t modifiers, int32_t countA, void* user);
void TBrowser_PageInputNotifyMouseHold(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t x, int32_t y,
                                       int32_t button, int32_t modifiers, int32_t countA, int32_t countB, void* user);

void TBrowser_OptionNotifyKeyPress(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t index,
                                   int32_t keyCode, int32_t character, int32_t modifiers, void* user);
void TBrowser_OptionNotifyKeyRelease(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t index,
                                     int32_t keyCode, int32_t character, int32_t modifiers, void* user);
void TBrowser_OptionNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t index, int32_t x,
                                    int32_t y, int32_t button, int32_t modifiers, int32_t countA, int32_t countB,
                                    void* user);
void TBrowser_OptionNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t index, int32_t x,
                                  int32_t y, int32_t button, int32_t modifiers, int32_t countA, int32_t countB,
                                  void* user);
void TBrowser_OptionNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t index, int32_t x,
                                    int32_t y, int32_t modifiers, void* user);
void TBrowser_OptionNotifyMouseEvent6(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t index, int32_t x,
                                      int32_t y, int32_t modifiers, int32_t countA, int32_t countB, void* user);
void TBrowser_OptionNotifyMouseClick(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t index, int32_t x,
                                     int32_t y, int32_t button, int32_t modifiers, int32_t countA, int32_t countB,
                                     void* user);
void TBrowser_OptionNotifyMouseDoubleClick(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t index,
                                           int32_t x, int32_t y, int32_t button, int32_t modifiers, int32_t countA,
                                           void* user);
void TBrowser_OptionNotifyMouseHold(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t index, int32_t x,
                                    int32_t y, int32_t button, int32_t modifiers, int32_t countA, int32_t countB,
                                    void* user);

void TBrowser_OptGroupNotifyKeyPress(TBrowser* browser, TBrowserPane* pane, uintptr_t input, uintptr_t group,
                                     int32_t keyCode, int32_t character, int32_t modifiers, void* user);
void TBrowser_OptGroupNotifyKeyRelease(TBrowser* browser, TBrowserPane* pane, uintptr_t input, uintptr_t group,
                                       int32_t keyCode, int32_t character, int32_t modifiers, void* user);
void TBrowser_OptGroupNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, uintptr_t input, uintptr_t group,
                                      int32_t x, int32_t y, int32_t button, int32_t modifiers, int32_t countA,
                                      int32_t countB, void* user);
void TBrowser_OptGroupNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, uintptr_t input, uintptr_t group, int32_t x,
                                    int32_t y, int32_t button, int32_t modifiers, int32_t countA, int32_t countB,
                                    void* user);
void TBrowser_OptGroupNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, uintptr_t input, uintptr_t group,
                                      int32_t x, int32_t y, int32_t modifiers, void* user);
void TBrowser_OptGroupNotifyMouseEvent6(TBrowser* browser, TBrowserPane* pane, uintptr_t input, uintptr_t group,
                                        int32_t x, int32_t y, int32_t modifiers, int32_t countA, int32_t countB,
                                        void* user);
void TBrowser_OptGroupNotifyMouseClick(TBrowser* browser, TBrowserPane* pane, uintptr_t input, uintptr_t group,
                                       int32_t x, int32_t y, int32_t button, int32_t modifiers, int32_t countA,
                                       int32_t countB, void* user);
void TBrowser_OptGroupNotifyMouseDoubleClick(TBrowser* browser, TBrowserPane* pane, uintptr_t input, uintptr_t group,
                                             int32_t x, int32_t y, int32_t button, int32_t modifiers, int32_t countA,
                                             void* user);
void TBrowser_OptGroupNotifyMouseHold(TBrowser* browser, TBrowserPane* pane, uintptr_t input, uintptr_t group,
                                      int32_t x, int32_t y, int32_t button, int32_t modifiers, int32_t countA,
                                      int32_t countB, void* user);

// ---- Action events ------------------------------------------------------------------------
// The handsets whose host has no widget toolkit give the select key and the
// click on a control as actions: the host's record names the pane (none: the
// window's focused pane), the page input and its option. A key action is the
// select key (0x1000A) pressed with character 10 and released with 0xFFFF; a
// click action a mouse down then up at (0, 0) on the page input.
enum : int32_t {
    TOVA_AWSEVENT_KEY_ACTION = 0x100A,
    TOVA_AWSEVENT_CLICK_ACTION = 0x100B,
};
inline constexpr int32_t kAWSActionKeyCode = 0x1000A;

struct TAWSActionEvent {
    int32_t fKind;
    TBrowserPane* fPane;  // none: the window
    int32_t fX;
    int32_t fY;
    uint32_t fModifiers;  // 0x10 marks a drag
    int32_t fKeyCode;
    int32_t fCharacter;   // 0xFFFF on a synthetic release
    int32_t fReserved[5];
    uintptr_t fPageInput;  // 0 for pane-level events
    int32_t fOptionIndex;  // -1 none
    uintptr_t fOptionGroup;  // 0 none
    int32_t fButton;  // -1 for moves
};
// Clear the record, option index -1 and option group none.
void TAWSActionEvent_InitKeyEvent(TAWSActionEvent* event, int32_t kind, int32_t keyCode, int32_t character,
                                  uint32_t modifiers);
void TAWSActionEvent_InitMouseEvent(TAWSActionEvent* event, int32_t kind, int32_t x, int32_t y, uint32_t modifiers,
                                    int32_t button);

// Each delivers its pair and wakes the host once; nothing without its targets.
void TBrowser_WindowNotifyKeyAction(TBrowser* browser, TBrowserWindow* window);
void TBrowser_PageInputNotifyKeyAction(TBrowser* browser, TBrowserPane* pane, uintptr_t input);
void TBrowser_PageInputNotifyAction(TBrowser* browser, TBrowserPane* pane, uintptr_t input);
// A host's event record: actions split into their pairs, any other kind to
// the pane (or without a pane the window, which is then required) as it is.
// Wakes the host once.
void TBrowser_NotifyActionEvent(TBrowser* browser, TBrowserWindow* window, const TAWSActionEvent* event);

// ---- Windows, loading and page state -----------------------------------------------------
// The root pane redraws its layout when the window asks for it (after a resize). Wakes.
void TBrowser_WindowResize(TBrowser* browser, TBrowserWindow* window);
// Stops the scripts of the root pane. Wakes.
void TBrowser_WindowAbortScript(TBrowser* browser, TBrowserWindow* window);
// The pane reloads with the mode once `delay` ms have passed since its page
// was loaded; a negative delay stops the timer, 0 reloads at the pane's
// next step. Wakes unless the delay is negative.
void TBrowser_PaneSetAutoReload(TBrowser* browser, TBrowserPane* pane, int32_t mode, int32_t delay);
// 1 when a form input of the window's page was changed by the user: the
// focused input of the focused pane, else any pane whose depot marks a
// changed form; 0 otherwise.
int32_t TBrowser_WindowIsFormChanged(TBrowser* browser, TBrowserWindow* window);
// Moves the window's focus to the target of the pane and scrolls it into view. Wakes.
void TBrowser_SetFocusAndScrollIn(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane,
                                  TPageFocusTarget* target);

// ---- Pane contents ----------------------------------------------------------------------
// The character set the pane's document arrived in, and its internal one; -1 none.
int32_t TBrowser_PaneOriginalCharset(TBrowser* browser, TBrowserPane* pane);
int32_t TBrowser_PaneInternalCharset(TBrowser* browser, TBrowserPane* pane);
// 1 when the pane's (the window's root pane's) content came over a secure connection.
int32_t TBrowser_IsPaneDocSecure(TBrowser* browser, TBrowserPane* pane);
int32_t TBrowser_IsRootDocSecure(TBrowser* browser, TBrowserWindow* window);
// The server's certificates of the pane's content when it came over a secure
// connection (the content's own), none otherwise or without a content.
TCertList* TBrowser_PaneCertList(TBrowser* browser, TBrowserPane* pane);

// ---- History -----------------------------------------------------------------------------
// Whether the window's history has an entry that many steps back (negative)
// or forward. Asked for its URL (without the fragment) or its title, the
// entry's copies go to the caller, who owns them, with its vertical position
// (-1 none); 0 then also when a copy cannot be made (none is left).
int32_t TBrowser_WindowHistoryCanBackForw(TBrowser* browser, TBrowserWindow* window, int32_t steps,
                                          TFixedString* outURL = nullptr, TString* outTitle = nullptr,
                                          int32_t* outPosition = nullptr);

// Asks the host to close the window (the close-window command, which the
// host answers); the posting's result, 0 for a window without its display window.
int32_t TBrowser_WindowDeleteWithEvent(TBrowser* browser, TBrowserWindow* window, int32_t value);
// Pages click what an automatic focus move lands on (a page-depot class switch; no wake).
void TBrowser_EnableAutomaticMouseClick(TBrowser* browser, int32_t on);

// ---- Focus ---------------------------------------------------------------------------------
struct TBrowserFocusMoveInfo;
// How far the rectangle of a focus-move entry (0 to 3, by navigation order)
// lies outside the view of the record's pane, across and down (0 where it
// lies inside in that direction): 1, or 0 with both 0 when the entry is not set.
int32_t TBrowser_PaneFocusOffset(TBrowser* browser, const TBrowserFocusMoveInfo* info, int32_t index, int32_t* outX,
                                 int32_t* outY);
