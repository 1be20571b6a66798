// Host layer: key input, from platform virtual keys to the core's key events.
#include "application/win32/sk3atx/input/sk3atx_KeyInput.h"

#include "platform/loop/cursor.h"
#include "package/brek/brek_focus_keys.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/controls/sk3atx_InlineEditWnd.h"
#include "tova/libinet/tova_inet_scheme.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

// Virtual keys of the modifiers.
enum : int32_t {
    kVK_Shift = 16,
    kVK_Control = 17,
    kVK_Alt = 18,
    kVK_LeftShift = 160,
    kVK_RightShift = 161,
    kVK_LeftControl = 162,
    kVK_RightControl = 163,
    kVK_LeftAlt = 164,
    kVK_RightAlt = 165,
};

// Held keys, one bit per virtual key 0 to 255, and the mouse buttons.
uint32_t gHeldKeys[8];
uint32_t gHeldButtons;

bool Held(int32_t key)
{
    return key >= 0 && key < 256 && (gHeldKeys[key >> 5] & (1u << (key & 31))) != 0;
}

bool AnyHeld(int32_t a, int32_t b, int32_t c) { return Held(a) || Held(b) || Held(c); }

// Key codes with a mapping of their own; every other key is 0x10000 plus the
// key for the ranges below, else 0x10000.
struct TKeyCodeRow {
    int32_t fKey;
    int32_t fCode;
};
constexpr TKeyCodeRow kKeyCodes[] = {
    {13, 0x1000A},  {44, 0x1009A},  {45, 0x1009B},  {46, 0x1007F},  {47, 0x1009C},  {65, 0x10097},
    {83, 0x10208},  {160, 0x10010}, {161, 0x10010}, {162, 0x10011}, {163, 0x10011}, {164, 0x10012},
    {165, 0x10012},
};
struct TKeyRange {
    int32_t fFirst;
    int32_t fLast;
};
constexpr TKeyRange kPlainKeys[] = {{3, 3},   {8, 9},   {12, 12},  {16, 40},   {48, 57},
                                    {66, 82}, {84, 90}, {96, 123}, {144, 145}};

bool IsPdfType(int32_t type)
{
    return type == TOVA_MIME_PDF || type == TOVA_MIME_PDF_VIEWER_1 || type == TOVA_MIME_PDF_VIEWER_2;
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

// An inline text window that edits a form field has its own key handling.
bool InlineEditActive(CBrowserGlue* glue)
{
    (void)glue;
    return InlineEdit_Editor() != 0;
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

constexpr uint32_t kWM_Char = 0x0102;

}  // namespace

// ---- Key state ------------------------------------------------------------------------

void KeyState_OnKey(int32_t virtualKey, bool down)
{
    if (virtualKey < 0 || virtualKey >= 256)
        return;
    const uint32_t bit = 1u << (virtualKey & 31);
    if (down)
        gHeldKeys[virtualKey >> 5] |= bit;
    else
        gHeldKeys[virtualKey >> 5] &= ~bit;
}

void KeyState_OnButton(int32_t button, bool down)
{
    if (button < 0 || button > 2)
        return;
    if (down)
        gHeldButtons |= 1u << button;
    else
        gHeldButtons &= ~(1u << button);
}

void KeyState_Reset()
{
    for (uint32_t& word : gHeldKeys)
        word = 0;
    gHeldButtons = 0;
}

bool KeyState_IsShiftDown()
{
    return AnyHeld(kVK_Shift, kVK_LeftShift, kVK_RightShift);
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
    if (virtualKey == 51 && shift)
        return 83;
    if (virtualKey == 186 && shift)
        return 65;
    if (virtualKey >= 96 && virtualKey <= 105)
        return virtualKey - 48;
    if (virtualKey == 106)
        return 65;
    return virtualKey;
}

int32_t Glue_AnimationKeyCode(int32_t virtualKey)
{
    const int32_t key = virtualKey >= 96 && virtualKey <= 105 ? virtualKey - 48 : virtualKey;
    if (KeyState_IsShiftDown() && (key == 51 || key == 65 || key == 186))
        return key == 51 ? 0x10208 : 0x10097;
    if (key == 65 || key == 106)
        return 0x10097;
    if (key == 83)
        return 0x10208;
    return Glue_KeyCode(key);
}

uint32_t Glue_Modifiers()
{
    uint32_t modifiers = 0;
    if (KeyState_IsShiftDown())
        modifiers |= kGlueModifier_Shift;
    if (AnyHeld(kVK_Control, kVK_LeftControl, kVK_RightControl))
        modifiers |= kGlueModifier_Control;
    if (AnyHeld(kVK_Alt, kVK_LeftAlt, kVK_RightAlt))
        modifiers |= kGlueModifier_Alt;
    if (gHeldButtons & 1u)
        modifiers |= kGlueModifier_LeftButton;
    if (gHeldButtons & 2u)
        modifiers |= kGlueModifier_RightButton;
    if (gHeldButtons & 4u)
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
    CGlueWindow* active = glue->fStarted ? glue->fActiveWindow : nullptr;
    if (!active || !active->fCoreWindow)
        return kGlueKey_NoScroll;
    TBrowser* browser = glue->fBrowser;
    TBrowserWindow* core = active->fCoreWindow;
    TBrowserPane* selected = TBrowser_WindowSelectedPane(browser, core);

    // A window of split frames without a chosen frame: the arrows choose one.
    if (!selected && TBrowser_WindowHasNextSplitFrame(browser, core) &&
        (key == 13 || (key >= 37 && key <= 40))) {
        if (key == 37 || key == 38)
            TBrowser_WindowPrevFrame(browser, core);
        else if (key == 39 || key == 40)
            TBrowser_WindowNextFrame(browser, core);
        TFocusMoveInfo info{};
        TBrowser_FocusMoveInfo(browser, CGlueWindow_RootPane(glue, active), &info, 0, 0);
        CBrowserGlue_PointerToFocus(glue, core, info.fPane);
        if (key == 13)
            TBrowser_WindowSelectPane(browser, core, info.fPane);
        return kGlueKey_NoScroll;
    }

    const int32_t type = ContentTypeOf(glue, KeyPane(glue, active));
    if (IsPdfType(type)) {
        // The operator glue's PDF viewer takes the key first; it then goes on as on a page.
        if (TPDFViewer* viewer = OperatorGlue_PDFViewer())
            (void)OperatorGlue_PDFViewerKey(viewer, key, repeat, keyFlags);
    } else if (type == TOVA_MIME_FLASH && key != 117 && key != 118) {
        if (IsFlashDispMode2())
            return kGlueKey_NoScroll;
        if (TAWSEventListener* listener = ListenerOf(active))
            (void)TUIEventHandler_KeyDown(&glue->fUIEventHandler, listener, Glue_AnimationKeyCode(key),
                                            Glue_KeyModifiers(keyFlags));
        return kGlueKey_NoScroll;
    }

    const int32_t adjusted = Glue_AdjustKey(key);
    switch (adjusted) {
    case 27:
        if (!(keyFlags & kKeyFlag_WasDown))
            TBrowser_WindowParentFrame(browser, core);
        return kGlueKey_NoScroll;
    case 117:
        if (selected)
            TBrowser_WindowSelectPane(browser, core, nullptr);
        else
            TBrowser_WindowHistoryBackForw(browser, core, -1);
        return kGlueKey_NoScroll;
    case 118:
        if (selected)
            TBrowser_WindowSelectPane(browser, core, nullptr);
        TBrowser_WindowHistoryBackForw(browser, core, 1);
        return kGlueKey_NoScroll;
    default:
        break;
    }
    const int32_t result = adjusted == 38 ? 0 : adjusted == 40 ? 1 : kGlueKey_NoScroll;
    if (TAWSEventListener* listener = ListenerOf(active)) {
        const bool editingBefore = InlineEditActive(glue);
        (void)TUIEventHandler_KeyDown(&glue->fUIEventHandler, listener, Glue_KeyCode(adjusted),
                                        Glue_KeyModifiers(keyFlags));
        if (editingBefore && InlineEditActive(glue))
            PassToInlineEdit(kWM_KeyDown, key, repeat, keyFlags);
    }
    if (adjusted == 13 || (adjusted >= 48 && adjusted <= 57) || adjusted == 65 || adjusted == 83)
        CBrowserGlue_KeyChar(glue, adjusted, repeat, keyFlags);
    return result;
}

void CBrowserGlue_KeyUp(CBrowserGlue* glue, int32_t key, int32_t repeat, int32_t keyFlags)
{
    CGlueWindow* active = glue->fStarted ? glue->fActiveWindow : nullptr;
    if (!active || !active->fCoreWindow)
        return;
    TAWSEventListener* listener = ListenerOf(active);
    const uint32_t modifiers = Glue_KeyModifiers(keyFlags);
    if (ContentTypeOf(glue, KeyPane(glue, active)) == TOVA_MIME_FLASH) {
        if (listener && !IsFlashDispMode2())
            (void)TUIEventHandler_KeyUp(&glue->fUIEventHandler, listener, Glue_AnimationKeyCode(key), modifiers);
        return;
    }
    switch (key) {
    case 9:
    case 27:
    case 33:
    case 34:
    case 35:
    case 36:
        return;
    case 13:
    case 37:
    case 38:
    case 39:
    case 40:
        if (listener && !KeyState_IsShiftDown())
            (void)TUIEventHandler_KeyUp(&glue->fUIEventHandler, listener, Glue_KeyCode(key), modifiers);
        return;
    default:
        if (listener) {
            (void)TUIEventHandler_KeyUp(&glue->fUIEventHandler, listener, Glue_KeyCode(key), modifiers);
            if (InlineEditActive(glue))
                PassToInlineEdit(kWM_KeyUp, key, repeat, keyFlags);
        }
        return;
    }
}

void CBrowserGlue_KeyChar(CBrowserGlue* glue, int32_t key, int32_t repeat, int32_t keyFlags)
{
    CGlueWindow* active = glue->fStarted ? glue->fActiveWindow : nullptr;
    TAWSEventListener* listener = ListenerOf(active);
    if (!listener)
        return;
    (void)TUIEventHandler_KeyPress(&glue->fUIEventHandler, listener, key, Glue_KeyModifiers(keyFlags));
    if (InlineEditActive(glue))
        PassToInlineEdit(kWM_Char, key, repeat, keyFlags);
}

void CBrowserGlue_PointerToFocus(CBrowserGlue* glue, TBrowserWindow* window, TBrowserPane* pane)
{
    if (pane)
        OperatorGlue_NotifyFocusPane(glue->fBrowser, pane);
    if (!window || !pane || PlateVP_GetWindowMode(glue->fBrowser, window) == 0 || !TPLPlate_GetHostWindow(pane))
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
