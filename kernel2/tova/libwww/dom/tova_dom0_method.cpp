/*
 * Carries out the level-0 methods that scripts call on windows, locations, histories and their
 * neighbours: loading, timers, dialogs, history moves, scrolling and opening windows.
 * DOM0_LookupMethod hands out records from constant tables that tie a name to its handler; the
 * handler finds binding and pane from self and leaves its result in the calling state. Timers and
 * dialog records hang in chains off the binding class's settings, shared by the bindings of that
 * class. Timers advance only inside TDOMBind_TimerStep. A dialog or open() takes two calls: the
 * first posts the request and breaks the state, TDOMBind_DialogAnswered stores the answer, and the
 * repeated call turns it into the result.
 */
#include "tova/libwww/dom/tova_dom0_method.h"

#include <array>
#include <climits>
#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/token/tova_token.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/dom/tova_dom0_neighbours.h"
#include "tova/libwww/dom/tova_dom_event.h"

namespace tova2 {

namespace {

TJSClass* Engine(TJSThread* state) { return state->fClass; }
// Object 0 stands for "no object": a nil self, or a self whose value is of another kind. The
// helpers below test for it before they ask the engine.
TJSObject SelfObj(const TJSValue* self) { return self && self->fKind == JS_PRM_OBJECT ? TJSObject(self->fWord1) : 0; }
// The receiver's own binding comes first, so a method called on another page's window works on
// that page. Only a call without a bound object falls back to the binding of the running state.
// The two can differ, which is why the loading code asks TDOMBind_OfState separately for the
// caller.
TDOMBind* BindOf(TJSThread* state, const TJSValue* self)
{
    TDOMBind* bind = SelfObj(self) ? TDOMObj_GetBind(Engine(state), SelfObj(self)) : nullptr;
    return bind ? bind : TDOMBind_OfState(state);
}
// There is no fallback to the caller's pane here, unlike BindOf: without an object in self the
// answer is nil and the handlers have to cope with it.
TDOMPane* PaneOf(TJSThread* state, const TJSValue* self)
{
    return SelfObj(self) ? TDOMObj_GetPane(Engine(state), SelfObj(self)) : nullptr;
}
// Each link may be missing, the pane, its browser or the browser's window, and all three cases
// give nil.
TDOMBrowserWindow* WindowOf(const TDOMPane* pane) { return pane && pane->fBrowser ? pane->fBrowser->fWindow : nullptr; }
TDOMClassSettings* SettingsOf(const TDOMBind* bind) { return bind ? bind->fClass->fSettings : nullptr; }

int32_t Argc(TJSThread* state) { return TJSBuiltin_Argc(state); }
TJSValue Arg(TJSThread* state, TJSRegArray* regs, int32_t i)
{
    TJSValue v;
    TJSBuiltin_Arg(state, regs, i, &v);
    return v;
}

// A missing argument reads as 0, so scrollTo(5) goes to x 5, y 0.
int32_t ArgInt(TJSThread* state, TJSRegArray* regs, int32_t i)
{
    if (i >= Argc(state))
        return 0;
    const TJSValue v = Arg(state, regs, i);
    return TJSValue_ToInt32(&v, state->fContext);
}

void Report(TDOMBind* bind, const TJSValue* self, int32_t level, const char* text)
{
    TDOMBind_Message(bind, level, SelfObj(self), text);
}

// Answers the state's memory error when memory ran out, else no value.
int32_t Done(TJSThread* state)
{
    // An undefined result must not cover a pending error. This lets handlers call steps that may
    // run out of memory, such as TDOMBind_LoadURL, ignore their answer and simply end with Done.
    if (!TJSThread_HasError(state))
        TJSThread_ResultUndefined(state);
    return 0;
}

}  // namespace

// ---- Request origins -----------------------------------------------------------------------------
int32_t TDOMBind_RequestOrigin(TJSThread* state, TJSObject, uint32_t* out_mask)
{
    // Finds out what kind of code is running in the state: a timer, an event handler, a
    // "javascript:" URL or, when none of these fits, the page itself. The mask is cleared first,
    // so the paths that have nothing to add leave it 0.
    if (out_mask)
        *out_mask = 0;
    TDOMBind* bind = TDOMBind_OfState(state);
    if (!bind)
        return TOVA_DOM_ORIGIN_NONE;
    // Each started timer owns its state, so comparing the pointers is enough. A timer that is not
    // running has a nil fEngine and cannot match.
    if (const TDOMClassSettings* settings = SettingsOf(bind))
        for (const TDOMTimer* t = settings->fTimers; t; t = t->fNext)
            if (t->fEngine == state)
                return TOVA_DOM_ORIGIN_TIMER;
    if (const TDOMPane* pane = bind->fSelfPane) {
        // The chain leads from the innermost dispatch outwards through fOuter. Dispatches of other
        // states are passed over, and the first one run by this state decides.
        for (const TDOMDispatch* d = pane->fDispatch; d; d = d->fOuter) {
            if (d->fState != state)
                continue;
            TDOMBind* owner = nullptr;
            TDOMEventRecord* record = nullptr;
            // The value is the event type's index in kTDOMEventTypes: a record pointing at
            // kTDOMEventTypes + 9 gives 9. Without a peekable event object or a type it stays 0,
            // and the origin is still a handler.
            if (out_mask && ScriptEngine_DOMEventObjPeekValue(Engine(state), d->fEvent, &owner, &record) &&
                record->fEvent.fType)
                *out_mask = uint32_t(record->fEvent.fType - kTDOMEventTypes);
            return TOVA_DOM_ORIGIN_HANDLER;
        }
    }
    // A "javascript:" URL's script runs as a queued event of its own.
    if (TDOMPane* pane = bind->fSelfPane; pane && pane->fBrowser && pane->fBrowser->fFindScriptEvent) {
        int32_t type = -1;
        TDOMPageScriptWords script{};
        if (pane->fBrowser->fFindScriptEvent(pane, state, 1u << TOVA_DOM_EVENT_SCRIPT_SCHEME, &type, &script) &&
            type == TOVA_DOM_EVENT_SCRIPT_SCHEME && script.fType == TOVA_PAGESCRIPT_SCHEME) {
            if (script.fNoRequest)
                return TOVA_DOM_ORIGIN_SCRIPT_URL;
            // Takes the ten bits 14 to 23 of the request word: 0x48000 >> 14 is 0x12, so the mask
            // is 18.
            if (out_mask)
                *out_mask = (script.fRequestWord >> 14) & 0x3FF;
            return TOVA_DOM_ORIGIN_SCRIPT_URL_EVENTS;
        }
    }
    return TOVA_DOM_ORIGIN_PAGE;
}

// ---- Loading ------------------------------------------------------------------------------------
namespace {

// Callers get a usable pointer in every case; without a binding or a scheme table of its own class
// the empty static one serves.
const URLSchemeInfo* SchemesOf(const TDOMBind* bind)
{
    static const URLSchemeInfo kBuiltIn{nullptr, tova_pix_nil, 0, 0};
    return bind && bind->fClass->fSchemes ? bind->fClass->fSchemes : &kBuiltIn;
}

// The text resolved against the base into a new block; nil when it does not
// resolve (*out_nomem when memory ran out).
char* Resolve(TJSThread* state, TDOMBind* bind, const TDOMPane* caller, const char* base, const char* text,
              int32_t length, bool* out_nomem)
{
    *out_nomem = false;
    // A nil base is allowed and stays a nil handle. A base that was given but could not be copied
    // also gives a nil handle, so the next step tests both to report it as memory failure instead
    // of resolving without a base.
    const TURLString base_url = base ? FixedString_NewCS(base) : tova_handle_nil;
    TURLString resolved = tova_handle_nil;
    // The script's text is in the context's set; the query goes out in the
    // calling document's.
    const int32_t doc_charset = caller && caller->fOutline ? caller->fOutline->fCharSet : -1;
    const int32_t result =
        base && !base_url ? TOVA_E_NOMEM
                          : WWWUtil_ResolveURLForDoc(base_url, text, length, state->fContext->fCharSet, doc_charset,
                                                     SchemesOf(bind), &resolved, nullptr);
    // The base string is needed for the resolve alone and is released before the result is looked
    // at, so that the early return below does not lose it.
    if (base_url)
        TFixedString_Delete(base_url);
    if (result != TOVA_E_OK) {
        *out_nomem = result == TOVA_E_NOMEM;
        return nullptr;
    }
    const int32_t n = TFixedString_Length(resolved);
    // The block belongs to the caller, who frees it with tova_std_memory_free. It has one byte
    // more than the text for the terminator set below.
    auto* copy = static_cast<char*>(tova_std_memory_alloc(n + 1));
    if (copy) {
        tova_format_fixed_string(copy, resolved);
        copy[n] = 0;
    } else
        *out_nomem = true;
    TFixedString_Delete(resolved);
    return copy;
}

// An explicit base of the page wins over the page's URL; nil when there is no pane.
const char* BaseOf(const TDOMPane* pane) { return !pane ? nullptr : pane->fBase ? pane->fBase : pane->fURL; }

}  // namespace

// The common way to load a URL for a script. The text is resolved against base, the origin is
// worked out, and the request goes to the browser. Returns 1 when the request was taken and 0
// otherwise. Of the failures before posting, only lack of memory leaves an error in the state; a
// text that does not resolve is dropped silently.
int32_t TDOMBind_LoadURL(TJSThread* state, TJSObject object, TDOMPane* pane, TDOMPane* self_pane, const char* base,
                         uint32_t flags, const char* text, int32_t length)
{
    TDOMBind* bind = TDOMBind_OfState(state);
    bool nomem = false;
    char* url = Resolve(state, bind, self_pane, base, text, length, &nomem);
    if (!url) {
        if (nomem)
            TJSThread_SetMemoryError(state);
        return 0;
    }
    uint32_t mask = 0;
    const int32_t origin = TDOMBind_RequestOrigin(state, object, &mask);
    TDOMBrowserWindow* window = WindowOf(pane);
    // The referrer is the URL of the calling page, not that of the pane being loaded, and nil when
    // the caller has no pane.
    const char* referrer = self_pane ? self_pane->fURL : nullptr;
    // A window flagged as in place loads directly and gets no origin or mask; otherwise, and also
    // with no window, the load goes out as a browser command. Both paths add the script flag to
    // the caller's flags.
    const tova_bool posted =
        window && (window->fFlags & TOVA_DOM_WINDOW_IN_PLACE)
            ? TBrowserPane_LoadInPlace(window, pane, url, flags | TOVA_DOM_LOAD_SCRIPT, referrer)
            : TBrowser_CommandLoad(window, pane, self_pane, url, flags | TOVA_DOM_LOAD_SCRIPT, referrer, origin, mask);
    // url stays this function's own block whether or not the request was taken.
    tova_std_memory_free(url);
    return posted ? 1 : 0;
}

// Serves a value assigned to a location. A relative text is resolved against the calling page's
// base, and against the target pane's only when the caller has no pane. Returns 0 if the text
// cannot be copied, with the memory error already set.
int32_t TDOMUtil_NavigatePane(TJSThread* state, TJSObject object, TDOMPane* pane, const TDOMValue* value)
{
    char* text = TDOMUtil_TextCopy(state, value);
    if (!text)
        return 0;
    TDOMBind* bind = TDOMBind_OfState(state);
    TDOMPane* self = bind ? bind->fSelfPane : nullptr;
    const int32_t loaded =
        TDOMBind_LoadURL(state, object, pane, self, BaseOf(self ? self : pane), 0, text, int32_t(std::strlen(text)));
    tova_std_memory_free(text);
    return loaded;
}

// ---- Timers ------------------------------------------------------------------------------------
namespace {

// Works on the link that points to the record, so the head needs no case of its own. A timer that
// is not in the chain is left untouched.
void Unchain(TDOMClassSettings* settings, TDOMTimer* timer)
{
    for (TDOMTimer** link = &settings->fTimers; *link; link = &(*link)->fNext) {
        if (*link == timer) {
            *link = timer->fNext;
            timer->fNext = nullptr;
            return;
        }
    }
}

// Behind the last record whose remaining time is smaller (so before those of
// an equal time); first when there is none.
void SortIn(TDOMClassSettings* settings, TDOMTimer* timer)
{
    // Scans the whole chain instead of stopping at the first larger record, because records of
    // frozen pages do not count down and the order can drift. With 50 (frozen) and 60 in the
    // chain, 30 ticks later it reads 50, 30; a new 40 goes behind the 30, the last smaller one.
    TDOMTimer** link = &settings->fTimers;
    for (TDOMTimer** at = &settings->fTimers; *at; at = &(*at)->fNext)
        if ((*at)->fRemaining < timer->fRemaining)
            link = &(*at)->fNext;
    timer->fNext = *link;
    *link = timer;
}

// Gives back everything a timer holds: its place in the chain, its state, the lock on its function
// or its reference to the text, and the record itself. The pointer is dead afterwards, so loops
// must read fNext before the call or stop after it.
void FreeTimer(TDOMBindClass* klass, TDOMTimer* timer)
{
    TDOMClassSettings* settings = klass->fSettings;
    Unchain(settings, timer);
    if (timer->fEngine) {
        // Must come before the state is finalized: a dialog record opened by this state points to
        // it, and would otherwise keep blocking the page's dialogs for a state that is gone.
        TDOMBind_AbandonDialogOf(timer->fBind, timer->fEngine);
        TJSThread_Finalize(timer->fEngine);
    }
    if (timer->fFunction)
        TJSObject_AddGCLock(klass->fEngine, timer->fFunction, -1);
    if (timer->fText)
        TJSString_Release(timer->fText, -1);
    tova_std_memory_free(timer);
    --settings->fTimerCount;
}

// While its page is frozen, TDOMBind_TimerStep passes a timer over. The remaining time stands
// still, so the delay goes on from where it stopped.
bool Frozen(const TDOMTimer* timer)
{
    const TDOMPane* pane = timer->fBind->fSelfPane;
    return pane && (pane->fFlags & TOVA_DOM_PANE_FROZEN);
}

// The timer's code as a new state of the page; nil when it cannot start.
TJSThread* StartTimer(TDOMBindClass* klass, TDOMTimer* timer)
{
    // Each run gets a fresh state in the page's context. It is only set going here;
    // TDOMBind_TimerStep notices later that it is no longer active.
    TJSThread* state = TJSThread_New(klass->fEngine, timer->fBind->fContext);
    if (!state)
        return nullptr;
    bool ok = TJSThread_Start(state);
    if (ok && timer->fFunction) {
        ok = TJSThread_CallFunction(state, 0, timer->fFunction);
    } else if (ok) {
        // The text is compiled as eval code at each run, so an interval with a text compiles it
        // again every time. The string's characters stay locked just for the compilation.
        const TJSObject code = TJSFunction_Compile(state, TOVA_JSGC_GEN_TEMPORARY, 0, TJSList_Lock(timer->fText),
                                                   TJSList_Length(timer->fText), 1, JS_CODETYPE_EVAL);
        TJSString_Unlock(timer->fText);
        ok = code && TJSThread_CallFunction(state, 0, code);
        // One lock on the compiled code is given up whether or not the call could be set up, since
        // nothing here refers to the code again.
        if (code)
            TJSObject_AddGCLock(klass->fEngine, code, -1);
    }
    // A state that could not be set up is finalized here, so the caller gets either a started
    // state or nil and has nothing to tidy up.
    if (!ok) {
        TJSThread_Finalize(state);
        return nullptr;
    }
    return state;
}

// Shared by setTimeout() and setInterval(). Only the first two arguments are read, code and delay;
// further ones are not passed on to the function. The timer belongs to the receiver's binding, so
// the code runs in that page even if another page set it.
int32_t SetTimer(TJSThread* state, TJSValue* self, TJSRegArray* regs, bool repeating)
{
    TDOMBind* bind = BindOf(state, self);
    if (Argc(state) < 2) {
        Report(bind, self, TOVA_DOM_MSG_FEW_ARGUMENTS, "setInterval(), setTimeout()");
        return Done(state);
    }
    TDOMClassSettings* settings = SettingsOf(bind);
    const TDOMPane* pane = bind ? bind->fSelfPane : nullptr;
    // Only a binding that is its page's script engine runs timers.
    if (!settings || !pane || !pane->fHasScriptEngine || pane->fBind != bind)
        return Done(state);
    const TJSValue code = Arg(state, regs, 0);
    const TJSValue delay = Arg(state, regs, 1);
    auto* timer = static_cast<TDOMTimer*>(tova_std_memory_zeroalloc(int32_t(sizeof(TDOMTimer))));
    if (!timer) {
        TJSThread_SetMemoryError(state);
        return 0;
    }
    timer->fBind = bind;
    // A function is kept by a GC lock and everything else as text, so exactly one of fFunction and
    // fText is set. StartTimer chooses by that, and FreeTimer gives back whichever is there.
    if (const TJSObject function = TJSValue_ToFunctionObject(&code)) {
        timer->fFunction = function;
        TJSObject_AddGCLock(Engine(state), function, 1);
        timer->fFlags = TOVA_DOM_TIMER_FUNCTION;
    } else {
        timer->fText = TJSValue_ToString(&code);
        if (!timer->fText) {
            // A plain free is enough, as the record is not yet chained or counted and holds no
            // other reference.
            tova_std_memory_free(timer);
            TJSThread_SetMemoryError(state);
            return 0;
        }
        timer->fFlags = TOVA_DOM_TIMER_TEXT;
    }
    timer->fFlags |= repeating ? TOVA_DOM_TIMER_REPEAT : TOVA_DOM_TIMER_ONCE;
    // The interval is kept beside the countdown so that a repeating timer can be wound up again. A
    // zero or negative delay is not refused and simply falls due early.
    timer->fRemaining = timer->fInterval = TJSValue_ToInt32(&delay, state->fContext);
    timer->fId = settings->fNextTimerId++;
    // With an empty chain the clock was not being kept, so it starts now. Otherwise the first step
    // would charge this timer for all the time since the last timer went away.
    if (!settings->fTimers)
        settings->fLastTick = tovaGetTickCountPeer();
    ++settings->fTimerCount;
    SortIn(settings, timer);
    TJSThread_ResultInt(state, timer->fId);
    return 0;
}

int32_t ClearTimer(TJSThread* state, TJSValue* self, TJSRegArray* regs)
{
    TDOMBind* bind = BindOf(state, self);
    if (Argc(state) < 1) {
        Report(bind, self, TOVA_DOM_MSG_FEW_ARGUMENTS, "clearInterval(), clearTimeout()");
        return Done(state);
    }
    // Timeouts and intervals draw their ids from the same counter, so one search serves both clear
    // methods. An id that is not found is ignored.
    const int32_t id = ArgInt(state, regs, 0);
    TDOMClassSettings* settings = SettingsOf(bind);
    for (TDOMTimer* t = settings ? settings->fTimers : nullptr; t; t = t->fNext) {
        if (t->fId != id)
            continue;
        // A running timer may be the very one making this call, and freeing it would finalize the
        // state under its own feet. It is only marked; TDOMBind_TimerStep frees it once its state
        // has ended, even if it repeats.
        if (t->fRunning)
            t->fFlags |= TOVA_DOM_TIMER_CANCELLED;
        else
            FreeTimer(bind->fClass, t);
        // The record may just have been freed, so the loop must not go on to read its fNext.
        break;
    }
    return Done(state);
}

}  // namespace

// Moves all timers on by the time since the last step, starts at most one that is due and finishes
// at most one whose state has ended. Returns the ticks until the head of the chain falls due, 0
// when that is already past, or INT32_MAX when there are no timers.
int32_t TDOMBind_TimerStep(TDOMBindClass* klass)
{
    TDOMClassSettings* settings = klass ? klass->fSettings : nullptr;
    if (!settings || !settings->fTimers)
        return INT32_MAX;
    const uint32_t now = tovaGetTickCountPeer();
    // The unsigned difference survives a wrap of the tick counter: from 0xFFFFFFFB to 5 gives 10.
    const int32_t elapsed = int32_t(now - settings->fLastTick);
    settings->fLastTick = now;
    // From the far end towards the nearest: the nearest due record wins.
    TDOMTimer* due = nullptr;
    TDOMTimer* finished = nullptr;
    // The chain has forward links only, so each round walks from the head to the record just
    // before stop, then makes that record the new stop. The loop ends when the head itself has
    // been handled.
    for (TDOMTimer* stop = nullptr; stop != settings->fTimers;) {
        TDOMTimer* t = settings->fTimers;
        while (t->fNext != stop)
            t = t->fNext;
        stop = t;
        // stop has already moved on, so skipping a frozen record still brings the loop nearer to
        // the head.
        if (Frozen(t))
            continue;
        if (!t->fRunning) {
            if (t->fFlags & TOVA_DOM_TIMER_CANCELLED) {
                FreeTimer(klass, t);
                due = finished = nullptr;
                break;
            }
            // A timer is due below zero, not at zero. With a delay of 100 it still waits after 100
            // ticks and is started by a step that finds 101 gone.
            t->fRemaining -= elapsed;
            if (t->fRemaining < 0)
                due = t;
        } else if (t->fEngine && !TJSThread_IsActive(t->fEngine)) {
            // The state's code has come to its end. A state that is broken off in a dialog must
            // still count as active, or its timer would be finished here.
            finished = t;
        }
    }
    // Later rounds overwrite due, so this is the due record nearest to the head. Other due records
    // keep their negative time and get their turn in later steps.
    if (due) {
        if (TJSThread* state = StartTimer(klass, due)) {
            due->fEngine = state;
            due->fRunning = 1;
        } else if (!finished) {
            // A timer that cannot start is treated as one that has run: a timeout is freed, an
            // interval waits for its next turn. If another timer is already being finished, this
            // one stays due and is tried again in the next step.
            finished = due;
        }
    }
    if (finished) {
        // An interval is wound up from the end of its run, so periods missed during a long run are
        // not made up, and two runs of the same timer do not overlap.
        if ((finished->fFlags & TOVA_DOM_TIMER_REPEAT) && !(finished->fFlags & TOVA_DOM_TIMER_CANCELLED)) {
            if (finished->fEngine)
                TJSThread_Finalize(finished->fEngine);
            finished->fEngine = nullptr;
            finished->fRunning = 0;
            finished->fRemaining = finished->fInterval;
            // The new remaining time calls for a new place, so the record leaves the chain before
            // it is sorted in again.
            Unchain(settings, finished);
            SortIn(settings, finished);
        } else {
            FreeTimer(klass, finished);
        }
    }
    if (!settings->fTimers)
        return INT32_MAX;
    // A running record keeps its negative time. As long as it heads the chain the answer is 0.
    return settings->fTimers->fRemaining < 1 ? 0 : settings->fTimers->fRemaining;
}

// Removes the timers of one page, running ones included, and leaves those of other pages alone.
// Since it finalizes their states, it must not be reached from code that one of them is running.
void TDOMBind_RemoveTimers(TDOMBindClass* klass, TDOMBind* bind)
{
    TDOMClassSettings* settings = klass ? klass->fSettings : nullptr;
    for (TDOMTimer* t = settings ? settings->fTimers : nullptr; t;) {
        // Read before the record may be freed.
        TDOMTimer* next = t->fNext;
        if (t->fBind == bind)
            FreeTimer(klass, t);
        t = next;
    }
}

// ---- Dialogs -------------------------------------------------------------------------------------
namespace {

// Finds the dialog record of a page. The callers let a second request wait while one is there, so
// the first match is the one that counts.
TDOMDialogParam* DialogOf(const TDOMBind* bind)
{
    const TDOMClassSettings* settings = SettingsOf(bind);
    for (TDOMDialogParam* p = settings ? settings->fDialogs : nullptr; p; p = p->fNext)
        if (p->fBind == bind)
            return p;
    return nullptr;
}

// Unlinks and frees a record. The param must come from this binding's DialogOf, since the settings
// are used without a test.
void DropDialog(TDOMBind* bind, TDOMDialogParam* param)
{
    TDOMClassSettings* settings = SettingsOf(bind);
    for (TDOMDialogParam** link = &settings->fDialogs; *link; link = &(*link)->fNext) {
        if (*link == param) {
            *link = param->fNext;
            break;
        }
    }
    // Only a prompt's answer is a reference that needs releasing. For the other kinds the word is
    // a truth value, a pane the record does not own, or 0.
    if (param->fKind == TOVA_DOM_DIALOG_PROMPT && param->fAnswer)
        TJSString_Release(TJSString(param->fAnswer), -1);
    tova_std_memory_free(param);
}

// The new record starts as waiting with answer 0, and remembers the calling state, because only
// that state may collect the answer.
bool AddDialog(TDOMBind* bind, TJSThread* state, int32_t kind)
{
    auto* param = static_cast<TDOMDialogParam*>(tova_std_memory_zeroalloc(int32_t(sizeof(TDOMDialogParam))));
    if (!param)
        return false;
    TDOMClassSettings* settings = SettingsOf(bind);
    *param = TDOMDialogParam{bind, kind, TOVA_DOM_DIALOG_WAITING, state, 0, settings->fDialogs};
    settings->fDialogs = param;
    return true;
}

// Another state's dialog, or one still waiting for the user: the call waits.
bool MustWait(const TDOMDialogParam* param, const TJSThread* state)
{
    // No record means no waiting. An answered record still holds up other states of the page until
    // the one that asked has collected its answer.
    return param && ((param->fFlags & TOVA_DOM_DIALOG_WAITING) || param->fState != state);
}

// Runs once to post the dialog and again to collect the answer. Which of the two it is depends
// only on the page's dialog record: none means ask, an answered one of this state means return the
// result.
int32_t Dialog(TJSThread* state, TJSValue* self, TJSRegArray* regs, int32_t kind)
{
    TDOMBind* bind = BindOf(state, self);
    TDOMDialogParam* param = DialogOf(bind);
    if (MustWait(param, state)) {
        // No result is set; the state breaks off, and the call has to be made again later.
        TJSThread_RequestBreak(state);
        return 0;
    }
    if (param) {
        // The answer becomes the result before the record is dropped, since DropDialog releases a
        // prompt's string. A prompt with answer 0 was cancelled and gives null, which a script can
        // tell from an empty text.
        const intptr_t answer = param->fAnswer;
        if (kind == TOVA_DOM_DIALOG_CONFIRM)
            TJSThread_ResultBool(state, answer != 0);
        else if (kind == TOVA_DOM_DIALOG_PROMPT && answer)
            TJSThread_ResultString(state, TJSString(answer));
        else if (kind == TOVA_DOM_DIALOG_PROMPT)
            TJSThread_ResultNull(state);
        else
            TJSThread_ResultUndefined(state);
        DropDialog(bind, param);
        return 0;
    }
    if (Argc(state) < 1) {
        Report(bind, self, TOVA_DOM_MSG_FEW_ARGUMENTS, kind == TOVA_DOM_DIALOG_ALERT     ? "alert()"
                                                       : kind == TOVA_DOM_DIALOG_CONFIRM ? "confirm()"
                                                                                         : "prompt()");
        // Without a message nobody is asked: confirm() answers true here and the other two
        // undefined.
        if (kind == TOVA_DOM_DIALOG_CONFIRM)
            TJSThread_ResultBool(state, true);
        else
            TJSThread_ResultUndefined(state);
        return 0;
    }
    const TJSValue message_value = Arg(state, regs, 0);
    char* message = TDOMUtil_TextCopy(state, &message_value);
    char* default_text = nullptr;
    if (message && kind == TOVA_DOM_DIALOG_PROMPT) {
        TJSValue d;
        TJSValue_SetString(&d, 0, 0);
        const TJSValue given = Argc(state) > 1 ? Arg(state, regs, 1) : TJSValue{};
        // A prompt without a second argument gets an allocated empty string, so that default_text
        // can be freed in the same way in both cases and nil means only that memory ran out.
        default_text = Argc(state) > 1 ? TDOMUtil_TextCopy(state, &given) : static_cast<char*>(tova_std_memory_zeroalloc(1));
        if (!default_text)
            TJSThread_SetMemoryError(state);
    }
    bool posted = false;
    if (message && (kind != TOVA_DOM_DIALOG_PROMPT || default_text)) {
        uint32_t mask = 0;
        const int32_t origin = TDOMBind_RequestOrigin(state, SelfObj(self), &mask);
        posted = TBrowser_CommandDialog(WindowOf(PaneOf(state, self)), bind, kind, message, default_text, origin, mask);
        // The record is made only after the browser took the request. An answer that finds no
        // record is ignored by TDOMBind_DialogAnswered.
        if (posted && !AddDialog(bind, state, kind))
            TJSThread_SetMemoryError(state);
    }
    if (message)
        tova_std_memory_free(message);
    if (default_text)
        tova_std_memory_free(default_text);
    // Covers a failed copy of either text as well as a failed record. The state keeps the error
    // and gets no result.
    if (TJSThread_HasError(state))
        return 0;
    if (posted) {
        TJSThread_RequestBreak(state);
        return 0;
    }
    // No browser to ask: the dialog counts as dismissed, so the script goes on.
    if (kind == TOVA_DOM_DIALOG_CONFIRM)
        TJSThread_ResultBool(state, false);
    else if (kind == TOVA_DOM_DIALOG_PROMPT)
        TJSThread_ResultNull(state);
    else
        TJSThread_ResultUndefined(state);
    return 0;
}

}  // namespace

// Returns the answer held so far and, with replace, puts the new one in its place. The old one is
// not released, so whoever replaces a prompt's string has to take care of the returned reference.
// Without a dialog the result is 0 and the new answer is not kept.
intptr_t TDOMBind_DialogSwapAnswer(TDOMBind* bind, intptr_t answer, tova_bool replace)
{
    TDOMDialogParam* param = DialogOf(bind);
    if (!param)
        return 0;
    const intptr_t old = param->fAnswer;
    if (replace)
        param->fAnswer = answer;
    return old;
}

// Called with the user's answer. It only stores it; the script sees it when its broken-off call is
// repeated. An answer without a dialog, or a second one for the same dialog, is ignored.
void TDOMBind_DialogAnswered(TDOMBind* bind, intptr_t answer, const char* text, int32_t length)
{
    TDOMDialogParam* param = DialogOf(bind);
    if (!param || !(param->fFlags & TOVA_DOM_DIALOG_WAITING))
        return;
    // Each kind stores its own sort of word: confirm 0 or 1, open the pane that was made, prompt a
    // new string. A prompt without text keeps 0 and so gives null, and an alert has nothing to
    // store.
    if (param->fKind == TOVA_DOM_DIALOG_CONFIRM)
        TDOMBind_DialogSwapAnswer(bind, answer != 0, tova_true);
    else if (param->fKind == TOVA_DOM_DIALOG_OPEN)
        TDOMBind_DialogSwapAnswer(bind, answer, tova_true);
    else if (param->fKind == TOVA_DOM_DIALOG_PROMPT && text)
        // Without memory for the text the prompt reads as cancelled.
        TDOMBind_DialogSwapAnswer(bind, intptr_t(TJSString_New(text, length)), tova_true);
    // Replaces the waiting flag instead of adding to it, which is what lets MustWait release the
    // asking state.
    param->fFlags = TOVA_DOM_DIALOG_ANSWERED;
}

void TDOMBind_AbandonDialog(TDOMBind* bind)
{
    if (TDOMDialogParam* param = DialogOf(bind))
        DropDialog(bind, param);
}

// Drops the dialog only if this very state asked for it, so ending a timer does not take away a
// dialog that the page's own script is waiting for.
void TDOMBind_AbandonDialogOf(TDOMBind* bind, const TJSThread* state)
{
    TDOMDialogParam* param = DialogOf(bind);
    if (param && param->fState == state)
        DropDialog(bind, param);
}

tova_bool TDOMBind_IsWaitForDialog(const TDOMBind* bind)
{
    const TDOMDialogParam* param = DialogOf(bind);
    return param && (param->fFlags & TOVA_DOM_DIALOG_WAITING);
}

namespace {
// True in the short time between the user's answer and the repeated call, which drops the record.
bool Answered(const TDOMBind* bind, int32_t kind)
{
    const TDOMDialogParam* param = DialogOf(bind);
    return param && param->fKind == kind && (param->fFlags & TOVA_DOM_DIALOG_ANSWERED);
}
}  // namespace

tova_bool TDOMBind_IsReturnFromAlertDialog(const TDOMBind* bind) { return Answered(bind, TOVA_DOM_DIALOG_ALERT); }
tova_bool TDOMBind_IsReturnFromConfirmDialog(const TDOMBind* bind) { return Answered(bind, TOVA_DOM_DIALOG_CONFIRM); }
tova_bool TDOMBind_IsReturnFromPromptDialog(const TDOMBind* bind) { return Answered(bind, TOVA_DOM_DIALOG_PROMPT); }

// ---- Methods ------------------------------------------------------------------------------------------
namespace {

int32_t Alert(TJSThread* s, TJSValue* self, TJSObject, TJSRegArray* r) { return Dialog(s, self, r, TOVA_DOM_DIALOG_ALERT); }
int32_t Confirm(TJSThread* s, TJSValue* self, TJSObject, TJSRegArray* r)
{
    return Dialog(s, self, r, TOVA_DOM_DIALOG_CONFIRM);
}
int32_t Prompt(TJSThread* s, TJSValue* self, TJSObject, TJSRegArray* r) { return Dialog(s, self, r, TOVA_DOM_DIALOG_PROMPT); }
int32_t SetTimeout(TJSThread* s, TJSValue* self, TJSObject, TJSRegArray* r) { return SetTimer(s, self, r, false); }
int32_t SetInterval(TJSThread* s, TJSValue* self, TJSObject, TJSRegArray* r) { return SetTimer(s, self, r, true); }
int32_t ClearTimeout(TJSThread* s, TJSValue* self, TJSObject, TJSRegArray* r) { return ClearTimer(s, self, r); }

// Loads the URL text of argument 0 into the location's pane.
int32_t LocationLoad(TJSThread* state, TJSValue* self, TJSRegArray* regs, const char* name, uint32_t flags,
                     bool calling_base)
{
    // Shared by assign() and replace(). Whether the load was taken is not reported to the script;
    // only a memory error reaches it.
    TDOMBind* bind = BindOf(state, self);
    if (Argc(state) < 1) {
        Report(bind, self, TOVA_DOM_MSG_FEW_ARGUMENTS, name);
        return Done(state);
    }
    const TJSValue arg = Arg(state, regs, 0);
    char* text = TDOMUtil_TextCopy(state, &arg);
    if (!text)
        return 0;
    TDOMPane* pane = PaneOf(state, self);
    TDOMPane* caller = TDOMBind_OfState(state) ? TDOMBind_OfState(state)->fSelfPane : nullptr;
    // The base makes the difference. If a page under /x/ passes "p.html" to a frame under /y/,
    // assign() resolves to /x/p.html and replace() to /y/p.html.
    TDOMBind_LoadURL(state, SelfObj(self), pane, caller, calling_base ? BaseOf(caller) : BaseOf(pane), flags, text,
                     int32_t(std::strlen(text)));
    tova_std_memory_free(text);
    return Done(state);
}

int32_t Assign(TJSThread* s, TJSValue* self, TJSObject, TJSRegArray* r)
{
    return LocationLoad(s, self, r, "assign()", 0, true);
}
int32_t Replace(TJSThread* s, TJSValue* self, TJSObject, TJSRegArray* r)
{
    return LocationLoad(s, self, r, "replace()", TOVA_DOM_LOAD_REPLACE, false);
}

// Loads the pane's own URL again, unless its page hides its URL.
void ReloadPane(TJSThread* state, TJSObject object, TDOMPane* pane, uint32_t flags)
{
    // A page with a hidden URL is left as it is. The pane's own URL is passed without a base, so
    // it has to resolve by itself.
    if (!pane || !pane->fURL || (pane->fFlags & TOVA_DOM_PANE_HIDDEN_URL))
        return;
    TDOMBind* bind = TDOMBind_OfState(state);
    TDOMBind_LoadURL(state, object, pane, bind ? bind->fSelfPane : nullptr, nullptr, flags, pane->fURL,
                     int32_t(std::strlen(pane->fURL)));
}

int32_t Reload(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    uint32_t flags = 0;
    // There are three cases: no argument gives no flag at all, an argument that reads as false the
    // plain reload flag, and a true one the forced reload.
    if (Argc(state) > 0) {
        const TJSValue force = Arg(state, regs, 0);
        flags = TJSValue_ToBoolean(&force) ? TOVA_DOM_LOAD_RELOAD_FORCED : TOVA_DOM_LOAD_RELOAD;
    }
    ReloadPane(state, SelfObj(self), PaneOf(state, self), flags);
    return Done(state);
}

void HistoryMove(TJSThread* state, const TJSValue* self, int32_t move)
{
    TDOMPane* pane = PaneOf(state, self);
    // A move of 0 means the current entry, which is loaded again instead of being sent as a
    // history command.
    if (move == 0) {
        ReloadPane(state, SelfObj(self), pane, 0);
        return;
    }
    uint32_t mask = 0;
    const int32_t origin = TDOMBind_RequestOrigin(state, SelfObj(self), &mask);
    TBrowser_CommandHistory(WindowOf(pane), move, 2, origin, mask);
}

int32_t Back(TJSThread* s, TJSValue* self, TJSObject, TJSRegArray*)
{
    HistoryMove(s, self, -1);
    return Done(s);
}
int32_t Forward(TJSThread* s, TJSValue* self, TJSObject, TJSRegArray*)
{
    HistoryMove(s, self, 1);
    return Done(s);
}

bool ContainsIgnoringCase(const char* text, const char* part, size_t n)
{
    for (const char* at = text; *at; ++at) {
        size_t i = 0;
        // Setting bit 0x20 folds the case of letters but also makes other pairs equal, such as '['
        // and '{'. So the character must be a letter or match exactly. The test of at[i] keeps the
        // comparison inside the text near its end.
        while (i < n && at[i] && (at[i] | 0x20) == (part[i] | 0x20) &&
               ((at[i] >= 'A' && at[i] <= 'Z') || (at[i] >= 'a' && at[i] <= 'z') || at[i] == part[i]))
            ++i;
        if (i == n)
            return true;
    }
    // Reached with n of 0 only for an empty text; an empty part is found everywhere.
    return n == 0;
}

// Accepts an optional sign followed by digits and nothing else: "-2" gives -2, while "", "-" and
// "1.5" fail. *out is written only on success.
bool ParseDecimal(const char* text, int32_t* out)
{
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (!*p)
        return false;
    int64_t n = 0;
    for (; *p; ++p) {
        // Testing n before it grows keeps the 64-bit sum far from overflow, however long the text.
        // "2147483648" still passes the loop and fails the range test below, while the same digits
        // with a minus sign are accepted.
        if (*p < '0' || *p > '9' || n > INT32_MAX)
            return false;
        n = n * 10 + (*p - '0');
    }
    n = negative ? -n : n;
    if (n < INT32_MIN || n > INT32_MAX)
        return false;
    *out = int32_t(n);
    return true;
}

int32_t Go(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOMBind* bind = BindOf(state, self);
    if (Argc(state) < 1) {
        Report(bind, self, TOVA_DOM_MSG_FEW_ARGUMENTS, "go()");
        return Done(state);
    }
    const TJSValue arg = Arg(state, regs, 0);
    char* text = TDOMUtil_TextCopy(state, &arg);
    if (!text)
        return 0;
    const TDOMBrowserWindow* window = WindowOf(PaneOf(state, self));
    const TDOMBrowserHistory* history = window ? window->fHistory : nullptr;
    int32_t move = 0;
    bool found = false;
    // The kind of the argument decides, not its content: go("-1") looks for a URL that holds "-1",
    // and go(-1) moves one entry back.
    if (arg.fKind == JS_PRM_STRING) {
        // The oldest entry whose URL holds the text, in any case.
        const size_t n = std::strlen(text);
        int32_t oldest = 0;
        // Positions are relative to the current entry, which is 0. With three entries before it,
        // oldest ends at -3 and the search runs from there towards the newest.
        while (TDOMBrowserHistory_PeekRelative(history, oldest - 1, nullptr))
            --oldest;
        const char* url = nullptr;
        // A search text of 256 characters or more finds nothing. Entries without a URL are passed
        // over, and the loop ends at the first position the history does not have.
        for (int32_t at = oldest; n < 256 && !found && TDOMBrowserHistory_PeekRelative(history, at, &url); ++at)
            if (url && ContainsIgnoringCase(url, text, n)) {
                move = at;
                found = true;
            }
    } else {
        // A number that is no whole decimal, or leads outside the history, makes the call do
        // nothing.
        found = ParseDecimal(text, &move) && TDOMBrowserHistory_PeekRelative(history, move, nullptr);
    }
    tova_std_memory_free(text);
    if (found)
        HistoryMove(state, self, move);
    return Done(state);
}

int32_t Close(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOMPane* pane = PaneOf(state, self);
    uint32_t mask = 0;
    const int32_t origin = TDOMBind_RequestOrigin(state, SelfObj(self), &mask);
    TBrowser_CommandClose(WindowOf(pane), pane, 2, origin, mask);
    Report(BindOf(state, self), self, TOVA_DOM_MSG_METHOD, "close()");
    return Done(state);
}

int32_t Home(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOMPane* pane = PaneOf(state, self);
    const TDOMBrowserWindow* window = WindowOf(pane);
    // Without a home URL nothing is loaded, yet the call is reported all the same.
    if (window && window->fHomeURL) {
        TDOMBind* bind = TDOMBind_OfState(state);
        TDOMBind_LoadURL(state, SelfObj(self), pane, bind ? bind->fSelfPane : nullptr, nullptr, 0, window->fHomeURL,
                         int32_t(std::strlen(window->fHomeURL)));
    }
    Report(BindOf(state, self), self, TOVA_DOM_MSG_METHOD, "home()");
    return Done(state);
}

int32_t Scroll(TJSThread* state, TJSValue* self, TJSRegArray* regs, bool by)
{
    const int32_t x = ArgInt(state, regs, 0);
    const int32_t y = ArgInt(state, regs, 1);
    // Both arguments are converted even when there is no pane to scroll.
    if (TDOMPane* pane = PaneOf(state, self)) {
        if (by)
            TDOMPane_ScrollBy(pane, x, y);
        else
            TDOMPane_ScrollTo(pane, x, y);
    }
    return Done(state);
}
int32_t ScrollTo(TJSThread* s, TJSValue* self, TJSObject, TJSRegArray* r) { return Scroll(s, self, r, false); }
int32_t ScrollBy(TJSThread* s, TJSValue* self, TJSObject, TJSRegArray* r) { return Scroll(s, self, r, true); }

int32_t Stop(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOMPane* pane = PaneOf(state, self);
    if (TDOMPaneBrowser* browser = pane ? pane->fBrowser : nullptr) {
        // Only the browser record changes: the stop count rises by one and the flag word is
        // replaced, not added to.
        ++browser->fStops;
        browser->fStopFlags = 0x80000;
    }
    return Done(state);
}

int32_t Refresh(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TDOMBind* bind = BindOf(state, self);
    // Only a call with an argument reaches the plug-in list; a bare refresh() does no more than
    // the report below.
    if (Argc(state) > 0 && bind) {
        const TJSValue reload = Arg(state, regs, 0);
        TPlugins_Refresh(bind->fClass->fPluginList, TJSValue_ToBoolean(&reload));
    }
    Report(bind, self, TOVA_DOM_MSG_METHOD, "refresh()");
    return Done(state);
}

int32_t Open(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    // Like Dialog, this runs twice for a new window: first to post the request, then to fetch the
    // pane from the answered record. A window that already has the given name is used at once,
    // without any waiting.
    TDOMBind* bind = BindOf(state, self);
    char* texts[3] = {};
    for (int32_t i = 0; i < 3; ++i) {
        const TJSValue a = i < Argc(state) ? Arg(state, regs, i) : TJSValue{};
        // Missing arguments become allocated empty strings. So all three blocks exist from here
        // on, their first character can be tested, and release frees them without a check.
        texts[i] = i < Argc(state) ? TDOMUtil_TextCopy(state, &a) : static_cast<char*>(tova_std_memory_zeroalloc(1));
        if (!texts[i]) {
            TJSThread_SetMemoryError(state);
            for (char* t : texts)
                if (t)
                    tova_std_memory_free(t);
            return 0;
        }
    }
    auto release = [&texts] {
        for (char* t : texts)
            tova_std_memory_free(t);
    };
    // The arguments are copied again on the repeated call and are not needed there, so the paths
    // that wait or collect release them first.
    TDOMDialogParam* param = DialogOf(bind);
    if (MustWait(param, state)) {
        release();
        TJSThread_RequestBreak(state);
        return 0;
    }
    if (param && param->fKind == TOVA_DOM_DIALOG_OPEN) {
        // The answer word holds the new window's pane. It is read before the record is dropped,
        // and 0 means that no window was made, which the script sees as null.
        auto* made = reinterpret_cast<TDOMPane*>(param->fAnswer);
        DropDialog(bind, param);
        release();
        if (!made)
            return TJSThread_ResultNull(state), 0;
        TDOMValue window;
        if (TDOMBind_GetWindowObj(bind, state, 0, &window, made, tova_false)) {
            TJSThread_ResultTaken(state, &window);
            return 0;
        }
        // The host learns that the window it made stays without a script object.
        const TDOMBrowserWindow* opened = made->fBrowser ? made->fBrowser->fWindow : nullptr;
        if (opened && opened->fNoWindowObject)
            opened->fNoWindowObject(opened->fHostHandle);
        TJSThread_SetMemoryError(state);
        return 0;
    }
    // An answered dialog of another kind is dropped, as it would stand in the way of the record
    // made below.
    if (param)
        DropDialog(bind, param);
    // Too few arguments are only reported. The call goes on and asks for a window without URL and
    // name.
    if (Argc(state) < 1)
        Report(bind, self, TOVA_DOM_MSG_FEW_ARGUMENTS, "open()");
    TDOMPane* pane = PaneOf(state, self);
    TDOMBrowserWindow* window = WindowOf(pane);
    const char* url = texts[0][0] ? texts[0] : nullptr;
    TDOMPane* named = texts[1][0] ? TBrowser_PaneByName(window, texts[1], int32_t(std::strlen(texts[1]))) : nullptr;
    TDOMBind* own = TDOMBind_OfState(state);
    TDOMPane* caller = own ? own->fSelfPane : nullptr;
    // A pane of that name exists, so it is loaded instead of opening a window. With no URL it is
    // merely returned. url points into texts, so they are released only after the load.
    if (named) {
        TDOMValue found;
        if (TDOMBind_GetWindowObj(bind, state, 0, &found, named, tova_false)) {
            if (url)
                TDOMBind_LoadURL(state, TJSObject(found.fWord1), named, caller, BaseOf(caller), 0, url,
                                 int32_t(std::strlen(url)));
            if (!TJSThread_HasError(state))
                TJSThread_ResultTaken(state, &found);
        }
        release();
        return 0;
    }
    char* resolved = nullptr;
    if (url) {
        bool nomem = false;
        // Resolved before the browser is asked, so a URL that does not resolve opens no window and
        // gives null; only lack of memory is an error.
        resolved = Resolve(state, bind, caller, BaseOf(caller ? caller : pane), url, int32_t(std::strlen(url)), &nomem);
        if (!resolved) {
            release();
            if (nomem)
                TJSThread_SetMemoryError(state);
            else
                TJSThread_ResultNull(state);
            return 0;
        }
    }
    uint32_t mask = 0;
    const int32_t origin = TDOMBind_RequestOrigin(state, SelfObj(self), &mask);
    const bool posted = TBrowser_CommandOpenWindow(window, pane, texts[1], texts[2], 8, resolved, bind, origin, mask);
    if (resolved)
        tova_std_memory_free(resolved);
    release();
    // The record is what the repeated call looks for, so the state may be broken off only once it
    // exists.
    if (posted && !AddDialog(bind, state, TOVA_DOM_DIALOG_OPEN)) {
        TJSThread_SetMemoryError(state);
        return 0;
    }
    if (posted)
        TJSThread_RequestBreak(state);
    else
        TJSThread_ResultNull(state);
    return 0;
}

// A stub: the reports of a member the handset does not carry, and its fixed answer.
template <int32_t Args, bool AnswersTrue>
int32_t Stub(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray*)
{
    TDOMBind* bind = BindOf(state, self);
    // A call with too few arguments is reported twice, by this and by the line below, and still
    // gets the fixed answer.
    if (Argc(state) < Args)
        Report(bind, self, TOVA_DOM_MSG_FEW_ARGUMENTS, "stub");
    Report(bind, self, TOVA_DOM_MSG_METHOD, "stub");
    if (AnswersTrue)
        TJSThread_ResultBool(state, true);
    else
        TJSThread_ResultUndefined(state);
    return 0;
}

// Serves toString() and valueOf() alike. A location gives its URL as text, every other object the
// form "[object Name]".
int32_t ToString(TJSThread* state, TJSValue* self, TJSObject, TJSRegArray*)
{
    TJSClass* engine = Engine(state);
    const TJSObject object = SelfObj(self);
    const int32_t type = object ? TDOMObj_GetInterface(engine, object) : -1;
    if (type == TOVA_DOM0_LOCATION) {
        // The text is what href would show, so the access check is made with the record of href.
        // When it is refused, the script gets undefined.
        if (!TDOMBind_CheckAccess(state, object, DOM0_LookupAttr("href", 4, 0), tova_true))
            return Done(state);
        const TDOMPane* pane = TDOMObj_GetPane(engine, object);
        // A missing or hidden URL gives an empty string, and the fragment is then left out too.
        // Otherwise the fragment is appended as it stands, with no '#' added here.
        const bool shown = pane && pane->fURL && !(pane->fFlags & TOVA_DOM_PANE_HIDDEN_URL);
        const char* url = shown ? pane->fURL : "";
        const char* fragment = shown && pane->fFragment ? pane->fFragment : "";
        const size_t a = std::strlen(url), b = std::strlen(fragment);
        auto* text = static_cast<char*>(tova_std_memory_alloc(int32_t(a + b + 1)));
        if (!text) {
            TJSThread_SetMemoryError(state);
            return 0;
        }
        std::memcpy(text, url, a);
        // The extra byte is the fragment's terminator, which closes the joined text.
        std::memcpy(text + a, fragment, b + 1);
        TJSThread_ReturnText(state, text, int32_t(a + b));
        tova_std_memory_free(text);
        return 0;
    }
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(engine);
    // A name from the class's hook comes first, then the interface's class name, then "Object".
    const char* name = klass && klass->fClassNameOverride ? klass->fClassNameOverride(engine, object) : nullptr;
    if (!name) {
        const TDOMIfInfo* info = TDOMBind_GetIFInfo(type);
        name = info ? info->fClassName : "Object";
    }
    char text[96];
    const int32_t n = int32_t(std::snprintf(text, sizeof text, "[object %s]", name));
    // snprintf returns the length the whole text would have, which may exceed the buffer. A name
    // of up to 86 characters fits; with 87 the full length is 96, so 95 is passed on and the
    // closing bracket is lost.
    TJSThread_ReturnText(state, text, n < int32_t(sizeof text) ? n : int32_t(sizeof text) - 1);
    return 0;
}

// The position in this list is the method's id. kMethodRows must follow the same order, since
// MakeMethods joins the two by index; a row out of place would give a name the wrong handler. A
// new method needs an entry at the same place in both.
constexpr const char* kMethodNames[TOVA_DOM0_METHOD_COUNT] = {
    "alert",   "assign",     "back",      "blur",      "captureEvents", "clearInterval",   "clearTimeout", "close",
    "confirm", "find",       "focus",     "forward",   "go",            "home",            "javaEnabled",  "moveBy",
    "moveTo",  "open",       "preference", "print",    "prompt",        "random",          "refresh",      "reload",
    "replace", "resizeBy",   "resizeTo",  "savePreferences", "scroll",  "scrollBy",        "scrollTo",     "setInterval",
    "setTimeout", "signText", "stop",     "taintEnabled", "toString",   "valueOf",
};
constexpr int32_t kMethodBuckets = 47;
// Laid out at compile time. The bucket count used here must be the one given to kMethodTable, or
// lookups by name would follow the wrong chains.
constexpr auto kMethodTokens = TTokenTable_LayOut<kMethodBuckets, false, TToken>(kMethodNames);

constexpr uint32_t kWin = TOVA_DOM0_MASK_WINDOW, kLoc = TOVA_DOM0_MASK_LOCATION, kHis = TOVA_DOM0_MASK_HISTORY;
// kAll sets bits 0 to 11, (1 << 12) - 1 = 4095, for the interfaces numbered 0 to 11 of this
// module.
constexpr uint32_t kNav = TOVA_DOM0_MASK_NAVIGATOR, kCry = DOM0_Mask(TOVA_DOM0_CRYPTO), kAll = (1u << 12) - 1;

// fArgs is the declared argument count and is not what the handlers go by; they count for
// themselves. setTimeout has 6 here but needs only 2, and reload has 0 although it reads one if
// given.
struct MethodRow {
    int32_t fArgs;
    TJSNative fHandler;
    uint32_t fMask;
};
constexpr MethodRow kMethodRows[TOVA_DOM0_METHOD_COUNT] = {
    {1, Alert, kWin},                  // alert
    {1, Assign, kLoc},                 // assign
    {0, Back, kHis | kWin},            // back
    {0, Stub<0, false>, kWin},         // blur
    {0, Stub<0, false>, kWin},         // captureEvents
    {1, ClearTimeout, kWin},           // clearInterval
    {1, ClearTimeout, kWin},           // clearTimeout
    {0, Close, kWin},                  // close
    {1, Confirm, kWin},                // confirm
    {3, Stub<3, true>, kWin},          // find
    {0, Stub<0, false>, kWin},         // focus
    {0, Forward, kHis | kWin},         // forward
    {1, Go, kHis},                     // go
    {0, Home, kWin},                   // home
    {0, Stub<0, true>, kNav},          // javaEnabled
    {2, Stub<2, false>, kWin},         // moveBy
    {2, Stub<2, false>, kWin},         // moveTo
    {3, Open, kWin},                   // open
    {1, Stub<1, false>, kNav},         // preference
    {0, Stub<0, false>, kWin},         // print
    {1, Prompt, kWin},                 // prompt
    {1, Stub<1, false>, kCry},         // random
    {1, Refresh, DOM0_Mask(TOVA_DOM0_PLUGINARRAY)},  // refresh
    {0, Reload, kLoc},                 // reload
    {1, Replace, kLoc},                // replace
    {2, Stub<2, false>, kWin},         // resizeBy
    {2, Stub<2, false>, kWin},         // resizeTo
    {0, Stub<0, false>, kNav},         // savePreferences
    {2, ScrollTo, kWin},               // scroll
    {2, ScrollBy, kWin},               // scrollBy
    {2, ScrollTo, kWin},               // scrollTo
    {6, SetInterval, kWin},            // setInterval
    {6, SetTimeout, kWin},             // setTimeout
    {4, Stub<4, false>, kCry},         // signText
    {0, Stop, kWin},                   // stop
    {0, Stub<0, true>, kNav},          // taintEnabled
    {0, ToString, kAll},               // toString
    {0, ToString, kAll},               // valueOf
};

// Joins tokens and rows into the records that lookups return. Only the first mask word is filled.
constexpr std::array<TDOMMethodRecord, TOVA_DOM0_METHOD_COUNT> MakeMethods()
{
    std::array<TDOMMethodRecord, TOVA_DOM0_METHOD_COUNT> records{};
    for (int32_t i = 0; i < TOVA_DOM0_METHOD_COUNT; ++i)
        records[size_t(i)] = TDOMMethodRecord{kMethodTokens.fEntries[i], kMethodRows[i].fArgs,
                                              kMethodRows[i].fHandler, {kMethodRows[i].fMask, 0, 0}};
    return records;
}
constexpr std::array<TDOMMethodRecord, TOVA_DOM0_METHOD_COUNT> kMethods = MakeMethods();
// The table steps through kMethods by the size of a whole record and treats each start as a token,
// so the token has to stay the first member of TDOMMethodRecord.
constexpr TTokenTable kMethodTable{kMethods.data(), int16_t(sizeof(TDOMMethodRecord)), kMethodBuckets, 0,
                                   kMethodTokens.fHeads};

}  // namespace

const TDOMMethodRecord* DOM0_LookupMethod(const char* name, int32_t length, int32_t id)
{
    // With a nil name the id is the index, and ids outside the table give nil. With a name the id
    // is ignored. The records are constant and must not be freed.
    if (!name)
        return id >= 0 && id < TOVA_DOM0_METHOD_COUNT ? &kMethods[size_t(id)] : nullptr;
    return reinterpret_cast<const TDOMMethodRecord*>(TToken_LookupSS(&kMethodTable, name, length));
}

}  // namespace tova2
