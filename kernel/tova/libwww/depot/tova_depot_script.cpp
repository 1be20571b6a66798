// Page scripts: the queue of element page threads and the item-release question.
#include "tova/libwww/depot/tova_depot_script.h"

#include <climits>

#include "script/tjs_object.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_depot_scripthost.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

void FreeScript(TPageScript* script)
{
    if (script->fText)
        tova_std_memory_free(script->fText);
    tova_std_memory_free(script);
}

}  // namespace

void TPageScriptContext_Initialize(TPageScriptContext* context)
{
    context->fQueue = nullptr;
    context->fScriptsOff = tova_false;
    context->fStepProc = nullptr;
    context->fUser = nullptr;
    context->fEngineState = TOVA_PAGEDEPOT_ENGINE_READY;
    context->fScripts = nullptr;
    context->fListeners = nullptr;
    context->fLastSource = nullptr;
    context->fLastSourceLength = 0;
    context->fLastSourceLine = 0;
    context->fSourcesRun = 0;
    context->fRequestsRefused = tova_false;
    context->fPageComplete = tova_false;
    context->fPane = nullptr;
    context->fEngine = nullptr;
    context->fJSContext = nullptr;
    context->fOwnsEngine = tova_false;
    context->fSetupThread = nullptr;
    context->fDOMBind = nullptr;
    context->fSliceMs = TOVA_PAGESCRIPT_SLICE_MS;
    context->fLastError = nullptr;
    context->fLastErrorLine = 0;
    context->fErrors = 0;
    context->fUserScriptsProc = nullptr;
    context->fUserScriptState = 0;
}

void TPageScriptContext_Finalize(TPageScriptContext* context)
{
    while (context->fQueue)
        TPageDepot_FreePageThread(context, context->fQueue);
    // The threads went first: what is left is the parser's, whose document
    // is gone by now.
    while (TPageScript* script = context->fScripts) {
        context->fScripts = script->fNext;
        FreeScript(script);
    }
    while (TPageScriptListener* listener = context->fListeners) {
        context->fListeners = listener->fNext;
        TPageDepot_SetScriptListenerFunction(context, listener, 0);
        if (listener->fSource)
            tova_std_memory_free(listener->fSource);
        tova_std_memory_free(listener);
    }
    // The tank reports a free of nil as a caller's fault.
    if (context->fLastSource)
        tova_std_memory_free(context->fLastSource);
    context->fLastSource = nullptr;
    if (context->fLastError)
        tova_std_memory_free(context->fLastError);
    context->fLastError = nullptr;
    TPageDepot_ScriptHostOf(context)->fCloseContext(context);
}

namespace {

bool ScriptsOff(const TPageScriptContext* context)
{
    return context == nullptr || context->fScriptsOff ||
           (context->fPane && (context->fPane->fPage.fOptions & TOVA_PANE_OPTION_SCRIPTS_OFF));
}

// The depot of a pane that loads its engine on demand keeps how far that
// load is; nil for a pane whose engine is always there.
TPageDepot* OnDemandDepot(const TPageScriptContext* context)
{
    if (!context->fPane || !(context->fPane->fPage.fOptions & TOVA_PANE_OPTION_ENGINE_ON_DEMAND))
        return nullptr;
    return TBrowserPane_PageDepot(context->fPane);
}

}  // namespace

int32_t TPageDepot_ScriptEngineState(TPageScriptContext* context)
{
    if (ScriptsOff(context))
        return TOVA_PAGEDEPOT_ENGINE_NONE;
    TPageDepot* depot = OnDemandDepot(context);
    if (depot == nullptr)
        return context->fEngineState;
    uint32_t& word = depot->fScriptPermission;
    if (word & TOVA_DEPOT_SCRIPTS_REFUSED)
        return TOVA_PAGEDEPOT_ENGINE_NONE;
    if (word & TOVA_DEPOT_SCRIPTS_ALLOWED)
        return TOVA_PAGEDEPOT_ENGINE_READY;
    if (word & TOVA_DEPOT_SCRIPTS_ASKED)
        return TOVA_PAGEDEPOT_ENGINE_STARTING;
    // Asked once a page: the answer makes it ready or failed.
    if (TBrowser_RequestScriptEngine(TBrowserPane_Browser(context->fPane), context->fPane)) {
        word |= TOVA_DEPOT_SCRIPTS_ASKED;
        return TOVA_PAGEDEPOT_ENGINE_STARTING;
    }
    word |= TOVA_DEPOT_SCRIPTS_REFUSED;
    return TOVA_PAGEDEPOT_ENGINE_FAILED;
}

int32_t TPageDepot_ScriptEngineStateNoLoad(TPageScriptContext* context)
{
    if (ScriptsOff(context))
        return TOVA_PAGEDEPOT_ENGINE_NONE;
    const TPageDepot* depot = OnDemandDepot(context);
    if (depot == nullptr)
        return context->fEngineState == TOVA_PAGEDEPOT_ENGINE_READY ? TOVA_PAGEDEPOT_ENGINE_READY
                                                                     : TOVA_PAGEDEPOT_ENGINE_NONE;
    const uint32_t word = depot->fScriptPermission;
    TOVA_ASSERT_MSG(word & (TOVA_DEPOT_SCRIPTS_ALLOWED | TOVA_DEPOT_SCRIPTS_REFUSED),
                    "an on-demand script engine asked for before its load was answered");
    return (word & TOVA_DEPOT_SCRIPTS_ALLOWED) && !(word & TOVA_DEPOT_SCRIPTS_REFUSED) ? TOVA_PAGEDEPOT_ENGINE_READY
                                                                                      : TOVA_PAGEDEPOT_ENGINE_NONE;
}

int32_t TPageDepot_ScriptsUsable(TPageScriptContext* context)
{
    return TPageDepot_ScriptEngineState(context) == TOVA_PAGEDEPOT_ENGINE_READY ? 0 : TOVA_E_INVAL;
}

TPageScript* TPageDepot_NewPageScript(TPageScriptContext* context, uint32_t element)
{
    if (context == nullptr)
        return nullptr;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    auto* script = static_cast<TPageScript*>(tova_std_memory_zeroalloc(sizeof(TPageScript)));
    if (script == nullptr)
        return nullptr;
    script->fElement = element;
    script->fLine = 1;
    script->fUseCount = 1;
    script->fSourceCharset = -1;
    TPageScript** link = &context->fScripts;
    while (*link)
        link = &(*link)->fNext;
    *link = script;
    return script;
}

namespace {

void VisitPageScript(TPageScriptContext*, TPageScript*) {}

}  // namespace

void TPageDepot_ReleasePageScript(TPageScriptContext* context, TPageScript* script, uint32_t flags)
{
    if (script == nullptr)
        return;
    script->fState |= flags & (TOVA_PAGESCRIPT_NORUN | TOVA_PAGESCRIPT_ENDED);
    TOVA_ASSERT_MSG(script->fUseCount > 0, "page script released more often than used");
    if (script->fUseCount <= 0 || --script->fUseCount > 0)
        return;
    for (TPageScript** link = &context->fScripts; *link; link = &(*link)->fNext) {
        if (*link == script) {
            *link = script->fNext;
            FreeScript(script);
            return;
        }
    }
}

void TPageDepot_VisitPageScripts(TPageScriptContext* context)
{
    for (TPageScript* script = context ? context->fScripts : nullptr; script; script = script->fNext)
        VisitPageScript(context, script);
}

void TPageDepot_SetPageScriptLine(TPageScriptContext*, TPageScript* script, int32_t line) { script->fLine = line; }

void TPageDepot_SetPageScriptKind(TPageScriptContext*, TPageScript* script, uint32_t kind, void* inclusion)
{
    // A new source is asked for again: what a thread did with the old one goes.
    script->fState = (script->fState & ~(3u | TOVA_PAGESCRIPT_REQUESTED | TOVA_PAGESCRIPT_ENDED)) | (kind & 3u);
    script->fInclusion = inclusion;
}

namespace {

// A kept text replaced by a copy of another (a tank block); false without
// memory, the kept one left as it was.
bool KeepCopy(char** io_kept, const char* text, int32_t length)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length > 0 ? length : 1));
    if (copy == nullptr)
        return false;
    if (length > 0)
        tova_memcpy(copy, text, length);
    // The tank reports a free of nil as a caller's fault.
    if (*io_kept)
        tova_std_memory_free(*io_kept);
    *io_kept = copy;
    return true;
}

}  // namespace

int32_t TPageDepot_SetScriptText(TPageScriptContext*, TPageScript* script, const char* text, int32_t length,
                                 int32_t charset, int32_t mode)
{
    if (!KeepCopy(&script->fText, text, length))
        return TOVA_E_NOMEM;
    script->fTextLength = length > 0 ? length : 0;
    script->fTextCharset = charset;
    script->fTextState = mode == 1 ? 3 : 4;
    return 0;
}

int32_t TPageDepot_RequestScript(TPageScriptContext* context, const char* url, int32_t length, void** out_inclusion)
{
    *out_inclusion = nullptr;
    if (context == nullptr || context->fScriptsOff || context->fRequestsRefused)
        return TOVA_E_INVAL;
    TPageDepot* depot = context->fPane ? TBrowserPane_PageDepot(context->fPane) : nullptr;
    if (depot == nullptr) {
        // A context without a page fetches nothing: its inclusion is the
        // context itself, which never brings a text.
        *out_inclusion = context;
        return 0;
    }
    TFixedString fixed;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
        fixed = FixedString_NewSS(url, length);
    }
    if (!fixed)
        return TOVA_E_NOMEM;
    tova_pix pix = tova_pix_nil;
    const int32_t requested = TPageDepot_RequestScript(depot, fixed, &pix);
    TFixedString_AddRefCount(fixed, -1);
    if (requested != 0)
        return requested == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_INVAL;
    *out_inclusion = reinterpret_cast<void*>(uintptr_t(pix));
    return 0;
}

int32_t TPageDepot_RunScriptSource(TPageScriptContext* context, const char* text, int32_t length, uint32_t,
                                   int32_t charset, int32_t line, TJSThread** out_state)
{
    if (out_state)
        *out_state = nullptr;
    if (!KeepCopy(&context->fLastSource, text, length))
        return TOVA_E_NOMEM;
    context->fLastSourceLength = length;
    context->fLastSourceLine = line;
    ++context->fSourcesRun;
    if (out_state)
        *out_state = TPageDepot_ScriptHostOf(context)->fCompile(context, text, length, charset, line);
    return 0;
}

TPageThread* TPageDepot_FindPageThread(TPageScriptContext* context, const TJSThread* state)
{
    // A state that a thread's call runs to its end (a request's handler)
    // does that thread's work: its writes go where the thread's go.
    for (; context && state; state = state->fServes)
        for (TPageThread* thread = context->fQueue; thread; thread = thread->fNext)
            if (thread->fInterp == state)
                return thread;
    return nullptr;
}

TPageScriptListener* TPageDepot_FindListener(TPageScriptContext* context, uint32_t target, int32_t type, int32_t value)
{
    for (TPageScriptListener* l = context ? context->fListeners : nullptr; l; l = l->fNext)
        if (l->fTarget == target && l->fType == type && l->fEvent == value)
            return l;
    return nullptr;
}

TPageScriptListener* TPageDepot_NewScriptListener(TPageScriptContext* context, uint32_t target, int32_t event,
                                                  int32_t position, const char* source, int32_t length,
                                                  int32_t charset)
{
    if (context == nullptr)
        return nullptr;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    auto* listener = static_cast<TPageScriptListener*>(tova_std_memory_zeroalloc(sizeof(TPageScriptListener)));
    if (listener == nullptr)
        return nullptr;
    if (source && !KeepCopy(&listener->fSource, source, length)) {
        tova_std_memory_free(listener);
        return nullptr;
    }
    listener->fSourceLength = source && length > 0 ? length : 0;
    listener->fCharset = charset;
    listener->fTarget = target;
    listener->fType = 7;
    listener->fEvent = event;
    listener->fPosition = position;
    TPageScriptListener** link = &context->fListeners;
    while (*link)
        link = &(*link)->fNext;
    *link = listener;
    return listener;
}

tova_bool TPageDepot_SetScriptListenerSource(TPageScriptContext* context, TPageScriptListener* listener,
                                             const char* source, int32_t length)
{
    if (listener == nullptr || !KeepCopy(&listener->fSource, source, length))
        return tova_false;
    listener->fSourceLength = length > 0 ? length : 0;
    // The new text is the handler now, not what the old one was compiled into.
    TPageDepot_SetScriptListenerFunction(context, listener, 0);
    return tova_true;
}

void TPageDepot_SetScriptListenerHandler(TPageScriptContext* context, TPageScriptListener* listener,
                                         uint32_t function)
{
    if (listener == nullptr)
        return;
    if (listener->fSource)
        tova_std_memory_free(listener->fSource);
    listener->fSource = nullptr;
    listener->fSourceLength = 0;
    TPageDepot_SetScriptListenerFunction(context, listener, function);
}

void TPageDepot_SetScriptListenerFunction(TPageScriptContext* context, TPageScriptListener* listener,
                                          uint32_t function)
{
    if (listener == nullptr)
        return;
    listener->fCompiled = function ? tova_true : tova_false;
    if (listener->fFunction == function)
        return;
    TJSClass* engine = context ? context->fEngine : nullptr;
    if (engine == nullptr) {
        // No engine, no objects: nothing to hold.
        listener->fFunction = 0;
        return;
    }
    if (function)
        TJSObject_AddGCLock(engine, function, 1);
    if (listener->fFunction)
        TJSObject_AddGCLock(engine, listener->fFunction, -1);
    listener->fFunction = function;
}

namespace {

// A new thread of the kind, not queued yet; nil when memory runs out.
TPageThread* NewThread(int32_t type)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    auto* thread = static_cast<TPageThread*>(tova_std_memory_zeroalloc(sizeof(TPageThread)));
    if (thread == nullptr)
        return nullptr;
    thread->fType = type;
    thread->fState = TOVA_PAGETHREAD_TO_START;
    return thread;
}

// Queues the thread before `before` (nil: at the end).
void Link(TPageScriptContext* context, TPageThread* thread, TPageThread* before)
{
    TPageThread** link = &context->fQueue;
    while (*link && *link != before)
        link = &(*link)->fNext;
    thread->fNext = *link;
    *link = thread;
}

TPageDepot* DepotOf(const TPageScriptContext* context)
{
    return context->fPane ? TBrowserPane_PageDepot(context->fPane) : nullptr;
}

// A new thread queued before `before` (nil: at the end). Unless it is
// manual, it hangs under the queue entry of `beside` (by default `before`),
// or under a new entry of type 29 at the end of the depot's queue when the
// depot has one, which keeps the request origin; nil when memory runs out,
// with nothing queued.
TPageThread* Enqueue(TPageScriptContext* context, int32_t type, const TRequestOrigin* origin,
                     TPageThread* before = nullptr, uint32_t flags = 0, const TPageThread* beside = nullptr)
{
    if (beside == nullptr)
        beside = before;
    TPageThread* thread = NewThread(type);
    if (thread == nullptr)
        return nullptr;
    thread->fThreadFlag = flags;
    TPageDepot* depot = DepotOf(context);
    if (!(flags & TOVA_PAGETHREAD_FLAG_MANUAL)) {
        if (beside && beside->fEventEntry) {
            thread->fEventEntry = beside->fEventEntry;
        } else if (depot && (depot->fFlag & TOVA_DEPOT_STARTED) && depot->fEventQueueRoot) {
            thread->fEventEntry = uint32_t(TPageDepot_NewScriptQueueEntry(depot, origin));
            if (!thread->fEventEntry) {
                tova_std_memory_free(thread);
                return nullptr;
            }
        }
    }
    Link(context, thread, before);
    return thread;
}

void Finish(TPageScriptContext* context, TPageThread* thread, int32_t how);

// What a thread holds besides its state (ended first), and the thread.
void Release(TPageScriptContext* context, TPageThread* thread)
{
    Finish(context, thread, -1);
    // The tank reports a free of nil as a caller's fault.
    if (thread->fSource)
        tova_std_memory_free(thread->fSource);
    TPageDepot_ScriptHostOf(context)->fReleaseEventObject(context, thread->fEventObject);
    tova_std_memory_free(thread);
}

// Every entry that queues a thread starts with none given back, and queues
// none where the context runs no scripts.
bool CanQueueThread(const TPageScriptContext* context, TPageThread** out_thread)
{
    *out_thread = nullptr;
    return context != nullptr && !context->fScriptsOff;
}

}  // namespace

int32_t TPageDepot_QueueScript(TPageScriptContext* context, int32_t value, void* element, TPageThread* before,
                               TPageThread** out_thread)
{
    if (!CanQueueThread(context, out_thread))
        return TOVA_E_GENERIC;
    if (element == nullptr)
        return TOVA_E_INVAL;
    // The document's script stack steps it.
    TPageThread* thread = Enqueue(context, TOVA_PAGETHREAD_ELEMENT, nullptr, before, TOVA_PAGETHREAD_FLAG_MANUAL);
    if (thread == nullptr)
        return TOVA_E_NOMEM;
    thread->fElement = element;
    thread->fValue = value;
    *out_thread = thread;
    return TOVA_E_OK;
}

int32_t TPageDepot_QueueScriptSource(TPageScriptContext* context, const char* text, int32_t length, int32_t value,
                                     int32_t charset, const TRequestOrigin* origin, TPageThread** out_thread)
{
    if (!CanQueueThread(context, out_thread))
        return TOVA_E_GENERIC;
    char* source = nullptr;
    if (!KeepCopy(&source, text, length))
        return TOVA_E_NOMEM;
    TPageThread* thread = Enqueue(context, TOVA_PAGETHREAD_SCHEME, origin);
    if (thread == nullptr) {
        tova_std_memory_free(source);
        return TOVA_E_NOMEM;
    }
    thread->fSource = source;
    thread->fSourceLength = length > 0 ? length : 0;
    thread->fSourceCharset = charset;
    thread->fValue = value;
    *out_thread = thread;
    return TOVA_E_OK;
}

int32_t TPageDepot_RunSchemeScript(TPageScriptContext* context, const char* url, int32_t length, int32_t value,
                                   int32_t charset, const TRequestOrigin* origin, TPageThread** out_thread)
{
    if (!CanQueueThread(context, out_thread))
        return TOVA_E_GENERIC;
    constexpr char kScheme[] = "javascript:";
    constexpr int32_t kSchemeLength = int32_t(sizeof kScheme - 1);
    if (length < kSchemeLength || !tova_ss_iprefix_cs(url, length, kScheme))
        return TOVA_E_INVAL;
    const int32_t rest = length - kSchemeLength;
    char* decoded;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
        decoded = static_cast<char*>(tova_std_memory_alloc(rest > 0 ? rest : 1));
    }
    if (decoded == nullptr)
        return TOVA_E_NOMEM;
    const int32_t n = tova_url_format_unescape_ss(decoded, url + kSchemeLength, rest);
    // The URL's text is UTF-8; the script runs in the page's character set.
    int32_t queued;
    if (charset == TOVA_CHARSET_UTF_8 || n == 0) {
        queued = TPageDepot_QueueScriptSource(context, decoded, n, value, charset, origin, out_thread);
    } else {
        TTextSlice span{decoded, n};
        const int32_t need = CharSet_ConvertSS(nullptr, &span, charset, TOVA_CHARSET_UTF_8);
        char* converted = nullptr;
        if (need > 0) {
            TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
            converted = static_cast<char*>(tova_std_memory_alloc(need));
        }
        span = TTextSlice{decoded, n};
        const int32_t made = converted ? CharSet_ConvertSS(converted, &span, charset, TOVA_CHARSET_UTF_8) : need;
        queued = made < 0 ? TOVA_E_NOMEM
                          : TPageDepot_QueueScriptSource(context, converted ? converted : "", made, value, charset,
                                                         origin, out_thread);
        if (converted)
            tova_std_memory_free(converted);
    }
    tova_std_memory_free(decoded);
    return queued;
}

int32_t TPageDepot_RunTimerScript(TPageScriptContext* context, TJSThread* state, void* data,
                                  TPageTimerDoneProc done, const TRequestOrigin* origin, TPageThread** out_thread)
{
    if (!CanQueueThread(context, out_thread))
        return TOVA_E_GENERIC;
    if (state == nullptr)
        return TOVA_E_INVAL;
    TPageThread* thread = Enqueue(context, TOVA_PAGETHREAD_TIMER, origin);
    if (thread == nullptr)
        return TOVA_E_NOMEM;
    thread->fInterp = state;
    thread->fTimerData = data;
    thread->fTimerDone = done;
    *out_thread = thread;
    return TOVA_E_OK;
}

namespace {

// What runs for an event's listener: an attribute's source, else a function.
struct ListenerCall {
    int32_t fKind;  // 7 an attribute's or handler property's, 8 a DOM listener
    const char* fSource;
    int32_t fSourceLength;
    int32_t fCharset;
    uint32_t fFunction;
};

TJSThread* StartListener(TPageScriptContext* context, const ListenerCall& call, TPageThread* thread)
{
    const TPageScriptHost* host = TPageDepot_ScriptHostOf(context);
    if (call.fFunction)
        return host->fRunListener ? host->fRunListener(context, call.fFunction, thread) : nullptr;
    return host->fRunHandler(context, call.fSource, call.fSourceLength, call.fCharset, thread);
}

int32_t RunListenerCall(TPageScriptContext* context, uint32_t target, const ListenerCall& call,
                        const TPageEventRecord* event, uint32_t entry, uintptr_t node)
{
    if (context == nullptr || (call.fSource == nullptr && !call.fFunction) || event == nullptr ||
        event->fEventType == nullptr)
        return 0;
    // An element the parse has not yet let scripts see has no handlers to
    // run; passing it over prevents nothing.
    TPageOutline* outline = context->fPane ? TBrowserPane_Outline(context->fPane) : nullptr;
    if (outline && target && TPageOutline_IsBeyondLimit(outline, tova_pix(target))) {
        tovaDebugPrintfPeer("EVENT: handler of an element past the readable limit passed over\n");
        return 0;
    }
    // The engine starts with the first script that needs it: while it
    // starts the listener waits its turn, one that cannot run is passed over.
    const int32_t engine = TPageDepot_ScriptEngineState(context);
    if (engine == TOVA_PAGEDEPOT_ENGINE_STARTING)
        return TOVA_E_IOSLEEP;
    if (engine != TOVA_PAGEDEPOT_ENGINE_READY || !TPageDepot_ScriptOpenEngine(context, call.fCharset))
        return 0;
    // Every handler of one event runs in its thread, on its one event
    // object, so that what one handler leaves there the next one sees.
    TPageThread* thread = entry ? TPageDepot_FindEventThread(context, entry) : nullptr;
    if (thread && !thread->fDone)
        return TOVA_E_WOULDBLOCK;
    if (thread == nullptr) {
        thread = NewThread(TOVA_PAGETHREAD_EVENT);
        if (thread == nullptr)
            return 0;
        thread->fEventEntry = entry;
        thread->fEventObject = TPageDepot_ScriptHostOf(context)->fNewEventObject(context, event);
        if (!thread->fEventObject) {
            Release(context, thread);
            return 0;
        }
        // Kept under its entry, with the object, until the event goes.
        if (entry)
            Link(context, thread, nullptr);
    }
    thread->fDone = tova_false;
    thread->fPrevent = 0;
    thread->fStopped = tova_false;
    thread->fElement = reinterpret_cast<void*>(uintptr_t(target));
    thread->fListenerType = call.fKind;
    thread->fEventType = event->fEventType->fID;
    thread->fEventNode = node;
    // At its target an event is there; above it, going down or bubbling up.
    const bool above = node != event->fTarget || !node;
    thread->fEventPhase = above && (event->fQueueFlags & TOVA_PAGEEVENT_QUEUE_CAPTURING) ? TOVA_PAGEEVENT_CAPTURING
                          : node && node != event->fTarget                               ? TOVA_PAGEEVENT_BUBBLING
                          : !node && event->fTarget   ? TOVA_PAGEEVENT_BUBBLING
                                                      : TOVA_PAGEEVENT_AT_TARGET;
    if (call.fSource)
        tovaDebugPrintfPeer("EVENT: script invoked: %.*s\n", int(call.fSourceLength < 40 ? call.fSourceLength : 40),
                            call.fSource);
    thread->fInterp = StartListener(context, call, thread);
    if (thread->fInterp == nullptr) {
        thread->fDone = tova_true;
        thread->fState = TOVA_PAGETHREAD_FINISHED;
        if (!entry)
            Release(context, thread);
        return 0;
    }
    thread->fState = TOVA_PAGETHREAD_RUNNING;
    TBrowser* browser = context->fPane ? TBrowserPane_Browser(context->fPane) : nullptr;
    // A handler of an event that a script caused (a write that parses, a
    // call that dispatches) does not run a slice inside that script's.
    const bool nested = browser && (browser->fBrowserFlag & TOVA_BROWSER_IN_SCRIPTPROGRESS);
    // A rest the thread's handler before asked for is not this one's.
    thread->fRest = 0;
    if (!nested) {
        if (browser)
            browser->fBrowserFlag |= TOVA_BROWSER_IN_SCRIPTPROGRESS;
        (void)TPageDepot_ScriptHostOf(context)->fRunSlice(context, thread->fInterp);
        if (browser)
            browser->fBrowserFlag &= ~uint32_t(TOVA_BROWSER_IN_SCRIPTPROGRESS);
    }
    if (!nested && !TPageDepot_ScriptHostOf(context)->fIsRunning(context, thread->fInterp)) {
        Finish(context, thread, 0);
        const int32_t prevent = thread->fPrevent;
        if (!entry)
            Release(context, thread);
        return prevent;
    }
    // It runs on in the queue; its event waits for its answer.
    if (!entry)
        Link(context, thread, nullptr);
    return TOVA_E_WOULDBLOCK;
}

}  // namespace

int32_t TPageDepot_RunScriptListener(TPageScriptContext* context, uint32_t target, TPageScriptListener* listener,
                                     const TPageEventRecord* event, uint32_t entry, uintptr_t node)
{
    if (listener == nullptr)
        return 0;
    const ListenerCall call{listener->fType, listener->fFunction ? nullptr : listener->fSource,
                            listener->fSourceLength, listener->fCharset, listener->fFunction};
    return RunListenerCall(context, target, call, event, entry, node);
}

int32_t TPageDepot_RunDOMListener(TPageScriptContext* context, uint32_t target, uint32_t function,
                                  const TPageEventRecord* event, uint32_t entry, uintptr_t node)
{
    const ListenerCall call{TOVA_PAGEEVENT_LISTENER_TYPE_DOM, nullptr, 0,
                            context ? TPageDepot_ScriptCharset(context) : 0, function};
    return RunListenerCall(context, target, call, event, entry, node);
}

TPageThread* TPageDepot_FindEventThread(TPageScriptContext* context, uint32_t entry)
{
    for (TPageThread* thread = context && entry ? context->fQueue : nullptr; thread; thread = thread->fNext)
        if (thread->fType == TOVA_PAGETHREAD_EVENT && thread->fEventEntry == entry)
            return thread;
    return nullptr;
}

namespace {

// Ends the thread: `how` is 0 when its script ran to its end, -1 when it is
// cut short; a timer's owner hears which before the state goes.
void Finish(TPageScriptContext* context, TPageThread* thread, int32_t how)
{
    if (thread->fDone)
        return;
    thread->fState = TOVA_PAGETHREAD_FINISHED;
    thread->fDone = tova_true;
    if (thread->fType == TOVA_PAGETHREAD_TIMER && thread->fTimerDone)
        thread->fTimerDone(context, thread->fInterp, thread->fTimerData, thread, how);
    if (thread->fType == TOVA_PAGETHREAD_EVENT && how == 0)
        TPageDepot_ScriptHostOf(context)->fEndHandler(context, thread->fInterp, thread);
    else
        TPageDepot_ScriptHostOf(context)->fDisposeThread(context, thread->fInterp);
    thread->fInterp = nullptr;
    if (thread->fHoldsScript) {
        thread->fHoldsScript = tova_false;
        TPageDepot_ReleasePageScript(context, static_cast<TPageScript*>(thread->fScriptThread), TOVA_PAGESCRIPT_ENDED);
        thread->fScriptThread = nullptr;
    }
    if (thread->fType == TOVA_PAGETHREAD_USERSCRIPT && how != 0) {
        // Cut short: when none of its kind is left, the user scripts are over.
        bool last = true;
        for (TPageThread* t = context->fQueue; t; t = t->fNext)
            last = last && (t == thread || t->fType != TOVA_PAGETHREAD_USERSCRIPT || t->fDone);
        if (last)
            context->fUserScriptState |= TOVA_PAGESCRIPT_USER_FINISHED;
    }
}

// The interpreter state of a thread to be started: a request's text
// compiled, an element's script from its document. Would-block while the
// document cannot give it yet; another failure ends the thread unrun.
int32_t StartPageThread(TPageScriptContext* context, TPageThread* thread)
{
    if (thread->fType == TOVA_PAGETHREAD_TIMER || thread->fType == TOVA_PAGETHREAD_EVENT)
        return thread->fInterp ? TOVA_E_OK : TOVA_E_INVAL;
    if (thread->fType == TOVA_PAGETHREAD_USERSCRIPT) {
        TJSThread* state = nullptr;
        const int32_t started = thread->fUserStart ? thread->fUserStart(context, thread, &state) : TOVA_E_INVAL;
        if (started == TOVA_E_OK && state == nullptr)
            return TOVA_E_INVAL;
        thread->fInterp = state;
        return started;
    }
    if (thread->fSource) {
        TJSThread* state = nullptr;
        if (TPageDepot_RunScriptSource(context, thread->fSource, thread->fSourceLength, uint32_t(thread->fValue),
                                       thread->fSourceCharset, 1, &state) == TOVA_E_NOMEM)
            return TOVA_E_WOULDBLOCK;
        thread->fInterp = state;
        return state ? TOVA_E_OK : TOVA_E_INVAL;
    }
    if (thread->fNetDoc == nullptr || thread->fScriptThread == nullptr)
        return TOVA_E_INVAL;
    // A record its element gave up while the thread waited its turn (a new
    // source, the element gone) is not run: the element's new record runs
    // in its place.
    if (static_cast<const TPageScript*>(thread->fScriptThread)->fState & TOVA_PAGESCRIPT_NORUN)
        return TOVA_E_INVAL;
    TJSThread* state = nullptr;
    const int32_t started = TNetDoc_StartScriptElement(thread->fNetDoc, thread->fScriptThread, &state);
    if (started == TOVA_E_OK && state == nullptr)
        return TOVA_E_INVAL;
    thread->fInterp = state;
    return started;
}

}  // namespace

tova_bool TPageDepot_HasTurn(const TPageScriptContext* context, const TPageThread* thread)
{
    // The depot's queue runs its entries one after another: a thread under
    // an entry behind one whose thread waits for the parser waits with it.
    bool entries_held = false;
    for (const TPageThread* t = context->fQueue; t; t = t->fNext) {
        if (t == thread)
            return t == context->fQueue || t->fType == TOVA_PAGETHREAD_ELEMENT ? tova_true : tova_false;
        if (!t->fWaitsForParser && !(entries_held && t->fEventEntry))
            return tova_false;
        entries_held = entries_held || (t->fWaitsForParser && t->fEventEntry);
    }
    return tova_false;
}

void TPageDepot_ScriptWaitsForParser(TPageScriptContext* context, const TJSThread* state)
{
    if (TPageThread* thread = TPageDepot_FindPageThread(context, state))
        thread->fWaitsForParser = tova_true;
}

void TPageDepot_ScriptRestsFor(TPageScriptContext* context, const TJSThread* state, int32_t ms)
{
    if (TPageThread* thread = TPageDepot_FindPageThread(context, state))
        thread->fRest = ms;
}

void TPageDepot_StepPageThread(TPageScriptContext* context, TPageThread* thread, int32_t* io_wake)
{
    if (thread->fDone || !TPageDepot_HasTurn(context, thread))
        return;
    ++thread->fSteps;
    if (context->fStepProc) {
        context->fStepProc(context, thread, io_wake);
        return;
    }
    auto lower = [&](int32_t wake) {
        if (io_wake && wake < *io_wake)
            *io_wake = wake;
    };
    if (thread->fState == TOVA_PAGETHREAD_TO_START) {
        const int32_t engine = TPageDepot_ScriptEngineState(context);
        if (engine == TOVA_PAGEDEPOT_ENGINE_STARTING) {
            // It starts once the engine is there.
            lower(0);
            return;
        }
        if (engine != TOVA_PAGEDEPOT_ENGINE_READY) {
            Finish(context, thread, -1);
            return;
        }
        const int32_t started = StartPageThread(context, thread);
        if (started == TOVA_E_WOULDBLOCK || started == TOVA_E_IOSLEEP) {
            // An external script still on its way: look again soon.
            lower(started == TOVA_E_IOSLEEP ? TOVA_PAGESCRIPT_WAIT_MS : 0);
            return;
        }
        if (started != TOVA_E_OK) {
            Finish(context, thread, -1);
            return;
        }
        thread->fState = TOVA_PAGETHREAD_RUNNING;
    }
    TOVA_ASSERT(thread->fInterp != nullptr);
    TBrowser* browser = context->fPane ? TBrowserPane_Browser(context->fPane) : nullptr;
    // A script that causes a page step (an event, a parse) does not run
    // another slice inside its own.
    if (browser && (browser->fBrowserFlag & TOVA_BROWSER_IN_SCRIPTPROGRESS)) {
        lower(0);
        return;
    }
    if (browser)
        browser->fBrowserFlag |= TOVA_BROWSER_IN_SCRIPTPROGRESS;
    thread->fWaitsForParser = tova_false;
    thread->fRest = 0;
    const int32_t wake = TPageDepot_ScriptHostOf(context)->fRunSlice(context, thread->fInterp);
    if (browser)
        browser->fBrowserFlag &= ~uint32_t(TOVA_BROWSER_IN_SCRIPTPROGRESS);
    if (TPageDepot_ScriptHostOf(context)->fIsRunning(context, thread->fInterp)) {
        // A slice that broke to wait for what is not there before a while
        // would only break again if stepped at once.
        lower(thread->fRest > 0 ? thread->fRest : wake);
        return;
    }
    Finish(context, thread, 0);
}

tova_bool TPageDepot_IsPageThreadDone(TPageScriptContext*, TPageThread* thread) { return thread->fDone; }

TPageThread* TPageDepot_FindEntryThread(TPageScriptContext* context, uint32_t entry)
{
    for (TPageThread* thread = context && entry ? context->fQueue : nullptr; thread; thread = thread->fNext)
        if (thread->fEventEntry == entry)
            return thread;
    return nullptr;
}

int32_t TPageDepot_RunScriptElement(TPageScriptContext* context, uint32_t flags, TPageScript* script,
                                    TPageThread* before, TPageThread** out_thread)
{
    if (!CanQueueThread(context, out_thread))
        return TOVA_E_GENERIC;
    if (script == nullptr)
        return TOVA_E_INVAL;
    script->fState |= TOVA_PAGESCRIPT_REQUESTED;
    if (!(script->fState & 3u) || (script->fState & TOVA_PAGESCRIPT_NORUN))
        return TOVA_E_INVAL;
    TPageThread* thread = Enqueue(context, TOVA_PAGETHREAD_ELEMENT, nullptr, before, flags);
    if (thread == nullptr)
        return TOVA_E_NOMEM;
    thread->fElement = reinterpret_cast<void*>(uintptr_t(script->fElement));
    thread->fScriptThread = script;
    thread->fHoldsScript = tova_true;
    ++script->fUseCount;
    *out_thread = thread;
    return TOVA_E_OK;
}

int32_t TPageDepot_RunDeferredScripts(TPageScriptContext* context, TNetDoc* doc)
{
    // The list is in document order, and so are the threads.
    for (TPageScript* script = context ? context->fScripts : nullptr; script; script = script->fNext) {
        if (!script->fDeferred || (script->fState & TOVA_PAGESCRIPT_RELEASED))
            continue;
        script->fState |= TOVA_PAGESCRIPT_DEFERRED | TOVA_PAGESCRIPT_RELEASED;
        TPageThread* thread = nullptr;
        if (TPageDepot_RunScriptElement(context, 0, script, nullptr, &thread) == TOVA_E_NOMEM)
            return TOVA_E_NOMEM;
        if (thread)
            thread->fNetDoc = doc;
    }
    return TOVA_E_OK;
}

namespace {

// An owner's step: only the thread whose turn it is runs.
int32_t StepOwned(TPageScriptContext* context, TPageThread* thread, int32_t* out_wake)
{
    *out_wake = 0;
    if (!TPageDepot_HasTurn(context, thread))
        return TOVA_E_IOSLEEP;
    int32_t wake = INT_MAX;
    TPageDepot_StepPageThread(context, thread, &wake);
    if (!thread->fDone) {
        // One that waits for its text looks again after a while, not at once.
        *out_wake = wake;
        return TOVA_E_WOULDBLOCK;
    }
    *out_wake = INT_MAX;
    return TOVA_E_OK;
}

}  // namespace

int32_t TPageDepot_StepScriptElement(TPageScriptContext* context, TPageThread* thread, int32_t* out_wake)
{
    TOVA_ASSERT(thread->fType == TOVA_PAGETHREAD_ELEMENT);
    return StepOwned(context, thread, out_wake);
}

int32_t TPageDepot_StepTimerScript(TPageScriptContext* context, TPageThread* thread, int32_t* out_wake)
{
    TOVA_ASSERT(thread->fType == TOVA_PAGETHREAD_TIMER);
    const int32_t stepped = StepOwned(context, thread, out_wake);
    if (stepped == TOVA_E_OK)
        TPageDepot_FreePageThread(context, thread);
    return stepped;
}

tova_bool TPageDepot_IsScriptElementDone(TPageScriptContext*, TPageThread* thread)
{
    return thread->fType == TOVA_PAGETHREAD_ELEMENT && thread->fDone;
}

void TPageDepot_RemoveScriptElement(TPageScriptContext* context, TPageThread* thread)
{
    TPageDepot_FreePageThread(context, thread);
}

int32_t TPageDepot_RunUserScript(TPageScriptContext* context, void* data, TPageUserScriptStartProc start,
                                 const TRequestOrigin* origin, TPageThread* after, TPageThread** out_thread)
{
    if (!CanQueueThread(context, out_thread))
        return TOVA_E_GENERIC;
    TPageThread* thread = Enqueue(context, TOVA_PAGETHREAD_USERSCRIPT, origin, after ? after->fNext : nullptr, 0,
                                  after);
    if (thread == nullptr)
        return TOVA_E_NOMEM;
    thread->fTimerData = data;
    thread->fUserStart = start;
    *out_thread = thread;
    return TOVA_E_OK;
}

void TPageDepot_StartUserScripts(TPageScriptContext* context)
{
    if (context == nullptr || (context->fUserScriptState & TOVA_PAGESCRIPT_USER_STARTED))
        return;
    context->fUserScriptState |= TOVA_PAGESCRIPT_USER_STARTED;
    if (!context->fUserScriptsProc || context->fUserScriptsProc(context) != 0)
        context->fUserScriptState |= TOVA_PAGESCRIPT_USER_FINISHED;
}

void TPageDepot_FinalizePageThread(TPageScriptContext* context, TPageThread* thread) { Finish(context, thread, -1); }

void TPageDepot_FreePageThread(TPageScriptContext* context, TPageThread* thread)
{
    for (TPageThread** link = &context->fQueue; *link; link = &(*link)->fNext) {
        if (*link == thread) {
            *link = thread->fNext;
            Release(context, thread);
            return;
        }
    }
    TOVA_ASSERT_MSG(tova_false, "page thread not queued");
}

namespace {

// A null procedure taken in would be called the next time the table is asked.
template <typename Proc, int32_t Capacity>
tova_bool AddProc(TPageProcTable<Proc, Capacity>* table, Proc proc, void* user)
{
    if (table->fCount >= Capacity || proc == nullptr)
        return tova_false;
    table->fProcs[table->fCount] = proc;
    table->fUsers[table->fCount] = user;
    ++table->fCount;
    return tova_true;
}

}  // namespace

tova_bool TPageItemReleaseTable_Add(TPageItemReleaseTable* table, TPageItemReleaseProc proc, void* user)
{
    return AddProc(table, proc, user);
}

void TPageDepot_AskItemRelease(const TPageItemReleaseTable* table, TNetDoc* netdoc, uint32_t item,
                               tova_bool* out_answer)
{
    *out_answer = tova_true;
    if (table == nullptr)
        return;
    for (int32_t i = 0; i < table->fCount; ++i) {
        if (!table->fProcs[i](table->fUsers[i], netdoc, item)) {
            *out_answer = tova_false;
            return;
        }
    }
}

namespace {

void Notify(const TPageObserverTable* table, int32_t event, void* subject, uint32_t item)
{
    if (table == nullptr)
        return;
    for (int32_t i = 0; i < table->fCount; ++i)
        table->fProcs[i](table->fUsers[i], event, subject, item);
}

}  // namespace

tova_bool TPageObserverTable_Add(TPageObserverTable* table, TPageObserverProc proc, void* user)
{
    return AddProc(table, proc, user);
}

void TPageDepot_NotifySpeculation(const TPageObserverTable* table, TNetDoc* netdoc, uint32_t item, void* unused)
{
    (void)unused;
    Notify(table, TOVA_PAGEOBSERVE_SPECULATION, netdoc, item);
}

void TPageDepot_NotifyPaneReset(const TPageObserverTable* table, TBrowserPane* pane, int32_t unused)
{
    (void)unused;
    Notify(table, TOVA_PAGEOBSERVE_PANE_RESET, pane, 0);
}
