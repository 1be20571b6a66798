// A window class that records what reaches it, for the loop's tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <utility>
#include <mutex>
#include <vector>

#include "platform/loop/loop.h"
#include "platform/loop/window.h"

namespace looptest {

struct Event {
    plat::WindowHandle window;
    plat::MessageId message;
    plat::WParam wParam;
    friend bool operator==(const Event&, const Event&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Event& e)
{
    return out << "{" << e.window << ", 0x" << std::hex << e.message << std::dec << ", " << e.wParam << "}";
}

// What the test procedure records and does; one test at a time.
struct Recorder {
    std::mutex mutex;
    std::vector<Event> events;
    // Runs for every message after it is recorded; its answer is the
    // procedure's when it gives one.
    std::function<std::optional<plat::LResult>(plat::WindowHandle, plat::MessageId, plat::WParam, plat::LParam)> hook;

    std::vector<Event> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(events, {});
    }
    // The events with one of the given messages, in order.
    std::vector<Event> only(std::initializer_list<plat::MessageId> messages)
    {
        std::lock_guard lock(mutex);
        std::vector<Event> out;
        for (const Event& e : events)
            for (plat::MessageId m : messages)
                if (e.message == m)
                    out.push_back(e);
        return out;
    }
};

inline Recorder& TheRecorder()
{
    static Recorder recorder;
    return recorder;
}

inline plat::LResult RecordingProcedure(plat::WindowHandle window, plat::MessageId message, plat::WParam wParam,
                                        plat::LParam lParam)
{
    Recorder& r = TheRecorder();
    {
        std::lock_guard lock(r.mutex);
        r.events.push_back({window, message, wParam});
    }
    if (r.hook)
        if (auto answer = r.hook(window, message, wParam, lParam))
            return *answer;
    return plat::WindowDefaultProcedure(window, message, wParam, lParam);
}

inline constexpr const char* kClass = "RecordingWindow";

// Registers the class, and leaves no window, timer, message or hook behind.
class LoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat::WindowClassAdd(kClass, RecordingProcedure));
        TheRecorder().take();
    }
    void TearDown() override
    {
        TheRecorder().hook = nullptr;
        plat::IdleHandlerSet({});
        for (plat::WindowHandle w : plat::WindowChildren(plat::kNoWindow))
            plat::WindowDestroy(w);
        plat::Message m;
        while (plat::MessagePeek(m, true)) {
        }
        EXPECT_TRUE(plat::WindowClassRemove(kClass));
    }

    // A hidden window of the recording class; its Create is not kept.
    static plat::WindowHandle make(plat::WindowHandle parent = plat::kNoWindow, const char* text = "")
    {
        plat::CreateInfo info;
        info.className = kClass;
        info.text = text;
        info.parent = parent;
        const plat::WindowHandle window = plat::WindowCreate(info);
        TheRecorder().take();
        return window;
    }
};

}  // namespace looptest
