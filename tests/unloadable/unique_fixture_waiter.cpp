// A module whose only 'one per process' symbol is the C++ library's table of
// atomic waiters, which an inlined wake brings in and libplat_sys defines too.
#include <atomic>

extern "C" __attribute__((visibility("default"))) void waiter_wake(std::atomic<int>* value)
{
    value->store(1);
    value->notify_all();
}
