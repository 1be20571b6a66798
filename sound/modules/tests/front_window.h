// A shown top-level window: the one a sound module finds in front when it
// is loaded, without which its outputs do not open.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/loop/window.h"

namespace sound_test {

struct FrontWindow {
    static constexpr const char* kClass = "SoundTestFront";
    plat::WindowHandle handle = plat::kNoWindow;
    FrontWindow()
    {
        (void)plat::WindowClassAdd(kClass, plat::WindowDefaultProcedure);
        handle = plat::WindowCreate({kClass, "front", plat::kNoWindow, {0, 0, 160, 120}, true});
    }
    ~FrontWindow()
    {
        plat::WindowDestroy(handle);
        (void)plat::WindowClassRemove(kClass);
    }
    FrontWindow(const FrontWindow&) = delete;
    FrontWindow& operator=(const FrontWindow&) = delete;
};

// The window for a whole test program whose modules load it may not see.
class FrontWindowEnvironment : public ::testing::Environment {
public:
    void SetUp() override { window_ = std::make_unique<FrontWindow>(); }
    void TearDown() override { window_.reset(); }

private:
    std::unique_ptr<FrontWindow> window_;
};

}  // namespace sound_test
