// The display back end, chosen once per process; the headless back end and the hooks.
#include "platform/loop/display.h"
#include "platform/loop/cursor.h"
#include "platform/loop/display_sdl.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"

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

std::atomic<uint32_t> gDisplayThread{0};
std::mutex gHooksMutex;
DisplayInputHooks gInputHooks;
std::atomic<DisplayPixelSource> gPixelSource{nullptr};
std::string gDefault = "headless";

bool HaveDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value)
            return true;
    return false;
}

DisplayBackend* SelectBackend()
{
    const char* wanted = std::getenv("NEXASIM_DISPLAY");
    std::string name = wanted && *wanted ? wanted : "";
    if (name.empty()) {
        std::lock_guard lock(gHooksMutex);
        name = gDefault;
    }
    const bool asked = wanted && *wanted;
    if (name == "sdl") {
        if (!HaveDisplay()) {
            if (asked)
                DebugPrintf("display: no display for the sdl back end; using headless\n");
        } else if (DisplayBackend* sdl = detail::MakeSdlDisplay()) {
            return sdl;
        } else {
            DebugPrintf("display: the sdl back end cannot start; using headless\n");
        }
    } else if (name != "headless") {
        DebugPrintf("display: back end \"%s\" is not available; using headless\n", name.c_str());
    }
    return new HeadlessDisplay;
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

void DisplaySetPixelSource(DisplayPixelSource source) { gPixelSource.store(source); }
DisplayPixelSource DisplayGetPixelSource() { return gPixelSource.load(); }

void DisplaySetInputHooks(const DisplayInputHooks& hooks)
{
    std::lock_guard lock(gHooksMutex);
    gInputHooks = hooks;
}

DisplayInputHooks DisplayGetInputHooks()
{
    std::lock_guard lock(gHooksMutex);
    return gInputHooks;
}

namespace {

// The shown window deepest under a point of `parent`'s client area.
WindowHandle ChildAt(WindowHandle parent, int32_t x, int32_t y)
{
    for (WindowHandle child : WindowChildrenTopFirst(parent)) {
        if (!WindowIsShown(child))
            continue;
        const Rect r = WindowGetRect(child);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return ChildAt(child, x - r.left, y - r.top);
    }
    return parent;
}

}  // namespace

Rect DisplayScreenRect(WindowHandle window)
{
    Rect r = WindowGetRect(window);
    for (WindowHandle w = WindowParent(window); w != kNoWindow; w = WindowParent(w)) {
        const Rect p = WindowGetRect(w);
        r = {r.left + p.left, r.top + p.top, r.right + p.left, r.bottom + p.top};
    }
    return r;
}

bool DisplayTakesInput(WindowHandle window)
{
    const DisplayInputHooks hooks = DisplayGetInputHooks();
    if (!hooks.enabled)
        return true;
    for (WindowHandle w = window; w != kNoWindow; w = WindowParent(w))
        if (!hooks.enabled(w))
            return false;
    return true;
}

namespace {

// The button a press or release message is of, 0 for a move or a wheel.
struct PointerButtonMessage {
    MessageId message;
    uint32_t button;
    bool down;
};
constexpr PointerButtonMessage kButtonMessages[] = {
    {msg::LButtonDown, kPointerButtonLeft, true},    {msg::LButtonDoubleClick, kPointerButtonLeft, true},
    {msg::LButtonUp, kPointerButtonLeft, false},     {msg::RButtonDown, kPointerButtonRight, true},
    {msg::RButtonUp, kPointerButtonRight, false},    {msg::MButtonDown, kPointerButtonMiddle, true},
    {msg::MButtonUp, kPointerButtonMiddle, false},
};

}  // namespace

void DisplayPostPointer(WindowHandle top, int32_t x, int32_t y, MessageId message, WParam flags)
{
    // The button is held whether or not a window takes the press.
    for (const PointerButtonMessage& row : kButtonMessages)
        if (row.message == message)
            PointerButtonSet(row.button, row.down);
    if (top == kNoWindow)
        return;
    const DisplayInputHooks hooks = DisplayGetInputHooks();
    const Rect topRect = WindowGetRect(top);
    const int32_t sx = topRect.left + x, sy = topRect.top + y;
    WindowHandle target = hooks.capture ? hooks.capture() : kNoWindow;
    // A window that holds the pointer while its button is down takes it too.
    if (target == kNoWindow || !WindowExists(target))
        target = PointerCaptureGet();
    if (target == kNoWindow || !WindowExists(target)) {
        target = ChildAt(top, x, y);
        if (!DisplayTakesInput(target))
            return;
    }
    const Rect at = DisplayScreenRect(target);
    MessagePost(target, message, flags, MakeLParam(sx - at.left, sy - at.top));
}

void DisplaySetDefault(std::string_view name)
{
    std::lock_guard lock(gHooksMutex);
    gDefault = std::string(name);
}

}  // namespace plat
