// Host layer: the timed message window.
#include "application/win32/sk3atx/startup/sk3atx_TimedMessage.h"

#include "generation.h"

#include <cstdio>
#include <cstring>

namespace {

// The messages of the dialog and its button, with their system values.
constexpr uintptr_t kWA_Active = 1;

// The dialog's font has base units of 6 by 12 pixels: a dialog unit is a
// quarter of the width and an eighth of the height.
constexpr int32_t DluX(int32_t units) { return units * 6 / 4; }
constexpr int32_t DluY(int32_t units) { return units * 12 / 8; }

constexpr THostRect kDialogRect{0, 0, DluX(107), DluY(61)};
constexpr THostRect kOKRect{DluX(29), DluY(40), DluX(29 + 50), DluY(40 + 14)};
constexpr THostRect kTextRect{DluX(17), DluY(24), DluX(17 + 73), DluY(24 + 30)};

char gDialogClass[64];
char gItemClass[64];
int32_t gDialogs = 0;  // dialogs that exist, so the classes go with the last

THostRect Shrunk(THostRect rect, int32_t by)
{
    return THostRect{rect.fLeft + by, rect.fTop + by, rect.fRight - by, rect.fBottom - by};
}

CTimedMessageDlg* DialogOf(THostWindow window)
{
    return reinterpret_cast<CTimedMessageDlg*>(HostWnd_GetUserData(window));
}

void StopTimer(CTimedMessageDlg* dialog)
{
    if (dialog->fWindow)
        HostWnd_KillTimer(dialog->fWindow, kTimedMessage_Timer);
    dialog->fTimerRunning = 0;
}

intptr_t DialogProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    CTimedMessageDlg* dialog = DialogOf(window);
    if (dialog) {
        if (message == plat::msg::Timer && wParam == kTimedMessage_Timer) {
            CTimedMessageDlg_Hide(dialog);
            return 0;
        }
        if (message == plat::msg::Command && (wParam & 0xFFFF) == kTimedMessage_OKId) {
            CTimedMessageDlg_Hide(dialog);
            return 0;
        }
        // The message never keeps the keyboard from the main window.
        if (message == plat::msg::Activate && (wParam & 0xFFFF) == kWA_Active && dialog->fOwner &&
            HostWnd_Exists(dialog->fOwner)) {
            (void)HostWnd_SetFocus(dialog->fOwner);
            return 0;
        }
    }
    return HostWnd_DefaultProc(window, message, wParam, lParam);
}

// The OK button tells its dialog when it is clicked.
intptr_t ItemProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == plat::msg::LButtonUp && HostWnd_GetUserData(window) == kTimedMessage_OKId)
        (void)HostWnd_Send(HostWnd_Parent(window), plat::msg::Command, kTimedMessage_OKId, 0);
    return HostWnd_DefaultProc(window, message, wParam, lParam);
}

void RegisterClasses()
{
    if (gDialogClass[0] == 0) {
        std::snprintf(gDialogClass, sizeof(gDialogClass), "Sk3AtxTimedMessage:%d", Kernel_Generation().fVersionId);
        std::snprintf(gItemClass, sizeof(gItemClass), "Sk3AtxTimedMessageItem:%d", Kernel_Generation().fVersionId);
    }
    (void)HostWnd_RegisterClass(gDialogClass, DialogProc);
    (void)HostWnd_RegisterClass(gItemClass, ItemProc);
}

}  // namespace

bool CTimedMessageDlg_Create(CTimedMessageDlg* dialog)
{
    std::memset(dialog, 0, sizeof(*dialog));
    RegisterClasses();
    dialog->fWindow = HostWnd_CreateTopLevel(gDialogClass, &kDialogRect, false);
    if (!dialog->fWindow)
        return false;
    ++gDialogs;
    HostWnd_SetUserData(dialog->fWindow, reinterpret_cast<uintptr_t>(dialog));
    dialog->fText = HostWnd_CreateChild(gItemClass, dialog->fWindow, &kTextRect, true);
    dialog->fOK = HostWnd_CreateChild(gItemClass, dialog->fWindow, &kOKRect, true);
    if (!dialog->fText || !dialog->fOK) {
        CTimedMessageDlg_Destroy(dialog);
        return false;
    }
    HostWnd_SetUserData(dialog->fOK, kTimedMessage_OKId);
    HostWnd_SetText(dialog->fOK, "OK");
    return true;
}

bool CTimedMessageDlg_CreateOwned(CTimedMessageDlg* dialog, THostWindow owner)
{
    if (!CTimedMessageDlg_Create(dialog))
        return false;
    dialog->fOwner = owner;
    return true;
}

void CTimedMessageDlg_Destroy(CTimedMessageDlg* dialog)
{
    if (dialog->fWindow) {
        StopTimer(dialog);
        HostWnd_Destroy(dialog->fWindow);
        if (--gDialogs == 0) {
            HostWnd_UnregisterClass(gDialogClass);
            HostWnd_UnregisterClass(gItemClass);
        }
    }
    KernelText_Free(&dialog->fMessageText);
    dialog->fWindow = 0;
    dialog->fText = 0;
    dialog->fOK = 0;
}

void CTimedMessageDlg_Show(CTimedMessageDlg* dialog, const char* text, int32_t timeMs, THostWindow anchor)
{
    if (!dialog->fWindow)
        return;
    text = text ? text : "";
    StopTimer(dialog);
    const bool same = dialog->fMessageText.fText && std::strcmp(dialog->fMessageText.fText, text) == 0;
    (void)KernelText_Set(&dialog->fMessageText, text, static_cast<int32_t>(std::strlen(text)));
    HostWnd_SetText(dialog->fText, KernelText_Get(&dialog->fMessageText));
    if (same && CTimedMessageDlg_IsVisible(dialog))
        return;

    HostWnd_Show(dialog->fWindow, true);
    if (timeMs != 0)
        dialog->fTimerRunning = HostWnd_SetTimer(dialog->fWindow, kTimedMessage_Timer, static_cast<uint32_t>(timeMs)) ? 1 : 0;
    HostWnd_Show(dialog->fOK, timeMs != 0);

    // Centring needs the anchor; without one the dialog stays where it is.
    if (!anchor || !HostWnd_Exists(anchor))
        return;
    const THostRect onto = Shrunk(HostWnd_ScreenRect(anchor), 10);
    HostWnd_SetScreenRect(dialog->fWindow, &onto);
    THostRect inner = Shrunk(THostRect{0, 0, onto.fRight - onto.fLeft, onto.fBottom - onto.fTop}, 5);
    inner.fTop += (inner.fBottom - inner.fTop) / 3;
    HostWnd_SetRect(dialog->fText, &inner);

    // Centred over the anchor; a hidden anchor is shown for the moment it
    // takes, as its place is only known while it is shown.
    const bool hidden = !HostWnd_IsVisible(anchor);
    if (hidden)
        HostWnd_Show(anchor, true);
    const THostRect a = HostWnd_ScreenRect(anchor);
    const THostRect d = HostWnd_ScreenRect(dialog->fWindow);
    const int32_t width = d.fRight - d.fLeft;
    const int32_t height = d.fBottom - d.fTop;
    const int32_t left = a.fLeft + ((a.fRight - a.fLeft) - width) / 2;
    const int32_t top = a.fTop + ((a.fBottom - a.fTop) - height) / 2;
    const THostRect centred{left, top, left + width, top + height};
    HostWnd_SetScreenRect(dialog->fWindow, &centred);
    if (hidden)
        HostWnd_Show(anchor, false);
}

void CTimedMessageDlg_Hide(CTimedMessageDlg* dialog)
{
    StopTimer(dialog);
    if (dialog->fWindow)
        HostWnd_Show(dialog->fWindow, false);
}

bool CTimedMessageDlg_IsVisible(const CTimedMessageDlg* dialog)
{
    return dialog->fWindow && HostWnd_IsVisible(dialog->fWindow);
}
