// Stand-in of the PDF kit glue's page rectangles and annotation walks as far
// as the viewer's links use them, until the glue is built: a document is a
// table of pages, each with its rectangle in layout pixels and its
// annotations; the operations keep the glue's names and answers.
#pragma once

#include "kernel/tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_string.h"

#include "tova_byterange.h"

namespace tova2 {

inline constexpr int32_t TOVA_DOCJOIN_STANDIN_PAGES = 8;
inline constexpr int32_t TOVA_DOCJOIN_STANDIN_ANNOTS = 4;

struct TDocJoin {
    int32_t fPageCount;
    TRect fPageRects[TOVA_DOCJOIN_STANDIN_PAGES];
    int32_t fAnnotCounts[TOVA_DOCJOIN_STANDIN_PAGES];  // -1: the page has no "Annots"
    TRect fAnnots[TOVA_DOCJOIN_STANDIN_PAGES][TOVA_DOCJOIN_STANDIN_ANNOTS];
    tova_bool fNotLink[TOVA_DOCJOIN_STANDIN_PAGES][TOVA_DOCJOIN_STANDIN_ANNOTS];
    int32_t fFollowResult;  // what following a link answers
    int32_t fFollowCalls;
    int32_t fFollowPage, fFollowX, fFollowY;
    void (*fDuringFollow)(void* user);  // runs inside a follow, nil none
    void* fDuringFollowUser;
    int32_t fLaidOutFirst;  // the laid-out page range (0-based)
    int32_t fLaidOutLast;
    const char* fContentsText;  // every annotation's text, nil none
    int32_t fXRefOffset;     // of the main cross-reference, -1 unknown
    int32_t fFirstPageSize;  // bytes of the first page, negative unknown
    int32_t fRefreshes;
    int32_t fDebugBar[1024];  // the download progress map
    tova_bool fDocValid;      // a kit document is open
    // The bytes of each structure and page, an empty range none.
    TByteRange fHintTable, fNamedDests, fLogStruct, fInfoDict;
    TByteRange fPageBytes[TOVA_DOCJOIN_STANDIN_PAGES];
    TByteRange fFirstPageBytes;
    int32_t fFirstPageSize0Result;  // what learning the first-page size answers
    int32_t fOpenResult;            // what opening answers; 0 opens
    tova_bool fOpenedFirstPageOnly;
    int32_t fOpenActionResult;
    int32_t fFirstPage;             // "P", -1 unknown
    int32_t fBuildResult;           // what building the page table answers
    int32_t fBuiltFrom;             // the page it was last built from
};

struct TScatterContent;

struct TDocJoinAnnotIterator {
    TDocJoin* fDoc;
    int32_t fPage;
    int32_t fIndex;
};

// 0 with a new iterator; -5 the page has no annotations; -1 no such page.
int32_t TDocJoin_AnnotIteratorNew(TDocJoin* handle, int32_t page, TDocJoinAnnotIterator** out_iterator);
tova_bool TDocJoin_AnnotIteratorAtEnd(TDocJoinAnnotIterator* iterator);
int32_t TDocJoin_AnnotIteratorNext(TDocJoinAnnotIterator* iterator);
int32_t TDocJoin_AnnotIteratorRect(TDocJoinAnnotIterator* iterator, TRect* out_rect);
tova_bool TDocJoin_AnnotIteratorIsLink(TDocJoinAnnotIterator* iterator);
void TDocJoin_AnnotIteratorDelete(TDocJoinAnnotIterator* iterator);
// (0, 0, 1, 1) for a page outside the table.
void TDocJoin_PageRect(TDocJoin* handle, int32_t page, TRect* out_rect);
// The laid-out page range; 0 without layout.
tova_bool TDocJoin_LaidOutPages(TDocJoin* handle, int32_t* out_first, int32_t* out_last);
// A page point to layout pixels (here: the page's origin added).
void TDocJoin_MapPagePointToPageViewPoint(TDocJoin* handle, int32_t page, int32_t* io_x, int32_t* io_y);
// The text of the annotation under a layout point as a new string: 0, -8
// none there, -6 memory.
int32_t TDocJoin_AnnotInfoAt(TDocJoin* handle, int32_t page, int32_t x, int32_t y, int32_t charset, TString* out_text);
int32_t TDocJoin_FollowLinkAt(TDocJoin* handle, int32_t page, int32_t x, int32_t y);
inline int32_t TDocJoin_XRefOffset(TDocJoin* handle) { return handle->fXRefOffset; }
inline int32_t TDocJoin_FirstPageSize(TDocJoin* handle) { return handle->fFirstPageSize; }
inline tova_bool TDocJoin_DocIsValid(TDocJoin* handle) { return handle->fDocValid; }
// Each adds its bytes to the list: 0, -6 when the list cannot take them.
int32_t TDocJoin_ByteRangeForHintTable(TDocJoin* handle, int32_t page, TByteRangeList* list);
int32_t TDocJoin_ByteRangeForPage(TDocJoin* handle, int32_t page, TByteRangeList* list);
int32_t TDocJoin_ByteRangeForNamedDests(TDocJoin* handle, TByteRangeList* list);
int32_t TDocJoin_ByteRangeForLogicalStructure(TDocJoin* handle, TByteRangeList* list);
int32_t TDocJoin_ByteRangeForInfoDict(TDocJoin* handle, TByteRangeList* list);
// The first-page size ("E") from the store's first bytes: 0, -14 the file
// is not linearised, or another error.
int32_t TDocJoin_FirstPageSize0(TDocJoin* handle, TScatterContent* content, int32_t* out_size);
int32_t TDocJoin_ByteRangeForFirstPage(TDocJoin* handle, TScatterContent* content, TByteRangeList* list);
int32_t TDocJoin_NewDocScatterContent(TDocJoin* handle, TScatterContent* content, TString password,
                                      tova_bool first_page_only);
inline int32_t TDocJoin_OpenAction(TDocJoin* handle) { return handle->fOpenActionResult; }
inline int32_t TDocJoin_FirstPage(TDocJoin* handle) { return handle->fFirstPage; }
inline int32_t TDocJoin_NumPages(TDocJoin* handle) { return handle->fPageCount; }
int32_t TDocJoin_BuildPageTable(TDocJoin* handle, int32_t page);
// The kit's package-wide cache marks.
extern int32_t gTova2DocJoinCacheHigh;
extern int32_t gTova2DocJoinCacheLow;
inline void DocJoin_SetCacheLimit(int32_t high, int32_t low)
{
    gTova2DocJoinCacheHigh = high;
    gTova2DocJoinCacheLow = low;
}
inline void TDocJoin_Refresh(TDocJoin* handle) { ++handle->fRefreshes; }
inline int32_t* TDocJoin_DebugBar(TDocJoin* handle) { return handle->fDebugBar; }

}  // namespace tova2
