// GIF decoder: GIF87a and GIF89a, piece by piece, one frame per image block,
// scaled down and clipped while decoding, with the loop count of the
// "NETSCAPE2.0" block.
#include "tova/ext/lzw/tova_decoder_lzw.h"
#include "tova/libcodec/tova_codec_impl.h"
#include "tova/libcodec/tova_decoder.h"

namespace tova2 {

using namespace codec;

namespace {

// Runs a resumable state machine over content that may arrive in parts. Progress calls Step until
// an answer other than kNext comes: more data wanted, a frame finished, the end, or a failure.
// Step parses one item per state and hands image blocks to SetUpFrame, which builds the new frame
// on an earlier one, and then to DecodePixels, which draws the LZW output into it. Everything
// needed to resume lives in GIFDecoder, and the read position moves only past items that are
// wholly used. TidyFrame may move a frame's pixels into the decoder, because a later frame can
// still be restored from them.
enum : int32_t { kNext = 0, kDone = 1, kMoreData = 2, kFailed = 3, kFrame = 4, kFinished = 13 };
enum : int32_t { kDelayUnit = 10, kDefaultDelay = 100 };
// ReadTable leaves the top byte of its entries 0, so no colour read from the content can equal
// this marker.
constexpr uint32_t kTransparent = 0xFF000000u;

// Positions are offsets from the start of the content: nothing to rebase.
struct GIFDecoder {
    const TImageDecoderClass* fClass;
    // Pixels the LZW decoder has delivered but that are not placed yet. They are taken from the
    // end downwards, and what is left when a call stops is used first by the next one.
    uint8_t fStack[TOVA_LZW_CODES];
    int32_t fStackCount;
    tova_handle fImage;
    // 0 signature, 1 screen descriptor, 2 global table, 3 block introducer, 4 extension label, 5
    // image descriptor, 6 graphic control, 7 application extension, 8 local table, 9 LZW code size
    // and frame set-up, 10 pixels, 11 skipping sub-blocks, 12 end, 13 finished.
    int32_t fState;
    int32_t fColumn;
    int32_t fLine;
    int32_t fFrameCount;
    int32_t fPass;
    int32_t fReqWidth;  // -2 until the first progress call gives them
    int32_t fReqHeight;
    TRect fClip;  // width and height -1: none
    // Set by Progress on entry and cleared before it returns.
    const uint8_t* fData;  // this call's content; not read after the call
    int32_t fPos;
    int32_t fEnd;
    tova_bool fAllData;
    // The block before the current one. Its disposal is carried out only when the next frame is
    // set up.
    int32_t fPrevLeft, fPrevTop, fPrevWidth, fPrevHeight, fPrevDisposal;
    // Owns pixels only while fRestorePoint is -1. Whoever changes fRestorePoint away from -1 must
    // finalize this first.
    TWWWPixelMap fSaved;
    int32_t fRestorePoint;  // -2 none, -1 fSaved, n frame n
    int32_t fScreenWidth, fScreenHeight;
    tova_bool fHasGlobal;
    int32_t fGlobalSize;
    // From here to fDelay: values of the last graphic control extension. They apply to the next
    // image block, and DecodePixels resets those that would otherwise carry over to a block
    // without such an extension.
    int32_t fDisposal;
    tova_bool fUserInput;
    tova_bool fHasTransparent;
    int32_t fTransparentIndex;
    int32_t fDelay;
    int32_t fLeft, fTop, fWidth, fHeight;
    int32_t fLocalSize;
    tova_bool fHasLocal;
    tova_bool fInterlaced;
    // -1 until a loop block is read, 0 when that block says 0, otherwise its count plus one.
    int32_t fLoops;
    uint32_t fGlobal[256];
    uint32_t fLocal[256];
    // The colour that kTransparent replaces in the active table while a frame is decoded.
    uint32_t fSavedEntry;
    // The frame's output: the scaled screen and the clip inside it.
    int32_t fOutWidth, fOutHeight;
    TRect fOutClip;
    TLZWDecoder fLZW;
};

// fHasLocal changes only at the next image descriptor, so the set-up and the end of a frame reach
// the same table.
uint32_t* ActiveTable(GIFDecoder* d) { return d->fHasLocal ? d->fLocal : d->fGlobal; }

// Low byte first: 0x2C 0x01 gives 300.
int32_t U16(const uint8_t* p) { return p[0] | p[1] << 8; }

bool Have(const GIFDecoder* d, int64_t count) { return d->fEnd - d->fPos >= count; }
// Missing bytes are a reason to wait only while more content can come.
int32_t Lacking(const GIFDecoder* d) { return d->fAllData ? kFailed : kMoreData; }

// The size the screen is decoded to for a requested size.
void ScaleScreen(int32_t W, int32_t H, int32_t rw, int32_t rh, int32_t* out_w, int32_t* out_h)
{
    int64_t w = W, h = H;
    // One side given: the other follows in proportion, rounded down. A 300 by 200 screen with
    // height 50 asked for gives 75 by 50.
    if (rw <= 0 && rh >= 1 && rh < H) {
        h = rh;
        w = int64_t{rh} * W / H;
    } else if (rh <= 0 && rw >= 1 && rw < W) {
        w = rw;
        h = int64_t{rw} * H / W;
    } else if (rw >= 1 && rh >= 1) {
        // Both sides given: each is limited by itself, so the proportions may change. 300 by 200
        // with 100 by 400 asked for gives 100 by 200; nothing is ever enlarged.
        w = rw < W ? rw : W;
        h = rh < H ? rh : H;
    }
    *out_w = w < 1 ? 1 : static_cast<int32_t>(w);
    *out_h = h < 1 ? 1 : static_cast<int32_t>(h);
}

int32_t ReadTable(GIFDecoder* d, uint32_t* table, int32_t size)
{
    // The table is read whole or not at all, so a call that runs short leaves fPos at its start
    // and the next call reads it again.
    if (!Have(d, int64_t{size} * 3))
        return Lacking(d);
    const uint8_t* p = d->fData + d->fPos;
    for (int32_t i = 0; i < size; ++i, p += 3)
        table[i] = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    d->fPos += size * 3;
    return kNext;
}

bool IsSignature(const uint8_t* p)
{
    return p[0] == 'G' && p[1] == 'I' && p[2] == 'F' && p[3] == '8' && (p[4] == '7' || p[4] == '9') && p[5] == 'a';
}

// ---- Frame set-up --------------------------------------------------------------------
// A screen edge in the frame's output lines or columns.
int32_t ScaledEdge(int64_t v, int32_t out, int32_t screen) { return static_cast<int32_t>(v * out / screen); }
int32_t ScaledEnd(int64_t e, int32_t out, int32_t screen)
{
    return e <= 0 ? 0 : static_cast<int32_t>((e - 1) * out / screen + 1);
}

// Appends the frame, fills it with the picture it is drawn over and resets the drawing position.
// Every failure returns before the colour table is changed, so only a frame that was set up needs
// its entry put back.
int32_t SetUpFrame(GIFDecoder* d)
{
    const int32_t W = d->fScreenWidth, H = d->fScreenHeight;
    ScaleScreen(W, H, d->fReqWidth, d->fReqHeight, &d->fOutWidth, &d->fOutHeight);
    const TRect whole{0, 0, d->fOutWidth, d->fOutHeight};
    d->fOutClip = d->fClip.fWidth < 0 || d->fClip.fHeight < 0 ? whole : TRect_Intersection(d->fClip, whole);
    const int32_t fw = d->fOutClip.fWidth, fh = d->fOutClip.fHeight;
    // A block smaller than the screen leaves pixels it never writes, which is why a first frame of
    // this sort is cleared below.
    const bool covers = d->fLeft <= 0 && d->fTop <= 0 && d->fWidth >= W && d->fHeight >= H;
    const int32_t kind = d->fHasTransparent || !covers ? 4 : 3;
    // A block may lie below the screen: its top counts no lines beyond the frame.
    int32_t scaledTop = ScaledEdge(d->fTop, fh, H);
    scaledTop = scaledTop < fh ? scaledTop : fh;
    const int32_t n = d->fFrameCount;
    if (n == 0) {
        if (!TWWWImage_AppendFirstFrame(d->fImage, kind, fw, fh))
            return kFailed;
        TWWWPixelMap* map = TWWWImage_LockPixelMap(d->fImage, 0);
        if (d->fHasTransparent)
            map->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_TRANSPARENT;
        if (!covers) {
            const TRect all{0, 0, map->fWidth, map->fHeight};
            TWWWPixelMap_ClearRect(map, &all);
        }
        map->fDecodedLines = scaledTop;
        map->fUpdateLines = scaledTop;
        map->fUpdateTop = 0;
        TWWWImage_UnlockPixelMap(d->fImage, 0);
        // The first frame is the restore point whatever its own disposal, as there is no earlier
        // picture.
        d->fRestorePoint = 0;
    } else {
        if (!TWWWImage_AppendFrame(d->fImage, kind, n))
            return kFailed;
        // Disposal 3 goes back to the picture before the previous frame: from fSaved if TidyFrame
        // has moved it there, else from the frame still in the image. Any other disposal builds on
        // frame n - 1.
        if (d->fPrevDisposal == 3 && d->fRestorePoint == -1) {
            TWWWPixelMap* map = TWWWImage_LockPixelMap(d->fImage, n);
            TWWWPixelMap_CopyToSameType(&d->fSaved, map);
            TWWWImage_UnlockPixelMap(d->fImage, n);
        } else {
            const int32_t from = d->fPrevDisposal == 3 && d->fRestorePoint >= 0 ? d->fRestorePoint : n - 1;
            TWWWImage_CopyFrame(d->fImage, from, n);
        }
        TWWWPixelMap* map = TWWWImage_LockPixelMap(d->fImage, n);
        // Disposal 2 acts here on the new frame's copy, so the previous frame itself keeps its
        // finished picture.
        if (d->fPrevDisposal == 2) {
            TRect r{ScaledEdge(d->fPrevLeft, fw, W), ScaledEdge(d->fPrevTop, fh, H), 0, 0};
            r.fWidth = ScaledEnd(int64_t{d->fPrevLeft} + d->fPrevWidth, fw, W) - r.fX;
            r.fHeight = ScaledEnd(int64_t{d->fPrevTop} + d->fPrevHeight, fh, H) - r.fY;
            r.fX -= d->fOutClip.fX;
            r.fY -= d->fOutClip.fY;
            const TRect all{0, 0, map->fWidth, map->fHeight};
            const TRect cleared = TRect_Intersection(r, all);
            if (cleared.fWidth > 0 && cleared.fHeight > 0)
                TWWWPixelMap_ClearRect(map, &cleared);
        }
        map->fUpdateTop = 0;
        map->fUpdateLines = scaledTop;
        TWWWImage_UnlockPixelMap(d->fImage, n);
        // A frame that will itself be undone cannot become the restore point. If frames 1 and 2
        // both have disposal 3, the point stays at 0, and frames 2 and 3 both start from frame 0.
        if (d->fDisposal != 3) {
            if (d->fRestorePoint == -1)
                TWWWPixelMap_Finalize(&d->fSaved);
            d->fRestorePoint = n;
        }
        TWWWImage* img = TWWWImage_Lock(d->fImage);
        int32_t loops = d->fLoops < 0 ? 1 : d->fLoops;
        const int32_t most = img->fSettings->fMaxLoops;
        // A count of 0 is treated as more than any limit, and a limit of -1 means none. A block
        // that says 9 gives 10 here, and with a limit of 3 the image gets 3. Without a loop block
        // the count is 1 and is not limited.
        if (d->fLoops >= 0 && most != -1 && (loops == 0 || loops > most))
            loops = most;
        img->fLoops = loops;
        TWWWImage_Unlock(d->fImage);
    }
    TWWWPixelMap* map = TWWWImage_LockPixelMap(d->fImage, n);
    // The content counts in hundredths of a second: 5 becomes 50 milliseconds, while 0 becomes the
    // default of 100.
    map->fDelay = d->fDelay == 0 ? kDefaultDelay : d->fDelay * kDelayUnit;
    TWWWImage_UnlockPixelMap(d->fImage, n);
    d->fPrevLeft = d->fLeft;
    d->fPrevTop = d->fTop;
    d->fPrevWidth = d->fWidth;
    d->fPrevHeight = d->fHeight;
    d->fPrevDisposal = d->fDisposal;
    d->fLine = d->fTop;
    d->fColumn = d->fLeft;
    d->fPass = 0;
    // The previous block may have ended with pixels left on the stack; they must not run into this
    // one.
    d->fStackCount = 0;
    d->fFrameCount++;
    // DecodePixels can then recognise transparent pixels by colour alone. The index is one byte
    // and both tables have 256 entries, so it always fits.
    if (d->fHasTransparent) {
        uint32_t* table = ActiveTable(d);
        d->fSavedEntry = table[d->fTransparentIndex];
        table[d->fTransparentIndex] = kTransparent;
    }
    return kNext;
}

// ---- Pixels --------------------------------------------------------------------------
constexpr int32_t kPassStart[4] = {0, 4, 2, 1};
constexpr int32_t kPassStep[4] = {8, 8, 4, 2};
// How many lines a line of each pass stands for until later passes fill in the lines between.
constexpr int32_t kPassHeight[4] = {8, 4, 2, 1};

// Maps a screen line to a row of the clipped output. The result is negative above the clip, so
// callers must limit it.
int32_t OutLine(const GIFDecoder* d, int64_t line)
{
    return static_cast<int32_t>(line * d->fOutHeight / d->fScreenHeight) - d->fOutClip.fY;
}

// Moves to the next line of the frame; false once the frame is complete.
bool NextLine(GIFDecoder* d)
{
    d->fColumn = d->fLeft;
    if (!d->fInterlaced) {
        d->fLine++;
        return d->fLine < d->fTop + d->fHeight;
    }
    d->fLine += kPassStep[d->fPass];
    while (d->fLine >= d->fTop + d->fHeight) {
        if (++d->fPass >= 4)
            return false;
        d->fLine = d->fTop + kPassStart[d->fPass];
    }
    return true;
}

// Draws until the block is complete, the data runs out or the codes are bad. Column, line, pass
// and stack stay in the decoder, so a later call goes on in the middle of a line.
int32_t DecodePixels(GIFDecoder* d)
{
    const int32_t n = d->fFrameCount - 1;
    TWWWPixelMap* map = TWWWImage_LockPixelMap(d->fImage, n);
    const uint32_t* table = ActiveTable(d);
    const bool first = n == 0;
    // Filling the lines below is allowed only where later passes overwrite them. On a later frame,
    // transparent pixels are skipped, so a coarse copy under one would stay visible.
    const int32_t repeat = first || !d->fHasTransparent ? 8 : 1;
    const int32_t startLine = d->fLine, startPass = d->fPass;
    int32_t answer = kNext;
    // A block without lines or columns places nothing; its codes are skipped.
    bool complete = d->fWidth <= 0 || d->fHeight <= 0;
    if (!complete) {
        Locked frame(map);
        const uint8_t* const base = d->fData;
        while (answer == kNext) {
            if (d->fStackCount == 0) {
                const uint8_t* pos = base + d->fPos;
                int32_t count = 0;
                const int32_t r = LZWDecoder_Decode(&d->fLZW, &pos, base + d->fEnd, d->fStack, &count, d->fAllData);
                d->fPos = static_cast<int32_t>(pos - base);
                // An end code before the last pixel still completes the frame; pixels not reached
                // keep what the set-up put there.
                if (r == TOVA_LZW_END) {
                    complete = true;
                    break;
                }
                if (r != TOVA_LZW_PIXELS) {
                    answer = r == TOVA_LZW_MOREDATA ? kMoreData : kFailed;
                    break;
                }
                d->fStackCount = count;
            }
            const uint32_t colour = table[d->fStack[--d->fStackCount]];
            const int32_t ox = static_cast<int32_t>(int64_t{d->fColumn} * d->fOutWidth / d->fScreenWidth) -
                               d->fOutClip.fX;
            int32_t y0 = OutLine(d, d->fLine), y1 = y0 + 1;
            if (d->fInterlaced) {
                const int64_t end = int64_t{d->fLine} + (repeat == 1 ? 1 : kPassHeight[d->fPass]);
                y1 = OutLine(d, end < d->fTop + d->fHeight ? end : int64_t{d->fTop} + d->fHeight);
            }
            // Pixels outside the clip are not stored but still move the position on. The first
            // frame stores the transparent marker itself, since no picture lies beneath it.
            if (frame.Pixels() && ox >= 0 && ox < map->fWidth && (first || colour != kTransparent)) {
                for (int32_t y = y0 < 0 ? 0 : y0; y < y1 && y < map->fHeight; ++y)
                    StorePixel(frame.Pixels() + int64_t{y} * map->fRowBytes + int64_t{ox} * 4, 4, colour);
            }
            if (++d->fColumn >= d->fLeft + d->fWidth && !NextLine(d)) {
                complete = true;
                break;
            }
        }
    }
    // Line bookkeeping: what this call reached, in the frame's lines.
    const auto clamp = [&](int32_t v) { return v < 0 ? 0 : v > map->fHeight ? map->fHeight : v; };
    const int32_t bottom = clamp(OutLine(d, int64_t{d->fTop} + d->fHeight));
    const int32_t from = clamp(OutLine(d, startLine));
    // A line that has been started counts as reached; one with no pixel placed yet does not.
    int32_t reached = complete ? bottom : clamp(OutLine(d, d->fColumn > d->fLeft ? d->fLine + 1 : d->fLine));
    reached = reached < bottom ? reached : bottom;
    if (d->fInterlaced) {
        // Each finished pass may have touched the whole height, so it counts as a full update; the
        // sum is cut to the map further down.
        const int32_t passes = (complete ? 4 : d->fPass) - startPass;
        if (map->fUpdateLines == 0)
            map->fUpdateTop = passes > 0 ? 0 : from;
        if (passes > 0)
            map->fUpdateLines += map->fHeight * passes;
        else if (reached > from)
            map->fUpdateLines += reached - from;
        // After the first pass the full height counts as decoded, although later passes still
        // refine it.
        if (complete || d->fPass > 0)
            reached = map->fHeight;
    } else {
        if (map->fUpdateLines == 0)
            map->fUpdateTop = from;
        if (reached > from)
            map->fUpdateLines += reached - from;
    }
    if (map->fUpdateLines > map->fHeight - map->fUpdateTop)
        map->fUpdateLines = map->fHeight - map->fUpdateTop;
    if (reached > map->fDecodedLines)
        map->fDecodedLines = reached;
    // Also set when the codes are bad: no more pixels will come, and TidyFrame expects the flag.
    if (answer != kMoreData)
        map->fPixelMapFlag |= TOVA_WWWPIXMAP_FLAG_DECODED;
    TWWWImage_UnlockPixelMap(d->fImage, n);
    // The entry is put back before fHasTransparent is cleared, as the global table serves later
    // frames too. The disposal can be reset because the set-up has already copied it to
    // fPrevDisposal.
    if (complete) {
        if (d->fHasTransparent)
            ActiveTable(d)[d->fTransparentIndex] = d->fSavedEntry;
        d->fDisposal = 0;
        d->fHasTransparent = tova_false;
        d->fDelay = 0;
        // The last pixel may come before the block's data ends, so state 11 passes over the
        // remaining sub-blocks.
        d->fState = 11;
        return kFrame;
    }
    return answer;
}

// ---- States --------------------------------------------------------------------------
int32_t Step(GIFDecoder* d)
{
    // Taken anew at each step from this call's content. The states look ahead through it and move
    // fPos only once their item is complete, so after kMoreData the same state can start over.
    const uint8_t* p = d->fData + d->fPos;
    switch (d->fState) {
    case 0:
        if (!Have(d, 6))
            return Lacking(d);
        if (!IsSignature(p))
            return kFailed;
        d->fPos += 6;
        d->fState = 1;
        return kNext;
    case 1:
        if (!Have(d, 7))
            return Lacking(d);
        d->fScreenWidth = U16(p);
        d->fScreenHeight = U16(p + 2);
        // Output positions divide by the screen size.
        if (d->fScreenWidth == 0 || d->fScreenHeight == 0)
            return kFailed;
        d->fHasGlobal = (p[4] & 0x80) ? tova_true : tova_false;
        // Three bits give 2 to 256 entries, which is what the tables can hold.
        d->fGlobalSize = 1 << ((p[4] & 7) + 1);
        d->fPos += 7;
        d->fState = d->fHasGlobal ? 2 : 3;
        return kNext;
    case 2: {
        const int32_t r = ReadTable(d, d->fGlobal, d->fGlobalSize);
        if (r == kNext)
            d->fState = 3;
        return r;
    }
    case 3:
        if (!Have(d, 1))
            return Lacking(d);
        d->fPos += 1;
        // Any byte that starts neither an extension nor an image ends the content, the regular
        // trailer included: state 12 answers kDone.
        d->fState = p[0] == 0x21 ? 4 : p[0] == 0x2C ? 5 : 12;
        return kNext;
    case 4:
        if (!Have(d, 1))
            return Lacking(d);
        d->fPos += 1;
        d->fState = p[0] == 0xF9 ? 6 : p[0] == 0xFF ? 7 : 11;
        return kNext;
    case 5:
        if (!Have(d, 9))
            return Lacking(d);
        d->fLeft = U16(p);
        d->fTop = U16(p + 2);
        d->fWidth = U16(p + 4);
        d->fHeight = U16(p + 6);
        d->fHasLocal = (p[8] & 0x80) ? tova_true : tova_false;
        d->fInterlaced = (p[8] & 0x40) ? tova_true : tova_false;
        d->fLocalSize = 1 << ((p[8] & 7) + 1);
        d->fPos += 9;
        d->fState = d->fHasLocal ? 8 : 9;
        return kNext;
    case 6:
        // Size byte, flags, two delay bytes, transparent index and terminator are taken together,
        // so the next state is 3 and not the sub-block skipper.
        if (!Have(d, 6))
            return Lacking(d);
        d->fDisposal = (p[1] >> 2) & 7;
        d->fUserInput = (p[1] & 2) ? tova_true : tova_false;
        d->fHasTransparent = (p[1] & 1) ? tova_true : tova_false;
        d->fDelay = U16(p + 2);
        d->fTransparentIndex = p[4];
        d->fPos += 6;
        d->fState = 3;
        return kNext;
    case 7: {
        // The length byte may be read only after the first test has shown it is there.
        if (!Have(d, 1) || !Have(d, 1 + int64_t{p[0]}))
            return Lacking(d);
        const int32_t first = p[0];
        const bool loopBlock = first >= 11 && tova_mem_compare(p + 1, "NETSCAPE2.0", 11) == 0;
        int32_t used = 1 + first;
        if (loopBlock) {
            if (!Have(d, used + 1) || !Have(d, used + 1 + int64_t{p[used]}))
                return Lacking(d);
            const int32_t second = p[used];
            // Only the first loop block counts. The value follows the sub-block's length and one
            // identifying byte; 3 is kept as 4, the first showing included.
            if (second > 2 && d->fLoops == -1) {
                const int32_t value = U16(p + used + 2);
                d->fLoops = value == 0 ? 0 : value + 1;
            }
            used += 1 + second;
        }
        d->fPos += used;
        d->fState = 11;
        return kNext;
    }
    case 8: {
        const int32_t r = ReadTable(d, d->fLocal, d->fLocalSize);
        if (r == kNext)
            d->fState = 9;
        return r;
    }
    case 9:
        if (!Have(d, 1))
            return Lacking(d);
        // Comes before the set-up, so that a refused code size does not add a frame.
        if (!LZWDecoder_Initialize(&d->fLZW, p[0]))
            return kFailed;
        d->fPos += 1;
        if (SetUpFrame(d) != kNext)
            return kFailed;
        d->fState = 10;
        return kNext;
    case 10:
        return DecodePixels(d);
    case 11:
        // Each skipped sub-block moves fPos at once, so a long extension need not be present as a
        // whole. A length of 0 ends the run.
        for (;;) {
            if (!Have(d, 1))
                return Lacking(d);
            const int32_t length = d->fData[d->fPos];
            if (length == 0) {
                d->fPos += 1;
                d->fState = 3;
                return kNext;
            }
            if (!Have(d, 1 + int64_t{length}))
                return Lacking(d);
            d->fPos += 1 + length;
        }
    default:
        return kDone;
    }
}

// ---- Class procedures ----------------------------------------------------------------
int32_t GetSize(const uint8_t* in_data, int32_t in_avail, int32_t in_total, int32_t in_req_width,
                int32_t in_req_height, int32_t* out_width, int32_t* out_height)
{
    // 6 bytes of signature and 7 of screen descriptor. Content that is complete but shorter cannot
    // be a GIF.
    if (in_avail < 13)
        return in_avail == in_total ? TOVA_DECODER_SIZE_NOTMINE : TOVA_DECODER_SIZE_MOREDATA;
    if (!IsSignature(in_data))
        return TOVA_DECODER_SIZE_NOTMINE;
    const int32_t W = U16(in_data + 6), H = U16(in_data + 8);
    if (W == 0 || H == 0)
        return TOVA_DECODER_SIZE_NOTMINE;
    // The same scaling as in SetUpFrame, so the size reported here matches the decoded one for the
    // same request, before any clip.
    ScaleScreen(W, H, in_req_width, in_req_height, out_width, out_height);
    return TOVA_DECODER_SIZE_KNOWN;
}

tova_handle New(const TImageDecoderClass* in_class)
{
    GIFDecoder* d = nullptr;
    const tova_handle h = NewDecoderObject(TOVA_MEMFROM_GIF, in_class, &d);
    if (!h)
        return tova_handle_nil;
    // The start values that mark something as not yet known: no loop block, no request, no clip
    // and no restore point.
    d->fLoops = -1;
    d->fReqWidth = -2;
    d->fReqHeight = -2;
    d->fClip = TRect{0, 0, -1, -1};
    d->fRestorePoint = -2;
    TWWWPixelMap_Initialize(&d->fSaved, nullptr);
    tova_std_handle_unlock(h);
    return h;
}

void Delete(tova_handle decoder)
{
    auto* d = static_cast<GIFDecoder*>(tova_std_handle_lock(decoder));
    // At any other value of fRestorePoint the decoder holds no pixels of its own.
    if (d->fRestorePoint == -1)
        TWWWPixelMap_Finalize(&d->fSaved);
    tova_std_handle_unlock(decoder);
    tova_std_handle_free(decoder);
}

int32_t Progress(tova_handle decoder, tova_handle image, const uint8_t* in_data, int32_t in_avail, int32_t in_total,
                 int32_t in_width, int32_t in_height)
{
    auto* d = static_cast<GIFDecoder*>(tova_std_handle_lock(decoder));
    // Later calls get the same answer whether decoding ended well or failed.
    if (d->fState == kFinished) {
        tova_std_handle_unlock(decoder);
        return TOVA_DECODER_ENDED;
    }
    d->fImage = image;
    d->fData = in_data;
    d->fEnd = in_avail;
    d->fAllData = in_avail == in_total ? tova_true : tova_false;
    // The first request with both sides at -1 or more is kept for good, so later calls cannot
    // change the scale between frames.
    if (d->fReqWidth == -2 && in_width >= -1 && in_height >= -1) {
        d->fReqWidth = in_width;
        d->fReqHeight = in_height;
    }
    int32_t answer = kNext;
    while (answer == kNext)
        answer = Step(d);
    if (answer & TOVA_DECODER_ENDED) {
        // An image that ends with its loop count still at -1 never had a second frame set up, and
        // it is marked with -2. Without a frame the image is left alone.
        if (d->fFrameCount > 0) {
            TWWWImage* img = TWWWImage_Lock(image);
            if (img->fLoops == -1) {
                TOVA2_CODEC_CHECK(img->fFrames == 1);
                img->fLoops = -2;
            }
            TWWWImage_Unlock(image);
        }
        d->fState = kFinished;
    }
    d->fData = nullptr;
    tova_std_handle_unlock(decoder);
    return answer;
}

int32_t SetClipRect(tova_handle decoder, const TRect* rect)
{
    auto* d = static_cast<GIFDecoder*>(tova_std_handle_lock(decoder));
    // In output pixels after scaling. It takes effect when the next frame is set up; a frame
    // already being drawn keeps its clip.
    d->fClip = *rect;
    tova_std_handle_unlock(decoder);
    return 0;
}

void TidyFrame(tova_handle decoder, tova_handle image, int32_t in_frame)
{
    // Negative numbers would match the special values of fRestorePoint.
    if (!TOVA2_CODEC_CHECK(in_frame >= 0))
        return;
    auto* d = static_cast<GIFDecoder*>(tova_std_handle_lock(decoder));
    TWWWPixelMap* map = TWWWImage_LockPixelMap(image, in_frame);
    if (TOVA2_CODEC_CHECK(map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED)) {
        // The pixels change owner: the map is copied as it is and then initialised instead of
        // finalized, so that only fSaved still refers to them. Finalizing it here would take away
        // the picture that a frame with disposal 3 goes back to.
        if (in_frame == d->fRestorePoint) {
            // The frame a later one restores to stays with the decoder.
            d->fSaved = *map;
            TWWWPixelMap_Initialize(map, map->fOptions);
            d->fRestorePoint = -1;
        } else {
            TWWWPixelMap_Finalize(map);
        }
    }
    TWWWImage_UnlockPixelMap(image, in_frame);
    tova_std_handle_unlock(decoder);
}

}  // namespace

void GIFDecoder_Initialize(TImageDecoderClass* out_class)
{
    *out_class = TImageDecoderClass{GetSize, New, Delete, Progress, SetClipRect, TidyFrame, kDelayUnit, kDefaultDelay};
}

void GIFDecoder_Finalize(TImageDecoderClass*) {}

}  // namespace tova2
