// The application view's keys and skin buttons reach the kernel's window as desktop keys.
#include "app/views/tests/view_fixture.h"

#include "app/shell/bars.h"
#include "platform/loop/messages.h"
#include "platform/ui/message_box.h"

namespace viewtest {
namespace {

using Keys = std::vector<KernelKey>;
constexpr plat::MessageId kDown = plat::msg::KeyDown, kUp = plat::msg::KeyUp;

class SkinKeysTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        Start({});
        kernel = std::make_unique<KernelWindow>(View().GetBrowserWnd().GetControl().GetSafeHandle());
        FakeKernel().calls.clear();
    }
    void TearDown() override
    {
        kernel.reset();
        ViewTest::TearDown();
    }
    plat::gfx::Point Button(int action, int longAction) { return SkinButtonPoint(View(), action, longAction); }
    // Holds the pressed button for `ms` in ticks of the button timer; the
    // number of keys the kernel's window had after each tick.
    std::vector<size_t> Hold(int ms)
    {
        std::vector<size_t> counts;
        for (int t = 50; t <= ms; t += 50) {
            View().OnSkinButtonTick(50);
            counts.push_back(KernelWindow::Keys().size());
        }
        return counts;
    }
    void Click(int action, int longAction = -1)
    {
        const auto at = Button(action, longAction);
        ASSERT_TRUE(View().OnSkinButtonDown(at.x, at.y));
        View().OnSkinButtonUp();
    }
    std::unique_ptr<KernelWindow> kernel;
};

TEST(HandsetCodeToVirtualKeyTest, CodesWithAKeyboardEquivalent)
{
    const struct {
        int code;
        uint32_t vk;  // all ones: none
    } cases[] = {
        {0, '0'},  {5, '5'},  {9, '9'},  {10, 0x6A}, {11, 'S'},  {12, 0x0D}, {13, ~0u},
        {14, 0x26}, {15, 0x28}, {16, 0x25}, {17, 0x27}, {18, ~0u}, {-1, ~0u}, {100004, ~0u},
    };
    for (const auto& c : cases) {
        uint32_t vk = 7;
        EXPECT_EQ(sk3::HandsetCodeToVirtualKey(c.code, vk), c.vk != ~0u) << c.code;
        EXPECT_EQ(vk, c.vk) << c.code;
    }
}

TEST_F(SkinKeysTest, EnterPressesAndReleasesItsKey)
{
    const auto at = Button(12, -1);
    ASSERT_TRUE(View().OnSkinButtonDown(at.x, at.y));
    EXPECT_EQ(KernelWindow::Keys(), (Keys{{kDown, 0x0D}})) << "at the press";
    View().OnSkinButtonUp();
    EXPECT_EQ(KernelWindow::Keys(), (Keys{{kDown, 0x0D}, {kUp, 0x0D}}));
    EXPECT_TRUE(SentKeys().empty()) << "no handset key as well";
    EXPECT_EQ(View().GetButtonState().state, 0);
}

TEST_F(SkinKeysTest, DigitsStarAndHashAreTheirKeys)
{
    Click(5);
    Click(11);
    Click(10);
    EXPECT_EQ(KernelWindow::Keys(), (Keys{{kDown, '5'}, {kUp, '5'}, {kDown, 'S'}, {kUp, 'S'}, {kDown, 0x6A}, {kUp, 0x6A}}));
    EXPECT_TRUE(SentKeys().empty());
}

TEST_F(SkinKeysTest, ARepeatingArrowRepeatsAsReleaseAndPress)
{
    const auto at = Button(15, -2);  // down, repeating; the handset repeats at 500 ms, then every 50
    ASSERT_TRUE(View().OnSkinButtonDown(at.x, at.y));
    const std::vector<size_t> counts = Hold(1000);
    // The press at the start, nothing until 500 ms, then a release and a press per repeat.
    for (size_t tick = 0; tick < counts.size(); ++tick)
        EXPECT_EQ(counts[tick], tick < 9 ? 1u : 1 + 2 * (tick - 8)) << "at " << (tick + 1) * 50 << " ms";
    View().OnSkinButtonUp();
    const Keys& keys = KernelWindow::Keys();
    ASSERT_EQ(keys.size(), counts.back() + 1);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i], (KernelKey{i % 2 == 0 ? kDown : kUp, 0x28})) << i;
    EXPECT_TRUE(SentKeys().empty());
}

TEST_F(SkinKeysTest, CodeThirteenKeepsTheHandsetKey)
{
    sk3::CSK3StdSkin* skin = View().GetTerminalList().GetCurrentSkin();
    for (int32_t i = 0; i < skin->GetButtonCount(); ++i)
        if (skin->Buttons()[i].action == 12)
            skin->Buttons()[i].action = 13;
    Click(13);
    EXPECT_TRUE(KernelWindow::Keys().empty());
    EXPECT_EQ(SentKeys(), (std::vector<int>{13}));
}

TEST_F(SkinKeysTest, ALongPushedKeyIsNotReleasedAgain)
{
    const auto at = Button(5, 14);  // digit 5, up on a long push (2000 ms on this handset)
    ASSERT_TRUE(View().OnSkinButtonDown(at.x, at.y));
    const std::vector<size_t> counts = Hold(2500);
    EXPECT_EQ(counts[38], 1u);
    EXPECT_EQ(View().GetButtonState().state, 2);
    View().OnSkinButtonUp();
    EXPECT_EQ(KernelWindow::Keys(), (Keys{{kDown, '5'}, {kUp, 0x26}, {kDown, 0x26}}));
    EXPECT_TRUE(SentKeys().empty()) << "the digit is not sent after a long push";
}

TEST_F(SkinKeysTest, ALongPushedCommandWaitsWhileAPDFIsShown)
{
    // PDF_IsLoaded answers 0 while a PDF is shown, a result code (30) while none is.
    int pdf = 30;
    FakeKernel().handlers["PDF_IsLoaded"] = [&pdf](FakeKernelCall&) { return pdf; };
    const struct {
        int pdf;
        int reloads;
    } cases[] = {{0, 0}, {30, 1}};
    for (const auto& c : cases) {
        pdf = c.pdf;
        FakeKernel().calls.clear();
        KernelWindow::Keys().clear();
        const auto at = Button(5, 100004);  // reload on a long push
        ASSERT_TRUE(View().OnSkinButtonDown(at.x, at.y));
        Hold(2500);
        View().OnSkinButtonUp();
        EXPECT_EQ(FakeKernel().Count("ReloadContents"), c.reloads) << "pdf " << c.pdf;
    }
}

// A button pressed while a dialog of the browser window stands open asks
// the user to close that dialog and sends the kernel nothing, not even at
// its release.
TEST_F(SkinKeysTest, AButtonPressedOverTheBrowsersDialogOnlyAsksToCloseIt)
{
    app->foreignDialog = true;
    shown.clear();
    Click(5);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, sk3::LoadResString(61518));
    EXPECT_EQ(shown[0].style & 0xF0, plat::ui::mb::IconExclamation);
    EXPECT_TRUE(KernelWindow::Keys().empty()) << "no key went down or up";
    EXPECT_TRUE(SentKeys().empty());
    EXPECT_EQ(View().GetButtonState().state, 0);
    // The dialog closed, the same button types again.
    app->foreignDialog = false;
    shown.clear();
    Click(5);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(KernelWindow::Keys(), (Keys{{kDown, '5'}, {kUp, '5'}}));
}

// A key of a held button makes the kernel ask with a box: the button's
// repeats do not type into the kernel while it waits for the answer.
TEST_F(SkinKeysTest, AButtonHeldIntoAKernelsBoxRepeatsNothingUnderIt)
{
    const FakeKernelState& k = FakeKernel();
    const auto at = Button(5, -2);  // repeating
    ASSERT_TRUE(View().OnSkinButtonDown(at.x, at.y));
    size_t underBox = ~size_t{0};
    (void)plat::ui::MessageBoxSetHook([&](const plat::ui::MessageBoxRequest&) -> std::optional<int> {
        const size_t before = KernelWindow::Keys().size();
        Hold(1000);
        underBox = KernelWindow::Keys().size() - before;
        return plat::ui::IDOK;
    });
    k.procs.NotifyShowMessageBox(k.user, "wait", "", 0);
    EXPECT_EQ(underBox, 0u);
    View().OnSkinButtonUp();
    EXPECT_EQ(KernelWindow::Keys().back(), (KernelKey{kUp, '5'}));
}

// The button timer keeps running while the user reads that box: a held
// repeating button must not type under it either.
TEST_F(SkinKeysTest, TheButtonTimerUnderTheAskingBoxTypesNothing)
{
    app->foreignDialog = true;
    const auto at = Button(5, -2);  // repeating
    (void)plat::ui::MessageBoxSetHook([&](const plat::ui::MessageBoxRequest&) -> std::optional<int> {
        Hold(1000);
        return plat::ui::IDOK;
    });
    ASSERT_TRUE(View().OnSkinButtonDown(at.x, at.y));
    View().OnSkinButtonUp();
    EXPECT_TRUE(KernelWindow::Keys().empty());
    EXPECT_TRUE(SentKeys().empty());
    EXPECT_EQ(View().GetButtonState().state, 0);
}

TEST_F(SkinKeysTest, KeysGoToTheKernelsWindowAndCharactersNowhere)
{
    View().Send(kDown, 0x41, 0);
    View().Send(plat::msg::Char, 'a', 0);
    View().Send(kUp, 0x41, 0);
    View().Send(kDown, 0x26, 0);
    EXPECT_EQ(KernelWindow::Keys(), (Keys{{kDown, 0x41}, {kUp, 0x41}, {kDown, 0x26}}));
    EXPECT_TRUE(SentKeys().empty());
    // The browser window's own keys take the same road, and come back to it only once.
    KernelWindow::Keys().clear();
    plat::MessageSend(View().GetBrowserWnd().GetSafeHandle(), kDown, '7', 0);
    EXPECT_EQ(KernelWindow::Keys(), (Keys{{kDown, '7'}}));
}

TEST_F(SkinKeysTest, CtrlVAndCtrlF7AreTheKeyWordsOnly)
{
    const plat::WindowHandle windows[] = {View().GetSafeHandle(), View().GetBrowserWnd().GetSafeHandle()};
    const struct {
        uint32_t vk;
        bool ctrl;
        bool swallowed;
    } cases[] = {{'V', true, true}, {0x76, true, true}, {'V', false, false}, {'L', true, false}, {0x75, true, false}};
    for (plat::WindowHandle window : windows)
        for (const auto& c : cases) {
            plat::ui::KeyStateSet(plat::ui::vk::Control, c.ctrl);
            plat::Message m;
            m.window = window;
            m.message = kDown;
            m.wParam = c.vk;
            const bool swallowed = window == View().GetSafeHandle()
                                       ? View().PreTranslateMessage(m)
                                       : View().GetBrowserWnd().PreTranslateMessage(m);
            plat::ui::KeyStateSet(plat::ui::vk::Control, false);
            EXPECT_EQ(swallowed, c.swallowed) << c.vk << " ctrl " << c.ctrl;
        }
    EXPECT_TRUE(KernelWindow::Keys().empty());
}

}  // namespace
}  // namespace viewtest

namespace viewtest {
namespace {

struct BarMessage {
    plat::MessageId message;
    plat::WParam wParam;
    int x, y;
    friend bool operator==(const BarMessage&, const BarMessage&) = default;
};
std::vector<BarMessage> g_barMessages;
plat::WindowProcedure g_barProcedure = nullptr;
plat::LResult RecordingBarProcedure(plat::WindowHandle w, plat::MessageId m, plat::WParam wp, plat::LParam lp)
{
    if (m == plat::msg::LButtonDown || m == plat::msg::LButtonUp || m == plat::msg::MouseMove)
        g_barMessages.push_back({m, wp, plat::LowWord(lp), plat::HighWord(lp)});
    return g_barProcedure(w, m, wp, lp);
}

TEST_F(SkinKeysTest, MouseInputOnTheStatusBarIsTheBars)
{
    auto* frame = dynamic_cast<sk3::CMainFrame*>(&Frame());
    ASSERT_NE(frame, nullptr);
    sk3::CIsmStatusBar* bar = frame->GetIsmStatusBar();
    ASSERT_NE(bar, nullptr);
    g_barMessages.clear();
    g_barProcedure = plat::WindowSetProcedure(bar->GetSafeHandle(), RecordingBarProcedure);
    const plat::Rect b = plat::ui::WindowScreenRect(bar->GetSafeHandle());
    const plat::Rect v = plat::ui::WindowScreenRect(View().GetSafeHandle());
    const int left = b.left - v.left, top = b.top - v.top;
    const auto at = [](int x, int y) { return static_cast<plat::LParam>((x & 0xFFFF) | ((y & 0xFFFF) << 16)); };
    View().Send(plat::msg::LButtonDown, 0, at(left + 3, top + 4));
    View().Send(plat::msg::MouseMove, 0x9, at(left + 5, top + 6));
    View().Send(plat::msg::LButtonUp, 0, at(left + 5, top + 6));
    EXPECT_TRUE(g_barMessages.empty()) << "posted, not sent";
    Run();
    EXPECT_EQ(g_barMessages, (std::vector<BarMessage>{{plat::msg::LButtonDown, 1, 3, 4},
                                                      {plat::msg::MouseMove, 0x9, 5, 6},
                                                      {plat::msg::LButtonUp, 1, 5, 6}}));
    // Locked input reaches nobody; a point off the bar is the skin's.
    g_barMessages.clear();
    View().SetInputLock(true);
    View().Send(plat::msg::LButtonDown, 0, at(left + 3, top + 4));
    View().SetInputLock(false);
    const auto five = SkinButtonPoint(View(), 5, -1);
    View().Send(plat::msg::LButtonDown, 0, at(five.x, five.y));
    View().Send(plat::msg::LButtonUp, 0, at(five.x, five.y));
    Run();
    EXPECT_TRUE(g_barMessages.empty());
    EXPECT_EQ(KernelWindow::Keys(), (Keys{{kDown, '5'}, {kUp, '5'}}));
    (void)plat::WindowSetProcedure(bar->GetSafeHandle(), g_barProcedure);
}

}  // namespace
}  // namespace viewtest
