// Threads and sleeping.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>
#include <utility>

namespace plat {

// A thread of this process. Destroying a Thread that still runs joins it
// (waits for it to end) rather than abandoning it; destroyed from the
// thread itself, it lets the thread run to its end on its own.
class Thread {
public:
    using Procedure = void (*)(void* argument);

    Thread() = default;
    ~Thread();
    Thread(Thread&& other) noexcept : thread_(std::move(other.thread_)), id_(std::exchange(other.id_, 0)) {}
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts `procedure(argument)` on a new thread (default stack size).
    // False when a thread already runs in this object or none can be made.
    [[nodiscard]] bool start(Procedure procedure, void* argument);
    [[nodiscard]] bool start(std::function<void()> body);
    // Waits for the thread to end; does nothing when none was started or it
    // was joined already. A thread must not join itself (it returns at once).
    void join();
    [[nodiscard]] bool running() const { return thread_.joinable(); }
    // The system id of the thread (CurrentThreadId() inside it), 0 when none.
    [[nodiscard]] uint32_t id() const { return id_; }

private:
    std::thread thread_;
    uint32_t id_ = 0;
};

// The system id of the calling thread; never 0.
[[nodiscard]] uint32_t CurrentThreadId();

// Suspends the calling thread for at least `milliseconds`; 0 yields.
void SleepMs(uint32_t milliseconds);

}  // namespace plat
