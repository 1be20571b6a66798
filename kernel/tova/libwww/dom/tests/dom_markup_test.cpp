// An element's markup and text read and replaced by a page's scripts.
#include "tova/libwww/dom/tests/dom_script_page_support.h"

#include "script/tjs_gc.h"
#include "tova/libtova/testing/tova_test_clock.h"

namespace {

// Scripts run as the browser runs a page's: the page follows each change
// before the next statement.
class DOMMarkupTest : public DOMScriptPageTest {
protected:
    std::string RunAsPage(const char* source)
    {
        fBrowser.fBrowserFlag |= TOVA_BROWSER_IN_SCRIPTPROGRESS;
        std::string result = Run(source);
        fBrowser.fBrowserFlag &= ~uint32_t(TOVA_BROWSER_IN_SCRIPTPROGRESS);
        return result;
    }
    template <size_t N>
    void ExpectPageScripts(const ScriptRow (&rows)[N])
    {
        for (const ScriptRow& row : rows) {
            SCOPED_TRACE(row.fSource);
            EXPECT_EQ(RunAsPage(row.fSource), row.fResult);
            RunWindow();
        }
    }
};

TEST_F(DOMMarkupTest, MarkupAndTextAreReadAndReplaced)
{
    Open("http://a.example/m.html",
         "<div id=d>x</div><div id=o><i>old</i></div><p id=t>a <b>b</b> c</p>"
         "<select><option id=op>one</option></select><script id=s>var k = 2;</script>");
    const ScriptRow rows[] = {
        {"var d = document.getElementById('d'); d.innerHTML = '<p>1</p><p>2</p>';"
         "d.children.length + ' ' + d.firstChild.tagName + ' ' + d.innerHTML",
         "2 P <p>1</p><p>2</p>"},
        {"d.outerHTML", "<div id=\"d\"><p>1</p><p>2</p></div>"},
        {"var t = document.getElementById('t'); t.innerText + '|' + t.outerText + '|' + t.innerHTML",
         "a b c|a b c|a <b>b</b> c"},
        // Text is taken as it stands: its brackets make no element.
        {"d.innerText = 'a<b>c</b>'; d.childNodes.length + ' ' + d.firstChild.nodeType + ' ' + d.innerHTML",
         "1 3 a&lt;b&gt;c&lt;/b&gt;"},
        // The element itself goes: its object has no parent any more.
        {"var o = document.getElementById('o'); o.outerHTML = '<span id=n>new</span>';"
         "(o.parentNode === null) + ' ' + document.getElementById('n').innerHTML + ' ' + document.getElementById('o')",
         "true new null"},
        {"d.outerText = 'plain'; var b = document.body.innerHTML;"
         "document.getElementById('d') + ' ' + (b.indexOf('plain<span') > 0)",
         "null true"},
        // An option's text is its content; written, one text node.
        {"var op = document.getElementById('op'); op.text = 'two'; op.text + op.childNodes.length", "two1"},
        {"document.getElementById('s').text", "var k = 2;"},
        {"document.getElementById('s').text = 'x'; document.getElementById('s').text", "var k = 2;"},
        // A script whose first child a script made an element has no text to run.
        {"var e = document.createElement('script'); e.appendChild(document.createElement('b'));"
         "e.appendChild(document.createTextNode('x')); '[' + e.text + ']'",
         "[]"},
        {"document.body.text = 'red'; document.body.getAttribute('text') + ' ' + document.body.text",
         "red #ff0000"},
        {"typeof document.getElementById('t').text", "undefined"},
        // The root element cannot be replaced from markup.
        {"try { document.documentElement.outerHTML = '<p>x</p>'; 'no' } catch (e) { e.code }", "3"},
    };
    ExpectPageScripts(rows);
}

// An object's data is its attribute's text as written, not resolved; a
// script cannot change it through the property.
TEST_F(DOMMarkupTest, AnObjectsDataIsItsAttributeAsWritten)
{
    Open("http://a.example/dir/o.html", "<object id=o data='clip.swf'></object>");
    const ScriptRow rows[] = {
        {"var o = document.getElementById('o'); o.data", "clip.swf"},
        {"var made = document.createElement('object'); '[' + made.data + ']'", "[]"},
        {"made.setAttribute('DATA', '../a b.swf'); made.data", "../a b.swf"},
        {"o.data = 'other.swf'; o.getAttribute('data')", "clip.swf"},
        {"document.createComment('c').data", "c"},
    };
    ExpectPageScripts(rows);
}

// Markup, text and nodes put beside an element or at either end of it.
TEST_F(DOMMarkupTest, InsertionsGoWhereTheirKeywordSays)
{
    Open("http://a.example/a.html", "<div id=w><div id=d>x</div></div>");
    const ScriptRow rows[] = {
        // Keywords are found whatever their case.
        {"var d = document.getElementById('d'); d.insertAdjacentHTML('BEFOREEND', '<b>1</b>');"
         "d.insertAdjacentHTML('beforeBegin', '<i>0</i>'); d.lastChild.tagName + ',' + d.previousSibling.tagName",
         "B,I"},
        {"d.insertAdjacentText('afterBegin', '<u>'); d.firstChild.nodeType + ',' + d.firstChild.data", "3,<u>"},
        {"var e = document.createElement('em'); (d.insertAdjacentElement('afterEnd', e) === e) + ',' +"
         " (e.previousSibling === d) + ',' + d.insertAdjacentElement('afterEnd', null)",
         "true,true,null"},
        {"try { d.insertAdjacentHTML('inside', 'x'); 'none' } catch (err) { err.name }", "TypeError"},
        {"document.getElementById('w').innerHTML", "<i>0</i><div id=\"d\">&lt;u&gt;x<b>1</b></div><em></em>"},
    };
    ExpectPageScripts(rows);
}

// Markup written into a select is read as a select's content: its options stay options.
TEST_F(DOMMarkupTest, MarkupWrittenIntoASelectKeepsItsOptions)
{
    Open("http://a.example/s.html", "<select id=s><option>a</option></select>");
    const ScriptRow rows[] = {
        {"var s = document.getElementById('s'); s.innerHTML = '<option value=1>n1<option>n2';"
         "s.options.length + ',' + s.options[0].value + ',' + s.options[1].text",
         "2,1,n2"},
        {"s.insertAdjacentHTML('beforeEnd', '<optgroup label=g><option>n3</optgroup>x<b>y</b>');"
         "s.options.length + ',' + s.lastChild.tagName + ',' + s.options[2].text",
         "3,OPTGROUP,n3"},
        {"s.lastChild.innerHTML = '<option>n4</option><option>n5</option>'; s.options.length", "4"},
        // Inside an option its markup is read as before: only the select and its groups take options.
        {"s.options[0].innerHTML = 'o<i>1</i>'; s.options[0].text", "o1"},
    };
    ExpectPageScripts(rows);
}

// A form's markup is what it holds, without its end tag, and markup written
// into it goes before its end: a field a script adds stays in the form, and
// is sent with it, and what follows the form stays out of it.
TEST_F(DOMMarkupTest, AFieldAddedToAFormsMarkupStaysInTheForm)
{
    Open("http://a.example/f.html", "<form id=f action=go><input name=a></form><form id=g></form><p>after</p>");
    const ScriptRow rows[] = {
        {"var f = document.getElementById('f'), g = document.getElementById('g'); f.innerHTML + '#' + g.innerHTML",
         "<input name=\"a\">#"},
        {"f.outerHTML + '#' + g.outerHTML", "<form id=\"f\" action=\"go\"><input name=\"a\"></form>#<form id=\"g\"></form>"},
        {"f.innerHTML += '<input name=b>'; f.elements.length + ',' + f.elements[0].name + f.elements[1].name",
         "2,ab"},
        {"f.innerHTML + '#' + f.innerText + '#' + document.getElementsByTagName('input').length",
         "<input name=\"a\"><input name=\"b\">##2"},
        // An empty form takes what is added to it.
        {"g.innerHTML += '<input name=c>'; g.innerHTML", "<input name=\"c\">"},
        {"g.elements.length + ',' + g.elements[0].name + ',' + f.elements.length", "1,c,2"},
        // Content replaced whole leaves the form's end where it was.
        {"f.innerHTML = '<input name=q>'; 1", "1"},
        {"document.body.innerHTML.substring(document.body.innerHTML.indexOf('<form')) + ',' + f.elements.length",
         "<form id=\"f\" action=\"go\"><input name=\"q\"></form><form id=\"g\"><input name=\"c\"></form>"
         "<p>after</p>,1"},
    };
    ExpectPageScripts(rows);
}

// While its end has not come, an element's links and markup are not read:
// a script the parser does not wait for (a timer, a script run beside the
// page) waits and reads the whole element once it is closed; the script
// inside the element, which the parser waits for, reads what is there.
TEST_F(DOMMarkupTest, AnElementStillParsedIsReadWholeOnceClosed)
{
    TContent* arriving = LoadArriving(
        "http://a.example/w.html", TOVA_MIMEID_TEXT_HTML,
        "<html><body><div id=d>one<script>var d = document.getElementById('d');"
        "var own = d.firstChild.data + '|' + d.lastChild.nodeName + '|' + d.innerHTML.indexOf('one<script>');"
        "var late = 'unread';"
        "setTimeout(function () { late = 'started'; late = d.lastChild.data + '|' + d.innerHTML.slice(-3); }, 0);"
        "</script>",
        TOVA_CHARSET_UTF_8);
    ASSERT_NE(arriving, nullptr);
    // The host's loop, time passing: each command answered as its reply's
    // defaults say.
    auto turns = [this] {
        for (int32_t step = 0; step < 100; ++step) {
            TovaTestClock::Advance(10);
            (void)TBrowser_AllProgress(&fBrowser);
            while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
                TBrowserReply reply{};
                TBrowserReply_Initialize(&reply, command);
                (void)TBrowser_ReplyToCommand(&fBrowser, command, &reply);
                TBrowser_CommandDrop(&fBrowser, command);
            }
        }
    };
    turns();
    fScripts = fRoot->fScriptContext;
    ASSERT_NE(fScripts, nullptr);
    EXPECT_FALSE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(Run("own"), "one|SCRIPT|0");
    EXPECT_EQ(Run("late"), "started") << "the timer has run up to its read";
    bool written = false;
    const std::string read = DOMPageRun(fScripts, "d.lastChild.data + '|' + d.childNodes.length", 10, 100, [&] {
        if (!written) {
            const char rest[] = "two</div><p>after</p></body></html>";
            ASSERT_TRUE(TContent_WriteData(arriving, rest, int32_t(sizeof(rest) - 1)));
            TContent_EndWrite(arriving);
            written = true;
        }
        RunWindow();
    });
    EXPECT_EQ(read, "two|3");
    turns();
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(Run("late"), "two|two");
}

}  // namespace

namespace {

// Attributes a script gives an element through its properties or
// setAttribute are part of the element's markup, as those the page wrote
// are, also those the page maker keeps no copy of.
TEST_F(DOMMarkupTest, AttributesSetThroughPropertiesAreInTheMarkup)
{
    Open("http://a.example/p.html", "<div id=w><p id=p>p</p></div>");
    const ScriptRow rows[] = {
        {"var p = document.getElementById('p'); p.title = 'x'; p.lang = 'ja'; p.className = 'c';"
         "p.title + p.lang + p.getAttribute('title') + p.getAttribute('lang')",
         "xjaxja"},
        {"p.outerHTML", "<p id=\"p\" class=\"c\" title=\"x\" lang=\"ja\">p</p>"},
        {"document.getElementById('w').innerHTML", "<p id=\"p\" class=\"c\" title=\"x\" lang=\"ja\">p</p>"},
        // A new value replaces the old one in the markup too.
        {"p.title = 'y \"q\"'; p.outerHTML", "<p id=\"p\" class=\"c\" title='y \"q\"' lang=\"ja\">p</p>"},
        {"var q = document.createElement('p'); q.setAttribute('TITLE', 't'); q.setAttribute('lang', 'l');"
         "var a = document.createElement('a'); a.accessKey = 'k'; q.appendChild(a); q.outerHTML",
         "<p title=\"t\" lang=\"l\"><a accesskey=\"k\"></a></p>"},
        {"new XMLSerializer().serializeToString(q)", "<p title=\"t\" lang=\"l\"><a accesskey=\"k\" /></p>"},
    };
    ExpectPageScripts(rows);
}

// An attribute the page wrote and a script then changed or removed is in
// the markup as the script left it, also where the page maker keeps the
// page's own value.
TEST_F(DOMMarkupTest, AttributesThePageWroteAreInTheMarkupAsAScriptLeftThem)
{
    Open("http://a.example/p.html", "<div id=w><p id=p title=old lang=en class=c>p</p></div>");
    const ScriptRow rows[] = {
        {"var p = document.getElementById('p'); p.title = 'new'; p.removeAttribute('lang');"
         "p.title + ',' + p.getAttribute('lang')",
         "new,null"},
        {"p.outerHTML", "<p id=\"p\" class=\"c\" title=\"new\">p</p>"},
        {"document.getElementById('w').innerHTML", "<p id=\"p\" class=\"c\" title=\"new\">p</p>"},
        {"new XMLSerializer().serializeToString(p)", "<p id=\"p\" class=\"c\" title=\"new\">p</p>"},
        // Back at the page's own value, the attribute is written where the page had it.
        {"p.attributes.getNamedItem('title').value = 'old'; p.outerHTML", "<p id=\"p\" title=\"old\" class=\"c\">p</p>"},
        {"p.setAttribute('lang', 'ja'); p.style.color = 'red'; p.outerHTML",
         "<p id=\"p\" title=\"old\" class=\"c\" style=\"color: red\" lang=\"ja\">p</p>"},
    };
    ExpectPageScripts(rows);
}

// A copy of an element has the attributes as the script left them, not the
// page's own values the page maker kept.
TEST_F(DOMMarkupTest, ACopyHasTheAttributesAsAScriptLeftThem)
{
    Open("http://a.example/p.html", "<div id=w><p id=p title=old lang=en class=c>p<b title=bt>b</b></p></div>");
    Run("var p = document.getElementById('p'); p.title = 'new'; p.removeAttribute('lang');"
        "var b = p.getElementsByTagName('b')[0]; b.title = 'changed';");
    const ScriptRow rows[] = {
        {"var c = p.cloneNode(false); c.title + ',' + c.getAttribute('lang') + ',' + c.className + ',' + c.id",
         "new,null,c,p"},
        // A change the page maker takes reaches the copy beside one it refused.
        {"p.className = 'k'; var k = p.cloneNode(false); k.className + ',' + k.title + ',' + k.getAttribute('class')",
         "k,new,k"},
        {"var d = document.getElementById('w').cloneNode(true); var dp = d.firstChild;"
         "dp.title + ',' + dp.getAttribute('lang') + ',' + dp.firstChild.data + ',' + dp.lastChild.title",
         "new,null,p,changed"},
        {"d.innerHTML", "<p id=\"p\" class=\"k\" title=\"new\">p<b title=\"changed\">b</b></p>"},
        {"var i = document.importNode(p, true); i.title + ',' + i.getAttribute('lang') + ',' + i.firstChild.data",
         "new,null,p"},
        // The page's own element keeps what the script left it.
        {"p.title + ',' + b.title", "new,changed"},
    };
    ExpectPageScripts(rows);
}

// A copy that holds a value in its own map and that no script keeps goes
// with the next collection, map and all.
TEST_F(DOMMarkupTest, ACopyNoScriptKeepsIsCollected)
{
    Open("http://a.example/p.html", "<p id=p title=old>p</p>");
    EXPECT_EQ(Run("var p = document.getElementById('p'); p.title = 'new'; p.cloneNode(false).title"), "new");
    TJSGC_Collect(fScripts->fEngine, TOVA_JSGC_GEN_PERMANENT);
    const int32_t entries = fScripts->fDOMBind->fEntryCount;
    EXPECT_EQ(Run("(function () { for (var i = 0; i < 5; ++i) p.cloneNode(false); return p.title })()"), "new");
    TJSGC_Collect(fScripts->fEngine, TOVA_JSGC_GEN_PERMANENT);
    EXPECT_EQ(fScripts->fDOMBind->fEntryCount, entries);
}

}  // namespace
