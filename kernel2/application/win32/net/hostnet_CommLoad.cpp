// Second-line host layer: the transfer counter that the host's
// communication-speed simulation hooks into the TCP read.
#include "application/win32/net/hostnet_Peers.h"

namespace tova2 {
namespace {

struct TCommLoadState {
    TCommLoadHookProc fHook;
    int32_t fReadCount;
    int32_t fByteTotal;
    double fDelay;  // milliseconds per byte
    tova_bool fSlow;
};

TCommLoadState gCommLoad = {nullptr, 0, 0, 0.0, tova_false};

}  // namespace

void CommLoad_SetHook(TCommLoadHookProc hook) { gCommLoad.fHook = hook; }

tova_bool CommLoad_IsHooked() { return gCommLoad.fHook ? tova_true : tova_false; }

void CommLoad_Notify(int32_t event)
{
    if (gCommLoad.fHook)
        gCommLoad.fHook(event, 0);
}

void CommLoad_CountBytes(int32_t count)
{
    if (!gCommLoad.fHook)
        return;
    gCommLoad.fReadCount += 1;
    gCommLoad.fByteTotal += count;
}

void CommLoad_ResetCounters()
{
    gCommLoad.fReadCount = 0;
    gCommLoad.fByteTotal = 0;
}

int32_t CommLoad_ReadCount() { return gCommLoad.fReadCount; }
int32_t CommLoad_ByteTotal() { return gCommLoad.fByteTotal; }

// A measurement that counted no byte (the page came from no read, or the
// first read met the end of the stream) has no delay per byte: the formula
// would divide by 0 and hand the caller a value that is no number, which
// its check for a negative delay lets through as the new delay. -1 is
// refused there like any link already slower than the target.
double CommLoad_ComputeDelay(double elapsed, int32_t rate)
{
    const double total = gCommLoad.fByteTotal;
    if (gCommLoad.fByteTotal <= 0 || rate <= 0)
        return -1.0;
    return (total * 8.0 / rate * 1000.0 - elapsed) / total;
}

void CommLoad_SetDelay(double msPerByte) { gCommLoad.fDelay = msPerByte; }
double CommLoad_Delay() { return gCommLoad.fDelay; }

void CommLoad_SetSlowMode(tova_bool slow) { gCommLoad.fSlow = slow; }
tova_bool CommLoad_IsSlowMode() { return gCommLoad.fSlow; }

void CommLoad_Reset()
{
    gCommLoad = {nullptr, 0, 0, 0.0, tova_false};
}

}  // namespace tova2
