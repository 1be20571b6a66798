// Browser core: the thin public operations on windows, panes, page inputs and
// embedded objects.
#include "tova/libwww/browser/tova_browser_winops.h"

#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_historymove.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_script.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winembed.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_page_depot.h"

namespace {

// Asks the host to run the browser again after a change made from outside. The operations below
// call it last, once the new state or the event is in place, so the host never wakes to the old
// one.
void Wake(TBrowser* browser)
{
    // A missing browser is allowed: the window settings need only the window, so they are still
    // stored and just the wake is left out.
    if (browser)
        TBrowser_WakeUpApplication(browser);
}

// An "off" switch: its bit stands while the feature is switched off.
void SetOffBit(TBrowser* browser, TBrowserWindow* window, uint32_t TBrowserWindowSettings::*word, uint32_t bit,
               int32_t on)
{
    // The window is tested before its settings are touched, so a missing window neither changes
    // nor wakes anything. The callers that pass straight through rely on this test.
    if (!window)
        return;
    // The member pointer picks the word, since these bits live in either fDisplayFlags or
    // fStyleFlags. The sense is turned round: on 0 sets the bit, and any other value clears it.
    TBrowser_ChangeBits(&(window->fSettings.*word), bit, on == 0);
    Wake(browser);
}

// The counterpart of SetOffBit for features whose bit stands while they are on. It takes no word
// because its callers keep their bits in fDisplayFlags.
void SetOnBit(TBrowser* browser, TBrowserWindow* window, uint32_t bit, int32_t on)
{
    if (!window)
        return;
    TBrowser_ChangeBits(&window->fSettings.fDisplayFlags, bit, on != 0);
    Wake(browser);
}

// Replaces several neighbouring style bits in one step and leaves the rest of the word as it was.
// The caller's value must already have its bits at the group's own places, as nothing is shifted
// here.
void SetStyleGroup(TBrowser* browser, TBrowserWindow* window, uint32_t group, int32_t value)
{
    if (!window)
        return;
    // Clears the group, then takes over only the value's bits inside it. With flags 0x1F, group
    // 0x0C and value 0x05, 0x1F & ~0x0C is 0x13, 0x05 & 0x0C is 0x04, and the result is 0x17; the
    // stray 0x01 of the value has no effect.
    window->fSettings.fStyleFlags = (window->fSettings.fStyleFlags & ~group) | (uint32_t(value) & group);
    Wake(browser);
}

// Stores a whole settings word as given, with no range check. The wake flag is there for settings
// that are kept without asking the host to run.
void SetWord(TBrowser* browser, TBrowserWindow* window, int32_t TBrowserWindowSettings::*word, int32_t value, bool wake)
{
    if (!window)
        return;
    window->fSettings.*word = value;
    if (wake)
        Wake(browser);
}

// The user pointer of the event calls carries a pix number, not an address to follow. It goes
// through uintptr_t because a pointer cannot be cast to an integer type of another size directly;
// null gives 0.
tova_pix HolderOf(void* user)
{
    return static_cast<tova_pix>(reinterpret_cast<uintptr_t>(user));
}

// The page event of a key event (false for a kind that is no key kind): a
// press without a character is the key going down, a release the key going up.
bool KeyPageEvent(TPageEvent* event, int32_t kind, int32_t keyCode, int32_t character, int32_t modifiers, void* user)
{
    // The kind is tested before the record is written, so on false the caller's event is untouched
    // and may still be uninitialised. SendRecord depends on this when it tries the pointer kinds
    // next.
    if (kind != TOVA_AWSEVENT_KEY_PRESS && kind != TOVA_AWSEVENT_KEY_RELEASE)
        return false;
    *event = TPageEvent{};
    // The release is tested first, so a release with character 0xFFFF is still a key up. A press
    // with 0xFFFF becomes a key down, and a press with character 10 a key press.
    event->fType = kind == TOVA_AWSEVENT_KEY_RELEASE ? TOVA_PAGEEVENT_TYPEID_KEYUP
                   : character == 0xFFFF             ? TOVA_PAGEEVENT_TYPEID_KEYDOWN
                                                     : TOVA_PAGEEVENT_TYPEID_KEYPRESS;
    event->fKeyCode = keyCode;
    event->fChar = character;
    event->fModifiers = modifiers;
    event->fParamHolderPix = HolderOf(user);
    // -1 stands for no option. The cleared record holds 0 here, which would read as an option's
    // index.
    event->fOptionIndex = -1;
    return true;
}

// The pointer counterpart of KeyPageEvent, with the same contract: false for a kind that has no
// page event, and then nothing is written to the record.
bool MousePageEvent(TPageEvent* event, int32_t kind, int32_t x, int32_t y, int32_t button, int32_t modifiers,
                    int32_t countA, int32_t countB, void* user)
{
    // The host's event kinds and the page's event types are two separate numberings. A negative
    // type means the kind has no pointer event on the page.
    const int32_t type = TPageEvent_PointerTypeOf(kind);
    if (type < 0)
        return false;
    *event = TPageEvent{};
    event->fType = type;
    event->fX = x;
    event->fY = y;
    event->fButton = button;
    event->fModifiers = modifiers;
    // The two counts travel in differently named fields, countA in fData and countB in fDetail.
    // The double click calls below use this by passing 2 as countB.
    event->fData = countA;
    event->fDetail = countB;
    event->fParamHolderPix = HolderOf(user);
    event->fOptionIndex = -1;
    return true;
}

// The action entry points hand on two events and wake the host once after
// both, so each delivery takes whether it wakes.
void SendToPage(TBrowser* browser, TBrowserPane* pane, TPageEvent* event, uintptr_t element, bool wake = true)
{
    (void)TBrowserPane_SendPageEvent(pane, event, element);
    // The page's answer to the event is dropped, and the host is woken whatever it was. Callers
    // that send a pair of events pass false and wake once themselves.
    if (wake)
        Wake(browser);
}

// An event whose target is a form input, or an option or option group of it.
void SendToInput(TBrowser* browser, TBrowserPane* pane, uintptr_t input, TPageEvent* event, int32_t optionIndex,
                 uintptr_t optionGroup, bool wake = true)
{
    // Marks the element handed along as the event's own target. This flag is set only here, so
    // events sent to a pane without naming an input go out without it and with element 0.
    event->fFlags |= kPageEvent_ElementIsTarget;
    // Overwrites the -1 that KeyPageEvent and MousePageEvent put in, so an option's index has to
    // be given here and not set in the record beforehand. Index -1 with group 0 means the input
    // itself.
    event->fOptionIndex = optionIndex;
    event->fOptionGroup = optionGroup;
    SendToPage(browser, pane, event, input, wake);
}

// A key of the window: a press goes to the focused pane's page, a release to
// the window's release handling. False for a kind that is no key kind.
bool SendWindowKey(TBrowser* browser, TBrowserWindow* window, int32_t kind, int32_t keyCode, int32_t character,
                   int32_t modifiers, void* user, bool wake)
{
    TPageEvent event;
    // The order matters: the event is uninitialised until KeyPageEvent accepts the kind, and it is
    // read only after that.
    if (!window || !KeyPageEvent(&event, kind, keyCode, character, modifiers, user))
        return false;
    // Only the press side depends on which pane has the focus at this moment; the release is
    // handed to the window as a whole.
    if (kind == TOVA_AWSEVENT_KEY_RELEASE) {
        TBrowserWindow_NotifyKeyRelease(window, &event);
        if (wake)
            Wake(browser);
    } else {
        SendToPage(browser, TBrowserWindow_FocusedPane(window), &event, 0, wake);
    }
    // True says that the kind was a key and was handed on, not that the page made use of it.
    // TBrowser_NotifyActionEvent reads false as a sign to try the record as a pointer event.
    return true;
}

}  // namespace

// ---- Window settings
// -----------------------------------------------------------------

void TBrowser_WindowSetMag(TBrowser* browser, TBrowserWindow* window, int32_t numerator, int32_t denominator)
{
    // The three magnification calls share this shape and differ only in which of the window's
    // scales they set: the first here, the second for images, the third for text.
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

// The same choice is kept in two words, one for display and one for layout. Both bits must change
// together, or the two sides would disagree on whether the page is fitted to the pane.
void TBrowser_WindowSetFitIntoPane(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    if (!window)
        return;
    TBrowser_ChangeBits(&window->fSettings.fDisplayFlags, kWindowDisplay_FitIntoPane, on != 0);
    TBrowser_ChangeBits(&window->fSettings.fLayoutFlags, kWindowLayout_FitIntoPane, on != 0);
    Wake(browser);
}

// The value is more than a switch: 0 sets the tables-off bit, any other value clears it, and only
// kBrowserTableDisplay_Fold also sets the fold bit. Going from fold to another value therefore
// clears the fold bit again.
void TBrowser_WindowSetDisplayTable(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    // The window is tested here as well because this write comes before SetOffBit makes its own
    // test. SetOffBit then does the single wake for both bits.
    if (window)
        TBrowser_ChangeBits(&window->fSettings.fDisplayFlags, kWindowDisplay_TablesFold,
                            on == kBrowserTableDisplay_Fold);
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

// The stored bit is the inverse of the argument, so code that reads fDisplayFlags must take a
// clear bit as word wrap being on.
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

// Here the stored bit has the same sense as the argument, unlike the off switches above: a clear
// bit means that cookies are not sent. The referrer switch works the same way.
void TBrowser_WindowSetSendCookie(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    SetOnBit(browser, window, kWindowDisplay_SendCookies, on);
}

void TBrowser_WindowSetSendReferer(TBrowser* browser, TBrowserWindow* window, int32_t on)
{
    SetOnBit(browser, window, kWindowDisplay_SendReferrers, on);
}

// The value is a set of bits and not an on/off flag. Bits outside kWindowStyle_ImageSwitches are
// dropped, so this call cannot disturb the CSS and script groups kept in the same word.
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

// The set goes through the window's own setter and not straight into the settings word, so a new
// caller should use this path too. Its bits are taken as unsigned.
void TBrowser_WindowSetCSSMediaTypes(TBrowser* browser, TBrowserWindow* window, int32_t set)
{
    if (!window)
        return;
    TBrowserWindow_SetCSSMediaTypes(window, uint32_t(set));
    Wake(browser);
}

// Any value other than 0 is brought to tova_true before it is handed on, so the window never sees
// other numbers as its mode.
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
    SetWord(browser, window, &TBrowserWindowSettings::fImageLoadMargin, value, true);
}

void TBrowser_WindowSetValueA(TBrowser* browser, TBrowserWindow* window, int32_t value)
{
    SetWord(browser, window, &TBrowserWindowSettings::fWindowValueA, value, true);
}

void TBrowser_WindowSetValueB(TBrowser* browser, TBrowserWindow* window, int32_t value)
{
    SetWord(browser, window, &TBrowserWindowSettings::fWindowValueB, value, true);
}

// The only word setting stored without a wake: the new value is in place at once, but the host is
// not asked to act on it.
void TBrowser_WindowSetValueC(TBrowser* browser, TBrowserWindow* window, int32_t value)
{
    SetWord(browser, window, &TBrowserWindowSettings::fWindowValueC, value, false);
}

// The mode is kept as given, and mode 2 is also mirrored as a layout bit. Writing fMode alone
// would leave that bit behind, so both have to be changed here; leaving mode 2 for any other
// clears the bit.
void TBrowser_WindowSetTextSizeMode(TBrowser* browser, TBrowserWindow* window, int32_t mode)
{
    if (!window)
        return;
    window->fSettings.fMode = mode;
    TBrowser_ChangeBits(&window->fSettings.fLayoutFlags, kWindowLayout_TextSizeMode2, mode == 2);
    Wake(browser);
}

// ---- Input events
// ----------------------------------------------------------------------

void TBrowser_WindowNotifyKeyEvent(TBrowser* browser, TBrowserWindow* window, int32_t kind, int32_t keyCode,
                                   int32_t character, int32_t modifiers, void* user)
{
    (void)SendWindowKey(browser, window, kind, keyCode, character, modifiers, user, true);
}

// The character decides what the page gets: 0xFFFF makes this a key down, any other character a
// key press. A host that wants the page to see both has to call twice.
void TBrowser_WindowNotifyKeyPress(TBrowser* browser, TBrowserWindow* window, int32_t keyCode, int32_t character,
                                   int32_t modifiers, void* user)
{
    TBrowser_WindowNotifyKeyEvent(browser, window, TOVA_AWSEVENT_KEY_PRESS, keyCode, character, modifiers, user);
}

// The character is passed on in the event but does not affect its type, which is a key up in any
// case. It goes to the window's release handling and not to the focused pane.
void TBrowser_WindowNotifyKeyRelease(TBrowser* browser, TBrowserWindow* window, int32_t keyCode, int32_t character,
                                     int32_t modifiers, void* user)
{
    TBrowser_WindowNotifyKeyEvent(browser, window, TOVA_AWSEVENT_KEY_RELEASE, keyCode, character, modifiers, user);
}

void TBrowser_PaneNotifyMouseEvent(TBrowser* browser, TBrowserPane* pane, int32_t kind, int32_t x, int32_t y,
                                   int32_t button, int32_t modifiers, int32_t countA, int32_t countB, void* user)
{
    TPageEvent event;
    // The pane test comes first and the event is filled by the second test, so an unknown kind
    // ends here without an event and without a wake.
    if (pane && MousePageEvent(&event, kind, x, y, button, modifiers, countA, countB, user))
        SendToPage(browser, pane, &event, 0);
}

// A move has no button and no counts, so it sends button -1 and zero counts. Button 0 would not do
// for none, as 0 is a real button value in the action events below.
void TBrowser_PaneNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t modifiers,
                                  void* user)
{
    TBrowser_PaneNotifyMouseEvent(browser, pane, TOVA_AWSEVENT_MOUSE_MOVE, x, y, -1, modifiers, 0, 0, user);
}

// A drag is no kind of its own: it is a move with the drag bit added to the modifiers. The bits
// the caller gave, such as held keys, are kept by the OR.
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
    TBrowser_PaneNotifyMouseEvent(browser, pane, TOVA_AWSEVENT_MOUSE_UP, x, y, button, modifiers, countA, countB, user);
}

// This kind carries both counts but no button, hence the -1.
void TBrowser_PaneNotifyMouseEvent6(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t modifiers,
                                    int32_t countA, int32_t countB, void* user)
{
    TBrowser_PaneNotifyMouseEvent(browser, pane, TOVA_AWSEVENT_MOUSE_TYPE6, x, y, -1, modifiers, countA, countB, user);
}

// A click travels as kind TYPE7. It is sent by itself: the down and up that belong to it are the
// host's to send through their own calls.
void TBrowser_PaneNotifyMouseClick(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t button,
                                   int32_t modifiers, int32_t countA, int32_t countB, void* user)
{
    TBrowser_PaneNotifyMouseEvent(browser, pane, TOVA_AWSEVENT_MOUSE_TYPE7, x, y, button, modifiers, countA, countB,
                                  user);
}

// There is no countB parameter because it is fixed at 2, which MousePageEvent stores in fDetail.
// The input, option and option group versions do the same.
void TBrowser_PaneNotifyMouseDoubleClick(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t button,
                                         int32_t modifiers, int32_t countA, void* user)
{
    TBrowser_PaneNotifyMouseEvent(browser, pane, TOVA_AWSEVENT_MOUSE_DOUBLECLICK, x, y, button, modifiers, countA, 2,
                                  user);
}

// Holding the button travels as kind TYPE9, with the same fields as a click, so the kind is all
// that tells the two apart for the receiver.
void TBrowser_PaneNotifyMouseHold(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t button,
                                  int32_t modifiers, int32_t countA, int32_t countB, void* user)
{
    TBrowser_PaneNotifyMouseEvent(browser, pane, TOVA_AWSEVENT_MOUSE_TYPE9, x, y, button, modifiers, countA, countB,
                                  user);
}

// ---- Page inputs, options and option groups
// -------------------------------------------

void TBrowser_PageInputNotifyKeyEvent(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t kind,
                                      int32_t optionIndex, uintptr_t optionGroup, int32_t keyCode, int32_t character,
                                      int32_t modifiers, void* user)
{
    TPageEvent event;
    // The input is an opaque handle, and 0 means none, which drops the event. Every key call for
    // inputs, options and option groups below comes through here and differs only in kind,
    // optionIndex and optionGroup.
    if (pane && input && KeyPageEvent(&event, kind, keyCode, character, modifiers, user))
        SendToInput(browser, pane, input, &event, optionIndex, optionGroup);
}

void TBrowser_PageInputNotifyMouseEvent(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t kind,
                                        int32_t optionIndex, uintptr_t optionGroup, int32_t x, int32_t y,
                                        int32_t button, int32_t modifiers, int32_t countA, int32_t countB, void* user)
{
    TPageEvent event;
    // The common way of all pointer calls for inputs, options and option groups. Missing pane,
    // missing input and unknown kind are all dropped before anything is sent, so those calls need
    // no tests of their own.
    if (pane && input && MousePageEvent(&event, kind, x, y, button, modifiers, countA, countB, user))
        SendToInput(browser, pane, input, &event, optionIndex, optionGroup);
}

// Reports a pick made in the host's own control. It carries no key, position or user pix;
// everything but the type stays zero until SendToInput adds the target flag and the option fields.
void TBrowser_PageInputNotifyPick(TBrowser* browser, TBrowserPane* pane, uintptr_t input)
{
    if (!pane || !input)
        return;
    TPageEvent event{};
    // The type is set directly because a pick has no host event kind that KeyPageEvent or
    // MousePageEvent could translate.
    event.fType = kBrowserEvent_Pick;
    SendToInput(browser, pane, input, &event, -1, 0);
}

// The calls for the input itself pass index -1 and group 0. Any other pair would address one of
// its options or groups.
void TBrowser_PageInputNotifyKeyPress(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t keyCode,
                                      int32_t character, int32_t modifiers, void* user)
{
    TBrowser_PageInputNotifyKeyEvent(browser, pane, input, TOVA_AWSEVENT_KEY_PRESS, -1, 0, keyCode, character,
                                     modifiers, user);
}

void TBrowser_PageInputNotifyKeyRelease(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t keyCode,
                                        int32_t character, int32_t modifiers, void* user)
{
    TBrowser_PageInputNotifyKeyEvent(browser, pane, input, TOVA_AWSEVENT_KEY_RELEASE, -1, 0, keyCode, character,
                                     modifiers, user);
}

void TBrowser_PageInputNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t x, int32_t y,
                                       int32_t button, int32_t modifiers, int32_t countA, int32_t countB, void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_DOWN, -1, 0, x, y, button, modifiers,
                                       countA, countB, user);
}

void TBrowser_PageInputNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t x, int32_t y,
                                     int32_t button, int32_t modifiers, int32_t countA, int32_t countB, void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_UP, -1, 0, x, y, button, modifiers,
                                       countA, countB, user);
}

void TBrowser_PageInputNotifyMouseClick(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t x, int32_t y,
                                        int32_t button, int32_t modifiers, int32_t countA, int32_t countB, void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_TYPE7, -1, 0, x, y, button, modifiers,
                                       countA, countB, user);
}

void TBrowser_PageInputNotifyMouseHold(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t x, int32_t y,
                                       int32_t button, int32_t modifiers, int32_t countA, int32_t countB, void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_TYPE9, -1, 0, x, y, button, modifiers,
                                       countA, countB, user);
}

void TBrowser_PageInputNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t x, int32_t y,
                                       int32_t modifiers, void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_MOVE, -1, 0, x, y, -1, modifiers, 0, 0,
                                       user);
}

void TBrowser_PageInputNotifyMouseEvent6(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t x, int32_t y,
                                         int32_t modifiers, int32_t countA, int32_t countB, void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_TYPE6, -1, 0, x, y, -1, modifiers,
                                       countA, countB, user);
}

void TBrowser_PageInputNotifyMouseDoubleClick(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t x,
                                              int32_t y, int32_t button, int32_t modifiers, int32_t countA, void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_DOUBLECLICK, -1, 0, x, y, button,
                                       modifiers, countA, 2, user);
}

// An option is addressed by its input plus an index, with group 0. The index is handed on as
// given; here only the pane, the input and the kind are tested.
void TBrowser_OptionNotifyKeyPress(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t index,
                                   int32_t keyCode, int32_t character, int32_t modifiers, void* user)
{
    TBrowser_PageInputNotifyKeyEvent(browser, pane, input, TOVA_AWSEVENT_KEY_PRESS, index, 0, keyCode, character,
                                     modifiers, user);
}

void TBrowser_OptionNotifyKeyRelease(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t index,
                                     int32_t keyCode, int32_t character, int32_t modifiers, void* user)
{
    TBrowser_PageInputNotifyKeyEvent(browser, pane, input, TOVA_AWSEVENT_KEY_RELEASE, index, 0, keyCode, character,
                                     modifiers, user);
}

void TBrowser_OptionNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t index, int32_t x,
                                    int32_t y, int32_t button, int32_t modifiers, int32_t countA, int32_t countB,
                                    void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_DOWN, index, 0, x, y, button,
                                       modifiers, countA, countB, user);
}

void TBrowser_OptionNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t index, int32_t x,
                                  int32_t y, int32_t button, int32_t modifiers, int32_t countA, int32_t countB,
                                  void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_UP, index, 0, x, y, button, modifiers,
                                       countA, countB, user);
}

void TBrowser_OptionNotifyMouseClick(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t index, int32_t x,
                                     int32_t y, int32_t button, int32_t modifiers, int32_t countA, int32_t countB,
                                     void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_TYPE7, index, 0, x, y, button,
                                       modifiers, countA, countB, user);
}

void TBrowser_OptionNotifyMouseHold(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t index, int32_t x,
                                    int32_t y, int32_t button, int32_t modifiers, int32_t countA, int32_t countB,
                                    void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_TYPE9, index, 0, x, y, button,
                                       modifiers, countA, countB, user);
}

// As with the other moves, button -1 and zero counts; the index is what sets it apart from a move
// over the input itself.
void TBrowser_OptionNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t index, int32_t x,
                                    int32_t y, int32_t modifiers, void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_MOVE, index, 0, x, y, -1, modifiers, 0,
                                       0, user);
}

void TBrowser_OptionNotifyMouseEvent6(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t index, int32_t x,
                                      int32_t y, int32_t modifiers, int32_t countA, int32_t countB, void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_TYPE6, index, 0, x, y, -1, modifiers,
                                       countA, countB, user);
}

void TBrowser_OptionNotifyMouseDoubleClick(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t index,
                                           int32_t x, int32_t y, int32_t button, int32_t modifiers, int32_t countA,
                                           void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_DOUBLECLICK, index, 0, x, y, button,
                                       modifiers, countA, 2, user);
}

// An option group is addressed by its own handle, with index -1. The input is still needed, as it
// is the element the event is sent to.
void TBrowser_OptGroupNotifyKeyPress(TBrowser* browser, TBrowserPane* pane, uintptr_t input, uintptr_t group,
                                     int32_t keyCode, int32_t character, int32_t modifiers, void* user)
{
    TBrowser_PageInputNotifyKeyEvent(browser, pane, input, TOVA_AWSEVENT_KEY_PRESS, -1, group, keyCode, character,
                                     modifiers, user);
}

void TBrowser_OptGroupNotifyKeyRelease(TBrowser* browser, TBrowserPane* pane, uintptr_t input, uintptr_t group,
                                       int32_t keyCode, int32_t character, int32_t modifiers, void* user)
{
    TBrowser_PageInputNotifyKeyEvent(browser, pane, input, TOVA_AWSEVENT_KEY_RELEASE, -1, group, keyCode, character,
                                     modifiers, user);
}

void TBrowser_OptGroupNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, uintptr_t input, uintptr_t group,
                                      int32_t x, int32_t y, int32_t button, int32_t modifiers, int32_t countA,
                                      int32_t countB, void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_DOWN, -1, group, x, y, button,
                                       modifiers, countA, countB, user);
}

void TBrowser_OptGroupNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, uintptr_t input, uintptr_t group, int32_t x,
                                    int32_t y, int32_t button, int32_t modifiers, int32_t countA, int32_t countB,
                                    void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_UP, -1, group, x, y, button, modifiers,
                                       countA, countB, user);
}

void TBrowser_OptGroupNotifyMouseClick(TBrowser* browser, TBrowserPane* pane, uintptr_t input, uintptr_t group,
                                       int32_t x, int32_t y, int32_t button, int32_t modifiers, int32_t countA,
                                       int32_t countB, void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_TYPE7, -1, group, x, y, button,
                                       modifiers, countA, countB, user);
}

void TBrowser_OptGroupNotifyMouseHold(TBrowser* browser, TBrowserPane* pane, uintptr_t input, uintptr_t group,
                                      int32_t x, int32_t y, int32_t button, int32_t modifiers, int32_t countA,
                                      int32_t countB, void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_TYPE9, -1, group, x, y, button,
                                       modifiers, countA, countB, user);
}

void TBrowser_OptGroupNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, uintptr_t input, uintptr_t group,
                                      int32_t x, int32_t y, int32_t modifiers, void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_MOVE, -1, group, x, y, -1, modifiers,
                                       0, 0, user);
}

void TBrowser_OptGroupNotifyMouseEvent6(TBrowser* browser, TBrowserPane* pane, uintptr_t input, uintptr_t group,
                                        int32_t x, int32_t y, int32_t modifiers, int32_t countA, int32_t countB,
                                        void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_TYPE6, -1, group, x, y, -1, modifiers,
                                       countA, countB, user);
}

// The group handle takes the place of the index, and the fixed 2 again ends up in fDetail.
void TBrowser_OptGroupNotifyMouseDoubleClick(TBrowser* browser, TBrowserPane* pane, uintptr_t input, uintptr_t group,
                                             int32_t x, int32_t y, int32_t button, int32_t modifiers, int32_t countA,
                                             void* user)
{
    TBrowser_PageInputNotifyMouseEvent(browser, pane, input, TOVA_AWSEVENT_MOUSE_DOUBLECLICK, -1, group, x, y, button,
                                       modifiers, countA, 2, user);
}

// ---- Action events
// ------------------------------------------------------------------------

namespace {

// One key action is a full stroke of the action key. The press has character 10 and so becomes a
// key press for the focused pane; the release has 0xFFFF and goes to the window's release
// handling. Neither wakes, so the caller must.
void SendKeyAction(TBrowser* browser, TBrowserWindow* window)
{
    (void)SendWindowKey(browser, window, TOVA_AWSEVENT_KEY_PRESS, kAWSActionKeyCode, 10, 0, nullptr, false);
    (void)SendWindowKey(browser, window, TOVA_AWSEVENT_KEY_RELEASE, kAWSActionKeyCode, 0xFFFF, 0, nullptr, false);
}

// The same stroke sent to one input. Unlike the window's stroke, both halves go to the page, so
// the input gets the key up as well.
void SendInputKeyAction(TBrowser* browser, TBrowserPane* pane, uintptr_t input)
{
    TPageEvent event;
    (void)KeyPageEvent(&event, TOVA_AWSEVENT_KEY_PRESS, kAWSActionKeyCode, 10, 0, nullptr);
    // One record serves both events. That works because KeyPageEvent clears it completely before
    // filling it, so the target flag and fields of the press do not carry over into the release.
    SendToInput(browser, pane, input, &event, -1, 0, false);
    (void)KeyPageEvent(&event, TOVA_AWSEVENT_KEY_RELEASE, kAWSActionKeyCode, 0xFFFF, 0, nullptr);
    SendToInput(browser, pane, input, &event, -1, 0, false);
}

// Presses and releases button 0 at 0, 0 on the input. Only the down and the up are sent; no click
// event is made here, and the caller does the wake.
void SendInputAction(TBrowser* browser, TBrowserPane* pane, uintptr_t input)
{
    TPageEvent event;
    (void)MousePageEvent(&event, TOVA_AWSEVENT_MOUSE_DOWN, 0, 0, 0, 0, 0, 0, nullptr);
    SendToInput(browser, pane, input, &event, -1, 0, false);
    (void)MousePageEvent(&event, TOVA_AWSEVENT_MOUSE_UP, 0, 0, 0, 0, 0, 0, nullptr);
    SendToInput(browser, pane, input, &event, -1, 0, false);
}

// A key action goes to the page input when the record names one, else to the window.
void SendAction(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane, const TAWSActionEvent* event)
{
    // A key action always has somewhere to go, since the window serves as fallback. The other
    // action, a click, needs an input: without a pane or input it sends nothing.
    if (event->fKind == TOVA_AWSEVENT_KEY_ACTION) {
        if (pane && event->fPageInput)
            SendInputKeyAction(browser, pane, event->fPageInput);
        else
            SendKeyAction(browser, window);
    } else if (pane && event->fPageInput) {
        // Reached for the click action only, because TBrowser_NotifyActionEvent calls this
        // function for just the two action kinds.
        SendInputAction(browser, pane, event->fPageInput);
    }
}

// Any other kind of the record as the page event of its kind; a key or pointer
// kind the page does not know is dropped.
void SendRecord(TBrowser* browser, TBrowserPane* pane, const TAWSActionEvent* event)
{
    TPageEvent page;
    const int32_t modifiers = int32_t(event->fModifiers);
    // Both makers are tried in turn. If the first refuses, the record is still unwritten and the
    // second starts fresh; only when both refuse is the event dropped. The record has no counts,
    // so they go out as 0.
    if (!KeyPageEvent(&page, event->fKind, event->fKeyCode, event->fCharacter, modifiers, nullptr) &&
        !MousePageEvent(&page, event->fKind, event->fX, event->fY, event->fButton, modifiers, 0, 0, nullptr))
        return;
    if (event->fPageInput)
        SendToInput(browser, pane, event->fPageInput, &page, event->fOptionIndex, event->fOptionGroup, false);
    else
        SendToPage(browser, pane, &page, 0, false);
}

// Brings a host's record to a known start: everything empty, no option chosen. False for a missing
// record, which tells the two init calls to stop before they write to it.
bool ClearActionEvent(TAWSActionEvent* event, int32_t kind)
{
    if (!event)
        return false;
    *event = TAWSActionEvent{};
    event->fKind = kind;
    event->fOptionIndex = -1;
    return true;
}

}  // namespace

// Fills only the key fields. Pane, page input and option group are cleared, so a host must set
// them after this call, not before; without a pane the record goes to the window given to
// TBrowser_NotifyActionEvent.
void TAWSActionEvent_InitKeyEvent(TAWSActionEvent* event, int32_t kind, int32_t keyCode, int32_t character,
                                  uint32_t modifiers)
{
    if (!ClearActionEvent(event, kind))
        return;
    event->fKeyCode = keyCode;
    event->fCharacter = character;
    event->fModifiers = modifiers;
}

// The order of the last two parameters is modifiers, then button, the reverse of the pointer calls
// above. Both are plain integers, so swapped arguments would compile without an error.
void TAWSActionEvent_InitMouseEvent(TAWSActionEvent* event, int32_t kind, int32_t x, int32_t y, uint32_t modifiers,
                                    int32_t button)
{
    if (!ClearActionEvent(event, kind))
        return;
    event->fX = x;
    event->fY = y;
    event->fModifiers = modifiers;
    event->fButton = button;
}

// Unlike the plain key calls, which work without a browser and just skip the wake, the action
// calls do nothing at all when it is missing.
void TBrowser_WindowNotifyKeyAction(TBrowser* browser, TBrowserWindow* window)
{
    if (!browser || !window)
        return;
    SendKeyAction(browser, window);
    Wake(browser);
}

void TBrowser_PageInputNotifyKeyAction(TBrowser* browser, TBrowserPane* pane, uintptr_t input)
{
    if (!browser || !pane || !input)
        return;
    SendInputKeyAction(browser, pane, input);
    Wake(browser);
}

// For activating an input with the pointer; TBrowser_PageInputNotifyKeyAction does it with the
// key. The wake comes after both the down and the up have been delivered.
void TBrowser_PageInputNotifyAction(TBrowser* browser, TBrowserPane* pane, uintptr_t input)
{
    if (!browser || !pane || !input)
        return;
    SendInputAction(browser, pane, input);
    Wake(browser);
}

void TBrowser_NotifyActionEvent(TBrowser* browser, TBrowserWindow* window, const TAWSActionEvent* event)
{
    if (!browser || !event)
        return;
    // The two action kinds stand for a pair of events and take their own way; every other kind is
    // sent as one event.
    const bool action = event->fKind == TOVA_AWSEVENT_KEY_ACTION || event->fKind == TOVA_AWSEVENT_CLICK_ACTION;
    // A pane in the record decides alone: the window argument is then ignored, and a key action
    // without an input uses the pane's own window. The argument counts only for records without a
    // pane.
    if (TBrowserPane* pane = event->fPane) {
        if (action)
            SendAction(browser, TBrowserPane_Window(pane), pane, event);
        else
            SendRecord(browser, pane, event);
    } else {
        // With neither pane nor window there is nothing to send to, and the host is not woken.
        if (!window)
            return;
        // Without a pane, the focused one stands in. A plain key goes by the window's rules, and
        // its page input is not looked at; only when SendWindowKey refuses the kind is the record
        // sent to the focused pane as a pointer event.
        if (action)
            SendAction(browser, window, TBrowserWindow_FocusedPane(window), event);
        else if (!SendWindowKey(browser, window, event->fKind, event->fKeyCode, event->fCharacter,
                                int32_t(event->fModifiers), nullptr, false))
            SendRecord(browser, TBrowserWindow_FocusedPane(window), event);
    }
    // The single wake for everything sent above, as all of those deliveries pass false. It also
    // runs when the record was dropped for its kind.
    Wake(browser);
}

// ---- Windows, loading and page state -----------------------------------------------------

void TBrowser_WindowResize(TBrowser* browser, TBrowserWindow* window)
{
    // No size is taken here: the call only has the root pane redraw if that was asked for, and
    // then wakes the host whether or not a redraw took place.
    if (!window)
        return;
    (void)TBrowserPane_RedrawIfAsked(&window->fRootPane);
    Wake(browser);
}

void TBrowser_WindowAbortScript(TBrowser* browser, TBrowserWindow* window)
{
    if (!window)
        return;
    // Starts at the root pane, so it is meant for the window as a whole and not for the pane that
    // has the focus.
    TBrowserPane_StopScripts(&window->fRootPane);
    Wake(browser);
}

void TBrowser_PaneSetAutoReload(TBrowser* browser, TBrowserPane* pane, int32_t mode, int32_t delay)
{
    if (!pane)
        return;
    // The order turns round here: this call takes mode, then delay, while the pane's function
    // takes delay, then mode. Both are integers, so a mix-up would compile.
    TBrowserPane_SetAutoReload(pane, delay, mode);
    // A negative delay is stored like any other but does not wake the host; 0 and above does.
    if (delay >= 0)
        Wake(browser);
}

// Answers in two steps. The input that has the focus is asked directly, and a change there settles
// it; otherwise the panes from the root down are searched for a page whose depot is marked as
// having modified forms.
int32_t TBrowser_WindowIsFormChanged(TBrowser* browser, TBrowserWindow* window)
{
    if (!window)
        return 0;
    TBrowserPane* focused = TBrowserWindow_FocusedPane(window);
    // On a card the focused input is not asked: only the page's own record
    // of changed forms counts there.
    const TContent* page = focused ? focused->fPageContent : nullptr;
    // The browser is needed only for its table of content types. When the caller gave none, the
    // focused pane's browser is used, so that cards are recognised in that case too.
    if (!browser && focused)
        browser = TBrowserPane_Browser(focused);
    // A card is a page whose content type carries the WML flag in the browser's table. Without a
    // page or a browser this cannot be told, and the page is then treated as no card.
    const bool card = page && browser &&
                      MIMEInfo_IDTestFlags(&browser->fMIMEInfo, TContent_ContentType(page), TOVA_MIMEFLAG_WML) != 0;
    TPageFocusTarget* target =
        focused && !card && TBrowserPane_PageDepot(focused) ? TBrowserPane_FocusedTarget(focused) : nullptr;
    // A negative fInputType marks a target that is no form input, such as one that can have the
    // focus but holds no value; it is skipped and the search below decides.
    if (target && target->fInputType >= 0 && TPageDepot_IsInputChanged(focused, target))
        return 1;
    int32_t changed = 0;
    // Frameset panes are passed over, as are panes without content or depot. One marked page is
    // enough, and since changed is only ever set to 1, a later unchanged page cannot undo it.
    TBrowserPane_EachDown(&window->fRootPane, [&](TBrowserPane* pane) {
        const TPageDepot* depot = TBrowserPane_PageDepot(pane);
        if (!(TBrowserPane_Flags(pane) & (TOVA_PANE_FRAMESET | TOVA_PANE_FRAMESET_NEST)) && pane->fPageContent &&
            depot && (depot->fFlag & TOVA_DEPOT_FORMS_MODIFIED))
            changed = 1;
    });
    return changed;
}

void TBrowser_SetFocusAndScrollIn(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane,
                                  TPageFocusTarget* target)
{
    // Both window and pane are required. The result of the focus change is dropped, so the host is
    // woken even if the focus stayed where it was.
    if (!window || !pane)
        return;
    (void)TBrowserWindow_ChangeFocus(window, pane, target, 0, 0, kChangeFocus_ScrollIntoView);
    Wake(browser);
}

// ---- Pane contents ----------------------------------------------------------------------

int32_t TBrowser_PaneOriginalCharset(TBrowser* browser, TBrowserPane* pane)
{
    (void)browser;
    // The second argument picks the charset: 0 asks for the original one, 1 in the next function
    // for the internal one. -1 stands for no pane.
    return pane ? TBrowserPane_Charset(pane, 0) : -1;
}

int32_t TBrowser_PaneInternalCharset(TBrowser* browser, TBrowserPane* pane)
{
    (void)browser;
    return pane ? TBrowserPane_Charset(pane, 1) : -1;
}

int32_t TBrowser_IsPaneDocSecure(TBrowser* browser, TBrowserPane* pane)
{
    // Only state 1 counts as secure; any other state gives 0, the same answer as a missing pane. A
    // caller cannot tell these cases apart.
    return pane && TBrowserPane_ContentSecurityState(TBrowser_PaneContent(browser, pane)) == 1 ? 1 : 0;
}

TCertList* TBrowser_PaneCertList(TBrowser* browser, TBrowserPane* pane)
{
    // Content is looked up only when there is a pane, and the list only when there is content, so
    // none can mean that any of the three is missing.
    TContent* content = pane ? TBrowser_PaneContent(browser, pane) : nullptr;
    return content ? TContent_CertList(content) : nullptr;
}

// Asks the root pane alone. The panes of frames below it are not visited, so 1 says nothing about
// their contents.
int32_t TBrowser_IsRootDocSecure(TBrowser* browser, TBrowserWindow* window)
{
    return window ? TBrowser_IsPaneDocSecure(browser, &window->fRootPane) : 0;
}

// ---- History -----------------------------------------------------------------------------

int32_t TBrowser_WindowHistoryCanBackForw(TBrowser* browser, TBrowserWindow* window, int32_t steps,
                                          TFixedString* outURL, TString* outTitle, int32_t* outPosition)
{
    (void)browser;
    // The steps count from the current entry, and the result is the pix of the entry reached, 0
    // when there is none that far.
    const tova_pix entry = TBrowserHistory_CanBackForw(window, steps);
    // Without a place for URL or title this is a plain yes or no question. It returns before
    // outPosition is written, so a caller that wants the position must also ask for the URL or the
    // title.
    if (!entry || (!outURL && !outTitle))
        return entry ? 1 : 0;
    // When the entry's data cannot be read, the answer is 0 although the entry was found, and
    // outPosition keeps whatever the caller had in it.
    if (!TBrowserHistory_EntryInfo(&window->fHistory, steps, outURL, nullptr, nullptr, nullptr, outTitle, nullptr))
        return 0;
    if (outPosition) {
        // The pin lives only in this block and gives access to the record by its pix. If it yields
        // no record, or the record has no stored position, the position is -1, so -1 must not be
        // taken for a place on the page.
        const THistoryEntryPin record{&window->fHistory, entry};
        *outPosition = record && record->fHasPosition ? record->fPosY : -1;
    }
    return 1;
}

int32_t TBrowser_WindowDeleteWithEvent(TBrowser* browser, TBrowserWindow* window, int32_t value)
{
    // Closing is posted to the host's window object, so a window without one cannot be closed this
    // way and gives 0. Otherwise the result is that of the post.
    if (!browser || !window || !window->fHostWindowObject)
        return 0;
    return TBrowser_PostCloseWindow(browser, nullptr, window, value, nullptr);
}

// This switch is kept in the browser's page depot class and not in a window's settings, so it is
// not set window by window. It does not wake the host.
void TBrowser_EnableAutomaticMouseClick(TBrowser* browser, int32_t on)
{
    if (TPageDepotClass* depots = browser ? TBrowser_PageDepotClass(browser) : nullptr)
        TBrowser_ChangeBits(&depots->fFlag, TOVA_DEPOT_ENABLE_AUTOMATIC_MOUSECLICK, on != 0);
}

// ---- Focus ---------------------------------------------------------------------------------

namespace {

// How far [start, start + length) reaches out of [viewStart, viewStart + viewLength).
int32_t Outside(int32_t start, int32_t length, int32_t viewStart, int32_t viewLength)
{
    // The record is the host's to hand back: its places may be any int32.
    if (start < viewStart)
        return editorsteps::Clamp(int64_t{start} - viewStart);
    // Both ends are worked out in 64 bits, as a start near the int32 limit plus a length would
    // overflow. A target at 250 with length 100 in a view from 0 to 300 ends at 350 and gives 50.
    // One starting at -20 has already left above with -20, so for a target larger than the view
    // its start counts.
    const int64_t end = int64_t(start) + length, viewEnd = int64_t(viewStart) + viewLength;
    return end > viewEnd ? editorsteps::Clamp(end - viewEnd) : 0;
}

}  // namespace

// Tells the host how far the page must scroll in each direction to bring one of the next focus
// targets into view: negative towards the start, positive towards the end, 0 when it already fits.
int32_t TBrowser_PaneFocusOffset(TBrowser* browser, const TBrowserFocusMoveInfo* info, int32_t index, int32_t* outX,
                                 int32_t* outY)
{
    (void)browser;
    int32_t x = 0, y = 0, result = 0;
    // The index must be 0 to 3 and its target present, and the focused pane is needed for its
    // view. If any of these fails, the offsets stay 0 and the result is 0.
    if (info && index >= 0 && index < 4 && info->fNext[index] && info->fFocusedPane) {
        TRect view;
        TBrowserPane_PageView(info->fFocusedPane, &view);
        const TRect& rect = info->fNextRect[index];
        // Each axis is measured by itself. With a view of 240 by 320 at 0, 0 and a target at 200,
        // 400 of size 60 by 20, x gives 260 - 240 = 20 and y gives 420 - 320 = 100.
        x = Outside(rect.fX, rect.fWidth, view.fX, view.fWidth);
        y = Outside(rect.fY, rect.fHeight, view.fY, view.fHeight);
        // Set even when both offsets are 0, so a target already in view (1 with 0, 0) differs from
        // no target at all (0 with 0, 0).
        result = 1;
    }
    // Either output may be left out. One that is given is written on failure too, so the caller
    // never reads an old value.
    if (outX)
        *outX = x;
    if (outY)
        *outY = y;
    return result;
}
