// GIF decoder and its LZW decoder: loops, delays, composition, interlace, corruption, resumption.
#include "decoder_test_support.h"

#include "tova/libcodec/tova_decoder_gif.h"
#include "tova/libcodec/tova_decoder_lzw.h"

namespace {

constexpr uint32_t kT = 0xFF000000u;  // the transparent marker
const std::vector<uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

// One image of a built file, used by MakeGif. Whole fills in the usual case, and tests then change
// single fields.
struct GifImage {
    int32_t left = 0, top = 0, w = 0, h = 0;
    bool interlace = false;
    std::vector<uint8_t> indices;  // row by row
    int32_t disposal = -1;         // -1: no graphic control extension
    int32_t delay = 0;
    // Written together with disposal and delay in the graphic control extension, so it has no
    // effect while disposal is -1.
    int32_t trans = -1;
    // When not empty these replace the indices and go out in stream order, so an interlaced image
    // given by codes must already list its pixels pass by pass.
    std::vector<int32_t> codes;    // raw 3-bit codes in place of the indices
    size_t firstBlock = 255;       // bytes of the first data sub-block
};

// Low byte first: 300 becomes 2C 01.
void Put16(Bytes& b, int32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// Codes of width 3 (minimum size 2) that never widen: a clear before every two pixels.
std::vector<int32_t> PlainCodes(const std::vector<uint8_t>& pixels)
{
    std::vector<int32_t> codes;
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Codes 0 to 3 are pixels, 4 clears and 5 ends, so the first free code is 6. The second
        // pixel after a clear adds code 6; a third would add 7 and widen the codes to 4 bits.
        // Pixels 1, 2, 3 become 4, 1, 2, 4, 3, 5.
        if (i % 2 == 0)
            codes.push_back(4);
        codes.push_back(pixels[i]);
    }
    codes.push_back(5);
    return codes;
}

std::vector<uint8_t> InterlaceOrder(const std::vector<uint8_t>& rows, int32_t w, int32_t h)
{
    std::vector<uint8_t> out;
    // The four passes of GIF interlacing. For 7 rows the order is 0, then 4, then 2 and 6, then 1,
    // 3 and 5; a pass whose first row lies beyond the height adds nothing.
    const int32_t first[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int32_t p = 0; p < 4; ++p)
        for (int32_t y = first[p]; y < h; y += step[p])
            for (int32_t x = 0; x < w; ++x)
                out.push_back(rows[static_cast<size_t>(y * w + x)]);
    return out;
}

// Writes header, palette and loop block once, then for each image its control extension,
// descriptor and packed codes. A loop below 0 leaves the loop block out, while 0 is written, since
// it means endless.
Bytes MakeGif(int32_t W, int32_t H, const std::vector<GifImage>& images, int32_t loop = -1, bool trailer = true)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, W);
    Put16(b, H);
    b.insert(b.end(), {0x81, 0, 0});  // global table of 4 entries
    for (uint32_t c : kPalette)
        b.insert(b.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
    if (loop >= 0) {
        b.insert(b.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1});
        Put16(b, loop);
        b.push_back(0);
    }
    for (const GifImage& im : images) {
        // The disposal sits above bit 1 of the flag byte and bit 0 says that a transparent index
        // follows: disposal 2 with transparency gives 9.
        if (im.disposal >= 0) {
            b.insert(b.end(), {0x21, 0xF9, 4, static_cast<uint8_t>((im.disposal << 2) | (im.trans >= 0 ? 1 : 0))});
            Put16(b, im.delay);
            b.insert(b.end(), {static_cast<uint8_t>(im.trans >= 0 ? im.trans : 0), 0});
        }
        b.push_back(0x2C);
        Put16(b, im.left);
        Put16(b, im.top);
        Put16(b, im.w);
        Put16(b, im.h);
        // Sets just the interlace bit. There is no local colour table, so the images share the
        // global one.
        b.push_back(im.interlace ? 0x40 : 0);
        // A minimum code size of 2 makes the codes start at 3 bits, the fixed width used by the
        // packing below.
        b.push_back(2);
        const std::vector<int32_t> codes =
            !im.codes.empty() ? im.codes
                              : PlainCodes(im.interlace ? InterlaceOrder(im.indices, im.w, im.h) : im.indices);
        Bytes packed;
        uint32_t bits = 0;
        int32_t count = 0;
        for (int32_t c : codes) {
            // Codes are packed from the lowest bit up: 4 followed by 1 gives 4 | 1 << 3 = 0x0C.
            // The width stays at 3, so raw codes must not fill the table so far that a decoder
            // would expect 4 bits.
            bits |= static_cast<uint32_t>(c) << count;
            count += 3;
            while (count >= 8) {
                packed.push_back(static_cast<uint8_t>(bits));
                bits >>= 8;
                count -= 8;
            }
        }
        // The bits left over still need a byte of their own; its upper bits stay 0.
        if (count > 0)
            packed.push_back(static_cast<uint8_t>(bits));
        size_t at = 0;
        // Sub-block lengths are one byte, so firstBlock has to lie between 1 and 255; with 0 the
        // loop would not advance. It sets where the first block ends, and the later ones take up
        // to 255 bytes.
        size_t limit = im.firstBlock;
        while (at < packed.size()) {
            const size_t n = std::min(limit, packed.size() - at);
            b.push_back(static_cast<uint8_t>(n));
            b.insert(b.end(), packed.begin() + static_cast<long>(at), packed.begin() + static_cast<long>(at + n));
            at += n;
            limit = 255;
        }
        // A sub-block of length 0 ends the image data.
        b.push_back(0);
    }
    if (trailer)
        b.push_back(0x3B);
    return b;
}

// An image filled with one index, placed at the corner. With the default disposal no control
// extension is written, so a delay passed along would be lost.
GifImage Whole(int32_t w, int32_t h, uint8_t index, int32_t disposal = -1, int32_t delay = 0)
{
    GifImage im;
    im.w = w;
    im.h = h;
    im.indices.assign(static_cast<size_t>(w * h), index);
    im.disposal = disposal;
    im.delay = delay;
    return im;
}

class GIFDecoderTest : public DecoderTest {
protected:
    void SetUp() override
    {
        DecoderTest::SetUp();
        GIFDecoder_Initialize(&fClass);
    }
    // TGIFDecoderClass holds the general class as its member fBase, and the calls shared with
    // other decoders take a pointer to that part.
    TImageDecoderClass* Cls() { return &fClass.fBase; }
    TGIFDecoderClass fClass{};
};

TEST_F(GIFDecoderTest, SizeProbe)
{
    const Bytes gif = MakeGif(200, 100, {Whole(200, 100, 1)});
    int32_t w = 0, h = 0;
    // The signature and the screen descriptor take 6 + 7 = 13 bytes. With 12 the answer depends on
    // whether more can come: unknown total, so wait; a total of 12, so bad.
    EXPECT_EQ(ImageDecoder_GetSize(Cls(), gif.data(), 12, -1, -1, -1, &w, &h), TOVA_IMAGESIZE_NEEDDATA);
    EXPECT_EQ(ImageDecoder_GetSize(Cls(), gif.data(), 12, 12, -1, -1, &w, &h), TOVA_IMAGESIZE_BAD);
    ASSERT_EQ(ImageDecoder_GetSize(Cls(), gif.data(), 13, -1, 50, -1, &w, &h), TOVA_IMAGESIZE_KNOWN);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 25);
    Bytes bad = gif;
    // Turns the signature into GIF88a, which is neither of the two known versions.
    bad[4] = '8';
    EXPECT_EQ(ImageDecoder_GetSize(Cls(), bad.data(), 20, -1, -1, -1, &w, &h), TOVA_IMAGESIZE_BAD);
}

// A netscape value of -1 writes no loop block, and a maxLoops of -1 sets no cap. The last field is
// the expected result.
struct LoopCase {
    const char* name;
    int32_t frames, netscape, maxLoops, loops;
};

TEST_F(GIFDecoderTest, LoopCounts)
{
    // The number in the file counts repeats after the first showing, so 3 becomes 4 plays. 0 stays
    // 0 for endless, and a cap of 2 replaces both. Without a block an animation plays once.
    const LoopCase cases[] = {
        {"still image", 1, -1, -1, -2},
        {"two frames without loop block", 2, -1, -1, 1},
        {"endless", 2, 0, -1, 0},
        {"three repeats play four times", 2, 3, -1, 4},
        {"endless capped", 2, 0, 2, 2},
        {"repeats capped", 2, 3, 2, 2},
    };
    for (const LoopCase& c : cases) {
        // The cap belongs to the image class, so it has to be set before Run decodes the file.
        fImages.fMaxLoops = c.maxLoops;
        std::vector<GifImage> images(static_cast<size_t>(c.frames), Whole(4, 2, 1, 1, 0));
        const Decoded d = Run(Cls(), MakeGif(4, 2, images, c.netscape), 0);
        EXPECT_EQ(d.code, TOVA_POLL_DONE) << c.name;
        EXPECT_EQ(static_cast<int32_t>(d.frames.size()), c.frames) << c.name;
        EXPECT_EQ(d.loops, c.loops) << c.name;
    }
}

TEST_F(GIFDecoderTest, DelaysAndSecondLoopBlock)
{
    // The three frames have a delay of 0, no control extension at all, and a delay of 5 hundredths
    // of a second.
    std::vector<GifImage> images = {Whole(2, 2, 1, 1, 0), Whole(2, 2, 2), Whole(2, 2, 3, 1, 5)};
    Bytes gif = MakeGif(2, 2, images, 3);
    // A second loop block before the trailer changes nothing.
    const Bytes second = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 9, 0, 0};
    // end() - 1 is the trailer, so the extra block still lies inside the file and is read.
    gif.insert(gif.end() - 1, second.begin(), second.end());
    const Decoded d = Run(Cls(), gif, 0);
    ASSERT_EQ(d.frames.size(), 3u);
    // Both a zero and a missing delay become 100, while 5 hundredths become 50 milliseconds.
    EXPECT_EQ(d.frames[0].delay, 100);
    EXPECT_EQ(d.frames[1].delay, 100);
    EXPECT_EQ(d.frames[2].delay, 50);
    // From the first block's 3 repeats; the second block's 9 would have given 10.
    EXPECT_EQ(d.loops, 4);
    EXPECT_EQ(d.frames[2].At(1, 1), kPalette[3]);
}

TEST_F(GIFDecoderTest, PartialFrameIsClearedAndLaterFramesCompose)
{
    // Covers columns and rows 5 to 14 and leaves a border of the 20 x 20 screen untouched. Its
    // disposal of 2 takes effect before the next frame.
    GifImage inner = Whole(10, 10, 2, 2);
    inner.left = inner.top = 5;
    GifImage spot = Whole(2, 2, 3, 0);
    spot.left = spot.top = 0;
    GifImage holey = Whole(20, 20, 1, 1);
    holey.trans = 1;  // fully transparent: shows what lies below
    const Decoded d = Run(Cls(), MakeGif(20, 20, {inner, spot, holey}), 0);
    ASSERT_EQ(d.frames.size(), 3u);
    // The first image leaves part of the screen uncovered, so the frame needs a type that can hold
    // transparency.
    EXPECT_EQ(d.frames[0].type, TOVA_WWWPIXMAP_ARGB32);
    EXPECT_EQ(d.frames[0].At(0, 0), kT);
    EXPECT_EQ(d.frames[0].At(5, 5), kPalette[2]);
    EXPECT_EQ(d.frames[0].At(15, 15), kT);
    // Disposal 2 of frame 0 clears its rectangle before frame 1 is drawn.
    EXPECT_EQ(d.frames[1].At(5, 5), kT);
    EXPECT_EQ(d.frames[1].At(1, 1), kPalette[3]);
    EXPECT_EQ(d.frames[2].At(1, 1), kPalette[3]);
    // Inside the cleared rectangle, below a fully transparent image: nothing has been drawn there
    // since, so it stays transparent.
    EXPECT_EQ(d.frames[2].At(10, 10), kT);
    for (const Frame& f : d.frames)
        EXPECT_TRUE(f.flag & TOVA_WWWPIXMAP_FLAG_DECODED);
}

TEST_F(GIFDecoderTest, RestoreToPreviousOutlivesTidying)
{
    GifImage base = Whole(4, 4, 1, 1);
    GifImage over = Whole(4, 4, 2, 3);   // restored afterwards
    // Covers just the 2 x 2 corner, so pixel (3, 3) shows what the disposal of the second frame
    // restored.
    GifImage last = Whole(2, 2, 3, 1);
    const Bytes gif = MakeGif(4, 4, {base, over, last});
    // Tidy each frame as soon as the next one is complete, as a consumer does.
    int32_t tidied = 0;
    const TWWWImage image = WWWImage_New(&fImages);
    const TImageDecoder dec = ImageDecoder_New(Cls());
    int32_t code = 0;
    // The limit of 20 calls keeps a decoder that makes no progress from hanging the test; the
    // check of code below then fails.
    for (int i = 0; i < 20 && !(code & TOVA_POLL_DONE); ++i) {
        code = TImageDecoder_Progress(dec, image, gif.data(), static_cast<int32_t>(gif.size()),
                                      static_cast<int32_t>(gif.size()), -1, -1);
        // Just frame 0 is tidied, and not before a later frame exists. The decoder must have its
        // own copy of those pixels if it needs them for the restore.
        while (tidied < TWWWImage_Frames(image) - 1 && tidied < 1)
            TImageDecoder_TidyFrame(dec, image, tidied++);
    }
    EXPECT_EQ(code, TOVA_POLL_DONE);
    ASSERT_EQ(TWWWImage_Frames(image), 3);
    const Frame f = ReadFrame(image, 2);
    EXPECT_EQ(f.At(0, 0), kPalette[3]);
    EXPECT_EQ(f.At(3, 3), kPalette[1]);  // frame 0's pixels, kept after it was tidied
    TImageDecoder_Delete(dec);
    TWWWImage_Delete(image);
}

TEST_F(GIFDecoderTest, InterlacedRowsFillDownAfterTheFirstPass)
{
    GifImage im;
    im.w = 1;
    im.h = 16;
    im.interlace = true;
    // Row 0 and row 8 (the first pass) alone in the first sub-block: eight
    // 3-bit codes are three whole bytes.
    im.codes = {4, 1, 2, 4, 4, 4, 4, 4};
    // The 14 rows of the later passes, all of index 3, again with a clear before every two pixels
    // so that the width stays at 3.
    for (int32_t i = 0; i < 14; ++i) {
        if (i % 2 == 0)
            im.codes.push_back(4);
        im.codes.push_back(3);
    }
    im.codes.push_back(5);
    im.firstBlock = 3;
    bool sawFirstPass = false;
    // Growing byte by byte makes the decoder wait between the sub-blocks, so the callback gets to
    // see the frame after the first pass alone.
    const Decoded d = Run(Cls(), MakeGif(1, 16, {im}), 1, -1, -1, -2, [&](TWWWImage image, int32_t code) {
        if (sawFirstPass || TWWWImage_Frames(image) == 0 || code != TOVA_POLL_WAIT)
            return;
        const Frame f = ReadFrame(image, 0);
        // Earlier calls may show a frame that is not filled yet; the check waits for the moment
        // when the rows of the first pass have been spread over the full height.
        if (f.validRows != 16)
            return;
        sawFirstPass = true;
        // Row 0 stands in for rows 1 to 7 and row 8 for rows 9 to 15 until later passes bring the
        // real ones.
        for (int32_t y = 0; y < 16; ++y)
            EXPECT_EQ(f.At(0, y), kPalette[y < 8 ? 1 : 2]) << y;
        EXPECT_EQ(f.updateTop, 0);
        EXPECT_GE(f.updateRows, 16);
    });
    EXPECT_TRUE(sawFirstPass);
    EXPECT_EQ(d.code, TOVA_POLL_DONE);
    ASSERT_EQ(d.frames.size(), 1u);
    EXPECT_EQ(d.frames[0].At(0, 0), kPalette[1]);
    EXPECT_EQ(d.frames[0].At(0, 8), kPalette[2]);
    // Row 1 belongs to the last pass, which must overwrite the copy of row 0.
    EXPECT_EQ(d.frames[0].At(0, 1), kPalette[3]);
}

// The list row may be shorter than the 3-pixel image; the pixels it leaves out are not checked.
struct CodeCase {
    const char* name;
    std::vector<int32_t> codes;
    int32_t code;
    std::vector<uint32_t> row;
};

TEST_F(GIFDecoderTest, CodeStreams)
{
    // After the clear and pixel 1 the next free code is 6. Code 6 then means the previous string
    // plus its own first pixel, 1 1, which fills the row of three. Code 7 at the same point refers
    // to nothing yet, so decoding stops with an error and just the first pixel is known.
    const CodeCase cases[] = {
        {"KwKwK: a code equal to the next code", {4, 1, 6, 5}, TOVA_POLL_DONE, {kPalette[1], kPalette[1], kPalette[1]}},
        {"a code above the next code is corrupt", {4, 1, 7, 5}, TOVA_POLL_DONE | TOVA_POLL_ERROR, {kPalette[1]}},
        // The pixels never reached are cleared, not left as the block held them.
        {"end code before the frame is full", {4, 2, 5}, TOVA_POLL_DONE, {kPalette[2], kT, kT}},
    };
    for (const CodeCase& c : cases) {
        GifImage im;
        im.w = 3;
        im.h = 1;
        im.codes = c.codes;
        const Decoded d = Run(Cls(), MakeGif(3, 1, {im}), 0);
        EXPECT_EQ(d.code, c.code) << c.name;
        ASSERT_EQ(d.frames.size(), 1u) << c.name;
        EXPECT_TRUE(d.frames[0].flag & TOVA_WWWPIXMAP_FLAG_DECODED) << c.name;
        for (size_t x = 0; x < c.row.size(); ++x)
            EXPECT_EQ(d.frames[0].At(static_cast<int32_t>(x), 0), c.row[x]) << c.name << " x " << x;
        // A failed decoder keeps answering the failure.
        EXPECT_EQ(fAgain, c.code & TOVA_POLL_ERROR ? (TOVA_POLL_DONE | TOVA_POLL_ERROR) : TOVA_POLL_DONE) << c.name;
    }
}

TEST_F(GIFDecoderTest, DataEndingInsideAnImage)
{
    const Bytes gif = MakeGif(32, 32, {Whole(32, 32, 1)});
    // Takes off more than the end markers, so the data stop in the middle of the pixel codes.
    const Bytes cut(gif.begin(), gif.begin() + static_cast<long>(gif.size() - 100));
    // Giving the full length as the total tells the decoder that more is to come: it waits and
    // leaves the frame undecoded.
    const Decoded waiting = Run(Cls(), cut, 0, -1, -1, static_cast<int32_t>(gif.size()));
    EXPECT_EQ(waiting.code, TOVA_POLL_WAIT);
    ASSERT_EQ(waiting.frames.size(), 1u);
    EXPECT_FALSE(waiting.frames[0].flag & TOVA_WWWPIXMAP_FLAG_DECODED);
    EXPECT_GT(waiting.frames[0].validRows, 0);
    // Without that total the input ends here. The same bytes now fail, but the frame is marked
    // decoded so that the rows received can be shown.
    const Decoded failed = Run(Cls(), cut, 0);
    EXPECT_EQ(failed.code, TOVA_POLL_DONE | TOVA_POLL_ERROR);
    ASSERT_EQ(failed.frames.size(), 1u);
    EXPECT_TRUE(failed.frames[0].flag & TOVA_WWWPIXMAP_FLAG_DECODED);
    EXPECT_EQ(fAgain, TOVA_POLL_DONE | TOVA_POLL_ERROR);
    // No image at all is a failure too.
    EXPECT_EQ(Run(Cls(), MakeGif(8, 8, {}), 0).code, TOVA_POLL_DONE | TOVA_POLL_ERROR);
}

TEST_F(GIFDecoderTest, WindowAsksToBeCalledAgain)
{
    std::vector<uint8_t> pixels(200 * 100);
    // Neighbouring pixels differ and the pattern shifts from row to row, so a position lost
    // between two calls would show in the colours.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>((i * 7 + i / 200) % 4);
    GifImage im = Whole(200, 100, 0);
    im.indices = pixels;
    const Bytes gif = MakeGif(200, 100, {im});
    // The test means something only while the file is longer than two windows; if the window
    // grows, the image has to grow too.
    ASSERT_GT(gif.size(), 2u * TOVA_DECODER_WINDOW);
    std::vector<int32_t> codes;
    const Decoded d = Run(Cls(), gif, 0, -1, -1, -2, [&](TWWWImage, int32_t code) { codes.push_back(code); });
    EXPECT_EQ(d.code, TOVA_POLL_DONE);
    ASSERT_GE(codes.size(), 3u);
    // All bytes were there from the start, so the decoder stopped because of its window and asks
    // for another call instead of waiting for data.
    EXPECT_EQ(codes[0], TOVA_POLL_CONTINUE);
    for (int32_t y = 0; y < 100; y += 13)
        EXPECT_EQ(d.frames[0].At(y, y), kPalette[pixels[static_cast<size_t>(y * 200 + y)]]);
}

TEST_F(GIFDecoderTest, BytewiseEqualsWholeAndScales)
{
    GifImage a = Whole(9, 7, 0, 1, 3);
    for (size_t i = 0; i < a.indices.size(); ++i)
        a.indices[i] = static_cast<uint8_t>(i % 4);
    a.interlace = true;
    GifImage b = Whole(4, 3, 2, 2, 0);
    b.left = 3;
    b.top = 2;
    // Index 0 is transparent in this image, so frame 1 keeps pixels of frame 0 inside the
    // rectangle too.
    b.trans = 0;
    b.indices = {0, 2, 2, 0, 2, 0, 0, 2, 1, 1, 1, 1};
    GifImage c = Whole(9, 7, 3, 1);
    c.trans = 3;
    // Index 10 in rows of 9 is pixel (1, 1), the single one this otherwise transparent image
    // draws.
    c.indices[10] = 1;
    const Bytes gif = MakeGif(9, 7, {a, b, c}, 0);
    // Unscaled, limited by width alone, and limited on both sides; the scaled sizes do not divide
    // 9 x 7 evenly.
    for (const auto& size : {std::pair<int32_t, int32_t>{-1, -1}, {4, -1}, {5, 3}}) {
        const Decoded whole = Run(Cls(), gif, 0, size.first, size.second);
        const Decoded bytewise = Run(Cls(), gif, 1, size.first, size.second);
        EXPECT_EQ(whole.code, TOVA_POLL_DONE);
        EXPECT_EQ(bytewise.code, TOVA_POLL_DONE);
        ASSERT_EQ(whole.frames.size(), 3u);
        ASSERT_EQ(bytewise.frames.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            ExpectSamePixels(bytewise.frames[i], whole.frames[i], "frame " + std::to_string(i));
        if (size.first == -1) {
            EXPECT_EQ(whole.frames[0].At(1, 0), kPalette[1]);
            EXPECT_EQ(whole.frames[2].At(1, 1), kPalette[1]);
            // Pixel (0, 0) lies outside the rectangle of the second image, so disposal leaves it
            // alone and the transparent third image lets it through.
            EXPECT_EQ(whole.frames[2].At(0, 0), whole.frames[1].At(0, 0));
        } else {
            EXPECT_EQ(whole.frames[0].width, size.first);
        }
    }
}

TEST(LZWDecoder, RefusesWideMinimumAndNeedsWholeBlocks)
{
    static TLZWState state;
    // Codes start one bit wider than the minimum size and end at 12 bits, so 11 is the largest
    // minimum that fits.
    EXPECT_FALSE(LZWDecoder_Initialize(&state, 12));
    EXPECT_TRUE(LZWDecoder_Initialize(&state, 11));
    ASSERT_TRUE(LZWDecoder_Initialize(&state, 2));
    // One sub-block of one byte: clear (4) then 1, in 3-bit codes: 0b001'100.
    const uint8_t data[] = {1, 0x0C, 0};
    const uint8_t* head = data;
    uint8_t out[TOVA_LZW_CODES];
    int32_t count = 0;
    // Just the length byte is at hand. The call must leave head where it was, so that it can be
    // repeated once the block is complete.
    EXPECT_EQ(LZWDecoder_Decode(&state, &head, data + 1, out, &count, tova_false), TOVA_LZW_NEEDDATA);
    EXPECT_EQ(head, data);
    // With the whole sub-block available, the clear code is consumed without output and the same
    // call goes on to return pixel 1.
    EXPECT_EQ(LZWDecoder_Decode(&state, &head, data + 2, out, &count, tova_false), TOVA_LZW_CODE);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(head, data + 2);
    EXPECT_EQ(LZWDecoder_StateSize(), static_cast<int32_t>(sizeof(TLZWState)));
}

// Clear, 1, 2, 6 ("1 2", which fills code 7 and widens the codes to 4 bits),
// then 8, the next code: "1 2" followed by its own first byte; then the end.
TEST(LZWDecoder, NextCodeRepeatsTheFirstByteOfALongerStringAfterWidening)
{
    static TLZWState state;
    ASSERT_TRUE(LZWDecoder_Initialize(&state, 2));
    // Packed from the lowest bit: 4, 1 and 2 give the first 0x8C; 6 at bit 9 and the 4-bit 8 at
    // bit 12 give the second; the end code 5, now also 4 bits, is the third byte.
    const uint8_t data[] = {3, 0x8C, 0x8C, 0x05, 0};
    const uint8_t* head = data;
    // Each call yields the string of one code. The last one has three bytes because code 8 is used
    // before its entry is complete.
    const std::vector<std::vector<uint8_t>> strings = {{1}, {2}, {1, 2}, {1, 2, 1}};
    uint8_t out[TOVA_LZW_CODES];
    for (const std::vector<uint8_t>& expected : strings) {
        int32_t count = 0;
        ASSERT_EQ(LZWDecoder_Decode(&state, &head, data + sizeof data, out, &count, tova_true), TOVA_LZW_CODE);
        // The buffer holds the string last byte first.
        const std::vector<uint8_t> got(std::make_reverse_iterator(out + count), std::make_reverse_iterator(out));
        EXPECT_EQ(got, expected);
    }
    int32_t count = 0;
    EXPECT_EQ(LZWDecoder_Decode(&state, &head, data + sizeof data, out, &count, tova_true), TOVA_LZW_END);
}

}  // namespace

namespace {

TEST_F(GIFDecoderTest, ClipRectangleKeepsOnlyItsPixels)
{
    GifImage im = Whole(6, 4, 0);
    // The index is (column + row) modulo 4, so shifting the rectangle by one pixel in either
    // direction changes the colours.
    for (size_t i = 0; i < im.indices.size(); ++i)
        im.indices[i] = static_cast<uint8_t>((i % 6 + i / 6) % 4);
    // Left 2, top 1, width 3, height 2. The frame takes the size of the rectangle, and its pixel
    // (0, 0) is source pixel (2, 1), index 3.
    const TRect clip{2, 1, 3, 2};
    const Decoded d = Run(Cls(), MakeGif(6, 4, {im}), 1, -1, -1, -2, nullptr,
                          [&](TImageDecoder dec) { EXPECT_EQ(TImageDecoder_SetClipRect(dec, &clip), 0); });
    ASSERT_EQ(d.frames.size(), 1u);
    ASSERT_EQ(d.frames[0].width, 3);
    ASSERT_EQ(d.frames[0].height, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(d.frames[0].At(x, y), kPalette[static_cast<size_t>((x + 2 + y + 1) % 4)]) << x << "," << y;
    EXPECT_EQ(d.frames[0].validRows, 2);
}

TEST_F(GIFDecoderTest, ClipRectangleWithDisposal2ClearsWhatWasWritten)
{
    // Screen 8 x 8 shown at 4 x 4, clipped to the 2 x 2 at (1, 1): the
    // 4 x 4 image at the screen's corner lands on frame pixel (0, 0) only.
    GifImage back = Whole(8, 8, 1);
    GifImage corner = Whole(4, 4, 2, 2);
    // At half size the dot falls on (3, 3), outside the rectangle, so the third frame shows
    // nothing but the effect of the disposal before it.
    GifImage dot = Whole(1, 1, 3, 0);
    dot.left = dot.top = 7;
    // Given in the scaled 4 x 4 picture, not in screen pixels: it covers columns and rows 1 and 2
    // there.
    const TRect clip{1, 1, 2, 2};
    const Decoded d = Run(Cls(), MakeGif(8, 8, {back, corner, dot}), 0, 4, 4, -2, nullptr,
                          [&](TImageDecoder dec) { TImageDecoder_SetClipRect(dec, &clip); });
    ASSERT_EQ(d.frames.size(), 3u);
    EXPECT_EQ(d.frames[1].At(0, 0), kPalette[2]);
    EXPECT_EQ(d.frames[1].At(1, 1), kPalette[1]);
    // Cleared by the disposal of the corner image, while its three neighbours keep the background,
    // because the part of the image that was clipped away must not be cleared either.
    EXPECT_EQ(d.frames[2].At(0, 0), kT);
    EXPECT_EQ(d.frames[2].At(1, 0), kPalette[1]);
    EXPECT_EQ(d.frames[2].At(1, 1), kPalette[1]);
}

TEST_F(GIFDecoderTest, BandAndValidRowsStayInsideTheFrame)
{
    // Interlaced passes that wrap within one call, and an image whose top
    // lies below the screen; the consumer takes the band after each call or
    // lets it grow.
    GifImage tall;
    tall.w = 6;
    tall.h = 200;
    tall.interlace = true;
    tall.firstBlock = 100;  // sub-blocks end inside passes
    // Every row differs from the rows that the coarser passes filled it with.
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 6; ++x)
            tall.indices.push_back(static_cast<uint8_t>((y + y / 4 + x) % 4));
    // Starts at row 40 of a screen of 29 rows, so none of it is visible; it comes both before and
    // after a normal image.
    GifImage below = Whole(4, 4, 2, 1);
    below.top = 40;
    const Bytes interlaced = MakeGif(6, 200, {tall});
    const Bytes offScreen = MakeGif(6, 29, {below, Whole(6, 29, 3, 1), below});
    for (const Bytes* gif : {&interlaced, &offScreen})
        for (bool take : {true, false})
            for (int32_t step : {7, 23, 40}) {
                SCOPED_TRACE(std::string(gif == &interlaced ? "interlaced" : "below the screen") +
                             (take ? " band taken" : " band kept") + " step " + std::to_string(step));
                // BandWatcher counts its findings here after each call, and one check at the end
                // covers the whole run.
                int32_t faults = 0;
                const Decoded d = Run(Cls(), *gif, step, -1, -1, -2, BandWatcher(&faults, take));
                EXPECT_EQ(d.code, TOVA_POLL_DONE);
                EXPECT_EQ(faults, 0);
            }
}

TEST_F(GIFDecoderTest, OptimizedFramesTakeTheNativeType)
{
    const Decoded plain = Run(Cls(), MakeGif(2, 2, {Whole(2, 2, 1)}), 0);
    ASSERT_EQ(plain.frames.size(), 1u);
    // An opaque image covering the whole screen needs no transparency, unlike the partly covered
    // one tested above.
    EXPECT_EQ(plain.frames[0].type, TOVA_WWWPIXMAP_RGB32);
    const TWWWImage image = WWWImage_New(&fImages);
    const TImageDecoder dec = ImageDecoder_New(Cls());
    const Bytes gif = MakeGif(2, 2, {Whole(2, 2, 1)});
    int32_t code = 0;
    // Calls again until DONE, since a call may return before the file is finished.
    while (!(code & TOVA_POLL_DONE))
        code = TImageDecoder_Progress(dec, image, gif.data(), static_cast<int32_t>(gif.size()),
                                      static_cast<int32_t>(gif.size()), -1, -1);
    // The decoder goes first; the finished image no longer depends on it and can be counted,
    // optimised and read.
    TImageDecoder_Delete(dec);
    EXPECT_EQ(TWWWImage_DecodedFrames(image), 1);
    EXPECT_TRUE(TWWWImage_Optimize(image));
    const Frame f = ReadFrame(image, 0);
    EXPECT_EQ(f.type, TOVA_WWWPIXMAP_RGB16);
    // Index 1 is 0xFF0000, and full red in 5-6-5 bits is 0xF800.
    EXPECT_EQ(f.At(1, 1), 0xF800u);
    TWWWImage_Delete(image);
}

}  // namespace
