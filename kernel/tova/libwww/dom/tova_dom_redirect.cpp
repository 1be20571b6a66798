// DOM bindings: window objects and window redirects.
#include "tova/libwww/dom/tova_dom_redirect.h"

#include <cstring>

#include "script/tjs_engine.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_dialog.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

// The binding serving the pane now: its page script engine's, when that
// engine is the one asking (objects of one engine cannot reach another's).
TDOMBind* CurrentBinding(TJSThread* thr, TBrowserPane* pane)
{
    TPageScriptContext* context = pane ? pane->fScriptContext : nullptr;
    TDOMBind* bind = context ? context->fDOMBind : nullptr;
    return bind && bind->fScriptEngineClass == thr->fClass && bind->fSelfPane == pane ? bind : nullptr;
}


// What a redirect forwards to; the answer of TDOMBind_ResolveRedirect.
int32_t Resolve(TJSThread* thr, TJSObject obj, TJSObject* global)
{
    *global = 0;
    return TDOMBind_ResolveRedirect(thr, obj, global);
}

// A gone window still tells scripts that it is closed: the Window
// interface's own `closed` handler answers for it.
bool ClosedOnly(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    char text[8];
    if (TJSCore_FixedCopy(name, text, int32_t(sizeof text)) != 6 || std::memcmp(text, "closed", 6) != 0)
        return false;
    TDOMBindClass* klass = TDOMBindClass_OfEngine(thr->fClass);
    const TDOMIfModule* module = DOMIF_Module(klass, TOVA_DOM0_IF_WINDOW);
    TDOMAttrHandler handler = nullptr;
    const TDOMAttrRecord* record = module && module->fAttrLookup ? module->fAttrLookup(module, "closed", 6, &handler)
                                                                 : nullptr;
    if (!record || !handler)
        return false;
    return handler(thr, TDOMObj_GetBind(thr->fClass, obj), obj, TOVA_DOM0_IF_WINDOW, record, out,
                   TOVA_DOM_MODE_READ) == 1;
}

bool RedirectGet(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    TJSValue_SetUndefined(out);
    TJSObject global;
    switch (Resolve(thr, obj, &global)) {
    case 0: return TJSObject_GetOrPair(thr, global, name, out);
    case TOVA_E_WOULDBLOCK: return true;
    case TOVA_E_NOMEM: return false;
    default: return ClosedOnly(thr, obj, name, out);
    }
}

bool RedirectPut(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v, uint32_t)
{
    TJSObject global;
    switch (Resolve(thr, obj, &global)) {
    case 0: return TJSObject_PutProperty(thr, global, name, v);
    case TOVA_E_WOULDBLOCK: return false;
    default: return true;  // a gone window takes nothing
    }
}

// The window's own answer to whether a name can be written, and as what:
// an object assigned to another window's location is then made its text
// first, as for the window's own, not stored as an object whose text the
// load can no longer have run.
int32_t RedirectReadOnlyOwn(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    TJSObject global;
    return Resolve(thr, obj, &global) == 0 ? TJSObject_CanPut(thr, global, name) : 0x10;
}

uint32_t RedirectGetAttributes(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    TJSObject global;
    if (Resolve(thr, obj, &global) != 0)
        return TOVA_DOM_ATTRS_NONE;
    uint32_t attrs;
    return TJSObject_GetAttributes(thr, global, name, &attrs) == 0 ? attrs : TOVA_DOM_ATTRS_NONE;
}

bool RedirectHas(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    TJSObject global;
    switch (Resolve(thr, obj, &global)) {
    case 0: return TJSObject_HasProperty(thr, global, name);
    case TOVA_E_WOULDBLOCK: return true;
    default: return false;
    }
}

bool RedirectDelete(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    TJSObject global;
    return Resolve(thr, obj, &global) != 0 || TJSObject_DeleteProperty(thr, global, name);
}

bool RedirectDefaultValue(TJSThread* thr, TJSObject obj, int32_t hint, int32_t retry)
{
    TJSObject global;
    return Resolve(thr, obj, &global) == 0 && TJSObject_DefaultValue(thr, global, hint, retry);
}

TJSFixed RedirectEnumNext(TJSThread* thr, TJSObject, TJSEnumCursor*)
{
    DOM_ThrowInternalError(thr, 5);
    return 0;
}

// The redirect's entry and its window reference go with it.
void RedirectFinalize(TJSClass* engine, TJSObject obj) { TDOMBind_FreeEntryOfObject(engine, obj); }

constexpr TJSClassOps MakeRedirectClass()
{
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fClassName = "window";
    ops.fGetOwn = RedirectGet;
    ops.fPutOwn = RedirectPut;
    ops.fReadOnlyOwn = RedirectReadOnlyOwn;
    ops.fHasOwn = RedirectHas;
    ops.fDeleteOwn = RedirectDelete;
    ops.fDefaultValue = RedirectDefaultValue;
    ops.fEnumNextOwn = RedirectEnumNext;
    ops.fGetAttributes = RedirectGetAttributes;
    ops.fFinalize = RedirectFinalize;
    ops.fTypeOfOf = TDOMClass_HostTypeOf;
    ops.fClassId = TOVA_DOM_CLASS_REDIRECT;
    return ops;
}

TDOMBindKey WindowObjectKey(TBrowserPane* pane, TDOMWindowEntry* window)
{
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_WINDOW_OBJECT;
    key.fWords[0] = reinterpret_cast<uintptr_t>(pane);
    key.fWords[1] = reinterpret_cast<uintptr_t>(window);
    return key;
}

}  // namespace

const TJSClassOps kTDOMRedirectClass = MakeRedirectClass();

int32_t TDOMBind_BindGlobalObject(TDOMBind* bind, TJSThread* thread, TJSObject global, TBrowserPane* pane,
                                  TNetDoc* document)
{
    TJSClass* engine = bind->fScriptEngineClass;
    TOVA_ASSERT_MSG(bind->fSelfPane == nullptr && bind->fSelfWindowPix == nullptr, "the global is bound once");
    if (!TDOMBind_AttachWindow(bind, pane, document)) {
        TJSThread_SetMemoryError(thread);
        return 0;
    }
    TJSObject prototype = TJSObject_Prototype(engine, global);
    if (DOMIF_Module(bind->fClass, TOVA_DOM0_IF_WINDOW)) {
        prototype = TDOMClass_PrototypeObject(bind->fClass, thread, bind->fSelfWindowPix, TOVA_DOM0_IF_WINDOW);
        if (!prototype)
            return 0;
    }
    TDOMObj_SetInterface(engine, global, TOVA_DOM0_IF_WINDOW);
    TDOMObj_SetBind(engine, global, bind);
    TDOMBindKey key = WindowObjectKey(pane, bind->fSelfWindowPix);
    if (!TDOMBind_AddEntry(bind, &key, global, bind->fSelfWindowPix)) {
        TDOMObj_SetBind(engine, global, nullptr);
        TJSThread_SetMemoryError(thread);
        return 0;
    }
    TJSObject_SetClass(engine, global, &kTDOMObjectClass);
    TJSObject_SetPrototype(engine, global, prototype);
    return 1;
}

int32_t TDOMBind_WindowObjectOfPane(TDOMBind* bind, TJSThread* thread, TBrowserPane* pane, TJSValue* out)
{
    TJSClass* engine = bind->fScriptEngineClass;
    if (pane == bind->fSelfPane) {
        TDOMBindKey key = WindowObjectKey(pane, bind->fSelfWindowPix);
        return TDOMClass_FindOrCreateObject(bind, thread, &key, bind->fSelfWindowPix, TOVA_DOM0_IF_WINDOW, out) ? 1
                                                                                                                : 0;
    }
    TDOMWindowEntry* window = nullptr;
    for (TDOMWindowEntry* w = bind->fClass->fWindowList; w; w = w->fNext) {
        if (w->fPane == pane && !(w->fFlags & (TOVA_DOM_WINDOW_GONE | TOVA_DOM_WINDOW_DISCARDED))) {
            window = w;
            ++w->fRefCount;
            break;
        }
    }
    if (!window)
        window = TDOMBind_CreateWindowEntry(bind->fClass, pane);
    if (!window) {
        TJSThread_SetMemoryError(thread);
        TJSValue_SetUndefined(out);
        return 0;
    }
    TDOMBindKey key{};
    key.fType = TOVA_DOM_BIND_TYPE_REDIRECT_OBJECT;
    key.fWords[0] = uintptr_t(TOVA_DOM0_IF_WINDOW);
    key.fWords[1] = reinterpret_cast<uintptr_t>(window);
    TJSObject redirect = TDOMBind_FindEntry(bind, &key);
    if (!redirect) {
        redirect = TJSObject_New(engine, bind->fScriptContext, TOVA_JSGC_GEN_TEMPORARY);
        if (redirect) {
            TJSObject_SetClass(engine, redirect, &kTDOMRedirectClass);
            TJSObject_SetPrototype(engine, redirect, 0);
            TDOMObj_SetInterface(engine, redirect, TOVA_DOM0_IF_WINDOW);
            TDOMObj_SetBind(engine, redirect, bind);
        }
        if (!redirect || !TDOMBind_AddEntry(bind, &key, redirect, window)) {
            if (redirect) {
                TDOMObj_SetBind(engine, redirect, nullptr);
                TJSObject_Dispose(engine, redirect);
                TJSObject_AddGCLock(engine, redirect, -1);
            }
            TDOMBind_WindowEntryReference(bind->fClass, window, -1);
            TJSThread_SetMemoryError(thread);
            TJSValue_SetUndefined(out);
            return 0;
        }
        TJSObject_AddGCLock(engine, redirect, -1);
    }
    TDOMBind_WindowEntryReference(bind->fClass, window, -1);
    TJSValue_SetObject(out, engine, redirect);
    return 1;
}

tova_bool TDOMBind_PaneLoadPending(TBrowserPane* pane)
{
    if (pane->fNextContent)
        return tova_true;
    // A page whose parser has not begun its tree yet (a window a script just
    // opened, its empty page not read) is still coming: an engine made for it
    // now would give the opener's script a stand-in document, which has no
    // open() and refuses the writes meant for the new page.
    const TNetDoc* doc = pane->fParts ? pane->fParts->fNetDocs.fCurrent : nullptr;
    if (doc && !(doc->fOutline.fFlag & TOVA_OUTLINE_DOCTREEREADY) && TNetDoc_State(doc) != TOVA_NETDOC_STATE_DONE)
        return tova_true;
    TBrowser* browser = TBrowserPane_Browser(pane);
    TBrowserCommandQueue* queue = browser ? &browser->fCommandQueue : nullptr;
    const int32_t count = queue ? TBrowserCommandQueue_Count(queue) : 0;
    for (int32_t i = 0; i < count; ++i) {
        TBrowserCommandItem* item = TBrowserCommandQueue_ItemAt(queue, i);
        const TBrowserCommand* command = item ? TBrowser_CommandLock(browser, item) : nullptr;
        if (!command)
            continue;
        const bool load = command->fPane == pane && !(command->fFlags & kBrowserCommand_Cancelled) &&
                          (command->fType == TOVA_BROWSER_CMD_LOAD || command->fType == TOVA_BROWSER_CMD_SETLOCATION);
        TBrowser_CommandUnlock(browser, item);
        if (load)
            return tova_true;
    }
    return tova_false;
}

int32_t TDOMBind_ResolveRedirect(TJSThread* thread, TJSObject object, TJSObject* out_global)
{
    *out_global = 0;
    TJSClass* engine = thread->fClass;
    if (TDOMObj_GetInterface(engine, object) != TOVA_DOM0_IF_WINDOW) {
        DOM_ThrowInternalError(thread, 5);
        return TOVA_E_GENERIC;
    }
    TBrowserPane* pane = TDOMObj_GetPane(engine, object);
    if (!pane)
        return TOVA_E_GENERIC;
    // The window's next page is on its way: what it holds now is about to go.
    if (TDOMBind_PaneLoadPending(pane) && !TDOMBind_IsUnderOwnPane(thread, pane)) {
        // A has and a get of one statement both come here.
        if (!TJSThread_CheckBreakProgress(thread))
            TJSThread_RequestBreak(thread);
        return TOVA_E_WOULDBLOCK;
    }
    // A page that shows something but ran no script yet gets its engine now.
    TDOMBind* bind = CurrentBinding(thread, pane);
    if (!bind && TBrowserPane_Outline(pane) && TDOMBind_OpenPaneEngine(pane))
        bind = CurrentBinding(thread, pane);
    if (!bind || !bind->fSelfWindowPix)
        return TOVA_E_GENERIC;
    TJSValue v;
    if (!TDOMBind_WindowObjectOfPane(bind, thread, pane, &v))
        return TOVA_E_NOMEM;
    *out_global = TJSObject(v.fWord1);
    return TOVA_E_OK;
}

int32_t TDOMBind_WindowValueForPane(TJSThread* thread, const TJSValue* value, TBrowserPane* target, TJSValue* out)
{
    // A pane whose first page has not come yet has no window to see others from.
    if (target && !target->fPageContent)
        return TOVA_E_WOULDBLOCK;
    TDOMBind* bind = CurrentBinding(thread, target);
    if (!bind || value->fKind != JS_PRM_OBJECT)
        return TOVA_E_GENERIC;
    TBrowserPane* pane = TDOMObj_GetPane(thread->fClass, TJSObject(value->fWord1));
    if (!pane)
        return TOVA_E_GENERIC;
    return TDOMBind_WindowObjectOfPane(bind, thread, pane, out) ? TOVA_E_OK : TOVA_E_NOMEM;
}

void TDOMBind_StopPageEngine(TDOMBind* bind)
{
    // A dialog's queued command names this binding and goes with its record.
    // The page's other queued requests (a location move among them) outlive
    // its engine: they are the browser's to carry out.
    TDOMBind_EndDialogs(bind);
    while (TDOMLocalParam* param = bind->fLocalParams) {
        bind->fLocalParams = param->fNext;
        tova_std_memory_free(param);
    }
}
