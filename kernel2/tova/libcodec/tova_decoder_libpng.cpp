// PNG decoder over libpng's progressive reader: every pixel becomes the
// word 0xTTRRGGBB (TT = 255 - alpha, 0 for opaque images) of one ARGB32 frame.
//
// libpng leaves through longjmp on every error, from inside png_process_data
// and from the procedures below. Nothing between the setjmp in Progress and
// those procedures owns an object with a destructor: locks are taken and
// released by hand around the jump region.
#include "tova/libcodec/tova_codec_impl.h"
#include "tova/libcodec/tova_decoder.h"

#include <png.h>

#include <csetjmp>

namespace tova2 {

using namespace codec;

namespace {

// Decodes a PNG step by step as its content arrives. GetSize reads the dimensions from the first
// bytes, New makes a handle holding a PNGDecoder, and Progress is then called with the content
// from its start and the length available so far. Progress locks the decoder and the frame and has
// Feed pass the unseen bytes to libpng, which calls HeaderProc, RowProc and EndProc in that order.
// These procedures share the PNGDecoder, whose fResult carries the outcome back; once it has
// ended, later calls return it unchanged.
enum : int32_t { kRunning = 0, kFailed = 3, kDone = 5 };

// Positions are offsets from the start of the content: nothing to rebase.
struct PNGDecoder {
    const TImageDecoderClass* fClass;
    tova_handle fImage;
    TWWWPixelMap* fFrame;    // during a call, while the frame exists
    uint8_t* fFramePixels;
    int32_t fPos;
    int32_t fEnd;
    tova_bool fFrameMade;
    int32_t fResult;
    png_structp fRead;
    png_infop fInfo;
    int32_t fWidth;
    int32_t fHeight;
    int32_t fBitDepth;
    int32_t fColorType;
    int32_t fInterlace;
    int32_t fPasses;
    int32_t fRowBytes;
};

PNGDecoder* Self(png_structp png) { return static_cast<PNGDecoder*>(png_get_progressive_ptr(png)); }

void ErrorProc(png_structp png, png_const_charp message)
{
    tovaDebugPrintfPeer("PNG Error : %s\n", message);
    png_longjmp(png, 1);
}

void WarningProc(png_structp, png_const_charp message) { tovaDebugPrintfPeer("PNG Warning : %s\n", message); }

png_voidp AllocProc(png_structp, png_alloc_size_t in_size)
{
    // Both tests are needed with a 64-bit size: 0x100000001 casts to 1 and passes the first, but
    // is stopped by the second. Zero fails the first. libpng takes the null as out of memory.
    if (!Checked(static_cast<int32_t>(in_size) > 0 && in_size <= INT32_MAX, "(tova_int)in_size > 0", __FILE__,
                 __LINE__))
        return nullptr;
    FromScope from(TOVA_MEMFROM_PNG);
    return tova_std_memory_alloc(static_cast<int32_t>(in_size));
}

void FreeProc(png_structp, png_voidp in_ptr)
{
    if (Checked(in_ptr != nullptr, "in_ptr != tova_nil", __FILE__, __LINE__))
        tova_std_memory_free(in_ptr);
}

// The frame's words and libpng's bytes (T, R, G, B) are one another reversed.
void ReverseWords(uint8_t* row, int32_t width)
{
    // Bytes 00 11 22 33 (T, R, G, B) become 33 22 11 00, which a little-endian load reads as
    // 0x00112233. Applying it twice restores the row, and RowProc relies on that.
    for (int32_t x = 0; x < width; ++x, row += 4) {
        const uint8_t b = row[0], g = row[1];
        row[0] = row[3];
        row[1] = row[2];
        row[2] = g;
        row[3] = b;
    }
}

// Runs once, when libpng has read the chunks before the image data. It picks the transformations
// that bring each colour type to four 8-bit channels, then creates and locks the frame that
// RowProc writes to.
void HeaderProc(png_structp png, png_infop info)
{
    PNGDecoder* d = Self(png);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    if (!png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr))
        png_error(png, "Couldn't get IHDR !\n");
    d->fWidth = static_cast<int32_t>(width);
    d->fHeight = static_cast<int32_t>(height);
    d->fBitDepth = bitDepth;
    d->fColorType = colorType;
    d->fInterlace = interlace;
    if (bitDepth < 8)
        png_set_packing(png);
    else if (bitDepth == 16)
        png_set_strip_16(png);
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Opaque pixels get the transparency byte 0, as a filler before each pixel.
    const auto rgb = [&] {
        if (trns) {
            png_set_expand(png);
            // Alpha 255 becomes transparency 0, then the byte moves from behind the colour to in
            // front of it, giving T, R, G, B.
            png_set_invert_alpha(png);
            png_set_swap_alpha(png);
        } else {
            png_set_filler(png, 0, PNG_FILLER_BEFORE);
        }
    };
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
        // Expanding scales narrow grays to 8 bits before they are tripled: a 2-bit value of 2
        // becomes 170.
        png_set_expand(png);
        png_set_gray_to_rgb(png);
        rgb();
        break;
    case PNG_COLOR_TYPE_RGB: rgb(); break;
    case PNG_COLOR_TYPE_PALETTE: {
        png_colorp palette = nullptr;
        int entries = 0;
        if (!png_get_valid(png, info, PNG_INFO_PLTE) || !png_get_PLTE(png, info, &palette, &entries))
            png_error(png, "No PLTE chunk was found");
        if (entries < 1)
            png_error(png, "The user palette for global PLTE was NOT prepared");
        png_set_expand(png);
        rgb();
        break;
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_gray_to_rgb(png);
        png_set_invert_alpha(png);
        png_set_swap_alpha(png);
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        png_set_invert_alpha(png);
        png_set_swap_alpha(png);
        break;
    default: png_error(png, "Unknown color-type !\n");
    }
    // Interlace handling must be requested before png_read_update_info, which settles the
    // transformations and makes png_get_rowbytes report the four-byte pixels.
    d->fPasses = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    d->fRowBytes = static_cast<int32_t>(AlignRow(static_cast<int64_t>(png_get_rowbytes(png, info))));
    if (!TWWWImage_AppendFirstFrame(d->fImage, 1, d->fWidth, d->fHeight)) {
        d->fResult = kFailed;
        png_error(png, "Couldn't allocate memory of a frame");
    }
    d->fFrameMade = tova_true;
    // Locked for the rest of the call, as the frame is on later calls.
    d->fFrame = TWWWImage_LockPixelMap(d->fImage, 0);
    d->fFramePixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(d->fFrame, nullptr, nullptr));
    d->fFrame->fUpdateTop = 0;
}

void RowProc(png_structp png, png_bytep new_row, png_uint_32 in_row_num, int pass)
{
    PNGDecoder* d = Self(png);
    if (in_row_num >= static_cast<png_uint_32>(d->fHeight))
        png_error(png, "in_row_num >= height");
    // A null row means this interlace pass changed nothing in the line.
    if (!d->fFramePixels || !new_row)
        return;
    TWWWPixelMap* map = d->fFrame;
    uint8_t* line = d->fFramePixels + static_cast<int64_t>(in_row_num) * map->fRowBytes;
    // Later interlace passes refine what the earlier ones left in the line.
    ReverseWords(line, d->fWidth);
    png_progressive_combine_row(png, line, new_row);
    ReverseWords(line, d->fWidth);
    const int32_t row = static_cast<int32_t>(in_row_num);
    if (map->fUpdateLines == 0)
        map->fUpdateTop = row;
    if (map->fUpdateTop + map->fUpdateLines < map->fHeight)
        map->fUpdateLines++;
    // In pass 0 the lines down to the band's end count as decoded, for example 5 with top 3 and 2
    // lines. Once a later pass begins, the first has covered the whole height.
    map->fDecodedLines = pass > 0 ? map->fHeight : map->fUpdateTop + map->fUpdateLines;
}

void EndProc(png_structp png, png_infop) { Self(png)->fResult = kDone; }

// Clearing both pointers lets this run again, as happens when Feed has failed and Progress and
// Delete follow.
void DestroyLibpng(PNGDecoder* d)
{
    if (d->fRead)
        png_destroy_read_struct(&d->fRead, d->fInfo ? &d->fInfo : nullptr, nullptr);
    d->fRead = nullptr;
    d->fInfo = nullptr;
}

// ---- Class procedures ----------------------------------------------------------------
int32_t GetSize(const uint8_t* in_data, int32_t in_avail, int32_t in_total, int32_t, int32_t, int32_t* out_width,
                int32_t* out_height)
{
    // The signature takes 8 bytes, the header chunk's length and type 8 more, width and height 4
    // each: 24 in all. Complete content shorter than that can't be a PNG.
    if (in_avail < 24)
        return in_avail == in_total ? TOVA_DECODER_SIZE_NOTMINE : TOVA_DECODER_SIZE_MOREDATA;
    if (png_sig_cmp(in_data, 0, 8) != 0)
        return TOVA_DECODER_SIZE_NOTMINE;
    // Big-endian with the top bit dropped, so the result is never negative: 00 00 01 2C gives 300.
    const auto be31 = [](const uint8_t* p) {
        return static_cast<int32_t>((static_cast<uint32_t>(p[0] & 0x7F) << 24) | static_cast<uint32_t>(p[1]) << 16 |
                                    static_cast<uint32_t>(p[2]) << 8 | p[3]);
    };
    const int32_t w = be31(in_data + 16), h = be31(in_data + 20);
    if (w == 0 || h == 0)
        return TOVA_DECODER_SIZE_NOTMINE;
    *out_width = w;
    *out_height = h;
    return TOVA_DECODER_SIZE_KNOWN;
}

tova_handle New(const TImageDecoderClass* in_class)
{
    PNGDecoder* d = nullptr;
    const tova_handle h = NewDecoderObject(TOVA_MEMFROM_PNG, in_class, &d);
    if (!h)
        return tova_handle_nil;
    // The library checks its own version string; the glue's is its own.
    d->fRead = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, d, ErrorProc, WarningProc, nullptr, AllocProc,
                                        FreeProc);
    if (d->fRead)
        d->fInfo = png_create_info_struct(d->fRead);
    if (!d->fRead || !d->fInfo) {
        DestroyLibpng(d);
        tova_std_handle_unlock(h);
        tova_std_handle_free(h);
        return tova_handle_nil;
    }
    tova_std_handle_unlock(h);
    return h;
}

void Delete(tova_handle decoder)
{
    DestroyLibpng(static_cast<PNGDecoder*>(tova_std_handle_lock(decoder)));
    tova_std_handle_unlock(decoder);
    tova_std_handle_free(decoder);
}

// Feeds the new bytes to libpng; answers 0 while it wants more.
int32_t Feed(PNGDecoder* d, const uint8_t* in_data)
{
    // Errors raised in png_process_data or in the callbacks come back here with a nonzero value.
    // The jump target is set anew on each call because the previous call's stack frame is gone.
    if (setjmp(png_jmpbuf(d->fRead))) {
        DestroyLibpng(d);
        return kFailed;
    }
    // The address of d holds only while the handle is locked, so libpng is given the current one
    // on each call.
    png_set_error_fn(d->fRead, d, ErrorProc, WarningProc);
    png_set_progressive_read_fn(d->fRead, d, HeaderProc, RowProc, EndProc);
    // in_data begins at the start of the content on every call: with 100 bytes seen and 250
    // available, 150 are fed from offset 100.
    const int32_t pos = d->fPos;
    d->fPos = d->fEnd;
    if (d->fEnd > pos)
        png_process_data(d->fRead, d->fInfo, const_cast<uint8_t*>(in_data) + pos, static_cast<size_t>(d->fEnd - pos));
    return d->fResult;
}

int32_t Progress(tova_handle decoder, tova_handle image, const uint8_t* in_data, int32_t in_avail, int32_t in_total,
                 int32_t, int32_t)
{
    auto* d = static_cast<PNGDecoder*>(tova_std_handle_lock(decoder));
    if (d->fResult & TOVA_DECODER_ENDED) {
        const int32_t result = d->fResult;
        tova_std_handle_unlock(decoder);
        return result;
    }
    d->fImage = image;
    d->fEnd = in_avail;
    d->fResult = kRunning;
    d->fFrame = nullptr;
    d->fFramePixels = nullptr;
    if (d->fFrameMade) {
        d->fFrame = TWWWImage_LockPixelMap(image, 0);
        d->fFramePixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(d->fFrame, nullptr, nullptr));
    }
    int32_t answer = d->fRead ? Feed(d, in_data) : kFailed;
    // All content has arrived without EndProc having run, so the image is cut short.
    if (answer == kRunning && in_avail == in_total)
        answer = kFailed;
    if (answer == kFailed)
        DestroyLibpng(d);
    d->fResult = answer;
    if (d->fFrame) {
        if ((answer & TOVA_DECODER_ENDED) && TWWWImage_Frames(image) == 1)
            d->fFrame->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED;
        // Pixels are released before the map that leads to them. The frame was locked either above
        // or by HeaderProc during this call; fFrame covers both cases.
        if (d->fFramePixels)
            TWWWPixelMap_UnlockPixel(d->fFrame);
        TWWWImage_UnlockPixelMap(image, 0);
    }
    d->fFrame = nullptr;
    d->fFramePixels = nullptr;
    tova_std_handle_unlock(decoder);
    return answer;
}

}  // namespace

void LIBPNGDecoder_Initialize(TImageDecoderClass* out_class)
{
    *out_class = TImageDecoderClass{GetSize, New, Delete, Progress, NoClipRect, TidyImageFrame, 0, 0};
}

// Initialize only fills a table, and decoder state is released by Delete, so nothing is left to
// do.
void LIBPNGDecoder_Finalize(TImageDecoderClass*) {}

}  // namespace tova2
