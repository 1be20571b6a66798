// The command layer's set-up, its notification function and diagnostic
// ring, and the interrupt and timer commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/tonelib5zq/emu.h"
#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/tests/engine_notices.h"
#include "sound/tonelib5zq/zap_command.h"
#include "sound/tonelib5zq/zap_driver.h"
#include "sound/tonelib5zq/zap_pool.h"

namespace {

using ZapCommandTest = ZapNoticeTest;

// A refused initialisation still leaves a trace: 0 slots gives result 3, which reaches both the
// notice function and entry 0 of the ring, and no slot can be looked up afterwards. Notices read
// slot/code/value, as the 4/13/500 of the ring test shows.
TEST_F(ZapCommandTest, InitialiseBuildsNineFreeSlotsTheEngineAndTheDefaults)
{
    EXPECT_EQ(zap_CommandInitialise(0), 3);
    EXPECT_EQ(Notices(), std::vector<std::string>{"0/240/1"}) << "a failed command is reported first";
    EXPECT_EQ(zap_Diagnostic(0).command, 1);
    EXPECT_EQ(zap_Diagnostic(0).result, 3);
    EXPECT_EQ(zap_CommandSlot(1), nullptr);

    ASSERT_EQ(zap_CommandInitialise(9), 0);
    EXPECT_EQ(zap_CommandSlotCount(), 9);
    EXPECT_EQ(zap_Diagnostic(0).command, 1) << "the ring starts afresh";
    EXPECT_EQ(zap_Diagnostic(0).result, 0);
    // Entry 0 is the newest, so the refused attempt would show up here as entry 1 if the ring had
    // been kept.
    EXPECT_EQ(zap_Diagnostic(1).repeat, 0);
    // Slot numbers run from 1 to the count, so 0 and 10 both give null.
    EXPECT_EQ(zap_CommandSlot(0), nullptr);
    EXPECT_EQ(zap_CommandSlot(10), nullptr);
    for (int32_t n = 1; n <= 9; ++n) {
        ASSERT_NE(zap_CommandSlot(n), nullptr);
        EXPECT_EQ(zap_CommandSlot(n)->number, n);
        EXPECT_EQ(zap_CommandSlot(n)->machine.state, kZapSlotFree);
    }
    EXPECT_EQ(zap_OutputConfiguration().sampleRate, 32000);
    EXPECT_EQ(zap_OutputConfiguration().processing, 1);
    EXPECT_EQ(zap_OutputConfiguration().processingMode, 0);
    EXPECT_EQ(zap_MelodyCounters().maximum, 9);
    EXPECT_EQ(zap_MelodyCounters().inUse, 0);
    EXPECT_TRUE(Engine_Started());
    EXPECT_EQ(Component_InstanceCount(2), 9) << "one player instance per slot";
    // The melody objects and their work areas are left on the free list.
    EXPECT_EQ(Zap_Pool().used, Zap_Pool().needed);
    // The used count has already reached the needed one, so this block has to come from the free
    // list.
    EXPECT_NE(ZapPool_Take(180), nullptr);

    zap_CommandFinalise();
    EXPECT_FALSE(Engine_Started());
    EXPECT_EQ(zap_CommandSlot(1), nullptr);
}

TEST_F(ZapCommandTest, DeviceNoticesReachTheEngineHandler)
{
    ASSERT_EQ(zap_CommandInitialise(9), 0);
    // Initialising may have told notices of its own; they are dropped so that the exact comparison
    // sees the switch alone.
    Notices().clear();
    Device_Switch(true);
    EXPECT_EQ(Notices(), (std::vector<std::string>{"0/1/0", "0/225/32000"}));
    Notices().clear();
    Device_Switch(false);
    EXPECT_EQ(Notices(), std::vector<std::string>{"0/2/0"}) << "the broadcast of 17 is not the device's own";
    zap_CommandFinalise();
    Notices().clear();
    Device_Switch(true);
    EXPECT_TRUE(Notices().empty()) << "no layer, no listener";
}

// A report equal to the newest entry in slot, command, result and extra only raises that entry's
// repeat count; a difference in one of the four opens a new entry with a count of 1.
TEST_F(ZapCommandTest, RingCountsRepeatsAndWrapsAfterAHundred)
{
    ASSERT_EQ(zap_CommandInitialise(9), 0);
    for (int i = 0; i < 300; ++i)
        zap_ReportResult(2, 20, 6, 0);
    // The count stays at its top value; eight bits that wrapped would show 300 as 44.
    EXPECT_EQ(zap_Diagnostic(0).repeat, 255) << "saturates";
    EXPECT_EQ(zap_Diagnostic(0).slot, 2);
    EXPECT_EQ(zap_Diagnostic(1).command, 1);
    // Each row changes one field of the report before it: first the slot (2 to 3), then the
    // command, the result and the extra value.
    struct Row {
        int32_t slot, command, result, extra;
    } differing[] = {{3, 20, 6, 0}, {3, 21, 6, 0}, {3, 21, 5, 0}, {3, 21, 5, 1}};
    for (const Row& row : differing) {
        zap_ReportResult(row.slot, row.command, row.result, row.extra);
        EXPECT_EQ(zap_Diagnostic(0).repeat, 1) << row.command << "/" << row.result << "/" << row.extra;
    }
    // Four new entries have pushed the repeated report from index 0 to index 4.
    EXPECT_EQ(zap_Diagnostic(4).command, 20);
    for (int i = 0; i < 100; ++i)
        zap_ReportResult(1, i + 1, 0, 0);
    EXPECT_EQ(zap_Diagnostic(0).command, 100);
    EXPECT_EQ(zap_Diagnostic(99).command, 1);
    // Index 100 comes round to index 0, the newest entry, which is why it reads 100 again and not
    // an older command.
    EXPECT_EQ(zap_Diagnostic(100).command, 100) << "a hundred entries, then the ring wraps";
    Notices().clear();
    zap_ReportEvent(4, 13, 500);
    EXPECT_EQ(Notices(), std::vector<std::string>{"4/13/500"});
    EXPECT_EQ(zap_Diagnostic(0).command, 100) << "engine events are not recorded";
}

TEST_F(ZapCommandTest, InterruptAndTimerCommandsWorkOnlyWhileTheDeviceIsActive)
{
    ASSERT_EQ(zap_CommandInitialise(9), 0);
    Engine_Configuration().timeSource = 1;
    Engine_Configuration().counterStep = 10;
    TimerComponent& timer = *static_cast<TimerComponent*>(Component_DataOfKind(11));
    std::vector<intptr_t> fired;
    // The lambda captures nothing, so it reaches the local vector through a static pointer, which
    // has to be set before the timer can fire.
    static std::vector<intptr_t>* sink;
    sink = &fired;
    Timer_Schedule(timer, 2, [](void*, intptr_t value) { sink->push_back(value); }, Component_Find(1, 0), 7);
    // An inactive device is no error: each tick returns 0 and only the extra value 1 tells that
    // nothing was served. The twenty equal reports share one entry with a repeat count of 20.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(zap_CommandTimerTick(), 0);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(zap_Diagnostic(0).command, 241);
    EXPECT_EQ(zap_Diagnostic(0).extra, 1) << "inactive";
    EXPECT_EQ(zap_Diagnostic(0).repeat, 20);
    EXPECT_EQ(zap_CommandInterruptService(), 0);
    EXPECT_EQ(zap_Diagnostic(0).extra, 1);

    Device_Switch(true);
    // The loop ends at the first firing, so exactly one 7 is expected, and the bound of 20 keeps a
    // timer that never fires from hanging the test.
    for (int i = 0; i < 20 && fired.empty(); ++i)
        zap_CommandTimerTick();
    EXPECT_EQ(fired, std::vector<intptr_t>{7});
    EXPECT_EQ(zap_Diagnostic(0).extra, 0);
    // Each command serves what is pending, and the engine's handler stays
    // subscribed for the next one.
    for (int round = 0; round < 2; ++round) {
        Emu_RaiseEvent(0, kEmuEventEmpty);
        // Without a pending status here, the check for 0 after the service would pass even if
        // nothing had been served.
        ASSERT_NE(Emu_ReadRegister(6), 0) << round;
        EXPECT_EQ(zap_CommandInterruptService(), 0);
        EXPECT_EQ(Emu_ReadRegister(6), 0) << round;
    }
    Device_Switch(false);
}

}  // namespace
