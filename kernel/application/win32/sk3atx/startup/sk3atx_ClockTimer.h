// The simulated handset clock's count and its one-second timer, as both
// kernel lines' host layers keep them (each around its own terminal record).
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/loop/mmtimer.h"
#include "platform/sys/time.h"

// Seconds since 1970-01-01 UTC of a local date and time (month 1 to 12), the
// platform's rules deciding whether daylight saving applies; 0 when the
// date has no such time.
uint32_t ClockTimer_LocalSeconds(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                 int32_t second);

// The local calendar time of such a count of seconds.
[[nodiscard]] plat::LocalTime ClockTimer_LocalTime(uint32_t seconds);

// Starts the periodic timer (1,000 ms) that adds one to `*count` on the
// timer's own thread; the timer id, 0 when it cannot be started.
[[nodiscard]] plat::MultimediaTimerId ClockTimer_Start(std::atomic<uint32_t>* count);
