// Rows and cells a page's scripts add to its tables.
#include "tova/libwww/dom/tests/dom_script_page_support.h"
#include "tova/libwww/dom/tova_dom_bind.h"

namespace {

using DOMTableTest = DOMScriptPageTest;

TEST_F(DOMTableTest, RowsAndCellsGoWhereTheirIndexSays)
{
    Open("http://a.example/t.html",
         "<table id=t><tbody id=b><tr id=r0><td id=a>a</td><td id=c>c</td></tr>"
         "<tr id=r1><td><table id=inner><tr><td>i</td></tr></table></td></tr></tbody></table>");
    const ScriptRow rows[] = {
        // A nested table's rows are its own, not the outer table's or section's.
        {"var t = document.getElementById('t'), b = document.getElementById('b');"
         "[t.rows.length, t.rows[1].id, b.rows.length, document.getElementById('inner').rows.length].join()",
         "2,r1,2,1"},
        // A table whose last child is a body puts a row at its end there.
        {"var t = document.getElementById('t'), b = document.getElementById('b');"
         "var r = t.insertRow(-1); r.id = 'end'; (r.parentNode === b) + ',' + b.lastChild.id + ',' + r.tagName",
         "true,end,TR"},
        // The nested table's row is not one of the outer table's.
        {"t.insertRow(3).id = 'end2'; b.lastChild.id", "end2"},
        {"t.insertRow(0).id = 'first'; b.firstChild.id + ',' + b.childNodes.length", "first,5"},
        {"b.insertRow(1).id = 'second'; b.childNodes[1].id", "second"},
        {"var codes = [], at = [-2, 7]; for (var i = 0; i < at.length; ++i) { try { t.insertRow(at[i]);"
         " codes.push('none') } catch (e) { codes.push(e.code) } } codes.join() + ',' + b.childNodes.length",
         "1,1,6"},
        {"var r0 = document.getElementById('r0'); r0.insertCell(2).id = 'x'; r0.insertCell(0).id = 'y';"
         "[r0.childNodes[0].id, r0.childNodes[1].id, r0.lastChild.id, r0.lastChild.tagName].join()",
         "y,a,x,TD"},
        {"try { r0.insertCell(5); 'none' } catch (e) { e.code }", "1"},
    };
    ExpectScripts(rows);
}

// A select's options added before a node or an index, and taken out.
TEST_F(DOMTableTest, OptionsAreAddedAndRemovedAtTheirPlace)
{
    Open("http://a.example/s.html", "<select id=s><option id=a>a</option><option id=b>b</option></select>");
    const ScriptRow rows[] = {
        {"var s = document.getElementById('s'); function names() { var n = []; for (var i = 0; i < s.options.length;"
         " ++i) n.push(s.options[i].id); return n.join(); }"
         "var o = document.createElement('option'); o.id = 'z'; s.add(o, 0); names()",
         "z,a,b"},
        {"var e = document.createElement('option'); e.id = 'e'; typeof s.add(e) + ',' + names()", "undefined,z,a,b,e"},
        {"var m = document.createElement('option'); m.id = 'm'; s.add(m, document.getElementById('b')); names()",
         "z,a,m,b,e"},
        // What is not an option is not added.
        {"typeof s.add(document.createElement('div')) + ',' + s.childNodes.length", "undefined,5"},
        {"s.remove(' 1'); s.remove('2x'); s.remove('9'); names()", "z,m,b,e"},
        // What follows the number may be a character of code 0: still no number alone.
        {"s.remove('0\\u0000'); s.remove('1\\u0000x'); names()", "z,m,b,e"},
        {"var g = document.createElement('optgroup'); s.add(g, null); s.lastChild === g", "true"},
        {"s.remove(); names()", "z,m,b,e"},
    };
    ExpectScripts(rows);
}

int32_t gTooFew = 0;

// A row, a cell or an insertion beside an element asked for without what it
// needs is told to the host and changes nothing: no row at a guessed place,
// no "undefined" written into the page.
TEST_F(DOMTableTest, PartsAndInsertionsAskedWithTooFewArgumentsChangeNothing)
{
    Open("http://a.example/f.html",
         "<div id=d>x</div><table id=t><tr id=r><td>1</td></tr></table><select id=s><option>o</option></select>");
    TDOMBindClass* klass = fScripts->fDOMBind->fClass;
    klass->fEventHook = [](TDOMBind*, int32_t code, uintptr_t, uintptr_t) {
        if (code == TOVA_DOM_EVENT_TOO_FEW_ARGUMENTS)
            ++gTooFew;
    };
    const ScriptRow rows[] = {
        {"var d = document.getElementById('d'), t = document.getElementById('t'), r = document.getElementById('r');"
         "function shape() { return [d.innerHTML, t.rows.length, r.cells.length].join(); }"
         "typeof t.insertRow() + ',' + shape()",
         "undefined,x,1,1"},
        {"typeof r.insertCell() + ',' + shape()", "undefined,x,1,1"},
        {"typeof d.insertAdjacentHTML('beforeEnd') + ',' + shape()", "undefined,x,1,1"},
        {"typeof d.insertAdjacentText('afterBegin') + ',' + shape()", "undefined,x,1,1"},
        {"typeof d.insertAdjacentElement('afterEnd') + ',' + shape()", "undefined,x,1,1"},
        // An option added with no place needs none: it goes last, and nothing is missing.
        {"var s = document.getElementById('s'); s.add(document.createElement('option')); s.options.length", "2"},
    };
    gTooFew = 0;
    ExpectScripts(rows);
    EXPECT_EQ(gTooFew, 5);
    klass->fEventHook = nullptr;
}

}  // namespace

// A table whose last child is no row group keeps the rows a script appends
// as its own: a row never goes inside the row before it or a caption.
TEST_F(DOMTableTest, RowsAppendedToATableWithoutABodyStayItsRows)
{
    Open("http://a.example/n.html",
         "<table id=e></table><table id=r><tr id=r0><td>a</td></tr></table>"
         "<table id=c><caption>c</caption></table><table id=w>\n</table>"
         "<table id=h><thead><tr><td>h</td></tr></thead></table><table id=f><tfoot><tr><td>f</td></tr></tfoot></table>");
    const ScriptRow rows[] = {
        {"function shape(id) { var t = document.getElementById(id), a = t.insertRow(-1), b = t.insertRow(-1);"
         " b.insertCell(0); return [t.rows.length, a.parentNode === b.parentNode, a.parentNode.tagName,"
         " t.rows[t.rows.length - 1] === b].join(); } shape('e')",
         "2,true,TABLE,true"},
        {"shape('r')", "3,true,TBODY,true"},
        {"shape('c')", "2,true,TABLE,true"},
        {"shape('w')", "2,true,TABLE,true"},
        {"shape('h')", "3,true,THEAD,true"},
        {"shape('f')", "3,true,TFOOT,true"},
    };
    ExpectScripts(rows);
}
