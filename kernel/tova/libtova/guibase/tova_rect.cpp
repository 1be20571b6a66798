// GUI base: rectangle operations.
#include "tova/libtova/guibase/tova_rect.h"

namespace {

int64_t Right(const TRect* r) { return int64_t(r->fX) + r->fWidth; }
int64_t Bottom(const TRect* r) { return int64_t(r->fY) + r->fHeight; }

// Edges may lie past the int32 range (a box at the largest size with more
// after it); a size that would not fit holds at the largest one, so that a
// huge box's bounds stay huge instead of turning negative.
int32_t Size(int64_t v) { return v > INT32_MAX ? INT32_MAX : int32_t(v); }

void SetEdges(TRect* r, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    r->fX = int32_t(left);
    r->fY = int32_t(top);
    r->fWidth = Size(right - left);
    r->fHeight = Size(bottom - top);
}

int64_t Min(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t Max(int64_t a, int64_t b) { return a > b ? a : b; }

// A position or size moved past the int32 range holds at its end: wrapped
// round, a box far below or right of everything would come back on the
// screen, and a box grown past the largest size would turn negative.
int32_t Held(int64_t v) { return int32_t(Max(INT32_MIN, Min(v, INT32_MAX))); }

// v * to / from, rounded up when the division leaves a remainder.
int64_t ScaleEdge(int64_t v, int32_t from, int32_t to)
{
    int64_t product = v * to;
    int64_t scaled = product / from;
    return product % from ? scaled + 1 : scaled;
}

}  // namespace

void TRect_SetXYWH(TRect* r, int32_t x, int32_t y, int32_t width, int32_t height)
{
    r->fX = x;
    r->fY = y;
    r->fWidth = width;
    r->fHeight = height;
}

void TRect_SetXYXY(TRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    SetEdges(r, left, top, right, bottom);
}

void TRect_SetRect(TRect* destination, const TRect* source) { *destination = *source; }

void TRect_Swap(TRect* a, TRect* b)
{
    TRect t = *a;
    *a = *b;
    *b = t;
}

tova_bool TRect_IsEmpty(const TRect* r) { return r->fWidth == 0 || r->fHeight == 0; }

tova_bool TRect_IsEqual(const TRect* a, const TRect* b)
{
    return a->fX == b->fX && a->fY == b->fY && a->fWidth == b->fWidth && a->fHeight == b->fHeight;
}

tova_bool TRect_IsPointIn(const TRect* r, int32_t px, int32_t py)
{
    return px >= r->fX && px < Right(r) && py >= r->fY && py < Bottom(r);
}

tova_bool TRect_IsRectIn(const TRect* outer, const TRect* inner)
{
    return inner->fX >= outer->fX && Right(inner) <= Right(outer) && inner->fY >= outer->fY &&
           Bottom(inner) <= Bottom(outer);
}

tova_bool TRect_IntersectRect(const TRect* a, const TRect* b, TRect* out)
{
    if (b->fX >= Right(a) || a->fX >= Right(b) || b->fY >= Bottom(a) || a->fY >= Bottom(b)) {
        if (out)
            TRect_SetXYWH(out, 0, 0, 0, 0);
        return tova_false;
    }
    if (out) {
        int64_t left = Max(a->fX, b->fX), top = Max(a->fY, b->fY);
        int64_t right = Min(Right(a), Right(b)), bottom = Min(Bottom(a), Bottom(b));
        SetEdges(out, left, top, right, bottom);
    }
    return tova_true;
}

void TRect_BoundRect(const TRect* a, const TRect* b, TRect* out)
{
    int64_t left = Min(a->fX, b->fX), top = Min(a->fY, b->fY);
    int64_t right = Max(Right(a), Right(b)), bottom = Max(Bottom(a), Bottom(b));
    SetEdges(out, left, top, right, bottom);
}

tova_bool TRect_UnionRect(const TRect* a, const TRect* b, TRect* out)
{
    bool a_empty = TRect_IsEmpty(a), b_empty = TRect_IsEmpty(b);
    if (a_empty && b_empty) {
        if (out)
            TRect_SetXYWH(out, 0, 0, 0, 0);
        return tova_false;
    }
    if (out) {
        if (!a_empty && !b_empty)
            TRect_BoundRect(a, b, out);
        else
            *out = a_empty ? *b : *a;
    }
    return tova_true;
}

int32_t TRect_SubRect(const TRect* a, const TRect* b, TRect out[4])
{
    TRect in;
    if (!TRect_IntersectRect(a, b, &in)) {
        out[0] = *a;
        return 1;
    }
    int64_t ax = a->fX, ay = a->fY, ar = Right(a), ab = Bottom(a);
    int64_t ix = in.fX, iy = in.fY, ir = Right(&in), ib = Bottom(&in);
    const int64_t pieces[4][4] = {
        {ax, ay, ir - ax, iy - ay},  // top
        {ir, ay, ar - ir, ib - ay},  // right
        {ax, iy, ix - ax, ab - iy},  // left
        {ix, ib, ar - ix, ab - ib},  // bottom
    };
    int32_t count = 0;
    for (const auto& p : pieces)
        if (p[2] > 0 && p[3] > 0)
            TRect_SetXYWH(&out[count++], int32_t(p[0]), int32_t(p[1]), int32_t(p[2]), int32_t(p[3]));
    return count;
}

TRect* TRect_Offset(TRect* r, int32_t dx, int32_t dy)
{
    r->fX = Held(int64_t(r->fX) + dx);
    r->fY = Held(int64_t(r->fY) + dy);
    return r;
}

TRect* TRect_Offset0(TRect* r)
{
    r->fX = 0;
    r->fY = 0;
    return r;
}

void TRect_Inflate(TRect* r, int32_t dw, int32_t dh)
{
    r->fWidth = Held(int64_t(r->fWidth) + dw);
    r->fHeight = Held(int64_t(r->fHeight) + dh);
}

void TRect_Inset(TRect* r, int32_t dx, int32_t dy)
{
    TRect_InsetEdges(r, dy, dx, dy, dx);
}

void TRect_InsetEdges(TRect* r, int32_t top, int32_t right, int32_t bottom, int32_t left)
{
    r->fX = Held(int64_t(r->fX) + left);
    r->fY = Held(int64_t(r->fY) + top);
    r->fWidth = Held(int64_t(r->fWidth) - (int64_t(right) + left));
    r->fHeight = Held(int64_t(r->fHeight) - (int64_t(top) + bottom));
}

void TRect_Resize(TRect* r, int32_t from_width, int32_t from_height, int32_t to_width, int32_t to_height)
{
    int64_t left = r->fX, top = r->fY, right = Right(r), bottom = Bottom(r);
    // A zero from size has no scale; the edges then stay as they are.
    if (from_width != to_width && from_width != 0) {
        left = ScaleEdge(left, from_width, to_width);
        right = ScaleEdge(right, from_width, to_width);
    }
    if (from_height != to_height && from_height != 0) {
        top = ScaleEdge(top, from_height, to_height);
        bottom = ScaleEdge(bottom, from_height, to_height);
    }
    SetEdges(r, left, top, right, bottom);
}
