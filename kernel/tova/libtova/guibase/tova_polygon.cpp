// Image-map coordinates and the even-odd test of a point against a polygon's edges.
#include "tova/libtova/guibase/tova_polygon.h"

#include "tova/libtova/guibase/tova_rect.h"

// Reads image-map coordinate text into integers and tests points against the resulting shapes. The
// reader fills a caller's array and returns a count, which then goes with that array to the area
// test; polygons there are settled by counting edge crossings to the right of the point. Nothing
// is allocated or kept between calls.
bool TPolygon_ContainsPoint(const int32_t* c, int32_t n, int32_t x, int32_t y)
{
    int32_t crossings = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t xi = c[2 * i], yi = c[2 * i + 1];
        // The modulo joins the last corner back to the first.
        const int32_t j = (i + 1) % n;
        const int32_t xj = c[2 * j], yj = c[2 * j + 1];
        int64_t dy = int64_t(yj) - yi;
        if (dy == 0) continue;
        const int64_t dx = int64_t(xj) - xi;
        const int64_t px = int64_t(x) - xi;
        int64_t py = int64_t(y) - yi;
        // A point level with a vertex counts on one of the two edges that meet there.
        if (yi == y) --py;
        // With the step above, a level corner counts only for the edge that runs to smaller y. At
        // y 10, an edge from 0 to 10 has py 10 and dy 11 and passes; one from 20 to 10 has py -10
        // and dy -9 and fails.
        if (yj == y) ++dy;
        const int64_t apy = py < 0 ? -py : py, ady = dy < 0 ? -dy : dy;
        // Multiplying across instead of dividing keeps the comparison exact for sloping edges.
        if ((py >= 0) == (dy >= 0) && apy <= ady && apy * dx > ady * px) ++crossings;
    }
    return (crossings & 1) != 0;
}

bool TMapCoords_IsSeparator(char c)
{
    return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

int32_t TMapCoords_Read(const char* text, int32_t length, int32_t* out, int32_t room, int32_t low, int32_t high)
{
    // Capping at the larger limit keeps a long run of digits from overflowing; with limits -100
    // and 50, "999" stops at 100 and is then held to 50.
    const int64_t bound = -int64_t(low) > high ? -int64_t(low) : high;
    int32_t count = 0;
    int32_t i = 0;
    while (text && i < length) {
        while (i < length && TMapCoords_IsSeparator(text[i]))
            ++i;
        if (i >= length)
            break;
        bool negative = false;
        if (text[i] == '-' || text[i] == '+')
            negative = text[i++] == '-';
        int64_t value = 0;
        while (i < length && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + (text[i++] - '0');
            if (value > bound)
                value = bound;
        }
        // "12.5,7" reads as 12 and 7, and a word without leading digits reads as 0.
        while (i < length && !TMapCoords_IsSeparator(text[i]))
            ++i;  // what follows the digits of a value counts for nothing
        value = negative ? -value : value;
        value = value < low ? low : value > high ? high : value;
        if (count < room)
            out[count] = int32_t(value);
        ++count;
    }
    return count;
}

int32_t TMapArea_Contains(int32_t shape, const int32_t* c, int32_t count, int32_t x, int32_t y)
{
    switch (shape) {
    case TOVA_MAPSHAPE_DEFAULT: return 1;
    case TOVA_MAPSHAPE_RECT: {
        // The rectangle and circle cases do not look at count, so the caller must supply four or
        // three values.
        const TRect r{c[0], c[1], c[2] - c[0], c[3] - c[1]};
        return TRect_IsPointIn(&r, x, y) ? 1 : 0;
    }
    case TOVA_MAPSHAPE_CIRCLE: {
        const int64_t dx = int64_t(x) - c[0], dy = int64_t(y) - c[1];
        return dx * dx + dy * dy < int64_t(c[2]) * c[2] ? 1 : 0;
    }
    // An odd last value is dropped by the division.
    case TOVA_MAPSHAPE_POLY: return count >= 6 && TPolygon_ContainsPoint(c, count / 2, x, y) ? 1 : 0;
    default: return -1;
    }
}
