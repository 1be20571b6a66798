// Host layer: pixel maps drawn onto the display through a temporary bitmap.
//
// Each procedure writes the pixels of the destination rectangle into a
// top-down bitmap by hand (capturing the background first where pixels may
// stay unwritten) and copies it to the target in one block transfer.
#pragma once

#include <cstdint>

#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libtova/guibase/tova_color.h"

namespace plat::gfx {
class DrawContext;
}
struct CSK3Font;

// The blend of a pixel with the background at weight t (1-254).
uint32_t PixelMap_Blend(uint32_t source, uint32_t background, uint32_t t);

void Win32GUI_DrawPixelMapDirect(void* pane, plat::gfx::DrawContext* dc, const TWWWPixelMap* map, const TRect* rect,
                                 int32_t sx, int32_t sy);
void Win32GUI_DrawPixelMap32(void* pane, plat::gfx::DrawContext* dc, const TWWWPixelMap* map, const TRect* rect,
                             int32_t sx, int32_t sy);
void Win32GUI_DrawPixelMap16(void* pane, plat::gfx::DrawContext* dc, const TWWWPixelMap* map, const TRect* rect,
                             int32_t sx, int32_t sy);
void Win32GUI_DrawPixelMap12(void* pane, plat::gfx::DrawContext* dc, const TWWWPixelMap* map, const TRect* rect,
                             int32_t sx, int32_t sy);
void Win32GUI_TilePixelMap(void* pane, plat::gfx::DrawContext* dc, const TWWWPixelMap* map, const TRect* rect,
                           int32_t offsetX, int32_t offsetY, int32_t repeatX, int32_t repeatY);
void Win32GUI_EmbedDrawPixelMap(void* ignored, plat::gfx::DrawContext* dc, const TWWWPixelMap* map,
                                const TRect* rect, int32_t sx, int32_t sy);
// Draws text into the map, clipped to `clip`; `dc` is the context whose
// surface the text procedure may work beside (the pane's memory context).
void Win32GUI_DrawTextIntoPixelMap(plat::gfx::DrawContext* dc, TWWWPixelMap* map, CSK3Font* font, const char* text,
                                   int32_t length, int32_t charsetId, int32_t x, int32_t y, int32_t width,
                                   int32_t height, TColor color, int32_t ignored, const TRect* clip);

// The procedure that stands in word 23 for a mode and depth.
using TDrawPixelMapProc = void (*)(void* pane, plat::gfx::DrawContext* dc, const TWWWPixelMap* map,
                                   const TRect* rect, int32_t sx, int32_t sy);
TDrawPixelMapProc PixelMap_ProcFor(int32_t offscreen, int32_t depth);
