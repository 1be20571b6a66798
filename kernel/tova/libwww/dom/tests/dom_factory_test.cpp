// A page's script makes elements and attribute nodes by name and namespace,
// copies nodes between documents, makes documents of its own and calls the
// methods that are not offered.
#include "tova/libwww/dom/tests/dom_script_page_support.h"

#include <vector>

#include "tova/libwww/dom/tova_dom_bind.h"

namespace {

using DOMFactoryTest = DOMScriptPageTest;

// Checks what the page's own HTML document gives back when a script makes or imports nodes. Each
// row pairs a script with its result written as text, and a row that expects an exception catches
// it and gives its code: 5 is the DOM's invalid character error and 14 its namespace error, here a
// prefix given with a null namespace.
TEST_F(DOMFactoryTest, NodesAreMadeByNameAndNamespaceAndImported)
{
    // The bold child gives importNode some depth to prove: the deep copy's last child is the b,
    // whose own first child is the text y, while the shallow copy has no children.
    Open("http://a.example/f.html", "<p id=p title=t>x<b>y</b></p>");
    Run("var p = document.getElementById('p');");
    // The rows share the page's globals and build on one another, so their order matters: p comes
    // from the Run above, c from the deep import. Array join writes null as nothing, which is why
    // the copy's missing parent shows as the gap in "P,,t,y,false". That copy is never put into
    // the tree, so the later count of p elements is still 1, and the b inside the copy adds
    // nothing to the count of B.
    const ScriptRow rows[] = {
        // The document refuses the element's name, not the attribute's.
        {"try { document.createElement('1x') } catch (e) { e.code }", "5"},
        {"var a = document.createAttribute('1x'); a.name + ',' + a.value + ',' + a.ownerElement", "1x,,null"},
        {"var e = document.createElementNS('urn:s', 's:rect'); e.namespaceURI + ',' + e.prefix + ',' + e.nodeName",
         "urn:s,s,S:RECT"},
        {"try { document.createElementNS(null, 's:rect') } catch (e) { e.code }", "14"},
        {"try { document.createAttributeNS(null, 'x:y') } catch (e) { e.code }", "14"},
        {"var b = document.createAttributeNS('urn:x', 'x:y'); [b.name, b.namespaceURI, b.prefix, b.localName].join()",
         "x:y,urn:x,x,y"},
        {"var c = document.importNode(p, true);"
         "[c.nodeName, c.parentNode, c.getAttribute('title'), c.lastChild.firstChild.data, c === p].join()",
         "P,,t,y,false"},
        {"document.importNode(p, false).hasChildNodes()", "false"},
        {"document.importNode(p.getAttributeNode('title'), true)", "null"},
        // One of no element is an attribute node all the same.
        {"document.importNode(document.createAttribute('n'), true)", "null"},
        // Too few arguments give undefined.
        {"document.importNode(p)", "undefined"},
        {"try { document.importNode.call(p, p, true) } catch (e) { e.name }", "TypeError"},
        {"document.getElementsByTagNameNS(null, 'p').length + ',' + document.getElementsByTagNameNS('*', 'B').length"
         " + ',' + document.getElementsByTagNameNS('urn:s', 'p').length",
         "1,1,0"},
        {"document.getElementsByTagNameNS('*', '*') === document.getElementsByTagNameNS('*', '*')", "true"},
    };
    ExpectScripts(rows);
}

// Follows one made document, d, from an empty root through adding, searching, importing and
// removing, then tries to mix its nodes with the page's. The root keeps the case of q:root, unlike
// the S:RECT that the page's HTML document makes of s:rect.
TEST_F(DOMFactoryTest, TheImplementationMakesDocumentsOfTheirOwn)
{
    Open("http://a.example/d.html", "<p id=p>x</p>");
    Run("var imp = document.implementation;");
    // Later rows need what earlier ones leave behind: d, then its child k, then the imported
    // paragraph i. The search row runs while d holds just its root and k, so '*' finds 2 and 'kid'
    // in urn:a finds 1. Once i is appended and k removed, i must be the root's first child. The
    // last row joins five codes into "44444", the wrong document error five times.
    // p.removeChild(i) is among them, so the document is checked before whether i is a child at
    // all, which would give 8, not found.
    const ScriptRow rows[] = {
        {"String(imp) + ',' + (imp === document.implementation)", "[object DOMImplementation],true"},
        {"imp.hasFeature('html', null) + ',' + imp.hasFeature('Core', '1.0')", "true,false"},
        {"var d = imp.createDocument('urn:a', 'q:root', null);"
         "[String(d), d.documentElement.nodeName, d.documentElement.namespaceURI, d.nodeType].join()",
         "[object Document],q:root,urn:a,9"},
        {"d.documentElement.parentNode === d", "true"},
        {"imp.createDocument(null, 'r', null).documentElement.namespaceURI", "null"},
        {"imp.createDocument(null, null, null).documentElement", "null"},
        {"try { imp.createDocument('urn:a', null, null) } catch (e) { e.code }", "14"},
        {"try { imp.createDocument(null, 'q:r', null) } catch (e) { e.code }", "14"},
        {"try { imp.createDocument('urn:a', '1r', null) } catch (e) { e.code }", "5"},
        // Its elements are plain elements, which it may take and search.
        {"var k = d.createElementNS('urn:a', 'q:kid'); d.documentElement.appendChild(k) === k && String(k)",
         "[object Element]"},
        {"d.getElementsByTagNameNS('urn:a', 'kid').length + ',' + d.getElementsByTagNameNS('*', '*').length + ','"
         " + d.getElementsByTagNameNS(null, 'kid').length + ',' + d.getElementsByTagNameNS('urn:b', 'kid').length"
         " + ',' + String(d.getElementsByTagNameNS('*', 'kid'))",
         "1,2,0,0,[object NodeList]"},
        {"var i = d.importNode(document.getElementById('p'), true); d.documentElement.appendChild(i);"
         "d.documentElement.lastChild.firstChild.data + ',' + (i.ownerDocument === d)",
         "x,true"},
        {"d.documentElement.removeChild(k) === k && d.documentElement.firstChild === i", "true"},
        // A node of another document is refused by every tree change.
        {"var p = document.getElementById('p'), r = d.documentElement;"
         "function code(f) { try { f(); return 'none' } catch (e) { return '' + e.code } }"
         "code(function () { p.appendChild(i) }) + code(function () { p.insertBefore(i, null) }) +"
         " code(function () { p.removeChild(i) }) + code(function () { p.replaceChild(i, p.firstChild) }) +"
         " code(function () { r.replaceChild(p.firstChild, i) })",
         "44444"},
    };
    ExpectScripts(rows);
}

// Parses XML text from a script and reads its attributes by namespace and local name. Text that is
// not well formed gives null, while a type of text/html throws a TypeError.
TEST_F(DOMFactoryTest, AParsedTextIsADocumentWhoseAttributesGoByNamespace)
{
    Open("http://a.example/x.html", "<p id=p title=t>x</p>");
    // x:lang lies in urn:x through the prefix declared on the same element, and plain, having no
    // prefix, lies in no namespace. That is why plain is found with a null namespace and lang is
    // not.
    Run("var x = new DOMParser().parseFromString("
        "'<r xmlns:x=\"urn:x\" x:lang=\"en\" plain=\"v\"><k>t</k></r>', 'text/xml'); var r = x.documentElement;");
    const ScriptRow rows[] = {
        {"String(x) + ',' + r.nodeName + ',' + x.getElementsByTagName('k')[0].firstChild.data", "[object Document],r,t"},
        {"new DOMParser().parseFromString('<r><k></r>', 'text/xml')", "null"},
        // An XML document's names keep their own case, as an HTML one's do not.
        {"var m = new DOMParser().parseFromString('<Rect><subPath/></Rect>', 'text/xml').documentElement;"
         " m.nodeName + ',' + m.tagName + ',' + m.firstChild.nodeName + ',' + document.createElement('sPaN').nodeName",
         "Rect,Rect,subPath,SPAN"},
        {"var u = new DOMParser().parseFromString('<r a=\"1\">\u65e5\u672c</r>', 'text/xml').documentElement;"
         " (u.firstChild.data === '\u65e5\u672c') + ',' + u.hasAttributeNS(null, 'a')",
         "true,true"},
        {"try { new DOMParser().parseFromString('<p>', 'text/html') } catch (e) { e.name }", "TypeError"},
        // Absent by namespace reads empty, where getAttribute reads null.
        {"[r.getAttributeNS('urn:x', 'lang'), r.hasAttributeNS('urn:x', 'lang'), r.getAttributeNS(null, 'lang'),"
         " r.getAttributeNS(null, 'plain'), r.hasAttributeNS(null, 'plain'), r.getAttribute('none')].join('|')",
         "en|true||v|true|"},
        {"var n = r.getAttributeNodeNS('urn:x', 'lang'); [n.name, n.value, n.prefix, n.localName, n.namespaceURI].join()",
         "x:lang,en,x,lang,urn:x"},
        {"r.attributes.getNamedItemNS('urn:x', 'lang') === n && r.getAttributeNodeNS('urn:y', 'lang')", "null"},
        // With a map made, both the outline and the map lose it.
        {"r.removeAttributeNS('urn:x', 'lang'); r.hasAttributeNS('urn:x', 'lang') + ',' +"
         " r.attributes.getNamedItemNS('urn:x', 'lang') + ',' + n.ownerElement",
         "false,null,null"},
        {"var o = r.attributes.removeNamedItemNS(null, 'plain'); o.name + ',' + r.hasAttribute('plain')", "plain,false"},
        {"try { r.attributes.removeNamedItemNS(null, 'plain') } catch (e) { e.code }", "8"},
    };
    ExpectScripts(rows);
}

// A document of no pane keeps its live lists in step with its tree, as the
// page's own does: a list read before a change never gives a node gone.
TEST_F(DOMFactoryTest, ListsOfADocumentOfItsOwnFollowItsChanges)
{
    Open("http://a.example/l.html");
    // Both makers must yield the same tree, a root r holding a and then b, because one set of rows
    // serves both. The second is wrapped in a function called at once, so that its several
    // statements still form one expression to assign to x.
    const struct {
        const char* fMade;
    } documents[] = {{"new DOMParser().parseFromString('<r><a/><b/></r>', 'text/xml')"},
                     {"(function () { var d = document.implementation.createDocument(null, 'r', null);"
                      " d.documentElement.appendChild(d.createElement('a'));"
                      " d.documentElement.appendChild(d.createElement('b')); return d })()"}};
    for (const auto& document : documents) {
        SCOPED_TRACE(document.fMade);
        // The two lists are taken here, before any row changes the tree, and are not fetched
        // again, so the rows can pass only if the lists themselves follow the changes. The joined
        // string is a temporary that lives until the end of the statement, long enough for Run to
        // read its characters.
        Run((std::string("var x = ") + document.fMade +
             "; var r = x.documentElement; var kids = r.childNodes; var all = x.getElementsByTagName('*');")
                .c_str());
        // kids counts the root's children and all counts the root as well, hence 2 and 3 at the
        // start. Adding c gives 3 and 4, and removing a gives 2 and 3 with b now first. Putting z
        // in front makes it kids[0], but all[1], since all[0] is r. Each row starts from the tree
        // the row before it left.
        const ScriptRow rows[] = {
            {"kids.length + ',' + all.length", "2,3"},
            {"r.appendChild(x.createElement('c')); kids.length + ',' + all.length + ',' + kids[2].nodeName", "3,4,c"},
            {"r.removeChild(r.firstChild); kids.length + ',' + all.length + ',' + kids[0].nodeName", "2,3,b"},
            {"r.insertBefore(x.createElement('z'), r.firstChild); kids[0].nodeName + ',' + all[1].nodeName", "z,z"},
        };
        ExpectScripts(rows);
    }
}

// A window's Image and Option make elements of that window's document,
// whoever calls them: a page fills the list of a frame with the frame's
// own options, as a frameset's menu does.
TEST_F(DOMFactoryTest, AnotherWindowsConstructorsMakeElementsOfItsDocument)
{
    PageServer server({{"/top.html", "<html><body><script>var n = 0;</script><form name=tf><select name=ts></select>"
                                     "</form><iframe name=fr src=in.html></iframe></body></html>"},
                       {"/in.html", "<html><body><form name=ff><select name=s><option>x</option></select></form>"
                                    "</body></html>"}});
    ShowWithFrame(server);
    // s is a global of the top page that holds the frame's select, so the rows below run in the
    // top window and reach into the frame's document.
    Run("var s = fr.document.ff.s;");
    // The frame's list starts with one option, x. Appending a/b and then assigning at index
    // options.length, which is 2 by then, adds c/d at the end: three options, with texts and
    // values reading "abcd". In the last row the string 'let in' would be the result if the
    // insertion did not throw, so a missing refusal shows up plainly.
    const ScriptRow rows[] = {
        {"new fr.Option('a', 'b').ownerDocument === fr.document && new fr.Image(2, 3).ownerDocument === fr.document",
         "true"},
        {"new Option('c').ownerDocument === document && new Image().ownerDocument === document", "true"},
        {"s.appendChild(new fr.Option('a', 'b')); s.options[s.options.length] = new fr.Option('c', 'd');"
         " s.options.length + ',' + s.options[1].text + s.options[1].value + s.options[2].text + s.options[2].value",
         "3,abcd"},
        // The page's own list takes the page's own options as before.
        {"document.tf.ts.options[0] = new Option('e', 'f'); document.tf.ts.options.length", "1"},
        // Another document's picture is not this page's to insert.
        {"try { document.body.appendChild(new fr.Image(4)); 'let in' } catch (e) { e.code }", "4"},
    };
    ExpectScripts(rows);
}

// Changes attributes by three ways in, the element, its attribute nodes and its map, and checks
// that a change by one is seen by the others. Codes 8 and 10 are the DOM's not found and attribute
// in use errors.
TEST_F(DOMFactoryTest, AttributeNodesAndMapsKeepTheElementInStep)
{
    // The two anchors differ in having an href: the first turns into its resolved address as a
    // string, and the second, with none, into an empty string.
    Open("http://a.example/m.html", "<p id=p title=t>x</p><a id=a href='/z'>l</a><a id=n>n</a>");
    Run("var p = document.getElementById('p');");
    // The rows work on the same p in turn. The node r stays usable after its removal but has no
    // owner, so removing it again gives 8. join on an array of 301 empty slots makes a name of 300
    // letters q. Setting l returns null because p had no lang, and setting l2 returns l, the node
    // it replaces. d is still owned by p when the anchor is offered it, hence 10.
    const ScriptRow rows[] = {
        {"try { p.setAttributeNS(null, 'x:y', '1') } catch (e) { e.code }", "14"},
        {"p.setAttributeNS(null, 'plain', 'v'); p.getAttribute('plain')", "v"},
        {"var r = p.getAttributeNode('plain'); p.removeAttributeNode(r) === r && p.getAttribute('plain')", "null"},
        {"r.ownerElement + ',' + p.attributes.getNamedItem('plain')", "null,null"},
        {"try { p.removeAttributeNode(r) } catch (e) { e.code }", "8"},
        {"try { p.removeAttributeNode(document.createTextNode('x')) } catch (e) { e.name }", "TypeError"},
        {"p.removeAttributeNode(null)", "null"},
        // However long its name, the attribute taken out goes from the element too.
        {"var long = new Array(301).join('q'); p.setAttribute(long, 'v'); var q = p.getAttributeNode(long);"
         " (p.removeAttributeNode(q) === q) + ',' + p.hasAttribute(long) + ',' + p.getAttribute(long) + ','"
         " + (p.outerHTML.indexOf('qqq') < 0)",
         "true,false,null,true"},
        {"var m = p.attributes; m.getNamedItem('title').value + ',' + m.getNamedItem('none')", "t,null"},
        {"var t = m.removeNamedItem('title'); t.name + ',' + t.value + ',' + p.getAttribute('title')", "title,t,null"},
        {"try { m.removeNamedItem('title') } catch (e) { e.code }", "8"},
        // The map sets through its element: the node becomes the element's.
        {"var l = document.createAttribute('lang'); l.value = 'fr';"
         " m.setNamedItem(l) + ',' + p.getAttribute('lang') + ',' + (l.ownerElement === p)",
         "null,fr,true"},
        {"var l2 = document.createAttribute('lang'); l2.value = 'de'; m.setNamedItemNS(l2) === l && p.getAttribute('lang')",
         "de"},
        {"var d = document.createAttribute('dir'); d.value = 'rtl'; p.setAttributeNodeNS(d); p.getAttribute('dir')",
         "rtl"},
        {"try { document.getElementById('a').setAttributeNode(d) } catch (e) { e.code }", "10"},
        {"p.toString() + ',' + p.valueOf() + ',' + document.createTextNode('x')", "[object HTMLParagraphElement],"
         "[object HTMLParagraphElement],[object Text]"},
        {"document.getElementById('a').toString() + ',' + document.getElementById('n').valueOf() + ','"
         " + String(p.attributes)",
         "http://a.example/z,,[object NamedNodeMap]"},
    };
    ExpectScripts(rows);
}

// The hook below captures nothing, so it reaches the running test's vector through this pointer.
// It is set before the hook is installed and is null outside that test.
std::vector<int32_t>* gCodes = nullptr;

// Checks two things for each call: what the script gets back, and which event codes the host's
// hook is told, in order.
TEST_F(DOMFactoryTest, WhatIsNotOfferedTellsTheHostAndTheTableDeletesThrow)
{
    Open("http://a.example/s.html", "<table id=t><tr><td>c</td></tr></table>");
    std::vector<int32_t> codes;
    gCodes = &codes;
    TDOMBindClass* klass = fScripts->fDOMBind->fClass;
    // Other events are dropped, so the expected lists hold just these three kinds.
    klass->fEventHook = [](TDOMBind*, int32_t code, uintptr_t, uintptr_t) {
        if (code == TOVA_DOM_EVENT_NO_METHOD || code == TOVA_DOM_EVENT_TOO_FEW_ARGUMENTS ||
            code == TOVA_DOM_EVENT_NO_ATTRIBUTE)
            gCodes->push_back(code);
    };
    struct Call {
        const char* fSource;
        const char* fResult;
        std::vector<int32_t> fCodes;
    };
    // The numbers in the result are DOM exception codes, while those in braces are the host's
    // event codes; 9 is the DOM's not supported error. deleteRow() lacks its argument, so the host
    // hears 5 and then 4 before the script sees the throw, whereas deleteTHead() needs no argument
    // and gives 4 alone. The variable t set in the setAttribute row is used by the row after it.
    const Call calls[] = {
        {"document.getElementById('t').createCaption()", "undefined", {4}},
        {"try { document.getElementById('t').deleteRow() } catch (e) { e.code }", "9", {5, 4}},
        {"try { document.getElementById('t').deleteTHead() } catch (e) { e.code }", "9", {4}},
        {"document.implementation.createDocumentType('a', 'b')", "undefined", {5, 4}},
        {"document.createProcessingInstruction('a', 'b')", "undefined", {4}},
        {"document.clear()", "undefined", {}},
        // Too few arguments: told, and nothing done.
        {"var t = document.getElementById('t'); t.setAttribute('title'); t.getAttribute() + ',' + t.hasAttribute('title')",
         "undefined,false", {5, 5}},
        {"document.getElementById() + ',' + t.getAttributeNode()", "undefined,undefined", {5, 5}},
        // An attribute that is not served is told too.
        {"typeof document.doctype", "undefined", {3}},
        {"typeof document.getElementById('t').clear + typeof document.createTextNode('x').deleteRow",
         "undefinedundefined", {}},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.fSource);
        // Dropping the earlier codes here also discards whatever the previous turn's RunWindow
        // reported, so the comparison covers this call alone.
        codes.clear();
        EXPECT_EQ(Run(call.fSource), call.fResult);
        EXPECT_EQ(codes, call.fCodes);
        RunWindow();
    }
    // The hook goes before the pointer is cleared, because it uses gCodes without testing it for
    // null. The checks above are EXPECTs, which let the test go on after a failure, so these lines
    // still run then.
    klass->fEventHook = nullptr;
    gCodes = nullptr;
}

}  // namespace
