// Second-line GUI base: regions, areas made of rectangles (update and clip areas).
//
// A region is a movable handle of 48 bytes holding a list of TRect items and
// the allocation-category word current when it was made; the lists its
// operations build go under that word. Rectangles added with TRegion_AddRect
// never overlap. Operations that need memory answer false on failure and
// leave the region as it was.
#pragma once

#include "tova/libtova/coll/tova_coll_list.h"
#include "tova/libtova/guibase/tova_rect.h"

namespace tova2 {

using TRegion = tova_handle;

// The handset's region block; a build with 8-byte pointers needs more, as the
// list record holds its node's page table by address (see Region_New).
inline constexpr int32_t TOVA_REGION_BYTES = 48;

// A visit holds the region locked from TRegion_BeginVisit to TRegion_EndVisit.
struct TRegionVisit {
    TListVisit fVisit;
    void* fLockPtr;  // the locked region block
};

TRegion Region_New();
void TRegion_Delete(TRegion self);
void TRegion_MakeEmpty(TRegion self);
tova_bool TRegion_IsEmpty(TRegion self);
int32_t TRegion_Length(TRegion self);
// The same rectangles in the same order, or nil.
TRegion TRegion_Duplicate(TRegion self);
void TRegion_Offset(TRegion self, int32_t dx, int32_t dy);

// Adds the parts of the rectangle not yet covered.
[[nodiscard]] tova_bool TRegion_AddRect(TRegion self, const TRect* rect);
[[nodiscard]] tova_bool TRegion_SubRect(TRegion self, const TRect* rect);
// Keeps the area inside the rectangle (an empty one empties the region).
[[nodiscard]] tova_bool TRegion_IntersectRect(TRegion self, const TRect* rect);
[[nodiscard]] tova_bool TRegion_IntersectRegion(TRegion self, TRegion other);
tova_bool TRegion_IsIntersectRect(TRegion self, const TRect* rect);
// A stable order by ascending fX (flag set) or fY (flag clear).
void TRegion_Sort(TRegion self, tova_bool by_x);

// The address of the locked region block (for the visit checks).
void* TRegion_Locate(TRegion self);
// False, and nothing locked, for an empty region.
tova_bool TRegion_BeginVisit(TRegion self, TRegionVisit* out_visit);
// The rectangle (inside the locked region) or nil past the end.
TRect* TRegion_VisitFirst(TRegion self, TRegionVisit* inout_visit);
TRect* TRegion_VisitLast(TRegion self, TRegionVisit* inout_visit);
TRect* TRegion_VisitNext(TRegion self, TRegionVisit* inout_visit);
TRect* TRegion_VisitPrev(TRegion self, TRegionVisit* inout_visit);
void TRegion_EndVisit(TRegion self, TRegionVisit* in_visit);

}  // namespace tova2
