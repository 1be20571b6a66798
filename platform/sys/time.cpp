// Clock and time zone.
#include "platform/sys/time.h"

#include <time.h>

#include <atomic>

namespace plat {

namespace {
std::atomic<TickSource> gTickSource{nullptr};
}

uint32_t TickCount()
{
    if (const TickSource source = gTickSource.load(std::memory_order_acquire))
        return source();
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);  // wraps at 2^32 by design
}

void SetTickSource(TickSource source) { gTickSource.store(source, std::memory_order_release); }

LocalTime CurrentLocalTime()
{
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    tzset();
    struct tm local {};
    const time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1,      local.tm_mday, local.tm_hour,
                     local.tm_min,         local.tm_sec,          static_cast<int>(now.tv_nsec / 1000000),
                     local.tm_wday};
}

int32_t TimeZoneBiasMinutes()
{
    tzset();
    // `timezone` is the standard-time offset west of UTC in seconds, which is
    // the bias: local standard time plus it gives UTC.
    return static_cast<int32_t>(timezone / 60);
}

}  // namespace plat
