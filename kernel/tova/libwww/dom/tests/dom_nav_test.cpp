// What a page's script asks of its window: the location's parts, a move
// to another URL with or without a history entry, a reload, a history move
// and a document write, each seen as the request the browser gets.
#include "tova/libwww/dom/tests/dom_script_page_support.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_historysave.h"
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
};

class DOMNavTest : public DOMScriptPageTest {
protected:
    // The commands the browser got since the last call: a load's URL and
    // request flags, a history move's step.
    std::vector<Asked> Commands()
    {
        std::vector<Asked> asked;
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            Asked a;
            a.fType = command->fType;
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
            }
            // The progress notices (code 26) that go with them are not asked.
            if (command->fType != 26)
                asked.push_back(a);
            TBrowser_CommandDrop(&fBrowser, command);
        }
        return asked;
    }
};

TEST_F(DOMNavTest, TheLocationReadsTheDocumentsURLPartByPart)
{
    Open("http://a.example:81/dir/p.html?q=1#f");
    struct Row {
        const char* fSource;
        const char* fResult;
    };
    const Row rows[] = {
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
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSource);
        EXPECT_EQ(Run(row.fSource), row.fResult);
    }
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
        const TFixedString from = FixedString_NewCS(row.fFrom);
        const TFixedString url = FixedString_NewCS(row.fScript);
        TContentRequest request;
        ASSERT_EQ(TContentRequest_InitWithURL(&request, TBrowser_ContentClass(&fBrowser), 0, TOVA_CONTENT_METHOD_GET,
                                              from, url, TOVA_CHARSET_UTF_8, nullptr),
                  0);
        tova_bool not_handled = tova_true;
        EXPECT_EQ(TDOMBind_JavascriptURLFilter(fScripts, fRoot, nullptr, &request, nullptr, &not_handled), 0);
        EXPECT_FALSE(not_handled);
        TContentRequest_Tidy(&request);
        (void)TFixedString_Delete(from);
        (void)TFixedString_Delete(url);
        RunWindow();
        EXPECT_EQ(Run(row.fRan), kExpected[i]);
    }
}

TEST_F(DOMNavTest, DocumentWritelnWritesItsArgumentsAndALineBreak)
{
    Open("http://a.example/w.html");
    TDOMBindClass* klass = fScripts->fDOMBind->fClass;
    gDOMPrinted.clear();
    klass->fDebugPrint = DOMTestPrint;
    EXPECT_EQ(Run("document.writeln('a', 1, 'c')"), "undefined");
    klass->fDebugPrint = nullptr;
    ASSERT_EQ(gDOMPrinted.size(), 5u);
    EXPECT_EQ(gDOMPrinted[0], "DOMBind::method writeln()\r\n");
    EXPECT_EQ(gDOMPrinted[1], "DOMBind::docuementWrite ===========");
    EXPECT_EQ(gDOMPrinted[3], "    a1c\n");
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

// go with a text moves to the oldest entry whose URL holds it in any case,
// the current page among them (a move by 0 reloads); with anything else
// only a whole integer of a possible move moves.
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
        {"history.go(5)", -1, 0},
        {"history.go()", -1, 0},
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

}  // namespace
