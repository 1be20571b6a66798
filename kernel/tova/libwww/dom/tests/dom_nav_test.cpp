// What a page's script asks of its window: the location's parts, a move
// to another URL with or without a history entry, a reload, a history move
// and a document write, each seen as the request the browser gets.
#include "tova/libwww/dom/tests/dom_script_page_support.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "script/tjs_builtin.h"
#include "script/tjs_object.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_historysave.h"
#include "tova/libwww/browser/tova_browser_scriptrequest.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {


struct Asked {
    int32_t fType = -1;
    std::string fURL;
    uint32_t fFlags = 0;
    int32_t fValue = 0;
    const TBrowserPane* fPane = nullptr;
    std::string fSource;  // the URL of the page a load is asked for from
    std::string fReferrer;
};

class DOMNavTest : public DOMScriptPageTest {
protected:
    // The browser's javascript: filter given the script as a request made
    // by a page at `from`, for the root pane.
    void FilterJavascriptURL(TPageScriptContext* scripts, const char* from, const char* script)
    {
        const TFixedString referer = FixedString_NewCS(from);
        const TFixedString url = FixedString_NewCS(script);
        TContentRequest request;
        ASSERT_EQ(TContentRequest_InitWithURL(&request, TBrowser_ContentClass(&fBrowser), 0, TOVA_CONTENT_METHOD_GET,
                                              referer, url, TOVA_CHARSET_UTF_8, nullptr),
                  0);
        tova_bool not_handled = tova_true;
        EXPECT_EQ(TDOMBind_JavascriptURLFilter(scripts, fRoot, nullptr, &request, nullptr, &not_handled), 0);
        EXPECT_FALSE(not_handled);
        TContentRequest_Tidy(&request);
        (void)TFixedString_Delete(referer);
        (void)TFixedString_Delete(url);
    }
    // The commands the browser got since the last call: a load's URL and
    // request flags, a history move's step.
    std::vector<Asked> Commands()
    {
        std::vector<Asked> asked;
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            Asked a;
            a.fType = command->fType;
            a.fPane = command->fPane;
            a.fValue = command->fType == TOVA_BROWSER_CMD_HISTORYMOVE ? command->u.fHistoryMove.fStep : command->fValue;
            if (command->fType == 0) {
                const TContentRequest& request = command->u.fLoad.fRequest;
                if (request.fURL) {
                    TURLStringText text(request.fURL);
                    a.fURL.assign(text.Text(), size_t(text.Length()));
                }
                if (request.fFragment) {
                    a.fURL.append(static_cast<const char*>(tova_std_vhandle_lock(request.fFragment)),
                                  size_t(TString_Length(request.fFragment)));
                    tova_std_vhandle_unlock(request.fFragment);
                }
                a.fFlags = request.fFlag;
                if (request.fReferer)
                    a.fReferrer = TURLStringText(request.fReferer).Text();
                if (const TURLString from = request.fSrcContent ? TContent_URL(request.fSrcContent) : tova_handle_nil) {
                    TURLStringText text(from);
                    a.fSource.assign(text.Text(), size_t(text.Length()));
                }
            }
            // The progress notices (code 26) that go with them are not asked.
            if (command->fType != 26)
                asked.push_back(a);
            TBrowser_CommandDrop(&fBrowser, command);
        }
        return asked;
    }
    // The browser was asked one load since the last look, of the URL in the
    // pane, or (no pane) none.
    void ExpectOneLoad(TBrowserPane* pane, const char* url)
    {
        const std::vector<Asked> asked = Commands();
        if (!pane) {
            EXPECT_TRUE(asked.empty());
            return;
        }
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].fPane, pane);
        EXPECT_EQ(asked[0].fURL, url);
    }
    // The top page at http://a.example/dir/p.html with two inline frames,
    // each showing a page with a script of its own from its URL.
    void OpenWithTwoFrames(const char* first, const char* second)
    {
        Open("http://a.example/dir/p.html", "<iframe></iframe><iframe></iframe>");
        TBrowserPane* frames[2] = {fRoot->fFirstChild, fRoot->fFirstChild ? fRoot->fFirstChild->fNextSibling : nullptr};
        const char* urls[2] = {first, second};
        for (int32_t i = 0; i < 2; ++i) {
            ASSERT_NE(frames[i], nullptr);
            ASSERT_TRUE(Load("<html><body><script>var n = 1;</script><p id=old>old</p></body></html>", frames[i],
                             urls[i]));
        }
        RunWindow();
        for (TBrowserPane* frame : frames)
            ASSERT_NE(frame->fScriptContext, nullptr);
        (void)Commands();
    }
};

TEST_F(DOMNavTest, TheLocationReadsTheDocumentsURLPartByPart)
{
    Open("http://a.example:81/dir/p.html?q=1#f");
    const ScriptRow rows[] = {
        {"location.href", "http://a.example:81/dir/p.html?q=1#f"},
        {"location.protocol", "http:"},
        {"location.host", "a.example:81"},
        {"location.hostname", "a.example"},
        {"location.port", "81"},
        {"location.pathname", "/dir/p.html"},
        {"location.search", "?q=1"},
        {"location.hash", "#f"},
        {"'' + location", "http://a.example:81/dir/p.html?q=1#f"},
    };
    ExpectScripts(rows, Between::kNothing);
    EXPECT_TRUE(Commands().empty()) << "reading moves nothing";
}

// A part written moves the window to the URL with that part changed, its
// punctuation supplied where the value lacks it.
TEST_F(DOMNavTest, WritingAPartLoadsTheURLWithThatPartChanged)
{
    Open("http://a.example/dir/p.html?q=1");
    struct Row {
        const char* fSource;
        const char* fURL;
    };
    const Row rows[] = {
        {"location.hash = 'top'", "http://a.example/dir/p.html?q=1#top"},
        {"location.pathname = 'x/y.html'", "http://a.example/x/y.html?q=1"},
        {"location.search = 'a=2'", "http://a.example/dir/p.html?a=2"},
        {"location.host = 'b.example:8080'", "http://b.example:8080/dir/p.html?q=1"},
        {"location.port = '90'", "http://a.example:90/dir/p.html?q=1"},
        {"location.href = 'other.html'", "http://a.example/dir/other.html"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSource);
        Run(row.fSource);
        const std::vector<Asked> asked = Commands();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].fType, 0);
        EXPECT_EQ(asked[0].fURL, row.fURL);
        EXPECT_TRUE(asked[0].fFlags & TOVA_DOM_NAV_BY_SCRIPT);
    }
}

// An element a script named and then took out of the page is no place of
// it: a move to that name goes to the anchor of the page that has it.
TEST_F(DOMNavTest, AMoveToANameGoesPastAnElementThatLeftThePage)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    std::string html = "<html><body onload=\"var x = document.getElementById('x'); x.setAttribute('name', 'sec');"
                       " x.parentNode.removeChild(x); location.hash = 'sec'\"><p id=x>gone</p>";
    for (int i = 0; i < 80; ++i) html += "<p>filler line</p>";
    html += "<a name=sec>end</a></body></html>";
    const std::string url = "file://" + WriteTempFile("nav_to_name.html", html);
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
    RunBrowser();
    const TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_NE(layout, nullptr);
    EXPECT_GT(layout->fScrollY, layout->fViewHeight) << "eighty lines lie above the anchor";
}

// A move to another place of the shown page, by a script's location or by a
// link, scrolls to the element the fragment names and is a step of the
// history (replace's takes the page's own step), and the page stays as its
// scripts left it: it is not fetched or made again, so a page whose load
// handler moves it moves once.
TEST_F(DOMNavTest, AMoveToAPlaceOfTheShownPageKeepsThePageAsItIs)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const struct Row {
        const char* fName;
        const char* fOnload;  // the move, or "" when a link makes it
        bool fStep;           // a step of the history back to the page's top
    } rows[] = {
        {"hash", "location.hash = 'sec'", true},
        {"href", "location.href = location.href + '#sec'", true},
        {"location", "location = '#sec'", true},
        {"assign", "location.assign('#sec')", true},
        {"replace", "location.replace('#sec')", false},
        {"link", "", true},
    };
    int32_t page = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        std::string html = std::string("<html><body onload=\"document.getElementById('a').firstChild.data += '+'; ") +
                           row.fOnload + "\"><p id=a>top</p>";
        for (int i = 0; i < 80; ++i) html += "<p>filler line</p>";
        html += "<p id=sec>end</p></body></html>";
        const std::string url =
            "file://" + WriteTempFile("nav_in_page" + std::to_string(++page) + ".html", html);
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1),
                  1);
        std::vector<int32_t> codes = RunBrowser();
        fScripts = fRoot->fScriptContext;
        ASSERT_NE(fScripts, nullptr);
        TContent* shown = fRoot->fPageContent;
        if (!*row.fOnload) {
            EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOAD), 1);
            Run("document.getElementById('a').firstChild.data = 'top+'");
            TContentRequest request;
            ASSERT_TRUE(PageRequest(fRoot, "#sec", 0, 0, &request));
            ASSERT_EQ(TBrowserPane_RequestLocation(fRoot, fRoot, &request, nullptr, nullptr), 0);
            TContentRequest_Tidy(&request);
            codes = RunBrowser();
            EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOAD), 1);
        } else {
            EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOAD), 2) << "the page's and the move's";
        }
        EXPECT_EQ(fRoot->fPageContent, shown);
        EXPECT_EQ(fRoot->fScriptContext, fScripts) << "the page's scripts are not started again";
        EXPECT_EQ(Run("document.getElementById('a').firstChild.data"), "top+");
        EXPECT_EQ(TBrowser_WindowRootPaneURL(&fBrowser, fWindow), url + "#sec");
        EXPECT_EQ(Run("location.hash + ' ' + location.href + ' ' + location"), "#sec " + url + "#sec " + url + "#sec");
        const TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
        ASSERT_NE(layout, nullptr);
        EXPECT_GT(layout->fScrollY, layout->fViewHeight) << "eighty lines lie above the place";
        // The step behind is the page's top, or for replace the page before.
        const char* back = nullptr;
        ASSERT_TRUE(TBrowser_WindowHistoryEntry(&fBrowser, fWindow, -1, &back, nullptr));
        EXPECT_EQ(std::string(back) == url, row.fStep) << back;
    }
}

// The same within an inline frame: its page's load handler moves it to a
// place of its own once, and the page holding it stays.
TEST_F(DOMNavTest, AFrameMovedToAPlaceOfItsPageKeepsItsPage)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    std::string inner = "<html><body onload=\"document.getElementById('a').firstChild.data += '+'; "
                        "location.hash = 'sec'\"><p id=a>top</p>";
    for (int i = 0; i < 40; ++i) inner += "<p>filler line</p>";
    inner += "<p id=sec>end</p></body></html>";
    const std::string in = "file://" + WriteTempFile("nav_in_frame_inner.html", inner);
    const std::string top = "file://" + WriteTempFile(
        "nav_in_frame.html", "<html><body><p>top</p><iframe src=\"nav_in_frame_inner.html\" width=200 height=100>"
                             "</iframe></body></html>");
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, top.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
    const TContent* shown = nullptr;
    std::vector<int32_t> codes = RunBrowser();
    TBrowserPane* frame = fRoot->fFirstChild;
    ASSERT_NE(frame, nullptr);
    shown = frame->fPageContent;
    ASSERT_NE(shown, nullptr);
    codes = RunBrowser();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOAD), 0) << "the frame rests";
    EXPECT_EQ(frame->fPageContent, shown);
    EXPECT_TRUE(TString_IsEqualCS(TContent_Fragment(frame->fPageContent), "#sec"));
    fScripts = frame->fScriptContext;
    ASSERT_NE(fScripts, nullptr);
    EXPECT_EQ(Run("document.getElementById('a').firstChild.data"), "top+");
    EXPECT_EQ(Run("location.href"), in + "#sec");
    EXPECT_EQ(TBrowser_WindowRootPaneURL(&fBrowser, fWindow), top);
    const TPageLayout* layout = TBrowserPane_PageLayout(frame);
    ASSERT_NE(layout, nullptr);
    EXPECT_GT(layout->fScrollY, layout->fViewHeight);
}

TEST_F(DOMNavTest, ReplaceLeavesNoHistoryEntryWhereAssignDoes)
{
    Open("http://a.example/dir/p.html");
    Run("location.assign('a.html')");
    std::vector<Asked> asked = Commands();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].fURL, "http://a.example/dir/a.html");
    EXPECT_FALSE(asked[0].fFlags & TOVA_DOM_NAV_REPLACE);
    Run("location.replace('r.html')");
    asked = Commands();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].fURL, "http://a.example/dir/r.html");
    EXPECT_TRUE(asked[0].fFlags & TOVA_DOM_NAV_REPLACE);
    Run("location.assign()");
    EXPECT_TRUE(Commands().empty()) << "no argument, no move";
}

// A reload asks for the page again: true from the server, false
// revalidated; history.go(0) is a reload.
TEST_F(DOMNavTest, AReloadAsksForThePageAgainInItsCacheMode)
{
    Open("http://a.example/dir/p.html");
    struct Row {
        const char* fSource;
        uint32_t fMode;
    };
    const Row rows[] = {
        {"location.reload(true)", TOVA_DOM_NAV_RELOAD_FROM_SERVER},
        {"location.reload(false)", TOVA_DOM_NAV_RELOAD_REVALIDATE},
        {"history.go(0)", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSource);
        Run(row.fSource);
        const std::vector<Asked> asked = Commands();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].fURL, "http://a.example/dir/p.html");
        EXPECT_EQ(asked[0].fFlags & TOVA_CONTENT_CACHEMODE_MASK, row.fMode);
    }
}

// The BREK06-2nd handsets ask for the page again as a new load: true from
// the server, false from the cache, no argument (or a history step of 0)
// with neither; a page the program wrote is not asked for again. The
// master's page with such a content still reloads.
TEST_F(DOMNavTest, TheHandsetsReloadAsANewLoadInTheirOwnCacheModes)
{
    fBrowser.fScriptEngineClass.fBind.fReloadAsNewRequest = tova_true;
    Open("http://a.example/dir/p.html");
    struct Row {
        const char* fSource;
        uint32_t fMode;
    };
    const Row rows[] = {
        {"location.reload(true)", 512},
        {"location.reload(false)", 768},
        {"location.reload()", 0},
        {"history.go(0)", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSource);
        Run(row.fSource);
        const std::vector<Asked> asked = Commands();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].fType, TOVA_BROWSER_CMD_LOAD);
        EXPECT_EQ(asked[0].fURL, "http://a.example/dir/p.html");
        EXPECT_EQ(asked[0].fFlags & TOVA_CONTENT_CACHEMODE_MASK, row.fMode);
        EXPECT_TRUE(asked[0].fFlags & TOVA_DOM_NAV_BY_SCRIPT);
    }
    fRoot->fPageContent->fFlag |= TOVA_CONTENT_FLAG_PROGRAM_WRITTEN;
    Run("location.reload(true)");
    EXPECT_TRUE(Commands().empty());
    fBrowser.fScriptEngineClass.fBind.fReloadAsNewRequest = tova_false;
    Run("location.reload(true)");
    EXPECT_EQ(Commands().size(), 1u);
    fRoot->fPageContent->fFlag &= ~uint32_t(TOVA_CONTENT_FLAG_PROGRAM_WRITTEN);
}

// A reload says what asked for it, as every load a script causes does:
// here a timer, not what brought the page the first time.
TEST_F(DOMNavTest, AReloadByATimerSaysSoInItsLoad)
{
    Open("http://a.example/dir/p.html");
    Run("setTimeout(function () { location.reload(); }, 10); 1");
    int32_t kind = -1;
    for (int32_t i = 0; i < 20 && kind < 0; ++i) {
        TovaTestClock::Advance(10);
        (void)TBrowser_AllProgress(&fBrowser);
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            if (command->fType == TOVA_BROWSER_CMD_LOAD)
                kind = command->fOrigin.fKind;
            TBrowser_CommandDrop(&fBrowser, command);
        }
    }
    EXPECT_EQ(kind, TOVA_DOM_ORIGIN_TIMER);
}

TEST_F(DOMNavTest, ScrollToAndScrollByMoveTheView)
{
    std::string tall;
    for (int32_t i = 0; i < 80; ++i)
        tall += "<p>line</p>";
    Open("http://a.example/tall.html", tall.c_str());
    RunWindow();
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_NE(layout, nullptr);
    ASSERT_GT(layout->fCanvasHeight, layout->fViewHeight + 150);
    EXPECT_EQ(Run("scrollTo(0, 100)"), "undefined");
    EXPECT_EQ(layout->fScrollY, 100);
    EXPECT_EQ(Run("scrollBy(0, 20)"), "undefined");
    EXPECT_EQ(layout->fScrollY, 120);
    Run("scrollTo(0, 0)");
    EXPECT_EQ(layout->fScrollY, 0);
}

// In a magnified window a place as far as numbers go, made device units,
// lies as far: past the page's end (or before its start), not wrapped round
// to the other side of it.
TEST_F(DOMNavTest, AMagnifiedScrollAsFarAsNumbersGoStaysOnItsSide)
{
    std::string tall;
    for (int32_t i = 0; i < 80; ++i)
        tall += "<p>line</p>";
    Open("http://a.example/tall.html", tall.c_str());
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, 0);
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, kBrowserPref_Magnification, 512));
    TBrowser_SetPref(&fBrowser, &set);
    TBrowserPrefSet_Finalize(&set);
    RunWindow();
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_NE(layout, nullptr);
    const int32_t end = layout->fCanvasHeight - layout->fViewHeight;
    ASSERT_GT(end, 400);
    const struct {
        const char* fScroll;
        int32_t fY;
    } rows[] = {
        {"scrollTo(0, 100)", 200},
        {"scrollTo(0, 1.5e9)", end},
        {"scrollTo(0, 2147483647)", end},
        {"scrollTo(0, 100); scrollBy(0, 2147483647)", end},
        {"scrollTo(0, 100); scrollBy(0, -2147483648)", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fScroll);
        Run("scrollTo(0, 0)");
        EXPECT_EQ(Run(row.fScroll), "undefined");
        EXPECT_EQ(layout->fScrollY, row.fY);
    }
}

// A page's own script that scrolls over what came before it finds that part
// laid out first, as a measure would: the view moves, and the rest of the
// page still comes after the script.
TEST_F(DOMNavTest, APagesScriptScrollsOverWhatCameBeforeIt)
{
    std::string tall;
    for (int32_t i = 0; i < 80; ++i)
        tall += "<p>line</p>";
    const struct {
        const char* fBefore;
        const char* fScroll;
        const char* fAfter;
        const char* fSeen;
    } rows[] = {
        {"", "scrollTo(0, 100)", "", "100,100"},
        {"", "scrollBy(0, 100)", "", "100,100"},
        {"<table><tr><td>", "scrollTo(0, 100)", "</td></tr></table>", "100,100"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.fBefore) + row.fScroll);
        Open("http://a.example/tall.html", (tall + row.fBefore + "<script>" + row.fScroll +
                                            "; var seen = pageYOffset;</script>" + row.fAfter + tall + "<p id=end>end</p>")
                                               .c_str());
        RunWindow();
        EXPECT_EQ(Run("seen + ',' + pageYOffset + ',' + !!document.getElementById('end')"),
                  std::string(row.fSeen) + ",true");
    }
    // One in the head has nothing laid out before it: it goes on at once,
    // and so does the page.
    Open("http://a.example/head.html", tall.c_str(), "<script>scrollTo(0, 100); var seen = pageYOffset;</script>");
    RunWindow();
    EXPECT_EQ(Run("seen + ',' + !!document.body"), "0,true");
}

// A scroll past what is formatted waits for the layout, except in a script
// the parser waits for: the rest of the page comes only after it ends. A
// timer's scroll waits, and the page's next script runs meanwhile.
// A place as far as numbers go is past it too, not wrapped round before it.
class DOMNavFarScrollTest : public DOMNavTest, public testing::WithParamInterface<const char*> {};

TEST_P(DOMNavFarScrollTest, AScrollPastWhatIsFormattedWaitsUnlessTheParserWaitsForIt)
{
    const std::string page = std::string("<html><body><p>a</p><script>scrollTo(0, 100000); var done = 1; var later = 0;"
                                         " setTimeout(function () { ") + GetParam() + "; later = 1; }, 0);</script>";
    TContent* arriving = LoadArriving("http://a.example/s.html", TOVA_MIMEID_TEXT_HTML, page.c_str(), TOVA_CHARSET_UTF_8);
    ASSERT_NE(arriving, nullptr);
    RunRounds(50);
    fScripts = fRoot->fScriptContext;
    ASSERT_NE(fScripts, nullptr);
    EXPECT_EQ(Run("done + '|' + later"), "1|0");
    const char rest[] = "<p>b</p><script>var next = later;</script></body></html>";
    ASSERT_TRUE(TContent_WriteData(arriving, rest, int32_t(sizeof(rest) - 1)));
    TContent_EndWrite(arriving);
    RunRounds(100);
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(Run("next + '|' + later"), "0|1");
}

INSTANTIATE_TEST_SUITE_P(Places, DOMNavFarScrollTest,
                         testing::Values("scrollTo(0, 100000)", "scrollTo(2147483647, 2147483647)",
                                         "scrollBy(2147483647, 2147483647)"));

// A javascript: URL runs in the page only when the page that asked for it
// is of the page's own site; another site's is dropped.
TEST_F(DOMNavTest, AJavascriptURLRunsOnlyForItsOwnSite)
{
    Open("http://a.example/d/p.html");
    struct Row {
        const char* fFrom;
        const char* fScript;
        const char* fRan;
    };
    const Row rows[] = {
        {"http://b.example/x.html", "javascript:ranB=1", "typeof ranB"},
        {"http://a.example/other.html", "javascript:ranA=1", "typeof ranA"},
    };
    const char* const kExpected[] = {"undefined", "number"};
    for (int32_t i = 0; i < 2; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.fFrom);
        FilterJavascriptURL(fScripts, row.fFrom, row.fScript);
        RunWindow();
        EXPECT_EQ(Run(row.fRan), kExpected[i]);
    }
}

// A complete page that has run no script yet runs a javascript: URL only
// when the page that asked for it is of its own site; neither is kept for
// later, as nothing would run it.
TEST_F(DOMNavTest, AJavascriptURLRunsInAPageWithoutScriptsOnlyFromItsOwnSite)
{
    ASSERT_TRUE(Load("<html><body><p>no script</p></body></html>", nullptr, "http://a.example/d/p.html"));
    RunWindow();
    TPageScriptContext* scripts = fRoot->fScriptContext;
    ASSERT_NE(scripts, nullptr);
    ASSERT_EQ(scripts->fDOMBind, nullptr) << "the page has no engine yet";
    struct Row {
        const char* fFrom;
        bool fRuns;
    };
    const Row rows[] = {
        {"http://b.example/x.html", false},
        {"http://a.example/d/other.html", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fFrom);
        const int32_t before = scripts->fSourcesRun;
        FilterJavascriptURL(scripts, row.fFrom, "javascript:ran=1");
        RunWindow();
        EXPECT_FALSE(TBrowser_PendingScript(&fBrowser, fRoot, nullptr));
        EXPECT_EQ(scripts->fSourcesRun - before, row.fRuns ? 1 : 0);
    }
    EXPECT_EQ(DOMPageRun(scripts, "typeof ran"), "number");
}

// While the page is still made, a javascript: URL waits for its end when the
// page has not opened its engine, and runs at once in one that has.
TEST_F(DOMNavTest, AJavascriptURLOfAPageStillMadeWaitsOnlyForAnEngineNotOpen)
{
    ASSERT_TRUE(Load("<html><body><p>no script</p></body></html>", nullptr, "http://a.example/d/p.html"));
    RunWindow();
    TPageScriptContext* scripts = fRoot->fScriptContext;
    ASSERT_NE(scripts, nullptr);
    ASSERT_EQ(scripts->fDOMBind, nullptr);
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "engine open" : "no engine yet");
        if (open) {
            FilterJavascriptURL(scripts, "http://a.example/d/other.html", "javascript:opened=1");
            RunWindow();
            ASSERT_NE(scripts->fDOMBind, nullptr);
        }
        scripts->fPageComplete = tova_false;  // as while its parse goes on
        const int32_t before = scripts->fSourcesRun;
        FilterJavascriptURL(scripts, "http://a.example/d/other.html", "javascript:ran=1");
        RunWindow();
        EXPECT_EQ(TBrowser_PendingScript(&fBrowser, fRoot, nullptr) != 0, !open);
        EXPECT_EQ(scripts->fSourcesRun - before, open ? 1 : 0);
        TBrowser_DropPendingScript(&fBrowser, fRoot);
        scripts->fPageComplete = tova_true;
    }
}

// A script may send another site's frame to a new page, but a javascript:
// URL it sends there, by its location or by its name, runs only in a frame
// of its own site.
TEST_F(DOMNavTest, AFramesJavascriptURLRunsOnlyForAPageOfItsSite)
{
    struct Row {
        const char* fFrame;
        const char* fSend;
        const char* fRan;
    };
    const Row rows[] = {
        {"http://b.example/in.html", "frames[0].location = 'javascript:ran=1'", "undefined"},
        {"http://b.example/in.html", "frames[0].location.replace('javascript:ran=1')", "undefined"},
        {"http://b.example/in.html", "open('javascript:ran=1', 'f')", "undefined"},
        {"http://a.example/in.html", "frames[0].location = 'javascript:ran=1'", "number"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fFrame) + " " + row.fSend);
        ASSERT_TRUE(Load("<html><body><script>var n = 1;</script><iframe name=f src='about:blank'></iframe></body></html>",
                         nullptr, "http://a.example/top.html"));
        RunWindow();
        TBrowserPane* frame = fRoot->fFirstChild;
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(Load("<html><body><script>var m = 1;</script></body></html>", frame, row.fFrame));
        RunWindow();
        fScripts = fRoot->fScriptContext;
        ASSERT_NE(fScripts, nullptr);
        ASSERT_NE(frame->fScriptContext, nullptr);
        Run(row.fSend);
        for (int i = 0; i < 5; ++i)
            RunWindow();
        EXPECT_EQ(DOMPageRun(frame->fScriptContext, "typeof ran"), row.fRan);
    }
}

// A frame whose page has no document tree for scripts yet when something
// first needs its engine gets a stand-in document that carries write, close
// and a few look-ups. A script of another page calling them reaches nothing
// of its own page: they worked on the caller's document, so that a frame's
// script writing into the frame beside it while that one loaded wrote into
// itself, and a look-up there found the caller's own elements. Once the
// frame's page has its tree, its window gives its document node to all.
TEST_F(DOMNavTest, AFramesStandInDocumentGivesNothingOfAnotherPage)
{
    ASSERT_TRUE(Load("<html><body><script>var n = 1;</script><iframe name=f src='about:blank'></iframe>"
                     "<p id=mine>top</p></body></html>",
                     nullptr, "http://a.example/top.html"));
    RunWindow();
    TBrowserPane* frame = fRoot->fFirstChild;
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Load("<html><body><p id=own>frame</p></body></html>", frame, "http://a.example/in.html"));
    RunWindow();
    ASSERT_TRUE(frame->fScriptContext == nullptr || frame->fScriptContext->fDOMBind == nullptr);
    // As while its page is still being read.
    TBrowserPageParts* parts = TBrowserPane_PageParts(frame);
    ASSERT_NE(parts, nullptr);
    parts->fNetDocs.fCurrent->fOutline.fFlag &= ~uint32_t(TOVA_OUTLINE_DOCTREEREADY);
    fScripts = fRoot->fScriptContext;
    ASSERT_NE(fScripts, nullptr);
    const TNetDoc* top = TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent;
    ASSERT_EQ(Run("typeof frames[0].document.write"), "function");
    ASSERT_NE(frame->fScriptContext, nullptr);
    ASSERT_EQ(DOMPageRun(frame->fScriptContext, "var early = document; typeof early.write"), "function");
    for (const char* call : {"frames[0].document.getElementById('mine')", "frames[0].document.getElementsByTagName('p')",
                             "frames[0].document.createElement('b')", "frames[0].document.createTextNode('t')"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(Run(call).substr(0, 5), "throw");
    }
    Run("frames[0].document.write('<b>written</b>'); frames[0].document.close()");
    for (int i = 0; i < 5; ++i)
        RunWindow();
    // A write after its load would have opened the top for a new page.
    ASSERT_EQ(TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent, top);
    ASSERT_EQ(fRoot->fScriptContext, fScripts);
    ASSERT_NE(fScripts->fJSContext, nullptr);
    EXPECT_EQ(Run("document.body.innerHTML.indexOf('written') < 0 && document.body.innerHTML.indexOf('top') >= 0"),
              "true");
    // The frame's own scripts work on its page through the stand-in, once the page has its tree.
    parts->fNetDocs.fCurrent->fOutline.fFlag |= TOVA_OUTLINE_DOCTREEREADY;
    TPageScriptContext* own = frame->fScriptContext;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(DOMPageRun(own, "document.getElementById('own').id + typeof document.createTextNode('t')"), "ownobject");
    EXPECT_EQ(DOMPageRun(own, "var heard = 0; document.addEventListener('click', function () { ++heard; }, false);"
                              "var e = document.createEvent('MouseEvents'); e.initEvent('click', true, true);"
                              "document.dispatchEvent(e); heard + typeof early.write"),
              "1function");
    // Another page reaches the frame's document once it has its tree, as
    // for a frame whose engine came later: the stand-in hid it for good.
    EXPECT_EQ(Run("frames[0].document.getElementById('own').id + typeof frames[0].document.body"), "ownobject");
    EXPECT_EQ(Run("var heard = 0; frames[0].document.addEventListener('click', function () { ++heard; }, false);"
                  "var e = frames[0].document.createEvent('MouseEvents'); e.initEvent('click', true, true);"
                  "frames[0].document.dispatchEvent(e); heard"),
              "1");
    EXPECT_EQ(DOMPageRun(own, "var held = 0; early.addEventListener('click', function () { ++held; }, false);"
                              "early.dispatchEvent(e); held"),
              "1")
        << "the stand-in its scripts kept";
    const TNetDoc* before = parts->fNetDocs.fCurrent;
    EXPECT_EQ(DOMPageRun(own, "document.write('<p>again</p>'); document.close(); 1"), "1");
    for (int i = 0; i < 5; ++i)
        RunWindow();
    EXPECT_NE(TBrowserPane_PageParts(frame)->fNetDocs.fCurrent, before) << "its written page";
    EXPECT_EQ(TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent, top);
}

TEST_F(DOMNavTest, DocumentWritelnWritesItsArgumentsAndALineBreak)
{
    Open("http://a.example/w.html");
    TDOMBindClass* klass = fScripts->fDOMBind->fClass;
    gDOMPrinted.clear();
    klass->fDebugPrint = DOMTestPrint;
    EXPECT_EQ(Run("document.writeln('a', 1, 'c')"), "undefined");
    klass->fDebugPrint = nullptr;
    // The window's document is read first, through its family.
    ASSERT_EQ(gDOMPrinted.size(), 8u);
    EXPECT_EQ(gDOMPrinted[0] + gDOMPrinted[1] + gDOMPrinted[2],
              "Window.document, DOMBind::attribute DOM0_ROAttr_SimpleObj\r\n");
    EXPECT_EQ(gDOMPrinted[3], "DOMBind::method writeln()\r\n");
    EXPECT_EQ(gDOMPrinted[4], "DOMBind::docuementWrite ===========");
    EXPECT_EQ(gDOMPrinted[6], "    a1c\n");
}

// The history's length is what lies behind, the current page and what lies
// ahead; a history the browser holds busy offers no move and counts none.
// In the extended mode an assigned URL naming a scheme the browser does
// not know, or a malformed one, throws a URIError and loads nothing; a
// relative URL loads as ever. Otherwise such a URL throws nothing.
TEST_F(DOMNavTest, AnExtendedModeAssignRefusesAnUnknownScheme)
{
    Open("http://a.example/dir/p.html");
    fScripts->fJSContext->fOptions |= kTJSOption_Extended;
    struct Row {
        const char* fURL;
        const char* fLoads;  // nil: a URIError
    };
    const Row rows[] = {
        {"zz9:foo", nullptr},
        {"1http:x", nullptr},
        {"ht_tp://a.example/", nullptr},
        {" a.html ", "http://a.example/dir/a.html"},
        {"a/b:c", "http://a.example/dir/a/b:c"},
        {"HTTP://b.example/x", "http://b.example/x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fURL);
        // The extended mode inserts no semicolons.
        const std::string source = std::string("var r = 'ok'; try { location.assign('") + row.fURL +
                                   "'); } catch (e) { r = (e instanceof URIError) + ',' + e.message; } r;";
        EXPECT_EQ(Run(source.c_str()), row.fLoads ? "ok" : "true,");
        const std::vector<Asked> asked = Commands();
        if (!row.fLoads) {
            EXPECT_TRUE(asked.empty());
            continue;
        }
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].fURL, row.fLoads);
    }
    fScripts->fJSContext->fOptions &= ~uint32_t(kTJSOption_Extended);
    EXPECT_EQ(Run("location.assign('zz9:foo')"), "undefined");
    (void)Commands();
}

// The BREK08-2nd handsets check no scheme, in the extended mode too.
TEST_F(DOMNavTest, TheOlderHandsetsAssignAnyURL)
{
    Open("http://a.example/dir/p.html");
    fScripts->fJSContext->fOptions |= kTJSOption_Extended;
    fScripts->fDOMBind->fClass->fFlags |= TOVA_DOM_CLASS_OLDER_METHODS;
    EXPECT_EQ(Run("var r = 'ok'; try { location.assign('zz9:foo'); } catch (e) { r = 'thrown'; } r;"), "ok");
    const std::vector<Asked> asked = Commands();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].fURL, "zz9:foo");
    fScripts->fDOMBind->fClass->fFlags &= ~TOVA_DOM_CLASS_OLDER_METHODS;
    fScripts->fJSContext->fOptions &= ~uint32_t(kTJSOption_Extended);
}

// go with a text moves to the oldest entry whose URL holds it in any case,
// the current page among them (a move by 0 reloads); with anything else
// only a whole integer of a possible move moves; back and forward are
// moves by one step.
TEST_F(DOMNavTest, GoFindsAnEntryByItsURLOrMovesByAWholeNumber)
{
    Open("http://a.example/h.html");
    TBrowserHistory& history = fRoot->fWindow->fHistory;
    TBrowserHistory_Clear(&history, tova_true, tova_true);
    for (const char* url : {"http://a.example/x1", "http://b.example/x2", "http://a.example/x1/x3", "http://a.example/x4"})
        ASSERT_TRUE(PushHistoryURL(fRoot->fWindow, url));
    ASSERT_TRUE(TBrowserHistory_MoveTo(&history, 2));
    (void)Commands();
    struct Row {
        const char* fSource;
        int32_t fType;  // the command asked, -1 none
        int32_t fValue;
    };
    const Row rows[] = {
        {"history.go('X1')", TOVA_BROWSER_CMD_HISTORYMOVE, -2},
        {"history.go('B.example')", TOVA_BROWSER_CMD_HISTORYMOVE, -1},
        {"history.go('x4')", TOVA_BROWSER_CMD_HISTORYMOVE, 1},
        {"history.go('/x3')", TOVA_BROWSER_CMD_LOAD, 0},
        {"history.go('-1')", -1, 0},
        {"history.go('nowhere')", -1, 0},
        {"history.go(-1)", TOVA_BROWSER_CMD_HISTORYMOVE, -1},
        {"history.go(1.5)", -1, 0},
        {"history.go(true)", -1, 0},
        {"history.go({toString: function () { return '1'; }})", TOVA_BROWSER_CMD_HISTORYMOVE, 1},
        {"history.go(5)", -1, 0},
        // Past what a step count holds: no wrap into a possible move.
        {"history.go(4294967295)", -1, 0},
        {"history.go(-4294967297)", -1, 0},
        {"history.go(2147483647)", -1, 0},
        {"history.go(-2147483648)", -1, 0},
        {"history.go(1e300)", -1, 0},
        {"history.go(-Infinity)", -1, 0},
        {"history.go(NaN)", -1, 0},
        {"history.go()", -1, 0},
        {"history.back()", TOVA_BROWSER_CMD_HISTORYMOVE, -1},
        {"history.forward()", TOVA_BROWSER_CMD_HISTORYMOVE, 1},
        {"back()", TOVA_BROWSER_CMD_HISTORYMOVE, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSource);
        EXPECT_EQ(Run(row.fSource), "undefined");
        const std::vector<Asked> asked = Commands();
        if (row.fType < 0) {
            EXPECT_TRUE(asked.empty());
            continue;
        }
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].fType, row.fType);
        if (row.fType == TOVA_BROWSER_CMD_HISTORYMOVE) {
            EXPECT_EQ(asked[0].fValue, row.fValue);
        }
    }
    TBrowserHistory_Clear(&history, tova_true, tova_true);
}

TEST_F(DOMNavTest, TheHistoryLengthCountsTheEntriesAroundTheCurrentOne)
{
    Open("http://a.example/h.html");
    TBrowserHistory& history = fRoot->fWindow->fHistory;
    TBrowserHistory_Clear(&history, tova_true, tova_true);
    for (const char* url : {"http://a.example/1", "http://a.example/2", "http://a.example/3", "http://a.example/4"})
        ASSERT_TRUE(PushHistoryURL(fRoot->fWindow, url));
    struct Row {
        int32_t fCurrent;
        const char* fLength;
    };
    const Row rows[] = {{2, "4"}, {0, "4"}, {3, "4"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fCurrent);
        ASSERT_TRUE(TBrowserHistory_MoveTo(&history, row.fCurrent));
        EXPECT_EQ(Run("history.length"), row.fLength);
    }
    EXPECT_EQ(Run("history.length = 9; history.length"), "4") << "the length is read only";
    TBrowserHistory_Clear(&history, tova_true, tova_true);
    EXPECT_EQ(Run("history.length"), "1") << "the current page alone";
    const uint32_t flags = history.fFlag;
    history.fFlag |= TOVA_BRHISTORY_SERIALIZING;
    EXPECT_EQ(Run("history.length"), "0") << "a history being written offers no move";
    history.fFlag = flags;
}

// Whatever window's script calls them, the location's parts, methods and
// assignment and the history's moves act on the window their object
// belongs to: a frame moves its parent through `parent`, the parent moves
// a frame through `frames`, and each reads the other's address.
TEST_F(DOMNavTest, AnotherWindowsLocationMovesAndTellsOfThatWindow)
{
    OpenWithTwoFrames("http://a.example/in/f.html?x=1", "http://b.example/o.html");
    if (HasFatalFailure())
        return;
    TBrowserPane* frame = fRoot->fFirstChild;
    TBrowserPane* foreign = frame->fNextSibling;
    struct Row {
        TBrowserPane* fCaller;  // nil: the top page
        const char* fSource;
        const char* fResult;
        TBrowserPane* fLoaded;  // nil: nothing loads
        const char* fURL;
    };
    const Row rows[] = {
        // A relative URL resolves against the calling page.
        {frame, "parent.location.href = 'a.html'", "a.html", fRoot, "http://a.example/in/a.html"},
        {frame, "parent.location = 'b.html'", "b.html", fRoot, "http://a.example/in/b.html"},
        {frame, "top.location.assign('c.html')", "undefined", fRoot, "http://a.example/in/c.html"},
        {frame, "parent.location.search = 'q=2'", "q=2", fRoot, "http://a.example/dir/p.html?q=2"},
        // open() into a window of that name loads as assign() does.
        {frame, "parent.open('g.html', '_self') === parent", "true", fRoot, "http://a.example/in/g.html"},
        {nullptr, "frames[0].location.href = 'd.html'", "d.html", frame, "http://a.example/dir/d.html"},
        {nullptr, "frames[0].location = 'e.html'", "e.html", frame, "http://a.example/dir/e.html"},
        {nullptr, "frames[0].location.replace('r.html')", "undefined", frame, "http://a.example/dir/r.html"},
        {nullptr, "frames[0].location.hash = 'h'", "h", frame, "http://a.example/in/f.html?x=1#h"},
        {nullptr, "frames[0].location.reload(true)", "undefined", frame, "http://a.example/in/f.html?x=1"},
        {nullptr, "frames[0].location = ''", "", nullptr, nullptr},
        // An object assigned goes by its text, as to the window's own location.
        {frame, "parent.location = {toString: function () { return 'o.html'; }}; 'sent'", "sent", fRoot,
         "http://a.example/in/o.html"},
        {nullptr, "frames[0].location = {toString: function () { return 'o.html'; }}; 'sent'", "sent", frame,
         "http://a.example/dir/o.html"},
        {nullptr, "frames[0].location.pathname + frames[0].location.search + ',' + location.pathname",
         "/in/f.html?x=1,/dir/p.html", nullptr, nullptr},
        {nullptr, "'' + frames[0].location", "http://a.example/in/f.html?x=1", nullptr, nullptr},
        {frame, "parent.location.pathname + ',' + location.pathname", "/dir/p.html,/in/f.html", nullptr, nullptr},
        {frame, "location === document.location && parent.location !== location", "true", nullptr, nullptr},
        {nullptr, "frames[0].location === frames[0].location", "true", nullptr, nullptr},
        {frame, "parent.document.body === parent.document.body && parent.document !== document", "true", nullptr,
         nullptr},
        // Another site's window takes a new address but tells nothing of its own.
        {nullptr, "frames[1].location.href = 'k.html'", "k.html", foreign, "http://a.example/dir/k.html"},
        {nullptr, "frames[1].location.assign('m.html')", "undefined", foreign, "http://a.example/dir/m.html"},
        {foreign, "parent.location.href = 'n.html'", "n.html", fRoot, "http://b.example/n.html"},
        {nullptr, "try { frames[1].location.pathname } catch (e) { e.message }", "operation is inhibited", nullptr,
         nullptr},
        {nullptr, "try { frames[1].location.toString() } catch (e) { e.message }", "operation is inhibited",
         nullptr, nullptr},
        {foreign, "try { parent.location.href } catch (e) { e.message }", "operation is inhibited", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSource);
        TPageScriptContext* scripts = row.fCaller ? row.fCaller->fScriptContext : fScripts;
        EXPECT_EQ(DOMPageRun(scripts, row.fSource), row.fResult);
        ExpectOneLoad(row.fLoaded, row.fURL);
    }
}

// Another site's window under the BREK08-2nd handsets' binding flags: its
// location may be set, its focus and blur called and the window names read, but
// no other property, no other method, and nothing of its location or
// document but what a write or a call may do.
TEST_F(DOMNavTest, TheHandsetsCrossSiteTableHolds)
{
    fBrowser.fScriptEngineClass.fBind.fFlags |= TOVA_DOM_CLASS_SHORT_TABLES | TOVA_DOM_CLASS_OLDER_EVENTS;
    OpenWithTwoFrames("http://a.example/in/f.html?x=1", "http://b.example/o.html");
    if (HasFatalFailure())
        return;
    TBrowserPane* foreign = fRoot->fFirstChild->fNextSibling;
    const char* kRefused = "operation is inhibited";
    struct Row {
        const char* fSource;
        const char* fResult;
    };
    const Row rows[] = {
        {"var w = frames[1]; [w.closed, w.length, typeof w.frames, typeof w.self, w.top === top,"
         " w.parent === window, w.opener, typeof w.history, typeof w.location, typeof w.document].join()",
         "false,0,object,object,true,true,,object,object,object"},
        {"typeof w.focus + typeof w.blur + typeof w.close", "functionfunctionfunction"},
        {"w.focus(); w.blur(); 'called'", "called"},
        {"try { w.status } catch (e) { e.message }", kRefused},
        {"try { w.name } catch (e) { e.message }", kRefused},
        {"try { w.setTimeout } catch (e) { e.message }", kRefused},
        {"try { w.status = 'x' } catch (e) { e.message }", kRefused},
        {"try { w.location.href } catch (e) { e.message }", kRefused},
        {"try { w.location.toString() } catch (e) { e.message }", kRefused},
        {"try { w.location.valueOf() } catch (e) { e.message }", kRefused},
        {"try { w.document.body } catch (e) { e.message }", kRefused},
        {"try { w.document.forms } catch (e) { e.message }", kRefused},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSource);
        EXPECT_EQ(DOMPageRun(fScripts, row.fSource), row.fResult);
        ExpectOneLoad(nullptr, nullptr);
    }
    EXPECT_EQ(DOMPageRun(fScripts, "w.location = 'k.html'"), "k.html");
    ExpectOneLoad(foreign, "http://a.example/dir/k.html");
}

// A frame of another site whose page ran no script yet has no binding of
// its own; its window still goes by its page's address, not by being
// anyone's.
TEST_F(DOMNavTest, AnotherSitesFrameThatRanNoScriptIsStillAnotherSite)
{
    Open("http://a.example/dir/p.html", "<iframe></iframe>");
    TBrowserPane* frame = fRoot->fFirstChild;
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Load("<html><head><title>secret</title></head><body><p>p</p></body></html>", frame,
                     "http://b.example/o.html"));
    RunWindow();
    (void)Commands();
    const ScriptRow rows[] = {
        {"try { frames[0].name } catch (e) { e.message }", "operation is inhibited"},
        {"try { frames[0].document.title } catch (e) { e.message }", "operation is inhibited"},
        {"try { frames[0].status } catch (e) { e.message }", "operation is inhibited"},
        {"frames[0].top === top", "true"},
    };
    ExpectScripts(rows, Between::kNothing);
}

// A collection of another site's document (one handed over by a script
// the test runs there) tells nothing: not its length, not its items, on
// the newest handsets and the BREK08-2nd ones alike. Its own site reads it.
TEST_F(DOMNavTest, AnotherSitesCollectionTellsNothing)
{
    for (const uint32_t flags : {0u, uint32_t(TOVA_DOM_CLASS_SHORT_TABLES | TOVA_DOM_CLASS_OLDER_EVENTS)}) {
        SCOPED_TRACE(flags);
        fBrowser.fScriptEngineClass.fBind.fFlags |= flags;
        OpenWithTwoFrames("http://a.example/in/f.html", "http://b.example/o.html");
        if (HasFatalFailure())
            return;
        TPageScriptContext* foreign = fRoot->fFirstChild->fNextSibling->fScriptContext;
        ASSERT_EQ(DOMPageRun(foreign, "var c = document.getElementsByTagName('p'); c.length"), "1");
        TJSValue c;
        ASSERT_TRUE(TJSObject_GetCS(foreign->fSetupThread, TJSContext_GlobalObject(foreign->fJSContext), "c", &c));
        ASSERT_TRUE(TJSBuiltin_PutMember(fScripts->fSetupThread, TJSContext_GlobalObject(fScripts->fJSContext),
                                         "theirs", &c, 0));
        const ScriptRow rows[] = {
            {"try { theirs.length } catch (e) { e.message }", "operation is inhibited"},
            {"try { theirs.item(0) } catch (e) { e.message }", "operation is inhibited"},
            {"try { theirs[0] } catch (e) { e.message }", "operation is inhibited"},
        };
        ExpectScripts(rows, Between::kNothing);
        EXPECT_EQ(DOMPageRun(foreign, "c.length"), "1");
    }
}

// The handsets' reload of another window asks for that window's own page,
// referred by the asking script's page; a page on its way out is not
// asked for again.
TEST_F(DOMNavTest, TheHandsetsReloadAnotherWindowsPageReferredByTheAskingPage)
{
    fBrowser.fScriptEngineClass.fBind.fReloadAsNewRequest = tova_true;
    OpenWithTwoFrames("http://a.example/in/f.html?x=1", "http://b.example/o.html");
    if (HasFatalFailure())
        return;
    TBrowserPane* frame = fRoot->fFirstChild;
    (void)DOMPageRun(fScripts, "frames[0].location.reload(true)");
    std::vector<Asked> asked = Commands();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].fPane, frame);
    EXPECT_EQ(asked[0].fURL, "http://a.example/in/f.html?x=1");
    EXPECT_EQ(asked[0].fReferrer, "http://a.example/dir/p.html");
    (void)DOMPageRun(frame->fScriptContext, "parent.location.reload(false)");
    asked = Commands();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].fPane, fRoot);
    EXPECT_EQ(asked[0].fURL, "http://a.example/dir/p.html");
    EXPECT_EQ(asked[0].fReferrer, "http://a.example/in/f.html?x=1");
    fRoot->fPage.fFlags |= TOVA_PANE_UNLOAD_FIRED;
    (void)DOMPageRun(fScripts, "location.reload(true)");
    EXPECT_TRUE(Commands().empty());
    fRoot->fPage.fFlags &= ~uint32_t(TOVA_PANE_UNLOAD_FIRED);
}

// A window moved by another window's script is asked for with that
// script's page as its referrer, never the page the window showed: a site
// would learn the address of a page it may not read.
TEST_F(DOMNavTest, AWindowMovedByAnotherWindowsScriptIsReferredByThatScriptsPage)
{
    OpenWithTwoFrames("http://a.example/in/f.html?x=1", "http://b.example/o.html?secret=1");
    if (HasFatalFailure())
        return;
    TBrowserPane* frame = fRoot->fFirstChild;
    TBrowserPane* foreign = frame->fNextSibling;
    struct Row {
        TBrowserPane* fCaller;  // nil: the top page
        const char* fSource;
        TBrowserPane* fLoaded;
        const char* fReferrer;
    };
    const Row rows[] = {
        {frame, "parent.location = 'b.html'", fRoot, "http://a.example/in/f.html?x=1"},
        {frame, "top.location.replace('c.html')", fRoot, "http://a.example/in/f.html?x=1"},
        {nullptr, "frames[1].location.href = 'k.html'", foreign, "http://a.example/dir/p.html"},
        {foreign, "parent.location.href = 'n.html'", fRoot, "http://b.example/o.html?secret=1"},
        {nullptr, "location = 'z.html'", fRoot, "http://a.example/dir/p.html"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSource);
        (void)DOMPageRun(row.fCaller ? row.fCaller->fScriptContext : fScripts, row.fSource);
        const std::vector<Asked> asked = Commands();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].fPane, row.fLoaded);
        EXPECT_EQ(asked[0].fReferrer, row.fReferrer);
    }
}

// A new window that a frame's script opens through its parent's window
// object is asked for with the URL resolved against the parent's page and
// the calling frame's page as its referrer.
TEST_F(DOMNavTest, AWindowOpenedThroughAnotherWindowIsReferredByTheCallingPage)
{
    OpenWithTwoFrames("http://a.example/in/f.html?x=1", "http://a.example/in/g.html");
    if (HasFatalFailure())
        return;
    struct Row {
        TPageScriptContext* fCaller;
        const char* fSource;
        const char* fURL;
        const char* fReferrer;
    };
    const Row rows[] = {
        {fRoot->fFirstChild->fScriptContext, "parent.open('w.html', 'side')", "http://a.example/dir/w.html",
         "http://a.example/in/f.html?x=1"},
        {fScripts, "frames[1].open('v.html', 'other')", "http://a.example/in/v.html", "http://a.example/dir/p.html"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSource);
        (void)DOMPageRun(row.fCaller, row.fSource, 1);
        std::vector<std::string> asked;
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            if (command->fType == TOVA_BROWSER_CMD_OPENWINDOW) {
                const TContentRequest& request = command->u.fOpenWindow.fRequest;
                asked.push_back(std::string(TURLStringText(request.fURL).Text()) + " from " +
                                TURLStringText(request.fReferer).Text());
            }
            TBrowser_CommandDrop(&fBrowser, command);
        }
        EXPECT_EQ(asked, std::vector<std::string>{std::string(row.fURL) + " from " + row.fReferrer});
    }
}

// A page's script that sends its empty inline frame to a file beside it
// asks as that page, as its link would: a file: page may read its files,
// whatever the frame showed before.
TEST_F(DOMNavTest, AFramesNewPageIsAskedForAsThePageWhoseScriptSendsIt)
{
    Open("file:///d/p.html", "<iframe name=f></iframe>");
    TBrowserPane* frame = fRoot->fFirstChild;
    ASSERT_NE(frame, nullptr);
    RunWindow();
    (void)Commands();
    for (const char* source : {"frames[0].location = 'x.html'", "frames['f'].location.assign('x.html')",
                               "frames[0].location.href = 'x.html'"}) {
        SCOPED_TRACE(source);
        (void)Run(source);
        const std::vector<Asked> asked = Commands();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].fPane, frame);
        EXPECT_EQ(asked[0].fURL, "file:///d/x.html");
        EXPECT_EQ(asked[0].fSource, "file:///d/p.html");
    }
}

// A timer asked of another window runs there: its code sees that window's
// globals, and the calling window's stay as they were.
TEST_F(DOMNavTest, ATimerAskedOfAnotherWindowRunsThere)
{
    OpenWithTwoFrames("http://a.example/in/f.html", "http://a.example/in/g.html");
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Run("typeof frames[0].setTimeout('n = 5; var mine = 1', 10)"), "number");
    for (int32_t i = 0; i < 20; ++i) {
        TovaTestClock::Advance(10);
        (void)TBrowser_AllProgress(&fBrowser);
    }
    EXPECT_EQ(DOMPageRun(fRoot->fFirstChild->fScriptContext, "n + ',' + mine"), "5,1");
    EXPECT_EQ(Run("n + ',' + typeof mine"), "1,undefined");
}

// home() loads the browser's home page into the window it is called on,
// as a URL of its own; without one set, or with one that is not a whole
// URL, nothing loads.
TEST_F(DOMNavTest, HomeLoadsTheBrowsersHomePageIntoItsWindow)
{
    OpenWithTwoFrames("http://a.example/in/f.html", "http://a.example/in/g.html");
    if (HasFatalFailure())
        return;
    struct Row {
        const char* fHome;  // nil: none set
        const char* fSource;
        TBrowserPane* fLoaded;  // nil: nothing loads
    };
    const Row rows[] = {
        {nullptr, "home()", nullptr},
        {"http://h.example/start.html", "home()", fRoot},
        {"http://h.example/start.html", "frames[1].home()", fRoot->fFirstChild->fNextSibling},
        {"start.html", "home()", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSource);
        ASSERT_EQ(TBrowser_SetHomePageURL(&fBrowser, row.fHome, row.fHome ? int32_t(strlen(row.fHome)) : 0), 0);
        EXPECT_EQ(Run((std::string("typeof ") + row.fSource).c_str()), "undefined");
        ExpectOneLoad(row.fLoaded, row.fHome);
    }
}

// A frame that closes a sibling frame's written document waits until that
// frame shows what was written. The call, entered again after each wait,
// closes the stream only once and ends normally, though the load replaced
// the page of the document it was called on.
TEST_F(DOMNavTest, AWaitingCloseOfASiblingsDocumentClosesItOnce)
{
    // The written frame comes first, so that the pane the waiting call looks
    // for is not the last one of the window.
    OpenWithTwoFrames("http://a.example/d.html", "http://a.example/w.html");
    if (HasFatalFailure())
        return;
    TBrowserPane* writer = fRoot->fFirstChild->fNextSibling;
    int32_t slices = 0;
    const std::string result = DOMPageRun(
        writer->fScriptContext,
        "var d = parent.frames[0].document; d.open(); d.write('<p id=w>new</p>');"
        "var ended = d.close(); var shown = parent.frames[0].document;"
        "ended + ',' + shown.getElementById('old') + ',' + shown.getElementById('w').id",
        40, 100, [&] {
            // The browser rests for the first wait, so that the call is
            // entered again while the frame still loads.
            if (++slices > 1)
                (void)TBrowser_WindowProgress(&fBrowser, fWindow);
        });
    EXPECT_EQ(result, "undefined,null,w");
    EXPECT_GT(slices, 2) << "the close waited for the frame's load";
}

// A page being replaced takes no new address from its own script, and the
// location of a page the program wrote has no address to tell.
TEST_F(DOMNavTest, APageOnItsWayOutOrWrittenByTheProgramHasNoAddress)
{
    Open("http://a.example/dir/p.html#f");
    fRoot->fPage.fFlags |= TOVA_PANE_UNLOAD_FIRED;
    EXPECT_EQ(Run("location.hash = 'h'; location = 'x.html'; location.href = 'y.html'; 1"), "1");
    EXPECT_TRUE(Commands().empty());
    fRoot->fPage.fFlags &= ~uint32_t(TOVA_PANE_UNLOAD_FIRED);
    EXPECT_EQ(Run("location.hash + ',' + location"), "#f,http://a.example/dir/p.html#f");
    fRoot->fPageContent->fFlag |= TOVA_CONTENT_FLAG_PROGRAM_WRITTEN;
    EXPECT_EQ(Run("[location.href, location.pathname, String(location)].join('|')"), "||");
    fRoot->fPageContent->fFlag &= ~uint32_t(TOVA_CONTENT_FLAG_PROGRAM_WRITTEN);
}

}  // namespace
