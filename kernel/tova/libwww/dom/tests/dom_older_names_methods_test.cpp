// The BREK08-2nd handsets' names and methods: what a window and a document
// name, the methods only named, item() by position and hasFeature(), each
// beside what the newest handsets answer to the same script.
#include "tova/libwww/dom/tests/dom_script_page_support.h"

#include <vector>

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

std::vector<int32_t>* gCodes = nullptr;

class DOMOlderNamesMethodsTest : public DOMScriptPageTest {
protected:
    // The older handsets' methods, whose too few arguments and methods not
    // carried out go into `codes` until the test ends.
    TDOMBindClass* HearMethodEvents(std::vector<int32_t>* codes)
    {
        gCodes = codes;
        TDOMBindClass* klass = fHeard = fScripts->fDOMBind->fClass;
        klass->fFlags |= TOVA_DOM_CLASS_OLDER_METHODS;
        klass->fEventHook = [](TDOMBind*, int32_t code, uintptr_t, uintptr_t) {
            if (code == TOVA_DOM_EVENT_NO_METHOD || code == TOVA_DOM_EVENT_TOO_FEW_ARGUMENTS)
                gCodes->push_back(code);
        };
        return klass;
    }
    void TearDown() override
    {
        if (fHeard) {
            fHeard->fEventHook = nullptr;
            fHeard->fFlags &= ~TOVA_DOM_CLASS_OLDER_METHODS;
        }
        gCodes = nullptr;
        DOMScriptPageTest::TearDown();
    }
    TDOMBindClass* fHeard = nullptr;
    struct Row {
        const char* fSource;
        const char* fNewest;
        const char* fOlder;
    };
    // Each row on the page as the newest handsets run it, then as the older.
    template <size_t N>
    void ExpectBoth(const char* page, uint32_t flag, const Row (&rows)[N])
    {
        for (const bool older : {false, true}) {
            SCOPED_TRACE(older ? "older" : "newest");
            Open("http://a.example/o.html", page);
            if (HasFatalFailure())
                return;
            TDOMBindClass* klass = fScripts->fDOMBind->fClass;
            klass->fFlags = older ? klass->fFlags | flag : klass->fFlags & ~flag;
            for (const Row& row : rows) {
                SCOPED_TRACE(row.fSource);
                EXPECT_EQ(Run(row.fSource), older ? row.fOlder : row.fNewest);
                RunWindow();
            }
            klass->fFlags &= ~flag;
        }
    }
};

TEST_F(DOMOlderNamesMethodsTest, AWindowAndADocumentNameTheirElementsByKind)
{
    const Row rows[] = {
        {"typeof XMLHttpRequest + typeof XSLTProcessor", "functionboolean", "undefinedundefined"},
        {"typeof Image + typeof Option + typeof new Image().nodeName", "functionfunctionstring",
         "functionfunctionstring"},
        // Two forms of one name: the first, not a collection of both.
        {"document.two.length + ',' + document.two.nodeName", "2,undefined", "0,FORM"},
        {"window.two.nodeName", "FORM", "FORM"},
        // A control by name: the window's, not the document's.
        {"window.q.nodeName + ',' + typeof document.q", "INPUT,undefined", "INPUT,undefined"},
        // A kind no column names by name: the next of the name answers.
        {"window.late.nodeName + ',' + document.late.nodeName", "IMG,IMG", "IMG,IMG"},
        {"typeof window.plain + ',' + typeof document.plain", "undefined,undefined", "undefined,undefined"},
        // By id: any element on the window, a picture alone on the document.
        {"window.block.nodeName + ',' + typeof document.block", "DIV,undefined", "DIV,undefined"},
        {"window.pic.nodeName + ',' + document.pic.nodeName", "IMG,IMG", "IMG,IMG"},
        {"window.fid.nodeName + ',' + typeof document.fid", "FORM,undefined", "FORM,undefined"},
        // An inline frame gives its window on both, by name; by id on the window only.
        {"typeof window.fr.nodeName + ',' + typeof document.fr.nodeName", "undefined,undefined",
         "undefined,undefined"},
        {"typeof window.frid.nodeName + ',' + typeof document.frid", "undefined,undefined", "undefined,undefined"},
        // An inline frame a script adds has its window at once.
        {"var made = document.createElement('iframe'); made.setAttribute('name', 'nf'); document.body.appendChild(made);"
         "typeof window.nf + ',' + (window.nf === null)",
         "object,false", "object,false"},
        // A method's name stays the method's.
        {"typeof document.write", "function", "function"},
    };
    ExpectBoth("<form name=f1><input name=q></form><form name=two id=fid></form><form name=two></form>"
               "<div name=plain id=block>d</div><div name=late></div><img name=late src=a.gif>"
               "<img id=pic src=b.gif><iframe name=fr id=frid src=about:blank></iframe>",
               TOVA_DOM_CLASS_OLDER_NAMES, rows);
}

TEST_F(DOMOlderNamesMethodsTest, AFormNamesItsControlsAndAListItsItems)
{
    const Row rows[] = {
        // One control of the name, two, a picture of the form's.
        {"var f = document.f; f.q.name + ',' + f.two.length + ',' + typeof f.pic", "q,2,object", "q,2,undefined"},
        // A form's collection names its first control of the name, as any.
        {"f.elements.two.length + ',' + f.elements.two.name + ',' + typeof f.elements.pic", "2,undefined,object",
         "undefined,two,undefined"},
        // A node list names its items by id, then by name.
        {"var ps = document.body.childNodes; typeof ps.pid + ',' + typeof ps.pname", "undefined,undefined",
         "object,object"},
        {"document.forms[0].elements.length", "3", "3"},
        {"var s = document.getElementById('s'); s.options.selectedIndex + ',' + s.options.o2.text", "1,b", "1,b"},
    };
    ExpectBoth("<form name=f><input name=q><input name=two><input name=two><img name=pic src=a.gif></form>"
               "<p id=pid>1</p><p name=pname>2</p>"
               "<select id=s><option>a</option><option id=o2 selected>b</option></select>",
               TOVA_DOM_CLASS_OLDER_NAMES, rows);
}

TEST_F(DOMOlderNamesMethodsTest, AFormsControlsRunToItsEndMarkerOutsideTheForm)
{
    const Row rows[] = {
        {"var f = document.forms[0]; f.elements.length", "3", "3"},
        {"[f.elements[0].name, f.elements[2].name, f[1].name, f.b.name].join()", "a,c,b,b", "a,c,b,b"},
        {"f.elements[2].parentNode === f", "false", "false"},
    };
    ExpectBoth("<div><form name=f><input name=a></div><input name=b><p><input name=c></p></form><input name=d>",
               TOVA_DOM_CLASS_OLDER_NAMES, rows);
}

TEST_F(DOMOlderNamesMethodsTest, ItemPicksByPositionAndHasFeatureKnowsHTMLOne)
{
    const Row rows[] = {
        {"document.images.item('3').id", "3", "fourth"},
        {"document.images.item(3).id + document.images.item('x1').id", "fourthx1", "fourth3"},
        {"document.getElementsByTagName('img').item('3').id", "3", "fourth"},
        {"var i = document.implementation; [i.hasFeature('HTML', '1.0'), i.hasFeature('html', '1.0'),"
         " i.hasFeature('HTML', '2.0'), i.hasFeature('HTML', ''), i.hasFeature('Core', '1.0'),"
         " i.hasFeature('XML', '1.0'), i.hasFeature('HTML', undefined), i.hasFeature('HTML')].join()",
         "true,true,true,true,false,false,false,false", "true,true,false,true,false,false,false,false"},
    };
    ExpectBoth("<img id=3 src=a.gif><img id=x1 src=a.gif><img id=x2 src=a.gif><img id=fourth src=a.gif>",
               TOVA_DOM_CLASS_OLDER_METHODS, rows);
}

// Three two-byte characters of the page's Shift_JIS text.
TEST_F(DOMOlderNamesMethodsTest, TheOlderTextMethodsCountBytesAndAnAttributeAsksItsElement)
{
    const Row rows[] = {
        {"var t = document.getElementById('j').firstChild; t.substringData(0, 2)", "\x82\xa0\x82\xa2", "\x82\xa0"},
        {"t.substringData(1, 2)", "\x82\xa2\x82\xa4", "\xa0\x82"},
        {"try { t.substringData(6, 1) } catch (e) { 'code ' + e.code }", "code 1", ""},
        {"try { t.substringData(7, 1) } catch (e) { 'code ' + e.code }", "code 1", "code 1"},
        {"t.deleteData(0, 2); t.data", "\x82\xa4", "\x82\xa2\x82\xa4"},
        {"t.insertData(1, 'x'); t.data", "\x82\xa4x", "\x82x\xa2\x82\xa4"},
        {"t.appendData('z'); t.data", "\x82\xa4xz", "\x82x\xa2\x82\xa4z"},
        // An attribute's children are its element's on the older handsets.
        {"var j = document.getElementById('j'); [j.attributes[0].hasChildNodes(), j.hasChildNodes(),"
         " document.getElementById('e').attributes[0].hasChildNodes()].join()",
         "false,true,false", "true,true,false"},
    };
    ExpectBoth("<p id=j>\x82\xa0\x82\xa2\x82\xa4</p><p id=e></p>", TOVA_DOM_CLASS_OLDER_METHODS, rows);
}

// What the handsets share with the newest: the constructors' attributes
// and state, and one listener for one function added twice; and the
// event names the older handsets listen for.
TEST_F(DOMOlderNamesMethodsTest, ConstructorsAndListeners)
{
    const Row rows[] = {
        {"var i = new Image(10, 20); i.getAttribute('width') + 'x' + i.getAttribute('height')", "10x20", "10x20"},
        {"var o = new Option('t', 'v', false, true); [o.text, o.value, o.selected, o.defaultSelected].join()",
         "t,v,true,false", "t,v,true,false"},
        {"var n = 0, b = document.getElementById('b'); function f() { ++n; } b.addEventListener('click', f, false);"
         "b.addEventListener('click', f, false); b.click(); n",
         "1", "1"},
        // A name the older handsets' table lacks gets no listener.
        {"var m = 0; function g() { ++m; } b.addEventListener('custom', g, false); b.addEventListener('click', g, false);"
         "var e = document.createEvent('Events'); e.initEvent('custom', true, true); b.dispatchEvent(e); b.click(); m",
         "2", "1"},
    };
    ExpectBoth("<input type=button id=b value=b>", TOVA_DOM_CLASS_OLDER_NAMES | TOVA_DOM_CLASS_OLDER_METHODS, rows);
}

TEST_F(DOMOlderNamesMethodsTest, TheMethodsOnlyNamedTellTheHost)
{
    Open("http://a.example/m.html", "<p id=p title=t>x</p><select id=s><option>o</option></select>");
    std::vector<int32_t> codes;
    TDOMBindClass* klass = HearMethodEvents(&codes);
    Run("var p = document.getElementById('p'); var t = p.firstChild; var m = p.attributes;"
        "var s = document.getElementById('s');");
    struct Call {
        const char* fSource;
        const char* fResult;
        std::vector<int32_t> fCodes;
    };
    const Call calls[] = {
        {"s.add(new Option('n'), null) + ',' + s.options.length", "undefined,1", {4}},
        {"p.cloneNode(true)", "undefined", {4}},
        {"document.createAttribute('a')", "undefined", {4}},
        {"document.createCDATASection('a')", "undefined", {4}},
        {"document.createComment('a')", "undefined", {4}},
        {"document.createDocumentFragment()", "undefined", {4}},
        {"p.detachEvent('onclick')", "undefined", {5, 4}},
        {"window.detachEvent('onload', function () {})", "undefined", {4}},
        {"p.hasAttribute('none') + ',' + p.hasAttributes()", "true,true", {4, 4}},
        {"p.normalize()", "undefined", {4}},
        {"p.removeAttribute('title') + ',' + p.getAttribute('title')", "undefined,t", {4}},
        {"p.removeAttributeNode(m[0]) + ',' + m.length", "undefined,2", {4}},
        {"m.removeNamedItem('title') + ',' + m.length", "undefined,2", {4}},
        {"p.setAttributeNode()", "undefined", {5, 4}},
        {"m.setNamedItem(m[0])", "undefined", {4}},
        {"t.splitText(0) + ',' + p.childNodes.length", "undefined,1", {4}},
        // The window's moves and sizes answer undefined; home() goes on and tells.
        {"[moveBy(1), moveTo(1, 2), resizeBy(1, 2), resizeTo(1)].join()", ",,,", {5, 4, 4, 4, 5, 4}},
        {"home()", "undefined", {4}},
        {"try { enableExternalCapture() } catch (e) { e.message }", "enableExternalCapture is not a function.", {4}},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.fSource);
        codes.clear();
        EXPECT_EQ(Run(call.fSource), call.fResult);
        EXPECT_EQ(codes, call.fCodes);
        RunWindow();
    }
    klass->fFlags &= ~TOVA_DOM_CLASS_OLDER_METHODS;
    codes.clear();
    // The newest handsets carry them out.
    EXPECT_EQ(Run("p.hasAttribute('none') + ',' + p.cloneNode(false).nodeName"), "false,P");
    EXPECT_EQ(codes, std::vector<int32_t>{});
}

TEST_F(DOMOlderNamesMethodsTest, ClearBlanksTheOlderHandsetsPage)
{
    Open("http://a.example/c.html", "<p id=p>text</p>");
    std::vector<int32_t> codes;
    (void)HearMethodEvents(&codes);
    EXPECT_EQ(Run("document.clear()"), "undefined");
    EXPECT_EQ(codes, std::vector<int32_t>{TOVA_DOM_EVENT_NO_METHOD});
    RunWindow();
    // The pane's page is now the blank one, without the paragraph.
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    TNetDoc* doc = parts ? parts->fNetDocs.fCurrent : nullptr;
    ASSERT_NE(doc, nullptr);
    const TFixedStringNilText url(doc->fBaseURL);
    EXPECT_STREQ(url.Text(), "about:blank");
    TPageOutline* outline = &doc->fOutline;
    int32_t elements = 0;
    for (tova_pix at = TDOMList_NextInSubtree(outline, TPageOutline_Root(outline), tova_pix_nil); at;
         at = TDOMList_NextInSubtree(outline, TPageOutline_Root(outline), at))
        elements += TDOMList_AttributeIs(outline, at, "id", "p", 1) ? 1 : 0;
    EXPECT_EQ(elements, 0);
}

}  // namespace
