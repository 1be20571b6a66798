// The floating screen follows a display size the user chose: a border of 8
// around the header and the display; the default display is the handset's
// own screen.
#include "app/views/tests/view_fixture.h"

namespace {

using namespace viewtest;

class ScreenGeometryTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        AddHandset("FLOAT", "fake_kernel_172.dll", 172, 5);
    }
    [[nodiscard]] sk3::CSK3StdSkin& Skin() const { return *View().GetTerminalList().GetCurrentSkin(); }
};

TEST_F(ScreenGeometryTest, AChosenDisplaySizesTheScreenAndTheDefaultGivesTheHandsetsBack)
{
    // The handset's own screen, as its key file gives it.
    Start({}, "FLOAT");
    const sk3::CSize ownSize = Skin().GetSkinBrowserWindowSize();
    const sk3::CRect ownArea = Skin().GetSkinBrowserArea();
    app.reset();

    Start({"/size:300:400"}, "FLOAT");
    ASSERT_TRUE(View().IsBrowserRunning());
    EXPECT_EQ(Skin().GetSkinBrowserWindowSize(), (sk3::CSize{300 + 16, 400 + 26 + 16}));
    EXPECT_EQ(Skin().GetSkinBrowserArea(), (sk3::CRect{8, 34, 308, 434}));
    const plat::Rect control = plat::WindowGetRect(View().GetControl().GetSafeHandle());
    EXPECT_EQ(control.width(), 300);
    EXPECT_EQ(control.height(), 400);
    auto& cnt = dynamic_cast<sk3::CSK3CNTView&>(View());
    EXPECT_EQ(cnt.GetStatusIndicator().GetWidth(), 300) << "the header spans the display";

    // "Default" of the Size menu: the handset's own screen again.
    View().SendCommand(sk3::ID_SIZE_FIRST);
    Run();
    EXPECT_EQ(Skin().GetSkinBrowserWindowSize(), ownSize);
    EXPECT_EQ(Skin().GetSkinBrowserArea(), ownArea);
    EXPECT_EQ(plat::WindowGetRect(View().GetControl().GetSafeHandle()).width(), ownArea.width());
}

// A card asks the host for the default display each time it shows; on a
// display nobody chose, which already is the default, that is no choice:
// the next start (another handset, a new page) still shows the handset's own screen.
TEST_F(ScreenGeometryTest, ADefaultDisplayAskedForOnTheDefaultOneKeepsTheHandsetsScreen)
{
    Start({"http://example.test/page.html"}, "FLOAT");
    const sk3::CSize ownSize = Skin().GetSkinBrowserWindowSize();
    const sk3::CRect ownArea = Skin().GetSkinBrowserArea();
    Procs().NXHTMLExt_NotifyDefaultWindow(User());
    Run();
    View().SelectTerminal("FLOAT", "", true);
    Run();
    ASSERT_TRUE(View().IsBrowserRunning());
    EXPECT_EQ(Skin().GetSkinBrowserWindowSize(), ownSize);
    EXPECT_EQ(Skin().GetSkinBrowserArea(), ownArea);
    EXPECT_EQ(sk3::GetSettings()->GetExeRunOption(), 0);
}

// A stored size in characters with a negative side measures no dots on
// that side: the screen keeps its border and header around an empty side,
// and the display's rectangle is never turned inside out.
TEST_F(ScreenGeometryTest, ANegativeCharacterSizeMeasuresNoDotsOnItsSide)
{
    struct Case {
        sk3::CSize chars;
        sk3::CSize screen;
        sk3::CRect area;
    };
    const Case cases[] = {
        {{-12, 16}, {16, 320 + 26 + 16}, {8, 34, 8, 354}},
        {{12, -16}, {240 + 16, 26 + 16}, {8, 34, 248, 34}},
        {{-1, -1}, {16, 26 + 16}, {8, 34, 8, 34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chars.cx << " x " << c.chars.cy);
        Start({}, "FLOAT");
        sk3::CSK3CNTSettings& s = *sk3::GetSettings();
        ASSERT_TRUE(s.SetDispMode(1));
        ASSERT_TRUE(s.SetDispCharSize(c.chars));
        ASSERT_TRUE(s.SetDispFontSize(20));
        View().RestartBrowser("http://example.test/");
        Run();
        EXPECT_EQ(Skin().GetSkinBrowserWindowSize(), c.screen);
        EXPECT_EQ(Skin().GetSkinBrowserArea(), c.area);
        app.reset();
    }
}

}  // namespace
