// The picture control: a static that draws the picture it was given, centred, instead of its text.
#include <gtest/gtest.h>

#include "platform/gfx/gfx.h"
#include "platform/ui/ui.h"
#include "ui_test_support.h"

namespace {

using namespace uitest;

constexpr plat::gfx::Rgb kInk = 0x3366CC;

std::unique_ptr<plat::gfx::Surface> InkPicture(int32_t width, int32_t height)
{
    auto picture = plat::gfx::Surface::Create(width, height, 32);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            picture->setPixel(x, y, kInk);
    return picture;
}

TEST_F(UiTest, APictureControlDrawsItsPictureCentredAndNoText)
{
    auto picture = InkPicture(10, 6);
    const plat::WindowHandle w = make(ui::kStaticClass, ui::ss::Bitmap, {0, 0, 30, 20}, "not drawn");
    ASSERT_NE(w, plat::kNoWindow);
    EXPECT_EQ(send(w, ui::msg::StmSetImage, 0, reinterpret_cast<plat::LParam>(picture.get())), 0);
    EXPECT_EQ(send(w, ui::msg::StmGetImage), reinterpret_cast<plat::LResult>(picture.get()));
    plat::LoopRunUntilIdle(100);
    ASSERT_NE(plat::gfx::WindowSurface(w), nullptr);
    const auto at = [w](int32_t x, int32_t y) { return ShownPixel(w, x, y); };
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
    auto picture = InkPicture(40, 40);
    const plat::WindowHandle w = make(ui::kStaticClass, ui::ss::Bitmap | ui::ss::Sunken, {0, 0, 14, 12});
    (void)send(w, ui::msg::StmSetImage, 0, reinterpret_cast<plat::LParam>(picture.get()));
    plat::LoopRunUntilIdle(100);
    ASSERT_NE(plat::gfx::WindowSurface(w), nullptr);
    const auto at = [w](int32_t x, int32_t y) { return ShownPixel(w, x, y); };
    EXPECT_EQ(at(2, 2), kInk);
    EXPECT_EQ(at(11, 9), kInk);
    for (const auto& [x, y] : {std::pair{12, 5}, {1, 5}, {5, 10}, {5, 1}})
        EXPECT_NE(at(x, y), kInk) << x << "," << y;
}

}  // namespace
