// The player kind: operations handed to every child, barriers that wait on
// the children's events, and a close that waits for its children's.
#include <gtest/gtest.h>

#include <vector>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_player.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/zap_driver.h"
#include "sound/tonelib5zq/tests/engine_fixture.h"

namespace {

// A MIDI kind that counts its method calls and notices, and closes later
// when asked to. Its data lives in the engine's arena, which runs no
// destructors: the notices sit in a fixed array.
struct Codes {
    // Holds the first 16 codes. push_back drops a later one without a sign, so a test that looks
    // at back() must stay under 16 notices for each child.
    int32_t at[16];
    size_t count;
    void push_back(int32_t code)
    {
        if (count < 16)
            at[count++] = code;
    }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    int32_t front() const { return at[0]; }
    // Needs at least one recorded code, as front() does: with a count of 0 the index would fall
    // outside the array.
    int32_t back() const { return at[count - 1]; }
    int32_t operator[](size_t i) const { return at[i]; }
    // Compares only the filled part of the array, so the number of codes and their order must both
    // match.
    bool operator==(const std::vector<int32_t>& v) const { return std::vector<int32_t>(at, at + count) == v; }
};
struct Child {
    ComponentInstance* own;
    // One counter for each method slot from 15 to 25, held at slot minus 15. Slot 18, for example,
    // is counted in calls[3].
    int32_t calls[11];
    Codes codes;
    bool defers;
};
Child& C(void* data) { return *static_cast<Child*>(data); }
void ChildInit(void* data, ComponentInstance* instance)
{
    // Placement new builds the struct in memory the engine owns and sets the counters, the codes
    // and the defers flag to zero.
    new (data) Child{};
    C(data).own = instance;
}
int32_t ChildOpen(void* data, void*)
{
    // Each open starts again from zero, so a reused instance does not keep the counts of its last
    // use. The own pointer is read as an argument before ChildInit wipes the data, which is how it
    // survives.
    ChildInit(data, C(data).own);
    return 1;
}
// A result of 0 leaves the instance closing until Component_CloseDone is called on it; 1 lets the
// close finish at once.
int32_t ChildClose(void* data) { return C(data).defers ? 0 : 1; }
void ChildNotice(void* data, int32_t code, int32_t) { C(data).codes.push_back(code); }
// The slot is a template argument because a method is told only its data and its argument, not
// which slot it was called through. The descriptor lists Count<15> to Count<25> in order, so each
// entry counts for its own slot.
template <int Slot>
int32_t Count(void* data, void*)
{
    ++C(data).calls[Slot - 15];
    return 1;
}
int32_t NoMessage(void*, int32_t, void*) { return 0; }
constexpr KindDescriptor kChildKind = {
    .kind = 3,
    .handler = NoMessage,
    .dataSize = sizeof(Child),
    .eventMap = "\x06\x00\x07\x01\x0A\x02\x0B\x03\x08\x04\x1C\x05  ",
    .initialise = ChildInit,
    .open = ChildOpen,
    .close = ChildClose,
    .notify = ChildNotice,
    .methods = {Count<15>, Count<16>, Count<17>, Count<18>, Count<19>, Count<20>, Count<21>, Count<22>, Count<23>,
                Count<24>, Count<25>},
};

// The user values of the callbacks in the order they ran. It is shared by the tests of this file,
// so SetUp empties it.
std::vector<intptr_t> ran;
void Record(void*, intptr_t user) { ran.push_back(user); }

class PlayerKindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The replacement kind goes in before the engine starts and comes out after it stops, so a
        // running engine never has its child kind changed under it.
        Engine_OverrideDescriptor(3, &kChildKind);
        ASSERT_NO_FATAL_FAILURE(StartEmulatedEngine(2));
        ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &player), 1);
        ran.clear();
    }
    void TearDown() override
    {
        Engine_Stop();
        Engine_OverrideDescriptor(3, nullptr);
    }
    // Subscribes the player to one of its own events, with user as the mark that shows up in ran.
    // A failed assertion here leaves only this helper, not the test that called it.
    void Wait(uint8_t event, intptr_t user)
    {
        SubscriptionPayload p{player, user, 0, event, 1, Record};
        ASSERT_EQ(Component_Subscribe(player, p), 1);
    }
    ComponentInstance* Open()
    {
        ComponentInstance* child = nullptr;
        // EXPECT and not ASSERT, because an ASSERT needs a function that returns void. If the open
        // fails, the test goes on with whatever the child pointer holds.
        EXPECT_EQ(Component_Open(player, 3, nullptr, &child), 1);
        return child;
    }
    ComponentInstance* player = nullptr;
};

TEST_F(PlayerKindTest, BarriersCompleteWhenTheLastChildHasAndAtOnceWithoutChildren)
{
    // No children: both barriers complete inside the message.
    Wait(10, 1);
    Wait(6, 2);
    // Index 2 completes event 10 and index 9 completes event 6. The waits are placed before the
    // sends because a barrier without children is over when the send returns.
    Send_PlayerOperation(player, 2, nullptr, nullptr);
    Send_PlayerOperation(player, 9, nullptr, nullptr);
    EXPECT_EQ(ran, (std::vector<intptr_t>{1, 2}));

    ComponentInstance* first = Open();
    ComponentInstance* second = Open();
    // A second player with its own child tells a notice sent to every instance from one sent only
    // below the first player.
    ComponentInstance* other = nullptr;
    ComponentInstance* elsewhere = nullptr;
    ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &other), 1);
    ASSERT_EQ(Component_Open(other, 3, nullptr, &elsewhere), 1);
    ran.clear();
    Wait(10, 3);
    Send_PlayerOperation(player, 2, nullptr, nullptr);
    EXPECT_EQ(C(first->data).calls[18 - 15], 1) << "slot 18 reaches each child";
    EXPECT_EQ(C(second->data).calls[18 - 15], 1);
    // The value -2 runs all the waiting records of the event, so the child's completion reaches
    // the player's barrier whatever else is queued.
    Component_Fire(first, 10, -2);
    EXPECT_TRUE(ran.empty()) << "the second child has not completed";
    EXPECT_TRUE(C(first->data).codes.empty());
    Component_Fire(second, 10, -2);
    EXPECT_EQ(ran, std::vector<intptr_t>{3});
    EXPECT_EQ(C(first->data).codes, std::vector<int32_t>{25});
    EXPECT_EQ(C(elsewhere->data).codes, std::vector<int32_t>{25}) << "code 25 goes to every instance";
    // A later event of the child completes nothing twice.
    Wait(10, 4);
    // The barrier used up its waits on the children when it completed. Subscriber 4 therefore
    // stays queued although the child fires event 10 again.
    Component_Fire(second, 10, -2);
    EXPECT_EQ(ran, std::vector<intptr_t>{3});

    // The stop barrier calls no method and sends code 32 to the subtree.
    Wait(7, 5);
    Send_PlayerOperation(player, 0, nullptr, nullptr);
    // The children complete in the opposite order to the first barrier, which shows that the last
    // one to finish counts, not the last one opened.
    Component_Fire(second, 7, -2);
    Component_Fire(first, 7, -2);
    EXPECT_EQ(ran, (std::vector<intptr_t>{3, 5}));
    EXPECT_EQ(C(second->data).codes.back(), 32);
    EXPECT_EQ(C(elsewhere->data).codes.back(), 25) << "code 32 stays in the subtree";

    // Index 10 waits on the children's event 8 after slot 24.
    Wait(8, 6);
    // Slot 24 is counted in calls[9]. The barrier's subscriber is 6, so it is the last value in
    // ran once both children have fired.
    Send_PlayerOperation(player, 10, nullptr, nullptr);
    EXPECT_EQ(C(first->data).calls[24 - 15], 1);
    Component_Fire(first, 8, -2);
    Component_Fire(second, 8, -2);
    EXPECT_EQ(ran.back(), 6);
}

TEST_F(PlayerKindTest, ChildEventsPassThroughAndBusyChildrenShow)
{
    ComponentInstance* child = Open();
    Wait(16, 1);
    Send_PlayerOperation(player, 7, nullptr, nullptr);
    EXPECT_EQ(ran, std::vector<intptr_t>{1}) << "index 7 fires event 16";
    SubscriptionPayload relayed{player, 2, 0, 28, 1, Record};
    ASSERT_EQ(Component_Subscribe(player, relayed), 0) << "the player keeps no list of event 28";
    Send_PlayerOperation(player, 8, nullptr, nullptr);
    Send_PlayerOperation(player, 8, nullptr, nullptr);
    EXPECT_EQ(Component_HasSubscribers(child, 28), 1);
    // The value -1 runs a single record. Had both sends of index 8 left a relay on the child, one
    // would remain and the next check would give 1.
    Component_Fire(child, 28, -1);
    EXPECT_EQ(Component_HasSubscribers(child, 28), 0) << "a second index 8 replaced the first relay";

    EXPECT_EQ(Send_PlayerOperation(player, 15, nullptr, nullptr), 0);
    EXPECT_EQ(Send_PlayerOperation(player, 16, nullptr, nullptr), 0);
    // The flag is set by hand to stand for a child at work; both queries, index 15 and index 16,
    // then change from 0 to 1.
    child->busy = 1;
    EXPECT_EQ(Send_PlayerOperation(player, 15, nullptr, nullptr), 1);
    EXPECT_EQ(Send_PlayerOperation(player, 16, nullptr, nullptr), 1);
}

// The busy check weighs the player's free records against the player
// kind's own reserve (none), not the MIDI handler's (20).
TEST_F(PlayerKindTest, TheBusyCheckUsesThePlayerKindsReserve)
{
    ASSERT_EQ(Component_KindRow(2)->reserve, 0);
    ASSERT_EQ(Component_KindRow(3)->reserve, 20);
    Open();
    // Event 2 is not fired in this test, so each wait keeps its record and the free count falls by
    // one a turn. The user value is only a label.
    while (player->notifications.freeCount > 1)
        Wait(2, intptr_t(player->notifications.freeCount));
    // With the reserve of 20 the comparison would be 1 below 20 and the player would show as busy;
    // with its own it is 1 below 0, which is false.
    EXPECT_EQ(Send_PlayerOperation(player, 16, nullptr, nullptr), 0) << "one record free is above a reserve of 0";
    Wait(2, 0);
    ASSERT_EQ(player->notifications.freeCount, 0);
    EXPECT_EQ(Send_PlayerOperation(player, 16, nullptr, nullptr), 0) << "none free is not below a reserve of 0";
}

TEST_F(PlayerKindTest, OperationsReachEveryChildThroughTheirSlots)
{
    ComponentInstance* first = Open();
    ComponentInstance* second = Open();
    // Pairs of operation index and method slot. The slots differ from row to row, so a count of
    // exactly 1 also shows that no earlier row reached that slot by mistake.
    struct Row {
        int32_t index;
        int32_t slot;
    } rows[] = {{1, 16}, {3, 17}, {4, 19}, {5, 20}, {6, 21}, {7, 22}, {9, 23}};
    for (const Row& row : rows) {
        Send_PlayerOperation(player, row.index, nullptr, nullptr);
        for (ComponentInstance* child : {first, second})
            EXPECT_EQ(C(child->data).calls[row.slot - 15], 1) << "index " << row.index;
    }
    EXPECT_EQ(C(first->data).codes.front(), 24) << "index 1 sends code 24 first";
    Send_PlayerOperation(player, 19, nullptr, nullptr);
    Send_PlayerOperation(player, 20, nullptr, nullptr);
    EXPECT_EQ(C(second->data).codes.back(), 49);
    // Index 19 sends 48 and index 20 sends 49, so they are the last two codes in that order.
    EXPECT_EQ(C(second->data).codes[C(second->data).codes.size() - 2], 48);

    EXPECT_EQ(Send_PlayerOperation(player, 13, nullptr, nullptr), Component_Handle(player));
    EXPECT_EQ(Send_PlayerOperation(player, 18, nullptr, nullptr), 0);
    Send_PlayerOperation(player, 17, nullptr, nullptr);
    // Index 17 raises a flag that index 18 returns. The argument decides whether it is then
    // cleared: 0 leaves it up, and 1 clears it after reading, so that call still answers 1 and the
    // next one 0.
    int32_t keep = 0;
    int32_t clear = 1;
    EXPECT_EQ(Send_PlayerOperation(player, 18, &keep, nullptr), 1);
    EXPECT_EQ(Send_PlayerOperation(player, 18, &clear, nullptr), 1);
    EXPECT_EQ(Send_PlayerOperation(player, 18, nullptr, nullptr), 0);
    EXPECT_EQ(Send_PlayerOperation(player, 21, nullptr, nullptr), 0);
    // Four letters and the terminating zero.
    char name[5];
    Player_Name(name);
    EXPECT_STREQ(name, "PLAY");
}

TEST_F(PlayerKindTest, CloseWaitsForADeferringChildAndTheLastPlayerStopsTheDevice)
{
    EXPECT_TRUE(Device_Active()) << "the open player started the device";
    ComponentInstance* quick = Open();
    ComponentInstance* slow = Open();
    // Set after the open, because opening resets the child's data.
    C(slow->data).defers = true;
    // This subscriber must never run: closing drops the event 4 list, while the closed event does
    // run its subscriber.
    Wait(4, 6);
    Wait(kEventClosed, 7);
    // The result 1 means the close was accepted, not that it is over. The player stays in the
    // closing state, and the device on, while one child is outstanding.
    EXPECT_EQ(Component_Close(player), 1);
    EXPECT_EQ(quick->state, kComponentFree);
    EXPECT_EQ(player->state, kComponentClosing);
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(Device_Active());
    // Finishing the last child also finishes the player: it fires its closed event, becomes free
    // and switches the device off, all inside this call.
    Component_CloseDone(slow);
    EXPECT_EQ(ran, std::vector<intptr_t>{7}) << "closed, and its event 4 list cleared";
    EXPECT_EQ(player->state, kComponentFree);
    EXPECT_FALSE(Device_Active());

    // Two players: the device runs until the second closes.
    ComponentInstance* a = nullptr;
    // The engine was started for two players, so both opens succeed only because the first
    // player's instance is free again.
    ComponentInstance* b = nullptr;
    ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &a), 1);
    ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &b), 1);
    EXPECT_EQ(Component_Close(a), 1);
    EXPECT_TRUE(Device_Active());
    EXPECT_EQ(Component_Close(b), 1);
    EXPECT_FALSE(Device_Active());
}

}  // namespace
