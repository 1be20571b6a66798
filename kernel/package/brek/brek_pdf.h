// Operator glue: the PDF viewer instance it holds for the shown document,
// with the extension file's bookmarks, marks and media information.
#pragma once

#include "tova/libtova/tova_base.h"

inline constexpr int32_t kPDFViewer_ListCapacity = 10;
inline constexpr int32_t kPDFViewer_TextCapacity = 256;

enum : uint32_t { kPDFLayout_Third = 0x100, kPDFLayout_Continuous = 0x200 };

struct TPDFBookmark {
    char fTitle[kPDFViewer_TextCapacity];
    int32_t fPage;  // 0 first
    int32_t fX;
    int32_t fY;
    int32_t fRate;
    int32_t fRotation;
    int32_t fOrigin;
};
struct TPDFMark {
    int32_t fPage;
    int32_t fX;
    int32_t fY;
    int32_t fKind;
};

struct TPDFViewer {
    int32_t fReady;      // the state query succeeds
    int32_t fPageCount;
    int32_t fPage;       // the most visible page, 0 first
    int32_t fX;
    int32_t fY;
    int32_t fScale;
    int32_t fRotation;   // degrees, 0 to 270
    uint32_t fLayoutFlags;
    int32_t fScrollbarSize;
    int32_t fSearchState;  // 0 none, 1 prepared; -1 refuses
    int32_t fSearching;
    int32_t fFullyLoaded;
    char fSearchText[kPDFViewer_TextCapacity];
    char fPath[1024];
    TPDFBookmark fBookmarks[kPDFViewer_ListCapacity];
    int32_t fBookmarkCount;
    TPDFMark fMarks[kPDFViewer_ListCapacity];
    int32_t fMarkCount;
    char fMediaTitle[kPDFViewer_TextCapacity];
    char fContentType[kPDFViewer_TextCapacity];
    char fObjectURI[kPDFViewer_TextCapacity];
    int32_t fMayRedistribute;  // the document's content information
    // Continuous layout: a page taller than the view is stepped through a
    // view at a time (0: pages fit the view).
    int32_t fPageHeight;
    int32_t fViewHeight;
    int32_t fLinkMode;
    int32_t fRedrawRefused;  // a redraw request fails (the view is gone)
    char fChecksumNumber[kPDFViewer_TextCapacity];
};

// The operator glue's PDF requests: the splash screen, and a document to
// open once the blank page is shown.
struct TOperatorPDFState {
    // Asked for by the host; stays set while the splash shows.
    int32_t fShowSplash;
    int32_t fSplashShowing;
    int32_t fOpenAfterBlank;
    char fOpenPath[1024];
    // The shown viewer's search: the last text asked for, its flags, and
    // whether a search runs (until it is cleared).
    char fSearchText[kPDFViewer_TextCapacity];
    int32_t fSearchFlags;
    int32_t fSearching;
    // The viewer whose document was found not to fit its memory limit: it
    // says so on every pass that asks for more, the user hears it once.
    const void* fMemoryFullTold;
};
TOperatorPDFState* OperatorGlue_PDFState();

// ---- Viewer operations ------------------------------------------------------------------
// One page step (-1 or 1); the continuous layout scrolls a page taller
// than the view before it changes the page.
void TPDFViewer_PageStep(TPDFViewer* viewer, int32_t step);
// Link selection mode (1 and 4 select links): 0, or -1 while not ready.
int32_t TPDFUtil_SetLinkMode(TPDFViewer* viewer, int32_t mode);
// Release and redraw: 0, or -1 when the viewer cannot redraw.
int32_t TPDFUtil_CallRedrawProc(TPDFViewer* viewer);
// Defaults of a newly opened document: position 0, scale 100.
void TPDFViewer_SetDefaults(TPDFViewer* viewer);

// ---- Extension file ------------------------------------------------------------------------
// Writes the bookmarks, marks and media information as an XML file; the
// titles are written as they are (the caller escapes them). 0, or -1 when
// the file cannot be written.
int32_t TPDFUtil_BREK_SaveDDExtFileX(TPDFViewer* viewer, const char* path, int32_t flag);
// Reads them back: 0, or -1 when the file is missing or no extension file.
int32_t TPDFUtil_BREK_LoadDDExtFile(TPDFViewer* viewer, const char* path, int32_t flag);
// Opens a document file: 0, or -1 when it cannot be read as a PDF.
int32_t TPDFUtil_BREK_OpenDocByFilename(TPDFViewer* viewer, const char* path, char separator, int32_t flag);
// The opener of ".pAf" documents (a packed form of the same file here).
int32_t TPDFUtil_BREK_OpenPackedDoc(TPDFViewer* viewer, const char* path);

// ---- File marking ------------------------------------------------------------------------
inline constexpr char kPDFMarking_Text[] = "talvex:redistribution prohibited";
inline constexpr int32_t kPDFMarking_Window = 1024;
enum : int32_t { kPDFMarking_OK = 0, kPDFMarking_NotOpened = 1, kPDFMarking_Empty = 3, kPDFMarking_NoHeader = 4 };
// Whether the marking lies in the first 1024 bytes: 0 read, 1 not opened, 3 empty.
int32_t PDFMarking_Read(const char* path, int32_t* marked);
// Writes (marked 1) or removes (0) the marking: 0 on success, 1 not opened
// or not written, 4 no place for it within the first 1024 bytes.
int32_t PDFMarking_Write(const char* path, int32_t marked);
// The file's size with (1) or without (0) the marking, -1 when not opened.
int64_t PDFMarking_FileSize(const char* path, int32_t marked);
// The version text after "%PDF-": 0, 1 not opened, 4 no header.
int32_t PDFMarking_Version(const char* path, char* version, int32_t size);

// The bytes' marking: its place in them, -1 when their first 1024 bytes lack it.
int32_t PDFMarking_Find(const char* bytes, size_t length);

// The viewer the operator glue holds, none while no PDF is open.
TPDFViewer* OperatorGlue_PDFViewer();
void OperatorGlue_SetPDFViewer(TPDFViewer* viewer);

// ---- The browser's PDF viewer plug-in ------------------------------------------------------
struct TBrowser;
// Whether the browser's viewer shows a document.
bool OperatorGlue_BrowserPDFShown(TBrowser* browser);
struct TPDFUtil;
// The viewer the browser shows, none while its pages show no PDF.
TPDFUtil* OperatorGlue_BrowserPDFViewer(TBrowser* browser);
// Searches the document for the handset's text from the view on; the viewer
// goes to the text it finds. 0 started, -1 when no viewer shows a document,
// else the viewer's error.
int32_t OperatorGlue_BrowserPDFSearch(TBrowser* browser, const char* text, int32_t flags);
// Ends a running search and drops what it found: 0, or -1 as above.
int32_t OperatorGlue_BrowserPDFClearSearch(TBrowser* browser);
// Whether the first 1024 bytes of the viewer's document, as its store holds
// them, carry the marking: 1 marked, 0 not, -1 while they have not all come.
int32_t OperatorGlue_PDFHeldMarking(TPDFUtil* viewer);

struct TPDFUtil;
struct TPDFUtilMessage;
// The class's message procedure for the browser's viewers (host: the
// browser): a viewer's going drops what it left queued.
int32_t OperatorGlue_PDFMessage(void* host, TPDFUtil* viewer, const TPDFUtilMessage* message);
// The user-interface thread's answer to one queued viewer message; only the
// viewer the browser shows is answered.
void PDFUI_HandleCommand(void* viewer, int32_t code, const void* data, int32_t length);
// Answers what the viewers queued: the messages handled.
int32_t OperatorGlue_HandlePDFMessages();
// The splash's end: when its time is up, or at once as the glue stops.
void OperatorGlue_EndPDFSplash();

// ---- The PDF class's host procedures -------------------------------------------------------
// What the viewer is configured with when it asks (message 0).
struct TBrekPDFConfig {
    int32_t fNMax;
    int32_t fRMax;
    int32_t fPMax;
    int32_t fDMax;
    int32_t fCache;
    int32_t fSoftLimit;
    int32_t fAbortAction;   // 1 on
    int32_t fRangeRequest;  // 1 on
    int32_t fPixelType;
    int32_t fTimeSlice;
    int32_t fRedrawDelay;
    int32_t fPreference2;
    int32_t fDebugBarWidth;
    uint32_t fDisplayFlags;  // 12: both scroll bars
    int32_t fScrollBarWidth;
};
enum : int32_t { kBrekPDFMessage_Configure = 0, kBrekPDFMessage_Hello = 1 };
struct TBrowser;
// The class's message procedure: configure and hello are answered at once,
// any other message is queued for the user-interface thread (a copy of its
// data) and the browser is woken to handle it. 0, or -6 when it cannot be queued.
int32_t TBrowser_BREK_PDFMessageProc(TBrowser* hostData, void* viewer, int32_t message, const void* data,
                                     int32_t length);
// The class's wake procedure: the browser's idle processing runs again.
int32_t TBrowser_BREK_PDFWakeProc(TBrowser* hostData);
// The user-interface thread's side: hands each queued message, oldest
// first, to the handler (whose answers go back through the viewer's own
// operations) and frees it; the messages handled.
using TBrekPDFMessageHandler = void (*)(void* viewer, int32_t message, const void* data, int32_t length);
int32_t TBrowser_BREK_PDFHandleQueued(TBrekPDFMessageHandler handler);
// Drops what is still queued for a viewer (nil: for every viewer), as it goes.
void TBrowser_BREK_PDFDropQueued(const void* viewer);
