// The simulated handset clock.
#include "application/win32/sk3atx/services/sk3atx_TerminalClock.h"

#include "kernel/application/win32/sk3atx/startup/sk3atx_ClockTimer.h"

namespace tova2 {

// The timer's thread must not outlive the record it counts in.
CTerminalClock::~CTerminalClock() { StopTerminalClock(this); }

uint32_t StartTerminalClock(CTerminalClock* clock)
{
    // Stopping first means a restart never leaves two timers counting in one record, and a start
    // with the flag off still ends a running clock.
    StopTerminalClock(clock);
    if (clock->fUseSetTime == 0)
        return 0;
    // Stored before the timer exists, so the first tick adds to the set time and is not
    // overwritten by it.
    clock->fCurrentTime.store(ClockTimer_LocalSeconds(clock->fYear, clock->fMonth, clock->fDay, clock->fHour,
                                                      clock->fMinute, clock->fSecond));
    const plat::MultimediaTimerId id = ClockTimer_Start(&clock->fCurrentTime);
    clock->fTimer = id;
    clock->fTimerId = id != 0 ? id : kTerminalClock_NoTimer;
    return id;
}

void StopTerminalClock(CTerminalClock* clock)
{
    if (clock->fTimer != 0)
        (void)plat::MultimediaTimerKill(clock->fTimer);
    // fCurrentTime is left alone, so TerminalClockNow goes on giving the last second counted.
    clock->fTimer = 0;
    clock->fTimerId = kTerminalClock_NoTimer;
}

uint32_t TerminalClockNow(const CTerminalClock* clock) { return clock->fCurrentTime.load(); }

}  // namespace tova2
