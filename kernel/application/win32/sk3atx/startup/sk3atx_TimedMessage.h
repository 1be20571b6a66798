// Host layer: the modeless message window the operator glue shows over the
// active browser window, optionally for a limited time.
#pragma once

#include "application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "application/win32/sk3atx/texts/sk3atx_Text.h"

// Items of the dialog's template, in dialog units of its 9-point font.
inline constexpr int32_t kTimedMessage_DialogId = 242;
inline constexpr int32_t kTimedMessage_TextId = 1209;
inline constexpr int32_t kTimedMessage_OKId = 1;
inline constexpr uint32_t kTimedMessage_Timer = 1;

struct CTimedMessageDlg {
    THostWindow fWindow;  // the dialog, 0 until created
    THostWindow fText;    // static text 1209, centred
    THostWindow fOK;      // push button IDOK, "OK"
    TKernelText fMessageText;
    int32_t fTimerRunning;
    THostWindow fOwner;  // the thread's main window, which takes the focus back
};

// Creates the dialog hidden, as a window of its own; false when the
// platform refuses.
bool CTimedMessageDlg_Create(CTimedMessageDlg* dialog);
// The same, owned by the thread's main window: whenever the dialog becomes
// active it hands the keyboard focus back to that window.
bool CTimedMessageDlg_CreateOwned(CTimedMessageDlg* dialog, THostWindow owner);
void CTimedMessageDlg_Destroy(CTimedMessageDlg* dialog);
// Shows the text over the anchor window for `timeMs` (0: until hidden by
// its owner). The same text again while shown changes nothing.
void CTimedMessageDlg_Show(CTimedMessageDlg* dialog, const char* text, int32_t timeMs, THostWindow anchor);
void CTimedMessageDlg_Hide(CTimedMessageDlg* dialog);
bool CTimedMessageDlg_IsVisible(const CTimedMessageDlg* dialog);
