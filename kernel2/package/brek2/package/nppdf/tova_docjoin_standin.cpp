// The glue's annotation walk over the stand-in's page table.
#include "tova_docjoin_standin.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {
// A page has to pass both bounds: the document's own count and the fixed size of the arrays. With
// fPageCount 12, page 8 is still refused, because the table holds rows 0 to 7. The handle is
// tested first, so a nil one answers false.
tova_bool InTable(const TDocJoin* handle, int32_t page)
{
    return handle && page >= 0 && page < handle->fPageCount && page < TOVA_DOCJOIN_STANDIN_PAGES;
}
}  // namespace

int32_t TDocJoin_AnnotIteratorNew(TDocJoin* handle, int32_t page, TDocJoinAnnotIterator** out_iterator)
{
    *out_iterator = nullptr;
    if (!InTable(handle, page)) return TOVA_E_GENERIC;
    // Only a negative count means no annotations array. A count of 0 goes on and yields an
    // iterator that is at its end from the start.
    if (handle->fAnnotCounts[page] < 0) return TOVA_E_NOTFOUND;
    auto* it = static_cast<TDocJoinAnnotIterator*>(tova_std_memory_alloc(int32_t(sizeof(TDocJoinAnnotIterator))));
    if (!it) return TOVA_E_NOMEM;
    *it = TDocJoinAnnotIterator{handle, page, 0};
    *out_iterator = it;
    return TOVA_E_OK;
}

tova_bool TDocJoin_AnnotIteratorAtEnd(TDocJoinAnnotIterator* it)
{
    // The second test keeps the index inside the row when the count is larger than the row: a
    // count of 6 ends at index 4. Rect and IsLink index without a check, so ask this before each
    // of them.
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

// Without a handle the range is 0 to -1, so a loop from first to last does not run.
tova_bool TDocJoin_LaidOutPages(TDocJoin* handle, int32_t* out_first, int32_t* out_last)
{
    *out_first = handle ? handle->fLaidOutFirst : 0;
    *out_last = handle ? handle->fLaidOutLast : -1;
    return handle && handle->fPageCount > 0;
}

void TDocJoin_MapPagePointToPageViewPoint(TDocJoin* handle, int32_t page, int32_t* io_x, int32_t* io_y)
{
    // A page outside the table has its origin at (0, 0), which leaves the point unchanged.
    TRect rect{};
    TDocJoin_PageRect(handle, page, &rect);
    *io_x += rect.fX;
    *io_y += rect.fY;
}

int32_t TDocJoin_AnnotInfoAt(TDocJoin* handle, int32_t page, int32_t x, int32_t y, int32_t, TString* out_text)
{
    *out_text = TString{};
    if (!InTable(handle, page) || !handle->fContentsText) return TOVA_E_INVAL;
    // The lowest index wins where annotations overlap. A count of -1 runs no round and ends in the
    // same answer as a miss.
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
    // The call is recorded before the procedure runs, so the procedure can read it. The result is
    // read afterwards, so the procedure can still change it, and the handle has to outlive it.
    if (handle->fDuringFollow) handle->fDuringFollow(handle->fDuringFollowUser);
    return handle->fFollowResult;
}

void TDocJoin_Refresh(TDocJoin*) {}

}  // namespace tova2
