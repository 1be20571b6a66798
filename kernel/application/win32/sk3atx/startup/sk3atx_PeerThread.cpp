// Host layer: pumping one window message, and the kernel background thread.
//
// The background thread only sleeps in rounds of 1000 ms until it is told to
// stop. Its state word is written by both threads: Start marks it running
// before the thread exists and the thread writes nothing at its own start, so
// a Stop that comes before the thread has run still stops it.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/loop/loop.h"
#include "platform/sys/thread.h"
#include "application/win32/sk3atx/startup/sk3atx_Peer.h"

namespace {

enum : int32_t { kBackgroundRunning = 0, kBackgroundStopRequested = 2 };

struct TBackgroundThread {
    std::atomic<int32_t> fState{kBackgroundRunning};
    int32_t fChangeCount = 0;
    bool fStarted = false;
    std::mutex fWakeLock;
    std::condition_variable fWake;
    plat::Thread fThread;

    void RequestStop()
    {
        std::lock_guard<std::mutex> guard(fWakeLock);
        fState.store(kBackgroundStopRequested);
        fWake.notify_all();
    }
    // A thread still running when the library goes away is stopped and waited for.
    ~TBackgroundThread()
    {
        if (fStarted)
            RequestStop();
        fThread.join();
    }
};
TBackgroundThread gTova_BackgroundThread;

void BackgroundThread_Main(void*)
{
    TBackgroundThread& self = gTova_BackgroundThread;
    std::unique_lock<std::mutex> lock(self.fWakeLock);
    while (self.fState.load() != kBackgroundStopRequested)
        self.fWake.wait_for(lock, std::chrono::milliseconds(1000),
                            [&] { return self.fState.load() == kBackgroundStopRequested; });
    self.fState.store(kBackgroundRunning);
}

}  // namespace

bool PumpOneMessage()
{
    plat::Message message{};
    if (!plat::MessagePeek(message, true))
        return false;
    // A quit request taken here belongs to the loop that runs the kernel: give it back.
    if (message.message == plat::msg::Quit) {
        plat::QuitPost(int(message.wParam));
        return false;
    }
    plat::MessageDispatch(message);
    return true;
}

void BackgroundThread_Start()
{
    TBackgroundThread& self = gTova_BackgroundThread;
    if (self.fStarted)
        return;
    self.fChangeCount = 0;
    self.fState.store(kBackgroundRunning);
    self.fStarted = self.fThread.start(BackgroundThread_Main, nullptr);
}

void BackgroundThread_Stop()
{
    TBackgroundThread& self = gTova_BackgroundThread;
    if (!self.fStarted)
        return;
    self.RequestStop();
    // Messages for the kernel's windows are still served while the thread ends.
    while (self.fState.load() != kBackgroundRunning) {
        if (!PumpOneMessage())
            plat::MessageWait(10);
    }
    self.fThread.join();
    self.fStarted = false;
}

bool BackgroundThread_Running() { return gTova_BackgroundThread.fStarted; }
