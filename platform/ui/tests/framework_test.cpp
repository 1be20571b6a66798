// Application framework: command routing, update handlers, frames with bars, modal loops, menus, message boxes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/loop/display.h"
#include "platform/loop/loop.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialog.h"
#include "platform/ui/document.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace {

namespace ui = plat::ui;
namespace msg = plat::msg;
using ui::CmdUI;
using ui::MessageEntry;
using ui::MessageMap;

// Shared log of handler calls, in the order they ran. It is a function-local static, so it
// outlives each test: a test that compares the whole list has to clear it first, as
// FrameworkTest::SetUp and PagesSwitchAndApplyOnOk do.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Takes 102, which has no entry in the view, the frames or the application, so a "document 102"
// line proves that the route reaches the document.
class TestDocument : public ui::Document {
public:
    static const MessageMap* ThisMap()
    {
        // The entries and the map are statics of the function: they are built once, and the
        // returned pointer stays valid for the whole run. The map names the base's map, so that a
        // command without an entry here is looked for there.
        static constexpr MessageEntry kEntries[] = {ui::MapCommand<TestDocument, &TestDocument::OnDocOnly>(102)};
        static const MessageMap map{ui::CommandTarget::ThisMap(), kEntries};
        return &map;
    }
    const MessageMap* GetMessageMap() const override { return ThisMap(); }
    void OnDocOnly() { Calls().push_back("document 102"); }
};

// Takes 100, which BaseFrame takes too. The log line then tells which of the two was asked first.
class TestView : public ui::View {
public:
    static const MessageMap* ThisMap()
    {
        static constexpr MessageEntry kEntries[] = {
            ui::MapCommand<TestView, &TestView::OnShared>(100),
            ui::MapUpdateCommand<TestView, &TestView::OnUpdateShared>(100),
        };
        static const MessageMap map{ui::View::ThisMap(), kEntries};
        return &map;
    }
    const MessageMap* GetMessageMap() const override { return ThisMap(); }
    void OnShared() { Calls().push_back("view 100"); }
    // Writes its answer into the CmdUI it is handed. The same answer shows up as a checked tool
    // bar button and as a checked menu row.
    void OnUpdateShared(CmdUI& ui) { ui.SetCheck(1); }
    // Logs the hint, so updates of the view can be told apart: setting up the document brings
    // "hint 0", and UpdateAllViews(nullptr, 4) brings "hint 4".
    void OnUpdate(ui::View*, intptr_t hint, void*) override { Calls().push_back("hint " + std::to_string(hint)); }
};

// Shares 100 with the view and 104 with DerivedFrame. Only its update handler for 104 has no
// rival, and that handler always disables the command.
class BaseFrame : public ui::FrameWindow {
public:
    static const MessageMap* ThisMap()
    {
        static constexpr MessageEntry kEntries[] = {
            ui::MapCommand<BaseFrame, &BaseFrame::OnShared>(100),
            ui::MapCommand<BaseFrame, &BaseFrame::OnFrameOnly>(101),
            ui::MapCommand<BaseFrame, &BaseFrame::OnBaseOnly>(104),
            ui::MapUpdateCommand<BaseFrame, &BaseFrame::OnUpdateGrey>(104),
        };
        static const MessageMap map{ui::FrameWindow::ThisMap(), kEntries};
        return &map;
    }
    const MessageMap* GetMessageMap() const override { return ThisMap(); }
    void OnShared() { Calls().push_back("frame 100"); }
    void OnFrameOnly() { Calls().push_back("frame 101"); }
    void OnBaseOnly() { Calls().push_back("base 104"); }
    void OnUpdateGrey(CmdUI& ui) { ui.Enable(false); }
};

// A derived frame's entry hides the base's entry of the same command.
class DerivedFrame : public BaseFrame {
public:
    static const MessageMap* ThisMap()
    {
        // 104 gets a command entry here but no update entry. The two are looked up separately, so
        // running 104 ends in OnDerived while asking for its state still reaches
        // BaseFrame::OnUpdateGrey.
        static constexpr MessageEntry kEntries[] = {
            ui::MapCommand<DerivedFrame, &DerivedFrame::OnDerived>(104),
            ui::MapMessage<DerivedFrame, &DerivedFrame::OnCreate>(msg::Create),
        };
        static const MessageMap map{BaseFrame::ThisMap(), kEntries};
        return &map;
    }
    const MessageMap* GetMessageMap() const override { return ThisMap(); }
    void OnDerived() { Calls().push_back("derived 104"); }
    // Reached through the map entry for msg::Create, when the frame's window already exists: both
    // bars need its handle as their parent. Each bar is created and filled before AddControlBar
    // hands it to the frame's layout.
    plat::LResult OnCreate(plat::WParam, plat::LParam)
    {
        toolBar.Create(GetSafeHandle());
        // The 0 takes an index of its own: 100 is button 0, 101 is button 2 and 105 is button 3,
        // which are the indexes the tests use. No map here takes 105, so its button must turn
        // grey.
        toolBar.SetButtons({100, 0, 101, 105});
        AddControlBar(&toolBar);
        statusBar.Create(GetSafeHandle());
        statusBar.SetPanes({{0, ui::sbps::Stretch, 0, "Ready"}, {1, 0, 40, ""}});
        AddControlBar(&statusBar);
        return 0;
    }
    // The frame holds the bars by value and AddControlBar gets their addresses, so the bars must
    // stay members that live as long as the frame.
    ui::ToolBar toolBar;
    ui::StatusBar statusBar;
};

// Takes 103, which neither the view, the frames nor the document has an entry for, so it shows
// that the application is asked as well.
class TestApp : public ui::Application {
public:
    static const MessageMap* ThisMap()
    {
        static constexpr MessageEntry kEntries[] = {ui::MapCommand<TestApp, &TestApp::OnAppOnly>(103)};
        static const MessageMap map{ui::CommandTarget::ThisMap(), kEntries};
        return &map;
    }
    const MessageMap* GetMessageMap() const override { return ThisMap(); }
    void OnAppOnly() { Calls().push_back("app 103"); }
};

// Builds a whole application for each test: one document, one DerivedFrame and one TestView, made
// from the document template. The tests start from a log that already holds the "hint 0" of that
// set-up.
class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the document is made, not after, so that the first update of the view
        // stays in the log as "hint 0".
        Calls().clear();
        // The three factories make the document, the frame and the view. The cast of mainWindow
        // below relies on the second one making a DerivedFrame; change both together.
        app_.AddDocTemplate(std::make_unique<ui::DocTemplate>(
            128, [] { return std::make_unique<TestDocument>(); }, [] { return std::make_unique<DerivedFrame>(); },
            [] { return std::make_unique<TestView>(); }));
        ui::CommandLineInfo info;
        // A command line with nothing set opens a new document, and with it the main window that
        // the next lines read.
        ASSERT_TRUE(app_.ProcessShellCommand(info));
        frame_ = static_cast<DerivedFrame*>(app_.mainWindow);
        ASSERT_NE(frame_, nullptr);
    }
    // A frame left behind keeps the loop busy in the next test (its paints never come).
    void TearDown() override
    {
        // TearDown also runs when SetUp has failed, so frame_ can still be null here. After
        // ClosingTheMainFrameEndsTheLoop the window is already gone and must not be destroyed
        // twice.
        if (frame_ && frame_->GetSafeHandle() != plat::kNoWindow)
            frame_->DestroyWindow();
        plat::LoopRunUntilIdle(100);
    }

    TestApp app_;
    DerivedFrame* frame_ = nullptr;
};

// Each command is sent on its own, so the log follows the order of the sends. The order of the
// route shows in 100, which view and frame both take and the view gets, and in 104, where the
// derived entry wins over the base's. 999 has no taker and leaves no line: six sends give five
// lines, and "hint 0" from the set-up comes before them.
TEST_F(FrameworkTest, CommandsGoToTheViewThenTheFrameThenTheApplication)
{
    for (uint32_t id : {100u, 101u, 102u, 103u, 104u, 999u})
        frame_->SendCommand(id);
    const std::vector<std::string> expected = {"hint 0", "view 100", "frame 101", "document 102", "app 103",
                                               "derived 104"};
    EXPECT_EQ(Calls(), expected);

    // State is asked along the same route, with kUpdateCommandUI in place of a plain command. The
    // handler fills the CmdUI, and the return value says whether any handler was found, which is
    // why 999 gives false.
    CmdUI viewState(100), baseState(104), none(999);
    EXPECT_TRUE(frame_->OnCmdMsg(100, ui::kUpdateCommandUI, &viewState));
    EXPECT_EQ(viewState.checked, 1);
    EXPECT_TRUE(frame_->OnCmdMsg(104, ui::kUpdateCommandUI, &baseState)) << "the base's update handler still counts";
    EXPECT_FALSE(baseState.enabled);
    EXPECT_FALSE(frame_->OnCmdMsg(999, ui::kUpdateCommandUI, &none));
}

TEST_F(FrameworkTest, BarsTakeTheirPlaceAndFollowTheHandlers)
{
    // The checks compare edges that must meet: tool bar at 0, view from the tool bar's bottom to
    // the status bar's top, status bar down to 200. They hold for any height of the bars.
    frame_->Move({0, 0, 300, 200});
    const plat::Rect tool = frame_->toolBar.GetRect(), status = frame_->statusBar.GetRect();
    const plat::Rect view = frame_->GetActiveView()->GetRect();
    EXPECT_EQ(tool.top, 0);
    EXPECT_EQ(status.bottom, 200);
    EXPECT_EQ(view.top, tool.bottom);
    EXPECT_EQ(view.bottom, status.top);

    // Buttons whose command nobody takes are greyed; the others stay usable.
    frame_->OnIdleUpdateCmdUI();
    // The button states come from the idle update just called. 100 has a handler and stays
    // enabled; its check mark comes from TestView::OnUpdateShared.
    EXPECT_TRUE(frame_->toolBar.GetButton(0).enabled);
    EXPECT_TRUE(frame_->toolBar.GetButton(0).checked) << "the view's update handler checks 100";
    EXPECT_FALSE(frame_->toolBar.GetButton(3).enabled) << "105 has no handler";

    // A click on a button posts its command to the frame.
    const plat::Rect b = frame_->toolBar.GetItemRect(2);
    // Item 2 is 101, since the 0 in the list counts as item 1. The point lies 2 pixels inside the
    // button, and press and release must both land there to make a click.
    plat::MessageSend(frame_->toolBar.GetSafeHandle(), msg::LButtonDown, 1, plat::MakeLParam(b.left + 2, b.top + 2));
    plat::MessageSend(frame_->toolBar.GetSafeHandle(), msg::LButtonUp, 0, plat::MakeLParam(b.left + 2, b.top + 2));
    // The bar posts the command instead of sending it, so nothing is logged until the loop has
    // run.
    plat::LoopRunUntilIdle(1000);
    EXPECT_EQ(Calls().back(), "frame 101");

    // The status-bar command hides it, and the view takes the room.
    frame_->SendCommand(ui::ID_VIEW_STATUS_BAR);
    // The new layout is in place as soon as SendCommand returns; the loop need not run first. The
    // view's bottom moves from the status bar's top to the frame's 200.
    EXPECT_EQ(frame_->GetActiveView()->GetRect().bottom, 200);
    // No map in these test classes names this command: the frame's base class both carries it out
    // and answers for its state, and a hidden bar reads as unchecked.
    CmdUI state(ui::ID_VIEW_STATUS_BAR);
    frame_->OnCmdMsg(ui::ID_VIEW_STATUS_BAR, ui::kUpdateCommandUI, &state);
    EXPECT_EQ(state.checked, 0);
}

// A bar shown or hidden moves the view: the frame is drawn again, the view
// at its new place, without anyone asking for it.
TEST_F(FrameworkTest, ABarShownOrHiddenRedrawsTheFrame)
{
    frame_->Move({0, 0, 300, 200});
    frame_->Show(true);
    // Pure green is the same number whether red or blue comes first, so the pixels can be compared
    // with it without converting the colour.
    frame_->GetActiveView()->background = 0x00FF00;
    // Everything is drawn once with the bars in place. Only then does a green pixel in a bar's old
    // place prove that hiding the bar caused a new drawing.
    plat::LoopRunUntilIdle(1000);
    const plat::gfx::Surface* surface = plat::gfx::WindowSurface(frame_->GetSafeHandle());
    ASSERT_NE(surface, nullptr);
    // Taken before the bars are hidden: the places they leave are the ones to look at afterwards.
    const plat::Rect status = frame_->statusBar.GetRect(), tool = frame_->toolBar.GetRect();
    frame_->ShowControlBar(&frame_->statusBar, false);
    frame_->ShowControlBar(&frame_->toolBar, false);
    plat::LoopRunUntilIdle(1000);
    EXPECT_EQ(surface->pixel(status.left + status.width() / 2, status.top + status.height() / 2), 0x00FF00u)
        << "the view took the status bar's room";
    EXPECT_EQ(surface->pixel(tool.right - 2, tool.top + tool.height() / 2), 0x00FF00u) << "and the tool bar's";
}

// Goes through three states of one pixel in the middle of the status bar: the view's green once
// the bar is hidden, still green after the hidden bar was changed and invalidated, and the bar's
// own ground once it is shown again.
TEST_F(FrameworkTest, AHiddenBarPaintsNothingUntilItIsShownAgain)
{
    frame_->Move({0, 0, 300, 200});
    frame_->Show(true);
    frame_->GetActiveView()->background = 0x00FF00;
    const plat::Rect status = frame_->statusBar.GetRect();
    frame_->ShowControlBar(&frame_->statusBar, false);
    // The view is invalidated by hand, so this test does not depend on hiding a bar to cause the
    // drawing; the test above covers that.
    frame_->GetActiveView()->Invalidate();
    plat::LoopRunUntilIdle(1000);
    const plat::gfx::Surface* surface = plat::gfx::WindowSurface(frame_->GetSafeHandle());
    ASSERT_NE(surface, nullptr);
    const int32_t x = status.left + status.width() / 2, y = status.top + status.height() / 2;
    // An ASSERT, because the later check that the pixel is still green means nothing unless it was
    // green to begin with.
    ASSERT_EQ(surface->pixel(x, y), 0x00FF00u) << "the view took the bar's room";

    // A change of the hidden bar leaves the view's pixels where it lay.
    frame_->statusBar.SetPaneText(0, "changed");
    frame_->statusBar.Invalidate();
    plat::LoopRunUntilIdle(1000);
    EXPECT_EQ(surface->pixel(x, y), 0x00FF00u);

    // Showing the bar again is enough to have it painted; no Invalidate follows.
    frame_->ShowControlBar(&frame_->statusBar, true);
    plat::LoopRunUntilIdle(1000);
    EXPECT_EQ(surface->pixel(x, y), ui::SystemColor(ui::SysColor::ButtonFace));
}

TEST_F(FrameworkTest, ClosingTheMainFrameEndsTheLoop)
{
    // With nullptr as the sender no view is left out, so the only view gets the hint.
    app_.GetDocTemplate()->GetDocument()->UpdateAllViews(nullptr, 4);
    EXPECT_EQ(Calls().back(), "hint 4");
    // Posted, so that the close is handled inside Run. Run has nothing else here that would end
    // it: closing the main frame must end the loop, with exit code 0.
    frame_->Post(msg::Close);
    EXPECT_EQ(app_.Run(), 0);
    // The C++ object is still there after its window has gone, and its handle reads kNoWindow.
    // TearDown relies on the same.
    EXPECT_EQ(frame_->GetSafeHandle(), plat::kNoWindow);
}

// ---- Modal loops -----------------------------------------------------------------------

constexpr plat::MessageId kOpenInner = msg::User + 1;

// A dialog that answers itself. Its set-up notes whether the owner is enabled and posts IDNO; the
// modal loop then delivers the command to OnCmdMsg, which ends the dialog with IDNO as the result
// of DoModal.
class InnerDialog : public ui::Dialog {
public:
    explicit InnerDialog(ui::Window* parent) : Dialog({0, "Inner", 120, 60, {}}, parent) {}
    bool OnInitDialog() override
    {
        ownerEnabledDuring = GetParent() == nullptr && ui::WindowIsEnabled(Owner()->GetSafeHandle());
        // Posted, not sent: the command waits until set-up is over and the dialog's own loop runs,
        // so the test goes through that loop.
        Post(msg::Command, ui::IDNO);
        return true;
    }
    bool OnCmdMsg(uint32_t id, int32_t code, CmdUI* ui) override
    {
        // Code 0 is the command itself. Questions about its state come through this method with
        // another code and must go on to the base, or asking for the state of IDNO would end the
        // dialog.
        if (id == ui::IDNO && code == 0) {
            EndDialog(static_cast<int>(ui::IDNO));
            return true;
        }
        return Dialog::OnCmdMsg(id, code, ui);
    }
    // Starts as true, the value that fails the test, so that a set-up which never runs cannot pass
    // for a disabled owner.
    bool ownerEnabledDuring = true;
};

// Opens InnerDialog from inside its own modal loop, keeps what it saw in the fields below, and
// then presses its own OK button, so that the test runs without a user.
class OuterDialog : public ui::Dialog {
public:
    OuterDialog() : Dialog({0, "Outer", 200, 100, {{ui::kButtonClass, "OK", ui::IDOK, {10, 60, 80, 83}, ui::ws::TabStop}}}) {}
    bool OnInitDialog() override
    {
        // Posted so that the inner dialog opens from the running outer loop. Opening it right here
        // would nest it in the set-up instead.
        Post(kOpenInner);
        return true;
    }
    plat::LResult WindowProc(plat::MessageId m, plat::WParam w, plat::LParam l) override
    {
        if (m != kOpenInner)
            return Dialog::WindowProc(m, w, l);
        // DoModal returns only when the inner dialog has ended, so a local object is enough and
        // its field can be read straight after.
        InnerDialog inner(this);
        innerResult = inner.DoModal();
        innerSawOwnerDisabled = !inner.ownerEnabledDuring;
        // Read after the inner loop has ended and before OK is pressed: the end of the inner
        // dialog must not have ended or destroyed this one.
        stillModalAfterInner = IsModal() && GetSafeHandle() != plat::kNoWindow;
        // Enter on the focused button presses the default one: IDOK.
        plat::MessageSend(GetItem(ui::IDOK), msg::KeyDown, ui::vk::Return, 0);
        return 0;
    }
    int innerResult = 0;
    bool innerSawOwnerDisabled = false;
    bool stillModalAfterInner = false;
};

// Traced: the outer set-up posts kOpenInner, the outer loop delivers it, the inner loop runs and
// returns IDNO, and Enter on the OK button makes the outer DoModal return IDOK.
TEST(ModalTest, DialogsNestTheirLoopsAndReturnTheirResults)
{
    OuterDialog outer;
    EXPECT_EQ(outer.DoModal(), static_cast<int>(ui::IDOK));
    EXPECT_EQ(outer.innerResult, static_cast<int>(ui::IDNO));
    EXPECT_TRUE(outer.innerSawOwnerDisabled);
    EXPECT_TRUE(outer.stillModalAfterInner) << "the inner loop ended, the outer one went on";
    EXPECT_EQ(outer.GetSafeHandle(), plat::kNoWindow) << "a modal dialog's window ends with it";
}

TEST(ModalTest, ADialogEndedDuringItsSetUpReturnsAtOnce)
{
    class EndsAtOnce : public ui::Dialog {
    public:
        EndsAtOnce() : Dialog({0, "E", 100, 50, {}}) {}
        bool OnInitDialog() override
        {
            // Comes before the modal loop has started. Nothing else would end this dialog, so
            // DoModal has to notice the result after set-up and return 7 without waiting for a
            // message.
            EndDialog(7);
            return true;
        }
    } dialog;
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_EQ(dialog.GetSafeHandle(), plat::kNoWindow);
}

// A quit that arrives during a modal loop belongs to the whole program. The dialog gives up with
// -1, since nobody called EndDialog, and the quit must still be there, with its code 3, for the
// loop outside.
TEST(ModalTest, QuitEndsTheModalLoopAndReachesTheOuterLoop)
{
    class Quitter : public ui::Dialog {
    public:
        Quitter() : Dialog({0, "Q", 100, 50, {}}) {}
        bool OnInitDialog() override
        {
            plat::QuitPost(3);
            return true;
        }
    } dialog;
    EXPECT_EQ(dialog.DoModal(), -1);
    int code = 0;
    // This run also takes the quit out of the queue, so that it does not end the loop of a later
    // test in the same process.
    EXPECT_EQ(plat::LoopRunUntilIdle(1000, &code), plat::RunResult::Quit);
    EXPECT_EQ(code, 3);
}

// 0x24 and 0x124 differ only in the bit 0x100, which moves the default from Yes to No. The last
// row asks for the third button of a box that has two: the default then falls on the last one,
// Cancel.
TEST(MessageBoxTest, ButtonsAndDefaultsFollowTheStyle)
{
    struct Row {
        uint32_t style;
        std::vector<uint32_t> buttons;
        uint32_t byDefault;
    } rows[] = {
        {ui::mb::OK, {ui::IDOK}, ui::IDOK},
        {0x24, {ui::IDYES, ui::IDNO}, ui::IDYES},
        {0x124, {ui::IDYES, ui::IDNO}, ui::IDNO},
        {ui::mb::YesNoCancel | ui::mb::DefButton3, {ui::IDYES, ui::IDNO, ui::IDCANCEL}, ui::IDCANCEL},
        {ui::mb::OKCancel | ui::mb::DefButton3, {ui::IDOK, ui::IDCANCEL}, ui::IDCANCEL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        EXPECT_EQ(ui::MessageBoxButtons(row.style), row.buttons);
        EXPECT_EQ(ui::MessageBoxDefaultButton(row.style), row.byDefault);
    }
}

TEST(MessageBoxTest, EnterChoosesTheDefaultButtonAndEscapeTheCancelAnswer)
{
    // A helper window reaches the box from inside its modal loop.
    static plat::WindowHandle helper = [] {
        plat::WindowClassAdd("MessageBoxTestHelper", [](plat::WindowHandle w, plat::MessageId m, plat::WParam wp,
                                                        plat::LParam lp) -> plat::LResult {
            // The key to press travels in the message's first parameter. It goes to whatever has
            // the focus when the message is handled, which is the box's button once the box is
            // open.
            if (m == msg::User)
                plat::MessageSend(ui::FocusGet(), msg::KeyDown, wp, 0);
            return plat::WindowDefaultProcedure(w, m, wp, lp);
        });
        plat::CreateInfo info;
        info.className = "MessageBoxTestHelper";
        return plat::WindowCreate(info);
    }();
    // Posted before the box opens, because MessageBox does not return until it is answered. The
    // message waits in the queue until the box's own loop hands it to the helper. The style makes
    // No the default, so Enter answers IDNO.
    plat::MessagePost(helper, msg::User, ui::vk::Return, 0);
    EXPECT_EQ(ui::MessageBox(plat::kNoWindow, "Search again?\nFrom the top.", "Title", 0x124), ui::IDNO);
    plat::MessagePost(helper, msg::User, ui::vk::Escape, 0);
    // There is no Cancel button here: Escape then answers No. In the box below with only an OK
    // button it answers OK.
    EXPECT_EQ(ui::MessageBox(plat::kNoWindow, "Text", "Title", ui::mb::YesNo), ui::IDNO);
    plat::MessagePost(helper, msg::User, ui::vk::Escape, 0);
    EXPECT_EQ(ui::MessageBox(plat::kNoWindow, "Text", "Title", ui::mb::OK | ui::mb::IconExclamation), ui::IDOK);

    std::vector<std::string> seen;
    // The hook answers in place of the user: no key is posted this time, and its IDYES comes back
    // as the result of MessageBox.
    auto previous = ui::MessageBoxSetHook([&](const ui::MessageBoxRequest& r) -> std::optional<int> {
        seen.push_back(r.caption + "|" + r.text);
        return ui::IDYES;
    });
    EXPECT_EQ(ui::MessageBox(plat::kNoWindow, "Sure?", "Q", 0x24), ui::IDYES);
    // The hook holds a reference to `seen`, so it must be taken out before the test returns;
    // putting back the earlier hook keeps other tests as they were.
    ui::MessageBoxSetHook(previous);
    EXPECT_EQ(seen, std::vector<std::string>{"Q|Sure?"});
}

// ---- Property sheets -------------------------------------------------------------------

class RecordingPage : public ui::PropertyPage {
public:
    // With keepActive the page refuses to be left. The base is built before the members, so it has
    // copied `name` by the time name_ moves from it; the single edit field gives the page
    // something to focus.
    RecordingPage(std::string name, bool keepActive)
        : PropertyPage({0, name, 160, 80, {{ui::kEditClass, "", 10, {8, 8, 100, 28}, ui::ws::TabStop}}}),
          name_(std::move(name)), keep_(keepActive)
    {
    }
    bool OnSetActive() override
    {
        Calls().push_back(name_ + " shown");
        return true;
    }
    // False keeps the sheet on this page, and also holds back OK, which asks the shown page first.
    bool OnKillActive() override { return !keep_; }
    bool OnApply() override
    {
        Calls().push_back(name_ + " applied");
        return true;
    }

private:
    std::string name_;
    bool keep_;
};

// Covers a sheet with a page that refuses to be left, then one whose pages all agree. The log
// gives the order in which pages were shown and applied.
TEST(PropertySheetTest, PagesSwitchAndApplyOnOk)
{
    Calls().clear();
    // The sheets get pointers to the pages. Declared before the sheet, the pages are destroyed
    // after it.
    RecordingPage first("first", false), second("second", false), stubborn("stubborn", true);
    ui::PropertySheet sheet("Options", nullptr, 0);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    sheet.AddPage(&stubborn);
    ASSERT_TRUE(sheet.Create(nullptr));  // modeless
    EXPECT_TRUE(sheet.IsVisible());
    EXPECT_TRUE(first.IsVisible());
    EXPECT_EQ(second.GetSafeHandle(), plat::kNoWindow) << "a page is made when it is first shown";
    // A click on the second tab shows its page.
    const plat::Rect tab = sheet.GetTabRect(1);
    // The press alone switches the page; no release is needed.
    plat::MessageSend(sheet.GetSafeHandle(), msg::LButtonDown, 1, plat::MakeLParam(tab.left + 3, tab.top + 3));
    EXPECT_EQ(sheet.GetActiveIndex(), 1u);
    EXPECT_FALSE(first.IsVisible());
    EXPECT_TRUE(second.IsVisible());
    EXPECT_TRUE(sheet.SetActivePage(2));
    EXPECT_FALSE(sheet.SetActivePage(0)) << "the page refuses to be left";
    EXPECT_EQ(sheet.GetActiveIndex(), 2u);
    // The stubborn page is asked first and refuses, so nothing is applied: the log below has no
    // "applied" line, and the refused SetActivePage(0) added no second "first shown".
    sheet.SendCommand(ui::IDOK);
    EXPECT_TRUE(sheet.IsVisible()) << "OK waits for the page too";
    const std::vector<std::string> expected = {"first shown", "second shown", "stubborn shown"};
    EXPECT_EQ(Calls(), expected);
    sheet.DestroyWindow();

    Calls().clear();
    RecordingPage a("a", false), b("b", false);
    // The last argument is the index of the page shown first, so the log starts with "b shown".
    ui::PropertySheet two("Options", nullptr, 1);
    two.AddPage(&a);
    two.AddPage(&b);
    ASSERT_TRUE(two.Create(nullptr));
    two.SetActivePage(0);
    two.SendCommand(ui::IDOK);
    // OK applies the pages in the order they were added, a before b, though b was shown first.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"b shown", "a shown", "a applied", "b applied"}));
    EXPECT_FALSE(two.IsVisible()) << "a modeless sheet hides when it ends";
    // Ending a modeless sheet only hides it, so its window still has to be destroyed here.
    two.DestroyWindow();
}

// Keys go to the page shown: a page left with the focus in one of its fields
// takes the focus away with it, so nothing typed lands in a hidden field.
TEST(PropertySheetTest, TheShownPageTakesTheKeys)
{
    RecordingPage first("first", false), second("second", false);
    ui::PropertySheet sheet("Options", nullptr, 0);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create(nullptr));
    // The tab's place is asked for at every click, and the point lies 3 pixels inside it.
    const auto clickTab = [&](size_t i) {
        const plat::Rect tab = sheet.GetTabRect(i);
        plat::MessageSend(sheet.GetSafeHandle(), msg::LButtonDown, 1, plat::MakeLParam(tab.left + 3, tab.top + 3));
        plat::MessageSend(sheet.GetSafeHandle(), msg::LButtonUp, 0, plat::MakeLParam(tab.left + 3, tab.top + 3));
    };
    // Page 1 is made on the first click. The other two clicks go back to pages that already exist,
    // where a focus left in a hidden field would show.
    for (const size_t shown : {1u, 0u, 1u}) {
        clickTab(shown);
        const plat::WindowHandle focus = ui::FocusGet();
        ASSERT_NE(focus, plat::kNoWindow) << shown;
        EXPECT_TRUE(plat::WindowIsVisible(focus)) << shown;
        // Being visible is not enough: the focused field must be a child of the page now shown,
        // not the tab row or a button of the sheet.
        EXPECT_EQ(plat::WindowParent(focus), sheet.GetPage(shown)->GetSafeHandle()) << shown;
    }
    sheet.DestroyWindow();

    // A page that puts the focus on a field of its own as it is shown keeps it there.
    struct Choosing : ui::PropertyPage {
        // Two fields, because 11 is not the first one: if the sheet moved the focus to the first
        // field after OnSetActive, it would land on 10 and the check would fail.
        Choosing()
            : PropertyPage({0, "choosing", 160, 80,
                            {{ui::kEditClass, "", 10, {8, 8, 100, 28}, ui::ws::TabStop},
                             {ui::kEditClass, "", 11, {8, 40, 100, 60}, ui::ws::TabStop}}})
        {
        }
        bool OnSetActive() override
        {
            ui::FocusSet(GetItem(11));
            return true;
        }
    } choosing;
    RecordingPage plain("plain", false);
    ui::PropertySheet other("Options", nullptr, 0);
    other.AddPage(&plain);
    other.AddPage(&choosing);
    ASSERT_TRUE(other.Create(nullptr));
    // The first pass makes the page, the second shows one that already exists; the page's own
    // choice of focus must hold in both.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(other.SetActivePage(1));
        EXPECT_EQ(ui::FocusGet(), choosing.GetItem(11)) << pass;
        ASSERT_TRUE(other.SetActivePage(0));
    }
    other.DestroyWindow();
}

// Apply stands for the changes not yet applied: a value the user changes on
// any page makes it usable, Apply (or OK) takes them and greys it again; the
// texts a page puts in its fields as it is shown change nothing.
TEST(PropertySheetTest, ApplyIsUsableOnceTheUserChangesAValue)
{
    struct Fields : ui::PropertyPage {
        // One control of each kind that matters: an edit, a check box and a list, whose changes
        // count as values, and a push button, whose click does not.
        explicit Fields(std::string name)
            : PropertyPage({0, std::move(name), 160, 80,
                            {{ui::kEditClass, "", 10, {8, 8, 100, 28}, ui::ws::TabStop},
                             {ui::kButtonClass, "On", 11, {8, 40, 100, 60}, ui::bs::AutoCheckBox | ui::ws::TabStop},
                             {ui::kButtonClass, "Details", 12, {8, 62, 100, 78}, ui::ws::TabStop},
                             {ui::kComboBoxClass, "", 13, {104, 8, 156, 70}, ui::cbs::DropDownList | ui::cbs::HasStrings | ui::ws::TabStop}}})
        {
        }
        bool OnInitDialog() override
        {
            for (const char* choice : {"one", "two"})
                plat::MessageSend(GetItem(13), ui::msg::CbAddString, 0, reinterpret_cast<plat::LParam>(choice));
            // Starts the list on "one", so that the Down key later really changes the choice, to
            // "two". Filling and selecting from here is not the user's doing and must leave Apply
            // grey.
            plat::MessageSend(GetItem(13), ui::msg::CbSetCurSel, 0, 0);
            return true;
        }
        bool OnSetActive() override
        {
            // The counter makes the text differ each time ("shown 1", "shown 2"), so the field
            // truly changes whenever the page is shown, and Apply must still stay grey.
            plat::WindowSetText(GetItem(10), "shown " + std::to_string(++shown));
            return true;
        }
        bool OnApply() override
        {
            ++applied;
            return true;
        }
        int shown = 0, applied = 0;
    } first("first"), second("second");
    ui::PropertySheet sheet("Options", nullptr, 0);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create(nullptr));
    const auto applyUsable = [&] { return ui::WindowIsEnabled(sheet.GetItem(ui::PropertySheet::kApplyId)); };
    const auto press = [](plat::WindowHandle button) {
        plat::MessageSend(button, msg::LButtonDown, 1, plat::MakeLParam(2, 2));
        plat::MessageSend(button, msg::LButtonUp, 0, plat::MakeLParam(2, 2));
    };
    EXPECT_FALSE(applyUsable()) << "nothing changed yet";
    // Going to the second page and back makes its window and runs both pages' OnSetActive, the
    // moment when the fields are written by code.
    ASSERT_TRUE(sheet.SetActivePage(1));
    ASSERT_TRUE(sheet.SetActivePage(0));
    EXPECT_FALSE(applyUsable()) << "showing the pages changed nothing";
    press(first.GetItem(12));
    EXPECT_FALSE(applyUsable()) << "a push button is no value";

    // Typed as a character message to the field, the way a user's key arrives, unlike the
    // WindowSetText in OnSetActive.
    plat::MessageSend(first.GetItem(10), msg::Char, 'x', 0);
    EXPECT_TRUE(applyUsable()) << "a typed text";
    EXPECT_TRUE(first.IsModified());
    press(sheet.GetItem(ui::PropertySheet::kApplyId));
    EXPECT_EQ(first.applied, 1);
    EXPECT_FALSE(applyUsable()) << "applied";
    EXPECT_TRUE(sheet.IsVisible()) << "Apply keeps the sheet open";

    ASSERT_TRUE(sheet.SetActivePage(1));
    press(second.GetItem(11));
    EXPECT_TRUE(applyUsable()) << "a box ticked on the other page";
    press(sheet.GetItem(ui::PropertySheet::kApplyId));
    ASSERT_FALSE(applyUsable());
    // Sent to the closed list: moving from "one" to "two" counts as a change by itself, without
    // dropping the list down.
    plat::MessageSend(second.GetItem(13), msg::KeyDown, ui::vk::Down, 0);
    EXPECT_TRUE(applyUsable()) << "another choice in a list";
    // A page that has nothing left to apply leaves Apply to the page that has.
    first.SetModified(false);
    // The second page still has its new choice to apply. Apply goes by all the pages together, not
    // by the page that spoke last.
    EXPECT_TRUE(applyUsable());
    sheet.DestroyWindow();
}

// ---- Menus ---------------------------------------------------------------------------------

TEST_F(FrameworkTest, PopupMenusShowTheUpdateStateAndReturnTheChoice)
{
    // Tracking the menu asks the frame for the state of its rows and writes the answers into this
    // same object, so the flags can be read after the menu has closed.
    ui::Menu menu;
    menu.Append(ui::mf::String, 104, "&Grey by its handler");
    menu.AppendSeparator();
    menu.Append(ui::mf::String, 100, "Checked by the view\tCtrl+C");
    menu.Append(ui::mf::Grayed, 101, "Grey by its flag");

    // Choosing is driven from a timer inside the menu's loop: a click on the grey
    // first row does nothing, a click on the third row chooses 100.
    struct Driver {
        static plat::LResult Procedure(plat::WindowHandle w, plat::MessageId m, plat::WParam wp, plat::LParam lp)
        {
            if (m == msg::Timer) {
                // Stopped before the clicks, so that they are made only once however long the menu
                // stays open.
                plat::WindowTimerKill(w, 1);
                const plat::WindowHandle popup = ui::TrackedPopupWindow();
                for (int y : {10, 40}) {
                    plat::MessageSend(popup, msg::LButtonDown, 1, plat::MakeLParam(20, y));
                    plat::MessageSend(popup, msg::LButtonUp, 0, plat::MakeLParam(20, y));
                }
            }
            return plat::WindowDefaultProcedure(w, m, wp, lp);
        }
    };
    plat::WindowClassAdd("MenuTestDriver", &Driver::Procedure);
    plat::CreateInfo info;
    info.className = "MenuTestDriver";
    const plat::WindowHandle driver = plat::WindowCreate(info);
    // Set before the menu opens, since TrackPopupMenu does not return until a choice is made; its
    // loop is what delivers the timer.
    plat::WindowTimerSet(driver, 1, 0);
    EXPECT_EQ(ui::TrackPopupMenu(menu, 10, 10, *frame_, ui::tpm::ReturnCmd), 100u);
    // The flag was not set in Append: it comes from BaseFrame::OnUpdateGrey, as the check mark on
    // the third row comes from TestView::OnUpdateShared.
    EXPECT_NE(menu.items[0].flags & ui::mf::Grayed, 0u);
    EXPECT_NE(menu.items[2].flags & ui::mf::Checked, 0u);
    EXPECT_NE(menu.items[3].flags & ui::mf::Grayed, 0u) << "no update handler: the flag stays";
    EXPECT_EQ(ui::TrackedPopupWindow(), plat::kNoWindow);
    plat::WindowDestroy(driver);

    ui::Menu radio;
    radio.Append(0, 1, "a").Append(0, 2, "b").Append(0, 3, "c");
    // Within the ids 1 to 3, marks 2 as the chosen one. The row gets both flags, and the other
    // rows stay unchecked.
    radio.CheckRadio(1, 3, 2);
    EXPECT_EQ(radio.items[1].flags & (ui::mf::Checked | ui::mf::RadioCheck), ui::mf::Checked | ui::mf::RadioCheck);
    EXPECT_EQ(radio.items[0].flags & ui::mf::Checked, 0u);
    // Removes by id, not by position: the second call finds no row 3 left and returns false.
    EXPECT_TRUE(radio.Remove(3));
    EXPECT_FALSE(radio.Remove(3));
    EXPECT_EQ(radio.Count(), 2u);
}

// The pointer alone drives sub-menus: resting on a sub-menu's row opens it,
// passing over it opens nothing, and going back to another row of the menu
// above closes the sub-menu for that menu, whose rows answer again.
TEST_F(FrameworkTest, SubMenusOpenWhereThePointerRestsAndCloseWhenItGoesBack)
{
    // Built from the inside out, because AppendPopup takes over the sub-menu. The result is Plain
    // (101) and More, which holds Inner (200) and Deeper, which holds Deepest (300).
    auto deepest = std::make_unique<ui::Menu>();
    deepest->Append(0, 300, "Deepest");
    auto more = std::make_unique<ui::Menu>();
    more->Append(0, 200, "Inner");
    more->AppendPopup("Deeper", std::move(deepest));
    ui::Menu menu;
    menu.Append(0, 101, "Plain");
    menu.AppendPopup("More", std::move(more));
    // A menu whose first row opens a sub-menu, as the main menu's does.
    auto firstSub = std::make_unique<ui::Menu>();
    firstSub->Append(0, 400, "Under the first");
    ui::Menu firstIsPopup;
    firstIsPopup.AppendPopup("First", std::move(firstSub));
    firstIsPopup.Append(0, 401, "Second");

    // A point at row `row` of `menu`, in the client coordinates of the tracked menu.
    const auto rowOf = [](plat::WindowHandle menuWindow, int row) {
        // Mouse messages go to the innermost menu, even for a row of an outer one, so the point is
        // shifted by the distance between the two windows. With the outer menu at left 10 and the
        // tracked one at left 110, x is 10 + 20 - 110 = -80. When both are the same window, row 0
        // is at (20, 7).
        const plat::Rect at = plat::WindowGetRect(menuWindow);
        const plat::Rect tracked = plat::WindowGetRect(ui::TrackedPopupWindow());
        return plat::MakeLParam(at.left + 20 - tracked.left, at.top + 2 + row * ui::kMenuItemHeight + 5 - tracked.top);
    };
    const auto send = [](plat::MessageId m, plat::LParam at) { plat::MessageSend(ui::TrackedPopupWindow(), m, 0, at); };
    // The point is worked out once, for the menu tracked before the press. Where the press itself
    // closes sub-menus, the tracked window changes, and press and release have to be separate
    // steps, each with its own rowOf.
    const auto click = [&send](plat::LParam at) {
        send(msg::LButtonDown, at);
        send(msg::LButtonUp, at);
    };

    const plat::Rect screen = plat::Display().screenRect();
    const auto onScreen = [&screen](plat::WindowHandle w) {
        const plat::Rect r = plat::WindowGetRect(w);
        return r.left >= screen.left && r.top >= screen.top && r.right <= screen.right && r.bottom <= screen.bottom;
    };
    struct Case {
        const char* what;
        uint32_t chosen;
        plat::gfx::Point at;
        ui::Menu* tracked;  // none: the menu above
        // Steps run one a driver tick, longer apart than the sub-menu's delay;
        // each sees the menus open so far, outermost first.
        std::vector<std::function<void(std::vector<plat::WindowHandle>&)>> steps;
    };
    const std::vector<Case> cases = {
        {"resting on More opens it; Inner is chosen there", 200, {10, 10}, nullptr,
         {[&](auto& open) { send(msg::MouseMove, rowOf(open[0], 1)); },
          [&](auto& open) {
              EXPECT_EQ(open.size(), 2u) << "the sub-menu opened after the rest";
              click(rowOf(open.back(), 0));
          }}},
        {"passing over More to Plain opens nothing", 101, {10, 10}, nullptr,
         {[&](auto& open) {
              // Both moves come in one tick, so the pointer does not rest on More and its delay
              // never runs out there.
              send(msg::MouseMove, rowOf(open[0], 1));
              send(msg::MouseMove, rowOf(open[0], 0));
          },
          [&](auto& open) {
              EXPECT_EQ(open.size(), 1u);
              click(rowOf(open[0], 0));
          }}},
        {"back over Plain closes More; Plain is chosen", 101, {10, 10}, nullptr,
         {[&](auto& open) { send(msg::MouseMove, rowOf(open[0], 1)); },
          [&](auto& open) {
              ASSERT_EQ(open.size(), 2u);
              // A second move over More, now sent while the sub-menu is the tracked window: its
              // own row in the menu above must not close it.
              send(msg::MouseMove, rowOf(open[0], 1));
              EXPECT_EQ(ui::TrackedPopupWindow(), open[1]) << "over the row that opened it, the sub-menu stays";
              send(msg::MouseMove, rowOf(open[0], 0));
          },
          [&](auto& open) {
              EXPECT_EQ(open.size(), 1u) << "the sub-menu closed";
              click(rowOf(open[0], 0));
          }}},
        {"at the screen's corner the menus open inwards", 200, {screen.right - 5, screen.bottom - 5}, nullptr,
         {[&](auto& open) {
              EXPECT_TRUE(onScreen(open[0]));
              send(msg::MouseMove, rowOf(open[0], 1));
          },
          [&](auto& open) {
              ASSERT_EQ(open.size(), 2u);
              EXPECT_TRUE(onScreen(open[1]));
              // The sub-menu may overlap the menu's left edge by up to 2 pixels, but must
              // otherwise lie wholly to its left, as there is no room to the right.
              EXPECT_LE(plat::WindowGetRect(open[1]).right, plat::WindowGetRect(open[0]).left + 2)
                  << "the sub-menu opens to the left";
              click(rowOf(open[1], 0));
          }}},
        {"resting on a first row opens its sub-menu", 400, {10, 10}, &firstIsPopup,
         {[&](auto& open) { send(msg::MouseMove, rowOf(open[0], 0)); },
          [&](auto& open) {
              ASSERT_EQ(open.size(), 2u);
              click(rowOf(open[1], 0));
          }}},
        {"two levels deep, a press on the outer menu's row chooses it", 101, {10, 10}, nullptr,
         {[&](auto& open) { send(msg::MouseMove, rowOf(open[0], 1)); },
          [&](auto& open) { send(msg::MouseMove, rowOf(open[1], 1)); },
          [&](auto& open) {
              ASSERT_EQ(open.size(), 3u);
              // Only the press: it closes both sub-menus, so the tracked window is another one
              // when the release comes.
              send(msg::LButtonDown, rowOf(open[0], 0));
          },
          // The release comes as its own event, once the press has closed both sub-menus.
          [&](auto& open) {
              EXPECT_EQ(open.size(), 1u);
              send(msg::LButtonUp, rowOf(open[0], 0));
          }}},
    };
    // Statics, because the window procedure is a plain function and cannot capture locals. They
    // are set anew for every case before its menu opens.
    static const std::vector<std::function<void(std::vector<plat::WindowHandle>&)>>* steps = nullptr;
    static size_t next = 0;
    static std::vector<plat::WindowHandle> open;
    struct Driver {
        static plat::LResult Procedure(plat::WindowHandle w, plat::MessageId m, plat::WParam wp, plat::LParam lp)
        {
            // The timer keeps firing, so ticks after the last step do nothing. `next` moves on
            // before the step runs, so a tick that comes in during a step does not repeat it.
            if (m == msg::Timer && next < steps->size()) {
                // The menus open now are the chain of tracked windows; only the
                // innermost is known, so each tick appends what opened since.
                const plat::WindowHandle tracked = ui::TrackedPopupWindow();
                // Drops the menus closed since the last tick, then adds the tracked one if it is
                // new. With three open and the inner two closed by a press, both are removed, the
                // outer one is already last, and the size is 1.
                while (!open.empty() && !plat::WindowExists(open.back()))
                    open.pop_back();
                if (open.empty() || open.back() != tracked)
                    open.push_back(tracked);
                (*steps)[next++](open);
            }
            return plat::WindowDefaultProcedure(w, m, wp, lp);
        }
    };
    plat::WindowClassAdd("SubMenuTestDriver", &Driver::Procedure);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        steps = &c.steps;
        next = 0;
        open.clear();
        plat::CreateInfo info;
        info.className = "SubMenuTestDriver";
        const plat::WindowHandle driver = plat::WindowCreate(info);
        // Set before the call that blocks. One new sub-menu at most can open between two ticks,
        // which is what lets the driver keep the whole chain while it knows only the innermost.
        plat::WindowTimerSet(driver, 1, 700);
        EXPECT_EQ(ui::TrackPopupMenu(c.tracked ? *c.tracked : menu, c.at.x, c.at.y, *frame_, ui::tpm::ReturnCmd), c.chosen);
        // Catches a menu that closed early with the right answer: every step must have run, with
        // the checks inside it.
        EXPECT_EQ(next, c.steps.size());
        // The driver goes with each case, and its timer with it, so no tick of one case reaches
        // the steps of the next. The class is removed only when no window uses it.
        plat::WindowDestroy(driver);
    }
    plat::WindowClassRemove("SubMenuTestDriver");
}

}  // namespace

namespace {

// The drawn controls' focus and the loop's are one: a window outside this
// layer (a kernel's own) that takes the focus gets the keys the display hands out.
TEST(FocusTest, TheControlsFocusIsTheLoopsFocus)
{
    // A window known only to the loop, with no control behind it, stands against an edit made by
    // this layer.
    ASSERT_TRUE(plat::WindowClassAdd("PlainFocusWindow", plat::WindowDefaultProcedure));
    plat::CreateInfo info;
    info.className = "PlainFocusWindow";
    const plat::WindowHandle plain = plat::WindowCreate(info);
    ui::ControlParams params;
    params.className = ui::kEditClass;
    params.style = ui::ws::Visible;
    const plat::WindowHandle edit = ui::ControlCreate(params);
    ASSERT_NE(plain, plat::kNoWindow);
    ASSERT_NE(edit, plat::kNoWindow);

    // Both directions are checked: focus set through the controls is seen by the loop, and focus
    // set through the loop is seen by the controls.
    ui::FocusSet(edit);
    EXPECT_EQ(plat::WindowFocusGet(), edit);
    plat::WindowFocusSet(plain);
    EXPECT_EQ(ui::FocusGet(), plain);
    // A disabled window takes no focus, whichever side asks.
    ui::WindowEnable(edit, false);
    // A refused call returns kNoWindow and leaves the focus where it was, on the plain window.
    EXPECT_EQ(ui::FocusSet(edit), plat::kNoWindow);
    EXPECT_EQ(ui::FocusGet(), plain);
    plat::WindowDestroy(plain);
    // Destroying the window that has the focus leaves no focus at all; it does not pass to the
    // edit.
    EXPECT_EQ(ui::FocusGet(), plat::kNoWindow);
    plat::WindowDestroy(edit);
    plat::WindowClassRemove("PlainFocusWindow");
}

}  // namespace

TEST(ModalTest, TheShownHookSeesTheDialogAfterItsSetUpAndMayAnswerIt)
{
    class Asking : public ui::Dialog {
    public:
        Asking() : Dialog({0, "Ask", 200, 100, {{ui::kEditClass, "", 7, {10, 10, 150, 30}, 0}}}) {}
        bool OnInitDialog() override
        {
            // Written during set-up. The hook reading "default" is therefore the proof that it
            // runs after OnInitDialog.
            SetItemText(7, "default");
            return true;
        }
        void OnOK() override
        {
            // Read before the base's OnOK ends the dialog, because the window and its fields are
            // gone once DoModal has returned.
            text = GetItemText(7);
            Dialog::OnOK();
        }
        std::string text;
    } dialog;
    // The hook keeps a reference to `seen` and is cleared before the test ends. The IDOK it posts
    // is handled by the dialog's own loop; nothing else here would end DoModal.
    std::string seen;
    (void)ui::DialogSetShownHook([&seen](ui::Dialog& shown) {
        seen = shown.Template().caption + ":" + shown.GetItemText(7);
        (void)plat::MessagePost(shown.GetSafeHandle(), msg::Command, ui::IDOK, 0);
    });
    EXPECT_EQ(dialog.DoModal(), static_cast<int>(ui::IDOK));
    (void)ui::DialogSetShownHook(nullptr);
    EXPECT_EQ(seen, "Ask:default");
    EXPECT_EQ(dialog.text, "default") << "the press reached OnOK, which read what the dialog showed";
}
