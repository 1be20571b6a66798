// The command queue: order of front and back posts with and without a lock,
// fetching, peeking, remanding, cancelling queued and fetched commands, and
// the reserved items of a memory crisis.
#include "tova/libwww/browser/tests/browser_cmd_test_support.h"

using namespace browser_cmd_test;

namespace {

// Adds nothing to the shared fixture; the separate type only gives these tests a suite name of
// their own.
class CommandListTest : public BrowserCmdTest {};

// The bool parameter says whether the two front posts happen under a lock.
class FrontPostTest : public BrowserCmdTest, public ::testing::WithParamInterface<bool> {};

// Order() prints one letter per queued command, 'A' plus its number, so 23 shows as X. Each front
// post goes before the earlier one: X, then AX, then BAX. The locked run must end in the same
// order, although its posts join the queue later.
TEST_P(FrontPostTest, TwoFrontPostsQueueInReverse)
{
    const bool locked = GetParam();
    ASSERT_TRUE(Post(23));  // X, at the back
    if (locked) {
        ASSERT_NE(TBrowser_CommandLock(&fBrowser, 0), nullptr);
    }
    ASSERT_TRUE(Post(0, TOVA_BROWSER_POST_FRONT));  // A
    ASSERT_TRUE(Post(1, TOVA_BROWSER_POST_FRONT));  // B
    if (locked) {
        EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 1);  // parked until the last unlock
        // A locked queue gives out nothing, not even X, which was queued before the lock.
        EXPECT_EQ(TBrowser_CommandFetch(&fBrowser, 0), nullptr);
        ASSERT_TRUE(TBrowser_CommandUnlock(&fBrowser, 0));
    }
    EXPECT_EQ(Order(), "BAX");
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 3);
}

INSTANTIATE_TEST_SUITE_P(Lock, FrontPostTest, ::testing::Bool());

TEST_F(CommandListTest, FetchTakesTheCommandOutAndKeepsItWhileTheHostAnswers)
{
    ASSERT_TRUE(Post(0));
    ASSERT_TRUE(Post(1));
    ASSERT_TRUE(Post(2));
    // Fetching by index may take from the middle: index 1 of A, B, C is B, and the neighbours
    // close up.
    TBrowserCommand* b = TBrowser_CommandFetch(&fBrowser, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->fWindow.fState, 1);
    EXPECT_EQ(Order(), "AC");
    // Posts and fetches meanwhile leave the fetched record where it is.
    for (int i = 0; i < 5; ++i) {
        // Every round adds one command and takes one, so the queue stays at two while six fetched
        // records, b included, are outstanding. Callers keep raw pointers to such records, so
        // making room for more must not move them.
        ASSERT_TRUE(Post(3));
        ASSERT_NE(TBrowser_CommandFetch(&fBrowser, 0), nullptr);
    }
    EXPECT_EQ(b->fWindow.fState, 1);
    EXPECT_EQ(TBrowser_CommandFetch(&fBrowser, 7), nullptr);
    // Fetched and unanswered commands are dropped at tear-down (drop once each).
}

TEST_F(CommandListTest, FetchMatchedTakesTheFirstCommandTheFilterAccepts)
{
    ASSERT_TRUE(Post(0));
    ASSERT_TRUE(Post(2));
    ASSERT_TRUE(Post(1));
    ASSERT_TRUE(Post(2));
    // The filter stores its predicate as an integer, and a lambda object can't be cast to one. It
    // captures nothing, so it converts to the plain function pointer below, and that is what gets
    // cast. The filter's second field comes back as the key.
    const auto isTwo = [](const TBrowserCommand* command, uintptr_t key) -> tova_bool {
        return command->fWindow.fState == int32_t(key);
    };
    tova_bool (*predicate)(const TBrowserCommand*, uintptr_t) = isTwo;
    const TBrowserCommandFilter two{TOVA_BROWSER_FILTER_PREDICATE, 2, reinterpret_cast<uintptr_t>(predicate)};
    // The queue is A, C, B, C. The first C goes and the later one stays, which leaves ABC.
    const TBrowserCommand* fetched = TBrowser_FetchMatchedCommand(&fBrowser, &two);
    ASSERT_NE(fetched, nullptr);
    EXPECT_EQ(fetched->fWindow.fState, 2);
    EXPECT_EQ(Order(), "ABC");
    const TBrowserCommandFilter five{TOVA_BROWSER_FILTER_PREDICATE, 5, reinterpret_cast<uintptr_t>(predicate)};
    EXPECT_EQ(TBrowser_FetchMatchedCommand(&fBrowser, &five), nullptr);
    ASSERT_NE(TBrowser_CommandLock(&fBrowser, 0), nullptr);
    // A matching C is still queued, so the null here comes from the lock and not from the filter.
    EXPECT_EQ(TBrowser_FetchMatchedCommand(&fBrowser, &two), nullptr);
    ASSERT_TRUE(TBrowser_CommandUnlock(&fBrowser, 0));
    EXPECT_EQ(Order(), "ABC");
}

TEST_F(CommandListTest, PeekOutsideTheQueueAnswersZero)
{
    ASSERT_TRUE(Post(0));
    ASSERT_TRUE(Post(1));
    ASSERT_TRUE(Post(2));
    TBrowserCommand command;
    EXPECT_FALSE(TBrowser_CommandPeek(&fBrowser, 5, &command));
    EXPECT_FALSE(TBrowser_CommandPeek(&fBrowser, -1, &command));
    // Peeking fills the caller's record and leaves the command queued, as the unchanged order at
    // the end shows.
    ASSERT_TRUE(TBrowser_CommandPeek(&fBrowser, 2, &command));
    EXPECT_EQ(command.fWindow.fState, 2);
    EXPECT_FALSE(TBrowser_CommandUnlock(&fBrowser, 5));
    TovaExpectAsserts asserts;
    // Index 0 exists, but no lock is held. The unbalanced unlock trips the lock count assertion,
    // returns false and leaves the queue as it was.
    EXPECT_FALSE(TBrowser_CommandUnlock(&fBrowser, 0));
    EXPECT_TRUE(asserts.Saw("self->fLockCount >= 0"));
    EXPECT_EQ(Order(), "ABC");
}

// The list refuses a command that is already cancelled as well as one that has been cleared, and
// answers with the nil position. Neither may take up a place in the queue.
TEST_F(CommandListTest, TidiedOrCancelledCommandsAreRefused)
{
    TBrowserCommand command = Named(0);
    command.fFlags |= TOVA_BROWSER_CMDF_CANCELLED;
    EXPECT_EQ(TBrowserCommandList_Post(List(), &command, 0), tova_pix_nil);
    TBrowserCommand_Clear(&command);
    EXPECT_EQ(TBrowserCommandList_Post(List(), &command, 0), tova_pix_nil);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
}

TEST_F(CommandListTest, CrisisNoticesUseTheReservedItemsWithoutAllocating)
{
    // The first allocation from here on would fail, and 0 switches that off again. The attempt
    // count proves more than success does: the posts didn't even try to allocate.
    TovaFailAllocationAt(1);
    EXPECT_TRUE(Post(0, TOVA_BROWSER_POST_FRONT | TOVA_BROWSER_POST_RESERVED0));
    EXPECT_TRUE(Post(1, TOVA_BROWSER_POST_FRONT | TOVA_BROWSER_POST_RESERVED1));
    EXPECT_EQ(TovaAllocationAttempts(), 0);
    TovaFailAllocationAt(0);
    // Taken reserves refuse a second notice of the same kind.
    EXPECT_FALSE(Post(2, TOVA_BROWSER_POST_FRONT | TOVA_BROWSER_POST_RESERVED0));
    EXPECT_FALSE(Post(2, TOVA_BROWSER_POST_FRONT | TOVA_BROWSER_POST_RESERVED1));
    EXPECT_EQ(Order(), "BA");
    // A fetched item refills reserve 0 first, then reserve 1.
    ASSERT_NE(TBrowser_CommandFetch(&fBrowser, 0), nullptr);
    EXPECT_TRUE(Post(3, TOVA_BROWSER_POST_FRONT | TOVA_BROWSER_POST_RESERVED0));
    EXPECT_FALSE(Post(4, TOVA_BROWSER_POST_FRONT | TOVA_BROWSER_POST_RESERVED1));
    // D and A leave here. Their two items fill both reserves again, so both kinds of notice can be
    // posted once more without memory.
    ASSERT_NE(TBrowser_CommandFetch(&fBrowser, 0), nullptr);
    ASSERT_NE(TBrowser_CommandFetch(&fBrowser, 0), nullptr);
    TovaFailAllocationAt(1);
    EXPECT_TRUE(Post(4, TOVA_BROWSER_POST_FRONT | TOVA_BROWSER_POST_RESERVED1));
    EXPECT_TRUE(Post(5, TOVA_BROWSER_POST_FRONT | TOVA_BROWSER_POST_RESERVED0));
    EXPECT_EQ(TovaAllocationAttempts(), 0);
    TovaFailAllocationAt(0);
    EXPECT_EQ(Order(), "FE");
}

TEST_F(CommandListTest, RecycledItemsServePostsWithoutAllocating)
{
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Post(i));
    // Taking the commands out one by one leaves their queue items for reuse, so the two posts
    // below find items even though allocation would fail.
    for (int i = 0; i < 4; ++i)
        TBrowserCommand_Release(TBrowser_CommandFetch(&fBrowser, 0));
    TovaFailAllocationAt(1);
    EXPECT_TRUE(Post(7));
    EXPECT_TRUE(Post(8));
    EXPECT_EQ(TovaAllocationAttempts(), 0);
    TovaFailAllocationAt(0);
    EXPECT_EQ(Order(), "HI");
}

TEST_F(CommandListTest, RemandPutsAFetchedCommandBackInFront)
{
    ASSERT_TRUE(Post(0));
    ASSERT_TRUE(Post(1));
    TBrowserCommand* a = TBrowser_CommandFetch(&fBrowser, 0);
    ASSERT_NE(a, nullptr);
    // While a step is in progress, a remand does not wake the host. The same call outside a step,
    // further down, does so once.
    fBrowser.fFlags |= TBROWSER_FLAG_IN_PROGRESS;
    ASSERT_TRUE(TBrowser_CommandRemand(&fBrowser, a));
    EXPECT_EQ(gWakeUps, 0);
    fBrowser.fFlags &= ~TBROWSER_FLAG_IN_PROGRESS;
    // The contents went back into the queue, so the fetched record is left empty and the old
    // pointer must not be answered any more.
    EXPECT_TRUE(TBrowserCommand_IsTidied(a));
    EXPECT_EQ(Order(), "AB");
    a = TBrowser_CommandFetch(&fBrowser, 0);
    ASSERT_TRUE(TBrowser_CommandRemand(&fBrowser, a));
    EXPECT_EQ(gWakeUps, 1);
    // A record that no holder keeps is not remanded.
    TBrowserCommand stray = Named(5);
    EXPECT_FALSE(TBrowser_CommandRemand(&fBrowser, &stray));
    EXPECT_EQ(Order(), "AB");
    // A remand moves a command and doesn't end it, so its drop routine must not have run.
    EXPECT_EQ(gDrops, 0);
}

TEST_F(CommandListTest, RemandedHolderServesTheNextFetch)
{
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(Post(i));
    TBrowserCommand* first = TBrowser_CommandFetch(&fBrowser, 0);
    // With the first, these two fetches occupy all three built-in holders. Only the remand frees
    // one, and the next fetch has to reuse that very record.
    ASSERT_NE(TBrowser_CommandFetch(&fBrowser, 0), nullptr);
    ASSERT_NE(TBrowser_CommandFetch(&fBrowser, 0), nullptr);
    ASSERT_TRUE(TBrowser_CommandRemand(&fBrowser, first));
    // The three built-in holders suffice: no allocation for the next fetch.
    TovaFailAllocationAt(1);
    EXPECT_EQ(TBrowser_CommandFetch(&fBrowser, 0), first);
    TovaFailAllocationAt(0);
    EXPECT_EQ(first->fWindow.fState, 0);
}

TEST_F(CommandListTest, CancelDropsQueuedAndHeldCommandsOnce)
{
    ASSERT_TRUE(Post(0));
    ASSERT_TRUE(Post(1));
    ASSERT_TRUE(Post(2));
    TBrowserCommand* held = TBrowser_CommandFetch(&fBrowser, 0);
    ASSERT_NE(held, nullptr);
    const TBrowserCommandFilter all{TOVA_BROWSER_FILTER_ALL, 0, 0};
    TBrowserCommandList_Cancel(List(), &all);
    EXPECT_EQ(gDrops, 3);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
    // The host may still point at the fetched record, so cancelling marks it and leaves it in
    // place until the reply arrives. The mark also keeps the second cancel from dropping it again.
    EXPECT_TRUE(held->fFlags & TOVA_BROWSER_CMDF_CANCELLED);
    TBrowserCommandList_Cancel(List(), &all);
    EXPECT_EQ(gDrops, 3);
    // The reply to the cancelled command runs nothing and wakes nothing.
    TBrowserReply reply{};
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, held, &reply), 1);
    EXPECT_TRUE(TBrowserCommand_IsTidied(held));
    EXPECT_EQ(gWakeUps, 0);
    EXPECT_EQ(gDrops, 3);
}

TEST_F(CommandListTest, CancelWhileLockedPurgesAtTheLastUnlock)
{
    ASSERT_TRUE(Post(0));
    ASSERT_TRUE(Post(1));
    ASSERT_NE(TBrowser_CommandLock(&fBrowser, 1), nullptr);
    // Locks nest, so the first of the two unlocks below must not purge anything yet.
    ASSERT_NE(TBrowser_CommandLock(&fBrowser, 1), nullptr);
    ASSERT_TRUE(Post(2, TOVA_BROWSER_POST_FRONT));
    const TBrowserCommandFilter all{TOVA_BROWSER_FILTER_ALL, 0, 0};
    TBrowserCommandList_Cancel(List(), &all);
    EXPECT_EQ(gDrops, 3);  // the parked front post too
    // The drops have run, but A and B keep their places because a lock holder may still point into
    // the queue. The parked C was never counted.
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 2);
    ASSERT_TRUE(TBrowser_CommandUnlock(&fBrowser, 1));
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 2);
    ASSERT_TRUE(TBrowser_CommandUnlock(&fBrowser, 1));
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
    EXPECT_EQ(gDrops, 3);
}

TEST_F(CommandListTest, HoldersBeyondTheBuiltInOnesComeFromTheHeap)
{
    TBrowserCommand* held[5];
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(Post(i));
        // Three of these records are built in and two are allocated. The loop after this one
        // checks that none was overwritten by a later fetch.
        held[i] = TBrowser_CommandFetch(&fBrowser, 0);
        ASSERT_NE(held[i], nullptr);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(held[i]->fWindow.fState, i);
    TBrowserCommand_Release(held[1]);
    ASSERT_TRUE(Post(9));
    // A released holder is reused before a new one is allocated, so all five are taken again.
    EXPECT_EQ(TBrowser_CommandFetch(&fBrowser, 0), held[1]);
    TovaFailAllocationAt(1);
    ASSERT_TRUE(Post(10));
    // A sixth holder can't be allocated. The fetch must fail before it unlinks the command, which
    // therefore stays queued and isn't lost.
    EXPECT_EQ(TBrowser_CommandFetch(&fBrowser, 0), nullptr);
    TovaFailAllocationAt(0);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 1);
}

TEST_F(CommandListTest, TearDownDropsWhatIsLeft)
{
    // Both own a string: the fixture's leak check fails when one is not released.
    TBrowserCommand owning;
    TBrowserCommand_Clear(&owning);
    owning.fCode = TOVA_BROWSER_CMD_PANE_STATE;
    owning.fDrop = CountDrop;
    owning.fPaneState.fURL = FixedString_NewCS("http://held/");
    ASSERT_NE(TBrowserCommandList_Post(List(), &owning, 0), tova_pix_nil);
    // The first string is overwritten without being released, because a successful post hands it
    // over to the queued command.
    owning.fPaneState.fURL = FixedString_NewCS("http://queued/");
    ASSERT_NE(TBrowserCommandList_Post(List(), &owning, 0), tova_pix_nil);
    // One command is now held and one still queued, so finalizing has to clear both places to
    // reach two drops.
    ASSERT_NE(TBrowser_CommandFetch(&fBrowser, 0), nullptr);
    TBrowser_StandardFinalize(&fBrowser);
    EXPECT_EQ(gDrops, 2);
    // Leaves the browser initialised, as the test found it.
    ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
}

TEST_F(CommandListTest, SetUpFailsCleanlyWithoutMemory)
{
    TBrowser_StandardFinalize(&fBrowser);
    Tova2FailEachAllocation(
        [&] {
            // After a failed set-up no finalize follows, so the set-up itself must give back
            // whatever it had obtained.
            if (!TBrowser_StandardInitialize(&fBrowser))
                return false;
            TBrowser_StandardFinalize(&fBrowser);
            return true;
        },
        [] {});
    ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
}

}  // namespace
