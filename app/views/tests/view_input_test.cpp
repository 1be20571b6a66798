// The base view's input: desktop keys, the wheel and skin buttons become
// handset keys and commands. The application view replaces the key and
// button road (view_skin_keys_test.cpp), so the base's is called by name.
#include "app/views/tests/view_fixture.h"

#include "app/dialogs/navigation_dialogs.h"
#include "app/shell/strings.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace viewtest {
namespace {

class InputTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        Start({});
        FakeKernel().calls.clear();
    }
    plat::gfx::Point Button(int action, int longAction) { return SkinButtonPoint(View(), action, longAction); }
    // Holds the pressed button for `ms` in ticks of the view's button timer;
    // the keys sent at each tick.
    std::vector<size_t> Hold(int ms)
    {
        std::vector<size_t> counts;
        for (int t = 50; t <= ms; t += 50) {
            View().CSK3StdView::OnSkinButtonTick(50);
            counts.push_back(SentKeys().size());
        }
        return counts;
    }
};

TEST_F(InputTest, ARepeatingButtonSendsAt500AndThenEvery50Milliseconds)
{
    const auto at = Button(15, -2);  // down, repeating
    ASSERT_TRUE(View().CSK3StdView::OnSkinButtonDown(at.x, at.y));
    EXPECT_EQ(View().GetButtonState().state, 1);
    const std::vector<size_t> counts = Hold(1000);
    // Nothing for the first 450 ms, the first key at 500 ms, then one per 50 ms.
    for (size_t tick = 0; tick < counts.size(); ++tick)
        EXPECT_EQ(counts[tick], tick < 9 ? 0u : tick - 8) << "at " << (tick + 1) * 50 << " ms";
    View().CSK3StdView::OnSkinButtonUp();
    EXPECT_EQ(SentKeys(), std::vector<int>(counts.back() + 1, 15));  // one more on release
    EXPECT_EQ(View().GetButtonState().state, 0);
}

TEST_F(InputTest, OtherButtonsSendOnReleaseOrAtTheLongPush)
{
    auto at = Button(5, 100004);  // digit 5, reload on a long push
    ASSERT_TRUE(View().CSK3StdView::OnSkinButtonDown(at.x, at.y));
    Hold(1000);
    View().CSK3StdView::OnSkinButtonUp();
    EXPECT_EQ(SentKeys(), (std::vector<int>{5}));
    EXPECT_EQ(FakeKernel().Count("ReloadContents"), 0);

    FakeKernel().calls.clear();
    ASSERT_TRUE(View().CSK3StdView::OnSkinButtonDown(at.x, at.y));
    const std::vector<size_t> counts = Hold(2500);  // the handset's long push is 2000 ms
    EXPECT_EQ(counts[38], 0u);
    EXPECT_EQ(counts[39], 1u);
    EXPECT_EQ(View().GetButtonState().state, 2);
    View().CSK3StdView::OnSkinButtonUp();
    // The long action's command ran and the button's own key went once.
    EXPECT_EQ(FakeKernel().Count("ReloadContents"), 1);
    EXPECT_EQ(SentKeys(), (std::vector<int>{5}));
}

TEST_F(InputTest, ACommandActionRunsTheCommandAndSendsItsCode)
{
    auto at = Button(12, -1);
    sk3::CSK3StdSkin* skin = View().GetTerminalList().GetCurrentSkin();
    for (int32_t i = 0; i < skin->GetButtonCount(); ++i)
        if (skin->Buttons()[i].action == 12)
            skin->Buttons()[i].action = 100004;
    ASSERT_TRUE(View().CSK3StdView::OnSkinButtonDown(at.x, at.y));
    View().CSK3StdView::OnSkinButtonUp();
    EXPECT_EQ(FakeKernel().Count("ReloadContents"), 1);
    EXPECT_EQ(SentKeys(), (std::vector<int>{100004}));
}

TEST_F(InputTest, AHeldButtonWhoseCommandOpensADialogDoesNotActAgainUnderIt)
{
    // A repeating button that opens the history: the button timer keeps
    // ticking in the dialog's loop, and the release may come there too.
    const auto at = Button(15, -2);
    sk3::CSK3StdSkin* skin = View().GetTerminalList().GetCurrentSkin();
    for (int32_t i = 0; i < skin->GetButtonCount(); ++i)
        if (skin->Buttons()[i].action == 15)
            skin->Buttons()[i].action = 100009;
    int shown = 0;
    (void)plat::ui::DialogSetShownHook([&](plat::ui::Dialog& dialog) {
        if (++shown < 5)
            for (int t = 0; t < 3; ++t)
                View().OnSkinButtonTick(50);
        dialog.EndDialog(plat::ui::IDCANCEL);
    });
    ASSERT_TRUE(View().OnSkinButtonDown(at.x, at.y));
    for (int t = 50; t <= 500; t += 50)
        View().OnSkinButtonTick(50);
    EXPECT_EQ(shown, 1);  // at the first repeat, and only there
    View().OnSkinButtonUp();
    (void)plat::ui::DialogSetShownHook(nullptr);
    EXPECT_EQ(shown, 2);  // one more on release
    EXPECT_EQ(View().GetButtonState().state, 0);
}

TEST_F(InputTest, DesktopKeysMapToHandsetKeys)
{
    const struct {
        plat::MessageId message;
        uint32_t key;
        int code;  // -1: nothing is sent
    } cases[] = {
        {plat::msg::Char, '0', 0},        {plat::msg::Char, '9', 9},        {plat::msg::Char, 'a', 256},
        {plat::msg::Char, 'Z', 281},      {plat::msg::Char, '\r', 12},      {plat::msg::Char, 27, 13},
        {plat::msg::Char, '#', 11},       {plat::msg::Char, '*', 10},       {plat::msg::Char, '!', -1},
        {plat::msg::KeyDown, 0x26, 14},   {plat::msg::KeyDown, 0x28, 15},   {plat::msg::KeyDown, 0x25, 16},
        {plat::msg::KeyDown, 0x27, 17},   {plat::msg::KeyDown, 0x21, 18},   {plat::msg::KeyDown, 0x22, 19},
        {plat::msg::KeyDown, 0x70, 20},   {plat::msg::KeyDown, 0x7B, 31},   {plat::msg::KeyDown, 0x41, -1},
        {plat::msg::KeyUp, 0x26, -1},
    };
    for (const auto& c : cases) {
        FakeKernel().calls.clear();
        sk3::CSK3StdView& v = View();
        if (c.message == plat::msg::Char)
            (void)v.CSK3StdView::TranslateChar(c.key);
        else if (c.message == plat::msg::KeyDown)
            (void)v.CSK3StdView::TranslateKeyDown(c.key);
        else
            (void)v.CSK3StdView::TranslateKeyUp(c.key);
        EXPECT_EQ(SentKeys(), c.code < 0 ? std::vector<int>{} : std::vector<int>{c.code}) << c.key;
    }
    // While a box for the kernel is up, keys reach the view but not the kernel.
    FakeKernel().calls.clear();
    View().SetModalState(true);
    (void)View().CSK3StdView::TranslateChar('5');
    View().SetModalState(false);
    EXPECT_TRUE(SentKeys().empty());
}

// A desktop key shows the skin button of its handset key pressed; with Shift
// down (either one: the platform folds both into one) only the keys of # and
// * count.
TEST_F(InputTest, DesktopKeysPressTheirSkinButtons)
{
    const struct {
        bool shift;
        uint32_t vk;
        int action;  // -1: no button is pressed
    } cases[] = {
        {false, 0x0D, 12}, {false, 0x25, 16}, {false, 0x26, 14}, {false, 0x27, 17}, {false, 0x28, 15},
        {false, '0', 0},   {false, '9', 9},   {false, 0x60, 0},  {false, 0x69, 9},  {false, 'A', 10},
        {false, 0x6A, 10}, {false, 'S', 11},  {false, 'B', -1},  {false, 0xBA, -1}, {true, '3', 11},
        {true, 0xBA, 10},  {true, '5', -1},   {true, 0x0D, -1},  {true, 'A', -1},
    };
    sk3::CSK3StdSkin* skin = View().GetTerminalList().GetCurrentSkin();
    for (const auto& c : cases) {
        plat::ui::KeyStateSet(plat::ui::vk::Shift, c.shift);
        View().CSK3StdView::SetKeyVisual(c.vk, true);
        const int32_t pressed = skin->GetPressedIndex();
        EXPECT_EQ(pressed < 0 ? -1 : skin->GetButton(pressed).action, c.action) << c.shift << " " << c.vk;
        View().CSK3StdView::SetKeyVisual(c.vk, false);
        EXPECT_LT(skin->GetPressedIndex(), 0) << "released: " << c.shift << " " << c.vk;
        View().CSK3StdView::ReleaseKeyVisuals();
    }
    plat::ui::KeyStateSet(plat::ui::vk::Shift, false);
}

// Backspace, wherever the focus is in the simulator's windows, goes back in
// the history, but only when there is a page to go back to and not in a text field.
TEST_F(InputTest, BackspaceGoesBackOutsideATextField)
{
    int back = 0;
    FakeKernel().handlers["GetHistoryCount"] = [&back](FakeKernelCall& call) {
        *call.args[0].As<int32_t>() = back;
        *call.args[1].As<int32_t>() = 0;
        return 0;
    };
    const auto backspace = [this](plat::WindowHandle to) {
        FakeKernel().calls.clear();
        plat::Message m{};
        m.window = to;
        m.message = plat::msg::KeyDown;
        m.wParam = plat::ui::vk::Back;
        const bool taken = app->PreTranslateMessage(m);
        return std::make_pair(taken, FakeKernel().Count("JumpHistory"));
    };
    View().Navigate("http://example.test/second.html");
    Run();
    const plat::WindowHandle control = View().GetControl().GetSafeHandle();
    EXPECT_EQ(backspace(control), std::make_pair(false, 0)) << "nothing to go back to";
    back = 1;
    View().Navigate("http://example.test/third.html");
    Run();
    for (const plat::WindowHandle to : {control, View().GetSafeHandle(), View().GetBrowserWnd().GetSafeHandle()}) {
        EXPECT_EQ(backspace(to), std::make_pair(true, 1)) << to;
        EXPECT_EQ(FakeKernel().Last("JumpHistory")->args[0].Int(), -1);
    }
    plat::ui::ControlParams edit;
    edit.className = plat::ui::kEditClass;
    edit.style = plat::ui::ws::Child | plat::ui::ws::Visible;
    edit.parent = control;
    const plat::WindowHandle field = plat::ui::ControlCreate(edit);
    ASSERT_NE(field, plat::kNoWindow);
    EXPECT_EQ(backspace(field), std::make_pair(false, 0)) << "a text field keeps its Backspace";
    plat::WindowDestroy(field);
    View().SetInputLock(true);
    EXPECT_EQ(backspace(control), std::make_pair(false, 0)) << "input locked";
    View().SetInputLock(false);
}

TEST_F(InputTest, TheWordLvsvWithCtrlStartsTheSSLLogOnce)
{
    const auto type = [this](const char* word) {
        plat::ui::KeyStateSet(plat::ui::vk::Control, true);
        for (const char* c = word; *c; ++c)
            View().Send(plat::msg::KeyDown, static_cast<unsigned char>(*c), 0);
        plat::ui::KeyStateSet(plat::ui::vk::Control, false);
        Run();
    };
    const FakeKernelState& k = FakeKernel();
    k.procs.NotifyAddHTTPLog(k.user, "old line", 0);
    type("LVS");
    EXPECT_EQ(FakeKernel().Count("StartSSLLogMode"), 0);
    type("V");
    EXPECT_EQ(FakeKernel().Count("StartSSLLogMode"), 1);
    EXPECT_EQ(FakeKernel().Last("StartSSLLogMode")->args[0].Int(), 1);
    // The log starts empty and its window opens on it.
    EXPECT_EQ(View().GetLogStore().GetCount(), 0u);
    EXPECT_TRUE(View().GetLogWindow()->IsVisible());
    type("LVSV");
    EXPECT_EQ(FakeKernel().Count("StartSSLLogMode"), 1);
}

TEST_F(InputTest, TheWheelSendsOneKeyPerNotch)
{
    KernelWindow kernel(View().GetBrowserWnd().GetControl().GetSafeHandle());
    const KernelKey upDown{plat::msg::KeyDown, 0x26}, upUp{plat::msg::KeyUp, 0x26};
    View().Send(plat::msg::MouseWheel, static_cast<plat::WParam>(240) << 16, 0);
    EXPECT_EQ(KernelWindow::Keys(), (std::vector<KernelKey>{upDown, upUp, upDown, upUp}));
    KernelWindow::Keys().clear();
    View().Send(plat::msg::MouseWheel, static_cast<plat::WParam>(static_cast<uint16_t>(-120)) << 16, 0);
    EXPECT_EQ(KernelWindow::Keys(),
              (std::vector<KernelKey>{{plat::msg::KeyDown, 0x28}, {plat::msg::KeyUp, 0x28}}));
    KernelWindow::Keys().clear();
    View().Send(plat::msg::MouseWheel, static_cast<plat::WParam>(100) << 16, 0);
    EXPECT_TRUE(KernelWindow::Keys().empty());
    EXPECT_TRUE(SentKeys().empty());
}

TEST_F(InputTest, DroppedFiles)
{
    std::vector<std::string> two{"C:\\a.html", "C:\\b.html"};
    View().Send(sk3::kMsgDropFiles, 0, reinterpret_cast<plat::LParam>(&two));
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Multiple files cannot be opened."});
    EXPECT_EQ(FakeKernel().Count("SetLocation"), 0);

    std::vector<std::string> one{SystemPath("page.html")};
    View().Send(sk3::kMsgDropFiles, 0, reinterpret_cast<plat::LParam>(&one));
    ASSERT_EQ(FakeKernel().Count("SetLocation"), 1);
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text.rfind("file:///", 0), 0u);
}

TEST_F(InputTest, EnterInTheURLBarOpensTheTypedAddress)
{
    sk3::CSK3StdURLDialog* box = Frame().GetURLBar().GetURLDialog();
    ASSERT_NE(box, nullptr);
    box->SetURL("http://example.test/typed.html");
    View().Send(plat::msg::Char, 'x', 0);  // the view's keys are not the box's
    FakeKernel().calls.clear();
    plat::MessageSend(box->GetItem(sk3::IDC_COMBO_URLBAR), plat::msg::KeyDown, plat::ui::vk::Return, 0);
    ASSERT_EQ(FakeKernel().Count("SetLocation"), 1);
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, "http://example.test/typed.html");
    EXPECT_EQ(View().GetTypedURL(0), "http://example.test/typed.html");
    // A scheme the handset does not take goes nowhere.
    box->SetURL("gopher://example.test/");
    plat::MessageSend(box->GetItem(sk3::IDC_COMBO_URLBAR), plat::msg::KeyDown, plat::ui::vk::Return, 0);
    EXPECT_EQ(FakeKernel().Count("SetLocation"), 1);
}

TEST_F(InputTest, TheURLBarTakesAtMost2048BytesAndCutsNoCharacterInTwo)
{
    sk3::CSK3StdURLDialog* box = Frame().GetURLBar().GetURLDialog();
    ASSERT_NE(box, nullptr);
    const plat::WindowHandle edit = box->GetItem(sk3::IDC_COMBO_URLBAR);
    const std::string full = "http://example.test/" + std::string(2048 - 20, 'a');
    const struct {
        const char* name;
        std::string given, kept;
    } cases[] = {
        {"one byte too many", full + "b", full},
        {"a double-byte character across the limit", full.substr(0, 2047) + "\x82\xA0", full.substr(0, 2047)},
    };
    for (const auto& c : cases) {
        // Pasted by the user, and shown as the page's address.
        box->SetURL("");
        plat::ui::ClipboardSet(c.given);
        (void)plat::MessageSend(edit, plat::msg::Char, 0x16, 0);
        EXPECT_EQ(box->GetItemText(sk3::IDC_COMBO_URLBAR), c.kept) << "pasted: " << c.name;
        box->SetURL(c.given);
        EXPECT_EQ(box->GetItemText(sk3::IDC_COMBO_URLBAR), c.kept) << "shown: " << c.name;
    }
}

// The address box lists the typed addresses, the newest first and at most
// ten; a pick from the list is the address the go button opens, unless a box
// of the browser window still waits for its answer.
TEST_F(InputTest, TheURLBarListsTheTypedAddressesAndOpensAPickedOne)
{
    sk3::CSK3StdURLDialog* box = Frame().GetURLBar().GetURLDialog();
    ASSERT_NE(box, nullptr);
    const plat::WindowHandle combo = box->GetItem(sk3::IDC_COMBO_URLBAR);
    const auto listed = [&] {
        std::vector<std::string> texts;
        const auto n = plat::MessageSend(combo, plat::ui::msg::CbGetCount, 0, 0);
        for (plat::LResult i = 0; i < n; ++i) {
            std::string text;
            plat::MessageSend(combo, plat::ui::msg::CbGetLbText, static_cast<plat::WParam>(i),
                              reinterpret_cast<plat::LParam>(&text));
            texts.push_back(text);
        }
        return texts;
    };
    for (int i = 0; i < 12; ++i)
        View().AddTypedURL("http://example.test/" + std::to_string(i) + ".html");
    View().AddTypedURL("http://example.test/5.html");  // again: moves to the front
    const std::vector<std::string> texts = listed();
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[0], "http://example.test/5.html");
    EXPECT_EQ(texts[1], "http://example.test/11.html");
    EXPECT_EQ(texts[9], "http://example.test/2.html");
    EXPECT_EQ(box->GetItemText(sk3::IDC_COMBO_URLBAR), "http://example.test/5.html") << "the newest is shown";

    box->SetURL("http://example.test/page.html");
    app->foreignDialog = true;
    shown.clear();
    plat::MessageSend(combo, plat::ui::msg::CbSetCurSel, 3, 0);
    plat::ui::FocusSet(combo);
    plat::MessageSend(plat::ui::FocusGet(), plat::msg::KeyDown, plat::ui::vk::Down, 0);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{sk3::LoadResString(61518)});
    EXPECT_EQ(box->GetURL(), "http://example.test/page.html") << "the pick is refused";

    app->foreignDialog = false;
    plat::MessageSend(plat::ui::FocusGet(), plat::msg::KeyDown, plat::ui::vk::Down, 0);
    EXPECT_EQ(box->GetURL(), texts[5]);
    FakeKernel().calls.clear();
    plat::MessageSend(combo, plat::msg::KeyDown, plat::ui::vk::Return, 0);
    ASSERT_EQ(FakeKernel().Count("SetLocation"), 1);
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, texts[5]);
    EXPECT_EQ(listed().front(), texts[5]) << "what was opened is typed again";
    plat::ui::FocusSet(plat::kNoWindow);
}

// While a box of the browser window waits for its answer, typing into the
// URL bar asks the user to close that box and leaves the address as it was.
TEST_F(InputTest, TheURLBarTakesNoTypingWhileADialogOfTheBrowserWindowIsOpen)
{
    sk3::CSK3StdURLDialog* box = Frame().GetURLBar().GetURLDialog();
    ASSERT_NE(box, nullptr);
    const plat::WindowHandle edit = box->GetItem(sk3::IDC_COMBO_URLBAR);
    box->SetURL("http://example.test/a.html");
    app->foreignDialog = true;
    shown.clear();
    plat::MessageSend(edit, plat::msg::Char, 'x', 0);
    ASSERT_EQ(ShownTexts(), std::vector<std::string>{sk3::LoadResString(61518)});
    EXPECT_EQ(shown[0].style & 0xF0, plat::ui::mb::IconExclamation);
    EXPECT_EQ(box->GetItemText(sk3::IDC_COMBO_URLBAR), "http://example.test/a.html");

    app->foreignDialog = false;
    shown.clear();
    plat::MessageSend(edit, plat::msg::Char, 'x', 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_NE(box->GetItemText(sk3::IDC_COMBO_URLBAR).find('x'), std::string::npos);
}

// A bookmark that cannot be added (input locked, no page yet) is refused
// with the warning beep, not silently; one added gives the information sound.
TEST_F(InputTest, ARefusedBookmarkBeeps)
{
    std::vector<uint32_t> beeps;
    plat::ui::MessageBeepSetHook([&beeps](uint32_t type) { beeps.push_back(type); });
    View().Navigate("http://example.test/page.html");
    Run();
    View().SetInputLock(true);
    View().SendCommand(sk3::ID_ADD_BOOKMARK);
    EXPECT_EQ(beeps, (std::vector<uint32_t>{plat::ui::mb::IconExclamation}));
    View().SetInputLock(false);
    beeps.clear();
    View().SendCommand(sk3::ID_ADD_BOOKMARK);
    EXPECT_EQ(beeps, (std::vector<uint32_t>{plat::ui::mb::IconInformation})) << "one added is heard as such";
    beeps.clear();
    View().SendCommand(sk3::ID_ADD_BOOKMARK);
    EXPECT_TRUE(beeps.empty()) << "the same page again adds nothing";
    plat::ui::MessageBeepSetHook(nullptr);
}

// Add to Bookmarks and the URL bar's go button are offered only when they
// can act: a page is shown and input is free; the address has a scheme the
// handset takes.
TEST_F(InputTest, AddToBookmarksAndGoAreOfferedOnlyWhenTheyCanAct)
{
    const auto enabled = [this](uint32_t id) {
        plat::ui::CmdUI cmd(id);
        EXPECT_TRUE(View().OnCmdMsg(id, plat::ui::kUpdateCommandUI, &cmd)) << id;
        return cmd.enabled;
    };
    View().Navigate("http://example.test/page.html");
    Run();
    EXPECT_TRUE(enabled(sk3::ID_ADD_BOOKMARK));
    View().SetInputLock(true);
    EXPECT_FALSE(enabled(sk3::ID_ADD_BOOKMARK));
    View().SetInputLock(false);

    sk3::CSK3StdURLDialog* box = Frame().GetURLBar().GetURLDialog();
    ASSERT_NE(box, nullptr);
    box->SetURL("http://example.test/typed.html");
    EXPECT_TRUE(enabled(sk3::ID_URLBAR_JUMP));
    box->SetURL("gopher://example.test/");
    EXPECT_FALSE(enabled(sk3::ID_URLBAR_JUMP));
}

TEST_F(InputTest, JumpToURLAndBookmarksOpenTheChosenPage)
{
    {
        DialogAnswer typed("Input URL", {{sk3::IDC_INPUT_URL, "http://example.test/jump.html"}}, plat::ui::IDOK);
        View().SendCommand(sk3::ID_JUMP_URL);
    }
    ASSERT_EQ(FakeKernel().Count("SetLocation"), 1);
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, "http://example.test/jump.html");
    EXPECT_EQ(View().GetTypedURL(0), "http://example.test/jump.html");
    Run();  // the page loads: it becomes the current page

    View().SendCommand(sk3::ID_ADD_BOOKMARK);
    FakeKernel().calls.clear();
    View().Navigate("http://example.test/elsewhere.html");
    {
        DialogAnswer chosen("Bookmarks", {}, plat::ui::IDOK);
        View().SendCommand(sk3::ID_BOOKMARKS);
    }
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, "http://example.test/jump.html");
    {
        DialogAnswer cancelled("Input URL", {}, plat::ui::IDCANCEL);
        View().SendCommand(sk3::ID_JUMP_URL);
    }
    EXPECT_EQ(FakeKernel().Count("SetLocation"), 2);
}

TEST_F(InputTest, TheTypedURLListKeepsTenDistinctNewestFirst)
{
    for (int i = 0; i < 12; ++i)
        View().AddTypedURL("http://u" + std::to_string(i) + "/");
    View().AddTypedURL("http://u5/");
    EXPECT_EQ(View().GetTypedURL(0), "http://u5/");
    EXPECT_EQ(View().GetTypedURL(1), "http://u11/");
    EXPECT_EQ(View().GetTypedURL(8), "http://u3/");
    EXPECT_EQ(View().GetTypedURL(9), "http://u2/");
    EXPECT_EQ(View().GetTypedURL(10), "");
}

}  // namespace
}  // namespace viewtest
