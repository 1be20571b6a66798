// The DOM binding over a small page: scripts run through the engine read and
// write bound attributes, objects stay unique per thing and go with the
// binding, values convert, and events reach script listeners in order.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "script/tjs_core.h"
#include "script/tjs_engine_global.h"
#include "script/tjs_func.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "script/tests/tjs_line_scripts.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/token/tova_token_tables.h"
#include "tova/libwww/dom/tests/tova_dom_test_support.h"
#include "tova/libwww/dom/tova_dom_event.h"
#include "tova/libwww/dom/tova_dom_neighbours.h"
#include "tova/libwww/dom/tova_dom_values.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/nsplugin/tests/tova_nsplugin_test_support.h"
#include "tova/libwww/nsplugin/tova_nsplugin_dom.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_nsplugin_neighbours.h"

namespace tova2 {
namespace {

// The hooks handed to the binding are plain function pointers with no room for state of ours, so
// what they hear lands in these globals. They outlive one test; SetUp empties them, and a test
// that counts messages or traces of one step clears the vector just before that step.
std::vector<int32_t> gLevels;
std::vector<std::string> gTraces;
std::string gNavigated;
int32_t gBindings = 0;

void RecordMessage(TDOMBind*, int32_t level, TJSObject, const char*) { gLevels.push_back(level); }
void RecordTrace(const char* text)
{
    // A trace holding nothing but a line end is dropped, so gTraces keeps the lines of text alone
    // and tests can compare or search them one by one.
    if (std::strcmp(text, "\r\n") != 0)
        gTraces.emplace_back(text);
}
// Goes up by one for each binding reported as made and down by one for each reported as ended.
// With two pages built it stands at 2, and TearDown expects it back at 0.
void CountBindings(void*, int32_t made) { gBindings += made ? 1 : -1; }
// The address arrives with a length, and exactly that many bytes are copied, so nothing here
// relies on a closing zero. Nothing is loaded: the page keeps its old URL after a script
// navigates, which lets later cases go on with the same address.
void Navigate(TDOMPane*, const char* url, int32_t length) { gNavigated.assign(url, size_t(length)); }

constexpr auto Text = TJSTest_Text;
constexpr auto Show = TJSTest_Show;

// One page: its outline, its pane and its script engine.
struct Page {
    // Build stores the addresses of this outline, of fTabWidth and of elements of fInputs in other
    // members, and the two lookups below find the page from the address of fPane. A Page must
    // therefore stay where it is once built and may not be copied or moved.
    TPageOutline fOutline{};
    int32_t fTabWidth = 8;
    TDOMPane fPane{};
    TJSContext* fContext = nullptr;
    // Handed to the binding when it is made and kept for the page's life. Run and State take the
    // engine class from it but run scripts on threads of their own, so End has only to clear its
    // results and error.
    TJSThread fSetup{};
    TDOMBind fBind{};
    // True from a successful Build until End. It lets End be called again, and be called on a page
    // that was never built, without finalizing a binding that is not there.
    bool fBound = false;
    tova_pix fBody = 0, fDiv = 0, fForm = 0, fInput = 0, fLink = 0, fHead = 0, fTitle = 0, fStyleLink = 0;
    tova_pix fHtml = 0, fEmbed = 0, fEmbedAlone = 0;
    // Elements are pointed at from outside, by fNextOption and by the results of InputOf, so the
    // vector must not grow beyond the room Build reserves.
    std::vector<TDOMPageInput> fInputs;
    TDOMPageForm fFormRecord{};

    // The host's lookup gets just the pane, so the page is found by stepping back from fPane to
    // the start of its Page. This holds only for a pane that is the fPane member of a Page; a pane
    // standing alone must not carry this callback. An item other than the page's one form gives
    // null.
    static TDOMPageForm* FormOf(TDOMPane* pane, tova_pix item)
    {
        Page* page = reinterpret_cast<Page*>(reinterpret_cast<char*>(pane) - offsetof(Page, fPane));
        return item == page->fFormRecord.fItem ? &page->fFormRecord : nullptr;
    }

    // Finds its page as FormOf does, then walks the inputs by reference, so the caller gets the
    // stored record and its writes last. Null means that the control has no page input yet, which
    // the tests use to make scripts wait.
    static TDOMPageInput* InputOf(TDOMPane* pane, tova_pix item)
    {
        Page* page = reinterpret_cast<Page*>(reinterpret_cast<char*>(pane) - offsetof(Page, fPane));
        for (TDOMPageInput& input : page->fInputs)
            if (input.fItem == item)
                return &input;
        return nullptr;
    }
    // Current and default state start out equal, for the text as for the check mark. A test can
    // then tell which of the two a script changed: after value = 'new' the first input reads "new"
    // while its default still reads "typed". A text longer than the record's buffer is cut, with
    // the closing zero kept.
    void AddInput(tova_pix item, int32_t type, const char* text = "", bool checked = false)
    {
        TDOMPageInput input{};
        input.fType = type;
        input.fItem = item;
        std::snprintf(input.fText, sizeof input.fText, "%s", text);
        std::snprintf(input.fDefault, sizeof input.fDefault, "%s", text);
        input.fChecked = input.fDefaultChecked = checked;
        fInputs.push_back(input);
    }

    tova_pix Element(tova_pix parent, const char* kind, DOMTestAttrs attrs)
    {
        return DOMTest_Element(&fOutline, parent, kind, attrs);
    }
    void SetLayoutItem(tova_pix item, tova_pix layout) { DOMTest_SetLayoutItem(&fOutline, item, layout); }

    // <html><body id=b><div id=d name=n>hi</div><form name=f><input name=x><input name=x><input name=y>
    // </form><a href=next.html>go</a><a name=top></a><img name=pic src=p.gif></body></html>
    bool Build(TDOMBindClass* klass, const char* url)
    {
        fOutline.fTabWidth = &fTabWidth;
        if (!TPageOutline_Setup(&fOutline, nullptr))
            return false;
        const tova_pix root = TPageOutline_MakeRoot(&fOutline);
        // The order in which elements are made is their order in the document, and tests count on
        // it. From html as 0 come head 1, title 2, link 3, body 4, div 5, form 6 and the inputs x
        // 7, x 8, y 9 and c 10, so document.all[10] is the checkbox. An element added in between
        // shifts these indices.
        const tova_pix html = fHtml = Element(root, "html", {});
        fHead = Element(html, "head", {});
        fTitle = Element(fHead, "title", {});
        fStyleLink = Element(fHead, "link", {{"rel", "stylesheet"}});
        fBody = Element(html, "body", {{"id", "b"}});
        fDiv = Element(fBody, "div", {{"id", "d"}, {"name", "n"}});
        TPageOutline_AddText(&fOutline, fDiv, "hi", 2, tova_false, tova_false);
        fForm = Element(fBody, "form", {{"name", "f"}});
        // Room is taken before the first input goes in, because a vector that grows moves its
        // elements and would leave the option chain dangling. Nine inputs are added here and a
        // tenth by the form control test, which stays within 16.
        fInputs.reserve(16);
        fInput = Element(fForm, "input", {{"name", "x"}});
        AddInput(fInput, TOVA_PAGEINPUT_TEXT, "typed");
        AddInput(Element(fForm, "input", {{"name", "x"}}), TOVA_PAGEINPUT_TEXT);
        AddInput(Element(fForm, "input", {{"name", "y"}, {"type", "submit"}, {"value", "Go"}}), TOVA_PAGEINPUT_SUBMIT);
        AddInput(Element(fForm, "input", {{"name", "c"}, {"type", "checkbox"}}), TOVA_PAGEINPUT_CHECKBOX, "", true);
        AddInput(Element(fForm, "input", {{"name", "r"}, {"type", "radio"}}), TOVA_PAGEINPUT_RADIO, "", true);
        AddInput(Element(fForm, "input", {{"name", "r"}, {"type", "radio"}}), TOVA_PAGEINPUT_RADIO);
        const tova_pix select = Element(fForm, "select", {{"name", "s"}});
        const tova_pix a = Element(select, "option", {{"value", "a"}});
        TPageOutline_AddText(&fOutline, a, "A", 1, tova_false, tova_false);
        const tova_pix b = Element(select, "option", {});
        TPageOutline_AddText(&fOutline, b, "B", 1, tova_false, tova_false);
        AddInput(select, TOVA_PAGEINPUT_SELECT);
        AddInput(a, TOVA_PAGEINPUT_OPTION);
        AddInput(b, TOVA_PAGEINPUT_OPTION, "", true);
        // The select and its two options were added last, so with nine inputs they sit at 6, 7 and
        // 8. The chain runs from the select to option a and on to option b. Tests also name these
        // by number, as fInputs[6] and fInputs[7].
        TDOMPageInput* s = &fInputs[fInputs.size() - 3];
        s->fNextOption = &fInputs[fInputs.size() - 2];
        s->fNextOption->fNextOption = &fInputs[fInputs.size() - 1];
        // The textarea gets no page input, so a script that reads its value has to wait until a
        // test adds one. It also has to stay the last child of the form, since that is how the
        // test finds it again.
        Element(fForm, "textarea", {{"name", "t"}});
        fLink = Element(fBody, "a", {{"href", "next.html"}});
        Element(fBody, "a", {{"name", "top"}});
        Element(fBody, "img", {{"name", "pic"}, {"src", "p.gif"}});
        fEmbed = Element(fBody, "embed", {{"id", "m"}, {"src", "m.swf"}});
        fEmbedAlone = Element(fBody, "embed", {{"id", "m2"}});
        // These numbers stand in for layout items and name nothing in a real layout tree. Events
        // are aimed with them: 100 leads to the div and 101 to the body. The form and its controls
        // get none on purpose, which makes them the elements whose layout is still awaited.
        SetLayoutItem(fBody, tova_pix(101));
        SetLayoutItem(fDiv, tova_pix(100));
        SetLayoutItem(fEmbed, tova_pix(102));
        SetLayoutItem(fEmbedAlone, tova_pix(103));
        fPane.fOutline = &fOutline;
        fPane.fURL = url;
        fPane.fHasScriptEngine = tova_true;
        fPane.fHasPageTarget = tova_true;
        fPane.fNavigate = Navigate;
        fPane.fInputOf = InputOf;
        fPane.fFormOf = FormOf;
        fFormRecord.fItem = fForm;
        fContext = TJSContext_New(klass->fEngine, kTJSCharSet_UTF8);
        fSetup.fClass = klass->fEngine;
        fSetup.fContext = fContext;
        // The binding is tried only when the context was made, and fBound records whether it
        // succeeded. A false result fails the SetUp assertion, and TearDown then still releases
        // whatever had been made by that point.
        fBound = fContext && TDOMBind_PageEngineNew(&fBind, klass, fContext, &fPane, &fSetup);
        return fBound;
    }
    // Ends the binding but leaves the context and the outline standing, which TearDown gives back
    // later. Handler functions held by the pane's listeners are released with the engine passed
    // in, so this has to run while that engine is still there.
    void End(TJSClass* engine)
    {
        if (fBound)
            TDOMBind_Finalize(&fBind);
        fBound = false;
        TDOMPane_ReleaseListeners(&fPane, engine);
        TJSThread_ClearResults(&fSetup);
        TJSThread_ClearError(&fSetup);
    }

    // Runs a source on a new thread and returns its completion value as text, or "memory error",
    // "syntax: " with the message, or "thrown". The thread goes but the context stays, so a var
    // set by one call is still there in the next; the case tables below lean on that.
    std::string Run(const std::string& source)
    {
        TJSThread* thr = TJSThread_New(fSetup.fClass, fContext);
        // A thread can exist and yet fail to start, and then it still has to be finalized; a
        // thread that was never made must not be.
        if (!thr || !TJSThread_Start(thr)) {
            if (thr)
                TJSThread_Finalize(thr);
            return "memory error";
        }
        const TJSObject fobj = TJSFunction_Compile(thr, TOVA_JSGC_GEN_TEMPORARY, 0, source.data(),
                                                   int32_t(source.size()), 1, JS_CODETYPE_EVAL);
        if (!fobj) {
            // A compile that fails without leaving a message is taken as lack of memory, not as a
            // syntax error.
            const std::string out = thr->fErrorMessage ? "syntax: " + Text(thr->fErrorMessage) : "memory error";
            TJSThread_Finalize(thr);
            return out;
        }
        const bool invoked = TJSThread_CallFunction(thr, 0, fobj);
        // The compiled function comes with a lock held by this side. It is given back here, after
        // the call has been set up and whether or not that worked, so that no path below has to
        // remember it.
        TJSObject_AddGCLock(fSetup.fClass, fobj, -1);
        // Starting from "would block" is what gets a set-up call into the loop; a call that could
        // not be set up skips the loop and is reported as a memory error. The loop gives at most
        // 100 slices, so a script that waits for something that never comes cannot hang the test.
        int32_t r = invoked ? kTJSSlice_WouldBlock : kTJSSlice_NoMemory;
        for (int32_t i = 0; i < 100 && (r == kTJSSlice_WouldBlock || r == kTJSSlice_IOSleep); ++i)
            r = TJSThread_RunSlice(thr, 1000);
        TJSValue v;
        TJSThread_CompletionValue(thr, &v);
        std::string out;
        // Lack of memory is checked before the thrown state, so a script that ran out of memory
        // reads as "memory error" even if its completion also counts as a throw. The value is
        // looked at last, when neither applies.
        if (r == kTJSSlice_NoMemory || TJSThread_HasMemoryError(thr))
            out = "memory error";
        else if (thr->fCType == JS_C_THROW)
            out = "thrown";
        else
            out = Show(v);
        TJSThread_Finalize(thr);
        return out;
    }
};

class DomBindTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // Names are kept as fixed strings in a shared table, which is reset before the engine is
        // made so that each test begins with a fresh one.
        ASSERT_TRUE(TFixedString_ResetTable());
        gLevels.clear();
        gTraces.clear();
        gNavigated.clear();
        gBindings = 0;
        fEngine = TJSClass_New();
        ASSERT_NE(fEngine, nullptr);
        TDOMBind_ClassInitialize(&fClass, fEngine);
        // The hooks are in place before Build makes the binding. They therefore hear its very
        // first message, which one test expects at the front of gLevels, and gBindings counts the
        // binding from its start.
        fClass.fMessage = RecordMessage;
        fClass.fTrace = RecordTrace;
        fClass.fBindCount = CountBindings;
        fClass.fFlags = 1;  // the document's `all`
        ASSERT_TRUE(fPage.Build(&fClass, "http://a.example/dir/page.html"));
    }
    // Both pages end first, since End needs the engine. fOther is built in a few tests only; for
    // the rest its context and outline pointers are null and the loop passes over them.
    void TearDown() override
    {
        fPage.End(fEngine);
        fOther.End(fEngine);
        if (fEngine)
            TJSClass_Release(fEngine);
        for (Page* page : {&fPage, &fOther}) {
            if (page->fContext)
                TJSContext_Release(page->fContext);
            // The pane's pointer tells whether there is an outline to tear down. A test that sets
            // fPane.fOutline to null for a while has to put it back, or the outline's memory stays
            // behind.
            if (page->fPane.fOutline)
                TPageOutline_Teardown(&page->fOutline);
        }
        EXPECT_EQ(gBindings, 0);
        Tova2MemoryTest::TearDown();
    }

    // A started state of the page's context for calls made from here.
    struct State {
        // The thread lives as long as this object. A State declared in a test body goes at the end
        // of that body, before TearDown ends the page and releases the engine.
        TJSThread* fThread;
        explicit State(Page& page) : fThread(TJSThread_New(page.fSetup.fClass, page.fContext))
        {
            // A constructor cannot use the ASSERT macros, which return from the function they
            // stand in, so a thread that fails to start is recorded and the test goes on.
            EXPECT_TRUE(fThread && TJSThread_Start(fThread));
        }
        ~State() { TJSThread_Finalize(fThread); }
    };

    // Defines a global of the page.
    void PutGlobal(Page& page, const char* name, const TJSValue& v)
    {
        // Uses a thread of its own, so it works whether or not the caller holds a State. The
        // ASSERT below leaves just this helper; the calling test carries on after a failure.
        State s(page);
        ASSERT_TRUE(TJSObject_DefineProperty(s.fThread, TJSContext_GlobalObject(page.fContext), name,
                                             int32_t(strlen(name)), &v, 0));
    }

    TJSClass* fEngine = nullptr;
    TDOMBindClass fClass{};
    Page fPage;
    // A second page of the same engine and binding class but with its own context and globals. It
    // stays unbuilt unless a test calls Build on it.
    Page fOther;
};

TEST_F(DomBindTest, ScriptsReadAndWriteBoundAttributes)
{
    // The cases run in order in one context and build on each other. Case one sets d, case two
    // renames its id to e, and case three adds a title, so the element then has id, name and title
    // and 'T' + 3 gives "T3". Moving or removing a case can change the outcomes that follow it.
    static constexpr struct {
        const char* source;
        const char* outcome;
    } kCases[] = {
        {"var d = document.getElementById('d'); d.id", "d"},
        {"d.id = 'e'; d.id + ',' + d.getAttribute('id')", "e,e"},
        {"d.setAttribute('title', 'T'); d.getAttribute('title') + d.attributes.length", "T3"},
        {"'[' + d.getAttribute('lang') + ']'", "[]"},
        {"d.nodeName + d.nodeType + document.nodeName + document.nodeType", "DIV1#document9"},
        {"d.firstChild.nodeType + ',' + d.firstChild.nodeName", "3,#text"},
        {"d.parentNode.id + ',' + document.getElementById('b').parentNode.nodeName", "b,HTML"},
        {"document.forms.length + ',' + document.forms.length + ',' + document.links.length", "1,1,1"},
        {"document.images[0].nodeName + document.pic.nodeName + document.forms.f.nodeName", "IMGIMGFORM"},
        {"var f = document.forms[0]; f.x.length + ',' + f.y.nodeName + ',' + f[2].getAttribute('name')",
         "2,INPUT,y"},
        {"typeof document.x + ',' + typeof document.top + ',' + typeof document.n", "undefined,undefined,object"},
        {"typeof document.getElementById('nothing') + ',' + document.getElementById('nothing')", "object,null"},
        {"document.all.d.nodeName + document.all.n.nodeName + document.forms['00'].nodeName + typeof document.forms['0x1']",
         "DIVDIVFORMundefined"},
        {"d.attributes[0].name + '=' + d.attributes[0].value", "id=e"},
        {"Node.ELEMENT_NODE + ',' + Node.NOTATION_NODE", "1,12"},
        {"('ELEMENT_NODE' in Node) + ',' + ('nothing' in Node) + ',' + typeof Node.TEXT", "true,false,undefined"},
        {"Node.ELEMENT_NODE = 7; Node.extra = 3; Node.ELEMENT_NODE + ',' + Node.extra", "1,undefined"},
        {"document.nodeType = 5; document.nodeType", "9"},
        {"window.expando = 4; expando + window.expando", "8"},
        {"typeof document.noSuchMember + typeof debugPrint", "undefinedfunction"},
        {"location.href + ' ' + location.hash.length + ' ' + navigator.language",
         "http://a.example/dir/page.html 0 ja-JP"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(fPage.Run(c.source), c.outcome) << c.source;
    // A name that finds nothing leaves no list behind.
    const int32_t entries = fPage.fBind.fEntries;
    // Cleared so that the count below covers the next script alone. Each of its two lookups of an
    // unknown name makes an entry and drops it again, which gives two messages and leaves fEntries
    // as it was.
    gLevels.clear();
    EXPECT_EQ(fPage.Run("typeof document.nothing + typeof document.nothing"), "undefinedundefined");
    EXPECT_EQ(fPage.fBind.fEntries, entries);
    EXPECT_EQ(std::count(gLevels.begin(), gLevels.end(), TOVA_DOM_MSG_ENTRY_DROPPED), 2);
    // The checkbox c belongs to the form and is not reachable as a member of the document, while
    // the body is found there by its id and is the same object that getElementById returns.
    EXPECT_EQ(fPage.Run("document.c + ',' + (document.b === document.getElementById('b'))"), "undefined,true");
    gTraces.clear();
    // The expected id is "e" although the lookup says 'd', because the second case of the table
    // renamed the element. With the traces cleared just before, the counts that follow speak of
    // this one call and this one attribute read.
    EXPECT_EQ(fPage.Run("document.getElementById('d').id"), "e");
    EXPECT_EQ(std::count(gTraces.begin(), gTraces.end(), "DOMBind::method getElementById()"), 1);
    EXPECT_EQ(std::count(gTraces.begin(), gTraces.end(), "HTMLDivElement.id, DOMBind::attribute DOM1_RWAttr_DOMString_attr"),
              1);
    EXPECT_EQ(fPage.Run("String(document) + String(document.getElementById('d').attributes)"),
              "[object HTMLDocument][object NamedNodeMap]");
    // The class name hook is asked when an object is turned into text, so it also changes objects
    // that exist already. It is taken out again at once to leave the following checks with the
    // usual names.
    fClass.fClassNameOverride = [](TJSClass*, TJSObject) -> const char* { return "Mine"; };
    EXPECT_EQ(fPage.Run("String(document)"), "[object Mine]");
    fClass.fClassNameOverride = nullptr;
    // An assignment yields the value assigned, so the script answers "x", while the address handed
    // to the host is the page's whole URL with "#" put in front of the new fragment.
    EXPECT_EQ(fPage.Run("location.hash = 'x'"), "x");
    EXPECT_EQ(gNavigated, "http://a.example/dir/page.html#x");
}

TEST_F(DomBindTest, MakesOneObjectPerThingAndOneFunctionPerMethod)
{
    EXPECT_EQ(fPage.Run("document === window.document && document.write === window.document.write && "
                        "document.getElementById('d') === document.getElementById('d') && "
                        "document.forms === document.forms && document.forms[0].x === document.forms[0].x && "
                        "document.getElementById('d').attributes === document.getElementById('d').attributes"),
              "true");
    const int32_t entries = fPage.fBind.fEntries;
    // No message has been cleared since SetUp, so the number of entries reported as made can be
    // held against the number alive. Equal numbers mean that the first script dropped none.
    // Running the same script again must then leave fEntries unchanged.
    const auto made = std::count(gLevels.begin(), gLevels.end(), TOVA_DOM_MSG_ENTRY_MADE);
    EXPECT_EQ(made, entries);
    EXPECT_EQ(fPage.Run("document === window.document && document.write === window.document.write && "
                        "document.getElementById('d') === document.getElementById('d') && "
                        "document.forms === document.forms && document.forms[0].x === document.forms[0].x && "
                        "document.getElementById('d').attributes === document.getElementById('d').attributes"),
              "true");
    EXPECT_EQ(fPage.fBind.fEntries, entries);
    // Every entry goes with the binding, dumped bucket by bucket; the hooks hear it end.
    EXPECT_EQ(fPage.Run("document.getElementById('d').attributes[0].value + typeof navigator"), "dobject");
    // The traces are emptied and the entries counted right before the end, so what is checked
    // below comes from the dump alone and can be compared with the number it should have listed.
    gTraces.clear();
    const int32_t dumped = fPage.fBind.fEntries;
    // The page ends inside the test. TearDown calls End again, and fBound being false by then
    // keeps the binding from being finalized twice.
    fPage.End(fEngine);
    // Counts the traces that contain a piece of text, since dumped lines also carry addresses and
    // other values that differ from run to run. A piece has to be distinct enough not to match
    // lines of another sort.
    auto traced = [](const std::string& part) {
        return std::count_if(gTraces.begin(), gTraces.end(),
                             [&](const std::string& t) { return t.find(part) != std::string::npos; });
    };
    EXPECT_EQ(traced("==== DOM binding Finalize ===="), 1);
    EXPECT_EQ(traced("-- dump DOM binding table -- (total memory usage = "), 1);
    EXPECT_EQ(traced("METHOD    Obj = "), 2);  // write and getElementById
    EXPECT_EQ(traced("CLASS     Class = Node"), 1);
    EXPECT_EQ(traced("WINDOW OBJObj = "), 1);
    EXPECT_EQ(traced("type = ELEMENT, div, attr = id = \"d\" name = \"n\" , fAttrList = 1"), 1);
    EXPECT_EQ(traced("type = ROOT, fAttrList = 0"), 1);
    EXPECT_EQ(traced("ATTR NODE Obj = "), 2);
    EXPECT_EQ(traced(", attr = id, value = d"), 1);
    EXPECT_EQ(traced("SIMP OBJ  Obj = "), 1);
    EXPECT_EQ(traced("class = Navigator, Parent obj = "), 1);
    EXPECT_EQ(traced("SIMP LIST Obj = "), 2);  // forms and the attributes
    EXPECT_EQ(traced("COMP LIST Obj = "), 1);  // the form's controls named x
    EXPECT_EQ(traced("attr/method = forms, Len = 1, "), 1);
    int32_t in_buckets = 0;
    for (const std::string& t : gTraces) {
        int32_t bucket = -1, count = 0;
        // Only the header line of a bucket yields both numbers; for other lines sscanf returns
        // less than 2 and they are passed over. Adding up the headers must give the count taken
        // before the end, which shows that no entry was left out of the dump.
        if (std::sscanf(t.c_str(), "---- [%d] %d entries ----", &bucket, &count) == 2) {
            EXPECT_LT(bucket, TOVA_DOM_BIND_BUCKETS);
            in_buckets += count;
        }
    }
    EXPECT_EQ(in_buckets, dumped);
    EXPECT_EQ(fPage.fBind.fEntries, 0);
    // gLevels was never cleared in this test, so its two ends are the first and last things the
    // binding said: made at the front and ended at the back, after the messages about single
    // entries.
    EXPECT_EQ(gLevels.back(), TOVA_DOM_MSG_BIND_ENDED);
    EXPECT_EQ(gLevels.front(), TOVA_DOM_MSG_BIND_MADE);
    EXPECT_EQ(gBindings, 0);
}

TEST(DomInterfaceTest, MasksTellWhichInterfacesAreWhich)
{
    // Interface numbers are looked up 32 to a word, counting from the lowest bit. Bit 63 is the
    // top bit of the second word (32 + 31) and bit 66 is 0x4 in the third (64 + 2). The numbers
    // expected to be absent sit next to word borders, and -1 must answer false rather than read in
    // front of the mask.
    const uint32_t mask[3] = {0x1, 0x80000000u, 0x4};
    for (int32_t n : {0, 63, 66})
        EXPECT_TRUE(DOMIF_TestBit(mask, n)) << n;
    for (int32_t n : {-1, 1, 31, 32, 62, 64, 65, 67})
        EXPECT_FALSE(DOMIF_TestBit(mask, n)) << n;
    // The relation runs one way: an HTMLElement is an Element, but an Element need not be an
    // HTMLElement. An interface is itself, and the lists and the window do not count as nodes.
    struct Case {
        int32_t a, b;
        bool is;
    } const cases[] = {
        {TOVA_DOM1_ELEMENT, TOVA_DOM1_NODE, true},         {TOVA_DOM1_HTMLDOCUMENT, TOVA_DOM1_NODE, true},
        {TOVA_DOM1_TEXT, TOVA_DOM1_CHARACTERDATA, true},   {TOVA_DOM1_COMMENT, TOVA_DOM1_CHARACTERDATA, true},
        {TOVA_DOM1_HTMLIFRAMEELEMENT, TOVA_DOM1_ELEMENT, true}, {TOVA_DOM1_HTMLELEMENT, TOVA_DOM1_ELEMENT, true},
        {TOVA_DOM1_DOMIMPLEMENTATION, TOVA_DOM1_NODE, false}, {TOVA_DOM1_NODELIST, TOVA_DOM1_NODE, false},
        {TOVA_DOM1_NAMEDNODEMAP, TOVA_DOM1_NODE, false},   {TOVA_DOM1_HTMLCOLLECTION, TOVA_DOM1_NODE, false},
        {TOVA_DOM1_ATTR, TOVA_DOM1_NODE, true},            {TOVA_DOM1_TEXT, TOVA_DOM1_ELEMENT, false},
        {TOVA_DOM1_ELEMENT, TOVA_DOM1_HTMLELEMENT, false}, {TOVA_DOM0_WINDOW, TOVA_DOM1_NODE, false},
        {TOVA_DOM0_BAR, TOVA_DOM0_BAR, true},              {TOVA_DOM2_CSS2PROPERTIES, TOVA_DOM2_CSS2PROPERTIES, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DOMIF_Is(c.a, c.b), c.is) << c.a << " is " << c.b;
    // Interfaces that are not nodes have a node type of -1. A null node name means that the
    // interface has no fixed one; EXPECT_STREQ takes two nulls as equal and a null against a text
    // as different.
    struct Info {
        int32_t type;
        const char* name;
        int32_t node_type;
        const char* node_name;
    } const infos[] = {
        {TOVA_DOM0_WINDOW, "Window", -1, nullptr},          {TOVA_DOM1_HTMLDOCUMENT, "HTMLDocument", 9, "#document"},
        {TOVA_DOM1_TEXT, "Text", 3, "#text"},               {TOVA_DOM1_HTMLIFRAMEELEMENT, "HTMLIFrameElement", 1, nullptr},
        {TOVA_DOM1_HTMLOBJECTELEMENT, "HTMLObjectElement", 1, nullptr},
        {TOVA_DOM2_CSS2PROPERTIES, "CSS2Properties", -1, nullptr},
    };
    for (const Info& i : infos) {
        const TDOMIfInfo* info = TDOMBind_GetIFInfo(i.type);
        ASSERT_NE(info, nullptr) << i.type;
        EXPECT_STREQ(info->fClassName, i.name);
        EXPECT_EQ(info->fNodeType, i.node_type) << i.name;
        EXPECT_STREQ(info->fNodeName, i.node_name) << i.name;
    }
    // Numbers with no interface behind them have to give null, whether they are negative, fall
    // into a gap or lie past an end, so callers can test the result before using it.
    for (int32_t type : {-1, 12, 256 + 73, 516, 768})
        EXPECT_EQ(TDOMBind_GetIFInfo(type), nullptr) << type;
}

TEST(DomListTest, ListsTakeTheirTraverseModeFromTheirToken)
{
    struct Case {
        int32_t list;
        bool complex;
        int32_t mode;
    } const cases[] = {
        {TOVA_DOM_LIST_CHILDNODES, false, TOVA_DOM_TRAVERSE_MODE_CHILD},
        {TOVA_DOM_LIST_GETELEMENTSBYNAME, true, TOVA_DOM_TRAVERSE_MODE_ATTR},
        {TOVA_DOM_LIST_ELEMENTS, false, TOVA_DOM_TRAVERSE_MODE_INPUT},
        {TOVA_DOM_LIST_ELEMENTS, true, TOVA_DOM_TRAVERSE_MODE_INPUT},
        {TOVA_DOM_LIST_OPTIONS, false, TOVA_DOM_TRAVERSE_MODE_OPTION},
        {TOVA_DOM_LIST_ALL, false, TOVA_DOM_TRAVERSE_MODE_TAG},
        {TOVA_DOM_LIST_LINKS, false, TOVA_DOM_TRAVERSE_MODE_TAG},
        {TOVA_DOM_LIST_STYLESHEETS, false, TOVA_DOM_TRAVERSE_MODE_TAG},
        {TOVA_DOM_LIST_CELLINDEX, false, TOVA_DOM_TRAVERSE_MODE_TAG},
    };
    // The second argument tells whether the list is searched by a further key. The elements list
    // goes by inputs either way, while the list by name is used with a key and is therefore
    // checked with true here.
    for (const Case& c : cases) {
        const TToken* token = TDOMUtil_ListToken(c.list);
        ASSERT_NE(token, nullptr) << c.list;
        EXPECT_EQ(TDOMUtil_TraverseModeOf(token, c.complex), c.mode) << token->fName;
    }
    EXPECT_EQ(TDOMUtil_ListToken(TOVA_DOM_LIST_COUNT), nullptr);
    EXPECT_EQ(TDOMUtil_ListToken(-1), nullptr);
    // Set up after the ordinary cases so that it counts the asserts of the two calls below and no
    // others. An unknown token answers -1. The by-name list asked for without a key asserts too,
    // but still answers its usual mode.
    TovaExpectAsserts asserts;
    const TToken other{"other", 0, TOVA_TOKEN_CHAIN_END, 0, 5};
    EXPECT_EQ(TDOMUtil_TraverseModeOf(&other, false), -1);
    EXPECT_EQ(TDOMUtil_TraverseModeOf(TDOMUtil_ListToken(TOVA_DOM_LIST_GETELEMENTSBYNAME), false),
              TOVA_DOM_TRAVERSE_MODE_ATTR);
    EXPECT_EQ(asserts.Count(), 2u);
}

TEST_F(DomBindTest, EntriesAreFoundByTheirKeysAndHoldOneLock)
{
    State s(fPage);
    TJSThread* thr = s.fThread;
    TDOMWindowRecord* window = TDOMObj_GetWindowPix(fEngine, TJSContext_GlobalObject(fPage.fContext));
    TDOMValue v;
    const TJSObject root = TDOMBind_NewNodeObj(&fPage.fBind, thr, window, fPage.fOutline.fTree.fRootPix, 0, -1, &v);
    EXPECT_EQ(TDOMObj_GetInterface(fEngine, root), TOVA_DOM1_HTMLDOCUMENT);
    // The element, the name, the value and the closing number together make the key. Asking again
    // with the same four gives the same object; a value "vv" in place of "v", or a 1 in place of
    // the 0, gives another one.
    const TJSObject a = TDOMBind_NewAttrNodeObj(&fPage.fBind, thr, window, fPage.fDiv, "k", 1, "v", 1, 0, &v);
    EXPECT_EQ(TDOMBind_NewAttrNodeObj(&fPage.fBind, thr, window, fPage.fDiv, "k", 1, "v", 1, 0, &v), a);
    EXPECT_NE(TDOMBind_NewAttrNodeObj(&fPage.fBind, thr, window, fPage.fDiv, "k", 1, "vv", 2, 0, &v), a);
    EXPECT_NE(TDOMBind_NewAttrNodeObj(&fPage.fBind, thr, window, fPage.fDiv, "k", 1, "v", 1, 1, &v), a);
    EXPECT_EQ(TDOMObj_GetTreePix(fEngine, a), fPage.fDiv);
    // A style object of a module without tables answers nothing, and needs no trace hook.
    const TDOMIfModule bare{nullptr, nullptr, DOMIF_TestBit, nullptr, 0};
    // The module in slot 2 is swapped for one without tables, so a lookup of a style property has
    // nothing to search and must come out as undefined. The ordinary module goes back below. The
    // trace hook stays off until the end of this test, so the page also ends without one.
    fClass.fModuleTable[2] = &bare;
    fClass.fTrace = nullptr;
    const TJSObject style = TDOMBind_NewStyleObj(&fPage.fBind, thr, window, fPage.fDiv, 0, &v);
    PutGlobal(fPage, "st", v);
    EXPECT_EQ(fPage.Run("typeof st.color + ',' + document.getElementById('d').id"), "undefined,d");
    fClass.fModuleTable[2] = &kDOM2_Module;
    // The binding's lock goes with the binding; the object is left with ours.
    TJSObject_AddGCLock(fEngine, style, 1);
    fPage.End(fEngine);
    // A change of 0 alters nothing and returns the present count. Just before the end this test
    // added a lock of its own, so 1 is what remains once the binding has let go. The object lives
    // on but no longer leads to an entry, and the last line gives up our lock.
    EXPECT_EQ(TJSObject_AddGCLock(fEngine, style, 0), 1);
    EXPECT_EQ(TDOMObj_GetBindPix(fEngine, style), nullptr);
    TJSObject_AddGCLock(fEngine, style, -1);
}

TEST_F(DomBindTest, OnlyElementsHaveAttributeLists)
{
    State s(fPage);
    TDOMWindowRecord* window = TDOMObj_GetWindowPix(fEngine, TJSContext_GlobalObject(fPage.fContext));
    TDOMValue v;
    const TJSObject text = TDOMBind_NewNodeObj(&fPage.fBind, s.fThread, window,
                                               TTree_FirstChild(&fPage.fOutline.fTree, fPage.fDiv), 0, -1, &v);
    EXPECT_EQ(TDOMObj_GetInterface(fEngine, text), TOVA_DOM1_TEXT);
    TovaExpectAsserts asserts;
    // The value starts as undefined so that the null found afterwards can only have been written
    // by the call. A text node makes the call assert, return 0 and still leave a defined value.
    TJSValue_SetUndefined(&v);
    EXPECT_EQ(TDOMBind_GetAttributesList(&fPage.fBind, s.fThread, text, 0, &v), 0u);
    EXPECT_EQ(v.fKind, JS_PRM_NULL);
    EXPECT_TRUE(asserts.Saw("a NODE entry of an element"));
}

TEST_F(DomBindTest, ForInListsOwnPropertiesThenAttributesThenMethods)
{
    // The page's own property comes first although it sorts after many of the names, then the
    // attributes, then the methods. Within the two bound groups the order is by character code,
    // capitals first, which puts URL before alinkColor. Neither version nor debugPrint is listed
    // here.
    EXPECT_EQ(fPage.Run("document.mine = 1; var names = []; for (var k in document) names.push(k); names.join()"),
              "mine,URL,alinkColor,all,anchors,applets,attributes,bgColor,body,childNodes,cookie,doctype,"
              "documentElement,domain,embeds,fgColor,firstChild,forms,height,images,implementation,lastChild,"
              "lastModified,linkColor,links,location,nextSibling,nodeName,nodeType,nodeValue,onclick,ondblclick,"
              "onkeydown,onkeypress,onkeyup,onmousedown,onmousemove,onmouseout,onmouseover,onmouseup,ownerDocument,"
              "parentNode,plugins,previousSibling,referrer,styleSheets,title,vlinkColor,width,addEventListener,"
              "appendChild,clear,cloneNode,close,createAttribute,createCDATASection,createComment,"
              "createDocumentFragment,createElement,createEntityReference,createEvent,createProcessingInstruction,"
              "createTextNode,dispatchEvent,getElementById,getElementsByName,getElementsByTagName,hasChildNodes,"
              "insertBefore,open,removeChild,removeEventListener,replaceChild,toString,valueOf,write,writeln");
}

TEST_F(DomBindTest, ExtendedModeAddsVersionAndDebugPrintWritesToTheHost)
{
    EXPECT_EQ(fPage.Run("typeof document.version"), "undefined");
    // The option belongs to the context, so it holds for each script run until it is taken off
    // again below. With it on, document gains version, which does not exist in ordinary mode.
    fPage.fContext->fOptions |= kTJSOption_Extended;
    // (Extended mode's parser wants each statement ended.)
    EXPECT_EQ(fPage.Run("document.version;"), "1.1.1.1");
    // The loop looks for writeln, the last of the ordinary methods, and returns the name after it,
    // which shows that the extended members are listed behind the ordinary ones.
    EXPECT_EQ(fPage.Run("var names = []; for (var k in document) names.push(k);"
                        "var i = 0; while (names[i] != 'writeln') i++; names[i + 1];"),
              "version");
    EXPECT_EQ(fPage.Run("document.version = 'x'; document.version;"), "1.1.1.1");
    fPage.fContext->fOptions &= ~uint32_t(kTJSOption_Extended);
    // The arguments are written one after the other with nothing between them, so 'a', 1 and true
    // come out as "a1true". The second search makes sure that no missing argument is written as
    // "undefined" behind them.
    EXPECT_EQ(fPage.Run("typeof debugPrint('a', 1, true)"), "undefined");
    EXPECT_NE(TovaDebugText().find("JavaScript a1true"), std::string::npos);
    EXPECT_EQ(TovaDebugText().find("JavaScript a1trueundefined"), std::string::npos);
    EXPECT_EQ(fPage.Run("debugPrint === window.debugPrint && debugPrint === document.debugPrint"), "true");
}

TEST_F(DomBindTest, ObjectsOfAnInvalidatedPaneAreDead)
{
    EXPECT_EQ(fPage.Run("var keep = document.getElementById('d'); var win = window; keep.id"), "d");
    // With 0 as the last argument the pane's objects die but its window stays usable. The call
    // further down with 1 takes the window as well. The script variables keep pointing at the
    // objects in both cases.
    TDOMBind_ClassInvalidatePane(&fClass, &fPage.fPane, 0);
    gLevels.clear();
    EXPECT_EQ(fPage.Run("typeof keep.id + ',' + typeof win.location"), "undefined,object");
    EXPECT_NE(std::count(gLevels.begin(), gLevels.end(), TOVA_DOM_MSG_DEAD_OBJECT), 0);
    TDOMBind_ClassInvalidatePane(&fClass, &fPage.fPane, 1);
    EXPECT_EQ(fPage.Run("typeof win.location"), "undefined");
    // Members of a dead object read as undefined, so calling one is a call of undefined, which the
    // script sees as an ordinary TypeError it can catch.
    EXPECT_EQ(fPage.Run("try { keep.getAttribute('id'); 'called' } catch (e) { e.name }"), "TypeError");
}

TEST_F(DomBindTest, AnotherHostsPageIsReachedThroughItsWindow)
{
    ASSERT_TRUE(fOther.Build(&fClass, "http://b.example:8080/other.html"));
    EXPECT_EQ(fOther.Run("window.shared = 'b'; shared"), "b");
    {
        State s(fPage);
        TDOMValue other;
        // The window object of the other pane is fetched through this page's binding and then made
        // a global here. That is how this page's scripts come to hold the other page.
        ASSERT_NE(TDOMBind_GetWindowObj(&fPage.fBind, s.fThread, 0, &other, &fOther.fPane, tova_false), 0u);
        PutGlobal(fPage, "other", other);
    }
    // With another host behind it, the window's plain globals and its navigator can still be used,
    // while the address and what lies in the document read as undefined. A global written through
    // other lands on the other page and not on this one, which the check after the loop confirms
    // from the far side.
    static constexpr struct {
        const char* source;
        const char* outcome;
    } kCases[] = {
        {"other.shared", "b"},
        {"typeof other.location.href", "undefined"},
        {"typeof other.document + ',' + typeof other.document.forms", "object,undefined"},
        {"other.navigator.language", "ja-JP"},
        {"other.put = 1; typeof put + ',' + other.put", "undefined,1"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(fPage.Run(c.source), c.outcome) << c.source;
    EXPECT_EQ(fOther.Run("put"), "1");
    // Pages share their nodes when scheme, host and port agree, or when either has no URL.
    struct Origin {
        // The comparison takes the whole of the host: "a.exampl" is a mere beginning of
        // "a.example" and must not match it. The path plays no part, as the case under /other/
        // shows.
        const char* url;
        const char* forms;
    } const origins[] = {
        {"http://a.example:8080/x.html", "undefined"}, {"https://a.example/dir/page.html", "undefined"},
        {"http://a.example/other/place.html", "object"}, {"http://a.exampl/", "undefined"}, {nullptr, "object"},
    };
    for (const Origin& o : origins) {
        // Changing the URL on the pane is enough, so the decision is made at the time of access
        // and not stored when the window object was made.
        fOther.fPane.fURL = o.url;
        EXPECT_EQ(fPage.Run("typeof other.document.forms"), o.forms) << (o.url ? o.url : "(none)");
    }
    fOther.fPane.fURL = "http://b.example:8080/other.html";
    // Reading the other page's address was refused above, but sending that page elsewhere is
    // allowed, and the address reaches the host's navigate hook unchanged.
    fPage.Run("other.location.href = 'http://a.example/moved.html'");
    EXPECT_EQ(gNavigated, "http://a.example/moved.html");
}

TEST_F(DomBindTest, AssigningToAWindowWithoutDocumentWaits)
{
    ASSERT_TRUE(fOther.Build(&fClass, "http://a.example/frame.html"));
    {
        State s(fPage);
        TDOMValue other;
        ASSERT_NE(TDOMBind_GetWindowObj(&fPage.fBind, s.fThread, 0, &other, &fOther.fPane, tova_false), 0u);
        PutGlobal(fPage, "other", other);
    }
    // A pane without an outline is what makes its window count as not ready. The pointer is put
    // back further down, both to let the script finish and because TearDown goes by it.
    fOther.fPane.fOutline = nullptr;
    // Driven by hand instead of through Run, which would keep giving slices to a waiting script
    // and so hide the moment at which it blocks.
    TJSThread* thr = TJSThread_New(fEngine, fPage.fContext);
    ASSERT_TRUE(thr && TJSThread_Start(thr));
    const char* source = "other.kept = document; 'done'";  // a DOM value for a window not ready
    const TJSObject fobj =
        TJSFunction_Compile(thr, TOVA_JSGC_GEN_TEMPORARY, 0, source, int32_t(strlen(source)), 1, JS_CODETYPE_EVAL);
    ASSERT_TRUE(fobj && TJSThread_CallFunction(thr, 0, fobj));
    TJSObject_AddGCLock(fEngine, fobj, -1);
    // The assignment is held up, not refused: the slice ends with "would block" and the thread
    // keeps its place, so the same statement can complete later.
    EXPECT_EQ(TJSThread_RunSlice(thr, 1000), kTJSSlice_WouldBlock);
    EXPECT_NE(std::find(gTraces.begin(), gTraces.end(), "Window DOM binding is not ready"), gTraces.end());
    fOther.fPane.fOutline = &fOther.fOutline;
    int32_t r = kTJSSlice_WouldBlock;
    // Once the outline is back the same thread is resumed; 10 slices are the limit. A result of 0
    // means that the script has run to its end, and the value then shows up as a global of the
    // other page.
    for (int32_t i = 0; i < 10 && r == kTJSSlice_WouldBlock; ++i)
        r = TJSThread_RunSlice(thr, 1000);
    EXPECT_EQ(r, 0);
    TJSThread_Finalize(thr);
    EXPECT_EQ(fOther.Run("typeof kept + kept.nodeName"), "object#document");
}

TEST_F(DomBindTest, WindowsNameTheirFramesAndMakeImages)
{
    ASSERT_TRUE(fOther.Build(&fClass, "http://a.example/side.html"));
    fOther.fPane.fName = "side";
    // The other page is hung in as a child pane called side. It can then be reached as window[0],
    // by name from the window, and by name from the document, and the three must give one object.
    fPage.fPane.fFirstChild = &fOther.fPane;
    // Indices given as text follow number spelling: '0xa' and '012' are both 10, the latter read
    // as octal, so each of the three lookups finds the input named c. getAttribute gives texts,
    // which is why the sizes 3 and 4 join to "34" and do not add up to 7.
    static constexpr struct {
        const char* source;
        const char* outcome;
    } kCases[] = {
        {"(window[0] === document.side) + ',' + (window.side === window[0]) + ',' + typeof window[1]",
         "true,true,undefined"},
        {"window.side.document.nodeName + ',' + typeof window.nosuch + ',' + typeof window.sidx",
         "#document,undefined,undefined"},
        {"var i = new Image(); i.getAttribute('width') + ',' + i.getAttribute('height') + ',' + i.nodeName", "0,0,IMG"},
        {"new Image(3, 4).getAttribute('width') + new Image(3, 4).getAttribute('height')", "34"},
        {"(Image === Image) + ',' + Image.length", "true,2"},
        {"document.all[10].getAttribute('name') + document.all['0xa'].getAttribute('name') + "
         "document.all['012'].getAttribute('name')",
         "ccc"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(fPage.Run(c.source), c.outcome) << c.source;
    // A skipped pane counts for no index.
    fOther.fPane.fFlags = TOVA_DOM_PANE_SKIPPED;
    EXPECT_EQ(fPage.Run("typeof window[0] + ',' + typeof window.side"), "undefined,object");
    // The child is taken off again before the two pages end one after the other in TearDown.
    fPage.fPane.fFirstChild = nullptr;
}

// A plug-in whose script object has a method and two properties.
struct FakePlugin {
    int32_t fVolume = 5;
    // Returned by GetSlow as its result code. 0 lets the value through; the test sets other codes
    // to see how a failing plug-in looks to a script.
    int32_t fError = 0;  // what "slow" answers
};
// The callbacks below are plain functions named in a table, so the state they share has to be a
// global. The plug-in test resets it before use.
FakePlugin gPlugin;
int32_t Play(NPP, const TNSPluginScriptContext*, const TNSPluginScriptMember*, int32_t, const char* const*,
             TNSPluginScriptResult* out)
{
    out->fKind = TOVA_NSPLUGIN_RESULT_NUMBER;
    out->fNumber = 7;
    return 0;
}
int32_t GetVolume(NPP, const TNSPluginScriptContext*, const TNSPluginScriptMember*, TNSPluginScriptResult* out)
{
    out->fKind = TOVA_NSPLUGIN_RESULT_NUMBER;
    out->fNumber = gPlugin.fVolume;
    return 0;
}
// A value set by a script arrives as text, so 8 comes in as "8" and is turned back into a number
// here. A read of volume then goes through GetVolume and finds it.
int32_t SetVolume(NPP, const TNSPluginScriptContext*, const TNSPluginScriptMember*, const char* value)
{
    gPlugin.fVolume = std::atoi(value);
    return 0;
}
// Fills in the value 9 even when it goes on to return an error, so a script that still saw 9 would
// show that the code had been ignored.
int32_t GetSlow(NPP, const TNSPluginScriptContext*, const TNSPluginScriptMember*, TNSPluginScriptResult* out)
{
    out->fKind = TOVA_NSPLUGIN_RESULT_NUMBER;
    out->fNumber = 9;
    return gPlugin.fError;
}
// Each kind fills its own columns: play has just the call, volume has a getter and a setter, and
// slow has a getter alone. An entry added here must also be counted in PluginGetValue.
const TNSPluginScriptMemberDesc kPluginMembers[] = {
    {TOVA_NSPLUGIN_MEMBER_METHOD, "play", 0, nullptr, Play, nullptr},
    {TOVA_NSPLUGIN_MEMBER_PROPERTY, "volume", 0, GetVolume, nullptr, SetVolume},
    {TOVA_NSPLUGIN_MEMBER_PROPERTY, "slow", 0, GetSlow, nullptr, nullptr},
};
// Answers any question with the script members, whatever value was asked for, and passes on the
// result of that call. The 3 is the length of the table above.
NPError PluginGetValue(NPP npp, int32_t, void*)
{
    return TNPNFunc_SetScriptDescriptor(npp, 0, kPluginMembers, 3);
}
// The browser's plug-in registry with a started instance shown in an embed
// box of the page's layout tree.
struct PluginPage {
    TNSPlugin fRegistry{};
    TPageEditor fEditor{};
    tova_pix fInstance = tova_pix_nil;
    tova_pix fBox = tova_pix_nil;
    // Builds the chain the DOM follows from an element to its plug-in: a registry with a started
    // instance, an editor tree with an inline box, and in that box an embed item carrying the
    // instance number. It returns false at the first step that fails, and Stop then clears away.
    bool Start()
    {
        if (!TNSPlugin_Initialize(&fRegistry, nullptr))
            return false;
        // Starting an instance asks for leave first. This answer is set for the whole process, so
        // Stop takes it out again.
        TNSPlugin_SetStartRequestProc(nsplugin_test::ConfirmStart);
        TNSPlugin_Class cls = nsplugin_test::FakeClass(
            "Tiny", "application/x-tiny", "tny", "tiny file",
            nsplugin_test::QuietFuncs(PluginGetValue), nsplugin_test::QuietInit, nsplugin_test::QuietFin);
        TNSPluginEmbedParams params{};
        params.fType = "application/x-tiny";
        params.fHidden = tova_true;
        if (!TNSPlugin_RegisterClass(&fRegistry, &cls) ||
            TNSPlugin_NewInstance(&fRegistry, nullptr, &params, &fInstance) != TOVA_E_OK)
            return false;
        TPageEditor_Setup(&fEditor, nullptr, nullptr);
        if (!TPageEditor_Init(&fEditor))
            return false;
        fBox = TPageEditor_NewChildInline(&fEditor, tova_pix_nil, tova_pix_nil);
        const tova_pix embed = fBox ? TPageEditor_CreateEmbedItem(&fEditor, fBox, uint32_t(fInstance)) : tova_pix_nil;
        if (!embed)
            return false;
        // The item is copied out, changed and copied back as bytes, so the tree's memory is never
        // used as a typed object in place. Here fParaItem is pointed at the embed item, which ties
        // the box to the instance.
        TEditorInlineItem box;
        std::memcpy(&box, TTree_LockItem(&fEditor.fTree, fBox), sizeof box);
        box.fParaItem = embed;
        std::memcpy(TTree_LockItem(&fEditor.fTree, fBox), &box, sizeof box);
        // Two unlocks for two locks: each of the copies above locked the item once.
        TTree_UnlockItem(&fEditor.fTree, fBox);
        TTree_UnlockItem(&fEditor.fTree, fBox);
        return true;
    }
    // The instance goes before the registry that made it. It is nil when Start gave up early, and
    // is then left alone.
    void Stop()
    {
        if (fInstance)
            TNSPlugin_DestroyInstance(&fRegistry, fInstance);
        TPageEditor_Tidy(&fEditor);
        TPageEditor_FreeItemStats(&fEditor);
        TNSPlugin_SetStartRequestProc(nullptr);
        TNSPlugin_Finalize(&fRegistry);
    }
};

TEST_F(DomBindTest, PlugInElementsReachTheirScriptObjects)
{
    gPlugin = FakePlugin{};
    PluginPage plugins;
    ASSERT_TRUE(plugins.Start());
    fPage.SetLayoutItem(fPage.fEmbed, plugins.fBox);
    fPage.fPane.fEditor = &plugins.fEditor;
    TDOMBind_AttachPlugins(&fClass, &plugins.fRegistry);
    // The cases share e and alone and build on each other. In the second, volume reads 5, the
    // assignment itself yields 8, and the next read goes to the plug-in and gets 8 back. A name
    // the plug-in lacks can be given to the element freely, while writing over play leaves it a
    // function.
    static constexpr struct {
        int32_t error;
        const char* source;
        const char* outcome;
    } kCases[] = {
        {0, "var e = document.getElementById('m'); (e.play === e.play) + ',' + e.play()", "true,7"},
        {0, "e.volume + ',' + (e.volume = 8) + ',' + e.volume", "5,8,8"},
        {0, "typeof e.nosuch + ',' + ('volume' in e) + ',' + ('nosuch' in e)", "undefined,true,false"},
        {0, "e.nosuch = 1; e.nosuch", "1"},
        {0, "e.play = 3; typeof e.play", "function"},
        {0, "e.slow", "9"},
        {-2, "try { e.slow; 'no' } catch (x) { 'caught' }", "caught"},
        {-3, "try { e.slow; 'no' } catch (x) { 'caught' }", "caught"},
        {-6, "e.slow", "memory error"},
        {0, "var alone = document.getElementById('m2'); typeof alone.play", "undefined"},
        // An element without instance keeps what scripts give it and its own members.
        {0, "alone.extra = 4; alone.extra", "4"},
    };
    for (const auto& c : kCases) {
        // Set before each script, since the getter reports whatever code stands here. With -2 or
        // -3 the script gets an exception it can catch; with -6 the run ends as a memory error
        // instead.
        gPlugin.fError = c.error;
        EXPECT_EQ(fPage.Run(c.source), c.outcome) << c.source;
    }
    EXPECT_EQ(gPlugin.fVolume, 8);
    // Names the bridge does not take go on to the page's own hook.
    fClass.fNamedHook = [](TJSThread*, TJSObject, TJSFixed, TDOMValue* result) -> tova_bool {
        TJSValue_SetInt(result, 3);
        return tova_true;
    };
    EXPECT_EQ(fPage.Run("alone.hooked + ',' + e.hooked"), "3,3");
    fClass.fNamedHook = nullptr;
    // Without the page's layout tree the element shows no instance.
    fPage.fPane.fEditor = nullptr;
    // The way from the element to its instance leads through the layout tree, so a pane without an
    // editor makes the plug-in's members vanish although the instance is still running.
    EXPECT_EQ(fPage.Run("typeof e.volume"), "undefined");
    fPage.fPane.fEditor = &plugins.fEditor;
    plugins.Stop();
    // The registry and the editor are locals of this test and are gone before TearDown ends the
    // page, so neither the class nor the pane may still point at them by then.
    fClass.fPlugins = nullptr;
    fPage.fPane.fEditor = nullptr;
}

TEST_F(DomBindTest, LayoutItemsWaitForTheEditorTree)
{
    struct Case {
        // A pointer to member lets the constant table name items that have values only once the
        // page is built; each is read from fPage inside the loop.
        tova_pix Page::*item;
        uint32_t pane_flags;
        tova_bool not_ready;
    } const cases[] = {
        {&Page::fDiv, 0, tova_false},       // has its layout item
        {&Page::fForm, 0, tova_true},       // its body has one, it has none yet
        {&Page::fInput, 0, tova_true},      // the form without one is passed over
        {&Page::fStyleLink, 0, tova_false}, // in the head
        {&Page::fTitle, 0, tova_false},
        {&Page::fHtml, 0, tova_false},
        {&Page::fForm, TOVA_DOM_PANE_NO_LAYOUT, tova_false},
    };
    for (const Case& c : cases) {
        fPage.fPane.fFlags = c.pane_flags;
        const tova_pix item = fPage.*c.item;
        // The element is copied while its item is locked and the lock is given back at once, so
        // the question below is asked with a copy of our own and no lock held.
        TOutlineElement element;
        std::memcpy(&element, TTree_LockItem(&fPage.fOutline.fTree, item), sizeof element);
        TTree_UnlockItem(&fPage.fOutline.fTree, item);
        EXPECT_EQ(TDOMUtil_EditorNotReady(&fPage.fPane, item, &element), c.not_ready) << item;
    }
    fPage.fPane.fFlags = 0;
    // The root is no element, so there is no record to pass, and it must not be reported as
    // waiting.
    EXPECT_FALSE(TDOMUtil_EditorNotReady(&fPage.fPane, fPage.fOutline.fTree.fRootPix, nullptr));
    // The page lookups of an object.
    State s(fPage);
    const TJSObject global = TJSContext_GlobalObject(fPage.fContext);
    TDOMValue v;
    const TJSObject div =
        TDOMBind_NewNodeObj(&fPage.fBind, s.fThread, TDOMObj_GetWindowPix(fEngine, global), fPage.fDiv, 0, -1, &v);
    const TJSObject form =
        TDOMBind_NewNodeObj(&fPage.fBind, s.fThread, TDOMObj_GetWindowPix(fEngine, global), fPage.fForm, 0, -1, &v);
    TDOMPane* page = nullptr;
    EXPECT_EQ(TDOMObj_GetLayoutItem(s.fThread, div, &page), tova_pix(100));
    EXPECT_EQ(page, &fPage.fPane);
    // The form has no layout item yet, so the answer is nil and the thread's frame is marked as
    // blocked, which would make a running script try again later. The div's lookup before it
    // succeeds and reports its pane; here the pane is not wanted and null is passed.
    EXPECT_EQ(TDOMObj_GetLayoutItem(s.fThread, form, nullptr), tova_pix_nil);
    EXPECT_TRUE(s.fThread->fFrame.fFrameFlag & TOVA_JSFRAME_FLAG_WOULDBLOCK);
    EXPECT_STREQ(TDOMObj_GetDocURL(s.fThread, div), "http://a.example/dir/page.html");
    EXPECT_STREQ(TDOMObj_GetShownURL(s.fThread, div), "http://a.example/dir/page.html");
    // Hiding the URL affects the one that is shown and nothing else checked here. The fragment is
    // kept on the pane beside the URL and is read from there.
    fPage.fPane.fFlags = TOVA_DOM_PANE_HIDDEN_URL;
    EXPECT_EQ(TDOMObj_GetShownURL(s.fThread, div), nullptr);
    fPage.fPane.fFragment = "#kept";
    EXPECT_STREQ(TDOMObj_GetDocFragment(s.fThread, div), "#kept");
}

// ---- Values ---------------------------------------------------------------------------------------
TEST_F(DomBindTest, AttributeVariantsConvertTheirTexts)
{
    State s(fPage);
    TJSThread* thr = s.fThread;
    TDOMValue div;
    ASSERT_NE(TDOMBind_NewNodeObj(&fPage.fBind, thr, TDOMObj_GetWindowPix(fEngine, TJSContext_GlobalObject(fPage.fContext)),
                                  fPage.fDiv, 0, -1, &div),
              0u);
    const TJSObject element = TJSObject(div.fWord1);
    enum Variant { kText, kCapital, kLong, kBool, kPresent, kURL };
    struct Case {
        const char* stored;  // nil: no attribute
        Variant variant;
        const char* read;
    } const cases[] = {
        {"abc", kText, "abc"},      {"abc", kCapital, "Abc"},  {nullptr, kText, ""},
        {"42", kLong, "42"},         {"-7", kLong, "-7"},       {"12px", kLong, "12"},
        {nullptr, kLong, "0"},       {"true", kBool, "true"},   {"TRUE", kBool, "true"},
        {"yes", kBool, "false"},     {nullptr, kBool, "false"}, {"", kPresent, "true"},
        {nullptr, kPresent, "false"}, {"x.html", kURL, "http://a.example/dir/x.html"},
        {"/top.html", kURL, "http://a.example/top.html"},
    };
    int32_t n = 0;
    // Each case uses an attribute name of its own, data0, data1 and so on, and n also moves on for
    // cases that store nothing. A missing attribute is therefore truly missing and not left over
    // from an earlier case. data0, holding "abc", is used again at the end.
    for (const Case& c : cases) {
        const std::string name = "data" + std::to_string(n++);
        if (c.stored) {
            // The same functions read and write; the flag after the value tells which, and false
            // here means write. The texts are stored raw, and the conversion takes place on
            // reading: "12px" as a long gives 12, no attribute gives 0, "TRUE" counts as true but
            // "yes" does not.
            TDOMValue text;
            TJSValue_SetString(&text, TJSString_New(c.stored, int32_t(strlen(c.stored))), int32_t(strlen(c.stored)));
            ASSERT_TRUE(TDOMUtil_GetSetAttribute(&fPage.fBind, thr, element, name.c_str(), &text, tova_false, tova_false));
            TJSValue_Release(&text);
        }
        TDOMValue out;
        // Set to undefined first, so a variant that leaves the result untouched fails the
        // comparison instead of showing an old value.
        TJSValue_SetUndefined(&out);
        bool ok = false;
        switch (c.variant) {
        case kText:
        case kCapital:
            ok = TDOMUtil_GetSetAttribute(&fPage.fBind, thr, element, name.c_str(), &out, tova_true, c.variant == kCapital);
            break;
        case kLong: ok = TDOMUtil_GetSetAttrLong(&fPage.fBind, thr, element, name.c_str(), &out, tova_true); break;
        case kBool: ok = TDOMUtil_GetSetAttrBool(&fPage.fBind, thr, element, name.c_str(), &out, tova_true); break;
        case kPresent: ok = TDOMUtil_GetSetAttrPresent(&fPage.fBind, thr, element, name.c_str(), &out, tova_true); break;
        case kURL: ok = TDOMUtil_GetSetAttrURL(&fPage.fBind, thr, element, name.c_str(), &out, tova_true); break;
        }
        EXPECT_TRUE(ok) << name;
        EXPECT_EQ(Show(out), c.read) << (c.stored ? c.stored : "(none)") << " as " << int(c.variant);
        TJSValue_Release(&out);
    }
    // Writing a boolean stores its text; writing false to a presence removes it.
    TDOMValue value;
    TJSValue_SetBool(&value, true);
    ASSERT_TRUE(TDOMUtil_GetSetAttrBool(&fPage.fBind, thr, element, "flag", &value, tova_false));
    ASSERT_TRUE(TDOMUtil_GetSetAttribute(&fPage.fBind, thr, element, "flag", &value, tova_true, tova_false));
    EXPECT_EQ(Show(value), "true");
    TJSValue_Release(&value);
    TJSValue_SetBool(&value, false);
    ASSERT_TRUE(TDOMUtil_GetSetAttrPresent(&fPage.fBind, thr, element, "flag", &value, tova_false));
    ASSERT_TRUE(TDOMUtil_GetSetAttrPresent(&fPage.fBind, thr, element, "FLAG", &value, tova_true));
    EXPECT_EQ(Show(value), "false");
    // A removed node keeps only the binding's lock.
    const TJSObject node = TDOMUtil_AttrNode(&fPage.fBind, thr, element, "data0", 5);
    ASSERT_NE(node, 0u);
    // Taken to compare with: removing the attribute has to give back exactly one lock, after which
    // a lookup no longer finds the node. The removal is asked for as "DATA0", so names match
    // without regard to case. Position 99 does not exist and must answer false.
    const int32_t locks = TJSObject_AddGCLock(fEngine, node, 0);
    TDOMValue list;
    ASSERT_NE(TDOMBind_GetAttributesList(&fPage.fBind, thr, element, 0, &list), 0u);
    EXPECT_TRUE(TDOMUtil_RemoveAttr(&fPage.fBind, thr, TJSObject(list.fWord1), TOVA_DOM_SEARCH_MODE_NAME, 0, "DATA0", 5));
    EXPECT_EQ(TJSObject_AddGCLock(fEngine, node, 0), locks - 1);
    EXPECT_EQ(TDOMUtil_AttrNode(&fPage.fBind, thr, element, "data0", 5), 0u);
    EXPECT_FALSE(TDOMUtil_RemoveAttr(&fPage.fBind, thr, TJSObject(list.fWord1), TOVA_DOM_SEARCH_MODE_NTH, 99, nullptr, 0));
}

TEST_F(DomBindTest, TextsAndAncestorsOfNodes)
{
    State s(fPage);
    TJSThread* thr = s.fThread;
    const TJSObject global = TJSContext_GlobalObject(fPage.fContext);
    TDOMWindowRecord* window = TDOMObj_GetWindowPix(fEngine, global);
    TDOMValue v;
    const TJSObject div = TDOMBind_NewNodeObj(&fPage.fBind, thr, window, fPage.fDiv, 0, -1, &v);
    const TJSObject input = TDOMBind_NewNodeObj(&fPage.fBind, thr, window, fPage.fInput, 0, -1, &v);
    struct Case {
        TJSObject object;
        const char* text;
    } const texts[] = {{div, "hi"}, {input, ""}, {global, ""}};
    // An object without text, be it an input or the window, still succeeds and gives an empty
    // text, so callers need not treat it as an error.
    for (const Case& c : texts) {
        TDOMValue out;
        ASSERT_TRUE(TDOMUtil_FirstText(&fPage.fBind, thr, c.object, &out));
        EXPECT_EQ(Show(out), c.text);
        TJSValue_Release(&out);
    }
    // The search goes up from the input and hands back the form through v. When no ancestor has
    // the wanted tag the result is 0 and v becomes null, which a script can be given as it is.
    EXPECT_NE(TDOMUtil_Ancestor(&fPage.fBind, thr, input, "form", &v), 0u);
    EXPECT_EQ(TDOMObj_GetTreePix(fEngine, TJSObject(v.fWord1)), fPage.fForm);
    EXPECT_EQ(TDOMUtil_Ancestor(&fPage.fBind, thr, input, "table", &v), 0u);
    EXPECT_EQ(v.fKind, JS_PRM_NULL);
}

TEST_F(DomBindTest, FormControlsReadAndWriteThroughTheirPageInputs)
{
    // Order matters, most of all for the select. 'none' matches no option, which leaves the index
    // at -1 and the value empty; 'a' then selects option 0. Marking option 1 as selected does not
    // clear option 0, so both are on and selectedIndex answers 0.
    static constexpr struct {
        const char* source;
        const char* outcome;
    } kCases[] = {
        {"var f = document.forms[0]; f.x[0].value + ',' + f.x[1].value + ',' + f.y.value", "typed,,Go"},
        {"f.x[0].value = 'new'; f.x[0].value + ',' + f.x[0].defaultValue", "new,typed"},
        {"f.x[0].defaultValue = 'dflt'; f.x[0].defaultValue + ',' + f.x[0].value", "dflt,new"},
        {"f.c.checked + ',' + f.c.defaultChecked", "true,true"},
        {"f.c.checked = 0; f.c.checked + ',' + f.c.defaultChecked", "false,true"},
        {"f.r[0].checked + ',' + f.r[1].checked", "true,false"},
        {"f.r[1].checked = true; f.r[0].checked + ',' + f.r[1].checked", "false,true"},
        {"f.s.selectedIndex + ',' + f.s.value + ',' + f.s[0].selected + ',' + f.s[1].selected", "1,B,false,true"},
        {"f.s.selectedIndex = 0; f.s.selectedIndex + ',' + f.s.value + ',' + f.s[1].selected", "0,a,false"},
        {"f.s.value = 'none'; f.s.selectedIndex + ',' + f.s.value", "-1,"},
        {"f.s.value = 'a'; f.s.selectedIndex", "0"},
        {"f.s[1].selected = true; f.s[1].selected + ',' + f.s[1].value", "true,"},
        {"f.s.options.length + ',' + f.s.options.selectedIndex + ',' + f.s.options[0].nodeName + ',' + f.s.B",
         "2,0,OPTION,undefined"},  // the first selected one
    };
    for (const auto& c : kCases)
        EXPECT_EQ(fPage.Run(c.source), c.outcome) << c.source;
    // These go on with the f from the first table. The form and control settings are checked
    // twice, once as scripts see them and below in the records the host would use.
    static constexpr struct {
        const char* source;
        const char* outcome;
    } kSettings[] = {
        {"f.x[0].disabled + ',' + (f.x[0].disabled = 1) + ',' + f.x[0].disabled", "false,1,true"},
        {"f.x[0].readOnly = true; f.x[0].maxLength = 5; f.x[0].readOnly + ',' + f.x[0].maxLength", "true,5"},
        {"f.s[0].disabled = true; f.s[0].disabled + ',' + f.s.disabled", "true,false"},
        {"f.action = 'post.cgi'; f.target = 'side'; f.action + ',' + f.target", "post.cgi,side"},
        {"f.method = 'POST'; f.method + ',' + f.getAttribute('method')", "POST,POST"},
    };
    for (const auto& c : kSettings)
        EXPECT_EQ(fPage.Run(c.source), c.outcome) << c.source;
    // The method is kept both as text and as a choice in the form record. POST sets both; 'dialog'
    // stays readable as text, while the record goes to GET for a word it does not know.
    EXPECT_EQ(fPage.fFormRecord.fMethod, TOVA_PAGEFORM_METHOD_POST);
    EXPECT_EQ(fPage.fInputs[0].fStates, (1u << TOVA_PAGEINPUT_STATE_DISABLED) | (1u << TOVA_PAGEINPUT_STATE_READONLY));
    // Index 7 is option a. Its disabled state is held on the option's own record under a bit of
    // its own, which is why the select itself still reads as not disabled.
    EXPECT_EQ(fPage.fInputs[7].fStates, 1u << TOVA_PAGEINPUT_STATE_OPTION_DISABLED);
    EXPECT_EQ(fPage.Run("f.method = 'dialog'; f.method"), "dialog");
    EXPECT_EQ(fPage.fFormRecord.fMethod, TOVA_PAGEFORM_METHOD_GET);
    {
        State s(fPage);
        TDOMValue v;
        const TJSObject x = TDOMBind_NewNodeObj(&fPage.fBind, s.fThread,
                                                TDOMObj_GetWindowPix(fEngine, TJSContext_GlobalObject(fPage.fContext)),
                                                fPage.fInput, 0, -1, &v);
        EXPECT_TRUE(TDOMUtil_InputState(&fPage.fBind, s.fThread, x, "select", nullptr, tova_false));
        EXPECT_EQ(fPage.fInputs[0].fTextSelections, 1);
        ASSERT_TRUE(TDOMUtil_InputDefaultText(&fPage.fBind, s.fThread, x, &v, tova_true));
        EXPECT_EQ(Show(v), "dflt");
        TJSValue_Release(&v);
    }
    const TDOMPageInput* select = Page::InputOf(&fPage.fPane, fPage.fInputs[6].fItem);
    EXPECT_EQ(select->fType, TOVA_PAGEINPUT_SELECT);
    // The first table writes to the select itself three times: selectedIndex = 0, value = 'none'
    // and value = 'a'.
    EXPECT_EQ(select->fChanges, 3);
    EXPECT_EQ(fPage.fInputs[0].fLastMode, TOVA_PAGEINPUT_MODE_DEFAULT);
    // A select whose page input is not made yet has its options wait for it.
    const tova_pix select_item = fPage.fInputs[6].fItem;
    EXPECT_EQ(fPage.Run("var kept = document.forms[0].s.options; kept.length"), "2");
    // Without the lookup no page input can be found, as on a page whose outline is ready before
    // its form. The list called kept was filled before, so its length can still be answered.
    fPage.fPane.fInputOf = nullptr;
    {
        EXPECT_EQ(fPage.Run("kept.length"), "2");  // filled before
        State s(fPage);
        TDOMValue list;
        const TJSObject select_object = TDOMBind_NewNodeObj(
            &fPage.fBind, s.fThread, TDOMObj_GetWindowPix(fEngine, TJSContext_GlobalObject(fPage.fContext)), select_item, 0,
            -1, &list);
        // Asking with the same key returns the list that the script filled before, which is why it
        // already has a first item. Resetting it must drop the one lock the list holds on that
        // item and set the length to 0.
        TDOMBind_NewSimpleList(&fPage.fBind, s.fThread, select_object, TDOMUtil_ListToken(TOVA_DOM_LIST_OPTIONS), 0, 0,
                               TOVA_DOM1_HTMLCOLLECTION, &list);
        const TDOMEntry* options = TDOMObj_GetBindPix(fEngine, TJSObject(list.fWord1));
        ASSERT_NE(options->fFirst, nullptr);
        const TJSObject first = options->fFirst->fObject;
        const int32_t locks = TJSObject_AddGCLock(fEngine, first, 0);
        TDOMBind_ResetList(&fPage.fBind, s.fThread, TJSObject(list.fWord1));
        EXPECT_EQ(TJSObject_AddGCLock(fEngine, first, 0), locks - 1);
        EXPECT_EQ(options->fLen, 0);
        int32_t count = -1;
        // The emptied list has to be filled anew and now needs the page input of the select. As
        // there is none, the search marks the thread as blocked and does not report a length of 0
        // as if the select were empty.
        TDOMUtil_ListSearch(&fPage.fBind, s.fThread, TJSObject(list.fWord1), TOVA_DOM_SEARCH_MODE_LENGTH, &count, nullptr,
                            0, 0);
        EXPECT_TRUE(s.fThread->fFrame.fFrameFlag & TOVA_JSFRAME_FLAG_WOULDBLOCK);
        EXPECT_NE(TovaDebugText().find("Outline is ready, but PageForm is not ready"), std::string::npos);
    }
    fPage.fPane.fInputOf = Page::InputOf;
    // A control whose page input is not made yet waits.
    EXPECT_EQ(fPage.Run("var t = f.t; 'got'"), "got");
    TJSThread* thr = TJSThread_New(fEngine, fPage.fContext);
    ASSERT_TRUE(thr && TJSThread_Start(thr));
    const char* source = "t.value";
    const TJSObject fobj =
        TJSFunction_Compile(thr, TOVA_JSGC_GEN_TEMPORARY, 0, source, int32_t(strlen(source)), 1, JS_CODETYPE_EVAL);
    ASSERT_TRUE(fobj && TJSThread_CallFunction(thr, 0, fobj));
    TJSObject_AddGCLock(fEngine, fobj, -1);
    EXPECT_EQ(TJSThread_RunSlice(thr, 1000), kTJSSlice_WouldBlock);
    // Adds the tenth input, still within the reserved room, so the records that others point at do
    // not move. The same thread is then resumed and finishes in one slice with the new text.
    fPage.AddInput(TTree_LastChild(&fPage.fOutline.fTree, fPage.fForm), TOVA_PAGEINPUT_TEXTAREA, "area");
    fPage.fPane.fTextareaSetting = tova_true;
    EXPECT_EQ(TJSThread_RunSlice(thr, 1000), 0);
    TJSValue v;
    TJSThread_CompletionValue(thr, &v);
    EXPECT_EQ(Show(v), "area");
    TJSThread_Finalize(thr);
    EXPECT_EQ(fPage.Run("t.value = 'x'; t.value"), "x");
    // With fTextareaSetting on, access to the text is passed on in the mode for the current
    // setting, unlike the ordinary input above.
    EXPECT_EQ(fPage.fInputs.back().fLastMode, TOVA_PAGEINPUT_MODE_CURRENT_SETTING);
}

TEST_F(DomBindTest, LocationPartsReadAndRebuildTheURL)
{
    State s(fPage);
    // The URL has each part a location can name, so every case is a change against the same text.
    // A write returns the whole new URL: '#' and '?' are added when missing and not doubled when
    // given, and a protocol may come with or without its colon.
    const char* url = "http://h.example:8080/p/q.html?x=1#frag";
    struct Case {
        const char* part;
        const char* write;  // nil: a read
        const char* outcome;
    } const cases[] = {
        {"hash", nullptr, "#frag"},
        {"host", nullptr, "h.example:8080"},
        {"hostname", nullptr, "h.example"},
        {"href", nullptr, "http://h.example:8080/p/q.html?x=1#frag"},
        {"pathname", nullptr, "/p/q.html"},
        {"port", nullptr, "8080"},
        {"protocol", nullptr, "http:"},
        {"search", nullptr, "?x=1"},
        {"hash", "x", "http://h.example:8080/p/q.html?x=1#x"},
        {"hash", "#y", "http://h.example:8080/p/q.html?x=1#y"},
        {"search", "a=2", "http://h.example:8080/p/q.html?a=2#frag"},
        {"search", "?b", "http://h.example:8080/p/q.html?b#frag"},
        {"protocol", "https", "https://h.example:8080/p/q.html?x=1#frag"},
        {"protocol", "ftp:", "ftp://h.example:8080/p/q.html?x=1#frag"},
        {"hostname", "k.example", "http://k.example:8080/p/q.html?x=1#frag"},
        {"port", "99", "http://h.example:99/p/q.html?x=1#frag"},
        {"pathname", "/z", "http://h.example:8080/z?x=1#frag"},
        {"href", "http://n.example/", "http://n.example/"},
    };
    for (const Case& c : cases) {
        TDOMValue in, out;
        // For a read the value stays undefined and the last argument is true; a case with a text
        // to write passes it in with false.
        TJSValue_SetUndefined(&in);
        if (c.write)
            TJSValue_SetString(&in, TJSString_New(c.write, int32_t(strlen(c.write))), int32_t(strlen(c.write)));
        ASSERT_TRUE(TDOMUtil_LocationPart(s.fThread, c.part, url, nullptr, &in, &out, c.write == nullptr)) << c.part;
        EXPECT_EQ(Show(out), c.outcome) << c.part << " " << (c.write ? c.write : "");
        TJSValue_Release(&in);
        TJSValue_Release(&out);
    }
    // The separately kept fragment stands in when the URL has none.
    TDOMValue out;
    ASSERT_TRUE(TDOMUtil_LocationPart(s.fThread, "hash", "http://h.example/", "#kept", nullptr, &out, tova_true));
    EXPECT_EQ(Show(out), "#kept");
    TJSValue_Release(&out);
}

// ---- Events ---------------------------------------------------------------------------------------
TEST_F(DomBindTest, PageEventObjectsCarryTheirProperties)
{
    // Targets are layout items, so 100 comes out as the div, nil as the window, and 999, which
    // belongs to no element, as null. In the first outcome the type, true for bubbles, false for
    // cancelable, the id d and the x position 7 follow each other without a gap.
    struct Case {
        int32_t type;
        tova_pix target;
        const char* script;
        const char* outcome;
    } const cases[] = {
        {TOVA_DOM_EVENT_MOUSEMOVE, tova_pix(100), "ev.type + ev.bubbles + ev.cancelable + ev.target.id + ev.clientX",
         "mousemovetruefalsed7"},
        {TOVA_DOM_EVENT_LOAD, tova_pix_nil, "(ev.target === window) + ',' + (ev.srcElement === ev.target)",
         "true,true"},
        {TOVA_DOM_EVENT_CLICK, tova_pix(101), "ev.target.id + (ev.view === window) + ev.AT_TARGET", "btrue2"},
        {TOVA_DOM_EVENT_KEYPRESS, tova_pix(999), "ev.target + ',' + ev.keyCode + ',' + ev.shiftKey", "null,0,false"},
    };
    for (const Case& c : cases) {
        const TDOMPageEvent page_event{&kTDOMEventTypes[c.type], c.target, kTDOMEventTypes[c.type].fFlags, 7, 8, {}};
        const TJSObject event = TDOMBind_PageEngineDispatchEvent(&fPage.fBind, &page_event);
        ASSERT_NE(event, 0u) << c.type;
        TJSValue v;
        TJSValue_SetObject(&v, fEngine, event);
        PutGlobal(fPage, "ev", v);
        // The event comes with a lock for the caller. It is given up only now that the global
        // refers to the object, so the event is still there when the script runs.
        TJSObject_AddGCLock(fEngine, event, -1);
        EXPECT_EQ(fPage.Run(c.script), c.outcome) << c.type;
        // Only the load event, which has no target item, is marked as aimed at the window. The
        // expected 1 is the value of that flag itself.
        EXPECT_EQ(TDOMEvent_GetFlags(fEngine, event) & TOVA_DOM_EVENTCTL_WINDOW_TARGET,
                  c.type == TOVA_DOM_EVENT_LOAD ? 1u : 0u);
    }
    // ev is still the event of the last case, and its type cannot be changed by assignment.
    EXPECT_EQ(fPage.Run("ev.type = 'changed'; ev.type"), "keypress");
}

// Plays the host's part in reading a key: the key code is the first word of the raw data, 13 in
// the test, the character is a fixed 65, and the modifier bits 1 and 8 come out as shiftKey and
// altKey.
void TranslateKey(const TDOMPageEvent* event, int32_t* key, int32_t* character, uint32_t* modifiers)
{
    *key = int32_t(event->fKeyData[0]);
    *character = 65;
    *modifiers = 1 | 8;
}

TEST_F(DomBindTest, KeyEventsTakeTheHostsTranslation)
{
    fPage.fPane.fKeyCode = TranslateKey;
    const TDOMPageEvent page_event{&kTDOMEventTypes[TOVA_DOM_EVENT_KEYPRESS], tova_pix(100), 3, 0, 0, {13}};
    const TJSObject event = TDOMBind_PageEngineDispatchEvent(&fPage.fBind, &page_event);
    ASSERT_NE(event, 0u);
    TJSValue v;
    TJSValue_SetObject(&v, fEngine, event);
    PutGlobal(fPage, "ev", v);
    TJSObject_AddGCLock(fEngine, event, -1);
    EXPECT_EQ(fPage.Run("[ev.keyCode, ev.charCode, ev.shiftKey, ev.ctrlKey, ev.metaKey, ev.altKey].join()"),
              "13,65,true,false,false,true");
    // Only event objects have an event record.
    TDOMBind* bind = nullptr;
    TDOMEventRecord* record = nullptr;
    EXPECT_TRUE(ScriptEngine_DOMEventObjPeekValue(fEngine, event, &bind, &record));
    EXPECT_EQ(bind, &fPage.fBind);
    EXPECT_EQ(record->fEvent.fType->fId, TOVA_DOM_EVENT_KEYPRESS);
    EXPECT_FALSE(ScriptEngine_DOMEventObjPeekValue(fEngine, TJSContext_GlobalObject(fPage.fContext), &bind, &record));
    // The event methods are called on objects that are no events. They must do nothing: no
    // exception is raised, and initEvent leaves no type property on the window.
    EXPECT_EQ(fPage.Run("ev.stopPropagation.call(document); ev.initEvent.call(window, 'click'); typeof window.type"),
              "undefined");
}

TEST_F(DomBindTest, InitEventSetsTypesOfItsGroupOnly)
{
    // An event is made for one group, and initEvent takes only types that belong to it. For a
    // click on a key event, an unknown type or an unknown group the call is ignored, and the three
    // properties stay undefined.
    struct Case {
        const char* group;
        const char* init;
        const char* outcome;
    } const cases[] = {
        {"MouseEvents", "'click', true, false", "click,true,false"},
        {"KeyEvents", "'click', true, false", "undefined,undefined,undefined"},
        {"MouseEvents", "'nosuch', true, true", "undefined,undefined,undefined"},
        {"UIEvents", "'DOMActivate', false, true", "DOMActivate,false,true"},
        {"Other", "'click', true, true", "undefined,undefined,undefined"},
    };
    for (const Case& c : cases) {
        const uint32_t group = TDOMEvent_GroupOf(c.group, int32_t(strlen(c.group)));
        State s(fPage);
        const TJSObject event = TDOMEvent_New(s.fThread, group, &fPage.fBind);
        ASSERT_NE(event, 0u);
        TJSValue v;
        TJSValue_SetObject(&v, fEngine, event);
        PutGlobal(fPage, "ev", v);
        TJSObject_AddGCLock(fEngine, event, -1);
        EXPECT_EQ(fPage.Run(std::string("ev.initEvent(") + c.init +
                            "); ev.type + ',' + ev.bubbles + ',' + ev.cancelable"),
                  c.outcome)
            << c.group << " " << c.init;
    }
    EXPECT_EQ(TDOMEvent_GroupOf("KeyEvents", 9), TOVA_DOM_EVENTGROUP_KEY);
    // Group names are compared with regard to case, and a name that is not known gives 0.
    EXPECT_EQ(TDOMEvent_GroupOf("keyevents", 9), 0u);
}

TEST_F(DomBindTest, HandlerAttributesKeepFunctionsOnly)
{
    // A text given as a handler is not compiled but dropped, so onclick reads null. The form has
    // no layout item, so even a function does not stay there. The window takes its handler at page
    // level and needs no item.
    static constexpr struct {
        const char* source;
        const char* outcome;
    } kCases[] = {
        {"var d = document.getElementById('d'); d.onclick", "null"},
        {"d.onclick = 'log()'; d.onclick", "null"},
        {"function h() {} d.onclick = h; d.onclick === h", "true"},
        {"d.onclick = null; d.onclick", "null"},
        // Outside the layout nothing listens.
        {"var f = document.forms[0]; f.onclick = h; f.onclick", "null"},
        {"window.onload = h; window.onload === h", "true"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(fPage.Run(c.source), c.outcome) << c.source;
    // Only HTML elements and the page level keep handlers; writing needs the page's script engine.
    {
        State s(fPage);
        TDOMWindowRecord* window = TDOMObj_GetWindowPix(fEngine, TJSContext_GlobalObject(fPage.fContext));
        TDOMValue v;
        const TJSObject text = TDOMBind_NewNodeObj(&fPage.fBind, s.fThread, window,
                                                   TTree_FirstChild(&fPage.fOutline.fTree, fPage.fDiv), 0, -1, &v);
        const TJSObject div = TDOMBind_NewNodeObj(&fPage.fBind, s.fThread, window, fPage.fDiv, 0, -1, &v);
        EXPECT_FALSE(TDOMEvent_HandlerAttr(&fPage.fBind, s.fThread, text, TOVA_DOM1_TEXT, TOVA_DOM_EVENT_CLICK, &v,
                                           tova_true));
        EXPECT_FALSE(TDOMEvent_HandlerAttr(&fPage.fBind, s.fThread, div, TOVA_DOM1_ELEMENT, TOVA_DOM_EVENT_CLICK, &v,
                                           tova_true));
        // The object is the same div as in the call above; the answer turns on the interface
        // passed along, with HTMLElement accepted and plain Element not.
        EXPECT_TRUE(TDOMEvent_HandlerAttr(&fPage.fBind, s.fThread, div, TOVA_DOM1_HTMLELEMENT, TOVA_DOM_EVENT_CLICK, &v,
                                          tova_true));
    }
    // Without a page-level target the handler waits in the page's own list.
    fPage.fPane.fHasPageTarget = tova_false;
    // The new handler is accepted but cannot be read back yet, as it sits in the page's own list.
    // When the target returns below, the window still shows the handler h set earlier, so the two
    // places are kept apart.
    EXPECT_EQ(fPage.Run("function g() {} window.onload = g; window.onload"), "null");
    const TDOMPageListener* own =
        TDOMPane_FindListener(&fPage.fPane, TOVA_DOM_PAGE_OWN_LISTENERS, TOVA_DOM_EVENT_LOAD, tova_false);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->fFlags & TOVA_DOM_LISTENER_SCRIPT_FUNCTION);
    fPage.fPane.fHasPageTarget = tova_true;
    EXPECT_EQ(fPage.Run("window.onload === h"), "true");
    fPage.fPane.fHasScriptEngine = tova_false;
    EXPECT_EQ(fPage.Run("d.onclick = h; 'set'"), "memory error");
    fPage.fPane.fHasScriptEngine = tova_true;
    // A replaced handler gives its lock back.
    State s(fPage);
    TJSValue h;
    ASSERT_TRUE(TJSObject_GetCS(s.fThread, TJSContext_GlobalObject(fPage.fContext), "h", &h));
    // h is still the window's onload handler and may hold locks for that, so the count is compared
    // with itself and not with a fixed number. Setting h on the div and then replacing it must
    // bring the count back to this value.
    const int32_t locks = TJSObject_AddGCLock(fEngine, TJSObject(h.fWord1), 0);
    EXPECT_EQ(fPage.Run("d.onclick = h; d.onclick = function() {}; typeof d.onclick"), "function");
    EXPECT_EQ(TJSObject_AddGCLock(fEngine, TJSObject(h.fWord1), 0), locks);
}

TEST_F(DomBindTest, EventsReachListenersInCaptureTargetAndBubbleOrder)
{
    struct Case {
        const char* target_handler;
        const char* log;
        uint32_t flags;
    } const cases[] = {
        {"function(e) { log += 'T' + e.eventPhase + ','; }", "C1,T2,B3,P3,", 0},
        {"function(e) { log += 'T' + e.eventPhase + ','; e.stopPropagation(); }", "C1,T2,", TOVA_DOM_DISPATCH_STOP},
        {"function(e) { log += 'T' + e.eventPhase + ','; e.preventDefault(); }", "C1,T2,B3,P3,",
         TOVA_DOM_DISPATCH_PREVENT},
    };
    for (const Case& c : cases) {
        // Listeners stay with the pane, so those of the previous round are released first;
        // otherwise they would write to the log a second time.
        TDOMPane_ReleaseListeners(&fPage.fPane, fEngine);
        ASSERT_EQ(fPage.Run(std::string("var log = ''; var body = document.getElementById('b');"
                                        "body.onclick = function(e) { log += 'B' + e.eventPhase + ','; };"
                                        "window.onclick_page = function(e) { log += 'P' + e.eventPhase + ','; };"
                                        "document.getElementById('d').onclick = ") +
                            c.target_handler + "; 'set'"),
                  "set");
        // A capture listener on the body and a page-level one, as the depot's listener methods make them.
        State s(fPage);
        TDOMValue fn;
        const TJSObject global = TJSContext_GlobalObject(fPage.fContext);
        ASSERT_EQ(fPage.Run("window.capture = function(e) { log += 'C' + e.eventPhase + ','; }; 'ok'"), "ok");
        // Despite their names these two are plain functions on the window and hear nothing by
        // themselves. The loop makes listeners of them: capture goes on the body with the capture
        // flag, the other on no item, which means the page level.
        for (const char* name : {"capture", "onclick_page"}) {
            ASSERT_TRUE(TJSObject_GetCS(s.fThread, global, name, &fn));
            const bool capture = name[0] == 'c';
            TDOMPageListener* l = TDOMPane_AddListener(&fPage.fPane, capture ? fPage.fBody : tova_pix_nil,
                                                       TOVA_DOM_EVENT_CLICK, capture ? TOVA_DOM_LISTENER_CAPTURE : 0);
            ASSERT_NE(l, nullptr);
            l->fFlags |= TOVA_DOM_LISTENER_SCRIPT_FUNCTION;
            l->fFunction = TJSObject(fn.fWord1);
            // The listener stores the bare object, so a lock has to be added by hand. Releasing
            // the pane's listeners is what gives it back.
            TJSObject_AddGCLock(fEngine, l->fFunction, 1);
        }
        const TDOMPageEvent page_event{&kTDOMEventTypes[TOVA_DOM_EVENT_CLICK], tova_pix(100), 3, 0, 0, {}};
        const TJSObject event = TDOMBind_PageEngineDispatchEvent(&fPage.fBind, &page_event);
        ASSERT_NE(event, 0u);
        // The event names the div by its layout item 100, and the walk is started from the div's
        // outline item, so both have to mean the same element. The lock on the event is kept until
        // the walk is over.
        const uint32_t flags = TDOMPane_DispatchEvent(&fPage.fPane, &fPage.fBind, event, TOVA_DOM_EVENT_CLICK,
                                                      tova_true, fPage.fDiv);
        TJSObject_AddGCLock(fEngine, event, -1);
        EXPECT_EQ(fPage.Run("log"), std::string(c.log)) << c.target_handler;
        EXPECT_EQ(flags, c.flags) << c.target_handler;
    }
}

// ---- Memory ---------------------------------------------------------------------------------------
// Each making operation either makes its object and entry or, when an
// allocation fails, leaves nothing behind and answers undefined.
TEST_F(DomBindTest, AllocationFailuresLeaveNothingBehind)
{
    State s(fPage);
    TJSThread* thr = s.fThread;
    const TJSObject global = TJSContext_GlobalObject(fPage.fContext);
    TDOMWindowRecord* window = TDOMObj_GetWindowPix(fEngine, global);
    TDOMPane frame{};
    // Moves on at each attempt so that the key is new each time. With an old key the entry made
    // before would be found and nothing would be allocated, leaving no failure to test.
    int32_t n = 0;
    TDOMValue v;
    const struct {
        const char* what;
        std::function<bool()> op;
    } ops[] = {
        {"attribute node",
         [&] {
             const std::string name = "a" + std::to_string(n++);
             return TDOMBind_NewAttrNodeObj(&fPage.fBind, thr, window, fPage.fDiv, name.c_str(),
                                            int32_t(name.size()), "v", 1, 0, &v) != 0;
         }},
        {"node", [&] { return TDOMBind_NewNodeObj(&fPage.fBind, thr, window, fPage.fDiv, ++n, -1, &v) != 0; }},
        {"list",
         [&] {
             return TDOMBind_NewSimpleList(&fPage.fBind, thr, global, TDOMUtil_ListToken(TOVA_DOM_LIST_ALL), ++n, 0,
                                           TOVA_DOM1_HTMLCOLLECTION, &v) != 0;
         }},
        {"indexed", [&] { return TDOMBind_NewIndexedObj(&fPage.fBind, thr, global, ++n, 1, TOVA_DOM0_PLUGIN, &v) != 0; }},
        {"window",
         [&] {
             // The window of a pane has no number to vary in its key, so the pane is invalidated
             // first and the window has to be made afresh.
             TDOMBind_ClassInvalidatePane(&fClass, &frame, 0);
             return TDOMBind_GetWindowObj(&fPage.fBind, thr, 0, &v, &frame, tova_false) != 0;
         }},
        {"event",
         [&] {
             const TJSObject event = TDOMEvent_New(thr, TOVA_DOM_EVENTGROUP_MOUSE, &fPage.fBind);
             // Unlike the other operations this one gets no value to fill, so it sets v itself in
             // the way the shared check expects, and it gives the new event back at once.
             if (event) {
                 TJSValue_SetObject(&v, fEngine, event);
                 TJSObject_Unlock(fEngine, event, true);  // its finalizer frees the record
             } else {
                 TJSValue_SetUndefined(&v);
             }
             return event != 0;
         }},
    };
    for (const auto& o : ops) {
        SCOPED_TRACE(o.what);
        const int failed = Tova2FailEachAllocation(
            [&] {
                // The error of the last failed attempt is cleared, and v is set to null, which is
                // neither accepted outcome. An object or undefined found afterwards must therefore
                // come from this attempt.
                TJSThread_ClearError(thr);
                TJSValue_SetNull(&v);
                const bool made = o.op();
                EXPECT_EQ(v.fKind, made ? JS_PRM_OBJECT : JS_PRM_UNDEFINED) << o.what;
                EXPECT_EQ(TJSThread_HasMemoryError(thr), !made) << o.what;
                return made;
            },
            [] {}, [] {});
        // A count of 0 would mean that the operation never allocated, and the checks above would
        // then have shown nothing about failures.
        EXPECT_GT(failed, 0) << o.what;
    }
    // The last operation may leave an error on the thread; it is cleared before the thread is
    // finalized.
    TJSThread_ClearError(thr);
}

}  // namespace
}  // namespace tova2
