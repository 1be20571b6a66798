// A page's form controls as the user works them: the host's own controls,
// clicked with the mouse, tell the page, whose records keep the groups and
// give the first values back on a reset.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/controls/sk3atx_FormControlWnd.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace ui = plat::ui;
using FormPageTest = NativeControlsTest;

// The page's native controls.
void CollectControls(plat::WindowHandle at, std::vector<plat::WindowHandle>* out)
{
    for (plat::WindowHandle w : plat::WindowChildren(at)) {
        if (const TNativeControl* c = NativeControl_FromWindow(w); c && c->window == w)
            out->push_back(w);
        CollectControls(w, out);
    }
}

// The controls of one line of the page, from left to right.
std::vector<plat::WindowHandle> LineOfControls()
{
    std::vector<plat::WindowHandle> controls;
    CollectControls(plat::kNoWindow, &controls);
    std::sort(controls.begin(), controls.end(), [](plat::WindowHandle a, plat::WindowHandle b) {
        return plat::WindowGetRect(a).left < plat::WindowGetRect(b).left;
    });
    return controls;
}

std::string Marks(const std::vector<plat::WindowHandle>& controls)
{
    std::string marks;
    for (plat::WindowHandle w : controls) {
        const TNativeControl* c = NativeControl_FromWindow(w);
        if (c->type == int32_t(NativeControlType::CheckBox) || c->type == int32_t(NativeControlType::Radio))
            marks += plat::MessageSend(w, ui::msg::BmGetCheck, 0, 0) == ui::kChecked ? "x" : ".";
        else if (c->type == int32_t(NativeControlType::Text))
            marks += "[" + plat::WindowGetText(w) + "]";
    }
    return marks;
}

void Click(plat::WindowHandle w)
{
    // The control's top left pixel: without the page's fonts the host may make it small.
    const intptr_t at = 0;
    plat::MessageSend(w, plat::msg::LButtonDown, 1, at);
    plat::MessageSend(w, plat::msg::LButtonUp, 0, at);
    BrowserTest_RunUntilIdle();
}

TEST_F(FormPageTest, ARadioClickedUnchecksItsGroupAndTheResetButtonGivesTheFirstValuesBack)
{
    const std::string path = ::testing::TempDir() + "formpage." + std::to_string(getpid()) + ".html";
    std::ofstream(path) << "<html><body><form><input name=t value=Ann size=6>"
                           "<input type=radio name=r checked><input type=radio name=r>"
                           "<input type=radio name=other checked><input type=checkbox name=c>"
                           "<input type=reset></form></body></html>";
    const std::string url = "file:///C:" + path;
    SetLocation(url.c_str());
    for (int32_t round = 0; round < 20; ++round)
        BrowserTest_RunUntilIdle();
    const std::vector<plat::WindowHandle> controls = LineOfControls();
    ASSERT_EQ(controls.size(), 6u);
    EXPECT_EQ(Marks(controls), "[Ann]x.x.");
    Click(controls[2]);
    EXPECT_EQ(Marks(controls), "[Ann].xx.") << "the other radio of the group lost its mark";
    Click(controls[4]);
    EXPECT_EQ(Marks(controls), "[Ann].xxx") << "the box kept the mark it turned";
    (void)plat::WindowSetText(controls[0], "Bob");
    Click(controls[5]);
    EXPECT_EQ(Marks(controls), "[Ann]x.x.") << "the reset button's form";
    std::remove(path.c_str());
}

}  // namespace
