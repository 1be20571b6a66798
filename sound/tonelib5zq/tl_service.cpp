// The engine service thread. It is stopped by asking it and waiting, never
// by ending it from outside: a thread ended while it holds the command-layer
// mutex would leave every later caller waiting on it.
#include "sound/tonelib5zq/tl_service.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/sys/thread.h"
#include "sound/tonelib5zq/zap_command.h"
#include "sound/tonelib5zq/zap_lock.h"

namespace {

constexpr uint32_t kRoundMs = 10;

struct Service {
    plat::Thread thread;
    std::atomic<bool> stop{false};
    std::atomic<void (*)()> work{nullptr};
    bool started = false;
};

// Never destroyed: at the process's end its destruction would wait for a
// thread nothing had asked to stop, as it comes before the library's
// detach. The thread is stopped by the handler its start registers.
Service& TheService()
{
    // In storage of its own rather than on the heap: a library let go
    // leaves no block behind.
    alignas(Service) static unsigned char storage[sizeof(Service)];
    static Service& service = *new (storage) Service;
    return service;
}

void StopAtExit() { Tl_ServiceStop(); }

void Round()
{
    ZapApiCall([] {
        if (zap_DriverInterruptPending())
            zap_CommandInterruptService();
        return zap_CommandTimerTick();
    });
}

void Loop(void* argument)
{
    auto& service = *static_cast<Service*>(argument);
    while (!service.stop.load()) {
        plat::SleepMs(kRoundMs);
        if (service.stop.load())
            break;
        Round();
        if (void (*work)() = service.work.load())
            work();
    }
}

}  // namespace

bool Tl_ServiceStart(const ZapOutputParameters& parameters)
{
    Service& service = TheService();
    if (service.started)
        return true;
    zap_EmuOpenOutput(parameters);
    service.stop = false;
    if (!service.thread.start(Loop, &service)) {
        zap_EmuCloseOutput();
        return false;
    }
    service.started = true;
    // Registered after what the thread uses was made, so it runs before
    // that is let go.
    static const int registered = std::atexit(StopAtExit);
    (void)registered;
    return true;
}

void Tl_ServiceStop()
{
    Service& service = TheService();
    if (!service.started)
        return;
    service.stop = true;
    service.thread.join();
    service.started = false;
    // Work handed to the rounds is done now: a later service (after another
    // attach) would do it on a command layer that no longer knows it.
    if (void (*work)() = service.work.load())
        work();
}

bool Tl_ServiceRunning() { return TheService().started; }

void Tl_ServiceSetRoundWork(void (*work)()) { TheService().work = work; }
