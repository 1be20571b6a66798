// Second-line host window: the one host object of the kernel library. It
// keeps the control's callback table, makes the kernel's child window in the
// control's window on StartBrowser, runs the host's and the engine's window
// timers, turns keys into browser actions and wraps every call back to the
// control.
#pragma once

#include "application/win32/sk3atx/services/sk3atx_DisplayFormats.h"
#include "application/win32/sk3atx/services/sk3atx_TerminalClock.h"
#include "application/win32/sk3atx/sk3atx_KernelHostCore.h"
#include "common/kernel_abi.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {

inline constexpr int32_t HOSTWND_ENGINE_TIMERS = 10;
inline constexpr uint32_t HOSTWND_ENGINE_TIMER_FIRST = 100;

enum : uint32_t {
    HOSTWND_TIMER_VIBRATE = 3,
    HOSTWND_TIMER_CAPTURE = 4,
    HOSTWND_TIMER_PDF_SPLASH = 5,
    HOSTWND_TIMER_CAPTURE_DONE = 6,
    HOSTWND_TIMER_DOWNLOAD = 7,
};

enum : int32_t {
    HOSTWND_KEY_UP = 0,
    HOSTWND_KEY_DOWN = 1,
    HOSTWND_KEY_LEFT = 2,
    HOSTWND_KEY_RIGHT = 3,
    HOSTWND_KEY_ENTER = 4,
    HOSTWND_KEY_INDICATORS = 5,
};

// The simulated handset's state the SetTerm* exports write.

struct TEngineTimerEntry {
    TBrowserTimerProc fProc;  // none: the entry is free
    void* fArgument;
};

class CKernelHostWnd {
public:
    CKernelHostWnd();
    ~CKernelHostWnd();
    CKernelHostWnd(const CKernelHostWnd&) = delete;
    CKernelHostWnd& operator=(const CKernelHostWnd&) = delete;

    void SetCallbackProcs(const TCallbackProcs* procs, TCallbackUser user);
    // 0; 2 or 7 from the core; 1 when the operator layer or the main window
    // fails. A failed start takes down what it built, the child window too.
    int32_t StartBrowser(uint32_t container);
    void EndBrowser();

    // The key path of the kernel's window, without the feedback-key slot.
    void NotifyKeyDown(int32_t key, int32_t repeat, int32_t flags);
    int32_t SendButtonAction(int32_t code);
    void GetKeyIndicatorState(int32_t* up, int32_t* down, int32_t* left, int32_t* right, int32_t* enter) const;
    // Indices other than 0 to 4 are ignored.
    void SetKeyIndicator(int32_t which, int32_t value);

    // The native form control that has the focus, remembered for the keys;
    // the player glue of the operator layer is not reached yet.
    void OnFormControlFocus(uint32_t control, void* page_object);
    void OnFormControlBlur();

    // The animation player's text input: mode 4 with flag 4, 3 with flag 8,
    // else 1. The input starts from a posted message, after the player's
    // call has returned; false when the text cannot be kept.
    bool BeginPlayerTextInput(const char* text, int32_t initial_length, int32_t max_length, int32_t flags);
    // The typed text goes to the main window's player (not reached yet);
    // the focus goes back to the window that had it when the input began.
    void EndPlayerTextInput(const char* text, int32_t length);

    void StartVibrate(int32_t on_ms, int32_t off_ms, int32_t count);
    void StopVibrate();

    int32_t SetEngineTimer(int32_t delay, TBrowserTimerProc proc, void* argument);
    int32_t KillEngineTimer(int32_t id);

    CKernelHostCore* Core() { return fCore; }
    uint32_t Window() const { return fWindow; }
    CBrowserViewHolder* MainView() { return fMainView; }
    // The window registered as the focused form control, 0 none.
    uint32_t FocusedControl() const { return fFocusedControl; }
    // The display's bitmap header and depth, made at each start.
    const TDisplayDepth* DisplayHeader() const { return &fDisplayHeader; }
    bool InEngineTimer() const { return fInTimer != 0; }

    // The simulated handset: the SetTerm* exports' values and its clock.
    CTerminalClock fTerminal{};

    // A slot's raw answer; `missing` when the host left it empty.
    template <typename Slot, typename... Args>
    int32_t CallRaw(Slot TCallbackProcs::*slot, int32_t missing, Args... args)
    {
        Slot proc = fSlots.*slot;
        return proc ? proc(fUser, args...) : missing;
    }

    // Main-window document progress: slot 9 with 0 at a start and 1 at an
    // end; an end clears the loading state once no document loads.
    void OnLoadingNotice(bool start);
    bool Loading() const { return fLoading != 0; }
    // 1 while commands are queued or the main window loads.
    int32_t IsBrowserBusy();
    int32_t IsPhoneWaitMode() const { return fTerminal.fPhoneWaitMode != 0 ? 1 : 0; }
    // Deletes the holder of the browser window (the main view's too).
    void DeleteViewOf(TBrowserWindow* window);

    // The callback wrappers: each calls its slot with the user value first.
    // A dialog slot's answer comes back as a message-box result (kIDOK ...);
    // a slot the host left empty is not called, a dialog then cancelled.
    int32_t NotifyShowMessageBox(const char* message, const char* title, int32_t flags);
    int32_t NotifyJavaScriptConfirm(const char* message);
    void NotifyJavaScriptAlert(const char* message);
    void NotifyPageTitle(const char* title);
    void NotifyContentsProgressState(int32_t state);
    void NotifyBrowserError(int32_t type, int32_t id, const char* url);
    void NotifySSLState(int32_t state);
    // Slot 6, the URL kept first as the current one (cut to fit).
    void NotifyCurrentURL(const char* url);
    const char* CurrentURL() const { return fCurrentURL; }
    void NotifyAdjustCommOverloadEnd(int32_t status);
    int32_t NotifyServerCertificationConfirm(int32_t certificate);
    void NotifyCaptureFinished(int32_t status, int32_t task);
    void NotifyFileDownloadStatus(const char* name, int32_t done, int32_t total);
    void NotifyFileDownloadEnd(const char* name, int32_t state);
    // The player's input mode 1 to 4 as the control's style 0 to 3, else -1.
    void NotifyNxStyleState(int32_t input_mode);
    void NotifyAddLog(const char* url, const char* log);
    int32_t NotifyFlashError(int32_t id, int32_t level);
    int32_t PDF_NotifySearchResult(int32_t result);
    int32_t PDF_NotifyDispStateChanged();
    int32_t PDF_NotifyDataStateChanged();
    int32_t PDF_NotifyNeedSearch();
    int32_t PDF_NotifySplashDisplayed();
    // Slot 40: 0 with the password in `out`; the slot's non-zero answer
    // (the user cancelled) is returned as it is.
    int32_t PDF_NotifyPDFPassword(char* out, int32_t size);
    // Slot 42: false when the main program gives no folder or it does not fit.
    bool PDF_NotifyGetTemporaryPath(char* out, int32_t size);
    // Slot 43: the slot's answer; a PDF path it gives replaces `pdf_path`.
    int32_t PDF_NotifyLoadLocalDDF(const char* ddf_path, char* pdf_path, int32_t size);
    // Timer 5 runs the PDF splash's own procedure.
    void SetPDFSplashTimer(int32_t milliseconds, void (*proc)());
    void KillPDFSplashTimer();
    void NotifyDefaultWindow();
    // Slot 25; the page's communication log goes out first.
    void NotifyAnchorEvent(int32_t type, const char* parameters);
    // Whether the default-window notice went out for the card shown.
    bool fDefaultWindowNoticeSent = false;
    void NotifyKeyIndicatorUpdate();
    void NotifyVibrateMode(int32_t on);
    void NotifyCurrentFocusedControl(int32_t window);
    void NotifyFeedbackKeyEvent(int32_t key, int32_t pressed);

    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);

private:
    void OnTimer(uint32_t id);
    void StartPendingTextInput();
    void EngineTimerProc(uint32_t id);
    void KeyPath(int32_t key, int32_t repeat, int32_t flags, uintptr_t wParam, intptr_t lParam);
    void TearDown();

    uint32_t fWindow = 0;
    CKernelHostCore* fCore = nullptr;
    CBrowserViewHolder* fMainView = nullptr;
    TDisplayDepth fDisplayHeader{};
    void (*fSplashProc)() = nullptr;
    TCallbackProcs fSlots{};
    TCallbackUser fUser = 0;
    int32_t fKeyIndicators[HOSTWND_KEY_INDICATORS]{};
    char fCurrentURL[1024]{};
    int32_t fKeyIndicatorsChanged = 0;
    uint32_t fFocusedControl = 0;
    int32_t fVibrateOn = 0;
    int32_t fVibrateOff = 0;
    int32_t fVibrateCount = 0;
    int32_t fVibratePhase = 0;
    int32_t fInTimer = 0;
    bool fEndRequested = false;  // an end asked for inside an engine timer procedure
    TString fInputText = tova_vhandle_nil;
    int32_t fInputLength = 0;
    int32_t fInputMaxLength = 0;
    int32_t fInputFlags = 0;
    int32_t fInputMode = 0;
    uint32_t fSavedFocus = 0;
    int32_t fLoading = 0;
    uint32_t fLoadingSince = 0;
    bool fOperatorLayer = false;
    TEngineTimerEntry fEngineTimers[HOSTWND_ENGINE_TIMERS]{};
};

// The library's one host window object.
CKernelHostWnd* KernelHostWnd();

// The operator layer's derived core (the library always makes this one).
CKernelHostCore* NewOperatorHostCore();
void DeleteOperatorHostCore(CKernelHostCore* core);

}  // namespace tova2
