// The application view's commands for new kernel windows, the virtual
// pointer and the SSL certificates screen, through the fake kernel.
#include "app/dialogs/kernel_dialogs.h"
#include "app/dialogs/navigation_dialogs.h"
#include "app/views/tests/view_fixture.h"
#include "common/kernel_exports.h"
#include "platform/com/bstr.h"

namespace {

using namespace viewtest;

// Tests run on a started browser with one page open. The fake kernel answers its window limit and
// focus questions from the fields `most` and `focusState`, so a test steers the view by assigning
// a field instead of installing a new handler.
class NewTabsTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        Start({"http://page.example/"});
        ASSERT_TRUE(View().IsBrowserUsable());
        // The handler reads `most` through `this` when the kernel is asked, so a value assigned
        // after SetUp takes effect at the next query.
        FakeKernel().handlers["GetMaxTabsCount"] = [this](FakeKernelCall& call) {
            *call.args[0].As<int32_t>() = most;
            return 0;
        };
        // The link address is filled in whatever `focusState` says. With state 0 the view
        // therefore has to go by the state, not by an empty address.
        FakeKernel().handlers["GetCurrentFocusInfo"] = [this](FakeKernelCall& call) {
            *call.args[0].As<int32_t>() = focusState;
            auto* url = call.args[1].As<TAbiVariant>();
            url->fVt = TABI_VT_BSTR;
            url->fBstr = plat::BstrAlloc(u"http://link.example/");
            return 0;
        };
        // Drops the calls recorded during startup, so the counts in a test begin at zero. The
        // handlers stay installed.
        FakeKernel().calls.clear();
    }
    // A cast to a reference throws if the started view is of another class, so a wrong set-up
    // fails here and not later through a null pointer.
    sk3::CSK3CNTView& Cnt() const { return dynamic_cast<sk3::CSK3CNTView&>(View()); }
    // Asks the view for a command's state the way a menu or toolbar update does, and fails the
    // test if no handler takes the query. `check` receives the check mark when the caller wants
    // it.
    bool Enabled(uint32_t id, int* check = nullptr) const
    {
        plat::ui::CmdUI cmd(id);
        EXPECT_TRUE(View().OnCmdMsg(id, plat::ui::kUpdateCommandUI, &cmd));
        if (check)
            *check = cmd.checked;
        return cmd.enabled;
    }
    // Adds tabs to those already there, with window IDs from 100 upwards. A second call starts at
    // 100 again, so remove the earlier tabs first or the IDs repeat.
    void Tabs(int count)
    {
        for (int i = 0; i < count; ++i)
            Cnt().OnAddNewWindow(100 + i, "t", "u");
    }
    int32_t most = 5;
    // 1 stands for a focused link and 0 for none.
    int32_t focusState = 1;
};

// The typed items need fewer tabs than the limit: 2 of 5 passes, 5 of 5 and 3 of 3 do not. The
// last two rows keep a link focused, so there it is the limit that turns Open Link off.
TEST_F(NewTabsTest, TheNewTabItemsNeedRoomForAWindowAndOpenLinkAFocusedLink)
{
    const struct {
        const char* name;
        int tabs;
        int32_t most;
        int32_t focus;
        bool typed;  // Input URL and Select Bookmark
        bool link;
    } cases[] = {
        {"room and a link", 2, 5, 1, true, true},
        {"room, the focus on no link", 2, 5, 0, true, false},
        {"the kernel's limit reached", 5, 5, 1, false, false},
        {"a kernel of fewer windows", 3, 3, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the tab bar from the front, since the rows share one view. The tab is removed by
        // its window ID, not its index, and the loop relies on that removal to end.
        while (Cnt().GetTabs().GetTabCount() > 0) {
            sk3::CBrowserTabItem item;
            ASSERT_TRUE(Cnt().GetTabs().GetTabInfo(0, item));
            Cnt().OnDeleteWindow(item.m_lWindowID);
        }
        Tabs(c.tabs);
        most = c.most;
        focusState = c.focus;
        EXPECT_EQ(Enabled(sk3::ID_NEW_TAB_URL), c.typed);
        EXPECT_EQ(Enabled(sk3::ID_NEW_TAB_BOOKMARK), c.typed);
        EXPECT_EQ(Enabled(sk3::ID_NEW_TAB_LINK), c.link);
    }
}

TEST_F(NewTabsTest, ATypedURLOpensInANewWindowAndCancelOpensNothing)
{
    Tabs(2);
    {
        // The answer has to exist before the command is sent, because the dialog opens and closes
        // inside SendCommand. Found() then confirms that the dialog really came up.
        DialogAnswer answer("Input URL", {{sk3::IDC_INPUT_URL, "http://new.example/"}}, plat::ui::IDOK);
        View().SendCommand(sk3::ID_NEW_TAB_URL);
        ASSERT_TRUE(answer.Found());
    }
    const FakeKernelCall* call = FakeKernel().Last("SetLocationWithNewWindow");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->args[0].text, "http://new.example/");
    EXPECT_EQ(Cnt().GetNewTabIndex(), Cnt().GetTabs().GetSelectedTab()) << "the new tab's marks come from the one shown";
    EXPECT_EQ(FakeKernel().Count("SetLocation"), 0) << "the shown window keeps its page";
    EXPECT_TRUE(dynamic_cast<sk3::CBrowserTabContainer&>(Cnt().GetBrowserWnd()).IsBrowserInputEnabled());
    FakeKernel().calls.clear();
    {
        // The cancelled dialog still holds an address, so it is the button and not an empty field
        // that stops the opening.
        DialogAnswer answer("Input URL", {{sk3::IDC_INPUT_URL, "http://no.example/"}}, plat::ui::IDCANCEL);
        View().SendCommand(sk3::ID_NEW_TAB_URL);
    }
    EXPECT_EQ(FakeKernel().Count("SetLocationWithNewWindow"), 0);
}

// The fixture's defaults, a limit of 5 and a focused link, meet both conditions for the command
// with one tab open.
TEST_F(NewTabsTest, OpenLinkAsksTheKernelForTheFocusedLinksWindow)
{
    Tabs(1);
    View().SendCommand(sk3::ID_NEW_TAB_LINK);
    EXPECT_EQ(FakeKernel().Count("SelectCurrentLinkWithNewWindow"), 1);
    EXPECT_EQ(Cnt().GetNewTabIndex(), Cnt().GetTabs().GetSelectedTab());
}

TEST_F(NewTabsTest, TheVirtualPointerIsTheNewestKernelsOnAFullSizedPage)
{
    sk3::CSK3CNTSettings* settings = sk3::GetSettings();
    ASSERT_NE(settings, nullptr);
    int pdf = 1, page = 1, card = 1;  // non-zero: not shown
    FakeKernel().handlers["PDF_IsLoaded"] = [&pdf](FakeKernelCall&) { return pdf; };
    FakeKernel().handlers["HTMLTemplate_IsLoaded"] = [&page](FakeKernelCall&) { return page; };
    FakeKernel().handlers["Clipa_IsLoaded"] = [&card](FakeKernelCall&) { return card; };
    settings->SetSimulationMode(8);
    // -1 is neither state, so the 0 expected below must come from the query.
    int check = -1;
    EXPECT_TRUE(Enabled(sk3::ID_VIRTUAL_POINTER, &check));
    EXPECT_EQ(check, 0);
    View().SendCommand(sk3::ID_VIRTUAL_POINTER);
    ASSERT_NE(FakeKernel().Last("SetVPMode"), nullptr);
    EXPECT_EQ(FakeKernel().Last("SetVPMode")->args[0].Int(), 1);
    EXPECT_TRUE(Cnt().IsVirtualPointer());
    EXPECT_TRUE(Enabled(sk3::ID_VIRTUAL_POINTER, &check));
    EXPECT_EQ(check, 1);
    // The same command switches both ways: the first sent 1, this one sends 0.
    View().SendCommand(sk3::ID_VIRTUAL_POINTER);
    EXPECT_EQ(FakeKernel().Last("SetVPMode")->args[0].Int(), 0);

    // Every row differs in one value from the accepted set-up of mode 8 and 1, 1, 1, so a failure
    // points at a single condition.
    const struct {
        const char* name;
        int mode, pdf, page, card;
    } refused[] = {
        {"an older kernel", 7, 1, 1, 1},
        {"a PDF shown", 8, 0, 1, 1},
        {"a template shown", 8, 1, 0, 1},
        {"a snippet card shown", 8, 1, 1, 0},
    };
    for (const auto& r : refused) {
        // The three handlers hold references to these locals, so assigning them changes the
        // kernel's next answers.
        settings->SetSimulationMode(r.mode);
        pdf = r.pdf;
        page = r.page;
        card = r.card;
        EXPECT_FALSE(Enabled(sk3::ID_VIRTUAL_POINTER, &check)) << r.name;
        EXPECT_EQ(check, 0) << r.name;
    }
    // Older kernels have no pointer to switch.
    settings->SetSimulationMode(7);
    FakeKernel().calls.clear();
    // The command is sent directly, past its disabled menu item, so the command's own handler has
    // to refuse it.
    View().SendCommand(sk3::ID_VIRTUAL_POINTER);
    EXPECT_EQ(FakeKernel().Count("SetVPMode"), 0);
}

TEST_F(NewTabsTest, TheCertificatesScreenIsMadeOnceAndFollowsThePage)
{
    int32_t certificate = 0;  // none: no secure page
    // The handle goes back through the third argument. The checks on the first two run at each
    // query the screen makes.
    FakeKernel().handlers["GetCertHandle"] = [&certificate](FakeKernelCall& call) {
        EXPECT_EQ(call.args[0].Int(), 0);
        EXPECT_EQ(call.args[1].Int(), 0);
        *call.args[2].As<int32_t>() = certificate;
        return 0;
    };
    FakeKernel().handlers["GetCertAuthenticationPathNumber"] = [](FakeKernelCall& call) {
        *call.args[1].As<int32_t>() = 2;
        return 0;
    };
    // The path number above is 2, so names are asked for by index 0 and 1: the server first, then
    // the root.
    FakeKernel().handlers["GetCertAuthenticationName"] = [](FakeKernelCall& call) {
        auto* name = call.args[2].As<TAbiVariant>();
        name->fVt = TABI_VT_BSTR;
        name->fBstr = plat::BstrAlloc(call.args[1].Int() == 0 ? u"server.example" : u"Test Root");
        return 0;
    };
    FakeKernel().handlers["GetCertFieldNumber"] = [](FakeKernelCall& call) {
        *call.args[1].As<int32_t>() = 1;
        return 0;
    };
    // Arguments 2 and 3 take the field's name and value, which the screen joins into one line,
    // "Subject: CN=server.example".
    FakeKernel().handlers["GetCertFieldInfo"] = [](FakeKernelCall& call) {
        for (int i : {2, 3}) {
            auto* v = call.args[static_cast<size_t>(i)].As<TAbiVariant>();
            v->fVt = TABI_VT_BSTR;
            v->fBstr = plat::BstrAlloc(i == 2 ? u"Subject" : u"CN=server.example");
        }
        return 0;
    };
    View().SendCommand(sk3::ID_SSL_CERTIFICATES);
    sk3::CDlgServerCert* screen = Cnt().GetCertScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->IsVisible());
    // Reads a list box through its messages, as a user would see it. The text comes back in the
    // std::string whose address is passed.
    const auto lines = [screen](uint32_t id) {
        const plat::WindowHandle list = screen->GetItem(id);
        std::vector<std::string> out;
        const auto n = plat::MessageSend(list, plat::ui::msg::LbGetCount, 0, 0);
        for (plat::LResult i = 0; i < n; ++i) {
            std::string text;
            plat::MessageSend(list, plat::ui::msg::LbGetText, static_cast<plat::WParam>(i),
                              reinterpret_cast<plat::LParam>(&text));
            out.push_back(text);
        }
        return out;
    };
    EXPECT_TRUE(lines(sk3::IDC_DIALOG_CHAIN).empty()) << "no secure page yet";
    EXPECT_FALSE(screen->GetItemText(sk3::IDC_DIALOG_MESSAGE).empty()) << "and the screen says so";

    // A secure page done: the screen shows its certificate.
    certificate = 77;
    // No Run() follows, so the open screen has to fetch the new certificate within this
    // notification.
    FakeKernel().procs.NotifyContentsProgressState(FakeKernel().user, 1);
    EXPECT_EQ(screen->GetCertificate(), 77);
    EXPECT_EQ(lines(sk3::IDC_DIALOG_CHAIN), (std::vector<std::string>{"server.example", "Test Root"}));
    EXPECT_EQ(lines(sk3::IDC_DIALOG_FIELDS), (std::vector<std::string>{"Subject: CN=server.example"}));
    EXPECT_TRUE(screen->GetItemText(sk3::IDC_DIALOG_MESSAGE).empty());

    // Closed, a second command brings back the same screen.
    screen->EndDialog(plat::ui::IDCANCEL);
    // Closing hides the screen but must not destroy it: the pointer taken earlier is used here and
    // compared again below.
    EXPECT_FALSE(screen->IsVisible());
    View().SendCommand(sk3::ID_SSL_CERTIFICATES);
    EXPECT_EQ(Cnt().GetCertScreen(), screen);
    EXPECT_TRUE(screen->IsVisible());
    EXPECT_EQ(lines(sk3::IDC_DIALOG_FIELDS).size(), 1u) << "filled once, not twice";
}

}  // namespace
