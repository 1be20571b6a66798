// Host layer: the handset clock, the display-depth record and small
// conversions of the browser window.
#include "application/win32/sk3atx/startup/sk3atx_TerminalClock.h"

#include "application/win32/sk3atx/startup/sk3atx_ClockTimer.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/content/sk3atx_Capture.h"
#include "application/win32/sk3atx/texts/sk3atx_Text.h"

#include <cstdint>

namespace {

TTerminalState& Terminal() { return GetBrowserWnd()->fTerminal; }

// The running timer, 0 for none. The record's id cannot tell: the platform
// numbers its timers in turn and once hands out the no-timer mark itself.
plat::MultimediaTimerId gClockTimer = 0;

// The timer thread must not outlive the library: a clock that still runs at
// unload is stopped first.
struct TClockUnloadGuard {
    ~TClockUnloadGuard()
    {
        if (gClockTimer != 0)
            TerminalClock_Stop();
    }
};
TClockUnloadGuard gClockUnloadGuard;

}  // namespace

void TerminalState_Construct(TTerminalState* state)
{
    state->fUseTerminalInfo = 1;
    state->fLanguage = 0;
    state->fPowerMode = 0;
    state->fBatteryMax = 0;
    state->fBatteryCurrent = 0;
    state->fSignalMax = 0;
    state->fSignalCurrent = 0;
    state->fVolumeMax = 0;
    state->fVolumeCurrent = 0;
    state->fTimeSetup = 0;
    state->fYear = 0;
    state->fMonth = 0;
    state->fDay = 0;
    state->fHour = 0;
    state->fMinute = 0;
    state->fSecond = 0;
    state->fFlashDispMode = kFlashDisp_Normal;
    state->fClockTimerId = kTerminalClock_NoTimer;
    state->fClockValue.store(0);
}

uint32_t TerminalClock_Start()
{
    TTerminalState& state = Terminal();
    TerminalClock_Stop();
    if (state.fTimeSetup == 0)
        return 0;
    state.fClockValue.store(ClockTimer_LocalSeconds(state.fYear, state.fMonth, state.fDay, state.fHour,
                                                    state.fMinute, state.fSecond));
    const plat::MultimediaTimerId id = ClockTimer_Start(&state.fClockValue);
    state.fClockTimerId = id != 0 ? id : kTerminalClock_NoTimer;
    gClockTimer = id;
    return id;
}

void TerminalClock_Stop()
{
    if (gClockTimer != 0)
        (void)plat::MultimediaTimerKill(gClockTimer);
    gClockTimer = 0;
    Terminal().fClockTimerId = kTerminalClock_NoTimer;
}

void TerminalClock_StopWrapper()
{
    TerminalClock_Stop();
}

uint32_t TerminalClock_Now()
{
    return Terminal().fClockValue.load();
}

void TerminalClock_Tick()
{
    GetBrowserWnd()->fTerminal.fClockValue.fetch_add(1);
}

// ---- Conversions -------------------------------------------------------------------------

int32_t InputStyleToHostCode(int32_t state)
{
    return state >= 1 && state <= 4 ? state - 1 : -1;
}

const char* URL_StripFileScheme(const char* url)
{
    return TextStartsWithNoCase(url, "file:///") ? url + 8 : url;
}

void CaptureTask_Construct(TCaptureTask* task)
{
    if (!task)
        return;
    *task = TCaptureTask{};
    task->fCountdown = kCapture_Countdown;
}

void CaptureTask_Destruct(TCaptureTask* task)
{
    if (!task)
        return;
    KernelText_Free(&task->fURL);
    CaptureTask_Construct(task);
}
