// The simulated handset: its terminal state and its clock, which the
// terminal exports set and the date peers read while terminal information
// is switched on.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/loop/mmtimer.h"

namespace tova2 {

inline constexpr uint32_t kTerminalClock_NoTimer = 0xFFFF;

struct CTerminalClock {
    int32_t fUseTerminalInfo = 1;
    int32_t fLanguage = 0;
    int32_t fPowerMode = 0;
    int32_t fBatteryMax = 0;
    int32_t fBatteryLevel = 0;
    int32_t fSignalMax = 0;
    int32_t fSignalLevel = 0;
    int32_t fVolumeMax = 0;
    int32_t fVolumeLevel = 0;
    int32_t fUseSetTime = 0;  // SetTermTimeSetup: the clock runs from the set date
    int32_t fYear = 0;
    int32_t fMonth = 0;  // 1 to 12
    int32_t fDay = 0;
    int32_t fHour = 0;
    int32_t fMinute = 0;
    int32_t fSecond = 0;
    int32_t fPhoneWaitMode = 0;
    uint32_t fTimerId = kTerminalClock_NoTimer;
    // Seconds since 1970, local time. The timer's thread advances it while
    // the user-interface thread reads it.
    std::atomic<uint32_t> fCurrentTime{0};
    // The running timer, 0 for none: the platform numbers its timers in turn
    // and may hand out 0xFFFF itself, so fTimerId cannot tell.
    plat::MultimediaTimerId fTimer = 0;

    ~CTerminalClock();
};

// Stops the clock; with the set-time flag 0 starts none and answers 0.
// Otherwise the set date and time become the current time and a one-second
// timer advances it: the timer id, 0 when the timer cannot be started.
uint32_t StartTerminalClock(CTerminalClock* clock);
void StopTerminalClock(CTerminalClock* clock);
uint32_t TerminalClockNow(const CTerminalClock* clock);

}  // namespace tova2
