// Script host procedures: the engine of a pane's page scripts and its slices.
#include "tova/libwww/depot/tova_depot_scripthost.h"

#include <climits>
#include <initializer_list>

#include "script/tjs_engine.h"
#include "script/tjs_error.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "script/tjs_parse.h"
#include "script/tjs_string.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_window.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "script/tjs_func.h"

namespace {

// The engine of the context, made in the first script's character set.
bool OpenEngine(TPageScriptContext* context, int32_t charset)
{
    if (context->fEngine)
        return true;
    TJSClass* engine = TJSClass_New();
    TJSContext* ctx = engine ? TJSContext_New(engine, charset) : nullptr;
    TJSThread* setup = ctx ? TJSThread_Create(engine, ctx) : nullptr;
    context->fEngine = engine;
    context->fJSContext = ctx;
    context->fSetupThread = setup;
    if (setup && TDOMBind_OpenScriptContext(context, setup))
        return true;
    TPageDepot_ScriptCloseContext(context);
    return false;
}

// What a script that ended by an error leaves for the host: its message and
// line, kept as the context's last error and printed to the debug log.
void KeepError(TPageScriptContext* context, const char* text, int32_t length, int32_t line)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (copy) {
        if (length > 0)
            tova_memcpy(copy, text, length);
        copy[length] = 0;
        if (context->fLastError)
            tova_std_memory_free(context->fLastError);
        context->fLastError = copy;
    }
    context->fLastErrorLine = line;
    ++context->fErrors;
    tovaDebugPrintfPeer("script error (line %d): %.*s\n", int(line), int(length), text);
}

void KeepErrorCS(TPageScriptContext* context, const char* text, int32_t line)
{
    KeepError(context, text, int32_t(tova_strlen(text)), line);
}

// Where the value was thrown: the frame that threw it is gone by now.
int32_t ThrownLine(const TJSThread* state) { return state->fThrowLine > 0 ? state->fThrowLine : state->fFrame.fLine; }

// The text of a thrown value: an error's "name: message", else the value's
// own text.
void KeepThrown(TPageScriptContext* context, TJSThread* state)
{
    TJSValue thrown;
    TJSThread_CompletionValue(state, &thrown);
    TJSValue text;
    TJSValue_SetUndefined(&text);
    if (thrown.fKind == JS_PRM_OBJECT) {
        TJSValue name, message;
        TJSObject_GetCS(state, TJSObject(thrown.fWord1), "name", &name);
        TJSObject_GetCS(state, TJSObject(thrown.fWord1), "message", &message);
        char buffer[256];
        int32_t n = 0;
        for (const TJSValue* part : {&name, &message}) {
            if (part->fKind != JS_PRM_STRING)
                continue;
            if (n > 0 && n + 2 < int32_t(sizeof buffer)) {
                buffer[n++] = ':';
                buffer[n++] = ' ';
            }
            const TJSString s = TJSString(part->fWord1);
            const int32_t length = TJSString_Length(s);
            const int32_t take = length < int32_t(sizeof buffer) - n ? length : int32_t(sizeof buffer) - n;
            tova_memcpy(buffer + n, TJSString_Text(s), take);
            TJSString_Unlock(s);
            n += take;
        }
        TJSValue_Dispose(&name);
        TJSValue_Dispose(&message);
        KeepError(context, buffer, n, ThrownLine(state));
        return;
    }
    const TJSString s = TJSValue_NewStringOf(&thrown);
    if (s) {
        KeepError(context, TJSString_Text(s), TJSString_Length(s), ThrownLine(state));
        TJSString_Unlock(s);
        TJSString_AddRef(s, -1);
    } else {
        KeepErrorCS(context, "uncaught exception", ThrownLine(state));
    }
}

// Why a text did not compile.
void KeepCompileError(TPageScriptContext* context, TJSThread* state, int32_t line)
{
    if (TJSThread_HasMemoryError(state)) {
        KeepErrorCS(context, "out of memory", line);
        return;
    }
    const TJSString message = state->fErrorMessage;
    const char* chars = message ? TJSString_Text(message) : "syntax error";
    KeepError(context, chars, message ? TJSString_Length(message) : int32_t(tova_strlen(chars)),
              state->fErrorLine > 0 ? state->fErrorLine : line);
    if (message)
        TJSString_Unlock(message);
}

// A started state of the context's engine (made in `charset` the first
// time); nil when memory runs out.
TJSThread* NewState(TPageScriptContext* context, int32_t charset)
{
    if (!OpenEngine(context, charset))
        return nullptr;
    TJSThread* state = TJSThread_Create(context->fEngine, context->fJSContext);
    if (state && !TJSThread_Start(state)) {
        TJSThread_Destroy(state);
        return nullptr;
    }
    return state;
}

// The state calling the function (whose lock goes) with `self` as this; nil,
// the state gone, when the call could not start.
TJSThread* Call(TPageScriptContext* context, TJSThread* state, TJSObject self, TJSObject function, bool ok)
{
    ok = ok && TJSThread_Invoke(state, self, function);
    TJSObject_AdjustGCLock(context->fEngine, function, -1);
    if (!ok && !TJSThread_IsProgress(state)) {
        TJSThread_Destroy(state);
        return nullptr;
    }
    return state;
}

}  // namespace

TJSThread* TPageDepot_ScriptCompile(TPageScriptContext* context, const char* text, int32_t length, int32_t charset,
                                    int32_t line)
{
    TJSThread* state = NewState(context, charset);
    if (!state)
        return nullptr;
    const TJSObject function = TJSFunction_Compile(state, TOVA_JSGC_GEN_TEMPORARY, 0, text, length,
                                                   line > 0 ? line : 1, JS_CODETYPE_GLOBAL);
    if (!function) {
        KeepCompileError(context, state, line);
        TJSThread_Destroy(state);
        return nullptr;
    }
    return Call(context, state, 0, function, true);
}

namespace {

// Binding kinds of the handler's "this": an element, the document's root.
constexpr int32_t kElementNode = 276;
constexpr int32_t kRootNode = 275;
// The one event whose handler cancels it by answering true.
constexpr int32_t kMouseOver = 7;

}  // namespace

TJSThread* TPageDepot_ScriptRunHandler(TPageScriptContext* context, const char* text, int32_t length, int32_t charset,
                                       uint32_t target)
{
    TJSThread* state = text ? NewState(context, charset) : nullptr;
    if (!state)
        return nullptr;
    const TJSObject function =
        TJSFunction_Compile(state, TOVA_JSGC_GEN_TEMPORARY, 0, text, length, 1, JS_CODETYPE_DECLARATION);
    if (!function) {
        KeepCompileError(context, state, 1);
        TJSThread_Destroy(state);
        return nullptr;
    }
    bool ok = context->fDOMBind != nullptr &&
              JSParse_ParseParameters(state, TJSFunction_Code(context->fEngine, function), "event", 5);
    TJSObject self = 0;
    if (ok) {
        TPageOutline* outline = context->fPane ? TBrowserPane_Outline(context->fPane) : nullptr;
        const bool root = outline && tova_pix(target) == TPageOutline_Root(outline);
        TJSValue node;
        TJSValue_SetUndefined(&node);
        self = TDOMBind_NodeObject(context->fDOMBind, state, tova_pix(target), 0, root ? kRootNode : kElementNode,
                                   &node);
        ok = self != 0;
    }
    // The call's frame keeps "this" alive from here.
    return Call(context, state, self, function, ok);
}

int32_t TPageDepot_ScriptEndHandler(TPageScriptContext* context, TJSThread* state, int32_t event_type)
{
    if (state == nullptr)
        return 0;
    int32_t prevent = 0;
    if (state->fCType == JS_C_NORMAL || state->fCType == JS_C_RETURN) {
        TJSValue answer;
        TJSThread_CompletionValue(state, &answer);
        if (answer.fKind == JS_PRM_BOOL) {
            const bool value = answer.fWord1 != 0;
            prevent = event_type == kMouseOver ? value : !value;
        }
    }
    TPageDepot_ScriptDisposeThread(context, state);
    return prevent;
}

namespace {

// A pane whose scripts were aborted runs no slice of them any more.
bool PaneBusy(const TPageScriptContext* context)
{
    return context->fPane && (context->fPane->fPage.fFlags & TOVA_PANE_SCRIPTS_ABORTED);
}

}  // namespace

int32_t TPageDepot_ScriptRunSlice(TPageScriptContext* context, TJSThread* state)
{
    if (!state || PaneBusy(context) || !TJSThread_IsProgress(state))
        return INT_MAX;
    const int32_t slice = context->fSliceMs > 0 ? context->fSliceMs : TOVA_PAGESCRIPT_SLICE_MS;
    const int32_t answer = TJSThread_Progress(state, slice);
    if (answer == kTJSSlice_WouldBlock || answer == kTJSSlice_IOSleep)
        return 0;
    return INT_MAX;
}

int32_t TPageDepot_ScriptIsRunning(TPageScriptContext* context, TJSThread* state)
{
    return state && !PaneBusy(context) && TJSThread_IsProgress(state) && !TJSThread_HasMemoryError(state) ? 1 : 0;
}

void TPageDepot_ScriptDisposeThread(TPageScriptContext* context, TJSThread* state)
{
    if (!state)
        return;
    if (TJSThread_HasMemoryError(state))
        // Memory ran out, a loop went round a million times or calls nested too deep.
        KeepErrorCS(context, "the script was stopped: it ran out of memory or did not end", state->fFrame.fLine);
    else if (state->fCType == JS_C_THROW)
        KeepThrown(context, state);
    TJSThread_Destroy(state);
}

void TPageDepot_ScriptCloseContext(TPageScriptContext* context)
{
    TDOMBind_CloseScriptContext(context);
    if (context->fSetupThread)
        TJSThread_Destroy(context->fSetupThread);
    context->fSetupThread = nullptr;
    // The instance frees its contexts and every state still made in it.
    if (context->fEngine)
        TJSClass_Delete(context->fEngine);
    context->fEngine = nullptr;
    context->fJSContext = nullptr;
}
