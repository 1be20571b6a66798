// A picture of what the tests drew, held against a committed reference picture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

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
    int32_t differing = 0;
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x)
            differing += expected->pixel(x, y) != picture.pixel(x, y);
    EXPECT_EQ(differing, 0) << "write the actual picture with NX_UI_WRITE_REFERENCE=1 and look at it";
    if (differing)
        (void)plat::gfx::WritePng(picture, picture.bounds(), actual, &error);
}

}  // namespace gfxtest
