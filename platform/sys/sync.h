// Locks inside one process: the critical section.
#pragma once

#include <mutex>

namespace plat {

// A lock that the holding thread may enter again; it is free once every
// enter has been matched by a leave. Not movable: others keep its address.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Blocks while another thread holds the section.
    void enter();
    // Enters when that does not block; true when entered.
    [[nodiscard]] bool tryEnter();
    // Leaves once. Only the holder may leave.
    void leave();

private:
    std::recursive_mutex mutex_;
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
