// The readers of register arrays: locked addresses, strings and numbers in
// place with their defaults, joining, and the conversion state of a register
// that still holds an object. (Conversions that call toString/valueOf are the
// interpreter tests'.)
#include "script/tests/tjs_test_support.h"
#include "script/tjs_regs.h"

namespace {

class RegReadTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        fContext.fCharSet = kTJSCharSet_UTF8;
        fContainer = TJSListContainer_New();
        ASSERT_NE(fContainer, nullptr);
        TJSRegArray_Init(&fRegs, fContainer);
    }

    void TearDown() override
    {
        TJSListContainer_Delete(fContainer);
        TJSThread_ClearResults(&fThread);
        ScriptTest::TearDown();
    }

    void PushInt(int32_t n)
    {
        TJSValue v;
        TJSValue_SetInt(&v, n);
        ASSERT_TRUE(TJSRegArray_Push(&fThread, &fRegs, &v));
    }

    void PushOwned(TJSValue v)
    {
        ASSERT_TRUE(TJSRegArray_Push(&fThread, &fRegs, &v));
        TJSValue_Release(&v);
    }

    TJSValue At(int32_t i)
    {
        TJSValue v;
        TJSRegArray_Get(&fRegs, i, &v);
        return v;
    }

    std::string StringAt(int32_t i)
    {
        const TJSString s = TJSRegArray_GetResolved(&fThread, &fRegs, i);
        if (!s)
            return "<nil>";
        std::string text(TJSList_Lock(s), size_t(TJSList_Length(s)));
        TJSString_Unlock(s);
        return text;
    }

    TJSListContainer* fContainer = nullptr;
    TJSRegArray fRegs{};
};

TEST_F(RegReadTest, LockedAddressesAndTheSharedUndefined)
{
    PushInt(7);
    TJSCoreVisit visit;
    const TJSValue* r = TJSRegArray_LockRead(&fRegs, 0, &visit);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->fWord1, 7);
    TJSRegArray_UnlockRead(&fRegs, 0, &visit);
    const TJSValue* at_end = TJSRegArray_LockRead(&fRegs, 1, &visit);
    ASSERT_NE(at_end, nullptr);
    EXPECT_EQ(at_end->fKind, JS_PRM_UNDEFINED);
    TJSRegArray_UnlockRead(&fRegs, 1, &visit);
    const TJSValue* beyond = TJSRegArray_LockRead(&fRegs, 5, &visit);
    EXPECT_EQ(beyond->fKind, JS_PRM_UNDEFINED);
    TJSRegArray_UnlockRead(&fRegs, 5, &visit);
    EXPECT_EQ(TJSRegArray_Length(&fRegs), 1);  // reading beyond the end adds nothing

    // Writing beyond the end extends up to the register, never into the shared constant.
    TJSValue* w = TJSRegArray_LockWrite(&fThread, &fRegs, 3, &visit);
    ASSERT_NE(w, nullptr);
    TJSValue_SetInt(w, 9);
    TJSRegArray_UnlockWrite(&fRegs, 3, &visit);
    EXPECT_EQ(TJSRegArray_Length(&fRegs), 4);
    EXPECT_EQ(At(3).fWord1, 9);
    EXPECT_EQ(At(2).fKind, JS_PRM_UNDEFINED);
    EXPECT_EQ(TJSRegArray_LockRead(&fRegs, 9, &visit)->fKind, JS_PRM_UNDEFINED);
    EXPECT_EQ(TJSRegArray_LockWrite(&fThread, &fRegs, -1, &visit), nullptr);
}

TEST_F(RegReadTest, StringsAndNumbersReplaceTheirRegisters)
{
    PushInt(12);
    PushOwned(Str("3.5"));
    TJSValue b;
    TJSValue_SetBool(&b, true);
    ASSERT_TRUE(TJSRegArray_Push(&fThread, &fRegs, &b));
    EXPECT_EQ(StringAt(0), "12");
    EXPECT_EQ(At(0).fKind, JS_PRM_STRING);  // the text stays in the register
    EXPECT_EQ(StringAt(1), "3.5");
    TJSValue n;
    ASSERT_TRUE(TJSRegArray_NumberAt(&fThread, &fRegs, 1, &n));
    EXPECT_EQ(n.fKind, JS_PRM_DOUBLE);
    EXPECT_EQ(n.fDouble, 3.5);
    EXPECT_EQ(At(1).fKind, JS_PRM_DOUBLE);
    ASSERT_TRUE(TJSRegArray_NumberAt(&fThread, &fRegs, 2, &n));
    EXPECT_EQ(n.fKind, JS_PRM_INT);
    EXPECT_EQ(n.fWord1, 1);
    // A register beyond the end is made undefined first.
    EXPECT_EQ(StringAt(4), "undefined");
    EXPECT_EQ(TJSRegArray_Length(&fRegs), 5);
    ASSERT_TRUE(TJSRegArray_NumberAt(&fThread, &fRegs, 3, &n));
    EXPECT_EQ(n.fKind, JS_PRM_NAN);
    EXPECT_FALSE(TJSThread_HasError(&fThread));
}

TEST_F(RegReadTest, DefaultsForMissingAndUndefinedRegisters)
{
    TJSValue undefined;
    TJSValue_SetUndefined(&undefined);
    ASSERT_TRUE(TJSRegArray_Push(&fThread, &fRegs, &undefined));
    auto text = [](TJSString s) {
        std::string t(TJSList_Lock(s), size_t(TJSList_Length(s)));
        TJSString_Unlock(s);
        return t;
    };
    // Register 0 is there but undefined: only the "or" form takes the default.
    EXPECT_EQ(text(TJSRegArray_StringAtDefault(&fThread, &fRegs, 0, "d", 1)), "undefined");
    TJSRegArray_SetLength(&fThread, &fRegs, 0);
    ASSERT_TRUE(TJSRegArray_Push(&fThread, &fRegs, &undefined));
    EXPECT_EQ(text(TJSRegArray_StringAtOrDefault(&fThread, &fRegs, 0, "d", 1)), "d");
    EXPECT_EQ(text(TJSRegArray_StringAtDefault(&fThread, &fRegs, 2, "far", 3)), "far");
    EXPECT_EQ(TJSRegArray_Length(&fRegs), 3);

    TJSValue def, n;
    TJSValue_SetInt(&def, 10);
    TJSRegArray_SetLength(&fThread, &fRegs, 0);
    ASSERT_TRUE(TJSRegArray_Push(&fThread, &fRegs, &undefined));
    ASSERT_TRUE(TJSRegArray_NumberAtDefault(&fThread, &fRegs, 0, &def, &n));
    EXPECT_EQ(n.fKind, JS_PRM_NAN);  // and the register now holds NaN
    TJSRegArray_SetLength(&fThread, &fRegs, 0);
    ASSERT_TRUE(TJSRegArray_Push(&fThread, &fRegs, &undefined));
    ASSERT_TRUE(TJSRegArray_NumberAtOrDefault(&fThread, &fRegs, 0, &def, &n));
    EXPECT_EQ(n.fWord1, 10);
    ASSERT_TRUE(TJSRegArray_NumberAtDefault(&fThread, &fRegs, 1, &def, &n));
    EXPECT_EQ(n.fWord1, 10);
    EXPECT_EQ(TJSRegArray_Length(&fRegs), 1);
}

TEST_F(RegReadTest, JoinTakesARangeCountedFromEitherEnd)
{
    PushInt(1);
    PushOwned(Str("a"));
    TJSValue null;
    TJSValue_SetNull(&null);
    ASSERT_TRUE(TJSRegArray_Push(&fThread, &fRegs, &null));
    const struct {
        int32_t from, to;
        const char* sep;
        const char* text;
    } cases[] = {
        {0, 2, ",", "1,a,null"}, {-2, 2, "--", "a--null"}, {1, 1, ",", "a"}, {2, 1, ",", ""}, {-9, 0, ",", "1"},
    };
    for (const auto& c : cases) {
        const TJSString s = TJSRegArray_Join(&fThread, &fRegs, c.from, c.to, c.sep, int32_t(strlen(c.sep)));
        ASSERT_NE(s, 0u);
        EXPECT_EQ(std::string(TJSList_Lock(s), size_t(TJSList_Length(s))), c.text) << c.from << " " << c.to;
        TJSString_Unlock(s);
        TJSString_Release(s, -1);
    }
}

TEST_F(RegReadTest, ObjectPastBothAttemptsIsTheTypeError)
{
    ASSERT_NE(Engine(), nullptr);
    PushInt(1);
    const TJSObject obj = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY);
    TJSValue v;
    TJSValue_SetObject(&v, fThread.fClass, obj);
    ASSERT_TRUE(TJSRegArray_Push(&fThread, &fRegs, &v));
    // A primitive needs nothing and keeps the state.
    fRegs.fConversion = 1;
    EXPECT_TRUE(TJSRegArray_ToPrimitive(&fThread, &fRegs, 0, 2));
    EXPECT_EQ(fRegs.fConversion, 1);
    // Both attempts of register 1 made (state 3 x 1 + 1 + 2), and it still holds the object.
    fRegs.fConversion = 6;
    EXPECT_FALSE(TJSRegArray_ToPrimitive(&fThread, &fRegs, 1, 2));
    ASSERT_TRUE(fThread.fFlags & kTJSThread_ErrorPending);
    EXPECT_EQ(fThread.fErrorType, kTJSError_Type);
    EXPECT_EQ(fThread.fErrorMessage, 0u);
    TJSThread_ClearError(&fThread);
    // Outside a running state no call starts: both attempts fail at once.
    fRegs.fConversion = 0;
    EXPECT_EQ(TJSRegArray_GetResolved(&fThread, &fRegs, 1), 0u);
    EXPECT_EQ(fRegs.fConversion, 6);
    EXPECT_EQ(fRegs.fRet, 1);
    EXPECT_EQ(fThread.fErrorType, kTJSError_Type);
    TJSThread_ClearError(&fThread);
    TJSRegArray_SetLength(&fThread, &fRegs, 0);
    TJSObject_AddGCLock(fThread.fClass, obj, -1);
}

}  // namespace
