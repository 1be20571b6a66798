// A memory tank of its own for the form-control window tests, with a leak check at its end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "tova/libtova/tank/tova_memory.h"

// Runs the tank over one static area and takes a baseline of its usage right after the start. The
// destructor compares the usage with it, so whatever a test takes from the tank must be back
// before this object goes. Since the area is the same for each instance, only one may live at a
// time.
class FormControlTestTank {
public:
    FormControlTestTank()
    {
        TTankInfo noSubTanks{0, 0, 0};
        TTankPeerProcs noPeers{nullptr, nullptr, nullptr};
        tova_std_memory_set_tank_info(&noSubTanks);
        tova_std_memory_set_peer_procs(&noPeers);
        const char* compact = std::getenv("TOVA_TEST_COMPACT_EVERY_ALLOC");
        // Only a value that begins with '1' turns this on; unset, empty or "0" leaves it off.
        tova_std_memory_debug_set_compact_every_alloc(compact && compact[0] == '1' ? tova_true : tova_false);
        started_ = tova_std_memory_initialize(Area(), kBytes) != 0;
        if (started_)
            tova_std_memory_debug_usage(&baseline_);
    }
    ~FormControlTestTank()
    {
        // A tank that did not start has no baseline to compare with and nothing to finalize.
        if (!started_)
            return;
        TTankUsage now{};
        tova_std_memory_debug_usage(&now);
        EXPECT_EQ(now.fHandles, baseline_.fHandles) << "handles left in the tank";
        EXPECT_EQ(now.fFragments, baseline_.fFragments) << "fragments left in the tank";
        EXPECT_EQ(now.fRunBlocks, baseline_.fRunBlocks) << "run blocks left in the tank";
        tova_std_memory_finalize();
        tova_std_memory_debug_set_compact_every_alloc(tova_false);
    }
    FormControlTestTank(const FormControlTestTank&) = delete;
    FormControlTestTank& operator=(const FormControlTestTank&) = delete;
    [[nodiscard]] bool Started() const { return started_; }

private:
    // 1 << 20 is 1,048,576 bytes.
    static constexpr int32_t kBytes = 1 << 20;
    static uint8_t* Area()
    {
        alignas(16) static uint8_t area[kBytes];
        return area;
    }
    bool started_ = false;
    TTankUsage baseline_{};
};
