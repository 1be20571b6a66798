// Host layer: the communication-speed simulation.
#include "application/win32/sk3atx/net/sk3atx_CommSpeed.h"

#include "application/win32/sk3atx/net/sk3atx_NetArea.h"

#include <chrono>
#include <cmath>

namespace {

TCommOverloadState& Overload() { return NetArea().fOverload; }

CCommOverloadAdjust* gCommOverloadTarget = nullptr;
TCommOverloadCounterProc gCounterProc = nullptr;

int64_t RealCounter()
{
    return static_cast<int64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void Report(CCommOverloadAdjust* self, int32_t status)
{
    if (self->fHost.fNotifyEnd)
        self->fHost.fNotifyEnd(self->fHost.fArgument, status);
}

}  // namespace

// ---- Counter module -------------------------------------------------------------------

void CommOverload_Initialize() { Overload() = {nullptr, 0, 0.0, 0}; }
int32_t CommOverload_IsActive() { return Overload().fHook ? 1 : 0; }
void CommOverload_SetHook(TCommOverloadHookProc procedure) { Overload().fHook = procedure; }
void CommOverload_ResetCounters() { Overload().fTotal = 0; }

void CommOverload_Notify(int32_t event, int32_t argument)
{
    if (Overload().fHook)
        Overload().fHook(event, argument);
}

void CommOverload_CountBytes(int32_t n)
{
    if (Overload().fHook)
        Overload().fTotal += n;
}

int32_t CommOverload_GetTotal() { return Overload().fTotal; }
int32_t CommOverload_GetMode() { return Overload().fMode; }
int32_t CommOverload_SetMode(int32_t flag)
{
    Overload().fMode = flag;
    return flag;
}
double CommOverload_GetByteDelay() { return Overload().fByteDelay; }
void CommOverload_SetByteDelay(double delay) { Overload().fByteDelay = delay; }

// The whole transfer must take total * 8 / rate seconds; the measured read
// already took `elapsedSeconds` of that, so the rest is spread over its bytes.
// Both terms are in milliseconds here.
double CommOverload_ComputeByteDelay(double elapsedSeconds, int32_t rate)
{
    const double total = Overload().fTotal;
    return (8.0 * total / rate * 1000.0 - elapsedSeconds * 1000.0) / total;
}

uint32_t CommOverload_ReadDelayMs(int32_t n)
{
    const double ms = Overload().fByteDelay * n;
    if (!(ms > 0.0))
        return 0;
    return ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(ms);
}

// To the nearest whole millisecond, so that even a stream of one short read
// is off by half a millisecond at most; what is over or under is carried.
uint32_t CommOverload_ReadDelayMsCarried(int32_t n, double* carryMs)
{
    const double ms = Overload().fByteDelay * n + *carryMs;
    if (!(ms > 0.0) || ms >= 4294967295.0) {
        // Time owed back that this read cannot use is used by the next ones,
        // as long as the stream is simulated at all.
        *carryMs = ms <= 0.0 && Overload().fByteDelay > 0.0 ? ms : 0.0;
        return ms > 0.0 ? 0xFFFFFFFFu : 0;
    }
    const uint32_t whole = static_cast<uint32_t>(ms + 0.5);
    *carryMs = ms - whole;
    return whole;
}

int64_t CommOverload_PerformanceCounter() { return gCounterProc ? gCounterProc() : RealCounter(); }
int64_t CommOverload_PerformanceFrequency() { return 1000000000; }
void CommOverload_SetCounterProc(TCommOverloadCounterProc procedure) { gCounterProc = procedure; }

// ---- Controller -----------------------------------------------------------------------

void CCommOverloadAdjust_Construct(CCommOverloadAdjust* self, const TCommOverloadHost* host)
{
    self->fStartCounter = 0;
    self->fElapsed = 0.0;
    self->fComputedDelay = 0.0;
    self->fTargetRate = 0;
    self->fAdjusted = 0;
    self->fHost = host ? *host : TCommOverloadHost{nullptr, nullptr, nullptr, nullptr};
    gCommOverloadTarget = self;
}

void CCommOverloadAdjust_Destruct(CCommOverloadAdjust* self)
{
    if (gCommOverloadTarget == self) {
        if (Overload().fHook == CommOverload_HookProc)
            CommOverload_SetHook(nullptr);
        gCommOverloadTarget = nullptr;
    }
}

int32_t CCommOverloadAdjust_Adjust(CCommOverloadAdjust* self, const char* url, int32_t rate)
{
    if (CommOverload_IsActive())
        return SK3ATX_ERROR_ALREADY_ADJUSTING;
    if (self->fHost.fIsBrowserBusy && self->fHost.fIsBrowserBusy(self->fHost.fArgument))
        return SK3ATX_ERROR_BROWSER_BUSY;
    self->fTargetRate = rate;
    Overload().fTotal = 0;
    Overload().fByteDelay = 0.0;
    Overload().fMode = 0;
    CommOverload_SetHook(CommOverload_HookProc);
    if (self->fHost.fOpenURL)
        self->fHost.fOpenURL(self->fHost.fArgument, url);
    return SK3ATX_S_OK;
}

void CCommOverloadAdjust_Abort(CCommOverloadAdjust* self)
{
    if (!CommOverload_IsActive())
        return;
    CommOverload_SetHook(nullptr);
    Report(self, SK3ATX_COMM_OVL_ABORTED);
    Overload().fMode = 0;
}

int32_t CCommOverloadAdjust_Reset(CCommOverloadAdjust*)
{
    if (CommOverload_IsActive())
        return SK3ATX_ERROR_ALREADY_ADJUSTING;
    Overload().fByteDelay = 0.0;
    Overload().fMode = 0;
    return SK3ATX_S_OK;
}

int32_t CCommOverloadAdjust_SetMode(CCommOverloadAdjust* self, int32_t flag)
{
    if (CommOverload_IsActive())
        return SK3ATX_ERROR_ALREADY_ADJUSTING;
    if (!self->fAdjusted)
        return SK3ATX_ERROR_OVERLOAD_NOT_CALCULATED;
    Overload().fMode = flag ? 1 : 0;
    return SK3ATX_S_OK;
}

int32_t CCommOverloadAdjust_GetMode(CCommOverloadAdjust* self, int32_t* out)
{
    if (CommOverload_IsActive())
        return SK3ATX_ERROR_ALREADY_ADJUSTING;
    if (!self->fAdjusted)
        return SK3ATX_ERROR_OVERLOAD_NOT_CALCULATED;
    if (out)
        *out = Overload().fMode ? 1 : 0;
    return SK3ATX_S_OK;
}

void CCommOverloadAdjust_OnStartBrowser(CCommOverloadAdjust*) { CommOverload_Initialize(); }
void CCommOverloadAdjust_OnEndBrowser(CCommOverloadAdjust*) {}

void CCommOverloadAdjust_OnHookEvent(CCommOverloadAdjust* self, int32_t event)
{
    switch (event) {
    case kCommOverload_EventReadStart:
        self->fStartCounter = CommOverload_PerformanceCounter();
        break;
    case kCommOverload_EventReadEnd: {
        const int64_t now = CommOverload_PerformanceCounter();
        self->fElapsed = static_cast<double>(now - self->fStartCounter) / CommOverload_PerformanceFrequency();
        CommOverload_SetHook(nullptr);
        self->fComputedDelay = CommOverload_ComputeByteDelay(self->fElapsed, self->fTargetRate);
        // A read of 0 bytes gives no number (0 / 0) or an infinity; neither is a delay.
        if (std::isfinite(self->fComputedDelay) && self->fComputedDelay >= 0.0) {
            Overload().fByteDelay = self->fComputedDelay;
            Overload().fMode = 0;
            self->fAdjusted = 1;
            Report(self, SK3ATX_COMM_OVL_OK);
        } else {
            Report(self, SK3ATX_COMM_OVL_INVALID_RESULT);
        }
        break;
    }
    case kCommOverload_EventNavigation:
        CommOverload_SetHook(nullptr);
        Report(self, SK3ATX_COMM_OVL_BROWSER_BUSY);
        break;
    default:
        CommOverload_SetHook(nullptr);
        Report(self, SK3ATX_COMM_OVL_COM_ERROR);
        break;
    }
}

void CommOverload_HookProc(int32_t event, int32_t)
{
    if (gCommOverloadTarget)
        CCommOverloadAdjust_OnHookEvent(gCommOverloadTarget, event);
}
