// GUI base: regions, areas made of non-overlapping rectangles (update areas).
//
// A region lives in a handle whose record holds its rectangle list and the
// category word it was made under; every list an operation builds for the
// region is charged to that word. Operations lock the handle while they run;
// an open visit keeps it locked until TRegion_EndVisit.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"

using TRegion = tova_handle;

// The rectangle list of a region (item size 16, one TRect each). Its items are
// fixed memory of the tank, so their addresses hold across allocating calls.
struct TRectList {
    TRect* fItems;
    int32_t fCount;
    int32_t fCapacity;
};

struct TRegionRecord {
    TRectList fList;
    uint32_t fFrom;  // category word current when the region was made
};

struct TRegionVisit {
    void* fLockPtr;  // the region's record while the visit is open, else nil
    int32_t fIndex;  // the list visit: index of the current rectangle
};

TRegion Region_New();
void TRegion_Delete(TRegion region);
void TRegion_MakeEmpty(TRegion region);
tova_bool TRegion_IsEmpty(TRegion region);
int32_t TRegion_Length(TRegion region);
TRegion TRegion_Duplicate(TRegion region);
void TRegion_Offset(TRegion region, int32_t dx, int32_t dy);

// False only when memory runs out; the region is then unchanged.
[[nodiscard]] tova_bool TRegion_AddRect(TRegion region, const TRect* r);
tova_bool TRegion_SubRect(TRegion region, const TRect* r);
tova_bool TRegion_IntersectRect(TRegion region, const TRect* r);
tova_bool TRegion_IntersectRegion(TRegion region, TRegion other);

tova_bool TRegion_IsIntersectRect(TRegion region, const TRect* r);
void TRegion_Sort(TRegion region, tova_bool by_x);

tova_bool TRegion_BeginVisit(TRegion region, TRegionVisit* visit);
TRect* TRegion_VisitFirst(TRegion region, TRegionVisit* visit);
TRect* TRegion_VisitLast(TRegion region, TRegionVisit* visit);
TRect* TRegion_VisitNext(TRegion region, TRegionVisit* visit);
TRect* TRegion_VisitPrev(TRegion region, TRegionVisit* visit);
void TRegion_EndVisit(TRegion region, TRegionVisit* visit);

void TRegion_DebugPrint(TRegion region);
