// Page events: where dispatch starts, which listeners each phase runs, element
// states, suspension, listeners that change the page while they run, and the
// tab-index focus order.
#include <algorithm>
#include <cstring>
#include <map>

#include "tova/libwww/depot/tests/depot_event_support.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/depot/tests/depot_test_support.h"
#include "tova/libwww/depot/tova_page_depot_map.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"

namespace {

// What the listeners saw: the tag of each listener run, with its phase.
struct Ran {
    int32_t fTag;
    int32_t fPhase;
    bool operator==(const Ran&) const = default;
};

class DepotEventTest : public DepotTest {
protected:
    void SetUp() override
    {
        DepotTest::SetUp();
        Start();
        gTest = this;
        // html (1) > body (2) > a (3); the layout's root item (9) above them.
        fTree.Bind(&fDepot);
        fTree.Add(1, 9);
        fTree.Add(2, 1);
        fTree.Add(3, 2);
        for (uintptr_t n : {1, 2, 3}) fTargets[n] = Target(n);
    }
    void TearDown() override
    {
        gTest = nullptr;
        DepotTest::TearDown();
    }

    tova_pix Target(uintptr_t node)
    {
        const tova_pix t = TPageDepot_NewEventTarget(&fDepot, node, 0, 0);
        fTree.fNodes[node].fTarget = t;
        return t;
    }

    // A listener on the node that records its tag and runs `action` when set.
    tova_pix Listen(uintptr_t node, int32_t type, int32_t tag, uint16_t flags = 0,
                    void (*action)(DepotEventTest*, tova_pix, TPageListener*) = nullptr)
    {
        const tova_pix l = TPageDepot_NewCallbackListener(
            &fDepot, type, flags,
            [](TPageDepot*, tova_pix pix, TPageListener* record, TPageEventRecord* event) {
                gTest->fRuns.push_back({gTest->fTags[pix], event->fPhase});
                if (auto* act = gTest->fActions[pix]) act(gTest, pix, record);
            },
            nullptr, 0);
        fTags[l] = tag;
        fActions[l] = action;
        TPageDepot_AddListener(&fDepot, fTargets[node], l);
        return l;
    }

    void Send(uintptr_t node, int32_t type) { EXPECT_EQ(TPageDepot_SendElementEvent(&fDepot, node, type), 1); }

public:
    using DepotTest::fDepot;
    static inline DepotEventTest* gTest = nullptr;
    FakeLayoutTree fTree;
    std::map<uintptr_t, tova_pix> fTargets;
    std::map<tova_pix, int32_t> fTags;
    std::map<tova_pix, void (*)(DepotEventTest*, tova_pix, TPageListener*)> fActions;
    std::vector<Ran> fRuns;
};

TEST_F(DepotEventTest, OneCaptureListenerMakesEventsStartAtTheRoot)
{
    for (uintptr_t n : {1, 2, 3}) Listen(n, TOVA_PAGEEVENT_TYPEID_CLICK, int32_t(n));
    Send(3, TOVA_PAGEEVENT_TYPEID_CLICK);
    EXPECT_EQ(fRuns, (std::vector<Ran>{{3, 2}, {2, 3}, {1, 3}}));
    EXPECT_EQ(fTree.fDefaultActions, (std::vector<int32_t>{TOVA_PAGEEVENT_TYPEID_CLICK}));

    fRuns.clear();
    Listen(1, TOVA_PAGEEVENT_TYPEID_CLICK, 10, TOVA_PAGELISTENER_CAPTURE);
    Send(3, TOVA_PAGEEVENT_TYPEID_CLICK);
    EXPECT_EQ(fRuns, (std::vector<Ran>{{10, 1}, {3, 2}, {2, 3}, {1, 3}}));

    // An event that does not bubble stops at its target.
    fRuns.clear();
    Listen(3, TOVA_PAGEEVENT_TYPEID_FOCUS, 30);
    Listen(2, TOVA_PAGEEVENT_TYPEID_FOCUS, 20);
    Send(3, TOVA_PAGEEVENT_TYPEID_FOCUS);
    EXPECT_EQ(fRuns, (std::vector<Ran>{{30, 2}}));
}

TEST_F(DepotEventTest, CaptureListenerAtTheTargetNeverRuns)
{
    Listen(3, TOVA_PAGEEVENT_TYPEID_CLICK, 1, TOVA_PAGELISTENER_CAPTURE);
    Listen(3, TOVA_PAGEEVENT_TYPEID_CLICK, 2);
    Listen(2, TOVA_PAGEEVENT_TYPEID_CLICK, 3, TOVA_PAGELISTENER_CAPTURE);
    Send(3, TOVA_PAGEEVENT_TYPEID_CLICK);
    EXPECT_EQ(fRuns, (std::vector<Ran>{{3, 1}, {2, 2}}));
}

// The capturing walk down to a target deep in the page reads the way once,
// and again after each listener that ran, which may have moved the nodes
// below it: a listener on the root that moves the target's parent under
// another element sends the rest of the walk down the new way. Reading the
// way at each step froze a page nested thousands deep for half a minute.
int64_t gParentReads = 0;
uintptr_t (*gParentOf)(void*, uintptr_t) = nullptr;

TEST_F(DepotEventTest, TheWayDownToADeepTargetIsReadOnceAndAgainAfterAListenerRan)
{
    constexpr uintptr_t kDepth = 2000, kFirst = 100, kDeepest = kFirst + kDepth - 1;
    for (uintptr_t n = kFirst; n <= kDeepest; ++n) fTree.Add(n, n == kFirst ? 3 : n - 1);
    fTree.Add(4, 1);
    for (uintptr_t n : {uintptr_t{4}, kDeepest}) fTargets[n] = Target(n);
    Listen(2, TOVA_PAGEEVENT_TYPEID_CLICK, 20, TOVA_PAGELISTENER_CAPTURE);
    Listen(3, TOVA_PAGEEVENT_TYPEID_CLICK, 30, TOVA_PAGELISTENER_CAPTURE);
    Listen(4, TOVA_PAGEEVENT_TYPEID_CLICK, 40, TOVA_PAGELISTENER_CAPTURE);
    Listen(kDeepest, TOVA_PAGEEVENT_TYPEID_CLICK, 99);
    gParentOf = fTree.fProcs.fParent;
    fTree.fProcs.fParent = [](void* u, uintptr_t n) {
        ++gParentReads;
        return gParentOf(u, n);
    };
    const struct {
        const char* fName;
        bool fMove;
        std::vector<Ran> fRuns;
    } rows[] = {
        {"the way as it stands", false, {{20, 1}, {30, 1}, {99, 2}}},
        {"3 moved under 4 by the root's listener", true, {{10, 1}, {40, 1}, {30, 1}, {99, 2}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        if (row.fMove)
            Listen(1, TOVA_PAGEEVENT_TYPEID_CLICK, 10, TOVA_PAGELISTENER_CAPTURE,
                   [](DepotEventTest* t, tova_pix, TPageListener*) { t->fTree.fNodes[3].fParent = 4; });
        fRuns.clear();
        gParentReads = 0;
        Send(kDeepest, TOVA_PAGEEVENT_TYPEID_CLICK);
        EXPECT_EQ(fRuns, row.fRuns);
        EXPECT_LT(gParentReads, int64_t{20} * int64_t{kDepth}) << "the tree is read a bounded number of times";
    }
    fTree.fProcs.fParent = gParentOf;
}

// Without memory to keep the way down, each step climbs from the target:
// the same listeners hear the event, in the same order.
TEST_F(DepotEventTest, AWayDownThatCannotBeKeptIsClimbedAtEachStep)
{
    for (uintptr_t n = 100; n < 150; ++n) fTree.Add(n, n == 100 ? 3 : n - 1);
    fTargets[149] = Target(149);
    Listen(2, TOVA_PAGEEVENT_TYPEID_CLICK, 20, TOVA_PAGELISTENER_CAPTURE);
    Listen(3, TOVA_PAGEEVENT_TYPEID_CLICK, 30, TOVA_PAGELISTENER_CAPTURE);
    Listen(149, TOVA_PAGEEVENT_TYPEID_CLICK, 99);
    const std::vector<Ran> heard{{20, 1}, {30, 1}, {99, 2}};
    const int failed = TovaFailEachAllocation(
        [&] {
            fRuns.clear();
            if (TPageDepot_SendElementEvent(&fDepot, 149, TOVA_PAGEEVENT_TYPEID_CLICK) != 1) return false;
            EXPECT_EQ(fRuns, heard);
            return true;
        },
        [&] { EXPECT_TRUE(fRuns.empty()) << "an event that was not queued reaches no listener"; },
        [] {});
    EXPECT_GT(failed, 0);
}

TEST_F(DepotEventTest, StopAndPreventEndTheWalkAndReachTheDefaultAction)
{
    Listen(3, TOVA_PAGEEVENT_TYPEID_CLICK, 1, 0, [](DepotEventTest*, tova_pix, TPageListener* l) {
        l->fFlags |= TOVA_PAGELISTENER_STOP | TOVA_PAGELISTENER_PREVENT;
    });
    Listen(3, TOVA_PAGEEVENT_TYPEID_CLICK, 2);  // the same node still runs
    Listen(2, TOVA_PAGEEVENT_TYPEID_CLICK, 3);
    uint32_t seen = 0;
    static uint32_t* gSeen;
    gSeen = &seen;
    fTree.fProcs.fDefaultAction = [](void*, TPageDepot*, TPageEventRecord* e) {
        *gSeen = e->fFlags;
        return 1;
    };
    Send(3, TOVA_PAGEEVENT_TYPEID_CLICK);
    EXPECT_EQ(fRuns, (std::vector<Ran>{{1, 2}, {2, 2}}));
    EXPECT_TRUE(seen & TOVA_PAGEEVENT_PREVENTED);
}

// A default action may let the page go (a link followed after a memory
// shortage clears the window, or the page closes): the queue and the event
// went with it, and nothing is freed twice.
TEST_F(DepotEventTest, ADefaultActionThatLetsThePageGoLeavesTheEventToIt)
{
    for (const int32_t keep : {1, 0}) {
        SCOPED_TRACE(keep);
        static int32_t gKeep;
        gKeep = keep;
        fTree.fProcs.fDefaultAction = [](void*, TPageDepot* depot, TPageEventRecord*) {
            TPageDepot_Tidy(depot, gKeep);
            EXPECT_EQ(TPageDepot_Initialize(depot, gKeep), 1);
            return 1;
        };
        Send(3, TOVA_PAGEEVENT_TYPEID_KEYUP);
        EXPECT_EQ(TTree_FirstChild(&fDepot.fTree, fDepot.fEventQueueRoot), tova_pix_nil);
        EXPECT_EQ(fDepot.fRunningEvent, tova_pix_nil);
        // The page that follows hears its own events.
        fTree.fProcs.fDefaultAction = [](void*, TPageDepot*, TPageEventRecord*) { return 1; };
        EXPECT_EQ(TPageDepot_StepEvents(&fDepot), INT_MAX);
    }
}

// A listener may let the page go in the middle of the walk (its handler
// follows a link after a memory shortage clears the window, or closes its
// frame): the event went with the page, so nothing after it runs, the
// default action is not asked, and the next page hears its own events.
TEST_F(DepotEventTest, AListenerThatLetsThePageGoEndsItsEventThere)
{
    for (const int32_t keep : {1, 0}) {
        SCOPED_TRACE(keep);
        static int32_t gKeep;
        gKeep = keep;
        fRuns.clear();
        fTree.fDefaultActions.clear();
        fTargets.clear();
        for (uintptr_t n : {1, 2, 3}) fTargets[n] = Target(n);
        Listen(3, TOVA_PAGEEVENT_TYPEID_CLICK, 1, 0, [](DepotEventTest* t, tova_pix, TPageListener* l) {
            l->fFlags |= TOVA_PAGELISTENER_STOP;
            TPageDepot_Tidy(&t->fDepot, gKeep);
            EXPECT_EQ(TPageDepot_Initialize(&t->fDepot, gKeep), 1);
        });
        Listen(3, TOVA_PAGEEVENT_TYPEID_CLICK, 2);
        Listen(2, TOVA_PAGEEVENT_TYPEID_CLICK, 3);
        Send(3, TOVA_PAGEEVENT_TYPEID_CLICK);
        EXPECT_EQ(fRuns, (std::vector<Ran>{{1, 2}}));
        EXPECT_TRUE(fTree.fDefaultActions.empty());
        EXPECT_EQ(TTree_FirstChild(&fDepot.fTree, fDepot.fEventQueueRoot), tova_pix_nil);
        EXPECT_EQ(fDepot.fRunningEvent, tova_pix_nil);

        fRuns.clear();
        fTargets.clear();
        for (uintptr_t n : {1, 2, 3}) fTargets[n] = Target(n);
        Listen(3, TOVA_PAGEEVENT_TYPEID_KEYUP, 4);
        Send(3, TOVA_PAGEEVENT_TYPEID_KEYUP);
        EXPECT_EQ(fRuns, (std::vector<Ran>{{4, 2}}));
        EXPECT_EQ(fTree.fDefaultActions, (std::vector<int32_t>{TOVA_PAGEEVENT_TYPEID_KEYUP}));
    }
}

// The class hears each event once, when its default action has finished,
// with the argument it gave: not while the action waits, nor for an event
// that went with its page.
TEST_F(DepotEventTest, TheClassHearsEachEventOnceItsDefaultActionFinished)
{
    static std::vector<int32_t> heard;
    static int32_t waits;
    heard.clear();
    waits = 1;
    static int32_t argument;
    fClass.fAfterEventArgument = &argument;
    fClass.fAfterEventProc = [](TPageDepot*, const TPageEventRecord* e, void* arg) {
        EXPECT_EQ(arg, &argument);
        heard.push_back(e->fEventType->fID);
    };
    fTree.fProcs.fDefaultAction = [](void*, TPageDepot*, TPageEventRecord*) { return waits-- > 0 ? 0 : 1; };
    Send(3, TOVA_PAGEEVENT_TYPEID_CLICK);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(TPageDepot_StepEvents(&fDepot), INT_MAX);
    EXPECT_EQ(heard, (std::vector<int32_t>{TOVA_PAGEEVENT_TYPEID_CLICK}));

    Listen(3, TOVA_PAGEEVENT_TYPEID_KEYUP, 1, 0, [](DepotEventTest* t, tova_pix, TPageListener*) {
        TPageDepot_Tidy(&t->fDepot, 1);
        EXPECT_EQ(TPageDepot_Initialize(&t->fDepot, 1), 1);
    });
    Send(3, TOVA_PAGEEVENT_TYPEID_KEYUP);
    EXPECT_EQ(heard, (std::vector<int32_t>{TOVA_PAGEEVENT_TYPEID_CLICK}));

    // The class itself may let the page go: the event went with it.
    fClass.fAfterEventProc = [](TPageDepot* depot, const TPageEventRecord*, void*) {
        TPageDepot_Tidy(depot, 0);
        EXPECT_EQ(TPageDepot_Initialize(depot, 0), 1);
    };
    EXPECT_EQ(TPageDepot_SendElementEvent(&fDepot, 3, TOVA_PAGEEVENT_TYPEID_CLICK), 1);
    EXPECT_EQ(TTree_FirstChild(&fDepot.fTree, fDepot.fEventQueueRoot), tova_pix_nil);
    EXPECT_EQ(fDepot.fRunningEvent, tova_pix_nil);
    fClass.fAfterEventProc = nullptr;
}

// A press inside a marquee stops it and the next press lets it run on;
// other events leave it as it is.
TEST_F(DepotEventTest, APressInAMarqueeStopsItAndTheNextLetsItRunOn)
{
    const tova_pix marquee = TPageDepot_RegisterMarquee(&fDepot, 2);
    ASSERT_NE(marquee, tova_pix_nil);
    const tova_pix listener = TPageDepot_NewMarqueeListener(&fDepot, marquee);
    ASSERT_NE(listener, tova_pix_nil);
    TPageDepot_AddListener(&fDepot, fTargets[2], listener);
    auto stopped = [&] { return (TPageDepot_Marquee(&fDepot, marquee).fFlags & TOVA_MARQUEE_STOPPED) != 0; };
    const struct {
        int32_t fType;
        bool fStopped;
    } steps[] = {
        {TOVA_PAGEEVENT_TYPEID_CLICK, false},
        {TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, true},
        {TOVA_PAGEEVENT_TYPEID_MOUSEUP, true},
        {TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.fType);
        Send(3, step.fType);
        EXPECT_EQ(stopped(), step.fStopped);
    }
}

// What the window system sends is never a user event, and carries the
// parameters of its page event: a sender that breaks either is reported.
TEST_F(DepotEventTest, AWindowEventThatBreaksItsInvariantsIsReported)
{
    const struct {
        const char* fName;
        int32_t fType;
        tova_pix fWindowHolder;
        const char* fReport;
    } rows[] = {
        {"a user event", TOVA_PAGEEVENT_TYPEID_USER, tova_pix_nil, "user event"},
        {"other parameters", TOVA_PAGEEVENT_TYPEID_CLICK, tova_pix(5), "parameters"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TPageEventRecord event{};
        event.fEventType = TPageEventType_Of(row.fType);
        TPageEvent window{};
        window.fParamHolderPix = row.fWindowHolder;
        TovaExpectAsserts asserts;
        (void)TPageDepot_PostWindowEvent(&fDepot, &event, &window, 0);
        EXPECT_EQ(asserts.Count(), 1u);
        EXPECT_TRUE(asserts.Saw(row.fReport));
    }
}

// An event aimed at a text node (no target of its own) is heard by its
// element and those above it as it bubbles, and by capture listeners on its
// way down.
TEST_F(DepotEventTest, AnEventOnATextNodeReachesItsElements)
{
    fTree.Add(4, 3);
    fTree.fNodes[4].fKind = TOVA_EVENTNODE_OTHER;
    Listen(3, TOVA_PAGEEVENT_TYPEID_CLICK, 3);
    Listen(2, TOVA_PAGEEVENT_TYPEID_CLICK, 2);
    Send(4, TOVA_PAGEEVENT_TYPEID_CLICK);
    EXPECT_EQ(fRuns, (std::vector<Ran>{{3, 3}, {2, 3}}));

    fRuns.clear();
    Listen(3, TOVA_PAGEEVENT_TYPEID_CLICK, 30, TOVA_PAGELISTENER_CAPTURE);
    Send(4, TOVA_PAGEEVENT_TYPEID_CLICK);
    EXPECT_EQ(fRuns, (std::vector<Ran>{{30, 1}, {3, 3}, {2, 3}}));
}

struct StateCase {
    const char* name;
    int32_t type;
    uint16_t before, after, parent_after;
};

TEST_F(DepotEventTest, EventsChangeElementStatesAlongTheTree)
{
    constexpr uint16_t F = TOVA_ELEMENTSTATE_FOCUS, H = TOVA_ELEMENTSTATE_HOVER, P = TOVA_ELEMENTSTATE_PRESSED,
                       A = TOVA_ELEMENTSTATE_ACTIVE;
    const StateCase cases[] = {
        {"blur, not pressed: focus and active go", TOVA_PAGEEVENT_TYPEID_BLUR, F | A, 0, 0},
        {"blur, pressed: only focus goes", TOVA_PAGEEVENT_TYPEID_BLUR, F | A | P, A | P, A},
        {"mousedown presses up the tree", TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, 0, P | A, P | A},
        {"mouseup keeps active only with the focus", TOVA_PAGEEVENT_TYPEID_MOUSEUP, F | P | A, F | A, 0},
        {"focus only on the element", TOVA_PAGEEVENT_TYPEID_FOCUS, 0, F, A},
        {"mouseover hovers up the tree", TOVA_PAGEEVENT_TYPEID_MOUSEOVER, 0, H, H | A},
    };
    // A page with a capture listener walks from its root, yet what the user
    // pressed or pointed at is the element the event is aimed at.
    for (const bool capture : {false, true}) {
        SCOPED_TRACE(capture);
        if (capture) Listen(1, TOVA_PAGEEVENT_TYPEID_CLICK, 1, TOVA_PAGELISTENER_CAPTURE);
        for (const StateCase& c : cases) {
            fTree.fNodes[3].fState = c.before;
            fTree.fNodes[2].fState = A;
            fTree.fNodes[1].fState = 0;
            Send(3, c.type);
            EXPECT_EQ(fTree.fNodes[3].fState, c.after) << c.name;
            EXPECT_EQ(fTree.fNodes[2].fState, c.parent_after) << c.name;
        }
    }
    // A locked event leaves the states alone.
    fTree.fNodes[3].fState = 0;
    TPageEventRecord event{};
    event.fEventType = TPageEventType_Of(TOVA_PAGEEVENT_TYPEID_MOUSEDOWN);
    event.fTarget = 3;
    event.fStateLock = 1;
    ASSERT_EQ(TPageDepot_PostEvent(&fDepot, &event, tova_pix_nil), 1);
    EXPECT_EQ(fTree.fNodes[3].fState, 0);
}

TEST_F(DepotEventTest, MousewheelListenerHidesDOMMouseScrollOnItsTarget)
{
    Listen(3, TOVA_PAGEEVENT_TYPEID_DOMMOUSESCROLL, 1);
    Listen(2, TOVA_PAGEEVENT_TYPEID_DOMMOUSESCROLL, 2);
    Listen(2, TOVA_PAGEEVENT_TYPEID_MOUSEWHEEL, 3);
    Send(3, TOVA_PAGEEVENT_TYPEID_MOUSEWHEEL);
    EXPECT_EQ(fRuns, (std::vector<Ran>{{1, 2}, {3, 3}}));
}

TEST_F(DepotEventTest, AcceptBitsSelectTheirEventsAndUserEventsTheirNames)
{
    const tova_pix l = TPageDepot_NewCallbackListener(
        &fDepot, int32_t(0x800 | 0x200), TOVA_PAGELISTENER_ACCEPTBITS,
        [](TPageDepot*, tova_pix, TPageListener*, TPageEventRecord* e) {
            gTest->fRuns.push_back({e->fEventType->fID, e->fPhase});
        },
        nullptr, 0);
    TPageDepot_AddListener(&fDepot, fTargets[3], l);
    for (int32_t type : {TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, TOVA_PAGEEVENT_TYPEID_MOUSEUP, TOVA_PAGEEVENT_TYPEID_FOCUS,
                         TOVA_PAGEEVENT_TYPEID_CLICK})
        Send(3, type);
    EXPECT_EQ(fRuns, (std::vector<Ran>{{TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, 2}, {TOVA_PAGEEVENT_TYPEID_FOCUS, 2}}));
    EXPECT_EQ(TPageEventType_Find("DOMMouseScroll", 14), TOVA_PAGEEVENT_TYPEID_DOMMOUSESCROLL);
    EXPECT_STREQ(TPageEventType_Name(TOVA_PAGEEVENT_TYPEID_USER), "user");
}

// Each named id is the one of its type's name, the name a script listens by.
TEST(PageEventTypeIds, EachNamedIdIsItsTypesName)
{
    const struct {
        int32_t fId;
        const char* fName;
    } rows[] = {
        {TOVA_PAGEEVENT_TYPEID_DOMACTIVATE, "DOMActivate"}, {TOVA_PAGEEVENT_TYPEID_CLICK, "click"},
        {TOVA_PAGEEVENT_TYPEID_DBLCLICK, "dblclick"},       {TOVA_PAGEEVENT_TYPEID_MOUSEDOWN, "mousedown"},
        {TOVA_PAGEEVENT_TYPEID_MOUSEUP, "mouseup"},         {TOVA_PAGEEVENT_TYPEID_MOUSEOVER, "mouseover"},
        {TOVA_PAGEEVENT_TYPEID_MOUSEMOVE, "mousemove"},     {TOVA_PAGEEVENT_TYPEID_MOUSEOUT, "mouseout"},
        {TOVA_PAGEEVENT_TYPEID_MOUSEWHEEL, "mousewheel"},   {TOVA_PAGEEVENT_TYPEID_CONTEXTMENU, "contextmenu"},
        {TOVA_PAGEEVENT_TYPEID_LOAD, "load"},               {TOVA_PAGEEVENT_TYPEID_UNLOAD, "unload"},
        {TOVA_PAGEEVENT_TYPEID_ERROR, "error"},             {TOVA_PAGEEVENT_TYPEID_CHANGE, "change"},
        {TOVA_PAGEEVENT_TYPEID_SUBMIT, "submit"},           {TOVA_PAGEEVENT_TYPEID_RESET, "reset"},
        {TOVA_PAGEEVENT_TYPEID_FOCUS, "focus"},             {TOVA_PAGEEVENT_TYPEID_BLUR, "blur"},
        {TOVA_PAGEEVENT_TYPEID_KEYPRESS, "keypress"},       {TOVA_PAGEEVENT_TYPEID_KEYDOWN, "keydown"},
        {TOVA_PAGEEVENT_TYPEID_KEYUP, "keyup"},             {TOVA_PAGEEVENT_TYPEID_SCRIPT_SCHEME, "script_scheme"},
        {TOVA_PAGEEVENT_TYPEID_DOMMOUSESCROLL, "DOMMouseScroll"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_STREQ(TPageEventType_Name(row.fId), row.fName);
        EXPECT_EQ(TPageEventType_Find(row.fName, int32_t(std::strlen(row.fName))), row.fId);
    }
}

TEST_F(DepotEventTest, SuspendedListenerRunsAgainWhenTheEventResumes)
{
    static int32_t asks;
    asks = 0;
    Listen(3, TOVA_PAGEEVENT_TYPEID_CLICK, 1);
    Listen(3, TOVA_PAGEEVENT_TYPEID_CLICK, 2, 0, [](DepotEventTest*, tova_pix, TPageListener* l) {
        if (++asks == 1) l->fFlags |= TOVA_PAGELISTENER_SUSPEND;
    });
    Listen(2, TOVA_PAGEEVENT_TYPEID_CLICK, 3);
    Send(3, TOVA_PAGEEVENT_TYPEID_CLICK);
    Send(3, TOVA_PAGEEVENT_TYPEID_MOUSEUP);  // waits behind the suspended one
    EXPECT_EQ(fRuns, (std::vector<Ran>{{1, 2}, {2, 2}}));
    EXPECT_TRUE(fTree.fDefaultActions.empty());
    EXPECT_EQ(TPageDepot_StepEvents(&fDepot), INT_MAX);
    EXPECT_EQ(fRuns, (std::vector<Ran>{{1, 2}, {2, 2}, {2, 2}, {3, 3}}));
    EXPECT_EQ(fTree.fDefaultActions,
              (std::vector<int32_t>{TOVA_PAGEEVENT_TYPEID_CLICK, TOVA_PAGEEVENT_TYPEID_MOUSEUP}));
    EXPECT_EQ(TTree_FirstChild(&fDepot.fTree, fDepot.fEventQueueRoot), tova_pix_nil);
}

// A progress step gives the extension its turn before the queued page
// events run: what the extension does is seen by the events that follow.
TEST_F(DepotEventTest, AProgressStepRunsTheExtensionBeforeTheQueuedEvents)
{
    static int32_t asks;
    asks = 0;
    Listen(3, TOVA_PAGEEVENT_TYPEID_CLICK, 1, 0, [](DepotEventTest*, tova_pix, TPageListener* l) {
        if (++asks == 1) l->fFlags |= TOVA_PAGELISTENER_SUSPEND;
    });
    Send(3, TOVA_PAGEEVENT_TYPEID_CLICK);  // suspended: it waits in the queue
    ASSERT_EQ(fRuns, (std::vector<Ran>{{1, 2}}));
    static TPageDepotExtension extension{};
    extension.fProgress = [](TPageDepot*, TPageDepotExtensionSlot*, void*) {
        gTest->fRuns.push_back({99, 0});
        return int32_t(INT_MAX);
    };
    fDepot.fExtension.fProcs = &extension;
    (void)TPageDepot_Progress(&fDepot, 0);
    EXPECT_EQ(fRuns, (std::vector<Ran>{{1, 2}, {99, 0}, {1, 2}}));
    // A quick step leaves both alone.
    fRuns.clear();
    (void)TPageDepot_Progress(&fDepot, 1);
    EXPECT_TRUE(fRuns.empty());
    fDepot.fExtension.fProcs = nullptr;
}

TEST_F(DepotEventTest, ListenerThatChangesThePageNeverMakesDispatchVisitWhatWentAway)
{
    // A listener that removes itself and the one after it: the walk goes on past both.
    Listen(3, TOVA_PAGEEVENT_TYPEID_CLICK, 1, 0, [](DepotEventTest* t, tova_pix self, TPageListener*) {
        const tova_pix next = TTree_Next(&t->fDepot.fTree, self);
        TPageDepot_RemoveListener(&t->fDepot, next);
        TPageDepot_RemoveListener(&t->fDepot, self);
    });
    Listen(3, TOVA_PAGEEVENT_TYPEID_CLICK, 2);
    Listen(3, TOVA_PAGEEVENT_TYPEID_CLICK, 3);
    Send(3, TOVA_PAGEEVENT_TYPEID_CLICK);
    EXPECT_EQ(fRuns, (std::vector<Ran>{{1, 2}, {3, 2}}));

    // A listener that takes its element's subtree (and the target) away ends
    // the event there: nothing above runs and no removed node is read.
    fRuns.clear();
    Listen(3, TOVA_PAGEEVENT_TYPEID_MOUSEUP, 4, 0, [](DepotEventTest* t, tova_pix, TPageListener*) {
        TPageDepot_RemoveEventTarget(&t->fDepot, t->fTargets[3]);
        t->fTree.Remove(&t->fDepot, 2);
    });
    Listen(3, TOVA_PAGEEVENT_TYPEID_MOUSEUP, 5);
    Listen(1, TOVA_PAGEEVENT_TYPEID_MOUSEUP, 6);
    Send(3, TOVA_PAGEEVENT_TYPEID_MOUSEUP);
    EXPECT_EQ(fRuns, (std::vector<Ran>{{4, 2}}));
}

TEST_F(DepotEventTest, CreatorsGiveEachKindItsAcceptedEventAndFlags)
{
    struct Case {
        const char* name;
        tova_pix listener;
        int16_t kind;
        int32_t accepts;
        uint16_t flags;
    };
    const TFixedString url = FixedString_NewCS("http://example.test/next.html");
    const Case cases[] = {
        {"anchor with a URL", TPageDepot_NewAnchorListener(&fDepot, url, TFixedString{}), 0, 2, TOVA_PAGELISTENER_FOCUSABLE},
        {"anchor without", TPageDepot_NewAnchorListener(&fDepot, TFixedString{}, TFixedString{}), 0, -1, 0},
        {"ismap", TPageDepot_NewIsmapListener(&fDepot, tova_pix_nil), 1, 2, 0},
        {"usemap", TPageDepot_NewUsemapListener(&fDepot, "#m", 2), 2, -1, 0},
        {"radio", TPageDepot_NewRadioListener(&fDepot, tova_pix_nil), 3, 3, 0},
        {"checkbox", TPageDepot_NewCheckboxListener(&fDepot, tova_pix_nil), 4, 3, 0},
        {"label", TPageDepot_NewLabelListener(&fDepot, "name", 4), 5, -1, 0},
        {"marquee", TPageDepot_NewMarqueeListener(&fDepot, tova_pix_nil), 10, 5, TOVA_PAGELISTENER_MARQUEE},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.listener, tova_pix_nil) << c.name;
        const TPageListener l = TPageDepot_ReadListener(&fDepot, c.listener);
        EXPECT_EQ(l.fEventListenerType, c.kind) << c.name;
        EXPECT_EQ(l.fAcceptEventType, c.accepts) << c.name;
        EXPECT_EQ(l.fFlags, c.flags) << c.name;
        TPageDepot_AddListener(&fDepot, fTargets[3], c.listener);
    }
    EXPECT_TRUE(TPageDepot_ReadEventTarget(&fDepot, fTargets[3]).fFlag & TOVA_EVENTTARGET_FOCUSABLE);

    // A new anchor replaces the old strings; the listener holds one reference.
    const int32_t held = TFixedString_AddRefCount(url, 0);
    const TFixedString other = FixedString_NewCS("http://example.test/other.html");
    EXPECT_EQ(TPageDepot_SetAnchor(&fDepot, fTargets[3], other, TFixedString{}), cases[0].listener);
    EXPECT_EQ(TFixedString_AddRefCount(url, 0), held - 1);
    // A DOM function is found by type, function and phase.
    const tova_pix dom = TPageDepot_NewDOMListener(&fDepot, TOVA_PAGEEVENT_TYPEID_USER, "foo", 3, 0x99, 0);
    TPageDepot_AddListener(&fDepot, fTargets[2], dom);
    EXPECT_EQ(TPageDepot_FindDOMListener(&fDepot, fTargets[2], TOVA_PAGEEVENT_TYPEID_USER, "foo", 3, 0x99, tova_false),
              dom);
    EXPECT_EQ(TPageDepot_FindDOMListener(&fDepot, fTargets[2], TOVA_PAGEEVENT_TYPEID_USER, "bar", 3, 0x99, tova_false),
              tova_pix_nil);
    EXPECT_EQ(TPageDepot_FindDOMListener(&fDepot, fTargets[2], TOVA_PAGEEVENT_TYPEID_USER, "foo", 3, 0x99, tova_true),
              tova_pix_nil);
    TPageDepot_SetListenerFunction(&fDepot, dom, 0x77);
    EXPECT_TRUE(TPageDepot_ReadEventTarget(&fDepot, fTargets[2]).fFlag & TOVA_EVENTTARGET_DOMFUNCTION);
    TFixedString_AddRefCount(url, -1);
    TFixedString_AddRefCount(other, -1);
}

TEST_F(DepotEventTest, BoundsFromTheLayoutRebuildTheOrdersAndWaitWhileItCannotTell)
{
    fDepot.fFocusOrderMode = TOVA_FOCUSORDER_DOCUMENT | TOVA_FOCUSORDER_BOTH;
    tova_pix links[3];
    for (int32_t i = 0; i < 3; ++i) {
        const uintptr_t node = uintptr_t(60 + i);
        fTree.Add(node, 2);
        links[i] = Target(node);
        TPageEventTarget t = TPageDepot_ReadEventTarget(&fDepot, links[i]);
        t.fFlag |= TOVA_EVENTTARGET_FOCUSABLE;
        TPageDepot_WriteEventTarget(&fDepot, links[i], t);
    }
    // The second lies above the first; the third is not placed yet.
    fTree.fBounds[60] = {0, 100, 30, 10};
    fTree.fBounds[61] = {0, 20, 30, 10};
    TPageDepot_UpdateAllBounds(&fDepot);
    EXPECT_TRUE(fDepot.fFlag & TOVA_DEPOT_FOCUS_BOUNDS_PENDING);
    EXPECT_TRUE(TPageDepot_ReadEventTarget(&fDepot, links[2]).fFlag & TOVA_EVENTTARGET_EMPTY);
    EXPECT_EQ(fDepot.fFocusEnds[0], links[0]);  // document order first
    EXPECT_EQ(fDepot.fFocusEnds[1], links[1]);
    EXPECT_EQ(fDepot.fFocusEnds[2], links[1]);  // geometric order: top first
    EXPECT_EQ(TPageDepot_ReadEventTarget(&fDepot, links[1]).fRefY, 30);

    // Placed at last, and empty: no longer pending, still out of the orders.
    fTree.fBounds[62] = {0, 0, 0, 0};
    TPageDepot_UpdateAllBounds(&fDepot);
    EXPECT_FALSE(fDepot.fFlag & TOVA_DEPOT_FOCUS_BOUNDS_PENDING);
    EXPECT_EQ(fDepot.fFocusEnds[1], links[1]);
}

TEST_F(DepotEventTest, AReloadLeavesNoFocusOrderOfThePageThatWent)
{
    TPageEventTarget t = TPageDepot_ReadEventTarget(&fDepot, fTargets[3]);
    t.fFlag = TOVA_EVENTTARGET_FOCUSABLE;
    t.fBoundRect = {0, 0, 10, 10};
    TPageDepot_WriteEventTarget(&fDepot, fTargets[3], t);
    TPageDepot_BuildFocusOrders(&fDepot, 0, tova_false, nullptr);
    ASSERT_EQ(fDepot.fFocusEnds[0], fTargets[3]);
    TPageDepot_Tidy(&fDepot, 1);
    ASSERT_EQ(TPageDepot_Initialize(&fDepot, 1), 1);
    for (tova_pix end : fDepot.fFocusEnds) EXPECT_EQ(end, tova_pix_nil);
    const TRect view{0, 0, 100, 100};
    EXPECT_EQ(TPageDepot_NextFocusTarget(&fDepot, tova_pix_nil, TOVA_EVT_NEXT, 0, 0, &view, nullptr, nullptr),
              tova_pix_nil);
}

// The document order is the layout's order of elements, whatever order the
// targets were made in; an image whose map is in use brings its areas in its
// place; and a target that lies off the page the layout made is never reached.
TEST_F(DepotEventTest, TheDocumentOrderFollowsTheLayoutAndStaysOnThePage)
{
    // Elements 4 (an image with a map, its two areas made before it) and 5,
    // all made after the three of the fixture.
    fTree.Add(4, 2);
    fTree.Add(5, 2);
    const tova_pix area_a = TPageDepot_NewEventTarget(&fDepot, 0, 0, uint32_t(TOVA_EVENTTARGET_MAPAREA) | TOVA_EVENTTARGET_FOCUSABLE);
    const tova_pix area_b = TPageDepot_NewEventTarget(&fDepot, 0, 0, uint32_t(TOVA_EVENTTARGET_MAPAREA) | TOVA_EVENTTARGET_FOCUSABLE);
    fTargets[4] = Target(4);
    fTargets[5] = Target(5);
    auto set = [&](tova_pix target, uint32_t flags, TRect bounds) {
        TPageEventTarget t = TPageDepot_ReadEventTarget(&fDepot, target);
        t.fFlag = flags;
        t.fBoundRect = bounds;
        TPageDepot_WriteEventTarget(&fDepot, target, t);
    };
    for (uintptr_t n : {1, 3, 5}) set(fTargets[n], TOVA_EVENTTARGET_FOCUSABLE, {0, int32_t(n) * 20, 10, 10});
    set(area_a, uint32_t(TOVA_EVENTTARGET_MAPAREA) | TOVA_EVENTTARGET_FOCUSABLE, {0, 100, 5, 5});
    set(area_b, uint32_t(TOVA_EVENTTARGET_MAPAREA) | TOVA_EVENTTARGET_FOCUSABLE, {5, 100, 5, 5});
    set(fTargets[4], TOVA_EVENTTARGET_USEMAP, {0, 100, 10, 10});
    // The layout's order: 5, then the image, then 3, then 1.
    static std::vector<uintptr_t> order;
    order = {5, 4, 3, 1};
    fTree.fProcs.fNextElement = [](void*, uintptr_t element) -> uintptr_t {
        if (!element) return order.front();
        const auto it = std::find(order.begin(), order.end(), element);
        return it + 1 < order.end() ? *(it + 1) : 0;
    };
    TPageDepot_BuildFocusOrders(&fDepot, TOVA_FOCUSORDER_DOCUMENT, tova_false, nullptr);
    std::vector<tova_pix> walked;
    for (tova_pix t = fDepot.fFocusEnds[0]; t; t = TPageDepot_ReadEventTarget(&fDepot, t).fNeighbor[TOVA_EVT_NEXT])
        walked.push_back(t);
    EXPECT_EQ(walked, (std::vector<tova_pix>{fTargets[5], area_a, area_b, fTargets[3], fTargets[1]}));

    // Target 3 moved off the page: the keys pass over it.
    TPageLayout layout{};
    layout.fFlags = TOVA_LAYOUT_STARTED;
    layout.fCanvasWidth = 240;
    layout.fCanvasHeight = 200;
    fPane->fPage.fPageLayout = &layout;
    set(fTargets[3], TOVA_EVENTTARGET_FOCUSABLE, {300, 60, 10, 10});
    const TRect view{0, 0, 240, 300};
    EXPECT_EQ(TPageDepot_NextFocusTarget(&fDepot, area_b, TOVA_EVT_NEXT, 0, 0, &view, nullptr, nullptr), fTargets[1]);
    set(fTargets[3], TOVA_EVENTTARGET_FOCUSABLE, {200, 60, 10, 10});
    EXPECT_EQ(TPageDepot_NextFocusTarget(&fDepot, area_b, TOVA_EVT_NEXT, 0, 0, &view, nullptr, nullptr), fTargets[3]);
    fPane->fPage.fPageLayout = nullptr;
    fTree.fProcs.fNextElement = nullptr;
}

TEST_F(DepotEventTest, EventsOfAnUnstartedDepotAreRefused)
{
    TPageDepot other{};
    TPageDepot_BindClass(&other, &fClass, fPane);
    EXPECT_EQ(TPageDepot_SendElementEvent(&other, 3, TOVA_PAGEEVENT_TYPEID_CLICK), 0);
}

TEST_F(DepotEventTest, TabIndexesGoFirstInTheDocumentOrder)
{
    // Four links in document order with tab indexes 2, 1, 0, 1, and one that
    // takes no focus.
    const int32_t indexes[5] = {2, 1, 0, 1, 5};
    tova_pix links[5];
    for (int32_t i = 0; i < 5; ++i) {
        links[i] = TPageDepot_NewEventTarget(&fDepot, uintptr_t(20 + i), 0, 0);
        TPageEventTarget t = TPageDepot_ReadEventTarget(&fDepot, links[i]);
        t.fTabIndex = indexes[i];
        t.fFlag = i < 4 ? TOVA_EVENTTARGET_FOCUSABLE : TOVA_EVENTTARGET_FOCUSABLE | TOVA_EVENTTARGET_EMPTY;
        TPageDepot_WriteEventTarget(&fDepot, links[i], t);
    }
    tova_pix ends[4];
    TPageDepot_BuildFocusOrders(&fDepot, TOVA_FOCUSORDER_DOCUMENT, tova_true, ends);
    std::vector<tova_pix> order;
    for (tova_pix p = ends[0]; p; p = TPageDepot_ReadEventTarget(&fDepot, p).fNeighbor[TOVA_EVT_NEXT])
        order.push_back(p);
    EXPECT_EQ(order, (std::vector<tova_pix>{links[1], links[3], links[0], links[2]}));
    EXPECT_EQ(ends[1], links[2]);
    EXPECT_EQ(TPageDepot_ReadEventTarget(&fDepot, links[0]).fNeighbor[TOVA_EVT_PREV], links[3]);
    EXPECT_EQ(ends[2], tova_pix_nil);  // one order only

    // Without the option the document order stands; removing a target links past it.
    TPageDepot_BuildFocusOrders(&fDepot, TOVA_FOCUSORDER_DOCUMENT, tova_false, ends);
    TPageDepot_RemoveEventTarget(&fDepot, links[1]);
    EXPECT_EQ(TPageDepot_ReadEventTarget(&fDepot, links[0]).fNeighbor[TOVA_EVT_NEXT], links[2]);
    EXPECT_EQ(TPageDepot_ReadEventTarget(&fDepot, links[2]).fNeighbor[TOVA_EVT_PREV], links[0]);
}

// A target that goes is no longer an end of the orders. The master has the
// orders made again; the BREK06-2nd handsets leave them as they are.
TEST_F(DepotEventTest, AnEndThatGoesIsClearedAndTheOrdersMadeAgainByTheMasterOnly)
{
    for (const bool handsets : {false, true}) {
        SCOPED_TRACE(handsets);
        fClass.fTargetDropKeepsOrders = handsets ? tova_true : tova_false;
        tova_pix links[2];
        for (int32_t i = 0; i < 2; ++i) {
            links[i] = TPageDepot_NewEventTarget(&fDepot, uintptr_t(60 + i), 0, 0);
            TPageEventTarget t = TPageDepot_ReadEventTarget(&fDepot, links[i]);
            t.fFlag = TOVA_EVENTTARGET_FOCUSABLE;
            TPageDepot_WriteEventTarget(&fDepot, links[i], t);
        }
        TPageDepot_BuildFocusOrders(&fDepot, TOVA_FOCUSORDER_DOCUMENT, tova_false, nullptr);
        ASSERT_EQ(fDepot.fFocusEnds[1], links[1]);
        ASSERT_FALSE(fDepot.fFlag & TOVA_DEPOT_FOCUS_STALE);
        TPageDepot_RemoveEventTarget(&fDepot, links[1]);
        EXPECT_EQ(fDepot.fFocusEnds[1], tova_pix_nil);
        EXPECT_EQ(TPageDepot_ReadEventTarget(&fDepot, links[0]).fNeighbor[TOVA_EVT_NEXT], tova_pix_nil);
        EXPECT_EQ((fDepot.fFlag & TOVA_DEPOT_FOCUS_STALE) != 0, !handsets);
        TPageDepot_RemoveEventTarget(&fDepot, links[0]);
    }
    fClass.fTargetDropKeepsOrders = tova_false;
}

// A class's own order building does all the work: the depot keeps the ends
// it gives and links nothing itself.
TEST_F(DepotEventTest, TheClassMayBuildTheFocusOrdersItself)
{
    tova_pix links[2];
    for (int32_t i = 0; i < 2; ++i) {
        links[i] = TPageDepot_NewEventTarget(&fDepot, uintptr_t(40 + i), 0, 0);
        TPageEventTarget t = TPageDepot_ReadEventTarget(&fDepot, links[i]);
        t.fFlag = TOVA_EVENTTARGET_FOCUSABLE;
        TPageDepot_WriteEventTarget(&fDepot, links[i], t);
    }
    static tova_pix only = tova_pix_nil;
    only = links[1];
    fClass.fFocusOrderProc = [](TPageDepot*, tova_pix out_ends[4]) {
        out_ends[0] = out_ends[1] = only;
        out_ends[2] = out_ends[3] = tova_pix_nil;
    };
    fDepot.fFlag |= TOVA_DEPOT_FOCUS_STALE;
    tova_pix ends[4];
    TPageDepot_BuildFocusOrders(&fDepot, TOVA_FOCUSORDER_DOCUMENT, tova_false, ends);
    fClass.fFocusOrderProc = nullptr;
    EXPECT_EQ(ends[0], links[1]);
    EXPECT_EQ(ends[1], links[1]);
    EXPECT_EQ(fDepot.fFocusEnds[0], links[1]);
    EXPECT_EQ(TPageDepot_ReadEventTarget(&fDepot, links[0]).fNeighbor[TOVA_EVT_NEXT], tova_pix_nil);
    EXPECT_FALSE(fDepot.fFlag & TOVA_DEPOT_FOCUS_STALE);
}

TEST_F(DepotEventTest, GeometricOrderGoesByTopThenLeftAndPutsAnEqualKeyFirst)
{
    const TRect rects[4] = {{50, 10, 20, 10}, {5, 10, 20, 10}, {0, 40, 20, 10}, {5, 10, 30, 10}};
    tova_pix links[4];
    for (int32_t i = 0; i < 4; ++i) {
        links[i] = TPageDepot_NewEventTarget(&fDepot, uintptr_t(30 + i), 0, 0);
        TPageEventTarget t = TPageDepot_ReadEventTarget(&fDepot, links[i]);
        t.fFlag = TOVA_EVENTTARGET_FOCUSABLE;
        t.fBoundRect = rects[i];
        t.fRefX = rects[i].fX;
        t.fRefY = rects[i].fY + rects[i].fHeight;
        TPageDepot_WriteEventTarget(&fDepot, links[i], t);
    }
    tova_pix ends[4];
    TPageDepot_BuildFocusOrders(&fDepot, 0, tova_false, ends);
    std::vector<tova_pix> order;
    for (tova_pix p = ends[0]; p; p = TPageDepot_ReadEventTarget(&fDepot, p).fNeighbor[TOVA_EVT_NEXT])
        order.push_back(p);
    EXPECT_EQ(order, (std::vector<tova_pix>{links[3], links[1], links[0], links[2]}));
}

// A target left out of a rebuilt order (a link that lost its address) keeps
// no links into it: removing it later cut the target made since between its
// old neighbours out of the order.
TEST_F(DepotEventTest, ATargetLeftOutOfTheOrdersKeepsNoLinksIntoThem)
{
    auto link = [&](uintptr_t node, int32_t top) {
        fTree.Add(node, 2);
        const tova_pix t = Target(node);
        TPageEventTarget r = TPageDepot_ReadEventTarget(&fDepot, t);
        r.fFlag = TOVA_EVENTTARGET_FOCUSABLE;
        r.fBoundRect = {10, top, 50, 20};
        r.fRefX = 10;
        TPageDepot_WriteEventTarget(&fDepot, t, r);
        return t;
    };
    auto order = [&](int32_t first, int32_t next) {
        std::vector<tova_pix> o;
        for (tova_pix p = fDepot.fFocusEnds[first]; p; p = TPageDepot_ReadEventTarget(&fDepot, p).fNeighbor[next])
            o.push_back(p);
        return o;
    };
    const tova_pix a = link(50, 0), b = link(51, 40), c = link(52, 80);
    TPageDepot_BuildFocusOrders(&fDepot, TOVA_FOCUSORDER_BOTH, tova_false, nullptr);
    TPageEventTarget rb = TPageDepot_ReadEventTarget(&fDepot, b);
    rb.fFlag &= ~TOVA_EVENTTARGET_FOCUSABLE;
    TPageDepot_WriteEventTarget(&fDepot, b, rb);
    const tova_pix d = link(53, 60);
    TPageDepot_BuildFocusOrders(&fDepot, TOVA_FOCUSORDER_BOTH, tova_false, nullptr);
    for (tova_pix n : TPageDepot_ReadEventTarget(&fDepot, b).fNeighbor) EXPECT_EQ(n, tova_pix_nil);
    TPageDepot_RemoveEventTarget(&fDepot, b);
    fTree.fNodes[51].fTarget = tova_pix_nil;
    EXPECT_EQ(order(0, TOVA_EVT_NEXT), (std::vector<tova_pix>{a, d, c}));
    EXPECT_EQ(order(1, TOVA_EVT_PREV), (std::vector<tova_pix>{c, d, a}));
    EXPECT_EQ(order(2, TOVA_EVT_NEXT_ALT), (std::vector<tova_pix>{a, c, d}));
}

// While a reload looks for the target nearest the saved source position, a
// tracking target that goes (its element made again by a late sheet) leaves
// the search open: the focus went to whatever target took its handle next.
TEST_F(DepotEventTest, ATrackingTargetThatGoesLeavesTheSearchOpen)
{
    TPageFocusState* state = TPageDepot_FocusState(fPane);
    ASSERT_NE(state, nullptr);
    fTree.Add(60, 2);
    const tova_pix tracked = Target(60);
    state->fSavedSource = 40;
    state->fTracking = tracked;
    state->fTrackingSource = 40;
    state->fTrackingFound = tova_true;
    TPageDepot_RemoveEventTarget(&fDepot, tracked);
    fTree.fNodes[60].fTarget = tova_pix_nil;
    EXPECT_EQ(state->fTracking, tova_pix_nil);
    EXPECT_EQ(state->fTrackingSource, -1);
    EXPECT_FALSE(state->fTrackingFound);
    EXPECT_EQ(state->fSavedSource, 40) << "the targets made from now on are weighed";
    // Another target going leaves the search as it is.
    state->fTracking = fTargets[3];
    TPageDepot_RemoveEventTarget(&fDepot, fTargets[1]);
    fTree.fNodes[1].fTarget = tova_pix_nil;
    EXPECT_EQ(state->fTracking, fTargets[3]);
    TPageDepot_ForgetFocusState(fPane);
}

TEST_F(DepotEventTest, NavigationSkipsHiddenTargetsAndViewOnlyOnesOutOfView)
{
    tova_pix ends[4];
    TPageDepot_BuildFocusOrders(&fDepot, 0, tova_false, ends);
    EXPECT_EQ(TPageDepot_NextFocusTarget(&fDepot, tova_pix_nil, TOVA_EVT_NEXT, 0, 0, nullptr, nullptr, nullptr),
              tova_pix_nil);  // nothing focusable yet
    for (tova_pix end : ends) EXPECT_EQ(end, tova_pix_nil);

    // A at the top, B hidden, C reachable only in view, D far down.
    const int32_t tops[4] = {0, 50, 100, 650};
    const uint32_t extra[4] = {0, 0, TOVA_EVENTTARGET_VIEWONLY, 0};
    tova_pix links[4];
    for (int32_t i = 0; i < 4; ++i) {
        const uintptr_t node = uintptr_t(40 + i);
        fTree.Add(node, 2);
        links[i] = Target(node);
        TPageEventTarget t = TPageDepot_ReadEventTarget(&fDepot, links[i]);
        t.fFlag = TOVA_EVENTTARGET_FOCUSABLE | extra[i];
        t.fBoundRect = {10, tops[i], 50, 20};
        t.fRefX = 10;
        TPageDepot_WriteEventTarget(&fDepot, links[i], t);
    }
    fTree.fNodes[41].fVisible = false;
    TPageDepot_BuildFocusOrders(&fDepot, 0, tova_false, ends);
    TRect view{0, 0, 200, 300};
    tova_bool in_view = tova_false;
    TRect bounds{};
    EXPECT_EQ(TPageDepot_NextFocusTarget(&fDepot, tova_pix_nil, TOVA_EVT_NEXT, 0, 0, &view, &in_view, &bounds),
              links[0]);
    EXPECT_TRUE(in_view);
    EXPECT_EQ(TPageDepot_NextFocusTarget(&fDepot, links[0], TOVA_EVT_NEXT, 0, 0, &view, &in_view, &bounds), links[2]);
    EXPECT_EQ(TPageDepot_NextFocusTarget(&fDepot, links[2], TOVA_EVT_NEXT, 0, 0, &view, &in_view, &bounds), links[3]);
    EXPECT_FALSE(in_view);  // reachable, but the view must scroll to it
    view.fY = 400;
    EXPECT_EQ(TPageDepot_NextFocusTarget(&fDepot, links[0], TOVA_EVT_NEXT, 0, 0, &view, &in_view, &bounds), links[3]);
    EXPECT_TRUE(in_view);
    EXPECT_EQ(bounds.fY, 650);
    EXPECT_EQ(TPageDepot_NextFocusTarget(&fDepot, tova_pix_nil, TOVA_EVT_PREV, 0, 0, &view, &in_view, &bounds),
              links[3]);
    EXPECT_EQ(TPageDepot_NextFocusTarget(&fDepot, links[3], TOVA_EVT_PREV, 0, 0, &view, &in_view, &bounds), links[0]);
}

TEST_F(DepotEventTest, FirstTabTargetHasTheSmallestPositiveIndexThatIsShown)
{
    const int32_t indexes[4] = {3, 2, 2, 0};
    tova_pix links[4];
    for (int32_t i = 0; i < 4; ++i) {
        const uintptr_t node = uintptr_t(50 + i);
        fTree.Add(node, 2);
        links[i] = Target(node);
        TPageEventTarget t = TPageDepot_ReadEventTarget(&fDepot, links[i]);
        t.fFlag = TOVA_EVENTTARGET_FOCUSABLE;
        t.fTabIndex = indexes[i];
        t.fBoundRect = {0, 10 * i, 10, 10};
        TPageDepot_WriteEventTarget(&fDepot, links[i], t);
    }
    fTree.fNodes[51].fVisible = false;
    const TRect view{0, 0, 100, 100};
    tova_bool in_view = tova_false;
    EXPECT_EQ(TPageDepot_FirstTabTarget(&fDepot, &view, &in_view, nullptr, tova_false), links[2]);
    EXPECT_TRUE(in_view);
    EXPECT_EQ(TPageDepot_FirstTabTarget(&fDepot, &view, &in_view, nullptr, tova_true), tova_pix_nil);
}

}  // namespace

// The focus ring follows the target's kind and what its boxes hold, with the
// class's widths W1 to W4 told apart (1, 2, 3, 4).
TEST_F(DepotEventTest, FocusRingsGoByKindAndLinksRingOnlyWhatStandsApartFromTheirText)
{
    for (int32_t i = 0; i < 4; ++i) fClass.fFocusRingWidths[i] = i + 1;
    struct Case {
        const char* fName;
        uint32_t fFlags;     // the page maker's bits
        uint32_t fBox;       // the box bits the layout gives
        uint32_t fFound;     // what the bounds met
        uint32_t fOptions;   // the class's option word
        int32_t fMode;
        int32_t fWidth;
        TRect fRect;
    };
    const TRect b{10, 20, 40, 30};      // the element's bounds
    const TRect block{8, 18, 100, 34};  // its block box
    const uint32_t link = TOVA_EVENTTARGET_LINK;
    const Case cases[] = {
        {"link text: its text is the mark", link, TOVA_EVENTTARGET_HASBOX, 0, 0x40, 1, 0, b},
        {"link text, ring rect", link, TOVA_EVENTTARGET_HASBOX, 0, 0x70, 2, 0, b},
        {"block link: W1 round the block", link, TOVA_EVENTTARGET_HASBOX | TOVA_EVENTTARGET_BLOCKBOX, 0, 0x40, 1, 1,
         block},
        {"block link, stored rect", link, TOVA_EVENTTARGET_HASBOX | TOVA_EVENTTARGET_BLOCKBOX, 0, 0x40, 0, 1, b},
        {"link with a tiny picture", link, TOVA_EVENTTARGET_HASBOX,
         TOVA_BOUNDS_FOUND_IMAGE | TOVA_BOUNDS_FOUND_SMALLIMAGE, 0, 2, 1, {9, 19, 42, 32}},
        {"link with a picture", link, TOVA_EVENTTARGET_HASBOX, TOVA_BOUNDS_FOUND_IMAGE, 0x70, 2, 0, b},
        {"link with an object, enabled", link, 0, TOVA_BOUNDS_FOUND_EMBED, 0x40, 2, 2, {8, 18, 44, 34}},
        {"link with an object, off", link, 0, TOVA_BOUNDS_FOUND_EMBED, 0, 2, 0, b},
        {"link with a control, enabled", link, 0, TOVA_BOUNDS_FOUND_INPUT, 0x10, 2, 3, {7, 17, 46, 36}},
        {"link with a frame, enabled", link, 0, TOVA_BOUNDS_FOUND_FRAME, 0x20, 2, 4, {6, 16, 48, 38}},
        {"control: W3", 0, TOVA_EVENTTARGET_HASBOX | TOVA_EVENTTARGET_CONTROL, 0, 0x40, 1, 3, b},
        {"image control: W1 inside the picture", 0,
         TOVA_EVENTTARGET_HASBOX | TOVA_EVENTTARGET_CONTROL | TOVA_EVENTTARGET_IMAGE, 0, 0x40, 1, 1, {11, 21, 38, 28}},
        {"frame: W4", 0, TOVA_EVENTTARGET_HASBOX | TOVA_EVENTTARGET_FRAME, 0, 0x40, 1, 4, b},
        {"object: W2", 0, TOVA_EVENTTARGET_HASBOX | TOVA_EVENTTARGET_EMBED, 0, 0x40, 1, 2, b},
        {"other box: W1", 0, TOVA_EVENTTARGET_HASBOX, 0, 0x40, 1, 1, b},
        {"no box: none", 0, 0, 0, 0x40, 1, 0, b},
    };
    const uintptr_t node = 70;
    fTree.Add(node, 2);
    const tova_pix target = Target(node);
    fTree.fBounds[node] = b;
    fTree.fBlocks[node] = block;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        TPageEventTarget t = TPageDepot_ReadEventTarget(&fDepot, target);
        t.fFlag = (t.fFlag & ~(TOVA_EVENTTARGET_LINK)) | TOVA_EVENTTARGET_FOCUSABLE | c.fFlags;
        TPageDepot_WriteEventTarget(&fDepot, target, t);
        fTree.fBoxFlags[node] = c.fBox;
        fTree.fFound[node] = c.fFound;
        fClass.fFlag = c.fOptions;
        ASSERT_EQ(TPageDepot_UpdateTargetBounds(&fDepot, target), 1);
        TRect rect{};
        int32_t width = -1;
        ASSERT_TRUE(TPageDepot_FocusTargetBoundsPix(&fDepot, target, &rect, &width, c.fMode));
        EXPECT_EQ(width, c.fWidth);
        EXPECT_TRUE(TRect_IsEqual(&rect, &c.fRect))
            << rect.fX << "," << rect.fY << " " << rect.fWidth << "x" << rect.fHeight;
    }

    // Values of the other kinds: an image entry W1, an item W2; nil and empty targets have none.
    TPageEventTarget image{};
    image.fType = 0;
    EXPECT_EQ(TPageDepot_FocusRingWidth(&fDepot, image), 1);
    image.fType = 1;
    EXPECT_EQ(TPageDepot_FocusRingWidth(&fDepot, image), 2);
    TRect rect{};
    int32_t width = 0;
    EXPECT_FALSE(TPageDepot_FocusTargetBoundsPix(&fDepot, tova_pix_nil, &rect, &width, 1));
    fTree.fBounds[node] = {0, 0, 0, 0};
    ASSERT_EQ(TPageDepot_UpdateTargetBounds(&fDepot, target), 1);
    EXPECT_FALSE(TPageDepot_FocusTargetBoundsPix(&fDepot, target, &rect, &width, 1));
}

// An AREA element's ring in the ring mode goes round the areas it gave the image.
TEST_F(DepotEventTest, AnAreaElementsRingCoversTheAreasMadeFromIt)
{
    const uintptr_t area_element = 71;
    fTree.Add(area_element, 2);
    const tova_pix own = Target(area_element);
    TPageEventTarget t = TPageDepot_ReadEventTarget(&fDepot, own);
    // As made: no box of its own, so empty.
    t.fFlag |= TOVA_EVENTTARGET_FOCUSABLE | TOVA_EVENTTARGET_LINK | TOVA_EVENTTARGET_AREA_ELEMENT;
    TPageDepot_WriteEventTarget(&fDepot, own, t);
    for (const TRect r : {TRect{10, 10, 5, 5}, TRect{30, 40, 10, 10}}) {
        const tova_pix area = TPageDepot_NewEventTarget(&fDepot, area_element, 0, TOVA_EVENTTARGET_MAPAREA);
        TPageEventTarget a = TPageDepot_ReadEventTarget(&fDepot, area);
        a.fFlag = uint32_t(TOVA_EVENTTARGET_FOCUSABLE) | TOVA_EVENTTARGET_MAPAREA;
        a.fBoundRect = r;
        TPageDepot_WriteEventTarget(&fDepot, area, a);
    }
    TRect rect{};
    int32_t width = 0;
    ASSERT_TRUE(TPageDepot_FocusTargetBoundsPix(&fDepot, own, &rect, &width, TOVA_FOCUSBOUNDS_RING));
    EXPECT_EQ(width, 1);
    const TRect expected{9, 9, 32, 42};
    EXPECT_TRUE(TRect_IsEqual(&rect, &expected)) << rect.fX << "," << rect.fY << " " << rect.fWidth << "x"
                                                 << rect.fHeight;
}

// An image shown at twice its natural size gets its areas scaled to where it
// shows them, made again at each bounds update, directly before its target.
TEST_F(DepotEventTest, AreaTargetsAreScaledToTheShownImageMadeAgainEachUpdateAndMovedByARestyle)
{
    const uintptr_t image_node = 80, area_node = 81;
    fTree.Add(image_node, 2);
    fTree.Add(area_node, 2);
    const tova_pix image = Target(image_node);
    (void)Target(area_node);
    const tova_pix map = TPageDepot_NewMap(&fDepot, "m", 1, 82);
    ASSERT_NE(map, tova_pix_nil);
    ASSERT_NE(TPageDepot_NewMapArea(&fDepot, map, area_node, "rect", 4, "10,5,20,15", 10, tova_true, tova_false),
              tova_pix_nil);
    ASSERT_NE(TPageDepot_SetUsemap(&fDepot, image, "m", 1), tova_pix_nil);
    fTree.fBounds[image_node] = {100, 50, 80, 40};
    fTree.fImageSizes[image_node] = {40, 20, 80, 40};
    for (int32_t pass = 0; pass < 2; ++pass) {
        TPageDepot_UpdateAllBounds(&fDepot);
        const tova_pix area = TTree_Prev(&fDepot.fTree, image);
        ASSERT_NE(area, tova_pix_nil);
        const TPageEventTarget t = TPageDepot_ReadEventTarget(&fDepot, area);
        ASSERT_TRUE(t.fFlag & TOVA_EVENTTARGET_MAPAREA);
        const TRect expected{120, 60, 20, 20};
        EXPECT_TRUE(TRect_IsEqual(&t.fBoundRect, &expected))
            << t.fBoundRect.fX << "," << t.fBoundRect.fY << " " << t.fBoundRect.fWidth << "x" << t.fBoundRect.fHeight;
        EXPECT_EQ(t.fRefY, 80);
        EXPECT_FALSE(TPageDepot_ReadEventTarget(&fDepot, TTree_Prev(&fDepot.fTree, area)).fFlag &
                     TOVA_EVENTTARGET_MAPAREA)
            << "one area target, not one more each pass";
        EXPECT_EQ(fDepot.fFocusEnds[0], area) << "the area stands in the order for the image";
    }
    // A restyle that moves the picture moves its areas with it, and a link
    // target by its new bounds; neither is made again.
    const tova_pix area = TTree_Prev(&fDepot.fTree, image);
    const uintptr_t link_node = 83;
    fTree.Add(link_node, 2);
    const tova_pix link = Target(link_node);
    TPageEventTarget l = TPageDepot_ReadEventTarget(&fDepot, link);
    l.fFlag |= TOVA_EVENTTARGET_FOCUSABLE;
    TPageDepot_WriteEventTarget(&fDepot, link, l);
    fTree.fBounds[link_node] = {5, 200, 30, 10};
    fTree.fBounds[image_node] = {110, 40, 80, 40};
    TPageDepot_UpdateFocusTargetBounds(&fDepot);
    EXPECT_EQ(TTree_Prev(&fDepot.fTree, image), area);
    const TRect moved{130, 50, 20, 20};
    const TPageEventTarget t = TPageDepot_ReadEventTarget(&fDepot, area);
    EXPECT_TRUE(TRect_IsEqual(&t.fBoundRect, &moved));
    EXPECT_EQ(t.fRefY, 70);
    const TRect link_bounds{5, 200, 30, 10};
    const TRect link_now = TPageDepot_ReadEventTarget(&fDepot, link).fBoundRect;
    EXPECT_TRUE(TRect_IsEqual(&link_now, &link_bounds));
}
