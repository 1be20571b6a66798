// Keys that reach the tab row go on to the browser as the handset's keys.
#include "app/views/tests/view_fixture.h"
#include "platform/loop/window.h"

namespace {

using namespace viewtest;

class TabKeysTest : public ViewTest {};

TEST_F(TabKeysTest, TheRowHandsItsKeysToTheBrowser)
{
    Start({"http://page.example/"});
    auto& view = dynamic_cast<sk3::CSK3CNTView&>(View());
    const plat::WindowHandle row = view.GetTabs().GetSafeHandle();
    ASSERT_NE(row, plat::kNoWindow);
    FakeKernel().calls.clear();
    // Up, then Down with a repeat count and flags, both as they came.
    plat::MessageSend(row, plat::msg::KeyDown, 0x26, 1);
    plat::MessageSend(row, plat::msg::KeyUp, 0x26, 1);
    plat::MessageSend(row, plat::msg::KeyDown, 0x28, 3 | (0x150 << 16));
    EXPECT_EQ(SentKeys(), (std::vector<int>{14, 15}));
}

}  // namespace
