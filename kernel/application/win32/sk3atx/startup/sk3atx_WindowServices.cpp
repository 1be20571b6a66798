// Host layer: services of the browser window to the rest of the host layer:
// the handset vibration, the key target of plug-in windows with the players
// bound to them, the text input of vector animations and the virtual pointer,
// which drives the platform cursor.
#include "package/tova/package/libfl3/flash_plugin.h"
#include "platform/com/ansi.h"
#include "platform/loop/cursor.h"
#include "application/win32/sk3atx/texts/sk3atx_Text.h"
#include "application/win32/sk3atx/flash/sk3atx_FlashHost.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "tova/libplate/tova_plate_drawmag.h"
#include "tova/libwww/browser/tova_browser_pane.h"

#include <cstring>

namespace {

// The glue's cursors by their slot: arrow, the kernel's hand (resource 104),
// wait.
enum : int32_t { kGlueCursor_Arrow = 0, kGlueCursor_Hand = 1, kGlueCursor_Wait = 2 };

struct TPointerShapeRow {
    int32_t fShape;
    const char* fName;
    int32_t fCursor;
};
constexpr TPointerShapeRow kPointerShapes[] = {
    {0, "DEFAULT\n", kGlueCursor_Arrow},        {2, "POINTER\n", kGlueCursor_Hand},
    {13, "WAIT", kGlueCursor_Wait},             {31, "HAND", kGlueCursor_Hand},
    {45, "FLASH_DEFAULT\n", kGlueCursor_Arrow}, {46, "FLASH_BUTTON\n", kGlueCursor_Hand},
    {47, "FLASH_TEXT\n", kGlueCursor_Arrow},
};

TStartupArea& Area() { return HostAreas().fStartup; }

void StartVibrationPhase(CBrowserWnd* wnd, int32_t on, int32_t periodMs)
{
    CBrowserWnd_NotifyVibrateMode(on);
    if (wnd->fWindow)
        (void)HostWnd_SetTimer(wnd->fWindow, kBrowserTimer_Vibration, static_cast<uint32_t>(periodMs < 0 ? 0 : periodMs));
}

}  // namespace

// ---- Vibration ------------------------------------------------------------------------------
// A count of n gives n on phases, the last one followed by an off phase
// that ends the vibration.

void CBrowserWnd_StartVibration(int32_t onMs, int32_t offMs, int32_t count)
{
    CBrowserWnd* wnd = GetBrowserWnd();
    wnd->fVibrationOn = onMs;
    wnd->fVibrationOff = offMs;
    wnd->fVibrationCount = count;
    wnd->fVibrationFlag = 1;
    StartVibrationPhase(wnd, 1, onMs);
}

void CBrowserWnd_OnVibrationTimer()
{
    CBrowserWnd* wnd = GetBrowserWnd();
    if (wnd->fVibrationFlag) {
        wnd->fVibrationFlag = 0;
        StartVibrationPhase(wnd, 0, wnd->fVibrationOff);
        return;
    }
    if (--wnd->fVibrationCount <= 0) {
        if (wnd->fWindow)
            HostWnd_KillTimer(wnd->fWindow, kBrowserTimer_Vibration);
        return;
    }
    wnd->fVibrationFlag = 1;
    StartVibrationPhase(wnd, 1, wnd->fVibrationOn);
}

void CBrowserWnd_StopVibration()
{
    CBrowserWnd* wnd = GetBrowserWnd();
    if (wnd->fWindow)
        HostWnd_KillTimer(wnd->fWindow, kBrowserTimer_Vibration);
    CBrowserWnd_NotifyVibrateMode(0);
    wnd->fVibrationOn = 0;
    wnd->fVibrationOff = 0;
    wnd->fVibrationCount = 0;
    wnd->fVibrationFlag = 0;
}

// ---- Key target ---------------------------------------------------------------------------
// While a capture runs its windows come and go without taking the keys.

void CBrowserWnd_SetKeyTarget(THostWindow window)
{
    CBrowserWnd* wnd = GetBrowserWnd();
    if (wnd->fGlue->fCaptureKind != 0)
        return;
    wnd->fKeyTarget = window;
    const TFlashInstanceTable* table = wnd->fGlue->fFlashInstances;
    if (!table || !table->fInstances)
        return;
    const int32_t count = table->fCount < kEmbedKeyBinding_Capacity ? table->fCount : kEmbedKeyBinding_Capacity;
    for (int32_t i = 0; i < count; ++i) {
        TFlashLitePlugin* instance = table->fInstances[i];
        if (instance && TFlashLitePlugin_PlayerState(instance) != kFlashPlayer_None && !Area().fEmbedBindings[i].fWindow)
            Area().fEmbedBindings[i] = TEmbedKeyBinding{instance, window};
    }
}

const TEmbedKeyBinding* CBrowserWnd_EmbedKeyBinding(int32_t index)
{
    return index >= 0 && index < kEmbedKeyBinding_Capacity ? &Area().fEmbedBindings[index] : nullptr;
}

void CBrowserWnd_ForgetEmbedKeyBindings(THostWindow window)
{
    for (TEmbedKeyBinding& binding : Area().fEmbedBindings)
        if (!window || binding.fWindow == window)
            binding = TEmbedKeyBinding{};
}

// ---- Vector-animation text input ---------------------------------------------------------

void CBrowserWnd_BeginFlashInput()
{
    CBrowserWnd* wnd = GetBrowserWnd();
    wnd->fSavedFocus = HostWnd_GetFocus();
    const TFlashInstanceTable* table = wnd->fGlue->fFlashInstances;
    if (!table || !table->fInstances)
        return;
    for (int32_t i = 0; i < table->fCount; ++i) {
        TFlashLitePlugin* instance = table->fInstances[i];
        int32_t before = 0;  // the control operations act only when told where the state goes
        if (TFlashLitePlugin_IsActive(instance))
            (void)TFlashLitePlugin_Pause(instance, &before);
    }
}

void CBrowserWnd_EndFlashInput()
{
    CBrowserWnd* wnd = GetBrowserWnd();
    const THostWindow saved = wnd->fSavedFocus;
    wnd->fSavedFocus = 0;
    // The window that had the focus may have gone while the host asked.
    if (saved && HostWnd_Exists(saved))
        (void)HostWnd_SetFocus(saved);
}

bool CBrowserWnd_HandFlashInputText(const char* text, int32_t length)
{
    CBrowserWnd* wnd = GetBrowserWnd();
    const TFlashInstanceTable* table = wnd->fGlue->fFlashInstances;
    if (!table || !table->fInstances)
        return false;
    TKernelText copy{nullptr, 0};
    // The host's count may run past the text: the copy ends at its terminating
    // zero. Without memory for the copy the players get no text but still resume.
    const auto kept = text && length > 0 ? static_cast<int32_t>(strnlen(text, static_cast<size_t>(length))) : 0;
    const bool made = RemoveCarriageReturns(text ? text : "", kept, &copy);
    for (int32_t i = 0; made && i < table->fCount; ++i) {
        TFlashLitePlugin* instance = table->fInstances[i];
        if (TFlashLitePlugin_IsActive(instance))
            (void)TFlashLitePlugin_SetInputText(instance, KernelText_Get(&copy), copy.fLength, 1);
    }
    KernelText_Free(&copy);
    for (int32_t i = 0; i < table->fCount; ++i) {
        int32_t before = 0;
        (void)TFlashLitePlugin_Play(table->fInstances[i], &before);
    }
    FlashLiteHost_ResumeMelody();
    CBrowserWnd_EndFlashInput();
    return true;
}

void CBrowserWnd_RestartFlashPlayers()
{
    const TFlashInstanceTable* table = GetBrowserWnd()->fGlue->fFlashInstances;
    if (!table || !table->fInstances)
        return;
    // A player starts its movie over only when it is made anew.
    for (int32_t i = 0; i < table->fCount; ++i) {
        TFlashLitePlugin* instance = table->fInstances[i];
        if (!TFlashLitePlugin_IsActive(instance))
            continue;
        int32_t before = 0;
        (void)TFlashLitePlugin_Destroy(instance, &before);
        (void)TFlashLitePlugin_Restore(instance, &before);
    }
}

bool CBrowserWnd_HandFlashInputTextUTF8(const char* bytes, int32_t count)
{
    const TFlashInstanceTable* table = GetBrowserWnd()->fGlue->fFlashInstances;
    if (!table || !table->fInstances)
        return false;
    // As with the ANSI text, a count past the bytes ends at their terminating zero.
    const size_t kept = bytes && count > 0 ? strnlen(bytes, static_cast<size_t>(count)) : 0;
    const std::string_view utf8(bytes ? bytes : "", kept);
    // One character the code page lacks must not cost the whole entry.
    const std::string text = plat::Utf8ToAnsiLossy(utf8);
    return CBrowserWnd_HandFlashInputText(text.data(), static_cast<int32_t>(text.size()));
}

void CBrowserWnd_ClearKeyTarget()
{
    CBrowserWnd* wnd = GetBrowserWnd();
    if (wnd->fGlue->fCaptureKind != 0)
        return;
    wnd->fKeyTarget = 0;
}

// ---- Virtual pointer ----------------------------------------------------------------------

int32_t Pointer_CursorFor(int32_t shape, const char** name)
{
    for (const TPointerShapeRow& row : kPointerShapes) {
        if (row.fShape == shape) {
            if (name)
                *name = row.fName;
            return GetBrowserGlue()->fCursors[row.fCursor];
        }
    }
    if (name)
        *name = nullptr;
    return 0;
}

// The root pane's state for the edge flags: shown (bit 1), and none of
// bits 17 to 19 set.
constexpr uint32_t kPointerEdges_Shown = 0x2;
constexpr uint32_t kPointerEdges_Busy = 0xE0000;

void Pointer_MoveProc(TBrowser* browser, TBrowserWindow* window, int32_t x, int32_t y, int32_t shape,
                      int32_t visible)
{
    if (!window || PlateVP_GetWindowMode(browser, window) == 0)
        return;
    CBrowserGlue* glue = GetBrowserGlue();
    TGluePointerState& last = glue->fPointer;
    const TBrowserPane* selected = TBrowser_WindowSelectedPane(browser, window);
    const int32_t scrollX = selected ? selected->fScrollX : last.fScrollX;
    const int32_t scrollY = selected ? selected->fScrollY : last.fScrollY;
    if (shape == last.fShape && x == last.fX && y == last.fY && visible == last.fVisible && scrollX == last.fScrollX &&
        scrollY == last.fScrollY)
        return;
    if (visible == 0) {
        last.fCursorHidden = 1;
        (void)plat::CursorShow(false);
    } else if (const int32_t cursor = Pointer_CursorFor(shape, nullptr)) {
        last.fCursor = cursor;
        last.fCursorHidden = 0;
        (void)plat::CursorSet(cursor);
        (void)plat::CursorShow(true);
    }
    int32_t mappedX = x;
    int32_t mappedY = y;
    PLDrawMag_ToDisplayCoordinates(browser, window, &mappedX, &mappedY);
    CGlueWindow* host = CBrowserGlue_FindByCoreWindow(glue, window);
    if (!host || !TPLPlate_GetHostWindow(&window->fRootPane) || !host->fPane)
        return;
    const THostRect pane = HostWnd_ScreenRect(host->fPane);
    last.fScreenX = pane.fLeft + mappedX;
    last.fScreenY = pane.fTop + mappedY;
    plat::CursorMoveTo({last.fScreenX, last.fScreenY});
    ++last.fMoves;
    const uint32_t state = TBrowserPane_Flags(&window->fRootPane);
    if ((state & kPointerEdges_Shown) && !(state & kPointerEdges_Busy))
        CBrowserGlue_UpdatePointerEdges(browser, window);
    last.fShape = shape;
    last.fX = x;
    last.fY = y;
    last.fMappedX = mappedX;
    last.fMappedY = mappedY;
    last.fVisible = visible;
    last.fScrollX = scrollX;
    last.fScrollY = scrollY;
}

int32_t Pointer_DisplayProc(void* a, void* b, void* c)
{
    CBrowserGlue* glue = GetBrowserGlue();
    CGlueWindow* active = glue->fActiveWindow;
    if (active && active->fCoreWindow) {
        const int32_t mode = PlateVP_GetWindowMode(glue->fBrowser, active->fCoreWindow);
        if (mode != 0)
            return mode;
    }
    return glue->fSavedDisplayProc ? glue->fSavedDisplayProc(a, b, c) : 0;
}

void Pointer_TimerProc()
{
    CBrowserWnd* wnd = GetBrowserWnd();
    if (wnd->fWindow)
        HostWnd_KillTimer(wnd->fWindow, kBrowserTimer_Pointer);
    CGlueWindow* active = wnd->fGlue->fActiveWindow;
    if (!active)
        return;
    active->fPointerTimerId = 0;
    VirtualPointer_TimerStep(VirtualPointer_Get(wnd->fGlue->fBrowser), active->fCoreWindow);
}

tova_bool Glue_PointerTimer(TVirtualPointer* pointer, TBrowserWindow* window, int32_t period, uintptr_t data)
{
    (void)pointer;
    (void)window;
    auto* glue = reinterpret_cast<CBrowserGlue*>(data);
    CGlueWindow* active = glue ? glue->fActiveWindow : nullptr;
    CBrowserWnd* wnd = GetBrowserWnd();
    if (!active || !active->fCoreWindow || !wnd->fWindow)
        return 0;
    if (active->fPointerTimerId) {
        HostWnd_KillTimer(wnd->fWindow, kBrowserTimer_Pointer);
        active->fPointerTimerId = 0;
    }
    if (period == kVirtualPointer_NoTimer)
        return tova_true;
    if (!HostWnd_SetTimer(wnd->fWindow, kBrowserTimer_Pointer, static_cast<uint32_t>(period < 0 ? 0 : period)))
        return tova_false;
    active->fPointerTimerId = kBrowserTimer_Pointer;
    return tova_true;
}
