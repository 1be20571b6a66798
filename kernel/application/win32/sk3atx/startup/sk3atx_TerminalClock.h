// Host layer: the simulated handset state with its clock, the display-depth
// record of the drawing panes, and small conversions of the browser window.
#pragma once

#include <atomic>
#include <cstdint>

#include "application/win32/sk3atx/startup/sk3atx_DisplayDepth.h"

inline constexpr uint32_t kTerminalClock_NoTimer = 0xFFFF;

// How the host shows Flash movies (SetFlashDispMode): the handset's normal
// screen, its standby screen, its menu, or a mail's animation.
enum : int32_t { kFlashDisp_Normal = 1, kFlashDisp_Standby = 2, kFlashDisp_Menu = 3, kFlashDisp_MailAnimation = 4 };

struct TTerminalState {
    int32_t fUseTerminalInfo;
    int32_t fLanguage;
    int32_t fPowerMode;
    int32_t fBatteryMax;
    int32_t fBatteryCurrent;
    int32_t fSignalMax;
    int32_t fSignalCurrent;
    int32_t fVolumeMax;
    int32_t fVolumeCurrent;
    int32_t fTimeSetup;  // nonzero: the host has set a date and time
    int32_t fYear;       // full year
    int32_t fMonth;      // 1 to 12
    int32_t fDay;
    int32_t fHour;
    int32_t fMinute;
    int32_t fSecond;
    int32_t fFlashDispMode;  // kFlashDisp_*
    uint32_t fClockTimerId;  // kTerminalClock_NoTimer while none runs
    // Seconds since 1970-01-01 UTC. The one-second timer advances it on the
    // platform's timer thread while the UI thread reads it: atomic.
    std::atomic<uint32_t> fClockValue;
};

// The values at construction: use flag 1, display mode 1, no timer, all
// else 0.
void TerminalState_Construct(TTerminalState* state);

// Restarts the clock from the set date and time (local time, the platform's
// daylight-saving rules applied). 0 when the clock is not set up (none runs
// then) or the timer cannot be started; else the timer id.
uint32_t TerminalClock_Start();
void TerminalClock_Stop();
void TerminalClock_StopWrapper();
uint32_t TerminalClock_Now();
// The timer's callback: one second more.
void TerminalClock_Tick();

// The core's input-style state 1 to 4 as the host's 0 to 3; -1 for others.
int32_t InputStyleToHostCode(int32_t state);
// The text after a leading "file:///" (case ignored), else the whole text.
const char* URL_StripFileScheme(const char* url);

// The capture task record of a content capture: empty URL, no window, no
// bitmap, id and flags 0, start tick 0, countdown 8. The capture fills it;
// the destructor frees the URL text and leaves the record as constructed.
struct TCaptureTask;
void CaptureTask_Construct(TCaptureTask* task);
void CaptureTask_Destruct(TCaptureTask* task);
