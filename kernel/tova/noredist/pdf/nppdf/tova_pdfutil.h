// One PDF viewer: the glue handle, the document's sparse store, and the
// requests that bring it the byte ranges the glue names, within the held-data
// limit (dmax) and the per-pass request limit (rmax).
#pragma once

#include "common/docjoin_interface.h"
#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/nsplugin/tova_npapi.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_transfer.h"

enum : uint32_t {
    TOVA_PDFUTIL_DISPLAY_ACTIVITY = 0x10,
    TOVA_PDFUTIL_UPDATE_PENDING = 0x20,  // the window was invalidated and waits to be painted
    TOVA_PDFUTIL_EXTERNAL_DRAWING = 0x40,  // the view goes into the caller's pixel map
    TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION = 0x80,
    TOVA_PDFUTIL_STOP_PROGRESS = 0x400,
    TOVA_PDFUTIL_LINK_PENDING = 0x800,
    TOVA_PDFUTIL_OUTLINE_PENDING = 0x1000,
    TOVA_PDFUTIL_ABORT_ACTION = 0x2000,
    TOVA_PDFUTIL_PASSWORD_GIVEN_UP = 0x4000,
    TOVA_PDFUTIL_PURGE_ALLOWED = 0x10000,
    TOVA_PDFUTIL_PURGE_REFUSED = 0x20000,
    TOVA_PDFUTIL_WORK_PENDING = 0x40000,
    TOVA_PDFUTIL_RECEIVED_INFODICT = 0x80000,
    TOVA_PDFUTIL_NOBLOCK_SUSPENDED = 0x200000,
    TOVA_PDFUTIL_RECEIVED_HINTTABLE = 0x400000,
    TOVA_PDFUTIL_RECEIVED_OUTLINES = 0x800000,
    TOVA_PDFUTIL_RECEIVED_NAMEDDESTS = 0x1000000,
    TOVA_PDFUTIL_RECEIVED_LOGSTRUCT = 0x2000000,
    TOVA_PDFUTIL_RECEIVED_ALL = 0x80000 | 0x400000 | 0x800000 | 0x1000000 | 0x2000000,
    // A layer's jump the glue may refuse for want of data: a refusal goes to the layer.
    TOVA_PDFUTIL_JUMP_ARMED = 0x80000000,
};

enum : uint32_t {
    TOVA_PDFUTIL_MODEFLAG_RANGE = 0x20,
    TOVA_PDFUTIL_MODEFLAG_SEARCH = 0x40,
};

enum : uint32_t {
    TOVA_PDFUTIL_DISPLAYFLAG_ABORT_ACTION = 0x2,
};

// Display bits.
enum : uint32_t {
    TOVA_PDFUTIL_DISPLAY_GEOMETRY_KNOWN = 0x1,
    TOVA_PDFUTIL_DISPLAY_REDRAW_REQUESTED = 0x10,
    TOVA_PDFUTIL_DISPLAY_IDLE_IN_REDRAW = 0x20,
    TOVA_PDFUTIL_DISPLAY_BEGUN = 0x100,
    TOVA_PDFUTIL_DISPLAY_ENDED_UNSHOWN = 0x200,
    TOVA_PDFUTIL_DISPLAY_REDRAWN_UNSHOWN = 0x400,
    TOVA_PDFUTIL_DISPLAY_BEGIN_SENT = 0x800,
    TOVA_PDFUTIL_DISPLAY_WAIT_NAMEDDESTS = 0x1000,
    TOVA_PDFUTIL_DISPLAY_SOMETHING_SHOWN = 0x10000,
    TOVA_PDFUTIL_DISPLAY_DESTROYED = 0x20000,
    TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN = 0x40000000,
};

enum : uint32_t {
    TOVA_PDFUTIL_ZOOM_CHANGED = 0x8,
    TOVA_PDFUTIL_LAYOUT_COLUMN = 0x100,
    TOVA_PDFUTIL_LAYOUT_FACING = 0x200,
};

enum : int32_t {
    TOVA_PDFSTATE_CHECK_HTTPHEADER = 1,
    TOVA_PDFSTATE_CHECK_CONTENT_LENGTH = 2,
    TOVA_PDFSTATE_FIRSTPAGE_SIZE = 3,
    TOVA_PDFSTATE_OPENING = 4,
    TOVA_PDFSTATE_LINEARIZATION_KNOWN = 5,
    TOVA_PDFSTATE_WAIT_OPEN = 6,
    TOVA_PDFSTATE_NO_RANGE = 8,
    TOVA_PDFSTATE_READ_ONLY_FIRSTPAGE = 10,
    TOVA_PDFSTATE_OPEN_FIRSTPAGE = 11,
    TOVA_PDFSTATE_OPEN_FILE = 13,
    TOVA_PDFSTATE_WHOLE_CONTENT = 12,
    TOVA_PDFSTATE_OPEN_FILE_PAGE = 14,
    TOVA_PDFSTATE_OPENED = 15,
    TOVA_PDFSTATE_DISPLAY = 16,
    TOVA_PDFSTATE_DONE = 17,
};

enum : int32_t {
    TOVA_PDFSEARCH_FLAG_ABORTSEARCH = 0x40,
};

enum : int32_t {
    TOVA_PDFMES_CREATED = 0,
    TOVA_PDFMES_DESTROYED = 1,
    TOVA_PDFMES_REQUEST_PASSWORD = 2,
    TOVA_PDFMES_REQUEST_PASSWORD_AGAIN = 3,
    TOVA_PDFMES_ERROR_NO_LENGTH = 4,
    TOVA_PDFMES_CONFIRM_LARGE_CONTENT = 5,
    TOVA_PDFMES_ERROR_NO_RANGE = 7,
    TOVA_PDFMES_ERROR_TOO_LARGE = 9,
    TOVA_PDFMES_NOTIFY_FIRSTPAGE_ONLY = 10,
    TOVA_PDFMES_ERROR_HTTP = 13,
    TOVA_PDFMES_WARN_FIRSTPAGE_TOO_LARGE = 14,
    TOVA_PDFMES_DISPLAY_BEGIN = 17,
    TOVA_PDFMES_DISPLAY_END = 18,
    TOVA_PDFMES_DISPLAY_DONE = 31,
    TOVA_PDFMES_ACTION_ABORTED = 12,
    TOVA_PDFMES_CONFIRM_PURGE = 15,
    TOVA_PDFMES_CONFIRM_DOWNLOAD = 6,
    TOVA_PDFMES_ERROR_PASSWORD = 11,
    TOVA_PDFMES_ERROR_NEWDOC = 16,
    TOVA_PDFMES_SEARCH_RESULT = 22,
    TOVA_PDFMES_ERROR_MEMORY_FULL = 29,
};

inline constexpr int32_t TOVA_PDFUTIL_REQUEST_CHARGE = 256;
inline constexpr int32_t TOVA_PDFUTIL_BLOCK = 4096;

// The viewer's own components around the page.
enum : uint32_t {
    TOVA_PDFUTIL_DISPLAYFLAG_RANGE = 0x1,
    TOVA_PDFUTIL_COMPO_VSCROLL = 0x4,
    TOVA_PDFUTIL_COMPO_HSCROLL = 0x8,
    TOVA_PDFUTIL_COMPO_PROGRESS = 0x10,
    TOVA_PDFUTIL_COMPO_PAGENUM = 0x20,
    TOVA_PDFUTIL_COMPO_SCALE = 0x40,
    TOVA_PDFUTIL_COMPO_DEBUGMAP = 0x80,
    TOVA_PDFUTIL_COMPO_DEBUGKB = 0x100,
    TOVA_PDFUTIL_COMPO_ALL = 0x1FC,
};

enum : uint32_t { TOVA_PDFSCROLL_VERTICAL = 0x1, TOVA_PDFSCROLL_HORIZONTAL = 0x2, TOVA_PDFSCROLL_DISABLED = 0x4 };

struct TPDFScrollBar {
    uint32_t fFlags;
    int32_t fBarWidth;
    TRect fTrack;
    TRect fThumb;
};

struct TPDFStatusCompo {
    TRect fRect;
    int32_t fValue;  // percent, current page or document size; -1 when not known
    int32_t fCount;  // page count
    int32_t fFont;
};

// Link modes: what the pointer over the page does.
enum : int32_t {
    TOVA_PDFLINKMODE_NORMAL = 0,
    TOVA_PDFLINKMODE_SELECT = 1,
    TOVA_PDFLINKMODE_TEXT = 2,
    TOVA_PDFLINKMODE_GLUE3 = 3,
    TOVA_PDFLINKMODE_TRACK = 4,
};

struct TPDFUtil;
struct TContent;
struct TContentClass;
struct TNSPlugin;
struct TWWWPixelMap;

// A step's answer that sends the view to the first page.
constexpr int32_t TOVA_E_FIRSTPAGE = -21;
// What the viewer tells its host; the values are filled for the codes that carry them.
struct TPDFUtilMessage {
    int32_t fCode;
    int32_t fValue;
    int32_t fSecondValue;
};
// The host's message procedure: the answer to a message (0 accepts).
using TPDFUtilMessageProc = int32_t (*)(void* host, TPDFUtil* viewer, const TPDFUtilMessage* message);
// Hooks a layer above the viewer sets directly on it.
// Draws over what was painted of the view, in the port's coordinates;
// `origin` is where the window's top-left lies in the port.
using TPDFUtilAfterPaintProc = void (*)(TPDFUtil* viewer, void* port, const TRect* origin, const TRect* rect);
// A non-zero answer refuses the response with that answer.
using TPDFUtilCheckContentProc = int32_t (*)(TPDFUtil* viewer, TContent* content);
// 1 when the viewer has a fresh glue handle, 0 when not.
using TPDFUtilRestartProc = int32_t (*)(TPDFUtil* viewer);
// Told of every end of display activity, with the glue's record.
using TPDFUtilProgressEndProc = void (*)(TPDFUtil* viewer, TDocJoinWord* record);
// Told when the viewer stops or falls idle.
using TPDFUtilStopProc = void (*)(TPDFUtil* viewer);
// Given the viewer's commands to the layer (TOVA_PDFCOMMAND_*).
using TPDFUtilCommandProc = int32_t (*)(TPDFUtil* viewer, int32_t command);
enum : int32_t { TOVA_PDFCOMMAND_FIRSTPAGE_READY = 15, TOVA_PDFCOMMAND_PREV_PAGEVIEW_STATE = 18 };
// Given the glue's view reports and, while a layer's jump is armed, its
// notice of an unauthorised action.
using TPDFUtilSideEffectHook = void (*)(TPDFUtil* viewer, TDocJoinWord* record);

// The viewer is its transfers' record: the glue handle, the store, the mode
// bits, nmax, rmax and the time slice are kept there.
struct TPDFUtil : TPDFTransfer {
    NPP fNPP;
    NPWindow* fWindow;
    NPStream* fNPStream;
    int32_t fState;
    uint32_t fFlag;
    uint32_t fDisplayFlag;
    int32_t fSearchFlag;
    // The 16-bit text and the pages of the search the glue runs, to tell a
    // new one from it.
    char* fSearchText;
    int32_t fSearchTextLength;
    int32_t fSearchFirst, fSearchLast;
    int32_t fPMax, fDMax;
    int32_t fCacheLimit;
    TDocJoinGluePref fGluePref;
    uint32_t fDisplayBits;
    int32_t fDisplayNesting;
    int32_t fMinScale, fMaxScale;
    int32_t fPendingPage;
    uint32_t fVisitedStates;
    int32_t fAbortWord;
    int32_t fBusyCount;
    int32_t fTickCount;
    void* fHost;
    TPDFUtilMessageProc fMessageProc;
    // Wakes the browser's idle processing once the instance timer is armed.
    void (*fWakeProc)(uintptr_t host_data);
    // A layer's record kept with the viewer, freed by its procedure when the
    // viewer goes.
    void* fUserData;
    void (*fUserDataDeleteProc)(void* user_data);
    int32_t fLinkMode;
    int32_t fSelectionAnchor;
    int32_t fViewX, fViewY;
    int32_t fDeviceWidth, fDeviceHeight;
    TWWWPixelMap* fExternalPixelMap;  // the caller's, while drawing goes there
    TRect fViewRect;
    TRect fVisibleRect;
    TRect fExtentRect;
    TPDFScrollBar fVScroll, fHScroll;
    TPDFStatusCompo fProgress, fSpacer, fPageNumber, fScaleCompo, fDebugMap, fDebugKB;
    int32_t fScrollBarWidth;
    int32_t fDebugBarWidth;
    int32_t fPageNumberWidth, fScaleWidth, fComponentHeight, fComponentFont;
    uint32_t fMessageFlags;  // bit 0 open error reported, bit 1 outline preparation running
    int32_t fPageRequest;    // a page whose bytes are still on their way, -1 none
    int32_t fPixelType;
    TDocJoinPageViewState fPendingView;
    int32_t fViewStateSwitch;
    TString fPassword;
    TContent* fStreamContent;
    NPWindow fPaintWindow;  // a windowless viewer's window: the pane it is painted into  // the document stream's content while its first response is examined
    int32_t fSoftLimit;
    uint32_t fBackgroundColor;  // the grey of the pixel type
    int32_t fRedrawDelay;
    TPDFUtilAfterPaintProc fAfterPaintProc;
    TPDFUtilCheckContentProc fCheckContentProc;
    TPDFUtilRestartProc fRestartProc;
    TPDFUtilProgressEndProc fProgressEndProc;
    TPDFUtilStopProc fStopProc;
    TPDFUtilCommandProc fCommandProc;
    TPDFUtilSideEffectHook fSideEffectHook;
    // The host's instance item, locked while the viewer calls out: the
    // record moves between calls.
    TNSPlugin* fHostRegistry;
    tova_pix fHostInstance;
    int32_t fHostLocks;
};

struct TWWWPixelMap;
struct TWWWPixelMapModule;
TWWWPixelMapModule* TPDFUtil_PixelMapModule();

// The glue and its host services: 0, or 5 when they cannot be brought up.
int32_t TPDFPlugin_Initialize();
// 1 when the glue is up.
tova_bool TPDFPlugin_ClassInit();
// The glue goes down before its host table.
void TPDFPlugin_ClassFin();

TPDFUtil* TPDFUtil_New(void* host, TPDFUtilMessageProc message_proc);
// A layer's record kept with the viewer, freed by its procedure when the
// viewer goes (not when it restarts).
void TPDFUtil_SetUserData(TPDFUtil* self, void* data, void (*delete_proc)(void* data));
void* TPDFUtil_UserData(const TPDFUtil* self, void (**out_delete_proc)(void* data));
void TPDFUtil_SetSideEffectHook(TPDFUtil* self, TPDFUtilSideEffectHook hook);
// Stops all loading and activity, then frees the viewer.
void TPDFUtil_Delete(TPDFUtil* self);
TDocJoin* TPDFUtil_GlueHandle(const TPDFUtil* self);
// A fresh glue handle (the document gone) under the same settings, host
// links, window and layer record: 1, or 0 when no handle can be made.
int32_t TPDFUtil_DefaultRestart(TPDFUtil* self);
// The restart procedure's answer, the default one's without a layer's.
int32_t TPDFUtil_Restart(TPDFUtil* self);
// Keeps the host's instance item still and known to the NPP across a call
// that may reach the host; the pairs nest.
void TPDFUtil_LockInstance(TPDFUtil* self);
void TPDFUtil_UnlockInstance(TPDFUtil* self);
int32_t TPDFUtil_NotifyCode(TPDFUtil* self, int32_t code);
void TPDFUtil_StopWith(TPDFUtil* self, int32_t code);
// The store's procedures for reading by ranges; the viewer takes the store over.
void TPDFUtil_SetRangeMode(TPDFUtil* self, TScatterContent* store);

// 0 all held, -3 requested (or stopped for a question), -1 refused, -6.
int32_t TPDFUtil_RequestByteRange(TPDFUtil* self, int32_t ignored, tova_bool keep, TScatterRangeListK* list);
void PDFUtil_NotifyNoBlockProc(void* viewer, int32_t offset);
int32_t TPDFUtil_PageRangeRemainder(TPDFUtil* self, int32_t offset);
int32_t TPDFUtil_SideEffectProc(void* viewer, TDocJoinWord* record);
// One idle step: the answers written into the store, the glue's time
// slice, the data it wants, the document's states. The delay comes back 0
// when the step is to run again at once, INT_MAX when all is idle.
int32_t TPDFUtil_Step(TPDFUtil* self, int32_t* delay = nullptr);
// The glue's time slice while it draws or is busy; at rest it closes the
// redraw cycle and answers 0 with the delay INT_MAX.
int32_t TPDFUtil_Progress(TPDFUtil* self, int32_t* delay);
void TPDFUtil_RecordState(TPDFUtil* self, int32_t state);
void TPDFUtil_Resume(TPDFUtil* self);
// Arms the instance timer at once; without a host instance the work-pending
// bit alone tells the caller's loop to step again.
void TPDFUtil_Schedule(TPDFUtil* self);
// Begins a document on the stream's content, read whole: 0, -2/-3 pending,
// or an error (-6 no memory, -1 no content behind the stream).
int32_t TPDFUtil_Start(TPDFUtil* self, NPStream* stream);
int32_t TPDFUtil_StartContent(TPDFUtil* self, TContent* content);
// The viewer's store for a document at the URL (none for a local one), of a
// length when known: 0, -6, or -1 when it has one already.
int32_t TPDFUtil_NewScatterContent(TPDFUtil* self, TURLString url, int32_t length);
// Moves the document through its states as far as the data allows.
int32_t TPDFUtil_Advance(TPDFUtil* self);
// The instance timer's procedure: one step, then the timer re-armed at once
// while anything is pending, disarmed when idle.
void TPDFUtil_IdleProc(NPP npp);
void TPDFUtil_Abort(TPDFUtil* self);
void TPDFUtil_ReleaseStream(TPDFUtil* self);
void TPDFUtil_GlueResult(TPDFUtil* self, int32_t result);
// Paints the part of the update rectangle the view covers into the port: 0
// drawn, -1 without a window.
int32_t TPDFUtil_Paint(TPDFUtil* self, void* port, const TRect* rect);
// Draws the view into the caller's pixel map instead of the window (which
// shows grey meanwhile), at the map's size; none goes back to the window.
// 0, or -1 before the document is shown.
int32_t TPDFUtil_SetExternalPixelMap(TPDFUtil* self, TWWWPixelMap* map);
int32_t TPDFUtil_DrawView(TPDFUtil* self, void* port, const TRect* origin, const TRect* rect);
int32_t TPDFUtil_RequestRedraw(TPDFUtil* self);
// The glue's progress, in the synchronous slice of the page and zoom
// commands: whether display activity began.
tova_bool TPDFUtil_ProgressSlice(TPDFUtil* self);

// ---- View commands ----
int32_t TPDFUtil_GoToPage(TPDFUtil* self, int32_t page);
int32_t TPDFUtil_GoPage(TPDFUtil* self, int32_t delta);
int32_t TPDFUtil_GoFirstPage(TPDFUtil* self);
int32_t TPDFUtil_GoLastPage(TPDFUtil* self);
int32_t TPDFUtil_SetScale(TPDFUtil* self, int32_t scale);
void TPDFUtil_SetRotation(TPDFUtil* self, int32_t degrees);
void TPDFUtil_RotateBy(TPDFUtil* self, int32_t delta);
int32_t TPDFUtil_NumPages(TPDFUtil* self);
int32_t TPDFUtil_MostVisiblePage(TPDFUtil* self);
tova_bool TPDFUtil_IsWhollyAvailable(TPDFUtil* self);
// Whether the bytes of a page are all held: 0 (with the answer), -1 without
// a document, -6.
int32_t TPDFUtil_CheckHintTable(TPDFUtil* self, int32_t page, tova_bool* out_ready);
int32_t TPDFUtil_IsPageReady(TPDFUtil* self, int32_t page, tova_bool* out_ready);
// Starts or goes on with a search for the text (in `charset`), over the
// visible pages only with flag 0x10: 0, -8 (nothing to search for), -1, -6.
// Its end comes back as message 22 with the glue's result.
int32_t TPDFUtil_Search(TPDFUtil* self, const char* text, int32_t length, int32_t charset, int32_t flags);
void TPDFUtil_EndSearch(TPDFUtil* self);
void TPDFUtil_ClearSearch(TPDFUtil* self);
void TPDFUtil_SearchEnded(TPDFUtil* self, int32_t result);
int32_t TPDFUtil_Scale(TPDFUtil* self);
int32_t TPDFUtil_ScrollDown(TPDFUtil* self, int32_t amount);
int32_t TPDFUtil_ScrollUp(TPDFUtil* self, int32_t amount);
int32_t TPDFUtil_ScrollDownOnly(TPDFUtil* self, int32_t amount);
int32_t TPDFUtil_ScrollRight(TPDFUtil* self, int32_t amount);
int32_t TPDFUtil_ScrollLeft(TPDFUtil* self, int32_t amount);
// The device size kept in the viewer and given to the glue.
void TPDFUtil_SetDeviceSize(TPDFUtil* self, int32_t width, int32_t height);

int32_t TPDFUtil_SetPosition(TPDFUtil* self, int32_t which, int32_t x, int32_t y);
void TPDFUtil_ScrollToPagePoint(TPDFUtil* self, int32_t page, double x, double y, int32_t kind);
int32_t TPDFUtil_SetZoomType(TPDFUtil* self, int32_t type);
int32_t TPDFUtil_ZoomType(TPDFUtil* self);
int32_t TPDFUtil_Rotation(TPDFUtil* self);
int32_t TPDFUtil_SetSinglePageLayout(TPDFUtil* self);
int32_t TPDFUtil_SetColumnLayout(TPDFUtil* self);
int32_t TPDFUtil_SetFacingLayout(TPDFUtil* self);
int32_t TPDFUtil_SavePendingPosition(TPDFUtil* self);
int32_t TPDFUtil_RestorePendingPosition(TPDFUtil* self);
int32_t TPDFUtil_ActivateOutline(TPDFUtil* self, int32_t item);
// The page and page-space point under a view point: 0, or -5 outside the
// view or the pages.
int32_t TPDFUtil_MapViewPoint(TPDFUtil* self, int32_t x, int32_t y, int32_t* out_page, double* out_x, double* out_y);
// The view position with the device size, the page rectangle and size: 1.
int32_t TPDFUtil_ViewGeometry(TPDFUtil* self, TRect* out_view, TDocJoinRect* out_page_rect, int32_t* out_page_width,
                           int32_t* out_page_height);
int32_t TPDFUtil_ContentLength(TPDFUtil* self);
int32_t TPDFUtil_HeldLength(TPDFUtil* self);
int32_t TPDFUtil_TotalPageExtent(TPDFUtil* self);
int32_t TPDFUtil_SavePageViewState(TPDFUtil* self, int32_t anchor, TDocJoinPageViewState* out_state);
int32_t TPDFUtil_RestorePageViewState(TPDFUtil* self, const TDocJoinPageViewState* state, tova_bool now);
void TPDFUtil_LoadPageViewState(TPDFUtil* self, const void* saved);
void TPDFUtil_SetPendingPagePosition(TPDFUtil* self, int32_t page, int32_t anchor, double x, double y);
void TPDFUtil_SetPendingPage(TPDFUtil* self, int32_t page);
void TPDFUtil_SetPendingPosition(TPDFUtil* self, double x, double y);
void TPDFUtil_SetPendingScale(TPDFUtil* self, int32_t scale);
void TPDFUtil_SetPendingZoomType(TPDFUtil* self, int32_t type);
void TPDFUtil_SetPendingRotation(TPDFUtil* self, int32_t degrees);
// Layout 0 single page, 3 continuous, 2 facing.
void TPDFUtil_SetPendingLayout(TPDFUtil* self, int32_t layout);
void TPDFUtil_ClearSelection(TPDFUtil* self);
int32_t TPDFUtil_StartSelection(TPDFUtil* self, int32_t x, int32_t y);
int32_t TPDFUtil_ExtendSelection(TPDFUtil* self, int32_t x, int32_t y);
int32_t TPDFUtil_SelectCurrentScreen(TPDFUtil* self);
tova_bool TPDFUtil_HasSelectionAnchor(const TPDFUtil* self);
// -1 without a valid document, -5 without a selection, else 0.
int32_t TPDFUtil_TextSelectionState(TPDFUtil* self);
// The selected text as a kernel string in `charset`: 0, -1, -5, -6 or the glue's error.
int32_t TPDFUtil_MakeSelectedText(TPDFUtil* self, int32_t charset, TString* out_string, int32_t* out_charset);
// The view as the glue drew it, into a pixel map set up here: 0, -2 (nothing
// drawn yet), -6.
int32_t TPDFUtil_CopyView(TPDFUtil* self, TWWWPixelMap* out_map);
TPDFOutlineTraverseX* TPDFUtil_OutlineTraverseInit(TPDFOutlineTraverseX* traversal, TPDFUtil* self);
int32_t TPDFUtil_OutlineTitle(TPDFUtil* self, TPDFOutlineTraverseX* traversal, int32_t charset, TString* out_string,
                              int32_t* out_charset);
int32_t TPDFUtil_DocInfoString(TPDFUtil* self, const char* key, int32_t charset, TString* out_string,
                               int32_t* out_charset);

// ---- Reading a network document ----
void TPDFUtil_SetLocalMode(TPDFUtil* self);
void TPDFUtil_SetNoRangeMode(TPDFUtil* self);
// Sends the code and ends the document's states.
void TPDFUtil_Stop(TPDFUtil* self, int32_t code);
void TPDFUtil_HTTPError(TPDFUtil* self, int32_t error, int32_t status);
// The first response's headers: range requests, the whole body, or a stop.
int32_t TPDFUtil_CheckHTTPHeader(TPDFUtil* self);
void TPDFUtil_NoRangeNoBlockProc(void* viewer, int32_t offset);
void TPDFUtil_ResponseProc(void* viewer, TContent* content);
void TPDFUtil_DebugBarProc(TPDFUtil* self, int32_t off, int32_t len, int32_t content_length, int32_t amount);
// Where the document comes from: the store's redirected URL, else its URL;
// none without a store.
TURLString TPDFUtil_ContentURL(TPDFUtil* self);
// A store for the URL read by ranges from its first block on, fetched as
// the viewer's present store is: 0, -1 without one to fetch with, -6.
int32_t TPDFUtil_OpenRangeContent(TPDFUtil* self, TURLString url);
// The same fetched through the content class given, for the pane: -1 without one.
int32_t TPDFUtil_OpenRangeContentWith(TPDFUtil* self, TURLString url, TContentClass* content_class, void* pane);
// Text made absolute against `base` in the page's charset: 0 or an error
// (-22 for a viewer outside a browser). The URL is the caller's.
int32_t TPDFUtil_MakeURL(TPDFUtil* self, const char* text, int32_t length, TFixedString base, TURLString* out_url);
void TPDFUtil_ReloadResponseProc(void* viewer, TContent* content);
// A document read from the network (or a download that failed) may be
// read again from its URL, under a new glue handle: 0, -1 when it cannot, -6.
tova_bool TPDFUtil_CanReload(TPDFUtil* self);
int32_t TPDFUtil_Reload(TPDFUtil* self);
void TPDFUtil_ClearRedraw(TPDFUtil* self);
// Ends a redraw cycle that reached idle, telling the host of a display it
// did not see begin and end.
void TPDFUtil_FinishRedraw(TPDFUtil* self);
// The closing display messages of a load (final) or of an idle spell.
void TPDFUtil_EndNotifications(TPDFUtil* self, tova_bool final);
void TPDFUtil_SetStopProgress(TPDFUtil* self);
// Host answers to the viewer's questions.
int32_t TPDFUtil_SetPassword(TPDFUtil* self, const char* text, int32_t length);
void TPDFUtil_GiveUpPassword(TPDFUtil* self);
void TPDFUtil_AnswerContentLength(TPDFUtil* self, tova_bool yes);
void TPDFUtil_AllowPurge(TPDFUtil* self);
void TPDFUtil_RefusePurge(TPDFUtil* self);
void TPDFUtil_SetThresholds(TPDFUtil* self, int32_t nmax, int32_t rmax, int32_t pmax, int32_t dmax, int32_t cache,
                            int32_t soft);
void TPDFUtil_EnableRangeRequests(TPDFUtil* self);
// Link and outline actions whose data is missing may be abandoned.
void TPDFUtil_EnableAbortAction(TPDFUtil* self);
// 1 (32-bit), 4 (565) or 6 (555), each with its grey; any other is 1.
void TPDFUtil_SetPixelType(TPDFUtil* self, int32_t type);
void TPDFUtil_SetTimeSlice(TPDFUtil* self, int32_t milliseconds);
// Kept for the host; nothing waits on it.
void TPDFUtil_SetRedrawDelay(TPDFUtil* self, int32_t milliseconds);
// The glue's second preference word.
void TPDFUtil_SetPrefWord2(TPDFUtil* self, int32_t value);
void TPDFUtil_SetMemoryThresholds(TPDFUtil* self, int32_t soft, int32_t quantum, int32_t hard);
// The network is shut to the viewer (its requests refused, progress
// stopped) or opened again; either stops what is loading.
void TPDFUtil_InhibitNetworkConnection(TPDFUtil* self);
void TPDFUtil_PermitNetworkConnection(TPDFUtil* self);
// Whether the glue takes the file as a PDF: 0 with the answer, or an error
// (-1 when the file cannot be opened, -6).
int32_t TPDFUtil_IsValidPDFFile(const char* file_name, tova_bool* out_valid);
// Local files: 0 or an error; the size of a file, -1 when it cannot be opened.
int32_t TPDFUtil_OpenLocalFile(TPDFUtil* self, const char* file_name);
int32_t TPDFUtil_OpenFile(TPDFUtil* self, const char* file_name, int32_t size);

// Both sizes of a page (the flag is not the glue's here).
void TPDFUtil_PageSize(TPDFUtil* self, int32_t page, int32_t flag, int32_t* out_size);
int32_t TPDFUtil_DisplayingValidPage(TPDFUtil* self);
int32_t TPDFUtil_LinearizedInfo(TPDFUtil* self, int32_t* out_linearized, int32_t* out_first_page_end,
                                int32_t* out_main_xref);
// Every kernel PDF command asks these first; the viewer is always ready.
int32_t TPDFUtil_IsReady(TPDFUtil* self, tova_bool* out_ready);
int32_t TPDFUtil_MakeReady(TPDFUtil* self);
struct TNSPlugin_Instance;
// The host instance behind the viewer; for a URL, only while the viewer's
// store has an open request for it.
TNSPlugin_Instance* TPDFUtil_HostInstance(TPDFUtil* self);
TNSPlugin_Instance* TPDFUtil_InstanceForURL(TPDFUtil* self, TURLString url);

// ---- Drawing into the window ----
void TPDFUtil_FillRect(TPDFUtil* self, void* port, const TRect* rect, uint32_t color);
void TPDFUtil_DrawText(TPDFUtil* self, void* port, int32_t font, const char* text, int32_t length, const TRect* rect,
                       uint32_t color);
void TPDFUtil_DrawPixelMap(TPDFUtil* self, void* port, const void* map, const TRect* rect, int32_t source_x,
                           int32_t source_y);
// Marks the part of the window within the rectangle (all of it without one)
// to be painted again, the update then pending.
void TPDFUtil_Invalidate(TPDFUtil* self, const TRect* rect);
// The page host paints what is invalid now.
void TPDFUtil_UpdateWindow(TPDFUtil* self);
// The whole window invalidated and, the update pending, painted at once.
void TPDFUtil_InvalidateWindow(TPDFUtil* self);

// ---- Components, pointer and links ----
void TPDFUtil_LayoutComponents(TPDFUtil* self);
// `origin` is where the window's top-left lies in the port.
void TPDFUtil_DrawComponents(TPDFUtil* self, void* port, const TRect* origin, const TRect* update);
// -5 when the point lies in the view (the page's own), else 0.
int32_t TPDFUtil_ComponentsHit(TPDFUtil* self, int32_t x, int32_t y);
void TPDFUtil_SetDisplayFlags(TPDFUtil* self, uint32_t flags);
uint32_t TPDFUtil_DisplayFlags(const TPDFUtil* self);
void TPDFUtil_SetScrollBarWidth(TPDFUtil* self, int32_t width);
void TPDFUtil_SetComponentSizes(TPDFUtil* self, int32_t page_number_width, int32_t scale_width, int32_t height,
                                int32_t font);
void TPDFUtil_SetDebugBar(TPDFUtil* self, int32_t width);
// -1 without content; 100 with nothing open; 1..99 while loading.
int32_t TPDFUtil_DownloadPercent(TPDFUtil* self);
// 0, or -1 before the document is shown.
int32_t TPDFUtil_SetLinkMode(TPDFUtil* self, int32_t mode);
int32_t TPDFUtil_SetLinkSelectMode(TPDFUtil* self);
int32_t TPDFUtil_SetLinkTrackMode(TPDFUtil* self);
int32_t TPDFUtil_SetNormalMode(TPDFUtil* self);
int32_t TPDFUtil_SetTextSelectMode(TPDFUtil* self);
// The mode word alone, the glue not told.
void TPDFUtil_StoreLinkSelectMode(TPDFUtil* self);
void TPDFUtil_StoreNormalMode(TPDFUtil* self);
void TPDFUtil_StoreTextSelectMode(TPDFUtil* self);
tova_bool TPDFUtil_IsLinkSelectMode(const TPDFUtil* self);
tova_bool TPDFUtil_IsNormalMode(const TPDFUtil* self);
tova_bool TPDFUtil_IsTextSelectMode(const TPDFUtil* self);
int32_t TPDFUtil_PointerDown(TPDFUtil* self, int32_t x, int32_t y);
int32_t TPDFUtil_PointerMove(TPDFUtil* self, int32_t x, int32_t y);
int32_t TPDFUtil_PointerUp(TPDFUtil* self, int32_t x, int32_t y);
int32_t TPDFUtil_SelectLinkAt(TPDFUtil* self, int32_t x, int32_t y);
int32_t TPDFUtil_LinkExistsInAperture(TPDFUtil* self);
void TPDFUtil_SelectableLinksExist(TPDFUtil* self, int32_t* out_a, int32_t* out_b);
int32_t TPDFUtil_SelectableLinksExistEx(TPDFUtil* self, int32_t* out_a, int32_t* out_b, int32_t* out_c,
                                        int32_t* out_d);
int32_t TPDFUtil_FollowSelectedLink(TPDFUtil* self);
int32_t TPDFUtil_FollowLinkAt(TPDFUtil* self, int32_t x, int32_t y);
// Directions: 0 up, 1 down (2 and 3 as 0 and 1).
int32_t TPDFUtil_Navigate(TPDFUtil* self, int32_t direction);
// Directions: 0 up, 1 down, 2 left, 3 right.
int32_t TPDFUtil_NavigateBy(TPDFUtil* self, int32_t direction, int32_t amount);
void TPDFUtil_NotifyLinkResult(TPDFUtil* self, int32_t value);
int32_t TPDFUtil_NotifyValue(TPDFUtil* self, int32_t code, int32_t value);
int32_t TPDFUtil_NotifyValues(TPDFUtil* self, int32_t code, int32_t value, int32_t second);

// ---- Structures the glue names ----
// Whether a structure's bytes are all held: 0 (with the answer) or an error.
int32_t TPDFUtil_CheckReceived(TPDFUtil* self, uint32_t bit, tova_bool* out_ready);
int32_t TPDFUtil_CheckLogicalStructure(TPDFUtil* self, tova_bool* out_ready);
int32_t TPDFUtil_CheckNamedDests(TPDFUtil* self, tova_bool* out_ready);
// 0, or -1 without a valid document read by ranges.
int32_t TPDFUtil_WantData(TPDFUtil* self, uint32_t bits);
int32_t TPDFUtil_WantLogicalStructure(TPDFUtil* self);
int32_t TPDFUtil_WantNamedDests(TPDFUtil* self);
int32_t TPDFUtil_WantReadyForSearch(TPDFUtil* self);
// 0 held (or asked for and held), -2/-3 pending, or an error.
int32_t TPDFUtil_RequestReceived(TPDFUtil* self, uint32_t bit);
int32_t TPDFUtil_RequestNamedDests(TPDFUtil* self);
int32_t TPDFUtil_RequestHintTable(TPDFUtil* self, int32_t page);
int32_t TPDFUtil_RequestPage(TPDFUtil* self, int32_t page);
tova_bool TPDFUtil_HasWanted(const TPDFUtil* self);
int32_t TPDFUtil_RequestWanted(TPDFUtil* self);
// Answers every wanted structure with the result and forgets the wants.
void TPDFUtil_NotifyWanted(TPDFUtil* self, int32_t result);
void TPDFUtil_CancelWanted(TPDFUtil* self);
void TPDFUtil_AbortContent(TPDFUtil* self);
int32_t TPDFUtil_MakeReadyForOutlines(TPDFUtil* self);
int32_t TPDFUtil_IsReadyForOutlines(TPDFUtil* self, tova_bool* out_ready);
