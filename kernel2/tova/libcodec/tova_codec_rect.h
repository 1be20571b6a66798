// The rectangle of the guibase module (lane k2geo builds it), in the one form
// the pixel maps need: x, y, width, height and the two tests they make.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TRect {
    int32_t fX;
    int32_t fY;
    int32_t fWidth;
    int32_t fHeight;
};
static_assert(sizeof(TRect) == 16);

// True when `inner` lies inside `outer` (edges included).
inline tova_bool TRect_IsRectIn(const TRect* outer, const TRect* inner)
{
    return inner->fX >= outer->fX && inner->fY >= outer->fY &&
           int64_t{inner->fX} + inner->fWidth <= int64_t{outer->fX} + outer->fWidth &&
           int64_t{inner->fY} + inner->fHeight <= int64_t{outer->fY} + outer->fHeight;
}

// The common part of a and b; width and height 0 when they do not meet.
inline TRect TRect_Intersect(const TRect& a, const TRect& b)
{
    const int64_t x0 = a.fX > b.fX ? a.fX : b.fX;
    const int64_t y0 = a.fY > b.fY ? a.fY : b.fY;
    const int64_t ax1 = int64_t{a.fX} + a.fWidth, bx1 = int64_t{b.fX} + b.fWidth;
    const int64_t ay1 = int64_t{a.fY} + a.fHeight, by1 = int64_t{b.fY} + b.fHeight;
    const int64_t x1 = ax1 < bx1 ? ax1 : bx1;
    const int64_t y1 = ay1 < by1 ? ay1 : by1;
    if (x1 <= x0 || y1 <= y0)
        return TRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), 0, 0};
    return TRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
                 static_cast<int32_t>(y1 - y0)};
}

}  // namespace tova2
