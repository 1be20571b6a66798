// The even-odd test of a point against a polygon's edges.
#include "tova/libtova/guibase/tova_polygon.h"

bool TPolygon_ContainsPoint(const int32_t* c, int32_t n, int32_t x, int32_t y)
{
    int32_t crossings = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t xi = c[2 * i], yi = c[2 * i + 1];
        const int32_t j = (i + 1) % n;
        const int32_t xj = c[2 * j], yj = c[2 * j + 1];
        int64_t dy = int64_t(yj) - yi;
        if (dy == 0) continue;
        const int64_t dx = int64_t(xj) - xi;
        const int64_t px = int64_t(x) - xi;
        int64_t py = int64_t(y) - yi;
        // A point level with a vertex counts on one of the two edges that meet there.
        if (yi == y) --py;
        if (yj == y) ++dy;
        const int64_t apy = py < 0 ? -py : py, ady = dy < 0 ? -dy : dy;
        if ((py >= 0) == (dy >= 0) && apy <= ady && apy * dx > ady * px) ++crossings;
    }
    return (crossings & 1) != 0;
}
