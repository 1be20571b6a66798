// The coordinates of image-map areas as both code lines read them, and
// polygons as x, y pairs.
#pragma once

#include <cstdint>

// True when the point lies inside the polygon of `points` corners by the
// even-odd rule; a point level with a corner counts on one of the two edges
// that meet there, so that it is counted once.
bool TPolygon_ContainsPoint(const int32_t* xy, int32_t points, int32_t x, int32_t y);

// The characters that part the values of a coords text: commas and blanks.
bool TMapCoords_IsSeparator(char c);
// The values of a coords text, split at commas and blanks; each is a decimal
// integer as far as it reads, held within low and high. At most `room` are
// kept; the count read is the answer (it may exceed the room).
int32_t TMapCoords_Read(const char* text, int32_t length, int32_t* out, int32_t room, int32_t low, int32_t high);

// Area shapes as both lines number them.
enum : int32_t {
    TOVA_MAPSHAPE_DEFAULT = 0,
    TOVA_MAPSHAPE_RECT = 1,    // x1, y1, x2, y2
    TOVA_MAPSHAPE_CIRCLE = 2,  // x, y, radius: a point on the rim is outside
    TOVA_MAPSHAPE_POLY = 3,    // x, y pairs, at least three
};
// 1 when the area holds the point, 0 when not, -1 for a shape outside the four.
int32_t TMapArea_Contains(int32_t shape, const int32_t* coords, int32_t count, int32_t x, int32_t y);
