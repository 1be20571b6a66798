// A real page's script engine: its global object is the pane's window, bound
// to the browser's binding class with the document's origin, and the window
// entry goes with the page.
#include "tova/libwww/dom/tests/dom_script_page_support.h"

#include "script/tjs_engine.h"
#include "script/tjs_object.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "script/tjs_builtin.h"
#include "script/tjs_gc.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/dom/tova_dom_named.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_factory.h"
#include "script/tjs_core.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/netdoc/tova_html_words.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

int32_t WindowEntries(const TDOMBindClass* klass)
{
    int32_t n = 0;
    for (const TDOMWindowEntry* w = klass->fWindowList; w; w = w->fNext)
        ++n;
    return n;
}

TEST_F(BrowserPageTest, APagesGlobalIsItsPanesWindowWithTheDocumentsOrigin)
{
    TDOMBindClass* klass = &fBrowser.fScriptEngineClass.fBind;
    for (const char* address : {"http://a.example/page.html", "http://b.example:81/next.html"}) {
        SCOPED_TRACE(address);
        ASSERT_TRUE(Load("<html><body><script>var n = 1;</script><p>p</p></body></html>", nullptr, address));
        RunWindow();
        TPageScriptContext* scripts = fRoot->fScriptContext;
        ASSERT_NE(scripts, nullptr);
        TDOMBind* bind = scripts->fDOMBind;
        ASSERT_NE(bind, nullptr);
        EXPECT_EQ(bind->fClass, klass);
        EXPECT_EQ(TDOMBindClass_OfEngine(scripts->fEngine), klass);
        EXPECT_EQ(bind->fSelfPane, fRoot);
        ASSERT_NE(bind->fSelfWindowPix, nullptr);
        EXPECT_EQ(bind->fSelfWindowPix->fBind, bind);
        const TJSObject global = TJSContext_GlobalObject(scripts->fJSContext);
        EXPECT_TRUE(TDOMObj_IsDOMObjX(scripts->fEngine, global));
        EXPECT_EQ(TDOMObj_GetInterface(scripts->fEngine, global), TOVA_DOM0_IF_WINDOW);
        const std::string url(address);
        const std::string origin = url.substr(0, url.find('/', 7));
        ASSERT_TRUE(bind->fOrigin);
        EXPECT_TRUE(TFixedString_IsEqualSS(bind->fOrigin, origin.c_str(), int32_t(origin.size())));
        EXPECT_EQ(WindowEntries(klass), 1) << "the last page's window went with its engine";
    }
}

// A variable a script of a loading page declares without a value is the
// window's from then on: the window's lookup of a named element, which must
// wait while the parser may still bring one of that name, does not keep the
// name from being declared, and a later script reads it; declaring a name
// again leaves the value it has, and a declared name of an element already
// in the page stays that element.
TEST_F(BrowserPageTest, AVariableDeclaredWithoutAValueWhileThePageLoadsStaysDeclared)
{
    ASSERT_TRUE(Load("<html><body><form name=there></form>"
                     "<script>var kept; var given = 1, later, there; function made() {}</script><p>p</p>"
                     "<script>var given, made; var seen = typeof kept + ',' + String(later) + ',' + typeof made + given + there.nodeName;</script>"
                     "</body></html>",
                     nullptr, "http://a.example/page.html"));
    RunWindow();
    ASSERT_NE(fRoot->fScriptContext, nullptr);
    EXPECT_EQ(DOMPageRun(fRoot->fScriptContext, "seen"), "undefined,undefined,function1FORM");
    EXPECT_EQ(DOMPageRun(fRoot->fScriptContext, "'kept' in window && 'later' in window && 'made' in window"), "true");
}

// Another site's window does not tell which names its page's elements carry.
TEST_F(BrowserPageTest, AnotherSitesWindowHidesTheNamesOfItsElements)
{
    ASSERT_TRUE(Load("<html><body><script>var n = 1;</script><iframe></iframe></body></html>", nullptr,
                     "http://a.example/page.html"));
    RunWindow();
    ASSERT_NE(fRoot->fFirstChild, nullptr);
    for (const char* address : {"http://a.example/frame.html", "http://b.example/frame.html"}) {
        SCOPED_TRACE(address);
        ASSERT_TRUE(Load("<html><body><form name=secret></form><script>var m = 1;</script></body></html>",
                         fRoot->fFirstChild, address));
        RunWindow();
        const bool same = std::strstr(address, "a.example") != nullptr;
        EXPECT_EQ(DOMPageRun(fRoot->fScriptContext, "'secret' in frames[0]"), same ? "true" : "false");
    }
}

// The subtrees the outline holds out of its document, removed or never put in.
int32_t DetachedSubtrees(TPageOutline* outline)
{
    int32_t count = 0;
    for (const tova_pix root : {outline->fUnchainRoot, outline->fDeleteRoot})
        for (tova_pix at = TTree_FirstChild(&outline->fTree, root); at; at = TTree_Next(&outline->fTree, at))
            ++count;
    return count;
}

// A page with a script loaded in the root pane, and what its engine's
// binding reaches.
class DOMPageTest : public DOMScriptPageTest {
protected:
    void Open(const char* body, const char* address)
    {
        const std::string html = std::string("<html><body><script>var n = 1;</script>") + body + "</body></html>";
        ASSERT_TRUE(Load(html.c_str(), nullptr, address));
        RunWindow();
        fScripts = fRoot->fScriptContext;
        ASSERT_NE(fScripts, nullptr);
        fBind = fScripts->fDOMBind;
        fThr = fScripts->fSetupThread;
        fWindow = fBind->fSelfWindowPix;
        ASSERT_NE(fWindow->fDocument, nullptr);
        fOutline = &fWindow->fDocument->fOutline;
    }
    // Held as a script's variable would hold it (nil: let go).
    TJSObject Hold(const char* name, TJSObject object)
    {
        TJSValue v;
        if (object)
            TJSValue_SetObject(&v, fScripts->fEngine, object);
        else
            TJSValue_SetUndefined(&v);
        EXPECT_TRUE(TJSBuiltin_PutMember(fThr, TJSContext_GlobalObject(fScripts->fJSContext), name, &v, 0));
        return object;
    }
    // The object a script reads as the property of that name; nil for none.
    TJSObject Property(TJSObject object, const char* name)
    {
        const TJSFixed fixed = TJSCore_FixedNew(name, int32_t(std::strlen(name)), kTJSCategory_JS);
        TJSValue out;
        const bool got = kTDOMObjectClass.fGetOwn(fThr, object, fixed, &out);
        TJSCore_FixedRelease(fixed);
        return got && out.fKind == JS_PRM_OBJECT ? TJSObject(out.fWord1) : 0;
    }
    TJSObject Document()
    {
        TJSValue v;
        return TDOMBind_CreateNodeObj(fBind->fClass, fThr, fWindow, TPageOutline_Root(fOutline), tova_false, -1, &v);
    }
    TDOMBind* fBind = nullptr;
    TJSThread* fThr = nullptr;
    TDOMWindowEntry* fWindow = nullptr;
    TPageOutline* fOutline = nullptr;
};

// The lists of a page's outline: a list fills only as far as a read needs,
// keeps its items while it lives and forgets them when its owner changes.
TEST_F(DOMPageTest, ALiveListFillsOnceAndAnswersFromItsItems)
{
    Open("<div><p id=a>1</p><p name=n>2</p><p>3</p></div>", "http://a.example/list.html");
    TPageScriptContext* scripts = fScripts;
    TDOMBind* bind = fBind;
    TJSThread* thr = fThr;
    TPageOutline* outline = fOutline;
    TDOMBindClass* klass = bind->fClass;
    TJSValue v;
    const TJSObject document = Document();
    ASSERT_NE(document, 0u);
    EXPECT_EQ(TDOMObj_GetInterface(scripts->fEngine, document), TOVA_DOM1_IF_HTMLDOCUMENT);
    ASSERT_TRUE(TJSBuiltin_PutMember(thr, TJSContext_GlobalObject(scripts->fJSContext), "doc", &v, 0));
    const TJSObject divs = TDOMBind_SimpleList(klass, thr, document, 1, HTMLElement_Find("div", 3),
                                               TOVA_DOM_TRAVERSE_MODE_TAG, TOVA_DOM1_IF_HTMLCOLLECTION, &v);
    ASSERT_NE(divs, 0u);
    ASSERT_TRUE(TJSBuiltin_PutMember(thr, TJSContext_GlobalObject(scripts->fJSContext), "divs", &v, 0));
    int32_t n = 0;
    TJSObject div = 0;
    ASSERT_EQ(TDOMList_Search(thr, divs, TOVA_DOM_SEARCH_MODE_NTH, &n, nullptr, 0, 0, &div), 0);
    ASSERT_NE(div, 0u);
    // What the test holds, as a script's variables would.
    TJSValue held;
    TJSValue_SetObject(&held, scripts->fEngine, div);
    ASSERT_TRUE(TJSBuiltin_PutMember(thr, TJSContext_GlobalObject(scripts->fJSContext), "div", &held, 0));
    TJSObject none = 0;
    EXPECT_EQ(TDOMList_Search(thr, divs, TOVA_DOM_SEARCH_MODE_LENGTH, &n, nullptr, 0, 0, &none), 0);
    EXPECT_EQ(n, 1) << "one div";

    const TJSObject children =
        TDOMBind_SimpleList(klass, thr, div, 2, nullptr, TOVA_DOM_TRAVERSE_MODE_CHILD, TOVA_DOM1_IF_NODELIST, &v);
    ASSERT_NE(children, 0u);
    ASSERT_TRUE(TJSBuiltin_PutMember(thr, TJSContext_GlobalObject(scripts->fJSContext), "kids", &v, 0));
    TDOMBindEntry* list = TDOMObj_GetBindPix(scripts->fEngine, children);
    TJSObject item = 0;
    n = 5;
    ASSERT_EQ(TDOMList_Search(thr, children, TOVA_DOM_SEARCH_MODE_NTH, &n, nullptr, 0, 0, &item), 0);
    EXPECT_EQ(item, 0u) << "item 5 of 3";
    EXPECT_EQ(list->fCount, 3);
    EXPECT_TRUE(list->fWalkDone) << "the whole list was filled by the one read";
    n = 0;
    ASSERT_EQ(TDOMList_Search(thr, children, TOVA_DOM_SEARCH_MODE_NTH, &n, nullptr, 0, 0, &item), 0);
    const TJSObject first = item;
    ASSERT_NE(first, 0u);

    struct Row {
        const char* fName;
        int32_t fMode;
        const char* fText;
        int32_t fIndex;  // -1 none
    };
    const Row rows[] = {
        {"the length", TOVA_DOM_SEARCH_MODE_LENGTH, nullptr, 3},
        {"by id", TOVA_DOM_SEARCH_MODE_ID, "a", 0},
        {"by id in another case", TOVA_DOM_SEARCH_MODE_ID, "A", -1},
        {"by name", TOVA_DOM_SEARCH_MODE_NAME, "n", 1},
        {"an id is no name", TOVA_DOM_SEARCH_MODE_NAME, "a", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        n = -1;
        item = 0;
        ASSERT_EQ(TDOMList_Search(thr, children, row.fMode, &n, row.fText, row.fText ? int32_t(std::strlen(row.fText)) : 0,
                                  0, &item),
                  0);
        if (row.fMode == TOVA_DOM_SEARCH_MODE_LENGTH)
            EXPECT_EQ(n, row.fIndex);
        else
            EXPECT_EQ(item != 0 ? n : -1, row.fIndex);
    }
    n = -1;
    ASSERT_EQ(TDOMList_Search(thr, children, TOVA_DOM_SEARCH_MODE_OBJ, &n, nullptr, 0, first, &item), 0);
    EXPECT_EQ(n, 0);

    // The first paragraph's text, and the paragraphs by tag name in any case.
    TJSValue w;
    const TJSObject text =
        TDOMBind_SimpleList(klass, thr, first, 2, nullptr, TOVA_DOM_TRAVERSE_MODE_CHILD, TOVA_DOM1_IF_NODELIST, &w);
    ASSERT_NE(text, 0u);
    ASSERT_TRUE(TJSBuiltin_PutMember(thr, TJSContext_GlobalObject(scripts->fJSContext), "text", &w, 0));
    n = 0;
    ASSERT_EQ(TDOMList_Search(thr, text, TOVA_DOM_SEARCH_MODE_NTH, &n, nullptr, 0, 0, &item), 0);
    ASSERT_NE(item, 0u);
    EXPECT_EQ(TDOMObj_GetInterface(scripts->fEngine, item), 265) << "a text node";
    for (const char* name : {"P", "p"}) {
        SCOPED_TRACE(name);
        const TJSObject paragraphs = TDOMBind_TagNameList(klass, thr, document, 3, name, TOVA_DOM1_IF_NODELIST, &w);
        ASSERT_NE(paragraphs, 0u);
        ASSERT_TRUE(TJSBuiltin_PutMember(thr, TJSContext_GlobalObject(scripts->fJSContext), name, &w, 0));
        ASSERT_EQ(TDOMList_Search(thr, paragraphs, TOVA_DOM_SEARCH_MODE_LENGTH, &n, nullptr, 0, 0, &item), 0);
        EXPECT_EQ(n, 3);
    }
    const TJSObject any = TDOMBind_TagNameList(klass, thr, div, 3, nullptr, TOVA_DOM1_IF_NODELIST, &w);
    ASSERT_NE(any, 0u);
    ASSERT_TRUE(TJSBuiltin_PutMember(thr, TJSContext_GlobalObject(scripts->fJSContext), "any", &w, 0));
    ASSERT_EQ(TDOMList_Search(thr, any, TOVA_DOM_SEARCH_MODE_LENGTH, &n, nullptr, 0, 0, &item), 0);
    EXPECT_EQ(n, 3) << "every element under the div, not the div";

    // The list keeps its items alive: a collection leaves the first one.
    TJSGC_Collect(scripts->fEngine, TOVA_JSGC_GEN_PERMANENT);
    n = 0;
    ASSERT_EQ(TDOMList_Search(thr, children, TOVA_DOM_SEARCH_MODE_NTH, &n, nullptr, 0, 0, &item), 0);
    EXPECT_EQ(item, first);
    EXPECT_TRUE(TDOMObj_IsDOMObjX(scripts->fEngine, first));

    // A change under another item leaves the list; one under the div empties it.
    TDOMList_InvalidateLists(bind, outline, TPageOutline_Root(outline), tova_pix_nil);
    EXPECT_EQ(list->fCount, 3) << "the document root is not under the div";
    TDOMList_InvalidateLists(bind, outline, TDOMObj_GetItem(scripts->fEngine, div), tova_pix_nil);
    EXPECT_EQ(list->fCount, 0);
    ASSERT_EQ(TDOMList_Search(thr, children, TOVA_DOM_SEARCH_MODE_LENGTH, &n, nullptr, 0, 0, &item), 0);
    EXPECT_EQ(n, 3) << "refilled on the next read";
}

// The document tells its lists of every change as it makes it: a list
// forgets its items only when the change is under its owner (a form's
// controls, which may lie past the form, on any change), whether a script,
// an attribute or the parser made it.
TEST_F(DOMPageTest, AChangeResetsOnlyTheListsThatCoverIt)
{
    Open("<div id=a><p>1</p></div><div id=b><p>2</p></div><form id=f><input name=i></form><a id=l>l</a>"
         "<script>var early = document.getElementsByTagName('p'); var seen = early.length;</script><p>3</p>",
         "http://a.example/reset.html");
    EXPECT_EQ(Run("seen + ',' + early.length"), "2,3") << "the parser's later items are in the list";
    EXPECT_EQ(Run("var a = document.getElementById('a'), b = document.getElementById('b');"
                  "var ka = a.childNodes, kb = b.childNodes, els = document.getElementById('f').elements;"
                  "var links = document.links; ka.length + ',' + kb.length + ',' + els.length + ',' + links.length"),
              "1,1,1,0");
    const TJSObject global = TJSContext_GlobalObject(fScripts->fJSContext);
    const auto count = [&](const char* name) {
        TJSValue v;
        TJSObject_GetCS(fThr, global, name, &v);
        EXPECT_EQ(v.fKind, JS_PRM_OBJECT) << name;
        return v.fKind == JS_PRM_OBJECT ? TDOMObj_GetBindPix(fScripts->fEngine, TJSObject(v.fWord1))->fCount : -1;
    };
    Run("b.appendChild(document.createElement('p'))");
    EXPECT_EQ(count("ka"), 1) << "nothing changed under the first div";
    EXPECT_EQ(count("kb"), 0);
    EXPECT_EQ(count("els"), 0) << "a form's controls are read again after any change";
    EXPECT_EQ(Run("ka.length + ',' + kb.length + ',' + early.length"), "1,2,4");
    EXPECT_EQ(Run("document.getElementById('l').setAttribute('href', 'x.html'); links.length"), "1");
    EXPECT_EQ(Run("b.removeChild(b.firstChild); kb.length + ',' + early.length"), "1,3");
}

// A subtree a script took out of the document lives as a whole while one of
// its node objects is held, and goes as a whole once none is.
TEST_F(DOMPageTest, ARemovedSubtreeLivesWhileOneOfItsObjectsIsHeld)
{
    Open("<div><p>1</p><p>2</p><p>3</p></div><p>after</p>", "http://a.example/removed.html");
    TDOMBind* bind = fBind;
    TJSThread* thr = fThr;
    TJSClass* engine = fScripts->fEngine;
    TDOMWindowEntry* window = fWindow;
    TNetDoc* doc = fWindow->fDocument;
    const auto hold = [&](const char* name, TJSObject object) { Hold(name, object); };
    TJSValue v;
    const TJSObject document = Hold("doc", Document());
    const TJSObject divs = TDOMBind_SimpleList(bind->fClass, thr, document, 1, HTMLElement_Find("div", 3),
                                               TOVA_DOM_TRAVERSE_MODE_TAG, TOVA_DOM1_IF_HTMLCOLLECTION, &v);
    hold("divs", divs);
    int32_t n = 0;
    TJSObject div = 0;
    ASSERT_EQ(TDOMList_Search(thr, divs, TOVA_DOM_SEARCH_MODE_NTH, &n, nullptr, 0, 0, &div), 0);
    ASSERT_NE(div, 0u);
    hold("div", div);
    const TJSObject children =
        TDOMBind_SimpleList(bind->fClass, thr, div, 2, nullptr, TOVA_DOM_TRAVERSE_MODE_CHILD, TOVA_DOM1_IF_NODELIST, &v);
    hold("kids", children);
    TJSObject second = 0;
    n = 1;
    ASSERT_EQ(TDOMList_Search(thr, children, TOVA_DOM_SEARCH_MODE_LENGTH, &n, nullptr, 0, 0, &second), 0);
    n = 1;
    ASSERT_EQ(TDOMList_Search(thr, children, TOVA_DOM_SEARCH_MODE_NTH, &n, nullptr, 0, 0, &second), 0);
    ASSERT_NE(second, 0u);
    hold("held", second);
    TJSValue mark;
    TJSValue_SetInt(&mark, 7);
    ASSERT_TRUE(TJSBuiltin_PutMember(thr, second, "mark", &mark, 0));

    // Nothing holds the objects of the live tree but the document: they stay.
    hold("divs", 0);
    hold("kids", 0);
    TJSGC_Collect(engine, TOVA_JSGC_GEN_PERMANENT);
    const int32_t live = bind->fEntryCount;
    EXPECT_TRUE(TDOMObj_IsDOMObjX(engine, second));

    const tova_pix div_item = TDOMObj_GetItem(engine, div);
    const tova_pix body = TTree_Parent(&doc->fOutline.fTree, div_item);
    ASSERT_EQ(TNetDoc_DetachNode(doc, nullptr, div_item), 0);
    // The lists of what changed forget their items, as after every change.
    TDOMList_InvalidateLists(bind, &doc->fOutline, body, tova_pix_nil);
    hold("div", 0);
    TJSGC_Collect(engine, TOVA_JSGC_GEN_PERMANENT);
    EXPECT_TRUE(TDOMObj_IsDOMObjX(engine, second)) << "the held paragraph";
    TJSValue kept;
    TJSObject_GetCS(thr, second, "mark", &kept);
    EXPECT_EQ(kept.fKind, JS_PRM_INT);
    EXPECT_EQ(TDOMBind_FindNodeEntry(bind, TDOMObj_GetItem(engine, div), window, tova_false) != 0, true)
        << "the removed div's object lives through its paragraph";
    EXPECT_EQ(bind->fEntryCount, live - 1) << "only the div's own list, no longer kept by its owner's place";

    static int32_t removed;
    removed = 0;
    bind->fClass->fEventHook = [](TDOMBind*, int32_t code, uintptr_t, uintptr_t) {
        removed += code == TOVA_DOM_EVENT_ENTRY_REMOVED ? 1 : 0;
    };
    hold("held", 0);
    TJSGC_Collect(engine, TOVA_JSGC_GEN_PERMANENT);
    bind->fClass->fEventHook = nullptr;
    EXPECT_EQ(bind->fEntryCount, live - 5) << "the div and its three paragraphs went together";
    EXPECT_EQ(removed, 4) << "the event hook heard of each";
}

// A subtree taken out of the document, or made and never put in, leaves the
// outline once no script reaches it any more: a page that keeps replacing
// its content does not fill the memory with what it replaced.
TEST_F(DOMPageTest, ADetachedSubtreeNoScriptReachesLeavesTheOutline)
{
    const struct {
        const char* fSource;
        const char* fLeft;  // what the document keeps
    } rows[] = {
        {"var d = document.getElementById('d'); var gone = d.firstChild; d.removeChild(gone); 1", "<p>3</p>"},
        {"var d = document.getElementById('d'); d.removeChild(d.firstChild).firstChild.nodeName", "<p>3</p>"},
        {"var gone = document.createElement('div'); gone.appendChild(document.createTextNode('t')); 1",
         "<p>1<b>2</b></p><p>3</p>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fSource);
        Open("<div id=d><p>1<b>2</b></p><p>3</p></div>", "http://a.example/detached.html");
        Run(row.fSource);
        RunWindow();
        EXPECT_EQ(DetachedSubtrees(fOutline), 1) << "held by its object, the subtree stays";
        Run("gone = null; 1");
        TJSGC_Collect(fScripts->fEngine, TOVA_JSGC_GEN_PERMANENT);
        RunWindow();
        EXPECT_EQ(DetachedSubtrees(fOutline), 0);
        EXPECT_EQ(Run("document.getElementById('d').innerHTML"), row.fLeft);
    }
}

// Objects of a deep chain of nodes, the innermost marked, through collections
// between which the chain leaves the document and comes back: each
// collection judges the chain by where it is then.
TEST_F(DOMPageTest, ADeepChainIsJudgedByItsPlaceAtEachCollection)
{
    Open("<div id=d></div>", "http://a.example/chain.html");
    Run("var d = document.getElementById('d'), e = d, kept = null;"
        "for (var i = 0; i < 60; ++i) { var c = document.createElement('div'); c.id = 'n' + i;"
        " e.appendChild(c); e = c; } e.mark = 7; kept = d.firstChild; e = c = null; 1");
    const auto collect = [&] {
        TJSGC_Collect(fScripts->fEngine, TOVA_JSGC_GEN_PERMANENT);
        RunWindow();
    };
    const struct {
        const char* fSource;
        const char* fMark;  // the innermost node's mark, read through the outermost
        int32_t fDetached;
    } steps[] = {
        {"1", "7", 0},
        {"d.removeChild(kept); 1", "7", 1},
        {"d.appendChild(kept); kept = null; 1", "7", 0},
        {"kept = d.removeChild(d.firstChild); 1", "7", 1},
        {"d.appendChild(kept); kept = at = null; d.removeChild(d.firstChild); 1", "", 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.fSource);
        Run(step.fSource);
        collect();
        collect();
        EXPECT_EQ(DetachedSubtrees(fOutline), step.fDetached);
        if (*step.fMark) {
            EXPECT_EQ(Run("var at = kept || d.firstChild; while (at.firstChild) at = at.firstChild; String(at.mark)"),
                      step.fMark);
        }
    }
}

// The handlers a script gave an element go with the element's item: an item
// made later in its place hears none of them.
TEST_F(DOMPageTest, TheHandlersOfAnElementThatLeavesTheOutlineGoWithIt)
{
    Open("<div id=d><p id=p>x</p></div>", "http://a.example/handlers.html");
    Run("var gone = document.getElementById('p'); gone.onclick = function () {};"
        "gone.addEventListener('click', function () {}, false); 1");
    const tova_pix item = TDOMObj_GetItem(fScripts->fEngine, Property(TJSContext_GlobalObject(fScripts->fJSContext), "gone"));
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(TPageDepot_ItemEventTarget(depot, uintptr_t(item), tova_false), tova_pix_nil);
    Run("gone.parentNode.removeChild(gone); gone = null; 1");
    TJSGC_Collect(fScripts->fEngine, TOVA_JSGC_GEN_PERMANENT);
    RunWindow();
    EXPECT_EQ(TPageDepot_ItemEventTarget(depot, uintptr_t(item), tova_false), tova_pix_nil);
}

// A table's rows and a row's cells leave out those of a table nested in a cell.
TEST_F(DOMPageTest, RowsAndCellsAreThoseOfTheirOwnTable)
{
    Open("<table><tr><td>a</td><td><table><tr><td>x</td><td>y</td></tr></table></td><th>h</th></tr>"
         "<tr><td>b</td></tr></table>",
         "http://a.example/table.html");
    TDOMBind* bind = fBind;
    TJSThread* thr = fThr;
    TJSValue v;
    const auto kept = [&](const char* name, TJSObject object) {
        EXPECT_NE(object, 0u);
        return Hold(name, object);
    };
    const TJSObject document = kept("doc", Document());
    const TJSObject tables =
        kept("tables", TDOMBind_SimpleList(bind->fClass, thr, document, 1, HTMLElement_Find("table", 5),
                                           TOVA_DOM_TRAVERSE_MODE_TAG, TOVA_DOM1_IF_HTMLCOLLECTION, &v));
    const auto nth = [&](TJSObject list, int32_t index) {
        TJSObject item = 0;
        EXPECT_EQ(TDOMList_Search(thr, list, TOVA_DOM_SEARCH_MODE_NTH, &index, nullptr, 0, 0, &item), 0);
        return item;
    };
    const auto length = [&](TJSObject list) {
        int32_t n = -1;
        TJSObject item = 0;
        EXPECT_EQ(TDOMList_Search(thr, list, TOVA_DOM_SEARCH_MODE_LENGTH, &n, nullptr, 0, 0, &item), 0);
        return n;
    };
    const TJSObject outer = kept("outer", nth(tables, 0));
    const TJSObject inner = kept("inner", nth(tables, 1));
    const TJSObject rows = kept("rows", TDOMBind_SimpleList(bind->fClass, thr, outer, 4, nullptr,
                                                            TOVA_DOM_TRAVERSE_MODE_ROWS, TOVA_DOM1_IF_HTMLCOLLECTION, &v));
    EXPECT_EQ(length(rows), 2);
    const TJSObject row = kept("row", nth(rows, 0));
    const TJSObject cells = kept("cells", TDOMBind_SimpleList(bind->fClass, thr, row, 5, nullptr,
                                                              TOVA_DOM_TRAVERSE_MODE_CELLS, TOVA_DOM1_IF_HTMLCOLLECTION, &v));
    EXPECT_EQ(length(cells), 3) << "two data cells and a header cell";
    const TJSObject inner_rows = kept("inner_rows", TDOMBind_SimpleList(bind->fClass, thr, inner, 4, nullptr,
                                                                        TOVA_DOM_TRAVERSE_MODE_ROWS,
                                                                        TOVA_DOM1_IF_HTMLCOLLECTION, &v));
    EXPECT_EQ(length(inner_rows), 1);
}

// A name read on a select element or a collection that its interface has no
// attribute for: a whole integer in any radix is an index, anything else an
// option's id or name.
TEST_F(DOMPageTest, ASelectAnswersOptionsByIndexInAnyRadixAndByName)
{
    std::string body = "<form><select id=s>";
    for (int i = 0; i < 10; ++i)
        body += "<option>" + std::to_string(i) + "</option>";
    body += "<option name=x2>n</option><option name=both>by name</option><option id=both>by id</option>"
            "</select></form>";
    Open(body.c_str(), "http://a.example/select.html");
    TJSThread* thr = fThr;
    TJSValue v;
    const TJSObject document = Hold("doc", Document());
    const TJSObject selects = Hold("selects", TDOMBind_TagNameList(fBind->fClass, thr, document, 3, "select",
                                                                   TOVA_DOM1_IF_NODELIST, &v));
    ASSERT_NE(selects, 0u);
    int32_t n = 0;
    TJSObject select = 0;
    ASSERT_EQ(TDOMList_Search(thr, selects, TOVA_DOM_SEARCH_MODE_NTH, &n, nullptr, 0, 0, &select), 0);
    ASSERT_NE(select, 0u);
    Hold("sel", select);
    ASSERT_EQ(TDOMObj_GetInterface(fScripts->fEngine, select), TOVA_DOM1_IF_HTMLSELECTELEMENT);
    const TJSObject options = Hold("options", TDOMNamed_OptionsList(thr, select, &v));
    ASSERT_NE(options, 0u);
    const auto option = [&](int32_t index) {
        TJSObject item = 0;
        EXPECT_EQ(TDOMList_Search(thr, options, TOVA_DOM_SEARCH_MODE_NTH, &index, nullptr, 0, 0, &item), 0);
        return item;
    };
    struct Row {
        const char* fName;
        int32_t fIndex;  // -1: nothing
    };
    const Row rows[] = {
        {"2", 2}, {"02", 2}, {"0x2", 2}, {"0X2", 2}, {"+2", 2}, {"010", 8}, {"0", 0},
        {"x2", 10}, {"-1", -1}, {"99", -1}, {"2a", -1}, {"08", -1}, {"0x", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(Property(select, row.fName), row.fIndex < 0 ? 0u : option(row.fIndex));
        EXPECT_EQ(Property(options, row.fName), row.fIndex < 0 ? 0u : option(row.fIndex)) << "the options list alike";
    }
    EXPECT_EQ(Property(options, "both"), option(12)) << "an option's id wins over another's name";
    EXPECT_EQ(Property(select, "both"), option(11)) << "the select itself answers by name alone";
}

// A select's names follow its options through every change a script makes,
// however often the same name was read and missed before it.
TEST_F(DOMPageTest, ASelectsNamesFollowItsOptionsAsAScriptChangesThem)
{
    Open("<form><select id=s><option>a</option></select><select id=t><option name=v>v</option></select></form>",
         "http://a.example/names.html");
    const ScriptRow rows[] = {
        {"var s = document.getElementById('s'); typeof s.appendChild", "function"},
        {"for (var i = 0; i < 3; ++i) s.appendChild(new Option('o' + i)); String(s.x) + s.length", "undefined4"},
        {"var o = document.createElement('option'); o.setAttribute('name', 'x'); s.appendChild(o); s.x === o",
         "true"},
        {"s.removeChild(o); String(s.x)", "undefined"},
        {"String(s.y)", "undefined"},
        {"s.options[1].setAttribute('name', 'y'); s.y === s.options[1]", "true"},
        {"s.options[1].removeAttribute('name'); String(s.y)", "undefined"},
        {"var g = document.createElement('optgroup'), p = document.createElement('option');"
         "p.setAttribute('name', 'z'); g.appendChild(p); s.appendChild(g); s.z === p",
         "true"},
        {"s.removeChild(g); String(s.z)", "undefined"},
        {"var big = document.createElement('optgroup'); for (var k = 0; k < 100; ++k) big.appendChild(new Option(k));"
         "big.lastChild.setAttribute('name', 'w'); s.appendChild(big); s.w === big.lastChild",
         "true"},
        {"s.removeChild(big); String(s.w)", "undefined"},
        {"var t = document.getElementById('t'); String(t[7]) + (t.v === t.options[0])", "undefinedtrue"},
        {"var moved = document.getElementById('t').options[0]; s.appendChild(moved); s.v === moved", "true"},
        {"s.options[s.length] = new Option('late', 'late'); s.options[s.length - 1].setAttribute('name', 'u');"
         "s.u === s.options[s.length - 1]",
         "true"},
    };
    ExpectScripts(rows, Between::kNothing);
}

// Lists of elements a script made and dropped leave the binding with their
// objects; the lists it holds go on following the page's changes.
TEST_F(DOMPageTest, ListsThatWereCollectedLeaveTheOthersLive)
{
    Open("<div id=d><p>a</p></div>", "http://a.example/lists.html");
    EXPECT_EQ(Run("var d = document.getElementById('d'); var kept = d.getElementsByTagName('p');"
                  "for (var i = 0; i < 20; ++i) { d.getElementsByTagName('b' + i).length; d.childNodes.length;"
                  " var x = document.createElement('div'); x.getElementsByTagName('p').length; x.childNodes.length; }"
                  "var late = document.getElementsByTagName('div'); kept.length + late.length"),
              "2");
    TJSGC_Collect(fScripts->fEngine, TOVA_JSGC_GEN_PERMANENT);
    const ScriptRow rows[] = {
        {"d.appendChild(document.createElement('p')); kept.length", "2"},
        {"d.appendChild(document.createElement('div')); late.length + ',' + d.getElementsByTagName('b3').length",
         "2,0"},
        {"d.removeChild(d.firstChild); kept.length", "1"},
    };
    ExpectScripts(rows, Between::kNothing);
}

// A name read on a form: its control of that name or id, all of them when
// there are more, else its image; nothing past the form's end.
TEST_F(DOMPageTest, AFormAnswersItsControlsThenItsImagesByNameOrId)
{
    Open("<form><input name=one><input name=two><textarea id=two></textarea><img name=pic><img id=both>"
         "<select name=both></select></form><input name=after><img name=later>",
         "http://a.example/form.html");
    TJSThread* thr = fThr;
    TJSClass* engine = fScripts->fEngine;
    TJSValue v;
    const TJSObject document = Hold("doc", Document());
    const auto first = [&](const char* tag, const char* name) {
        const TJSObject list = Hold(name, TDOMBind_TagNameList(fBind->fClass, thr, document, 3, tag,
                                                               TOVA_DOM1_IF_NODELIST, &v));
        int32_t n = 0;
        TJSObject item = 0;
        EXPECT_EQ(TDOMList_Search(thr, list, TOVA_DOM_SEARCH_MODE_NTH, &n, nullptr, 0, 0, &item), 0);
        return item;
    };
    const TJSObject form = Hold("form", first("form", "forms"));
    ASSERT_NE(form, 0u);
    const TJSObject input = Hold("input", first("input", "inputs"));
    const TJSObject textarea = Hold("textarea", first("textarea", "textareas"));
    const TJSObject image = Hold("image", first("img", "images"));
    const TJSObject select = Hold("select", first("select", "selects"));
    EXPECT_EQ(Property(form, "one"), input);
    EXPECT_EQ(Property(form, "0"), input) << "by index among the controls";
    EXPECT_EQ(Property(form, "pic"), image);
    EXPECT_EQ(Property(form, "both"), select) << "a control wins over an image";
    EXPECT_EQ(Property(form, "after"), 0u) << "a control past the form's end";
    EXPECT_EQ(Property(form, "later"), 0u) << "an image past the form's end";
    EXPECT_EQ(Property(form, "none"), 0u);

    const TJSObject two = Hold("two", Property(form, "two"));
    ASSERT_NE(two, 0u);
    EXPECT_EQ(TDOMObj_GetInterface(engine, two), TOVA_DOM1_IF_HTMLCOLLECTION);
    int32_t n = -1;
    TJSObject item = 0;
    ASSERT_EQ(TDOMList_Search(thr, two, TOVA_DOM_SEARCH_MODE_LENGTH, &n, nullptr, 0, 0, &item), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(Property(two, "1"), textarea) << "the one by id after the one by name";

    // The form's list of all its controls answers names as the form does.
    const TJSObject controls = Hold("controls", TDOMBind_ComplexList(fBind->fClass, thr, form,
                                                                     TOVA_TOKEN_DOM1A_elements, nullptr, 0,
                                                                     TOVA_DOM_TRAVERSE_MODE_INPUT,
                                                                     TOVA_DOM1_IF_HTMLCOLLECTION, &v));
    ASSERT_EQ(TDOMList_Search(thr, controls, TOVA_DOM_SEARCH_MODE_LENGTH, &n, nullptr, 0, 0, &item), 0);
    EXPECT_EQ(n, 4) << "two inputs, the textarea and the select";
    EXPECT_EQ(Property(controls, "pic"), image);
    EXPECT_EQ(Property(controls, "two"), two) << "one collection for one name";
}

// The document's links, anchors and applets are its elements of a kind
// and an attribute, not of one name.
TEST_F(DOMPageTest, TheDocumentsLinksAnchorsAndAppletsPickTheirElements)
{
    Open("<a href=x.html>x</a><a name=n>n</a><a>plain</a><map><area href=y.html></map><object></object>",
         "http://a.example/kinds.html");
    const TJSObject document = Hold("doc", Document());
    ASSERT_NE(document, 0u);
    struct Row {
        int32_t fToken;
        int32_t fCount;
    };
    const Row rows[] = {{TOVA_TOKEN_DOM1A_links, 2}, {TOVA_TOKEN_DOM1A_anchors, 1}, {TOVA_TOKEN_DOM1A_applets, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fToken);
        TJSValue v;
        const TJSObject list = Hold("list", TDOMBind_SimpleList(fBind->fClass, fThr, document, row.fToken, nullptr,
                                                                TOVA_DOM_TRAVERSE_MODE_TAG,
                                                                TOVA_DOM1_IF_HTMLCOLLECTION, &v));
        ASSERT_NE(list, 0u);
        int32_t n = 0;
        TJSObject none = 0;
        ASSERT_EQ(TDOMList_Search(fThr, list, TOVA_DOM_SEARCH_MODE_LENGTH, &n, nullptr, 0, 0, &none), 0);
        EXPECT_EQ(n, row.fCount);
    }
}

// A window answers for its elements' ids, and for the names of elements of
// the kinds named so; new Image gives an img element with the sizes given.
TEST_F(DOMPageTest, AWindowNamesItsElementsAndMakesImages)
{
    Open("<form name=f></form><p name=para id=pid>p</p><img name=pic>", "http://a.example/names.html");
    const ScriptRow rows[] = {
        {"f === document.getElementsByTagName('form')[0]", "true"},
        {"pid === document.getElementsByTagName('p')[0]", "true"},
        {"typeof para", "undefined"},
        {"pic === document.getElementsByTagName('img')[0]", "true"},
        {"Image === Image", "true"},
        {"var i = new Image(30, 20); i.getAttribute('width') + 'x' + i.getAttribute('height')", "30x20"},
        {"new Image().getAttribute('width')", "null"},
    };
    ExpectScripts(rows, Between::kNothing);
}

// A window's named elements follow the page as it changes: a name read
// while the page is parsed, renamed and removed names, elements taken out
// and put back elsewhere, one made apart from the document, two of a name,
// a frame over an image, ids over names by document order, case, and
// elements of other languages.
TEST_F(DOMPageTest, AWindowsNamesFollowThePageAsScriptsChangeIt)
{
    Open("<img name=early id=i1><script>var seen = typeof early + ' ' + typeof late;</script><img name=late>"
         "<p id=b>b</p><p name=c>c</p><form name=dup id=f1></form><form name=dup id=f2></form><img name=Cased>"
         "<img name=both id=i2><p id=both>p</p><img name=fr id=i3><iframe name=fr src=about:blank></iframe>",
         "http://a.example/renames.html");
    const ScriptRow rows[] = {
        {"seen", "object undefined"},
        {"early === document.getElementById('i1') && typeof c", "undefined"},
        {"typeof window.cased + ' ' + (Cased === document.images[2])", "undefined true"},
        {"dup === document.getElementById('f1') && both === document.getElementById('i2')", "true"},
        {"(fr === frames[0]) + ' ' + (fr === document.getElementById('i3'))", "true false"},
        {"var f = document.getElementsByTagName('iframe')[0]; f.parentNode.removeChild(f);"
         " fr === document.getElementById('i3')",
         "true"},
        {"early.name = 'renamed'; typeof window.early + ' ' + (renamed === document.getElementById('i1'))",
         "undefined true"},
        {"renamed.removeAttribute('name'); typeof window.renamed", "undefined"},
        {"var p = document.getElementsByTagName('p')[1]; p.setAttribute('id', 'c'); c === p", "true"},
        {"p.id = 'c2'; typeof window.c + ' ' + (c2 === p)", "undefined true"},
        {"var b0 = b; b0.parentNode.removeChild(b0); typeof window.b", "undefined"},
        {"document.body.appendChild(b0); b === b0", "true"},
        {"var e = document.createElement('img'); e.name = 'free'; typeof window.free", "undefined"},
        {"document.body.appendChild(e); free === e", "true"},
        {"var d0 = document.getElementById('f1'); d0.parentNode.removeChild(d0); dup === document.getElementById('f2')",
         "true"},
        {"document.body.appendChild(d0); dup === document.getElementById('f2')", "true"},
        {"document.body.insertBefore(d0, document.body.firstChild); dup === d0", "true"},
        // Elements of other languages' namespaces are named by their ids too.
        {"var t = '', ns = ['http://other.example/n', 'http://purl.org/rss/1.0/',"
         " 'http://www.w3.org/1999/02/22-rdf-syntax-ns#', 'http://www.w3.org/XML/1998/namespace'];"
         " for (var i = 0; i < ns.length; ++i) { var q = document.createElementNS(ns[i], 'q');"
         " q.setAttribute('id', 'n' + i); document.body.appendChild(q); t += typeof window['n' + i] + ' '; }"
         " t + (dup === d0)",
         "object object object object true"},
    };
    ExpectScripts(rows, Between::kNothing);
}

// Elements written into an element's markup are named the window's once
// the markup is read, and no more once other markup replaces them.
TEST_F(DOMPageTest, AWindowNamesTheElementsOfMarkupWrittenIntoThePage)
{
    Open("<div id=dv>d</div>", "http://a.example/inner.html");
    const ScriptRow rows[] = {
        {"dv.innerHTML = '<img name=inner><p id=pin>p</p>'; 1", "1"},
        {"(inner === dv.firstChild) + ' ' + (pin === dv.lastChild)", "true true"},
        {"dv.innerHTML = '<embed name=inner2>'; 1", "1"},
        {"typeof window.inner + ' ' + typeof window.pin + ' ' + (inner2 === dv.firstChild)", "undefined undefined true"},
    };
    ExpectScripts(rows);
}

// A window's methods stay its own whatever the page names its elements or
// frames: a page with an element named "alert" still calls alert().
TEST_F(DOMPageTest, AWindowsMethodsAreNotShadowedByWhatThePageNames)
{
    Open("<p id=alert>p</p><a name=open href=x.html>a</a><img name=setTimeout><form name=close></form>"
         "<iframe name=print src=about:blank></iframe><img id=shown>",
         "http://a.example/methods.html");
    const ScriptRow rows[] = {
        {"typeof alert + typeof window.open + typeof setTimeout + typeof self.close + typeof print",
         "functionfunctionfunctionfunctionfunction"},
        {"window.alert === alert && 'alert' in window", "true"},
        // Names that are no method still give their elements.
        {"shown === document.getElementById('shown')", "true"},
    };
    ExpectScripts(rows, Between::kNothing);
}

TEST(DOMQualifiedNameTest, APrefixNeedsItsNamespace)
{
    constexpr const char* kXML = "http://www.w3.org/XML/1998/namespace";
    constexpr const char* kXMLNS = "http://www.w3.org/2000/xmlns/";
    struct Row {
        const char* fURI;
        const char* fName;
        int32_t fWellFormed;
        const char* fPrefix;  // nil: none
        const char* fLocal;
    };
    const Row rows[] = {
        {"urn:a", "p:x", 1, "p", "x"},
        {nullptr, "x", 1, nullptr, "x"},
        {nullptr, "p:x", 0, nullptr, nullptr},
        {"urn:a", ":x", 0, nullptr, nullptr},
        {"urn:a", "p:", 0, nullptr, nullptr},
        {"urn:a", "p:x:y", 0, nullptr, nullptr},
        {"urn:a", "xml:x", 0, nullptr, nullptr},
        {kXML, "xml:x", 1, "xml", "x"},
        {"urn:a", "xmlns", 0, nullptr, nullptr},
        {kXMLNS, "xmlns:x", 1, "xmlns", "x"},
        {kXMLNS, "p:x", 0, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        const char *prefix = nullptr, *local = nullptr;
        int32_t prefix_length = -1, local_length = -1;
        const int32_t ok = TDOMFactory_CheckQualifiedName(
            row.fURI, row.fURI ? int32_t(std::strlen(row.fURI)) : 0, row.fName, int32_t(std::strlen(row.fName)),
            &prefix, &prefix_length, &local, &local_length);
        EXPECT_EQ(ok, row.fWellFormed);
        if (!ok)
            continue;
        EXPECT_EQ(row.fPrefix ? std::string(prefix, size_t(prefix_length)) : "", row.fPrefix ? row.fPrefix : "");
        EXPECT_EQ(std::string(local, size_t(local_length)), row.fLocal);
    }
}

// new Option(...) makes an option element with its text and a control record
// whose default and current selection are the two flags given.
TEST_F(DOMPageTest, TheOptionConstructorKeepsDefaultAndCurrentSelectionApart)
{
    Open("<p>p</p>", "http://a.example/option.html");
    TJSClass* engine = fScripts->fEngine;
    EXPECT_EQ(Run("typeof XSLTProcessor + ' ' + XSLTProcessor"), "boolean true");
    EXPECT_EQ(Run("Option === Option"), "true") << "one constructor for the window";
    struct Row {
        const char* fSource;
        const char* fValue;  // nil: none
        bool fDefaultSelected;
        bool fSelected;
    };
    const Row rows[] = {
        {"new Option('t', 'v', true, false)", "v", true, false},
        {"new Option('t', 'v', false, true)", "v", false, true},
        {"new Option('t')", nullptr, false, false},
    };
    int32_t n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSource);
        const std::string name = "o" + std::to_string(n++);
        ASSERT_EQ(Run(("var " + name + " = " + row.fSource + "; typeof " + name).c_str()), "object");
        TJSObject option = Property(TJSContext_GlobalObject(fScripts->fJSContext), name.c_str());
        ASSERT_NE(option, 0u);
        EXPECT_EQ(TDOMObj_GetInterface(engine, option), TOVA_DOM1_IF_HTMLOPTIONELEMENT);
        const tova_pix element = TDOMObj_GetItem(engine, option);
        const tova_pix text = TTree_FirstChild(&fOutline->fTree, element);
        ASSERT_NE(text, tova_pix_nil);
        EXPECT_EQ(TPageOutline_ItemTypeID(fOutline, text), TOVA_OUTLINE_TYPEID_TEXT);
        TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
        const tova_pix input = tova_pix(THTMLPageMaker_ElementWord(&fRoot->fParts->fPageMaker, element,
                                                                   TOVA_HTML_WORD(uControlElement.fPageInput)));
        ASSERT_NE(input, tova_pix_nil);
        const TPageInput record = TPageDepot_ReadInput(depot, input);
        EXPECT_EQ(record.fInputType, TOVA_PAGEINPUT_OPTION);
        EXPECT_EQ((record.fInputFlag & TOVA_PAGEINPUT_FLAG_DEFAULT_SELECTED) != 0, row.fDefaultSelected);
        EXPECT_EQ((record.fInputFlag & TOVA_PAGEINPUT_FLAG_SELECTED) != 0, row.fSelected);
        // The script reads the two apart as the record keeps them.
        const std::string both = std::string(row.fDefaultSelected ? "true" : "false") + "," +
                                 (row.fSelected ? "true" : "false");
        EXPECT_EQ(Run((name + ".defaultSelected + ',' + " + name + ".selected").c_str()), both);
        if (row.fValue) {
            ASSERT_NE(record.fValue, tova_vhandle_nil);
            EXPECT_EQ(std::string(static_cast<const char*>(tova_std_vhandle_lock(record.fValue)),
                                  size_t(TString_Length(record.fValue))),
                      row.fValue);
            tova_std_vhandle_unlock(record.fValue);
        } else {
            EXPECT_EQ(record.fValue, tova_vhandle_nil);
        }
    }
}

// An option made without a text has none: a script fills it in later, and
// a list built of such options shows nothing it did not put there.
TEST_F(DOMPageTest, AnOptionMadeWithoutATextHasNone)
{
    Open("<p>p</p>", "http://a.example/option.html");
    EXPECT_EQ(Run("var o = new Option(); [o.text.length, o.value.length, o.childNodes.length].join()"), "0,0,0");
}

}  // namespace
