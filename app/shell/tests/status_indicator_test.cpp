// The status indicator: its width, the attribute-mark rules, the progress
// frames, and the installed pictures it is drawn from.
#include <gtest/gtest.h>

#include "app/dialogs/status_indicator.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/ui/resources.h"

namespace {

TEST(StatusIndicator, WidthMarksAndProgress)
{
    sk3::CStatusIndicator indicator;
    EXPECT_EQ(indicator.GetHeight(), 26);
    EXPECT_EQ(indicator.GetBorder(), 8);
    EXPECT_EQ(indicator.GetPicture(), nullptr);
    indicator.SetIndicatorWidth(240);
    ASSERT_NE(indicator.GetPicture(), nullptr);
    EXPECT_EQ(indicator.GetPicture()->width(), 224);
    EXPECT_EQ(indicator.GetPicture()->height(), 26);
    const plat::gfx::Surface* same = indicator.GetPicture();
    indicator.SetIndicatorWidth(240);
    EXPECT_EQ(indicator.GetPicture(), same);  // an unchanged width keeps the picture

    const struct {
        short a, b, c;
        int on;
        std::array<int, 4> marks;
    } steps[] = {
        {7, 4, 5, 1, {1, 0, 1, 1}}, {6, 1, 1, 1, {0, 1, 1, 1}}, {3, 0, 0, 1, {0, 1, 0, 0}},
        {7, 4, -1, 2, {2, 0, 2, 0}},
    };
    for (const auto& s : steps) {
        indicator.SetAttributeMarks(s.a, s.b, s.c, s.on);
        EXPECT_EQ(indicator.GetAttributeMarks(), s.marks) << s.a << "," << s.b << "," << s.c;
    }
    indicator.ClearAttributeMarks();
    EXPECT_EQ(indicator.GetAttributeMarks(), (std::array<int, 4>{}));

    plat::QueueEnsure();
    std::vector<int> frames;
    for (int i = 0; i < 6; ++i) {
        indicator.StepProgress(true, plat::kNoWindow);
        frames.push_back(indicator.GetProgressFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 1, 2}));
    indicator.StepProgress(false, plat::kNoWindow);
    EXPECT_EQ(indicator.GetProgressFrame(), 0);
}

TEST(StatusIndicator, IsDrawnFromTheInstalledPictures)
{
    plat::ui::ResourceFolderSet(std::string(NEXASIM_TEST_BIN) + "/res");
    sk3::CStatusIndicator indicator;
    indicator.SetIndicatorWidth(240);
    indicator.SetSSLMark(1);
    indicator.SetVibrateMark(1);
    indicator.SetAttributeMarks(7, 4, 5, 1);
    const plat::gfx::Surface& picture = *indicator.GetPicture();

    const auto background = plat::ui::LoadBitmapResource(sk3::CStatusIndicator::kBackgroundBitmap);
    ASSERT_NE(background, nullptr);
    for (int y : {0, 12, 25})
        EXPECT_EQ(picture.pixel(200, y), background->pixel(0, y)) << y;
    // Each mark is copied in whole, centred on the rows: the SSL mark right
    // after the progress frames, the vibration mark after it, the first and
    // third attribute marks left of the four arrow marks.
    struct Placed {
        uint32_t id;
        int x;
    } placed[] = {{348, 26}, {349, 40}, {350, 240 - 16 - 2 - 8 * 4 - 8 * 4}, {351, 240 - 16 - 2 - 8 * 4 - 8 * 2}};
    for (const Placed& p : placed) {
        const auto mark = plat::ui::LoadBitmapResource(p.id);
        ASSERT_NE(mark, nullptr) << p.id;
        const int top = (sk3::CStatusIndicator::kHeight - mark->height()) / 2;
        for (int y = 0; y < mark->height(); ++y)
            for (int x = 0; x < mark->width(); ++x)
                ASSERT_EQ(picture.pixel(p.x + x, top + y), mark->pixel(x, y)) << p.id << " at " << x << "," << y;
    }
    plat::ui::ResourceFolderSet({});
}

}  // namespace
