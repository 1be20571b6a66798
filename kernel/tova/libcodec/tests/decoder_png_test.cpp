// PNG decoder: colour types and transparency, scaling, palette-index mode, failures,
// and the outside suite against libpng's own full decode (and its BMP twins).
#include "decoder_test_support.h"

#include "tova/libcodec/tova_decoder_bmp.h"
#include "tova/libcodec/tova_decoder_libpng.h"

#include <png.h>
#include <zlib.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>

namespace {

// Aggregate filled by position in the tests, so the order width, height, colour type, bit depth,
// interlace is relied on: {10, 2, PNG_COLOR_TYPE_PALETTE, 8} is a ten by two palette picture. What
// is left out stays at a one by one, 8-bit RGB picture without interlace or transparency.
struct PngLayout {
    int32_t w = 1, h = 1, colorType = PNG_COLOR_TYPE_RGB, bitDepth = 8, interlace = PNG_INTERLACE_NONE;
    std::vector<png_color> palette;
    // One alpha per palette entry from entry 0 on. The list may be shorter than the palette, and
    // the entries past its end are opaque.
    std::vector<uint8_t> transAlpha;  // palette tRNS
    // Turns `trans` into a tRNS colour key. It is a separate flag because an all-zero `trans`
    // would itself be a valid key, black.
    bool transColour = false;
    png_color_16 trans{};
};

// libpng hands the file over in many small pieces, so this appends. The io pointer is the vector
// MakePng gave to png_set_write_fn.
void WriteToVector(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// With a null flush function libpng would fall back on its stdio one, which takes the io pointer
// for a FILE, and here it is a vector.
void NoFlush(png_structp) {}

// Rows are libpng's packed rows for the layout.
Bytes MakePng(const PngLayout& s, std::vector<Bytes> rows)
{
    // Declared before setjmp because the write callback keeps its address until png_write_png is
    // through. `rows` needs s.h entries, since libpng reads that many row pointers. It comes by
    // value because libpng wants pointers to non-const bytes.
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error inside libpng's writing comes back here by longjmp. The caller then gets empty
    // bytes and the test is already marked as failed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "writing a test PNG failed";
        return {};
    }
    png_set_write_fn(png, &out, WriteToVector, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.w), static_cast<png_uint_32>(s.h), s.bitDepth, s.colorType,
                 s.interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.transAlpha.empty())
        png_set_tRNS(png, info, s.transAlpha.data(), static_cast<int>(s.transAlpha.size()), nullptr);
    if (s.transColour) {
        // png_set_tRNS takes a non-const pointer, while the layout is const, hence the copy.
        png_color_16 t = s.trans;
        png_set_tRNS(png, info, nullptr, 0, &t);
    }
    std::vector<png_bytep> pointers;
    for (Bytes& r : rows)
        pointers.push_back(r.data());
    png_set_rows(png, info, pointers.data());
    // Writes the header chunks, the image data and IEND in one go. For an Adam7 layout libpng
    // picks the pixels of the passes out of the full rows itself, so callers give the same rows
    // with and without interlace.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// libpng's own sequential decode with the same transformations, as ARGB words
// with the alpha inverted; false when libpng refuses the file.
bool ReferenceDecode(const Bytes& data, Frame* out)
{
    // Read position over the file in memory, reached by the read callback through the io pointer.
    struct Reader {
        const Bytes* data;
        size_t at;
    } reader{&data, 0};
    // The error handler jumps straight back without printing, and warnings are swallowed, because
    // the suite holds files that are meant to fail and a refusal is a normal answer here.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) {
        png_longjmp(p, 1);
    }, [](png_structp, png_const_charp) {});
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep buf, png_size_t n) {
        auto* r = static_cast<Reader*>(png_get_io_ptr(p));
        // Running out of bytes must be raised as a libpng error, which jumps to the setjmp above
        // and makes the decode return false. A plain return would leave libpng with an unfilled
        // buffer.
        if (r->at + n > r->data->size())
            png_error(p, "short");
        std::memcpy(buf, r->data->data() + r->at, n);
        r->at += n;
    });
    // These transformations bring the colour types down to 8-bit samples in three or four
    // channels: 16-bit samples keep their high byte, palettes and small greys are expanded, tRNS
    // becomes an alpha channel and grey becomes RGB. The pixel loop below depends on that.
    png_read_png(png, info, PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_PACKING | PNG_TRANSFORM_EXPAND |
                                PNG_TRANSFORM_GRAY_TO_RGB, nullptr);
    const int channels = png_get_channels(png, info);
    out->width = static_cast<int32_t>(png_get_image_width(png, info));
    out->height = static_cast<int32_t>(png_get_image_height(png, info));
    png_bytepp rows = png_get_rows(png, info);
    out->pixels.clear();
    for (int32_t y = 0; y < out->height; ++y)
        for (int32_t x = 0; x < out->width; ++x) {
            const png_bytep p = rows[y] + x * channels;
            // Frames store alpha as 255 minus the PNG's, so opaque is 0: a file alpha of 0x40
            // gives 0xBF. Three channels mean there is no transparency, which is the same as
            // opaque.
            const uint32_t a = channels == 4 ? 255u - p[3] : 0u;
            out->pixels.push_back((a << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]);
        }
    // The rows belong to the info struct and go with it, so the pixels have to be copied out
    // before this.
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// A directory that can't be opened gives an empty list, the same as one without matches. The
// callers turn both into a skip. A name must be longer than the suffix, so a file called just
// ".png" is left out.
std::vector<std::string> FilesIn(const std::string& dir, const std::string& suffix)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(n);
        }
        closedir(d);
    }
    // readdir promises no order; sorting keeps runs and their failure messages in the same order
    // from one machine to the next.
    std::sort(names.begin(), names.end());
    return names;
}

// RGB rows: red grows along a row, green down the rows, blue is x ^ y.
std::vector<Bytes> GradientRows(uint32_t w, uint32_t h, uint32_t xStep, uint32_t yStep)
{
    std::vector<Bytes> rows;
    for (uint32_t y = 0; y < h; ++y) {
        Bytes r;
        // The products are cut to eight bits, so the steps are chosen to stay below 256: with
        // sixteen columns and a step of 16 the last red is 240. Neighbouring pixels then differ,
        // and a misplaced row or column shows.
        for (uint32_t x = 0; x < w; ++x)
            r.insert(r.end(), {static_cast<uint8_t>(x * xStep), static_cast<uint8_t>(y * yStep), static_cast<uint8_t>(x ^ y)});
        rows.push_back(r);
    }
    return rows;
}

// Puts a PNG decoder class, built afresh for each test, on top of the image modules that the base
// SetUp prepares. `Run` makes its decoders from `fClass`.
class PNGDecoderTest : public DecoderTest {
protected:
    void SetUp() override
    {
        DecoderTest::SetUp();
        LIBPNGDecoder_Initialize(&fClass);
    }
    TImageDecoderClass fClass{};
};

// Packs 0xRRGGBB words into the three-byte pixels libpng expects in a row; the top byte of a word
// is dropped.
Bytes Rgb(std::initializer_list<uint32_t> pixels)
{
    Bytes r;
    for (uint32_t p : pixels)
        r.insert(r.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
    return r;
}

// One picture and the frame it must decode to. An `outW` of -1 keeps the picture's own width.
// `expected` lists the pixels row by row, with alpha inverted as in the decoder's frames.
struct PngCase {
    const char* name;
    PngLayout layout;
    std::vector<Bytes> rows;
    int32_t outW;
    std::vector<uint32_t> expected;
};

// Each picture is decoded whole and then byte by byte, and both must give the same words. For the
// 16-bit case the samples 1234, 5678, 9ABC and alpha 8000 keep their high bytes, and the alpha 80
// is inverted to 7F, giving 7F12569A. A pixel that matches the tRNS colour keeps its colour and
// gets FF.
TEST_F(PNGDecoderTest, ColourTypesTransparencyAndScaling)
{
    PngLayout rgb{2, 2};
    PngLayout keyed{2, 2};
    keyed.transColour = true;
    keyed.trans.red = 0x10;
    keyed.trans.green = 0x20;
    keyed.trans.blue = 0x30;
    PngLayout rgba16{1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16};
    PngLayout wide{10, 1};
    // Samples are packed from the high bits: the row byte 0x1B is 00 01 10 11 in binary, so the
    // three pixels are 0, 1 and 2, widened to 00, 55 and AA. The last two bits are padding beyond
    // the width.
    PngLayout grey{3, 1, PNG_COLOR_TYPE_GRAY, 2};
    PngLayout pal{2, 1, PNG_COLOR_TYPE_PALETTE, 8};
    pal.palette = {{1, 2, 3}, {4, 5, 6}};
    // Covers entry 0 alone: its alpha 0x40 comes out as BF, while entry 1 is opaque and comes out
    // as 00.
    pal.transAlpha = {0x40};
    PngLayout greyAlpha{1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8};
    const PngCase cases[] = {
        {"RGB without tRNS", rgb, {Rgb({0x102030, 0x405060}), Rgb({0x708090, 0xA0B0C0})}, -1,
         {0x102030, 0x405060, 0x708090, 0xA0B0C0}},
        {"RGB with a tRNS colour", keyed, {Rgb({0x102030, 0x405060}), Rgb({0x708090, 0x102030})}, -1,
         {0xFF102030, 0x405060, 0x708090, 0xFF102030}},
        {"16-bit alpha 0x8000", rgba16, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x80, 0x00}}, -1, {0x7F12569A}},
        {"ten columns to five", wide, {Rgb({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})}, 5, {0, 2, 4, 6, 8}},
        {"2-bit grey", grey, {{0x1B}}, -1, {0x000000, 0x555555, 0xAAAAAA}},
        {"palette with tRNS", pal, {{0, 1}}, -1, {0xBF010203, 0x00040506}},
        {"grey with alpha", greyAlpha, {{0x33, 0xFF}}, -1, {0x00333333}},
    };
    for (const PngCase& c : cases) {
        const Bytes png = MakePng(c.layout, c.rows);
        for (int32_t step : {0, 1}) {
            const Decoded d = Run(&fClass, png, step, c.outW, -1);
            EXPECT_EQ(d.code, TOVA_POLL_DONE | TOVA_POLL_FRAME) << c.name;
            ASSERT_EQ(d.frames.size(), 1u) << c.name;
            EXPECT_EQ(d.frames[0].type, TOVA_WWWPIXMAP_ARGB32) << c.name;
            EXPECT_EQ(d.frames[0].pixels, c.expected) << c.name << " step " << step;
            EXPECT_TRUE(d.frames[0].flag & TOVA_WWWPIXMAP_FLAG_DECODED) << c.name;
            EXPECT_EQ(d.loops, -1) << c.name;
            // `Run` asks once more with no data after the decoder is done, and the whole answer
            // must be repeated, not just its done bit.
            EXPECT_EQ(fAgain, TOVA_POLL_DONE | TOVA_POLL_FRAME) << c.name;
        }
    }
}

// In this mode the frame holds the palette indices themselves, not colours. The mode is set
// through Run's set-up hook, which comes before the first data is fed.
TEST_F(PNGDecoderTest, PaletteIndexMode)
{
    PngLayout pal{10, 2, PNG_COLOR_TYPE_PALETTE, 8};
    // The colours differ from entry to entry, so the picture has a real palette, yet the checks
    // below look at indices: column 3 is 3 in the first row and 6 in the second.
    for (int i = 0; i < 10; ++i)
        pal.palette.push_back({static_cast<uint8_t>(i), 0, 0});
    const Bytes png = MakePng(pal, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}});
    const auto indexMode = [](TImageDecoder d) { LIBPNGDecoder_SetPaletteIndexMode(d); };
    const Decoded whole = Run(&fClass, png, 0, -1, -1, -2, nullptr, indexMode);
    ASSERT_EQ(whole.frames.size(), 1u);
    EXPECT_EQ(whole.frames[0].type, TOVA_WWWPIXMAP_CLUTINDEX);
    EXPECT_EQ(whole.frames[0].At(3, 0), 3u);
    EXPECT_EQ(whole.frames[0].At(3, 1), 6u);
    // Scaled, the indices are written too.
    const Decoded scaled = Run(&fClass, png, 0, 5, -1, -2, nullptr, indexMode);
    ASSERT_EQ(scaled.frames.size(), 1u);
    // Both rows fall on the one destination row; the later one stays.
    const std::vector<uint32_t> expected = {9, 7, 5, 3, 1};
    EXPECT_EQ(scaled.frames[0].pixels, expected);
    // A user palette leaves the indices as they are.
    const Decoded user = Run(&fClass, png, 0, -1, -1, -2, nullptr, [](TImageDecoder d) {
        LIBPNGDecoder_SetPaletteIndexMode(d);
        // Entry 3 is deliberately not 3, so a decoder that looked the index up in the user palette
        // would fail the check on column 3. The entries not listed are zero.
        const uint32_t entries[10] = {0, 0x10, 0x20, 0xFF000030};
        LIBPNGDecoder_SetUserPalette(d, entries, 10);
    });
    ASSERT_EQ(user.frames.size(), 1u) << TovaDebugText();
    EXPECT_EQ(user.frames[0].type, TOVA_WWWPIXMAP_CLUTINDEX);
    EXPECT_EQ(user.frames[0].At(3, 0), 3u);

    // Clears what the earlier decodes may have logged, so that the message found below comes from
    // the refusal.
    TovaClearDebugText();
    // A grey picture has no palette to index, so index mode has to end in an error, and the error
    // has to stay the answer on a later call.
    const Bytes grey = MakePng({3, 1, PNG_COLOR_TYPE_GRAY, 2}, {{0x1B}});
    const Decoded refused = Run(&fClass, grey, 0, -1, -1, -2, nullptr, indexMode);
    EXPECT_EQ(refused.code, TOVA_POLL_DONE | TOVA_POLL_ERROR);
    EXPECT_NE(TovaDebugText().find("PNG Error : Not a CLUT-Special PNG"), std::string::npos) << TovaDebugText();
    EXPECT_EQ(fAgain, TOVA_POLL_DONE | TOVA_POLL_ERROR);
}

// Follows one gradient through three situations: interlaced and fed bytewise, cut in half and
// declared complete, and cut in half with more still promised. The last part reads the size from
// the header alone.
TEST_F(PNGDecoderTest, TruncatedAndInterlaced)
{
    PngLayout layout{16, 16, PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_ADAM7};
    const std::vector<Bytes> rows = GradientRows(16, 16, 16, 16);
    const Bytes png = MakePng(layout, rows);
    bool fullBeforeEnd = false;
    const Decoded d = Run(&fClass, png, 1, -1, -1, -2, [&](TWWWImage image, int32_t code) {
        // An interlaced picture covers its full height in an early pass, so sixteen valid rows
        // have to be seen while the decoder is still at work, not just at the end.
        if (!(code & TOVA_POLL_DONE) && TWWWImage_Frames(image) == 1 && ReadFrame(image, 0).validRows == 16)
            fullBeforeEnd = true;
    });
    EXPECT_TRUE(fullBeforeEnd);
    ASSERT_EQ(d.frames.size(), 1u);
    // Red is 5 * 16 = 0x50, green 9 * 16 = 0x90 and blue 5 ^ 9 = 0x0C, so the pixel is 0x50900C.
    EXPECT_EQ(d.frames[0].At(5, 9), 0x509000u | (5 ^ 9));

    layout.interlace = PNG_INTERLACE_NONE;
    const Bytes plain = MakePng(layout, rows);
    const Bytes cut(plain.begin(), plain.begin() + static_cast<long>(plain.size() / 2));
    // The total defaults to the length of the cut data, so no more can come and the shortage is an
    // error. The rows decoded until then stay in the frame and are still right.
    const Decoded failed = Run(&fClass, cut, 0);
    EXPECT_EQ(failed.code, TOVA_POLL_DONE | TOVA_POLL_ERROR);
    ASSERT_EQ(failed.frames.size(), 1u);
    EXPECT_TRUE(failed.frames[0].flag & TOVA_WWWPIXMAP_FLAG_DECODED);
    EXPECT_GT(failed.frames[0].validRows, 0);
    EXPECT_EQ(failed.frames[0].At(5, 0), 0x500005u);
    // The same bytes, but with the full file's length as the total: now the rest may still arrive,
    // so the decoder waits. `Run` gives up at the third wait with all its data handed over.
    const Decoded waiting = Run(&fClass, cut, 0, -1, -1, static_cast<int32_t>(plain.size()));
    EXPECT_EQ(waiting.code, TOVA_POLL_WAIT);

    int32_t w = 0, h = 0;
    // Width and height end at byte 24: 8 bytes of signature, 4 of chunk length, 4 of chunk type,
    // then two 4-byte numbers. One byte less is not enough. With width 8 asked of a 16 by 16
    // picture, the free height follows in proportion.
    EXPECT_EQ(ImageDecoder_GetSize(&fClass, png.data(), 23, -1, -1, -1, &w, &h), TOVA_IMAGESIZE_NEEDDATA);
    ASSERT_EQ(ImageDecoder_GetSize(&fClass, png.data(), 24, -1, 8, -1, &w, &h), TOVA_IMAGESIZE_KNOWN);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
}

// The PNG with its image data replaced by one IDAT holding `raw` (filtered
// rows as they stand in the file), whole and well formed.
Bytes WithImageData(const Bytes& png, const Bytes& raw)
{
    // compressBound gives the worst-case size, so compress can't run out of room; the vector is
    // cut to the real length afterwards. The result is a finished zlib stream even when `raw` has
    // too few rows, so the shortage lies in the rows and not in a broken stream.
    Bytes packed(compressBound(static_cast<uLong>(raw.size())));
    uLongf length = static_cast<uLongf>(packed.size());
    if (compress(packed.data(), &length, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
        return {};
    packed.resize(length);
    // The 8-byte signature is copied as it stands, so `png` must be a real PNG. The loop then
    // walks the chunks, each with 12 bytes around its data: length, type and checksum.
    Bytes out(png.begin(), png.begin() + 8);
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t n = (size_t{png[at]} << 24) | (size_t{png[at + 1]} << 16) | (size_t{png[at + 2]} << 8) | png[at + 3];
        const std::string type(png.begin() + static_cast<long>(at + 4), png.begin() + static_cast<long>(at + 8));
        // The new IDAT goes in just before IEND, which puts it after the header and palette
        // chunks. The old IDAT chunks are dropped below.
        if (type == "IEND") {
            Bytes chunk = {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                           static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 'I', 'D', 'A', 'T'};
            chunk.insert(chunk.end(), packed.begin(), packed.end());
            // A chunk's checksum covers its type and data but not its length, hence the skip of
            // four bytes.
            const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
            chunk.insert(chunk.end(), {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                                       static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)});
            out.insert(out.end(), chunk.begin(), chunk.end());
        }
        if (type != "IDAT")
            out.insert(out.end(), png.begin() + static_cast<long>(at), png.begin() + static_cast<long>(at + 12 + n));
        at += 12 + n;
    }
    return out;
}

// Image data to put into a 4 by 4 grey PNG, with the final code and the number of valid rows it
// must lead to.
struct ShortDataCase {
    const char* name;
    int32_t interlace;
    Bytes raw;  // filter byte and grey samples of the rows that come
    int32_t code;
    int32_t validRows;
};

// Runs the band check over interlace, scaling, consumer habit and feed size. Scaling matters
// because several source rows may land on one destination row, and interlace because later passes
// change rows already written. The two steps make the calls end at different places in the file.
TEST_F(PNGDecoderTest, BandHoldsEveryRowWrittenSinceTheConsumerLooked)
{
    const std::vector<Bytes> rows = GradientRows(20, 24, 12, 10);
    for (int32_t interlace : {PNG_INTERLACE_NONE, PNG_INTERLACE_ADAM7})
        for (int32_t side : {-1, 10})
            for (bool take : {true, false})
                for (int32_t step : {23, 97}) {
                    SCOPED_TRACE(std::string(interlace ? "interlaced" : "plain") + " side " + std::to_string(side) +
                                 (take ? " band taken" : " band kept") + " step " + std::to_string(step));
                    const Bytes png = MakePng(PngLayout{20, 24, PNG_COLOR_TYPE_RGB, 8, interlace}, rows);
                    int32_t faults = 0;
                    const Decoded d = Run(&fClass, png, step, side, side, -2, BandWatcher(&faults, take));
                    EXPECT_EQ(d.code, TOVA_POLL_DONE | TOVA_POLL_FRAME);
                    EXPECT_EQ(faults, 0);
                }
}

// A zlib stream that ends properly but holds too few rows must still end in an error, with what
// came kept in the frame. In a 4 by 4 Adam7 picture the first pass is a single pixel, so its data
// is one filter byte and one sample, yet all four rows count as valid.
TEST_F(PNGDecoderTest, ImageDataEndingBeforeTheLastRowFails)
{
    const std::vector<Bytes> rows(4, Bytes{10, 20, 30, 40});
    const ShortDataCase cases[] = {
        {"every row", PNG_INTERLACE_NONE, {0, 1, 2, 3, 4, 0, 5, 6, 7, 8, 0, 9, 10, 11, 12, 0, 13, 14, 15, 16},
         TOVA_POLL_DONE | TOVA_POLL_FRAME, 4},
        {"two rows of four", PNG_INTERLACE_NONE, {0, 1, 2, 3, 4, 0, 5, 6, 7, 8}, TOVA_POLL_DONE | TOVA_POLL_ERROR, 2},
        {"the first pass alone", PNG_INTERLACE_ADAM7, {0, 1}, TOVA_POLL_DONE | TOVA_POLL_ERROR, 4},
    };
    for (const ShortDataCase& c : cases) {
        // The samples 10 to 40 in `rows` just give a well-formed file to start from. They are
        // replaced by `raw`, and the 0x010101 checked below shows that the new data was read.
        const Bytes png = WithImageData(MakePng({4, 4, PNG_COLOR_TYPE_GRAY, 8, c.interlace}, rows), c.raw);
        ASSERT_FALSE(png.empty()) << c.name;
        for (int32_t step : {0, 1}) {
            const Decoded d = Run(&fClass, png, step);
            EXPECT_EQ(d.code, c.code) << c.name;
            ASSERT_EQ(d.frames.size(), 1u) << c.name;
            EXPECT_TRUE(d.frames[0].flag & TOVA_WWWPIXMAP_FLAG_DECODED) << c.name;
            EXPECT_EQ(d.frames[0].validRows, c.validRows) << c.name;
            EXPECT_EQ(d.frames[0].At(0, 0), 0x010101u) << c.name;
            EXPECT_EQ(fAgain, c.code) << c.name;
        }
    }
}

// Compares the decoder with ReferenceDecode pixel by pixel, alpha included, once fed whole and
// once byte by byte.
TEST_F(PNGDecoderTest, SuiteMatchesLibpngWholeAndBytewise)
{
    const std::string dir = CorpusDir() + "/pngsuite";
    const std::vector<std::string> files = FilesIn(dir, ".png");
    TOVA_SKIP_WITHOUT_DATA(files.empty(), dir);
    for (const std::string& name : files) {
        Bytes data;
        ASSERT_TRUE(ReadFile(dir + "/" + name, &data)) << name;
        Frame reference;
        const bool good = ReferenceDecode(data, &reference);
        const Decoded whole = Run(&fClass, data, 0);
        // PngSuite names its corrupt files with a leading x. Those must fail here whatever libpng
        // made of them, and so must a file that libpng refuses.
        if (name[0] == 'x' || !good) {
            EXPECT_EQ(whole.code, TOVA_POLL_DONE | TOVA_POLL_ERROR) << name;
            EXPECT_EQ(Run(&fClass, data, 1).code, TOVA_POLL_DONE | TOVA_POLL_ERROR) << name;
            continue;
        }
        EXPECT_EQ(whole.code, TOVA_POLL_DONE | TOVA_POLL_FRAME) << name;
        ASSERT_EQ(whole.frames.size(), 1u) << name;
        ExpectSamePixels(whole.frames[0], reference, name);
        const Decoded bytewise = Run(&fClass, data, 1);
        ASSERT_EQ(bytewise.frames.size(), 1u) << name;
        ExpectSamePixels(bytewise.frames[0], reference, name + " bytewise");
    }
}

// A refused 32-bit BMP still leaves one frame, marked as decoded but without valid rows. The step
// of 7 splits the 14-byte file header over several calls, so the refusal must not depend on
// getting the header in one piece.
TEST_F(PNGDecoderTest, OutsideBmpSuiteOf32BitFilesIsRefused)
{
    const std::string dir = CorpusDir() + "/pngsuite-bmp";
    const std::vector<std::string> files = FilesIn(dir, ".bmp");
    TOVA_SKIP_WITHOUT_DATA(files.empty(), dir);
    TImageDecoderClass bmpClass{};
    BMPDecoder_Initialize(&bmpClass);
    for (const std::string& name : files) {
        Bytes bmp;
        ASSERT_TRUE(ReadFile(dir + "/" + name, &bmp)) << name;
        // Byte 28 is the low byte of the bit count in a BMP header. This checks the corpus, so
        // that a stray file of another depth is not taken for a decoder fault.
        ASSERT_EQ(bmp[28], 32) << name << " is not a 32-bit file";
        for (int32_t step : {0, 7}) {
            const Decoded d = Run(&bmpClass, bmp, step);
            EXPECT_EQ(d.code, TOVA_POLL_DONE | TOVA_POLL_ERROR) << name;
            ASSERT_EQ(d.frames.size(), 1u) << name;
            EXPECT_TRUE(d.frames[0].flag & TOVA_WWWPIXMAP_FLAG_DECODED) << name;
            EXPECT_EQ(d.frames[0].validRows, 0) << name;
        }
    }
}

// The file gamma of a PNG's gAMA chunk (times 100000), or 0 without one.
uint32_t FileGamma(const Bytes& png)
{
    // Walks the chunks from behind the signature, 12 bytes plus the data at a time. A gAMA chunk
    // counts when it has four data bytes that lie within the file; 1.0 is stored as 100000.
    for (size_t i = 8; i + 12 <= png.size();) {
        const uint32_t n = (uint32_t{png[i]} << 24) | (png[i + 1] << 16) | (png[i + 2] << 8) | png[i + 3];
        if (std::memcmp(&png[i + 4], "gAMA", 4) == 0 && n == 4 && i + 12 + n <= png.size())
            return (uint32_t{png[i + 8]} << 24) | (png[i + 9] << 16) | (png[i + 10] << 8) | png[i + 11];
        i += 12 + n;
    }
    return 0;
}

// The twins of linear PNGs (gamma 1.0) were written in sRGB; the decoder
// shows the samples as stored, so the reference turns them the same way.
uint32_t ToSrgb(uint32_t pixel, uint32_t gamma)
{
    // Other gammas pass through unchanged apart from the alpha, which is dropped so that the
    // result compares with plain colours.
    if (gamma != 100000)
        return pixel & 0xFFFFFF;
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        const double linear = ((pixel >> shift) & 0xFF) / 255.0;
        // The sRGB curve, straight near black and a power above it. A sample of 128 is 0.502
        // linear, becomes 0.737 and is stored as 188, so 0x808080 turns into 0xBCBCBC.
        const double s = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
        out |= static_cast<uint32_t>(std::lround(s * 255)) << shift;
    }
    return out;
}

// Checks the BMP decoder against the PNG decoder on the same pictures. The BMP is also decoded in
// small pieces and compared with its own whole decode, which needs no colour tolerance and so
// comes before the gamma filter.
TEST_F(PNGDecoderTest, Bmp24AndPaletteTwinsMatchThePngs)
{
    const std::string dir = CorpusDir() + "/pngsuite-bmp24";
    const std::vector<std::string> files = FilesIn(dir, ".bmp");
    TOVA_SKIP_WITHOUT_DATA(files.empty(), dir);
    TImageDecoderClass bmpClass{};
    BMPDecoder_Initialize(&bmpClass);
    int32_t compared = 0;
    for (const std::string& name : files) {
        Bytes bmp, png;
        ASSERT_TRUE(ReadFile(dir + "/" + name, &bmp)) << name;
        // A twin may carry a suffix after a dash: basn3p04-pal.bmp belongs to basn3p04.png, so the
        // name is cut at the first dash or dot.
        const std::string stem = name.substr(0, name.find_first_of("-."));
        ASSERT_TRUE(ReadFile(CorpusDir() + "/pngsuite/" + stem + ".png", &png)) << name;
        const Decoded fromBmp = Run(&bmpClass, bmp, 0);
        // The compression field of the BMP header, little-endian at bytes 30 to 33; 0 means plain
        // rows.
        const uint32_t compression = bmp[30] | (bmp[31] << 8) | (bmp[32] << 16) | (uint32_t{bmp[33]} << 24);
        if (compression != 0) {
            // Run-length files are refused as every compressed one is.
            EXPECT_EQ(fromBmp.code, TOVA_POLL_DONE | TOVA_POLL_ERROR) << name;
            continue;
        }
        EXPECT_EQ(fromBmp.code, TOVA_POLL_DONE | TOVA_POLL_FRAME) << name;
        const Decoded fromPng = Run(&fClass, png, 0);
        // The step runs from 1 to 5 with the length of the name, so the files are split in
        // different ways while a given file is split alike on each run. A 16-character name gets
        // step 2.
        const Decoded bytewise = Run(&bmpClass, bmp, static_cast<int32_t>(1 + name.size() % 5));
        ASSERT_EQ(fromPng.frames.size(), 1u) << name;
        ASSERT_EQ(fromBmp.frames.size(), 1u) << name;
        ASSERT_EQ(bytewise.frames.size(), 1u) << name;
        ExpectSamePixels(bytewise.frames[0], fromBmp.frames[0], name + " bytewise");
        // Twins of the files of other gammas went through a colour
        // management whose curve is not this test's business.
        const uint32_t gamma = FileGamma(png);
        if (gamma != 0 && gamma != 45455 && gamma != 100000)
            continue;
        // Both are opaque: compare the colours, a step of rounding apart at most.
        Frame colours = fromBmp.frames[0], reference = fromPng.frames[0];
        for (size_t i = 0; i < colours.pixels.size() && i < reference.pixels.size(); ++i) {
            const uint32_t a = colours.pixels[i] & 0xFFFFFF, b = ToSrgb(reference.pixels[i], gamma);
            bool near = true;
            for (int shift : {0, 8, 16})
                near = near && std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) <= 1;
            colours.pixels[i] = a;
            // A pixel within one step in all three channels is made equal, so ExpectSamePixels
            // reports just the real differences: 7F against 80 passes, 7F against 81 keeps both
            // values for the message.
            reference.pixels[i] = near ? a : b;
        }
        ExpectSamePixels(colours, reference, name);
        ++compared;
    }
    // Files are left out above for compression or gamma; without this floor the test could pass
    // having compared next to nothing.
    EXPECT_GT(compared, 100);
}

}  // namespace
