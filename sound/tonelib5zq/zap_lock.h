// The library's named mutexes, opened for each use and closed after it.
#pragma once

#include "platform/sys/ipc.h"

// Holds the named mutex from construction to destruction. The wait has no
// time-out: every holder keeps it only for one access or one block.
class ZapNamedLock {
public:
    explicit ZapNamedLock(const char* name)
    {
        if (mutex_.create(name, false)) {
            const plat::WaitResult result = mutex_.wait(plat::kWaitForever);
            owned_ = result == plat::WaitResult::Acquired || result == plat::WaitResult::Abandoned;
        }
    }
    ~ZapNamedLock()
    {
        if (owned_)
            mutex_.release();
        mutex_.close();
    }
    ZapNamedLock(const ZapNamedLock&) = delete;
    ZapNamedLock& operator=(const ZapNamedLock&) = delete;

private:
    plat::NamedMutex mutex_;
    bool owned_ = false;
};

inline constexpr const char* kZapApiMutex = "ZAPAPIMutex";

// One call into the command layer under its mutex. The mutex is never held
// across a wait: callers that poll make one locked call per poll.
template <class Call>
auto ZapApiCall(Call&& call)
{
    ZapNamedLock lock(kZapApiMutex);
    return call();
}
inline constexpr const char* kEmuRegisterMutex = "EmuRegisterMutex";
inline constexpr const char* kEmuMutex = "EmuMutex";
