// The memory mutex and the new-handler calls of the single-heap managers
// (this build's and the BREK05-1st build's leaner one).
#pragma once

#include <cstdint>

#include "kernel/tova/libtova/tank/tova_memory.h"

namespace brek082 {

// Holds the memory mutex (the critical section the host handed in, if any)
// for a scope. The manager's word is read at both ends.
class THeapMutexScope {
public:
    explicit THeapMutexScope(void* const& mutex) : fMutex(mutex)
    {
        if (fMutex)
            tovaMemoryMutexLockPeer(fMutex);
    }
    ~THeapMutexScope()
    {
        if (fMutex)
            tovaMemoryMutexUnlockPeer(fMutex);
    }
    THeapMutexScope(const THeapMutexScope&) = delete;
    THeapMutexScope& operator=(const THeapMutexScope&) = delete;

private:
    void* const& fMutex;
};

// Calls every new-handler slot ({fProc, fUser}) with the mutex left, so that
// a handler may free; true when one of them reports that it released memory.
template <class Slots>
bool HeapCallNewHandlers(void* const& mutex, Slots& slots, int32_t size)
{
    if (mutex)
        tovaMemoryMutexUnlockPeer(mutex);
    bool released = false;
    for (auto& slot : slots)
        if (slot.fProc && slot.fProc(slot.fUser, size))
            released = true;
    if (mutex)
        tovaMemoryMutexLockPeer(mutex);
    return released;
}

}  // namespace brek082
