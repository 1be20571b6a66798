// Second-line host window: start-up and shutdown, window messages, the
// window timers and the callback wrappers.
#include "application/win32/sk3atx/sk3atx_KernelHostWnd.h"

#include "kernel/application/win32/sk3atx/startup/sk3atx_HostAnswer.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_ModuleState.h"
#include "platform/com/ansi.h"
#include "platform/com/bstr.h"
#include "generation.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

TModuleState* ModuleState_Get()
{
    static TModuleState state;
    return &state;
}

namespace tova2 {

namespace {

constexpr int32_t kNoScroll = 0xFFFF;
constexpr int32_t kKeyFlagNotForControl = 0x200;

// Handset key code to virtual key, searched in this order.
constexpr struct {
    int32_t fCode;
    int32_t fVirtualKey;
} kButtonKeys[] = {
    {0, 0x30},  {1, 0x31},  {2, 0x32},  {3, 0x33},  {4, 0x34},   {5, 0x35},   {6, 0x36},  {7, 0x37},
    {8, 0x38},  {9, 0x39},  {12, 0x0D}, {13, 0x1B}, {14, 0x26},  {15, 0x28},  {16, 0x25}, {17, 0x27},
    {10, 0x41}, {11, 0x53}, {18, 0x21}, {19, 0x22}, {523, 0x24}, {524, 0x23}, {261, 0x46},
};

THostOwnClass gKernelClass{"KernelHostWnd", {}, false};

intptr_t KernelWndProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    CKernelHostWnd* wnd = KernelHostWnd();
    if (window != wnd->Window())
        return HostWnd_DefaultProc(window, message, wParam, lParam);
    return wnd->WindowProc(message, wParam, lParam);
}

const char* Safe(const char* text) { return text ? text : ""; }

}  // namespace

CKernelHostWnd* KernelHostWnd()
{
    static CKernelHostWnd wnd;
    return &wnd;
}

CKernelHostWnd::CKernelHostWnd() : fCore(NewOperatorHostCore()) { DisplayDepth_Construct(&fDisplayHeader); }

CKernelHostWnd::~CKernelHostWnd()
{
    DeleteOperatorHostCore(fCore);
    fCore = nullptr;
}

void CKernelHostWnd::SetCallbackProcs(const TCallbackProcs* procs, TCallbackUser user)
{
    // Slots 29 to 35 and 47 are the later generations' window, tab and
    // UTF-8 input events: this line neither keeps nor calls them.
    fSlots = procs ? *procs : TCallbackProcs{};
    fSlots.NXHTMLExt_NotifyAddNewWindow = nullptr;
    fSlots.NXHTMLExt_NotifyDeleteWindow = nullptr;
    fSlots.NXHTMLExt_NotifyChangeActiveWindow = nullptr;
    fSlots.NXHTMLExt_NotifyWindowCountOver = nullptr;
    fSlots.NXHTMLExt_NotifyWindowClose = nullptr;
    fSlots.NXHTMLExt_NotifyWindowURL = nullptr;
    fSlots.NXHTMLExt_NotifyWindowReplace = nullptr;
    fSlots.NXHTMLExt_NotifyStartFlashInputTextUTF8 = nullptr;
    // The oldest handsets have no PDF viewer and no window events: of the
    // later slots they keep only the feedback key.
    if (Kernel_Generation().fHostLayerOldest) {
        TCallbackProcs kept{};
        constexpr size_t kFirstDropped = offsetof(TCallbackProcs, NXHTMLExt_NotifyAddNewWindow);
        memcpy(&kept, &fSlots, kFirstDropped);
        kept.NXHTMLExt_NotifyFeedbackKeyEvent = fSlots.NXHTMLExt_NotifyFeedbackKeyEvent;
        fSlots = kept;
    }
    fUser = user;
}

int32_t CKernelHostWnd::StartBrowser(uint32_t container)
{
    if (fWindow)
        return SK3ATX_ERROR_BROWSER_BOOT_FAILED;
    const THostRect client = HostWnd_ClientRect(container);
    // The platform's window classes all take double clicks: no class style.
    if (!HostWnd_Exists(container) || !HostWnd_RegisterOwnClass(gKernelClass, KernelWndProc))
        return SK3ATX_ERROR_BROWSER_BOOT_FAILED;
    fWindow = HostWnd_CreateChild(HostWnd_OwnClassName(gKernelClass), container, &client, true);
    if (!fWindow)
        return SK3ATX_ERROR_BROWSER_BOOT_FAILED;
    BuildDisplayHeader(&fDisplayHeader, fCore->fPrefs.fColorMode);
    const int32_t core = fCore->Start(fWindow);
    if (core != HOSTCORE_START_OK) {
        TearDown();
        return core;
    }
    fOperatorLayer = fCore->SetUpOperatorLayer() != 0;
    if (!fOperatorLayer) {
        TearDown();
        return SK3ATX_ERROR_DLL_KERNEL_NOT_FOUND;
    }
    // What the host set before the start takes effect now.
    fCore->ApplyStartPreferences();
    (void)fCore->ApplyPreferences();
    fMainView = fCore->NewMainView(nullptr);
    if (!fMainView) {
        TearDown();
        return SK3ATX_ERROR_DLL_KERNEL_NOT_FOUND;
    }
    if (!TBrowserMain_Run(fCore->Main())) {
        TearDown();
        return SK3ATX_ERROR_BROWSER_BOOT_FAILED;
    }
    NotifyVibrateMode(0);
    return SK3ATX_S_OK;
}

void CKernelHostWnd::EndBrowser()
{
    if (!fWindow)
        return;
    // Inside an engine timer procedure the main loop's step is still on the
    // stack: it stops now and the end comes once the procedure has returned.
    if (fInTimer > 0) {
        fEndRequested = true;
        TBrowserMain_Stop(fCore->Main());
        return;
    }
    TearDown();
}

// The steps of the start in reverse, of those that were taken.
void CKernelHostWnd::TearDown()
{
    if (fMainView)
        fCore->DeleteView(fMainView);
    fMainView = nullptr;
    if (fInputText)
        tova_std_vhandle_free(fInputText);
    fInputText = tova_vhandle_nil;
    if (fOperatorLayer)
        fCore->TearDownOperatorLayer();
    fOperatorLayer = false;
    fCore->Stop();
    if (fWindow)
        HostWnd_Destroy(fWindow);
    fWindow = 0;
    DisplayDepth_FreeHeader(&fDisplayHeader);
    // The classes name this copy's procedures: a library unloaded after its
    // end must leave none behind.
    HostWnd_UnregisterOwnClass(gKernelClass);
    HostCore_UnregisterViewClass();
    for (TEngineTimerEntry& entry : fEngineTimers)
        entry = TEngineTimerEntry{};
    fVibrateOn = fVibrateOff = fVibrateCount = fVibratePhase = 0;
    fFocusedControl = 0;
    // The page being loaded went with the browser.
    fLoading = 0;
}

void CKernelHostWnd::OnLoadingNotice(bool start)
{
    if (start) {
        fLoading = 1;
        fLoadingSince = tovaGetTickCountPeer();
    } else if (!fMainView || !fMainView->fWindow || fMainView->fWindow->fProgress[0] <= 0) {
        fLoading = 0;
    }
    NotifyContentsProgressState(start ? 0 : 1);
}

int32_t CKernelHostWnd::IsBrowserBusy()
{
    if (fLoading)
        return 1;
    return fCore->Running() && TBrowser_CommandNum(fCore->Browser()) > 0 ? 1 : 0;
}

void CKernelHostWnd::DeleteViewOf(TBrowserWindow* window)
{
    auto* holder = static_cast<CBrowserViewHolder*>(window->fHolder);
    if (!holder)
        return;
    if (holder == fMainView)
        fMainView = nullptr;
    fCore->DeleteView(holder);
}

void CKernelHostWnd::NotifyKeyDown(int32_t key, int32_t repeat, int32_t flags)
{
    KeyPath(key, repeat, flags, uintptr_t(key), intptr_t(uint32_t(flags) << 16 | (uint32_t(repeat) & 0xFFFF)));
}

void CKernelHostWnd::KeyPath(int32_t key, int32_t repeat, int32_t flags, uintptr_t wParam, intptr_t lParam)
{
    const int32_t scroll = fCore->MapKey(key, repeat, flags);
    if (scroll != kNoScroll) {
        if (fMainView)
            (void)HostWnd_Send(fMainView->fPane, plat::msg::VScroll, uintptr_t(scroll), 0);
    } else if (fWindow) {
        (void)HostWnd_DefaultProc(fWindow, plat::msg::KeyDown, wParam, lParam);
    }
    if (fFocusedControl && !(flags & kKeyFlagNotForControl))
        (void)HostWnd_Send(fFocusedControl, plat::msg::KeyDown, uintptr_t(key), 0);
}

int32_t CKernelHostWnd::SendButtonAction(int32_t code)
{
    for (const auto& row : kButtonKeys) {
        if (row.fCode != code)
            continue;
        const uint32_t target = fFocusedControl ? fFocusedControl : fWindow;
        if (!target)
            return 0;
        return int32_t(HostWnd_Send(target, plat::msg::KeyDown, uintptr_t(row.fVirtualKey), 0));
    }
    return 0;
}

void CKernelHostWnd::GetKeyIndicatorState(int32_t* up, int32_t* down, int32_t* left, int32_t* right,
                                          int32_t* enter) const
{
    *up = fKeyIndicators[HOSTWND_KEY_UP];
    *down = fKeyIndicators[HOSTWND_KEY_DOWN];
    *left = fKeyIndicators[HOSTWND_KEY_LEFT];
    *right = fKeyIndicators[HOSTWND_KEY_RIGHT];
    *enter = fKeyIndicators[HOSTWND_KEY_ENTER];
}

void CKernelHostWnd::SetKeyIndicator(int32_t which, int32_t value)
{
    if (which < 0 || which >= HOSTWND_KEY_INDICATORS)
        return;
    fKeyIndicators[which] = value;
    fKeyIndicatorsChanged = 1;
}

void CKernelHostWnd::OnFormControlFocus(uint32_t control, void* page_object)
{
    (void)page_object;
    fFocusedControl = control;
}

void CKernelHostWnd::OnFormControlBlur() { fFocusedControl = 0; }

bool CKernelHostWnd::BeginPlayerTextInput(const char* text, int32_t initial_length, int32_t max_length,
                                          int32_t flags)
{
    const TString copy = String_NewCS(text ? text : "");
    if (!copy)
        return false;
    if (fInputText)
        tova_std_vhandle_free(fInputText);
    fInputText = copy;
    fInputLength = initial_length;
    fInputMaxLength = max_length;
    fInputFlags = flags;
    fInputMode = (flags & 4) ? 4 : (flags & 8) ? 3 : 1;
    return fWindow && HostWnd_Post(fWindow, kWM_FlashInputSJIS, 0, 0);
}

void CKernelHostWnd::StartPendingTextInput()
{
    NotifyNxStyleState(fInputMode);
    fSavedFocus = HostWnd_GetFocus();
    const char* text = fInputText ? static_cast<const char*>(tova_std_vhandle_lock(fInputText)) : "";
    (void)CallRaw(&TCallbackProcs::NXHTMLExt_NotifyStartFlashInputText, 0, text, fInputLength,
                   fInputMaxLength, fInputFlags);
    if (fInputText)
        tova_std_vhandle_unlock(fInputText);
}

void CKernelHostWnd::EndPlayerTextInput(const char* text, int32_t length)
{
    (void)text;
    (void)length;
    if (fSavedFocus && HostWnd_Exists(fSavedFocus))
        (void)HostWnd_SetFocus(fSavedFocus);
    fSavedFocus = 0;
}

void CKernelHostWnd::StartVibrate(int32_t on_ms, int32_t off_ms, int32_t count)
{
    fVibrateOn = on_ms;
    fVibrateOff = off_ms;
    fVibrateCount = count;
    fVibratePhase = 1;
    NotifyVibrateMode(1);
    if (fWindow)
        (void)HostWnd_SetTimer(fWindow, HOSTWND_TIMER_VIBRATE, uint32_t(on_ms < 0 ? 0 : on_ms));
}

void CKernelHostWnd::StopVibrate()
{
    if (fWindow)
        HostWnd_KillTimer(fWindow, HOSTWND_TIMER_VIBRATE);
    NotifyVibrateMode(0);
    fVibrateOn = fVibrateOff = fVibrateCount = fVibratePhase = 0;
}

int32_t CKernelHostWnd::SetEngineTimer(int32_t delay, TBrowserTimerProc proc, void* argument)
{
    for (int32_t i = 0; i < HOSTWND_ENGINE_TIMERS; ++i) {
        TEngineTimerEntry& entry = fEngineTimers[i];
        if (entry.fProc)
            continue;
        const uint32_t id = HOSTWND_ENGINE_TIMER_FIRST + uint32_t(i);
        entry = TEngineTimerEntry{proc, argument};
        if (!fWindow || !HostWnd_SetTimer(fWindow, id, uint32_t(delay < 0 ? 0 : delay))) {
            entry = TEngineTimerEntry{};
            return 0;
        }
        return int32_t(id);
    }
    return 0;
}

int32_t CKernelHostWnd::KillEngineTimer(int32_t id)
{
    if (fWindow && id > 0)
        HostWnd_KillTimer(fWindow, uint32_t(id));
    if (id >= int32_t(HOSTWND_ENGINE_TIMER_FIRST) && id < int32_t(HOSTWND_ENGINE_TIMER_FIRST) + HOSTWND_ENGINE_TIMERS)
        fEngineTimers[id - int32_t(HOSTWND_ENGINE_TIMER_FIRST)] = TEngineTimerEntry{};
    return 1;
}

void CKernelHostWnd::EngineTimerProc(uint32_t id)
{
    ModuleStateScope state;
    ++fInTimer;
    if (id >= HOSTWND_ENGINE_TIMER_FIRST && id < HOSTWND_ENGINE_TIMER_FIRST + HOSTWND_ENGINE_TIMERS) {
        TEngineTimerEntry& entry = fEngineTimers[id - HOSTWND_ENGINE_TIMER_FIRST];
        // Free before the call, so that the procedure may set its next timer.
        const TEngineTimerEntry taken = entry;
        entry = TEngineTimerEntry{};
        if (taken.fProc)
            taken.fProc(taken.fArgument);
    }
    if (fKeyIndicatorsChanged && !fEndRequested) {
        NotifyKeyIndicatorUpdate();
        fKeyIndicatorsChanged = 0;
    }
    if (--fInTimer == 0 && fEndRequested) {
        fEndRequested = false;
        TearDown();
    }
}

void CKernelHostWnd::OnTimer(uint32_t id)
{
    if (id == HOSTWND_TIMER_CAPTURE_DONE) {
        // A shown PDF page's snapshot is ready at the next loop turn.
        NotifyCaptureFinished(0, 0);
        HostWnd_KillTimer(fWindow, id);
        return;
    }
    if (id == HOSTWND_TIMER_CAPTURE) {
        if (!fCore->Capture()->CapturePoll())
            HostWnd_KillTimer(fWindow, id);
        return;
    }
    if (id == HOSTWND_TIMER_PDF_SPLASH) {
        if (fSplashProc)
            fSplashProc();
        return;
    }
    if (id == HOSTWND_TIMER_DOWNLOAD) {
        if (fCore->Running())
            fCore->Services()->DownloadStep();
        return;
    }
    if (id != HOSTWND_TIMER_VIBRATE)
        return;
    if (fVibratePhase == 1) {
        NotifyVibrateMode(0);
        (void)HostWnd_SetTimer(fWindow, HOSTWND_TIMER_VIBRATE, uint32_t(fVibrateOff < 0 ? 0 : fVibrateOff));
        fVibratePhase = 0;
    } else if (--fVibrateCount > 0) {
        NotifyVibrateMode(1);
        (void)HostWnd_SetTimer(fWindow, HOSTWND_TIMER_VIBRATE, uint32_t(fVibrateOn < 0 ? 0 : fVibrateOn));
        fVibratePhase = 1;
    } else {
        HostWnd_KillTimer(fWindow, HOSTWND_TIMER_VIBRATE);
    }
}

intptr_t CKernelHostWnd::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const uint32_t window = fWindow;
    switch (message) {
    case plat::msg::KeyDown: {
        const auto key = int32_t(wParam);
        NotifyFeedbackKeyEvent(key, 1);
        KeyPath(key, int32_t(lParam & 0xFFFF), int32_t((lParam >> 16) & 0xFFFF), wParam, lParam);
        return 0;
    }
    case plat::msg::KeyUp:
        NotifyFeedbackKeyEvent(int32_t(wParam), 0);
        return 0;
    case plat::msg::KillFocus:
        NotifyFeedbackKeyEvent(-1, 0);
        return 0;
    case plat::msg::SetFocus: {
        const intptr_t result = HostWnd_DefaultProc(window, message, wParam, lParam);
        NotifyCurrentFocusedControl(0);
        return result;
    }
    case plat::msg::LButtonDown:
        (void)HostWnd_SetFocus(window);
        return HostWnd_DefaultProc(window, message, wParam, lParam);
    case plat::msg::Timer: {
        const auto id = uint32_t(wParam);
        if (id >= HOSTWND_ENGINE_TIMER_FIRST && id < HOSTWND_ENGINE_TIMER_FIRST + HOSTWND_ENGINE_TIMERS)
            EngineTimerProc(id);
        else
            OnTimer(id);
        return HostWnd_DefaultProc(window, message, wParam, lParam);
    }
    case kWM_FlashInputSJIS:
        StartPendingTextInput();
        return 0;
    case kWM_BrowserMainWakeUp:
        if (fCore->Running())
            (void)TBrowserMain_WakeUp(fCore->Main());
        return 0;
    default:
        return HostWnd_DefaultProc(window, message, wParam, lParam);
    }
}

int32_t CKernelHostWnd::NotifyShowMessageBox(const char* message, const char* title, int32_t flags)
{
    return MapHostAnswer(
        CallRaw(&TCallbackProcs::NotifyShowMessageBox, SK3ATX_ANSWER_CANCEL, Safe(message), Safe(title), flags));
}

int32_t CKernelHostWnd::NotifyJavaScriptConfirm(const char* message)
{
    return MapHostAnswer(CallRaw(&TCallbackProcs::NotifyJavaScriptConfirm, SK3ATX_ANSWER_CANCEL, Safe(message)));
}

void CKernelHostWnd::NotifyJavaScriptAlert(const char* message)
{
    (void)CallRaw(&TCallbackProcs::NotifyJavaScriptAlert, 0, Safe(message));
}

void CKernelHostWnd::NotifyPageTitle(const char* title)
{
    (void)CallRaw(&TCallbackProcs::NotifyPageTitle, 0, Safe(title));
}

void CKernelHostWnd::NotifyContentsProgressState(int32_t state)
{
    (void)CallRaw(&TCallbackProcs::NotifyContentsProgressState, 0, state);
}

void CKernelHostWnd::NotifyBrowserError(int32_t type, int32_t id, const char* url)
{
    (void)CallRaw(&TCallbackProcs::NotifyBrowserError, 0, type, id, Safe(url));
}

void CKernelHostWnd::NotifyCurrentURL(const char* url)
{
    const char* text = Safe(url);
    const size_t length = std::min(std::strlen(text), sizeof fCurrentURL - 1);
    std::memcpy(fCurrentURL, text, length);
    fCurrentURL[length] = 0;
    (void)CallRaw(&TCallbackProcs::NotifyCurrentURL, 0, fCurrentURL);
}

void CKernelHostWnd::NotifySSLState(int32_t state)
{
    (void)CallRaw(&TCallbackProcs::NotifySSLState, 0, state);
}

void CKernelHostWnd::NotifyAdjustCommOverloadEnd(int32_t status)
{
    (void)CallRaw(&TCallbackProcs::NotifyAdjustCommOverloadEnd, 0, status);
}

int32_t CKernelHostWnd::NotifyServerCertificationConfirm(int32_t certificate)
{
    return CallRaw(&TCallbackProcs::NotifyServerCertificationConfirm, 0, certificate);
}

void CKernelHostWnd::NotifyCaptureFinished(int32_t status, int32_t task)
{
    (void)CallRaw(&TCallbackProcs::NotifyCaptureFinished, 0, status, task);
}

void CKernelHostWnd::NotifyFileDownloadStatus(const char* name, int32_t done, int32_t total)
{
    (void)CallRaw(&TCallbackProcs::NotifyFileDownloadStatus, 0, Safe(name), done, total);
}

void CKernelHostWnd::NotifyFileDownloadEnd(const char* name, int32_t state)
{
    (void)CallRaw(&TCallbackProcs::NotifyFileDownloadEnd, 0, Safe(name), state);
}

void CKernelHostWnd::NotifyNxStyleState(int32_t input_mode)
{
    (void)CallRaw(&TCallbackProcs::NXHTMLExt_NotifyNxStyleState, 0, FormControl_NxStyleState(input_mode));
}

void CKernelHostWnd::NotifyAddLog(const char* url, const char* log)
{
    (void)CallRaw(&TCallbackProcs::NXHTMLExt_NotifyAddLog, 0, Safe(url), Safe(log));
}

int32_t CKernelHostWnd::NotifyFlashError(int32_t id, int32_t level)
{
    return CallRaw(&TCallbackProcs::NXHTMLExt_NotifyFlashError, 0, id, level);
}

int32_t CKernelHostWnd::PDF_NotifySearchResult(int32_t result)
{
    return CallRaw(&TCallbackProcs::PDF_NotifySearchResult, 0, result);
}

int32_t CKernelHostWnd::PDF_NotifyDispStateChanged()
{
    return CallRaw(&TCallbackProcs::PDF_NotifyDispStateChanged, 0);
}

int32_t CKernelHostWnd::PDF_NotifyDataStateChanged()
{
    return CallRaw(&TCallbackProcs::PDF_NotifyDataStateChanged, 0);
}

int32_t CKernelHostWnd::PDF_NotifyNeedSearch() { return CallRaw(&TCallbackProcs::PDF_NotifyNeedSearch, 0); }

int32_t CKernelHostWnd::PDF_NotifySplashDisplayed()
{
    return CallRaw(&TCallbackProcs::PDF_NotifySplashDisplayed, 0);
}

namespace {

// A BSTR answer the slot handed over, as the code page's bytes in `out`.
bool TakeAnswer(TAbiBstr* answer, char* out, int32_t size)
{
    if (!*answer)
        return false;
    const std::string text = plat::BstrToAnsi(*answer);
    plat::BstrFree(*answer);
    *answer = nullptr;
    if (int32_t(text.size()) >= size)
        return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

int32_t CKernelHostWnd::PDF_NotifyPDFPassword(char* out, int32_t size)
{
    TAbiBstr answer = nullptr;
    // A missing slot cancels, as a missing dialog does.
    const int32_t result = CallRaw(&TCallbackProcs::PDF_NotifyPDFPassword, 1, &answer);
    if (result != 0) {
        if (answer)
            plat::BstrFree(answer);
        return result;
    }
    if (!answer && size > 0)
        out[0] = 0;
    // A password too long for the viewer is no password: the request is cancelled.
    return !answer || TakeAnswer(&answer, out, size) ? 0 : 1;
}

bool CKernelHostWnd::PDF_NotifyGetTemporaryPath(char* out, int32_t size)
{
    TAbiBstr answer = nullptr;
    (void)CallRaw(&TCallbackProcs::PDF_NotifyGetTemporaryPath, 0, &answer);
    return TakeAnswer(&answer, out, size) && out[0] != 0;
}

int32_t CKernelHostWnd::PDF_NotifyLoadLocalDDF(const char* ddf_path, char* pdf_path, int32_t size)
{
    TAbiBstr answer = nullptr;
    const int32_t result = CallRaw(&TCallbackProcs::PDF_NotifyLoadLocalDDF, 0, ddf_path, &answer);
    (void)TakeAnswer(&answer, pdf_path, size);
    return result;
}

void CKernelHostWnd::SetPDFSplashTimer(int32_t milliseconds, void (*proc)())
{
    fSplashProc = proc;
    if (fWindow)
        (void)HostWnd_SetTimer(fWindow, HOSTWND_TIMER_PDF_SPLASH, uint32_t(milliseconds < 0 ? 0 : milliseconds));
}

void CKernelHostWnd::KillPDFSplashTimer()
{
    if (fWindow)
        HostWnd_KillTimer(fWindow, HOSTWND_TIMER_PDF_SPLASH);
    fSplashProc = nullptr;
}

void CKernelHostWnd::NotifyDefaultWindow()
{
    (void)CallRaw(&TCallbackProcs::NXHTMLExt_NotifyDefaultWindow, 0);
}

void CKernelHostWnd::NotifyAnchorEvent(int32_t type, const char* parameters)
{
    if (fCore->Running())
        fCore->EndHTTPLog();
    (void)CallRaw(&TCallbackProcs::NXHTMLExt_NotifyAnchorEvent, 0, type, Safe(parameters));
}

void CKernelHostWnd::NotifyKeyIndicatorUpdate()
{
    (void)CallRaw(&TCallbackProcs::NotifyKeyIndicatorUpdate, 0);
}

void CKernelHostWnd::NotifyVibrateMode(int32_t on)
{
    (void)CallRaw(&TCallbackProcs::NXHTMLExt_NotifyVibrateMode, 0, on);
}

void CKernelHostWnd::NotifyCurrentFocusedControl(int32_t window)
{
    (void)CallRaw(&TCallbackProcs::NXHTMLExt_NotifyCurrentFocusedControl, 0, window);
}

void CKernelHostWnd::NotifyFeedbackKeyEvent(int32_t key, int32_t pressed)
{
    (void)CallRaw(&TCallbackProcs::NXHTMLExt_NotifyFeedbackKeyEvent, 0, key, pressed);
}

int32_t HostEngineTimer_Set(TBrowserTimerImpl* impl, int32_t delay, TBrowserTimerProc proc, void* argument)
{
    (void)impl;
    return KernelHostWnd()->SetEngineTimer(delay, proc, argument);
}

int32_t HostEngineTimer_Kill(TBrowserTimerImpl* impl, int32_t id)
{
    (void)impl;
    return KernelHostWnd()->KillEngineTimer(id);
}

}  // namespace tova2
