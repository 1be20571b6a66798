// The bitmap file loader: 1-, 4-, 8- and 24-bit files, top-down and run-length pictures, palettes, errors.
#include <gtest/gtest.h>

#include <string>

#include "app/shell/dib.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/path.h"

namespace {

std::string Fixture(const std::string& name)
{
    return *plat::SystemPathFromNative(std::string(NEXASIM_TEST_DATA) + "/" + name);
}

TEST(DibTest, PicturesDecodeAsAnotherReaderSeesThem)
{
    struct Row {
        const char* name;
        size_t paletteEntries;  // 216: the colour cube of a picture without a table
    } rows[] = {{"one_bit", 2},  {"four_bit", 16}, {"eight_bit", 256}, {"eight_bit_20", 20},
                {"rgb24", 216},  {"top_down", 216}, {"rle8", 6}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sk3::CSK3StdDib dib;
        ASSERT_TRUE(dib.LoadFile(Fixture(std::string(row.name) + ".bmp")));
        EXPECT_EQ(dib.GetErrorText(), "");
        ASSERT_NE(dib.GetPalette(), nullptr);
        EXPECT_EQ(dib.GetPalette()->entries.size(), row.paletteEntries);
        const auto expected = plat::gfx::ReadPng(std::string(NEXASIM_TEST_DATA) + "/" + row.name + ".png");
        ASSERT_TRUE(expected);
        // Drawn at an offset into a larger picture, as the skin draws it.
        auto target = plat::gfx::Surface::Create(20, 20, 32);
        plat::gfx::DrawContext dc(target.get(), {}, target->bounds());
        plat::gfx::FillRect(dc, target->bounds(), 0x123456);
        dib.Draw(dc, 3, 4);
        int differing = 0;
        for (int32_t y = 0; y < expected->height(); ++y)
            for (int32_t x = 0; x < expected->width(); ++x)
                differing += target->pixel(x + 3, y + 4) != expected->pixel(x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(target->pixel(2, 4), 0x563412u) << "nothing drawn beside the picture";
    }
}

TEST(DibTest, TheCubePaletteSpreadsRedOnly)
{
    sk3::CSK3StdDib dib;
    ASSERT_TRUE(dib.LoadFile(Fixture("rgb24.bmp")));
    const auto& cube = dib.GetPalette()->entries;
    EXPECT_EQ(cube[0], 0x000000u);
    EXPECT_EQ(cube[36], 0x2A0000u) << "red is i x 255 / 6";
    EXPECT_EQ(cube[215], 0xD40505u) << "green and blue are the bare indices";
}

TEST(DibTest, FailuresLeaveTheirText)
{
    sk3::CSK3StdDib dib;
    EXPECT_FALSE(dib.LoadFile(Fixture("missing.bmp")));
    EXPECT_EQ(dib.GetErrorText(), "File not found");
    EXPECT_FALSE(dib.LoadFile(Fixture("not_a_bitmap.bmp")));
    EXPECT_EQ(dib.GetErrorText(), "Invalid bitmap file");
    EXPECT_FALSE(dib.IsLoaded());
    // A picture name a key file leads to a device: its length is 0, so it is
    // no bitmap, and reading it must not go on for ever.
    EXPECT_FALSE(dib.LoadFile(*plat::SystemPathFromNative("/dev/zero")));
    EXPECT_EQ(dib.GetErrorText(), "Invalid bitmap file");
    EXPECT_TRUE(dib.LoadFile(Fixture("one_bit.bmp"))) << "the object serves another load";
    EXPECT_EQ(dib.GetWidth(), 7);
    EXPECT_EQ(dib.GetHeight(), 5);
}

}  // namespace
