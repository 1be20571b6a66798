// Script elements a page's script makes, or sets as markup, and puts into
// the page: each runs once, inline or fetched, wherever it goes; one the
// parser read with the page does not run again, nor one of no script language.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/dom/tests/dom_page_support.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libtova/i18n/tova_charset.h"

namespace {

class DOMScriptInsertTest : public BrowserPageTest {
protected:
    void SetUp() override
    {
        BrowserPageTest::SetUp();
        ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
        fServer = std::make_unique<PageServer>(PageServer::Pages{
            {"/p.html", "<html><head><title>t</title></head><body>"
                        "<script>var ran = []; function note(n) { ran.push(n) }</script>"
                        "<div id=d><p>p</p></div></body></html>"},
            {"/a.js", "note('a:' + typeof note)"},
            {"/b.js", "note('b')"},
        });
        fServer->NeverCache();
        ASSERT_TRUE(ShowPage(*fServer, "/p.html", 1));
        ASSERT_NE(fRoot->fScriptContext, nullptr);
    }
    void TearDown() override
    {
        fServer.reset();
        BrowserPageTest::TearDown();
    }
    std::string Run(const char* source) { return DOMPageRun(fRoot->fScriptContext, source, 3000, 20, [this] { Step(); }); }
    void Step()
    {
        RunBrowser();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // What the page's scripts noted, once the browser has run a while.
    std::string Noted()
    {
        for (int i = 0; i < 100; ++i)
            Step();
        return Run("ran.join()");
    }
    // The page script the page made last.
    const TPageScript* LastScript()
    {
        const TPageScript* last = fRoot->fScriptContext->fScripts;
        while (last && last->fNext)
            last = last->fNext;
        return last;
    }
    std::unique_ptr<PageServer> fServer;
};

TEST_F(DOMScriptInsertTest, AnInsertedScriptRunsOnceInlineOrFetchedWhereverItGoes)
{
    struct Row {
        const char* fName;
        const char* fInsert;
        const char* fNoted;
    } const rows[] = {
        {"inline, in markup set as a fragment",
         "document.getElementById('d').innerHTML = '<p>q</p><script>note(4)</scr' + 'ipt>';"
         "var s = document.getElementById('d').lastChild",
         "4"},
        {"fetched, in markup set as a fragment",
         "document.getElementById('d').innerHTML = '<script src=b.js></scr' + 'ipt>';"
         "var s = document.getElementById('d').lastChild",
         "b"},
        {"inline, into the body", "var s = inline('note(1)'); document.body.appendChild(s)", "1"},
        {"inline, before a paragraph",
         "var s = inline('note(2)'); var d = document.getElementById('d'); d.insertBefore(s, d.firstChild)", "2"},
        {"inline, into the head", "var s = inline('note(3)'); document.getElementsByTagName('head')[0].appendChild(s)",
         "3"},
        {"fetched, into the body",
         "var s = document.createElement('script'); s.src = 'a.js'; document.body.appendChild(s)", "a:function"},
        {"fetched, into the head",
         "var s = document.createElement('script'); s.src = '/b.js';"
         "document.getElementsByTagName('head')[0].appendChild(s)",
         "b"},
    };
    Run("function inline(source) { var s = document.createElement('script');"
        " s.appendChild(document.createTextNode(source)); return s }");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Run("ran = []");
        Run(row.fInsert);
        EXPECT_EQ(Noted(), row.fNoted);
        // Moved elsewhere, it stays run.
        Run("document.body.appendChild(s)");
        EXPECT_EQ(Noted(), row.fNoted);
    }
}

// A script element set up already that a script gives a new source is set
// up again from it and, in the page, runs it: one put in empty, one that ran
// another source, one the parser read with the page, one whose own text
// names its new source as it runs. One out of the page runs its source
// only once it is put in.
TEST_F(DOMScriptInsertTest, AScriptGivenANewSourceRunsIt)
{
    struct Row {
        const char* fName;
        const char* fBefore;  // what runs first, noting fFirst
        const char* fFirst;
        const char* fChange;
        const char* fPutIn;  // what puts it in the page after the change, if anything
    } const rows[] = {
        {"put in empty", "var s = document.createElement('script'); document.body.appendChild(s)", "", "s.src = 'b.js'",
         nullptr},
        {"run from another source",
         "var s = document.createElement('script'); s.src = 'a.js'; document.body.appendChild(s)", "a:function",
         "s.src = 'b.js'", nullptr},
        {"read with the page", "var s = document.getElementsByTagName('script')[0]", "",
         "s.setAttribute('src', '/b.js')", nullptr},
        {"named by its own text", "var s = inline('note(7); s.src = \\'b.js\\''); document.body.appendChild(s)",
         "7,b", "", nullptr},
        {"out of the page",
         "var s = document.createElement('script'); document.body.appendChild(s); document.body.removeChild(s)", "",
         "s.src = 'b.js'", "document.getElementById('d').appendChild(s)"},
    };
    Run("function inline(source) { var s = document.createElement('script');"
        " s.appendChild(document.createTextNode(source)); return s }");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Run("ran = []");
        Run(row.fBefore);
        EXPECT_EQ(Noted(), row.fFirst);
        if (!*row.fChange)
            continue;
        Run("ran = []");
        Run(row.fChange);
        if (row.fPutIn) {
            EXPECT_EQ(Noted(), "") << "out of the page, it runs nothing";
            Run(row.fPutIn);
        }
        EXPECT_EQ(Noted(), "b");
    }
}

// A script element whose first source is queued behind the script that put
// it in, not yet started, and that script then gives it a new source: the
// first never runs, the new one does, once.
TEST_F(DOMScriptInsertTest, AQueuedSourceReplacedBeforeItStartsDoesNotRun)
{
    Run("ran = []");
    Run("var s = document.createElement('script'); s.src = 'a.js'; document.body.appendChild(s);"
        "s.src = 'b.js'");
    EXPECT_EQ(Noted(), "b");
}

// A script the parser runs that names its own new source as it runs: the
// parser still holds its record, and the new source runs after it.
TEST_F(DOMScriptInsertTest, AScriptReadWithThePageThatNamesItsOwnNewSourceRunsItAfter)
{
    PageServer server(PageServer::Pages{
        {"/q.html", "<html><body><script>var ran = []; function note(n) { ran.push(n) }</script>"
                    "<script id=s>note('x'); document.getElementById('s').src = 'b.js'; note('y')</script>"
                    "<p>q</p></body></html>"},
        {"/b.js", "note('b')"},
    });
    server.NeverCache();
    ASSERT_TRUE(ShowPage(server, "/q.html", 2));
    EXPECT_EQ(Noted(), "x,y,b");
}

// Fetched in the page's character set (the element names none); a source
// the page may not fetch runs nothing and the page goes on changing.
TEST_F(DOMScriptInsertTest, AFetchedScriptIsReadInThePagesSetAndARefusedOneRunsNothing)
{
    Run("ran = []");
    Run("var s = document.createElement('script'); s.src = 'b.js'; document.body.appendChild(s)");
    EXPECT_EQ(Noted(), "b");
    ASSERT_NE(LastScript(), nullptr);
    EXPECT_EQ(LastScript()->fSourceCharset, -1);
    Run("ran = []");
    fRoot->fScriptContext->fRequestsRefused = tova_true;
    Run("var s = document.createElement('script'); s.src = 'a.js'; document.body.appendChild(s)");
    fRoot->fScriptContext->fRequestsRefused = tova_false;
    EXPECT_EQ(Noted(), "");
    Run("var t = document.createElement('script'); t.appendChild(document.createTextNode('note(5)'));"
        "document.body.appendChild(t)");
    EXPECT_EQ(Noted(), "5");
}

// What a script gives a script element it made before it puts it in: its
// text as a text child, its character set as the attribute the fetch reads.
TEST_F(DOMScriptInsertTest, ATextOrCharsetAScriptGivesItsScriptIsWhatRunsAndFetches)
{
    Run("ran = []");
    // Set twice, the text is the element's one child.
    Run("var s = document.createElement('script'); s.text = 'note(0)'; s.text = 'note(6)'");
    EXPECT_EQ(Run("s.text + '|' + s.childNodes.length + '|' + s.firstChild.nodeValue"), "note(6)|1|note(6)");
    Run("document.body.appendChild(s)");
    EXPECT_EQ(Noted(), "6");
    Run("ran = []");
    Run("var c = document.createElement('script'); c.setAttribute('charset', 'utf-8'); c.src = 'b.js';"
        "document.body.appendChild(c)");
    EXPECT_EQ(Noted(), "b");
    ASSERT_NE(LastScript(), nullptr);
    const TCharSetInfo* utf8 = CharSetInfo_FindByName("utf-8", 5);
    ASSERT_NE(utf8, nullptr);
    EXPECT_EQ(LastScript()->fSourceCharset, TCharSetInfo_ID(utf8));
    EXPECT_EQ(Run("c.getAttribute('charset') + '|' + c.charset"), "utf-8|utf-8");
    // One the parser set up keeps refusing: what it would read was read.
    // The page's outline keeps none; the element's attributes, which its
    // markup shows, carry what the script gave.
    EXPECT_EQ(Run("(c.outerHTML.indexOf('charset') > 0) + '|' + (function () {"
                  " var p = document.getElementsByTagName('script')[0]; p.setAttribute('charset', 'utf-8');"
                  " return p.outerHTML.indexOf('charset') > 0 })()"),
              "true|true");
    TPageOutline* outline = &TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent->fOutline;
    const tova_pix root = TPageOutline_Root(outline);
    tova_pix parsed = root;
    while (parsed && !(TPageOutline_ItemTypeID(outline, parsed) == TOVA_OUTLINE_TYPEID_ELEMENT &&
                       TPageOutline_HTMLToken(outline, parsed) == TOVA_HTML_TAG_SCRIPT))
        parsed = THTMLPageMaker_NextInDocument(&outline->fTree, parsed, root);
    ASSERT_NE(parsed, tova_pix_nil);
    int32_t offset = 0, length = 0;
    EXPECT_FALSE(TPageOutline_GetAttribute(outline, parsed, "charset", 7, -1, &offset, &length));
}

TEST_F(DOMScriptInsertTest, ScriptsTheParserReadRunNoMoreNorThoseOfNoScriptLanguage)
{
    Run("ran = []");
    // The page's own script moved.
    Run("document.body.appendChild(document.getElementsByTagName('script')[0])");
    EXPECT_EQ(Noted(), "");
    // A type or language that names no script language keeps a script from running.
    Run("var t = document.createElement('script'); t.setAttribute('language', 'basic');"
        "t.appendChild(document.createTextNode('note(8)')); document.body.appendChild(t);"
        "var u = document.createElement('script'); u.setAttribute('type', 'text/plain');"
        "u.appendChild(document.createTextNode('note(7)')); document.body.appendChild(u);"
        "document.getElementById('d').innerHTML = '<script type=text/plain>note(9)</scr' + 'ipt><p>q</p>'");
    EXPECT_EQ(Noted(), "");
    EXPECT_EQ(Run("document.getElementsByTagName('p').length"), "1");
    // A script element that is not put into the page does not run.
    Run("var lone = document.createElement('script'); lone.appendChild(document.createTextNode('note(7)'))");
    EXPECT_EQ(Noted(), "");
}

}  // namespace
