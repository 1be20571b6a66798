// PNG decoder over libpng: progressive reading, transformations, scaled rows.
//
// libpng leaves through longjmp on every error, from inside png_process_data
// and from our own callbacks. Nothing between the setjmp in RunLibpng and the
// callbacks may own a C++ object with a destructor: locks are taken and
// released by hand around the jump region.
#include "tova/libcodec/tova_decoder_libpng.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>

// Frame words are 0xAARRGGBB held little-endian: libpng is asked for the
// bytes B, G, R, A, so that its rows (interlaced passes combined in place
// included) are frame words as they stand.
static_assert(std::endian::native == std::endian::little, "frame words are little-endian in memory");

namespace {

// Decodes a PNG a window of bytes at a time into the first frame of an image. A record behind a
// handle keeps the libpng state between calls. Each Progress call locks the frame, arms a fresh
// setjmp and feeds one window to libpng, which calls back for header, rows and end. The header
// callback picks the transformations and makes the frame, the row callback scales rows into it,
// and the end callback reports success. Results and errors meet in fCode, and once its done bit is
// set further Progress calls return the same code. Palette and mode setters matter until the
// header has been decoded.
struct TLIBPNGDecoderRecord {
    TImageDecoderClass* fClass;
    TWWWImage fImage;
    TWWWPixelMap* fFrame;    // valid while a progress call runs
    uint8_t* fFramePixels;
    const uint8_t* fData;
    // Offsets into fData: the current call feeds the bytes from fConsumed up to, but not
    // including, fWindowEnd.
    int32_t fConsumed, fWindowEnd;
    // One row at source width, allocated only when the output width differs from the source width.
    uint8_t* fRowBuf;
    tova_bool fFrameMade;
    // The poll result; callbacks set it before they leave through png_error, so the jump handler
    // can tell whether a code has been chosen already.
    int32_t fCode;
    png_structp fRead;
    png_infop fInfo;
    int32_t fWidth, fHeight;
    // -2 means not requested yet; Progress takes the first value of -1 or more for each side and
    // keeps it.
    int32_t fReqWidth, fReqHeight;
    int32_t fOutWidth, fOutHeight;
    int32_t fBitDepth, fColorType, fInterlace;
    int32_t fPasses;
    int32_t fLastPass;          // the pass that delivers the last row
    tova_bool fRowsComplete;    // the last row of the last pass has come
    int32_t fRowBytes;
    int32_t fPixelBytes;  // 4, or 1 for palette indices
    uint8_t* fUserPalette;
    uint8_t* fUserPaletteTrans;
    int32_t fUserPaletteSize;
    tova_bool fSignatureSkipped;
    tova_bool fPaletteIndexMode;
};

constexpr int32_t kError = TOVA_POLL_DONE | TOVA_POLL_ERROR;

// The pointer comes from png_set_progressive_read_fn in RunLibpng, so this works inside the
// progressive callbacks and nowhere earlier.
TLIBPNGDecoderRecord* Self(png_structp png) { return static_cast<TLIBPNGDecoderRecord*>(png_get_progressive_ptr(png)); }

// libpng requires that an error handler does not return. The jump lands in whichever setjmp was
// armed last on this png: CreateLibpng's while creating, RunLibpng's while decoding.
void ErrorProc(png_structp png, png_const_charp message)
{
    tovaDebugPrintfPeer("PNG Error : %s\n", message);
    png_longjmp(png, 1);
}

void WarningProc(png_structp, png_const_charp message) { tovaDebugPrintfPeer("PNG Warning : %s\n", message); }

png_voidp AllocProc(png_structp, png_alloc_size_t size)
{
    TOVA_ASSERT(static_cast<int32_t>(size) > 0);
    // The allocator takes an int32_t, so a larger size would turn negative in the cast; null makes
    // libpng treat it as a failed allocation.
    if (size == 0 || size > 0x7FFFFFFF)
        return nullptr;
    tova_memory_push_from(TOVA_MEMFROM_PNG);
    void* block = tova_std_memory_alloc(static_cast<int32_t>(size));
    tova_memory_pop_from();
    return block;
}

void FreeProc(png_structp, png_voidp ptr)
{
    TOVA_ASSERT(ptr != nullptr);
    if (ptr)
        tova_std_memory_free(ptr);
}

// Gives libpng the caller's colours as if they had come from PLTE and tRNS chunks. The stack array
// is enough because libpng copies the palette. Entries past 256 are ignored.
void InstallUserPalette(png_structp png, png_infop info, TLIBPNGDecoderRecord* d)
{
    png_color palette[256];
    const int32_t n = d->fUserPaletteSize > 256 ? 256 : d->fUserPaletteSize;
    for (int32_t i = 0; i < n; ++i) {
        palette[i].red = d->fUserPalette[3 * i];
        palette[i].green = d->fUserPalette[3 * i + 1];
        palette[i].blue = d->fUserPalette[3 * i + 2];
    }
    png_set_PLTE(png, info, palette, n);
    png_set_tRNS(png, info, d->fUserPaletteTrans, n, nullptr);
}

// Makes four-byte pixels in frame order. Frame alpha is inverted, 0 being opaque: a PNG alpha of
// 255 becomes 0, and an image without transparency gets the filler byte 0, which is opaque too.
void AlphaRule(png_structp png, png_infop info)
{
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        png_set_invert_alpha(png);
    } else {
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    }
    png_set_bgr(png);
}

// Runs once IHDR and the chunks before the image data are read. The transformations must all be
// requested before png_read_update_info, since that call fixes the row layout checked below.
void HeaderProc(png_structp png, png_infop info)
{
    TLIBPNGDecoderRecord* d = Self(png);
    png_uint_32 w = 0, h = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    if (!png_get_IHDR(png, info, &w, &h, &bitDepth, &colorType, &interlace, nullptr, nullptr))
        png_error(png, "Couldn't get IHDR !\n");
    d->fWidth = static_cast<int32_t>(w);
    d->fHeight = static_cast<int32_t>(h);
    d->fBitDepth = bitDepth;
    d->fColorType = colorType;
    d->fInterlace = interlace;
    int32_t ow = d->fWidth, oh = d->fHeight;
    ImageDecoder_FitSize(&ow, &oh, d->fReqWidth, d->fReqHeight);
    d->fOutWidth = ow;
    d->fOutHeight = oh;
    // Unpacks 1, 2 and 4 bit samples to one byte each, which also gives index frames one byte per
    // pixel.
    if (bitDepth < 8)
        png_set_packing(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    bool indices = false;
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_RGB_ALPHA:
        if (d->fPaletteIndexMode)
            png_error(png, "Not a CLUT-Special PNG");
        if (colorType == PNG_COLOR_TYPE_GRAY)
            png_set_expand_gray_1_2_4_to_8(png);
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        // Colour types with their own alpha channel already have four channels after the grey
        // expansion, so they need neither tRNS nor a filler.
        if (colorType & PNG_COLOR_MASK_ALPHA) {
            png_set_invert_alpha(png);
            png_set_bgr(png);
        } else {
            AlphaRule(png, info);
        }
        break;
    case PNG_COLOR_TYPE_PALETTE: {
        if (d->fPaletteIndexMode) {
            // The frame keeps the indices, with or without a user palette: a
            // palette installed here cannot change what an index frame holds.
            if (d->fUserPalette)
                InstallUserPalette(png, info, d);
            indices = true;
            break;
        }
        if (!png_get_valid(png, info, PNG_INFO_PLTE))
            png_error(png, "No PLTE chunk was found");
        png_colorp palette = nullptr;
        int entries = 0;
        png_get_PLTE(png, info, &palette, &entries);
        // An empty PLTE means the caller's palette must stand in. InstallUserPalette sets tRNS as
        // well, so the expansion yields alpha and no filler is needed.
        if (entries == 0) {
            if (!d->fUserPalette)
                png_error(png, "The user palette for global PLTE was NOT prepared");
            InstallUserPalette(png, info, d);
            png_set_expand(png);
            png_set_invert_alpha(png);
            png_set_bgr(png);
        } else {
            png_set_expand(png);
            AlphaRule(png, info);
        }
        break;
    }
    default:
        png_error(png, "Unknown color-type !\n");
    }
    // With this on, libpng delivers interlaced passes as full-height, full-width rows that can be
    // combined over earlier ones.
    d->fPasses = png_set_interlace_handling(png);
    d->fLastPass = 0;
    // Small Adam7 images have empty late passes, so the last one holding pixels is searched for. A
    // 2x1 image has no rows in pass 6 but one pixel in pass 5, so fLastPass is 5; a 1x1 image ends
    // with pass 0.
    if (interlace == PNG_INTERLACE_ADAM7)
        for (int32_t pass = 6; pass > 0; --pass)
            if (PNG_PASS_ROWS(h, pass) > 0 && PNG_PASS_COLS(w, pass) > 0) {
                d->fLastPass = pass;
                break;
            }
    png_read_update_info(png, info);
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    d->fPixelBytes = indices ? 1 : 4;
    // The frame's rows hold exactly one word (or index) per pixel.
    if (rowBytes != static_cast<png_size_t>(d->fWidth) * d->fPixelBytes || rowBytes > 0x7FFFFFF0)
        png_error(png, "Unexpected row size");
    // Rounds up to a multiple of four: 5 indices take 8 bytes. The limit checked above keeps this
    // sum inside int32_t.
    d->fRowBytes = static_cast<int32_t>((rowBytes + 3) & ~png_size_t{3});
    if (d->fOutWidth != d->fWidth) {
        tova_memory_push_from(TOVA_MEMFROM_PNG);
        d->fRowBuf = static_cast<uint8_t*>(tova_std_memory_zeroalloc(d->fRowBytes));
        tova_memory_pop_from();
        if (!d->fRowBuf) {
            d->fCode = kError;
            png_error(png, "Couldn't allocate memory of a row");
        }
    }
    const int32_t kind = indices ? TOVA_IMAGEKIND_CLUTINDEX : TOVA_IMAGEKIND_ARGB32;
    if (!TWWWImage_AppendFirstFrameOfKind(d->fImage, kind, d->fOutWidth, d->fOutHeight)) {
        d->fCode = kError;
        png_error(png, "Couldn't allocate memory of a frame");
    }
    // Set only after the append succeeded; from then on Progress locks the frame itself. The locks
    // taken here are released at the end of the Progress call that is running.
    d->fFrameMade = tova_true;
    d->fFrame = TWWWImage_LockPixelMap(d->fImage, 0);
    d->fFramePixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(d->fFrame, nullptr, nullptr));
    d->fFrame->fUpdateTop = 0;
}

// Called for each row of each pass. For interlaced images libpng passes a null row where the pass
// changes nothing, yet such calls still count towards completion and the update range.
void RowProc(png_structp png, png_bytep row, png_uint_32 rowNum, int pass)
{
    TLIBPNGDecoderRecord* d = Self(png);
    const int32_t W = d->fWidth, H = d->fHeight, w = d->fOutWidth, h = d->fOutHeight;
    if (rowNum >= static_cast<png_uint_32>(H))
        png_error(png, "in_row_num >= height");
    if (rowNum + 1 == static_cast<png_uint_32>(H) && pass == d->fLastPass)
        d->fRowsComplete = tova_true;
    if (!d->fFrame || !d->fFramePixels)
        return;
    // Several source rows can share one destination row, the later one winning: from 100 rows to
    // 50, source rows 0 and 1 both go to row 0. The 64-bit product avoids overflow.
    const int32_t dRow = h == H ? static_cast<int32_t>(rowNum) : static_cast<int32_t>(int64_t{rowNum} * h / H);
    const int32_t bpp = d->fPixelBytes;
    uint8_t* dest = d->fFramePixels + static_cast<size_t>(dRow) * d->fFrame->fRowBytes;
    if (w == W) {
        if (row)
            png_progressive_combine_row(png, dest, row);
    } else if (row) {
        TOVA_ASSERT(d->fRowBuf);
        uint8_t* buf = d->fRowBuf;
        // The previous contents of the source-width row, for the passes that
        // only fill in some of its pixels. Source pixels past the last
        // destination pixel take the last one.
        for (int32_t i = 0; i < W; ++i) {
            // Rounding up makes this the inverse of the sampling below. For W = 10 and w = 4, the
            // sampling reads source pixels 0, 2, 5 and 7, and here those same pixels are filled
            // from destination 0, 1, 2 and 3. Without that match, pixels untouched by a pass would
            // drift sideways.
            int64_t j = (int64_t{i} * w + W - 1) / W;
            if (j >= w)
                j = w - 1;
            std::memcpy(buf + static_cast<size_t>(i) * bpp, dest + j * bpp, static_cast<size_t>(bpp));
        }
        png_progressive_combine_row(png, buf, row);
        for (int32_t i = 0; i < w; ++i) {
            const int64_t s = int64_t{i} * W / w;
            std::memcpy(dest + static_cast<size_t>(i) * bpp, buf + s * bpp, static_cast<size_t>(bpp));
        }
    }
    TWWWPixelMap* f = d->fFrame;
    // A zero fUpdateRows starts a new update range at this row; otherwise the range keeps its top
    // and grows. A return to row 0, as at a new pass, restarts it too.
    if (f->fUpdateRows == 0 || dRow == 0)
        f->fUpdateTop = dRow;
    // The first pass fills the frame downwards, so row 9 makes 10 rows valid. Later passes refine
    // a frame that is already covered, so all rows stay valid and the update range runs to the
    // bottom.
    if (pass == 0) {
        f->fValidRows = dRow + 1;
        f->fUpdateRows = dRow + 1 - f->fUpdateTop;
    } else {
        f->fValidRows = h;
        f->fUpdateRows = h - f->fUpdateTop;
    }
}

void EndProc(png_structp png, png_infop)
{
    // Image data that ends before the last row is a damaged picture, not a
    // whole one: the rows never written hold whatever the frame's block held.
    if (!Self(png)->fRowsComplete)
        png_error(png, "Not enough image data");
    Self(png)->fCode = TOVA_POLL_DONE | TOVA_POLL_FRAME;
}

// Clears both pointers, so it can be called repeatedly: the jump handler, Progress and Delete may
// each reach it for the same record.
void DestroyLibpng(TLIBPNGDecoderRecord* d)
{
    if (d->fRead)
        png_destroy_read_struct(&d->fRead, d->fInfo ? &d->fInfo : nullptr, nullptr);
    d->fRead = nullptr;
    d->fInfo = nullptr;
}

// The jump region: no object with a destructor lives here.
void RunLibpng(TLIBPNGDecoderRecord* d)
{
    png_structp png = d->fRead;
    // Armed anew on each call, because a jump buffer is dead once the function that set it has
    // returned. An error code chosen by a callback is kept; otherwise the generic one is stored.
    if (setjmp(png_jmpbuf(png))) {
        DestroyLibpng(d);
        if (!(d->fCode & TOVA_POLL_DONE))
            d->fCode = kError;
        return;
    }
    // The record is locked afresh for each call, so its current address is registered again before
    // any data is fed.
    png_set_error_fn(png, d, ErrorProc, WarningProc);
    png_set_progressive_read_fn(png, d, HeaderProc, RowProc, EndProc);
    if (d->fSignatureSkipped)
        png_set_sig_bytes(png, 8);
    png_process_data(png, d->fInfo, const_cast<png_bytep>(d->fData + d->fConsumed),
                     static_cast<png_size_t>(d->fWindowEnd - d->fConsumed));
}

bool CreateLibpng(TLIBPNGDecoderRecord* d)
{
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, d, ErrorProc, WarningProc, nullptr, AllocProc,
                                               FreeProc);
    if (!png)
        return false;
    d->fRead = png;
    // Creating the info struct can also raise an error, so it needs a jump target of its own.
    // fRead is stored first so that the cleanup finds it.
    if (setjmp(png_jmpbuf(png))) {
        DestroyLibpng(d);
        return false;
    }
    d->fInfo = png_create_info_struct(png);
    if (!d->fInfo) {
        DestroyLibpng(d);
        return false;
    }
    return true;
}

// ---- Class slots ----------------------------------------------------------------------

uint32_t Be32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

int32_t GetSize(const uint8_t* data, int32_t avail, int32_t total, int32_t max_w, int32_t max_h, int32_t* out_w,
                int32_t* out_h)
{
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Width and height end at byte 24: 8 of signature, 4 of chunk length, 4 of chunk type, then
    // two 4-byte big-endian numbers at 16 and 20. Shorter input is bad only if nothing more will
    // come.
    if (avail <= 23)
        return avail != total ? TOVA_IMAGESIZE_NEEDDATA : TOVA_IMAGESIZE_BAD;
    if (std::memcmp(data, kSignature, 8) != 0)
        return TOVA_IMAGESIZE_BAD;
    return ImageDecoder_AnswerSize(static_cast<int32_t>(Be32(data + 16) & 0x7FFFFFFF),
                                   static_cast<int32_t>(Be32(data + 20) & 0x7FFFFFFF), max_w, max_h, out_w, out_h);
}

// The record starts zeroed, so Delete can tell what was allocated by testing pointers. A failure
// to create libpng frees the handle and returns nil.
TImageDecoder New(TImageDecoderClass* cls)
{
    tova_memory_push_from(TOVA_MEMFROM_PNG);
    const tova_handle h = tova_std_handle_zeroalloc(static_cast<int32_t>(sizeof(TLIBPNGDecoderRecord)));
    tova_memory_pop_from();
    if (!h)
        return h;
    auto* d = static_cast<TLIBPNGDecoderRecord*>(tova_std_handle_lock(h));
    d->fClass = cls;
    d->fReqWidth = d->fReqHeight = -2;
    const bool ok = CreateLibpng(d);
    tova_std_handle_unlock(h);
    if (!ok) {
        tova_std_handle_free(h);
        return tova_handle_nil;
    }
    return h;
}

void FreeUserPalette(TLIBPNGDecoderRecord* d)
{
    if (d->fUserPalette)
        tova_std_memory_free(d->fUserPalette);
    if (d->fUserPaletteTrans)
        tova_std_memory_free(d->fUserPaletteTrans);
    d->fUserPalette = nullptr;
    d->fUserPaletteTrans = nullptr;
    d->fUserPaletteSize = 0;
}

void Delete(TImageDecoder self)
{
    auto* d = static_cast<TLIBPNGDecoderRecord*>(tova_std_handle_lock(self));
    DestroyLibpng(d);
    FreeUserPalette(d);
    if (d->fRowBuf)
        tova_std_memory_free(d->fRowBuf);
    tova_std_handle_unlock(self);
    tova_std_handle_free(self);
}

// Feeds at most one window and returns a poll code. The data pointer must address the whole stream
// from its start, as fConsumed is an offset into it.
int32_t Progress(TImageDecoder self, TWWWImage image, const uint8_t* data, int32_t avail, int32_t total, int32_t out_w,
                 int32_t out_h)
{
    auto* d = static_cast<TLIBPNGDecoderRecord*>(tova_std_handle_lock(self));
    if (d->fCode & TOVA_POLL_DONE) {
        const int32_t code = d->fCode;
        tova_std_handle_unlock(self);
        return code;
    }
    d->fCode = TOVA_POLL_WAIT;
    d->fImage = image;
    d->fData = data;
    d->fWindowEnd = avail - d->fConsumed > TOVA_DECODER_WINDOW ? d->fConsumed + TOVA_DECODER_WINDOW : avail;
    if (d->fReqWidth < -1 && out_w >= -1)
        d->fReqWidth = out_w;
    if (d->fReqHeight < -1 && out_h >= -1)
        d->fReqHeight = out_h;
    d->fFrame = nullptr;
    d->fFramePixels = nullptr;
    if (d->fFrameMade) {
        d->fFrame = TWWWImage_LockPixelMap(image, 0);
        d->fFramePixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(d->fFrame, nullptr, nullptr));
    }
    if (d->fRead)
        RunLibpng(d);
    else
        d->fCode = kError;
    // No end and no error yet. If the window reached the total size, the stream is cut short; if
    // bytes are left over, the caller can call again at once; otherwise it must wait for more
    // data.
    if (d->fCode == TOVA_POLL_WAIT) {
        if (total == d->fWindowEnd)
            d->fCode = kError;
        else if (d->fWindowEnd < avail)
            d->fCode = TOVA_POLL_CONTINUE;
    }
    // The whole window counts as consumed, since libpng keeps any partial chunk data in its own
    // buffer.
    d->fConsumed = d->fWindowEnd;
    // Tests the field rather than fFrameMade's earlier value, so a frame locked by HeaderProc
    // during this call is released here too, even after a jump.
    if (d->fFrame) {
        if ((d->fCode & TOVA_POLL_DONE) && TWWWImage_Frames(image) == 1)
            d->fFrame->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED;
        if (d->fFramePixels)
            TWWWPixelMap_UnlockPixel(d->fFrame);
        TWWWImage_UnlockPixelMap(image, 0);
    }
    d->fFrame = nullptr;
    d->fFramePixels = nullptr;
    if (d->fCode & TOVA_POLL_DONE)
        DestroyLibpng(d);
    const int32_t code = d->fCode;
    tova_std_handle_unlock(self);
    return code;
}

int32_t SetClipRect(TImageDecoder, const TRect*) { return -1; }
void TidyFrame(TImageDecoder, TWWWImage image, int32_t frame) { TWWWImage_TidyFrame(image, frame); }

}  // namespace

void LIBPNGDecoder_Initialize(TImageDecoderClass* cls)
{
    *cls = TImageDecoderClass{GetSize, New, Delete, Progress, SetClipRect, TidyFrame};
}

void LIBPNGDecoder_Finalize(TImageDecoderClass*) {}

// Replaces any earlier palette; null entries or a count of zero or less just remove it. Entries
// are 0xAARRGGBB with inverted alpha, so 0x00FF0000 is opaque red and is stored as 255, 0, 0 with
// a tRNS value of 255.
void LIBPNGDecoder_SetUserPalette(TImageDecoder self, const uint32_t* in_entries, int32_t in_count)
{
    auto* d = static_cast<TLIBPNGDecoderRecord*>(tova_std_handle_lock(self));
    FreeUserPalette(d);
    if (in_entries && in_count > 0) {
        tova_memory_push_from(TOVA_MEMFROM_PNG);
        d->fUserPalette = static_cast<uint8_t*>(tova_std_memory_alloc(3 * in_count));
        if (!d->fUserPalette) {
            tovaDebugPrintfPeer("Couldn't allocate the memory for fUserPalette.");
        } else {
            d->fUserPaletteTrans = static_cast<uint8_t*>(tova_std_memory_alloc(in_count));
            if (!d->fUserPaletteTrans) {
                tovaDebugPrintfPeer("Couldn't allocate the memory for fUserPaletteTrans.");
                FreeUserPalette(d);
            }
        }
        tova_memory_pop_from();
        // FreeUserPalette nulls this pointer when the second allocation fails, so one test covers
        // both arrays.
        if (d->fUserPalette) {
            for (int32_t i = 0; i < in_count; ++i) {
                const uint32_t v = in_entries[i];
                d->fUserPalette[3 * i] = static_cast<uint8_t>(v >> 16);
                d->fUserPalette[3 * i + 1] = static_cast<uint8_t>(v >> 8);
                d->fUserPalette[3 * i + 2] = static_cast<uint8_t>(v);
                d->fUserPaletteTrans[i] = static_cast<uint8_t>((v >> 24) ^ 0xFF);
            }
            d->fUserPaletteSize = in_count;
        }
    }
    tova_std_handle_unlock(self);
}

// Tells libpng that the 8 signature bytes were already read; the data given to Progress must then
// begin with the first chunk.
void LIBPNGDecoder_SkipSignature(TImageDecoder self)
{
    static_cast<TLIBPNGDecoderRecord*>(tova_std_handle_lock(self))->fSignatureSkipped = tova_true;
    tova_std_handle_unlock(self);
}

// Makes the frame hold one-byte palette indices instead of colours; HeaderProc then rejects images
// of any other colour type.
void LIBPNGDecoder_SetPaletteIndexMode(TImageDecoder self)
{
    static_cast<TLIBPNGDecoderRecord*>(tova_std_handle_lock(self))->fPaletteIndexMode = tova_true;
    tova_std_handle_unlock(self);
}
