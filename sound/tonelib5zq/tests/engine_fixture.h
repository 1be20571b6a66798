// An engine over the emulated tone generator with its synthesizer bound,
// and one open player: what the engine's kinds play through in a test.
#pragma once

#include <gtest/gtest.h>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/zap_driver.h"

// The engine over the emulated driver's device, started for `players`
// players; with `clocked` its time is the test clock's.
inline void StartEmulatedEngine(int32_t players, bool clocked = true)
{
    zap_DriverSelect(kZapDriverTable, 0, 900, true);
    EngineConfig_Reset();
    if (clocked)
        Engine_Configuration().timeSource = 1;
    ASSERT_EQ(Engine_Start(players, 0), 1);
}

class EmulatedEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zap_EmuInit(NX_BIN_DIR "/Conf/");
        ASSERT_TRUE(zap_EmuOutputReady()) << "the synthesizer and sound-output modules were not bound";
        EngineConfig_Reset();
        Engine_Configuration().timeSource = 1;
        ASSERT_EQ(Engine_Start(2, 0), 1);
        ASSERT_EQ(Component_Open(nullptr, 2, nullptr, &player), 1);
        ASSERT_TRUE(Device_Active()) << "the first player switches the device on";
    }
    void TearDown() override
    {
        Engine_Stop();
        zap_EmuQuit();
    }
    ComponentInstance* player = nullptr;
};
