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

// Schedules, unschedules and removals in any order keep the queue as its
// model: the scheduled timers first by expiry, equal ones in the order they
// were scheduled, whichever of them the queue last had at its end.
TEST_F(TimerQueueTest, TheQueueKeepsItsOrderThroughAnyRunOfChanges)
{
    Start();
    enum Op { kSchedule, kUnschedule, kRemove };
    struct Step {
        Op fOp;
        int32_t fTimer;
        int32_t fTimeout;
    };
    const Step steps[] = {
        {kSchedule, 0, 30}, {kSchedule, 1, 30}, {kSchedule, 2, 50}, {kSchedule, 3, 10},  // behind, last, first
        {kSchedule, 2, 30}, {kSchedule, 4, 60}, {kUnschedule, 4, 0}, {kSchedule, 5, 40},  // the last goes
        {kSchedule, 5, 30}, {kSchedule, 4, 30}, {kRemove, 4, 0},     {kSchedule, 0, 70},  // the last removed
        {kSchedule, 6, 70}, {kUnschedule, 0, 0}, {kUnschedule, 6, 0}, {kSchedule, 7, 20},
        {kSchedule, 6, 5},  {kSchedule, 3, 80}, {kSchedule, 3, 80},  {kSchedule, 1, 80},
    };
    std::vector<tova_pix> timers;
    for (int32_t i = 0; i < 8; ++i) timers.push_back(NewTimer(7));
    std::vector<std::pair<tova_pix, uint32_t>> model;  // the scheduled ones in queue order, with their expiries
    auto drop = [&](tova_pix timer) {
        for (auto it = model.begin(); it != model.end(); ++it)
            if (it->first == timer) {
                model.erase(it);
                return;
            }
    };
    int32_t n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        const tova_pix timer = timers[size_t(step.fTimer)];
        drop(timer);
        if (step.fOp == kSchedule) {
            const uint32_t expiry = TPageDepot_ScheduleTimer(&fDepot, timer, step.fTimeout);
            auto at = model.begin();
            for (auto it = model.begin(); it != model.end(); ++it)
                if (TPageDepot_TickDiff(expiry, it->second) >= 0) at = it + 1;
            model.insert(at, {timer, expiry});
        } else if (step.fOp == kUnschedule) {
            TPageDepot_UnscheduleTimer(&fDepot, timer);
        } else {
            TTree_Remove(&fDepot.fTree, timer);
        }
        std::vector<tova_pix> scheduled, expected;
        bool unscheduled_seen = false, in_order = true;
        for (const tova_pix p : Queue()) {
            const bool on = TPageDepot_IsTimerScheduled(&fDepot, p) != tova_false;
            if (on) scheduled.push_back(p);
            in_order = in_order && !(on && unscheduled_seen);
            unscheduled_seen = unscheduled_seen || !on;
        }
        for (const auto& [p, expiry] : model) expected.push_back(p);
        EXPECT_EQ(scheduled, expected);
        EXPECT_TRUE(in_order);
    }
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
