// The picture control: a static that draws the picture it was given, centred, instead of its text.
#include <gtest/gtest.h>

#include "platform/gfx/gfx.h"
#include "platform/ui/ui.h"
#include "ui_test_support.h"

namespace {

using namespace uitest;

constexpr plat::gfx::Rgb kInk = 0x3366CC;

TEST_F(UiTest, APictureControlDrawsItsPictureCentredAndNoText)
{
    auto picture = plat::gfx::Surface::Create(10, 6, 32);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 10; ++x)
            picture->setPixel(x, y, kInk);
    const plat::WindowHandle w = make(ui::kStaticClass, ui::ss::Bitmap, {0, 0, 30, 20}, "not drawn");
    ASSERT_NE(w, plat::kNoWindow);
    EXPECT_EQ(send(w, ui::msg::StmSetImage, 0, reinterpret_cast<plat::LParam>(picture.get())), 0);
    EXPECT_EQ(send(w, ui::msg::StmGetImage), reinterpret_cast<plat::LResult>(picture.get()));
    plat::LoopRunUntilIdle(100);
    const plat::gfx::Surface* shown = plat::gfx::WindowSurface(w);
    ASSERT_NE(shown, nullptr);
    const plat::Rect r = plat::gfx::WindowSurfaceRect(w);
    const auto at = [&](int32_t x, int32_t y) { return shown->pixel(r.left + x, r.top + y); };
    // Centred: 10 from the left and 7 from the top of 30 x 20.
    EXPECT_EQ(at(10, 7), kInk);
    EXPECT_EQ(at(19, 12), kInk);
    EXPECT_NE(at(9, 7), kInk);
    EXPECT_NE(at(20, 12), kInk);
    EXPECT_NE(at(10, 6), kInk);
    // Around it, the control's face as in its corner.
    EXPECT_EQ(at(10, 13), at(0, 0));
    EXPECT_EQ(at(20, 7), at(0, 0));
    // Without a picture, only the face.
    EXPECT_EQ(send(w, ui::msg::StmSetImage, 0, 0), reinterpret_cast<plat::LResult>(picture.get()));
    plat::LoopRunUntilIdle(100);
    EXPECT_NE(at(10, 7), kInk);
}

// A picture larger than a sunken control is cut inside its edge.
TEST_F(UiTest, APictureLargerThanItsControlIsCutInsideTheEdge)
{
    auto picture = plat::gfx::Surface::Create(40, 40, 32);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
            picture->setPixel(x, y, kInk);
    const plat::WindowHandle w = make(ui::kStaticClass, ui::ss::Bitmap | ui::ss::Sunken, {0, 0, 14, 12});
    (void)send(w, ui::msg::StmSetImage, 0, reinterpret_cast<plat::LParam>(picture.get()));
    plat::LoopRunUntilIdle(100);
    const plat::gfx::Surface* shown = plat::gfx::WindowSurface(w);
    ASSERT_NE(shown, nullptr);
    const plat::Rect r = plat::gfx::WindowSurfaceRect(w);
    const auto at = [&](int32_t x, int32_t y) { return shown->pixel(r.left + x, r.top + y); };
    EXPECT_EQ(at(2, 2), kInk);
    EXPECT_EQ(at(11, 9), kInk);
    for (const auto& [x, y] : {std::pair{12, 5}, {1, 5}, {5, 10}, {5, 1}})
        EXPECT_NE(at(x, y), kInk) << x << "," << y;
}

}  // namespace
