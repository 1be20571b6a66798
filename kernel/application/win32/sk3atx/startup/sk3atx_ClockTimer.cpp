// The handset clock's count and timer.
#include "application/win32/sk3atx/startup/sk3atx_ClockTimer.h"

#include <climits>
#include <ctime>

namespace {

void CountOneSecond(plat::MultimediaTimerId id, uintptr_t user)
{
    (void)id;
    reinterpret_cast<std::atomic<uint32_t>*>(user)->fetch_add(1);
}

}  // namespace

uint32_t ClockTimer_LocalSeconds(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                 int32_t second)
{
    // The host's year and month are taken as they come: near the ends of
    // the 32-bit range their offsets do not fit, and no time is given.
    const int64_t years = int64_t(year) - 1900;
    const int64_t months = int64_t(month) - 1;
    if (years < INT32_MIN || years > INT32_MAX || months < INT32_MIN)
        return 0;
    std::tm local{};
    local.tm_year = static_cast<int>(years);
    local.tm_mon = static_cast<int>(months);
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    return seconds == static_cast<std::time_t>(-1) ? 0u : static_cast<uint32_t>(seconds);
}

plat::LocalTime ClockTimer_LocalTime(uint32_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    (void)localtime_r(&time, &local);
    return plat::LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min,         local.tm_sec,     0,             local.tm_wday};
}

plat::MultimediaTimerId ClockTimer_Start(std::atomic<uint32_t>* count)
{
    return plat::MultimediaTimerStart(1000, CountOneSecond, reinterpret_cast<uintptr_t>(count));
}
