// Image decoders: the kind-independent calls, the image settings and the
// decoded image with its frames.
#include "tova/libcodec/tova_decoder.h"

#include "tova/libcodec/tova_codec_impl.h"

namespace tova2 {

using namespace codec;

namespace {

// A decoder object's first word is its class record.
const TImageDecoderClass* ClassOf(tova_handle decoder)
{
    // The returned pointer leads to the class record and not into the decoder object, so it stays
    // good after the unlock as long as the record outlives its decoders. Dropping the lock first
    // also means that fDeleteProc is not entered with this lock still held on the object it frees.
    // The callers use the result untested, so the handle must be a live one.
    auto* const* at = static_cast<const TImageDecoderClass* const*>(tova_std_handle_lock(decoder));
    const TImageDecoderClass* c = at ? *at : nullptr;
    tova_std_handle_unlock(decoder);
    return c;
}

// The image locked for the scope of one operation.
class ImageLock {
public:
    // Pairs one lock with one unlock on each way out of a scope, early returns included. Pointers
    // obtained through it must not be kept after the scope, because the image is a relocatable
    // handle.
    explicit ImageLock(tova_handle image)
        : fImage(image), fImg(static_cast<TWWWImage*>(tova_std_handle_lock(image)))
    {
    }
    ~ImageLock() { tova_std_handle_unlock(fImage); }
    // A copy would unlock the same handle a second time when destroyed.
    ImageLock(const ImageLock&) = delete;
    ImageLock& operator=(const ImageLock&) = delete;
    TWWWImage* operator->() const { return fImg; }
    TWWWImage* Get() const { return fImg; }

private:
    tova_handle fImage;
    TWWWImage* fImg;
};

// Frame n >= 1 in the locked frame block.
TWWWPixelMap* MoreFrame(void* block, int32_t in_frame)
{
    // Frame 0 sits in fFirstFrame of the image, so the block starts with frame 1: frame 3 is the
    // record at index 2. The caller must hold the block's lock for as long as it uses the result.
    return static_cast<TWWWPixelMap*>(block) + (in_frame - 1);
}

}  // namespace

// ---- Decoder calls -------------------------------------------------------------------
int32_t ImageDecoder_GetSize(const TImageDecoderClass* in_class, const uint8_t* in_data, int32_t in_avail,
                             int32_t in_total, int32_t in_req_width, int32_t in_req_height, int32_t* out_width,
                             int32_t* out_height)
{
    return in_class->fGetSizeProc(in_data, in_avail, in_total, in_req_width, in_req_height, out_width, out_height);
}

// in_class is handed on because the new object has to carry it as its first word, where ClassOf
// finds it.
tova_handle ImageDecoder_New(const TImageDecoderClass* in_class) { return in_class->fNewProc(in_class); }

// Nil is accepted here and does nothing; the three calls below need a decoder.
void TImageDecoder_Delete(tova_handle decoder)
{
    if (decoder)
        ClassOf(decoder)->fDeleteProc(decoder);
}

int32_t TImageDecoder_Progress(tova_handle decoder, tova_handle image, const uint8_t* in_data, int32_t in_avail,
                               int32_t in_total, int32_t in_width, int32_t in_height)
{
    return ClassOf(decoder)->fProgressProc(decoder, image, in_data, in_avail, in_total, in_width, in_height);
}

int32_t TImageDecoder_SetClipRect(tova_handle decoder, const TRect* rect)
{
    return ClassOf(decoder)->fSetClipRectProc(decoder, rect);
}

void TImageDecoder_TidyFrame(tova_handle decoder, tova_handle image, int32_t in_frame)
{
    ClassOf(decoder)->fTidyFrameProc(decoder, image, in_frame);
}

// ---- Settings ------------------------------------------------------------------------
void WWWImage_Initialize(TWWWImageSettings* settings, TWWWPixelMapOptions* options)
{
    // Two lookups lead to the final pixel type: the source kind selects the type decoded into, and
    // that type selects the one TWWWImage_Optimize asks for. Kind 1, for instance, decodes to type
    // 2, which becomes 8. Each type that occurs as a result in kNative maps to itself there, so
    // with these defaults optimising again asks for the same type.
    static constexpr int32_t kDecoded[TOVA_WWWIMAGE_SOURCE_KINDS] = {1, 2, 6, 1, 2, 2, 20};
    // Opaque frames become the handset's RGB16, the others RGB16 with a mask.
    static constexpr int32_t kNative[20] = {0, 4, 8, 8, 4, 5, 8, 9, 8, 9, 10, 11, 12, 13, 4, 8, 8, 4, 8, 8};
    for (int32_t i = 0; i < TOVA_WWWIMAGE_SOURCE_KINDS; ++i)
        settings->fDecodedType[i] = kDecoded[i];
    // Types from 20 up have no entry in the table and stay as they are.
    for (int32_t i = 0; i < TOVA_WWWPIXMAP_TYPES; ++i)
        settings->fNativeType[i] = i < 20 ? kNative[i] : i;
    settings->fMaxLoops = -1;
    // Only the pointer is kept and new frames are initialised from it later, so the options must
    // outlive the settings' use.
    settings->fPixelMapOptions = options;
}

void WWWImage_Finalize(TWWWImageSettings*) {}

// Overrides one default, so it must come after WWWImage_Initialize, which rewrites the whole
// table. An index out of range on either side leaves the table unchanged.
void WWWImage_SetNativePixelMapType(TWWWImageSettings* settings, int32_t in_org_type, int32_t in_native_type)
{
    if (!TOVA2_CODEC_CHECK(in_org_type >= 0 && in_org_type < TOVA_WWWPIXMAP_TYPES) ||
        !TOVA2_CODEC_CHECK(in_native_type >= 0 && in_native_type < TOVA_WWWPIXMAP_TYPES))
        return;
    settings->fNativeType[in_org_type] = in_native_type;
}

// ---- Images --------------------------------------------------------------------------
tova_handle WWWImage_New(TWWWImageSettings* settings)
{
    tova_handle image;
    {
        FromScope from(kFromPixelMap);
        image = tova_std_handle_alloc(static_cast<int32_t>(sizeof(TWWWImage)));
    }
    if (!image)
        return tova_handle_nil;
    // The whole record is overwritten before single fields are set, so nothing depends on what the
    // allocation holds, and fMoreFrames starts empty for TWWWImage_AppendFrame to test.
    ImageLock img(image);
    *img.Get() = TWWWImage{};
    // Shared, not copied: the settings must live longer than the image, which reads its types and
    // options through this pointer.
    img->fSettings = settings;
    img->fLoops = -1;
    img->fCurrentFrame = -1;
    img->fNextFrameExpire = tovaGetTickCountPeer();
    // Gives the first frame a valid record before it has pixels, so that DropFrames can finalise
    // it even when no frame was appended.
    TWWWPixelMap_Initialize(&img->fFirstFrame, settings->fPixelMapOptions);
    return image;
}

namespace {

// Finalises (delete) or tidies every frame and drops the frame block.
void DropFrames(TWWWImage* img)
{
    // fFrames must still hold the old count here, as it bounds the loop over the block. With 4
    // frames the loop finalises the records at index 0 to 2.
    TWWWPixelMap_Finalize(&img->fFirstFrame);
    if (img->fMoreFrames) {
        auto* more = static_cast<TWWWPixelMap*>(tova_std_vhandle_lock(img->fMoreFrames));
        for (int32_t f = 1; f < img->fFrames; ++f)
            TWWWPixelMap_Finalize(&more[f - 1]);
        tova_std_vhandle_unlock(img->fMoreFrames);
        tova_std_vhandle_free(img->fMoreFrames);
        // Nil makes the next TWWWImage_AppendFrame allocate a new block instead of resizing the
        // freed one.
        img->fMoreFrames = tova_vhandle_nil;
    }
}

}  // namespace

void TWWWImage_Delete(tova_handle image)
{
    if (!image)
        return;
    {
        // The inner scope ends the lock before the handle itself is freed.
        ImageLock img(image);
        DropFrames(img.Get());
    }
    tova_std_handle_free(image);
}

// Empties the image while its handle stays valid, so that it can be filled again from the first
// frame. The counters are cleared after DropFrames, which needs fFrames. Settings, width, height
// and fNextFrameExpire keep their values.
void TWWWImage_Reset(tova_handle image)
{
    ImageLock img(image);
    DropFrames(img.Get());
    img->fFlag = 0;
    img->fFrames = 0;
    img->fUserWord = 0;
    img->fLoops = -1;
    img->fCurrentFrame = -1;
}

TWWWImage* TWWWImage_Lock(tova_handle image) { return static_cast<TWWWImage*>(tova_std_handle_lock(image)); }
void TWWWImage_Unlock(tova_handle image) { tova_std_handle_unlock(image); }

// The temporary lock lasts to the end of the return expression, so the field is copied out before
// the unlock. The getters below work the same way.
int32_t TWWWImage_Flag(tova_handle image) { return ImageLock(image)->fFlag; }
int32_t TWWWImage_Frames(tova_handle image) { return ImageLock(image)->fFrames; }
int32_t TWWWImage_Loops(tova_handle image) { return ImageLock(image)->fLoops; }
int32_t TWWWImage_Width(tova_handle image) { return ImageLock(image)->fWidth; }
int32_t TWWWImage_Height(tova_handle image) { return ImageLock(image)->fHeight; }
uint32_t TWWWImage_NextFrameExpire(tova_handle image) { return ImageLock(image)->fNextFrameExpire; }

namespace {

// Types, sizes and allocates a frame record; finalised again on failure.
bool MakeFrame(TWWWPixelMap* map, TWWWPixelMapOptions* options, int32_t type, int32_t width, int32_t height)
{
    // The record is set up anew, so callers pass only one that holds no pixel data. Type and size
    // must be in place before TWWWPixelMap_AllocPixels, which is given nothing but the map.
    TWWWPixelMap_Initialize(map, options);
    TWWWPixelMap_SetType(map, type);
    TWWWPixelMap_SetSize(map, width, height);
    if (TWWWPixelMap_AllocPixels(map))
        return true;
    TWWWPixelMap_Finalize(map);
    return false;
}

int32_t DecodedType(const TWWWImage* img, int32_t in_kind)
{
    // A kind out of range becomes the unknown type, which both append paths answer with
    // tova_false.
    if (!TOVA2_CODEC_CHECK(in_kind >= 0 && in_kind < TOVA_WWWIMAGE_SOURCE_KINDS))
        return TOVA_WWWPIXMAP_TYPE_UNKNOWN;
    return img->fSettings->fDecodedType[in_kind];
}

}  // namespace

tova_bool TWWWImage_AppendFirstFrameOfType(tova_handle image, int32_t in_type, int32_t in_width, int32_t in_height)
{
    ImageLock img(image);
    // When frames exist, the first one can be made again only if it holds no data.
    if (img->fFrames > 0 && DataState(&img->fFirstFrame) != TOVA_WWWPIXMAP_FLAG_NODATA) {
        TOVA2_CODEC_CHECK(tova_false);
        return tova_false;
    }
    if (in_type == TOVA_WWWPIXMAP_TYPE_UNKNOWN ||
        !MakeFrame(&img->fFirstFrame, img->fSettings->fPixelMapOptions, in_type, in_width, in_height))
        return tova_false;
    // The size is read back from the frame record, and TWWWImage_AppendFrame gives it to each
    // later frame.
    img->fWidth = img->fFirstFrame.fWidth;
    img->fHeight = img->fFirstFrame.fHeight;
    // Making the first frame again must not lose the count of the frames behind it.
    if (img->fFrames == 0)
        img->fFrames = 1;
    return tova_true;
}

tova_bool TWWWImage_AppendFirstFrame(tova_handle image, int32_t in_kind, int32_t in_width, int32_t in_height)
{
    int32_t type;
    {
        ImageLock img(image);
        type = DecodedType(img.Get(), in_kind);
    }
    return TWWWImage_AppendFirstFrameOfType(image, type, in_width, in_height);
}

// Either appends (in_frame equals fFrames) or makes an existing frame without data again (in_frame
// is smaller). Frame 0 is refused, and a first frame must exist because its size is used.
tova_bool TWWWImage_AppendFrame(tova_handle image, int32_t in_kind, int32_t in_frame)
{
    ImageLock img(image);
    if (!TOVA2_CODEC_CHECK(img->fFrames > 0) || !TOVA2_CODEC_CHECK(in_frame >= 1 && in_frame <= img->fFrames))
        return tova_false;
    const int32_t type = DecodedType(img.Get(), in_kind);
    if (type == TOVA_WWWPIXMAP_TYPE_UNKNOWN)
        return tova_false;
    const bool grow = in_frame == img->fFrames;
    if (grow) {
        // fFrames counts the first frame, which is outside the block, so it is also the number of
        // records needed after growing. With 3 frames, adding frame 3 needs room for frames 1 to
        // 3.
        const int64_t bytes = int64_t{img->fFrames} * static_cast<int64_t>(sizeof(TWWWPixelMap));
        if (bytes > INT32_MAX)
            return tova_false;
        FromScope from(kFromPixelMap);
        if (!img->fMoreFrames) {
            img->fMoreFrames = tova_std_vhandle_alloc(static_cast<int32_t>(bytes));
            if (!img->fMoreFrames)
                return tova_false;
        } else if (!tova_std_vhandle_realloc(img->fMoreFrames, static_cast<int32_t>(bytes))) {
            return tova_false;
        }
    }
    // The block is locked only after the resize, so the record's address is taken from its final
    // place.
    void* block = tova_std_vhandle_lock(img->fMoreFrames);
    TWWWPixelMap* pixmap = MoreFrame(block, in_frame);
    // The added record holds no valid map yet and is initialised before anything reads it.
    if (grow)
        TWWWPixelMap_Initialize(pixmap, img->fSettings->fPixelMapOptions);
    bool made = false;
    if (TOVA2_CODEC_CHECK(in_frame == img->fFrames || pixmap->fPixelMapFlag == TOVA_WWWPIXMAP_FLAG_NODATA))
        made = MakeFrame(pixmap, img->fSettings->fPixelMapOptions, type, img->fWidth, img->fHeight);
    tova_std_vhandle_unlock(img->fMoreFrames);
    if (!made)
        return tova_false;
    // Counted only once the pixels exist. After a failure the block may be larger than needed, but
    // loops bounded by fFrames do not reach the extra record.
    if (grow)
        img->fFrames++;
    return tova_true;
}

// The image lock taken here is kept on purpose. With a single frame, any index gives the first
// frame and the block is not locked.
TWWWPixelMap* TWWWImage_LockPixelMap(tova_handle image, int32_t in_frame)
{
    TWWWImage* img = TWWWImage_Lock(image);
    if (in_frame <= 0 || img->fFrames <= 1)
        return &img->fFirstFrame;
    // An index past the end falls back to the first frame: with 3 frames, 5 gives frame 0.
    if (!Checked(in_frame < img->fFrames, "TOVA_IF_THEN(in_frame >= 0, in_frame < img->fFrames)", __FILE__, __LINE__))
        return &img->fFirstFrame;
    return MoreFrame(tova_std_vhandle_lock(img->fMoreFrames), in_frame);
}

void TWWWImage_UnlockPixelMap(tova_handle image, int32_t in_frame)
{
    // Repeats the conditions of TWWWImage_LockPixelMap, so the block is unlocked only if it was
    // locked. Pass the same index, and do not change fFrames between the two calls.
    const TWWWImage* img = TWWWImage_Lock(image);
    if (in_frame > 0 && img->fFrames > 1 && in_frame < img->fFrames)
        tova_std_vhandle_unlock(img->fMoreFrames);
    // One unlock is for the lock taken above, the other for the one TWWWImage_LockPixelMap left.
    TWWWImage_Unlock(image);
    TWWWImage_Unlock(image);
}

// fFrames is unchanged, so the later frames keep their indices.
void TWWWImage_TidyFrame(tova_handle image, int32_t in_frame)
{
    TWWWPixelMap_Finalize(TWWWImage_LockPixelMap(image, in_frame));
    TWWWImage_UnlockPixelMap(image, in_frame);
}

void TWWWImage_CopyFrame(tova_handle image, int32_t in_from, int32_t in_to)
{
    const TWWWPixelMap* from = TWWWImage_LockPixelMap(image, in_from);
    TWWWPixelMap* to = TWWWImage_LockPixelMap(image, in_to);
    TWWWPixelMap_CopyToSameType(from, to);
    TWWWImage_UnlockPixelMap(image, in_to);
    TWWWImage_UnlockPixelMap(image, in_from);
}

int32_t TWWWImage_DecodedFrames(tova_handle image)
{
    const int32_t frames = TWWWImage_Frames(image);
    int32_t decoded = 0;
    for (int32_t f = 0; f < frames; ++f) {
        if (TWWWImage_LockPixelMap(image, f)->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED)
            ++decoded;
        TWWWImage_UnlockPixelMap(image, f);
    }
    return decoded;
}

tova_bool TWWWImage_Optimize(tova_handle image)
{
    const int32_t frames = TWWWImage_Frames(image);
    tova_bool all = tova_true;
    // A frame that fails does not stop the loop; the others are still converted. Frames not yet
    // decoded are skipped and do not count as failures.
    for (int32_t f = 0; f < frames; ++f) {
        TWWWPixelMap* map = TWWWImage_LockPixelMap(image, f);
        if (map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED) {
            const TWWWImageSettings* settings = TWWWImage_Lock(image)->fSettings;
            // Ends only the extra lock; the one from TWWWImage_LockPixelMap still holds map in
            // place.
            TWWWImage_Unlock(image);
            const int32_t type = map->fPixelMapType;
            const int32_t native = type >= 0 && type < TOVA_WWWPIXMAP_TYPES ? settings->fNativeType[type] : type;
            if (!TWWWPixelMap_Optimize(map, native))
                all = tova_false;
        }
        TWWWImage_UnlockPixelMap(image, f);
    }
    return all;
}

tova_handle TWWWImage_NewTiled(tova_handle image, int32_t in_width, int32_t in_height)
{
    if (!TOVA2_CODEC_CHECK(in_width != 0 && in_height != 0) || in_width < 0 || in_height < 0)
        return tova_handle_nil;
    TWWWImageSettings* settings;
    int32_t current;
    {
        ImageLock img(image);
        settings = img->fSettings;
        // No current frame yet (negative) means that the first frame is tiled.
        current = img->fCurrentFrame < 0 ? 0 : img->fCurrentFrame;
        if (img->fFrames == 0)
            return tova_handle_nil;
    }
    tova_handle tiled = WWWImage_New(settings);
    if (!tiled)
        return tova_handle_nil;
    const TWWWPixelMap* tile = TWWWImage_LockPixelMap(image, current);
    const int32_t tw = tile->fWidth, th = tile->fHeight;
    bool ok = tw > 0 && th > 0;
    // Rounds up to whole tiles, so the result can be larger than requested: width 100 with a tile
    // 32 wide gives (100 + 31) / 32 = 4 tiles, 128 pixels. The zero test before it keeps the
    // division valid.
    const int64_t across = ok ? (int64_t{in_width} + tw - 1) / tw : 0;
    const int64_t down = ok ? (int64_t{in_height} + th - 1) / th : 0;
    // Both products are bounded in 64 bits before the casts. The frame takes the tile's own type,
    // so the rows can be copied byte for byte.
    ok = ok && across * tw <= INT32_MAX && down * th <= INT32_MAX &&
         TWWWImage_AppendFirstFrameOfType(tiled, tile->fPixelMapType, static_cast<int32_t>(across * tw),
                                          static_cast<int32_t>(down * th));
    if (ok) {
        TWWWPixelMap* out = TWWWImage_LockPixelMap(tiled, 0);
        {
            Locked src(tile), dst(out);
            const int32_t bpp = tile->fPixelMapClass->fBytesPerPixel;
            const int32_t rowBytes = tw * bpp;
            if (src.Pixels() && dst.Pixels()) {
                // The tile across the first band, then the band down.
                for (int32_t y = 0; y < th; ++y)
                    for (int64_t k = 0; k < across; ++k) {
                        tova_mem_copy(dst.Pixels() + int64_t{y} * out->fRowBytes + k * rowBytes,
                                      src.Pixels() + int64_t{y} * tile->fRowBytes, rowBytes);
                        if (src.Mask() && dst.Mask())
                            tova_mem_copy(dst.Mask() + int64_t{y} * out->fMaskRowBytes + k * tw,
                                          src.Mask() + int64_t{y} * tile->fMaskRowBytes, tw);
                    }
                // Later bands are copied from the finished first band, a full output row at a
                // time.
                for (int64_t band = 1; band < down; ++band)
                    for (int32_t y = 0; y < th; ++y) {
                        const int64_t line = band * th + y;
                        tova_mem_copy(dst.Pixels() + line * out->fRowBytes, dst.Pixels() + int64_t{y} * out->fRowBytes,
                                      out->fRowBytes);
                        if (dst.Mask())
                            tova_mem_copy(dst.Mask() + line * out->fMaskRowBytes,
                                          dst.Mask() + int64_t{y} * out->fMaskRowBytes, out->fMaskRowBytes);
                    }
            }
        }
        // The copied pixels are in the tile's format, so its optimised mark carries over.
        out->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED | (tile->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_OPTIMIZED);
        out->fDecodedLines = out->fHeight;
        TWWWImage_UnlockPixelMap(tiled, 0);
    }
    TWWWImage_UnlockPixelMap(image, current);
    if (ok && !TWWWImage_Optimize(tiled))
        ok = false;
    // Failures after the allocation of tiled meet here, with the pixel map locks already released.
    if (!ok) {
        TWWWImage_Delete(tiled);
        return tova_handle_nil;
    }
    return tiled;
}

}  // namespace tova2
