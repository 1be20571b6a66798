// Host layer: the browser glue, its browser windows, the key listener and the
// browser client.
//
// The glue owns the core browser: it starts the core on a heap area of its
// own, hands the core the host's procedures, keeps the preference block and
// the host settings, the window list and the PDF and card state, and ends the
// core again. It is an abstract base: the operator glue supplies Start and
// Stop and the client and key listener objects.
#pragma once

#include "application/win32/sk3atx/startup/sk3atx_BrowserData.h"
#include "package/brek/brek_viewers.h"
#include "package/tova/package/libfl3/flash_host.h"
#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"
#include "application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "application/win32/sk3atx/texts/sk3atx_Prefs.h"
#include "application/win32/sk3atx/texts/sk3atx_Text.h"
#include "tova/libplate/tova_plate.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_aws.h"

struct CBrowserGlue;
struct TKernelVirusCheck;
struct CBrowserWnd;
struct CGlueWindow;

inline constexpr int32_t kCoreHeapBytes = 0xA10000;  // 10,551,296
// One document's bytes may take this part of the tank (an eighth): more than the
// handsets' 1 MB page limit, and room left for making what came and for the
// log that tells the host the load was cut.
inline constexpr int32_t kDocumentShareOfTank = 8;
inline constexpr int32_t kGlueWindow_MaxListed = 5;
inline constexpr int32_t kGlueWindow_IdTableSize = 16;

// ---- Display interface records ---------------------------------------------------------
// The host fills both at start; the widget toolkit builds the record the core
// draws through over them.
void Win32GUI_InitAWSInterfaces(TAWSInterface* display, TAWSEmbedInterface* embed);
void Win32GUI_CreateSharedDIBHeader();
void Win32GUI_Finalize();

// ---- Browser windows ---------------------------------------------------------------------
enum : int32_t {
    kGlueWindow_Page = 0,
    kGlueWindow_Viewer = 1,
    kGlueWindow_HiddenPage = 16,
    kGlueWindow_HiddenViewer = 17,
};

struct CGlueWindow {
    TBrowserWindow* fCoreWindow;
    TAWSEventListener fListener;  // the window's listener, cleared while no core window is bound
    THostWindow fFrame;
    THostWindow fPane;
    // The page's drawing pane itself: a host that destroys its window tree
    // before ending the browser leaves the pane without a window to find it by.
    struct CPane* fPaneObject;
    int32_t fPaneKind;  // 1 snippet card, 2 HTML mail, else a page
    int32_t fKind;
    int32_t fKind2;
    int32_t fCreated;
    uint32_t fLastActivationTick;
    TKernelText fLocation;
    int32_t fPointerTimerId;
    int32_t fId;  // the window id the host knows it by; never an address
    int32_t fWidgetFocused;  // 1 while a widget of the toolkit has the focus in the window's page
};

// The window id of a window (0 for none) and the window of an id (none when
// no live window has it).
int32_t CGlueWindow_Id(const CGlueWindow* window);
CGlueWindow* CBrowserGlue_WindowFromId(CBrowserGlue* glue, int32_t id);

CGlueWindow* CBrowserGlue_CreatePageWindow(CBrowserGlue* glue, TBrowserWindow** opener);
CGlueWindow* CBrowserGlue_CreateViewerWindow(CBrowserGlue* glue, TBrowserWindow** out);
// A viewer or page window, also in the glue's list of windows; nil when
// either fails (nothing is left behind).
CGlueWindow* CBrowserGlue_CreateListedWindow(CBrowserGlue* glue, bool viewer, TBrowserWindow** out);
// Ends the window: its core window when one is still bound, then its pane,
// frame and texts. The list and the active window are the caller's.
void CGlueWindow_Delete(CBrowserGlue* glue, CGlueWindow* window);
int32_t CBrowserGlue_AddWindow(CBrowserGlue* glue, CGlueWindow* window);
bool CBrowserGlue_RemoveWindow(CBrowserGlue* glue, CGlueWindow* window);
int32_t CBrowserGlue_ListIndexOf(const CBrowserGlue* glue, const CGlueWindow* window);
int32_t CBrowserGlue_ActivateWindow(CBrowserGlue* glue, CGlueWindow* window);
int32_t CBrowserGlue_ActivateIndex(CBrowserGlue* glue, int32_t index);
void CBrowserGlue_ActivateMostRecent(CBrowserGlue* glue);
void CBrowserGlue_CloseWindow(CBrowserGlue* glue, CGlueWindow* window);
void CBrowserGlue_CloseAllWindows(CBrowserGlue* glue);
void CBrowserGlue_CloseByContent(CBrowserGlue* glue, CGlueWindow* window);
int32_t CBrowserGlue_CloseBrowserWindow(CBrowserGlue* glue, CGlueWindow* window);
void CBrowserGlue_ReplaceWindow(CBrowserGlue* glue, CGlueWindow* oldWindow, CGlueWindow* newWindow);
CGlueWindow* CBrowserGlue_FindByCoreWindow(CBrowserGlue* glue, const TBrowserWindow* coreWindow);
CGlueWindow* CBrowserGlue_FindByLocation(CBrowserGlue* glue, const char* url);
int32_t CBrowserGlue_ActiveContentKind(CBrowserGlue* glue);
TBrowserPane* CGlueWindow_RootPane(CBrowserGlue* glue, const CGlueWindow* window);
int32_t CBrowserGlue_SetWindowVPMode(CBrowserGlue* glue, TBrowserWindow* window, int32_t mode);
int32_t CBrowserGlue_ApplyVPMode(CBrowserGlue* glue);
// Removes the frame and pane class once the last window is gone.
void GlueWindow_UnregisterClass();

// ---- Key listener ---------------------------------------------------------------------------
struct CGlueKeyListener;
using TGlueKeyOp = tova_bool (*)(CGlueKeyListener* listener, void* target, void* target2, int32_t word,
                                 int32_t key, uint32_t modifiers);
struct TGlueKeyListenerClass {
    void (*fDestruct)(CGlueKeyListener* listener);
    TGlueKeyOp fOnKeyDown;
    TGlueKeyOp fOnKeyUp;
    TGlueKeyOp fOnKeyChar;
    TGlueKeyOp fFourth;
};
struct CGlueKeyListener {
    const TGlueKeyListenerClass* fClass;
    TBrowser* fBrowser;
    CBrowserWnd* fWnd;
    CBrowserGlue* fGlue;
};
extern const TGlueKeyListenerClass kGlueKeyListener_Base;
void CGlueKeyListener_Attach(CGlueKeyListener* listener, CBrowserGlue* glue);

// ---- Browser client --------------------------------------------------------------------------
struct CBrowserClient;
using TClientOp = int32_t (*)(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer);

// Slots of the client's operation table.
enum TClientSlot : int32_t {
    kClient_Destructor = 0,
    kClient_OnLoadRequest,
    kClient_OnInclusionQuery,
    kClient_OnDeferredLocation,
    kClient_OnPageMaker,
    kClient_OnHistoryMove,
    kClient_OnCookieConfirm,
    kClient_OnRedirectConfirm,
    kClient_OnPostConfirm,
    kClient_OnAuthentication,
    kClient_OnServerCertificate,
    kClient_OnClientCertificate,
    kClient_OnAlert,
    kClient_OnConfirm,
    kClient_OnPrompt,
    kClient_OnOpenWindow,
    kClient_OnCloseWindow,
    kClient_OnPlugin,
    kClient_OnWindowClosed,
    kClient_StartFileDownload,
    kClient_OnCommand20,
    kClient_OnMessage,
    kClient_OnSecureState,
    kClient_OnContentChanged,
    kClient_OnDocumentState,
    kClient_OnFocusChange,
    kClient_OnProgress,
    kClient_OnLoadError,
    kClient_OnCommand30,
    kClient_OnUnusedCommand,
    kClient_OnErrorNotice,
    kClient_OnUserCommandReply,
    kClient_OnUserCommand,
    kClient_BeforeDocumentState,
    kClient_SlotCount,
};

struct TBrowserClientClass {
    TClientOp fOps[kClient_SlotCount];
};

struct CBrowserClient {
    const TBrowserClientClass* fClass;
    int32_t fHostDialogs;
    TBrowser* fBrowser;
    CBrowserWnd* fWnd;
    CBrowserGlue* fGlue;
    // Texts of the last answer: the core reads them until the next command.
    TKernelText fAnswerText1;
    TKernelText fAnswerText2;
};

extern const TBrowserClientClass kBrowserClient_Base;
void CBrowserClient_Construct(CBrowserClient* client, const TBrowserClientClass* cls);
void CBrowserClient_Attach(CBrowserClient* client, CBrowserGlue* glue);
void CBrowserClient_ReleaseTexts(CBrowserClient* client);
// The base operations that the operator client calls from its own.
int32_t CBrowserClient_BaseReply(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer);
// Takes the command and answers nothing: the core goes on as without a client.
int32_t CBrowserClient_BaseNoReply(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer);
int32_t CBrowserClient_BaseAuthentication(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer);
int32_t CBrowserClient_BasePlugin(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer);
int32_t CBrowserClient_BaseStartFileDownload(CBrowserClient* client, TBrowserCommand* command,
                                             TBrowserAnswer* answer);
int32_t CBrowserClient_BaseErrorNotice(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer);

// The anchor event the handset raises for a content of a type no viewer
// shows, in place of its error notice: the event's kind and the number of its
// text (UIText_Get), or kind -1 when the type takes the default handling.
// `url` decides only for the streaming types, which count for "mms:"
// addresses. The generation picks the table (the BREK08-1st variant's
// below).
struct TDownloadNotice {
    int32_t fKind;
    int32_t fText;
};
TDownloadNotice CBrowserClient_DownloadNotice(int32_t type, const char* url);
// The BREK08-1st handsets know neither the scheduler's data nor the
// streaming types.
TDownloadNotice CBrowserClient_DownloadNotice_Brek081(int32_t type);
// A window that hands its loads to the host (a viewer, a capture) asked for a
// location: the host loads it in the same pane, then answers.
int32_t CBrowserClient_BaseDeferredLocation(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer);
// The command handler's procedure: hands each command to one client operation.
int32_t Glue_CommandProc(TBrowserCommandHandler* handler, TBrowserCommand* command, TBrowserAnswer* answer);

// ---- Host settings -------------------------------------------------------------------------
struct THostSettings {
    int32_t fUseScript;
    int32_t fUseCookie;
    int32_t fUseReferer;
    int32_t fUseWndAutorun;
    int32_t fZoomRate;
    int32_t fLangsetCore;  // the language set as the core codes it
    int32_t fUseHostsFile;
    int32_t fGetMovie;
    int32_t fMoviePlay;
    int32_t fSoundOnOff;
    int32_t fSoundLib;
    int32_t fFlashNum;
    int32_t fFlashFontMode;
    int32_t fFlashFontMin;
    int32_t fFlashFontMax;
    THostWindow fMainWnd;
    // The host's texts, kept whole for the library's life.
    THostText fHostsFilePath;
    THostText fSimulateMode;
    THostText fGpsLocationData;
    THostText fMyProfileData;
    THostText fDataSaveDirectory;
    TGlueFixedText fLocalFilePath;
    int32_t fCharcodeSet;     // the forced character set, -1 for automatic detection
    int32_t fDefaultCharset;  // the stored default character set
};

struct TDownloadRecord {
    int32_t fHelperStream;  // 0: no download to file runs
    CGlueWindow* fWindow;
    int32_t fAbort;
    TGlueFixedText fFileName;
    TGlueFixedText fPath;  // chosen by the host, empty until asked
    int32_t fDone;
    int32_t fTotal;
};

inline constexpr int32_t kGluePDF_ReportedErrorCapacity = 16;
struct TGluePDFState {
    int32_t fMode;
    int32_t fActive;
    int32_t fUIMode;
    int32_t fDataDirty;   // bit 0: the redistribution flag changed
    int32_t fMarksDirty;  // bit 0: bookmarks, marks or media texts changed
    int32_t fRedistributionAsked;  // 0: the document has not been asked yet
    int32_t fRedistribution;
    int32_t fScrollbarSize;
    // The PDF error kinds the operator glue already reported for the
    // current document (sk3atx_PDF.h).
    int32_t fReportedErrors[kGluePDF_ReportedErrorCapacity];
    int32_t fReportedErrorCount;
};

// ---- The glue ---------------------------------------------------------------------------------
struct TBrowserGlueClass {
    int32_t (*fStart)(CBrowserGlue* glue);          // 0 fails the start
    void (*fStop)(CBrowserGlue* glue);              // undoes fStart
    int32_t (*fInitMain)(CBrowserGlue* glue);       // 0 fails the start
    void (*fFinalizeMain)(CBrowserGlue* glue);
    void (*fOnCoreTimer)(CBrowserGlue* glue);       // after every core timer
    // The operator glue's window-shown and window-hidden operations.
    void (*fWindowShown)(CBrowserGlue* glue, TBrowserWindow* window);
    void (*fWindowHidden)(CBrowserGlue* glue, TBrowserWindow* window);
    // A window about to close, whoever closes it (nil: nothing to tell).
    void (*fWindowClosing)(CBrowserGlue* glue, CGlueWindow* window);
};

// The virtual pointer as last shown, and the platform cursor it drives.
struct TGluePointerState {
    int32_t fShape;
    int32_t fX;
    int32_t fY;
    int32_t fMappedX;
    int32_t fMappedY;
    // -1 until the first report: the platform cursor shows what it showed before, which may be either.
    int32_t fVisible = -1;
    int32_t fScrollX;
    int32_t fScrollY;
    int32_t fCursor;        // the cursor set last, 0 none
    int32_t fCursorHidden;  // 1 while the cursor is hidden
    int32_t fScreenX;       // where the cursor was moved to last
    int32_t fScreenY;
    int32_t fMoves;         // cursor moves so far
    uint32_t fEdges;        // the pointer edge flags of the page window (kGluePointer_EdgeMask)
};
// The virtual pointer's edge flags the glue keeps: bit 0 scrolled right, bit 1
// scrolled down from the top, bit 3 more content below.
inline constexpr uint32_t kGluePointer_EdgeMask = 0x0B;

struct TGlueWindowIdEntry {
    int32_t fId;
    CGlueWindow* fWindow;
};

struct CBrowserGlue {
    const TBrowserGlueClass* fClass;
    TBrowser* fInlineEditOwner;
    void* fInlineEditWindow;
    TBrowser fOwnBrowser;
    TFocusHandler fFocusHandlers[2];  // types 3 and 4
    int32_t fDDFLoaded;
    CGlueWindow* fWindows[kGlueWindow_MaxListed];
    int32_t fWindowCount;
    TPWSGlobalContext* fWidgetContext;
    // Nonzero when the page's form controls are the toolkit's components
    // over the host's panes, edited in place by the inline editor.
    int32_t fToolkitControls;
    int32_t fLoading;
    int32_t fErrorNotice;
    TBrowser* fBrowser;
    TBrowserMain fMain;
    CGlueWindow* fActiveWindow;
    CBrowserClient* fClient;
    CGlueKeyListener* fKeyListener;
    TAWSInterface fDisplayInterface;
    TAWSEmbedInterface fEmbedInterface;
    TBrowserTimerImpl fTimer;
    void* fCoreHeap;
    int32_t fStarted;
    TGluePrefs fPrefs;
    THostSettings fSettings;
    TDownloadRecord fDownload;
    TBrowserCommandHandler fCommandHandler;
    int32_t fLanguage;
    int32_t fLogOutputMode;
    int32_t fCloseRequest;
    TGluePDFState fPDF;
    CClipaViewer fClipaViewer;
    CHTMLMailBox fMailBox;
    int32_t fCaptureKind;
    int32_t fSSLLogTarget;
    int32_t fOperatorFields[5];
    TUIEventHandler fUIEventHandler;
    int32_t fPlateVPStarted;
    int32_t fVPMode;
    TFocusHandler fFocusHandler1;
    int32_t fCursors[3];
    // The display-interface procedure the virtual pointer stands in front of.
    int32_t (*fSavedDisplayProc)(void* a, void* b, void* c);
    TGluePointerState fPointer;
    TFlashInstanceTable* fFlashInstances;  // none until a player exists
    TGlueWindowIdEntry fWindowIds[kGlueWindow_IdTableSize];
    int32_t fNextWindowId;
    // What the start has set up, so that a failed start undoes exactly that.
    uint32_t fStartSteps;
    THostAreas fAreas;
    // The visits and history kept from the last browser for the next (sk3atx_BrowserData.h).
    TGlueKeptData fKeptData;
    // The build's own virus-checker factory while the check is on, and the
    // record that made it and destroys it.
    const void* fOwnVirusFactory;
    const TKernelVirusCheck* fOwnVirusCheck;
};

void CBrowserGlue_Construct(CBrowserGlue* glue, const TBrowserGlueClass* cls);
// 0 started, 2 no heap area, 7 the core failed to start (nothing stays set up).
// Whether the next start makes the page's form controls the toolkit's
// components (off: the host's native controls).
void CBrowserGlue_SetToolkitControls(tova_bool on);
int32_t CBrowserGlue_Initialize(CBrowserGlue* glue);
void CBrowserGlue_Finalize(CBrowserGlue* glue);
// The virus-check switch of the build's handsets: on registers the build's
// own checker factory with the browser (a build without one, the master,
// registers none); off takes it back, and the browser's end destroys it.
void CBrowserGlue_SetVirusCheck(CBrowserGlue* glue, tova_bool on);
// Lets go of the host's texts and of what the runs kept for the next start,
// at the library's end (they outlive every run, not the library).
void CBrowserGlue_ReleaseHostData(CBrowserGlue* glue);
TBrowser* CBrowserGlue_Browser(CBrowserGlue* glue);
int32_t CBrowserGlue_InitMain(CBrowserGlue* glue);
void CBrowserGlue_FinalizeMain(CBrowserGlue* glue);
void CBrowserGlue_OnCoreTimer(CBrowserGlue* glue);
void CBrowserGlue_SetPixelMapTypes(CBrowserGlue* glue, int32_t depth);
void CBrowserGlue_InitFocusHandlers(CBrowserGlue* glue);
// The widget context's notice that the focus entered a widget of a plate
// (none: left the widgets): the flag of the host window of the plate's root pane.
void Glue_PlateFocusNotify(void* data, void* plate, void* widget);
// Reads the virtual pointer's edge flags for the page window into the glue
// (0 without a virtual pointer, which is reported).
void CBrowserGlue_UpdatePointerEdges(TBrowser* browser, TBrowserWindow* window);
int32_t Glue_CharFallback(int32_t codePoint, int32_t charset, const char** text, int32_t* length);
// The host allocator handed to the tank: the platform's allocator.
void* HostMem_Alloc(int32_t size);
void* HostMem_Realloc(void* block, int32_t size);
void HostMem_Free(void* block);
// Test aid: while set, HostMem_Alloc refuses blocks of at least this size.
void HostMem_SetRefusal(int32_t minimumSize);

// The user-interface text of a number (0 to 183) in the glue's language,
// CP932, copied into `out`; an empty text for other numbers.
void GetGlueText(int32_t number, TKernelText* out);
