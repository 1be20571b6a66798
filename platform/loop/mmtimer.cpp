// The multimedia timer: a periodic callback on a thread of its own.
#include "platform/loop/mmtimer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

// Each running timer is a record shared by the id map and a thread of its own. The thread waits on
// the record's condition variable until the next due time, then calls the procedure. A kill first
// takes the entry out of the map, so just one caller gets to end the thread, then raises the stop
// flag and waits for the thread.
struct MultimediaTimer {
    MultimediaTimerId id = 0;
    std::chrono::milliseconds period{1};
    MultimediaTimerProc proc = nullptr;
    uintptr_t user = 0;
    std::mutex mutex;
    std::condition_variable stopSignal;
    bool stopping = false;
    std::thread thread;
};

struct Timers {
    std::mutex mutex;
    std::map<MultimediaTimerId, std::shared_ptr<MultimediaTimer>> running;
    MultimediaTimerId lastId = 0;
};

Timers& AllTimers()
{
    static Timers* timers = new Timers;  // threads may outlive static destruction
    return *timers;
}

void Run(const std::shared_ptr<MultimediaTimer>& timer)
{
    auto next = Clock::now() + timer->period;
    while (true) {
        {
            std::unique_lock lock(timer->mutex);
            if (timer->stopSignal.wait_until(lock, next, [&] { return timer->stopping; }))
                return;
        }
        // Called with no lock held, since a callback that kills its own timer takes this record's
        // mutex.
        timer->proc(timer->id, timer->user);
        // On schedule, with missed periods skipped rather than made up.
        next += timer->period;
        const auto now = Clock::now();
        // With period 10, next 30 and now 47, 17 / 10 + 1 = 2 periods are added and the next call
        // is due at 50.
        if (next <= now)
            next += ((now - next) / timer->period + 1) * timer->period;
    }
}

}  // namespace

MultimediaTimerId MultimediaTimerStart(uint32_t periodMs, MultimediaTimerProc proc, uintptr_t user)
{
    if (!proc || periodMs == 0)
        return 0;
    auto timer = std::make_shared<MultimediaTimer>();
    timer->period = std::chrono::milliseconds(periodMs);
    timer->proc = proc;
    timer->user = user;
    Timers& timers = AllTimers();
    // Held until the entry is in the map: a callback that kills its timer on the first tick waits
    // for this lock, then finds both the entry and the thread handle.
    std::lock_guard lock(timers.mutex);
    do {
        timer->id = ++timers.lastId;
    } while (timer->id == 0 || timers.running.count(timer->id));
    try {
        // The thread keeps the record alive: a timer killed from its own
        // callback finishes after its entry is gone.
        timer->thread = std::thread([timer] { Run(timer); });
    } catch (const std::system_error&) {
        return 0;
    }
    timers.running.emplace(timer->id, timer);
    return timer->id;
}

void MultimediaTimerNumberFrom(MultimediaTimerId next)
{
    Timers& timers = AllTimers();
    std::lock_guard lock(timers.mutex);
    // For 0 this wraps to the highest number; the next start then steps over 0 and takes 1.
    timers.lastId = next - 1;
}

bool MultimediaTimerKill(MultimediaTimerId id)
{
    std::shared_ptr<MultimediaTimer> timer;
    {
        Timers& timers = AllTimers();
        std::lock_guard lock(timers.mutex);
        auto found = timers.running.find(id);
        if (found == timers.running.end())
            return false;
        timer = std::move(found->second);
        timers.running.erase(found);
    }
    {
        std::lock_guard lock(timer->mutex);
        timer->stopping = true;
    }
    timer->stopSignal.notify_all();
    // A thread cannot join itself. Detached, it returns from the callback, sees the flag and ends.
    if (timer->thread.get_id() == std::this_thread::get_id())
        timer->thread.detach();
    else
        timer->thread.join();
    return true;
}

}  // namespace plat
