// A page's script changes its own tree: the changes reach the outline
// through the page maker, and what may not be done is refused with the
// DOM exception of its kind.
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/dom/tests/dom_script_page_support.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"

namespace {

using DOMTreeTest = DOMScriptPageTest;

TEST_F(DOMTreeTest, BuildingMethodsChangeTheTreeAndRefuseWhatTheyMayNot)
{
    Open("http://a.example/t.html", "<div><p>a</p><p>b</p></div><span id=s>s</span>");
    Run("var div = document.getElementsByTagName('div')[0];"
        "var ps = div.getElementsByTagName('p'); var a = ps[0], b = ps[1];"
        "var span = document.getElementsByTagName('span')[0];");
    const ScriptRow rows[] = {
        {"div.appendChild(null)", "undefined"},
        // A text is a node, not a document or an element.
        {"var t = document.createTextNode('x'); typeof t.appendChild + typeof t.createElement + typeof t.setAttribute",
         "functionundefinedundefined"},
        {"try { div.removeChild(span) } catch (e) { e.code }", "3"},
        // The document layer decides what is a child: a reference that is
        // not one is a hierarchy error too.
        {"try { div.insertBefore(span, span) } catch (e) { e.code }", "3"},
        {"div.appendChild({}) + ',' + div.appendChild(5) + ',' + div.childNodes.length", "undefined,undefined,2"},
        {"try { div.appendChild(span.getAttributeNode('id')) } catch (e) { e.code }", "3"},
        // A style object stands for its element's item but is no node.
        {"try { div.appendChild(span.style) } catch (e) { e.code + ',' + span.parentNode.tagName }", "3,BODY"},
        {"div.removeChild(a) === a", "true"},
        {"var c = document.createElement('em'); c.appendChild(document.createTextNode('c'));"
         "div.insertBefore(c, b) === c",
         "true"},
        {"document.getElementsByTagName('em')[0] === c", "true"},
        {"c.setAttribute('title', 't'); c.getAttribute('title')", "t"},
        {"c.hasAttribute('title') + ',' + c.hasAttribute('lang') + ',' + c.hasAttributes() + ','"
         " + document.createElement('b').hasAttributes() + ',' + c.firstChild.hasAttributes()",
         "true,false,true,false,false"},
        {"c.getAttributeNode('title'); c.removeAttribute('title'); c.removeAttribute('none');"
         " c.hasAttribute('title') + ',' + c.getAttribute('title') + ',' + c.attributes.length",
         "false,null,0"},
        {"try { c.firstChild.hasAttribute('x') } catch (e) { e.name }", "TypeError"},
        {"typeof document.getElementsByTagName('p')[1]", "undefined"},
        {"document.getElementById('s') === span", "true"},
        {"document.getElementById('S')", "null"},
        {"document.getElementById('none')", "null"},
    };
    ExpectScripts(rows);
}

TEST_F(DOMTreeTest, AFragmentMovesAllItsChildrenAndNodesAreCopiedReplacedAndTested)
{
    Open("http://a.example/t.html", "<ul id=u><li>a</li></ul><p id=p>x<b>y</b></p>");
    Run("var u = document.getElementById('u'), p = document.getElementById('p');");
    const ScriptRow rows[] = {
        {"var f = document.createDocumentFragment(); f.nodeType", "11"},
        {"for (var i = 0; i < 3; ++i) { var li = document.createElement('li');"
         " li.appendChild(document.createTextNode('n' + i)); f.appendChild(li) } f.childNodes.length",
         "3"},
        {"u.appendChild(f) === f", "true"},
        {"var t = ''; for (var i = 0; i < u.childNodes.length; ++i) t += u.childNodes[i].firstChild.data;"
         " t + ',' + f.hasChildNodes()",
         "an0n1n2,false"},
        // An empty fragment moves nothing and is still the answer.
        {"u.insertBefore(f, u.firstChild) === f && u.childNodes.length", "4"},
        {"var c = p.cloneNode(true); c.parentNode + ',' + c.childNodes.length + ',' + c.lastChild.tagName", "null,2,B"},
        {"p.cloneNode(false).hasChildNodes()", "false"},
        {"p.getAttributeNode('id').cloneNode(true)", "null"},
        {"var old = p.firstChild; p.replaceChild(c, old) === old && old.parentNode", "null"},
        {"p.firstChild === c", "true"},
        {"p.contains(c) + ',' + p.contains(p) + ',' + u.contains(c) + ',' + p.contains(null)", "true,true,false,false"},
        {"try { p.contains(old) } catch (e) { e.name }", "TypeError"},
        {"p.getAttributeNode('id').hasChildNodes()", "false"},
        {"document.createComment('c').nodeType + ',' + document.createCDATASection('d').nodeType", "8,4"},
        {"p.isSupported('html', null) + ',' + p.isSupported('Core', '1.0') + ',' + p.isSupported('HTML', '2.0') +"
         " ',' + p.isSupported('XML')",
         "true,false,true,false"},
        {"var n = document.createElement('span'); n.appendChild(document.createTextNode('a'));"
         " n.appendChild(document.createTextNode('b')); n.normalize(); n.childNodes.length + n.firstChild.data",
         "1ab"},
    };
    ExpectScripts(rows);
}

TEST_F(DOMTreeTest, CharacterDataIsEditedByCharacters)
{
    Open("http://a.example/t.html", "<p id=p>hello</p>");
    Run("var t = document.getElementById('p').firstChild;");
    const ScriptRow rows[] = {
        {"t.substringData(0, 1000) + ',' + t.substringData(5, 1) + ','", "hello,,"},
        {"try { t.substringData(6, 1) } catch (e) { e.code }", "1"},
        {"try { t.substringData(0, -1) } catch (e) { e.code }", "1"},
        {"t.appendData('!'); t.data", "hello!"},
        {"t.insertData(6, '?'); t.insertData(0, '>'); t.data", ">hello!?"},
        {"t.deleteData(1, 1); t.data", ">ello!?"},
        {"t.replaceData(4, 100, 'O'); t.data", ">ellO"},
        {"try { t.deleteData(9, 1) } catch (e) { e.code + t.data }", "1>ellO"},
        {"try { t.parentNode.deleteData(0, 1) } catch (e) { e.name }", "TypeError"},
        {"try { t.splitText(-1) } catch (e) { e.code }", "1"},
        {"try { t.splitText(9) } catch (e) { e.code + t.data }", "1>ellO"},
        {"var r = t.splitText(3); t.data + ',' + r.data + ',' + (t.nextSibling === r)", ">el,lO,true"},
        {"var c = document.createComment('ab'); c.appendData('c'); c.data", "abc"},
        {"var d = document.createCDATASection('x'); d.appendData('y'); d.replaceData(0, 1, 'w'); d.data", "wy"},
        {"typeof t.substringData(1)", "undefined"},
    };
    ExpectScripts(rows);
}

// The text of the head's title edited as character data renames the page.
TEST_F(DOMTreeTest, TheTitlesTextEditedAsCharacterDataRenamesThePage)
{
    Open("http://a.example/t.html", "<p>p</p>", "<title>Old title</title>");
    const ScriptRow rows[] = {
        {"var t = document.getElementsByTagName('title')[0].firstChild; document.title", "Old title"},
        {"t.deleteData(0, 4); document.title", "title"},
        {"t.insertData(0, 'New '); t.appendData('!'); document.title", "New title!"},
        {"t.data = 'Data'; document.title", "Data"},
        {"t.replaceData(0, 4, ''); document.title", ""},
    };
    ExpectScripts(rows);
}

// An edit or a read at a good offset that runs short of memory is a memory
// error, never the bad offset's exception.
TEST_F(DOMTreeTest, CharacterDataShortOfMemoryIsNoBadOffset)
{
    Open("http://a.example/t.html", "<p id=p>hello</p>");
    Run("var t = document.getElementById('p').firstChild;"
        "function edit(how) { try { how(); return 'done' } catch (e) { return 'code ' + e.code } }"
        "function insert() { t.insertData(1, 'x') } function cut() { t.deleteData(1, 1) }"
        "function swap() { t.replaceData(0, 2, 'J') } function part() { t.substringData(1, 2) }");
    for (const char* call : {"edit(insert)", "edit(cut)", "edit(swap)", "edit(part)"}) {
        SCOPED_TRACE(call);
        Run("t.data = 'hello'");
        TovaFailAllocationAt(1 << 30);
        ASSERT_EQ(Run(call), "done");
        const int attempts = TovaAllocationAttempts();
        TovaFailAllocationAt(0);
        for (int n = 1; n <= attempts; ++n) {
            Run("t.data = 'hello'");
            TovaFailAllocationAt(n);
            const std::string got = Run(call);
            TovaFailAllocationAt(0);
            EXPECT_NE(got, "code 1") << "allocation " << n;
        }
    }
}

// A page whose making once ran short of memory takes its scripts' changes
// again once the memory is back: the page is laid out afresh and shows them.
TEST_F(DOMTreeTest, APageThatOnceRanShortTakesChangesAgain)
{
    Open("http://a.example/t.html", "<div id=d><p id=p>hello</p></div>");
    Run("var d = document.getElementById('d'), p = document.getElementById('p'), was = p.offsetTop;");
    // As when the tank gave out in a step of the making.
    TBrowserPane_PageParts(fRoot)->fPageMaker.fFlag |= TOVA_HTMLPMAKER_FAILED;
    const ScriptRow rows[] = {
        {"p.firstChild.data = 'changed'; p.firstChild.data", "changed"},
        {"var e = document.createElement('em'); e.appendChild(document.createTextNode('new'));"
         "d.appendChild(e) === e",
         "true"},
        {"p.setAttribute('title', 't'); p.title", "t"},
        {"[p.offsetTop == was, p.offsetHeight > 0, e.offsetWidth > 0, e.offsetTop > p.offsetTop].join()",
         "true,true,true,true"},
    };
    ExpectScripts(rows);
    EXPECT_FALSE(TBrowserPane_PageParts(fRoot)->fPageMaker.fFlag & TOVA_HTMLPMAKER_FAILED);
}

// A child replaced by the sibling right after it (or before it): the
// sibling takes its place, and nothing else of the parent goes.
TEST_F(DOMTreeTest, AChildReplacedByItsOwnNeighbourLeavesTheNeighbourInItsPlace)
{
    Open("http://a.example/t.html", "<div id=d><i>1</i><b>2</b><u>3</u></div><div id=e><i>1</i><b>2</b></div>");
    const ScriptRow rows[] = {
        {"var d = document.getElementById('d'); d.replaceChild(d.firstChild.nextSibling, d.firstChild).nodeName", "I"},
        {"d.innerHTML", "<b>2</b><u>3</u>"},
        {"var e = document.getElementById('e'); e.replaceChild(e.firstChild, e.lastChild).nodeName", "B"},
        {"e.innerHTML", "<i>1</i>"},
    };
    ExpectScripts(rows);
}

// A document keeps one document element: a second is refused wherever a
// script would put it, while other nodes and a replacement of the one it
// has are taken.
TEST_F(DOMTreeTest, ADocumentTakesNoSecondElement)
{
    Open("http://a.example/t.html");
    const ScriptRow rows[] = {
        {"try { document.appendChild(document.createElement('p')); 'taken' } catch (e) { e.code }", "3"},
        {"try { document.insertBefore(document.createElement('p'), document.documentElement); 'taken' }"
         " catch (e) { e.code }",
         "3"},
        // An element anywhere in a fragment counts.
        {"var g = document.createDocumentFragment(); g.appendChild(document.createComment('x'));"
         " g.appendChild(document.createElement('p'));"
         " try { document.appendChild(g); 'taken' } catch (e) { e.code + ',' + g.childNodes.length }",
         "3,2"},
        {"document.appendChild(document.createComment('c')).nodeType + ',' + document.childNodes.length", "8,2"},
        {"try { document.replaceChild(document.createElement('p'), document.lastChild); 'taken' }"
         " catch (e) { e.code + ',' + document.lastChild.nodeType }",
         "3,8"},
        {"var x = document.implementation.createDocument('', 'r', null);"
         " try { x.appendChild(x.createElement('s')); 'taken' } catch (e) { e.code + ',' + x.childNodes.length }",
         "3,1"},
        {"x.replaceChild(x.createElement('s'), x.documentElement); x.documentElement.nodeName", "s"},
        {"x.removeChild(x.documentElement); x.appendChild(x.createElement('a'));"
         " x.documentElement.nodeName + x.childNodes.length",
         "a1"},
    };
    ExpectScripts(rows);
}

// A node of another window's document is of the wrong document wherever a
// page's script would put it, take it out or give it an attribute of its own;
// a copy imported is the page's.
TEST_F(DOMTreeTest, ANodeOfAFramesDocumentIsTheWrongDocumentForThePage)
{
    PageServer server({{"/top.html", "<html><body><script>var n;</script><div id=d><p id=p>p</p></div>"
                                     "<select id=s></select><iframe id=f src=in.html></iframe></body></html>"},
                       {"/in.html", "<html><body><b id=q title=t>q</b><select><option id=o>o</option></select>"
                                    "</body></html>"}});
    ShowWithFrame(server);
    if (HasFatalFailure())
        return;
    Run("var fd = frames[0].document, q = fd.getElementById('q'), d = document.getElementById('d'),"
        " p = document.getElementById('p');"
        "function code(f) { try { f(); return 'done'; } catch (e) { return e.code; } }");
    const ScriptRow rows[] = {
        {"[code(function () { d.appendChild(q); }), code(function () { d.insertBefore(q, p); }),"
         " code(function () { d.replaceChild(q, p); }), code(function () { d.removeChild(q); })].join()",
         "4,4,4,4"},
        {"[code(function () { fd.body.appendChild(p); }),"
         " code(function () { p.insertAdjacentElement('afterEnd', q); }),"
         " code(function () { d.setAttributeNode(fd.createAttribute('lang')); }),"
         " code(function () { document.getElementById('s').add(fd.getElementById('o'), null); })].join()",
         "4,4,4,4"},
        {"(q.parentNode === fd.body) + ',' + (p.parentNode === d) + ',' + d.childNodes.length", "true,true,1"},
        // The frame's own attribute is its elements' to take.
        {"var a = fd.createAttribute('lang'); a.value = 'ja'; q.setAttributeNode(a); q.getAttribute('lang') + ','"
         " + (a.ownerElement === q) + ','"
         " + code(function () { q.setAttributeNodeNS(fd.createAttributeNS('urn:x', 'x:y')); })",
         "ja,true,done"},
        {"var c = document.importNode(q, true); d.appendChild(c) === c && d.lastChild.title", "t"},
    };
    ExpectScripts(rows);
}

// An element whose attributes have all been taken away has none, whether
// the page or a script gave them and whether or not their map was read.
TEST_F(DOMTreeTest, AnElementWhoseAttributesAllWentHasNone)
{
    Open("http://a.example/t.html", "<p id=x>p</p><p id=y class=k>q</p>");
    const ScriptRow rows[] = {
        {"var x = document.getElementById('x'); x.removeAttribute('id'); x.hasAttributes()", "false"},
        {"var y = document.getElementById('y'); y.removeAttribute('class'); y.hasAttributes() + ','"
         " + (y.removeAttribute('id'), y.hasAttributes())",
         "true,false"},
        {"var z = document.createElement('em'); z.setAttributeNS('urn:a', 'a:b', 'v'); z.setAttribute('c', 'd');"
         " z.removeAttributeNS('urn:a', 'b'); z.hasAttributes() + ',' + (z.removeAttribute('c'), z.hasAttributes())",
         "true,false"},
        {"var w = document.createElement('em'); w.setAttribute('c', 'd'); w.attributes.length;"
         " w.removeAttribute('c'); w.hasAttributes() + ',' + w.attributes.length",
         "false,0"},
    };
    ExpectScripts(rows);
}

// A node put where it already stands stays there: a list that moves an
// item to its top, or places it after the one before it, goes on when the
// item is there already. A node in another place still needs its place to
// be the receiver's.
TEST_F(DOMTreeTest, ANodePutWhereItAlreadyStandsStaysThere)
{
    Open("http://a.example/t.html",
         "<ul id=u><li id=a>a</li><li id=b>b</li><li id=c>c</li></ul><ol id=o><li id=x>x</li></ol>");
    Run("var u = document.getElementById('u'), a = document.getElementById('a'), b = document.getElementById('b'),"
        " c = document.getElementById('c'), o = document.getElementById('o');"
        "function order() { var r = []; for (var n = u.firstChild; n; n = n.nextSibling) r.push(n.id);"
        " return r.join(''); }"
        "function put(f) { try { return f() + ',' + order(); } catch (e) { return e.code + ',' + order(); } }");
    const ScriptRow rows[] = {
        {"put(function () { return u.insertBefore(a, u.firstChild) === a; })", "true,abc"},
        {"put(function () { return u.insertBefore(b, b) === b; })", "true,abc"},
        {"put(function () { return u.insertAdjacentElement('afterBegin', a) === a; })", "true,abc"},
        {"put(function () { return b.insertAdjacentElement('afterEnd', c) === c; })", "true,abc"},
        {"put(function () { return b.insertAdjacentElement('beforeBegin', b) === b; })", "true,abc"},
        {"put(function () { return b.insertAdjacentElement('afterEnd', b) === b; })", "true,abc"},
        {"put(function () { return u.replaceChild(b, b) === b; })", "true,abc"},
        // The same calls still move what is elsewhere.
        {"put(function () { return u.insertAdjacentElement('afterBegin', c) === c; })", "true,cab"},
        {"put(function () { return u.insertBefore(b, u.firstChild) === b; })", "true,bca"},
        // A place that is the node itself, but under another parent, is no place of the receiver's.
        {"put(function () { return o.insertBefore(a, a); })", "3,bca"},
        // A fragment's children put before one of themselves stay in order.
        {"var f = document.createDocumentFragment(); f.appendChild(document.createElement('i'));"
         " f.appendChild(document.createElement('s')); f.insertBefore(f, f.lastChild) === f && f.firstChild.nodeName"
         " + f.lastChild.nodeName + f.childNodes.length",
         "IS2"},
        // So in a document of no page.
        {"var x = document.implementation.createDocument('', 'r', null), k = x.createElement('k');"
         " x.documentElement.appendChild(k); put(function () { return x.documentElement.insertBefore(k, k) === k; })",
         "true,bca"},
    };
    ExpectScripts(rows);
}

// An option put in the page out of any list lays its text out as its
// parent's; taken out again, the text goes from the page with it.
TEST_F(DOMTreeTest, AnOptionOutOfAnyListTakesItsTextAlongWhenItGoes)
{
    Open("http://a.example/t.html", "<p id=p>p</p>");
    const ScriptRow rows[] = {
        {"var h = document.body.offsetHeight; var o = document.createElement('option'); document.body.appendChild(o);"
         " o.appendChild(document.createTextNode('gone')); 1",
         "1"},
        {"document.body.offsetHeight > h", "true"},
        {"document.body.removeChild(o) === o", "true"},
        {"document.body.offsetHeight == h", "true"},
    };
    ExpectScripts(rows);
}

// A text of the page's set (Shift_JIS here) that ends in a character cut
// off after its first byte: scripts count that byte as a character, and the
// offsets of the edits count it as they do.
TEST_F(DOMTreeTest, ACharacterCutOffAtATextsEndCountsAsOne)
{
    Open("http://a.example/t.html", "<p id=p>ab\x82\xA0" "c\x82</p><p id=q>\x93\xFA\x96</p>");
    Run("var t = document.getElementById('p').firstChild, u = document.getElementById('q').firstChild;");
    const ScriptRow rows[] = {
        {"t.length + ',' + u.length", "5,2"},
        {"t.substringData(5, 1).length + ',' + t.substringData(3, 1).length + ',' + t.substringData(4, 9).length",
         "0,1,1"},
        {"u.substringData(2, 0).length + ',' + u.substringData(1, 1).length", "0,1"},
        {"t.insertData(5, '!'); t.length + ',' + t.substringData(5, 1)", "6,!"},
        {"var r = u.splitText(2); r.length + ',' + u.length", "0,2"},
        {"try { t.substringData(7, 0) } catch (e) { e.code }", "1"},
    };
    ExpectScripts(rows);
}

// A page turns a collection into an array with the Array methods: its items
// come through the collection's own reads, not as properties it stores, and
// slice and splice found none (three undefined elements for three items).
TEST_F(DOMTreeTest, ArrayMethodsTakeACollectionsItems)
{
    Open("http://a.example/t.html", "<p id=a>a</p><p id=b>b</p><p id=c>c</p><form><input name=i value=v></form>");
    Run("var ps = document.getElementsByTagName('p');");
    const ScriptRow rows[] = {
        {"var a = Array.prototype.slice.call(ps, 0); a.length + ',' + a[0].id + a[1].id + a[2].id", "3,abc"},
        {"var a = Array.prototype.slice.call(ps, -2); a.length + ',' + a[0].id + ',' + (1 in a)", "2,b,true"},
        {"var e = Array.prototype.slice.call(document.forms[0].elements, 0); e.length + ',' + e[0].value", "1,v"},
        {"var a = Array.prototype.slice.call(ps, 0, 1); a.length + ',' + a[0].id + ',' + (1 in a)", "1,a,false"},
        {"var ids = []; for (var i = 0; i < ps.length; ++i) ids.push(ps[i].id); ids.reverse().join('')", "cba"},
        // An element's own "length" may be any: its last indices are asked
        // like any others, and a million of them at most.
        {"var d = document.getElementById('a'); d.length = 4294967295;"
         " Array.prototype.slice.call(d, 4294967290).length",
         "5"},
        {"d.length = 1000000; Array.prototype.slice.call(d).length", "1000000"},
        {"var n = 'stopped'; d.length = 1000001; n = Array.prototype.slice.call(d).length", "undefined"},
        {"n", "stopped"},
    };
    ExpectScripts(rows);
}

// A document's style sheets are those whose element stands in it: each way
// of taking an element out, putting it back and moving it is seen at once.
TEST_F(DOMTreeTest, TheSheetsCountedFollowTheirElementsInAndOutOfTheDocument)
{
    Open("http://a.example/t.html", "<style id=s1>p{}</style><style id=s2>b{}</style><div id=d></div>");
    Run("var d = document.getElementById('d'), s1 = document.getElementById('s1');");
    const ScriptRow rows[] = {
        {"document.styleSheets.length", "2"},
        {"s1.parentNode.removeChild(s1); document.styleSheets.length", "1"},
        {"var f = document.createDocumentFragment(); f.appendChild(s1); document.styleSheets.length", "1"},
        {"d.appendChild(f); document.styleSheets.length", "2"},
        {"var w = document.createElement('div'); w.appendChild(s1); document.styleSheets.length", "1"},
        {"d.appendChild(w); document.styleSheets.length", "2"},
        {"d.insertBefore(w, d.firstChild); d.parentNode.insertBefore(w, d); document.styleSheets.length", "2"},
        {"w.parentNode.replaceChild(document.createElement('p'), w); document.styleSheets.length", "1"},
        {"d.parentNode.replaceChild(w, d); document.styleSheets.length", "2"},
        {"var o = document.getElementById('s2'); o.parentNode.removeChild(o); document.styleSheets.length", "1"},
        {"w.removeChild(s1); document.styleSheets.length", "0"},
    };
    ExpectScripts(rows);
}

}  // namespace
