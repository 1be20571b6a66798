// DOM bindings: script timers and script-value arrays.
#include "tova/libwww/dom/tova_dom_timer.h"

#include <climits>

#include "script/tjs_builtin.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_depot_scripthost.h"

// ---- Script-value arrays ----------------------------------------------------------------

int32_t DOM_ValueArray_Append(TJSClass* engine, TLinearArray* array, const TJSValue* value)
{
    TJSValue copy;
    if (!TJSValue_Copy(value, &copy))
        return -1;
    int32_t index;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TDOMBIND);
        index = TLinearArray_Append(array, &copy, 1);
    }
    if (index < 0) {
        TJSValue_Release(&copy);
        return index;
    }
    if (copy.fKind == JS_PRM_OBJECT)
        TJSObject_AddGCLock(engine, TJSObject(copy.fWord1), 1);
    return index;
}

int32_t DOM_ValueArray_AppendArgs(TJSThread* thread, TLinearArray* array, TJSRegArray* regs, int32_t first)
{
    const int32_t count = TJSBuiltin_Argc(thread);
    for (int32_t i = first; i < count; ++i) {
        TJSValue value;
        TJSBuiltin_Arg(thread, regs, i, &value);
        if (DOM_ValueArray_Append(thread->fClass, array, &value) < 0) {
            TJSThread_SetMemoryError(thread);
            return 0;
        }
    }
    return 1;
}

void DOM_ValueArray_Release(TJSClass* engine, TLinearArray* array)
{
    // Copied out one by one: the block is only 4-byte aligned.
    for (int32_t i = 0; i < TLinearArray_Length(array); ++i) {
        TJSValue value;
        TLinearArray_GetItem(array, i, &value);
        if (value.fKind == JS_PRM_OBJECT)
            TJSObject_AddGCLock(engine, TJSObject(value.fWord1), -1);
        TJSValue_Release(&value);
    }
    TLinearArray_Finalize(array);
}

// ---- Timers -----------------------------------------------------------------------------

namespace {

// A pane whose scripts are held keeps its timers where they are.
bool Suspended(const TDOMTimer* timer)
{
    const TBrowserPane* pane = timer->fBind ? timer->fBind->fSelfPane : nullptr;
    return pane && (pane->fPage.fFlags & TOVA_PANE_SCRIPTS_ABORTED);
}

void Unchain(TDOMBindClass* klass, TDOMTimer* timer)
{
    if (timer->fPrev)
        timer->fPrev->fNext = timer->fNext;
    else
        klass->fTimerList = timer->fNext;
    if (timer->fNext)
        timer->fNext->fPrev = timer->fPrev;
    else
        klass->fTimerLast = timer->fPrev;
    timer->fNext = timer->fPrev = nullptr;
}

// Behind every timer due no later, so that timers of one delay keep the
// order they were set in. The walk starts at the last timer: a page that
// sets thousands of timers of one delay places each at once.
void SortIn(TDOMBindClass* klass, TDOMTimer* timer)
{
    TDOMTimer* after = klass->fTimerLast;
    while (after && timer->fTimeLeft < after->fTimeLeft)
        after = after->fPrev;
    timer->fPrev = after;
    timer->fNext = after ? after->fNext : klass->fTimerList;
    if (timer->fNext)
        timer->fNext->fPrev = timer;
    else
        klass->fTimerLast = timer;
    if (after)
        after->fNext = timer;
    else
        klass->fTimerList = timer;
}

void ReleaseCode(TDOMTimer* timer)
{
    TJSClass* engine = timer->fBind->fScriptEngineClass;
    if (timer->fFlag & TOVA_DOM_TIMER_FUNCTION)
        DOM_ValueArray_Release(engine, &timer->fArgs);
    if (timer->fCode)
        TJSString_Release(timer->fCode, -1);
    timer->fCode = 0;
}

// With `clearing` only the entry goes: its code's thread has ended already.
void RemoveTimer(TDOMBindClass* klass, TDOMTimer* timer, bool clearing)
{
    if (!clearing) {
        // Stopping the thread calls its completion, which lets go of it.
        if (timer->fPageThread)
            TPageDepot_FinalizePageThread(timer->fContext, timer->fPageThread);
        ReleaseCode(timer);
    }
    Unchain(klass, timer);
    --klass->fTimerCount;
    tova_std_memory_free(timer);
}

int32_t Elapsed(TDOMBindClass* klass)
{
    const uint32_t now = tovaGetTickCountPeer();
    // Across the tick counter's wrap the difference stays the time passed.
    const int32_t elapsed = int32_t(now - uint32_t(klass->fLastTick));
    klass->fLastTick = int32_t(now);
    return elapsed;
}

// A delay near the least integer stays due instead of wrapping round to a
// wait of weeks, which, first in the list, would also be everyone's wait.
void CountDown(TDOMTimer* timer, int32_t elapsed)
{
    const int64_t left = int64_t(timer->fTimeLeft) - elapsed;
    timer->fTimeLeft = left < INT_MIN ? INT_MIN : left > INT_MAX ? INT_MAX : int32_t(left);
}

void TimerDone(TPageScriptContext*, TJSThread*, void* data, TPageThread* thread, int32_t)
{
    auto* timer = static_cast<TDOMTimer*>(data);
    TOVA_ASSERT_MSG(timer->fPageThread == thread, "entry->fPageThread == thread");
    timer->fPageThread = nullptr;
    timer->fFlag |= TOVA_DOM_TIMER_DONE;
    // The code may have written into another pane (a frame's parent), which
    // this round has stepped already; the next round lays it out and shows it.
    const TBrowserPane* pane = timer->fBind ? timer->fBind->fSelfPane : nullptr;
    if (TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr)
        browser->fBrowserFlag |= TOVA_BROWSER_RUN_AGAIN;
}

// A state that runs the timer's code: its function called with the
// arguments after the delay, or its text compiled; nil when none can be made.
TJSThread* CodeState(TDOMTimer* timer)
{
    TPageScriptContext* context = timer->fContext;
    if (!context->fEngine || !context->fJSContext)
        return nullptr;
    if (timer->fFlag & TOVA_DOM_TIMER_STRING) {
        const char* text = TJSList_Lock(timer->fCode);
        const int32_t length = TJSList_Length(timer->fCode);
        // The compile may move the engine's blocks: the text goes as a copy.
        char* copy;
        {
            TovaMemoryFromScope from(TOVA_MEMFROM_TDOMBIND);
            copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
        }
        if (copy)
            tova_memcpy(copy, text, length);
        TJSString_Unlock(timer->fCode);
        if (!copy)
            return nullptr;
        TJSThread* state = TPageDepot_ScriptCompile(context, copy, length, context->fJSContext->fCharSet, 1);
        tova_std_memory_free(copy);
        return state;
    }
    const int32_t count = TLinearArray_Length(&timer->fArgs);
    if (count < 1)
        return nullptr;
    TJSValue function;
    TLinearArray_GetItem(&timer->fArgs, 0, &function);
    if (function.fKind != JS_PRM_OBJECT)
        return nullptr;
    const int32_t argc = count > 2 ? count - 2 : 0;
    TJSValue* args = nullptr;
    if (argc > 0) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TDOMBIND);
        args = static_cast<TJSValue*>(tova_std_memory_alloc(int32_t(sizeof(TJSValue)) * argc));
        if (!args)
            return nullptr;
        for (int32_t i = 0; i < argc; ++i)
            TLinearArray_GetItem(&timer->fArgs, i + 2, &args[i]);
    }
    TJSThread* state = TJSThread_New(context->fEngine, context->fJSContext);
    bool ok = state && TJSThread_Start(state) && TJSThread_CallFunction(state, 0, TJSObject(function.fWord1), args, argc);
    if (args)
        tova_std_memory_free(args);
    if (state && !ok) {
        TJSThread_Finalize(state);
        state = nullptr;
    }
    return state;
}

void ReArm(TDOMBindClass* klass, TDOMTimer* timer)
{
    timer->fRunning = 0;
    timer->fTimeLeft = timer->fPeriod;
    Unchain(klass, timer);
    SortIn(klass, timer);
}

// The binding of the window a timer method was asked of (a frame's timer
// runs there), not the calling script's; nil for a receiver that is no
// window of the class.
TDOMBind* WindowBinding(TJSThread* thr, TJSValue* self, TDOMBindClass* klass)
{
    const TJSObject window = TDOMObj_Self(self);
    return klass && window && TDOMObj_IsValidDOMObj(thr->fClass, window)
               ? TDOMBind_BindingOfWindow(klass, TDOMObj_GetWindowPix(thr->fClass, window))
               : nullptr;
}

// Adds the filled entry (a tank block): its id from the class's counter.
void AddTimer(TDOMBindClass* klass, TDOMTimer* timer)
{
    timer->fPageThread = nullptr;
    timer->fRunning = 0;
    timer->fId = ++klass->fTimerCounter;
    if (!klass->fTimerList)
        klass->fLastTick = int32_t(tovaGetTickCountPeer());
    ++klass->fTimerCount;
    SortIn(klass, timer);
}

}  // namespace

int32_t TDOMBind_SetTimer(TJSThread* thr, TJSValue* self, TJSRegArray* regs, tova_bool repeating)
{
    TDOMBind* bind = TDOMBind_OfThread(thr);
    if (TJSBuiltin_Argc(thr) < 2) {
        TDOMBind_TooFewArguments(bind, self, "setInterval(), setTimeout()");
        return TJSThread_ResultUndefined(thr) ? 0 : -1;
    }
    TJSValue code;
    TJSBuiltin_Arg(thr, regs, 0, &code);
    const bool function = TJSValue_ToFunctionObject(&code) != 0;
    TJSValue text;
    TJSValue_SetUndefined(&text);
    if (!function && !TJSBuiltin_ArgString(thr, regs, 0, &text))
        return TJSBuiltin_Pending(thr);
    int32_t delay = 0;
    if (!TJSBuiltin_IntegerArg(thr, regs, 1, &delay)) {
        TJSValue_Release(&text);
        return TJSBuiltin_Pending(thr);
    }
    TDOMBindClass* klass = bind ? bind->fClass : nullptr;
    bind = WindowBinding(thr, self, klass);
    if (!bind || !bind->fOwner) {
        TJSValue_Release(&text);
        return TJSThread_ResultUndefined(thr) ? 0 : -1;
    }
    TDOMTimer* timer;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TDOMBIND);
        timer = static_cast<TDOMTimer*>(tova_std_memory_zeroalloc(int32_t(sizeof(TDOMTimer))));
    }
    if (!timer || !TLinearArray_Initialize(&timer->fArgs, int32_t(sizeof(TJSValue)), 0)) {
        if (timer)
            tova_std_memory_free(timer);
        TJSValue_Release(&text);
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    timer->fBind = bind;
    timer->fContext = static_cast<TPageScriptContext*>(bind->fOwner);
    timer->fTimeLeft = timer->fPeriod = delay;
    timer->fFlag = repeating ? TOVA_DOM_TIMER_REPEAT : TOVA_DOM_TIMER_ONESHOT;
    if (function) {
        timer->fFlag |= TOVA_DOM_TIMER_FUNCTION;
        if (!DOM_ValueArray_AppendArgs(thr, &timer->fArgs, regs, 0)) {
            DOM_ValueArray_Release(thr->fClass, &timer->fArgs);
            tova_std_memory_free(timer);
            return -1;
        }
    } else {
        TLinearArray_Finalize(&timer->fArgs);
        timer->fFlag |= TOVA_DOM_TIMER_STRING;
        // The string value's reference becomes the timer's.
        timer->fCode = TJSString(text.fWord1);
    }
    AddTimer(klass, timer);
    return TJSThread_ResultInt(thr, timer->fId) ? 0 : -1;
}

int32_t TDOMBind_ClearTimer(TJSThread* thr, TJSValue* self, TJSRegArray* regs)
{
    TDOMBind* bind = TDOMBind_OfThread(thr);
    if (TJSBuiltin_Argc(thr) < 1) {
        TDOMBind_TooFewArguments(bind, self, "clearInterval(), clearTimeout()");
        return TJSThread_ResultUndefined(thr) ? 0 : -1;
    }
    int32_t id = 0;
    if (!TJSBuiltin_IntegerArg(thr, regs, 0, &id))
        return TJSBuiltin_Pending(thr);
    TDOMBindClass* klass = bind ? bind->fClass : nullptr;
    // Only a timer of the window asked: another page's (a frame of another
    // site's) is no one else's to stop, however its id is guessed.
    const TDOMBind* owner = WindowBinding(thr, self, klass);
    for (TDOMTimer* timer = owner ? klass->fTimerList : nullptr; timer; timer = timer->fNext) {
        if (timer->fId != id || timer->fBind != owner)
            continue;
        // Only code under way finishes first; a thread still queued behind
        // another script (the page's own, or a timer's waiting in a dialog)
        // would otherwise run a timer the page has cleared.
        if (timer->fRunning && timer->fPageThread && timer->fPageThread->fState == TOVA_PAGETHREAD_RUNNING)
            timer->fFlag |= TOVA_DOM_TIMER_CLEARED;
        else
            RemoveTimer(klass, timer, false);
        break;
    }
    return TJSThread_ResultUndefined(thr) ? 0 : -1;
}

int32_t TDOMBindClass_FireTimers(TDOMBindClass* klass)
{
    if (!klass || !klass->fTimerList)
        return INT_MAX;
    const int32_t elapsed = Elapsed(klass);
    TDOMTimer* due = nullptr;
    for (TDOMTimer* timer = klass->fTimerList; timer; timer = timer->fNext) {
        if (Suspended(timer) || timer->fRunning || (timer->fFlag & TOVA_DOM_TIMER_CLEARED))
            continue;
        CountDown(timer, elapsed);
        // The first due one fires, so that timers of one delay fire in the
        // order they were set.
        if (timer->fTimeLeft < 0 && !due)
            due = timer;
    }
    if (!due)
        return INT_MAX;
    TOVA_ASSERT_MSG(due->fPageThread == nullptr, "entry->fPageThread == tova_pix_nil");
    TJSThread* state = CodeState(due);
    if (state) {
        TPageThread* thread = nullptr;
        if (TPageDepot_RunTimerScript(due->fContext, state, due, TimerDone, nullptr, &thread) == TOVA_E_OK)
            due->fPageThread = thread;
        else
            TPageDepot_ScriptDisposeThread(due->fContext, state);
    }
    if (due->fPageThread)
        due->fRunning = 1;
    else if (due->fFlag & TOVA_DOM_TIMER_REPEAT)
        ReArm(klass, due);
    else
        RemoveTimer(klass, due, false);
    return INT_MAX;
}

int32_t TDOMBindClass_TimerWait(TDOMBindClass* klass)
{
    if (!klass || !klass->fTimerList)
        return INT_MAX;
    const int32_t elapsed = Elapsed(klass);
    TDOMTimer* finished = nullptr;
    for (TDOMTimer* timer = klass->fTimerList; timer; timer = timer->fNext) {
        if (Suspended(timer))
            continue;
        if (!timer->fRunning) {
            if (timer->fFlag & TOVA_DOM_TIMER_CLEARED) {
                RemoveTimer(klass, timer, true);
                break;
            }
            CountDown(timer, elapsed);
        } else if ((timer->fFlag & TOVA_DOM_TIMER_DONE) && !finished) {
            finished = timer;
        }
    }
    if (finished) {
        TOVA_ASSERT_MSG(finished->fPageThread == nullptr, "entry->fPageThread == tova_pix_nil");
        finished->fFlag &= uint16_t(~TOVA_DOM_TIMER_DONE);
        // A timer cleared while it ran is released here; the entry goes on
        // the next call.
        if ((finished->fFlag & TOVA_DOM_TIMER_REPEAT) && !(finished->fFlag & TOVA_DOM_TIMER_CLEARED)) {
            ReArm(klass, finished);
        } else if (finished->fFlag & TOVA_DOM_TIMER_CLEARED) {
            finished->fRunning = 0;
            ReleaseCode(finished);
            finished->fFlag &= uint16_t(~(TOVA_DOM_TIMER_FUNCTION | TOVA_DOM_TIMER_STRING));
        } else {
            RemoveTimer(klass, finished, false);
        }
    }
    // A running timer waits for its thread, whose slices wake the loop.
    for (const TDOMTimer* timer = klass->fTimerList; timer; timer = timer->fNext) {
        if (timer->fRunning || Suspended(timer))
            continue;
        return timer->fTimeLeft > 0 ? timer->fTimeLeft : 0;
    }
    return INT_MAX;
}

void TDOMBindClass_RemoveTimers(TDOMBindClass* klass, TDOMBind* bind)
{
    if (!klass)
        return;
    for (TDOMTimer* timer = klass->fTimerList; timer;) {
        TDOMTimer* next = timer->fNext;
        if (timer->fBind == bind)
            RemoveTimer(klass, timer, false);
        timer = next;
    }
}
