// The page script engine's procedures: handlers compiled with the scope
// chain of their element and run to their result on the one engine, the
// class the browser fills at its start, its editor preferences, and the
// depot's scripts run through the real engine.
#include <cstring>
#include <string>
#include <vector>

#include "script/tjs_builtin.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tests/page_depot_layout_fake.h"
#include "tova/libwww/browser/tova_browser_pref.h"
#include "tova/libwww/browser/tova_depot_js.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/dom/tova_dom0_neighbours.h"
#include "tova/libwww/dom/tova_dom_engine.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_format_neighbours.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"
#include "tova/libwww/layout/tova_style.h"
#include "tova/libwww/netdoc/tova_html_elements.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace tova2 {
namespace {

// Lines the engine traces, kept at file level because the engine's hook is a plain function
// pointer. DepotJSTest clears them around each start, and a test clears them again before each
// handler whose chain it reads.
std::vector<std::string> gTrace;
void Trace(const char* text)
{
    // A line end arriving as a text of its own is dropped, so an entry holds actual words.
    if (std::strcmp(text, "\r\n") != 0)
        gTrace.emplace_back(text);
}

// A small document: root, html, body with a div, a form holding an input
// and a select, an input after the form's end, and a foreign element
// holding a button.
struct Page {
    TPageOutline fOutline{};
    // The outline keeps a pointer to this field once Build has run, so a built Page has to stay
    // where it is: a copy would still point at the first one's width.
    int32_t fTabWidth = 8;
    // Item numbers in fOutline, 0 until Build fills them. Cases refer to them through member
    // pointers, since the numbers are known only after the build.
    tova_pix fRoot = 0, fBody = 0, fDiv = 0, fForm = 0, fInput = 0, fSelect = 0, fLoose = 0, fForeign = 0,
             fButton = 0, fDeep = 0, fForm2 = 0, fAfter2 = 0;

    // Looks the element up by name and length and adds it under the parent. The "_end-form" marker
    // goes in the same way, as an element like the others.
    tova_pix Add(const char* name, tova_pix parent)
    {
        return TPageOutline_AddHTMLElement(&fOutline, HTMLElementInfo_Find(name, int32_t(std::strlen(name))), parent,
                                           -1);
    }
    // Builds in document order, which matters: whether a control belongs to a form depends on
    // where the forms and the end marker stand before it. Callers check the result before they use
    // an item.
    bool Build()
    {
        fOutline.fTabWidth = &fTabWidth;
        if (!TPageOutline_Setup(&fOutline, nullptr))
            return false;
        fRoot = TPageOutline_MakeRoot(&fOutline);
        const tova_pix html = Add("html", fRoot);
        fBody = Add("body", html);
        fDiv = Add("div", fBody);
        fForm = Add("form", fBody);
        fInput = Add("input", fForm);
        // This item is a textarea, and Name reports it as one.
        fSelect = Add("textarea", fForm);
        // The div between this input and the form has no variable of its own. It is there to show
        // that the scope chain steps from the control to its form and leaves out what lies
        // between.
        fDeep = Add("input", Add("div", fForm));
        // The marker is a child of the body, placed after the form. From here on a control under
        // the body no longer belongs to fForm, which is what fLoose tests.
        Add("_end-form", fBody);
        fLoose = Add("input", fBody);
        TAttrName name;
        // The name takes div's token but the XHTML language, so the element is not one of the HTML
        // elements that Add makes.
        if (!TAttrName_InitKnown(&name, cTova_LangXHTML, &HTMLElementInfo_Find("div", 3)->fToken))
            return false;
        fForeign = TPageOutline_MakeElement(&fOutline, &name, tova_pix_nil, -1);
        // The element was made without a parent, so it is linked by hand as the body's last child.
        TTree_ChainChildAfter(&fOutline.fTree, fBody, TTree_LastChild(&fOutline.fTree, fBody), fForeign);
        fButton = Add("button", fForeign);
        // A form closed without its end marker still owns the controls after it.
        fForm2 = Add("form", fBody);
        // This textarea is the form's sibling, not its child, and no end marker stands between
        // them, so its chain still passes through fForm2.
        fAfter2 = Add("textarea", fBody);
        return fRoot && fLoose && fButton && fDeep && fAfter2;
    }
    void Teardown() { TPageOutline_Teardown(&fOutline); }
};

// Reads a thread's completion value as text. The value belongs to the thread, so call this before
// the thread is flushed or ended.
std::string Text(TJSThread* thread)
{
    TJSValue v;
    TJSThread_CompletionValue(thread, &v);
    const TJSString s = TJSValue_ToString(&v);
    // A failed conversion gives a text that no test expects, so it shows up as a failed comparison
    // and not as a crash.
    if (!s)
        return "memory error";
    // The characters are copied while the string is locked, with the length given, so the result
    // outlives the release below.
    std::string text(TJSList_Lock(s), size_t(TJSList_Length(s)));
    TJSString_Unlock(s);
    TJSString_Release(s, -1);
    return text;
}

// Puts a number on the script object of the item (nil: the window) as `name`.
void Mark(TDOMPageScriptEngine* binding, tova_pix item, const char* name, int32_t value)
{
    TJSClass* engine = binding->fOwner->fEngine;
    // The thread has no script to run. It exists because making a node's object and putting a
    // member both take a started thread.
    TJSThread* thread = TJSThread_New(engine, binding->fContext);
    ASSERT_TRUE(thread && TJSThread_Start(thread));
    const TJSObject global = TJSContext_GlobalObject(binding->fContext);
    TDOMValue made;
    // A node's script object is made, or found again, through the page's binding, so a handler
    // that later walks its scope meets the member on the same node.
    const TJSObject object = item ? TDOMBind_NewNodeObj(&binding->fDOMBind, thread,
                                                        TDOMObj_GetWindowPix(engine, global), item, 0, -1, &made)
                                  : global;
    ASSERT_NE(object, 0u);
    TJSValue v;
    TJSValue_SetInt(&v, value);
    EXPECT_TRUE(TJSBuiltin_PutMember(thread, object, name, &v, 0));
    TJSThread_Finalize(thread);
}

// The text's completion after the engine ran it through.
std::string Eval(TDOMPageScriptEngine* binding, const char* text)
{
    TJSThread* thread = TDOMBind_PageEngineEval(binding, text, int32_t(std::strlen(text)), 0);
    if (!thread)
        return "no thread";
    // The limit of 20 rounds keeps a script that never ends from hanging the test. The thread may
    // then still be active when its value is read.
    for (int32_t i = 0; i < 20 && TJSThread_IsActive(thread); ++i)
        TDOMBind_PageEngineProgress(binding, tova_true);
    const std::string out = Text(thread);
    // The flush gives the thread up, so it comes after the text has been copied out.
    TDOMBind_PageEngineFlush(binding, thread);
    return out;
}

// Drives the engine class through its module's procedures with no browser around it: class,
// module, page state and binding are made by hand over the small document.
class DepotJSTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // The string table is reset before the document and the engine are made.
        ASSERT_TRUE(TFixedString_ResetTable());
        gTrace.clear();
        ASSERT_TRUE(fPage.Build());
        fClass = TDepotJS_NewClass(nullptr);
        ASSERT_NE(fClass, nullptr);
        fModule = TDepotJS_Module(fClass);
        ASSERT_TRUE(fModule->fProcs.fAttach(fModule, 0, 0, 0));
        // The hook is set before the page is activated, so the engine traces from then on. The
        // clear at the end of the set-up drops what activation wrote.
        TDepotJS_Engine(fClass)->fClass.fTrace = Trace;
        fState.fModule = fModule;
        // The last argument, the pane, is null here. The tests over a browser pass a real one.
        ASSERT_TRUE(fModule->fProcs.fActivate(&fState, &fPage.fOutline, 0, nullptr));
        fBinding = TDepotJS_Binding(&fState);
        ASSERT_NE(fBinding, nullptr);
        gTrace.clear();
    }
    void TearDown() override
    {
        // The framework also calls this after a set-up that stopped early, when there may be no
        // module yet.
        if (fModule) {
            // The order is state, module, class and then the document, because the page's binding
            // works on fPage's outline until the state is tidied.
            fModule->fProcs.fTidyState(&fState);
            fModule->fProcs.fFinalize(fModule);
        }
        TDepotJS_DeleteClass(fClass);
        fPage.Teardown();
        Tova2MemoryTest::TearDown();
    }
    TJSClass* Engine() { return fBinding->fOwner->fEngine; }

    // Makes the least a script event needs: its type, its element and the page state whose engine
    // is to run it.
    TPageScriptEvent Record(tova_pix element, int32_t event_id)
    {
        TPageScriptEvent record{};
        record.fEventWord = event_id;
        record.fTargetItem = element;
        record.fEngine = &fState;
        return record;
    }
    // The handler's thread, its call started; nil when it cannot be made.
    TJSThread* Compile(tova_pix element, const char* text, int32_t event_id = TOVA_PAGEEVENT_CLICK,
                       uintptr_t function = 0)
    {
        const TPageScriptEvent record = Record(element, event_id);
        // The line number is passed by address and starts at 1, the handler's first line.
        int32_t line = 1;
        // A null text goes in with length 0, which leaves the function reference as the only thing
        // to run.
        return TDepotJS_CompileHandler(fBinding, &record, text, text ? int32_t(std::strlen(text)) : 0, &line,
                                       function);
    }
    // Runs the engine until the thread is through.
    void RunOut(TJSThread* thread)
    {
        // The loop stops when the thread is through, when the page is frozen, or after 20 rounds.
        // Returning therefore does not prove that the handler finished, and Handler asks the
        // thread again.
        for (int32_t i = 0; i < 20 && TDepotJS_IsRunnable(fBinding, thread); ++i)
            fModule->fProcs.fProgress(&fState, 0);
    }
    // The handler's result as text, or what went wrong.
    std::string Handler(tova_pix element, const char* text, int32_t event_id = TOVA_PAGEEVENT_CLICK)
    {
        TJSThread* thread = Compile(element, text, event_id);
        if (!thread)
            return "no thread";
        RunOut(thread);
        // The result is read before the handler is ended, since ending it gives the thread up.
        const std::string out = TJSThread_IsActive(thread) ? "waiting" : Text(thread);
        TDepotJS_EndHandler(fBinding, thread);
        return out;
    }
    void Mark(tova_pix item, const char* name, int32_t value) { tova2::Mark(fBinding, item, name, value); }
    // The items of the chain the trace names, in order, with "global" last.
    std::vector<std::string> ChainTrace()
    {
        std::vector<std::string> chain;
        for (const std::string& line : gTrace) {
            // The number after this label is hexadecimal, and the label is 14 characters long,
            // hence the offset below. A line ending in "outline_pix = 1f" names item 31. Lines
            // with neither label are passed over.
            const size_t at = line.find("outline_pix = ");
            if (line.rfind("global_obj", 0) == 0)
                chain.push_back("global");
            else if (at != std::string::npos)
                chain.push_back(Name(tova_pix(std::stoul(line.substr(at + 14), nullptr, 16))));
        }
        return chain;
    }
    // An item missing from the table reads as "html", the one element of the chains that Page
    // keeps no variable for. An unexpected item would therefore also show up as "html".
    std::string Name(tova_pix item)
    {
        const std::pair<tova_pix, const char*> names[] = {
            {fPage.fRoot, "document"}, {fPage.fBody, "body"},       {fPage.fDiv, "div"},
            {fPage.fForm, "form"},     {fPage.fInput, "input"},     {fPage.fSelect, "textarea"},
            {fPage.fLoose, "loose"},   {fPage.fForeign, "foreign"}, {fPage.fButton, "button"},
            {fPage.fDeep, "deep"},     {fPage.fForm2, "form2"},     {fPage.fAfter2, "after2"}};
        for (const auto& [pix, name] : names)
            if (pix == item)
                return name;
        return "html";
    }

    Page fPage;
    TDepotJSClass* fClass = nullptr;
    TPageDepotModule* fModule = nullptr;
    // Its module is set before activation, and the event records point back to it through fEngine.
    TPageDepotModuleState fState{};
    TDOMPageScriptEngine* fBinding = nullptr;
};

TEST_F(DepotJSTest, AHandlersScopeRunsFromItsElementThroughItsFormToTheDocument)
{
    struct Case {
        tova_pix Page::*element;
        std::vector<std::string> chain;
        const char* z;  // what `z` names from the handler
    };
    // Each chain lists the scopes from the innermost outwards. The value of z tells which scope
    // answered first: 1 is fForm, 4 is fForm2, 2 is the document and 3 is the window.
    const Case cases[] = {
        {&Page::fInput, {"input", "form", "body", "html", "document", "global"}, "1"},
        {&Page::fSelect, {"textarea", "form", "body", "html", "document", "global"}, "1"},
        {&Page::fDeep, {"deep", "form", "body", "html", "document", "global"}, "1"},
        {&Page::fAfter2, {"after2", "form2", "body", "html", "document", "global"}, "4"},
        {&Page::fDiv, {"div", "body", "html", "document", "global"}, "2"},
        // After the form's end a control has no form: its parent follows.
        {&Page::fLoose, {"loose", "body", "html", "document", "global"}, "2"},
        // A foreign element ends the walk.
        {&Page::fButton, {"button", "global"}, "3"},
        {&Page::fRoot, {"document", "global"}, "2"},
    };
    // The values overlap on purpose. For fInput the form's 1 hides the document's 2 and the
    // window's 3, while fDiv finds no z before the document and gives 2. fButton skips the
    // document and gives 3.
    Mark(fPage.fForm, "z", 1);
    Mark(fPage.fForm2, "z", 4);
    Mark(fPage.fRoot, "z", 2);
    Mark(0, "z", 3);
    for (const Case& c : cases) {
        const tova_pix element = fPage.*c.element;
        SCOPED_TRACE(Name(element));
        gTrace.clear();
        // The handler has to run before the chain is read, because compiling and running it is
        // what fills the trace.
        EXPECT_EQ(Handler(element, "return z"), c.z);
        EXPECT_EQ(ChainTrace(), c.chain);
    }
}

TEST_F(DepotJSTest, TheHandlerSeesItsThisAndItsEvent)
{
    // "this" is the element, its event the argument and the global "event".
    EXPECT_EQ(Handler(fPage.fDiv, "return this.nodeName + ' ' + event.type + ' ' + (window.event === event)"),
              "DIV click true");
    // Adding a number to a string joins them, so "1DOMFocusIn" shows both that one argument came
    // and that event type 0 is named DOMFocusIn.
    EXPECT_EQ(Handler(fPage.fDiv, "return arguments.length + event.type", 0), "1DOMFocusIn");
    // An event the scripts have no type of comes without an event object.
    EXPECT_EQ(Handler(fPage.fDiv, "return arguments.length + typeof event", 31), "1undefined");
    // The document's load handler runs on the window.
    EXPECT_EQ(Handler(fPage.fRoot, "return this === window", TOVA_PAGEEVENT_LOAD), "true");
    // With the same item but a click, "this" is the document; only the load case above moves it to
    // the window.
    EXPECT_EQ(Handler(fPage.fRoot, "return this === document", TOVA_PAGEEVENT_CLICK), "true");
    // Once ended, the global "event" is gone.
    EXPECT_EQ(Handler(fPage.fDiv, "return typeof window.event"), "object");
    // This runs after the handlers have ended and reads the same global that the line above found
    // to be an object.
    EXPECT_EQ(Eval(fBinding, "typeof event"), "undefined");
}

TEST_F(DepotJSTest, OnlyTheBooleanFalseEndsAHandlerAsRefused)
{
    // The cases separate a returned Boolean false from what merely resembles it: 0 and 'false' are
    // other types, an empty handler returns undefined, and a thrown false is not a returned one.
    // "!1" shows that the value counts, not the source text.
    const struct {
        const char* text;
        bool refused;
    } cases[] = {{"return false", true}, {"return true", false}, {"return 0", false}, {"return 'false'", false},
                 {"", false},            {"throw 1; return false", false}, {"throw false", false}, {"return !1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TJSThread* thread = Compile(fPage.fDiv, c.text);
        ASSERT_NE(thread, nullptr);
        RunOut(thread);
        // The answer has to be taken from ending the handler, which also gives up the thread, so
        // the thread must not be touched afterwards.
        EXPECT_EQ(TDepotJS_EndHandler(fBinding, thread) != 0, c.refused);
    }
    EXPECT_EQ(Engine()->fThreadFirst, nullptr);  // each thread went with its end
}

TEST_F(DepotJSTest, AHandlerIsRunnableUntilItsThreadIsThroughOrItsPageFrozen)
{
    TJSThread* thread = Compile(fPage.fDiv, "return 1");
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(TDepotJS_IsRunnable(fBinding, thread));
    // Freezing marks the pane and leaves the thread as it is, so the handler can go on once the
    // flag is cleared.
    fBinding->fPane->fFlags |= TOVA_DOM_PANE_FROZEN;
    EXPECT_FALSE(TDepotJS_IsRunnable(fBinding, thread));
    // Without this RunOut would return at once, because a frozen page's thread does not count as
    // runnable.
    fBinding->fPane->fFlags &= ~TOVA_DOM_PANE_FROZEN;
    RunOut(thread);
    EXPECT_FALSE(TDepotJS_IsRunnable(fBinding, thread));
    // A null thread is a valid question, and the answer is no.
    EXPECT_FALSE(TDepotJS_IsRunnable(fBinding, nullptr));
    TDepotJS_EndHandler(fBinding, thread);
}

TEST_F(DepotJSTest, AFunctionHandlerRunsWithItsOwnReference)
{
    // A function the page kept, as a script listener that carries one.
    TJSThread* made = TDOMBind_PageEngineEval(fBinding, "(function (e) { return e.type + this.nodeName; })", 49, 0);
    ASSERT_NE(made, nullptr);
    RunOut(made);
    TJSValue v;
    TJSThread_CompletionValue(made, &v);
    // Only for an object does fWord1 hold an object reference, so the kind is checked before the
    // word is used.
    ASSERT_EQ(v.fKind, JS_PRM_OBJECT);
    const TJSObject function = TJSObject(v.fWord1);
    // The lock is taken while the thread still holds the function as its result. After the flush
    // nothing else here would keep it from the collector.
    TJSObject_AddGCLock(Engine(), function, 1);
    TDOMBind_PageEngineFlush(fBinding, made);
    // Adding 0 changes nothing and returns the current count. It serves as the baseline, with the
    // test's own lock already in it.
    const int32_t locks = TJSObject_AddGCLock(Engine(), function, 0);

    TJSThread* thread = Compile(fPage.fInput, nullptr, TOVA_PAGEEVENT_CLICK, function);
    ASSERT_NE(thread, nullptr);
    RunOut(thread);
    EXPECT_EQ(Text(thread), "clickINPUT");
    TDepotJS_EndHandler(fBinding, thread);
    // Whatever the handler locked while it ran has been given back, so the caller's reference is
    // untouched.
    EXPECT_EQ(TJSObject_AddGCLock(Engine(), function, 0), locks);
    // Gives up the one lock taken above. The function may be collected from here on, and what
    // follows no longer relies on it.
    TDepotJS_ReleaseFunction(fBinding, function);
    EXPECT_EQ(TJSObject_AddGCLock(Engine(), function, 0), locks - 1);
    // Neither text nor function: nothing to run.
    EXPECT_EQ(Compile(fPage.fInput, nullptr), nullptr);
}

TEST_F(DepotJSTest, AHandlerThatDoesNotCompileLeavesNoThread)
{
    // The open parenthesis makes this a syntax error, so it fails while compiling, before anything
    // runs.
    EXPECT_EQ(Compile(fPage.fDiv, "return ("), nullptr);
    EXPECT_EQ(Engine()->fThreadFirst, nullptr);
}

TEST_F(DepotJSTest, TheClassSlotsReachTheEngineAndItsPageBinding)
{
    EXPECT_TRUE(fModule->fProcs.fUserAgent(fModule, "Agent/2"));
    EXPECT_TRUE(fModule->fProcs.fPackageText1(fModule, "ja"));
    EXPECT_TRUE(fModule->fProcs.fPackageText2(fModule, "P"));
    // The three texts are joined without separators, so one comparison checks that each setter
    // reached its own navigator property.
    EXPECT_EQ(Eval(fBinding, "navigator.userAgent + navigator.language + navigator.platform"), "Agent/2jaP");
    // A target's object carries the depot's own lock until slot 76.
    const TJSObject object = TJSObject(fModule->fProcs.fTargetObject(&fState, fPage.fDiv));
    ASSERT_NE(object, 0u);
    // This count already includes the lock of the first request. If it reads 3, the second request
    // makes it 4 and the two releases bring it to 2, one below the reading.
    const int32_t locks = TJSObject_AddGCLock(Engine(), object, 0);
    // Asking again returns the same object but adds another lock, so each request needs a release
    // of its own.
    EXPECT_EQ(TJSObject(fModule->fProcs.fTargetObject(&fState, fPage.fDiv)), object);
    EXPECT_EQ(TJSObject_AddGCLock(Engine(), object, 0), locks + 1);
    fModule->fProcs.fReleaseTargetObject(&fState, intptr_t(object));
    fModule->fProcs.fReleaseTargetObject(&fState, intptr_t(object));
    EXPECT_EQ(TJSObject_AddGCLock(Engine(), object, 0), locks - 1);
    // The document item's object is the document's.
    EXPECT_EQ(fModule->fProcs.fTargetObject(&fState, 0), fModule->fProcs.fTargetObject(&fState, fPage.fRoot));
    fModule->fProcs.fReleaseTargetObject(&fState, fModule->fProcs.fTargetObject(&fState, 0));
    fModule->fProcs.fReleaseTargetObject(&fState, fModule->fProcs.fTargetObject(&fState, 0));
    fModule->fProcs.fReleaseTargetObject(&fState, fModule->fProcs.fTargetObject(&fState, 0));
    // Tidying the binding drops the page's timers.
    EXPECT_EQ(Eval(fBinding, "setTimeout('1', 40); 0"), "0");
    // Progress returns how long the engine may wait for its next timer, here the 40 given to
    // setTimeout.
    EXPECT_EQ(fModule->fProcs.fProgress(&fState, 0), 40);
    fModule->fProcs.fReset(&fState);
    // With no timer left there is nothing to wait for, which is reported as the largest value.
    EXPECT_EQ(fModule->fProcs.fProgress(&fState, 0), INT32_MAX);
}

TEST_F(DepotJSTest, AHandlerEndedBeforeItRanLeavesNoEventBehind)
{
    TJSThread* thread = Compile(fPage.fDiv, "return false");
    ASSERT_NE(thread, nullptr);
    // The text would refuse the event if it ran. The answer is false because no result exists yet,
    // so ending a handler early counts as letting the event pass.
    EXPECT_FALSE(TDepotJS_EndHandler(fBinding, thread));
    EXPECT_EQ(Eval(fBinding, "typeof event"), "undefined");
    EXPECT_EQ(Engine()->fThreadFirst, nullptr);
    // Nor does a URL script without its text compile.
    EXPECT_EQ(fModule->fProcs.fCompileScheme(&fState, nullptr, 0, 0, nullptr), 0);
}

TEST_F(DepotJSTest, APageWithoutItsDocumentCompilesNoHandler)
{
    // Only the pane's pointer is cleared. The outline still belongs to fPage, which tears it down
    // as usual.
    fBinding->fPane->fOutline = nullptr;
    EXPECT_EQ(Compile(fPage.fDiv, "return 1"), nullptr);
    EXPECT_EQ(fModule->fProcs.fTargetObject(&fState, fPage.fDiv), 0);
    EXPECT_EQ(Engine()->fThreadFirst, nullptr);
}

TEST_F(DepotJSTest, AllocationFailuresWhileAHandlerIsMadeAndRunLeaveNothing)
{
    // The helper repeats the first function with allocations failing in turn. That function
    // returns false when no thread came out and true when the handler was made, run and ended.
    Tova2FailEachAllocation(
        [&] {
            TJSThread* thread = Compile(fPage.fInput, "return event.type + this.nodeName");
            if (!thread)
                return false;
            RunOut(thread);
            TDepotJS_EndHandler(fBinding, thread);
            return true;
        },
        [&] { EXPECT_EQ(Engine()->fThreadFirst, nullptr); },
        // A failure the engine meets inside the run ends the handler as a script error.
        [&] { EXPECT_EQ(Engine()->fThreadFirst, nullptr); });
}

// The class record, its start and its release, with every allocation failing in turn.
class DepotJSClassTest : public Tova2MemoryTest {};

TEST_F(DepotJSClassTest, AClassAndAPageBindingMadeWithoutMemoryLeaveNothing)
{
    ASSERT_TRUE(TFixedString_ResetTable());
    // The document is built once, outside the repeated part, so that only the allocations of the
    // class and the binding are made to fail.
    Page page;
    ASSERT_TRUE(page.Build());
    Tova2FailEachAllocation(
        [&] {
            TDepotJSClass* cls = TDepotJS_NewClass(nullptr);
            if (!cls)
                return false;
            TPageDepotModule* module = TDepotJS_Module(cls);
            TPageDepotModuleState state{};
            state.fModule = module;
            // The result is kept and not returned at once, because the state has to be tidied and
            // the class deleted on failure as well. Tidying thus also meets a state whose attach
            // or activation did not succeed.
            const bool ok = module->fProcs.fAttach(module, 0, 0, 0) &&
                            module->fProcs.fActivate(&state, &page.fOutline, 0, nullptr);
            module->fProcs.fTidyState(&state);
            TDepotJS_DeleteClass(cls);
            return ok;
        },
        [] {}, [] {});
    page.Teardown();
}

// ---- Through the page depot of a browser that started its engine class ----------------------
constexpr char kHandlers[] = "return false|return true|return z != 1";
// A listener stores its handler as a position and a length within the page text. "return true"
// gives 13, after the 12 characters of the first handler and the bar. Use only texts that occur in
// kHandlers, since others have no position.
int32_t HandlerAt(const char* text) { return int32_t(std::string(kHandlers).find(text)); }
// The control's number in the faked layout, not an item of fPage's outline. Click ties the two
// together through an event target.
constexpr tova_pix kControl = 5003;

// Here the depot itself makes the engine, the listeners and the event queue, and the handlers'
// source is read from a faked page text.
class DepotJSPageTest : public page_depot_fake::DepotPageTest {
protected:
    void SetUp() override
    {
        DepotPageTest::SetUp();
        ASSERT_TRUE(fPage.Build());
        page_depot_fake::gFakePageText = kHandlers;
        // The depot reads page text through this global, so it has to be set before a listener's
        // handler is compiled and cleared again in the tear-down.
        gTova2DepotDocument = &page_depot_fake::kFakeTextDocument;
    }
    void TearDown() override
    {
        // The depot goes first, because its engine's pane may point at fPage's outline and its
        // listeners refer to the page text.
        TPageDepot_Tidy(fDepot, tova_false);
        gTova2DepotDocument = nullptr;
        fPage.Teardown();
        DepotPageTest::TearDown();
    }
    // The page's engine, started on demand, over the test's document.
    TDOMPageScriptEngine* Binding()
    {
        // Asking for the engine starts it if the page has none yet, so the first call can fail
        // where later ones return what is there.
        TDOMPageScriptEngine* binding = TDepotJS_Binding(TPageDepot_ScriptEngine(fDepot));
        // Each call points the pane at the test's outline. Tests call this before Click, because
        // otherwise the handler's element would be looked up in another document.
        if (binding)
            binding->fPane->fOutline = &fPage.fOutline;
        return binding;
    }
    // A click on the control, whose element is the document's input, with the handler.
    bool Click(const char* handler)
    {
        page_depot_fake::gFake.items[kControl].parent = page_depot_fake::kDocument;
        // The event target joins the control to fPage.fInput, so the handler's scope runs from
        // that input through its form.
        const tova_pix target = TPageDepot_NewEventTarget(fDepot, kControl, fPage.fInput, 0);
        page_depot_fake::gFake.items[kControl].target = target;
        // The listener is given a mask of event types, one bit each, and the handler's place in
        // the page text.
        const tova_pix listener = TPageDepot_MakeScriptListener(fDepot, 1u << TOVA_PAGEEVENT_CLICK, HandlerAt(handler),
                                                                int32_t(std::strlen(handler)), 0);
        TPageDepot_ChainEventTarget(fDepot, target, listener);
        // Static, because the event and its queued copy keep only a pointer to the type.
        static const TPageEventType kClick{TOVA_PAGEEVENT_CLICK, "click"};
        TPageDepotEvent event{};
        event.fType = &kClick;
        event.fTargetItem = event.fCurrentItem = kControl;
        event.fFlags = TOVA_PAGEEVENT_FLAG_BUBBLES;
        event.fPhase = TOVA_PAGEEVENT_PHASE_TARGET;
        // The dispatcher works on an item of the queue, so the event is stored there first and the
        // local copy is passed along with it.
        const tova_pix queued = DepotItem_Append(fDepot, fDepot->fEventQueueRoot, &event);
        int32_t wait = 0;
        // A return of 0 means the event is not finished, for instance because its handler still
        // runs. The updated event is written back so that the queued copy keeps pace with the
        // local one between rounds.
        for (int32_t i = 0; i < 20 && TPageDepot_DispatchEvent(fDepot, queued, &event, &wait) == 0; ++i)
            DepotItem_Write(fDepot, queued, &event);
        TTree_Remove(&fDepot->fTree, queued);
        // A handler that returned false leaves its mark here, as the prevented flag of the event.
        return (event.fFlags & TOVA_PAGEEVENT_FLAG_PREVENTED) != 0;
    }
    void RunQueue()
    {
        // Runs the depot until its queue is empty. The limit of 20 rounds ends the test with a
        // failed check instead of a hang when an event never finishes.
        for (int32_t i = 0; i < 20 && TTree_FirstChild(&fDepot->fTree, fDepot->fEventQueueRoot); ++i)
            TPageDepot_Progress(fDepot, tova_false);
    }
    Page fPage;
};

TEST_F(DepotJSPageTest, TheBrowsersStartFillsTheEngineClassAndTheEditorPreferences)
{
    ASSERT_EQ(fBrowser.fDepotClass.fModuleCount, 1);
    const TPageDepotModule* module = fBrowser.fDepotClass.fModules[0].fModule;
    EXPECT_EQ(module, TDepotJS_Module(fBrowser.fScriptClass));
    // The three words are combined so that a single check holds only if every one of them is 0.
    EXPECT_EQ(module->fCleared[0] | module->fCleared[1] | module->fSecondValue, 0);
    EXPECT_EQ(module->fValue, reinterpret_cast<intptr_t>(&fBrowser));
    EXPECT_NE(gTova2PageScriptClass, nullptr);
    // A reference, not a copy, so the checks after TBrowser_SetPref read the new values.
    const TPageEditorPref& pref = fBrowser.fEditorPref;
    EXPECT_EQ(pref.fPosition, &TPageEditorPref_Position);
    EXPECT_EQ(pref.fVisibility, &TPageEditorPref_Visibility);
    EXPECT_EQ(pref.fEditorMaxStayTimeFG, 100);
    EXPECT_EQ(pref.fEditorMaxStayTimeBG, 100);
    // The layout's editor points at the browser's own record, so a changed preference reaches it
    // without being copied again.
    EXPECT_EQ(fRoot->fPageLayout.fEditor.fPref, &pref);
    // The preference setter copies the two times.
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, tova_false);
    // Word 37 becomes the foreground time and word 36 the background time. The values differ so
    // that a swap would show.
    TBrowserPrefSet_SetInteger(&set, 37, 40);
    TBrowserPrefSet_SetInteger(&set, 36, 70);
    TBrowser_SetPref(&fBrowser, &set);
    TBrowserPrefSet_Finalize(&set);
    EXPECT_EQ(pref.fEditorMaxStayTimeFG, 40);
    EXPECT_EQ(pref.fEditorMaxStayTimeBG, 70);
}

TEST_F(DepotJSPageTest, AHandlerAttributeRunsAsAPageEventAndItsFalseIsRead)
{
    TDOMPageScriptEngine* binding = Binding();
    ASSERT_NE(binding, nullptr);
    // Puts z on the form alone. "return z != 1" is then 1 != 1, false, and refuses the click.
    // Without the form in the scope, z would be undeclared and the error would not count as a
    // refusal.
    Mark(binding, fPage.fForm, "z", 1);
    const struct {
        const char* handler;
        bool prevented;
    } cases[] = {{"return false", true}, {"return true", false}, {"return z != 1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        EXPECT_EQ(Click(c.handler), c.prevented);
    }
    EXPECT_EQ(binding->fOwner->fEngine->fThreadFirst, nullptr);
}

TEST_F(DepotJSPageTest, URLScriptsRunInTheOrderTheyWereMetAndTheDOMFindsTheirEvent)
{
    TDOMPageScriptEngine* binding = Binding();
    ASSERT_NE(binding, nullptr);
    // Each script adds one letter, so the final text records the order. If the second ran before
    // the first, its letter would be lost to the assignment and the result would be "ac".
    const char* first = "window.o = 'a'";
    const char* second = "window.o += 'b'";
    ASSERT_TRUE(TPageDepot_DeferSchemeScript(fDepot, first, int32_t(std::strlen(first)), 0));
    ASSERT_TRUE(TPageDepot_DeferSchemeScript(fDepot, second, int32_t(std::strlen(second)), 0));
    // Moves the deferred scripts into the event queue, ahead of the third, which is queued
    // directly below.
    TPageDepot_QueueDeferredScripts(fDepot);
    const char* third = "window.o += 'c'";
    // The last word comes back as fRequestWord when the DOM looks the script up, so 77 shows that
    // the request travelled with its event.
    const intptr_t request[3] = {0, 0, 77};
    ASSERT_TRUE(TPageDepot_QueueSchemeScript(fDepot, third, int32_t(std::strlen(third)), 0, request));
    // The DOM learns which queued event runs a state.
    TDOMPaneBrowser* dom = binding->fPane->fBrowser;
    ASSERT_NE(dom->fFindScriptEvent, nullptr);
    std::vector<TJSThread*> codes;
    for (tova_pix q = TTree_FirstChild(&fDepot->fTree, fDepot->fEventQueueRoot); q; q = TTree_Next(&fDepot->fTree, q)) {
        TPageScript script;
        // The script's record is the first child of its queued event. Its fCode is the thread
        // compiled when the script was met, which is what the DOM searches by.
        ASSERT_TRUE(DepotItem_Read(fDepot, TTree_FirstChild(&fDepot->fTree, q), &script));
        codes.push_back(reinterpret_cast<TJSThread*>(script.uScheme.fCode));
    }
    ASSERT_EQ(codes.size(), 3u);
    int32_t type = 0;
    TDOMPageScriptWords words{};
    // The mask limits the search to the given event types. The third script was queued with a
    // request, so it is the one that must report the request's word.
    ASSERT_TRUE(dom->fFindScriptEvent(binding->fPane, codes[2], 1u << TOVA_PAGEEVENT_SCRIPT_SCHEME, &type, &words));
    EXPECT_EQ(type, TOVA_PAGEEVENT_SCRIPT_SCHEME);
    EXPECT_EQ(words.fType, TOVA_PAGESCRIPT_SCHEME);
    EXPECT_EQ(words.fNoRequest, 0);
    EXPECT_EQ(words.fRequestWord, 77u);
    ASSERT_TRUE(dom->fFindScriptEvent(binding->fPane, codes[0], 1u << TOVA_PAGEEVENT_SCRIPT_SCHEME, &type, &words));
    // The deferred script was met without a request, and this flag says so.
    EXPECT_EQ(words.fNoRequest, 1);
    // The same thread under a mask that holds only the load event is not found, even though its
    // event is still queued.
    EXPECT_FALSE(dom->fFindScriptEvent(binding->fPane, codes[0], 1u << TOVA_PAGEEVENT_LOAD, &type, &words));
    RunQueue();
    EXPECT_EQ(Eval(binding, "window.o"), "abc");
    // A text that does not compile queues nothing.
    EXPECT_FALSE(TPageDepot_QueueSchemeScript(fDepot, "(", 1, 0, nullptr));
    EXPECT_EQ(TTree_FirstChild(&fDepot->fTree, fDepot->fEventQueueRoot), tova_pix_nil);
}

TEST_F(DepotJSPageTest, ACompactPageWithoutBaseShowsEveryElementInTheFlow)
{
    TElementStyleDefaults defaults{};
    // The style's own values are absolute and hidden, the opposite of what the flow gives, so each
    // answer shows which source the hook used.
    defaults.fPosition = TOVA_STYLE_ENUM_ABSOLUTE;
    defaults.fVisibility = TOVA_STYLE_ENUM_HIDDEN;
    TElementStyleStore store{};
    store.fDefaults = &defaults;
    TElementStyleView style{};
    style.fStore = &store;
    TPageEditor* editor = &fRoot->fPageLayout.fEditor;
    TBrowserDocument document{};
    const TString base = String_NewCS("http://p.example/");
    ASSERT_TRUE(base);
    // Only the first case flows: mode 2 with a document that has no base address. Each other case
    // changes at least one of these conditions and gets the style's own values.
    const struct {
        int32_t mode;
        bool has_document;
        bool has_base;
        bool flow;
    } cases[] = {{2, true, false, true}, {2, true, true, false}, {2, false, false, false}, {1, true, false, false},
                 {0, true, false, false}};
    for (const auto& c : cases) {
        // Packs the case into one number for the failure message: mode 2 with a document and no
        // base reads 210.
        SCOPED_TRACE(c.mode * 100 + c.has_document * 10 + c.has_base);
        fRoot->fWindow->fBrowsingMode = c.mode;
        document.fBaseURL = c.has_base ? base : TString{};
        fRoot->fDocument = c.has_document ? &document : nullptr;
        EXPECT_EQ(TPageEditor_PositionHook(editor, &style),
                  c.flow ? int32_t(TOVA_STYLE_ENUM_STATIC) : int32_t(TOVA_STYLE_ENUM_ABSOLUTE));
        EXPECT_EQ(TPageEditor_VisibilityHook(editor, &style),
                  c.flow ? int32_t(TOVA_STYLE_ENUM_VISIBLE) : int32_t(TOVA_STYLE_ENUM_HIDDEN));
    }
    // A layout tree without the browser's preferences reads the style's own.
    fRoot->fWindow->fBrowsingMode = 2;
    // Restores the very conditions that gave the flow in the first case, so the missing
    // preferences alone account for the different answer.
    fRoot->fDocument = &document;
    document.fBaseURL = TString{};
    editor->fPref = nullptr;
    EXPECT_EQ(TPageEditor_PositionHook(editor, &style), int32_t(TOVA_STYLE_ENUM_ABSOLUTE));
    EXPECT_EQ(TPageEditor_VisibilityHook(editor, &style), int32_t(TOVA_STYLE_ENUM_HIDDEN));
    // The preferences and the document pointer are put back before the test ends, because the root
    // outlives the local document.
    editor->fPref = &fBrowser.fEditorPref;
    fRoot->fDocument = nullptr;
    tova2::tova_std_vhandle_free(base);
    // The formatting pass reads its budgets from the same record.
    fBrowser.fEditorPref.fEditorMaxStayTimeFG = 30;
    // The foreground time was just written into the browser's record, while the background time is
    // still the 100 from the browser's start.
    int32_t foreground = 0, background = 0;
    TPageEditor_StayTimes(editor, &foreground, &background);
    EXPECT_EQ(foreground, 30);
    EXPECT_EQ(background, 100);
}

TEST_F(DepotJSPageTest, APaneNoticeInvalidatesThePagesWindowRecords)
{
    TDOMPageScriptEngine* binding = Binding();
    ASSERT_NE(binding, nullptr);
    TPageDepotModule* module = fBrowser.fDepotClass.fModules[0].fModule;
    // Starting the page's engine has already made a window record, and it is valid until a notice
    // for its own pane arrives.
    TDOMWindowRecord* window = binding->fDOMBind.fWindows;
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->fValid, 0);
    module->fProcs.fPaneNotice(module, Child(fRoot), 1);  // a pane without an engine: nothing
    EXPECT_NE(window->fValid, 0);
    // This pane has the engine started above, so the same call that did nothing for the child now
    // reaches its window record.
    module->fProcs.fPaneNotice(module, fRoot, 1);
    EXPECT_EQ(window->fValid, 0);
    EXPECT_EQ(window->fReplacement, 1);
}

TEST_F(DepotJSPageTest, APagesBindingKnowsItsURLAndIsMadeWithoutMemoryLeavingNothing)
{
    TDOMPageScriptEngine* binding = Binding();
    ASSERT_NE(binding, nullptr);
    ASSERT_NE(binding->fPane->fURL, nullptr);
    EXPECT_STREQ(binding->fPane->fURL, "http://p.example/dir/page.html");
    TPageDepotModule* module = fBrowser.fDepotClass.fModules[0].fModule;
    // A binding given up collects the engine's garbage: the collector's own
    // records are made the first time.
    TJSGC_Collect(binding->fOwner->fEngine, TOVA_JSGC_GEN_PERMANENT);
    Tova2FailEachAllocation(
        [&] {
            // A second state on the module that already serves the page, so the page's own binding
            // stays alive throughout.
            TPageDepotModuleState state{};
            state.fModule = module;
            // A failed activation is not tidied here, so it has to give back by itself whatever it
            // had made.
            if (!module->fProcs.fActivate(&state, &fPage.fOutline, 0, fRoot))
                return false;
            module->fProcs.fTidyState(&state);
            return true;
        },
        [] {}, [] {});
}

TEST_F(DepotJSPageTest, StoppingThePagesScriptsEndsEveryDeferredURLScript)
{
    TDOMPageScriptEngine* binding = Binding();
    ASSERT_NE(binding, nullptr);
    for (const char* text : {"window.p = 1", "window.p = 2"})
        ASSERT_TRUE(TPageDepot_DeferSchemeScript(fDepot, text, int32_t(std::strlen(text)), 0));
    // Ends the scripts while they are still only deferred. The call to queue them afterwards then
    // finds nothing to move.
    TPageDepot_StopScripts(fDepot);
    TPageDepot_QueueDeferredScripts(fDepot);
    EXPECT_EQ(TTree_FirstChild(&fDepot->fTree, fDepot->fEventQueueRoot), tova_pix_nil);
    // The queue being empty shows that nothing is pending; this shows that neither script ran on
    // the way.
    EXPECT_EQ(Eval(binding, "typeof window.p"), "undefined");
}

TEST_F(DepotJSPageTest, URLScriptsQueuedWithoutMemoryLeaveNothing)
{
    // The engine is started first, so that the failing allocations below fall on the queued script
    // and not on the engine's start.
    ASSERT_NE(Binding(), nullptr);
    Tova2FailEachAllocation(
        [&] {
            const char* text = "window.q = 1";
            if (!TPageDepot_QueueSchemeScript(fDepot, text, int32_t(std::strlen(text)), 0, nullptr))
                return false;
            // The queue is run inside the repeated part, so failures while the script runs are
            // covered as well as those while it is compiled and queued.
            RunQueue();
            return true;
        },
        [&] { EXPECT_EQ(TTree_FirstChild(&fDepot->fTree, fDepot->fEventQueueRoot), tova_pix_nil); },
        [&] { RunQueue(); });
}

}  // namespace
}  // namespace tova2
