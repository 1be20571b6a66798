// Device-independent bitmap bits as the drawing call reads them: colour masks, sizes and bits that a
// hostile file may claim.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/gfx/region.h"

namespace {

using plat::gfx::DibDecode;

// Stores the value lowest byte first, as the bitmap header wants it. The vector is not grown, so
// `at + 4` must lie within its size.
void PutLe32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A 40-byte information header, followed by the three colour masks when given.
std::vector<uint8_t> Info(int32_t width, int32_t height, uint16_t bpp, uint32_t compression,
                          const std::vector<uint32_t>& masks = {})
{
    std::vector<uint8_t> info(40 + 4 * masks.size(), 0);
    PutLe32(info, 0, 40);
    // The casts keep the two's complement bits, so a height of -1 is stored as FF FF FF FF and
    // reads back as top-down.
    PutLe32(info, 4, static_cast<uint32_t>(width));
    PutLe32(info, 8, static_cast<uint32_t>(height));
    info[12] = 1;
    // Only the low byte of the 16-bit depth is written; the high byte stays zero from the vector's
    // fill, which suffices for depths up to 255.
    info[14] = static_cast<uint8_t>(bpp);
    PutLe32(info, 16, compression);
    for (size_t i = 0; i < masks.size(); ++i)
        PutLe32(info, 40 + 4 * i, masks[i]);
    return info;
}

// The high-water mark of the process, which Linux counts in KiB. It never falls, so a difference
// of two readings shows only growth beyond the earlier peak, even if the memory was freed in
// between.
long PeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(DibDecode, BitFieldMasksOfAnyWidthReadTheirChannel)
{
    // A channel wider than eight bits keeps its top eight: 0xAB123456 under a full mask gives
    // 0xAB. A narrower one is stretched to the full range, so a single set bit reads as 0xFF. In
    // the mask with a hole, 0x0F0F00, only bits 8 to 11 count; the pixel has 0xF there, which
    // becomes red 0xFF.
    struct Row {
        const char* name;
        uint32_t red, green, blue;
        uint32_t pixel;
        plat::gfx::Rgb expected;
    } rows[] = {
        {"all 32 bits red", 0xFFFFFFFF, 0, 0, 0xAB123456, 0xAB0000},
        {"the top bit red", 0x80000000, 0x1, 0, 0x80000001, 0xFFFF00},
        {"eight bits each", 0xFF0000, 0xFF00, 0xFF, 0x00123456, 0x123456},
        {"a mask with a hole keeps to its lowest run", 0x0F0F00, 0, 0xFF, 0x00FFFF11, 0xFF0011},
        {"no mask reads nothing", 0, 0, 0, 0xFFFFFFFF, 0x000000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto info = Info(1, 1, 32, 3, {row.red, row.green, row.blue});
        const uint8_t bits[4] = {static_cast<uint8_t>(row.pixel), static_cast<uint8_t>(row.pixel >> 8),
                                 static_cast<uint8_t>(row.pixel >> 16), static_cast<uint8_t>(row.pixel >> 24)};
        const auto picture = DibDecode(info.data(), info.size(), bits, sizeof bits);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->pixel(0, 0), row.expected);
    }
}

TEST(DibDecode, AnIndexPastTheColourTableIsBlack)
{
    // Two colours used of the 256 an 8-bit picture may name.
    auto info = Info(3, -1, 8, 0);
    // Offset 32 holds the number of colours used. The two entries appended next are stored blue,
    // green, red, spare, so 0x30, 0x20, 0x10 is the colour 0x102030.
    PutLe32(info, 32, 2);
    info.insert(info.end(), {0x30, 0x20, 0x10, 0, 0xFF, 0xFF, 0xFF, 0});
    // Three one-byte indices and one byte of padding, since rows are filled up to four bytes.
    // Index 2 is the first one past the table.
    const uint8_t bits[4] = {1, 2, 0, 0};
    const auto picture = DibDecode(info.data(), info.size(), bits, sizeof bits);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(picture->pixel(1, 0), 0x000000u);
    EXPECT_EQ(picture->pixel(2, 0), 0x102030u);
}

TEST(DibDecode, SizesOutsideThePictureRangeAreRefused)
{
    // A 2 x 2 picture at 24 bits takes two rows of 8 bytes, so these 64 are ample and the small
    // sizes cannot fail for lack of bits. INT_MIN is a case of its own because its negation does
    // not fit in 32 bits.
    const std::vector<uint8_t> bits(64, 0);
    struct Row {
        const char* name;
        int32_t width, height;
        bool decodes;
    } rows[] = {
        {"bottom-up", 2, 2, true},        {"top-down", 2, -2, true},          {"no rows", 2, 0, false},
        {"the lowest height", 2, INT_MIN, false}, {"the highest height", 2, INT_MAX, false},
        {"a negative width", -2, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto info = Info(row.width, row.height, 24, 0);
        EXPECT_EQ(DibDecode(info.data(), info.size(), bits.data(), bits.size()) != nullptr, row.decodes);
    }
}

TEST(DibDecode, AHugePictureWithoutItsBitsCostsNoMemory)
{
    // 16384 x 16384 at 32 bits would be 1 GiB of pixels; the file has none.
    const long before = PeakResidentKiB();
    for (const uint16_t bpp : {1, 8, 24, 32}) {
        SCOPED_TRACE(bpp);
        const auto info = Info(16384, 16384, bpp, 0);
        EXPECT_FALSE(DibDecode(info.data(), info.size(), nullptr, 0));
        const uint8_t few[16] = {};
        EXPECT_FALSE(DibDecode(info.data(), info.size(), few, sizeof few));
    }
    // Run-length data is read through before the picture is made: none, and
    // a run that breaks off, are refused at no cost either.
    const uint8_t brokenRun[] = {0, 9, 1, 2};
    // In both encodings 0, 9 opens an absolute run of nine pixels, but only two data bytes follow.
    // Passing a length of 1 cuts the data off even earlier, after the zero that starts the escape.
    for (const auto& [name, bpp, compression] : {std::tuple{"eight-bit runs", 8, 1}, std::tuple{"four-bit runs", 4, 2}}) {
        SCOPED_TRACE(name);
        const auto info = Info(16384, 16384, static_cast<uint16_t>(bpp), static_cast<uint32_t>(compression));
        EXPECT_FALSE(DibDecode(info.data(), info.size(), nullptr, 0));
        EXPECT_FALSE(DibDecode(info.data(), info.size(), brokenRun, 1));
        EXPECT_FALSE(DibDecode(info.data(), info.size(), brokenRun, sizeof brokenRun));
    }
    // The limit is a quarter of the 1 GiB a full picture would take, which leaves room for
    // unrelated growth while one touched picture would still exceed it.
    EXPECT_LT(PeakResidentKiB() - before, 256L * 1024) << "the picture was made before its bits were checked";
}

TEST(DibDecode, RunLengthDataDrawsWhatItReachesAndStaysInThePicture)
{
    // A 4 x 2 picture of eight-bit runs with a table of blue and red; what
    // no run reaches stays black.
    auto info = Info(4, 2, 8, 1);
    // Two colours used: index 0 is blue (FF 00 00) and index 1 is red (00 00 FF), as the entries
    // put blue first.
    info[32] = 2;
    for (const uint8_t b : {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00})
        info.push_back(b);
    // Runs start at the bottom line. In the first row 3, 1 draws three reds there, 0, 0 moves up a
    // line, and 0, 3 copies the indices 1, 0, 1 followed by a padding byte that keeps the data at
    // an even offset; 0, 1 ends the picture.
    struct Row {
        const char* name;
        std::vector<uint8_t> bits;
        bool decodes;
        std::vector<plat::gfx::Rgb> top, bottom;
    } rows[] = {
        {"a run, a new line, an absolute run, the end", {3, 1, 0, 0, 0, 3, 1, 0, 1, 0, 0, 1}, true,
         {0xFF0000, 0x0000FF, 0xFF0000, 0}, {0xFF0000, 0xFF0000, 0xFF0000, 0}},
        {"a run longer than the line keeps to the line", {200, 1, 0, 1}, true, {0, 0, 0, 0},
         {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000}},
        {"deltas far past the picture draw nothing more", {0, 2, 255, 255, 0, 2, 255, 255, 2, 1, 0, 1}, true,
         {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"new lines past the top draw nothing more", {0, 0, 0, 0, 0, 0, 4, 1}, true, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"data that ends without its mark keeps what it drew", {1, 1}, true, {0, 0, 0, 0}, {0xFF0000, 0, 0, 0}},
        {"a delta that breaks off", {1, 1, 0, 2, 1}, false, {}, {}},
        {"an absolute run that breaks off", {0, 4, 1, 1}, false, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto picture = DibDecode(info.data(), info.size(), row.bits.data(), row.bits.size());
        ASSERT_EQ(picture != nullptr, row.decodes);
        // Refused rows have empty `top` and `bottom` lists, so the comparison below must not be
        // reached for them.
        if (!picture)
            continue;
        for (int32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(picture->pixel(x, 0), row.top[static_cast<size_t>(x)]) << "top, x " << x;
            EXPECT_EQ(picture->pixel(x, 1), row.bottom[static_cast<size_t>(x)]) << "bottom, x " << x;
        }
    }
}

}  // namespace
