// The multimedia timer: a periodic callback on a thread of its own.
//
// The callback does not run on the loop; it must do only thread-safe work
// (count, MessagePost into the loop).
#pragma once

#include <cstdint>

namespace plat {

using MultimediaTimerId = uint32_t;  // 0 for none
using MultimediaTimerProc = void (*)(MultimediaTimerId id, uintptr_t user);

// Starts a timer that calls `proc(id, user)` every `periodMs` (at least 1)
// on a thread of its own. Calls do not overlap; a late call is not made up
// for. Returns the timer id, or 0 when it cannot be started.
[[nodiscard]] MultimediaTimerId MultimediaTimerStart(uint32_t periodMs, MultimediaTimerProc proc, uintptr_t user);
// Stops a timer: when it returns no call is running or will come (from the
// callback itself it only stops later calls). False when the id is unknown.
bool MultimediaTimerKill(MultimediaTimerId id);
// Timers are numbered in turn, from 1 up and round again, skipping 0 and
// the numbers in use; this makes `next` the next number tried, so that a
// test reaches a given number without starting every timer before it.
void MultimediaTimerNumberFrom(MultimediaTimerId next);

}  // namespace plat
