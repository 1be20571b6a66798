// An element's attributes as scripts see them: read from the outline until
// the element has an attribute map, from the map afterwards, and written to
// both; attribute nodes found, replaced and refused.
#include "tova/libwww/dom/tests/dom_script_page_support.h"

#include "script/tjs_core.h"
#include "tova/libinet/tova_urlstring.h"
#include "script/tjs_gc.h"
#include "tova/libwww/dom/tova_dom_attr.h"
#include "tova/libwww/dom/tova_dom_attrval.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

namespace {

class DOMAttrTest : public DOMScriptPageTest {
protected:
    // The page's first element of the tag, held by the script as `name`.
    TJSObject Element(const char* tag, const char* name)
    {
        const std::string source = std::string("var ") + name + " = document.getElementsByTagName('" + tag + "')[0]";
        Run(source.c_str());
        TJSValue v;
        EXPECT_TRUE(Global(name, &v));
        return v.fKind == JS_PRM_OBJECT ? TJSObject(v.fWord1) : 0;
    }
    std::string Text(const TJSValue& v)
    {
        if (v.fKind != JS_PRM_STRING)
            return "(not a string)";
        const TJSString s = TJSString(v.fWord1);
        std::string text(TJSList_Lock(s), size_t(TJSList_Length(s)));
        TJSString_Unlock(s);
        return text;
    }
};

TEST_F(DOMAttrTest, TheMapBecomesWhatAttributesAreReadFrom)
{
    Open("http://a.example/d/p.html", "<p title=T lang=en>x</p><div id=q></div>");
    Element("p", "p");
    Element("div", "q");
    const ScriptRow rows[] = {
        {"p.getAttribute('title')", "T"},
        {"p.getAttribute('none')", "null"},
        {"p.attributes.length", "2"},
        {"p.getAttributeNode('TITLE').name", "title"},
        {"p.getAttributeNode('title') === p.attributes[0]", "true"},
        // A node's value changed is the element's attribute at once.
        {"p.getAttributeNode('title').value = 'U'; p.getAttribute('title')", "U"},
        // Its nodeValue is its value, read and written alike.
        {"p.getAttributeNode('title').nodeValue", "U"},
        {"p.getAttributeNode('title').nodeValue = 'V'; p.getAttribute('title') + p.title", "VV"},
        // A write through the element reaches the map's node too.
        {"p.setAttribute('lang', 'fr'); p.getAttributeNode('lang').value", "fr"},
        {"p.setAttribute('dir', 'rtl'); p.attributes.length", "3"},
        {"p.setAttributeNode(p.getAttributeNode('lang'))", "null"},
        {"try { q.setAttributeNode(p.getAttributeNode('lang')) } catch (e) { e.code }", "10"},
        {"try { q.setAttributeNode(q) } catch (e) { e.name }", "TypeError"},
        {"try { q.appendChild(p.getAttributeNode('lang')) } catch (e) { e.code }", "3"},
    };
    ExpectScripts(rows, Between::kNothing);
}

// A node of an attribute's name takes its place in the map; the old one
// comes out without an owner, and a node absent from the map is no removal.
TEST_F(DOMAttrTest, SetNamedItemKeepsThePlaceAndFreesTheOldNode)
{
    Open("http://a.example/d/p.html", "<p title=T lang=en>x</p>");
    const TJSObject p = Element("p", "p");
    ASSERT_NE(p, 0u);
    TJSThread* thr = fScripts->fSetupThread;
    TJSValue v;
    const TJSObject map = TDOMAttr_ElementMap(thr, p, &v);
    ASSERT_NE(map, 0u);
    const TJSObject old_title = TDOMAttr_GetNamedItem(thr, map, "title", 5);
    ASSERT_NE(old_title, 0u);
    TJSObject_AddGCLock(thr->fClass, old_title, 1);

    const TJSObject fresh = TDOMAttr_NewNode(thr, 0, 0, 0, TJSCore_FixedNew("title", 5, kTJSCategory_JS),
                                             TJSString_New("V", 1), 0, &v);
    ASSERT_NE(fresh, 0u);
    TJSObject_AddGCLock(thr->fClass, fresh, 1);
    TJSObject replaced = 0;
    ASSERT_EQ(TDOMAttr_SetNamedItem(thr, map, fresh, &replaced), 0);
    EXPECT_EQ(replaced, old_title);
    EXPECT_EQ(TDOMAttr_Entry(thr, old_title)->fKey.fWords[1], 0u) << "the replaced node is free";
    TDOMBindEntry* list = TDOMObj_GetBindPix(thr->fClass, map);
    EXPECT_EQ(list->fFirstItem->fObj, fresh) << "in the old node's place";
    EXPECT_EQ(list->fCount, 2);

    TJSObject removed = 0;
    ASSERT_EQ(TDOMAttr_RemoveNamedItemByNode(thr, map, old_title, &removed), 0);
    EXPECT_EQ(removed, 0u) << "a node not in the map";
    EXPECT_EQ(list->fCount, 2);
    ASSERT_EQ(TDOMAttr_RemoveNamedItem(thr, map, "LANG", 4, &removed), 0);
    EXPECT_NE(removed, 0u);
    EXPECT_EQ(list->fCount, 1);
    for (TJSObject held : {replaced, removed, old_title, fresh})
        TJSObject_AddGCLock(thr->fClass, held, -1);

    // A node set by namespace takes the prefix given last; its name is
    // prefix, colon and local name.
    ASSERT_EQ(TDOMAttr_SetByNS(thr, map, "urn:x", 5, "p", 1, "k", 1, TJSString_New("1", 1)), 0);
    ASSERT_EQ(TDOMAttr_SetByNS(thr, map, "urn:x", 5, "q", 1, "k", 1, TJSString_New("2", 1)), 0);
    const TJSObject k = TDOMAttr_GetNamedItemNS(thr, map, TJSString_New("urn:x", 5), TJSString_New("k", 1));
    ASSERT_NE(k, 0u);
    const TJSString name = TDOMAttr_Name(thr, k);
    EXPECT_TRUE(TJSString_EqualsCS(name, "q:k"));
    TJSString_Release(name, -1);
    EXPECT_TRUE(TJSString_EqualsCS(TDOMAttr_Entry(thr, k)->fKey.fValue, "2"));
    EXPECT_EQ(list->fCount, 2) << "set twice, one node";

    // By namespace the local name's case counts.
    TDOMListItem *item, *before;
    EXPECT_NE(TDOMAttr_FindByNS(thr, map, nullptr, 0, "title", 5, &item, &before), 0u);
    EXPECT_EQ(TDOMAttr_FindByNS(thr, map, nullptr, 0, "TITLE", 5, &item, &before), 0u);
    EXPECT_EQ(TDOMAttr_FindByNS(thr, map, "urn:x", 5, "title", 5, &item, &before), 0u);
}

// An attribute node that nothing holds any more is collected and leaves
// its binding's table, where a later look-up would meet it freed (the
// table's own checks fail, then the tank's).
TEST_F(DOMAttrTest, AnAttributeNodeNothingHoldsLeavesItsBinding)
{
    const char* rows[] = {
        "document.createAttribute('zz')",
        "var n = document.createAttribute('zz'); p.setAttributeNode(n); p.removeAttributeNode(n); n = null",
        "p.attributes.length; p.removeAttribute('title')",
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        Open("http://a.example/d/p.html", "<p title=T lang=en>x</p>");
        ASSERT_NE(Element("p", "p"), 0u);
        for (int32_t round = 0; round < 2; ++round) {
            Run(row);
            TJSGC_Collect(fScripts->fEngine, TOVA_JSGC_GEN_PERMANENT);
        }
        EXPECT_EQ(Run("p.getAttributeNode('lang').value + document.createAttribute('zz').name"), "enzz");
    }
}

TEST_F(DOMAttrTest, TypedAccessorsReadColoursURLsAndPresence)
{
    Open("http://a.example/d/p.html",
         "<table bgcolor=red background=zz><tr><td><a href=x.html name=7>a</a></td></tr></table>");
    TJSThread* thr = fScripts->fSetupThread;
    const TJSObject table = Element("table", "t");
    const TJSObject anchor = Element("a", "a");
    ASSERT_NE(table, 0u);
    ASSERT_NE(anchor, 0u);
    TJSValue v;
    ASSERT_EQ(TDOMAttr_Colour(thr, table, TOVA_HTML_ATTR_BGCOLOR, &v, tova_true), 0);
    EXPECT_EQ(Text(v), "#ff0000");
    TJSValue_Release(&v);
    ASSERT_EQ(TDOMAttr_Colour(thr, table, TOVA_HTML_ATTR_BACKGROUND, &v, tova_true), 0);
    EXPECT_EQ(Text(v), "#000000") << "an unreadable colour";
    TJSValue_Release(&v);
    ASSERT_EQ(TDOMAttr_URI(thr, anchor, TOVA_HTML_ATTR_HREF, &v, tova_true, tova_false), 0);
    EXPECT_EQ(Text(v), "http://a.example/d/x.html");
    TJSValue_Release(&v);
    ASSERT_EQ(TDOMAttr_Integer(thr, anchor, TOVA_HTML_ATTR_NAME, &v, tova_true), 0);
    EXPECT_EQ(v.fKind, JS_PRM_INT);
    EXPECT_EQ(v.fWord1, 7u);
    ASSERT_EQ(TDOMAttr_String(thr, anchor, TOVA_HTML_ATTR_TITLE, &v, tova_true), 0);
    EXPECT_EQ(Text(v), "") << "absent";
    TJSValue_Release(&v);
    EXPECT_EQ(TDOMAttr_Presence(thr, anchor, TOVA_HTML_ATTR_TITLE), TOVA_E_NOTFOUND);

    // A boolean written true is present with an empty value; false removes it.
    TJSValue_SetBool(&v, true);
    ASSERT_EQ(TDOMAttr_Boolean(thr, anchor, TOVA_HTML_ATTR_TITLE, &v, tova_false), 0);
    EXPECT_EQ(Run("a.getAttribute('title')"), "");
    ASSERT_EQ(TDOMAttr_Boolean(thr, anchor, TOVA_HTML_ATTR_TITLE, &v, tova_true), 0);
    EXPECT_TRUE(v.fWord1);
    TJSValue_SetBool(&v, false);
    ASSERT_EQ(TDOMAttr_Boolean(thr, anchor, TOVA_HTML_ATTR_TITLE, &v, tova_false), 0);
    EXPECT_EQ(Run("a.getAttribute('title')"), "null");
}

// A relative URL resolves against the document's base element, or against
// the document's own URL when asked; an absent one is empty.
TEST_F(DOMAttrTest, AURIAttributeResolvesAgainstTheBaseElement)
{
    Open("http://a.example/d/p.html", "<base href=http://b.example/x/><a href=y.html>a</a>");
    TJSThread* thr = fScripts->fSetupThread;
    const TJSObject anchor = Element("a", "a");
    ASSERT_NE(anchor, 0u);
    struct Row {
        int32_t fToken;
        tova_bool fDocumentURL;
        const char* fURL;
    };
    const Row rows[] = {
        {TOVA_HTML_ATTR_HREF, tova_false, "http://b.example/x/y.html"},
        {TOVA_HTML_ATTR_HREF, tova_true, "http://a.example/d/y.html"},
        {TOVA_HTML_ATTR_SRC, tova_false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fURL);
        TJSValue v;
        ASSERT_EQ(TDOMAttr_URI(thr, anchor, row.fToken, &v, tova_true, row.fDocumentURL), 0);
        EXPECT_EQ(Text(v), row.fURL);
        TJSValue_Release(&v);
    }
    TFixedString link = tova_handle_nil;
    ASSERT_EQ(TDOMAttr_LinkURL(thr, anchor, &link), 0);
    {
        TURLStringText text(link);
        EXPECT_EQ(std::string(text.Text(), size_t(text.Length())), "http://b.example/x/y.html");
    }
    (void)TFixedString_Delete(link);
}

// A width or height attribute in pixels is its number and a percentage 0;
// the title is the pane's.
TEST_F(DOMAttrTest, SizesAndTheTitle)
{
    Open("http://a.example/d/p.html", "<img width=40 height='50%'>");
    TJSThread* thr = fScripts->fSetupThread;
    const TJSObject image = Element("img", "i");
    ASSERT_NE(image, 0u);
    TJSValue v;
    ASSERT_EQ(TDOMAttr_WidthOrHeight(thr, image, "width", tova_true, &v), 0);
    EXPECT_EQ(v.fKind, JS_PRM_INT);
    EXPECT_EQ(v.fWord1, 40u);
    ASSERT_EQ(TDOMAttr_WidthOrHeight(thr, image, "height", tova_false, &v), 0);
    EXPECT_EQ(v.fWord1, 0u) << "a percentage";

    ASSERT_TRUE(DOM_SetStringResult(thr, &v, "Shown", 5));
    ASSERT_EQ(TDOMAttr_DocumentTitle(fScripts->fDOMBind, thr, fRoot, &v, tova_false), 0);
    TJSValue_Release(&v);
    ASSERT_EQ(TDOMAttr_DocumentTitle(fScripts->fDOMBind, thr, fRoot, &v, tova_true), 0);
    EXPECT_EQ(Text(v), "Shown");
    TJSValue_Release(&v);
}

}  // namespace

namespace {

// An attribute the document refuses (a live inline frame keeps its frame
// attributes) goes to the element's script property of its name: a
// read-only one refuses it in turn and the attribute stays as it was; a
// writable one takes it (the frame's name property writes the attribute).
TEST_F(DOMAttrTest, ARefusedAttributeGoesToTheElementsPropertyOfItsName)
{
    Open("http://a.example/d/p.html", "<iframe src='about:blank' scrolling=no></iframe>");
    const TJSObject frame = Element("iframe", "f");
    ASSERT_NE(frame, 0u);
    TJSThread* thr = fScripts->fSetupThread;
    TJSValue text;
    ASSERT_TRUE(DOM_SetStringResult(thr, &text, "own", 3));
    const TJSFixed name = TJSCore_FixedNew("longDesc", 8, kTJSCategory_JS);
    ASSERT_TRUE(TJSObjObj_Put(thr, frame, name, &text, JS_ATTR_READONLY));
    TJSCore_FixedRelease(name);
    TJSValue_Release(&text);
    const ScriptRow rows[] = {
        {"try { f.setAttribute('longDesc', 'x'); 'set' } catch (e) { e.code + ',' + f.getAttribute('longDesc') }",
         "7,null"},
        {"f.setAttribute('name', 'n'); f.name + ',' + f.getAttribute('name')", "n,n"},
        // An attribute the document takes is set as ever.
        {"f.setAttribute('width', '50'); f.getAttribute('width')", "50"},
    };
    ExpectScripts(rows, Between::kNothing);
}

// An element of another namespace takes attributes whose names HTML knows as
// it takes any other: as names of its own.
TEST_F(DOMAttrTest, AnElementOfAnotherNamespaceTakesAttributesOfHTMLNames)
{
    Open("http://a.example/d/p.html", "<div id=d></div>");
    Run("var e = document.createElementNS('http://s.example/', 'q:e'); 1");
    const ScriptRow rows[] = {
        {"e.setAttribute('id', 'ns'); e.setAttribute('title', 't'); e.getAttribute('id') + e.getAttribute('title')",
         "nst"},
        {"e.setAttribute('id', 'again'); e.getAttribute('id') + ',' + e.attributes.length", "again,2"},
        {"document.getElementById('d').appendChild(e); e.setAttribute('lang', 'fr'); e.getAttribute('lang')", "fr"},
    };
    ExpectScripts(rows, Between::kNothing);
}

// An element outside the document keeps what its attribute map alone holds
// (the names the document's outline leaves to the map) while the element
// lives, through any collection.
TEST_F(DOMAttrTest, AnElementOutsideTheDocumentKeepsItsAttributesThroughACollection)
{
    Open("http://a.example/d/p.html", "<p id=kept>k</p>");
    Run("var made = document.createElement('div'); made.title = 'x'; made.setAttribute('lang', 'fr');"
        "var out = document.getElementById('kept'); out.title = 'y'; out.parentNode.removeChild(out);"
        "var map = made.attributes; map = null; 1");
    TJSGC_Collect(fScripts->fEngine, TOVA_JSGC_GEN_PERMANENT);
    const ScriptRow rows[] = {
        {"made.title + ',' + made.getAttribute('lang') + ',' + made.attributes.length", "x,fr,2"},
        {"out.title + ',' + out.getAttribute('title') + ',' + out.id", "y,y,kept"},
    };
    ExpectScripts(rows, Between::kNothing);
}

}  // namespace

namespace {

// An object assigned to an attribute, or given to setAttribute, is written
// as its own toString (or, for a number, its valueOf) gives it; assignments
// wrote its default text "[object Object]". A read-only attribute asks for
// no conversion, and a conversion that throws leaves the attribute as it was.
// The fixture's leak check ends each test: a write to a read-only attribute
// left the text its handler read for it unreleased.
TEST_F(DOMAttrTest, AnObjectGivenToAnAttributeIsWrittenAsItsOwnText)
{
    Open("http://a.example/d/p.html", "<p id=p title=T>x</p><img width=4>");
    Element("p", "p");
    Element("img", "i");
    Run("var asked = 0; var o = {toString: function () { ++asked; return 'S'; }};"
        " var n = {valueOf: function () { return 7; }, toString: function () { return 'nine'; }};");
    const ScriptRow rows[] = {
        {"p.title = o; p.title + ',' + p.getAttribute('title')", "S,S"},
        {"p.title = [3, 4]; p.title", "3,4"},
        {"p.id = o; document.getElementById('S') === p", "true"},
        {"p.className = o; p.className", "S"},
        {"p.setAttribute('lang', o); p.lang", "S"},
        {"p.setAttribute('x', [1, 2]); p.getAttribute('x')", "1,2"},
        {"document.title = o; document.title", "S"},
        {"p.style.color = {toString: function () { return 'red'; }}; p.style.color", "red"},
        {"i.hspace = n; i.vspace = n; i.hspace + i.vspace", "14"},
        {"asked = 0; p.tagName = o; asked + p.tagName", "0P"},
        {"p.tagName = 'x'; p.nodeName = 'y'; p.tagName + p.nodeName", "PP"},
        {"try { p.title = {toString: function () { throw 'no'; }}; } catch (e) { e + ',' + p.title }", "no,3,4"},
    };
    ExpectScripts(rows, Between::kNothing);
}

}  // namespace
