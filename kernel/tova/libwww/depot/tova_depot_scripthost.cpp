// Script host procedures: the engine of a pane's page scripts and its slices.
#include "tova/libwww/depot/tova_depot_scripthost.h"

#include <climits>
#include <initializer_list>

#include "script/tjs_core.h"
#include "script/tjs_engine.h"
#include "script/tjs_error.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "script/tjs_parse.h"
#include "script/tjs_scope.h"
#include "script/tjs_string.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "script/tjs_builtin.h"
#include "script/tjs_gc.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_dialog.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/dom/tova_dom_timer.h"
#include "tova/libwww/dom/tova_dom_window.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/browser/tova_dombind.h"
#include "script/tjs_func.h"

namespace {

// The browser's engine, which all its panes share; nil for a pane of no
// browser (or one whose browser has no engine), whose scripts get an engine
// of their own.
TJSClass* SharedEngine(const TPageScriptContext* context)
{
    const TPageDepot* depot = context->fPane ? TBrowserPane_PageDepot(context->fPane) : nullptr;
    const TPageDepotClass* klass = depot ? depot->fClass : nullptr;
    const TPageScriptEngineClass* engines = klass && klass->fEngineEnabled ? klass->fEngineClass : nullptr;
    return engines ? engines->fScriptClass : nullptr;
}

// The pane's context in the engine, made in the first script's character set.
// The global "event" of the context's window: null until a handler runs,
// then the handler's event object while it runs and undefined after.
bool PutGlobalEvent(TJSThread* thr, TJSValue v)
{
    const TJSObject global = TJSContext_GlobalObject(thr->fContext);
    return global && TJSBuiltin_PutMember(thr, global, "event", &v, 0);
}

void SetGlobalEvent(TJSThread* thr, uint32_t object)
{
    TJSValue v;
    if (object)
        TJSValue_SetObject(&v, thr->fClass, object);
    else
        TJSValue_SetUndefined(&v);
    (void)PutGlobalEvent(thr, v);
}

bool SetNoEventYet(TJSThread* thr)
{
    TJSValue v;
    TJSValue_SetNull(&v);
    return PutGlobalEvent(thr, v);
}

bool OpenEngine(TPageScriptContext* context, int32_t charset)
{
    if (context->fEngine)
        return true;
    // A pane's engine runs in the set its document tree keeps its texts in,
    // whichever script opens it: a handler kept in the page's own set comes
    // to it converted.
    if (const TPageDepot* depot = context->fPane ? TBrowserPane_PageDepot(context->fPane) : nullptr)
        charset = TPageDepot_DocumentCharset(depot, 1);
    TJSClass* engine = SharedEngine(context);
    context->fOwnsEngine = engine == nullptr;
    if (!engine)
        engine = TJSClass_New();
    TJSContext* ctx = engine ? TJSContext_New(engine, charset) : nullptr;
    TJSThread* setup = ctx ? TJSThread_New(engine, ctx) : nullptr;
    context->fEngine = engine;
    context->fJSContext = ctx;
    context->fSetupThread = setup;
    if (setup && TDOMBind_OpenScriptContext(context, setup) && SetNoEventYet(setup))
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
            int32_t length;
            const char* chars = TJSListContainer_Lock(s, &length);
            const int32_t take = length < int32_t(sizeof buffer) - n ? length : int32_t(sizeof buffer) - n;
            tova_memcpy(buffer + n, chars, take);
            TJSString_Unlock(s);
            n += take;
        }
        TJSValue_Release(&name);
        TJSValue_Release(&message);
        KeepError(context, buffer, n, ThrownLine(state));
        return;
    }
    const TJSString s = TJSValue_ToString(&thrown);
    if (s) {
        int32_t length;
        const char* chars = TJSListContainer_Lock(s, &length);
        KeepError(context, chars, length, ThrownLine(state));
        TJSString_Unlock(s);
        TJSString_Release(s, -1);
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
    const char* chars = message ? TJSList_Lock(message) : "syntax error";
    KeepError(context, chars, message ? TJSList_Length(message) : int32_t(tova_strlen(chars)),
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
    TJSThread* state = TJSThread_New(context->fEngine, context->fJSContext);
    if (state && !TJSThread_Start(state)) {
        TJSThread_Finalize(state);
        return nullptr;
    }
    return state;
}

// The state once its call of the function (whose lock goes) started; nil,
// the state gone, when the call could not start.
TJSThread* Call(TPageScriptContext* context, TJSThread* state, TJSObject function, bool ok)
{
    TJSObject_AddGCLock(context->fEngine, function, -1);
    if (!ok && !TJSThread_IsActive(state)) {
        TJSThread_Finalize(state);
        return nullptr;
    }
    return state;
}

}  // namespace

namespace {

// A state that runs the text as global code of the pane's window, compiled
// with the kind and option value asked for; nil when it does not compile.
TJSThread* CompileState(TPageScriptContext* context, const char* text, int32_t length, int32_t charset,
                        int32_t line, int32_t kind, int32_t option)
{
    TJSThread* state = NewState(context, charset);
    if (!state)
        return nullptr;
    state->fCompileKind = kind;
    state->fOptionValue = option;
    const TPageScriptText source(context, text, length, charset);
    const TJSObject function = source.Ok() ? TJSFunction_Compile(state, TOVA_JSGC_GEN_TEMPORARY, 0, source.Text(),
                                                                 source.Length(), line > 0 ? line : 1,
                                                                 JS_CODETYPE_GLOBAL)
                                           : 0;
    if (!function) {
        KeepCompileError(context, state, line);
        TJSThread_Finalize(state);
        return nullptr;
    }
    return Call(context, state, function, TJSThread_CallFunction(state, 0, function));
}

constexpr int32_t kOptionsWord87 = 87;

}  // namespace

TPageScriptText::TPageScriptText(const TPageScriptContext* context, const char* text, int32_t length, int32_t charset)
    : fText(text), fLength(length)
{
    const int32_t engine = TPageDepot_ScriptCharset(context);
    fOk = charset < 0 || charset == engine || length <= 0 ||
          ContentParser_ConvertText(engine, charset, &fText, &fLength, fStack, &fBlock);
}

TPageScriptText::~TPageScriptText()
{
    if (fBlock)
        tova_std_memory_free(fBlock);
}

int32_t TPageDepot_ScriptCharset(const TPageScriptContext* context)
{
    if (context->fJSContext)
        return context->fJSContext->fCharSet;
    const TPageDepot* depot = context->fPane ? TBrowserPane_PageDepot(context->fPane) : nullptr;
    return depot ? TPageDepot_DocumentCharset(depot, 1) : TOVA_CHARSET_UTF_8;
}

TJSThread* TPageDepot_ScriptCompile(TPageScriptContext* context, const char* text, int32_t length, int32_t charset,
                                    int32_t line)
{
    return CompileState(context, text, length, charset, line, 1, TOVA_SCRIPT_OPTION_PAGE);
}

int32_t TPageDepot_ScriptCompileWithOptions(TPageScriptContext* context, const char* text, int32_t length,
                                            const TPageScriptOptions* options, TJSThread** out_state)
{
    *out_state = nullptr;
    if (!context || !options)
        return TOVA_E_INVAL;
    const bool word87 = options->fWord == kOptionsWord87;
    *out_state = CompileState(context, text, length, TPageDepot_ScriptCharset(context), 1, word87 ? 1 : options->fKind,
                              word87 ? TOVA_SCRIPT_OPTION_WORD87 : TOVA_SCRIPT_OPTION_OPTIONS);
    return *out_state ? TOVA_E_OK : TOVA_E_INVAL;
}

namespace {

// Binding kinds of the handler's "this": an element, the document's root.
constexpr int32_t kElementNode = 276;
constexpr int32_t kRootNode = 275;

// The user word of an event object that names the interpreter state whose
// handler call was given it, while that call runs.
constexpr int32_t kSteeringWord = 0;

// An event steers its dispatch only from the handler call that was given
// it: a timer or another handler running while that call waits (for a
// dialog, say) reads the event but does not steer it.
bool Steers(TJSThread* thr, TJSObject obj)
{
    return TJSObject_UserWord(thr->fClass, obj, kSteeringWord) == uintptr_t(thr);
}

void ChangeEventFlags(TJSThread* thr, TJSObject obj, uint32_t clear, uint32_t set)
{
    TJSNativeData data = TJSObject_GetNativeData(thr->fClass, obj);
    data.fFlags = (data.fFlags & ~clear) | set;
    TJSObject_SetNativeData(thr->fClass, obj, &data);
}

bool IsName(TJSFixed name, const char* text)
{
    const TJSFixed fixed = TJSCore_FixedNew(text, int32_t(strlen(text)), kTJSCategory_JS);
    const bool same = fixed && fixed == name;
    if (fixed)
        TJSCore_FixedRelease(fixed);
    return same;
}

// Pages written for another browser cancel through returnValue rather than
// preventDefault, and stop an event by cancelBubble: what they were last
// set to is kept for the handler's end, and the value is stored as any
// property is.
bool PutEventProperty(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v, uint32_t attrs)
{
    constexpr uint32_t kReturned = TOVA_SCRIPTEVENT_RETURNED_TRUE | TOVA_SCRIPTEVENT_RETURNED_FALSE;
    // The BREK08-2nd handsets stop an event at any write of cancelBubble,
    // false too, and read no returnValue.
    const TDOMBindClass* bindings = TDOMBindClass_OfEngine(thr->fClass);
    if (bindings && (bindings->fFlags & TOVA_DOM_CLASS_OLDER_EVENTS)) {
        if (IsName(name, "cancelBubble") && Steers(thr, obj))
            ChangeEventFlags(thr, obj, 0, TOVA_SCRIPTEVENT_STOP);
    } else if (IsName(name, "returnValue") && Steers(thr, obj)) {
        const bool is_true = v->fKind == JS_PRM_BOOL && v->fWord1 != 0;
        ChangeEventFlags(thr, obj, kReturned,
                         is_true                  ? uint32_t(TOVA_SCRIPTEVENT_RETURNED_TRUE)
                         : !TJSValue_ToBoolean(v) ? uint32_t(TOVA_SCRIPTEVENT_RETURNED_FALSE)
                                                  : 0u);
    } else if (IsName(name, "cancelBubble") && Steers(thr, obj)) {
        ChangeEventFlags(thr, obj, TOVA_SCRIPTEVENT_STOP, TJSValue_ToBoolean(v) ? uint32_t(TOVA_SCRIPTEVENT_STOP) : 0u);
    }
    return TJSObjObj_Put(thr, obj, name, v, attrs);
}

// The script event objects: plain objects of their own class, so that
// preventDefault knows one.
const TJSClassOps kEventClass = [] {
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fClassName = "Event";
    ops.fClassId = 20;
    ops.fPutOwn = PutEventProperty;
    return ops;
}();

bool IsEventObject(TJSClass* engine, const TJSValue* v)
{
    return v && v->fKind == JS_PRM_OBJECT && TJSObject_Class(engine, TJSObject(v->fWord1)) == &kEventClass;
}

int32_t SteerEvent(TJSThread* thr, TJSValue* self, uint32_t flag)
{
    if (IsEventObject(thr->fClass, self) && Steers(thr, TJSObject(self->fWord1)))
        ChangeEventFlags(thr, TJSObject(self->fWord1), 0, flag);
    return TJSThread_ResultUndefined(thr) ? 0 : -1;
}

int32_t PreventDefault(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    return SteerEvent(thr, self, TOVA_SCRIPTEVENT_PREVENT);
}

int32_t StopPropagation(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    return SteerEvent(thr, self, TOVA_SCRIPTEVENT_STOP);
}

// What an event tells is the event's: scripts read it but do not change it
// (only cancelBubble and returnValue steer, and those they write).
bool PutValue(TJSThread* thr, TJSObject object, const char* name, TJSValue* v, uint32_t attrs = JS_ATTR_READONLY)
{
    const bool ok = TJSBuiltin_PutMember(thr, object, name, v, attrs);
    TJSValue_Release(v);
    return ok;
}

bool PutMethod(TJSThread* thr, TJSObject object, const char* name, TJSNative routine, int32_t length)
{
    const TJSFixed fixed = TJSCore_FixedNew(name, int32_t(strlen(name)), kTJSCategory_JS);
    const TJSObject method = fixed ? TJSObject_NewNativeFunction(thr, TOVA_JSGC_GEN_TEMPORARY,
                                                                 &kTJSNativeFunctionClass, routine, length, fixed)
                                   : 0;
    if (fixed)
        TJSCore_FixedRelease(fixed);
    TJSValue v;
    if (method)
        TJSValue_SetObject(&v, thr->fClass, method);
    const bool ok = method && TJSBuiltin_PutMember(thr, object, name, &v, JS_ATTR_DONTENUM);
    if (method)
        TJSObject_AddGCLock(thr->fClass, method, -1);
    return ok;
}

bool PutText(TJSThread* thr, TJSObject object, const char* name, const char* text, int32_t length)
{
    TJSValue v;
    return TJSBuiltin_TextValue(thr, text, length, &v) && PutValue(thr, object, name, &v);
}

bool PutBool(TJSThread* thr, TJSObject object, const char* name, bool b);

int32_t StopPropagation(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs);
int32_t InitEvent(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs);
bool PutInt(TJSThread* thr, TJSObject object, const char* name, int32_t n);

// What every event carries whatever made it: the phase numbers, its time,
// a cancelBubble not set yet, and its three methods.
bool PutBaseAttributes(TJSThread* thr, TJSObject object)
{
    int32_t day = 0, msec = 0;
    TJSValue stamp;
    TJSBuiltin_SetDouble(&stamp, TJSCore_Now(&day, &msec) ? double(day) * 86400000.0 + double(msec) : 0.0);
    TJSValue cancel;
    TJSValue_SetBool(&cancel, false);
    return PutInt(thr, object, "CAPTURING_PHASE", TOVA_PAGEEVENT_CAPTURING) &&
           PutInt(thr, object, "AT_TARGET", TOVA_PAGEEVENT_AT_TARGET) &&
           PutInt(thr, object, "BUBBLING_PHASE", TOVA_PAGEEVENT_BUBBLING) && PutValue(thr, object, "timeStamp", &stamp) &&
           PutValue(thr, object, "cancelBubble", &cancel, 0) && PutMethod(thr, object, "preventDefault", PreventDefault, 0) &&
           PutMethod(thr, object, "stopPropagation", StopPropagation, 0) &&
           PutMethod(thr, object, "initEvent", InitEvent, 3);
}

// A made event's target, before anything dispatched it.
bool PutNoTarget(TJSThread* thr, TJSObject object)
{
    TJSValue none, also;
    TJSValue_SetNull(&none);
    TJSValue_SetNull(&also);
    return PutValue(thr, object, "target", &none) && PutValue(thr, object, "srcElement", &also);
}

// initEvent gives the event its type: one of another interface kind than
// the event's own, or one the table lacks, is a user event keeping the
// script's name.
int32_t InitEvent(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    if (!IsEventObject(thr->fClass, self))
        return TJSThread_ResultUndefined(thr) ? 0 : -1;
    const TJSObject object = TJSObject(self->fWord1);
    TDOMArgText name;
    if (!name.Read(thr, regs, 0, false))
        return -1;
    // The flags are numbers: any but zero (or NaN) sets one, 0.5 too.
    bool bubbles = false, cancelable = false;
    TJSValue number;
    if (TJSBuiltin_HasArg(thr, 1)) {
        if (!TJSRegArray_NumberAt(thr, regs, 1, &number))
            return -1;
        bubbles = TJSValue_ToBoolean(&number);
    }
    if (TJSBuiltin_HasArg(thr, 2)) {
        if (!TJSRegArray_NumberAt(thr, regs, 2, &number))
            return -1;
        cancelable = TJSValue_ToBoolean(&number);
    }
    TJSNativeData data = TJSObject_GetNativeData(thr->fClass, object);
    int32_t type = TPageEventType_Find(name.fText, name.fLength);
    if (type < 0 || TPageDepot_EventKindOfType(type) != int32_t(data.fWord1)) {
        // The BREK08-2nd handsets take only a type of the event's module:
        // another leaves the event as it was and answers false.
        const TDOMBindClass* bindings = TDOMBindClass_OfEngine(thr->fClass);
        if (bindings && (bindings->fFlags & TOVA_DOM_CLASS_OLDER_EVENTS))
            return TJSThread_ResultBool(thr, false) ? 0 : -1;
        type = TOVA_PAGEEVENT_TYPEID_USER;
    }
    const char* type_name = type == TOVA_PAGEEVENT_TYPEID_USER ? name.fText : TPageEventType_Name(type);
    const int32_t type_length =
        type == TOVA_PAGEEVENT_TYPEID_USER ? name.fLength : int32_t(strlen(TPageEventType_Name(type)));
    if (!PutText(thr, object, "type", type_name, type_length) || !PutBool(thr, object, "bubbles", bubbles) ||
        !PutBool(thr, object, "cancelable", cancelable) || !PutNoTarget(thr, object) ||
        !PutBaseAttributes(thr, object))
        return -1;
    data.fWord2 = uintptr_t(type + 1);
    TJSObject_SetNativeData(thr->fClass, object, &data);
    return TJSThread_ResultUndefined(thr) ? 0 : -1;
}

bool PutInt(TJSThread* thr, TJSObject object, const char* name, int32_t n)
{
    TJSValue v;
    TJSValue_SetInt(&v, n);
    return PutValue(thr, object, name, &v);
}

bool PutBool(TJSThread* thr, TJSObject object, const char* name, bool b)
{
    TJSValue v;
    TJSValue_SetBool(&v, b);
    return PutValue(thr, object, name, &v);
}

// The script node of a document element: the same object the window's
// scripts reach it by (the root as the binding kind asked for, bound as
// the window's `document` is, or a handler's "this" would be another).
TJSObject NodeOf(TPageScriptContext* context, TJSThread* thr, tova_pix element, int32_t kind, TJSValue* out)
{
    TDOMBind* bind = context->fDOMBind;
    const bool root = kind == kRootNode;
    if (bind->fSelfWindowPix && bind->fClass)
        return TDOMBind_CreateNodeObj(bind->fClass, thr, bind->fSelfWindowPix, element, root ? tova_true : tova_false,
                                      root ? kind : -1, out);
    return TDOMBind_NodeObject(bind, thr, element, 0, kind, out);
}

// The script node of a document element, null for none.
bool PutNode(TPageScriptContext* context, TJSThread* thr, TJSObject object, const char* name, uint32_t element,
             int32_t kind)
{
    TJSValue v;
    TJSValue_SetNull(&v);
    if (element && !NodeOf(context, thr, tova_pix(element), kind, &v))
        return false;
    return PutValue(thr, object, name, &v);
}

// The type's name, for a user event its own.
bool PutTypeName(TJSThread* thr, TJSObject object, const TPageEventRecord* event)
{
    const int32_t type = event->fEventType->fID;
    if (type == TOVA_PAGEEVENT_TYPEID_USER && event->fEventTypeName) {
        TovaLocked<const char, TFixedString> text(event->fEventTypeName);
        return text.get() && PutText(thr, object, "type", text.get() + TOVA_FIXEDSTRING_TEXT,
                                     TFixedString_Length(event->fEventTypeName));
    }
    const char* name = TPageEventType_Name(type);
    return PutText(thr, object, "type", name ? name : "", name ? int32_t(strlen(name)) : 0);
}

// A position as the page laid it out, before the pane's magnification.
int32_t Unscaled(const TBrowserPane* pane, int32_t position)
{
    return (TBrowserPane_MagFlags(pane) & 0x1) ? TBrowserPane_UnscaleByMag(pane, position) : position;
}

// Page coordinates made relative to the nearest layer the event's target
// lies in (the target's own, when it forms one); left as they are without
// one.
void LayerPosition(const TPageScriptContext* context, uintptr_t target, int32_t* io_x, int32_t* io_y)
{
    TPageDepot* depot = context->fPane ? TBrowserPane_PageDepot(context->fPane) : nullptr;
    const TPageEventTree* tree = depot ? depot->fEventTree : nullptr;
    if (!tree || !tree->fFormsLayer || !tree->fElementBounds)
        return;
    for (uintptr_t node = target; node; node = tree->fParent(tree->fUser, node)) {
        if (tree->fKind(tree->fUser, node) != TOVA_EVENTNODE_ELEMENT || !tree->fFormsLayer(tree->fUser, node))
            continue;
        TRect layer{};
        int32_t start_x = 0, start_y = 0;
        uint32_t found = 0;
        if (tree->fElementBounds(tree->fUser, node, &layer, &start_x, &start_y, &found) == 1) {
            *io_x -= layer.fX;
            *io_y -= layer.fY;
        }
        return;
    }
}

// Where the pointer was (window, item, page and screen pairs), which
// button it pressed as scripts number them (the window system's second
// button is their right one, its middle one their middle one) and, for
// moves over and out of an element, the element it came from or goes to.
// The BREK08-2nd handsets' mouse event: the pointer's window position as
// its screen, client and x/y pairs, its item and page pairs, the button and
// the element it came from or goes to; no layer pair, which, wheel or
// detail, and positions as laid out.
bool PutOlderMouseAttributes(TPageScriptContext* context, TJSThread* thr, TJSObject object,
                             const TPageEventRecord* event)
{
    const int32_t* at = event->fPositions;
    const int32_t button = event->fButton == 1 ? 2 : event->fButton == 2 ? 1 : 0;
    const int32_t type = event->fEventType->fID;
    const bool moved = type == TOVA_PAGEEVENT_TYPEID_MOUSEOVER || type == TOVA_PAGEEVENT_TYPEID_MOUSEOUT;
    const uint32_t related =
        moved ? TPageDepot_ScriptFindElement(context, uintptr_t(uint32_t(event->fWords[TOVA_PAGEEVENT_WORD_RELATED])))
              : 0;
    return PutInt(thr, object, "screenX", at[0]) && PutInt(thr, object, "screenY", at[1]) &&
           PutInt(thr, object, "clientX", at[0]) && PutInt(thr, object, "clientY", at[1]) &&
           PutInt(thr, object, "x", at[0]) && PutInt(thr, object, "y", at[1]) &&
           PutInt(thr, object, "offsetX", at[2]) && PutInt(thr, object, "offsetY", at[3]) &&
           PutInt(thr, object, "pageX", at[4]) && PutInt(thr, object, "pageY", at[5]) &&
           PutInt(thr, object, "button", button) &&
           PutNode(context, thr, object, "relatedTarget", related, kElementNode);
}

bool PutMouseAttributes(TPageScriptContext* context, TJSThread* thr, TJSObject object, const TPageEventRecord* event,
                        uint32_t target, int32_t kind)
{
    if (const TDOMBindClass* bindings = TDOMBindClass_OfEngine(thr->fClass);
        bindings && (bindings->fFlags & TOVA_DOM_CLASS_OLDER_EVENTS))
        return PutOlderMouseAttributes(context, thr, object, event);
    const int32_t* at = event->fPositions;
    const TBrowserPane* pane = context->fPane;
    int32_t layer_x = at[4], layer_y = at[5];
    LayerPosition(context, event->fTarget, &layer_x, &layer_y);
    const int32_t button = event->fButton == 1 ? 2 : event->fButton == 2 ? 1 : 0;
    const int32_t which = event->fButton == 1 ? 3 : event->fButton == 2 ? 2 : 1;
    bool ok = PutInt(thr, object, "clientX", Unscaled(pane, at[0])) &&
              PutInt(thr, object, "clientY", Unscaled(pane, at[1])) && PutInt(thr, object, "x", Unscaled(pane, at[0])) &&
              PutInt(thr, object, "y", Unscaled(pane, at[1])) &&
              PutInt(thr, object, "offsetX", Unscaled(pane, at[2])) &&
              PutInt(thr, object, "offsetY", Unscaled(pane, at[3])) &&
              PutInt(thr, object, "pageX", Unscaled(pane, at[4])) &&
              PutInt(thr, object, "pageY", Unscaled(pane, at[5])) && PutInt(thr, object, "layerX", layer_x) &&
              PutInt(thr, object, "layerY", layer_y) && PutInt(thr, object, "screenX", at[6]) &&
              PutInt(thr, object, "screenY", at[7]) && PutInt(thr, object, "button", button) &&
              PutInt(thr, object, "which", which) && PutInt(thr, object, "wheelDelta", event->fWheelDelta) &&
              PutInt(thr, object, "detail", event->fDetail);
    const int32_t type = event->fEventType->fID;
    const bool over = type == TOVA_PAGEEVENT_TYPEID_MOUSEOVER, out = type == TOVA_PAGEEVENT_TYPEID_MOUSEOUT;
    const uint32_t related =
        over || out
            ? TPageDepot_ScriptFindElement(context, uintptr_t(uint32_t(event->fWords[TOVA_PAGEEVENT_WORD_RELATED])))
            : 0;
    const uint32_t from = over ? related : out ? target : 0;
    const uint32_t to = over ? target : out ? related : 0;
    return ok && PutNode(context, thr, object, "relatedTarget", related, kElementNode) &&
           PutNode(context, thr, object, "fromElement", from, from == target ? kind : kElementNode) &&
           PutNode(context, thr, object, "toElement", to, to == target ? kind : kElementNode);
}

// The key as the page translates it (positions 0 to 2 hold the window
// system's key code, character and modifiers) and its modifier keys.
bool PutKeyAttributes(TJSThread* thr, TJSObject object, const TPageEventRecord* event)
{
    constexpr int32_t kRepeat = int32_t(0x80000000u);
    int32_t key = 0, character = 0, modifiers = 0;
    TPageDepot_TranslateKey(event->fEventType->fID, event->fPositions[0], event->fPositions[1], event->fPositions[2],
                            &key, &character, &modifiers);
    return PutInt(thr, object, "keyCode", key) && PutInt(thr, object, "which", key) &&
           PutInt(thr, object, "charCode", character) && PutBool(thr, object, "shiftKey", modifiers & 0x1) &&
           PutBool(thr, object, "ctrlKey", modifiers & 0x2) && PutBool(thr, object, "metaKey", modifiers & 0x4) &&
           PutBool(thr, object, "altKey", modifiers & 0x8) && PutBool(thr, object, "repeat", modifiers & kRepeat);
}

}  // namespace

tova_bool TPageDepot_ScriptOpenEngine(TPageScriptContext* context, int32_t charset)
{
    return OpenEngine(context, charset);
}

uint32_t TPageDepot_ScriptFindElement(TPageScriptContext* context, uintptr_t element)
{
    TPageDepot* depot = context && context->fPane ? TBrowserPane_PageDepot(context->fPane) : nullptr;
    return uint32_t(TPageDepot_DocElementOfNode(depot, element));
}

int32_t TPageDepot_EventKindOfType(int32_t type)
{
    // By type id, in the order of the event-name table.
    static constexpr int8_t kKinds[TOVA_PAGEEVENT_TYPES] = {3, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 4, 4, 4,
                                                            4, 4, 4, 4, 4, 4, 4, 0, 0, 2, 2, 2, 0, 0, 0, 1, 5};
    return type >= 0 && type < TOVA_PAGEEVENT_TYPES ? int32_t(kKinds[type]) : int32_t(TOVA_SCRIPTEVENT_KIND_NONE);
}

int32_t TPageDepot_EventKindOfModule(const char* name, int32_t length)
{
    static constexpr struct {
        const char* fName;
        int32_t fKind;
    } kModules[] = {{"UIEvents", 3}, {"UIEvent", 3}, {"MouseEvents", 1}, {"MouseEvent", 1},
                    {"KeyEvents", 2}, {"KeyEvent", 2}, {"Events", 5},     {"Event", 5}};
    for (const auto& module : kModules)
        if (name && int32_t(strlen(module.fName)) == length && memcmp(module.fName, name, size_t(length)) == 0)
            return module.fKind;
    return TOVA_SCRIPTEVENT_KIND_NONE;
}

uint32_t TPageDepot_ScriptMakeEventObject(TJSThread* thr, int32_t kind)
{
    const TJSObject object = TJSObject_NewPlain(thr, TOVA_JSGC_GEN_TEMPORARY);
    if (!object)
        return 0;
    // The one lock a new object comes with is the one the answer gives back.
    TJSObject_SetClass(thr->fClass, object, &kEventClass);
    TJSNativeData data{};
    data.fWord1 = uintptr_t(kind);
    TJSObject_SetNativeData(thr->fClass, object, &data);
    if (!PutBaseAttributes(thr, object) || !PutNoTarget(thr, object)) {
        TJSObject_AddGCLock(thr->fClass, object, -1);
        return 0;
    }
    return object;
}

int32_t TPageDepot_ScriptEventType(TJSClass* engine, uint32_t object)
{
    TJSValue v;
    TJSValue_SetObject(&v, engine, TJSObject(object));
    return IsEventObject(engine, &v) ? int32_t(TJSObject_GetNativeData(engine, TJSObject(object)).fWord2) - 1 : -1;
}

uint32_t TPageDepot_ScriptNewEventObject(TPageScriptContext* context, const TPageEventRecord* event)
{
    TJSThread* thr = context->fSetupThread;
    if (!thr || !context->fDOMBind || !event || !event->fEventType)
        return 0;
    const TJSObject object = TJSObject_NewPlain(thr, TOVA_JSGC_GEN_TEMPORARY);
    if (!object)
        return 0;
    // The one lock a new object comes with is the depot's until the event goes.
    TJSObject_SetClass(thr->fClass, object, &kEventClass);
    const int32_t type = event->fEventType->fID;
    TJSNativeData data{};
    uint32_t target = TPageDepot_ScriptFindElement(context, event->fTarget);
    int32_t kind = kElementNode;
    TPageOutline* outline = context->fPane ? TBrowserPane_Outline(context->fPane) : nullptr;
    const bool page_event = type == TOVA_PAGEEVENT_TYPEID_LOAD || type == TOVA_PAGEEVENT_TYPEID_UNLOAD;
    if (!target && outline && page_event && (context->fJSContext->fOptions & kTJSOption_Extended)) {
        // Pages written for the extended mode look for the body there.
        target = uint32_t(TPageOutline_BodyElement(outline));
        data.fFlags |= TOVA_SCRIPTEVENT_AT_BODY;
    } else if (!target && outline && (page_event || !event->fTarget)) {
        // An event aimed at the page itself (its load, or one a script sent
        // to the document) has the document as its target, as its
        // listeners have it as "this"; one whose element went has none.
        target = uint32_t(TPageOutline_Root(outline));
        kind = kRootNode;
    }
    data.fWord1 = uintptr_t(TPageDepot_EventKindOfType(type));
    data.fWord2 = uintptr_t(type + 1);
    TJSObject_SetNativeData(thr->fClass, object, &data);
    bool ok = PutTypeName(thr, object, event) && PutNode(context, thr, object, "target", target, kind) &&
              PutNode(context, thr, object, "srcElement", target, kind) &&
              PutBool(thr, object, "bubbles", event->fFlags & TOVA_PAGEEVENT_BUBBLES) &&
              PutBool(thr, object, "cancelable", event->fFlags & TOVA_PAGEEVENT_CANCELABLE) &&
              PutInt(thr, object, "eventPhase", event->fPhase) && PutBaseAttributes(thr, object);
    const int32_t event_kind = TPageDepot_EventKindOfType(type);
    if (ok && (event_kind == TOVA_SCRIPTEVENT_KIND_MOUSE || event_kind == TOVA_SCRIPTEVENT_KIND_KEY ||
               event_kind == TOVA_SCRIPTEVENT_KIND_UI)) {
        TJSValue view;
        TJSValue_SetObject(&view, thr->fClass, TJSContext_GlobalObject(context->fJSContext));
        ok = PutValue(thr, object, "view", &view);
    }
    if (ok && event_kind == TOVA_SCRIPTEVENT_KIND_MOUSE)
        ok = PutMouseAttributes(context, thr, object, event, target, kind);
    if (ok && event_kind == TOVA_SCRIPTEVENT_KIND_KEY)
        ok = PutKeyAttributes(thr, object, event);
    if (!ok) {
        TPageDepot_ScriptReleaseEventObject(context, object);
        return 0;
    }
    return object;
}

// The depot lets go of the event once its dispatch ends; a script that
// kept it still reads it, and the collector takes it when none does.
void TPageDepot_ScriptReleaseEventObject(TPageScriptContext* context, uint32_t object)
{
    if (!object || !context->fEngine)
        return;
    TPageDepot_ScriptUnlockObject(context, object);
}

void TPageDepot_ScriptUnlockObject(TPageScriptContext* context, uint32_t object)
{
    if (object && context->fEngine)
        TJSObject_AddGCLock(context->fEngine, object, -1);
}

namespace {

// The handler's "this": the script node of the thread's element (the
// document's root element gets the node of its own binding kind, or the
// body's when the event is aimed at the body in the extended mode); nil
// when it cannot be made.
TJSObject HandlerSelf(TPageScriptContext* context, TJSThread* state, const TPageThread* thread)
{
    TPageOutline* outline = context->fPane ? TBrowserPane_Outline(context->fPane) : nullptr;
    tova_pix target = tova_pix(uintptr_t(thread->fElement));
    int32_t kind = kElementNode;
    if (outline && target == TPageOutline_Root(outline)) {
        kind = kRootNode;
        const uint32_t flags =
            thread->fEventObject ? TJSObject_GetNativeData(context->fEngine, thread->fEventObject).fFlags : 0;
        if ((flags & TOVA_SCRIPTEVENT_AT_BODY) && (context->fJSContext->fOptions & kTJSOption_Extended))
            if (const tova_pix body = TPageOutline_BodyElement(outline)) {
                target = body;
                kind = kElementNode;
            }
    }
    TJSValue node;
    TJSValue_SetUndefined(&node);
    return NodeOf(context, state, target, kind, &node);
}

// Calls the function (whose one lock the call takes over) with "this" the
// handler's node and the event object as its argument and as the global
// "event", which tells where the event is now.
TJSThread* CallHandler(TPageScriptContext* context, TJSThread* state, TJSObject function, TPageThread* thread)
{
    const TJSObject self = context->fDOMBind ? HandlerSelf(context, state, thread) : 0;
    bool ok = self != 0;
    TJSValue argument;
    TJSValue_SetUndefined(&argument);
    if (thread->fEventObject) {
        TJSValue_SetObject(&argument, context->fEngine, thread->fEventObject);
        TJSValue current;
        TJSValue_SetObject(&current, context->fEngine, self);
        // The BREK08-2nd handsets name the listener's object currentNode.
        const TDOMBindClass* bindings = TDOMBindClass_OfEngine(context->fEngine);
        const char* current_name =
            bindings && (bindings->fFlags & TOVA_DOM_CLASS_OLDER_EVENTS) ? "currentNode" : "currentTarget";
        ok = ok && PutInt(state, thread->fEventObject, "eventPhase", thread->fEventPhase) &&
             (!self || TJSBuiltin_PutMember(state, thread->fEventObject, current_name, &current, JS_ATTR_READONLY));
    }
    if (ok) {
        SetGlobalEvent(state, thread->fEventObject);
        if (thread->fEventObject)
            TJSObject_SetUserWord(context->fEngine, thread->fEventObject, kSteeringWord, uintptr_t(state));
    }
    // The event object (or undefined) is the handler's one argument.
    TJSCompoArray* arguments = ok ? TJSThread_ArgumentList(state) : nullptr;
    ok = arguments && TJSList_Append(arguments, &argument, 1) == 0 && TJSThread_CallFunction(state, self, function);
    // The call's frame keeps "this" alive from here.
    return Call(context, state, function, ok);
}

}  // namespace

TJSThread* TPageDepot_ScriptRunHandler(TPageScriptContext* context, const char* text, int32_t length, int32_t charset,
                                       TPageThread* thread)
{
    TJSThread* state = text && thread ? NewState(context, charset) : nullptr;
    if (!state)
        return nullptr;
    // A handler on the document's root is the window's own (the body's load
    // and unload handlers live there).
    TPageOutline* outline = context->fPane ? TBrowserPane_Outline(context->fPane) : nullptr;
    const tova_pix element = tova_pix(uintptr_t(thread->fElement));
    const tova_bool window_handler = outline && element == TPageOutline_Root(outline) ? tova_true : tova_false;
    const TPageScriptText source(context, text, length, charset);
    const uint32_t function = source.Ok() ? TPageDepot_ScriptCompileHandlerFunction(context, state, window_handler,
                                                                                   uint32_t(element), source.Text(),
                                                                                   source.Length())
                                          : 0;
    if (!function) {
        KeepCompileError(context, state, 1);
        TJSThread_Finalize(state);
        return nullptr;
    }
    return CallHandler(context, state, function, thread);
}

namespace {

// The names a handler sees, innermost first: a handler of an element its
// element (unless that is the document's root), a form control's form,
// the document, and last the window; the window's own handlers see the
// window alone, except in the extended mode, where pages written for it
// find them the body's. An engine of no pane has no document: its handlers
// see the window alone. Nil when memory runs out.
TJSScope HandlerScope(TPageScriptContext* context, TJSThread* thr, TPageOutline* outline, tova_pix element,
                      bool window_handler)
{
    if (!outline)
        window_handler = true;
    const tova_pix root = outline ? TPageOutline_Root(outline) : tova_pix_nil;
    if (outline && window_handler && (thr->fContext->fOptions & kTJSOption_Extended))
        if (const tova_pix body = TPageOutline_BodyElement(outline)) {
            element = body;
            window_handler = false;
        }
    TJSScope chain = TJSScope_New(TJSContext_GlobalObject(thr->fContext), 0);
    if (!chain || window_handler)
        return chain;
    const tova_pix own = element != root ? element : tova_pix_nil;
    const tova_pix form = own && HTMLElement_IsControl(TPageOutline_HTMLToken(outline, own))
                              ? TPageOutline_PrevElementOfType(outline, own)
                              : tova_pix_nil;
    for (const tova_pix item : {root, form, own}) {
        if (!item)
            continue;
        TJSValue node;
        TJSValue_SetUndefined(&node);
        const TJSObject object = NodeOf(context, thr, item, item == root ? kRootNode : kElementNode, &node);
        const TJSScope inner = object ? TJSScope_New(object, chain) : 0;
        TJSScope_AddRef(chain, -1);
        if (!inner)
            return 0;
        chain = inner;
    }
    return chain;
}

}  // namespace

uint32_t TPageDepot_ScriptCompileHandlerFunction(TPageScriptContext* context, TJSThread* thr,
                                                 tova_bool window_handler, uint32_t element, const char* text,
                                                 int32_t length)
{
    if (!text)
        return 0;
    if (!context || !context->fDOMBind) {
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    TPageOutline* outline = context->fPane ? TBrowserPane_Outline(context->fPane) : nullptr;
    if (context->fPane && !outline) {
        TJSThread_RaiseErrorMessage(thr, kTJSError_Type, "an event handler was compiled for a window without a document",
                                    0);
        return 0;
    }
    const TJSScope scope = HandlerScope(context, thr, outline, tova_pix(element), window_handler != tova_false);
    if (!scope) {
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    const TJSObject function =
        TJSFunction_Compile(thr, TOVA_JSGC_GEN_TEMPORARY, scope, text, length, 1, JS_CODETYPE_DECLARATION);
    TJSScope_AddRef(scope, -1);
    if (function && !JSParse_ParseParameters(thr, TJSFunction_Code(thr->fClass, function), "event", 5)) {
        TJSObject_AddGCLock(thr->fClass, function, -1);
        return 0;
    }
    return function;
}

TJSThread* TPageDepot_ScriptRunListener(TPageScriptContext* context, uint32_t function, TPageThread* thread)
{
    TJSThread* state = function && thread ? NewState(context, TPageDepot_ScriptCharset(context)) : nullptr;
    if (!state)
        return nullptr;
    TJSObject_AddGCLock(context->fEngine, function, 1);
    return CallHandler(context, state, function, thread);
}

void TPageDepot_ScriptEndHandler(TPageScriptContext* context, TJSThread* state, TPageThread* thread)
{
    if (state == nullptr)
        return;
    int32_t prevent = 0;
    // Mouseover is the one event whose handler cancels it by answering true.
    const bool over = thread->fEventType == TOVA_PAGEEVENT_TYPEID_MOUSEOVER;
    const uint32_t flags =
        thread->fEventObject ? TJSObject_GetNativeData(context->fEngine, thread->fEventObject).fFlags : 0;
    if (flags & TOVA_SCRIPTEVENT_PREVENT) {
        prevent = 1;
    } else if (flags & (over ? TOVA_SCRIPTEVENT_RETURNED_TRUE : TOVA_SCRIPTEVENT_RETURNED_FALSE)) {
        prevent = 1;
    } else if (thread->fListenerType == TOVA_PAGEEVENT_LISTENER_TYPE_DOM) {
        // A DOM listener's answer means nothing to its event.
    } else if (state->fCType == JS_C_NORMAL || state->fCType == JS_C_RETURN) {
        TJSValue answer;
        TJSThread_CompletionValue(state, &answer);
        if (answer.fKind == JS_PRM_BOOL) {
            const bool value = answer.fWord1 != 0;
            prevent = over ? value : !value;
        }
    }
    thread->fPrevent = prevent;
    thread->fStopped = (flags & TOVA_SCRIPTEVENT_STOP) ? tova_true : tova_false;
    if (thread->fEventObject &&
        TJSObject_UserWord(context->fEngine, thread->fEventObject, kSteeringWord) == uintptr_t(state))
        TJSObject_SetUserWord(context->fEngine, thread->fEventObject, kSteeringWord, 0);
    SetGlobalEvent(state, 0);
    TPageDepot_ScriptDisposeThread(context, state);
}

namespace {

// A pane whose scripts were aborted runs no slice of them any more.
bool PaneBusy(const TPageScriptContext* context)
{
    return context->fPane && (context->fPane->fPage.fFlags & TOVA_PANE_SCRIPTS_ABORTED);
}

// A state stopped by the memory error (an endless loop cut, memory gone)
// stays active until it is disposed of, but no slice may run it again.
bool Runnable(const TPageScriptContext* context, const TJSThread* state)
{
    return state && !PaneBusy(context) && TJSThread_IsActive(state) && !TJSThread_HasMemoryError(state);
}

}  // namespace

int32_t TPageDepot_ScriptRunSlice(TPageScriptContext* context, TJSThread* state)
{
    if (!Runnable(context, state))
        return INT_MAX;
    const int32_t slice = context->fSliceMs > 0 ? context->fSliceMs : TOVA_PAGESCRIPT_SLICE_MS;
    const int32_t answer = TJSThread_RunSlice(state, slice);
    if (answer == kTJSSlice_WouldBlock)
        return 0;
    // Waiting for the host (a dialog's answer): asked again a little later.
    if (answer == kTJSSlice_IOSleep)
        return TOVA_PAGESCRIPT_WAIT_MS;
    return INT_MAX;
}

int32_t TPageDepot_ScriptIsRunning(TPageScriptContext* context, TJSThread* state)
{
    return Runnable(context, state) ? 1 : 0;
}

void TPageDepot_ScriptDisposeThread(TPageScriptContext* context, TJSThread* state)
{
    if (!state)
        return;
    const bool stopped = TJSThread_HasMemoryError(state);
    // A state whose page is gone has no log left to tell.
    if (context && stopped)
        // Memory ran out, a loop went round a million times or calls nested too deep.
        KeepErrorCS(context, "the script was stopped: it ran out of memory or did not end", state->fFrame.fLine);
    else if (context && state->fCType == JS_C_THROW)
        KeepThrown(context, state);
    if (context && context->fDOMBind)
        TDOMBind_DialogThreadEnds(context->fDOMBind, state);
    TJSClass* engine = state->fClass;
    // What the state made is garbage now: the engine's next wait collects it.
    engine->fFlags |= kTJSClass_CollectionWanted;
    TJSThread_Finalize(state);
    // One stopped because memory ran out leaves the tank full of it: the rest
    // of the page (its next element, its next script) cannot wait for that.
    if (stopped)
        TJSGC_Collect(engine, TOVA_JSGC_GEN_TEMPORARY);
}

int32_t TPageDepot_ScriptRunTimers(TPageScriptContext* context)
{
    TDOMBind* bind = context ? context->fDOMBind : nullptr;
    if (!bind || PaneBusy(context))
        return INT_MAX;
    (void)TDOMBindClass_FireTimers(bind->fClass);
    return TDOMBindClass_TimerWait(bind->fClass);
}

void TPageDepot_ScriptTidyBinding(TPageScriptContext* context)
{
    if (context)
        TDOMBind_CloseScriptContext(context);
}

void TPageDepot_InitScriptHost(TPageScriptHost* table, TBrowser* browser)
{
    *table = TPageScriptHost{};
    table->fBrowser = browser;
    table->fSliceMs = TOVA_PAGESCRIPT_SLICE_MS;
    table->fCompile = TPageDepot_ScriptCompile;
    table->fCompileWithOptions = TPageDepot_ScriptCompileWithOptions;
    table->fRunTimers = TPageDepot_ScriptRunTimers;
    table->fRunSlice = TPageDepot_ScriptRunSlice;
    table->fDisposeThread = TPageDepot_ScriptDisposeThread;
    table->fCloseContext = TPageDepot_ScriptCloseContext;
    table->fNewEventObject = TPageDepot_ScriptNewEventObject;
    table->fReleaseEventObject = TPageDepot_ScriptReleaseEventObject;
    table->fRunHandler = TPageDepot_ScriptRunHandler;
    table->fRunListener = TPageDepot_ScriptRunListener;
    table->fEndHandler = TPageDepot_ScriptEndHandler;
    table->fIsRunning = TPageDepot_ScriptIsRunning;
    table->fUnlockObject = TPageDepot_ScriptUnlockObject;
    table->fTidyBinding = TPageDepot_ScriptTidyBinding;
}

const TPageScriptHost* TPageDepot_ScriptHostOf(const TPageScriptContext* context)
{
    const TBrowser* browser = context && context->fPane ? TBrowserPane_Browser(context->fPane) : nullptr;
    if (browser && browser->fScriptHost.fCompile)
        return &browser->fScriptHost;
    static const TPageScriptHost own = [] {
        TPageScriptHost table;
        TPageDepot_InitScriptHost(&table, nullptr);
        return table;
    }();
    return &own;
}

void TPageDepot_ScriptCloseContext(TPageScriptContext* context)
{
    TDOMBind_CloseScriptContext(context);
    // The handlers' functions go with the engine's context; their sources stay.
    for (TPageScriptListener* listener = context->fListeners; listener; listener = listener->fNext)
        TPageDepot_SetScriptListenerFunction(context, listener, 0);
    if (TPageDepot* depot = context->fPane ? TBrowserPane_PageDepot(context->fPane) : nullptr)
        TPageDepot_LetGoDOMListeners(depot);
    if (context->fSetupThread)
        TJSThread_Finalize(context->fSetupThread);
    context->fSetupThread = nullptr;
    // Other panes' contexts may live on in a shared engine: only this one
    // goes, with every state still made in it.
    if (context->fJSContext)
        TJSContext_Release(context->fJSContext);
    if (context->fEngine && context->fOwnsEngine)
        TJSClass_Delete(context->fEngine);
    context->fEngine = nullptr;
    context->fJSContext = nullptr;
    context->fOwnsEngine = tova_false;
}

const TPageScriptHost* TPageDepot_FindScriptExtension(const TPageScriptContext* context, int32_t id)
{
    return id == TOVA_SCRIPT_EXTENSION_ID ? TPageDepot_ScriptHostOf(context) : nullptr;
}

int32_t TPageDepot_ScriptExtensionCompile(TPageScriptContext* context, const char* text, int32_t length, int32_t kind,
                                          int32_t id, const TPageScriptHost** out_host, TJSThread** out_state)
{
    // The engine takes its kind from the compile itself: every text here is
    // a page's global code.
    (void)kind;
    *out_host = TPageDepot_FindScriptExtension(context, id);
    *out_state = *out_host ? (*out_host)->fCompile(context, text, length, TPageDepot_ScriptCharset(context), 1)
                           : nullptr;
    return *out_state ? TOVA_E_OK : TOVA_E_INVAL;
}

int32_t TPageDepot_ScriptExtensionCompileWithOptions(TPageScriptContext* context, const char* text, int32_t length,
                                                     int32_t kind, int32_t id, const TPageScriptHost** out_host,
                                                     TJSThread** out_state)
{
    *out_state = nullptr;
    *out_host = TPageDepot_FindScriptExtension(context, id);
    if (!*out_host)
        return TOVA_E_INVAL;
    const TPageScriptOptions options{kind, 0};
    const int32_t made = (*out_host)->fCompileWithOptions(context, text, length, &options, out_state);
    TOVA_ASSERT_MSG(made == TOVA_E_OK || made == TOVA_E_INVAL || made == TOVA_E_NOMEM,
                    "script extension failed to compile in an unknown way");
    return made == TOVA_E_OK && *out_state ? TOVA_E_OK : TOVA_E_INVAL;
}
