// Off-screen drawing: pixel buffers with a logical and a pixel size that the widget toolkit draws into, the least form.
//
// This least form has the 32-bit back end (colour types RGB32 and ARGB32):
// fills in both edge modes, pixel maps copied or scaled with all-or-nothing
// transparency, frames, borders (each side a band, the corners split on
// their diagonal), the clip and the draw-through procedure. The 16-bit back
// end and row access belong to the off-screen issue.
#pragma once

#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libtova/guibase/tova_rect.h"

enum : int32_t { TOVA_OFFSCREEN_REDUCE_EDGE = 0, TOVA_OFFSCREEN_STRETCH_EDGE = 1 };

struct TOffScreen;
struct TOffScreenClass;

// The draw-through procedure of fData: (first value, pixel map, eleven values, pixel clip).
using TOffScreenDrawThrough = void (*)(intptr_t v0, TWWWPixelMap* map, intptr_t v1, intptr_t v2, intptr_t v3,
                                       intptr_t v4, intptr_t v5, intptr_t v6, intptr_t v7, intptr_t v8, intptr_t v9,
                                       intptr_t v10, intptr_t v11, const TRect* clip);

struct TOffScreenClass {
    intptr_t fData;
    int32_t fColorType;
    TOffScreen* (*fCreateProc)(TOffScreenClass* cls, int32_t lw, int32_t lh, int32_t pw, int32_t ph);
    void (*fDisposeProc)(TOffScreen* self);
    void (*fSetLogicalSizeProc)(TOffScreen* self, int32_t width, int32_t height);
    void (*fGetLogicalSizeProc)(TOffScreen* self, int32_t* outWidth, int32_t* outHeight);
    void (*fGetPixelSizeProc)(TOffScreen* self, int32_t* outWidth, int32_t* outHeight);
    void (*fFillProc)(TOffScreen* self, const TRect* rect, uint32_t color, int32_t edge);
    void (*fSlot8)(TOffScreen* self);
    void (*fBlitProc)(TOffScreen* self, int32_t x, int32_t y, const TWWWPixelMap* map, const TRect* source);
    void (*fSlot10)(TOffScreen* self);
    void (*fFrameProc)(TOffScreen* self, const TRect* rect, uint32_t color, int32_t thickness);
    void (*fBorderProc)(TOffScreen* self, const TRect* outer, const TRect* inner, const uint32_t colors[4]);
    void (*fSetLogicalClipProc)(TOffScreen* self, const TRect* rect);
    void (*fGetLogicalClipProc)(TOffScreen* self, TRect* out);
    void (*fDrawThroughProc)(TOffScreen* self, TWWWPixelMapModule* module, intptr_t v0, intptr_t v1, intptr_t v2,
                             intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6, intptr_t v7, intptr_t v8,
                             intptr_t v9, intptr_t v10, intptr_t v11);
    void* fDrawThroughEnabled;
};

tova_bool TOffScreenClass_Initialize(TOffScreenClass* cls, intptr_t data, int32_t colorType);
void TOffScreenClass_Finalize(TOffScreenClass* cls);

// The pixel at (x, y), 0 outside the buffer; for tests and readers.
uint32_t TOffScreen_PixelAt(TOffScreen* self, int32_t x, int32_t y);
