// Objects and properties: delete and revive, read-only prototypes, for-in, delayed
// members, the lookup caches, and running out of memory anywhere on the way.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "script/tests/tjs_test_support.h"
#include "script/tjs_func.h"

namespace {

class ObjectTest : public ScriptTest {
protected:
    void PutInt(TJSObject obj, const char* name, int32_t i, uint32_t attrs = 0)
    {
        Name n(name);
        TJSValue v;
        TJSValue_SetInt(&v, i);
        ASSERT_TRUE(TJSObjObj_Put(&fThread, obj, n, &v, attrs));
    }

    // -1 for undefined.
    int32_t GetInt(TJSObject obj, const char* name)
    {
        TJSValue v;
        TJSObject_GetCS(&fThread, obj, name, &v);
        const int32_t i = v.fKind == JS_PRM_INT ? v.fWord1 : -1;
        TJSValue_Release(&v);
        return i;
    }
};

TEST_F(ObjectTest, DeletedPropertyRevivesAtItsOldPlaceWithNewAttributes)
{
    ASSERT_NE(Engine(), nullptr);
    const TJSObject o = NewPlain();
    PutInt(o, "a", 1);
    PutInt(o, "x", 2, JS_ATTR_READONLY | JS_ATTR_DONTENUM);
    PutInt(o, "b", 3);
    Name x("x");
    EXPECT_EQ(GetInt(o, "x"), 2);  // the hit cache now holds x
    EXPECT_TRUE(TJSObject_DeleteProperty(&fThread, o, x));
    EXPECT_EQ(GetInt(o, "x"), -1);
    EXPECT_FALSE(TJSObject_HasProperty(&fThread, o, x));
    EXPECT_EQ(TJSObject_ReadOnlyOwn(&fThread, o, x), 0x10);
    EXPECT_EQ(ForIn(o), "a b ");

    TJSValue one;
    TJSValue_SetInt(&one, 1);
    ASSERT_TRUE(TJSObject_PutProperty(&fThread, o, x, &one));
    EXPECT_EQ(GetInt(o, "x"), 1);
    EXPECT_EQ(TJSObject_ReadOnlyOwn(&fThread, o, x), 0);  // attributes 0 now
    EXPECT_EQ(ForIn(o), "a x b ");
    TJSObject_AddGCLock(Engine(), o, -1);
}

TEST_F(ObjectTest, DontDeleteRefusesAndAbsentNamesDeleteTrue)
{
    ASSERT_NE(Engine(), nullptr);
    const TJSObject o = NewPlain();
    PutInt(o, "k", 7, JS_ATTR_DONTDELETE);
    Name k("k"), none("none");
    EXPECT_FALSE(TJSObject_DeleteProperty(&fThread, o, k));
    EXPECT_EQ(GetInt(o, "k"), 7);
    EXPECT_TRUE(TJSObject_DeleteProperty(&fThread, o, none));
    TJSObject_AddGCLock(Engine(), o, -1);
}

// A put asks the class's own-property update first: what it stores ends the
// put, a name it has no property of or leaves goes to the class's put; a
// read-only property reaches neither.
int32_t gUpdates = 0;
int32_t gUpdateAnswer = 0;
int32_t CountUpdate(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v)
{
    ++gUpdates;
    return gUpdateAnswer == 1 ? TJSObjObj_Update(thr, obj, name, v) : gUpdateAnswer;
}

TEST_F(ObjectTest, APutOfAnExistingOwnPropertyAsksTheClassUpdateFirst)
{
    ASSERT_NE(Engine(), nullptr);
    static const TJSClassOps updating = [] {
        TJSClassOps ops = kTJSPlainObjectClass;
        ops.fOwnPropertyUpdate = CountUpdate;
        ops.fPutOwn = [](TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v, uint32_t attrs) {
            TJSValue doubled;
            TJSValue_SetInt(&doubled, v->fWord1 * 2);
            return TJSObjObj_Put(thr, obj, name, &doubled, attrs);
        };
        return ops;
    }();
    const TJSObject o = NewPlain();
    PutInt(o, "x", 1);
    PutInt(o, "r", 5, JS_ATTR_READONLY);
    TJSObject_SetClass(Engine(), o, &updating);
    Name x("x"), r("r"), fresh("fresh");
    TJSValue three;
    TJSValue_SetInt(&three, 3);
    struct Row {
        int32_t fAnswer;
        int32_t fExpected;  // x after the put: the update's 3, or the put's 6
    };
    for (const Row row : {Row{1, 3}, Row{kTJSOwnUpdate_NotSupported, 6}, Row{kTJSOwnUpdate_NoProperty, 6}}) {
        SCOPED_TRACE(row.fAnswer);
        gUpdates = 0;
        gUpdateAnswer = row.fAnswer;
        EXPECT_TRUE(TJSObject_PutProperty(&fThread, o, x, &three));
        EXPECT_EQ(gUpdates, 1);
        EXPECT_EQ(GetInt(o, "x"), row.fExpected);
    }
    gUpdateAnswer = 0;  // a failed update fails the put
    EXPECT_FALSE(TJSObject_PutProperty(&fThread, o, x, &three));
    gUpdates = 0;
    gUpdateAnswer = 1;
    EXPECT_TRUE(TJSObject_PutProperty(&fThread, o, r, &three));
    EXPECT_EQ(GetInt(o, "r"), 5);
    EXPECT_EQ(gUpdates, 0) << "a read-only property is never updated";
    TJSObject_SetClass(Engine(), o, &kTJSPlainObjectClass);
    EXPECT_EQ(TJSObjObj_Update(&fThread, o, fresh, &three), kTJSOwnUpdate_NoProperty);
    EXPECT_FALSE(TJSObject_HasOwnProperty(&fThread, o, fresh));
    TJSObject_AddGCLock(Engine(), o, -1);
}

TEST_F(ObjectTest, ReadOnlyOnThePrototypeLeavesNoOwnProperty)
{
    ASSERT_NE(Engine(), nullptr);
    const TJSObject proto = NewPlain();
    const TJSObject o = NewPlain();
    TJSObject_SetPrototype(Engine(), o, proto);
    PutInt(proto, "r", 5, JS_ATTR_READONLY);
    Name r("r");
    TJSValue nine;
    TJSValue_SetInt(&nine, 9);
    EXPECT_TRUE(TJSObject_PutProperty(&fThread, o, r, &nine));  // ignored without an error
    EXPECT_FALSE(TJSObject_HasOwnProperty(&fThread, o, r));
    EXPECT_EQ(GetInt(o, "r"), 5);
    EXPECT_FALSE(TJSThread_HasMemoryError(&fThread));
    // A writable prototype property is shadowed by an own one instead.
    PutInt(proto, "w", 1);
    Name w("w");
    EXPECT_TRUE(TJSObject_PutProperty(&fThread, o, w, &nine));
    EXPECT_TRUE(TJSObject_HasOwnProperty(&fThread, o, w));
    EXPECT_EQ(GetInt(proto, "w"), 1);
    for (TJSObject obj : {proto, o})
        TJSObject_AddGCLock(Engine(), obj, -1);
}

// A put through a chain that held no read-only property skips asking each
// object; a prototype that gains one later, however it gets it, refuses again,
// as does one whose class answers the question itself.
int32_t AllReadOnly(TJSThread*, TJSObject, TJSFixed) { return 1; }
TJSClassOps AllReadOnlyClass()
{
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fReadOnlyOwn = AllReadOnly;
    return ops;
}
const TJSClassOps kAllReadOnlyClass = AllReadOnlyClass();

TEST_F(ObjectTest, ReadOnlyGainedLaterOnThePrototypeRefusesThePut)
{
    ASSERT_NE(Engine(), nullptr);
    const char* const ways[] = {"a new property", "a deleted one revived", "a swap with another object's",
                                "a class that answers"};
    for (int32_t way = 0; way < 4; ++way) {
        const TJSObject top = NewPlain(), mid = NewPlain(), o = NewPlain(), other = NewPlain();
        TJSObject_SetPrototype(Engine(), mid, top);
        TJSObject_SetPrototype(Engine(), o, mid);
        Name k("k"), p("p");
        TJSValue nine;
        TJSValue_SetInt(&nine, 9);
        EXPECT_TRUE(TJSObject_PutProperty(&fThread, o, p, &nine)) << ways[way];
        EXPECT_TRUE(TJSObject_PutProperty(&fThread, mid, p, &nine)) << ways[way];
        if (way == 1) {
            PutInt(top, "k", 1);
            EXPECT_TRUE(TJSObject_DeleteProperty(&fThread, top, k));
        }
        if (way == 2) {
            PutInt(top, "k", 1);
            PutInt(other, "k", 7, JS_ATTR_READONLY);
            TJSProperty_SwapValues(Engine(), TJSObject_FindProperty(Engine(), top, k),
                                   TJSObject_FindProperty(Engine(), other, k));
        } else if (way == 3) {
            PutInt(top, "k", 7);
            TJSObject_SetClass(Engine(), top, &kAllReadOnlyClass);
        } else {
            PutInt(top, "k", 7, JS_ATTR_READONLY);
        }
        EXPECT_TRUE(TJSObject_PutProperty(&fThread, o, k, &nine)) << ways[way];  // ignored without an error
        EXPECT_FALSE(TJSObject_HasOwnProperty(&fThread, o, k)) << ways[way];
        EXPECT_EQ(GetInt(o, "k"), 7) << ways[way];
        EXPECT_EQ(GetInt(o, "p"), 9) << ways[way];
        for (TJSObject obj : {top, mid, o, other})
            TJSObject_AddGCLock(Engine(), obj, -1);
    }
    // Its own answer refuses even with nothing else on the chain to ask.
    const TJSObject lone = NewPlain();
    TJSObject_SetPrototype(Engine(), lone, 0);
    TJSObject_SetClass(Engine(), lone, &kAllReadOnlyClass);
    Name k("k");
    TJSValue nine;
    TJSValue_SetInt(&nine, 9);
    EXPECT_TRUE(TJSObject_PutProperty(&fThread, lone, k, &nine));
    EXPECT_FALSE(TJSObject_HasOwnProperty(&fThread, lone, k));
    TJSObject_AddGCLock(Engine(), lone, -1);
}

// Reads, tests and stores that the hit cache answers: only an own property
// that is there answers from it; a deleted one reads and tests through the
// prototype, a read-only one keeps its value.
TEST_F(ObjectTest, CachedOwnPropertiesAnswerOnlyWhileThere)
{
    ASSERT_NE(Engine(), nullptr);
    const TJSObject proto = NewPlain();
    const TJSObject o = NewPlain();
    TJSObject_SetPrototype(Engine(), o, proto);
    PutInt(o, "w", 2);
    PutInt(o, "r", 5, JS_ATTR_READONLY);
    PutInt(o, "d", 3);
    PutInt(proto, "d", 4);
    PutInt(o, "e", 3);
    PutInt(proto, "p", 6);
    for (const char* gone : {"d", "e"}) {
        EXPECT_EQ(GetInt(o, gone), 3);  // the hit cache holds it
        EXPECT_TRUE(TJSObject_DeleteProperty(&fThread, o, Name(gone)));
    }
    struct Row {
        const char* fName;
        int32_t fBefore;  // -1: undefined
        bool fHas;
        int32_t fAfter;   // after a store of 9
    };
    const Row rows[] = {
        {"w", 2, true, 9}, {"r", 5, true, 5}, {"d", 4, true, 9}, {"e", -1, false, 9}, {"p", 6, true, 9},
    };
    TJSValue nine;
    TJSValue_SetInt(&nine, 9);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Name n(row.fName);
        for (int pass = 0; pass < 2; ++pass) {  // the second pass reads through the filled cache
            EXPECT_EQ(GetInt(o, row.fName), row.fBefore);
            EXPECT_EQ(TJSObject_HasProperty(&fThread, o, n), row.fHas);
        }
        EXPECT_TRUE(TJSObject_PutProperty(&fThread, o, n, &nine));
        EXPECT_EQ(GetInt(o, row.fName), row.fAfter);
        EXPECT_TRUE(TJSObject_HasProperty(&fThread, o, n));
    }
    EXPECT_EQ(GetInt(proto, "d"), 4);
    EXPECT_EQ(GetInt(proto, "p"), 6);
    for (TJSObject obj : {proto, o})
        TJSObject_AddGCLock(Engine(), obj, -1);
}

TEST_F(ObjectTest, ForInListsShadowedNamesOnceInCreationOrder)
{
    ASSERT_NE(Engine(), nullptr);
    const TJSObject proto = NewPlain();
    const TJSObject o = NewPlain();
    TJSObject_SetPrototype(Engine(), o, proto);
    PutInt(proto, "p", 1);
    PutInt(proto, "shared", 1);
    PutInt(proto, "hidden", 1, JS_ATTR_DONTENUM);
    PutInt(o, "z", 1);
    PutInt(o, "shared", 2);
    PutInt(o, "a", 1);
    PutInt(o, "z", 3);  // rewriting keeps the first place
    EXPECT_EQ(ForIn(o), "z shared a p ");
    fContext.fOptions = kTJSOption_Extended;  // lists don't-enum too
    EXPECT_EQ(ForIn(o), "z shared a p hidden ");
    fContext.fOptions = 0;
    for (TJSObject obj : {proto, o})
        TJSObject_AddGCLock(Engine(), obj, -1);
}

int32_t gCalls = 0;
int32_t CountingRoutine(TJSThread*, TJSValue*, TJSObject, TJSRegArray*)
{
    ++gCalls;
    return 0;
}

const TJSMemberEntry kMembers[] = {
    {TJSObject_CreateNativeMember, "toString", 8, CountingRoutine, JS_ATTR_DONTENUM, 0},
    {TJSObject_CreateNativeMember, "fraction", 8, CountingRoutine, 0x80, 1},   // not in integer mode
    {TJSObject_CreateNativeMember, "legacy", 6, CountingRoutine, 0x100, 1},    // not with option bit 1
};

TEST_F(ObjectTest, DelayedMemberIsMadeOnceOnFirstRead)
{
    ASSERT_NE(Engine(), nullptr);
    const TJSObject proto = NewPlain();
    const TJSObject o = NewPlain();
    TJSObject_SetPrototype(Engine(), o, proto);
    fContext.fOptions = kTJSOption_IntegerOnly;
    ASSERT_TRUE(TJSObject_DefineMethods(&fThread, proto, kMembers, 3));
    fContext.fOptions = 0;
    Name to_string("toString"), fraction("fraction"), legacy("legacy");
    EXPECT_FALSE(TJSObject_HasOwnProperty(&fThread, proto, fraction));
    EXPECT_TRUE(TJSObject_HasOwnProperty(&fThread, proto, legacy));
    EXPECT_EQ(ForIn(o), "legacy ");  // toString is don't-enum

    const int32_t objects = TJSClass_ObjectCount(Engine());
    TJSValue first, second;
    ASSERT_TRUE(TJSObject_GetProperty(&fThread, o, to_string, &first));
    ASSERT_EQ(first.fKind, JS_PRM_OBJECT);
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), objects + 1);
    EXPECT_STREQ(TJSValue_TypeOf(&first), "function");
    EXPECT_NE(TJSValue_ToFunctionObject(&first), 0u);
    EXPECT_EQ(TJSObject_Generation(Engine(), TJSObject(first.fWord1)), TOVA_JSGC_GEN_PERMANENT);
    ASSERT_TRUE(TJSObject_GetProperty(&fThread, o, to_string, &second));
    EXPECT_EQ(second.fWord1, first.fWord1);
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), objects + 1);
    // Storing the made object lowered the holder's youngest referenced generation.
    EXPECT_EQ(TJSObject_YoungestReferenced(Engine(), proto), TOVA_JSGC_GEN_PERMANENT);

    // The made function runs the entry's routine (a native frame enters it).
    const auto routine = reinterpret_cast<TJSNative>(TJSObject_GetNativeData(Engine(), TJSObject(first.fWord1)).fWord1);
    gCalls = 0;
    routine(&fThread, nullptr, TJSObject(first.fWord1), nullptr);
    EXPECT_EQ(gCalls, 1);
    for (TJSObject obj : {proto, o})
        TJSObject_AddGCLock(Engine(), obj, -1);
}

// Made with its class and prototype in one step: both read back, the link to
// a younger prototype is remembered for the collector, and an object made in
// a freed one's place answers with its own class.
TEST_F(ObjectTest, MadeWithClassAndPrototypeAtOnce)
{
    ASSERT_NE(Engine(), nullptr);
    const TJSObject proto = NewPlain();
    const TJSObject obj = TJSObject_NewOf(Engine(), TOVA_JSGC_GEN_PERMANENT, &kTJSActivationClass, proto);
    ASSERT_NE(obj, 0u);
    EXPECT_EQ(TJSObject_Class(Engine(), obj), &kTJSActivationClass);
    EXPECT_EQ(TJSObject_Prototype(Engine(), obj), proto);
    EXPECT_EQ(TJSObject_Generation(Engine(), obj), TOVA_JSGC_GEN_PERMANENT);
    EXPECT_EQ(TJSObject_YoungestReferenced(Engine(), obj), TOVA_JSGC_GEN_TEMPORARY);
    const TJSObject alone = TJSObject_NewOf(Engine(), TOVA_JSGC_GEN_TEMPORARY, &kTJSPlainObjectClass, 0);
    EXPECT_EQ(TJSObject_Prototype(Engine(), alone), 0u);
    EXPECT_EQ(TJSObject_YoungestReferenced(Engine(), alone), TOVA_JSGC_GEN_NONE);
    for (TJSObject o : {obj, alone}) {
        TJSObject_AddGCLock(Engine(), o, -1);
        TJSObject_Free(Engine(), o);
    }
    const TJSObject next = TJSObject_NewOf(Engine(), TOVA_JSGC_GEN_TEMPORARY, &kTJSPlainObjectClass, 0);
    EXPECT_EQ(TJSObject_Class(Engine(), next), &kTJSPlainObjectClass);
    EXPECT_EQ(TJSObject_Prototype(Engine(), next), 0u);
    for (TJSObject o : {next, proto})
        TJSObject_AddGCLock(Engine(), o, -1);
}

// A reset destroys every object at once without unlinking their records one
// by one; the index it leaves is empty and in use again: a record made after
// it is found, and leaves the index with its object.
TEST_F(ObjectTest, AResetEmptiesTheIndexThatLaterObjectsUse)
{
    ASSERT_NE(Engine(), nullptr);
    for (int i = 0; i < 40; ++i) {
        const TJSObject o = NewPlain();
        PutInt(o, "a", i);
        PutInt(o, ("n" + std::to_string(i)).c_str(), i);
        EXPECT_EQ(GetInt(o, "a"), i);
        TJSObject_AddGCLock(Engine(), o, -1);
    }
    ASSERT_GT(Engine()->fKeyCount, 0u);
    EXPECT_EQ(TJSClass_Reset(Engine()), Engine());
    EXPECT_EQ(TJSClass_ObjectCount(Engine()), 0);
    EXPECT_EQ(Engine()->fKeyCount, 0u);
    for (const TJSHitEntry& hit : Engine()->fHit)
        EXPECT_EQ(hit.fProperty, 0u);

    const TJSObject o = NewPlain();
    PutInt(o, "a", 7);
    PutInt(o, "b", 8);
    EXPECT_EQ(Engine()->fKeyCount, 2u);
    EXPECT_EQ(GetInt(o, "a"), 7);
    EXPECT_EQ(GetInt(o, "b"), 8);
    TJSObject_AddGCLock(Engine(), o, -1);
    TJSObject_Free(Engine(), o);
    EXPECT_EQ(Engine()->fKeyCount, 0u);
    const TJSObject next = NewPlain();
    EXPECT_EQ(GetInt(next, "a"), -1);
    TJSObject_AddGCLock(Engine(), next, -1);
}

TEST_F(ObjectTest, CachesFollowWritesAndDestroyedOwners)
{
    ASSERT_NE(Engine(), nullptr);
    const TJSObject o = NewPlain();
    EXPECT_EQ(GetInt(o, "v"), -1);  // the miss cache now says "absent"
    PutInt(o, "v", 1);
    EXPECT_EQ(GetInt(o, "v"), 1);
    PutInt(o, "v", 2);  // the hit cache holds v and must follow
    EXPECT_EQ(GetInt(o, "v"), 2);
    // A string value read through the hit cache after its old string went.
    TJSValue text = Str("new");
    Name v("v");
    ASSERT_TRUE(TJSObjObj_Put(&fThread, o, v, &text, 0));
    TJSValue_Release(&text);
    TJSValue read;
    ASSERT_TRUE(TJSObjObj_Get(&fThread, o, v, &read));
    EXPECT_EQ(Text(read), "new");
    TJSValue_Release(&read);

    // A new object may get the same id as a destroyed one: no cache may answer for it.
    Name absent("absent");
    EXPECT_FALSE(TJSObjObj_Has(&fThread, o, absent));  // a miss entry of o
    TJSObject_AddGCLock(Engine(), o, -1);
    TJSObject_Free(Engine(), o);
    for (const TJSHitEntry& hit : Engine()->fHit)
        EXPECT_NE(hit.fOwner, o);
    for (const TJSMissEntry& miss : Engine()->fMiss)
        EXPECT_NE(miss.fOwner, o);
    const TJSObject again = NewPlain();
    EXPECT_EQ(GetInt(again, "v"), -1);
    TJSObject_AddGCLock(Engine(), again, -1);
}

// Misses of many owners share the miss slots and the owners' groups: each
// owner that goes away takes its misses with it, whoever took its slots or
// shares its group, and an owner made again under its id finds its own.
TEST_F(ObjectTest, MissesGoWithTheirOwnersWhoeverSharesTheirSlots)
{
    ASSERT_NE(Engine(), nullptr);
    Name absent[] = {Name("a"), Name("b"), Name("c")};
    std::vector<TJSObject> objects;
    for (int i = 0; i < 700; ++i) {
        const TJSObject o = NewPlain();
        ASSERT_NE(o, 0u);
        for (int k = 0; k <= i % 3; ++k)
            EXPECT_FALSE(TJSObjObj_Has(&fThread, o, absent[k]));
        objects.push_back(o);
    }
    // Every other one first, then the rest from the end: groups lose owners in both orders.
    std::vector<TJSObject> order;
    for (size_t i = 0; i < objects.size(); i += 2)
        order.push_back(objects[i]);
    for (size_t i = objects.size(); i-- > 0;)
        if (i % 2)
            order.push_back(objects[i]);
    ASSERT_EQ(order.size(), objects.size());
    std::vector<TJSObject> freed;
    for (const TJSObject o : order) {
        TJSObject_AddGCLock(Engine(), o, -1);
        TJSObject_Free(Engine(), o);
        freed.push_back(o);
        for (const TJSMissEntry& miss : Engine()->fMiss) {
            if (miss.fName) {
                ASSERT_EQ(std::count(freed.begin(), freed.end(), miss.fOwner), 0) << "owner " << miss.fOwner;
            }
        }
    }
    const TJSObject again = NewPlain();
    PutInt(again, "a", 1);
    PutInt(again, "b", 2);
    EXPECT_EQ(GetInt(again, "a"), 1);
    EXPECT_EQ(GetInt(again, "b"), 2);
    EXPECT_FALSE(TJSObjObj_Has(&fThread, again, absent[2]));
    TJSObject_AddGCLock(Engine(), again, -1);
}

// Owners made one after another note their misses of a name in one slot:
// the slot holds one reference to the name whoever noted it last, and each
// owner answers for itself.
TEST_F(ObjectTest, OwnersSharingAMissSlotKeepOneReferenceToTheName)
{
    ASSERT_NE(Engine(), nullptr);
    Name x("x");
    std::vector<TJSObject> objects;
    for (int i = 0; i < 8; ++i) {
        objects.push_back(NewPlain());
        ASSERT_NE(objects.back(), 0u);
    }
    int32_t held = 0;
    for (int round = 0; round < 3; ++round) {
        for (const TJSObject o : objects)
            EXPECT_FALSE(TJSObjObj_Has(&fThread, o, x));
        if (round == 0)
            held = TJSCore_FixedRefCount(x);
        EXPECT_EQ(TJSCore_FixedRefCount(x), held) << round;
    }
    PutInt(objects[3], "x", 3);
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(GetInt(objects[i], "x"), i == 3 ? 3 : -1) << i;
    for (const TJSObject o : objects) {
        TJSObject_AddGCLock(Engine(), o, -1);
        TJSObject_Free(Engine(), o);
    }
    for (const TJSMissEntry& miss : Engine()->fMiss) {
        if (miss.fName == x) {
            EXPECT_EQ(std::count(objects.begin(), objects.end(), miss.fOwner), 0);
        }
    }
    EXPECT_LE(TJSCore_FixedRefCount(x), held);
}

TEST_F(ObjectTest, SwappedPropertiesExchangeValuesAndAttributesNotPlaces)
{
    ASSERT_NE(Engine(), nullptr);
    const TJSObject o = NewPlain();
    PutInt(o, "0", 10, JS_ATTR_DONTENUM);
    PutInt(o, "1", 20);
    Name zero("0"), one("1");
    EXPECT_EQ(GetInt(o, "0"), 10);  // cached before the swap
    TJSProperty_SwapValues(Engine(), TJSObject_FindProperty(Engine(), o, zero),
                           TJSObject_FindProperty(Engine(), o, one));
    EXPECT_EQ(GetInt(o, "0"), 20);
    EXPECT_EQ(GetInt(o, "1"), 10);
    EXPECT_EQ(ForIn(o), "0 ");  // don't-enum went with the value
    TJSObject_AddGCLock(Engine(), o, -1);
}

// Properties of many objects share the index's buckets.
TEST_F(ObjectTest, ManyObjectsKeepTheirOwnProperties)
{
    ASSERT_NE(Engine(), nullptr);
    std::vector<TJSObject> objects;
    for (int32_t i = 0; i < 300; ++i) {
        objects.push_back(NewPlain());
        PutInt(objects.back(), "n", i);
        Name index("0");
        TJSValue v;
        TJSValue_SetInt(&v, -i);
        ASSERT_TRUE(TJSObject_PutIndex(&fThread, objects.back(), 0, &v));
    }
    for (int32_t i = 0; i < 300; ++i) {
        EXPECT_EQ(GetInt(objects[size_t(i)], "n"), i);
        TJSValue v;
        ASSERT_TRUE(TJSObject_GetIndex(&fThread, objects[size_t(i)], 0, &v));
        EXPECT_EQ(v.fWord1, -i);
    }
    for (size_t i = 0; i < objects.size(); i += 2) {
        TJSObject_AddGCLock(Engine(), objects[i], -1);
        TJSObject_Free(Engine(), objects[i]);
    }
    for (size_t i = 1; i < objects.size(); i += 2)
        EXPECT_EQ(GetInt(objects[i], "n"), int32_t(i));
    for (size_t i = 1; i < objects.size(); i += 2)
        TJSObject_AddGCLock(Engine(), objects[i], -1);
}

// Without the key table the index's chains answer alone: records leave them
// from the head, the middle and the end as objects go in any order, and every
// other record is still found.
TEST_F(ObjectTest, ChainsAloneKeepFindingRecordsAsObjectsGo)
{
    ASSERT_NE(Engine(), nullptr);
    TJSClass* cls = Engine();
    std::free(cls->fKeys);  // as when the table could not grow
    cls->fKeys = nullptr;
    cls->fKeyMask = 0;
    cls->fKeyCount = 0;
    cls->fKeysRefused = true;
    // Several thousand records over 1024 buckets: every chain holds a few.
    std::vector<TJSObject> objects;
    for (int32_t i = 0; i < 1500; ++i) {
        objects.push_back(NewPlain());
        PutInt(objects.back(), "a", i);
        PutInt(objects.back(), "b", i + 5000);
        PutInt(objects.back(), "c", -i);
    }
    std::vector<bool> gone(objects.size());
    const auto drop = [&](size_t i) {
        TJSObject_AddGCLock(cls, objects[i], -1);
        TJSObject_Free(cls, objects[i]);
        gone[i] = true;
    };
    for (size_t i = 0; i < objects.size(); i += 3)  // the oldest first
        drop(i);
    for (int32_t i = int32_t(objects.size()) - 1; i > 0; i -= 3)  // then the newest first
        if (!gone[size_t(i)])
            drop(size_t(i));
    for (size_t i = 0; i < objects.size(); ++i) {
        if (gone[i])
            continue;
        EXPECT_EQ(GetInt(objects[i], "a"), int32_t(i));
        EXPECT_EQ(GetInt(objects[i], "b"), int32_t(i) + 5000);
        EXPECT_EQ(GetInt(objects[i], "c"), -int32_t(i));
        drop(i);
    }
}

// Enough records to grow the key table several times; freeing objects then
// empties slots in the middle of runs, and every other record must still be
// found by its key (and only by it).
TEST_F(ObjectTest, RecordsStayFoundThroughGrowthAndRemovals)
{
    ASSERT_NE(Engine(), nullptr);
    std::vector<TJSObject> objects;
    Name a("a"), b("b");
    for (int32_t i = 0; i < 3000; ++i) {
        objects.push_back(NewPlain());
        PutInt(objects.back(), "a", i);
        PutInt(objects.back(), "b", i + 5000);
    }
    const uint32_t before = Engine()->fKeyCount;
    for (size_t i = 0; i < objects.size(); i += 3) {
        TJSObject_AddGCLock(Engine(), objects[i], -1);
        TJSObject_Free(Engine(), objects[i]);
    }
    EXPECT_EQ(Engine()->fKeyCount, before - 2 * 1000);
    EXPECT_LE(2 * Engine()->fKeyCount, Engine()->fKeyMask + 1);
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i % 3 == 0)
            continue;
        EXPECT_NE(TJSObject_FindProperty(Engine(), objects[i], a), 0u);
        EXPECT_EQ(GetInt(objects[i], "a"), int32_t(i));
        EXPECT_EQ(GetInt(objects[i], "b"), int32_t(i) + 5000);
        EXPECT_NE(TJSObject_FindProperty(Engine(), objects[i], a), TJSObject_FindProperty(Engine(), objects[i], b));
        TJSObject_AddGCLock(Engine(), objects[i], -1);
    }
}

// A run of the key table that goes on past its last slot to slot 0: removing
// each of its keys in turn moves the later ones back across the end, and
// every key left must still be found. The keys are picked by their home
// slots, which the table takes from a hash of the owner's and the name's ids.
TEST_F(ObjectTest, KeysOfARunAcrossTheTableEndStayFoundThroughRemovals)
{
    ASSERT_NE(Engine(), nullptr);
    TJSClass* cls = Engine();
    const TJSObject first = NewPlain();
    PutInt(first, "a", 0);
    ASSERT_NE(cls->fKeys, nullptr);
    const auto home = [cls](TJSObject owner, TJSFixed name) {
        const uint32_t h = (owner * 2654435761u) ^ (name * 2246822519u);
        return (h ^ h >> 15) & cls->fKeyMask;
    };
    std::vector<std::unique_ptr<Name>> names;
    for (int i = 0; i < 200; ++i)
        names.push_back(std::make_unique<Name>(("k" + std::to_string(i)).c_str()));
    struct Key {
        TJSObject owner;
        TJSFixed name;
        int32_t value;
        bool gone;
    };
    // Four keys at home in the last three slots, two in the first two: some
    // of the run after the end is at home, and must stay there.
    std::vector<Key> keys;
    std::vector<TJSObject> others;
    int atEnd = 0, atStart = 0;
    for (int o = 0; o < 400 && keys.size() < 6; ++o) {
        const TJSObject obj = NewPlain();
        bool used = false;
        for (const auto& name : names) {
            const uint32_t at = home(obj, *name);
            const bool end = at + 3 > cls->fKeyMask && atEnd < 4;
            const bool start = at < 2 && atStart < 2;
            if (end || start) {
                (end ? atEnd : atStart)++;
                TJSValue v;
                TJSValue_SetInt(&v, int32_t(keys.size()) + 1);
                ASSERT_TRUE(TJSObjObj_Put(&fThread, obj, *name, &v, 0));
                keys.push_back(Key{obj, *name, int32_t(keys.size()) + 1, false});
                used = true;
                break;
            }
        }
        if (!used)
            others.push_back(obj);
    }
    ASSERT_EQ(keys.size(), 6u);
    ASSERT_NE(cls->fKeys[cls->fKeyMask].fProperty, 0u);
    ASSERT_NE(cls->fKeys[0].fProperty, 0u);
    // In the order they sit in the run, which starts before the end.
    const auto slot = [cls](const Key& k) {
        for (uint32_t i = 0; i <= cls->fKeyMask; ++i)
            if (cls->fKeys[i].fOwner == k.owner && cls->fKeys[i].fName == k.name)
                return (i + cls->fKeyMask / 2) & cls->fKeyMask;
        return uint32_t(0);
    };
    std::sort(keys.begin(), keys.end(), [&](const Key& x, const Key& y) { return slot(x) < slot(y); });
    for (Key& gone : keys) {
        gone.gone = true;
        TJSObject_AddGCLock(cls, gone.owner, -1);
        TJSObject_Free(cls, gone.owner);
        for (const Key& k : keys) {
            if (k.gone)
                continue;
            EXPECT_NE(TJSObject_FindProperty(cls, k.owner, k.name), 0u);
            TJSValue v;
            TJSObjObj_Get(&fThread, k.owner, k.name, &v);
            EXPECT_EQ(v.fKind == JS_PRM_INT ? v.fWord1 : -1, k.value);
            TJSValue_Release(&v);
        }
    }
    EXPECT_EQ(GetInt(first, "a"), 0);
    TJSObject_AddGCLock(cls, first, -1);
    for (TJSObject obj : others)
        TJSObject_AddGCLock(cls, obj, -1);
}

TEST_F(ObjectTest, FirstLineFieldsAndClassSlots)
{
    ASSERT_NE(Engine(), nullptr);
    const TJSObject o = NewPlain();
    const TJSObject parent = NewPlain();
    TJSObject_SetParent(Engine(), o, parent);
    EXPECT_EQ(TJSObject_Parent(Engine(), o), parent);
    EXPECT_EQ(TJSObject_AddGCLock(Engine(), 0, 1), -1);  // a nil object has no count
    TJSObject_SetUserWord(Engine(), o, 2, uintptr_t(&fThread));
    EXPECT_EQ(TJSObject_UserWord(Engine(), o, 2), uintptr_t(&fThread));
    TJSObject_SetUserField(Engine(), o, 0xBEEF);
    EXPECT_EQ(TJSObject_UserField(Engine(), o), 0xBEEF);
    {
        TovaExpectAsserts asserts;
        TJSObject_SetUserWord(Engine(), o, 3, 1);  // three words only
        EXPECT_EQ(TJSObject_UserWord(Engine(), o, 3), 0u);
        EXPECT_EQ(asserts.Count(), 2u);
    }
    EXPECT_EQ(TJSObject_UserWord(Engine(), o, 2), uintptr_t(&fThread));
    TJSObject_SetObjectFlags(Engine(), o, kTJSObject_Wrapper);
    EXPECT_EQ(TJSObject_ObjectFlags(Engine(), o), kTJSObject_Wrapper);

    // An undetectable class answers typeof "undefined"; get-attributes gives the
    // attributes a plain assignment stores.
    static const TJSClassOps undetectable = [] {
        TJSClassOps ops = kTJSPlainObjectClass;
        ops.fUndetectable = true;
        ops.fGetAttributes = [](TJSThread*, TJSObject, TJSFixed) -> uint32_t {
            return JS_ATTR_FOUND | JS_ATTR_DONTENUM;
        };
        return ops;
    }();
    TJSObject_SetClass(Engine(), o, &undetectable);
    TJSValue v;
    TJSValue_SetObject(&v, Engine(), o);
    EXPECT_STREQ(TJSValue_TypeOf(&v), "undefined");
    Name q("q");
    TJSValue one;
    TJSValue_SetInt(&one, 1);
    ASSERT_TRUE(TJSObject_PutProperty(&fThread, o, q, &one));
    EXPECT_TRUE(TJSObject_HasOwnProperty(&fThread, o, q));
    EXPECT_EQ(ForIn(o), "");
    for (TJSObject obj : {o, parent})
        TJSObject_AddGCLock(Engine(), obj, -1);
}

int32_t gCollections = 0;
void CountCollection(TJSClass*) { ++gCollections; }

// A refused allocation is tried once more after a temporary collection.
TEST_F(ObjectTest, RefusedAllocationRetriesOnceAfterACollection)
{
    ASSERT_NE(Engine(), nullptr);
    Engine()->fCollect = CountCollection;
    gCollections = 0;
    TovaFailAllocationAt(1);
    const TJSObject o = NewPlain();
    EXPECT_TRUE(TovaAllocationFailureDelivered());
    EXPECT_EQ(gCollections, 1);
    Name n("n");
    TJSValue v;
    TJSValue_SetInt(&v, 1);
    TovaFailAllocationAt(1);
    EXPECT_TRUE(TJSObjObj_Put(&fThread, o, n, &v, 0));
    EXPECT_EQ(gCollections, 2);
    EXPECT_FALSE(TJSThread_HasMemoryError(&fThread));
    TovaFailAllocationAt(0);

    // Many new objects since the last collection: one runs before allocating.
    std::vector<TJSObject> objects;
    while (TJSClass_ObjectCount(Engine()) <= 2 * Engine()->fSurvivors + 256)
        objects.push_back(NewPlain());
    EXPECT_EQ(gCollections, 2);
    objects.push_back(NewPlain());
    EXPECT_EQ(gCollections, 3);
    for (TJSObject obj : objects)
        TJSObject_AddGCLock(Engine(), obj, -1);
    TJSObject_AddGCLock(Engine(), o, -1);
}

TEST_F(ObjectTest, RefusedNewPropertyIsTheMemoryErrorAndKeepsNoReference)
{
    ASSERT_NE(Engine(), nullptr);
    Engine()->fCollect = nullptr;  // a collection would retry the refused property
    const TJSObject o = NewPlain();
    TJSValue text = Str("value");
    Name n("n");
    TovaFailAllocationAt(1);
    EXPECT_FALSE(TJSObjObj_Put(&fThread, o, n, &text, 0));
    TovaFailAllocationAt(0);
    EXPECT_TRUE(TJSThread_HasMemoryError(&fThread));
    EXPECT_EQ(TJSString_RefCount(TJSString(text.fWord1)), 1);
    EXPECT_FALSE(TJSObjObj_Has(&fThread, o, n));
    TJSValue_Release(&text);
    TJSObject_AddGCLock(Engine(), o, -1);
}

// One run through the engine's allocating paths; false at the first failure.
// Everything made is released again, whatever happened.
bool Scenario(TJSContext* ctx, bool* memory_error)
{
    return OnOwnEngine(ctx, memory_error, [](TJSThread& thr) {
        const TJSObject proto = TJSObject_NewPlain(&thr, TOVA_JSGC_GEN_TEMPORARY);
        const TJSObject o = proto ? TJSObject_NewPlain(&thr, TOVA_JSGC_GEN_TEMPORARY) : 0;
        if (!o)
            return false;
        TJSObject_SetPrototype(thr.fClass, o, proto);
        if (!TJSObject_DefineMethods(&thr, proto, kMembers, 1))
            return false;
        TJSValue a, b, sum;
        TJSValue_SetInt(&a, 12);
        if (!TJSValue_ToStringValue(&thr, &a, &b))
            return false;
        const bool plus = TJSValue_Plus(&thr, &b, &a, &sum);
        TJSValue_Release(&b);
        if (!plus)
            return false;
        const bool put = TJSObject_SetPropertyCS(&thr, o, "text", &sum) && TJSObject_PutIndex(&thr, o, 3, &sum);
        TJSValue_Release(&sum);
        if (!put)
            return false;
        TJSValue method;
        if (!TJSObject_GetCS(&thr, o, "toString", &method))
            return false;
        const TJSScope scope = TJSScope_New(proto, 0);
        if (!scope)
            return false;
        TJSObject_SetScope(thr.fClass, o, scope);
        TJSEnumCursor cursor{o, 0};
        const TJSFixed name = TJSObject_NextEnumName(&thr, o, &cursor);
        TJSCore_FixedRelease(name);
        TJSObject_AddGCLock(thr.fClass, o, -1);
        TJSObject_AddGCLock(thr.fClass, proto, -1);
        return true;
    });
}

TEST_F(ObjectTest, EachFailedAllocationGivesTheMemoryErrorAndLeavesNothing)
{
    bool memory_error = false;
    ASSERT_TRUE(Scenario(&fContext, &memory_error));
    EXPECT_FALSE(memory_error);
    const int32_t runs = TovaFailEachAllocation([&] { return Scenario(&fContext, &memory_error); },
                                                [&] {});
    EXPECT_GT(runs, 10);
}

int32_t gFinalized = 0;
void CountFinalize(TJSClass*, TJSObject) { ++gFinalized; }

// An unlock frees only when asked and only at the last lock; a class with a
// finalizer has it run first, as TJSObject_Free does.
TEST_F(ObjectTest, AnUnlockFreesOnlyAtTheLastLockAskedTo)
{
    TJSClass* cls = Engine();
    ASSERT_NE(cls, nullptr);
    TJSClassOps finalizing = kTJSPlainObjectClass;
    finalizing.fFinalize = CountFinalize;
    struct Row {
        const char* name;
        int32_t locks;
        bool free;
        bool finalizer;
        int32_t left;
        bool gone;
    };
    const Row rows[] = {
        {"more locks", 2, true, false, 1, false},
        {"not asked", 1, false, false, 0, false},
        {"last lock", 1, true, false, 0, true},
        {"last lock, finalizer", 1, true, true, 0, true},
        {"more locks, finalizer", 3, true, true, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gFinalized = 0;
        const TJSObject o = NewPlain();
        if (row.finalizer)
            TJSObject_SetClass(cls, o, &finalizing);
        PutInt(o, "a", 1);
        TJSObject_AddGCLock(cls, o, row.locks - 1);
        const int32_t objects = cls->fObjectCount;
        EXPECT_EQ(TJSObject_Unlock(cls, o, row.free), row.left);
        EXPECT_EQ(cls->fObjectCount, row.gone ? objects - 1 : objects);
        EXPECT_EQ(gFinalized, row.gone && row.finalizer ? 1 : 0);
        if (!row.gone) {
            EXPECT_EQ(GetInt(o, "a"), 1);
            TJSObject_AddGCLock(cls, o, -row.left);
            TJSObject_Free(cls, o);
        }
    }
    EXPECT_EQ(TJSObject_Unlock(cls, 0, true), -1);
}

}  // namespace
