// The engine handler's notices, recorded as "slot/number/value" lines for a
// test to compare, and the command layer's set-up that records them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/zap_command.h"
#include "sound/tonelib5zq/zap_driver.h"

inline std::vector<std::string>& Notices()
{
    static std::vector<std::string> notices;
    return notices;
}

inline void RecordNotice(int32_t slot, int32_t number, int32_t value)
{
    Notices().push_back(std::to_string(slot) + "/" + std::to_string(number) + "/" + std::to_string(value));
}

inline bool Noticed(const std::string& notice)
{
    return std::find(Notices().begin(), Notices().end(), notice) != Notices().end();
}

// The emulated driver at 900 ticks with the notices recorded from empty; the
// command layer is finalised after each test.
class ZapNoticeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zap_DriverSelect(kZapDriverTable, 0, 900, true);
        zap_SetEngineHandler(RecordNotice);
        Notices().clear();
    }
    void TearDown() override
    {
        zap_CommandFinalise();
        zap_SetEngineHandler(nullptr);
    }
};
