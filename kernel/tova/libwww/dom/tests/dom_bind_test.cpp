// The binding core: one script object per DOM item, a new one once the old
// was collected, inert objects once the binding is gone.
#include <gtest/gtest.h>

#include <vector>

#include "script/tjs_builtin.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_depot_scripthost.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_objinfo.h"

namespace {

// The interface number every node object here is made with; TDOMObj_GetInterface must read the
// same number back from the object.
constexpr int32_t kHTMLElement = 276;

class DOMBindTest : public TovaTankTest {
protected:
    // The script "1" is compiled for its side effect: the binding, thread and engine are read from
    // the context only after it. The compiled thread itself is disposed of at once. The three
    // pointers are borrowed from fContext, so the fixture frees none of them.
    void SetUp() override
    {
        TovaTankTest::SetUp();
        TPageScriptContext_Initialize(&fContext);
        TJSThread* state = TPageDepot_ScriptCompile(&fContext, "1", 1, TOVA_CHARSET_UTF_8, 1);
        ASSERT_NE(state, nullptr);
        TPageDepot_ScriptDisposeThread(&fContext, state);
        fBind = fContext.fDOMBind;
        ASSERT_NE(fBind, nullptr);
        fThread = fContext.fSetupThread;
        fEngine = fContext.fEngine;
    }
    void TearDown() override
    {
        // The context goes before the tank, in reverse of SetUp. Some tests have finalised the
        // binding themselves by then, so this also runs over a binding that is already finalised.
        TPageScriptContext_Finalize(&fContext);
        TovaTankTest::TearDown();
    }
    // What the window's "held" property keeps reachable.
    void Hold(TJSObject object)
    {
        TJSValue v;
        // There is one "held" property, so each call drops whatever the call before kept. Hold(0)
        // stores undefined and leaves nothing held.
        if (object)
            TJSValue_SetObject(&v, fEngine, object);
        else
            TJSValue_SetUndefined(&v);
        ASSERT_TRUE(TJSBuiltin_PutMember(fThread, TJSContext_GlobalObject(fContext.fJSContext), "held", &v, 0));
    }
    // Finds or makes the object of an item, with a null window. The object is not kept alive for
    // the caller: one needed after a collection must be given to Hold or take a GC lock.
    TJSObject Node(tova_pix item)
    {
        TJSValue v;
        return TDOMBind_NodeObject(fBind, fThread, item, nullptr, kHTMLElement, &v);
    }

    TPageScriptContext fContext;
    TDOMBind* fBind = nullptr;
    TJSThread* fThread = nullptr;
    TJSClass* fEngine = nullptr;
};

TEST_F(DOMBindTest, AnItemHasOneObjectAndANewOneAfterCollection)
{
    const TJSObject first = Node(0x123);
    ASSERT_NE(first, 0u);
    Hold(first);
    EXPECT_EQ(Node(0x123), first);
    EXPECT_NE(Node(0x124), first) << "another item, another object";
    EXPECT_TRUE(TDOMObj_IsDOMObjX(fEngine, first));
    EXPECT_EQ(TDOMObj_GetBind(fEngine, first), fBind);
    EXPECT_EQ(TDOMObj_GetInterface(fEngine, first), kHTMLElement);
    // The object of 0x124 was made above but not held, so of the two entries this collection
    // leaves one.
    TJSGC_Collect(fEngine, TOVA_JSGC_GEN_PERMANENT);
    EXPECT_EQ(fBind->fEntryCount, 1) << "the held object stays, the other went with its entry";
    EXPECT_EQ(Node(0x123), first);

    Hold(0);
    TJSGC_Collect(fEngine, TOVA_JSGC_GEN_PERMANENT);
    EXPECT_EQ(fBind->fEntryCount, 0);
    const TJSObject again = Node(0x123);
    ASSERT_NE(again, 0u);
    EXPECT_EQ(fBind->fEntryCount, 1) << "a new entry for the new object";
    EXPECT_TRUE(TDOMObj_IsDOMObjX(fEngine, again));
}

TEST_F(DOMBindTest, AFinalisedBindingLeavesWhatScriptsHoldInert)
{
    const TJSObject node = Node(0x200);
    Hold(node);
    // Emptied here so that the check below sees only what TDOMBind_Finalize itself writes.
    TovaClearDebugText();
    TDOMBind_Finalize(fBind);
    EXPECT_EQ(TovaDebugText(), "") << "a table that never grew has nothing more to free";
    EXPECT_EQ(fBind->fEntryCount, 0);
    EXPECT_FALSE(TDOMObj_IsDOMObjX(fEngine, node));
    // The object outlives its binding because "held" still reaches it. Its class is switched and
    // its binding word zeroed, so nothing in it points back to the finalised table.
    EXPECT_EQ(TJSObject_Class(fEngine, node)->fClassId, TOVA_DOM_CLASS_DETACHED);
    EXPECT_EQ(TJSObject_UserWord(fEngine, node, TOVA_DOMOBJ_WORD_BIND), 0u);
    // The inert object is still held here, so the collector has to walk it without its binding.
    TJSGC_Collect(fEngine, TOVA_JSGC_GEN_PERMANENT);
}

TEST_F(DOMBindTest, AnObjectOfAnotherClassIsNoDOMObject)
{
    const TJSObject plain = TJSObject_NewPlain(fThread, TOVA_JSGC_GEN_TEMPORARY);
    ASSERT_NE(plain, 0u);
    EXPECT_FALSE(TDOMObj_IsDOMObjX(fEngine, plain));
    {
        // TDOMObj_IsDOMObjX above may be asked of any object and stays outside this scope. The
        // three getters expect a DOM object: given another they assert on "self" and still return
        // -1 or null.
        TovaExpectAsserts asserts;
        EXPECT_EQ(TDOMObj_GetInterface(fEngine, plain), -1);
        EXPECT_EQ(TDOMObj_GetBind(fEngine, plain), nullptr);
        EXPECT_EQ(TDOMObj_GetWindowPix(fEngine, plain), nullptr);
        EXPECT_TRUE(asserts.Saw("self"));
    }
    // Gives back the lock the object came with from TJSObject_NewPlain; the test added none of its
    // own.
    TJSObject_AddGCLock(fEngine, plain, -1);
}

TEST_F(DOMBindTest, KeysHashByTheirHeadAndFirstWord)
{
    struct Row {
        const char* fName;
        TDOMBindKey fKey;
        int32_t fBucket;
    };
    // The head is the type in the low half and the flags in the high half; the first word is added
    // and the sum taken modulo 33. The first row gives 295 % 33 = 31, and its second word, 7,
    // plays no part. In the last row the sum wraps to 0xFFFF0003, bucket 9; a 64-bit sum would
    // give 13, and a signed remainder would be negative.
    const Row rows[] = {
        {"a node", {TOVA_DOM_BIND_TYPE_NODE, 0, {0x123, 7}}, (4 + 0x123) % 33},
        {"read-only flag in the high half", {TOVA_DOM_BIND_TYPE_CLASS, TOVA_DOM_BIND_FLAG_READONLY, {258, 0}},
         int32_t((0x10002u + 258u) % 33u)},
        {"the sum wraps as an unsigned word", {TOVA_DOM_BIND_TYPE_NODE, 0xFFFF, {0xFFFFFFFFu, 0}},
         int32_t((0xFFFF0004u + 0xFFFFFFFFu) % 33u)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(TDOMBind_Bucket(&row.fKey), row.fBucket);
    }
    // The first two keys differ in the second word alone, which is not hashed, so they share a
    // bucket and TDOMBind_SameKey has to tell them apart.
    const TDOMBindKey node{TOVA_DOM_BIND_TYPE_NODE, 0, {1, 2}};
    const TDOMBindKey other_window{TOVA_DOM_BIND_TYPE_NODE, 0, {1, 3}};
    const TDOMBindKey prototype{TOVA_DOM_BIND_TYPE_PROTOTYPE, 0, {1, 2}};
    const TDOMBindKey prototype_other{TOVA_DOM_BIND_TYPE_PROTOTYPE, 0, {1, 9}};
    EXPECT_TRUE(TDOMBind_SameKey(&node, &node));
    EXPECT_FALSE(TDOMBind_SameKey(&node, &other_window)) << "a node is the item in one window";
    EXPECT_FALSE(TDOMBind_SameKey(&node, &prototype));
    EXPECT_TRUE(TDOMBind_SameKey(&prototype, &prototype_other)) << "a prototype is keyed by its interface alone";
}

TEST_F(DOMBindTest, ManyItemsKeepTheirObjectsAsTheTableGrows)
{
    constexpr int32_t kItems = 3000;
    const auto item_at = [](int32_t i) { return tova_pix(0x1000 + 8 * i); };
    std::vector<TJSObject> objects;
    TovaClearDebugText();
    for (int32_t i = 0; i < kItems; ++i) {
        objects.push_back(Node(item_at(i)));
        ASSERT_NE(objects.back(), 0u) << i;
        // Odd items are locked and even ones left to the collector, so 1500 of the 3000 must
        // survive.
        if (i % 2)
            TJSObject_AddGCLock(fEngine, objects.back(), 1);
    }
    // A step of 14 from 1 stays on odd, locked items, whose objects must be the same ones after
    // the table has grown.
    for (int32_t i = 1; i < kItems; i += 14)
        EXPECT_EQ(Node(item_at(i)), objects[i]) << i;
    TJSGC_Collect(fEngine, TOVA_JSGC_GEN_PERMANENT);
    EXPECT_EQ(fBind->fEntryCount, kItems / 2) << "the entries of the collected objects went with them";
    // TDOMBind_FindNodeEntry looks up without making anything, so it can show that an entry is
    // absent; Node would make a new object.
    for (int32_t i = 1; i < kItems; i += 2)
        ASSERT_EQ(TDOMBind_FindNodeEntry(fBind, item_at(i), nullptr, tova_false), objects[i]) << i;
    for (int32_t i = 0; i < kItems; i += 2)
        ASSERT_EQ(TDOMBind_FindNodeEntry(fBind, item_at(i), nullptr, tova_false), 0u) << i;
    // An object moved to another item is found by that item alone.
    for (int32_t i = kItems; i < 2 * kItems; ++i)
        ASSERT_NE(Node(item_at(i)), 0u) << i;
    EXPECT_EQ(TovaDebugText(), "") << "each larger table replaces the one before";
    // The target item was given an object of its own in the loop above. After the move its look-up
    // must answer objects[1], and the old item must find nothing.
    TDOMObj_SetNodePix(fEngine, objects[1], item_at(kItems));
    EXPECT_EQ(TDOMBind_FindNodeEntry(fBind, item_at(kItems), nullptr, tova_false), objects[1]);
    EXPECT_EQ(TDOMBind_FindNodeEntry(fBind, item_at(1), nullptr, tova_false), 0u);
    TDOMBind_Finalize(fBind);
    EXPECT_EQ(fBind->fEntryCount, 0);
    // Only odd indices may be looked at, since the even objects were collected. Each lock is given
    // back after the check, as it keeps the object valid until then.
    for (int32_t i = 1; i < kItems; i += 2) {
        EXPECT_FALSE(TDOMObj_IsDOMObjX(fEngine, objects[i])) << i;
        TJSObject_AddGCLock(fEngine, objects[i], -1);
    }
}

TEST_F(DOMBindTest, AnObjectThatCannotBeMadeLeavesNoEntry)
{
    TovaFailEachAllocation(
        [&] {
            TJSValue v;
            const TJSObject made = TDOMBind_NodeObject(fBind, fThread, 0x300, nullptr, kHTMLElement, &v);
            // A failed attempt must leave the value undefined and the table empty. The error is
            // cleared and leftovers collected so that the next attempt at the same item starts
            // from the same state.
            if (!made) {
                EXPECT_EQ(v.fKind, JS_PRM_UNDEFINED);
                EXPECT_EQ(fBind->fEntryCount, 0);
                TJSThread_ClearError(fThread);
                TJSGC_Collect(fEngine, TOVA_JSGC_GEN_PERMANENT);
            }
            return made != 0;
        },
        [] {}, [] {});
}

}  // namespace
