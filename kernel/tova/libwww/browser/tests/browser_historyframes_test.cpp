// History steps of a frameset page over HTTP: a frame's form is a step of
// its own, and coming back to it sends the form again, the other frames
// left as they are.
#include <string>
#include <vector>

#include "tova/libwww/browser/tests/served_page_support.h"
#include "tova/libwww/browser/tova_browser_historymove.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_depot_submit.h"
#include "tova/libwww/layout/tova_editor_frame.h"

namespace {

char gHosts[16];
int32_t gHostsMade = 0;
int32_t MakeHost(void*, void*, int32_t* out_word, void** out_pane)
{
    if (out_word) *out_word = 0;
    *out_pane = gHostsMade < 16 ? &gHosts[gHostsMade++] : nullptr;
    return *out_pane ? 1 : 0;
}
int32_t ApplySchema(void*, void*, void*, const TFrameSetSchema*, void*, void* const*) { return 1; }
void DestroyHost(void*, void*) {}
int32_t SelectHost(void*, void*, void*, int32_t) { return 1; }

class HistoryFramesTest : public ServedPageTest {
protected:
    std::vector<std::string> Sent(TovaTestPageServer& server, const std::string& start)
    {
        std::vector<std::string> found;
        for (const std::string& request : server.Requests())
            if (request.rfind(start, 0) == 0) found.push_back(request);
        return found;
    }
    static std::string Shown(const TBrowserPane* pane)
    {
        if (!pane || !pane->fPageContent) return "";
        const std::string url = Text(TContent_URL(pane->fPageContent));
        return url.substr(url.rfind('/'));
    }
    void Step(int32_t n, TovaTestPageServer& server, size_t requests)
    {
        TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, n);
        RunUntilRequests(server, requests);
    }
};

TEST_F(HistoryFramesTest, AStepBackToAFramesFormSendsItAgainAndLoadsOnlyThatFrame)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/set.html", "<html><frameset cols='30%,*'><frame name=menu src=/menu.html>"
                      "<frame name=main src=/form.html></frameset></html>"},
        {"/menu.html", "<html><body>menu</body></html>"},
        {"/form.html", "<html><body><form action=/sent method=post><input type=hidden name=h value=1>"
                       "<input type=hidden name=k value=two></form></body></html>"},
        {"/sent", "<html><body>sent</body></html>"},
        {"/other.html", "<html><body>other</body></html>"}});
    server.NeverCache();
    gHostsMade = 0;
    DisplayWords display(&fBrowser, {{kAWSSlot_CreatePane, reinterpret_cast<void*>(MakeHost)},
                                     {kAWSSlot_ApplyFrameSetSchema, reinterpret_cast<void*>(ApplySchema)},
                                     {kAWSSlot_DestroyPane, reinterpret_cast<void*>(DestroyHost)},
                                     {kAWSSlot_SelectPane, reinterpret_cast<void*>(SelectHost)}});
    ASSERT_TRUE(Show(server, "/set.html"));
    RunUntilRequests(server, 3);
    TBrowserPane* menu = fRoot->fFirstChild;
    ASSERT_NE(menu, nullptr);
    TBrowserPane* main = menu->fNextSibling;
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(Shown(main), "/form.html");
    TContent* menuPage = menu->fPageContent;

    TPageDepot* depot = TBrowserPane_PageDepot(main);
    ASSERT_NE(depot, nullptr);
    const tova_pix form = TTree_Next(&depot->fTree, TTree_FirstChild(&depot->fTree, depot->fFormRoot));
    ASSERT_NE(form, tova_pix_nil);
    TPageDepot_SubmitFormToPane(depot, form, tova_pix_nil, tova_false, 0, 0, tova_false, nullptr);
    RunUntilRequests(server, 4);
    ASSERT_EQ(Shown(main), "/sent");
    const std::vector<std::string> first = Sent(server, "POST /sent ");
    ASSERT_EQ(first.size(), 1u);
    const std::string body = first[0].substr(first[0].find("\r\n\r\n"));
    EXPECT_EQ(body, "\r\n\r\nh=1&k=two");

    const TFixedString other = FixedString_NewCS(server.URL("/other.html").c_str());
    ASSERT_EQ(TBrowser_WindowFrameLocation(&fBrowser, fWindow, main, other, nullptr), 1);
    (void)TFixedString_Delete(other);
    RunUntilRequests(server, 5);
    ASSERT_EQ(Shown(main), "/other.html");
    ASSERT_EQ(fWindow->fHistory.fLength, 3);

    // Back to the form's page: the same form by POST, from the same page.
    Step(-1, server, 6);
    EXPECT_EQ(Shown(main), "/sent");
    const std::vector<std::string> again = Sent(server, "POST /sent ");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1].substr(again[1].find("\r\n\r\n")), body) << "the form's body, byte for byte";
    EXPECT_NE(again[1].find("Content-Type: application/x-www-form-urlencoded"), std::string::npos) << again[1];
    const size_t referer = first[0].find("Referer: ");
    EXPECT_EQ(again[1].find("Referer: ") != std::string::npos, referer != std::string::npos);
    if (referer != std::string::npos) {
        EXPECT_EQ(again[1].substr(again[1].find("Referer: "), 40), first[0].substr(referer, 40));
    }

    // Back again, then forward: a GET, then the form once more.
    Step(-1, server, 7);
    EXPECT_EQ(Shown(main), "/form.html");
    Step(1, server, 8);
    EXPECT_EQ(Shown(main), "/sent");
    EXPECT_EQ(Sent(server, "POST /sent ").size(), 3u);
    EXPECT_EQ(Sent(server, "GET /set.html ").size(), 1u) << "the frameset was never asked again";
    EXPECT_EQ(Sent(server, "GET /menu.html ").size(), 1u);
    EXPECT_EQ(menu->fPageContent, menuPage);
    EXPECT_EQ(server.Requests().size(), 8u);
}

}  // namespace
