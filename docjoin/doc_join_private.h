// PDF glue library: the records of a handle, its document, its view, its stores and its outline.
#pragma once

#define DOCJOIN_API __attribute__((visibility("default")))
#include "common/docjoin_interface.h"
#include "docjoin/pdf_stub.h"
#include "outside/pdfkit/pdfkit_pageview.h"

struct CDocJoinDoc;
struct CDocJoinView;

enum : uint32_t { TDOCJOIN_FLAG_LIVE = 0x80000000u, TDOCJOIN_FLAG_PENDING = 0x4u };

// The context holder: the kit's application context and the way back.
struct CDocJoinContext {
    KitContext* m_context;
    TDocJoin* fHandle;
};

struct TDocJoin {
    CDocJoinDoc* fDoc;
    CDocJoinView* fView;
    CDocJoinContext* fContext;
    uint32_t fFlags;
    TDocJoinNotifyProc fNotifyProc;
    void* fNotifyUser;
    uint8_t fDebugBar[1024];
    TDocJoinSideEffectProc fSideEffectProc;
    void* fSideEffectUser;
    const TDocJoinGluePref* fGluePref;
};

// The context accessor reports a missing context and answers it anyway.
KitContext* DocJoin_Context(TDocJoin* h);
// Sends a side-effect record to the handle's procedure; 0 without one.
int32_t DocJoin_SendSideEffect(TDocJoin* h, TDocJoinWord* record);
// Runs the kit's work for ms milliseconds (the glue's own waits).
void DocJoin_RunFor(TDocJoin* h, uint32_t ms);

// ---- Data stores (pdf_data_store) ------------------------------------------------------------
struct CPDFDataBlock {
    KitDataBlock fBase;
    int32_t fRefs;
    int32_t fAborted;
    void* fScatter;
    void* fBlockId;
    TScatterBlock* m_scatterBlock;
};

struct CPDFFilePeerDataStore {
    KitDataStore fBase;
    KitContext* fKit;
    TPDFFile fFile;
    void* m_scatterContent;
    int32_t fPosition;
    int32_t fCacheLimit;
};

struct CPDFHttpDataStore {
    KitDataStore fBase;
    KitContext* fKit;
    CDocJoinDoc* fDoc;
    void* m_scatter_content;
    TDocJoin* fHandle;
    int32_t fAbortCode;
    int32_t fWaiting;       // a reader waits: (11, 4) was sent, (11, 5) is due
    int32_t fRequestedAt;   // the offset last asked of the host, -1 none
};

CPDFFilePeerDataStore* CPDFFilePeerDataStore_New(KitContext* kit, void* content, const char* path, int32_t limit);
CPDFHttpDataStore* CPDFHttpDataStore_New(KitContext* kit, void* content, TDocJoin* h, CDocJoinDoc* doc);
void PDFDataStore_Delete(KitContext* kit, KitDataStore* store);
CPDFDataBlock* CPDFDataBlock_New(KitContext* kit, void* scatter, void* block_id, int32_t offset);
void CPDFDataBlock_NotifyDeleteRequest(CPDFDataBlock* block);
void CPDFHttpDataStore_WakeReaders(CPDFHttpDataStore* store);
void CPDFHttpDataStore_DataHasAborted(CPDFHttpDataStore* store, int32_t code);
void CPDFHttpDataStore_ResumeAfterAbort(CPDFHttpDataStore* store);
void CPDFHttpDataStore_PrefetchBytesImpl(KitContext* kit, CPDFHttpDataStore* store, const KitRange* ranges, int32_t count);

// ---- Fonts and text (doc_join_font) ----------------------------------------------------------
// A UTF-16 counted string of code points, or null when it cannot be allocated.
void* DocJoin_NewCountedUTF16(const int32_t* code_points, int32_t count);
void* DocJoin_NewCountedUTF16FromUTF8(const char* text);
void DocJoinFont_Install(KitContext* kit);
bool DocJoinFont_IsHostCIDFont(const char* registry, const char* ordering, int32_t supplement, int32_t style,
                               int32_t* font, int32_t* outline);
bool DocJoinFont_HasResource(bool font_kind, const char* name);
const char* DocJoinFont_SubstituteName(int32_t ordering, bool serif, int32_t which);
// The bytes of a font file ("name.otf") or CMap ("name") the host offers, from
// its resource table or else opened as a file; raises ("tetraphilia_runtime", 1)
// when the host has neither.
fz_buffer* DocJoinFont_OpenResource(fz_context* ctx, bool font_kind, const char* name);

// A glyph's coverage over its device box, one byte a pixel, stride the box width.
struct CDocJoinGlyph {
    int32_t fGlyph;
    TDocJoinRect fBox;
    uint8_t fPixels[1];
};

// Glyphs drawn at a translation of 0, by glyph and matrix: the same glyph at
// the same size is asked of the host once.
enum : int32_t { DOCJOIN_GLYPH_CACHE = 512 };
struct CDocJoinCachedGlyph {
    int32_t fMatrix[4];
    CDocJoinGlyph* fRecord;
};

// A CID font whose glyphs the host draws.
struct CDocJoinFont {
    pdf_font_desc* fDesc;  // kept: its glyph ids are character ids
    int32_t fHostFont;
    int32_t fOutline;
    TDocJoinRect fHostBox, fAdvanceBox, fCellBox, fDeviceBox;
    CDocJoinCachedGlyph* fCache;  // DOCJOIN_GLYPH_CACHE entries, filled in turn
    int32_t fCacheNext;
};

// Every font of a document the glue looked at, host-drawn (fFont) or not.
struct CDocJoinFontEntry {
    int32_t fObject;
    CDocJoinFont* fFont;
    CDocJoinFontEntry* fNext;
};

void CDocJoinFont_Init(CDocJoinFont* font, pdf_font_desc* desc, int32_t host_font, int32_t outline);
// The device box of a glyph drawn by a glyph matrix of 16.16 values (a, b, c, d, tx, ty).
TDocJoinRect CDocJoinFont_GlyphBox(fz_context* ctx, CDocJoinFont* font, int32_t glyph, const int32_t matrix[6]);
// A new glyph record from the context's heap; an empty box when clip misses it.
CDocJoinGlyph* CDocJoinFont_MakeGlyph(fz_context* ctx, CDocJoinFont* font, int32_t glyph, const int32_t matrix[6],
                                      const TDocJoinRect* clip);
// The glyph record at the matrix, from the font's cache for small glyphs
// (made when missing), else new in *owned for the caller to free; null when
// clip misses the glyph. *box is where it goes on the device.
const CDocJoinGlyph* CDocJoinFont_CachedGlyph(fz_context* ctx, CDocJoinFont* font, int32_t glyph, const int32_t matrix[6],
                                             const TDocJoinRect* clip, TDocJoinRect* box, CDocJoinGlyph** owned);
void CDocJoinFont_Finalize(fz_context* ctx, CDocJoinFont* font);
// The device the kit draws a page through: the host's CID fonts are drawn by the host.
fz_device* DocJoinFont_DrawDevice(void* user, fz_context* ctx, fz_page* page, fz_device* target);
// Forgets a document's fonts, releasing the host's.
void DocJoinFont_ReleaseAll(fz_context* ctx, CDocJoinFontEntry** fonts);

// ---- Outline (doc_join_outline) ----------------------------------------------------------------
struct CDocJoinOutlineItem {
    KitContext* fOwner;
    void* fTitle;
    int32_t fDepth;
    CDocJoinOutlineItem* fNext;
};

struct CDocJoinOutlineList {
    CDocJoinOutlineItem* fCurrent;
    CDocJoinOutlineItem* fFirst;
    CDocJoinOutlineItem* fLast;
    int32_t fDepth;
    pdf_obj* fPosition;
    TDocJoin* fHandle;
    KitContext* fContext;
    KitTask* fLoader;
    int32_t fReady;
};

void CDocJoinOutline_Clear(CDocJoinOutlineList* list);

// ---- Document (doc_join_doc) ---------------------------------------------------------------------
struct CDocJoinHintInfo {
    TScatterRangeList fPageRanges;
    int32_t fPageRangesReady;
    int32_t fPageCount;
    int32_t fCachedFirst, fCachedLast;
};

enum : int32_t { DOCJOIN_INFO_COUNT = 8 };

// The view the engine shows when the document opens, from the host's saved
// state: kind -1 none, 0 as saved, 3 "Fit" with its page mode.
struct CDocJoinInitialView {
    int32_t fKind;
    int32_t fMode;
    const char* fName;
};

struct CDocJoinDoc {
    KitContext* fContext;
    TDocJoin* fHandle;
    fz_document* fDocument;  // the open or opening document
    pdf_document* fPdf;
    int32_t fOpened;         // the open view context is set
    int32_t fLocalFile;
    int32_t fLinearised;
    int32_t fLinearisationSent;
    int32_t fAbortAction;
    uint8_t fFirstPageOnly;
    int32_t fFirstPage;
    int32_t fFirstPageEnd;
    int32_t fXRefOffset;
    int32_t fFileLength;
    int32_t fMainXRef;
    // Where the engine's hint stream starts, kept from the engine until the
    // glue reads the hints itself (0: read or none); fHintsReady once read,
    // with where each page's bytes start (fPageOffsetCount + 1 offsets).
    int32_t fHintOffset;
    int32_t fHintsReady;
    int64_t* fPageOffsets;
    int32_t fPageOffsetCount;
    // The bytes of the outlines, named destinations, logical structure and
    // information dictionary, from the hint stream's tables (length 0: none).
    TScatterRange fHintSets[4];
    uint8_t fHasOutlines;
    CDocJoinInitialView fInitialView;
    KitDataStore* fStore;
    CPDFHttpDataStore* fHttpStore;
    int32_t fPasswordAttempts;
    int32_t fNetworkInhibited;
    int32_t fPasswordAnswer;
    int32_t fPasswordAsked;   // side effect 12 went out and the answer is awaited
    KitEvent fPasswordSignal;
    char* fPassword;
    int32_t fOpenState;
    int32_t fRequestOutstanding;
    void* fOpenContent;
    char* fOpenPath;
    int32_t fOpenLimit;
    KitTask fOpenTask;
    int32_t fOpenStage;
    CDocJoinHintInfo* fHints;
    void* fInfo[DOCJOIN_INFO_COUNT];
    int32_t fHasInfo;
    CDocJoinOutlineList fOutline;
    CDocJoinFontEntry* fFonts;
};

CDocJoinDoc* CDocJoinDoc_New(TDocJoin* h);
void CDocJoinDoc_Delete(CDocJoinDoc* doc);
void CDocJoinDoc_Close(CDocJoinDoc* doc);
void CDocJoinDoc_Reopen(CDocJoinDoc* doc);
int32_t CDocJoinDoc_LookUpXRefOffset(CDocJoinDoc* doc);
// Loads the page hints of a document read progressively, between engine calls.
void CDocJoinDoc_LoadPageHints(CDocJoinDoc* doc);
int32_t CDocJoinDoc_RefreshVisibleRanges(CDocJoinDoc* doc);
bool CDocJoinDoc_PageHeld(CDocJoinDoc* doc, int32_t page);
// The page whose bytes hold offset, by the page hints (-1: none known).
int32_t CDocJoinDoc_PageOfOffset(CDocJoinDoc* doc, int32_t offset);
bool CDocJoinDoc_MayFetchOffset(CDocJoinDoc* doc, int32_t offset);
bool CDocJoinDoc_MayReadPages(CDocJoinDoc* doc, const KitRange* ranges, int32_t count);
void CDocJoinDoc_FollowURI(CDocJoinDoc* doc, const char* uri);
void CDocJoinDoc_FollowRemote(CDocJoinDoc* doc);
bool CDocJoinDoc_AddPageRanges(CDocJoinDoc* doc, int32_t page, TScatterRangeList* list);
// A range widened to whole 4096-byte pages, never past the document's end
// (`length`, 0 or less when unknown) nor past the last offset a range can
// name; false when nothing of it is left to ask.
bool CDocJoinDoc_WidenRange(TScatterRange range, int32_t length, TScatterRange* out);

// ---- View (doc_join_view) ----------------------------------------------------------------------
struct CDocJoinSearcher {
    KitContext* fContext;
    TDocJoin* fHandle;
    KitSearch* fTask;
    uint8_t fRestart;
    int32_t fFirstPage;
    int32_t fLastPage;
};

struct CDocJoinView {
    int32_t m_extentWidth;
    int32_t m_extentHeight;
    int32_t m_zoomType;
    int32_t m_layoutMode;
    int32_t m_rotation;
    double m_minScale;
    double m_maxScale;
    double m_scale;
    int32_t m_deviceWidth;
    int32_t m_deviceHeight;
    int32_t m_gutterSize;
    int32_t m_pendingPage;
    int32_t m_pendingPoint[2];
    KitContext* fContext;
    fz_document* m_document;
    KitPageView* m_pageView;
    int32_t m_docAttached;
    TDocJoin* m_glue;
    int64_t m_position[2];
    int64_t m_deviceSize[2];
    int32_t m_reopenPending;
    int32_t m_linkInAperture;
    int32_t m_canSelectLink;
    int32_t m_canSelectNextLink;
    CDocJoinSearcher m_searcher;
    uint8_t m_anchorValid;
    KitTextPos m_selectionAnchor;
    TDocJoinPageViewState m_savedState;
    // The host's pixel map that mirrors the kit's buffer.
    TDocJoinPixelMapSpace fHostMap;
    int32_t fHostMapLive;
    int32_t fHostMapW, fHostMapH, fHostRowBytes, fHostType;
};

CDocJoinView* CDocJoinView_New(TDocJoin* h);
void CDocJoinView_Delete(CDocJoinView* view);
void CDocJoinView_AttachDocument(CDocJoinView* view, fz_document* doc);
void CDocJoinView_DetachDocument(CDocJoinView* view);
void CDocJoinView_MarkReopenPending(CDocJoinView* view);
int32_t CDocJoinView_ReopenIfNeeded(CDocJoinView* view);
void CDocJoinView_ResetMissingData(CDocJoinView* view);
// An engine notice for the host's notify procedure (MuPDF raises none of its own).
void CDocJoinView_ForwardNotice(CDocJoinView* view, int32_t flag, int32_t type, int32_t kind);
// The engine's error report: {17, code} when report is 1, and always a log line.
void CDocJoinView_ReportError(CDocJoinView* view, int32_t report, const char* domain, int32_t code);
int32_t DocJoinView_ApplyPageViewState(CDocJoinView* view, const TDocJoinPageViewState* state, bool prefetch);
