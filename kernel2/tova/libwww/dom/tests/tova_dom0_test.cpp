// The level-0 members over a small frameset: scripts read and write the
// window, navigator, screen, history, location and plug-in attributes, set
// and clear timers that fire as the timer step says, ask the browser for
// dialogs and wait for their answers, and reach its load commands.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "script/tjs_core.h"
#include "script/tjs_engine_global.h"
#include "script/tjs_func.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "script/tests/tjs_line_scripts.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/token/tova_token_tables.h"
#include "tova/libwww/dom/tests/tova_dom_test_support.h"
#include "tova/libwww/dom/tova_dom0_method.h"
#include "tova/libwww/dom/tova_dom2_attr.h"
#include "tova/libwww/layout/tova_style.h"
#include "tova/libwww/dom/tova_dom0_neighbours.h"
#include "tova/libwww/dom/tova_dom_event.h"
#include "tova/libwww/dom/tova_dom_values.h"

namespace tova2 {
namespace {

// Runs small scripts against a hand-built window of three panes and checks what they read, what
// they change and what they ask of the browser. The fixture binds a script engine to the innermost
// pane, and fake browser commands append their arguments to a global list in place of acting.
// Scripts advance in slices, so a test can stop at a wait, supply an answer or move the test
// clock, and then continue. Later fixtures add a fake page layout for style attributes, and a tree
// of layout items for zIndex. The recording globals are shared, so the set-up clears them before a
// test starts.
std::vector<int32_t> gLevels;
std::vector<std::string> gTraces;
std::vector<std::string> gMessages;

void RecordMessage(TDOMBind*, int32_t level, TJSObject, const char* text)
{
    // Both lists grow on each call, with a null text stored as an empty one, so an index in one
    // belongs to the same message in the other.
    gLevels.push_back(level);
    gMessages.emplace_back(text ? text : "");
}
void RecordTrace(const char* text)
{
    // Bare line ends are left out, so the tests can count whole trace texts by equality.
    if (std::strcmp(text, "\r\n") != 0)
        gTraces.emplace_back(text);
}

constexpr auto Text = TJSTest_Text;
constexpr auto Show = TJSTest_Show;

// What the browser was asked.
struct Command {
    // One record serves the different commands, and fWhat tells how to read the rest. A dialog
    // holds the message, the default text and the dialog kind; an open holds the URL,
    // "name|features" and the kind; a load holds the URL, the referrer and the load flags; a
    // history move holds the distance as text. Fields that a command has no use for are empty or
    // 0.
    std::string fWhat;
    std::string fText;
    std::string fText2;
    int32_t fNumber;
    uint32_t fFlags;
    int32_t fOrigin;
};
std::vector<Command> gCommands;
// When set, the dialog and open commands return false and record nothing, as a browser would that
// cannot take the request. The other commands do not look at it.
bool gRefusePosting = false;

tova_bool PostDialog(void*, TDOMBrowserWindow*, TDOMBind*, int32_t kind, const char* message, const char* def,
                     int32_t origin, uint32_t)
{
    if (gRefusePosting)
        return tova_false;
    // True means that the dialog was taken, not answered. The test supplies the answer later
    // through TDOMBind_DialogAnswered, and the script waits in between.
    gCommands.push_back({"dialog", message, def ? def : "", kind, 0, origin});
    return tova_true;
}
tova_bool PostOpen(void*, TDOMBrowserWindow*, TDOMPane*, const char* name, const char* features, int32_t kind,
                   const char* url, TDOMBind*, int32_t origin, uint32_t)
{
    if (gRefusePosting)
        return tova_false;
    // A null URL is recorded as "-", which keeps an open without a content request apart from one
    // with an empty URL.
    gCommands.push_back({"open", url ? url : "-", std::string(name) + "|" + features, kind, 0, origin});
    return tova_true;
}
tova_bool PostClose(void*, TDOMBrowserWindow*, TDOMPane*, int32_t mode, int32_t origin, uint32_t)
{
    gCommands.push_back({"close", "", "", mode, 0, origin});
    return tova_true;
}
tova_bool PostLoad(void*, TDOMBrowserWindow*, TDOMPane* pane, TDOMPane*, const char* url, uint32_t flags,
                   const char* referrer, int32_t origin, uint32_t)
{
    gCommands.push_back({"load", url, referrer ? referrer : "", pane && pane->fBrowser ? 1 : 0, flags, origin});
    return tova_true;
}
tova_bool PostHistory(void*, TDOMBrowserHistory*, int32_t move, int32_t mode, int32_t origin, uint32_t)
{
    // The distance is kept as text so that one table can compare it with the same field that holds
    // a load's URL.
    gCommands.push_back({"history", std::to_string(move), "", mode, 0, origin});
    return tova_true;
}
tova_bool LoadInPlace(void*, TDOMPane*, const char* url, uint32_t flags, const char*)
{
    // This command is given no origin, so the 0 in the last field is a filler and not a value to
    // compare.
    gCommands.push_back({"in place", url, "", 0, flags, 0});
    return tova_true;
}
// The members are filled by position, so the order here has to follow the declaration of
// TDOMBrowserCommands.
const TDOMBrowserCommands kCommands{nullptr, PostDialog, PostOpen, PostClose, PostLoad, PostHistory, LoadInPlace};

// A window of three panes: the root R holds the frameset F, which holds the
// frame C; the scripts run in C, whose page has a div, two iframes and a frame.
class Dom0Test : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // The string table is emptied before anything in the fixture makes a fixed string, and the
        // clock is set to 0 so that the timer tests can work with exact milliseconds.
        ASSERT_TRUE(TFixedString_ResetTable());
        TovaTestClock::Set(0);
        gLevels.clear();
        gTraces.clear();
        gMessages.clear();
        gCommands.clear();
        gRefusePosting = false;
        fEngine = TJSClass_New();
        ASSERT_NE(fEngine, nullptr);
        TDOMBind_ClassInitialize(&fClass, fEngine);
        ASSERT_TRUE(TDOMClassSettings_Initialize(&fSettings, nullptr));
        fClass.fSettings = &fSettings;
        fClass.fMessage = RecordMessage;
        fClass.fTrace = RecordTrace;
        fClass.fPluginList = &fPluginList;

        fWindow.fRootPane = &fRoot;
        fWindow.fHistory = &fHistory;
        fWindow.fCommands = &kCommands;
        // The browser records pair with the panes by index: 0 is the root, 1 the frameset and 2
        // the frame in which the scripts run. Tests use fBrowser[2] for the calling page
        // throughout.
        for (TDOMPane* p : {&fRoot, &fFrameset, &fPane})
            p->fBrowser = &fBrowser[p == &fRoot ? 0 : p == &fFrameset ? 1 : 2];
        for (TDOMPaneBrowser& b : fBrowser)
            b.fWindow = &fWindow;
        fRoot.fURL = "http://a.example/top.html";
        fRoot.fFirstChild = &fFrameset;
        fFrameset.fFlags = TOVA_DOM_PANE_FRAMESET;
        fFrameset.fFirstChild = &fPane;
        fFrameset.fURL = "http://a.example/set.html";
        // The root's record gets no parent, which makes it the top window; from the frame, parent
        // is the frameset and parent.parent is the root.
        fBrowser[1].fParent = &fRoot;
        fBrowser[2].fParent = &fFrameset;
        fBrowser[2].fVisibleWidth = 230;
        fBrowser[2].fVisibleHeight = 310;

        // The outline keeps a pointer to the tab width, so the value has to be a member that lives
        // as long as the outline.
        fOutline.fTabWidth = &fTabWidth;
        ASSERT_TRUE(TPageOutline_Setup(&fOutline, nullptr));
        const tova_pix root = TPageOutline_MakeRoot(&fOutline);
        const tova_pix body = fBodyItem = Element(Element(root, "html"), "body");
        fDivItem = Element(body, "div");
        // Two iframes, one of them nested in a div, and one frame: these are the 3 that
        // frames.length reports, so depth in the page does not matter to the count.
        Element(body, "iframe");
        Element(Element(body, "div"), "iframe");
        Element(body, "frame");
        fPane.fOutline = &fOutline;
        // Relative URLs in the scripts are resolved against this one, and the query in it lets the
        // tests see whether a write to hash or search keeps or replaces it.
        fPane.fURL = "http://a.example/dir/page.html?q=1";
        fPane.fHasScriptEngine = tova_true;
        fPane.fHasPageTarget = tova_true;
        fContext = TJSContext_New(fEngine, kTJSCharSet_UTF8);
        ASSERT_NE(fContext, nullptr);
        // A thread record with just its class and context set is enough to make the page's
        // bindings. It does not run the test scripts; Start makes a new thread for each of those.
        fSetup.fClass = fEngine;
        fSetup.fContext = fContext;
        fBound = TDOMBind_PageEngineNew(&fBind, &fClass, fContext, &fPane, &fSetup);
        ASSERT_TRUE(fBound);
    }
    void TearDown() override
    {
        // Timers and a pending dialog go before the bindings they belong to. The flag guards
        // against finalizing bindings that were not made, since the tear-down also runs after a
        // set-up that stopped at an assertion.
        if (fBound) {
            TDOMBind_RemoveTimers(&fClass, &fBind);
            TDOMBind_AbandonDialog(&fBind);
            TDOMBind_Finalize(&fBind);
        }
        // Listeners hold script functions and are released through the engine, so this must come
        // before the engine itself is let go.
        TDOMPane_ReleaseListeners(&fPane, fEngine);
        TJSThread_ClearResults(&fSetup);
        TJSThread_ClearError(&fSetup);
        TJSClass_Release(fEngine);
        TJSContext_Release(fContext);
        TPageOutline_Teardown(&fOutline);
        for (TDOMPaneBrowser& b : fBrowser)
            TDOMPaneBrowser_Finalize(&b);
        TDOMBrowserWindow_Finalize(&fWindow);
        TDOMClassSettings_Finalize(&fSettings);
        Tova2MemoryTest::TearDown();
    }

    tova_pix Element(tova_pix parent, const char* kind) { return DOMTest_Element(&fOutline, parent, kind); }

    // A state running the source; nil when it does not compile.
    TJSThread* Start(const std::string& source)
    {
        TJSThread* thr = TJSThread_New(fEngine, fContext);
        if (!thr || !TJSThread_Start(thr)) {
            // A thread that was made but could not start still has to be finalized here, because
            // the caller gets nil and has nothing to clean up.
            if (thr)
                TJSThread_Finalize(thr);
            return nullptr;
        }
        const TJSObject code = TJSFunction_Compile(thr, TOVA_JSGC_GEN_TEMPORARY, 0, source.data(),
                                                   int32_t(source.size()), 1, JS_CODETYPE_EVAL);
        const bool invoked = code && TJSThread_CallFunction(thr, 0, code);
        // The compiled code arrives with a lock against garbage collection. It is dropped after
        // the call is set up and before the result is looked at, so the lock goes on both paths.
        if (code)
            TJSObject_AddGCLock(fEngine, code, -1);
        if (!invoked) {
            TJSThread_Finalize(thr);
            return nullptr;
        }
        return thr;
    }
    // Slices until the state ends or waits: its outcome, or "waiting".
    static std::string Step(TJSThread* thr, int32_t slices = 20)
    {
        // Starting from the blocked result lets the loop enter. It runs until a slice gives
        // another result or the slices are used up, so a small count is enough to show that a
        // script waits, and a later call on the same thread continues where it stopped.
        int32_t r = kTJSSlice_WouldBlock;
        for (int32_t i = 0; i < slices && (r == kTJSSlice_WouldBlock || r == kTJSSlice_IOSleep); ++i)
            r = TJSThread_RunSlice(thr, 1000);
        if (r == kTJSSlice_WouldBlock || r == kTJSSlice_IOSleep)
            return "waiting";
        // Memory errors are checked before the throw, so that a script that ran out of memory is
        // not reported as "thrown". The allocation tests compare with this exact text.
        if (r == kTJSSlice_NoMemory || TJSThread_HasMemoryError(thr))
            return "memory error";
        if (thr->fCType == JS_C_THROW)
            return "thrown";
        TJSValue v;
        TJSThread_CompletionValue(thr, &v);
        return Show(v);
    }
    std::string Run(const std::string& source)
    {
        // The thread is finalized even when the script still waits, so Run suits scripts that end
        // by themselves; tests that need to answer or resume a script use Start and Step. Globals
        // made by one script remain for the next, as the context is shared.
        TJSThread* thr = Start(source);
        if (!thr)
            return "no start";
        const std::string out = Step(thr);
        TJSThread_Finalize(thr);
        return out;
    }

    TJSClass* fEngine = nullptr;
    TDOMBindClass fClass{};
    TDOMClassSettings fSettings{};
    TPluginHostList fPluginList{};
    TDOMBrowserHistory fHistory{};
    TDOMBrowserWindow fWindow{};
    TDOMPaneBrowser fBrowser[3]{};
    TDOMPane fRoot{}, fFrameset{}, fPane{};
    TPageOutline fOutline{};
    int32_t fTabWidth = 8;
    TJSContext* fContext = nullptr;
    TJSThread fSetup{};
    TDOMBind fBind{};
    bool fBound = false;
    tova_pix fBodyItem = 0, fDivItem = 0;
};

// ---- Attributes ---------------------------------------------------------------------------------
TEST_F(Dom0Test, TheTableFindsEachNameInOrderAndIdsAnswerToo)
{
    // The id is the index in the table and the names rise strictly, so there are no duplicates.
    // Finding a record by id and finding it by name must give the same address, because callers
    // pass the record itself around.
    const TDOMAttrRecord* previous = nullptr;
    for (int32_t id = 0; id < TOVA_DOM0_ATTR_COUNT; ++id) {
        const TDOMAttrRecord* r = DOM0_LookupAttr(nullptr, id, id);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->fToken.fID, id);
        EXPECT_EQ(DOM0_LookupAttr(r->fToken.fName, r->fToken.fLength, 0), r) << r->fToken.fName;
        if (previous) {
            EXPECT_LT(std::strcmp(previous->fToken.fName, r->fToken.fName), 0);
        }
        previous = r;
    }
    // The id just past the table gives nil. As the loop above asserts a record for each id it
    // visits, the count cannot exceed 68 without failing there.
    EXPECT_EQ(DOM0_LookupAttr(nullptr, 68, 68), nullptr);
    EXPECT_EQ(DOM0_LookupAttr("Status", 6, 0), nullptr);  // letter case counts
    EXPECT_EQ(DOM0_LookupAttr("statu", 5, 0), nullptr);
    static constexpr struct {
        const char* name;
        int32_t event;
    } kEvents[] = {{"onblur", 18}, {"onfocus", 17}, {"onload", 9}, {"onunload", 10}, {"status", -1}};
    // An attribute that is not an event handler answers -1, which status shows.
    for (const auto& e : kEvents)
        EXPECT_EQ(DOM0_EventOfAttr(DOM0_LookupAttr(e.name, int32_t(strlen(e.name)), 0)), e.event) << e.name;
}

TEST_F(Dom0Test, ScriptsReadTheLevelZeroAttributes)
{
    static const char* const kHistory[] = {"http://a.example/one", "http://b.example/News/x", "http://c.example/"};
    // Three entries with the second as the current one. Scripts see the length but not the URLs:
    // next and current read as undefined.
    fHistory = TDOMBrowserHistory{kHistory, 3, 1};
    static constexpr struct {
        const char* source;
        const char* outcome;
    } kCases[] = {
        {"navigator.appCodeName + '|' + navigator.appName + '|' + navigator.appVersion",
         "Mozilla|Talvex FullBrowser|4.08"},
        {"navigator.language + navigator.platform + '[' + navigator.userAgent + ']'", "ja-JPBREK[]"},
        {"[screen.width, screen.height, screen.availTop, screen.availLeft, screen.availWidth, screen.availHeight,"
         " screen.colorDepth, screen.pixelDepth].join()",
         "640,400,0,0,640,400,32,32"},
        {"(frames === window) + ',' + (self === window) + ',' + (window.window === self)", "true,true,true"},
        {"frames.length + ',' + window.length", "3,3"},
        {"(parent === top) + ',' + (parent.parent === top) + ',' + (top.parent === top) + ',' + (top.top === top)",
         "false,true,true,true"},
        {"history.length + ',' + typeof history.next + ',' + typeof history.current", "3,undefined,undefined"},
        {"closed + ',' + typeof pageXOffset + ',' + typeof toolbar.visible", "false,undefined,undefined"},
        {"innerWidth + 'x' + innerHeight + ',' + typeof outerWidth + typeof screenX", "230x310,undefinedundefined"},
        {"opener + ',' + typeof crypto", "null,undefined"},
        {"String(document) + (document === window.document) + document.nodeType", "[object HTMLDocument]true9"},
        {"document.firstChild.parentNode === document", "true"},  // one object per document
        {"String(location) + '|' + location.search + '|' + location.pathname + '|' + location.host",
         "http://a.example/dir/page.html?q=1|?q=1|/dir/page.html|a.example"},
        {"String(locationbar) + String(statusbar) + String(history) + String(screen)",
         "[object Bar][object Bar][object History][object Screen]"},
        {"(menubar === menubar) + ',' + (menubar === toolbar)", "true,false"},
        {"'[' + name + '][' + status + '][' + defaultStatus + ']'", "[][][]"},
        {"navigator.plugins.length + ',' + navigator.mimeTypes.length", "0,0"},
        {"[alert.length, prompt.length, setTimeout.length, moveTo.length, find.length, toString.length].join()",
         "1,1,6,2,3,0"},
        {"document.write('a', 'b'); 1", "1"},
    };
    // The cases share one global object, but these sources do not store into it, so their order
    // does not matter.
    for (const auto& c : kCases)
        EXPECT_EQ(Run(c.source), c.outcome) << c.source;
}

TEST_F(Dom0Test, ScriptsWriteTheLevelZeroAttributes)
{
    static constexpr struct {
        const char* source;
        const char* outcome;
    } kCases[] = {
        {"name = 'main'; name + ',' + window.name", "main,main"},
        {"parent.name = 'set'; '[' + parent.name + ']'", "[]"},  // a frameset keeps its name
        {"status = 'busy'; defaultStatus = 7; status + defaultStatus + top.status", "busy7busy"},
        {"innerWidth = 5; innerWidth", "230"},
        {"navigator.appName = 'x'; navigator.appName", "Talvex FullBrowser"},
        {"var f = function () { return 4; }; onload = f; (onload === f) + ',' + onload()", "true,4"},
    };
    // These cases do depend on their order and on each other's leftovers: name and status keep the
    // values written here, and the checks after the loop read them from the window and browser
    // records.
    for (const auto& c : kCases)
        EXPECT_EQ(Run(c.source), c.outcome) << c.source;
    // The status belongs to the window record shared by the three panes, which is why top.status
    // reads back what the frame wrote. The name is kept per pane, and the frameset's stays unset.
    EXPECT_EQ(std::string(fWindow.fStatus), "busy");
    EXPECT_TRUE(TFixedString_EqualsSS(fBrowser[2].fWindowName, "main", 4));
    EXPECT_FALSE(fBrowser[1].fWindowName);
    // The window's handler is the page's load listener.
    const TDOMPageListener* listener = TDOMPane_FindListener(&fPane, tova_pix_nil, TOVA_DOM_EVENT_LOAD, tova_false);
    ASSERT_NE(listener, nullptr);
    EXPECT_NE(listener->fFunction, 0u);
}

TEST_F(Dom0Test, LocationWritesReachTheBrowsersLoadCommand)
{
    static constexpr struct {
        const char* source;
        const char* url;
        uint32_t flags;
    } kCases[] = {
        {"location = 'other.html'", "http://a.example/dir/other.html", TOVA_DOM_LOAD_SCRIPT},
        {"location.href = '/root.html'", "http://a.example/root.html", TOVA_DOM_LOAD_SCRIPT},
        {"location.hash = 'part'", "http://a.example/dir/page.html?q=1#part", TOVA_DOM_LOAD_SCRIPT},
        {"location.search = '?z'", "http://a.example/dir/page.html?z", TOVA_DOM_LOAD_SCRIPT},
        {"location.assign('a.html')", "http://a.example/dir/a.html", TOVA_DOM_LOAD_SCRIPT},
        {"location.replace('b.html')", "http://a.example/dir/b.html", TOVA_DOM_LOAD_SCRIPT | TOVA_DOM_LOAD_REPLACE},
        {"location.reload(true)", "http://a.example/dir/page.html?q=1",
         TOVA_DOM_LOAD_SCRIPT | TOVA_DOM_LOAD_RELOAD_FORCED},
        {"location.reload(false)", "http://a.example/dir/page.html?q=1", TOVA_DOM_LOAD_SCRIPT | TOVA_DOM_LOAD_RELOAD},
        {"top.location = 'x.html'", "http://a.example/dir/x.html", TOVA_DOM_LOAD_SCRIPT},
    };
    // Each write has to give exactly one load command. The base for a relative URL is the calling
    // page even when another pane is the target, so top.location = 'x.html' asks for /dir/x.html
    // although the top page lies in the root directory.
    for (const auto& c : kCases) {
        gCommands.clear();
        Run(c.source);
        ASSERT_EQ(gCommands.size(), 1u) << c.source;
        EXPECT_EQ(gCommands[0].fWhat, "load");
        EXPECT_EQ(gCommands[0].fText, c.url) << c.source;
        EXPECT_EQ(gCommands[0].fText2, fPane.fURL) << c.source;  // the calling page refers
        EXPECT_EQ(gCommands[0].fFlags, c.flags) << c.source;
        EXPECT_EQ(gCommands[0].fOrigin, TOVA_DOM_ORIGIN_PAGE);
    }
    // A pane that shows nothing builds the new URL from the calling page's.
    fFrameset.fURL = nullptr;
    gCommands.clear();
    Run("parent.location.hash = 'x'");
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0].fText, "http://a.example/dir/page.html?q=1#x");
    // A window in the in-place mode loads into the pane itself.
    fWindow.fFlags = TOVA_DOM_WINDOW_IN_PLACE;
    gCommands.clear();
    Run("location = 'here.html'");
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0].fWhat, "in place");
    EXPECT_EQ(gCommands[0].fText, "http://a.example/dir/here.html");
    fWindow.fFlags = 0;
    // A page that hides its URL shows none and is not reloaded.
    fPane.fFlags |= TOVA_DOM_PANE_HIDDEN_URL;
    gCommands.clear();
    EXPECT_EQ(Run("location.reload(); '[' + location.href + location.hash + ']'"), "[]");
    EXPECT_TRUE(gCommands.empty());
}

TEST_F(Dom0Test, PluginAndMimeTypeEntriesReadTheHostsLists)
{
    // MIME types are numbered across the plug-ins in list order: 0 and 1 come from the first
    // plug-in and 2 from the second, so two plug-ins give three MIME types. The second entry is
    // flagged as having no plug-in and is expected to read null for enabledPlugin.
    static const TPluginHostMimeType kFlash[] = {{"application/x-shock", "Shock", "swf", 0},
                                                 {"application/x-wave", nullptr, "spl", TOVA_PLUGINHOST_MIME_NO_PLUGIN}};
    static const TPluginHostMimeType kPdf[] = {{"application/pdf", "Documents", "pdf", 0}};
    static const TPluginHostPlugin kPlugins[] = {{"np1.dll", "Shock", "Shock player", kFlash, 2},
                                                 {"np2.dll", "Reader", nullptr, kPdf, 1}};
    fPluginList = TPluginHostList{kPlugins, 2, 0, tova_false};
    {
        // The entries as the arrays' indexes make them (under the arrays).
        TJSThread* thr = Start("0");
        ASSERT_NE(thr, nullptr);
        const TJSObject global = TJSContext_GlobalObject(fContext);
        TDOMValue navigator, plugins, mimes;
        ASSERT_TRUE(TJSObject_GetCS(thr, global, "navigator", &navigator));
        ASSERT_TRUE(TJSObject_GetCS(thr, TJSObject(navigator.fWord1), "plugins", &plugins));
        ASSERT_TRUE(TJSObject_GetCS(thr, TJSObject(navigator.fWord1), "mimeTypes", &mimes));
        static constexpr struct {
            const char* name;
            int32_t index;
            int32_t type;
        } kObjects[] = {{"p1", 1, TOVA_DOM0_PLUGIN}, {"m0", 0, TOVA_DOM0_MIMETYPE}, {"m1", 1, TOVA_DOM0_MIMETYPE},
                        {"m2", 2, TOVA_DOM0_MIMETYPE}, {"m9", 0, -1}};
        for (const auto& o : kObjects) {
            TDOMValue v;
            // m9: a MIME type made under the window, outside any array.
            const TJSObject parent = o.type < 0                   ? global
                                     : o.type == TOVA_DOM0_PLUGIN ? TJSObject(plugins.fWord1)
                                                                  : TJSObject(mimes.fWord1);
            ASSERT_TRUE(TDOMBind_NewIndexedObj(&fBind, thr, parent, o.index, tova_true,
                                               o.type < 0 ? TOVA_DOM0_MIMETYPE : o.type, &v));
            ASSERT_TRUE(TJSObject_DefineProperty(thr, global, o.name, int32_t(strlen(o.name)), &v, 0));
        }
        TJSThread_Finalize(thr);
    }
    // Objects are compared by identity as well as by text: the plug-in reached from m2 is the very
    // object p1, and m9 gives the same plug-in object on two reads. A null description reads as an
    // empty string, and a write to name changes nothing.
    static constexpr struct {
        const char* source;
        const char* outcome;
    } kCases[] = {
        {"navigator.plugins.length + ',' + navigator.mimeTypes.length", "2,3"},
        {"p1.name + '|' + p1.filename + '|[' + p1.description + ']|' + p1.length", "Reader|np2.dll|[]|1"},
        {"m0.type + '|' + m0.description + '|' + m0.suffixes + '|' + m1.description.length", "application/x-shock|Shock|swf|0"},
        {"m0.enabledPlugin.name + ',' + m1.enabledPlugin + ',' + m2.enabledPlugin.filename", "Shock,null,np2.dll"},
        {"p1.name = 'Mine'; p1.name", "Reader"},
        {"(m2.enabledPlugin === p1) + ',' + (m0.enabledPlugin === p1)", "true,false"},
        {"m9.enabledPlugin.name + ',' + (m9.enabledPlugin === m9.enabledPlugin)", "Shock,true"},
        {"String(p1) + String(m0) + String(navigator.plugins)", "[object Plugin][object MimeType][object PluginArray]"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Run(c.source), c.outcome) << c.source;
    // The refresh shows in the host's own list record, which counts the calls and remembers the
    // argument.
    Run("navigator.plugins.refresh(true)");
    EXPECT_EQ(fPluginList.fRefreshes, 1);
    EXPECT_TRUE(fPluginList.fLastReload);
}

TEST_F(Dom0Test, UnsupportedAttributesReportAndGiveNoValue)
{
    // Reading through typeof gives "undefined" without an error, so the message is the sole sign
    // of an unsupported attribute. Exactly one is expected; more would mean that the attribute was
    // evaluated repeatedly.
    for (const char* source : {"pageXOffset", "history.next", "toolbar.visible", "crypto", "outerHeight"}) {
        gLevels.clear();
        EXPECT_EQ(Run(std::string("typeof ") + source), "undefined") << source;
        EXPECT_EQ(std::count(gLevels.begin(), gLevels.end(), TOVA_DOM_MSG_NO_ATTRIBUTE), 1) << source;
    }
    gTraces.clear();
    Run("status = 'a'; onload");
    // One write of status and one read of onload, each leaving one trace with exactly this text.
    EXPECT_EQ(std::count(gTraces.begin(), gTraces.end(), "Window.status, DOMBind::attribute DOM0_RWAttr_DOMString"), 1);
    EXPECT_EQ(std::count(gTraces.begin(), gTraces.end(), "DOMBind::attribute DOM0_RWAttr_DOMFunction_script"), 1);
}

TEST_F(Dom0Test, ClosedFollowsTheWindowRecordAndDocumentWaitsForItsRequest)
{
    TJSThread* thr = Start("0");
    ASSERT_NE(thr, nullptr);
    const TJSObject global = TJSContext_GlobalObject(fContext);
    const TDOMAttrRecord* closed = DOM0_LookupAttr("closed", 6, 0);
    TDOMValue v;
    // The attribute routine is called directly, so that closed can still be read after the pane
    // has been invalidated, without running a script in a window that has gone.
    ASSERT_TRUE(closed->fRoutine(&fBind, thr, global, closed, &v, TOVA_DOM_ATTR_GET));
    EXPECT_EQ(Show(v), "false");
    TDOMBind_ClassInvalidatePane(&fClass, &fPane, 1);
    ASSERT_TRUE(closed->fRoutine(&fBind, thr, global, closed, &v, TOVA_DOM_ATTR_GET));
    EXPECT_EQ(Show(v), "true");
    TJSThread_Finalize(thr);

    // A frame whose document is still on its way makes the reading script wait.
    fBound = false;
    TDOMBind_Finalize(&fBind);
    fPane.fOutline = nullptr;
    fBrowser[2].fRequestUnderWay = tova_true;
    fSetup = TJSThread{};
    fSetup.fClass = fEngine;
    fSetup.fContext = fContext;
    fBound = TDOMBind_PageEngineNew(&fBind, &fClass, fContext, &fPane, &fSetup);
    ASSERT_TRUE(fBound);
    thr = Start("typeof document");
    ASSERT_NE(thr, nullptr);
    // With no outline and a request under way the script blocks in the read of document. Once the
    // request is over and there is still no outline, the read gives null, for which typeof says
    // "object".
    EXPECT_EQ(Step(thr, 3), "waiting");
    fBrowser[2].fRequestUnderWay = tova_false;
    EXPECT_EQ(Step(thr), "object");  // null
    TJSThread_Finalize(thr);
    EXPECT_EQ(Run("document + ',' + frames.length"), "null,0");
}

TEST_F(Dom0Test, AllocationFailuresFailTheAccessAndLeaveNothing)
{
    TJSThread* thr = Start("0");
    ASSERT_NE(thr, nullptr);
    const TJSObject global = TJSContext_GlobalObject(fContext);
    TDOMValue text;
    TJSValue_SetString(&text, TJSString_New("seen", 4), 4);
    static constexpr struct {
        const char* name;
        int32_t mode;
    } kCases[] = {{"name", TOVA_DOM_ATTR_PUT}, {"status", TOVA_DOM_ATTR_PUT}, {"status", TOVA_DOM_ATTR_GET},
                  {"location", TOVA_DOM_ATTR_GET}, {"length", TOVA_DOM_ATTR_GET}, {"appName", TOVA_DOM_ATTR_GET},
                  {"top", TOVA_DOM_ATTR_GET}};
    for (const auto& c : kCases) {
        const TDOMAttrRecord* record = DOM0_LookupAttr(c.name, int32_t(strlen(c.name)), 0);
        ASSERT_NE(record, nullptr);
        TDOMValue v;
        const int failed = Tova2FailEachAllocation(
            [&] {
                // An error left from the previous attempt would make this one look failed, so it
                // is cleared first.
                TJSThread_ClearError(thr);
                TDOMValue* value = c.mode == TOVA_DOM_ATTR_PUT ? &text : &v;
                // The value starts as null and must be undefined after a failed read. That proves
                // the routine set it on the way out and did not leave what the caller had put
                // there.
                if (c.mode == TOVA_DOM_ATTR_GET)
                    TJSValue_SetNull(&v);
                const bool done = record->fRoutine(&fBind, thr, global, record, value, c.mode) != 0 &&
                                  !TJSThread_HasMemoryError(thr);
                if (!done && c.mode == TOVA_DOM_ATTR_GET) {
                    EXPECT_EQ(v.fKind, JS_PRM_UNDEFINED) << c.name;
                }
                // A failed write keeps what was there.
                if (!done && c.mode == TOVA_DOM_ATTR_PUT) {
                    // Neither name nor status has a value before its write case, so "keeps what
                    // was there" means still empty. The ordering of the cases matters: status is
                    // written before it is read.
                    EXPECT_EQ(std::strcmp(c.name, "name") == 0 ? bool(fBrowser[2].fWindowName) : fWindow.fStatus != nullptr,
                              false)
                        << c.name;
                }
                if (done && c.mode == TOVA_DOM_ATTR_GET)
                    TJSValue_Release(&v);
                return done;
            },
            [] {}, [] {});
        // A count of 0 would mean that no attempt failed, and then the case would have tested no
        // failure path.
        EXPECT_GT(failed, 0) << c.name;
    }
    EXPECT_TRUE(TFixedString_EqualsSS(fBrowser[2].fWindowName, "seen", 4));
    EXPECT_STREQ(fWindow.fStatus, "seen");
    TJSValue_Release(&text);
    TJSThread_ClearError(thr);
    TJSThread_Finalize(thr);
}

// ---- Timers -------------------------------------------------------------------------------------
class Dom0TimerTest : public Dom0Test {
protected:
    // One progress step: the page's scripts, then one timer step.
    int32_t Progress()
    {
        // The order shapes the tests below: a timer step starts the code of a due timer, and that
        // code runs in the class run of the next call. One due timer thus takes two calls to show
        // its effect. The result is the time until the next timer, or INT32_MAX when there is
        // none.
        TJSClass_Run(fEngine, 100, -1);
        return TDOMBind_TimerStep(&fClass);
    }
};

TEST_F(Dom0TimerTest, AZeroTimerRunsOnceAMillisecondHasPassed)
{
    EXPECT_EQ(TDOMBind_TimerStep(&fClass), INT32_MAX);
    // The script's value is the sum of the ids: 1 + 2 = 3. Further down the third timer gets id 3
    // although the first has gone, so ids are not handed out again.
    EXPECT_EQ(Run("var n = 0; setTimeout('n++', 0) + setTimeout('n++', 50)"), "3");  // ids 1 and 2
    EXPECT_EQ(Progress(), 0);  // no time passed: nothing due yet
    EXPECT_EQ(Run("n"), "0");
    // One millisecond makes the zero timer due. The first call starts it; the second runs and
    // retires it and then reports 50 - 1 = 49 for the other timer.
    TovaTestClock::Advance(1);
    Progress();  // started
    EXPECT_EQ(Progress(), 49);  // ran and retired
    EXPECT_EQ(Run("n"), "1");
    EXPECT_EQ(fSettings.fTimerCount, 1);
    EXPECT_EQ(Run("setTimeout(function () { n += 10; }, 0)"), "3");
}

TEST_F(Dom0TimerTest, TwoDueTimersRunOnTwoStepsTheMoreOverdueFirst)
{
    Run("var log = ''; setTimeout(\"log += 'a'\", 5); setTimeout(function () { log += 'b'; }, 2)");
    // At 10 ms the timer set for 2 is 8 ms late and the one set for 5 is 5 ms late, so 'b' goes
    // first although it was set last. One step starts one timer, hence the three calls before both
    // letters are in the log.
    TovaTestClock::Advance(10);
    Progress();
    EXPECT_EQ(Run("log"), "");
    Progress();
    EXPECT_EQ(Run("log"), "b");
    Progress();
    EXPECT_EQ(Run("log"), "ba");
    EXPECT_EQ(fSettings.fTimerCount, 0);
    EXPECT_EQ(Progress(), INT32_MAX);
}

TEST_F(Dom0TimerTest, IntervalsRepeatAndClearingTouchesOnlyTheNamedTimer)
{
    Run("var n = 0, m = 0; var a = setInterval('n++', 10); var b = setInterval('m++', 10);"
        "var c = setInterval('clearInterval(c)', 10)");
    EXPECT_EQ(fSettings.fTimerCount, 3);
    // Nine steps of 4 ms make 36 ms, enough for the intervals of 10 to come round several times.
    // The third clears itself from inside its own code, which must not pull the record away while
    // that code runs.
    for (int32_t i = 0; i < 9; ++i) {
        TovaTestClock::Advance(4);
        Progress();
    }
    EXPECT_EQ(fSettings.fTimerCount, 2);  // c went when its code ended
    // clearTimeout also takes ids made by setInterval, and an id that does not exist is ignored
    // without touching the other timers.
    EXPECT_EQ(Run("clearTimeout(b); clearTimeout(99); typeof clearTimeout(a)"), "undefined");
    // A record whose code runs goes with the step that retires it.
    TovaTestClock::Advance(4);
    Progress();
    Progress();
    EXPECT_EQ(fSettings.fTimerCount, 0);
    EXPECT_EQ(Run("n > 0 && m > 0"), "true");
    // The counters are noted after both timers have gone; letting 50 ms more pass must leave them
    // as they are.
    const std::string counted = Run("n + ',' + m");
    TovaTestClock::Advance(50);
    Progress();
    Progress();
    EXPECT_EQ(Run("n + ',' + m"), counted);
}

TEST_F(Dom0TimerTest, TooFewArgumentsAndFrozenPanesRunNothing)
{
    gMessages.clear();
    // A call without its delay, or without an id to clear, gives undefined, leaves one message and
    // creates no timer.
    EXPECT_EQ(Run("typeof setTimeout('x') + typeof clearTimeout()"), "undefinedundefined");
    EXPECT_EQ(std::count(gMessages.begin(), gMessages.end(), "setInterval(), setTimeout()"), 1);
    EXPECT_EQ(std::count(gMessages.begin(), gMessages.end(), "clearInterval(), clearTimeout()"), 1);
    EXPECT_EQ(fSettings.fTimerCount, 0);
    Run("var n = 0; setTimeout('n++', 1)");
    // Freezing stops the timer's clock and not just its start. The 5 ms that pass while the pane
    // is frozen are not charged to the timer, so after thawing it still needs its 1 ms and runs
    // only after the clock moves again.
    fPane.fFlags |= TOVA_DOM_PANE_FROZEN;
    TovaTestClock::Advance(5);
    Progress();
    Progress();
    EXPECT_EQ(Run("n"), "0");
    fPane.fFlags &= ~TOVA_DOM_PANE_FROZEN;
    Progress();
    EXPECT_EQ(Run("n"), "0");  // frozen time does not count
    TovaTestClock::Advance(2);
    Progress();
    Progress();
    EXPECT_EQ(Run("n"), "1");
}

TEST_F(Dom0TimerTest, TimerCodeLoadsWithTheTimersOrigin)
{
    Run("setTimeout(\"location = 'later.html'\", 0)");
    TovaTestClock::Advance(1);
    Progress();
    Progress();
    // The URL is resolved as for a page script, but the origin says that a timer's code asked for
    // the load.
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0].fText, "http://a.example/dir/later.html");
    EXPECT_EQ(gCommands[0].fOrigin, TOVA_DOM_ORIGIN_TIMER);
}

TEST_F(Dom0TimerTest, ATimerOrDialogThatRunsOutOfMemoryLeavesNothing)
{
    Run("var n = 0");
    static constexpr struct {
        const char* source;
        bool answer;
    } kCases[] = {{"setTimeout('n++', 5)", false}, {"setInterval(function () {}, 5)", false},
                  {"confirm('q')", true}, {"prompt('q', 'd')", true}, {"alert(1)", true}};
    for (const auto& c : kCases) {
        // Temporary objects are collected before the case and after each attempt, so that garbage
        // from one attempt does not change which allocations the next one makes.
        TJSGC_CollectTemporary(fEngine);
        const int failed = Tova2FailEachAllocation(
            [&] {
                // Done when the call answered without the memory error (reading
                // the answer as text would allocate on its own).
                TJSThread* thr = Start(c.source);
                int32_t r = thr ? TJSThread_RunSlice(thr, 1000) : kTJSSlice_NoMemory;
                // A dialog call blocks once it has been posted. It is answered on the spot and
                // given a second slice, so that allocations made while taking the answer are
                // failed as well.
                if (r == kTJSSlice_WouldBlock && c.answer) {
                    TDOMBind_DialogAnswered(&fBind, 1, "x", 1);
                    r = TJSThread_RunSlice(thr, 1000);
                }
                const bool done = thr && r == 0 && !TJSThread_HasMemoryError(thr) && thr->fCType != JS_C_THROW;
                if (thr)
                    TJSThread_Finalize(thr);
                // An attempt that failed after posting can leave its dialog behind, which would
                // make the next attempt wait for it.
                TDOMBind_AbandonDialog(&fBind);
                TJSGC_CollectTemporary(fEngine);
                return done;
            },
            [] {}, [] {});
        EXPECT_GT(failed, 0) << c.source;
        // The attempt that succeeded leaves its timer in place. Removing it and setting the next
        // id back to 1 gives the following case the same start.
        TDOMBind_RemoveTimers(&fClass, &fBind);
        fSettings.fNextTimerId = 1;
    }
}

// ---- Dialogs and windows ------------------------------------------------------------------------
TEST_F(Dom0Test, DialogsWaitForTheBrowsersAnswer)
{
    // A nonzero answer means that the dialog was accepted. For a prompt the text counts then, even
    // when it is empty, which gives a string of length 0; a cancelled prompt gives null. The
    // message is converted to text, so confirm(1 + 1) asks "2".
    static constexpr struct {
        const char* source;
        int32_t kind;
        const char* message;
        intptr_t answer;
        const char* text;
        const char* outcome;
    } kCases[] = {
        {"alert('hi')", TOVA_DOM_DIALOG_ALERT, "hi", 0, nullptr, "undefined"},
        {"confirm('sure?')", TOVA_DOM_DIALOG_CONFIRM, "sure?", 1, nullptr, "true"},
        {"confirm(1 + 1)", TOVA_DOM_DIALOG_CONFIRM, "2", 0, nullptr, "false"},
        {"prompt('name', 'me')", TOVA_DOM_DIALOG_PROMPT, "name", 1, "typed", "typed"},
        {"typeof prompt('name')", TOVA_DOM_DIALOG_PROMPT, "name", 0, nullptr, "object"},  // cancelled: null
        {"prompt('name', 'x').length", TOVA_DOM_DIALOG_PROMPT, "name", 1, "", "0"},
    };
    for (const auto& c : kCases) {
        gCommands.clear();
        TJSThread* thr = Start(c.source);
        ASSERT_NE(thr, nullptr);
        EXPECT_EQ(Step(thr, 3), "waiting") << c.source;
        // The waiting call is entered again by the second round of slices, and the single recorded
        // command shows that it does not post its dialog twice.
        EXPECT_EQ(Step(thr, 3), "waiting") << c.source;
        ASSERT_EQ(gCommands.size(), 1u) << c.source;
        EXPECT_EQ(gCommands[0].fNumber, c.kind);
        EXPECT_EQ(gCommands[0].fText, c.message);
        EXPECT_TRUE(TDOMBind_IsWaitForDialog(&fBind));
        TDOMBind_DialogAnswered(&fBind, c.answer, c.text, c.text ? int32_t(strlen(c.text)) : 0);
        EXPECT_FALSE(TDOMBind_IsWaitForDialog(&fBind));
        EXPECT_EQ(Step(thr), c.outcome) << c.source;
        TJSThread_Finalize(thr);
        // Once the script has taken its answer, nothing may remain in the settings' list of
        // dialogs.
        EXPECT_EQ(fSettings.fDialogs, nullptr);
    }
    EXPECT_EQ(gCommands[0].fText2, "x");  // the default text
}

TEST_F(Dom0Test, ASecondDialogWaitsForTheFirstAndMissingArgumentsAnswerAtOnce)
{
    TJSThread* first = Start("alert('one')");
    TJSThread* second = Start("confirm('two')");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Step(first, 2), "waiting");
    EXPECT_EQ(Step(second, 2), "waiting");
    // One dialog per set of bindings is open at a time, so the second script waits without having
    // posted anything.
    ASSERT_EQ(gCommands.size(), 1u);
    TDOMBind_DialogAnswered(&fBind, 0, nullptr, 0);
    // The second script runs first here and must not take an answer meant for the other. Its own
    // dialog is posted after the first script has collected the answer and freed the place.
    EXPECT_EQ(Step(second, 2), "waiting");  // the answer is the first one's
    EXPECT_EQ(Step(first), "undefined");
    EXPECT_EQ(Step(second, 2), "waiting");
    ASSERT_EQ(gCommands.size(), 2u);
    EXPECT_EQ(gCommands[1].fText, "two");
    TDOMBind_DialogAnswered(&fBind, 1, nullptr, 0);
    EXPECT_EQ(Step(second), "true");
    TJSThread_Finalize(first);
    TJSThread_Finalize(second);

    gCommands.clear();
    gLevels.clear();
    // Without arguments nothing is posted and the scripts do not wait: confirm gives true, and the
    // other two give undefined. A refused dialog below differs, with false and null as for a
    // dismissed one.
    EXPECT_EQ(Run("confirm() + ',' + alert() + ',' + prompt()"), "true,undefined,undefined");
    EXPECT_TRUE(gCommands.empty());
    EXPECT_EQ(std::count(gLevels.begin(), gLevels.end(), TOVA_DOM_MSG_FEW_ARGUMENTS), 3);
    // A browser that cannot take the dialog: the script goes on as if it was dismissed.
    gRefusePosting = true;
    EXPECT_EQ(Run("confirm('q') + ',' + prompt('p') + ',' + alert('a')"), "false,null,undefined");
}

TEST_F(Dom0Test, OpenReusesANamedPaneOrWaitsForTheNewWindow)
{
    // The root pane is given the name that the script opens, so the call loads into that pane and
    // returns its window at once, without a wait or an open command.
    fBrowser[0].fWindowName = FixedString_NewCS("main");
    EXPECT_EQ(Run("open('n.html', 'main') === top"), "true");
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0].fWhat, "load");
    EXPECT_EQ(gCommands[0].fText, "http://a.example/dir/n.html");

    gCommands.clear();
    TJSThread* thr = Start("var w = open('new.html', 'fresh', 'width=1'); w === parent");
    ASSERT_NE(thr, nullptr);
    EXPECT_EQ(Step(thr, 2), "waiting");
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0].fWhat, "open");
    EXPECT_EQ(gCommands[0].fText, "http://a.example/dir/new.html");
    EXPECT_EQ(gCommands[0].fText2, "fresh|width=1");
    EXPECT_EQ(gCommands[0].fNumber, 8);
    // The answer to an open is the new pane's address passed as an integer. Using the frameset's
    // pane lets the script confirm the result by comparing it with parent.
    TDOMBind_DialogAnswered(&fBind, reinterpret_cast<intptr_t>(&fFrameset), nullptr, 0);
    EXPECT_EQ(Step(thr), "true");
    TJSThread_Finalize(thr);

    gCommands.clear();
    gLevels.clear();
    thr = Start("open()");
    ASSERT_NE(thr, nullptr);
    EXPECT_EQ(Step(thr, 2), "waiting");
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0].fText, "-");  // no content request
    EXPECT_EQ(std::count(gLevels.begin(), gLevels.end(), TOVA_DOM_MSG_FEW_ARGUMENTS), 1);
    // An answer of 0 means that no window was made, and open then returns null.
    TDOMBind_DialogAnswered(&fBind, 0, nullptr, 0);
    EXPECT_EQ(Step(thr), "null");
    TJSThread_Finalize(thr);
}


TEST_F(Dom0Test, ANewWindowWithoutItsObjectIsHandedBackToTheHost)
{
    // The list is static because a lambda without captures is needed for the plain procedure
    // pointer, and such a lambda can reach statics but not locals.
    static std::vector<void*> told;
    told.clear();
    TDOMBrowserWindow opened{};
    // The handle is the record's own address, so the check below can tell that the host got back
    // exactly the window it had opened.
    opened.fHostHandle = &opened;
    opened.fNoWindowObject = [](void* handle) { told.push_back(handle); };
    TDOMPaneBrowser browser{};
    browser.fWindow = &opened;
    TDOMPane made{};
    made.fURL = "http://a.example/dir/new.html";
    made.fBrowser = &browser;
    // The answered open with allocation attempt n failing: the script's outcome.
    auto open_failing_at = [&](int n) {
        TJSThread* thr = Start("open('new.html') ? 'window' : 'none'");
        EXPECT_NE(thr, nullptr);
        if (!thr)
            return std::string("no state");
        EXPECT_EQ(Step(thr, 2), "waiting");
        // The answer is in place before the failure is armed, so n counts just the allocations
        // made while the script takes the answer and builds the window's object. Arming with 0
        // turns the failure off again.
        TDOMBind_DialogAnswered(&fBind, reinterpret_cast<intptr_t>(&made), nullptr, 0);
        TovaFailAllocationAt(n);
        const std::string outcome = Step(thr);
        TovaFailAllocationAt(0);
        TJSThread_Finalize(thr);
        TDOMBind_AbandonDialog(&fBind);  // a run that failed before taking the answer leaves it
        return outcome;
    };
    bool refused = false;
    // It is not known which allocation belongs to the window's object, so n rises until the host
    // is told. An outcome of "window" means that n lies past the allocations that matter, and the
    // flag then decides the test.
    for (int n = 1; n < 64 && !refused; ++n) {
        told.clear();
        const std::string outcome = open_failing_at(n);
        refused = !told.empty();
        if (refused) {
            EXPECT_EQ(told, std::vector<void*>{&opened});
            EXPECT_EQ(outcome, "memory error");
        } else if (outcome == "window") {
            break;  // the failure came too late to reach the window's object
        }
    }
    EXPECT_TRUE(refused);
    // A host without the procedure: the script still learns of the failure.
    opened.fNoWindowObject = nullptr;
    // The same walk with a nil procedure: each n before the first success must end in a memory
    // error, and the absent procedure must not be called.
    for (int n = 1; n < 64; ++n) {
        const std::string outcome = open_failing_at(n);
        if (outcome == "window")
            break;
        EXPECT_EQ(outcome, "memory error");
    }
}

TEST_F(Dom0Test, AScriptURLGoesOutInTheCallingDocumentsSet)
{
    // The script's texts are UTF-8: a Latin e with acute, a hiragana a.
    static constexpr struct {
        int32_t charset;
        const char* query;
        const char* url;
    } kCases[] = {
        {TOVA_CHARSET_UTF_8, "\xC3\xA9", "http://a.example/dir/a.html?q=%C3%A9"},
        {TOVA_CHARSET_ISO_8859_1, "\xC3\xA9", "http://a.example/dir/a.html?q=%E9"},
        {TOVA_CHARSET_SHIFT_JIS, "\xE3\x81\x82", "http://a.example/dir/a.html?q=%82%A0"},
    };
    for (const auto& c : kCases) {
        fOutline.fCharSet = c.charset;
        for (const char* call : {"location = '", "open('"}) {
            // Both ways of asking for a URL are tried with the same text; the open gets an empty
            // name as its second argument, and the quote and bracket are closed to match.
            const std::string text = std::string(call) + "a.html?q=" + c.query + "'" + (call[0] == 'o' ? ", '')" : "");
            gCommands.clear();
            TJSThread* thr = Start(text);
            ASSERT_NE(thr, nullptr);
            Step(thr, 2);
            TJSThread_Finalize(thr);
            // The open is still waiting when its thread is finalized, so its dialog has to be
            // abandoned or the next open would be held up.
            TDOMBind_AbandonDialog(&fBind);
            ASSERT_EQ(gCommands.size(), 1u) << text;
            EXPECT_EQ(gCommands[0].fText, c.url) << c.charset << " " << call;
        }
    }
    // A calling page without its document yet sends the query in US-ASCII.
    gCommands.clear();
    TPageOutline* outline = fPane.fOutline;
    fPane.fOutline = nullptr;
    TJSThread* thr = Start("0");
    ASSERT_NE(thr, nullptr);
    // The loader is called directly because a script in a pane without its document would first
    // have to find its location object. The final 10 is the length of "b.html?q=a".
    EXPECT_EQ(TDOMBind_LoadURL(thr, 0, &fPane, &fPane, fPane.fURL, 0, "b.html?q=a", 10), 1);
    TJSThread_Finalize(thr);
    fPane.fOutline = outline;
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0].fText, "http://a.example/dir/b.html?q=a");
}

// ---- Navigation and the rest ----------------------------------------------------------------------
TEST_F(Dom0Test, HistoryMovesReachTheBrowser)
{
    const char* kHistory[] = {"http://a.example/first", "http://x.example/NEWS/1", "http://a.example/news",
                              "http://a.example/now", "http://b.example/"};
    // Five entries with index 3 as the current one: three steps back and one forward exist. The
    // record points at the array and does not copy it, so the replacement of the first entry below
    // is seen by the scripts.
    fHistory = TDOMBrowserHistory{kHistory, 5, 3};
    static constexpr struct {
        const char* source;
        const char* command;  // nil: none
        const char* move;
    } kCases[] = {
        {"history.back()", "history", "-1"},
        {"back()", "history", "-1"},
        {"history.forward()", "history", "1"},
        {"history.go(-3)", "history", "-3"},
        {"history.go('news')", "history", "-2"},  // the oldest entry holding the text in any case
        {"history.go('-1')", nullptr, nullptr},   // a text searches the URLs
        {"history.go(-4)", nullptr, nullptr},     // no entry there
        {"history.go(1.5)", nullptr, nullptr},
        {"history.go('nowhere')", nullptr, nullptr},
        {"history.go()", nullptr, nullptr},
        {"history.go(Array(257).join('y'))", nullptr, nullptr},  // texts of 256 bytes and more are not searched
        {"history.go(Array(256).join('y'))", "history", "-3"},
        {"history.go(0)", "load", "http://a.example/dir/page.html?q=1"},
    };
    const std::string longest(300, 'y');
    const std::string with_longest = "http://a.example/" + longest;
    kHistory[0] = with_longest.c_str();
    for (const auto& c : kCases) {
        gCommands.clear();
        Run(c.source);
        if (!c.command) {
            EXPECT_TRUE(gCommands.empty()) << c.source;
            continue;
        }
        ASSERT_EQ(gCommands.size(), 1u) << c.source;
        EXPECT_EQ(gCommands[0].fWhat, c.command) << c.source;
        EXPECT_EQ(gCommands[0].fText, c.move) << c.source;
        if (gCommands[0].fWhat == "history") {
            EXPECT_EQ(gCommands[0].fNumber, 2);
        }
    }
}

TEST_F(Dom0Test, WindowMethodsCloseScrollStopAndStub)
{
    gLevels.clear();
    EXPECT_EQ(Run("close()"), "undefined");
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0].fWhat, "close");
    EXPECT_EQ(gCommands[0].fNumber, 2);
    EXPECT_EQ(std::count(gLevels.begin(), gLevels.end(), TOVA_DOM_MSG_METHOD), 1);
    // The first call sets the position and the second adds to it: 5 + 1 and 6 + 2. With one
    // argument, scrollTo takes 0 for the vertical position and does not keep the old one.
    Run("scroll(5, 6); scrollBy(1, 2)");
    EXPECT_EQ(fPane.fScrollX, 6);
    EXPECT_EQ(fPane.fScrollY, 8);
    Run("scrollTo(3)");
    EXPECT_EQ(fPane.fScrollX, 3);
    EXPECT_EQ(fPane.fScrollY, 0);
    Run("stop()");
    EXPECT_EQ(fBrowser[2].fStops, 1);
    EXPECT_EQ(fBrowser[2].fStopFlags, 0x80000u);
    gLevels.clear();
    EXPECT_EQ(Run("find() + ',' + navigator.javaEnabled() + ',' + navigator.taintEnabled() + ',' + moveTo(1) + ','"
                  " + print()"),
              "true,true,true,undefined,undefined");
    // Five methods are called and each leaves its method message; find and moveTo also report too
    // few arguments. Extra arguments, as in the next call, are not reported.
    EXPECT_EQ(std::count(gLevels.begin(), gLevels.end(), TOVA_DOM_MSG_FEW_ARGUMENTS), 2);  // find, moveTo
    EXPECT_EQ(std::count(gLevels.begin(), gLevels.end(), TOVA_DOM_MSG_METHOD), 5);
    gLevels.clear();
    EXPECT_EQ(Run("find('a', 1, 2)"), "true");
    EXPECT_EQ(std::count(gLevels.begin(), gLevels.end(), TOVA_DOM_MSG_FEW_ARGUMENTS), 0);
    gCommands.clear();
    // Without a home URL the call does nothing, so the same source is run again after one has been
    // set.
    Run("home()");
    EXPECT_TRUE(gCommands.empty());
    fWindow.fHomeURL = "http://home.example/";
    Run("home()");
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0].fText, "http://home.example/");
    // The fragment is kept apart from the pane's URL and joined when location becomes text: 34
    // characters plus the 4 of "#sec" make the 38 that the script reports.
    fPane.fFragment = "#sec";
    EXPECT_EQ(Run("location.toString() + ' ' + location.valueOf().length + ' ' + navigator + ' ' + history.toString()"),
              "http://a.example/dir/page.html?q=1#sec 38 [object Navigator] [object History]");
}

// ---- Level-2 style attributes --------------------------------------------------------------------
// The page layout: the div's layout item 100, the body's 101 under the root item 1.
struct Change {
    // A change is identified by two separate numbers, the property's and the style name's; for
    // color they are 18 and 23. The item tells whose style is changed.
    tova_pix fItem;
    int32_t fProperty, fName;
    std::string fText;
};
std::vector<TStyleTuple> gStyle;
std::vector<Change> gChanges;

tova_bool ReadStyle(void*, tova_pix item, TStyleTuple* buffer)
{
    // The request carries the wanted name in the buffer, and the first tuple with that name
    // answers. Styles exist for item 100 alone, so reads through the body's object find nothing.
    for (const TStyleTuple& t : gStyle)
        if (t.fName == buffer->fName && item == 100) {
            *buffer = t;
            return tova_true;
        }
    return tova_false;
}
// The body's item has the root item as its parent, which is where a write to the body's style is
// expected to go. Other items answer 0, for no parent.
tova_pix LayoutParent(void*, tova_pix item) { return item == 101 ? 1 : 0; }
void ChangeStyle(void*, tova_pix item, int32_t property, int32_t name, const char* text, int32_t length, const char*,
                 int32_t)
{
    // The text is taken by its length, as this function does not rely on a terminating zero.
    gChanges.push_back({item, property, name, std::string(text, size_t(length))});
}
const TDOMPageLayout kLayout{nullptr, ReadStyle, LayoutParent, ChangeStyle};

TStyleTuple Keyword(int32_t name, int32_t keyword)
{
    TStyleTuple t{};
    t.fName = uint8_t(name);
    t.fType = TOVA_STYLE_TUPLE_ENUM;
    t.fEnum = uint8_t(keyword);
    return t;
}
TStyleTuple Length(int32_t name, int32_t value, int32_t unit = TOVA_STYLE_UNIT_PX)
{
    TStyleTuple t{};
    t.fName = uint8_t(name);
    t.fType = TOVA_STYLE_TUPLE_INTEGER;
    t.fFlag = uint8_t(unit);
    // The enum field set to anonymous says that the value is in uObject and is not a keyword; the
    // unit goes into fFlag.
    t.fEnum = TOVA_STYLE_ENUM_ANON;
    t.uObject.fInteger = value;
    return t;
}
TStyleTuple Color(int32_t name, uint32_t color)
{
    // The base tuple supplies the name and the anonymous enum; the type and the value are then
    // replaced.
    TStyleTuple t = Length(name, 0);
    t.fType = TOVA_STYLE_TUPLE_COLOR;
    t.uObject.fColor = color;
    return t;
}

class Dom2Test : public Dom0Test {
protected:
    void SetUp() override
    {
        Dom0Test::SetUp();
        gStyle.clear();
        gChanges.clear();
        fBrowser[2].fLayout = &kLayout;
        // The layout items are written into the outline's elements. The element is copied out,
        // changed and copied back under the lock, so that the item's raw bytes are not accessed
        // through a typed pointer.
        for (auto [item, layout] : {std::pair{fDivItem, tova_pix(100)}, std::pair{fBodyItem, tova_pix(101)}}) {
            TOutlineElement element;
            void* at = TTree_LockItem(&fOutline.fTree, item);
            std::memcpy(&element, at, sizeof element);
            element.fEditorElement = layout;
            std::memcpy(at, &element, sizeof element);
            TTree_UnlockItem(&fOutline.fTree, item);
        }
        TJSThread* thr = Start("0");
        ASSERT_NE(thr, nullptr);
        const TJSObject global = TJSContext_GlobalObject(fContext);
        TDOMWindowRecord* window = TDOMObj_GetWindowPix(fEngine, global);
        // The style objects are made once and kept as the globals s, for the div, and bs, for the
        // body. The length expression gives 1 for the first name and 2 for the second.
        for (auto [name, item] : {std::pair{"s", fDivItem}, std::pair{"bs", fBodyItem}}) {
            TDOMValue v;
            ASSERT_TRUE(TDOMBind_NewStyleObj(&fBind, thr, window, item, 0, &v));
            ASSERT_TRUE(TJSObject_DefineProperty(thr, global, name, 1 + (name[1] != 0), &v, 0));
        }
        TJSThread_Finalize(thr);
    }
};

TEST_F(Dom2Test, TheTableAndTheMappingCoverTheStyleAttributes)
{
    int32_t style = 0, rows = 0;
    const TDOMAttrRecord* previous = nullptr;
    for (int32_t id = 0; id < TOVA_DOM2_ATTR_COUNT; ++id) {
        const TDOMAttrRecord* r = DOM2_LookupAttr(nullptr, 0, id);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(DOM2_LookupAttr(r->fToken.fName, r->fToken.fLength, 0), r);
        if (previous) {
            EXPECT_LT(std::strcmp(previous->fToken.fName, r->fToken.fName), 0);
        }
        previous = r;
        style += r->fRoutine == DOM2_RWAttr_DOMString_style;
        // A result of -3 means that the attribute has no row in the conversion table, so the sum
        // counts the rows that can be reached from the attributes. Equality with the row count
        // shows that no row is left over.
        rows += IdConvTable_ToNameId(r) != -3;
    }
    EXPECT_EQ(style, 122);
    EXPECT_EQ(rows, TOVA_DOM2_IDCONV_ROWS);
    EXPECT_EQ(DOM2_LookupAttr(nullptr, 0, 131), nullptr);
    EXPECT_EQ(DOM2_LookupAttr("zindex", 6, 0), nullptr);
    EXPECT_STREQ(DOM2_LookupAttr(nullptr, 0, 0)->fToken.fName, "azimuth");
    EXPECT_STREQ(DOM2_LookupAttr(nullptr, 0, 130)->fToken.fName, "zIndex");
    static constexpr struct {
        const char* name;
        // The two numberings are independent, so both are checked. A shorthand such as background
        // has a property number but no single style name, and azimuth and href have no row at all.
        int32_t property, nameId;
    } kRows[] = {{"background", 0, -1}, {"borderTopWidth", 16, 15}, {"marginRight", 33, 48}, {"bottom", 70, 19},
                 {"zIndex", 78, 81},    {"widows", 105, -2},        {"counterReset", 108, 26}, {"azimuth", -3, -3},
                 {"href", -3, -3}};
    for (const auto& r : kRows) {
        const TDOMAttrRecord* info = DOM2_LookupAttr(r.name, int32_t(strlen(r.name)), 0);
        EXPECT_EQ(IdConvTable_ToCsspId(info, nullptr), r.property) << r.name;
        EXPECT_EQ(IdConvTable_ToNameId(info), r.nameId) << r.name;
    }
}

TEST_F(Dom2Test, StyleReadsConvertTheElementsStyleToText)
{
    TStyleTuple position = Length(3, 10);
    position.fType = TOVA_STYLE_TUPLE_INTEGERPAIR;
    // A pair carries a unit for each half, so this one reads as "10px 50%".
    position.uObject.fPair = {TOVA_STYLE_UNIT_PX, TOVA_STYLE_UNIT_PERCENT, 10, 50};
    TStyleTuple decoration = Length(69, 0);
    decoration.fType = TOVA_STYLE_TUPLE_BITFLAG;
    decoration.uObject.fBits = TOVA_STYLE_TEXTDECOR_UNDERLINE | TOVA_STYLE_TEXTDECOR_BLINK;
    const TFixedString family = FixedString_NewCS("Arial");
    const TFixedString image = FixedString_NewCS("a.gif");
    TStyleTuple font = Length(32, 0);
    font.fType = TOVA_STYLE_TUPLE_STRING;
    font.uObject.fHandle = family.fId;
    TStyleTuple url = Length(2, 0);
    url.fType = TOVA_STYLE_TUPLE_URL;
    url.uObject.fHandle = image.fId;
    // Three of the four border colours are equal and the left one differs, which forces the colour
    // list to be written out in full while width and style shrink to one value. A width of -1
    // stands for "auto".
    gStyle = {Color(23, 0xFF0000), Color(1, TOVA_STYLE_NO_COLOR), Length(78, -1), Length(40, 50, TOVA_STYLE_UNIT_PERCENT),
              decoration, position, url, Keyword(29, TOVA_STYLE_ENUM_BLOCK), Keyword(4, TOVA_DOM2_KEYWORD_UNDEFINED),
              Length(15, 1), Length(16, 1), Length(17, 1), Length(18, 1), Keyword(11, TOVA_STYLE_ENUM_SOLID),
              Keyword(12, TOVA_STYLE_ENUM_SOLID), Keyword(13, TOVA_STYLE_ENUM_SOLID), Keyword(14, TOVA_STYLE_ENUM_SOLID),
              Color(7, 0), Color(8, 0), Color(9, 0), Color(10, 0x123456), Keyword(36, TOVA_STYLE_ENUM_ITALIC),
              Length(33, 12, TOVA_STYLE_UNIT_PT), Length(34, 3), Length(70, 4, TOVA_STYLE_UNIT_EM)};
    static constexpr struct {
        const char* source;
        const char* outcome;
    } kCases[] = {
        {"s.color + ' ' + s.backgroundColor", "#FF0000 transparent"},
        {"s.width + ' ' + s.height + ' ' + s.textIndent", "auto 50% 4em"},
        {"s.textDecoration + '|' + s.backgroundPosition + '|' + s.backgroundImage", "underline blink|10px 50%|url(a.gif)"},
        {"s.display + ' ' + typeof s.backgroundRepeat + ' ' + s.fontSizeAdjust", "block undefined 0"},
        {"s.borderTop + '|' + s.borderLeft", "1px solid #000000|1px solid #123456"},
        {"s.borderWidth + '|' + s.borderStyle + '|' + s.borderColor", "1px|solid|#000000 #000000 #000000 #123456"},
        {"s.border", "1px solid #000000 #000000 #000000 #123456"},
        {"typeof s.font + ',' + typeof s.margin + ',' + typeof s.azimuth + ',' + typeof s.marks", "undefined,undefined,undefined,undefined"},
        {"typeof s.clip + ',' + typeof s.zIndex + ',' + typeof bs.color", "undefined,undefined,undefined"},
        {"s.background", "transparent url(a.gif) 10px 50%"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Run(c.source), c.outcome) << c.source;
    // Adding the family completes the font shorthand, which then reads in the order style, size
    // and family.
    gStyle.push_back(font);
    EXPECT_EQ(Run("s.font + '|' + s.fontFamily"), "italic 12pt Arial|Arial");
    // The tuples hold bare handles, so the references taken when the strings were made are given
    // back by hand.
    TFixedString_ChangeRefCount(family, -1);
    TFixedString_ChangeRefCount(image, -1);
}

TEST_F(Dom2Test, EachLonghandReadsItsOwnProperty)
{
    TStyleTuple none = Keyword(26, TOVA_STYLE_ENUM_NONE);
    // The four sides get different values, so that reading a neighbour's tuple by mistake would
    // change the text. The widths run from 1 to 4 clockwise from the top, and the styles and
    // colours do the same.
    gStyle = {Keyword(0, TOVA_STYLE_ENUM_FIXED),  Length(41, -1),  Length(58, 2),
              Color(56, 0x00FF00), Keyword(57, TOVA_STYLE_ENUM_DASHED), Keyword(37, TOVA_STYLE_ENUM_SMALL_CAPS),
              Keyword(38, 0), Length(33, 9), none,
              Length(15, 1), Length(16, 2), Length(17, 3), Length(18, 4),
              Keyword(11, TOVA_STYLE_ENUM_SOLID), Keyword(12, TOVA_STYLE_ENUM_DOTTED),
              Keyword(13, TOVA_STYLE_ENUM_DASHED), Keyword(14, TOVA_STYLE_ENUM_DOUBLE),
              Color(7, 1), Color(8, 2), Color(9, 3), Color(10, 4)};
    static constexpr struct {
        const char* source;
        const char* outcome;
    } kCases[] = {
        {"s.backgroundAttachment + ' ' + s.left + ' ' + s.outlineWidth", "fixed auto 2px"},
        {"s.outline", "#00FF00 dashed 2px"},
        {"typeof s.counterReset + ',' + typeof s.font", "undefined,undefined"},
        {"s.borderWidth + '|' + s.borderStyle", "1px 2px 3px 4px|solid dotted dashed double"},
        {"s.borderColor", "#000001 #000002 #000003 #000004"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Run(c.source), c.outcome) << c.source;
    const TFixedString family = FixedString_NewCS("Mono");
    TStyleTuple font = Length(32, 0);
    font.fType = TOVA_STYLE_TUPLE_STRING;
    font.uObject.fHandle = family.fId;
    gStyle.push_back(font);
    // The optional parts appear when they are present, variant before weight before size. The
    // weight keyword tuple with enum 0 is the one that reads as "100".
    EXPECT_EQ(Run("s.font"), "small-caps 100 9px Mono");
    gStyle.push_back(Keyword(46, TOVA_STYLE_ENUM_SQUARE));
    gStyle.push_back(Keyword(45, TOVA_STYLE_ENUM_INSIDE));
    EXPECT_EQ(Run("s.listStyle"), "square inside");
    TFixedString_ChangeRefCount(family, -1);
}

TEST_F(Dom2Test, ABodyWithoutItsLayoutMakesTheScriptWait)
{
    TOutlineElement element;
    void* at = TTree_LockItem(&fOutline.fTree, fBodyItem);
    std::memcpy(&element, at, sizeof element);
    // An element without a layout item has not been laid out yet. For the body the script waits
    // and does not get undefined, so the lack of layout differs from the lack of a style.
    element.fEditorElement = 0;
    std::memcpy(at, &element, sizeof element);
    TTree_UnlockItem(&fOutline.fTree, fBodyItem);
    TJSThread* thr = Start("typeof bs.color");
    ASSERT_NE(thr, nullptr);
    EXPECT_EQ(Step(thr, 3), "waiting");
    TJSThread_Finalize(thr);
}

TEST_F(Dom2Test, FourSidesCompactAsTheyRepeat)
{
    static constexpr struct {
        int32_t top, right, bottom, left;
        const char* outcome;
    } kCases[] = {
        {5, 5, 5, 5, "5px"},         {1, 2, 1, 2, "1px 2px"},       {1, 2, 3, 2, "1px 2px 3px"},
        {1, 2, 3, 4, "1px 2px 3px 4px"}, {1, 1, 1, 2, "1px 1px 1px 2px"}, {1, 2, 2, 2, "1px 2px 2px"},
    };
    for (const auto& c : kCases) {
        gStyle = {Length(47, c.top), Length(48, c.right), Length(49, c.bottom), Length(50, c.left),
                  Length(60, c.top), Length(61, c.right), Length(62, c.bottom), Length(63, c.left)};
        EXPECT_EQ(Run("s.margin + '|' + s.padding"), std::string(c.outcome) + "|" + c.outcome) << c.outcome;
    }
    // The last tuple is the left padding. Without it the padding shorthand is undefined, while the
    // margin of the last case still reads.
    gStyle.pop_back();
    EXPECT_EQ(Run("s.margin + '|' + s.padding"), "1px 2px 2px|undefined");
}

TEST_F(Dom2Test, StyleWritesGoToTheLayoutsChangeOfStyle)
{
    // Values are passed on as text, so the number 3 arrives as "3" with no unit added; the
    // layout's side has to interpret it.
    EXPECT_EQ(Run("s.color = 'blue'; s.marginTop = 3; s.azimuth = 'left'; bs.backgroundColor = 'red'; 1"), "1");
    ASSERT_EQ(gChanges.size(), 3u);  // the aural attribute has no property
    EXPECT_EQ(gChanges[0].fItem, 100u);
    EXPECT_EQ(gChanges[0].fProperty, 18);
    EXPECT_EQ(gChanges[0].fName, 23);
    EXPECT_EQ(gChanges[0].fText, "blue");
    EXPECT_EQ(gChanges[1].fText, "3");
    EXPECT_EQ(gChanges[1].fName, 47);
    EXPECT_EQ(gChanges[2].fItem, 1u);  // the body's style is the root item's
    EXPECT_EQ(gChanges[2].fProperty, 2);
}

TEST_F(Dom2Test, StyleSheetMembersAreNotServed)
{
    TJSThread* thr = Start("0");
    ASSERT_NE(thr, nullptr);
    const TJSObject global = TJSContext_GlobalObject(fContext);
    for (const char* name : {"href", "title", "type", "ownerNode", "media", "parentStyleSheet", "length", "mediaText",
                             "disabled"}) {
        const TDOMAttrRecord* r = DOM2_LookupAttr(name, int32_t(strlen(name)), 0);
        ASSERT_NE(r, nullptr);
        EXPECT_NE(r->fRoutine, DOM2_RWAttr_DOMString_style);
        gLevels.clear();
        TDOMValue v;
        // The value is preset to null because these routines must report the attribute and return
        // 0 without writing to it, unlike a failed read of a level-0 attribute, which leaves
        // undefined.
        TJSValue_SetNull(&v);
        EXPECT_EQ(r->fRoutine(&fBind, thr, global, r, &v, TOVA_DOM_ATTR_GET), 0) << name;
        EXPECT_EQ(v.fKind, JS_PRM_NULL) << name;  // untouched
        EXPECT_EQ(gLevels, std::vector<int32_t>{TOVA_DOM_MSG_NO_ATTRIBUTE}) << name;
    }
    TJSThread_Finalize(thr);
}

TEST_F(Dom0Test, AURLScriptTellsWhetherARequestCameWithIt)
{
    // The hook is a plain procedure pointer, so the lambda cannot capture and the test's inputs
    // are passed to it through statics.
    static TJSThread* running;
    static int32_t type;
    static TDOMPageScriptWords words;
    static uint32_t asked;
    fBrowser[2].fFindScriptEvent = [](TDOMPane*, TJSThread* state, uint32_t mask, int32_t* out_type,
                                      TDOMPageScriptWords* out) -> tova_bool {
        asked = mask;
        if (state != running)
            return tova_false;
        *out_type = type;
        *out = words;
        return tova_true;
    };
    static constexpr struct {
        int32_t type, kind, noRequest;
        uint32_t word;
        int32_t origin;
        uint32_t mask;
    } kCases[] = {
        {26, TOVA_PAGESCRIPT_SCHEME, 1, 0xFFFFFFFF, TOVA_DOM_ORIGIN_SCRIPT_URL, 0},
        {26, TOVA_PAGESCRIPT_SCHEME, 0, (0x2A5u << 14) | 0x3FFFu | 0x1000000u, TOVA_DOM_ORIGIN_SCRIPT_URL_EVENTS, 0x2A5},
        {26, 0, 1, 0, TOVA_DOM_ORIGIN_PAGE, 0},  // a handler's record
        {9, TOVA_PAGESCRIPT_SCHEME, 1, 0, TOVA_DOM_ORIGIN_PAGE, 0},
    };
    TJSThread* thr = Start("0");
    ASSERT_NE(thr, nullptr);
    for (const auto& c : kCases) {
        type = c.type;
        words = {c.kind, c.noRequest, c.word};
        // With the running thread set to nil the hook finds no event, and the result has to be the
        // ordinary page origin. The mask starts at 77 to show that it is cleared in that case too.
        for (TJSThread* r : {thr, static_cast<TJSThread*>(nullptr)}) {
            running = r;
            uint32_t mask = 77;
            EXPECT_EQ(TDOMBind_RequestOrigin(thr, 0, &mask), r ? c.origin : TOVA_DOM_ORIGIN_PAGE) << c.type;
            EXPECT_EQ(mask, r ? c.mask : 0u) << c.type;
            EXPECT_EQ(asked, 1u << 26);
        }
    }
    TJSThread_Finalize(thr);
}

// ---- zIndex ------------------------------------------------------------------------------------------
// A layout item as the fake's hooks see it.
struct FakeItem {
    // The record is copied byte for byte into tree nodes, so it has to stay a plain structure
    // without owning members. Fields that do not apply to a kind are 0.
    uint32_t fKind;
    tova_pix fBox;       // an element's box, an image's inner box
    uint32_t fFlags;     // a float base's
    tova_pix fStacking;  // a float base's stacking item
    int32_t fZ;          // a stacking item's
    int32_t fOwnStyle;   // an element's own zIndex: 0 none, 1 "inherit", 2 another keyword
};
struct FakeTree {
    TTree fTree;
    std::vector<std::pair<int32_t, int32_t>> fRepaints;
};
FakeItem ItemOf(void* layout, tova_pix pix)
{
    TTree* tree = &static_cast<FakeTree*>(layout)->fTree;
    FakeItem item;
    // The result is a copy taken under the lock, so changing it does not change the tree; SetZ
    // writes its copy back for that reason.
    std::memcpy(&item, TTree_LockItem(tree, pix), sizeof item);
    TTree_UnlockItem(tree, pix);
    return item;
}
void SetZ(void* layout, tova_pix pix, int32_t z)
{
    TTree* tree = &static_cast<FakeTree*>(layout)->fTree;
    FakeItem item = ItemOf(layout, pix);
    item.fZ = z;
    std::memcpy(TTree_LockItem(tree, pix), &item, sizeof item);
    TTree_UnlockItem(tree, pix);
}
tova_bool OwnStyle(void* layout, tova_pix pix, TStyleTuple* inout)
{
    const int32_t own = ItemOf(layout, pix).fOwnStyle;
    // Only style name 81, the one for zIndex, is answered. An own style of 0 means that the
    // element says nothing about it, which differs from a keyword other than "inherit".
    if (!own || inout->fName != 81)
        return tova_false;
    inout->fType = TOVA_STYLE_TUPLE_ENUM;
    inout->fEnum = uint8_t(own == 1 ? TOVA_DOM2_KEYWORD_INHERIT : TOVA_STYLE_ENUM_AUTO);
    return tova_true;
}
uint32_t BaseFlags(void* layout, tova_pix pix, tova_pix* out)
{
    *out = ItemOf(layout, pix).fStacking;
    return ItemOf(layout, pix).fFlags;
}

class ZIndexTest : public Dom2Test {
protected:
    void SetUp() override
    {
        Dom2Test::SetUp();
        ASSERT_TRUE(TTree_Init(&fItems.fTree));
        fItems.fRepaints.clear();
        // The hooks are filled by position and get the fake tree as their first argument. The
        // style reader and the parent hook are those of the simpler layout, so this replaces it
        // without changing the other style tests.
        fLayout = {&fItems, ReadStyle, LayoutParent, ChangeStyle, &fItems.fTree,
                   [](void* l, tova_pix p) { return ItemOf(l, p).fKind; },
                   [](void* l, tova_pix p) { return ItemOf(l, p).fBox; }, OwnStyle, BaseFlags,
                   [](void* l, tova_pix p) { return ItemOf(l, p).fZ; }, SetZ,
                   [](void* l, int32_t w, int32_t h) { static_cast<FakeTree*>(l)->fRepaints.push_back({w, h}); }};
        fBrowser[2].fLayout = &fLayout;
        const tova_pix root = Add(tova_pix_nil, {0});
        TTree_SetRoot(&fItems.fTree, root);
        fParent = Add(root, {3});
        // The stacking items form one chain in rising order, and the one with 2 is added at the
        // end on purpose: a write has to move it to its place.
        for (int32_t z : {0, 1, 5, 9})
            fStack.push_back(Add(fParent, {3, 0, 0, 0, z}));
        fInner = Add(fParent, {3, 0, 0, 0, 2});
        // The div, an inheriting child, a child that does not inherit with an
        // inheriting grandchild, and a table part.
        fDiv = Element(root, Positioned(root, fStack[0]), 0);
        const tova_pix inheriting = Element(fDiv, Positioned(root, fInner), 1);
        const tova_pix other = Element(fDiv, Positioned(root, fInner), 2);
        fDeep = Add(root, {3, 0, 0, 0, 7});
        Element(other, Positioned(root, fDeep), 1);
        Element(inheriting, Add(root, {15}), 1);
        // After a subtree that ends in a leaf: the walk climbs back to it.
        fLate = Add(root, {3, 0, 0, 0, 3});
        Element(fDiv, Positioned(root, fLate), 1);
        Point(fDivItem, fDiv);
    }
    void TearDown() override
    {
        // The tree's memory is released before the base fixture checks and tears down the rest.
        TMemNode_Done(&fItems.fTree.fBag.fNode);
        Dom2Test::TearDown();
    }
    tova_pix Add(tova_pix parent, FakeItem item)
    {
        const tova_pix pix = TTree_AddNode(&fItems.fTree, int32_t(sizeof item));
        std::memcpy(TTree_LockItem(&fItems.fTree, pix), &item, sizeof item);
        TTree_UnlockItem(&fItems.fTree, pix);
        // A node is chained after its bytes are written; passing nil as the sibling puts it at the
        // end of the parent's children. The root is made with a nil parent and stays unchained.
        if (parent != tova_pix_nil)
            TTree_ChainChildBefore(&fItems.fTree, parent, tova_pix_nil, pix);
        return pix;
    }
    // A block box in an absolutely positioned float base of that stacking item.
    tova_pix Positioned(tova_pix root, tova_pix stacking, uint32_t flags = 0x12)
    {
        // The base and the block are two nodes, and the inner one is returned, as an element
        // points at its block. A caller that needs the base takes the block's parent.
        return Add(Add(root, {7, 0, flags, stacking}), {10});
    }
    tova_pix Element(tova_pix parent, tova_pix box, int32_t own) { return Add(parent, {1, box, 0, 0, 0, own}); }
    void Point(tova_pix outline_item, tova_pix layout_item)
    {
        DOMTest_SetLayoutItem(&fOutline, outline_item, layout_item);
    }
    // The z-index of each stacking item under the parent, in chain order.
    std::string Order()
    {
        std::string out;
        for (tova_pix p = TTree_FirstChild(&fItems.fTree, fParent); p; p = TTree_Next(&fItems.fTree, p))
            out += (out.empty() ? "" : " ") + std::to_string(ItemOf(&fItems, p).fZ);
        return out;
    }

    FakeTree fItems;
    TDOMPageLayout fLayout{};
    tova_pix fParent = 0, fInner = 0, fDeep = 0, fDiv = 0, fLate = 0;
    std::vector<tova_pix> fStack;
};

TEST_F(ZIndexTest, AWriteRestacksTheBoxAndItsInheritingDescendants)
{
    // The first case in steps: the div's item leaves its place and goes in behind the 5, giving 1
    // 5 5 9 2, and then the inheriting child's item follows, giving 1 5 5 5 9. The cases build on
    // one another, so each order starts from the one before.
    EXPECT_EQ(Order(), "0 1 5 9 2");
    EXPECT_EQ(Run("s.zIndex"), "0");
    static constexpr struct {
        const char* source;
        const char* order;
    } kCases[] = {
        {"s.zIndex = 5; s.zIndex", "1 5 5 5 9"},  // after every sibling of 5 or less
        {"s.zIndex = '-3'; s.zIndex", "-3 -3 1 5 9"},
        {"s.zIndex = 'high'; s.zIndex", "0 0 1 5 9"},  // no number: 0
        {"s.zIndex = '12px'; s.zIndex", "1 5 9 12 12"},
        {"s.zIndex = 2.5; s.zIndex", "0 0 1 5 9"},  // neither string nor integer: 0
        {"s.zIndex = '9'; s.zIndex", "1 5 9 9 9"},
    };
    for (const auto& c : kCases) {
        const std::string order = Order();
        const std::string z = Run(c.source);
        EXPECT_EQ(Order(), c.order) << c.source << " after " << order;
        EXPECT_EQ(z, std::to_string(ItemOf(&fItems, fStack[0]).fZ)) << c.source;
        EXPECT_EQ(ItemOf(&fItems, fDeep).fZ, 7) << c.source;  // below a child that does not inherit
        // This item hangs under the root and does not show in the order. It checks that the walk
        // returns from a finished subtree to the div's later children.
        EXPECT_EQ(ItemOf(&fItems, fLate).fZ, ItemOf(&fItems, fStack[0]).fZ) << c.source;
    }
    // One repaint per write, however many boxes were moved, and it covers the pane's visible size.
    EXPECT_EQ(fItems.fRepaints.size(), std::size(kCases));
    EXPECT_EQ(fItems.fRepaints.back(), (std::pair<int32_t, int32_t>{230, 310}));
}

TEST_F(ZIndexTest, ABoxOutsideAPositionedBaseHasNoZIndex)
{
    static constexpr struct {
        uint32_t kind, flags;
        const char* outcome;
    } kCases[] = {
        {10, 0x11, "undefined 0 1 5 9 2"},    // a relative base: no context, the write fails
        {19, 0x12, "0 1 5 5 5 9 5"},          // an inline finds its base further up
        {14, 0x12, "undefined 0 1 5 5 9 5"},  // a table part serves without effect
        {25, 0x12, "undefined 0 1 5 9 2"},    // no box kind at all: the write fails
    };
    for (const auto& c : kCases) {
        // The write changes the stacking chain, so the whole fixture is made again for the next
        // case.
        TearDown();
        SetUp();
        const tova_pix root = TTree_Parent(&fItems.fTree, fParent);
        tova_pix box = Add(Add(root, {7, 0, c.flags, fStack[0]}), {10});
        // An inline box is nested inside the block, so its base is several parents up; the other
        // kinds stand beside the block, directly in the base.
        if (c.kind == 19)
            box = Add(Add(box, {18}), {19});
        else if (c.kind != 10)
            box = Add(TTree_Parent(&fItems.fTree, box), {c.kind});
        const tova_pix element = Element(root, box, 0);
        Element(element, Positioned(root, fInner), 1);
        Point(fDivItem, element);
        const std::string read = Run("typeof s.zIndex == 'string' ? s.zIndex : typeof s.zIndex");
        Run("s.zIndex = 5");
        // The last part is added only after a repaint, that is, when the write was served. For the
        // table part it shows that the element's own item stays at 0 while the inheriting child
        // still moves to 5.
        EXPECT_EQ(read + " " + Order() + (fItems.fRepaints.empty() ? "" : " " + std::to_string(ItemOf(&fItems, fInner).fZ)),
                  c.outcome)
            << c.kind;
    }
}

TEST_F(ZIndexTest, InheritanceFollowsTheOwnStyle)
{
    const TDOMAttrRecord* z = DOM2_LookupAttr("zIndex", 6, 0);
    const TDOMAttrRecord* visibility = DOM2_LookupAttr("visibility", 10, 0);
    // zIndex is not inherited unless the element's own style says so, whereas visibility is
    // inherited when the element says nothing.
    const tova_pix none = Element(fDiv, 0, 0), inherit = Element(fDiv, 0, 1), other = Element(fDiv, 0, 2);
    EXPECT_FALSE(DOM2_IsInherit(&fLayout, none, z));
    EXPECT_TRUE(DOM2_IsInherit(&fLayout, inherit, z));
    EXPECT_FALSE(DOM2_IsInherit(&fLayout, other, z));
    EXPECT_TRUE(DOM2_IsInherit(&fLayout, none, visibility));
    // The copy has the same contents as the real record and still gets false, because a record is
    // recognised by its place in the table.
    TDOMAttrRecord outside = *z;
    EXPECT_FALSE(DOM2_IsInherit(&fLayout, inherit, &outside));
}

TEST_F(ZIndexTest, ToIntegerReadsDecimalTextAndIntegers)
{
    static constexpr struct {
        const char* text;
        // Digits are read from the front up to the first other character, so "-7x" gives -7 and
        // text without leading digits gives 0. Values out of range stop at the limits: 2147483648
        // becomes INT32_MAX and does not wrap.
        int32_t value;
    } kCases[] = {{"42", 42}, {"-7x", -7}, {"+3", 3}, {"", 0}, {"x1", 0}, {"-2147483648", INT32_MIN},
                  {"2147483648", INT32_MAX}, {"-99999999999", INT32_MIN}};
    for (const auto& c : kCases) {
        TDOMValue in, out;
        const int32_t n = int32_t(strlen(c.text));
        TJSValue_SetString(&in, TJSString_New(c.text, n), n);
        DOM2_ToInteger(&in, &out);
        TJSValue_Release(&in);
        EXPECT_EQ(out.fKind, JS_PRM_INT) << c.text;
        EXPECT_EQ(out.fWord1, c.value) << c.text;
    }
    TDOMValue in, out;
    TJSValue_SetInt(&in, -12);
    DOM2_ToInteger(&in, &out);
    EXPECT_EQ(out.fWord1, -12);
    // A boolean is neither text nor an integer and gives 0, even when it is true.
    TJSValue_SetBool(&in, true);
    DOM2_ToInteger(&in, &out);
    EXPECT_EQ(out.fWord1, 0);
}

TEST_F(ZIndexTest, EachBoxKindIsServedAsItsKindAsks)
{
    const TDOMAttrRecord* z = DOM2_LookupAttr("zIndex", 6, 0);
    const tova_pix root = TTree_Parent(&fItems.fTree, fParent);
    const tova_pix block = Positioned(root, fStack[2]);
    const tova_pix base = TTree_Parent(&fItems.fTree, block);
    const tova_pix loose = Positioned(root, fStack[2], 0x11);
    static constexpr struct {
        uint32_t kind;
        bool served;
        const char* read;  // nil: the value is left as it was
    } kCases[] = {
        {12, true, nullptr}, {17, true, nullptr}, {11, false, nullptr}, {18, false, nullptr},
        {22, true, "5"},     {10, true, "5"},     {0, false, "undefined"},  // a box in a relative base
    };
    for (const auto& c : kCases) {
        // Kind 0 is a marker in the table for the block in a relative base, and not a box of that
        // kind. Kind 22 points at the block through fBox and so reads the block's stacking item.
        const tova_pix box = c.kind == 0    ? loose
                             : c.kind == 10 ? block
                                            : Add(base, {c.kind, c.kind == 22 ? block : tova_pix_nil});
        TDOMValue v;
        // The 42 shows whether the routine touched the value: kinds that are served without effect
        // leave it, and so do 11 and 18, which are refused.
        TJSValue_SetInt(&v, 42);
        EXPECT_EQ(DOM2_RWAttr(&fLayout, box, z, &v, tova_true, nullptr), c.served) << c.kind;
        EXPECT_EQ(Show(v), c.read ? c.read : "42") << c.kind;
        TJSValue_Release(&v);
        // A write leaves the written value alone, served or not.
        TJSValue_SetInt(&v, 5);
        EXPECT_EQ(DOM2_RWAttr(&fLayout, box, z, &v, tova_false, nullptr), c.served) << c.kind;
        EXPECT_EQ(Show(v), "5") << c.kind;
    }
    TDOMValue v;
    TJSValue_SetInt(&v, 1);
    // An attribute other than zIndex is not written here, and the stacking item must keep its 5.
    EXPECT_FALSE(DOM2_RWAttr(&fLayout, block, DOM2_LookupAttr("top", 3, 0), &v, tova_false, nullptr));
    EXPECT_EQ(ItemOf(&fItems, fStack[2]).fZ, 5);
}

}  // namespace
}  // namespace tova2
