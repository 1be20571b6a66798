// The out-of-line half of the critical section: where a thread sleeps and
// is woken.
#include "platform/sys/sync.h"

namespace plat::detail {

void SleepWhile(std::atomic<uintptr_t>& word, uintptr_t value) { word.wait(value, std::memory_order_relaxed); }

void WakeOne(std::atomic<uintptr_t>& word) { word.notify_one(); }

}  // namespace plat::detail
