// Host layer: the handset clock, the display-depth record and small
// conversions of the browser window.
#include "application/win32/sk3atx/startup/sk3atx_TerminalClock.h"

#include "application/win32/sk3atx/startup/sk3atx_ClockTimer.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/content/sk3atx_Capture.h"
#include "application/win32/sk3atx/texts/sk3atx_Text.h"

#include <cstdint>
#include <cstring>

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

// ---- Display depth -----------------------------------------------------------------------

void DisplayDepth_Construct(TDisplayDepth* depth)
{
    std::memset(static_cast<void*>(depth), 0, sizeof(*depth));
    depth->fHeader = nullptr;
    depth->fDIBMode = 1;
}

int32_t ColourModeToDepth(int32_t colourMode)
{
    switch (colourMode) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 3: return 8;
    case 4: return 16;
    case 6: return 15;
    default: return 32;
    }
}

void DisplayDepth_MakeHeader(TDisplayDepth* depth, int32_t colourMode)
{
    if (!depth->fDIBMode)
        return;
    depth->fDepth = ColourModeToDepth(colourMode);
    depth->fHeader = nullptr;
    TDisplayBitmapHeader header{};
    header.fSize = 40;
    header.fPlanes = 1;
    header.fCompression = 3;
    if (depth->fDepth == 32) {
        header.fBitCount = 32;
        header.fMasks[0] = 0xFF0000;
        header.fMasks[1] = 0xFF00;
        header.fMasks[2] = 0xFF;
    } else if (depth->fDepth == 15 || depth->fDepth == 16) {
        // 15-bit modes are drawn as 16-bit 565 pixels.
        header.fBitCount = 16;
        header.fMasks[0] = 0xF800;
        header.fMasks[1] = 0x07E0;
        header.fMasks[2] = 0x001F;
    } else {
        return;
    }
    depth->fHeaderStore = header;
    depth->fHeader = &depth->fHeaderStore;
}

void DisplayDepth_FreeHeader(TDisplayDepth* depth)
{
    depth->fHeader = nullptr;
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
