// Second-line GUI base: rectangles, the value every drawing and layout call takes.
//
// (x, y, width, height); the right and bottom edges are exclusive. A rectangle
// is empty when its width or its height is exactly 0, negative sizes are not
// empty. The operations give the first line's results to the value (both
// lines draw through the same host), so they are that one implementation
// under the second line's names.
#pragma once

#include "tova/libtova/tova_base.h"

#include "kernel/tova/libtova/guibase/tova_rect.h"

namespace tova2 {

using ::TRect;

using ::TRect_SetRect;
using ::TRect_SetXYWH;
using ::TRect_SetXYXY;
using ::TRect_Swap;

using ::TRect_IsEmpty;
using ::TRect_IsEqual;
using ::TRect_IsPointIn;
using ::TRect_IsRectIn;

// True for a strict overlap (touching edges are none); out, when given,
// becomes the intersection, or 0, 0, 0, 0.
using ::TRect_IntersectRect;
// Both empty: out 0, 0, 0, 0 and false; one empty: the other; else the bounds.
using ::TRect_UnionRect;
// The parts of a outside b in the order top, right, left, bottom (each only
// when both its sizes are at least 1); a alone when they do not overlap.
using ::TRect_SubRect;

using ::TRect_Inflate;
using ::TRect_Inset;
using ::TRect_InsetEdges;
using ::TRect_Offset;
// Edges scaled by to / from on each axis whose sizes differ, rounded up when
// the division leaves a remainder; a from size of 0 leaves that axis alone.
using ::TRect_Resize;

}  // namespace tova2
