// Image decoder framework: class dispatch, size fitting and the decoded image.
#include "tova/libcodec/tova_decoder.h"

#include <cstring>

namespace {

// Each call on an existing decoder goes through here. It reads the first bytes of the block as the
// class pointer, so a decoder's record must begin with that pointer. The handle must not be nil;
// TImageDecoder_Delete tests for that itself.
TImageDecoderClass* ClassOf(TImageDecoder self)
{
    // Read the class pointer and let go: the slot may allocate and move the block.
    void* record = tova_std_handle_lock(self);
    TImageDecoderClass* cls = nullptr;
    std::memcpy(&cls, record, sizeof cls);
    tova_std_handle_unlock(self);
    return cls;
}

struct NativeRow {
    int32_t fType;
    int32_t fNative;
};
// Pairs of a decoded type and the type it is optimised to. A type without a row keeps
// TOVA_WWWPIXMAP_TYPE_UNKNOWN from WWWImage_Initialize.
constexpr NativeRow kNativeTypes[] = {
    {1, 4}, {4, 4}, {14, 4}, {17, 4},
    {2, 8}, {3, 8}, {6, 8}, {8, 8}, {15, 8}, {16, 8}, {18, 8}, {19, 8},
    {5, 5},
    {7, 9}, {9, 9},
    {10, 10}, {11, 11}, {12, 12}, {13, 13},
};

// Indexed by image kind, from 0 to TOVA_IMAGEKIND_CLUTINDEX, so the order must follow the kind
// constants. Several kinds share a type: 0 and 3 both give RGB32.
constexpr int32_t kKindTypes[] = {
    TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_ARGB16, TOVA_WWWPIXMAP_RGB32,
    TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_CLUTINDEX,
};

bool HasData(const TWWWPixelMap* map)
{
    return (map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK) != TOVA_WWWPIXMAP_FLAG_NODATA;
}

}  // namespace

// ---- Framework -----------------------------------------------------------------------

int32_t ImageDecoder_GetSize(TImageDecoderClass* in_class, const uint8_t* in_data, int32_t in_avail,
                             int32_t in_total, int32_t in_max_w, int32_t in_max_h, int32_t* out_w, int32_t* out_h)
{
    // Works on the class alone, so a picture can be measured before any decoder is made for it.
    return in_class->fGetSizeProc(in_data, in_avail, in_total, in_max_w, in_max_h, out_w, out_h);
}

// The class is passed to its own constructor, which has to store it at the start of the new record
// for ClassOf to find.
TImageDecoder ImageDecoder_New(TImageDecoderClass* in_class) { return in_class->fNewProc(in_class); }

int32_t TImageDecoder_Progress(TImageDecoder self, TWWWImage in_image, const uint8_t* in_data, int32_t in_avail,
                               int32_t in_total, int32_t in_out_w, int32_t in_out_h)
{
    return ClassOf(self)->fProgressProc(self, in_image, in_data, in_avail, in_total, in_out_w, in_out_h);
}

void TImageDecoder_Delete(TImageDecoder self)
{
    if (self)
        ClassOf(self)->fDeleteProc(self);
}

int32_t TImageDecoder_SetClipRect(TImageDecoder self, const TRect* in_rect)
{
    return ClassOf(self)->fSetClipRectProc(self, in_rect);
}

void TImageDecoder_TidyFrame(TImageDecoder self, TWWWImage in_image, int32_t in_frame)
{
    ClassOf(self)->fTidyFrameProc(self, in_image, in_frame);
}

// Turns a size read from a header into the answer of a size query. The out values are written only
// with TOVA_IMAGESIZE_KNOWN; on TOVA_IMAGESIZE_BAD they keep what the caller had.
int32_t ImageDecoder_AnswerSize(int32_t in_w, int32_t in_h, int32_t in_max_w, int32_t in_max_h, int32_t* out_w,
                                int32_t* out_h)
{
    if (in_w == 0 || in_h == 0)
        return TOVA_IMAGESIZE_BAD;
    ImageDecoder_FitSize(&in_w, &in_h, in_max_w, in_max_h);
    if (in_w == 0 || in_h == 0)
        return TOVA_IMAGESIZE_BAD;
    *out_w = in_w;
    *out_h = in_h;
    return TOVA_IMAGESIZE_KNOWN;
}

// Shrinks a size to the given limits and never enlarges it; a limit of 0 or less means none. With
// one limit the other side follows in proportion, with two each side is cut on its own.
void ImageDecoder_FitSize(int32_t* io_w, int32_t* io_h, int32_t in_max_w, int32_t in_max_h)
{
    // 64 bits, because limit times side can pass the 32-bit range before the division brings it
    // back.
    int64_t w = *io_w, h = *io_h;
    const int64_t w0 = w, h0 = h;
    if (in_max_w <= 0 && in_max_h <= 0)
        return;
    // Width limit only: 1000 × 500 with a limit of 300 gives 300 × 500 / 1000 = 150 rows.
    if (in_max_w > 0 && in_max_h <= 0) {
        if (in_max_w < w) {
            h = in_max_w * h / w;
            w = in_max_w;
        }
    } else if (in_max_w > 0) {
        // With both limits the proportions may change: 1000 × 500 within 300 × 400 becomes 300 ×
        // 400.
        if (in_max_w < w)
            w = in_max_w;
        if (in_max_h < h)
            h = in_max_h;
    } else if (in_max_h < h) {
        w = in_max_h * w / h;
        h = in_max_h;
    }
    // Integer division can lose a thin side altogether: 1000 × 2 limited to a width of 100 gives
    // 100 × 2 / 1000 = 0 rows, which is raised to 1. A side that was 0 from the start stays 0.
    if (w == 0 && w0 != 0)
        w = 1;
    if (h == 0 && h0 != 0)
        h = 1;
    *io_w = static_cast<int32_t>(w);
    *io_h = static_cast<int32_t>(h);
}

// Widens the frame's pending update range to take in rows top to bottom, bottom excluded. One
// range is kept, so a gap is covered too: 10 to 20 pending plus 50 to 60 gives fUpdateTop 10 and
// fUpdateRows 50.
void ImageDecoder_AddUpdateRows(TWWWPixelMap* frame, int32_t top, int32_t bottom)
{
    const int32_t h = frame->fHeight;
    top = top < 0 ? 0 : top > h ? h : top;
    bottom = bottom < 0 ? 0 : bottom > h ? h : bottom;
    // Nothing is left after clamping, or the range is reversed; the pending range stays as it was.
    if (bottom <= top)
        return;
    if (frame->fUpdateRows > 0) {
        const int32_t oldBottom = frame->fUpdateTop + frame->fUpdateRows;
        // The old range is clamped like the new one, so the union stays within the frame.
        if (frame->fUpdateTop < top)
            top = frame->fUpdateTop < 0 ? 0 : frame->fUpdateTop;
        if (oldBottom > bottom)
            bottom = oldBottom > h ? h : oldBottom;
    }
    frame->fUpdateTop = top;
    frame->fUpdateRows = bottom - top;
}

// ---- Module --------------------------------------------------------------------------

void WWWImage_Initialize(TWWWImageModule* module, TWWWPixelMapModule* in_pixmap_module)
{
    // Fill first, then overlay the table: in the other order the fill would wipe the rows.
    for (int32_t& entry : module->fNativePixelMapType)
        entry = TOVA_WWWPIXMAP_TYPE_UNKNOWN;
    for (const NativeRow& row : kNativeTypes)
        module->fNativePixelMapType[row.fType] = row.fNative;
    module->fMaxLoops = -1;
    // Kept as a pointer and handed to each frame's pixel map, so the pixel-map module must outlive
    // this module and its images.
    module->fPixelMapModule = in_pixmap_module;
}

void WWWImage_Finalize(TWWWImageModule*) {}

void WWWImage_SetNativePixelMapType(TWWWImageModule* module, int32_t in_org_type, int32_t in_native_type)
{
    TOVA_ASSERT(in_org_type >= 0 && in_org_type < TOVA_WWWPIXMAP_TYPES);
    TOVA_ASSERT(in_native_type >= 0 && in_native_type < TOVA_WWWPIXMAP_TYPES);
    // Repeats the asserts as a plain test, so that where an assert does not stop the program a bad
    // type is ignored instead of indexing outside the array.
    if (in_org_type < 0 || in_org_type >= TOVA_WWWPIXMAP_TYPES || in_native_type < 0 ||
        in_native_type >= TOVA_WWWPIXMAP_TYPES)
        return;
    module->fNativePixelMapType[in_org_type] = in_native_type;
}

int32_t WWWImage_PixelMapTypeOfKind(int32_t in_kind)
{
    TOVA_ASSERT(in_kind >= 0 && in_kind <= TOVA_IMAGEKIND_CLUTINDEX);
    // A kind out of range gives TOVA_WWWPIXMAP_TYPE_UNKNOWN rather than a read past the table.
    if (in_kind < 0 || in_kind > TOVA_IMAGEKIND_CLUTINDEX)
        return TOVA_WWWPIXMAP_TYPE_UNKNOWN;
    return kKindTypes[in_kind];
}

// ---- Decoded image -------------------------------------------------------------------

TWWWImage WWWImage_New(TWWWImageModule* module)
{
    // Holds for the rest of the function, so the allocation below is made under the pixel-map
    // memory tag.
    TovaMemoryFromScope from(TOVA_MEMFROM_TPIXELMAP);
    const TWWWImage image = tova_std_handle_zeroalloc(static_cast<int32_t>(sizeof(TWWWImageRecord)));
    if (!image)
        return image;
    TWWWImageRecord* img = TWWWImage_Lock(image);
    *img = TWWWImageRecord{};
    img->fModule = module;
    img->fLoops = -1;
    // Negative means no frame is current yet; TWWWImage_NewTiled takes it as frame 0.
    img->fCurrentFrame = -1;
    img->fNextFrameExpire = static_cast<int32_t>(tovaGetTickCountPeer());
    // The embedded frame is set up at once, so TWWWImage_Reset can finalise it even in an image
    // that never received a frame.
    TWWWPixelMap_Initialize(&img->fFirstFrame, module->fPixelMapModule);
    TWWWImage_Unlock(image);
    return image;
}

void TWWWImage_Delete(TWWWImage self)
{
    if (!self)
        return;
    // Must come before the free: the handles of the pixel and frame blocks are kept in the record
    // and would be lost with it.
    TWWWImage_Reset(self);
    tova_std_handle_free(self);
}

// The pointer holds until the matching unlock. Locks nest, and functions here depend on it by
// locking an image that their caller or they themselves already hold.
TWWWImageRecord* TWWWImage_Lock(TWWWImage self) { return static_cast<TWWWImageRecord*>(tova_std_handle_lock(self)); }
void TWWWImage_Unlock(TWWWImage self) { tova_std_handle_unlock(self); }

namespace {
// Copies one field out under a short lock, so the caller is left with a value and no pointer into
// the block.
template <typename T>
T Field(TWWWImage self, T TWWWImageRecord::*field)
{
    const T value = TWWWImage_Lock(self)->*field;
    TWWWImage_Unlock(self);
    return value;
}
}  // namespace

int32_t TWWWImage_Frames(TWWWImage self) { return Field(self, &TWWWImageRecord::fFrames); }
int32_t TWWWImage_Loops(TWWWImage self) { return Field(self, &TWWWImageRecord::fLoops); }
int32_t TWWWImage_NextFrameExpire(TWWWImage self) { return Field(self, &TWWWImageRecord::fNextFrameExpire); }
int32_t TWWWImage_Width(TWWWImage self) { return Field(self, &TWWWImageRecord::fWidth); }
int32_t TWWWImage_Height(TWWWImage self) { return Field(self, &TWWWImageRecord::fHeight); }

// Makes frame 0 and sets the image size, which later frames take over. It also refills frame 0
// after its data was released; the frame count then stays as it is. On failure the count and the
// size are unchanged.
tova_bool TWWWImage_AppendFirstFrame(TWWWImage self, int32_t in_type, int32_t in_w, int32_t in_h)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TPIXELMAP);
    TWWWImageRecord* img = TWWWImage_Lock(self);
    // A frame 0 that still holds data is refused, since initialising its record again would drop
    // the handles to its blocks.
    if (img->fFrames > 0 && HasData(&img->fFirstFrame)) {
        TOVA_ASSERT_MSG(img->fFrames == 0 || !HasData(&img->fFirstFrame), "frame 0 holds data");
        TWWWImage_Unlock(self);
        return tova_false;
    }
    TWWWPixelMap* frame = &img->fFirstFrame;
    TWWWPixelMap_Initialize(frame, img->fModule->fPixelMapModule);
    TWWWPixelMap_SetType(frame, in_type);
    TWWWPixelMap_SetSize(frame, in_w, in_h);
    // The image block stays locked, so the pixel allocation cannot move it.
    const tova_bool ok = TWWWPixelMap_AllocPixels(frame);
    if (ok) {
        img->fWidth = in_w;
        img->fHeight = in_h;
        if (img->fFrames < 1)
            img->fFrames = 1;
    } else {
        TWWWPixelMap_Finalize(frame);
    }
    TWWWImage_Unlock(self);
    return ok;
}

tova_bool TWWWImage_AppendFirstFrameOfKind(TWWWImage self, int32_t in_kind, int32_t in_w, int32_t in_h)
{
    return TWWWImage_AppendFirstFrame(self, WWWImage_PixelMapTypeOfKind(in_kind), in_w, in_h);
}

// Accepts frame numbers from 1 to fFrames. A number equal to fFrames appends; a smaller one
// refills a frame whose data was released. Frame 0 is embedded in the image, so frame n lives at
// index n − 1 of fMoreFrames.
tova_bool TWWWImage_AppendFrame(TWWWImage self, int32_t in_type, int32_t in_frame)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TPIXELMAP);
    TWWWImageRecord* img = TWWWImage_Lock(self);
    TOVA_ASSERT(img->fFrames > 0);
    TOVA_ASSERT(in_frame <= img->fFrames);
    if (img->fFrames <= 0 || in_frame < 1 || in_frame > img->fFrames) {
        TWWWImage_Unlock(self);
        return tova_false;
    }
    const int32_t recordBytes = static_cast<int32_t>(sizeof(TWWWPixelMap));
    // Appending frame n needs n records: with 3 frames, in_frame 3 asks for three records, uses
    // index 2 and leaves fFrames at 4. The block may be large enough already, when an earlier
    // attempt grew it and then failed on the pixels; then it is used as it is.
    if (in_frame == img->fFrames) {
        if (!img->fMoreFrames) {
            img->fMoreFrames = tova_std_vhandle_zeroalloc(recordBytes * in_frame);
            if (!img->fMoreFrames) {
                TWWWImage_Unlock(self);
                return tova_false;
            }
        } else if (tova_std_vhandle_size(img->fMoreFrames) < recordBytes * in_frame &&
                   !tova_std_vhandle_realloc(img->fMoreFrames, recordBytes * in_frame)) {
            TWWWImage_Unlock(self);
            return tova_false;
        }
    }
    // Stays locked through the pixel allocation below, because `frame` points into this block.
    TWWWPixelMap* records = static_cast<TWWWPixelMap*>(tova_std_vhandle_lock(img->fMoreFrames));
    TWWWPixelMap* frame = &records[in_frame - 1];
    if (in_frame < img->fFrames) {
        TOVA_ASSERT(in_frame == img->fFrames || frame->fPixelMapFlag == TOVA_WWWPIXMAP_FLAG_NODATA);
        // Refilling a frame that still has data would lose its blocks, so it is refused and the
        // frame is left alone.
        if (HasData(frame)) {
            tova_std_vhandle_unlock(img->fMoreFrames);
            TWWWImage_Unlock(self);
            return tova_false;
        }
    }
    TWWWPixelMap_Initialize(frame, img->fModule->fPixelMapModule);
    TWWWPixelMap_SetType(frame, in_type);
    TWWWPixelMap_SetSize(frame, img->fWidth, img->fHeight);
    const tova_bool ok = TWWWPixelMap_AllocPixels(frame);
    if (ok) {
        // Counted only once the pixels exist, so a failed append leaves the next free number the
        // same and the caller can try it again.
        if (in_frame == img->fFrames)
            img->fFrames++;
    } else {
        TWWWPixelMap_Finalize(frame);
    }
    tova_std_vhandle_unlock(img->fMoreFrames);
    TWWWImage_Unlock(self);
    return ok;
}

tova_bool TWWWImage_AppendFrameOfKind(TWWWImage self, int32_t in_kind, int32_t in_frame)
{
    return TWWWImage_AppendFrame(self, WWWImage_PixelMapTypeOfKind(in_kind), in_frame);
}

// Returns the frame's record with the image left locked, and for frames past 0 the fMoreFrames
// block too. Each call needs one TWWWImage_UnlockPixelMap with the same frame number. The result
// for a negative number is frame 0.
TWWWPixelMap* TWWWImage_LockPixelMap(TWWWImage self, int32_t in_frame)
{
    TWWWImageRecord* img = TWWWImage_Lock(self);
    TOVA_IF_THEN(in_frame >= 0, in_frame < img->fFrames);
    if (in_frame <= 0 || img->fFrames <= 1)
        return &img->fFirstFrame;
    if (in_frame >= img->fFrames || !img->fMoreFrames) {
        // Out of range: frame 0 keeps the caller off foreign memory.
        return &img->fFirstFrame;
    }
    TWWWPixelMap* records = static_cast<TWWWPixelMap*>(tova_std_vhandle_lock(img->fMoreFrames));
    return &records[in_frame - 1];
}

void TWWWImage_UnlockPixelMap(TWWWImage self, int32_t in_frame)
{
    // The record is still locked from TWWWImage_LockPixelMap: this nested lock moves nothing.
    TWWWImageRecord* img = TWWWImage_Lock(self);
    // Mirrors the conditions under which TWWWImage_LockPixelMap locked fMoreFrames. fFrames and
    // fMoreFrames must therefore not change between the two calls, or the lock count of that block
    // goes wrong.
    if (in_frame > 0 && img->fFrames > 1 && in_frame < img->fFrames && img->fMoreFrames)
        tova_std_vhandle_unlock(img->fMoreFrames);
    // One unlock for the nested lock above, one for the lock TWWWImage_LockPixelMap left behind.
    TWWWImage_Unlock(self);
    TWWWImage_Unlock(self);
}

void TWWWImage_CopyFrame(TWWWImage self, int32_t in_from, int32_t in_to)
{
    // Both frames stay locked during the copy, as two frames past 0 share one block and both
    // pointers must hold. The locks are undone in reverse order.
    TWWWPixelMap* from = TWWWImage_LockPixelMap(self, in_from);
    TWWWPixelMap* to = TWWWImage_LockPixelMap(self, in_to);
    TWWWPixelMap_Copy(from, to);
    TWWWImage_UnlockPixelMap(self, in_to);
    TWWWImage_UnlockPixelMap(self, in_from);
}

// Releases one frame's data but keeps its place and the frame count, so the numbers of later
// frames do not shift and the frame can be filled again.
void TWWWImage_TidyFrame(TWWWImage self, int32_t in_frame)
{
    TWWWPixelMap* frame = TWWWImage_LockPixelMap(self, in_frame);
    TWWWPixelMap_Finalize(frame);
    TWWWImage_UnlockPixelMap(self, in_frame);
}

// Converts each decoded frame to the native type listed for its present type. Frames not yet
// decoded are passed over without counting as a failure.
tova_bool TWWWImage_Optimize(TWWWImage self)
{
    const int32_t frames = TWWWImage_Frames(self);
    tova_bool ok = tova_true;
    for (int32_t i = 0; i < frames; ++i) {
        TWWWPixelMap* frame = TWWWImage_LockPixelMap(self, i);
        if (frame->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED) {
            const int32_t native = TWWWImage_Lock(self)->fModule->fNativePixelMapType[frame->fPixelMapType];
            TWWWImage_Unlock(self);
            // A failure is remembered but does not end the loop, so the frames after it still get
            // converted.
            if (!TWWWPixelMap_Optimize(frame, native))
                ok = tova_false;
        }
        TWWWImage_UnlockPixelMap(self, i);
    }
    return ok;
}

// Counts over all frames, not just an unbroken run from the start: with frames 0 and 2 decoded and
// 1 not, the answer is 2.
int32_t TWWWImage_DecodedFrames(TWWWImage self)
{
    const int32_t frames = TWWWImage_Frames(self);
    int32_t decoded = 0;
    for (int32_t i = 0; i < frames; ++i) {
        const TWWWPixelMap* frame = TWWWImage_LockPixelMap(self, i);
        if (frame->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED)
            decoded++;
        TWWWImage_UnlockPixelMap(self, i);
    }
    return decoded;
}

// Builds a new image that repeats the current frame until it covers at least in_w × in_h, in whole
// repetitions. The caller owns the result and deletes it; a nil handle means a zero size, an image
// without a size, or a failure on the way.
TWWWImage TWWWImage_NewTiled(TWWWImage self, int32_t in_w, int32_t in_h)
{
    TOVA_ASSERT(in_w != 0 && in_h != 0);
    if (in_w == 0 || in_h == 0)
        return TWWWImage{0};
    TWWWImageRecord* img = TWWWImage_Lock(self);
    TWWWImageModule* module = img->fModule;
    const int32_t current = img->fCurrentFrame < 0 ? 0 : img->fCurrentFrame;
    const int32_t W = img->fWidth, H = img->fHeight;
    TWWWImage_Unlock(self);
    if (W <= 0 || H <= 0)
        return TWWWImage{0};
    // Rounds up to a multiple of the picture: a width of 100 over a picture 30 wide gives (100 +
    // 29) / 30 × 30 = 120.
    const int32_t TW = (in_w + W - 1) / W * W;
    const int32_t TH = (in_h + H - 1) / H * H;

    TWWWPixelMap* src = TWWWImage_LockPixelMap(self, current);
    const int32_t type = src->fPixelMapType;
    const uint32_t optimized = src->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_OPTIMIZED;
    // Only the rows the decoder wrote are tiled: a picture still loading has
    // rows below them that hold nothing yet. Its tile is as far decoded as
    // its first repetition; the rows below wait, as the picture's do.
    const int32_t valid = src->fValidRows < 0 ? 0 : src->fValidRows > H ? H : src->fValidRows;
    // A picture with all its rows counts as decoded even if its flag is not set yet; a partial one
    // passes its own flag on.
    const bool whole = valid == H;
    const uint32_t decoded = whole ? uint32_t(TOVA_WWWPIXMAP_FLAG_DECODED)
                                   : src->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED;
    // Unlocked before the new image is allocated; the values read above are copies and remain
    // good.
    TWWWImage_UnlockPixelMap(self, current);

    const TWWWImage tiled = WWWImage_New(module);
    if (!tiled)
        return tiled;
    if (!TWWWImage_AppendFirstFrame(tiled, type, TW, TH)) {
        TWWWImage_Delete(tiled);
        return TWWWImage{0};
    }
    // Fetched afresh, since the block was unlocked during the allocations and may have moved.
    src = TWWWImage_LockPixelMap(self, current);
    TWWWPixelMap* dst = TWWWImage_LockPixelMap(tiled, 0);
    // ORed in, to keep the data state that the allocation set. The pixels are copied as they
    // stand, so a source already optimised makes a tile that is too.
    dst->fPixelMapFlag |= decoded | optimized;
    // With a picture of 50 rows in a tile of 100, a complete source gives 100 valid rows, while
    // one with 20 rows gives 20.
    dst->fValidRows = whole ? TH : valid;
    void* srcMask = nullptr;
    void* dstMask = nullptr;
    const uint8_t* sp = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(src, &srcMask, nullptr));
    uint8_t* dp = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(dst, &dstMask, nullptr));
    if (sp && dp) {
        const int32_t bpp = TWWWPixelMap_Class(src)->fBytesPerPixel;
        // Pixel bytes only, without row padding, so that the next repetition can start directly
        // behind the last pixel.
        const size_t rowCopy = static_cast<size_t>(W) * bpp;
        // First pass: each valid source row is laid side by side across the tile. As TW is a
        // multiple of W, the last copy ends exactly at the tile's width.
        for (int32_t y = 0; y < valid; ++y)
            for (int32_t x = 0; x < TW; x += W)
                std::memcpy(dp + static_cast<size_t>(y) * dst->fRowBytes + static_cast<size_t>(x) * bpp,
                            sp + static_cast<size_t>(y) * src->fRowBytes, rowCopy);
        // Second pass: the finished top band of H rows is copied down whole, padding included. TH
        // is a multiple of H, so the last band fits, and as y starts at H no copy overlaps its
        // source. A partial picture skips this.
        for (int32_t y = H; whole && y < TH; y += H)
            std::memcpy(dp + static_cast<size_t>(y) * dst->fRowBytes, dp, static_cast<size_t>(H) * dst->fRowBytes);
        // The mask goes through the same two passes, at one byte per pixel, and only if both maps
        // have one.
        if (srcMask && dstMask) {
            const uint8_t* sm = static_cast<const uint8_t*>(srcMask);
            uint8_t* dm = static_cast<uint8_t*>(dstMask);
            for (int32_t y = 0; y < valid; ++y)
                for (int32_t x = 0; x < TW; x += W)
                    std::memcpy(dm + static_cast<size_t>(y) * dst->fMaskRowBytes + x,
                                sm + static_cast<size_t>(y) * src->fMaskRowBytes, static_cast<size_t>(W));
            for (int32_t y = H; whole && y < TH; y += H)
                std::memcpy(dm + static_cast<size_t>(y) * dst->fMaskRowBytes, dm,
                            static_cast<size_t>(H) * dst->fMaskRowBytes);
        }
    }
    // Only a lock that gave a pointer is undone. Both pixel locks are released before the tile is
    // optimised.
    if (dp)
        TWWWPixelMap_UnlockPixel(dst);
    if (sp)
        TWWWPixelMap_UnlockPixel(src);
    // Looked up by the source's type, which the tile was created with.
    const tova_bool ok = TWWWPixelMap_Optimize(dst, module->fNativePixelMapType[type]);
    TWWWImage_UnlockPixelMap(tiled, 0);
    TWWWImage_UnlockPixelMap(self, current);
    // The frame locks are already released here, so the tile can be deleted.
    if (!ok) {
        TWWWImage_Delete(tiled);
        return TWWWImage{0};
    }
    return tiled;
}

// Releases the frames and returns the counters to their starting values, while the module pointer
// and the size fields stay. The handle remains valid, and the image can be filled again from frame
// 0.
void TWWWImage_Reset(TWWWImage self)
{
    TWWWImageRecord* img = TWWWImage_Lock(self);
    TWWWPixelMap_Finalize(&img->fFirstFrame);
    if (img->fMoreFrames) {
        TWWWPixelMap* records = static_cast<TWWWPixelMap*>(tova_std_vhandle_lock(img->fMoreFrames));
        const int32_t count = tova_std_vhandle_size(img->fMoreFrames) / static_cast<int32_t>(sizeof(TWWWPixelMap));
        // Bounded by the block as well as by the count: the block can hold more records than there
        // are frames after a failed append, and frame 0 is not among them, hence fFrames − 1.
        for (int32_t i = 0; i < count && i < img->fFrames - 1; ++i)
            if (records[i].fModule)
                TWWWPixelMap_Finalize(&records[i]);
        tova_std_vhandle_unlock(img->fMoreFrames);
        tova_std_vhandle_free(img->fMoreFrames);
        // Cleared so that the next append allocates a new block instead of using the freed handle.
        img->fMoreFrames = tova_vhandle_nil;
    }
    // With the count at 0, TWWWImage_AppendFirstFrame accepts a new frame 0, and
    // TWWWImage_AppendFrame refuses until it has one.
    img->fFrames = 0;
    img->fLoops = -1;
    img->fCurrentFrame = -1;
    img->fLoopsDone = 0;
    TWWWImage_Unlock(self);
}
