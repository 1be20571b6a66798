// A page's script searches its document by name and asks whether it has
// the focus.
#include "tova/libwww/dom/tests/dom_script_page_support.h"

#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

using DOMSearchTest = DOMScriptPageTest;

TEST_F(DOMSearchTest, NamedElementsAreALiveListOfTheDocument)
{
    Open("http://a.example/n.html",
         "<form><input name=q><input name=Q><input id=q></form><p name=q>p</p><a name=other>o</a>");
    const ScriptRow rows[] = {
        // By the name attribute alone, as it is spelt, in document order.
        {"var q = document.getElementsByName('q'); q.length + ',' + q[0].nodeName + ',' + q[1].nodeName",
         "2,INPUT,P"},
        {"document.getElementsByName('q') === q", "true"},
        {"document.getElementsByName('none').length", "0"},
        {"document.getElementsByName()", "undefined"},
        {"typeof document.getElementsByTagName('p')[0].getElementsByName", "undefined"},
        // The only window's only pane has the focus.
        {"document.hasFocus()", "true"},
    };
    ExpectScripts(rows);
}

TEST_F(DOMSearchTest, ListsAndMapsGiveTheirItemsByPosition)
{
    Open("http://a.example/i.html",
         "<p title=t lang=l>p</p><input name=c>");
    Run("var ps = document.getElementsByTagName('p'); var p = ps[0];"
        "var inputs = document.getElementsByTagName('input');");
    const ScriptRow rows[] = {
        {"ps.item(0) === p", "true"},
        {"ps.item(1) + ',' + ps.item(-1)", "null,null"},
        {"ps.item()", "undefined"},
        {"document.getElementsByTagName('em').item(0)", "null"},
        // However long the name, the answer is a list (of nothing here).
        {"var long = new Array(101).join('n'); document.getElementsByTagName(long).length + ','"
         " + document.getElementsByTagNameNS(null, long).length",
         "0,0"},
        // A map by the order of its attributes.
        {"p.attributes.item(0).name + p.attributes.item(1).name + ',' + p.attributes.item(2)", "titlelang,null"},
        {"typeof p.attributes.namedItem + ',' + typeof p.item", "undefined,undefined"},
    };
    ExpectScripts(rows);
}

TEST_F(DOMSearchTest, AnHTMLDocumentsTagListIsACollectionByIdNameOrPosition)
{
    Open("http://a.example/c.html", "<input name=c id=x><input name=d id=2><input id=q name=x>");
    Run("var ins = document.getElementsByTagName('input');");
    const ScriptRow rows[] = {
        {"String(ins) + ',' + String(document.documentElement.getElementsByTagName('input'))",
         "[object HTMLCollection],[object HTMLCollection]"},
        // An id wins over an earlier element's name.
        {"ins.namedItem('x').getAttribute('name') + ins.namedItem('d').getAttribute('name')", "cd"},
        {"ins.namedItem('none') + ',' + ins.namedItem()", "null,undefined"},
        // A numeral is an id first, a position only when nothing bears it.
        {"ins.item('2').getAttribute('name') + ins.item('1').getAttribute('name')", "dd"},
        // A text that names nothing is read as a number too: position 0.
        {"ins.item(2).getAttribute('id') + ins.item('q').getAttribute('name') + ins.item('none').getAttribute('id')",
         "qxx"},
    };
    ExpectScripts(rows);
}

// A tag-name list compares the whole name and namespace, however long: a
// long name is no other element's shorter one.
TEST_F(DOMSearchTest, ATagNameListMatchesTheWholeNameAndNamespaceAtAnyLength)
{
    const std::string n63(63, 'x'), n70(70, 'x'), uri = "http://e.example/" + std::string(300, 'n');
    Open("http://a.example/t.html",
         ("<div id=d><" + n63 + " id=short>a</" + n63 + "><" + n70 + " id=long>b</" + n70 + "></div>").c_str());
    Run(("var d = document.getElementById('d'); var e = document.createElementNS('" + uri +
         "', 'q:e'); e.setAttribute('id', 'ns'); d.appendChild(e); 1")
            .c_str());
    const struct {
        std::string fSource;
        const char* fResult;
    } rows[] = {
        {"var l = d.getElementsByTagName('" + n70 + "'); l.length + ',' + l[0].id", "1,long"},
        {"var l = d.getElementsByTagName('" + n63 + "'); l.length + ',' + l[0].id", "1,short"},
        {"d.getElementsByTagName('" + std::string(80, 'x') + "').length", "0"},
        {"var l = d.getElementsByTagNameNS('" + uri + "', 'e'); l.length + ',' + l[0].getAttribute('id')", "1,ns"},
        {"d.getElementsByTagNameNS('" + uri.substr(0, 255) + "', 'e').length", "0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fSource);
        EXPECT_EQ(Run(row.fSource.c_str()), row.fResult);
    }
}

// A live list read while the page is still parsed finds what is there, and
// the elements the parser adds later once they come. A timer reading the
// page meanwhile does not wait for the parser: the page's next script could
// not run while it waited, and the page would stop.
// A timer's read of what the parser is still filling waits for the parser;
// the page's next inline script, which the parser meets meanwhile, runs
// first, and the page ends. The page's own scripts read what is there.
TEST_F(DOMSearchTest, ATimersReadWhileThePageIsParsedWaitsForTheParser)
{
    struct Row {
        const char* fTimer;  // the timer's read, its value kept in `seen`
        const char* fSeen;   // `seen` once the page has ended
    };
    const Row rows[] = {
        {"seen = ps.length;", "4"},
        {"seen = typeof document.f + document.getElementById('late').id;", "objectlate"},
        {"seen = d.innerHTML.split('<\\/script>').length;", "3"},
        {"seen = typeof window.pic;", "object"},
        {"seen = new XMLSerializer().serializeToString(d).split('<\\/script>').length;", "3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fTimer);
        const std::string start =
            std::string("<html><body><p>a</p><div id=d><p>b</p><script>var ps = document.getElementsByTagName('p');"
                        "var d = document.getElementById('d'); var kids = d.childNodes;"
                        "var own = ps.length + '|' + kids.length + '|' + document.getElementById('late') + '|' +"
                        " new XMLSerializer().serializeToString(d).indexOf('<p>b</p>');"
                        "var seen = 'none'; setTimeout(function () { ") +
            row.fTimer + " }, 0);</script>";
        TContent* arriving =
            LoadArriving("http://a.example/s.html", TOVA_MIMEID_TEXT_HTML, start.c_str(), TOVA_CHARSET_UTF_8);
        ASSERT_NE(arriving, nullptr);
        RunRounds(50);
        fScripts = fRoot->fScriptContext;
        ASSERT_NE(fScripts, nullptr);
        EXPECT_EQ(Run("own + '|' + seen"), "2|2|null|12|none");
        // Until the page's data comes the waiting timer lets the host rest.
        EXPECT_GT(TBrowser_AllProgress(&fBrowser), 0) << "the waiting read asks to be run again at once";
        const char rest[] = "<p id=late>c</p><script>var next = ps.length + '|' + kids.length;</script></div>"
                            "<form name=f></form><img name=pic><p>e</p></body></html>";
        ASSERT_TRUE(TContent_WriteData(arriving, rest, int32_t(sizeof(rest) - 1)));
        TContent_EndWrite(arriving);
        RunRounds(100);
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(Run("next + '|' + seen + '|' + ps.length + '|' + kids.length + '|' + ps[2].id"),
                  std::string("3|4|") + row.fSeen + "|4|4|late");
    }
}

// A click's handler that reads what the parser is still filling waits for
// the parser as a timer does, its event with it: the host rests meanwhile,
// whether the handler broke in its first slice or in one it ran on in.
TEST_F(DOMSearchTest, AHandlersReadWhileThePageIsParsedLetsTheHostRest)
{
    struct Row {
        const char* fRead;  // the handler's read, its value kept in `seen`
        const char* fSeen;  // `seen` once the page has ended
    };
    // The handler's names are looked up through its element and the
    // document, which may still be given an element of each name: the
    // lookup itself waits, and the handler ends with what it read.
    const Row rows[] = {
        {"seen = typeof document.f;", "object"},
        {"for (var i = 0; i < 100000; ++i) {} seen = typeof document.f;", "object"},
        {"seen = ps.length;", "3"},
        {"try { seen = typeof document.f; } catch (e) { seen = 'caught'; }", "object"},
        {"seen = typeof f;", "object"},
        {"seen = typeof f + (typeof nothere);", "objectundefined"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fRead);
        const std::string start = std::string("<html><body><p id=a onclick=\"") + row.fRead +
                                  "\">a</p><div id=d><p>b</p><script>var seen = 'none';"
                                  " var ps = document.getElementsByTagName('p');</script>";
        TContent* arriving =
            LoadArriving("http://a.example/h.html", TOVA_MIMEID_TEXT_HTML, start.c_str(), TOVA_CHARSET_UTF_8);
        ASSERT_NE(arriving, nullptr);
        RunRounds(50);
        fScripts = fRoot->fScriptContext;
        ASSERT_NE(fScripts, nullptr);
        // A click on the paragraph, as the user's comes: queued for the next round.
        TPageEventRecord click{};
        click.fEventType = TPageEventType_Of(TOVA_PAGEEVENT_TYPEID_CLICK);
        click.fFlags = click.fEventType->fFlags;
        click.fTarget = TPageEditor_ElementOfDocNode(&TBrowserPane_PageLayout(fRoot)->fEditor,
                                                     TBrowserPane_GetElementById(fRoot, "a", 1, nullptr));
        ASSERT_NE(click.fTarget, 0u);
        ASSERT_EQ(TPageDepot_PostEvent(TBrowserPane_PageDepot(fRoot), &click, tova_pix_nil), 1);
        // The round that runs its first slice, and one that runs it on.
        for (const int32_t rounds : {0, 5}) {
            RunRounds(rounds);
            const int32_t wait = TBrowser_AllProgress(&fBrowser);
            EXPECT_GT(wait, 0) << "the waiting handler asks to be run again at once, after " << rounds;
            EXPECT_LE(wait, TOVA_PAGESCRIPT_WAIT_MS) << "the handler is not looked at again, after " << rounds;
        }
        EXPECT_EQ(Run("seen"), "none");
        const char rest[] = "</div><form name=f></form><p>c</p></body></html>";
        ASSERT_TRUE(TContent_WriteData(arriving, rest, int32_t(sizeof(rest) - 1)));
        TContent_EndWrite(arriving);
        RunRounds(100);
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(Run("seen"), row.fSeen);
    }
}

// A single look-up takes the first item of one walk under its node, as the
// walk's list would give it first, and keeps no list.
TEST_F(DOMSearchTest, FindOneGivesWhatTheWalksListWouldGiveFirst)
{
    Open("http://a.example/f.html", "<div id=d><p>a</p><form id=f><input name=x><input id=y><img name=m></form>"
                                    "<span name=n>s</span></div>");
    TJSThread* thr = fScripts->fSetupThread;
    const auto global = [&](const char* name) {
        TJSValue v;
        EXPECT_TRUE(TJSObject_GetCS(thr, TJSContext_GlobalObject(fScripts->fJSContext), name, &v));
        return v.fKind == JS_PRM_OBJECT ? TJSObject(v.fWord1) : TJSObject(0);
    };
    Run("var d = document.getElementById('d'), f = document.getElementById('f'); 1");
    const TJSObject d = global("d");
    const TJSObject f = global("f");
    const struct {
        TJSObject fNode;
        int16_t fMode;
        const char* fFirst;
        const char* fSecond;
        const char* fWanted;
    } rows[] = {
        {d, TOVA_DOM_TRAVERSE_MODE_TAG, "input", nullptr, "d.getElementsByTagName('input')[0]"},
        {d, TOVA_DOM_TRAVERSE_MODE_TAGNAME, "SPAN", nullptr, "d.getElementsByTagName('span')[0]"},
        {d, TOVA_DOM_TRAVERSE_MODE_TAGNAME, nullptr, nullptr, "d.getElementsByTagName('p')[0]"},
        {d, TOVA_DOM_TRAVERSE_MODE_TAGNAME, "span", "urn:none", "null"},
        {d, TOVA_DOM_TRAVERSE_MODE_ELEMENT_CHILDREN, nullptr, nullptr, "d.firstChild"},
        {d, TOVA_DOM_TRAVERSE_MODE_ATTR, "n", nullptr, "d.getElementsByTagName('span')[0]"},
        {f, TOVA_DOM_TRAVERSE_MODE_INPUT, "y", nullptr, "document.getElementById('y')"},
        {f, TOVA_DOM_TRAVERSE_MODE_INPUT, nullptr, nullptr, "f.elements[0]"},
        {f, TOVA_DOM_TRAVERSE_MODE_FORM_IMAGE, nullptr, nullptr, "d.getElementsByTagName('img')[0]"},
        {d, TOVA_DOM_TRAVERSE_MODE_TAG, "table", nullptr, "null"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fWanted);
        Run((std::string("var wanted = ") + row.fWanted + "; 1").c_str());
        TJSObject found = 1;
        ASSERT_EQ(TDOMList_FindOne(thr, row.fNode, row.fMode, row.fFirst, row.fSecond, &found), 0);
        EXPECT_EQ(found, global("wanted"));
    }
}

}  // namespace
