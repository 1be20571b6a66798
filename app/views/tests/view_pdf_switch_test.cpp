// A PDF shown on one real kernel, then on others the terminal box switches to
// in the same run: each kernel's viewer draws its page.
#include <filesystem>

#include "app/shell/bars.h"
#include "app/views/tests/view_fixture.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/loop.h"
#include "platform/sys/path.h"
#include "platform/ui/ui.h"

namespace {

using namespace viewtest;

class PDFSwitchTest : public ViewTest {
protected:
    void Choose(const std::string& name)
    {
        sk3::CSK3StdToolBar& bar = Frame().GetToolBar();
        const plat::WindowHandle box = bar.GetTerminalBox();
        const auto count = plat::MessageSend(box, plat::ui::msg::CbGetCount, 0, 0);
        for (plat::LResult i = 0; i < count; ++i) {
            std::string text;
            plat::MessageSend(box, plat::ui::msg::CbGetLbText, static_cast<plat::WParam>(i),
                              reinterpret_cast<plat::LParam>(&text));
            if (text == name)
                plat::MessageSend(box, plat::ui::msg::CbSetCurSel, static_cast<plat::WParam>(i), 0);
        }
        bar.Send(plat::msg::Command,
                 static_cast<plat::WParam>(sk3::IDC_COMBO_TELEPHONE | (plat::ui::cbn::SelChange << 16)),
                 static_cast<plat::LParam>(box));
        Run();
    }
    // Dark pixels of the control's screen: the page's text drawn.
    int DarkPixels()
    {
        int dark = 0;
        for (int round = 0; round < 60 && dark == 0; ++round) {
            plat::LoopRunFor(50);
            const plat::WindowHandle control = View().GetControl().GetSafeHandle();
            const plat::gfx::Surface* pixels = plat::gfx::WindowSurface(control);
            if (!pixels) continue;
            const plat::Rect screen = plat::gfx::WindowSurfaceRect(control);
            for (int32_t y = screen.top; y < screen.bottom; ++y)
                for (int32_t x = screen.left; x < screen.right; ++x)
                    dark += (pixels->pixel(x, y) & 0xFFFFFF) == 0;
        }
        return dark;
    }
    std::string Kernel(const char* name)
    {
        return plat::SystemPathFromNative(std::string(NEXASIM_TEST_BIN) + "/" + name).value_or("");
    }
};

// One of the two kernels stays loaded after its run and the other is unloaded
// and loaded again; a handset that cannot start comes between them once.
// Under the leak checker, the kernel unloaded leaves no block behind.
TEST_F(PDFSwitchTest, APDFDrawsAfterEverySwitchOfHandset)
{
    const std::string pdf = native_ + "/doc.pdf";
    std::filesystem::copy_file(std::string(NEXASIM_TEST_PAGES) + "/text.pdf", pdf);
    AddHandset("FIRST", Kernel("nexasim_0602.dll"), 164, 0);
    AddHandset("SECOND", Kernel("nexasim_0901.dll"), 172, 0);
    app.reset();
    Start({"file://" + pdf}, "SECOND");
    EXPECT_GT(DarkPixels(), 0);
    for (const std::string name : {"FIRST", "MISSING", "SECOND", "FIRST", "SECOND"}) {
        SCOPED_TRACE(name);
        Choose(name);
        if (name == "MISSING") {
            ASSERT_FALSE(View().IsBrowserRunning());
            continue;
        }
        ASSERT_TRUE(View().IsBrowserUsable());
        EXPECT_GT(DarkPixels(), 0);
    }
}

}  // namespace
