// The page depot's timers: the ordered timer list, blinking text, marquees
// and the page's refresh.
#include <map>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libwww/browser/tests/browser_pane_test_support.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/browser/tova_page_depot_items.h"
#include "tova/libwww/browser/tova_page_depot_timer.h"

#include "kernel/generation.h"

using namespace browser_pane_test;

namespace {

// The layout as the depot sees it: one marquee box per content item, and
// the blink states it was told.
struct FakeLayout {
    // Keyed by content item. The depot's moves are written back into the same box, so a test sets
    // up a marquee and reads its position from one place.
    std::map<tova_pix, TDepotMarqueeBox> boxes;
    std::map<tova_pix, TRect> blink_rects;
    // Kept in the order the layout was told, so a test can check the last state or the full
    // sequence, including that nothing was told.
    std::vector<std::pair<tova_pix, int32_t>> blink_states;
};
// Global because the table's captureless lambdas become plain function pointers and have nowhere
// else to keep state. SetUp replaces it, so no box or blink state passes from one test to the
// next.
FakeLayout gLayout;

// Entries left null have no answer in this fake. A test that needs one copies the table and fills
// it in, as the nested marquee test does with fBoxElement.
const TDepotLayoutProcs kLayout{
    .fMarqueeBox = [](TBrowserPane*, tova_pix item, TDepotMarqueeBox* out) -> tova_bool {
        const auto found = gLayout.boxes.find(item);
        // An unknown item is answered with false and the caller's box is left untouched, which
        // stands for content that has no marquee.
        if (found == gLayout.boxes.end())
            return tova_false;
        *out = found->second;
        return tova_true;
    },
    .fMoveContent =
        [](TBrowserPane*, tova_pix item, int32_t x, int32_t y) {
            // The index operator creates a box for an item that has none, so moving an unknown
            // item would add an entry rather than fail.
            gLayout.boxes[item].fContentX = x;
            gLayout.boxes[item].fContentY = y;
        },
    .fMarqueeInset = [](TBrowserPane*, tova_pix) -> int32_t { return 3; },
    .fItemTypeID = [](TBrowserPane*, tova_pix) -> uint32_t { return 20; },
    .fElementBoxPix = [](TBrowserPane*, tova_pix item) -> tova_pix { return item; },
    .fParagraphOf = nullptr,
    .fFindAncestorByType = [](TBrowserPane*, tova_pix, uint32_t) -> tova_pix { return tova_pix_nil; },
    .fBoxElement = nullptr,
    .fBlinkRect = [](TBrowserPane*, tova_pix element, TRect* out) { *out = gLayout.blink_rects[element]; },
    .fSetBlinkState = [](TBrowserPane*, tova_pix item,
                         int32_t value) { gLayout.blink_states.emplace_back(item, value); },
};

// An arbitrary handle shared by Marquee(), X() and Y(). The nested marquee test takes the next
// number for its second box.
constexpr tova_pix kContent = 7001;

bool SameRect(const TRect& a, const TRect& b) { return TRect_IsEqual(&a, &b) != 0; }

// Every test here drives the depot by hand: it moves the test clock on and then runs the due
// timer, so nothing depends on real time.
class PageTimerTest : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        gLayout = FakeLayout{};
        // The layout table goes in before the depot is set up, so whatever the depot asks during
        // setup is answered by the fake.
        gTova2DepotLayout = &kLayout;
        TovaTestClock::Set(0);
        fDepot = &fRoot->fPageDepot;
        // The visible area is 200 by 100, the same size as the view rectangles the tests pass. It
        // has to be set before the metrics are updated below.
        fRoot->fDisplay.fVisibleWidth = 200;
        fRoot->fDisplay.fVisibleHeight = 100;
        TPageLayout_UpdateMetrics(&fRoot->fPageLayout);
        ASSERT_TRUE(TPageDepot_Setup(fDepot, tova_false));
    }
    void TearDown() override
    {
        // The depot is tidied while the layout table is still installed, and before the base
        // fixture takes the pane down.
        TPageDepot_Tidy(fDepot, tova_false);
        gTova2DepotLayout = nullptr;
        // SetUp does not touch the settings hook, so this reset is what keeps one test's
        // visibility setting out of the tests after it.
        gTova2DepotSettings = nullptr;
        TovaTestClock::Set(0);
        PaneTest::TearDown();
    }
    // Signed like the expiries, so an expiry minus Now() gives the wait in milliseconds even when
    // the tick counter wraps between the two.
    int32_t Now() { return int32_t(tovaGetTickCountPeer()); }
    // Appends the record straight under the timer root with an expiry of 0. With the default flag
    // it is not scheduled until a test schedules it.
    tova_pix NewTimer(uint32_t flag = 0, int32_t period = 0)
    {
        const TDepotTimer timer{9, flag, 0, period};
        return DepotItem_Append(fDepot, fDepot->fTimerRoot, &timer);
    }
    // Walks the siblings under the timer root, so the result holds the unscheduled timers too,
    // among them the blink timer that setup made.
    std::vector<tova_pix> TimerOrder()
    {
        std::vector<tova_pix> order;
        for (tova_pix pix = TTree_FirstChild(&fDepot->fTree, fDepot->fTimerRoot); pix;
             pix = TTree_Next(&fDepot->fTree, pix))
            order.push_back(pix);
        return order;
    }
    // A marquee over the content item with the box's style and sizes; the box
    // origin is (10, 20) and its space lies at the page's origin.
    tova_pix Marquee(int32_t behaviour, int32_t direction, int32_t loop, int32_t w, int32_t h, int32_t cw,
                     int32_t ch)
    {
        TDepotMarqueeBox box{};
        box.fDisplay = TOVA_MARQUEE_DISPLAY;
        box.fBehaviour = behaviour;
        box.fDirection = direction;
        box.fLoop = loop;
        // Each move is 6 pixels; the position sequences expected further down are built on this
        // step.
        box.fScrollAmount = 6;
        box.fScrollDelay = 85;
        // The origin differs in x and y, so a mix-up of the two axes shows in the results. Tests
        // subtract 10 or 20 to get relative positions.
        box.fOriginX = 10;
        box.fOriginY = 20;
        box.fInnerWidth = w;
        box.fInnerHeight = h;
        box.fContentWidth = cw;
        box.fContentHeight = ch;
        TRect_SetXYWH(&box.fInnerRect, 10, 20, w, h);
        // The box reaches 2 pixels past the inner rectangle on each side: 8 is 10 - 2 and the
        // width is w + 4. The redraw test can therefore tell which of the two clips.
        TRect_SetXYWH(&box.fBoxRect, 8, 18, w + 4, h + 4);
        gLayout.boxes[kContent] = box;
        // The item is made from its timer, so the timer comes first; when it cannot be made, nil
        // is returned and no item is attempted.
        const tova_pix timer = TPageDepot_NewMarqueeTimer(fDepot, kContent);
        return timer ? TPageDepot_NewMarqueeItem(fDepot, timer) : tova_pix_nil;
    }
    TDepotMarqueeTimer Timer(tova_pix item)
    {
        // Goes from the item to its timer handle and returns a copy of the record. It has to be
        // read again after each step, since an older copy does not follow the depot.
        return TPageDepot_ReadMarqueeTimer(fDepot, TPageDepot_ReadMarqueeItem(fDepot, item).fTimer);
    }
    // Runs the marquee's timer once it is due; false when it is not scheduled.
    bool Fire(tova_pix item)
    {
        // The result tells whether the timer was scheduled before the run, not whether the marquee
        // moved. The frozen and out of view tests rely on that difference.
        const TDepotMarqueeTimer t = Timer(item);
        if (!(t.fTimer.fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED))
            return false;
        // Moves the clock exactly to the expiry, so the timer is due with no time over and the
        // steps do not drift.
        TovaTestClock::Advance(uint32_t(t.fTimer.fExpiry - Now()));
        TPageDepot_RunDueTimer(fDepot);
        return true;
    }
    // Absolute position as last written by the depot, with the origin's 10 included.
    int32_t X() { return gLayout.boxes[kContent].fContentX; }
    int32_t Y() { return gLayout.boxes[kContent].fContentY; }
    TPageDepot* fDepot = nullptr;
};

// ---- The timer list ------------------------------------------------------------------------

TEST_F(PageTimerTest, TimersRunInExpiryOrderAndEqualExpiriesInTheOrderScheduled)
{
    // Setup has already made the blink timer. It is not scheduled in this test, so it sorts behind
    // the scheduled ones.
    const tova_pix blink = TPageDepot_FindTimer(fDepot, TOVA_PAGETIMER_TYPE_BLINK);
    const tova_pix a = NewTimer(), b = NewTimer(), c = NewTimer();
    ASSERT_TRUE(blink && a && b && c);
    const int32_t start = Now();
    // Scheduling returns the absolute expiry, not the wait.
    EXPECT_EQ(TPageDepot_ScheduleTimer(fDepot, a, 50), start + 50);
    TPageDepot_ScheduleTimer(fDepot, b, 20);
    TPageDepot_ScheduleTimer(fDepot, c, 50);
    // b at 20 comes first; a and c are both due at 50 and keep the order in which they were
    // scheduled.
    EXPECT_EQ(TimerOrder(), (std::vector<tova_pix>{b, a, c, blink}));
    // Nothing is due yet, so the result is the time left until the first timer, 20.
    EXPECT_EQ(TPageDepot_RunDueTimer(fDepot), 20);
    TovaTestClock::Advance(20);
    EXPECT_EQ(TPageDepot_RunDueTimer(fDepot), 30);  // b fired and went to the end
    EXPECT_EQ(TimerOrder(), (std::vector<tova_pix>{a, c, blink, b}));
    EXPECT_FALSE(TPageDepot_IsTimerScheduled(fDepot, b));
    TPageDepot_UnscheduleTimer(fDepot, a);
    // An unscheduled timer goes to the very end, behind the ones that were idle before it.
    EXPECT_EQ(TimerOrder(), (std::vector<tova_pix>{c, blink, b, a}));
    TovaTestClock::Advance(30);
    // At 50 c runs, and with no scheduled timer left there is no wait to report.
    EXPECT_EQ(TPageDepot_RunDueTimer(fDepot), TOVA_DEPOT_NO_WAIT);
}

TEST_F(PageTimerTest, ExpiriesAreComparedAcrossTheWrapOfTheTick)
{
    // Puts the tick 16 before its wrap. The expiry 40 ahead becomes 24, while the one 10 ahead
    // stays at 0xFFFFFFFA; a plain unsigned comparison would sort the later one first.
    TovaTestClock::Advance(uint32_t(0xFFFFFFF0u - tovaGetTickCountPeer()));
    const tova_pix late = NewTimer(), early = NewTimer();
    TPageDepot_ScheduleTimer(fDepot, late, 40);   // due after the counter wrapped
    TPageDepot_ScheduleTimer(fDepot, early, 10);  // due before it
    EXPECT_EQ(TimerOrder()[0], early);
    EXPECT_EQ(TimerOrder()[1], late);
    EXPECT_EQ(TPageDepot_RunDueTimer(fDepot), 10);
}

TEST_F(PageTimerTest, APeriodicTimerTakesItsPeriodForANegativeTimeout)
{
    const tova_pix periodic = NewTimer(TOVA_PAGETIMER_FLAG_PERIODIC, 300);
    const tova_pix plain = NewTimer();
    const int32_t now = Now();
    // A negative timeout stands for the timer's own period of 300. The call after it shows that a
    // timeout of 40 overrides the period and replaces the earlier expiry.
    EXPECT_EQ(TPageDepot_ScheduleTimer(fDepot, periodic, -1), now + 300);
    EXPECT_EQ(TPageDepot_ScheduleTimer(fDepot, periodic, 40), now + 40);
    // Made just before the bad call, so the count of one belongs to the plain timer, which has no
    // period to fall back on.
    TovaExpectAsserts expect;
    TPageDepot_ScheduleTimer(fDepot, plain, -1);
    EXPECT_EQ(expect.Count(), 1u);
    EXPECT_TRUE(expect.Saw("in_timeout >= 0"));
}

// ---- Blinking ---------------------------------------------------------------------------------

struct BlinkCase {
    // In milliseconds from the start of blinking; -1 blinks without end.
    int32_t duration;
    bool steady_after_it;
    bool redrawn;  // whether it was hidden at least once
};

class BlinkTest : public PageTimerTest, public ::testing::WithParamInterface<BlinkCase> {};

TEST_P(BlinkTest, AnItemBlinksForTheDurationAfterItCameIntoView)
{
    // Values 6, 7 and 8 are used here as the duration, the hidden period and the shown period.
    fBrowser.fPref.fValue[6] = GetParam().duration;
    fBrowser.fPref.fValue[7] = 800;
    fBrowser.fPref.fValue[8] = 1500;
    const tova_pix item = TPageDepot_NewBlinkItem(fDepot, 55);
    ASSERT_NE(item, tova_pix_nil);
    // The fake maps an item to itself as its element, so the rectangle is stored under 55. It must
    // be there before the rebind below, which reads it into the blink item.
    TRect_SetXYWH(&gLayout.blink_rects[55], 10, 10, 30, 10);
    TPageDepot_RebindBlinkItems(fDepot);
    const tova_pix timer = TPageDepot_FindTimer(fDepot, TOVA_PAGETIMER_TYPE_BLINK);
    TRect view;
    TRect_SetXYWH(&view, 0, 0, 200, 100);
    TPageDepot_StartBlinkInRect(fDepot, &view);
    ASSERT_TRUE(TPageDepot_IsTimerScheduled(fDepot, timer));
    // Off for 800 ms, on for 1500, over and over, each change redrawn.
    int32_t repaints = browser_display_test::Calls("repaint");
    int32_t elapsed = 0;
    // The limit of 20000 ends the loop for the endless case, whose timer is rescheduled each time.
    while (TPageDepot_IsTimerScheduled(fDepot, timer) && elapsed < 20000) {
        // Jumps from expiry to expiry, so each pass runs the blink timer once and elapsed adds up
        // the phases.
        const int32_t wait = TPageDepot_ReadTimer(fDepot, timer).fExpiry - Now();
        TovaTestClock::Advance(uint32_t(wait));
        elapsed += wait;
        TPageDepot_RunDueTimer(fDepot);
    }
    if (GetParam().steady_after_it) {
        EXPECT_GE(elapsed, GetParam().duration);
        // 2300 is one full cycle, 800 hidden and 1500 shown. Phases change at 1500, 2300 and 3800,
        // so the end of a 3000 duration may be noticed late, but by less than a cycle.
        EXPECT_LT(elapsed, GetParam().duration + 2300);
        EXPECT_TRUE(TPageDepot_ReadBlinkItem(fDepot, item).fFlag & TOVA_BLINKITEM_NOT_RUNNING);
        // When blinking ends, the last thing the layout hears for the item is 32, against the 0 it
        // hears when a limited blink starts.
        EXPECT_EQ(gLayout.blink_states.back(), std::make_pair(tova_pix(55), 32));
    } else {
        EXPECT_GE(elapsed, 20000);
        // An endless blink tells the layout nothing, neither at its start nor later.
        EXPECT_TRUE(gLayout.blink_states.empty());
    }
    // With a duration of 1500 the first change falls on the end itself, so the text was not hidden
    // and needs no repaint.
    EXPECT_EQ(browser_display_test::Calls("repaint") > repaints, GetParam().redrawn);
}

// 1500 ends at the first hidden phase, exactly at its end tick.
INSTANTIATE_TEST_SUITE_P(Durations, BlinkTest,
                         ::testing::Values(BlinkCase{3000, true, true}, BlinkCase{1500, true, false},
                                           BlinkCase{-1, false, true}));

// Follows single phase changes with unequal periods, so that swapping the two preferences would
// show.
TEST_F(PageTimerTest, TheBlinkHidesForTheOffPeriodAndShowsForTheOnPeriod)
{
    fBrowser.fPref.fValue[6] = -1;
    fBrowser.fPref.fValue[7] = 300;
    fBrowser.fPref.fValue[8] = 700;
    TPageDepot_NewBlinkItem(fDepot, 55);
    TRect_SetXYWH(&gLayout.blink_rects[55], 10, 10, 30, 10);
    TPageDepot_RebindBlinkItems(fDepot);
    const tova_pix timer = TPageDepot_FindTimer(fDepot, TOVA_PAGETIMER_TYPE_BLINK);
    // Without a rectangle the start is not limited to a part of the page.
    TPageDepot_StartBlinkInRect(fDepot, nullptr);
    // Blinking begins with the shown phase: the first change comes after the on period of 700.
    EXPECT_EQ(TPageDepot_ReadTimer(fDepot, timer).fExpiry - Now(), 700);
    for (const int32_t next : {300, 700, 300}) {
        TovaTestClock::Advance(uint32_t(TPageDepot_ReadTimer(fDepot, timer).fExpiry - Now()));
        TPageDepot_RunDueTimer(fDepot);
        EXPECT_EQ(TPageDepot_ReadTimer(fDepot, timer).fExpiry - Now(), next);
        // The phase flag is set while the text is hidden. After the first change the wait is 300
        // and the flag is set, after the second it is 700 and clear, then 300 and set again.
        EXPECT_EQ((fDepot->fFlag & TOVA_DEPOT_BLINK_PHASE) != 0, next == 300);
    }
    TRect shown;
    TRect_SetXYWH(&shown, 10, 10, 30, 10);
    // A phase change redraws just the blinking item's rectangle.
    EXPECT_TRUE(SameRect(browser_display_test::LastInvalidated(), shown));
}

TEST_F(PageTimerTest, TextInsideAMarqueeBlinksOverTheBlockThatHoldsIt)
{
    // Static because TearDown tidies the depot after the test body has returned, while the global
    // pointer still leads to this table.
    static const TDepotLayoutProcs nested = [] {
        TDepotLayoutProcs procs = kLayout;
        // Item 55 lies in marquee 60, whose block 61 belongs to element 62.
        procs.fFindAncestorByType = [](TBrowserPane*, tova_pix item, uint32_t type) -> tova_pix {
            // The search climbs twice: from 55 by type 37 to 60, then from 60 by type 10 to 61.
            // Any other question gets nil, so a wrong start or type finds no block.
            if (item == 55 && type == 37)
                return 60;
            return item == 60 && type == 10 ? 61 : tova_pix_nil;
        };
        procs.fItemTypeID = [](TBrowserPane*, tova_pix item) -> uint32_t { return item == 61 ? 10 : 20; };
        procs.fBoxElement = [](TBrowserPane*, tova_pix box) -> tova_pix { return box == 61 ? 62 : tova_pix_nil; };
        return procs;
    }();
    gTova2DepotLayout = &nested;
    const tova_pix item = TPageDepot_NewBlinkItem(fDepot, 55);
    TRect_SetXYWH(&gLayout.blink_rects[62], 0, 0, 100, 20);
    TRect_SetXYWH(&gLayout.blink_rects[55], 5, 5, 10, 10);
    TPageDepot_RebindBlinkItems(fDepot);
    const TRect rect = TPageDepot_ReadBlinkItem(fDepot, item).fRect;
    // 100 is the width stored for element 62; 10 would mean the item's own rectangle had been
    // used.
    EXPECT_EQ(rect.fWidth, 100);
}

TEST_F(PageTimerTest, WithoutALayoutTimersRunAndTouchNothing)
{
    // The depot was set up with a layout and loses it here, so each call below has to cope with a
    // null table.
    gTova2DepotLayout = nullptr;
    fBrowser.fPref.fValue[6] = 0;
    const tova_pix item = TPageDepot_NewBlinkItem(fDepot, 55);
    TPageDepot_RebindBlinkItems(fDepot);
    // A running item whose blinking is over.
    TDepotBlinkItem running{55, {10, 10, 30, 10}, 0, Now()};
    // Written directly into the tree, because the usual start is not what is tested. The flag of 0
    // means running, and the end tick is now.
    DepotItem_Write(fDepot, item, &running);
    const tova_pix timer = TPageDepot_FindTimer(fDepot, TOVA_PAGETIMER_TYPE_BLINK);
    TPageDepot_ScheduleTimer(fDepot, timer, 0);
    TPageDepot_RunDueTimer(fDepot);
    EXPECT_TRUE(TPageDepot_ReadBlinkItem(fDepot, item).fFlag & TOVA_BLINKITEM_NOT_RUNNING);
    const tova_pix marquee = TPageDepot_NewMarqueeItem(fDepot, TPageDepot_NewMarqueeTimer(fDepot, kContent));
    TPageDepot_MoveMarqueeContent(fDepot, marquee, 4, 5);
    // The position is still recorded in the timer although there is no layout to move the content.
    EXPECT_EQ(Timer(marquee).fCurrentX, 4);
    TPageDepot_MarqueeTimerStep(fDepot, marquee, TOVA_MARQUEESTEP_COMPUTE);
    // Without a layout there is no box to compute a path from, so the timer stays idle.
    EXPECT_FALSE(Timer(marquee).fTimer.fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED);
}

TEST_F(PageTimerTest, BlinkingOutOfViewStopsTheBlinkTimer)
{
    fBrowser.fPref.fValue[6] = 3000;
    const tova_pix item = TPageDepot_NewBlinkItem(fDepot, 55);
    // At y 500 the text lies below the view, which covers 0 to 100.
    TRect_SetXYWH(&gLayout.blink_rects[55], 10, 500, 30, 10);
    TPageDepot_RebindBlinkItems(fDepot);
    const tova_pix timer = TPageDepot_FindTimer(fDepot, TOVA_PAGETIMER_TYPE_BLINK);
    // Scheduled by hand, so that the check below proves the timer was stopped and not merely left
    // unstarted.
    TPageDepot_ScheduleTimer(fDepot, timer, 10);
    TRect view;
    TRect_SetXYWH(&view, 0, 0, 200, 100);
    TPageDepot_StartBlinkInRect(fDepot, &view);
    EXPECT_FALSE(TPageDepot_IsTimerScheduled(fDepot, timer));
    EXPECT_TRUE(TPageDepot_ReadBlinkItem(fDepot, item).fFlag & TOVA_BLINKITEM_NOT_RUNNING);
    // Scrolled to, it starts, and the layout shows it blinking.
    TRect_SetXYWH(&view, 0, 450, 200, 100);
    // The view now covers 450 to 550 and the text 500 to 510, so the same call that stopped the
    // timer starts it.
    TPageDepot_StartBlinkInRect(fDepot, &view);
    EXPECT_TRUE(TPageDepot_IsTimerScheduled(fDepot, timer));
    EXPECT_FALSE(TPageDepot_ReadBlinkItem(fDepot, item).fFlag & TOVA_BLINKITEM_NOT_RUNNING);
    // One entry in all: the earlier call with the text out of view told the layout nothing.
    EXPECT_EQ(gLayout.blink_states, (std::vector<std::pair<tova_pix, int32_t>>{{55, 0}}));
}

// Checks two separate reasons for idling, the depot's off flag and bit 0x1 of the window flags. In
// both cases the run neither flips the phase nor schedules the timer again.
TEST_F(PageTimerTest, AStoppedWindowOrBlinkingOffLeavesTheBlinkTimerIdle)
{
    fBrowser.fPref.fValue[6] = -1;
    TPageDepot_NewBlinkItem(fDepot, 55);
    TRect_SetXYWH(&gLayout.blink_rects[55], 10, 10, 30, 10);
    TPageDepot_RebindBlinkItems(fDepot);
    const tova_pix timer = TPageDepot_FindTimer(fDepot, TOVA_PAGETIMER_TYPE_BLINK);
    fDepot->fFlag |= TOVA_DEPOT_BLINK_OFF;
    TPageDepot_ScheduleTimer(fDepot, timer, 0);
    TPageDepot_RunDueTimer(fDepot);
    EXPECT_FALSE(fDepot->fFlag & TOVA_DEPOT_BLINK_PHASE);
    EXPECT_FALSE(TPageDepot_IsTimerScheduled(fDepot, timer));
    // Cleared so that the second half depends on the window flag alone.
    fDepot->fFlag &= ~TOVA_DEPOT_BLINK_OFF;
    fWindow->fWindowFlag |= 0x1;
    TPageDepot_ScheduleTimer(fDepot, timer, 0);
    TPageDepot_RunDueTimer(fDepot);
    EXPECT_FALSE(fDepot->fFlag & TOVA_DEPOT_BLINK_PHASE);
    EXPECT_FALSE(TPageDepot_IsTimerScheduled(fDepot, timer));
    // Puts the window back as it was before the fixture's teardown runs.
    fWindow->fWindowFlag &= ~0x1u;
}

// ---- Marquees ---------------------------------------------------------------------------------

struct PathCase {
    // One row of the table: how the marquee moves, the room, the content's size and the path
    // expected from them.
    int32_t behaviour, direction;
    int32_t w, h, cw, ch;
    int32_t start, end;  // relative to the origin
    // Placed differs from the start for marquees that begin at the far end, and for alternating
    // ones, which are put one step outside the path.
    int32_t placed;      // the moving coordinate after the first computing, relative
};

class MarqueePathTest : public PageTimerTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(MarqueePathTest, ThePathFollowsTheBehaviourAndDirection)
{
    const PathCase& c = GetParam();
    const tova_pix item = Marquee(c.behaviour, c.direction, 16, c.w, c.h, c.cw, c.ch);
    ASSERT_NE(item, tova_pix_nil);
    // Computing works out the path, places the content and schedules the first move; no timer has
    // run when the values are checked.
    TPageDepot_MarqueeTimerStep(fDepot, item, TOVA_MARQUEESTEP_COMPUTE);
    const bool vertical = c.direction == TOVA_MARQUEE_DIR_UP || c.direction == TOVA_MARQUEE_DIR_DOWN;
    // The row's numbers are relative, so the origin's y is taken off for vertical movement and its
    // x for horizontal.
    const int32_t base = vertical ? 20 : 10;
    const TDepotMarqueeTimer t = Timer(item);
    EXPECT_EQ(t.fStartOffset - base, c.start);
    EXPECT_EQ(t.fEndOffset - base, c.end);
    EXPECT_EQ((vertical ? Y() : X()) - base, c.placed);
    // The coordinate across the movement stays at the origin.
    EXPECT_EQ(vertical ? X() : Y(), vertical ? 10 : 20);
    // Computing does not use up a loop.
    EXPECT_EQ(t.fCurrentLoop, 16);
    EXPECT_TRUE(t.fTimer.fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED);
}

// The start offset is the smaller coordinate whichever way the content moves. In the row ending
// -40, 100, 100, content 40 wide in a room of 100 is placed at 100, just outside the right edge,
// and runs to -40, just outside the left. In the row ending 0, 20, -6, the content is placed one
// step of 6 before its start at 0.
INSTANTIATE_TEST_SUITE_P(
    Table, MarqueePathTest,
    ::testing::Values(PathCase{147, 153, 100, 50, 40, 30, -30, 20, -30}, PathCase{147, 152, 100, 50, 40, 60, -10, 50, 50},
                      PathCase{147, 71, 100, 50, 40, 30, -40, 60, -40}, PathCase{147, 99, 100, 50, 140, 30, -40, 100, 100},
                      PathCase{148, 153, 100, 50, 40, 30, 0, 20, -6}, PathCase{148, 99, 100, 50, 140, 30, -40, 0, 6},
                      PathCase{156, 152, 100, 50, 40, 30, 0, 0, 0}, PathCase{156, 99, 100, 50, 140, 30, -140, 0, 0},
                      PathCase{157, 153, 100, 50, 40, 80, -30, 0, -30}, PathCase{157, 99, 100, 50, 40, 30, 0, 0, 0},
                      PathCase{0, 152, 100, 50, 40, 30, -30, 50, 50}, PathCase{0, 99, 100, 50, 40, 30, -40, 100, 100},
                      // The slide's max(H - ch, 0) is 0 for a content of exactly the room.
                      PathCase{147, 153, 100, 50, 40, 50, -50, 0, -50}));

TEST_F(PageTimerTest, ASlideOfOneLoopStopsAtItsEndAndIsNotRescheduled)
{
    const tova_pix item = Marquee(TOVA_MARQUEE_SLIDE, TOVA_MARQUEE_DIR_LTR, 1, 100, 20, 40, 10);
    TPageDepot_MarqueeTimerStep(fDepot, item, TOVA_MARQUEESTEP_COMPUTE);
    std::vector<int32_t> xs{X() - 10};
    // The limit of 100 keeps a marquee that does not stop from hanging the test.
    while (Fire(item) && xs.size() < 100)
        xs.push_back(X() - 10);
    ASSERT_GE(xs.size(), 3u);
    EXPECT_EQ(xs.front(), -40);
    EXPECT_EQ(xs[1], -34);
    EXPECT_EQ(xs.back(), 60);  // W - cw, where it stays
    // From -40, sixteen steps of 6 reach 56; the next is cut short at 60 instead of going to 62.
    // One more run finds the content at the end, uses up the loop and schedules nothing, so 60
    // appears twice.
    EXPECT_EQ(xs[xs.size() - 2], 60);
    EXPECT_EQ(Timer(item).fCurrentLoop, 0);
}

TEST_F(PageTimerTest, AnAlternateMarqueeReversesAtEachEnd)
{
    // A loop count of -1 is endless, so the run below has to be bounded by a number of moves.
    const tova_pix item = Marquee(TOVA_MARQUEE_ALTERNATE, TOVA_MARQUEE_DIR_LTR, -1, 100, 20, 40, 10);
    TPageDepot_MarqueeTimerStep(fDepot, item, TOVA_MARQUEESTEP_COMPUTE);
    std::vector<int32_t> xs{X() - 10};
    for (int i = 0; i < 40 && Fire(item); ++i)
        xs.push_back(X() - 10);
    EXPECT_EQ(xs.front(), -6);  // a step before the start, so that the first move shows it there
    EXPECT_EQ(xs[1], 0);
    int32_t turns = 0, heading = 0;
    // Starts at 2 to leave out the placing at -6, which lies outside the path, and the first move
    // onto it.
    for (size_t i = 2; i < xs.size(); ++i) {
        EXPECT_GE(xs[i], 0);
        EXPECT_LE(xs[i], 60);
        const int32_t step = xs[i] - xs[i - 1];
        // Moves of 0 are skipped, so a rest at an end is not taken for a turn and the heading from
        // before it is kept.
        if (step != 0 && heading != 0 && (step > 0) != (heading > 0))
            ++turns;
        if (step != 0)
            heading = step;
    }
    // One crossing of 60 pixels takes ten moves, so forty runs leave room for two turns even with
    // a rest at each end.
    EXPECT_GE(turns, 2);
    // An endless count is not counted down at the turns.
    EXPECT_EQ(Timer(item).fCurrentLoop, -1);
}

TEST_F(PageTimerTest, AScrollStartsAtTheRightAndJumpsBackOnceThroughTheLeft)
{
    const tova_pix item = Marquee(0, TOVA_MARQUEE_DIR_RTL, 2, 30, 20, 12, 10);
    TPageDepot_MarqueeTimerStep(fDepot, item, TOVA_MARQUEESTEP_COMPUTE);
    std::vector<int32_t> xs{X() - 10};
    while (Fire(item) && xs.size() < 100)
        xs.push_back(X() - 10);
    // From the room's width of 30 to -12, minus the content's width, is 42 pixels, exactly seven
    // steps of 6. The next run jumps back to 30, with no position in between.
    const std::vector<int32_t> one_loop = {30, 24, 18, 12, 6, 0, -6, -12};
    std::vector<int32_t> expected = one_loop;
    expected.insert(expected.end(), one_loop.begin(), one_loop.end());
    expected.push_back(-12);  // the last loop over: it stays at the start
    EXPECT_EQ(xs, expected);
}

TEST_F(PageTimerTest, AMovedMarqueeRedrawsTheUnionOfBothPlacesWidenedByTheInset)
{
    const tova_pix item = Marquee(0, TOVA_MARQUEE_DIR_RTL, -1, 100, 20, 40, 10);
    TPageDepot_MarqueeTimerStep(fDepot, item, TOVA_MARQUEESTEP_COMPUTE);
    Fire(item);
    // Clipped to the marquee's box without an inset.
    TRect expected;
    // The first move goes from x 110 to 104. Both places of the 40 wide content together cover 104
    // to 150, and the box ends at 8 + 104 = 112, which leaves a width of 8.
    TRect_SetXYWH(&expected, 104, 20, 8, 10);
    EXPECT_TRUE(SameRect(browser_display_test::LastInvalidated(), expected));
    // Takes the 3 from the layout. Until this call the marquee behaves as if it had no inset.
    TPageDepot_RefreshMarqueeInsets(fDepot);
    EXPECT_EQ(Timer(item).fInset, 3);
    Fire(item);
    // The second move goes from 104 to 98, so both places cover 98 to 144. Widened by 3 on each
    // side that is 95 to 147, a width of 52 that reaches past the box's edge at 112: with an inset
    // the area is not clipped to the box.
    TRect_SetXYWH(&expected, 95, 17, 52, 16);
    EXPECT_TRUE(SameRect(browser_display_test::LastInvalidated(), expected));
}

TEST_F(PageTimerTest, WithTheVisibilitySettingAMarqueeOutOfViewStopsUntilSteppedInView)
{
    const TDepotBrowserSettings settings{1};
    // Set before the marquee is made, since the item is already expected to be marked as not
    // started when it is created.
    gTova2DepotSettings = &settings;
    const tova_pix item = Marquee(0, TOVA_MARQUEE_DIR_RTL, -1, 100, 20, 40, 10);
    ASSERT_TRUE(TPageDepot_ReadMarqueeItem(fDepot, item).fFlag & TOVA_MARQUEEITEM_NOT_STARTED);
    // Not started, only a start computes it.
    TPageDepot_StepMarqueesInRect(fDepot, TOVA_MARQUEESTEP_COMPUTE, nullptr);
    EXPECT_FALSE(Timer(item).fTimer.fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED);
    TRect view;
    TRect_SetXYWH(&view, 0, 0, 200, 100);
    TPageDepot_StepMarqueesInRect(fDepot, TOVA_MARQUEESTEP_START, &view);
    EXPECT_TRUE(Fire(item));
    // Scrolled away: the next move finds it out of view and lets it rest.
    fRoot->fPageLayout.fScrollY = 500;
    // True because the timer was still scheduled; it is this run that notices the marquee is out
    // of view and does not schedule it again.
    EXPECT_TRUE(Fire(item));
    EXPECT_FALSE(Timer(item).fTimer.fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED);
    const int32_t rested = X();
    // Scrolled back, rescheduling resumes it where it rested.
    fRoot->fPageLayout.fScrollY = 0;
    // Rescheduling keeps the position, where a fresh computing would put the content back at the
    // right edge.
    TPageDepot_StepMarqueesInRect(fDepot, TOVA_MARQUEESTEP_RESCHEDULE, &view);
    EXPECT_EQ(X(), rested);
    EXPECT_TRUE(Fire(item));
    EXPECT_EQ(X(), rested - 6);
}

TEST_F(PageTimerTest, AMarqueeThatMayNotMoveGoesBackToItsOrigin)
{
    const tova_pix item = Marquee(0, TOVA_MARQUEE_DIR_RTL, -1, 100, 20, 40, 10);
    TPageDepot_MarqueeTimerStep(fDepot, item, TOVA_MARQUEESTEP_COMPUTE);
    ASSERT_TRUE(Timer(item).fTimer.fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED);
    // With another display value the box no longer counts as a marquee, which the next computing
    // has to notice.
    gLayout.boxes[kContent].fDisplay = 0;
    TPageDepot_MarqueeTimerStep(fDepot, item, TOVA_MARQUEESTEP_COMPUTE);
    // The content returns to the box's origin rather than staying where the movement left it, and
    // the timer is stopped.
    EXPECT_EQ(X(), 10);
    EXPECT_EQ(Y(), 20);
    EXPECT_FALSE(Timer(item).fTimer.fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED);
    // Frozen marquees are neither computed nor scheduled, nor moved by a timer due.
    gLayout.boxes[kContent].fDisplay = TOVA_MARQUEE_DISPLAY;
    TPageDepot_MarqueeTimerStep(fDepot, item, TOVA_MARQUEESTEP_COMPUTE);
    const int32_t x = X();
    fDepot->fFlag |= TOVA_DEPOT_MARQUEES_FROZEN;
    // The timer was scheduled before the freeze and does run, so Fire returns true, but the
    // position checked next has not changed.
    EXPECT_TRUE(Fire(item));
    EXPECT_EQ(X(), x);
    fDepot->fFlag |= TOVA_DEPOT_MARQUEES_FROZEN;
    TPageDepot_MarqueeTimerStep(fDepot, item, TOVA_MARQUEESTEP_COMPUTE);
    // Computing a frozen marquee must not start it again.
    EXPECT_FALSE(Timer(item).fTimer.fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED);
}

TEST_F(PageTimerTest, TheTargetsInsideAMarqueeMoveWithItsContent)
{
    const tova_pix item = Marquee(0, TOVA_MARQUEE_DIR_RTL, -1, 100, 20, 40, 10);
    const tova_pix target = TPageDepot_NewEventTarget(fDepot, 42, 0, TOVA_EVENTTARGET_FOCUSABLE);
    TDepotEventTarget t = TPageDepot_ReadEventTarget(fDepot, target);
    // The rectangle and the focus point are given as if the content stood at 0, 0, which is where
    // an uncomputed marquee's timer has it.
    TRect_SetXYWH(&t.fBoundRect, 0, 0, 10, 10);
    t.fFocusX = 0;
    t.fFocusY = 10;
    TPageDepot_WriteEventTarget(fDepot, target, &t);
    // The link under the marquee is what makes the target move along with the content.
    ASSERT_TRUE(TPageDepot_AddMarqueeTarget(fDepot, item, target));
    TPageDepot_MoveMarqueeContent(fDepot, item, 25, 22);
    t = TPageDepot_ReadEventTarget(fDepot, target);
    EXPECT_EQ(t.fBoundRect.fX, 25);
    EXPECT_EQ(t.fBoundRect.fY, 22);
    EXPECT_EQ(t.fFocusX, 25);
    // The focus point shifts by the same amount as the rectangle: 10 + 22 = 32.
    EXPECT_EQ(t.fFocusY, 32);
}

TEST_F(PageTimerTest, AMarqueeEventComputesAMarqueeThatIsNotRunning)
{
    const tova_pix item = Marquee(0, TOVA_MARQUEE_DIR_RTL, -1, 100, 20, 40, 10);
    const tova_pix target = TPageDepot_NewEventTarget(fDepot, kContent, 0, 0);
    const tova_pix listener = TPageDepot_NewMarqueeListener(fDepot, item);
    TPageDepot_ChainEventTarget(fDepot, target, listener);
    TDepotListener l = TPageDepot_ReadListener(fDepot, listener);
    EXPECT_EQ(l.fAccepted, 0x10u);
    TPageDepotEvent event{};
    // The event computes the idle marquee, which places it at the right edge: origin 10 plus width
    // 100 gives the 110 expected below.
    TPageDepot_DispatchToListener(fDepot, target, listener, &l, tova_pix_nil, &event);
    EXPECT_TRUE(Timer(item).fTimer.fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED);
    EXPECT_EQ(X(), 110);
    // A running one is left where it is.
    EXPECT_TRUE(Fire(item));
    TPageDepot_DispatchToListener(fDepot, target, listener, &l, tova_pix_nil, &event);
    // A second computing would have put the content back at 110.
    EXPECT_EQ(X(), 104);
}

// The oldest handsets end the event at a marquee as at a link.
TEST_F(PageTimerTest, TheOldestBuildsMarqueeStopsTheEvent)
{
    const tova_pix item = Marquee(0, TOVA_MARQUEE_DIR_RTL, -1, 100, 20, 40, 10);
    const tova_pix target = TPageDepot_NewEventTarget(fDepot, kContent, 0, 0);
    const tova_pix listener = TPageDepot_NewMarqueeListener(fDepot, item);
    TPageDepot_ChainEventTarget(fDepot, target, listener);
    TDepotListener l = TPageDepot_ReadListener(fDepot, listener);
    TKernelGeneration oldest{};
    oldest.fDepotOldest = true;
    // The same dispatch runs under both generations, so the stop flag can be put down to the
    // generation alone.
    for (const bool as_oldest : {false, true}) {
        const TKernelGeneration master{};
        TKernelGenerationStandIn generation(as_oldest ? oldest : master);
        // A fresh event for each pass, so a stop flag set in one cannot be seen in the other.
        TPageDepotEvent event{};
        TPageDepot_DispatchToListener(fDepot, target, listener, &l, tova_pix_nil, &event);
        EXPECT_EQ((event.fFlags & TOVA_PAGEEVENT_FLAG_STOPPED) != 0, as_oldest);
    }
}

TEST_F(PageTimerTest, AMarqueeKeptOverARebuildLetsGoOfTheTargetsOfTheOldPage)
{
    const tova_pix item = Marquee(0, TOVA_MARQUEE_DIR_RTL, -1, 100, 20, 40, 10);
    const tova_pix old_target = TPageDepot_NewEventTarget(fDepot, 42, 0, TOVA_EVENTTARGET_FOCUSABLE);
    ASSERT_TRUE(TPageDepot_AddMarqueeTarget(fDepot, item, old_target));
    // The true argument keeps the marquee over the rebuild while the page's targets go. Setup
    // takes the same argument, so the item's handle stays usable.
    TPageDepot_Tidy(fDepot, tova_true);
    ASSERT_TRUE(TPageDepot_Setup(fDepot, tova_true));
    // The rebuilt page's targets may take the old handles; the marquee moves none of them.
    std::vector<tova_pix> targets;
    // Several targets are made to make it likely that one takes the old target's handle; a link
    // left behind would then move a stranger.
    for (int i = 0; i < 4; ++i)
        targets.push_back(TPageDepot_NewEventTarget(fDepot, 43, 0, TOVA_EVENTTARGET_FOCUSABLE));
    // The links to targets are the item's children in the tree, so no child means no link was
    // kept.
    EXPECT_EQ(TTree_FirstChild(&fDepot->fTree, item), tova_pix_nil);
    TPageDepot_MoveMarqueeContent(fDepot, item, 30, 40);
    for (const tova_pix target : targets)
        EXPECT_EQ(TPageDepot_ReadEventTarget(fDepot, target).fBoundRect.fX, 0);
}

TEST_F(PageTimerTest, AMarqueeInsideAnotherIsSteppedWithIt)
{
    const tova_pix outer = Marquee(0, TOVA_MARQUEE_DIR_RTL, -1, 100, 20, 40, 10);
    gLayout.boxes[kContent + 1] = gLayout.boxes[kContent];
    const tova_pix inner_timer = TPageDepot_NewMarqueeTimer(fDepot, kContent + 1);
    const tova_pix inner = TPageDepot_NewMarqueeItem(fDepot, inner_timer);
    const tova_pix target = TPageDepot_NewEventTarget(fDepot, 42, 0, 0);
    // This ties the two together: the outer marquee holds the target, the target's chain holds the
    // listener, and the listener leads to the inner marquee.
    TPageDepot_ChainEventTarget(fDepot, target, TPageDepot_NewMarqueeListener(fDepot, inner));
    ASSERT_TRUE(TPageDepot_AddMarqueeTarget(fDepot, outer, target));
    // Only the outer marquee meets the rectangle.
    gLayout.boxes[kContent + 1].fInnerRect.fY = 900;
    TRect rect;
    TRect_SetXYWH(&rect, 0, 0, 200, 100);
    TovaExpectAsserts asserts;  // the fake layout does not call item 42 a marquee
    TPageDepot_StepMarqueesInRect(fDepot, TOVA_MARQUEESTEP_COMPUTE, &rect);
    // The inner box has been moved to y 900, outside the rectangle, so its timer can have been
    // scheduled only by way of the outer marquee.
    EXPECT_TRUE(TPageDepot_IsTimerScheduled(fDepot, inner_timer));
    EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(PageTimerTest, MakingTimersAndItemsWithoutMemoryLeavesNothing)
{
    // The first function tells whether making the item succeeded, the second checks that a failed
    // attempt left no half-made item in the tree.
    Tova2FailEachAllocation([&] { return TPageDepot_NewBlinkItem(fDepot, 55) != tova_pix_nil; },
                            [&] { EXPECT_EQ(TTree_FirstChild(&fDepot->fTree, fDepot->fBlinkRoot), tova_pix_nil); });
    Tova2FailEachAllocation(
        [&] {
            const tova_pix timer = TPageDepot_NewMarqueeTimer(fDepot, kContent);
            if (!timer)
                return false;
            if (TPageDepot_NewMarqueeItem(fDepot, timer))
                return true;
            // A failed item does not take its timer along, so the caller removes the timer;
            // otherwise it would remain under the marquee root and fail the check below.
            TTree_Remove(&fDepot->fTree, timer);
            return false;
        },
        [&] { EXPECT_EQ(TTree_FirstChild(&fDepot->fTree, fDepot->fMarqueeRoot), tova_pix_nil); });
}

// ---- Refresh ------------------------------------------------------------------------------------

TEST_F(PageTimerTest, ARefreshOfDelayZeroLoadsInTheFirstStepUnlessStopped)
{
    Show(fRoot);
    const TFixedString page = FixedString_NewCS("http://p.example/a/");
    // The base address against which the relative refresh address is resolved.
    TContentSpec_StoreURL(fRoot->fContent->fSpec, page);
    TFixedString_Delete(page);
    fDepot->fRefreshURL = FixedString_NewCS("next.html");
    // The second pass adds the variant flag, so the two queued loads can be compared with each
    // other.
    for (const bool variant : {false, true}) {
        fDepot->fRefreshDelay = 0;
        if (variant)
            fDepot->fFlag |= TOVA_DEPOT_REFRESH_VARIANT;
        TPageDepot_StartRefresh(fDepot);
        ASSERT_TRUE(fDepot->fFlag & TOVA_DEPOT_REFRESH_PENDING);
        // One tick is enough to make a delay of 0 due. The load comes from the progress step and
        // not from the start, which leaves room for a stop in between.
        TovaTestClock::Advance(1);
        TPageDepot_Progress(fDepot, tova_false);
        EXPECT_FALSE(fDepot->fFlag & TOVA_DEPOT_REFRESH_PENDING);
    }
    const std::vector<TBrowserCommand> loads = Queued(TOVA_BROWSER_CMD_LOAD);
    ASSERT_EQ(loads.size(), 2u);
    // The address is held by a handle, so the text may be read only between this lock and the
    // unlock below.
    const auto* block = static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(loads[0].fLoad.fContentRequest.fURL));
    EXPECT_STREQ(block->fText, "http://p.example/a/next.html");
    tova2::tova_std_handle_unlock(loads[0].fLoad.fContentRequest.fURL);
    // Both loads carry 0x40C00; the variant adds 0x20000000, which the mask includes so that its
    // absence is checked here too.
    EXPECT_EQ(loads[0].fLoad.fContentRequest.fFlags & 0x20040C00u, 0x40C00u);
    EXPECT_EQ(loads[1].fLoad.fContentRequest.fFlags & 0x20040C00u, 0x20040C00u);
    EXPECT_EQ(loads[0].fLoad.fPane, fRoot);

    // A stop before the step cancels it; so does the pane's browsing mode 2 before it starts.
    TPageDepot_StartRefresh(fDepot);
    TPageDepot_StopInclusions(fDepot, tova_false);
    TovaTestClock::Advance(1);
    TPageDepot_Progress(fDepot, tova_false);
    fRoot->fBrowsingMode = 2;
    TPageDepot_StartRefresh(fDepot);
    // The pane's mode is looked at when the refresh starts, so it does not even become pending.
    EXPECT_FALSE(fDepot->fFlag & TOVA_DEPOT_REFRESH_PENDING);
    // The count is still two, so the stopped refresh queued no load either.
    EXPECT_EQ(Queued(TOVA_BROWSER_CMD_LOAD).size(), 2u);
}

// Handsets without browsing modes start the countdown of a 0 delay the
// moment the page is made, whatever mode word the pane carries.
TEST_F(PageTimerTest, WithoutBrowsingModesTheCountdownAlwaysStarts)
{
    Show(fRoot);
    // The mode that kept the refresh from starting in the test before, set here to show that the
    // rule below overrides it.
    fRoot->fBrowsingMode = 2;
    fDepot->fRefreshDelay = 0;
    fBrowser.fRules = TOVA_BROWSER_RULE_NO_MODES;
    TPageDepot_StartRefresh(fDepot);
    EXPECT_TRUE(fDepot->fFlag & TOVA_DEPOT_REFRESH_PENDING);
    // Cleared by hand, so that the last check sees what the second start does and not what is left
    // from the first.
    fDepot->fFlag &= ~TOVA_DEPOT_REFRESH_PENDING;
    // A delay of -1 means the page has no refresh, and the rule about modes does not change that.
    fDepot->fRefreshDelay = -1;
    TPageDepot_StartRefresh(fDepot);
    EXPECT_FALSE(fDepot->fFlag & TOVA_DEPOT_REFRESH_PENDING);
}

}  // namespace
