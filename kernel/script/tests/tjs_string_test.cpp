// Script strings, the builder and scope chains.
#include <cstring>
#include <string>
#include <vector>

#include "script/tjs_scope.h"
#include "script/tests/tjs_test_support.h"

namespace {

class StringTest : public ScriptTest {};

std::string Whole(TJSString s)
{
    const std::string text(TJSList_Lock(s), size_t(TJSList_Length(s)));
    TJSString_Unlock(s);
    return text;
}

TEST_F(StringTest, CountsShareTheTextAndTheLastReleaseFrees)
{
    const TTankUsage before = TovaTankUsage();
    const TJSString s = TJSString_NewCS("abc");
    ASSERT_NE(s, 0u);
    EXPECT_EQ(TJSCore_VBlockSize(s), 3 + 5);
    TJSValue a, b;
    TJSValue_SetString(&a, s, 3);
    ASSERT_TRUE(TJSValue_Copy(&a, &b));
    EXPECT_EQ(TJSString_RefCount(s), 2);
    TJSValue_Release(&a);
    EXPECT_EQ(TJSString_RefCount(s), 1);
    EXPECT_EQ(Whole(TJSString(b.fWord1)), "abc");
    TJSValue_Release(&b);
    TovaExpectSameUsage(before, "after the last release");
}

// A reader's reference is counted in the block it has located, and its
// return frees the block when it was the last.
TEST_F(StringTest, AReadersReferenceComesAndGoesWithItsLock)
{
    const TTankUsage before = TovaTankUsage();
    const TJSString s = TJSString_NewCS("abc");
    ASSERT_NE(s, 0u);
    const char* text = TJSString_LockRetain(s);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(TJSString_RefCount(s), 2);
    EXPECT_EQ(TJSString_UnlockRelease(s, text), 1);
    EXPECT_EQ(TJSString_RefCount(s), 1);

    // The holder lets go first: the reader's return is the last one.
    text = TJSString_LockRetain(s);
    EXPECT_EQ(TJSString_Release(s, -1), 1);
    EXPECT_EQ(TJSString_UnlockRelease(s, text), 0);
    TovaExpectSameUsage(before, "after the reader's return");

    // A reference taken apart and the block locked after it return the same way.
    const TJSString t = TJSString_Retain(TJSString_NewCS("de"));
    EXPECT_EQ(TJSString_UnlockRelease(t, TJSList_Lock(t)), 1);
    EXPECT_EQ(TJSString_UnlockRelease(t, TJSList_Lock(t)), 0);
    TovaExpectSameUsage(before, "after the second string");
}

TEST_F(StringTest, AdoptedStringIsFreedOnlyWhenNobodyTookIt)
{
    const TTankUsage before = TovaTankUsage();
    TJSValue temp, kept;
    TJSValue_AdoptString(&temp, TJSString_NewCS("x"), 1);
    ASSERT_TRUE(TJSValue_Copy(&temp, &kept));
    EXPECT_FALSE(TJSValue_FreeTemp(&temp));
    TJSValue_Release(&kept);  // the receiver's reference was the only one

    TJSValue_AdoptString(&temp, TJSString_NewCS("y"), 1);
    EXPECT_TRUE(TJSValue_FreeTemp(&temp));
    TovaExpectSameUsage(before, "after the temporaries");
}

TEST_F(StringTest, BuilderPassThatAppendsNothingShrinksTheBlock)
{
    const TJSString s = TJSString_New("abc", 3);
    TJSStringCursor c;
    TJSString_BeginEdit(s, &c);
    ASSERT_TRUE(TJSString_Reserve(s, &c, 0));  // the block holds exactly that already
    EXPECT_EQ(c.fBlockSize, 3 + 5);
    ASSERT_TRUE(TJSString_Reserve(s, &c, 5000));
    EXPECT_GE(TJSCore_VBlockSize(s), 5000);
    EXPECT_EQ(TJSString_EndEdit(s, &c), 3);
    EXPECT_EQ(TJSCore_VBlockSize(s), 3 + 5);
    EXPECT_EQ(Whole(s), "abc");
    TJSString_Release(s, -1);
}

TEST_F(StringTest, BuilderAppendsBytesCharactersAndValues)
{
    const TJSString s = TJSString_New(nullptr, 0);
    const TJSString other = TJSString_NewCS("<o>");
    Name name("nm");
    TJSStringCursor c;
    TJSString_BeginEdit(s, &c);
    EXPECT_TRUE(TJSString_AppendChar(s, &c, 0x82A0));
    EXPECT_TRUE(TJSString_AppendChar(s, &c, 'A'));
    EXPECT_TRUE(TJSString_AppendHexByte(s, &c, 0x3F));
    EXPECT_TRUE(TJSString_AppendFixed(s, &c, name));
    EXPECT_TRUE(TJSString_AppendString(s, &c, other));
    TJSValue v;
    TJSValue_SetInt(&v, -42);
    EXPECT_TRUE(TJSString_AppendValue(s, &c, &v));
    // A text longer than one growth step moves the block while the builder runs.
    const std::string big(3000, 'z');
    EXPECT_TRUE(TJSString_AppendCS(s, &c, big.c_str()));
    const int32_t n = TJSString_EndEdit(s, &c);
    EXPECT_EQ(Whole(s), "\x82\xA0" "A3Fnm<o>-42" + big);
    EXPECT_EQ(n, int32_t(Whole(s).size()));
    TJSString_Release(s, -1);
    TJSString_Release(other, -1);
}

// A string appended where the block has room, just has room or must grow
// writes its text up to its first NUL, the tail moved behind it.
TEST_F(StringTest, AStringAppendsItsTextWhetherTheBlockHasRoomOrGrows)
{
    const TJSString other = TJSString_New("<o>\0x", 5);
    const TJSString tail = TJSString_NewCS("|t");
    for (const int32_t prefix : {0, 2030, 2036, 2037, 2040, 4070}) {
        const TJSString s = TJSString_New(nullptr, 0);
        TJSStringCursor c;
        TJSString_BeginEdit(s, &c);
        const std::string before(size_t(prefix), 'y');
        EXPECT_TRUE(TJSString_AppendCS(s, &c, before.c_str()));
        EXPECT_TRUE(TJSString_AppendString(s, &c, other));
        c.fLength -= 3;  // the insertion point back before "<o>": a tail of three bytes
        c.fTail = 3;
        EXPECT_TRUE(TJSString_AppendString(s, &c, tail));
        const int32_t n = TJSString_EndEdit(s, &c);
        EXPECT_EQ(Whole(s), before + "|t<o>") << prefix;
        EXPECT_EQ(n, prefix + 5) << prefix;
        TJSString_Release(s, -1);
    }
    TJSString_Release(other, -1);
    TJSString_Release(tail, -1);
}

// A pair's string holds what two appends write, block size included, for
// every pairing of texts with NUL bytes, printed numbers and a printed text
// too long to take whole; short of memory it gives nil and keeps nothing.
TEST_F(StringTest, PairTextIsWhatTwoAppendsWrite)
{
    Name long_name(std::string(90, 'n').c_str());
    const auto text = [](const std::string& t) {
        TJSValue v;
        TJSValue_SetString(&v, TJSString_New(t.data(), int32_t(t.size())), int32_t(t.size()));
        return v;
    };
    std::vector<TJSValue> values;
    values.push_back(text(std::string("a\0b", 3)));
    values.push_back(text(""));
    values.push_back(text(std::string(3000, 'z')));
    TJSValue v;
    TJSValue_SetInt(&v, -42);
    values.push_back(v);
    TJSValue_SetNumber(&v, JS_PRM_DOUBLE, 0.1);
    values.push_back(v);
    TJSValue_SetNumber(&v, JS_PRM_NEGZERO, 0);
    values.push_back(v);
    TJSValue_SetBool(&v, true);
    values.push_back(v);
    TJSValue_SetUndefined(&v);
    values.push_back(v);
    v = TJSValue{};
    v.fKind = JS_PRM_LEFTID;
    v.fWord1 = TJSCore_FixedRetain(long_name);  // the value's own reference
    values.push_back(v);

    for (const TJSValue& a : values) {
        for (const TJSValue& b : values) {
            const TJSString built = TJSString_New(nullptr, 0);
            TJSStringCursor c;
            TJSString_BeginEdit(built, &c);
            ASSERT_TRUE(TJSString_AppendValue(built, &c, &a) && TJSString_AppendValue(built, &c, &b));
            const int32_t built_length = TJSString_EndEdit(built, &c);
            int32_t length = -1;
            const TJSString pair = TJSString_NewOfPair(&a, &b, &length);
            ASSERT_NE(pair, 0u);
            EXPECT_EQ(length, built_length);
            EXPECT_EQ(Whole(pair), Whole(built));
            EXPECT_EQ(TJSCore_VBlockSize(pair), TJSCore_VBlockSize(built));
            EXPECT_EQ(TJSString_RefCount(pair), 1);
            TJSString_Release(pair, -1);
            TJSString_Release(built, -1);
        }
    }
    for (size_t i : {size_t(0), size_t(3), values.size() - 1}) {
        const TJSValue& a = values[i];
        TJSString made = 0;
        TovaFailEachAllocation(
            [&] {
                int32_t length = 0;
                made = TJSString_NewOfPair(&a, &values[2], &length);
                return made != 0;
            },
            [] {});
        ASSERT_NE(made, 0u);
        TJSString_Release(made, -1);
    }
    for (TJSValue& value : values)
        TJSValue_Release(&value);
}

TEST_F(StringTest, EqualityAndNames)
{
    const TJSString a = TJSString_NewCS("Name");
    const TJSString b = TJSString_Copy(a);
    EXPECT_NE(a, b);
    EXPECT_TRUE(TJSString_Equal(a, b));
    const TJSString longer = TJSString_NewCS("Names");
    const TJSString other = TJSString_NewCS("Nome");
    EXPECT_FALSE(TJSString_Equal(a, longer));
    EXPECT_FALSE(TJSString_Equal(a, other));
    EXPECT_TRUE(TJSString_EqualsCS(a, "Name"));
    EXPECT_FALSE(TJSString_EqualsCS(a, "name"));
    EXPECT_TRUE(TJSString_IEqualsCS(a, "nAME"));
    EXPECT_FALSE(TJSString_IEqualsCS(a, "nam"));
    const TJSFixed f = TJSString_ToFixed(a);
    Name same("Name");
    EXPECT_EQ(f, TJSFixed(same));
    const TJSString back = TJSString_NewFromFixedString(f);
    EXPECT_TRUE(TJSString_Equal(a, back));
    const TJSFixed ten = TJSString_FixedFromInt(-10);
    EXPECT_EQ(TJSCore_FixedLength(ten), 3);
    TJSCore_FixedRelease(ten);
    TJSCore_FixedRelease(f);
    for (TJSString s : {a, b, back, longer, other})
        TJSString_Release(s, -1);
}

TEST_F(StringTest, ReleasingAnInnerCellFreesDownToTheSharedOne)
{
    const TTankUsage before = TovaTankUsage();
    const TJSScope global = TJSScope_New(1, 0);
    const TJSScope outer = TJSScope_New(2, global);
    const TJSScope inner_a = TJSScope_New(3, outer);
    const TJSScope inner_b = TJSScope_New(4, outer);
    TJSScope_AddRef(global, -1);  // only the chain keeps it now
    TJSScope_AddRef(outer, -1);
    EXPECT_EQ(TJSScope_AddRef(inner_a, -1), 1);  // stops at `outer`, which inner_b shares
    EXPECT_EQ(TJSScope_Car(outer), 2u);
    EXPECT_EQ(TJSScope_Cdr(outer), global);
    EXPECT_EQ(TJSScope_AddRef(inner_b, -1), -1);  // the whole chain goes
    TovaExpectSameUsage(before, "after the chain");

    const TJSScope head = TJSScope_New(5, 0);
    const TJSScope tail = TJSScope_NewTail(head, 6);
    TJSObject car;
    TJSScope cdr;
    TJSScope_Split(head, &car, &cdr);
    EXPECT_EQ(car, 5u);
    EXPECT_EQ(cdr, tail);
    EXPECT_EQ(TJSScope_AddRef(head, -1), -1);
    TovaExpectSameUsage(before, "after the tail");
}

// A memo of a cell answers only while no cell changed: a tail hung behind the
// cell, or the cell freed and its id given to a new cell, is read anew.
TEST_F(StringTest, ScopeMemoHoldsOnlyWhileNoCellChanges)
{
    TJSScopeMemo memo{};
    TJSObject car = 0;
    TJSScope cdr = 0;
    const TJSScope head = TJSScope_New(5, 0);
    TJSScope_SplitMemo(&memo, head, &car, &cdr);
    EXPECT_EQ(car, 5u);
    EXPECT_EQ(cdr, 0u);
    TJSScope_SplitMemo(&memo, head, &car, &cdr);  // from the memo
    EXPECT_EQ(car, 5u);
    const TJSScope tail = TJSScope_NewTail(head, 6);
    TJSScope_SplitMemo(&memo, head, &car, &cdr);
    EXPECT_EQ(cdr, tail);

    EXPECT_EQ(TJSScope_AddRef(head, -1), -1);
    // New cells until one takes the freed id (the tank gives ids back in turn).
    std::vector<TJSScope> made;
    while (made.size() < 100000 && (made.empty() || made.back() != head))
        made.push_back(TJSScope_New(TJSObject(7 + made.size()), 0));
    ASSERT_EQ(made.back(), head) << "the freed id came back";
    TJSScope_SplitMemo(&memo, head, &car, &cdr);
    EXPECT_EQ(car, TJSObject(7 + made.size() - 1));
    EXPECT_EQ(cdr, 0u);
    for (TJSScope cell : made)
        TJSScope_AddRef(cell, -1);
}

// A cell made noted answers from its memo slot at once, and like any memo only
// until a cell of that slot changes.
TEST_F(StringTest, ANotedCellIsInItsMemoUntilItChanges)
{
    TJSScopeMemo memos[kTJSScopeMemos]{};
    const TJSScope outer = TJSScope_New(8, 0);
    const TJSScope cell = TJSScope_NewNoted(memos, 9, outer);
    const TJSScopeMemo& memo = memos[TJSScope_MemoSlot(cell)];
    EXPECT_EQ(memo.fCell, cell);
    EXPECT_EQ(memo.fCar, 9u);
    EXPECT_EQ(memo.fCdr, outer);
    TJSObject car = 0;
    TJSScope cdr = 0;
    TJSScope_SplitMemo(&memos[TJSScope_MemoSlot(cell)], cell, &car, &cdr);
    EXPECT_EQ(car, 9u);
    EXPECT_EQ(cdr, outer);

    const TJSScope bare = TJSScope_NewNoted(memos, 10, 0);
    const TJSScope tail = TJSScope_NewTail(bare, 11);
    TJSScope_SplitMemo(&memos[TJSScope_MemoSlot(bare)], bare, &car, &cdr);
    EXPECT_EQ(car, 10u);
    EXPECT_EQ(cdr, tail);
    TJSScope_AddRef(outer, -1);
    EXPECT_EQ(TJSScope_AddRef(cell, -1), -1);
    EXPECT_EQ(TJSScope_AddRef(bare, -1), -1);
    (void)tail;
}

}  // namespace
