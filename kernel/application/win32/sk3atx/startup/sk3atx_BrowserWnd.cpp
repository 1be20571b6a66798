// Host layer: the kernel's one browser window, its start and end, its
// messages, window timers and the core timers.
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"

#include <utility>

#include "application/win32/sk3atx/flash/sk3atx_FlashHost.h"
#include "generation.h"
#include "package/brek/brek_operator_glue.h"
#include "package/brek/brek_timed_message.h"
#include "application/win32/sk3atx/content/sk3atx_Capture.h"
#include "application/win32/sk3atx/net/sk3atx_CommLog.h"
#include "application/win32/sk3atx/content/sk3atx_Download.h"
#include "application/win32/sk3atx/controls/sk3atx_FormControlWnd.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/texts/sk3atx_HostSettings.h"
#include "application/win32/sk3atx/startup/sk3atx_ModuleState.h"
#include "application/win32/sk3atx/services/sk3atx_PDF.h"
#include "application/win32/sk3atx/net/sk3atx_SSLLog.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/tova_inet_scheme.h"
#include "tova/libtova/i18n/tova_i18n_japanese.h"

#include <cstdio>
#include <cstring>

namespace {

CBrowserWnd gBrowserWnd{};
TModuleState gModuleState{};

// The class of the browser window, unique per kernel build so that two
// kernels in one process never share a procedure.
char gWindowClass[64];

const char* BrowserWindowClass()
{
    if (gWindowClass[0] == 0)
        std::snprintf(gWindowClass, sizeof(gWindowClass), "Sk3AtxBrowserWnd:%d", Kernel_Generation().fVersionId);
    return gWindowClass;
}

int32_t CommOverloadHost_IsBusy(void*) { return CBrowserWnd_IsBusy(); }
// The adjustment's own navigation: marked so that it does not end the
// adjustment as another navigation would, and the page shown is reloaded.
void CommOverloadHost_OpenURL(void*, const char* url) { CBrowserWnd_SetLocation(url, 1); }
void CommOverloadHost_NotifyEnd(void*, int32_t status) { CBrowserWnd_NotifyAdjustCommOverloadEnd(status); }


CBrowserWnd& Wnd()
{
    if (!gBrowserWnd.fGlue) {
        // The glue exists from the library's load: made on first use.
        gBrowserWnd.fGlue = OperatorGlue_Create();
        TerminalState_Construct(&gBrowserWnd.fTerminal);
        DisplayDepth_Construct(&gBrowserWnd.fDepth);
        const TCommOverloadHost host = {&gBrowserWnd, CommOverloadHost_IsBusy, CommOverloadHost_OpenURL,
                                        CommOverloadHost_NotifyEnd};
        CCommOverloadAdjust_Construct(&gBrowserWnd.fCommOverload, &host);
    }
    return gBrowserWnd;
}

// The library's end (unloaded at a handset switch, or the program's exit):
// the texts the host set and the blocks a run kept for the next start live
// in the platform's memory, held by this copy's globals alone, which go
// with it; the next load is given its texts again and reads its file.
struct LibraryEnd {
    LibraryEnd() = default;
    LibraryEnd(const LibraryEnd&) = delete;
    LibraryEnd& operator=(const LibraryEnd&) = delete;
    ~LibraryEnd()
    {
        if (CBrowserGlue* glue = gBrowserWnd.fGlue)
            CBrowserGlue_ReleaseHostData(glue);
    }
} gLibraryEnd;

void ClearCoreTimers(CBrowserWnd& wnd)
{
    for (int32_t i = 0; i < kCoreTimer_Count; ++i) {
        if (wnd.fCoreTimers[i].fProc && wnd.fWindow)
            HostWnd_KillTimer(wnd.fWindow, kCoreTimer_FirstId + static_cast<uint32_t>(i));
        wnd.fCoreTimers[i] = TCoreTimerEntry{};
    }
}

void DestroyBrowserWindow(CBrowserWnd& wnd)
{
    ClearCoreTimers(wnd);
    HostWnd_Destroy(wnd.fWindow);
    wnd.fWindow = 0;
    HostWnd_UnregisterClass(BrowserWindowClass());
    GlueWindow_UnregisterClass();
}

// Undoes the glue's start and what followed it, last first; used by EndBrowser
// and by a start that fails half way.
void UndoStart(CBrowserWnd& wnd, bool glueStarted)
{
    CBrowserGlue* glue = wnd.fGlue;
    // No core step may run while the windows and the core go away (the
    // background thread's stop serves the loop meanwhile).
    glue->fMain.fFlags |= kBrowserMain_Stopped;
    ClearCoreTimers(wnd);
    glue->fMain.fTimer = 0;
    if (glue->fStarted) {
        // The dialog is anchored to the window that goes.
        OperatorGlue_HideTimedMessage(glue);
        HostSettings_CloseViewers(glue);
        Capture_DeleteAllTasks(glue);
        GlueCert_ReleaseHandles();
        CBrowserGlue_CloseAllWindows(glue);
        glue->fActiveWindow = nullptr;
        if (glueStarted)
            glue->fClass->fStop(glue);
        KernelText_Free(&wnd.fCurrentURL);
        KernelText_Free(&wnd.fFlashInputText);
        CBrowserGlue_Finalize(glue);
    }
    DestroyBrowserWindow(wnd);
    DisplayDepth_FreeHeader(&wnd.fDepth);
    wnd.fLoading = 0;
    wnd.fKeyTarget = 0;
    // The vibration's timer went with the window.
    wnd.fVibrationOn = 0;
    wnd.fVibrationOff = 0;
    wnd.fVibrationCount = 0;
    wnd.fVibrationFlag = 0;
    KeyState_Reset();
    wnd.fKeyIndicatorDirty = 0;
    std::memset(wnd.fKeyIndicators, 0, sizeof(wnd.fKeyIndicators));
}

int32_t CBrowserWnd_Start(CBrowserWnd& wnd, THostWindow hostWindow, bool* glueStarted)
{
    const THostRect client = HostWnd_ClientRect(hostWindow);
    (void)HostWnd_RegisterClass(BrowserWindowClass(), CBrowserWnd_WindowProc);
    // As on the handset, the creation's result is not tested here: without a
    // window no core timer can be set, and the main loop then fails the start.
    wnd.fWindow = HostWnd_CreateChild(BrowserWindowClass(), hostWindow, &client, true);
    DisplayDepth_MakeHeader(&wnd.fDepth, wnd.fGlue->fPrefs.fColorMode);
    // The hooks are part of the run's network record, which the glue's start
    // resets: they are set once it has.
    const int32_t result = CBrowserGlue_Initialize(wnd.fGlue);
    const TCommLogHooks logHooks = {CommLogHost_PaneLogOf, CBrowserWnd_NotifyBrowserCoordinate};
    CommLog_SetHooks(&logHooks);
    if (result != 0)
        return result;
    if (wnd.fGlue->fClass->fStart(wnd.fGlue) == 0)
        return 1;
    *glueStarted = true;
    CBrowserGlue_ApplyStartupPreferences(wnd.fGlue);
    CBrowserGlue_ApplyPreferences(wnd.fGlue);
    CGlueWindow* first = CBrowserGlue_CreatePageWindow(wnd.fGlue, nullptr);
    if (!first)
        return 1;
    (void)CBrowserGlue_AddWindow(wnd.fGlue, first);
    CCommOverloadAdjust_OnStartBrowser(&wnd.fCommOverload);
    return 0;
}

int32_t CBrowserWnd_Run(CBrowserWnd& wnd)
{
    (void)CBrowserGlue_ActivateIndex(wnd.fGlue, 0);
    BrowserData_Load(wnd.fGlue);
    if (!TBrowserMain_Run(&wnd.fGlue->fMain))
        return 7;
    CBrowserWnd_NotifyVibrateMode(0);
    return 0;
}

}  // namespace

TModuleState* ModuleState_Get()
{
    return &gModuleState;
}

// ---- Accessors ----------------------------------------------------------------------------

CBrowserWnd* GetBrowserWnd() { return &Wnd(); }
CBrowserGlue* GetBrowserGlue() { return Wnd().fGlue; }

THostAreas& HostAreas() { return Wnd().fGlue->fAreas; }

TBrowser* GetGlueBrowser()
{
    CBrowserGlue* glue = Wnd().fGlue;
    return glue ? CBrowserGlue_Browser(glue) : nullptr;
}

CGlueWindow* GetGlueBrowserWindow()
{
    CBrowserGlue* glue = Wnd().fGlue;
    return glue ? glue->fActiveWindow : nullptr;
}

TBrowserPane* GetGlueBrowserRootPane()
{
    CGlueWindow* window = GetGlueBrowserWindow();
    return window ? CGlueWindow_RootPane(Wnd().fGlue, window) : nullptr;
}

TBrowserMain* GetGlueBrowserMain() { return &Wnd().fGlue->fMain; }
int32_t GetGlueLanguage() { return Wnd().fGlue->fLanguage; }
int32_t IsFlashDispMode2() { return Wnd().fTerminal.fFlashDispMode == kFlashDisp_Standby ? 1 : 0; }
int32_t CBrowserWnd_GetUseTerminalInfo() { return Wnd().fTerminal.fUseTerminalInfo; }

int32_t CBrowserWnd_IsBusy()
{
    CBrowserGlue* glue = Wnd().fGlue;
    if (glue->fStarted && TBrowser_CommandNum(CBrowserGlue_Browser(glue)) > 0)
        return 1;
    return glue->fLoading ? 1 : 0;
}

// ---- Lifecycle ----------------------------------------------------------------------------

void CBrowserWnd_SetCallbackProcs(const TCallbackProcs* procs, TCallbackUser user)
{
    CBrowserWnd& wnd = Wnd();
    // The host's table is copied whole; it is not referenced afterwards.
    if (procs)
        wnd.fCallbacks = *procs;
    else
        wnd.fCallbacks = TCallbackProcs{};
    wnd.fUserValue = user;
}

int32_t CBrowserWnd_StartBrowser(THostWindow hostWindow)
{
    CBrowserWnd& wnd = Wnd();
    // A host that starts again from a callback of the start would build a
    // second core over the one being built: it is already starting.
    if (wnd.fRunning || wnd.fStarting)
        return 0;
    bool glueStarted = false;
    // A card shown before an earlier end is not shown in this browser.
    wnd.fCardShownFlag = 0;
    SJIS_SetLineBreakTable(Kernel_Generation().fLineBreakTable);
    wnd.fStarting = 1;
    wnd.fEndRequested = 0;
    int32_t result = CBrowserWnd_Start(wnd, hostWindow, &glueStarted);
    if (result == 0)
        result = CBrowserWnd_Run(wnd);
    wnd.fStarting = 0;
    if (result != 0) {
        // A host does not end a browser that did not start: undo here what
        // the start set up, so that nothing leaks and a new start is clean.
        wnd.fEndRequested = 0;
        UndoStart(wnd, glueStarted);
        return result;
    }
    wnd.fRunning = 1;
    // An end asked for by a callback of the start waited for the start.
    if (wnd.fEndRequested)
        CBrowserWnd_EndBrowser();
    return 0;
}

void CBrowserWnd_EndBrowser()
{
    CBrowserWnd& wnd = Wnd();
    if (!wnd.fRunning && !wnd.fStarting)
        return;
    if (wnd.fCoreTimerDepth > 0 || wnd.fStarting) {
        // A host that ends the browser from a callback inside a core step
        // would pull the core from under that step: end once it returns.
        wnd.fEndRequested = 1;
        return;
    }
    wnd.fEndRequested = 0;
    wnd.fRunning = 0;
    CCommOverloadAdjust_OnEndBrowser(&wnd.fCommOverload);
    if (wnd.fWindow)
        HostWnd_KillTimer(wnd.fWindow, kBrowserTimer_Main);
    // The next browser of the program starts with the visits and history of this one.
    BrowserData_Save(wnd.fGlue);
    UndoStart(wnd, true);
}

// ---- Core timers ----------------------------------------------------------------------------

int32_t CoreTimer_Set(void* data, int32_t periodMs, TBrowserTimerProc proc, void* argument)
{
    (void)data;
    CBrowserWnd& wnd = Wnd();
    for (int32_t i = 0; i < kCoreTimer_Count; ++i) {
        if (wnd.fCoreTimers[i].fProc)
            continue;
        wnd.fCoreTimers[i].fProc = proc;
        wnd.fCoreTimers[i].fArgument = argument;
        const uint32_t id = kCoreTimer_FirstId + static_cast<uint32_t>(i);
        if (!wnd.fWindow || !HostWnd_SetTimer(wnd.fWindow, id, periodMs < 0 ? 0u : static_cast<uint32_t>(periodMs))) {
            wnd.fCoreTimers[i] = TCoreTimerEntry{};
            return 0;
        }
        return static_cast<int32_t>(id);
    }
    return 0;
}

int32_t CoreTimer_Kill(void* data, int32_t id)
{
    (void)data;
    CBrowserWnd& wnd = Wnd();
    if (wnd.fWindow && id > 0)
        HostWnd_KillTimer(wnd.fWindow, static_cast<uint32_t>(id));
    if (id >= static_cast<int32_t>(kCoreTimer_FirstId) && id < static_cast<int32_t>(kCoreTimer_FirstId) + kCoreTimer_Count)
        wnd.fCoreTimers[id - static_cast<int32_t>(kCoreTimer_FirstId)] = TCoreTimerEntry{};
    return 1;
}

void CoreTimer_Proc(uint32_t id)
{
    ModuleStateScope state;
    CBrowserWnd& wnd = Wnd();
    if (id >= kCoreTimer_FirstId && id < kCoreTimer_FirstId + kCoreTimer_Count) {
        TCoreTimerEntry& entry = wnd.fCoreTimers[id - kCoreTimer_FirstId];
        if (entry.fProc) {
            // One shot: the entry is free before the procedure runs, so the
            // procedure may set the next timer (and get this id again).
            const TCoreTimerEntry taken = entry;
            entry = TCoreTimerEntry{};
            ++wnd.fCoreTimerDepth;
            taken.fProc(taken.fArgument);
            if (wnd.fGlue->fStarted && !wnd.fEndRequested)
                wnd.fGlue->fClass->fOnCoreTimer(wnd.fGlue);
            --wnd.fCoreTimerDepth;
            if (wnd.fCoreTimerDepth == 0 && wnd.fEndRequested) {
                CBrowserWnd_EndBrowser();
                return;
            }
        }
    }
    if (wnd.fKeyIndicatorDirty) {
        CBrowserWnd_NotifyKeyIndicatorUpdate();
        wnd.fKeyIndicatorDirty = 0;
    }
}

bool CBrowserWnd_StartSplashTimer(uint32_t milliseconds, void (*end)())
{
    CBrowserWnd& wnd = Wnd();
    if (!wnd.fWindow || !HostWnd_SetTimer(wnd.fWindow, kBrowserTimer_Splash, milliseconds))
        return false;
    wnd.fSplashEnd = end;
    return true;
}

void CBrowserWnd_OnTimer(uint32_t id)
{
    CBrowserWnd& wnd = Wnd();
    switch (id) {
    case kBrowserTimer_Vibration:
        CBrowserWnd_OnVibrationTimer();
        break;
    case kBrowserTimer_FlashError:
        FlashLiteHost_ErrorTimerProc();
        break;
    case kBrowserTimer_FlashStoreFull:
        FlashLiteHost_SharedObjectFullTimer();
        break;
    case kBrowserTimer_SaveDataQuota:
        FlashLiteHost_SaveDataQuotaTimer();
        break;
    case kBrowserTimer_Capture:
        if (!Capture_Step(wnd.fGlue))
            HostWnd_KillTimer(wnd.fWindow, id);
        break;
    case kBrowserTimer_Splash:
        HostWnd_KillTimer(wnd.fWindow, id);
        if (void (*end)() = std::exchange(wnd.fSplashEnd, nullptr))
            end();
        break;
    case kBrowserTimer_CaptureDone:
        CBrowserWnd_NotifyCaptureFinished(0, 0);
        HostWnd_KillTimer(wnd.fWindow, id);
        break;
    case kBrowserTimer_Download:
        if (wnd.fGlue->fDownload.fHelperStream == 0)
            HostWnd_KillTimer(wnd.fWindow, id);
        else
            DownloadToFile_Step(&wnd.fGlue->fDownload);
        break;
    default:
        break;
    }
}

// ---- The window ---------------------------------------------------------------------------

void CBrowserWnd_HandleKeyDown(int32_t key, int32_t repeat, int32_t flags)
{
    CBrowserWnd& wnd = Wnd();
    const int32_t code = CBrowserGlue_KeyDown(wnd.fGlue, key, repeat, flags);
    // What the key set going (a history move, the page's key handling)
    // runs in the core's next step.
    if (wnd.fGlue->fStarted)
        (void)TBrowserMain_WakeUp(&wnd.fGlue->fMain);
    if (code == 0xFFFF)
        return;
    CGlueWindow* active = GetGlueBrowserWindow();
    if (active && active->fPane)
        (void)HostWnd_Send(active->fPane, plat::msg::VScroll, static_cast<uintptr_t>(code), 0);
}

intptr_t CBrowserWnd_WindowProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    ModuleStateScope state;
    CBrowserWnd& wnd = Wnd();
    switch (message) {
    case plat::msg::KeyDown:
        KeyState_OnKey(static_cast<int32_t>(wParam), true);
        CBrowserWnd_NotifyFeedbackKeyEvent(static_cast<int32_t>(wParam), 1);
        // A text field with the focus takes the keypad's keys as the handset's
        // multi-tap entry; the page never sees them.
        if (NativeText_TypeWindowKey(HostWnd_GetFocus(), Glue_AdjustKey(static_cast<int32_t>(wParam))))
            return 0;
        CBrowserWnd_HandleKeyDown(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam & 0xFFFF),
                                  static_cast<int32_t>(lParam >> 16));
        return 0;
    case plat::msg::KeyUp:
        KeyState_OnKey(static_cast<int32_t>(wParam), false);
        CBrowserWnd_NotifyFeedbackKeyEvent(static_cast<int32_t>(wParam), 0);
        CBrowserGlue_KeyUp(wnd.fGlue, static_cast<int32_t>(wParam), static_cast<int32_t>(lParam & 0xFFFF),
                             static_cast<int32_t>(lParam >> 16));
        if (wnd.fGlue->fStarted)
            (void)TBrowserMain_WakeUp(&wnd.fGlue->fMain);
        return HostWnd_DefaultProc(window, message, wParam, lParam);
    case plat::msg::LButtonDown:
        // A click in the page gives it the keys, whoever had them.
        (void)HostWnd_SetFocus(window);
        return HostWnd_DefaultProc(window, message, wParam, lParam);
    case plat::msg::KillFocus:
        // Keys released while another window has the focus never reach us.
        KeyState_Reset();
        CBrowserWnd_NotifyFeedbackKeyEvent(-1, 0);
        return 0;
    case plat::msg::SetFocus: {
        const intptr_t result = HostWnd_DefaultProc(window, message, wParam, lParam);
        CBrowserWnd_NotifyCurrentFocusedControl(0);
        return result;
    }
    case plat::msg::Timer: {
        const auto id = static_cast<uint32_t>(wParam);
        if (id >= kCoreTimer_FirstId && id < kCoreTimer_FirstId + kCoreTimer_Count) {
            CoreTimer_Proc(id);
            return 0;
        }
        if (id == kBrowserTimer_Pointer) {
            Pointer_TimerProc();
            return 0;
        }
        CBrowserWnd_OnTimer(id);
        return HostWnd_DefaultProc(window, message, wParam, lParam);
    }
    case kWM_BrowserMainWakeUp:
        if (wnd.fGlue->fStarted)
            (void)TBrowserMain_WakeUp(&wnd.fGlue->fMain);
        return 0;
    case kWM_FlashInputSJIS:
    case kWM_FlashInputUTF8:
        CBrowserWnd_NotifyNxStyleState(wnd.fFlashInputStyle - 1);
        CBrowserWnd_BeginFlashInput();
        FlashLiteHost_PauseMelody();
        if (message == kWM_FlashInputSJIS)
            CBrowserWnd_NotifyStartFlashInputText(KernelText_Get(&wnd.fFlashInputText), wnd.fFlashInputLength,
                                                  wnd.fFlashInputMaxLength, wnd.fFlashInputFlags);
        else {
            // The host gets a copy of its own, freed once it has returned.
            TKernelText copy{};
            (void)KernelText_Set(&copy, KernelText_Get(&wnd.fFlashInputText), wnd.fFlashInputText.fLength);
            CBrowserWnd_NotifyStartFlashInputTextUTF8(KernelText_Get(&copy), wnd.fFlashInputLength,
                                                      wnd.fFlashInputMaxLength, wnd.fFlashInputFlags);
            KernelText_Free(&copy);
        }
        return 0;
    case plat::msg::WaveOutDone:
        FlashLiteHost_OnAudioBufferDone(wParam, lParam);
        return 0;
    default:
        return HostWnd_DefaultProc(window, message, wParam, lParam);
    }
}

// ---- Window services ---------------------------------------------------------------------

void CBrowserWnd_RequestFlashInput(const char* text, int32_t length, int32_t maxLength, int32_t flags)
{
    CBrowserWnd& wnd = Wnd();
    wnd.fFlashInputStyle = (flags & 4) ? 4 : (flags & 8) ? 3 : 1;
    // The host reads the length it is told: the text is kept whole, a zero
    // byte in it included.
    const int32_t kept = text && length > 0 ? length : 0;
    if (!KernelText_Set(&wnd.fFlashInputText, text ? text : "", kept)) KernelText_Free(&wnd.fFlashInputText);
    wnd.fFlashInputLength = wnd.fFlashInputText.fLength;
    wnd.fFlashInputMaxLength = maxLength;
    wnd.fFlashInputFlags = flags;
    if (wnd.fWindow)
        (void)HostWnd_Post(wnd.fWindow, kWM_FlashInputUTF8, 0, 0);
}

void CBrowserWnd_SetKeyIndicator(int32_t index, int32_t value)
{
    if (index < 0 || index > 4)
        return;
    CBrowserWnd& wnd = Wnd();
    wnd.fKeyIndicators[index] = value;
    wnd.fKeyIndicatorDirty = 1;
}

void CBrowserWnd_UpdateScrollIndicators()
{
    // The root pane's scroll indicators: content below (down) and above (up).
    CGlueWindow* active = GetGlueBrowserWindow();
    const CPane* pane = active ? CPane_FromWindow(active->fPane) : nullptr;
    CBrowserWnd_SetKeyIndicator(1, pane ? CPane_GetScrollIndicator(pane, 1) : 0);
    CBrowserWnd_SetKeyIndicator(0, pane ? CPane_GetScrollIndicator(pane, 0) : 0);
}

void CBrowserWnd_UpdateHistoryIndicators()
{
    CBrowserGlue* glue = Wnd().fGlue;
    const int32_t kind = CBrowserGlue_ActiveContentKind(glue);
    if (kind == TOVA_MIMEID_PDF || kind == TOVA_MIME_PDF_VIEWER_1 || kind == TOVA_MIME_PDF_VIEWER_2) {
        CBrowserWnd_SetKeyIndicator(2, 0);
        CBrowserWnd_SetKeyIndicator(3, 0);
        return;
    }
    CGlueWindow* active = glue->fActiveWindow;
    TBrowserWindow* core = active ? active->fCoreWindow : nullptr;
    TBrowser* browser = CBrowserGlue_Browser(glue);
    CBrowserWnd_SetKeyIndicator(2, core ? TBrowser_WindowHistoryEntry(browser, core, -1, nullptr, nullptr) : 0);
    CBrowserWnd_SetKeyIndicator(3, core ? TBrowser_WindowHistoryEntry(browser, core, 1, nullptr, nullptr) : 0);
}

void CBrowserWnd_SetLocation(const char* url, int32_t reuse)
{
    CBrowserWnd_SetLocationInWindow(url, reuse, GetGlueBrowserWindow());
}

void CBrowserWnd_SetLocationInWindow(const char* url, int32_t reuse, CGlueWindow* window)
{
    CBrowserWnd& wnd = Wnd();
    CBrowserGlue* glue = wnd.fGlue;
    // A page the tank gave out on gives its memory back before the host's
    // own texts of the new location are made: they come from the same tank,
    // and a refused one would leave every later location unheard. The
    // shortage may not be recovered from yet (that waits until no window is
    // loading, and a cut page's pictures can still be): the location takes it.
    if (window && window->fCoreWindow) {
        TBrowserMain_RecoverMemory(&glue->fMain);
        (void)TBrowser_ClearForNextLoad(CBrowserGlue_Browser(glue), window->fCoreWindow);
    }
    TKernelText request{};
    if (!EncodeDoubleByteURL(url ? url : "", &request))
        return;
    if (request.fLength > 7 && TextStartsWithNoCase(request.fText, "file://")) {
        if (request.fText[7] != '/') {
            TKernelText slashed{};
            const bool ok = KernelText_Set(&slashed, request.fText, request.fLength + 1);
            if (!ok) {
                KernelText_Free(&request);
                return;
            }
            std::memmove(slashed.fText + 8, request.fText + 7, static_cast<size_t>(request.fLength - 7));
            slashed.fText[7] = '/';
            slashed.fText[request.fLength + 1] = 0;
            KernelText_Free(&request);
            request = slashed;
        }
        if (glue->fPDF.fMode == 1 && TextEndsWithNoCase(request.fText, ".pdf")) {
            if (reuse == 0)
                CommOverload_NotifyNavigation();
            // The given text, not the request: its double-byte file names
            // are not percent-encoded.
            PDFService_LoadLocal(glue, url ? url : "");
            KernelText_Free(&request);
            return;
        }
        const char* given = url ? url : "";
        const size_t skip = std::strlen(given) > 7 && given[7] == '/' ? 8 : 7;
        GlueFixedText_Set(&glue->fSettings.fLocalFilePath, std::strlen(given) >= skip ? given + skip : "");
    }
    // Every navigation but the adjustment's own ends a running adjustment
    // before it loads.
    if (reuse == 0)
        CommOverload_NotifyNavigation();
    if (reuse == 1) {
        TKernelText current{};
        const bool same = EncodeDoubleByteURL(KernelText_Get(&wnd.fCurrentURL), &current) &&
                          std::strcmp(current.fText, request.fText) == 0;
        KernelText_Free(&current);
        if (same) {
            CGlueWindow* active = glue->fActiveWindow;
            if (active && active->fCoreWindow)
                TBrowser_WindowReload(CBrowserGlue_Browser(glue), active->fCoreWindow, 1);
            KernelText_Free(&request);
            (void)TBrowserMain_WakeUp(&glue->fMain);
            return;
        }
    }
    if (window && window->fCoreWindow) {
        (void)TBrowser_WindowSetLocationX(CBrowserGlue_Browser(glue), window->fCoreWindow, request.fText, 0, TOVA_CONTENT_BY_LOCATION,
                                          -1);
        (void)TBrowserMain_WakeUp(&glue->fMain);
    }
    KernelText_Free(&request);
}

// The log of the pane shown in a core window: the plate's host object is
// the glue window, whose pane window holds the drawing pane.
CPageLog** CommLogHost_PaneLogOf(void* window)
{
    auto* core = static_cast<TBrowserWindow*>(window);
    auto* glueWindow = static_cast<CGlueWindow*>(TPLPlate_GetHostWindow(&core->fRootPane));
    CPane* pane = glueWindow ? CPane_FromWindow(glueWindow->fPane) : nullptr;
    return pane ? &pane->fCommLog : nullptr;
}
