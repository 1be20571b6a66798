// GUI base: rectangles, the one rectangle type of the engine.
//
// A rectangle covers x <= px < x + width and y <= py < y + height. It is empty
// when its width or its height is exactly 0; negative sizes are not empty.
// Edges are computed in 64 bits, so rectangles near the int32 limits compare
// without overflow; results are stored back as 32-bit fields.
#pragma once

#include "tova/libtova/tova_base.h"

struct TRect {
    int32_t fX;
    int32_t fY;
    int32_t fWidth;
    int32_t fHeight;
};
static_assert(sizeof(TRect) == 16);

void TRect_SetXYWH(TRect* r, int32_t x, int32_t y, int32_t width, int32_t height);
void TRect_SetXYXY(TRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom);
void TRect_SetRect(TRect* destination, const TRect* source);
void TRect_Swap(TRect* a, TRect* b);

tova_bool TRect_IsEmpty(const TRect* r);
tova_bool TRect_IsEqual(const TRect* a, const TRect* b);
tova_bool TRect_IsPointIn(const TRect* r, int32_t px, int32_t py);
tova_bool TRect_IsRectIn(const TRect* outer, const TRect* inner);

tova_bool TRect_IntersectRect(const TRect* a, const TRect* b, TRect* out);
tova_bool TRect_UnionRect(const TRect* a, const TRect* b, TRect* out);
void TRect_BoundRect(const TRect* a, const TRect* b, TRect* out);
// The parts of a outside b, 0 to 4 rectangles.
int32_t TRect_SubRect(const TRect* a, const TRect* b, TRect out[4]);

TRect* TRect_Offset(TRect* r, int32_t dx, int32_t dy);
TRect* TRect_Offset0(TRect* r);
void TRect_Inflate(TRect* r, int32_t dw, int32_t dh);
void TRect_Inset(TRect* r, int32_t dx, int32_t dy);
void TRect_InsetEdges(TRect* r, int32_t top, int32_t right, int32_t bottom, int32_t left);
void TRect_Resize(TRect* r, int32_t from_width, int32_t from_height, int32_t to_width, int32_t to_height);
