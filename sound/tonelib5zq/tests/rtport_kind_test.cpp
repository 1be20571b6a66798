// The engine's real-time port: register pairs written through the device's
// immediate port at once, or again once the port has room.
#include <gtest/gtest.h>

#include <vector>

#include "sound/tonelib5zq/emu.h"
#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/rtport_kind.h"
#include "sound/tonelib5zq/zap_driver.h"
#include "sound/tonelib5zq/tests/engine_fixture.h"

namespace {

std::vector<intptr_t> written;
void Written(void*, intptr_t user) { written.push_back(user); }

TEST(RealTimePortKindTest, PairsReachTheDeviceAndWaitForRoom)
{
    ASSERT_NO_FATAL_FAILURE(StartEmulatedEngine(1));
    ComponentInstance* player = nullptr;
    ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &player), 1) << "the device switches on";
    ComponentInstance* port = Component_FindOpen(16, 0);
    ASSERT_NE(port, nullptr) << "a root of the engine";
    zap_DriverInterruptPending();
    written.clear();
    SubscriptionPayload done{port, 1, 0, 21, 1, Written};
    ASSERT_EQ(Component_Subscribe(port, done), 1);

    // Group n's first register is sequencer n's key shift, its second the
    // sequencer's volume.
    EXPECT_TRUE(RtPortKind_WriteA(2, 5));
    EXPECT_EQ(EmuState().sequencers[2].keyShift, 5);
    EXPECT_EQ(written, std::vector<intptr_t>{1});
    EXPECT_TRUE(RtPortKind_WriteB(1, 40));
    EXPECT_EQ(EmuState().sequencers[1].volume, 40);
    // The port takes four bytes between the device's polls.
    EXPECT_TRUE(RtPortKind_WriteA(3, 7));
    EXPECT_EQ(RtPortKind_Pending(), 1);
    EXPECT_NE(EmuState().sequencers[3].keyShift, 7);
    zap_DriverInterruptPending();
    for (int i = 0; i < 50 && RtPortKind_Pending(); ++i)
        Timer_Tick();
    EXPECT_EQ(RtPortKind_Pending(), 0) << "tried again after 4 ms";
    EXPECT_EQ(EmuState().sequencers[3].keyShift, 7);
    EXPECT_FALSE(RtPortKind_WriteA(4, 1)) << "four groups";
    Engine_Stop();
    EXPECT_FALSE(RtPortKind_WriteA(0, 1)) << "no engine";
}

}  // namespace
