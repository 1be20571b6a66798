// A followed link tells the server the page it was on, as a sent form does:
// the select key on a page that takes the click, the window's own follow of
// a page that does not, links into frames; with the window's switch off
// nothing is told.
#include <string>
#include <vector>

#include "tova/libssl/tests/tls_test_server.h"
#include "tova/libwww/browser/tests/served_page_support.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"

namespace {

class LinkRefererTest : public ServedPageTest {
protected:
    // The request the server read for `path`, the last one; empty when none.
    static std::string Asked(TovaTestPageServer& server, const std::string& path)
    {
        std::string found;
        for (const std::string& request : server.Requests())
            if (request.rfind("GET " + path + " ", 0) == 0) found = request;
        return found;
    }
    // Steps until the browser rests, a server's certificate taken on the
    // user's yes, every other command answered with its default.
    void RunTrusting()
    {
        for (int32_t i = 0; i < 400; ++i) {
            const int32_t wait = TBrowser_AllProgress(&fBrowser);
            bool answered = false;
            while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
                TBrowserReply reply{};
                TBrowserReply_Initialize(&reply, command);
                if (command->fType == TOVA_BROWSER_CMD_SERVERCERTDIALOG) reply.fAnswer = 1;
                (void)TBrowser_ReplyToCommand(&fBrowser, command, &reply);
                TBrowser_CommandDrop(&fBrowser, command);
                answered = true;
            }
            if (!answered && wait != 0 && TBrowser_NumOfProgressingWindows(&fBrowser) == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The focus moved onto the pane's first link and the select key pressed.
    bool FollowFirstLink(TBrowserPane* pane)
    {
        TPageFocusState* state = TPageDepot_FocusState(pane);
        TPageFocusTarget* first = state ? state->fHead[TOVA_EVT_NEXT] : nullptr;
        if (!first) return false;
        (void)TBrowserWindow_ChangeFocus(fWindow, pane, first, 0, 0, 0);
        return TBrowser_WindowActivateFocus(&fBrowser, fWindow) == 1;
    }
};

TEST_F(LinkRefererTest, AFollowedLinkSendsThePageItWasOnAsReferer)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/a", "<html><body><a href='/b#part'>b</a></body></html>"},
        {"/b", "<html><body>b</body></html>"}});
    server.NeverCache();
    const struct {
        const char* fName;
        bool fSend;
        bool fClick;  // the page takes the click; else the window follows the link itself
    } rows[] = {
        {"clicked", true, true},
        {"followed by the window", true, false},
        {"switch off", false, true},
        {"switch off, followed by the window", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TBrowser_WindowSetSendReferer(&fBrowser, fWindow, row.fSend ? 1 : 0);
        ASSERT_TRUE(Show(server, "/a"));
        const size_t before = server.Requests().size();
        ASSERT_TRUE(row.fClick ? FollowFirstLink(fRoot)
                               : TBrowser_WindowFollowLink(&fBrowser, fWindow, server.URL("/b").c_str(),
                                                           fRoot->fPageContent, nullptr) == 1);
        ASSERT_TRUE(WaitShown(server, "/b"));
        ASSERT_GT(server.Requests().size(), before);
        const std::string sent = Asked(server, "/b");
        const std::string referer = "Referer: " + server.URL("/a") + "\r\n";
        EXPECT_EQ(sent.find(referer) != std::string::npos, row.fSend) << sent;
        if (!row.fSend) {
            EXPECT_EQ(sent.find("Referer:"), std::string::npos) << sent;
        }
    }
}

// A secure page's link to a plain one tells it nothing: the page's address
// stays the secure server's business.
TEST_F(LinkRefererTest, ALinkFromASecurePageToAPlainOneSendsNoReferer)
{
    TovaTestPageServer plain(TovaTestPageServer::Pages{{"/b", "<html><body>b</body></html>"}});
    const std::string page = "<html><body><a href='" + plain.URL("/b") + "'>b</a></body></html>";
    TlsTestServer::Options options;
    options.fAnswer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                      std::to_string(page.size()) + "\r\n\r\n" + page;
    TlsTestServer secure(options);
    ASSERT_EQ(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTPS, TBrowser_HTTPChannel(&fBrowser)), 1);
    ASSERT_TRUE(TBrowser_EnableServerCertConfirmDialog(&fBrowser));
    TBrowser_WindowSetSendReferer(&fBrowser, fWindow, 1);
    const std::string from = "https://127.0.0.1:" + std::to_string(secure.Port()) + "/a";
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, from.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
    for (int i = 0; i < 200 && !(fRoot->fPageContent && (fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE)); ++i)
        RunTrusting();
    ASSERT_NE(fRoot->fPageContent, nullptr);
    ASSERT_EQ(Text(TContent_URL(fRoot->fPageContent)), from);
    ASSERT_TRUE(FollowFirstLink(fRoot));
    for (int i = 0; i < 100 && plain.Requests().empty(); ++i)
        RunTrusting();
    ASSERT_EQ(plain.Requests().size(), 1u);
    EXPECT_EQ(plain.Requests()[0].find("Referer:"), std::string::npos) << plain.Requests()[0];
}

// A link in a frame, followed into another frame, names the frame's page.
TEST_F(LinkRefererTest, ALinkIntoAFrameSendsTheFramesPageAsReferer)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/set.html", "<html><frameset cols='30%,*'><frame name=menu src=/menu.html>"
                      "<frame name=main src=/one.html></frameset></html>"},
        {"/menu.html", "<html><body><a href=/two.html target=main>two</a></body></html>"},
        {"/one.html", "<html><body>one</body></html>"},
        {"/two.html", "<html><body>two</body></html>"},
        {"/three.html", "<html><body>three</body></html>"}});
    server.NeverCache();
    FrameHostDisplay display(&fBrowser);
    TBrowser_WindowSetSendReferer(&fBrowser, fWindow, 1);
    ASSERT_TRUE(Show(server, "/set.html"));
    RunUntilRequests(server, 3);
    TBrowserPane* menu = fRoot->fFirstChild;
    ASSERT_NE(menu, nullptr);
    TBrowserPane* main = menu->fNextSibling;
    ASSERT_NE(main, nullptr);
    const std::string referer = "Referer: " + server.URL("/menu.html") + "\r\n";

    ASSERT_TRUE(FollowFirstLink(menu));
    RunUntilRequests(server, 4);
    std::string sent = Asked(server, "/two.html");
    EXPECT_NE(sent.find(referer), std::string::npos) << sent;

    // The window's own follow of a frame's link, from the menu's page.
    const TFixedString three = FixedString_NewCS(server.URL("/three.html").c_str());
    ASSERT_EQ(TBrowser_WindowFrameLocation(&fBrowser, fWindow, main, three, menu->fPageContent), 1);
    (void)TFixedString_Delete(three);
    RunUntilRequests(server, 5);
    sent = Asked(server, "/three.html");
    EXPECT_NE(sent.find(referer), std::string::npos) << sent;
}

}  // namespace
