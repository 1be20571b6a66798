// The Options sheet over the program's settings: its pages show the kept
// values, Cancel changes nothing, OK stores what was edited and asks for a
// restart only when something changed.
#include "app/views/tests/dialog_fixture.h"

#include <functional>
#include <string>


#include "app/dialogs/setup_sheet.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/loop.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui.h"

namespace viewtest {
namespace {

namespace ui = plat::ui;
constexpr size_t kBrowserPage = 0;
constexpr size_t kNetworkPage = 1;

class SetupSheetTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        settings->SetProxyHost("old.proxy.test");
        settings->proxyHTTPPort = 8080;
        settings->useProxy = 0;
        settings->SetHomePageURL("http://home.test/");
        settings->restartRequest = 0;
        (void)settings->SetUseSystemProxy(true);
    }
    void Run(size_t page, const std::function<void(ui::PropertyPage&)>& edit, uint32_t button)
    {
        (void)RunSheet(page, edit, button);
    }
    static void Type(ui::PropertyPage& page, uint32_t id, const std::string& text) { page.SetItemText(id, text); }
    static void Press(ui::PropertyPage& page, uint32_t id)
    {
        plat::MessageSend(page.GetItem(id), ui::msg::BmClick, 0, 0);
    }
};

TEST_F(SetupSheetTest, ThePagesShowTheKeptValues)
{
    Run(kNetworkPage,
        [](ui::PropertyPage& page) {
            EXPECT_EQ(page.GetItemText(sk3::IDC_NET_PROXY_HOST), "old.proxy.test");
            EXPECT_EQ(page.GetItemText(sk3::IDC_NET_HTTP_PORT), "8080");
            EXPECT_FALSE(page.IsButtonChecked(sk3::IDC_NET_USE_PROXY));
            EXPECT_TRUE(page.IsButtonChecked(sk3::IDC_NET_SYSTEM_PROXY));
        },
        ui::IDCANCEL);
    Run(kBrowserPage,
        [](ui::PropertyPage& page) { EXPECT_EQ(page.GetItemText(sk3::IDC_BROWSER_HOME), "http://home.test/"); },
        ui::IDCANCEL);
}

TEST_F(SetupSheetTest, CancelChangesNothing)
{
    const auto edit = [](ui::PropertyPage& page) {
        Type(page, sk3::IDC_NET_PROXY_HOST, "new.proxy.test");
        Type(page, sk3::IDC_NET_HTTP_PORT, "3128");
        Press(page, sk3::IDC_NET_USE_PROXY);
        Press(page, sk3::IDC_NET_SYSTEM_PROXY);
    };
    Run(kNetworkPage, edit, ui::IDCANCEL);
    EXPECT_EQ(settings->GetProxyHost(), "old.proxy.test");
    EXPECT_EQ(settings->proxyHTTPPort, 8080);
    EXPECT_EQ(settings->useProxy, 0);
    EXPECT_TRUE(settings->GetUseSystemProxy());
    EXPECT_EQ(settings->restartRequest, 0);
}

TEST_F(SetupSheetTest, OkStoresTheNetworkPageAndAsksForARestart)
{
    Run(kNetworkPage,
        [](ui::PropertyPage& page) {
            Type(page, sk3::IDC_NET_PROXY_HOST, " new.proxy.test ");
            Type(page, sk3::IDC_NET_HTTP_PORT, "3128");
            Press(page, sk3::IDC_NET_USE_PROXY);
            Press(page, sk3::IDC_NET_SYSTEM_PROXY);
        },
        ui::IDOK);
    EXPECT_EQ(settings->GetProxyHost(), "new.proxy.test");
    EXPECT_EQ(settings->proxyHTTPPort, 3128);
    EXPECT_EQ(settings->useProxy, 1);
    EXPECT_FALSE(settings->GetUseSystemProxy()) << "the desktop's proxy is still taken at start";
    EXPECT_EQ(settings->restartRequest, 1);
}

// OK over unchanged pages restarts nothing; the browser page's default
// button brings the default home page, kept on OK.
TEST_F(SetupSheetTest, OnlyAChangeAsksForARestart)
{
    Run(kNetworkPage, [](ui::PropertyPage&) {}, ui::IDOK);
    Run(kBrowserPage, [](ui::PropertyPage&) {}, ui::IDOK);
    EXPECT_EQ(settings->restartRequest, 0);
    const std::string home = settings->GetDefaultHomePageURL();
    ASSERT_NE(home, "http://home.test/");
    Run(kBrowserPage, [](ui::PropertyPage& page) { Press(page, sk3::IDC_BROWSER_DEFAULT); }, ui::IDOK);
    EXPECT_EQ(settings->GetHomePageURL(), home);
    EXPECT_EQ(settings->restartRequest, 1);
}

// A port outside 1 to 65535, or not a number, is told to the user and
// keeps the kept port; the bounds themselves are ports.
TEST_F(SetupSheetTest, OnlyAPortFrom1To65535IsTaken)
{
    struct Case {
        const char* typed;
        int32_t kept;
    };
    for (const Case& c : {Case{"0", 8080}, Case{"65536", 8080}, Case{"80x", 8080}, Case{"", 8080}, Case{"1", 1},
                          Case{"65535", 65535}}) {
        SCOPED_TRACE(c.typed);
        settings->proxyHTTPPort = 8080;
        shown.clear();
        const std::string typed = c.typed;
        Run(kNetworkPage, [&typed](ui::PropertyPage& page) { Type(page, sk3::IDC_NET_HTTP_PORT, typed); }, ui::IDOK);
        EXPECT_EQ(settings->proxyHTTPPort, c.kept);
        const bool refused = c.kept == 8080;
        ASSERT_EQ(shown.size(), refused ? 1u : 0u) << "the bad port was not told to the user";
        if (refused) {
            EXPECT_EQ(shown[0].text, sk3::LoadResString(sk3::ids::kBadPort));
        }
    }
}

// A value out of range on one page keeps the user on it: OK cannot store
// the other pages' edits and then stop at it, which would leave Cancel
// unable to take them back.
TEST_F(SetupSheetTest, ABadValueOnOnePageStoresNoOtherPage)
{
    struct Case {
        const char* name;
        size_t page;
        uint32_t id;
        const char* typed;
    };
    for (const Case& c : {Case{"port", kNetworkPage, sk3::IDC_NET_HTTP_PORT, "0"},
                          Case{"font size", 2, sk3::IDC_FLASH_FONT_MIN, "1000"},
                          Case{"scroll bar", 3, sk3::IDC_PDF_SCROLLBAR, "0"},
                          Case{"display width", 4, sk3::IDC_SIZE_WIDTH, "x"}}) {
        SCOPED_TRACE(c.name);
        shown.clear();
        sk3::CDlgSetup sheet(&View());
        ASSERT_TRUE(sheet.Create(&View()));
        ASSERT_TRUE(sheet.SetActivePage(kBrowserPage));
        Type(*sheet.GetPage(kBrowserPage), sk3::IDC_BROWSER_HOME, "http://new.test/");
        ASSERT_TRUE(sheet.SetActivePage(c.page));
        Type(*sheet.GetPage(c.page), c.id, c.typed);
        EXPECT_FALSE(sheet.SetActivePage(kBrowserPage)) << "the bad value was left behind";
        DialogTest::Press(sheet, ui::IDOK);
        EXPECT_TRUE(plat::WindowIsVisible(sheet.GetSafeHandle())) << "OK ended the sheet over a bad value";
        DialogTest::Press(sheet, ui::IDCANCEL);
        plat::WindowDestroy(sheet.GetSafeHandle());
        EXPECT_EQ(settings->GetHomePageURL(), "http://home.test/") << "Cancel kept another page's edit";
        EXPECT_EQ(settings->restartRequest, 0);
        EXPECT_FALSE(shown.empty()) << "the bad value was not told to the user";
    }
}

// What OK stored is what the program reads at its next start.
TEST_F(SetupSheetTest, StoredValuesAreReadBackAtTheNextStart)
{
    struct Case {
        const char* name;
        size_t page;
        uint32_t id;
        const char* typed;
        std::function<std::string(sk3::CSK3CNTSettings&)> read;
    };
    const Case cases[] = {
        {"home page", kBrowserPage, sk3::IDC_BROWSER_HOME, "http://again.test/",
         [](sk3::CSK3CNTSettings& s) { return s.GetHomePageURL(); }},
        {"proxy host", kNetworkPage, sk3::IDC_NET_PROXY_HOST, "again.proxy.test",
         [](sk3::CSK3CNTSettings& s) { return s.GetProxyHost(); }},
        {"proxy port", kNetworkPage, sk3::IDC_NET_HTTP_PORT, "3129",
         [](sk3::CSK3CNTSettings& s) { return std::to_string(s.proxyHTTPPort); }},
        {"font size", 2, sk3::IDC_FLASH_FONT_MIN, "7",
         [](sk3::CSK3CNTSettings& s) { return std::to_string(s.GetFlashScalableFontSizeMin()); }},
        {"scroll bar", 3, sk3::IDC_PDF_SCROLLBAR, "17",
         [](sk3::CSK3CNTSettings& s) { return std::to_string(s.GetPDFScrollbarSize()); }},
    };
    // The desktop's proxy would replace the stored one at the start.
    (void)settings->SetUseSystemProxy(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string typed = c.typed;
        const uint32_t id = c.id;
        Run(c.page, [&typed, id](ui::PropertyPage& page) { Type(page, id, typed); }, ui::IDOK);
        ASSERT_TRUE(settings->SaveSettings());
        sk3::CSK3CNTSettings next;
        ASSERT_TRUE(next.LoadSettings());
        EXPECT_EQ(c.read(next), typed);
    }
}

// The pages in both languages, kept as pictures for a look.
TEST_F(SetupSheetTest, PicturesOfThePages)
{
    for (const bool japanese : {false, true}) {
        ui::UiLanguageSet(japanese);
        for (const size_t page : {kBrowserPage, kNetworkPage}) {
            sk3::CDlgSetup sheet(&View());
            ASSERT_TRUE(sheet.Create(&View()));
            ASSERT_TRUE(sheet.SetActivePage(page));
            (void)plat::LoopRunFor(30);
            EXPECT_EQ(plat::WindowGetText(sheet.GetSafeHandle()), sk3::LoadResString(sk3::ids::kOptionsCaption));
            Picture(sheet.GetSafeHandle(), page == kBrowserPage ? "options-browser" : "options-network", japanese);
            plat::WindowDestroy(sheet.GetSafeHandle());
        }
    }
}

}  // namespace
}  // namespace viewtest

namespace viewtest {
namespace {

// The Options command runs the sheet modally; only OK with a change asked
// for restarts the browser, and the request is then used up.
TEST_F(SetupSheetTest, TheOptionsCommandRestartsOnlyForAChange)
{
    const std::string caption = sk3::LoadResString(sk3::ids::kOptionsCaption);
    struct Case {
        const char* name;
        int32_t request;
        uint32_t button;
        int restarts;
        int32_t requestAfter;
    };
    for (const Case& c : {Case{"cancel", 1, ui::IDCANCEL, 0, 1}, Case{"ok unchanged", 0, ui::IDOK, 0, 0},
                          Case{"ok changed", 1, ui::IDOK, 1, 0}}) {
        SCOPED_TRACE(c.name);
        settings->restartRequest = c.request;
        FakeKernel().calls.clear();
        {
            DialogAnswer answer(caption, {}, c.button);
            plat::MessageSend(View().GetSafeHandle(), plat::msg::Command, sk3::ID_OPTIONS, 0);
        }
        // The restart runs as commands posted to the view.
        (void)plat::LoopRunFor(100);
        EXPECT_EQ(FakeKernel().Count("StartBrowser"), c.restarts);
        EXPECT_EQ(settings->restartRequest, c.requestAfter);
        EXPECT_TRUE(View().IsIdle());
    }
}

// The proxy stored by the network page is the one the restarted browser is given.
TEST_F(SetupSheetTest, TheRestartedBrowserTakesTheNewProxy)
{
    Run(kNetworkPage,
        [](ui::PropertyPage& page) {
            Type(page, sk3::IDC_NET_PROXY_HOST, "127.0.0.1");
            Type(page, sk3::IDC_NET_HTTP_PORT, "3128");
            Press(page, sk3::IDC_NET_USE_PROXY);
        },
        ui::IDOK);
    ASSERT_EQ(settings->restartRequest, 1);
    FakeKernel().calls.clear();
    {
        DialogAnswer answer(sk3::LoadResString(sk3::ids::kOptionsCaption), {}, ui::IDOK);
        plat::MessageSend(View().GetSafeHandle(), plat::msg::Command, sk3::ID_OPTIONS, 0);
    }
    // The restart runs from the loop; a loaded machine may take a while.
    for (int waited = 0; waited < 5000 && !FakeKernel().Last("SetPrefUseProxy"); waited += 50)
        (void)plat::LoopRunFor(50);
    ASSERT_NE(FakeKernel().Last("SetPrefProxyHost"), nullptr) << "the browser was not given the proxy again";
    EXPECT_EQ(FakeKernel().Last("SetPrefProxyHost")->args[0].text, "127.0.0.1");
    ASSERT_NE(FakeKernel().Last("SetPrefProxyHTTPPort"), nullptr);
    EXPECT_EQ(FakeKernel().Last("SetPrefProxyHTTPPort")->args[0].Int(), 3128);
    ASSERT_NE(FakeKernel().Last("SetPrefUseProxy"), nullptr);
    EXPECT_EQ(FakeKernel().Last("SetPrefUseProxy")->args[0].Int(), 1);
}

}  // namespace
}  // namespace viewtest
