// The glue over the PDF kit: the package's start and end, the document
// handle, opening a document over the content cache or a local file, and
// the page table. Every kit failure is caught here and given back as a
// negative result code; geometry is 16.16 fixed point.
#pragma once

#include "outside/pdfkit/pdfkit.h"
#include "tova/libtova/tova_base.h"

#include "tova_byterange.h"
#include "tova_docjoin_layout.h"
#include "tova_docjoin_stream.h"
#include "tova_scatter_content.h"

namespace tova2 {

inline constexpr uint32_t TOVA_DOCJOIN_FLAG_LAYOUT_VALID = 1u << 0;
inline constexpr uint32_t TOVA_DOCJOIN_FLAG_PAGETABLE = 1u << 1;

inline constexpr int32_t TOVA_DOCJOIN_E_NOTFINISHED = -2;
inline constexpr int32_t TOVA_DOCJOIN_E_NOMEM = -6;
inline constexpr int32_t TOVA_DOCJOIN_E_NOTHING = -8;
inline constexpr int32_t TOVA_DOCJOIN_E_HANDLER = -12;
inline constexpr int32_t TOVA_DOCJOIN_E_NOTPDF = -14;
inline constexpr int32_t TOVA_DOCJOIN_E_NEEDPASSWORD = -15;
inline constexpr int32_t TOVA_DOCJOIN_E_BADPASSWORD = -17;
inline constexpr int32_t TOVA_DOCJOIN_E_DAMAGED = -18;

inline constexpr int32_t TOVA_DOCJOIN_HIGH_MARK = 262144;
inline constexpr int32_t TOVA_DOCJOIN_LOW_MARK = 153600;

inline constexpr uint32_t TOVA_DOCJOIN_ENTRY_READ = 1u << 0;

// A page's box (x0, y0, x1, y1) and default matrix (a, b, c, d, tx, ty).
struct TDocJoinPageEntry {
    uint32_t fFlags;  // TOVA_DOCJOIN_ENTRY_READ: read from the page itself
    int32_t fBox[4];
    int32_t fMatrix[6];
};

using TDocJoinNotifyProc = int32_t (*)(void* user, int32_t category, int32_t code);
using TDocJoinSideEffectProc = int32_t (*)(void* user, int32_t* request);

struct TDocJoin {
    uint32_t fFlag;
    fz_document* fDocument;  // nil: no document
    KitDataStore* fSource;   // the document's data source
    TDocJoinPageEntry* fPageTable;
    int32_t fPageTableCount;
    int32_t fCurrentPage;
    int32_t fLayoutWidth, fLayoutHeight;
    int32_t fStartPage, fEndPage;
    int32_t fScale;
    int32_t fMaxScale;
    int32_t fZoomType;
    int32_t fRotation;
    int32_t fDeviceWidth, fDeviceHeight;
    int32_t fGutter;
    void* fNotifyUser;
    TDocJoinNotifyProc fNotifyProc;
    TDocJoinProgressMap fProgress;
    void* fSideEffectUser;
    TDocJoinSideEffectProc fSideEffectProc;
    TDocJoinLayoutEntry* fLayout;  // pages fStartPage <= i < fEndPage
    struct TDocJoinText* fText;    // search and selection, nil until used
    TDocJoinDrawJob* fDrawJob;     // the pending drawing, nil none
};

// ---- Package ------------------------------------------------------------------------------
int32_t DocJoin_Initialize();
void DocJoin_Finalize();
void DocJoin_SetCacheLimit(int32_t high, int32_t low);
// The kit of the package, nil outside Initialize and Finalize.
KitContext* DocJoin_Kit();
// A kit error caught by the glue as its result code.
int32_t DocJoin_MapError(fz_context* ctx);

// ---- Handle -------------------------------------------------------------------------------
[[nodiscard]] TDocJoin* DocJoin_New();
void TDocJoin_Delete(TDocJoin* handle);
void TDocJoin_SetSideEffectProc(TDocJoin* handle, void* user, TDocJoinSideEffectProc proc);
void TDocJoin_SetNotifyProc(TDocJoin* handle, void* user, TDocJoinNotifyProc proc);
void TDocJoin_NotifyProc(TDocJoin* handle, void** out_user, TDocJoinNotifyProc* out_proc);
uint32_t TDocJoin_Flag(TDocJoin* handle);
tova_bool TDocJoin_DocIsValid(TDocJoin* handle);
const int8_t* TDocJoin_DebugBar(TDocJoin* handle);

// ---- Opening and closing ------------------------------------------------------------------
// password: NUL-terminated, nil none.
int32_t TDocJoin_NewDocScatterContent(TDocJoin* handle, TScatterContent* content, const char* password,
                                      tova_bool first_page_only);
int32_t TDocJoin_NewDocFilename(TDocJoin* handle, TScatterContent* content, const char* file_name,
                                const char* password, tova_bool first_page_only, int32_t limit);
void TDocJoin_DeleteDoc(TDocJoin* handle);
int32_t TDocJoin_CheckCopyPermission(TDocJoin* handle, tova_bool* out_permitted);
int32_t TDocJoin_FileSize(TDocJoin* handle);

// ---- Linearised structure ----------------------------------------------------------------
// Opens the cache as a document only to read "E" of its linearisation
// dictionary into out_size; -14 when it has none.
int32_t TDocJoin_FirstPageSize0(TDocJoin* handle, TScatterContent* content, int32_t* out_size);
int32_t TDocJoin_FirstPageSize(TDocJoin* handle);
int32_t TDocJoin_FirstPage(TDocJoin* handle);
int32_t TDocJoin_XRefOffset(TDocJoin* handle);
// "O" of the linearisation dictionary (the first page's object number), -1
// when the file is not linearised.
int32_t TDocJoin_FirstPageObject(TDocJoin* handle);
tova_bool TDocJoin_Proto_GetPDFLinearizedInfo(TDocJoin* handle, int32_t* out_length, int32_t* out_end_of_first_page,
                                              int32_t* out_xref_first_entry);

// ---- Byte ranges --------------------------------------------------------------------------
// Each adds to the list the file parts the part named needs, widened to whole
// 4096-byte blocks: 0, -6 when the list cannot take a range, -1 when the kit
// fails; 0 with nothing added without document. A part's range runs from its
// object's offset to the next object's.
int32_t TDocJoin_ByteRangeForHintTable(TDocJoin* handle, int32_t page, TByteRangeList* list);
int32_t TDocJoin_ByteRangeForPage(TDocJoin* handle, int32_t page, TByteRangeList* list);
int32_t TDocJoin_ByteRangeForInfoDict(TDocJoin* handle, TByteRangeList* list);
// The first page's bytes, [0, "E"), from a first-page-only open of the
// store's own; -14 when the file is not linearised.
int32_t TDocJoin_ByteRangeForFirstPage(TDocJoin* handle, TScatterContent* content, TByteRangeList* list);
int32_t TDocJoin_ByteRangeForNamedDests(TDocJoin* handle, TByteRangeList* list);
int32_t TDocJoin_ByteRangeForLogicalStructure(TDocJoin* handle, TByteRangeList* list);

// ---- Pages --------------------------------------------------------------------------------
int32_t TDocJoin_NumPages(TDocJoin* handle);
int32_t TDocJoin_CurrentPage(TDocJoin* handle);
tova_bool TDocJoin_SetCurrentPage(TDocJoin* handle, int32_t page);
int32_t TDocJoin_BuildPageTable(TDocJoin* handle, int32_t page);
int32_t TDocJoin_CheckPageGeometry(TDocJoin* handle, int32_t page, tova_bool* out_unchanged);
void TDocJoin_PageSize(TDocJoin* handle, int32_t page, int32_t* out_width, int32_t* out_height);

}  // namespace tova2

#include "tova_docjoin_annot.h"
#include "tova_docjoin_search.h"
