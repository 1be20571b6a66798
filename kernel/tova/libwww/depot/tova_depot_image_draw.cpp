// Page depot: drawing page images and backgrounds.
#include "tova/libwww/depot/tova_depot_image_draw.h"
#include "common/kernel_generation.h"
#include "tova/libwww/depot/tova_depot_image_record.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/layout/tova_layout.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/util/tova_www_util.h"

namespace {

// A tile this small in a repeating direction is pre-tiled to kTileSide.
constexpr int32_t kSmallTile = 16;
// The tile is asked for at this side, but the drawing code reads back the size of the tile it got
// and derives its steps from that.
constexpr int32_t kTileSide = 32;

// The out rectangle is to be used only when the answer is true.
bool Meet(const TRect& a, const TRect& b, TRect* out)
{
    return TRect_IntersectRect(&a, &b, out) ? true : false;
}

// A record that shows no frame yet (a negative index), or that cannot be locked, answers 0, so
// callers lock the first frame. They make sure beforehand that the image has at least one frame.
int32_t CurrentFrame(TWWWImage image)
{
    const TWWWImageRecord* r = TWWWImage_Lock(image);
    const int32_t frame = r && r->fCurrentFrame >= 0 ? r->fCurrentFrame : 0;
    TWWWImage_Unlock(image);
    return frame;
}

// Takes the result of a lock unchecked: a nil map counts as one without data.
bool HasData(const TWWWPixelMap* map)
{
    return map && (map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK) != TOVA_WWWPIXMAP_FLAG_NODATA;
}

// The map must not be nil. One without the flag is never blitted as it is; the drawing code first
// makes a copy of the type NativeType answers.
bool Native(const TWWWPixelMap* map) { return (map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_OPTIMIZED) != 0; }

// The class's table is indexed by the map's own type. An entry of zero or less means no
// replacement, and the copy keeps the type of its source.
int32_t NativeType(const TPageDepot* depot, const TWWWPixelMap* map)
{
    const int32_t native = depot->fClass->fImageModule.fNativePixelMapType[map->fPixelMapType];
    return native > 0 ? native : map->fPixelMapType;
}

// Blits the part of the map placed at (x, y) that lies in the rectangle and
// in its decoded rows.
void BlitPart(const TPageDrawContext* context, const TWWWPixelMap* map, int32_t x, int32_t y, const TRect& within)
{
    // Rows not decoded yet are left out of the placed rectangle. A map of height 100 with 40 valid
    // rows placed at y 10 covers rows 10 to 49, so a picture still arriving never shows unfilled
    // memory.
    const TRect placed{x, y, map->fWidth, map->fValidRows < map->fHeight ? map->fValidRows : map->fHeight};
    TRect part;
    if (!Meet(placed, within, &part)) return;
    // The source corner is the distance of the visible part from the map's own corner: a map
    // placed at x 50 and clipped from x 60 is read from its column 10.
    context->fProcs->fBlit(context->fUser, map, part.fX - x, part.fY - y, part.fWidth, part.fHeight, part.fX,
                           part.fY);
}

// Widened before multiplying, as the product of two large sides does not fit 32 bits and is
// compared with the budget.
int64_t Area(int32_t w, int32_t h) { return int64_t(w) * h; }

// Every tile of the map (the tile's top-left at the origin plus whole steps)
// that meets the area; sy is the row of the tile the map starts at.
// (sx, sy) is the place in the tile the map starts at.
void BlitTiles(const TPageDrawContext* context, const TWWWPixelMap* map, const TRect& area, int32_t origin_x,
               int32_t origin_y, int32_t step_w, int32_t step_h, bool repeat_x, bool repeat_y, int32_t sx = 0,
               int32_t sy = 0)
{
    // The ends are exclusive. Both steps must be above zero or the loops would not advance;
    // TPageDepot_ClipBackgroundTiles refuses other steps before any caller gets here.
    const int32_t x_end = area.fX + area.fWidth, y_end = area.fY + area.fHeight;
    for (int32_t ty = origin_y; ty < y_end; ty += step_h) {
        for (int32_t tx = origin_x; tx < x_end; tx += step_w) {
            // With a step of 100, an origin of -30 and sx 20, a band lands at -10, 90, 190 and so
            // on; BlitPart cuts what reaches beyond the area.
            BlitPart(context, map, tx + sx, ty + sy, area);
            // A direction that does not repeat ends after its first tile, the one at the origin.
            if (!repeat_x) break;
        }
        if (!repeat_y) break;
    }
}

// The parts of one tile that a clipped area needs in one direction, as
// (start, length) within the tile: the whole tile when the area is at least
// a tile long, else from where the area starts in its tile, and the tile's
// start as well when the area runs into the next tile. The area lies at or
// after the origin and starts within its first tile.
int32_t TileSpans(int32_t area_start, int32_t area_length, int32_t origin, int32_t step, int32_t out[2][2])
{
    // An area of at least one step shows every column or row of the tile somewhere, so nothing can
    // be left out.
    if (area_length >= step) {
        out[0][0] = 0;
        out[0][1] = step;
        return 1;
    }
    // Lies in 0 to step - 1, because TPageDepot_ClipBackgroundTiles has moved the origin to the
    // tile the area starts in.
    const int32_t from = area_start - origin;
    if (int64_t(from) + area_length <= step) {
        out[0][0] = from;
        out[0][1] = area_length;
        return 1;
    }
    // The area crosses into the next tile. With step 100, origin 0, start 80 and length 50 the
    // spans are (80, 20) and (0, 30): the end of the first tile and the beginning of the second.
    out[0][0] = from;
    out[0][1] = step - from;
    out[1][0] = 0;
    out[1][1] = int32_t(int64_t(from) + area_length - step);
    return 2;
}

// The start of the tile (origin plus whole steps) at or before `start`.
int64_t TileAtOrBefore(int64_t origin, int64_t start, int32_t step)
{
    // Division that rounds down for negative distances too. With origin 10 and step 8, a start of
    // 25 gives 18 and a start of 5 gives 2; plain division would give 10 for the latter, a tile
    // after the start, and leave a gap.
    const int64_t d = start - origin;
    return origin + (d >= 0 ? d / step : -((-d + step - 1) / step)) * step;
}

// The origin of the tiles as one that lies near the painted span: a
// repeating direction keeps its phase (the tile at or before the span's
// start), a single tile out of reach stays out of it.
int32_t NearOrigin(int64_t origin, int32_t start, int32_t length, int32_t step, bool repeat)
{
    if (repeat && step > 0) origin = TileAtOrBefore(origin, start, step);
    // Clamping makes the result fit 32 bits without bringing a far tile into view. A single tile
    // before the span is put at start - step, where it ends just before the span, and one beyond
    // it is put at the span's end. An origin of 5000000000 for a span of 0 to 800 becomes 800.
    const int64_t lo = int64_t(start) - (step > 0 ? step : 0), hi = int64_t(start) + (length > 0 ? length : 0);
    return int32_t(origin < lo ? lo : origin > hi ? hi : origin);
}

}  // namespace

int32_t TPageDepot_BackgroundRepeat(const char* keyword)
{
    // No keyword and every word not listed here, compared exactly and with case, mean a single
    // image.
    if (!keyword) return TOVA_BGREPEAT_NONE;
    if (strcmp(keyword, "repeat") == 0) return TOVA_BGREPEAT_BOTH;
    if (strcmp(keyword, "repeat-x") == 0) return TOVA_BGREPEAT_X;
    if (strcmp(keyword, "repeat-y") == 0) return TOVA_BGREPEAT_Y;
    return TOVA_BGREPEAT_NONE;
}

// Makes a new background page image without looking for one of the same box and without counting a
// fixed one in the page layout. TPageDepot_AddBackgroundImage does both round this call, so a
// caller that goes past it must keep that count itself.
tova_pix TPageDepot_AddBackgroundPageImage(TPageDepot* depot, tova_pix inclusion, uintptr_t box, tova_bool fixed)
{
    TPageImage image{};
    image.fKind = TOVA_PAGEIMAGE_BACKGROUND;
    image.fPageImageFlag = fixed ? uint32_t(TOVA_PAGEIMAGE_FIXEDBG) : 0u;
    // The box is what TPageDepot_AddBackgroundImage later compares to find this page image again.
    image.fElement = box;
    const tova_pix p = depot_image::AppendPageImage(depot, inclusion, &image);
    if (!p) return tova_pix_nil;
    // Backgrounds are stepped by the picture's natural size, not by the size of a box. The
    // inclusion is changed only once the page image exists.
    depot_image::DecodeAtNaturalSize(depot, inclusion);
    // The box that asks for its background has been laid out: its frames
    // are shown as they come, as those of an image laid out in a line are.
    depot_image::SetFlags(depot, inclusion, TOVA_IMAGEINC_LAIDOUT, 0);
    return p;
}

// The flag belongs to the inclusion, so one page image coming into view ends the wait for every
// place that shows the same picture.
void TPageDepot_MarkImageDisplayed(TPageDepot* depot, tova_pix page_image)
{
    // With this margin being drawn does not end the wait, and the flag stays as it is.
    if (depot->fImageSettings.fDecodeMargin == INT_MIN) return;
    depot_image::SetFlags(depot, TTree_Parent(&depot->fTree, page_image), 0, TOVA_IMAGEINC_WAITDISPLAY);
}

// Works on the inclusion as TPageDepot_MarkImageDisplayed does, but whatever the decode margin is.
void TPageDepot_ReleaseImageAnimation(TPageDepot* depot, tova_pix page_image)
{
    depot_image::SetFlags(depot, TTree_Parent(&depot->fTree, page_image), 0, TOVA_IMAGEINC_ANIMEWAITDISPLAY);
}

// Draws the current frame scaled to the rectangle; width and height are only tested for being
// above zero. TOVA_E_WOULDBLOCK means there are no pixels to show yet, TOVA_E_NOMEM that a scaled
// copy could not be made. The scaling budget chooses the way: 0 scales the whole picture at once,
// any other value limits by its magnitude the pixels held in one copy, and a negative one also
// puts pictures that need no scaling under that limit.
int32_t TPageDepot_DrawImageFrame(TPageDepot* depot, TPageDrawContext* context, TWWWImage image, int32_t width,
                                  int32_t height, const TRect* rect)
{
    const TPageDepotImageUse use(depot);
    if (!image || TWWWImage_Frames(image) <= 0 || width <= 0 || height <= 0) return TOVA_E_WOULDBLOCK;
    const int32_t frame = CurrentFrame(image);
    const TWWWPixelMap* map = TWWWImage_LockPixelMap(image, frame);
    // The lock is given back on every way out from here on, also when the map holds nothing.
    if (!HasData(map)) {
        TWWWImage_UnlockPixelMap(image, frame);
        return TOVA_E_WOULDBLOCK;
    }
    TRect visible;
    // A picture wholly outside the clip counts as drawn, so the caller does not take it for one
    // that is still to come.
    if (!Meet(*rect, context->fClip, &visible)) {
        TWWWImage_UnlockPixelMap(image, frame);
        return TOVA_E_OK;
    }
    const int32_t budget = depot->fImageSettings.fScalingBudget;
    const int64_t budget_abs = budget < 0 ? -int64_t(budget) : int64_t(budget);
    const int64_t area = Area(rect->fWidth, rect->fHeight);
    // A whole copy pays off only when all of it is shown. With a budget of 10000, a 100 by 100
    // rectangle fully in the clip is scaled in one go, and the same rectangle with one row hidden
    // goes through the bands.
    const bool all_visible = visible.fX == rect->fX && visible.fY == rect->fY && visible.fWidth == rect->fWidth &&
                             visible.fHeight == rect->fHeight;
    int32_t result = TOVA_E_OK;
    // The map already has the size and the type needed, so it is blitted without a copy. Under a
    // negative budget this holds only for a fully visible picture within the limit; others go
    // through the bands even at their own size.
    if (rect->fWidth == map->fWidth && rect->fHeight == map->fHeight && Native(map) &&
        (budget >= 0 || (all_visible && budget_abs >= area))) {
        BlitPart(context, map, rect->fX, rect->fY, visible);
    } else if (budget_abs == 0 || (all_visible && budget_abs >= area)) {
        TWWWPixelMap scaled;
        if (TWWWPixelMap_InitializePixelMap(&scaled, NativeType(depot, map), rect->fWidth, rect->fHeight, map)) {
            BlitPart(context, &scaled, rect->fX, rect->fY, visible);
            TWWWPixelMap_Finalize(&scaled);
        } else if (all_visible) {
            // When everything is visible, a partial copy would be just as large as the one that
            // failed, so it is not tried.
            result = TOVA_E_NOMEM;
        } else {
            // A box far larger than the pane (a small picture given a side of
            // thousands) has no room for its whole copy; the pane shows the
            // same pixels from a copy of its visible part alone.
            const TRect part{visible.fX - rect->fX, visible.fY - rect->fY, visible.fWidth, visible.fHeight};
            if (!TWWWPixelMap_InitializePartialPixelMap(&scaled, NativeType(depot, map), rect->fWidth, rect->fHeight,
                                                        &part, map)) {
                result = TOVA_E_NOMEM;
            } else {
                // The partial map holds the visible pixels alone, so it is placed at the corner of
                // the visible part and not at that of the rectangle.
                BlitPart(context, &scaled, visible.fX, visible.fY, visible);
                TWWWPixelMap_Finalize(&scaled);
            }
        }
    } else {
        // Bands of the visible part, none holding more pixels than the budget.
        const int32_t rows = int32_t(budget_abs / visible.fWidth);
        // With a budget of 1000 and a visible width of 300, bands are 300 wide and 3 rows high.
        // With a budget of 200 not even one row fits, so bands are one row high and cut into
        // pieces of 200 and 100. The budget is at least 1 here, as 0 took the branch before, so
        // both loops advance.
        const int32_t piece = rows > 0 ? visible.fWidth : int32_t(budget_abs);
        const int32_t band_rows = rows > 0 ? rows : 1;
        for (int32_t y = visible.fY; y < visible.fY + visible.fHeight && result == TOVA_E_OK; y += band_rows) {
            const int32_t h = visible.fY + visible.fHeight - y < band_rows ? visible.fY + visible.fHeight - y : band_rows;
            for (int32_t x = visible.fX; x < visible.fX + visible.fWidth; x += piece) {
                const int32_t w = visible.fX + visible.fWidth - x < piece ? visible.fX + visible.fWidth - x : piece;
                // The part is counted from the corner of the whole scaled picture, while the blit
                // below takes the place in the pane.
                const TRect part{x - rect->fX, y - rect->fY, w, h};
                TWWWPixelMap band;
                if (!TWWWPixelMap_InitializePartialPixelMap(&band, NativeType(depot, map), rect->fWidth,
                                                            rect->fHeight, &part, map)) {
                    // The break leaves only the inner loop; the result ends the outer one. Bands
                    // already blitted stay on the pane.
                    result = TOVA_E_NOMEM;
                    break;
                }
                BlitPart(context, &band, x, y, visible);
                TWWWPixelMap_Finalize(&band);
            }
        }
    }
    TWWWImage_UnlockPixelMap(image, frame);
    return result;
}

// TOVA_E_NOTFOUND says that this page image has no picture to draw as things stand,
// TOVA_E_WOULDBLOCK that its pixels may still come. A decode error alone is not refused, so the
// rows decoded before it are still shown.
int32_t TPageDepot_DrawPageImage(TPageDepot* depot, TPageDrawContext* context, tova_pix page_image, const TRect* rect)
{
    const TPageImage image = TPageDepot_ReadPageImage(depot, page_image);
    const TPageInclusionImage inc = depot_image::Read(depot, TTree_Parent(&depot->fTree, page_image));
    if (inc.fImage.fState == TOVA_IMAGEINC_NEEDOPEN || (inc.fImage.fFlag & TOVA_IMAGEINC_FAILED) ||
        (image.fPageImageFlag & TOVA_PAGEIMAGE_COPYFAILED))
        return TOVA_E_NOTFOUND;
    // A kept copy goes before the decoded image. The rectangle sets the drawn size; the copy's own
    // size is passed only for the test against empty images.
    if (image.fCopy)
        return TPageDepot_DrawImageFrame(depot, context, image.fCopy, TWWWImage_Width(image.fCopy),
                                         TWWWImage_Height(image.fCopy), rect);
    if (!inc.fImage.fImage) return TOVA_E_NOTFOUND;
    // Until then the sizes passed below mean nothing.
    if (!(inc.fImage.fFlag & TOVA_IMAGEINC_SIZEKNOWN)) return TOVA_E_WOULDBLOCK;
    return TPageDepot_DrawImageFrame(depot, context, inc.fImage.fImage, inc.fImage.fWidth, inc.fImage.fHeight, rect);
}

// Makes or renews the pre-tiled copy of a small background tile. The answer is 0 only when the
// tile could not be made; every case that needs no copy answers 1, so 1 does not promise that the
// page image has one. With current_frame the copy follows an animation, without it a still image
// gets its copy once.
int32_t TPageDepot_UpdateScaledImage(TPageDepot* depot, tova_pix page_image, const TPageBackgroundStyle* style,
                                     tova_bool current_frame)
{
    const TPageDepotImageUse use(depot);
    TPageImage image = TPageDepot_ReadPageImage(depot, page_image);
    const TPageInclusionImage inc = depot_image::Read(depot, TTree_Parent(&depot->fTree, page_image));
    const TWWWImage decoded = inc.fImage.fImage;
    if (!(inc.fImage.fFlag & TOVA_IMAGEINC_HASFRAME) || !decoded) return 1;
    const int32_t frames = TWWWImage_Frames(decoded);
    // Following an animation makes sense only when there is more than one frame and one of them is
    // already shown.
    if (current_frame) {
        const TWWWImageRecord* r = TWWWImage_Lock(decoded);
        const bool shown = r->fCurrentFrame >= 0;
        TWWWImage_Unlock(decoded);
        if (frames <= 1 || !shown) return 1;
    } else if (!(inc.fImage.fFlag & TOVA_IMAGEINC_FRAMESDETERMINED) || frames != 1) {
        return 1;  // only still images keep a copy between draws
    }
    TOVA_ASSERT_MSG(image.fKind != TOVA_PAGEIMAGE_LISTSTYLE, "a scaled copy of a list marker");
    if (image.fKind != TOVA_PAGEIMAGE_BACKGROUND || !style) return 1;  // inline copies follow the layout's item sizes
    // The copy of a still image stays good, while that of an animation is replaced on each call.
    if (image.fCopy && !current_frame) return 1;
    int32_t w = inc.fImage.fNaturalWidth, h = inc.fImage.fNaturalHeight;
    TPageDepot_ScaleImageSize(depot, &w, &h);
    const bool repeat_x = style->fRepeat == TOVA_BGREPEAT_BOTH || style->fRepeat == TOVA_BGREPEAT_X;
    const bool repeat_y = style->fRepeat == TOVA_BGREPEAT_BOTH || style->fRepeat == TOVA_BGREPEAT_Y;
    const int32_t frame = CurrentFrame(decoded);
    const TWWWPixelMap* map = TWWWImage_LockPixelMap(decoded, frame);
    const bool native = HasData(map) && Native(map);
    TWWWImage_UnlockPixelMap(decoded, frame);
    // One small repeating direction is enough. A strip of 8 by 200 repeated across is pre-tiled in
    // width and keeps its height of 200.
    const bool small = (repeat_x && w <= kSmallTile) || (repeat_y && h <= kSmallTile);
    // The frame itself can be blitted as it is, so a copy would only take memory.
    if (!current_frame && native && !small && w == inc.fImage.fWidth && h == inc.fImage.fHeight) return 1;
    // Tiles are built from decoded pixels, so the size on the page must equal the decoded one. An
    // 8 by 8 picture shown at 16 by 16 gets no copy here.
    if (w != inc.fImage.fWidth || h != inc.fImage.fHeight || !small) return 1;  // drawn scaled from the frame
    // A small tile is pre-tiled from whole repetitions of the image.
    const TWWWImage tile = TWWWImage_NewTiled(decoded, repeat_x && w <= kSmallTile ? kTileSide : w,
                                              repeat_y && h <= kSmallTile ? kTileSide : h);
    // Read again after the tiling, so that the write back starts from the item as it is then.
    image = TPageDepot_ReadPageImage(depot, page_image);
    if (!tile) {
        // The flag stays in the page image: TPageDepot_DrawPageImage then refuses it and the
        // placeholder shows it as broken, until a later tile succeeds and clears the flag.
        image.fPageImageFlag |= TOVA_PAGEIMAGE_COPYFAILED;
        TTree_WriteItem(&depot->fTree, page_image, image);
        return 0;
    }
    // The former copy goes only once its successor exists, so a failed tile never leaves a deleted
    // handle in the item.
    if (image.fCopy) TWWWImage_Delete(image.fCopy);
    image.fCopy = tile;
    image.fPageImageFlag &= ~TOVA_PAGEIMAGE_COPYFAILED;
    TTree_WriteItem(&depot->fTree, page_image, image);
    return 1;
}

// Cuts the area to the clip and moves each repeating origin to the tile in which the area starts,
// as BlitTiles and TileSpans expect. With 0 there is nothing to paint; the area is then unchanged,
// but an origin may already have moved, so neither is to be used.
int32_t TPageDepot_ClipBackgroundTiles(const TPageDrawContext* context, int32_t step_w, int32_t step_h,
                                       tova_bool repeat_x, tova_bool repeat_y, int32_t* io_origin_x,
                                       int32_t* io_origin_y, TRect* io_area)
{
    TRect area;
    if (step_w <= 0 || step_h <= 0 || !Meet(*io_area, context->fClip, &area)) return 0;
    auto align = [](int32_t origin, int32_t start, int32_t step) {
        return int32_t(TileAtOrBefore(origin, start, step));
    };
    auto single = [](int32_t origin, int32_t step, int32_t* start, int32_t* length) {
        // A direction without repetition shrinks the area to its one tile: an area of 0 to 100
        // with the tile at 50 and a step of 20 becomes start 50, length 20.
        const int64_t from = *start > origin ? *start : origin;
        const int64_t end = std::min(int64_t(*start) + *length, int64_t(origin) + step);
        // The tile lies wholly before or after the area.
        if (end <= from) return false;
        *start = int32_t(from);
        *length = int32_t(end - from);
        return true;
    };
    if (repeat_x)
        *io_origin_x = align(*io_origin_x, area.fX, step_w);
    else if (!single(*io_origin_x, step_w, &area.fX, &area.fWidth))
        return 0;
    if (repeat_y)
        *io_origin_y = align(*io_origin_y, area.fY, step_h);
    else if (!single(*io_origin_y, step_h, &area.fY, &area.fHeight))
        return 0;
    *io_area = area;
    return 1;
}

// Paints the part of a background that lies in the paint rectangle, placed against the box. The
// picture is asked for and released from its waits first, then its tile and step are settled, and
// last the tile is blitted directly, scaled whole or scaled in bands. Nothing is reported: a
// picture not ready or without memory leaves the area unpainted.
void TPageDepot_DrawBackgroundImage(TPageDepot* depot, TPageDrawContext* context, const TRect* paint, const TRect* box,
                                    const TPageBackgroundStyle* style)
{
    const tova_pix page_image = style->fPageImage;
    if (!page_image) return;
    const TPageDepotImageUse use(depot);
    // Each return below puts the former step back by hand, so a new way out must do the same.
    const int32_t was_step = depot->fImageSettings.fImageStep;
    depot->fImageSettings.fImageStep = 1;
    const bool repeat_x = style->fRepeat == TOVA_BGREPEAT_BOTH || style->fRepeat == TOVA_BGREPEAT_X;
    const bool repeat_y = style->fRepeat == TOVA_BGREPEAT_BOTH || style->fRepeat == TOVA_BGREPEAT_Y;
    // A fixed background is placed against the view, so it keeps its place on the pane whatever
    // the position of the box.
    const TRect area = style->fFixed ? context->fView : *box;
    TRect meet;
    if (Meet(*paint, context->fView, &meet)) {
        // No line asks for a deferred background: being drawn in the view does.
        (void)TPageDepot_RequestImageOnDisplay(depot, page_image);
        TPageDepot_MarkImageDisplayed(depot, page_image);
        TPageDepot_ReleaseImageAnimation(depot, page_image);
    }
    // The request may have moved the page image under the inclusion that loads it.
    const tova_pix inclusion = TTree_Parent(&depot->fTree, page_image);
    const TPageInclusionImage inc = depot_image::Read(depot, inclusion);
    const TWWWImage decoded = inc.fImage.fImage;
    bool complete = false;
    if ((inc.fImage.fFlag & TOVA_IMAGEINC_SIZEKNOWN) && decoded && TWWWImage_Frames(decoded) > 0) {
        const TWWWPixelMap* map = TWWWImage_LockPixelMap(decoded, CurrentFrame(decoded));
        // Unlike an inline image, a background is shown only when every row of its frame is
        // decoded.
        complete = HasData(map) && map->fValidRows >= map->fHeight;
        TWWWImage_UnlockPixelMap(decoded, CurrentFrame(decoded));
    }
    if (!complete) {
        depot->fImageSettings.fImageStep = was_step;
        return;
    }
    (void)TPageDepot_UpdateScaledImage(depot, page_image, style, tova_false);
    // The same scaled natural size as in TPageDepot_UpdateScaledImage. It is the size of one
    // repetition on the page and may differ from the decoded size.
    int32_t w = inc.fImage.fNaturalWidth, h = inc.fImage.fNaturalHeight;
    TPageDepot_ScaleImageSize(depot, &w, &h);
    // In 64 bits: a style may place the image anywhere in the 32-bit range.
    const int64_t far_x = int64_t(area.fX) + (style->fXUnit == TOVA_BGUNIT_PERCENT
                                                  ? WWWUtil_MulDiv(style->fX, area.fWidth - w, 100000)
                                                  : style->fX);
    // A percentage is taken of the space the image leaves free, with 100000 for all of it. A value
    // of 50000 with an area of 300 and an image of 100 gives 100, which centres it; an image
    // larger than the area gives a negative offset.
    const int64_t far_y = int64_t(area.fY) + (style->fYUnit == TOVA_BGUNIT_PERCENT
                                                  ? WWWUtil_MulDiv(style->fY, area.fHeight - h, 100000)
                                                  : style->fY);

    // The tile: the copy (pre-tiled or scaled) when there is one, else the frame.
    TPageImage image = TPageDepot_ReadPageImage(depot, page_image);
    // A small tile without a kept copy (an animation's frame) is pre-tiled
    // for this draw alone: drawn as it is, a one-pixel tile took a blit for
    // every pixel of its box.
    struct DrawnTile {
        TWWWImage fImage{0};
        ~DrawnTile()
        {
            if (fImage) TWWWImage_Delete(fImage);
        }
    } drawn;
    const bool small_x = repeat_x && w <= kSmallTile, small_y = repeat_y && h <= kSmallTile;
    if (!image.fCopy && (small_x || small_y) && inc.fImage.fWidth > 0 && inc.fImage.fHeight > 0) {
        drawn.fImage = TWWWImage_NewTiled(decoded, small_x ? kTileSide : inc.fImage.fWidth,
                                          small_y ? kTileSide : inc.fImage.fHeight);
        const TWWWPixelMap* frame_map = drawn.fImage ? TWWWImage_LockPixelMap(decoded, CurrentFrame(decoded)) : nullptr;
        // Only the tile of a single native frame is worth keeping for the next draw; one made from
        // an animation would be out of date with the next frame.
        const bool keep = frame_map && TWWWImage_Frames(decoded) == 1 && Native(frame_map);
        if (frame_map) TWWWImage_UnlockPixelMap(decoded, CurrentFrame(decoded));
        if (keep) {
            // The tile now belongs to the page image. The local handle is cleared before the scope
            // ends, or its destructor would delete the copy just stored.
            image.fCopy = drawn.fImage;
            drawn.fImage = TWWWImage{0};
            TTree_WriteItem(&depot->fTree, page_image, image);
        }
    }
    const TWWWImage copy = image.fCopy ? image.fCopy : drawn.fImage;
    const TWWWImage source = copy ? copy : decoded;
    // The step is the size of one repetition unless a copy holds several of them.
    int32_t step_w = w, step_h = h;
    if (copy) {
        const int32_t cw = TWWWImage_Width(copy), ch = TWWWImage_Height(copy);
        const int32_t bw = inc.fImage.fWidth > 0 ? inc.fImage.fWidth : w, bh = inc.fImage.fHeight > 0 ? inc.fImage.fHeight : h;
        // The copy's width over the decoded width is the number of repetitions it holds. A copy of
        // 32 from a picture decoded at 8 holds 4, so with w 8 the step is 32. With w 16 the step
        // is 64, and the copy is scaled to that below.
        if (bw > 0 && cw / bw > 0) step_w = w * (cw / bw);
        if (bh > 0 && ch / bh > 0) step_h = h * (ch / bh);
    }
    TRect clipped = *paint;
    // A pre-tiled step is a whole multiple of the image's size, so moving the origin by such steps
    // keeps every repetition in its place.
    int32_t origin_x = NearOrigin(far_x, paint->fX, paint->fWidth, step_w, repeat_x);
    int32_t origin_y = NearOrigin(far_y, paint->fY, paint->fHeight, step_h, repeat_y);
    if (!TPageDepot_ClipBackgroundTiles(context, step_w, step_h, repeat_x ? tova_true : tova_false,
                                        repeat_y ? tova_true : tova_false, &origin_x, &origin_y, &clipped)) {
        depot->fImageSettings.fImageStep = was_step;
        return;
    }
    // Asked of the source, as a copy has frames of its own that need not match those of the
    // decoded image.
    const int32_t frame = CurrentFrame(source);
    const TWWWPixelMap* map = TWWWImage_LockPixelMap(source, frame);
    const int32_t budget = depot->fImageSettings.fScalingBudget;
    const int64_t budget_abs = budget < 0 ? -int64_t(budget) : int64_t(budget);
    const int64_t tile_area = Area(step_w, step_h);
    // Judged by the paint rectangle before clipping: at least one whole tile must fit in it for a
    // whole scaled tile to pay off.
    const bool whole_tile = paint->fWidth >= step_w && paint->fHeight >= step_h;
    if (step_w == map->fWidth && step_h == map->fHeight && Native(map) &&
        (budget >= 0 || (whole_tile && budget_abs >= tile_area))) {
        // The host's tiled blit is optional. It is given the whole map without a row limit, so it
        // is used only for complete maps; BlitTiles cuts each blit to the valid rows.
        if (context->fProcs->fTiledBlit && map->fValidRows >= map->fHeight && (repeat_x || repeat_y))
            context->fProcs->fTiledBlit(context->fUser, map, &clipped, origin_x, origin_y);
        else
            BlitTiles(context, map, clipped, origin_x, origin_y, step_w, step_h, repeat_x, repeat_y);
    } else if (budget_abs == 0 || (whole_tile && budget_abs >= tile_area)) {
        TWWWPixelMap scaled;
        if (TWWWPixelMap_InitializePixelMap(&scaled, NativeType(depot, map), step_w, step_h, map)) {
            BlitTiles(context, &scaled, clipped, origin_x, origin_y, step_w, step_h, repeat_x, repeat_y);
            TWWWPixelMap_Finalize(&scaled);
        }
    } else {
        // Only the parts of one tile that the clipped area shows are scaled
        // (a magnified tile may be far larger than the pane), in bands of at
        // most the budget, each blitted at every repetition.
        int32_t xs[2][2], ys[2][2];
        // At most two spans in each direction, thus up to four pieces of the tile where the area
        // covers a corner between tiles.
        const int32_t nx = TileSpans(clipped.fX, clipped.fWidth, origin_x, step_w, xs);
        const int32_t ny = TileSpans(clipped.fY, clipped.fHeight, origin_y, step_h, ys);
        bool made = true;
        for (int32_t j = 0; j < ny && made; ++j) {
            for (int32_t i = 0; i < nx && made; ++i) {
                const int32_t sx = xs[i][0], sw = xs[i][1], sy = ys[j][0], sh = ys[j][1];
                // The same split as in TPageDepot_DrawImageFrame, but within one span of the tile.
                // With a budget of 1000, a span of 300 by 50 is made in bands of 3 rows.
                const int64_t fit = budget_abs / sw;
                const int32_t rows = fit > 0 ? int32_t(fit < sh ? fit : sh) : 1;
                const int32_t piece = fit > 0 ? sw : int32_t(budget_abs);
                for (int32_t y = sy; y < sy + sh && made; y += rows) {
                    const int32_t band_h = sy + sh - y < rows ? sy + sh - y : rows;
                    for (int32_t x = sx; x < sx + sw && made; x += piece) {
                        const TRect part{x, y, sx + sw - x < piece ? sx + sw - x : piece, band_h};
                        TWWWPixelMap band;
                        made = TWWWPixelMap_InitializePartialPixelMap(&band, NativeType(depot, map), step_w, step_h,
                                                                      &part, map) != 0;
                        if (!made) break;
                        // Each band is scaled once and then blitted wherever the tile repeats,
                        // with (x, y) as its place inside the tile.
                        BlitTiles(context, &band, clipped, origin_x, origin_y, step_w, step_h, repeat_x, repeat_y, x,
                                  y);
                        TWWWPixelMap_Finalize(&band);
                    }
                }
            }
        }
    }
    // Unlocked before the end of the scope, where a tile made for this draw is deleted. The
    // image-use guard was declared earlier, so it still holds during that deletion.
    TWWWImage_UnlockPixelMap(source, frame);
    depot->fImageSettings.fImageStep = was_step;
}

// ---- Placeholders -----------------------------------------------------------------------------

namespace {

// Scales a length by the magnification, which counts in parts of 256: with 384, a length of 10
// becomes 15. A length that would round to 0 becomes 1, so thin frames and margins do not vanish
// at small magnifications. A magnification of zero or less leaves the length as it is.
int32_t Magnified(const TPageDepot* depot, int32_t v)
{
    const int32_t mag = depot->fImageSettings.fMagnification;
    if (mag == 256 || mag <= 0) return v;
    const int32_t m = WWWUtil_MulDiv(v, mag, 256);
    return v != 0 && m == 0 ? 1 : m;
}

// No icon counts as 0 by 0, so callers can add its size without a test.
void IconSize(const TPageDepot* depot, TWWWImage icon, int32_t* w, int32_t* h)
{
    *w = icon ? Magnified(depot, TWWWImage_Width(icon)) : 0;
    *h = icon ? Magnified(depot, TWWWImage_Height(icon)) : 0;
}

// The alternative text (the class's, else the page image's own in the page's
// internal set), measured with the depot's default font; -1 length without a text.
struct AltText {
    // Borrowed from the page image or the class's procedure; no reference is added for it.
    TFixedString fText;
    int32_t fCharset = 0;
    // Three cases that the placeholder options tell apart: -1 no text, 0 an empty one, above 0 one
    // to show.
    int32_t fLength = -1;
    int32_t fWidth = 0;
    int32_t fLineHeight = 0;
};

// Both the size and the drawing of a placeholder take their text from here, so they agree on it.
AltText MeasureAltText(TPageDepot* depot, tova_pix page_image, const TPageImage& image)
{
    AltText alt;
    alt.fText = image.fAltText;
    alt.fCharset = TPageDepot_DocumentCharset(depot, 1);
    // The class's procedure replaces the page image's text altogether and may change the character
    // set with it.
    if (const TPageDepotAltTextProc own = depot->fClass ? depot->fClass->fAltTextProc : nullptr)
        alt.fText = own(depot, page_image, &alt.fCharset);
    // Without a font nothing can be measured. The length stays -1 although the text may be set, so
    // code that tests the length draws none.
    if (!depot->fDefaultFontPix) return alt;
    const TPageFont font = TTree_ReadItem<TPageFont>(&depot->fTree, depot->fDefaultFontPix);
    // Set even without a text, so the height of such a placeholder still takes in a line.
    alt.fLineHeight = font.fMetrics[0] + font.fMetrics[1];
    if (!alt.fText) return alt;
    alt.fLength = TFixedString_Length(alt.fText);
    if (alt.fLength > 0) {
        TPageCharScanner scanner;
        TPageCharScanner_Init(&scanner, CharSetInfo_IDToInfo(alt.fCharset));
        const TURLStringText text(alt.fText);
        alt.fWidth = TPageDepot_TextWidth(depot, &font, text.Text(), alt.fLength, alt.fCharset, &scanner);
    }
    return alt;
}

// The rows of the image's current frame already decoded, on the scale of a
// box of that height (rounded up): the placeholder shows only below them.
int32_t DecodedRows(TWWWImage decoded, int32_t box_height)
{
    int32_t rows = 0;
    if (!decoded || TWWWImage_Frames(decoded) <= 0) return 0;
    const int32_t frame = CurrentFrame(decoded);
    const TWWWPixelMap* map = TWWWImage_LockPixelMap(decoded, frame);
    if (HasData(map)) {
        rows = map->fValidRows;
        // A picture of height 100 with 25 rows decoded, shown in a box 50 high, has 12.5 rows
        // there and answers 13. Rounding down would let the placeholder cover the last row of the
        // picture.
        if (map->fHeight > 0 && map->fHeight != box_height)
            rows = int32_t((int64_t(rows) * box_height + map->fHeight - 1) / map->fHeight);
    }
    TWWWImage_UnlockPixelMap(decoded, frame);
    return rows;
}

// The build's kind of placeholder, which the host layer copies into the class
// from the kernel's generation.
bool FixedPlaceholder(const TPageDepot* depot)
{
    // A depot without a class takes the configurable kind.
    return depot->fClass && depot->fClass->fPlaceholderKind == KERNEL_PLACEHOLDER_FIXED;
}

}  // namespace

// Answers what the placeholder shows as flags, and its size. A known picture size replaces the
// placeholder's own size unless ignore_known is set; the icon and text flags stay, with the
// natural flag added.
uint32_t TPageDepot_ImagePlaceholderSize(TPageDepot* depot, tova_pix page_image, int32_t* out_width,
                                         int32_t* out_height, tova_bool ignore_known)
{
    if (FixedPlaceholder(depot))
        return TPageDepot_ImagePlaceholderSize_BREK06_2nd(depot, page_image, out_width, out_height, ignore_known);
    const TPageImage image = TPageDepot_ReadPageImage(depot, page_image);
    const TPageInclusionImage inc = depot_image::Read(depot, TTree_Parent(&depot->fTree, page_image));
    const TPageDepotImageSettings& s = depot->fImageSettings;
    const int32_t u = Magnified(depot, 1) > 0 ? Magnified(depot, 1) : 1;
    const TWWWImage loading = depot->fClass->fSpecialImages[0];
    int32_t iw, ih;
    IconSize(depot, loading, &iw, &ih);
    // Without an icon the margin is just the frame's thickness, and with one it is never less than
    // that.
    int32_t m = loading ? Magnified(depot, s.fPlaceholderMargin) : u;
    if (m < u) m = u;
    const AltText alt = MeasureAltText(depot, page_image, image);
    const uint32_t options = s.fPlaceholderOptions;
    uint32_t flags = 0;
    // Each case of the text has its own option bits that take something away: 0x4 the icon and 0x8
    // the text beside a text, 0x2 the icon with an empty text, 0x1 the icon with none.
    if (alt.fLength > 0) {
        if (!(options & 0x4)) flags |= TOVA_PLACEHOLDER_ICON;
        if (!(options & 0x8)) flags |= TOVA_PLACEHOLDER_TEXT;
    } else if (alt.fLength == 0) {
        if (!(options & 0x2)) flags |= TOVA_PLACEHOLDER_ICON;
    } else if (!(options & 0x1)) {
        flags |= TOVA_PLACEHOLDER_ICON;
    }
    // The size is reckoned with the loading icon alone, so without that one no place is kept for
    // an icon.
    if (!loading) flags &= ~TOVA_PLACEHOLDER_ICON;
    int32_t w, h;
    if (flags & TOVA_PLACEHOLDER_ICON) {
        if (flags & TOVA_PLACEHOLDER_TEXT) {
            // Three margins: before the icon, between icon and text, and after the text. An icon
            // of 16, a text of 40 and a margin of 3 give 65.
            w = iw + alt.fWidth + 3 * m;
            h = (ih > alt.fLineHeight ? ih : alt.fLineHeight) + 2 * m;
        } else {
            w = iw + 2 * m;
            h = ih + 2 * m;
        }
    } else {
        // Without an icon only the frame surrounds the text, one unit on each side.
        w = 2 * u + ((flags & TOVA_PLACEHOLDER_TEXT) ? alt.fWidth : 0);
        h = alt.fLineHeight + 2 * u;
    }
    if ((inc.fImage.fFlag & TOVA_IMAGEINC_SIZEKNOWN) && !ignore_known) {
        w = Magnified(depot, inc.fImage.fNaturalWidth);
        h = Magnified(depot, inc.fImage.fNaturalHeight);
        flags |= TOVA_PLACEHOLDER_NATURAL;
    }
    *out_width = w;
    *out_height = h;
    return flags;
}

// Draws the border only, between the box and a rectangle one unit smaller on each side, and does
// nothing where the host has no border procedure. The fixed kind ignores the unit.
void TPageDepot_DrawPlaceholderFrame(TPageDepot* depot, TPageDrawContext* context, const TRect* box, int32_t unit)
{
    if (FixedPlaceholder(depot)) return TPageDepot_DrawPlaceholderFrame_BREK06_2nd(depot, context, box);
    if (!context->fProcs->fBorder) return;
    const TRect inner{box->fX + unit, box->fY + unit, box->fWidth - 2 * unit, box->fHeight - 2 * unit};
    // Sunken: dark above and left, light below and right.
    const uint32_t colours[4] = {0x808080, 0xC0C0C0, 0xC0C0C0, 0x808080};
    context->fProcs->fBorder(context->fUser, box, &inner, colours, &context->fClip);
}

// Draws icon, text and frame for a picture not wholly there. The icon is chosen first, then the
// depot flag, the class or its options and the size limits may each end the drawing, and what
// remains is clipped to below the decoded rows.
void TPageDepot_DrawImagePlaceholder(TPageDepot* depot, TPageDrawContext* context, tova_pix page_image,
                                     const TRect* box, uint32_t item_flags, uint32_t text_colour)
{
    if (FixedPlaceholder(depot))
        return TPageDepot_DrawImagePlaceholder_BREK06_2nd(depot, context, page_image, box, item_flags, text_colour);
    const TPageImage image = TPageDepot_ReadPageImage(depot, page_image);
    const TPageInclusionImage inc = depot_image::Read(depot, TTree_Parent(&depot->fTree, page_image));
    const TPageDepotImageSettings& s = depot->fImageSettings;
    const uint32_t f = inc.fImage.fFlag;
    const bool broken = (f & (TOVA_IMAGEINC_FAILED | TOVA_IMAGEINC_DECODEERROR)) ||
                        (image.fPageImageFlag & TOVA_PAGEIMAGE_COPYFAILED);
    const bool no_source = (f & TOVA_IMAGEINC_NOSOURCE) != 0;
    const TWWWImage loading = depot->fClass->fSpecialImages[0], broken_icon = depot->fClass->fSpecialImages[1],
                    no_source_icon = depot->fClass->fSpecialImages[2];
    TWWWImage icon = tova_handle_nil;
    // A missing source goes before failure, so an image that carries both flags shows the icon for
    // no source when the class has one.
    if (no_source && no_source_icon)
        icon = no_source_icon;
    else if (!broken)
        icon = loading;
    else
        icon = broken_icon ? broken_icon : loading;
    // The unit is halved until the frame fits the box: a unit of 4 in a box 5 high becomes 2, as
    // two sides of 4 need 8 and two of 2 need 4.
    int32_t u = Magnified(depot, 1);
    while (u > 1 && (2 * u > box->fWidth || 2 * u > box->fHeight)) u /= 2;
    if (u < 1) u = 1;
    int32_t iw, ih;
    IconSize(depot, icon, &iw, &ih);
    int32_t m = icon ? Magnified(depot, s.fPlaceholderMargin) : u;
    if (m < u) m = u;
    const AltText alt = MeasureAltText(depot, page_image, image);

    // Whether this case shows a placeholder at all. The depot hides only the
    // placeholders of pictures on their way: one never asked for (pictures
    // turned off) wears the loading icon too, and would leave a blank gap.
    const bool not_requested = inc.fImage.fState == TOVA_IMAGEINC_NEEDOPEN;
    if (icon && icon == loading && !not_requested && (depot->fFlag & TOVA_DEPOT_NO_LOADING_PLACEHOLDER)) return;
    const uint32_t options = s.fPlaceholderOptions;
    // The class's procedure decides alone when there is one; the option bits are then not looked
    // at.
    if (const TPageDepotPlaceholderProc decide = depot->fClass ? depot->fClass->fPlaceholderProc : nullptr) {
        if (!decide(depot, page_image)) return;
    } else {
        if (alt.fLength <= 0 && (options & 0x200)) return;
        // One bit for each state: 0x40 no source, 0x80 broken, 0x100 not requested, 0x10 on its
        // way. A broken image without a source answers to 0x40 and not to 0x80.
        if ((no_source && (options & 0x40)) || (broken && !no_source && (options & 0x80)) ||
            (not_requested && (options & 0x100)) || (!broken && !no_source && !not_requested && (options & 0x10)))
            return;
    }
    int32_t min_side = Magnified(depot, s.fPlaceholderMinSize);
    // The frame needs a unit on each side and at least one pixel between, which is 3 for a unit of
    // 1.
    if (min_side < 2 * u + 1) min_side = 2 * u + 1;
    if (box->fWidth < 2 * u + 1 || box->fHeight < 2 * u + 1) return;
    // The larger minimum from the settings holds only for boxes whose item flags ask for it; the
    // others need room for the frame alone.
    if ((item_flags & TOVA_IMAGEBOX_ICON) && (box->fWidth < min_side || box->fHeight < min_side)) return;
    if ((item_flags & TOVA_IMAGEBOX_MINWIDTH) && box->fWidth < min_side) return;
    if ((item_flags & TOVA_IMAGEBOX_MINHEIGHT) && box->fHeight < min_side) return;

    // Only below the rows already decoded, which a picture that stopped with
    // an error still shows above its broken part.
    const TWWWImage decoded = image.fCopy ? image.fCopy : inc.fImage.fImage;
    // Frames of a failed picture are not drawn by TPageDepot_DrawPageImage, so their rows must not
    // hold back the placeholder.
    const bool drawn = !(f & TOVA_IMAGEINC_FAILED) && !(image.fPageImageFlag & TOVA_PAGEIMAGE_COPYFAILED);
    const int32_t rows = drawn ? DecodedRows(decoded, box->fHeight) : 0;
    if (rows >= box->fHeight) return;
    // A copy of the context with a narrower clip. Everything below draws through it at the full
    // box's coordinates, and the caller's clip stays as it was.
    TPageDrawContext below = *context;
    const TRect rest{box->fX, box->fY + rows, box->fWidth, box->fHeight - rows};
    if (!Meet(rest, context->fClip, &below.fClip)) return;
    int32_t text_x = box->fX + u, text_y = box->fY + u;
    if (icon && (item_flags & TOVA_IMAGEBOX_ICON)) {
        const TRect at{box->fX + m, box->fY + m, iw, ih};
        (void)TPageDepot_DrawImageFrame(depot, &below, icon, iw, ih, &at);
        text_x = box->fX + m + iw + m;
        text_y = box->fY + m;
    }
    // A box sized without the text (the pane shows none) draws none either.
    if ((item_flags & TOVA_IMAGEBOX_TEXT) && alt.fLength > 0 && text_colour != 0xFF000000u && below.fProcs->fText) {
        TRect text_clip;
        // The line ends at the right side of the box, so a text longer than its place is cut
        // there.
        const TRect line{text_x, text_y, box->fX + box->fWidth - text_x, alt.fLineHeight};
        if (Meet(line, below.fClip, &text_clip)) {
            const TURLStringText text(alt.fText);
            below.fProcs->fText(below.fUser, text.Text(), alt.fLength, alt.fCharset, text_x, text_y, &text_clip,
                                text_colour);
        }
    }
    // The frame gets the whole box, but its clip begins below the decoded rows, so its upper side
    // is missing once part of the picture shows.
    TPageDepot_DrawPlaceholderFrame(depot, &below, box, u);
}

// ---- Placeholders of the BREK06-2nd build ----------------------------------------------------
// Fixed geometry: a padding of kFixedPadding round the icon and the text, a
// frame of one pixel; no margin, minimum size or pane options from the
// settings, and the drawing offsets do not follow the zoom.

namespace {

constexpr int32_t kFixedPadding = 5;

}  // namespace

// Sizes the fixed kind. Both sizes are -1 when the answer is 0 because a frame of the picture
// exists; a caller must not take them for a size.
uint32_t TPageDepot_ImagePlaceholderSize_BREK06_2nd(TPageDepot* depot, tova_pix page_image, int32_t* out_width,
                                                    int32_t* out_height, tova_bool ignore_known)
{
    *out_width = *out_height = -1;
    const TPageImage image = TPageDepot_ReadPageImage(depot, page_image);
    const TPageInclusionImage inc = depot_image::Read(depot, TTree_Parent(&depot->fTree, page_image));
    if ((inc.fImage.fFlag & TOVA_IMAGEINC_SIZEKNOWN) && !ignore_known) {
        *out_width = Magnified(depot, inc.fImage.fNaturalWidth);
        *out_height = Magnified(depot, inc.fImage.fNaturalHeight);
        return TOVA_PLACEHOLDER_NATURAL;
    }
    // An image that has a frame of its picture is sized by it, not by a placeholder.
    const TWWWImage decoded = image.fCopy ? image.fCopy : inc.fImage.fImage;
    if (decoded && TWWWImage_Frames(decoded) > 0) return 0;
    const TWWWImage icon = depot->fClass->fSpecialImages[0];
    // Unscaled sizes, as the sum is magnified as a whole at the end; the other kind magnifies each
    // part before adding.
    const int32_t iw = icon ? TWWWImage_Width(icon) : 0, ih = icon ? TWWWImage_Height(icon) : 0;
    const AltText alt = MeasureAltText(depot, page_image, image);
    const int32_t h = std::max(alt.fLineHeight, ih) + 2 * kFixedPadding;
    // Tests for a text and not for its length, so an empty one also gets the third padding: an
    // icon of 16 gives 31 with an empty text, 26 with none and 71 with a text of 40.
    const int32_t w = alt.fText ? iw + alt.fWidth + 3 * kFixedPadding : iw + 2 * kFixedPadding;
    *out_width = Magnified(depot, w);
    *out_height = Magnified(depot, h);
    return 0;
}

// The frame stays one pixel thick at every magnification.
void TPageDepot_DrawPlaceholderFrame_BREK06_2nd(TPageDepot*, TPageDrawContext* context, const TRect* rect)
{
    if (!context->fProcs->fBorder) return;
    const TRect inner{rect->fX + 1, rect->fY + 1, rect->fWidth - 2, rect->fHeight - 2};
    const uint32_t colours[4] = {0x808080, 0xC0C0C0, 0xC0C0C0, 0x808080};
    context->fProcs->fBorder(context->fUser, rect, &inner, colours, &context->fClip);
}

// Works as the configurable kind does, but with fixed offsets, no minimum size and no option bits;
// the item flags are not used.
void TPageDepot_DrawImagePlaceholder_BREK06_2nd(TPageDepot* depot, TPageDrawContext* context, tova_pix page_image,
                                                const TRect* box, uint32_t, uint32_t text_colour)
{
    const TPageImage image = TPageDepot_ReadPageImage(depot, page_image);
    const TPageInclusionImage inc = depot_image::Read(depot, TTree_Parent(&depot->fTree, page_image));
    const uint32_t f = inc.fImage.fFlag;
    const bool failed = (image.fPageImageFlag & TOVA_PAGEIMAGE_COPYFAILED) != 0;
    const TWWWImage* icons = depot->fClass->fSpecialImages;
    // Stays -1 when no fitting icon exists. A state whose own icon is missing falls through to the
    // next one and at last to the loading icon.
    int32_t choice = -1;
    if ((f & TOVA_IMAGEINC_NOSOURCE) && icons[2])
        choice = 2;
    else if (((f & (TOVA_IMAGEINC_FAILED | TOVA_IMAGEINC_DECODEERROR)) || failed) && icons[1])
        choice = 1;
    else if (icons[0])
        choice = 0;
    // The flag hides the placeholders of pictures on their way; one never
    // asked for (pictures turned off) wears the loading icon too, and would
    // leave a blank gap without its alternative text.
    const bool not_requested = inc.fImage.fState == TOVA_IMAGEINC_NEEDOPEN;
    if (choice == 0 && !not_requested && (depot->fFlag & TOVA_DEPOT_NO_LOADING_PLACEHOLDER)) return;
    if (const TPageDepotPlaceholderProc decide = depot->fClass->fPlaceholderProc)
        if (!decide(depot, page_image)) return;

    const TWWWImage decoded = image.fCopy ? image.fCopy : inc.fImage.fImage;
    // Decoded rows count only once the size is known, since TPageDepot_DrawPageImage draws no
    // decoded image before that.
    const bool shows_rows = (f & TOVA_IMAGEINC_SIZEKNOWN) && !(f & TOVA_IMAGEINC_FAILED) && !failed;
    const int32_t rows = shows_rows ? DecodedRows(decoded, box->fHeight) : 0;
    if (rows >= box->fHeight) return;
    TPageDrawContext below = *context;
    const TRect rest{box->fX, box->fY + rows, box->fWidth, box->fHeight - rows};
    if (!Meet(rest, context->fClip, &below.fClip)) return;
    // Stays 0 without an icon, and the text then still starts two paddings from the left side.
    int32_t iw = 0;
    if (choice >= 0) {
        const TWWWImage icon = icons[choice];
        iw = TWWWImage_Width(icon);
        const int32_t ih = TWWWImage_Height(icon);
        const TRect at{box->fX + kFixedPadding, box->fY + kFixedPadding, iw, ih};
        (void)TPageDepot_DrawImageFrame(depot, &below, icon, iw, ih, &at);
    }
    const AltText alt = MeasureAltText(depot, page_image, image);
    if (alt.fLength > 0 && text_colour != 0xFF000000u && below.fProcs->fText) {
        // Centred in low boxes, but never more than the padding from the top: with a line of 12, a
        // box of 16 gives 2 and a box of 40 gives 5 instead of 14. A line taller than the box
        // gives 0.
        const int32_t top = std::clamp((box->fHeight - alt.fLineHeight) / 2, 0, kFixedPadding);
        const int32_t text_x = box->fX + iw + 2 * kFixedPadding;
        const TRect area{text_x, box->fY + top, box->fX + box->fWidth - text_x, box->fHeight - top};
        TRect text_clip;
        if (Meet(area, below.fClip, &text_clip)) {
            const TURLStringText text(alt.fText);
            below.fProcs->fText(below.fUser, text.Text(), alt.fLength, alt.fCharset, text_x, box->fY + top, &text_clip,
                                text_colour);
        }
    }
    TPageDepot_DrawPlaceholderFrame_BREK06_2nd(depot, &below, box);
}

// Placeholder and picture share the box: the first draws below the decoded rows, the second draws
// the rows themselves. The answer is that of the picture, so anything but TOVA_E_OK can still mean
// that a placeholder is on the pane.
int32_t TPageDepot_DrawInlineImage(TPageDepot* depot, TPageDrawContext* context, tova_pix page_image, const TRect* box,
                                   uint32_t item_flags, uint32_t text_colour)
{
    const TPageDepotImageUse use(depot);
    const int32_t was_step = depot->fImageSettings.fImageStep;
    depot->fImageSettings.fImageStep = 1;
    TPageDepot_DrawImagePlaceholder(depot, context, page_image, box, item_flags, text_colour);
    const int32_t result = TPageDepot_DrawPageImage(depot, context, page_image, box);
    depot->fImageSettings.fImageStep = was_step;
    return result;
}

// The page image owns one reference to its text. No text clears it and gives back the former one.
void TPageDepot_SetImageAltText(TPageDepot* depot, tova_pix page_image, const char* text, int32_t length)
{
    const TFixedString copy = text ? FixedString_NewSS(text, length) : TFixedString{};
    TPageImage image = TPageDepot_ReadPageImage(depot, page_image);
    if (image.fAltText) TFixedString_AddRefCount(image.fAltText, -1);
    image.fAltText = copy;
    TTree_WriteItem(&depot->fTree, page_image, image);
}

TFixedString TPageDepot_PageImageAltText(TPageDepot* depot, tova_pix page_image)
{
    // The handle is handed out without a reference of its own, so it must not be kept beyond the
    // next change of the text.
    return TPageDepot_ReadPageImage(depot, page_image).fAltText;
}

// ---- Backgrounds and list markers -------------------------------------------------------------

namespace {

// The page layout's count of fixed backgrounds: while one is on the page
// scrolling redraws the whole view, and the view is drawn whole once more
// after one went.
void CountFixedBackground(TPageDepot* depot, int32_t delta)
{
    // A depot without a pane or layout counts nothing.
    TPageLayout* layout = depot->fPane ? TBrowserPane_PageLayout(depot->fPane) : nullptr;
    if (!layout) return;
    if (delta < 0) {
        // Set before the count is looked at, so the redraw happens even when the count is already
        // zero.
        layout->fFlags |= TOVA_LAYOUT_FULL_REDRAW;
        if (layout->fFixedPosBGImages <= 0) {
            TOVA_ASSERT_MSG(false, "the fixed-background count would go below zero");
            layout->fFixedPosBGImages = 0;
            return;
        }
    }
    layout->fFixedPosBGImages += delta;
}

}  // namespace

// Finds or makes the page image of the box under the URL's inclusion. Asked again for the same box
// and URL, it gives the same page image with its fixed state brought up to date.
int32_t TPageDepot_AddBackgroundImage(TPageDepot* depot, TURLString url, uintptr_t box, tova_bool fixed,
                                      tova_pix* out_page_image)
{
    *out_page_image = tova_pix_nil;
    tova_pix inclusion = tova_pix_nil;
    const int32_t requested = TPageDepot_RequestImage(depot, url, TPageDepot_RequestCharset(depot),
                                                      TOVA_DEPOT_REQIMG_SHARE | TOVA_DEPOT_REQIMG_BACKGROUND, &inclusion);
    if (requested != TOVA_E_OK) return requested;
    // The inclusion is shared by every place with this URL, so both kind and box must match.
    for (tova_pix p = TTree_FirstChild(&depot->fTree, inclusion); p; p = TTree_Next(&depot->fTree, p)) {
        TPageImage image = TTree_ReadItem<TPageImage>(&depot->fTree, p);
        if (image.fKind != TOVA_PAGEIMAGE_BACKGROUND || image.fElement != box) continue;
        // Taken into use again, so the next prune must not remove it.
        image.fPageImageFlag &= ~TOVA_PAGEIMAGE_DROPPED;
        const bool was_fixed = (image.fPageImageFlag & TOVA_PAGEIMAGE_FIXEDBG) != 0;
        // The layout's count moves only when the state really changes; counting on each call would
        // leave it above zero after the last fixed background went.
        if (fixed && !was_fixed) {
            image.fPageImageFlag |= TOVA_PAGEIMAGE_FIXEDBG;
            CountFixedBackground(depot, +1);
        } else if (!fixed && was_fixed) {
            image.fPageImageFlag &= ~TOVA_PAGEIMAGE_FIXEDBG;
            CountFixedBackground(depot, -1);
        }
        TTree_WriteItem(&depot->fTree, p, image);
        *out_page_image = p;
        return TOVA_E_OK;
    }
    const tova_pix p = TPageDepot_AddBackgroundPageImage(depot, inclusion, box, fixed);
    if (!p) return TOVA_E_NOMEM;
    // Counted only after the page image exists, so that each count has one whose removal takes it
    // back.
    if (fixed) CountFixedBackground(depot, +1);
    *out_page_image = p;
    return TOVA_E_OK;
}

void TPageDepot_RemoveBackgroundImage(TPageDepot* depot, tova_pix page_image)
{
    // Read before the removal, as the fixed flag goes with the item.
    const TPageImage image = TTree_ReadItem<TPageImage>(&depot->fTree, page_image);
    TOVA_ASSERT_MSG(!image.fAltText, "a background with a text");
    if (image.fPageImageFlag & TOVA_PAGEIMAGE_FIXEDBG) CountFixedBackground(depot, -1);
    TPageDepot_RemovePageImage(depot, page_image);
}

// One page image serves all markers of the same URL: the search compares the kind only, and no
// element is recorded. Every failure answers nil.
tova_pix TPageDepot_AddListStyleImage(TPageDepot* depot, TURLString url)
{
    tova_pix inclusion = tova_pix_nil;
    if (TPageDepot_RequestImage(depot, url, TPageDepot_RequestCharset(depot),
                                TOVA_DEPOT_REQIMG_SHARE | TOVA_DEPOT_REQIMG_LISTSTYLE, &inclusion) != TOVA_E_OK)
        return tova_pix_nil;
    for (tova_pix p = TTree_FirstChild(&depot->fTree, inclusion); p; p = TTree_Next(&depot->fTree, p))
        if (TTree_ReadItem<TPageImage>(&depot->fTree, p).fKind == TOVA_PAGEIMAGE_LISTSTYLE) return p;
    const tova_pix p = TTree_NewZeroItem(&depot->fTree, int32_t(sizeof(TPageImage)));
    if (!p) return tova_pix_nil;
    TPageImage image{};
    image.fKind = TOVA_PAGEIMAGE_LISTSTYLE;
    image.fSize[0] = image.fSize[1] = -1;
    // The record is filled before the item is chained, so a walk of the inclusion's children never
    // meets an unfinished one.
    TTree_WriteItem(&depot->fTree, p, image);
    TTree_ChainChildAfter(&depot->fTree, inclusion, TTree_LastChild(&depot->fTree, inclusion), p);
    // Its marker is laid out: the frames are shown as they come.
    depot_image::SetFlags(depot, inclusion, TOVA_IMAGEINC_LAIDOUT, 0);
    return p;
}

// A marker has no placeholder: until its picture can be drawn nothing appears, and the answer
// tells the caller why.
int32_t TPageDepot_DrawMarkerImage(TPageDepot* depot, TPageDrawContext* context, tova_pix page_image, const TRect* rect)
{
    return TPageDepot_DrawPageImage(depot, context, page_image, rect);
}
