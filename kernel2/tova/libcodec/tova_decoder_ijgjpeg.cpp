// JPEG decoder over libjpeg (interface version 62): the content reaches the
// library through a 4,096-byte window that each progress call refills, the
// library suspends where the window runs dry, and large images are scaled
// down by 1/2, 1/4 or 1/8 as the requested size allows.
//
// libjpeg leaves through longjmp on every error. Nothing between the setjmp in
// Progress and the library calls owns an object with a destructor: locks are
// taken and released by hand.
#include "tova/libcodec/tova_codec_impl.h"
#include "tova/libcodec/tova_decoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace tova2 {

using namespace codec;

namespace {

enum : int32_t { kWindow = 4096, kRunning = 0, kFailed = 3, kDone = 5, kEnded = 9 };
enum : uint32_t { kInputEnded = 2 };

// The library's record with everything its procedures reach: a fixed block,
// so that the library may keep its address while the decoder object moves.
struct JPEGRecord {
    jpeg_decompress_struct fInfo;
    jpeg_error_mgr fError;
    jmp_buf fJump;
    jpeg_source_mgr fSource;
    JOCTET fWindow[kWindow];
    uint32_t fFlags;
    int32_t fHanded;  // bytes of the content handed to the library
    int32_t fSkip;    // bytes still to skip beyond what has arrived
    int32_t fAvail;
    tova_bool fAllData;
};

struct JPEGDecoder {
    const TImageDecoderClass* fClass;
    tova_handle fImage;
    int32_t fState;
    int32_t fResult;  // the answer once ended: 5 done, 3 failed
    JPEGRecord* fRecord;
    uint8_t* fLine;   // one output line of R, G, B bytes
    // The frame's pixel map and pixels while a call runs, locked by hand: in
    // the object, not in locals, as libjpeg may jump out past them.
    TWWWPixelMap* fFrame;
    uint8_t* fFramePixels;
};

JPEGRecord* RecordOf(j_common_ptr info) { return reinterpret_cast<JPEGRecord*>(info); }

void ErrorExit(j_common_ptr info) { longjmp(RecordOf(info)->fJump, 1); }

void OutputMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    tovaDebugPrintfPeer("JPEG : %s\n", text);
}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// Never supplies data: the library suspends until the next call refills the
// window. Once everything has been handed over and no more will come, the
// next call fails.
boolean FillInput(j_decompress_ptr info)
{
    JPEGRecord* r = RecordOf(reinterpret_cast<j_common_ptr>(info));
    if (r->fHanded >= r->fAvail && r->fAllData)
        r->fFlags |= kInputEnded;
    return FALSE;
}

void SkipInput(j_decompress_ptr info, long count)
{
    JPEGRecord* r = RecordOf(reinterpret_cast<j_common_ptr>(info));
    if (count <= 0)
        return;
    jpeg_source_mgr* src = info->src;
    if (static_cast<size_t>(count) <= src->bytes_in_buffer) {
        src->next_input_byte += count;
        src->bytes_in_buffer -= static_cast<size_t>(count);
        return;
    }
    const int64_t beyond = count - static_cast<int64_t>(src->bytes_in_buffer);
    src->next_input_byte += src->bytes_in_buffer;
    src->bytes_in_buffer = 0;
    const int64_t handed = r->fHanded + beyond;
    if (handed > r->fAvail) {
        r->fSkip = static_cast<int32_t>(handed - r->fAvail);
        r->fHanded = r->fAvail;
    } else {
        r->fHanded = static_cast<int32_t>(handed);
    }
}

uint32_t gRules = 0;  // TOVA_JPEG_RULE_* of the running build

// The divisor for a requested size: the largest of 8, 4, 2 that keeps the
// output at least as large as asked for (a negative request asks nothing of
// its side). With TOVA_JPEG_RULE_SCALE_ROUND_UP the output is measured
// rounded up, and a single negative request fails every divisor, as the
// older handsets compare unsigned.
int32_t Divisor(int64_t w, int64_t h, int32_t rw, int32_t rh)
{
    if (rw < 0 && rh < 0)
        return 1;
    static constexpr int32_t kDivisors[] = {8, 4, 2};
    if (gRules & TOVA_JPEG_RULE_SCALE_ROUND_UP) {
        for (int32_t s : kDivisors)
            if (w + s - 1 >= int64_t{s} * uint32_t(rw) && h + s - 1 >= int64_t{s} * uint32_t(rh))
                return s;
        return 1;
    }
    for (int32_t s : kDivisors)
        if ((rw < 0 || w >= int64_t{s} * rw) && (rh < 0 || h >= int64_t{s} * rh))
            return s;
    return 1;
}

void DestroyRecord(JPEGDecoder* d)
{
    if (d->fRecord) {
        jpeg_destroy_decompress(&d->fRecord->fInfo);
        tova_std_memory_free(d->fRecord);
        d->fRecord = nullptr;
    }
    if (d->fLine) {
        tova_std_memory_free(d->fLine);
        d->fLine = nullptr;
    }
}

// ---- Feeding -------------------------------------------------------------------------
// Before the library runs again: answers -1 to go on, else the answer.
int32_t Feed(JPEGRecord* r, const uint8_t* in_data, int32_t in_avail)
{
    if (r->fFlags & kInputEnded)
        return kFailed;
    if (r->fSkip > 0) {
        if (r->fHanded + int64_t{r->fSkip} > in_avail)
            return r->fAllData ? kFailed : kRunning;
        r->fHanded += r->fSkip;
        r->fSkip = 0;
    }
    if (r->fHanded >= in_avail)
        return r->fAllData ? -1 : kRunning;
    jpeg_source_mgr* src = &r->fSource;
    const int32_t unread = static_cast<int32_t>(src->bytes_in_buffer);
    if (unread >= kWindow)
        return kFailed;
    tova_mem_move(r->fWindow, src->next_input_byte, unread);
    int32_t take = in_avail - r->fHanded;
    take = take < kWindow - unread ? take : kWindow - unread;
    tova_mem_copy(r->fWindow + unread, in_data + r->fHanded, take);
    r->fHanded += take;
    src->next_input_byte = r->fWindow;
    src->bytes_in_buffer = static_cast<size_t>(unread + take);
    return -1;
}

// ---- Lines ---------------------------------------------------------------------------
// Reads lines until the pass is complete (true) or the library suspends.
bool ReadLines(JPEGDecoder* d, TWWWPixelMap* map, uint8_t* pixels, bool buffered)
{
    jpeg_decompress_struct* info = &d->fRecord->fInfo;
    const int32_t start = static_cast<int32_t>(info->output_scanline);
    if (map->fUpdateLines == 0)
        map->fUpdateTop = start;
    bool complete = true;
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = d->fLine;
        if (jpeg_read_scanlines(info, &row, 1) != 1) {
            complete = false;
            break;
        }
        const int32_t y = static_cast<int32_t>(info->output_scanline) - 1;
        if (pixels && y < map->fHeight) {
            uint8_t* out = pixels + int64_t{y} * map->fRowBytes;
            const int32_t width = map->fWidth < static_cast<int32_t>(info->output_width)
                                      ? map->fWidth
                                      : static_cast<int32_t>(info->output_width);
            for (int32_t x = 0; x < width; ++x)
                StorePixel(out + x * 4, 4,
                           static_cast<uint32_t>(d->fLine[3 * x]) << 16 | static_cast<uint32_t>(d->fLine[3 * x + 1]) << 8 |
                               d->fLine[3 * x + 2]);
        }
    }
    const int32_t now = static_cast<int32_t>(info->output_scanline);
    map->fUpdateLines += now - start;
    if (map->fUpdateTop + map->fUpdateLines > map->fHeight)
        map->fUpdateLines = map->fHeight - map->fUpdateTop;
    const int32_t decoded = now < map->fHeight ? now : map->fHeight;
    map->fDecodedLines = buffered && map->fDecodedLines > decoded ? map->fDecodedLines : decoded;
    return complete;
}

// ---- The state machine ---------------------------------------------------------------
void LockFrame(JPEGDecoder* d)
{
    d->fFrame = TWWWImage_LockPixelMap(d->fImage, 0);
    d->fFramePixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(d->fFrame, nullptr, nullptr));
}

// Runs the states until one answers; kRunning while the library is suspended.
int32_t Run(JPEGDecoder* d, int32_t in_width, int32_t in_height)
{
    JPEGRecord* r = d->fRecord;
    jpeg_decompress_struct* info = &r->fInfo;
    for (;;) {
        switch (d->fState) {
        case 1: {
            const int read = jpeg_read_header(info, TRUE);
            if (read == JPEG_SUSPENDED)
                return kRunning;
            if (read != JPEG_HEADER_OK)
                return kFailed;
            info->out_color_space = JCS_RGB;
            info->buffered_image = jpeg_has_multiple_scans(info);
            d->fState = 2;
            break;
        }
        case 2: {
            info->scale_num = 1;
            info->scale_denom =
                static_cast<unsigned int>(Divisor(info->image_width, info->image_height, in_width, in_height));
            if (!jpeg_start_decompress(info))
                return kRunning;
            if (info->output_components != 3)
                return kFailed;
            {
                FromScope from(TOVA_MEMFROM_JPEG);
                d->fLine = static_cast<uint8_t*>(tova_std_memory_alloc(static_cast<int32_t>(info->output_width) * 3));
            }
            if (!d->fLine || !TWWWImage_AppendFirstFrame(d->fImage, 0, static_cast<int32_t>(info->output_width),
                                                         static_cast<int32_t>(info->output_height)))
                return kFailed;
            TWWWImage* img = TWWWImage_Lock(d->fImage);
            img->fLoops = -2;
            TWWWImage_Unlock(d->fImage);
            LockFrame(d);
            d->fState = info->buffered_image ? 6 : 3;
            break;
        }
        case 3:
            if (!ReadLines(d, d->fFrame, d->fFramePixels, false))
                return kRunning;
            d->fState = 4;
            break;
        case 4:
            if (!jpeg_finish_decompress(info))
                return kRunning;
            d->fState = 5;
            break;
        case 5:
            return kDone;
        case 6:
            if (!jpeg_start_output(info, info->input_scan_number))
                return kRunning;
            d->fState = 7;
            break;
        case 7:
            if (!ReadLines(d, d->fFrame, d->fFramePixels, true))
                return kRunning;
            d->fState = 8;
            break;
        case 8:
            if (!jpeg_finish_output(info))
                return kRunning;
            d->fState = jpeg_input_complete(info) ? 4 : 6;
            break;
        default:
            return kFailed;
        }
    }
}

// Makes the library's record (state 0).
bool Start(JPEGDecoder* d)
{
    {
        FromScope from(TOVA_MEMFROM_JPEG);
        d->fRecord = static_cast<JPEGRecord*>(tova_std_memory_zeroalloc(static_cast<int32_t>(sizeof(JPEGRecord))));
    }
    if (!d->fRecord)
        return false;
    JPEGRecord* r = d->fRecord;
    r->fInfo.err = jpeg_std_error(&r->fError);
    r->fError.error_exit = ErrorExit;
    r->fError.output_message = OutputMessage;
    if (setjmp(r->fJump)) {
        DestroyRecord(d);
        return false;
    }
    jpeg_CreateDecompress(&r->fInfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    r->fSource.init_source = InitSource;
    r->fSource.fill_input_buffer = FillInput;
    r->fSource.skip_input_data = SkipInput;
    r->fSource.resync_to_restart = jpeg_resync_to_restart;
    r->fSource.term_source = TermSource;
    r->fSource.next_input_byte = r->fWindow;
    r->fSource.bytes_in_buffer = 0;
    r->fInfo.src = &r->fSource;
    return true;
}

// ---- Class procedures ----------------------------------------------------------------
int32_t ProbeSizeByHeader(const uint8_t* in_data, int32_t in_avail, int32_t in_total, int32_t in_req_width,
                          int32_t in_req_height, int32_t* out_width, int32_t* out_height);

int32_t GetSize(const uint8_t* in_data, int32_t in_avail, int32_t in_total, int32_t in_req_width,
                int32_t in_req_height, int32_t* out_width, int32_t* out_height)
{
    if (gRules & TOVA_JPEG_RULE_HEADER_PROBE)
        return ProbeSizeByHeader(in_data, in_avail, in_total, in_req_width, in_req_height, out_width, out_height);
    const int32_t lacking = in_avail == in_total ? TOVA_DECODER_SIZE_NOTMINE : TOVA_DECODER_SIZE_MOREDATA;
    int32_t width = 0, height = 0;
    int64_t pos = 0;
    for (;;) {
        while (pos < in_avail && in_data[pos] != 0xFF)
            ++pos;
        while (pos < in_avail && in_data[pos] == 0xFF)
            ++pos;
        if (pos >= in_avail)
            return lacking;
        const uint8_t marker = in_data[pos++];
        if (marker == 0xD9 || marker == 0xDA)
            break;
        if ((marker >= 0xD0 && marker <= 0xD8) || marker == 0x01)
            continue;
        if (pos + 2 > in_avail)
            return lacking;
        const int32_t length = in_data[pos] << 8 | in_data[pos + 1];
        if (pos + length > in_avail)
            return lacking;
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA) {
            if (length < 8)
                return TOVA_DECODER_SIZE_NOTMINE;
            height = in_data[pos + 3] << 8 | in_data[pos + 4];
            width = in_data[pos + 5] << 8 | in_data[pos + 6];
        }
        // A length below 2 would not move on.
        pos += length < 2 ? 2 : length;
    }
    if (width < 1 || height < 1)
        return TOVA_DECODER_SIZE_NOTMINE;
    const int32_t s = Divisor(width, height, in_req_width, in_req_height);
    *out_width = (width + s - 1) / s;
    *out_height = (height + s - 1) / s;
    return TOVA_DECODER_SIZE_KNOWN;
}

// The size probe of TOVA_JPEG_RULE_HEADER_PROBE: the library reads the header
// over the window of the bytes received so far.
int32_t ProbeSizeByHeader(const uint8_t* in_data, int32_t in_avail, int32_t in_total, int32_t in_req_width,
                          int32_t in_req_height, int32_t* out_width, int32_t* out_height)
{
    // On the stack, as nothing here outlives the call; no object with a
    // destructor lives between the setjmp and the library's calls.
    JPEGRecord r;
    tova_mem_fill(&r, 0, int32_t(sizeof r));
    r.fInfo.err = jpeg_std_error(&r.fError);
    r.fError.error_exit = ErrorExit;
    r.fError.output_message = OutputMessage;
    if (setjmp(r.fJump)) {
        jpeg_destroy_decompress(&r.fInfo);
        return TOVA_DECODER_SIZE_NOTMINE;
    }
    jpeg_CreateDecompress(&r.fInfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    r.fSource.init_source = InitSource;
    r.fSource.fill_input_buffer = FillInput;
    r.fSource.skip_input_data = SkipInput;
    r.fSource.resync_to_restart = jpeg_resync_to_restart;
    r.fSource.term_source = TermSource;
    r.fSource.next_input_byte = r.fWindow;
    r.fInfo.src = &r.fSource;
    const int32_t avail = in_data && in_avail > 0 ? in_avail : 0;
    r.fAvail = avail;
    r.fAllData = in_total >= 0 && avail >= in_total ? tova_true : tova_false;
    int32_t fed = Feed(&r, in_data, avail);
    int read = JPEG_SUSPENDED;
    while (fed != kFailed) {
        read = jpeg_read_header(&r.fInfo, TRUE);
        if (read != JPEG_SUSPENDED)
            break;
        fed = Feed(&r, in_data, avail);
        if (fed == kRunning)
            break;
    }
    if (fed == kFailed || (read != JPEG_SUSPENDED && read != JPEG_HEADER_OK)) {
        jpeg_destroy_decompress(&r.fInfo);
        return TOVA_DECODER_SIZE_NOTMINE;
    }
    if (read == JPEG_SUSPENDED) {
        const bool more = r.fHanded < avail || in_total < 0 || avail < in_total;
        jpeg_destroy_decompress(&r.fInfo);
        return more ? TOVA_DECODER_SIZE_MOREDATA : TOVA_DECODER_SIZE_NOTMINE;
    }
    r.fInfo.scale_num = 1;
    r.fInfo.scale_denom = static_cast<unsigned int>(
        Divisor(r.fInfo.image_width, r.fInfo.image_height, in_req_width, in_req_height));
    jpeg_calc_output_dimensions(&r.fInfo);
    *out_width = static_cast<int32_t>(r.fInfo.output_width);
    *out_height = static_cast<int32_t>(r.fInfo.output_height);
    jpeg_destroy_decompress(&r.fInfo);
    return TOVA_DECODER_SIZE_KNOWN;
}

tova_handle New(const TImageDecoderClass* in_class)
{
    JPEGDecoder* d = nullptr;
    const tova_handle h = NewDecoderObject(TOVA_MEMFROM_JPEG, in_class, &d);
    if (h)
        tova_std_handle_unlock(h);
    return h;
}

void Delete(tova_handle decoder)
{
    auto* d = static_cast<JPEGDecoder*>(tova_std_handle_lock(decoder));
    DestroyRecord(d);
    tova_std_handle_unlock(decoder);
    tova_std_handle_free(decoder);
}

int32_t Progress(tova_handle decoder, tova_handle image, const uint8_t* in_data, int32_t in_avail, int32_t in_total,
                 int32_t in_width, int32_t in_height)
{
    auto* d = static_cast<JPEGDecoder*>(tova_std_handle_lock(decoder));
    if (d->fState == kEnded) {
        const int32_t answer = d->fResult == kDone ? int32_t{TOVA_DECODER_ENDED} : int32_t{kFailed};
        tova_std_handle_unlock(decoder);
        return answer;
    }
    d->fImage = image;
    int32_t answer = -1;
    // The first call makes the library's record and hands it nothing yet.
    const bool fresh = d->fState == 0;
    if (fresh) {
        if (Start(d))
            d->fState = 1;
        else
            answer = kFailed;
    }
    JPEGRecord* r = d->fRecord;
    if (r) {
        r->fAvail = in_avail;
        r->fAllData = in_avail == in_total ? tova_true : tova_false;
        if (!fresh)
            answer = Feed(r, in_data, in_avail);
    }
    d->fFrame = nullptr;
    d->fFramePixels = nullptr;
    if (answer < 0 && d->fState > 2)
        LockFrame(d);
    if (answer < 0) {
        if (setjmp(r->fJump))
            answer = kFailed;
        else
            answer = Run(d, in_width, in_height);
    }
    if ((answer & TOVA_DECODER_ENDED) && TWWWImage_Frames(image) == 1) {
        TWWWPixelMap* map = TWWWImage_LockPixelMap(image, 0);
        map->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED;
        TWWWImage_UnlockPixelMap(image, 0);
    }
    if (d->fFrame) {
        if (d->fFramePixels)
            TWWWPixelMap_UnlockPixel(d->fFrame);
        TWWWImage_UnlockPixelMap(image, 0);
        d->fFrame = nullptr;
        d->fFramePixels = nullptr;
    }
    if (answer & TOVA_DECODER_ENDED) {
        DestroyRecord(d);
        d->fResult = answer;
        d->fState = kEnded;
    }
    tova_std_handle_unlock(decoder);
    return answer;
}

}  // namespace

void IJGJPEGDecoder_Initialize(TImageDecoderClass* out_class)
{
    *out_class = TImageDecoderClass{GetSize, New, Delete, Progress, NoClipRect, TidyImageFrame, 0, 0};
}

void IJGJPEGDecoder_Finalize(TImageDecoderClass*) {}

void IJGJPEGDecoder_SetRules(uint32_t rules) { gRules = rules; }

}  // namespace tova2
