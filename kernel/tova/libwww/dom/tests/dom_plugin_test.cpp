// A plug-in's scriptable object as page scripts see it: members read, written
// and called through the plug-in's routines, and inert once the plug-in lets
// the object go.
#include <cstring>
#include <string>

#include "script/tjs_engine.h"
#include "script/tjs_interp.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/browser_test_plugin.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/dom/tests/dom_script_page_support.h"
#include "tova/libwww/dom/tova_dom_plugin.h"
#include "tova/libwww/dom/tova_dom_window.h"

namespace {

std::string gArguments;
std::string gWritten;
int32_t gGetAnswer = 0;

char* TankText(const char* text)
{
    auto* copy = static_cast<char*>(tova_std_memory_alloc(int32_t(std::strlen(text) + 1)));
    std::strcpy(copy, text);
    return copy;
}

int32_t Join(NPP, const uint32_t* context, const TNSPluginNDC_Member* member, int32_t argc, const char* const* argv,
             TNSPluginNDC_Value* out)
{
    gArguments = std::string(member->fName) + "/" + std::to_string(context[4]) + "/" + std::to_string(member->fUserData);
    for (int32_t i = 0; i < argc; ++i)
        gArguments += std::string(":") + argv[i];
    *out = {TOVA_NSPLUGIN_NDC_STRING, reinterpret_cast<uintptr_t>(TankText(gArguments.c_str()))};
    return 0;
}

int32_t Count(NPP, const uint32_t*, const TNSPluginNDC_Member*, int32_t argc, const char* const*,
              TNSPluginNDC_Value* out)
{
    *out = {TOVA_NSPLUGIN_NDC_INTEGER, uintptr_t(argc)};
    return 0;
}

// Answers its first argument as script text to evaluate.
int32_t gAnswerCalls = 0;
int32_t Answer(NPP, const uint32_t*, const TNSPluginNDC_Member*, int32_t argc, const char* const* argv,
               TNSPluginNDC_Value* out)
{
    ++gAnswerCalls;
    *out = {TOVA_NSPLUGIN_NDC_SCRIPT, reinterpret_cast<uintptr_t>(TankText(argc > 0 ? argv[0] : ""))};
    return 0;
}

// The plug-in's own script object, which it hands out with a lock of its own.
TJSClass* gObjectClass = nullptr;
TJSObject gObject = 0;
TNSPluginNDC_Value GiveObject()
{
    TJSObject_AddGCLock(gObjectClass, gObject, 1);
    return {TOVA_NSPLUGIN_NDC_OBJECT, uintptr_t(gObject)};
}
int32_t Give(NPP, const uint32_t*, const TNSPluginNDC_Member*, int32_t, const char* const*, TNSPluginNDC_Value* out)
{
    *out = GiveObject();
    return 0;
}

// Getters that answer what only methods may: a script text, an object.
int32_t GetScript(NPP, const uint32_t*, const TNSPluginNDC_Member*, TNSPluginNDC_Value* out)
{
    *out = {TOVA_NSPLUGIN_NDC_SCRIPT, reinterpret_cast<uintptr_t>(TankText("1 + 1"))};
    return 0;
}
int32_t GetObject(NPP, const uint32_t*, const TNSPluginNDC_Member*, TNSPluginNDC_Value* out)
{
    *out = GiveObject();
    return 0;
}

int32_t GetVolume(NPP, const uint32_t*, const TNSPluginNDC_Member*, TNSPluginNDC_Value* out)
{
    if (gGetAnswer)
        return gGetAnswer;
    *out = {TOVA_NSPLUGIN_NDC_STRING, reinterpret_cast<uintptr_t>(TankText("movie"))};
    return 0;
}

int32_t GetFrame(NPP, const uint32_t*, const TNSPluginNDC_Member*, TNSPluginNDC_Value* out)
{
    *out = {TOVA_NSPLUGIN_NDC_INTEGER, 42};
    return 0;
}

int32_t SetVolume(NPP, const uint32_t*, const TNSPluginNDC_Member* member, const char* value)
{
    gWritten = std::string(member->fName) + "=" + value;
    return 0;
}

const TNSPluginNDC_MethodDescription kMethods[] = {
    {"join", Join, 7}, {"count", Count, 0}, {"answer", Answer, 0}, {"give", Give, 0}};
const TNSPluginNDC_PropertyDescription kProperties[] = {{"volume", GetVolume, SetVolume, 0},
                                                        {"frame", GetFrame, nullptr, 0},
                                                        {"script", GetScript, nullptr, 0},
                                                        {"held", GetObject, nullptr, 0},
                                                        {"version", GetVolume, SetVolume, 0}};
const TNSPluginNDC_Description kDescription{4, kMethods, 5, kProperties, 99};

class DOMPluginTest : public DOMScriptPageTest {
protected:
    // Without an instance no plug-in host lets the tree go: the test does.
    void TearDown() override
    {
        if (fOffered)
            TNSPluginNDC_ReleaseTree(&fBrowser.fPlugins, fOffered);
        DOMScriptPageTest::TearDown();
    }
    tova_pix fOffered = tova_pix_nil;
    // A bridge object of the description as the page's global `movie`; its root.
    tova_pix Offer()
    {
        TJSThread* thr = TJSThread_NewFromSource(fScripts->fEngine, fScripts->fJSContext, "0", 1, 1,
                                                 JS_CODETYPE_EVAL, 0, false);
        EXPECT_NE(thr, nullptr);
        TNSPluginNDC_Value made{};
        EXPECT_EQ(TNSPluginNDC_NewScriptObject(thr, &fBrowser.fPlugins, tova_pix_nil, &kDescription, &made), 0);
        EXPECT_EQ(made.fType, TOVA_NSPLUGIN_NDC_OBJECT);
        const auto obj = TJSObject(made.fValue);
        EXPECT_TRUE(TDOMBind_PutMemberObject(thr, TJSContext_GlobalObject(fScripts->fJSContext), "movie", obj));
        TJSObject_AddGCLock(thr->fClass, obj, -1);
        const TJSNativeData data = TJSObject_GetNativeData(thr->fClass, obj);
        TJSThread_Finalize(thr);
        fOffered = tova_pix(data.fWord2);
        return fOffered;
    }
};

TEST_F(DOMPluginTest, MembersGoThroughThePluginsRoutines)
{
    Open("http://a.example/p.html", "<p>p</p>");
    Offer();
    EXPECT_EQ(Run("movie.join === movie.join"), "true") << "one function object per method";
    EXPECT_EQ(Run("typeof movie.join"), "function");
    EXPECT_EQ(Run("movie.volume + ',' + typeof movie.frame + ',' + movie.frame"), "movie,number,42");
    // Arguments arrive as texts, an object as its string conversion.
    EXPECT_EQ(Run("movie.join(1, true, {toString: function () { return 'obj'; }}, null)"), "join/99/7:1:true:obj:null");
    EXPECT_EQ(Run("movie.count('a', 'b', 'c')"), "3");
    EXPECT_EQ(Run("movie.volume = 12; movie.nothing = 1; typeof movie.nothing"), "undefined");
    EXPECT_EQ(gWritten, "volume=12");
    EXPECT_EQ(Run("('join' in movie) + ',' + ('volume' in movie) + ',' + ('other' in movie)"), "true,true,false");
    // A method called on another object answers nothing.
    gArguments.clear();
    EXPECT_EQ(Run("typeof movie.join.call({}, 1)"), "undefined");
    EXPECT_EQ(gArguments, "");
}

// A method may answer script text: the call answers its value, evaluated
// as eval does in the calling code.
TEST_F(DOMPluginTest, AMethodsScriptTextIsEvaluatedForItsValue)
{
    Open("http://a.example/p.html", "<p>p</p>");
    Offer();
    const ScriptRow rows[] = {
        {"movie.answer('6 * 7') + 1", "43"},
        {"var k = 5; movie.answer('k * 2')", "10"},
        {"(function () { var k = 'inner'; return movie.answer('k'); })()", "inner"},
        {"movie.answer(\"movie.join('x')\")", "join/99/7:x"},
        {"movie.answer('var made = 3; made') + ',' + made", "3,3"},
        {"try { movie.answer('('); 'no' } catch (e) { e.name }", "SyntaxError"},
        {"typeof movie.answer('')", "undefined"},
        // Member functions are native functions of their own class.
        {"movie.join.toString()", "function join() { [native code] }"},
        {"movie.join.length + ',' + movie.join.apply(movie, ['a', 'b'])", "0,join/99/7:a:b"},
    };
    for (const ScriptRow& row : rows) {
        SCOPED_TRACE(row.fSource);
        gAnswerCalls = 0;
        EXPECT_EQ(Run(row.fSource), row.fResult);
        EXPECT_LE(gAnswerCalls, 1) << "the plug-in is asked once per call";
    }
    // A getter may not answer script text: it reads as undefined, its text let go.
    TovaExpectAsserts asserts;
    EXPECT_EQ(Run("typeof movie.script"), "undefined");
    EXPECT_EQ(asserts.Count(), 1u);
}

// A method's object answer is that object, the plug-in's lock on it given
// up; a getter's is undefined, and the lock goes all the same.
TEST_F(DOMPluginTest, AMethodsObjectIsTheObjectAndItsLockGoes)
{
    Open("http://a.example/p.html", "<p>p</p>");
    Offer();
    TJSThread* thr = TJSThread_NewFromSource(fScripts->fEngine, fScripts->fJSContext, "0", 1, 1, JS_CODETYPE_EVAL, 0,
                                             false);
    ASSERT_NE(thr, nullptr);
    gObjectClass = thr->fClass;
    gObject = TJSObject_NewPlain(thr, TOVA_JSGC_GEN_PERMANENT);  // the test's own lock
    TJSThread_Finalize(thr);
    ASSERT_NE(gObject, 0u);
    EXPECT_EQ(Run("var o = movie.give(); o.tag = 'g'; (movie.give() === o) + ',' + movie.give().tag"), "true,g");
    EXPECT_EQ(TJSObject_AddGCLock(gObjectClass, gObject, 0), 1);
    {
        TovaExpectAsserts asserts;
        EXPECT_EQ(Run("typeof movie.held"), "undefined");
        EXPECT_EQ(asserts.Count(), 1u);
    }
    EXPECT_EQ(TJSObject_AddGCLock(gObjectClass, gObject, 0), 1);
    TJSObject_AddGCLock(gObjectClass, gObject, -1);
    gObject = 0;
}

TEST_F(DOMPluginTest, AGetterThatMustWaitIsRetried)
{
    Open("http://a.example/p.html", "<p>p</p>");
    Offer();
    gGetAnswer = -2;
    int32_t passes = 0;
    const std::string got = DOMPageRun(fScripts, "movie.volume", 10, 100, [&] {
        if (++passes == 2)
            gGetAnswer = 0;
    });
    gGetAnswer = 0;
    EXPECT_EQ(got, "movie");
    EXPECT_GE(passes, 2);
}

TEST_F(DOMPluginTest, AReleasedObjectHasNoMembersAndItsMethodsAnswerNothing)
{
    Open("http://a.example/p.html", "<p>p</p>");
    const tova_pix root = Offer();
    EXPECT_EQ(Run("var j = movie.join; j.call(movie, 'x')"), "join/99/7:x");
    TNSPluginNDC_ReleaseTree(&fBrowser.fPlugins, root);
    fOffered = tova_pix_nil;
    gArguments.clear();
    EXPECT_EQ(Run("typeof movie.volume + ',' + typeof movie.join + ',' + ('join' in movie)"),
              "undefined,undefined,false");
    EXPECT_EQ(Run("typeof j.call(movie, 'y')"), "undefined");
    EXPECT_EQ(gArguments, "");
}

TEST_F(DOMPluginTest, AnEmbedReachesItsPluginsObject)
{
    TestPlugin plugin;
    ASSERT_TRUE(plugin.Register(TBrowser_PluginRegistry(&fBrowser), "application/pdf", "pdf"));
    const char* html = "<html><body><script>var n = 1;</script>"
                       "<embed id=e type=application/pdf width=20 height=10 ONCLICK=\"window.hit = this.id + ':' + event\">"
                       "<p id=p>p</p><object id=o type=application/pdf width=20 height=10></object></body></html>";
    ASSERT_TRUE(Load(html, nullptr, "http://a.example/e.html"));
    RunWindow();
    TestPlugin::AnswerAll(&fBrowser, 1);
    RunWindow();
    fScripts = fRoot->fScriptContext;
    ASSERT_NE(fScripts, nullptr);
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    const tova_pix embed = depot->fEmbedRoot ? TTree_FirstChild(&depot->fTree, depot->fEmbedRoot) : tova_pix_nil;
    ASSERT_NE(embed, tova_pix_nil);
    const tova_pix instance = embed ? TPageDepot_EmbedInstance(depot, embed) : tova_pix_nil;
    ASSERT_NE(instance, tova_pix_nil);
    EXPECT_EQ(Run("typeof document.getElementById('e').join"), "undefined") << "no object offered yet";
    ASSERT_EQ(TNSPluginNDC_SetObject(TBrowser_PluginRegistry(&fBrowser), instance, &kDescription), 0);
    EXPECT_EQ(Run("var e = document.getElementById('e'); e.join === e.join"), "true");
    EXPECT_EQ(Run("e.join('a') + ',' + e.volume + ',' + ('frame' in e) + ',' + typeof document.getElementById('p').join"),
              "join/99/7:a,movie,true,undefined");
    EXPECT_EQ(Run("e.volume = 'x'; e.join = 1; typeof e.join"), "function");
    // An object element the plug-in shows reaches its own instance's object.
    const tova_pix second = TTree_Next(&depot->fTree, embed);
    const tova_pix shown = second ? TPageDepot_EmbedInstance(depot, second) : tova_pix_nil;
    ASSERT_NE(shown, tova_pix_nil);
    EXPECT_EQ(Run("typeof document.getElementById('o').join"), "undefined");
    ASSERT_EQ(TNSPluginNDC_SetObject(TBrowser_PluginRegistry(&fBrowser), shown, &kDescription), 0);
    EXPECT_EQ(Run("var o = document.getElementById('o'); (o.join === o.join) + ',' + (o.join !== e.join)"),
              "true,true");
    EXPECT_EQ(gWritten, "volume=x");
    // The engine's compatibility mode names a "version" of its own only where
    // the plug-in has none.
    {
        // The mode is the running engine's: the script is made before it is set.
        const char* source = "e.version = 'v'; e.version + ',' + document.getElementById('p').version";
        TJSThread* thr = TJSThread_NewFromSource(fScripts->fEngine, fScripts->fJSContext, source,
                                                 int32_t(std::strlen(source)), 1, JS_CODETYPE_EVAL, 0, false);
        ASSERT_NE(thr, nullptr);
        fScripts->fJSContext->fOptions |= 0x4;
        // Bounded: a read left waiting fails the row instead of hanging it.
        for (int32_t n = 0; TJSThread_IsActive(thr) && n < 10; ++n)
            (void)TJSThread_RunSlice(thr, 100);
        fScripts->fJSContext->fOptions &= ~0x4u;
        TJSValue v;
        TJSThread_CompletionValue(thr, &v);
        const TJSString text = TJSValue_ToString(&v);
        ASSERT_TRUE(text);
        EXPECT_STREQ(TJSList_Lock(text), "movie,1.1.1.1");
        TJSString_Unlock(text);
        TJSString_Release(text, -1);
        TJSThread_Finalize(thr);
    }
    EXPECT_EQ(gWritten, "version=v");

    // The element's handler attribute runs with the element as `this`.
    const TNSPlugin_Instance record = TNSPlugin_ReadInstance(TBrowser_PluginRegistry(&fBrowser), instance);
    TNSPluginNDC_EventHandler found;
    EXPECT_EQ(TNSPluginNDC_FindEventHandler(record.fAttributeNames, record.fAttributeValues, record.fAttributeCount,
                                            "onClick", &found),
              0);
    EXPECT_EQ(found.fId, "e");
    TNSPluginNDC_EventHandler none;
    EXPECT_EQ(TNSPluginNDC_FindEventHandler(record.fAttributeNames, record.fAttributeValues, record.fAttributeCount,
                                            "onload", &none),
              -5);
    EXPECT_EQ(TNSPluginNDC_RunEventHandler(record.fNPInstance, nullptr, nullptr), -1);
    ASSERT_EQ(TNSPluginNDC_RunEventHandler(record.fNPInstance, &found, "'tap'"), 0);
    RunWindow();
    EXPECT_EQ(Run("window.hit"), "e:tap");
    found.fId.clear();
    ASSERT_EQ(TNSPluginNDC_RunEventHandler(record.fNPInstance, &found, nullptr), 0);
    RunWindow();
    EXPECT_EQ(Run("window.hit"), "undefined:undefined") << "without an id, `this` is null: the global";
    // Whatever the id holds, it is the text the handler's element is looked up by.
    EXPECT_EQ(Run("var q = document.createElement('b'); q.id = 'it\\'s\\\\'; document.body.appendChild(q);"
                  "window.hit = 'before'; q.id.length"),
              "5");
    found.fId = "it's\\";
    ASSERT_EQ(TNSPluginNDC_RunEventHandler(record.fNPInstance, &found, nullptr), 0);
    RunWindow();
    EXPECT_EQ(Run("window.hit"), "it's\\:undefined");
    // A page's kana whose second byte is a backslash's is one character, no escape.
    EXPECT_EQ(Run("q.id = '\x83\x74\x83\x67\x83\x5C'; window.hit = 'before'; q.id.length"), "3");
    found.fId = "\x83\x74\x83\x67\x83\x5C";
    ASSERT_EQ(TNSPluginNDC_RunEventHandler(record.fNPInstance, &found, nullptr), 0);
    RunWindow();
    EXPECT_EQ(Run("window.hit"), "\x83\x74\x83\x67\x83\x5C:undefined");
    // The text runs as a script URL, whose escapes are decoded: a percent in
    // the id, the handler or the argument must stay the percent it was.
    EXPECT_EQ(Run("q.id = \"a%27)+(window.hit='injected')+('\"; window.hit = 'before'; q.id.length"), "32");
    found.fId = "a%27)+(window.hit='injected')+('";
    found.fHandler = "window.hit = this.id + ':' + event + ':' + '100%25'";
    ASSERT_EQ(TNSPluginNDC_RunEventHandler(record.fNPInstance, &found, "'%41'"), 0);
    RunWindow();
    EXPECT_EQ(Run("window.hit"), "a%27)+(window.hit='injected')+(':%41:100%25");
}

// An object element whose end has not come yet (its parameters may still
// come) has no scriptable object to ask: the read waits for the element's
// end and then reaches the plug-in's object.
TEST_F(DOMPluginTest, AnObjectStillParsedIsAskedOnceItsEndHasCome)
{
    TestPlugin plugin;
    ASSERT_TRUE(plugin.Register(TBrowser_PluginRegistry(&fBrowser), "application/pdf", "pdf"));
    TContent* arriving = LoadArriving("http://a.example/o.html", TOVA_MIMEID_TEXT_HTML,
                                      "<html><body><script>var n = 1;</script>"
                                      "<object id=o type=application/pdf width=20 height=10><param name=a value=b>",
                                      TOVA_CHARSET_UTF_8);
    ASSERT_NE(arriving, nullptr);
    RunWindow();
    fScripts = fRoot->fScriptContext;
    ASSERT_NE(fScripts, nullptr);
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    bool ended = false;
    const std::string read = DOMPageRun(fScripts, "typeof document.getElementById('o').join", 10, 100, [&] {
        if (ended)
            return;
        ended = true;
        const char rest[] = "</object></body></html>";
        ASSERT_TRUE(TContent_WriteData(arriving, rest, int32_t(sizeof(rest) - 1)));
        TContent_EndWrite(arriving);
        RunWindow();
        TestPlugin::AnswerAll(&fBrowser, 1);
        RunWindow();
        const tova_pix embed = depot->fEmbedRoot ? TTree_FirstChild(&depot->fTree, depot->fEmbedRoot) : tova_pix_nil;
        const tova_pix instance = embed ? TPageDepot_EmbedInstance(depot, embed) : tova_pix_nil;
        ASSERT_NE(instance, tova_pix_nil);
        ASSERT_EQ(TNSPluginNDC_SetObject(TBrowser_PluginRegistry(&fBrowser), instance, &kDescription), 0);
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(read, "function");
}

}  // namespace
