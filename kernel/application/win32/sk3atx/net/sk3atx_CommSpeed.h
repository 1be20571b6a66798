// Host layer: the communication-speed simulation. A counter module that the
// TCP read peer and the browser window call, and the controller of the
// adjustment that measures one read and derives the per-byte delay.
#pragma once

#include "common/kernel_abi.h"
#include "tova/libtova/tova_base.h"

// ---- Counter module -------------------------------------------------------------------
enum : int32_t {
    kCommOverload_EventNavigation = 1,
    kCommOverload_EventError = 2,
    kCommOverload_EventReadStart = 3,
    kCommOverload_EventReadEnd = 4,
};
using TCommOverloadHookProc = void (*)(int32_t event, int32_t argument);

void CommOverload_Initialize();
int32_t CommOverload_IsActive();
void CommOverload_SetHook(TCommOverloadHookProc procedure);
void CommOverload_ResetCounters();
void CommOverload_Notify(int32_t event, int32_t argument);
inline void CommOverload_NotifyNavigation() { CommOverload_Notify(kCommOverload_EventNavigation, 0); }
inline void CommOverload_NotifyError() { CommOverload_Notify(kCommOverload_EventError, 0); }
inline void CommOverload_NotifyReadStart() { CommOverload_Notify(kCommOverload_EventReadStart, 0); }
inline void CommOverload_NotifyReadEnd() { CommOverload_Notify(kCommOverload_EventReadEnd, 0); }
void CommOverload_CountBytes(int32_t n);
int32_t CommOverload_GetTotal();
int32_t CommOverload_GetMode();
int32_t CommOverload_SetMode(int32_t flag);
double CommOverload_GetByteDelay();
void CommOverload_SetByteDelay(double delay);
// Milliseconds to wait per received byte so that `total` bytes, which took
// `elapsedSeconds` to arrive, arrive at `rate` bits per second in all.
double CommOverload_ComputeByteDelay(double elapsedSeconds, int32_t rate);
// Whole milliseconds a read of `n` bytes waits while the simulation is on.
uint32_t CommOverload_ReadDelayMs(int32_t n);
// The same for a read of a stream whose earlier sleeps left `*carryMs` out
// (or slept it too early, when negative): that is owed too, the sleep is the
// nearest whole number of milliseconds, and what it leaves goes back to
// `*carryMs`, so that a stream's sleeps add up to its bytes times the delay.
uint32_t CommOverload_ReadDelayMsCarried(int32_t n, double* carryMs);

// ---- Controller -----------------------------------------------------------------------
// The controller's calls answer with the exports' result codes
// (common/kernel_abi.h): the control hands them to the program unchanged.

// What the controller needs of the browser window, filled by its owner.
struct TCommOverloadHost {
    void* fArgument;
    int32_t (*fIsBrowserBusy)(void* argument);                   // commands waiting or glue busy
    void (*fOpenURL)(void* argument, const char* url);          // SetLocation marked as the adjustment's
    void (*fNotifyEnd)(void* argument, int32_t status);        // host callback slot 14
};

struct CCommOverloadAdjust {
    int64_t fStartCounter;
    double fElapsed;
    double fComputedDelay;
    int32_t fTargetRate;
    int32_t fAdjusted;
    TCommOverloadHost fHost;
};

// Makes the controller and registers it as the hook's target (there is one).
void CCommOverloadAdjust_Construct(CCommOverloadAdjust* self, const TCommOverloadHost* host);
void CCommOverloadAdjust_Destruct(CCommOverloadAdjust* self);
int32_t CCommOverloadAdjust_Adjust(CCommOverloadAdjust* self, const char* url, int32_t rate);
void CCommOverloadAdjust_Abort(CCommOverloadAdjust* self);
int32_t CCommOverloadAdjust_Reset(CCommOverloadAdjust* self);
int32_t CCommOverloadAdjust_SetMode(CCommOverloadAdjust* self, int32_t flag);
int32_t CCommOverloadAdjust_GetMode(CCommOverloadAdjust* self, int32_t* out);
void CCommOverloadAdjust_OnStartBrowser(CCommOverloadAdjust* self);
void CCommOverloadAdjust_OnEndBrowser(CCommOverloadAdjust* self);
void CCommOverloadAdjust_OnHookEvent(CCommOverloadAdjust* self, int32_t event);
void CommOverload_HookProc(int32_t event, int32_t argument);

// The high-resolution counter the measurement uses, and a test aid that
// replaces it (nil: the real one).
int64_t CommOverload_PerformanceCounter();
int64_t CommOverload_PerformanceFrequency();
using TCommOverloadCounterProc = int64_t (*)();
void CommOverload_SetCounterProc(TCommOverloadCounterProc procedure);
