// Host layer: the PDF viewer's host side. Notices of the viewer become
// message boxes, host callbacks and calls back into the viewer; new viewers
// are configured (with the splash picture); downloaded documents are saved
// to temporary PDF files; and the file utilities behind the kernel's PDF
// exports read and write the rights marker and the version.
//
// What it needs of the host object, the browser core and the viewer package
// goes through TPDFHostSide and TPDFViewerHost, which the host object fills.
#pragma once

#include <cstdint>
#include <string>

#include "tova/libtova/tova_base.h"
#include "package/brek2/package/nppdf/tova_pdfutil_notice.h"

namespace tova2 {

// ---- Files --------------------------------------------------------------------------------

inline constexpr char kPDFFile_Marker[] = "talvex:redistribution prohibited";
inline constexpr int32_t kPDFFile_MarkerBytes = 32;
inline constexpr int32_t kPDFFile_BlockBytes = 1024;
inline constexpr int32_t kPDFFile_PathBytes = 1024;

enum : int32_t {
    kPDFFile_OK = 0,
    kPDFFile_CannotOpen = 1,
    kPDFFile_CannotCreate = 2,
    kPDFFile_Empty = 3,
    kPDFFile_NotPDF = 4,
    kPDFFile_NoTempCopy = 5,
    kPDFFile_DiskFull = 6,
    kPDFFile_WriteError = 7,
};

// Copies source to destination with the marker at the start (prohibited 1)
// or none (0); the same file is rewritten through a temporary copy and
// restored from it when the rewrite fails.
int32_t PDFFile_Copy(const char* source, const char* destination, int32_t prohibited);
// The block copy: with marker handling, one marker found in the opening
// block is dropped and, for prohibited 1, one written first.
int32_t PDFFile_CopyBlocks(const char* source, const char* destination, tova_bool handleMarker, int32_t prohibited);
// A name for the temporary copy of `source`; false when the source cannot
// be opened or no temporary folder is known.
tova_bool PDFFile_MakeTempName(const char* source, char* out, int32_t size);
int32_t PDFFile_IsProhibited(const char* path, int32_t* outFlag);
// The size the file would have with (1) or without (0) the marker; -1 when
// it cannot be opened.
int64_t PDFFile_SizeForFlag(const char* path, int32_t prohibited);
int32_t PDFFile_GetVersion(const char* path, char* out, int32_t size);

// The first BREK05 handsets trace the block copies of each PDFFile_Copy in
// their file "c:\diclog.txt": here "diclog.txt" of the simulator's data
// folder (<user data>/nexasim), made anew by each PDFFile_Copy. False (the
// newest handsets): no trace. The host core sets it at its start.
void PDFFile_SetCopyTrace(tova_bool on);
// The trace file as a system path; empty when the data folder cannot be named.
std::string PDFFile_CopyTracePath();
// The traced block copy: the line "<<kind  (redistribution) not allowed>>",
// then PDFFile_CopyBlocks with the marker handled for the kind "copy" and
// not for "tempcpy". Its results and write errors are PDFFile_CopyBlocks's.
int32_t TDocCopy_CopyWithMarker(const char* source, const char* target, const char* kind, tova_bool allowed);

// ---- Neighbours ---------------------------------------------------------------------------

// Saved view state of a viewer.
struct TPDFSavedView {
    int32_t fPage, fZoomType, fX, fY, fRotation, fLayout;
};

// The viewer operations the host uses (viewer package).
struct TPDFViewerHost {
    void (*fSetLimits)(void* viewer, const int32_t* limits, int32_t count);
    void (*fSetOptions)(void* viewer, int32_t resolutionX, int32_t resolutionY, int32_t modeA, int32_t modeB,
                        const uint8_t* table, int32_t tableBytes);
    void (*fOpenPath)(void* viewer, const char* path);
    // 0 when the extension file loaded.
    int32_t (*fLoadExtensionFile)(void* viewer, const char* path);
    tova_bool (*fSavedView)(void* viewer, TPDFSavedView* out);
    // The view restored with the zoom type already mapped for the viewer.
    void (*fRestoreView)(void* viewer, const TPDFSavedView* view);
    void (*fDefaultView)(void* viewer);
    void (*fSetPassword)(void* viewer, const char* password, int32_t length);
    void (*fCancelOpen)(void* viewer);
    void (*fContentLengthAnswer)(void* viewer, tova_bool yes);
    void (*fContinueDrawing)(void* viewer);
    void (*fRestartProgress)(void* viewer);
    void (*fFinishPageChange)(void* viewer);
    void (*fStoreState)(void* viewer, const char* path);
    void (*fUseExtensionData)(void* viewer);
    void (*fTakeExtensionData)(void* viewer, const char* path);
    void (*fHandExtensionFile)(void* viewer, const char* path, char separator);
    void (*fDownloadInto)(void* viewer, const char* describedBy, const char* name);
    // The viewer's check before saving: false when it refuses.
    tova_bool (*fMaySave)(void* viewer);
    // 0, or the viewer's error.
    int32_t (*fSave)(void* viewer, const char* path);
    const char* (*fLocation)(void* viewer);
    // The file name the server gave, nil when none.
    const char* (*fServerName)(void* viewer);
    const char* (*fExtensionName)(void* viewer);
    void (*fSetHostWord)(void* viewer, void* word, int32_t value);
    void (*fStart)(void* viewer);
    void (*fResumeAfterSplash)(void* viewer);
};

using TPDFTimerProc = void (*)();

// The host object and the browser core.
struct TPDFHostSide {
    void* fUser;
    const TPDFViewerHost* fViewerOps;
    // Host callback slot 0: the box's answer (1 OK, 2 cancel, 6 yes, 7 no).
    int32_t (*fMessageBox)(void* user, const char* text, int32_t flags);
    const char* (*fText)(void* user, int32_t number);
    // Slot 40: 0 when a password was given into `out`.
    int32_t (*fPassword)(void* user, char* out, int32_t size);
    void (*fSearchResult)(void* user, int32_t result);              // slot 36
    void (*fDispStateChanged)(void* user);                          // slot 37
    void (*fAddLog)(void* user, const char* url, const char* text); // slot 26
    // Slot 42: the main program's temporary folder; false without one.
    tova_bool (*fTemporaryPath)(void* user, char* out, int32_t size);
    // Slot 43: the extension-file name and the local PDF path, which it may replace.
    int32_t (*fLoadLocalDDF)(void* user, const char* name, char* pdfPath, int32_t size);
    // The browser core's user commands: false when the command is not posted.
    tova_bool (*fPostUserCommand)(void* user, int32_t command, void* block, void (*release)(void* block));
    void (*fWakeUp)(void* user);
    // One step back in the window's history; false when there is none.
    tova_bool (*fHistoryBack)(void* user);
    void (*fStartSearch)(void* user, const char* text, int32_t length);
    void (*fRefreshPDFState)(void* user);
    void (*fSetTimer)(void* user, int32_t id, int32_t milliseconds, TPDFTimerProc proc);
    void (*fKillTimer)(void* user, int32_t id);
    // The location of the page that shows the PDF.
    const char* (*fPageLocation)(void* user);
};

// The host core's PDF words.
inline constexpr int32_t kPDF_ReportedCapacity = 20;
struct TPDFHostCore {
    void* fViewer;
    tova_bool fSearchPending;
    tova_bool fHistoryBack;
    char fPendingPath[kPDFFile_PathBytes];
    tova_bool fOpenRequested;
    tova_bool fSplashRequested;
    tova_handle fSplash;
    char fPDFPath[kPDFFile_PathBytes];
    char fExtensionPath[kPDFFile_PathBytes];
    char fSearchText[256];
    int32_t fSearchLength;
    int32_t fReported[kPDF_ReportedCapacity];
    int32_t fReportedCount;
    tova_bool fReady;
    int32_t fPDFMode;
};

// Binds the host side and the host core the notices act on (nil: none).
void PDFHost_SetHost(const TPDFHostSide* host, TPDFHostCore* core);
const TPDFHostSide* PDFHost_Side();

// ---- Notices ------------------------------------------------------------------------------

inline constexpr int32_t kPDF_UserCommand = 101;
inline constexpr int32_t kPDF_SplashTimer = 5;
inline constexpr int32_t kPDF_SplashMilliseconds = 1500;

// The queued form (16 bytes on the handset: viewer, code, two words).
struct TPDFQueuedNotice {
    void* fViewer;
    TPDFNotice fNotice;
};

int32_t PDFHost_OnNotice(void* viewer, const TPDFNotice* notice);
// The browser client's answer to user command 101.
void PDFHost_HandleQueued(const TPDFQueuedNotice* queued);
int32_t PDFUI_HandleCommand(TPDFHostCore* core, void* viewer, const TPDFNotice* notice);
int32_t PDFHost_OnViewerCreated(void* viewer);
int32_t PDFHost_OnViewerDeleted(void* viewer);
void PDFHost_SplashTimer();
int32_t PDFHost_SaveToTempPDF(void* viewer);
int32_t PDFHost_ZoomTypeFromDDF(int32_t zoomType);
int32_t PDFHost_ErrorReported(const TPDFHostCore* core, int32_t code);
// The host core bound with the host side, nil for none.
TPDFHostCore* PDFHost_Core();
// The plain file name of a document (no folder part, no "." or ".." name),
// cut at its last "." and given ".pdf"; false when nothing of it is left.
tova_bool PDFHost_TempFileName(const char* location, const char* serverName, char* out, int32_t size);

// Decodes the splash picture: a decoded image handle, or nil.
tova_handle PDFUtil_BREK2_SplashStartSK3Viewer(const uint8_t* data, int32_t length, int32_t width, int32_t height);

}  // namespace tova2
