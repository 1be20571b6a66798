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

// The stand-in's part of the glue handle (TDocJoin, tova_docjoin.h).
struct TDocJoinLinkStandin {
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
};

struct TDocJoin;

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
// Stand-in of the glue's relayout, which the viewer asks before the glue's
// layout is built; it keeps the glue's name. Lays the pages out again after
// the fetch mode changed: nothing to redo here.
void TDocJoin_Refresh(TDocJoin* handle);

}  // namespace tova2

#include "tova_docjoin.h"
