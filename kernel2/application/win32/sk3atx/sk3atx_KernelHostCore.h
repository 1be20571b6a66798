// Second-line host core: the engine glue behind the host window. It owns the
// engine heap, the browser and its main loop, the command handler, the
// display tables the engine draws through, the preference block and the
// switches the exports write, and the browser-window holders.
//
// The operator layer derives its own core from this one and supplies the
// two operator-layer operations; the library always makes the derived core.
#pragma once

#include "application/win32/hostlayer_Display.h"
#include "application/win32/hostlayer_FormControls.h"
#include "application/win32/hostlayer_PDFCommands.h"
#include "application/win32/hostlayer_PDFFiles.h"
#include "application/win32/hostlayer_PDFHost.h"
#include "application/win32/hostlayer_PlayerHost.h"
#include "application/win32/sk3atx/command/sk3atx_KernelCommandClient.h"
#include "application/win32/sk3atx/sk3atx_CertHandles.h"
#include "application/win32/sk3atx/sk3atx_CapturePage.h"
#include "application/win32/sk3atx/sk3atx_ContentsCapture.h"
#include "application/win32/sk3atx/services/sk3atx_HostWndServices.h"
#include "application/win32/sk3atx/sk3atx_KernelHostPrefs.h"
#include "application/win32/sk3atx/sk3atx_KernelHostServices.h"
#include "application/win32/sk3atx/traffic/sk3atx_HTTPLog.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "tova/libwww/browser/tova_browser_main.h"

namespace tova2 {

// Start-up results of the core (the control's result codes).
inline constexpr int32_t HOSTCORE_START_OK = 0;
inline constexpr int32_t HOSTCORE_NO_HEAP = 2;
inline constexpr int32_t HOSTCORE_BOOT_FAILED = 7;

inline constexpr int32_t HOSTCORE_ZOOM_NORMAL = 3;
inline constexpr int32_t HOSTCORE_ZOOM_COUNT = 7;

// A browser window with the native frame and pane windows it draws into;
// the browser names the root pane by the display's pane record.
struct CBrowserViewHolder {
    TBrowserWindow* fWindow;
    uint32_t fFrame;
    uint32_t fPane;
    CDisplayPane* fDisplayPane;
};

// The feature switches, stored as the exports give them.
struct THostFeatureSwitches {
    int32_t fSoundLib;
    int32_t fGetMovie;
    int32_t fMoviePlay;
    int32_t fSoundOnOff;
    int32_t fUseScript = 1;  // scripts run until the control says otherwise
    int32_t fUseCookie;
    int32_t fUseReferer;
    int32_t fUseWndAutorun;
};

class CKernelHostCore;

// The host's key listener, made with the core: a handset key pressed or
// released reaches the main window as key 0x10000 + its code (no
// character), a character as key 0x10000 with it. The operator layer's
// listener derives from it and answers characters itself (access keys).
class CHostKeyListener {
public:
    explicit CHostKeyListener(CKernelHostCore* core) : fCore(core) {}
    virtual ~CHostKeyListener() = default;
    CHostKeyListener(const CHostKeyListener&) = delete;
    CHostKeyListener& operator=(const CHostKeyListener&) = delete;
    virtual void OnKeyPress(int32_t code);
    virtual void OnKeyRelease(int32_t code);
    virtual void OnCharacter(int32_t character);

protected:
    CKernelHostCore* fCore;
};

class CKernelHostCore {
public:
    CKernelHostCore();
    virtual ~CKernelHostCore();
    CKernelHostCore(const CKernelHostCore&) = delete;
    CKernelHostCore& operator=(const CKernelHostCore&) = delete;

    // Non-zero on success.
    virtual tova_bool SetUpOperatorLayer() = 0;
    virtual void TearDownOperatorLayer() = 0;
    virtual tova_bool SetUpMainLoop();
    virtual void TearDownMainLoop();

    // 0, 2 (no engine heap) or 7 (engine, browser, timers, handler or loop).
    // A failed start takes down what it started: nothing is left running.
    int32_t Start(uint32_t kernel_window);
    void Stop();
    bool Running() const { return fRunning != 0; }

    // The main browser window over the kernel's window; none when the window
    // is missing, memory runs out or the browser window cannot be made.
    CBrowserViewHolder* NewMainView(TBrowserWindow* inherit);
    // A hidden view (frame and pane, neither a child nor visible) at the
    // rectangle under the parent (0: the desktop), its browser window
    // inheriting from `inherit`; none on failure, nothing left behind.
    CBrowserViewHolder* NewOffscreenView(uint32_t parent, const THostRect* rect, TBrowserWindow* inherit);
    void DeleteView(CBrowserViewHolder* holder);
    // A shown view inside the container's window for the capture page: a
    // browser window inheriting from `inherit`, or a viewer window.
    CBrowserViewHolder* NewCaptureView(uint32_t parent, const THostRect* rect, TBrowserWindow* inherit, bool viewer);
    CContentsCapture* Capture() { return &fCapture; }
    CCapturePage* CapturePage() { return &fCapturePage; }
    CCertHandles* CertHandles() { return &fCertHandles; }
    // The certificate list of the main window's root pane, none.
    const TCertList* MainCertList();

    // The main loop to limited processing (woken) and back, around every
    // script dialog the control shows.
    void BeginScriptDialog();
    void EndScriptDialog();
    // The kernel window's size; 0 by 0 without the window.
    void KernelWindowSize(int32_t* out_width, int32_t* out_height) const;

    // Character-set choice of SetCharcode: the forced set's id, -1 for the
    // automatic choice; other codes change nothing and come back as given.
    int32_t SetCharcode(int32_t code);
    // Stored when 0 to 6; the value given either way.
    int32_t SetZoomRate(int32_t index);
    // The cookie store emptied; the memory cache, then the disk cache. Both
    // do nothing while no browser runs.
    void ClearCookie();
    void SetDataSaveDirectory(const char* path);
    // The source text of the main window's root pane in a new kernel block
    // (NUL-terminated) into *out_text: 0, or 22 without a main view or a
    // source to give.
    int32_t GetPaneSourceText(char** out_text);
    CHostKeyListener* KeyListener() { return &fKeyListener; }
    const char* DataSaveDirectory() const { return fDataSaveDirectory.fText; }
    void ClearCache();
    int32_t ZoomIndex() const { return fZoom; }
    int32_t ForcedCharset() const { return fForcedCharset; }
    int32_t DefaultCharset() const { return fDefaultCharset; }

    // The SetPref* exports: each stores its value and, while the engine
    // runs, applies the whole block (1; 0 while it is not running or for a
    // missing value). SetPrefOSLocale also picks the label language and
    // answers the value; the heap size is only stored.
    int32_t SetPrefInteger(int32_t* field, const int32_t* value);
    int32_t SetPrefText(THostPrefText* field, const char* const* text);
    int32_t SetPrefLangset(const int32_t* value);
    // A feature switch the set carries: stored and applied; the value given.
    int32_t SetPrefSwitch(int32_t* field, int32_t value);
    void SetPrefUserAgent(const char* const* text);
    int32_t SetPrefOSLocale(const int32_t* value);
    void SetPrefFlashHeapSize(const int32_t* value);
    // The whole block as one preference set; 0 (nothing done) while the
    // engine is not running, else 1.
    int32_t ApplyPreferences();
    // The start-up set: the file channel, and the page maker's first words.
    void ApplyStartPreferences();
    // The browser's magnification at the zoom index, 1/256 units.
    int32_t Magnification() const;
    int32_t LanguageSet() const { return fLanguageSet; }
    int32_t DrawScrollbars() const { return fDrawScrollbars; }
    // Hands the communication-log record to the container (slot 26), unless
    // it was discarded or the SSL log is on.
    void EndHTTPLog();

    // Opens the URL in the main window (a local PDF file in the viewer); with
    // reloadIfSame a URL equal to the main window's current one reloads it.
    void SetLocation(const char* url, int32_t reloadIfSame);
    // Reopens the snippet card's or the mail template's page when one is
    // shown, then reloads the main window.
    void ReloadContents();
    void RestartAnimations();
    // A scroll code (0 a line up, 1 a line down) or 0xFFFF: the key was
    // handled here or takes default processing.
    int32_t MapKey(int32_t key, int32_t repeat, int32_t flags);

    TBrowser* Browser() { return fBrowser; }
    CKernelHostServices* Services() { return &fServices; }
    TBrowserMain* Main() { return &fMain; }

    THostFeatureSwitches fSwitches{};
    THostPrefBlock fPrefs{};
    THostPrefText fDataSaveDirectory{};
    CHostKeyListener fKeyListener{this};
    // The PDF notices' words; its PDF mode is the one PDF_SetPDFMode writes.
    TPDFHostCore fPDF{};
    // The local documents' words and what they use of the browser core.
    TPDFFilesState fPDFFiles{};
    TPDFFilesViewer fPDFFilesViewer{};
    // The PDF commands over that viewer and those words.
    CPDFCommands fPDFCommands;
    // The communication log of the page being loaded; the network peers'
    // texts reach it while the core runs.
    CHTTPLog fHTTPLog;
    // The oldest handsets' record of the response being received (slot 8).
    CResponseLog fResponseLog;
    int32_t fOSLocale = 0;
    int32_t fPlayerHeapSize = 0;
    int32_t fLogFullMode = 1;
    int32_t fLabelLanguage = 0;
    // Set when a downloaded snippet card asked for the default window.
    int32_t fDisplayEnlarged = 0;
    // The horizontal scroll of a main view zoomed in (indices 0 to 2).
    int32_t fHScrollPosition = 0;
    int32_t fHScrollStep = 0;
    int32_t fHScrollSteps = 0;

protected:
    TBrowser fBrowserRecord{};
    TBrowser* fBrowser = &fBrowserRecord;
    TBrowserMain fMain{};
    TBrowserTimerImpl fTimerImpl{};
    // The derived core hands its own command client over before the start.
    void UseCommandClient(CKernelCommandClient* client) { fCommandClient = client; }

    TBrowserCommandHandler fCommandHandler{};
    CKernelCommandClient fBaseCommandClient;
    CKernelCommandClient* fCommandClient = &fBaseCommandClient;
    CKernelHostServices fServices;
    TAWSDisplayProcs fDisplay{};
    TAWSEmbedInterface fEmbed{};
    TDisplayHost fDisplayHost{};
    TFormControlHost fFormControlHost{};
    TPlayerHostSide fPlayerHost{};
    TPDFHostSide fPDFHost{};
    TPDFCommandHost fPDFCommandHost{};
    TKernelHostWndServices fHostWndServices{};
    uint32_t fKernelWindow = 0;

private:
    void SetUpHostServices();
    void TearDownHostServices();
    CBrowserViewHolder* MakeView(uint32_t parent, const THostRect* rect, bool visible, TBrowserWindow* inherit,
                                 bool viewer = false);

    int32_t fRunning = 0;
    // What a start has brought up, so that a stop (also of a failed start)
    // takes down exactly that.
    bool fHeap = false;
    bool fNet = false;
    bool fDisplayUp = false;
    bool fEngine = false;
    bool fBrowserUp = false;
    bool fMainLoop = false;
    int32_t fForcedCharset = -1;
    int32_t fDefaultCharset = -1;
    int32_t fAppliedCharset = -1;  // the set the last applied preferences chose
    int32_t fZoom = HOSTCORE_ZOOM_NORMAL;
    int32_t fLanguageSet = TBROWSER_LANGSET_JAPANESE;
    int32_t fDrawScrollbars = 0;
    CContentsCapture fCapture{this};
    CCertHandles fCertHandles;
    CCapturePage fCapturePage{this};
};

// The engine timers of the host window (ids 100 to 109), given to the main loop.
int32_t HostEngineTimer_Set(TBrowserTimerImpl* impl, int32_t delay, TBrowserTimerProc proc, void* argument);
int32_t HostEngineTimer_Kill(TBrowserTimerImpl* impl, int32_t id);

// 1 when the window's root pane shows PDF content.
tova_bool HostCore_ShowsPDF(TBrowserWindow* window);

// The display cells of a snippet card's text laid out 20 cells a line.
int32_t HostCore_MeasureCardText(const char* text);
// The whole file in a new block of the memory tank with a 0 byte after it;
// none when it does not open, memory runs out or the read comes up short.
void* HostCore_ReadWholeFile(const char* path, int32_t* out_size);

// Tells the browser the native pixel-map types of the display depth.
void SetNativePixelMapTypes(TBrowser* browser, int32_t depth);

// Gives up the window class of the browser views (registered with the first view).
void HostCore_UnregisterViewClass();


}  // namespace tova2
