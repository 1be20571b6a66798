// Embedded vector animations: activation and the composed background.
#include "package/brek/tova_brekanim.h"


#include "tova/libtova/tank/tova_memory.h"

namespace {

// Decides which of a list of animation instances become active and start, and paints what lies
// beneath a transparent one into its player surface. Starting an instance puts it in the playing
// state, and painting does nothing visible in any other state. A full paint builds a temporary map
// of the surface's size: first the page colour, then the source's own drawing or the tiled image.
// Only the dirty rectangles are then copied across, converted to the surface's pixel type, and the
// map is released. The flags kept in the instance carry the outcome of one paint into the next.
int32_t BytesPerPixel(int32_t type) { return type == kAnimPixels_32 ? 4 : 2; }

// The rectangle cut to the map; false when nothing is left.
bool Clip(const TAnimPixelMap* map, const TAnimRect* r, int32_t* l, int32_t* t, int32_t* rr, int32_t* b)
{
    *l = r->fLeft < 0 ? 0 : r->fLeft;
    *t = r->fTop < 0 ? 0 : r->fTop;
    *rr = r->fRight > map->fWidth ? map->fWidth : r->fRight;
    *b = r->fBottom > map->fHeight ? map->fHeight : r->fBottom;
    // An empty or inverted rectangle also gives false, so callers can loop from left to right and
    // top to bottom without further checks.
    return *l < *rr && *t < *b;
}

// Does no bounds check: x and y must already be clipped to the map, as TBrekAnim_BlitImage does.
void PutPixel(TAnimPixelMap* map, int32_t x, int32_t y, uint32_t colour)
{
    if (map->fType == kAnimPixels_32)
        static_cast<uint32_t*>(map->fPixels)[y * map->fWidth + x] = colour;
    else
        static_cast<uint16_t*>(map->fPixels)[y * map->fWidth + x] = TBrekAnim_RGB565(colour);
}

// A deferred instance qualifies only while its start request is still pending; one already playing
// does not, so activating again never restarts it.
bool Startable(const TBrekAnimInstance* instance)
{
    return instance->fPlayerState == kAnimState_Startable ||
           (instance->fPlayerState == kAnimState_Deferred && instance->fDeferredStart);
}

void Start(TBrekAnimInstance* instance)
{
    instance->fDeferredStart = tova_false;
    instance->fStarted = tova_true;
    instance->fPlayerState = kAnimState_Playing;
}

// RGB565 widened to 0x00RRGGBB, the low bits repeated from the high ones.
uint32_t Widen565(uint16_t p)
{
    // Repeating the high bits makes full intensity reach 255: red 31 gives 248 | 7 = 255, where a
    // plain shift would stop at 248.
    const uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// A pixel of the player's surface: RGB565, or an opaque 32-bit word.
void PutSurfacePixel(TAnimPixelMap* surface, int32_t at, uint32_t colour32, uint16_t colour16)
{
    if (surface->fType == kAnimPixels_32)
        static_cast<uint32_t*>(surface->fPixels)[at] = colour32 & 0x00FFFFFFu;
    else
        static_cast<uint16_t*>(surface->fPixels)[at] = colour16;
}

// The value must already be in the map's own pixel format; a 16-bit map keeps just its low half.
void Fill(TAnimPixelMap* map, uint32_t value)
{
    const int32_t count = map->fWidth * map->fHeight;
    if (map->fType == kAnimPixels_32) {
        auto* p = static_cast<uint32_t*>(map->fPixels);
        for (int32_t i = 0; i < count; ++i)
            p[i] = value;
    } else {
        auto* p = static_cast<uint16_t*>(map->fPixels);
        for (int32_t i = 0; i < count; ++i)
            p[i] = uint16_t(value);
    }
}

}  // namespace

int32_t TAnimPixelMap_Initialize(TAnimPixelMap* map, int32_t type, int32_t width, int32_t height)
{
    *map = TAnimPixelMap{type, 0, 0, nullptr};
    // The limit on width * height keeps the byte count below within int32_t: 0x7FFFFFF pixels of 4
    // bytes plus 1 is 536870909. Testing height > 0 first avoids a division by zero.
    if ((type != kAnimPixels_32 && type != kAnimPixels_565) || width < 0 || height < 0 ||
        (height > 0 && width > 0x7FFFFFF / height))
        return TOVA_E_GENERIC;
    // The extra byte keeps the request above zero for an empty map, so a null result can be read
    // as lack of memory.
    map->fPixels = tova_std_memory_zeroalloc(width * height * BytesPerPixel(type) + 1);
    if (!map->fPixels)
        return TOVA_E_NOMEM;
    // The size is set only once the pixels exist; after a failure the map stays 0 by 0 with null
    // pixels, and finalizing it does nothing.
    map->fWidth = width;
    map->fHeight = height;
    return TOVA_E_OK;
}

void TAnimPixelMap_Finalize(TAnimPixelMap* map)
{
    if (map->fPixels)
        tova_std_memory_free(map->fPixels);
    // Clearing the pointer makes a second call harmless.
    map->fPixels = nullptr;
}

int32_t TBrekAnim_ActivateCollected(const TBrekAnimClassData* data, TBrekAnimInstance* const* instances,
                                    int32_t count, TBrekAnimProc proc, void* user)
{
    int32_t result = TOVA_E_GENERIC;
    // With fAllActive set, every instance not of the never-active kind is activated. Otherwise, or
    // without class data, at most one is chosen.
    if (data && data->fAllActive) {
        for (int32_t i = 0; i < count; ++i) {
            TBrekAnimInstance* instance = instances[i];
            if (instance->fKind == kAnimKind_NeverActive)
                continue;
            instance->fActive = tova_true;
            if (Startable(instance))
                Start(instance);
            result = TOVA_E_OK;
        }
    } else {
        TBrekAnimInstance* only = nullptr;
        int32_t candidates = 0;
        TBrekAnimInstance* lastDeferred = nullptr;
        for (int32_t i = 0; i < count; ++i) {
            TBrekAnimInstance* instance = instances[i];
            // Clears the previous choice on every instance, but leaves its player state alone: one
            // that was playing goes on playing.
            instance->fActive = tova_false;
            if (instance->fKind != kAnimKind_NeverActive) {
                only = instance;
                ++candidates;
            }
            if (instance->fPlayerState == kAnimState_Deferred && instance->fDeferredStart)
                lastDeferred = instance;
        }
        // A sole candidate wins even when it has no start pending. With two or more, the last
        // deferred one in list order is taken; if none is deferred, nothing is chosen and the
        // result stays TOVA_E_GENERIC.
        TBrekAnimInstance* chosen = candidates == 1 ? only : lastDeferred;
        if (chosen) {
            // A deferred one of that kind still starts, but never as the page's active one.
            chosen->fActive = chosen->fKind != kAnimKind_NeverActive;
            if (Startable(chosen))
                Start(chosen);
            result = TOVA_E_OK;
        }
    }
    // Runs after all states are settled, and also when nothing was chosen or the list is empty.
    if (proc)
        proc(user);
    return result;
}

int32_t TBrekAnim_TileStart(int32_t offset, int32_t size)
{
    if (size <= 0)
        return 0;
    // The remainder takes the sign of the offset, hence the correction. For size 16, offset 5
    // gives 5 - 16 = -11, and offset -3 wraps to 13 and gives -3; offset 32 gives 0.
    int32_t wrapped = offset % size;
    if (wrapped < 0)
        wrapped += size;
    return wrapped == 0 ? 0 : wrapped - size;
}

void TBrekAnim_BlitImage(TAnimPixelMap* map, const TAnimBackgroundImage* image, int32_t x, int32_t y,
                         const TAnimRect* target)
{
    int32_t l, t, r, b;
    if (!image->fPixels || !Clip(map, target, &l, &t, &r, &b))
        return;
    // Intersects the image with the clipped target. A 16 pixel wide image at x = -11 with target
    // left 0 is drawn in columns 0 to 4, read from source columns 11 to 15.
    const int32_t x0 = x > l ? x : l;
    const int32_t y0 = y > t ? y : t;
    const int32_t x1 = x + image->fWidth < r ? x + image->fWidth : r;
    const int32_t y1 = y + image->fHeight < b ? y + image->fHeight : b;
    for (int32_t row = y0; row < y1; ++row)
        for (int32_t col = x0; col < x1; ++col)
            PutPixel(map, col, row, image->fPixels[(row - y) * image->fWidth + (col - x)]);
}

void TBrekAnim_TileImage(TAnimPixelMap* map, const TAnimBackgroundImage* image, const TAnimRect* target)
{
    // A zero width or height would also keep the loops below from ever advancing.
    if (!image->fPixels || image->fWidth <= 0 || image->fHeight <= 0)
        return;
    const int32_t startX = image->fRepeatX ? TBrekAnim_TileStart(image->fOffsetX, image->fWidth) : image->fOffsetX;
    const int32_t startY = image->fRepeatY ? TBrekAnim_TileStart(image->fOffsetY, image->fHeight) : image->fOffsetY;
    // Without repetition the end lies one past the start, so the loop runs exactly once. With it,
    // width 16, offset 5 and right edge 40 give tiles at -11, 5, 21 and 37.
    const int32_t endX = image->fRepeatX ? target->fRight : startX + 1;
    const int32_t endY = image->fRepeatY ? target->fBottom : startY + 1;
    for (int32_t y = startY; y < endY; y += image->fHeight)
        for (int32_t x = startX; x < endX; x += image->fWidth)
            TBrekAnim_BlitImage(map, image, x, y, target);
}

tova_bool TBrekAnim_ConvertColourImageAndColour(uint32_t colour, int32_t nativeType, uint32_t* out)
{
    if (nativeType == kAnimPixels_32) {
        *out = colour;
        return tova_true;
    }
    if (nativeType == kAnimPixels_565) {
        *out = TBrekAnim_RGB565(colour);
        return tova_true;
    }
    tovaDebugPrintfPeer("<<BREK_CONVERT_COLOR_IMAGE_AND_COLOR>> : fNativePixelMapType = 0x%08x\n",
                        unsigned(nativeType));
    return tova_false;
}

tova_bool TBrekAnim_ConvertColourOnly(uint32_t colour, int32_t nativeType, uint16_t* out)
{
    // The result is RGB565 for both types, unlike the conversion above, because it serves the
    // 16-bit form of the player's surface.
    if (nativeType == kAnimPixels_32 || nativeType == kAnimPixels_565) {
        *out = TBrekAnim_RGB565(colour);
        return tova_true;
    }
    tovaDebugPrintfPeer("<<BREK_CONVERT_COLOR_ONLY_COLOR>> : fNativePixelMapType = 0x%08x\n", unsigned(nativeType));
    return tova_false;
}

void TBrekAnim_CopyToSurface(const TAnimPixelMap* composed, TAnimPixelMap* surface, const TAnimRect* dirty,
                             int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        int32_t l, t, r, b;
        if (!Clip(composed, &dirty[i], &l, &t, &r, &b))
            continue;
        // The rectangle is already cut to the composed map; this cuts it to the surface too, in
        // case that is smaller.
        if (r > surface->fWidth)
            r = surface->fWidth;
        if (b > surface->fHeight)
            b = surface->fHeight;
        for (int32_t y = t; y < b; ++y) {
            for (int32_t x = l; x < r; ++x) {
                // Each map is indexed with its own width, since the row lengths may differ.
                const int32_t at = y * composed->fWidth + x;
                const int32_t to = y * surface->fWidth + x;
                if (composed->fType == kAnimPixels_32) {
                    const uint32_t c = static_cast<const uint32_t*>(composed->fPixels)[at];
                    PutSurfacePixel(surface, to, c, TBrekAnim_RGB565(c));
                } else {
                    const uint16_t c = static_cast<const uint16_t*>(composed->fPixels)[at];
                    PutSurfacePixel(surface, to, Widen565(c), c);
                }
            }
        }
    }
}

int32_t TBrekAnim_PaintBackground(TBrekAnimInstance* instance, const TAnimRect* dirty, int32_t count)
{
    if (!instance)
        return TOVA_E_GENERIC;
    uint32_t& flags = instance->fBackgroundFlags;
    // Read before the flags change below, so that the call which marks the instance as examined
    // can still paint.
    const bool examinedBefore = flags & kAnimBg_Examined;
    bool composable = false;
    // Only a sole child gets the composed background. Several children or further content mark the
    // instance examined, so a later call returns early; a sole child is not marked and is composed
    // afresh on each call.
    if ((flags & kAnimBg_Transparent) && !examinedBefore) {
        if (instance->fParentChildren > 1)
            flags |= kAnimBg_Examined | kAnimBg_SeveralChildren;
        else if (instance->fParentChildren < 0)
            flags |= kAnimBg_Examined | kAnimBg_Done;
        composable = instance->fParentChildren == 1;
    }
    if (!(flags & kAnimBg_Transparent) || examinedBefore || instance->fPlayerState != kAnimState_Playing) {
        flags |= kAnimBg_Done;
        return TOVA_E_OK;
    }
    // Here the surface gets the plain page colour within the dirty rectangles, without any image.
    if (!composable) {
        uint16_t colour = 0;
        if (!TBrekAnim_ConvertColourOnly(instance->fPageColour, instance->fNativeType, &colour))
            return TOVA_E_GENERIC;
        for (int32_t i = 0; i < count; ++i) {
            int32_t l, t, r, b;
            if (!Clip(&instance->fSurface, &dirty[i], &l, &t, &r, &b))
                continue;
            for (int32_t y = t; y < b; ++y)
                for (int32_t x = l; x < r; ++x)
                    PutSurfacePixel(&instance->fSurface, y * instance->fSurface.fWidth + x, instance->fPageColour,
                                    colour);
        }
        return TOVA_E_OK;
    }
    // One of the three is enough: a drawing callback, an image or a page colour. Checked before
    // anything is allocated.
    if (!instance->fDrawSource && !instance->fBackground.fPixels && instance->fPageColour == kAnim_NoColour)
        return TOVA_E_GENERIC;
    uint32_t fill = 0;
    if (!TBrekAnim_ConvertColourImageAndColour(instance->fPageColour, instance->fNativeType, &fill))
        return TOVA_E_GENERIC;
    TAnimPixelMap composed;
    const int32_t made = TAnimPixelMap_Initialize(&composed, instance->fNativeType, instance->fSurface.fWidth,
                                                  instance->fSurface.fHeight);
    if (made != TOVA_E_OK)
        return made;
    // Must come before the image, which may leave parts uncovered when it does not repeat; the
    // callback also expects the colour to be in place.
    Fill(&composed, fill);
    if (instance->fDrawSource) {
        if (instance->fDrawSource(instance->fSourceUser, &composed) != TOVA_E_OK) {
            // The surface has not been touched yet and kAnimBg_Done is not set on this path; only
            // the temporary map needs releasing.
            TAnimPixelMap_Finalize(&composed);
            return TOVA_E_GENERIC;
        }
    } else {
        // Tiles the whole map rather than the dirty parts, which limit only the copy that follows.
        const TAnimRect all{0, 0, int16_t(composed.fWidth), int16_t(composed.fHeight)};
        TBrekAnim_TileImage(&composed, &instance->fBackground, &all);
    }
    flags |= kAnimBg_Done;
    TBrekAnim_CopyToSurface(&composed, &instance->fSurface, dirty, count);
    TAnimPixelMap_Finalize(&composed);
    return TOVA_E_OK;
}

int32_t TBrekAnim_Status(const TBrekAnimInstance* instance) { return instance ? instance->fStatus : -1; }

