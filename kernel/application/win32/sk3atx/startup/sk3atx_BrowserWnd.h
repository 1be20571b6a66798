// Host layer: the kernel's one browser window and the notifications it sends
// through the host's callback table.
//
// Every export enters the module state and forwards to one operation here or,
// through it, of the glue. Every notification leaves through one slot of the
// host's table, and a host may call exports again from inside a slot.
#pragma once

#include "common/kernel_abi.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/net/sk3atx_CommSpeed.h"
#include "application/win32/sk3atx/input/sk3atx_KeyInput.h"
#include "application/win32/sk3atx/startup/sk3atx_HostAnswer.h"
#include "application/win32/sk3atx/startup/sk3atx_TerminalClock.h"

inline constexpr int32_t kCoreTimer_Count = 10;
inline constexpr uint32_t kCoreTimer_FirstId = 100;

enum : uint32_t {
    kBrowserTimer_Main = 1,
    // The BREK07-2nd build's SaveData quota message comes on the main
    // timer's id, which no timer of this window runs otherwise.
    kBrowserTimer_SaveDataQuota = 1,
    kBrowserTimer_Vibration = 3,
    kBrowserTimer_Capture = 4,
    kBrowserTimer_Splash = 5,
    kBrowserTimer_CaptureDone = 6,
    kBrowserTimer_Download = 7,
    kBrowserTimer_Pointer = 8,
    // The animations' error reports and their store-full message.
    kBrowserTimer_FlashError = 12,
    kBrowserTimer_FlashStoreFull = 13,
};

struct TCoreTimerEntry {
    TBrowserTimerProc fProc;  // none: the entry is free
    void* fArgument;
};

struct CBrowserWnd {
    CBrowserGlue* fGlue;
    TDisplayDepth fDepth;
    CCommOverloadAdjust fCommOverload;  // the speed adjustment; its adjusted flag outlives a start
    TCallbackProcs fCallbacks;
    int32_t fKeyIndicatorDirty;
    TKernelText fCurrentURL;
    THostWindow fSavedFocus;
    TTerminalState fTerminal;
    int32_t fVibrationOn;
    int32_t fVibrationOff;
    int32_t fVibrationCount;
    int32_t fVibrationFlag;
    THostWindow fKeyTarget;
    int32_t fLoading;
    uint32_t fLoadStartTick;
    TCallbackUser fUserValue;
    int32_t fKeyIndicators[5];
    TKernelText fFlashInputText;
    int32_t fFlashInputLength;
    int32_t fFlashInputMaxLength;
    int32_t fFlashInputFlags;
    int32_t fFlashInputStyle;
    int32_t fCardShownFlag;
    // The platform window, 0 while none exists.
    THostWindow fWindow;
    int32_t fRunning;  // StartBrowser returned 0 and EndBrowser has not run
    int32_t fCoreTimerDepth;  // core timer procedures running now
    int32_t fEndRequested;    // EndBrowser came from inside one of them, or from the start
    int32_t fStarting;        // StartBrowser has not returned yet
    TCoreTimerEntry fCoreTimers[kCoreTimer_Count];
    void (*fSplashEnd)();  // run once by the splash timer
};

// ---- Accessors ----------------------------------------------------------------------------
CBrowserWnd* GetBrowserWnd();
CBrowserGlue* GetBrowserGlue();
TBrowser* GetGlueBrowser();
CGlueWindow* GetGlueBrowserWindow();
TBrowserPane* GetGlueBrowserRootPane();
TBrowserMain* GetGlueBrowserMain();
int32_t GetGlueLanguage();
// The communication log of the pane shown in a core window (TBrowserWindow*), nil when none.
struct CPageLog;
CPageLog** CommLogHost_PaneLogOf(void* window);
int32_t IsFlashDispMode2();
int32_t CBrowserWnd_GetUseTerminalInfo();
int32_t CBrowserWnd_IsBusy();

// ---- Lifecycle ----------------------------------------------------------------------------
void CBrowserWnd_SetCallbackProcs(const TCallbackProcs* procs, TCallbackUser user);
int32_t CBrowserWnd_StartBrowser(THostWindow hostWindow);
void CBrowserWnd_EndBrowser();

// ---- Core timers and the window ------------------------------------------------------------
int32_t CoreTimer_Set(void* data, int32_t periodMs, TBrowserTimerProc proc, void* argument);
int32_t CoreTimer_Kill(void* data, int32_t id);
void CoreTimer_Proc(uint32_t id);
void CBrowserWnd_OnTimer(uint32_t id);
void CBrowserWnd_HandleKeyDown(int32_t key, int32_t repeat, int32_t flags);
intptr_t CBrowserWnd_WindowProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// ---- Window services ---------------------------------------------------------------------
// A text input of a vector animation: stored, then started from the loop.
void CBrowserWnd_RequestFlashInput(const char* text, int32_t length, int32_t maxLength, int32_t flags);
void CBrowserWnd_SetKeyIndicator(int32_t index, int32_t value);
// The handset vibration: `count` on phases, each followed by an off phase,
// timed by timer 3 and told to the host through slot 23.
void CBrowserWnd_StartVibration(int32_t onMs, int32_t offMs, int32_t count);
void CBrowserWnd_OnVibrationTimer();
void CBrowserWnd_StopVibration();
// The window that gets the handset keys instead of the browser window (a
// plug-in's window); unchanged while a capture runs.
void CBrowserWnd_SetKeyTarget(THostWindow window);
void CBrowserWnd_ClearKeyTarget();
// The glue's embed-window table: which plug-in window takes the keys of the
// player instance at the same index of the instance table (empty: none).
struct TFlashLitePlugin;
const TEmbedKeyBinding* CBrowserWnd_EmbedKeyBinding(int32_t index);
// Empties the entries of a window that goes (0: every entry).
void CBrowserWnd_ForgetEmbedKeyBindings(THostWindow window);
// The vector-animation text input: the start remembers the focus and pauses
// the live players; the host's answer gives the focus back.
void CBrowserWnd_BeginFlashInput();
void CBrowserWnd_EndFlashInput();
// The host's answer to a text request: the text without carriage returns to
// every living player, then every player resumed, the sound resumed and the
// focus given back. False (nothing done) without the glue's instance table.
bool CBrowserWnd_HandFlashInputText(const char* text, int32_t length);
// The same for UTF-8 bytes, which the players get in the ANSI code page.
bool CBrowserWnd_HandFlashInputTextUTF8(const char* bytes, int32_t count);
// Makes the player of every instance whose page is shown anew.
void CBrowserWnd_RestartFlashPlayers();
// The glue's cursor for a virtual-pointer shape (0: leave the cursor) and
// its debug name (none for an unknown shape).
int32_t Pointer_CursorFor(int32_t shape, const char** name);
int32_t Pointer_DisplayProc(void* a, void* b, void* c);
// The plate viewport's pointer move: shows the platform cursor where the
// virtual pointer of a page window in VP mode is, when anything changed.
void Pointer_MoveProc(TBrowser* browser, TBrowserWindow* window, int32_t x, int32_t y, int32_t shape,
                      int32_t visible);
void Pointer_TimerProc();
// The virtual pointer's timer procedure (the glue as data): runs timer 8 of
// the browser window once after `period` ms, or stops it (2147483647); 0
// without a page window or when the timer cannot be set.
tova_bool Glue_PointerTimer(TVirtualPointer* pointer, TBrowserWindow* window, int32_t period, uintptr_t data);
void CBrowserWnd_UpdateScrollIndicators();
void CBrowserWnd_UpdateHistoryIndicators();
void CBrowserWnd_SetLocation(const char* url, int32_t reuse);
void CBrowserWnd_SetLocationInWindow(const char* url, int32_t reuse, CGlueWindow* window);

// ---- Notifications: one slot each ------------------------------------------------------------
int32_t CBrowserWnd_ShowMessage(const char* text, int32_t flags);
int32_t CBrowserWnd_NotifyShowMessageBox(const char* message, const char* title, int32_t flags);
int32_t CBrowserWnd_NotifyJavaScriptConfirm(const char* message);
void CBrowserWnd_NotifyJavaScriptAlert(const char* message);
// IDOK or another result; `text` receives the host's text (or stays as it was).
int32_t CBrowserWnd_NotifyJavaScriptPrompt(const char* message, const char* defaultValue, TKernelText* text);
int32_t CBrowserWnd_NotifyCookieRecieveConfirm(const char* url);
void CBrowserWnd_NotifyKeyIndicatorUpdate();
void CBrowserWnd_NotifyCurrentURL(const char* url);
void CBrowserWnd_NotifyPageTitle(const char* title);
void CBrowserWnd_NotifyContentsProgressState(int32_t started);
void CBrowserWnd_NotifyBrowserError(int32_t type, int32_t id, const char* url);
void CBrowserWnd_NotifySSLState(int32_t state);
void CBrowserWnd_NotifyAdjustCommOverloadEnd(int32_t status);
void CBrowserWnd_NotifyCaptureFinished(int32_t status, int32_t taskId);
int32_t CBrowserWnd_NotifyHTTPAuthentication(TKernelText* user, TKernelText* password);
// The host's dialog over a certificate list handle: 2 when the user accepts the
// certificate; a host without the dialog answers 0, which accepts nothing.
int32_t CBrowserWnd_NotifyServerCertificationConfirm(int32_t certificate);
void CBrowserWnd_NotifyFileDownload(const char* defaultName, TKernelText* path);
void CBrowserWnd_NotifyFileDownloadStatus(const char* name, int32_t done, int32_t total);
void CBrowserWnd_NotifyFileDownloadEnd(const char* name, int32_t state);
void CBrowserWnd_NotifyCurrentFocusedControl(int32_t window);
void CBrowserWnd_NotifyVibrateMode(int32_t on);
void CBrowserWnd_NotifyNxStyleState(int32_t style);
void CBrowserWnd_NotifyAnchorEvent(TBrowserPane* page, int32_t type, const char* parameters);
void CBrowserWnd_NotifyAddLog(const char* url, const char* log);
void CBrowserWnd_NotifyBrowserCoordinate(int32_t width, int32_t height, int32_t attribute);
void CBrowserWnd_NotifyStartFlashInputText(const char* text, int32_t length, int32_t maxLength, int32_t flags);
void CBrowserWnd_NotifyFlashError(int32_t id, int32_t level);
void CBrowserWnd_NotifyAddNewWindow(int32_t window, const char* title, const char* url);
void CBrowserWnd_NotifyDeleteWindow(int32_t window);
void CBrowserWnd_NotifyChangeActiveWindow(int32_t window);
void CBrowserWnd_NotifyWindowCountOver(int32_t* action, int32_t* window);
void CBrowserWnd_NotifyWindowURL(int32_t window, const char* title, const char* url);
void CBrowserWnd_NotifyWindowReplace(int32_t oldWindow, int32_t newWindow);
void CBrowserWnd_NotifyPDFDispStateChanged();
void CBrowserWnd_NotifyPDFDataStateChanged();
void CBrowserWnd_NotifyPDFSplashDisplayed();
// The PDF splash's end runs once after `milliseconds` (false: no window or
// no timer to be had).
bool CBrowserWnd_StartSplashTimer(uint32_t milliseconds, void (*end)());
void CBrowserWnd_NotifyPDFGetTemporaryPath(TKernelText* path);
void CBrowserWnd_NotifyPDFSearchResult(int32_t result);
void CBrowserWnd_NotifyPDFNeedSearch();
// The host's answer: 0 gives `password` (empty when the host gave none), any
// other answer cancels and leaves it none.
int32_t CBrowserWnd_NotifyPDFPassword(TKernelText* password);
// The host sees the current PDF path and may replace it: `pdfPath` is the
// path after the call (empty when the host cleared it). The host's answer.
int32_t CBrowserWnd_NotifyPDFLoadLocalDDF(const char* ddfPath, TKernelText* pdfPath);
void CBrowserWnd_NotifyFeedbackKeyEvent(int32_t key, int32_t pressed);
void CBrowserWnd_NotifyDefaultWindow();
void CBrowserWnd_NotifyStartFlashInputTextUTF8(const char* text, int32_t length, int32_t maxLength, int32_t flags);
