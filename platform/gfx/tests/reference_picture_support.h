// A picture of what the tests drew, held against a committed reference picture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/gfx/gfx.h"

namespace gfxtest {

// A light grey sheet for the samples to be copied onto, so that a sample that
// draws nothing shows as grey, not as black.
inline std::unique_ptr<plat::gfx::Surface> GreySheet(int32_t width, int32_t height)
{
    auto sheet = plat::gfx::Surface::Create(width, height, 32);
    if (sheet)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                sheet->setPixel(x, y, 0xC0C0C0);
    return sheet;
}

// The pixels in which two pictures differ; -1 when their sizes differ.
inline int32_t DifferingPixels(const plat::gfx::Surface& a, const plat::gfx::Surface& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return -1;
    int32_t differing = 0;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// The pixels of the area of a drawn surface that differ from the committed
// reference (which NX_UPDATE_REFERENCE=1 writes anew); -1 when a picture is
// missing or the sizes differ. The area goes through a PNG first, as the
// reference did, so both are read by one reader.
inline int32_t DifferingFromReference(const plat::gfx::Surface& drawn, const plat::Rect& area,
                                      const std::string& reference, const std::string& name)
{
    if (std::getenv("NX_UPDATE_REFERENCE")) {
        EXPECT_TRUE(plat::gfx::WritePng(drawn, area, reference)) << reference;
    }
    // Test programs run side by side (and in other checkouts) over the same
    // temporary folder: a shared name lets one read or remove the other's picture.
    const std::string written = ::testing::TempDir() + name + "." + std::to_string(getpid()) + ".png";
    EXPECT_TRUE(plat::gfx::WritePng(drawn, area, written)) << written;
    const auto again = plat::gfx::ReadPng(written);
    const auto expected = plat::gfx::ReadPng(reference);
    std::remove(written.c_str());
    return again && expected ? DifferingPixels(*again, *expected) : -1;
}

// Fails unless every pixel is the reference's. NX_UI_WRITE_REFERENCE=1 writes
// the picture as the new reference first; a differing picture is written as
// `actual` into the current folder to be looked at.
inline void ExpectAsReference(const plat::gfx::Surface& picture, const std::string& reference,
                              const std::string& actual)
{
    std::string error;
    if (std::getenv("NX_UI_WRITE_REFERENCE")) {
        ASSERT_TRUE(plat::gfx::WritePng(picture, picture.bounds(), reference, &error)) << error;
    }
    const auto expected = plat::gfx::ReadPng(reference);
    ASSERT_TRUE(expected) << reference;
    ASSERT_EQ(expected->width(), picture.width());
    ASSERT_EQ(expected->height(), picture.height());
    const int32_t differing = DifferingPixels(*expected, picture);
    EXPECT_EQ(differing, 0) << "write the actual picture with NX_UI_WRITE_REFERENCE=1 and look at it";
    if (differing)
        (void)plat::gfx::WritePng(picture, picture.bounds(), actual, &error);
}

}  // namespace gfxtest
