// The communication-overload measurement over the network peers' transfer counter.
#include "application/win32/sk3atx/traffic/sk3atx_CommOverload.h"

#include "application/win32/net/hostnet_Peers.h"
#include "common/kernel_abi.h"

#include <chrono>

namespace tova2 {
namespace {

// Times one page load over the network peers and turns the result into a per-byte delay that
// imitates a slower line. AdjustCommOverloadStart installs MeterHook and asks the host to open the
// page; the peers' events then come back through gTarget to CommOverloadEvent, which notes the
// start, finishes the run or fails it. The outcome reaches the host through Report. Switching slow
// mode with SetCommOverloadMode needs one successful run first.
TCommOverloadCounterProc gCounterProc = nullptr;
CCommOverloadMeter gMeter;
// The meter the peers' hook reaches: the one whose host was set last.
CCommOverloadMeter* gTarget = &gMeter;

void MeterHook(int32_t kind, int32_t) { gTarget->CommOverloadEvent(kind); }

}  // namespace

void CommOverload_SetCounterProc(TCommOverloadCounterProc procedure) { gCounterProc = procedure; }

uint64_t CommOverload_Counter()
{
    // A supplied procedure replaces the clock, which otherwise gives monotonic microseconds that
    // changes to the system time don't disturb.
    if (gCounterProc)
        return gCounterProc();
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

CCommOverloadMeter* CommOverloadMeter() { return &gMeter; }

void CCommOverloadMeter::SetHost(const TCommOverloadHost& host)
{
    fHost = host;
    gTarget = this;
}

// The installed hook is itself the mark of a run in progress, so each path that ends a run must
// remove it, or later calls keep returning SK3ATX_ERROR_ALREADY_ADJUSTING.
bool CCommOverloadMeter::Measuring() const { return CommLoad_IsHooked() != 0; }

void CCommOverloadMeter::Report(int32_t state)
{
    if (fHost.fNotifyEnd)
        fHost.fNotifyEnd(fHost.fUser, state);
}

void CCommOverloadMeter::ClearCommOverload() { CommLoad_Reset(); }

int32_t CCommOverloadMeter::AdjustCommOverloadStart(const char* url, int32_t rate)
{
    if (Measuring())
        return SK3ATX_ERROR_ALREADY_ADJUSTING;
    if (fHost.fBrowserBusy && fHost.fBrowserBusy(fHost.fUser))
        return SK3ATX_ERROR_BROWSER_BUSY;
    fRate = rate;
    CommLoad_ResetCounters();
    // An earlier delay must not slow the load being timed.
    CommLoad_SetDelay(0.0);
    CommLoad_SetSlowMode(tova_false);
    // Hooked before the page opens, so that the load's first event is not missed.
    CommLoad_SetHook(MeterHook);
    if (fHost.fOpenURL)
        fHost.fOpenURL(fHost.fUser, url ? url : "");
    return SK3ATX_S_OK;
}

void CCommOverloadMeter::AbortAdjustCommOverload()
{
    if (!Measuring())
        return;
    CommLoad_SetHook(nullptr);
    Report(SK3ATX_COMM_OVL_ABORTED);
    CommLoad_SetSlowMode(tova_false);
}

int32_t CCommOverloadMeter::SetCommOverloadMode(int32_t mode)
{
    if (Measuring())
        return SK3ATX_ERROR_ALREADY_ADJUSTING;
    if (!fMeasured)
        return SK3ATX_ERROR_OVERLOAD_NOT_CALCULATED;
    CommLoad_SetSlowMode(mode != 0 ? tova_true : tova_false);
    return SK3ATX_S_OK;
}

int32_t CCommOverloadMeter::GetCommOverloadMode(int32_t* out_mode)
{
    if (Measuring())
        return SK3ATX_ERROR_ALREADY_ADJUSTING;
    if (!fMeasured)
        return SK3ATX_ERROR_OVERLOAD_NOT_CALCULATED;
    if (out_mode)
        *out_mode = CommLoad_IsSlowMode() ? 1 : 0;
    return SK3ATX_S_OK;
}

int32_t CCommOverloadMeter::ResetCommOverload()
{
    if (Measuring())
        return SK3ATX_ERROR_ALREADY_ADJUSTING;
    CommLoad_SetDelay(0.0);
    CommLoad_SetSlowMode(tova_false);
    return SK3ATX_S_OK;
}

void CCommOverloadMeter::CommOverloadEvent(int32_t kind)
{
    switch (kind) {
    case kCommOverload_LoadStart:
        fStart = uint32_t(CommOverload_Counter());
        return;
    case kCommOverload_LoadEnd:
        FinishCommOverload();
        return;
    default:
        // Unhooked before reporting, so the host's callback already finds the meter idle.
        CommLoad_SetHook(nullptr);
        Report(kind == kCommOverload_Navigation ? SK3ATX_COMM_OVL_BROWSER_BUSY : SK3ATX_COMM_OVL_COM_ERROR);
        return;
    }
}

void CCommOverloadMeter::FinishCommOverload()
{
    // Unsigned 32-bit subtraction survives one counter wrap: start 0xFFFFFF00 and end 0x00000100
    // give 512 ticks.
    const uint32_t ticks = uint32_t(CommOverload_Counter()) - fStart;
    fElapsed = double(ticks) / kCommOverload_CounterFrequency;
    CommLoad_SetHook(nullptr);
    // The target time (bytes x 8 / rate x 1000) is in milliseconds, and so
    // is the delay per byte the peers sleep: the elapsed seconds are too.
    const double delay = CommLoad_ComputeDelay(fElapsed * 1000.0, fRate);
    // A negative delay ends the run without touching fLastResult or fMeasured, so an earlier
    // success still counts.
    if (delay < 0.0) {
        Report(SK3ATX_COMM_OVL_INVALID_RESULT);
        return;
    }
    fLastResult = delay;
    CommLoad_SetDelay(delay);
    // The new delay is stored but slow mode stays off until SetCommOverloadMode gets a nonzero
    // mode.
    CommLoad_SetSlowMode(tova_false);
    fMeasured = 1;
    Report(SK3ATX_COMM_OVL_OK);
}

}  // namespace tova2
