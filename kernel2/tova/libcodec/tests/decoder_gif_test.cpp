// The GIF decoder: frames, loops, delays, disposal, transparency, interlace,
// scaling, clipping, pieces and failures.
#include "codec_test_support.h"
#include "gif_writer.h"

#include <algorithm>

using namespace tova2;

namespace {

// Black, red, green and blue for indices 0 to 3. Its 4 * 3 = 12 bytes are part of the file offsets
// worked out in the tests below, so another number of colours would shift them.
const std::vector<uint32_t> kTable = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

// One colour over the whole block. The index count is fixed here: a caller that changes width or
// height afterwards has to adjust the indices itself.
GifFrame Full(int32_t w, int32_t h, uint8_t index)
{
    GifFrame f;
    f.width = w;
    f.height = h;
    f.indices.assign(static_cast<size_t>(w * h), index);
    return f;
}

class GIFTest : public CodecTest {
protected:
    void SetUp() override
    {
        // The base comes first: it initialises the settings from which NewImage makes its images.
        CodecTest::SetUp();
        GIFDecoder_Initialize(&fClass);
    }
    TImageDecoderClass fClass{};
};

TEST_F(GIFTest, ClassWordsAndSizes)
{
    EXPECT_EQ(fClass.fDelayUnit, 10);
    EXPECT_EQ(fClass.fDefaultDelay, 100);
    const std::vector<uint8_t> file = MakeGif(200, 100, kTable, {Full(1, 1, 0)});
    // Requested size, then the size expected for the 200 x 100 screen. A side of -1 follows from
    // the other by the screen's ratio: height 50 gives width 50 * 200 / 100 = 100. Width 1 would
    // give height 0 and is raised to 1. Two given sides are taken as they are, 20 x 20, but a
    // request beyond the screen gives the screen's own size.
    struct Case {
        int32_t rw, rh, w, h;
    } cases[] = {{-1, 50, 100, 50}, {20, 20, 20, 20}, {-1, -1, 200, 100}, {100, -1, 100, 50},
                 {-1, 1000, 200, 100}, {300, 300, 200, 100}, {1, -1, 1, 1}, {-1, 1, 2, 1}};
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        // 13 bytes are the signature and the screen descriptor; the size needs nothing behind
        // them, not even the colour table.
        EXPECT_EQ(ImageDecoder_GetSize(&fClass, file.data(), 13, -1, c.rw, c.rh, &w, &h), 1);
        EXPECT_EQ(w, c.w) << c.rw << "x" << c.rh;
        EXPECT_EQ(h, c.h) << c.rw << "x" << c.rh;
    }
    int32_t w = 0, h = 0;
    // One byte short: 0 while the total is unknown, 3 once 12 bytes are known to be all.
    EXPECT_EQ(ImageDecoder_GetSize(&fClass, file.data(), 12, -1, -1, -1, &w, &h), 0);
    EXPECT_EQ(ImageDecoder_GetSize(&fClass, file.data(), 12, 12, -1, -1, &w, &h), 3);
    std::vector<uint8_t> zero = file;
    // Bytes 6 and 7 are the screen's width, low byte first.
    zero[6] = zero[7] = 0;
    EXPECT_EQ(ImageDecoder_GetSize(&fClass, zero.data(), 13, -1, -1, -1, &w, &h), 3);
}

TEST_F(GIFTest, LoopCountsAndDelays)
{
    struct Case {
        const char* name;
        // The file counts repeats and the image counts showings, so 2 becomes 3, while 0 stays 0,
        // for ever. A bound of -1 is none; a bound of 2 turns both "for ever" and 5 + 1 = 6 into
        // 2, and a bound of 5 leaves 1 + 1 = 2 alone.
        int32_t loops, blocks, frames, maxLoops, want;
    } cases[] = {
        {"for ever", 0, 1, 2, -1, 0},       {"twice more", 2, 1, 2, -1, 3},   {"second block ignored", 2, 2, 2, -1, 3},
        {"no block", -1, 0, 2, -1, 1},      {"still", -1, 0, 1, -1, -2},      {"bounded for ever", 0, 1, 2, 2, 2},
        {"bounded count", 5, 1, 2, 2, 2},   {"under the bound", 1, 1, 2, 5, 2},
    };
    for (const Case& c : cases) {
        // Set before NewImage below, which hands these settings to the new image.
        fSettings.fMaxLoops = c.maxLoops;
        std::vector<GifFrame> frames;
        for (int32_t i = 0; i < c.frames; ++i) {
            frames.push_back(Full(2, 2, static_cast<uint8_t>(i)));
            // Delay 0 takes the class's default, 100; delay 5 is multiplied by the unit of 10 and
            // gives 50.
            frames.back().delay = i == 0 ? 0 : 5;
            frames.back().control = true;
        }
        const tova_handle image = NewImage();
        EXPECT_EQ(Decode(&fClass, image, MakeGif(2, 2, kTable, frames, c.loops, c.blocks), 4096), 1) << c.name;
        EXPECT_EQ(TWWWImage_Frames(image), c.frames) << c.name;
        EXPECT_EQ(TWWWImage_Loops(image), c.want) << c.name;
        EXPECT_EQ(TWWWImage_LockPixelMap(image, 0)->fDelay, 100);
        TWWWImage_UnlockPixelMap(image, 0);
        if (c.frames > 1) {
            EXPECT_EQ(TWWWImage_LockPixelMap(image, 1)->fDelay, 50);
            TWWWImage_UnlockPixelMap(image, 1);
        }
    }
}

// Two frames: a small transparent one over the first, then disposal 2.
std::vector<uint8_t> Animation()
{
    // Disposal 2 clears this block's area before the next frame is drawn, here the whole screen.
    GifFrame a = Full(4, 4, 1);
    a.disposal = 2;
    GifFrame b;
    b.left = 1;
    b.top = 1;
    b.width = 2;
    b.height = 2;
    // Green at (1,1) and black at (2,2); the two pixels of index 3 between them are not drawn.
    b.indices = {2, 3, 3, 0};
    b.transparent = 3;
    b.disposal = 3;
    GifFrame c;
    c.left = 3;
    c.top = 3;
    c.width = 1;
    c.height = 1;
    // Index 3 was frame 1's transparent colour: here it is blue again.
    c.indices = {3};
    // Row y is filled with index y % 4. After the cut to four rows below, the picture is one line
    // each of black, red, green and blue, so a line put in the wrong place changes the pixels.
    GifFrame i = Full(4, 9, 0);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 4; ++x)
            i.indices[static_cast<size_t>(y * 4 + x)] = static_cast<uint8_t>(y % 4);
    i.interlaced = true;
    i.height = 4;
    // Keeps the indices in step with the new height: 4 * 4 = 16.
    i.indices.resize(16);
    return MakeGif(4, 4, kTable, {a, b, c, i}, 0);
}

TEST_F(GIFTest, FramesFollowDisposalAndTransparency)
{
    const tova_handle image = NewImage();
    ASSERT_EQ(Decode(&fClass, image, Animation(), 4096), 1);
    ASSERT_EQ(TWWWImage_Frames(image), 4);
    // A cleared pixel, T, has its top byte set while drawn black, K, is 0, so the two can be told
    // apart.
    const uint32_t R = 0xFF0000, G = 0x00FF00, T = 0xFF000000, K = 0;
    EXPECT_EQ(FramePixels(image, 0), std::vector<uint32_t>(16, R));
    // Frame 1: frame 0's area cleared (disposal 2), the block drawn, its
    // transparent pixel left as the copy had it.
    EXPECT_EQ(FramePixels(image, 1), (std::vector<uint32_t>{T, T, T, T, T, G, T, T, T, T, K, T, T, T, T, T}));
    // Frame 2: frame 1 had disposal 3: back to the restore point, frame 0.
    std::vector<uint32_t> two(16, R);
    // Pixel 15 is (3,3), the place of the one-pixel block.
    two[15] = 0x0000FF;
    EXPECT_EQ(FramePixels(image, 2), two);
    const TWWWPixelMap* first = TWWWImage_LockPixelMap(image, 0);
    // The map type is chosen per frame: the first covers the screen with opaque pixels, the second
    // has see-through ones and needs the alpha type.
    EXPECT_EQ(first->fPixelMapType, TOVA_WWWPIXMAP_RGB32);
    EXPECT_NE(first->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DECODED, 0u);
    TWWWImage_UnlockPixelMap(image, 0);
    const TWWWPixelMap* second = TWWWImage_LockPixelMap(image, 1);
    EXPECT_EQ(second->fPixelMapType, TOVA_WWWPIXMAP_ARGB32);
    TWWWImage_UnlockPixelMap(image, 1);
    EXPECT_EQ(TWWWImage_Loops(image), 0);
}

TEST_F(GIFTest, OneByteAtATimeGivesTheSamePixels)
{
    const std::vector<uint8_t> file = Animation();
    const tova_handle whole = NewImage();
    ASSERT_EQ(Decode(&fClass, whole, file, file.size()), 1);
    // Decode copies the data to a new buffer for each call, so these runs also show that the
    // decoder resumes by position and not by address.
    for (size_t chunk : {size_t{1}, size_t{3}}) {
        const tova_handle bytes = NewImage();
        ASSERT_EQ(Decode(&fClass, bytes, file, chunk), 1);
        ASSERT_EQ(TWWWImage_Frames(bytes), 4);
        for (int32_t f = 0; f < 4; ++f)
            EXPECT_EQ(FramePixels(bytes, f), FramePixels(whole, f)) << f;
    }
}

TEST_F(GIFTest, InterlacedFirstFrameShowsTheWholeHeightAfterPassOne)
{
    GifFrame f = Full(1, 16, 0);
    // The comparison adds 0 or 1: index 1, red, for rows 0 to 7 and index 2, green, for rows 8 to
    // 15. Pass one brings just rows 0 and 8, one of each colour.
    for (int32_t y = 0; y < 16; ++y)
        f.indices[static_cast<size_t>(y)] = static_cast<uint8_t>(1 + (y >= 8));
    f.interlaced = true;
    const std::vector<uint8_t> file = MakeGif(1, 16, kTable, {f});
    // Header, table, descriptor, root size, then the first sub-block: its
    // literal codes hold rows 0 and 8 (pass one) and two more.
    const int32_t upToFirstBlock = 13 + 12 + 10 + 1 + 1 + 7;
    // The count above is 44 bytes. It has to reach the end of the sub-block, because the
    // decompressor takes one only whole while more data is to come.
    const tova_handle image = NewImage();
    const tova_handle decoder = ImageDecoder_New(&fClass);
    EXPECT_EQ(TImageDecoder_Progress(decoder, image, file.data(), upToFirstBlock, static_cast<int32_t>(file.size()),
                                     -1, -1),
              2);
    const std::vector<uint32_t> now = FramePixels(image, 0);
    // Rows 0 and 8 have each been spread over the eight lines from their own, which already gives
    // the final picture.
    for (int32_t y = 0; y < 16; ++y)
        EXPECT_EQ(now[static_cast<size_t>(y)], y < 8 ? 0xFF0000u : 0x00FF00u) << y;
    const TWWWPixelMap* map = TWWWImage_LockPixelMap(image, 0);
    // The filled lines count as decoded, although the frame's data has not ended.
    EXPECT_EQ(map->fDecodedLines, 16);
    TWWWImage_UnlockPixelMap(image, 0);
    TImageDecoder_Delete(decoder);
}

TEST_F(GIFTest, InterlacedLinesFillTheLinesBelowThemUntilLaterPasses)
{
    // Row 0 red, rows 1-7 green, rows 8-15 blue; one-byte sub-blocks.
    GifFrame f = Full(1, 16, 2);
    f.indices[0] = 1;
    for (int32_t y = 8; y < 16; ++y)
        f.indices[static_cast<size_t>(y)] = 3;
    f.interlaced = true;
    // The last argument makes each sub-block one data byte, so the test can stop between two
    // codes' bytes. With root size 2 a code has 3 bits, and the five codes named below take 15 of
    // the 16 bits in two bytes.
    const std::vector<uint8_t> file = MakeGif(1, 16, kTable, {f}, -1, 1, 1);
    // Two data bytes: clear, rows 0 and 8 (pass one), clear and row 4 (pass two).
    const int32_t upTo = 13 + 12 + 10 + 1 + 2 + 2;
    const tova_handle image = NewImage();
    const tova_handle decoder = ImageDecoder_New(&fClass);
    EXPECT_EQ(TImageDecoder_Progress(decoder, image, file.data(), upTo, static_cast<int32_t>(file.size()), -1, -1), 2);
    const uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;
    EXPECT_EQ(FramePixels(image, 0), (std::vector<uint32_t>{R, R, R, R, G, G, G, G, B, B, B, B, B, B, B, B}));
    TImageDecoder_Delete(decoder);
}

TEST_F(GIFTest, ScalingAndClippingPlacePixels)
{
    GifFrame f = Full(4, 4, 0);
    // Each row reads black, red, green, blue.
    for (int32_t i = 0; i < 16; ++i)
        f.indices[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 4);
    const std::vector<uint8_t> file = MakeGif(4, 4, kTable, {f});
    const tova_handle half = NewImage();
    // Columns 0 and 1 both land on output column 0, where red replaces black; columns 2 and 3 land
    // on column 1, where blue replaces green.
    ASSERT_EQ(Decode(&fClass, half, file, file.size(), 2, 2), 1);
    EXPECT_EQ(TWWWImage_Width(half), 2);
    // Later pixels that land on the same output pixel win.
    EXPECT_EQ(FramePixels(half, 0), (std::vector<uint32_t>{0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF}));
    const tova_handle clipped = NewImage();
    // The clip reaches below the four-line screen and is cut there: columns 1 and 2 and rows 1 to
    // 3 remain, a red and green frame of 2 x 3.
    const TRect clip{1, 1, 2, 5};
    ASSERT_EQ(Decode(&fClass, clipped, file, file.size(), -1, -1, &clip), 1);
    EXPECT_EQ(TWWWImage_Width(clipped), 2);
    EXPECT_EQ(TWWWImage_Height(clipped), 3);
    EXPECT_EQ(FramePixels(clipped, 0), (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00}));
}

TEST_F(GIFTest, LocalTablesServeTheirBlockOnly)
{
    GifFrame a = Full(2, 1, 1);
    // Eight entries against the global four, so index 7 exists only in this table.
    a.local = {0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777, 0x888888};
    a.indices = {7, 1};
    GifFrame b = Full(2, 1, 1);
    const tova_handle image = NewImage();
    ASSERT_EQ(Decode(&fClass, image, MakeGif(2, 1, kTable, {a, b}), 3), 1);
    EXPECT_EQ(FramePixels(image, 0), (std::vector<uint32_t>{0x888888, 0x222222}));
    // Index 1 is red again from the global table; a local table still in use would give 0x222222.
    EXPECT_EQ(FramePixels(image, 1), (std::vector<uint32_t>{0xFF0000, 0xFF0000}));
}

TEST_F(GIFTest, BrokenStreamsFailAndKeepTheirFrames)
{
    const std::vector<uint8_t> good = MakeGif(2, 2, kTable, {Full(2, 2, 1), Full(2, 2, 2)});
    std::vector<uint8_t> signature = good;
    // Turns the version digit into one that no GIF has: "GIF88a".
    signature[4] = '8';
    // The second frame's root size (after its descriptor) made 12.
    std::vector<uint8_t> root = good;
    // The search starts behind the first frame's 10-byte descriptor and root size byte, at 13 + 12
    // + 11 = 36, and so passes over the first 0x2C. It relies on the first frame's data holding no
    // 0x2C byte.
    const size_t secondDescriptor = static_cast<size_t>(
        std::find(good.begin() + 13 + 12 + 11, good.end(), 0x2C) - good.begin());
    // LZWDecoder_Initialize refuses a root size above 11. The second frame has not been added by
    // then, so one frame is expected.
    root[secondDescriptor + 10] = 12;
    std::vector<uint8_t> badCode = good;
    // Offset 10 is the root size, 11 the sub-block's length, 12 the first data byte. The low three
    // bits of 0x3F give code 7, but with root size 2 the next free code after the start is 6, so
    // it is refused as a bad code.
    badCode[secondDescriptor + 12] = 0x3F;  // codes far beyond the table
    std::vector<uint8_t> cut(good.begin(), good.end() - 6);
    // Pixels are placed by dividing by the screen's size.
    std::vector<uint8_t> noScreen = good;
    noScreen[6] = noScreen[7] = 0;
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int32_t frames;
    } cases[] = {{"signature", signature, 0}, {"root size", root, 1}, {"bad code", badCode, 2}, {"cut", cut, 2}, {"screen width 0", noScreen, 0}};
    for (const Case& c : cases) {
        const tova_handle image = NewImage();
        EXPECT_EQ(Decode(&fClass, image, c.file, c.file.size()), 3) << c.name;
        EXPECT_EQ(TWWWImage_Frames(image), c.frames) << c.name;
        if (c.frames > 0) {
            // The first frame was complete before the fault in the second and keeps its red
            // pixels.
            EXPECT_EQ(FramePixels(image, 0), std::vector<uint32_t>(4, 0xFF0000)) << c.name;
        }
    }
}

TEST_F(GIFTest, ARestorePointTidiedAwayStaysWithTheDecoder)
{
    GifFrame a = Full(2, 1, 1);
    GifFrame b = Full(2, 1, 2);
    b.disposal = 3;
    GifFrame c = Full(1, 1, 0);
    c.left = 1;
    const std::vector<uint8_t> file = MakeGif(2, 1, kTable, {a, b, c});
    const tova_handle image = NewImage();
    const tova_handle decoder = ImageDecoder_New(&fClass);
    const auto n = static_cast<int32_t>(file.size());
    // Each call finishes at most one frame and answers 4, even with the whole file at hand; the
    // end is a separate answer, 1.
    EXPECT_EQ(TImageDecoder_Progress(decoder, image, file.data(), n, n, -1, -1), 4);
    EXPECT_EQ(TImageDecoder_Progress(decoder, image, file.data(), n, n, -1, -1), 4);
    // Frame 1 restores to frame 0, which the user no longer shows.
    TImageDecoder_TidyFrame(decoder, image, 0);
    // Only frame 1 still counts as decoded.
    EXPECT_EQ(TWWWImage_DecodedFrames(image), 1);
    EXPECT_EQ(TImageDecoder_Progress(decoder, image, file.data(), n, n, -1, -1), 4);
    // The left pixel is frame 0's red, though the image no longer holds that frame's pixels; the
    // right one is the new black block.
    EXPECT_EQ(FramePixels(image, 2), (std::vector<uint32_t>{0xFF0000, 0x000000}));
    EXPECT_EQ(TImageDecoder_Progress(decoder, image, file.data(), n, n, -1, -1), 1);
    EXPECT_EQ(TImageDecoder_Progress(decoder, image, file.data(), n, n, -1, -1), 1);
    TImageDecoder_Delete(decoder);
    // Deleted while it holds the restore point: its pixels go with it.
    const tova_handle other = NewImage();
    const tova_handle holder = ImageDecoder_New(&fClass);
    // One call, so only frame 0 has been decoded when it is tidied away.
    EXPECT_EQ(TImageDecoder_Progress(holder, other, file.data(), n, n, -1, -1), 4);
    TImageDecoder_TidyFrame(holder, other, 0);
    TImageDecoder_Delete(holder);
}

}  // namespace

namespace {

// A block placed below the logical screen: its lines fall outside the frame.
TEST_F(GIFTest, LineCountsStayInsideTheFrame)
{
    GifFrame low = Full(2, 2, 1);
    low.top = 64;
    GifFrame second = low;
    second.top = 9;
    // No lines at all: the codes of its data are never placed.
    GifFrame empty = Full(40, 1, 2);
    // The 40 indices stay, so the block carries data without having a line to put it on.
    empty.height = 0;
    const std::vector<uint8_t> file = MakeGif(2, 5, kTable, {empty, low, second});
    std::vector<int32_t> decoded[2];
    // The same file in one-byte steps and whole; the line counts must not depend on the pieces.
    for (size_t chunk : {size_t{1}, file.size()}) {
        const tova_handle image = NewImage();
        const tova_handle decoder = ImageDecoder_New(&fClass);
        const auto n = static_cast<int32_t>(file.size());
        for (int32_t have = 0, answer = 0; !(answer & TOVA_DECODER_ENDED);) {
            // Held at n, so once all bytes are there the calls go on with the full length until
            // the decoder ends.
            have = std::min(n, have + static_cast<int32_t>(chunk));
            answer = TImageDecoder_Progress(decoder, image, file.data(), have, n, -1, -1);
            // Checked after each call and for each frame so far, since a count could leave the
            // frame in the middle of decoding and be right again at the end.
            for (int32_t f = 0; f < TWWWImage_Frames(image); ++f) {
                const TWWWPixelMap* map = TWWWImage_LockPixelMap(image, f);
                EXPECT_LE(map->fDecodedLines, map->fHeight);
                EXPECT_LE(map->fUpdateTop + map->fUpdateLines, map->fHeight);
                TWWWImage_UnlockPixelMap(image, f);
            }
        }
        EXPECT_EQ(TWWWImage_Frames(image), 3);
        for (int32_t f = 0; f < 3; ++f) {
            // Slot 0 takes the counts of the one-byte run, slot 1 those of the whole file.
            decoded[chunk == 1 ? 0 : 1].push_back(TWWWImage_LockPixelMap(image, f)->fDecodedLines);
            TWWWImage_UnlockPixelMap(image, f);
        }
        TImageDecoder_Delete(decoder);
    }
    EXPECT_EQ(decoded[0], decoded[1]);
}

}  // namespace
