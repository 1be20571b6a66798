// Tests of the UI event router: toolkit and browser routes, page events coming back, and next-event parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plate_test_support.h"
#include "tova/libplate/plcompo.h"
#include "tova/libsk/sk_browser_uievent.h"
#include "tova/libwww/browser/tova_browser_app.h"

namespace {

// A copy of the event's fields made while its handler runs, so they can be checked after the event
// is over. fNavi has to be read at that moment, since the parameters belong to one event and are
// released after it.
struct Handled {
    int32_t fKind;
    int32_t fTargetKind;
    uintptr_t fItem;
    uintptr_t fPageItem;
    intptr_t fNavi;
};
// The router's procedures are plain function pointers without a user value, so their results are
// collected in globals, which SetUp empties for each test.
std::vector<Handled> gHandled;
std::vector<intptr_t> gReleased;

int32_t Record(TUIEventHandler*, TUIEvent* e)
{
    gHandled.push_back({e->fKind, e->fTargetKind, e->fItem, e->fPageItem, TUIEvent_NaviParam(e)});
    return 1;  // not consumed, as the host's procedures answer
}
// Used as a filter: answering 0 keeps an event from the toolkit and sends it to the browser's
// handle procedure, unless an editing control claims it first.
int32_t Refuse(TUIEventHandler*, TUIEvent*) { return 0; }
int32_t BeginEdit(TPLPlate, void*) { return 1; }

class RouterTest : public PlateTest {
protected:
    void SetUp() override
    {
        PlateTest::SetUp();
        gHandled.clear();
        gReleased.clear();
        ASSERT_TRUE(TUIEventHandler_Initialize(&fRouter, &fBrowser));
        // Each kind gets the recording procedure, so an event that reaches the browser side leaves
        // an entry in gHandled whatever its kind. Tests then replace single kinds.
        for (int32_t kind = 0; kind < kUIEvent_KindCount; ++kind)
            ASSERT_TRUE(TUIEventHandler_SetAcceptHandleProcs(&fRouter, kind, TUIEventHandler_DefaultAccept, Record));
    }
    void TearDown() override
    {
        // Parameters still pending are dropped while the router is initialized, because their
        // release procedures are called with that router.
        TUIEventHandler_DropNextEventParams(&fRouter);
        TUIEventHandler_Finalize(&fRouter);
        PlateTest::TearDown();
    }
    // Plays the page's part: it wraps the root pane and the event, and returns the default
    // action's answer. In the table below that answer is 1 for a prevented event and 0 otherwise.
    int32_t PageEvent(int32_t type, uint32_t flags, uintptr_t element = 0, uintptr_t embed = 0,
                      TPageFocusTarget* target = nullptr)
    {
        TPageEventBag bag{&fWindow.fRootPane};
        TPageEvent event{};
        event.fType = type;
        event.fFlags = flags;
        event.fTarget = target;
        return TPageDepot_CallDefaultAction(&bag, &event, element, embed);
    }
    TUIEventHandler fRouter{};
};

TEST_F(RouterTest, AnEditingTextFieldTakesKeysEvenWhenTheFilterRefusesThem)
{
    TPWSGlobalContext_SetBeginEditProc(&fGlobal, BeginEdit, nullptr);
    const TPLPlate text = NewControl(0, {0, 0, 80, 20}, kPLPlate_Nil, 0x777);
    // Focus is given through the toolkit's slot, and with BeginEdit answering 1 the field starts
    // editing. The test means nothing without that state, hence the assertion that follows.
    Slot<void (*)(void*, void*)>(kAWSSlot_FocusControl)(PWS_PlateWord(fRoot), PWS_PlateWord(text));
    ASSERT_TRUE(TPLText_IsEditing(text));
    // With the filter refusing every key down, only the field's editing state can still bring the
    // key to the toolkit.
    ASSERT_TRUE(TUIEventHandler_SetFilterProc(&fRouter, kUIEvent_KeyDown, Refuse));
    gRecorder.Clear();
    (void)TUIEventHandler_KeyDown(&fRouter, &fWindowListener, 0x10041, 0);
    ASSERT_EQ(gRecorder.fCore.size(), 1u);
    EXPECT_EQ(gRecorder.fCore[0].fWhat, "input");  // the toolkit gave it to the field's page input
    EXPECT_TRUE(gHandled.empty());
}

TEST_F(RouterTest, EventsWithoutAPaneOrRefusedByTheFilterGoToTheBrowser)
{
    (void)TUIEventHandler_PointerDown(&fRouter, nullptr, 5, 5, 0, 0, 1);
    ASSERT_EQ(gHandled.size(), 1u);
    EXPECT_EQ(gHandled[0].fKind, kUIEvent_PointerDown);
    EXPECT_EQ(gHandled[0].fTargetKind, kUIEventTarget_None);

    // With the default filter the pane's pointer events go to the toolkit.
    gRecorder.Clear();
    (void)TUIEventHandler_PointerDown(&fRouter, &fRootListener, 5, 5, 0, 0, 1);
    // The count is still 1 from the event without a pane, so this one did not reach the browser.
    EXPECT_EQ(gHandled.size(), 1u);
    ASSERT_EQ(gRecorder.fCore.size(), 1u);
    EXPECT_EQ(gRecorder.fCore[0].fWhat, "pane");

    // The same event is sent again with only the filter changed, so the second record is due to
    // the refusal alone.
    ASSERT_TRUE(TUIEventHandler_SetFilterProc(&fRouter, kUIEvent_PointerDown, Refuse));
    (void)TUIEventHandler_PointerDown(&fRouter, &fRootListener, 5, 5, 0, 0, 1);
    ASSERT_EQ(gHandled.size(), 2u);
    EXPECT_EQ(gHandled[1].fTargetKind, kUIEventTarget_Pane);
    // kUIEvent_KindCount is one past the last kind and must be rejected as an index.
    EXPECT_FALSE(TUIEventHandler_SetFilterProc(&fRouter, kUIEvent_KindCount, Refuse));
}

TEST_F(RouterTest, PageEventsComeBackAsTheirKindsAndAPreventedDefaultIsNotHandled)
{
    TPageFocusTarget target{};
    // This value must come back as fPageItem when the event is aimed at the window or the pane.
    // For inputs and embeds fPageItem is 0 and fItem names the element or embed instead.
    target.fItem = 0x5150;
    // The default accept leaves page inputs and embeds to the page: accept
    // every click to see their targets.
    ASSERT_TRUE(TUIEventHandler_SetAcceptHandleProcs(&fRouter, kUIEvent_Click, TUIEventHandler_AcceptAlways, Record));
    struct Row {
        const char* fName;
        int32_t fType;
        uint32_t fFlags;
        uintptr_t fElement;
        uintptr_t fEmbed;
        int32_t fAnswer;
        int32_t fKind;  // -1: nothing handled
        int32_t fTargetKind;
        uintptr_t fItem;
        uintptr_t fPageItem;
    };
    // The click rows differ in two inputs. Without flag 0x100 the element 0x77 is ignored and the
    // pane is the target; with it the element becomes a page input; with an embed given as well,
    // the embed wins and fItem is 0x99, not 0x77. The rows flagged 0xA answer 1 and leave no
    // record.
    const Row rows[] = {
        {"keydown", TOVA_PAGEEVENT_TYPEID_KEYDOWN, 0, 0, 0, 0, kUIEvent_KeyDown, kUIEventTarget_Window, 0, 0x5150},
        {"keydown prevented", TOVA_PAGEEVENT_TYPEID_KEYDOWN, 0xA, 0, 0, 1, -1, 0, 0, 0},
        {"click", TOVA_PAGEEVENT_TYPEID_CLICK, 0, 0x77, 0, 0, kUIEvent_Click, kUIEventTarget_Pane, 0, 0x5150},
        {"click on an input", TOVA_PAGEEVENT_TYPEID_CLICK, 0x100, 0x77, 0, 0, kUIEvent_Click, kUIEventTarget_PageInput,
         0x77, 0},
        {"click on an embed", TOVA_PAGEEVENT_TYPEID_CLICK, 0x100, 0x77, 0x99, 0, kUIEvent_Click, kUIEventTarget_Embed,
         0x99, 0},
        {"load builds nothing", 12, 0, 0, 0, 0, -1, 0, 0, 0},
        {"prevented load", 12, 0xA, 0, 0, 1, -1, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        gHandled.clear();
        EXPECT_EQ(PageEvent(row.fType, row.fFlags, row.fElement, row.fEmbed, &target), row.fAnswer);
        if (row.fKind < 0) {
            EXPECT_TRUE(gHandled.empty());
            continue;
        }
        ASSERT_EQ(gHandled.size(), 1u);
        EXPECT_EQ(gHandled[0].fKind, row.fKind);
        EXPECT_EQ(gHandled[0].fTargetKind, row.fTargetKind);
        EXPECT_EQ(gHandled[0].fItem, row.fItem);
        EXPECT_EQ(gHandled[0].fPageItem, row.fPageItem);
    }
    // Page events never reach the toolkit: the default filter refuses them.
    TUIEvent fromPage{};
    // The event is otherwise all zero, so the flag alone must make the default filter refuse it.
    fromPage.fFlags = kUIEvent_FromPage;
    EXPECT_EQ(TUIEventHandler_DefaultFilter(&fRouter, &fromPage), 0);
}

// The router a released parameter names is the one its own browser keeps,
// however many browsers have routers.
TEST_F(RouterTest, AReleasedParameterNamesTheRouterOfItsBrowser)
{
    // The fixture's router is taken down and set up again after four others, so it is neither the
    // only router nor the first one when the parameter is released.
    TUIEventHandler_Finalize(&fRouter);
    // Both vectors get their full size at once and are never grown, because the routers and
    // browsers are handed over by address and a reallocation would move them.
    std::vector<TBrowser> others(4);
    std::vector<TUIEventHandler> routers(others.size());
    for (size_t i = 0; i < others.size(); ++i)
        ASSERT_TRUE(TUIEventHandler_Initialize(&routers[i], &others[i]));
    ASSERT_TRUE(TUIEventHandler_Initialize(&fRouter, &fBrowser));
    for (int32_t kind = 0; kind < kUIEvent_KindCount; ++kind)
        ASSERT_TRUE(TUIEventHandler_SetAcceptHandleProcs(&fRouter, kind, TUIEventHandler_DefaultAccept, Record));
    // Static because a lambda that is to become a plain function pointer cannot capture a local.
    // It is reset separately, as a static's initializer runs only once per process.
    static TUIEventHandler* gNamed;
    gNamed = nullptr;
    ASSERT_TRUE(TUIEventHandler_SetNextEventParam(&fRouter, "extra", 5, 44,
                                                  [](TUIEventHandler* router, intptr_t) { gNamed = router; }));
    TUIEventHandler_DropNextEventParams(&fRouter);
    EXPECT_EQ(gNamed, &fRouter);
    for (TUIEventHandler& router : routers)
        TUIEventHandler_Finalize(&router);
    // Finalizing a router must also clear its browser's pointer to it.
    for (const TBrowser& other : others)
        EXPECT_EQ(other.fUIEventRouter, nullptr);
}

TEST_F(RouterTest, AParameterReachesTheNextEventOnlyAndTheLastValueWins)
{
    // Refusing key downs sends them to the browser side, where Record can see the parameter.
    ASSERT_TRUE(TUIEventHandler_SetFilterProc(&fRouter, kUIEvent_KeyDown, Refuse));
    ASSERT_TRUE(TUIEventHandler_SetNaviParam(&fRouter, 7));
    ASSERT_TRUE(TUIEventHandler_SetNaviParam(&fRouter, 9));
    ASSERT_TRUE(TUIEventHandler_SetNextEventParam(&fRouter, "extra", 5, 42,
                                                  [](TUIEventHandler* router, intptr_t value) {
                                                      EXPECT_NE(router, nullptr);
                                                      gReleased.push_back(value);
                                                  }));
    (void)TUIEventHandler_KeyDown(&fRouter, &fWindowListener, 0x10028, 0);
    (void)TUIEventHandler_KeyDown(&fRouter, &fWindowListener, 0x10028, 0);
    ASSERT_EQ(gHandled.size(), 2u);
    // The first event sees 9, which replaced 7, and takes the whole pending set with it. The
    // second finds nothing and reads 0.
    EXPECT_EQ(gHandled[0].fNavi, 9);
    EXPECT_EQ(gHandled[1].fNavi, 0);
    EXPECT_EQ(gReleased, (std::vector<intptr_t>{42}));
    EXPECT_EQ(fRouter.fNextEventParamHolderPix, tova_pix_nil);

    // A dropped set is released without an event.
    ASSERT_TRUE(TUIEventHandler_SetNextEventParam(&fRouter, "extra", 5, 43, [](TUIEventHandler*, intptr_t value) {
        gReleased.push_back(value);
    }));
    // Removing a name that was never set must leave the others alone: 43 is still pending here and
    // is released by the drop that follows.
    TUIEventHandler_RemoveNextEventParam(&fRouter, "nothing", 7);
    TUIEventHandler_DropNextEventParams(&fRouter);
    EXPECT_EQ(gReleased, (std::vector<intptr_t>{42, 43}));
    TUIEvent none{};
    intptr_t value = 1;
    // An event that carries no parameters answers with an error code, not with success and a zero
    // value.
    EXPECT_EQ(TUIEvent_GetParam(&none, "extra", 5, &value), -5);
}

}  // namespace

// A handle procedure may run further events (a modal dialog's loop) or set
// the parameters of the event after its own; the pending set stays the one
// event's it was taken for.
TEST_F(RouterTest, EventsInsideAHandlerLeaveTheOuterEventsParametersToIt)
{
    static int32_t (*gDuring)(TUIEventHandler*);
    struct Case {
        const char* fName;
        int32_t (*fDuring)(TUIEventHandler*);
        std::vector<intptr_t> fNavi;  // what each handled event saw, in order handled
    };
    // In the first case the nested key up is recorded first and sees 0, the outer event still sees
    // its 9, and the following one sees 0. In the second, the 5 set inside the handler must not
    // overwrite the outer event's 9; it waits for the next event, giving 9 and then 5.
    const Case cases[] = {
        {"a nested event", [](TUIEventHandler* router) { return TUIEventHandler_KeyUp(router, nullptr, 0x10028, 0); },
         {0, 9, 0}},
        {"the next event's parameter set",
         [](TUIEventHandler* router) { return int32_t{TUIEventHandler_SetNaviParam(router, 5)}; }, {9, 5}},
    };
    ASSERT_TRUE(TUIEventHandler_SetAcceptHandleProcs(&fRouter, kUIEvent_KeyDown, TUIEventHandler_DefaultAccept,
                                                     [](TUIEventHandler* router, TUIEvent* e) {
                                                         if (auto during = gDuring) {
                                                             // Cleared before the call so that the action runs
                                                             // once per case and the second key down is a plain
                                                             // one. Record comes after the action, so it shows
                                                             // what the outer event still holds once the action
                                                             // has run.
                                                             gDuring = nullptr;
                                                             (void)during(router);
                                                         }
                                                         return Record(router, e);
                                                     }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        gHandled.clear();
        gReleased.clear();
        gDuring = c.fDuring;
        ASSERT_TRUE(TUIEventHandler_SetNaviParam(&fRouter, 9));
        // This parameter tracks the lifetime of the set: a nested event that took or released the
        // outer set would make 42 appear twice or too early.
        ASSERT_TRUE(TUIEventHandler_SetNextEventParam(&fRouter, "extra", 5, 42,
                                                      [](TUIEventHandler*, intptr_t value) { gReleased.push_back(value); }));
        (void)TUIEventHandler_KeyDown(&fRouter, nullptr, 0x10028, 0);
        EXPECT_EQ(gReleased, (std::vector<intptr_t>{42})) << "released once, after its event";
        (void)TUIEventHandler_KeyDown(&fRouter, nullptr, 0x10028, 0);
        std::vector<intptr_t> navi;
        for (const Handled& h : gHandled)
            navi.push_back(h.fNavi);
        EXPECT_EQ(navi, c.fNavi);
        // Nothing may stay pending after the second event, or it would leak into the next case.
        EXPECT_EQ(fRouter.fNextEventParamHolderPix, tova_pix_nil);
    }
}
