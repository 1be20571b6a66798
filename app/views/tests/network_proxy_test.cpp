// The proxy of the network page with a real kernel: after OK the next page
// load goes through the proxy; before it the kernel asked the server itself.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

#include "app/views/tests/dialog_fixture.h"

namespace viewtest {
namespace {

namespace ui = plat::ui;
constexpr size_t kNetworkPage = 1;

// One server on the loopback that answers every request with a page whose
// title is the request's target, so that a test reads from the page shown
// whether it was asked in the absolute form a proxy gets.
class LoopbackPages {
public:
    LoopbackPages()
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(m_listener, 8) == 0 &&
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_nPort = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackPages()
    {
        m_bStop = true;
        m_thread.join();
        close(m_listener);
    }
    [[nodiscard]] int Port() const { return m_nPort; }
    [[nodiscard]] std::vector<std::string> Targets()
    {
        std::lock_guard lock(m_mutex);
        return m_targets;
    }

private:
    void Serve()
    {
        while (!m_bStop) {
            pollfd wait{m_listener, POLLIN, 0};
            if (poll(&wait, 1, 20) <= 0)
                continue;
            const int fd = accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            std::string head;
            char buffer[2048];
            while (head.find("\r\n\r\n") == std::string::npos) {
                pollfd in{fd, POLLIN, 0};
                if (poll(&in, 1, 2000) <= 0)
                    break;
                const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                head.append(buffer, static_cast<size_t>(n));
            }
            const size_t first = head.find(' ');
            const size_t second = first == std::string::npos ? first : head.find(' ', first + 1);
            const std::string target = second == std::string::npos ? "?" : head.substr(first + 1, second - first - 1);
            {
                std::lock_guard lock(m_mutex);
                m_targets.push_back(target);
            }
            const std::string body = "<html><head><title>" + target + "</title></head><body>page</body></html>";
            const std::string answer = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                       std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            (void)send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            close(fd);
        }
    }
    int m_listener = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_targets;
    std::thread m_thread;
};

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
    LoopbackPages server;
    ASSERT_NE(server.Port(), 0);
    const std::string kernel =
        plat::SystemPathFromNative(std::string(NEXASIM_TEST_BIN) + "/nexasim_0702.dll").value_or("");
    AddHandset("REAL", kernel, 165, 0);
    Start({"about:blank"}, "REAL");
    sk3::CSK3CNTSettings* settings = sk3::GetSettings();
    ASSERT_NE(settings, nullptr);
    settings->useProxy = 0;

    // The page's own address: without a proxy the kernel asks for its path.
    const std::string page = "http://127.0.0.1:" + std::to_string(server.Port()) + "/page";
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
    const std::string next = "http://127.0.0.1:" + std::to_string(server.Port()) + "/next";
    EXPECT_EQ(Load(next), next) << "the next load did not go through the proxy";
    const std::vector<std::string> targets = server.Targets();
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(targets.front(), "/page");
    EXPECT_EQ(targets.back(), next);
}

}  // namespace
}  // namespace viewtest
