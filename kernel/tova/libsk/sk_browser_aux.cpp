// Front end: the browser main loop (timer, steps, command dispatch and the handler registry).
#include "tova/libsk/sk_browser_aux.h"

#include <cstring>

#include "tova/libsk/sk_check.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// Drives the browser from one host timer that is killed and re-armed around each step. TimerProc
// runs Progress or SafeProgress and turns the returned delay into the next timer, or into none.
// Progress drains the command queue through VisitHandlers, or runs the browser's own progress when
// no command waits. The handlers live as items in the browser's tree, and fFlags carries the stop,
// nesting, wake-up and memory-shortage state that all these functions share.
// TBrowserMain_Initialize leaves the loop stopped, so TBrowserMain_Run must follow before any
// timer is armed.
constexpr uint32_t kMemoryFrom_Main = TOVA_MEMFROM_TBROWSER;
// A handler's result that ends the present pass (next step at once), and the
// one that ends it and lets the loop sleep until woken.
constexpr int32_t kHandler_EndPass = -2;
constexpr int32_t kHandler_GoIdle = -3;

// Stored by value in a tree item. A zeroed item has no handler, and a dispatch passes over it.
struct HandlerItem {
    TBrowserCommandMatcher fMatcher;
    TBrowserCommandHandler* fHandler;
};

// The mode decides what the search's argument points to: a DispatchArg, a handler or a matcher, in
// the order of the first three values. The last one ignores it.
enum VisitMode : int32_t { kVisit_Dispatch = 0, kVisit_ByHandler = 1, kVisit_ByMatcher = 2, kVisit_RemoveAll = 3 };

struct DispatchArg {
    TBrowserCommand* fCommand;
    // Overwritten by each handler asked, so the last one asked decides. It stays 0 when no handler
    // matched.
    int32_t fResult;
};

// Gives back a copy, which stays usable when the handler called from it removes its own item.
HandlerItem ReadItem(TBrowserMain* self, tova_pix item) { return TTree_ReadItem<HandlerItem>(self->fTree, item); }

void TimerProc(void* argument);

// Keeps at most one timer armed by killing the old one before asking for the new. When the host
// returns 0 no timer is left at all. The wake-up bits are not touched here; the callers set them.
tova_bool SetTimer(TBrowserMain* self, int32_t delay)
{
    SK_CHECK(self->fTimerImpl != nullptr, "self->fTimerImpl != tova_nil");
    SK_CHECK(self->fTimerImpl && self->fTimerImpl->fSet, "self->fTimerImpl->fSetTimer != tova_nil");
    if (!self->fTimerImpl || !self->fTimerImpl->fSet)
        return tova_false;
    if (self->fTimer) {
        (void)self->fTimerImpl->fKill(self->fTimerImpl->fData, self->fTimer);
        self->fTimer = 0;
    }
    self->fTimer = self->fTimerImpl->fSet(self->fTimerImpl->fData, delay, TimerProc, self);
    return self->fTimer != 0 ? tova_true : tova_false;
}

// Also the way to acknowledge a tick, since TimerProc calls it first.
int32_t KillTimer(TBrowserMain* self)
{
    SK_CHECK(self->fTimerImpl != nullptr, "self->fTimerImpl != tova_nil");
    SK_CHECK(self->fTimerImpl && self->fTimerImpl->fKill, "self->fTimerImpl->fKillTimer != tova_nil");
    if (!self->fTimer || !self->fTimerImpl || !self->fTimerImpl->fKill)
        return 0;
    const int32_t result = self->fTimerImpl->fKill(self->fTimerImpl->fData, self->fTimer);
    self->fTimer = 0;
    // Both bits describe the timer just killed. Were WakingUp to stay set, the next wake-up would
    // believe a timer was pending and arm none.
    self->fFlags &= ~(kBrowserMain_WakingUp | kBrowserMain_ArmedInside);
    return result;
}

// The item asked after this one: the next child, the root after the last.
tova_pix NextInLine(TBrowserMain* self, tova_pix item)
{
    if (item == self->fRoot)
        return tova_pix_nil;
    const tova_pix next = TTree_Next(self->fTree, item);
    return next ? next : self->fRoot;
}

// An item leaves its place in line: a dispatch that would ask it next asks
// the one after it instead.
void LeaveLine(TBrowserMain* self, tova_pix item)
{
    // Must run while the item is still chained, because the step to its successor reads the item's
    // place among its siblings.
    if (self->fVisitNext == item)
        self->fVisitNext = NextInLine(self, item);
}

// The one search behind dispatching and the registry: the children of the
// root from the newest, then the root itself.
tova_pix VisitHandlers(TBrowserMain* self, VisitMode mode, void* arg, TBrowserCommandHandler** outHandler)
{
    // Returns the item that answered, or nil. The handler given back is the last one looked at
    // even when nothing answered, so callers must test the item before using it.
    TTree* tree = self->fTree;
    if (mode == kVisit_RemoveAll) {
        // The children go before the root, as they are found through it.
        while (const tova_pix child = TTree_FirstChild(tree, self->fRoot))
            TTree_Remove(tree, child);
        TTree_Remove(tree, self->fRoot);
        self->fRoot = tova_pix_nil;
        self->fVisitNext = tova_pix_nil;
        return tova_pix_nil;
    }
    TBrowserCommandHandler* last = nullptr;
    tova_pix item = TTree_FirstChild(tree, self->fRoot);
    if (!item)
        item = self->fRoot;
    // A handler asked may take registrations out, its own or the next one's:
    // the next item is kept where the registry can move it on.
    const tova_pix outerNext = self->fVisitNext;
    while (item) {
        tova_pix next = NextInLine(self, item);
        if (mode == kVisit_Dispatch)
            self->fVisitNext = next;
        const HandlerItem data = ReadItem(self, item);
        last = data.fHandler;
        bool answer = false;
        switch (mode) {
        case kVisit_Dispatch: {
            auto* dispatch = static_cast<DispatchArg*>(arg);
            // Matching is not enough: the command must also come back tidied to count as answered.
            // Otherwise the search goes on to older handlers and at last to the root.
            if (TBrowserCommand_IsMatched(dispatch->fCommand, &data.fMatcher) && data.fHandler) {
                dispatch->fResult = TBrowserCommandHandler_HandleCommand(data.fHandler, dispatch->fCommand);
                answer = TBrowserCommand_IsTidied(dispatch->fCommand);
            }
            // Read back after the call because LeaveLine may have moved it. With children A and B,
            // if A's handler removes B, the field goes from B to the root and the loop asks the
            // root next.
            next = self->fVisitNext;
            self->fVisitNext = outerNext;
            break;
        }
        case kVisit_ByHandler:
            answer = data.fHandler == static_cast<TBrowserCommandHandler*>(arg);
            break;
        case kVisit_ByMatcher:
            answer = TBrowserCommandMatcher_IsEqual(&data.fMatcher, static_cast<const TBrowserCommandMatcher*>(arg));
            break;
        case kVisit_RemoveAll:
            break;
        }
        if (answer) {
            if (outHandler)
                *outHandler = last;
            return item;
        }
        item = next;
    }
    if (outHandler)
        *outHandler = last;
    return tova_pix_nil;
}

// Returns the delay for the next step. An emptied queue gives 0, so the browser's progress follows
// at once in a step of its own.
int32_t DispatchCommands(TBrowserMain* self)
{
    // The count is read again each round, so commands queued by a handler are dispatched in the
    // same pass.
    while (TBrowser_CommandNum(self->fBrowser) > 0) {
        DispatchArg arg{TBrowser_CommandFetch(self->fBrowser, nullptr), 0};
        if (!arg.fCommand) {
            tovaDebugAssertFailPeer("arg.fCommand != tova_nil", __FILE__, __LINE__, nullptr, nullptr);
            return 0;
        }
        // A shortage is only noted here. TBrowserMain_RecoverMemory acts on the bits later, and
        // the notice still goes to the handlers like other commands.
        if (arg.fCommand->fType == TOVA_BROWSER_CMD_ERRORNOTICE) {
            switch (arg.fCommand->fNoticeKind) {
            case 0: self->fFlags |= kBrowserMain_Crisis0; break;
            case 1: self->fFlags |= kBrowserMain_Crisis1; break;
            case 2: self->fFlags |= kBrowserMain_Crisis2; break;
            default: break;
            }
        }
        (void)VisitHandlers(self, kVisit_Dispatch, &arg, nullptr);
        if (!TBrowserCommand_IsTidied(arg.fCommand)) {
            // A command nobody answered is dropped, so the queue always drains.
            tovaDebugAssertFailPeer("TBrowserCommand_IsTidied(arg.fCommand)", __FILE__, __LINE__, nullptr, nullptr);
            TBrowser_CommandDrop(self->fBrowser, arg.fCommand);
        }
        // Either result leaves the remaining commands queued: the first for an immediate next
        // step, the second until something wakes the loop.
        if (arg.fResult == kHandler_EndPass)
            return 0;
        if (arg.fResult == kHandler_GoIdle)
            return kBrowserMain_IdleDelay;
    }
    return 0;
}

int32_t Progress(TBrowserMain* self)
{
    // Refused while either kind of step runs, since a handler may spin a modal loop in which the
    // timer fires again. The idle delay tells TimerProc to arm nothing for this call.
    if (self->fFlags & kBrowserMain_RunningMask) {
        tovaDebugPrintfPeer("Reenter to Progress\n");
        return kBrowserMain_IdleDelay;
    }
    self->fFlags |= kBrowserMain_InProgress;
    if (TBrowser_NumOfProgressingWindows(self->fBrowser) == 0)
        TBrowserMain_RecoverMemory(self);
    int32_t result;
    if (TBrowser_CommandNum(self->fBrowser) >= 1) {
        result = DispatchCommands(self);
    } else {
        const int32_t pre = self->fPreProgressProc ? self->fPreProgressProc(self) : 0;
        // A non-zero value from the procedure replaces the whole step and becomes its delay; the
        // browser's progress and the post procedure are then skipped.
        if (pre == 0) {
            const int32_t progress = TBrowser_AllProgress(self->fBrowser);
            // The shorter delay wins. A progress of 50 with a post result of 20 gives 20; without
            // a post procedure the idle delay is the largest int32_t, so 50 stands.
            const int32_t post = self->fPostProgressProc ? self->fPostProgressProc(self) : kBrowserMain_IdleDelay;
            result = progress < post ? progress : post;
        } else {
            result = pre;
        }
    }
    self->fFlags &= ~kBrowserMain_InProgress;
    return result;
}

// Runs inside the nested message loop of a modal dialog too: it does not
// look at the normal step's bit.
int32_t SafeProgress(TBrowserMain* self)
{
    if (self->fFlags & kBrowserMain_InSafeProgress) {
        tovaDebugPrintfPeer("Reenter to SafeProgress\n");
        return kBrowserMain_IdleDelay;
    }
    self->fFlags |= kBrowserMain_InSafeProgress;
    const int32_t result = TBrowser_AllSafeProgress(self->fBrowser);
    self->fFlags &= ~kBrowserMain_InSafeProgress;
    return result;
}

void TimerProc(void* argument)
{
    auto* self = static_cast<TBrowserMain*>(argument);
    // Host timers repeat: this one is done.
    (void)KillTimer(self);
    if (self->fFlags & kBrowserMain_Stopped)
        return;
    // Taken before the step, because the steps clear their running bits on the way out.
    const bool nested = (self->fFlags & kBrowserMain_RunningMask) != 0;
    int32_t delay;
    // In limited mode no command is dispatched; the queue waits until the normal process is back.
    if (self->fFlags & kBrowserMain_Limited) {
        delay = SafeProgress(self);
    } else {
        delay = Progress(self);
        // A normal step is refused inside the modal loop of a running one;
        // the network and the page timers must not stop meanwhile.
        if (nested && !(self->fFlags & kBrowserMain_InSafeProgress))
            delay = SafeProgress(self);
    }
    // A handler of the step may have stopped the loop: it stays parked.
    if (delay == kBrowserMain_IdleDelay || (self->fFlags & kBrowserMain_Stopped))
        return;
    // No timer here means nobody woke the loop during the step. The extra bit, set for a nested
    // step, lets the outer step accept the timer it finds when it ends.
    if (!self->fTimer) {
        if (SetTimer(self, delay) && nested)
            self->fFlags |= kBrowserMain_ArmedInside;
        return;
    }
    // A wake-up during the step, or a step inside its modal loop, armed the
    // timer; it wins over the step's delay.
    SK_CHECK(TBrowserMain_IsWakingUp(self) || (self->fFlags & kBrowserMain_ArmedInside),
             "TBrowserMain_IsWakingUp(self)");
}

void WakeUpProc(void* argument) { (void)TBrowserMain_WakeUp(static_cast<TBrowserMain*>(argument)); }

// Kind 0 is what the zeroed root item holds, so it cannot serve as a registration.
bool IsAcceptedMatcher(const TBrowserCommandMatcher* matcher) { return matcher && matcher->fKind != 0; }

}  // namespace

tova_bool TBrowserMain_Initialize(TBrowserMain* self, TBrowser* browser, TBrowserTimerImpl* timerImpl,
                                  void* userData)
{
    std::memset(self, 0, sizeof(*self));
    // Stopped from the start, so a wake-up that comes before TBrowserMain_Run arms no timer.
    self->fFlags = kBrowserMain_Stopped;
    self->fBrowser = browser;
    self->fTree = TBrowser_ItemTree(browser);
    self->fTimerImpl = timerImpl;
    self->fUserData = userData;
    if (!self->fTree)
        return tova_false;
    TovaMemoryFromScope from(kMemoryFrom_Main);
    self->fRoot = TTree_NewZeroItem(self->fTree, static_cast<int32_t>(sizeof(HandlerItem)));
    if (!self->fRoot)
        return tova_false;
    // Set last, so a failed initialization leaves no callback pointing at this object.
    TBrowser_SetWakeUpCallback(browser, WakeUpProc, self);
    return tova_true;
}

void TBrowserMain_Finalize(TBrowserMain* self)
{
    (void)KillTimer(self);
    if (self->fTree && self->fRoot)
        (void)VisitHandlers(self, kVisit_RemoveAll, nullptr, nullptr);
    // Nobody is left to wake.
    if (self->fBrowser && self->fBrowser->fWakeUpArgument == self)
        TBrowser_SetWakeUpCallback(self->fBrowser, nullptr, nullptr);
}

tova_bool TBrowserMain_Run(TBrowserMain* self)
{
    // The bit must go first: TBrowserMain_WakeUp reports success on a stopped loop without arming
    // anything.
    self->fFlags &= ~kBrowserMain_Stopped;
    return TBrowserMain_WakeUp(self);
}

// May be called from inside a step; TimerProc looks at the bit again afterwards and does not
// re-arm.
void TBrowserMain_Stop(TBrowserMain* self)
{
    (void)KillTimer(self);
    self->fFlags |= kBrowserMain_Stopped;
}

// Repeated calls fold into one timer. If a step left 500 ms armed, the first call replaces it with
// 0 ms and sets the bit, and a second call finds the bit and changes nothing.
tova_bool TBrowserMain_WakeUp(TBrowserMain* self)
{
    if (self->fFlags & kBrowserMain_Stopped) {
        SK_CHECK(self->fTimer == 0, "self->fTimer == tova_nil");
        return tova_true;
    }
    if (!(self->fFlags & kBrowserMain_WakingUp)) {
        if (!SetTimer(self, 0))
            return tova_false;
        // Set only once the timer exists, so a failed attempt can be repeated.
        self->fFlags |= kBrowserMain_WakingUp;
        return tova_true;
    }
    SK_CHECK(self->fTimer != 0, "self->fTimer != tova_nil");
    return tova_true;
}

void TBrowserMain_SwitchToLimitedProcess(TBrowserMain* self) { self->fFlags |= kBrowserMain_Limited; }
void TBrowserMain_SwitchToNormalProcess(TBrowserMain* self) { self->fFlags &= ~kBrowserMain_Limited; }

uint32_t TBrowserMain_IsStopped(const TBrowserMain* self) { return self->fFlags & kBrowserMain_Stopped; }
// The bits themselves come back, not 1: the result is 0x20, 0x40 or 0x60 while steps run.
uint32_t TBrowserMain_IsRunning(const TBrowserMain* self) { return self->fFlags & kBrowserMain_RunningMask; }
uint32_t TBrowserMain_IsMemoryCrisis(const TBrowserMain* self) { return self->fFlags & kBrowserMain_CrisisMask; }
uint32_t TBrowserMain_IsWakingUp(const TBrowserMain* self) { return self->fFlags & kBrowserMain_WakingUp; }

void TBrowserMain_RecoverMemory(TBrowserMain* self)
{
    if (!(self->fFlags & kBrowserMain_CrisisMask))
        return;
    if (self->fRecoverMemoryProc)
        self->fRecoverMemoryProc(self, self->fFlags & kBrowserMain_CrisisMask);
    // Cleared even without a procedure, so one notice leads to one recovery at most.
    self->fFlags &= ~kBrowserMain_CrisisMask;
}

TBrowserMainRecoverMemoryProc TBrowserMain_SetRecoverMemoryProc(TBrowserMain* self,
                                                                TBrowserMainRecoverMemoryProc proc)
{
    const TBrowserMainRecoverMemoryProc previous = self->fRecoverMemoryProc;
    self->fRecoverMemoryProc = proc;
    return previous;
}

TBrowserMainProgressProc TBrowserMain_SetPreProgressProc(TBrowserMain* self, TBrowserMainProgressProc proc)
{
    const TBrowserMainProgressProc previous = self->fPreProgressProc;
    self->fPreProgressProc = proc;
    return previous;
}

TBrowserMainProgressProc TBrowserMain_SetPostProgressProc(TBrowserMain* self, TBrowserMainProgressProc proc)
{
    const TBrowserMainProgressProc previous = self->fPostProgressProc;
    self->fPostProgressProc = proc;
    return previous;
}

// Reads, changes and writes back the root item, which keeps its matcher as it was. A null handler
// leaves no default.
TBrowserCommandHandler* TBrowserMain_SetDefaultCommandHandler(TBrowserMain* self, TBrowserCommandHandler* handler)
{
    if (!self->fTree || !self->fRoot)
        return nullptr;
    HandlerItem root = ReadItem(self, self->fRoot);
    TBrowserCommandHandler* previous = root.fHandler;
    root.fHandler = handler;
    TTree_WriteItem(self->fTree, self->fRoot, root);
    return previous;
}

tova_bool TBrowserMain_AddCommandHandler(TBrowserMain* self, TBrowserCommandHandler* handler,
                                         const TBrowserCommandMatcher* matcher,
                                         TBrowserCommandHandler** outPrevious)
{
    if (!handler || !IsAcceptedMatcher(matcher) || !self->fTree || !self->fRoot) {
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, nullptr);
        return tova_false;
    }
    TBrowserCommandHandler* previous = nullptr;
    tova_pix item = VisitHandlers(self, kVisit_ByMatcher, const_cast<TBrowserCommandMatcher*>(matcher), &previous);
    // The root is the default slot and not a registration, so it must not be unchained or reused
    // here.
    if (item == self->fRoot)
        item = tova_pix_nil;
    if (item) {
        // Before the unchaining, while the item's successor can still be found.
        LeaveLine(self, item);
        TTree_Unchain(self->fTree, item);
    } else {
        // The search leaves the last handler it looked at in this variable; without a match that
        // is not a replaced one.
        previous = nullptr;
        TovaMemoryFromScope from(kMemoryFrom_Main);
        item = TTree_NewZeroItem(self->fTree, static_cast<int32_t>(sizeof(HandlerItem)));
        if (!item)
            return tova_false;
    }
    TTree_WriteItem(self->fTree, item, HandlerItem{*matcher, handler});
    // Chained first. A dispatch under way has passed the front already, so the handler does not
    // see the command now being dispatched.
    TTree_ChainChildAfter(self->fTree, self->fRoot, tova_pix_nil, item);
    if (outPrevious)
        *outPrevious = previous;
    return tova_true;
}

tova_bool TBrowserMain_RemoveCommandHandler(TBrowserMain* self, TBrowserCommandHandler* handler)
{
    if (!handler) {
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, nullptr);
        return tova_false;
    }
    if (!self->fTree || !self->fRoot)
        return tova_false;
    tova_bool removed = tova_false;
    // The search restarts after each removal because one handler may stand under several matchers.
    // It ends because the root, once cleared, no longer equals the non-null handler.
    while (const tova_pix item = VisitHandlers(self, kVisit_ByHandler, handler, nullptr)) {
        if (item == self->fRoot) {
            (void)TBrowserMain_SetDefaultCommandHandler(self, nullptr);
        } else {
            LeaveLine(self, item);
            TTree_Remove(self->fTree, item);
        }
        removed = tova_true;
    }
    return removed;
}

tova_bool TBrowserMain_RemoveCommandHandlerByParam(TBrowserMain* self, const TBrowserCommandMatcher* matcher,
                                                   TBrowserCommandHandler** outHandler)
{
    if (!IsAcceptedMatcher(matcher)) {
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, nullptr);
        return tova_false;
    }
    TBrowserCommandHandler* handler = nullptr;
    const tova_pix item = self->fTree && self->fRoot
                              ? VisitHandlers(self, kVisit_ByMatcher, const_cast<TBrowserCommandMatcher*>(matcher),
                                              &handler)
                              : tova_pix_nil;
    // Gated by the item, since a search without a match still reports the last handler it passed.
    if (outHandler)
        *outHandler = item ? handler : nullptr;
    return item ? tova_true : tova_false;
}
