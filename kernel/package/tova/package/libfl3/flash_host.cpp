// Vector-animation host services.
#include "flash_host.h"

namespace {

struct TFlashHostState {
    int32_t fStarted;
    int32_t fSoundLib;
    uint32_t fStartTick;
};
TFlashHostState gFlashHost{};

}  // namespace

void FlashHost_Start(int32_t soundLib, uint32_t tick)
{
    gFlashHost.fStarted = 1;
    gFlashHost.fSoundLib = soundLib;
    gFlashHost.fStartTick = tick;
}

void FlashHost_Stop()
{
    gFlashHost = TFlashHostState{};
}

tova_bool FlashHost_IsStarted()
{
    return gFlashHost.fStarted;
}

void FlashHost_PauseWindowPanes(TBrowser* browser, TBrowserPane* rootPane)
{
    (void)browser;
    (void)rootPane;
}

tova_bool FlashSound_Pause()
{
    return tova_false;
}

tova_bool FlashSound_Resume(int32_t flag)
{
    (void)flag;
    return tova_false;
}

void FlashSound_OnBlockDone(uintptr_t output, intptr_t block)
{
    (void)output;
    (void)block;
}
