// The status indicator: its width, the attribute-mark rules and the progress frames.
#include <gtest/gtest.h>

#include "app/dialogs/status_indicator.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"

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

}  // namespace
