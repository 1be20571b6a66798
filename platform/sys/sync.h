// Locks inside one process: the critical section.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace plat {

// A lock that the holding thread may enter again; it is free once every
// enter has been matched by a leave. Not movable: others keep its address.
// An enter that finds the section free costs one atomic exchange and no call
// into the system; only a thread that has to wait sleeps in the kernel.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Blocks while another thread holds the section.
    void enter()
    {
        const std::thread::id self = std::this_thread::get_id();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return;
        }
        uint32_t expected = kFree;
        if (!state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            waitAndEnter();
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
    }
    // Enters when that does not block; true when entered.
    [[nodiscard]] bool tryEnter()
    {
        const std::thread::id self = std::this_thread::get_id();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return true;
        }
        uint32_t expected = kFree;
        if (!state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            return false;
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
        return true;
    }
    // Leaves once. Only the holder may leave.
    void leave()
    {
        if (--depth_ > 0)
            return;
        owner_.store(std::thread::id(), std::memory_order_relaxed);
        if (state_.exchange(kFree, std::memory_order_release) == kContended)
            state_.notify_one();
    }

private:
    enum : uint32_t { kFree, kHeld, kContended };
    // Marks the section contended and sleeps until a leave hands it over.
    void waitAndEnter()
    {
        while (state_.exchange(kContended, std::memory_order_acquire) != kFree)
            state_.wait(kContended, std::memory_order_relaxed);
    }

    std::atomic<uint32_t> state_{kFree};
    std::atomic<std::thread::id> owner_{};
    uint32_t depth_ = 0;  // touched only by the holder
};

// Holds a critical section for the life of a scope.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection& section) : section_(section) { section_.enter(); }
    ~CriticalSectionLock() { section_.leave(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& section_;
};

}  // namespace plat
