// The glue's annotation walk over the stand-in's page table.
#include "tova_docjoin_standin.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {
tova_bool InTable(const TDocJoin* handle, int32_t page)
{
    return handle && page >= 0 && page < handle->fPageCount && page < TOVA_DOCJOIN_STANDIN_PAGES;
}
}  // namespace

int32_t TDocJoin_AnnotIteratorNew(TDocJoin* handle, int32_t page, TDocJoinAnnotIterator** out_iterator)
{
    *out_iterator = nullptr;
    if (!InTable(handle, page)) return TOVA_E_GENERIC;
    if (handle->fAnnotCounts[page] < 0) return TOVA_E_NOTFOUND;
    auto* it = static_cast<TDocJoinAnnotIterator*>(tova_std_memory_alloc(int32_t(sizeof(TDocJoinAnnotIterator))));
    if (!it) return TOVA_E_NOMEM;
    *it = TDocJoinAnnotIterator{handle, page, 0};
    *out_iterator = it;
    return TOVA_E_OK;
}

tova_bool TDocJoin_AnnotIteratorAtEnd(TDocJoinAnnotIterator* it)
{
    return it->fIndex >= it->fDoc->fAnnotCounts[it->fPage] || it->fIndex >= TOVA_DOCJOIN_STANDIN_ANNOTS;
}

int32_t TDocJoin_AnnotIteratorNext(TDocJoinAnnotIterator* it)
{
    ++it->fIndex;
    return TOVA_E_OK;
}

int32_t TDocJoin_AnnotIteratorRect(TDocJoinAnnotIterator* it, TRect* out_rect)
{
    *out_rect = it->fDoc->fAnnots[it->fPage][it->fIndex];
    return TOVA_E_OK;
}

tova_bool TDocJoin_AnnotIteratorIsLink(TDocJoinAnnotIterator* it) { return !it->fDoc->fNotLink[it->fPage][it->fIndex]; }

void TDocJoin_AnnotIteratorDelete(TDocJoinAnnotIterator* it)
{
    if (it) tova_std_memory_free(it);
}

void TDocJoin_PageRect(TDocJoin* handle, int32_t page, TRect* out_rect)
{
    *out_rect = InTable(handle, page) ? handle->fPageRects[page] : TRect{0, 0, 1, 1};
}

tova_bool TDocJoin_LaidOutPages(TDocJoin* handle, int32_t* out_first, int32_t* out_last)
{
    *out_first = handle ? handle->fLaidOutFirst : 0;
    *out_last = handle ? handle->fLaidOutLast : -1;
    return handle && handle->fPageCount > 0;
}

void TDocJoin_MapPagePointToPageViewPoint(TDocJoin* handle, int32_t page, int32_t* io_x, int32_t* io_y)
{
    TRect rect{};
    TDocJoin_PageRect(handle, page, &rect);
    *io_x += rect.fX;
    *io_y += rect.fY;
}

int32_t TDocJoin_AnnotInfoAt(TDocJoin* handle, int32_t page, int32_t x, int32_t y, int32_t, TString* out_text)
{
    *out_text = TString{};
    if (!InTable(handle, page) || !handle->fContentsText) return TOVA_E_INVAL;
    for (int32_t i = 0; i < handle->fAnnotCounts[page] && i < TOVA_DOCJOIN_STANDIN_ANNOTS; ++i)
        if (TRect_IsPointIn(&handle->fAnnots[page][i], x, y)) {
            *out_text = String_NewCS(handle->fContentsText);
            return *out_text ? TOVA_E_OK : TOVA_E_NOMEM;
        }
    return TOVA_E_INVAL;
}

int32_t TDocJoin_FollowLinkAt(TDocJoin* handle, int32_t page, int32_t x, int32_t y)
{
    ++handle->fFollowCalls;
    handle->fFollowPage = page;
    handle->fFollowX = x;
    handle->fFollowY = y;
    if (handle->fDuringFollow) handle->fDuringFollow(handle->fDuringFollowUser);
    return handle->fFollowResult;
}

namespace {

int32_t AddBytes(const TByteRange& range, TByteRangeList* list)
{
    if (range.len <= 0) return TOVA_E_OK;
    return TByteRangeList_Insert(list, &range) ? TOVA_E_OK : TOVA_E_NOMEM;
}

}  // namespace

int32_t TDocJoin_ByteRangeForHintTable(TDocJoin* handle, int32_t, TByteRangeList* list)
{
    return AddBytes(handle->fHintTable, list);
}

int32_t TDocJoin_ByteRangeForPage(TDocJoin* handle, int32_t page, TByteRangeList* list)
{
    if (page < 0 || page >= TOVA_DOCJOIN_STANDIN_PAGES) return TOVA_E_GENERIC;
    return AddBytes(handle->fPageBytes[page], list);
}

int32_t TDocJoin_ByteRangeForNamedDests(TDocJoin* handle, TByteRangeList* list)
{
    return AddBytes(handle->fNamedDests, list);
}
int32_t TDocJoin_ByteRangeForLogicalStructure(TDocJoin* handle, TByteRangeList* list)
{
    return AddBytes(handle->fLogStruct, list);
}
int32_t TDocJoin_ByteRangeForInfoDict(TDocJoin* handle, TByteRangeList* list)
{
    return AddBytes(handle->fInfoDict, list);
}

int32_t TDocJoin_FirstPageSize0(TDocJoin* handle, TScatterContent*, int32_t* out_size)
{
    *out_size = handle->fFirstPageSize;
    return handle->fFirstPageSize0Result;
}

int32_t TDocJoin_ByteRangeForFirstPage(TDocJoin* handle, TScatterContent*, TByteRangeList* list)
{
    return AddBytes(handle->fFirstPageBytes, list);
}

int32_t TDocJoin_NewDocScatterContent(TDocJoin* handle, TScatterContent*, TString, tova_bool first_page_only)
{
    if (handle->fOpenResult != TOVA_E_OK) return handle->fOpenResult;
    handle->fDocValid = tova_true;
    handle->fOpenedFirstPageOnly = first_page_only;
    return TOVA_E_OK;
}

int32_t TDocJoin_BuildPageTable(TDocJoin* handle, int32_t page)
{
    handle->fBuiltFrom = page;
    return handle->fBuildResult;
}

int32_t gTova2DocJoinCacheHigh = 0;
int32_t gTova2DocJoinCacheLow = 0;

}  // namespace tova2
