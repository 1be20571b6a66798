// Front end: the browser main loop, which runs every step of the kernel from one host timer.
//
// The kernel never blocks and owns no thread: the commands the browser core
// queues for its host and the progress of the whole browser run from one
// host timer on the user-interface thread. A step either dispatches the
// queued commands to the registered handlers or runs one progress; its
// result re-arms the timer, the idle delay meaning sleep until woken.
#pragma once

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libwww/browser/tova_browser_cmd.h"

inline constexpr int32_t kBrowserMain_IdleDelay = 2147483647;

enum : uint32_t {
    kBrowserMain_Stopped = 0x01,
    kBrowserMain_Limited = 0x02,
    kBrowserMain_Crisis0 = 0x04,
    kBrowserMain_Crisis1 = 0x08,
    kBrowserMain_Crisis2 = 0x10,
    kBrowserMain_CrisisMask = 0x1C,
    kBrowserMain_InProgress = 0x20,
    kBrowserMain_InSafeProgress = 0x40,
    kBrowserMain_RunningMask = 0x60,
    kBrowserMain_WakingUp = 0x80,
    kBrowserMain_ArmedInside = 0x100,  // the armed timer was armed by a step inside a running one's modal loop
};

struct TBrowserMain;
using TBrowserMainRecoverMemoryProc = void (*)(TBrowserMain* main, uint32_t crisis);
using TBrowserMainProgressProc = int32_t (*)(TBrowserMain* main);

struct TBrowserMain {
    TBrowser* fBrowser;
    TTree* fTree;  // the browser's item tree, where the handler items live
    TBrowserTimerImpl* fTimerImpl;
    uint32_t fFlags;
    int32_t fTimer;  // the armed host timer, 0 none
    tova_pix fRoot;  // the default handler's item; its children are the registered handlers, newest first
    void* fUserData;
    TBrowserMainRecoverMemoryProc fRecoverMemoryProc;
    TBrowserMainProgressProc fPreProgressProc;
    TBrowserMainProgressProc fPostProgressProc;
    // The item a dispatch asks after the present one; a handler that takes
    // that item out (or moves it to the front) moves this on first.
    tova_pix fVisitNext;
};

// 1, or 0 when the root item cannot be made. The loop starts stopped.
tova_bool TBrowserMain_Initialize(TBrowserMain* main, TBrowser* browser, TBrowserTimerImpl* timerImpl,
                                  void* userData);
// Kills the timer and unlinks every handler item (the handlers stay the caller's).
void TBrowserMain_Finalize(TBrowserMain* main);
// Clears the stopped bit and wakes the loop; 0 when the timer cannot be armed.
tova_bool TBrowserMain_Run(TBrowserMain* main);
void TBrowserMain_Stop(TBrowserMain* main);
// Arms a 0 ms timer unless one armed by a wake-up is there; a stopped loop ignores it.
tova_bool TBrowserMain_WakeUp(TBrowserMain* main);
void TBrowserMain_SwitchToLimitedProcess(TBrowserMain* main);
void TBrowserMain_SwitchToNormalProcess(TBrowserMain* main);

uint32_t TBrowserMain_IsStopped(const TBrowserMain* main);
uint32_t TBrowserMain_IsRunning(const TBrowserMain* main);
uint32_t TBrowserMain_IsMemoryCrisis(const TBrowserMain* main);
uint32_t TBrowserMain_IsWakingUp(const TBrowserMain* main);
// Runs the memory recovery of a shortage heard and not yet recovered from,
// if any. A step runs it once no window is loading; a new location runs it
// at once, since the page it replaces is what holds the memory.
void TBrowserMain_RecoverMemory(TBrowserMain* main);

// Each returns the previous procedure.
TBrowserMainRecoverMemoryProc TBrowserMain_SetRecoverMemoryProc(TBrowserMain* main,
                                                                TBrowserMainRecoverMemoryProc proc);
TBrowserMainProgressProc TBrowserMain_SetPreProgressProc(TBrowserMain* main, TBrowserMainProgressProc proc);
TBrowserMainProgressProc TBrowserMain_SetPostProgressProc(TBrowserMain* main, TBrowserMainProgressProc proc);

// The handler that comes last for every command; the previous one back.
TBrowserCommandHandler* TBrowserMain_SetDefaultCommandHandler(TBrowserMain* main, TBrowserCommandHandler* handler);
// Registers a handler under a matcher of a non-zero kind, first in line; a
// handler registered under an equal matcher is replaced (and handed back in
// outPrevious) and its item moves to the front. 1, or 0.
tova_bool TBrowserMain_AddCommandHandler(TBrowserMain* main, TBrowserCommandHandler* handler,
                                         const TBrowserCommandMatcher* matcher,
                                         TBrowserCommandHandler** outPrevious);
// Takes the handler out wherever it is registered (the default slot
// included); whether anything was removed.
tova_bool TBrowserMain_RemoveCommandHandler(TBrowserMain* main, TBrowserCommandHandler* handler);
// Whether a handler is registered under a matcher equal to the given one,
// with that handler in outHandler. The registration stays.
tova_bool TBrowserMain_RemoveCommandHandlerByParam(TBrowserMain* main, const TBrowserCommandMatcher* matcher,
                                                   TBrowserCommandHandler** outHandler);
