// Threads and sleeping.
#include "platform/sys/thread.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <system_error>
#include <utility>

namespace plat {

Thread::~Thread()
{
    // The object that owns a thread may be freed by that thread (a callback
    // it runs lets go of its owner); it cannot wait for itself.
    if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    join();
}

Thread& Thread::operator=(Thread&& other) noexcept
{
    if (this != &other) {
        join();
        thread_ = std::move(other.thread_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

bool Thread::start(Procedure procedure, void* argument)
{
    if (!procedure)
        return false;
    return start([procedure, argument] { procedure(argument); });
}

bool Thread::start(std::function<void()> body)
{
    if (thread_.joinable() || !body)
        return false;
    std::promise<uint32_t> started;
    auto id = started.get_future();
    try {
        // The thread owns the promise, so its state outlives the hand-over.
        thread_ = std::thread([body = std::move(body), started = std::move(started)]() mutable {
            started.set_value(CurrentThreadId());
            body();
        });
    } catch (const std::system_error&) {
        return false;
    }
    id_ = id.get();
    return true;
}

void Thread::join()
{
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id())
        return;
    thread_.join();
    id_ = 0;
}

uint32_t CurrentThreadId()
{
    thread_local const uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    return id;
}

void SleepMs(uint32_t milliseconds)
{
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    struct timespec left {
        static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L
    };
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace plat
