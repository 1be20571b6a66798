// The proxy of the network page with a real kernel: after OK the next page
// load goes through the proxy; before it the kernel asked the server itself.
#include "app/views/tests/dialog_fixture.h"
#include "kernel/tova/libtova/testing/tova_test_page_server.h"

namespace viewtest {
namespace {

namespace ui = plat::ui;
constexpr size_t kNetworkPage = 1;

// A page whose title is the request's target, so that a test reads from the
// page shown whether it was asked in the absolute form a proxy gets.
std::string PageTitledByPath(const std::string& path)
{
    return "<html><head><title>" + path + "</title></head><body>page</body></html>";
}

class NetworkProxyTest : public ViewTest {
protected:
    // Loads `url` in the real kernel; the page's title, empty when it did not come.
    std::string Load(const std::string& url)
    {
        View().Navigate(url);
        for (int i = 0; i < 200; ++i) {
            plat::LoopRunFor(50);
            if (!View().IsLoading() && View().GetCurrentURL() == url && !View().GetPageTitle().empty())
                break;
        }
        return View().GetPageTitle();
    }
};

TEST_F(NetworkProxyTest, TheNextPageLoadGoesThroughTheProxyTheNetworkPageSet)
{
    TovaTestPageServer server(PageTitledByPath);
    ASSERT_NE(server.Port(), 0);
    const std::string kernel =
        plat::SystemPathFromNative(std::string(NEXASIM_TEST_BIN) + "/nexasim_0702.dll").value_or("");
    AddHandset("REAL", kernel, 165, 0);
    Start({"about:blank"}, "REAL");
    sk3::CSK3CNTSettings* settings = sk3::GetSettings();
    ASSERT_NE(settings, nullptr);
    settings->useProxy = 0;

    // The page's own address: without a proxy the kernel asks for its path.
    const std::string page = server.URL("/page");
    EXPECT_EQ(Load(page), "/page");

    // The proxy is the same server: through it the target is the whole address.
    {
        sk3::CDlgSetup sheet(&View());
        ASSERT_TRUE(sheet.Create(&View()));
        ASSERT_TRUE(sheet.SetActivePage(kNetworkPage));
        (void)plat::LoopRunFor(20);
        ui::PropertyPage& network = *sheet.GetPage(kNetworkPage);
        network.SetItemText(sk3::IDC_NET_PROXY_HOST, "127.0.0.1");
        network.SetItemText(sk3::IDC_NET_HTTP_PORT, std::to_string(server.Port()));
        network.SetItemText(sk3::IDC_NET_NO_PROXY_FOR, "");
        if (network.IsButtonChecked(sk3::IDC_NET_SYSTEM_PROXY))
            plat::MessageSend(network.GetItem(sk3::IDC_NET_SYSTEM_PROXY), ui::msg::BmClick, 0, 0);
        if (!network.IsButtonChecked(sk3::IDC_NET_USE_PROXY))
            plat::MessageSend(network.GetItem(sk3::IDC_NET_USE_PROXY), ui::msg::BmClick, 0, 0);
        plat::MessageSend(sheet.GetItem(ui::IDOK), ui::msg::BmClick, 0, 0);
        (void)plat::LoopRunFor(20);
        plat::WindowDestroy(sheet.GetSafeHandle());
    }
    ASSERT_EQ(settings->useProxy, 1);
    ASSERT_EQ(settings->restartRequest, 1);
    // The Options command restarts the browser for the change.
    {
        DialogAnswer answer(sk3::LoadResString(sk3::ids::kOptionsCaption), {}, ui::IDOK);
        plat::MessageSend(View().GetSafeHandle(), plat::msg::Command, sk3::ID_OPTIONS, 0);
    }
    // The restarted browser opens the page again, now through the proxy.
    for (int i = 0; i < 200 && (View().IsLoading() || View().GetPageTitle() != page); ++i)
        plat::LoopRunFor(50);
    EXPECT_EQ(View().GetPageTitle(), page);
    const std::string next = server.URL("/next");
    EXPECT_EQ(Load(next), next) << "the next load did not go through the proxy";
    const std::vector<std::string> targets = server.Paths();
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(targets.front(), "/page");
    EXPECT_EQ(targets.back(), next);
}

}  // namespace
}  // namespace viewtest
