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
    TOVA_PDFUTIL_DISPLAY_REDRAW_REQUESTED = 0x10,
    TOVA_PDFUTIL_DISPLAY_IDLE_IN_REDRAW = 0x20,
    TOVA_PDFUTIL_DISPLAY_BEGUN = 0x100,
    TOVA_PDFUTIL_DISPLAY_ENDED_UNSHOWN = 0x200,
    TOVA_PDFUTIL_DISPLAY_BEGIN_SENT = 0x800,
    TOVA_PDFUTIL_DISPLAY_WAIT_NAMEDDESTS = 0x1000,
    TOVA_PDFUTIL_DISPLAY_SOMETHING_SHOWN = 0x10000,
    TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN = 0x40000000,
};

enum : uint32_t {
    TOVA_PDFUTIL_ZOOM_CHANGED = 0x8,
    TOVA_PDFUTIL_LAYOUT_COLUMN = 0x100,
    TOVA_PDFUTIL_LAYOUT_FACING = 0x200,
};

enum : int32_t {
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
    TOVA_PDFMES_DISPLAY_BEGIN = 17,
    TOVA_PDFMES_DISPLAY_END = 18,
    TOVA_PDFMES_CONFIRM_PURGE = 15,
    TOVA_PDFMES_CONFIRM_DOWNLOAD = 6,
    TOVA_PDFMES_ERROR_PASSWORD = 11,
    TOVA_PDFMES_ERROR_NEWDOC = 16,
    TOVA_PDFMES_SEARCH_RESULT = 22,
    TOVA_PDFMES_ERROR_MEMORY_FULL = 29,
};

inline constexpr int32_t TOVA_PDFUTIL_REQUEST_CHARGE = 256;
inline constexpr int32_t TOVA_PDFUTIL_BLOCK = 4096;

struct TPDFUtil;
struct TContent;
// The host's message procedure: the answer to a message (0 accepts).
using TPDFUtilMessageProc = int32_t (*)(void* host, TPDFUtil* viewer, int32_t code, int32_t value);

struct TPDFUtil {
    NPP fNPP;
    NPWindow* fWindow;
    NPStream* fNPStream;
    TDocJoin* fHandle;
    int32_t fState;
    TScatterContent* fScatterContent;
    uint32_t fFlag;
    uint32_t fModeFlag;
    uint32_t fDisplayFlag;
    int32_t fSearchFlag;
    int32_t fNMax, fRMax, fPMax, fDMax;
    int32_t fCacheLimit;
    int32_t fTimeSlice;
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
};

// The glue and its host services: 0, or 5 when they cannot be brought up.
int32_t TPDFPlugin_Initialize();
// 1 when the glue is up.
tova_bool TPDFPlugin_ClassInit();
// The glue goes down before its host table.
void TPDFPlugin_ClassFin();

TPDFUtil* TPDFUtil_New(void* host, TPDFUtilMessageProc message_proc);
void TPDFUtil_Delete(TPDFUtil* self);
int32_t TPDFUtil_NotifyCode(TPDFUtil* self, int32_t code);
void TPDFUtil_StopWith(TPDFUtil* self, int32_t code);
// The store's procedures for reading by ranges; the viewer takes the store over.
void TPDFUtil_SetRangeMode(TPDFUtil* self, TScatterContent* store);

// 0 all held, -3 requested (or stopped for a question), -1 refused, -6.
int32_t TPDFUtil_RequestByteRange(TPDFUtil* self, int32_t ignored, tova_bool keep, TScatterRangeListK* list);
void PDFUtil_NotifyNoBlockProc(void* viewer, int32_t offset);
int32_t TPDFUtil_PageRangeRemainder(TPDFUtil* self, int32_t offset);
int32_t TPDFUtil_SideEffectProc(void* viewer, TDocJoinWord* record);
// One idle step: the answers written into the store, then a glue time slice.
int32_t TPDFUtil_Step(TPDFUtil* self);
void TPDFUtil_RecordState(TPDFUtil* self, int32_t state);
void TPDFUtil_Resume(TPDFUtil* self);
// Arms the instance timer at once; without a host instance the work-pending
// bit alone tells the caller's loop to step again.
void TPDFUtil_Schedule(TPDFUtil* self);
// Begins a document on the stream's content, read whole: 0, -2/-3 pending,
// or an error (-6 no memory, -1 no content behind the stream).
int32_t TPDFUtil_Start(TPDFUtil* self, NPStream* stream);
int32_t TPDFUtil_StartContent(TPDFUtil* self, TContent* content);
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
