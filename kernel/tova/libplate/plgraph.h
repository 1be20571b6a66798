// Widget toolkit: graphics of the components (fills, pixel maps, skins by their drawing type, discs, derived colours).
//
// Every operation draws through the control interface's drawing (PWS_*,
// plpws.h), which clips to the plate's pane and repeats the drawing on the
// off-screen mirrors. Rectangles are in the coordinates of the plate's pane;
// colours are 0x00RRGGBB.
#pragma once

#include "tova/libplate/plskin.h"
#include "tova/libplate/pltypes.h"

void PLPlate_FillRect(TPLPlate plate, void* dc, const TRect* rect, uint32_t color);
// Narrows the clip to the rectangle within it; the old clip goes to
// `outSaved`, for PWS_RestoreClip.
void PLPlate_ClipTo(TPLPlate plate, void* dc, const TRect* rect, TRect* outSaved);
// The plate's border between `outer` and `outer` less its border widths, in
// the given colours and the plate's own edge styles, and the inside filled.
void PLPlate_DrawEdgedBox(TPLPlate plate, void* dc, const TRect* outer, const uint32_t colors[4], uint32_t fill);
void PLPlate_DrawSkin(TPLPlate plate, void* dc, TPLSkin* skin, const TRect* rect);
void PLPlate_DrawStretched(TPLPlate plate, void* dc, const TWWWPixelMap* pixmap, const TRect* rect);
void PLPlate_DrawCentered(TPLPlate plate, void* dc, const TWWWPixelMap* pixmap, const TRect* rect);
void PLPlate_DrawSeparateSkin(TPLPlate plate, void* dc, TPLSkin* skin, const TRect* rect);
void PLPlate_TilePixelMap(TPLPlate plate, void* dc, const TWWWPixelMap* pixmap, const TRect* rect, int32_t originX,
                          int32_t originY, tova_bool repeatX, tova_bool repeatY);
void PLPlate_TileSourceRect(TPLPlate plate, void* dc, const TWWWPixelMap* pixmap, const TRect* dest,
                            const TRect* source, tova_bool repeatX, tova_bool repeatY);
void PLPlate_TileIntoPixelMap(TWWWPixelMap* target, const TWWWPixelMap* source, const TRect* dest,
                              const TRect* sourceRect, tova_bool repeatX, tova_bool repeatY);
void PLPlate_DrawFrame(TPLPlate plate, void* dc, const TRect* outer, const TRect* inner, int32_t a, int32_t b);
void PLPlate_FillDisc(TPLPlate plate, void* dc, int32_t centerX, int32_t centerY, int32_t radius, int32_t rowHeight,
                      uint32_t color);

// floor(sqrt(n)) for n >= 0.
int32_t PLPlate_ISqrt(int32_t n);
int32_t PLPlate_GetPixelMapSameType(const TWWWPixelMap* pixmap);
int32_t PLPlate_PixelTypeSameType(int32_t type);

// Cache look-ups that make the copy on a miss; nil when it cannot be made.
TWWWPixelMap* PLPlate_GetScaledSkinCopy(TPLSkin* skin, int32_t width, int32_t height);
TWWWPixelMap* PLPlate_GetPartialSkinCopy(TPLSkin* skin, const TRect* rect);

uint32_t PLPlate_AddColor(uint32_t color, int32_t dr, int32_t dg, int32_t db);
uint32_t PLPlate_AddGray(uint32_t color, int32_t d);
uint32_t PLPlate_DarkenColor(uint32_t color);
uint32_t PLPlate_SelectionColor(uint32_t color);
uint32_t PLPlate_SelectionTextColor(uint32_t color);
uint32_t PLPlate_ContrastTextColor(uint32_t text, uint32_t background);
