// The browser main loop: the host timer kept armed while there is work, one
// step per tick (the queued commands to their handlers, or progress rounds
// over the whole browser), and the wait before the next step.
#pragma once

#include "tova/libwww/browser/tova_browser_app.h"

namespace tova2 {

enum : uint32_t {
    TBROWSERMAIN_STOPPED = 0x1,
    TBROWSERMAIN_LIMITED = 0x2,
    TBROWSERMAIN_CRISIS_0 = 0x4,
    TBROWSERMAIN_CRISIS_1 = 0x8,
    TBROWSERMAIN_CRISIS_2 = 0x10,
    TBROWSERMAIN_CRISIS = 0x1C,
    TBROWSERMAIN_IN_STEP = 0x20,
    TBROWSERMAIN_IN_SAFE_STEP = 0x40,
    TBROWSERMAIN_RUNNING = 0x60,
    TBROWSERMAIN_WAKING = 0x80,
};

// A handler's results that end the dispatch: at once with the next step
// now, and with the loop asleep until woken.
inline constexpr int32_t TBROWSERMAIN_HANDLER_STOP = -2;
inline constexpr int32_t TBROWSERMAIN_HANDLER_SLEEP = -3;

struct TBrowserMain;
using TBrowserMainRecoverMemoryProc = void (*)(TBrowserMain* main, uint32_t crisis);
using TBrowserMainProgressProc = int32_t (*)(TBrowserMain* main);
using TBrowserMainCanLoopProc = int32_t (*)(TBrowserMain* main);

struct TBrowserMain {
    TBrowser* fBrowser;
    TTree* fTree;
    TBrowserTimerImpl* fTimerImpl;
    uint32_t fFlags;
    int32_t fTimer;
    tova_pix fHolder;  // its handler is the default one
    void* fData;
    TBrowserMainRecoverMemoryProc fRecoverMemory;
    TBrowserMainProgressProc fPreProgress;
    TBrowserMainProgressProc fPostProgress;
    int32_t fLoopLimitTime;
    int32_t fLoopLimitCount;
    TBrowserMainCanLoopProc fCanLoop;
};

tova_bool TBrowserMain_Initialize(TBrowserMain* self, TBrowser* browser, TBrowserTimerImpl* timer_impl, void* data);
void TBrowserMain_Finalize(TBrowserMain* self);
tova_bool TBrowserMain_Run(TBrowserMain* self);
void TBrowserMain_Stop(TBrowserMain* self);
tova_bool TBrowserMain_WakeUp(TBrowserMain* self);
// The host timer's callback.
void TBrowserMain_TimerFired(void* main);
int32_t TBrowserMain_Step(TBrowserMain* self);
int32_t TBrowserMain_SafeStep(TBrowserMain* self);

uint32_t TBrowserMain_IsStopped(const TBrowserMain* self);
uint32_t TBrowserMain_IsRunning(const TBrowserMain* self);
uint32_t TBrowserMain_IsMemoryCrisis(const TBrowserMain* self);
uint32_t TBrowserMain_IsWakingUp(const TBrowserMain* self);
TBrowserMain* TBrowserMain_SwitchToLimitedProcess(TBrowserMain* self);
TBrowserMain* TBrowserMain_SwitchToNormalProcess(TBrowserMain* self);

TBrowserMainRecoverMemoryProc TBrowserMain_SetRecoverMemoryProc(TBrowserMain* self, TBrowserMainRecoverMemoryProc proc);
TBrowserMainProgressProc TBrowserMain_SetPreProgressProc(TBrowserMain* self, TBrowserMainProgressProc proc);
TBrowserMainProgressProc TBrowserMain_SetPostProgressProc(TBrowserMain* self, TBrowserMainProgressProc proc);
TBrowserMainCanLoopProc TBrowserMain_SetCanLoopProc(TBrowserMain* self, TBrowserMainCanLoopProc proc);
int32_t TBrowserMain_SetLoopLimitCount(TBrowserMain* self, int32_t count);
int32_t TBrowserMain_SetLoopLimitTime(TBrowserMain* self, int32_t milliseconds);

tova_bool TBrowserMain_AddCommandHandler(TBrowserMain* self, TBrowserCommandHandler* handler,
                                         const TBrowserCommandFilter* filter, TBrowserCommandHandler** out_previous);
TBrowserCommandHandler* TBrowserMain_SetDefaultCommandHandler(TBrowserMain* self, TBrowserCommandHandler* handler);
tova_bool TBrowserMain_RemoveCommandHandler(TBrowserMain* self, TBrowserCommandHandler* handler);
tova_bool TBrowserMain_RemoveCommandHandlerByParam(TBrowserMain* self, const TBrowserCommandFilter* filter,
                                                   TBrowserCommandHandler** out_handler);

// Progress of the whole browser: the smallest wait of all its parts.
int32_t TBrowser_AllProgress(TBrowser* browser);
// Only decoders and timers of laid-out pages.
int32_t TBrowser_AllSafeProgress(TBrowser* browser);
int32_t TBrowser_ContentProgress(TBrowser* browser, int32_t* out_active);
int32_t TBrowser_WindowProgress(TBrowser* browser, TBrowserWindow* window);
int32_t TBrowser_NumOfProgressingWindows(TBrowser* browser);

}  // namespace tova2
