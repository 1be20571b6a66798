// Page timers: the queue by expiry, and the records of blinking text and
// marquees on a depot of their own, under a clock the test moves.
#include <climits>
#include <vector>

#include "tova/libwww/depot/tests/depot_test_support.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"

namespace {

uint32_t Tick()
{
    TovaTestClock::Set(0);
    return tovaGetTickCountPeer();
}

class TimerQueueTest : public DepotTest {
protected:
    // A timer of a type that runs nothing, chained unscheduled.
    tova_pix NewTimer(int32_t type, uint32_t flags = 0, int32_t period = 0)
    {
        const tova_pix timer = TTree_NewZeroItem(&fDepot.fTree, int32_t(sizeof(TPageTimer)));
        const TPageTimer t{type, flags, 0, period};
        memcpy(TTree_LockItem(&fDepot.fTree, timer), &t, sizeof(t));
        TTree_UnlockItem(&fDepot.fTree, timer);
        TTree_ChainChildBefore(&fDepot.fTree, fDepot.fTimerQueueRoot, tova_pix_nil, timer);
        return timer;
    }
    std::vector<tova_pix> Queue()
    {
        std::vector<tova_pix> out;
        for (tova_pix p = TTree_FirstChild(&fDepot.fTree, fDepot.fTimerQueueRoot); p; p = TTree_Next(&fDepot.fTree, p))
            out.push_back(p);
        return out;
    }
};

TEST_F(TimerQueueTest, TimersQueueByExpiryEqualOnesInTheOrderScheduledAndUnscheduledOnesLast)
{
    Start();
    const tova_pix blink = TPageDepot_FindTimer(&fDepot, TOVA_PAGETIMER_TYPE_BLINK);
    ASSERT_NE(blink, tova_pix_nil);
    EXPECT_FALSE(TPageDepot_IsTimerScheduled(&fDepot, blink));
    EXPECT_EQ(TPageDepot_RunTimers(&fDepot), INT_MAX);

    // Across the wrap of the tick: expiries compare as signed differences.
    Advance(0xFFFFFFF0u - Tick());
    const tova_pix late = NewTimer(7), first = NewTimer(7), second = NewTimer(7), periodic = NewTimer(7, TOVA_PAGETIMER_FLAG_PERIODIC, 25);
    (void)TPageDepot_ScheduleTimer(&fDepot, late, 40);
    (void)TPageDepot_ScheduleTimer(&fDepot, first, 20);
    (void)TPageDepot_ScheduleTimer(&fDepot, second, 20);
    EXPECT_EQ(TPageDepot_ScheduleTimer(&fDepot, periodic, -1), Tick() + 25);  // the period for a negative time-out
    EXPECT_EQ(Queue(), (std::vector<tova_pix>{first, second, periodic, late, blink}));
    EXPECT_EQ(TPageDepot_RunTimers(&fDepot), 20);

    // Due ones run one per step, first things first; the delay is to the next.
    Advance(30);
    EXPECT_EQ(TPageDepot_RunTimers(&fDepot), 0);
    EXPECT_FALSE(TPageDepot_IsTimerScheduled(&fDepot, first));
    EXPECT_EQ(TPageDepot_RunTimers(&fDepot), 0);
    EXPECT_EQ(TPageDepot_RunTimers(&fDepot), 10);
    EXPECT_EQ(Queue(), (std::vector<tova_pix>{late, blink, first, second, periodic}));
    // A periodic timer scheduled again runs a period later.
    (void)TPageDepot_ScheduleTimer(&fDepot, periodic, -1);
    EXPECT_EQ(Queue(), (std::vector<tova_pix>{late, periodic, blink, first, second}));
    TPageDepot_UnscheduleTimer(&fDepot, late);
    EXPECT_EQ(TPageDepot_RunTimers(&fDepot), 25);
    EXPECT_EQ(Queue().back(), late);
}

TEST_F(TimerQueueTest, ForgettingAnElementDropsItsRecordsAndATidyKeepsNoneOfThem)
{
    Start();
    const int32_t fresh = fDepot.fTree.fBag.fItems;
    ASSERT_NE(TPageDepot_RegisterTimedText(&fDepot, 11), tova_pix_nil);
    const tova_pix marquee = TPageDepot_RegisterMarquee(&fDepot, 12);
    ASSERT_NE(marquee, tova_pix_nil);
    const tova_pix timer = TPageDepot_Marquee(&fDepot, marquee).fTimer;
    EXPECT_EQ(TPageDepot_MarqueeTimer(&fDepot, timer).fRecord, marquee);
    (void)TPageDepot_ScheduleTimer(&fDepot, timer, 50);
    EXPECT_EQ(TPageDepot_RegisterMarquee(&fDepot, 12), marquee);  // found again, not made twice

    TPageDepot_ForgetElement(&fDepot, 11);
    TPageDepot_ForgetElement(&fDepot, 12);
    EXPECT_EQ(TPageDepot_FindTimedText(&fDepot, 11), tova_pix_nil);
    EXPECT_EQ(TPageDepot_FindMarquee(&fDepot, 12), tova_pix_nil);
    EXPECT_EQ(TPageDepot_FindTimer(&fDepot, TOVA_PAGETIMER_TYPE_MARQUEE), tova_pix_nil);
    EXPECT_EQ(fDepot.fTree.fBag.fItems, fresh);

    // A reload with records left: nothing of them stays in the bag.
    ASSERT_NE(TPageDepot_RegisterTimedText(&fDepot, 11), tova_pix_nil);
    ASSERT_NE(TPageDepot_RegisterMarquee(&fDepot, 12), tova_pix_nil);
    TPageDepot_Tidy(&fDepot, 1);
    ASSERT_EQ(TPageDepot_Initialize(&fDepot, 1), 1);
    EXPECT_EQ(fDepot.fTree.fBag.fItems, fresh);
}

TEST_F(TimerQueueTest, RecordsThatCannotBeMadeLeaveTheDepotAsItWas)
{
    Start();
    const int32_t items = fDepot.fTree.fBag.fItems;
    (void)TovaFailEachAllocation([&] { return TPageDepot_RegisterMarquee(&fDepot, 12) != tova_pix_nil; },
                                 [&] {
                                     EXPECT_EQ(fDepot.fTree.fBag.fItems, items);
                                     EXPECT_EQ(TPageDepot_FindTimer(&fDepot, TOVA_PAGETIMER_TYPE_MARQUEE), tova_pix_nil);
                                 });
}

}  // namespace
