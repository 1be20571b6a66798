// History steps over HTTP: a frame's form is a step of its own, and coming
// back to it sends the form again, the other frames left as they are; a
// page a saved file served opens from that file again.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tova/libwww/browser/tests/served_page_support.h"
#include "tova/libwww/dom/tests/dom_page_support.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libwww/browser/tova_browser_historymove.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/depot/tova_page_depot_submit.h"
#include "tova/libwww/layout/tova_editor_frame.h"

namespace {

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
    // The root's first frame and the one after it; nil where there is none.
    std::pair<TBrowserPane*, TBrowserPane*> TwoFrames() const
    {
        TBrowserPane* first = fRoot->fFirstChild;
        return {first, first ? first->fNextSibling : nullptr};
    }
    // Steps n through the history; the first thing the window asks the
    // server for is `path` (none asked fails).
    void StepAsksFirst(int32_t n, TovaTestPageServer& server, const std::string& path)
    {
        const size_t asked = server.Requests().size();
        Step(n, server, asked + 1);
        ASSERT_GT(server.Requests().size(), asked) << path << " is asked for again";
        EXPECT_EQ(server.Requests()[asked].substr(0, path.size() + 5), "GET " + path + " ");
    }
    // Whose script sends the frame on: the menu frame beside it, the frame
    // itself, or the page that holds it as an inline frame.
    enum Caller { kMenu, kMain, kPage };
    // Waits for the frames of the page shown after `pages` others; the
    // frame sent on (a frameset's second, or the inline one) and the pane
    // whose script does it.
    void FramesIn(TovaTestPageServer& server, size_t pages, Caller by, TBrowserPane** frame, TBrowserPane** caller)
    {
        const bool set = by != kPage;
        RunUntilRequests(server, pages + (set ? 3 : 2));
        const auto [first, second] = TwoFrames();
        *frame = set ? second : first;
        ASSERT_NE(*frame, nullptr);
        ASSERT_EQ(Shown(*frame), "/one.html");
        *caller = by == kMenu ? first : by == kMain ? *frame : fRoot;
        ASSERT_NE((*caller)->fScriptContext, nullptr);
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
    FrameHostDisplay display(&fBrowser);
    ASSERT_TRUE(Show(server, "/set.html"));
    RunUntilRequests(server, 3);
    const auto [menu, main] = TwoFrames();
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

    // Back to the form's page, as the host allows it: the move loads the
    // one frame, and sends the same form by POST from the same page.
    TBrowserHistoryPaneEntry loads[2] = {};
    ASSERT_EQ(TBrowserHistory_CollectMoveRequests(fWindow, -1, 0, nullptr), 1);
    ASSERT_EQ(TBrowserHistory_CollectMoveRequests(fWindow, -1, 0, loads), 1);
    EXPECT_EQ(loads[0].fPane, main);
    EXPECT_EQ(loads[0].fRequestFlags, 0x500u | TOVA_CONTENT_BY_HISTORY_BACK);
    EXPECT_EQ(TBrowserHistory_CollectMoveRequests(fWindow, -2, 0, nullptr), 1) << "two steps back: the same frame";
    ASSERT_TRUE(TBrowserHistory_BackForw(&fWindow->fHistory, -1, 0, nullptr));
    RunUntilRequests(server, 6);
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

// A script that sends a frame to another page, the frame's own, the menu's
// beside it or the page's that holds an inline frame, gives the page a step
// as a link does: back shows the frame as it was, the page around it left
// alone; a replace takes the place of its page.
TEST_F(HistoryFramesTest, AFrameAScriptSendsOnIsAStepBackUndoes)
{
    const struct Row {
        const char* fName;
        const char* fHolder;  // the page that holds the frame "main"
        Caller fCaller;
        const char* fSource;
        int32_t fSteps;  // entries the window gains
    } rows[] = {
        {"the menu assigns", "/set.html", kMenu, "parent.frames['main'].location.href = '/two.html'", 1},
        {"the menu calls assign", "/set.html", kMenu, "parent.frames['main'].location.assign('/two.html')", 1},
        {"the frame assigns its own", "/set.html", kMain, "location = '/two.html'", 1},
        {"the menu replaces", "/set.html", kMenu, "parent.frames['main'].location.replace('/two.html')", 0},
        {"the frame replaces its own", "/set.html", kMain, "location.replace('/two.html')", 0},
        {"the page assigns an inline frame's", "/inline.html", kPage, "frames['main'].location = '/two.html'", 1},
        {"the page sets an inline frame's source", "/inline.html", kPage,
         "document.getElementById('main').src = '/two.html'", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        TovaTestPageServer server(TovaTestPageServer::Pages{
            {"/start.html", "<html><body>start</body></html>"},
            {"/set.html", "<html><frameset cols='30%,*'><frame name=menu src=/menu.html>"
                          "<frame name=main src=/one.html></frameset></html>"},
            {"/inline.html", "<html><body><script>var p = 1;</script>"
                             "<iframe name=main id=main src=/one.html></iframe></body></html>"},
            {"/menu.html", "<html><body><script>var m = 1;</script>menu</body></html>"},
            {"/one.html", "<html><body><script>var o = 1;</script>one</body></html>"},
            {"/two.html", "<html><body>two</body></html>"}});
        server.NeverCache();
        FrameHostDisplay display(&fBrowser);
        ASSERT_TRUE(Show(server, "/start.html"));
        ASSERT_TRUE(Show(server, row.fHolder));
        TBrowserPane *main = nullptr, *caller = nullptr;
        ASSERT_NO_FATAL_FAILURE(FramesIn(server, 1, row.fCaller, &main, &caller));
        TBrowserPane* first = fRoot->fFirstChild;
        const int32_t length = fWindow->fHistory.fLength;
        const size_t asked = server.Requests().size();

        (void)DOMPageRun(caller->fScriptContext, row.fSource);
        RunUntilRequests(server, asked + 1);
        ASSERT_EQ(Shown(main), "/two.html");
        EXPECT_EQ(fWindow->fHistory.fLength, length + row.fSteps);
        EXPECT_EQ(fWindow->fHistory.fCurrentIndex, fWindow->fHistory.fLength - 1);

        Step(-1, server, asked + 2);
        if (row.fSteps) {
            EXPECT_EQ(Shown(fRoot), row.fHolder);
            EXPECT_EQ(fRoot->fFirstChild, first) << "the page around the frame stays";
            EXPECT_EQ(Shown(main), "/one.html");
            EXPECT_EQ(Sent(server, std::string("GET ") + row.fHolder + " ").size(), 1u);
        } else {
            EXPECT_EQ(Shown(fRoot), "/start.html") << "the page replaced is no step";
        }
        TBrowserHistory_DeleteAll(&fWindow->fHistory);
    }
}

// A script that sends a frame on twice in a row leaves it on the page it
// asked for last: the first page, arriving, drops no ask that came after it.
TEST_F(HistoryFramesTest, AFrameSentOnTwiceInARowShowsTheLastPageAsked)
{
    const struct Row {
        const char* fName;
        const char* fHolder;
        Caller fCaller;
        const char* fSource;
    } rows[] = {
        {"the menu assigns twice", "/set.html", kMenu,
         "parent.f.location = '/a.html'; parent.f.location = '/b.html'"},
        {"the menu assigns, then replaces", "/set.html", kMenu,
         "parent.f.location.href = '/a.html'; parent.f.location.replace('/b.html')"},
        {"the frame assigns its own twice", "/set.html", kMain, "location = '/a.html'; location = '/b.html'"},
        {"the page sets an inline frame's source twice", "/inline.html", kPage,
         "var e = document.getElementById('f'); e.src = '/a.html'; e.src = '/b.html'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        TovaTestPageServer server(TovaTestPageServer::Pages{
            {"/set.html", "<html><frameset cols='30%,*'><frame name=menu src=/menu.html>"
                          "<frame name=f src=/one.html></frameset></html>"},
            {"/inline.html", "<html><body><script>var p = 1;</script>"
                             "<iframe name=f id=f src=/one.html></iframe></body></html>"},
            {"/menu.html", "<html><body><script>var m = 1;</script>menu</body></html>"},
            {"/one.html", "<html><body><script>var o = 1;</script>one</body></html>"},
            {"/a.html", "<html><body>a</body></html>"},
            {"/b.html", "<html><body>b</body></html>"}});
        server.NeverCache();
        FrameHostDisplay display(&fBrowser);
        ASSERT_TRUE(Show(server, row.fHolder));
        TBrowserPane *frame = nullptr, *caller = nullptr;
        ASSERT_NO_FATAL_FAILURE(FramesIn(server, 0, row.fCaller, &frame, &caller));
        TBrowserPane* first = fRoot->fFirstChild;

        // Another page's script waits out the frame's load it meets, the
        // browser going on meanwhile; the frame's own goes on at once.
        const size_t asked = server.Requests().size();
        const std::function<void()> browse = [&] { RunUntilRequests(server, 0); };
        (void)DOMPageRun(caller->fScriptContext, row.fSource, 200, 100, caller == frame ? nullptr : browse);
        RunUntilRequests(server, asked + 2);
        EXPECT_EQ(Shown(frame), "/b.html");
        EXPECT_TRUE(fRoot->fFirstChild == first) << "the page around the frame stays";
        TBrowserHistory_DeleteAll(&fWindow->fHistory);
    }
}

// A page with an inline frame that sends its form to its own address is a
// page of its own: back shows the page as it was before the form went, not
// the answer with its frame as it was.
TEST_F(HistoryFramesTest, APageWithAnInlineFrameThatSendsItsFormToItselfComesBackWhole)
{
    for (const char* method : {"post", "get"}) {
        SCOPED_TRACE(method);
        const std::string page = std::string("<html><body><script>var sent = location.search;</script>"
                                             "<form action=/p method=") + method +
                                 "><input type=hidden name=h value=1></form>"
                                 "<iframe name=f src=/one.html></iframe></body></html>";
        TovaTestPageServer server(TovaTestPageServer::Pages{{"/p", page}, {"/one.html", "<html><body>one</body></html>"}});
        server.NeverCache();
        FrameHostDisplay display(&fBrowser);
        ASSERT_TRUE(Show(server, "/p"));
        RunUntilRequests(server, 2);
        const tova_pix form = PageForm();
        ASSERT_NE(form, tova_pix_nil);
        TPageDepot_SubmitFormToPane(Depot(), form, tova_pix_nil, tova_false, 0, 0, tova_false, nullptr);
        RunUntilRequests(server, 4);
        ASSERT_EQ(fWindow->fHistory.fLength, 2);
        StepAsksFirst(-1, server, "/p");
        EXPECT_EQ(fWindow->fHistory.fCurrentIndex, 0);
        TBrowserHistory_DeleteAll(&fWindow->fHistory);
    }
}

// A step the host asks for takes the page from the memory cache, as every
// request of a history move does: neither back nor forward asks the server.
TEST_F(HistoryFramesTest, AHostsStepTakesThePageTheCacheKeeps)
{
    SetIntegerPref(&fBrowser, 80, 16);
    SetIntegerPref(&fBrowser, 81, 1 << 20);
    SetIntegerPref(&fBrowser, 79, 1 << 18);
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/a", "<html><body>a</body></html>"},
                                                        {"/b", "<html><body>b</body></html>"}});
    ASSERT_TRUE(Show(server, "/a"));
    ASSERT_TRUE(Show(server, "/b"));
    const std::vector<std::string> asked = server.Paths();
    for (const auto& [steps, path] : {std::pair<int32_t, const char*>{-1, "/a"}, {1, "/b"}}) {
        SCOPED_TRACE(path);
        TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, steps);
        ASSERT_TRUE(WaitShown(server, path));
        ASSERT_NE(TContent_Spec(fRoot->fPageContent), nullptr);
        EXPECT_NE(TContent_Spec(fRoot->fPageContent)->fCacheType, 0);
    }
    EXPECT_EQ(server.Paths(), asked);
}

// A step back to a page a form asked for from another sends the referer
// the first visit sent, as a frame's step does; the step to a page asked
// for with none sends none.
TEST_F(HistoryFramesTest, AStepBackToAPageSendsTheRefererItWasFirstAskedWith)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/a", "<html><body><form action=/b><input type=hidden name=h value=1></form></body></html>"},
        {"/b", "<html><body>b</body></html>"},
        {"/c", "<html><body>c</body></html>"}});
    server.NeverCache();
    TBrowser_WindowSetSendReferer(&fBrowser, fWindow, 1);
    ASSERT_TRUE(Show(server, "/a"));
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    const tova_pix form = TTree_Next(&depot->fTree, TTree_FirstChild(&depot->fTree, depot->fFormRoot));
    ASSERT_NE(form, tova_pix_nil);
    TPageDepot_SubmitFormToPane(depot, form, tova_pix_nil, tova_false, 0, 0, tova_false, nullptr);
    ASSERT_TRUE(WaitShown(server, "/b?h=1"));
    ASSERT_TRUE(Show(server, "/c"));
    const std::string referer = "Referer: " + server.URL("/a") + "\r\n";
    ASSERT_EQ(Sent(server, "GET /b?h=1 ").size(), 1u);
    ASSERT_NE(Sent(server, "GET /b?h=1 ")[0].find(referer), std::string::npos) << Sent(server, "GET /b?h=1 ")[0];
    const struct {
        const char* fPath;
        bool fReferer;
    } steps[] = {{"/b?h=1", true}, {"/a", false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.fPath);
        TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
        ASSERT_TRUE(WaitShown(server, step.fPath));
        const std::vector<std::string> asked = Sent(server, std::string("GET ") + step.fPath + " ");
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1].find(step.fReferer ? referer : "Referer: ") != std::string::npos, step.fReferer)
            << asked[1];
    }
}

// An earlier visit to a page with an inline frame, with another page
// between, is a page of its own too: two steps back make it again (the
// kept copy serves the page, its frame is asked for anew). Two steps of its
// frame alone bring back only the frame.
TEST_F(HistoryFramesTest, AnEarlierVisitToAPageWithAnInlineFrameComesBackWhole)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/p", "<html><body>p<script>var p = 1;</script><iframe name=f src=/one.html></iframe></body></html>"},
        {"/b", "<html><body>b</body></html>"},
        {"/one.html", "<html><body>one</body></html>"},
        {"/two.html", "<html><body>two</body></html>"},
        {"/three.html", "<html><body>three</body></html>"}});
    server.NeverCache();
    FrameHostDisplay display(&fBrowser);
    for (const char* path : {"/p", "/b", "/p"})
        ASSERT_TRUE(Show(server, path));
    RunUntilRequests(server, 5);
    ASSERT_EQ(fWindow->fHistory.fLength, 3);
    StepAsksFirst(-2, server, "/one.html");
    EXPECT_EQ(fWindow->fHistory.fCurrentIndex, 0);
    ASSERT_NE(fRoot->fPageContent, nullptr);
    EXPECT_NE(TContent_By(fRoot->fPageContent) & TOVA_CONTENT_BY_HISTORY_BACK, 0u) << "the page is made again";

    RunUntilRequests(server, server.Requests().size() + 1);
    for (const char* source : {"frames['f'].location = '/two.html'", "frames['f'].location = '/three.html'"}) {
        ASSERT_NE(fRoot->fScriptContext, nullptr);
        const size_t before = server.Requests().size();
        (void)DOMPageRun(fRoot->fScriptContext, source);
        RunUntilRequests(server, before + 1);
    }
    ASSERT_EQ(fWindow->fHistory.fLength, 3);
    ASSERT_EQ(Shown(fRoot->fFirstChild), "/three.html");
    const size_t stepped = server.Requests().size();
    StepAsksFirst(-2, server, "/one.html");
    EXPECT_EQ(server.Requests().size(), stepped + 1) << "the frame alone";
    EXPECT_EQ(Shown(fRoot->fFirstChild), "/one.html");
}

// A page from a saved file (a multipart document) comes back from the file
// the history keeps; with none kept, the file is asked for again and the
// page found in it.
TEST_F(HistoryFramesTest, AStepBackToAPageOfASavedFileOpensItInTheFileAgain)
{
    for (const int32_t kept : {2, 0}) {
        SCOPED_TRACE(kept);
        TovaTestPageServer server(TovaTestPageServer::Pages{{"/other.html", "<html><body>other</body></html>"}});
        const std::string part = server.URL("/saved/page.html");
        const std::string file =
            "Content-Type: multipart/related; boundary=b; type=\"text/html\"\r\n\r\n"
            "--b\r\nContent-Type: text/html\r\nContent-Location: " + part + "\r\n\r\n"
            "<html><head><title>Saved</title></head><body>kept</body></html>\r\n--b--\r\n";
        TovaTestPageServer files(TovaTestPageServer::Pages{{"/file.mht", file}});
        server.NeverCache();
        files.NeverCache();
        fBrowser.fHistoryClass.fMaxMultiContents = kept;
        auto showsPart = [&] {
            return fRoot->fPageContent && (fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE) &&
                   Text(TContent_URL(fRoot->fPageContent)) == part;
        };
        const std::string url = files.URL("/file.mht");
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        for (int i = 0; i < 300 && !showsPart(); ++i) {
            Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(showsPart());
        ASSERT_TRUE(TContent_IsMultiContentType(fRoot->fPageContent, TOVA_MULTICONTENT_MULTIPART));
        ASSERT_TRUE(Show(server, "/other.html"));
        EXPECT_NE(Entry(fWindow->fHistory, iTBrowserHistory_PrevEntry(&fWindow->fHistory, fWindow->fHistory.fCurrentEntry))->fReviver,
                  nullptr);
        EXPECT_EQ(fWindow->fHistory.fNumOfMultiContents, kept ? 1 : 0);

        TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
        for (int i = 0; i < 300 && !showsPart(); ++i) {
            Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(showsPart());
        EXPECT_TRUE(TContent_IsMultiContentType(fRoot->fPageContent, TOVA_MULTICONTENT_MULTIPART));
        EXPECT_STREQ(TBrowser_WindowRootPaneTitle(&fBrowser, fWindow), "Saved");
        EXPECT_EQ(fWindow->fHistory.fCurrentIndex, fWindow->fHistory.fLength - 2) << "the step arrived";
        EXPECT_EQ(files.Requests().size(), kept ? 1u : 2u) << "the kept file is not asked for again";
        TBrowserHistory_DeleteAll(&fWindow->fHistory);
    }
    fBrowser.fHistoryClass.fMaxMultiContents = 2;
}

}  // namespace

// A frame of a frameset inside a frameset is a step of its own as any frame
// is: back and forward load that frame alone, the frames beside it and the
// outer ones left as they are.
TEST_F(HistoryFramesTest, AFrameOfANestedFramesetStepsAlone)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/set.html", "<html><frameset rows='30%,*'><frame name=top src=/menu.html>"
                      "<frameset cols='50%,*'><frame name=left src=/left.html>"
                      "<frame name=right src=/one.html></frameset></frameset></html>"},
        {"/menu.html", "<html><body>menu</body></html>"},
        {"/left.html", "<html><body>left</body></html>"},
        {"/one.html", "<html><body>one</body></html>"},
        {"/two.html", "<html><body>two</body></html>"}});
    server.NeverCache();
    FrameHostDisplay display(&fBrowser);
    ASSERT_TRUE(Show(server, "/set.html"));
    RunUntilRequests(server, 4);
    // The right frame: the last pane reached going down.
    TBrowserPane* right = nullptr;
    TBrowserPane_EachDown(fRoot, [&](TBrowserPane* p) {
        if (Shown(p) == "/one.html")
            right = p;
    });
    ASSERT_NE(right, nullptr);
    std::vector<std::pair<TBrowserPane*, TContent*>> others;
    TBrowserPane_EachDown(fRoot, [&](TBrowserPane* p) {
        if (p != right && p != fRoot && p->fPageContent)
            others.push_back({p, p->fPageContent});
    });
    ASSERT_EQ(others.size(), 2u);

    const TFixedString two = FixedString_NewCS(server.URL("/two.html").c_str());
    ASSERT_EQ(TBrowser_WindowFrameLocation(&fBrowser, fWindow, right, two, nullptr), 1);
    (void)TFixedString_Delete(two);
    RunUntilRequests(server, 5);
    ASSERT_EQ(Shown(right), "/two.html");
    ASSERT_EQ(fWindow->fHistory.fLength, 2);

    EXPECT_EQ(TBrowserHistory_CollectMoveRequests(fWindow, -1, 0, nullptr), 1);
    StepAsksFirst(-1, server, "/one.html");
    EXPECT_EQ(Shown(right), "/one.html");
    EXPECT_EQ(fWindow->fHistory.fCurrentIndex, 0);
    StepAsksFirst(1, server, "/two.html");
    EXPECT_EQ(Shown(right), "/two.html");
    EXPECT_EQ(fWindow->fHistory.fCurrentIndex, 1);
    for (const auto& [pane, content] : others)
        EXPECT_EQ(pane->fPageContent, content) << Shown(pane);
    EXPECT_EQ(server.Requests().size(), 7u);
}

// A frame whose page is a frameset of its own: when a step brings that page
// back, its frames show what they showed when the window left it, not the
// pages its markup names.
TEST_F(HistoryFramesTest, AFramesetPageBackInAFrameShowsItsFramesAsTheyWere)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/set.html", "<html><frameset cols='30%,*'><frame name=menu src=/menu.html>"
                      "<frame name=main src=/inner.html></frameset></html>"},
        {"/inner.html", "<html><frameset rows='50%,*'><frame name=a src=/a.html>"
                        "<frame name=b src=/one.html></frameset></html>"},
        {"/menu.html", "<html><body>menu</body></html>"},
        {"/a.html", "<html><body>a</body></html>"},
        {"/one.html", "<html><body>one</body></html>"},
        {"/two.html", "<html><body>two</body></html>"},
        {"/plain.html", "<html><body>plain</body></html>"}});
    server.NeverCache();
    FrameHostDisplay display(&fBrowser);
    ASSERT_TRUE(Show(server, "/set.html"));
    RunUntilRequests(server, 5);
    auto find = [&](const char* shown) {
        TBrowserPane* found = nullptr;
        TBrowserPane_EachDown(fRoot, [&](TBrowserPane* p) {
            if (!found && Shown(p) == shown)
                found = p;
        });
        return found;
    };
    TBrowserPane* main = find("/inner.html");
    TBrowserPane* b = find("/one.html");
    ASSERT_NE(main, nullptr);
    ASSERT_NE(b, nullptr);
    auto go = [&](TBrowserPane* frame, const char* path, size_t requests) {
        const TFixedString url = FixedString_NewCS(server.URL(path).c_str());
        ASSERT_EQ(TBrowser_WindowFrameLocation(&fBrowser, fWindow, frame, url, nullptr), 1);
        (void)TFixedString_Delete(url);
        RunUntilRequests(server, requests);
    };
    go(b, "/two.html", 6);
    ASSERT_EQ(Shown(b), "/two.html");
    go(main, "/plain.html", 7);
    ASSERT_EQ(Shown(main), "/plain.html");
    ASSERT_EQ(fWindow->fHistory.fLength, 3);

    StepAsksFirst(-1, server, "/inner.html");
    RunUntilRequests(server, 10);
    EXPECT_EQ(Shown(main), "/inner.html");
    EXPECT_NE(find("/two.html"), nullptr) << "the inner frame as it was left";
    EXPECT_EQ(find("/one.html"), nullptr);
    EXPECT_EQ(fWindow->fHistory.fCurrentIndex, 1);
    EXPECT_EQ(Sent(server, "GET /one.html ").size(), 1u) << "the page the markup names is not asked again";
}
