// The PDF menu: its commands reach the viewer through the control, and its items are usable only
// while a started browser of simulation mode 2 on shows a PDF.
#include "app/shell/settings.h"
#include "app/views/tests/view_fixture.h"
#include "platform/ui/menu.h"

namespace {

using namespace viewtest;

// The fixture answers the kernel's PDF queries from its own members, so a test sets loaded, scale,
// page or pages and then asks for an item's state or sends a command. Enabled asks through
// OnCmdMsg, while LastArg and the fake kernel's call counts show what a command passed on. SetUp
// needs a started browser before it sets the mode and the handlers, and it empties the call list
// last, so that a test counts from zero.
class PDFMenuTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        Start({"http://page.example/"});
        ASSERT_TRUE(View().IsStarted());
        ASSERT_TRUE(sk3::GetSettings()->SetSimulationMode(2));
        // The viewer the fake kernel stands for: a PDF is shown (0), at this
        // scale and page, of this many pages.
        FakeKernel().handlers["PDF_IsLoaded"] = [this](FakeKernelCall&) { return loaded; };
        // The handlers read the members at each call, so a value a test changes later takes effect
        // without registering them again.
        FakeKernel().handlers["PDF_GetScale"] = [this](FakeKernelCall& c) { return Out(c, scale); };
        FakeKernel().handlers["PDF_GetCurrentPage"] = [this](FakeKernelCall& c) { return Out(c, page); };
        FakeKernel().handlers["PDF_GetPagesNum"] = [this](FakeKernelCall& c) { return Out(c, pages); };
        FakeKernel().calls.clear();
    }
    // The value is written even when failing is set. Only the returned code tells the caller that
    // it must not be used.
    int32_t Out(FakeKernelCall& call, int32_t value) const
    {
        *call.args[0].As<int32_t>() = value;
        return failing;
    }
    sk3::CSK3CNTView& Cnt() const { return dynamic_cast<sk3::CSK3CNTView&>(View()); }
    bool Enabled(uint32_t id) const
    {
        plat::ui::CmdUI cmd(id);
        // The query must also be handled: an id nobody answers fails here instead of passing for a
        // greyed item.
        EXPECT_TRUE(View().OnCmdMsg(id, plat::ui::kUpdateCommandUI, &cmd));
        return cmd.enabled;
    }
    static int32_t LastArg(const char* member)
    {
        const FakeKernelCall* call = FakeKernel().Last(member);
        // No test expects -1 as an argument, so a call that was never made cannot pass for a right
        // one.
        return call ? call->args[0].Int() : -1;
    }
    int32_t loaded = 0;
    int32_t scale = 100;
    int32_t page = 1;
    int32_t pages = 3;
    int32_t failing = 0;
};

TEST_F(PDFMenuTest, TheScaleStepsByTenBetweenTenAndNineNineNine)
{
    struct Case {
        int32_t scale;
        uint32_t command;
        int32_t set;  // -1: the item is disabled
        bool enabled;
    };
    // A step that would overshoot stops at the limit: 995 + 10 gives 999, and 15 - 10 gives 10. On
    // the limit itself the item is greyed.
    const Case cases[] = {
        {100, sk3::ID_PDF_ZOOM_IN, 110, true},  {995, sk3::ID_PDF_ZOOM_IN, 999, true},
        {999, sk3::ID_PDF_ZOOM_IN, -1, false},  {100, sk3::ID_PDF_ZOOM_OUT, 90, true},
        {15, sk3::ID_PDF_ZOOM_OUT, 10, true},   {20, sk3::ID_PDF_ZOOM_OUT, 10, true},
        {10, sk3::ID_PDF_ZOOM_OUT, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        scale = c.scale;
        EXPECT_EQ(Enabled(c.command), c.enabled);
        // Nothing is sent for a greyed item, as LastArg would still find the call of the case
        // before.
        if (c.set < 0)
            continue;
        View().SendCommand(c.command);
        EXPECT_EQ(LastArg("PDF_SetScale"), c.set);
    }
    // A scale the viewer cannot tell changes nothing.
    failing = SK3ATX_ERROR_UNKNOWN;
    // The cases above left PDF_SetScale calls behind, which would spoil the count of zero.
    FakeKernel().calls.clear();
    View().SendCommand(sk3::ID_PDF_ZOOM_IN);
    EXPECT_EQ(FakeKernel().Count("PDF_SetScale"), 0);
    // The scale is still 10 from the last case, where zooming in is otherwise possible, so the
    // failing code alone greys the item.
    EXPECT_FALSE(Enabled(sk3::ID_PDF_ZOOM_IN));
}

TEST_F(PDFMenuTest, PagesMoveWithinTheDocument)
{
    struct Case {
        int32_t page;
        bool previous, next;
    };
    for (const Case c : {Case{1, false, true}, Case{2, true, true}, Case{3, true, false}}) {
        SCOPED_TRACE(c.page);
        page = c.page;
        EXPECT_EQ(Enabled(sk3::ID_PDF_PREV_PAGE), c.previous);
        EXPECT_EQ(Enabled(sk3::ID_PDF_FIRST_PAGE), c.previous);
        EXPECT_EQ(Enabled(sk3::ID_PDF_NEXT_PAGE), c.next);
        EXPECT_EQ(Enabled(sk3::ID_PDF_LAST_PAGE), c.next);
    }
    // The fake viewer never moves, so page stays 3 from the loop. The last page's number comes
    // from pages, and single steps use calls of their own instead of PDF_SetCurrentPage.
    View().SendCommand(sk3::ID_PDF_LAST_PAGE);
    EXPECT_EQ(LastArg("PDF_SetCurrentPage"), 3);
    View().SendCommand(sk3::ID_PDF_FIRST_PAGE);
    EXPECT_EQ(LastArg("PDF_SetCurrentPage"), 1);
    View().SendCommand(sk3::ID_PDF_NEXT_PAGE);
    View().SendCommand(sk3::ID_PDF_PREV_PAGE);
    EXPECT_EQ(FakeKernel().Count("PDF_GoNextPage"), 1);
    EXPECT_EQ(FakeKernel().Count("PDF_GoPrevPage"), 1);
}

TEST_F(PDFMenuTest, TheItemsNeedAShownPDFAndModeTwo)
{
    // Page 2 of 3 has a page before it, so the page cannot be what greys the item below.
    page = 2;
    EXPECT_TRUE(Enabled(sk3::ID_PDF_PREV_PAGE));
    loaded = 1;
    EXPECT_FALSE(Enabled(sk3::ID_PDF_PREV_PAGE)) << "no PDF shown";
    // Shown again first, so that the mode is the only reason left for the grey item.
    loaded = 0;
    ASSERT_TRUE(sk3::GetSettings()->SetSimulationMode(1));
    EXPECT_FALSE(Enabled(sk3::ID_PDF_PREV_PAGE)) << "a handset without the viewer";
}

TEST_F(PDFMenuTest, FitRotationAndLayoutGoToTheViewer)
{
    View().SendCommand(sk3::ID_PDF_FIT_PAGE);
    EXPECT_EQ(LastArg("PDF_SetScaleByState"), 0);
    View().SendCommand(sk3::ID_PDF_ROTATE_RIGHT);
    EXPECT_EQ(LastArg("PDF_Rotate"), 0);
    View().SendCommand(sk3::ID_PDF_ROTATE_LEFT);
    EXPECT_EQ(LastArg("PDF_Rotate"), 1);
    for (const auto& [command, mode] :
         {std::pair{sk3::ID_PDF_LAYOUT_SINGLE, 0}, std::pair{sk3::ID_PDF_LAYOUT_CONTINUOUS, 1},
          std::pair{sk3::ID_PDF_LAYOUT_FACING, 2}}) {
        // Checked after each command, because LastArg sees just the latest call.
        View().SendCommand(command);
        EXPECT_EQ(LastArg("PDF_SetLayoutMode"), mode);
    }
}

TEST_F(PDFMenuTest, TheMenuFollowsThePageAndGreysOnANavigation)
{
    plat::ui::Menu* main = Frame().GetMainMenu();
    ASSERT_NE(main, nullptr);
    ASSERT_GT(main->Count(), 3u);
    EXPECT_EQ(main->items[3].text, "&PDF");
    // IsPDFMenuEnabled gives the state last worked out, so a change of lock, PDF or mode is
    // followed by an update before it is read.
    Cnt().UpdatePDFMenu();
    EXPECT_TRUE(Cnt().IsPDFMenuEnabled());
    View().SetInputLock(true);
    Cnt().UpdatePDFMenu();
    EXPECT_FALSE(Cnt().IsPDFMenuEnabled()) << "not while input is locked";
    View().SetInputLock(false);
    Cnt().UpdatePDFMenu();
    ASSERT_TRUE(Cnt().IsPDFMenuEnabled());
    // No update follows on purpose: loaded is still 0, so it is the navigation itself that greys
    // the menu.
    View().Navigate("http://next.example/");
    EXPECT_FALSE(Cnt().IsPDFMenuEnabled()) << "grey until the next poll";
    loaded = 1;
    Cnt().UpdatePDFMenu();
    EXPECT_FALSE(Cnt().IsPDFMenuEnabled());
    ASSERT_TRUE(sk3::GetSettings()->SetSimulationMode(1));
    loaded = 0;
    Cnt().UpdatePDFMenu();
    EXPECT_FALSE(Cnt().IsPDFMenuEnabled()) << "a handset without the viewer";
}

// The poll does not call into a kernel that waits inside its own call for a box.
TEST_F(PDFMenuTest, ThePollAsksAKernelWaitingOnItsBoxNothing)
{
    const FakeKernelState& k = FakeKernel();
    // Stays -1 if the hook never runs, which keeps that apart from a poll that asked nothing.
    int asked = -1;
    (void)plat::ui::MessageBoxSetHook([&](const plat::ui::MessageBoxRequest&) -> std::optional<int> {
        // The hook runs while NotifyShowMessageBox has not yet returned, so the timer message sent
        // here arrives inside the kernel's own call.
        FakeKernel().calls.clear();
        View().Send(plat::msg::Timer, 1, 0);
        asked = FakeKernel().Count("PDF_IsLoaded");
        return plat::ui::IDOK;
    });
    k.procs.NotifyShowMessageBox(k.user, "wait", "", 0);
    EXPECT_EQ(asked, 0);
    // With the box answered, the same timer message asks once again, so the poll is only held back
    // during the wait.
    FakeKernel().calls.clear();
    View().Send(plat::msg::Timer, 1, 0);
    EXPECT_EQ(FakeKernel().Count("PDF_IsLoaded"), 1);
}

TEST_F(PDFMenuTest, LinkModeIsKeptOnlyByHandsetsThatHaveIt)
{
    ASSERT_TRUE(sk3::GetSettings()->SetSimulationMode(4));
    EXPECT_TRUE(Enabled(sk3::ID_PDF_LINK_MODE));
    View().SendCommand(sk3::ID_PDF_LINK_MODE);
    EXPECT_TRUE(Cnt().IsLinkMode());
    EXPECT_EQ(LastArg("PDF_SetPDFUIMode"), 1);
    // No PDF shown on a handset with the mode: it stays for the next PDF.
    loaded = 1;
    EXPECT_FALSE(Enabled(sk3::ID_PDF_LINK_MODE));
    EXPECT_TRUE(Cnt().IsLinkMode());
    // A PDF on a handset of mode 3 has no link mode: it is forgotten.
    loaded = 0;
    ASSERT_TRUE(sk3::GetSettings()->SetSimulationMode(3));
    EXPECT_FALSE(Enabled(sk3::ID_PDF_LINK_MODE));
    EXPECT_FALSE(Cnt().IsLinkMode());
}

}  // namespace
