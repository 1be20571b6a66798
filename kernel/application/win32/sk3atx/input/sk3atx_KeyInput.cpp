// Host layer: key input, from platform virtual keys to the core's key events.
#include "application/win32/sk3atx/input/sk3atx_KeyInput.h"

#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"
#include "generation.h"
#include "platform/loop/cursor.h"
#include "platform/loop/keys.h"
#include "package/brek/brek_focus_keys.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/controls/sk3atx_InlineEditWnd.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/tova_inet_scheme.h"
#include "tova/libplate/pltoolkit.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_winframe.h"
#include "tova/libwww/browser/tova_browser_winops.h"

namespace {

// A virtual key as the key messages' signed parameter carries it.
constexpr int32_t Vk(uint32_t key) { return static_cast<int32_t>(key); }

// The desktop keys that stand for the handset's star and hash keys.
constexpr int32_t kKey_Star = Vk(plat::vk::A);
constexpr int32_t kKey_Hash = Vk(plat::vk::S);
// The keys of history back and forward.
constexpr int32_t kKey_Back = Vk(plat::vk::F6);
constexpr int32_t kKey_Forward = Vk(plat::vk::F7);

TInputArea& Area() { return HostAreas().fInput; }

bool Held(int32_t key)
{
    return key >= 0 && key < 256 && (Area().fHeldKeys[key >> 5] & (1u << (key & 31))) != 0;
}

bool AnyHeld(uint32_t a, uint32_t b, uint32_t c) { return Held(Vk(a)) || Held(Vk(b)) || Held(Vk(c)); }

// Key codes with a mapping of their own; every other key is 0x10000 plus the
// key for the ranges below, else 0x10000.
struct TKeyCodeRow {
    int32_t fKey;
    int32_t fCode;
};
constexpr TKeyCodeRow kKeyCodes[] = {
    {Vk(plat::vk::Return), 0x1000A},      {Vk(plat::vk::Snapshot), 0x1009A},    {Vk(plat::vk::Insert), 0x1009B},
    {Vk(plat::vk::Delete), 0x1007F},      {Vk(plat::vk::Help), 0x1009C},        {kKey_Star, 0x10097},
    {kKey_Hash, 0x10208},                 {Vk(plat::vk::LeftShift), 0x10010},   {Vk(plat::vk::RightShift), 0x10010},
    {Vk(plat::vk::LeftControl), 0x10011}, {Vk(plat::vk::RightControl), 0x10011}, {Vk(plat::vk::LeftMenu), 0x10012},
    {Vk(plat::vk::RightMenu), 0x10012},
};
struct TKeyRange {
    int32_t fFirst;
    int32_t fLast;
};
constexpr TKeyRange kPlainKeys[] = {
    {Vk(plat::vk::Cancel), Vk(plat::vk::Cancel)},   {Vk(plat::vk::Back), Vk(plat::vk::Tab)},
    {Vk(plat::vk::Clear), Vk(plat::vk::Clear)},     {Vk(plat::vk::Shift), Vk(plat::vk::Down)},
    {Vk(plat::vk::Digit0), Vk(plat::vk::Digit9)},   {kKey_Star + 1, kKey_Hash - 1},
    {kKey_Hash + 1, Vk(plat::vk::Z)},               {Vk(plat::vk::Numpad0), Vk(plat::vk::F12)},
    {Vk(plat::vk::NumLock), Vk(plat::vk::Scroll)},
};

// A digit of the number pad as the digit key of the main block.
constexpr bool IsNumpadDigit(int32_t key) { return key >= Vk(plat::vk::Numpad0) && key <= Vk(plat::vk::Numpad9); }
constexpr int32_t MainDigit(int32_t key) { return key - Vk(plat::vk::Numpad0) + Vk(plat::vk::Digit0); }

bool IsPdfType(int32_t type)
{
    return type == TOVA_MIMEID_PDF || type == TOVA_MIME_PDF_VIEWER_1 || type == TOVA_MIME_PDF_VIEWER_2;
}

// The event target of a window: its frame's window event listener, none
// while no core window is bound to it.
TAWSEventListener* ListenerOf(CGlueWindow* window)
{
    return window && TAWSEventListener_Window(&window->fListener) ? &window->fListener : nullptr;
}

// The pane keys go to: the focused pane, or else the root pane.
TBrowserPane* KeyPane(CBrowserGlue* glue, CGlueWindow* window)
{
    TBrowserPane* root = CGlueWindow_RootPane(glue, window);
    if (!root)
        return nullptr;
    TFocusMoveInfo info{};
    TBrowser_FocusMoveInfo(glue->fBrowser, root, &info, 0, 0);
    return info.fPane ? info.fPane : root;
}

int32_t ContentTypeOf(CBrowserGlue* glue, TBrowserPane* pane)
{
    TContent* content = pane ? TBrowser_PaneContent(glue->fBrowser, pane) : nullptr;
    return content ? TContent_ContentType(content) : -1;
}

// The editor gets the key as its own key message: the repeat count in the
// low word and the key flags in the high word of the second parameter.
void PassToInlineEdit(uint32_t message, int32_t key, int32_t repeat, int32_t keyFlags)
{
    const THostWindow editor = InlineEdit_Editor();
    if (!editor)
        return;
    const intptr_t lParam = static_cast<intptr_t>((static_cast<uint32_t>(repeat) & 0xFFFF) |
                                                  ((static_cast<uint32_t>(keyFlags) & 0xFFFF) << 16));
    (void)HostWnd_Send(editor, message, static_cast<uintptr_t>(key), lParam);
}

// Posting runs the page's key handling, which may begin or end an edit: the
// editor gets the key only when the same edit ran before and after the post
// (the character of a key goes by the edit that ran before its key went
// down). A key that moved the focus from one field's edit to another's is
// not the new editor's: down into a text area put its caret on its second line.
template <typename Post>
void PostThenPassToInlineEdit(uint32_t message, int32_t key, int32_t repeat, int32_t keyFlags, Post post,
                              THostWindow editorBefore = InlineEdit_Editor())
{
    post();
    if (editorBefore && InlineEdit_Editor() == editorBefore)
        PassToInlineEdit(message, key, repeat, keyFlags);
}

void KeyChar(CBrowserGlue* glue, int32_t key, int32_t repeat, int32_t keyFlags, THostWindow editorBefore)
{
    CGlueWindow* active = glue->fStarted ? glue->fActiveWindow : nullptr;
    TAWSEventListener* listener = ListenerOf(active);
    if (!listener)
        return;
    PostThenPassToInlineEdit(plat::msg::Char, key, repeat, keyFlags, [&] {
        (void)TUIEventHandler_KeyPress(&glue->fUIEventHandler, listener, key, Glue_KeyModifiers(keyFlags));
    }, editorBefore);
}

}  // namespace

// ---- Key state ------------------------------------------------------------------------

void KeyState_OnKey(int32_t virtualKey, bool down)
{
    if (virtualKey < 0 || virtualKey >= 256)
        return;
    const uint32_t bit = 1u << (virtualKey & 31);
    if (down)
        Area().fHeldKeys[virtualKey >> 5] |= bit;
    else
        Area().fHeldKeys[virtualKey >> 5] &= ~bit;
}

void KeyState_Reset()
{
    for (uint32_t& word : Area().fHeldKeys)
        word = 0;
}

bool KeyState_IsShiftDown()
{
    return AnyHeld(plat::vk::Shift, plat::vk::LeftShift, plat::vk::RightShift);
}

// ---- Tables -----------------------------------------------------------------------------

int32_t Glue_KeyCode(int32_t virtualKey)
{
    for (const TKeyCodeRow& row : kKeyCodes) {
        if (row.fKey == virtualKey)
            return row.fCode;
    }
    for (const TKeyRange& range : kPlainKeys) {
        if (virtualKey >= range.fFirst && virtualKey <= range.fLast)
            return 0x10000 + virtualKey;
    }
    return 0x10000;
}

int32_t Glue_AdjustKey(int32_t virtualKey)
{
    const bool shift = KeyState_IsShiftDown();
    if (virtualKey == Vk(plat::vk::Digit3) && shift)
        return kKey_Hash;
    if (virtualKey == Vk(plat::vk::Oem1) && shift)
        return kKey_Star;
    if (IsNumpadDigit(virtualKey))
        return MainDigit(virtualKey);
    if (virtualKey == Vk(plat::vk::Multiply))
        return kKey_Star;
    return virtualKey;
}

int32_t Glue_AnimationKeyCode(int32_t virtualKey)
{
    const int32_t key = IsNumpadDigit(virtualKey) ? MainDigit(virtualKey) : virtualKey;
    if (KeyState_IsShiftDown() && (key == Vk(plat::vk::Digit3) || key == kKey_Star || key == Vk(plat::vk::Oem1)))
        return key == Vk(plat::vk::Digit3) ? 0x10208 : 0x10097;
    if (key == kKey_Star || key == Vk(plat::vk::Multiply))
        return 0x10097;
    if (key == kKey_Hash)
        return 0x10208;
    return Glue_KeyCode(key);
}

uint32_t Glue_Modifiers()
{
    uint32_t modifiers = 0;
    if (KeyState_IsShiftDown())
        modifiers |= kGlueModifier_Shift;
    if (AnyHeld(plat::vk::Control, plat::vk::LeftControl, plat::vk::RightControl))
        modifiers |= kGlueModifier_Control;
    if (AnyHeld(plat::vk::Menu, plat::vk::LeftMenu, plat::vk::RightMenu))
        modifiers |= kGlueModifier_Alt;
    // The buttons are the pointer's, wherever it pressed them.
    const uint32_t buttons = plat::PointerButtonsDown();
    if (buttons & plat::kPointerButtonLeft)
        modifiers |= kGlueModifier_LeftButton;
    if (buttons & plat::kPointerButtonRight)
        modifiers |= kGlueModifier_RightButton;
    if (buttons & plat::kPointerButtonMiddle)
        modifiers |= kGlueModifier_MiddleButton;
    return modifiers;
}

uint32_t Glue_KeyModifiers(int32_t keyFlags)
{
    const uint32_t modifiers = Glue_Modifiers();
    return (keyFlags & kKeyFlag_WasDown) ? modifiers | kGlueModifier_Repeat : modifiers;
}

// ---- Key events ---------------------------------------------------------------------------
// Posting an event runs the core's and the operator glue's key handling at
// once, and either may close windows: the active window is looked up again
// after every post instead of being kept.

int32_t CBrowserGlue_KeyDown(CBrowserGlue* glue, int32_t key, int32_t repeat, int32_t keyFlags)
{
    if (Kernel_Generation().fHostInputDirect)
        return CBrowserGlue_HandleKey(glue, key, repeat, keyFlags);
    CGlueWindow* active = glue->fStarted ? glue->fActiveWindow : nullptr;
    if (!active || !active->fCoreWindow)
        return kGlueKey_NoScroll;
    TBrowser* browser = glue->fBrowser;
    TBrowserWindow* core = active->fCoreWindow;
    TBrowserPane* selected = TBrowser_WindowSelectedPane(browser, core);

    // A window of split frames without a chosen frame: the arrows choose one.
    if (!selected && TBrowser_WindowHasNextSplitFrame(browser, core) &&
        (key == Vk(plat::vk::Return) || (key >= Vk(plat::vk::Left) && key <= Vk(plat::vk::Down)))) {
        if (key == Vk(plat::vk::Left) || key == Vk(plat::vk::Up))
            TBrowser_WindowPrevFrame(browser, core);
        else if (key == Vk(plat::vk::Right) || key == Vk(plat::vk::Down))
            TBrowser_WindowNextFrame(browser, core);
        TFocusMoveInfo info{};
        TBrowser_FocusMoveInfo(browser, CGlueWindow_RootPane(glue, active), &info, 0, 0);
        CBrowserGlue_PointerToFocus(glue, core, info.fPane);
        // Enter chooses the frame the moves left the focus in; the whole
        // window (its root pane) is no frame to choose.
        TBrowserPane* frame = TBrowserWindow_FocusedPane(core);
        if (key == Vk(plat::vk::Return) && frame != TBrowser_WindowRootPane(browser, core))
            (void)TBrowser_WindowSelectPane(browser, core, frame);
        return kGlueKey_NoScroll;
    }

    const int32_t type = ContentTypeOf(glue, KeyPane(glue, active));
    if (IsPdfType(type)) {
        // The browser's viewer turns its pages itself.
        if (OperatorGlue_BrowserPDFViewerKey(browser, key))
            return kGlueKey_NoScroll;
        // The operator glue's PDF viewer takes the key first; it then goes on as on a page.
        if (TPDFViewer* viewer = OperatorGlue_PDFViewer())
            (void)OperatorGlue_PDFViewerKey(viewer, key, repeat, keyFlags);
    } else if (type == TOVA_MIMEID_FLASH && key != kKey_Back && key != kKey_Forward) {
        if (IsFlashDispMode2())
            return kGlueKey_NoScroll;
        if (TAWSEventListener* listener = ListenerOf(active))
            (void)TUIEventHandler_KeyDown(&glue->fUIEventHandler, listener, Glue_AnimationKeyCode(key),
                                            Glue_KeyModifiers(keyFlags));
        return kGlueKey_NoScroll;
    }

    const int32_t adjusted = Glue_AdjustKey(key);
    // An open choice or a list box being edited takes the keys, escape too.
    // The select and escape keys end the edit as they go down: the handset's
    // buttons arrive as presses only, and the edit waits for the release.
    if (glue->fToolkitControls) {
        const int32_t code = Glue_KeyCode(adjusted);
        const auto modifiers = int32_t(Glue_KeyModifiers(keyFlags));
        if (TPLToolkit_TakeHostKey(browser, tova_true, code, modifiers)) {
            if (adjusted == Vk(plat::vk::Return) || adjusted == Vk(plat::vk::Escape))
                (void)TPLToolkit_TakeHostKey(browser, tova_false, code, modifiers);
            return kGlueKey_NoScroll;
        }
    }
    switch (adjusted) {
    case Vk(plat::vk::Escape):
        if (!(keyFlags & kKeyFlag_WasDown))
            TBrowser_WindowParentFrame(browser, core);
        return kGlueKey_NoScroll;
    case kKey_Back:
        if (selected)
            (void)TBrowser_WindowSelectPane(browser, core, nullptr);
        else
            TBrowser_WindowHistoryBackForw(browser, core, -1);
        return kGlueKey_NoScroll;
    case kKey_Forward:
        if (selected)
            (void)TBrowser_WindowSelectPane(browser, core, nullptr);
        TBrowser_WindowHistoryBackForw(browser, core, 1);
        return kGlueKey_NoScroll;
    default:
        break;
    }
    const int32_t result = adjusted == Vk(plat::vk::Up) ? 0 : adjusted == Vk(plat::vk::Down) ? 1 : kGlueKey_NoScroll;
    // The select key that begins a text area's edit must not type a line feed into it.
    const THostWindow editorBefore = InlineEdit_Editor();
    if (TAWSEventListener* listener = ListenerOf(active))
        PostThenPassToInlineEdit(plat::msg::KeyDown, key, repeat, keyFlags, [&] {
            (void)TUIEventHandler_KeyDown(&glue->fUIEventHandler, listener, Glue_KeyCode(adjusted),
                                            Glue_KeyModifiers(keyFlags));
        }, editorBefore);
    if (adjusted == Vk(plat::vk::Return) || (adjusted >= Vk(plat::vk::Digit0) && adjusted <= Vk(plat::vk::Digit9)) ||
        adjusted == kKey_Star || adjusted == kKey_Hash)
        KeyChar(glue, adjusted, repeat, keyFlags, editorBefore);
    return result;
}

void CBrowserGlue_KeyUp(CBrowserGlue* glue, int32_t key, int32_t repeat, int32_t keyFlags)
{
    if (Kernel_Generation().fHostInputDirect) {
        CBrowserGlue_HandleKeyUp(glue, key, repeat, keyFlags);
        return;
    }
    CGlueWindow* active = glue->fStarted ? glue->fActiveWindow : nullptr;
    if (!active || !active->fCoreWindow)
        return;
    TAWSEventListener* listener = ListenerOf(active);
    const uint32_t modifiers = Glue_KeyModifiers(keyFlags);
    if (ContentTypeOf(glue, KeyPane(glue, active)) == TOVA_MIMEID_FLASH) {
        if (listener && !IsFlashDispMode2())
            (void)TUIEventHandler_KeyUp(&glue->fUIEventHandler, listener, Glue_AnimationKeyCode(key), modifiers);
        return;
    }
    if (glue->fToolkitControls && TPLToolkit_TakeHostKey(glue->fBrowser, tova_false,
                                                          Glue_KeyCode(Glue_AdjustKey(key)), int32_t(modifiers)))
        return;
    switch (key) {
    case Vk(plat::vk::Tab):
    case Vk(plat::vk::Escape):
    case Vk(plat::vk::Prior):
    case Vk(plat::vk::Next):
    case Vk(plat::vk::End):
    case Vk(plat::vk::Home):
        return;
    case Vk(plat::vk::Return):
    case Vk(plat::vk::Left):
    case Vk(plat::vk::Up):
    case Vk(plat::vk::Right):
    case Vk(plat::vk::Down):
        if (listener && !KeyState_IsShiftDown())
            (void)TUIEventHandler_KeyUp(&glue->fUIEventHandler, listener, Glue_KeyCode(key), modifiers);
        return;
    default:
        if (listener)
            PostThenPassToInlineEdit(plat::msg::KeyUp, key, repeat, keyFlags, [&] {
                (void)TUIEventHandler_KeyUp(&glue->fUIEventHandler, listener, Glue_KeyCode(key), modifiers);
            });
        return;
    }
}

// ---- Keys straight to the window -----------------------------------------------------------

namespace {

CGlueWindow* ActiveWindow(CBrowserGlue* glue)
{
    CGlueWindow* active = glue->fStarted ? glue->fActiveWindow : nullptr;
    return active && active->fCoreWindow ? active : nullptr;
}

// Enter is the page's while no window but the active one is open.
bool OtherWindowsOpen(CBrowserGlue* glue, const CGlueWindow* active)
{
    for (int32_t i = 0; i < glue->fWindowCount && i < kGlueWindow_MaxListed; ++i)
        if (glue->fWindows[i] && glue->fWindows[i] != active)
            return true;
    return false;
}

}  // namespace

int32_t CBrowserGlue_HandleKey(CBrowserGlue* glue, int32_t key, int32_t repeat, int32_t keyFlags)
{
    (void)repeat;
    CGlueWindow* active = ActiveWindow(glue);
    if (!active)
        return kGlueKey_NoScroll;
    TBrowser* browser = glue->fBrowser;
    TBrowserWindow* core = active->fCoreWindow;
    const bool repeated = (keyFlags & kKeyFlag_WasDown) != 0;
    switch (key) {
    case Vk(plat::vk::Return):
        if (!repeated && !OtherWindowsOpen(glue, active))
            TBrowser_WindowNotifyKeyAction(browser, core);
        return kGlueKey_NoScroll;
    case Vk(plat::vk::Escape):
        if (!repeated)
            TBrowser_WindowParentFrame(browser, core);
        return kGlueKey_NoScroll;
    case Vk(plat::vk::Left):
    case Vk(plat::vk::Right):
        // A document viewer turns its own pages.
        if (!IsPdfType(ContentTypeOf(glue, KeyPane(glue, active))))
            TBrowser_WindowHistoryBackForw(browser, core, key == Vk(plat::vk::Left) ? -1 : 1);
        return kGlueKey_NoScroll;
    case Vk(plat::vk::Up):
        return 0;
    case Vk(plat::vk::Down):
        return 1;
    default:
        CBrowserGlue_ForwardKey(glue, key, true);
        return kGlueKey_NoScroll;
    }
}

void CBrowserGlue_HandleKeyUp(CBrowserGlue* glue, int32_t key, int32_t repeat, int32_t keyFlags)
{
    (void)repeat;
    (void)keyFlags;
    switch (key) {
    case Vk(plat::vk::Tab):
    case Vk(plat::vk::Return):
    case Vk(plat::vk::Escape):
    case Vk(plat::vk::Prior):
    case Vk(plat::vk::Next):
    case Vk(plat::vk::End):
    case Vk(plat::vk::Home):
    case Vk(plat::vk::Up):
    case Vk(plat::vk::Down):
        return;
    case Vk(plat::vk::Left):
    case Vk(plat::vk::Right):
        if (KeyState_IsShiftDown())
            return;
        break;
    default:
        break;
    }
    CBrowserGlue_ForwardKey(glue, key, false);
}

void CBrowserGlue_ForwardKey(CBrowserGlue* glue, int32_t key, bool down)
{
    CGlueWindow* active = ActiveWindow(glue);
    if (!active)
        return;
    if (down)
        TBrowser_WindowNotifyKeyPress(glue->fBrowser, active->fCoreWindow, 0x10000 + key, 0xFFFF, 0, nullptr);
    else
        TBrowser_WindowNotifyKeyRelease(glue->fBrowser, active->fCoreWindow, 0x10000 + key, 0xFFFF, 0, nullptr);
}

void CBrowserGlue_KeyChar(CBrowserGlue* glue, int32_t key, int32_t repeat, int32_t keyFlags)
{
    KeyChar(glue, key, repeat, keyFlags, InlineEdit_Editor());
}

void CBrowserGlue_PointerToFocus(CBrowserGlue* glue, TBrowserWindow* window, TBrowserPane* pane)
{
    if (pane)
        OperatorGlue_NotifyFocusPane(glue->fBrowser, pane);
    // A frame is shown in its window's host window, which its root pane names.
    if (!window || !pane || PlateVP_GetWindowMode(glue->fBrowser, window) == 0 ||
        !TPLPlate_GetHostWindow(&window->fRootPane))
        return;
    CGlueWindow* host = CBrowserGlue_FindByCoreWindow(glue, window);
    if (!host || !host->fPane)
        return;
    // The focused pane's own drawing window (a frame's), or the page
    // window's pane; the pointer aims at the centre of its visible part.
    const auto* drawing = static_cast<const CPane*>(TBrowserPane_HostPane(pane));
    const THostWindow target = drawing && drawing->fWindow ? drawing->fWindow : host->fPane;
    const THostRect screen = HostWnd_ScreenRect(target);
    const THostRect visible = HostWnd_ClientRect(target);
    TGluePointerState& pointer = glue->fPointer;
    pointer.fCursor = glue->fCursors[0];
    pointer.fCursorHidden = 0;
    pointer.fScreenX = screen.fLeft + visible.fLeft + (visible.fRight - visible.fLeft) / 2;
    pointer.fScreenY = screen.fTop + visible.fTop + (visible.fBottom - visible.fTop) / 2;
    (void)plat::CursorSet(pointer.fCursor);
    plat::CursorMoveTo({pointer.fScreenX, pointer.fScreenY});
    (void)plat::CursorShow(true);
    ++pointer.fMoves;
}
