// Element properties that mirror the element's content attributes, read and
// written by a page's scripts.
#include "tova/libwww/dom/tests/dom_script_page_support.h"

namespace {

using DOMReflectTest = DOMScriptPageTest;

TEST_F(DOMReflectTest, PropertiesReadAndWriteTheirAttributes)
{
    Open("http://a.example/d/p.html",
         "<div id=d class='c1 c2' title=t lang=fr dir=rtl align=center>x</div><form name=f><input id=q name=qn accesskey=k></form>"
         "<a id=a href='x.html' target=_top rel=next>a</a><a id=h href='http://b.example:81/p/q.html?s=1#f'>h</a><img id=i src='p.gif' alt=pic hspace=3 ismap>"
         "<script id=s src='s.js' defer></script><label id=l for=q>l</label>"
         "<table id=t bgcolor=Red border=2><tr><td id=c nowrap abbr=ab valign=top>c</td></tr></table>"
         "<link id=k href='st.css'>");
    const ScriptRow rows[] = {
        {"var d = document.getElementById('d'); d.id + d.className + d.title + d.lang + d.dir + d.align",
         "dc1 c2tfrrtlcenter"},
        // A name that differs in case from its attribute still finds it.
        {"document.getElementById('q').accessKey + typeof d.accessKey", "kundefined"},
        {"d.className = 'z'; d.id = 'e'; d.getAttribute('class') + d.getAttribute('id')", "ze"},
        {"d.title = 'u'; d.lang = 'de'; d.getAttribute('title') + d.getAttribute('lang')", "ude"},
        // Links and sources resolve against the page; a script's source is
        // the text as written.
        {"var a = document.getElementById('a'); a.href + ' ' + a.target + ' ' + a.rel",
         "http://a.example/d/x.html _top next"},
        {"a.href = 'y.html'; a.getAttribute('href') + ' ' + a.href", "y.html http://a.example/d/y.html"},
        {"document.getElementById('i').src", "http://a.example/d/p.gif"},
        {"document.getElementById('s').src", "s.js"},
        {"document.getElementById('k').href", "http://a.example/d/st.css"},
        {"var i = document.getElementById('i'); i.alt + i.hspace + i.vspace + i.isMap", "pic30true"},
        // A parsed flag the outline will not drop is forgotten all the same.
        {"i.isMap = false; i.hspace = 7; i.hasAttribute('ismap') + i.getAttribute('hspace') + i.isMap",
         "false7false"},
        {"i.isMap = true; i.getAttribute('ismap') + ',' + i.isMap", ",true"},
        // Counts by name are -1 when absent.
        {"var c = document.getElementById('c'); c.colSpan + ',' + c.noWrap", "-1,true"},
        {"c.colSpan = 2; c.getAttribute('colspan') + c.colSpan", "22"},
        {"document.getElementById('t').bgColor", "#ff0000"},
        // Value lists without a mirror answer nothing.
        {"c.abbr + ',' + typeof c.vAlign", "ab,undefined"},
        // The parts of where a link leads, and a part written back into it.
        {"var h = document.getElementById('h'); [h.protocol, h.host, h.hostname, h.port, h.pathname, h.search, "
         "h.hash].join(' ')",
         "http: b.example:81 b.example 81 /p/q.html ?s=1 #f"},
        {"h.hash = 'g'; h.getAttribute('href')", "http://b.example:81/p/q.html?s=1#g"},
        {"document.getElementById('l').htmlFor + document.getElementById('s').htmlFor", "q"},
        {"document.getElementById('s').defer", "true"},
        // A control's name is its attribute's; an attribute node's is its own.
        {"var q = document.getElementById('q'); q.name + document.forms_none + q.getAttributeNode('name').name",
         "qnundefinedname"},
        {"q.name = 'r'; q.getAttribute('name') + typeof d.name + document.getElementsByTagName('form')[0].name",
         "rundefinedf"},
        // The document's colours are its body's: a colour in digits, a link
        // colour as written.
        {"document.body.setAttribute('text', 'Lime'); document.body.setAttribute('link', 'Blue');"
         "document.fgColor + ' ' + document.linkColor",
         "#00ff00 Blue"},
        {"var r = document.createElement('tr'); r.setAttribute('char', '.'); r.ch + typeof r.chOff", ".string"},
        {"var ta = document.createElement('textarea'); ta.setAttribute('cols', '12'); ta.cols + 1", "13"},
        {"var font = document.createElement('font'); font.setAttribute('size', '+1'); font.size", "+1"},
        // Carried only where the element has them.
        {"var lb = document.createElement('label'); lb.setAttribute('accesskey', 'x');"
         "var fm = document.createElement('form'); fm.setAttribute('accept-charset', 'utf-8');"
         "lb.accessKey + fm.acceptCharset + typeof document.createElement('select').acceptCharset",
         "xutf-8undefined"},
        {"var hr = document.createElement('hr'); hr.size = '5'; var se = document.createElement('select');"
         "se.setAttribute('size', '3'); hr.size + 1 + ',' + (se.size + 1)",
         "51,4"},
        // The document's title is its pane's.
        {"document.title = 'New'; document.title", "New"},
        // Attributes an element does not carry stay undefined.
        {"typeof d.href + typeof d.src", "undefinedundefined"},
    };
    ExpectScripts(rows);
}

}  // namespace

namespace {

// A base element's own href is resolved against the document's URL, not
// against the base it sets.
TEST_F(DOMReflectTest, ABaseHrefIsResolvedAgainstTheDocument)
{
    Open("http://a.example/d/p.html", "<base id=b href='sub/'><a id=a href='x.html'>x</a>");
    EXPECT_EQ(Run("document.getElementById('b').href"), "http://a.example/d/sub/");
    EXPECT_EQ(Run("document.getElementById('a').href"), "http://a.example/d/sub/x.html");
}

// Each element answers the attributes of its kind and no others.
TEST_F(DOMReflectTest, ElementsCarryTheAttributesOfTheirKind)
{
    Open("http://a.example/k.html", "<p>k</p>");
    struct Row {
        const char* fTag;
        const char* fAttribute;
        const char* fType;
    };
    const Row rows[] = {
        {"iframe", "height", "string"},  {"iframe", "align", "string"},    {"object", "tabIndex", "number"},
        {"del", "dateTime", "string"},   {"frame", "noResize", "boolean"}, {"map", "areas", "object"},
        {"select", "multiple", "boolean"}, {"area", "tabIndex", "number"}, {"label", "htmlFor", "string"},
        {"param", "tabIndex", "undefined"}, {"iframe", "noResize", "undefined"}, {"option", "multiple", "undefined"},
        {"span", "className", "string"}, {"ul", "compact", "boolean"},   {"applet", "hspace", "number"},
        {"area", "areas", "undefined"},  {"ins", "height", "undefined"},   {"p", "dateTime", "undefined"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fTag) + "." + row.fAttribute);
        const std::string source = std::string("typeof document.createElement('") + row.fTag + "')." + row.fAttribute;
        EXPECT_EQ(Run(source.c_str()), row.fType);
    }
}

// The document's and elements' collections are live and kept: read twice,
// one object that follows the page.
TEST_F(DOMReflectTest, CollectionsAreLiveAndKept)
{
    Open("http://a.example/c.html",
         "<form name=f><input name=a><select id=s><option>1</option><option>2</option></select></form>"
         "<img src=a.gif><a href=x.html>x</a><a name=n>n</a><map name=m><area href=y.html></map><applet code=c></applet>"
         "<object data=o></object><embed src=e.swf><table id=t><tbody><tr><td>c</td></tr></tbody></table>"
         "<div id=h><p>1</p><p>2</p></div>");
    const ScriptRow rows[] = {
        {"document.images === document.images && document.forms === document.forms", "true"},
        {"[document.forms.length, document.images.length, document.links.length, document.anchors.length,"
         " document.applets.length, document.embeds.length].join()",
         "1,1,2,1,2,1"},
        {"var n = document.images.length; document.body.appendChild(document.createElement('img'));"
         "n + ',' + document.images.length",
         "1,2"},
        {"document.forms[0].elements.length + ',' + (document.forms[0].elements === document.forms[0].elements)",
         "2,true"},
        {"var s = document.getElementById('s'); s.options.length + s.options[1].nodeName", "2OPTION"},
        {"document.getElementById('t').tBodies.length + ',' + document.getElementById('h').children.length",
         "1,2"},
        {"typeof document.getElementById('h').images", "undefined"},
        // The document's `all` is its live list of elements, though a test of it finds nothing.
        {"var all = document.all; var k = all.length; document.body.appendChild(document.createElement('b'));"
         "[typeof all, all === document.all, all[0].tagName, all.length - k, all['h'].tagName].join()",
         "undefined,true,HTML,1,DIV"},
    };
    ExpectScripts(rows);
}

}  // namespace

namespace {

// A table's parts and its rows' and cells' places; a frame's window; the
// document's location, plug-ins and style sheets.
TEST_F(DOMReflectTest, TablePartsPlacesAndTheDocumentsObjects)
{
    Open("http://a.example/t.html",
         "<style>p { color: red }</style><link rel=stylesheet href=s.css><link rel=next href=n.html>"
         "<table id=t><caption id=cap>c</caption><tbody><tr id=r0><td id=c0>a</td><td id=c1>"
         "<table id=inner><tr id=ir><td id=ic>i</td></tr></table></td></tr>"
         "<tr id=r1><th id=h>b</th></tr></tbody></table><table id=bare><tr><td>x</td></tr></table>"
         "<iframe id=f src='about:blank'></iframe><div id=d>d</div>");
    const ScriptRow rows[] = {
        {"var t = document.getElementById('t'); [t.caption.id, t.tHead, t.tFoot].join()", "cap,,"},
        {"var bare = document.getElementById('bare'); [bare.caption, bare.tHead].join() + typeof bare.tHead", ",object"},
        {"t.tHead = document.createElement('thead'); t.caption = null; t.tHead + ',' + t.caption.id", "null,cap"},
        // A row's cells leave out those of a table nested in a cell.
        {"var r0 = document.getElementById('r0'); r0.cells.length + ',' + (r0.cells === r0.cells)", "2,true"},
        {"[document.getElementById('r1').rowIndex, document.getElementById('r1').sectionRowIndex,"
         " document.getElementById('ir').rowIndex, document.getElementById('h').cellIndex,"
         " document.getElementById('c1').cellIndex, document.getElementById('ic').cellIndex].join()",
         "1,1,0,0,1,0"},
        {"var d = document.getElementById('d'); typeof d.rowIndex + typeof document.createElement('tr').rowIndex",
         "undefinedundefined"},
        {"var f = document.getElementById('f'); (f.contentWindow === f.contentWindow) + ',' + typeof f.contentWindow"
         " + ',' + document.createElement('iframe').contentWindow",
         "true,object,null"},
        {"(document.location === window.location) + ',' + document.location.href", "true,http://a.example/t.html"},
        {"(document.plugins === document.plugins) + ',' + typeof document.plugins", "true,object"},
        // The style element's sheet and the linked one; the next page is none.
        {"(document.styleSheets === document.styleSheets) + ',' + document.styleSheets.length", "true,2"},
        // Each sheet is one object, by index or by item(); none past the last.
        {"var ss = document.styleSheets; [ss[0] === ss.item(0), ss[1] !== ss[0], ss['01'] === ss[1], String(ss[1]),"
         " typeof ss[2], String(ss.item(2)), typeof ss[-1]].join()",
         "true,true,true,[object StyleSheet],undefined,null,undefined"},
    };
    ExpectScripts(rows);
}

// A frame element's window is the one its window names by index and by name
// (it reaches the frame's next page too), also for an inline frame a script
// has just put into the page, whose page comes after.
TEST_F(DOMReflectTest, AFramesWindowIsTheOneItsWindowNames)
{
    Open("http://a.example/f.html", "<iframe id=f name=fr src='about:blank'></iframe><div id=d>d</div>");
    const auto run = [&](const char* source) { return DOMPageRun(fScripts, source, 20, 100, [&] { RunWindow(); }); };
    EXPECT_EQ(run("var f = document.getElementById('f'); (f.contentWindow === frames[0]) + ',' + (f.contentWindow === fr)"),
              "true,true");
    EXPECT_EQ(run("var g = document.createElement('iframe'); g.name = 'made'; document.body.appendChild(g);"
                  "var w = g.contentWindow; (w !== null) + ',' + (w === frames[1]) + ',' + (w === made)"),
              "true,true,true");
    EXPECT_EQ(run("document.body.removeChild(g); document.createElement('iframe').contentWindow"), "null");
}

// A row or cell that is in no table, made or taken out of the page, has no
// place: the other nodes out of the page are not its section or row.
TEST_F(DOMReflectTest, ARowOrCellOutOfThePageHasNoPlace)
{
    Open("http://a.example/t.html", "<table><tbody><tr id=r><td>a</td></tr><tr><td>b</td></tr></tbody></table>");
    const ScriptRow rows[] = {
        {"var made = document.createElement('tr'), cell = document.createElement('td'); made.appendChild(cell);"
         "var lone = document.createElement('td'); var r = document.getElementById('r');"
         "r.parentNode.removeChild(r); [typeof r.rowIndex, typeof r.sectionRowIndex, typeof made.sectionRowIndex,"
         " typeof lone.cellIndex, cell.cellIndex, r.cells[0].cellIndex].join()",
         "undefined,undefined,undefined,undefined,0,0"},
    };
    ExpectScripts(rows);
}

// A URL written to the document's location takes its window there.
TEST_F(DOMReflectTest, WritingTheDocumentsLocationNavigates)
{
    Open("http://a.example/l.html");
    Run("document.location = 'next.html'; 1");
    const std::vector<std::string> loads = Loads();
    EXPECT_EQ(loads, std::vector<std::string>{"http://a.example/next.html"});
}

// A link reads where a click on it goes: after a script moves it, the new
// URL at once; once its href is gone, nothing.
TEST_F(DOMReflectTest, ALinksURLFollowsAScriptsChangesAtOnce)
{
    Open("http://a.example/d/t.html", "<a id=k href='y.html'>k</a><a id=h style='display:none' href='h.html'>h</a>");
    const ScriptRow rows[] = {
        {"var k = document.getElementById('k'); k.href", "http://a.example/d/y.html"},
        {"k.href = 'z.html'; k.href + ' ' + k.pathname + ' ' + String(k)",
         "http://a.example/d/z.html /d/z.html http://a.example/d/z.html"},
        {"k.setAttribute('href', '/w.html'); k.href", "http://a.example/w.html"},
        {"k.removeAttribute('href'); '[' + k.href + ']'", "[]"},
        // A link not laid out reads its attribute.
        {"document.getElementById('h').href", "http://a.example/d/h.html"},
    };
    ExpectScripts(rows, Between::kNothing);
}

}  // namespace

namespace {

// A property named after its attribute writes the document's attribute, not
// only the script's view of it: the page laid out follows it.
TEST_F(DOMReflectTest, APropertyByItsAttributesNameWritesTheDocument)
{
    Open("http://a.example/d/p.html",
         "<table cellspacing=0 cellpadding=0><tr><td width=40>a</td><td width=60>b</td></tr>"
         "<tr><td id=n>n</td></tr><tr><td id=e colspan=1>e</td></tr></table>");
    const ScriptRow rows[] = {
        {"var sn = document.getElementById('n'); var se = document.getElementById('e');"
         "sn.offsetWidth + ',' + se.offsetWidth",
         "40,40"},
        {"sn.colSpan = 2; se.colSpan = 2; /colspan=\"?2/i.test(sn.outerHTML + se.outerHTML)", "true"},
        {"sn.offsetWidth + ',' + se.offsetWidth", "100,100"},
    };
    ExpectScripts(rows);
}

}  // namespace
