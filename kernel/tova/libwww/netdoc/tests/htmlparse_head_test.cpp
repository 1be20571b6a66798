// HTML head and resource elements: base, meta, link and style sheets, title,
// scripts and the comment trimming of their source.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "htmlparse_support.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

class HTMLHeadTest : public HTMLParseTest {
protected:
    static std::string Text(TFixedString fixed)
    {
        if (!fixed)
            return "(none)";
        TURLStringText text(fixed);
        return std::string(text.Text(), size_t(text.Length()));
    }
    std::string Sheets()
    {
        std::string out;
        for (const TPageStyleInclusion* i = fPage.StyleSheets()->fFirst; i; i = i->fNext) {
            out += out.empty() ? "" : " ";
            out += std::to_string(i->fKind) + ":" + (i->fURL ? i->fURL : "") + (i->fText ? i->fText : "");
            if (i->fTitle)
                out += std::string("/") + i->fTitle;
            out += "@" + std::to_string(i->fMedia);
        }
        return out;
    }
    // The pane in a window of the browser whose command queue is ready: what
    // the page asks of the browser waits there.
    class WindowedPane {
    public:
        explicit WindowedPane(HTMLParseHarness& page)
            : fPage(page), fMadeQueue(!page.Browser()->fCommandQueue.fReady), fWindow(new TBrowserWindow{})
        {
            if (fMadeQueue) {
                EXPECT_TRUE(TBrowserCommandQueue_Initialize(&page.Browser()->fCommandQueue, page.Browser()));
            }
            // The pane's browser is its window's.
            fWindow->fBrowser = page.Browser();
            page.Pane()->fWindow = fWindow.get();
        }
        ~WindowedPane()
        {
            fPage.Pane()->fWindow = nullptr;
            if (fMadeQueue)
                TBrowserCommandQueue_Finalize(&fPage.Browser()->fCommandQueue);
        }
        WindowedPane(const WindowedPane&) = delete;
        WindowedPane& operator=(const WindowedPane&) = delete;

    private:
        HTMLParseHarness& fPage;
        bool fMadeQueue;
        std::unique_ptr<TBrowserWindow> fWindow;
    };
};

TEST_F(HTMLHeadTest, TheFirstBaseHrefAndTheLastTargetCount)
{
    Parse("<base href=\"http://a/x/\"><base href=\"http://b/\" target=one><base target=two><p>x");
    EXPECT_EQ(Text(fPage.Doc()->fBaseURL), "http://a/x/");
    EXPECT_EQ(Text(fPage.Doc()->fBaseTarget), "two");
    // Relative URLs later resolve against it.
    Parse("<base href=\"http://a/x/\"><link rel=stylesheet href=s.css>");
    EXPECT_EQ(Sheets(), "1:http://a/x/s.css@1");
}

// Attribute values keep their references in the tree: the URLs and the
// target made of them are the decoded values.
TEST_F(HTMLHeadTest, ReferencesInHeadValuesAreDecodedBeforeUse)
{
    Parse("<base href=\"http://a/x/?p=1&amp;q=2\" target=\"one&amp;two\"><p>x");
    EXPECT_EQ(Text(fPage.Doc()->fBaseURL), "http://a/x/?p=1&q=2");
    EXPECT_EQ(Text(fPage.Doc()->fBaseTarget), "one&two");
    Parse("<base target=\"a&#0;\"><p>x");
    EXPECT_EQ(Text(fPage.Doc()->fBaseTarget), "a&#0;");
    Parse("<link rel=stylesheet href=\"s.css?a=1&amp;b=&#50;\">");
    EXPECT_EQ(Sheets(), "1:http://h/s.css?a=1&b=2@1");
    HTMLParseOptions xhtml;
    xhtml.fType = 11;
    Parse("<?xml-stylesheet href=\"s.css?a=1&amp;b=2\"?><p>x</p>", xhtml);
    EXPECT_EQ(Sheets(), "1:http://h/s.css?a=1&b=2@1");
}

TEST_F(HTMLHeadTest, StyleSheetsOfLinksStyleElementsAndInstructions)
{
    struct Row {
        const char* fName;
        const char* fHTML;
        int32_t fType;
        const char* fSheets;
    };
    const Row rows[] = {
        {"a link", "<link rel=stylesheet href=a.css media=\"screen, print\" title=T>", 10,
         "1:http://h/a.css/T@160"},
        {"alternate stylesheet in any case is kind 65", "<link rel=\"Alternate  STYLESHEET\" href=a.css>", 10,
         "65:http://h/a.css@1"},
        {"a text/plain link is no style sheet", "<link rel=stylesheet type=text/plain href=a.css>", 10, ""},
        {"an unreadable type is accepted", "<link rel=stylesheet type=\"???\" href=a.css>", 10,
         "1:http://h/a.css@1"},
        {"found after the body began", "<p>x<link rel=stylesheet href=a.css>", 10, "129:http://h/a.css@1"},
        {"a style element", "<style media=handheld>p { color: red }</style>", 10, "0:p { color: red }@16"},
        {"an instruction does nothing in HTML", "<?xml-stylesheet href=\"a.css\" type=\"text/css\"?><p>x", 10, ""},
        {"but loads in XHTML", "<?xml-stylesheet href=\"a.css\" alternate=\"yes\"?><p>x</p>", 11,
         "65:http://h/a.css@1"},
        {"a repeated pseudo-attribute loads nothing", "<?xml-stylesheet href=\"a.css\" href=\"b.css\"?><p>x</p>",
         11, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        HTMLParseOptions options;
        options.fType = row.fType;
        Parse(row.fHTML, options);
        EXPECT_EQ(Sheets(), row.fSheets);
    }
}

// A charset switch reads the page again from its start: the sheets of the
// first reading went with its tree and are registered once, by the second.
TEST_F(HTMLHeadTest, ARestartedPageRegistersItsSheetsAndScriptsOnce)
{
    const std::string padding = "<!--" + std::string(5000, '-') + "-->";
    HTMLParseOptions options;
    options.fCharSet = -1;
    // Records the page did not make (owner and element 0), added while the
    // page arrives, stay where they are.
    options.fPiece = 1000;
    options.fScriptUser = &fPage;
    options.fAfterSlice = [](void* user) {
        auto* page = static_cast<HTMLParseHarness*>(user);
        if (page->Slices() != 1)
            return;
        TPageStyleInclusion* other = nullptr;
        EXPECT_EQ(TPageDepot_AddStyleLink(page->StyleSheets(), 0, "http://o/x.css", 14, 1, nullptr, 0, 1, &other), 0);
        EXPECT_NE(TPageDepot_NewPageScript(page->Scripts(), 0), nullptr);
    };
    ASSERT_TRUE(fPage.Parse(padding + "<link rel=stylesheet href=a.css><style>p{}</style>"
                                      "<meta http-equiv=Content-Type content=\"text/html; charset=iso-8859-1\">"
                                      "<link rel=stylesheet href=b.css><p>caf\xE9",
                            options));
    ASSERT_EQ(fPage.Parser()->fBase.fCharSetState.fCharSet, TOVA_CHARSET_ISO_8859_1);
    EXPECT_EQ(Sheets(), "1:http://o/x.css@1 1:http://h/a.css@1 0:p{}@1 1:http://h/b.css@1");
    // So are the scripts: a deferred one would otherwise run once for each reading.
    ASSERT_TRUE(fPage.Parse(padding + "<script defer>d()</script><script>i()</script>"
                                      "<meta http-equiv=Content-Type content=\"text/html; charset=iso-8859-1\"><p>x",
                            options));
    std::string scripts;
    for (const TPageScript* s = fPage.Scripts()->fScripts; s; s = s->fNext) {
        const tova_pix element = tova_pix(s->fElement);
        scripts += std::string(scripts.empty() ? "" : " ") + (s->fDeferred ? "deferred " : "");
        if (element == tova_pix_nil) {
            scripts += "(other)";
            continue;
        }
        scripts += fPage.DumpItem(element, false);
        EXPECT_NE(TPageOutline_IsAncestorOf(&Doc()->fOutline, TPageOutline_Root(&Doc()->fOutline), element), 0);
    }
    EXPECT_EQ(scripts, "(other) deferred script(\"d()\") script(\"i()\")");
}

// The pane is sent on through the browser: the load request waits in its
// queue for the host's yes.
TEST_F(HTMLHeadTest, AnAlternateDocumentLinkSendsAPaneOfThatMedia)
{
    TBrowser* browser = fPage.Browser();
    const WindowedPane windowed(fPage);
    struct Row {
        const char* fName;
        uint32_t fPaneMedia;
        const char* fMedia;
        const char* fHref;
        const char* fRequested;
        int32_t fCharSet = TOVA_CHARSET_UTF_8;  // the page's, and so the request's
    };
    const Row rows[] = {
        {"a handheld pane goes", 1u << 4 | 1u << 7, "handheld", "m.html", "http://h/m.html"},
        {"a pane for all media stays", 1, "handheld", "m.html", "(none)"},
        {"even for a link to all media", 1, "all", "m.html", "(none)"},
        {"a screen pane stays", 1u << 7, "handheld", "m.html", "(none)"},
        {"the document itself is not loaded again", 1u << 4, "handheld", "page.html", "(none)"},
        {"nor is a place in it", 1u << 4, "handheld", "page.html#top", "(none)"},
        {"another query is another document", 1u << 4, "handheld", "page.html?m=1", "http://h/page.html?m=1"},
        {"in the page's own charset", 1u << 4, "handheld", "m.html", "http://h/m.html", TOVA_CHARSET_SHIFT_JIS},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        fPage.Pane()->fMediaSet = row.fPaneMedia;
        HTMLParseOptions options;
        options.fCharSet = row.fCharSet;
        ASSERT_TRUE(fPage.Parse(std::string("<link rel=alternate type=text/html media=") + row.fMedia +
                                    " href=" + row.fHref + ">",
                                options));
        std::string requested = "(none)";
        while (TBrowserCommand* command = TBrowser_CommandFetch(browser, nullptr)) {
            if (command->fType == TOVA_BROWSER_CMD_LOAD) {
                EXPECT_EQ(requested, "(none)") << "one load only";
                EXPECT_EQ(command->fPane, fPage.Pane());
                EXPECT_EQ(command->u.fLoad.fRequest.fURLCharSet, row.fCharSet);
                requested = Text(command->u.fLoad.fRequest.fURL);
            }
            // The window's progress figures are the host's: this browser has none to count down.
            command->fCancelProc = nullptr;
            TBrowser_CommandDrop(browser, command);
        }
        EXPECT_EQ(requested, row.fRequested);
    }
    fPage.Pane()->fMediaSet = 1;
}

TEST_F(HTMLHeadTest, TheFirstTitleNamesThePane)
{
    Parse("<title>  One \n two </title><title>Three</title><p>x");
    ASSERT_NE(fPage.Pane()->fTitle, nullptr);
    EXPECT_EQ(std::string(fPage.Pane()->fTitle), "One two");
    // A document that ends inside its title reads the rest as markup.
    Parse("<title>Lost<p>shown");
    EXPECT_EQ(fPage.Dump(), "html(head(title),body(\"Lost\",p(\"shown\")))");
    ASSERT_NE(fPage.Pane()->fTitle, nullptr);
    EXPECT_EQ(std::string(fPage.Pane()->fTitle), "");
    // Every later unterminated title ends the same way, each read as markup
    // from its start tag on, the page read again only once.
    TovaClearDebugText();
    Parse("<title>A<p>a<title>B<p>b<TITLE>C<b>c</b><p>d");
    const std::string trace = TovaDebugText();
    int32_t rewinds = 0;
    for (size_t at = trace.find("[Trace] tova_html_parser:"); at != std::string::npos;
         at = trace.find("[Trace] tova_html_parser:", at + 1))
        ++rewinds;
    EXPECT_EQ(rewinds, 1);
    EXPECT_EQ(fPage.Dump(), "html(head(title),body(\"A\",p(\"a\",title,\"B\"),p(\"b\",title,\"C\",b(\"c\")),p(\"d\")))");
    EXPECT_EQ(std::string(fPage.Pane()->fTitle), "");
}

// A title a script wrote and never ended has no place in the page's own text
// to go back to: the page is read again as markup from where the script stood,
// so that what follows the script shows instead of vanishing into the title.
TEST_F(HTMLHeadTest, AnUnterminatedTitleAScriptWroteLeavesThePageAfterTheScriptShown)
{
    struct Row {
        const char* fName;
        const char* fHTML;
        const char* fTree;
    };
    const Row rows[] = {
        {"in the body", "<p>a<script>document.write('<title>')</script>after<b>bold</b>",
         "html(head,body(p(\"a\",script(\"document.write('<title>')\"),title,\"after\",b(\"bold\"))))"},
        {"in the head, with text", "<script>document.write('<title>t')</script><p>after",
         "html(head(script(\"document.write('<title>t')\"),title),body(p(\"after\")))"},
        {"one the script ends itself, past an unterminated one of the page",
         "<title>A<p>a<script>document.write('<title>W</ti' + 'tle>')</script>b",
         "html(head(title),body(\"A\",p(\"a\",script(\"document.write('<title>W</ti' + 'tle>')\"),title(\"W\"),"
         "\"b\")))"},
    };
    for (const Row& row : rows) {
        for (const bool speculative : {false, true}) {
            for (const size_t piece : {size_t(0), size_t(1)}) {
                SCOPED_TRACE(row.fName);
                SCOPED_TRACE(speculative ? "speculative" : "plain");
                SCOPED_TRACE(piece);
                HTMLParseOptions options;
                options.fSpeculative = speculative;
                options.fPiece = piece;
                Parse(row.fHTML, options);
                EXPECT_EQ(fPage.Dump(false), row.fTree);
                ASSERT_NE(fPage.Pane()->fTitle, nullptr);
                EXPECT_EQ(std::string(fPage.Pane()->fTitle), "");
            }
        }
    }
}

TEST_F(HTMLHeadTest, AMetaInTheBodyChangesNothing)
{
    Parse("<p>x<meta http-equiv=content-language content=fr>");
    EXPECT_FALSE(fPage.Doc()->fOutline.fContentLanguage);
    // (The sniffer decides the character set here: a fixed one would close the meta for any kind.)
    ASSERT_TRUE(fPage.Parse("<meta http-equiv=Content-Language content=fr><p>x"));
    EXPECT_EQ(Text(fPage.Doc()->fOutline.fContentLanguage), "fr");
}

TEST_F(HTMLHeadTest, TheResponsesContentLanguageIsTheDocumentsUntilAMetaNamesAnother)
{
    static const std::string kDeclaredLate = "<!--" + std::string(5000, '-') +
                                             "--><meta http-equiv=Content-Type content=\"text/html; charset=iso-8859-1\">"
                                             "<p>x";
    struct Row {
        const char* fName;
        const char* fHeaderFields;
        const char* fHTML;
        const char* fLanguage;
    };
    const Row rows[] = {
        {"the header", "Content-Language: ja\r\n", "<p>x", "ja"},
        {"its name in any case, its value as sent", "content-language:  en-GB, fr\r\n", "<p>x", "en-GB, fr"},
        {"a meta in the head replaces it", "Content-Language: ja\r\n",
         "<meta http-equiv=Content-Language content=fr><p>x", "fr"},
        {"one in the body does not", "Content-Language: ja\r\n", "<p>x<meta http-equiv=content-language content=fr>",
         "ja"},
        {"no header, no language", "", "<p>x", "(none)"},
        {"another header is no language", "Content-Location: ja\r\n", "<p>x", "(none)"},
        // Past the sniffer's window, so that the parser reads the page again.
        {"the header's stays when the page is read again in its declared charset", "Content-Language: ja\r\n",
         kDeclaredLate.c_str(), "ja"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        HTMLParseOptions options;
        options.fHeaderFields = row.fHeaderFields;
        ASSERT_TRUE(fPage.Parse(row.fHTML, options));
        EXPECT_EQ(Text(fPage.Doc()->fOutline.fContentLanguage), row.fLanguage);
        fPage.Clear();
    }
}

TEST_F(HTMLHeadTest, ScriptsAreRunAtTheirEndTagUnlessDeferred)
{
    Parse("<p>a<script>one()</script><script defer>two()</script><script src=x.js></script>b");
    TPageScriptContext* scripts = fPage.Scripts();
    int32_t inline_scripts = 0;
    int32_t deferred = 0;
    int32_t external = 0;
    for (const TPageScript* s = scripts->fScripts; s; s = s->fNext) {
        inline_scripts += (s->fState & 3u) == 1;
        external += (s->fState & 3u) == 2;
        deferred += s->fDeferred != 0;
    }
    EXPECT_EQ(inline_scripts, 2);
    EXPECT_EQ(external, 1);
    EXPECT_EQ(deferred, 1);
    EXPECT_EQ(fPage.Parser()->fStartedScripts, 2) << "the inline and the external script, not the deferred one";
    EXPECT_EQ(fPage.Dump(false), "html(head,body(p(\"a\",script(\"one()\"),script(\"two()\"),script,\"b\")))");
}

// A script waits for what the scripts before it asked of the browser: while
// such a command is queued for the pane its element is not made; once the
// command is gone the page goes on from the script.
TEST_F(HTMLHeadTest, AScriptWaitsWhileACommandOfThePanesScriptsIsQueued)
{
    TBrowser* browser = fPage.Browser();
    const WindowedPane windowed(fPage);
    TBrowserCommand alert;
    TBrowserCommand_Initialize(&alert);
    alert.fType = TOVA_BROWSER_CMD_ALERT;
    alert.fPane = fPage.Pane();
    struct Waiting {
        TBrowser* fBrowser;
        TBrowserCommandItem* fItem;
        int fSlices;
    } waiting{browser, TBrowserCommandQueue_Post(&browser->fCommandQueue, &alert, 0), 0};
    ASSERT_NE(waiting.fItem, nullptr);
    HTMLParseOptions options;
    options.fScriptUser = &waiting;
    options.fAfterSlice = [](void* user) {
        auto* w = static_cast<Waiting*>(user);
        if (++w->fSlices == 5 && w->fItem) {
            EXPECT_TRUE(TBrowserCommandQueue_Remove(&w->fBrowser->fCommandQueue, w->fItem, tova_true));
            w->fItem = nullptr;
        }
    };
    Parse("<p>a<script>one()</script>b", options);
    EXPECT_GE(waiting.fSlices, 5);
    EXPECT_EQ(fPage.Dump(false), "html(head,body(p(\"a\",script(\"one()\"),\"b\")))");
}

TEST_F(HTMLHeadTest, ScriptSourcesLoseAClosingCommentLine)
{
    struct Row {
        const char* fName;
        const char* fSource;
        const char* fKept;
    };
    const Row rows[] = {
        {"a last line of only -->", "<!--\na();\n-->\n", "<!--\na();\n"},
        {"two slashes keep it", "<!--\na();\n// -->", "<!--\na();\n// -->"},
        {"one line that begins with <!-- is handed over empty", "<!-- a(); -->", ""},
        {"the same after a line break stays whole", "\n<!-- a(); -->", "\n<!-- a(); -->"},
        {"no comment", "a();\nb();", "a();\nb();"},
        {"too short to end with -->", "->", "->"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        const std::string source = row.fSource;
        const int32_t kept = HTMLHead_TrimComment(source.data(), int32_t(source.size()));
        EXPECT_EQ(source.substr(0, size_t(kept)), row.fKept);
    }
    // The parser hands the trimmed source and the script's line to the depot.
    Parse("<p>\n\n<script>\nrun();\n-->\n</script>");
    TPageScript* script = fPage.Scripts()->fScripts;
    ASSERT_NE(script, nullptr);
    ASSERT_EQ(HTMLHead_ScriptSource(TNetDoc_Parser(fPage.Doc()), script, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(fPage.Scripts()->fLastSource, size_t(fPage.Scripts()->fLastSourceLength)), "\nrun();\n");
    EXPECT_EQ(fPage.Scripts()->fLastSourceLine, 3);
}

}  // namespace
