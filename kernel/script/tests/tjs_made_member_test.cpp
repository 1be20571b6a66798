// Delayed members whose object a maker routine makes: made on the first read
// only, kept by the property, and nothing of a refused attempt stays.
#include "script/tests/tjs_test_support.h"

namespace {

int gMade = 0;
TJSObject gMadeFor = 0;

// Makes a small namespace object holding PI, as a built-in object would be.
TJSObject MakeConstants(TJSThread* thr, TJSObject owner)
{
    ++gMade;
    gMadeFor = owner;
    const TJSObject made = TJSObject_NewPlain(thr, TOVA_JSGC_GEN_PERMANENT);
    if (!made)
        return 0;
    const TJSFixed pi = TJSCore_FixedNew("PI", 2, kTJSCategory_JS);
    TJSValue three;
    TJSValue_SetInt(&three, 3);
    const bool ok = pi && TJSObjObj_Put(thr, made, pi, &three, JS_ATTR_READONLY | JS_ATTR_DONTENUM);
    if (pi)
        TJSCore_FixedRelease(pi);
    if (!ok) {
        TJSObject_AddGCLock(thr->fClass, made, -1);
        TJSObject_Free(thr->fClass, made);
        return 0;
    }
    return made;
}

const TJSMemberEntry kConstants = {TJSObject_CreateMadeMember, "Consts", 6, nullptr, JS_ATTR_DONTENUM, 0,
                                   MakeConstants};

class MadeMemberTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        gMade = 0;
        gMadeFor = 0;
        ASSERT_NE(Engine(), nullptr);
        fOwner = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_PERMANENT);
        ASSERT_NE(fOwner, 0u);
        ASSERT_TRUE(TJSObject_DefineDelayed(&fThread, fOwner, &kConstants));
    }

    void TearDown() override
    {
        TJSThread_ClearResults(&fThread);
        ScriptTest::TearDown();
    }

    TJSObject fOwner = 0;
};

TEST_F(MadeMemberTest, IsMadeOnceOnTheFirstReadAndKeptByTheProperty)
{
    TJSClass* cls = fThread.fClass;
    Name consts("Consts");
    const int32_t objects = TJSClass_ObjectCount(cls);
    // Defining it and asking about it make nothing.
    EXPECT_TRUE(TJSObjObj_Has(&fThread, fOwner, consts));
    EXPECT_EQ(TJSObject_ReadOnlyOwn(&fThread, fOwner, consts), 0);
    EXPECT_EQ(gMade, 0);
    EXPECT_EQ(TJSClass_ObjectCount(cls), objects);

    // The first read goes through an heir, but the owner's member is made.
    const TJSObject heir = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_TEMPORARY);
    ASSERT_NE(heir, 0u);
    TJSObject_SetPrototype(cls, heir, fOwner);
    TJSValue first, again;
    ASSERT_TRUE(TJSObject_GetProperty(&fThread, heir, consts, &first));
    ASSERT_EQ(first.fKind, JS_PRM_OBJECT);
    EXPECT_EQ(gMade, 1);
    EXPECT_EQ(gMadeFor, fOwner);
    EXPECT_FALSE(TJSObjObj_Has(&fThread, heir, consts));
    ASSERT_TRUE(TJSObjObj_Get(&fThread, fOwner, consts, &again));
    EXPECT_EQ(again.fWord1, first.fWord1);
    EXPECT_EQ(gMade, 1);
    EXPECT_EQ(TJSClass_ObjectCount(cls), objects + 2);  // the heir and the made object

    const TJSObject made = TJSObject(first.fWord1);
    EXPECT_EQ(TJSObject_AddGCLock(cls, made, 0), 0);  // the property is its root
    TJSValue pi;
    ASSERT_TRUE(TJSObject_GetCS(&fThread, made, "PI", &pi));
    EXPECT_EQ(pi.fWord1, 3);
    // The member keeps its attributes: still don't-enum.
    TJSEnumCursor cursor{fOwner, 0};
    EXPECT_EQ(TJSObjObj_Enumerate(&fThread, fOwner, &cursor), 0u);
    TJSValue_Release(&first);
    TJSValue_Release(&again);
    TJSObject_AddGCLock(cls, heir, -1);
}

int32_t NoRoutine(TJSThread*, TJSValue*, TJSObject, TJSRegArray*) { return 0; }

// Every creator, the object maker's among them: a refused allocation anywhere
// in the first read is the memory error, with the member still delayed and
// nothing of the attempt left in the tank.
TEST_F(MadeMemberTest, RefusedAllocationIsTheMemoryErrorWithNothingLeft)
{
    fContext.fOptions = kTJSOption_Extended;  // constructors also get "version"
    static const TJSMemberEntry kMethod = {TJSObject_CreateNativeMember, "Consts", 6, NoRoutine, 0, 1};
    static const TJSMemberEntry kConstructor = {TJSObject_CreateConstructorMember, "Consts", 6, NoRoutine, 0, 1};
    static const TJSMemberEntry kPrototype = {TJSObject_CreatePrototypeMember, "Consts", 6, nullptr, 0, 0};
    TJSClass* cls = fThread.fClass;
    Name consts("Consts");
    for (const TJSMemberEntry* entry : {&kConstants, &kMethod, &kConstructor, &kPrototype}) {
        SCOPED_TRACE(entry == &kConstants ? "maker" : entry == &kMethod ? "method"
                     : entry == &kConstructor ? "constructor" : "prototype");
        const TJSObject owner = TJSObject_NewPlain(&fThread, TOVA_JSGC_GEN_PERMANENT);
        ASSERT_NE(owner, 0u);
        ASSERT_TRUE(TJSObject_DefineDelayed(&fThread, owner, entry));
        const int32_t objects = TJSClass_ObjectCount(cls);
        TJSValue got;
        const int failures = TovaFailEachAllocation(
            [&] { return TJSObjObj_Get(&fThread, owner, consts, &got); },
            [&] {
                EXPECT_TRUE(TJSThread_HasMemoryError(&fThread));
                EXPECT_EQ(got.fKind, JS_PRM_UNDEFINED);
                EXPECT_EQ(TJSClass_ObjectCount(cls), objects);
                EXPECT_TRUE(TJSObjObj_Has(&fThread, owner, consts));  // still delayed
                fThread.fFlags &= ~uint32_t(kTJSThread_MemoryError);
            },
            [&] {
                // A retry took over: make the member delayed again and drop the made object.
                ASSERT_EQ(got.fKind, JS_PRM_OBJECT);
                ASSERT_TRUE(TJSObject_DefineDelayed(&fThread, owner, entry));
                TJSObject_Free(cls, TJSObject(got.fWord1));
            });
        EXPECT_GT(failures, 0);
        // The run without a failure made it; a later read finds the same object.
        ASSERT_EQ(got.fKind, JS_PRM_OBJECT);
        EXPECT_FALSE(TJSThread_HasMemoryError(&fThread));
        EXPECT_EQ(TJSClass_ObjectCount(cls), objects + 1);
        TJSValue again;
        ASSERT_TRUE(TJSObjObj_Get(&fThread, owner, consts, &again));
        EXPECT_EQ(again.fWord1, got.fWord1);
        TJSValue_Release(&got);
        TJSValue_Release(&again);
    }
}

}  // namespace
