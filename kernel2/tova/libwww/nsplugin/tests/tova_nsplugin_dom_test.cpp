// Scripts reaching a plug-in through its bridge objects: the descriptor the
// plug-in sets while it answers getvalue, members read, written and called
// with their value kinds and errors, and the objects' release after the
// collector let them go or their instance went.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "script/tjs_engine.h"
#include "script/tjs_engine_global.h"
#include "script/tjs_func.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "kernel/tova/libtova/testing/tova_testing.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/nsplugin/tova_nsplugin_dom.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_nsplugin_neighbours.h"
#include "tova/libwww/nsplugin/tests/tova_nsplugin_test_support.h"

namespace {

using namespace tova2;

// What the fake plug-in holds and saw.
struct Plugin {
    int32_t fVolume = 5;
    std::vector<std::string> fSet;       // texts its setter got
    std::vector<uintptr_t> fUserValues;  // context word 4 and member value of each call
    int32_t fError = 0;                  // what "fails" and "boom" answer
    NPError fGetValue = NPERR_NO_ERROR;
    bool fSetsDescriptor = true;
    int32_t fGetValues = 0;
    bool fGetterObjects = false;
    TJSThread* fThread = nullptr;  // the running script, for the objects "child" makes
    TNSPlugin* fRegistry = nullptr;
    tova_pix fInstance = tova_pix_nil;
};
Plugin gPlugin;

void Saw(const TNSPluginScriptContext* context, const TNSPluginScriptMember* member)
{
    gPlugin.fUserValues.push_back(context->fWords[4] * 1000 + member->fUserValue);
}

int32_t GetVolume(NPP, const TNSPluginScriptContext* context, const TNSPluginScriptMember* member,
                  TNSPluginScriptResult* out)
{
    Saw(context, member);
    out->fKind = TOVA_NSPLUGIN_RESULT_NUMBER;
    out->fNumber = gPlugin.fVolume;
    return 0;
}
int32_t SetVolume(NPP, const TNSPluginScriptContext* context, const TNSPluginScriptMember* member, const char* value)
{
    Saw(context, member);
    gPlugin.fSet.emplace_back(value);
    gPlugin.fVolume = std::atoi(value);
    return gPlugin.fError;
}
int32_t GetTitle(NPP, const TNSPluginScriptContext*, const TNSPluginScriptMember*, TNSPluginScriptResult* out)
{
    out->fKind = TOVA_NSPLUGIN_RESULT_STRING;
    out->fString = String_NewCS("Tiny");
    return out->fString ? 0 : -6;
}
// Hands over a new bridge object when asked to, as only a method may.
int32_t GetObject(NPP, const TNSPluginScriptContext*, const TNSPluginScriptMember*, TNSPluginScriptResult* out)
{
    out->fKind = TOVA_NSPLUGIN_RESULT_OBJECT;
    if (gPlugin.fGetterObjects)
        out->fObject = TNSPluginDOM_NewObject(gPlugin.fThread, gPlugin.fRegistry, gPlugin.fInstance);
    return 0;
}
int32_t GetOther(NPP, const TNSPluginScriptContext*, const TNSPluginScriptMember*, TNSPluginScriptResult* out)
{
    out->fKind = 7;
    return 0;
}
int32_t GetFails(NPP, const TNSPluginScriptContext*, const TNSPluginScriptMember*, TNSPluginScriptResult* out)
{
    out->fKind = TOVA_NSPLUGIN_RESULT_NUMBER;
    return gPlugin.fError;
}
// Its arguments joined with "|".
int32_t Play(NPP, const TNSPluginScriptContext* context, const TNSPluginScriptMember* member, int32_t argc,
             const char* const* argv, TNSPluginScriptResult* out)
{
    Saw(context, member);
    std::string joined;
    for (int32_t i = 0; i < argc; ++i)
        joined += (i ? "|" : "") + std::string(argv[i]);
    out->fKind = TOVA_NSPLUGIN_RESULT_STRING;
    out->fString = String_NewCS(joined.c_str());
    return out->fString ? 0 : -6;
}
int32_t Count(NPP, const TNSPluginScriptContext*, const TNSPluginScriptMember*, int32_t argc, const char* const*,
              TNSPluginScriptResult* out)
{
    out->fKind = TOVA_NSPLUGIN_RESULT_NUMBER;
    out->fNumber = argc;
    return 0;
}
// A new bridge object of the same instance, the plug-in's lock handed over.
int32_t Child(NPP, const TNSPluginScriptContext*, const TNSPluginScriptMember*, int32_t, const char* const*,
              TNSPluginScriptResult* out)
{
    out->fKind = TOVA_NSPLUGIN_RESULT_OBJECT;
    out->fObject = TNSPluginDOM_NewObject(gPlugin.fThread, gPlugin.fRegistry, gPlugin.fInstance);
    return out->fObject ? 0 : -6;
}
int32_t Boom(NPP, const TNSPluginScriptContext*, const TNSPluginScriptMember*, int32_t, const char* const*,
             TNSPluginScriptResult*)
{
    return gPlugin.fError;
}
int32_t Nothing(NPP, const TNSPluginScriptContext*, const TNSPluginScriptMember*, int32_t, const char* const*,
                TNSPluginScriptResult*)
{
    return 0;
}

const TNSPluginScriptMemberDesc kMembers[] = {
    {TOVA_NSPLUGIN_MEMBER_PROPERTY, "volume", 1, GetVolume, nullptr, SetVolume},
    {TOVA_NSPLUGIN_MEMBER_PROPERTY, "title", 2, GetTitle, nullptr, nullptr},
    {TOVA_NSPLUGIN_MEMBER_PROPERTY, "object", 3, GetObject, nullptr, nullptr},
    {TOVA_NSPLUGIN_MEMBER_PROPERTY, "other", 4, GetOther, nullptr, nullptr},
    {TOVA_NSPLUGIN_MEMBER_PROPERTY, "fails", 5, GetFails, nullptr, nullptr},
    {TOVA_NSPLUGIN_MEMBER_METHOD, "play", 6, nullptr, Play, nullptr},
    {TOVA_NSPLUGIN_MEMBER_METHOD, "count", 7, nullptr, Count, nullptr},
    {TOVA_NSPLUGIN_MEMBER_METHOD, "child", 8, nullptr, Child, nullptr},
    {TOVA_NSPLUGIN_MEMBER_METHOD, "boom", 9, nullptr, Boom, nullptr},
    {TOVA_NSPLUGIN_MEMBER_METHOD, "nothing", 10, nullptr, Nothing, nullptr},
    {TOVA_NSPLUGIN_MEMBER_PROPERTY, "late", 11, nullptr, nullptr, nullptr},
};

NPError GetValue(NPP npp, int32_t variable, void*)
{
    ++gPlugin.fGetValues;
    if (variable != TOVA_NPNV_SCRIPT_DESCRIPTOR)
        return NPERR_GENERIC_ERROR;
    if (gPlugin.fSetsDescriptor &&
        TNPNFunc_SetScriptDescriptor(npp, 42, kMembers, int32_t(std::size(kMembers))) != NPERR_NO_ERROR)
        return NPERR_OUT_OF_MEMORY_ERROR;
    return gPlugin.fGetValue;
}

std::string Text(const TJSValue& v)
{
    const TJSString s = TJSValue_ToString(&v);
    if (!s)
        return "memory error";
    std::string text(TJSList_Lock(s), size_t(TJSList_Length(s)));
    TJSString_Unlock(s);
    TJSString_Release(s, -1);
    return text;
}

class NSPluginDOMTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TFixedString_ResetTable());
        gPlugin = Plugin{};
        ASSERT_TRUE(TNSPlugin_Initialize(&fRegistry, nullptr));
        TNSPlugin_SetStartRequestProc(nsplugin_test::ConfirmStart);
        RegisterClass(GetValue);
        fEngine = TJSClass_New();
        ASSERT_NE(fEngine, nullptr);
        fContext = TJSContext_New(fEngine, kTJSCharSet_UTF8);
        ASSERT_NE(fContext, nullptr);
        fSetup.fClass = fEngine;
        fSetup.fContext = fContext;
        ASSERT_NE(TJSGlobal_Create(fContext, &fSetup), 0u);
        gPlugin.fRegistry = &fRegistry;
    }
    void TearDown() override
    {
        if (fInstance)
            TNSPlugin_DestroyInstance(&fRegistry, fInstance);
        ReleaseEngine();
        TNSPlugin_SetStartRequestProc(nullptr);
        TNSPlugin_Finalize(&fRegistry);
        Tova2MemoryTest::TearDown();
    }
    void RegisterClass(NPError (*getvalue)(NPP, int32_t, void*))
    {
        TNSPlugin_Class cls = nsplugin_test::FakeClass(
            "Tiny", "application/x-tiny", "tny", "tiny file",
            nsplugin_test::QuietFuncs(getvalue), nsplugin_test::QuietInit, nsplugin_test::QuietFin);
        ASSERT_TRUE(TNSPlugin_RegisterClass(&fRegistry, &cls));
    }
    tova_pix Start(const char* type = "application/x-tiny")
    {
        TNSPluginEmbedParams p{};
        p.fType = type;
        p.fHidden = tova_true;
        tova_pix instance = tova_pix_nil;
        EXPECT_EQ(TNSPlugin_NewInstance(&fRegistry, &fPane, &p, &instance), TOVA_E_OK);
        return instance;
    }
    // Starts the instance and binds a bridge object of it to the global "plugin".
    void Bind()
    {
        fInstance = Start();
        gPlugin.fInstance = fInstance;
        TJSThread* thread = TJSThread_New(fEngine, fContext);
        ASSERT_TRUE(thread && TJSThread_Start(thread));
        const TJSObject object = TNSPluginDOM_NewObject(thread, &fRegistry, fInstance);
        ASSERT_NE(object, 0u);
        TJSValue v;
        TJSValue_SetObject(&v, fEngine, object);
        EXPECT_TRUE(TJSObject_DefineProperty(thread, TJSContext_GlobalObject(fContext), "plugin", 6, &v, 0));
        TJSObject_AddGCLock(fEngine, object, -1);
        TJSThread_Finalize(thread);
    }
    std::string Run(const std::string& source)
    {
        TJSThread* thr = TJSThread_New(fEngine, fContext);
        if (!thr || !TJSThread_Start(thr)) {
            if (thr)
                TJSThread_Finalize(thr);
            return "memory error";
        }
        gPlugin.fThread = thr;
        const TJSObject fobj = TJSFunction_Compile(thr, TOVA_JSGC_GEN_TEMPORARY, 0, source.data(),
                                                   int32_t(source.size()), 1, JS_CODETYPE_EVAL);
        if (!fobj) {
            TJSThread_Finalize(thr);
            return "syntax";
        }
        const bool invoked = TJSThread_CallFunction(thr, 0, fobj);
        TJSObject_AddGCLock(fEngine, fobj, -1);
        int32_t r = invoked ? kTJSSlice_WouldBlock : kTJSSlice_NoMemory;
        for (int32_t i = 0; i < 100 && (r == kTJSSlice_WouldBlock || r == kTJSSlice_IOSleep); ++i)
            r = TJSThread_RunSlice(thr, 1000);
        TJSValue v;
        TJSThread_CompletionValue(thr, &v);
        std::string out;
        if (r == kTJSSlice_NoMemory || TJSThread_HasMemoryError(thr))
            out = "memory error";
        else if (thr->fCType == JS_C_THROW)
            out = "thrown";
        else
            out = Text(v);
        TJSThread_Finalize(thr);
        gPlugin.fThread = nullptr;
        return out;
    }
    void ReleaseEngine()
    {
        if (!fEngine)
            return;
        TJSThread_ClearResults(&fSetup);
        TJSThread_ClearError(&fSetup);
        TJSContext_Release(fContext);
        TJSClass_Release(fEngine);
        fContext = nullptr;
        fEngine = nullptr;
    }
    TNSPluginInstance Instance() { return TNSPlugin_ReadInstance(&fRegistry, fInstance); }
    int32_t BridgeObjects()
    {
        const tova_pix list = Instance().fScriptObjects;
        int32_t n = 0;
        for (tova_pix c = list ? TTree_FirstChild(&fRegistry.fTree, list) : tova_pix_nil; c;
             c = TTree_Next(&fRegistry.fTree, c))
            ++n;
        return n;
    }

    TBrowserPane fPane{};
    TNSPlugin fRegistry{};
    tova_pix fInstance = tova_pix_nil;
    TJSClass* fEngine = nullptr;
    TJSContext* fContext = nullptr;
    TJSThread fSetup{};
};

TEST_F(NSPluginDOMTest, ScriptsReadWriteAndCallThePluginsMembers)
{
    Bind();
    static constexpr struct {
        const char* source;
        const char* outcome;
    } kCases[] = {
        {"plugin.volume", "5"},
        {"plugin.volume = 8; plugin.volume + 1", "9"},
        {"plugin.volume = 'x' + 12; plugin.volume", "0"},
        {"plugin.title + '!'", "Tiny!"},
        {"typeof plugin.other + ',' + typeof plugin.late", "undefined,undefined"},
        {"typeof plugin.nosuch", "undefined"},
        {"plugin.nosuch = 1; typeof plugin.nosuch", "undefined"},
        {"('volume' in plugin) + ',' + ('play' in plugin) + ',' + ('nosuch' in plugin)", "true,true,false"},
        {"plugin.play === plugin.play", "true"},
        {"plugin.play('a', 2, true, null)", "a|2|true|null"},
        {"plugin.count() + ',' + plugin.count(1, 2, 3)", "0,3"},
        {"typeof plugin.nothing()", "undefined"},
        {"var c = plugin.child(); c.volume + ',' + (c.count === plugin.count)", "0,true"},
        {"String(plugin)", "[object Object]"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Run(c.source), c.outcome) << c.source;
    EXPECT_EQ(gPlugin.fSet, (std::vector<std::string>{"8", "x12"}));
    // Every call gets the descriptor's user value and its member's.
    for (const uintptr_t seen : gPlugin.fUserValues)
        EXPECT_EQ(seen / 1000, 42u);
    EXPECT_EQ(gPlugin.fGetValues, 1) << "the descriptor is asked for once";
}

TEST_F(NSPluginDOMTest, PluginErrorsBecomeScriptErrors)
{
    Bind();
    static constexpr struct {
        int32_t error;
        const char* source;
        const char* outcome;
    } kCases[] = {
        {-2, "plugin.fails", "thrown"},
        {-3, "plugin.fails", "thrown"},
        {-6, "plugin.fails", "memory error"},
        {-2, "plugin.boom()", "thrown"},
        {-3, "plugin.boom()", "thrown"},
        {-6, "plugin.boom()", "memory error"},
        {-2, "try { plugin.boom(); 'no' } catch (e) { 'caught' }", "caught"},
        {-3, "try { plugin.fails; 'no' } catch (e) { 'caught' }", "caught"},
        {-2, "try { plugin.volume = 3; 'no' } catch (e) { 'caught' }", "caught"},
    };
    for (const auto& c : kCases) {
        gPlugin.fError = c.error;
        EXPECT_EQ(Run(c.source), c.outcome) << c.error << " " << c.source;
    }
}

TEST_F(NSPluginDOMTest, ObjectsAreNotTakenWhereTheyDoNotBelong)
{
    Bind();
    // A property takes texts: the engine hands the setter an object's text.
    EXPECT_EQ(Run("plugin.volume = {}; typeof plugin.volume"), "number");
    EXPECT_EQ(gPlugin.fSet, std::vector<std::string>{"[object Object]"});
    {
        TJSThread* thread = TJSThread_New(fEngine, fContext);
        ASSERT_TRUE(thread && TJSThread_Start(thread));
        tova_pix descriptor = tova_pix_nil;
        ASSERT_EQ(TNSPlugin_ScriptDescriptor(&fRegistry, fInstance, &descriptor), 0);
        TJSValue object;
        TJSValue_SetObject(&object, fEngine, TJSContext_GlobalObject(fContext));
        const TJSFixed name = TJSCore_FixedNew("volume", 6, kTJSCategory_JS);
        TovaExpectAsserts asserts;
        EXPECT_EQ(TNSPluginDOM_SetMember(&fRegistry, fInstance, descriptor, thread, name, &object, nullptr), 0);
        EXPECT_TRUE(asserts.Saw("!TDOMValue_IsObj(in_value)"));
        EXPECT_EQ(gPlugin.fSet.size(), 1u) << "the setter never sees an object";
        TJSCore_FixedRelease(name);
        TJSThread_Finalize(thread);
    }
    {
        // An object is a method's answer only: a getter's gives undefined.
        TovaExpectAsserts asserts;
        EXPECT_EQ(Run("typeof plugin.object"), "undefined");
        EXPECT_TRUE(asserts.Saw("tova_false"));
        // The object it gave is not kept alive by the plug-in's lock.
        gPlugin.fGetterObjects = true;
        EXPECT_EQ(Run("typeof plugin.object"), "undefined");
        EXPECT_EQ(BridgeObjects(), 2);
        TJSGC_Collect(fEngine, TOVA_JSGC_GEN_PERMANENT);
        (void)TNSPlugin_TimerStep(&fRegistry);
        EXPECT_EQ(BridgeObjects(), 1);
    }
    // A method taken to another object answers nothing there.
    EXPECT_EQ(Run("var o = {f: plugin.count}; typeof o.f(1)"), "undefined");
}

TEST_F(NSPluginDOMTest, TheDescriptorComesFromGetValue)
{
    // Still under the uncertain class: no plug-in to ask.
    const tova_pix waiting = Start("application/x-unknown");
    tova_pix descriptor = tova_pix_nil;
    EXPECT_EQ(TNSPlugin_ScriptDescriptor(&fRegistry, waiting, &descriptor), -5);
    EXPECT_EQ(gPlugin.fGetValues, 0);
    TNSPlugin_DestroyInstance(&fRegistry, waiting);

    fInstance = Start();
    static constexpr struct {
        bool sets;
        NPError answer;
        int32_t result;
    } kCases[] = {
        {false, NPERR_NO_ERROR, -5},      // answered without setting one
        {false, NPERR_GENERIC_ERROR, -6},  // getvalue failed
        {true, NPERR_NO_ERROR, 0},
    };
    for (const auto& c : kCases) {
        gPlugin.fSetsDescriptor = c.sets;
        gPlugin.fGetValue = c.answer;
        EXPECT_EQ(TNSPlugin_ScriptDescriptor(&fRegistry, fInstance, &descriptor), c.result);
        EXPECT_EQ(descriptor != tova_pix_nil, c.result == 0);
    }
    const int32_t asked = gPlugin.fGetValues;
    EXPECT_EQ(TNSPlugin_ScriptDescriptor(&fRegistry, fInstance, &descriptor), 0);
    EXPECT_EQ(gPlugin.fGetValues, asked) << "kept once set";
    // A second descriptor is refused.
    EXPECT_EQ(TNPNFunc_SetScriptDescriptor(&Instance().fNPP->fNPP, 1, kMembers, 1), NPERR_GENERIC_ERROR);
    EXPECT_EQ(TNPNFunc_SetScriptDescriptor(nullptr, 1, kMembers, 1), NPERR_INVALID_INSTANCE_ERROR);
}

TEST_F(NSPluginDOMTest, APluginWithoutGetValueHasNoMembers)
{
    TNSPlugin_Finalize(&fRegistry);
    ASSERT_TRUE(TNSPlugin_Initialize(&fRegistry, nullptr));
    RegisterClass(nullptr);
    Bind();
    tova_pix descriptor = tova_pix_nil;
    EXPECT_EQ(TNSPlugin_ScriptDescriptor(&fRegistry, fInstance, &descriptor), -5);
    EXPECT_EQ(Run("typeof plugin.volume + ',' + ('volume' in plugin)"), "undefined,false");
    EXPECT_EQ(Run("plugin.volume = 3; typeof plugin.volume"), "undefined");
}

TEST_F(NSPluginDOMTest, FinalisedObjectsGoAtTheNextTimerStep)
{
    Bind();
    EXPECT_EQ(Run("plugin.child(); plugin.child(); 1"), "1");
    EXPECT_EQ(BridgeObjects(), 3);
    TJSGC_Collect(fEngine, TOVA_JSGC_GEN_PERMANENT);
    // The two children were let go: they wait for the timer step.
    EXPECT_TRUE(Instance().fFlags & TOVA_NSPLUGIN_RELEASE_OBJECTS);
    EXPECT_EQ(BridgeObjects(), 3);
    (void)TNSPlugin_TimerStep(&fRegistry);
    EXPECT_FALSE(Instance().fFlags & TOVA_NSPLUGIN_RELEASE_OBJECTS);
    EXPECT_EQ(BridgeObjects(), 1);
    EXPECT_EQ(Run("plugin.volume"), "5") << "the kept one still works";
}

TEST_F(NSPluginDOMTest, AGoneInstanceLeavesItsObjectsInert)
{
    Bind();
    EXPECT_EQ(Run("var f = plugin.count; var c = plugin.child(); f.call(plugin, 1)"), "1");
    TNSPlugin_DestroyInstance(&fRegistry, fInstance);
    fInstance = tova_pix_nil;
    EXPECT_EQ(Run("typeof plugin.volume + ',' + typeof c.volume + ',' + typeof f.call(plugin, 1)"),
              "undefined,undefined,undefined");
    // Their finalisation later changes nothing.
    EXPECT_EQ(Run("plugin = null; c = null; f = null; 1"), "1");
    TJSGC_Collect(fEngine, TOVA_JSGC_GEN_PERMANENT);
}

TEST_F(NSPluginDOMTest, ShortMemoryLeavesNothingBehind)
{
    fInstance = Start();
    const NPP npp = &Instance().fNPP->fNPP;
    Tova2FailEachAllocation(
        [&] {
            if (TNPNFunc_SetScriptDescriptor(npp, 1, kMembers, int32_t(std::size(kMembers))) != NPERR_NO_ERROR)
                return false;
            TNSPluginInstance record = Instance();
            TNSPluginDOM_ReleaseDescriptor(&fRegistry, record.fScriptObject);
            record.fScriptObject = tova_pix_nil;
            TNSPlugin_Write(&fRegistry.fTree, fInstance, record);
            return true;
        },
        [&] { EXPECT_EQ(Instance().fScriptObject, tova_pix_nil); }, [] {});
    TJSThread* thread = TJSThread_New(fEngine, fContext);
    ASSERT_TRUE(thread && TJSThread_Start(thread));
    Tova2FailEachAllocation(
        [&] {
            const TJSObject object = TNSPluginDOM_NewObject(thread, &fRegistry, fInstance);
            if (!object) {
                EXPECT_TRUE(TJSThread_HasMemoryError(thread));
                TJSThread_ClearError(thread);
                return false;
            }
            TJSObject_AddGCLock(fEngine, object, -1);
            TNSPluginDOM_ReleaseObjects(&fRegistry, fInstance, tova_true);
            return true;
        },
        [&] { EXPECT_EQ(Instance().fScriptObjects, tova_pix_nil); }, [] {});
    TJSThread_Finalize(thread);
}

TEST_F(NSPluginDOMTest, ConversionsThatRunShortRaiseTheMemoryError)
{
    Bind();
    TJSThread* thread = TJSThread_New(fEngine, fContext);
    ASSERT_TRUE(thread && TJSThread_Start(thread));
    tova_pix descriptor = tova_pix_nil;
    ASSERT_EQ(TNSPlugin_ScriptDescriptor(&fRegistry, fInstance, &descriptor), 0);
    const TJSFixed title = TJSCore_FixedNew("title", 5, kTJSCategory_JS);
    const TJSFixed volume = TJSCore_FixedNew("volume", 6, kTJSCategory_JS);
    // Each failed run answers -6 with the thread's memory error.
    const auto failed = [&](int32_t result) {
        EXPECT_EQ(result, -6);
        EXPECT_TRUE(TJSThread_HasMemoryError(thread));
        TJSThread_ClearError(thread);
        return false;
    };
    Tova2FailEachAllocation(
        [&] {
            TJSValue out;
            const int32_t got = TNSPluginDOM_GetMember(&fRegistry, fInstance, descriptor, thread, title, &out);
            if (got)
                return failed(got);
            TJSValue_Release(&out);
            return true;
        },
        nullptr, [] {});
    TJSValue number;
    TJSValue_SetNumber(&number, JS_PRM_DOUBLE, 12.5);
    Tova2FailEachAllocation(
        [&] {
            const int32_t set = TNSPluginDOM_SetMember(&fRegistry, fInstance, descriptor, thread, volume, &number, nullptr);
            return set ? failed(set) : true;
        },
        nullptr, [] {});
    EXPECT_EQ(gPlugin.fSet.back(), "12.5");
    TJSCore_FixedRelease(title);
    TJSCore_FixedRelease(volume);
    TJSThread_Finalize(thread);
}

TEST_F(NSPluginDOMTest, ADescriptorMayHaveNoMembers)
{
    fInstance = Start();
    const NPP npp = &Instance().fNPP->fNPP;
    EXPECT_EQ(TNPNFunc_SetScriptDescriptor(npp, 1, nullptr, 0), NPERR_NO_ERROR);
    tova_pix descriptor = tova_pix_nil;
    EXPECT_EQ(TNSPlugin_ScriptDescriptor(&fRegistry, fInstance, &descriptor), 0);
    EXPECT_EQ(gPlugin.fGetValues, 0);
    EXPECT_EQ(TTree_FirstChild(&fRegistry.fTree, descriptor), tova_pix_nil);
}

TEST(NSPluginDOMConstants, NodeTypeNamesAreExact)
{
    static constexpr struct {
        const char* name;
        int32_t length;
        int32_t value;
    } kCases[] = {
        {"ELEMENT_NODE", 12, 1},       {"CDATA_SECTION_NODE", 18, 4}, {"NOTATION_NODE", 13, 12},
        {"element_node", 12, 0},       {"ELEMENT_NODE", 7, 0},         {"TEXT_NODES", 10, 0},
        {"TEXT_NODE and more", 9, 3},  {"", 0, 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(TNSPluginDOM_NodeConstant(c.name, c.length), c.value) << c.name << " " << c.length;
}

TEST_F(NSPluginDOMTest, AnEngineGoneFirstLeavesNothingToLetGo)
{
    Bind();
    EXPECT_EQ(Run("var f = plugin.play; var c = plugin.child(); typeof f"), "function");
    tova_pix descriptor = tova_pix_nil;
    ASSERT_EQ(TNSPlugin_ScriptDescriptor(&fRegistry, fInstance, &descriptor), 0);
    const auto functions = [&] {
        int32_t n = 0;
        for (tova_pix m = TTree_FirstChild(&fRegistry.fTree, descriptor); m; m = TTree_Next(&fRegistry.fTree, m))
            n += TNSPlugin_Read<TNSPluginScriptMember>(&fRegistry.fTree, m).fFunction != 0;
        return n;
    };
    EXPECT_EQ(functions(), 2) << "play and child";
    ReleaseEngine();
    EXPECT_EQ(functions(), 0);
    EXPECT_TRUE(Instance().fFlags & TOVA_NSPLUGIN_RELEASE_OBJECTS) << "both objects were finalised";
    (void)TNSPlugin_TimerStep(&fRegistry);
    EXPECT_EQ(Instance().fScriptObjects, tova_pix_nil);
}

}  // namespace
