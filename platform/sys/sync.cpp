// Locks inside one process: the critical section.
#include "platform/sys/sync.h"

namespace plat {

void CriticalSection::enter() { mutex_.lock(); }

bool CriticalSection::tryEnter() { return mutex_.try_lock(); }

void CriticalSection::leave() { mutex_.unlock(); }

}  // namespace plat
