// The page's scripts in the depot's event queue (see tova_depot_script.h).
#include "tova/libwww/browser/tova_depot_script.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/browser/tova_page_depot_items.h"

namespace tova2 {

const TPageScriptClass* gTova2PageScriptClass = nullptr;

namespace {

// Queued events store the address of this type in fType, so it needs static storage to outlive the
// call that queues them.
const TPageEventType kScriptScheme{TOVA_PAGEEVENT_SCRIPT_SCHEME, "script_scheme"};

const TPageScriptClass* Class() { return gTova2PageScriptClass; }

// The handler text shown in the debug output is cut at 40 bytes.
constexpr int32_t kShownScript = 40;

// A nil item gives nil, which lets callers nest the call, as TPageDepot_StopScripts does to get
// from the queue root to the first event's script.
tova_pix FirstChild(TPageDepot* depot, tova_pix item)
{
    return item ? TTree_FirstChild(&depot->fTree, item) : tova_pix_nil;
}

// One engine run guarded against nesting: the delay it wants, or none while
// another run is in progress.
int32_t RunEngine(TPageDepot* depot, TPageScriptEngine* engine)
{
    TBrowser* browser = DepotBrowser(depot);
    // The flag sits on the browser, not the depot, so a run begun for one depot also holds back
    // others of the same browser. Without a browser there is no guard.
    if (browser && (browser->fFlags & TOVA_BROWSER_IN_SCRIPTPROGRESS))
        return TOVA_DEPOT_NO_WAIT;
    if (browser)
        browser->fFlags |= TOVA_BROWSER_IN_SCRIPTPROGRESS;
    const int32_t delay = Class()->fRun ? Class()->fRun(engine) : TOVA_DEPOT_NO_WAIT;
    // Cleared only by the call that set it, as the nested call has already returned above. Left
    // set, it would refuse each later run.
    if (browser)
        browser->fFlags &= ~TOVA_BROWSER_IN_SCRIPTPROGRESS;
    return delay;
}

// A step of a record's code: 0 while the engine still has it to run.
tova_bool StepCode(TPageDepot* depot, TPageScriptEngine* engine, intptr_t code, int32_t* out_delay)
{
    *out_delay = RunEngine(depot, engine);
    // The code's state is asked even when the run was refused, so code still runnable stays
    // unfinished with no delay wanted. Without fIsRunnable, one step counts as the whole run.
    return Class()->fIsRunnable && Class()->fIsRunnable(engine, code) ? tova_false : tova_true;
}

// The result is true on every path. Failure shows only as a zero fCode, which the caller must have
// cleared beforehand because some paths leave it untouched.
tova_bool CompileHandler(TPageDepot* depot, TPageScriptEvent* record, const TDepotListener& listener, tova_pix handle)
{
    // The flag decides how fValue1 is read: as the engine's function word when set, otherwise as
    // the handle of a string holding the handler's source.
    if (listener.fListenerFlag & TOVA_LISTENER_COMPILED) {
        // A function the scripts gave; none leaves the record without code.
        if (listener.fValue1 && Class()->fCompileHandler)
            record->fCode = Class()->fCompileHandler(record->fEngine, record, nullptr, 0, listener.fValue1, handle);
        return tova_true;
    }
    const TString text{uint32_t(listener.fValue1)};
    if (!text)
        return tova_true;
    const int32_t length = TString_Length(text);
    const char* chars = static_cast<const char*>(tova_std_vhandle_lock(text));
    // The precision limits the output to the string's length or 40, whichever is less: a 12-byte
    // handler prints 12 bytes, a 100-byte one prints 40. The compile call below still gets the
    // full length.
    tovaDebugPrintfPeer("EVENT: script invoked: %.*s\n", length < kShownScript ? length : kShownScript, chars);
    if (Class()->fCompileHandler)
        record->fCode = Class()->fCompileHandler(record->fEngine, record, chars, length, 0, handle);
    // The characters are used by the compile call, so the lock is held until it has returned.
    tova_std_vhandle_unlock(text);
    (void)depot;
    return tova_true;
}

}  // namespace

TPageScriptEngine* TPageDepot_ScriptEngine(TPageDepot* depot)
{
    return Class() ? TPageDepot_Module(depot, 0, tova_true) : nullptr;
}

// The record lives in the first child of the queued event. It is worked on as a local copy and
// reaches the tree only with the final write.
tova_bool TPageDepot_NewEventScript(TPageDepot* depot, TPageDepotEvent* event, intptr_t value, tova_pix listener,
                                    tova_pix queued, tova_pix target)
{
    const TDepotListener l = TPageDepot_ReadListener(depot, listener);
    TOVA_ASSERT_MSG(l.fEventListenerType == TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT,
                    "listener->fEventListenerType == TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT");
    if (!TPageDepot_IsStarted(depot) || l.fEventListenerType != TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT)
        return tova_false;
    TPageScriptEngine* engine = TPageDepot_ScriptEngine(depot);
    if (!engine)
        return tova_false;
    const uintptr_t element = target ? TPageDepot_ReadEventTarget(depot, target).fElement : 0;
    TPageScript script{};
    tova_pix item = FirstChild(depot, queued);
    if (item) {
        // The following script listeners of the event share its record and target object.
        DepotItem_Read(depot, item, &script);
        TOVA_ASSERT_MSG(script.fType == TOVA_PAGESCRIPT_EVENT, "script->fType == TOVA_PAGESCRIPT_EVENT");
        if (script.fType != TOVA_PAGESCRIPT_EVENT)
            return tova_false;
    } else {
        // The zeroed record is appended before the target object is asked for, so a failed append
        // returns with no object to release.
        item = DepotItem_Append(depot, queued, &script, int32_t(sizeof script));
        if (!item)
            return tova_false;
        // Made only with a new record. A reused one keeps the object read from the tree, so
        // TPageScript_Tidy has a single object to release however many listeners shared it.
        script.uEvent.fTargetObject =
            Class()->fTargetObject ? Class()->fTargetObject(engine, element) : 0;
    }
    TPageScriptEvent* record = &script.uEvent;
    record->fType = TOVA_PAGESCRIPT_EVENT;
    record->fEventWord = event && event->fType ? event->fType->fId : 0;
    record->fValue = value;
    record->fTargetItem = element;
    record->fEngine = engine;
    // A reused record may carry a value from the listener before, and CompileHandler does not set
    // the code when there is no text or no function.
    record->fCode = 0;
    CompileHandler(depot, record, l, listener);
    // Written even when nothing was compiled. A record with zero code then counts as finished at
    // its first step.
    DepotItem_Write(depot, item, &script);
    return tova_true;
}

namespace {

// A step of the record's code (none: finished at once); once the engine has
// run it through, `end` ends it and the record keeps no code.
template <typename EndProc>
tova_bool RunRecord(TPageDepot* depot, tova_pix item, TPageScript* script, TPageScriptEngine* engine, intptr_t* code,
                    int32_t* out_delay, EndProc end)
{
    *out_delay = TOVA_DEPOT_NO_WAIT;
    // `code` points into `script`, so clearing it through the pointer changes the copy that is
    // written back below.
    if (!*code)
        return tova_true;
    // Nothing in the record has changed while the code is unfinished, so it is not written back
    // and the next step starts from the same item.
    if (!StepCode(depot, engine, *code, out_delay))
        return tova_false;
    end(*code);
    *code = 0;
    // The stored record must lose its code too, or TPageScript_EndCode would later read it from
    // the tree and end it a second time.
    DepotItem_Write(depot, item, script);
    return tova_true;
}

}  // namespace

tova_bool TPageScript_RunEvent(TPageDepot* depot, tova_pix item, TPageScript* script, TPageDepotEvent* event,
                               int32_t* out_delay)
{
    TOVA_ASSERT_MSG(script->fType == TOVA_PAGESCRIPT_EVENT, "script->fType == TOVA_PAGESCRIPT_EVENT");
    *out_delay = TOVA_DEPOT_NO_WAIT;
    if (script->fType != TOVA_PAGESCRIPT_EVENT)
        return tova_true;
    TPageScriptEvent* record = &script->uEvent;
    return RunRecord(depot, item, script, record->fEngine, &record->fCode, out_delay, [&](intptr_t code) {
        // A true result from fEndHandler marks the caller's copy of the event as prevented. The
        // flag is not written to the queue here, and a nil event just drops it.
        if (Class()->fEndHandler && Class()->fEndHandler(record->fEngine, code) && event)
            event->fFlags |= TOVA_PAGEEVENT_FLAG_PREVENTED;
    });
}

tova_bool TPageScript_RunScheme(TPageDepot* depot, tova_pix item, TPageScript* script, TPageDepotEvent*,
                                int32_t* out_delay)
{
    TOVA_ASSERT_MSG(script->fType == TOVA_PAGESCRIPT_SCHEME, "script->fType == TOVA_PAGESCRIPT_SCHEME");
    *out_delay = TOVA_DEPOT_NO_WAIT;
    if (script->fType != TOVA_PAGESCRIPT_SCHEME)
        return tova_true;
    TPageScriptScheme* record = &script->uScheme;
    // Ending a URL script gives no result, so unlike a handler it has no way to mark its event as
    // prevented.
    return RunRecord(depot, item, script, record->fEngine, &record->fCode, out_delay, [&](intptr_t code) {
        if (Class()->fEndScheme)
            Class()->fEndScheme(record->fEngine, code);
    });
}

tova_bool TPageDepot_QueueSchemeScript(TPageDepot* depot, const char* text, int32_t length, intptr_t value,
                                       const intptr_t* request)
{
    if (!TPageDepot_IsStarted(depot) || !depot->fEventQueueRoot)
        return tova_false;
    TPageScriptEngine* engine = TPageDepot_ScriptEngine(depot);
    if (!engine)
        return tova_false;
    TPageDepotEvent event{};
    event.fType = &kScriptScheme;
    // The event goes under the queue root and the script under the event, the two levels that
    // TPageDepot_FindScriptEvent and TPageDepot_RunEventScript walk.
    const tova_pix queued = DepotItem_Append(depot, depot->fEventQueueRoot, &event);
    if (!queued)
        return tova_false;
    TPageScript script{};
    TPageScriptScheme* record = &script.uScheme;
    record->fType = TOVA_PAGESCRIPT_SCHEME;
    record->fNoRequest = request ? 0 : 1;
    // A request must hold at least three words, as the third one is kept here. Without a request
    // the word is 0 and fNoRequest is 1.
    record->fRequestWord = request ? request[2] : 0;
    record->fEngine = engine;
    const tova_pix item = DepotItem_Append(depot, queued, &script, int32_t(sizeof script));
    // Compiling comes after the append, so no code is made that has no item to hold it. A failed
    // append and a failed compile both end as zero code and share the removal below.
    record->fCode = item && Class()->fCompileScheme ? Class()->fCompileScheme(engine, text, length, value, request) : 0;
    if (!record->fCode) {
        TTree_Remove(&depot->fTree, queued);
        return tova_false;
    }
    // The append stored the record before it had its code, so it has to be written again.
    DepotItem_Write(depot, item, &script);
    return tova_true;
}

tova_bool TPageDepot_DeferSchemeScript(TPageDepot* depot, const char* text, int32_t length, intptr_t value)
{
    if (!TPageDepot_IsStarted(depot))
        return tova_false;
    // The list's root is made with the first deferred script and made anew after
    // TPageDepot_TidyDeferredScripts has cleared it.
    if (!depot->fDeferredScriptRoot) {
        depot->fDeferredScriptRoot = TTree_AddZeroNode(&depot->fTree, 4);
        if (!depot->fDeferredScriptRoot)
            return tova_false;
    }
    TPageScript script{};
    script.uDeferred.fType = TOVA_PAGESCRIPT_DEFERRED;
    script.uDeferred.fValue = value;
    script.uDeferred.fText = String_NewSS(text, length);
    if (!script.uDeferred.fText)
        return tova_false;
    // Once appended, the record owns the string, and TPageDepot_QueueDeferredScripts or
    // TPageScript_EndCode frees it. Until then it belongs to this function, which must free it
    // when the append fails.
    if (!DepotItem_Append(depot, depot->fDeferredScriptRoot, &script, int32_t(sizeof script))) {
        tova_std_vhandle_free(script.uDeferred.fText);
        return tova_false;
    }
    return tova_true;
}

void TPageDepot_QueueDeferredScripts(TPageDepot* depot)
{
    for (tova_pix item = FirstChild(depot, depot->fDeferredScriptRoot); item; item = TTree_Next(&depot->fTree, item)) {
        TPageScript script;
        // Records already queued have a nil text and are passed over, so a second call does not
        // queue the same script twice.
        if (!DepotItem_Read(depot, item, &script) || script.fType != TOVA_PAGESCRIPT_DEFERRED ||
            !script.uDeferred.fText)
            continue;
        const TString text = script.uDeferred.fText;
        const char* chars = static_cast<const char*>(tova_std_vhandle_lock(text));
        // The result is not looked at: a script that fails to compile or queue is dropped, and its
        // text is freed just the same.
        TPageDepot_QueueSchemeScript(depot, chars, TString_Length(text), script.uDeferred.fValue, nullptr);
        tova_std_vhandle_unlock(text);
        tova_std_vhandle_free(text);
        // The item stays in the list, which keeps the walk to the next one valid. Its nil text
        // must be stored so that later tidying does not free the string again.
        script.uDeferred.fText = tova_vhandle_nil;
        DepotItem_Write(depot, item, &script);
    }
}

tova_bool TPageDepot_FindScriptEvent(TPageDepot* depot, intptr_t code, uint32_t type_mask, int32_t* out_type,
                                     TPageScript* out_script)
{
    for (tova_pix queued = FirstChild(depot, depot->fEventQueueRoot); queued;
         queued = TTree_Next(&depot->fTree, queued)) {
        TPageDepotEvent event;
        if (!DepotItem_Read(depot, queued, &event) || !event.fType)
            continue;
        const int32_t id = event.fType->fId;
        // The mask has 32 bits, so ids outside 0 to 31 cannot be asked for and must not reach the
        // shift. TOVA_PAGEEVENT_SCRIPT_SCHEME, 26, is matched by the bit 0x04000000.
        if (id < 0 || id > 31 || !(type_mask & (1u << id)))
            continue;
        TPageScript script;
        // An event without a script has no first child, and the failed read skips it.
        if (!DepotItem_Read(depot, FirstChild(depot, queued), &script))
            continue;
        intptr_t runs = 0;
        if (script.fType == TOVA_PAGESCRIPT_EVENT)
            runs = script.uEvent.fCode;
        else if (script.fType == TOVA_PAGESCRIPT_SCHEME)
            runs = script.uScheme.fCode;
        else
            TOVA_ASSERT_MSG(false, "tova_false");
        // Zero stands for no code, so looking for 0 finds nothing even among finished records. The
        // outputs are written only on a match.
        if (runs && runs == code) {
            *out_type = id;
            *out_script = script;
            return tova_true;
        }
    }
    return tova_false;
}

// Ends the code without running it further. Each case clears what it gave up and the record is
// written back, so a second call on the item finds nothing left to end.
void TPageScript_EndCode(TPageDepot* depot, tova_pix item, TPageScript* script)
{
    switch (script->fType) {
    case TOVA_PAGESCRIPT_EVENT:
        // The result of fEndHandler is dropped here, so a handler cut short does not mark its
        // event as prevented. The code is cleared even when no class is registered.
        if (script->uEvent.fCode && Class() && Class()->fEndHandler)
            Class()->fEndHandler(script->uEvent.fEngine, script->uEvent.fCode);
        script->uEvent.fCode = 0;
        break;
    case TOVA_PAGESCRIPT_SCHEME:
        if (script->uScheme.fCode && Class() && Class()->fEndScheme)
            Class()->fEndScheme(script->uScheme.fEngine, script->uScheme.fCode);
        script->uScheme.fCode = 0;
        break;
    case TOVA_PAGESCRIPT_DEFERRED:
        if (script->uDeferred.fText)
            tova_std_vhandle_free(script->uDeferred.fText);
        script->uDeferred.fText = tova_vhandle_nil;
        break;
    default: TOVA_ASSERT_MSG(false, "tova_false"); break;
    }
    DepotItem_Write(depot, item, script);
}

void TPageScript_Tidy(TPageDepot* depot, tova_pix item, TPageScript* script)
{
    // The handler's code is ended before the target object it was compiled for is released.
    TPageScript_EndCode(depot, item, script);
    if (script->fType == TOVA_PAGESCRIPT_EVENT && script->uEvent.fTargetObject) {
        if (Class() && Class()->fReleaseTargetObject)
            Class()->fReleaseTargetObject(script->uEvent.fEngine, script->uEvent.fTargetObject);
        script->uEvent.fTargetObject = 0;
        DepotItem_Write(depot, item, script);
    }
}

void TPageDepot_TidyDeferredScripts(TPageDepot* depot)
{
    if (!depot->fDeferredScriptRoot)
        return;
    for (tova_pix item = FirstChild(depot, depot->fDeferredScriptRoot); item; item = TTree_Next(&depot->fTree, item)) {
        TPageScript script;
        if (DepotItem_Read(depot, item, &script))
            TPageScript_Tidy(depot, item, &script);
    }
    // The records must be tidied before this, as they hold the only handles to their texts.
    // Clearing the root lets a later TPageDepot_DeferSchemeScript start a new list.
    TTree_Remove(&depot->fTree, depot->fDeferredScriptRoot);
    depot->fDeferredScriptRoot = tova_pix_nil;
}

void TPageDepot_StopScripts(TPageDepot* depot)
{
    if (!TPageDepot_IsStarted(depot))
        return;
    // Only the script of the event at the head of the queue is ended; events behind it keep their
    // code. The items themselves stay in the tree.
    const tova_pix first = FirstChild(depot, FirstChild(depot, depot->fEventQueueRoot));
    TPageScript script;
    if (DepotItem_Read(depot, first, &script))
        TPageScript_EndCode(depot, first, &script);
    // Ending a deferred record frees its text, so TPageDepot_QueueDeferredScripts passes over it
    // from then on.
    for (tova_pix item = FirstChild(depot, depot->fDeferredScriptRoot); item; item = TTree_Next(&depot->fTree, item))
        if (DepotItem_Read(depot, item, &script))
            TPageScript_EndCode(depot, item, &script);
}

tova_bool TPageDepot_RunEventScript(TPageDepot* depot, tova_pix queued, TPageDepotEvent* event, int32_t* out_delay)
{
    *out_delay = TOVA_DEPOT_NO_WAIT;
    const tova_pix item = FirstChild(depot, queued);
    TPageScript script;
    // An event without a script child counts as finished at once, with no delay wanted.
    if (!DepotItem_Read(depot, item, &script))
        return tova_true;
    // Any type other than the scheme goes to TPageScript_RunEvent, which checks for the event type
    // itself and reports others as finished.
    return script.fType == TOVA_PAGESCRIPT_SCHEME ? TPageScript_RunScheme(depot, item, &script, event, out_delay)
                                                  : TPageScript_RunEvent(depot, item, &script, event, out_delay);
}

void TPageDepot_TidyEventScript(TPageDepot* depot, tova_pix queued)
{
    // Each pass removes the first child, so the loop asks for the first again rather than stepping
    // on from a removed item. Tidying precedes the removal because it writes to the item.
    while (const tova_pix item = FirstChild(depot, queued)) {
        TPageScript script;
        if (DepotItem_Read(depot, item, &script))
            TPageScript_Tidy(depot, item, &script);
        TTree_Remove(&depot->fTree, item);
    }
}

}  // namespace tova2
