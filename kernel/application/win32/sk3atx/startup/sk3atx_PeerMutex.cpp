// Host layer: the memory mutex peers over the glue's critical section.
#include "platform/sys/sync.h"
#include "application/win32/sk3atx/startup/sk3atx_Peer.h"
#include "tova/libtova/tank/tova_memory.h"

// The mutex is the glue's plat::CriticalSection; the tank runs without one
// (nil) until the glue hands it over.
SK3ATX_EXPORT void tovaMemoryMutexLockPeer(void* mutex)
{
    if (mutex)
        static_cast<plat::CriticalSection*>(mutex)->enter();
}

SK3ATX_EXPORT int32_t tovaMemoryMutexUnlockPeer(void* mutex)
{
    if (mutex)
        static_cast<plat::CriticalSection*>(mutex)->leave();
    return 0;
}
