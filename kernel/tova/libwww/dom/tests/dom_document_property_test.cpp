// Names read as properties of a page's document: its forms, pictures,
// applets, objects and inline frames by name, its pictures and objects by id.
#include "tova/libwww/dom/tests/dom_script_page_support.h"

namespace {

using DOMDocumentPropertyTest = DOMScriptPageTest;

TEST_F(DOMDocumentPropertyTest, ANameOnTheDocumentGivesItsElementsOfThatName)
{
    Open("http://a.example/d.html",
         "<form name=f1><input name=q></form><form name=two></form><img name=two src=a.gif>"
         "<img id=byid src=b.gif><div name=plain id=block>d</div><embed name=emb src=x.swf>"
         "<form name=mix></form><img id=mix src=c.gif><object name=ob2 data=y.bin></object>"
         "<object name=ob2 data=z.bin></object><iframe name=fr src=about:blank></iframe>"
         "<div id=holder></div><form name=createElement></form>");
    const ScriptRow rows[] = {
        {"document.f1.nodeName", "FORM"},
        {"document.f1 === document.f1", "true"},
        // Two of one name: a node list of both, in document order.
        {"document.two.length + document.two[0].nodeName + document.two[1].nodeName", "2FORMIMG"},
        {"document.ob2.length", "2"},
        // A picture named by its id alone; a form's name wins over another's id.
        {"document.byid.nodeName", "IMG"},
        {"document.mix.nodeName", "FORM"},
        // An embed or object only when nothing else answers.
        {"document.emb.nodeName", "EMBED"},
        // Other kinds are not named on the document, by name or by id; nor
        // is a form's control.
        {"typeof document.plain + typeof document.block + typeof document.q + typeof document.none",
         "undefinedundefinedundefinedundefined"},
        // A method of the document stays the document's.
        {"typeof document.createElement", "function"},
        // An inline frame gives its window, not its element.
        {"typeof document.fr + ',' + typeof document.fr.nodeName", "object,undefined"},
        // The names follow the document as scripts change it.
        {"var f = document.createElement('form'); f.setAttribute('name', 'late');"
         "document.getElementById('holder').appendChild(f); document.late.nodeName",
         "FORM"},
        {"document.getElementById('holder').removeChild(f); typeof document.late", "undefined"},
    };
    ExpectScripts(rows);
}

// Lists taken once follow the document: the page still arriving, scripts
// adding and removing elements, names set and taken away.
TEST_F(DOMDocumentPropertyTest, ListsKeptByAScriptFollowTheDocument)
{
    Open("http://a.example/l.html",
         "<script>var early = document.getElementsByTagName('p'); var n0 = early.length;</script>"
         "<p>1</p><p>2</p><div id=holder></div>");
    Run("var holder = document.getElementById('holder'); var named = document.getElementsByName('n');");
    const ScriptRow rows[] = {
        {"n0 + ',' + early.length", "0,2"},
        {"var p = document.createElement('p'); holder.appendChild(p); early.length + ',' + (early[2] === p)",
         "3,true"},
        {"holder.removeChild(p); early.length + ',' + typeof early[2]", "2,undefined"},
        {"named.length + ',' + (early[0].setAttribute('name', 'n'), named.length)", "0,1"},
        {"early[0].removeAttribute('name'); named.length", "0"},
        // An element's attribute map is its attributes' own record, not a
        // copy to be read again.
        {"var map = early[1].attributes; early[1].setAttribute('title', 't'); var title = map[0];"
         "early[1].setAttribute('lang', 'l'); map.length + ',' + (map[0] === title)",
         "2,true"},
    };
    ExpectScripts(rows);
}

// A name read once is kept across the changes that cannot bring or take
// an element of that name, and found again after those that can: a large
// subtree, an element of a named kind, a move of where the walk of the
// page still arriving stands.
TEST_F(DOMDocumentPropertyTest, ANameReadAgainAfterAChangeFindsWhatTheDocumentHolds)
{
    Open("http://a.example/k.html",
         "<img name=n src=a.gif><script>var w = document.body.appendChild(document.createElement('div'));"
         "var first = document.n.nodeName; document.body.insertBefore(w, document.body.firstChild);"
         "var moved = document.n.nodeName + typeof document.n.length;</script><div id=holder></div>");
    Run("var holder = document.getElementById('holder');"
        "function add(tag, name) { var e = document.createElement(tag); if (name) e.setAttribute('name', name);"
        " holder.appendChild(e); return e; }");
    const ScriptRow rows[] = {
        {"first + ',' + moved", "IMG,IMGundefined"},
        {"typeof document.late + (add('p'), add('img', 'late'), document.late.nodeName)", "undefinedIMG"},
        {"typeof document.deep + (function () { var d = document.createElement('div');"
         " for (var i = 0; i < 70; ++i) d.appendChild(document.createElement('p'));"
         " var f = document.createElement('form'); f.setAttribute('name', 'deep'); d.appendChild(f);"
         " holder.appendChild(d); return document.deep.nodeName; })()",
         "undefinedFORM"},
        {"add('p').appendChild(document.n); typeof document.n.length + document.n.nodeName", "undefinedIMG"},
        {"holder.removeChild(holder.lastChild); typeof document.n", "undefined"},
    };
    ExpectScripts(rows);
}

// The mark the parser leaves where a form's scope ends is no element of the
// page: no list holds it, also where the form ends past a table.
TEST_F(DOMDocumentPropertyTest, AFormsEndIsNoElementOfTheLists)
{
    Open("http://a.example/e.html",
         "<div id=d><form name=f1><input name=q></form><p>x</p></div>"
         "<table><tr><td><form name=f2><input name=a></td></tr></table><input name=b></form>");
    EXPECT_EQ(Run("var all = document.getElementsByTagName('*'); var s = '';"
                  "for (var i = 3; i < all.length; i++) s += all[i].nodeName + ' '; s"),
              "SCRIPT DIV FORM INPUT P TABLE TBODY TR TD FORM INPUT INPUT ");
    EXPECT_EQ(Run("typeof document.f2.a + typeof document.f2.b"), "objectobject") << "the form holds what its end passed";
}

}  // namespace

// A long name is a name like any other: the form, the document, the
// window and the select each find what carries it.
TEST_F(DOMDocumentPropertyTest, ALongNameFindsWhatCarriesIt)
{
    const std::string name(140, 'n');
    const std::string page = "<form name=" + name + "><input name=" + name + "><select><option name=" + name +
                             ">o</option></select></form>";
    Open("http://a.example/long.html", page.c_str());
    const std::string quoted = "'" + name + "'";
    const std::string sources[] = {
        "document[" + quoted + "].nodeName",
        "window[" + quoted + "].nodeName",
        "document.forms[0][" + quoted + "].nodeName",
        "document.forms[0].elements[" + quoted + "].nodeName",
        "document.getElementsByTagName('select')[0][" + quoted + "].nodeName",
    };
    const char* const expected[] = {"FORM", "FORM", "INPUT", "INPUT", "OPTION"};
    for (size_t i = 0; i < std::size(sources); ++i) {
        SCOPED_TRACE(sources[i]);
        EXPECT_EQ(Run(sources[i].c_str()), expected[i]);
    }
}

// A document or a form answers a name its elements carry before the
// attribute of that name; a name nothing carries stays the attribute, and a
// method stays the method. Scripts of the page still arriving read both.
TEST_F(DOMDocumentPropertyTest, ANamedElementOfADocumentOrAFormComesBeforeItsAttribute)
{
    Open("http://a.example/n.html",
         "<title>T</title><form name=title action=/go.cgi><input name=length value=l>"
         "<input name=action value=a><input type=submit name=submit value=s></form>"
         "<script>var early = document.forms.length + ',' + typeof document.title + ',' + document.URL;</script>"
         "<img name=cookie src=a.gif><form name=plain action=/p.cgi method=post><input name=q></form>"
         "<form name=write></form>");
    const ScriptRow rows[] = {
        {"early", "1,object,http://a.example/n.html"},
        {"document.title.nodeName + document.cookie.nodeName", "FORMIMG"},
        {"var f = document.forms[0]; f.length.value + f.action.value + f.submit.value", "las"},
        {"f.length.nodeName + f.action.nodeName + typeof f.submit", "INPUTINPUTobject"},
        // Nothing carries these names: the attributes answer.
        {"var p = document.plain; p.length + ',' + p.method + ',' + p.action.slice(-6)", "1,post,/p.cgi"},
        {"document.forms.length + ',' + document.URL + ',' + typeof document.body", "3,http://a.example/n.html,object"},
        {"typeof document.write + typeof p.submit + typeof p.reset", "functionfunctionfunction"},
    };
    ExpectScripts(rows);
}
