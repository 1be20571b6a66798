// The browser main loop and the progress of the whole browser.
#include "tova/libwww/browser/tova_browser_main.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tova2 {

namespace {

// One registered handler with the filter that selects its commands. Each is stored as the payload
// of a tree node: one child node per filter, plus the holder node, whose fHandler is the default
// handler.
struct HandlerItem {
    TBrowserCommandFilter fFilter;
    TBrowserCommandHandler* fHandler;
};

// Tree items lie on 4-byte bounds (the 32-bit layout of the variable bag),
// so a record holding addresses is copied in and out, never read in place.
HandlerItem ReadItem(TBrowserMain* self, tova_pix item)
{
    HandlerItem copy;
    std::memcpy(&copy, TTree_LockItem(self->fTree, item), sizeof copy);
    TTree_UnlockItem(self->fTree, item);
    return copy;
}

// Overwrites the whole record, so the node must have been created with room for
// sizeof(HandlerItem), as the holder and the handler nodes are.
void WriteItem(TBrowserMain* self, tova_pix item, const HandlerItem& value)
{
    std::memcpy(TTree_LockItem(self->fTree, item), &value, sizeof value);
    TTree_UnlockItem(self->fTree, item);
}

// Handler items first, the holder (the default handler) last.
tova_pix NextItem(TBrowserMain* self, tova_pix item)
{
    // The holder is the parent of the handler items, not their sibling, so the end of the walk is
    // tested here. With children A and B the walk gives A, B, holder, nil; with no children it
    // gives holder, nil.
    if (item == self->fHolder)
        return tova_pix_nil;
    const tova_pix next = TTree_Next(self->fTree, item);
    return next != tova_pix_nil ? next : self->fHolder;
}

tova_pix FirstItem(TBrowserMain* self)
{
    const tova_pix first = TTree_FirstChild(self->fTree, self->fHolder);
    return first != tova_pix_nil ? first : self->fHolder;
}

// Arms the single timer of the loop, replacing one that is still pending, so at most one is
// outstanding. It leaves TBROWSERMAIN_WAKING alone; WakeUp sets that bit itself after a zero delay
// has been armed.
tova_bool SetTimer(TBrowserMain* self, int32_t delay)
{
    TOVA_ASSERT_MSG(self->fTimerImpl != nullptr, "self->fTimerImpl != tova_nil");
    TOVA_ASSERT_MSG(self->fTimerImpl && self->fTimerImpl->fSetTimer != nullptr,
                    "self->fTimerImpl->fSetTimer != tova_nil");
    if (!self->fTimerImpl || !self->fTimerImpl->fSetTimer)
        return tova_false;
    if (self->fTimer != 0) {
        (void)self->fTimerImpl->fKillTimer(self->fTimerImpl, self->fTimer);
        self->fTimer = 0;
    }
    self->fTimer = self->fTimerImpl->fSetTimer(self->fTimerImpl, delay, TBrowserMain_TimerFired, self);
    return self->fTimer != 0 ? tova_true : tova_false;
}

// Drops the pending timer together with the WAKING bit, because that bit promises that a
// zero-delay timer is on its way. With no timer it returns 0, otherwise what the host's kill
// function returned.
int32_t KillTimer(TBrowserMain* self)
{
    TOVA_ASSERT_MSG(self->fTimerImpl != nullptr, "self->fTimerImpl != tova_nil");
    TOVA_ASSERT_MSG(self->fTimerImpl && self->fTimerImpl->fKillTimer != nullptr,
                    "self->fTimerImpl->fKillTimer != tova_nil");
    if (self->fTimer == 0 || !self->fTimerImpl || !self->fTimerImpl->fKillTimer)
        return 0;
    const int32_t result = self->fTimerImpl->fKillTimer(self->fTimerImpl, self->fTimer);
    self->fTimer = 0;
    self->fFlags &= ~TBROWSERMAIN_WAKING;
    return result;
}

// Adapts WakeUp to the callback signature of the browser; data is the TBrowserMain that Initialize
// registered.
int32_t WakeUpProc(void* data) { return TBrowserMain_WakeUp(static_cast<TBrowserMain*>(data)); }

// Maps the reason of an error notice to its crisis bit. Other reasons give 0, so OR-ing the result
// into fFlags changes nothing.
uint32_t CrisisBitOf(int32_t reason)
{
    switch (reason) {
    case 0:
        return TBROWSERMAIN_CRISIS_0;
    case 1:
        return TBROWSERMAIN_CRISIS_1;
    case 2:
        return TBROWSERMAIN_CRISIS_2;
    default:
        return 0;
    }
}

// Empties the command queue, offering each command to the matching handlers in walk order until
// one tidies it. The return value is the wait before the next step: 0 after the queue is drained
// or a handler answers STOP, idle when one answers SLEEP.
int32_t DispatchCommands(TBrowserMain* self)
{
    TBrowser* browser = self->fBrowser;
    // A loop that a handler stops (the host ending the browser) hands out
    // nothing more.
    const uint32_t stopped = self->fFlags & TBROWSERMAIN_STOPPED;
    // The bit is compared with its value on entry, not with zero, so a step called directly on an
    // already stopped loop still hands out its commands.
    while (TBrowser_CommandNum(browser) > 0 && (self->fFlags & TBROWSERMAIN_STOPPED) == stopped) {
        TBrowserCommand* command = TBrowser_CommandFetch(browser, 0);
        TOVA_ASSERT_MSG(command != nullptr, "arg.fCommand != tova_nil");
        if (!command)
            break;
        // The crisis is only recorded here. Step acts on it later, once no window is progressing,
        // and several notices can add up their bits before that.
        if (command->fCode == TOVA_BROWSER_CMD_ERROR_NOTICE)
            self->fFlags |= CrisisBitOf(command->fErrorNotice.fReason);
        int32_t result = 0;
        for (tova_pix item = FirstItem(self); item != tova_pix_nil; item = NextItem(self, item)) {
            const HandlerItem entry = ReadItem(self, item);
            if (!entry.fHandler || !TBrowserCommand_IsMatched(command, &entry.fFilter))
                continue;
            // A handler that leaves the command untidied passes it on to the next match, and its
            // result is then overwritten by that handler's.
            result = TBrowserCommandHandler_Handle(entry.fHandler, command);
            if (TBrowserCommand_IsTidied(command))
                break;
        }
        TOVA_ASSERT_MSG(TBrowserCommand_IsTidied(command), "TBrowserCommand_IsTidied(arg.fCommand)");
        // A command nobody tidied is still owned by this loop: the drop is announced while the
        // command exists, and only then is it released.
        if (!TBrowserCommand_IsTidied(command)) {
            TBrowserCommand_NotifyDrop(command);
            TBrowserCommand_Release(command);
        }
        if (result == TBROWSERMAIN_HANDLER_STOP)
            return 0;
        if (result == TBROWSERMAIN_HANDLER_SLEEP)
            return TBROWSER_WAIT_IDLE;
    }
    return 0;
}

// True when nothing asks for repeated rounds; Step then makes exactly one progress pass.
bool NoLimits(const TBrowserMain* self)
{
    return self->fLoopLimitTime == 0 && self->fLoopLimitCount == 0 && !self->fCanLoop;
}

}  // namespace

// Sets up a stopped loop that keeps its handler table in the browser's own tree. Wake-ups are
// accepted but arm no timer until Run is called.
tova_bool TBrowserMain_Initialize(TBrowserMain* self, TBrowser* browser, TBrowserTimerImpl* timer_impl, void* data)
{
    *self = TBrowserMain{};
    self->fBrowser = browser;
    self->fTree = &browser->fLocalParams;
    self->fTimerImpl = timer_impl;
    self->fFlags = TBROWSERMAIN_STOPPED;
    self->fData = data;
    // The holder's filter is never written after this, so its kind stays 0, a kind
    // AddCommandHandler refuses for ordinary items.
    self->fHolder = TTree_AddZeroNode(self->fTree, int32_t(sizeof(HandlerItem)));
    if (self->fHolder == tova_pix_nil)
        return tova_false;
    // Registered last, so a failed initialization leaves the browser with no callback into this
    // object.
    TBrowser_SetWakeUpCallback(browser, WakeUpProc, self);
    return tova_true;
}

void TBrowserMain_Finalize(TBrowserMain* self)
{
    (void)KillTimer(self);
    if (self->fHolder == tova_pix_nil)
        return;
    while (tova_pix child = TTree_FirstChild(self->fTree, self->fHolder))
        TTree_Remove(self->fTree, child);
}

tova_bool TBrowserMain_Run(TBrowserMain* self)
{
    // Cleared before the wake-up, since WakeUp arms nothing while this bit is set.
    self->fFlags &= ~TBROWSERMAIN_STOPPED;
    return TBrowserMain_WakeUp(self);
}

// Leaves no timer behind, which WakeUp asserts for a stopped loop. When called from a handler, it
// also ends the dispatch loop and keeps TimerFired from rearming.
void TBrowserMain_Stop(TBrowserMain* self)
{
    (void)KillTimer(self);
    self->fFlags |= TBROWSERMAIN_STOPPED;
}

// Asks for a step as soon as possible. Repeated calls before the timer fires collapse into one,
// while a pending longer wait, armed without the WAKING bit, is replaced by a zero delay. A
// stopped loop reports success without doing anything.
tova_bool TBrowserMain_WakeUp(TBrowserMain* self)
{
    if (self->fFlags & TBROWSERMAIN_STOPPED) {
        TOVA_ASSERT_MSG(self->fTimer == 0, "self->fTimer == tova_nil");
        return tova_true;
    }
    if (self->fFlags & TBROWSERMAIN_WAKING) {
        TOVA_ASSERT_MSG(self->fTimer != 0, "self->fTimer != tova_nil");
        return tova_true;
    }
    if (!SetTimer(self, 0))
        return tova_false;
    self->fFlags |= TBROWSERMAIN_WAKING;
    return tova_true;
}

// One turn of the loop: forget the fired timer, run a step, and arm the next timer with the wait
// that step returned. An idle result arms nothing, so the loop then sleeps until WakeUp is called.
void TBrowserMain_TimerFired(void* main)
{
    auto* self = static_cast<TBrowserMain*>(main);
    (void)KillTimer(self);
    if (self->fFlags & TBROWSERMAIN_STOPPED)
        return;
    const int32_t wait =
        (self->fFlags & TBROWSERMAIN_LIMITED) ? TBrowserMain_SafeStep(self) : TBrowserMain_Step(self);
    // Stopped during the step: no timer for a loop that is over.
    if (wait == TBROWSER_WAIT_IDLE || (self->fFlags & TBROWSERMAIN_STOPPED))
        return;
    // The timer was cleared before the step, so one present now comes from a WakeUp during it. Its
    // zero delay is kept rather than replaced by the longer wait.
    if (self->fTimer == 0)
        (void)SetTimer(self, wait);
    else
        TOVA_ASSERT(TBrowserMain_IsWakingUp(self));
}

// Does one kind of work per call: queued commands if there are any, otherwise progress. Returns
// the wait before the next call, or idle when entered again from within a running step.
int32_t TBrowserMain_Step(TBrowserMain* self)
{
    if (self->fFlags & TBROWSERMAIN_RUNNING) {
        tovaDebugPrintfPeer("Reenter to Progress\n");
        return TBROWSER_WAIT_IDLE;
    }
    self->fFlags |= TBROWSERMAIN_IN_STEP;
    TBrowser* browser = self->fBrowser;
    // Memory is recovered only between loads, when no main window reports progress. Until then the
    // bits stay set and each later step tests again.
    if ((self->fFlags & TBROWSERMAIN_CRISIS) && TBrowser_NumOfProgressingWindows(browser) == 0) {
        if (self->fRecoverMemory)
            self->fRecoverMemory(self, self->fFlags & TBROWSERMAIN_CRISIS);
        self->fFlags &= ~TBROWSERMAIN_CRISIS;
    }
    int32_t result;
    if (TBrowser_CommandNum(browser) > 0) {
        // Progress is skipped in this step; the 0 returned after draining brings the next step at
        // once to do it.
        result = DispatchCommands(self);
    } else if (int32_t w = self->fPreProgress ? self->fPreProgress(self) : 0; w != 0) {
        // A nonzero answer from the pre-progress hook replaces the whole pass, including the
        // post-progress hook, and becomes the wait.
        result = w;
    } else {
        const uint32_t start = tovaGetTickCountPeer();
        int32_t round = 1;
        for (;;) {
            result = TBrowser_AllProgress(browser);
            // Another round is worthwhile only while the browser wants to go on at once and has
            // queued no command. With a count limit of 3 and results of 0, the pass runs three
            // times, and the test of round 3 against 3 ends the loop.
            if (NoLimits(self) || result != 0 || TBrowser_CommandNum(browser) > 0)
                break;
            // Unsigned subtraction keeps the elapsed time right when the tick counter wraps. The
            // limit is tested between passes, so a long pass can exceed it.
            if (self->fLoopLimitTime > 0 && int32_t(tovaGetTickCountPeer() - start) > self->fLoopLimitTime)
                break;
            if (self->fLoopLimitCount > 0 && round >= self->fLoopLimitCount)
                break;
            ++round;
            if (self->fCanLoop && self->fCanLoop(self) == 0)
                break;
        }
        const int32_t post = self->fPostProgress ? self->fPostProgress(self) : TBROWSER_WAIT_IDLE;
        // The shorter wait wins; without a hook, idle stands for no wish of its own.
        result = std::min(result, post);
    }
    self->fFlags &= ~TBROWSERMAIN_IN_STEP;
    return result;
}

// The step of limited mode: it runs only the safe progress of the windows, without commands, hooks
// or crisis recovery. Commands stay queued until a normal step.
int32_t TBrowserMain_SafeStep(TBrowserMain* self)
{
    if (self->fFlags & TBROWSERMAIN_IN_SAFE_STEP) {
        tovaDebugPrintfPeer("Reenter to SafeProgress\n");
        return TBROWSER_WAIT_IDLE;
    }
    self->fFlags |= TBROWSERMAIN_IN_SAFE_STEP;
    const int32_t result = TBrowser_AllSafeProgress(self->fBrowser);
    self->fFlags &= ~TBROWSERMAIN_IN_SAFE_STEP;
    return result;
}

uint32_t TBrowserMain_IsStopped(const TBrowserMain* self) { return self->fFlags & TBROWSERMAIN_STOPPED; }
uint32_t TBrowserMain_IsRunning(const TBrowserMain* self) { return self->fFlags & TBROWSERMAIN_RUNNING; }
uint32_t TBrowserMain_IsMemoryCrisis(const TBrowserMain* self) { return self->fFlags & TBROWSERMAIN_CRISIS; }
uint32_t TBrowserMain_IsWakingUp(const TBrowserMain* self) { return self->fFlags & TBROWSERMAIN_WAKING; }

// Changes only which step the next timer firing picks; a step already running goes on as it is.
TBrowserMain* TBrowserMain_SwitchToLimitedProcess(TBrowserMain* self)
{
    self->fFlags |= TBROWSERMAIN_LIMITED;
    return self;
}

TBrowserMain* TBrowserMain_SwitchToNormalProcess(TBrowserMain* self)
{
    self->fFlags &= ~TBROWSERMAIN_LIMITED;
    return self;
}

// Like the other hook setters, returns the former hook so the caller can restore it. Null turns
// the hook off, and crisis bits are then cleared with no recovery call.
TBrowserMainRecoverMemoryProc TBrowserMain_SetRecoverMemoryProc(TBrowserMain* self, TBrowserMainRecoverMemoryProc proc)
{
    return std::exchange(self->fRecoverMemory, proc);
}

TBrowserMainProgressProc TBrowserMain_SetPreProgressProc(TBrowserMain* self, TBrowserMainProgressProc proc)
{
    return std::exchange(self->fPreProgress, proc);
}

TBrowserMainProgressProc TBrowserMain_SetPostProgressProc(TBrowserMain* self, TBrowserMainProgressProc proc)
{
    return std::exchange(self->fPostProgress, proc);
}

// Setting this hook alone is enough to make Step repeat its passes; the hook is asked after each
// one and ends the loop by returning 0.
TBrowserMainCanLoopProc TBrowserMain_SetCanLoopProc(TBrowserMain* self, TBrowserMainCanLoopProc proc)
{
    return std::exchange(self->fCanLoop, proc);
}

// Zero switches the count limit off. If the time limit is zero too and no can-loop hook is set,
// Step falls back to a single pass.
int32_t TBrowserMain_SetLoopLimitCount(TBrowserMain* self, int32_t count) { return self->fLoopLimitCount = count; }

int32_t TBrowserMain_SetLoopLimitTime(TBrowserMain* self, int32_t milliseconds)
{
    return self->fLoopLimitTime = milliseconds;
}

// Keeps at most one item per filter. Registering an equal filter again swaps the handler and hands
// the old one back through out_previous, which is set to null for a new filter and left untouched
// on failure.
tova_bool TBrowserMain_AddCommandHandler(TBrowserMain* self, TBrowserCommandHandler* handler,
                                         const TBrowserCommandFilter* filter, TBrowserCommandHandler** out_previous)
{
    if (!handler || !filter || filter->fKind == 0) {
        TOVA_ASSERT(tova_false);
        return tova_false;
    }
    for (tova_pix item = TTree_FirstChild(self->fTree, self->fHolder); item != tova_pix_nil;
         item = TTree_Next(self->fTree, item)) {
        HandlerItem entry = ReadItem(self, item);
        if (!TBrowserCommandFilter_Equals(&entry.fFilter, filter))
            continue;
        if (out_previous)
            *out_previous = entry.fHandler;
        entry = HandlerItem{*filter, handler};
        WriteItem(self, item, entry);
        // The item is chained again where a new one would go, so replacing a handler renews its
        // turn in the dispatch order too.
        TTree_Unchain(self->fTree, item);
        TTree_ChainChildAfter(self->fTree, self->fHolder, tova_pix_nil, item);
        return tova_true;
    }
    const tova_pix item = TTree_AddZeroNode(self->fTree, int32_t(sizeof(HandlerItem)));
    if (item == tova_pix_nil)
        return tova_false;
    // Filled before it is chained, so a walk over the children never meets an empty record.
    WriteItem(self, item, HandlerItem{*filter, handler});
    TTree_ChainChildAfter(self->fTree, self->fHolder, tova_pix_nil, item);
    if (out_previous)
        *out_previous = nullptr;
    return tova_true;
}

// Changes only the handler in the holder and keeps its filter. Null leaves no default, since
// dispatch skips items without a handler.
TBrowserCommandHandler* TBrowserMain_SetDefaultCommandHandler(TBrowserMain* self, TBrowserCommandHandler* handler)
{
    HandlerItem holder = ReadItem(self, self->fHolder);
    TBrowserCommandHandler* previous = holder.fHandler;
    holder.fHandler = handler;
    WriteItem(self, self->fHolder, holder);
    return previous;
}

// Removes the handler under every filter it was registered with, and as the default handler too.
// Returns true if it was found in either place.
tova_bool TBrowserMain_RemoveCommandHandler(TBrowserMain* self, TBrowserCommandHandler* handler)
{
    TOVA_ASSERT_MSG(handler != nullptr, "handler != tova_nil");
    if (!handler)
        return tova_false;
    tova_bool found = tova_false;
    for (tova_pix item = TTree_FirstChild(self->fTree, self->fHolder); item != tova_pix_nil;) {
        // Read before the removal, because the node's link is gone once it has been removed.
        const tova_pix next = TTree_Next(self->fTree, item);
        if (ReadItem(self, item).fHandler == handler) {
            TTree_Remove(self->fTree, item);
            found = tova_true;
        }
        item = next;
    }
    HandlerItem holder = ReadItem(self, self->fHolder);
    if (holder.fHandler == handler) {
        holder.fHandler = nullptr;
        WriteItem(self, self->fHolder, holder);
        found = tova_true;
    }
    return found;
}

tova_bool TBrowserMain_RemoveCommandHandlerByParam(TBrowserMain* self, const TBrowserCommandFilter* filter,
                                                   TBrowserCommandHandler** out_handler)
{
    TOVA_ASSERT_MSG(filter != nullptr && filter->fKind != 0, "filter != tova_nil && filter->fKind != 0");
    if (out_handler)
        *out_handler = nullptr;
    if (!filter || filter->fKind == 0)
        return tova_false;
    for (tova_pix item = TTree_FirstChild(self->fTree, self->fHolder); item != tova_pix_nil;
         item = TTree_Next(self->fTree, item)) {
        const HandlerItem entry = ReadItem(self, item);
        if (TBrowserCommandFilter_Equals(&entry.fFilter, filter)) {
            if (out_handler)
                *out_handler = entry.fHandler;
            return tova_true;
        }
    }
    return tova_false;
}

// Advances the content hub and returns the shortest of three waits, so keep-alive and SSL timeouts
// are served in time even when no content needs attention.
int32_t TBrowser_ContentProgress(TBrowser* browser, int32_t* out_active)
{
    int32_t result = TContentHub_Progress(&browser->fContentHub, out_active);
    result = std::min(result, HTTPStream_KeepAliveTimeout(browser));
    return std::min(result, SSL_Timeout(browser));
}

int32_t TBrowser_WindowProgress(TBrowser* browser, TBrowserWindow* window)
{
    if (!window)
        return TBROWSER_WAIT_IDLE;
    // The flag is set exactly while the panes' own progress function runs.
    window->fFlags |= TBROWSER_WINDOW_PROGRESSING;
    const int32_t result = window->fPanesProgress ? window->fPanesProgress(browser, window) : TBROWSER_WAIT_IDLE;
    window->fFlags &= ~TBROWSER_WINDOW_PROGRESSING;
    return result;
}

// Gives every part of the browser one turn and returns the shortest wait any of them asked for. It
// also records the longest duration such a pass has taken.
int32_t TBrowser_AllProgress(TBrowser* browser)
{
    const uint32_t start = tovaGetTickCountPeer();
    browser->fFlags |= TBROWSER_FLAG_IN_PROGRESS;
    int32_t active = 0;
    int32_t result = TBrowser_ContentProgress(browser, &active);
    result = std::min(result, TNSPlugin_Progress(browser));
    result = std::min(result, THelperApp_Progress(browser));
    // The link to the next window is read after the current one's turn, so a window must still
    // exist when its progress function returns.
    for (TBrowserWindowRing* ring : {&browser->fWindows, &browser->fViewerWindows})
        for (TBrowserWindow* w = ring->fFirst; w; w = w->fNext)
            result = std::min(result, TBrowser_WindowProgress(browser, w));
    const int32_t took = int32_t(tovaGetTickCountPeer() - start);
    if (took > browser->fLongestStep)
        browser->fLongestStep = took;
    // Commands queued during the pass call for another step at once, whatever the parts asked for.
    if (TBrowser_CommandNum(browser) > 0)
        result = 0;
    // While content is active, short waits are raised to the preferred minimum, so loading does
    // not spin. With a minimum of 20, a wait of 0 becomes 20 and one of 50 stays. Coming last,
    // this also lifts the 0 set for queued commands.
    const int32_t minimum = browser->fPref.fValue[TBROWSER_PREF_MIN_LOADING_WAIT];
    if (active > 0 && minimum > 0 && result < minimum)
        result = minimum;
    browser->fFlags &= ~TBROWSER_FLAG_IN_PROGRESS;
    return result;
}

// Visits only the main window ring and only windows with a safe progress function; content,
// plugins, helper applications and viewer windows get no turn.
int32_t TBrowser_AllSafeProgress(TBrowser* browser)
{
    if (!browser->fWindows.fFirst)
        return TBROWSER_WAIT_IDLE;
    browser->fFlags |= TBROWSER_FLAG_IN_PROGRESS;
    int32_t result = TBROWSER_WAIT_IDLE;
    for (TBrowserWindow* w = browser->fWindows.fFirst; w; w = w->fNext)
        if (w->fSafePanesProgress)
            result = std::min(result, w->fSafePanesProgress(browser, w));
    browser->fFlags &= ~TBROWSER_FLAG_IN_PROGRESS;
    return result;
}

// Counts by the first progress value, not by the PROGRESSING flag, which is set only during a
// window's own turn. Viewer windows are not counted, so they do not delay memory recovery in Step.
int32_t TBrowser_NumOfProgressingWindows(TBrowser* browser)
{
    int32_t n = 0;
    for (TBrowserWindow* w = browser->fWindows.fFirst; w; w = w->fNext)
        if (w->fProgress[0] > 0)
            ++n;
    return n;
}

}  // namespace tova2
