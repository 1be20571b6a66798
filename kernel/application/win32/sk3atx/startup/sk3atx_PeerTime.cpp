// Host layer: tick, local date and time-zone peers.
#include "platform/sys/time.h"
#include "application/win32/sk3atx/startup/sk3atx_Peer.h"

namespace {

uint32_t gTova_TickBase = 0;
PeerDateSource gDateSource = nullptr;

}  // namespace

void PeerTime_SetDateSource(PeerDateSource source) { gDateSource = source; }

SK3ATX_EXPORT void tovaSystemInitializePeer() { gTova_TickBase = 0; }

// Unsigned arithmetic: the difference wraps with the tick.
SK3ATX_EXPORT uint32_t tovaGetTickCountPeer() { return plat::TickCount() - gTova_TickBase; }

SK3ATX_EXPORT int32_t tovaGetCurrentDatePeer(int32_t* year, int32_t* month, int32_t* day, int32_t* hour,
                                             int32_t* minute, int32_t* second, int32_t* subsecond)
{
    plat::LocalTime now{};
    if (!gDateSource || !gDateSource(&now))
        now = plat::CurrentLocalTime();
    int32_t* const out[] = {year, month, day, hour, minute, second, subsecond};
    const int32_t values[] = {now.year, now.month - 1, now.day, now.hour, now.minute, now.second, 0};
    for (int i = 0; i < 7; ++i)
        if (out[i])
            *out[i] = values[i];
    return 0;
}

SK3ATX_EXPORT int32_t tovaGetTZOffsetPeer() { return plat::TimeZoneBiasMinutes(); }
