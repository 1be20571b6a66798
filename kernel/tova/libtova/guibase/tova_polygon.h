// Polygons as the image maps of both code lines give them: x, y pairs.
#pragma once

#include <cstdint>

// True when the point lies inside the polygon of `points` corners by the
// even-odd rule; a point level with a corner counts on one of the two edges
// that meet there, so that it is counted once.
bool TPolygon_ContainsPoint(const int32_t* xy, int32_t points, int32_t x, int32_t y);
