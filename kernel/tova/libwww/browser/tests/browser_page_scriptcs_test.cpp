// Scripts of pages in sets other than Shift_JIS see the page's texts as the
// page has them: counted, compared and escaped by one rule.
#include <iterator>
#include <string>
#include <vector>

#include "tova/libwww/browser/tests/laid_out_support.h"
#include "tova/libwww/browser/tests/served_page_support.h"
#include "tova/libwww/depot/tova_page_depot_submit.h"

namespace {

using ScriptCharsetTest = ServedPageTest;

// A Japanese text of the page read by an inline script, by an external one
// that comes in UTF-8 as its element says and by the body's load handler,
// which is kept in the page's own bytes, on a page of each set.
TEST_F(ScriptCharsetTest, AScriptReadsThePagesTextsInTheSetItRunsIn)
{
    struct Row {
        const char* fSet;
        std::string fText;   // "元の文" in the page's set
        std::string fNichi;  // "日" in the page's set
    } const rows[] = {
        {"Shift_JIS", "\x8C\xB3\x82\xCC\x95\xB6", "\x93\xFA"},
        {"UTF-8", "\xE5\x85\x83\xE3\x81\xAE\xE6\x96\x87", "\xE6\x97\xA5"},
        {"EUC-JP", "\xB8\xB5\xA4\xCE\xCA\xB8", "\xC6\xFC"},
        {"ISO-2022-JP", "\x1B\x24\x42\x38\x35\x24\x4E\x4A\x38\x1B\x28\x42", "\x1B\x24\x42\x46\x7C\x1B\x28\x42"},
    };
    const std::string external = "document.title += ' ' + (document.getElementById('a').firstChild.nodeValue == "
                                 "'\xE5\x85\x83\xE3\x81\xAE\xE6\x96\x87');";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSet);
        const std::string page =
            std::string("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=") + row.fSet +
            "\"></head><body onload=\"document.title += ' ' + ('" + row.fText +
            "' == document.getElementById('a').firstChild.nodeValue)\"><p id=\"a\">" + row.fText +
            "</p><script>var t = document.getElementById('a').firstChild.nodeValue;"
            "document.title = t.length + ' ' + (t == '" + row.fText + "') + ' ' + ('\\u65e5' == '" + row.fNichi +
            "');</script><script src=\"/s.js\" charset=\"UTF-8\"></script></body></html>";
        TovaTestPageServer server(TovaTestPageServer::Pages{{"/p", page}, {"/s.js", external}});
        ASSERT_TRUE(Show(server, "/p"));
        ASSERT_NE(fRoot->fTitle, nullptr);
        EXPECT_EQ(std::string(fRoot->fTitle), "3 true true true true");
    }
}

// The page keeps its attribute values as its own bytes: a script reads them,
// looks elements up by them and writes them in the set it runs in, and what
// it wrote is matched by the page's rules as the page's own values are.
TEST_F(ScriptCharsetTest, AScriptReadsAndWritesAttributeValuesInTheSetItRunsIn)
{
    struct Row {
        const char* fSet;
        std::string fKanji;  // "漢字" in the page's set
        std::string fNihon;  // "日本"
        const char* fQuery;  // "日本" in a URL the page links to
    } const rows[] = {
        {"Shift_JIS", "\x8A\xBF\x8E\x9A", "\x93\xFA\x96\x7B", "%93%FA%96{"},
        {"UTF-8", "\xE6\xBC\xA2\xE5\xAD\x97", "\xE6\x97\xA5\xE6\x9C\xAC", "%E6%97%A5%E6%9C%AC"},
        {"EUC-JP", "\xB4\xC1\xBB\xFA", "\xC6\xFC\xCB\xDC", "%C6%FC%CB%DC"},
        // How a URL keeps a shift of sets is the URL maker's business.
        {"ISO-2022-JP", "\x1B\x24\x42\x34\x41\x3B\x7A\x1B\x28\x42", "\x1B\x24\x42\x46\x7C\x4B\x5C\x1B\x28\x42",
         nullptr},
    };
    // Each check is one letter of the title, in order: t when it held.
    struct Check {
        const char* fWhat;
        const char* fScript;
    } const checks[] = {
        {"className", "r.className == K"},
        {"getAttribute", "r.getAttribute('title') == K"},
        {"a reflected attribute", "r.title == K"},
        {"the id", "r.id == K"},
        {"an attribute node", "r.getAttributeNode('lang').value == K"},
        {"getAttributeNS", "r.getAttributeNS(null, 'dir') == K"},
        {"getElementsByName", "document.getElementsByName(K).length == 1"},
        {"getElementById", "document.getElementById(K) == r"},
        {"setAttribute read back", "(p[1].setAttribute('class', N), p[1].getAttribute('class') == N)"},
        {"className read back", "(p[2].className = N, p[2].className == N)"},
        {"setAttributeNS read back",
         "(p[3].setAttributeNS(null, 'class', N), p[3].getAttributeNS(null, 'class') == N)"},
        {"an attribute node's value read back",
         "(p[4].setAttribute('class', 'x'), p[4].getAttributeNode('class').value = N, "
         "p[4].getAttribute('class') == N)"},
        {"a reflected attribute read back", "(p[5].title = N, p[5].title == N)"},
        {"the markup of a page's value", "w.innerHTML == '<b title=\"' + K + '\">w</b>'"},
        {"the markup of a written value",
         "(e = document.createElement('i'), e.setAttribute('title', N), w.appendChild(e), "
         "w.innerHTML == '<b title=\"' + K + '\">w</b><i title=\"' + N + '\"></i>')"},
        {"a link's URL as the page's", "(b.setAttribute('href', '/q?' + N), b.href == a.href)"},
        {"the window's property of the id", "window[K] == r"},
    };
    std::string script;
    for (const Check& check : checks) script += "t += (" + std::string(check.fScript) + ") ? 't' : 'f';";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSet);
        const std::string page =
            std::string("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=") + row.fSet +
            "\"><style>." + row.fNihon + " { color: #ff0000 }</style></head><body>"
            "<p id=\"" + row.fKanji + "\" class=\"" + row.fKanji + "\" title=\"" + row.fKanji + "\" lang=\"" +
            row.fKanji + "\" dir=\"" + row.fKanji + "\">r</p><p>1</p><p>2</p><p>3</p><p>4</p><p>5</p><a name=\"" +
            row.fKanji + "\" href=\"/q?" + row.fNihon + "\">n</a><a>m</a><div id=\"w\"><b title=\"" + row.fKanji +
            "\">w</b></div><script>var a = document.getElementsByTagName('a')[0], b = document.getElementsByTagName('a')[1], "
            "w = document.getElementById('w');var K = '" + row.fKanji + "', N = '" + row.fNihon +
            "', t = '', e, p = document.getElementsByTagName('p'), r = p[0];" + script +
            "document.title = t + ' ' + a.href;</script></body></html>";
        TovaTestPageServer server(TovaTestPageServer::Pages{{"/p", page}});
        ASSERT_TRUE(Show(server, "/p"));
        ASSERT_NE(fRoot->fTitle, nullptr);
        const std::string title = fRoot->fTitle;
        for (size_t i = 0; i < std::size(checks); ++i)
            EXPECT_EQ(i < title.size() ? title[i] : '?', 't') << checks[i].fWhat;
        if (row.fQuery) {
            EXPECT_EQ(title.substr(title.find(' ') + 1), server.URL("/q?") + row.fQuery);
        }
        // The first keeps the page's colour; the next four took the class by each way of writing it.
        std::vector<uint32_t> colours;
        for (const tova_pix p : LaidOutElementsOf(fRoot, TOVA_HTML_TAG_P)) colours.push_back(LaidOutColour(fRoot, p));
        ASSERT_EQ(colours.size(), 6u);
        colours.pop_back();
        const uint32_t red = 0xFF0000;
        EXPECT_NE(colours[0], red);
        EXPECT_EQ(colours, std::vector<uint32_t>({colours[0], red, red, red, red}));
    }
}

// A value a script gives a control that keeps it as its attribute (a hidden
// field, a button), and a name it gives by the attribute, are held as the
// control's texts are: the script reads back what it wrote, and the form
// sends it in the page's set.
TEST_F(ScriptCharsetTest, AValueAScriptGivesAControlIsSentInThePagesSet)
{
    struct Row {
        const char* fSet;
        std::string fKanji;  // "変更" in the page's set
        const char* fQuery;  // and as the form sends it
    } const rows[] = {
        {"Shift_JIS", "\x95\xCF\x8D\x58", "%95%CF%8DX"},
        {"UTF-8", "\xE5\xA4\x89\xE6\x9B\xB4", "%E5%A4%89%E6%9B%B4"},
        {"EUC-JP", "\xCA\xD1\xB9\xB9", "%CA%D1%B9%B9"},
        {"ISO-2022-JP", "\x1B\x24\x42\x4A\x51\x39\x39\x1B\x28\x42", "%1B%24BJQ99%1B%28B"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSet);
        const std::string page =
            std::string("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=") + row.fSet +
            "\"></head><body><form name=\"f\" action=\"/sent\"><input type=\"hidden\" name=\"h\" value=\"x\">"
            "<input type=\"hidden\" name=\"n\" value=\"1\">"
            "<input type=\"submit\" name=\"b\" value=\"x\"></form><script>var K = '" + row.fKanji +
            "', f = document.f; f.h.value = K; f.b.setAttribute('value', K);"
            "document.title = (f.h.value == K) + ' ' + (f.b.value == K); f.n.setAttribute('name', K);"
            "</script></body></html>";
        const std::string sent = std::string("/sent?h=") + row.fQuery + "&" + row.fQuery + "=1&b=" + row.fQuery;
        TovaTestPageServer server(TovaTestPageServer::Pages{{"/p", page}, {sent, "<html><body>sent</body></html>"}});
        ASSERT_TRUE(Show(server, "/p"));
        ASSERT_NE(fRoot->fTitle, nullptr);
        EXPECT_EQ(std::string(fRoot->fTitle), "true true");
        // Sent by its button.
        const tova_pix button = TTree_LastChild(&Depot()->fTree, PageForm());
        TPageDepot_SubmitFormToPane(Depot(), PageForm(), button, tova_false, 0, 0, tova_false, nullptr);
        RunUntilRequests(server, 2);
        EXPECT_TRUE(Asked(server, sent)) << server.Requests().back();
    }
}

}  // namespace
