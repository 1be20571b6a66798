// The communication-overload measurement: one page is loaded while the time
// is taken, and from the bytes received and the target bit rate comes the
// delay per byte that the network peers add while the overload mode is on.
#pragma once

#include "common/kernel_abi.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {


// The kinds the network peers raise while a measurement runs.
enum : int32_t { kCommOverload_LoadStart = 3, kCommOverload_LoadEnd = 4, kCommOverload_Navigation = 1 };

// What the meter needs of the host.
struct TCommOverloadHost {
    void* fUser;
    // Commands queued or the main window loading.
    tova_bool (*fBrowserBusy)(void* user);
    // SetLocation with the reload-if-same flag.
    void (*fOpenURL)(void* user, const char* url);
    // Callback slot 14.
    void (*fNotifyEnd)(void* user, int32_t state);
};

// The performance counter and its ticks per second; a test aid replaces the
// counter (nil: the real one, in microseconds).
using TCommOverloadCounterProc = uint64_t (*)();
void CommOverload_SetCounterProc(TCommOverloadCounterProc procedure);
uint64_t CommOverload_Counter();
inline constexpr double kCommOverload_CounterFrequency = 1000000.0;

class CCommOverloadMeter {
public:
    // Also makes this the meter that the peers' events reach.
    void SetHost(const TCommOverloadHost& host);
    // Behind StartBrowser: no measurement, mode 0, delay 0, counters 0.
    void ClearCommOverload();

    int32_t AdjustCommOverloadStart(const char* url, int32_t rate);
    void AbortAdjustCommOverload();
    int32_t SetCommOverloadMode(int32_t mode);
    int32_t GetCommOverloadMode(int32_t* out_mode);
    int32_t ResetCommOverload();

    void CommOverloadEvent(int32_t kind);
    void FinishCommOverload();

    bool Measuring() const;
    bool Measured() const { return fMeasured != 0; }
    double LastResult() const { return fLastResult; }
    double ElapsedSeconds() const { return fElapsed; }

private:
    void Report(int32_t state);

    TCommOverloadHost fHost{};
    uint32_t fStart = 0;
    double fElapsed = 0.0;
    int32_t fRate = 0;
    double fLastResult = 0.0;
    int32_t fMeasured = 0;
};

// The one meter, made with the library; the peers' hook reaches it.
CCommOverloadMeter* CommOverloadMeter();

}  // namespace tova2
