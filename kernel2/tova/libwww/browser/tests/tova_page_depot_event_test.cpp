// The page depot's event targets, listeners and the dispatch of page events.
#include <cstdio>
#include <string>
#include <vector>

#include "tova/libwww/browser/tests/page_depot_layout_fake.h"

#include "kernel/generation.h"

using namespace page_depot_fake;

namespace {

// What the callback listeners saw: "name phase".
std::vector<std::string> gCalls;
// Suspensions a callback asks for before it finishes.
int32_t gSuspendsLeft = 0;

// The listener base comes first, so the depot can treat the item as a plain TDepotListener while
// the callbacks read the name behind it. The item must be created with the full size of this
// struct.
struct NamedListener {
    TDepotListener fBase;
    char fName[8];
};

// The listener argument gives the base part, so the name is read through the handle instead. The
// logged phase is 1 on the way down to the target, 2 at the target and 3 on the way up.
void LogCall(TPageDepot* depot, tova_pix handle, TDepotListener*, void* event)
{
    NamedListener own;
    DepotItem_Read(depot, handle, &own);
    gCalls.push_back(std::string(own.fName) + " " + std::to_string(static_cast<TPageDepotEvent*>(event)->fPhase));
}

// It logs before it suspends, so each repeated run leaves an entry of its own. With gSuspendsLeft
// at 1 the first run suspends and the second one finishes.
void SuspendingCall(TPageDepot* depot, tova_pix handle, TDepotListener* listener, void* event)
{
    LogCall(depot, handle, listener, event);
    if (gSuspendsLeft > 0) {
        --gSuspendsLeft;
        listener->fListenerFlag |= TOVA_LISTENER_SUSPENDED;
    }
}

// An event refers to its type by pointer, and a suspended click is still queued after Click()
// returns, so these types live at namespace scope.
const TPageEventType kClick{TOVA_PAGEEVENT_CLICK, "click"};
const TPageEventType kActivate{TOVA_PAGEEVENT_ACTIVATE, "activate"};

// Tests build a small element tree, chain listeners to its event targets and queue an event.
// Dispatch starts inside the queueing call; what a suspended listener or an unfinished default
// action leaves over is taken up by TPageDepot_Progress. The results are read from gCalls, from
// the fake layout's records and from the event queue, which is empty once an event has ended.
class PageEventTest : public DepotPageTest {
protected:
    void SetUp() override
    {
        DepotPageTest::SetUp();
        gCalls.clear();
        gSuspendsLeft = 0;
    }
    tova_pix Callback(tova_pix target, const char* name, uint16_t flags = 0, TDepotListenerProc proc = LogCall)
    {
        // The mask covers click and activate, so these listeners also hear the activation that a
        // link handles. A test can thus tell a stopped event from one the listener did not ask
        // for.
        const tova_pix pix = TPageDepot_NewCallbackListener(fDepot, (1u << TOVA_PAGEEVENT_CLICK) | (1u << TOVA_PAGEEVENT_ACTIVATE), flags, proc, nullptr,
                                                           int32_t(sizeof(NamedListener)));
        NamedListener own;
        // The item is read before it is written back, because the base part was filled in when the
        // listener was made and a fresh struct would wipe it. The name is cut to seven characters
        // and a terminator.
        DepotItem_Read(fDepot, pix, &own);
        std::snprintf(own.fName, sizeof own.fName, "%s", name);
        DepotItem_Write(fDepot, pix, &own);
        TPageDepot_ChainEventTarget(fDepot, target, pix);
        return pix;
    }
    tova_pix Link(tova_pix target, const char* url, const char* name = nullptr)
    {
        const TFixedString u = FixedString_NewCS(url);
        // The frame name is optional; without one the handle stays nil and there is nothing to
        // delete afterwards.
        const TFixedString n = name ? FixedString_NewCS(name) : tova_handle_nil;
        const tova_pix pix = TPageDepot_NewLinkListener(fDepot, u, n);
        TFixedString_Delete(u);
        if (n)
            TFixedString_Delete(n);
        TPageDepot_ChainEventTarget(fDepot, target, pix);
        return pix;
    }
    // A click, or with `activate` the activation a click on a link makes.
    void Click(tova_pix item, intptr_t x = 0, intptr_t y = 0, bool activate = false)
    {
        TPageDepotEvent event{};
        event.fType = activate ? &kActivate : &kClick;
        // This is the element's number, such as kLink, and not the event target handle that
        // Element() returns; the depot finds the target from the element.
        event.fTargetItem = item;
        event.fFlags = TOVA_PAGEEVENT_FLAG_BUBBLES;
        // The point matters to the server map listener, which puts it into the URL it loads.
        event.fData[2] = x;
        event.fData[3] = y;
        ASSERT_TRUE(TPageDepot_QueueEvent(fDepot, &event));
    }
};

// document > body > div > a
constexpr tova_pix kBody = 5002, kDiv = 5003, kLink = 5004;

TEST_F(PageEventTest, ALinkStopsTheClickBeforeTheDivsHandlerAndTheDefaultActionRuns)
{
    Element(kBody, kDocument);
    const tova_pix div = Element(kDiv, kBody);
    const tova_pix link = Element(kLink, kDiv);
    Callback(div, "div");
    Link(link, "next.html");
    // The div's callback listens for activate too, so its empty log shows that the link ended the
    // walk. The default action is not suppressed by that and still runs once.
    Click(kLink, 0, 0, true);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(gFake.default_actions, 1);
    EXPECT_EQ(Loads(), std::vector<std::string>{"http://p.example/dir/next.html"});
    EXPECT_EQ(TTree_FirstChild(&fDepot->fTree, fDepot->fEventQueueRoot), tova_pix_nil);
    // The link makes its target focusable.
    EXPECT_TRUE(Flags(link) & TOVA_EVENTTARGET_FOCUSABLE);
    // The div has a callback listener, which does not make a target focusable; the link listener
    // on the other element does.
    EXPECT_FALSE(Flags(div) & TOVA_EVENTTARGET_FOCUSABLE);
}

// The oldest handsets end a click on a radio button or a check box there,
// as a link ends one; the master lets it bubble on to the div.
TEST_F(PageEventTest, TheOldestBuildsFormControlsStopTheClick)
{
    TKernelGeneration oldest{};
    oldest.fDepotOldest = true;
    Element(kBody, kDocument);
    const tova_pix div = Element(kDiv, kBody);
    Callback(div, "div");
    const struct {
        const char* name;
        tova_pix item;
        tova_pix (*make)(TPageDepot*, intptr_t);
    } controls[] = {{"radio", 5010, TPageDepot_NewRadioListener}, {"check box", 5011, TPageDepot_NewCheckboxListener}};
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        // Each control is chained once and then clicked under both generations, so the difference
        // arises when the event is dispatched and not when the listener is made.
        TPageDepot_ChainEventTarget(fDepot, Element(c.item, kDiv), c.make(fDepot, 7));
        for (const bool as_oldest : {false, true}) {
            const TKernelGeneration master{};
            // Local to the loop body, so each click has its own generation in place and the next
            // one starts afresh.
            TKernelGenerationStandIn generation(as_oldest ? oldest : master);
            gCalls.clear();
            Click(c.item);
            // The div's callback is the witness: it is silent for the oldest generation and called
            // for the master.
            EXPECT_EQ(gCalls.empty(), as_oldest);
        }
    }
}

TEST_F(PageEventTest, WithOneCaptureListenerEveryEventWalksDownFromTheDocument)
{
    const tova_pix body = Element(kBody, kDocument);
    const tova_pix div = Element(kDiv, kBody);
    const tova_pix link = Element(kLink, kDiv);
    // The body gets two listeners, this one for the way down and "bubble" for the way up. They are
    // logged first and last although both sit on the same target.
    Callback(body, "body", TOVA_LISTENER_CAPTURE);
    Callback(div, "div");
    Callback(link, "link");
    Callback(body, "bubble");
    EXPECT_TRUE(fDepot->fFlag & TOVA_DEPOT_HAS_CAPTURE);
    Click(kLink);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"body 1", "link 2", "div 3", "bubble 3"}));
    // An event that does not bubble ends at its target.
    gCalls.clear();
    // Built by hand because Click() sets the bubbling flag. The walk down to the target happens
    // all the same, so "body 1" is still seen, but "div 3" and "bubble 3" are not.
    TPageDepotEvent event{};
    event.fType = &kClick;
    event.fTargetItem = kLink;
    ASSERT_TRUE(TPageDepot_QueueEvent(fDepot, &event));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"body 1", "link 2"}));
}

TEST_F(PageEventTest, ASuspendedHandlerRunsAgainInTheNextStepBeforeTheLaterListeners)
{
    Element(kBody, kDocument);
    const tova_pix link = Element(kLink, kBody);
    Callback(link, "first", 0, SuspendingCall);
    Callback(link, "second");
    // One suspension: the click logs "first 2" and stops there, with "second" held back. The
    // progress step runs "first" again, which now finishes, and then goes on to "second".
    gSuspendsLeft = 1;
    Click(kLink);
    EXPECT_EQ(gCalls, std::vector<std::string>{"first 2"});
    EXPECT_EQ(TPageDepot_Progress(fDepot, tova_false), TOVA_DEPOT_NO_WAIT);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"first 2", "first 2", "second 2"}));
    // The default action waits until the listeners have finished, so the interrupted dispatch does
    // not make it run twice.
    EXPECT_EQ(gFake.default_actions, 1);
}

TEST_F(PageEventTest, StopAndPreventFlagsOfAListenerEndTheWalkAndMarkTheEvent)
{
    Element(kBody, kDocument);
    const tova_pix div = Element(kDiv, kBody);
    const tova_pix link = Element(kLink, kDiv);
    // The flags sit on the listener itself; its callback merely logs. Stopping ends the walk
    // between targets, not among the listeners of one target.
    Callback(link, "link", TOVA_LISTENER_STOP | TOVA_LISTENER_PREVENT);
    Callback(link, "again");
    Callback(div, "div");
    Click(kLink);
    // The target's listeners all run; the walk stops after the target.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"link 2", "again 2"}));
    // An inactive listener takes no part, and a target without events is passed by.
    gCalls.clear();
    TDepotEventTarget t = TPageDepot_ReadEventTarget(fDepot, link);
    // With its target passed by, the link's stop flag has no effect, and the click reaches the
    // div. The phase there is still 3, since the link remains the event's target.
    t.fEventTargetFlag |= TOVA_EVENTTARGET_NO_EVENTS;
    TPageDepot_WriteEventTarget(fDepot, link, &t);
    Click(kLink);
    EXPECT_EQ(gCalls, std::vector<std::string>{"div 3"});
}

TEST_F(PageEventTest, AServerMapClickSendsThePointInTheImagesOwnPixels)
{
    Element(kBody, kDocument);
    const tova_pix image = Element(kLink, kBody);
    // The image is shown at 200 by 100 and is 100 by 50 of its own, so the point 10,20 becomes
    // 10*100/200 = 5 and 20*50/100 = 10.
    gFake.items[kLink].shown[0] = 200;
    gFake.items[kLink].shown[1] = 100;
    gFake.items[kLink].own[0] = 100;
    gFake.items[kLink].own[1] = 50;
    const TFixedString url = FixedString_NewCS("/map.cgi");
    TPageDepot_ChainEventTarget(fDepot, image, TPageDepot_NewIsmapListener(fDepot, url, tova_handle_nil));
    TFixedString_Delete(url);
    Click(kLink, 10, 20, true);
    // This magnification halves the point once more: 5 becomes 2 with the fraction dropped, and 10
    // becomes 5.
    fRoot->fSettings.fMag = 512;  // a magnified page: the point is undone by it too
    Click(kLink, 10, 20, true);
    // An image of one pixel shown at one is no size unknown.
    fRoot->fSettings.fMag = TOVA_MAG_ONE;
    // Shown at one pixel and three of its own, the point 1,1 scales to 3,3. A size of 1 must
    // therefore not be taken for a missing one.
    gFake.items[kLink].shown[0] = gFake.items[kLink].shown[1] = 1;
    gFake.items[kLink].own[0] = gFake.items[kLink].own[1] = 3;
    Click(kLink, 1, 1, true);
    // The width alone is unknown, and each axis is treated by itself: x stays 7 while y is still
    // scaled from 1 to 3.
    gFake.items[kLink].shown[0] = 0;  // unknown: the click's own pixels
    Click(kLink, 7, 1, true);
    EXPECT_EQ(Loads(), (std::vector<std::string>{"http://p.example/map.cgi?5,10", "http://p.example/map.cgi?2,5",
                                                 "http://p.example/map.cgi?3,3", "http://p.example/map.cgi?7,3"}));
}

// One event sent to one target: its flags before and after, and whether the change is visible
// enough to be drawn again.
struct StateCase {
    int32_t event;
    uint32_t before;
    uint32_t after;
    bool redrawn;
};

class StateRestyleTest : public PageEventTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(StateRestyleTest, AStateEventSetsTheTargetsStateAndRedrawsIt)
{
    const StateCase& c = GetParam();
    Element(kBody, kDocument);
    const tova_pix target = Element(kLink, kBody, true, c.before);
    Place(target, 10, 10);
    // The listener observes events of each kind, and its state mask is 0, so the cases rest on the
    // target's flags alone.
    TPageDepot_ChainEventTarget(fDepot, target, TPageDepot_NewObserveStateListener(fDepot, ~0u, 0));
    const TPageEventType type{c.event, "state"};
    TPageDepotEvent event{};
    event.fType = &type;
    event.fTargetItem = kLink;
    // Counted before the event, because building and placing the element may already have
    // repainted; a rise above this number is what counts.
    const int32_t repaints = browser_display_test::Calls("repaint");
    ASSERT_TRUE(TPageDepot_QueueEvent(fDepot, &event));
    EXPECT_EQ(Flags(target), c.after);
    EXPECT_EQ(browser_display_test::Calls("repaint") > repaints, c.redrawn);
}

constexpr uint32_t kButton = TOVA_PAGEEVENT_TARGET_BUTTON;
constexpr uint32_t kPressed = TOVA_EVENTTARGET_PRESSED;

// Pressing works for buttons alone: without the button flag a mouse-down changes nothing and draws
// nothing. Mouse-out clears hover and pressed together, but for a button the loss of hover alone
// is not redrawn, while a target that is no button is. Blur takes the activated state away along
// with the focus.
INSTANTIATE_TEST_SUITE_P(
    Events, StateRestyleTest,
    ::testing::Values(StateCase{TOVA_PAGEEVENT_ACTIVATE, 0, TOVA_EVENTTARGET_ACTIVATED, true},
                      StateCase{TOVA_PAGEEVENT_MOUSEDOWN, kButton, kButton | kPressed, true},
                      StateCase{TOVA_PAGEEVENT_MOUSEDOWN, 0, 0, false},
                      StateCase{TOVA_PAGEEVENT_MOUSEUP, kButton | kPressed, kButton, true},
                      StateCase{TOVA_PAGEEVENT_MOUSEOVER, 0, TOVA_EVENTTARGET_HOVER, true},
                      StateCase{TOVA_PAGEEVENT_MOUSEOUT, TOVA_EVENTTARGET_HOVER, 0, true},
                      StateCase{TOVA_PAGEEVENT_MOUSEOUT, kButton | kPressed | TOVA_EVENTTARGET_HOVER, kButton, true},
                      StateCase{TOVA_PAGEEVENT_MOUSEOUT, kButton | TOVA_EVENTTARGET_HOVER, kButton, false},
                      StateCase{TOVA_PAGEEVENT_FOCUS, 0, TOVA_EVENTTARGET_FOCUSED, true},
                      StateCase{TOVA_PAGEEVENT_BLUR, TOVA_EVENTTARGET_FOCUSED | TOVA_EVENTTARGET_ACTIVATED, 0, true}));

TEST_F(PageEventTest, TheStateWordFollowsTheTargetFlags)
{
    // The two words share no bit: 0xA is binary 001010 and 0x34 is 110100. A flag that landed in a
    // place belonging to the other group would show.
    EXPECT_EQ(TPageDepot_TargetStateWord(TOVA_EVENTTARGET_LINK | TOVA_EVENTTARGET_HOVER), 0xAu);
    EXPECT_EQ(TPageDepot_TargetStateWord(TOVA_EVENTTARGET_VISITED_LINK | TOVA_EVENTTARGET_ACTIVATED |
                                         TOVA_EVENTTARGET_FOCUSED),
              0x34u);
}

TEST_F(PageEventTest, ChainingMarksTheTargetAndTheDepot)
{
    const tova_pix image = Element(kLink, kDocument);
    TPageDepot_ChainEventTarget(fDepot, image, TPageDepot_NewUsemapListener(fDepot, "m", 1));
    // Both bits are masked in, so the comparison also proves that a client-side map, unlike a
    // link, leaves its target not focusable.
    EXPECT_EQ(Flags(image) & (TOVA_EVENTTARGET_HAS_MAP | TOVA_EVENTTARGET_FOCUSABLE), TOVA_EVENTTARGET_HAS_MAP);
    // Set between the two listeners: the depot's flag is passed on to a target at the moment a
    // listener is chained to it.
    fDepot->fFlag |= TOVA_DEPOT_TARGETS_UNCHAINED;
    const tova_pix label = TPageDepot_NewLabelListener(fDepot, "", 0);
    TPageDepot_ChainEventTarget(fDepot, image, label);
    EXPECT_TRUE(Flags(image) & TOVA_EVENTTARGET_UNCHAINED);
    EXPECT_EQ(TPageDepot_ReadListener(fDepot, label).fValue1, 0);  // a label without a "for" name
    // Only event targets take listeners.
    const TDepotFocusEntry entry{{TOVA_PAGEFOCUSTARGET_TYPE_FOCUSENTRY}, 1, 2, 0};
    const tova_pix other = DepotItem_Append(fDepot, fDepot->fFocusEntryRoot, &entry);
    // Set up before the call it watches, so that the failed assertion is recorded and can be asked
    // for.
    TovaExpectAsserts asserts;
    TPageDepot_ChainEventTarget(fDepot, other, TPageDepot_NewRadioListener(fDepot, 7));
    EXPECT_TRUE(asserts.Saw("TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET"));
}

TEST_F(PageEventTest, ListenersAreFoundByTypeAndMaskAmongTheActiveOnes)
{
    const tova_pix target = Element(kLink, kDocument);
    // It has the type and mask of the hover listener and is chained ahead of it, so a search that
    // did not skip inactive listeners would return this one.
    const tova_pix inactive = TPageDepot_NewObserveStateListener(fDepot, 0x40, 1);
    TDepotListener l = TPageDepot_ReadListener(fDepot, inactive);
    l.fListenerFlag |= TOVA_LISTENER_INACTIVE;
    DepotItem_Write(fDepot, inactive, &l);
    TPageDepot_ChainEventTarget(fDepot, target, inactive);
    const tova_pix hover = TPageDepot_NewObserveStateListener(fDepot, 0x40, 2);
    const tova_pix focus = TPageDepot_NewObserveStateListener(fDepot, 1u << 17, 4);
    TPageDepot_ChainEventTarget(fDepot, target, hover);
    TPageDepot_ChainEventTarget(fDepot, target, focus);
    EXPECT_EQ(TPageDepot_FirstListenerOfType(fDepot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_OBSERVESTATE),
              hover);
    // The third argument is the listener to continue after. Passing the last result on steps
    // through the listeners of one type.
    EXPECT_EQ(TPageDepot_FirstListenerOfType(fDepot, target, hover, TOVA_PAGEEVENT_LISTENER_TYPE_OBSERVESTATE), focus);
    // The hover listener comes first but has mask 0x40, which shares nothing with bit 17, so the
    // search goes on to the focus one. A full mask does not help when the type is absent.
    EXPECT_EQ(TPageDepot_FindListenerByMask(fDepot, target, TOVA_PAGEEVENT_LISTENER_TYPE_OBSERVESTATE, 1u << 17), focus);
    EXPECT_EQ(TPageDepot_FindListenerByMask(fDepot, target, TOVA_PAGEEVENT_LISTENER_TYPE_SRC, ~0u), tova_pix_nil);
    EXPECT_EQ(TPageDepot_EventTargetOfElement(fDepot, kLink), target);
    EXPECT_EQ(std::string(TPageDepot_ReadListener(fDepot, focus).fName), "OBSERVESTATE");
}

TEST_F(PageEventTest, ListenersMadeWithoutMemoryHoldNothing)
{
    const TFixedString url = FixedString_NewCS("http://p.example/x");
    const tova_pix target = Element(kLink, kDocument);
    // Each listener made goes under the target, whose tidy releases what it holds.
    const auto chained = [&](tova_pix listener) {
        // A listener that could not be made is nil and must not be chained; the nil result also
        // tells the helper that this attempt failed.
        if (listener)
            TPageDepot_ChainEventTarget(fDepot, target, listener);
        return listener != tova_pix_nil;
    };
    // A link listener holds two strings here, so memory can run out after the first was taken.
    // There is nothing to check after each failure; a string left behind shows when the memory
    // test ends.
    Tova2FailEachAllocation([&] { return chained(TPageDepot_NewLinkListener(fDepot, url, url)); }, [] {});
    Tova2FailEachAllocation([&] { return chained(TPageDepot_NewUsemapListener(fDepot, "map", 3)); }, [] {});
    // Kept apart from the calls above because an event target is no listener and is not chained.
    Tova2FailEachAllocation([&] { return TPageDepot_NewEventTarget(fDepot, 1, 1, 0) != tova_pix_nil; }, [] {});
    TFixedString_Delete(url);
}

TEST_F(PageEventTest, AnEventQueuedWithoutMemoryIsRefusedAndLeavesNothing)
{
    Element(kBody, kDocument);
    const tova_pix link = Element(kLink, kBody);
    Callback(link, "first", 0, SuspendingCall);
    // If the listener finished, the queue would be empty after each attempt anyway and the check
    // below would prove nothing.
    gSuspendsLeft = 1000;  // every event stays queued
    Tova2FailEachAllocation(
        [&] {
            TPageDepotEvent event{};
            event.fType = &kClick;
            event.fTargetItem = kLink;
            // A result of 0 means the event was refused. The queue must then be empty, with no
            // entry left half made.
            return TPageDepot_QueueEvent(fDepot, &event) != 0;
        },
        [&] { EXPECT_EQ(TTree_FirstChild(&fDepot->fTree, fDepot->fEventQueueRoot), tova_pix_nil); });
}

TEST_F(PageEventTest, TidyReleasesWhatListenersHold)
{
    // Static because the release procedure captures nothing. It is set to 0 separately, as the
    // initializer runs just once when the test is repeated in one process.
    static int32_t released = 0;
    released = 0;
    const tova_pix target = Element(kLink, kDocument);
    Link(target, "http://p.example/a", "frame");
    // The event mask is 0, so this listener hears nothing, and its release procedure must be
    // called nevertheless.
    TPageDepot_ChainEventTarget(
        fDepot, target,
        TPageDepot_NewCallbackListener(fDepot, 0, 0, LogCall, [](TPageDepot*, tova_pix, TDepotListener*) { ++released; },
                                       0));
    // Tidied here and not left to the fixture, so that the count can be read while the test still
    // runs.
    TPageDepot_Tidy(fDepot, tova_false);
    EXPECT_EQ(released, 1);
    // What the link held went with it: the memory test's end finds no string left.
}

TEST_F(PageEventTest, AnEventQueuedBehindAnotherWaitsForTheProgressStep)
{
    Element(kBody, kDocument);
    const tova_pix link = Element(kLink, kBody);
    Callback(link, "first", 0, SuspendingCall);
    gSuspendsLeft = 1;
    Click(kLink);
    // The first click is suspended, so this one is queued behind it and adds nothing to the log.
    // The progress step then finishes the first click and runs the second, which makes three
    // entries.
    Click(kLink);
    EXPECT_EQ(gCalls, std::vector<std::string>{"first 2"});
    TPageDepot_Progress(fDepot, tova_false);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"first 2", "first 2", "first 2"}));
    // A default action that is not finished keeps the event for the next step.
    gFake.default_result = 0;
    Click(kLink);
    EXPECT_NE(TTree_FirstChild(&fDepot->fTree, fDepot->fEventQueueRoot), tova_pix_nil);
    gFake.default_result = 1;
    TPageDepot_Progress(fDepot, tova_false);
    EXPECT_EQ(TTree_FirstChild(&fDepot->fTree, fDepot->fEventQueueRoot), tova_pix_nil);
}

TEST_F(PageEventTest, WithoutALayoutAnEventGoesStraightToItsEnd)
{
    const tova_pix target = Element(kLink, kDocument);
    Callback(target, "never");
    // Removed after the element is built. Without the layout the listener is not called, and the
    // event still leaves the queue instead of waiting there.
    gTova2DepotLayout = nullptr;
    Click(kLink);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(TTree_FirstChild(&fDepot->fTree, fDepot->fEventQueueRoot), tova_pix_nil);
}

TEST_F(PageEventTest, AScriptListenerHoldsItsTextUntilItsHandlerIsCompiled)
{
    fBrowser.fDepotClass.fModuleCount = 0;  // a browser without its script engine module
    // The handler text starts at offset 12, after <a onclick=" and runs for 5 characters. A length
    // of 100 goes past the 19 characters of the text and is refused, as is a negative start.
    gFakePageText = "<a onclick=\"go(1)\">";
    gTova2DepotDocument = &kFakeTextDocument;
    const tova_pix target = Element(kLink, kDocument);
    EXPECT_EQ(TPageDepot_MakeScriptListener(fDepot, 0x8, 12, 100, 0), tova_pix_nil);  // past the text's end
    EXPECT_EQ(TPageDepot_MakeScriptListener(fDepot, 0x8, -1, 2, 0), tova_pix_nil);
    const tova_pix script = TPageDepot_MakeScriptListener(fDepot, 0x8, 12, 5, 0);
    ASSERT_NE(script, tova_pix_nil);
    TPageDepot_ChainEventTarget(fDepot, target, script);
    const TDepotListener l = TPageDepot_ReadListener(fDepot, script);
    EXPECT_EQ(l.fEventListenerType, TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT);
    // Until the handler is compiled, fValue1 is the handle of the held text. Afterwards the same
    // field carries the handler's pointer, so its meaning depends on the listener's state.
    const TString text{uint32_t(l.fValue1)};
    const char* held = static_cast<const char*>(tova2::tova_std_vhandle_lock(text));
    EXPECT_EQ(std::string(held, 5), "go(1)");
    tova2::tova_std_vhandle_unlock(text);
    // Compiled, the text goes; without a script module releasing the handler is reported.
    static int handler;
    TPageDepot_SetScriptListenerProc(fDepot, script, &handler);
    EXPECT_EQ(TPageDepot_ReadListener(fDepot, script).fValue1, reinterpret_cast<intptr_t>(&handler));
    // Placed after the steps that must succeed, so the assertion it sees comes from the tidy,
    // which has a compiled handler to release and no module to do it.
    TovaExpectAsserts asserts;
    TPageDepot_Tidy(fDepot, tova_false);
    EXPECT_TRUE(asserts.Saw("tova_false"));
    gTova2DepotDocument = nullptr;
}

// The element styles of the page: which edits changed the style, and the
// decorations set.
struct StyleLog {
    bool changes = true;
    bool has_rules = true;
    std::vector<int32_t> decorations;
};
StyleLog gStyle;

const TDepotStyleProcs kStyle{
    .fRestyle = [](TPageDepot*, tova_pix, uint32_t, uint32_t) -> tova_bool { return gStyle.changes; },
    .fSetTextDecoration = [](TPageDepot*, tova_pix, int32_t value) -> tova_bool {
        gStyle.decorations.push_back(value);
        return tova_true;
    },
    .fHasStateRules = [](TPageDepot*, uint32_t, int32_t pseudo) -> tova_bool { return gStyle.has_rules && pseudo == 5; },
};

struct RestyleCase {
    const char* name;
    uint32_t flags;      // the target's before the focus event
    uint32_t mask;       // the listener's state mask
    bool changes;        // the element's edit changed the style
    bool has_rules;      // the dictionary has rules for the mask
    bool visited;        // the class's link-state procedure answers
    std::vector<int32_t> decorations;
    bool redrawn;        // the element is redrawn
};

class FocusRestyleTest : public PageEventTest, public ::testing::WithParamInterface<RestyleCase> {
protected:
    // The style table is global and the link-state procedure belongs to the browser's class, so
    // both are put back before the base teardown runs.
    void TearDown() override
    {
        gTova2DepotStyle = nullptr;
        fBrowser.fDepotClass.fLinkState = fSavedLinkState;
        PageEventTest::TearDown();
    }
    TPageDepotLinkStateProc fSavedLinkState = nullptr;
};

// The link-state procedure captures nothing, so the case's answer reaches it through this global.
bool gVisited = false;

TEST_P(FocusRestyleTest, AFocusedLinkTakesItsDecorationFromItsState)
{
    const RestyleCase& c = GetParam();
    // Starts from a fresh log, as gStyle keeps the decorations of the case before.
    gStyle = StyleLog{};
    gStyle.changes = c.changes;
    gStyle.has_rules = c.has_rules;
    gVisited = c.visited;
    gTova2DepotStyle = &kStyle;
    fSavedLinkState = fBrowser.fDepotClass.fLinkState;
    fBrowser.fDepotClass.fLinkState = [](TPageDepot*, TFixedString) -> tova_bool { return gVisited; };
    Element(kBody, kDocument);
    const tova_pix target = Element(kLink, kBody, true, c.flags);
    Place(target, 0, 0);
    Link(target, "a.html");
    // The first mask lets the listener observe events of each kind; the second is the state mask
    // under test, for which style rules are looked up.
    TPageDepot_ChainEventTarget(fDepot, target, TPageDepot_NewObserveStateListener(fDepot, ~0u, c.mask));
    const TPageEventType focus{TOVA_PAGEEVENT_FOCUS, "focus"};
    TPageDepotEvent event{};
    event.fType = &focus;
    event.fTargetItem = kLink;
    ASSERT_TRUE(TPageDepot_QueueEvent(fDepot, &event));
    EXPECT_EQ(gStyle.decorations, c.decorations);
    EXPECT_EQ(!gFake.redrawn.empty(), c.redrawn);
}

constexpr uint32_t kLinkFlags = TOVA_EVENTTARGET_LINK;

// The decoration is 64 when the state mask is not 0, rules exist for it and the link is unvisited;
// if one of these fails it is 80. Where the edit changes no style, nothing is set or redrawn. A
// target that is no link is redrawn without any decoration.
INSTANTIATE_TEST_SUITE_P(
    States, FocusRestyleTest,
    ::testing::Values(RestyleCase{"a link with state rules", kLinkFlags, 0x20, true, true, false, {64}, true},
                      RestyleCase{"without rules for the mask", kLinkFlags, 0x20, true, false, false, {80}, true},
                      RestyleCase{"a visited one", kLinkFlags, 0x20, true, true, true, {80}, true},
                      RestyleCase{"a state mask 0", kLinkFlags, 0, true, true, false, {80}, true},
                      RestyleCase{"no change of style", kLinkFlags, 0x20, false, true, false, {}, false},
                      RestyleCase{"not a link: only redrawn", 0, 0x20, true, true, false, {}, true}));

}  // namespace
