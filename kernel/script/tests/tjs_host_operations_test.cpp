// What a host asks of the engine beside running scripts: defining properties
// with attributes and reading them back, new objects, strings of registers
// and of texts, function objects of values, a call's argument list, frames
// saved and restored, a context's character set and a function's native data.
#include <string>

#include "script/tests/tjs_run_support.h"
#include "script/tjs_builtin.h"
#include "script/tjs_func.h"
#include "script/tjs_regs.h"

namespace {

class HostOperationsTest : public RunTest {
protected:
    // "absent" or the attributes of the object's property: its own list's
    // answer, or the generic one (its class first).
    std::string AttributesOf(TJSObject obj, const char* name, bool own)
    {
        uint32_t attrs = 99;
        const int32_t r = own ? TJSObjObj_GetAttributes(&fThread, obj, Name(name), &attrs)
                              : TJSObject_GetAttributes(&fThread, obj, Name(name), &attrs);
        if (r == kTJSProperty_Absent)
            return attrs == 0 ? "absent" : "absent, out not cleared";
        return r == 0 ? std::to_string(attrs) : "answer " + std::to_string(r);
    }
    std::string OwnAttributes(TJSObject obj, const char* name) { return AttributesOf(obj, name, true); }
    std::string Attributes(TJSObject obj, const char* name) { return AttributesOf(obj, name, false); }

    static TJSValue Int(int32_t i)
    {
        TJSValue v;
        TJSValue_SetInt(&v, i);
        return v;
    }
};

TEST_F(HostOperationsTest, DefinedPropertiesKeepTheirAttributesAndTellThem)
{
    const TJSObject o = NewPlain();
    TJSValue one = Int(1), two = Int(2);
    ASSERT_TRUE(TJSObject_DefineProperty(&fThread, o, "fixedXX", 5, &one, JS_ATTR_READONLY | JS_ATTR_DONTENUM));
    ASSERT_TRUE(TJSObject_DefineProperty(&fThread, o, "open", 4, &one, 0));
    ASSERT_TRUE(TJSObject_PutStringProperty(&fThread, o, "text", 4, "a\0bc", 2, JS_ATTR_DONTDELETE));

    // The name is the given length of the text; a string value its given bytes.
    EXPECT_EQ(Member(o, "fixed"), "1");
    EXPECT_EQ(Member(o, "fixedXX"), "undefined");
    EXPECT_EQ(Member(o, "text"), std::string("a\0", 2));

    const struct {
        const char* fName;
        const char* fOwn;
    } cases[] = {
        {"fixed", "3"}, {"open", "0"}, {"text", "4"}, {"none", "absent"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OwnAttributes(o, c.fName), c.fOwn) << c.fName;
        // A plain object's class has no attributes slot: its own list answers.
        EXPECT_EQ(Attributes(o, c.fName), c.fOwn) << c.fName;
    }

    // What the attributes say holds: the read-only one keeps its value and is
    // not listed; one that is there keeps its attributes when defined again.
    EXPECT_TRUE(TJSObject_PutProperty(&fThread, o, Name("fixed"), &two));
    EXPECT_EQ(Member(o, "fixed"), "1");
    EXPECT_EQ(ForIn(o), "open text ");
    ASSERT_TRUE(TJSObject_DefineProperty(&fThread, o, "open", 4, &two, JS_ATTR_READONLY));
    EXPECT_EQ(Member(o, "open"), "2");
    EXPECT_EQ(OwnAttributes(o, "open"), "0");

    // A deleted property is absent, though its record stays for a revival.
    EXPECT_TRUE(TJSObject_DeleteProperty(&fThread, o, Name("open")));
    EXPECT_EQ(OwnAttributes(o, "open"), "absent");
    EXPECT_EQ(TJSObject_ReadOnlyOwn(&fThread, o, Name("open")), 0x10);
    EXPECT_EQ(TJSObject_ReadOnlyOwn(&fThread, o, Name("fixed")), 1);
    EXPECT_FALSE(TJSThread_HasError(&fThread));
    TJSObject_AddGCLock(fThread.fClass, o, -1);
}

TEST_F(HostOperationsTest, AClassThatTellsAttributesIsAskedBeforeItsOwnList)
{
    // Its slot answers for "served" alone, found bit and all; an own
    // property it does not serve is absent to the generic operation.
    static const TJSClassOps serving = [] {
        TJSClassOps ops = kTJSPlainObjectClass;
        ops.fGetAttributes = [](TJSThread*, TJSObject, TJSFixed name) -> uint32_t {
            char text[16];
            const int32_t n = TJSCore_FixedCopy(name, text, sizeof text);
            return std::string(text, size_t(n)) == "served" ? JS_ATTR_FOUND | JS_ATTR_READONLY : 0u;
        };
        return ops;
    }();
    const TJSObject o = NewPlain();
    TJSValue one = Int(1);
    ASSERT_TRUE(TJSObject_DefineProperty(&fThread, o, "own", 3, &one, JS_ATTR_DONTENUM));
    TJSObject_SetClass(fThread.fClass, o, &serving);
    EXPECT_EQ(Attributes(o, "served"), std::to_string(JS_ATTR_FOUND | JS_ATTR_READONLY));
    EXPECT_EQ(Attributes(o, "own"), "absent");
    EXPECT_EQ(OwnAttributes(o, "own"), "2");
    EXPECT_EQ(OwnAttributes(o, "served"), "absent");
    TJSObject_AddGCLock(fThread.fClass, o, -1);
}

TEST_F(HostOperationsTest, RefusedMemoryFailsADefinitionWithTheMemoryError)
{
    const TJSObject o = NewPlain();
    TJSValue one = Int(1);
    for (const bool text : {false, true}) {
        TJSThread_ClearError(&fThread);
        TovaFailAllocationAt(1);
        const bool put = text ? TJSObject_PutStringProperty(&fThread, o, "p", 1, "abc", 3, 0)
                              : TJSObject_DefineProperty(&fThread, o, "p", 1, &one, 0);
        TovaFailAllocationAt(0);
        EXPECT_FALSE(put) << text;
        EXPECT_TRUE(TJSThread_HasMemoryError(&fThread)) << text;
        EXPECT_EQ(OwnAttributes(o, "p"), "absent") << text;
    }
    TJSThread_ClearError(&fThread);
    TJSObject_AddGCLock(fThread.fClass, o, -1);
}

TEST_F(HostOperationsTest, NewObjectsInACategoryArePlainAndLockedOnce)
{
    for (const uint16_t gen : {TOVA_JSGC_GEN_TEMPORARY, TOVA_JSGC_GEN_PERMANENT}) {
        const TJSObject bare = TJSObject_NewInCategory(&fThread, gen);
        ASSERT_NE(bare, 0u);
        EXPECT_EQ(TJSObject_Class(fThread.fClass, bare), &kTJSPlainObjectClass);
        EXPECT_EQ(TJSObject_Generation(fThread.fClass, bare), gen);
        EXPECT_EQ(TJSObject_Prototype(fThread.fClass, bare), 0u);
        const TJSObject plain = TJSObject_NewPlain(&fThread, gen);
        ASSERT_NE(plain, 0u);
        EXPECT_EQ(TJSObject_Prototype(fThread.fClass, plain), fContext.fObjectPrototype);
        for (const TJSObject obj : {bare, plain})
            EXPECT_EQ(TJSObject_AddGCLock(fThread.fClass, obj, -1), 0);
    }
}

TEST_F(HostOperationsTest, FunctionObjectsOfValues)
{
    const TJSObject function =
        TJSFunction_NewNative(&fThread, TOVA_JSGC_GEN_TEMPORARY, ReturnThis, 0, nullptr, 0, nullptr, 77, "f");
    ASSERT_NE(function, 0u);
    const TJSObject plain = NewPlain();
    TJSValue values[5];
    TJSValue_SetUndefined(&values[0]);
    TJSValue_SetInt(&values[1], 3);
    values[2] = Str("f");
    TJSValue_SetObject(&values[3], fThread.fClass, plain);
    TJSValue_SetObject(&values[4], fThread.fClass, function);
    const TJSObject expected[] = {0, 0, 0, 0, function};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(TJSValue_ToFunctionObject(&values[i]), expected[i]) << i;
    TJSValue_Release(&values[2]);

    // A function's native data, until the host clears it.
    EXPECT_EQ(TJSFunction_NativeData(fThread.fClass, function), uintptr_t(77));
    TJSFunction_ClearNativeData(fThread.fClass, function);
    EXPECT_EQ(TJSFunction_NativeData(fThread.fClass, function), 0u);
    for (const TJSObject obj : {function, plain})
        TJSObject_AddGCLock(fThread.fClass, obj, -1);
}

// Hands its first argument back as its own string, after the register changed.
int32_t KeepsItsArgument(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray* regs)
{
    const TJSString s = TJSRegArray_GetString(thr, regs, 0);
    if (!s)
        return TJSBuiltin_Pending(thr);  // an object's conversion runs first
    TJSValue other;
    TJSValue_SetInt(&other, 0);
    const bool replaced = TJSRegArray_SetLength(thr, regs, 0) && TJSRegArray_Push(thr, regs, &other);
    const bool done = replaced && TJSThread_ResultString(thr, s);
    TJSString_Release(s, -1);
    return done ? 0 : -1;
}

TEST_F(HostOperationsTest, AnArgumentAsAStringOfTheCallersOwn)
{
    DefineNative("keep", KeepsItsArgument, 1);
    DefineObject();
    ExpectRuns({
        {"keep(42)", "42"},
        {"keep('text')", "text"},
        {"keep()", "undefined"},
        {"keep({toString: function() { return 'made' }})", "made"},
        {"var s = 'a' + 'b'; keep(s) + s", "abab"},
    });
}

TEST_F(HostOperationsTest, TextAndLengthUnderOneLock)
{
    for (const char* text : {"", "abc", "\xe3\x81\x82"}) {
        const TJSString s = TJSString_NewCS(text);
        ASSERT_NE(s, 0u);
        int32_t length = -1;
        const char* chars = TJSListContainer_Lock(s, &length);
        EXPECT_EQ(std::string(chars, size_t(length)), text);
        TJSString_Unlock(s);
        EXPECT_EQ(TJSList_Length(s), length);
        TJSString_Release(s, -1);
    }
}

TEST_F(HostOperationsTest, ACallTakesTheArgumentsItsListCollected)
{
    DefineObject();
    ASSERT_EQ(Run("function f(a, b) { return a + '/' + b + '/' + arguments.length } 0"), "0");
    TJSValue f;
    TJSObject_GetCS(&fThread, fContext.fGlobal, "f", &f);
    const TJSObject function = TJSValue_ToFunctionObject(&f);
    ASSERT_NE(function, 0u);

    TJSThread* thr = TJSThread_New(fThread.fClass, &fContext);
    ASSERT_NE(thr, nullptr);
    EXPECT_EQ(TJSThread_ArgumentList(thr), nullptr);  // not started: no call to prepare
    ASSERT_TRUE(TJSThread_Start(thr));
    EXPECT_TRUE(TJSThread_IsReady(thr));

    const auto call = [&](bool listed, int32_t count, const TJSValue* explicit_args = nullptr) {
        if (listed) {
            TJSCompoArray* list = TJSThread_ArgumentList(thr);
            EXPECT_NE(list, nullptr);
            TJSValue values[2] = {Str("x"), Int(7)};
            EXPECT_EQ(TJSList_Append(list, values, count), 0);
            for (TJSValue& v : values)
                TJSValue_Release(&v);
        }
        EXPECT_TRUE(TJSThread_CallFunction(thr, 0, function, explicit_args, explicit_args ? 1 : 0));
        int32_t r;
        while ((r = TJSThread_RunSlice(thr, 1000)) == kTJSSlice_WouldBlock) {
        }
        TJSValue v;
        TJSThread_CompletionValue(thr, &v);
        return Show(v);
    };
    EXPECT_EQ(call(true, 2), "x/7/2");
    // The next call without a list of its own gets no arguments left over.
    EXPECT_EQ(call(false, 0), "undefined/undefined/0");
    EXPECT_EQ(call(true, 0), "undefined/undefined/0");
    // Arguments given with the call win over a list asked for before it.
    TJSValue given = Int(5);
    EXPECT_EQ(call(true, 2, &given), "5/undefined/1");
    EXPECT_EQ(call(false, 0), "undefined/undefined/0");
    TJSThread_Finalize(thr);
    TJSValue_Release(&f);
}

TEST_F(HostOperationsTest, AListThatCannotGrowKeepsWhatItHeld)
{
    TJSThread* thr = TJSThread_New(fThread.fClass, &fContext);
    ASSERT_NE(thr, nullptr);
    ASSERT_TRUE(TJSThread_Start(thr));
    TJSCompoArray* list = TJSThread_ArgumentList(thr);
    ASSERT_NE(list, nullptr);
    TJSValue values[kTJSListChunkItems * 2];
    for (TJSValue& v : values)
        TJSValue_SetInt(&v, 1);
    ASSERT_EQ(TJSList_Append(list, values, 3), 0);
    // Past the first chunk the container must grow, and memory is refused.
    TovaFailAllocationAt(1);
    EXPECT_EQ(TJSList_Append(list, values, kTJSListChunkItems * 2), -1);
    TovaFailAllocationAt(0);
    EXPECT_EQ(TJSCompoArray_Length(list), 3);
    EXPECT_EQ(TJSList_Append(list, values, 1), 0);
    EXPECT_EQ(TJSCompoArray_Length(list), 4);
    TJSThread_Finalize(thr);
}

TEST_F(HostOperationsTest, ARestoredFrameIsTheOneSavedLast)
{
    TJSThread* thr = TJSThread_New(fThread.fClass, &fContext);
    ASSERT_NE(thr, nullptr);
    EXPECT_FALSE(TJSThread_IsReady(thr));
    ASSERT_TRUE(TJSThread_Start(thr));
    EXPECT_FALSE(TJSThread_RestoreFrame(thr));  // nothing saved: nothing changes
    EXPECT_TRUE(TJSThread_IsReady(thr));
    TJSFrame block = thr->fFrame;
    block.fFCType = JS_F_WITH;
    block.fLine = 12;
    ASSERT_TRUE(TJSThread_SaveFrame(thr, &block));
    block.fLine = 34;
    ASSERT_TRUE(TJSThread_SaveFrame(thr, &block));
    EXPECT_FALSE(TJSThread_IsReady(thr));
    EXPECT_EQ(TJSThread_SavedFrames(thr), 2);
    ASSERT_TRUE(TJSThread_RestoreFrame(thr));
    EXPECT_EQ(thr->fFrame.fLine, 12);
    ASSERT_TRUE(TJSThread_RestoreFrame(thr));
    EXPECT_TRUE(TJSThread_IsReady(thr));
    EXPECT_EQ(TJSThread_SavedFrames(thr), 0);
    EXPECT_FALSE(TJSThread_RestoreFrame(thr));
    TJSThread_Finalize(thr);
}

TEST_F(HostOperationsTest, AContextsStatesReadTheCharacterSetItWasLastGiven)
{
    TJSContext* ctx = TJSContext_New(fThread.fClass, kTJSCharSet_UTF8);
    ASSERT_NE(ctx, nullptr);
    TJSThread* thr = TJSThread_New(fThread.fClass, ctx);
    ASSERT_NE(thr, nullptr);
    EXPECT_EQ(TJSBuiltin_CharSet(thr), kTJSCharSet_UTF8);
    TJSContext_SetCharset(ctx, kTJSCharSet_ShiftJIS);
    EXPECT_EQ(TJSBuiltin_CharSet(thr), kTJSCharSet_ShiftJIS);
    TJSThread_Finalize(thr);
    TJSContext_Delete(ctx);
}

}  // namespace
