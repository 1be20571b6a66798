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

#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_page_depot_font.h"

// The pane's drawing operations as the depot uses them.
struct TPageDrawProcs {
    // Draws the part (sx, sy, w, h) of the map at (x, y) of the pane.
    void (*fBlit)(void* user, const TWWWPixelMap* map, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x,
                  int32_t y);
    // Tiles the whole map over the area with a tile at the origin; nil: the
    // depot blits tile by tile.
    void (*fTiledBlit)(void* user, const TWWWPixelMap* map, const TRect* area, int32_t origin_x, int32_t origin_y);
    // Text in the page's internal character set at (x, y), within the clip.
    void (*fText)(void* user, const char* text, int32_t length, int32_t charset, int32_t x, int32_t y,
                  const TRect* clip, uint32_t colour);
    // A solid border between the box and the inner rectangle, its sides in
    // the pane's order, within the clip.
    void (*fBorder)(void* user, const TRect* box, const TRect* inner, const uint32_t colours[4], const TRect* clip);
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

// ---- Placeholders -----------------------------------------------------------------------------
// Placeholder flags: the natural size is used, an icon is shown, the
// alternative text is shown.
enum : uint32_t {
    TOVA_PLACEHOLDER_NATURAL = 0x8,
    TOVA_PLACEHOLDER_ICON = 0x10,
    TOVA_PLACEHOLDER_TEXT = 0x20,
};
// Item flags the layout gives the box of an image whose size it does not
// know: the box must be as wide (0x2) or as tall (0x4) as the placeholder
// minimum; 0x10 the box shows an icon, 0x20 the alternative text (the
// placeholder flags its size was given with).
enum : uint32_t {
    TOVA_IMAGEBOX_MINWIDTH = 0x2,
    TOVA_IMAGEBOX_MINHEIGHT = 0x4,
    TOVA_IMAGEBOX_ICON = TOVA_PLACEHOLDER_ICON,
    TOVA_IMAGEBOX_TEXT = TOVA_PLACEHOLDER_TEXT,
};
// Pane placeholder options: no icon without text (0x1), for an empty text
// (0x2), beside a text (0x4), no text (0x8); no placeholder while loading
// (0x10, 0x20), for no source (0x40), broken (0x80), not requested (0x100),
// without text (0x200).
// The box of an image whose size is not known yet: the placeholder flags.
uint32_t TPageDepot_ImagePlaceholderSize(TPageDepot* depot, tova_pix page_image, int32_t* out_width,
                                         int32_t* out_height, tova_bool ignore_known);
// Draws the placeholder below the decoded rows of the image's box (x, y, w, h):
// icon, alternative text in the colour (0xFF000000 none) and sunken frame.
void TPageDepot_DrawImagePlaceholder(TPageDepot* depot, TPageDrawContext* context, tova_pix page_image,
                                     const TRect* box, uint32_t item_flags, uint32_t text_colour);
void TPageDepot_DrawPlaceholderFrame(TPageDepot* depot, TPageDrawContext* context, const TRect* box, int32_t unit);
// The three as the BREK06-2nd build has them (the generation's placeholder
// KERNEL_PLACEHOLDER_FIXED): icon 0 and the text with a padding of 5 pixels;
// -1 x -1 for an image that has its picture; the item flags are not read; a
// frame of one pixel.
uint32_t TPageDepot_ImagePlaceholderSize_BREK06_2nd(TPageDepot* depot, tova_pix page_image, int32_t* out_width,
                                                    int32_t* out_height, tova_bool ignore_known);
void TPageDepot_DrawImagePlaceholder_BREK06_2nd(TPageDepot* depot, TPageDrawContext* context, tova_pix page_image,
                                                const TRect* box, uint32_t item_flags, uint32_t text_colour);
void TPageDepot_DrawPlaceholderFrame_BREK06_2nd(TPageDepot* depot, TPageDrawContext* context, const TRect* rect);
// The placeholder, then the image, into the image item's box.
int32_t TPageDepot_DrawInlineImage(TPageDepot* depot, TPageDrawContext* context, tova_pix page_image, const TRect* box,
                                   uint32_t item_flags, uint32_t text_colour);
// Stores a copy of the page image's alternative text (nil clears it).
void TPageDepot_SetImageAltText(TPageDepot* depot, tova_pix page_image, const char* text, int32_t length);

// ---- Backgrounds and list markers -------------------------------------------------------------
// The background page image of the box for the URL, made when the box has
// none; its fixed state follows the attachment. 0, TOVA_E_NOMEM or TOVA_E_INVAL.
int32_t TPageDepot_AddBackgroundImage(TPageDepot* depot, TURLString url, uintptr_t box, tova_bool fixed,
                                      tova_pix* out_page_image);
void TPageDepot_RemoveBackgroundImage(TPageDepot* depot, tova_pix page_image);
// Removes every background page image of the box (its boxes all went).
void TPageDepot_RemoveBackgroundImagesOf(TPageDepot* depot, uintptr_t box);
// Removes every background page image (the page's boxes all went).
void TPageDepot_RemoveAllBackgroundImages(TPageDepot* depot);
// The list-marker page image of the URL (one per inclusion); nil on failure.
tova_pix TPageDepot_AddListStyleImage(TPageDepot* depot, TURLString url);
// Draws the list-marker page image into the marker's rectangle: 0, -2 while
// it has no frame to show, -5 (no data or failed) or -6.
int32_t TPageDepot_DrawMarkerImage(TPageDepot* depot, TPageDrawContext* context, tova_pix page_image, const TRect* rect);
