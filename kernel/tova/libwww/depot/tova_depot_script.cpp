// Page scripts: the queue of element page threads and the item-release question.
#include "tova/libwww/depot/tova_depot_script.h"

#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"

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
}

void TPageScriptContext_Finalize(TPageScriptContext* context)
{
    while (context->fQueue)
        TPageDepot_DeletePageThread(context, context->fQueue);
    while (TPageScript* script = context->fScripts) {
        context->fScripts = script->fNext;
        if (script->fText)
            tova_std_memory_free(script->fText);
        tova_std_memory_free(script);
    }
    while (TPageScriptListener* listener = context->fListeners) {
        context->fListeners = listener->fNext;
        tova_std_memory_free(listener);
    }
    // The tank reports a free of nil as a caller's fault.
    if (context->fLastSource)
        tova_std_memory_free(context->fLastSource);
    context->fLastSource = nullptr;
}

int32_t TPageDepot_ScriptEngineState(TPageScriptContext* context)
{
    if (context == nullptr || context->fScriptsOff)
        return TOVA_PAGEDEPOT_ENGINE_NONE;
    return context->fEngineState;
}

int32_t TPageDepot_ScriptsUsable(TPageScriptContext* context)
{
    return TPageDepot_ScriptEngineState(context) == TOVA_PAGEDEPOT_ENGINE_READY ? 0 : TOVA_E_INVAL;
}

TPageScript* TPageDepot_NewScript(TPageScriptContext* context, uint32_t element)
{
    if (context == nullptr)
        return nullptr;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    auto* script = static_cast<TPageScript*>(tova_std_memory_zeroalloc(sizeof(TPageScript)));
    if (script == nullptr)
        return nullptr;
    script->fElement = element;
    script->fLine = 1;
    script->fNext = context->fScripts;
    context->fScripts = script;
    return script;
}

void TPageDepot_SetScriptLine(TPageScriptContext*, TPageScript* script, int32_t line) { script->fLine = line; }

void TPageDepot_SetScriptSource(TPageScriptContext*, TPageScript* script, uint32_t state, void* inclusion)
{
    script->fState = (script->fState & ~3u) | (state & 3u);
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

int32_t TPageDepot_RequestScript(TPageScriptContext* context, const char*, int32_t, void** out_inclusion)
{
    *out_inclusion = nullptr;
    if (context == nullptr || context->fScriptsOff || context->fRequestsRefused)
        return TOVA_E_INVAL;
    *out_inclusion = context;
    return 0;
}

int32_t TPageDepot_RunScriptSource(TPageScriptContext* context, const char* text, int32_t length, uint32_t,
                                   int32_t, int32_t line)
{
    if (!KeepCopy(&context->fLastSource, text, length))
        return TOVA_E_NOMEM;
    context->fLastSourceLength = length;
    context->fLastSourceLine = line;
    ++context->fSourcesRun;
    return 0;
}

TPageScriptListener* TPageDepot_FindListener(TPageScriptContext* context, uint32_t target, int32_t type, int32_t value)
{
    for (TPageScriptListener* l = context ? context->fListeners : nullptr; l; l = l->fNext)
        if (l->fTarget == target && l->fType == type && l->fEvent == value)
            return l;
    return nullptr;
}

TPageScriptListener* TPageDepot_NewScriptListener(TPageScriptContext* context, uint32_t target, int32_t event,
                                            int32_t position)
{
    if (context == nullptr)
        return nullptr;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    auto* listener = static_cast<TPageScriptListener*>(tova_std_memory_zeroalloc(sizeof(TPageScriptListener)));
    if (listener == nullptr)
        return nullptr;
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

int32_t TPageDepot_QueueScript(TPageScriptContext* context, int32_t value, void* element, TPageThread* before,
                               TPageThread** out_thread)
{
    *out_thread = nullptr;
    if (context == nullptr || context->fScriptsOff)
        return TOVA_E_GENERIC;
    if (element == nullptr)
        return TOVA_E_INVAL;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    auto* thread = static_cast<TPageThread*>(tova_std_memory_zeroalloc(sizeof(TPageThread)));
    if (thread == nullptr)
        return TOVA_E_NOMEM;
    thread->fElement = element;
    thread->fValue = value;
    TPageThread** link = &context->fQueue;
    while (*link && *link != before)
        link = &(*link)->fNext;
    thread->fNext = *link;
    *link = thread;
    *out_thread = thread;
    return TOVA_E_OK;
}

int32_t TPageDepot_QueueScriptSource(TPageScriptContext* context, const char* text, int32_t length, int32_t value,
                                     int32_t charset, const TRequestOrigin* origin, TPageThread** out_thread)
{
    *out_thread = nullptr;
    if (context == nullptr || context->fScriptsOff)
        return TOVA_E_GENERIC;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    auto* thread = static_cast<TPageThread*>(tova_std_memory_zeroalloc(sizeof(TPageThread)));
    if (thread == nullptr)
        return TOVA_E_NOMEM;
    if (!KeepCopy(&thread->fSource, text, length)) {
        tova_std_memory_free(thread);
        return TOVA_E_NOMEM;
    }
    if (origin) {
        thread->fOrigin = static_cast<TRequestOrigin*>(tova_std_memory_alloc(sizeof(TRequestOrigin)));
        if (thread->fOrigin == nullptr) {
            tova_std_memory_free(thread->fSource);
            tova_std_memory_free(thread);
            return TOVA_E_NOMEM;
        }
        *thread->fOrigin = *origin;
    }
    thread->fSourceLength = length > 0 ? length : 0;
    thread->fSourceCharset = charset;
    thread->fValue = value;
    TPageThread** link = &context->fQueue;
    while (*link)
        link = &(*link)->fNext;
    *link = thread;
    *out_thread = thread;
    return TOVA_E_OK;
}

void TPageDepot_StepPageThread(TPageScriptContext* context, TPageThread* thread, int32_t* io_wake)
{
    if (context->fQueue != thread || thread->fDone)
        return;
    ++thread->fSteps;
    if (context->fStepProc)
        context->fStepProc(context, thread, io_wake);
    // Without memory the request stays to run at a later step.
    else if (thread->fSource == nullptr ||
             TPageDepot_RunScriptSource(context, thread->fSource, thread->fSourceLength, uint32_t(thread->fValue),
                                        thread->fSourceCharset, 1) != TOVA_E_NOMEM)
        thread->fDone = tova_true;
}

tova_bool TPageDepot_IsPageThreadDone(TPageScriptContext*, TPageThread* thread) { return thread->fDone; }

void TPageDepot_DeletePageThread(TPageScriptContext* context, TPageThread* thread)
{
    for (TPageThread** link = &context->fQueue; *link; link = &(*link)->fNext) {
        if (*link == thread) {
            *link = thread->fNext;
            // The tank reports a free of nil as a caller's fault.
            if (thread->fSource)
                tova_std_memory_free(thread->fSource);
            if (thread->fOrigin)
                tova_std_memory_free(thread->fOrigin);
            tova_std_memory_free(thread);
            return;
        }
    }
    TOVA_ASSERT_MSG(tova_false, "page thread not queued");
}

tova_bool TPageItemReleaseTable_Add(TPageItemReleaseTable* table, TPageItemReleaseProc proc, void* user)
{
    if (table->fCount >= TOVA_PAGEDEPOT_RELEASE_LISTENERS)
        return tova_false;
    table->fProcs[table->fCount] = proc;
    table->fUsers[table->fCount] = user;
    ++table->fCount;
    return tova_true;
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
    if (table->fCount >= TOVA_PAGEDEPOT_OBSERVERS || proc == nullptr)
        return tova_false;
    table->fProcs[table->fCount] = proc;
    table->fUsers[table->fCount] = user;
    ++table->fCount;
    return tova_true;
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
