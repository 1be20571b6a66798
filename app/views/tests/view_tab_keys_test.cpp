// Keys that reach the tab row go on to the kernel's window as they came.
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
    // Set up before the first key is sent, so that it can record what arrives at the browser
    // control's window.
    KernelWindow kernel(view.GetBrowserWnd().GetControl().GetSafeHandle());
    plat::MessageSend(row, plat::msg::KeyDown, 0x26, 1);
    plat::MessageSend(row, plat::msg::KeyUp, 0x26, 1);
    plat::MessageSend(row, plat::msg::KeyDown, 0x28, 3 | (0x150 << 16));
    // Compares the message and key code of each entry in order. The repeat count and flags sent
    // along, such as those of the last key, are not compared.
    EXPECT_EQ(KernelWindow::Keys(), (std::vector<KernelKey>{{plat::msg::KeyDown, 0x26},
                                                            {plat::msg::KeyUp, 0x26},
                                                            {plat::msg::KeyDown, 0x28}}));
}

}  // namespace
