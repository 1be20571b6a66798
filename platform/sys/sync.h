// Locks inside one process: the critical section.
#pragma once

#include <pthread.h>
#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define PLAT_KNOWS_SINGLE_THREADED 1
#endif

#include <atomic>
#include <cstdint>

namespace plat {

namespace detail {
// The sleep and the wake of a contended section. The standard library keeps
// the waiters of every such word in one table per process, which a module
// that inlined them would define, and the loader then never lets that
// module go; kept here, the table lives in this library for the process's
// life and the modules that take sections unload when let go.
void SleepWhile(std::atomic<uintptr_t>& word, uintptr_t value);
void WakeOne(std::atomic<uintptr_t>& word);
}  // namespace detail

// A lock that the holding thread may enter again; it is free once every
// enter has been matched by a leave. Not movable: others keep its address.
// An enter that finds the section free costs one compare-exchange and a
// leave one exchange, with no call into the system; only a thread that has
// to wait sleeps in the kernel. While the process has a single thread no
// other can race for the section, and both are plain loads and stores.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Blocks while another thread holds the section.
    void enter()
    {
        const uintptr_t self = Self();
        if (Alone()) {
            const uintptr_t held = state_.load(std::memory_order_relaxed);
            if (held == kFree) {
                state_.store(self, std::memory_order_relaxed);
                depth_ = 1;
                return;
            }
            if ((held & ~kContended) == self) {
                ++depth_;
                return;
            }
        }
        uintptr_t seen = kFree;
        if (!state_.compare_exchange_strong(seen, self, std::memory_order_acquire, std::memory_order_relaxed)) {
            // Only this thread ever writes its own mark, so seeing it means
            // this thread holds the section already.
            if ((seen & ~kContended) == self) {
                ++depth_;
                return;
            }
            waitAndEnter(self, seen);
        }
        depth_ = 1;
    }
    // Enters when that does not block; true when entered.
    [[nodiscard]] bool tryEnter()
    {
        const uintptr_t self = Self();
        uintptr_t seen = kFree;
        if (!state_.compare_exchange_strong(seen, self, std::memory_order_acquire, std::memory_order_relaxed)) {
            if ((seen & ~kContended) != self)
                return false;
            ++depth_;
            return true;
        }
        depth_ = 1;
        return true;
    }
    // Leaves once. Only the holder may leave.
    void leave()
    {
        if (--depth_ > 0)
            return;
        if (Alone()) {
            state_.store(kFree, std::memory_order_relaxed);
            return;
        }
        if (state_.exchange(kFree, std::memory_order_release) & kContended)
            detail::WakeOne(state_);
    }

private:
    // The state word is the holder's mark, with the low bit set once a
    // thread waits; 0 when free.
    static constexpr uintptr_t kFree = 0;
    static constexpr uintptr_t kContended = 1;

    // A mark unique to each live thread of the process, whichever module
    // asks: the thread's own control block address, which is aligned, so
    // its low bit is free for kContended.
    static uintptr_t Self()
    {
#if defined(__has_builtin) && __has_builtin(__builtin_thread_pointer)
        return reinterpret_cast<uintptr_t>(__builtin_thread_pointer());
#else
        return static_cast<uintptr_t>(pthread_self());
#endif
    }

    // True while the process has one thread. The C library clears the flag
    // before it starts a second thread, and that start orders everything
    // this thread stored before it, so a section entered with plain stores
    // is seen held by the new thread. Should the flag ever be set again, it
    // would be once the other threads are joined, so none could be waiting.
    static bool Alone()
    {
#ifdef PLAT_KNOWS_SINGLE_THREADED
        return __libc_single_threaded != 0;
#else
        return false;
#endif
    }

    // Marks the section contended and sleeps until a leave frees it. A
    // thread that gets the section after waiting keeps it marked contended,
    // since others may still wait; at worst one leave wakes nobody.
    void waitAndEnter(uintptr_t self, uintptr_t seen)
    {
        for (;;) {
            if (seen == kFree) {
                if (state_.compare_exchange_weak(seen, self | kContended, std::memory_order_acquire,
                                                 std::memory_order_relaxed))
                    return;
                continue;
            }
            if (!(seen & kContended) &&
                !state_.compare_exchange_weak(seen, seen | kContended, std::memory_order_relaxed,
                                              std::memory_order_relaxed))
                continue;
            detail::SleepWhile(state_, seen | kContended);
            seen = state_.load(std::memory_order_relaxed);
        }
    }

    std::atomic<uintptr_t> state_{kFree};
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
