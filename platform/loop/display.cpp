// The display back end, chosen once per process; the headless back end.
#include "platform/loop/display.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/sys/debug.h"
#include "platform/sys/thread.h"

namespace plat {

namespace {

// Windows live only in the window table; waiting is a condition.
class HeadlessDisplay final : public DisplayBackend {
public:
    std::string_view name() const override { return "headless"; }

    void pumpEvents() override {}

    void waitEvents(uint32_t timeoutMs) override
    {
        std::unique_lock lock(mutex_);
        if (timeoutMs == 0xFFFFFFFF)
            signal_.wait(lock, [this] { return woken_; });
        else
            signal_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return woken_; });
        woken_ = false;
    }

    void wake() override
    {
        {
            std::lock_guard lock(mutex_);
            woken_ = true;
        }
        signal_.notify_all();
    }

    void windowCreated(WindowHandle) override {}
    void windowDestroyed(WindowHandle) override {}
    void windowShown(WindowHandle, bool) override {}
    void windowMoved(WindowHandle, const Rect&) override {}
    void windowTextChanged(WindowHandle) override {}

private:
    std::mutex mutex_;
    std::condition_variable signal_;
    bool woken_ = false;
};

using Factory = DisplayBackend* (*)();

struct BackendEntry {
    std::string_view name;
    Factory make;
};

// Back ends by the name NEXASIM_DISPLAY gives; the first is the default.
constexpr BackendEntry kBackends[] = {
    {"headless", []() -> DisplayBackend* { return new HeadlessDisplay; }},
};

std::atomic<uint32_t> gDisplayThread{0};

DisplayBackend* SelectBackend()
{
    const char* wanted = std::getenv("NEXASIM_DISPLAY");
    if (wanted && *wanted) {
        for (const auto& entry : kBackends)
            if (entry.name == wanted)
                return entry.make();
        DebugPrintf("display: back end \"%s\" is not available; using %s\n", wanted,
                    std::string(kBackends[0].name).c_str());
    }
    return kBackends[0].make();
}

}  // namespace

DisplayBackend& Display()
{
    // Never destroyed: windows and waiting threads may still use it while
    // the process exits.
    static DisplayBackend* backend = [] {
        gDisplayThread.store(CurrentThreadId());
        return SelectBackend();
    }();
    return *backend;
}

uint32_t DisplayThreadId() { return gDisplayThread.load(); }

}  // namespace plat
