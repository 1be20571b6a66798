// Off-screen drawing: pixel buffers with a logical and a pixel size that the widget toolkit draws into.
//
// Two back ends, chosen by colour type: 32-bit (RGB32, ARGB32) and 16-bit
// (RGB16, RGB565 words). Both fill in two edge modes, draw pixel maps copied
// or scaled with all-or-nothing transparency, frames and borders (each side a
// band, the corners split on their diagonal), all within the clip. Rows are
// read back through the row access operations, which keep the page locked
// from begin to end; every drawing procedure unlocks before it returns.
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

// The pixel at (x, y) (a 32-bit word, or an RGB565 word widened), 0 outside the buffer; for tests and readers.
uint32_t TOffScreen_PixelAt(TOffScreen* self, int32_t x, int32_t y);

// Row access: the off-screen's page stays locked from begin to end.
struct TOffScreenAccess {
    TOffScreen* fOffScreen;
    int32_t fColorType;
    int32_t fBytesPerPixel;
    int32_t fBytesPerLine;
    int32_t fLinesPerPage;
    int32_t fNextRow;
    TRect fRect;
    int32_t fPageIndex;
    uint8_t* fPageAddress;
};

void TOffScreen_BeginAccess(TOffScreen* self, TOffScreenAccess* access);
void TOffScreen_BeginRectAccess(TOffScreen* self, const TRect* rect, TOffScreenAccess* access);
void TOffScreen_EndAccess(TOffScreen* self, TOffScreenAccess* access);
void TOffScreen_EndRectAccess(TOffScreen* self, TOffScreenAccess* access);
// The address of pixel (x, y) of the rectangle.
void* TOffScreenAccess_PixelAddress(TOffScreenAccess* access, int32_t x, int32_t y);
// The next row's first pixel of the rectangle, nil after its last row.
void* TOffScreenAccess_NextRow(TOffScreenAccess* access);
// The next row, with the rows from it to the end of its page, nil after the last row.
void* TOffScreenAccess_NextRun(TOffScreenAccess* access, int32_t* outRows, int32_t* outPixels);

// The browser's three-word off-screen record: (0, -1, 0) from start-up to teardown.
struct TOffScreenGlobals {
    intptr_t fWord0;
    intptr_t fWord1;
    intptr_t fWord2;
};

void OffScreen_Initialize(TOffScreenGlobals* record);
void OffScreen_Finalize(TOffScreenGlobals* record);
