// An event that a dispatch sends (a click's activation) is dispatched as
// soon as the event that sent it finished, not left in the queue for the
// depot's next step; behind an event that suspends it waits its turn.
#include <vector>

#include "tova/libwww/depot/tests/depot_event_support.h"
#include "tova/libwww/depot/tests/depot_test_support.h"

namespace {

// The event types the listeners heard, in order.
std::vector<int32_t> gHeard;

class DepotEventFollowTest : public DepotTest {
protected:
    void SetUp() override
    {
        DepotTest::SetUp();
        Start();
        // html (1) > a (2)
        fTree.Bind(&fDepot);
        fTree.Add(1, 9);
        fTree.Add(2, 1);
        fTarget = fTree.Target(&fDepot, 2);
        gHeard.clear();
    }
    // A listener of the type on the element.
    void Listen(int32_t type, TPageListenerProc proc)
    {
        const tova_pix l = TPageDepot_NewCallbackListener(&fDepot, type, 0, proc, nullptr, 0);
        ASSERT_NE(l, tova_pix_nil);
        TPageDepot_AddListener(&fDepot, fTarget, l);
    }
    int32_t Queued()
    {
        int32_t n = 0;
        for (tova_pix at = TTree_FirstChild(&fDepot.fTree, fDepot.fEventQueueRoot); at; at = TTree_Next(&fDepot.fTree, at))
            ++n;
        return n;
    }

    FakeLayoutTree fTree;
    tova_pix fTarget = tova_pix_nil;
};

void Hear(TPageDepot*, tova_pix, TPageListener*, TPageEventRecord* event) { gHeard.push_back(event->fEventType->fID); }

// As a click's default action would: the element is activated.
void HearAndActivate(TPageDepot* depot, tova_pix listener, TPageListener* record, TPageEventRecord* event)
{
    Hear(depot, listener, record, event);
    (void)TPageDepot_SendElementEvent(depot, event->fTarget, TOVA_PAGEEVENT_TYPEID_DOMACTIVATE);
}

void HearActivateAndSuspend(TPageDepot* depot, tova_pix listener, TPageListener* record, TPageEventRecord* event)
{
    // Only the first run sends; the resumed one lets the event finish.
    if (gHeard.empty()) {
        HearAndActivate(depot, listener, record, event);
        record->fFlags |= TOVA_PAGELISTENER_SUSPEND;
    }
}

TEST_F(DepotEventFollowTest, WhatADispatchSendsIsDispatchedRightAfterIt)
{
    Listen(TOVA_PAGEEVENT_TYPEID_CLICK, HearAndActivate);
    Listen(TOVA_PAGEEVENT_TYPEID_DOMACTIVATE, Hear);
    EXPECT_EQ(TPageDepot_SendElementEvent(&fDepot, 2, TOVA_PAGEEVENT_TYPEID_CLICK), 1);
    EXPECT_EQ(gHeard, (std::vector<int32_t>{TOVA_PAGEEVENT_TYPEID_CLICK, TOVA_PAGEEVENT_TYPEID_DOMACTIVATE}));
    EXPECT_EQ(Queued(), 0);
    EXPECT_EQ(fTree.fDefaultActions,
              (std::vector<int32_t>{TOVA_PAGEEVENT_TYPEID_CLICK, TOVA_PAGEEVENT_TYPEID_DOMACTIVATE}));
}

TEST_F(DepotEventFollowTest, BehindASuspendedEventWhatItSentWaits)
{
    Listen(TOVA_PAGEEVENT_TYPEID_CLICK, HearActivateAndSuspend);
    Listen(TOVA_PAGEEVENT_TYPEID_DOMACTIVATE, Hear);
    EXPECT_EQ(TPageDepot_SendElementEvent(&fDepot, 2, TOVA_PAGEEVENT_TYPEID_CLICK), 1);
    EXPECT_EQ(gHeard, std::vector<int32_t>{TOVA_PAGEEVENT_TYPEID_CLICK});
    EXPECT_EQ(Queued(), 2);
    // The step resumes the click, which finishes; the activation follows.
    (void)TPageDepot_StepEvents(&fDepot);
    EXPECT_EQ(gHeard, (std::vector<int32_t>{TOVA_PAGEEVENT_TYPEID_CLICK, TOVA_PAGEEVENT_TYPEID_DOMACTIVATE}));
    EXPECT_EQ(Queued(), 0);
}

}  // namespace
