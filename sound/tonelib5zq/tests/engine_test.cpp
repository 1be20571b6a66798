// The melody engine's framework: kinds and pools, open and close, messages,
// notification lists, and the timer and device kinds.
#include <gtest/gtest.h>

#include <vector>

#include "sound/tonelib5zq/emu.h"
#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/zap_driver.h"
#include "sound/tonelib5zq/tests/engine_fixture.h"

namespace {

// Runs each test on a freshly started engine with two players, over the emulated driver. Engine
// time stands still unless a test moves the configuration's counter, which makes the timer results
// exact.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zap_DriverSelect(kZapDriverTable, 0, 900, true);
        // The reset comes before the two settings, which it would otherwise overwrite, and both
        // are in place before the engine starts.
        EngineConfig_Reset();
        Engine_Configuration().timeSource = 1;
        Engine_Configuration().counterStep = 0;
        ASSERT_EQ(Engine_Start(2, 0), 1);
    }
    void TearDown() override { Engine_Stop(); }
};

// Outlives the single test, so a test clears it before it relies on the contents.
std::vector<intptr_t>& Ran()
{
    static std::vector<intptr_t> ran;
    return ran;
}
void Record(void*, intptr_t user) { Ran().push_back(user); }

// Builds a subscription whose callback is Record. The meaning of count depends on the event: a
// timed event takes it as the delay, and an ordered one gets the sequence number written back into
// it. Subscribing therefore needs a named payload, not a temporary.
SubscriptionPayload Payload(ComponentInstance* subscriber, intptr_t user, int32_t count, uint8_t event)
{
    return SubscriptionPayload{subscriber, user, count, event, 1, Record};
}

TEST_F(EngineTest, PoolsHoldTheTableCountsAndOneInstancePerPlayer)
{
    struct Row {
        int32_t kind;
        // Kind and expected pool size for an engine started with two players.
        int32_t count;
    } rows[] = {{1, 1}, {2, 2}, {3, 4}, {8, 8}, {13, 28}, {15, 16}, {19, 1}};
    for (const Row& row : rows)
        EXPECT_EQ(Component_InstanceCount(row.kind), row.count) << "kind " << row.kind;
    ComponentInstance* first = nullptr;
    ComponentInstance* second = nullptr;
    ComponentInstance* third = nullptr;
    EXPECT_EQ(Component_Open(nullptr, 2, nullptr, &first), 1);
    EXPECT_EQ(Component_Open(nullptr, 2, nullptr, &second), 1);
    // The pool of two is used up, so the open fails until an instance is closed.
    EXPECT_EQ(Component_Open(nullptr, 2, nullptr, &third), 0);
    EXPECT_EQ(Component_Handle(first), 2 * 256 + 0);
    // A handle is the kind times 256 plus the place in the pool: the second player is 2 * 256 + 1
    // = 513, which is 0x201.
    EXPECT_EQ(Component_Handle(second), 2 * 256 + 1);
    EXPECT_EQ(Component_ByHandle(0x201), second);
    // Closed, the slot is open to the next open.
    EXPECT_EQ(Component_Close(second), 1);
    EXPECT_EQ(Component_Close(second), 0) << "no longer open";
    EXPECT_EQ(Component_Open(nullptr, 2, nullptr, &third), 1);
    EXPECT_EQ(third, second);
}

TEST_F(EngineTest, RootsAreOpenAndChildrenJoinTheirParentAndTheIndex)
{
    // These kinds are opened by the engine's start; the test opens none of them itself.
    for (int32_t kind : {12, 1, 16, 11, 17, 19, 18, 9})
        EXPECT_NE(Component_FindOpen(kind, 0), nullptr) << "root kind " << kind;
    ComponentInstance* player = nullptr;
    ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &player), 1);
    ComponentInstance* midi = nullptr;
    ASSERT_EQ(Component_Open(player, 3, nullptr, &midi), 1);
    EXPECT_EQ(*Component_Children(player), midi);
    EXPECT_EQ(midi->parent, player);
    // The global index keeps the instance, its parent and its kind together, and must agree with
    // the links in the instance itself.
    const GlobalIndexEntry& entry = Component_GlobalEntry(midi->globalIndex);
    EXPECT_EQ(entry.instance, midi);
    EXPECT_EQ(entry.parent, player);
    EXPECT_EQ(entry.kind, 3);
    // A stream handler under the player goes there; a DLS handler (parent
    // kind 3) opened on the player lands under its MIDI child.
    ComponentInstance* dls = nullptr;
    ASSERT_EQ(Component_Open(player, 6, nullptr, &dls), 1);
    EXPECT_EQ(dls->parent, midi);
    EXPECT_EQ(Component_Close(midi), 1);
    EXPECT_EQ(*Component_Children(player), nullptr);
    // A kind of 255 marks a free entry. The closed instance still holds its old index number,
    // which is what lets the test look the entry up.
    EXPECT_EQ(Component_GlobalEntry(midi->globalIndex).kind, 255);
}

TEST_F(EngineTest, MessagesReachMethodsHandlersAndSubscriptions)
{
    ComponentInstance* resource = Component_Find(1, 0);
    // A message number for a kind is (kind + 1) * 256 plus an index. For kind 1 this gives 2 * 256
    // + 0 = 512, whose argument says whether a player starts or stops and whose result is the
    // number running.
    int32_t up = 1;
    EXPECT_EQ(Component_SendMessage(resource, 512, &up), 1) << "index 0 of kind 1: one running player";
    EXPECT_TRUE(Device_Active()) << "the first player switches the device on";
    int32_t down = 0;
    // The count falls from 1 to 0, and the last player to stop switches the device off.
    EXPECT_EQ(Component_SendMessage(resource, 512, &down), 0);
    EXPECT_FALSE(Device_Active());
    SubscriptionPayload nothing = Payload(resource, 9, -1, 7);
    EXPECT_EQ(Component_SendMessage(resource, 4, &nothing), 0) << "unsubscribing what is not there";
    for (int32_t id : {5, 12, 18})
        EXPECT_EQ(Component_SendMessage(resource, id, nullptr), 0);
    // A null instance gives 0 and is not followed.
    EXPECT_EQ(Component_SendMessage(nullptr, 512, &up), 0);
    EXPECT_EQ(Component_SendMessage(resource, 19, nullptr), 2) << "no device block";
}

TEST_F(EngineTest, OrderedEventsRunFirstInFirstOut)
{
    ComponentInstance* player = nullptr;
    ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &player), 1);
    Ran().clear();
    // The three subscriptions take the sequence numbers 0, 1 and 2.
    for (intptr_t user : {1, 2, 3}) {
        SubscriptionPayload p = Payload(player, user, 0, 7);
        ASSERT_EQ(Component_Subscribe(player, p), 1);
    }
    // As a sequence value, -1 runs only the record at the head and -2 runs all that are left.
    EXPECT_EQ(Component_Fire(player, 7, -1), 1);
    EXPECT_EQ(Ran(), (std::vector<intptr_t>{1}));
    EXPECT_EQ(Component_Fire(player, 7, -2), 1);
    EXPECT_EQ(Ran(), (std::vector<intptr_t>{1, 2, 3}));
    // A sequence number 200 past the head runs nothing.
    SubscriptionPayload p = Payload(player, 4, 0, 7);
    ASSERT_EQ(Component_Subscribe(player, p), 1);
    EXPECT_EQ(p.count, 3) << "the low byte of the sequence number is handed back";
    // The record waiting has number 3, so 203 is not accepted as reaching it, while 3 itself is.
    EXPECT_EQ(Component_Fire(player, 7, 3 + 200), 0);
    EXPECT_EQ(Component_Fire(player, 7, 3), 1);
    EXPECT_EQ(Ran().back(), 4);
    // An event outside the map takes no record.
    const int32_t free = player->notifications.freeCount;
    SubscriptionPayload unsupported = Payload(player, 5, 0, 30);
    EXPECT_EQ(Component_Subscribe(player, unsupported), 0);
    EXPECT_EQ(player->notifications.freeCount, free);
}

TEST_F(EngineTest, RecordsRunOutAndComeBackAfterAFire)
{
    ComponentInstance* player = nullptr;
    ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &player), 1);
    int32_t taken = 0;
    // Subscribes until the engine refuses, so taken ends as the number of records that one player
    // has.
    for (;; ++taken) {
        SubscriptionPayload p = Payload(player, taken, 0, 4);
        if (!Component_Subscribe(player, p))
            break;
    }
    EXPECT_EQ(taken, 50);
    // Only one record is run, and it goes back to the free ones, which is enough for one more
    // subscription.
    EXPECT_EQ(Component_Fire(player, 4, -1), 1);
    SubscriptionPayload again = Payload(player, 99, 0, 4);
    EXPECT_EQ(Component_Subscribe(player, again), 1);
}

TEST_F(EngineTest, TimedRecordsFormADeltaList)
{
    ComponentInstance* timer = Component_Find(11, 0);
    Ran().clear();
    // Added out of order on purpose. The list sorts by due time and keeps differences, so 10, 30
    // and 20 are stored as 10, 10 and 10.
    for (intptr_t count : {10, 30, 20}) {
        SubscriptionPayload p = Payload(timer, count, int32_t(count), kEventTimed);
        ASSERT_EQ(Component_Subscribe(timer, p), 1);
    }
    // Of the 15 units, 10 run the first record and the other 5 come off the next one's difference,
    // leaving 5 and then 10.
    EXPECT_EQ(Component_Fire(timer, kEventTimed, 15), 1);
    EXPECT_EQ(Ran(), (std::vector<intptr_t>{10}));
    const NotificationRecord* head = timer->notifications.lists[0].head;
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->count, 5);
    ASSERT_NE(head->next, nullptr);
    // The last record is due at 30 and 15 have passed, so the differences up to it must add up to
    // 15.
    EXPECT_EQ(head->count + head->next->count, 15);
    // Another 15 covers 5 and then 10, so both remaining records run in one call, earliest first.
    EXPECT_EQ(Component_Fire(timer, kEventTimed, 15), 1);
    EXPECT_EQ(Ran(), (std::vector<intptr_t>{10, 20, 30}));
}

TEST_F(EngineTest, TimerSchedulesInTenthsOfMillisecondsAndCapsTheDelay)
{
    auto* timer = static_cast<TimerComponent*>(Component_DataOfKind(11));
    EngineConfiguration& config = Engine_Configuration();
    config.counter = 1000;
    Ran().clear();
    // The result is the delay in tenths of a millisecond, so 2 ms gives 20. The first entry also
    // starts the timer and sets the tick period.
    EXPECT_EQ(Timer_Schedule(*timer, 2, Record, Component_Find(11, 0), 1), 20);
    EXPECT_TRUE(timer->running);
    EXPECT_EQ(config.tickPeriod, 10);
    config.counter += 50;  // 5 ms later
    // 7000 ms is 70000 tenths, more than 16 bits can hold, so the delay is cut to 0xFFFF.
    EXPECT_EQ(Timer_Schedule(*timer, 7000, Record, Component_Find(11, 0), 2), 0xFFFF);
    // Delays are kept relative to the timer's last reference time, not to now: 50 tenths have
    // passed since then and 1 ms adds 10, which makes 60.
    EXPECT_EQ(Timer_Schedule(*timer, 1, Record, Component_Find(11, 0), 3), 60);
    config.counter += 4;
    // 54 tenths have passed and 6548 ms adds 65480, which makes 65534, one below the cap.
    EXPECT_EQ(Timer_Schedule(*timer, 6548, Record, Component_Find(11, 0), 5), 0xFFFE) << "the largest delay kept";
    // The trial entry is removed and the counter set back by 4, so the ticks below work with
    // exactly 50 tenths.
    Timer_Cancel(*timer, Component_Find(11, 0), 5);
    config.counter -= 4;
    // 5 ms have passed: the 2 ms timer is due, the 1 ms one (60) is not.
    Timer_Tick();
    EXPECT_EQ(Ran(), (std::vector<intptr_t>{1}));
    // A tick with no time passed fires nothing.
    Timer_Tick();
    EXPECT_EQ(Ran(), (std::vector<intptr_t>{1}));
    // Exactly the 10 tenths that entry 3 still needs; an entry is due when its remaining delay
    // reaches zero.
    config.counter += 10;
    Timer_Tick();
    EXPECT_EQ(Ran(), (std::vector<intptr_t>{1, 3}));
    EXPECT_TRUE(timer->running) << "the 7000 ms timer is still waiting";
    // Entry 1 has already run, so this cancel finds nothing and must not stop the timer.
    Timer_Cancel(*timer, Component_Find(11, 0), 1);
    EXPECT_TRUE(timer->running) << "no entry of value 1 is left; the 7000 ms one is";
    Timer_Schedule(*timer, 3, Record, Component_Find(11, 0), 4);
    // Cancelling goes by the user value, so the new entry 4 stays and keeps the timer running.
    Timer_Cancel(*timer, Component_Find(11, 0), 2);
    EXPECT_TRUE(timer->running);
    // Removes the subscriber's entries for this callback whatever their user value. With the list
    // empty the timer stops and its tick period goes back to 0.
    Timer_CancelAll(*timer, Component_Find(11, 0), Record);
    EXPECT_FALSE(timer->running) << "stopped with no entry left";
    EXPECT_EQ(config.tickPeriod, 0);

    // A separate timer that starts from zero, so the counting check does not depend on the state
    // of the engine's own timer.
    TimerComponent counting{};
    counting.instance = Component_Find(11, 0);
    config.interval = 0;
    config.tickLength = 1;
    // An interval of 3 with a tick length of 1 makes every third call due, hence 0, 0, 1.
    Timer_Configure(counting, 3);
    EXPECT_EQ(Timer_Due(counting), 0);
    EXPECT_EQ(Timer_Due(counting), 0);
    EXPECT_EQ(Timer_Due(counting), 1);
}

TEST_F(EngineTest, DeviceSwitchResetsTheChipAndHoldsItWhenOff)
{
    Device_Switch(true);
    EXPECT_TRUE(Device_Active());
    // Reads the emulated chip's registers, because Device_Active alone would not show that the
    // switch reached the chip.
    EXPECT_EQ(Emu_ReadRegister(1), 128) << "powered on by the chip reset";
    EXPECT_EQ(Emu_ReadRegister(10 + 0), 64);
    Device_Switch(false);
    EXPECT_FALSE(Device_Active());
    EXPECT_EQ(Emu_ReadRegister(0), 0) << "held in reset: powered off";
}

TEST_F(EngineTest, OutputStageSelectsPresetsAndDefersThemWhileNested)
{
    // Each descriptor carries its own kind number, so this catches an entry placed under the wrong
    // number.
    for (int32_t kind : {1, 2, 5, 7, 11, 12, 18, 19})
        EXPECT_EQ(Engine_Descriptor(kind)->kind, kind);
    ComponentInstance* stage = nullptr;
    // The open argument selects the graph. The stage accepts 3 here and refuses 2 at the end of
    // the test.
    int32_t graph = 3;
    ASSERT_EQ(Component_Open(nullptr, 7, &graph, &stage), 1);
    ComponentInstance* player = nullptr;
    ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &player), 1);
    Ran().clear();
    // The subscriber is the player, but the record is kept by the stage, which is the instance
    // that fires event 20.
    SubscriptionPayload waiting = Payload(player, 20, 0, 20);
    ASSERT_EQ(Component_Subscribe(stage, waiting), 1);
    EXPECT_EQ(Component_IsSubscribed(stage, waiting), 1);
    // Only the subscriber differs from the record above, so a match must take the subscriber into
    // account.
    SubscriptionPayload other = Payload(stage, 20, 0, 20);
    EXPECT_EQ(Component_IsSubscribed(stage, other), 0);
    int32_t preset = 2;
    // The stage is kind 7, so its messages start at 8 * 256 and the added number is the
    // operation's index.
    EXPECT_EQ(Component_SendMessage(stage, 8 * 256 + 24, nullptr), 1);
    EXPECT_EQ(Component_SendMessage(stage, 8 * 256 + 80, &preset), 1);
    int32_t unknown = 9;
    // A preset number that the stage does not know is refused with 0.
    EXPECT_EQ(Component_SendMessage(stage, 8 * 256 + 80, &unknown), 0);
    EXPECT_EQ(Component_SendMessage(stage, 8 * 256 + 25, nullptr), 1);
    EXPECT_EQ(Component_SendMessage(stage, 8 * 256 + 25, nullptr), 1);
    EXPECT_EQ(Component_SendMessage(stage, 8 * 256 + 24, nullptr), 1);
    // Still nested once: a selection is only marked pending.
    EXPECT_EQ(Component_SendMessage(stage, 8 * 256 + 80, &preset), 1);
    EXPECT_TRUE(Ran().empty());
    EXPECT_EQ(Component_SendMessage(stage, 8 * 256 + 17, nullptr), 1);
    EXPECT_EQ(Ran(), (std::vector<intptr_t>{20})) << "clearing the pending flag fires event 20";
    // With nothing pending the message still answers 1, but it adds no second callback.
    EXPECT_EQ(Component_SendMessage(stage, 8 * 256 + 17, nullptr), 1);
    EXPECT_EQ(Ran().size(), 1u);
    int32_t wrongGraph = 2;
    ComponentInstance* refused = nullptr;
    EXPECT_EQ(Component_Open(nullptr, 7, &wrongGraph, &refused), 0);
}

TEST_F(EngineTest, EventNumbersOutsideTheMapAreRefused)
{
    ComponentInstance* player = nullptr;
    ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &player), 1);
    // Neither call may touch a list for these numbers: both answer 0, as there is no list to look
    // up.
    for (uint8_t event : {31, 32, 200}) {
        SubscriptionPayload p = Payload(player, 1, 0, event);
        EXPECT_EQ(Component_Subscribe(player, p), 0) << int(event);
        EXPECT_EQ(Component_Fire(player, event, -1), 0) << int(event);
    }
    // A broadcast reaches every instance whose kind maps the event.
    Ran().clear();
    SubscriptionPayload stop = Payload(player, 70, 0, 7);
    ASSERT_EQ(Component_Subscribe(player, stop), 1);
    // A null instance makes this a broadcast. The 0 comes from whichever instance was visited
    // last, so it does not mean that nobody was waiting; the recorded 70 shows that the player
    // was.
    EXPECT_EQ(Component_FireEvent(7, nullptr, -1), 0) << "the result is the last instance's";
    EXPECT_EQ(Ran(), (std::vector<intptr_t>{70}));
    // Closing fires "closed" to every waiting subscriber.
    Ran().clear();
    SubscriptionPayload closed = Payload(player, 11, 0, kEventClosed);
    ASSERT_EQ(Component_Subscribe(player, closed), 1);
    SubscriptionPayload closed2 = Payload(player, 12, 0, kEventClosed);
    ASSERT_EQ(Component_Subscribe(player, closed2), 1);
    EXPECT_EQ(Component_Close(player), 1);
    // Two subscribers run from one close, in the order they subscribed.
    EXPECT_EQ(Ran(), (std::vector<intptr_t>{11, 12}));
    EXPECT_EQ(player->state, kComponentFree);
}

TEST_F(EngineTest, VoiceSetsGoBackWhenTheirOwnerClosesAnd3DSlotsComeFromTheEnd)
{
    ComponentInstance* player = nullptr;
    ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &player), 1);
    ComponentInstance* first = nullptr;
    ComponentInstance* second = nullptr;
    // Owners of a kind that takes no block of its own.
    ASSERT_EQ(Component_Open(player, 13, nullptr, &first), 1);
    ASSERT_EQ(Component_Open(player, 13, nullptr, &second), 1);
    // Four handlers: blocks of 16, 8, 8, 8; ten channels need the 16.
    VoiceSetRequest wide{10, first, -1, 0};
    ASSERT_EQ(Send_TakeVoiceSet(wide), 1);
    EXPECT_EQ(wide.slot, 0);
    EXPECT_EQ(wide.blockSize, 16);
    VoiceSetRequest again{10, second, -1, 0};
    // Blocks of 8 are still free, but none of them holds ten channels, so the request fails and is
    // not given less than it asked for.
    EXPECT_EQ(Send_TakeVoiceSet(again), 0);
    EXPECT_EQ(Component_Close(first), 1);
    EXPECT_EQ(Send_TakeVoiceSet(again), 1) << "the closed owner's block is free";
    EXPECT_EQ(again.slot, 0);

    // The fields are the time, the new holder, the holder it expects to replace and the least time
    // between the two. The same request fails the second time because the holder is then 5 and not
    // 0.
    LeaseRequest lease{100, 5, 0, 50};
    EXPECT_EQ(Send_Lease(lease), 1);
    EXPECT_EQ(Send_Lease(lease), 0) << "held by 5 now";
    LeaseRequest early{120, 6, 5, 50};
    // Here the expected holder does match, but 120 is only 20 after 100 and the request asks for
    // 50.
    EXPECT_EQ(Send_Lease(early), 0) << "20 after the holder's time";
    EXPECT_EQ(Send_ReleaseLease(lease), 1);
    EXPECT_EQ(Send_ReleaseLease(lease), 0);

    EXPECT_EQ(Send_RunningPlayer(true), 2) << "the open player is the first";
    // One reservation is held at a time: 45 is refused and 44 stays in place until it is dropped.
    EXPECT_EQ(Send_Reserve(44), 1);
    EXPECT_EQ(Send_Reserve(45), 0);
    EXPECT_EQ(Send_Reservation(), 44);
    EXPECT_EQ(Send_DropReservation(), 1);
    EXPECT_EQ(Send_RunningPlayer(false), 1);

    // Four 3D slots (as many as stream handlers): slot 0 is the only type 1.
    EXPECT_EQ(Resource_Take3DSlot(0, player), 3);
    EXPECT_EQ(Resource_Take3DSlot(0, player), 2);
    EXPECT_EQ(Resource_Take3DSlot(1, player), 0);
    EXPECT_EQ(Resource_Take3DSlot(1, player), -1);
    EXPECT_EQ(Resource_Take3DSlot(0, player), 1);
    EXPECT_EQ(Resource_Take3DSlot(0, player), -1);
    EXPECT_EQ(Resource_3DSlotsInUse(), 4);
    Resource_Release3DSlot(2);
    EXPECT_EQ(Resource_3DSlotsInUse(), 3);
    // The slot just released is the only one free, so it is handed out again.
    EXPECT_EQ(Resource_Take3DSlot(0, player), 2);
}

TEST_F(EngineTest, PlayerOperationsSubscribeTheirCompletionFirst)
{
    ComponentInstance* player = nullptr;
    ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &player), 1);
    Ran().clear();
    SubscriptionPayload done = Payload(player, 5, 0, 7);
    // With no children the stop barrier completes inside the send.
    Send_PlayerOperation(player, 0, nullptr, &done);
    EXPECT_EQ(Ran(), std::vector<intptr_t>{5});
    EXPECT_EQ(Component_HasSubscribers(player, 7), 0);
    SubscriptionPayload unmapped = Payload(player, 6, 0, 30);
    // Event 30 is not in the player's map, so the completion cannot be subscribed and the stop is
    // not carried out.
    EXPECT_EQ(Send_PlayerOperation(player, 0, nullptr, &unmapped), 0) << "no completion, no operation";
    EXPECT_EQ(Send_PlayerOperation(nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(Send_3DOperation(nullptr, 0, nullptr), 0);
}

// A player kind that keeps its children in its own data, and a MIDI kind
// whose close completes later.
struct OwnChildren {
    ComponentInstance* head;
};
struct Deferring {
    int32_t notices;
};
// Returns the address of the head pointer, not its value, so that the engine can link and unlink
// children through it.
ComponentInstance** OwnChildList(void* data) { return &static_cast<OwnChildren*>(data)->head; }
int32_t CloseLater(void*) { return 0; }
void CountNotice(void* data, int32_t, int32_t) { ++static_cast<Deferring*>(data)->notices; }
// Answers the handler index it was reached with, plus one.
int32_t Answer(void*, int32_t index, void*) { return index + 1; }
constexpr KindDescriptor kOwnChildrenKind = {
    .kind = 2, .handler = Answer, .dataSize = sizeof(OwnChildren), .eventMap = "\x0B\x00  ", .childList = OwnChildList};
// Replaces the counts from the engine's table with one list and two records, few enough for the
// test to use up.
void TwoRecords(int32_t* lists, int32_t* records)
{
    *lists = 1;
    *records = 2;
}
constexpr KindDescriptor kDeferringKind = {.kind = 3,
                                           .handler = Answer,
                                           .dataSize = sizeof(Deferring),
                                           .listCount = TwoRecords,
                                           .eventMap = "\x0B\x00  ",
                                           .close = CloseLater,
                                           .notify = CountNotice};

constexpr KindDescriptor kAnswering3DKind = {.kind = 8, .handler = Answer, .dataSize = 8, .eventMap = "\x0B\x00  "};

// Has no fixture, so it installs the three kinds, starts the engine, and at the end stops it and
// takes the kinds out in that order.
TEST(EngineKindsTest, OwnChildListsAndDeferredCloses)
{
    Engine_OverrideDescriptor(2, &kOwnChildrenKind);
    Engine_OverrideDescriptor(3, &kDeferringKind);
    Engine_OverrideDescriptor(8, &kAnswering3DKind);
    ASSERT_NO_FATAL_FAILURE(StartEmulatedEngine(2, false));
    ComponentInstance* player = nullptr;
    ComponentInstance* midi = nullptr;
    ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &player), 1);
    ASSERT_EQ(Component_Open(player, 3, nullptr, &midi), 1);
    // The child hangs on the list in the kind's own data, and the instance's built-in link must
    // stay unused.
    EXPECT_EQ(static_cast<OwnChildren*>(player->data)->head, midi);
    EXPECT_EQ(player->firstChild, nullptr);
    // 781 is 3 * 256 + 13, and Answer adds one to the index it is given. In the same way 768 is
    // index 0 and gives 1, which sets it apart from a message nobody handled.
    EXPECT_EQ(Send_PlayerOperation(player, 13, nullptr, nullptr), 14) << "message 781 is index 13";
    EXPECT_EQ(Component_SendMessage(player, 768, nullptr), 1);
    ComponentInstance* source = nullptr;
    ASSERT_EQ(Component_Open(player, 8, nullptr, &source), 1);
    EXPECT_EQ(Send_3DOperation(source, 5, nullptr), 6) << "message 2309 is index 5";
    // Closed before the walk below, so that the MIDI child is the only one left in the player's
    // list.
    EXPECT_EQ(Component_Close(source), 1);
    Component_NotifyTree(player, 48, 0);
    EXPECT_EQ(static_cast<Deferring*>(midi->data)->notices, 1) << "the walk follows the kind's list";

    // The kind's own count: two records where the table gives fifty.
    SubscriptionPayload spare = Payload(player, 12, 0, kEventClosed);
    ASSERT_EQ(Component_Subscribe(midi, spare), 1);
    // The same subscription may be made twice and takes a second record; it is not merged with the
    // first.
    EXPECT_EQ(Component_Subscribe(midi, spare), 1);
    EXPECT_EQ(Component_Subscribe(midi, spare), 0);
    // Gives both records back. Without this the subscription to the closed event further down
    // would be refused.
    Component_ClearEvent(midi, kEventClosed);

    Ran().clear();
    SubscriptionPayload closed = Payload(player, 11, 0, kEventClosed);
    ASSERT_EQ(Component_Subscribe(midi, closed), 1);
    // Accepted with 1 although the kind's close answered 0. The closed event is held back until
    // Component_CloseDone.
    EXPECT_EQ(Component_Close(midi), 1);
    EXPECT_EQ(midi->state, kComponentClosing);
    EXPECT_TRUE(Ran().empty());
    EXPECT_EQ(Component_Close(midi), 0) << "already closing";
    ComponentInstance* next = nullptr;
    ASSERT_EQ(Component_Open(player, 3, nullptr, &next), 1);
    EXPECT_NE(next, midi) << "a closing instance is not taken";
    // Completes the close in one call: the subscriber runs, the instance and its global entry
    // become free, and it is taken out of the parent's own list, leaving next at the head.
    Component_CloseDone(midi);
    EXPECT_EQ(Ran(), std::vector<intptr_t>{11});
    EXPECT_EQ(midi->state, kComponentFree);
    EXPECT_EQ(static_cast<OwnChildren*>(player->data)->head, next);
    EXPECT_EQ(Component_GlobalEntry(midi->globalIndex).kind, 255);

    Engine_Stop();
    for (int32_t kind : {2, 3, 8})
        Engine_OverrideDescriptor(kind, nullptr);
}

TEST(OutputStageTest, CoefficientsAreSignExtendedFrom12BitsAndSplit)
{
    int16_t coefficients[32] = {};
    // Not initialised here, so the loop gives each entry its value before the conversion reads it.
    int16_t divisors[32];
    for (int16_t& d : divisors)
        d = 2;
    coefficients[0] = 0x0FFE;  // -2
    coefficients[1] = 0x07FE;  // 2046
    coefficients[2] = 0x1003;  // bits above 11 ignored: 3
    uint8_t out[64];
    // Each coefficient is divided and written as two bytes, low byte first, with only four bits in
    // the second. -2 / 2 is -1, giving 0xFF and 0x0F; 2046 / 2 is 1023, giving 0xFF and 0x03; 3 /
    // 2 is cut to 1, giving 0x01 and 0x00.
    OutputStage_Convert(coefficients, divisors, out);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0x0F);
    EXPECT_EQ(out[2], 0xFF);
    EXPECT_EQ(out[3], 0x03);
    EXPECT_EQ(out[4], 0x01);
    EXPECT_EQ(out[5], 0x00);
}

}  // namespace
