// Windows onto a shared value container, and the item stack.
#include <cstring>

#include "script/tjs_list.h"
#include "script/tests/tjs_test_support.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova_test_date.h"

namespace {

// Tests the container that several array windows share, the stack of fixed-size items and the
// tick-driven clock. A window starts at the container's length when it is initialised, so elements
// go in and out at the container's end and an upper window has to be emptied before the one below
// may push again. String reference counts serve as the ownership check: each stored copy adds one
// to the count the test holds itself. Most container tests also compare tank usage from before and
// after, which shows a leaked page or string that the counts can't.
class ListTest : public ScriptTest {};

// Follows two windows through one container. The inner one has to be cleared before the outer one
// pushes again, since both add at the same end.
TEST_F(ListTest, NestedWindowsOwnTheContainerEndAndReleaseTheirStrings)
{
    const TTankUsage before = TovaTankUsage();
    TJSListContainer* container = TJSListContainer_New();
    ASSERT_NE(container, nullptr);
    TJSCompoArray outer, inner;
    TJSCompoArray_Init(&outer, container);
    TJSValue v;
    for (int32_t i = 0; i < 300; ++i) {  // more than one page
        TJSValue_SetInt(&v, i);
        ASSERT_EQ(TJSCompoArray_Push(&outer, &v), i);
    }
    TJSCompoArray_Init(&inner, container);
    // The offset is the container's length at Init, so index 0 of inner is element 300 of the
    // container.
    EXPECT_EQ(inner.fOffset, 300);
    TJSValue s = Str("kept by the window");
    ASSERT_EQ(TJSCompoArray_Push(&inner, &s), 0);
    ASSERT_EQ(TJSCompoArray_Push(&inner, &s), 1);
    // One reference is the test's own and two belong to the pushed copies: Push copies the value
    // and leaves the caller's alone.
    EXPECT_EQ(TJSString_RefCount(TJSString(s.fWord1)), 3);
    TJSValue other = Str("popped");
    ASSERT_EQ(TJSCompoArray_Push(&inner, &other), 2);
    TJSCompoArray_Pop(&inner);  // releases the last element only
    EXPECT_EQ(TJSString_RefCount(TJSString(other.fWord1)), 1);
    EXPECT_EQ(TJSString_RefCount(TJSString(s.fWord1)), 3);
    TJSValue_Release(&other);
    TJSCompoArray_Pop(&inner);
    EXPECT_EQ(TJSString_RefCount(TJSString(s.fWord1)), 2);
    TJSValue read;
    // GetAt lends the value without adding a reference. That is why read is never released here,
    // and why the count is exactly 1 once inner is cleared.
    ASSERT_TRUE(TJSCompoArray_GetAt(&inner, 0, &read));
    EXPECT_EQ(Text(read), "kept by the window");
    // Inner holds one element by now, so index 1 is past its end, although the container itself
    // holds 301 elements.
    EXPECT_FALSE(TJSCompoArray_GetAt(&inner, 1, &read));
    ASSERT_TRUE(TJSCompoArray_GetAt(&outer, 299, &read));
    EXPECT_EQ(read.fWord1, 299);
    TJSValue_SetInt(&v, -1);
    ASSERT_TRUE(TJSCompoArray_SetAt(&outer, 7, &v));
    ASSERT_TRUE(TJSCompoArray_GetAt(&outer, 7, &read));
    EXPECT_EQ(read.fWord1, -1);

    // A visit of the outer window walks its pages in place.
    TJSCoreVisit visit;
    // The negative argument does no harm, and the result counts outer's 300 elements without the
    // one that inner has above them.
    EXPECT_EQ(TJSCompoArray_BeginVisit(&outer, -5, &visit), 300);
    int64_t sum = 0;
    for (int32_t i = 0; i < 300; ++i) {
        TJSValue* at = TJSCompoArray_VisitAt(&outer, i, &visit);
        ASSERT_NE(at, nullptr);
        sum += at->fWord1;
    }
    EXPECT_EQ(TJSCompoArray_VisitAt(&outer, 300, &visit), nullptr);
    TJSCompoArray_EndVisit(&outer, &visit);
    // 0 to 299 add up to 44850. Element 7 was overwritten with -1, which takes away 7 and then 1
    // more and leaves 44842.
    EXPECT_EQ(sum, 299 * 300 / 2 - 7 - 1);
    TJSValue* locked = TJSCompoArray_LockAt(&inner, 0, &visit);
    ASSERT_NE(locked, nullptr);
    // The lock gives the stored element in place, so its word is the very string that was pushed.
    // An index past the end gives null and leaves nothing to unlock.
    EXPECT_EQ(locked->fWord1, s.fWord1);
    TJSCompoArray_UnlockAt(&inner, &visit);
    EXPECT_EQ(TJSCompoArray_LockAt(&inner, 1, &visit), nullptr);

    // Clear takes away only what lies above inner's start: the container goes back from 301 to 300
    // elements and the string to the test's own reference.
    TJSCompoArray_Clear(&inner);
    EXPECT_EQ(TJSContainerArray_Length(container), 300);
    EXPECT_EQ(TJSString_RefCount(TJSString(s.fWord1)), 1);
    ASSERT_EQ(TJSCompoArray_Push(&outer, &s), 300);  // the outer window owns the end again
    TJSValue_Release(&s);
    // The test's reference went first, so the copy in outer is the last one. Deleting the
    // container must release it, or the usage check below fails.
    TJSListContainer_Delete(container);  // disposes the last string reference
    TovaExpectSameUsage(before, "after the container");
}

// The interpreter folds an operation's operands into its result in one step; the tails
// here straddle a page of the container (so the visit moves pages) or not.
TEST_F(ListTest, ReplacingATailReleasesWhatItHeldAndKeepsTheRest)
{
    const TTankUsage before = TovaTankUsage();
    for (const int32_t count : {6, 64, 65, 66, 130}) {
        for (const int32_t n : {1, 2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << count << " elements, tail " << n);
            TJSListContainer* container = TJSListContainer_New();
            ASSERT_NE(container, nullptr);
            TJSCompoArray w;
            TJSCompoArray_Init(&w, container);
            TJSValue old = Str("replaced"), v;
            for (int32_t i = 0; i < count; ++i) {
                TJSValue_SetInt(&v, i);
                // The last n places get the string and the rest their own index. With count 6 and
                // n 2, places 0 to 3 hold 0 to 3, and places 4 and 5 hold old, whose count is then
                // 3.
                ASSERT_GE(TJSCompoArray_Push(&w, i >= count - n ? &old : &v), 0);
            }
            TJSValue range[2];
            // The shortest window has 6 elements and the longest tail 4, so the first two are
            // integers in every round. A range of two that starts at the last element runs over
            // the end and is refused.
            ASSERT_TRUE(TJSCompoArray_GetRange(&w, 0, 2, range));
            EXPECT_EQ(range[1].fWord1, 1);
            EXPECT_FALSE(TJSCompoArray_GetRange(&w, count - 1, 2, range));
            TJSValue result = Str("result");
            ASSERT_TRUE(TJSCompoArray_ReplaceTail(&w, n, &result));  // the window takes result's reference
            // n elements go and one comes: 6 elements with a tail of 2 become 5, and the result
            // stands at index 4.
            EXPECT_EQ(TJSCompoArray_Length(&w), count - n + 1);
            EXPECT_EQ(TJSContainerArray_Length(container), count - n + 1);
            EXPECT_EQ(TJSString_RefCount(TJSString(old.fWord1)), 1);
            TJSValue read;
            ASSERT_TRUE(TJSCompoArray_GetAt(&w, count - n, &read));
            EXPECT_EQ(Text(read), "result");
            if (count - n > 0) {
                ASSERT_TRUE(TJSCompoArray_GetAt(&w, count - n - 1, &read));
                EXPECT_EQ(read.fWord1, count - n - 1);
            }
            // This asks for one element more than the window now holds. The refusal must leave the
            // window alone, as TakeLast still finds the result at the end.
            EXPECT_FALSE(TJSCompoArray_ReplaceTail(&w, count - n + 2, &result));
            // TakeLast moves the element out together with its reference, so read has to be
            // released. The variable result is not, because ReplaceTail took its reference over.
            TJSCompoArray_TakeLast(&w, &read);
            EXPECT_EQ(TJSString_RefCount(TJSString(read.fWord1)), 1);
            TJSValue_Release(&read);
            TJSValue_Release(&old);
            TJSListContainer_Delete(container);
        }
    }
    TovaExpectSameUsage(before, "after the containers");
}

// Dropping from the end stops at the window's own start: the window below keeps
// its elements, and only the dropped elements give up their strings.
TEST_F(ListTest, DroppingTheLastElementsReleasesThemAndNoMore)
{
    const TTankUsage before = TovaTankUsage();
    for (const int32_t count : {3, 64, 70}) {
        // The values cover dropping nothing, a part, everything and more than there is. With count
        // 3 and n 8 the drop must stop after 3 and not reach into the window below.
        for (const int32_t n : {0, 1, 3, count, count + 5}) {
            SCOPED_TRACE(testing::Message() << count << " elements, drop " << n);
            TJSListContainer* container = TJSListContainer_New();
            ASSERT_NE(container, nullptr);
            TJSCompoArray below, w;
            TJSCompoArray_Init(&below, container);
            TJSValue under = Str("below"), text = Str("element");
            ASSERT_GE(TJSCompoArray_Push(&below, &under), 0);
            TJSCompoArray_Init(&w, container);
            for (int32_t i = 0; i < count; ++i)
                ASSERT_GE(TJSCompoArray_Push(&w, &text), 0);
            TJSCompoArray_DropLast(&w, n);
            const int32_t left = n < count ? count - n : 0;
            EXPECT_EQ(TJSCompoArray_Length(&w), left);
            EXPECT_EQ(TJSContainerArray_Length(container), 1 + left);
            EXPECT_EQ(TJSString_RefCount(TJSString(text.fWord1)), 1 + left);
            // The test's reference and the copy in below: this stays 2 even when n is larger than
            // w.
            EXPECT_EQ(TJSString_RefCount(TJSString(under.fWord1)), 2);
            TJSCompoArray_Clear(&w);
            EXPECT_EQ(TJSString_RefCount(TJSString(text.fWord1)), 1);
            TJSValue_Release(&text);
            TJSValue_Release(&under);
            TJSListContainer_Delete(container);
        }
    }
    TovaExpectSameUsage(before, "after the containers");
}

TEST_F(ListTest, PushThatRunsOutOfMemoryLeavesTheWindowAsItWas)
{
    TJSValue s = Str("x");
    const TJSString text = TJSString(s.fWord1);
    // A copy, or a value of its own given over (every other push): a pushed
    // value leaves one count in the container either way.
    const auto push = [&](TJSCompoArray* w, int32_t i) {
        if (i % 2 == 0)
            return TJSCompoArray_Push(w, &s) >= 0;
        TJSValue own;
        // The copy adds a reference that PushTaken moves into the container, leaving own
        // undefined. On refusal own still has it, and the release below gives it back, so the
        // count rises by one on success and by none on failure.
        TJSValue_Copy(&s, &own);
        const bool taken = TJSCompoArray_PushTaken(w, &own);
        EXPECT_EQ(own.fKind, taken ? JS_PRM_UNDEFINED : JS_PRM_STRING);
        TJSValue_Release(&own);
        return taken;
    };
    // The body returns true only when all 600 pushes went in. It builds its container afresh each
    // time and deletes it on every path, so one refused run leaves nothing to the next.
    const int32_t runs = TovaFailEachAllocation(
        [&] {
            TJSListContainer* container = TJSListContainer_New();
            if (!container)
                return false;
            TJSCompoArray w;
            TJSCompoArray_Init(&w, container);
            int32_t pushed = 0;
            while (pushed < 600 && push(&w, pushed))
                ++pushed;
            // A refused push changes neither the window nor the string's count.
            EXPECT_EQ(TJSCompoArray_Length(&w), pushed);
            EXPECT_EQ(TJSContainerArray_Length(container), pushed);
            // The test's own reference plus one for each accepted push, whichever way it went in:
            // 131 after 130 pushes.
            EXPECT_EQ(TJSString_RefCount(text), 1 + pushed);
            TJSListContainer_Delete(container);
            EXPECT_EQ(TJSString_RefCount(text), 1);
            return pushed == 600;
        },
        [&] {});
    EXPECT_GT(runs, 2);
    TJSValue_Release(&s);
}

TEST_F(ListTest, ItemStackGrowsByBlocksAndPopsInOrder)
{
    TJSItemStack st;
    ASSERT_TRUE(TJSItemStack_Init(&st, 101));
    // Sizes are rounded up to a multiple of 4, so 101 takes 104 bytes and a block of 4096 holds 39
    // items. 100 items need three blocks, since two hold only 78, and the capacity becomes 117.
    EXPECT_EQ(st.fRoundedSize, 104);
    EXPECT_EQ(st.fCapacity, 4096 / 104);
    char item[101];
    for (int32_t i = 0; i < 100; ++i) {
        memset(item, i, sizeof item);
        ASSERT_NE(TJSItemStack_Push(&st, item), nullptr);
    }
    EXPECT_EQ(st.fCapacity, 3 * (4096 / 104));
    for (int32_t i = 99; i > 0; --i) {
        // Pop returns the item that is on top afterwards, not the one removed: the first call
        // drops item 99 and shows 98. Byte 100 is the item's last, so the check also proves that
        // the whole item was copied.
        const auto* top = static_cast<const char*>(TJSItemStack_Pop(&st));
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top[100], char(i - 1));
    }
    EXPECT_EQ(TJSItemStack_Pop(&st), nullptr);
    TJSItemStack_Finalize(&st);
    ASSERT_TRUE(TJSItemStack_Init(&st, 100));
    EXPECT_EQ(st.fRoundedSize, 100);
    TJSItemStack_Finalize(&st);
    TovaExpectAsserts asserts;
    // An item must fit into one block; 4097 bytes is one too many and is refused with a single
    // assertion.
    EXPECT_FALSE(TJSItemStack_Init(&st, 4097));
    EXPECT_EQ(asserts.Count(), 1u);
}

// The host clock stands still here; the ticks (one millisecond a read) give
// the milliseconds after the synchronisation.
TEST_F(ListTest, ClockAddsTheTicksSinceTheSynchronisation)
{
    TovaTestDate::Set(2009, 4, 1, 12, 0, 0);
    TovaTestClock::Set(1);
    // The clock starts without the synchronised flag, so the first TJSClock_Now sets its day,
    // milliseconds and ticks, and later calls count from there.
    TJSClock clock{kTJSClock_UseTicks, 0, 0, 0};
    int32_t day, msec;
    TJSClock_Now(&clock, &day, &msec);  // synchronises: gives up after a second of ticks
    EXPECT_EQ(clock.fFlags, kTJSClock_UseTicks | kTJSClock_Synchronised);
    EXPECT_EQ(day, clock.fDay);
    EXPECT_EQ(msec, clock.fMsec);
    EXPECT_EQ(msec, 12 * 3600 * 1000);
    const uint32_t synced = clock.fTicks;
    TJSClock_Now(&clock, &day, &msec);
    EXPECT_EQ(day, clock.fDay);
    EXPECT_GT(msec, clock.fMsec);
    EXPECT_LT(msec, clock.fMsec + 10);
    // The second reading worked from the stored ticks and did not synchronise again, which would
    // have moved them.
    EXPECT_EQ(clock.fTicks, synced);

    // A second of ticks with the host's second unchanged: held at its last millisecond.
    TovaTestClock::Set(1000);
    TJSClock_Now(&clock, &day, &msec);
    EXPECT_EQ(msec, clock.fMsec + 999);
    TovaTestClock::Set(0);
}

}  // namespace
