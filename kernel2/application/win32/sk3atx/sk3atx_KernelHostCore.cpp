// Second-line host core: start-up and teardown of the engine, the main
// browser window and the settings behind the exports.
#include "application/win32/sk3atx/sk3atx_KernelHostCore.h"

#include "application/win32/hostlayer_MelodyLib.h"
#include "application/win32/hostlayer_MemoryArea.h"
#include "kernel/generation.h"
#include "tova/libcodec/tova_decoder.h"
#include "tova/libtova/memory/tova_memory.h"
#include "package/brek2/package/tova_custom_i18nguess_brek.h"
#include "application/win32/hostlayer_PeerLog.h"
#include "application/win32/net/hostnet_Peers.h"
#include "application/win32/operator/hostop_Links.h"
#include "application/win32/pages/hostpages_Text.h"
#include "application/win32/pdfviewer/hostlayer_PDFViewer.h"
#include "application/win32/sk3atx/services/sk3atx_LabelText.h"
#include "application/win32/sk3atx/services/sk3atx_SSLLog.h"
#include "application/win32/sk3atx/services/sk3atx_URLText.h"
#include "application/win32/sk3atx/sk3atx_KernelHostWnd.h"
#include "application/win32/sk3atx/sk3atx_HelperStream_standin.h"
#include "application/win32/sk3atx/traffic/sk3atx_CommOverload.h"
#include "generation.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_ClockTimer.h"
#include "kernel/generation.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_Peer.h"
#include "kernel/generation.h"
#include "package/brek2/package/tova_browser_brek2.h"
#include "platform/sys/codepage.h"
#include "tova/libssl/cert/tova_cert_roots.h"
#include "tova/libwww/browser/tova_browser_services.h"
#include "tova/libwww/browser/tova_browser_api.h"
#include "tova/libwww/browser/tova_browser_standin.h"
#include "tova/libwww/browser/tova_viewer_window.h"
#include "tova/libwww/layout/tova_pmaker_html.h"

#include <climits>
#include <cstring>
#include <new>

namespace tova2 {

namespace {

// The kernel character-set ids that SetCharcode's codes 1 to 7 force.
constexpr int32_t kForcedCharsets[] = {30, 1, 3, 2, 4, 7, 10};

// Numerators and denominators of the zoom indices 0 to 6.
constexpr int32_t kZoomNumerator[HOSTCORE_ZOOM_COUNT] = {8, 4, 2, 1, 3, 1, 1};

THostOwnClass gViewClass{"KernelBrowserView", {}, false};

intptr_t ViewProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return HostWnd_DefaultProc(window, message, wParam, lParam);
}

constexpr int32_t kCardLineCells = 20;

// A double-byte character begins at `i`: a pictogram pair or a lead byte of
// the code page, with a byte after it.
bool DoubleByteAt(const uint8_t* text, int32_t length, int32_t i)
{
    if (i < 0 || i + 1 >= length)
        return false;
    const uint8_t lead = text[i];
    const uint8_t second = text[i + 1];
    if (lead == 0xF8 && second >= 0x9F && second <= 0xFC)
        return true;
    if (lead == 0xF9 && ((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFC)))
        return true;
    return plat::IsAnsiLeadByte(lead);
}

}  // namespace

int32_t HostCore_MeasureCardText(const char* text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    const auto length = int32_t(std::strlen(text));
    int32_t n = length;
    int32_t count = 0;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t byte = bytes[i];
        const bool inDouble = DoubleByteAt(bytes, length, i) || DoubleByteAt(bytes, length, i - 1);
        if ((byte == '\r' || byte == '\n') && !inDouble) {
            n += kCardLineCells - 1 - count;
            if (byte == '\r' && i + 1 < length && bytes[i + 1] == '\n') {
                --n;
                ++i;
            }
            count = 0;
        } else if (count == kCardLineCells - 1) {
            if (DoubleByteAt(bytes, length, i)) {
                ++n;
                ++i;
            }
            count = 0;
        } else {
            ++count;
        }
    }
    return n;
}

// One whole-file read serves the host: the card and mail pages' reader.
void* HostCore_ReadWholeFile(const char* path, int32_t* out_size)
{
    int32_t length = 0;
    char* block = PageText_ReadFile(path, INT32_MAX - 1, &length);
    if (block)
        *out_size = length;
    return block;
}

void SetNativePixelMapTypes(TBrowser* browser, int32_t depth)
{
    TNativePixelMapType types[2];
    DisplayDepth_NativePixelMapTypes(depth, types);
    for (const TNativePixelMapType& type : types)
        TBrowser_SetNativePixelMapType(browser, type.fKind, type.fType);
}

void HostCore_UnregisterViewClass() { HostWnd_UnregisterOwnClass(gViewClass); }

namespace {

// The SSL log's lines go to the container's log.
void SSLLogToContainer(const char* url, const char* text) { KernelHostWnd()->NotifyAddLog(url, text); }

// The build's handsets: what its browser core, page maker and layout do
// otherwise than the newest handsets' (nothing for the master's record).
void ApplyGeneration(TBrowser* browser)
{
    const TKernelGeneration& generation = Kernel_Generation();
    browser->fRules = generation.fBrowserCoreRules;
    browser->fEditorRules = generation.fEditorRules;
    browser->fDepotClass.fStyleBaseFromPane =
        (generation.fBrowserCoreRules & TOVA_BROWSER_RULE_STYLE_BASE_PANE) ? tova_true : tova_false;
    // The class outlives the browser: a start with another record must not
    // keep the last one's rule.
    uint32_t& maker = TBrowser_HTMLPageMakerClass()->fFlags;
    maker = (maker & ~uint32_t(TOVA_PAGEMAKER_CLASS_NO_SCRIPTS)) | generation.fPageMakerFlags;
}

// What the form-control windows tell the core and the container. The pane
// scroll and the progressing-window count wait for the browser's panes and
// windows; the host core has no button face yet.
void FormControlAction(void* user, const TBrowserActionEvent* action)
{
    TBrowser_NotifyActionEvent(static_cast<CKernelHostCore*>(user)->Browser(),
                               action->fPane ? action->fPane->fWindow : nullptr, action);
}

// What the display's pane windows ask of the pages they show.
CKernelHostCore* HostOf(void* user) { return static_cast<CKernelHostCore*>(user); }
TBrowserPane* PaneOf(void* core_pane) { return static_cast<TBrowserPane*>(core_pane); }

void PanePaint(void* user, void* core_pane, plat::gfx::DrawContext* dc, const TRect* rect)
{
    TBrowser_PanePaint(HostOf(user)->Browser(), PaneOf(core_pane), dc, rect);
}
void PaneScrollBy(void* user, void* core_pane, int32_t dx, int32_t dy)
{
    (void)TBrowser_PaneScrollBy(HostOf(user)->Browser(), PaneOf(core_pane), dx, dy);
}
void PaneScrollTo(void* user, void* core_pane, int32_t x, int32_t y)
{
    (void)TBrowser_PaneScrollTo(HostOf(user)->Browser(), PaneOf(core_pane), x, y);
}
void PaneScrollPosition(void*, void* core_pane, int32_t* x, int32_t* y)
{
    *x = PaneOf(core_pane)->fPageLayout.fScrollX;
    *y = PaneOf(core_pane)->fPageLayout.fScrollY;
}
void PaneMouse(void* user, void* core_pane, int32_t kind, int32_t x, int32_t y, uint32_t modifiers)
{
    TBrowser* browser = HostOf(user)->Browser();
    TBrowserPane* pane = PaneOf(core_pane);
    switch (kind) {
    case TAWS_EVENT_MOUSE_DOWN: TBrowser_PaneNotifyMouseDown(browser, pane, x, y, 0, modifiers); break;
    case TAWS_EVENT_MOUSE_UP: TBrowser_PaneNotifyMouseUp(browser, pane, x, y, 0, modifiers); break;
    default:
        if (modifiers & TAWS_MODIFIER_DRAG)
            TBrowser_PaneNotifyMouseDrag(browser, pane, x, y, modifiers & ~TAWS_MODIFIER_DRAG);
        else
            TBrowser_PaneNotifyMouseMove(browser, pane, x, y, modifiers);
        break;
    }
}
void PaneAction(void* user, void* core_pane, uintptr_t input)
{
    TBrowserPane* pane = PaneOf(core_pane);
    const TBrowserActionEvent action{TAWS_EVENT_ACTION, pane, 0, int32_t(input)};
    TBrowser_NotifyActionEvent(HostOf(user)->Browser(), pane->fWindow, &action);
}
void PaneResize(void* user, void* core_pane) { (void)TBrowser_PaneResize(HostOf(user)->Browser(), PaneOf(core_pane)); }
tova_bool PaneMouseEvents(void* user) { return HostOf(user)->fPrefs.fEnableMouseEvent != 0; }

void FormControlFeedbackKey(void*, int32_t key, int32_t down) { KernelHostWnd()->NotifyFeedbackKeyEvent(key, down); }

// The windows give the state already mapped from the input mode; the host
// window maps input modes, so the state goes back to its mode (-1: none).
void FormControlNxStyleState(void*, int32_t state) { KernelHostWnd()->NotifyNxStyleState(state >= 0 ? state + 1 : 0); }

void FormControlFocused(void*, plat::WindowHandle window)
{
    if (window)
        KernelHostWnd()->OnFormControlFocus(window, nullptr);
    else
        KernelHostWnd()->OnFormControlBlur();
    KernelHostWnd()->NotifyCurrentFocusedControl(int32_t(window));
}

plat::WindowHandle FormControlHostWindow(void*) { return KernelHostWnd()->Window(); }

// The animation player's services of the host window: the simulated
// handset's values the SetTerm* exports wrote, vibration, text input and
// error notices. The terminal clock, the settings, the host's own pages and
// the operator package's services wait for their parts; the player then
// refuses them.
tova_bool PlayerUseTerminalInfo(void*) { return KernelHostWnd()->fTerminal.fUseTerminalInfo != 0; }
tova_bool PlayerPhoneWaitMode(void*) { return KernelHostWnd()->IsPhoneWaitMode(); }
int32_t PlayerTerminalTimeSetting(void*) { return KernelHostWnd()->fTerminal.fUseSetTime; }
void PlayerTerminalClock(void*, TPlayerClock* out)
{
    const plat::LocalTime t = ClockTimer_LocalTime(TerminalClockNow(&KernelHostWnd()->fTerminal));
    *out = TPlayerClock{t.year, t.month, t.day, t.dayOfWeek, t.hour, t.minute, t.second};
}

// The kernel's dates follow the handset's clock while it runs and terminal
// information is on; a clock never set would date everything 1970.
bool TerminalDate(plat::LocalTime* out)
{
    const CTerminalClock& clock = KernelHostWnd()->fTerminal;
    if (clock.fUseTerminalInfo == 0 || clock.fTimer == 0)
        return false;
    *out = ClockTimer_LocalTime(TerminalClockNow(&clock));
    return true;
}

int32_t PlayerTerminalValue(void*, PlayerTerminal which)
{
    const CTerminalClock& terminal = KernelHostWnd()->fTerminal;
    switch (which) {
    case PlayerTerminal::Battery: return terminal.fBatteryLevel;
    case PlayerTerminal::BatteryMax: return terminal.fBatteryMax;
    case PlayerTerminal::Signal: return terminal.fSignalLevel;
    case PlayerTerminal::SignalMax: return terminal.fSignalMax;
    case PlayerTerminal::Volume: return terminal.fVolumeLevel;
    case PlayerTerminal::VolumeMax: return terminal.fVolumeMax;
    case PlayerTerminal::PowerMode: return terminal.fPowerMode;
    }
    return 0;
}

void PlayerStartVibration(void*, uint16_t on_ms, uint16_t off_ms, uint16_t count)
{
    KernelHostWnd()->StartVibrate(on_ms, off_ms, count);
}

void PlayerStopVibration(void*) { KernelHostWnd()->StopVibrate(); }

void PlayerStartInputText(void*, const char* text, int32_t length, int32_t max_length, uint32_t flags)
{
    (void)KernelHostWnd()->BeginPlayerTextInput(text, length, max_length, int32_t(flags));
}

void PlayerNotifyError(void*, int32_t number, int32_t level) { (void)KernelHostWnd()->NotifyFlashError(number, level); }

// The message box and the anchor event of the host layer's modules.
int32_t HostMessageBox(void*, const char* text, const char* caption, int32_t flags)
{
    return KernelHostWnd()->NotifyShowMessageBox(text, caption, flags);
}

void HostAnchorEvent(void*, int32_t type, const char* text) { KernelHostWnd()->NotifyAnchorEvent(type, text); }

// The PDF notices' services of the host window and the browser. The notice
// queue (a user command the operator client answers), the password and
// temporary-path questions, the extension files, the history step, the
// search, the state refresh, the splash timer and the page location wait
// for their parts; without them the notices that need one are dropped.
int32_t PDFMessageBox(void*, const char* text, int32_t flags)
{
    return KernelHostWnd()->NotifyShowMessageBox(text, "", flags);
}

const char* PDFText(void*, int32_t number) { return GetLabelText(number); }
// What the PDF commands ask: the main window shows PDF content, the splash
// picture is up, and a label in a message box (its answer is not used).
tova_bool PDFShowsContent(void*)
{
    CBrowserViewHolder* main = KernelHostWnd()->MainView();
    return main && main->fWindow ? HostCore_ShowsPDF(main->fWindow) : 0;
}
tova_bool PDFSplashShown(void* user) { return static_cast<CKernelHostCore*>(user)->fPDF.fSplash ? 1 : 0; }
void PDFCommandBox(void* user, int32_t label, int32_t flags) { (void)PDFMessageBox(user, PDFText(user, label), flags); }
void PDFSearchResult(void*, int32_t result) { (void)KernelHostWnd()->PDF_NotifySearchResult(result); }
void PDFDispStateChanged(void*) { (void)KernelHostWnd()->PDF_NotifyDispStateChanged(); }
void PDFAddLog(void*, const char* url, const char* text) { KernelHostWnd()->NotifyAddLog(url, text); }
void PDFWakeUp(void* user) { (void)TBrowser_CallWakeUp(static_cast<CKernelHostCore*>(user)->Browser()); }
int32_t PDFProgressingWindows(void* user)
{
    return TBrowser_NumOfProgressingWindows(static_cast<CKernelHostCore*>(user)->Browser());
}
void PDFClearHistory(void* user)
{
    CBrowserViewHolder* view = KernelHostWnd()->MainView();
    if (view)
        (void)TBrowser_WindowHistoryClear(static_cast<CKernelHostCore*>(user)->Browser(), view->fWindow, 1, 1);
}
int32_t PDFPassword(void*, char* out, int32_t size) { return KernelHostWnd()->PDF_NotifyPDFPassword(out, size); }
tova_bool PDFTemporaryPath(void*, char* out, int32_t size)
{
    return KernelHostWnd()->PDF_NotifyGetTemporaryPath(out, size) ? tova_true : tova_false;
}
int32_t PDFLoadLocalDDF(void*, const char* name, char* pdf_path, int32_t size)
{
    return KernelHostWnd()->PDF_NotifyLoadLocalDDF(name, pdf_path, size);
}
void PDFSetTimer(void*, int32_t, int32_t milliseconds, TPDFTimerProc proc)
{
    KernelHostWnd()->SetPDFSplashTimer(milliseconds, proc);
}
void PDFKillTimer(void*, int32_t) { KernelHostWnd()->KillPDFSplashTimer(); }

// The notices wait in the browser's queue as user commands, which the
// operator client answers; the reply releases the notice's block.
void (*gPDFNoticeRelease)(void* block) = nullptr;

void ReleasePDFNotice(TBrowserCommand* command)
{
    if (gPDFNoticeRelease && command->fUser.fData)
        gPDFNoticeRelease(command->fUser.fData);
}

tova_bool PDFPostUserCommand(void* user, int32_t code, void* block, void (*release)(void* block))
{
    gPDFNoticeRelease = release;
    return TBrowser_PostUserCommand(static_cast<CKernelHostCore*>(user)->Browser(), code, 0, nullptr, nullptr,
                                    ReleasePDFNotice, nullptr, block);
}

}  // namespace

// The PDF commands act on the core's own words, also before a start (the
// PDF mode is set then).
CKernelHostCore::CKernelHostCore()
{
    fPDFCommandHost = TPDFCommandHost{this, PDFShowsContent, PDFSplashShown, PDFCommandBox};
    fPDFCommands.Bind(&fPDFCommandHost, &fPDFFilesViewer, &fPDFFiles, &fPDF);
}

CKernelHostCore::~CKernelHostCore() = default;

tova_bool CKernelHostCore::SetUpMainLoop()
{
    if (!TBrowserMain_Initialize(&fMain, fBrowser, &fTimerImpl, this))
        return tova_false;
    fMainLoop = true;
    return tova_true;
}

void CKernelHostCore::TearDownMainLoop()
{
    if (!fMainLoop)
        return;
    TBrowser_BREK2_FinalizeMain(&fMain);
    fMainLoop = false;
}

// The host layer's modules reach the host window and the browser through
// these tables while the core runs.
void CKernelHostCore::SetUpHostServices()
{
    fFormControlHost = TFormControlHost{.fUser = this,
                                        .fNotifyActionEvent = FormControlAction,
                                        .fFeedbackKey = FormControlFeedbackKey,
                                        .fNxStyleState = FormControlNxStyleState,
                                        .fFocusedControl = FormControlFocused,
                                        .fHostWindow = FormControlHostWindow};
    FormControls_SetHost(&fFormControlHost);
    fPlayerHost = TPlayerHostSide{.fUser = this,
                                  .fUseTerminalInfo = PlayerUseTerminalInfo,
                                  .fPhoneWaitMode = PlayerPhoneWaitMode,
                                  .fTerminalValue = PlayerTerminalValue,
                                  .fTerminalTimeSetting = PlayerTerminalTimeSetting,
                                  .fTerminalClock = PlayerTerminalClock,
                                  .fStartVibration = PlayerStartVibration,
                                  .fStopVibration = PlayerStopVibration,
                                  .fStartInputText = PlayerStartInputText,
                                  .fNotifyPlayerError = PlayerNotifyError};
    PlayerHost_SetHost(&fPlayerHost);
    fPDFHost = TPDFHostSide{.fUser = this,
                            .fViewerOps = PDFViewer_HostOps(),
                            .fMessageBox = PDFMessageBox,
                            .fText = PDFText,
                            .fPassword = PDFPassword,
                            .fSearchResult = PDFSearchResult,
                            .fDispStateChanged = PDFDispStateChanged,
                            .fAddLog = PDFAddLog,
                            .fTemporaryPath = PDFTemporaryPath,
                            .fLoadLocalDDF = PDFLoadLocalDDF,
                            .fPostUserCommand = PDFPostUserCommand,
                            .fWakeUp = PDFWakeUp,
                            .fSetTimer = PDFSetTimer,
                            .fKillTimer = PDFKillTimer};
    PDFHost_SetHost(&fPDFHost, &fPDF);
    fPDFFilesViewer = TPDFFilesViewer{};
    fPDFFilesViewer.fProgressingWindows = PDFProgressingWindows;
    fPDFFilesViewer.fClearHistory = PDFClearHistory;
    fPDFFilesViewer.fUser = this;
    PDFFiles_Bind(&fPDFFilesViewer, &fPDFFiles);
    PDFViewer_BindTable(&fPDFFilesViewer);
    fPDFCommands.Bind(&fPDFCommandHost, &fPDFFilesViewer, &fPDFFiles, &fPDF);
    fHostWndServices = TKernelHostWndServices{this, HostMessageBox, HostAnchorEvent};
    KernelHostWnd_SetServices(&fHostWndServices);
    PeerTime_SetDateSource(TerminalDate);
}

void CKernelHostCore::TearDownHostServices()
{
    FormControls_SetHost(nullptr);
    PlayerHost_SetHost(nullptr);
    PDFHost_SetHost(nullptr, nullptr);
    PDFHost_SetViewerTable(nullptr, nullptr);
    PDFFiles_Bind(nullptr, nullptr);
    KernelHostWnd_SetServices(nullptr);
    PeerTime_SetDateSource(nullptr);
}

namespace {

// The running core's logs, which the peers' plain procedures reach; the
// response record only on the oldest handsets.
CHTTPLog* gPeerLog = nullptr;
CResponseLog* gResponseLog = nullptr;

void LogStatus(int32_t status)
{
    gPeerLog->SetHTTPLogStatusCode(status);
    if (gResponseLog)
        gResponseLog->SetResponseStatusCode(status);
}
void LogHeader(const char* name, const char* value)
{
    gPeerLog->AddHTTPLogResponseHeader(name, value);
    if (gResponseLog)
        gResponseLog->AddResponseHeader(name, value);
}
void LogResponseData(const char* data, int32_t length)
{
    if (!gResponseLog)
        return;
    const CResponseLogRecord* record = gResponseLog->Record();
    if (record && !record->fResponseText)
        gResponseLog->AddResponseText(data, length);
    else
        gResponseLog->AddResponseBody(data, length);
}
void LogPostData(const char* data, int32_t length) { gPeerLog->AddHTTPLogPostData(data, length); }
void LogNote1(const char* tag) { gPeerLog->AddHTTPLogNote(tag); }
void LogNote2(const char* tag, const char* attribute) { gPeerLog->AddHTTPLogNote(tag, attribute); }
void LogNote3(const char* tag, const char* attribute, const char* value)
{
    gPeerLog->AddHTTPLogNote(tag, attribute, value);
}
void LogRequest(const char* url, int32_t url_length, const char*, int32_t)
{
    gPeerLog->AddHTTPLogRequest();
    gPeerLog->SetHTTPLogRequestURL(url, url_length);
}

constexpr THostCommLog kPeerLog = {LogStatus, LogHeader,  LogPostData, LogNote1,
                                   LogNote2,  LogNote3,   LogRequest,  LogResponseData};

void ReportResponse(void*, const char* text, int32_t type)
{
    (void)KernelHostWnd()->CallRaw(&TCallbackProcs::NotifyAddHTTPLog, 0, text, type);
}

void AddLog(void*, const char* url, const char* text) { KernelHostWnd()->NotifyAddLog(url, text); }
void AddSSLLogLine(const char* url, const char* text) { KernelHostWnd()->NotifyAddLog(url, text); }

// The trust store's text, NUL-ended, in a new vhandle (nil when it cannot be read).
tova_vhandle ReadTrustStore(int32_t* out_length)
{
    *out_length = 0;
    const tova_file file = tovaFileOpenPeer(TOVA_CERT_SYSTEM_ROOTS_FILE, TOVA_FILE_MODE_READ);
    if (file == tova_file_nil)
        return tova_vhandle_nil;
    constexpr int32_t kChunk = 65536;
    tova_vhandle text = tova_std_vhandle_alloc(kChunk + 1);
    int32_t n = 0;
    while (text) {
        char* bytes = static_cast<char*>(tova_std_vhandle_lock(text));
        n = tovaFileReadPeer(file, bytes + *out_length, kChunk);
        tova_std_vhandle_unlock(text);
        if (n <= 0)
            break;
        *out_length += n;
        if (!tova_std_vhandle_realloc(text, *out_length + kChunk + 1)) {
            tova_std_vhandle_free(text);
            text = tova_vhandle_nil;
        }
    }
    (void)tovaFileClosePeer(file);
    if (text && n < 0) {
        tova_std_vhandle_free(text);
        text = tova_vhandle_nil;
    }
    return text;
}

// The built-in roots go into the browser's SSL class; a database that does
// not open, or no trust store, leaves the class without them.
void ImportBuiltInRoots(TBrowser* browser)
{
    TCertList* list = nullptr;
    if (TBrowser_OpenCertDB(browser, &list) != TOVA_E_OK)
        return;
    int32_t length = 0;
    const tova_vhandle text = ReadTrustStore(&length);
    if (text) {
        (void)TCertList_ImportBuiltInRoots(list, static_cast<const char*>(tova_std_vhandle_lock(text)), length);
        tova_std_vhandle_unlock(text);
        tova_std_vhandle_free(text);
    }
    (void)TBrowser_CloseCertDB(browser, list);
}

tova_bool OverloadBusy(void*) { return KernelHostWnd()->IsBrowserBusy() ? tova_true : tova_false; }
void OverloadOpen(void*, const char* url) { KernelHostWnd()->Core()->SetLocation(url, 1); }
void OverloadEnd(void*, int32_t state) { KernelHostWnd()->NotifyAdjustCommOverloadEnd(state); }

}  // namespace

static void ApplyGenerationRules()
{
    const TKernelGeneration& generation = Kernel_Generation();
    tova_std_memory_use_manager(generation.fMemoryManager);
    IJGJPEGDecoder_SetRules((generation.fJPEGHeaderProbe ? TOVA_JPEG_RULE_HEADER_PROBE : 0u) |
                            (generation.fJPEGScaleRoundUp ? TOVA_JPEG_RULE_SCALE_ROUND_UP : 0u));
    TJapaneseGuess_WeighCommaStop(generation.fGuessCommaStop ? tova_true : tova_false);
}

void CKernelHostCore::EndHTTPLog()
{
    fHTTPLog.EndHTTPLog(AddLog, nullptr);
    fResponseLog.EndResponseLog();
}

int32_t CKernelHostCore::Start(uint32_t kernel_window)
{
    if (fRunning)
        return HOSTCORE_BOOT_FAILED;
    fRunning = 1;
    fKernelWindow = kernel_window;
    // The area and the memory manager over it come up together: nothing of
    // the engine runs before the manager, so the order does not show. The
    // build's own manager, where it has one, is chosen before that start.
    ApplyGenerationRules();
    if (!HostMemory_Start()) {
        Stop();
        return HOSTCORE_NO_HEAP;
    }
    fHeap = true;
    gPeerLog = &fHTTPLog;
    if (Kernel_Generation().fHostLayerOldest) {
        fResponseLog.SetReport(ReportResponse, nullptr);
        gResponseLog = &fResponseLog;
    }
    HostCommLog_Set(&kPeerLog);
    (void)StartSSLLogMode(0);
    SetSSLLogSink(AddSSLLogLine);
    fCommandClient->Attach(fBrowser, KernelHostWnd(), &fServices);
    // The platform's sockets need no start of their own; the listener
    // window is the peer's.
    TCPPeer_SetFixedSockets(Kernel_Generation().fHostGlueOlder ? tova_true : tova_false);
    PDFFile_SetCopyTrace(Kernel_Generation().fHostGlueOlder ? tova_true : tova_false);
    (void)tovaNetInitializePeer();
    fNet = true;
    fDisplayHost.fHostWindow = kernel_window;
    fDisplayHost.fUser = this;
    // The focus steps of the vertical bar wait for the window's focus moves.
    fDisplayHost.fPane = {.fPaint = PanePaint,
                          .fScrollBy = PaneScrollBy,
                          .fScrollTo = PaneScrollTo,
                          .fScrollPosition = PaneScrollPosition,
                          .fFocusScroll = nullptr,
                          .fMouse = PaneMouse,
                          .fAction = PaneAction,
                          .fResize = PaneResize,
                          .fMouseEvents = PaneMouseEvents};
    Display_Initialize(&fDisplayHost, &fDisplay, &fEmbed);
    SetUpHostServices();
    fDisplayUp = true;
    {
        char folder[260] = "";
        KernelHostCore_SetTemporaryPath(KernelHostWnd()->PDF_NotifyGetTemporaryPath(folder, sizeof folder) ? folder : "");
    }
    Tova_Initialize();
    fEngine = true;
    if (!TBrowser_StandardInitialize(fBrowser)) {
        Stop();
        return HOSTCORE_BOOT_FAILED;
    }
    fBrowserUp = true;
    // The cookie store and the link texts link no generation record: they
    // read their rules from their own words.
    if (Kernel_Generation().fCookieDomainsOldest)
        TBrowser_HTTPStreamClass(fBrowser)->fCookieJar.fDomainRules = TOVA_HTTPCOOKIE_DOMAINS_OLDEST;
    OperatorClient_UseOldestMailLinks(Kernel_Generation().fMailLinksOldest ? tova_true : tova_false);
    ApplyGeneration(fBrowser);
    // A build's own SSL ways go in before the first connection.
    if (const TKernelSSLBuild* ssl = Kernel_Generation().fSSLBuild; ssl && !ssl->fSetUp(&fBrowser->fSSL)) {
        Stop();
        return HOSTCORE_BOOT_FAILED;
    }
    // The depot and the package link no generation record: the build's
    // rules are copied into them here.
    fBrowser->fDepotClass.fOlderRules = Kernel_Generation().fPageDepotOlder ? tova_true : tova_false;
    // The operator package attaches before the first page, by the build's rules.
    if (!TBrowser_BREK2_SetOlderRules(fBrowser, Kernel_Generation().fOperatorPackageOlder ? tova_true : tova_false) ||
        !TBrowser_BREK2_Setup(fBrowser, nullptr)) {
        Stop();
        return HOSTCORE_BOOT_FAILED;
    }
    TBrowser_BREK2_SetLinkCheckMode(fBrowser, tova_true);
    TBrowser_SetCharacterFallback(fBrowser, CharacterFallback);
    if (!RegisterDownloadTypes(fBrowser, [](void* browser, int32_t type) {
            return TBrowser_HelperAppRegisterCommandTypeAvail(static_cast<TBrowser*>(browser), type, nullptr);
        })) {
        Stop();
        return HOSTCORE_BOOT_FAILED;
    }
    CommOverloadMeter()->SetHost({this, OverloadBusy, OverloadOpen, OverloadEnd});
    CommOverloadMeter()->ClearCommOverload();
    TBrowser_SetAWSInterface(fBrowser, &fDisplay, nullptr);
    TBrowser_SetAWSInterfaceX(fBrowser, 1, &fDisplay, &fEmbed);
    SetNativePixelMapTypes(fBrowser, KernelHostWnd()->DisplayHeader()->fDepth);
    // A placeholder that cannot be made leaves the layout its empty box.
    (void)TBrowser_SetDefaultImage(fBrowser);
    if (!TBrowserTimerImpl_Initialize(&fTimerImpl, HostEngineTimer_Set, HostEngineTimer_Kill, this) ||
        !TBrowserCommandHandler_Initialize(&fCommandHandler, fBrowser, HandleBrowserCommand, fCommandClient) ||
        !SetUpMainLoop()) {
        Stop();
        return HOSTCORE_BOOT_FAILED;
    }
    (void)TBrowserMain_SetDefaultCommandHandler(&fMain, &fCommandHandler);
    (void)TBrowser_EnableRedirectDialog(fBrowser);
    (void)TBrowser_EnablePostDialog(fBrowser);
    (void)TBrowser_EnableAuthDialog(fBrowser);
    (void)TBrowser_EnableServerCertConfirmDialog(fBrowser);
    (void)TBrowser_EnableClientCertSelectDialog(fBrowser);
    // The one load of the melody library: the animation player's engine
    // plays through the library loaded here.
    MelodyLib_Load(fSwitches.fSoundLib);
    ImportBuiltInRoots(fBrowser);
    SetSSLLogSink(SSLLogToContainer);
    (void)StartSSLLogMode(0);
    (void)TBrowser_SP_Initialize();
    return HOSTCORE_START_OK;
}

void CKernelHostCore::Stop()
{
    // The capture views are browser windows; the tasks and the certificate
    // handles' copies are kernel blocks.
    fCapture.DeleteAllTasks();
    fCapturePage.EndCapture();
    fCertHandles.ReleaseAll();
    SetSSLLogSink(nullptr);
    MelodyLib_Unload();
    TearDownMainLoop();
    if (fBrowserUp) {
        TBrowser_BREK2_Finalize(fBrowser);
        TBrowser_StandardFinalize(fBrowser);
    }
    fBrowserUp = false;
    if (fEngine)
        Tova_Finalize();
    fEngine = false;
    if (fDisplayUp) {
        TearDownHostServices();
        Display_Finalize();
    }
    fDisplayUp = false;
    if (gPeerLog == &fHTTPLog) {
        HostCommLog_Set(nullptr);
        gPeerLog = nullptr;
        gResponseLog = nullptr;
    }
    if (fHeap) {
        // The records live in the kernel's memory: they go unsent with it.
        fHTTPLog.DropHTTPLog();
        fResponseLog.DropResponseLog();
        HostMemory_End();
    }
    fHeap = false;
    if (fNet)
        (void)tovaNetFinalizePeer();
    fNet = false;
    fKernelWindow = 0;
    fRunning = 0;
}

CBrowserViewHolder* CKernelHostCore::NewMainView(TBrowserWindow* inherit)
{
    if (!fKernelWindow || !HostWnd_Exists(fKernelWindow) || !fBrowserUp)
        return nullptr;
    THostRect rect = HostWnd_ClientRect(fKernelWindow);
    int32_t width = rect.fRight - rect.fLeft;
    if (fZoom < HOSTCORE_ZOOM_NORMAL) {
        fHScrollPosition = 0;
        fHScrollSteps = 10;
        fHScrollStep = (kZoomNumerator[fZoom] - 1) * width / 10;
        width *= kZoomNumerator[fZoom];
    }
    else if (fZoom > HOSTCORE_ZOOM_NORMAL)
        width = (7 - fZoom) * (width / 4);
    rect.fRight = rect.fLeft + width;
    CBrowserViewHolder* holder = MakeView(fKernelWindow, &rect, true, inherit);
    if (holder)
        TBrowser_WindowSetProgressiveDisplayMode(fBrowser, holder->fWindow, 0);
    return holder;
}

CBrowserViewHolder* CKernelHostCore::NewOffscreenView(uint32_t parent, const THostRect* rect, TBrowserWindow* inherit)
{
    if (!fBrowserUp || !rect || rect->fRight <= rect->fLeft || rect->fBottom <= rect->fTop)
        return nullptr;
    return MakeView(parent, rect, false, inherit);
}

CBrowserViewHolder* CKernelHostCore::NewCaptureView(uint32_t parent, const THostRect* rect, TBrowserWindow* inherit,
                                                    bool viewer)
{
    if (!fBrowserUp || !parent || !rect || rect->fRight <= rect->fLeft || rect->fBottom <= rect->fTop)
        return nullptr;
    return MakeView(parent, rect, true, inherit, viewer);
}

CBrowserViewHolder* CKernelHostCore::MakeView(uint32_t parent, const THostRect* rect, bool visible,
                                              TBrowserWindow* inherit, bool viewer)
{
    if (!HostWnd_RegisterOwnClass(gViewClass, ViewProc))
        return nullptr;
    auto* holder = static_cast<CBrowserViewHolder*>(tova_std_memory_zeroalloc(int32_t(sizeof(CBrowserViewHolder))));
    if (!holder)
        return nullptr;
    const char* name = HostWnd_OwnClassName(gViewClass);
    holder->fFrame = parent ? HostWnd_CreateChild(name, parent, rect, visible) : HostWnd_CreateTopLevel(name, rect, false);
    // The pane fills the frame; its bitmap is what the page draws into.
    holder->fDisplayPane = holder->fFrame ? Display_CreateChildPane(holder->fFrame, rect->fRight - rect->fLeft,
                                                                    rect->fBottom - rect->fTop)
                                          : nullptr;
    holder->fPane = holder->fDisplayPane ? holder->fDisplayPane->fWindow : 0;
    if (holder->fPane && viewer)
        holder->fWindow = TBrowser_NewViewerWindow(fBrowser, holder, holder->fFrame,
                                                   reinterpret_cast<TDisplayHandle>(holder->fDisplayPane));
    else if (holder->fPane)
        holder->fWindow = TBrowser_WindowNewWithInherit(fBrowser, holder, holder->fFrame,
                                                        reinterpret_cast<TDisplayHandle>(holder->fDisplayPane), inherit);
    if (holder->fWindow && holder->fWindow->fRootPane)
        Display_AttachPane(holder->fDisplayPane, holder->fWindow->fRootPane);
    if (!holder->fWindow) {
        DeleteView(holder);
        return nullptr;
    }
    return holder;
}

const TCertList* CKernelHostCore::MainCertList()
{
    CBrowserViewHolder* main = fRunning ? KernelHostWnd()->MainView() : nullptr;
    TBrowserWindow* window = main ? main->fWindow : nullptr;
    return window ? TBrowser_PaneCertList(fBrowser, window->fRootPane) : nullptr;
}

void CKernelHostCore::DeleteView(CBrowserViewHolder* holder)
{
    if (!holder)
        return;
    if (holder->fWindow)
        TBrowser_WindowDelete(fBrowser, holder->fWindow);
    if (holder->fDisplayPane)
        Display_DestroyTopPane(holder->fDisplayPane);
    if (holder->fFrame)
        HostWnd_Destroy(holder->fFrame);
    tova_std_memory_free(holder);
}

void CKernelHostCore::BeginScriptDialog()
{
    (void)TBrowserMain_SwitchToLimitedProcess(&fMain);
    (void)TBrowserMain_WakeUp(&fMain);
}

void CKernelHostCore::EndScriptDialog() { (void)TBrowserMain_SwitchToNormalProcess(&fMain); }

void CKernelHostCore::KernelWindowSize(int32_t* out_width, int32_t* out_height) const
{
    *out_width = 0;
    *out_height = 0;
    if (!fKernelWindow || !HostWnd_Exists(fKernelWindow))
        return;
    const THostRect r = HostWnd_ScreenRect(fKernelWindow);
    *out_width = r.fRight - r.fLeft;
    *out_height = r.fBottom - r.fTop;
}

int32_t CKernelHostCore::SetCharcode(int32_t code)
{
    if (code == 0) {
        fForcedCharset = -1;
        fDefaultCharset = fAppliedCharset;
        return -1;
    }
    if (code < 1 || code > 7)
        return code;
    fForcedCharset = kForcedCharsets[code - 1];
    return fForcedCharset;
}

void CKernelHostCore::ClearCookie()
{
    if (fBrowserUp)
        (void)TBrowser_ClearCookieEntries(fBrowser);
}

namespace {

TBrowserWindow* MainBrowserWindow()
{
    CBrowserViewHolder* view = KernelHostWnd()->MainView();
    return view ? view->fWindow : nullptr;
}

constexpr int32_t kHandsetKeyBase = 0x10000;
constexpr int32_t kNoCharacter = 0xFFFF;

}  // namespace

void CHostKeyListener::OnKeyPress(int32_t code)
{
    (void)TBrowser_WindowNotifyKeyPress(fCore->Browser(), MainBrowserWindow(), kHandsetKeyBase + code, kNoCharacter,
                                        0);
}

void CHostKeyListener::OnKeyRelease(int32_t code)
{
    (void)TBrowser_WindowNotifyKeyRelease(fCore->Browser(), MainBrowserWindow(), kHandsetKeyBase + code,
                                          kNoCharacter, 0);
}

void CHostKeyListener::OnCharacter(int32_t character)
{
    (void)TBrowser_WindowNotifyKeyPress(fCore->Browser(), MainBrowserWindow(), kHandsetKeyBase, character, 0);
}

int32_t CKernelHostCore::GetPaneSourceText(char** out_text)
{
    *out_text = nullptr;
    TBrowserWindow* window = MainBrowserWindow();
    TBrowserPane* root = window ? window->fRootPane : nullptr;
    const int32_t length = root ? TBrowser_WindowGetPaneSource(fBrowser, window, root, nullptr) : -1;
    if (length < 0)
        return SK3ATX_ERROR_PANE_SRC_NOT_AVAILABLE;
    auto* text = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!text)
        return SK3ATX_ERROR_PANE_SRC_NOT_AVAILABLE;
    // The second call fills what the first one measured.
    const int32_t filled = TBrowser_WindowGetPaneSource(fBrowser, window, root, text);
    text[filled >= 0 && filled <= length ? filled : 0] = 0;
    *out_text = text;
    return 0;
}

void CKernelHostCore::SetDataSaveDirectory(const char* path)
{
    HostPrefText_Set(&fDataSaveDirectory, path ? path : "", path ? int32_t(std::strlen(path)) : 0);
}

void CKernelHostCore::ClearCache()
{
    if (!fBrowserUp)
        return;
    (void)TBrowser_ClearL1Cache(fBrowser);
    (void)TBrowser_ClearL2Cache(fBrowser);
}

int32_t CKernelHostCore::SetZoomRate(int32_t index)
{
    if (index >= 0 && index < HOSTCORE_ZOOM_COUNT)
        fZoom = index;
    return index;
}

}  // namespace tova2
