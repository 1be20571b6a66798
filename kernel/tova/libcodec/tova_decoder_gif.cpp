// GIF decoder: block parser, frame composition and the row writer over the LZW decoder.
#include "tova/libcodec/tova_decoder_gif.h"

#include "tova/libcodec/tova_decoder_lzw.h"

#include <cstring>

namespace {

// Decodes GIF data, one 4096-byte window per call, into a run of full frames. Progress sets the
// window and runs Step, whose states read the headers, tables and extensions; an image then goes
// to SetUpFrame, which makes the frame and composes its background, and to WriteRows, which turns
// LZW codes into scaled and clipped pixels. Each finished frame ends the call. The record carries
// everything between calls: the offset consumed, the pixel position, the disposal of the frame
// before and the frame to go back to. While a transparent image is decoded, one entry of its
// colour table is replaced by a marker.
constexpr uint32_t kTransparentMarker = 0xFF000000u;
// One past the last state that Step handles.
constexpr int32_t kFinished = 13;
// Interlaced rows come in four passes: 0, 8, 16 and on, then 4, 12 and on, then 2, 6, 10 and on,
// then the odd ones.
constexpr int32_t kPassFirst[4] = {0, 4, 2, 1};
constexpr int32_t kPassStep[4] = {8, 8, 4, 2};
// How far down a row is repeated until finer passes arrive. It ends where an earlier pass already
// drew: row 4 in pass 1 fills rows 4 to 7.
constexpr int32_t kPassFill[4] = {8, 4, 2, 1};

struct TGIFDecoderRecord {
    TGIFDecoderClass* fClass;
    uint8_t fCodeBuf[TOVA_LZW_CODES];
    TWWWImage fImage;
    int32_t fState;
    int32_t fFinalCode;  // what a finished decoder answers
    // The next pixel to write, in screen coordinates before scaling, and its interlace pass.
    int32_t fX, fY, fPass;
    int32_t fReqWidth, fReqHeight;
    TRect fClip;
    // Offsets into the content: the bytes used up, and the end of what this call may read.
    int32_t fConsumed, fWindowEnd;
    tova_bool fAllData;
    TRect fPrevArea;  // where the row writer put the previous image, in frame coordinates
    int32_t fPrevDisposal;
    TWWWPixelMap fSavedFrame;
    // The frame that "restore to previous" goes back to: an index in the image, -1 when its pixels
    // were moved to fSavedFrame, -2 before there is one.
    int32_t fRestoreFrame;
    int32_t fScreenW, fScreenH;
    int32_t fGlobalFlag, fGlobalSize;
    int32_t fDisposal, fTransFlag, fTransIndex, fDelay;
    int32_t fLeft, fTop, fWidth, fHeight;
    int32_t fLocalSize, fLocalFlag, fInterlace;
    // Total plays from the loop extension: -1 when none was seen, 0 for endless.
    int32_t fLoopCount;
    int32_t fFrame;             // index of the frame being decoded
    int32_t fOutW, fOutH;       // output size before clipping
    int32_t fFrameW, fFrameH;   // frame size
    uint32_t fGlobalTable[256];
    uint32_t fLocalTable[256];
    // Points into this same block, which can move between calls, so Progress sets it again each
    // time.
    uint32_t* fActiveTable;
    uint32_t fSavedColour;
    TLZWState fLZW;
};

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Rounds down, with the product in 64 bits.
int32_t Scale(int32_t v, int32_t to, int32_t from)
{
    return to == from ? v : static_cast<int32_t>(int64_t{v} * to / from);
}

int32_t Clamp(int32_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; }

// Turns a screen row into a frame row: scaled first, then moved by the clip origin. At half size
// with a clip top of 10, row 30 gives 15 - 10 = 5. The result can lie outside the frame, so users
// cut it.
int32_t OutRow(const TGIFDecoderRecord* d, int32_t y) { return Scale(y, d->fOutH, d->fScreenH) - d->fClip.fY; }
int32_t OutColumn(const TGIFDecoderRecord* d, int32_t x) { return Scale(x, d->fOutW, d->fScreenW) - d->fClip.fX; }

void ClearArea(TWWWPixelMap* map, const TRect& area)
{
    const TRect all{0, 0, map->fWidth, map->fHeight};
    TRect cut;
    // Areas from OutRow and OutColumn may reach past the map; without any overlap nothing is
    // cleared.
    if (TRect_IntersectRect(&area, &all, &cut))
        TWWWPixelMap_ClearRect(map, &cut);
}

// An end code before the last pixel completes the first frame: the rows it
// never reached would show whatever the pixel block held, so they are cleared
// (later frames start as a copy of the one before and need nothing).
void ClearUnreached(const TGIFDecoderRecord* d, TWWWPixelMap* map)
{
    if (d->fPass > 0)
        return;  // the first interlace pass has filled every row
    const int32_t bottom = d->fTop + d->fHeight;
    const int32_t row = OutRow(d, d->fY);
    // The first row with nothing written in it. At half size, source rows 4 and 5 share output row
    // 2: stopping within row 5 gives 3, so the partial row is left as row 4 filled it.
    int32_t reached = d->fY <= d->fTop ? OutRow(d, d->fTop) : d->fInterlace ? row : OutRow(d, d->fY - 1) + 1;
    if (d->fX > d->fLeft && row >= reached) {
        // An interlaced row in the first pass stands for up to 8 rows, so its unwritten right part
        // is cleared over all of them.
        int32_t rowEnd = d->fInterlace ? OutRow(d, d->fY + 8 < bottom ? d->fY + 8 : bottom) : row + 1;
        if (rowEnd <= row)
            rowEnd = row + 1;
        // One past the column of the last pixel written; when several pixels share a column, it is
        // not wiped again.
        const int32_t x0 = OutColumn(d, d->fX - 1) + 1;
        ClearArea(map, TRect{x0, row, map->fWidth - x0, rowEnd - row});
        reached = rowEnd;
    }
    ClearArea(map, TRect{0, reached, map->fWidth, map->fHeight - reached});
}

// ---- Size probe, new, delete -----------------------------------------------------------

int32_t GetSize(const uint8_t* data, int32_t avail, int32_t total, int32_t max_w, int32_t max_h, int32_t* out_w,
                int32_t* out_h)
{
    // The signature takes 6 bytes and the screen description 7, so 13 are needed.
    if (avail <= 12)
        return avail != total ? TOVA_IMAGESIZE_NEEDDATA : TOVA_IMAGESIZE_BAD;
    if (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0)
        return TOVA_IMAGESIZE_BAD;
    return ImageDecoder_AnswerSize(Le16(data + 6), Le16(data + 8), max_w, max_h, out_w, out_h);
}

TImageDecoder New(TImageDecoderClass* cls)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_GIF);
    const tova_handle h = tova_std_handle_zeroalloc(static_cast<int32_t>(sizeof(TGIFDecoderRecord)));
    if (!h)
        return h;
    TovaLocked<TGIFDecoderRecord, tova_handle> d(h);
    d->fClass = reinterpret_cast<TGIFDecoderClass*>(cls);
    d->fState = 0;
    d->fLoopCount = -1;
    d->fReqWidth = d->fReqHeight = -2;
    // This exact rectangle means no clipping was asked for; SetUpFrame tests for it.
    d->fClip = TRect{0, 0, -1, -1};
    d->fRestoreFrame = -2;
    TWWWPixelMap_Initialize(&d->fSavedFrame, nullptr);
    return h;
}

void Delete(TImageDecoder self)
{
    {
        TovaLocked<TGIFDecoderRecord, tova_handle> d(self);
        // The saved frame owns pixels only in this state. The inner block ends the lock before the
        // handle is freed.
        if (d->fRestoreFrame == -1)
            TWWWPixelMap_Finalize(&d->fSavedFrame);
    }
    tova_std_handle_free(self);
}

int32_t SetClipRect(TImageDecoder self, const TRect* rect)
{
    TovaLocked<TGIFDecoderRecord, tova_handle> d(self);
    // Looked at when the next frame is set up, where it is cut to the output size.
    d->fClip = *rect;
    return 0;
}

void TidyFrame(TImageDecoder self, TWWWImage image, int32_t frame)
{
    TovaLocked<TGIFDecoderRecord, tova_handle> d(self);
    TOVA_ASSERT(frame >= 0);
    TWWWPixelMap* map = TWWWImage_LockPixelMap(image, frame);
    TOVA_ASSERT(map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED);
    if (frame == d->fRestoreFrame) {
        // The base of a later "restore to previous" outlives the consumer's tidying.
        d->fSavedFrame = *map;
        // The pixels now belong to the saved frame, so the image's map is made empty; otherwise
        // two maps would release the same block.
        TWWWPixelMap_Initialize(map, map->fModule);
        d->fRestoreFrame = -1;
        TWWWImage_UnlockPixelMap(image, frame);
        return;
    }
    TWWWImage_UnlockPixelMap(image, frame);
    TWWWImage_TidyFrame(image, frame);
}

// ---- Steps ----------------------------------------------------------------------------

struct Call {
    // The record stays locked for the whole call, so this pointer holds until Progress returns.
    TGIFDecoderRecord* d;
    const uint8_t* data;
    int32_t Left() const { return d->fWindowEnd - d->fConsumed; }
    const uint8_t* At() const { return data + d->fConsumed; }
    // Running out is an error only when the window reaches the end of the whole content.
    int32_t Short() const { return d->fAllData ? TOVA_POLL_DONE | TOVA_POLL_ERROR : TOVA_POLL_WAIT; }
};

void ReadTable(uint32_t* table, const uint8_t* p, int32_t entries)
{
    for (int32_t i = 0; i < entries; ++i, p += 3)
        table[i] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

bool HasData(const TWWWPixelMap* map)
{
    return (map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK) != TOVA_WWWPIXMAP_FLAG_NODATA;
}

void ClearWhole(TWWWImage image, int32_t frame)
{
    TWWWPixelMap* map = TWWWImage_LockPixelMap(image, frame);
    const TRect all{0, 0, map->fWidth, map->fHeight};
    TWWWPixelMap_ClearRect(map, &all);
    TWWWImage_UnlockPixelMap(image, frame);
}

// Copies `from` (or the saved frame when `from` is -1) into `to`; a source
// the consumer has already tidied leaves a transparent frame.
void ComposeFrom(TGIFDecoderRecord* d, TWWWImage image, int32_t from, int32_t to)
{
    // Both maps are locked during the copy, since pixel blocks can move when unlocked. Below, -2
    // marks a source without pixels.
    TWWWPixelMap* dst = TWWWImage_LockPixelMap(image, to);
    if (from < 0) {
        if (HasData(&d->fSavedFrame))
            TWWWPixelMap_Copy(&d->fSavedFrame, dst);
        else
            from = -2;
    } else {
        // Kept apart because the other variable may become -2 before the source is unlocked.
        const int32_t source = from;
        TWWWPixelMap* src = TWWWImage_LockPixelMap(image, source);
        if (HasData(src))
            TWWWPixelMap_Copy(src, dst);
        else
            from = -2;
        TWWWImage_UnlockPixelMap(image, source);
    }
    if (from == -2) {
        const TRect all{0, 0, dst->fWidth, dst->fHeight};
        TWWWPixelMap_ClearRect(dst, &all);
        // A cleared frame is complete as it stands, so all its rows count as valid.
        dst->fValidRows = dst->fHeight;
    }
    TWWWImage_UnlockPixelMap(image, to);
}

int32_t SetUpFrame(TGIFDecoderRecord* d, TWWWImage image, int32_t minCodeSize)
{
    // Tried first, so a bad code size is refused before a frame is added.
    if (!LZWDecoder_Initialize(&d->fLZW, minCodeSize))
        return TOVA_POLL_DONE | TOVA_POLL_ERROR;
    const int32_t W = d->fScreenW, H = d->fScreenH;
    // An image smaller than the screen leaves uncovered parts, which must be able to show as
    // transparent.
    const bool covers = d->fLeft == 0 && d->fTop == 0 && d->fWidth >= W && d->fHeight >= H;
    const int32_t kind = d->fTransFlag || !covers ? TOVA_IMAGEKIND_GIF_TRANSPARENT : TOVA_IMAGEKIND_GIF_OPAQUE;
    int32_t w = W, h = H;
    ImageDecoder_FitSize(&w, &h, d->fReqWidth, d->fReqHeight);
    if (d->fClip.fWidth == -1 && d->fClip.fHeight == -1 && d->fClip.fX == 0 && d->fClip.fY == 0) {
        d->fClip = TRect{0, 0, w, h};
    } else {
        const TRect out{0, 0, w, h};
        TRect clip;
        // A clip that misses the output gives an empty frame instead of an error.
        if (!TRect_IntersectRect(&d->fClip, &out, &clip))
            clip = TRect{d->fClip.fX, d->fClip.fY, 0, 0};
        d->fClip = clip;
    }
    d->fOutW = w;
    d->fOutH = h;
    d->fFrameW = w < d->fClip.fWidth ? w : d->fClip.fWidth;
    d->fFrameH = h < d->fClip.fHeight ? h : d->fClip.fHeight;
    const int32_t fw = d->fFrameW, fh = d->fFrameH;
    const int32_t n = TWWWImage_Frames(image);
    // The number of frames so far is also the index of the new one.
    if (n == 0) {
        if (!TWWWImage_AppendFirstFrameOfKind(image, kind, fw, fh))
            return TOVA_POLL_DONE | TOVA_POLL_ERROR;
        // No earlier frame supplies the part around the image, so it must be cleared.
        if (!covers)
            ClearWhole(image, 0);
        TWWWPixelMap* map = TWWWImage_LockPixelMap(image, 0);
        // An image whose top lies below the screen has nothing above it but the frame.
        map->fValidRows = map->fUpdateRows = Clamp(Scale(d->fTop, fh, H), fh);
        map->fUpdateTop = 0;
        TWWWImage_UnlockPixelMap(image, 0);
        // Frame 0 becomes the base whatever its own disposal says, as nothing earlier exists.
        d->fRestoreFrame = 0;
    } else {
        if (!TWWWImage_AppendFrameOfKind(image, kind, n))
            return TOVA_POLL_DONE | TOVA_POLL_ERROR;
        // The frame before decides what this one starts from. If frame 0 is kept and frame 1 has
        // disposal 3, frame 2 starts as a copy of frame 0; disposal 2 copies frame 1 and clears
        // its area.
        if (d->fPrevDisposal == 3) {
            ComposeFrom(d, image, d->fRestoreFrame, n);
        } else {
            ComposeFrom(d, image, n - 1, n);
            if (d->fPrevDisposal == 2) {
                TWWWPixelMap* map = TWWWImage_LockPixelMap(image, n);
                ClearArea(map, d->fPrevArea);
                TWWWImage_UnlockPixelMap(image, n);
            }
        }
        TWWWPixelMap* map = TWWWImage_LockPixelMap(image, n);
        map->fUpdateTop = 0;
        map->fUpdateRows = Clamp(Scale(d->fTop, fh, H), map->fHeight);
        TWWWImage_UnlockPixelMap(image, n);
        // Must follow the composing above, which still needs the old base. A frame with disposal 3
        // does not become a base itself, and a saved frame is released once replaced.
        if (d->fDisposal != 3) {
            if (d->fRestoreFrame == -1)
                TWWWPixelMap_Finalize(&d->fSavedFrame);
            d->fRestoreFrame = n;
        }
        TWWWImageRecord* img = TWWWImage_Lock(image);
        // A second frame makes this an animation, played once when no loop extension was seen. A
        // limit also applies to endless loops: with 5, a count of 0 becomes 5 and 3 stays 3.
        int32_t loops = 1;
        if (d->fLoopCount != -1) {
            loops = d->fLoopCount;
            const int32_t maxLoops = img->fModule->fMaxLoops;
            if (maxLoops != -1 && (loops == 0 || loops > maxLoops))
                loops = maxLoops;
        }
        img->fLoops = loops;
        TWWWImage_Unlock(image);
    }
    TWWWPixelMap* map = TWWWImage_LockPixelMap(image, n);
    // A stated delay of 7 with a unit of 10 gives 70; a delay of 0 takes the default.
    map->fDelay = d->fDelay ? d->fDelay * d->fClass->fDelayUnit : d->fClass->fDefaultDelay;
    TWWWImage_UnlockPixelMap(image, n);
    // Copied now because Step clears the disposal when this frame is complete.
    d->fPrevDisposal = d->fDisposal;
    d->fX = d->fLeft;
    d->fY = d->fTop;
    d->fPass = 0;
    d->fFrame = n;
    // Disposal 2 clears what the row writer covers: screen pixels mapped by
    // the output size before clipping, less the clip origin.
    if (d->fWidth > 0 && d->fHeight > 0) {
        // The last pixel is mapped and 1 added, rather than mapping the edge. With 10 columns
        // shown in 4, an image 4 wide ends at pixel 3 in column 1, so the edge is 2; mapping 4
        // itself would give 1 and lose a column.
        const int32_t x0 = OutColumn(d, d->fLeft), x1 = OutColumn(d, d->fLeft + d->fWidth - 1) + 1;
        const int32_t y0 = OutRow(d, d->fTop), y1 = OutRow(d, d->fTop + d->fHeight - 1) + 1;
        d->fPrevArea = TRect{x0, y0, x1 - x0, y1 - y0};
    } else {
        d->fPrevArea = TRect{0, 0, 0, 0};
    }
    // Done last, after all error exits, so a refused frame leaves the table unchanged. The colour
    // is put back on completion, because later frames may use the same global table.
    if (d->fTransFlag) {
        d->fSavedColour = d->fActiveTable[d->fTransIndex];
        d->fActiveTable[d->fTransIndex] = kTransparentMarker;
    }
    return TOVA_POLL_CONTINUE;
}

// Moves to the next pixel; true when the frame is complete.
bool Advance(TGIFDecoderRecord* d)
{
    if (++d->fX < d->fLeft + d->fWidth)
        return false;
    d->fX = d->fLeft;
    if (!d->fInterlace)
        return ++d->fY >= d->fTop + d->fHeight;
    int32_t r = d->fY - d->fTop + kPassStep[d->fPass];
    // Passes without rows in a short image are skipped: height 3 gives rows 0, 2, 1.
    while (r >= d->fHeight) {
        if (++d->fPass >= 4) {
            // The pass stays at 3 so that it remains a valid index into the pass tables.
            d->fPass = 3;
            d->fY = d->fTop + d->fHeight;
            return true;
        }
        r = kPassFirst[d->fPass];
    }
    d->fY = d->fTop + r;
    return false;
}


int32_t WriteRows(Call& c, TWWWImage image)
{
    TGIFDecoderRecord* d = c.d;
    TWWWPixelMap* map = TWWWImage_LockPixelMap(image, d->fFrame);
    // Later frames take the image's size; a clip rectangle changed since
    // frame 0 must not lead writes past it.
    const int32_t fw = d->fFrameW < map->fWidth ? d->fFrameW : map->fWidth;
    const int32_t fh = d->fFrameH < map->fHeight ? d->fFrameH : map->fHeight;
    uint8_t* pixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(map, nullptr, nullptr));
    const int32_t rowBytes = map->fWidth * 4;
    const bool firstFrame = d->fFrame == 0;
    // Where this call starts, kept for the update band at the end.
    const int32_t u0 = Clamp(OutRow(d, d->fY), fh);
    const int32_t p0 = d->fPass;
    const int32_t bottom = d->fTop + d->fHeight;
    const uint8_t* head = c.At();
    const uint8_t* tail = c.data + d->fWindowEnd;
    // An image without area is complete before any code is decoded.
    bool complete = d->fWidth <= 0 || d->fHeight <= 0;
    int32_t result = TOVA_POLL_CONTINUE;
    while (!complete && pixels) {
        int32_t count = 0;
        const int32_t r = LZWDecoder_Decode(&d->fLZW, &head, tail, d->fCodeBuf, &count, d->fAllData);
        if (r == TOVA_LZW_NEEDDATA) {
            result = TOVA_POLL_WAIT;
            break;
        }
        if (r == TOVA_LZW_CORRUPT) {
            result = TOVA_POLL_DONE | TOVA_POLL_ERROR;
            break;
        }
        if (r == TOVA_LZW_END) {
            complete = true;  // an early end code completes the frame
            if (firstFrame)
                ClearUnreached(d, map);
            break;
        }
        // The decoder leaves its codes last pixel first, so they are taken from the end. Codes
        // beyond the last pixel are dropped.
        for (int32_t i = count - 1; i >= 0 && !complete; --i) {
            const uint32_t value = d->fActiveTable[d->fCodeBuf[i]];
            // The first frame stores the marker as a pixel; later frames skip it, so the composed
            // background shows through.
            if (firstFrame || value != kTransparentMarker) {
                const int32_t ox = Scale(d->fX, d->fOutW, d->fScreenW) - d->fClip.fX;
                if (ox >= 0 && ox < fw) {
                    int32_t oy = OutRow(d, d->fY);
                    int32_t oyEnd = oy + 1;
                    if (d->fInterlace) {
                        TOVA_ASSERT(d->fY < bottom);
                        // In a later frame with transparency rows are not repeated: a finer pass
                        // may have a transparent pixel there, which would not bring back the
                        // background covered by the repeat.
                        const int32_t fill = !firstFrame && d->fTransFlag ? 1 : kPassFill[d->fPass];
                        const int32_t yEnd = d->fY + fill < bottom ? d->fY + fill : bottom;
                        const int32_t scaled = OutRow(d, yEnd);
                        // The row takes at least one output row, and more when its repeat scales
                        // to more: 8 rows at half size fill 4.
                        if (scaled > oyEnd)
                            oyEnd = scaled;
                    }
                    if (oy < 0)
                        oy = 0;
                    if (oyEnd > fh)
                        oyEnd = fh;
                    for (int32_t y = oy; y < oyEnd; ++y)
                        std::memcpy(pixels + static_cast<size_t>(y) * rowBytes + static_cast<size_t>(ox) * 4, &value,
                                    4);
                }
            }
            complete = Advance(d);
        }
    }
    // Stored as an offset, since the content may have moved by the next call.
    d->fConsumed = static_cast<int32_t>(head - c.data);
    int32_t u1, p1 = d->fPass;
    int32_t written;  // below the last row touched, the row in progress included
    if (complete) {
        u1 = written = fh;
        p1 = d->fInterlace ? 3 : 0;
    } else {
        u1 = written = Clamp(OutRow(d, d->fY), fh);
        // A row in progress is repainted but not yet counted as valid, so the two ends differ
        // here.
        if (d->fX > d->fLeft) {
            const int32_t fill = d->fInterlace ? (!firstFrame && d->fTransFlag ? 1 : kPassFill[d->fPass]) : 1;
            const int32_t rowEnd = OutRow(d, d->fY + fill < bottom ? d->fY + fill : bottom);
            written = Clamp(rowEnd > u1 ? rowEnd : u1 + 1, fh);
        }
    }
    // A pass that wraps within the call wrote rows above u0 too.
    if (d->fInterlace && p1 > p0)
        ImageDecoder_AddUpdateRows(map, 0, fh);
    else
        ImageDecoder_AddUpdateRows(map, u0, written);
    // The first pass, with its repeats, has covered the whole height once it is over.
    if (d->fInterlace && (p1 > 0 || complete))
        map->fValidRows = fh;
    else if (u1 > map->fValidRows)
        map->fValidRows = u1;
    // Reached with another code when the frame is complete or the codes are corrupt; either way no
    // more pixels come.
    if (result != TOVA_POLL_WAIT)
        map->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED;
    if (pixels)
        TWWWPixelMap_UnlockPixel(map);
    TWWWImage_UnlockPixelMap(image, d->fFrame);
    // Tested after the unlocking, so the failure path releases the map as well.
    if (!pixels)
        return TOVA_POLL_DONE | TOVA_POLL_ERROR;
    if (complete)
        return TOVA_POLL_FRAME;
    return result;
}

// Returns 0 to go on; any other code ends the call. Header and block states test for all their
// bytes before they move the offset, so after a wait they start over from the same place.
int32_t Step(Call& c, TWWWImage image)
{
    TGIFDecoderRecord* d = c.d;
    const uint8_t* p = c.At();
    switch (d->fState) {
    case 0:
        if (c.Left() < 6)
            return c.Short();
        if (std::memcmp(p, "GIF87a", 6) != 0 && std::memcmp(p, "GIF89a", 6) != 0)
            return TOVA_POLL_DONE | TOVA_POLL_ERROR;
        d->fConsumed += 6;
        d->fState = 1;
        return 0;
    case 1:
        if (c.Left() < 7)
            return c.Short();
        d->fScreenW = Le16(p);
        d->fScreenH = Le16(p + 2);
        d->fGlobalFlag = (p[4] & 0x80) != 0;
        // The low three bits give the number of entries as a power of two, from 2 for 0 to 256 for
        // 7.
        d->fGlobalSize = 1 << ((p[4] & 7) + 1);
        d->fConsumed += 7;
        d->fState = d->fGlobalFlag ? 2 : 3;
        // Screen sizes are divisors below: a zero side is no image.
        if (d->fScreenW == 0 || d->fScreenH == 0)
            return TOVA_POLL_DONE | TOVA_POLL_ERROR;
        return 0;
    case 2:
        if (c.Left() < 3 * d->fGlobalSize)
            return c.Short();
        ReadTable(d->fGlobalTable, p, d->fGlobalSize);
        d->fConsumed += 3 * d->fGlobalSize;
        d->fState = 3;
        return 0;
    case 3:
        if (c.Left() < 1)
            return c.Short();
        d->fConsumed += 1;
        // 0x21 starts an extension, 0x2C an image, and 0x3B ends the file.
        if (p[0] == 0x21)
            d->fState = 4;
        else if (p[0] == 0x2C)
            d->fState = 5;
        else if (p[0] == 0x3B)
            d->fState = 12;
        else
            return TOVA_POLL_DONE | TOVA_POLL_ERROR;
        return 0;
    case 4:
        if (c.Left() < 1)
            return c.Short();
        d->fConsumed += 1;
        // 0xF9 is the graphic control and 0xFF an application extension; the others are skipped
        // block by block.
        d->fState = p[0] == 0xF9 ? 6 : p[0] == 0xFF ? 7 : 11;
        return 0;
    case 5:
        if (c.Left() < 9)
            return c.Short();
        d->fLeft = Le16(p);
        d->fTop = Le16(p + 2);
        d->fWidth = Le16(p + 4);
        d->fHeight = Le16(p + 6);
        d->fLocalFlag = (p[8] & 0x80) != 0;
        d->fInterlace = (p[8] & 0x40) != 0;
        d->fLocalSize = 1 << ((p[8] & 7) + 1);
        d->fActiveTable = d->fLocalFlag ? d->fLocalTable : d->fGlobalTable;
        d->fConsumed += 9;
        d->fState = d->fLocalFlag ? 8 : 9;
        return 0;
    case 6:
        // Takes the length byte, four data bytes and the closing zero together, so no skipping is
        // needed afterwards.
        if (c.Left() < 6)
            return c.Short();
        // Flags of 0x09 mean disposal 2 with a transparent index.
        d->fDisposal = (p[1] >> 2) & 7;
        d->fTransFlag = p[1] & 1;
        d->fDelay = Le16(p + 2);
        d->fTransIndex = p[4];
        d->fConsumed += 6;
        d->fState = 3;
        return 0;
    case 7: {
        if (c.Left() < 1)
            return c.Short();
        const int32_t n = p[0];
        if (c.Left() < n + 1)
            return c.Short();
        // The length test comes first, so the 11 compared bytes lie inside the block that has
        // arrived.
        if (n <= 10 || std::memcmp(p + 1, "NETSCAPE2.0", 11) != 0) {
            d->fConsumed += n + 1;
            d->fState = 11;
            return 0;
        }
        if (c.Left() < n + 2)
            return c.Short();
        const int32_t len = p[n + 1];
        if (c.Left() < n + 2 + len)
            return c.Short();
        // The first loop extension counts and later ones are ignored. The length test covers the
        // id byte and the two count bytes behind it.
        if (len > 2 && d->fLoopCount == -1) {
            const int32_t v = Le16(p + n + 3);
            // The file states repeats, kept here as total plays: 3 becomes 4, and 0 stays endless.
            d->fLoopCount = v > 0 ? v + 1 : 0;
        }
        d->fConsumed += n + 2 + len;
        d->fState = 11;
        return 0;
    }
    case 8:
        if (c.Left() < 3 * d->fLocalSize)
            return c.Short();
        ReadTable(d->fLocalTable, p, d->fLocalSize);
        d->fConsumed += 3 * d->fLocalSize;
        d->fState = 9;
        return 0;
    case 9: {
        if (c.Left() < 1)
            return c.Short();
        const int32_t r = SetUpFrame(d, image, p[0]);
        if (r != 0)
            return r;
        // The code size byte is taken only after the set-up worked.
        d->fConsumed += 1;
        d->fState = 10;
        return 0;
    }
    case 10: {
        const int32_t r = WriteRows(c, image);
        if (r == TOVA_POLL_FRAME) {
            // Put back only on completion; across a wait the marker stays in the table for the
            // rest of the image.
            if (d->fTransFlag)
                d->fActiveTable[d->fTransIndex] = d->fSavedColour;
            // A graphic control extension applies to one image, so the next one starts without its
            // values.
            d->fDisposal = d->fTransFlag = d->fDelay = 0;
            d->fState = 11;
        }
        return r;
    }
    case 11: {
        for (;;) {
            if (c.Left() < 1)
                return c.Short();
            const int32_t len = c.At()[0];
            if (c.Left() < 1 + len)
                return c.Short();
            // Each block is used up by itself, so a wait within a long chain does not repeat the
            // earlier ones.
            d->fConsumed += 1 + len;
            if (len == 0) {
                d->fState = 3;
                return 0;
            }
        }
    }
    case 12:
        return TOVA_POLL_DONE;
    default:
        return TOVA_POLL_DONE | TOVA_POLL_ERROR;
    }
}

int32_t Progress(TImageDecoder self, TWWWImage image, const uint8_t* data, int32_t avail, int32_t total,
                 int32_t out_w, int32_t out_h)
{
    TovaLocked<TGIFDecoderRecord, tova_handle> locked(self);
    TGIFDecoderRecord* d = locked.get();
    if (d->fState == kFinished)
        return d->fFinalCode;
    d->fImage = image;
    // Header and block states must fit their whole need into this window, or they would ask for
    // more for ever. The largest is a 256-entry table of 768 bytes.
    d->fWindowEnd = avail - d->fConsumed > TOVA_DECODER_WINDOW ? d->fConsumed + TOVA_DECODER_WINDOW : avail;
    d->fAllData = d->fWindowEnd == total;
    // The first request holds, so that frames share one output size.
    if (d->fReqWidth < -1 && out_w >= -1)
        d->fReqWidth = out_w;
    if (d->fReqHeight < -1 && out_h >= -1)
        d->fReqHeight = out_h;
    d->fActiveTable = d->fLocalFlag ? d->fLocalTable : d->fGlobalTable;
    Call c{d, data};
    int32_t code;
    do
        code = Step(c, image);
    while (code == 0);
    if (code & TOVA_POLL_DONE) {
        const int32_t frames = TWWWImage_Frames(image);
        // A proper end without a single picture is still an error.
        if (frames == 0)
            code = TOVA_POLL_DONE | TOVA_POLL_ERROR;
        TWWWImageRecord* img = TWWWImage_Lock(image);
        // The count was left open for a second frame; none came, so this is a still image.
        if (frames > 0 && img->fLoops == -1) {
            TOVA_ASSERT(img->fFrames == 1);
            img->fLoops = -2;
        }
        TWWWImage_Unlock(image);
        d->fState = kFinished;
        // A failed decoder keeps saying so; only a clean end answers plain done.
        d->fFinalCode = code & TOVA_POLL_ERROR ? TOVA_POLL_DONE | TOVA_POLL_ERROR : TOVA_POLL_DONE;
    }
    // The window ran out, not the content, so the caller can call again at once without new data.
    if (code == TOVA_POLL_WAIT && d->fWindowEnd < avail)
        return TOVA_POLL_CONTINUE;
    return code;
}

}  // namespace

void GIFDecoder_Initialize(TGIFDecoderClass* cls)
{
    cls->fBase = TImageDecoderClass{GetSize, New, Delete, Progress, SetClipRect, TidyFrame};
    // GIF counts delays in hundredths of a second, so 10 turns them into milliseconds.
    cls->fDelayUnit = 10;
    cls->fDefaultDelay = 100;
}

void GIFDecoder_Finalize(TGIFDecoderClass*) {}
