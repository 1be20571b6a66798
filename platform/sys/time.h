// Clock and time zone.
#pragma once

#include <cstdint>

namespace plat {

// Milliseconds since the machine started, wrapping at 2^32. Compare ticks only
// by their unsigned or signed 32-bit difference. Monotonic: never goes back.
[[nodiscard]] uint32_t TickCount();

// Test aid: while set, TickCount() returns what `source` returns (it may be
// called from any thread). nullptr restores the machine's tick. Only
// TickCount() follows it; the loop's timers keep running on the real clock.
using TickSource = uint32_t (*)();
void SetTickSource(TickSource source);

// The current local time as the calendar shows it.
struct LocalTime {
    int year;         // full year, e.g. 2009
    int month;        // 1-12
    int day;          // 1-31
    int hour;         // 0-23
    int minute;       // 0-59
    int second;       // 0-60
    int millisecond;  // 0-999
    int dayOfWeek;    // 0 = Sunday
};
[[nodiscard]] LocalTime CurrentLocalTime();

// The time-zone bias in minutes: the value that added to local standard time
// gives UTC (-540 in Japan, 300 on the US east coast). The daylight-saving
// part is not in it. Follows the TZ environment variable as it is now.
[[nodiscard]] int32_t TimeZoneBiasMinutes();

}  // namespace plat
