// Page depot: drawing page images and background images through the pane's
// drawing operations, within the scaling budget of the browser.
//
// An image drawn at its decoded size and in the host's pixel form is blitted
// as it is; any other is scaled first: whole into one temporary map when the
// budget allows, else band by band so that no temporary map holds more
// pixels than the budget. Backgrounds tile from their position; a tile of 16
// pixels or less in a repeating direction is first pre-tiled to 32 pixels so
// that the pane is not asked for thousands of tiny blits.
#pragma once

#include "tova/libwww/browser/tova_depot_image.h"

// The pane's drawing operations as the depot uses them.
struct TPageDrawProcs {
    // Draws the part (sx, sy, w, h) of the map at (x, y) of the pane.
    void (*fBlit)(void* user, const TWWWPixelMap* map, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x,
                  int32_t y);
    // Tiles the whole map over the area with a tile at the origin; nil: the
    // depot blits tile by tile.
    void (*fTiledBlit)(void* user, const TWWWPixelMap* map, const TRect* area, int32_t origin_x, int32_t origin_y);
};
struct TPageDrawContext {
    const TPageDrawProcs* fProcs;
    void* fUser;
    TRect fClip;  // pane coordinates
    TRect fView;  // the pane's view: where fixed backgrounds are placed
};

enum : int32_t {
    TOVA_BGREPEAT_NONE = 0,
    TOVA_BGREPEAT_BOTH = 1,
    TOVA_BGREPEAT_X = 2,
    TOVA_BGREPEAT_Y = 3,
};
enum : int32_t { TOVA_BGUNIT_PIXELS = 0, TOVA_BGUNIT_PERCENT = 1 };  // percent in thousandths: 100000 = 100 %

// What the drawing code hands in of a box's background.
struct TPageBackgroundStyle {
    tova_bool fFixed;  // attachment "fixed"
    tova_pix fPageImage;
    int32_t fX;
    int32_t fY;
    int32_t fXUnit;
    int32_t fYUnit;
    int32_t fRepeat;
};
// The repeat of a keyword ("repeat", "repeat-x", "repeat-y", else none).
int32_t TPageDepot_BackgroundRepeat(const char* keyword);

// A background page image of the inclusion for the box (decoded at its
// natural size); nil without memory.
tova_pix TPageDepot_AddBackgroundPageImage(TPageDepot* depot, tova_pix inclusion, uintptr_t box, tova_bool fixed);

// The current frame of the image into the rectangle: 0, -2 (no size or
// frame) or -6 (no memory).
int32_t TPageDepot_DrawImageFrame(TPageDepot* depot, TPageDrawContext* context, TWWWImage image, int32_t width,
                                  int32_t height, const TRect* rect);
// Draws the page image into the rectangle: 0, -2, -5 (nothing to draw) or -6.
int32_t TPageDepot_DrawPageImage(TPageDepot* depot, TPageDrawContext* context, tova_pix page_image, const TRect* rect);
// Paints the part P of the box B with its background image.
void TPageDepot_DrawBackgroundImage(TPageDepot* depot, TPageDrawContext* context, const TRect* paint, const TRect* box,
                                    const TPageBackgroundStyle* style);
// Brings the page image's scaled copy up to date: 1 when it has a usable one
// or needs none, 0 when making it failed.
int32_t TPageDepot_UpdateScaledImage(TPageDepot* depot, tova_pix page_image, const TPageBackgroundStyle* style,
                                     tova_bool current_frame);
// Aligns the origin of the tiles to the area cut to the clip: 0 when there
// is nothing to draw.
int32_t TPageDepot_ClipBackgroundTiles(const TPageDrawContext* context, int32_t step_w, int32_t step_h,
                                       tova_bool repeat_x, tova_bool repeat_y, int32_t* io_origin_x,
                                       int32_t* io_origin_y, TRect* io_area);
// Drawing marks: the page image is on display.
void TPageDepot_MarkImageDisplayed(TPageDepot* depot, tova_pix page_image);
void TPageDepot_ReleaseImageAnimation(TPageDepot* depot, tova_pix page_image);
