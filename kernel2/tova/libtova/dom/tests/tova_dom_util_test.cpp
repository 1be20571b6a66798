// The bindings' shared routines over the engine on the second line's core.
#include "tova/libtova/dom/tova_dom_util.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "script/tjs_builtin.h"
#include "script/tjs_engine_global.h"
#include "script/tjs_func.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "script/tjs_value.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/testing/tova2_testing.h"

using namespace tova2;

namespace {

class DOMUtilTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TFixedString_ResetTable());
        fClass = TJSClass_New();
        ASSERT_NE(fClass, nullptr);
        fContext = TJSContext_New(fClass, kTJSCharSet_UTF8);
        ASSERT_NE(fContext, nullptr);
        fThread.fClass = fClass;
        fThread.fContext = fContext;
        ASSERT_NE(TJSGlobal_Create(fContext, &fThread), 0u);
        fDOM.fThread = &fThread;
        ASSERT_TRUE(TSpecArray_Init(&fValues, int32_t(sizeof(TJSValue))));
        const TJSObject raise = TJSFunction_NewNative(&fThread, TOVA_JSGC_GEN_PERMANENT, Raise, 1, nullptr, 0,
                                                      nullptr, 0, "raise");
        ASSERT_NE(raise, 0u);
        TJSValue v;
        TJSValue_SetObject(&v, fClass, raise);
        ASSERT_TRUE(TJSObject_SetPropertyCS(&fThread, fContext->fGlobal, "raise", &v));
        TJSObject_AddGCLock(fClass, raise, -1);
    }

    void TearDown() override
    {
        DOMUtil_ReleaseValues(&fValues);
        TJSThread_ClearResults(&fThread);
        TJSThread_ClearError(&fThread);
        TJSClass_Release(fClass);
        TJSContext_Release(fContext);
        Tova2MemoryTest::TearDown();
    }

    // raise(code): throws the DOM exception of its integer argument.
    static int32_t Raise(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
    {
        TDOMScriptContext ctx{thr, nullptr, nullptr, {}};
        int32_t code = 0;
        if (DOMUtil_ArgInt32(&ctx, regs, 0, &code))
            DOMUtil_ThrowException(&ctx, code);
        return 0;
    }

    // Runs the state to its end: its completion value's text, or "throw "
    // and the thrown value's text; the state is deleted.
    std::string Finish(TJSThread* run)
    {
        int32_t r;
        while ((r = TJSThread_RunSlice(run, 1000000)) == kTJSSlice_WouldBlock) {
        }
        TJSValue v;
        TJSThread_CompletionValue(run, &v);
        std::string out = (run->fCType == JS_C_THROW ? "throw " : "") + Text(v);
        DOMTimer_DeleteRun(run);
        return out;
    }

    std::string Run(const char* source)
    {
        TJSThread* run = TJSThread_NewFromSource(fClass, fContext, source, int32_t(strlen(source)), 1,
                                                 JS_CODETYPE_EVAL, 0, false);
        return run ? Finish(run) : "no run";
    }

    static std::string Text(const TJSValue& v)
    {
        const TJSString s = TJSValue_ToString(&v);
        std::string text(TJSList_Lock(s), size_t(TJSList_Length(s)));
        TJSString_Unlock(s);
        TJSString_Release(s, -1);
        return text;
    }

    TJSValue Global(const char* name)
    {
        TJSValue v;
        TJSObject_GetCS(&fThread, fContext->fGlobal, name, &v);
        return v;
    }

    void PushValue(const TJSValue& v) { ASSERT_GE(TSpecArray_Push(&fValues, &v), 0); }
    void PushText(const char* text)
    {
        TJSValue v;
        ASSERT_TRUE(DOMUtil_SetStringValue(&fDOM, &v, text, int32_t(strlen(text))));
        PushValue(v);  // the array owns the reference
    }

    TJSClass* fClass = nullptr;
    TJSContext* fContext = nullptr;
    TJSThread fThread{};
    TDOMScriptContext fDOM{};
    TSpecArray fValues{};
};

struct Case {
    const char* source;
    const char* outcome;
};

// The thrown object is an Error of the row's name and message; an object
// argument is converted through the interpreter first.
TEST_F(DOMUtilTest, ThrowsTheExceptionOfEachCode)
{
    const char* const kCatch = "try { raise(%s); } catch (e) { e.name + '|' + e.message + '|' + (e instanceof Error) }";
    const Case cases[] = {
        {"8", "NOT_FOUND_ERR|an attempt was made to reference a node in a context where it does not exist|true"},
        {"1", "INDEX_SIZE_ERR|index or size is negative, or greater than the allowed value|true"},
        {"{valueOf: function () { return 9; }}",
         "NOT_SUPPORTED_ERR|the implementation does not support the type of object requested|true"},
        {"'10'", "INUSE_ATTRIBUTE_ERR|an attempt is made to add an attribute that is already inuse elsewhere|true"},
        {"0", "||true"},
        // Codes the table lacks read as code 0, not past the table.
        {"11", "||true"},
        {"-1", "||true"},
        // The integer conversion wraps at 32 bits.
        {"4294967304",
         "NOT_FOUND_ERR|an attempt was made to reference a node in a context where it does not exist|true"},
    };
    for (const Case& c : cases) {
        char source[256];
        snprintf(source, sizeof source, kCatch, c.source);
        EXPECT_EQ(Run(source), c.outcome) << c.source;
    }
}

// The thrown object is held by the throw alone: the lock it was made with is given back.
TEST_F(DOMUtilTest, AThrownExceptionIsHeldByTheThrowAlone)
{
    DOMUtil_ThrowException(&fDOM, kDOMException_NotFound);
    const TJSObject thrown = TJSThread_PendingErrorObject(&fThread);
    ASSERT_NE(thrown, 0u);
    EXPECT_EQ(TJSObject_AddGCLock(fClass, thrown, -1), 1);
    TJSThread_ClearError(&fThread);
}

// A timer's function gets the values from the first index on as its
// arguments and the global object as this.
TEST_F(DOMUtilTest, FunctionRunsCallWithTheValuesFromTheFirstIndex)
{
    EXPECT_EQ(Run("var seen = function (a, b) { return (this === window) + '/' + arguments.length + '/' + a + '/' + "
                  "(b && b.k); }; 0"),
              "0");
    const TJSValue function = Global("seen");
    PushValue(function);
    TJSValue spare;
    TJSValue_SetInt(&spare, 99);
    PushValue(spare);

    TJSThread* bare = DOMTimer_NewFunctionRun(&fDOM, &function, &fValues, 2);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(Finish(bare), "true/0/undefined/undefined");

    PushText("a");
    EXPECT_EQ(Run("var held = {k: 'K'}; 0"), "0");
    TJSValue held = Global("held");
    PushValue(held);
    TJSThread* run = DOMTimer_NewFunctionRun(&fDOM, &function, &fValues, 2);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(fDOM.fScriptName, nullptr);  // named only while it was made
    EXPECT_EQ(Finish(run), "true/2/a/K");

    TJSValue not_function;
    TJSValue_SetInt(&not_function, 1);
    EXPECT_EQ(DOMTimer_NewFunctionRun(&fDOM, &not_function, &fValues, 2), nullptr);
}

// Deleting a run collects what its call left: its activation and arguments.
TEST_F(DOMUtilTest, DeletingARunCollectsWhatItLeft)
{
    EXPECT_EQ(Run("var f = function (a) { return arguments.length; }; 0"), "0");
    const TJSValue function = Global("f");
    TJSGC_Collect(fClass, TOVA_JSGC_GEN_TEMPORARY);
    const int32_t objects = TJSClass_ObjectCount(fClass);
    TJSThread* run = DOMTimer_NewFunctionRun(&fDOM, &function, &fValues, 0);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(Finish(run), "0");
    EXPECT_EQ(TJSClass_ObjectCount(fClass), objects);
}

// Timer code runs as a function body over the global scope: names it
// assigns are the global object's, those it declares its own.
TEST_F(DOMUtilTest, CodeRunsCompileAsAFunctionBodyOverTheGlobalScope)
{
    const Case cases[] = {
        {"fromTimer = 6 * 7;", "42"},
        {"fromTimer = this === window ? 'global' : 'other';", "global"},
        {"var fromTimer = 'declared'; var onlyHere = 1;", "global"},
        {"fromTimer = typeof onlyHere + ' ' + typeof arguments;", "undefined object"},
    };
    for (const Case& c : cases) {
        TJSValue code;
        ASSERT_TRUE(DOMUtil_SetStringValue(&fDOM, &code, c.source, int32_t(strlen(c.source))));
        TJSThread* run = DOMTimer_NewCodeRun(&fDOM, TJSString(code.fWord1));
        TJSValue_Release(&code);
        ASSERT_NE(run, nullptr) << c.source;
        Finish(run);
        TJSValue v = Global("fromTimer");
        EXPECT_EQ(Text(v), c.outcome) << c.source;
        TJSValue_Release(&v);
    }
    TJSValue bad;
    ASSERT_TRUE(DOMUtil_SetStringValue(&fDOM, &bad, "1 +", 3));
    EXPECT_EQ(DOMTimer_NewCodeRun(&fDOM, TJSString(bad.fWord1)), nullptr);
    TJSValue_Release(&bad);
    TJSThread_ClearError(&fThread);
}

// Each object value in a copy holds a collector lock of its own, and the
// release gives each back, the same object twice included.
TEST_F(DOMUtilTest, CopiesHoldALockPerObjectValue)
{
    EXPECT_EQ(Run("var kept = {}; 0"), "0");
    const TJSValue obj = Global("kept");
    const TJSObject id = TJSObject(obj.fWord1);
    const int32_t locks = TJSObject_AddGCLock(fClass, id, 0);
    PushText("first");
    PushValue(obj);
    PushValue(obj);
    PushText("last");

    TSpecArray copy;
    ASSERT_TRUE(TSpecArray_Init(&copy, int32_t(sizeof(TJSValue))));
    EXPECT_TRUE(DOMUtil_CopyValues(&fDOM, &copy, &fValues, 4));  // at the end: nothing
    EXPECT_EQ(copy.fItems, 0);
    EXPECT_TRUE(DOMUtil_CopyValues(&fDOM, &copy, &fValues, 1));
    ASSERT_EQ(copy.fItems, 3);
    EXPECT_EQ(TJSObject_AddGCLock(fClass, id, 0), locks + 2);
    TJSValue last;
    TSpecArray_CopyItem(&copy, 2, &last);
    EXPECT_EQ(Text(last), "last");
    DOMUtil_ReleaseValues(&copy);
    EXPECT_EQ(TJSObject_AddGCLock(fClass, id, 0), locks);
    // The strings the copy shared are still the source's.
    TSpecArray_CopyItem(&fValues, 3, &last);
    EXPECT_EQ(Text(last), "last");
}

TEST_F(DOMUtilTest, WrappersHoldTheirRecordUnderTheFlagsProcedures)
{
    static const TJSClassOps kNode = [] {
        TJSClassOps ops = kTJSPlainObjectClass;
        ops.fClassName = "Node";
        return ops;
    }();
    static const TJSClassOps kInterface = [] {
        TJSClassOps ops = kTJSPlainObjectClass;
        ops.fClassName = "NodeInterface";
        return ops;
    }();
    fDOM.fWrapperClasses[0] = &kNode;
    fDOM.fWrapperClasses[1] = &kInterface;
    int record = 0;
    const struct {
        tova_bool flag;
        uint16_t value;
        const char* name;
    } cases[] = {{tova_true, 7, "Node"}, {tova_false, 65535, "NodeInterface"}};
    for (const auto& c : cases) {
        const TJSObject obj = DOMUtil_NewWrapper(&fDOM, &record, c.value, c.flag);
        ASSERT_NE(obj, 0u);
        EXPECT_STREQ(TJSObject_ClassName(fClass, obj), c.name);
        const TJSNativeData data = TJSObject_GetNativeData(fClass, obj);
        EXPECT_EQ(data.fWord1, reinterpret_cast<uintptr_t>(&record));
        EXPECT_EQ(data.fWord2, c.value);
        TJSObject_AddGCLock(fClass, obj, -1);
    }
}

TEST_F(DOMUtilTest, FindsARecordByBothWords)
{
    TSpecArray records;
    ASSERT_TRUE(TSpecArray_Init(&records, int32_t(sizeof(TDOMRecordPair))));
    EXPECT_FALSE(DOMUtil_HasRecordPair(&fDOM, 1, 2));  // no array
    fDOM.fRecords = &records;
    EXPECT_FALSE(DOMUtil_HasRecordPair(&fDOM, 1, 2));  // an empty one
    for (uint32_t i = 0; i < 1000; ++i) {  // past one page
        const TDOMRecordPair pair{i, i * 3};
        ASSERT_GE(TSpecArray_Push(&records, &pair), 0);
    }
    EXPECT_TRUE(DOMUtil_HasRecordPair(&fDOM, 0, 0));
    EXPECT_TRUE(DOMUtil_HasRecordPair(&fDOM, 999, 2997));
    EXPECT_FALSE(DOMUtil_HasRecordPair(&fDOM, 999, 999));
    EXPECT_FALSE(DOMUtil_HasRecordPair(&fDOM, 3, 3 * 4));
    TSpecArray_Release(&records);
}

TEST_F(DOMUtilTest, DialogParametersFreeTheirValueOnce)
{
    TDOMDialogParam param{1, tova2::tova_std_handle_alloc(64)};
    ASSERT_TRUE(param.fValue);
    DOMDialog_FreeParamValue(&param);
    EXPECT_FALSE(param.fValue);
    DOMDialog_FreeParamValue(&param);  // nothing left to free
}

}  // namespace
