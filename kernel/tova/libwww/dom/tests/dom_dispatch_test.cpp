// Property dispatch of DOM objects and the cross-window rules, over one
// engine with two windows of their own origins and a small interface module:
// interface 0 "Node" with its method "ping" and attributes, 1 "Element"
// derived from it, 13 "Window" with "name" and "top".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "script/tjs_builtin.h"
#include "script/tjs_core.h"
#include "script/tjs_engine.h"
#include "script/tjs_engine_global.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "script/tjs_parse.h"
#include "script/tjs_string.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/dom/tova_dom_access.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/dom/tova_dom_objinfo.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libinet/http/tova_publicdomain.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/dom/tova_dom0_module.h"
#include "tova/libwww/dom/tova_dom1_method.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_redirect.h"
#include "tova/libwww/dom/tova_dom_window.h"

namespace {

// Drives scripts and direct calls against DOM objects whose attributes and methods come from a
// tiny hand-made interface module. A property access goes from the script through the binding
// class to the module's lookups and then to a handler, which answers and counts the call in gSeen.
// The fixture opens three windows on one engine, each with its own context, binding and pane, and
// tests may open a fourth. Put places one window's object on another's global, Run turns a
// script's outcome into text, and the tests compare that text with the access rules. Teardown must
// finalise the bindings first, then the engine, then the binding class, because objects still hold
// window entries until the engine goes.
constexpr int32_t kNode = 0;
constexpr int32_t kElement = 1;
constexpr int32_t kWindow = TOVA_DOM0_IF_WINDOW;

// Sets of interfaces as bits: bit n of the words stands for interface n, so 0x3 means Node and
// Element, and 1u << 13 means Window.
constexpr uint32_t kNodeAndElement[] = {0x3};
constexpr uint32_t kElementOnly[] = {0x2};
constexpr uint32_t kWindowOnly[] = {1u << 13};
// Row n holds bit n alone, for an interface that no other one derives from.
constexpr uint32_t kOnlySelf[14][1] = {{0x1},     {0x2},     {0x4},     {0x8},      {0x10},     {0x20},     {0x40},
                                       {0x80},    {0x100},   {0x200},   {0x400},    {0x800},    {0x1000},   {0x2000}};

// What the handlers saw.
struct Seen {
    int32_t fSlowReads = 0;
    int32_t fSlowWrites = 0;
    int32_t fTitleWrites = 0;
    int32_t fPings = 0;
};
// The handlers are plain functions with no state of their own, so the counts live here; SetUp
// clears them for each test.
Seen gSeen;

// Gives 1 when the text became a value and 0 when it could not be made, which is the form a
// handler's answer takes.
int32_t Text(TJSThread* thr, TJSValue* value, const char* text)
{
    return TJSBuiltin_TextValue(thr, text, int32_t(std::strlen(text)), value) ? 1 : 0;
}

// Answers "w" for whatever object asks and accepts a write without keeping it, so a test that
// reads "w" knows the handler was reached.
int32_t NameAttr(TJSThread* thr, TDOMBind*, TJSObject, int32_t, const TDOMAttrRecord*, TJSValue* v, int32_t mode)
{
    return mode == TOVA_DOM_MODE_READ ? Text(thr, v, "w") : 1;
}

// The window as the running script sees it (this test has no frame tree).
int32_t TopAttr(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t, const TDOMAttrRecord*, TJSValue* v, int32_t mode)
{
    if (mode != TOVA_DOM_MODE_READ)
        return 1;
    // The object is made in the binding of the running thread, not in that of obj. This is why
    // other.top === other holds in A: both are A's object for B's pane.
    return TDOMBind_WindowObjectOfPane(TDOMBind_OfThread(thr), thr, TDOMObj_GetPane(thr->fClass, obj), v);
}

// Waits once on each read and write before it answers.
int32_t SlowAttr(TJSThread* thr, TDOMBind*, TJSObject, int32_t, const TDOMAttrRecord*, TJSValue* v, int32_t mode)
{
    // A call without a value is a probe. It is answered at once and not counted, so it cannot
    // upset the odd and even turns below.
    if (!v)
        return 1;
    int32_t& count = mode == TOVA_DOM_MODE_READ ? gSeen.fSlowReads : gSeen.fSlowWrites;
    // Odd calls ask for a break and give no answer; even ones answer. A first read makes the count
    // 1 and waits, its repeat makes it 2 and gives 42.
    if (++count % 2 == 1) {
        TJSThread_RequestBreak(thr);
        return 0;
    }
    if (mode == TOVA_DOM_MODE_READ)
        TJSValue_SetInt(v, 42);
    return 1;
}

// Writable only while no write has been made: its probe says so.
int32_t TitleAttr(TJSThread* thr, TDOMBind*, TJSObject, int32_t, const TDOMAttrRecord*, TJSValue* v, int32_t mode)
{
    if (mode == TOVA_DOM_MODE_READ)
        return Text(thr, v, "title");
    // A write mode without a value only asks whether a write would be taken: yes at a count of 0,
    // no from the first write on.
    if (!v)
        return gSeen.fTitleWrites == 0 ? 1 : 0;
    ++gSeen.fTitleWrites;
    return 1;
}

// A window is closed once its entry is no longer valid.
int32_t ClosedAttr(TJSThread* thr, TDOMBind*, TJSObject obj, int32_t, const TDOMAttrRecord*, TJSValue* v,
                   int32_t mode)
{
    // The flag is read from the entry the object itself holds, so the answer changes when that
    // window is closed, without a new object.
    if (mode == TOVA_DOM_MODE_READ)
        TJSValue_SetBool(v, (TDOMObj_GetWindowPix(thr->fClass, obj)->fFlags & TOVA_DOM_WINDOW_INVALID) != 0);
    return 1;
}

// The place in this table is the index AttrLookup works with, and it pairs a record with its
// handler. The last number in a record plays no part in that: "slow" ends in 2 but stands at 3, so
// it gets kHandlers[3], SlowAttr. "hidden" is marked as not enumerable and must stay out of for-in
// lists.
constexpr TDOMAttrRecord kAttrs[] = {
    {"closed", TOVA_DOM_ATTR_READONLY, kWindowOnly, 5},
    {"hidden", TOVA_DOM_ATTR_NOENUM, kNodeAndElement, 0},
    {"name", 0x0C, kWindowOnly, 1},
    {"slow", 0, kElementOnly, 2},
    {"title", TOVA_DOM_ATTR_PROBE, kNodeAndElement, 3},
    {"top", TOVA_DOM_ATTR_READONLY, kWindowOnly, 4},
};
// Runs in step with kAttrs: a record added there needs its handler at the same place here.
// "hidden" and "name" share NameAttr.
constexpr TDOMAttrHandler kHandlers[] = {ClosedAttr, NameAttr, NameAttr, SlowAttr, TitleAttr, TopAttr};

// Leaves 7 as the call's result on the thread and returns 0, or -1 if the result could not be set.
int32_t Ping(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray*)
{
    ++gSeen.fPings;
    return TJSThread_ResultInt(thr, 7) ? 0 : -1;
}

// MethodLookup gives Ping for both names; they differ in who has them: focus belongs to the
// window, ping to nodes and elements.
constexpr TDOMMethodRecord kMethods[] = {
    {"focus", 0, kWindowOnly, 0},
    {"ping", 1, kNodeAndElement, 0},
};

// Looks up in two ways. With a name, length is the name's length; with a null name, length is an
// index, so 2 gives "name". The handler is written only on a hit.
const TDOMAttrRecord* AttrLookup(const TDOMIfModule*, const char* name, int32_t length, TDOMAttrHandler* handler)
{
    for (size_t i = 0; i < std::size(kAttrs); ++i) {
        // The lengths are compared before the bytes, so the name needs no closing zero and a
        // longer name such as "names" does not match "name".
        const bool hit = name ? std::strlen(kAttrs[i].fName) == size_t(length) &&
                                    std::memcmp(kAttrs[i].fName, name, size_t(length)) == 0
                              : int32_t(i) == length;
        if (hit) {
            *handler = kHandlers[i];
            return &kAttrs[i];
        }
    }
    // An unknown name ends here, and so does an index past the table, such as 6.
    return nullptr;
}

// The same two ways of asking as AttrLookup, with the method's routine as the second answer.
const TDOMMethodRecord* MethodLookup(const TDOMIfModule*, const char* name, int32_t length, TJSNative* routine)
{
    for (size_t i = 0; i < std::size(kMethods); ++i) {
        const bool hit = name ? std::strlen(kMethods[i].fName) == size_t(length) &&
                                    std::memcmp(kMethods[i].fName, name, size_t(length)) == 0
                              : int32_t(i) == length;
        if (hit) {
            *routine = Ping;
            return &kMethods[i];
        }
    }
    return nullptr;
}

// For each interface: its node type, its parent or -1, and the set of interfaces that are kinds of
// it, itself included. Node's set therefore holds Element too, while Element, whose parent is
// kNode, has only itself.
const TDOMIfInfo kInfo[14] = {
    {0, -1, kNodeAndElement}, {1, kNode, kOnlySelf[1]},  {0, -1, kOnlySelf[2]},  {0, -1, kOnlySelf[3]},
    {0, -1, kOnlySelf[4]},    {0, -1, kOnlySelf[5]},     {0, -1, kOnlySelf[6]},  {0, -1, kOnlySelf[7]},
    {0, -1, kOnlySelf[8]},    {0, -1, kOnlySelf[9]},     {0, -1, kOnlySelf[10]}, {0, -1, kOnlySelf[11]},
    {0, -1, kOnlySelf[12]},   {0, -1, kOnlySelf[13]},
};
// Indexed by interface number, so the empty names must stay to keep "Window" at 13.
const char* const kNames[14] = {"Node", "Element", "Location", "", "", "", "", "", "", "", "", "", "", "Window"};
// The two lookups, the test for the bit sets, and the tables with their 14 entries. kInfo and
// kNames must both have as many rows as the count says.
const TDOMIfModule kModule = {MethodLookup, AttrLookup, DOMNameTable_TestBit, kInfo, 14, kNames};

// One window: its pane, context, binding and the context's record that
// names the binding.
struct Window {
    TBrowserPane fOwnPane{};
    // Points at the window's own pane unless Open was given another one. A copied Window would
    // still point at the first one's pane, so windows are passed by reference.
    TBrowserPane* fPane = &fOwnPane;
    TJSContext* fContext = nullptr;
    // The context's host data points here, and this names the binding; that is how a running
    // thread is traced back to its window.
    TPageScriptContext fRecord{};
    TDOMBind fBind{};
    // A thread that runs no source. It stands for this window's script when a test calls the
    // bindings directly.
    TJSThread* fSetup = nullptr;
};

class DOMDispatchTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        // The counts outlive a test, so each one starts from zero.
        gSeen = Seen{};
        fEngine = TJSClass_New();
        ASSERT_NE(fEngine, nullptr);
        const TDOMIfModule* modules[] = {&kModule};
        // The module goes in as module 0, so its interface numbers are used as they stand, without
        // an offset.
        ASSERT_EQ(TDOMBindClass_Create(&fClass, nullptr, 1, modules, 0, 0, fEngine), 1);
        // A and C differ in path alone and share an origin; B has another host and a port.
        Open(fA, "http://a.example/page.html");
        Open(fB, "http://b.example:8080/frame.html");
        Open(fC, "http://a.example/frame.html");
    }
    void TearDown() override
    {
        // A null context marks a window that was never opened or whose binding the test has
        // already finalised; its binding must not be finalised here.
        for (Window* w : {&fA, &fB, &fC, &fNext}) {
            if (w->fContext)
                (void)TDOMBind_Finalize(&w->fBind);
            // The pointer is the address of the window's record, not real content, so it is taken
            // away before the rest goes.
            w->fOwnPane.fPageContent = nullptr;
        }
        // Deleting the engine frees the objects left behind by the bindings, and with them the
        // last references to window entries. The entry list can be empty only after this, and the
        // binding class is destroyed last.
        TJSClass_Delete(fEngine);
        EXPECT_EQ(fClass.fWindowList, nullptr) << "the detached objects let their windows go";
        TDOMBindClass_Destroy(&fClass);
        TovaTankTest::TearDown();
    }
    void Open(Window& w, const char* url, TBrowserPane* pane = nullptr)
    {
        // A given pane means that the window takes the place of the page shown there before, as
        // when a frame moves on.
        if (pane)
            w.fPane = pane;
        w.fContext = TJSContext_New(fEngine, TOVA_CHARSET_UTF_8);
        ASSERT_NE(w.fContext, nullptr);
        w.fSetup = TJSThread_New(fEngine, w.fContext);
        ASSERT_NE(w.fSetup, nullptr);
        // The global object has to exist before it is bound to the pane below.
        ASSERT_NE(TJSGlobal_Create(w.fContext, w.fSetup), 0u);
        w.fRecord.fJSContext = w.fContext;
        w.fRecord.fDOMBind = &w.fBind;
        // From here on a thread of this context can be traced to fBind, which the access checks
        // need to know who is asking.
        w.fContext->fHostData = reinterpret_cast<uintptr_t>(&w.fRecord);
        const TFixedString fixed = FixedString_NewCS(url);
        ASSERT_TRUE(fixed);
        ASSERT_EQ(TDOMBind_Initialize(&w.fBind, &fClass, fEngine, w.fContext, fixed, &w.fRecord), 1);
        (void)TFixedString_Delete(fixed);
        // Ties the context's global object to the pane; after this the binding has its own window
        // entry in fSelfWindowPix.
        ASSERT_EQ(TDOMBind_BindGlobalObject(&w.fBind, w.fSetup, TJSContext_GlobalObject(w.fContext), w.fPane, nullptr), 1);
        w.fPane->fScriptContext = &w.fRecord;
        // A pane showing a page; what it shows is never read here.
        w.fPane->fPageContent = reinterpret_cast<TContent*>(&w.fRecord);
    }
    // The real global object of the window, not a redirect another window would see.
    TJSObject GlobalOf(Window& w) { return TJSContext_GlobalObject(w.fContext); }
    // A DOM object of the window's binding put on a global as `name`.
    TJSObject Put(Window& into, const char* name, Window& of, int32_t interface_id, tova_pix item)
    {
        TJSValue v;
        TJSObject obj;
        // A window is made in the binding of the window that will hold it: for its own pane that
        // is its global object, for another pane a redirect.
        if (interface_id == kWindow) {
            EXPECT_EQ(TDOMBind_WindowObjectOfPane(&into.fBind, into.fSetup, of.fPane, &v), 1);
            obj = TJSObject(v.fWord1);
        } else {
            // A node object is made by the window it belongs to and then put on the other's
            // global, so a script there holds an object of a foreign binding. Asking twice for the
            // same item and interface gives the same object.
            obj = TDOMBind_NodeObject(&of.fBind, of.fSetup, item, of.fBind.fSelfWindowPix, interface_id, &v);
        }
        EXPECT_NE(obj, 0u);
        EXPECT_TRUE(TJSBuiltin_PutMember(into.fSetup, TJSContext_GlobalObject(into.fContext), name, &v, 0));
        return obj;
    }
    // The module's method of the name as a function on the window's global,
    // named `as`.
    void PutMethod(Window& into, const char* as, const TDOMIfModule& module, const char* name)
    {
        // The routine comes from the module's own table, so a script calling it enters where a
        // real call does, with the receiver chosen by call().
        TJSNative routine = nullptr;
        ASSERT_NE(module.fMethodLookup(&module, name, int32_t(std::strlen(name)), &routine), nullptr);
        const TJSFixed fixed = TJSCore_FixedNew(name, int32_t(std::strlen(name)), kTJSCategory_JS);
        ASSERT_NE(fixed, 0u);
        const TJSObject method = TJSObject_NewNativeFunction(into.fSetup, TOVA_JSGC_GEN_PERMANENT,
                                                             &kTJSNativeFunctionClass, routine, 1, fixed);
        // The function was made from the name, so this reference to it is no longer needed.
        TJSCore_FixedRelease(fixed);
        ASSERT_NE(method, 0u);
        TJSValue v;
        TJSValue_SetObject(&v, fEngine, method);
        ASSERT_TRUE(TJSBuiltin_PutMember(into.fSetup, GlobalOf(into), as, &v, 0));
        // The property on the global now keeps the function alive, so the lock held on it is given
        // back.
        TJSObject_AddGCLock(fEngine, method, -1);
    }
    // Runs the source to its end in the window: its completion value as
    // text, or "throw: " and the message of what it threw. The slices it
    // took come out in `slices`.
    std::string Run(Window& w, const char* source, int32_t* slices = nullptr)
    {
        // Run as eval code, so that the value of the last statement is the script's completion
        // value.
        TJSThread* thr = TJSThread_NewFromSource(fEngine, w.fContext, source, int32_t(std::strlen(source)), 1,
                                                 JS_CODETYPE_EVAL, 0, false);
        if (!thr)
            return "no thread";
        int32_t n = 0;
        // Ten slices at most. A script that waits for something that never comes ends the loop
        // with n at 10 instead of hanging the test.
        while (TJSThread_IsActive(thr) && n < 10) {
            ++n;
            if (TJSThread_RunSlice(thr, 100) == kTJSSlice_NoMemory)
                break;
        }
        if (slices)
            *slices = n;
        TJSValue v;
        TJSThread_CompletionValue(thr, &v);
        std::string text = thr->fCType == JS_C_THROW ? "throw: " : "";
        TJSValue message;
        TJSValue_SetUndefined(&message);
        // An error object is shown by its message. For a thrown plain value, or an object without
        // a message, message stays undefined and the value itself is turned into text.
        if (thr->fCType == JS_C_THROW && v.fKind == JS_PRM_OBJECT)
            TJSObject_GetCS(thr, TJSObject(v.fWord1), "message", &message);
        const TJSString s = TJSValue_ToString(message.fKind == JS_PRM_UNDEFINED ? &v : &message);
        if (s) {
            // The characters may be read only while the string is locked, so they are copied into
            // the result before it is unlocked and released.
            text += TJSList_Lock(s);
            TJSString_Unlock(s);
            TJSString_Release(s, -1);
        }
        TJSValue_Release(&message);
        TJSThread_Finalize(thr);
        return text;
    }

    // A script and its end's text, as Run gives it.
    struct ScriptRow {
        const char* fSource;
        const char* fResult;
    };
    // Each row run in the window in turn; a failure names the script.
    template <size_t N>
    void ExpectRuns(Window& w, const ScriptRow (&rows)[N])
    {
        // The rows share one global object, so what a row assigns is still there for the rows
        // after it.
        for (const ScriptRow& row : rows) {
            SCOPED_TRACE(row.fSource);
            EXPECT_EQ(Run(w, row.fSource), row.fResult);
        }
    }

    TJSClass* fEngine = nullptr;
    TDOMBindClass fClass{};
    // fNext stays unopened, with a null context, until a test opens it.
    Window fA, fB, fC, fNext;  // B of another origin, C of A's
};

TEST_F(DOMDispatchTest, AnotherOriginsWindowGivesItsTopButNotItsName)
{
    Put(fA, "other", fB, kWindow, 0);
    // A's own window, asked for in the same way as the other one, comes out as the global object
    // itself, which the rows check against window and this.
    Put(fA, "mine", fA, kWindow, 0);
    // A refused name throws, while a name that Window does not have is just undefined: ping's set
    // holds Node and Element only, so other.ping is not found. focus may be fetched because it may
    // be called from another origin.
    const ScriptRow rows[] = {
        {"mine.name", "w"},
        {"other.top === other", "true"},
        {"other.name", "throw: operation is inhibited"},
        {"other.expando = 1", "throw: operation is inhibited"},
        {"typeof other.focus", "function"},
        {"other === window", "false"},
        {"mine === window && mine === this", "true"},
        {"other.ping", "undefined"},
    };
    ExpectRuns(fA, rows);
    EXPECT_EQ(Run(fB, "var w = {}; w.name = 'b'; w.name"), "b") << "its own scripts are not touched";
}

// The level-0 methods' call entry: another origin's window may be asked
// to focus but not to alert; a receiver of no level-0 interface is refused.
TEST_F(DOMDispatchTest, ALevelZeroMethodAsksTheAccessRulesOfAnotherWindow)
{
    Put(fA, "other", fB, kWindow, 0);
    // These come from the real level-0 module, not from kModule, so its own call entry is tested.
    // The functions sit on A's global and get B's window as receiver.
    PutMethod(fA, "a0", kTDOM0Module, "alert");
    PutMethod(fA, "f0", kTDOM0Module, "focus");
    EXPECT_EQ(Run(fA, "a0.call(other, 'x')"), "throw: operation is inhibited");
    // The call is let through and gives undefined; a refusal would have ended in a throw.
    EXPECT_EQ(Run(fA, "typeof f0.call(other)"), "undefined");
    EXPECT_EQ(Run(fA, "f0.call({})"), "throw: DOM internal error 5");
}

// The level-1 methods' call entry: another origin's node may not be asked;
// a receiver of no level-1 interface is refused.
TEST_F(DOMDispatchTest, ALevelOneMethodAsksTheAccessRulesOfAnotherWindow)
{
    // B's document object, held by a script of A: of the right interface for the method but from
    // another origin.
    Put(fA, "doc", fB, TOVA_DOM1_IF_HTMLDOCUMENT, 0x10);
    Put(fA, "other", fB, kWindow, 0);
    PutMethod(fA, "h1", kTDOM1Module, "hasChildNodes");
    EXPECT_EQ(Run(fA, "h1.call(doc)"), "throw: operation is inhibited");
    // B's window is of another origin too, yet the answer is the internal error and not the
    // refusal: here the receiver's interface decides.
    EXPECT_EQ(Run(fA, "h1.call(other)"), "throw: DOM internal error 5") << "a level-0 object";
    EXPECT_EQ(Run(fA, "h1.call({})"), "throw: DOM internal error 5");
}

TEST_F(DOMDispatchTest, CrossOriginAccessFollowsTheInterfaceAndTheOrigins)
{
    Put(fA, "other", fB, kWindow, 0);
    // B's own global object, not A's redirect of it, since the check is called directly.
    const TJSObject window = GlobalOf(fB);
    const TJSObject node = Put(fA, "node", fB, kElement, 0x10);
    TJSThread* thr = fA.fSetup;
    struct Row {
        const char* fName;
        TJSObject fObject;
        const char* fRecord;
        int32_t fMode;
        int32_t fAllowed;
    };
    // A null name asks for the object as a whole. "location" and "alert" are in none of this
    // module's tables, so these rows show that the rules go by name and mode: location may be
    // written but name not, focus may be called but alert not.
    const Row rows[] = {
        {"window read top", window, "top", TOVA_DOM_MODE_READ, 1},
        {"window read name", window, "name", TOVA_DOM_MODE_READ, 0},
        {"window as a whole", window, nullptr, TOVA_DOM_MODE_READ, 0},
        {"window write location", window, "location", TOVA_DOM_MODE_WRITE, 1},
        {"window write name", window, "name", TOVA_DOM_MODE_WRITE, 0},
        {"window call focus", window, "focus", TOVA_DOM_MODE_CALL, 1},
        {"window call alert", window, "alert", TOVA_DOM_MODE_CALL, 0},
        {"another module's node", node, "title", TOVA_DOM_MODE_READ, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(TDOMAccess_Check(thr, row.fObject, row.fRecord, row.fMode), row.fAllowed);
    }
    // A blank document is anybody's; so is a binding without origin.
    fB.fBind.fFlags |= TOVA_DOM_BIND_ABOUT_BLANK;
    EXPECT_EQ(TDOMAccess_Check(thr, window, "name", TOVA_DOM_MODE_READ), 1);
    // The flag is taken back so that the next check passes or fails by the origins alone.
    fB.fBind.fFlags &= ~TOVA_DOM_BIND_ABOUT_BLANK;
    const TFixedString origin = fB.fBind.fOrigin;
    // Both bindings now have the very same origin string, so the read of name that was refused
    // above is allowed.
    fB.fBind.fOrigin = fA.fBind.fOrigin;
    EXPECT_EQ(TDOMAccess_Check(thr, window, "name", TOVA_DOM_MODE_READ), 1) << "one origin, one shared string";
    // Each binding must have its own origin string again before teardown finalises it.
    fB.fBind.fOrigin = origin;
}

// A script that runs for no page (the host's own) has no origin to hold
// it back: it reaches another page's window as the rules leave it.
TEST_F(DOMDispatchTest, AScriptOfNoPageReachesAPagesWindow)
{
    // The context gets no host data, so a thread of it leads to no binding and to no origin.
    TJSContext* bare = TJSContext_New(fEngine, TOVA_CHARSET_UTF_8);
    ASSERT_NE(bare, nullptr);
    TJSThread* thr = TJSThread_New(fEngine, bare);
    ASSERT_NE(thr, nullptr);
    // The same read that A is refused in the test above.
    EXPECT_EQ(TDOMAccess_Check(thr, GlobalOf(fB), "name", TOVA_DOM_MODE_READ), 1);
    TJSThread_Finalize(thr);
}

TEST_F(DOMDispatchTest, OriginsAreSchemeHostAndPort)
{
    struct Row {
        const char* fURL;
        const char* fOrigin;
        uint32_t fFlags;
    };
    const Row rows[] = {
        {"http://a.example/page.html", "http://a.example", 0},
        {"https://a.example:8443/x?y#z", "https://a.example:8443", 0},
        {"about:blank", "about:blank", TOVA_DOM_BIND_ABOUT_BLANK},
        {"page.html", nullptr, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fURL);
        // A binding of its own for each row, on A's context but with no record, so A's binding is
        // not disturbed.
        TDOMBind bind{};
        const TFixedString url = FixedString_NewCS(row.fURL);
        ASSERT_EQ(TDOMBind_Initialize(&bind, &fClass, fEngine, fA.fContext, url, nullptr), 1);
        // Compared as a whole, so no flag but the expected one may be set.
        EXPECT_EQ(bind.fFlags, row.fFlags);
        if (row.fOrigin) {
            ASSERT_TRUE(bind.fOrigin);
            EXPECT_TRUE(TFixedString_IsEqualSS(bind.fOrigin, row.fOrigin, int32_t(std::strlen(row.fOrigin))));
            // The same handle as the one passed in, not just the same text.
            EXPECT_EQ(bind.fURL, url);
        } else {
            EXPECT_FALSE(bind.fOrigin);
            EXPECT_FALSE(bind.fURL) << "no origin, no URL copy";
        }
        (void)TDOMBind_Finalize(&bind);
        (void)TFixedString_Delete(url);
    }
}

TEST_F(DOMDispatchTest, SameSiteComparesTheLeadingPartAndFileDirectories)
{
    struct Row {
        const char* fA;
        const char* fB;
        int32_t fSame;
    };
    const Row rows[] = {
        {"http://a.example/x", "http://a.example/y/z", 1},
        {"http://a.example/x", "http://a.example:81/x", 0},
        {"http://a.example/x", "https://a.example/x", 0},
        {"about:blank", "http://b.example/", 1},
        {"file:///pages/sub/b.html", "file:///pages/a.html", 1},
        {"file:///pages/a.html", "file:///pages/sub/b.html", 0},
        {"FILE:///pages/sub/b.html", "FILE:///pages/a.html", 1},
        {"file:///pagesx/b.html", "file:///pages/a.html", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fA) + " from " + row.fB);
        EXPECT_EQ(TDOMAccess_SameSite(nullptr, row.fA, int32_t(std::strlen(row.fA)), row.fB,
                                      int32_t(std::strlen(row.fB))),
                  row.fSame);
    }
}

TEST_F(DOMDispatchTest, AttributesMethodsAndOwnPropertiesOfAnElement)
{
    Put(fA, "el", fA, kElement, 0x20);
    // The same item as el, so the binding must find its first object again instead of making
    // another.
    Put(fA, "again", fA, kElement, 0x20);
    // The for-in row gives the page's own property first, then the module's attributes in table
    // order, then its method. "hidden" is left out by its flag, "name" because it belongs to the
    // window. A written title still reads "title", since the handler keeps nothing.
    const ScriptRow rows[] = {
        {"el === again", "true"},
        {"el.title", "title"},
        {"el.ping === again.ping", "true"},
        {"el.ping()", "7"},
        {"el.name", "undefined"},
        {"el.title = 'x'; el.title", "title"},
        {"el.mine = 3; el.mine", "3"},
        {"var names = ''; for (var k in el) names += k + ','; names", "mine,slow,title,ping,"},
        {"'title' in el", "true"},
        {"'name' in el", "false"},
        {"'ping' in el", "true"},
        {"el.slow", "42"},
    };
    ExpectRuns(fA, rows);
    EXPECT_EQ(gSeen.fTitleWrites, 1) << "the write reached the handler";
    // ping is read, compared and tested with in, but called once; only the call may run it.
    EXPECT_EQ(gSeen.fPings, 1);
}

// A put of a property the object already has is written in place only for
// a page's own expando: an attribute of that name still gets the write,
// another origin's object still refuses it.
TEST_F(DOMDispatchTest, AnExistingOwnPropertyIsUpdatedOnlyWhereThePutWouldStoreIt)
{
    // One object of A's own and one of B's, both held by A's script and both given the same two
    // own properties below.
    const TJSObject el = Put(fA, "el", fA, kElement, 0x20);
    const TJSObject other = Put(fA, "other", fB, kElement, 0x20);
    TJSValue one;
    TJSValue_SetInt(&one, 1);
    for (const char* name : {"title", "mine"}) {
        const TJSFixed fixed = TJSCore_FixedNew(name, int32_t(std::strlen(name)), kTJSCategory_JS);
        // This put stores on the object directly, past the DOM rules. It is the way to get an own
        // property named like an attribute, and an own property on an object of another origin.
        ASSERT_TRUE(TJSObjObj_Put(fA.fSetup, el, fixed, &one, 0));
        ASSERT_TRUE(TJSObjObj_Put(fA.fSetup, other, fixed, &one, 0));
        TJSCore_FixedRelease(fixed);
    }
    EXPECT_EQ(Run(fA, "el.mine = 4; el.mine"), "4");
    // Reading finds the own value 1 first, but the write goes to the attribute's handler and
    // leaves that 1 untouched.
    EXPECT_EQ(Run(fA, "el.title = 'x'; el.title"), "1") << "the own value stays";
    EXPECT_EQ(gSeen.fTitleWrites, 1) << "the write reached the handler";
    // The property exists already, and still the write is refused: being there does not get round
    // the check of origins.
    EXPECT_EQ(Run(fA, "other.mine = 2"), "throw: operation is inhibited");
}

TEST_F(DOMDispatchTest, AWaitingHookRunsTheSameAccessAgainOnTheNextSlice)
{
    Put(fA, "el", fA, kElement, 0x30);
    int32_t slices = 0;
    // The first slice asks the handler and stops at count 1; the second asks again, gets 42 at
    // count 2 and finishes with 43.
    EXPECT_EQ(Run(fA, "var x = el.slow; x + 1", &slices), "43");
    EXPECT_EQ(slices, 2) << "the read waited once";
    EXPECT_EQ(gSeen.fSlowReads, 2);
    // Writes have a count of their own, so this one waits once too. n ends at 1, so the statements
    // after the write ran once although the write was tried twice.
    EXPECT_EQ(Run(fA, "var n = 0; el.slow = 5; n = n + 1; n", &slices), "1") << "the write is not made twice";
    EXPECT_EQ(slices, 2);
    EXPECT_EQ(gSeen.fSlowWrites, 2);
}

TEST_F(DOMDispatchTest, PrototypesFollowTheInterfacesAndAreMadeOnce)
{
    const TJSObject el = Put(fA, "el", fA, kElement, 0x40);
    // The chain runs from the object to Element's prototype and from there to Node's, as the
    // parents in kInfo say.
    const TJSObject element = TJSObject_Prototype(fEngine, el);
    ASSERT_NE(element, 0u);
    EXPECT_EQ(TJSObject_Class(fEngine, element)->fClassId, TOVA_DOM_CLASS_PROTOTYPE);
    const TJSObject node = TJSObject_Prototype(fEngine, element);
    ASSERT_NE(node, 0u);
    EXPECT_EQ(TDOMObj_GetInterface(fEngine, node), kNode);
    // Asked for directly, Node's prototype is the object already in the chain, not a second one.
    EXPECT_EQ(TDOMClass_PrototypeObject(&fClass, fA.fSetup, fA.fBind.fSelfWindowPix, kNode), node);
    const TJSObject klass = TDOMClass_ClassObject(&fClass, fA.fSetup, fA.fBind.fSelfWindowPix, kElement);
    ASSERT_NE(klass, 0u);
    TJSValue v;
    TJSValue_SetObject(&v, fEngine, klass);
    // Put on the global so that the script below can name the class object.
    ASSERT_TRUE(TJSBuiltin_PutMember(fA.fSetup, TJSContext_GlobalObject(fA.fContext), "Element", &v, 0));
    EXPECT_EQ(Run(fA, "Element.prototype === el.__proto__ || Element.prototype.ping === el.ping"), "true");
    EXPECT_EQ(Run(fA, "'prototype' in el"), "false") << "only the class object has one";
}

TEST_F(DOMDispatchTest, AFinalisedBindingLeavesItsObjectsInertButKeepsTheirWindow)
{
    const TJSObject el = Put(fA, "el", fA, kElement, 0x50);
    TDOMWindowEntry* window = fA.fBind.fSelfWindowPix;
    // Counts the binding's reference as well as those of its objects; finalising must take off
    // exactly one.
    const int32_t before = window->fRefCount;
    (void)TDOMBind_Finalize(&fA.fBind);
    // The object gets another class but keeps its window and interface words, so both can still be
    // asked for.
    EXPECT_EQ(TJSObject_Class(fEngine, el)->fClassId, TOVA_DOM_CLASS_DETACHED);
    EXPECT_EQ(TDOMObj_GetWindowPix(fEngine, el), window);
    EXPECT_EQ(TDOMObj_GetInterface(fEngine, el), kElement);
    EXPECT_EQ(window->fRefCount, before - 1) << "the binding's reference went, the object's stays";
    // Reading from an object without a binding gives undefined instead of an error.
    EXPECT_EQ(Run(fA, "typeof el.title"), "undefined");
    fA.fContext = nullptr;  // finalised already
}

TEST_F(DOMDispatchTest, AClosedWindowsObjectsAnswerNothing)
{
    Put(fA, "el", fA, kElement, 0x60);
    std::string heard;
    // A lambda without captures can be used as the plain function the hook takes; it counts in
    // gSeen.fPings, which no script of this test touches.
    fClass.fEventHook = [](TDOMBind*, int32_t code, uintptr_t, uintptr_t) {
        if (code == TOVA_DOM_EVENT_WINDOW_INVALID)
            ++gSeen.fPings;
    };
    TDOMBindClass_ClosePaneWindows(&fClass, fB.fPane, tova_false);
    EXPECT_EQ(Run(fA, "el.title"), "title") << "another pane's closing";
    // The element's own window is what the script runs in; seen from B it
    // is another window's object.
    Put(fB, "theirs", fA, kElement, 0x60);
    // With the last argument true the pane itself goes, which also sets the GONE flag checked
    // below.
    TDOMBindClass_ClosePaneWindows(&fClass, fA.fPane, tova_true);
    // B is of another origin, yet nothing is thrown: an object of a closed window has no value to
    // give, whoever asks.
    EXPECT_EQ(Run(fB, "typeof theirs.title"), "undefined");
    EXPECT_GE(gSeen.fPings, 1) << "the event hook heard of the invalid window";
    EXPECT_TRUE(fA.fBind.fSelfWindowPix->fFlags & TOVA_DOM_WINDOW_GONE);
}

// A removed item stays while an open window of its document has its
// object; a closed window keeps nothing.
TEST_F(DOMDispatchTest, ANodeObjectIsFoundOnlyInOpenWindowsOfItsDocument)
{
    const TJSObject el = Put(fA, "el", fA, kElement, 0x60);
    // The search compares the document by its address, so any pointer that is different for each
    // window will do.
    TNetDoc* doc = reinterpret_cast<TNetDoc*>(&fA.fRecord);  // compared, never read
    fA.fBind.fSelfWindowPix->fDocument = doc;
    // Starts at -1, a value the search does not give, so the 0 below proves that it was written.
    // It comes out 0 when an object was found and 1 when no open window has one.
    int32_t none = -1;
    EXPECT_EQ(TDOMBindClass_FindNodeObject(&fClass, doc, 0x60, &none), el);
    EXPECT_EQ(none, 0);
    // An item of the right document that no object was made for.
    EXPECT_EQ(TDOMBindClass_FindNodeObject(&fClass, doc, 0x64, &none), 0u);
    EXPECT_EQ(none, 1);
    EXPECT_EQ(TDOMBindClass_FindNodeObject(&fClass, reinterpret_cast<TNetDoc*>(&fB.fRecord), 0x60, &none), 0u)
        << "another document";
    // The object still exists after this; it is not found because its window is no longer open.
    TDOMBindClass_ClosePaneWindows(&fClass, fA.fPane, tova_false);
    EXPECT_EQ(TDOMBindClass_FindNodeObject(&fClass, doc, 0x60, &none), 0u);
    EXPECT_EQ(none, 1);
    EXPECT_EQ(fA.fBind.fSelfWindowPix->fFlags, uint32_t(TOVA_DOM_WINDOW_INVALID)) << "not deleting: not gone";
}

// An object gives its binding with its entry or interface at once, its
// document once that is ready for scripts, and moves to another item.
TEST_F(DOMDispatchTest, AnObjectsWordsDocumentAndItemAreReadTogether)
{
    const TJSObject el = Put(fA, "el", fA, kElement, 0x60);
    TDOMBind* bind = nullptr;
    TDOMBindEntry* entry = nullptr;
    int32_t interface_id = 0;
    ASSERT_TRUE(TDOMObj_GetBindAndBindPix(fEngine, el, &bind, &entry));
    EXPECT_EQ(bind, &fA.fBind);
    EXPECT_EQ(entry, TDOMObj_GetBindPix(fEngine, el));
    ASSERT_TRUE(TDOMObj_GetBindAndInterface(fEngine, el, &bind, &interface_id));
    EXPECT_EQ(interface_id, kElement);
    const TJSObject plain = TJSObject_NewPlain(fA.fSetup, TOVA_JSGC_GEN_TEMPORARY);
    EXPECT_FALSE(TDOMObj_GetBindAndInterface(fEngine, plain, &bind, &interface_id));
    // A failed call clears both answers, so the values left from the call before cannot be taken
    // for this object's.
    EXPECT_EQ(bind, nullptr);
    EXPECT_EQ(interface_id, -1);

    auto doc = std::make_unique<TNetDoc>();
    fA.fBind.fSelfWindowPix->fDocument = doc.get();
    TNetDoc* seen = nullptr;
    tova_pix item = 0;
    // The document is set, but it counts only once its tree is marked ready, which the next line
    // does.
    EXPECT_FALSE(TDOMObj_GetDocumentAndItem(fEngine, el, &seen, &item)) << "its tree is not ready yet";
    doc->fOutline.fFlag |= TOVA_OUTLINE_DOCTREEREADY;
    ASSERT_TRUE(TDOMObj_GetDocumentAndItem(fEngine, el, &seen, &item));
    EXPECT_EQ(seen, doc.get());
    EXPECT_EQ(item, tova_pix(0x60));

    // The item is part of the key under which the table finds the object, so the entry has to move
    // along: found under 0x64, no longer under 0x60.
    TDOMObj_SetNodePix(fEngine, el, 0x64);
    TDOMWindowEntry* window = fA.fBind.fSelfWindowPix;
    EXPECT_EQ(TDOMBind_FindNodeEntry(&fA.fBind, 0x64, window, tova_false), el);
    EXPECT_EQ(TDOMBind_FindNodeEntry(&fA.fBind, 0x60, window, tova_false), 0u);
    EXPECT_EQ(TDOMObj_GetItem(fEngine, el), tova_pix(0x64));
    // The document is owned by this test and is freed at its end, so the window entry must let go
    // of it.
    fA.fBind.fSelfWindowPix->fDocument = nullptr;
}

// What an object's window shows: whether its load is done, its URL (none
// for a text a program wrote) and its fragment; a closed window's pane
// shows nothing.
TEST_F(DOMDispatchTest, AnObjectsPaneTellsItsLoadItsURLAndItsFragment)
{
    const TJSObject el = Put(fA, "el", fA, kElement, 0x20);
    // Starts as B's pane, so that the null below shows the call has written it.
    TBrowserPane* pane = &fB.fOwnPane;
    EXPECT_EQ(TDOMObj_GetPaneWithLoadState(fEngine, el, &pane), TOVA_DOM_PANE_NONE) << "no document yet";
    EXPECT_EQ(pane, nullptr);
    auto doc = std::make_unique<TNetDoc>();
    // From here the window has a document whose tree is ready, which is what makes the pane READY.
    doc->fOutline.fFlag |= TOVA_OUTLINE_DOCTREEREADY;
    fA.fBind.fSelfWindowPix->fDocument = doc.get();
    EXPECT_EQ(TDOMObj_GetPaneWithLoadState(fEngine, el, &pane), TOVA_DOM_PANE_READY);
    EXPECT_EQ(pane, fA.fPane);
    TContent next{};
    // A next content on the pane means that another page is on its way; the pane is still given,
    // with the state LOADING.
    fA.fPane->fNextContent = &next;
    pane = nullptr;
    EXPECT_EQ(TDOMObj_GetPaneWithLoadState(fEngine, el, &pane), TOVA_DOM_PANE_LOADING);
    EXPECT_EQ(pane, fA.fPane);
    fA.fPane->fNextContent = nullptr;
    // A load that waits in the browser's queue counts only for its own pane.
    auto browser = std::make_unique<TBrowser>();
    ASSERT_TRUE(TBrowserCommandQueue_Initialize(&browser->fCommandQueue, browser.get()));
    TBrowserWindow window{};
    window.fBrowser = browser.get();
    // The pane reaches the browser's command queue through its window, so this link is what brings
    // queued loads into the answer.
    fA.fPane->fWindow = &window;
    TBrowserCommand load;
    TBrowserCommand_Initialize(&load);
    load.fType = TOVA_BROWSER_CMD_LOAD;
    // The first load is for B's pane and must leave A's state as it was; the second, for A's,
    // changes it.
    load.fPane = fB.fPane;
    ASSERT_NE(TBrowserCommandQueue_Post(&browser->fCommandQueue, &load, 0), nullptr);
    EXPECT_EQ(TDOMObj_GetPaneWithLoadState(fEngine, el, &pane), TOVA_DOM_PANE_READY);
    load.fPane = fA.fPane;
    ASSERT_NE(TBrowserCommandQueue_Post(&browser->fCommandQueue, &load, 0), nullptr);
    EXPECT_EQ(TDOMObj_GetPaneWithLoadState(fEngine, el, &pane), TOVA_DOM_PANE_LOADING);
    TBrowserCommandQueue_Finalize(&browser->fCommandQueue);
    // window and browser end with this test, but the pane stays until teardown.
    fA.fPane->fWindow = nullptr;

    TContentSpec spec{};
    spec.fURL = FixedString_NewCS("http://a.example/page.html");
    ASSERT_TRUE(spec.fURL);
    TContent shown{};
    shown.fContentSpec = &spec;
    // A made-up handle: the test compares its value and reads nothing through it.
    shown.fFragment = tova_vhandle{0x1234};
    fA.fPane->fPageContent = &shown;
    EXPECT_EQ(TDOMObj_GetCurrentURL(fEngine, el), spec.fURL);
    EXPECT_EQ(TDOMObj_GetCurrentURLUnlessPlaceholder(fEngine, el), spec.fURL);
    EXPECT_EQ(TDOMObj_GetCurrentFragment(fEngine, el), shown.fFragment);
    // The plain question still gives the URL; the one that leaves out placeholders now gives none
    // for the same content.
    shown.fFlag |= TOVA_CONTENT_FLAG_PROGRAM_WRITTEN;
    EXPECT_EQ(TDOMObj_GetCurrentURL(fEngine, el), spec.fURL);
    EXPECT_FALSE(TDOMObj_GetCurrentURLUnlessPlaceholder(fEngine, el));

    // The pane still has its content here, so the empty answers below come from the closed window
    // and not from an empty pane.
    TDOMBindClass_ClosePaneWindows(&fClass, fA.fPane, tova_true);
    EXPECT_EQ(TDOMObj_GetPaneWithLoadState(fEngine, el, &pane), TOVA_DOM_PANE_NONE);
    EXPECT_FALSE(TDOMObj_GetCurrentURL(fEngine, el));
    EXPECT_FALSE(TDOMObj_GetCurrentFragment(fEngine, el));
    // shown, spec and the document belong to this test, so the pane and the window entry must not
    // point at them when teardown runs.
    fA.fPane->fPageContent = nullptr;
    fA.fBind.fSelfWindowPix->fDocument = nullptr;
    (void)TFixedString_Delete(spec.fURL);
}

// An object's pane is loading exactly when the redirects and documents of
// its window wait for the next page: a queued load or location change for
// it counts, a cancelled one brings no page and does not.
TEST_F(DOMDispatchTest, AnObjectsPaneLoadsWhenItsWindowWaitsForItsNextPage)
{
    const TJSObject el = Put(fA, "el", fA, kElement, 0x20);
    auto doc = std::make_unique<TNetDoc>();
    doc->fOutline.fFlag |= TOVA_OUTLINE_DOCTREEREADY;
    fA.fBind.fSelfWindowPix->fDocument = doc.get();
    auto browser = std::make_unique<TBrowser>();
    ASSERT_TRUE(TBrowserCommandQueue_Initialize(&browser->fCommandQueue, browser.get()));
    TBrowserWindow window{};
    window.fBrowser = browser.get();
    fA.fPane->fWindow = &window;
    // Each kind of command appears once live and once cancelled, so the flag alone makes the
    // difference between its two rows.
    const struct {
        const char* fName;
        int32_t fType;
        bool fCancelled;
        bool fPending;
    } rows[] = {
        {"a load", TOVA_BROWSER_CMD_LOAD, false, true},
        {"a location change", TOVA_BROWSER_CMD_SETLOCATION, false, true},
        {"a cancelled load", TOVA_BROWSER_CMD_LOAD, true, false},
        {"a cancelled location change", TOVA_BROWSER_CMD_SETLOCATION, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TBrowserCommand command;
        TBrowserCommand_Initialize(&command);
        command.fType = row.fType;
        command.fPane = fA.fPane;
        TBrowserCommandItem* item = TBrowserCommandQueue_Post(&browser->fCommandQueue, &command, 0);
        ASSERT_NE(item, nullptr);
        // A command cancelled while its queue is locked stays queued, marked, until the queue is unlocked.
        TBrowserCommand* held = TBrowserCommandQueue_LockItem(&browser->fCommandQueue, item);
        ASSERT_NE(held, nullptr);
        if (row.fCancelled)
            held->fFlags |= kBrowserCommand_Cancelled;
        TBrowserPane* pane = nullptr;
        // The same fact asked in two ways, of the pane and of an object in its window; the two
        // must agree in every row.
        EXPECT_EQ(TDOMBind_PaneLoadPending(fA.fPane) != 0, row.fPending);
        EXPECT_EQ(TDOMObj_GetPaneWithLoadState(fEngine, el, &pane),
                  row.fPending ? TOVA_DOM_PANE_LOADING : TOVA_DOM_PANE_READY);
        EXPECT_EQ(pane, fA.fPane);
        TBrowserCommandQueue_UnlockItem(&browser->fCommandQueue, item);
        // The queue is emptied and started anew for each row, or a live load from one row would
        // make the next ones pending too.
        TBrowserCommandQueue_Finalize(&browser->fCommandQueue);
        ASSERT_TRUE(TBrowserCommandQueue_Initialize(&browser->fCommandQueue, browser.get()));
    }
    TBrowserCommandQueue_Finalize(&browser->fCommandQueue);
    // The pane and the window entry outlive the objects they were pointed at here.
    fA.fPane->fWindow = nullptr;
    fA.fBind.fSelfWindowPix->fDocument = nullptr;
}

// The document object of another window: the statement waits while that
// window's next page is on its way, is null while it shows nothing, and a
// document scripts may not reach is refused as not supported.
TEST_F(DOMDispatchTest, AnotherWindowsDocumentWaitsForItsPageAndIsRefusedWithoutATree)
{
    // A's window, asked about by threads of B, so that it is another window's document.
    TDOMWindowEntry* window = fA.fBind.fSelfWindowPix;
    auto doc = std::make_unique<TNetDoc>();
    doc->fOutline.fFlag |= TOVA_OUTLINE_DOCTREEREADY;
    TContent next{};
    struct Row {
        const char* fCase;
        TNetDoc* fShown;
        TContent* fNext;
        int32_t fResult;
        bool fBreak;
        bool fError;
    };
    // A page on its way is looked at before the tree: the second and third rows show the same
    // document, and only the next content makes the one wait instead of fail.
    const Row rows[] = {
        {"nothing shown", nullptr, nullptr, 1, false, false},
        {"a page on its way", doc.get(), &next, TOVA_E_WOULDBLOCK, true, false},
        {"a tree scripts may not reach", doc.get(), nullptr, TOVA_E_NOTSUPPORTED, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fCase);
        window->fDocument = row.fShown;
        fA.fPane->fNextContent = row.fNext;
        // A break request and an error stay on the thread, so each row gets a new one.
        TJSThread* thr = TJSThread_New(fEngine, fB.fContext);
        ASSERT_NE(thr, nullptr);
        TJSValue v;
        // A value that is not null, so that the check below shows the call has written it.
        TJSValue_SetInt(&v, 5);
        EXPECT_EQ(TDOMBind_DocumentObjectOfWindow(&fClass, thr, window, &v), row.fResult);
        EXPECT_EQ(TJSThread_CheckBreakProgress(thr), row.fBreak);
        EXPECT_EQ(TJSThread_HasError(thr), row.fError);
        if (row.fResult == 1) {
            EXPECT_EQ(v.fKind, JS_PRM_NULL);
        }
        TJSThread_Finish(thr);
    }
    // The window's own scripts are not held up by its own next page.
    fA.fPane->fNextContent = &next;
    window->fDocument = nullptr;
    TJSValue v;
    // The asking thread is now A's own. If it waited for its own next page, it would hold up the
    // script that must end first.
    EXPECT_EQ(TDOMBind_DocumentObjectOfWindow(&fClass, fA.fSetup, window, &v), 1);
    EXPECT_FALSE(TJSThread_CheckBreakProgress(fA.fSetup));
    // A closed window waits for nothing: its pane is no longer its own.
    TDOMBindClass_ClosePaneWindows(&fClass, fA.fPane, tova_true);
    TJSThread* other = TJSThread_New(fEngine, fB.fContext);
    ASSERT_NE(other, nullptr);
    // The pane still has its next content, yet nobody waits: a closed window gives null at once.
    EXPECT_EQ(TDOMBind_DocumentObjectOfWindow(&fClass, other, window, &v), 1);
    EXPECT_FALSE(TJSThread_CheckBreakProgress(other));
    EXPECT_EQ(v.fKind, JS_PRM_NULL);
    TJSThread_Finish(other);
    fA.fPane->fNextContent = nullptr;
}

// The membership test answers the bit's own value.
TEST(DOMNameTableTest, TestBitAnswersTheBitsOwnValue)
{
    // Bit 33 is bit 1 of word 1, and the answer is 0x2, not 1, so callers must test for nonzero
    // and not compare with true. Bit 32 is not set in that word, and a negative bit or a null set
    // gives 0.
    const uint32_t words[] = {0x1u, 0x2u | 0x80000000u};
    struct Row {
        int32_t fBit;
        tova_bool fAnswer;
    } const rows[] = {{0, 0x1}, {1, 0}, {32, 0}, {33, 0x2}, {63, tova_bool(0x80000000u)}, {-1, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(DOMNameTable_TestBit(words, row.fBit), row.fAnswer) << row.fBit;
    EXPECT_EQ(DOMNameTable_TestBit(nullptr, 0), 0);
}

// Without host hooks an object is named by its interface and the whole
// collection alone is undetectable; installed hooks decide alone.
TEST_F(DOMDispatchTest, NamesTypeofAndOriginsFollowTheHostsHooksWhenInstalled)
{
    Put(fA, "el", fA, kElement, 0x60);
    TJSValue v;
    // Makes a list object for the token on A's document side and puts it on A's global under the
    // name, so a script can ask its typeof.
    const auto list = [&](const char* name, int32_t token) {
        ASSERT_NE(TDOMBind_SimpleList(&fClass, fA.fSetup, GlobalOf(fA), token, nullptr, TOVA_DOM_TRAVERSE_MODE_TAG,
                                      TOVA_DOM1_IF_HTMLCOLLECTION, &v),
                  0u);
        ASSERT_TRUE(TJSBuiltin_PutMember(fA.fSetup, GlobalOf(fA), name, &v, 0));
    };
    list("all", TOVA_DOM1_ATTR_TOKEN_ALL);
    // Just a different token, for a list that is not the whole collection.
    list("images", TOVA_DOM1_ATTR_TOKEN_ALL + 1);
    EXPECT_EQ(Run(fA, "Object.prototype.toString.call(el)"), "[object Element]");
    // The whole collection says "undefined" though it is an object; the other list and the element
    // say "object".
    EXPECT_EQ(Run(fA, "typeof el + ' ' + typeof all + ' ' + typeof images"), "object undefined object");
    EXPECT_EQ(TDOMAccess_JavascriptURLAllowed(&fClass, "http://a.example/", 17, "http://b.example/", 17), 0);

    // From here on the hooks answer in place of the built-in rules. Each returns something those
    // rules would not, so the answer shows who gave it.
    fClass.fClassNameHook = [](TJSClass*, uint32_t) -> const char* { return "Hosted"; };
    fClass.fTypeOfHook = [](TJSClass*, uint32_t) -> const char* { return "hosted"; };
    fClass.fOriginHook = [](TJSThread*, const char*, int32_t) { return 0; };
    fClass.fJavascriptURLHook = [](const char*, int32_t, const char*, int32_t) { return 1; };
    EXPECT_EQ(Run(fA, "Object.prototype.toString.call(el)"), "[object Hosted]");
    // The hook is asked for the whole collection too, so its "undefined" is gone.
    EXPECT_EQ(Run(fA, "typeof el + ' ' + typeof all"), "hosted hosted");
    // The URL is of A's own origin and would be allowed without the hook.
    EXPECT_EQ(TDOMAccess_SameOrigin(fA.fSetup, "http://a.example/other.html", 27), 0);
    EXPECT_EQ(TDOMAccess_JavascriptURLAllowed(&fClass, "http://a.example/", 17, "http://b.example/", 17), 1);
    fClass.fClassNameHook = nullptr;
    fClass.fTypeOfHook = nullptr;
    fClass.fOriginHook = nullptr;
    fClass.fJavascriptURLHook = nullptr;
}

// A name that nothing of the object's answers goes to the host's hook when
// one is installed: what it resolves (or waits for) is the value, what it
// does not know stays unresolved.
TEST_F(DOMDispatchTest, TheHostsNamedPropertyHookAnswersWhatNothingElseKnows)
{
    Put(fA, "el", fA, kElement, 0x60);
    fClass.fNamedPropertyHook = [](TJSThread*, TDOMBind*, uint32_t, const char* name, int32_t length,
                                   TJSValue* out) -> int32_t {
        // The length is checked first, so the comparison reads no more than the name's six
        // characters.
        if (length != 6 || std::memcmp(name, "hosted", 6) != 0)
            return TOVA_E_NOTFOUND;
        TJSValue_SetInt(out, 7);
        return TOVA_E_OK;
    };
    // The hook serves both the read and the in test. For "other" it answers not found, which the
    // script sees as undefined and not as an error.
    EXPECT_EQ(Run(fA, "el.hosted + ',' + typeof el.other + ',' + ('hosted' in el)"), "7,undefined,true");
    fClass.fNamedPropertyHook = nullptr;
    EXPECT_EQ(Run(fA, "typeof el.hosted"), "undefined");
}

TEST_F(DOMDispatchTest, WindowEntriesAreCountedAndFoundByPane)
{
    // Counts the entries by walking the class's list, so a leaked or a wrongly removed entry
    // shows.
    const auto count = [&] {
        int32_t entries = 0;
        for (TDOMWindowEntry* w = fClass.fWindowList; w; w = w->fNext)
            ++entries;
        return entries;
    };
    const int32_t before = count();
    TDOMWindowEntry* a = fA.fBind.fSelfWindowPix;
    const int32_t held = a->fRefCount;  // the binding's and its objects'
    // Finding an entry also takes a reference to it, even when it exists already, so the caller
    // has to give one back, as done below.
    EXPECT_EQ(TDOMBind_FindOrCreateWindowEntry(&fClass, fA.fPane), a);
    EXPECT_EQ(a->fRefCount, held + 1);
    TDOMBind_WindowEntryReference(&fClass, a, -1);
    // Marked by hand, without closing the pane, to show that the flag alone keeps the entry from
    // being found.
    a->fFlags |= TOVA_DOM_WINDOW_INVALID;
    TDOMWindowEntry* fresh = TDOMBind_FindOrCreateWindowEntry(&fClass, fA.fPane);
    EXPECT_NE(fresh, a) << "an invalid window is not found again";
    EXPECT_EQ(fresh->fRefCount, 1);
    TDOMBind_WindowEntryReference(&fClass, fresh, -1);
    EXPECT_EQ(count(), before) << "the count reaching zero removed it";
    TovaExpectAsserts asserts;
    // A created entry comes with one reference; giving it back removes the entry and must not take
    // the count below zero.
    TDOMWindowEntry* spare = TDOMBind_CreateWindowEntry(&fClass, fA.fPane);
    TDOMBind_WindowEntryReference(&fClass, spare, -1);
    EXPECT_FALSE(asserts.Saw("below zero"));
}

TEST_F(DOMDispatchTest, TheDomainIsTheOriginsHost)
{
    TJSValue v;
    ASSERT_EQ(TDOMAccess_Domain(fA.fSetup, &fB.fBind, &v), 0);
    EXPECT_TRUE(TJSString_EqualsCS(TJSString(v.fWord1), "b.example"));
    TJSValue_Release(&v);
}

// The domain rules the browser keeps for cookies decide which domains a
// page may take.
class DOMDomainTest : public DOMDispatchTest {
protected:
    // The rules are found from the binding class through its browser, that browser's HTTP channel
    // and the channel's domain table, so all three links are made here after the base has made the
    // class.
    void SetUp() override
    {
        DOMDispatchTest::SetUp();
        PublicDomainTable* table = &fChannel->fStreamClass.fDomainTable;
        ASSERT_TRUE(PublicDomainTable_Initialize(table));
        // "example" becomes a top-level domain, which no page may take as its own.
        ASSERT_EQ(PublicDomainTable_Add(table, "example", 7, TOVA_PUBLICDOMAIN_TOPLEVEL), 0);
        fBrowser->fHTTPChannel = fChannel.get();
        fClass.fBrowser = fBrowser.get();
    }
    void TearDown() override
    {
        // The class lets go of the browser before the table is emptied and before the base tears
        // down the class.
        fClass.fBrowser = nullptr;
        PublicDomainTable_Finalize(&fChannel->fStreamClass.fDomainTable);
        DOMDispatchTest::TearDown();
    }
    // Sets the domain as the window's own script would: 0 when it was taken, -1 when it was
    // refused.
    int32_t SetDomain(Window& w, const char* domain)
    {
        TJSValue v;
        EXPECT_TRUE(TJSBuiltin_TextValue(w.fSetup, domain, int32_t(std::strlen(domain)), &v));
        const int32_t set = TDOMAccess_SetDomain(w.fSetup, &w.fBind, &v);
        TJSValue_Release(&v);
        return set;
    }
    std::unique_ptr<TBrowser> fBrowser = std::make_unique<TBrowser>();
    std::unique_ptr<THTTPChannelClass> fChannel = std::make_unique<THTTPChannelClass>();
};

TEST_F(DOMDomainTest, ADomainIsTheHostOrATailOfItAtALabel)
{
    Open(fNext, "http://www.a.example:8080/x.html");
    struct Row {
        const char* fDomain;
        int32_t fResult;
        const char* fOrigin;
    };
    // Longer than any host: refused, the script's string left as it was.
    const std::string overlong = std::string(300, 'w') + ".www.a.example";
    const Row rows[] = {
        {overlong.c_str(), -1, "http://www.a.example:8080"},
        {"example", -1, "http://www.a.example:8080"},
        {"b.example", -1, "http://www.a.example:8080"},
        {"ww.a.example", -1, "http://www.a.example:8080"},
        {"A.example", -1, "http://www.a.example:8080"},
        {"x.www.a.example", -1, "http://www.a.example:8080"},
        {"www.a.example", 0, "http://www.a.example:8080"},
        {"a.example", 0, "http://a.example:8080"},
        // Once narrowed it does not widen again.
        {"www.a.example", -1, "http://a.example:8080"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fDomain);
        EXPECT_EQ(SetDomain(fNext, row.fDomain), row.fResult);
        // Checked after refusals too: a refused domain must leave the origin as it was.
        EXPECT_TRUE(TFixedString_IsEqualSS(fNext.fBind.fOrigin, row.fOrigin, int32_t(std::strlen(row.fOrigin))));
    }
}

TEST_F(DOMDomainTest, ANarrowedDomainReachesOnlyPagesThatSetTheirsToo)
{
    Open(fNext, "http://www.a.example/x.html");
    Put(fNext, "outer", fA, kWindow, 0);
    Put(fA, "inner", fNext, kWindow, 0);
    // Whether a script of the first window may read the name of the second, asked directly on the
    // second's global object.
    auto reads = [&](Window& from, Window& of) {
        return TDOMAccess_Check(from.fSetup, GlobalOf(of), "name", TOVA_DOM_MODE_READ);
    };
    // fNext's origin now reads the same as A's, and still neither may read the other, because A
    // has not set its domain.
    ASSERT_EQ(SetDomain(fNext, "a.example"), 0);
    EXPECT_EQ(reads(fNext, fA), 0) << "the page of a.example did not let it in";
    EXPECT_EQ(reads(fA, fNext), 0);
    // A takes the domain it already has. Its origin's text does not change, but having set it is
    // what opens the two pages to each other.
    ASSERT_EQ(SetDomain(fA, "a.example"), 0);
    EXPECT_EQ(reads(fNext, fA), 1);
    EXPECT_EQ(reads(fA, fNext), 1);
    // C and A had one origin from the start; now that A has set its domain, C can no longer reach
    // it.
    EXPECT_EQ(reads(fC, fA), 0) << "a page of a.example that kept its domain";
}

TEST_F(DOMDispatchTest, AFramesReferenceReachesItsNextPagesGlobals)
{
    Put(fA, "frame", fC, kWindow, 0);
    // An undeclared x becomes a property of C's global object, which A then reads through the
    // redirect.
    EXPECT_EQ(Run(fC, "x = 1"), "1");
    EXPECT_EQ(Run(fA, "frame.x"), "1");
    // The frame goes to another page of its origin: a new engine context and
    // binding on the same pane.
    TDOMBindClass_ClosePaneWindows(&fClass, fC.fPane, tova_false);
    (void)TDOMBind_Finalize(&fC.fBind);
    // The binding is finalised already, so teardown must pass this window over.
    fC.fContext = nullptr;
    // The new page opens on C's pane, and the pane is what A's redirect follows.
    Open(fNext, "http://a.example/next.html", fC.fPane);
    EXPECT_EQ(Run(fNext, "x = 2"), "2");
    EXPECT_EQ(Run(fA, "frame.x"), "2") << "the kept reference reaches the new page";
    // The old window entry is closed, but the redirect now answers for the new page's window.
    EXPECT_EQ(Run(fA, "frame.closed"), "false");
    TJSValue again;
    ASSERT_EQ(TDOMBind_WindowObjectOfPane(&fA.fBind, fA.fSetup, fC.fPane, &again), 1);
    TJSValue kept;
    TJSObject_GetCS(fA.fSetup, GlobalOf(fA), "frame", &kept);
    // Compares the object words: asking for the pane again gives the redirect made for the first
    // page.
    EXPECT_EQ(again.fWord1, kept.fWord1) << "one redirect per pane";
    TJSValue_Release(&kept);
}

TEST_F(DOMDispatchTest, AClosedWindowAnswersOnlyClosed)
{
    Put(fA, "frame", fC, kWindow, 0);
    EXPECT_EQ(Run(fC, "x = 1"), "1");
    TDOMBindClass_ClosePaneWindows(&fClass, fC.fPane, tova_true);
    // C is of A's origin, so it is the closing and not the access rules that empties these
    // answers. A write is dropped without an error, and closed alone still tells something.
    const ScriptRow rows[] = {
        {"frame.closed", "true"},
        {"frame.x", "undefined"},
        {"frame.x = 5; frame.x", "undefined"},
        {"'x' in frame", "false"},
    };
    ExpectRuns(fA, rows);
}

// While another window's next page is on its way, a read through its
// redirect waits for it; a frame of the reading script's own page loads only
// once that script lets its page go on, so it is read as it stands.
TEST_F(DOMDispatchTest, AWindowWhosePageIsOnItsWayIsWaitedFor)
{
    Put(fA, "other", fC, kWindow, 0);
    EXPECT_EQ(Run(fC, "x = 1"), "1");
    fC.fOwnPane.fNextContent = reinterpret_cast<TContent*>(&fC.fRecord);  // never read
    const char source[] = "other.x";
    TJSThread* thr = TJSThread_NewFromSource(fEngine, fA.fContext, source, int32_t(sizeof source - 1), 1,
                                             JS_CODETYPE_EVAL, 0, false);
    ASSERT_NE(thr, nullptr);
    // Without a wait one slice would do for so short a script; three leave no doubt that it is
    // held.
    for (int32_t n = 0; n < 3; ++n)
        (void)TJSThread_RunSlice(thr, 100);
    EXPECT_TRUE(TJSThread_IsActive(thr)) << "the read waits";
    fC.fOwnPane.fNextContent = nullptr;
    // The cause of the wait is gone, so the same thread goes on and reads again; the bound keeps a
    // failure from looping for ever.
    for (int32_t n = 0; TJSThread_IsActive(thr) && n < 3; ++n)
        (void)TJSThread_RunSlice(thr, 100);
    EXPECT_FALSE(TJSThread_IsActive(thr));
    TJSValue v;
    TJSThread_CompletionValue(thr, &v);
    EXPECT_EQ(v.fKind, JS_PRM_INT);
    EXPECT_EQ(v.fWord1, 1);
    TJSThread_Finalize(thr);

    // The page is on its way again, as above; the only difference is that the pane's parent is now
    // A's, which makes it a frame of the reading script's page.
    fC.fOwnPane.fNextContent = reinterpret_cast<TContent*>(&fC.fRecord);
    fC.fOwnPane.fPage.fParent = fA.fPane;
    // Run gives up after ten slices, so the "1" shows that this read did not wait.
    EXPECT_EQ(Run(fA, "other.x"), "1");
    fC.fOwnPane.fPage.fParent = nullptr;
    fC.fOwnPane.fNextContent = nullptr;
}

TEST_F(DOMDispatchTest, ARedirectHasNoNamesToEnumerate)
{
    Put(fA, "frame", fC, kWindow, 0);
    // The window is open and of the same origin, so the refusal comes from the redirect itself.
    EXPECT_EQ(Run(fA, "var n = 0; for (var k in frame) ++n; n"), "throw: DOM internal error 5");
}

// A redirect tells the attributes of the window it stands for.
TEST_F(DOMDispatchTest, ARedirectTellsItsWindowsAttributes)
{
    Put(fA, "frame", fC, kWindow, 0);
    TJSValue frame;
    TJSObject_GetCS(fA.fSetup, GlobalOf(fA), "frame", &frame);
    ASSERT_EQ(frame.fKind, JS_PRM_OBJECT);
    const TJSObject redirect = TJSObject(frame.fWord1);
    ASSERT_TRUE(TDOMObj_IsRedirectObj(fEngine, redirect));
    // One name the window has and one it does not, so both a hit and a miss must come through the
    // redirect unchanged.
    for (const char* name : {"closed", "nonesuch"}) {
        const TJSFixed fixed = TJSCore_FixedNew(name, int32_t(strlen(name)), kTJSCategory_JS);
        // Both start at 1, so the comparison fails if just one of the two calls writes its flags.
        uint32_t via = 1, direct = 1;
        const int32_t through = TJSObject_GetAttributes(fA.fSetup, redirect, fixed, &via);
        EXPECT_EQ(through, TJSObject_GetAttributes(fA.fSetup, GlobalOf(fC), fixed, &direct)) << name;
        EXPECT_EQ(via, direct) << name;
        // The call returns 0 when the property was found, so the result must be 0 for "closed" and
        // something else for the other name.
        EXPECT_EQ(through == 0, std::string(name) == "closed") << name;
        EXPECT_EQ((via & JS_ATTR_FOUND) != 0, std::string(name) == "closed") << name;
        TJSCore_FixedRelease(fixed);
    }
    TJSValue_Release(&frame);
}

TEST_F(DOMDispatchTest, AWindowStoredInAnotherWindowIsSeenAsThatWindowsRedirect)
{
    Put(fA, "frame", fC, kWindow, 0);
    EXPECT_EQ(Run(fC, "held = 0"), "0");
    // Until the frame shows a page its window cannot take another's: the
    // store waits and is made again on each slice.
    fC.fOwnPane.fPageContent = nullptr;
    int32_t slices = 0;
    (void)Run(fA, "frame.held = window", &slices);
    // Ten is the limit in Run, so the script was still waiting when it was given up.
    EXPECT_EQ(slices, 10) << "still waiting";
    // The tries that waited stored nothing: C still has its first value.
    EXPECT_EQ(Run(fC, "held"), "0");
    fC.fOwnPane.fPageContent = reinterpret_cast<TContent*>(&fC.fRecord);
    // C keeps its own redirect of A's window, not the global object A's script knows as window, so
    // the two are not identical.
    EXPECT_EQ(Run(fA, "frame.held = window; frame.held === window"), "false") << "B holds its redirect of A";
    TJSValue held;
    // Read from C's global directly, so the stored object is seen as it is, without going through
    // A's redirect.
    TJSObject_GetCS(fC.fSetup, GlobalOf(fC), "held", &held);
    ASSERT_EQ(held.fKind, JS_PRM_OBJECT);
    EXPECT_TRUE(TDOMObj_IsRedirectObj(fEngine, TJSObject(held.fWord1)));
    TJSValue_Release(&held);
}

TEST_F(DOMDispatchTest, InterfacesAreKindsOfTheirParents)
{
    struct Row {
        const char* fName;
        int32_t fB, fA;
        tova_bool fKind;
    };
    // The first number is the interface asked about, the second the kind. Numbers from 256 on
    // belong to the next module, so 257 is not this module's Element and is no Node; -1, no
    // interface, is a kind of nothing.
    const Row rows[] = {
        {"an element is a node", kElement, kNode, tova_true},
        {"a node is no element", kNode, kElement, tova_false},
        {"itself", kWindow, kWindow, tova_true},
        {"another module", 256 + kElement, kNode, tova_false},
        {"none", -1, kNode, tova_false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(DOMIF_IsKindOf(&fClass, row.fB, row.fA), row.fKind);
    }
    // The type is the first number of the interface's row in kInfo.
    EXPECT_EQ(DOMBind_GetNodeType(&fClass, kElement), 1);
    EXPECT_STREQ(DOMIF_Name(&fClass, kWindow), "Window");
    EXPECT_EQ(DOMIF_Name(&fClass, 256), nullptr) << "no module 1 here";
}

TEST_F(DOMDispatchTest, ListAndStringKeysCompareWhatTheirTypesKey)
{
    const TJSString value = TJSString_New("v", 1);
    // A second string with the same text as value, to tell a comparison of texts from one of
    // handles.
    const TJSString same = TJSString_New("v", 1);
    const TJSString other = TJSString_New("w", 1);
    const TJSFixed local = TJSCore_FixedNew("id", 2, kTJSCategory_JS);
    ASSERT_TRUE(value && same && other && local);
    // The first two words of a key: the parent, and the token or index below it. The other fields
    // stay zero until a test key sets them.
    const auto key = [&](int16_t type, uintptr_t parent, uintptr_t token) {
        TDOMBindKey k{};
        k.fType = type;
        k.fWords[0] = parent;
        k.fWords[1] = token;
        return k;
    };
    TDOMBindKey list = key(TOVA_DOM_BIND_TYPE_SIMPLE_LIST, 1, 2);
    // The keys below are mostly copies with one field changed, so each row shows whether that one
    // field counts for its type.
    TDOMBindKey list_arg = list;
    list_arg.fArgument = 7;
    TDOMBindKey complex = key(TOVA_DOM_BIND_TYPE_COMPLEX_LIST, 1, 2);
    complex.fValue = value;
    TDOMBindKey complex_same = complex;
    complex_same.fValue = same;
    TDOMBindKey complex_other = complex;
    complex_other.fValue = other;
    TDOMBindKey tagname = key(TOVA_DOM_BIND_TYPE_TAGNAME_LIST, 1, 2);
    tagname.fLocalName = local;
    TDOMBindKey tagname_any = key(TOVA_DOM_BIND_TYPE_TAGNAME_LIST, 1, 2);
    TDOMBindKey attr = key(TOVA_DOM_BIND_TYPE_ATTR_NODE, 5, 9);
    attr.fLocalName = local;
    attr.fValue = value;
    TDOMBindKey attr_same = attr;
    attr_same.fValue = same;
    TDOMBindKey attr_free = attr;
    // With the second word 0 the key equals nothing, not even itself, so two free attribute nodes
    // cannot be taken for one another.
    attr_free.fWords[1] = 0;
    TDOMBindKey indexed = key(TOVA_DOM_BIND_TYPE_INDEXED_OBJECT, 1, 3);
    TDOMBindKey indexed_other = key(TOVA_DOM_BIND_TYPE_INDEXED_OBJECT, 1, 4);
    struct Row {
        const char* fName;
        const TDOMBindKey* fA;
        const TDOMBindKey* fB;
        tova_bool fSame;
    };
    const Row rows[] = {
        {"a simple list with another argument", &list, &list_arg, tova_false},
        {"a complex list's argument as text", &complex, &complex_same, tova_true},
        {"a complex list with another argument", &complex, &complex_other, tova_false},
        {"a tag-name list of another name", &tagname, &tagname_any, tova_false},
        {"an attribute node's value as text", &attr, &attr_same, tova_true},
        {"a free attribute node is never found again", &attr_free, &attr_free, tova_false},
        {"an indexed object's index", &indexed, &indexed_other, tova_false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(TDOMBind_SameKey(row.fA, row.fB), row.fSame);
    }
    {
        TovaExpectAsserts asserts;
        TDOMBindKey no_value = attr;
        // An attribute node's key needs both a local name and a value; without the value the
        // comparison asserts and answers that the keys differ.
        no_value.fValue = 0;
        EXPECT_FALSE(TDOMBind_SameKey(&no_value, &attr));
        EXPECT_TRUE(asserts.Saw("local name and value"));
    }
    for (TJSString s : {value, same, other})
        TJSString_Release(s, -1);
    TJSCore_FixedRelease(local);
}

TEST_F(DOMDispatchTest, TheRunningScriptsOriginDecidesSameOrigin)
{
    struct Row {
        const char* fURL;
        int32_t fSame;
    };
    // Another path is the same origin; another host or another scheme is not.
    const Row rows[] = {{"http://a.example/other.html", 1}, {"http://b.example/", 0}, {"https://a.example/", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fURL);
        EXPECT_EQ(TDOMAccess_SameOrigin(fA.fSetup, row.fURL, int32_t(std::strlen(row.fURL))), row.fSame);
    }
    const TFixedString origin = fA.fBind.fOrigin;
    // Taken away for one check and put back below, since the binding still needs its string when
    // it is finalised.
    fA.fBind.fOrigin = tova_handle_nil;
    EXPECT_EQ(TDOMAccess_SameOrigin(fA.fSetup, "http://b.example/", 17), 1) << "a binding without origin";
    fA.fBind.fOrigin = origin;
    // A null URL on the asking side has no origin to compare, so it is allowed; with both URLs
    // given, different hosts are refused.
    EXPECT_EQ(TDOMAccess_JavascriptURLAllowed(&fClass, nullptr, 0, "http://b.example/", 17), 1);
    EXPECT_EQ(TDOMAccess_JavascriptURLAllowed(&fClass, "http://a.example/", 17, "http://b.example/", 17), 0);
    EXPECT_EQ(TDOMAccess_Check(fA.fSetup, GlobalOf(fA), "name", TOVA_DOM_MODE_READ), 1) << "its own window";
}

TEST_F(DOMDispatchTest, AnInstanceTakesItsConstructorsPrototype)
{
    const TJSObject klass = TDOMClass_ClassObject(&fClass, fA.fSetup, fA.fBind.fSelfWindowPix, kElement);
    ASSERT_NE(klass, 0u);
    // Makes the object a constructor would: of the class object's interface and with the prototype
    // that the interface already has.
    const TJSObject instance = TDOMClass_InstanceOf(fA.fSetup, klass);
    ASSERT_NE(instance, 0u);
    EXPECT_TRUE(TDOMObj_IsDOMObjX(fEngine, instance));
    EXPECT_EQ(TDOMObj_GetInterface(fEngine, instance), kElement);
    EXPECT_EQ(TJSObject_Prototype(fEngine, instance),
              TDOMClass_PrototypeObject(&fClass, fA.fSetup, fA.fBind.fSelfWindowPix, kElement));
    // Nothing holds the instance after this, so a collection may take it.
    TJSObject_AddGCLock(fEngine, instance, -1);
    const TJSObject plain = TJSObject_NewPlain(fA.fSetup, TOVA_JSGC_GEN_TEMPORARY);
    // A plain object has no prototype object to give to an instance, so nothing is made and the
    // thread is left with an error.
    EXPECT_EQ(TDOMClass_InstanceOf(fA.fSetup, plain), 0u);
    EXPECT_TRUE(TJSThread_HasError(fA.fSetup)) << "no prototype object: internal error";
    // The setup thread is used again by later calls, which must not find this error on it.
    TJSThread_ClearError(fA.fSetup);
    TJSObject_AddGCLock(fEngine, plain, -1);
}

TEST_F(DOMDispatchTest, ARedirectNobodyHoldsGoesWithItsEntry)
{
    const int32_t entries = fA.fBind.fEntryCount;
    TJSValue v;
    // The redirect is put on no global object, so nothing keeps it alive once v is forgotten; its
    // entry in the table must not keep it either.
    ASSERT_EQ(TDOMBind_WindowObjectOfPane(&fA.fBind, fA.fSetup, fC.fPane, &v), 1);
    EXPECT_EQ(fA.fBind.fEntryCount, entries + 1);
    // Collects up to the permanent generation, so the redirect goes whatever its age, and the
    // entry count is back where it was.
    TJSGC_Collect(fEngine, TOVA_JSGC_GEN_PERMANENT);
    EXPECT_EQ(fA.fBind.fEntryCount, entries);
    Put(fA, "frame", fC, kWindow, 0);
    // An assignment without var makes a property that delete may remove.
    EXPECT_EQ(Run(fC, "x = 1"), "1");
    EXPECT_EQ(Run(fA, "delete frame.x; typeof frame.x"), "undefined") << "the delete reached the frame";
    TDOMBindClass_ClosePaneWindows(&fClass, fC.fPane, tova_true);
    // With the window closed there is nothing to delete, and delete says true for a property that
    // is not there.
    EXPECT_EQ(Run(fA, "delete frame.y"), "true");
}

TEST_F(DOMDispatchTest, WritingToAClosedWindowsObjectIsAnInternalError)
{
    Put(fB, "theirs", fA, kElement, 0x70);
    TDOMBindClass_ClosePaneWindows(&fClass, fA.fPane, tova_false);
    // A node object's write fails aloud, unlike its read, which gives undefined, and unlike a
    // write through a closed window's redirect, which is dropped.
    EXPECT_EQ(Run(fB, "theirs.title = 1"), "throw: DOM internal error 5");
}

TEST_F(DOMDispatchTest, LocalParametersAreFoundByIdAndTakeANewValue)
{
    EXPECT_EQ(TDOMBind_FindLocalParam(&fA.fBind, 7), nullptr);
    ASSERT_TRUE(TDOMBind_SetLocalParam(&fA.fBind, 7, 70));
    ASSERT_TRUE(TDOMBind_SetLocalParam(&fA.fBind, 8, 80));
    // Setting an id a second time replaces its value, 70 by 71, and leaves the one for 8 alone.
    ASSERT_TRUE(TDOMBind_SetLocalParam(&fA.fBind, 7, 71));
    ASSERT_NE(TDOMBind_FindLocalParam(&fA.fBind, 7), nullptr);
    EXPECT_EQ(TDOMBind_FindLocalParam(&fA.fBind, 7)->fValue, 71u);
    EXPECT_EQ(TDOMBind_FindLocalParam(&fA.fBind, 8)->fValue, 80u);
    TDOMBind_StopPageEngine(&fA.fBind);
    // Stopping the page engine drops the parameters, so an id set before is unknown again.
    EXPECT_EQ(TDOMBind_FindLocalParam(&fA.fBind, 8), nullptr);
    // Set after the stop and left in place, so that finalising finds a dialog still waiting and
    // asserts.
    ASSERT_TRUE(TDOMBind_SetLocalParam(&fA.fBind, TOVA_DBLCPRM_DIALOG, 1));
    TovaExpectAsserts asserts;
    (void)TDOMBind_Finalize(&fA.fBind);
    fA.fContext = nullptr;
    EXPECT_TRUE(asserts.Saw("dialog is still awaited"));
}

}  // namespace
