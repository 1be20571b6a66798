// Register arrays: what they hold keeps its references exactly as long as a
// register holds it, a call's registers move from caller to callee and back,
// and references are told from other register pairs.
#include "script/tests/tjs_test_support.h"
#include "script/tjs_regs.h"

namespace {

class RegArrayTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        fContainer = TJSListContainer_New();
        ASSERT_NE(fContainer, nullptr);
        TJSRegArray_Init(&fRegs, fContainer);
    }

    void TearDown() override
    {
        TJSListContainer_Delete(fContainer);
        ScriptTest::TearDown();
    }

    TJSValue Int(int32_t n)
    {
        TJSValue v;
        TJSValue_SetInt(&v, n);
        return v;
    }

    TJSListContainer* fContainer = nullptr;
    TJSRegArray fRegs{};
};

TEST_F(RegArrayTest, RegistersHoldTheirStringsUntilPoppedOrShortened)
{
    TJSValue text = Str("kept");
    const TJSString s = TJSString(text.fWord1);
    ASSERT_TRUE(TJSRegArray_PushString(&fThread, &fRegs, s));
    ASSERT_TRUE(TJSRegArray_PushString(&fThread, &fRegs, s));
    EXPECT_EQ(TJSString_RefCount(s), 3);
    TJSRegArray_Pop(&fRegs);
    EXPECT_EQ(TJSString_RefCount(s), 2);

    // Growing fills with undefined; shrinking releases what goes.
    ASSERT_TRUE(TJSRegArray_SetLength(&fThread, &fRegs, 4));
    EXPECT_EQ(TJSRegArray_Length(&fRegs), 4);
    TJSValue v;
    TJSRegArray_Get(&fRegs, 3, &v);
    EXPECT_EQ(v.fKind, JS_PRM_UNDEFINED);
    ASSERT_TRUE(TJSRegArray_SetLength(&fThread, &fRegs, 0));
    EXPECT_EQ(TJSString_RefCount(s), 1);

    // A pushed text belongs to its register alone.
    const TTankUsage before = TovaTankUsage();
    ASSERT_TRUE(TJSRegArray_PushText(&fThread, &fRegs, "made", 4));
    TJSRegArray_Get(&fRegs, 0, &v);
    ASSERT_EQ(v.fKind, JS_PRM_STRING);
    EXPECT_EQ(Text(v), "made");
    EXPECT_EQ(TJSString_RefCount(TJSString(v.fWord1)), 1);
    TJSRegArray_Pop(&fRegs);
    TovaExpectSameUsage(before, "after popping a pushed text");
    TJSValue_Release(&text);
}

TEST_F(RegArrayTest, TruthOfARegister)
{
    TJSValue empty = Str(""), word = Str("a");
    TJSValue undefined, null;
    TJSValue_SetUndefined(&undefined);
    TJSValue_SetNull(&null);
    const struct {
        TJSValue value;
        bool truth;
    } cases[] = {{Int(0), false}, {Int(-3), true}, {empty, false}, {word, true}, {undefined, false}, {null, false}};
    for (const auto& c : cases)
        ASSERT_TRUE(TJSRegArray_Push(&fThread, &fRegs, &c.value));
    for (int32_t i = 0; i < int32_t(std::size(cases)); ++i)
        EXPECT_EQ(TJSRegArray_GetAsValue(&fRegs, i), cases[i].truth) << i;
    EXPECT_FALSE(TJSRegArray_GetAsValue(&fRegs, int32_t(std::size(cases))));  // beyond the end
    for (int32_t i = int32_t(std::size(cases)) - 1; i >= 0; --i)
        EXPECT_EQ(TJSRegArray_PopBool(&fRegs), cases[i].truth) << i;
    EXPECT_EQ(TJSRegArray_Length(&fRegs), 0);
    TJSValue_Release(&empty);
    TJSValue_Release(&word);
}

TEST_F(RegArrayTest, ReferencesAreAnObjectOrNullBaseBeforeAName)
{
    ASSERT_NE(Engine(), nullptr);
    const TJSObject o = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY);
    ASSERT_NE(o, 0u);
    Name x("x");
    TJSValue object, null, name, text = Str("x");
    TJSValue_SetObject(&object, fThread.fClass, o);
    TJSValue_SetNull(&null);
    name.fKind = JS_PRM_LEFTID;
    name.fWord1 = int32_t(TJSFixed(x));
    const struct {
        TJSValue base, name;
        bool reference;
        TJSObject answer;
    } cases[] = {
        {object, name, true, o}, {null, name, true, 0}, {Int(1), name, false, 0}, {object, text, false, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(TJSRegArray_Push(&fThread, &fRegs, &c.base));
        ASSERT_TRUE(TJSRegArray_Push(&fThread, &fRegs, &c.name));
        ASSERT_TRUE(TJSRegArray_SetLength(&fThread, &fRegs, 3));
        TJSObject base = 99;
        TJSFixed got = 0;
        EXPECT_EQ(TJSRegArray_GetItemRef(&fRegs, 0, &base, &got), c.reference);
        if (c.reference) {
            EXPECT_EQ(base, c.answer);
            EXPECT_EQ(got, TJSFixed(x));
        }
        ASSERT_TRUE(TJSRegArray_SetLength(&fThread, &fRegs, 0));
    }
    TJSValue_Release(&text);
    TJSObject_AddGCLock(fThread.fClass, o, -1);
}

// The caller pushes callee and arguments, the callee's frame copies the
// arguments, and once it has answered the caller keeps one register: the result.
TEST_F(RegArrayTest, ACallsArgumentsGoToTheCalleeAndItsResultBack)
{
    TJSValue arg = Str("argument");
    const TJSString s = TJSString(arg.fWord1);
    TJSValue before = Int(7), callee = Int(0), second = Int(2);
    for (const TJSValue* v : {&before, &callee, &arg, &second})
        ASSERT_TRUE(TJSRegArray_Push(&fThread, &fRegs, v));
    fRegs.fArgc = 2;
    fRegs.fRefSize = 1;
    fRegs.fRet = 1;

    TJSRegArray frame;
    TJSRegArray_Init(&frame, fContainer);
    // A new frame has no pending call and no result register.
    EXPECT_EQ(TJSRegArray_Argc(&frame), -1);
    EXPECT_EQ(frame.fRet, -1);
    EXPECT_EQ(TJSRegArray_RefSize(&frame), 0);
    ASSERT_TRUE(TJSRegArray_CopyArgs(&fThread, &frame, &fRegs));
    ASSERT_EQ(TJSRegArray_Length(&frame), 2);
    TJSValue got;
    TJSRegArray_Get(&frame, 0, &got);
    EXPECT_EQ(got.fWord1, arg.fWord1);
    TJSRegArray_Get(&frame, 1, &got);
    EXPECT_EQ(got.fWord1, 2);
    EXPECT_EQ(TJSString_RefCount(s), 3);
    TJSCompoArray_Clear(&frame.fWindow);
    EXPECT_EQ(TJSString_RefCount(s), 2);

    TJSRegArray_PopCallArgs(&fRegs);
    EXPECT_EQ(TJSRegArray_Length(&fRegs), 2);
    TJSRegArray_Get(&fRegs, 0, &got);
    EXPECT_EQ(got.fWord1, 7);  // registers before the call stay

    // The result replaces the callee register, releasing what it held.
    ASSERT_TRUE(TJSRegArray_SetResult(&fThread, &fRegs, &arg));
    fRegs.fRet = 0;
    ASSERT_TRUE(TJSRegArray_SetResult(&fThread, &fRegs, &second));
    TJSRegArray_Get(&fRegs, 1, &got);
    EXPECT_EQ(got.fWord1, arg.fWord1);
    EXPECT_EQ(TJSString_RefCount(s), 2);
    fRegs.fRet = 1;
    ASSERT_TRUE(TJSRegArray_SetResult(&fThread, &fRegs, &second));
    EXPECT_EQ(TJSString_RefCount(s), 1);
    // A result register at or beyond the end is made.
    fRegs.fRet = 2;
    ASSERT_TRUE(TJSRegArray_SetResult(&fThread, &fRegs, &second));
    TJSRegArray_Get(&fRegs, 2, &got);
    EXPECT_EQ(got.fWord1, 2);
    fRegs.fRet = 4;
    ASSERT_TRUE(TJSRegArray_SetResult(&fThread, &fRegs, &before));
    EXPECT_EQ(TJSRegArray_Length(&fRegs), 5);
    TJSRegArray_Get(&fRegs, 4, &got);
    EXPECT_EQ(got.fWord1, 7);
    TJSRegArray_Get(&fRegs, 3, &got);
    EXPECT_EQ(got.fKind, JS_PRM_UNDEFINED);
    TJSValue_Release(&arg);
}

// A result handed over moves with its reference: the giver is left undefined, the
// register's old string is released, and a register beyond the end is made.
TEST_F(RegArrayTest, ATakenResultMovesItsReferenceIntoTheRegister)
{
    TJSValue old = Str("old"), answer = Str("answer"), kept = Int(5);
    const TJSString answer_text = TJSString(answer.fWord1);
    for (const TJSValue* v : {&kept, &old})
        ASSERT_TRUE(TJSRegArray_Push(&fThread, &fRegs, v));
    fRegs.fRet = 1;
    ASSERT_TRUE(TJSRegArray_TakeResult(&fThread, &fRegs, &answer));
    EXPECT_EQ(answer.fKind, JS_PRM_UNDEFINED);
    EXPECT_EQ(TJSString_RefCount(answer_text), 1);  // the register's alone now
    EXPECT_EQ(TJSString_RefCount(TJSString(old.fWord1)), 1);
    TJSValue got;
    TJSRegArray_Get(&fRegs, 1, &got);
    EXPECT_EQ(got.fWord1, int32_t(answer_text));
    TJSRegArray_Get(&fRegs, 0, &got);
    EXPECT_EQ(got.fWord1, 5);

    TJSValue far = Int(9);
    fRegs.fRet = 3;
    ASSERT_TRUE(TJSRegArray_TakeResult(&fThread, &fRegs, &far));
    EXPECT_EQ(TJSRegArray_Length(&fRegs), 4);
    TJSRegArray_Get(&fRegs, 3, &got);
    EXPECT_EQ(got.fWord1, 9);
    TJSRegArray_Get(&fRegs, 2, &got);
    EXPECT_EQ(got.fKind, JS_PRM_UNDEFINED);
    ASSERT_TRUE(TJSRegArray_SetLength(&fThread, &fRegs, 0));
    TJSValue_Release(&old);
}

TEST_F(RegArrayTest, ShortMemoryIsTheMemoryErrorWithNothingHeld)
{
    const int failures = TovaFailEachAllocationAndClear(
        [&] { return TJSRegArray_PushText(&fThread, &fRegs, "text", 4) && TJSRegArray_SetLength(&fThread, &fRegs, 300); },
        [&] {
            EXPECT_TRUE(TJSThread_HasMemoryError(&fThread));
            fThread.fFlags &= ~uint32_t(kTJSThread_MemoryError);
        },
        [&] {
            // The container keeps the pages it grew to, so a fresh one starts each run.
            TJSListContainer_Delete(fContainer);
            fContainer = TJSListContainer_New();
            TJSRegArray_Init(&fRegs, fContainer);
        });
    EXPECT_GT(failures, 0);
    EXPECT_EQ(TJSRegArray_Length(&fRegs), 300);
}

}  // namespace
