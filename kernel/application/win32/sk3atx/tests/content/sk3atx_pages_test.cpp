// The pages of tests/pages loaded by a started kernel: each is read, made,
// laid out and painted into the kernel window, and its title and URL are
// reported before its load ends. Under the sanitizers, with the tank
// compacting before every allocation, a pointer kept across an allocation
// on this road shows at once.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/texts/sk3atx_Prefs.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/layout/tova_layout.h"

#include "tova/libtova/testing/tova_test_page_server.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class PagesTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // The handset preferences of a 240-pixel screen, as the simulator gives them.
        CBrowserGlue* glue = GetBrowserGlue();
        constexpr int32_t kSizes[7] = {10, 10, 12, 12, 16, 18, 24};
        for (int32_t i = 0; i < 7; ++i) {
            fSaved[i] = glue->fPrefs.fFontSize[i];
            glue->fPrefs.fFontSize[i] = kSizes[i];
        }
        CBrowserGlue_ApplyPreferences(glue);
    }
    void TearDown() override
    {
        if (CBrowserGlue* glue = GetBrowserGlue()) {
            for (int32_t i = 0; i < 7; ++i)
                glue->fPrefs.fFontSize[i] = fSaved[i];
            CBrowserGlue_ApplyPreferences(glue);
        }
        BrowserTest::TearDown();
    }
    bool Ended() const { return host.HeardLoadEnd(); }
    int32_t fSaved[7] = {};
};

TEST_F(PagesTest, TheArrowKeysScrollAPageLongerThanTheScreen)
{
    const std::string url = std::string("file:///C:") + NX_SOURCE_DIR + "/tests/pages/long.html";
    SetLocation(url.c_str());
    for (int32_t round = 0; round < 20 && !Ended(); ++round)
        BrowserTest_RunUntilIdle();
    const TBrowserPane& pane = GetGlueBrowserWindow()->fCoreWindow->fRootPane;
    ASSERT_EQ(pane.fScrollY, 0);
    constexpr int32_t kDown = 15, kUp = 14;
    // Each paragraph holds a link: the presses move the focus from link to
    // link, and the page moves once the next link lies below the screen.
    auto press = [&](int32_t action, auto moved) {
        int32_t presses = 0;
        for (; presses < 60 && !moved(); ++presses) {
            EXPECT_EQ(SendButtonAction(action), 0);
            BrowserTest_RunUntilIdle();
        }
        return presses;
    };
    EXPECT_GT(press(kDown, [&] { return pane.fScrollY > 0; }), 1) << "the first press focuses a link in view";
    const int32_t down = pane.fScrollY;
    EXPECT_GT(down, 0) << "the page moved up under the screen";
    (void)press(kDown, [&] { return pane.fScrollY > down; });
    EXPECT_GT(pane.fScrollY, down);
    (void)press(kUp, [&] { return pane.fScrollY == 0; });
    EXPECT_EQ(pane.fScrollY, 0) << "and back, no further than its top";
}

TEST_F(PagesTest, EachPageIsMadeAndReportsItsTitleAndURLBeforeItsLoadEnds)
{
    const struct {
        const char* fPage;
        const char* fTitle;  // as the host receives it, in Shift_JIS whatever the page came in
    } pages[] = {
        {"headings", "Headings and paragraphs"}, {"lists", "Lists"}, {"colours", "Colours"},
        {"sjis", "\x93\xfa\x96\x7b\x8c\xea"},     {"links", "Links"},
        // The UTF-8 page's charset restart must leave the next location to load.
        {"utf8", "\x93\xfa\x96\x7b\x8c\xea"},     {"eucjp", "\x93\xfa\x96\x7b\x8c\xea"},
        {"table", "Table"}, {"pictures", "Pictures"}, {"float", "Float"}, {"styles", "Style sheets"},
    };
    for (const auto& page : pages) {
        const std::string url = std::string("file:///C:") + NX_SOURCE_DIR + "/tests/pages/" + page.fPage + ".html";
        host.Clear();
        SetLocation(url.c_str());
        // A page with a charset restart may go idle before its load ends.
        for (int32_t round = 0; round < 20 && !Ended(); ++round)
            BrowserTest_RunUntilIdle();
        std::vector<std::string> seen;
        for (const HostCall& call : host.calls) {
            if (call.slot == 9)
                seen.push_back("progress " + call.args[0]);
            else if (call.slot == 34)
                seen.push_back("window " + call.args[1] + " " + call.args[2]);
        }
        const std::vector<std::string> expected{"progress 0", std::string("window ") + page.fTitle + " " + url,
                                                "progress 1"};
        EXPECT_EQ(seen, expected) << page.fPage;
        // The made page was formatted and its view painted.
        const TPageLayout* layout = GetGlueBrowserWindow()->fCoreWindow->fRootPane.fPage.fPageLayout;
        ASSERT_NE(layout, nullptr) << page.fPage;
        EXPECT_TRUE(layout->fFlags & TOVA_LAYOUT_VIEW_CURRENT) << page.fPage;
    }
}

// The host names its window and its bookmarks after the title it last heard:
// a page without a title is told as one with an empty title, so that the
// title of the page before does not stay on it; the page that goes tells
// nothing of its own.
TEST_F(PagesTest, APageIsToldWithItsTitleOrAnEmptyOne)
{
    TempPages pages("nxtitles");
    const std::string titled = pages.Add("titled.html", "<html><head><title>Named</title></head><body>a</body></html>");
    const struct {
        const char* fName;
        const char* fHtml;
        const char* fTold;
    } next[] = {
        {"no title element", "<html><body>b</body></html>", ""},
        {"an empty title", "<html><head><title></title></head><body>b</body></html>", ""},
        {"a title of its own", "<html><head><title>Other</title></head><body>b</body></html>", "Other"},
    };
    for (const auto& page : next) {
        SCOPED_TRACE(page.fName);
        for (const std::string& url : {titled, pages.Add("next.html", page.fHtml)}) {
            host.Clear();
            SetLocation(url.c_str());
            for (int32_t round = 0; round < 20 && !Ended(); ++round)
                BrowserTest_RunUntilIdle();
        }
        std::vector<std::string> told;
        for (const HostCall& call : host.Of(7))
            told.insert(told.end(), call.args.begin(), call.args.end());
        EXPECT_EQ(told, std::vector<std::string>{page.fTold});
    }
}

// A POST to a page of a window (as a submitted form is loaded) goes into that
// window's communication log with its parameters, beside the page it left.
TEST_F(PagesTest, APostedRequestIsLoggedWithItsParametersInItsWindowsLog)
{
    TovaTestPageServer server({{"/form", "<html><head><title>Form</title></head><body>form</body></html>"},
                               {"/sent", "<html><head><title>Sent</title></head><body>sent</body></html>"}});
    SetLocation(server.URL("/form").c_str());
    for (int32_t round = 0; round < 50 && !Ended(); ++round)
        BrowserTest_RunUntilIdle();
    ASSERT_TRUE(Ended());
    host.Clear();

    TBrowserPane* pane = &GetGlueBrowserWindow()->fCoreWindow->fRootPane;
    const std::string sent = server.URL("/sent");
    const char body[] = "who=e2e&word=kana";
    ASSERT_NO_FATAL_FAILURE(BrowserTest_RequestPost(pane, nullptr, sent, body));
    for (int32_t round = 0; round < 50 && !Ended(); ++round)
        BrowserTest_RunUntilIdle();
    ASSERT_TRUE(Ended());

    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].rfind("POST /sent HTTP/1.1\r\n", 0), 0u) << requests[1];
    EXPECT_NE(requests[1].find(body), std::string::npos) << requests[1];
    const std::vector<HostCall> logs = host.Of(26);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].args[0], sent);
    const std::string& log = logs[0].args[1];
    // The log's own head and one entry for the one request, its body cut
    // into its parameters.
    const std::string entry = "URL: " + sent + "\r\n";
    int32_t named = 0;
    for (size_t at = log.find(entry); at != std::string::npos; at = log.find(entry, at + 1))
        ++named;
    EXPECT_EQ(named, 2) << log;
    EXPECT_NE(log.find("  [who=e2e]\r\n  [word=kana]\r\nStatus code: 200\r\n"), std::string::npos) << log;
}

// A form's password reaches the server as typed but the log only masked,
// whatever the form's encoding; the other fields are logged as before.
TEST_F(PagesTest, APostedPasswordIsSentButLoggedMasked)
{
    struct Row {
        const char* enctype;
        const char* sent;    // in the body the server gets
        const char* logged;  // in the log
    };
    const Row rows[] = {
        {"application/x-www-form-urlencoded", "who=kim&pw=s3cr%21t&pw=two", "  [who=kim]\r\n  [pw=********]\r\n  [pw=********]\r\n"},
        {"text/plain", "pw=s3cr!t", "pw=********"},
        {"multipart/form-data", "\r\n\r\ns3cr!t\r\n", "\r\n\r\n********\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.enctype);
        const std::string form = std::string("<html><body onload=\"document.forms[0].submit()\"><form method=\"post\" "
                                             "action=\"/sent\" enctype=\"") +
                                 row.enctype +
                                 "\"><input name=\"who\" value=\"kim\"><input type=\"password\" name=\"pw\" "
                                 "value=\"s3cr!t\"><input type=\"password\" name=\"pw\" value=\"two\"></form></body></html>";
        TovaTestPageServer server({{"/form", form}, {"/sent", "<html><body>sent</body></html>"}});
        host.Clear();
        SetLocation(server.URL("/form").c_str());
        std::string log;
        for (int32_t round = 0; round < 50 && log.find("/sent") == std::string::npos; ++round) {
            BrowserTest_RunUntilIdle();
            for (const HostCall& call : host.Of(26))
                if (call.args[0] == server.URL("/sent"))
                    log = call.args[1];
        }
        const std::vector<std::string> requests = server.Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_NE(requests[1].find(row.sent), std::string::npos) << requests[1];
        ASSERT_NE(log.find("URL: " + server.URL("/sent")), std::string::npos) << log;
        EXPECT_NE(log.find(row.logged), std::string::npos) << log;
        EXPECT_EQ(log.find("s3cr"), std::string::npos) << log;
        EXPECT_EQ(log.find("two"), std::string::npos) << log;
        EXPECT_NE(log.find("kim"), std::string::npos) << log;
    }
}

}  // namespace

namespace {

// A viewer window hands its loads to the host; the host loads the location
// in that window's pane, a form's data with it, and the page is shown there.
TEST_F(PagesTest, AViewerWindowsLoadsGoThroughTheHostAndItsPagesStillLoad)
{
    TovaTestPageServer server({{"/view", "<html><head><title>View</title></head><body>view</body></html>"},
                               {"/sent", "<html><head><title>Sent</title></head><body>sent</body></html>"}});
    CBrowserGlue* glue = GetBrowserGlue();
    TBrowserWindow* core = nullptr;
    CGlueWindow* viewer = CBrowserGlue_CreateViewerWindow(glue, &core);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(core->fWindowFlags & 0x8u);
    TBrowserPane* pane = &core->fRootPane;
    TBrowser* browser = TBrowserPane_Browser(pane);
    auto shown = [&] {
        const TContent* content = pane->fPageContent;
        if (!content || !TContent_URL(content))
            return std::string();
        TURLStringText text(TContent_URL(content));
        return std::string(text.Text(), size_t(text.Length()));
    };

    const std::string view = server.URL("/view");
    ASSERT_EQ(TBrowser_WindowSetLocationX(browser, core, view.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
    for (int32_t round = 0; round < 50 && shown() != view; ++round)
        BrowserTest_RunUntilIdle();
    EXPECT_EQ(shown(), view);

    // A form sent from the viewer keeps its data and its method.
    const std::string sent = server.URL("/sent");
    const char body[] = "who=viewer";
    ASSERT_NO_FATAL_FAILURE(BrowserTest_RequestPost(pane, pane, sent, body));
    for (int32_t round = 0; round < 50 && shown() != sent; ++round)
        BrowserTest_RunUntilIdle();
    EXPECT_EQ(shown(), sent);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].rfind("GET /view HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_EQ(requests[1].rfind("POST /sent HTTP/1.1\r\n", 0), 0u) << requests[1];
    EXPECT_NE(requests[1].find(body), std::string::npos) << requests[1];

    // Another poster's form of method GET: its data becomes the query.
    TBrowserSetLocation other{};
    other.fPane = pane;
    other.fURL = FixedString_NewSS(sent.data(), int32_t(sent.size()));
    other.fValue = TOVA_CONTENT_METHOD_GET;
    other.fPost = PostData_New(TOVA_POSTDATA_TYPE_ACTUAL, TOVA_CONTENT_POST_URLENCODED);
    ASSERT_NE(other.fPost, nullptr);
    ASSERT_EQ(TPostData_SetActualData(other.fPost, "who=other", 9), TOVA_E_OK);
    ASSERT_EQ(TBrowser_PostSetLocation(browser, 0, &other), 1);
    for (int32_t round = 0; round < 50 && server.Requests().size() < 3; ++round)
        BrowserTest_RunUntilIdle();
    ASSERT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(server.Requests()[2].rfind("GET /sent?who=other HTTP/1.1\r\n", 0), 0u) << server.Requests()[2];

    TBrowser_WindowDelete(browser, core);
    viewer->fCoreWindow = nullptr;
    CGlueWindow_Delete(glue, viewer);
}

}  // namespace
