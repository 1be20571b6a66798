// The kit glue operations the viewer's fetching and opening steps ask, in
// one table: the viewer calls the glue through it, so that a test can give
// the answers of documents, stores and failures no real file reaches (a
// first page larger than the limit, a page table that cannot be built).
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova_byterange.h"
#include "tova_docjoin.h"

namespace tova2 {

struct TPDFUtilGlue {
    int32_t (*XRefOffset)(TDocJoin* handle);
    int32_t (*FirstPageSize)(TDocJoin* handle);
    tova_bool (*DocIsValid)(TDocJoin* handle);
    int32_t (*ByteRangeForHintTable)(TDocJoin* handle, int32_t page, TByteRangeList* list);
    int32_t (*ByteRangeForPage)(TDocJoin* handle, int32_t page, TByteRangeList* list);
    int32_t (*ByteRangeForNamedDests)(TDocJoin* handle, TByteRangeList* list);
    int32_t (*ByteRangeForLogicalStructure)(TDocJoin* handle, TByteRangeList* list);
    int32_t (*ByteRangeForInfoDict)(TDocJoin* handle, TByteRangeList* list);
    int32_t (*FirstPageSize0)(TDocJoin* handle, TScatterContent* content, int32_t* out_size);
    int32_t (*ByteRangeForFirstPage)(TDocJoin* handle, TScatterContent* content, TByteRangeList* list);
    int32_t (*NewDocScatterContent)(TDocJoin* handle, TScatterContent* content, const char* password,
                                    tova_bool first_page_only);
    int32_t (*OpenAction)(TDocJoin* handle);
    int32_t (*FirstPage)(TDocJoin* handle);
    int32_t (*NumPages)(TDocJoin* handle);
    int32_t (*BuildPageTable)(TDocJoin* handle, int32_t page);
    void (*SetCacheLimit)(int32_t high, int32_t low);
    void (*Refresh)(TDocJoin* handle);
};

// The table in use: the glue's own unless a test gave another.
const TPDFUtilGlue& PDFUtil_Glue();
// nil: the glue's own again. The table must outlive its use.
void PDFUtil_SetGlue(const TPDFUtilGlue* glue);

}  // namespace tova2
